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
        if (!derivative(c)) continue;
        const auto underlying = std::find_if(m_indices.begin(), m_indices.end(),
                                             [&](const Index& x) { return x.token == c.assetToken; });
        if (underlying == m_indices.end()) continue;
        Quote q;
        q.token = c.token;
        q.index = static_cast<size_t>(underlying - m_indices.begin());
        q.tick = c.tickSize > 0 ? c.tickSize : 5;
        q.lot = c.regularLot > 0 ? c.regularLot : 50;
        q.premium = DemoPremium(c, firstExpiry);
        if (c.instrument == "OPTIDX") {
            q.strike = c.strike;
            q.call = c.optionType == "CE";
        }
        q.close = q.open = q.high = q.low = q.last = OnTick(FairPrice(q), q.tick);
        m_quotes.push_back(q);
    }
}

CDemoMarket::~CDemoMarket() = default;

int32_t CDemoMarket::FairPrice(const Quote& q) const {
    const int32_t level = m_indices[q.index].value;
    if (q.strike < 0) return level + q.premium;
    const int32_t intrinsic = q.call ? level - q.strike : q.strike - level;
    return std::max(intrinsic, 0) + q.premium;
}

void CDemoMarket::Trade(Quote& q, int32_t price, int32_t quantity) {
    q.last = price;
    q.high = std::max(q.high, price);
    q.low = std::min(q.low, price);
    q.volume += quantity;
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

Bytes CDemoMarket::PriceMessage(const Quote& q, int32_t now, int32_t quantity) const {
    TokenMarketData d;
    d.token = q.token;
    d.book = kNormalBook;
    d.volume = q.volume;
    d.lastPrice = q.last;
    d.lastQuantity = quantity;
    d.lastTime = now;
    d.averagePrice = (q.open + q.high + q.low + q.last) / 4;
    d.open = q.open;
    d.high = q.high;
    d.low = q.low;
    d.close = q.close;
    for (int level = 0; level < 2 * kDepth; ++level) {
        const bool buy = level < kDepth;
        const int32_t steps = buy ? level + 1 : level - kDepth + 1;
        const int32_t price = buy ? q.last - steps * q.tick : q.last + steps * q.tick;
        if (price <= 0) continue;  // an empty level
        const int32_t spread = q.token + level;
        (buy ? d.buy[level] : d.sell[level - kDepth]) = {q.lot * (1 + (spread + now) % 12), price,
                                                         static_cast<int16_t>(1 + spread % 5)};
    }
    return BuildMarketByPrice({d}, FeedLayout::CO, now);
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

std::vector<Bytes> CDemoMarket::NextTick(int32_t now) {
    // The indices move first, by up to a twentieth of a percent.
    for (Index& x : m_indices) {
        const int32_t step = std::max(x.value / 2000, 1);
        x.value = std::max(x.value + std::uniform_int_distribution<int32_t>(-step, step)(m_random), 100);
    }
    std::vector<Bytes> msgs;
    if (!m_quotes.empty()) {
        Bytes ticker = BuildHostMessage(kTickerCode, static_cast<int16_t>(42 + kTickerRecord * static_cast<size_t>(tradesPerTick)));
        Put32(ticker, 4, now);
        Put16(ticker, 40, tradesPerTick);
        std::uniform_int_distribution<size_t> pick(0, m_quotes.size() - 1);
        for (int t = 0; t < tradesPerTick; ++t) {
            Quote& q = m_quotes[pick(m_random)];
            const int32_t noise = std::uniform_int_distribution<int32_t>(-2, 2)(m_random) * q.tick;
            const int32_t quantity = q.lot * std::uniform_int_distribution<int32_t>(1, 10)(m_random);
            Trade(q, OnTick(FairPrice(q) + noise, q.tick), quantity);
            msgs.push_back(PriceMessage(q, now, quantity));
            const size_t at = 42 + kTickerRecord * static_cast<size_t>(t);
            Put32(ticker, at, q.token);
            Put16(ticker, at + 4, kNormalBook);
            Put32(ticker, at + 6, q.last);
            Put32(ticker, at + 10, quantity);
        }
        msgs.push_back(std::move(ticker));
    }
    if (indexEvery > 0 && m_nTicks % indexEvery == 0)
        for (const Index& x : m_indices) msgs.push_back(IndexMessage(x, now));
    ++m_nTicks;
    return msgs;
}

void CDemoMarket::Start(CTestHost& host, int intervalMs) {
    const int32_t now = ExchangeSecondsNow();
    const std::vector<Bytes> open = OpenMessages(now);
    for (const Bytes& m : open) host.StoreAreaMessage(kDemoAreaStream, m);
    host.SendDatagram(BuildDatagram(kDemoStreamId, open, true));
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(intervalMs);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this, &host] {
        host.SendDatagram(BuildDatagram(kDemoStreamId, NextTick(ExchangeSecondsNow()), true));
    });
    m_timer->start();
}

void CDemoMarket::Stop() {
    if (m_timer) m_timer->stop();
}

const LogonUserSeed* DemoDealer() {
    for (const LogonUserSeed& u : DefaultLogonUsers())
        if (u.userType == 0 && !u.locked) return &u;
    return nullptr;
}

}  // namespace testhost
