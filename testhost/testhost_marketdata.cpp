// The host's market data: each token's state (last trade, day's range, open interest, status)
// beside its order books, the refresh answer 1131 made from it, and the broadcasts of it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

#include "core/wire.h"
#include "net/networkprotocol.h"
#include "platform/clock.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "testhost/orderbook.h"
#include "testhost/testhost.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace {

constexpr size_t kPerDatagram = 8;

// Seconds counted from the exchange's epoch rather than the system's, as the times in the messages
// are.
int32_t Now() { return static_cast<int32_t>(platform::NowSeconds() - kExchangeEpochOffset); }

uint8_t StreamOf(FeedLayout layout) { return layout == FeedLayout::CO ? kStreamIdCO : kStreamIdCM; }

// The book type a market kind's pictures carry.
int16_t BookOfKind(int16_t kind) {
    // Used when a state is first made. Kind 1 and kinds not listed get book 1.
    switch (kind) {
    case 2: return 5;
    case 3: return 6;
    case 4: return 7;
    default: return 1;
    }
}

// Sums the resting quantities per price, best first, into at most five levels.
void FillDepth(const std::vector<BookEntry>& orders, int16_t side, DepthLevel* levels) {
    // Expects levels to be cleared by the caller, as it writes just the ones it fills. Buy orders
    // of 5 and 3 at 100 and one of 2 at 101 give level 0 as 101 with quantity 2 from one order,
    // and level 1 as 100 with quantity 8 from two.
    std::map<int32_t, DepthLevel> byPrice;
    for (const BookEntry& e : orders) {
        // Negotiated and auction orders, waiting stops and market orders show in no picture.
        if (e.side != side || e.waiting || e.market || e.remaining <= 0 || e.book == 4 || e.book == 7) continue;
        DepthLevel& l = byPrice[e.price];
        l.price = e.price;
        l.quantity += e.remaining;
        ++l.orders;
    }
    int i = 0;
    // Once the levels are full, worse prices are left out; they are not added to the last level.
    auto take = [&](const DepthLevel& l) { if (i < kDepth) levels[i++] = l; };
    // The map sorts by rising price. The best buy is the highest, so side 1 is read from the back,
    // and the best sell is the lowest, so the other side is read from the front.
    if (side == 1) {
        for (auto it = byPrice.rbegin(); it != byPrice.rend(); ++it) take(it->second);
    } else {
        for (const auto& [price, l] : byPrice) take(l);
    }
}

// A trade just applied to d, with d's best levels and open interest of now.
void KeepChartTick(std::map<int32_t, std::vector<ChartTick>>& ticks, const TokenMarketData& d, int32_t price,
                   int32_t quantity) {
    // Takes time, depth and open interest from d, so the trade must be applied and the depth
    // filled before the call. Ticks are appended, which keeps them in the order the trades were
    // recorded.
    ChartTick t;
    t.time = d.lastTime;
    t.price = price;
    t.quantity = quantity;
    t.bid = d.buy[0].price;
    t.bidQuantity = d.buy[0].quantity;
    t.ask = d.sell[0].price;
    t.askQuantity = d.sell[0].quantity;
    t.openInterest = d.openInterest;
    ticks[d.token].push_back(t);
}

}  // namespace

// The state behind the market data methods, used under the host's lock. The depth inside a stored
// state is not relied on: MarketDataLocked clears it and reads the books again.
struct CTestHost::FeedDesk {
    bool on = false;
    FeedLayout layout = FeedLayout::CO;
    // By token and kind; made on first need from the market's contract.
    std::map<std::pair<int32_t, int16_t>, TokenMarketData> states;
    // How far into the books' trade log SyncTradesLocked has read; trades before this index are
    // already counted in states and ticks.
    size_t tradesSeen = 0;
    // The last 7208 record sent of each token, to send only changed pictures.
    std::map<int32_t, Bytes> lastPicture;
    // Each token's trades with the book of their moment, for the chart data service.
    std::map<int32_t, std::vector<ChartTick>> ticks;
    // The scheduled index broadcasts.
    int indexIntervalMs = 0;
    // On the steady clock, so a change of the system time does not disturb the schedule.
    std::chrono::steady_clock::time_point nextIndex;
    int indexTick = 0;
};

// Stands here, after the definition of FeedDesk, because deleting needs the complete type.
void CTestHost::FeedDeskDeleter::operator()(FeedDesk* desk) const { delete desk; }

// Makes the desk on first use, also from const methods, so callers need not test for one. The
// reference stays good as long as the host keeps that desk.
CTestHost::FeedDesk& CTestHost::FeedDeskLocked() const {
    if (!m_pFeedDesk) m_pFeedDesk.reset(new FeedDesk);
    return *m_pFeedDesk;
}

// Brings states and chart ticks up to date with trades matched in the books. It must run before
// states are read or changed, or a trade would be missing or applied in the wrong order. Time and
// depth are those of this call, so it should follow the matching closely.
void CTestHost::SyncTradesLocked() const {
    FeedDesk& feed = FeedDeskLocked();
    const std::vector<HostTrade>& trades = BooksLocked().TradeLog();
    for (size_t i = feed.tradesSeen; i < trades.size(); ++i) {
        const HostTrade& t = trades[i];
        // Odd-lot trades carry the token as it is; they count in the regular picture too, as
        // the host keeps one last price per token.
        TokenMarketData d = MarketDataLocked(t.token, 1);
        d.Trade(t.price, t.quantity, Now());
        feed.states[{t.token, 1}] = d;
        KeepChartTick(feed.ticks, d, t.price, t.quantity);
    }
    // Moved on after the loop so that no trade is counted twice in the volume.
    feed.tradesSeen = trades.size();
}

// A token counts as known if it is a contract not marked deleted, has a state from a trade or an
// edit, or has a book. The last two also cover tokens the market file does not list, and hosts
// without a market.
bool CTestHost::IsKnownTokenLocked(int32_t token) const {
    if (token <= 0) return false;
    if (m_pMarket) {
        for (const ContractLine& c : m_pMarket->contracts)
            if (c.token == token && c.deleteFlag != 'Y') return true;
    }
    const FeedDesk& feed = FeedDeskLocked();
    for (const auto& [key, state] : feed.states)
        if (key.first == token) return true;
    // An odd-lot book goes under the negated token, so both signs are looked for.
    const std::vector<int32_t> tokens = BooksLocked().BookTokens();
    return std::find(tokens.begin(), tokens.end(), token) != tokens.end() ||
           std::find(tokens.begin(), tokens.end(), -token) != tokens.end();
}

// Returns a copy, from the stored state or made afresh from the contract; the caller must write it
// back to states if a change is to last. It must not call SyncTradesLocked, which calls this
// method for each new trade.
TokenMarketData CTestHost::MarketDataLocked(int32_t token, int16_t kind) const {
    FeedDesk& feed = FeedDeskLocked();
    TokenMarketData d;
    if (auto it = feed.states.find({token, kind}); it != feed.states.end()) {
        d = it->second;
    } else {
        d.token = token;
        d.kind = kind;
        d.book = BookOfKind(kind);
        // Without a market or a contract the state keeps its default close and status; it is not
        // an error.
        const ContractLine* c = m_pMarket ? m_pMarket->FindContract(token) : nullptr;
        if (c) {
            d.close = c->basePrice;
            // The contract's status array counts from 0 and kinds from 1, so kind 1 reads
            // status[0]. Other kinds take the status of market type 4.
            if (kind >= 1 && kind <= 3) d.status = c->status[kind - 1];
            else d.status = static_cast<int16_t>(c->marketType4Status);
        }
    }
    // A stored state carries the depth of the time it was saved, which must go before the books
    // are read. Kinds without a book here, such as 3 and 4, keep empty levels.
    for (DepthLevel& l : d.buy) l = {};
    for (DepthLevel& l : d.sell) l = {};
    if (kind == 1 || kind == 2) {
        const std::vector<BookEntry> orders = BooksLocked().Orders(kind == 2 ? -token : token);
        FillDepth(orders, 1, d.buy);
        FillDepth(orders, 2, d.sell);
    }
    return d;
}

// Packs messages in order and sends a datagram when the next message no longer fits, so ten small
// ones go out as eight and two. Returns true if at least one datagram was sent; an empty list
// sends nothing and returns false.
bool CTestHost::BroadcastLocked(const std::vector<Bytes>& msgs, uint8_t streamId) {
    // Up to eight messages a datagram, and never more bytes than the terminal reads of one: the
    // exchange's datagrams keep to that, and a longer one is dropped whole.
    bool sent = false;
    std::vector<Bytes> part;
    Bytes datagram;
    for (const Bytes& msg : msgs) {
        part.push_back(msg);
        Bytes grown = BuildDatagram(streamId, part, true);
        // The datagram variable still holds the last build that fitted, so that one is sent and
        // the new message starts the next. The test for more than one message lets an oversized
        // single message go out alone instead of sending an empty datagram before it.
        if (part.size() > 1 && (part.size() > kPerDatagram || grown.size() > static_cast<size_t>(kMaxDatagramLength))) {
            // The send stands on the left of the or, so it runs even when an earlier one has
            // succeeded.
            sent = SendDatagramLocked(datagram) || sent;
            part.assign(1, msg);
            grown = BuildDatagram(streamId, part, true);
        }
        datagram = std::move(grown);
    }
    if (!part.empty()) sent = SendDatagramLocked(datagram) || sent;
    return sent;
}

void CTestHost::BroadcastBookChangesLocked() {
    FeedDesk& feed = FeedDeskLocked();
    // Done before the test of the switch, so trades are counted and charted while the feed is off.
    SyncTradesLocked();
    if (!feed.on) return;
    std::set<int32_t> tokens;
    // An odd-lot book's negative token is folded into the regular one, so each token is looked at
    // once.
    for (int32_t t : BooksLocked().BookTokens()) tokens.insert(t < 0 ? -t : t);
    // Tokens sent before are looked at again even if their book is gone; otherwise the terminal
    // would keep showing orders that no longer exist.
    for (const auto& [token, picture] : feed.lastPicture) tokens.insert(token);
    std::vector<Bytes> msgs;
    const int32_t now = Now();
    for (int32_t token : tokens) {
        const Bytes msg = BuildMarketByPrice({MarketDataLocked(token, 1)}, feed.layout, now);
        // The picture without the header (whose time moves) tells a change.
        const Bytes picture(msg.begin() + kHostHeaderLength, msg.end());
        // A token not sent before gets an empty entry here, which differs from its picture, so the
        // first one goes out.
        Bytes& last = feed.lastPicture[token];
        if (picture == last) continue;
        last = picture;
        msgs.push_back(msg);
    }
    BroadcastLocked(msgs, StreamOf(feed.layout));
    // The order depth and aggregate broadcasts follow only in this layout, and after the pictures.
    if (feed.layout == FeedLayout::CO) {
        BroadcastOrderDepthChangesLocked();
        BroadcastAggregateChangesLocked();
    }
}

// Gives the tokens in rising order, as the map is sorted. It does not sync by itself, so trades
// still waiting in the log are not seen.
std::vector<int32_t> CTestHost::TradedTokensLocked() const {
    std::vector<int32_t> out;
    for (const auto& [key, state] : FeedDeskLocked().states)
        if (key.second == 1 && state.volume > 0) out.push_back(key.first);
    return out;
}

// Returns false if the request does not parse, leaving it to the caller. An unknown token or a
// kind outside 1 to 4 is still answered, with the error and the token and kind as asked.
bool CTestHost::AnswerRefreshLocked(const Bytes& request) {
    int32_t token = 0;
    int16_t kind = 0;
    if (!ParseRefreshRequest(request, &token, &kind)) return false;
    SyncTradesLocked();
    Bytes answer;
    if (IsKnownTokenLocked(token) && kind >= 1 && kind <= 4) {
        answer = BuildRefreshAnswer(MarketDataLocked(token, kind));
    } else {
        TokenMarketData echo;
        echo.token = token;
        echo.kind = kind;
        answer = BuildRefreshAnswer(echo, kErrorUnknownToken);
    }
    StampSequenceLocked(answer);
    WriteFrameLocked(answer, FrameFault::None);
    return true;
}

void CTestHost::SetMarketDataFeed(bool on, FeedLayout layout) {
    std::lock_guard guard(m_lock);
    FeedDesk& feed = FeedDeskLocked();
    feed.on = on;
    feed.layout = layout;
    // Forgetting the pictures makes the next round of book changes send each token again, in the
    // layout chosen now.
    feed.lastPicture.clear();
}

// Records a trade that did not come from the books. Earlier book trades are synced first so that
// this one becomes the last trade. It is broadcast even when the feed is switched off; the switch
// governs only the automatic changes.
void CTestHost::RecordTrade(int32_t token, int32_t price, int32_t quantity, int16_t kind) {
    std::lock_guard guard(m_lock);
    SyncTradesLocked();
    FeedDesk& feed = FeedDeskLocked();
    TokenMarketData d = MarketDataLocked(token, kind);
    const int32_t now = Now();
    d.Trade(price, quantity, now);
    feed.states[{token, kind}] = d;
    // Chart ticks are kept for the normal market alone, as in SyncTradesLocked.
    if (kind == 1) KeepChartTick(feed.ticks, d, price, quantity);
    MovementEvent traded;
    traded.time = now;
    traded.tradedQuantity = quantity;
    traded.price = price;
    RecordMovementLocked(token, traded);
    if (kind != 1) {
        // Another market type's trade: its ticker record only (the pictures are the normal book's).
        BroadcastLocked({BuildTicker({d}, feed.layout, now)}, StreamOf(feed.layout));
        return;
    }
    const Bytes mbp = BuildMarketByPrice({d}, feed.layout, now);
    // Remembering the picture just sent, without its header, keeps BroadcastBookChangesLocked from
    // sending the same one again.
    feed.lastPicture[token] = Bytes(mbp.begin() + kHostHeaderLength, mbp.end());
    BroadcastLocked({mbp, BuildTicker({d}, feed.layout, now)}, StreamOf(feed.layout));
}

// Syncs first so that the latest book trades are included, and returns a copy the caller can use
// without the lock. A token without trades gives an empty list.
std::vector<ChartTick> CTestHost::ChartTicks(int32_t token) const {
    std::lock_guard guard(m_lock);
    SyncTradesLocked();
    const FeedDesk& feed = FeedDeskLocked();
    auto it = feed.ticks.find(token);
    return it == feed.ticks.end() ? std::vector<ChartTick>{} : it->second;
}

// Open interest is kept with the normal market's state, so chart ticks of later trades carry the
// new value. The change is also recorded as a movement and broadcast at once.
void CTestHost::SetOpenInterest(int32_t token, int32_t openInterest) {
    std::lock_guard guard(m_lock);
    SyncTradesLocked();
    FeedDesk& feed = FeedDeskLocked();
    TokenMarketData d = MarketDataLocked(token, 1);
    d.SetOpenInterest(openInterest);
    feed.states[{token, 1}] = d;
    MovementEvent oi;
    oi.time = Now();
    oi.openInterest = openInterest;
    RecordMovementLocked(token, oi);
    BroadcastLocked({BuildOpenInterest({d}, Now())}, StreamOf(feed.layout));
}

// The edit runs with the host's lock held and nothing is broadcast. Changes to the depth do not
// last, since MarketDataLocked reads it from the books each time.
void CTestHost::EditMarketData(int32_t token, int16_t kind, const std::function<void(TokenMarketData&)>& edit) {
    std::lock_guard guard(m_lock);
    SyncTradesLocked();
    TokenMarketData d = MarketDataLocked(token, kind);
    edit(d);
    // Put back after the edit so that the state agrees with the key it is stored under.
    d.token = token;
    d.kind = kind;
    FeedDeskLocked().states[{token, kind}] = d;
}

TokenMarketData CTestHost::MarketData(int32_t token, int16_t kind) const {
    std::lock_guard guard(m_lock);
    SyncTradesLocked();
    return MarketDataLocked(token, kind);
}

// Sends the chosen message on demand, whatever the feed switch says, and leaves the remembered
// pictures alone. False means an unsupported code or that no datagram went out.
bool CTestHost::BroadcastMarketData(int16_t code, const std::vector<int32_t>& tokens, FeedLayout layout, int16_t kind) {
    std::lock_guard guard(m_lock);
    SyncTradesLocked();
    std::vector<TokenMarketData> records;
    for (int32_t token : tokens) records.push_back(MarketDataLocked(token, kind));
    const int32_t now = Now();
    std::vector<Bytes> msgs;
    switch (code) {
    // Quotes and market by price go as one message per token, which BroadcastLocked spreads over
    // datagrams. Market watch, ticker and open interest put all records into one message.
    case kCodeQuote:
        for (const TokenMarketData& d : records) msgs.push_back(BuildQuote(d, layout, now));
        break;
    case kCodeMarketWatch: msgs.push_back(BuildMarketWatch(records, layout, now)); break;
    case kCodeTicker: msgs.push_back(BuildTicker(records, layout, now)); break;
    case kCodeMarketByPrice:
        for (const TokenMarketData& d : records) msgs.push_back(BuildMarketByPrice({d}, layout, now));
        break;
    case kCodeOpenInterest: msgs.push_back(BuildOpenInterest(records, now)); break;
    default: return false;
    }
    return BroadcastLocked(msgs, StreamOf(layout));
}

bool CTestHost::BroadcastIndex(const IndexValue& index) {
    std::lock_guard guard(m_lock);
    return BroadcastLocked({BuildIndex(index, Now())}, kStreamIdCO);
}

namespace {
constexpr int16_t kIndexValuesBcast = 1201;
constexpr int16_t kIndexMapBcast = 7326;

Bytes ErrorForm(int16_t code, int16_t errorCode, const std::string& text) {
    // The text starts at 54 and takes its full fixed width, so the message has the same length for
    // any text.
    Bytes m = BuildHostMessage(code, static_cast<int16_t>(54 + kHostErrorTextLength), errorCode);
    fields::PutText(m, 54, text, kHostErrorTextLength);
    return m;
}
}  // namespace

bool CTestHost::BroadcastIndexValues(const std::vector<std::pair<int32_t, int32_t>>& points, int claimed,
                                     int16_t errorCode, const std::string& errorText) {
    std::lock_guard guard(m_lock);
    // An error replaces the values altogether; the points are not sent with it.
    if (errorCode != 0) return BroadcastLocked({ErrorForm(kIndexValuesBcast, errorCode, errorText)}, kStreamIdCO);
    Bytes m = BuildHostMessage(kIndexValuesBcast, static_cast<int16_t>(42 + 8 * points.size()));
    // A claimed count of 0 or more is sent as it stands and may differ from the number of points
    // in the message; a negative one means the true number.
    Put16(m, 40, claimed >= 0 ? claimed : static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        // Each point takes eight bytes: the first has its halves at 42 and 46, the second at 50
        // and 54.
        Put32(m, 42 + 8 * i, points[i].first);
        Put32(m, 46 + 8 * i, points[i].second);
    }
    return BroadcastLocked({m}, kStreamIdCO);
}

bool CTestHost::BroadcastIndexMap(int claimed, int16_t errorCode, const std::string& errorText) {
    std::lock_guard guard(m_lock);
    if (errorCode != 0) return BroadcastLocked({ErrorForm(kIndexMapBcast, errorCode, errorText)}, kStreamIdCO);
    // A host without a market sends a map with no entries.
    Bytes m = BuildIndexMapMessage(m_pMarket ? m_pMarket->indexMap : std::vector<HostIndexMapEntry>{});
    if (claimed >= 0) Put16(m, 40, claimed);
    return BroadcastLocked({m}, kStreamIdCO);
}

bool CTestHost::BroadcastIndexMap(const std::vector<HostIndexMapEntry>& entries, int claimed) {
    std::lock_guard guard(m_lock);
    Bytes m = BuildIndexMapMessage(entries);
    // As with the index values, a negative count leaves the number BuildIndexMapMessage wrote.
    if (claimed >= 0) Put16(m, 40, claimed);
    return BroadcastLocked({m}, kStreamIdCO);
}

bool CTestHost::BroadcastAssetData(const AssetQuote& quote) {
    std::lock_guard guard(m_lock);
    return BroadcastLocked({BuildAssetData(quote, Now())}, kStreamIdCO);
}

// Keeps the curve for later; nothing is sent until BroadcastZeroCouponCurve is called.
void CTestHost::SetZeroCouponCurve(const ZeroCouponCurve& curve) {
    std::lock_guard guard(m_lock);
    m_zeroCouponCurve = curve;
}

bool CTestHost::BroadcastZeroCouponCurve(int16_t errorCode, const std::string& errorText) {
    constexpr int16_t kZeroCouponCurveBcast = 5297;
    std::lock_guard guard(m_lock);
    if (errorCode != 0) return BroadcastLocked({ErrorForm(kZeroCouponCurveBcast, errorCode, errorText)}, kStreamIdCO);
    Bytes m = BuildHostMessage(kZeroCouponCurveBcast, 56);
    const ZeroCouponCurve& c = m_zeroCouponCurve;
    // A curve without a time of its own is sent with the current one.
    Put32(m, 4, c.time != 0 ? c.time : Now());
    const double parameters[] = {c.level, c.slope, c.curvature, c.tau};
    // The parameters travel as whole numbers of ten-thousandths, rounded to the nearest: 0.0653
    // becomes 653. Four of them from offset 40 fill the message to its 56 bytes.
    for (size_t i = 0; i < 4; ++i) Put32(m, 40 + 4 * i, static_cast<int32_t>(std::llround(parameters[i] * 10000)));
    return BroadcastLocked({m}, kStreamIdCO);
}

void CTestHost::SetIndexSchedule(int intervalMs) {
    std::lock_guard guard(m_lock);
    FeedDesk& feed = FeedDeskLocked();
    // Zero or a negative interval turns the schedule off.
    feed.indexIntervalMs = std::max(0, intervalMs);
    // Due at once, so the first broadcast comes with the next tick, not one interval later.
    feed.nextIndex = std::chrono::steady_clock::now();
}

void CTestHost::TickIndexScheduleLocked() {
    FeedDesk& feed = FeedDeskLocked();
    const auto now = std::chrono::steady_clock::now();
    // Called more often than the schedule needs; it does nothing until the time is reached, and
    // nothing at all without a market.
    if (feed.indexIntervalMs <= 0 || !m_pMarket || now < feed.nextIndex) return;
    // Counted from now and not from the missed time, so a late call does not cause a burst of
    // broadcasts to catch up.
    feed.nextIndex = now + std::chrono::milliseconds(feed.indexIntervalMs);
    ++feed.indexTick;
    std::vector<Bytes> msgs;
    const int32_t time = Now();
    // The underlyings only: a cash security below 1001 that is no asset has no index value.
    const auto isAsset = [&](int32_t token) {
        return std::any_of(m_pMarket->assets.begin(), m_pMarket->assets.end(),
                           [token](const HostAsset& a) { return a.token == token; });
    };
    // An asset an interest-rate future is written on has its prices and yields (7214) as well.
    std::set<int32_t> rateAssets;
    // Collected in a pass of its own because a future may stand anywhere in the contract list,
    // before or after its asset. The rfind from position 0 tests whether the name starts with
    // FUTIR.
    for (const ContractLine& c : m_pMarket->contracts)
        if (c.token > 1000 && c.deleteFlag != 'Y' && c.instrument.rfind("FUTIR", 0) == 0) rateAssets.insert(c.assetToken);
    for (const ContractLine& c : m_pMarket->contracts) {
        if (c.token < 1 || c.token > 1000 || c.deleteFlag == 'Y' || !isAsset(c.token)) continue;
        IndexValue index;
        index.token = c.token;
        index.close = c.basePrice;
        // A walk of up to ten ticks either way, different for each underlying.
        const int32_t ticks = (feed.indexTick * 7 + c.token * 3) % 21 - 10;
        // On the first tick, token 2 gets (7 + 6) % 21 - 10 = 3 ticks. With a base price of 10000
        // and a tick size of 5 the value is 10015, with 10010 to buy and 10020 to sell. The walk
        // starts from the base price each time, so it does not drift.
        index.value = c.basePrice + ticks * c.tickSize;
        index.buy = index.value - c.tickSize;
        index.sell = index.value + c.tickSize;
        index.name = c.instrument;
        msgs.push_back(BuildIndex(index, time));
        if (rateAssets.count(c.token) == 0) continue;
        // Yields in hundredths of a percent round 4.50 %: the higher the price, the lower the yield.
        AssetQuote quote;
        quote.token = c.token;
        quote.buyPrice = index.buy;
        // With ticks at 3 the buy yield is 448 and the sell yield 446: the lower buy price goes
        // with the higher yield.
        quote.buyYield = 450 - ticks + 1;
        quote.sellPrice = index.sell;
        quote.sellYield = 450 - ticks - 1;
        msgs.push_back(BuildAssetData(quote, time));
    }
    // Sent together after the loop so that BroadcastLocked can pack several messages into a
    // datagram.
    BroadcastLocked(msgs, kStreamIdCO);
}

}  // namespace testhost
