/*
 * Implements the base behaviour of a view hosted in an MDI child frame: two slot tables of owned
 * child windows (controls and labels), keyboard and mouse routing, and calls passed on to the
 * frame. A child's notification or command arrives in OnNotify or OnCommand, is matched to a slot
 * id, and goes on through virtual hooks such as OnEnterKey, OnSelectKey and OnControlClick, whose
 * base versions end in empty functions for derived views to fill. The frame pointer may be null,
 * so frame calls are guarded and fall back to neutral values. Showing and hiding depend on the
 * layout's cVisibility and on flags in the global gApp, which is touched only after SessionExists.
 */
#include "winbase/mdichildview.h"

#include <QPalette>
#include <QWidget>

#include "core/ctrlnotify.h"
#include "core/utility.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/sysmetrics.h"
#include "winbase/mdichild.h"

namespace {

bool Usable(const CWidgetWnd* wnd) { return wnd != nullptr && wnd->GetSafeHwnd() != nullptr; }

// The order matters: Usable rules out a null pointer or a missing window before the other two
// calls go through the pointer.
bool EnabledAndVisible(const CWidgetWnd* wnd) {
    return Usable(wnd) && wnd->IsWindowEnabled() && wnd->IsWindowVisible();
}

// Tells the record type apart by its code: 0 to 255 and 513 are read as CTRLNOTIFY in OnNotify,
// while other codes stay plain NMHDR notifications for the base class.
bool IsCtrlNotifyCode(UINT code) { return code <= 0xFF || code == 513; }

bool IsAlphanumeric(UINT code) {
    return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
}

}  // namespace

CMDIChildView::CMDIChildView(int windowType, int controlCount, int secondCount)
    : m_pCtlBrush(std::make_unique<CBrush>(RGB(255, 255, 255))),
      m_nWindowType(windowType),
      m_crBackground(GetSysColor(COLOR_BTNFACE)) {
    // A negative count becomes 0, because the sum is cast to size_t for the resize calls and a
    // negative sum would turn into an enormous size. Counts of 3 and -1 give three slots.
    m_nControlCount[0] = controlCount > 0 ? controlCount : 0;
    m_nControlCount[1] = secondCount > 0 ? secondCount : 0;
    // Both tables get the full count and start with null entries; they are not grown afterwards,
    // so a slot at or beyond GetControlCount() is refused by FreeSlot.
    m_Controls.resize(static_cast<size_t>(GetControlCount()));
    m_Labels.resize(static_cast<size_t>(GetControlCount()));
}

CMDIChildView::~CMDIChildView() {
    // Controls and labels go before the view's own window.
    m_Controls.clear();
    m_Labels.clear();
    // The window may already be gone by now, so it is destroyed only while a handle remains.
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL CMDIChildView::CreateView(CWidgetWnd* frame, DWORD style, const RECT& rect) {
    return Create("", style, rect, frame, AFX_IDW_PANE_FIRST);
}

// Has an effect only once the view's widget exists, and a colour passed earlier is not remembered.
// A kind other than kSolid leaves the palette as it was and only turns the automatic fill off.
void CMDIChildView::SetBackgroundBrush(uint8_t kind, COLORREF colour) {
    QWidget* w = GetSafeWidget();
    if (w == nullptr) return;
    if (kind == VIEW_BRUSH::kSolid) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    } else {
        w->setAutoFillBackground(false);
    }
}

// ---- the view operations ----

BOOL CMDIChildView::SetTitle(const std::string& text) {
    m_strTitle = text;
    return 1;
}

void CMDIChildView::SetReturnFocus(int value) {
    // Without a session the value is dropped, since gApp may be used only while one exists.
    if (SessionExists()) gApp.m_bReturnFocus = value;
}

BOOL CMDIChildView::OpenView(WPARAM, LPARAM) {
    ShowWindow(SW_SHOW);
    return 1;
}

BOOL CMDIChildView::FillOrderRequest(ORDER_ACTION_REQUEST*) { return 1; }

void CMDIChildView::SetFrameState() {
    // OnActivatePane maps 2 to ShowChild(0), so a view that keeps this default is not brought up
    // by activation.
    if (m_pFrame) m_pFrame->Layout().cVisibility = 2;
}

// Turns the stored visibility into action: 1 and 3 open the view and show its frame unless the
// view is already visible, 0 and 2 call ShowChild(0), and other values change nothing.
void CMDIChildView::OnActivatePane(int) {
    if (m_pFrame) {
        switch (m_pFrame->Layout().cVisibility) {
        case 1:
        case 3:
            if (!IsWindowVisible()) {
                OpenView(0, 0);
                m_pFrame->ShowChild(1);
            }
            break;
        case 0:
        case 2: m_pFrame->ShowChild(0); break;
        default: break;
        }
        // Comes last because OpenView above may just have shown this view; when another view is
        // the frame's active one, this one must end up hidden.
        if (m_pFrame->GetView() != this) ShowWindow(SW_HIDE);
    }
}

uint16_t CMDIChildView::GetStateBlock(std::vector<uint8_t>* block) {
    // A null block is allowed; a given one is emptied so that its content agrees with the returned
    // length of 0.
    if (block) block->clear();
    return 0;
}

void CMDIChildView::ApplyThemeState(const uint8_t*, size_t) {
    Invalidate();
    if (m_pFrame && m_pFrame->GetView() != this) ShowWindow(SW_HIDE);
}

BOOL CMDIChildView::SaveSettings() { return 1; }
BOOL CMDIChildView::LoadSettings(int) { return 1; }
int CMDIChildView::GetNumericId() { return -1; }
void CMDIChildView::OnFrameScrollBar() {}
// Enter and selection keys go through two hooks: a view that needs the control id or key flags
// overrides this one, and a view that needs only the action overrides OnDefaultAction.
void CMDIChildView::OnEnterKey(UINT, UINT) { OnDefaultAction(); }
void CMDIChildView::OnSelectKey(UINT id) { OnSelectionChange(id); }
void CMDIChildView::OnControlKey(UINT, UINT, UINT) {}
void CMDIChildView::OnDefaultAction() {}
void CMDIChildView::OnSelectionChange(UINT) {}
void CMDIChildView::OnControlClick(UINT, int x, int y) { OnClickAt(x, y); }
void CMDIChildView::OnClickAt(int, int) {}

// Hides the frame and marks the view's window slot free. In state 3 a visible view is left
// entirely alone, while a view that is already hidden has only its slot freed, whatever the state.
void CMDIChildView::HideView() {
    // Without a session the slot is -1, which skips both SetWindowFree calls below.
    const int slot = SessionExists() ? CUtility::FindWindowSlot(m_nWindowType, this) : -1;
    // Read before ShowChild(0), so the focus decision below rests on the state in which the hide
    // began. A view without a frame counts as state 0.
    const uint8_t visibility = m_pFrame ? m_pFrame->Layout().cVisibility : 0;
    if (visibility != 3 && IsWindowVisible()) {
        if (m_pFrame) m_pFrame->ShowChild(0);
        // Focus flags are set only for a frame in state 0 whose GetFocusOnShow is not 1. With an
        // empty focus list m_bReturnFocus is raised; otherwise m_bHeadFrame is raised if the last
        // entry of the list is a visible CMDIChild that takes focus on show.
        if (m_pFrame && m_pFrame->GetFocusOnShow() != 1 && visibility == 0 && SessionExists()) {
            if (gApp.m_FocusList.empty()) {
                gApp.m_bReturnFocus = 1;
            } else if (auto* newest = dynamic_cast<CMDIChild*>(CWidgetWnd::FromHandle(gApp.m_FocusList.back()));
                       newest && newest->GetFocusOnShow() == 1 && newest->IsWindowVisible()) {
                gApp.m_bHeadFrame = 1;
            }
        }
        if (slot >= 0) gApp.SetWindowFree(m_nWindowType, slot, 1);
    } else if (!IsWindowVisible() && slot >= 0) {
        gApp.SetWindowFree(m_nWindowType, slot, 1);
    }
}

// ---- controls ----

bool CMDIChildView::FreeSlot(int slot, const std::vector<ControlPtr>& table) const {
    // The range is tested before the table is indexed. An occupied slot is refused too, so a
    // creation cannot replace, and thereby delete, an existing child.
    return slot >= 0 && slot < static_cast<int>(table.size()) && !table[static_cast<size_t>(slot)];
}

BOOL CMDIChildView::CreateButton(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent,
                                 int slot) {
    if (!FreeSlot(slot, m_Controls)) return 0;
    // The slot number doubles as the child's control id, which is how OnCommand and OnNotify lead
    // back to the slot.
    CWidgetWnd* control = m_ControlFactory.CreateButton(text, style, rect, parent, static_cast<UINT>(slot));
    if (control == nullptr) return 0;
    // From here the table owns the control; it lives until the table is cleared in the destructor.
    m_Controls[static_cast<size_t>(slot)].reset(control);
    return 1;
}

BOOL CMDIChildView::CreateEdit(const GEDIT_CREATE& create) {
    // The slot is taken from the create record's id, so the caller must number edits within the
    // same range as buttons, with which they share m_Controls.
    const int slot = static_cast<int>(create.id);
    if (!FreeSlot(slot, m_Controls)) return 0;
    CWidgetWnd* control = m_ControlFactory.CreateEdit(create);
    if (control == nullptr) return 0;
    m_Controls[static_cast<size_t>(slot)].reset(control);
    return 1;
}

BOOL CMDIChildView::CreateLabel(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, int font,
                                COLORREF textColour, COLORREF backColour, int slot) {
    // Labels have their own table, so label 2 and control 2 can exist side by side.
    if (!FreeSlot(slot, m_Labels)) return 0;
    CWidgetWnd* label = m_ControlFactory.CreateLabel(text, style, rect, parent, font, textColour, backColour,
                                                     static_cast<UINT>(slot));
    if (label == nullptr) return 0;
    m_Labels[static_cast<size_t>(slot)].reset(label);
    return 1;
}

// Gives null both for a slot out of range and for one not yet filled, so callers test a single
// result. FocusNextControl relies on this when it passes -1.
CWidgetWnd* CMDIChildView::GetControl(int slot) const {
    return slot >= 0 && slot < static_cast<int>(m_Controls.size()) ? m_Controls[static_cast<size_t>(slot)].get()
                                                                    : nullptr;
}

CWidgetWnd* CMDIChildView::GetLabel(int slot) const {
    return slot >= 0 && slot < static_cast<int>(m_Labels.size()) ? m_Labels[static_cast<size_t>(slot)].get() : nullptr;
}

void CMDIChildView::SetLabelShown(int slot, const std::string& text, bool shown) {
    CWidgetWnd* label = GetLabel(slot);
    if (label == nullptr) return;
    // The conditional yields a temporary string, and binding it to the const reference keeps it
    // alive to the end of the function.
    const std::string& want = shown ? text : std::string();
    if (label->GetWindowTextString() != want) label->SetWindowText(want);
    // Compares the label's own WS_VISIBLE bit rather than IsWindowVisible, which in Win32 also
    // depends on the parents: under a hidden parent a shown label would otherwise look hidden and
    // be shown again on each call.
    if (((label->GetStyle() & WS_VISIBLE) != 0) != shown) label->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void CMDIChildView::LimitControlText(int slot, int limit) {
    if (CWidgetWnd* c = GetControl(slot); Usable(c)) c->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

namespace {
// Buttons and other controls without the item list interface give null here, so the item functions
// below do nothing for them and return their fallback: -1 for adding, 0 for selecting.
IItemListEdit* ItemEdit(CWidgetWnd* control) { return control ? dynamic_cast<IItemListEdit*>(control) : nullptr; }
}  // namespace

int CMDIChildView::AddEditItem(int slot, const std::string& text, int number) {
    IItemListEdit* edit = ItemEdit(GetControl(slot));
    return edit ? edit->ItemListAdd(text, number) : -1;
}

int CMDIChildView::SelectEditItem(int slot, const std::string& text, int option1, int option2) {
    IItemListEdit* edit = ItemEdit(GetControl(slot));
    return edit ? edit->ItemListSelect(text, option1, option2) : 0;
}

void CMDIChildView::ClearEditItems(int slot) {
    if (IItemListEdit* edit = ItemEdit(GetControl(slot))) edit->ItemListClear();
}

void CMDIChildView::SetEditListWrap(int slot, int flag) {
    if (IItemListEdit* edit = ItemEdit(GetControl(slot))) edit->ItemListWrap(flag);
}

void CMDIChildView::SetEditInputMode(int slot, int mode) {
    if (IItemListEdit* edit = ItemEdit(GetControl(slot))) edit->ItemListInputMode(mode);
}

// Searches in slot order, not by screen position. With four usable controls, Tab from slot 3 finds
// nothing after it and wraps to 0; Shift+Tab from slot 0 finds nothing before it and wraps to 3.
void CMDIChildView::FocusNextControl(UINT id) {
    const int count = static_cast<int>(m_Controls.size());
    if (count == 0) return;
    // If no control carries the id, the id itself serves as the starting slot.
    int start = static_cast<int>(id);
    for (int i = 0; i < count; ++i) {
        if (Usable(GetControl(i)) && GetControl(i)->GetDlgCtrlID() == id) {
            start = i;
            break;
        }
    }
    int chosen = -1;
    // GetKeyState is negative while the key is down, so this branch is the one without Shift.
    if (GetKeyState(VK_SHIFT) >= 0) {
        for (int i = start + 1; i < count && chosen < 0; ++i)
            if (EnabledAndVisible(GetControl(i))) chosen = i;
        // Past the last slot the focus goes round to the first enabled control.
        for (int i = 0; i < count && chosen < 0; ++i)
            if (Usable(GetControl(i)) && GetControl(i)->IsWindowEnabled()) chosen = i;
    } else {
        // The min keeps a start beyond the table from wasting steps: with start 9 and four slots
        // the search begins at slot 3.
        for (int i = std::min(start, count) - 1; i >= 0 && chosen < 0; --i)
            if (EnabledAndVisible(GetControl(i))) chosen = i;
        // The wrap runs down to start itself, so a lone enabled and visible control keeps the
        // focus.
        for (int i = count - 1; i >= start && i >= 0 && chosen < 0; --i)
            if (EnabledAndVisible(GetControl(i))) chosen = i;
        // Reached with -1 only when no control is both enabled and visible; the slot just before
        // start is then tried, provided it has a window.
        if (chosen < 0 && start > 0 && start <= count) chosen = start - 1;
    }
    if (CWidgetWnd* c = GetControl(chosen); Usable(c)) c->SetFocus();
}

// ---- the frame's operations ----

int CMDIChildView::AddFramePane(int switchTo) { return m_pFrame ? m_pFrame->AddPane(switchTo) : 0; }
int CMDIChildView::RemoveFramePane(int paneId, int destroy) { return m_pFrame ? m_pFrame->RemovePane(paneId, destroy) : 0; }
int CMDIChildView::StartFrameTabRename(int index) { return m_pFrame ? m_pFrame->StartTabRename(index) : 0; }
// The getters for a tab, an index or a pane id answer -1 without a frame, because 0 could be a
// real position; the operations and yes/no queries answer 0.
int CMDIChildView::GetFrameClickedTab() const { return m_pFrame ? m_pFrame->GetClickedTab() : -1; }
int CMDIChildView::GetFramePaneIndex() const { return m_pFrame ? m_pFrame->GetSelectedTab() : -1; }
int CMDIChildView::GetFramePaneIdAt(int index) const { return m_pFrame ? m_pFrame->GetPaneIdAt(index) : -1; }
int CMDIChildView::SelectAdjacentFramePane(int direction, int wrap) {
    return m_pFrame ? m_pFrame->SelectAdjacentPane(direction, wrap) : -1;
}
int CMDIChildView::ShowFrameTabs() { return m_pFrame ? m_pFrame->ShowTabs() : 0; }
int CMDIChildView::HideFrameTabs(int keepFrameSize) { return m_pFrame ? m_pFrame->HideTabs(keepFrameSize) : 0; }
int CMDIChildView::AreFrameTabsVisible() const { return m_pFrame ? m_pFrame->AreTabsVisible() : 0; }
int CMDIChildView::IsFrameTabBarOn() const { return m_pFrame ? m_pFrame->IsTabBarOn() : 0; }
int CMDIChildView::HasFrameCaption() const { return m_pFrame ? m_pFrame->HasCaption() : 0; }
int CMDIChildView::SetFrameTickerMode(int value) { return m_pFrame ? m_pFrame->SetTickerMode(value) : 0; }
int CMDIChildView::SetFramePaneOption(int) { return 1; }

// Adds or removes the caption and changes the frame's height by the same amount, so the top left
// corner stays put. With a caption of 23 and a border of 4, a frame 300 high becomes 273, and a
// second toggle with the same extra brings back 300. State 2 locks the caption and is refused.
void CMDIChildView::ToggleFrameCaption(int extra) {
    if (m_pFrame == nullptr || m_pFrame->Layout().cCaptionState == 2) return;
    const bool sizing = (m_pFrame->GetStyle() & WS_THICKFRAME) != 0;
    const int border = GetSystemMetrics(sizing ? SM_CYFRAME : SM_CYDLGFRAME);
    const int c = GetSystemMetrics(SM_CYCAPTION) + border;
    RECT r{};
    m_pFrame->GetWindowRect(&r);
    // The frame lies in the MDI area: move it in its parent's coordinates.
    if (CWidgetWnd* parent = m_pFrame->GetParent()) parent->ScreenToClient(&r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    // Only the value 1 adds 4 more pixels to the change; other values count as 0.
    const int more = extra == 1 ? 4 : 0;
    if (m_pFrame->HasCaption()) {
        m_pFrame->ModifyStyle(WS_CAPTION, 0);
        m_pFrame->MoveWindow(r.left, r.top, w, h - c - more);
    } else {
        m_pFrame->ModifyStyle(0, WS_CAPTION);
        m_pFrame->MoveWindow(r.left, r.top, w, h + c + more);
    }
    if (m_pFrame->AreTabsVisible() || m_pFrame->GetScrollBar()) {
        m_pFrame->SendMessage(WM_SIZE, 0, 0);
        OnFrameScrollBar();
    }
}

// Brings the caption into line with the stored state: 1 and 3 want one, other values do not.
// Nothing moves when the frame already agrees.
void CMDIChildView::ApplyCaptionState() {
    if (m_pFrame == nullptr) return;
    const uint8_t state = m_pFrame->Layout().cCaptionState;
    const bool want = state == 1 || state == 3;
    if (want != (m_pFrame->HasCaption() != 0)) {
        const uint8_t kept = m_pFrame->Layout().cCaptionState;
        m_pFrame->Layout().cCaptionState = 1;  // the toggle refuses state 2
        ToggleFrameCaption(0);
        // Puts the real state back, so that a state of 2 locks the caption again for later
        // toggles. While the toggle runs, code reading the state sees 1.
        m_pFrame->Layout().cCaptionState = kept;
    }
}

// ---- the session's view ----

CWnd* CMDIChildView::GetSessionFrame() { return m_pFrame; }
uint8_t CMDIChildView::GetZOrderLevel() const { return m_pFrame ? m_pFrame->Layout().cZOrderLevel : 0; }
// Without a frame the view answers for itself here, and IsFrameEnabled below answers true.
bool CMDIChildView::IsFrameVisible() const { return m_pFrame ? m_pFrame->IsWindowVisible() != 0 : IsWindowVisible() != 0; }
bool CMDIChildView::IsFrameEnabled() const { return m_pFrame ? m_pFrame->IsWindowEnabled() != 0 : true; }
void CMDIChildView::EnableFrame(bool enable) {
    if (m_pFrame) m_pFrame->EnableWindow(enable ? TRUE : FALSE);
}
void CMDIChildView::FocusFrameView() { SetFocus(); }
void CMDIChildView::ActivateFrame(int show) {
    if (m_pFrame) m_pFrame->ActivateFrame(show);
}
bool CMDIChildView::GetDefaultFocusOnShow() const { return m_pFrame && m_pFrame->GetDefaultFocusOnShow(); }

// ---- messages ----

void CMDIChildView::OnLButtonDown(UINT flags, CPoint point) {
    SetReturnFocus(0);
    // A label lets the mouse through to its view: the view hands the label its click, so that the
    // label reports it.
    for (const ControlPtr& label : m_Labels) {
        if (!label || !label->IsWindowVisible()) continue;
        RECT r{};
        label->GetWindowRect(&r);
        ScreenToClient(&r);
        // The right and bottom edges lie outside the label, so touching labels do not both claim a
        // point.
        if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
        // The point is made relative to the label: a click at (45, 12) on a label whose corner is
        // (40, 10) arrives as (5, 2). The break then leaves any later overlapping label without
        // the click.
        label->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x - r.left, point.y - r.top));
        break;
    }
}

// Draws nothing, but constructing and destroying the CPaintDC validates the update region; without
// that Windows would keep sending WM_PAINT.
void CMDIChildView::OnPaint() { CPaintDC dc(this); }

// The returned brush handle must stay valid after the call, so the brush is held in m_pCtlBrush
// until a later call replaces it.
HBRUSH CMDIChildView::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_EDIT) {
        dc->SetTextColor(RGB(0, 0, 0));
        dc->SetBkColor(RGB(255, 255, 255));
        m_pCtlBrush = std::make_unique<CBrush>(RGB(255, 255, 255));
        return *m_pCtlBrush;
    }
    if (nCtlColor == CTLCOLOR_STATIC) {
        COLORREF text = RGB(0, 0, 0);
        COLORREF back = RGB(192, 192, 192);
        // A disabled control, or none, keeps black on grey (192, 192, 192). An enabled one
        // supplies its own colours if it has the label interface and otherwise gets the default
        // handling.
        if (wnd && wnd->IsWindowEnabled()) {
            auto* label = dynamic_cast<ILabelColours*>(wnd);
            if (label == nullptr) return CWidgetWnd::OnCtlColor(dc, wnd, nCtlColor);
            text = label->GetLabelTextColour();
            back = label->GetLabelBackColour();
        }
        dc->SetTextColor(text);
        dc->SetBkColor(back);
        m_pCtlBrush = std::make_unique<CBrush>(back);
        return *m_pCtlBrush;
    }
    return CWidgetWnd::OnCtlColor(dc, wnd, nCtlColor);
}

void CMDIChildView::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    CWidgetWnd::OnKeyDown(nChar, repeat, flags);
    if (nChar == VK_ESCAPE) HideView();
}

void CMDIChildView::OnSetFocus(CWidgetWnd* oldWnd) {
    // The base handler runs before the focus is passed on, because SetFocus below takes it away
    // from this view again.
    CWidgetWnd::OnSetFocus(oldWnd);
    SetReturnFocus(0);
    const int count = static_cast<int>(m_Controls.size());
    // With exactly two slots, control 0 gets the focus even if disabled or hidden. From three
    // slots on, the loop below then moves it to the first enabled and visible control; with fewer
    // than two the view keeps it.
    if (count >= 2 && Usable(GetControl(0))) GetControl(0)->SetFocus();
    if (count >= 3) {
        for (int i = 0; i < count; ++i) {
            if (EnabledAndVisible(GetControl(i))) {
                GetControl(i)->SetFocus();
                break;
            }
        }
    }
}

void CMDIChildView::OnRButtonDblClk(UINT flags, CPoint point) {
    ToggleFrameCaption(0);
    CWidgetWnd::OnRButtonDblClk(flags, point);
}

LRESULT CMDIChildView::OnNcHitTest(CPoint screenPoint) {
    const LRESULT hit = CWidgetWnd::OnNcHitTest(screenPoint);
    // With Ctrl and Shift held the frame decides: it may be dragged by its body.
    if (hit == HTCLIENT && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) < 0) return HTTRANSPARENT;
    return hit;
}

BOOL CMDIChildView::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // A high word of 0 is a button click (BN_CLICKED) or a menu command, so the id must also lie
    // within the slot range before it counts as Enter on that control.
    if (HIWORD(wParam) == 0 && static_cast<int>(id) < GetControlCount()) OnEnterKey(id, static_cast<UINT>(lParam));
    return CWidgetWnd::OnCommand(wParam, lParam);
}

BOOL CMDIChildView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    const UINT id = static_cast<UINT>(wParam);
    // Only the terminal's own controls report with these codes, in the CTRLNOTIFY record; the
    // window layer's notification codes lie far above them.
    if (hdr != nullptr && IsCtrlNotifyCode(hdr->code)) {
        // The larger record may be read only after the code check: other notifications carry
        // different structures, and these fields would lie outside them.
        const auto* note = reinterpret_cast<const CTRLNOTIFY*>(lParam);
        const UINT code = note->hdr.code;
        // Letters and digits count as selection keys; 38 and 40 lie outside those ranges, so
        // OnSelectKey runs once per notification.
        if (IsAlphanumeric(code)) OnSelectKey(id);
        switch (code) {
        case 9: FocusNextControl(id); break;
        case 13: OnEnterKey(id, note->keyFlags); break;
        case 27:
            if (m_pFrame == nullptr || m_pFrame->Layout().cVisibility != 3) HideView();
            break;
        case 38:
        case 40: OnSelectKey(id); break;
        case 513: OnControlClick(note->keyFlags, note->point.x, note->point.y); break;
        default: break;
        }
        // Runs in addition to the switch, so a key already handled above still reaches
        // OnControlKey when the record carries data.
        if (note->data != 0) OnControlKey(id, code, note->keyFlags);
    }
    return CWidgetWnd::OnNotify(wParam, lParam, result);
}
