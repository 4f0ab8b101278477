// The store of the local order, trade, spread and give-up rows in the derivatives market's own
// database: each host response becomes its row, and the row it replaces stops being the latest,
// in one transaction. The order rows live in localrowstore.cpp, the trade rows (and what they
// tell the traded-quantity totals) in localrowstore_trades.cpp.
//
// The store runs on the order and trade message thread (3) with that thread's database context.
// It reads the responses with the helper's converters and calls none of its handlers.
#pragma once

#include <cstdint>

#include "orders/orderrowstore.h"

class COTHostHelperFO;
class CRazeVuroDB;
struct ldb_order_info;

class CLocalRowStore : public IOrderRowStore {
public:
    // helper: the owner, whose converters turn a response into its row.
    explicit CLocalRowStore(COTHostHelperFO& helper) : m_Helper(helper) {}

    int StoreOrderRow(OrderRowKind kind, const uint8_t* msg) override;
    int StoreTradeRow(TradeRowKind kind, bool auction, const uint8_t* msg, STORED_TRADE* traded) override;
    int StoreSpreadRow(SpreadRowKind kind, const uint8_t* msg) override;
    int UpdateGiveUpRows(GiveUpRowKind kind, const uint8_t* msg) override;
    int CancelAllOutstandingRows(bool spreads, const uint8_t* notice) override;

    // ---- shared by the order and trade rows ----
    // The derivatives market's database index.
    static constexpr int16_t kIndex = 1;
    // The database, or null before the logon opened it.
    static CRazeVuroDB* Database();
    // The response (order layout) is the session user's own order (user id at 168), or the
    // session's member category (3, 4) sees every order of the member.
    static bool StoresOrderOf(const uint8_t* msg);
    // The token of a row's contract in the security master; 0 when the master does not hold it.
    static int32_t ContractToken(const ldb_order_info& row);

private:
    int StoreRegularRow(OrderRowKind kind, const uint8_t* msg, CRazeVuroDB& db);
    int StoreAuctionRow(OrderRowKind kind, const uint8_t* msg, CRazeVuroDB& db);
    int UpdateGiveUpTradeRows(bool auction, const uint8_t* msg, CRazeVuroDB& db);
    int CancelOutstandingOrderRows(const uint8_t* notice, CRazeVuroDB& db);
    int CancelOutstandingSpreadRows(const uint8_t* notice, CRazeVuroDB& db);

    COTHostHelperFO& m_Helper;
};
