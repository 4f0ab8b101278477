/*
 * Decides where the program's folders lie, maps Windows-style paths to places below the data
 * folder, and replaces files as a whole. The folders come from environment variables with
 * home-based defaults, and CurrentFolders caches them per thread; the getters only name them,
 * while EnsureFolders creates them. MapPath first parses the text, rejecting rooted forms and ".."
 * steps above the start, then matches each part to the disk through FindNameNoCase.
 * ReplaceFileWhole uses WriteAllBytes and SyncPath to get a new file onto the disk around a
 * rename.
 */
#include "platform/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/casefold.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// An empty value counts as unset.
std::optional<fs::path> EnvPath(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    fs::path p(v);
    if (!p.is_absolute()) return std::nullopt;  // XDG: relative values are ignored
    return p;
}

fs::path HomeFolder() {
    if (auto home = EnvPath("HOME")) return *home;
    // getpwuid returns storage that later calls may overwrite, so the folder is copied into a path
    // at once.
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return fs::path(pw->pw_dir);
    return fs::path("/tmp");
}

fs::path XdgDataHome() {
    if (auto p = EnvPath("XDG_DATA_HOME")) return *p;
    return HomeFolder() / ".local" / "share";
}

fs::path XdgConfigHome() {
    if (auto p = EnvPath("XDG_CONFIG_HOME")) return *p;
    return HomeFolder() / ".config";
}

// Unlike the XDG values, a relative one is accepted here and resolved against the working folder.
std::optional<fs::path> ZortcoHome() {
    const char* v = std::getenv("ZORTCO_HOME");
    if (v == nullptr || *v == '\0') return std::nullopt;
    return fs::absolute(fs::path(v)).lexically_normal();
}

// Turns unset into empty text, since comparing or assigning a null pointer to a std::string is
// undefined.
const char* EnvText(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// The three folders as the environment names them, worked out again only when one of the values
// they come from changes (tests switch $ZORTCO_HOME between cases; each slip and each settings
// read asks for them). A relative $ZORTCO_HOME follows the working folder: worked out each time.
struct Folders {
    // The raw values the folders were made from, kept as the cache key.
    std::string zortcoHome, xdgData, xdgConfig, home;
    fs::path runtime, config, data;
};

// The reference is to this thread's own copy, so no lock is needed, but a later call on the thread
// may change it. Copy what must last.
const Folders& CurrentFolders() {
    thread_local Folders folders;
    thread_local bool made = false;
    const char* zortcoHome = EnvText("ZORTCO_HOME");
    const char* xdgData = EnvText("XDG_DATA_HOME");
    const char* xdgConfig = EnvText("XDG_CONFIG_HOME");
    const char* home = EnvText("HOME");
    const bool relative = *zortcoHome != '\0' && *zortcoHome != '/';
    if (made && !relative && folders.zortcoHome == zortcoHome && folders.xdgData == xdgData &&
        folders.xdgConfig == xdgConfig && folders.home == home)
        return folders;
    folders.zortcoHome = zortcoHome;
    folders.xdgData = xdgData;
    folders.xdgConfig = xdgConfig;
    folders.home = home;
    // With $ZORTCO_HOME at /srv/z, config is /srv/z/config and data /srv/z/data. Without it, data
    // and runtime are the same folder.
    if (auto zortco = ZortcoHome()) {
        folders.runtime = *zortco;
        folders.config = *zortco / "config";
        folders.data = *zortco / "data";
    } else {
        folders.runtime = XdgDataHome() / "zortco";
        folders.config = XdgConfigHome() / "zortco";
        folders.data = folders.runtime;
    }
    made = true;
    return folders;
}

// Recurses upward until a folder exists; the root, being its own parent, ends the climb.
bool MakeFolder(const fs::path& p) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) return true;
    // Parents are made as needed; each folder we make is private to the user.
    if (p.has_parent_path() && p.parent_path() != p && !MakeFolder(p.parent_path())) return false;
    if (::mkdir(p.c_str(), 0700) == 0) return true;
    // Another process may have made the folder between the check and mkdir; that is success only
    // if the entry really is a folder.
    return errno == EEXIST && fs::is_directory(p, ec);
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

fs::path RuntimeRoot() { return CurrentFolders().runtime; }

// Avoids a copy; the reference follows the same lifetime as the one from CurrentFolders.
const std::string& RuntimeRootText() { return CurrentFolders().runtime.native(); }

fs::path ConfigFolder() { return CurrentFolders().config; }

fs::path DataFolder() { return CurrentFolders().data; }

fs::path RunFolder() { return RuntimeRoot() / "run"; }

bool EnsureFolders() {
    bool ok = true;
    // MakeFolder stands before && so that one failure does not skip the remaining folders.
    for (const fs::path& p : {RuntimeRoot(), ConfigFolder(), DataFolder(), RunFolder()}) ok = MakeFolder(p) && ok;
    return ok;
}

fs::path FindNameNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // The exact spelling wins without a scan. symlink_status does not follow links, so a dangling
    // link counts as present.
    if (fs::exists(fs::symlink_status(folder / name, ec))) return fs::path(name);
    const std::string want = FoldCase(name);
    std::optional<std::string> best;
    fs::directory_iterator it(folder, ec);
    // An unreadable or absent folder gives the name back as asked, as does a scan without a match,
    // so the caller can still create it.
    if (ec) return fs::path(name);
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string entry = it->path().filename().string();
        // Several spellings of one name can exist on a case-sensitive disk: take the smallest.
        if (FoldCase(entry) == want && (!best || entry < *best)) best = entry;
    }
    return fs::path(best ? *best : name);
}

// "c:\logs\.\a.txt" gives the parts C, logs and a.txt, and so C/logs/a.txt below the data folder.
std::optional<fs::path> MapPath(std::string_view windowsPath) {
    std::string_view rest = windowsPath;
    // A NUL would cut the path short in the system calls.
    if (rest.empty() || rest.find('\0') != std::string_view::npos) return std::nullopt;
    const auto isSep = [](char c) { return c == '\\' || c == '/'; };
    // Rooted without a drive ("\x", "/x") and UNC ("\\server\share") would name places outside.
    if (isSep(rest.front())) return std::nullopt;

    std::vector<std::string> parts;
    size_t fixedParts = 0;  // the drive folder cannot be left by ".."
    if (rest.size() >= 2 && rest[1] == ':') {
        if (!IsLetter(rest[0])) return std::nullopt;
        char drive = rest[0];
        // One case for the drive folder, so "c:" and "C:" lead to the same place.
        if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
        parts.emplace_back(1, drive);
        fixedParts = 1;
        rest.remove_prefix(2);
    }
    if (rest.find(':') != std::string_view::npos) return std::nullopt;  // "AB:\x", streams

    size_t pos = 0;
    // pos may equal the size for a last, empty part; the step past end then finishes the loop.
    while (pos <= rest.size()) {
        size_t end = pos;
        while (end < rest.size() && !isSep(rest[end])) ++end;
        const std::string_view part = rest.substr(pos, end - pos);
        if (part == "..") {
            // "C:\.." has one part and one is fixed, so it is refused; "a\.." empties the list and
            // gives the data folder itself.
            if (parts.size() <= fixedParts) return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        pos = end + 1;
    }

    fs::path result = DataFolder();
    // Once a part is missing nothing below it can exist, so the remaining parts are added as
    // spelled, without searching.
    bool onDisk = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (onDisk && i >= fixedParts) {
            const fs::path found = FindNameNoCase(result, parts[i]);
            result /= found;
            std::error_code ec;
            onDisk = fs::exists(fs::symlink_status(result, ec));
        } else {
            result /= parts[i];
            if (onDisk) {
                std::error_code ec;
                onDisk = fs::exists(fs::symlink_status(result, ec));
            }
        }
    }
    return result;
}

// A path text for MapPath's side of things: mapped, it lands in the C folder below the data
// folder.
std::string WindowsDirectory() { return "C:\\WINDOWS"; }

// write may take only part of the bytes, so the loop goes on from where it stopped. An interrupted
// call is retried; a result of 0 is a failure, which prevents endless looping.
bool WriteAllBytes(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// For a folder, the flush makes changed entries, such as a rename, last through a crash.
bool SyncPath(const std::filesystem::path& path, bool folder) {
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    // close comes first in the expression so that it runs even when fsync failed.
    return ::close(fd) == 0 && ok;
}

bool ReplaceFileWhole(const std::filesystem::path& target, const std::string& bytes, unsigned mode) {
    struct stat old {};
    // An existing target keeps its permission bits; the mode argument matters only for a new file.
    if (::stat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;
    std::filesystem::path fresh = target;
    // In the same folder as the target, because rename cannot cross file systems.
    fresh += ".new";
    std::error_code ec;
    // A leftover from an interrupted write would make O_EXCL fail below.
    std::filesystem::remove(fresh, ec);
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return false;
    // The mode asked for, whatever the umask.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAllBytes(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // The bytes were flushed before the rename, so after a crash the target's name should not
    // point at half-written contents. On failure the old target stays as it was.
    if (!ok || ::rename(fresh.c_str(), target.c_str()) != 0) {
        std::filesystem::remove(fresh, ec);
        return false;
    }
    // The rename flushed too; a folder that cannot be flushed leaves the new file in place all the same.
    const std::filesystem::path folder = target.parent_path();
    SyncPath(folder.empty() ? std::filesystem::path(".") : folder, true);
    return true;
}

}  // namespace platform
