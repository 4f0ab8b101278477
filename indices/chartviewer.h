// The security graph's chart viewer (control 1201): a Qt Charts view that holds the view port
// the window zooms and scrolls (left and width of the whole range, 0 to 1), the mouse usage and
// the zoom-in width limit, and tells its window of changes by WM_NOTIFY codes 1000 (view port
// changed) and 1001 (mouse moved over the chart). The view port is a plain model, so the window
// and the charts compute with it without a screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/widgetwnd.h"

class QChartView;
class QChart;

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

// One point of the interim line: seconds and price in hundredths.
struct ChartLinePoint {
    int32_t time = 0;
    int32_t value = 0;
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
    // Shows the points as one line named name with decimals after the point; none: an empty
    // chart (the title still shown).
    void ShowLine(const std::vector<ChartLinePoint>& points, const std::string& name, const std::string& title,
                  int decimals, bool timeOfDay);
    void ShowEmpty(const std::string& title);
    int PointCount() const { return m_nPoints; }
    QChart* Chart() const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    // The chart takes the mouse (a plain static would let it through).
    LRESULT OnNcHitTest(CPoint) override { return HTCLIENT; }

private:
    void Notify(UINT code);

    ChartViewPort m_viewPort;
    bool m_needsUpdate = false;
    int m_nPoints = 0;
    bool m_dragging = false;
    int m_dragX = 0;
};
