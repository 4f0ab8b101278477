/*
 * Computes chart indicators from series of doubles, along with the texts, units and margin that go
 * with them. The averages, bands and oscillators return series aligned with their input by index,
 * holding kNoValue where there is not yet enough data or a needed value is missing. The bands,
 * MACD and stochastics are built on the moving averages, so they inherit these gaps. Nothing is
 * kept between calls, so the functions can be called in any order.
 */
#include "indices/indicators.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace indicators {

namespace {
Series Missing(size_t n) { return Series(n, kNoValue); }

// Whether x[from..to] (inclusive) holds no missing value.
bool Whole(const Series& x, size_t from, size_t to) {
    // Callers pass from <= to < x.size(); nothing is checked here.
    for (size_t i = from; i <= to; ++i)
        if (IsNoValue(x[i])) return false;
    return true;
}

// The element-wise difference a - b, missing where either is.
Series Difference(const Series& a, const Series& b) {
    Series out = Missing(a.size());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!IsNoValue(a[i]) && !IsNoValue(b[i])) out[i] = a[i] - b[i];
    return out;
}
}  // namespace

// Sums each window afresh, so a missing value blanks just the windows that contain it. For 1, 2,
// 3, 4 and n = 3 the result is missing, missing, 2, 3.
Series SimpleMovingAverage(const Series& x, int n) {
    Series out = Missing(x.size());
    if (n < 1) return out;
    const size_t p = static_cast<size_t>(n);
    for (size_t i = p - 1; i < x.size(); ++i) {
        // The window starts at i + 1 - p, in this order because the indices are unsigned: for i =
        // p - 1 it gives 0, while i - p would wrap.
        if (!Whole(x, i + 1 - p, i)) continue;
        double sum = 0;
        for (size_t j = i + 1 - p; j <= i; ++j) sum += x[j];
        out[i] = sum / n;
    }
    return out;
}

// Seeds each run of present values with the simple average of its first n, then moves by alpha
// towards each new value. For 1, 2, 3, 6 and n = 3, alpha is 0.5: the seed is 2 and the next value
// 2 + 0.5 * (6 - 2) = 4.
Series ExponentialMovingAverage(const Series& x, int n) {
    Series out = Missing(x.size());
    if (n < 1) return out;
    const double alpha = 2.0 / (n + 1);
    int run = 0;  // present values since the last missing one
    double sum = 0, ema = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (IsNoValue(x[i])) {
            // A gap starts a new seed. The old ema can stay, as it is overwritten before it is
            // read again.
            run = 0;
            sum = 0;
            continue;
        }
        ++run;
        if (run < n) {
            sum += x[i];
        } else if (run == n) {
            ema = (sum + x[i]) / n;
            out[i] = ema;
        } else {
            ema += alpha * (x[i] - ema);
            out[i] = ema;
        }
    }
    return out;
}

// Weights run from 1 for the oldest value to n for the newest: 1, 2, 3 with n = 3 gives (1 + 4 +
// 9) / 6, about 2.33.
Series WeightedMovingAverage(const Series& x, int n) {
    Series out = Missing(x.size());
    if (n < 1) return out;
    const size_t p = static_cast<size_t>(n);
    const double weights = n * (n + 1) / 2.0;
    for (size_t i = p - 1; i < x.size(); ++i) {
        if (!Whole(x, i + 1 - p, i)) continue;
        double sum = 0;
        for (size_t k = 0; k < p; ++k) sum += static_cast<double>(k + 1) * x[i + 1 - p + k];
        out[i] = sum / weights;
    }
    return out;
}

Band BollingerBand(const Series& x, int n, double width) {
    Band band{Missing(x.size()), SimpleMovingAverage(x, n), Missing(x.size())};
    for (size_t i = 0; i < x.size(); ++i) {
        // This also covers n < 1, where the whole middle band is missing, so n is not used below
        // as a size or divisor.
        if (IsNoValue(band.middle[i])) continue;
        const size_t p = static_cast<size_t>(n);
        double squares = 0;
        for (size_t j = i + 1 - p; j <= i; ++j) squares += (x[j] - band.middle[i]) * (x[j] - band.middle[i]);
        // Divides by n, not n - 1. For 1, 3 with n = 2 and width 2, the middle is 2, sd is 1 and
        // the bands lie at 4 and 0.
        const double sd = std::sqrt(squares / n);
        band.upper[i] = band.middle[i] + width * sd;
        band.lower[i] = band.middle[i] - width * sd;
    }
    return band;
}

// Uses Wilder's smoothing: the plain mean of the first n changes, then each new change weighted
// 1/n. For 1, 3, 2 with n = 2, gain is 1 and loss 0.5, so the first result, at index 2, is 100 -
// 100 / 3, about 66.7.
Series RelativeStrengthIndex(const Series& x, int n) {
    Series out = Missing(x.size());
    if (n < 1) return out;
    int run = 0;  // changes since the last missing value
    double gain = 0, loss = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (IsNoValue(x[i]) || IsNoValue(x[i - 1])) {
            run = 0;
            gain = loss = 0;
            continue;
        }
        const double change = x[i] - x[i - 1];
        const double up = std::max(change, 0.0), down = std::max(-change, 0.0);
        ++run;
        if (run <= n) {
            gain += up / n;
            loss += down / n;
            if (run < n) continue;
        } else {
            gain = (gain * (n - 1) + up) / n;
            loss = (loss * (n - 1) + down) / n;
        }
        // Without losses the ratio cannot be formed: a flat stretch gives 50, gains alone 100.
        if (loss == 0)
            out[i] = gain == 0 ? 50 : 100;
        else
            out[i] = 100 - 100 / (1 + gain / loss);
    }
    return out;
}

// The slow length comes before the fast one. The signal average starts counting at the first
// present macd value: with 26, 12 and 9 on a gapless series, macd starts at index 25 and signal at
// 33.
Macd MovingAverageConvergence(const Series& x, int slow, int fast, int signal) {
    Macd m;
    m.macd = Difference(ExponentialMovingAverage(x, fast), ExponentialMovingAverage(x, slow));
    m.signal = ExponentialMovingAverage(m.macd, signal);
    m.divergence = Difference(m.macd, m.signal);
    return m;
}

Stochastic FastStochastic(const Series& high, const Series& low, const Series& close, int n, int smooth) {
    Stochastic s{Missing(close.size()), {}};
    // The result is as long as close; entries past the shortest input stay missing.
    const size_t size = std::min({high.size(), low.size(), close.size()});
    if (n >= 1) {
        const size_t p = static_cast<size_t>(n);
        for (size_t i = p - 1; i < size; ++i) {
            if (!Whole(high, i + 1 - p, i) || !Whole(low, i + 1 - p, i) || IsNoValue(close[i])) continue;
            const double hh = *std::max_element(high.begin() + static_cast<long>(i + 1 - p), high.begin() + static_cast<long>(i + 1));
            const double ll = *std::min_element(low.begin() + static_cast<long>(i + 1 - p), low.begin() + static_cast<long>(i + 1));
            // With a high of 12, a low of 8 and a close of 11 this gives 75. A window without
            // range gives 50 instead of dividing by zero.
            s.k[i] = hh > ll ? 100 * (close[i] - ll) / (hh - ll) : 50;
        }
    }
    s.d = SimpleMovingAverage(s.k, smooth);
    return s;
}

Stochastic SlowStochastic(const Series& high, const Series& low, const Series& close, int n, int smooth) {
    const Stochastic fast = FastStochastic(high, low, close, n, smooth);
    // The fast d becomes the slow k and is smoothed again by the same length. With n = 5 and
    // smooth = 3, k starts at index 6 and d at 8.
    return {fast.d, SimpleMovingAverage(fast.d, smooth)};
}

// Fits against the index, so a gap keeps its width: 1, missing, 5 gives slope 2 and intercept 1.
Trend LeastSquaresTrend(const Series& x) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (IsNoValue(x[i])) continue;
        const double t = static_cast<double>(i);
        n += 1;
        sx += t;
        sy += x[i];
        sxx += t * t;
        sxy += t * x[i];
    }
    if (n == 0) return {};
    const double denominator = n * sxx - sx * sx;
    // One point fixes no slope, so the line is level through it.
    if (n < 2 || denominator == 0) return {0, sy / n};
    const double slope = (n * sxy - sx * sy) / denominator;
    return {slope, (sy - slope * sx) / n};
}

std::vector<double> FibonacciLevels(const Series& x, bool rising) {
    // Relies on kNoValue being greater than the real values, so that the first present one
    // replaces both bounds.
    double high = -kNoValue, low = kNoValue;
    for (double v : x) {
        if (IsNoValue(v)) continue;
        high = std::max(high, v);
        low = std::min(low, v);
    }
    std::vector<double> levels;
    // No present values, or all of them equal, give an empty list, which callers must expect.
    if (!(high > low)) return levels;
    const double d = high - low;
    // Rising measures down from the high, otherwise up from the low: between 100 and 200, a ratio
    // of 0.25 would give 175 or 125.
    for (double ratio : kFibonacciRatios) levels.push_back(rising ? high - d * ratio : low + d * ratio);
    return levels;
}

std::string FibonacciLabel(double ratio, double level, int decimals) {
    char percent[32], text[96];
    std::snprintf(percent, sizeof percent, "%.1f%%", ratio * 100);
    std::snprintf(text, sizeof text, "%s - %.*f", percent, decimals >= 1 && decimals <= 7 ? decimals : 4, level);
    return text;
}

// Picks the largest power of 1000 that the greatest value reaches: 2,500,000 gives a million and
// "M", 999 gives 1 and no letter. Negative values do not count, as the search starts at 0.
Unit SeriesUnit(const Series& x) {
    double largest = 0;
    for (double v : x)
        if (!IsNoValue(v)) largest = std::max(largest, v);
    static const char* const kTexts[] = {"", "K", "M", "B"};
    for (int u = 3; u >= 1; --u) {
        const double divisor = std::pow(1000.0, u);
        if (divisor <= largest) return {divisor, kTexts[u]};
    }
    return {1, ""};
}

int LegendDecimals(int decimals) { return decimals >= 1 && decimals <= 7 && decimals != 4 ? decimals : 4; }

// Unlike LegendDecimals, this falls back to 2: a 0 becomes 2 here and 4 there.
int TipDecimals(int decimals) { return decimals == 1 || (decimals >= 3 && decimals <= 7) ? decimals : 2; }

int LeftMargin(bool openInterestTicked, bool historical, bool anyOpenInterest) {
    return openInterestTicked && (historical || anyOpenInterest) ? 92 : 40;
}

// Skips missing values at the end; an empty or wholly missing series gives kNoValue, so callers
// must test the result.
double LastValue(const Series& x) {
    for (auto it = x.rbegin(); it != x.rend(); ++it)
        if (!IsNoValue(*it)) return *it;
    return kNoValue;
}

}  // namespace indicators
