// The host's order books: one book per contract token that holds the regular-lot and
// special-terms orders (and stop-loss orders once triggered), with waiting stop-loss and
// market-if-touched orders beside it; odd-lot orders in a book of their own; negotiated orders
// that trade only against their named counter party; auction orders confirmed and held.
// Orders meet by price, then time. Bytes in, messages out: the books take requests as the
// terminal sends them (316 bytes, numbers big-endian, the terms word in machine order) and answer
// with the host's messages, each addressed to the user whose order it concerns; sending them is
// the host's business (testhost_orders.cpp). Not thread-safe: the host calls it under its lock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testhost/testhost.h"
#include "wire/orderrequest.h"

namespace testhost {

struct ContractLine;

inline constexpr int16_t kTradeLength = 296;

// The trade record (2222, and the stop-loss trigger 2212 in the same layout): offsets from the
// start of the message.
namespace host_trade {
inline constexpr size_t kOrderNumber = 40;     // double
inline constexpr size_t kBrokerId = 48;        // 5 characters
inline constexpr size_t kModifier = 53;
inline constexpr size_t kUserId = 54;
inline constexpr size_t kAccount = 58;         // 10 characters
inline constexpr size_t kSide = 68;            // 16 bits
inline constexpr size_t kVolume = 70;
inline constexpr size_t kDisclosedVol = 74;
inline constexpr size_t kRemaining = 78;
inline constexpr size_t kDisclosedRemaining = 82;
inline constexpr size_t kOrderPrice = 86;
inline constexpr size_t kFlags = 90;           // the terms word, machine order
inline constexpr size_t kGoodTill = 92;
inline constexpr size_t kFillNumber = 96;
inline constexpr size_t kFillQty = 100;
inline constexpr size_t kFillPrice = 104;
inline constexpr size_t kVolFilledToday = 108;
inline constexpr size_t kActivityType = 112;   // 2 characters
inline constexpr size_t kActivityTime = 114;
inline constexpr size_t kCounterOrder = 118;   // double
inline constexpr size_t kCounterBroker = 126;  // 5 characters
inline constexpr size_t kInstrument = 136;     // 6 characters
inline constexpr size_t kSymbol = 142;         // 10 characters
inline constexpr size_t kExpiry = 152;
inline constexpr size_t kStrike = 156;
inline constexpr size_t kOptionType = 160;     // 2 characters
inline constexpr size_t kCALevel = 162;        // 16 bits
inline constexpr size_t kOpenClose = 164;
inline constexpr size_t kBookDigit = 166;      // '1' .. '7'
inline constexpr size_t kParticipant = 182;    // 12 characters
inline constexpr size_t kCoverUncover = 206;
inline constexpr size_t kGiveUp = 208;
inline constexpr size_t kPan = 210;            // 10 characters
inline constexpr size_t kHostReference = 236;  // 8 bytes
}  // namespace host_trade

// An order as a test or a simulated member places it; also what BuildOrderRequest fills.
struct OrderSpec {
    int16_t code = 2000;          // 2000, 2020, 2080, 2006, 2010, 2004; 2040 modify, 2070 cancel
    int16_t book = 1;             // as sent: 1, 2, 3 (stop loss and market-if-touched), 4, 5, 7
    int32_t token = 0;
    int16_t side = 1;             // 1 buy, 2 sell
    int32_t volume = 0;
    int32_t price = 0;            // hundredths; ignored for a market order
    bool market = false;
    int32_t trigger = 0;
    uint16_t flags = orderreq::kFlagDay;
    int32_t disclosed = 0;
    int32_t minFill = 0;
    int32_t goodTill = 0;         // exchange seconds of a date, or a number of days below 1000
    int16_t auction = 0;          // an auction order's (book 7) number: sent in the good-till field
    double orderNumber = 0;       // a modification's or cancellation's order
    int32_t userId = 0;
    std::string brokerId;         // the member, 5 characters
    std::string counterBroker;    // a negotiated order's counter party
    std::string account;
    std::string participant;      // 12 characters; empty: blank
    std::string remarks;          // 24 characters
    char openClose = 'O';         // 'O' or 'C' in either case, or anything else for neither
    int16_t proClient = 0;        // 1 client, 2 proprietary; 0 by the account, as a terminal sends it
    char giveUp = 'P';            // the give-up flag at 219, which the trade carries
    // false: the order was entered at another terminal of its user, so this one hears no 2073
    // of it, only its trades (stored without a local order row).
    bool confirmed = true;
    int32_t sequence = 0;         // the number at 220
    // A modification's or cancellation's view of the order, as its last answer gave them (the
    // host refuses a request made from an older state).
    int32_t lastModified = 0;
    int32_t filledToday = 0;
    // The contract as another member's terminal names it beside the token (empty: blank).
    std::string instrument, symbol, optionType;
    int32_t expiry = 0;
    int32_t strike = 0;
};

// The 316-byte order request of spec, as the terminal lays it out (header in network order).
Bytes BuildOrderRequest(const OrderSpec& spec);
// A 480-byte spread (2100) or combination (2102, 2104) request of up to three legs, each leg as
// its order request would carry it; the spread's price difference in hundredths.
Bytes BuildSpreadRequest(int16_t code, const std::vector<OrderSpec>& legs, int32_t difference);

// A message of the books and the user it goes to.
struct OrderMessage {
    int32_t userId = 0;
    Bytes msg;  // header and body in network order
    int16_t Code() const;
};

// What a simulated member quotes on a contract (COrderBooks::Quote).
struct MarketQuote {
    int32_t token = 0;
    int32_t bid = 0;
    int32_t ask = 0;
    int32_t quantity = 0;
    int depth = 1;
};

// How an order at or above its contract's freeze quantity is handled.
enum class FreezeHandling { Hold, Approve, Reject };

// A refusal the test asks for: the error code (and reason code) of the next requests of a code.
struct OrderRefusal {
    int16_t error = 16000;
    int16_t reason = 0;
    int count = 1;  // requests it applies to; -1 all
    // The host's text at 54 of an inquiry's or quick cancellation's error answer (empty: the
    // host's own text for the error).
    std::string text;
};

// A resting or waiting order, as the host's interface shows it.
struct BookEntry {
    double orderNumber = 0;
    int32_t userId = 0;
    std::string brokerId;
    int32_t token = 0;
    int16_t book = 0;
    int16_t side = 0;
    int32_t price = 0;
    int32_t trigger = 0;
    int32_t remaining = 0;
    int32_t filled = 0;
    bool market = false;
    bool waiting = false;  // a stop order not yet triggered, or held by a freeze
    bool allOrNone = false;
    int32_t minFill = 0;   // the minimum fill quantity; 0 none
};

// One trade between two orders.
struct HostTrade {
    int32_t fillNumber = 0;
    int32_t token = 0;
    int32_t price = 0;
    int32_t quantity = 0;
    double buyOrder = 0;
    double sellOrder = 0;
    int32_t buyUser = 0;
    int32_t sellUser = 0;
    int32_t time = 0;  // exchange seconds
};

// A live order with the record the host shows of it (the order response layout, code 0).
struct LiveOrder {
    BookEntry entry;
    Bytes record;
};

// The trade inquiry answer's layout (1701, 234 bytes): the buyer is the first party, the seller the
// second.
namespace host_trade_inquiry {
inline constexpr int16_t kLength = 234;
inline constexpr size_t kToken = 40;
inline constexpr size_t kInstrument = 44;     // 6 characters
inline constexpr size_t kSymbol = 50;         // 10 characters
inline constexpr size_t kExpiry = 60;
inline constexpr size_t kStrike = 64;
inline constexpr size_t kOptionType = 68;     // 2 characters
inline constexpr size_t kTradeNumber = 72;
inline constexpr size_t kQuantity = 76;
inline constexpr size_t kPrice = 80;
inline constexpr size_t kFirstOpenClose = 85;
inline constexpr size_t kFirstBroker = 90;    // 5 characters
inline constexpr size_t kSecondBroker = 95;   // 5 characters
inline constexpr size_t kUserId = 100;
inline constexpr size_t kSideKind = 104;      // '1' first party, '2' second, '3' both
inline constexpr size_t kSecondOpenClose = 105;
inline constexpr size_t kFirstAccount = 106;  // 10 characters
inline constexpr size_t kSecondAccount = 116;
inline constexpr size_t kFirstParticipant = 126;   // 12 characters
inline constexpr size_t kSecondParticipant = 138;
inline constexpr size_t kFirstPan = 154;      // 10 characters
inline constexpr size_t kSecondPan = 164;
}  // namespace host_trade_inquiry

class COrderBooks {
public:
    // How a user's request is refused before it reaches a book (0: not refused); the request is
    // given for a new order, null otherwise.
    using RefusalCheck = std::function<int16_t(int32_t userId, const Bytes* request)>;

    COrderBooks();
    ~COrderBooks();
    COrderBooks(const COrderBooks&) = delete;
    COrderBooks& operator=(const COrderBooks&) = delete;

    // The contracts (lots, tick, band, freeze, status) orders are checked against; without them
    // any token trades with no checks.
    void SetContracts(const std::vector<ContractLine>& contracts);
    void SetRefusalCheck(RefusalCheck check) { m_refusalCheck = std::move(check); }
    void SetFreezeHandling(FreezeHandling handling) { m_freeze = handling; }
    // The fill number the next trade takes (the ones after it count up from there).
    void SetNextFillNumber(int32_t number) { m_nNextFill = number - 1; }
    // The next requests of code are refused (after their echo) with refusal.
    void ScriptRefusal(int16_t code, const OrderRefusal& refusal);

    // A request of a user (checked for its layout by the caller): its echo, then its outcome and
    // whatever it caused, appended to out.
    void TakeRequest(const Bytes& request, int32_t userId, int32_t now, std::vector<OrderMessage>* out);
    // An order placed on the host's side (no echo); its order number, 0 when refused.
    double Place(const OrderSpec& spec, int32_t now, std::vector<OrderMessage>* out);

    // Freeze decisions of the exchange: 2171 and the order's entry, or 2173. False when no such
    // order waits.
    bool ApproveFreeze(double orderNumber, int32_t now, std::vector<OrderMessage>* out);
    bool RejectFreeze(double orderNumber, int32_t now, std::vector<OrderMessage>* out);

    // The end of a trading day: DAY orders go (2075, by the exchange), good-till orders whose
    // date is before nextDay (exchange seconds) or whose last day this was go too; GTC orders
    // and the rest stay.
    void EndDay(int32_t nextDay, int32_t now, std::vector<OrderMessage>* out);

    // Simulated members rest depth orders on each side of every open contract the contracts
    // list (futures and options), at steps of the tick around the base price, and put back
    // each one that trades in full. 0 withdraws them.
    void SetRestingDepth(int depth, int32_t now, std::vector<OrderMessage>* out);
    // A simulated member quotes one contract: depth orders of quantity on each side, a tick apart
    // from bid down and from ask up (levels outside the band left out). Its orders there that no
    // longer fit go and the new ones enter, trading whatever they meet; each one that trades in
    // full is put back, as with the resting depth. Depth 0 withdraws its quotes.
    void Quote(int32_t token, int32_t bid, int32_t ask, int32_t quantity, int depth, int32_t now,
               std::vector<OrderMessage>* out);

    // The legs of a combination order (order-layout requests of the user, one per leg), each
    // filled whole at its price against the books as an immediate all-or-none order under the
    // combination's number: every leg trades (its 2222s to out, true) or nothing changes (false).
    bool FillLegsWhole(const std::vector<Bytes>& legs, double orderNumber, int32_t userId, int32_t now,
                       std::vector<OrderMessage>* out);
    // A trade of two orders kept outside the books (the legs of two spread orders): the fill
    // counted and logged as any other, a 2222 to each side. Each request gives its order's terms
    // (the remaining volume at 128 before the fill).
    void TradeOutsideBooks(const Bytes& buy, double buyNumber, int32_t buyUser, const Bytes& sell, double sellNumber,
                           int32_t sellUser, int32_t quantity, int32_t price, int32_t now, std::vector<OrderMessage>* out);

    // The close of an auction: its held orders (book 7) of the token trade with each other, each in
    // time order meeting the earlier orders of the other side, best price first, at the earlier
    // order's price; a 2222 of book '7' with the auction number to each side. The trades made.
    int CloseAuction(int32_t token, int16_t number, int32_t now, std::vector<OrderMessage>* out);

    std::vector<BookEntry> Orders(int32_t token) const;
    // Every order in the books (waiting stop orders and held auction orders too, not those held by
    // a freeze), with its record.
    std::vector<LiveOrder> LiveOrders(int32_t now) const;
    // The record of a live or frozen order under code, as the host shows it.
    std::optional<LiveOrder> OrderRecord(double orderNumber, int16_t code, int32_t now) const;
    // The last record of an order the host confirmed, live or finished (traded in full, cancelled);
    // finished: 0 live, 1 traded in full, 2 cancelled.
    std::optional<LiveOrder> LastRecord(double orderNumber, int32_t now, int16_t* finished = nullptr) const;
    // The exchange changes a live order's price (a stop-loss order's trigger) in its book: the
    // order's record under code 2012 with the new value. None when no such order lives.
    std::optional<LiveOrder> ChangePrice(double orderNumber, int32_t price, int32_t now);
    // Takes a live order out of its book: its 2075 goes to out. False when no such order lives.
    bool CancelOrder(double orderNumber, int32_t now, std::vector<OrderMessage>* out);
    // The trade inquiry answer of a fill with both parties (code, user and side kind left 0).
    std::optional<Bytes> TradeRecord(int32_t fillNumber) const;
    // The tokens that have a book (odd-lot books under the negated token).
    std::vector<int32_t> BookTokens() const;
    std::optional<BookEntry> FindOrder(double orderNumber) const;
    std::vector<HostTrade> Trades() const { return m_trades; }
    const std::vector<HostTrade>& TradeLog() const { return m_trades; }
    int32_t LastPrice(int32_t token) const;

    static constexpr int32_t kSimulatedUser = 90001;
    static constexpr const char* kSimulatedBroker = "SIM01";

private:
    struct Order;
    struct Book;
    Order* FindLive(double number);
    const ContractLine* Contract(int32_t token) const;
    void NewOrder(Order o, bool echo, int32_t now, std::vector<OrderMessage>* out);
    void Modify(const Bytes& request, int32_t userId, int32_t now, std::vector<OrderMessage>* out);
    void Cancel(const Bytes& request, int32_t userId, int32_t now, std::vector<OrderMessage>* out);
    int16_t CheckTerms(const Order& o, int16_t* reason) const;
    void Enter(Order o, int32_t now, std::vector<OrderMessage>* out);
    // resting: o rested before (the orders it meets trade at the earlier order's price).
    void Match(Order& o, int32_t now, std::vector<OrderMessage>* out, bool resting = false);
    bool MatchResting(int32_t token, int32_t now, std::vector<OrderMessage>* out);
    void Settle(int32_t token, int32_t now, std::vector<OrderMessage>* out);
    bool MatchNegotiated(Order& o, int32_t now, std::vector<OrderMessage>* out);
    void Fill(Order& taker, Order& maker, int32_t quantity, int32_t price, int32_t now, std::vector<OrderMessage>* out);
    void Rest(Order o);
    // The order leaves the books (1 traded in full, 2 cancelled); its last state is kept.
    void Finish(const Order& x, int16_t how);
    void RemoveFinished(Book& book);
    void TriggerStops(int32_t token, int32_t now, std::vector<OrderMessage>* out);
    void Replenish(int32_t now, std::vector<OrderMessage>* out);
    std::vector<OrderSpec> QuoteSpecs(int32_t token, int32_t bid, int32_t ask, int32_t quantity, int depth) const;
    bool TakeScript(int16_t code, OrderRefusal* refusal);
    static Bytes TradeInquiryRecord(const Order& buy, const Order& sell, int32_t fill, int32_t quantity, int32_t price);

    std::map<int32_t, Book> m_books;  // by token; odd lots under the negated token
    std::map<double, Order> m_frozen;
    std::map<double, int16_t> m_finished;  // order number -> 1 traded in full, 2 cancelled
    std::map<double, Order> m_kept;        // the last state of each finished order
    std::map<int32_t, ContractLine> m_contracts;
    std::map<int16_t, std::deque<OrderRefusal>> m_scripts;
    std::vector<HostTrade> m_trades;
    std::map<int32_t, Bytes> m_tradeRecords;  // by fill number
    // The orders the simulated members keep resting, by a number of their own; their orders say
    // which they stand for.
    std::map<int, OrderSpec> m_simulated;
    int m_nNextSimulated = 0;
    RefusalCheck m_refusalCheck;
    FreezeHandling m_freeze = FreezeHandling::Hold;
    double m_nNextOrder = 0;
    int32_t m_nNextFill = 0;
    uint64_t m_nNextTime = 0;
    uint64_t m_nNextReference = 0;
};

}  // namespace testhost
