// Prices, precision and rounding of the helper object.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/utility.h"

namespace {

// The buffer starts as "untouched" so that a call which writes nothing shows up in the result: the
// cases with modes 2 and -1 expect exactly that text back.
std::string Price(double hundredths, int decimals, int16_t mode) {
    char buf[64] = "untouched";
    CUtility::FormatPrice(hundredths, buf, decimals, mode);
    return buf;
}

}  // namespace

TEST(PriceFormat, Table) {
    // One call of FormatPrice: a price in hundredths, the decimals and mode, and the complete text
    // expected, padding included.
    struct Case {
        double price;
        int decimals;
        int16_t mode;
        const char* text;
    };
    // Mode 0 pads to 10 characters and mode 1 to 7, but mode 1 lets longer texts grow up to
    // 9999999.99. The upper limits are 99999999 and 999999999 hundredths; one more gives "***". In
    // mode 0, -100000000 would print as -1000000.00, which is 11 characters and so one too many
    // for the field. Decimals of -1 give printf's default of six.
    const Case cases[] = {
        {99999999, 2, 0, " 999999.99"},
        {100000000, 2, 0, "***"},
        {12345, 2, 0, "    123.45"},
        {-12345, 2, 0, "   -123.45"},
        {-99999999, 2, 0, "-999999.99"},
        // Wider than the field even though not above the limit.
        {-100000000, 2, 0, "***"},
        {999999999, 2, 1, "9999999.99"},
        {1000000000, 2, 1, "***"},
        {12345, 2, 1, " 123.45"},
        {12345, 0, 1, "    123"},
        {12345, -1, 1, "123.450000"},
        {12345, 500, 1, "***"},  // more decimals than any field holds
        {12345, 2, 2, "untouched"},
        {12345, 2, -1, "untouched"},
    };
    // The price and mode go into the failure message, because a bare text mismatch would not tell
    // which row of the table failed.
    for (const Case& c : cases) EXPECT_EQ(Price(c.price, c.decimals, c.mode), c.text) << c.price << " mode " << c.mode;

    char buf[32];
    // FormatPriceField must agree with mode 0 of FormatPrice on both sides of the limit, so the
    // same two prices are repeated here.
    CUtility::FormatPriceField(99999999, buf, 2, 0);
    EXPECT_STREQ(buf, " 999999.99");
    CUtility::FormatPriceField(100000000, buf, 2, 0);
    EXPECT_STREQ(buf, "***");
}

TEST(PriceFormat, Price8AndAmounts) {
    char buf[32];
    // The width of 8 is a minimum and not a limit: 999999.99 comes out whole with its 9
    // characters, while 123.45 gets two leading blanks. Only the value limit turns the text into
    // "***".
    CUtility::FormatPrice8(99999999, buf);
    EXPECT_STREQ(buf, "999999.99");
    CUtility::FormatPrice8(100000000, buf);
    EXPECT_STREQ(buf, "***");
    CUtility::FormatPrice8(12345, buf);
    EXPECT_STREQ(buf, "  123.45");
    // Amounts are whole numbers with no decimal shift, right-aligned in 9 characters. The largest
    // nine-digit number still fits and the first ten-digit one becomes "***"; 42 is padded with
    // seven blanks.
    CUtility::FormatAmount(999999999, buf);
    EXPECT_STREQ(buf, "999999999");
    CUtility::FormatAmount(1000000000, buf);
    EXPECT_STREQ(buf, "***");
    CUtility::FormatAmount(42, buf);
    EXPECT_STREQ(buf, "       42");
    CUtility::FormatAmountInt(1000000000, buf);
    EXPECT_STREQ(buf, "***");
}

// The feed paths' formatting writes digits itself; every text must still be printf's, rounding
// of fewer decimals (ties to even on the double) included.
TEST(PriceFormat, FixedTextsArePrintfsTexts) {
    // The reference text comes from printf itself. Negative decimals are mapped to 6, which is
    // what %f uses when it is given no precision.
    auto printed = [](double value, int width, int decimals) {
        char text[CUtility::kFixedTextSize];
        std::snprintf(text, sizeof text, "%*.*f", width, decimals < 0 ? 6 : decimals, value);
        return std::string(text);
    };
    // The small counts aim at rounding ties. 250 is 2.50, exactly half in binary, and prints as 2
    // with no decimals, while 150 prints as 2 as well. 15 is 0.15, whose double lies just below
    // the tie, so one decimal gives 0.1. The ends of the 32-bit range check the long texts.
    std::vector<int64_t> counts{0, 1, -1, 5, -5, 15, 25, 50, -50, 150, 250, 350, 995, -995, 1005, 12345, -12345,
                                99999999, 999999999, -999999999, INT32_MAX, INT32_MIN};
    // 7 has no common factor with 100, so the steps reach every possible pair of last two digits,
    // on both sides of zero.
    for (int64_t h = -30011; h <= 30011; h += 7) counts.push_back(h);
    char text[CUtility::kFixedTextSize];
    for (int64_t h : counts)
        for (int width : {0, 7, 12})
            for (int decimals : {-1, 0, 1, 2, 3, 4, 6}) {
                // The expected text is made from the double h / 100.0, so the integer path must
                // reproduce even the binary error of that division.
                const std::string want = printed(static_cast<double>(h) / 100.0, width, decimals);
                // FormatHundredths takes the count as an integer and returns the length of the
                // text, which is compared with the reference below.
                const int n = CUtility::FormatHundredths(h, width, decimals, text);
                // ASSERT stops at the first mismatch; with thousands of counts, widths and
                // decimals one fault could otherwise flood the output.
                ASSERT_EQ(text, want) << h << " width " << width << " decimals " << decimals;
                ASSERT_EQ(n, static_cast<int>(want.size()));
                // The same number is passed as a double in units, so both entry points must give
                // one text.
                CUtility::FormatFixed(static_cast<double>(h) / 100.0, width, decimals, text);
                ASSERT_EQ(text, want) << h << " as units";
                // Here the count itself is the value, without the division, which covers whole
                // numbers up to the 32-bit limits.
                CUtility::FormatFixed(static_cast<double>(h), width, decimals, text);
                ASSERT_EQ(text, printed(static_cast<double>(h), width, decimals)) << h << " whole";
            }
    // Values off the hundredths, signed zero, beyond the exact range and not numbers: printf's.
    for (double v : {1.23456, 2.675, 0.125, -0.125, 1.005, -0.0, 1e9 + 0.25, 1e15, -1e20, 3e9 + 0.01,
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        for (int decimals : {0, 1, 2, 6}) {
            // 2.675 and 1.005 lie slightly below their decimal ties as doubles, so two decimals
            // give 2.67 and 1.00; 0.125 is an exact tie and goes to the even 0.12.
            CUtility::FormatFixed(v, 9, decimals, text);
            // Texts are compared and not values, so NaN, which is unequal even to itself, can be
            // checked, and so can the minus sign of -0.0.
            EXPECT_EQ(text, printed(v, 9, decimals)) << v << " decimals " << decimals;
        }
    // A text that would not fit the buffer is refused, empty.
    EXPECT_EQ(CUtility::FormatHundredths(1, 7, 500, text), -1);
    // The buffer still held the last text of the loop above, so finding it empty shows that the
    // refusal clears it.
    EXPECT_STREQ(text, "");
    // Here the width is what makes the text too long; in the call before it was the number of
    // decimals.
    EXPECT_EQ(CUtility::FormatFixed(1.5, 100, 2, text), -1);
    EXPECT_STREQ(text, "");
}

TEST(PriceScale, Table) {
    // Interest-rate futures quoted as an index: 94.00 is the price 98.5 before the multiplier.
    EXPECT_DOUBLE_EQ(CUtility::ScalePrice(1.0, 9400, "FUTIRT", 0), 98.5);
    // The index rule also applies to a longer name that begins with FUTIRT, and the multiplier
    // comes last: 100 - (100 - 94) / 4 is 98.5, and twice that is 197.
    EXPECT_DOUBLE_EQ(CUtility::ScalePrice(2.0, 9400, "FUTIRTX", 0), 197.0);
    // Another instrument name gets the plain scaling: 9400 / 100 = 94.
    EXPECT_DOUBLE_EQ(CUtility::ScalePrice(1.0, 9400, "FUTIDX", 0), 94.0);
    // With 1 as the last argument the expected result implies a divisor of 10000000: 1000 x 100000
    // / 10000000 = 10. With 0 the divisor is 100.
    EXPECT_DOUBLE_EQ(CUtility::ScalePrice(1000.0, 100000, "FUTCUR", 1), 10.0);
    EXPECT_DOUBLE_EQ(CUtility::ScaleByMultiplier(1.0, -123, 0), -1.23);
    // Half a hundredth rounds away from zero on both sides.
    EXPECT_DOUBLE_EQ(CUtility::ScaleByMultiplier(0.5, 1, 0), 0.01);
    // 0.5 x -1 / 100 is -0.005, which goes to -0.01 and not to zero; 0.004 on the next line is
    // below the half and vanishes.
    EXPECT_DOUBLE_EQ(CUtility::ScaleByMultiplier(0.5, -1, 0), -0.01);
    EXPECT_DOUBLE_EQ(CUtility::ScaleByMultiplier(0.4, 1, 0), 0.0);
    // Starting from 0 makes sure that the 100 was written by the call.
    double divisor = 0;
    CUtility::GetPriceDivisor(0, &divisor);
    EXPECT_DOUBLE_EQ(divisor, 100.0);
}

TEST(PriceRound, TickSize) {
    // Tick in millionths of the unit: 25000 is a step of 0.025.
    EXPECT_DOUBLE_EQ(CUtility::RoundToTickSize(94.5125, 25000), 94.525);  // exactly half: up
    // 94.51 / 0.025 is 3780.4 ticks, so it falls back to 3780 ticks, or 94.5; the next price, at
    // 3780.8 ticks, goes up to 94.525.
    EXPECT_DOUBLE_EQ(CUtility::RoundToTickSize(94.51, 25000), 94.5);
    EXPECT_DOUBLE_EQ(CUtility::RoundToTickSize(94.52, 25000), 94.525);
    // A price already on a tick must come back unchanged.
    EXPECT_DOUBLE_EQ(CUtility::RoundToTickSize(94.525, 25000), 94.525);
    // A tick of zero or below means no rounding, and the price is returned with all its decimals;
    // dividing by the zero tick would give no usable number.
    EXPECT_DOUBLE_EQ(CUtility::RoundToTickSize(94.5123, 0), 94.5123);
    EXPECT_DOUBLE_EQ(CUtility::RoundToTickSize(94.5123, -5), 94.5123);
}

TEST(PriceRound, CountsRoundToTheNearestTickMultiple) {
    // Hundredths with a tick of 5: below half a tick down, from half a tick up; no tick, no rounding.
    struct Case {
        int64_t count;
        int32_t tick;
        int64_t rounded;
    };
    // 10007 is 2 above a multiple of 5 and goes down, 10008 is 3 above and goes up. For a tick of
    // 25 the change lies between 12 and 13. -7 is nearer to -5 than to -10, so negative counts
    // also go to the nearest multiple.
    const Case cases[] = {{10005, 5, 10005}, {10007, 5, 10005}, {10008, 5, 10010}, {10002, 5, 10000},
                          {10003, 5, 10005}, {12, 25, 0},       {13, 25, 25},       {10007, 0, 10007},
                          {10007, -5, 10007}, {-7, 5, -5},      {2147483647, 5, 2147483645}};
    for (const Case& c : cases)
        EXPECT_EQ(CUtility::RoundToTickMultiple(c.count, c.tick), c.rounded) << c.count << " tick " << c.tick;
}

TEST(PriceRound, PlainRoundingKeepsSign) {
    EXPECT_DOUBLE_EQ(CUtility::RoundTo4Decimals(-1.23456), -1.2346);
    EXPECT_DOUBLE_EQ(CUtility::RoundTo4Decimals(1.23454), 1.2345);
    EXPECT_DOUBLE_EQ(CUtility::RoundToDecimals(1.234, 2), 1.23);
    EXPECT_DOUBLE_EQ(CUtility::RoundToDecimals(-1.234, 2), -1.23);
    // A half goes away from zero on both sides, unlike the ties to even of the formatted texts
    // above.
    EXPECT_DOUBLE_EQ(CUtility::RoundToDecimals(2.5, 0), 3.0);
    EXPECT_DOUBLE_EQ(CUtility::RoundToDecimals(-2.5, 0), -3.0);
    // EXPECT_DOUBLE_EQ treats 0.0 and -0.0 as equal, so the sign of the zero is left open here.
    EXPECT_DOUBLE_EQ(CUtility::RoundToDecimals(-0.004, 2), 0.0);

    struct Case {
        double a, b;
        int32_t result;
    };
    // 0.12345 x 10000 is 1234.5 and becomes 1235, away from zero as in the rows with 2.5. A
    // product beyond the 32-bit range, such as 3e12, is held at the largest int32_t.
    const Case cases[] = {{2.5, 1, 3}, {-2.5, 1, -3}, {-2.4, 1, -2}, {1.49, 1, 1}, {-1.6, 1, -2},
                          {0.12345, 10000, 1235}, {-0.12345, 10000, -1235}, {3e12, 1, 2147483647}};
    for (const Case& c : cases) {
        // No case expects 99, so a call that failed to write its result would be noticed.
        int32_t r = 99;
        CUtility::MultiplyAndRound(c.a, c.b, &r);
        EXPECT_EQ(r, c.result) << c.a << " x " << c.b;
    }
}

TEST(PriceDigits, Table) {
    // In the rows with a point, the whole part is filled to seven digits and a single decimal to
    // two, and the point is dropped: 1234.5 becomes 0001234 and 50. A minus sign stays in front
    // and is not counted. Longer fractions are kept, and eight digits before the point leave a
    // single decimal as it is. Without a point, eight digits get 00 appended and nine stay
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"12345678", "1234567800"},
        {"123456789", "123456789"},
        {"-12.5", "-000001250"},
        {"1234.5", "000123450"},
        {"12.345", "0000012345"},
        {"94.500000", "0000094500000"},
        {"12345678.5", "123456785"},
    };
    for (const auto& [in, out] : cases) {
        std::string text = in;
        CUtility::PriceTextToDigits(text);
        EXPECT_EQ(text, out) << in;
    }
}

TEST(PriceMisc, MarketTypeCAndFileNames) {
    int32_t price = 12345;
    // Of the two types tried, 6 leaves the price alone and 7 sets it to zero through the pointer.
    CUtility::ClearPriceForMarketTypeC(6, &price);
    EXPECT_EQ(price, 12345);
    CUtility::ClearPriceForMarketTypeC(7, &price);
    EXPECT_EQ(price, 0);

    std::string name = "report.2026.txt";
    // The point itself is kept and only the text behind the last one goes; a name without a point
    // becomes empty.
    CUtility::CutAfterLastPoint(name);
    EXPECT_EQ(name, "report.2026.");
    name = "noextension";
    CUtility::CutAfterLastPoint(name);
    EXPECT_EQ(name, "");
    name = std::string(150, 'a') + ".txt";  // the point lies beyond the first 128 characters
    CUtility::CutAfterLastPoint(name);
    EXPECT_EQ(name, "");
}

TEST(PriceMaps, LookupsAndDefaults) {
    CUtility u;
    // This entry is a trap: token 0 has a stored precision of 4, so the 2 expected below can only
    // come from the default.
    u.m_mapTokenPrec[0] = 4;
    u.m_mapTokenPrec[1001] = 4;
    u.m_mapSymbolPrec["ABC"] = 3;
    // The key has exactly 10 characters, the length to which longer symbols are cut before the
    // lookup.
    u.m_mapSymbolPrec["ABCDEFGHIJ"] = 1;
    u.m_mapTokenMultPrec[1001] = MULTPREC{100, 4, 25, 50};
    u.m_mapSymbolMultPrec["ABCDEFGHIJ"] = MULTPREC{10, 1, 5, 75};

    EXPECT_EQ(u.GetTokenPrecision(0), 2);  // no lookup for a token of 0
    EXPECT_EQ(u.GetTokenPrecision(1001), 4);
    EXPECT_EQ(u.GetTokenPrecision(1002), 2);
    // Trailing blanks are removed before the lookup, so a symbol from a fixed-width field finds
    // the same entry as the bare one.
    EXPECT_EQ(u.GetSymbolPrecision("ABC       "), 3);
    EXPECT_EQ(u.GetSymbolPrecision("ABC"), 3);
    EXPECT_EQ(u.GetSymbolPrecision("ABCDEFGHIJKL"), 1);
    EXPECT_EQ(u.GetSymbolPrecision("XYZ"), 2);
    // The text has one zero for each decimal of the precision. The unknown token -5 falls back to
    // two.
    EXPECT_EQ(u.GetTokenZeroes(1001), "0000");
    EXPECT_EQ(u.GetTokenZeroes(-5), "00");
    EXPECT_EQ(u.GetSymbolZeroes("ABC"), "000");

    // The sevens mark fields that a call leaves alone. The struct is refilled before each later
    // call, so no value can carry over from the one before.
    MULTPREC m{7, 7, 7, 7};
    u.GetTokenMultPrec(1001, &m);
    EXPECT_EQ(m.lMultiplier, 100);
    EXPECT_EQ(m.lRegularLot, 50);
    m = MULTPREC{7, 7, 7, 7};
    u.GetTokenMultPrec(0, &m);  // a miss sets only the first two
    EXPECT_EQ(m.lMultiplier, 1000);
    EXPECT_EQ(m.lPrecision, 2);
    EXPECT_EQ(m.lTickSize, 7);
    EXPECT_EQ(m.lRegularLot, 7);
    m = MULTPREC{7, 7, 7, 7};
    u.GetSymbolMultPrec("ABCDEFGHIJKL", &m);  // a 12-character symbol looks up its first 10
    EXPECT_EQ(m.lMultiplier, 10);
    EXPECT_EQ(m.lTickSize, 5);
    m = MULTPREC{7, 7, 7, 7};
    // An unknown symbol behaves like token 0 above: multiplier 1000 and precision 2 are set, and
    // the tick size keeps what the caller had.
    u.GetSymbolMultPrec("NOSUCH", &m);
    EXPECT_EQ(m.lMultiplier, 1000);
    EXPECT_EQ(m.lPrecision, 2);
    EXPECT_EQ(m.lTickSize, 7);
}
