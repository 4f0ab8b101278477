/*
 * Draws a chart description as a stack of Qt chart views, one per pane, and turns mouse presses,
 * drags and moves into changes of a view port. Data comes in through ShowChart, which retires the
 * previous views and builds axes, series, labels and hover handlers at pixel positions it computes
 * itself. A zoom or drag changes m_viewPort and UpdateViewPort then notifies the owner; nothing
 * here redraws for the new view port until ShowChart is called again. Hover goes another way: a
 * series or an OhlcBars item calls the shared tip callback, Hovered makes the text from the kept
 * description, and ShowTip passes it to the tool-tip.
 */
#include "indices/chartviewer.h"

#include <QAreaSeries>
#include <QBarSeries>
#include <QBarSet>
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/tooltip.h"
#include "platform/winuser.h"

// Width is settled first because the highest allowed left depends on it: Set(0.95, 0.2) gives
// width 0.2 and left 0.8, provided the limit is no more than 0.2. The limit itself is forced into
// 0 to 1, since std::clamp needs its lower bound not above its upper one.
void ChartViewPort::Set(double newLeft, double newWidth) {
    width = std::clamp(newWidth, std::min(std::max(zoomInWidthLimit, 0.0), 1.0), 1.0);
    left = std::clamp(newLeft, 0.0, 1.0 - width);
}

void ChartViewPort::ZoomAt(double ratio, double factor) {
    const double at = left + std::clamp(ratio, 0.0, 1.0) * width;
    const double w = width * factor;
    Set(at - (at - left) * factor, w);
}

CChartViewer::CChartViewer() = default;

// Defined here and not in the header, where CToolTipCtrl is only declared: the unique_ptr holding
// it needs the complete type to delete it.
CChartViewer::~CChartViewer() = default;

namespace {
constexpr int kRightMargin = 64;  // room for the value labels on the right
constexpr int kLegendHeight = 22;
// Reserved under the plot only when the chart has points, as there are no time labels otherwise.
constexpr int kTimeLabelsHeight = 22;

// The alpha byte is inverted against Qt's: 0x80FF0000 becomes red with alpha 127, and a plain
// 0xRRGGBB value comes out opaque.
QColor Colour(uint32_t rgb) {
    // A top byte is transparency: 0 opaque, 0xFF clear.
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF),
                  255 - static_cast<int>(rgb >> 24));
}

// For series names: the legend shows them as rich text, so a character such as < or & has to be
// escaped to appear as itself.
QString Plain(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

// Tells the viewer the mouse entered (true) or left (false) the point of a series, with its value.
using TipFn = std::function<void(bool, size_t, double)>;

// The point of x nearest a position on the axis of indices, inside [from, to].
size_t Nearest(qreal at, size_t from, size_t to) {
    // Points stand at whole numbers on the x axis, so rounding finds the closest one. The clamp
    // then keeps the result in the caller's run: 4.6 in [2, 4] rounds to 5 and gives 4. Needs from
    // <= to.
    return static_cast<size_t>(std::clamp<qreal>(std::round(at), static_cast<qreal>(from), static_cast<qreal>(to)));
}

// A bar set's hovered bars tell their values.
void TipBars(QBarSet* set, const indicators::Series& values, const TipFn& tip) {
    // The handler holds its own copy of values, so it doesn't depend on the description still
    // existing when the mouse arrives. The set is also the connection's context, which ends the
    // connection with it.
    QObject::connect(set, &QBarSet::hovered, set, [values, tip](bool on, int index) {
        // The told value comes from values and not from the set, so a slot drawn as a zero bar for
        // a missing value stays silent.
        if (index >= 0 && static_cast<size_t>(index) < values.size() && !indicators::IsNoValue(values[static_cast<size_t>(index)]))
            tip(on, static_cast<size_t>(index), values[static_cast<size_t>(index)]);
    });
}

// Round tick steps (1, 2 or 5 times a power of ten) for about count steps up to top.
double TickStep(double top, int count) {
    // Needs top and count above 0 for the logarithm. For top 930 and count 4, raw is 232.5 and
    // power 100; 100 and 200 are too small, so the step is 500.
    const double raw = top / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * power) return m * power;
    // Reached when raw lies above 5 times its power: 60 has power 10 and gets step 100.
    return 10 * power;
}

// The runs of present values of x, as index ranges [first, last].
std::vector<std::pair<size_t, size_t>> Runs(const indicators::Series& x) {
    // Values {5, none, 7, 8} give {0, 0} and {2, 3}. An input with no present value gives an empty
    // list, so callers looping over it draw nothing.
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < x.size(); ++i) {
        if (indicators::IsNoValue(x[i])) continue;
        // A present value extends the last run only if it directly follows that run's end;
        // otherwise it starts a new run of length one.
        if (runs.empty() || runs.back().second + 1 != i) runs.push_back({i, i});
        else runs.back().second = i;
    }
    return runs;
}

// The high-low-open-close bars: Qt Charts has none, so each is drawn here at the place the
// chart maps for its point, and again whenever the plot area moves.
class OhlcBars : public QGraphicsItem {
public:
    // The series is copied, so painting and hovering work after the description passed to
    // ShowChart is gone. The anchor must already be attached to the chart's axes, because it
    // supplies the scale for the mapping in both directions.
    OhlcBars(QChart* chart, QAbstractSeries* anchor, const ChartSeries& bars, TipFn tip)
        : m_chart(chart), m_anchor(anchor), m_bars(bars), m_tip(std::move(tip)) {
        // The bounding rectangle is the plot area itself, so a new plot area changes this item's
        // geometry and the scene has to be told as well as asked for a repaint.
        QObject::connect(chart, &QChart::plotAreaChanged, chart, [this] { prepareGeometryChange(); update(); });
        setAcceptHoverEvents(true);
    }
    QRectF boundingRect() const override { return m_chart->plotArea(); }
    // Gives the place of the close at the middle of the bar. Points without a close are skipped,
    // so a position's index in the result can differ from the index of its point.
    std::vector<QPointF> Centres() const {
        std::vector<QPointF> out;
        for (size_t i = 0; i < m_bars.close.size(); ++i)
            if (!indicators::IsNoValue(m_bars.close[i]))
                out.push_back(m_chart->mapToPosition(QPointF(static_cast<qreal>(i), m_bars.close[i]), m_anchor));
        return out;
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        // A tick is a third of a point's share of the width, at least 2 pixels: 50 bars over 600
        // pixels get 4. The inner max avoids dividing by zero for an empty series.
        const qreal tick = std::max<qreal>(2, m_chart->plotArea().width() / std::max<size_t>(m_bars.close.size(), 1) / 3);
        for (size_t i = 0; i < m_bars.close.size(); ++i) {
            // The close alone decides whether a bar exists; open, high and low are then read at
            // the same index without a check.
            if (indicators::IsNoValue(m_bars.close[i])) continue;
            const qreal x = static_cast<qreal>(i);
            const QPointF high = m_chart->mapToPosition(QPointF(x, m_bars.high[i]), m_anchor);
            const QPointF low = m_chart->mapToPosition(QPointF(x, m_bars.low[i]), m_anchor);
            const QPointF open = m_chart->mapToPosition(QPointF(x, m_bars.open[i]), m_anchor);
            const QPointF close = m_chart->mapToPosition(QPointF(x, m_bars.close[i]), m_anchor);
            // An unchanged bar, with close equal to open, takes the rising colour.
            painter->setPen(QPen(Colour(m_bars.close[i] >= m_bars.open[i] ? m_bars.rising : m_bars.falling), 1));
            painter->drawLine(high, low);
            // The open is the tick to the left of the stem, the close the one to the right.
            painter->drawLine(QPointF(open.x() - tick, open.y()), open);
            painter->drawLine(close, QPointF(close.x() + tick, close.y()));
        }
    }

protected:
    // Our own item has no hovered signal: the bar nearest the mouse tells its close.
    void hoverMoveEvent(QGraphicsSceneHoverEvent* e) override {
        const size_t n = m_bars.close.size();
        const QPointF at = m_chart->mapToValue(e->pos(), m_anchor);
        // With no bars the index is a placeholder 0; n > 0 comes first in the test below, so
        // nothing is read at it.
        const size_t i = n == 0 ? 0 : Nearest(at.x(), 0, n - 1);
        // The mouse may be a tenth of the bar's height beyond either end: a bar from 100 to 110
        // answers from 99 to 111. The 1e-9 absorbs rounding, which matters when high equals low
        // and the margin is zero.
        const bool over = n > 0 && !indicators::IsNoValue(m_bars.close[i]) && !indicators::IsNoValue(m_bars.high[i]) &&
                          at.y() <= m_bars.high[i] + (m_bars.high[i] - m_bars.low[i]) * 0.1 + 1e-9 &&
                          at.y() >= m_bars.low[i] - (m_bars.high[i] - m_bars.low[i]) * 0.1 - 1e-9;
        // Reports only changes. The old bar is left before the new one is entered, so Hovered
        // still finds the old text showing and clears it before the next tip is set.
        if (over != m_over || (over && i != m_at)) {
            if (m_over) m_tip(false, m_at, m_bars.close[m_at]);
            if (over) m_tip(true, i, m_bars.close[i]);
        }
        m_over = over;
        // Stored even when no bar is hit; m_at is used for a leave only while m_over is true.
        m_at = i;
    }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent*) override {
        if (m_over) m_tip(false, m_at, m_bars.close[m_at]);
        m_over = false;
    }

private:
    // Both pointers are borrowed: the chart becomes this item's parent and owns the anchor once it
    // is added as a series.
    QChart* m_chart;
    QAbstractSeries* m_anchor;
    ChartSeries m_bars;
    TipFn m_tip;
    bool m_over = false;
    size_t m_at = 0;
};

// The two axes shared by a pane's series; the chart owns them after addAxis.
struct PaneAxes {
    QValueAxis* x = nullptr;
    QValueAxis* y = nullptr;
};

// The order matters: a series can be attached to an axis only after both belong to the chart, so
// the caller adds the axes first. A given y replaces the pane's value axis, for series that have a
// scale of their own.
void Attach(QChart* chart, QAbstractSeries* series, const PaneAxes& axes, QAbstractAxis* y = nullptr) {
    chart->addSeries(series);
    series->attachAxis(axes.x);
    series->attachAxis(y ? y : axes.y);
}

// A line split at its missing values: one series per run, one legend entry.
void AddLines(QChart* chart, const ChartSeries& s, const PaneAxes& axes, const TipFn& tip, QAbstractAxis* y = nullptr) {
    QPen pen(Colour(s.color), s.width);
    if (s.dotted) pen.setStyle(Qt::DotLine);
    bool first = true;
    for (const auto& [from, to] : Runs(s.values)) {
        auto* line = new QLineSeries;
        line->setPen(pen);
        line->setName(Plain(s.name));
        for (size_t i = from; i <= to; ++i) line->append(static_cast<qreal>(i), s.values[i]);
        Attach(chart, line, axes, y);
        // The handler is bound to its own run, so a hover resolves to a point inside [from, to]
        // and never to one of the missing values between runs.
        if (s.tips)
            QObject::connect(line, &QLineSeries::hovered, line, [values = s.values, first = from, last = to, tip, entered = from](const QPointF& at, bool on) mutable {
                // The point left is the one entered, wherever the mouse went.
                if (on) entered = Nearest(at.x(), first, last);
                tip(on, entered, values[entered]);
            });
        // The legend has markers for a line only once Attach has added it to the chart. The first
        // run keeps its marker if the series has a name; later runs hide theirs.
        const auto markers = chart->legend()->markers(line);
        for (QLegendMarker* m : markers) m->setVisible(first && !s.name.empty());
        first = false;
    }
}
}  // namespace

QWidget* CChartViewer::CreateWidget(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setStyleSheet("QFrame { background: #ADC8FA; }");
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch stays the last layout item and takes the spare height, which packs the
    // fixed-height panes at the top. ShowChart relies on it when it inserts at count() - 1.
    layout->addStretch(1);
    return frame;
}

// The header lives on the stack and is passed by address, so the receiver may use it only while
// handling the message. Without an owner the notification is dropped.
void CChartViewer::Notify(UINT code) {
    CWidgetWnd* owner = GetParent();
    if (owner == nullptr) return;
    NMHDR hdr{};
    hdr.hwndFrom = GetSafeHwnd();
    hdr.idFrom = GetDlgCtrlID();
    hdr.code = code;
    owner->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// The flag holds only while the notification is being handled, so the window has to ask
// NeedsUpdate() inside its handler; afterwards it reads false.
void CChartViewer::UpdateViewPort(bool needsUpdate) {
    m_needsUpdate = needsUpdate;
    Notify(kViewPortChanged);
    m_needsUpdate = false;
}

// The views come in the order ShowChart created them. Before the widget exists the list is empty,
// so callers must cope with having no pane.
std::vector<QChartView*> CChartViewer::PaneViews() const {
    std::vector<QChartView*> views;
    if (QWidget* frame = GetSafeWidget())
        for (QChartView* v : frame->findChildren<QChartView*>(Qt::FindDirectChildrenOnly))
            if (!v->property("replaced").toBool()) views.push_back(v);  // a replaced pane waits to go
    return views;
}

// Finds the pane by the role ShowChart stored on its view. The pointer is good only until the next
// ShowChart, which retires the view, so callers fetch it anew.
QChart* CChartViewer::Chart() const {
    for (QChartView* v : PaneViews())
        if (v->property("role").toString() == "main") return v->chart();
    return nullptr;
}

// The bars item is a direct child of the chart, found by its type. A main pane without one, such
// as a pane of candles, gives an empty list.
std::vector<QPointF> CChartViewer::BarPositions() const {
    QChart* chart = Chart();
    if (chart == nullptr) return {};
    for (QGraphicsItem* item : chart->childItems())
        if (auto* bars = dynamic_cast<OhlcBars*>(item)) return bars->Centres();
    return {};
}

// Rebuilds everything from the description; nothing of the previous charts is reused. Without a
// widget it returns before storing anything, so Description() and PointCount() keep their earlier
// answers.
void CChartViewer::ShowChart(const ChartDescription& description) {
    QWidget* frame = GetSafeWidget();
    if (frame == nullptr) return;
    m_chart = description;
    // A single pane with no series counts as an empty chart even if the description carries times.
    m_nPoints = description.panes.size() == 1 && description.panes[0].series.empty() ? 0 : static_cast<int>(description.times.size());
    // The previous build's charts go now, not before (their series are read until here). A pane
    // may be the widget whose mouse event rebuilt the chart (a drag-scroll): it is hidden now and
    // deleted once that event is done.
    auto* layout = static_cast<QVBoxLayout*>(frame->layout());
    for (QChartView* old : PaneViews()) {
        // The old view remains a child of the frame until its deferred deletion, so this mark is
        // what stops Chart() and ChartX() from picking it instead of the new main pane.
        old->setProperty("replaced", true);
        old->hide();
        layout->removeWidget(old);
        old->deleteLater();
    }
    const qreal n = static_cast<qreal>(description.times.size());
    const int right = kChartWidth - kRightMargin;
    // One callback serves the hover handlers of all panes. It holds the viewer by pointer, so the
    // charts must not outlive the viewer.
    const TipFn tip = [this](bool on, size_t point, double value) { Hovered(on, point, value); };
    for (size_t p = 0; p < description.panes.size(); ++p) {
        const ChartPane& pane = description.panes[p];
        auto* chart = new QChart;
        chart->setBackgroundBrush(Colour(0xADC8FA));
        chart->setBackgroundRoundness(0);
        chart->setPlotAreaBackgroundVisible(false);  // drawn below: Qt's keeps to its own layout
        chart->setMargins(QMargins(0, 0, 0, 0));
        chart->legend()->setFont(QFont("Liberation Sans", 7));
        PaneAxes axes{new QValueAxis, new QValueAxis};
        // Half a slot is left on both sides so the first and last bars fit whole: 3 points give
        // -0.5 to 2.5. The max keeps a range of -0.5 to 0.5 when there are no points.
        axes.x->setRange(-0.5, std::max<qreal>(n - 0.5, 0.5));
        axes.x->setVisible(false);
        axes.x->setGridLineVisible(false);
        chart->addAxis(axes.x, Qt::AlignBottom);
        axes.y->setGridLineColor(Colour(0xDDDDDD));
        axes.y->setLabelsFont(QFont("Liberation Sans", 7));
        // Puts the number of decimals into a printf format: 3 gives "%.3f". Panes other than the
        // main one use two.
        axes.y->setLabelFormat(QString("%.%1f").arg(pane.role == "main" ? description.decimals : 2));
        // The panes below the price pane have their values on the left.
        chart->addAxis(axes.y, pane.role == "lower" ? Qt::AlignLeft : Qt::AlignRight);
        // The main pane has 18 pixels more above its legend, for the title and the notice.
        const int top = pane.role == "main" ? kLegendHeight + 18 : kLegendHeight;
        const int bottom = n > 0 ? kTimeLabelsHeight : 0;
        // pane.height has to exceed top and bottom together, as the open interest scale divides by
        // a height taken from this one.
        const int plotHeight = pane.height - top - bottom;
        auto [low, high] = pane.Range();
        // A pane without any value gets the scale 0 to 1.
        if (indicators::IsNoValue(low)) low = 0, high = 1;
        // Five percent of the range on either side, so 100 to 200 shows as 95 to 205. The minimum
        // of 0.01 keeps a flat series from collapsing the axis: 50 to 50 becomes 49.99 to 50.01.
        const double pad = std::max((high - low) * 0.05, 0.01);
        axes.y->setRange(low - pad, high + pad);
        // The bars first: the lines are drawn over them.
        const auto isBars = [](const ChartSeries& s) { return s.kind == ChartSeriesKind::Volume || s.kind == ChartSeriesKind::Columns; };
        // Two passes keep the given order within the bars and within the rest. The pointers refer
        // into pane.series, which stays unchanged during the loop.
        std::vector<const ChartSeries*> order;
        for (const ChartSeries& s : pane.series)
            if (isBars(s)) order.push_back(&s);
        for (const ChartSeries& s : pane.series)
            if (!isBars(s)) order.push_back(&s);
        const QRectF plotArea(description.leftMargin, top, right - description.leftMargin, plotHeight);
        for (const ChartSeries* drawn : order) {
            const ChartSeries& s = *drawn;
            switch (s.kind) {
            case ChartSeriesKind::Line:
                // A hidden line adds no series, so it has no legend entry or tip either.
                if (!s.visible) break;
                if (s.leftAxis) {
                    // The open interest on an axis of its own 38 pixels out on the left, over the
                    // lowest 160 pixels: Qt places its axes itself, so the axis is only the line's
                    // scale and its labels and rule are drawn here.
                    auto* axis = new QValueAxis;
                    double most = 0;
                    for (double v : s.values)
                        if (!indicators::IsNoValue(v)) most = std::max(most, v);
                    // The floor of 1e-9 keeps the logarithm in TickStep defined when the values
                    // are all zero or missing.
                    const double step = TickStep(std::max(most, 1e-9), 4);
                    // The top label is a whole number of steps at or above the maximum: 930 with
                    // step 500 gives 1000. Subtracting 1e-9 stops a rounding error from adding a
                    // step when the maximum is already a multiple.
                    const double axisTop = step * std::max(1.0, std::ceil(most / step - 1e-9));
                    const double band = std::min<double>(kOpenInterestHeight, plotHeight);
                    // Stretches the axis past axisTop so that axisTop falls at the band's upper
                    // edge. With a plot of 240 pixels, a band of 160 and axisTop 1000, the range
                    // is 0 to 1500 and 1000 stands 160 pixels up.
                    axis->setRange(0, axisTop * plotHeight / band);
                    axis->setVisible(false);
                    chart->addAxis(axis, Qt::AlignLeft);
                    AddLines(chart, s, axes, tip, axis);
                    const qreal x = plotArea.left() - kOpenInterestAxisOffset;
                    auto* rule = new QGraphicsLineItem(x, plotArea.bottom() - band, x, plotArea.bottom(), chart);
                    rule->setPen(QPen(Qt::black, 1));
                    // The small tolerance keeps rounding from dropping the label at axisTop
                    // itself.
                    for (int k = 0; k * step <= axisTop + step * 1e-6; ++k) {
                        auto* label = new QGraphicsSimpleTextItem(
                            QString::number(k * step, 'g', 6) + QString::fromStdString(description.openInterestUnit), chart);
                        label->setFont(QFont("Liberation Sans", 7));
                        const QRectF r = label->boundingRect();
                        // Uses the same scale as the stretched axis: with a band of 160, the label
                        // for 500 of 1000 is centred 80 pixels above the plot's bottom. The text
                        // ends 3 pixels left of the rule.
                        label->setPos(x - 3 - r.width(), plotArea.bottom() - band * (k * step / axisTop) - r.height() / 2);
                    }
                } else {
                    AddLines(chart, s, axes, tip);
                }
                break;
            case ChartSeriesKind::Band: {
                ChartSeries lower = s;
                lower.values = s.lower;
                lower.name.clear();
                bool first = true;
                // Runs are found from the upper edge alone, so s.lower must hold a value wherever
                // s.values does.
                for (const auto& [from, to] : Runs(s.values)) {
                    auto* up = new QLineSeries, *down = new QLineSeries;
                    for (size_t i = from; i <= to; ++i) {
                        up->append(static_cast<qreal>(i), s.values[i]);
                        down->append(static_cast<qreal>(i), s.lower[i]);
                    }
                    auto* area = new QAreaSeries(up, down);
                    up->setParent(area);  // the area does not own its lines
                    down->setParent(area);
                    area->setBrush(Colour(s.fill));
                    area->setPen(QPen(Colour(s.color), 1));
                    area->setName(Plain(s.name));
                    Attach(chart, area, axes);
                    // The nearer edge of the band tells its value.
                    QObject::connect(area, &QAreaSeries::hovered, area,
                                     [upper = s.values, lowerEdge = s.lower, first = from, last = to, tip, entered = from,
                                      value = 0.0](const QPointF& at, bool on) mutable {
                                         if (on) {
                                             entered = Nearest(at.x(), first, last);
                                             // At 106 between edges 110 and 100 the upper edge is
                                             // nearer and tells 110; a tie also goes to the upper
                                             // one.
                                             const bool nearUpper = std::abs(upper[entered] - at.y()) <= std::abs(lowerEdge[entered] - at.y());
                                             value = nearUpper ? upper[entered] : lowerEdge[entered];
                                         }
                                         // Leaving repeats the value chosen on entering. Hovered
                                         // compares texts, so telling the other edge here would
                                         // look like an outdated leave and the tip would stay.
                                         tip(on, entered, value);
                                     });
                    for (QLegendMarker* m : chart->legend()->markers(area)) m->setVisible(first && !s.name.empty());
                    first = false;
                }
                break;
            }
            case ChartSeriesKind::Candles: {
                auto* candles = new QCandlestickSeries;
                candles->setIncreasingColor(Colour(s.rising));
                candles->setDecreasingColor(Colour(s.falling));
                // The timestamp carries the point's index instead of a time: it places the candle
                // on the index axis, and the hovered handler turns it back into the point.
                for (size_t i = 0; i < s.close.size(); ++i)
                    if (!indicators::IsNoValue(s.close[i]))
                        candles->append(new QCandlestickSet(s.open[i], s.high[i], s.low[i], s.close[i], static_cast<qreal>(i)));
                Attach(chart, candles, axes);
                QObject::connect(candles, &QCandlestickSeries::hovered, candles, [tip](bool on, QCandlestickSet* set) {
                    if (set != nullptr && set->timestamp() >= 0) tip(on, static_cast<size_t>(set->timestamp()), set->close());
                });
                for (QLegendMarker* m : chart->legend()->markers(candles)) m->setVisible(false);
                break;
            }
            case ChartSeriesKind::Bars: {
                // An unseen line carries the axes the bars are placed by.
                auto* anchor = new QLineSeries;
                anchor->setPen(Qt::NoPen);
                // The mapping takes its scale from the axes this line is attached to; with no pen,
                // the line itself does not show.
                for (size_t i = 0; i < s.close.size(); ++i)
                    if (!indicators::IsNoValue(s.close[i])) anchor->append(static_cast<qreal>(i), s.close[i]);
                Attach(chart, anchor, axes);
                for (QLegendMarker* m : chart->legend()->markers(anchor)) m->setVisible(false);
                auto* bars = new OhlcBars(chart, anchor, s, tip);
                // Makes the chart the item's owner and puts it among the child items BarPositions
                // searches.
                bars->setParentItem(chart);
                bars->setZValue(10);
                break;
            }
            case ChartSeriesKind::Volume: {
                auto* stack = new QStackedBarSeries;
                double top = 0;
                const indicators::Series* parts[] = {&s.up, &s.down, &s.level};
                const uint32_t colours[] = {s.rising, s.falling, s.unchanged};
                for (int k = 0; k < 3; ++k) {
                    // The three sets are colours of one stack, so only the first is named and the
                    // later markers are hidden.
                    auto* set = new QBarSet(k == 0 ? Plain(s.name) : QString());
                    set->setColor(Colour(colours[k]));
                    set->setBorderColor(Colour(colours[k]));
                    for (double v : *parts[k]) set->append(v);
                    // The tip is given s.values and not the part's own series, so a point tells
                    // the same number whichever colour is under the mouse.
                    TipBars(set, s.values, tip);
                    stack->append(set);
                }
                // The tallest stack sets the scale. s.down and s.level must be at least as long as
                // s.up.
                for (size_t i = 0; i < s.up.size(); ++i) top = std::max(top, s.up[i] + s.down[i] + s.level[i]);
                stack->setBarWidth(0.6);
                // The bars keep to the lowest 100 pixels of the pane.
                auto* axis = new QValueAxis;
                // For a top of 5000 and a plot of 250 pixels the range ends at 12500, so the
                // tallest stack is 100 pixels high. A plot lower than the band uses its full
                // height, and the minimum of 1 avoids an empty range when there is no volume.
                axis->setRange(0, std::max(top, 1.0) * std::max(1.0, static_cast<double>(plotHeight) / kVolumeBarsHeight));
                axis->setVisible(false);
                chart->addAxis(axis, Qt::AlignRight);
                Attach(chart, stack, axes, axis);
                const auto markers = chart->legend()->markers(stack);
                for (int k = 1; k < markers.size(); ++k) markers[k]->setVisible(false);
                break;
            }
            case ChartSeriesKind::Columns: {
                // Bars from 0 on the pane's own value axis; a missing value is no bar.
                auto* columns = new QBarSeries;
                auto* set = new QBarSet(Plain(s.name));
                set->setColor(Colour(s.color));
                set->setBorderColor(Colour(s.color));
                // A bar's place is its index in the set, so a missing value still needs an entry;
                // leaving it out would shift the later bars to the left.
                for (double v : s.values) set->append(indicators::IsNoValue(v) ? 0 : v);
                TipBars(set, s.values, tip);
                columns->append(set);
                columns->setBarWidth(0.6);
                Attach(chart, columns, axes);
                break;
            }
            case ChartSeriesKind::Level: {
                auto* line = new QLineSeries;
                QPen pen(Colour(s.color), 1);
                if (s.dashed) pen.setDashPattern({5, 5});
                line->setPen(pen);
                // The level is read from s.values[0], so the series needs at least one value. Two
                // points at the ends of the x range draw it across the whole plot.
                line->append(-0.5, s.values[0]);
                line->append(std::max<qreal>(n - 0.5, 0.5), s.values[0]);
                Attach(chart, line, axes);
                for (QLegendMarker* m : chart->legend()->markers(line)) m->setVisible(false);
                if (!s.label.empty()) {
                    auto* label = new QGraphicsSimpleTextItem(QString::fromStdString(s.label), chart);
                    label->setBrush(Colour(s.unchanged));
                    label->setFont(QFont("Liberation Sans", 7));
                    const double level = s.values[0];
                    // The label is a plain item that Qt doesn't move with the series, so it has to
                    // be placed again whenever the plot area changes. It sits on the line, 2
                    // pixels in from the left edge.
                    auto place = [chart, label, line, level] {
                        const QPointF at = chart->mapToPosition(QPointF(-0.5, level), line);
                        label->setPos(at.x() + 2, at.y() - label->boundingRect().height());
                    };
                    QObject::connect(chart, &QChart::plotAreaChanged, chart, place);
                    place();
                }
                break;
            }
            }
        }
        if (pane.role == "main" && !description.legend.empty() && description.legend.back() == kTextFibonacciLegend) {
            // A series without points: nothing is drawn for it, but it gives the legend its entry.
            auto* fib = new QLineSeries;
            fib->setName(kTextFibonacciLegend);
            fib->setColor(Colour(0xFA0000));
            Attach(chart, fib, axes);
        }
        if (n > 0) {
            // The time labels under every pane, every labelStep points.
            auto* labels = new QCategoryAxis;
            labels->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            // The same range as axes.x, so that a label stands under the point whose index it was
            // given.
            labels->setRange(-0.5, std::max<qreal>(n - 0.5, 0.5));
            labels->setGridLineColor(Colour(0xDDDDDD));
            labels->setLabelsFont(QFont("Liberation Sans", 7));
            // labelStep must be at least 1, or the loop would not advance. With 25 points and step
            // 10, the labels stand at 0, 10 and 20.
            for (size_t i = 0; i < description.times.size(); i += static_cast<size_t>(description.labelStep))
                labels->append(QString::fromStdString(ChartTimeText(description.times[i], description.timeOfDay)),
                               static_cast<qreal>(i));
            chart->addAxis(labels, Qt::AlignBottom);
            for (QAbstractSeries* series : chart->series())
                if (qobject_cast<QAbstractBarSeries*>(series) == nullptr) {
                    series->attachAxis(labels);
                    break;
                }
        }
        auto* view = new QChartView(chart, frame);
        view->setProperty("role", QString::fromStdString(pane.role));
        view->setRenderHint(QPainter::Antialiasing, false);
        view->setFrameStyle(QFrame::NoFrame);
        view->setFixedHeight(pane.height);
        // The mouse reaches the viewer first (zoom, drag-scroll, moves reported), then the chart,
        // whose series tell the points hovered.
        view->setMouseTracking(true);
        // Every pane's plot area has the same left and right edges, so the times line up. The
        // chart is laid out round it when the view sizes it; its background, title and legend are
        // placed by hand, as a fixed plot area leaves them out of Qt's layout.
        chart->setPlotArea(plotArea);
        auto* background = new QGraphicsRectItem(plotArea, chart);
        background->setBrush(Colour(0xFFFFF0));
        background->setPen(Qt::NoPen);
        // Below zero, so the grid and the series are painted over it.
        background->setZValue(-1);
        if (pane.role == "main" && !pane.title.empty()) {
            // Plain text: a symbol is never read as markup.
            auto* title = new QGraphicsSimpleTextItem(QString::fromStdString(pane.title), chart);
            title->setFont(QFont("Liberation Sans", 9));
            title->setPos(plotArea.center().x() - title->boundingRect().width() / 2, 2);
        }
        if (pane.role == "main" && !description.notice.empty()) {
            auto* notice = new QGraphicsSimpleTextItem(QString::fromStdString(description.notice), chart);
            notice->setFont(QFont("Liberation Sans", 8));
            // Right-aligned with its lower edge on the legend's upper edge: at top 40 and a text
            // height of 14, it starts at y 4.
            notice->setPos(plotArea.right() - notice->boundingRect().width(), top - kLegendHeight - notice->boundingRect().height());
        }
        // Detached first, since an attached legend is positioned by the chart's layout and would
        // not keep the strip given next, directly above the plot.
        chart->legend()->detachFromChart();
        chart->legend()->setGeometry(QRectF(plotArea.left(), top - kLegendHeight, plotArea.width(), kLegendHeight));
        chart->legend()->setAlignment(Qt::AlignLeft);
        chart->legend()->update();
        // Goes in before the trailing stretch, so the panes stack in the order of the description.
        layout->insertWidget(layout->count() - 1, view);
    }
    // The new panes stand in their places at once: the mouse that rebuilt the chart finds them.
    layout->activate();
}

// Mouse positions are relative to the viewer, plot areas to their chart, so the view's offset is
// taken off. Without a main pane x is returned as it is.
int CChartViewer::ChartX(int x) const {
    for (QChartView* v : PaneViews())
        if (v->property("role").toString() == "main") return x - v->x();
    return x;
}

void CChartViewer::Hovered(bool on, size_t point, double value) {
    // The text is also the tip's identity: on leaving, it is built again from the same point and
    // value and compared with what is showing. If the mouse enters B before A reports its leave,
    // A's text differs from the tip and B's stays.
    const std::string text = ChartTip(m_chart, point, value);
    // A point left after the next one was entered keeps the newer tip.
    if (!on && text != m_tipText) return;
    ShowTip(on ? text : std::string());
}

void CChartViewer::ShowTip(const std::string& text) {
    // Also keeps the tool-tip from being created before there is a text, as both start out empty.
    if (text == m_tipText) return;
    m_tipText = text;
    if (m_tip == nullptr) {
        m_tip = std::make_unique<CToolTipCtrl>();
        m_tip->Create(this);
        m_tip->AddTool(this, text);
    }
    m_tip->UpdateTipText(text, this);
}

// The view port's part of the chart at x of the chart (0 to 1 of what is shown).
static double PlotRatio(QChart* chart, int x) {
    // Without a laid-out plot there is nothing to divide by, and 0.5 makes a zoom work round the
    // centre.
    if (chart == nullptr || chart->plotArea().width() <= 0) return 0.5;
    const QRectF plot = chart->plotArea();
    // A position in the margins counts as the nearer edge of the plot.
    return std::clamp((x - plot.left()) / plot.width(), 0.0, 1.0);
}

void CChartViewer::OnLButtonDown(UINT flags, CPoint point) {
    // The usage at the moment of the press decides what this drag does. Zooming out acts here at
    // once, while zooming in waits for the release, which tells a click from a band.
    m_dragging = m_viewPort.mouseUsage == kMouseScrollOnDrag;
    m_dragX = point.x;
    m_banding = m_viewPort.mouseUsage == kMouseZoomIn;
    m_bandX = point.x;
    if (m_viewPort.mouseUsage == kMouseZoomOut) {
        m_viewPort.ZoomAt(PlotRatio(Chart(), ChartX(point.x)), 2.0);
        UpdateViewPort(true);
    }
    CWidgetWnd::OnLButtonDown(flags, point);
}

void CChartViewer::OnLButtonUp(UINT flags, CPoint point) {
    m_dragging = false;
    if (m_banding) {
        // Cleared before UpdateViewPort, so the window's handler doesn't run with a band still
        // marked as under way.
        m_banding = false;
        const double a = PlotRatio(Chart(), ChartX(std::min(m_bandX, point.x))), b = PlotRatio(Chart(), ChartX(std::max(m_bandX, point.x)));
        // Less than 4 pixels of movement counts as a click and halves the width round the mouse.
        // The second test catches a band lying wholly in one margin, where both ends clamp to the
        // same ratio and the width would be zero.
        if (std::abs(point.x - m_bandX) >= 4 && b > a)
            // The band becomes the view port (Qt's own axis zoom is not used).
            m_viewPort.Set(m_viewPort.left + a * m_viewPort.width, (b - a) * m_viewPort.width);
        else
            m_viewPort.ZoomAt(PlotRatio(Chart(), ChartX(point.x)), 0.5);
        UpdateViewPort(true);
    }
    CWidgetWnd::OnLButtonUp(flags, point);
}

void CChartViewer::OnMouseMove(UINT flags, CPoint point) {
    // At full width there is nothing to scroll to, so a drag asks for no new build.
    if (m_dragging && m_viewPort.IsZoomed()) {
        const QChart* chart = Chart();
        const double width = chart ? chart->plotArea().width() : 0;
        if (width > 0) {
            // The chart follows the mouse, so moving right lowers left: 50 pixels over a plot of
            // 500 at width 0.5 takes off 0.05. Set stops it at the ends of the range.
            m_viewPort.Set(m_viewPort.left - static_cast<double>(point.x - m_dragX) / width * m_viewPort.width,
                           m_viewPort.width);
            // The next move is measured from here; keeping the press position would count the same
            // distance again.
            m_dragX = point.x;
            UpdateViewPort(true);
        }
    }
    // Sent for moves during a drag too, after the view port has been changed, so the window reads
    // the scrolled position.
    Notify(kChartMouseMove);
    CWidgetWnd::OnMouseMove(flags, point);
}
