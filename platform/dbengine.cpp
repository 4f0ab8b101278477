// Tasks, opening and closing, transactions, the file server's root and the status texts.
#include "platform/dbengine.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>

#include "platform/dbengine_internal.h"

namespace dbengine::detail {
namespace {

// The open files by path. Never destroyed: a thread's own contexts close at its exit, which may
// come after the process has begun destroying its globals.
struct Registry {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<SharedDb>> files;
};
Registry& TheRegistry() {
    static Registry* const registry = new Registry;
    return *registry;
}

std::mutex gRootMutex;
std::filesystem::path gRoot;
int gServerToken = 0;  // its address is the server handle

constexpr int kDefaultWaitMs = 5000;

bool IsPlainName(const char* name) {
    if (name == nullptr) return false;
    size_t n = std::strlen(name);
    if (n == 0 || n > 64) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    }
    return true;
}

}  // namespace

void ConfigureSqlite() {
    // SQLite counts its memory under a mutex of the process at every allocation and free; nothing
    // here reads the count. Set before SQLite's first use in the process, or left as it is.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

uint64_t NextStamp() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

std::shared_ptr<SharedDb> AcquireShared(const std::string& path) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    auto& slot = r.files[path];
    if (!slot) {
        slot = std::make_shared<SharedDb>();
        slot->path = path;
        slot->baseStamp = NextStamp();
    }
    ++slot->refs;
    return slot;
}

void ReleaseShared(const std::shared_ptr<SharedDb>& shared) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> g(r.lock);
    if (--shared->refs == 0) r.files.erase(shared->path);
}

int Fail(DB_TASK* task, int status, const std::string& detail) {
    if (status < 0 && task != nullptr && task->errorHandler != nullptr) {
        std::string text = std::string(d_errorname(status)) + ": " + d_errorstr(status);
        if (!detail.empty()) text += " (" + detail + ")";
        task->errorHandler(status, text.data());
    }
    return status;
}

OpenDb* GetDb(DB_TASK* task, int dbn, int& status) {
    if (task == nullptr) {
        status = DB_EBADTASK;
        return nullptr;
    }
    if (dbn < 0 || dbn >= static_cast<int>(task->dbs.size()) || !task->dbs[dbn]) {
        status = Fail(task, DB_ENOTOPEN, "database number " + std::to_string(dbn));
        return nullptr;
    }
    status = DB_OKAY;
    return task->dbs[dbn].get();
}

int SqlFail(OpenDb* db, const char* what) {
    std::string detail = std::string(what) + ": " + sqlite3_errmsg(db->conn);
    return Fail(db->task, DB_EIO, detail);
}

static int WaitMs(const OpenDb* db) { return db->task != nullptr ? db->task->lockWaitMs : kDefaultWaitMs; }

static bool IsBusy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

int AcquireWriter(OpenDb* db) {
    SharedDb& s = *db->shared;
    std::unique_lock<std::mutex> lk(s.m);
    if (s.writer == db) return DB_OKAY;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs(db));
    // Busy is no error: the caller asks again, as for a lock.
    if (!s.cv.wait_until(lk, deadline, [&] { return s.writer == nullptr; })) return DB_UNAVAIL;
    s.writer = db;
    return DB_OKAY;
}

static bool IsFullSyncType(const OpenDb* db, int rectype) {
    const auto& types = db->schema->fullSyncTypes;
    return std::find(types.begin(), types.end(), rectype) != types.end();
}

// Makes the commits written so far survive a power failure in a database whose connection does
// not sync at each commit, as a FULL connection would: the log is synced through SQLite's own
// handle on it. The commit is already done and visible, so a failure is logged only.
static void SyncWal(OpenDb* db) {
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(db->conn, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || log == nullptr ||
        log->pMethods == nullptr || log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) != SQLITE_OK)
        Fail(db->task, DB_EIO, "sync of the log of " + db->shared->path);
}

void ReleaseWriter(OpenDb* db) {
    SharedDb& s = *db->shared;
    {
        std::lock_guard<std::mutex> g(s.m);
        if (s.writer != db) return;
        s.writer = nullptr;
    }
    s.cv.notify_all();
}

void ListWritten(SharedDb& s, int rectype, int64_t id) {
    auto it = s.writeLists.find(rectype);
    if (it == s.writeLists.end()) return;
    SharedDb::WriteList& list = it->second;
    if (id == 0) {
        // Every record changed: no mark from before reaches past the gap this leaves.
        list.start = list.End() + 1;
        list.ids.clear();
        return;
    }
    list.ids.push_back(id);
    if (list.ids.size() > kWriteListLength) {
        list.ids.pop_front();
        ++list.start;
    }
}

// The types' stamps move; with open, each was written by the open transaction that just ended.
// The transaction's listed ids go in first, so a reader that finds the stamp moved finds them.
// ownId names the record a write outside a transaction wrote.
void Restamp(OpenDb* db, const int* types, size_t count, bool open = false, int64_t ownId = -1) {
    if (count == 0) return;
    SharedDb& s = *db->shared;
    std::lock_guard<std::mutex> g(s.m);
    if (ownId >= 0) ListWritten(s, types[0], ownId);
    if (open) {
        for (const auto& [type, id] : db->wroteIds) ListWritten(s, type, id);
        db->wroteIds.clear();
    }
    for (size_t i = 0; i < count; ++i) {
        s.stamps[types[i]] = NextStamp();
        if (open && --s.openWrites[types[i]] <= 0) s.openWrites.erase(types[i]);
    }
    s.stampChanges.fetch_add(1, std::memory_order_release);
}

int RunWrite(OpenDb* db, int rectype, sqlite3_stmt* stmt, int64_t rowId, int64_t* newId) {
    ++db->writeSeq;
    bool own = !db->inTrans;
    int st = own ? AcquireWriter(db) : db->sqlOpen ? DB_OKAY : BeginSql(db);
    if (st != DB_OKAY) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return st;
    }
    int rc = sqlite3_step(stmt);
    int ext = sqlite3_extended_errcode(db->conn);
    int64_t id = sqlite3_last_insert_rowid(db->conn);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (own) ReleaseWriter(db);
    // Another connection to the file (another process) held SQLite's write lock for the whole
    // busy timeout: nothing was written, and the caller asks again.
    if (IsBusy(rc)) return DB_UNAVAIL;
    if (rc == SQLITE_DONE) {
        if (rowId < 0) rowId = id;
        if (own) {
            Restamp(db, &rectype, 1, false, rowId);
        } else if (std::find(db->wroteTypes.begin(), db->wroteTypes.end(), rectype) == db->wroteTypes.end()) {
            db->wroteTypes.push_back(rectype);
            std::lock_guard<std::mutex> g(db->shared->m);
            ++db->shared->openWrites[rectype];
            // Asked under the mutex: a reader that began following the type before this sees the
            // write open, and one that begins after it is seen here.
            if (db->shared->writeLists.count(rectype) != 0) db->wroteIds.emplace_back(rectype, rowId);
            db->shared->stampChanges.fetch_add(1, std::memory_order_release);
        } else if (db->shared->followedTypes.load(std::memory_order_acquire) != 0) {
            db->wroteIds.emplace_back(rectype, rowId);
        }
        if (IsFullSyncType(db, rectype) && !db->schema->fullSync) {
            if (own)
                SyncWal(db);
            else
                db->wroteSyncType = true;
        }
        if (newId) *newId = id;
        return DB_OKAY;
    }
    if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) return DB_DUPLICATE;
    return SqlFail(db, "write");
}

static void CloseStatements(OpenDb* db) {
    for (auto& [t, r] : db->recs) {
        for (sqlite3_stmt* s : {r.insert, r.update, r.remove, r.read, r.first, r.next, r.clear, r.readWithKeys,
                                r.insertWithId})
            sqlite3_finalize(s);
        for (auto& [mask, s] : r.updateOf) sqlite3_finalize(s);
    }
    for (auto& [f, k] : db->keys) {
        for (sqlite3_stmt* s :
             {k.find, k.findOrPrev, k.first, k.last, k.pageNext, k.pageNextPast, k.pagePrev})
            sqlite3_finalize(s);
    }
    db->recs.clear();
    db->keys.clear();
    for (sqlite3_stmt** s : {&db->beginStmt, &db->commitStmt, &db->rollbackStmt}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

OpenDb::~OpenDb() {
    if (conn != nullptr) {
        if (inTrans) {
            sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
            inTrans = false;
            if (shared) Restamp(this, wroteTypes.data(), wroteTypes.size(), true);
            wroteTypes.clear();
        }
        if (shared) {
            ReleaseAllLocks(this);
            ReleaseWriter(this);
        }
        CloseStatements(this);
        // Leave the schema file self-contained for plain file copies of the database, without
        // holding up the close for long when another task is busy with it.
        sqlite3_busy_timeout(conn, 200);
        sqlite3_wal_checkpoint_v2(conn, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_close_v2(conn);
        conn = nullptr;
    }
    if (shared) ReleaseShared(shared);
}

int BeginSql(OpenDb* db) {
    int st = AcquireWriter(db);
    if (st != DB_OKAY) return st;
    int rc = sqlite3_step(db->beginStmt);
    sqlite3_reset(db->beginStmt);
    if (rc != SQLITE_DONE) {
        ReleaseWriter(db);
        return IsBusy(rc) ? DB_UNAVAIL : SqlFail(db, "begin");
    }
    db->inTrans = true;
    db->sqlOpen = true;
    ++db->writeSeq;
    return DB_OKAY;
}

int FinishSql(OpenDb* db, bool commit) {
    int status = DB_OKAY;
    db->inTrans = false;
    db->undo.clear();
    db->parts.clear();
    if (!db->sqlOpen) return status;  // nothing was written
    db->sqlOpen = false;
    ++db->writeSeq;
    const bool sync = commit && db->wroteSyncType;
    db->wroteSyncType = false;
    sqlite3_stmt* end = commit ? db->commitStmt : db->rollbackStmt;
    int rc = sqlite3_step(end);
    sqlite3_reset(end);
    if (rc != SQLITE_DONE && sqlite3_get_autocommit(db->conn) == 0) {
        status = SqlFail(db, commit ? "commit" : "rollback");
        sqlite3_exec(db->conn, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    db->inTrans = false;
    // After the commit or rollback: a reader that took a type's stamp before this saw the state
    // before it, and finds the stamp moved.
    Restamp(db, db->wroteTypes.data(), db->wroteTypes.size(), true);
    db->wroteTypes.clear();
    ReleaseWriter(db);
    if (sync && status == DB_OKAY) SyncWal(db);
    return status;
}

static int EndTransaction(OpenDb* db, bool commit) {
    int status = FinishSql(db, commit);
    ReleaseTransactionLocks(db);
    return status;
}

}  // namespace dbengine::detail

using namespace dbengine::detail;

int d_opentask(DB_TASK** task) {
    if (task == nullptr) return DB_EBADARG;
    *task = new DB_TASK();
    return DB_OKAY;
}

int d_closetask(DB_TASK* task) {
    if (task == nullptr) return DB_EBADTASK;
    task->dbs.clear();
    delete task;
    return DB_OKAY;
}

int d_set_dberr(DbErrorHandler handler, DB_TASK* task) {
    if (task == nullptr) return DB_EBADTASK;
    task->errorHandler = handler;
    return DB_OKAY;
}

int d_set_lockwait(int milliseconds, DB_TASK* task) {
    if (task == nullptr) return DB_EBADTASK;
    task->lockWaitMs = milliseconds < 1 ? 1 : milliseconds;
    // SQLite's own wait for a writer of another connection is one slice as well.
    for (const auto& db : task->dbs)
        if (db && db->conn) sqlite3_busy_timeout(db->conn, task->lockWaitMs);
    return DB_OKAY;
}

int d_open(const char* dbname, const char* openmode, const DbSchema* schema, DB_TASK* task) {
    if (task == nullptr) return DB_EBADTASK;
    if (!IsPlainName(dbname)) return Fail(task, DB_EBADNAME, dbname ? dbname : "(null)");
    if (openmode == nullptr || std::strlen(openmode) != 1 || std::strchr("sxo", openmode[0]) == nullptr)
        return Fail(task, DB_EBADMODE, openmode ? openmode : "(null)");
    if (schema == nullptr) return Fail(task, DB_EBADARG, "no schema");
    std::filesystem::path root = dbengine::DocumentRoot();
    if (root.empty()) return Fail(task, DB_ENOROOT);
    std::filesystem::path folder = root / dbname;
    std::filesystem::path file = folder / (std::string(dbname) + ".dbd");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return Fail(task, DB_ENODB, file.string());

    ConfigureSqlite();
    auto db = std::make_unique<OpenDb>();
    db->task = task;
    db->schema = schema;
    if (sqlite3_open_v2(file.c_str(), &db->conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::string detail = file.string() + ": " + (db->conn ? sqlite3_errmsg(db->conn) : "open");
        return Fail(task, DB_ENODB, detail);
    }
    sqlite3_busy_timeout(db->conn, task->lockWaitMs);
    // FULL syncs the log at every commit; NORMAL only at checkpoints, which survives a killed
    // process but may lose the last commits to a power failure.
    // Temporary files in memory: statement journals and sorts serve one statement, never a commit.
    const char* pragmas = schema->fullSync
                              ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA temp_store=MEMORY;"
                              : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY;";
    if (sqlite3_exec(db->conn, pragmas, nullptr, nullptr, nullptr) != SQLITE_OK)
        return Fail(task, DB_ENODB, file.string() + ": " + sqlite3_errmsg(db->conn));
    db->shared = AcquireShared(std::filesystem::weakly_canonical(file, ec).string());
    if (Prepare(db.get(), "BEGIN IMMEDIATE", &db->beginStmt) != DB_OKAY ||
        Prepare(db.get(), "COMMIT", &db->commitStmt) != DB_OKAY ||
        Prepare(db.get(), "ROLLBACK", &db->rollbackStmt) != DB_OKAY)
        return DB_EIO;
    int st = PrepareSchema(db.get());
    if (st != DB_OKAY) return st;
    task->dbs.push_back(std::move(db));
    return DB_OKAY;
}

int d_iclose(int dbn, DB_TASK* task) {
    int st;
    if (GetDb(task, dbn, st) == nullptr) return st;
    task->dbs[dbn].reset();
    while (!task->dbs.empty() && !task->dbs.back()) task->dbs.pop_back();
    return DB_OKAY;
}

int d_trbegin(const char* /*tid*/, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (db->inTrans) return Fail(task, DB_ETRACTIVE);
    db->inTrans = true;
    db->transPrior.clear();
    db->deferredFree.clear();
    return DB_OKAY;
}

int d_trwrite(DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (!db->inTrans) return Fail(task, DB_ENOTRANS);
    return db->sqlOpen ? DB_OKAY : BeginSql(db);
}

int d_trend(DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (!db->inTrans) return Fail(task, DB_ENOTRANS);
    return EndTransaction(db, true);
}

int d_trabort(DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (!db->inTrans) return Fail(task, DB_ENOTRANS);
    return EndTransaction(db, false);
}

namespace {
// Kept apart from the engine's own values of the same table.
std::string MarkName(const char* name) { return std::string("mark ") + name; }
}  // namespace

int d_markread(const char* name, std::string* value, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (name == nullptr || value == nullptr) return Fail(task, DB_EBADARG, "mark");
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db->conn, "SELECT value FROM zortco_meta WHERE name = ?1", -1, &q, nullptr) != SQLITE_OK)
        return SqlFail(db, "mark");
    const std::string key = MarkName(name);
    sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(q);
    if (rc == SQLITE_ROW) value->assign(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
    sqlite3_finalize(q);
    if (rc == SQLITE_ROW) return DB_OKAY;
    return rc == SQLITE_DONE ? DB_NOTFOUND : SqlFail(db, "mark");
}

int d_markwrite(const char* name, const std::string& value, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (name == nullptr) return Fail(task, DB_EBADARG, "mark");
    if (!db->inTrans || !db->sqlOpen) return Fail(task, DB_ENOTRANS);
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db->conn, "INSERT OR REPLACE INTO zortco_meta(name, value) VALUES(?1, ?2)", -1, &q,
                           nullptr) != SQLITE_OK)
        return SqlFail(db, "mark");
    const std::string key = MarkName(name);
    sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(q, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(q);
    sqlite3_finalize(q);
    return rc == SQLITE_DONE ? DB_OKAY : SqlFail(db, "mark");
}

namespace dbengine::detail {
uint64_t TypeStamp(OpenDb* db, int rectype) {
    SharedDb& s = *db->shared;
    OpenDb::StampSeen& seen = db->stampSeen;
    // Nothing changed since this task last asked for the type: the same answer.
    if (seen.set && seen.type == rectype && seen.changes == s.stampChanges.load(std::memory_order_acquire))
        return seen.stamp;
    std::lock_guard<std::mutex> g(s.m);
    // An exclusive lock alone changes nothing: a write under it marks the type open before the
    // writing task goes on, and the other tasks read only what is committed. A write batch locks
    // every type it may write, and keeping nothing under one sent every kept read of those types
    // back to the file for as long as the batch ran.
    auto it = s.stamps.find(rectype);
    const uint64_t stamp = s.openWrites.count(rectype) != 0 ? 0 : it != s.stamps.end() ? it->second : s.baseStamp;
    seen = OpenDb::StampSeen{true, rectype, s.stampChanges.load(std::memory_order_relaxed), stamp};
    return stamp;
}


Snapshot TakeSnapshot(OpenDb* db, int rectype) {
    const uint64_t stamp = TypeStamp(db, rectype);
    if (stamp != 0) return Snapshot{stamp, false, 0};
    // The task holds the writer: no other task has a write of the type open, and what it reads
    // changes only by its own writes.
    if (db->sqlOpen) return Snapshot{0, true, db->writeSeq};
    return Snapshot{};
}

bool StillCurrent(OpenDb* db, const Snapshot& seen, int rectype) {
    if (seen.own) return db->sqlOpen && seen.seq == db->writeSeq;
    return seen.stamp != 0 && seen.stamp == TypeStamp(db, rectype);
}
}  // namespace dbengine::detail

int d_rectypestamp(int rectype, uint64_t* stamp, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (stamp == nullptr) return Fail(task, DB_EBADARG, "stamp");
    *stamp = TypeStamp(db, rectype);
    return DB_OKAY;
}

int d_rectypemark(int rectype, DbWriteMark* mark, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (mark == nullptr) return Fail(task, DB_EBADARG, "mark");
    SharedDb& s = *db->shared;
    std::lock_guard<std::mutex> g(s.m);
    auto [it, added] = s.writeLists.try_emplace(rectype);
    if (added) {
        it->second.list = NextStamp();
        s.followedTypes.fetch_add(1, std::memory_order_release);
    }
    auto stamp = s.stamps.find(rectype);
    mark->stamp = s.openWrites.count(rectype) != 0 ? 0 : stamp != s.stamps.end() ? stamp->second : s.baseStamp;
    mark->list = it->second.list;
    mark->position = it->second.End();
    return DB_OKAY;
}

int d_rectypewritten(int rectype, const DbWriteMark& from, const DbWriteMark& to, std::vector<int64_t>* ids,
                     DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (ids == nullptr) return Fail(task, DB_EBADARG, "ids");
    ids->clear();
    SharedDb& s = *db->shared;
    std::lock_guard<std::mutex> g(s.m);
    auto it = s.writeLists.find(rectype);
    if (it == s.writeLists.end()) return DB_NOTFOUND;
    const SharedDb::WriteList& list = it->second;
    if (from.list != list.list || to.list != list.list || from.position < list.start || to.position > list.End() ||
        from.position > to.position)
        return DB_NOTFOUND;
    ids->assign(list.ids.begin() + static_cast<std::ptrdiff_t>(from.position - list.start),
                list.ids.begin() + static_cast<std::ptrdiff_t>(to.position - list.start));
    return DB_OKAY;
}

int d_trmark(DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (!db->inTrans || !db->sqlOpen) return Fail(task, DB_ENOTRANS);
    db->parts.push_back(db->undo.size());
    return DB_OKAY;
}

int d_trunmark(int keep, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (!db->inTrans || !db->sqlOpen || db->parts.empty()) return Fail(task, DB_ENOTRANS);
    const size_t from = db->parts.back();
    db->parts.pop_back();
    st = keep ? DB_OKAY : UndoWrites(db, from);
    // Kept, the part's writes belong to the part around it; with none, nothing is undone any more.
    if (db->parts.empty()) db->undo.clear();
    return st;
}

int d_tfsinitEx(const char* docroot, const TFS_PARAMS* /*params*/, TFS_HANDLE* handle, int /*type*/) {
    if (docroot == nullptr || handle == nullptr) return DB_EBADARG;
    std::lock_guard<std::mutex> g(gRootMutex);
    if (!gRoot.empty()) return DB_ETFS;
    gRoot = std::filesystem::path(docroot);
    if (gRoot.empty()) return DB_EBADARG;
    *handle = &gServerToken;
    return DB_OKAY;
}

int d_tfsterm(TFS_HANDLE handle) {
    std::lock_guard<std::mutex> g(gRootMutex);
    if (handle != &gServerToken || gRoot.empty()) return DB_ETFS;
    gRoot.clear();
    return DB_OKAY;
}

const char* d_errorname(int status) {
    switch (status) {
    case DB_OKAY: return "DB_OKAY";
    case DB_NOTFOUND: return "DB_NOTFOUND";
    case DB_DUPLICATE: return "DB_DUPLICATE";
    case DB_UNAVAIL: return "DB_UNAVAIL";
    case DB_EBADTASK: return "DB_EBADTASK";
    case DB_ENOTOPEN: return "DB_ENOTOPEN";
    case DB_EBADREC: return "DB_EBADREC";
    case DB_EBADFIELD: return "DB_EBADFIELD";
    case DB_ENOCURR: return "DB_ENOCURR";
    case DB_EBADMODE: return "DB_EBADMODE";
    case DB_ETRACTIVE: return "DB_ETRACTIVE";
    case DB_ENOTRANS: return "DB_ENOTRANS";
    case DB_ENODB: return "DB_ENODB";
    case DB_EIO: return "DB_EIO";
    case DB_ESCHEMA: return "DB_ESCHEMA";
    case DB_EBADFILE: return "DB_EBADFILE";
    case DB_ENOROOT: return "DB_ENOROOT";
    case DB_EBADNAME: return "DB_EBADNAME";
    case DB_EBADARG: return "DB_EBADARG";
    case DB_ETFS: return "DB_ETFS";
    default: return "DB_UNKNOWN";
    }
}

const char* d_errorstr(int status) {
    switch (status) {
    case DB_OKAY: return "operation successful";
    case DB_NOTFOUND: return "record or key not found";
    case DB_DUPLICATE: return "duplicate value of a unique key";
    case DB_UNAVAIL: return "lock held by another task";
    case DB_EBADTASK: return "invalid task";
    case DB_ENOTOPEN: return "database not open";
    case DB_EBADREC: return "invalid record type";
    case DB_EBADFIELD: return "invalid key field";
    case DB_ENOCURR: return "no current record";
    case DB_EBADMODE: return "invalid mode";
    case DB_ETRACTIVE: return "transaction already active";
    case DB_ENOTRANS: return "no transaction active";
    case DB_ENODB: return "database cannot be opened";
    case DB_EIO: return "database file error";
    case DB_ESCHEMA: return "database does not match its schema";
    case DB_EBADFILE: return "invalid file number";
    case DB_ENOROOT: return "file server not started";
    case DB_EBADNAME: return "invalid database name";
    case DB_EBADARG: return "invalid argument";
    case DB_ETFS: return "file server already started or not started";
    default: return "unknown status";
    }
}

namespace dbengine {

std::filesystem::path DocumentRoot() {
    std::lock_guard<std::mutex> g(detail::gRootMutex);
    return detail::gRoot;
}

int CreateDatabase(const std::filesystem::path& folder, const std::string& name, const DbSchema& schema) {
    if (!detail::IsPlainName(name.c_str())) return DB_EBADNAME;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return DB_ENODB;
    std::filesystem::path file = folder / (name + ".dbd");
    detail::OpenDb db;
    db.schema = &schema;
    detail::ConfigureSqlite();
    if (sqlite3_open_v2(file.c_str(), &db.conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return DB_ENODB;
    sqlite3_busy_timeout(db.conn, detail::kDefaultWaitMs);
    if (sqlite3_exec(db.conn, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr) != SQLITE_OK) return DB_EIO;
    db.shared = detail::AcquireShared(std::filesystem::weakly_canonical(file, ec).string());
    int st = detail::PrepareSchema(&db);
    if (st != DB_OKAY) return st;
    return DB_OKAY;
}

}  // namespace dbengine
