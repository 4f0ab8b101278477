/*
 * Builds and cuts the text lines and fixed-width records used for client files, working on plain
 * strings without any dialog or database. Letter tests and upper-casing cover ASCII only, so the
 * outcome does not depend on the locale.
 */
#include "limits/clientlines.h"

#include <algorithm>

namespace clientlines {

namespace {

std::string ClientLinesUpperTrimmed(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

}  // namespace

// A count of commas equal to fieldCount is accepted, which allows a trailing comma: with four
// fields, "A,B,C,D," has four commas and still parses. A badly formed line returns with empty
// fields of the full count, so indexing them stays valid.
UPLOAD_LINE ParseUploadLine(const std::string& line, int fieldCount) {
    UPLOAD_LINE out;
    out.commas = static_cast<int>(std::count(line.begin(), line.end(), ','));
    out.badlyFormed = out.commas == 0 || out.commas > fieldCount;
    out.fields.assign(static_cast<size_t>(fieldCount), std::string());
    if (out.badlyFormed) return out;
    size_t start = 0;
    // start may equal the line size, as after the comma in "A,"; the field there is simply empty.
    for (size_t k = 0; k < out.fields.size() && start <= line.size(); ++k) {
        const size_t comma = line.find(',', start);
        const size_t end = comma == std::string::npos ? line.size() : comma;
        out.fields[k] = ClientLinesUpperTrimmed(line.substr(start, end - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::string RefusedLine(const std::string& line, int code) {
    std::string out = line;
    if (out.empty() || out.back() != ',') out += ',';
    return out + std::to_string(code);
}

// The second value of each pair is a minimum width: "AB" with width 4 becomes "AB  ,".
std::string SaveLine(const std::vector<std::pair<std::string, size_t>>& columns) {
    std::string out;
    for (const auto& [text, width] : columns) {
        out += text;
        if (text.size() < width) out.append(width - text.size(), ' ');
        out += ',';
    }
    return out;
}

std::string BackupRecord(const std::string& account, const std::string& name, const std::string& participant) {
    // Unlike SaveLine, this cuts a longer text, because the record must keep its length. Cutting
    // first also keeps width minus size from going below zero.
    auto padded = [](const std::string& text, size_t width) {
        std::string t = text.substr(0, width);
        t.append(width - t.size(), ' ');
        return t;
    };
    return padded(account, 10) + padded(name, 25) + padded(participant, 12) + ' ';
}

bool IsAlnumText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// An empty text passes, so a caller that needs a name must test for that separately.
bool IsNameText(const std::string& text) {
    if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    // After a final line feed start equals the size and the loop ends, so "a\n" gives one line and
    // "a\n\nb" gives three, the middle one empty.
    while (start < bytes.size()) {
        const size_t feed = bytes.find('\n', start);
        const size_t end = feed == std::string::npos ? bytes.size() : feed;
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (feed == std::string::npos) break;
        start = feed + 1;
    }
    return lines;
}

std::string ResultPath(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: "/a.b/list" becomes "/a.b/list.out", while
    // "/a.b/list.csv" also becomes "/a.b/list.out".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".out";
    return path.substr(0, dot) + ".out";
}

}  // namespace clientlines
