/*
 * Turns a window's points and display options into a ChartDescription: panes, series, legend texts
 * and axis facts, with nothing drawn. DescribeChart drives the build. It sets the chart-wide
 * values, adds the upper indicator, fills the main pane in a local ChartPane, moves that into the
 * chart and then adds the lower indicator. The order matters, because the pane functions append to
 * chart.panes and chart.legend as they run. Gaps travel through the series as kNoValue, so each
 * step that computes with a point tests it first. The lookups, Range and the tip functions then
 * read the finished description.
 */
#include "indices/chartbuild.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/utility.h"

using namespace indicators;

namespace {
// The moving-average slots' colours.
constexpr uint32_t kAverageColours[3] = {0x663300, 0x9900FF, 0xFF4420};
constexpr uint32_t kFibonacciColour = 0xFA0000;

// Rounds to the given decimals through printf formatting: 45.126 with 2 decimals gives "45.13". A
// text longer than 63 characters is cut, not overrun.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "name: last value" with the legends' decimals; the name alone when the series has no value.
std::string LegendText(const std::string& name, const Series& values, int decimals) {
    const double last = LastValue(values);
    return IsNoValue(last) ? name : name + ": " + Fixed(last, decimals);
}

// The name is extended with the last value, so "RSI (14)" becomes for instance "RSI (14): 63.20".
// Code that looks a series up later has to match the beginning of the name, as Find does.
ChartSeries Line(const std::string& name, const Series& values, uint32_t colour, int decimals) {
    ChartSeries s;
    s.name = LegendText(name, values, decimals);
    s.values = values;
    s.color = colour;
    return s;
}

// Gaps are passed over, since kNoValue taken as a number would swallow the whole range.
void Widen(double v, double& low, double& high) {
    if (IsNoValue(v)) return;
    low = std::min(low, v);
    high = std::max(high, v);
}
}  // namespace

// Starts with the two ends reversed, so the first real value replaces both and a pane without
// values returns them unchanged. A candle's or bar's open and close are not scanned, as its high
// and low normally enclose them. Level marks do count: an RSI pane's range takes in 30 and 70 even
// when the index stays between them.
std::pair<double, double> ChartPane::Range() const {
    double low = kNoValue, high = -kNoValue;
    for (const ChartSeries& s : series) {
        // The volume and the open interest have axes of their own.
        if (s.kind == ChartSeriesKind::Volume || s.leftAxis || !s.visible) continue;
        for (const Series* x : {&s.values, &s.lower, &s.high, &s.low})
            for (double v : *x) Widen(v, low, high);
        // Columns stand on zero, so zero must be in the range even when the values all lie on one
        // side: 2 to 5 becomes 0 to 5.
        if (s.kind == ChartSeriesKind::Columns) Widen(0, low, high);
    }
    return {low, high};
}

// The pointer goes into the panes vector, so adding a pane afterwards can invalidate it.
const ChartPane* ChartDescription::Pane(const std::string& role) const {
    for (const ChartPane& p : panes)
        if (p.role == role) return &p;
    return nullptr;
}

// Compares only the first name.size() characters, so "Bollinger" finds "Bollinger Band (10, 2):
// 45.12". The first match in drawing order wins, and an empty name matches the first series of the
// pane.
const ChartSeries* ChartDescription::Find(const std::string& name) const {
    const ChartPane* main = Pane("main");
    if (main == nullptr) return nullptr;
    for (const ChartSeries& s : main->series)
        if (s.name.compare(0, name.size(), name) == 0) return &s;
    return nullptr;
}

std::string ChartTimeText(int32_t seconds, bool timeOfDay) {
    char date[16] = {}, time[16] = {};
    CUtility::FormatDateTime(seconds, date, time);
    return timeOfDay ? time : date;
}

// Takes the price decimals as they are, since TipDecimals is applied here; passing
// chart.tipDecimals would convert them twice.
std::string MakeImageMapTitle(const std::string& symbol, bool timeOfDay, int decimals) {
    return symbol + " - " + (timeOfDay ? "hh:nn:ss" : "DDMMMYYYY") + " {value|" + std::to_string(TipDecimals(decimals)) + "}";
}

// A point past the last time gives an empty text instead of reading beyond the vector.
std::string ChartTip(const ChartDescription& chart, size_t point, double value) {
    if (point >= chart.times.size()) return {};
    return chart.symbol + " - " + ChartTimeText(chart.times[point], chart.timeOfDay) + " " + Fixed(value, chart.tipDecimals);
}

// Builds the pane locally and appends it, with its legend texts, only at the end, so an unknown
// key leaves the chart untouched.
void AddIndicator(ChartDescription& chart, const ChartPoints& points, const std::string& key, const std::string& role) {
    ChartPane pane;
    pane.role = role;
    pane.height = kIndicatorHeight;
    const Series& close = points.price;
    // Intraday points have one price: it is their high and low too.
    const Series& high = points.high.empty() ? close : points.high;
    const Series& low = points.low.empty() ? close : points.low;
    if (key == "RSI") {
        const Series rsi = RelativeStrengthIndex(close, 14);
        // The zones beyond 50 +- 20: their levels, and the index filled where it passes them.
        for (const auto& [level, colour] : {std::pair{70.0, 0xFF6666u}, std::pair{30.0, 0x6666FFu}}) {
            ChartSeries zone;
            zone.kind = ChartSeriesKind::Band;
            zone.color = colour;
            zone.fill = 0x80000000u | colour;
            // Both edges get an entry for every point, which keeps the band aligned with the
            // times. Where the index is inside the limits the edges coincide and nothing is
            // filled: for level 70, a value of 80 gives edges 80 and 70, a value of 60 gives 70
            // and 70. For level 30, a value of 20 gives 30 and 20.
            for (double v : rsi) {
                zone.values.push_back(IsNoValue(v) ? kNoValue : level > 50 ? std::max(v, level) : level);
                zone.lower.push_back(IsNoValue(v) ? kNoValue : level > 50 ? level : std::min(v, level));
            }
            pane.series.push_back(std::move(zone));
            ChartSeries mark;
            mark.kind = ChartSeriesKind::Level;
            mark.values = {level};
            mark.color = colour;
            pane.series.push_back(std::move(mark));
        }
        pane.series.push_back(Line("RSI (14)", rsi, 0x800080, 2));
    } else if (key == "MACD") {
        const Macd m = MovingAverageConvergence(close, 26, 12, 9);
        pane.series.push_back(Line("MACD (26, 12)", m.macd, 0x0000FF, chart.decimals));
        pane.series.push_back(Line("EXP (9)", m.signal, 0xFF00FF, chart.decimals));
        ChartSeries divergence = Line("Divergence", m.divergence, 0x008000, chart.decimals);
        divergence.kind = ChartSeriesKind::Columns;
        pane.series.push_back(std::move(divergence));
    } else if (key == "FStoch" || key == "SStoch") {
        const bool fast = key == "FStoch";
        const Stochastic s = fast ? FastStochastic(high, low, close, 14, 3) : SlowStochastic(high, low, close, 14, 3);
        pane.series.push_back(Line(fast ? "Fast Stochastic %K (14)" : "Slow Stochastic %K (14)", s.k, 0x006060, 2));
        pane.series.push_back(Line("%D (3)", s.d, 0x606000, 2));
    } else {
        return;
    }
    // The RSI zones and level marks have no name, so they add no legend entry. This runs before
    // the pane is moved away.
    for (const ChartSeries& s : pane.series)
        if (!s.name.empty()) chart.legend.push_back(s.name);
    chart.panes.push_back(std::move(pane));
}

void AddMovingAverage(ChartPane& pane, const Series& price, const ChartAverage& average, uint32_t colour, int decimals) {
    Series values;
    if (average.type == "SMA")
        values = SimpleMovingAverage(price, average.period);
    else if (average.type == "EMA")
        values = ExponentialMovingAverage(price, average.period);
    else if (average.type == "WMA")
        values = WeightedMovingAverage(price, average.period);
    else
        return;
    pane.series.push_back(Line(average.type + " (" + std::to_string(average.period) + ")", values, colour, decimals));
}

// The line is evaluated at each point's index, so intercept 10 and slope 0.5 give 10, 10.5, 11.
// Width 0 still adds the series but hidden, which keeps it out of Range. A flat line counts as
// rising.
bool AddTrendLine(ChartPane& pane, const Series& price, int width, uint32_t colour, bool legend) {
    const Trend t = LeastSquaresTrend(price);
    ChartSeries s;
    s.name = legend ? "Trend Line" : "";
    s.color = colour;
    s.width = width;
    s.visible = width > 0;
    s.tips = false;
    for (size_t i = 0; i < price.size(); ++i) s.values.push_back(t.intercept + t.slope * static_cast<double>(i));
    pane.series.push_back(std::move(s));
    return t.slope >= 0;
}

void AddFibonacciMark(ChartPane& pane, double level, uint32_t colour, double ratio, int decimals) {
    ChartSeries s;
    s.kind = ChartSeriesKind::Level;
    s.color = colour;
    s.dashed = true;
    s.values = {level};
    s.label = FibonacciLabel(ratio, level, decimals);
    s.unchanged = 0x004000;  // the label's colour
    pane.series.push_back(std::move(s));
}

// Levels and kFibonacciRatios are paired by index, so both must keep the same order. The marks
// themselves have no name; one shared legend entry stands for all of them.
void AddFibonacciLevels(ChartDescription& chart, ChartPane& pane, const Series& price, bool rising) {
    const std::vector<double> levels = FibonacciLevels(price, rising);
    for (size_t i = 0; i < levels.size(); ++i) AddFibonacciMark(pane, levels[i], kFibonacciColour, kFibonacciRatios[i], chart.decimals);
    if (!levels.empty()) chart.legend.push_back(kTextFibonacciLegend);
}

ChartDescription DescribeChart(const ChartOptions& o, const ChartPoints& p) {
    ChartDescription chart;
    chart.timeOfDay = o.day;
    chart.times = p.times;
    chart.symbol = o.symbol;
    const int n = static_cast<int>(p.Count());
    // About ten labels above 50 points and about five up to there: 60 points give a step of 6, 50
    // points a step of 10. The minimum of 1 covers fewer than five points, where the division
    // gives 0.
    chart.labelStep = std::max(1, n > 50 ? n / 10 : n / 5);
    const bool hasUpper = !o.upper.empty() && o.upper != "None";
    const bool hasLower = !o.lower.empty() && o.lower != "None";
    const int decimals = o.type == "InvClose" ? 7 : o.decimals;
    chart.decimals = LegendDecimals(decimals);
    chart.tipDecimals = TipDecimals(decimals);
    ChartPane main;
    main.role = "main";
    main.title = o.title;
    // Without points or a chart type the main pane takes the full height and no indicator is
    // added. Units, left margin and tip format keep their defaults.
    if (n == 0 || o.type == "None" || o.type.empty()) {
        main.height = kPanesHeight;
        chart.panes.push_back(std::move(main));
        return chart;
    }
    // Zeros do not count as open interest. An intraday chart with nothing but zeros and gaps gets
    // no open-interest series further down, while a historical one gets it whenever the option is
    // on.
    bool anyOpenInterest = false;
    for (double v : p.openInterest) anyOpenInterest = anyOpenInterest || (!IsNoValue(v) && v != 0);
    chart.leftMargin = LeftMargin(o.openInterest, !o.day, anyOpenInterest);
    const Unit volumeUnit = SeriesUnit(p.volume), oiUnit = SeriesUnit(p.openInterest);
    chart.volumeUnit = volumeUnit.text;
    chart.openInterestUnit = oiUnit.text;
    chart.tipFormat = MakeImageMapTitle(o.symbol, o.day, decimals);

    // Added before the main pane is filled, so its pane and its legend texts come first.
    if (hasUpper) AddIndicator(chart, p, o.upper, "upper");
    // Each chosen indicator takes 116 from the 484: one leaves 368, two leave 252.
    main.height = kPanesHeight - kIndicatorHeight * ((hasUpper ? 1 : 0) + (hasLower ? 1 : 0));

    // The price series by chart type.
    if (o.type == "OHLC" || o.type == "CandleStick") {
        // Neither name nor values are set, so candles and bars have no legend entry and Range
        // works from high and low.
        ChartSeries s;
        const bool candles = o.type == "CandleStick";
        s.kind = candles ? ChartSeriesKind::Candles : ChartSeriesKind::Bars;
        s.rising = candles ? 0x33FF33 : 0x008000;
        s.falling = candles ? 0xFF3333 : 0x800000;
        s.high = p.high;
        s.low = p.low;
        s.open = p.open;
        s.close = p.price;
        // A day without volume has no high, low or open: it gets no candle or bar.
        for (size_t i = 0; i < s.close.size(); ++i)
            if (IsNoValue(s.open[i])) s.close[i] = kNoValue;
        main.series.push_back(std::move(s));
    } else {
        static const struct {
            const char* key;
            const char* name;
        } kNames[] = {{"LTP", "Last Trade Price"}, {"Ask", "Last Ask Price"}, {"Bid", "Last Bid Price"},
                      {"Close", "Closing Price"},  {"InvClose", "Inverse Closing Price"}};
        for (const auto& k : kNames)
            if (o.type == k.key) main.series.push_back(Line(k.name, p.price, 0x000040, chart.decimals));
    }
    // The colour belongs to the slot, so hiding one average does not recolour the others. The
    // period must be above 1 and below the point count: with 20 points, 19 is drawn and 20 is not.
    for (size_t slot = 0; slot < o.averages.size(); ++slot) {
        const ChartAverage& a = o.averages[slot];
        if (a.show && a.period > 1 && a.period < n) AddMovingAverage(main, p.price, a, kAverageColours[slot], chart.decimals);
    }
    if (o.band == "BB") {
        const Band b = BollingerBand(p.price, 10, 2.0);
        // The legend shows the last value of the upper line only.
        ChartSeries s = Line("Bollinger Band (10, 2)", b.upper, 0x9999FF, chart.decimals);
        s.kind = ChartSeriesKind::Band;
        s.lower = b.lower;
        s.fill = 0xC06666FF;
        main.series.push_back(std::move(s));
    }
    if (o.volume) {
        static const struct {
            const char* key;
            const char* name;
        } kVolumes[] = {{"LTP", "Last Trade Volume"}, {"Ask", "Last Ask Volume"}, {"Bid", "Last Bid Volume"}};
        std::string name = "Last Day Volume";
        if (o.day)
            for (const auto& k : kVolumes)
                if (o.type == k.key) name = k.name;
        ChartSeries s;
        s.kind = ChartSeriesKind::Volume;
        s.rising = 0x99FF99;
        s.falling = 0xFF9999;
        s.unchanged = 0xC0C0C0;
        // Starts as all gaps, so a point without volume stays a gap in values, while the direction
        // split below counts it as 0.
        Series scaled(p.volume.size(), kNoValue);
        for (size_t i = 0; i < p.volume.size(); ++i)
            if (!IsNoValue(p.volume[i])) scaled[i] = p.volume[i] / volumeUnit.divisor;
        // Rising, falling or unchanged by the price against the point before.
        s.up.assign(scaled.size(), 0);
        s.down.assign(scaled.size(), 0);
        s.level.assign(scaled.size(), 0);
        double before = kNoValue;
        // Exactly one of the three series receives the point's volume. The comparison is with the
        // last real price, not simply the previous entry: prices 10, 11, gap, 9 give level, up,
        // level, down, the last because 9 is below 11. The price series must be at least as long
        // as the volume.
        for (size_t i = 0; i < scaled.size(); ++i) {
            const double v = IsNoValue(scaled[i]) ? 0 : scaled[i];
            const double price = p.price[i];
            if (IsNoValue(price) || IsNoValue(before) || price == before)
                s.level[i] = v;
            else
                (price > before ? s.up[i] : s.down[i]) = v;
            if (!IsNoValue(price)) before = price;
        }
        s.values = scaled;
        s.name = name + ": " + Fixed(IsNoValue(LastValue(scaled)) ? 0 : LastValue(scaled), 0) + volumeUnit.text;
        main.series.push_back(std::move(s));
    }
    if (o.openInterest && (!o.day || anyOpenInterest)) {
        static const struct {
            const char* unit;
            int decimals;
        } kFormats[] = {{"", 0}, {"K", 4}, {"M", 6}, {"B", 8}};
        int oiDecimals = 0;
        // The legend decimals grow with the unit, so scaling hides less of the figure: 12.345 with
        // unit K reads "12.3450K".
        for (const auto& f : kFormats)
            if (oiUnit.text == f.unit) oiDecimals = f.decimals;
        ChartSeries s;
        s.color = 0;
        s.dotted = true;
        s.leftAxis = true;
        for (double v : p.openInterest) s.values.push_back(IsNoValue(v) ? kNoValue : v / oiUnit.divisor);
        const double last = LastValue(s.values);
        s.name = "Open Interest: " + (IsNoValue(last) ? std::string() : Fixed(last, oiDecimals)) + oiUnit.text;
        main.series.push_back(std::move(s));
    }
    bool rising = true;
    // The Fibonacci levels need the trend's direction, so the line is computed for them even when
    // the dealer did not ask for it; it then has width 0 and no legend text.
    if (o.trend || o.fibonacci) rising = AddTrendLine(main, p.price, o.trend ? 1 : 0, o.trend ? 0x000000 : 0xFFFFFF, o.trend);
    // Legend texts are collected and the Fibonacci marks added while main still holds its series;
    // after the move into chart.panes it must not be used.
    for (const ChartSeries& s : main.series)
        if (!s.name.empty()) chart.legend.push_back(s.name);
    if (o.fibonacci) AddFibonacciLevels(chart, main, p.price, rising);
    // The indicator panes' legends come before the price pane's, the Fibonacci entry last.
    chart.panes.push_back(std::move(main));
    if (hasLower) AddIndicator(chart, p, o.lower, "lower");
    if (!chart.legend.empty() && chart.legend.front() != kTextFibonacciLegend) {
        auto fib = std::find(chart.legend.begin(), chart.legend.end(), std::string(kTextFibonacciLegend));
        // Rotating by one place moves the entry to the end and keeps the order of the texts behind
        // it: price, Fibonacci, RSI becomes price, RSI, Fibonacci.
        if (fib != chart.legend.end()) std::rotate(fib, fib + 1, chart.legend.end());
    }
    return chart;
}
