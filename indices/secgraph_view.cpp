// The security graph's viewer: the points of a build chosen from the held records, the zoom
// buttons, the view port and its scroll bar.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/utility.h"
#include "indices/chartbuild.h"
#include "indices/secgraph.h"
#include "platform/controls.h"
#include "resources/resources.h"

using namespace resources;

// Works in two stages. While m_bRebuild is set, it chooses the indexes of the records inside both
// the view port and the time window; then it draws from m_pointIndex. A change of display options
// can therefore skip the first stage. With viewPortBuild the port's fractions apply to the points
// of the first build, otherwise to all records received.
void CSecGraph::BuildChart(bool viewPortBuild) {
    CChartViewer* viewer = Viewer();
    const ChartViewPort port = viewer ? viewer->ViewPort() : ChartViewPort{};
    const bool day = m_nLastMode == kChartIntraday;
    const int basis = viewPortBuild ? m_nViewPortTotal : m_records.received;
    // Adding 0.5 rounds to the nearest index. With a basis of 220, left 0.5 and width 0.5, the
    // slice runs from 110 up to but not including 220.
    int start = static_cast<int>(basis * port.left + 0.5);
    int end = static_cast<int>(start + basis * port.width + 0.5);
    // An empty slice leaves m_bRebuild set and the earlier selection untouched.
    if (m_bRebuild && end > start) {
        int32_t low = 0, high = 0;
        const std::string from = Text(IDC_SG_START), to = Text(IDC_SG_END);
        if (day) {
            char date[16] = {};
            // The fields hold times only, so the first record supplies the date that both limits
            // are joined to.
            CUtility::SecondsToDateText(m_records.day.empty() ? 0 : m_records.day[0].lTime, date);
            int16_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
            low = CUtility::DateTimeTextToSeconds(&y, &mo, &d, date, &h, &mi, &s, from.c_str());
            high = CUtility::DateTimeTextToSeconds(&y, &mo, &d, date, &h, &mi, &s, to.c_str());
            // Kept for ValidateDayRequest and the zoom buttons, which compare the fields with the
            // window last drawn.
            SplitTime(from, m_nStartHour, m_nStartMinute);
            SplitTime(to, m_nEndHour, m_nEndMinute);
        } else {
            char a[16] = {}, b[16] = {};
            CUtility::NormalizeDateText(from.c_str(), a, 1);
            CUtility::NormalizeDateText(to.c_str(), b, 1);
            int16_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
            low = CUtility::DateTimeTextToSeconds(&y, &mo, &d, a, &h, &mi, &s, nullptr);
            high = CUtility::DateTimeTextToSeconds(&y, &mo, &d, b, &h, &mi, &s, nullptr);
            m_lStartDate = CUtility::ExpiryTextToSeconds(a);
            m_lEndDate = CUtility::ExpiryTextToSeconds(b);
        }
        m_pointIndex.clear();
        m_pointIndex.reserve(static_cast<size_t>(end - start));
        if (viewPortBuild) {
            // The slice was counted from the first chosen point and is moved here to positions in
            // the records. With an origin of 30, the slice 110 to 220 becomes 140 to 250.
            start += m_nViewPortOrigin;
            end += m_nViewPortOrigin;
        }
        const int size = day ? static_cast<int>(m_records.day.size()) : static_cast<int>(m_records.hist.size());
        // Three upper limits apply, since neither the slice nor the received count may lead past
        // the end of the array.
        for (int i = std::max(start, 0); i < end && i < size && i < m_records.received; ++i) {
            const int32_t t = day ? m_records.day[static_cast<size_t>(i)].lTime : m_records.hist[static_cast<size_t>(i)].lTime;
            // Both limits belong to the window: a record exactly at the start or end time is kept.
            if (t < low || t > high) continue;
            // Remembers where the window begins. Origin and total describe one unbroken run only
            // if the records are held in time order.
            if (m_bFirstBuild && m_pointIndex.empty()) m_nViewPortOrigin = i;
            m_pointIndex.push_back(i);
        }
        m_nPoints = static_cast<int>(m_pointIndex.size());
        if (m_bFirstBuild) {
            // If the window takes records 30 to 249, the total becomes 220, and later zooming
            // divides those 220 instead of everything received.
            m_nViewPortTotal = m_nPoints;
            m_bFirstBuild = false;
        }
        m_bRebuild = false;
        m_bArrays = true;
    }
    // Noted on every build, even without a viewer, so that ValidateDayRequest can tell whether a
    // period has changed since.
    m_lastPeriods = {Text(IDC_SG_AVERAGE1_PERIOD), Text(IDC_SG_AVERAGE2_PERIOD), Text(IDC_SG_AVERAGE3_PERIOD)};
    if (viewer == nullptr) return;
    if (day)
        BuildDayChart(viewer);
    else
        BuildHistoricalChart(viewer);
}

// Collects the controls' state anew for each build. The mode comes from m_nLastMode, as in
// BuildChart, so options and records agree. An empty period text becomes 0.
ChartOptions CSecGraph::DisplayOptions() const {
    ChartOptions o;
    o.day = m_nLastMode == kChartIntraday;
    o.type = SelectedKey(IDC_SG_CHART_TYPE);
    o.upper = SelectedKey(IDC_SG_UPPER_INDICATOR);
    o.lower = SelectedKey(IDC_SG_LOWER_INDICATOR);
    o.band = SelectedKey(IDC_SG_PRICE_BAND);
    o.volume = Checked(IDC_SG_VOLUME);
    o.openInterest = Checked(IDC_SG_OPEN_INTEREST);
    o.trend = Checked(IDC_SG_TREND_LINE);
    o.fibonacci = Checked(IDC_SG_FIBONACCI);
    const int ids[3][3] = {{IDC_SG_AVERAGE1_SHOW, IDC_SG_AVERAGE1_TYPE, IDC_SG_AVERAGE1_PERIOD},
                             {IDC_SG_AVERAGE2_SHOW, IDC_SG_AVERAGE2_TYPE, IDC_SG_AVERAGE2_PERIOD},
                             {IDC_SG_AVERAGE3_SHOW, IDC_SG_AVERAGE3_TYPE, IDC_SG_AVERAGE3_PERIOD}};
    for (size_t i = 0; i < 3; ++i) {
        o.averages[i].show = Checked(ids[i][0]);
        o.averages[i].type = SelectedKey(ids[i][1]);
        o.averages[i].period = std::atoi(Text(ids[i][2]).c_str());
    }
    o.decimals = m_nDecimals;
    o.symbol = m_strSymbol;
    o.title = m_strTitle;
    return o;
}

// Turns the chosen records into parallel arrays. Every record adds one entry to each array used,
// with kNoValue where there is nothing to show, so that the entries stay in step with the times.
void CSecGraph::BuildDayChart(CChartViewer* viewer) {
    const ChartOptions options = DisplayOptions();
    ChartPoints p;
    for (int i : m_pointIndex) {
        const DAY_ALL_VALUES& r = m_records.day[static_cast<size_t>(i)];
        // Prices are held in hundredths, so 12345 becomes 123.45. The second argument is the
        // quantity that must not be 0 for the price to count.
        auto present = [](int32_t value, int32_t when) { return when != 0 ? value / 100.0 : indicators::kNoValue; };
        p.times.push_back(r.lTime);
        if (options.type == "Ask") {
            p.price.push_back(present(r.lAskPrice, r.lAskQty));
            p.volume.push_back(r.lAskQty != 0 ? r.lAskQty : indicators::kNoValue);
        } else if (options.type == "Bid") {
            p.price.push_back(present(r.lBidPrice, r.lBidQty));
            p.volume.push_back(r.lBidQty != 0 ? r.lBidQty : indicators::kNoValue);
        } else {
            p.price.push_back(r.lLastTradedPrice / 100.0);
            p.volume.push_back(r.lVolume);
        }
        // An open interest of 0 is taken as no value here, while the historical chart passes it on
        // as 0.
        p.openInterest.push_back(r.lOpenInterest != 0 ? r.lOpenInterest : indicators::kNoValue);
    }
    m_chart = DescribeChart(options, p);
    viewer->ShowChart(m_chart);
}

// Follows the same pattern as the day chart, with high, low and open added. The close is drawn
// even for a record without volume.
void CSecGraph::BuildHistoricalChart(CChartViewer* viewer) {
    const ChartOptions options = DisplayOptions();
    ChartPoints p;
    for (int i : m_pointIndex) {
        const HIST_ALL_VALUES& r = m_records.hist[static_cast<size_t>(i)];
        // Without volume, high, low and open become gaps instead of prices of 0.
        auto traded = [&r](int32_t value) { return r.lVolume != 0 ? value / 100.0 : indicators::kNoValue; };
        p.times.push_back(r.lTime);
        // The inverse close of a close of 0 has no value.
        if (options.type == "InvClose")
            p.price.push_back(r.lClose != 0 ? 100.0 / r.lClose : indicators::kNoValue);
        else
            p.price.push_back(r.lClose / 100.0);
        p.high.push_back(traded(r.lHigh));
        p.low.push_back(traded(r.lLow));
        p.open.push_back(traded(r.lOpen));
        p.volume.push_back(r.lVolume);
        p.openInterest.push_back(r.lOpenInterest);
    }
    m_chart = DescribeChart(options, p);
    viewer->ShowChart(m_chart);
}

void CSecGraph::OnChartMouseMove() {
    // The tool-tips' format is made with every build: the first move after a change has only the
    // flag to clear.
    if (m_nPoints > 0 && m_bImageMap) m_bImageMap = false;
}

// Returns bar and view port to the whole width together. The port's members are set directly, so a
// caller that needs other points must raise m_bRebuild itself, as OnRequest does.
void CSecGraph::ResetScrollBar() {
    if (auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(IDC_SG_SCROLL))) {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, kScrollRange, 0, 0, 0};
        bar->SetScrollInfo(&si);
        bar->EnableWindow(FALSE);
    }
    if (CChartViewer* viewer = Viewer()) {
        viewer->ViewPort().left = 0;
        viewer->ViewPort().width = 1;
    }
}

// Turns a scroll code into a new position, moves the bar there and returns the position as a
// fraction of the range, which serves as the port's left edge. Returns 0 when there is no bar or
// its range is empty.
double CSecGraph::ScrollBarRatio(UINT code) {
    auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(IDC_SG_SCROLL));
    if (bar == nullptr) return 0;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    bar->GetScrollInfo(&si);
    int pos = si.nPos;
    const int page = static_cast<int>(si.nPage);
    // One line is a tenth of a page but at least 1, so a page of 400 moves by 40 and a page of 8
    // still moves by 1.
    const int line = page > 10 ? page / 10 : 1;
    switch (code) {
    case SB_LINELEFT: pos -= line; break;
    case SB_LINERIGHT: pos += line; break;
    case SB_PAGELEFT: pos -= page; break;
    case SB_PAGERIGHT: pos += page; break;
    // During a drag, nPos still holds the old position, so the thumb's own position is taken.
    case SB_THUMBTRACK: pos = si.nTrackPos; break;
    case SB_LEFT: pos = si.nMin; break;
    case SB_RIGHT: pos = si.nMax; break;
    default: break;
    }
    // Line and page steps can run past either end and are brought back into the range before use.
    pos = std::clamp(pos, si.nMin, si.nMax);
    bar->SetScrollPos(pos);
    return si.nMax > si.nMin ? static_cast<double>(pos - si.nMin) / (si.nMax - si.nMin) : 0;
}

void CSecGraph::OnHScroll(UINT code, UINT, CWidgetWnd* scrollBar) {
    if (scrollBar == nullptr || scrollBar->GetDlgCtrlID() != static_cast<UINT>(IDC_SG_SCROLL)) return;
    CChartViewer* viewer = Viewer();
    if (viewer == nullptr || code == SB_ENDSCROLL) return;  // the image map only
    const double ratio = ScrollBarRatio(code);
    // Scrolling moves the left edge and keeps the width, so the zoom level doesn't change.
    viewer->ViewPort().Set(ratio, viewer->ViewPort().width);
    viewer->UpdateViewPort(true);
}

// Carries the view port over to the scroll bar, then chooses the points again if the viewer asks
// for an update.
void CSecGraph::OnViewPortChanged() {
    CChartViewer* viewer = Viewer();
    if (viewer == nullptr) return;
    const ChartViewPort& port = viewer->ViewPort();
    if (auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(IDC_SG_SCROLL))) {
        // Only ever enables the bar; ResetScrollBar and a failed zoom check disable it. OnPointer
        // reads this state.
        if (port.width < 1) bar->EnableWindow(TRUE);
        // The mask leaves out the range, which stays as ResetScrollBar set it. Rounding the page
        // up keeps it at 1 or more for any width above 0.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_PAGE | SIF_POS, 0, 0,
                      static_cast<UINT>(std::ceil(port.width * kScrollRange)),
                      static_cast<int>(port.left * kScrollRange + 0.5), 0};
        bar->SetScrollInfo(&si);
    }
    if (viewer->NeedsUpdate()) {
        m_bImageMap = true;
        // The slice has moved, so the indexes of the last build no longer fit and must be chosen
        // again.
        m_bRebuild = true;
        BuildChart(true);
    }
    // Ends the zoom-in mode once too few points are left to zoom into further.
    if (viewer->GetMouseUsage() == kMouseZoomIn && m_nPoints < kMinZoomPoints) viewer->SetMouseUsage(kMouseDefault);
}

int CSecGraph::ValidateZoomRange() {
    // Gives each failure the same ending: mouse mode back to default and scroll bar disabled. A
    // null text and a focus of 0 leave alone what the called check has already shown.
    auto fail = [this](const char* text, int focus) {
        if (text) SetStatusText(text);
        if (focus) Focus(focus);
        if (CChartViewer* viewer = Viewer()) viewer->SetMouseUsage(kMouseDefault);
        if (CWidgetWnd* bar = GetDlgItem(IDC_SG_SCROLL)) bar->EnableWindow(FALSE);
        return 0;
    };
    if (Text(IDC_SG_START).empty()) return fail("Start Time/Date Required", IDC_SG_START);
    if (Text(IDC_SG_END).empty()) return fail("End Time/Date Required", IDC_SG_END);
    if (IsDayMode()) {
        if (!ValidateTimeTexts()) return fail(nullptr, 0);
        int sh = 0, sm = 0, eh = 0, em = 0;
        SplitTime(Text(IDC_SG_START), sh, sm);
        SplitTime(Text(IDC_SG_END), eh, em);
        if (sh > eh) return fail("Start Time should be less than End Time", IDC_SG_START);
        return 1;
    }
    if (!ValidateDateTexts()) return fail(nullptr, 0);
    char a[16] = {}, b[16] = {};
    // The texts have passed ValidateDateTexts by now, so these conversions need no check of their
    // own.
    CUtility::NormalizeDateText(Text(IDC_SG_START).c_str(), a, 1);
    CUtility::NormalizeDateText(Text(IDC_SG_END).c_str(), b, 1);
    if (CUtility::ExpiryTextToSeconds(a) >= CUtility::ExpiryTextToSeconds(b))
        return fail("Start Date should be less than End Date", IDC_SG_START);
    return 1;
}

namespace {
// Whether the time or date window differs from the last chart's.
bool SgWindowDiffers(bool day, const std::string& from, const std::string& to, int sh, int sm, int eh, int em,
                   int32_t startDate, int32_t endDate) {
    // The texts must have passed ValidateZoomRange: substr(3, 2) throws on a text shorter than 3
    // characters.
    if (day) {
        // Minutes since midnight make one number to compare: "09:15" gives 9 * 60 + 15 = 555.
        auto hm = [](const std::string& t) { return std::atoi(t.substr(0, 2).c_str()) * 60 + std::atoi(t.substr(3, 2).c_str()); };
        return hm(from) != sh * 60 + sm || hm(to) != eh * 60 + em;
    }
    char a[16] = {}, b[16] = {};
    CUtility::NormalizeDateText(from.c_str(), a, 1);
    CUtility::NormalizeDateText(to.c_str(), b, 1);
    return CUtility::ExpiryTextToSeconds(a) != startDate || CUtility::ExpiryTextToSeconds(b) != endDate;
}
}  // namespace

void CSecGraph::OnZoomIn() {
    SetStatusText("");
    if (!ValidateZoomRange()) return;
    // Changed fields have to take effect before the zoom does. Without points there is no drawn
    // window to compare with, and nothing is requested.
    if (m_nPoints > 0 && SgWindowDiffers(IsDayMode(), Text(IDC_SG_START), Text(IDC_SG_END), m_nStartHour, m_nStartMinute,
                                       m_nEndHour, m_nEndMinute, m_lStartDate, m_lEndDate))
        OnRequest();
    // When OnRequest has sent a request, ClearChart has set m_nPoints to 0 and the mouse falls
    // back to default. When the held records served, the count is that of the new build.
    if (CChartViewer* viewer = Viewer()) viewer->SetMouseUsage(m_nPoints >= kMinZoomPoints ? kMouseZoomIn : kMouseDefault);
}

void CSecGraph::OnZoomOut() {
    SetStatusText("");
    if (!ValidateZoomRange()) return;
    CChartViewer* viewer = Viewer();
    if (viewer == nullptr) return;
    // At full width there is nothing to zoom out of, so the mode is dropped before any request is
    // considered.
    if (!viewer->ViewPort().IsZoomed()) {
        viewer->SetMouseUsage(kMouseDefault);
        return;
    }
    if (m_nPoints > 0 && SgWindowDiffers(IsDayMode(), Text(IDC_SG_START), Text(IDC_SG_END), m_nStartHour, m_nStartMinute,
                                       m_nEndHour, m_nEndMinute, m_lStartDate, m_lEndDate))
        OnRequest();
    // A request just sent leaves no points, and the mouse mode then stays as it was.
    if (m_nPoints > 0) viewer->SetMouseUsage(kMouseZoomOut);
}

// An enabled scroll bar serves as the sign of a zoomed view port, where dragging has somewhere to
// go.
void CSecGraph::OnPointer() {
    CChartViewer* viewer = Viewer();
    CWidgetWnd* bar = GetDlgItem(IDC_SG_SCROLL);
    if (viewer) viewer->SetMouseUsage(bar && bar->IsWindowEnabled() ? kMouseScrollOnDrag : kMouseDefault);
}
