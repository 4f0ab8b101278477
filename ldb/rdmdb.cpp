/*
 * Opens and closes databases for the calling thread and carries out the basic locked reads and
 * transactional writes on their records. Each operation first picks a context by database index,
 * and that context carries the engine task, the database number and the current record position
 * from one engine call to the next. Reads take a record-type lock around the find. Writes begin a
 * transaction, take the write lock inside it, and finish with a commit or an abort, which is why
 * they contain no separate unlock. OpenDatabase has to run on a thread before that thread uses the
 * index, because an open on one thread fills only that thread's context.
 */
#include "ldb/rdmdb.h"

#include <climits>
#include <cstring>

#include "core/utility.h"
#include "ldb/readlock.h"

namespace {

// The contexts of one thread: common, market 0, market 1, and a spare one for a caller's own
// database. Each thread has its own set, found without a lock.
struct ThreadContexts {
    DB_CONTEXT common;
    DB_CONTEXT individual[2];
    DB_CONTEXT own;
    // A thread that ends with a database still open (one opened again by a late host message
    // after the logoff closed it) lets go of it and of its record locks, which would otherwise
    // stay held for the life of the process.
    ~ThreadContexts() {
        // Only these four contexts are covered; a context that a caller passes to OpenDatabase
        // itself has to be closed by that caller.
        for (DB_CONTEXT* ctx : {&common, &individual[0], &individual[1], &own})
            if (ctx->task != nullptr) d_closetask(ctx->task);
    }
};
thread_local ThreadContexts tContexts;

// LDB_OWN (-2) is outside this range, so the explicit lock calls answer LDB_BADINDEX for the spare
// context, although GetDBContext does supply it.
bool IsKnownIndex(int16_t index) { return index >= -1 && index <= 1; }

}  // namespace

CRDMDB::CRDMDB(void* app) : m_pApp(app) {}

// The pointer refers to thread-local storage: it must not be handed to another thread or kept
// after this thread ends. Every index other than -1, 0 and 1 gets the spare context, not null.
DB_CONTEXT* CRDMDB::GetDBContext(int16_t index) {
    switch (index) {
    case LDB_COMMON: return &tContexts.common;
    case 0: return &tContexts.individual[0];
    case 1: return &tContexts.individual[1];
    default: return &tContexts.own;
    }
}

int CRDMDB::OpenDatabase(const char* /*path1*/, const char* /*path2*/, int dbn, const char* name, const char* mode,
                         const char* /*taskName*/, const char* /*path3*/, int16_t index, DB_CONTEXT* ctx) {
    m_AppDb.TraceCall("OpenDatabase");
    if (ctx == nullptr) ctx = GetDBContext(index);
    // A context holds one database: a second open replaces the first rather than leaking its task.
    if (ctx->task != nullptr) CloseDatabase(index, ctx);
    // The task comes first because the open works through it. It stays in the context even when
    // the open fails, until CloseDatabase or the next open on this context closes it.
    m_AppDb.OpenTask(&ctx->task);
    int16_t flag = m_AppDb.Open(name, mode, ctx);
    // Clearing the whole field and copying at most one byte less than its size keeps the name
    // terminated; a longer name is cut.
    std::memset(ctx->name, 0, sizeof ctx->name);
    if (name != nullptr) std::strncpy(ctx->name, name, sizeof ctx->name - 1);
    ctx->number = static_cast<int16_t>(dbn);
    return flag == 0 ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::CloseDatabase(int16_t index, DB_CONTEXT* ctx) {
    m_AppDb.TraceCall("CloseDatabase");
    if (ctx == nullptr) ctx = GetDBContext(index);
    int16_t flag = m_AppDb.CloseDatabaseNumber(ctx->number, ctx);
    if (ctx->task != nullptr) {
        // With a task present, its closing flag replaces that of the database close, so the result
        // tells only whether the task closed.
        flag = m_AppDb.CloseTask(ctx);
        // The null marks the context as closed, so neither a later open nor the thread's end
        // closes the same task twice.
        ctx->task = nullptr;
    }
    return flag != 0 ? 1 : 0;
}

// These three pass on the engine's own flag, not an LDB_ code. Begin and end must come from the
// same thread, since the index leads to that thread's context.
int16_t CRDMDB::BeginTransaction(int16_t index) { return m_AppDb.BeginTransaction(GetDBContext(index)); }
int16_t CRDMDB::AbortTransaction(int16_t index) { return m_AppDb.AbortTransaction(GetDBContext(index)); }
int16_t CRDMDB::EndTransaction(int16_t index) { return m_AppDb.EndTransaction(GetDBContext(index)); }
int16_t CRDMDB::InitTFS(const char* root) { return m_AppDb.InitTFS(root); }
int16_t CRDMDB::TermTFS() { return m_AppDb.TermTFS(); }

// The lock is taken through the calling thread's context, so LDBRecFree has to be called on the
// same thread with the same index.
int CRDMDB::LDBRecLock(int rectype, const char* mode, int16_t index) {
    m_AppDb.TraceCall("LDBRecLock");
    if (!IsKnownIndex(index)) return LDB_BADINDEX;
    DB_CONTEXT* ctx = GetDBContext(index);
    return m_AppDb.LockRecordType(rectype, ctx->number, mode, ctx);
}

int CRDMDB::LDBRecFree(int rectype, int16_t index) {
    m_AppDb.TraceCall("LDBRecFree");
    if (!IsKnownIndex(index)) return LDB_BADINDEX;
    DB_CONTEXT* ctx = GetDBContext(index);
    return m_AppDb.FreeRecordType(rectype, ctx->number, ctx);
}

int CRDMDB::ReadByKey(int16_t index, int rectype, int field, const void* key, void* rec) {
    DB_CONTEXT* ctx = GetDBContext(index);
    if (m_AppDb.LockRecordType(rectype, ctx->number, "r", ctx) != 0) return LDB_LOCKFAIL;
    // The flag is kept until the lock is freed, so a failed find releases it too. Any nonzero flag
    // becomes LDB_ABSENT.
    int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, field, key, rec, ctx);
    m_AppDb.FreeRecordType(rectype, ctx->number, ctx);
    return flag == 0 ? LDB_OK : LDB_ABSENT;
}

DB_CONTEXT* CRDMDB::BeginWriteLocked(int16_t index, int rectype) {
    DB_CONTEXT* ctx = GetDBContext(index);
    m_AppDb.BeginTransaction(ctx);
    if (m_AppDb.LockRecordType(rectype, ctx->number, "w", ctx) != 0) {
        // The transaction is already open when the lock is refused, so it is aborted here; a
        // caller that gets null has nothing to undo.
        m_AppDb.AbortTransaction(ctx);
        return nullptr;
    }
    return ctx;
}

bool CRDMDB::FinishWrite(DB_CONTEXT* ctx, bool storesOk) {
    if (!storesOk) {
        m_AppDb.AbortTransaction(ctx);
        return false;
    }
    return m_AppDb.EndTransaction(ctx) == 0;
}

// For example, a store flag of 3 aborts and returns 3, while a flag of 0 followed by a failed
// commit returns LDB_STOREFAIL (-4).
int CRDMDB::FinishWriteStatus(DB_CONTEXT* ctx, int flag) {
    if (FinishWrite(ctx, flag == 0)) return LDB_OK;
    return flag != 0 ? flag : LDB_STOREFAIL;
}

int CRDMDB::AddUnique(int16_t index, int rectype, int field, const void* key, const void* rec, int storeFail) {
    DB_CONTEXT* ctx = BeginWriteLocked(index, rectype);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    if (m_AppDb.FindKey(ctx->number, field, key, ctx) == 0) {
        // Nothing has been stored at this point; ending the transaction just closes it.
        m_AppDb.EndTransaction(ctx);
        return LDB_EXISTS;
    }
    if (m_AppDb.FillNewRecord(rectype, ctx->number, rec, ctx) != 0) {
        // Nothing of a failed store is committed.
        m_AppDb.AbortTransaction(ctx);
        return storeFail;
    }
    return m_AppDb.EndTransaction(ctx) == 0 ? LDB_OK : storeFail;
}

int CRDMDB::WriteByKey(int16_t index, int rectype, int field, const void* key, const void* rec, int storeFail) {
    DB_CONTEXT* ctx = BeginWriteLocked(index, rectype);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    // WriteRecord is given no key: it rewrites the record FindKey has just positioned on, so no
    // other find may come between the two on this context.
    int16_t flag = m_AppDb.FindKey(ctx->number, field, key, ctx) == 0
                       ? m_AppDb.WriteRecord(ctx->number, rec, ctx)
                       : m_AppDb.FillNewRecord(rectype, ctx->number, rec, ctx);
    if (flag != 0) {
        m_AppDb.AbortTransaction(ctx);
        return storeFail;
    }
    return m_AppDb.EndTransaction(ctx) == 0 ? LDB_OK : storeFail;
}

int CRDMDB::AddRowCommitted(int16_t index, int rectype, const void* row) {
    DB_CONTEXT* ctx = BeginWriteLocked(index, rectype);
    if (ctx == nullptr) return LDB_STOREFAIL;
    const int16_t flag = m_AppDb.FillNewRecord(rectype, ctx->number, row, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::AddRowUnderLock(int16_t index, int rectype, const void* row, int ownLock) {
    DB_CONTEXT* ctx = GetDBContext(index);
    // Without ownLock the caller must already hold a suitable lock. Neither branch opens a
    // transaction.
    if (!ownLock) return m_AppDb.FillNewRecord(rectype, ctx->number, row, ctx);
    if (m_AppDb.LockRecordType(rectype, ctx->number, "x", ctx) != 0) return LDB_STOREFAIL;
    const int16_t flag = m_AppDb.FillNewRecord(rectype, ctx->number, row, ctx);
    m_AppDb.FreeRecordType(rectype, ctx->number, ctx);
    return flag;
}

int CRDMDB::AddRowInTransaction(int16_t index, int rectype, const void* row) {
    DB_CONTEXT* ctx = GetDBContext(index);
    m_AppDb.BeginTransaction(ctx);
    const int16_t lock = m_AppDb.LockRecordType(rectype, ctx->number, "w", ctx);
    if (lock != 0) {
        m_AppDb.AbortTransaction(ctx);
        return lock;
    }
    const int16_t flag = m_AppDb.FillNewRecord(rectype, ctx->number, row, ctx);
    // A failed store and a failed commit both give 1; only a refused lock returns the engine's own
    // flag.
    return FinishWrite(ctx, flag == 0) ? 0 : 1;
}

template <typename Key, typename Row>
int CRDMDB::DemoteLatestAndAdd(int16_t index, int rectype, int field, const Row* next) {
    if (next == nullptr) return LDB_STOREFAIL;
    Key key{};
    key.dOrderNumber = next->dOrderNumber;
    // Row kind 1 marks the latest row. An order with kinds 0, 0, 1 becomes 0, 0, 0 plus the new
    // row, which is stored exactly as given, so next must already carry kind 1 for the order to
    // keep a latest row.
    key.iLatestStatus = 1;
    const Row added = *next;
    DB_CONTEXT* ctx = BeginWriteLocked(index, rectype);
    if (ctx == nullptr) return LDB_STOREFAIL;
    Row latest{};
    if (m_AppDb.FindKeyAndRead(ctx->number, field, &key, &latest, ctx) != 0) {
        m_AppDb.AbortTransaction(ctx);
        return LDB_ABSENT;
    }
    latest.iLatestStatus = 0;
    // An order is never left without its latest row: both stores commit together or neither.
    const bool stored = m_AppDb.WriteRecord(ctx->number, &latest, ctx) == 0 &&
                        m_AppDb.FillNewRecord(rectype, ctx->number, &added, ctx) == 0;
    return FinishWrite(ctx, stored) ? LDB_OK : LDB_STOREFAIL;
}

// The template bodies are in this source file, so other sources can link only to the
// instantiations listed here; a new key and row pair needs its own line.
template int CRDMDB::DemoteLatestAndAdd<ldb_order_key_a>(int16_t, int, int, const ldb_order_info*);
template int CRDMDB::DemoteLatestAndAdd<ldb_order_key_a>(int16_t, int, int, const ldb_auction_order_info*);
template int CRDMDB::DemoteLatestAndAdd<ldb_spd_order_key>(int16_t, int, int, const ldb_spd_order_info*);

namespace {

// The first key of an order: its number with every other part at its lowest.
void LowestParts(ldb_order_key_a& key) {
    key.iLatestStatus = INT16_MIN;
    key.lActivityTime = INT32_MIN;
    key.lFillNumber = INT32_MIN;
}
// ReadRowsOfOrder picks the overload by key type, so a new key type needs one that lowers every
// part after the order number.
void LowestParts(ldb_spd_order_key& key) { key.iLatestStatus = INT16_MIN; }

}  // namespace

template <typename Key, typename Row>
int CRDMDB::ReadRowsOfOrder(int16_t index, int rectype, int field, double orderNumber, std::vector<Row>& rows) {
    rows.clear();
    Key from{};
    from.dOrderNumber = orderNumber;
    LowestParts(from);
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, rectype);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    Row row{};
    // The search lands on the order's first row or, if it has none, on a later order's. Asked for
    // 101 with only 100 and 102 stored, it reads 102, the comparison fails at once and the result
    // is LDB_ABSENT.
    for (int16_t flag = m_AppDb.FindKeyOrNextAndRead(ctx->number, field, &from, &row, ctx);
         flag == 0 && CUtility::CompareDecimals(row.dOrderNumber, orderNumber) == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, field, &row, ctx))
        rows.push_back(row);
    return rows.empty() ? LDB_ABSENT : LDB_OK;
}

template int CRDMDB::ReadRowsOfOrder<ldb_order_key_a>(int16_t, int, int, double, std::vector<ldb_order_info>&);
template int CRDMDB::ReadRowsOfOrder<ldb_order_key_a>(int16_t, int, int, double, std::vector<ldb_auction_order_info>&);
template int CRDMDB::ReadRowsOfOrder<ldb_spd_order_key>(int16_t, int, int, double, std::vector<ldb_spd_order_info>&);

template <typename Row>
int CRDMDB::ReadAllRows(int16_t index, int rectype, std::vector<std::unique_ptr<Row>>& rows) {
    rows.clear();
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, rectype);
    if (!lock.Granted()) return LDB_LOCKFAIL;  // never "no rows"
    Row row{};
    // The single buffer is refilled at each step, so each row is copied to its own allocation;
    // those addresses stay valid while the list grows.
    for (int16_t flag = m_AppDb.ReadFirstRecord(rectype, ctx->number, &row, ctx); flag == 0;
         flag = m_AppDb.ReadNextRecord(ctx->number, &row, ctx))
        rows.push_back(std::make_unique<Row>(row));
    return rows.empty() ? LDB_ABSENT : LDB_OK;
}

template int CRDMDB::ReadAllRows(int16_t, int, LdbOrderList&);
template int CRDMDB::ReadAllRows(int16_t, int, LdbAuctionOrderList&);
template int CRDMDB::ReadAllRows(int16_t, int, LdbSpreadOrderList&);
