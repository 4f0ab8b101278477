// The capital market's day of the host's own: two dealers of two branches at work in its
// "EQUITY" books, so that the open orders, the order log and the trades of the capital market's
// reports have something to show without a test placing orders.
#include <algorithm>
#include <random>

#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"

namespace testhost {

namespace {

struct CMDealer {
    int32_t userId;
    const char* accounts[2];
};
// Invented client accounts of each dealer.
constexpr CMDealer kCMDealers[] = {{25, {"ZKC1001", "ZKC1002"}}, {26, {"ZKC2001", "ZKC2002"}}};
constexpr size_t kCMDaySecurities = 3;
// The generated capital-market securities (the stock underlyings are the derivatives' assets).
constexpr int32_t kFirstSecurity = 900;

}  // namespace

int CTestHost::PlayCapitalMarketDay(uint32_t seed) {
    std::vector<ContractLine> equities;
    {
        std::lock_guard guard(m_lock);
        if (m_pMarket)
            for (const ContractLine& c : m_pMarket->contracts)
                if (c.instrument == "EQUITY" && c.series == "EQ" && c.token >= kFirstSecurity && c.token < 1000)
                    equities.push_back(c);
    }
    for (const CMDealer& d : kCMDealers)
        if (!HasLogonUser(d.userId)) return 0;
    std::sort(equities.begin(), equities.end(), [](const ContractLine& a, const ContractLine& b) { return a.token < b.token; });
    if (equities.size() > kCMDaySecurities) equities.resize(kCMDaySecurities);
    const size_t tradesBefore = Trades().size();
    std::mt19937 draw(seed);
    for (const ContractLine& c : equities) {
        const int32_t lot = std::max<int32_t>(1, c.regularLot);
        const int32_t tick = std::max<int32_t>(1, c.tickSize);
        const int32_t base = std::clamp(c.basePrice / tick * tick, c.bandLow + 4 * tick, c.bandHigh - 4 * tick);
        auto order = [&](const CMDealer& who, int16_t side, int32_t lots, int32_t price) {
            OrderSpec s;
            s.token = c.token;
            s.side = side;
            s.volume = lots * lot;
            s.price = price;
            s.userId = who.userId;
            s.brokerId = "M0001";
            s.account = who.accounts[draw() % 2];
            s.proClient = 1;
            s.instrument = c.instrument;
            s.symbol = c.symbol;
            s.optionType = c.optionType;
            return s;
        };
        auto change = [&](OrderSpec s, int16_t code, double number, int32_t price) {
            s.code = code;
            s.orderNumber = number;
            s.price = price;
            return PlaceOrder(s);
        };
        const CMDealer& buyer = kCMDealers[draw() % 2];
        const CMDealer& seller = kCMDealers[&buyer == &kCMDealers[0] ? 1 : 0];
        // A bid below the market, raised a tick later: open, its last activity a modification.
        const OrderSpec bid = order(buyer, 1, static_cast<int32_t>(draw() % 4) + 1, base - 3 * tick);
        if (const double n = PlaceOrder(bid); n > 0) change(bid, 2040, n, base - 2 * tick);
        // An offer well above it, withdrawn: in the order log only.
        const OrderSpec offer = order(seller, 2, static_cast<int32_t>(draw() % 4) + 1, base + 4 * tick);
        if (const double n = PlaceOrder(offer); n > 0) change(offer, 2070, n, offer.price);
        // A trade at the base price between the two dealers.
        const int32_t lots = static_cast<int32_t>(draw() % 3) + 1;
        PlaceOrder(order(seller, 2, lots, base));
        PlaceOrder(order(buyer, 1, lots, base));
        // An offer filled in part: open with its balance.
        const int32_t offered = static_cast<int32_t>(draw() % 3) + 2;
        PlaceOrder(order(buyer, 2, offered, base + 2 * tick));
        PlaceOrder(order(seller, 1, offered - 1, base + 2 * tick));
    }
    return static_cast<int>(Trades().size() - tradesBefore);
}

}  // namespace testhost
