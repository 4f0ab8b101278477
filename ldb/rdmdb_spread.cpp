// Spread order and trade rows (10010), auction order and trade rows (10022) of a market's
// individual database, and the buy-back records (10017) of the common database.
#include <cstring>

#include "ldb/rdmdb.h"
#include "ldb/readlock.h"

namespace {
// Adds, reads and updates spread, auction and buy-back rows. Most methods check their arguments
// and hand a record type, a key number and a key to shared helpers of CRDMDB, so a wrong pairing
// of these would search the wrong index. The add methods differ in who holds the lock: some take
// it and commit by themselves, others can run under a lock the caller already has. The two full
// listings at the end walk a key in order under one read lock.
constexpr int kSpreadType = ldbrec::kSpreadOrder;
constexpr int kAuctionType = ldbrec::kAuctionOrder;
constexpr int kKeySpreadNumber = 10089;
// Auction rows are reached by two keys: this one gives the order of the walk in GetAllAuctionData,
// the next one serves the lookups by order number.
constexpr int kKeyAuctionKindNumber = 22069;
constexpr int kKeyAuctionOrderNumber = 22063;
constexpr int kKeyBuyBack = 17013;
}  // namespace

// Stores the row in a transaction of its own: BeginWriteLocked opens it with the write lock, and
// each path after that ends it by an abort or a commit.
int CRDMDB::AddSpdOrderTradeRecord(const ldb_spd_order_info* row, int16_t index) {
    m_AppDb.TraceCall("AddSpdOrderTradeRecord");
    if (row == nullptr) return LDB_STOREFAIL;
    // Copied before the lock is sought, so the row is stored as it stood at this point even if the
    // caller's buffer changes meanwhile.
    const ldb_spd_order_info copy = *row;
    DB_CONTEXT* ctx = BeginWriteLocked(index, kSpreadType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    if (m_AppDb.FillNewRecord(kSpreadType, ctx->number, &copy, ctx) != 0) {
        m_AppDb.AbortTransaction(ctx);
        return LDB_STOREFAIL;
    }
    return m_AppDb.EndTransaction(ctx) == 0 ? LDB_OK : LDB_STOREFAIL;
}

// Adds the row without starting a transaction. With ownLock at 0 the caller must already hold the
// write lock on the spread rows, since none is taken here.
int CRDMDB::AddSpdOrdTrdLDB(const ldb_spd_order_info* row, int16_t index, int ownLock) {
    m_AppDb.TraceCall("AddSpdOrdTrdLDB");
    if (row == nullptr) return LDB_STOREFAIL;
    DB_CONTEXT* ctx = GetDBContext(index);
    if (ownLock && m_AppDb.LockRecordType(kSpreadType, ctx->number, "w", ctx) != 0) return LDB_LOCKFAIL;
    const int16_t flag = m_AppDb.FillNewRecord(kSpreadType, ctx->number, row, ctx);
    // Released before the result is judged, so a failed add does not leave the record type locked.
    if (ownLock) m_AppDb.FreeRecordType(kSpreadType, ctx->number, ctx);
    return flag == 0 ? LDB_OK : LDB_STOREFAIL;
}

// Asks for the row with exactly this key; no neighbouring row is accepted in its place.
int CRDMDB::GetOrderInfo_SPD(ldb_spd_order_key key, ldb_spd_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetOrderInfo_SPD");
    return ReadFamilyRow(index, kSpreadType, kKeySpreadNumber, &key, row, OrderRead::Exact, true);
}

int CRDMDB::AddAuctionOrderTradeRecord(const ldb_auction_order_info* row, int16_t index) {
    m_AppDb.TraceCall("AddAuctionOrderTradeRecord");
    if (row == nullptr) return LDB_STOREFAIL;
    const ldb_auction_order_info copy = *row;
    return AddRowCommitted(index, kAuctionType, &copy);
}

// Passes ownLock on to AddRowUnderLock, the auction counterpart of AddSpdOrdTrdLDB. A null row
// gives 1.
int CRDMDB::AddAuctionOrdConOutLDB(const ldb_auction_order_info* row, int16_t index, int ownLock) {
    m_AppDb.TraceCall("AddAuctionOrdConOutLDB");
    if (row == nullptr) return 1;
    return AddRowUnderLock(index, kAuctionType, row, ownLock);
}

int CRDMDB::AddAuctionOrderInfoLDB(int16_t index, int /*unused1*/, int /*unused2*/,
                                   const ldb_auction_order_info* row) {
    m_AppDb.TraceCall("AddAuctionOrderInfoLDB");
    if (row == nullptr) return 1;
    return AddRowInTransaction(index, kAuctionType, row);
}

int CRDMDB::GetAuctionOrderTradeInfo(LdbAuctionOrderList& rows, int16_t index) {
    m_AppDb.TraceCall("GetAuctionOrderTradeInfo");
    return ReadAllRows(index, kAuctionType, rows);
}

int CRDMDB::ReadAuctionOrderTradeIndexA(ldb_order_key_a key, ldb_auction_order_info* row, int16_t index) {
    m_AppDb.TraceCall("ReadAuctionOrderTradeIndexA");
    if (row == nullptr) return LDB_ABSENT;
    return ReadByKey(index, kAuctionType, kKeyAuctionOrderNumber, &key, row);
}

// The template argument names the key structure that belongs to the key number: ldb_order_key_a
// for auction rows, ldb_spd_order_key for spread rows. The two must be changed together.
int CRDMDB::RecordNewAuctionOrderState(const ldb_auction_order_info* next, int16_t index) {
    m_AppDb.TraceCall("RecordNewAuctionOrderState");
    return DemoteLatestAndAdd<ldb_order_key_a>(index, kAuctionType, kKeyAuctionOrderNumber, next);
}

int CRDMDB::RecordNewSpreadOrderState(const ldb_spd_order_info* next, int16_t index) {
    m_AppDb.TraceCall("RecordNewSpreadOrderState");
    return DemoteLatestAndAdd<ldb_spd_order_key>(index, kSpreadType, kKeySpreadNumber, next);
}

// The key structure and key number are paired as in RecordNewAuctionOrderState, so the history is
// searched by the same index that new states are recorded under.
int CRDMDB::ReadAuctionOrderHistory(double orderNumber, std::vector<ldb_auction_order_info>& rows, int16_t index) {
    m_AppDb.TraceCall("ReadAuctionOrderHistory");
    return ReadRowsOfOrder<ldb_order_key_a>(index, kAuctionType, kKeyAuctionOrderNumber, orderNumber, rows);
}

int CRDMDB::ReadSpreadOrderHistory(double orderNumber, std::vector<ldb_spd_order_info>& rows, int16_t index) {
    m_AppDb.TraceCall("ReadSpreadOrderHistory");
    return ReadRowsOfOrder<ldb_spd_order_key>(index, kSpreadType, kKeySpreadNumber, orderNumber, rows);
}

// Reads database index 1 and appends to rows without clearing it, so a caller that wants a fresh
// list must pass an empty one. The result is the lock's own code if locking fails, 1 if there is
// no first row, and otherwise the code from releasing the lock.
int CRDMDB::GetAllAuctionData(std::vector<ldb_auction_order_info>& rows) {
    m_AppDb.TraceCall("GetAllAuctionData");
    DB_CONTEXT* ctx = GetDBContext(1);
    const int16_t lockFlag = m_AppDb.LockRecordType(kAuctionType, ctx->number, "r", ctx);
    if (lockFlag != 0) return lockFlag;
    ldb_auction_order_info row{};
    int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyAuctionKindNumber, &row, ctx);
    if (flag != 0) {
        // The lock is taken by hand here and not through CReadLock, so each return after it must
        // free it.
        m_AppDb.FreeRecordType(kAuctionType, ctx->number, ctx);
        return 1;
    }
    // Any nonzero flag ends the walk, and the rows gathered up to then stay in the list.
    for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, kKeyAuctionKindNumber, &row, ctx)) rows.push_back(row);
    return m_AppDb.FreeRecordType(kAuctionType, ctx->number, ctx);
}

// Replaces the content of records. A refused lock and an empty table both give LDB_ABSENT.
int CRDMDB::GetAllBuyBackRecs(std::vector<ldb_buyback_info>& records) {
    m_AppDb.TraceCall("GetAllBuyBackRecs");
    records.clear();
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, ldbrec::kBuyBack);
    if (!lock.Granted()) return LDB_ABSENT;
    ldb_buyback_info rec{};
    int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyBuyBack, &rec, ctx);
    for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, kKeyBuyBack, &rec, ctx)) records.push_back(rec);
    return records.empty() ? LDB_ABSENT : LDB_OK;
}

// Reduces every failure, a refused lock included, to LDB_ABSENT. The key value is taken from the
// record itself, so key and stored row cannot disagree.
int CRDMDB::UpdateBuyBackLDB(ldb_buyback_info rec) {
    m_AppDb.TraceCall("UpdateBuyBackLDB");
    // One record per token: a later entry replaces the one there.
    const int rc = WriteByKey(LDB_COMMON, ldbrec::kBuyBack, kKeyBuyBack, &rec.iBuyBackNo, &rec, LDB_ABSENT);
    return rc == LDB_OK ? LDB_OK : LDB_ABSENT;
}
