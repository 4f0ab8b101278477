// The trade rows of the derivatives market: a confirmation (2222), its cancellation (2282), its
// modification (2287) and their refusals (2286, 2288), for the regular books (record type 10008)
// and the auction book (10022). A confirmation or a change that supersedes an earlier row writes
// every row of it in one transaction under the table's write lock: both or none. What a stored
// row changes in the dealer's traded totals goes back to the helper in STORED_TRADE, measured as
// the logon's rebuild measures it (the latest trade rows' quantities), so the two always agree.
#include <string>
#include <type_traits>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "net/fomessage_fields.h"
#include "orders/localrowstore.h"
#include "orders/othosthelperfo.h"

namespace {

constexpr int16_t kMarketFO = CLocalRowStore::kIndex;
constexpr int kTradeAlreadyStored = 1;

// Row kinds (iOrderTradeStatus) and latest flags (iLatestStatus) of trade rows.
constexpr int16_t kKindOrderConfirmed = 1;
constexpr int16_t kKindOrderModified = 2;
constexpr int16_t kKindOrderTraded = 3;
constexpr int16_t kKindTrade = 11;
constexpr int16_t kKindTradeModified = 12;
constexpr int16_t kKindTradeCancelled = 13;
constexpr int16_t kKindModRejected = 15;
constexpr int16_t kKindCxlRejected = 16;
constexpr int16_t kLatestOrder = 1;
constexpr int16_t kLatestTrade = 2;
constexpr int16_t kSuperseded = 0;
// Where the trade came from (iTradeIndicator): an order of the local book, or one the terminal
// holds no row of (entered elsewhere, or a leg of a spread).
constexpr int16_t kFromLocalOrder = 1;
constexpr int16_t kFromElsewhere = 2;

// Trade record fields (header included).
constexpr size_t kFillNumberAt = 96;
constexpr size_t kActivityTimeAt = 114;
constexpr size_t kNewQuantityAt = 168;

// The database calls of one row family.
template <typename Row>
struct Family;

template <>
struct Family<ldb_order_info> {
    static constexpr int kType = ldbrec::kOrder;
    static constexpr const char* kName = "Trade row";
    static void Convert(COTHostHelperFO& h, const uint8_t* msg, ldb_order_info* row) { h.ConvertTradeRecord(msg, row); }
    static int ReadHeld(CRazeVuroDB& db, const ldb_order_key_a& key, ldb_order_info* row) {
        return db.ReadOrderTradeIndexB(&key, row, kMarketFO, 0);
    }
    static int RewriteHeld(CRazeVuroDB& db, const ldb_order_key_a& key, const ldb_order_info& row) {
        return db.RewriteOrdTrdLDB_Ptr_sIndexB(&key, &row, kMarketFO, 0);
    }
    static int AddHeld(CRazeVuroDB& db, const ldb_order_info& row) { return db.AddOrdConOutLDB(&row, kMarketFO, 0); }
    static int AddAlone(CRazeVuroDB& db, const ldb_order_info& row) { return db.AddOrderTradeRecord(&row, kMarketFO); }
    static int FindTrade(CRazeVuroDB& db, const ldb_order_key_a& key, ldb_order_info* row) {
        return db.ReadTradeIndexB(kMarketFO, key, row);
    }
    static int ApplyFill(COTHostHelperFO& h, ldb_order_info* trade, ldb_order_info* order) {
        return h.ApplyFillToOrderRow(*trade, order);
    }
};

template <>
struct Family<ldb_auction_order_info> {
    static constexpr int kType = ldbrec::kAuctionOrder;
    static constexpr const char* kName = "Auction trade row";
    static void Convert(COTHostHelperFO& h, const uint8_t* msg, ldb_auction_order_info* row) {
        h.ConvertAuctionTradeRecord(msg, row);
    }
    static int ReadHeld(CRazeVuroDB& db, const ldb_order_key_a& key, ldb_auction_order_info* row) {
        return db.ReadAuctionOrderTradeIndexB(&key, row, kMarketFO, 0);
    }
    static int RewriteHeld(CRazeVuroDB& db, const ldb_order_key_a& key, const ldb_auction_order_info& row) {
        return db.RewriteAuctionOrdTrdLDB(&key, &row, kMarketFO, 0);
    }
    static int AddHeld(CRazeVuroDB& db, const ldb_auction_order_info& row) {
        return db.AddAuctionOrdConOutLDB(&row, kMarketFO, 0);
    }
    static int AddAlone(CRazeVuroDB& db, const ldb_auction_order_info& row) {
        return db.AddAuctionOrderTradeRecord(&row, kMarketFO);
    }
    static int FindTrade(CRazeVuroDB& db, const ldb_order_key_a& key, ldb_auction_order_info* row) {
        return db.ReadAuctionTradeIndexB(kMarketFO, key, row);
    }
    static int ApplyFill(COTHostHelperFO& h, ldb_auction_order_info* trade, ldb_auction_order_info* order) {
        return h.ApplyAuctionFillToOrderRow(trade, order);
    }
};

// A write transaction on one table of the derivatives market's database, aborted unless committed.
class CWriteTransaction {
public:
    CWriteTransaction(CRazeVuroDB& db, int rectype) : m_db(db) {
        m_db.BeginTransaction(kMarketFO);
        m_bOpen = m_db.LDBRecLock(rectype, "w", kMarketFO) == 0;
        if (!m_bOpen) m_db.AbortTransaction(kMarketFO);
    }
    ~CWriteTransaction() { Abort(); }
    CWriteTransaction(const CWriteTransaction&) = delete;
    CWriteTransaction& operator=(const CWriteTransaction&) = delete;

    bool Locked() const { return m_bOpen; }
    bool Commit() {
        if (!m_bOpen) return false;
        m_bOpen = false;
        return m_db.EndTransaction(kMarketFO) == 0;
    }
    void Abort() {
        if (m_bOpen) m_db.AbortTransaction(kMarketFO);
        m_bOpen = false;
    }

private:
    CRazeVuroDB& m_db;
    bool m_bOpen = false;
};

ldb_order_key_a KeyOf(double orderNumber, int16_t latest, int32_t activityTime, int32_t fillNumber) {
    ldb_order_key_a key{};
    key.dOrderNumber = orderNumber;
    key.iLatestStatus = latest;
    key.lActivityTime = activityTime;
    key.lFillNumber = fillNumber;
    return key;
}

template <typename Row>
ldb_order_key_a KeyOf(const Row& row) {
    return KeyOf(row.dOrderNumber, row.iLatestStatus, row.lActivityTime, row.lFillNumber);
}

// An order row still open on the host's book: entered, modified or partly traded.
template <typename Row>
bool IsOpen(const Row& order) {
    return order.iOrderTradeStatus == kKindOrderConfirmed || order.iOrderTradeStatus == kKindOrderModified ||
           order.iOrderTradeStatus == kKindOrderTraded;
}

// Logs a row left unstored, with enough to find the trade again. The trade line still goes out.
int NotStored(const char* what, const uint8_t* msg, const std::string& why, int status) {
    CUtility::LogApplicationError(std::string(what) + " of transaction " + std::to_string(HostI16(msg, 10)) +
                                  ", fill " + std::to_string(WireI32(msg, kFillNumberAt)) + " not stored: " + why);
    return status;
}

// A row's text field up to its NUL, trailing blanks cut.
template <size_t N>
std::string Trimmed(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    while (n > 0 && field[n - 1] == ' ') --n;
    return std::string(field, n);
}

// The pro/client word of a trade whose order has no row here: an own-account trade carries the
// member's broker id as its account (2, proprietary); any other account is a client's (1).
template <typename Row>
int16_t ProClientOfTexts(const Row& trade) {
    return Trimmed(trade.cAccountNumber) == Trimmed(trade.cBrokerId) ? 2 : 1;
}

// The quantity a row adds to the totals of its side; a change of the totals is the difference.
template <typename Row>
void Count(const Row& row, double quantity, STORED_TRADE* traded) {
    if (traded == nullptr) return;
    traded->lToken = COTHostHelperFO::TradedToken(row);
    if (traded->lToken == 0) return;  // the security master does not hold it: the watches cannot show it
    (row.iBuySell == 1 ? traded->dBought : traded->dSold) = quantity;
}

// 2222: the trade row (kind 11, latest) and, when the order is held locally, the order's row
// superseded by its new state with the fill taken off; all of it or nothing.
template <typename Row>
int StoreConfirmation(COTHostHelperFO& helper, CRazeVuroDB& db, const uint8_t* msg, STORED_TRADE* traded) {
    using F = Family<Row>;
    Row trade{};
    F::Convert(helper, msg, &trade);
    const int duplicate = COTHostHelperFO::CheckDuplicateTradeRow(trade);
    if (duplicate == 1) return kTradeAlreadyStored;
    if (duplicate != 0) return NotStored(F::kName, msg, "the search for an earlier copy was refused", duplicate);
    trade.iOrderTradeStatus = kKindTrade;
    trade.iLatestStatus = kLatestTrade;

    bool ownOrder = false;
    bool closedOrder = false;
    {
        CWriteTransaction transaction(db, F::kType);
        if (!transaction.Locked()) return NotStored(F::kName, msg, "the order table's write lock was refused", LDB_LOCKFAIL);
        const ldb_order_key_a orderKey = KeyOf(trade.dOrderNumber, kLatestOrder, 0, 0);
        Row order{};
        bool stored = true;
        if (F::ReadHeld(db, orderKey, &order) == LDB_OK) {
            ownOrder = true;
            // Only an open order takes the fill: a trade heard after the order was cancelled or
            // refused leaves that row as it is.
            if (IsOpen(order)) {
                Row earlier = order;
                earlier.iLatestStatus = kSuperseded;
                stored = F::RewriteHeld(db, orderKey, earlier) == LDB_OK && F::ApplyFill(helper, &trade, &order) == LDB_OK;
            } else {
                closedOrder = true;
            }
        }
        trade.iTradeIndicator = ownOrder ? kFromLocalOrder : kFromElsewhere;
        // Without the order (nor a spread's row) nothing gave the word: a trade of 0 would count
        // under no selection of the net position and bear no cost in the portfolio monitor.
        if (!ownOrder && trade.iProClient == 0) trade.iProClient = ProClientOfTexts(trade);
        stored = stored && F::AddHeld(db, trade) == LDB_OK;
        if (!(stored && transaction.Commit())) {
            transaction.Abort();
            // An order row that cannot take the fill (more than it has left) stays as it was; the
            // trade itself is still the dealer's and is kept.
            if (!ownOrder || F::AddAlone(db, trade) != LDB_OK) return NotStored(F::kName, msg, "a write failed", LDB_STOREFAIL);
            NotStored("Order row of a trade", msg, "the order's row could not take the fill; the trade is kept alone", 0);
        }
    }
    if (closedOrder)
        NotStored("Order row of a trade", msg, "the order is no longer open; the trade is kept alone", 0);
    if constexpr (std::is_same_v<Row, ldb_order_info>) {
        // A trade of a spread or combination leg fills the spread row instead.
        if (!ownOrder) {
            int16_t legs = 0;
            const int spread = helper.ApplyFillToSpreadRow(trade, &legs);
            if (spread != LDB_OK && spread != LDB_ABSENT)
                NotStored("Spread row of a trade", msg, "status " + std::to_string(spread), spread);
        }
    }
    Count(trade, trade.lFillQty, traded);
    return LDB_OK;
}

// 2282, 2287: the latest row of the trade superseded by the new one, together. 2286, 2288: a
// refusal row added beside the trade row, which stays the latest. A trade without its row stores
// nothing.
template <typename Row>
int StoreTradeChange(TradeRowKind kind, COTHostHelperFO& helper, CRazeVuroDB& db, const uint8_t* msg,
                     STORED_TRADE* traded) {
    using F = Family<Row>;
    Row row{};
    F::Convert(helper, msg, &row);
    const int32_t fill = WireI32(msg, kFillNumberAt);
    Row earlier{};
    const int found = F::FindTrade(db, KeyOf(row.dOrderNumber, kLatestTrade, WireI32(msg, kActivityTimeAt), fill), &earlier);
    if (found != LDB_OK || earlier.iLatestStatus != kLatestTrade || earlier.lFillNumber != fill ||
        CUtility::CompareDecimals(earlier.dOrderNumber, row.dOrderNumber) != 0)
        return NotStored(F::kName, msg, "the trade has no local row", LDB_ABSENT);

    if (kind == TradeRowKind::CancelRejected || kind == TradeRowKind::ModRejected) {
        row.iOrderTradeStatus = kind == TradeRowKind::CancelRejected ? kKindCxlRejected : kKindModRejected;
        const int status = F::AddAlone(db, row);
        return status == LDB_OK ? LDB_OK : NotStored(F::kName, msg, "a write failed", status);
    }
    // A cancellation heard again finds the cancelled row: nothing more to store or take off.
    if (earlier.iOrderTradeStatus == kKindTradeCancelled) return kTradeAlreadyStored;

    row.iLatestStatus = kLatestTrade;
    row.iTradeIndicator = earlier.iTradeIndicator == kFromLocalOrder ? kFromLocalOrder : kFromElsewhere;
    row.lActivityTime = earlier.lActivityTime;  // the trade keeps its key through its history
    row.iProClient = earlier.iProClient;        // the trade's word, not its order's (it may have none)
    if (kind == TradeRowKind::Cancelled) {
        row.iOrderTradeStatus = kKindTradeCancelled;
    } else {
        row.iOrderTradeStatus = kKindTradeModified;
        row.lFillQty = WireI32(msg, kNewQuantityAt);
    }
    {
        CWriteTransaction transaction(db, F::kType);
        if (!transaction.Locked()) return NotStored(F::kName, msg, "the order table's write lock was refused", LDB_LOCKFAIL);
        const ldb_order_key_a key = KeyOf(earlier);
        Row held{};
        bool stored = F::ReadHeld(db, key, &held) == LDB_OK;
        held.iLatestStatus = kSuperseded;
        stored = stored && F::RewriteHeld(db, key, held) == LDB_OK && F::AddHeld(db, row) == LDB_OK;
        if (!(stored && transaction.Commit())) return NotStored(F::kName, msg, "a write failed", LDB_STOREFAIL);
    }
    // The totals count the latest row's quantity: a cancellation takes the trade's off, a
    // modification moves them by the difference.
    const double now = kind == TradeRowKind::Cancelled ? 0.0 : row.lFillQty;
    Count(earlier, now - earlier.lFillQty, traded);
    return LDB_OK;
}

template <typename Row>
int StoreTrade(TradeRowKind kind, COTHostHelperFO& helper, CRazeVuroDB& db, const uint8_t* msg, STORED_TRADE* traded) {
    if (kind == TradeRowKind::Confirmed) return StoreConfirmation<Row>(helper, db, msg, traded);
    return StoreTradeChange<Row>(kind, helper, db, msg, traded);
}

}  // namespace

int CLocalRowStore::StoreTradeRow(TradeRowKind kind, bool auction, const uint8_t* msg, STORED_TRADE* traded) {
    if (msg == nullptr) return kRowNotStored;
    CRazeVuroDB* db = Database();
    if (db == nullptr) return NotStored("Trade row", msg, "no local database", kRowNotStored);
    return auction ? StoreTrade<ldb_auction_order_info>(kind, m_Helper, *db, msg, traded)
                   : StoreTrade<ldb_order_info>(kind, m_Helper, *db, msg, traded);
}
