/*
 * Works out where the tickers, the message strip and the full message window belong in the main
 * window, and moves their frames there. The Place functions are plain arithmetic on the sizes
 * passed in, while Arrange collects the live sizes and visibility, calls the matching one and
 * moves one window type per call. In these rectangles client.right serves as a width, to which
 * client.left is added.
 */
#include "winbase/position.h"

#include "platform/sysmetrics.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"
#include "winbase/shellmetrics.h"

// With a screen height of 1080, a caption of 23, a toolbar of 28, a menu of 20 and no tickers,
// 1021 is available and 973 remains. Only whole rows are counted, so the list can end above the
// frame's bottom. If nothing remains, both rows and frame height are 0.
CPosition::FULL_MESSAGE_PLACE CPosition::PlaceFullMessage(int screenHeight, int captionHeight, int toolbarHeight,
                                                          int menuHeight, int visibleTickers, const RECT& client) {
    FULL_MESSAGE_PLACE place{};
    const int available = screenHeight - captionHeight - 36;
    const int top = kTickerHeight * visibleTickers;
    const int height = available - (toolbarHeight + menuHeight + top);
    place.rows = height > 0 ? height / kFullMessageRowHeight : 0;
    place.frame = RECT{client.left, top, client.left + client.right, top + (height > 0 ? height : 0)};
    // The cast drops the fraction: a client.right of 1000 gives 965.5 and so a list 965 wide.
    const int listWidth = static_cast<int>(static_cast<double>(client.right) - 34.5);
    place.list = RECT{0, 0, listWidth, place.rows * kFullMessageRowHeight};
    return place;
}

RECT CPosition::PlaceTicker(int type, bool coTickerVisible, const RECT& client) {
    // Only WT_CM_TICKER ever moves down, by one ticker height, when the flag is set. Any other
    // type sits at the top whatever the flag says.
    const int y = type == WT_CM_TICKER && coTickerVisible ? kTickerHeight : 0;
    return RECT{client.left, y, client.left + client.right, y + kTickerHeight};
}

// With a bottom of 700, a layout height of 36 and a toolbar of 28, the strip runs from 636 to 672.
RECT CPosition::PlaceMessageWindow(int layoutHeight, int toolbarHeight, const RECT& client) {
    const int y = client.bottom - layoutHeight - toolbarHeight;
    return RECT{client.left, y, client.left + client.right, y + layoutHeight};
}

// ---- the windows ----

namespace {

CMDIChildView* ViewOf(int type, int slot) { return dynamic_cast<CMDIChildView*>(gApp.GetWindow(type, slot)); }

CMDIChild* FrameOf(int type, int slot) {
    CMDIChildView* view = ViewOf(type, slot);
    return view ? view->GetFrame() : nullptr;
}

bool MainFrameReady() {
    // Checked from left to right: the session before gApp is read, and the pointer before its
    // handle is taken.
    return SessionExists() && gApp.m_pMainFrame != nullptr && IsWindow(gApp.m_pMainFrame->GetSafeHwnd());
}

int ToolbarHeightWhenDocked(CPosition& position) {
    if (!position.IsToolbarDocked()) return 0;
    // Not null here, because IsToolbarDocked has just tested the same pointer.
    IMainToolbar* toolbar = CAppRegistry::GetMainToolbar();
    const RECT r = toolbar->GetWindowRect();
    return (r.bottom - r.top) - 2;
}

void Move(CMDIChild* frame, const RECT& r) {
    frame->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

}  // namespace

// Takes 0 for WT_CM_TICKER and 1 for WT_FO_TICKER, and looks only at slot 0. A view without a
// frame is judged by its own visibility.
BOOL CPosition::IsTickerVisible(int which) {
    if (which != 0 && which != 1) return FALSE;
    CMDIChildView* view = ViewOf(which == 0 ? WT_CM_TICKER : WT_FO_TICKER, 0);
    return view != nullptr && view->IsFrameVisible() ? TRUE : FALSE;
}

BOOL CPosition::IsToolbarDocked() {
    IMainToolbar* toolbar = CAppRegistry::GetMainToolbar();
    return toolbar != nullptr && toolbar->Exists() && toolbar->IsVisible() && !toolbar->IsFloating() ? TRUE : FALSE;
}

BOOL CPosition::IsMenuShown() { return SessionExists() && gApp.m_bMenuShown ? TRUE : FALSE; }

// Does nothing until the main frame has a window. Moving one ticker does not move the other, so a
// change in WT_FO_TICKER's visibility needs a call for WT_CM_TICKER as well.
void CPosition::Arrange(int type) {
    if (!MainFrameReady()) return;
    const RECT client = GetMainClientRect();
    switch (type) {
    case WT_CM_TICKER:
        if (IsTickerVisible(0)) Move(FrameOf(WT_CM_TICKER, 0), PlaceTicker(WT_CM_TICKER, IsTickerVisible(1), client));
        break;
    case WT_FO_TICKER:
        if (IsTickerVisible(1)) Move(FrameOf(WT_FO_TICKER, 0), PlaceTicker(WT_FO_TICKER, true, client));
        break;
    case WT_MESSAGE_WINDOW: {
        const int index = gApp.m_nMessageWindowIndex;
        CMDIChildView* view = ViewOf(WT_MESSAGE_WINDOW, index);
        if (view == nullptr || view->GetFrame() == nullptr || !view->IsWindowVisible()) break;
        const int height = gApp.GetWindowLayoutHeight(WT_MESSAGE_WINDOW, index);
        // The frame's client area holds the docked toolbar's band as well as the MDI area the
        // strip lives in (the rectangle above): the band's height goes back on before it is taken
        // off again, so the strip ends at the MDI area's bottom wherever the toolbar docks.
        const int toolbar = ToolbarHeightWhenDocked(*this);
        RECT frameClient = client;
        // If the client bottom is 672 and the toolbar 28, this gives 700, and PlaceMessageWindow
        // takes the 28 off again to end the strip at 672.
        frameClient.bottom += toolbar;
        const RECT place = PlaceMessageWindow(height, toolbar, frameClient);
        // The strip is as high as the Message Window command chose (36 or 196) and as wide as the
        // client area (narrower than the screen by the frame's borders): its size limits, which
        // keep the user from dragging it, follow that size rather than refuse the move.
        CMDIChild* frame = view->GetFrame();
        // The limits must be in force before the move below. A height of 0 leaves the previous
        // ones alone.
        if (height > 0) {
            frame->Layout().nMinTrackHeight = frame->Layout().nMaxTrackHeight = height;
            frame->Layout().nMinTrackWidth = frame->Layout().nMaxTrackWidth = place.right - place.left;
            frame->ApplySizeLimits();
        }
        Move(frame, place);
        break;
    }
    case WT_FULL_MESSAGE: {
        CMDIChildView* view = ViewOf(WT_FULL_MESSAGE, 0);
        // Placed only while the view is still hidden, and only once a WT_FO_TICKER view exists; an
        // already visible window keeps its place.
        if (view == nullptr || view->GetFrame() == nullptr || view->IsWindowVisible() || ViewOf(WT_FO_TICKER, 0) == nullptr)
            break;
        const int tickers = (IsTickerVisible(0) ? 1 : 0) + (IsTickerVisible(1) ? 1 : 0);
        const FULL_MESSAGE_PLACE place =
            PlaceFullMessage(GetSystemMetrics(SM_CYSCREEN), GetSystemMetrics(SM_CYCAPTION), ToolbarHeightWhenDocked(*this),
                             IsMenuShown() ? GetSystemMetrics(SM_CYMENU) : 0, tickers, client);
        gApp.m_nFullMessageRows = place.rows;
        Move(view->GetFrame(), place.frame);
        // The list rectangle starts at (0, 0), unlike the frame's, which includes the tickers'
        // offset.
        if (IFullMessageList* list = dynamic_cast<IFullMessageList*>(view)) list->MoveMessageList(place.list);
        break;
    }
    default: break;
    }
}
