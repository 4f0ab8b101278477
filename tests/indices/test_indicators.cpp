// The chart indicators against series worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "indices/indicators.h"

using namespace indicators;

namespace {
// One letter keeps the expected tables readable. A missing entry is recognised through IsNoValue,
// not by a numeric comparison.
constexpr double M = kNoValue;

// A gap in the expected series must be a gap in the result. A wrong length stops only this call,
// before any index could overrun, so the caller's remaining cases still run.
void ExpectSeries(const std::string& name, const Series& got, const Series& want) {
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        if (IsNoValue(want[i])) {
            EXPECT_TRUE(IsNoValue(got[i])) << name << " [" << i << "] = " << got[i];
        } else {
            EXPECT_NEAR(got[i], want[i], 1e-9) << name << " [" << i << "]";
        }
    }
}

Series Linear(int n, double step) {
    Series x;
    for (int i = 0; i < n; ++i) x.push_back(i * step);
    return x;
}

// Missing up to (not including) from, then value.
Series From(int n, int from, double value) {
    // Starts all missing, so the indicator's warm-up stretch is checked as well: From(40, 25, 7)
    // is 25 gaps, then fifteen 7s.
    Series x(static_cast<size_t>(n), M);
    for (int i = from; i < n; ++i) x[static_cast<size_t>(i)] = value;
    return x;
}
}  // namespace

TEST(Indicators, SeriesWorkedOutByHand) {
    // The EMA 3 row starts from the simple average 7/3 and then weights each new value by 2 / (3 +
    // 1): (7/3 + 8) / 2 = 31/6. The WMA weights run 1, 2, 3 towards the newest: (1 + 4 + 12) / 6 =
    // 17/6.
    const Series doubling{1, 2, 4, 8, 16};
    // With the gap at index 2, the first whole window of three ends at index 5: (4 + 5 + 6) / 3 =
    // 5. RSI 3 needs three changes, so four values, and first appears at index 6.
    const Series gap{1, 2, M, 4, 5, 6, 7};
    const Series tenWide{2, 4, 4, 4, 5, 5, 7, 9, 5, 5, 15};
    // 7 gains of 2 and 7 losses of 1 (average gain 1, loss 0.5), then a gain of 3.
    const Series swings{10, 12, 11, 13, 12, 14, 13, 15, 14, 16, 15, 17, 16, 18, 17, 20};
    // Serves as all three price inputs. At index 13 the last 14 values span 10 to 20, so 15 gives
    // 50; index 14 is its window's high (100), index 15 its low (0).
    const Series prices{10, 20, 15, 12, 11, 13, 14, 16, 18, 17, 19, 12, 11, 15, 20, 10, 15, 12.5};
    const Band band = BollingerBand(tenWide, 10, 2);
    const Band gapBand = BollingerBand(gap, 3, 2);
    // The 26-period average first exists at index 25, and the signal needs nine MACD values, hence
    // index 33.
    const Macd linear = MovingAverageConvergence(Linear(40, 1), 26, 12, 9);
    const Macd steeper = MovingAverageConvergence(Linear(40, 2), 26, 12, 9);
    const Stochastic fast = FastStochastic(prices, prices, prices, 14, 3);
    const Stochastic slow = SlowStochastic(prices, prices, prices, 14, 3);
    Series fastK(18, M), fastD(18, M), slowD(18, M);
    fastK[13] = 50, fastK[14] = 100, fastK[15] = 0, fastK[16] = 50, fastK[17] = 25;
    // Each %D averages three %K values: (50 + 100 + 0) / 3 = 50. Slow %K is this series, so slow
    // %D averages it once more: (50 + 50 + 25) / 3.
    fastD[15] = 50, fastD[16] = 50, fastD[17] = 25;
    slowD[17] = 125.0 / 3;
    Series rsi(16, M);
    rsi[14] = 100 - 100 / 3.0;
    // The averages carry over 13 parts in 14: gain (13 * 1 + 3) / 14, loss 13 * 0.5 / 14, ratio 16
    // / 6.5.
    rsi[15] = 100 - 100 / (1 + 16 / 6.5);
    // No losses must give 100 and no movement at all 50, the two cases where the average loss is
    // zero.
    Series up(16, M), flat(16, M);
    up[14] = up[15] = 100;
    flat[14] = flat[15] = 50;
    // Population deviations, divided by 10: the first ten values have mean 5 and squared
    // differences totalling 32. The next window drops the 2 and takes in the 15, for mean 6.3 and
    // variance 50.3 - 6.3 * 6.3 = 10.61.
    const double sd1 = std::sqrt(3.2), sd2 = std::sqrt(10.61);

    const struct {
        const char* name;
        Series got, want;
    } cases[] = {
        {"SMA 3", SimpleMovingAverage(doubling, 3), {M, M, 7 / 3.0, 14 / 3.0, 28 / 3.0}},
        {"EMA 3", ExponentialMovingAverage(doubling, 3), {M, M, 7 / 3.0, 31 / 6.0, 127 / 12.0}},
        {"WMA 3", WeightedMovingAverage(doubling, 3), {M, M, 17 / 6.0, 34 / 6.0, 68 / 6.0}},
        {"SMA 0", SimpleMovingAverage(doubling, 0), {M, M, M, M, M}},
        {"BB 10 upper", band.upper, {M, M, M, M, M, M, M, M, M, 5 + 2 * sd1, 6.3 + 2 * sd2}},
        {"BB 10 middle", band.middle, {M, M, M, M, M, M, M, M, M, 5, 6.3}},
        {"BB 10 lower", band.lower, {M, M, M, M, M, M, M, M, M, 5 - 2 * sd1, 6.3 - 2 * sd2}},
        {"RSI 14", RelativeStrengthIndex(swings, 14), rsi},
        {"RSI 14 only gains", RelativeStrengthIndex(Linear(16, 1), 14), up},
        {"RSI 14 flat", RelativeStrengthIndex(Series(16, 3), 14), flat},
        // An EMA of a straight line lags it by (n - 1) / 2: 12.5 - 5.5 = 7 per step of 1.
        {"MACD 26 12", linear.macd, From(40, 25, 7)},
        {"MACD signal 9", linear.signal, From(40, 33, 7)},
        {"MACD divergence", linear.divergence, From(40, 33, 0)},
        {"MACD slope 2", steeper.macd, From(40, 25, 14)},
        {"fast %K 14", fast.k, fastK},
        {"fast %D 3", fast.d, fastD},
        {"slow %K", slow.k, fastD},
        {"slow %D 3", slow.d, slowD},
        // A missing value: every window that holds it is missing; the EMA starts again after it.
        {"SMA 3 gap", SimpleMovingAverage(gap, 3), {M, M, M, M, M, 5, 6}},
        {"EMA 3 gap", ExponentialMovingAverage(gap, 3), {M, M, M, M, M, 5, 6}},
        {"WMA 3 gap", WeightedMovingAverage(gap, 3), {M, M, M, M, M, 32 / 6.0, 38 / 6.0}},
        {"BB 3 gap", gapBand.middle, {M, M, M, M, M, 5, 6}},
        {"BB 3 gap upper", gapBand.upper, {M, M, M, M, M, 5 + 2 * std::sqrt(2 / 3.0), 6 + 2 * std::sqrt(2 / 3.0)}},
        {"RSI 3 gap", RelativeStrengthIndex(gap, 3), {M, M, M, M, M, M, 100}},
    };
    for (const auto& c : cases) ExpectSeries(c.name, c.got, c.want);
}

TEST(Indicators, LeastSquaresSlopes) {
    // The index is the x coordinate, and a missing point keeps its place: 1, 5, 7 at 0, 2, 3 still
    // fit 2x + 1. A single point gives a flat line at its value.
    const struct {
        const char* name;
        Series x;
        double slope, intercept;
    } cases[] = {
        {"rising", {1, 3, 5, 7}, 2, 1},
        {"falling", {9, 6, 3}, -3, 9},
        {"flat", {4, 4, 4}, 0, 4},
        {"a missing point", {1, M, 5, 7}, 2, 1},
        {"one point", {M, 8}, 0, 8},
        {"none", {}, 0, 0},
    };
    for (const auto& c : cases) {
        const Trend t = LeastSquaresTrend(c.x);
        EXPECT_NEAR(t.slope, c.slope, 1e-12) << c.name;
        EXPECT_NEAR(t.intercept, c.intercept, 1e-12) << c.name;
    }
}

TEST(Indicators, FibonacciLevelsAndLabels) {
    // Levels span the lowest to the highest present value, wherever they stand. Rising counts down
    // from the high, 20 - 0.236 * 10 = 17.64; falling counts up from the low, which gives the same
    // list reversed.
    const std::vector<double> rising = FibonacciLevels({10, M, 20, 15}, true);
    const std::vector<double> falling = FibonacciLevels({20, 10}, false);
    const std::vector<double> wantRising{20, 17.64, 16.18, 15, 13.82, 12.36, 10};
    ASSERT_EQ(rising.size(), 7u);
    ASSERT_EQ(falling.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_NEAR(rising[i], wantRising[i], 1e-9) << i;
        EXPECT_NEAR(falling[i], wantRising[6 - i], 1e-9) << i;
    }
    // Without a range between low and high there are no levels, so callers must accept an empty
    // list.
    EXPECT_TRUE(FibonacciLevels({12, 12, M, 12}, true).empty());
    EXPECT_TRUE(FibonacciLevels({}, true).empty());

    EXPECT_EQ(FibonacciLabel(0.618, 45.1234, 2), "61.8% - 45.12");
    EXPECT_EQ(FibonacciLabel(0.236, 45.1234, 1), "23.6% - 45.1");
    EXPECT_EQ(FibonacciLabel(0, 0.12345678, 7), "0.0% - 0.1234568");
    // Decimals of 0 or 9 fall back to four; 7 above is still honoured.
    EXPECT_EQ(FibonacciLabel(1, 45.1, 0), "100.0% - 45.1000");
    EXPECT_EQ(FibonacciLabel(0.5, 45.1, 9), "50.0% - 45.1000");
}

TEST(Indicators, UnitsDecimalsAndTheLeftMargin) {
    // The largest present value picks the unit, with 1000 already "K"; 999999 stays in "K", and
    // "B" is the top unit even for 4e12.
    const struct {
        Series x;
        double divisor;
        const char* text;
    } units[] = {
        {{}, 1, ""},         {{999, M}, 1, ""},        {{5, 1000}, 1000, "K"}, {{999999}, 1000, "K"},
        {{2.5e6}, 1e6, "M"}, {{3e9, 1}, 1e9, "B"},     {{4e12}, 1e9, "B"},
    };
    for (const auto& u : units) {
        const Unit got = SeriesUnit(u.x);
        EXPECT_EQ(got.divisor, u.divisor) << u.text;
        EXPECT_EQ(got.text, u.text);
    }
    // Pairs of input and expected decimals: 1 to 7 pass through, and anything else tried becomes 4
    // here and 2 for the tip.
    const int legend[][2] = {{0, 4}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 7}, {8, 4}, {-1, 4}};
    for (const auto& d : legend) EXPECT_EQ(LegendDecimals(d[0]), d[1]) << d[0];
    const int tip[][2] = {{0, 2}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 7}, {8, 2}};
    for (const auto& d : tip) EXPECT_EQ(TipDecimals(d[0]), d[1]) << d[0];
    // The wide margin needs the first flag and at least one of the other two.
    EXPECT_EQ(LeftMargin(true, true, false), 92);
    EXPECT_EQ(LeftMargin(true, false, true), 92);
    EXPECT_EQ(LeftMargin(true, false, false), 40);
    EXPECT_EQ(LeftMargin(false, true, true), 40);
    // Trailing gaps are skipped; a series with no value at all yields the missing marker.
    EXPECT_EQ(LastValue({1, 2, M}), 2);
    EXPECT_TRUE(IsNoValue(LastValue({M})));
}
