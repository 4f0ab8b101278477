// The future price and yield arithmetic on the worked example of a 7 % bond maturing 15JUN2030,
// settled 15DEC2024, its futures expiring 10MAR2025 (settlement 15MAR2025).
#include <gtest/gtest.h>

#include <cmath>

#include "calculators/priceyieldterms.h"
#include "core/utility.h"

namespace {

// Settlement falls on a coupon date and the price is par, so nothing has accrued and the yield
// equals the 7 % coupon. Tests change single fields of the returned copy before building the terms
// from it.
PRICE_YIELD_TERMS Example(CarryCostMethod method) {
    PRICE_YIELD_TERMS t;
    t.expiry = "10MAR2025";
    t.settlementExpiry = "15MAR2025";
    t.maturity = "15JUN2030";
    t.settlement = "15DEC2024";
    t.coupon = 7.00;
    t.underlyingPrice = 100.00;
    t.method = method;
    return t;
}

// Rounds to the four decimals the expected figures are given in, so the 1e-9 tolerance only
// absorbs binary noise.
double Shown(double v) { return CUtility::RoundTo4Decimals(v); }

}  // namespace

TEST(PriceYieldTerms, TheWorkedExampleByMethod) {
    struct Case {
        CarryCostMethod method;
        double carryCost;
    };
    const Case cases[] = {{CarryCostMethod::Simple, 7.0972},
                          {CarryCostMethod::Daily, 7.0360},
                          {CarryCostMethod::Continuous, 7.0353}};
    for (const Case& c : cases) {
        const CPriceYieldTerms terms(Example(c.method));
        // A settlement on a coupon date takes that date as the last coupon. The list starts with
        // the next one and includes maturity: 15JUN2025 to 15JUN2030 in half-year steps is 11
        // dates.
        EXPECT_EQ(terms.LastCouponDate(), "15DEC2024");
        ASSERT_EQ(terms.CouponDates().size(), 11u);
        int16_t y = 0, m = 0, d = 0;
        EXPECT_EQ(terms.CouponDates().front(),
                  CUtility::DateTimeTextToSeconds360(&y, &m, &d, "15JUN2025", nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(terms.CouponDates().back(),
                  CUtility::DateTimeTextToSeconds360(&y, &m, &d, "15JUN2030", nullptr, nullptr, nullptr, nullptr));
        EXPECT_NEAR(Shown(terms.UnderlyingYield()), 7.0000, 1e-9);
        // Simple case: 90 days accrue 90 x 7/360 = 1.75, so 100 grows to 101.75 and the rate is
        // 1.75 x 365/90 = 7.0972. Compounding needs a slightly lower rate for the same growth.
        EXPECT_NEAR(Shown(terms.CarryCost(100.00)), c.carryCost, 1e-9) << static_cast<int>(c.method);
    }
    const CPriceYieldTerms simple(Example(CarryCostMethod::Simple));
    EXPECT_NEAR(Shown(simple.PriceFromCarryCost(7.0972)), 100.0000, 1e-9);
}

TEST(PriceYieldTerms, ASettlementInMarchTakesTheDecemberCoupon) {
    PRICE_YIELD_TERMS t = Example(CarryCostMethod::Simple);
    t.settlement = "10MAR2025";
    EXPECT_EQ(CPriceYieldTerms(t).LastCouponDate(), "15DEC2024");
}

TEST(PriceYieldTerms, SimpleCarryCostAndPriceAreEachOthersInverse) {
    const CPriceYieldTerms terms(Example(CarryCostMethod::Simple));
    // 97.25 plus 1.75 accrued is 99, less than the 100 paid, so this price also takes a negative
    // carry through the round trip.
    for (double price : {97.25, 100.0, 101.5}) {
        const double r = terms.CarryCost(price);
        EXPECT_NEAR(terms.PriceFromCarryCost(r), price, 1e-9) << price;
    }
}

TEST(PriceYieldTerms, APriceFromAYieldGivesThatYieldBack) {
    const CPriceYieldTerms terms(Example(CarryCostMethod::Simple));
    // The yields lie below, at and above the coupon, so prices on both sides of par are covered.
    for (double yield : {5.0, 7.0, 9.5}) {
        const double price = terms.PriceFromYield(yield);
        EXPECT_NEAR(terms.YieldOfFuturesPrice(price), yield, 1e-3) << yield;
    }
}

TEST(PriceYieldTerms, TheGrowthOfEachMethod) {
    // The rate is in percent a year over 365 days: 7.3 is 0.0002 a day, or 0.02 over 100 days
    // before compounding.
    EXPECT_DOUBLE_EQ(CPriceYieldTerms::Growth(CarryCostMethod::Simple, 7.3, 100), 0.02);
    EXPECT_DOUBLE_EQ(CPriceYieldTerms::Growth(CarryCostMethod::Daily, 7.3, 100), std::pow(1.0002, 100) - 1);
    EXPECT_DOUBLE_EQ(CPriceYieldTerms::Growth(CarryCostMethod::Continuous, 7.3, 100), std::exp(0.02) - 1);
}

// A coupon falling on the expiry date counts as paid before it: the price then carries the
// coupon's own days (15JUN to the 20JUN settlement expiry), unlike a day earlier.
TEST(PriceYieldTerms, ACouponOnTheExpiryDateIsPaidBeforeExpiry) {
    struct Case {
        const char* expiry;
        double price;  // at a simple carry of 10 %
    };
    // n = 187 days from 15DEC2024 to 20JUN2025; coupon: 100 + 5.1232877 - 3.5 - 0.0047945 - 5 x 7/360;
    // none: 100 + 5.1232877 - 185 x 7/360.
    const Case cases[] = {{"15JUN2025", 101.5212710}, {"14JUN2025", 101.5260655}};
    // Both cases share the settlement expiry and so the 187 days of carry. They differ only by
    // 0.0047945, five days' interest at 10 % on the 3.5 coupon, which the 1e-6 tolerance can tell
    // apart.
    for (const Case& c : cases) {
        PRICE_YIELD_TERMS t = Example(CarryCostMethod::Simple);
        t.expiry = c.expiry;
        t.settlementExpiry = "20JUN2025";
        EXPECT_NEAR(CPriceYieldTerms(t).PriceFromCarryCost(10), c.price, 1e-6) << c.expiry;
    }
}
