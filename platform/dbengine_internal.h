// Inner structures of the database engine, shared by its source files only.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbengine.h"

namespace dbengine::detail {

struct OpenDb;

// What every task of the process shares for one database file: the record-type locks and the
// writer slot (one SQLite writer per file, handed over without polling).
struct SharedDb {
    std::string path;
    std::mutex m;
    std::condition_variable cv;
    struct LockState {
        // 'r' shared, 'w'/'x' exclusive, by task. A few tasks at most: a list kept in place, so
        // that a lock taken and freed allocates nothing once it has grown.
        std::vector<std::pair<const OpenDb*, char>> holders;
        int exclusiveWaiters = 0;
        // The mode db holds, or null.
        const char* ModeOf(const OpenDb* db) const {
            for (const auto& [owner, mode] : holders)
                if (owner == db) return &mode;
            return nullptr;
        }
        char* ModeOf(const OpenDb* db) { return const_cast<char*>(std::as_const(*this).ModeOf(db)); }
        void Drop(const OpenDb* db) {
            for (auto& h : holders)
                if (h.first == db) {
                    h = holders.back();
                    holders.pop_back();
                    return;
                }
        }
    };
    std::map<int, LockState> locks;
    const OpenDb* writer = nullptr;
    int refs = 0;
    const DbSchema* prepared = nullptr;  // the schema the file was last checked against
    // Stamps of what was committed, by record type (d_rectypestamp): a type's stamp moves after
    // every commit or rollback that wrote it; a type without one has the file's base stamp, taken
    // when this object was made. Stamps come from one counter of the process, so no stamp of an
    // earlier opening of the file comes back.
    uint64_t baseStamp = 0;
    std::map<int, uint64_t> stamps;
    std::map<int, int> openWrites;  // tasks whose open transaction wrote the type
    // Moves, under m, with every change of stamps or openWrites: a task that asks again for the
    // stamp it last asked for takes it without the mutex while this stays.
    std::atomic<uint64_t> stampChanges{0};
    // The ids written of the types a reader follows (d_rectypemark), the latest kWriteListLength
    // of each; start is the position of the first one kept.
    struct WriteList {
        uint64_t list = 0;
        uint64_t start = 0;
        std::deque<int64_t> ids;
        uint64_t End() const { return start + ids.size(); }
    };
    std::map<int, WriteList> writeLists;
    std::atomic<int> followedTypes{0};
};
inline constexpr size_t kWriteListLength = 1 << 16;
// Under the shared mutex: lists id (0: every record of the type) as written.
void ListWritten(SharedDb& s, int rectype, int64_t id);

// The process's SQLite settings, made once before the engine's first connection.
void ConfigureSqlite();

// A stamp never given before.
uint64_t NextStamp();

std::shared_ptr<SharedDb> AcquireShared(const std::string& path);
void ReleaseShared(const std::shared_ptr<SharedDb>& shared);

// What a read saw, so that a record read with it can be handed out again without a statement:
// the type's committed stamp, or, inside the task's own write transaction (where no other task
// writes), the task's count of its own writes.
struct Snapshot {
    uint64_t stamp = 0;  // 0 and not own: nothing may be kept
    bool own = false;
    uint64_t seq = 0;
};

// Records of a key read ahead of a walk in one statement, handed out step by step while the
// snapshot they were read under holds and the walk goes on from the last one handed out.
struct ReadAhead {
    struct Row {
        int64_t id = 0;
        std::string key;
        std::string data;
    };
    bool forward = true;
    std::vector<Row> rows;  // the first count are read; kept to reuse their buffers
    size_t count = 0;
    size_t next = 0;        // the next to hand out
    bool complete = false;  // nothing lies beyond the last row read
    int span = 0;           // rows asked for by the last read
    Snapshot seen;
};

// Prepared statements of one record type on one connection.
struct KeyStmts {
    const DbKeyDesc* desc = nullptr;
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* findOrPrev = nullptr;  // the value's first record, else the last before it
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* last = nullptr;
    // The records after (before) a position: its key's later (earlier) duplicates, then the
    // greater (smaller) keys, up to a count, in one statement.
    sqlite3_stmt* pageNext = nullptr;
    // pageNext from a position past its value's first record: that record is passed over in the
    // statement, not read and dropped.
    sqlite3_stmt* pageNextPast = nullptr;
    sqlite3_stmt* pagePrev = nullptr;
    ReadAhead ahead;
};

struct RecStmts {
    const DbRecordDesc* desc = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* next = nullptr;
    sqlite3_stmt* clear = nullptr;
    sqlite3_stmt* readWithKeys = nullptr;  // the data and the key columns as stored, by id
    sqlite3_stmt* insertWithId = nullptr;  // a deleted record put back (made when first needed)
    // Rewrites that set the data and only the key columns whose bit is set (made when first
    // needed): SQLite leaves the indexes of the columns not set alone.
    std::map<uint64_t, sqlite3_stmt*> updateOf;
    // The encoded keys of the write being bound, one per key: bound without a copy, they stay
    // until the statement has run.
    std::vector<std::string> keyBuffers;
};

// A key position: the key bytes and record id of the last key visited, or "between" (id 0)
// after a failed find, or none.
struct KeyPos {
    bool valid = false;
    std::string key;
    int64_t id = 0;
    // A "between" position set by d_keyseek past a value's first record: the next step passes
    // over that record.
    bool pastFirst = false;
};

struct OpenDb {
    DB_TASK* task = nullptr;
    std::shared_ptr<SharedDb> shared;
    sqlite3* conn = nullptr;
    const DbSchema* schema = nullptr;
    std::map<int, RecStmts> recs;           // by record type
    std::map<int, KeyStmts> keys;           // by key field
    std::map<int, int> keyOwner;            // key field -> record type
    sqlite3_stmt* beginStmt = nullptr;
    sqlite3_stmt* commitStmt = nullptr;
    sqlite3_stmt* rollbackStmt = nullptr;
    bool inTrans = false;
    bool sqlOpen = false;                   // the transaction's SQL part has begun (writer slot held)
    std::vector<int> deferredFree;          // exclusive locks freed inside a transaction
    // Record types locked (or raised to exclusive) inside the transaction, with the mode held
    // before it began (0: none), so that its end gives back only what it took.
    std::map<int, char> transPrior;
    bool wroteSyncType = false;             // the open SQL transaction wrote a fullSyncTypes type
    std::vector<int> wroteTypes;            // record types the open SQL transaction wrote
    // The open SQL transaction's writes of followed types, listed when it ends.
    std::vector<std::pair<int, int64_t>> wroteIds;
    // Parts of the open transaction (d_trmark): the writes since the outermost part began, each
    // with what undoes it, and where each open part's writes begin. Kept here rather than as
    // SQLite savepoints, which copy every page a part first changes into a journal of their own.
    struct Undo {
        enum Kind { Added, Rewritten, Deleted } kind;
        int type;
        int64_t id;
        std::string data;  // the record before a rewrite or deletion
    };
    std::vector<Undo> undo;
    std::vector<size_t> parts;
    // Currency.
    int curType = 0;
    int64_t curId = 0;
    std::map<int, KeyPos> keyPos;           // by key field
    std::map<int, int64_t> recPos;          // stored-order position by record type
    int walkType = 0;
    // Moves with every write of this task and at every start and end of its SQL transaction.
    uint64_t writeSeq = 0;
    // The record that the last key step read with its key, so that reading it costs no second
    // statement: good while it is the current record and what it was read under holds.
    struct Fetched {
        int64_t id = 0;
        int type = 0;
        Snapshot seen;
        std::string data;
    } fetched;
    // The last stamp this task asked for, at the shared stampChanges it was read under.
    struct StampSeen {
        bool set = false;
        int type = 0;
        uint64_t changes = 0;
        uint64_t stamp = 0;
    } stampSeen;

    ~OpenDb();
};

}  // namespace dbengine::detail

struct DB_TASK {
    DbErrorHandler errorHandler = nullptr;
    int lockWaitMs = 5000;
    std::vector<std::unique_ptr<dbengine::detail::OpenDb>> dbs;
};

namespace dbengine::detail {

// Reports a negative status to the task's error handler; returns the status.
int Fail(DB_TASK* task, int status, const std::string& detail = {});
OpenDb* GetDb(DB_TASK* task, int dbn, int& status);
int SqlFail(OpenDb* db, const char* what);

// An SQLite transaction holding the writer slot, ended without touching the task's locks.
// A task's transaction begins its SQL part at its first write, so that a transaction waiting
// for a record-type lock does not hold the writer slot that the lock's holder may need.
int BeginSql(OpenDb* db);
int FinishSql(OpenDb* db, bool commit);

// Writer slot: taken for a transaction or a single write outside one. DB_UNAVAIL when it stayed
// busy for the task's lock wait.
int AcquireWriter(OpenDb* db);
void ReleaseWriter(OpenDb* db);

// The stamp of the type's committed records (d_rectypestamp): 0 while a write of it is open.
uint64_t TypeStamp(OpenDb* db, int rectype);
// What a read of the type made now sees (nothing to keep while another task's write of it is
// open), and whether a read made under seen would still read the same.
Snapshot TakeSnapshot(OpenDb* db, int rectype);
bool StillCurrent(OpenDb* db, const Snapshot& seen, int rectype);

// Locks (dbengine_locks.cpp). wait false: DB_UNAVAIL at once, nothing changed, where the
// request would wait.
int LockType(OpenDb* db, int rectype, char mode, bool wait = true);
int FreeType(OpenDb* db, int rectype);
void ReleaseAllLocks(OpenDb* db);
// At a transaction's end: gives back the locks it took and those freed inside it.
void ReleaseTransactionLocks(OpenDb* db);

// Schema set-up and statements (dbengine_schema.cpp).
int PrepareSchema(OpenDb* db);
int Prepare(OpenDb* db, const std::string& sql, sqlite3_stmt** stmt);
std::string Fingerprint(const DbRecordDesc& rec);
std::string TableName(int type);  // the SQL table of a record type
const DbRecordDesc* FindRecord(const DbSchema* schema, int type);
RecStmts* GetRec(OpenDb* db, int type, int& status);
// The rewrite that sets the data and the key columns whose bit is set in changed.
sqlite3_stmt* UpdateOf(OpenDb* db, RecStmts& r, uint64_t changed, int& status);
// The insert that puts a record back under its id.
sqlite3_stmt* InsertWithId(OpenDb* db, RecStmts& r, int& status);
KeyStmts* GetKey(OpenDb* db, int field, int& status);

// Runs a statement that writes record type rectype, inside the task's transaction or as its own
// commit. DB_UNAVAIL, with nothing written, when the writer slot stayed busy.
// rowId names the record written (0: the whole type; -1: the one the statement adds).
int RunWrite(OpenDb* db, int rectype, sqlite3_stmt* stmt, int64_t rowId, int64_t* newId = nullptr);

// Undoes the writes of the open transaction's parts from step `from` on, newest first
// (dbengine_records.cpp).
int UndoWrites(OpenDb* db, size_t from);

}  // namespace dbengine::detail
