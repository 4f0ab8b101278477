#include "indices/chartviewer.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QTimeZone>
#include <QValueAxis>

#include <algorithm>

#include "platform/winuser.h"

namespace {
// Exchange seconds count from 1980-01-01 on the exchange's wall clock: as UTC from this epoch they
// show that wall clock whatever the PC's zone.
constexpr qint64 kWallClockEpoch = 315532800;
}  // namespace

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

CChartViewer::~CChartViewer() = default;

QWidget* CChartViewer::CreateWidget(QWidget* parent) {
    auto* view = new QChartView(parent);
    view->setRenderHint(QPainter::Antialiasing, false);
    view->chart()->legend()->setVisible(true);
    view->chart()->legend()->setAlignment(Qt::AlignTop);
    // The mouse is the window's (zoom, drag-scroll, moves reported): it reaches the view itself.
    view->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    return view;
}

QChart* CChartViewer::Chart() const {
    auto* view = qobject_cast<QChartView*>(GetSafeWidget());
    return view ? view->chart() : nullptr;
}

void CChartViewer::Notify(UINT code) {
    CWidgetWnd* owner = GetParent();
    if (owner == nullptr) return;
    NMHDR hdr{};
    hdr.hwndFrom = GetSafeHwnd();
    hdr.idFrom = GetDlgCtrlID();
    hdr.code = code;
    owner->SendMessage(WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

void CChartViewer::UpdateViewPort(bool needsUpdate) {
    m_needsUpdate = needsUpdate;
    Notify(kViewPortChanged);
    m_needsUpdate = false;
}

void CChartViewer::ShowEmpty(const std::string& title) { ShowLine({}, {}, title, 2, true); }

void CChartViewer::ShowLine(const std::vector<ChartLinePoint>& points, const std::string& name, const std::string& title,
                            int decimals, bool timeOfDay) {
    QChart* chart = Chart();
    if (chart == nullptr) return;
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    chart->setTitle(QString::fromStdString(title).toHtmlEscaped());
    m_nPoints = static_cast<int>(points.size());
    if (points.empty()) return;
    auto* line = new QLineSeries;
    line->setName(QString::fromStdString(name).toHtmlEscaped());
    line->setColor(QColor(0x40, 0, 0));
    double low = points.front().value, high = low;
    for (const ChartLinePoint& p : points) {
        // The axis shows the PC's local time: the same wall-clock reading in that zone.
        const QDateTime wall = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(p.time) + kWallClockEpoch, QTimeZone::utc());
        const QDateTime shown(wall.date(), wall.time());
        line->append(static_cast<qreal>(shown.toMSecsSinceEpoch()), p.value / 100.0);
        low = std::min<double>(low, p.value);
        high = std::max<double>(high, p.value);
    }
    chart->addSeries(line);
    auto* x = new QDateTimeAxis;
    x->setFormat(timeOfDay ? "hh:mm:ss" : "ddMMMyyyy");
    auto* y = new QValueAxis;
    y->setLabelFormat(QString("%.%1f").arg(std::clamp(decimals, 0, 7)));
    const double pad = std::max((high - low) / 100.0 * 0.05, 0.01);
    y->setRange(low / 100.0 - pad, high / 100.0 + pad);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    line->attachAxis(x);
    line->attachAxis(y);
    if (points.size() == 1) {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(line->at(0).x()));
        x->setRange(t.addSecs(-60), t.addSecs(60));
    }
}

void CChartViewer::OnLButtonDown(UINT flags, CPoint point) {
    m_dragging = m_viewPort.mouseUsage == kMouseScrollOnDrag;
    m_dragX = point.x;
    if (m_viewPort.mouseUsage == kMouseZoomIn || m_viewPort.mouseUsage == kMouseZoomOut) {
        RECT r{};
        GetClientRect(&r);
        const double ratio = r.right > 0 ? static_cast<double>(point.x) / r.right : 0.5;
        m_viewPort.ZoomAt(ratio, m_viewPort.mouseUsage == kMouseZoomIn ? 0.5 : 2.0);
        UpdateViewPort(true);
    }
    CWidgetWnd::OnLButtonDown(flags, point);
}

void CChartViewer::OnLButtonUp(UINT flags, CPoint point) {
    m_dragging = false;
    CWidgetWnd::OnLButtonUp(flags, point);
}

void CChartViewer::OnMouseMove(UINT flags, CPoint point) {
    if (m_dragging && m_viewPort.IsZoomed()) {
        RECT r{};
        GetClientRect(&r);
        if (r.right > 0) {
            m_viewPort.Set(m_viewPort.left - static_cast<double>(point.x - m_dragX) / r.right * m_viewPort.width,
                           m_viewPort.width);
            m_dragX = point.x;
            UpdateViewPort(true);
        }
    }
    Notify(kChartMouseMove);
    CWidgetWnd::OnMouseMove(flags, point);
}
