// Order and trade rows (record type 10008 of a market's individual database): adds, point reads
// by key and the walks over one contract's rows.
#include <climits>
#include <cstring>

#include "core/utility.h"
#include "ldb/readlock.h"
#include "ldb/rdmdb.h"

namespace {
// These numbers must agree with Family<ldb_order_info> in rdmdb_orderstore.cpp, which reads and
// rewrites the same rows by the same keys: 8065 is kKeyA there, 8068 is kKeyG and 8072 is kKeyL.
constexpr int kOrderType = ldbrec::kOrder;
constexpr int kKeyOrderNumber = 8065;
constexpr int kKeyActivity = 8066;
constexpr int kKeyContract = 8068;
constexpr int kKeyDuplicate = 8072;
}  // namespace

int CRDMDB::AddOrderTradeRecord(const ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("AddOrderTradeRecord");
    if (row == nullptr) return LDB_STOREFAIL;
    const ldb_order_info copy = *row;
    return AddRowCommitted(index, kOrderType, &copy);
}

// A null row is answered with 1 here and in AddOrderInfoLDB, but with LDB_STOREFAIL in
// AddOrderTradeRecord, so callers cannot share one test for it. ownLock goes on unchanged to
// AddRowUnderLock.
int CRDMDB::AddOrdConOutLDB(const ldb_order_info* row, int16_t index, int ownLock) {
    m_AppDb.TraceCall("AddOrdConOutLDB");
    if (row == nullptr) return 1;
    return AddRowUnderLock(index, kOrderType, row, ownLock);
}

int CRDMDB::AddOrderInfoLDB(int16_t index, int /*unused1*/, int /*unused2*/, const ldb_order_info* row) {
    m_AppDb.TraceCall("AddOrderInfoLDB");
    if (row == nullptr) return 1;
    return AddRowInTransaction(index, kOrderType, row);
}

// Answers 1 when a row with this key is stored, 0 when none is found and LDB_LOCKFAIL when the
// read lock is refused. Only the key is looked up; no row is read.
int CRDMDB::CheckForDuplicateTrade(ldb_order_key_l key, int16_t index) {
    m_AppDb.TraceCall("CheckForDuplicateTrade");
    DB_CONTEXT* ctx = GetDBContext(index);
    bool found = false;
    {
        // The lock lives only in this block, so it is given back before the error is logged and
        // writers do not wait for the log.
        CReadLock lock(m_AppDb, ctx, kOrderType);
        if (!lock.Granted()) return LDB_LOCKFAIL;
        found = m_AppDb.FindKey(ctx->number, kKeyDuplicate, &key, ctx) == 0;
    }
    if (!found) return 0;
    CUtility::LogApplicationError("Error# 2222");
    return 1;
}

// One row by a key read: 0 read, -2 none, -3 lock refused. The row is untouched when none.
int CRDMDB::ReadOrderRow(int16_t index, int field, const void* key, ldb_order_info* row, OrderRead how) {
    // The last argument asks for the read lock. ReadFamilyRow is a template whose body stands in
    // rdmdb_orderstore.cpp, so this call links only through the explicit instantiation for
    // ldb_order_info there.
    return ReadFamilyRow(index, kOrderType, field, key, row, how, true);
}

int CRDMDB::GetOrderInfo(ldb_order_key_a key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetOrderInfo");
    return ReadOrderRow(index, kKeyOrderNumber, &key, row, OrderRead::Exact);
}

// Unlike the overload for the order number key, this one falls back to the nearest row before the
// key. The row may therefore belong to another contract, and the caller has to compare it.
int CRDMDB::GetOrderInfo(ldb_order_key_g key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetOrderInfo");
    return ReadOrderRow(index, kKeyContract, &key, row, OrderRead::OrPrev);
}

int CRDMDB::GetGEOrder(ldb_order_key_a key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetGEOrder");
    return ReadOrderRow(index, kKeyOrderNumber, &key, row, OrderRead::OrNext);
}

// The row comes strictly after the key, so passing the key of the last row read steps on to the
// next; GetGEOrder would return that same row again.
int CRDMDB::GetGTOrder(ldb_order_key_a key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetGTOrder");
    return ReadOrderRow(index, kKeyOrderNumber, &key, row, OrderRead::After);
}

// This steps back along the activity key 8066, not the order number key that GetGEOrder and
// GetGTOrder use, so the two directions do not mirror each other.
int CRDMDB::GetLTOrder(ldb_order_key_activity key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetLTOrder");
    return ReadOrderRow(index, kKeyActivity, &key, row, OrderRead::Before);
}

// A null key and a missing row both give -1; only a refused lock keeps its own code.
int CRDMDB::GetLDBOrderStatusInfo(const ldb_order_key_a* key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetLDBOrderStatusInfo");
    if (key == nullptr) return -1;
    const int rc = ReadOrderRow(index, kKeyOrderNumber, key, row, OrderRead::Exact);
    return rc == LDB_OK ? 0 : rc == LDB_LOCKFAIL ? LDB_LOCKFAIL : -1;
}

// The results are folded as in GetLDBOrderStatusInfo, but the read is After: the row returned is
// the first one past the key, not the row at the key.
int CRDMDB::GetLDBOrderStatusData(const ldb_order_key_a* key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetLDBOrderStatusData");
    if (key == nullptr) return -1;
    const int rc = ReadOrderRow(index, kKeyOrderNumber, key, row, OrderRead::After);
    return rc == LDB_OK ? 0 : rc == LDB_LOCKFAIL ? LDB_LOCKFAIL : -1;
}

int CRDMDB::GetOrderTradeInfo(LdbOrderList& rows, int16_t index) {
    m_AppDb.TraceCall("GetOrderTradeInfo");
    return ReadAllRows(index, kOrderType, rows);
}

// The result 8 means that no row has this key. LDB_ABSENT is the normal end: the walk ran out
// after appending at least one row. The walk does not stop at the end of the contract but goes on
// to the end of key 8068, and rows is appended to, not cleared.
int CRDMDB::GetMultipleOrdInfo(ldb_order_key_g key, int /*unused*/, std::vector<ldb_order_info>& rows, int16_t index) {
    m_AppDb.TraceCall("GetMultipleOrdInfo");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kOrderType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_order_info row{};
    if (m_AppDb.FindKeyAndRead(ctx->number, kKeyContract, &key, &row, ctx) != 0) return 8;
    do {
        rows.push_back(row);
    } while (m_AppDb.ReadNextKey(ctx->number, kKeyContract, &row, ctx) == 0);
    return LDB_ABSENT;
}

// Once the lock is granted the result is 8 whether or not rows were found, so the caller tells the
// cases apart by the size of rows.
int CRDMDB::GetMultipleOrderTradeStatus(std::vector<ldb_order_info>& rows, int16_t index) {
    m_AppDb.TraceCall("GetMultipleOrderTradeStatus");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kOrderType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    // An explicit walk from the first key, whatever this thread's earlier position was.
    ldb_order_info row{};
    if (m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyContract, &row, ctx) == 0) {
        do {
            rows.push_back(row);
        } while (m_AppDb.ReadNextKey(ctx->number, kKeyContract, &row, ctx) == 0);
    }
    return 8;
}

int CRDMDB::ReadOrderTradeIndexA(ldb_order_key_a key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("ReadOrderTradeIndexA");
    return ReadOrderRow(index, kKeyOrderNumber, &key, row, OrderRead::Exact);
}

int CRDMDB::RecordNewOrderState(const ldb_order_info* next, int16_t index) {
    m_AppDb.TraceCall("RecordNewOrderState");
    return DemoteLatestAndAdd<ldb_order_key_a>(index, kOrderType, kKeyOrderNumber, next);
}

int CRDMDB::ReadOrderHistory(double orderNumber, std::vector<ldb_order_info>& rows, int16_t index) {
    m_AppDb.TraceCall("ReadOrderHistory");
    return ReadRowsOfOrder<ldb_order_key_a>(index, kOrderType, kKeyOrderNumber, orderNumber, rows);
}

int CRDMDB::RewriteOrderTradeIndexA(ldb_order_key_a key, const ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("RewriteOrderTradeIndexA");
    if (row == nullptr) return LDB_STOREFAIL;
    DB_CONTEXT* ctx = GetDBContext(index);
    m_AppDb.BeginTransaction(ctx);
    if (m_AppDb.LockRecordType(kOrderType, ctx->number, "w", ctx) != 0) {
        m_AppDb.AbortTransaction(ctx);
        return LDB_STOREFAIL;
    }
    // FindKey makes the row current and WriteRecord, which takes no key, overwrites the current
    // row. A missing key skips the write and ends as LDB_STOREFAIL, the same answer as a refused
    // lock.
    int16_t flag = m_AppDb.FindKey(ctx->number, kKeyOrderNumber, &key, ctx);
    if (flag == 0) flag = m_AppDb.WriteRecord(ctx->number, row, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_STOREFAIL;
}
