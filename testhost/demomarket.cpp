#include "testhost/demomarket.h"

#include <QTimer>

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/wire.h"
#include "platform/clock.h"
#include "testhost/marketdata.h"

namespace testhost {

namespace {

constexpr int16_t kMarketStatusOpen = 6511;
constexpr int16_t kNormalBook = 1;

void Put16(Bytes& m, size_t at, int32_t v) { WriteBE16(m.data() + at, static_cast<uint16_t>(v)); }
void Put32(Bytes& m, size_t at, int32_t v) { WriteBE32(m.data() + at, static_cast<uint32_t>(v)); }

int32_t ExchangeSecondsNow() { return static_cast<int32_t>(platform::NowSeconds() - kExchangeEpochOffset); }

// The first token of a contract; those below are the cash market's securities and underlyings.
constexpr int32_t kFirstContractToken = 1001;

// Records in one market-watch broadcast: a few, as an exchange packs them, not the whole market.
constexpr size_t kDemoWatchRecords = 8;

// The open as a change of the masters: every contract's normal market open (2), its other markets
// as its record gives them.
void AddOpenStatuses(HostMarket& market, int32_t now) {
    for (const ContractLine& c : market.contracts)
        if (c.token >= kFirstContractToken && c.deleteFlag != 'Y')
            market.statusChanges.push_back({c.token, {2, 2, 2, static_cast<int16_t>(c.marketType4Status)}, now});
}

}  // namespace

CDemoMarket::CDemoMarket(const HostMarket& market, uint32_t seed) : m_random(seed) {
    // Indices start a little apart, between the strikes of the generated options.
    for (const ContractLine& c : market.contracts) {
        if (c.instrument != "INDEX") continue;
        const int32_t level = DemoIndexLevel(m_indices.size());
        m_indices.push_back(Index{c.token, level, level});
    }
    auto derivative = [](const ContractLine& c) { return c.instrument == "FUTIDX" || c.instrument == "OPTIDX"; };
    int32_t firstExpiry = INT32_MAX;
    for (const ContractLine& c : market.contracts)
        if (derivative(c)) firstExpiry = std::min(firstExpiry, c.expiry);
    for (const ContractLine& c : market.contracts) {
        if (!derivative(c) || c.deleteFlag == 'Y') continue;
        const auto underlying = std::find_if(m_indices.begin(), m_indices.end(),
                                             [&](const Index& x) { return x.token == c.assetToken; });
        if (underlying == m_indices.end()) continue;
        Quote q;
        q.token = c.token;
        q.index = static_cast<size_t>(underlying - m_indices.begin());
        q.tick = c.tickSize > 0 ? c.tickSize : 5;
        q.lot = c.regularLot > 0 ? c.regularLot : 50;
        q.premium = DemoPremium(c, firstExpiry);
        q.bandLow = c.bandLow;
        q.bandHigh = c.bandHigh;
        if (c.instrument == "OPTIDX") {
            q.strike = c.strike;
            q.call = c.optionType == "CE";
        }
        m_quotes.push_back(q);
    }
}

CDemoMarket::~CDemoMarket() = default;

int32_t CDemoMarket::FairPrice(const Quote& q) const {
    const int32_t level = m_indices[q.index].value;
    int32_t fair = q.premium;
    if (q.strike < 0) fair += level;
    else fair += std::max(q.call ? level - q.strike : q.strike - level, 0);
    // On the tick, and far enough inside the band that every level of the quotes is an order the
    // host takes.
    const int32_t margin = (depth + 1) * q.tick;
    const int32_t low = OnTick(q.bandLow + margin, q.tick), high = OnTick(q.bandHigh - margin, q.tick);
    return low > high ? OnTick((q.bandLow + q.bandHigh) / 2, q.tick) : std::clamp(OnTick(fair, q.tick), low, high);
}

MarketQuote CDemoMarket::MakerQuote(const Quote& q) {
    const int32_t fair = FairPrice(q);
    const int32_t lots = std::uniform_int_distribution<int32_t>(5, 15)(m_random);
    return MarketQuote{q.token, fair - q.tick, fair + q.tick, q.lot * lots, depth};
}

std::vector<Bytes> CDemoMarket::OpenMessages(int32_t now) const {
    const std::pair<int16_t, const char*> books[] = {{1, "Normal Market is Open"},
                                                      {2, "Odd Lot Market is Open"},
                                                      {3, "Retail Debt Market is Open"},
                                                      {4, "Auction Market is Open"}};
    std::vector<Bytes> msgs;
    for (const auto& [book, text] : books) {
        Bytes m = BuildMarketStatus(kMarketStatusOpen, "  ", book, text);
        Put32(m, 4, now);
        msgs.push_back(std::move(m));
    }
    return msgs;
}

void CDemoMarket::Open(CTestHost& host) {
    host.SetMarketDataFeed(true, FeedLayout::CO);
    host.SetAggregateFeed(true);
    std::vector<MarketQuote> quotes;
    for (const Quote& q : m_quotes) quotes.push_back(MakerQuote(q));
    host.QuoteMarket(quotes);
    m_nTradesSeen = host.TradesFrom(0).size();
}

Bytes CDemoMarket::IndexMessage(const Index& x, int32_t now) const {
    Bytes m = BuildHostMessage(kIndexCode, kIndexLength);
    Put32(m, 4, now);
    Put32(m, 40, x.token);
    Put32(m, 44, x.value - 5);
    Put32(m, 48, x.value + 5);
    Put32(m, 52, x.value);
    std::memcpy(m.data() + 66, "INDEX ", 6);
    Put32(m, 72, x.close);
    return m;
}

std::vector<Bytes> CDemoMarket::NextTick(CTestHost& host, int32_t now) {
    // The indices move first, by up to a twentieth of a percent.
    for (Index& x : m_indices) {
        const int32_t step = std::max(x.value / 2000, 1);
        x.value = std::max(x.value + std::uniform_int_distribution<int32_t>(-step, step)(m_random), 100);
    }
    if (!m_quotes.empty() && tradesPerTick > 0) {
        // The makers quote the contracts afresh, then another member takes a part of the best
        // bid or offer with an order that leaves nothing behind.
        std::uniform_int_distribution<size_t> pick(0, m_quotes.size() - 1);
        std::vector<const Quote*> picked;
        std::vector<MarketQuote> quotes;
        for (int t = 0; t < tradesPerTick; ++t) {
            picked.push_back(&m_quotes[pick(m_random)]);
            quotes.push_back(MakerQuote(*picked.back()));
        }
        host.QuoteMarket(quotes);
        for (size_t t = 0; t < quotes.size(); ++t) {
            OrderSpec taker;
            taker.token = quotes[t].token;
            taker.side = std::uniform_int_distribution<int16_t>(1, 2)(m_random);
            taker.price = taker.side == 1 ? quotes[t].ask : quotes[t].bid;
            taker.volume = picked[t]->lot * std::uniform_int_distribution<int32_t>(1, 5)(m_random);
            taker.flags = orderreq::kFlagIoc;
            taker.userId = kTakerUser;
            taker.brokerId = kTakerBroker;
            host.PlaceOrder(taker);
        }
    }
    std::vector<Bytes> msgs;
    std::vector<HostTrade> trades = host.TradesFrom(m_nTradesSeen);
    m_nTradesSeen += trades.size();
    // The latest of them, as many as one message holds.
    constexpr size_t kMostPerTicker = 36;
    if (trades.size() > kMostPerTicker) trades.erase(trades.begin(), trades.end() - kMostPerTicker);
    if (!trades.empty()) {
        Bytes ticker = BuildHostMessage(kTickerCode, static_cast<int16_t>(42 + kTickerRecord * trades.size()));
        Put32(ticker, 4, now);
        Put16(ticker, 40, static_cast<int32_t>(trades.size()));
        for (size_t t = 0; t < trades.size(); ++t) {
            const size_t at = 42 + kTickerRecord * t;
            Put32(ticker, at, trades[t].token);
            Put16(ticker, at + 4, kNormalBook);
            Put32(ticker, at + 6, trades[t].price);
            Put32(ticker, at + 10, trades[t].quantity);
        }
        msgs.push_back(std::move(ticker));
    }
    if (indexEvery > 0 && m_nTicks % indexEvery == 0) {
        for (const Index& x : m_indices) msgs.push_back(IndexMessage(x, now));
        // The main index's point (1201): the first underlying's value now.
        if (!m_indices.empty()) {
            Bytes point = BuildHostMessage(kIndexValuesCode, 42 + 8);
            Put32(point, 4, now);
            Put16(point, 40, 1);
            Put32(point, 42, now);
            Put32(point, 46, m_indices.front().value);
            msgs.push_back(std::move(point));
        }
    }
    // The pictures go out only as books change: a terminal that logs on after the open, or whose
    // refresh request its throttle dropped, learns a quiet contract's quote only from this.
    if (watchEvery > 0 && m_nTicks % watchEvery == 0)
        for (size_t at = 0; at < m_quotes.size(); at += kDemoWatchRecords) {
            std::vector<int32_t> tokens;
            for (size_t q = at; q < std::min(m_quotes.size(), at + kDemoWatchRecords); ++q)
                tokens.push_back(m_quotes[q].token);
            host.BroadcastMarketData(kCodeMarketWatch, tokens);
        }
    ++m_nTicks;
    return msgs;
}

void CDemoMarket::Start(CTestHost& host, int intervalMs) {
    const int32_t now = ExchangeSecondsNow();
    const std::vector<Bytes> open = OpenMessages(now);
    for (const Bytes& m : open) host.StoreAreaMessage(kDemoAreaStream, m);
    // A terminal that logs on later takes its contracts' statuses from its logon download (the
    // open it downloads with its messages changes none): the open is a status change of the masters.
    host.EditMarket([now](HostMarket& market) { AddOpenStatuses(market, now); });
    host.SendDatagram(BuildDatagram(kDemoStreamId, open, true));
    Open(host);
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(intervalMs);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this, &host] {
        const std::vector<Bytes> msgs = NextTick(host, ExchangeSecondsNow());
        if (!msgs.empty()) host.SendDatagram(BuildDatagram(kDemoStreamId, msgs, true));
        if (closeAfterTicks > 0 && m_nTicks >= closeAfterTicks) Close(host);
    });
    m_timer->start();
}

void CDemoMarket::Stop() {
    if (m_timer) m_timer->stop();
}

void CDemoMarket::Close(CTestHost& host) {
    Stop();
    host.BroadcastDayBhavCopy(BhavKind::Statistics);
    host.BroadcastDayBhavCopy(BhavKind::SpreadStatistics);
    host.BroadcastCO(BuildBhavCopy(BhavKind::Indices));
    host.BroadcastCM(host.BuildCMBhavCopy(CMBhavKind::Statistics));
    host.BroadcastCM(host.BuildCMBhavCopy(CMBhavKind::Indices));
}

const LogonUserSeed* DemoDealer() {
    for (const LogonUserSeed& u : DefaultLogonUsers())
        if (u.userType == 0 && !u.locked) return &u;
    return nullptr;
}

}  // namespace testhost
