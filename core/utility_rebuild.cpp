// Carrying a previous installation's records over into the live databases.
//
// The installer leaves the previous databases in the backup root. Each rebuild opens a copy of
// one of them as a temporary database, reads the records it carries over and adds them to the
// live database of the calling thread. The leftovers in the backup root are removed only once
// their records were carried over; when that fails they stay for the next opening.
//
// Only the database file is copied for the temporary database: under our engine it holds every
// record, and the old engine's data and key files named beside it hold nothing that is read. The
// client and debarred-client data files of the backup root are still the marks that a carry-over
// is due, and are removed with their key files once it is done.
//
// The records and a mark naming the backup they came from are committed in one transaction: a
// process killed after the commit but before the leftovers are gone finds the mark at the next
// opening and only removes them, so no record is ever added twice.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "ldb/readlock.h"
#include "session/appsession.h"

namespace fs = std::filesystem;

namespace {

constexpr int kClient = 10016;
constexpr int kDebarredClient = 10019;
constexpr int kOrderDefaults = 10014;
constexpr int kShortDescriptor = 10004;
constexpr int kPortfolio = 10002;
constexpr int kTransactionCost = 10025;
constexpr int kUniqueSeqNo = 10026;

using Records = std::vector<std::vector<char>>;

size_t RecordSize(const DbSchema& schema, int rectype) {
    const DbRecordDesc* d = ldb::FindRecordDesc(schema, rectype);
    return d != nullptr && d->size > 0 ? static_cast<size_t>(d->size) : 0;
}

// Reads the records of a type (all, or the first only) from a temporary database.
bool ReadRecords(CRDMAppDatabase& app, DB_CONTEXT* ctx, const DbSchema& schema, int rectype, bool firstOnly,
                 Records& out) {
    const size_t size = RecordSize(schema, rectype);
    if (size == 0) return false;
    CReadLock lock(app, ctx, rectype);
    if (!lock.Granted()) return false;
    std::vector<char> rec(size);
    for (int16_t f = app.ReadFirstRecord(rectype, ctx->number, rec.data(), ctx); f == 0;
         f = app.ReadNextRecord(ctx->number, rec.data(), ctx)) {
        out.push_back(rec);
        if (firstOnly) break;
    }
    return true;
}

// Which backup file a carry-over took its records from: a new backup is a new file.
std::string BackupIdentity(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

// The carry-over that mark names took in the backup of that identity already.
bool AlreadyCarried(int16_t index, const std::string& mark, const std::string& identity) {
    auto* db = dynamic_cast<CRDMDB*>(gApp.m_pDB);
    DB_CONTEXT* ctx = db != nullptr ? db->GetDBContext(index) : nullptr;
    std::string value;
    return ctx != nullptr && !identity.empty() && db->AppDatabase().ReadMark(mark.c_str(), &value, ctx) == 0 &&
           value == identity;
}

// Adds the records, by type, as new records of the live database in one transaction, with the
// mark that they came from the backup of that identity; true when all were added (else none are).
bool AddRecords(int16_t index, const std::vector<std::pair<int, Records>>& byType, const std::string& mark,
                const std::string& identity) {
    bool any = false;
    for (const auto& [type, records] : byType) any = any || !records.empty();
    if (!any) return true;
    auto* db = dynamic_cast<CRDMDB*>(gApp.m_pDB);
    if (db == nullptr) return false;
    DB_CONTEXT* ctx = db->GetDBContext(index);
    CRDMAppDatabase& app = db->AppDatabase();
    if (ctx == nullptr || identity.empty() || app.BeginTransaction(ctx) != 0) return false;
    // Every lock before the first write, in ascending record type.
    std::set<int> types;
    for (const auto& [type, records] : byType)
        if (!records.empty()) types.insert(type);
    for (int type : types) {
        if (app.LockRecordType(type, ctx->number, "w", ctx) != 0) {
            app.AbortTransaction(ctx);
            return false;
        }
    }
    for (const auto& [type, records] : byType) {
        for (const auto& rec : records) {
            if (app.FillNewRecord(type, ctx->number, rec.data(), ctx) != 0) {
                app.AbortTransaction(ctx);
                return false;
            }
        }
    }
    if (app.WriteMark(mark.c_str(), identity, ctx) != 0) {
        app.AbortTransaction(ctx);
        return false;
    }
    return app.EndTransaction(ctx) == 0;
}

// Test equipment: told what was carried over once it is committed, before the leftovers go.
std::mutex g_carriedHookLock;
CUtility::CarriedOverHook g_carriedHook;

void TellCarried(const std::string& what) {
    CUtility::CarriedOverHook told;
    {
        std::lock_guard<std::mutex> guard(g_carriedHookLock);
        told = g_carriedHook;
    }
    if (told) told(what);
}

bool CopyInto(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

// The client or debarred-client carry-over from the backup root's common database.
void RebuildCommonRecords(int market, int rectype, const char* dataFile, const char* const keyFiles[2],
                          bool dropSchema) {
    const std::string root = CUtility::ToLocalPath(CUtility::GetDatabaseFolder(market, "", 0, 1));
    if (root.empty()) return;
    std::error_code ec;
    const fs::path f(root);
    if (!fs::exists(f / dataFile, ec)) return;
    const std::string liveRoot = CUtility::ToLocalPath(CUtility::GetPath(static_cast<int16_t>(market), 4));
    if (liveRoot.empty()) return;
    const fs::path t = fs::path(liveRoot) / "TempComRiziDOZA";
    fs::create_directories(t, ec);
    const std::string identity = BackupIdentity(f / "ComRiziDOZA.dbd");
    const std::string mark = "carried " + std::to_string(rectype);
    bool carried = AlreadyCarried(-1, mark, identity);
    if (!carried) {
        CopyInto(f / "ComRiziDOZA.dbd", t / "TempComRiziDOZA.dbd");
        CRDMDB temp;
        DB_CONTEXT ctx{};
        if (temp.OpenDatabase("", "", 0, "TempComRiziDOZA", "s", "CommBkp", "", -2, &ctx) == 0) {
            Records records;
            carried = ReadRecords(temp.AppDatabase(), &ctx, ldb::CommonSchema(), rectype, false, records) &&
                      AddRecords(-1, {{rectype, std::move(records)}}, mark, identity);
        }
        // Closed whether or not the open succeeded: a failed open still holds its task.
        if (ctx.task != nullptr) temp.CloseDatabase(-2, &ctx);
        if (carried) TellCarried(mark);
    }
    if (carried) {
        for (const char* name : {dataFile, keyFiles[0], keyFiles[1]}) fs::remove(f / name, ec);
        if (dropSchema) fs::remove(f / "ComRiziDOZA.dbd", ec);
    }
    CUtility::DeleteFolderTree(CUtility::GetPath(static_cast<int16_t>(market), 4) + "\\TempComRiziDOZA");
}

}  // namespace

void CUtility::SetCarriedOverHookForTests(CarriedOverHook hook) {
    std::lock_guard<std::mutex> guard(g_carriedHookLock);
    g_carriedHook = std::move(hook);
}

void CUtility::RebuildClientInfoFiles(int market) {
    static const char* const kKeys[2] = {"ldbclientinfoaccname.ka", "ldbclientinfoacc.kb"};
    RebuildCommonRecords(market, kClient, "ldbclientinfo.dat", kKeys, false);
}

void CUtility::RebuildDebarredClientFiles(int market) {
    static const char* const kKeys[2] = {"ldbdebarredclientinfoaccname.ki", "ldbdebarredclientinfoacc.kj"};
    RebuildCommonRecords(market, kDebarredClient, "ldbdebarredcliinfo.dat", kKeys, true);
}

void CUtility::RebuildUserDatabase(int market) {
    if (market != 0 && market != 1) return;
    std::string backupPath = GetDatabaseFolder(market, "", 1, 1);
    backupPath.pop_back();
    const std::string p = ToLocalPath(backupPath);
    std::error_code ec;
    if (p.empty() || !fs::is_directory(p, ec)) return;
    gApp.m_bUserDbRestored = 1;

    const std::string id = GetUserIdText(market);
    const std::string liveRoot = ToLocalPath(GetPath(static_cast<int16_t>(market), 4));
    if (liveRoot.empty()) return;
    const fs::path t = fs::path(liveRoot) / ("TempUser" + id);
    // A copy, not a move: the backup stays until its records are in the live database. Its
    // database file is all that is read.
    fs::remove_all(t, ec);
    fs::create_directories(t, ec);
    const fs::path from = fs::path(p) / ("User" + id + ".dbd");
    const bool usable = fs::is_regular_file(from, ec) && !fs::is_symlink(from, ec);
    const std::string identity = usable ? BackupIdentity(from) : std::string();
    const std::string mark = "carried user " + id;
    const auto index = static_cast<int16_t>(market);
    const bool already = AlreadyCarried(index, mark, identity);
    if (usable && !already) CopyInto(from, t / ("TempUser" + id + ".dbd"));

    bool carried = already;
    CRDMDB temp;
    DB_CONTEXT ctx{};
    if (!already && temp.OpenDatabase("", "", 0, ("TempUser" + id).c_str(), "s", "IdvBkUp", "", -2, &ctx) == 0) {
        carried = true;
        const DbSchema& schema = ldb::IndividualSchema();
        struct Step {
            int rectype;
            bool firstOnly;
        };
        std::vector<std::pair<int, Records>> byType;
        for (const Step& step : {Step{kOrderDefaults, true}, Step{kShortDescriptor, false}, Step{kPortfolio, false},
                                 Step{kTransactionCost, false}, Step{kUniqueSeqNo, true}}) {
            Records records;
            if (!ReadRecords(temp.AppDatabase(), &ctx, schema, step.rectype, step.firstOnly, records)) {
                carried = false;
                break;
            }
            if (step.rectype == kOrderDefaults) {
                for (auto& rec : records) {
                    if (rec.size() >= 35) std::memset(rec.data() + 10, 0, 25);
                }
            }
            if (step.rectype == kPortfolio && market == 1) {
                std::erase_if(records, [](const std::vector<char>& rec) { return rec.size() > 11 && rec[11] == 'E'; });
            }
            byType.emplace_back(step.rectype, std::move(records));
        }
        // All or nothing, so a later retry never adds a record twice.
        if (carried) carried = AddRecords(index, byType, mark, identity);
        if (carried) TellCarried(mark);
    }
    if (ctx.task != nullptr) temp.CloseDatabase(-2, &ctx);
    DeleteFolderTree(GetPath(static_cast<int16_t>(market), 4) + "\\TempUser" + id);
    if (carried) DeleteFolderTree(backupPath);
}
