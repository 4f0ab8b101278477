// The client masters and the dealers' own databases, saved before a reinstallation clears the
// database folder, where the terminal's rebuild reads them at its next logon.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "installer/installerdlg.h"
#include "platform/dbengine.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace installer {

namespace {

// The terminal reads its dealers' backups from its market folder "CD", where the old name was "CO".
constexpr const char* kTerminalMarketFolder = "CD";

const char* const kCommonFiles[] = {"ComRiziDOZA.dbd",        "ldbclientinfo.dat",
                                    "ldbclientinfoacc.kb",    "ldbclientinfoaccname.ka",
                                    "ldbdebarredcliinfo.dat", "ldbdebarredclientinfoaccname.ki",
                                    "ldbdebarredclientinfoacc.kj"};
// The marks beside the common copy that make the terminal carry the client masters over.
const char* const kClientMarks[] = {"ldbclientinfo.dat", "ldbdebarredcliinfo.dat"};

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(p, ec));
}

bool IsDatabaseName(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".dbd") == 0; }

// SQLite's own check of a whole file.
bool PassesIntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            ok = text != nullptr && std::string(text) == "ok";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ok;
}

// A database through the engine's online backup (what the log still holds comes along), checked;
// any other file as a plain flushed copy. A missing source is passed over. False only for a
// database copy that failed.
bool CopyBackupFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(from, ec))) return true;
    if (!IsDatabaseName(from.filename().string())) {
        CopyFileDurably(from, to);
        return true;
    }
    return dbengine::BackupDatabaseFile(from, to) == DB_OKAY && PassesIntegrityCheck(to);
}

}  // namespace

bool CInstallerDlg::BackupClientDatabase() {
    m_bOldDbLayout = 0;
    m_backupFailed = false;
    const auto base = platform::MapPath(m_strDrive + "RiziDOZA-KWL");
    const auto keep = platform::MapPath(m_strDrive + "BackUpCODB-KWL");
    const auto old = platform::MapPath(m_strDrive + "ZCO_CLI_BACKUP");
    if (!base || !keep || !old) return true;
    if (!IsFolder(*base / "ComRiziDOZA")) {
        if (!IsFolder(*base)) return true;
        m_bOldDbLayout = 1;
    }
    std::error_code ec;
    fs::create_directories(*keep, ec);
    const fs::path source = m_bOldDbLayout ? *base : *base / "ComRiziDOZA";
    bool commonSaved = true;
    for (const char* name : kCommonFiles) {
        if (!CopyBackupFile(source / name, *keep / name)) {
            Failed("the backup of " + (source / name).string());
            commonSaved = false;
        }
    }
    if (m_bOldDbLayout) {
        fs::create_directories(*old, ec);
        for (const char* name : kCommonFiles) {
            if (!CopyBackupFile(source / name, *old / name)) Failed("the backup of " + (source / name).string());
        }
    }
    // The terminal carries the client masters over from the common copy only beside these marks;
    // the records themselves are in the copy.
    if (commonSaved && fs::exists(*keep / "ComRiziDOZA.dbd", ec)) {
        for (const char* mark : kClientMarks) {
            if (!fs::exists(*keep / mark, ec)) std::ofstream(*keep / mark, std::ios::binary);
        }
    }
    if (IsFolder(platform::MapPath(m_strDrive + "ZORTCO_CLIENT_BACKUP").value_or(fs::path()))) {
        DeleteTree(m_strDrive + "ZORTCO_CLIENT_BACKUP");
    }
    return !m_backupFailed && commonSaved;
}

bool CInstallerDlg::BackupUserDatabases(const std::string& segment) {
    m_userSources.clear();
    const auto base = platform::MapPath(m_strDrive + "RiziDOZA-KWL");
    const auto keep = platform::MapPath(m_strDrive + "BackUpCODB-KWL");
    // Without a database folder nothing is saved and no backup folder made.
    if (!base || !keep || !IsFolder(*base)) return true;
    std::error_code ec;
    fs::create_directories(*keep / kTerminalMarketFolder, ec);
    // The new layout keeps its dealers' folders in the database folder, and the terminal in its
    // market folder there; the old one in the segment's folder.
    std::vector<fs::path> bases;
    if (m_bOldDbLayout) bases = {*base / segment};
    else bases = {*base, *base / kTerminalMarketFolder};
    for (const fs::path& userBase : bases) {
        if (!IsFolder(userBase)) continue;
        std::vector<fs::path> users;
        for (fs::directory_iterator it(userBase, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (IsFolder(it->path()) && name.rfind("User", 0) == 0) users.push_back(it->path());
        }
        std::sort(users.begin(), users.end());
        for (const fs::path& user : users) {
            const std::string name = user.filename().string();
            m_userSources.emplace_back(name, user);
            fs::create_directories(*keep / kTerminalMarketFolder / name, ec);
            if (m_bOldDbLayout) {
                if (const auto old = platform::MapPath(m_strDrive + "ZCO_CLI_BACKUP")) {
                    fs::create_directories(*old / segment / name, ec);
                }
            }
            BackupUserOrderDefaults(segment, name);
            BackupUserShortDescriptors(segment, name);
            BackupUserPortfolios(segment, name);
            BackupUserTransactionCosts(segment, name);
            BackupUserDefinition(segment, name);
            BackupUserSequenceNumbers(segment, name);
        }
    }
    return !m_backupFailed;
}

fs::path CInstallerDlg::UserSource(const std::string&, const std::string& user) const {
    for (auto it = m_userSources.rbegin(); it != m_userSources.rend(); ++it) {
        if (it->first == user) return it->second;
    }
    return {};
}

void CInstallerDlg::BackupUserFiles(const std::string& segment, const std::string& user,
                                    const std::vector<std::string>& names) {
    const fs::path from = UserSource(segment, user);
    const auto keep = platform::MapPath(m_strDrive + "BackUpCODB-KWL");
    if (from.empty() || !keep) return;
    const bool definition = names.size() == 1 && IsDatabaseName(names[0]);
    for (const std::string& name : names) {
        // The definition keeps the dealer's name in the terminal's backup, the old name in the old one.
        const std::string kept = definition ? user + ".dbd" : name;
        if (!CopyBackupFile(from / name, *keep / kTerminalMarketFolder / user / kept)) {
            Failed("the backup of " + (from / name).string());
            m_backupFailed = true;
            continue;
        }
        if (m_bOldDbLayout) {
            const auto old = platform::MapPath(m_strDrive + "ZCO_CLI_BACKUP");
            const std::string oldName = definition ? "IdvRiziDOZA.dbd" : name;
            if (old && !CopyBackupFile(from / name, *old / segment / user / oldName)) {
                Failed("the backup of " + (from / name).string());
                m_backupFailed = true;
            }
        }
    }
}

void CInstallerDlg::BackupUserOrderDefaults(const std::string& segment, const std::string& user) {
    BackupUserFiles(segment, user, {"ldborddef.dat"});
}

void CInstallerDlg::BackupUserShortDescriptors(const std::string& segment, const std::string& user) {
    BackupUserFiles(segment, user, {"ldbshortdesc.dat", "ldbshortdesc.ka", "ldbshortdesc.kb", "ldbshortdesc.kc"});
}

void CInstallerDlg::BackupUserPortfolios(const std::string& segment, const std::string& user) {
    BackupUserFiles(segment, user, {"ldbportf.dat", "ldbportf.kp", "ldbportf.kq", "ldbportf.kr"});
}

void CInstallerDlg::BackupUserTransactionCosts(const std::string& segment, const std::string& user) {
    BackupUserFiles(segment, user, {"ldbtransactioncostinst.dat", "ldbtransactioncostinst.ka"});
}

void CInstallerDlg::BackupUserDefinition(const std::string& segment, const std::string& user) {
    BackupUserFiles(segment, user, {m_bOldDbLayout ? std::string("IdvRiziDOZA.dbd") : user + ".dbd"});
}

void CInstallerDlg::BackupUserSequenceNumbers(const std::string& segment, const std::string& user) {
    BackupUserFiles(segment, user, {"ldbseqnoinfo.dat"});
}

}  // namespace installer
