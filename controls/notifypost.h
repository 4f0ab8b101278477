// Posted notifications of the terminal's own controls: the control posts a copy of its record to
// itself, and its handler sends the copy to the owner. A record posted this way stays valid when
// the control changes it again or goes before the post is handled (a dropped post frees it).
#pragma once

#include "core/ctrlnotify.h"
#include "platform/widgetwnd.h"

namespace controls {

// Posts a copy of note; it reaches wnd's owner as WM_NOTIFY with wParam. false when not posted.
bool PostNotifyCopy(CWidgetWnd* wnd, const CTRLNOTIFY& note, WPARAM wParam);
// For wnd's WindowProc: true when msg was such a post (then handed on and freed).
bool DeliverNotifyCopy(CWidgetWnd* wnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace controls
