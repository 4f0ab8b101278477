// The host's spread book: two-leg spread orders rest per leg pair and trade with each other by
// price difference and time; combination orders fill every leg against the regular books at
// its own price, or nothing.
#include <algorithm>

#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

using namespace fields;
namespace o = host_order;

namespace {

constexpr size_t kPriceDifference = 316;
constexpr size_t kSecondLeg = 320;
constexpr size_t kLegBlock = 80;  // the third leg's fields lie this far behind the second's
constexpr int32_t kPriceWithoutTrades = 10000;

// A leg of a 480-byte spread or combination request as a 316-byte order request: the first leg
// already lies at the order's offsets; the others' token, contract, side, volumes, price, flags
// and open/close are moved there. The common fields (account, broker, participant, PAN) stay.
Bytes LegRequest(const Bytes& spread, int leg) {
    Bytes m(spread.begin(), spread.begin() + orderreq::kLength);
    if (leg == 0) return m;
    const size_t at = kSecondLeg + kLegBlock * static_cast<size_t>(leg - 1);
    std::copy_n(spread.begin() + at, 4, m.begin() + o::kFirstBodyByte + 14);                    // token
    std::copy_n(spread.begin() + at + 4, 6 + 10 + 4 + 4 + 2 + 2, m.begin() + o::kInstrumentName);  // contract
    std::copy_n(spread.begin() + at + 40, 2, m.begin() + o::kBuySell);
    std::copy_n(spread.begin() + at + 42, 20, m.begin() + o::kDisclosedVol);  // the five volumes
    std::copy_n(spread.begin() + at + 62, 4, m.begin() + o::kPrice);
    std::copy_n(spread.begin() + at + 70, 4, m.begin() + o::kMinFillQty);
    std::copy_n(spread.begin() + at + 74, 2, m.begin() + o::kTermsByte0);
    m[o::kOpenClose] = spread[at + 76];
    return m;
}

int32_t Token(const Bytes& m, int leg) { return I32(m, leg == 0 ? o::kFirstBodyByte + 14 : kSecondLeg); }

}  // namespace

void CTestHost::OrderDesk::MatchSpread(double number, int32_t now, std::vector<OrderMessage>* out) {
    auto taker = spreads.find(number);
    if (taker == spreads.end() || taker->second.legs != 1) return;
    for (;;) {
        Bytes& t = taker->second.record;
        const int32_t left = I32(t, o::kTotalVolRemaining);
        if (left <= 0) break;
        const int16_t side = I16(t, o::kBuySell);
        const int32_t difference = I32(t, kPriceDifference);
        // The best resting spread of the same pair on the other side: the lowest difference for
        // a buyer of the first leg, the highest for a seller; the oldest (lowest number) first.
        auto best = spreads.end();
        for (auto it = spreads.begin(); it != spreads.end(); ++it) {
            if (it == taker || it->second.legs != 1) continue;
            const Bytes& m = it->second.record;
            if (Token(m, 0) != Token(t, 0) || Token(m, 1) != Token(t, 1) || I16(m, o::kBuySell) == side) continue;
            const int32_t d = I32(m, kPriceDifference);
            if (side == 1 ? d > difference : d < difference) continue;
            if (best == spreads.end()) {
                best = it;
                continue;
            }
            const int32_t b = I32(best->second.record, kPriceDifference);
            if (side == 1 ? d < b : d > b) best = it;
        }
        if (best == spreads.end()) break;
        Bytes& m = best->second.record;
        const int32_t quantity = std::min(left, I32(m, o::kTotalVolRemaining));
        const int32_t traded = I32(m, kPriceDifference);
        const int32_t first = books.LastPrice(Token(t, 0)) != 0 ? books.LastPrice(Token(t, 0)) : kPriceWithoutTrades;
        const int32_t prices[2] = {first, first + traded};
        for (int leg = 0; leg < 2; ++leg) {
            const Bytes tl = LegRequest(t, leg);
            const Bytes ml = LegRequest(m, leg);
            const bool takerBuys = I16(tl, o::kBuySell) == 1;
            const Bytes& buy = takerBuys ? tl : ml;
            const Bytes& sell = takerBuys ? ml : tl;
            const KeptSpread& b = takerBuys ? taker->second : best->second;
            const KeptSpread& s = takerBuys ? best->second : taker->second;
            books.TradeOutsideBooks(buy, GetDouble(b.record, o::kOrderNumber), b.userId, sell,
                                    GetDouble(s.record, o::kOrderNumber), s.userId, quantity, prices[leg], now, out);
        }
        // Both legs of both orders have traded the quantity.
        for (Bytes* r : {&t, &m}) {
            for (size_t remaining : {o::kTotalVolRemaining, kSecondLeg + 50}) Put32(*r, remaining, I32(*r, remaining) - quantity);
            for (size_t filled : {o::kVolFilledToday, kSecondLeg + 58}) Put32(*r, filled, I32(*r, filled) + quantity);
            Put32(*r, o::kLastModified, now);
        }
        SpreadBookQuote& day = spreadTrades[{Token(t, 0), Token(t, 1)}];
        day.volume += quantity;
        day.high = day.volume == quantity ? traded : std::max(day.high, traded);
        day.low = day.volume == quantity ? traded : std::min(day.low, traded);
        day.last = traded;
        if (day.volume == quantity) day.open = traded;
        if (I32(m, o::kTotalVolRemaining) <= 0) {
            spreadsDone[best->first] = m;
            spreads.erase(best);
        }
    }
    if (I32(taker->second.record, o::kTotalVolRemaining) <= 0) {
        spreadsDone[taker->first] = taker->second.record;
        spreads.erase(taker);
    }
}

SpreadBookQuote CTestHost::OrderDesk::SpreadQuote(int32_t leg1, int32_t leg2) const {
    SpreadBookQuote q;
    if (auto day = spreadTrades.find({leg1, leg2}); day != spreadTrades.end()) q = day->second;
    q.leg1 = leg1;
    q.leg2 = leg2;
    bool buy = false, sell = false;
    for (const auto& [number, kept] : spreads) {
        const Bytes& m = kept.record;
        if (kept.legs != 1 || Token(m, 0) != leg1 || Token(m, 1) != leg2) continue;
        const int32_t d = I32(m, kPriceDifference);
        const int32_t left = I32(m, o::kTotalVolRemaining);
        if (I16(m, o::kBuySell) == 1) {
            if (!buy || d > q.buyPrice) q.buyPrice = d, q.buyQty = 0;
            if (d == q.buyPrice) q.buyQty += left;
            buy = true;
        } else {
            if (!sell || d < q.sellPrice) q.sellPrice = d, q.sellQty = 0;
            if (d == q.sellPrice) q.sellQty += left;
            sell = true;
        }
    }
    return q;
}

bool CTestHost::OrderDesk::FillCombination(const Bytes& order, int legs, int32_t userId, int32_t now,
                                           std::vector<OrderMessage>* out) {
    std::vector<Bytes> requests;
    for (int leg = 0; leg < legs; ++leg) requests.push_back(LegRequest(order, leg));
    if (!books.FillLegsWhole(requests, GetDouble(order, o::kOrderNumber), userId, now, out)) return false;
    // Every leg traded whole: nothing remains of it.
    Bytes done = order;
    for (size_t remaining : {o::kTotalVolRemaining, kSecondLeg + 50, kSecondLeg + kLegBlock + 50}) Put32(done, remaining, 0);
    Put32(done, o::kVolFilledToday, I32(done, o::kVolume));
    Put32(done, kSecondLeg + 58, I32(done, kSecondLeg + 54));
    spreadsDone[GetDouble(order, o::kOrderNumber)] = std::move(done);
    return true;
}

}  // namespace testhost
