// What the two activity logs share of their window furniture: the right-button menu and the
// System Configuration sheet opened for the window. GUI thread only.
#pragma once

#include "platform/wintypes.h"

class CWidgetWnd;
class CWnd;

namespace actlog {

// The menu at the cursor: "System Config&uration", the header and caption toggles, a separator,
// "Print P&review" and "&Print" (grayed while the print view prints), a separator, "&Export" and
// "&Copy", under the seven command ids from first on.
void ShowMenu(CWidgetWnd* owner, UINT first, bool headerShown, bool captionShown);
// The modal "System Configuration" sheet at its colour page, with the window recorded as the
// caller (its type and its place in the type's list).
void ShowConfiguration(int type, CWnd* window);

}  // namespace actlog
