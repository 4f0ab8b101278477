#include "offline/textmodefile.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace offlntext {

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Read through the stream, which turns a read error (a folder opens, then cannot be read)
    // into its bad state; a stream buffer read directly would throw it.
    std::string bytes;
    char piece[65536];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) bytes.append(piece, static_cast<size_t>(in.gcount()));
    if (in.bad()) return false;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t lf = bytes.find('\n', start);
        const size_t end = lf == std::string::npos ? bytes.size() : lf;
        size_t cut = end;
        if (lf != std::string::npos && cut > start && bytes[cut - 1] == '\r') --cut;
        lines.emplace_back(bytes, start, cut - start);
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return true;
}

std::string ToDisk(const char* record, size_t length) {
    std::string out;
    out.reserve(length + 1);
    for (size_t i = 0; i < length; ++i) {
        if (record[i] == '\n') out += '\r';
        out += record[i];
    }
    return out;
}

bool WriteFile(const std::string& path, const std::string& bytes, bool ownerOnly) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    // Set before a byte is written, also on a file that existed with wider rights.
    if (ownerOnly && ::fchmod(::fileno(f), S_IRUSR | S_IWUSR) != 0) {
        std::fclose(f);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

bool ReplaceFile(const std::string& path, const std::string& bytes, bool ownerOnly) {
    const std::string temporary = path + ".new";
    std::error_code ec;
    if (!WriteFile(temporary, bytes, ownerOnly)) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace offlntext
