/*
 * Chooses colours, sets up the frame and settles and formats the order number for the order status
 * windows. The functions keep no state: the caller passes in the table, the frame or the brush
 * slot and holds the result. COrderStatusView takes its colours from ColoursOf when it is built
 * and passes them to LabelColours whenever a label is painted.
 */
#include "orderstatus/statusframe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "platform/dc.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "winbase/mdichild.h"

namespace ostatus {

COLOR_ORDSTAT ColoursOf(const std::vector<COLOR_ORDSTAT>& table, const COLOR_ORDSTAT& fallback) {
    if (table.empty()) return fallback;
    // Only the first block counts. COLORREF 0 is black, so a block that is black throughout reads
    // as not filled and gives way to fallback.
    const COLOR_ORDSTAT& first = table[0];
    return std::any_of(std::begin(first.c), std::end(first.c), [](COLORREF c) { return c != 0; }) ? first : fallback;
}

HBRUSH LabelColours(CDC* dc, bool statusLine, const COLOR_ORDSTAT& colours, std::unique_ptr<CBrush>& brush) {
    const COLORREF back = statusLine ? colours.c[2] : colours.c[0];
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(statusLine ? colours.c[3] : colours.c[1]);
    dc->SetBkColor(back);
    // The new brush replaces and deletes the one of the previous call, so the caller's slot must
    // outlive the painting done with the returned handle.
    brush = std::make_unique<CBrush>(back);
    return static_cast<HBRUSH>(brush->GetSafeHandle());
}

void SetFrameState(CMDIChild* frame, int top, int height, const std::string& caption) {
    if (frame == nullptr) return;
    LAYOUT_BLOCK& layout = frame->Layout();
    // The window spans the screen, as its columns are scaled by the screen's width: a fixed 700
    // held it to the left half at 1280 pixels, its trades and totals past its edge.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    layout.rcWindow = RECT{0, top, width, top + height};
    layout.nMinTrackWidth = layout.nMaxTrackWidth = width;
    layout.nMinTrackHeight = layout.nMaxTrackHeight = 203;
    layout.cZOrderLevel = 20;
    layout.cVisibility = 0;
    layout.cTabState = 2;
    layout.cCaptionState = 0;
    layout.cSelectedTab = 0;
    layout.cSizingRule = 0;
    layout.cMoveRule = 2;
    frame->SetWindowText(caption);
    if (SessionExists()) gApp.InsertWindowZOrder(frame, 20);
}

double KeptOrderNumber(double kept, double requested) {
    // With a number kept, 12345678 has 8 characters before the point and is passed over, while
    // 123456789 has 9 and replaces it. A requested 0 prints as "0.000000" and leaves the kept
    // number alone.
    char digits[64] = {};
    std::snprintf(digits, sizeof digits, "%lf", requested);
    return kept == 0 || std::strcspn(digits, ".") > 8 ? requested : kept;
}

std::string OrderNumberText(double number) {
    if (number == 0) return {};
    char text[64] = {};
    std::snprintf(text, sizeof text, "%-16.0f", number);
    std::string out = text;
    CUtility::TrimRightString(out);
    return out;
}

}  // namespace ostatus
