/*
 * Draws the tab strip by hand, keeps a pair of colour pointers per tab position, and reorders tabs
 * by dragging. The colours sit in a map keyed by position, so code that moves or deletes tabs has
 * to move the entries too. A drag passes through the mouse handlers in order: the press starts
 * hover tracking, the hover begins the drag, moves update the marker's place and the release calls
 * MoveTab. Painting reads the drag state and the selection, so the handlers invalidate the control
 * when they change these.
 */
#include "controls/zptabctrl.h"

#include <cstring>
#include <optional>
#include <string>

#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/sysmetrics.h"

CZPTabCtrl::~CZPTabCtrl() = default;

// A second call for the same tab replaces both pointers. A null pointer makes that colour fall
// back to white for the background or black for the text.
void CZPTabCtrl::SetTabColor(int tab, const COLORREF* background, const COLORREF* text) {
    m_colors[tab] = ZPTABCOLOR{background, text};
}

COLORREF CZPTabCtrl::SelectedBackground(int tab) const {
    const auto it = m_colors.find(tab);
    return it != m_colors.end() && it->second.background ? *it->second.background : RGB(255, 255, 255);
}

COLORREF CZPTabCtrl::SelectedText(int tab) const {
    const auto it = m_colors.find(tab);
    return it != m_colors.end() && it->second.text ? *it->second.text : RGB(0, 0, 0);
}

int CZPTabCtrl::TabAt(POINT point) const {
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        RECT r{};
        if (GetItemRect(i, &r) && CRect(r).PtInRect(point)) return i;
    }
    return -1;
}

// The contents change places while the selected index stays where it is, which is why OnLButtonUp
// selects the drop position afterwards.
void CZPTabCtrl::SwapTabs(int a, int b) {
    // Both items are read before either is written. The texts pass through 50-byte buffers, so a
    // tab's text has to fit in 49 characters and a zero to survive a move whole.
    char textA[50] = {}, textB[50] = {};
    TCITEM ia{TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM, 0, 0, textA, sizeof(textA), 0, 0};
    TCITEM ib{TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM, 0, 0, textB, sizeof(textB), 0, 0};
    GetItem(a, &ia);
    GetItem(b, &ib);
    SetItem(a, &ib);
    SetItem(b, &ia);
    // A position whose partner has no colours keeps its own.
    std::optional<ZPTABCOLOR> ca, cb;
    // Both entries are copied out first, because writing one would otherwise overwrite the other
    // before it is read.
    if (auto it = m_colors.find(a); it != m_colors.end()) ca = it->second;
    if (auto it = m_colors.find(b); it != m_colors.end()) cb = it->second;
    if (ca) m_colors[b] = *ca;
    if (cb) m_colors[a] = *cb;
}

void CZPTabCtrl::MoveTab(int s, int t) {
    const int count = GetItemCount();
    // Valid positions are 0 to count - 1. The check also refuses -1, which TabAt returns for a
    // point outside the tabs.
    if (s == t || s < 0 || t < 0 || s == count || t == count || s > count || t > count) return;
    if (s < t) {
        // Swapping neighbours shifts the tabs in between instead of exchanging the two ends:
        // moving 0 to 2 in A B C gives B A C, then B C A.
        for (int i = s; i < t; ++i) SwapTabs(i, i + 1);
    } else {
        for (int i = s; i > t; --i) SwapTabs(i, i - 1);
    }
}

BOOL CZPTabCtrl::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == TCM_DELETEITEM) {
        // The colours follow their tabs.
        const int d = static_cast<int>(wParam);
        // Taken before the deletion, so it still includes the tab that goes. With four coloured
        // tabs and tab 1 deleted, entries 2 and 3 move to 1 and 2, and entry 3 is erased.
        const int count = GetItemCount();
        int i = d;
        for (; i < count - 1; ++i) {
            if (auto next = m_colors.find(i + 1); next != m_colors.end()) m_colors[i] = next->second;
        }
        m_colors.erase(i);
        // Called directly, because returning TRUE ends the handling here and the control would
        // otherwise never delete the tab.
        CTabCtrl::DefWindowProc(msg, wParam, lParam);
        if (result) *result = TRUE;
        return TRUE;
    }
    return CTabCtrl::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CZPTabCtrl::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (msg == WM_NOTIFY && hdr != nullptr && hdr->code == TCN_SELCHANGE) {
        // Consumed here: the parent does not hear of it.
        Invalidate(TRUE);
        if (result) *result = 0;
        return TRUE;
    }
    return CTabCtrl::OnChildNotify(msg, wParam, lParam, result);
}

void CZPTabCtrl::OnLButtonDown(UINT flags, CPoint point) {
    // Holding the button for a second on the selected tab starts a drag.
    TrackMouseEvent(TME_HOVER, 1000);
    CTabCtrl::OnLButtonDown(flags, point);
}

void CZPTabCtrl::OnMouseHover(UINT flags, CPoint point) {
    if (!m_dragEnabled) return;
    const int selected = GetCurSel();
    // A drag needs the button still down and the pointer on the selected tab. A hover during a
    // running drag is ignored, so the source tab stays the same.
    if (m_dragging || !(flags & MK_LBUTTON) || selected < 0 || TabAt(point) != selected) return;
    m_dragging = 1;
    m_dragSource = selected;
    SetCursor(LoadCursor(nullptr, IDC_UPARROW));
    // Stored already here so that the first repaint can place the marker before the mouse moves
    // again.
    m_dragPoint = point;
    Invalidate(TRUE);
}

void CZPTabCtrl::OnMouseMove(UINT flags, CPoint point) {
    if (m_dragging && (flags & MK_LBUTTON)) {
        m_dragPoint = point;
        Invalidate(TRUE);
    }
    CTabCtrl::OnMouseMove(flags, point);
}

void CZPTabCtrl::OnLButtonUp(UINT flags, CPoint point) {
    if (m_dragging) {
        m_dragging = 0;
        m_dropTarget = TabAt(point);
        MoveTab(m_dragSource, m_dropTarget);
        // A release outside the tabs leaves both the order and the selection alone, but the drag
        // still ends.
        if (m_dropTarget >= 0) SetCurSel(m_dropTarget);
        Invalidate(TRUE);
    }
    CTabCtrl::OnLButtonUp(flags, point);
}

// The fill colour is whatever brush the caller has selected into the DC: Polygon uses it
// implicitly, and FillRect gets it through GetCurrentBrush.
void CZPTabCtrl::DrawShape(CDC& dc, int tab, RECT r, bool border) {
    if (m_tabStyle == 1) {
        // The slanted shape reaches 10 pixels beyond each side, so the first tab starts 7 further
        // right to make room for its left slant.
        if (tab == 0) r.left += 7;
        const POINT shape[4] = {{r.left - 10, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right + 10, r.top}};
        // The null pen keeps Polygon from drawing an outline; three edges are then drawn singly in
        // their own colours, and the top stays open.
        CPen none(PS_NULL, 0, 0);
        CPen* oldPen = dc.SelectObject(&none);
        dc.Polygon(shape, 4);
        CPen black(PS_SOLID, 1, RGB(0, 0, 0));
        CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        dc.SelectObject(&black);
        dc.MoveTo(r.left - 10, r.top);
        dc.LineTo(r.left, r.bottom - 1);
        dc.SelectObject(&shadow);
        dc.LineTo(r.right, r.bottom - 1);
        dc.SelectObject(&black);
        dc.LineTo(r.right + 10, r.top - 1);
        // The old pen goes back before the local pens are destroyed, since a GDI object should not
        // be deleted while selected.
        dc.SelectObject(oldPen);
        return;
    }
    const RECT grown{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
    // Growing by 2 lets the selected tab's fill cover the grey border that the first pass drew
    // around it.
    dc.FillRect(&grown, dc.GetCurrentBrush());
    if (!border) return;
    CPen grey(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    CPen* oldPen = dc.SelectObject(&grey);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left, r.bottom);
    dc.SelectObject(oldPen);
}

void CZPTabCtrl::DrawLabel(CDC& dc, int tab, RECT r) {
    char text[50] = {};
    TCITEM item{TCIF_TEXT, 0, 0, text, sizeof(text), 0, 0};
    GetItem(tab, &item);
    RECT at{r.left - 5, r.top - 5, r.right + 5, r.bottom + 5};
    if (m_tabStyle == 1 && tab == 0) {
        at.left += 4;
        at.right += 4;
    }
    dc.SetBkMode(TRANSPARENT);
    // At most 8 bytes of the text are shown, so "Portfolio" appears as "Portfoli".
    dc.DrawText(std::string(text, strnlen(text, 8)), &at, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CZPTabCtrl::DrawTabs(CDC& dc) {
    const int saved = dc.SaveDC();
    LOGFONT lf{};
    if (auto* gui = dynamic_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT))) gui->GetLogFont(&lf);
    lf.lfHeight += 2;
    lf.lfWidth += 4;
    // strncpy fills the rest of the field with zeros, so nothing of the previous face name
    // remains.
    std::strncpy(lf.lfFaceName, "Arial", sizeof(lf.lfFaceName) - 1);
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);

    const int count = GetItemCount();
    CBrush face(GetSysColor(COLOR_BTNFACE));
    // The selected tab is painted here too and then once more after the loop, so that its shape
    // lies above its neighbours.
    for (int i = 0; i < count; ++i) {
        RECT r{};
        if (!GetItemRect(i, &r)) continue;
        dc.SelectObject(&face);
        DrawShape(dc, i, r, true);
        dc.SetTextColor(RGB(0, 0, 0));
        DrawLabel(dc, i, r);
    }
    const int selected = GetCurSel();
    // Objects selected into the DC live until it is restored.
    CBrush back, fill;
    CPen edge;
    RECT r{};
    if (selected >= 0 && GetItemRect(selected, &r)) {
        back.CreateSolidBrush(SelectedBackground(selected));
        dc.SelectObject(&back);
        DrawShape(dc, selected, r, false);
        dc.SetTextColor(SelectedText(selected));
        DrawLabel(dc, selected, r);
    }
    if (m_dragging) {
        const int under = TabAt(m_dragPoint);
        RECT t{};
        if (under >= 0 && GetItemRect(under, &t)) {
            // The marker is a small triangle pointing down from the top centre of the tab under
            // the pointer. For a tab from 10 to 50, cx is 30 and the marker spans 26 to 34.
            const int cx = t.left + (t.right - t.left) / 2;
            const POINT marker[3] = {{cx - 4, t.top}, {cx + 4, t.top}, {cx, t.top + 4}};
            const COLORREF c = under == selected ? RGB(255, 255, 255) : RGB(0, 0, 0);
            fill.CreateSolidBrush(c);
            edge.CreatePen(PS_SOLID, 1, c);
            dc.SelectObject(&fill);
            dc.SelectObject(&edge);
            dc.Polygon(marker, 3);
        }
    }
    dc.RestoreDC(saved);
}
