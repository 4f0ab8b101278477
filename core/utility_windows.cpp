// Window-table queries of the helper object.
#include "core/utility.h"
#include "platform/messages.h"
#include "session/appsession.h"

namespace {
constexpr int kWtMarketWatch = 7;
constexpr int kWtOptionChain = 77;
}  // namespace

BOOL CUtility::FocusDefaultWindow() {
    if (!SessionExists()) return 0;
    auto focus = [](CWnd* wnd, bool activate) -> BOOL {
        auto* info = dynamic_cast<ISessionFrame*>(wnd);
        if (!info) return 0;
        auto* frame = dynamic_cast<ISessionFrame*>(info->GetSessionFrame());
        if (!frame) return 0;
        frame->FocusFrameView();
        if (activate) frame->ActivateFrame(1);
        return 1;
    };
    try {
        // The chain only while it is shown: being hidden, it hands the keyboard on.
        if (gApp.m_bOptionChainActive == 1) {
            CWnd* chain = gApp.GetWindow(kWtOptionChain, 0);
            if (IsVisibleWindow(chain)) return focus(chain, false);
        }
        if (CWnd* watch = gApp.GetWindow(kWtMarketWatch, 0)) return focus(watch, true);
    } catch (...) {
        // One fresh attempt, then give up.
        if (CWnd* watch = gApp.GetWindow(kWtMarketWatch, 0)) focus(watch, true);
    }
    return 0;
}
