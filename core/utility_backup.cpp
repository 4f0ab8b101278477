// Local database files: the common database's backup and restore, and a new user's database
// made from the empty copies in INITIAL.
//
// Backup and restore never overwrite a good set in place: the new set is written into a staging
// folder beside the target, flushed, and then swapped in by renames, so a copy that fails (or a
// process killed half-way) leaves the previous backup, or the database, whole. A swap that was
// cut short is finished or undone by the next backup or restore.
//
// Under our engine a database is its one file, the schema file of the set (design.md "Database
// engine"); the set's other names are the old engine's data and key files, whose records lie
// inside that file, so no file of those names is made, copied or looked for. They still name the
// set to the swaps and to the deletion, so that files of those names that an earlier version left
// in a folder are dropped rather than carried along. The database file is copied through the
// engine's online backup, never as a plain file: other threads may have it open and write it
// while the copy is taken.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <system_error>

#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "platform/dbengine.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/appsession.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSecurityRecordType = 10002;
constexpr int kParticipantRecordType = 10003;

std::mutex g_hookLock;
CUtility::FileCopyHook g_copyHook;

int CopyHookAnswer(const std::string& name) {
    std::lock_guard<std::mutex> guard(g_hookLock);
    return g_copyHook ? g_copyHook(name) : 0;
}

bool FsyncPath(const fs::path& p, bool directory) {
    const int fd = ::open(p.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A plain copy flushed to disk; false on any failure (a partial destination is removed).
bool CopyDurable(const fs::path& from, const fs::path& to, bool overwrite) {
    std::error_code ec;
    const auto opt = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing;
    if (!fs::copy_file(from, to, opt, ec) || ec) {
        if (!overwrite && fs::exists(to, ec)) return true;  // kept as it was
        fs::remove(to, ec);
        return false;
    }
    return FsyncPath(to, false);
}

fs::path Sibling(const fs::path& folder, const char* suffix) {
    fs::path p = folder;
    p += suffix;
    return p;
}

// Finishes or undoes a swap of folder that was cut short: the old set comes back when the
// folder itself is missing; a staging folder left behind is dropped.
void RecoverSwap(const fs::path& folder) {
    std::error_code ec;
    const fs::path old = Sibling(folder, ".old");
    const fs::path staging = Sibling(folder, ".new");
    if (!fs::exists(folder, ec) && fs::is_directory(old, ec)) fs::rename(old, folder, ec);
    fs::remove_all(old, ec);
    fs::remove_all(staging, ec);
}

// Puts staging in place of folder (folder may be missing); entries of folder that are not in
// the set are carried over first, so nothing else in the folder is lost.
bool SwapIn(const fs::path& staging, const fs::path& folder, const std::set<std::string>& setNames,
            const std::set<std::string>& dropNames) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
            const std::string name = e.path().filename().string();
            if (setNames.count(name) || dropNames.count(name) || fs::exists(staging / name, ec)) continue;
            if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
            fs::create_hard_link(e.path(), staging / name, ec);
            if (ec && !CopyDurable(e.path(), staging / name, true)) return false;
        }
    }
    if (!FsyncPath(staging, true)) return false;
    const fs::path old = Sibling(folder, ".old");
    fs::remove_all(old, ec);
    if (fs::exists(folder, ec)) {
        fs::rename(folder, old, ec);
        if (ec) return false;
    }
    fs::rename(staging, folder, ec);
    if (ec) {
        std::error_code ec2;
        fs::rename(old, folder, ec2);
        return false;
    }
    FsyncPath(folder.parent_path(), true);
    fs::remove_all(old, ec);
    return true;
}

enum class CopyResult { Done, Failed, Killed };

// The database of the set, taken whole and consistent through the engine, then flushed.
bool CopyDatabase(const fs::path& from, const fs::path& to) {
    return dbengine::BackupDatabaseFile(from, to) == DB_OKAY && FsyncPath(to, false);
}

// Copies the database file from/name to staging/toName.
CopyResult CopyDatabaseFile(const fs::path& from, const std::string& name, const fs::path& staging,
                            const std::string& toName) {
    switch (CopyHookAnswer(name)) {
        case 1: return CopyResult::Failed;
        case 2: return CopyResult::Killed;
        default: break;
    }
    return CopyDatabase(from / name, staging / toName) ? CopyResult::Done : CopyResult::Failed;
}

std::set<std::string> NameSet(const std::vector<std::string>& names) {
    std::set<std::string> out;
    for (const std::string& n : names) {
        out.insert(n);
        out.insert(n + "-wal");
        out.insert(n + "-shm");
    }
    return out;
}

CRDMDB* Database() { return dynamic_cast<CRDMDB*>(gApp.m_pDB); }

bool CommonDatabaseOpenOnAnyThread() {
    for (const auto& open : gApp.m_bCommonDbOpen)
        if (open) return true;
    return false;
}

std::vector<char> RecordBuffer(int rectype) {
    const DbRecordDesc* desc = ldb::FindRecordDesc(ldb::CommonSchema(), rectype);
    return std::vector<char>(desc != nullptr && desc->size > 0 ? static_cast<size_t>(desc->size) : 4096, '\0');
}

// 0 when the calling thread's common database holds a security record.
int CommonSecurityCheck() {
    CRDMDB* db = Database();
    if (db == nullptr) return -2;
    DB_CONTEXT* ctx = db->GetDBContext(-1);
    CRDMAppDatabase& app = db->AppDatabase();
    if (app.LockRecordType(kSecurityRecordType, ctx->number, "r", ctx) != 0) return -3;
    std::vector<char> rec = RecordBuffer(kSecurityRecordType);
    const int16_t flag = app.ReadFirstRecord(kSecurityRecordType, ctx->number, rec.data(), ctx);
    app.FreeRecordType(kSecurityRecordType, ctx->number, ctx);
    return flag == 0 ? 0 : -2;
}

// A restored database without participants gets their files emptied; its flag record set to 1.
void ResetParticipantsAndFlag() {
    CRDMDB* db = Database();
    if (db == nullptr) return;
    DB_CONTEXT* ctx = db->GetDBContext(-1);
    CRDMAppDatabase& app = db->AppDatabase();
    if (app.BeginTransaction(ctx) == 0) {
        if (app.LockRecordType(kParticipantRecordType, ctx->number, "w", ctx) == 0) {
            std::vector<char> rec = RecordBuffer(kParticipantRecordType);
            if (app.ReadFirstRecord(kParticipantRecordType, ctx->number, rec.data(), ctx) != 0) {
                app.InitializeFile(5, ctx->number, ctx);
                app.InitializeFile(29, ctx->number, ctx);
            }
        }
        app.EndTransaction(ctx);
    }
    db->MarkCommonDBRestored();
}

}  // namespace

void CUtility::SetFileCopyHookForTests(FileCopyHook hook) {
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_copyHook = std::move(hook);
}

bool CUtility::CopyFileDurably(const std::string& from, const std::string& to) {
    return CopyDurable(from, to, true);
}

const std::vector<std::string>& CUtility::IndividualFileSet() {
    static const std::vector<std::string> files = {"IdvRiziDOZA.dbd"};
    return files;
}

int CUtility::CloseAndBackUpCommonDatabase(int market) {
    if (m_nCommonFileCount < 1) return 1;
    gApp.OpenCommonDatabase(market);
    // An empty database is never backed up.
    if (CommonSecurityCheck() != 0) return 1;
    if (!gApp.CloseCommonDatabase()) AfxMessageBox("Error while closing  common database", MB_OK);

    const std::string backupPath = GetPath(static_cast<int16_t>(market), 5);
    const std::string livePath = GetPath(static_cast<int16_t>(market), 4) + "\\ComRiziDOZA";
    const std::string backup = ToLocalPath(backupPath);
    const std::string live = ToLocalPath(livePath);
    if (backup.empty() || live.empty()) return 1;
    std::error_code ec;
    fs::create_directories(fs::path(backup).parent_path(), ec);
    RecoverSwap(backup);
    fs::create_directory(backup, ec);

    const fs::path staging = Sibling(backup, ".new");
    fs::remove_all(staging, ec);
    if (!fs::create_directory(staging, ec)) return 1;
    const std::vector<std::string> backups(m_pszCommonBackupFiles.begin(),
                                           m_pszCommonBackupFiles.begin() + m_nCommonFileCount);
    switch (CopyDatabaseFile(live, m_pszCommonFiles[0], staging, backups[0])) {
        case CopyResult::Killed: return 1;  // as if the process died here: nothing is cleaned
        case CopyResult::Failed: fs::remove_all(staging, ec); return 1;
        case CopyResult::Done: break;
    }
    if (!SwapIn(staging, backup, NameSet(backups), {})) {
        fs::remove_all(staging, ec);
        return 1;
    }
    return 0;
}

int CUtility::RestoreCommonDatabase(int market) {
    gApp.m_bLdbRestoreTried = 1;
    const std::string backup = ToLocalPath(GetPath(static_cast<int16_t>(market), 5));
    const std::string live = ToLocalPath(GetPath(static_cast<int16_t>(market), 4) + "\\ComRiziDOZA");
    if (backup.empty() || live.empty()) return 1;
    RecoverSwap(backup);
    RecoverSwap(live);
    const int n = m_nCommonFileCount;
    if (n < 1) return 1;
    // The backup is complete when its database file can be read.
    std::FILE* f = std::fopen((fs::path(backup) / m_pszCommonBackupFiles[0]).c_str(), "rb");
    if (f == nullptr) return 1;
    std::fclose(f);
    // No thread may keep the live files open across the swap: its connection would go on with
    // the old database. This thread's close failing refuses the restore, as does another
    // thread's (named by the close on all threads); the threads closed so far open again.
    if (!gApp.CloseCommonDatabase()) {
        AfxMessageBox("Error while closing  common database", MB_OK);
        return 1;
    }
    gApp.CloseCommonDatabaseAllThreads();
    if (CommonDatabaseOpenOnAnyThread()) {
        gApp.OpenCommonDatabaseAllThreads(market);
        return 1;
    }

    std::error_code ec;
    const fs::path staging = Sibling(live, ".new");
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    const std::vector<std::string> names(m_pszCommonFiles.begin(), m_pszCommonFiles.begin() + n);
    const std::vector<std::string> backups(m_pszCommonBackupFiles.begin(), m_pszCommonBackupFiles.begin() + n);
    CopyResult copied = ec ? CopyResult::Failed : CopyDatabaseFile(backup, backups[0], staging, names[0]);
    if (copied == CopyResult::Killed) return 2;
    if (copied == CopyResult::Failed || !SwapIn(staging, live, NameSet(names), NameSet(names))) {
        // The live files were never touched: the database opens again as it was, on every thread.
        fs::remove_all(staging, ec);
        gApp.OpenCommonDatabaseAllThreads(market);
        return 2;
    }

    const int slot = gApp.GetThreadIndex(GetCurrentThreadId());
    if (slot < 0) return 1;
    if (!gApp.m_bCommonDbOpen[static_cast<size_t>(slot)] && !gApp.OpenCommonDatabase(market)) {
        AfxMessageBox("Error while opening  common database", MB_OK);
        return 1;
    }
    // The other threads open the restored files (a failing thread is named).
    if (!gApp.OpenCommonDatabaseAllThreads(market)) return 1;
    if ((market == 0 || market == 1) && !gApp.m_bIndividualDbOpen[static_cast<size_t>(slot)][static_cast<size_t>(market)] &&
        !gApp.OpenIndividualDatabase(market)) {
        AfxMessageBox("Error while opening  Individual database", MB_OK);
        return 1;
    }
    if (CommonSecurityCheck() != 0) {
        DeleteCommonBackupFiles(market);
        return 1;
    }
    ResetParticipantsAndFlag();
    return 0;
}

void CUtility::DeleteCommonBackupFiles(int market) {
    const std::string backup = ToLocalPath(GetPath(static_cast<int16_t>(market), 5));
    if (backup.empty()) return;
    std::error_code ec;
    fs::create_directories(backup, ec);
    for (int i = 0; i < m_nCommonFileCount; ++i) {
        const fs::path p = fs::path(backup) / m_pszCommonBackupFiles[static_cast<size_t>(i)];
        fs::remove(p, ec);
        fs::remove(fs::path(p.string() + "-wal"), ec);  // left by copies made as plain files
    }
}

int CUtility::CreateUserDatabase(int market) {
    const std::string rootPath = GetPath(static_cast<int16_t>(market), 4);
    const std::string root = ToLocalPath(rootPath);
    auto refuse = [&]() {
        ShowMessageBox(nullptr, 0, MB_ICONWARNING | MB_OK, 0, rootPath.c_str());
        return 0;
    };
    if (root.empty()) return refuse();
    std::error_code ec;
    fs::create_directories(fs::path(root).parent_path(), ec);
    if (::mkdir(root.c_str(), 0700) != 0 && errno == EACCES) return refuse();

    char id[6];
    std::snprintf(id, sizeof id, "%d", (market == 0 || market == 1) ? gApp.m_MarketSession[static_cast<size_t>(market)].m_nUserId : 0);
    const fs::path folder = fs::path(root) / (std::string("User") + id);
    if (fs::is_directory(folder, ec) && fs::directory_iterator(folder, ec) != fs::directory_iterator()) return 1;
    fs::create_directory(folder, ec);
    const std::string initial = ToLocalPath(GetPath(static_cast<int16_t>(market), 6));
    // The set is the database file alone: the one file the engine opens.
    for (const std::string& name : IndividualFileSet()) {
        if (initial.empty()) break;
        const fs::path from = fs::path(initial) / name;
        if (!fs::is_regular_file(from, ec)) continue;
        CopyDurable(from, folder / name, false);
    }
    fs::rename(folder / "IdvRiziDOZA.dbd", folder / (std::string("User") + id + ".dbd"), ec);
    return 2;
}
