/*
 * Carries the colours, grids, labels and edits common to the order status views. The constructor
 * settles m_Colours first, and the painting, the label colours and the new grids then draw on it.
 * A derived window makes its grids through MakeGrid and its edits through MakeEdit, and reaches a
 * grid later by its id. ApplyColours has to run after m_Colours changes, since existing grids and
 * tabs were given their colours earlier.
 */
#include "orderstatus/statusview.h"

#include <cstring>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "controls/windowgrid.h"
#include "orderentry/otinitiator.h"
#include "orderstatus/statusframe.h"
#include "platform/dc.h"
#include "session/appsession.h"

// The vector gets one slot more than there are grids, so that an id indexes it directly; slot 0
// stays empty. The table is a pointer to member, which lets each window type name its own colour
// table in the session.
COrderStatusView::COrderStatusView(int type, const char* title, const COLOR_ORDSTAT& fallback,
                                   std::vector<COLOR_ORDSTAT> SESSION_COLOUR_TABLES::*table, UINT grids,
                                   int statusLabel)
    : CMDIChildView(type, 2, 4), m_Colours(fallback), m_nType(type), m_nStatusLabel(statusLabel), m_Grids(grids + 1) {
    if (SessionExists()) m_Colours = ostatus::ColoursOf(gApp.m_ColourArrays.*table, fallback);
    SetTabColours(m_Colours.c[0], m_Colours.c[1]);
    SetTitle(title);
}

// Defined here, where CGridCtrl is complete: the header only declares it, and the unique_ptrs in
// m_Grids need the full type to delete their grids.
COrderStatusView::~COrderStatusView() = default;

COLORREF* COrderStatusView::GetColourBlock(int kind, size_t* bytes) {
    return kind == m_nType ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

// Null for id 0, for an id past the last grid and for a grid not made yet, so callers have to test
// the result.
CGridCtrl* COrderStatusView::Grid(UINT id) const { return id >= 1 && id < m_Grids.size() ? m_Grids[id].get() : nullptr; }

std::string COrderStatusView::StatusText() const {
    CWidgetWnd* l = GetLabel(m_nStatusLabel);
    return l != nullptr ? l->GetWindowTextString() : std::string();
}

void COrderStatusView::OnPaint() {
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    dc.FillSolidRect(r, m_Colours.c[0]);
}

HBRUSH COrderStatusView::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    if (dc == nullptr || wnd == nullptr || nCtlColor != CTLCOLOR_STATIC || !wnd->IsWindowEnabled())
        return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    return ostatus::LabelColours(dc, wnd == GetLabel(m_nStatusLabel), m_Colours, m_pBrush);
}

CGridCtrl* COrderStatusView::MakeGrid(UINT id, const RECT& place, DWORD style, int rows, int columns, UINT options) {
    if (id < 1 || id >= m_Grids.size()) return nullptr;
    // Assigning to the slot deletes a grid made earlier under the same id, and pointers to that
    // one are then dead.
    m_Grids[id] = CreateWindowGrid(this, id, place, style, rows, columns, options, &m_GridFont, m_Colours.c[1],
                                   m_Colours.c[0]);
    CGridCtrl* g = m_Grids[id].get();
    if (g == nullptr || g->GetSafeHwnd() == nullptr) return nullptr;
    g->SetNotifyKeyDown(1);
    g->SetNotifyRButtonDown(1);
    g->SetNotifyToolTip(1);
    return g;
}

void COrderStatusView::ApplyColours() {
    for (UINT id = 1; id < m_Grids.size(); ++id) {
        CGridCtrl* g = Grid(id);
        if (g == nullptr) continue;
        g->SetTextColor(m_Colours.c[1]);
        g->SetBkColor(m_Colours.c[0]);
        g->SetMarkColors(m_Colours.c[1], m_Colours.c[0], 0);
        g->Invalidate();
    }
    SetTabColours(m_Colours.c[0], m_Colours.c[1]);
    Invalidate();
}

ORDER_ACTION_REQUEST COrderStatusView::OpenRequest(LPARAM lParam) {
    ORDER_ACTION_REQUEST request{};
    const void* data = nullptr;
    if (lParam != 0 && SessionExists()) {
        // The request is copied out while the message is locked, so the returned value does not
        // depend on the message after its release. The release follows whether or not the lock
        // succeeded.
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) std::memcpy(&request, data, sizeof request);
        gApp.m_Utility.ReleaseMessage(lParam, 1);
    }
    return request;
}

CGEdit* COrderStatusView::MakeEdit(int slot, const RECT& rect, const char* text, DWORD style, int mode) {
    GEDIT_CREATE c;
    c.text = text;
    c.style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | style;
    c.rect = rect;
    c.parent = this;
    c.id = static_cast<UINT>(slot);
    c.inputMode = mode;
    c.keyNotify = 1;
    c.listSubMode = -1;
    if (!CreateEdit(c)) return nullptr;
    // CreateEdit reports only success, so the control is fetched back from its slot; the cast
    // gives null if the slot holds another kind of control.
    auto* edit = dynamic_cast<CGEdit*>(GetControl(slot));
    if (edit == nullptr) return nullptr;
    if (QFont* font = SessionExists() ? gApp.m_pFont[2] : nullptr) edit->SetFont(*font);
    return edit;
}
