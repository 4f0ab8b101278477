/*
 * Keeps the resting orders of each contract token in memory, matches incoming ones against them
 * and answers with wire-format messages. A request's bytes become an Order, which is checked,
 * possibly frozen, matched within its pool and then rested or finished; the messages are appended
 * to the caller's vector in the order things happened. After changes that can move a price, Settle
 * triggers stops and matches resting orders until nothing more trades, and Replenish puts back the
 * simulated members' orders. All books share the counters for order, fill, time and reference
 * numbers. Contracts have to be set first if orders are to be checked against them.
 */
#include "testhost/orderbook.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "core/wire.h"
#include "testhost/masterfiles.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace o = host_order;
namespace t = host_trade;
using namespace orderreq;  // the flag bits
using namespace fields;

namespace {

// Host error codes of the books' refusals (their texts are the terminal's error-text map).
constexpr int16_t kErrUnknownContract = 16012;
constexpr int16_t kErrNotFound = 16273;
constexpr int16_t kErrOffTick = 16283;
constexpr int16_t kErrOutOfRange = 16284;
constexpr int16_t kErrNotActive = 16285;
constexpr int16_t kErrLimitWorseThanTrigger = 16315;
constexpr int16_t kErrTriggerOffTick = 16316;
constexpr int16_t kErrAonNotAllowed = 16317;
constexpr int16_t kErrMfNotAllowed = 16318;
constexpr int16_t kErrMfNotLot = 16322;
constexpr int16_t kErrMfAboveVolume = 16323;
constexpr int16_t kErrDisclosedAboveVolume = 16324;
constexpr int16_t kErrDisclosedNotLot = 16325;
constexpr int16_t kErrOddLotTooLarge = 16327;
constexpr int16_t kErrNotLot = 16328;
constexpr int16_t kErrChangedSinceFetched = 16343;
constexpr int16_t kErrCannotCancel = 16344;
constexpr int16_t kErrCannotModify = 16346;
constexpr int16_t kErrInvalidData = 16416;
// Reason code 20: "Contract" (with 16285: "Contract is not active.").
constexpr int16_t kReasonContract = 20;
// Marks a 2075 the host sends on its own account: the rest of a market order, or an order that
// expires at the end of the day. The rest of an IOC order and a requested cancellation carry a
// blank instead.
constexpr char kModifierExchange = 'C';

constexpr int16_t kOpen = 2;  // a contract's normal-market status while it trades

// Orders meet only within one pool. Waiting holds stops not yet triggered, which do not trade at
// all, and Auction orders are left alone by Match until CloseAuction pairs them.
enum class Pool { Regular, OddLot, Waiting, Negotiated, Auction };

uint16_t Terms(const Bytes& m) { return FlagsAt(m, o::kTermsByte0); }
void PutTerms(Bytes& m, size_t at, uint16_t flags) { PutFlags(m.data(), static_cast<int>(at), flags); }

// A modification or cancellation made from an older state of the order than the book's (a trade
// or another change came since the terminal fetched it): going ahead would set back what happened,
// bringing back quantity already traded.
bool ChangedSince(const Bytes& request, int32_t lastModified, int32_t filled) {
    // Both fields are compared because two events can carry the same time: a fill in the same
    // second as the last change leaves lastModified equal, and only the filled quantity tells the
    // states apart.
    return I32(request, o::kLastModified) != lastModified || I32(request, o::kVolFilledToday) != filled;
}

// The acknowledgement's code is the request's plus one for the codes listed. Any other code gives
// 0, and NewOrder then sends its echo with code 0.
int16_t EchoCode(int16_t code) {
    switch (code) {
    case 2000: return 2001;
    case 2020: return 2021;
    case 2080: return 2081;
    case 2010: return 2011;
    case 2004: return 2005;
    case 2006: return 2007;
    case 2040: return 2041;
    case 2070: return 2071;
    default: return 0;
    }
}

}  // namespace

// The code is the big-endian pair at bytes 10 and 11, so a message needs at least 12 bytes; a
// shorter one reads as 0, which matches none of the codes the callers search for.
int16_t OrderMessage::Code() const { return msg.size() >= 12 ? static_cast<int16_t>(ReadBE16(msg.data() + 10)) : 0; }

// Writes an order in the layout a terminal sends, so that Order::FromWire reads the host's own and
// the simulated members' orders in the same way as received ones. Fields not set here stay zero up
// to the blank tail.
Bytes BuildOrderRequest(const OrderSpec& s) {
    Bytes m(orderreq::kLength, 0);
    m[8] = ' ';
    m[9] = ' ';
    Put16(m, 10, s.code);
    Put16(m, 38, orderreq::kLength);
    Put32(m, o::kFirstBodyByte + 14, s.token);
    PutText(m, o::kInstrumentName, s.instrument, 6);
    PutText(m, o::kSymbol, s.symbol, 10);
    Put32(m, o::kExpiryDate, s.expiry);
    Put32(m, o::kStrikePrice, s.strike);
    PutText(m, o::kOptionType, s.optionType, 2);
    PutText(m, o::kOpBrokerId, s.counterBroker, 5);
    // A market order is marked twice, here and by kFlagMarket in the terms; FromWire accepts
    // either mark.
    if (s.market) Put16(m, 96, 2);
    PutDouble(m, o::kOrderNumber, s.orderNumber);
    PutText(m, o::kAccountNumber, s.account, 10);
    Put16(m, o::kBookType, s.book);
    Put16(m, o::kBuySell, s.side);
    Put32(m, o::kDisclosedVol, s.disclosed);
    Put32(m, o::kDisclosedVolRemaining, s.disclosed);
    // For a modification the spec's volume is the quantity that shall stay open, without what has
    // traded: Modify reads it from kTotalVolRemaining and adds the filled quantity itself.
    Put32(m, o::kTotalVolRemaining, s.volume);
    Put32(m, o::kVolume, s.volume);
    Put32(m, o::kPrice, s.market ? 0 : s.price);
    Put32(m, o::kTriggerPrice, s.trigger);
    // An auction order (book 7) sends its auction number in the good-till field, where
    // AuctionNumber reads it back; with auction 0 the field keeps the good-till value.
    Put32(m, o::kGoodTillDate, s.book == 7 && s.auction != 0 ? s.auction : s.goodTill);
    Put32(m, o::kMinFillQty, s.minFill);
    PutTerms(m, o::kTermsByte0, static_cast<uint16_t>(s.flags | (s.market ? kFlagMarket : 0)));
    Put32(m, o::kTraderNum, s.userId);
    PutText(m, o::kBrokerId, s.brokerId, 5);
    if (!s.remarks.empty()) PutText(m, o::kRemarks, s.remarks, 24);
    m[o::kOpenClose] = static_cast<uint8_t>(s.openClose);
    PutText(m, o::kParticipant, s.participant, 12);
    // Unset, an order for the member's own account (or none) is proprietary and any other a client's.
    const bool own = s.account.empty() || s.account == s.brokerId;
    Put16(m, o::kProClient, s.proClient != 0 ? s.proClient : own ? 2 : 1);
    m[219] = static_cast<uint8_t>(s.giveUp);
    Put32(m, 220, s.sequence);
    // ChangedSince compares this and the next field with the book's order. For a live order Place
    // overwrites both with the book's values before it modifies or cancels.
    Put32(m, o::kVolFilledToday, s.filledToday);
    Put32(m, o::kLastModified, s.lastModified);
    // The tail from byte 264 on is blanks, not zeros. The loop runs last, so a field written at or
    // beyond that offset would be wiped.
    for (size_t i = 264; i < orderreq::kLength; ++i) m[i] = ' ';
    return m;
}

// An order's state has two parts: wire keeps the bytes as received, and the fields hold what the
// book changes. Answer and TradeRecord lay the fields over wire data, so a change to a field such
// as price or remaining reaches the terminal without wire being touched. The good-till value,
// account and participant live in wire only.
struct COrderBooks::Order {
    Bytes wire;  // the request it came with; its answers are made from it
    double number = 0;
    int32_t user = 0;
    std::string broker;
    std::string counterBroker;
    int32_t token = 0;
    int16_t book = 1;
    int16_t side = 1;
    bool market = false;
    int32_t price = 0;
    // Read for book 3 only, where TriggerStops compares it with the last traded price.
    int32_t trigger = 0;
    uint16_t flags = 0;
    int32_t volume = 0;
    // Zero means the order is done: the searches skip it and RemoveFinished drops it. Fill moves
    // quantity from here to filled, so the two together stay equal to volume.
    int32_t remaining = 0;
    // 0 means the whole remainder is shown; otherwise the size of each part shown, of which
    // disclosedRemaining is what is left at the moment.
    int32_t disclosed = 0;
    int32_t disclosedRemaining = 0;
    // 0 means no minimum. Fill lowers it to the remainder when less than the minimum is left.
    int32_t minFill = 0;
    int32_t filled = 0;
    int32_t entryTime = 0;
    int32_t lastModified = 0;
    uint64_t time = 0;  // time priority: smaller first
    uint64_t reference = 0;
    // Set once by TriggerStops and carried along by Modify, so a triggered stop does not go back
    // to waiting although its book stays 3.
    bool triggered = false;
    // The key of its entry in m_simulated, by which Replenish sees that the quote still stands; -1
    // for an ordinary order.
    int simulated = -1;  // the simulated member's order it stands for

    // Worked out afresh on each call, so setting triggered is all it takes to move a stop: book 3
    // is Waiting before and Regular after. Book numbers not listed count as Regular.
    Pool InPool() const {
        switch (book) {
        case 3: return triggered ? Pool::Regular : Pool::Waiting;
        case 4: return Pool::Negotiated;
        case 5: return Pool::OddLot;
        case 7: return Pool::Auction;
        default: return Pool::Regular;
        }
    }
    bool Ioc() const { return flags & kFlagIoc; }
    // The terminal sends an auction order's number where other orders carry their good-till date.
    int16_t AuctionNumber() const { return book == 7 ? static_cast<int16_t>(I32(wire, o::kGoodTillDate)) : 0; }
    bool AllOrNone() const { return flags & kFlagAllOrNone; }
    // What the book shows of it: a disclosed order only its disclosed remainder.
    int32_t Visible() const { return disclosed > 0 ? std::min(disclosedRemaining, remaining) : remaining; }
    // Tests whether this order's price reaches the maker's, equality included: a buy at 10005
    // crosses sells at 10000 and 10005 but not one at 10010. A market order reaches any price.
    bool Crosses(const Order& maker) const {
        if (market) return true;
        return side == 1 ? maker.price <= price : maker.price >= price;
    }
    // Whether a fill against a taker with r left meets this resting order's terms.
    bool TakesFillOf(int32_t r) const {
        // An all-or-none order that rests trades only with a taker able to clear it in one fill:
        // with 500 remaining it refuses a taker with 450 left and accepts one with 500.
        if (AllOrNone()) return r >= remaining;
        // With 500 remaining, all visible, and a minimum of 200, a taker with 150 left is refused
        // and one with 200 is accepted. The inner min lets a remainder below the minimum still
        // trade.
        if (minFill > 0) return std::min(r, Visible()) >= std::min(minFill, remaining);
        return true;
    }

    // Parses a request as a fresh order with nothing filled. Number, time and reference stay 0 for
    // the caller to assign, and callers whose request concerns a partly filled order replace
    // remaining from kTotalVolRemaining.
    static Order FromWire(const Bytes& w, int32_t user) {
        Order x;
        x.wire = w;
        x.user = user;
        x.broker = TextAt(w, o::kBrokerId, 5);
        x.counterBroker = TextAt(w, o::kOpBrokerId, 5);
        x.token = I32(w, o::kFirstBodyByte + 14);
        x.book = I16(w, o::kBookType);
        x.side = I16(w, o::kBuySell);
        x.flags = Terms(w);
        x.market = I16(w, 96) == 2 || (x.flags & kFlagMarket);
        x.price = x.market ? 0 : I32(w, o::kPrice);
        x.trigger = I32(w, o::kTriggerPrice);
        x.volume = I32(w, o::kVolume);
        x.remaining = x.volume;
        x.disclosed = I32(w, o::kDisclosedVol);
        x.disclosedRemaining = x.disclosed;
        // All-or-none already asks for the full quantity, so a minimum sent along with it is
        // dropped and not checked or answered.
        x.minFill = x.AllOrNone() ? 0 : I32(w, o::kMinFillQty);
        return x;
    }

    // The order response of code, from the request with the host's fields.
    Bytes Answer(int16_t code, int16_t error, int16_t reason, int32_t now, char modifier = ' ') const {
        // Starting from the request returns the fields the host does not manage just as they came.
        Bytes m = wire;
        m.resize(orderreq::kLength, 0);
        // Clears what the request had in bytes 0 to 7 and 14 to 37, so none of it comes back as if
        // it were the host's. Bytes 8 and 9 are kept, and 10 to 13 get the new code and error
        // below.
        std::fill(m.begin(), m.begin() + 8, 0);
        std::fill(m.begin() + 14, m.begin() + 38, 0);
        Put32(m, 4, now);
        Put16(m, 10, code);
        Put16(m, 12, error);
        Put16(m, 38, orderreq::kLength);
        m[46] = static_cast<uint8_t>(modifier);
        Put16(m, 48, reason);
        PutDouble(m, o::kOrderNumber, number);
        Put32(m, o::kDisclosedVol, disclosed);
        // The shown part is capped at the remainder: disclosed 100 with 60 left reports 60. An
        // order without disclosure reports 0, not its whole quantity.
        Put32(m, o::kDisclosedVolRemaining, disclosed > 0 ? std::min(disclosedRemaining, remaining) : 0);
        Put32(m, o::kTotalVolRemaining, remaining);
        Put32(m, o::kVolume, volume);
        Put32(m, o::kVolFilledToday, filled);
        Put32(m, o::kPrice, price);
        Put32(m, o::kTriggerPrice, trigger);
        Put32(m, o::kEntryDateTime, entryTime);
        Put32(m, o::kMinFillQty, minFill);
        Put32(m, o::kLastModified, lastModified);
        PutTerms(m, o::kTermsByte0, flags);
        Put64(m, o::kHostStamp, reference);
        return m;
    }

    // The trade record (2222) of this side of a fill, or the trigger notice (2212: no fill).
    Bytes TradeRecord(int16_t code, int32_t fillNumber, int32_t quantity, int32_t fillPrice, int32_t now,
                      const Order* counter) const {
        // The trade record has a layout of its own, so it starts from zeros, unlike Answer. What
        // the order tracks comes from its fields, and the contract, account and participant bytes
        // are copied raw from wire to the new offsets.
        Bytes m(kTradeLength, 0);
        Put32(m, 4, now);
        m[8] = wire[8];
        m[9] = wire[9];
        Put16(m, 10, code);
        Put16(m, 38, kTradeLength);
        PutDouble(m, t::kOrderNumber, number);
        PutText(m, t::kBrokerId, broker, 5);
        m[t::kModifier] = ' ';
        Put32(m, t::kUserId, user);
        std::copy_n(wire.begin() + o::kAccountNumber, 10, m.begin() + t::kAccount);
        Put16(m, t::kSide, side);
        Put32(m, t::kVolume, volume);
        Put32(m, t::kDisclosedVol, disclosed);
        Put32(m, t::kRemaining, remaining);
        Put32(m, t::kDisclosedRemaining, disclosed > 0 ? std::min(disclosedRemaining, remaining) : 0);
        Put32(m, t::kOrderPrice, price);
        PutTerms(m, t::kFlags, flags);
        Put32(m, t::kGoodTill, I32(wire, o::kGoodTillDate));
        Put32(m, t::kFillNumber, fillNumber);
        Put32(m, t::kFillQty, quantity);
        Put32(m, t::kFillPrice, fillPrice);
        Put32(m, t::kVolFilledToday, filled);
        PutText(m, t::kActivityType, code == 2212 ? "SL" : "TR", 2);
        Put32(m, t::kActivityTime, now);
        // A trigger notice has no other side: counter is null, and the counter order becomes 0
        // with an empty broker.
        PutDouble(m, t::kCounterOrder, counter ? counter->number : 0);
        PutText(m, t::kCounterBroker, counter ? counter->broker : "", 5);
        std::copy_n(wire.begin() + o::kInstrumentName, 6, m.begin() + t::kInstrument);
        std::copy_n(wire.begin() + o::kSymbol, 10, m.begin() + t::kSymbol);
        std::copy_n(wire.begin() + o::kExpiryDate, 4, m.begin() + t::kExpiry);
        std::copy_n(wire.begin() + o::kStrikePrice, 4, m.begin() + t::kStrike);
        std::copy_n(wire.begin() + o::kOptionType, 2, m.begin() + t::kOptionType);
        std::copy_n(wire.begin() + o::kCALevel, 2, m.begin() + t::kCALevel);
        m[t::kOpenClose] = wire[o::kOpenClose];
        // One character, so it holds only book numbers from 0 to 9: book 3 becomes '3'.
        m[t::kBookDigit] = static_cast<uint8_t>('0' + book);
        std::copy_n(wire.begin() + o::kParticipant, 12, m.begin() + t::kParticipant);
        m[t::kCoverUncover] = 'U';
        m[t::kGiveUp] = wire[o::kExtraFlag];
        std::copy_n(wire.begin() + o::kPAN, 10, m.begin() + t::kPan);
        Put64(m, t::kHostReference, reference);
        return m;
    }
};

// The place in the vector is not the priority. Match goes by price and then by Order::time, since
// a disclosed order that shows its next part gets a later time without moving in the vector.
struct COrderBooks::Book {
    std::vector<Order> orders;  // every live order of the token, in arrival order
    // 0 means nothing has traded yet, and TriggerStops then triggers nothing.
    int32_t last = 0;           // the last traded price
};

// Constructor and destructor are defined here because Order and Book are complete only in this
// file, and the containers that hold them need the full types.
COrderBooks::COrderBooks() = default;
COrderBooks::~COrderBooks() = default;

// Replaces the whole list, without the lines marked deleted; when a token comes twice the later
// line wins. An empty result switches off the contract checks in CheckTerms. Orders already
// resting are neither checked again nor removed.
void COrderBooks::SetContracts(const std::vector<ContractLine>& contracts) {
    m_contracts.clear();
    for (const ContractLine& c : contracts)
        if (c.deleteFlag != 'Y') m_contracts[c.token] = c;
}

// Null for an unknown token. The pointer leads into m_contracts, so it must not be kept across
// SetContracts.
const ContractLine* COrderBooks::Contract(int32_t token) const {
    auto it = m_contracts.find(token);
    return it == m_contracts.end() ? nullptr : &it->second;
}

// Refusals queue up per request code and are used first in, first out. A count of 0 is dropped
// here; a negative one is never used up and keeps any refusal queued behind it from being reached.
void COrderBooks::ScriptRefusal(int16_t code, const OrderRefusal& refusal) {
    if (refusal.count != 0) m_scripts[code].push_back(refusal);
}

// Takes the next scripted refusal for the code, if there is one. The caller's copy is made before
// the count goes down, because the last use removes the entry.
bool COrderBooks::TakeScript(int16_t code, OrderRefusal* refusal) {
    auto it = m_scripts.find(code);
    if (it == m_scripts.end() || it->second.empty()) return false;
    OrderRefusal& front = it->second.front();
    *refusal = front;
    // A count of 2 refuses two requests: the first call leaves 1, the second reaches 0 and pops
    // the entry. A negative count is not touched.
    if (front.count > 0 && --front.count == 0) it->second.pop_front();
    return true;
}

// Looks through the books only, so an order held by a freeze is not found. The pointer leads into
// a book's vector: adding to or erasing from that book, or a Match that trades there, makes it
// invalid.
COrderBooks::Order* COrderBooks::FindLive(double number) {
    for (auto& [token, book] : m_books)
        for (Order& x : book.orders)
            if (x.number == number && x.remaining > 0) return &x;
    return nullptr;
}

// Returns 0 or the code of the first rule broken, so the order of the tests decides which error is
// reported. Quantities are tested on remaining and not on volume, which lets Modify check just the
// open part of a partly filled order.
int16_t COrderBooks::CheckTerms(const Order& x, int16_t* reason) const {
    *reason = 0;
    if (x.side != 1 && x.side != 2) return kErrInvalidData;
    if (x.remaining <= 0 || x.disclosed < 0 || x.minFill < 0) return kErrInvalidData;
    // An auction order may come without a price; CloseAuction then uses its counter order's.
    if (!x.market && x.price <= 0 && x.book != 7) return kErrInvalidData;
    if (x.disclosed > x.remaining) return kErrDisclosedAboveVolume;
    if (x.minFill > x.remaining) return kErrMfAboveVolume;
    // Without a contract list only the tests above apply, and any token is accepted.
    if (m_contracts.empty()) return 0;
    const ContractLine* c = Contract(x.token);
    if (!c) return kErrUnknownContract;
    if (c->status[0] != kOpen) {
        *reason = kReasonContract;
        return kErrNotActive;
    }
    const int32_t lot = c->regularLot > 0 ? c->regularLot : 1;
    const int32_t tick = c->tickSize > 0 ? c->tickSize : 1;
    // With a lot of 50 the odd-lot book takes 1 to 49 and refuses 50; the other books take
    // multiples of 50, so 75 is refused there.
    if (x.book == 5) {
        if (x.remaining >= lot) return kErrOddLotTooLarge;
    } else if (x.remaining % lot != 0) {
        return kErrNotLot;
    }
    // Both ends of the band are allowed. With tick 5 and a band of 5000 to 15000, 10003 is off the
    // tick, 15000 passes and 15005 is out of range.
    if (!x.market && x.book != 7) {
        if (x.price % tick != 0) return kErrOffTick;
        if (x.price < c->bandLow || x.price > c->bandHigh) return kErrOutOfRange;
    }
    if (x.book == 3) {
        if (x.trigger <= 0 || x.trigger % tick != 0) return kErrTriggerOffTick;
        const bool stopLoss = !(x.flags & kFlagMarketIfTouched);
        // A stop-loss limit must leave room to trade once triggered: a buy with trigger 10100 and
        // limit 10050 is refused, and limit 10100 passes. Market orders and market-if-touched
        // orders are exempt.
        if (stopLoss && !x.market && (x.side == 1 ? x.price < x.trigger : x.price > x.trigger))
            return kErrLimitWorseThanTrigger;
    }
    if (x.book != 5 && x.disclosed > 0 && x.disclosed % lot != 0) return kErrDisclosedNotLot;
    const char terms = c->termsEligibility;
    if (x.AllOrNone() && terms != '2' && terms != '3') return kErrAonNotAllowed;
    if (x.minFill > 0) {
        if (terms != '1' && terms != '3') return kErrMfNotAllowed;
        if (x.minFill % lot != 0) return kErrMfNotLot;
    }
    return 0;
}

// Entry point for a terminal's requests: codes 2040 and 2070 change an existing order and any
// other code is taken as a new one. The simulated orders are restored last, when the request is
// fully settled.
void COrderBooks::TakeRequest(const Bytes& request, int32_t userId, int32_t now, std::vector<OrderMessage>* out) {
    const int16_t code = I16(request, 10);
    if (code == 2040) {
        Modify(request, userId, now, out);
    } else if (code == 2070) {
        Cancel(request, userId, now, out);
    } else {
        Order x = Order::FromWire(request, userId);
        // The first number is 1000000000000001. A double holds whole numbers exactly up to 2 to
        // the power 53, about 9.007e15, so these can be compared with == and serve as map keys. A
        // refused order uses up its number too.
        x.number = ++m_nNextOrder + 1000000000000000.0;
        NewOrder(std::move(x), true, now, out);
    }
    Replenish(now, out);
}

// The host's own way in, without echo or freeze. Returns the number of the order entered or
// changed, or 0 when it was refused. The other messages, fills included, stay in out for delivery.
double COrderBooks::Place(const OrderSpec& spec, int32_t now, std::vector<OrderMessage>* out) {
    Bytes request = BuildOrderRequest(spec);
    double number = 0;
    if (spec.code == 2040 || spec.code == 2070) {
        // The host's own changes are made from the order as the book holds it.
        if (const Order* x = FindLive(spec.orderNumber)) {
            Put32(request, o::kVolFilledToday, x->filled);
            Put32(request, o::kLastModified, x->lastModified);
        }
        // The caller's vector may already hold messages; only those from here on belong to this
        // call and may be searched or removed.
        const size_t before = out->size();
        if (spec.code == 2040) Modify(request, spec.userId, now, out);
        else Cancel(request, spec.userId, now, out);
        // The change succeeded only if its confirmation for this very number is among the new
        // messages; other orders may have produced messages in the same call.
        const int16_t done = spec.code == 2040 ? 2074 : 2075;
        for (size_t i = before; i < out->size(); ++i)
            if ((*out)[i].Code() == done && GetDouble((*out)[i].msg, o::kOrderNumber) == spec.orderNumber)
                number = spec.orderNumber;
        // The echo is for the terminal's requests only.
        out->erase(std::remove_if(out->begin() + static_cast<long>(before), out->end(),
                                  [](const OrderMessage& m) { return m.Code() == 2041 || m.Code() == 2071; }),
                   out->end());
    } else {
        Order x = Order::FromWire(request, spec.userId);
        number = x.number = ++m_nNextOrder + 1000000000000000.0;
        const size_t before = out->size();
        NewOrder(std::move(x), false, now, out);
        for (size_t i = before; i < out->size(); ++i)
            if ((*out)[i].Code() == 2231) number = 0;
        // Unless the spec asks for it, the entry confirmation is taken out again. Only this
        // order's own 2073 goes.
        if (!spec.confirmed)
            out->erase(std::remove_if(out->begin() + static_cast<long>(before), out->end(),
                                      [&](const OrderMessage& m) {
                                          return m.Code() == 2073 && GetDouble(m.msg, o::kOrderNumber) == number;
                                      }),
                       out->end());
    }
    Replenish(now, out);
    return number;
}

// The steps run in a fixed order: echo, refusal check, scripted refusal, terms, freeze, entry. The
// echo flag also marks an order as a terminal's, and only those can freeze.
void COrderBooks::NewOrder(Order x, bool echo, int32_t now, std::vector<OrderMessage>* out) {
    const int16_t code = I16(x.wire, 10);
    if (echo) out->push_back({x.user, x.Answer(EchoCode(code), 0, 0, now)});
    OrderRefusal refusal;
    int16_t reason = 0;
    // The callback is asked before the script, so an order it refuses does not use up a scripted
    // refusal. It gets the order's bytes here, while Modify and Cancel pass null.
    int16_t error = m_refusalCheck ? m_refusalCheck(x.user, &x.wire) : 0;
    if (!error && TakeScript(code, &refusal)) {
        error = refusal.error;
        reason = refusal.reason;
    }
    if (!error) error = CheckTerms(x, &reason);
    if (error) {
        // A refused order is not passed to Finish, so a later request for its number gets
        // kErrNotFound and not an error for a finished order.
        out->push_back({x.user, x.Answer(2231, error, reason, now)});
        return;
    }
    // Entry time and reference are given only once the order is accepted; the echo and a refusal
    // carry zeros there.
    x.entryTime = x.lastModified = now;
    x.reference = ++m_nNextReference;
    const ContractLine* c = Contract(x.token);
    // Only the terminal's orders freeze: the host's own are the test's to place as it likes.
    if (echo && c && c->freezeQuantity > 0 && x.volume >= c->freezeQuantity && x.book != 7) {
        // With a freeze quantity of 5001 a volume of 5000 passes and 5001 gets here. Hold parks
        // the order outside the books until ApproveFreeze or RejectFreeze, Reject ends it with
        // 2173, and any other setting releases it at once with 2171.
        out->push_back({x.user, x.Answer(2170, 0, 0, now)});
        if (m_freeze == FreezeHandling::Hold) {
            m_frozen.emplace(x.number, std::move(x));
            return;
        }
        if (m_freeze == FreezeHandling::Reject) {
            out->push_back({x.user, x.Answer(2173, 0, 0, now)});
            Finish(x, 2);
            return;
        }
        out->push_back({x.user, x.Answer(2171, 0, 0, now)});
    }
    Enter(std::move(x), now, out);
}

// Enters a held order as if it had just come, behind everything that arrived in the meantime. Its
// terms are not checked again. False when no such order is held.
bool COrderBooks::ApproveFreeze(double orderNumber, int32_t now, std::vector<OrderMessage>* out) {
    auto it = m_frozen.find(orderNumber);
    if (it == m_frozen.end()) return false;
    Order x = std::move(it->second);
    m_frozen.erase(it);
    x.lastModified = now;
    out->push_back({x.user, x.Answer(2171, 0, 0, now)});
    Enter(std::move(x), now, out);
    Replenish(now, out);
    return true;
}

bool COrderBooks::RejectFreeze(double orderNumber, int32_t now, std::vector<OrderMessage>* out) {
    auto it = m_frozen.find(orderNumber);
    if (it == m_frozen.end()) return false;
    out->push_back({it->second.user, it->second.Answer(2173, 0, 0, now)});
    // Finish copies the order, so it has to run before the erase destroys it.
    Finish(it->second, 2);
    m_frozen.erase(it);
    return true;
}

// Takes an accepted order into the market: time stamp, confirmation, matching, then rest or
// finish. The 2073 goes out before Match so that the terminal knows the order before its first
// fill arrives.
void COrderBooks::Enter(Order x, int32_t now, std::vector<OrderMessage>* out) {
    x.time = ++m_nNextTime;
    out->push_back({x.user, x.Answer(2073, 0, 0, now)});
    // Kept aside because Rest moves x away, and Settle needs the token afterwards.
    const int32_t token = x.token;
    Match(x, now, out);
    if (x.remaining > 0) {
        const Pool pool = x.InPool();
        // A waiting stop is spared even when it is IOC or a market order: those terms apply once
        // it is triggered, in TriggerStops.
        if (pool != Pool::Waiting && (x.Ioc() || (x.market && (pool == Pool::Regular || pool == Pool::OddLot)))) {
            // The unfilled rest of an IOC order goes; so does a market order's, which has no
            // price to rest at.
            out->push_back({x.user, x.Answer(2075, 0, 0, now, x.Ioc() ? ' ' : kModifierExchange)});
            Finish(x, 2);
        } else {
            Rest(std::move(x));
        }
    } else {
        Finish(x, 1);
    }
    // Needed even when x did not trade against a resting order in full: its trades may have
    // touched stops, and an order that now rests may complete what another one's terms need.
    Settle(token, now, out);
}

// Shows a fresh disclosed part: disclosed 100 with 250 left shows 100, with 60 left it shows 60.
// The push can reallocate the vector, so pointers into this book end here.
void COrderBooks::Rest(Order x) {
    if (x.disclosed > 0) x.disclosedRemaining = std::min(x.disclosed, x.remaining);
    m_books[x.token].orders.push_back(std::move(x));
}

// Trades x against the best counter orders of its own pool and updates x in place; the caller
// decides what becomes of the rest. x must already be out of the book, which is replaced as a
// whole on success. With resting set, x itself was in the book and may be the earlier order, whose
// price then counts.
void COrderBooks::Match(Order& x, int32_t now, std::vector<OrderMessage>* out, bool resting) {
    const Pool pool = x.InPool();
    if (pool == Pool::Waiting || pool == Pool::Auction) return;
    if (pool == Pool::Negotiated) {
        MatchNegotiated(x, now, out);
        return;
    }
    Book& real = m_books[x.token];
    // The same conditions as in the loop below; the two must stay in step, or trades would be
    // missed or books copied for nothing.
    auto counterpart = [&x, pool](const Order& m) {
        return m.remaining > 0 && m.side != x.side && m.InPool() == pool && x.Crosses(m) && m.TakesFillOf(x.remaining);
    };
    // Nothing to trade with leaves everything as it is; the copies below would cost a deep copy
    // of a book of thousands for every order that rests.
    if (x.remaining <= 0 || std::none_of(real.orders.begin(), real.orders.end(), counterpart)) return;
    // Tried on copies first: all-or-none and minimum fill take all or nothing of what they need.
    Book book = real;
    Order taker = x;
    std::vector<OrderMessage> messages;
    // Fills write to the shared counter, trade list and record map, not to the copies, so their
    // state is noted here for undoing an attempt.
    const int32_t fillBefore = m_nNextFill;
    const size_t tradesBefore = m_trades.size();
    // The least that must trade in this call: 500 for an all-or-none order of 500, 200 for one of
    // 500 with minimum 200, and 0 with neither term.
    const int32_t need = taker.AllOrNone() ? taker.remaining : std::min(taker.minFill, taker.remaining);
    for (;;) {
        if (taker.remaining <= 0) break;
        Order* best = nullptr;
        for (Order& m : book.orders) {
            if (m.remaining <= 0 || m.side == taker.side || m.InPool() != pool || !taker.Crosses(m)) continue;
            // A maker whose terms the taker cannot meet is passed over even at a better price, and
            // the next one gets the trade.
            if (!m.TakesFillOf(taker.remaining)) continue;
            if (!best) {
                best = &m;
                continue;
            }
            const bool better = m.price != best->price ? (taker.side == 1 ? m.price < best->price : m.price > best->price)
                                                       : m.time < best->time;
            if (better) best = &m;
        }
        if (!best) break;
        // A trade takes the price of the order that was in the book first.
        const int32_t price = resting && taker.time < best->time ? taker.price : best->price;
        book.last = price;
        // At most the visible part trades in one fill. A taker of 300 against a lone order of 250
        // disclosing 100 makes fills of 100, 100 and 50; between them, other orders at that price
        // get their turn, since the refreshed part has a later time.
        Fill(taker, *best, std::min(taker.remaining, best->Visible()), price, now, &messages);
    }
    const int32_t done = x.remaining - taker.remaining;
    // With need 200 and only 150 found, the 150 are undone as well. Book and taker were copies, so
    // just the shared trade state has to be put back.
    if (done == 0 || done < need) {
        // None of the attempt happened: neither its trades nor their records.
        m_nNextFill = fillBefore;
        m_trades.resize(tradesBefore);
        // Fill numbers only rise during the attempt, so the keys above fillBefore are exactly its
        // records.
        m_tradeRecords.erase(m_tradeRecords.upper_bound(fillBefore), m_tradeRecords.end());
        return;
    }
    // Filled makers are noted before RemoveFinished drops them, as Finish keeps a copy of each.
    for (Order& m : book.orders)
        if (m.remaining <= 0) Finish(m, 1);
    RemoveFinished(book);
    real = std::move(book);
    x = std::move(taker);
    out->insert(out->end(), messages.begin(), messages.end());
}

// A negotiated trade needs a mirror image: each side names the other's broker, and price and
// remaining quantity are equal. It therefore fills both sides whole or not at all and can work on
// the book directly. The caller finishes x.
bool COrderBooks::MatchNegotiated(Order& x, int32_t now, std::vector<OrderMessage>* out) {
    Book& book = m_books[x.token];
    for (Order& m : book.orders) {
        if (m.InPool() != Pool::Negotiated || m.remaining <= 0 || m.side == x.side) continue;
        if (m.broker != x.counterBroker || m.counterBroker != x.broker) continue;
        if (m.price != x.price || m.remaining != x.remaining) continue;
        book.last = m.price;
        Fill(x, m, x.remaining, m.price, now, out);
        Finish(m, 1);
        RemoveFinished(book);
        return true;
    }
    return false;
}

bool COrderBooks::MatchResting(int32_t token, int32_t now, std::vector<OrderMessage>* out) {
    // An order passed over because its terms could not be met (all-or-none, minimum fill) rests
    // across the orders that came after it; it trades as soon as they can meet its terms. Tried
    // earliest first, each as the order coming in, until no resting order can trade.
    auto canTrade = [](const Order& m) {
        const Pool pool = m.InPool();
        return m.remaining > 0 && (pool == Pool::Regular || pool == Pool::OddLot);
    };
    // The lowest and highest price each side of each pool rests at: an order crosses some order
    // of the other side of its pool only if it crosses one of these, so a book of thousands that
    // cannot trade is passed over in one walk, not one walk per order.
    struct Prices {
        int32_t low = std::numeric_limits<int32_t>::max();
        int32_t high = std::numeric_limits<int32_t>::min();
    };
    bool traded = false;
    // A trade changes the book and the price ranges, so after each one everything is gathered
    // again and the search restarts from the earliest order.
    for (bool again = true; again;) {
        again = false;
        std::map<std::pair<Pool, int16_t>, Prices> resting;
        for (const Order& m : m_books[token].orders) {
            if (m.remaining <= 0) continue;
            Prices& p = resting[{m.InPool(), m.side}];
            p.low = std::min(p.low, m.price);
            p.high = std::max(p.high, m.price);
        }
        // A buy at 10000 is left out when the lowest sell of its pool is 10005, and tried when
        // that is 10000. This looks at prices only; the makers' terms are tested in Match.
        auto mayCross = [&resting](const Order& x) {
            for (const auto& [key, p] : resting)
                if (key.first == x.InPool() && key.second != x.side &&
                    (x.market || (x.side == 1 ? p.low <= x.price : p.high >= x.price)))
                    return true;
            return false;
        };
        // Numbers are listed, not pointers, because the erasing and inserting below shifts the
        // orders within the vector.
        std::vector<std::pair<uint64_t, double>> byTime;
        for (const Order& m : m_books[token].orders)
            if (canTrade(m) && mayCross(m)) byTime.emplace_back(m.time, m.number);
        std::sort(byTime.begin(), byTime.end());
        for (const auto& entry : byTime) {
            const double number = entry.second;
            Book& book = m_books[token];
            auto it = std::find_if(book.orders.begin(), book.orders.end(),
                                   [number](const Order& m) { return m.number == number && m.remaining > 0; });
            if (it == book.orders.end()) continue;
            const Order& x = *it;
            const bool crosses = std::any_of(book.orders.begin(), book.orders.end(), [&x](const Order& m) {
                return m.remaining > 0 && m.side != x.side && m.InPool() == x.InPool() && x.Crosses(m);
            });
            if (!crosses) continue;
            // The order leaves the book while it acts as the taker, as Match requires. Its
            // position is noted so that it can return to its place in arrival order.
            Order taker = std::move(*it);
            const auto at = it - book.orders.begin();
            book.orders.erase(it);
            const size_t trades = m_trades.size();
            Match(taker, now, out, true);
            if (taker.remaining <= 0) {
                Finish(taker, 1);
            } else {
                Book& after = m_books[token];
                // Match may have removed filled orders, so the old position can lie past the end:
                // position 4 with only 2 orders left inserts at 2.
                after.orders.insert(after.orders.begin() + std::min<std::ptrdiff_t>(at, std::ssize(after.orders)),
                                    std::move(taker));
            }
            // Match takes undone fills off m_trades again, so a longer list means a real trade.
            if (m_trades.size() != trades) {
                traded = again = true;
                break;
            }
        }
    }
    return traded;
}

void COrderBooks::Settle(int32_t token, int32_t now, std::vector<OrderMessage>* out) {
    // After every event the book is left as the exchange would hold it: no waiting stop its last
    // price has touched, no two resting orders that could trade. Each round triggers or trades,
    // and each order triggers once and trades away, so the loop ends.
    for (;;) {
        const size_t trades = m_trades.size();
        TriggerStops(token, now, out);
        MatchResting(token, now, out);
        // Without a new trade the last price has not moved and no further stop can be touched, so
        // the book is at rest.
        if (m_trades.size() == trades) return;
    }
}

// The one place where quantity changes hands, for ordinary, negotiated, auction and outside trades
// alike. It updates both orders, stores the trade and its inquiry record and sends each side its
// 2222. Dropping finished orders and setting the book's last price are left to the callers.
void COrderBooks::Fill(Order& taker, Order& maker, int32_t quantity, int32_t price, int32_t now,
                       std::vector<OrderMessage>* out) {
    const int32_t fill = ++m_nNextFill;
    for (Order* side : {&taker, &maker}) {
        side->remaining -= quantity;
        side->filled += quantity;
        side->lastModified = now;
        // An order with minimum 200 and 100 left now asks for 100; otherwise its rest could not be
        // matched any more.
        if (side->minFill > side->remaining) side->minFill = side->remaining;
    }
    // Only the maker's shown part is used up here. Rest sets that of an incoming order when it
    // goes into the book.
    if (maker.disclosed > 0) {
        maker.disclosedRemaining -= quantity;
        if (maker.disclosedRemaining <= 0 && maker.remaining > 0) {
            // A disclosed order shows its next part behind the orders already at its price.
            maker.disclosedRemaining = std::min(maker.disclosed, maker.remaining);
            maker.time = ++m_nNextTime;
        }
    }
    // Trades and inquiry records list the buyer first, whichever side came in last.
    const Order& buy = taker.side == 1 ? taker : maker;
    const Order& sell = taker.side == 1 ? maker : taker;
    m_trades.push_back({fill, taker.token, price, quantity, buy.number, sell.number, buy.user, sell.user, now});
    m_tradeRecords[fill] = TradeInquiryRecord(buy, sell, fill, quantity, price);
    // Sent after both orders are updated, so each record shows the quantities left after this fill
    // and names the other side as its counter.
    out->push_back({taker.user, taker.TradeRecord(2222, fill, quantity, price, now, &maker)});
    out->push_back({maker.user, maker.TradeRecord(2222, fill, quantity, price, now, &taker)});
}

// Fills all legs completely or leaves the books as they were. Legs run in turn on the live books,
// so a later leg of the same token sees what an earlier one took.
bool COrderBooks::FillLegsWhole(const std::vector<Bytes>& legs, double orderNumber, int32_t userId, int32_t now,
                                std::vector<OrderMessage>* out) {
    // Tried on the books themselves and put back whole when a leg cannot fill.
    const auto books = m_books;
    const auto finished = m_finished;
    const auto trades = m_trades;
    const auto records = m_tradeRecords;
    const int32_t fill = m_nNextFill;
    std::vector<OrderMessage> messages;
    for (const Bytes& leg : legs) {
        Order x = Order::FromWire(leg, userId);
        x.number = orderNumber;
        // All-or-none makes Match trade a leg whole or not at all, and IOC takes the place of the
        // day and GTC terms, since a leg does not rest.
        x.flags = static_cast<uint16_t>((x.flags & ~(kFlagDay | kFlagGtc)) | kFlagIoc | kFlagAllOrNone);
        x.minFill = 0;
        x.time = ++m_nNextTime;
        Match(x, now, &messages);
        // This leg traded nothing, but the earlier ones did; the copies bring back their counter
        // orders, trades and fill numbers.
        if (x.remaining > 0) {
            m_books = books;
            m_finished = finished;
            m_trades = trades;
            m_tradeRecords = records;
            m_nNextFill = fill;
            return false;
        }
    }
    // Messages are held back until the last leg has filled, so a failed attempt announces nothing.
    // Settling waits as well: a stop triggered between legs could take what the next one needs.
    out->insert(out->end(), messages.begin(), messages.end());
    for (const Bytes& leg : legs) Settle(I32(leg, o::kFirstBodyByte + 14), now, out);
    return true;
}

// Records a trade between two orders that are not in a book, from their wire bytes alone. The
// quantity and price are taken as given.
void COrderBooks::TradeOutsideBooks(const Bytes& buy, double buyNumber, int32_t buyUser, const Bytes& sell,
                                    double sellNumber, int32_t sellUser, int32_t quantity, int32_t price, int32_t now,
                                    std::vector<OrderMessage>* out) {
    auto order = [](const Bytes& w, double number, int32_t user) {
        Order x = Order::FromWire(w, user);
        x.number = number;
        x.remaining = I32(w, o::kTotalVolRemaining);
        // Volume 500 with 300 remaining means 200 filled before; a trade of 100 then reports 300
        // filled and 200 left.
        x.filled = x.volume - x.remaining;
        return x;
    };
    Order b = order(buy, buyNumber, buyUser);
    Order s = order(sell, sellNumber, sellUser);
    Fill(b, s, quantity, price, now, out);
    // The trade counts as the token's last price, so Settle can trigger stops with it.
    m_books[b.token].last = price;
    Settle(b.token, now, out);
}

// Pairs the orders of one auction number as if they came in one after the other by time, each
// trading with earlier ones only. Returns the number of trades, 0 for an unknown token or number
// 0. What does not fill stays in the book. The pointers in held stay valid because nothing is
// added or removed before RemoveFinished.
int COrderBooks::CloseAuction(int32_t token, int16_t number, int32_t now, std::vector<OrderMessage>* out) {
    auto it = m_books.find(token);
    if (it == m_books.end() || number == 0) return 0;
    Book& book = it->second;
    std::vector<Order*> held;
    for (Order& m : book.orders)
        if (m.remaining > 0 && m.InPool() == Pool::Auction && m.AuctionNumber() == number) held.push_back(&m);
    std::sort(held.begin(), held.end(), [](const Order* a, const Order* b) { return a->time < b->time; });
    // An order without a price takes its counter order's; two without one do not meet.
    auto priceOf = [](const Order& earlier, const Order& later) {
        return earlier.price > 0 ? earlier.price : later.price;
    };
    int trades = 0;
    for (size_t i = 0; i < held.size(); ++i) {
        Order& taker = *held[i];
        while (taker.remaining > 0) {
            // A priceless order comes first; of two at one price the earlier (held in time order).
            auto better = [&taker](const Order& a, const Order& b) {
                // False for two priceless orders, so the earlier one, already chosen, is kept.
                if (a.price == 0 || b.price == 0) return a.price == 0 && b.price != 0;
                return taker.side == 1 ? a.price < b.price : a.price > b.price;
            };
            Order* best = nullptr;
            for (size_t j = 0; j < i; ++j) {
                Order& m = *held[j];
                // When neither side has a price there is none to trade at. An earlier priceless
                // sell and a later buy at 10000 do meet, at 10000.
                if (m.remaining <= 0 || m.side == taker.side || priceOf(m, taker) <= 0) continue;
                // Prices are compared only when both exist: a missing price is 0, and a buy at 0
                // would seem to cross nothing.
                if (taker.price > 0 && m.price > 0 && !taker.Crosses(m)) continue;
                if (best == nullptr || better(m, *best)) best = &m;
            }
            if (best == nullptr) break;
            Fill(taker, *best, std::min(taker.remaining, best->remaining), priceOf(*best, taker), now, out);
            ++trades;
        }
    }
    for (const Order* m : held)
        if (m->remaining <= 0) m_finished[m->number] = 1;
    RemoveFinished(book);
    return trades;
}

void COrderBooks::RemoveFinished(Book& book) {
    book.orders.erase(std::remove_if(book.orders.begin(), book.orders.end(), [](const Order& m) { return m.remaining <= 0; }),
                      book.orders.end());
}

// Handles one stop at a time and searches the book again after each, because Match may have
// changed both the vector and the last price.
void COrderBooks::TriggerStops(int32_t token, int32_t now, std::vector<OrderMessage>* out) {
    // Each triggered order may trade and move the price again; the loop ends when no stop is left
    // to trigger (each triggers once).
    for (;;) {
        Book& book = m_books[token];
        const int32_t last = book.last;
        auto it = std::find_if(book.orders.begin(), book.orders.end(), [last](const Order& m) {
            if (m.InPool() != Pool::Waiting || last == 0) return false;
            // With trigger 10100, a stop-loss buy goes off at 10100 or higher and a
            // market-if-touched buy at 10100 or lower. Sells are the mirror image.
            const bool touched = (m.flags & kFlagMarketIfTouched) ? (m.side == 1 ? last <= m.trigger : last >= m.trigger)
                                                              : (m.side == 1 ? last >= m.trigger : last <= m.trigger);
            return touched;
        });
        if (it == book.orders.end()) return;
        Order x = std::move(*it);
        book.orders.erase(it);
        // This moves the order into the Regular pool; without it Match would return at once.
        x.triggered = true;
        // Priority counts from the trigger, not from entry, so the order stands behind those
        // already at its price.
        x.time = ++m_nNextTime;
        x.lastModified = now;
        out->push_back({x.user, x.TradeRecord(2212, 0, 0, 0, now, nullptr)});
        Match(x, now, out);
        if (x.remaining <= 0) {
            Finish(x, 1);
        } else if (x.Ioc() || x.market) {
            out->push_back({x.user, x.Answer(2075, 0, 0, now, x.Ioc() ? ' ' : kModifierExchange)});
            Finish(x, 2);
        } else {
            Rest(std::move(x));
        }
    }
}

// Echoes the request, then tests it step by step, each test running only while there is no error.
// The change is made on a copy, so a refusal leaves the book's order and its priority as they
// were.
void COrderBooks::Modify(const Bytes& request, int32_t userId, int32_t now, std::vector<OrderMessage>* out) {
    Order asked = Order::FromWire(request, userId);
    asked.number = GetDouble(request, o::kOrderNumber);
    asked.remaining = I32(request, o::kTotalVolRemaining);
    out->push_back({userId, asked.Answer(2041, 0, 0, now)});
    OrderRefusal refusal;
    int16_t reason = 0;
    int16_t error = m_refusalCheck ? m_refusalCheck(userId, nullptr) : 0;
    if (!error && TakeScript(2040, &refusal)) {
        error = refusal.error;
        reason = refusal.reason;
    }
    Order* x = error ? nullptr : FindLive(asked.number);
    // Another user's live order gets the same answer as an unknown number. Only an order that has
    // finished gets kErrCannotModify here.
    if (!error && (!x || x->user != userId)) error = m_finished.count(asked.number) ? kErrCannotModify : kErrNotFound;
    if (!error && (x->book == 7 || x->book != asked.book)) error = kErrCannotModify;
    if (!error && ChangedSince(request, x->lastModified, x->filled)) error = kErrCannotModify;
    if (!error) {
        // The copy keeps number, entry time, filled quantity, time priority and the triggered
        // state; below, only what the request may change is replaced.
        Order changed = *x;
        // Later answers are made from the new request, so the fields the book does not track
        // follow the modification too.
        changed.wire = request;
        changed.market = asked.market;
        changed.price = asked.price;
        changed.trigger = asked.trigger;
        changed.flags = asked.flags;
        changed.remaining = asked.remaining;
        // With 150 filled and 350 asked to stay open, the volume becomes 500.
        changed.volume = changed.filled + asked.remaining;
        changed.disclosed = asked.disclosed;
        changed.disclosedRemaining = asked.disclosed;
        changed.minFill = asked.minFill;
        changed.counterBroker = asked.counterBroker;
        error = CheckTerms(changed, &reason);
        if (!error) {
            // A new price or a larger quantity goes behind the orders already there.
            if (changed.price != x->price || changed.market != x->market || changed.remaining > x->remaining)
                changed.time = ++m_nNextTime;
            changed.lastModified = now;
            const int32_t token = changed.token;
            Book& book = m_books[token];
            // x points into this vector and is not valid after the erase; from here on only
            // changed is used.
            book.orders.erase(std::find_if(book.orders.begin(), book.orders.end(),
                                           [&](const Order& m) { return m.number == changed.number; }));
            out->push_back({userId, changed.Answer(2074, 0, 0, now)});
            Match(changed, now, out);
            if (changed.remaining > 0) Rest(std::move(changed));
            else Finish(changed, 1);
            Settle(token, now, out);
            return;
        }
    }
    // A refusal shows the order as the book holds it, so the terminal can correct its view;
    // without a live order it can only return what was asked.
    const Order& shown = x ? *x : asked;
    Bytes answer = shown.Answer(2042, error, reason, now);
    out->push_back({userId, answer});
}

// Follows the steps of Modify with its own error codes, but has no test of the book, so auction
// orders can be cancelled.
void COrderBooks::Cancel(const Bytes& request, int32_t userId, int32_t now, std::vector<OrderMessage>* out) {
    Order asked = Order::FromWire(request, userId);
    asked.number = GetDouble(request, o::kOrderNumber);
    asked.remaining = I32(request, o::kTotalVolRemaining);
    out->push_back({userId, asked.Answer(2071, 0, 0, now)});
    OrderRefusal refusal;
    int16_t reason = 0;
    int16_t error = m_refusalCheck ? m_refusalCheck(userId, nullptr) : 0;
    if (!error && TakeScript(2070, &refusal)) {
        error = refusal.error;
        reason = refusal.reason;
    }
    Order* x = error ? nullptr : FindLive(asked.number);
    if (!error && (!x || x->user != userId)) error = m_finished.count(asked.number) ? kErrCannotCancel : kErrNotFound;
    if (!error && ChangedSince(request, x->lastModified, x->filled)) error = kErrChangedSinceFetched;
    if (error) {
        out->push_back({userId, (x ? *x : asked).Answer(2072, error, reason, now)});
        return;
    }
    CancelOrder(x->number, now, out);
}

// Expires the orders whose time is over and tells their owners. GTC orders stay, day and IOC
// orders go, and the others depend on their good-till value. Orders held by a freeze are not
// looked at.
void COrderBooks::EndDay(int32_t nextDay, int32_t now, std::vector<OrderMessage>* out) {
    for (auto& [token, book] : m_books) {
        for (Order& m : book.orders) {
            if (m.flags & kFlagGtc) continue;
            bool expires = (m.flags & (kFlagDay | kFlagIoc)) != 0;
            if (!expires) {
                // A number below 1000 counts days; anything larger is the last date.
                const int32_t goodTill = I32(m.wire, o::kGoodTillDate);
                if (goodTill >= 1000) {
                    // The last date itself still counts: an order good till nextDay stays for that
                    // day.
                    expires = goodTill < nextDay;
                } else {
                    // The count of days lives in the order's own bytes: 2 becomes 1 and the order
                    // stays, and the next EndDay finds 1 and expires it.
                    Put32(m.wire, o::kGoodTillDate, goodTill - 1);
                    expires = goodTill <= 1;
                }
            }
            if (!expires) continue;
            m.lastModified = now;
            out->push_back({m.user, m.Answer(2075, 0, 0, now, kModifierExchange)});
            // Finish runs before remaining is cleared, so the kept copy still shows what was left
            // open. The zero then marks the order for RemoveFinished after the loop, as erasing
            // here would upset the iteration.
            Finish(m, 2);
            m.remaining = 0;
        }
        RemoveFinished(book);
    }
}

// Lists quotes level by level, bid before ask. Bid 9995, ask 10005, tick 5 and depth 2 give 9995,
// 10005, 9990 and 10010. Prices at or below zero or outside the band are left out, so the list can
// be shorter than twice the depth.
std::vector<OrderSpec> COrderBooks::QuoteSpecs(int32_t token, int32_t bid, int32_t ask, int32_t quantity,
                                               int depth) const {
    const ContractLine* c = Contract(token);
    const int32_t tick = c && c->tickSize > 0 ? c->tickSize : 1;
    std::vector<OrderSpec> specs;
    for (int k = 0; k < depth; ++k) {
        for (int16_t side : {int16_t{1}, int16_t{2}}) {
            OrderSpec s;
            s.token = token;
            s.side = side;
            s.volume = quantity;
            s.price = side == 1 ? bid - k * tick : ask + k * tick;
            s.userId = kSimulatedUser;
            s.brokerId = kSimulatedBroker;
            if (s.price <= 0 || (c && (s.price < c->bandLow || s.price > c->bandHigh))) continue;
            specs.push_back(s);
        }
    }
    return specs;
}

// Withdraws all simulated orders without notice and quotes each open contract anew around its base
// price. With base 10000, tick 5 and lot 50 the first level is 9995 to 10005 for 500. Depth 0
// leaves no simulated orders.
void COrderBooks::SetRestingDepth(int depth, int32_t now, std::vector<OrderMessage>* out) {
    m_simulated.clear();
    for (auto& [token, book] : m_books)
        book.orders.erase(std::remove_if(book.orders.begin(), book.orders.end(),
                                         [](const Order& m) { return m.simulated >= 0; }),
                          book.orders.end());
    for (const auto& [token, c] : m_contracts) {
        // Tokens up to 1000, suspended contracts and indices get no quotes.
        if (token <= 1000 || c.status[0] != kOpen || c.instrument == "INDEX") continue;
        const int32_t tick = c.tickSize > 0 ? c.tickSize : 1;
        for (const OrderSpec& s : QuoteSpecs(token, c.basePrice - tick, c.basePrice + tick, c.regularLot * 10, depth))
            m_simulated[++m_nNextSimulated] = s;
    }
    Replenish(now, out);
}

void COrderBooks::Quote(int32_t token, int32_t bid, int32_t ask, int32_t quantity, int depth, int32_t now,
                        std::vector<OrderMessage>* out) {
    const std::vector<OrderSpec> wanted = QuoteSpecs(token, bid, ask, quantity, depth);
    std::vector<int> ids;
    for (const auto& [id, s] : m_simulated)
        if (s.token == token) ids.push_back(id);
    size_t i = 0;
    // Ids in use are taken over first, so a repeated quote maps to the same entries and its orders
    // keep their priority. With three ids and two quotes wanted the third id is erased below.
    for (; i < wanted.size(); ++i) m_simulated[i < ids.size() ? ids[i] : ++m_nNextSimulated] = wanted[i];
    for (; i < ids.size(); ++i) m_simulated.erase(ids[i]);
    // An order that no longer fits what its member quotes goes unannounced: no terminal follows
    // the simulated members' orders.
    Book& book = m_books[token];
    book.orders.erase(std::remove_if(book.orders.begin(), book.orders.end(),
                                     [this](const Order& m) {
                                         if (m.simulated < 0) return false;
                                         auto it = m_simulated.find(m.simulated);
                                         // The original volume is compared, not the remainder, so
                                         // a partly filled order whose quote is unchanged stays.
                                         return it == m_simulated.end() || it->second.price != m.price ||
                                                it->second.side != m.side || it->second.volume != m.volume;
                                     }),
                      book.orders.end());
    Replenish(now, out);
    Settle(token, now, out);
}

// Enters an order again for each simulated quote that has none in the books. New ones go through
// Enter like any other order, so they can trade at once and set off stops.
void COrderBooks::Replenish(int32_t now, std::vector<OrderMessage>* out) {
    if (m_simulated.empty()) return;
    // Collected before anything is entered, since Enter changes the books.
    std::set<int> live;
    for (const auto& [token, book] : m_books)
        for (const Order& m : book.orders)
            if (m.simulated >= 0) live.insert(m.simulated);
    const size_t before = out->size();
    // Put back once per call: an order that trades away at once waits for the next request.
    for (const auto& [id, spec] : m_simulated) {
        if (live.count(id)) continue;
        Order x = Order::FromWire(BuildOrderRequest(spec), kSimulatedUser);
        x.number = ++m_nNextOrder + 1000000000000000.0;
        x.simulated = id;
        x.entryTime = x.lastModified = now;
        x.reference = ++m_nNextReference;
        int16_t reason = 0;
        // A quote that fails the checks is skipped without a message and tried again on the next
        // call.
        if (CheckTerms(x, &reason) != 0) continue;
        Enter(std::move(x), now, out);
    }
    // Their trades are kept as any member's; their entries would only pile up.
    out->erase(std::remove_if(out->begin() + static_cast<std::ptrdiff_t>(before), out->end(),
                              [](const OrderMessage& m) { return m.userId == kSimulatedUser && m.Code() == 2073; }),
               out->end());
}

// Builds one record for both sides of a trade, the buyer first. The contract's fields come from
// the buyer's bytes.
Bytes COrderBooks::TradeInquiryRecord(const Order& buy, const Order& sell, int32_t fill, int32_t quantity,
                                      int32_t price) {
    namespace q = host_trade_inquiry;
    Bytes m(q::kLength, 0);
    Put16(m, 38, q::kLength);
    m[8] = buy.wire[o::kSymbol];
    m[9] = buy.wire[o::kSymbol + 1];
    Put32(m, q::kToken, buy.token);
    std::copy_n(buy.wire.begin() + o::kInstrumentName, 6, m.begin() + q::kInstrument);
    std::copy_n(buy.wire.begin() + o::kSymbol, 10, m.begin() + q::kSymbol);
    std::copy_n(buy.wire.begin() + o::kExpiryDate, 4, m.begin() + q::kExpiry);
    std::copy_n(buy.wire.begin() + o::kStrikePrice, 4, m.begin() + q::kStrike);
    std::copy_n(buy.wire.begin() + o::kOptionType, 2, m.begin() + q::kOptionType);
    Put32(m, q::kTradeNumber, fill);
    Put32(m, q::kQuantity, quantity);
    Put32(m, q::kPrice, price);
    m[84] = ' ';
    m[q::kFirstOpenClose] = buy.wire[o::kOpenClose];
    m[q::kSecondOpenClose] = sell.wire[o::kOpenClose];
    PutText(m, q::kFirstBroker, buy.broker, 5);
    PutText(m, q::kSecondBroker, sell.broker, 5);
    std::copy_n(buy.wire.begin() + o::kAccountNumber, 10, m.begin() + q::kFirstAccount);
    std::copy_n(sell.wire.begin() + o::kAccountNumber, 10, m.begin() + q::kSecondAccount);
    std::copy_n(buy.wire.begin() + o::kParticipant, 12, m.begin() + q::kFirstParticipant);
    std::copy_n(sell.wire.begin() + o::kParticipant, 12, m.begin() + q::kSecondParticipant);
    std::copy_n(buy.wire.begin() + o::kPAN, 10, m.begin() + q::kFirstPan);
    std::copy_n(sell.wire.begin() + o::kPAN, 10, m.begin() + q::kSecondPan);
    return m;
}

std::optional<Bytes> COrderBooks::TradeRecord(int32_t fillNumber) const {
    auto it = m_tradeRecords.find(fillNumber);
    if (it == m_tradeRecords.end()) return std::nullopt;
    return it->second;
}

// Lists what rests in the books, each order with its answer bytes under code 0. Orders held by a
// freeze are not included.
std::vector<LiveOrder> COrderBooks::LiveOrders(int32_t now) const {
    std::vector<LiveOrder> list;
    for (const auto& [token, book] : m_books)
        for (const Order& m : book.orders)
            if (m.remaining > 0)
                list.push_back({{m.number, m.user, m.broker, m.token, m.book, m.side, m.price, m.trigger, m.remaining,
                                 m.filled, m.market, m.InPool() == Pool::Waiting},
                                m.Answer(0, 0, 0, now)});
    return list;
}

// Finds a live or a frozen order; the book is searched first and m_frozen only when it has none.
// Finished orders give nullopt and are left to LastRecord.
std::optional<LiveOrder> COrderBooks::OrderRecord(double orderNumber, int16_t code, int32_t now) const {
    const std::optional<BookEntry> entry = FindOrder(orderNumber);
    if (!entry) return std::nullopt;
    const Order* x = nullptr;
    for (const auto& [token, book] : m_books)
        for (const Order& m : book.orders)
            if (m.number == orderNumber && m.remaining > 0) x = &m;
    if (auto it = m_frozen.find(orderNumber); !x && it != m_frozen.end()) x = &it->second;
    if (!x) return std::nullopt;
    return LiveOrder{*entry, x->Answer(code, 0, 0, now)};
}

// Notes how an order ended, 1 for fully traded and 2 for cancelled, expired or rejected, and keeps
// its last state. Modify and Cancel use the first map to tell a finished order from an unknown
// one. Call it with the order in its final state, as it is copied.
void COrderBooks::Finish(const Order& x, int16_t how) {
    m_finished[x.number] = how;
    m_kept.insert_or_assign(x.number, x);
}

std::optional<LiveOrder> COrderBooks::LastRecord(double orderNumber, int32_t now, int16_t* finished) const {
    if (finished) *finished = 0;
    if (std::optional<LiveOrder> live = OrderRecord(orderNumber, 0, now)) return live;
    const auto kept = m_kept.find(orderNumber);
    if (kept == m_kept.end()) return std::nullopt;
    const Order& m = kept->second;
    // The lookup with at relies on Finish, which writes both maps together. A live order has
    // returned above with finished left at 0.
    if (finished) *finished = m_finished.at(orderNumber);
    return LiveOrder{{m.number, m.user, m.broker, m.token, m.book, m.side, m.price, m.trigger, m.remaining, m.filled,
                      m.market, false, m.AllOrNone(), m.minFill},
                     m.Answer(0, 0, 0, now)};
}

// Sets the trigger of a stop or the price of any other order directly, without checks, matching or
// a change of priority. The caller gets the 2012 record to send, as nothing is put out here.
std::optional<LiveOrder> COrderBooks::ChangePrice(double orderNumber, int32_t price, int32_t now) {
    Order* x = FindLive(orderNumber);
    if (!x) return std::nullopt;
    (x->book == 3 ? x->trigger : x->price) = price;
    x->lastModified = now;
    const std::optional<BookEntry> entry = FindOrder(orderNumber);
    if (!entry) return std::nullopt;
    return LiveOrder{*entry, x->Answer(2012, 0, 0, now)};
}

bool COrderBooks::CancelOrder(double orderNumber, int32_t now, std::vector<OrderMessage>* out) {
    Order* x = FindLive(orderNumber);
    if (!x) return false;
    // Copied first, because the erase makes x invalid. The copy keeps its remaining quantity, so
    // the 2075 shows what was cancelled.
    Order gone = *x;
    gone.lastModified = now;
    Book& book = m_books[gone.token];
    book.orders.erase(std::find_if(book.orders.begin(), book.orders.end(),
                                   [&](const Order& m) { return m.number == gone.number; }));
    Finish(gone, 2);
    out->push_back({gone.user, gone.Answer(2075, 0, 0, now)});
    return true;
}

// Lists resting orders and then frozen ones. Frozen orders count as waiting, since like
// untriggered stops they cannot trade yet.
std::vector<BookEntry> COrderBooks::Orders(int32_t token) const {
    std::vector<BookEntry> list;
    auto add = [&list](const Order& m, bool waiting) {
        list.push_back({m.number, m.user, m.broker, m.token, m.book, m.side, m.price, m.trigger, m.remaining,
                        m.filled, m.market, waiting, m.AllOrNone(), m.minFill});
    };
    if (auto it = m_books.find(token); it != m_books.end())
        for (const Order& m : it->second.orders) add(m, m.InPool() == Pool::Waiting);
    for (const auto& [number, m] : m_frozen)
        if (m.token == token) add(m, true);
    return list;
}

std::optional<BookEntry> COrderBooks::FindOrder(double orderNumber) const {
    for (const auto& [token, book] : m_books)
        for (const BookEntry& e : Orders(token))
            if (e.orderNumber == orderNumber) return e;
    // Orders already lists frozen orders, but only for tokens that have a book; this finds one
    // whose token has none yet.
    for (const auto& [number, m] : m_frozen)
        if (number == orderNumber)
            return BookEntry{m.number, m.user, m.broker, m.token, m.book, m.side, m.price, m.trigger, m.remaining,
                             m.filled, m.market, true, m.AllOrNone(), m.minFill};
    return std::nullopt;
}

// Includes tokens whose orders are all gone: an emptied book stays for its last price.
std::vector<int32_t> COrderBooks::BookTokens() const {
    std::vector<int32_t> tokens;
    for (const auto& [token, book] : m_books) tokens.push_back(token);
    return tokens;
}

// 0 both for a token without a book and for one that has not traded.
int32_t COrderBooks::LastPrice(int32_t token) const {
    auto it = m_books.find(token);
    return it == m_books.end() ? 0 : it->second.last;
}

}  // namespace testhost
