// Treasury-bill conversions, the bond yield, the carry rate and the two-leg quotes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "tests/ldb/master_fixture.h"

TEST(TreasuryBill, ConversionsAndTheirZeroDenominators) {
    EXPECT_DOUBLE_EQ(100.0, CUtility::TBillYieldToPrice(0));
    EXPECT_DOUBLE_EQ(0.0, CUtility::TBillPriceToYield(100));
    EXPECT_DOUBLE_EQ(0.0, CUtility::TBillPriceToYield(0));
    EXPECT_DOUBLE_EQ(100.0, CUtility::TBillQuoteToPrice(100));
    EXPECT_DOUBLE_EQ(75.0, CUtility::TBillQuoteToPrice(0));
    EXPECT_DOUBLE_EQ(0.0, CUtility::TBillDiscountQuoteToYield(400));  // the price would be 0
    EXPECT_DOUBLE_EQ(0.0, CUtility::TBillQuoteToYield(0));
    EXPECT_DOUBLE_EQ(2.0, CUtility::TBillPriceToDiscount(98));
    EXPECT_DOUBLE_EQ(98.0, CUtility::TBillDiscountToPrice(2));
    EXPECT_DOUBLE_EQ(8.0, CUtility::TBillPriceToDiscountQuote(98));
    EXPECT_DOUBLE_EQ(98.0, CUtility::TBillDiscountQuoteToPrice(8));
    for (double p : {75.0, 90.0, 98.25, 100.0}) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(p, CUtility::TBillQuoteToPrice(CUtility::TBillPriceToQuote(p)), 1e-12);
        // One yield, three quotations of it.
        const double y = CUtility::TBillPriceToYield(p);
        EXPECT_NEAR(p, CUtility::TBillYieldToPrice(y), 1e-9);
        EXPECT_NEAR(CUtility::TBillPriceToDiscountQuote(p), CUtility::TBillYieldToDiscountQuote(y), 1e-9);
        EXPECT_NEAR(CUtility::TBillPriceToQuote(p), CUtility::TBillYieldToQuote(y), 1e-9);
        EXPECT_NEAR(y, CUtility::TBillDiscountQuoteToYield(CUtility::TBillPriceToDiscountQuote(p)), 1e-9);
        if (p > 75) {
            EXPECT_NEAR(y, CUtility::TBillQuoteToYield(CUtility::TBillPriceToQuote(p)), 1e-9);
        }
    }
    // 8 % a year on a 91-day bill.
    EXPECT_NEAR(98.0445, CUtility::TBillYieldToPrice(8), 1e-4);
}

namespace {

int32_t Date360(const char* text) {
    int16_t y = 0, m = 0, d = 0;
    return CUtility::DateTimeTextToSeconds360(&y, &m, &d, text, nullptr, nullptr, nullptr, nullptr);
}

std::vector<int32_t> HalfYearsAfter(const char* settlement, int count) {
    std::vector<int32_t> dates;
    for (int n = 1; n <= count; ++n) dates.push_back(Date360(settlement) + n * 180 * 86400);
    return dates;
}

}  // namespace

TEST(BondYield, AtParItYieldsItsCouponAndOtherwiseRepricesTheDirtyPrice) {
    EXPECT_NEAR(8.0, CUtility::GetBondYield(8.0, 100.0, "01JAN2020", "01JAN2020", HalfYearsAfter("01JAN2020", 10), 0),
                1e-9);
    // Below par with 60 days accrued: the yield found discounts the flows back to the dirty price.
    const std::vector<int32_t> dates = HalfYearsAfter("01MAR2020", 6);
    const double y = CUtility::GetBondYield(7.0, 97.0, "01MAR2020", "01JAN2020", dates, 0);
    EXPECT_GT(y, 7.0);
    double pv = 0;
    for (size_t j = 0; j < dates.size(); ++j) {
        const double t = (dates[j] - Date360("01MAR2020")) / 86400.0 / 360.0;
        pv += (3.5 + (j + 1 == dates.size() ? 100 : 0)) / std::pow(1 + y / 200, 2 * t);
    }
    EXPECT_NEAR(97.0 + 60 * 7.0 / 360, pv, 1e-5);
    EXPECT_EQ(0.0, CUtility::GetBondYield(7.0, 97.0, "01MAR2020", "01JAN2020", {}, 0));
    // Spot 100 less 2, futures 100 over a year: ln(100 / 98) in hundredths of a percent.
    EXPECT_NEAR(std::log(100.0 / 98.0) * 10000, CUtility::ComputeCarryRate(2, 100, 100, 1.0), 1e-9);
}

TEST(SpreadQuotes, QuotesAndRatiosOfTheLegsBestPrices) {
    SPREAD_LEGS_INFO legs{};
    legs.lBestBuyPrice[0] = 1000;
    legs.lBestBuyQty[0] = 5;
    legs.lBestSellPrice[0] = 1010;
    legs.lBestSellQty[0] = 7;
    legs.lBestBuyPrice[1] = 1100;
    legs.lBestBuyQty[1] = 3;
    legs.lBestSellPrice[1] = 1120;
    legs.lBestSellQty[1] = 9;
    legs.lPairBestBuyPrice = 80;
    legs.lPairBestBuyQty = 2;
    legs.lPairBestSellPrice = 95;
    legs.lPairBestSellQty = 4;
    legs.lLastTradedPrice[0] = 1005;
    CMWThrdHndSpdResult r{};
    CUtility::ComputeSpreadQuotes(&legs, &r);
    EXPECT_EQ(90, r.lBuyPrice);
    EXPECT_EQ(3, r.lBuyQty);
    EXPECT_EQ(120, r.lSellPrice);
    EXPECT_EQ(5, r.lSellQty);
    EXPECT_EQ(-5, r.lBuyGap);
    EXPECT_EQ(3, r.lBuyGapQty);
    EXPECT_EQ(-40, r.lSellGap);
    EXPECT_EQ(2, r.lSellGapQty);
    CUtility::ComputeSpreadRatios(&legs, &r);
    EXPECT_DOUBLE_EQ(1000.0 / 1120, r.dBuyRatio);
    EXPECT_EQ(5, r.lBuyRatioQty);
    EXPECT_DOUBLE_EQ(1010.0 / 1100, r.dSellRatio);
    EXPECT_EQ(3, r.lSellRatioQty);
    EXPECT_EQ(0.0, r.dLtpRatio);  // a zero price on either side is 0, not an error
    CUtility::ComputeSpreadQuotes(nullptr, &r);
    CUtility::ComputeSpreadRatios(&legs, nullptr);

    // Prices at the ends of the range: the differences stop there instead of wrapping.
    legs.lBestBuyPrice[1] = INT32_MAX;
    legs.lBestSellPrice[0] = -5;
    legs.lBestSellPrice[1] = INT32_MIN;
    legs.lBestBuyPrice[0] = 5;
    legs.lPairBestSellPrice = INT32_MIN;
    legs.lPairBestBuyPrice = INT32_MAX;
    CUtility::ComputeSpreadQuotes(&legs, &r);
    EXPECT_EQ(INT32_MAX, r.lBuyPrice);
    EXPECT_EQ(INT32_MIN, r.lSellPrice);
    EXPECT_EQ(INT32_MAX, r.lBuyGap);
    EXPECT_EQ(INT32_MAX, r.lSellGap);
}

namespace {

class SpreadQuoteDbTest : public MasterDbTest {
protected:
    // A leg's market picture: last price and volume, best buy and sell in the broadcast's order.
    void AddLeg(int32_t token, int32_t ltp, int32_t buyQty, int32_t buyPrice, int32_t sellQty, int32_t sellPrice) {
        ldb_market_info m{};
        m.lToken = token;
        m.iMarketType = 1;
        m.LastTradedPrice = ltp;
        m.VolTradedToday = 10;
        WriteBE32(m.Depth[0], static_cast<uint32_t>(buyQty));
        WriteBE32(m.Depth[0] + 4, static_cast<uint32_t>(buyPrice));
        WriteBE32(m.Depth[5], static_cast<uint32_t>(sellQty));
        WriteBE32(m.Depth[5] + 4, static_cast<uint32_t>(sellPrice));
        Add(LDB_COMMON, ldbrec::kMarketInfo, &m);
    }
};

}  // namespace

TEST_F(SpreadQuoteDbTest, QuoteOfAPairReadsItsLegsAndComparesWithoutASpreadBookAgainstZero) {
    AddLeg(2001, 1005, 5, 1000, 7, 1010);
    AddLeg(2002, 1110, 3, 1100, 9, 1120);
    CMWThrdHndSpdResult r{};
    r.lReserved = 99;
    ASSERT_EQ(1, CUtility::GetSpreadQuote(2001, 2002, &r));
    EXPECT_EQ(2001, r.lLeg1Token);
    EXPECT_EQ(2002, r.lLeg2Token);
    EXPECT_EQ(5, r.iMarketKind);
    EXPECT_EQ(105, r.lLtpDifference);
    EXPECT_EQ(0, r.lReserved);  // cleared first
    EXPECT_EQ(90, r.lBuyPrice);
    EXPECT_EQ(3, r.lBuyQty);
    EXPECT_EQ(90, r.lBuyGap);
    EXPECT_EQ(0, r.lBuyGapQty);  // no spread book: its quantity counts as 0
    // With the spread book of the pair.
    ldb_spdmarket_info book{};
    book.lToken1 = 2001;
    book.lToken2 = 2002;
    book.lRest[6] = 4;    // best buy quantity at 36
    book.lRest[7] = 80;   // best buy price at 40
    book.lRest[21] = 6;   // best sell quantity at 96
    book.lRest[22] = 95;  // best sell price at 100
    Add(LDB_COMMON, ldbrec::kSpreadMarket, &book);
    ASSERT_EQ(1, CUtility::GetSpreadQuote(2001, 2002, &r));
    EXPECT_EQ(-5, r.lBuyGap);
    EXPECT_EQ(3, r.lBuyGapQty);
    EXPECT_EQ(-40, r.lSellGap);
    EXPECT_EQ(4, r.lSellGapQty);
    ASSERT_EQ(1, CUtility::GetSpreadRatioQuote(2001, 2002, &r));
    EXPECT_EQ(7, r.iMarketKind);
    EXPECT_DOUBLE_EQ(1005.0 / 1110, r.dLtpRatio);
    EXPECT_EQ(0, r.lBuyPrice);
    // An underlying's token is refused and nothing is written.
    CMWThrdHndSpdResult untouched{};
    untouched.lBuyPrice = 42;
    EXPECT_EQ(0, CUtility::GetSpreadQuote(1000, 2002, &untouched));
    EXPECT_EQ(42, untouched.lBuyPrice);
}
