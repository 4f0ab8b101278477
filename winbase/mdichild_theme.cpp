// A child frame's share of the themes: capturing its layout block and applying a stored one.
#include <cstring>

#include "platform/sysmetrics.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"
#include "winbase/position.h"
#include "winbase/themelayout.h"

namespace {

// A toolbar that is absent or not yet created counts as not visible, so its height is included in
// the hidden bars.
bool ToolbarVisible() {
    IMainToolbar* toolbar = CAppRegistry::GetMainToolbar();
    return toolbar != nullptr && toolbar->Exists() && toolbar->IsVisible();
}

}  // namespace

int CMDIChild::HiddenBarsHeight() {
    int h = 0;
    if (!ToolbarVisible()) h += gApp.GetToolbarHeight();
    if (!gApp.m_bMenuShown) h += GetSystemMetrics(SM_CYMENU);
    return h;
}

// Measures the live frame, so its caption may be taken off and put back on the way. The rectangle
// must be read between those two steps.
int CMDIChild::CaptureThemeLayout() {
    if (m_nThemeId == -1 || m_pView == nullptr) return 0;
    const bool messageWindow = m_pView->GetWindowType() == WT_MESSAGE_WINDOW;
    const int hadCaption = HasCaption();
    if (!messageWindow) {
        // States 2 and 3 are kept as they are; only 0 and 1 follow the caption the frame has now.
        if (m_Layout.cCaptionState != 2 && m_Layout.cCaptionState != 3) m_Layout.cCaptionState = hadCaption ? 1 : 0;
        // Measured without its caption, as it is applied.
        if (hadCaption) {
            const uint8_t kept = m_Layout.cCaptionState;
            // The block holds 1 just for the call and gets its own value back afterwards, so the
            // toggle does not decide which state is stored.
            m_Layout.cCaptionState = 1;
            m_pView->ToggleFrameCaption(0);
            m_Layout.cCaptionState = kept;
        }
    }
    RECT r{};
    GetWindowRect(&r);
    if (!messageWindow) {
        // Stored as if toolbar and menu were both showing. With a hidden toolbar of height 30, a
        // top of 100 is stored as 130; applying takes off whatever is hidden at that time.
        const int bars = HiddenBarsHeight();
        r.top += bars;
        r.bottom += bars;
    }
    m_Layout.rcWindow = r;
    if (m_Layout.cTabState != 2 && m_Layout.cTabState != 3) m_Layout.cTabState = AreTabsVisible() ? 1 : 0;
    m_strLayoutTitle = GetWindowTextString();
    const int selected = GetSelectedTab();
    // 255 stands for no selected tab, and applying the block then leaves the selection alone.
    m_Layout.cSelectedTab = selected < 0 ? 255 : static_cast<uint8_t>(selected);
    // Decided by the stored state, not by hadCaption: a frame in state 3 that had no caption at
    // the start gets one here as well.
    if (!messageWindow && (m_Layout.cCaptionState == 1 || m_Layout.cCaptionState == 3) && !HasCaption()) {
        const uint8_t kept = m_Layout.cCaptionState;
        m_Layout.cCaptionState = 1;
        m_pView->ToggleFrameCaption(0);
        m_Layout.cCaptionState = kept;
    }
    return 1;
}

// Works on the block in place, so a second call would scale the rectangle again. Applying a theme
// calls it only for a block passed in, not for the frame's own.
void CMDIChild::ScaleThemeRectangle() {
    if (m_pView == nullptr) return;
    m_Layout.rcWindow =
        themelayout::ScaleRect(m_pView->GetWindowType(), m_Layout.rcWindow, gApp.m_fThemeXFactor, gApp.m_fThemeYFactor);
}

// Collects the screen, application and main frame measures that FitRect decides from, and lets it
// correct the block's rectangle in place. Without a main frame the reference rectangle stays
// empty.
void CMDIChild::FitThemeRectangle() {
    if (m_pView == nullptr) return;
    const int type = m_pView->GetWindowType();
    themelayout::FIT_INPUT in;
    in.sw = GetSystemMetrics(SM_CXSCREEN);
    in.sh = GetSystemMetrics(SM_CYSCREEN);
    in.xf = gApp.m_fXFactor;
    in.yf = gApp.m_fYFactor;
    in.cap = GetSystemMetrics(SM_CYCAPTION);
    in.standardView = gApp.m_nStandardView;
    in.previousView = gApp.m_nPreviousView;
    in.resetView = gApp.m_nResetView;
    in.layoutReset = gApp.m_bUserDbRestored != 0;
    in.entry = CUtility::FindWindowSlot(type, m_pView);
    in.savedMarketWatch = gApp.m_rcMarketWatch;
    in.savedAssetWindow = gApp.m_rcAssetWindow;
    in.savedOptionChain = gApp.m_rcOptionChain;
    POINT origin{0, 0};
    ClientToScreen(&origin);
    in.frameClientTop = origin.y;
    // The reference: the main frame's client area at the MDI area's place on the screen.
    RECT reference{};
    if (auto* main = dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame)) {
        main->GetWindowRect(&in.mainWindow);
        RECT client{};
        main->GetClientRect(&client);
        POINT at{0, 0};
        // The MDI area's origin is used when the frame has a parent; otherwise the main frame's
        // own client origin takes its place.
        if (CWidgetWnd* mdi = GetParent()) mdi->ClientToScreen(&at);
        else main->ClientToScreen(&at);
        reference = RECT{client.left + at.x, client.top + at.y, client.right + at.x, client.bottom + at.y};
        in.mainClient = reference;
        if (type == WT_MESSAGE_WINDOW) reference = RECT{reference.left + at.x, reference.top + at.y, reference.right + at.x, reference.bottom + at.y};
    }
    themelayout::FitRect(type, in, reference, &m_Layout.rcWindow);
}

// The order matters: the rectangle is settled first, then caption and tab strip are brought to the
// state it was measured in, then the frame is moved. Z-order, tab selection and title follow.
void CMDIChild::ApplyThemeLayout(const uint8_t* block, size_t size) {
    if (m_nThemeId == -1 || m_pView == nullptr) return;
    if (block != nullptr) {
        if (size < sizeof(LAYOUT_BLOCK)) return;  // a cut record changes nothing
        std::memcpy(&m_Layout, block, sizeof(LAYOUT_BLOCK));
        const char* title = reinterpret_cast<const char*>(block + sizeof(LAYOUT_BLOCK));
        const size_t left = size - sizeof(LAYOUT_BLOCK);
        // The title is read no further than the bytes available, even when its NUL is missing. A
        // record of exactly 60 bytes gives an empty title.
        m_strLayoutTitle.assign(title, strnlen(title, left));
        ScaleThemeRectangle();
    }
    FitThemeRectangle();
    const bool messageWindow = m_pView->GetWindowType() == WT_MESSAGE_WINDOW;
    // A copy is converted to the parent's coordinates and moved up by the hidden bars; the block
    // itself keeps screen coordinates with the bars counted in.
    RECT r = m_Layout.rcWindow;
    if (CWidgetWnd* parent = GetParent()) parent->ScreenToClient(&r);
    if (!messageWindow) {
        const int bars = HiddenBarsHeight();
        r.top -= bars;
        r.bottom -= bars;
    }
    // The stored rectangle was measured without a caption, so the caption comes off before the
    // move. ApplyCaptionState runs after it, once the frame has its size.
    if (HasCaption()) {
        const uint8_t kept = m_Layout.cCaptionState;
        m_Layout.cCaptionState = 1;
        m_pView->ToggleFrameCaption(0);
        m_Layout.cCaptionState = kept;
    }
    // The tab strip first: showing or hiding it resizes the frame, and the stored rectangle
    // already holds the strip as it was captured.
    if (m_Layout.cTabState == 1 || m_Layout.cTabState == 3) ShowTabs();
    else HideTabs(0);
    MoveWindow(&r);
    if (messageWindow) CPosition().Arrange(WT_MESSAGE_WINDOW);
    else m_pView->ApplyCaptionState();
    // 255 means the block names no level, and the frame's place in the z-order is then left as it
    // is.
    if (m_Layout.cZOrderLevel != 255) gApp.InsertWindowZOrder(this, m_Layout.cZOrderLevel);
    if (m_Layout.cSelectedTab != 255) SetSelectedTab(m_Layout.cSelectedTab);
    SetWindowText(m_strLayoutTitle);
}
