// The installer's folder, file and shortcut operations.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include "installer/installerdlg.h"
#include "installer/installerresources.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace installer {

namespace {

// Holds the mapped path that ScheduleSelfDelete accepted until RunPendingSelfDelete unlinks it.
// Empty means nothing is scheduled.
std::string g_selfDelete;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 would be in a signed char.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A comparison of text only: case is ignored, but a trailing separator still counts, so "D:\X\"
// and "D:\X" differ. Strip paths with WithoutTrailingBackslash first where that matters.
bool SamePath(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Removes every trailing separator, so a drive root loses its own too: "D:\" becomes "D:".
std::string WithoutTrailingBackslash(std::string s) {
    while (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    return s;
}

// The entries of a folder in name order; symbolic links are listed as what they are.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder) {
    // The whole listing is read before it is returned, so callers can delete or add entries while
    // they walk it without disturbing a live directory iterator.
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    // Errors do not throw: a folder that cannot be opened gives an empty list, and a failure
    // midway ends the list at the entries read so far.
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

bool IsRealFolder(const fs::directory_entry& e) {
    std::error_code ec;
    // is_directory follows links, so the second test is what keeps a recursive copy or deletion
    // from walking into a link's target.
    return e.is_directory(ec) && !e.is_symlink(ec);
}

// A read-only file's write bit back, so that its deletion is the same as any other's.
void ClearReadOnly(const fs::path& p) {
    std::error_code ec;
    // symlink_status looks at the entry itself. A link is therefore not a regular file here, and
    // the permissions of its target are left alone.
    const auto st = fs::symlink_status(p, ec);
    if (!ec && fs::is_regular_file(st)) fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
}

bool FsyncFd(const fs::path& p, int flags) {
    // The flags come from the caller so that one helper can sync both a file and, with
    // O_DIRECTORY, the folder that holds it.
    const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// Writes the copy under a temporary name beside the target, syncs it, then renames it into place.
// Whoever opens the target sees the former file or the complete new one, never a half-written one.
// On failure the temporary file is removed and the target is left as it was.
bool CopyFileDurably(const fs::path& from, const fs::path& to) {
    fs::path staging = to;
    staging += ".zortco-part";
    std::error_code ec;
    // An interrupted run can have left its temporary file behind, so it is cleared before the copy
    // starts.
    fs::remove(staging, ec);
    if (!fs::copy_file(from, staging, fs::copy_options::overwrite_existing, ec) || ec ||
        !FsyncFd(staging, O_RDONLY)) {
        fs::remove(staging, ec);
        return false;
    }
    // rename replaces an existing target in one step, but only within one file system. That is why
    // the temporary file sits in the target's own folder.
    fs::rename(staging, to, ec);
    if (ec) {
        fs::remove(staging, ec);
        return false;
    }
    // The rename is an entry in the folder, so the folder is synced as well. The result does not
    // affect the return value, since the file is already in place.
    FsyncFd(to.parent_path(), O_RDONLY | O_DIRECTORY);
    return true;
}

namespace {

// Deletes the folder's entries in name order; false at the first file that cannot be deleted (the
// rest stays). keep: a folder left whole; removeSelf: whether the emptied folder goes.
bool DeleteEntries(const fs::path& folder, const std::function<bool(const fs::path&)>& keep,
                   const std::function<bool(const fs::path&)>& removeSelf) {
    // A kept folder is left before it is even listed, so nothing beneath it is touched. An empty
    // keep function tests false, which lets callers pass {} to keep nothing.
    if (keep && keep(folder)) return true;
    for (const auto& e : SortedEntries(folder)) {
        std::error_code ec;
        if (IsRealFolder(e)) {
            DeleteEntries(e.path(), keep, removeSelf);  // an inner stop ends only that folder
            continue;
        }
        // A file, or a link (the link goes, never what it points to).
        ClearReadOnly(e.path());
        // Leaving here also skips the removeSelf step, so the folder holding the stubborn file
        // stays, and so do the entries that sort after it.
        if (!fs::remove(e.path(), ec) || ec) return false;
    }
    // Runs after the entries are gone, because a folder can only be removed once empty. Unlike
    // keep, removeSelf is called without a test and must always be supplied.
    if (removeSelf(folder)) {
        std::error_code ec;
        fs::remove(folder, ec);  // fails quietly while something is left in it
    }
    return true;
}

// Gives the mapped path only when a real folder is there. symlink_status does not follow links, so
// a link to a folder yields nullopt, as does a missing folder or a path that does not map.
std::optional<fs::path> MappedFolder(const std::string& windowsPath) {
    auto mapped = platform::MapPath(WithoutTrailingBackslash(windowsPath));
    if (!mapped) return std::nullopt;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(*mapped, ec))) return std::nullopt;
    return mapped;
}

// A desktop-entry argument, quoted when it has to be (the rules' reserved characters).
std::string QuoteExecArgument(const std::string& arg) {
    // An empty argument counts as not plain, so it is written as "" and keeps its place on the
    // command line instead of vanishing.
    const bool plain = !arg.empty() && arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos;
    std::string out;
    if (plain) {
        out = arg;
    } else {
        out = "\"";
        for (char c : arg) {
            // Inside the quotes these four characters keep a special meaning and need a backslash
            // in front.
            if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    // Then as a value of the file: a '%' doubled, each backslash escaped once more.
    std::string value;
    // This pass must follow the quoting, because it escapes the backslashes the quoting added. One
    // backslash in a quoted argument becomes two above and four here; a dollar sign ends up with
    // two backslashes before it.
    for (char c : out) {
        if (c == '%') value += "%%";
        else if (c == '\\') value += "\\\\";
        else value += c;
    }
    return value;
}

// A name's ".lnk" (any case) becomes ".desktop"; a name with neither gets ".desktop".
std::string EntryFileName(std::string name) {
    // The lowered copy serves only for the comparison, so the name keeps its case: "Help.LNK"
    // gives "Help.desktop", and "Help" gives the same. A name already ending in ".desktop" is
    // returned unchanged.
    const std::string lower = Lower(name);
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".lnk") == 0) name.resize(name.size() - 4);
    else if (lower.size() >= 8 && lower.compare(lower.size() - 8, 8, ".desktop") == 0) return name;
    return name + ".desktop";
}

// The user's profile folders as Linux has them.
fs::path DesktopFolder() {
    return fs::path(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString());
}
fs::path ApplicationsFolder() {
    return fs::path(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation).toStdString());
}

// "Desktop\x" and "Start Menu\Programs\x" (or "Start Menu\x") under the profile.
std::optional<fs::path> ProfilePath(const std::string& relative) {
    // Works on the text alone and does not look at the disk. The result is nullopt for any other
    // leading folder and for a part that is "." or "..".
    std::string rest = relative;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    // Cuts the prefix off only when it matches, so a failed attempt leaves rest intact for the
    // next one.
    auto take = [&](const std::string& prefix) {
        if (rest.size() < prefix.size() || !SamePath(rest.substr(0, prefix.size()), prefix)) return false;
        rest = rest.substr(prefix.size());
        return true;
    };
    fs::path base;
    // The order of the tests matters: if "Start Menu/" were tried before "Start Menu/Programs/",
    // "Programs" would become a subfolder. "Start Menu\Programs\ZORT-CO KWL\Help" leaves "ZORT-CO
    // KWL/Help" under the applications folder.
    if (take("Desktop/") || (Lower(rest) == "desktop" && take("Desktop"))) base = DesktopFolder();
    else if (take("Start Menu/Programs/") || take("Start Menu/")) base = ApplicationsFolder();
    else return std::nullopt;
    fs::path p = base;
    for (const auto& part : QString::fromStdString(rest).split('/', Qt::SkipEmptyParts)) {
        if (part == ".." || part == ".") return std::nullopt;
        p /= part.toStdString();
    }
    return p;
}

}  // namespace

void DeleteFolderContents(const fs::path& folder) {
    // The removeSelf test refuses just the starting folder, so its subfolders go while the folder
    // itself stays.
    DeleteEntries(folder, {}, [&](const fs::path& p) { return p != folder; });
}

void CInstallerDlg::CopyPackage(const fs::path& package) {
    // CopyTree uses this member as its current position and leaves it one level too high when it
    // ends, so it has to be set afresh for each run.
    m_strCopyTarget = m_strDrive;
    CopyTree(package);
}

// On entry m_strCopyTarget names the destination of source and ends in a backslash. Each level
// appends a folder name before recursing, and the recursive call takes it off again as its last
// act, so an early return added here would misplace every later file.
void CInstallerDlg::CopyTree(const fs::path& source) {
    for (const auto& e : SortedEntries(source)) {
        std::error_code ec;
        const std::string name = e.path().filename().string();
        if (IsRealFolder(e)) {
            m_strCopyTarget += name + "\\";
            // Clearing has to come before the folder is created and filled, or it would delete
            // files just copied.
            ClearDestinationFolder(m_strCopyTarget);
            if (auto folder = platform::MapPath(WithoutTrailingBackslash(m_strCopyTarget))) {
                fs::create_directories(*folder, ec);
            }
            CopyTree(e.path());
            continue;
        }
        // Links and special files in the source are passed over without being recorded as
        // failures.
        if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
        // Files beside the package's folders are the package's own, not the product's.
        if (m_strCopyTarget == m_strDrive) continue;
        const std::string target = m_strCopyTarget + name;
        const auto mapped = platform::MapPath(target);
        if (!mapped) {
            Failed(target);
            continue;
        }
        // symlink_status makes a dangling link at the destination count as existing, so the link
        // itself is removed before the copy.
        if (fs::exists(fs::symlink_status(*mapped, ec))) {
            ClearReadOnly(*mapped);
            if (!fs::remove(*mapped, ec) || ec) {
                MessageBox(GetSafeHwnd(),
                           "Destination file \"" + target + "\" \nalready exists, but couldn't be replaced by the new file.",
                           kAppTitle, MB_OK);
            }
        }
        // A failure is recorded and the loop goes on, so one bad file does not hold back the
        // others. OnInstall notices by comparing the length of m_failures before and after.
        if (!CopyFileDurably(e.path(), *mapped)) Failed(target);
    }
    // Back to the parent folder.
    std::string t = WithoutTrailingBackslash(m_strCopyTarget);
    // "D:\RiziDOZA-KWL\" is stripped, cut at its last backslash to "D:", and becomes "D:\" again.
    // At the drive root no backslash is left to cut at, and the result is a lone "\".
    const auto cut = t.find_last_of('\\');
    m_strCopyTarget = (cut == std::string::npos ? std::string() : t.substr(0, cut)) + "\\";
}

// Called for every package folder but acts only when the destination is the folder named in the
// database or data field. Other existing folders are merged into, file by file.
void CInstallerDlg::ClearDestinationFolder(const std::string& folder) {
    const std::string p = WithoutTrailingBackslash(folder);
    if (!MappedFolder(p)) return;
    std::string databasePath, dataPath;
    GetDlgItemText(IDC_DATABASE_PATH, databasePath);
    GetDlgItemText(IDC_DATA_PATH, dataPath);
    if (SamePath(p, databasePath)) DeleteFolderKeepingUserData(databasePath);
    if (SamePath(p, dataPath)) DeleteFolderKeepingUserData(p);
}

// Two lists steer the deletion. Folders in kept survive with all their contents; folders in stays
// are emptied but not removed themselves. A parent of a kept folder survives in any case, because
// removing a folder that is not empty fails.
void CInstallerDlg::DeleteFolderKeepingUserData(const std::string& folder) {
    const auto root = MappedFolder(folder);
    if (!root) return;
    std::string dataPath;
    GetDlgItemText(IDC_DATA_PATH, dataPath);
    std::vector<fs::path> kept, stays;
    for (const char* sub : {"\\MWBackup", "\\Colour"}) {
        if (auto p = platform::MapPath(dataPath + sub)) kept.push_back(*p);
    }
    for (const std::string& s : {dataPath, m_strDrive + "RiziDOZA-KWL", m_strDrive + "ZORTCOData-KWL"}) {
        if (auto p = platform::MapPath(s)) stays.push_back(*p);
    }
    auto same = [](const fs::path& a, const fs::path& b) { return Lower(a.string()) == Lower(b.string()); };
    DeleteEntries(
        *root,
        [&](const fs::path& p) { return std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return same(p, k); }); },
        [&](const fs::path& p) { return std::none_of(stays.begin(), stays.end(), [&](const auto& k) { return same(p, k); }); });
}

// Takes the starting folder along with its contents. It reports nothing, so a caller that needs
// the outcome must look at the disk afterwards, as OnUninstall does.
void CInstallerDlg::DeleteTree(const std::string& folder) {
    const auto root = MappedFolder(folder);
    if (!root) return;
    DeleteEntries(*root, {}, [](const fs::path&) { return true; });
}

// Returns 0 on success and -1 on failure. Location 0 takes linkName as a full path, 1 puts it on
// the desktop, 2 and 3 in the start menu; any other value leaves link empty and fails. The target
// must map to a path but need not exist.
int CInstallerDlg::CreateShortcut(const std::string& target, const std::string& arguments, const std::string& linkName,
                                  int location) {
    std::optional<fs::path> link;
    switch (location) {
    case 0: link = platform::MapPath(linkName); break;
    case 1: link = ProfilePath("Desktop\\" + linkName); break;
    case 2: link = ProfilePath("Start Menu\\" + linkName); break;
    case 3: link = ProfilePath("Start Menu\\Programs\\" + linkName); break;
    default: break;
    }
    const auto program = platform::MapPath(target);
    if (!link || !program) return -1;
    link = link->parent_path() / EntryFileName(link->filename().string());
    std::error_code ec;
    fs::create_directories(link->parent_path(), ec);

    // Without a backslash find_last_of gives npos, and adding 1 wraps to 0, so the whole name is
    // used. "ZORT-CO KWL\Help" gives "Help".
    const std::string name = fs::path(EntryFileName(linkName.substr(linkName.find_last_of('\\') + 1))).stem().string();
    std::string entry = "[Desktop Entry]\n";
    // The help file opens in its viewer; everything else is a program.
    if (SamePath(program->extension().string(), ".chm")) {
        entry += "Type=Link\nName=" + name + "\nURL=file://" + program->string() + "\n";
    } else {
        // The program is started through env so that ZORTCO_HOME is set to the current runtime
        // root whenever the shortcut is used.
        std::string exec = "env " + QuoteExecArgument("ZORTCO_HOME=" + platform::RuntimeRoot().string()) + " " +
                           QuoteExecArgument(program->string());
        // Arguments are split at every space and quotes are not interpreted, so a single argument
        // cannot contain a space.
        for (const auto& arg : QString::fromStdString(arguments).split(' ', Qt::SkipEmptyParts)) {
            exec += " " + QuoteExecArgument(arg.toStdString());
        }
        entry += "Type=Application\nName=" + name + "\nExec=" + exec + "\nPath=" + program->parent_path().string() +
                 "\nTerminal=false\n";
    }
    fs::path staging = *link;
    staging += ".part";
    {
        std::ofstream out(staging, std::ios::binary | std::ios::trunc);
        out << entry;
        // Flushing inside the block exposes a write error before the rename, and the end of the
        // block closes the stream.
        if (!out.flush()) return -1;
    }
    // The execute bit is set while the file still has its temporary name, so the finished entry
    // appears with it already in place.
    fs::permissions(staging, fs::perms::owner_exec, fs::perm_options::add, ec);
    fs::rename(staging, *link, ec);
    if (ec) {
        fs::remove(staging, ec);
        return -1;
    }
    return 0;
}

// A nonzero isLink removes a shortcut file, zero removes a menu folder. The two strings are simply
// joined, so name must bring its own leading backslash.
void CInstallerDlg::RemoveShortcut(const std::string& folder, const std::string& name, int isLink) {
    auto p = ProfilePath(folder + name);
    if (!p) return;
    std::error_code ec;
    if (isLink != 0) {
        const fs::path file = p->parent_path() / EntryFileName(p->filename().string());
        if (!fs::is_directory(fs::symlink_status(file, ec))) fs::remove(file, ec);
    } else if (fs::is_directory(fs::symlink_status(*p, ec))) {
        fs::remove(*p, ec);  // only when empty
    }
}

// Only records the path; the deletion waits for RunPendingSelfDelete at the end of the process. A
// refused path leaves an earlier accepted one in force.
bool CInstallerDlg::ScheduleSelfDelete(const std::string& path) {
    // Only the setup program of an installed setup folder, never anything else the line names.
    const auto mapped = platform::MapPath(path);
    std::error_code ec;
    if (!mapped || !fs::is_regular_file(fs::symlink_status(*mapped, ec))) return false;
    if (!SamePath(mapped->parent_path().filename().string(), "ZORTCOSetup")) return false;
    g_selfDelete = mapped->string();
    return true;
}

// Linux lets a running program's file be unlinked; its data lasts until the process ends. Clearing
// the path makes a second call do nothing.
void RunPendingSelfDelete() {
    if (g_selfDelete.empty()) return;
    ::unlink(g_selfDelete.c_str());
    g_selfDelete.clear();
}

}  // namespace installer
