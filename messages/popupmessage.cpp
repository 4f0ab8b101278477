/*
 * Drives a popup notice with two timers and one height counter. Show and UpdateText store the text
 * and can start the grow timer; its ticks raise m_nGrown up to the height of m_rcTarget, then hand
 * over to the display timer, whose tick calls Hide. Hide sets the counter back to 0, which lets
 * the window grow again later. The mouse handlers that close the popup stop both timers first,
 * because a remaining grow tick would show it again.
 */
#include "messages/popupmessage.h"

#include "platform/dc.h"
#include "platform/keys.h"
#include "session/appsession.h"

namespace {

constexpr int kCloseStripHeight = 12;
const char* const kCloseText = "Close";

// The main frame owns the popup, so that it lies over the main window.
CWidgetWnd* MainFrameWindow() {
    return SessionExists() ? dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame) : nullptr;
}

int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

CPopupMessage::CPopupMessage() = default;

CPopupMessage::~CPopupMessage() {
    // The window goes first, so that no paint can select m_pFont after it is deleted.
    if (GetSafeHwnd() != nullptr) DestroyWindow();
    if (m_bOwnFont) delete m_pFont;
}

int CPopupMessage::Show(const std::string& text, const RECT& rect, int displayMs, const COLORREF* textColour,
                        const COLORREF* backColour, CFont* font, int stepMs) {
    if (GetSafeHwnd() == nullptr &&
        !CreateEx(0, "", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, RECT{0, 0, 0, 0}, MainFrameWindow()))
        return 0;
    // Only a font made here is deleted when another replaces it. The caller's font must outlive
    // its use: later calls that pass null go on using it.
    if (font != nullptr) {
        if (m_bOwnFont) delete m_pFont;
        m_pFont = font;
        m_bOwnFont = 0;
    } else if (m_pFont == nullptr) {
        // The height below comes from 8 * 96 / 72 = 10.67, rounded to 11; the minus sign asks for
        // character height rather than cell height.
        auto* own = new CFont();
        // 8 points at the screen's 96 pixels per inch, bold.
        own->CreateFont(-11, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        m_pFont = own;
        m_bOwnFont = 1;
    }
    m_strText = text;
    m_rcTarget = rect;
    m_nStepMs = stepMs;
    m_nDisplayMs = displayMs;
    SetColours(textColour, backColour);
    SetTimer(kGrowTimer, static_cast<UINT>(m_nStepMs));
    return 0;
}

std::string CPopupMessage::UpdateText(const std::string& text, int displayMs, const COLORREF* textColour,
                                      const COLORREF* backColour) {
    std::string previous = m_strText;
    m_strText = text;
    // A changed time takes effect through the grow timer: at full height its next tick skips
    // growing and restarts the display timer with the new m_nDisplayMs.
    if (displayMs != 0 && displayMs != m_nDisplayMs) SetTimer(kGrowTimer, static_cast<UINT>(m_nStepMs));
    m_nDisplayMs = displayMs;
    SetColours(textColour, backColour);
    if (GetSafeHwnd() == nullptr) return previous;
    Invalidate();
    if (!IsWindowVisible()) SetTimer(kGrowTimer, static_cast<UINT>(m_nStepMs));
    return previous;
}

void CPopupMessage::SetColours(const COLORREF* textColour, const COLORREF* backColour) {
    if (textColour != nullptr && backColour != nullptr) {
        m_crText = *textColour;
        m_crBack = *backColour;
        m_bUseColours = 1;
    } else {
        m_bUseColours = 0;
    }
}

void CPopupMessage::OnTimer(UINT id) {
    if (id == kGrowTimer) {
        // With a target height of 60, ticks 1 to 60 set heights 1 to 60, and tick 61 ends the
        // growing.
        if (m_nGrown < Height(m_rcTarget)) {
            // Step n shows n pixels, so the last step shows the full height.
            ++m_nGrown;
            SetWindowPos(HWND_TOPMOST, m_rcTarget.left, m_rcTarget.top, m_rcTarget.right - m_rcTarget.left, m_nGrown,
                         SWP_SHOWWINDOW | SWP_NOACTIVATE);
            return;
        }
        KillTimer(kGrowTimer);
        if (m_nDisplayMs != 0) SetTimer(kDisplayTimer, static_cast<UINT>(m_nDisplayMs));
        return;
    }
    if (id == kDisplayTimer) {
        KillTimer(kDisplayTimer);
        Hide();
    }
}

void CPopupMessage::Hide() {
    ShowWindow(SW_HIDE);
    m_nGrown = 0;
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Measured with the font that OnPaint uses, so the click area follows the drawn word: a right edge
// of 200 and a text 30 wide give x from 170 up to 199.
RECT CPopupMessage::GetCloseMarkRect() const {
    RECT client{};
    GetClientRect(&client);
    CDC measure;
    if (m_pFont != nullptr) measure.SelectObject(m_pFont);
    const CSize size = measure.GetTextExtent(kCloseText);
    return RECT{client.right - size.cx, client.top, client.right, client.top + size.cy};
}

void CPopupMessage::OnPaint() {
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    if (m_bUseColours) {
        dc.SetTextColor(m_crText);
        dc.SetBkColor(m_crBack);
        dc.FillSolidRect(client, m_crBack);
    } else {
        dc.FillSolidRect(client, RGB(255, 255, 255));
    }
    CFont* old = m_pFont != nullptr ? dc.SelectObject(m_pFont) : nullptr;
    RECT strip{client.left, client.top, client.right, client.top + kCloseStripHeight};
    dc.DrawText(kCloseText, &strip, DT_RIGHT | DT_SINGLELINE);
    RECT body = client;
    body.top += Height(client) / 4;
    dc.DrawText(m_strText, &body, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    if (old != nullptr) dc.SelectObject(old);
}

void CPopupMessage::OnLButtonDown(UINT flags, CPoint point) {
    // Ctrl and Shift held: the window is dragged, as by its caption.
    if ((flags & MK_CONTROL) && (flags & MK_SHIFT)) {
        m_bDragging = true;
        m_dragFrom = point;
        SetCapture();
        return;
    }
    const RECT mark = GetCloseMarkRect();
    if (point.x >= mark.left && point.x < mark.right && point.y >= mark.top && point.y < mark.bottom) {
        KillTimer(kGrowTimer);
        KillTimer(kDisplayTimer);
        Hide();
    }
    Default();
}

void CPopupMessage::OnMouseMove(UINT flags, CPoint point) {
    if (m_bDragging) {
        RECT r{};
        GetWindowRect(&r);
        // Both points are in client coordinates and the window follows the pointer: going from
        // (10, 10) to (15, 10) moves it 5 right, which puts the pointer at (10, 10) again.
        // m_dragFrom must therefore stay unchanged during the drag.
        const int dx = point.x - m_dragFrom.x;
        const int dy = point.y - m_dragFrom.y;
        MoveWindow(r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top);
        return;
    }
    CWidgetWnd::OnMouseMove(flags, point);
}

void CPopupMessage::OnLButtonUp(UINT flags, CPoint point) {
    if (m_bDragging) {
        m_bDragging = false;
        ReleaseCapture();
        return;
    }
    CWidgetWnd::OnLButtonUp(flags, point);
}

void CPopupMessage::OnLButtonDblClk(UINT, CPoint) {
    KillTimer(kGrowTimer);
    KillTimer(kDisplayTimer);
    Hide();
    Default();
}

void CPopupMessage::OnRButtonDown(UINT, CPoint) {
    KillTimer(kGrowTimer);
    KillTimer(kDisplayTimer);
    Hide();
    Default();
}

LRESULT CPopupMessage::OnNcHitTest(CPoint screenPoint) {
    const LRESULT hit = CWidgetWnd::OnNcHitTest(screenPoint);
    // HTCAPTION lets Windows do the dragging; GetKeyState is negative while a key is down.
    if (hit == HTCLIENT && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) < 0) return HTCAPTION;
    return hit;
}

void CPopupMessage::OnClose() {}
