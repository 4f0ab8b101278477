// The charts a dealer reads in the "ZORTCO Charts" window: trades recorded at the test host, the
// window's real request to the chart data service, the display options chosen with clicks, and
// what each build drew read on its description and on the Qt charts of the viewer.
#include <QAbstractButton>
#include <QBarSeries>
#include <QBarSet>
#include <QCandlestickSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QToolTip>
#include <QValueAxis>

#include "indices/chartbuild.h"
#include "indices/indicators.h"
#include "tests/indices/secgraph_fixture.h"

namespace {

using indicators::kNoValue;

class SecGraphChartTest : public SecGraphTest {
protected:
    static bool IsChecked(int id) { return qobject_cast<QAbstractButton*>(W(id))->isChecked(); }
    // Ticks the box (on) or clears it, by a click when it differs.
    static void Tick(int id, bool on) {
        if (IsChecked(id) != on) Click(id);
    }
    // The future's intraday chart of today's trades, the whole day in the window.
    void RequestToday() {
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_START, "00:00"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "23:59"));
        ASSERT_NO_FATAL_FAILURE(TypeContract(future));
        ASSERT_TRUE(Request());
        ASSERT_EQ(Graph()->StatusText(), "");
    }
    // Trades of the future at base price + offsets (hundredths), quantities 5, 6, 7, ...
    void Trades(const std::vector<int32_t>& offsets) {
        int32_t quantity = 5;
        for (int32_t offset : offsets) host.RecordTrade(future.token, future.basePrice + offset, quantity++);
    }
    static const ChartDescription& Chart() { return Graph()->Chart(); }
    static std::vector<int> PaneHeights() {
        std::vector<int> heights;
        for (const ChartPane& p : Chart().panes) heights.push_back(p.height);
        return heights;
    }
    static std::string Fixed(double v, int decimals) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        return text;
    }
    // The Qt line series of the main pane whose name starts with name.
    static std::vector<QLineSeries*> Lines(const std::string& name) {
        std::vector<QLineSeries*> out;
        for (QAbstractSeries* s : Graph()->Viewer()->Chart()->series())
            if (auto* line = qobject_cast<QLineSeries*>(s); line && line->name().startsWith(QString::fromStdString(name)))
                out.push_back(line);
        return out;
    }
    // The pane's time labels under its plot; null when it has none.
    static QCategoryAxis* TimeLabels(QChartView* view) {
        for (QAbstractAxis* a : view->chart()->axes(Qt::Horizontal))
            if (auto* c = qobject_cast<QCategoryAxis*>(a); c && c->isVisible() && c->alignment() == Qt::AlignBottom) return c;
        return nullptr;
    }
    static Qt::Alignment ValueAxisSide(QChartView* view) {
        for (QAbstractAxis* a : view->chart()->axes(Qt::Vertical))
            if (a->isVisible()) return a->alignment();
        return {};
    }
    // The mouse moved, no button down, to a place of the pane's chart: the event goes to the
    // widget under it, as the window system sends it.
    static void HoverAt(QChartView* view, QPointF scene) {
        QWidget* under = view->viewport();
        const QPointF at = view->mapFromScene(scene);
        QMouseEvent move(QEvent::MouseMove, at, under->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(under, &move);
        platform::PumpMessages();
    }
    static QChartView* PaneView(const std::string& role) {
        for (QChartView* v : Graph()->Viewer()->PaneViews())
            if (v->property("role").toString() == QString::fromStdString(role)) return v;
        return nullptr;
    }
    static int VisibleMarkers(const std::vector<QLineSeries*>& lines) {
        int n = 0;
        for (QLineSeries* l : lines)
            for (QLegendMarker* m : Graph()->Viewer()->Chart()->legend()->markers(l)) n += m->isVisible() ? 1 : 0;
        return n;
    }
};

}  // namespace

// One day's trades drawn with each display option: panes, margins, series and legends as the
// window's lists and boxes ask, redrawn from the held records without a second request.
TEST_F(SecGraphChartTest, IntradayBuildsFollowTheDisplayOptions) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    host.SetOpenInterest(future.token, 0);
    const std::vector<int32_t> offsets{0, 30, 10, 40, 20, 50};
    ASSERT_NO_FATAL_FAILURE(Trades(offsets));
    ASSERT_NO_FATAL_FAILURE(RequestToday());
    ASSERT_EQ(Graph()->PointCount(), 6);
    const int decimals = Graph()->Decimals();
    const int shown = indicators::LegendDecimals(decimals);
    indicators::Series prices;
    for (int32_t o : offsets) prices.push_back((future.basePrice + o) / 100.0);

    // The trade price alone: one pane of 484, the margin of 40, the legend with the last price.
    EXPECT_EQ(PaneHeights(), std::vector<int>{484});
    EXPECT_EQ(Chart().leftMargin, 40);
    EXPECT_EQ(Chart().width, 778);
    EXPECT_EQ(Chart().Pane("main")->title, Graph()->DisplayTitle());
    const ChartSeries* price = Chart().Find("Last Trade Price");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->name, "Last Trade Price: " + Fixed(prices.back(), shown));
    EXPECT_EQ(price->values, prices);
    EXPECT_EQ(price->color, 0x000040u);

    struct Row {
        const char* name;
        std::function<void()> choose;
        std::function<void()> check;
    };
    const std::vector<Row> rows = {
        {"upper RSI", [] { Choose(IDC_SG_UPPER_INDICATOR, "RSI"); },
         [] {
             EXPECT_EQ(PaneHeights(), (std::vector<int>{116, 368}));
             EXPECT_EQ(Chart().panes[0].role, "upper");
         }},
        {"both indicators", [] { Choose(IDC_SG_LOWER_INDICATOR, "MACD"); },
         [] {
             EXPECT_EQ(PaneHeights(), (std::vector<int>{116, 252, 116}));
             EXPECT_EQ(Chart().panes[2].series[0].name.rfind("MACD (26, 12)", 0), 0u);
             // Every pane has the time labels under it; the lower pane's values are on the left.
             const std::vector<QChartView*> views = Graph()->Viewer()->PaneViews();
             ASSERT_EQ(views.size(), 3u);
             for (QChartView* v : views) {
                 QCategoryAxis* labels = TimeLabels(v);
                 ASSERT_NE(labels, nullptr) << v->property("role").toString().toStdString();
                 EXPECT_EQ(labels->categoriesLabels().front().toStdString(), ChartTimeText(Chart().times[0], true));
             }
             EXPECT_EQ(ValueAxisSide(views[0]), Qt::AlignRight);
             EXPECT_EQ(ValueAxisSide(views[1]), Qt::AlignRight);
             EXPECT_EQ(ValueAxisSide(views[2]), Qt::AlignLeft);
         }},
        {"indicators back to None",
         [] {
             Choose(IDC_SG_UPPER_INDICATOR, "None");
             Choose(IDC_SG_LOWER_INDICATOR, "None");
         },
         [] { EXPECT_EQ(PaneHeights(), std::vector<int>{484}); }},
        {"open interest without any", [] { Tick(IDC_SG_OPEN_INTEREST, true); },
         [] {
             EXPECT_EQ(Chart().leftMargin, 40);
             EXPECT_EQ(Chart().Find("Open Interest"), nullptr);
         }},
        {"volume bars", [] { Tick(IDC_SG_VOLUME, true); },
         [] {
             const ChartSeries* v = Chart().Find("Last Trade Volume");
             ASSERT_NE(v, nullptr);
             EXPECT_EQ(v->name, "Last Trade Volume: 10");
             // Rising, falling or unchanged against the point before; the first has none before it.
             EXPECT_EQ(v->up, (indicators::Series{0, 6, 0, 8, 0, 10}));
             EXPECT_EQ(v->down, (indicators::Series{0, 0, 7, 0, 9, 0}));
             EXPECT_EQ(v->level, (indicators::Series{5, 0, 0, 0, 0, 0}));
         }},
        {"averages of 3 and of every point",
         [] {
             TypeInto(IDC_SG_AVERAGE1_PERIOD, "3");
             Choose(IDC_SG_AVERAGE1_TYPE, "Weighted");
             Tick(IDC_SG_AVERAGE1_SHOW, true);
             TypeInto(IDC_SG_AVERAGE2_PERIOD, "6");
             Tick(IDC_SG_AVERAGE2_SHOW, true);
         },
         [&] {
             const ChartSeries* wma = Chart().Find("WMA (3)");
             ASSERT_NE(wma, nullptr);
             EXPECT_EQ(wma->color, 0x663300u);
             // (1 a + 2 b + 3 c) / 6 of the last three prices.
             EXPECT_NEAR(wma->values[5], (prices[3] + 2 * prices[4] + 3 * prices[5]) / 6, 1e-9);
             EXPECT_TRUE(indicators::IsNoValue(wma->values[1]));
             EXPECT_EQ(Chart().Find("SMA (6)"), nullptr);  // its period is the number of points
         }},
        {"Bollinger band", [] { Choose(IDC_SG_PRICE_BAND, "Bollinger Band"); },
         [] {
             const ChartSeries* bb = Chart().Find("Bollinger Band (10, 2)");
             ASSERT_NE(bb, nullptr);  // 6 points: no window of 10, no value
             EXPECT_EQ(bb->fill, 0xC06666FFu);
             EXPECT_TRUE(indicators::IsNoValue(bb->values[5]));
         }},
        {"Fibonacci without the trend line", [] { Tick(IDC_SG_FIBONACCI, true); },
         [&] {
             const ChartPane* main = Chart().Pane("main");
             std::vector<const ChartSeries*> levels;
             for (const ChartSeries& s : main->series)
                 if (s.kind == ChartSeriesKind::Level) levels.push_back(&s);
             ASSERT_EQ(levels.size(), 7u);
             // The trend rises: the levels fall from the high.
             const double high = prices[5], low = prices[0];
             EXPECT_DOUBLE_EQ(levels[0]->values[0], high);
             EXPECT_NEAR(levels[4]->values[0], high - (high - low) * 0.618, 1e-9);
             EXPECT_EQ(levels[4]->label, "61.8% - " + Fixed(high - (high - low) * 0.618, decimals >= 1 && decimals <= 7 ? decimals : 4));
             EXPECT_EQ(Chart().legend.back(), "Fibo-Retracement");
             const ChartSeries* trend = Chart().Find("Trend Line");
             EXPECT_EQ(trend, nullptr);
             for (const std::string& l : Chart().legend) EXPECT_EQ(l.find("Trend Line"), std::string::npos);
         }},
        {"trend line", [] { Tick(IDC_SG_TREND_LINE, true); },
         [&] {
             const ChartSeries* trend = Chart().Find("Trend Line");
             ASSERT_NE(trend, nullptr);
             EXPECT_TRUE(trend->visible);
             const indicators::Trend t = indicators::LeastSquaresTrend(prices);
             EXPECT_NEAR(trend->values[0], t.intercept, 1e-9);
             EXPECT_NEAR(trend->values[5], t.intercept + 5 * t.slope, 1e-9);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(row.choose());
        platform::PumpMessages();
        row.check();
        EXPECT_EQ(Graph()->PointCount(), 6);
    }
    EXPECT_EQ(charts->Requests().size(), 1u);  // every change drawn from the held records
}

// The bid side with a gap: a point whose bid quantity was 0 has no bid price, so the line is two
// line series under one legend entry; no offer rested, so no point has an ask price. The open
// interest of the moment draws its line in thousands.
TEST_F(SecGraphChartTest, AGapSplitsTheLineAndOpenInterestWidensTheMargin) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    host.SetOpenInterest(future.token, 12345);
    testhost::OrderSpec bid;
    bid.token = future.token;
    bid.side = 1;
    bid.volume = 100;
    bid.price = future.basePrice - 100;
    bid.userId = 7;
    bid.brokerId = "M0002";
    const double first = host.PlaceOrder(bid);
    ASSERT_NE(first, 0);
    ASSERT_NO_FATAL_FAILURE(Trades({0, 10}));
    ASSERT_TRUE(host.CancelBySystem(first));
    ASSERT_NO_FATAL_FAILURE(Trades({20}));
    ASSERT_NE(host.PlaceOrder(bid), 0);
    ASSERT_NO_FATAL_FAILURE(Trades({30, 40}));
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_CHART_TYPE, "Bid Price"));
    ASSERT_NO_FATAL_FAILURE(Tick(IDC_SG_OPEN_INTEREST, true));
    ASSERT_NO_FATAL_FAILURE(Tick(IDC_SG_VOLUME, true));
    ASSERT_NO_FATAL_FAILURE(RequestToday());
    ASSERT_EQ(Graph()->PointCount(), 5);
    const ChartSeries* line = Chart().Find("Last Bid Price");
    ASSERT_NE(line, nullptr);
    const double b = (future.basePrice - 100) / 100.0;
    EXPECT_EQ(line->values, (indicators::Series{b, b, kNoValue, b, b}));
    const std::vector<QLineSeries*> lines = Lines("Last Bid Price");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->count(), 2);
    EXPECT_EQ(lines[1]->count(), 2);
    EXPECT_EQ(VisibleMarkers(lines), 1);
    const ChartSeries* volume = Chart().Find("Last Bid Volume");
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(indicators::IsNoValue(volume->values[2]));
    EXPECT_EQ(volume->values[4], 100);
    EXPECT_EQ(Chart().leftMargin, 92);
    const ChartSeries* oi = Chart().Find("Open Interest");
    ASSERT_NE(oi, nullptr);
    EXPECT_EQ(oi->name, "Open Interest: 12.3450K");
    EXPECT_TRUE(oi->dotted);
    EXPECT_EQ(Chart().openInterestUnit, "K");
    // Its axis stands 38 pixels out from the plot with a black rule over the lowest 160 pixels,
    // its labels in thousands left of the rule, and the line keeps to those 160 pixels.
    QChart* main = Graph()->Viewer()->Chart();
    const QRectF plot = main->plotArea();
    const QGraphicsLineItem* rule = nullptr;
    std::vector<const QGraphicsSimpleTextItem*> labels;
    for (QGraphicsItem* item : main->childItems()) {
        if (auto* l = dynamic_cast<QGraphicsLineItem*>(item)) rule = l;
        if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item); t && t->text().endsWith("K")) labels.push_back(t);
    }
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->line(), QLineF(plot.left() - 38, plot.bottom() - 160, plot.left() - 38, plot.bottom()));
    EXPECT_EQ(rule->pen().color(), QColor(Qt::black));
    ASSERT_GE(labels.size(), 2u);
    for (const QGraphicsSimpleTextItem* t : labels) {
        EXPECT_LE(t->pos().x() + t->boundingRect().width(), plot.left() - 38);
        EXPECT_GE(t->pos().y() + t->boundingRect().height() / 2, plot.bottom() - 160 - 0.5);
    }
    const std::vector<QLineSeries*> oiLines = Lines("Open Interest");
    ASSERT_EQ(oiLines.size(), 1u);
    const QPointF lastOi = main->mapToPosition(oiLines[0]->at(oiLines[0]->count() - 1), oiLines[0]);
    EXPECT_NEAR(lastOi.y(), plot.bottom() - 160 * 12.345 / 15, 1.0);  // 12.345 on an axis of 0, 5, 10 and 15
    std::vector<std::string> texts;
    for (const QGraphicsSimpleTextItem* t : labels) texts.push_back(t->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"0K", "5K", "10K", "15K"}));

    ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_CHART_TYPE, "Ask Price"));
    const ChartSeries* ask = Chart().Find("Last Ask Price");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->values, indicators::Series(5, kNoValue));
    EXPECT_TRUE(Lines("Last Ask Price").empty());
}

// Every historical chart type from the service's daily bars: the closes, their inverses with 7
// decimals, the OHLC bars drawn where Qt Charts maps their points, and candlesticks; the panes'
// plot areas share their left and right edges.
TEST_F(SecGraphChartTest, HistoricalChartTypesFromTheServicesBars) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    Click(IDC_SG_HISTORICAL);
    ASSERT_TRUE(RequestsReach(1));
    ASSERT_TRUE(PumpUntil([] { return !Graph()->IsWaiting(); }));
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_UPPER_INDICATOR, "Fast Stochastic"));
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_LOWER_INDICATOR, "RSI"));
    const ChartRecords& r = Graph()->Records();
    ASSERT_GE(r.received, 60);
    const size_t n = static_cast<size_t>(Graph()->PointCount());
    ASSERT_EQ(n, static_cast<size_t>(r.received));
    const ChartSeries* close = Chart().Find("Closing Price");
    ASSERT_NE(close, nullptr);
    EXPECT_DOUBLE_EQ(close->values[0], r.hist[0].lClose / 100.0);
    EXPECT_FALSE(Chart().timeOfDay);
    // The lower pane's RSI is the one of the service's closes, filled in its upper zone above 70.
    indicators::Series closes;
    for (size_t i = 0; i < n; ++i) closes.push_back(r.hist[i].lClose / 100.0);
    const indicators::Series rsi = indicators::RelativeStrengthIndex(closes, 14);
    const ChartPane* lower = Chart().Pane("lower");
    ASSERT_NE(lower, nullptr);
    const ChartSeries* line = nullptr;
    const ChartSeries* upperZone = nullptr;
    for (const ChartSeries& s : lower->series) {
        if (s.name.rfind("RSI (14)", 0) == 0) line = &s;
        if (s.kind == ChartSeriesKind::Band && s.color == 0xFF6666) upperZone = &s;
    }
    ASSERT_NE(line, nullptr);
    ASSERT_NE(upperZone, nullptr);
    EXPECT_EQ(line->values, rsi);
    EXPECT_EQ(line->name, "RSI (14): " + Fixed(indicators::LastValue(rsi), 2));
    for (size_t i = 14; i < n; ++i) {
        EXPECT_DOUBLE_EQ(upperZone->values[i], std::max(rsi[i], 70.0)) << i;
        EXPECT_DOUBLE_EQ(upperZone->lower[i], 70.0) << i;
    }

    ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_CHART_TYPE, "Inverse Closing Price"));
    const ChartSeries* inverse = Chart().Find("Inverse Closing Price");
    ASSERT_NE(inverse, nullptr);
    EXPECT_DOUBLE_EQ(inverse->values[0], 100.0 / r.hist[0].lClose);
    EXPECT_EQ(inverse->name, "Inverse Closing Price: " + Fixed(100.0 / r.hist[n - 1].lClose, 7));

    ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_CHART_TYPE, "OHLC"));
    const std::vector<QPointF> bars = Graph()->Viewer()->BarPositions();
    ASSERT_EQ(bars.size(), n);
    QChart* main = Graph()->Viewer()->Chart();
    ASSERT_NE(main, nullptr);
    QAbstractSeries* anchor = main->series().front();
    for (size_t i : {size_t{0}, n / 2, n - 1})
        EXPECT_EQ(bars[i], main->mapToPosition(QPointF(static_cast<qreal>(i), r.hist[i].lClose / 100.0), anchor)) << i;
    // The bars are drawn: the grab of the plot shows the falling or rising colour where one stands.
    const QImage grab = Graph()->Viewer()->PaneViews()[1]->grab().toImage();
    int coloured = 0;
    for (int x = 0; x < grab.width(); ++x)
        for (int y = 0; y < grab.height(); ++y) {
            const QColor c = grab.pixelColor(x, y);
            if (c == QColor(0x00, 0x80, 0x00) || c == QColor(0x80, 0x00, 0x00)) ++coloured;
        }
    EXPECT_GT(coloured, static_cast<int>(n));
    // Pointing at a bar shows its day and close.
    const int tipDecimals = indicators::TipDecimals(Graph()->Decimals());
    const auto tipOf = [&](size_t i) {
        return future.symbol + " - " + ChartTimeText(Chart().times[i], false) + " " + Fixed(r.hist[i].lClose / 100.0, tipDecimals);
    };
    ASSERT_NO_FATAL_FAILURE(HoverAt(PaneView("main"), bars[n / 2]));
    EXPECT_EQ(Graph()->Viewer()->TipText(), tipOf(n / 2));

    ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_CHART_TYPE, "CandleStick"));
    QCandlestickSeries* candles = nullptr;
    for (QAbstractSeries* s : Graph()->Viewer()->Chart()->series())
        if (auto* c = qobject_cast<QCandlestickSeries*>(s)) candles = c;
    ASSERT_NE(candles, nullptr);
    EXPECT_EQ(static_cast<size_t>(candles->count()), n);
    EXPECT_EQ(candles->increasingColor(), QColor(0x33, 0xFF, 0x33));
    const size_t at = n / 3;
    ASSERT_NO_FATAL_FAILURE(HoverAt(PaneView("main"), Graph()->Viewer()->Chart()->mapToPosition(
                                                          QPointF(static_cast<qreal>(at), (r.hist[at].lHigh + r.hist[at].lLow) / 200.0), candles)));
    EXPECT_EQ(Graph()->Viewer()->TipText(), tipOf(at));

    ASSERT_NO_FATAL_FAILURE(Tick(IDC_SG_VOLUME, true));
    EXPECT_NE(Chart().Find("Last Day Volume"), nullptr);
    ASSERT_NO_FATAL_FAILURE(Tick(IDC_SG_OPEN_INTEREST, true));
    EXPECT_EQ(Chart().leftMargin, 92);
    const std::vector<QChartView*> views = Graph()->Viewer()->PaneViews();
    ASSERT_EQ(views.size(), 3u);
    for (QChartView* v : views) {
        EXPECT_EQ(v->chart()->plotArea().left(), views[1]->chart()->plotArea().left());
        EXPECT_EQ(v->chart()->plotArea().right(), views[1]->chart()->plotArea().right());
    }
    EXPECT_EQ(PaneHeights(), (std::vector<int>{116, 252, 116}));
    for (QChartView* v : views) {
        QCategoryAxis* labels = TimeLabels(v);
        ASSERT_NE(labels, nullptr);
        EXPECT_EQ(labels->categoriesLabels().front().toStdString(), ChartTimeText(Chart().times[0], false));
    }

    // The MACD above: its divergence is bars from 0 in 0x008000, up where it is positive and down
    // where it is negative.
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_UPPER_INDICATOR, "MACD"));
    const ChartPane* upper = Chart().Pane("upper");
    ASSERT_NE(upper, nullptr);
    const ChartSeries* divergence = nullptr;
    for (const ChartSeries& s : upper->series)
        if (s.kind == ChartSeriesKind::Columns) divergence = &s;
    ASSERT_NE(divergence, nullptr);
    EXPECT_EQ(divergence->values, indicators::MovingAverageConvergence(closes, 26, 12, 9).divergence);
    QChartView* upperView = PaneView("upper");
    ASSERT_NE(upperView, nullptr);
    QBarSeries* columns = nullptr;
    for (QAbstractSeries* s : upperView->chart()->series())
        if (auto* b = qobject_cast<QBarSeries*>(s)) columns = b;
    ASSERT_NE(columns, nullptr);
    ASSERT_EQ(columns->count(), 1);
    QBarSet* set = columns->barSets().front();
    EXPECT_TRUE(set->label().startsWith("Divergence"));
    EXPECT_EQ(set->color(), QColor(0x00, 0x80, 0x00));
    ASSERT_EQ(static_cast<size_t>(set->count()), n);
    int up = 0, down = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = divergence->values[i];
        EXPECT_DOUBLE_EQ(set->at(static_cast<int>(i)), indicators::IsNoValue(d) ? 0 : d) << i;
        if (!indicators::IsNoValue(d)) (d > 0 ? up : down) += 1;
    }
    const qreal zero = upperView->chart()->mapToPosition(QPointF(0, 0), columns).y();
    const QImage upperGrab = upperView->grab().toImage();
    int above = 0, below = 0;
    for (int x = 0; x < upperGrab.width(); ++x)
        for (int y = 0; y < upperGrab.height(); ++y)
            if (upperGrab.pixelColor(x, y) == QColor(0x00, 0x80, 0x00)) (y < zero ? above : below) += 1;
    EXPECT_EQ(above > 0, up > 0);
    EXPECT_EQ(below > 0, down > 0);
    EXPECT_GT(above + below, 0);
}

// A day of volume 0 in the service's reply has no high, low or open: no candle and no bar.
// Records outside the dealer's window give "No Records Found" and an empty chart.
TEST_F(SecGraphChartTest, ADayWithoutVolumeAndRecordsOutsideTheWindow) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_START, "09:00"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SG_END, "10:00"));
    charts->ScriptNextAnswer({{testhost::BuildChartBlock(7, 3, 1, DayRecords(3, TodayAt(11, 0), 10000)), 0, false}});
    ASSERT_TRUE(Request());
    EXPECT_EQ(Graph()->StatusText(), "No Records Found");
    EXPECT_EQ(PaneHeights(), std::vector<int>{484});
    EXPECT_TRUE(Chart().Pane("main")->series.empty());
    EXPECT_EQ(Graph()->Viewer()->PointCount(), 0);

    Bytes days;
    const int32_t day0 = TodayAt(14, 30) - 10 * 86400;
    for (int i = 0; i < 3; ++i) {
        const Bytes d = testhost::ChartHistRecord(1000, 1010 + i, 1050, 990, day0 + i * 86400, i == 1 ? 0 : 500, 0);
        days.insert(days.end(), d.begin(), d.end());
    }
    charts->ScriptNextAnswer({{testhost::BuildChartBlock(6, 3, 1, days), 0, false}});
    Click(IDC_SG_HISTORICAL);
    ASSERT_TRUE(RequestsReach(2));
    ASSERT_TRUE(PumpUntil([] { return !Graph()->IsWaiting(); }));
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_CHART_TYPE, "CandleStick"));
    ASSERT_EQ(Graph()->PointCount(), 3);
    QCandlestickSeries* candles = nullptr;
    for (QAbstractSeries* s : Graph()->Viewer()->Chart()->series())
        if (auto* c = qobject_cast<QCandlestickSeries*>(s)) candles = c;
    ASSERT_NE(candles, nullptr);
    EXPECT_EQ(candles->count(), 2);
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_SG_CHART_TYPE, "OHLC"));
    EXPECT_EQ(Graph()->Viewer()->BarPositions().size(), 2u);
    // The levels span the closes of the days drawn.
    ASSERT_NO_FATAL_FAILURE(Tick(IDC_SG_FIBONACCI, true));
    EXPECT_EQ(Chart().legend.back(), "Fibo-Retracement");
}

// The mouse over the viewer: "+" and a drag narrow the view port to the points of the band, a
// move shows the point's tool-tip, and both reach the window as notifications 1000 and 1001.
TEST_F(SecGraphChartTest, ZoomBandToolTipsAndTheViewersNotifications) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(TypeContract(future));
    // A minute apart (the host's own trades of one test share their second: no room to zoom).
    charts->ScriptNextAnswer({{testhost::BuildChartBlock(7, 30, 0, DayRecords(30, TodayAt(10, 0), 10000)), 0, false},
                              {testhost::BuildChartBlock(7, 10, 1, DayRecords(10, TodayAt(10, 30), 10030)), 0, false}});
    ASSERT_TRUE(Request());
    ASSERT_EQ(Graph()->PointCount(), 40);
    EXPECT_TRUE(Graph()->ImageMapPending());
    CChartViewer* viewer = Graph()->Viewer();
    QChartView* pane = PaneView("main");
    ASSERT_NE(pane, nullptr);
    const QRectF plot = viewer->Chart()->plotArea();
    // The tool-tip of the point under the mouse (a hover, no button: QTest moves only with a
    // button down here, so the event is sent): the symbol, its time and the price.
    const std::vector<QLineSeries*> price = Lines("Last Trade Price");
    ASSERT_EQ(price.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(HoverAt(pane, viewer->Chart()->mapToPosition(price[0]->at(10), price[0])));
    const int decimals = indicators::TipDecimals(Graph()->Decimals());
    EXPECT_EQ(viewer->TipText(), future.symbol + " - " + ChartTimeText(TodayAt(10, 10), true) + " " + Fixed(100.10, decimals));
    EXPECT_FALSE(Graph()->ImageMapPending());  // the move reached the window (1001)
    // The mouse rests there: the tip shows.
    const QPoint rest = pane->mapFromScene(viewer->Chart()->mapToPosition(price[0]->at(10), price[0]));
    QHelpEvent help(QEvent::ToolTip, rest, pane->viewport()->mapToGlobal(rest));
    QApplication::sendEvent(pane->viewport(), &help);
    EXPECT_EQ(QToolTip::text().toStdString(), viewer->TipText());
    // Away from the line the tip goes.
    ASSERT_NO_FATAL_FAILURE(HoverAt(pane, QPointF(plot.left() + plot.width() * 0.1, plot.top() + 2)));
    EXPECT_EQ(viewer->TipText(), "");

    Click(IDC_SG_ZOOM_IN);
    ASSERT_EQ(viewer->GetMouseUsage(), kMouseZoomIn);
    const int from = static_cast<int>(plot.left() + plot.width() * 0.25), to = static_cast<int>(plot.left() + plot.width() * 0.75);
    const int y = static_cast<int>(plot.center().y());
    QTest::mousePress(pane->viewport(), Qt::LeftButton, {}, pane->mapFromScene(QPointF(from, y)));
    QTest::mouseMove(pane->viewport(), pane->mapFromScene(QPointF(to, y)));
    QTest::mouseRelease(pane->viewport(), Qt::LeftButton, {}, pane->mapFromScene(QPointF(to, y)));
    platform::PumpMessages();
    EXPECT_NEAR(viewer->ViewPort().left, 0.25, 0.01);
    EXPECT_NEAR(viewer->ViewPort().width, 0.5, 0.01);
    // The view port's change reached the window (1000): the build holds the band's points.
    EXPECT_EQ(Graph()->PointCount(), 20);
    EXPECT_EQ(Graph()->PointIndices().front(), 10);
    EXPECT_EQ(viewer->PointCount(), 20);
    EXPECT_TRUE(Graph()->GetDlgItem(IDC_SG_SCROLL)->IsWindowEnabled());
}
