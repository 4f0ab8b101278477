// The security graph's chart viewer (control 1201): a Qt Charts view that holds the view port
// the window zooms and scrolls (left and width of the whole range, 0 to 1), the mouse usage and
// the zoom-in width limit, and tells its window of changes by WM_NOTIFY codes 1000 (view port
// changed) and 1001 (mouse moved over the chart). The view port is a plain model, so the window
// and the charts compute with it without a screen.
#pragma once

#include <QPointF>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "indices/chartbuild.h"
#include "platform/widgetwnd.h"

class QChartView;
class QChart;
class CToolTipCtrl;

// Mouse usages of the viewer.
inline constexpr int kMouseDefault = 0;
inline constexpr int kMouseScrollOnDrag = 1;
inline constexpr int kMouseZoomIn = 3;
inline constexpr int kMouseZoomOut = 4;
// The viewer's notifications to its window (WM_NOTIFY, the code of the NMHDR).
inline constexpr UINT kViewPortChanged = 1000;
inline constexpr UINT kChartMouseMove = 1001;

struct ChartViewPort {
    double left = 0;
    double width = 1;
    double top = 0;
    double height = 1;
    // The narrowest width a zoom-in may reach (a part of the whole range).
    double zoomInWidthLimit = 0;
    int mouseUsage = kMouseDefault;
    bool zoomHorizontal = true;
    bool scrollHorizontal = true;

    bool IsZoomed() const { return width < 1; }
    // Sets left and width, kept inside 0 to 1 and not narrower than the limit.
    void Set(double newLeft, double newWidth);
    // Zooms by factor round the point at ratio (0 to 1 of the visible part): in below 1, out above.
    void ZoomAt(double ratio, double factor);
};

class CChartViewer : public CWidgetWnd {
public:
    CChartViewer();
    ~CChartViewer() override;

    ChartViewPort& ViewPort() { return m_viewPort; }
    const ChartViewPort& ViewPort() const { return m_viewPort; }
    void SetMouseUsage(int usage) { m_viewPort.mouseUsage = usage; }
    int GetMouseUsage() const { return m_viewPort.mouseUsage; }
    // Sends the view port change to the window, as a zoom or drag does (1000); needsUpdate: the
    // chart is to be built for the new view.
    void UpdateViewPort(bool needsUpdate);
    // Whether the last notification asked for a chart build.
    bool NeedsUpdate() const { return m_needsUpdate; }
    // Draws the chart: one Qt chart per pane, stacked, their plot areas sharing left and right
    // edges. The charts stay until the next call replaces them.
    void ShowChart(const ChartDescription& chart);
    // The points drawn by the last chart (0 for an empty one).
    int PointCount() const { return m_nPoints; }
    const ChartDescription& Description() const { return m_chart; }
    // The panes' views, top to bottom; the main pane's chart.
    std::vector<QChartView*> PaneViews() const;
    QChart* Chart() const;
    // Where the high-low-open-close bars stand in the main pane's scene (their ticks' centres).
    std::vector<QPointF> BarPositions() const;
    // The tool-tip the mouse has shown last ("" over no point).
    std::string TipText() const { return m_tipText; }

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    // The chart takes the mouse (a plain static would let it through).
    LRESULT OnNcHitTest(CPoint) override { return HTCLIENT; }

private:
    void Notify(UINT code);
    // A client x in the main pane's chart.
    int ChartX(int clientX) const;
    // A series tells the point the mouse entered or left; the tip shows the point's text.
    void Hovered(bool on, size_t point, double value);
    void ShowTip(const std::string& text);

    ChartViewPort m_viewPort;
    bool m_needsUpdate = false;
    int m_nPoints = 0;
    bool m_dragging = false;
    int m_dragX = 0;
    bool m_banding = false;  // a zoom-in drag under way
    int m_bandX = 0;
    ChartDescription m_chart;
    std::string m_tipText;
    std::unique_ptr<CToolTipCtrl> m_tip;
};
