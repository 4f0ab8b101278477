// Data folders, database folders and key paths of the helper object.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <QtGlobal>

#include "core/registry.h"
#include "core/utility.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/appregistry.h"
#include "session/appsession.h"

namespace fs = std::filesystem;

namespace {

std::atomic<int> g_osMajorOverride{0};
std::atomic<int> g_osMinorOverride{0};

bool ValidMarket(int market) { return market == 0 || market == 1; }

// mkdir of one folder of a Windows path: 0 on success, else the errno (EEXIST for an existing
// folder). The drive's own folder is made on demand, as a drive simply exists on Windows.
int MakeFolder(const std::string& windowsPath) {
    auto mapped = platform::MapPath(windowsPath);
    if (!mapped) return EINVAL;
    std::error_code ec;
    const fs::path data = platform::DataFolder();
    const fs::path rel = mapped->lexically_relative(data);
    if (!rel.empty() && rel.begin() != rel.end()) fs::create_directories(data / *rel.begin(), ec);
    if (::mkdir(mapped->c_str(), 0700) == 0) return 0;
    const int err = errno;
    // Only an existing folder counts as made; a file of that name does not.
    if (err == EEXIST && !fs::is_directory(*mapped, ec)) return ENOTDIR;
    return err;
}

void DeleteTree(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (const fs::directory_entry& entry : it) {
        const fs::file_status st = entry.symlink_status(ec);
        if (fs::is_directory(st)) {
            DeleteTree(entry.path());
        } else if (!fs::remove(entry.path(), ec) || ec) {
            // A file that cannot be deleted keeps this folder, with what is left in it.
            return;
        }
    }
    fs::remove(folder, ec);
}

// The themes are drawn by the widget toolkit, so the marker records the toolkit's major version
// the terminal was built with, never the kernel's: a kernel or distribution upgrade leaves it as
// it was, and the user's themes stay.
void OsCodes(int* minorCode, int* majorCode, bool* sixOrLater) {
    int major = g_osMajorOverride.load();
    int minor = g_osMinorOverride.load();
    if (major == 0 && minor == 0) {
        major = QT_VERSION_MAJOR;
        minor = 0;
    }
    // Versions the table does not list fall on the nearest row below, so each has one fixed pair.
    if (major >= 6) {
        *minorCode = 0;
        *majorCode = 6;
    } else if (major == 5) {
        *minorCode = minor == 1 ? 1 : 0;
        *majorCode = 5;
    } else {
        *minorCode = 0;
        *majorCode = 4;
    }
    *sixOrLater = major >= 6;
}

}  // namespace

void CUtility::SetOsVersionOverride(int major, int minor) {
    g_osMajorOverride = major;
    g_osMinorOverride = minor;
}

// A drive setting is used in a path only when it is exactly one letter.
std::string CUtility::DriveLetter(const char* field, size_t width) {
    const size_t n = strnlen(field, width);
    if (n != 1) return {};
    const char c = field[0];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return std::string(1, c);
    return {};
}

std::string CUtility::GetLogDrive(int market) {
    if (!ValidMarket(market) || !SessionExists()) return {};
    const std::string drive = gApp.m_Config[market].GetField("LogDrive");
    return DriveLetter(drive.c_str(), drive.size() + 1);
}

std::string CUtility::GetReportDrive(int market) {
    if (!ValidMarket(market) || !SessionExists()) return {};
    const std::string drive = gApp.m_Config[market].GetField("ReportDrive");
    return DriveLetter(drive.c_str(), drive.size() + 1);
}

std::string CUtility::GetBackupDrive() {
    CRegistry reg;
    const std::string value =
        reg.ReadStringDefault(HKEY_CURRENT_USER, kRegistryBaseKey, "Application Settings", "BackUPDrive", "A");
    return DriveLetter(value.c_str(), value.size() + 1);
}

std::string CUtility::GetUserIdText(int market) {
    if (!ValidMarket(market) || !SessionExists()) return "0";
    return std::to_string(gApp.m_MarketSession[market].m_nUserId);
}

std::string CUtility::ToLocalPath(const std::string& windowsPath) {
    auto mapped = platform::MapPath(windowsPath);
    return mapped ? mapped->string() : std::string();
}

std::string CUtility::GetPath(int16_t market, int16_t kind) {
    const std::string d = GetLogDrive(market);
    const std::string n = GetUserIdText(market);
    const std::string seg = CAppSession::GetMarketName(market);
    const std::string dataRoot = d + ":\\" + "ZortCOData-KWL";
    const std::string dbRoot = d + ":" + "\\RIZIDOZA-KWL";
    const std::string base = kRegistryBaseKey;
    switch (kind) {
        case 0: return dataRoot;
        case 1: return dataRoot + "\\" + "Colour";
        case 2: return dataRoot + "\\" + "Images";
        case 3: return dataRoot + "\\" + seg + "\\" + "User" + n;
        case 4: return dbRoot;
        case 5: return d + ":\\" + "RiziDOZA-KWL\\BACKUP";
        case 6: return d + ":\\" + "RIZIDOZA-KWL\\INITIAL";
        case 7: return market == 1 ? dbRoot + "\\User" + n : dbRoot + "CM" + "\\User" + n;
        case 8: return base;
        case 9: return base + "\\Application Settings";
        case 10: return base + "\\User Settings" + "\\" + n;
        case 11: return dataRoot + "\\" + "Theme";
        case 12: return base + "\\User Settings" + "\\" + seg;
        case 13: return dataRoot + "\\" + "MWBackup";
        default: return d + ":\\";
    }
}

std::string CUtility::GetDatabaseFolder(int market, const std::string& fileName, int perUser, int backup) {
    std::string path = (backup == 1 ? GetBackupDrive() : GetLogDrive(market)) + ":";
    path += backup == 1 ? "\\BackUpCODB-KWL\\" : "\\RIZIDOZA-KWL\\";
    if (perUser == 1) {
        if (market == 0) path += "CM\\";
        else if (market == 1) path += "CD\\";
        path += "User" + GetUserIdText(market) + "\\";
    }
    if (!fileName.empty()) path += fileName;
    return path;
}

int CUtility::CreateUserDataFolders() {
    const int market = gApp.m_nMarket.load();
    const std::string root = GetLogDrive(market) + ":\\" + "ZortCOData-KWL" + "\\";
    const std::string segFolder = root + CAppSession::GetMarketName(market) + "\\";
    const std::string folders[] = {root, segFolder, segFolder + "User" + GetUserIdText(market), root + "Images",
                                   root + "Colour"};
    for (const std::string& f : folders) {
        const int rc = MakeFolder(f);
        if (rc != 0 && rc != EEXIST) return 0;
    }
    return 1;
}

void CUtility::DeleteFolderTree(const std::string& path) {
    auto mapped = platform::MapPath(path);
    if (!mapped) return;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(*mapped, ec);
    if (fs::is_symlink(st)) {
        // The link goes; what it points to stays.
        fs::remove(*mapped, ec);
        return;
    }
    if (!fs::is_directory(st)) return;
    DeleteTree(*mapped);
}

int CUtility::CheckOsVersionChange() {
    int minorCode = 0, majorCode = 0;
    bool sixOrLater = false;
    OsCodes(&minorCode, &majorCode, &sixOrLater);
    if (sixOrLater) gApp.m_bWindows6OrLater = 1;

    const std::string marker = GetLogDrive(gApp.m_nMarket.load()) + ":" + "\\ZORTCODATA-KWL\\" + "OsVer";
    auto mapped = platform::MapPath(marker);
    if (!mapped) return 1;
    const int fd = ::open(mapped->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return 1;

    bool rewrite = true;
    int32_t stored[2] = {0, 0};
    const ssize_t got = ::read(fd, stored, sizeof stored);
    if (got > 0) {
        if (got == static_cast<ssize_t>(sizeof stored) && stored[0] == minorCode && stored[1] == majorCode) {
            rewrite = false;
        } else {
            AfxMessageBox("An O.S. change has been detected, your earlier settings will be deleted", MB_OK);
        }
    }
    if (rewrite) {
        DeleteFolderTree(GetPath(static_cast<int16_t>(gApp.m_nDefaultMarket), 11));
        const int32_t codes[2] = {minorCode, majorCode};
        if (::lseek(fd, 0, SEEK_SET) == 0 && ::write(fd, codes, sizeof codes) == static_cast<ssize_t>(sizeof codes)) {
            (void)::ftruncate(fd, sizeof codes);
        }
    }
    ::close(fd);
    return 1;
}
