/*
 * Keeps a Windows-style tree of settings keys and values in one text file and serves it through
 * the Reg* functions. A call takes the store's mutex, turns its handle into a case-folded path,
 * brings the cached tree up to date with the file and then looks the key up by that path. Changes
 * go through Store::Modify, which also takes a lock file shared between processes, reloads if
 * needed, runs the change and replaces the file as a whole. Handles stand for paths and not for
 * Key objects, because a reload rebuilds the tree and leaves earlier Key pointers dangling.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/casefold.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
// The name limits apply both to names from callers and to names read from the file. Keep both
// sides on the same constants, or a name accepted from a caller could make the whole file fail to
// load later.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
constexpr off_t kMaxFileSize = 64 * 1024 * 1024;

// The data holds the raw bytes as the caller gave them, including the closing NUL of a text. The
// name keeps its original case, while lookups use the folded map key beside it.
struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

// Each key owns its subkeys, so erasing a map entry frees the whole branch below it. The map key
// must be FoldCase of the entry's own name, or lookups miss it.
struct Key {
    std::string name;
    std::map<std::string, std::unique_ptr<Key>> keys;  // by case-folded name
    std::map<std::string, Value> values;               // by case-folded name
};

using KeyPath = std::vector<std::string>;  // case-folded components below the root

// Two equal stamps mean the file looks untouched since it was read. A rewrite through rename
// normally shows as a new inode even when the size stays the same.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// ---- the file format ------------------------------------------------------------------------
//
// ; comment
// [HKEY_CURRENT_USER\SOFTWARE\XQELT]       key path, components %XX-escaped
// "name"=sz:"text"                          REG_SZ holding text and one NUL
// "name"=dword:0000c350                     REG_DWORD of 4 bytes
// "name"=hex:01,02,ff                       REG_BINARY
// "name"=hex(7):41,00,00                    any other type or shape, raw bytes
// Quoted texts escape \\ \" \n \r \t and other control bytes as \xHH; bytes >= 0x80 stay raw.

bool NeedsPercent(unsigned char c) {
    // These bytes would break the bracketed path line: a backslash would split the name in two, a
    // newline would end the line, and a bare percent sign would be read as the start of an escape.
    return c < 0x20 || c == 0x7F || c == '%' || c == '\\' || c == '[' || c == ']' || c == '"';
}

const char kHex[] = "0123456789abcdef";

// Writes a name such as 50% as 50%25, since the percent sign is byte 0x25. The loop variable is
// unsigned so that bytes from 0x80 up compare and shift as positive numbers.
void AppendPercent(std::string& out, std::string_view name) {
    for (unsigned char c : name) {
        if (NeedsPercent(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

// ParseQuoted is the exact reverse; an escape added here must be added there too, because it
// rejects escapes it does not know.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

// Picks the most readable form that still restores the same type and bytes, and falls back to hex
// for the rest.
void AppendValue(std::string& out, const Value& v) {
    AppendQuoted(out, v.name);
    out += '=';
    const std::string_view data = v.data;
    // The short text form fits only data whose single NUL is its last byte, because the reader
    // adds exactly one back. The three bytes "ab" plus NUL pass, with the NUL found at 2 and the
    // size less one also 2; "a", NUL, "b", NUL finds it at 1 and is written as hex instead.
    if (v.type == REG_SZ && !data.empty() && data.back() == '\0' && data.find('\0') == data.size() - 1) {
        out += "sz:";
        AppendQuoted(out, data.substr(0, data.size() - 1));
    } else if (v.type == REG_DWORD && data.size() == 4) {
        uint32_t n;
        // The bytes are taken in the machine's own order, and ParseValueLine stores them back the
        // same way, so the file shows the number itself: 50000 appears as dword:0000c350.
        std::memcpy(&n, data.data(), 4);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        out += buf;
    } else {
        if (v.type == REG_BINARY) {
            out += "hex:";
        } else {
            char buf[24];
            std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
            out += buf;
        }
        // Empty data leaves nothing after the colon, which ParseHexBytes reads back as zero bytes.
        for (size_t i = 0; i < data.size(); ++i) {
            if (i > 0) out += ',';
            const auto c = static_cast<unsigned char>(data[i]);
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    out += '\n';
}

// Writes the key's own values before its subkeys, since a value line belongs to the last bracketed
// path above it. The path passed in is already escaped; only the new component is escaped here, or
// percent signs would be escaped twice. The maps give folded-name order, so the same tree yields
// the same text.
void AppendKey(std::string& out, const Key& key, const std::string& path) {
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& [folded, v] : key.values) AppendValue(out, v);
    out += '\n';
    for (const auto& [folded, sub] : key.keys) {
        std::string subPath = path;
        subPath += '\\';
        AppendPercent(subPath, sub->name);
        AppendKey(out, *sub, subPath);
    }
}

std::string Serialize(const Key& root) {
    std::string out = "; ZORT-CO settings. Written by the program; edit only while it is not running.\n";
    AppendKey(out, root, std::string(kRootName));
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses a quoted text at the front of s; advances s past it.
std::optional<std::string> ParseQuoted(std::string_view& s) {
    // On failure s is left as it was, because the prefix is removed only once the closing quote is
    // found.
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    size_t i = 1;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= s.size()) return std::nullopt;
        const char e = s[i + 1];
        i += 2;
        switch (e) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // Both hex digits must be present: after the step past the x, i is the first digit
                // and i + 1 the second.
                if (i + 1 >= s.size()) return std::nullopt;
                const int hi = HexDigit(s[i]);
                const int lo = HexDigit(s[i + 1]);
                if (hi < 0 || lo < 0) return std::nullopt;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return std::nullopt;
}

// Reads pairs of digits separated by single commas. "41,00" moves i from 0 to 2, over the comma to
// 3, then to 5, the end. A trailing comma fails, because after it a further pair is required.
std::optional<std::string> ParseHexBytes(std::string_view s) {
    std::string out;
    if (s.empty()) return out;
    size_t i = 0;
    while (true) {
        if (i + 2 > s.size()) return std::nullopt;
        const int hi = HexDigit(s[i]);
        const int lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        if (i == s.size()) return out;
        if (s[i] != ',') return std::nullopt;
        ++i;
    }
}

std::optional<uint32_t> ParseHexNumber(std::string_view s, size_t maxDigits) {
    // Callers pass 8 digits at most, which is what keeps the 32-bit sum below from overflowing.
    if (s.empty() || s.size() > maxDigits) return std::nullopt;
    uint32_t n = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        n = n * 16 + static_cast<uint32_t>(d);
    }
    return n;
}

// Takes the quoted name, the equals sign and then a form tag that decides how the rest is read.
// The whole rest of the line must fit that form; leftover characters make the line invalid.
std::optional<Value> ParseValueLine(std::string_view line) {
    Value v;
    auto name = ParseQuoted(line);
    if (!name || name->size() > kMaxValueName || line.empty() || line.front() != '=') return std::nullopt;
    v.name = std::move(*name);
    line.remove_prefix(1);
    if (line.starts_with("sz:")) {
        line.remove_prefix(3);
        auto text = ParseQuoted(line);
        // A NUL written as an escape inside the text is refused, so an sz value ends up with just
        // the one NUL appended below.
        if (!text || !line.empty() || text->find('\0') != std::string::npos) return std::nullopt;
        v.type = REG_SZ;
        v.data = std::move(*text);
        v.data += '\0';
    } else if (line.starts_with("dword:")) {
        auto n = ParseHexNumber(line.substr(6), 8);
        if (!n) return std::nullopt;
        v.type = REG_DWORD;
        v.data.assign(reinterpret_cast<const char*>(&*n), 4);
    } else if (line.starts_with("hex:")) {
        auto bytes = ParseHexBytes(line.substr(4));
        if (!bytes) return std::nullopt;
        v.type = REG_BINARY;
        v.data = std::move(*bytes);
    } else if (line.starts_with("hex(")) {
        // In hex(7):41,00,00 the closing mark is found at 5, so the type is the one character from
        // 4 and the bytes start at 7.
        const size_t close = line.find("):");
        if (close == std::string_view::npos) return std::nullopt;
        auto type = ParseHexNumber(line.substr(4, close - 4), 8);
        auto bytes = ParseHexBytes(line.substr(close + 2));
        if (!type || !bytes) return std::nullopt;
        v.type = *type;
        v.data = std::move(*bytes);
    } else {
        return std::nullopt;
    }
    return v;
}

std::optional<std::string> Unpercent(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // An escape needs two characters after the percent sign. The loop's own step adds one more
        // to the two skipped below, which together cover the three characters of the escape.
        if (i + 2 >= s.size()) return std::nullopt;
        const int hi = HexDigit(s[i + 1]);
        const int lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// Finds a direct subkey whatever the case of the name. A new one keeps the case it was asked for,
// while an existing one keeps the case it already has. Without create, a missing subkey gives
// null.
Key* Child(Key& key, const std::string& name, bool create) {
    const std::string folded = platform::FoldCase(name);
    auto it = key.keys.find(folded);
    if (it != key.keys.end()) return it->second.get();
    if (!create) return nullptr;
    auto sub = std::make_unique<Key>();
    sub->name = name;
    Key* raw = sub.get();
    key.keys.emplace(folded, std::move(sub));
    return raw;
}

// The line number starts at 1 and counts blank and comment lines too, so it matches what an editor
// shows.
struct ParseError {
    size_t line = 0;
    std::string what;
};

// Reads the whole text; on any fault nothing is kept and the error says where.
std::optional<ParseError> Parse(std::string_view text, Key& root) {
    // Everything is built in a local tree and moved into root only after the last line has passed,
    // so a fault halfway leaves root untouched.
    Key parsed;
    Key* current = nullptr;
    size_t lineNo = 0;
    // Skips a UTF-8 byte order mark, which some editors put at the start; otherwise the first line
    // would not begin with a character the parser knows.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        ++lineNo;
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // The last line may lack a newline; then the rest of the text is consumed and the loop
        // ends.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.find('\0') != std::string_view::npos) return ParseError{lineNo, "NUL byte"};
        if (line.front() == '[') {
            // A lone opening bracket fails here too, since it is its own last character, so the
            // subtraction of 2 below cannot go under zero.
            if (line.back() != ']') return ParseError{lineNo, "unterminated key path"};
            std::string_view path = line.substr(1, line.size() - 2);
            std::vector<std::string> parts;
            size_t pos = 0;
            while (true) {
                const size_t bs = path.find('\\', pos);
                // The path is split at backslashes before the escapes are resolved, so a %5c
                // inside a name stays part of that name. The length limit counts the bytes after
                // unescaping.
                auto part = Unpercent(path.substr(pos, bs == std::string_view::npos ? std::string_view::npos : bs - pos));
                if (!part || part->empty() || part->size() > kMaxKeyName) return ParseError{lineNo, "bad key name"};
                parts.push_back(std::move(*part));
                if (bs == std::string_view::npos) break;
                pos = bs + 1;
            }
            if (platform::FoldCase(parts[0]) != platform::FoldCase(kRootName)) return ParseError{lineNo, "unknown root key"};
            // Walks down from the root, making keys as it goes: SOFTWARE first, then XQELT inside
            // it. The first part names the root itself and is skipped. A path that appears twice
            // leads to the same key, and the two sections merge.
            current = &parsed;
            for (size_t i = 1; i < parts.size(); ++i) current = Child(*current, parts[i], true);
            continue;
        }
        if (current == nullptr) return ParseError{lineNo, "value outside a key"};
        auto value = ParseValueLine(line);
        if (!value) return ParseError{lineNo, "bad value line"};
        // Folded before the value is moved away on the next line. If a name occurs twice in one
        // key, the later line replaces the earlier one.
        const std::string folded = platform::FoldCase(value->name);
        current->values[folded] = std::move(*value);
    }
    parsed.name = std::string(kRootName);
    root = std::move(parsed);
    return std::nullopt;
}

// ---- the store ------------------------------------------------------------------------------

std::optional<FileStamp> StampOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    FileStamp s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    // Seconds and nanoseconds join into one number, so 2 s and 5 ns give 2000000005. Load builds
    // its stamp by the same formula; the two must agree, or each Refresh would reload the file.
    s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

// A write may take only part of the text. If 60 of 100 bytes go out, p moves on by 60 and the
// remaining 40 are tried again; a call interrupted by a signal is simply repeated.
bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Holds the cached tree, what is known of the file behind it, and the open handles. A Key pointer
// from Find stays good only until the next reload or the removal of that key, so callers look the
// key up again after Refresh.
class Store {
public:
    // The methods do not lock this themselves; the caller holds it around the whole sequence of
    // lookup, refresh and use. It is not recursive, so a callback run by ReadKey or WriteKey must
    // not call back into the Reg* functions.
    std::mutex mutex;

    // Brings the cached tree up to date with the file (cheap when nothing changed). Besides the
    // file's identity, size and time, every writer bumps a counter kept in the lock file: the
    // kernel's file times are too coarse to tell two quick writes of equal size apart.
    void Refresh() {
        const fs::path file = platform::RegistryFile();
        // The spelling is compared, not the components: this runs at every read.
        if (file.native() != m_file.native()) {
            // The counter belongs to the lock file beside the old settings file, so its descriptor
            // has to go when the path changes.
            CloseCounter();
            m_loaded = false;
            m_file = file;
        }
        // The descriptor stays open between reads. If opening fails, for instance because the
        // folder does not exist yet, the counter reads as 0 and the next Refresh tries again.
        if (m_counterFd < 0) m_counterFd = OpenLockFile(file);
        // The counter is read before the file is loaded. If another process bumps it in the
        // meantime, the older number is kept and the next Refresh reloads once more, instead of
        // missing the change.
        const uint64_t counter = ReadCounter(m_counterFd);
        const auto stamp = StampOf(file);
        if (m_loaded && stamp == m_stamp && counter == m_counter) return;
        Load(file, stamp);
        m_counter = counter;
    }

    // m_nextHandle is deliberately not part of this: numbering goes on, so a handle from before is
    // not handed out again straight away.
    void Forget() {
        CloseCounter();
        m_loaded = false;
        m_file.clear();
        m_root = Key{};
        m_handles.clear();
    }

    // The components must already be folded, as they are compared with the map keys directly. An
    // empty path gives the root.
    Key* Find(const KeyPath& path) {
        Key* k = &m_root;
        for (const std::string& part : path) {
            auto it = k->keys.find(part);
            if (it == k->keys.end()) return nullptr;
            k = it->second.get();
        }
        return k;
    }

    // The key path a handle stands for; nullopt for a handle that is not open.
    std::optional<KeyPath> PathOf(HKEY h) const {
        if (h == HKEY_CURRENT_USER) return KeyPath{};
        auto it = m_handles.find(reinterpret_cast<uintptr_t>(h));
        if (it == m_handles.end()) return std::nullopt;
        return it->second;
    }

    // Opening the same key twice gives two separate handles, each to be closed on its own. Numbers
    // run from 0x1000 to 0x7FFFFFFF and then start over, skipping those still open.
    HKEY NewHandle(KeyPath path) {
        uintptr_t id = m_nextHandle;
        while (m_handles.count(id) != 0) id = id >= 0x7FFFFFFF ? 0x1000 : id + 1;
        m_nextHandle = id >= 0x7FFFFFFF ? 0x1000 : id + 1;
        m_handles.emplace(id, std::move(path));
        return reinterpret_cast<HKEY>(id);
    }

    bool CloseHandle(HKEY h) { return m_handles.erase(reinterpret_cast<uintptr_t>(h)) != 0; }
    size_t HandleCount() const { return m_handles.size(); }

    Key& Root() { return m_root; }

    // What a change returns when the tree already held what it would write: nothing is saved.
    static constexpr LONG kUnchanged = -1;

    // Runs change on the current tree under the cross-process lock and writes the result.
    // change returns ERROR_SUCCESS when it altered the tree and wants it saved, kUnchanged when
    // it found the tree as it would leave it (a success that writes nothing: each write syncs).
    template <typename F>
    LONG Modify(F&& change) {
        if (!platform::EnsureFolders()) return ERROR_REGISTRY_IO_FAILED;
        const fs::path file = platform::RegistryFile();
        // A descriptor of its own: a flock is shared by every descriptor of one open file, which a
        // forked child would otherwise share with us.
        const int lockFd = OpenLockFile(file);
        if (lockFd < 0) {
            qWarning("settings store: cannot open the lock file beside %s: %s", file.c_str(), std::strerror(errno));
            return ERROR_REGISTRY_IO_FAILED;
        }
        // Waits until another process lets go of the lock; a signal can interrupt the wait, hence
        // the loop.
        int rc;
        do {
            rc = ::flock(lockFd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        // Must come after the lock is taken. Another process may have saved since our last read,
        // and changing an older tree would write its settings away.
        Refresh();
        LONG result = change();
        if (result == kUnchanged) {
            result = ERROR_SUCCESS;
        } else if (result == ERROR_SUCCESS) {
            if (Save(file)) {
                // Bumped only after the new file is in place and while the lock is held, so
                // writers cannot hand out the same number. Remembering it here spares this process
                // a reload of its own write.
                m_counter = ReadCounter(lockFd) + 1;
                WriteCounter(lockFd, m_counter);
            } else {
                // Clearing the flag forces Refresh to read the file again even though stamp and
                // counter still match.
                m_loaded = false;  // drop the change we could not keep; the file still holds the truth
                Refresh();
                result = ERROR_REGISTRY_IO_FAILED;
            }
        }
        ::close(lockFd);  // releases the flock
        return result;
    }

private:
    static int OpenLockFile(const fs::path& file) {
        const std::string path = file.string() + ".lock";
        // The file is created when missing, even for a mere read, and a symbolic link in its place
        // makes the open fail. It is closed on exec, so a started program does not keep the lock
        // alive.
        return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }

    static uint64_t ReadCounter(int fd) {
        uint64_t n = 0;
        // A new, empty lock file gives a short read and counts as 0. Reading at a fixed offset
        // leaves the descriptor's position alone.
        if (fd < 0 || ::pread(fd, &n, sizeof n, 0) != static_cast<ssize_t>(sizeof n)) return 0;
        return n;
    }

    static void WriteCounter(int fd, uint64_t n) {
        if (::pwrite(fd, &n, sizeof n, 0) != static_cast<ssize_t>(sizeof n)) {
            qWarning("settings store: cannot update the write counter: %s", std::strerror(errno));
        }
    }

    void CloseCounter() {
        if (m_counterFd >= 0) ::close(m_counterFd);
        m_counterFd = -1;
    }

    // Replaces the cached tree with the file's contents. A missing file gives empty settings, and
    // so does one that cannot be used, but the latter also sets m_corrupt so that Save puts the
    // file aside first.
    void Load(const fs::path& file, const std::optional<FileStamp>& stamp) {
        m_file = file;
        m_stamp = stamp;
        // Set even if reading fails below: a bad file is then parsed and warned about once, not at
        // each read, until it changes.
        m_loaded = true;
        m_corrupt = false;
        m_root = Key{};
        m_root.name = std::string(kRootName);
        if (!stamp) return;  // no file yet: empty settings
        std::string text;
        std::string problem;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            problem = std::string("cannot open: ") + std::strerror(errno);
        } else {
            struct stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                problem = "not a regular file";
            } else if (st.st_size > kMaxFileSize) {
                problem = "file too large";
            } else {
                // Stamp what was read, not what was stat'ed before opening.
                m_stamp = FileStamp{st.st_dev, st.st_ino, st.st_size,
                                    static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
                char buf[65536];
                while (true) {
                    const ssize_t n = ::read(fd, buf, sizeof buf);
                    if (n < 0 && errno == EINTR) continue;
                    if (n < 0) {
                        problem = std::string("read failed: ") + std::strerror(errno);
                        break;
                    }
                    if (n == 0) break;
                    text.append(buf, static_cast<size_t>(n));
                    // Checked again while reading, as the file can grow after its size was taken.
                    if (text.size() > static_cast<size_t>(kMaxFileSize)) {
                        problem = "file too large";
                        break;
                    }
                }
            }
            ::close(fd);
        }
        if (problem.empty()) {
            if (auto err = Parse(text, m_root)) {
                problem = "line " + std::to_string(err->line) + ": " + err->what;
            }
        }
        if (!problem.empty()) {
            m_corrupt = true;
            m_root = Key{};
            m_root.name = std::string(kRootName);
            qWarning("settings store: %s is not a valid settings file (%s); using empty settings, the file is "
                     "kept as registry.ini.corrupt-<seconds> when settings are next written",
                     file.c_str(), problem.c_str());
        }
    }

    // Writes a temporary file in the same folder, syncs it and renames it over the old one. A
    // reader or a crash therefore meets either the old settings or the new ones, not half a file.
    // The caller holds the lock, which keeps two processes off the shared temporary name.
    bool Save(const fs::path& file) {
        const std::string text = Serialize(m_root);
        const fs::path tmp = fs::path(file.string() + ".tmp");
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            qWarning("settings store: cannot write %s: %s", tmp.c_str(), std::strerror(errno));
            return false;
        }
        const bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
        // Kept at once, because close may overwrite errno before the message is made.
        const int savedErrno = errno;
        ::close(fd);
        if (!ok) {
            qWarning("settings store: cannot write %s: %s", tmp.c_str(), std::strerror(savedErrno));
            ::unlink(tmp.c_str());
            return false;
        }
        if (m_corrupt && StampOf(file)) {
            // Keep the unreadable file for a person to look at, rather than overwrite it.
            const std::string aside = file.string() + ".corrupt-" + std::to_string(::time(nullptr));
            // A second link leaves the old file under its usual name too, so there is no moment
            // without a settings file before the rename.
            if (::link(file.c_str(), aside.c_str()) == 0) {
                qWarning("settings store: kept the unreadable settings file as %s", aside.c_str());
            }
        }
        if (::rename(tmp.c_str(), file.c_str()) != 0) {
            qWarning("settings store: cannot replace %s: %s", file.c_str(), std::strerror(errno));
            ::unlink(tmp.c_str());
            return false;
        }
        // The rename itself lives in the folder, so the folder is synced as well for it to survive
        // a power loss.
        const int dirFd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        m_corrupt = false;
        m_file = file;
        // Taken after the rename, so the next Refresh recognises the file as the tree already in
        // memory.
        m_stamp = StampOf(file);
        return true;
    }

    Key m_root;
    fs::path m_file;
    std::optional<FileStamp> m_stamp;
    bool m_loaded = false;
    bool m_corrupt = false;
    int m_counterFd = -1;
    uint64_t m_counter = 0;
    std::unordered_map<uintptr_t, KeyPath> m_handles;
    uintptr_t m_nextHandle = 0x1000;
};

Store& store() {
    static Store* s = new Store;  // outlives static destructors that may still close keys
    return *s;
}

// Splits "a\b\\c\" into case-kept components, skipping empty ones.
std::optional<std::vector<std::string>> SplitPath(const char* subKey) {
    std::vector<std::string> parts;
    if (subKey == nullptr) return parts;
    std::string_view s(subKey);
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t end = s.find('\\', pos);
        if (end == std::string_view::npos) end = s.size();
        if (end > pos) {
            if (end - pos > kMaxKeyName) return std::nullopt;
            parts.emplace_back(s.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    return parts;
}

// Copies name into a caller's buffer of *size characters; *size becomes its length.
LONG CopyName(const std::string& name, char* out, DWORD* size) {
    if (out == nullptr || size == nullptr) return ERROR_INVALID_PARAMETER;
    // On entry *size is the room including the NUL, on return the length without it: "abc" needs 4
    // and reports 3. If the room is too small, *size stays as it was.
    if (name.size() + 1 > *size) return ERROR_MORE_DATA;
    std::memcpy(out, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// A null buffer with a size pointer asks only for the size. A buffer that is too small gets no
// bytes, but *dataSize tells how many are needed, so the caller can allocate and ask again.
LONG CopyData(const Value& v, DWORD* type, BYTE* data, DWORD* dataSize) {
    if (type != nullptr) *type = v.type;
    if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
    if (dataSize == nullptr) return ERROR_SUCCESS;
    const auto size = static_cast<DWORD>(v.data.size());
    if (data != nullptr) {
        if (*dataSize < size) {
            *dataSize = size;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, v.data.data(), size);
    }
    *dataSize = size;
    return ERROR_SUCCESS;
}

// Opens or creates; shared by RegCreateKeyEx and RegOpenKeyEx.
LONG OpenKey(HKEY hKey, const char* subKey, bool create, HKEY* result, DWORD* disposition) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    auto parts = SplitPath(subKey);
    if (!parts) return ERROR_INVALID_PARAMETER;
    // This root holds nothing here: opening finds no key and creating is refused.
    if (hKey == HKEY_LOCAL_MACHINE) return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    Store& s = store();
    std::lock_guard lock(s.mutex);
    auto base = s.PathOf(hKey);
    if (!base) return ERROR_INVALID_HANDLE;
    s.Refresh();
    KeyPath path = *base;
    for (const std::string& p : *parts) path.push_back(platform::FoldCase(p));
    // Tested before the target, so a handle whose own key has been deleted reports that instead of
    // a plain missing subkey. If the key is made again, the handle works again, as it holds only
    // the path.
    if (s.Find(*base) == nullptr) return ERROR_KEY_DELETED;
    if (s.Find(path) != nullptr) {
        if (disposition != nullptr) *disposition = REG_OPENED_EXISTING_KEY;
        *result = s.NewHandle(std::move(path));
        return ERROR_SUCCESS;
    }
    if (!create) return ERROR_FILE_NOT_FOUND;
    bool created = false;
    const LONG rc = s.Modify([&]() -> LONG {
        // Looked up afresh because Modify may have reloaded the tree, and another process may have
        // deleted the base key since the check above.
        Key* k = s.Find(*base);
        if (k == nullptr) return ERROR_KEY_DELETED;
        for (const std::string& p : *parts) {
            // Asked before creating, so one missing component anywhere on the path is enough to
            // report a new key. Missing parents are made along the way.
            if (Child(*k, p, false) == nullptr) created = true;
            k = Child(*k, p, true);
        }
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = s.NewHandle(std::move(path));
    return ERROR_SUCCESS;
}

// Runs read on the up-to-date key that hKey stands for.
template <typename F>
LONG ReadKey(HKEY hKey, F&& read) {
    // The read callback runs with the mutex held and must copy out what it needs; the key may be
    // gone after the next refresh.
    Store& s = store();
    std::lock_guard lock(s.mutex);
    auto path = s.PathOf(hKey);
    if (!path) return ERROR_INVALID_HANDLE;
    s.Refresh();
    Key* k = s.Find(*path);
    if (k == nullptr) return ERROR_KEY_DELETED;
    return read(*k);
}

// Runs change on the key that hKey stands for, under the cross-process lock, and saves it.
template <typename F>
LONG WriteKey(HKEY hKey, F&& change) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    auto path = s.PathOf(hKey);
    if (!path) return ERROR_INVALID_HANDLE;
    // The key is looked up inside the callback, after Modify has refreshed the tree. An error
    // returned by change skips the save, so change must return its errors before it alters
    // anything.
    return s.Modify([&]() -> LONG {
        Key* k = s.Find(*path);
        if (k == nullptr) return ERROR_KEY_DELETED;
        return change(s, *path, *k);
    });
}

}  // namespace

LONG RegCreateKeyEx(HKEY hKey, const char* subKey, DWORD /*reserved*/, const char* /*keyClass*/, DWORD /*options*/,
                    REGSAM /*samDesired*/, const void* /*securityAttributes*/, HKEY* result, DWORD* disposition) {
    if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
    return OpenKey(hKey, subKey, true, result, disposition);
}

LONG RegOpenKeyEx(HKEY hKey, const char* subKey, DWORD /*options*/, REGSAM /*samDesired*/, HKEY* result) {
    return OpenKey(hKey, subKey, false, result, nullptr);
}

LONG RegCloseKey(HKEY hKey) {
    // The two roots are not in the handle table, so closing them succeeds without doing anything.
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.CloseHandle(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY hKey, const char* valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data,
                     DWORD* dataSize) {
    // A null name and an empty one both mean the key's unnamed value.
    const std::string folded = platform::FoldCase(valueName == nullptr ? "" : valueName);
    return ReadKey(hKey, [&](Key& k) -> LONG {
        auto it = k.values.find(folded);
        if (it == k.values.end()) return ERROR_FILE_NOT_FOUND;
        return CopyData(it->second, type, data, dataSize);
    });
}

// Reads a value below a key without opening a handle, under one lock and one refresh. A missing
// key anywhere on the path gives ERROR_FILE_NOT_FOUND, just as a missing value does.
LONG RegReadValue(HKEY hKey, const char* subKey, const char* valueName, DWORD* type, BYTE* data, DWORD* dataSize) {
    auto parts = SplitPath(subKey);
    if (!parts) return ERROR_INVALID_PARAMETER;
    if (hKey == HKEY_LOCAL_MACHINE) return ERROR_FILE_NOT_FOUND;
    const std::string folded = platform::FoldCase(valueName == nullptr ? "" : valueName);
    Store& s = store();
    std::lock_guard lock(s.mutex);
    auto path = s.PathOf(hKey);
    if (!path) return ERROR_INVALID_HANDLE;
    s.Refresh();
    for (const std::string& p : *parts) path->push_back(platform::FoldCase(p));
    const Key* k = s.Find(*path);
    if (k == nullptr) return ERROR_FILE_NOT_FOUND;
    auto it = k->values.find(folded);
    if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
    return CopyData(it->second, type, data, dataSize);
}

LONG RegSetValueEx(HKEY hKey, const char* valueName, DWORD /*reserved*/, DWORD type, const BYTE* data,
                   DWORD dataSize) {
    if (data == nullptr && dataSize > 0) return ERROR_INVALID_PARAMETER;
    const std::string name = valueName == nullptr ? std::string() : std::string(valueName);
    if (name.size() > kMaxValueName) return ERROR_INVALID_PARAMETER;
    return WriteKey(hKey, [&](Store&, const KeyPath&, Key& k) -> LONG {
        Value& v = k.values[platform::FoldCase(name)];
        // The lookup above inserts an empty entry for a new name. The name test tells that entry
        // from a stored one, so a new named value of type REG_NONE without data is still saved.
        if (!v.name.empty() && v.type == type && v.data.size() == dataSize &&
            (dataSize == 0 || std::memcmp(v.data.data(), data, dataSize) == 0))
            return Store::kUnchanged;
        if (v.name.empty()) v.name = name;  // an existing value keeps the case it was made with
        v.type = type;
        v.data.assign(reinterpret_cast<const char*>(data), dataSize);
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyEx(HKEY hKey, DWORD index, char* name, DWORD* nameSize, DWORD* /*reserved*/, char* keyClass,
                  DWORD* classSize, void* /*lastWriteTime*/) {
    return ReadKey(hKey, [&](Key& k) -> LONG {
        if (index >= k.keys.size()) return ERROR_NO_MORE_ITEMS;
        // Indexes follow folded-name order and are counted anew at each call. Adding or deleting
        // keys during a listing shifts the later ones, so deleting key 0 makes the old key 1 the
        // new key 0.
        auto it = std::next(k.keys.begin(), static_cast<std::ptrdiff_t>(index));
        const LONG rc = CopyName(it->second->name, name, nameSize);
        if (rc == ERROR_SUCCESS && keyClass != nullptr && classSize != nullptr && *classSize > 0) {
            keyClass[0] = '\0';  // keys have no class
            *classSize = 0;
        }
        return rc;
    });
}

LONG RegEnumValue(HKEY hKey, DWORD index, char* valueName, DWORD* valueNameSize, DWORD* /*reserved*/, DWORD* type,
                  BYTE* data, DWORD* dataSize) {
    return ReadKey(hKey, [&](Key& k) -> LONG {
        if (index >= k.values.size()) return ERROR_NO_MORE_ITEMS;
        const Value& v = std::next(k.values.begin(), static_cast<std::ptrdiff_t>(index))->second;
        // On success the caller's name size has become a length without the NUL. It must be set
        // back to the buffer's room before the next call, and also before a retry when only the
        // data buffer was too small.
        const LONG rc = CopyName(v.name, valueName, valueNameSize);
        if (rc != ERROR_SUCCESS) return rc;
        return CopyData(v, type, data, dataSize);
    });
}

LONG RegDeleteValue(HKEY hKey, const char* valueName) {
    const std::string folded = platform::FoldCase(valueName == nullptr ? "" : valueName);
    return WriteKey(hKey, [&](Store&, const KeyPath&, Key& k) -> LONG {
        // Deleting a value that is not there returns the error and leaves the file unwritten.
        return k.values.erase(folded) != 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegDeleteKey(HKEY hKey, const char* subKey) {
    auto parts = SplitPath(subKey);
    if (!parts) return ERROR_INVALID_PARAMETER;
    // An empty path would mean the handle's own key, which cannot be deleted this way.
    if (parts->empty()) return ERROR_INVALID_PARAMETER;
    const std::string leaf = platform::FoldCase(parts->back());
    return WriteKey(hKey, [&](Store& s, const KeyPath& path, Key&) -> LONG {
        KeyPath parentPath = path;
        // Goes down to the parent only, since the entry has to be erased from the parent's map.
        // For a\b\c the parent path gains a and b, and c is the leaf.
        for (size_t i = 0; i + 1 < parts->size(); ++i) parentPath.push_back(platform::FoldCase((*parts)[i]));
        Key* parent = s.Find(parentPath);
        if (parent == nullptr) return ERROR_FILE_NOT_FOUND;
        auto it = parent->keys.find(leaf);
        if (it == parent->keys.end()) return ERROR_FILE_NOT_FOUND;
        // A key with subkeys is refused, but its values go along with it. Handles still open on
        // the deleted key stay in the table and give ERROR_KEY_DELETED when used.
        if (!it->second->keys.empty()) return ERROR_ACCESS_DENIED;
        parent->keys.erase(it);
        return ERROR_SUCCESS;
    });
}

namespace platform {

std::filesystem::path RegistryFile() {
    // Asked at every read: worked out again only when the config folder moves.
    thread_local std::filesystem::path folder;
    // Each thread has its own cached path, so no lock is needed for it.
    thread_local std::filesystem::path file;
    std::filesystem::path now = ConfigFolder();
    if (file.empty() || now.native() != folder.native()) {
        // Built before the folder is moved from on the next line.
        file = now / "registry.ini";
        folder = std::move(now);
    }
    return file;
}

size_t RegistryOpenHandleCount() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.HandleCount();
}

// Drops the cached tree and all open handles but leaves the file alone; the next access reads it
// again.
void ResetRegistryForTests() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.Forget();
}

}  // namespace platform
