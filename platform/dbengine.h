// The local database engine: record types stored whole as fixed binary buffers, key fields
// kept as order-preserving byte columns, one engine task per thread, record-type locks and
// transactions. Built over SQLite (one file per database, WAL mode, one connection per task).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// ---- Statuses -------------------------------------------------------------------------------
// Non-negative values are ordinary outcomes; negative values are errors, and only those reach
// the task's error handler.
inline constexpr int DB_OKAY = 0;
inline constexpr int DB_NOTFOUND = 2;    // key not found, end of key or of a record type
inline constexpr int DB_DUPLICATE = 3;   // a unique key value is already stored
inline constexpr int DB_UNAVAIL = 5;     // the lock or the writer slot is held by another task; ask again

inline constexpr int DB_EBADTASK = -901;    // no task, or the task is closed
inline constexpr int DB_ENOTOPEN = -902;    // no database of that number in the task
inline constexpr int DB_EBADREC = -903;     // record type unknown to the schema
inline constexpr int DB_EBADFIELD = -904;   // key field unknown to the schema
inline constexpr int DB_ENOCURR = -905;     // no current record
inline constexpr int DB_EBADMODE = -906;    // lock or open mode not understood
inline constexpr int DB_ETRACTIVE = -907;   // a transaction is already active
inline constexpr int DB_ENOTRANS = -908;    // no transaction is active
inline constexpr int DB_ENODB = -909;       // the database cannot be found or opened
inline constexpr int DB_EIO = -910;         // the storage failed
inline constexpr int DB_ESCHEMA = -911;     // the stored database does not match the schema
inline constexpr int DB_EBADFILE = -912;    // file number unknown to the schema
inline constexpr int DB_ENOROOT = -913;     // the file server has no document root
inline constexpr int DB_EBADNAME = -914;    // a database name that is no plain name
inline constexpr int DB_EBADARG = -915;     // a null buffer or handle
inline constexpr int DB_ETFS = -916;        // the file server is already running / not running

// ---- Schema description, handed to d_open by the caller ------------------------------------
enum class DbKeyType : uint8_t {
    Int,     // little-endian signed integer of 1, 2, 4 or 8 bytes
    UInt,    // little-endian unsigned integer of 1, 2, 4 or 8 bytes
    Double,  // IEEE double
    Float,   // IEEE float
    Text,    // characters up to the first NUL (at most size), shorter before longer
    Bytes,   // raw bytes compared as unsigned
    AbsInt,  // a signed integer compared by its absolute value (prices stored negated by side)
};

// One component of a key: where it sits in the record and in the caller's key value.
struct DbKeyPart {
    int recOffset;   // offset in the record; -1: the record contributes zero bytes (a filler)
    int valOffset;   // offset in the key value passed to d_keyfind
    int size;
    DbKeyType type;
};

// A key held only by the records whose 16-bit integer at recOffset equals value; the others
// have no value of it (so a unique one allows one record per value among those that hold it).
struct DbKeyCondition {
    int recOffset = -1;  // -1: every record holds the key
    int16_t value = 0;
};

struct DbKeyDesc {
    int field;                     // key field number (record n x 1000 + field)
    bool unique = false;
    std::vector<DbKeyPart> parts;  // in significance order
    DbKeyCondition when{};
};

namespace dbengine {
// Whether the record holds a value of the key (its condition, if any, is met).
bool RecordHoldsKey(const DbKeyDesc& key, const void* rec);
}  // namespace dbengine

struct DbRecordDesc {
    int type;                      // record type number (10000 + n)
    int size;                      // bytes of the stored buffer
    std::vector<DbKeyDesc> keys;
};

// A data or key file of the schema: emptying it empties its record type.
struct DbFileDesc {
    int number;
    int recordType;
};

struct DbSchema {
    std::string kind;                       // stored in the database; a file of another kind is refused
    std::vector<DbRecordDesc> records;
    std::vector<DbFileDesc> files;
    // Commits that must survive a power failure, not only a killed process: every commit of the
    // database (fullSync), or those that wrote one of fullSyncTypes. Other commits are flushed
    // to disk only at checkpoints.
    bool fullSync = false;
    std::vector<int> fullSyncTypes;
    // The order in which one thread locks databases: while it holds a lock in a database of a
    // higher rank it takes none in one of a lower rank (debug builds assert it), so that two
    // threads working on the same two databases never wait for each other.
    int lockRank = 0;
};

// ---- Engine calls ---------------------------------------------------------------------------
struct DB_TASK;
using DbErrorHandler = void (*)(int code, char* text);

struct TFS_PARAMS {
    uint16_t port;
    uint16_t reserved[7];
};
using TFS_HANDLE = void*;

int d_opentask(DB_TASK** task);
int d_closetask(DB_TASK* task);
int d_set_dberr(DbErrorHandler handler, DB_TASK* task);
// Longest single wait of a lock request or of the writer slot before DB_UNAVAIL (default 5000).
// Only one task of a database writes at a time (the writer slot, taken by a transaction at its
// first write and by a write outside a transaction for that write): d_fillnew, d_recwrite,
// d_delete, d_initialize and d_initfile answer DB_UNAVAIL, having done nothing, when the slot
// stayed busy for that long, and the caller asks again.
int d_set_lockwait(int milliseconds, DB_TASK* task);

// Opens the database "dbname" (a plain name) in folder <root>/<dbname>, file <dbname>.dbd.
// openmode: "s" shared, "x" exclusive, "o" one user (all three behave as shared here).
int d_open(const char* dbname, const char* openmode, const DbSchema* schema, DB_TASK* task);
int d_iclose(int dbn, DB_TASK* task);

int d_trbegin(const char* tid, DB_TASK* task, int dbn = 0);
// Takes the database's writer for the task's transaction now, as its first write would (a
// transaction that will write anyway reads from then on within one snapshot, without a read
// transaction of its own per read). DB_UNAVAIL while another task holds the writer: ask again.
// Locks are taken before this, as before a first write.
int d_trwrite(DB_TASK* task, int dbn = 0);
int d_trend(DB_TASK* task, int dbn = 0);
int d_trabort(DB_TASK* task, int dbn = 0);
// A part of a transaction whose SQL part has begun (d_trwrite) that ends on its own: d_trmark
// opens it; d_trunmark keeps what was written since (keep != 0) or takes it back, and the
// enclosing transaction goes on. Parts nest. DB_ENOTRANS without an open SQL part.
int d_trmark(DB_TASK* task, int dbn = 0);
int d_trunmark(int keep, DB_TASK* task, int dbn = 0);

// A named text of the database's own beside its record types (a mark that something was done to
// it, such as a carry-over taken in): d_markread answers DB_NOTFOUND when there is none;
// d_markwrite writes inside the task's transaction once its SQL part has begun (d_trwrite), so
// that the mark is committed or taken back with the records written beside it (DB_ENOTRANS
// otherwise).
int d_markread(const char* name, std::string* value, DB_TASK* task, int dbn);
int d_markwrite(const char* name, const std::string& value, DB_TASK* task, int dbn);

// What a record type's committed records are now, for a reader that keeps what it read: the
// stamp moves after every transaction (or single write) that wrote the type ends, in any task of
// the process, and when the file is opened again after every task closed it. *stamp is 0 while a
// write of the type is open (read the records then, and keep nothing); an exclusive lock under
// which nothing was written yet leaves it. Writes of another process to the file are not seen.
int d_rectypestamp(int rectype, uint64_t* stamp, DB_TASK* task, int dbn);

// Which records of a type were written between two moments, for a reader that keeps what it
// counted and reads again only what changed. The first mark of a type starts its list of written
// record ids (added, rewritten or deleted, committed or not: a few too many cost a read, none is
// missing); d_rectypemark gives the type's stamp (as d_rectypestamp) and where the list stands.
struct DbWriteMark {
    uint64_t stamp = 0;
    uint64_t list = 0;      // which list: a new one when the file is opened again
    uint64_t position = 0;  // ids listed before the mark
};
int d_rectypemark(int rectype, DbWriteMark* mark, DB_TASK* task, int dbn);
// The ids written between the marks, in the order written (an id may come more than once).
// DB_NOTFOUND when the list no longer reaches back to from (it keeps the latest ids only, and an
// emptied type or a reopened file starts it again): read the whole type instead.
int d_rectypewritten(int rectype, const DbWriteMark& from, const DbWriteMark& to, std::vector<int64_t>* ids,
                     DB_TASK* task, int dbn);
// The current record's id (DB_ENOCURR with none), and the record of a type by its id made current
// and read (DB_NOTFOUND, nothing current, when it is gone).
int d_crid(int64_t* id, DB_TASK* task, int dbn);
int d_readbyid(int rectype, int64_t id, void* rec, DB_TASK* task, int dbn);

// lockmode "r" shared, "w" or "x" exclusive. Waits (blocking) up to the task's lock wait.
// Lock order, which keeps tasks that wait without limit free of deadlocks: a task takes the
// record types it holds together in ascending order, and a transaction takes all of its locks
// before its first write (the writer slot comes last). Debug builds assert both.
// d_trend and d_trabort release the locks taken (or raised to exclusive) inside the transaction
// and those freed inside it; a lock the task held before d_trbegin stays held.
int d_reclock(int rectype, const char* lockmode, DB_TASK* task, int dbn);
// d_reclock without the wait: DB_UNAVAIL at once, nothing held or counted, where it would wait.
int d_reclocknow(int rectype, const char* lockmode, DB_TASK* task, int dbn);
int d_recfree(int rectype, DB_TASK* task, int dbn);

int d_fillnew(int rectype, const void* rec, DB_TASK* task, int dbn);
int d_recwrite(const void* rec, DB_TASK* task, int dbn);
int d_delete(DB_TASK* task, int dbn);
int d_recread(void* rec, DB_TASK* task, int dbn);
int d_recfrst(int rectype, DB_TASK* task, int dbn);
int d_recnext(DB_TASK* task, int dbn);

int d_keyfind(int field, const void* keyval, DB_TASK* task, int dbn);
// The key's position set by a value without reading anything, as d_keyfind leaves it where the
// value has no record (past == 0), or as d_keyfind followed by a step past the value's first
// record would (past != 0, for the next step only); the current record stays. The next or
// previous step reads on from there, with the records after it in the same statement.
int d_keyseek(int field, const void* keyval, int past, DB_TASK* task, int dbn);
// d_keyfind, and where the value has no record d_keyprev after it, in one statement.
int d_keyfindorprev(int field, const void* keyval, DB_TASK* task, int dbn);
int d_keyfrst(int field, DB_TASK* task, int dbn);
int d_keylast(int field, DB_TASK* task, int dbn);
int d_keynext(int field, DB_TASK* task, int dbn);
int d_keyprev(int field, DB_TASK* task, int dbn);

int d_initialize(DB_TASK* task, int dbn);
int d_initfile(int fileno, DB_TASK* task, int dbn);

// The file server: start and stop only set and release the document root; no port is opened.
int d_tfsinitEx(const char* docroot, const TFS_PARAMS* params, TFS_HANDLE* handle, int type);
int d_tfsterm(TFS_HANDLE handle);

const char* d_errorname(int status);
const char* d_errorstr(int status);

namespace dbengine {

// The current document root (empty when the file server is not running).
std::filesystem::path DocumentRoot();

// Makes <folder>/<name>.dbd with the schema's tables: the database is that one file, and nothing
// else is made beside it (the numbered data and key files of the schema are record types inside
// it). An existing database is kept; missing tables are added.
int CreateDatabase(const std::filesystem::path& folder, const std::string& name, const DbSchema& schema);

// Order-preserving encoding of a key, from a record or from a key value.
std::string EncodeKeyFromRecord(const DbKeyDesc& key, const void* rec);
// The same into out, whose buffer is reused.
void EncodeKeyFromRecordInto(const DbKeyDesc& key, const void* rec, std::string& out);
std::string EncodeKeyFromValue(const DbKeyDesc& key, const void* value);

}  // namespace dbengine

namespace dbengine {

// Writes a copy of the database in file from to the new file to through SQLite's online backup:
// one consistent, complete file even while other tasks have the database open and write it. The
// copy is made beside to, checked, flushed and only then renamed over it. DB_OKAY; DB_ENODB when
// from is no database; DB_EIO when the copy failed, leaving to as it was.
int BackupDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace dbengine
