// What the two order status windows (types 40 and 41) share of their furniture: the colours, the
// labels' colours, the frame's saved state and the order number they keep. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "session/colourblocks.h"

class CDC;
class CMDIChild;
class CWidgetWnd;

namespace ostatus {

// The first block of the session's table once it has been filled (a table not yet filled holds
// zeros), else fallback.
COLOR_ORDSTAT ColoursOf(const std::vector<COLOR_ORDSTAT>& table, const COLOR_ORDSTAT& fallback);
// WM_CTLCOLOR of an enabled static control: transparent, in the status colours for the status
// line (statusLine), else in the window's; a new brush each time, kept in brush.
HBRUSH LabelColours(CDC* dc, bool statusLine, const COLOR_ORDSTAT& colours, std::unique_ptr<CBrush>& brush);
// The frame's saved state: from (0, top) to the screen's width and height pixels lower, both size
// pairs 700 by 203, z-order level 20 (entered in the session's list too), the caption.
void SetFrameState(CMDIChild* frame, int top, int height, const std::string& caption);
// The order number a window keeps when a request asks for requested: requested when none is kept
// or when it has nine integer digits or more ("%lf"), else the kept one.
double KeptOrderNumber(double kept, double requested);
// The order-number field's text of number: "%-16.0f" without its trailing blanks; empty for 0.
std::string OrderNumberText(double number);

}  // namespace ostatus
