// The security graph's indicators and chart rules: pure functions of a series of doubles, with no
// screen and no Qt type, so each is checked against values worked out by hand.
//
// A missing value is kNoValue (the marker the chart records carry for "no price"). Every moving
// window that holds a missing value gives a missing value out; the exponential kinds (EMA, RSI,
// MACD) start again after a missing value, as if the series began there. Every result has the
// length of its input, the entries before the first full window missing.
#pragma once

#include <string>
#include <vector>

namespace indicators {

using Series = std::vector<double>;

inline constexpr double kNoValue = 1.7E+308;

inline bool IsNoValue(double v) { return v >= kNoValue; }

// Moving averages over period n (n < 1 gives an all-missing series).
Series SimpleMovingAverage(const Series& x, int n);
// Smoothing 2 / (n + 1), seeded by the simple average of its first n values.
Series ExponentialMovingAverage(const Series& x, int n);
// Weights 1 to n, the latest the heaviest.
Series WeightedMovingAverage(const Series& x, int n);

struct Band {
    Series upper, middle, lower;
};
// The simple average of period n plus and minus width population standard deviations.
Band BollingerBand(const Series& x, int n, double width);

// Wilder's relative strength index, 0 to 100: a window without losses gives 100, a flat one 50.
Series RelativeStrengthIndex(const Series& x, int n);

struct Macd {
    Series macd, signal, divergence;
};
// EMA(fast) - EMA(slow), its EMA(signal), and the difference of the two.
Macd MovingAverageConvergence(const Series& x, int slow, int fast, int signal);

struct Stochastic {
    Series k, d;
};
// Fast: %K = 100 (close - lowest low) / (highest high - lowest low) over n (50 when the range is
// flat), %D its simple average over smooth. Slow: the fast %D is %K, averaged once more for %D.
Stochastic FastStochastic(const Series& high, const Series& low, const Series& close, int n, int smooth);
Stochastic SlowStochastic(const Series& high, const Series& low, const Series& close, int n, int smooth);

// The least-squares line of the series' present values over the point index: value = intercept +
// slope * index. Fewer than two present values: slope 0 through the one value (or 0).
struct Trend {
    double slope = 0;
    double intercept = 0;
};
Trend LeastSquaresTrend(const Series& x);

// The Fibonacci retracement ratios, and the levels of the series' range in their order: rising
// (falling from the high) or not (rising from the low). A flat or empty series has none.
inline constexpr double kFibonacciRatios[] = {0, 0.236, 0.382, 0.5, 0.618, 0.764, 1};
std::vector<double> FibonacciLevels(const Series& x, bool rising);
// "61.8% - 45.12": the ratio in percent, then the level with the contract's decimals (4 for a
// count outside 1 to 7, as the legends have).
std::string FibonacciLabel(double ratio, double level, int decimals);

// The unit volumes and open interests are shown in: the largest 1000^u (u 3 down to 1) not above
// the largest value, else 1; its text "", "K", "M" or "B".
struct Unit {
    double divisor = 1;
    std::string text;
};
Unit SeriesUnit(const Series& x);

// The decimals of the legends' values: 1, 2, 3, 5, 6 and 7 as they are, anything else 4.
int LegendDecimals(int decimals);
// The decimals of a tool-tip's value: 1, 3 to 7 as they are, anything else 2.
int TipDecimals(int decimals);
// The price pane's left margin: room for the open-interest axis when its line is drawn.
int LeftMargin(bool openInterestTicked, bool historical, bool anyOpenInterest);

// The last present value of a series; kNoValue when there is none.
double LastValue(const Series& x);

}  // namespace indicators
