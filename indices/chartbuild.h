// The security graph's finance chart as a plain description: panes and their heights, series with
// their points, colours and legend texts, the Fibonacci marks and the frame. A build makes the
// description from the points of the window and the display options; the viewer hands it to Qt
// Charts. Nothing here knows a screen, so a test reads what a build made.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "indices/indicators.h"

inline constexpr int kChartWidth = 778;
inline constexpr int kIndicatorHeight = 116;
inline constexpr int kPanesHeight = 484;
inline constexpr int kVolumeBarsHeight = 100;
inline constexpr int kOpenInterestHeight = 160;
// The open-interest axis stands this far out from the plot area, with a rule over its height.
inline constexpr int kOpenInterestAxisOffset = 38;
inline constexpr const char* kTextFibonacciLegend = "Fibo-Retracement";
inline constexpr const char* kTextChartNotice = "Zoom in: + and drag; zoom out: - and click";

// The points of one build, one entry per point; kNoValue where a point has no value.
struct ChartPoints {
    std::vector<int32_t> times;  // exchange seconds since 1980
    indicators::Series price;    // the chart type's price (intraday), the close (historical)
    indicators::Series volume;
    indicators::Series openInterest;
    indicators::Series high, low, open;  // historical only
    size_t Count() const { return times.size(); }
};

struct ChartAverage {
    bool show = false;
    std::string type;  // "SMA", "EMA", "WMA"
    int period = 0;
};

// What the dealer chose, as the window's lists and boxes hold it.
struct ChartOptions {
    bool day = true;
    std::string type;                // "LTP", "Ask", "Bid", "Close", "InvClose", "OHLC", "CandleStick", "None"
    std::string upper, lower, band;  // list keys; "None" for none
    bool volume = false, openInterest = false, trend = false, fibonacci = false;
    std::array<ChartAverage, 3> averages;
    int decimals = 4;
    std::string symbol, title;
};

// Columns: bars from 0 to each value (the MACD divergence).
enum class ChartSeriesKind { Line, Candles, Bars, Volume, Band, Level, Columns };

struct ChartSeries {
    ChartSeriesKind kind = ChartSeriesKind::Line;
    std::string name;    // legend text ("" for no legend entry)
    uint32_t color = 0;  // 0xRRGGBB, a top byte for transparency
    uint32_t rising = 0, falling = 0, unchanged = 0, fill = 0;
    indicators::Series values;       // a line's values; the band's upper line; a level's value (one)
    indicators::Series lower;        // the band's lower line
    indicators::Series high, low, open, close;  // candles and bars
    indicators::Series up, down, level;         // volume split by direction (one non-zero per point)
    int width = 1;
    bool dotted = false, dashed = false;
    bool visible = true;
    bool leftAxis = false;   // the open-interest axis, out from the plot on the left
    bool tips = true;        // pointing at a point shows its tool-tip (not the trend line's)
    std::string label;       // a level's label ("61.8% - 45.12")
};

struct ChartPane {
    std::string role;  // "upper", "main" or "lower"
    int height = 0;
    std::string title;
    std::vector<ChartSeries> series;
    // The lowest and highest value drawn on the pane's value axis; kNoValue and -kNoValue for none.
    std::pair<double, double> Range() const;
};

struct ChartDescription {
    int width = kChartWidth;
    int leftMargin = 40;
    int decimals = 4;            // of the legends' values
    int tipDecimals = 2;         // of the tool-tips' values
    bool timeOfDay = true;       // labels "hh:nn:ss", else "DDMMMYYYY"
    int labelStep = 1;           // a label every so many points
    std::vector<int32_t> times;  // the points' exchange seconds
    std::vector<ChartPane> panes;
    std::string notice = kTextChartNotice;
    std::string volumeUnit, openInterestUnit;
    std::string tipFormat;       // "%s - %s {value|n}" made once per build
    std::string symbol;
    std::vector<std::string> legend;  // every legend text in order, the Fibonacci entry last

    const ChartPane* Pane(const std::string& role) const;
    // The series of the main pane whose legend text starts with name; null when none.
    const ChartSeries* Find(const std::string& name) const;
};

// The chart of the points and options: every pane, series and mark a build draws.
ChartDescription DescribeChart(const ChartOptions& options, const ChartPoints& points);

// The pieces of a build, in the order they are drawn.
void AddIndicator(ChartDescription& chart, const ChartPoints& points, const std::string& key, const std::string& role);
void AddMovingAverage(ChartPane& pane, const indicators::Series& price, const ChartAverage& average, uint32_t colour, int decimals);
// Adds the least-squares line; returns whether it rises or is flat.
bool AddTrendLine(ChartPane& pane, const indicators::Series& price, int width, uint32_t colour, bool legend);
void AddFibonacciLevels(ChartDescription& chart, ChartPane& pane, const indicators::Series& price, bool rising);
void AddFibonacciMark(ChartPane& pane, double level, uint32_t colour, double ratio, int decimals);
std::string MakeImageMapTitle(const std::string& symbol, bool timeOfDay, int decimals);
// A point's tool-tip by the build's format: symbol, time and value.
std::string ChartTip(const ChartDescription& chart, size_t point, double value);
// "hh:nn:ss" or "DDMMMYYYY" of exchange seconds, on the exchange's wall clock.
std::string ChartTimeText(int32_t seconds, bool timeOfDay);
