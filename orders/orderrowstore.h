// Where the host order helper writes the local order, trade, spread and give-up rows of a host
// response. The helper chooses the row by the response; the store turns the response into the
// row and writes it (the latest-state rule in one transaction, as CRDMDB::RecordNewOrderState,
// RecordNewAuctionOrderState, RecordNewSpreadOrderState and AddTradeRecordUpdatingOrder keep it).
// The store calls none of the helper's handlers or totals (it may use its record converters):
// what the helper must know of a stored trade comes back in the trade's quantities.
//
// Each message is the handler's zero-padded copy (header in host order, body in wire order).
#pragma once

#include <cstdint>

// What a store answers when it wrote nothing (the row is not this terminal's, or cannot be made);
// apart from the database's own refusals (LDB_LOCKFAIL, LDB_STOREFAIL), which a replay may mend.
inline constexpr int kRowNotStored = -10;

// The order rows of a response, by the writer that stores them.
enum class OrderRowKind {
    Confirmed,              // status two blanks, row kind 1
    Modified,               // 2074: "OM", row kind 2, the previous row superseded
    Cancelled,              // 2075: "OC", row kind 5
    SystemCancelled,        // 9002: "OC", row kind 5
    Rejected,               // 2042, row kind 6
    CancelRejected,         // 2072, row kind 6
    QuickCancel,            // 2231, row kind 6
    RejectedRequest,        // 2076, row kind 6
    SentToRegularLot,       // 2008
    AuctionBlank,           // auction rows (type 10022) from here on
    Auction2231,
    Auction2077,
    Auction2078,
    AuctionCancelled,       // "OC"
    AuctionCancelRejected,
    AuctionSystemCancelled, // "OC"
};

enum class TradeRowKind {
    Confirmed,       // 2222
    Cancelled,       // 2282, row kind 13
    CancelRejected,  // 2286, row kind 16
    Modified,        // 2287, row kind 12
    ModRejected,     // 2288, row kind 15
};

enum class SpreadRowKind { Confirmed, Modified, Cancelled, SystemCancelled, Rejected, ModRejected };

enum class GiveUpRowKind { RowA, RowB, Prices, For4509, For4508 };

// What a stored trade row changes in the traded-quantity totals of its token: a confirmation
// adds its quantity, a cancellation takes the trade's off, a modification moves the totals by the
// difference (so the totals stay what the logon's rebuild from the latest rows makes them).
struct STORED_TRADE {
    int32_t lToken = 0;
    double dBought = 0;
    double dSold = 0;
};

class IOrderRowStore {
public:
    virtual ~IOrderRowStore() = default;
    // Database status: 0 stored, or heard before (a replayed message finds its row in the order's
    // history and adds nothing); kRowNotStored when nothing was written.
    virtual int StoreOrderRow(OrderRowKind kind, const uint8_t* msg) = 0;
    // As StoreOrderRow; a confirmation already stored answers 1 and changes nothing. A trade row
    // stored with 0 fills traded with its change of the totals (the auction book's trades count too).
    virtual int StoreTradeRow(TradeRowKind kind, bool auction, const uint8_t* msg, STORED_TRADE* traded) = 0;
    virtual int StoreSpreadRow(SpreadRowKind kind, const uint8_t* msg) = 0;
    virtual int UpdateGiveUpRows(GiveUpRowKind kind, const uint8_t* msg) = 0;
    // Every outstanding order row (spreads: spread row) marked cancelled ("OC", row kind 5), dated
    // with the outage notice's log time (header offset 4); the outstanding-order windows are told.
    virtual int CancelAllOutstandingRows(bool spreads, const uint8_t* notice) = 0;
};

