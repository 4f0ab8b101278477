// The store of the local order, trade, spread and give-up rows in the derivatives market's own
// database: each host response becomes its row, and the row it replaces stops being the latest,
// in one transaction. The order rows live in localrowstore.cpp, the trade rows (and what they
// tell the traded-quantity totals) in localrowstore_trades.cpp.
#pragma once

#include "orders/orderrowstore.h"

class CLocalRowStore : public IOrderRowStore {
public:
    int StoreOrderRow(OrderRowKind kind, const uint8_t* msg) override;
    int StoreTradeRow(TradeRowKind kind, bool auction, const uint8_t* msg, STORED_TRADE* traded) override;
    int StoreSpreadRow(SpreadRowKind kind, const uint8_t* msg) override;
    int UpdateGiveUpRows(GiveUpRowKind kind, const uint8_t* msg) override;
    int CancelAllOutstandingRows(bool spreads) override;
};
