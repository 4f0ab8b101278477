// The main frame's bands as other windows measure them, and the market watch's order filling.
#include "platform/sysmetrics.h"
#include <QWidget>
#include "platform/widgetwnd.h"
#include "session/appregistry.h"
#include "session/appsession.h"

namespace {

// Measures the room the main frame leaves for other windows and passes order requests to the
// visible market watch. GetWorkArea starts from the client rectangle, takes the visible tickers
// off the top, then the docked toolbar and the message window off the bottom.
CWidgetWnd* FrameOfEntry(const CAppSession& session, int type, int slot) {
    auto* info = dynamic_cast<ISessionFrame*>(session.GetWindow(type, slot));
    return info ? dynamic_cast<CWidgetWnd*>(info->GetSessionFrame()) : nullptr;
}

int WindowHeightInClient(CWidgetWnd* frame) {
    RECT r{};
    frame->GetWindowRect(&r);
    return r.bottom - r.top;
}

}  // namespace

int CAppSession::GetToolbarHeight() const {
    IMainToolbar* toolbar = CAppRegistry::GetMainToolbar();
    if (toolbar == nullptr || !toolbar->Exists()) return 0;
    const RECT r = toolbar->GetWindowRect();
    return (r.bottom - r.top) - 2;
}

int CAppSession::GetMenuHeight() const { return GetSystemMetrics(SM_CYMENU); }

BOOL CAppSession::GetWorkArea(RECT* rect) const {
    auto* main = dynamic_cast<CWidgetWnd*>(m_pMainFrame);
    if (rect == nullptr || main == nullptr || main->GetSafeHwnd() == nullptr) return 0;
    RECT client{};
    main->GetClientRect(&client);
    // An empty client area fails like a missing window, and rect stays unwritten.
    if (client.right <= client.left || client.bottom <= client.top) return 0;
    int top = 0;
    for (int type : {WT_CM_TICKER, WT_FO_TICKER}) {
        if (CWidgetWnd* frame = FrameOfEntry(*this, type, 0); frame && frame->IsWindowVisible()) top += WindowHeightInClient(frame);
    }
    int bottom = 0;
    IMainToolbar* toolbar = CAppRegistry::GetMainToolbar();
    if (toolbar != nullptr && toolbar->Exists() && toolbar->IsVisible() && !toolbar->IsFloating()) bottom += GetToolbarHeight();
    // For a client 1000 high with one ticker of 20, a toolbar window of 32 (counted as 30) and a
    // message window of 100, the area runs from 20 to 870.
    if (CWidgetWnd* message = FrameOfEntry(*this, WT_MESSAGE_WINDOW, 0)) bottom += WindowHeightInClient(message);
    *rect = RECT{client.left, client.top + top, client.right, client.bottom - bottom};
    return 1;
}

void CAppSession::ForwardToMarketWatch(ORDER_ACTION_REQUEST* order) {
    // The cast gives null for a null or unsuitable window, and the request is then left unfilled.
    if (auto* watch = dynamic_cast<IMarketWatchView*>(CUtility::GetVisibleMarketWatch())) watch->FillOrderFromRow(order);
}
