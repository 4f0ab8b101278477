// Treasury-bill conversions (91-day bill, 365-day year), the bond yield search, the carry rate
// and the implied quotes of a two-leg row from its legs' best prices.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/clamp32.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "session/appsession.h"

namespace {

constexpr double kDaysInYear = 365.0;
constexpr double kBillDays = 91.0;

// Simple interest over the bill's life, 100 / (1 + y/100 * 91/365), with both sides multiplied by
// 36500. A yield of 8 gives 3650000 / 37228 = 98.0445, and a yield of 0 gives 100.
double YieldToPrice(double y) { return 3650000.0 / (kBillDays * y + 36500.0); }

// Exchange seconds of a date text on the 360-day calendar.
int32_t Seconds360(const char* date) {
    int16_t y = 0, m = 0, d = 0;
    return CUtility::DateTimeTextToSeconds360(&y, &m, &d, date, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

double CUtility::TBillPriceToDiscount(double p) { return 100.0 - p; }
double CUtility::TBillDiscountToPrice(double d) { return 100.0 - d; }
double CUtility::TBillPriceToDiscountQuote(double p) { return (100.0 - p) / 0.25; }
double CUtility::TBillDiscountQuoteToPrice(double q) { return 100.0 - 0.25 * q; }
// Four scales are in play. A price of 98 is a discount of 2, a discount quote of 2 / 0.25 = 8, and
// a quote of 100 - 8 = 92. TBillQuoteToPrice goes back with 0.25 * 92 + 75 = 98.
double CUtility::TBillPriceToQuote(double p) { return 100.0 - (100.0 - p) / 0.25; }
double CUtility::TBillQuoteToPrice(double f) { return 0.25 * f + 75.0; }
double CUtility::TBillYieldToPrice(double y) { return YieldToPrice(y); }
double CUtility::TBillYieldToDiscountQuote(double y) { return (100.0 - YieldToPrice(y)) / 0.25; }
double CUtility::TBillYieldToQuote(double y) { return 100.0 - (100.0 - YieldToPrice(y)) / 0.25; }

// Inverse of YieldToPrice: 98 gives 2 / 98 * 365 * 100 / 91 = 8.1857. A price of 0 has no yield
// and would divide by zero, so it answers 0.
double CUtility::TBillPriceToYield(double p) {
    if (p == 0) return 0.0;
    return (100.0 - p) / p * kDaysInYear * 100.0 / kBillDays;
}

// Same yield reached from the discount quote: 8 gives the price 98 and again 8.1857. The price
// becomes 0 at a quote of 400, hence the guard.
double CUtility::TBillDiscountQuoteToYield(double q) {
    const double price = 100.0 - 0.25 * q;
    if (price == 0) return 0.0;
    return 0.25 * q / price * kDaysInYear * 100.0 / kBillDays;
}

// With 92 the price is 98 and the discount 25 - 23 = 2, so the yield is 8.1857 as well. A quote of
// 0 is answered with 0, not with the 133.70 the formula would give.
double CUtility::TBillQuoteToYield(double f) {
    const double price = 0.25 * f + 75.0;
    if (f == 0 || price == 0) return 0.0;
    return (25.0 - 0.25 * f) / price * kDaysInYear * 100.0 / kBillDays;
}

// Searches for the yield at which the discounted coupons and redemption equal the price paid
// including accrued interest. The couponDates must be seconds on the same 360-day calendar as
// Seconds360, with the redemption date last.
double CUtility::GetBondYield(double couponPercent, double cleanPrice, const char* settlement, const char* lastCoupon,
                              const std::vector<int32_t>& couponDates, int /*unused*/) {
    const int32_t settle = Seconds360(settlement);
    // Widened to 64 bits so the difference of two 32-bit times cannot overflow before it is cut to
    // days.
    const int32_t days = static_cast<int32_t>((int64_t{settle} - Seconds360(lastCoupon)) / 86400);
    // Accrued interest is added to the clean price: 45 days of an 8 percent coupon add 45 * 8 /
    // 360 = 1.
    const double dirty = days * couponPercent / 360.0 + cleanPrice;
    // Half a year's coupon per 100 of face value, so 8 percent pays 4 on each date.
    const double coupon = 100.0 * couponPercent / 200.0;
    // First guess is the coupon over the price paid: 8 on 101 starts the search at 7.92.
    double y = couponPercent / 100.0 * 100.0 / dirty * 100.0;
    // Without a remaining cash flow there is nothing to discount: no yield.
    if (couponDates.empty()) return 0.0;
    // The more payments remain, the more the value reacts to the yield, so the correction shrinks
    // with their number. With 10 dates an error of 0.5 moves the yield by 0.05.
    const double step = 1.0 / static_cast<double>(couponDates.size());
    double error = 1.0;
    // The starting error of 1 lets the first round run; the cap of 185 ends a search that does not
    // settle.
    for (int round = 0; std::fabs(error) >= 0.000001 && round < 185; ++round) {
        double pv = 0.0;
        for (size_t j = 0; j < couponDates.size(); ++j) {
            const double t = static_cast<double>(int64_t{couponDates[j]} - settle) / 86400.0 / 360.0;
            // The last date also repays the face value of 100, which is why the order of the dates
            // matters.
            const double flow = coupon + (j + 1 == couponDates.size() ? 100.0 : 0.0);
            // Compounded half-yearly: y / 200 is the rate of one half year and 2t the number of
            // half years.
            pv += flow / std::pow(1.0 + y / 200.0, 2.0 * t);
        }
        error = dirty - pv;
        if (std::fabs(error) <= 0.000001) return y;
        // Worth more than paid at this yield: the yield goes up.
        y += (error < 0 ? 1.0 : -1.0) * std::fabs(error) * step;
    }
    // Reached when the rounds run out without a match, so this is the latest estimate and not a
    // confirmed solution.
    return y;
}

// Continuously compounded rate in hundredths of a percent: futures 10100 on spot 10000 with no
// deduction over half a year gives ln(1.01) / 0.5 * 10000 = 199. The caller must pass a spot above
// the deduction, a positive futures price and a non-zero time.
double CUtility::ComputeCarryRate(int32_t deduction, int32_t spot, int32_t futures, double years) {
    return std::log(static_cast<double>(futures) / (static_cast<double>(spot) - deduction)) / years * 10000.0;
}

// Prices are leg 2 minus leg 1, each leg taken at the opposite side. With leg 1 at 100/101 and leg
// 2 at 105/106, the buy price is 105 - 101 = 4 and the sell price 106 - 100 = 6.
void CUtility::ComputeSpreadQuotes(const SPREAD_LEGS_INFO* legs, CMWThrdHndSpdResult* result) {
    if (legs == nullptr || result == nullptr) return;
    const SPREAD_LEGS_INFO& l = *legs;
    // Differences of two prices can leave the 32-bit range: worked out in 64 bits, kept at its ends.
    result->lBuyPrice = clamp32::Difference(l.lBestBuyPrice[1], l.lBestSellPrice[0]);
    // Both legs must trade together, so the smaller of the two quantities limits the spread.
    result->lBuyQty = std::min(l.lBestBuyQty[1], l.lBestSellQty[0]);
    result->lSellPrice = clamp32::Difference(l.lBestSellPrice[1], l.lBestBuyPrice[0]);
    result->lSellQty = std::min(l.lBestSellQty[1], l.lBestBuyQty[0]);
    // Compares the legs with the pair's own book, so it must follow the implied prices above. An
    // implied buy of 4 against a pair sell of 3 leaves a gap of 1; a positive gap means the two
    // markets cross.
    result->lBuyGap = clamp32::Difference(result->lBuyPrice, l.lPairBestSellPrice);
    result->lBuyGapQty = std::min(result->lBuyQty, l.lPairBestSellQty);
    result->lSellGap = clamp32::Difference(l.lPairBestBuyPrice, result->lSellPrice);
    result->lSellGapQty = std::min(l.lPairBestBuyQty, result->lSellQty);
}

// Ratios are leg 1 over leg 2, the reverse of the differences, so the leg indexes are swapped
// against ComputeSpreadQuotes. Legs at 100/101 and 105/106 give 100 / 106 = 0.943 to buy and 101 /
// 105 = 0.962 to sell.
void CUtility::ComputeSpreadRatios(const SPREAD_LEGS_INFO* legs, CMWThrdHndSpdResult* result) {
    if (legs == nullptr || result == nullptr) return;
    const SPREAD_LEGS_INFO& l = *legs;
    // A price of 0 means none was read, so the ratio is 0 instead of a division by zero.
    auto ratio = [](int32_t a, int32_t b) { return a == 0 || b == 0 ? 0.0 : static_cast<double>(a) / b; };
    result->dBuyRatio = ratio(l.lBestBuyPrice[0], l.lBestSellPrice[1]);
    result->lBuyRatioQty = std::min(l.lBestBuyQty[0], l.lBestSellQty[1]);
    result->dSellRatio = ratio(l.lBestSellPrice[0], l.lBestBuyPrice[1]);
    result->lSellRatioQty = std::min(l.lBestSellQty[0], l.lBestBuyQty[1]);
    result->dLtpRatio = ratio(l.lLastTradedPrice[0], l.lLastTradedPrice[1]);
}

namespace {

// The working record of a pair from the local database: each leg's market-by-price record and
// the pair's spread book; what cannot be read stays 0.
bool FillSpreadLegs(int32_t token1, int32_t token2, SPREAD_LEGS_INFO* legs) {
    *legs = SPREAD_LEGS_INFO{};
    legs->lToken[0] = token1;
    legs->lToken[1] = token2;
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    // Without a session or database the legs keep their tokens and zeros, and the result is still
    // true.
    if (db == nullptr) return true;
    for (int leg = 0; leg < 2; ++leg) {
        uint8_t answer[kMbpAnswerFOSize] = {};
        // A leg that cannot be read keeps its zeros while the other leg is still tried.
        if (db->GetMBPInfoFO(legs->lToken[leg], PackMarketAuction(1, 0), answer) != 0) continue;
        std::memcpy(&legs->lVolume[leg], answer + 48, 4);
        std::memcpy(&legs->lLastTradedPrice[leg], answer + 52, 4);
        // Depth entries stay in the broadcast's order: quantity, then the price at byte 4.
        const uint8_t* buy = answer + 74;
        // Five buy entries of 12 bytes come first, so the sells begin at 74 + 60 = 134. Just the
        // first entry of each side is used, as the best price.
        const uint8_t* sell = answer + 74 + 5 * 12;
        legs->lBestBuyQty[leg] = static_cast<int32_t>(ReadBE32(buy));
        legs->lBestBuyPrice[leg] = static_cast<int32_t>(ReadBE32(buy + 4));
        legs->lBestSellQty[leg] = static_cast<int32_t>(ReadBE32(sell));
        legs->lBestSellPrice[leg] = static_cast<int32_t>(ReadBE32(sell + 4));
    }
    legs->lDifference = clamp32::Difference(legs->lLastTradedPrice[1], legs->lLastTradedPrice[0]);
    CUtility::ReadSpreadBook(token1, token2, legs);
    return true;
}

}  // namespace

// Fills just the pair's four best-price fields. On failure nothing in legs is changed, so values
// set earlier stay.
bool CUtility::ReadSpreadBook(int32_t token1, int32_t token2, SPREAD_LEGS_INFO* legs) {
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    ldb_spdmarket_info pair{};
    if (db == nullptr || legs == nullptr || db->GetSpdMarketInfo(token1, token2, &pair) != 0) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&pair);
    // The sell entry at 96 lies 60 bytes after the buy entry at 36, the same spacing as in the
    // legs' depth. These values are copied as they stand, without the byte-order conversion the
    // legs' depth needs.
    std::memcpy(&legs->lPairBestBuyQty, bytes + 36, 4);
    std::memcpy(&legs->lPairBestBuyPrice, bytes + 40, 4);
    std::memcpy(&legs->lPairBestSellQty, bytes + 96, 4);
    std::memcpy(&legs->lPairBestSellPrice, bytes + 100, 4);
    return true;
}

namespace {

int SpreadQuote(int32_t token1, int32_t token2, CMWThrdHndSpdResult* result, bool ratios) {
    // Tokens below 1001 are refused before result is touched, so a 0 answer leaves the caller's
    // old contents in place.
    if (token1 < 1001 || token2 < 1001 || result == nullptr) return 0;
    SPREAD_LEGS_INFO legs{};
    FillSpreadLegs(token1, token2, &legs);
    *result = CMWThrdHndSpdResult{};
    if (ratios)
        CUtility::ComputeSpreadRatios(&legs, result);
    else
        CUtility::ComputeSpreadQuotes(&legs, result);
    // Set after the computation because result was cleared just before it, and neither compute
    // method fills these fields.
    result->lLeg1Token = token1;
    result->lLeg2Token = token2;
    result->iMarketKind = ratios ? 7 : 5;
    result->lLtpDifference = legs.lDifference;
    return 1;
}

}  // namespace

// Answers 1 once tokens and result are accepted, even if nothing could be read, so the caller has
// to look at the prices themselves.
int CUtility::GetSpreadQuote(int32_t token1, int32_t token2, CMWThrdHndSpdResult* result) {
    return SpreadQuote(token1, token2, result, false);
}

int CUtility::GetSpreadRatioQuote(int32_t token1, int32_t token2, CMWThrdHndSpdResult* result) {
    return SpreadQuote(token1, token2, result, true);
}
