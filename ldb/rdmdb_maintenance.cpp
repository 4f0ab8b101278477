// Operations that change two records at once: a trade stored with the order it fills, an
// auction order updated with its new record, a security and the open orders of its contract.
// Each runs in one transaction (one per database touched) and keeps either all of its changes or
// none, so no order is ever left demoted without the trade that filled it.
#include <cstring>

#include "core/clamp32.h"
#include "ldb/fieldtext.h"
#include "ldb/rdmdb.h"

namespace {

constexpr int kKeyOrderA = 8065;
constexpr int kKeyAuctionA = 22063;
constexpr int kKeyOrderContract = 8068;
constexpr int kKeySecurityToken = 2064;

constexpr int kTradeCancelledMarket0 = 16535;
constexpr int kTradeCancelledMarket1 = 16677;

ldb_order_key_a KeyA(double orderNumber, int16_t latestStatus, int32_t activityTime, int32_t fillNumber) {
    ldb_order_key_a key{};
    key.dOrderNumber = orderNumber;
    key.iLatestStatus = latestStatus;
    key.lActivityTime = activityTime;
    key.lFillNumber = fillNumber;
    return key;
}

}  // namespace

// The order of the key is read; a status of 1 (or, for the code of the market's trade that closes
// the order, 1 or 3) makes it an earlier row, the closing code also status 6; the trade is
// created whether or not the order was found. True when every store succeeded.
template <typename Row>
static bool AddTradeUpdatingOrder(CRDMAppDatabase& app, DB_CONTEXT* ctx, int rectype, int field, const Row* trade,
                                  const ldb_order_key_a& key, int transactionCode, int16_t market) {
    Row order{};
    bool stored = true;
    if (app.FindKeyAndRead(ctx->number, field, &key, &order, ctx) == 0) {
        const bool closing = (transactionCode == kTradeCancelledMarket0 && market == 0) ||
                             (transactionCode == kTradeCancelledMarket1 && market == 1);
        const int16_t status = order.iOrderTradeStatus;
        if (closing && (status == 1 || status == 3)) {
            order.iLatestStatus = 0;
            order.iOrderTradeStatus = 6;
            stored = app.WriteRecord(ctx->number, &order, ctx) == 0;
        } else if (status == 1) {
            order.iLatestStatus = 0;
            stored = app.WriteRecord(ctx->number, &order, ctx) == 0;
        }
    }
    Row added = *trade;
    // An order left the latest (traded in part, a code that does not close it) keeps its one
    // latest row: the refusal is added beside it.
    if (order.iLatestStatus == 1 && added.iLatestStatus == 1 && order.dOrderNumber == added.dOrderNumber)
        added.iLatestStatus = 0;
    return stored && app.FillNewRecord(rectype, ctx->number, &added, ctx) == 0;
}

int CRDMDB::AddTradeRecordUpdatingOrder(const ldb_order_info* trade, double orderNumber, int16_t latestStatus,
                                        int32_t activityTime, int32_t fillNumber, int /*unused*/, int transactionCode,
                                        int16_t index) {
    m_AppDb.TraceCall("AddTradeRecordUpdatingOrder");
    if (trade == nullptr) return LDB_STOREFAIL;
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kOrder);
    if (ctx == nullptr) return LDB_STOREFAIL;
    const bool stored = AddTradeUpdatingOrder(m_AppDb, ctx, ldbrec::kOrder, kKeyOrderA, trade,
                                              KeyA(orderNumber, latestStatus, activityTime, fillNumber),
                                              transactionCode, index);
    return FinishWrite(ctx, stored) ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::AddAuctionTradeRecordUpdatingOrder(const ldb_auction_order_info* trade, double orderNumber,
                                               int16_t latestStatus, int32_t activityTime, int32_t fillNumber,
                                               int /*unused*/, int transactionCode, int16_t index) {
    m_AppDb.TraceCall("AddAuctionTradeRecordUpdatingOrder");
    if (trade == nullptr) return LDB_STOREFAIL;
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kAuctionOrder);
    if (ctx == nullptr) return LDB_STOREFAIL;
    const bool stored = AddTradeUpdatingOrder(m_AppDb, ctx, ldbrec::kAuctionOrder, kKeyAuctionA, trade,
                                              KeyA(orderNumber, latestStatus, activityTime, fillNumber),
                                              transactionCode, index);
    return FinishWrite(ctx, stored) ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::UpdateAuctionOrderAndAddTrade(const ldb_auction_order_info* next, const ldb_auction_order_info* source,
                                          double orderNumber, int16_t latestStatus, int32_t activityTime,
                                          int32_t fillNumber, int /*unused*/, int copyAll, int16_t index) {
    m_AppDb.TraceCall("UpdateAuctionOrderAndAddTrade");
    if (next == nullptr || source == nullptr) return LDB_STOREFAIL;
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kAuctionOrder);
    if (ctx == nullptr) return LDB_STOREFAIL;
    const ldb_order_key_a key = KeyA(orderNumber, latestStatus, activityTime, fillNumber);
    ldb_auction_order_info order{};
    if (m_AppDb.FindKeyAndRead(ctx->number, kKeyAuctionA, &key, &order, ctx) != 0) {
        m_AppDb.EndTransaction(ctx);
        return LDB_STOREFAIL;
    }
    order.iLatestStatus = source->iLatestStatus;
    if (copyAll) {
        order.iOrderTradeStatus = source->iOrderTradeStatus;
        order.lVolume = source->lVolume;
        order.lRejectMark = source->lRejectMark;
    }
    // The new record is created once, with the order's rewrite, or neither stays.
    const ldb_auction_order_info added = *next;
    const bool stored = m_AppDb.WriteRecord(ctx->number, &order, ctx) == 0 &&
                        m_AppDb.FillNewRecord(ldbrec::kAuctionOrder, ctx->number, &added, ctx) == 0;
    return FinishWrite(ctx, stored) ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::UpdateAuctionOrderAndAddTradeB(const ldb_auction_order_info* next, const ldb_auction_order_info* source,
                                           double orderNumber, int16_t latestStatus, int32_t activityTime,
                                           int32_t fillNumber, int unused, int copyAll, int16_t index) {
    return UpdateAuctionOrderAndAddTrade(next, source, orderNumber, latestStatus, activityTime, fillNumber, unused,
                                         copyAll, index);
}

int CRDMDB::UpdateSecurityAndOpenOrders(int32_t token, int32_t firstValue, int16_t secondValue, int32_t price,
                                        int16_t index) {
    m_AppDb.TraceCall("UpdateSecurityAndOpenOrders");
    // The user's database is locked before the common one, as everywhere.
    DB_CONTEXT* own = BeginWriteLocked(index, ldbrec::kOrder);
    if (own == nullptr) return LDB_LOCKFAIL;
    DB_CONTEXT* common = BeginWriteLocked(LDB_COMMON, ldbrec::kSecurity);
    if (common == nullptr) {
        m_AppDb.AbortTransaction(own);
        return LDB_LOCKFAIL;
    }
    bool stored = true;
    ldb_security_info sec{};
    if (m_AppDb.FindKeyAndRead(common->number, kKeySecurityToken, &token, &sec, common) == 0) {
        sec.MarketTypes[0].iStatus = 2;
        stored = m_AppDb.WriteRecord(common->number, &sec, common) == 0;
    }
    ldb_order_key_g key{};
    std::memcpy(key.cInstrumentName, sec.cInstrumentName, sizeof key.cInstrumentName);
    std::memcpy(key.cSymbol, sec.cSymbol, sizeof key.cSymbol);
    std::memcpy(key.cSeries, sec.cSeries, sizeof key.cSeries);
    key.lExpiryDate = sec.lExpiryDate;
    key.lStrikePrice = sec.lStrikePrice;
    std::memcpy(key.cOptionType, sec.cOptionType, sizeof key.cOptionType);
    key.iCALevel = sec.iCALevel;
    key.iMarketType = static_cast<int16_t>(static_cast<uint32_t>(firstValue) >> 16);
    key.iLatestStatus = secondValue;
    ldb_order_info row{};
    for (int16_t flag = m_AppDb.FindKeyOrNextAndRead(own->number, kKeyOrderContract, &key, &row, own);
         stored && flag == 0 && row.iLatestStatus < 2 && row.iMarketType < 2 &&
         ldbtext::SameText(row.cSymbol, sec.cSymbol);
         flag = m_AppDb.ReadNextKey(own->number, kKeyOrderContract, &row, own)) {
        if (row.cTermsCharC != '1') continue;
        row.cTermsCharC = '0';
        row.lPrice = row.iBuySell == 1 ? clamp32::Negated(price) : price;
        stored = m_AppDb.WriteRecord(own->number, &row, own) == 0;
    }
    // The security is committed first: when it fails the orders are not kept either, and when the
    // orders fail after it, a retry finds the status already set and the orders still to change
    // (each step is the same when done again).
    const bool securityKept = FinishWrite(common, stored);
    const bool ordersKept = FinishWrite(own, securityKept);
    return ordersKept && securityKept ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::AddPasswordRecord(const char* password, int16_t index) {
    m_AppDb.TraceCall("AddPasswordRecord");
    // The record keeps the password's check value, never its text. Every reader takes the first
    // status record: an existing one gets the new check value, so that there is never a second.
    ldb_user_status_info fresh{};
    SetPasswordCheck(fresh, password != nullptr ? password : "");
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kUserStatus);
    if (ctx == nullptr) return LDB_ABSENT;
    ldb_user_status_info rec{};
    bool stored;
    if (m_AppDb.ReadFirstRecord(ldbrec::kUserStatus, ctx->number, &rec, ctx) == 0) {
        CopyPasswordCheck(rec, fresh);
        stored = m_AppDb.WriteRecord(ctx->number, &rec, ctx) == 0;
    } else {
        stored = m_AppDb.FillNewRecord(ldbrec::kUserStatus, ctx->number, &fresh, ctx) == 0;
    }
    return FinishWrite(ctx, stored) ? LDB_OK : LDB_ABSENT;
}
