/*
 * Runs Win32-style dialogs on Qt widgets: a template becomes a window with controls, and DDX/DDV
 * functions move values between those controls and program variables. Build creates window and
 * controls, then sends WM_INITDIALOG, whose handler loads the values; RunModal loops until
 * EndDialog records a result or the window goes away. Keys pass from PreTranslateMessage to
 * IsDialogMessage, which turns them into focus moves, clicks or WM_COMMAND. A property sheet is
 * itself a dialog whose template is computed from its pages, and it builds a page's window when
 * that page is first shown. Since handlers may delete the dialog, code that resumes after them
 * tests the shared alive flag before using members.
 */
#include "platform/dialog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QKeyEvent>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/controls.h"
#include "platform/dialogkeys.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/widgetwnd_internal.h"

namespace {

// The dialog's widget: its keyboard is the dialog manager's (IsDialogMessage), not Qt's.
class DialogWidget : public QDialog {
public:
    explicit DialogWidget(QWidget* parent) : QDialog(parent) {}

protected:
    // Accepting the event without acting keeps QDialog's own Escape and Enter handling from
    // running and stops the key from propagating to a parent widget.
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
    void keyReleaseEvent(QKeyEvent* e) override { e->accept(); }
};

// The mnemonic letter of a control's text ('&' before it), 0 when none.
char MnemonicOf(const std::string& text) {
    // The bound i + 1 < size() means a trailing '&' is ignored. "&&" is a literal ampersand and is
    // skipped as a pair, so "Save && E&xit" gives 'X'.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            // The cast to unsigned char is required: std::toupper is undefined for negative char
            // values.
            return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
        }
    }
    return 0;
}

// Visibility here includes the parents' state, so this test suits a dialog already on screen;
// Build uses a different one before showing.
bool Usable(const CWidgetWnd* c) { return c->GetSafeHwnd() != nullptr && c->IsWindowVisible() && c->IsWindowEnabled(); }

// Both tests matter: a dialog without WS_CHILD is a window of its own, and its controls must not
// join the outer tab order.
bool IsPage(const CWidgetWnd* c) { return dynamic_cast<const CDialog*>(c) != nullptr && (c->GetStyle() & WS_CHILD); }

}  // namespace

// ---- data exchange ----

void DDX_Control(CDataExchange* dx, int id, CWidgetWnd& ctrl) {
    // Once a field has failed, the later exchange calls do nothing, so the user sees one message
    // per attempt.
    if (dx == nullptr || dx->Failed()) return;
    dx->m_idLastControl = id;
    // An object that already has a window is left alone, which lets DoDataExchange run repeatedly.
    // A missing control is logged but does not fail the exchange.
    if (ctrl.GetSafeHwnd() == nullptr && !ctrl.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd)) {
        std::fprintf(stderr, "dialog %u: no control %d to bind\n", dx->m_pDlgWnd->TemplateId(), id);
    }
}

namespace {

// Reports a bad value, puts the focus on its control and marks the exchange failed, which makes
// UpdateData return FALSE. The focus moves after the message box has closed, because the box takes
// the keyboard while it is open.
void Refuse(CDataExchange* dx, int id, const std::string& text) {
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    if (CWidgetWnd* c = dx->m_pDlgWnd->FindControl(id)) dx->m_pDlgWnd->GotoDlgCtrl(c);
    dx->Fail();
}

// Strips spaces but not tabs or other white space. A string of nothing but spaces ends with a
// equal to b and gives an empty result.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.substr(a, b - a);
}

}  // namespace

// The string overload also carries the text for the int and double overloads. A missing control
// leaves value untouched in both directions.
void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    if (dx == nullptr || dx->Failed()) return;
    dx->m_idLastControl = id;
    CWidgetWnd* c = dx->m_pDlgWnd->FindControl(id);
    if (c == nullptr) return;
    if (dx->m_bSaveAndValidate) c->GetWindowText(value);
    else c->SetWindowText(value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    if (dx == nullptr || dx->Failed()) return;
    // The text starts as the current value, so when the control is missing a save parses that same
    // number back and value does not change.
    std::string text = std::to_string(value);
    DDX_Text(dx, id, text);
    if (!dx->m_bSaveAndValidate) return;
    const std::string t = Trim(text);
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    // The empty test is needed because strtoll accepts "" as 0 with end at the terminator. "12a"
    // stops at 'a' and is refused; "3000000000" parses as a long long but exceeds INT32_MAX. Text
    // too large even for long long is clamped by strtoll to a limit that also fails the range
    // test.
    if (t.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) {
        Refuse(dx, id, "Please enter an integer.");
        return;
    }
    // Written after the checks have passed, so refused text leaves the caller's old value in
    // place.
    value = static_cast<int>(v);
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
    if (dx == nullptr || dx->Failed()) return;
    char buf[64];
    // Fifteen significant digits show 0.1 as "0.1", where seventeen would show
    // 0.10000000000000001. snprintf and strtod follow the same C locale, so the decimal point
    // written here is the one read back.
    std::snprintf(buf, sizeof(buf), "%.15g", value);
    std::string text = buf;
    DDX_Text(dx, id, text);
    if (!dx->m_bSaveAndValidate) return;
    const std::string t = Trim(text);
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // As with integers, the whole trimmed text must be consumed: "1.5 m" stops before the unit and
    // is refused.
    if (t.empty() || *end != '\0') {
        Refuse(dx, id, "Please enter a number.");
        return;
    }
    value = v;
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    if (dx == nullptr || dx->Failed()) return;
    dx->m_idLastControl = id;
    CWidgetWnd* c = dx->m_pDlgWnd->FindControl(id);
    if (c == nullptr) return;
    // The raw check state is passed through, not a boolean, so a three-state box can yield
    // BST_INDETERMINATE.
    if (dx->m_bSaveAndValidate) value = static_cast<int>(c->SendMessage(BM_GETCHECK));
    else c->SendMessage(BM_SETCHECK, static_cast<WPARAM>(value));
}

// Maps a run of radio buttons to a zero-based index. id names the first button of the run, and the
// walk follows the parent's child order from there.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    if (dx == nullptr || dx->Failed()) return;
    dx->m_idLastControl = id;
    CWidgetWnd* first = dx->m_pDlgWnd->FindControl(id);
    if (first == nullptr || first->GetParent() == nullptr) return;
    const auto& sib = first->GetParent()->Children();
    auto it = std::find(sib.begin(), sib.end(), first);
    int index = 0;
    // Stays -1 when no button of the run is checked. On loading, -1 matches no index and so clears
    // the whole run.
    if (dx->m_bSaveAndValidate) value = -1;
    for (; it != sib.end(); ++it) {
        // The first button normally carries WS_GROUP itself, so the style ends the run only from
        // the second sibling on.
        if (it != std::find(sib.begin(), sib.end(), first) && ((*it)->GetStyle() & WS_GROUP)) break;
        auto* b = dynamic_cast<CButton*>(*it);
        if (b == nullptr) continue;
        const UINT t = b->GetButtonStyle() & BS_TYPEMASK;
        // Siblings that are not radio buttons are passed over without using up an index: for
        // radio, label, radio the second radio is 1.
        if (t != BS_RADIOBUTTON && t != BS_AUTORADIOBUTTON) continue;
        if (dx->m_bSaveAndValidate) {
            // The value < 0 test keeps the first checked button should several be checked.
            if (b->GetCheck() == BST_CHECKED && value < 0) value = index;
        } else {
            b->SetCheck(index == value ? BST_CHECKED : BST_UNCHECKED);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    if (dx == nullptr || dx->Failed()) return;
    dx->m_idLastControl = id;
    CWidgetWnd* c = dx->m_pDlgWnd->FindControl(id);
    if (c == nullptr) return;
    // By the Win32 convention -1 stands for no selection, both when read and when set.
    if (dx->m_bSaveAndValidate) index = static_cast<int>(c->SendMessage(CB_GETCURSEL));
    else c->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
}

void DDX_CBString(CDataExchange* dx, int id, std::string& value) {
    if (dx == nullptr || dx->Failed()) return;
    dx->m_idLastControl = id;
    auto* c = dynamic_cast<CComboBox*>(dx->m_pDlgWnd->FindControl(id));
    if (c == nullptr) return;
    if (dx->m_bSaveAndValidate) {
        c->GetWindowText(value);
    } else if (c->SelectString(-1, value) == CB_ERR) {
        c->SetWindowText(value);
    }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
    if (dx == nullptr || dx->Failed()) return;
    dx->m_idLastControl = id;
    CWidgetWnd* c = dx->m_pDlgWnd->FindControl(id);
    if (c == nullptr) return;
    if (dx->m_bSaveAndValidate) index = static_cast<int>(c->SendMessage(LB_GETCURSEL));
    else c->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index));
}

// Takes its control from m_idLastControl, so it must come right after the DDX call for the same
// field.
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int max) {
    if (dx == nullptr || dx->Failed()) return;
    CWidgetWnd* c = dx->m_pDlgWnd->FindControl(dx->m_idLastControl);
    // On loading, max becomes the control's own typing limit, and the length check is left to the
    // save pass. Combo boxes and edits take different messages for this.
    if (!dx->m_bSaveAndValidate) {
        if (c) c->SendMessage(dynamic_cast<CComboBox*>(c) ? CB_LIMITTEXT : EM_LIMITTEXT, static_cast<WPARAM>(max));
        return;
    }
    if (static_cast<int>(value.size()) > max) {
        Refuse(dx, dx->m_idLastControl, "Please enter no more than " + std::to_string(max) + " characters.");
    }
}

// Both bounds are allowed: with min 1 and max 10, 1 and 10 pass while 0 and 11 are refused. The
// DDX call has already stored the value by then, so the variable holds the refused number while
// UpdateData reports failure.
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max) {
    if (dx == nullptr || dx->Failed() || !dx->m_bSaveAndValidate) return;
    if (value < min || value > max)
        Refuse(dx, dx->m_idLastControl,
               "Please enter an integer between " + std::to_string(min) + " and " + std::to_string(max) + ".");
}

// ---- CDialog ----

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWidgetWnd* parent) : m_parentWnd(parent), m_templateId(templateId) {}

// The pointer is kept, not a copy, so the template must outlive the dialog's use of it.
CDialog::CDialog(const DialogTemplate* tmpl, CWidgetWnd* parent)
    : m_template(tmpl), m_parentWnd(parent), m_templateId(tmpl ? tmpl->id : 0) {}

// A modal loop may still be running when the object is deleted. Waking the thread makes the loop
// evaluate its condition again, and RunModal then leaves through the alive flag.
CDialog::~CDialog() {
    if (m_inLoop) platform::WakeThread(GetCurrentThreadId());
}

// Depends on m_style already holding the window's style bits.
QWidget* CDialog::CreateWidget(QWidget* parent) {
    auto* d = new DialogWidget(parent);
    if (m_style & WS_CHILD) {
        // A QDialog is a top-level window by default even with a parent; Qt::Widget makes it an
        // embedded child instead.
        d->setWindowFlags(Qt::Widget);
    } else if ((m_style & WS_CAPTION) == WS_CAPTION && !(m_style & WS_SYSMENU)) {
        // A caption without a system menu: no close button.
        d->setWindowFlags(d->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        d->setWindowFlag(Qt::WindowCloseButtonHint, false);
        d->setWindowFlag(Qt::WindowSystemMenuHint, false);
    }
    return d;
}

// Fallback for class names that MakeControl does not know. Build leaves the control out if the
// result is null.
std::unique_ptr<CWidgetWnd> CDialog::MakeCustomControl(const std::string& className) {
    std::fprintf(stderr, "dialog %u: control class %s is drawn as a plain window\n", m_templateId, className.c_str());
    return std::make_unique<CWidgetWnd>();
}

// Common path for modal, modeless and page windows. It leaves the window hidden and the caller
// shows it, so no half-built dialog appears. FALSE means no usable window: the template was null,
// a window already existed, the thread was not the GUI thread, creation failed, or the
// WM_INITDIALOG handler destroyed the dialog.
BOOL CDialog::Build(const DialogTemplate* tmpl, CWidgetWnd* parent, bool modal, bool asChild, const RECT* place) {
    if (tmpl == nullptr || GetSafeHwnd() != nullptr || !platform::IsGuiThread()) return FALSE;
    ReleaseOwnedChildren();  // the controls of an earlier showing
    m_template = tmpl;
    m_templateId = tmpl->id;
    m_modal = modal;
    // State from an earlier showing is reset before WM_INITDIALOG, because the handler may itself
    // call EndDialog and that must survive.
    m_ended = false;
    m_result = 0;
    m_defId = 0;
    m_baseUnits = platform::DialogBaseUnitsOf(*tmpl);
    const QFont font = platform::DialogFont(*tmpl);
    const RECT size = platform::DialogRectToPixels(*tmpl, 0, 0, tmpl->cx, tmpl->cy);
    // WS_VISIBLE is held back so that showing waits for the controls and the initial values;
    // CreateIndirect looks at the template's own bit later.
    DWORD style = tmpl->style & ~WS_VISIBLE;
    RECT rect{};
    if (asChild) {
        // A page's template may describe a framed popup. These bits are removed so the page sits
        // borderless inside its parent.
        style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME)) | WS_CHILD;
        rect = place ? *place : RECT{0, 0, size.right, size.bottom};
    } else if (style & WS_CHILD) {
        const RECT at = platform::DialogRectToPixels(*tmpl, tmpl->x, tmpl->y, tmpl->cx, tmpl->cy);
        rect = at;
    } else {
        style |= WS_POPUP;
        POINT origin{0, 0};
        // Template positions are relative to the parent's client area, while a popup needs screen
        // coordinates. Without a parent the origin stays at 0,0.
        if (parent && parent->GetSafeWidget()) parent->ClientToScreen(&origin);
        const RECT at = platform::DialogRectToPixels(*tmpl, tmpl->x, tmpl->y, tmpl->cx, tmpl->cy);
        rect = RECT{origin.x + at.left, origin.y + at.top, origin.x + at.right, origin.y + at.bottom};
    }
    if (!CreateEx(tmpl->exStyle, tmpl->caption, style, rect, parent, 0)) return FALSE;
    SetFont(font, FALSE);
    for (const DialogControl& c : tmpl->controls) {
        std::unique_ptr<CWidgetWnd> ctrl = platform::MakeControl(c.className);
        if (!ctrl) ctrl = MakeCustomControl(c.className);
        if (!ctrl) continue;
        const RECT r = platform::DialogRectToPixels(*tmpl, c.x, c.y, c.cx, c.cy);
        // Control ids are kept to 16 bits, as WM_COMMAND carries them. FindControl masks its
        // argument the same way, so an id of -1 becomes 0xFFFF on both sides and still matches.
        const UINT id = static_cast<UINT>(c.id) & 0xFFFF;
        // A control that cannot be created is dropped and the rest of the dialog is still built;
        // the unique_ptr frees it.
        if (!platform::CreateControl(*ctrl, c.text, c.style | WS_CHILD, r, this, id)) continue;
        ctrl->SetFont(font, FALSE);
        if (auto* combo = dynamic_cast<CComboBox*>(ctrl.get())) {
            for (const std::string& item : c.items) combo->AddString(item);
        } else if (auto* list = dynamic_cast<CListBox*>(ctrl.get())) {
            for (const std::string& item : c.items) list->AddString(item);
        }
        // The first default push button in the template sets the Enter target; later ones do not
        // replace it.
        if (c.className == "Button" && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && m_defId == 0) m_defId = id;
        // Ownership moves to the dialog here, so ctrl must not be used afterwards.
        AdoptChild(std::move(ctrl));
    }
    // A template placed at 0,0 counts as having no position of its own and is centered, as with
    // DS_CENTER.
    if (!asChild && !(style & WS_CHILD) && ((tmpl->style & DS_CENTER) || (tmpl->x == 0 && tmpl->y == 0))) CenterWindow();
    // The copy keeps the flag readable even if the WM_INITDIALOG handler deletes this dialog.
    std::shared_ptr<bool> alive = m_alive;
    const std::vector<CWidgetWnd*> order = TabOrder();
    CWidgetWnd* first = GetNextDlgTabItem(nullptr);
    const LRESULT focusDefault =
        SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first ? first->GetSafeHwnd() : nullptr), 0);
    if (!*alive || GetSafeHwnd() == nullptr) return FALSE;
    // A zero reply means the handler has set the focus itself. It is also left alone when the
    // dialog ended during initialization.
    if (focusDefault && !m_ended) {
        for (CWidgetWnd* c : TabOrder()) {
            // The dialog is not on screen yet, so Usable would reject its controls. isHidden()
            // asks whether the control itself is hidden, whatever its parents' state.
            if ((c->GetStyle() & WS_TABSTOP) && c->IsWindowEnabled() && !c->GetSafeWidget()->isHidden()) {
                GotoDlgCtrl(c);
                break;
            }
        }
    }
    (void)order;
    return TRUE;
}

// Returns the value given to EndDialog, or -1 when the dialog could not be built or vanished
// without one.
INT_PTR CDialog::DoModal() {
    const DialogTemplate* t = m_template ? m_template : platform::FindDialogTemplate(m_templateId);
    if (!Build(t, m_parentWnd, true)) return -1;
    return RunModal();
}

INT_PTR CDialog::RunModal() {
    std::shared_ptr<bool> alive = m_alive;
    // A QPointer turns null if that window is deleted while the dialog runs.
    QPointer<QWidget> previous = QApplication::activeWindow();
    // If the WM_INITDIALOG handler already called EndDialog, the loop is skipped and the dialog is
    // never shown.
    if (!m_ended && GetSafeWidget()) {
        GetSafeWidget()->setWindowModality(Qt::ApplicationModal);
        ShowWindow(SW_SHOW);
        m_inLoop = true;
        // The alive flag is tested first because the other two conditions read members of an
        // object that may be gone.
        platform::RunModalLoop([this, &alive] { return !*alive || m_ended || GetSafeHwnd() == nullptr; });
        // The object no longer exists here, so not even m_inLoop may be written.
        if (!*alive) return -1;
        m_inLoop = false;
        if (!m_ended) return -1;  // the window was destroyed without EndDialog
    }
    // The result goes into a local so the return value does not depend on members after the window
    // is torn down.
    const int result = m_result;
    const QWidget* closed = GetSafeWidget();
    DestroyWindow();
    platform::GiveKeyboardBack(previous, closed);
    return result;
}

BOOL CDialog::Create(UINT templateId, CWidgetWnd* parent) {
    m_templateId = templateId;
    return CreateIndirect(platform::FindDialogTemplate(templateId), parent);
}

BOOL CDialog::CreateIndirect(const DialogTemplate* tmpl, CWidgetWnd* parent) {
    if (!Build(tmpl, parent, false)) return FALSE;
    // tmpl can be read here because Build has already refused a null one. A dialog ended during
    // initialization stays hidden.
    if ((tmpl->style & WS_VISIBLE) && !m_ended) ShowWindow(SW_SHOW);
    return TRUE;
}

// Records the result and hides the window without destroying it. RunModal destroys a modal dialog
// once its loop returns; a modeless one keeps its hidden window until its owner calls
// DestroyWindow.
void CDialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    if (QWidget* w = GetSafeWidget()) w->hide();
    // During WM_INITDIALOG the loop has not started, so there is nothing to wake; RunModal sees
    // m_ended instead.
    if (m_modal && m_inLoop) platform::WakeThread(GetCurrentThreadId());
}

// Loads the controls from the variables. The TRUE reply travels back to Build, which then focuses
// the first suitable tab stop.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A refused field leaves the dialog open, with the focus already on that control.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL save) {
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return dx.Failed() ? FALSE : TRUE;
}

// Goes through a message so that the work sits in DefWindowProc and senders of DM_SETDEFID get the
// same behavior.
void CDialog::SetDefID(UINT id) { SendMessage(DM_SETDEFID, id, 0); }

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID, 0, 0)); }

// Searches in tab order, so controls on a shown page are found too, while those on a hidden page
// are not. With duplicate ids the first one wins.
CWidgetWnd* CDialog::FindControl(int id) const {
    for (CWidgetWnd* c : TabOrder()) {
        if (c->GetSafeHwnd() && static_cast<int>(c->GetDlgCtrlID()) == (id & 0xFFFF)) return c;
    }
    return nullptr;
}

std::vector<CWidgetWnd*> CDialog::TabOrder() const {
    // The controls in creation order, the shown pages' controls in the page's place.
    std::vector<CWidgetWnd*> out;
    for (CWidgetWnd* c : Children()) {
        if (IsPage(c)) {
            // isHidden() is used because a page counts as shown even before the dialog around it
            // is on screen, as happens during initialization.
            if (!c->GetSafeWidget() || c->GetSafeWidget()->isHidden()) continue;
            for (CWidgetWnd* inner : static_cast<CDialog*>(c)->TabOrder()) out.push_back(inner);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void CDialog::GotoDlgCtrl(CWidgetWnd* ctrl) {
    if (ctrl == nullptr) return;
    ctrl->SetFocus();
    // An edit reached with the keyboard shows its whole text selected.
    if (ctrl->SendMessage(WM_GETDLGCODE) & DLGC_HASSETSEL) ctrl->SendMessage(EM_SETSEL, 0, -1);
}

// Climbs from the window that got the key to the nearest ancestor in the tab order, for controls
// made of several windows. Null when the climb finds none.
CWidgetWnd* CDialog::FocusedControl(HWND hwnd) const {
    const std::vector<CWidgetWnd*> order = TabOrder();
    for (CWidgetWnd* w = FromHandle(hwnd); w != nullptr; w = w->GetParent()) {
        if (std::find(order.begin(), order.end(), w) != order.end()) return w;
    }
    return nullptr;
}

void CDialog::NextDlgCtrl() {
    CWidgetWnd* f = GetFocus();
    const std::vector<CWidgetWnd*> order = TabOrder();
    const size_t n = order.size();
    // n means the focus is in none of the controls; the search then begins at order[0].
    size_t start = n;
    for (size_t i = 0; i < n; ++i) {
        if (f && (order[i] == f || order[i]->IsChild(f))) start = i;
    }
    for (size_t step = 1; step <= n; ++step) {
        // Wraps around: with 4 controls and the focus on index 3, step 1 gives (3 + 1) % 4 = 0.
        // The last step returns to the starting control, and an empty order never reaches the
        // modulo.
        CWidgetWnd* c = order[(start == n ? step - 1 : start + step) % n];
        if ((c->GetStyle() & WS_TABSTOP) && Usable(c)) {
            GotoDlgCtrl(c);
            return;
        }
    }
}

void CDialog::PrevDlgCtrl() {
    CWidgetWnd* f = GetFocus();
    const std::vector<CWidgetWnd*> order = TabOrder();
    const size_t n = order.size();
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        if (f && (order[i] == f || order[i]->IsChild(f))) start = i;
    }
    for (size_t step = 1; step <= n; ++step) {
        // Adding n first keeps the unsigned subtraction from wrapping. Without a focused control
        // start is 0, so 4 controls give (0 + 4 - 1) % 4 = 3, the last one.
        CWidgetWnd* c = order[(start + n - step) % n];
        if ((c->GetStyle() & WS_TABSTOP) && Usable(c)) {
            GotoDlgCtrl(c);
            return;
        }
    }
}

void CDialog::MapDialogRect(RECT* rect) const {
    if (rect) *rect = platform::DialogUnitsToPixels(*rect, m_baseUnits);
}

// Acts on the next control whose text marks this letter. The search starts after from and tests it
// last, so repeated presses cycle through controls sharing a letter. True means the key is used
// up.
bool CDialog::PressMnemonic(char letter, CWidgetWnd* from) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const std::vector<CWidgetWnd*> order = TabOrder();
    const size_t n = order.size();
    size_t start = n;
    for (size_t i = 0; i < n; ++i) {
        if (order[i] == from) start = i;
    }
    for (size_t step = 1; step <= n; ++step) {
        const size_t i = start == n ? step - 1 : (start + step) % n;
        CWidgetWnd* c = order[i];
        if (!Usable(c) || MnemonicOf(c->GetWindowTextString()) != letter) continue;
        if (dynamic_cast<CStatic*>(c) != nullptr || (dynamic_cast<CButton*>(c) && ((c->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX))) {
            // A label's letter goes to the control after it.
            for (size_t k = 1; k < n; ++k) {
                // i + k never comes back to the label itself, since k stays below n.
                CWidgetWnd* next = order[(i + k) % n];
                if ((next->GetStyle() & WS_TABSTOP) && Usable(next)) {
                    GotoDlgCtrl(next);
                    return true;
                }
            }
            // The letter did match a label, so the key is consumed even though no control could
            // take the focus.
            return true;
        }
        if (dynamic_cast<CButton*>(c) != nullptr) {
            c->SetFocus();
            // The click may run a handler that closes the dialog, so nothing is touched after it.
            c->SendMessage(BM_CLICK);
            return true;
        }
        GotoDlgCtrl(c);
        return true;
    }
    return false;
}

// Arrow keys move among siblings, not through the tab order, so they stay within one page and one
// WS_GROUP run. False means from has no group to search and the key goes on to normal handling.
bool CDialog::MoveInGroup(CWidgetWnd* from, bool forward) {
    if (from == nullptr || from->GetParent() == nullptr) return false;
    const auto& sib = from->GetParent()->Children();
    const auto me = std::find(sib.begin(), sib.end(), from);
    if (me == sib.end()) return false;
    auto first = me;
    while (first != sib.begin() && !((*first)->GetStyle() & WS_GROUP)) --first;
    // Starts one past from, because its own WS_GROUP marks the beginning of the group rather than
    // its end.
    auto last = me + 1;
    while (last != sib.end() && !((*last)->GetStyle() & WS_GROUP)) ++last;
    std::vector<CWidgetWnd*> group(first, last);
    const size_t n = group.size();
    const size_t at = static_cast<size_t>(me - first);
    for (size_t step = 1; step < n; ++step) {
        // With a group of 3 and from at index 2, forward gives (2 + 1) % 3 = 0 and backward (2 + 3
        // - 1) % 3 = 1.
        CWidgetWnd* c = group[forward ? (at + step) % n : (at + n - step) % n];
        if (!Usable(c) || dynamic_cast<CStatic*>(c)) continue;
        GotoDlgCtrl(c);
        if (auto* b = dynamic_cast<CButton*>(c); b && (b->GetButtonStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            // For automatic radio buttons the check follows the focus, so an arrow key also
            // changes the choice.
            b->SendMessage(BM_CLICK);
        }
        return true;
    }
    // With nowhere to move, the arrow is still swallowed.
    return true;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // A dialog inside another (a page) leaves the keyboard to the outer one.
    if (GetStyle() & WS_CHILD) return FALSE;
    return IsDialogMessage(msg);
}

// Tells whether a key message belongs to a visible dialog. The first window without WS_CHILD on
// the way up decides, so a page's keys count for the dialog around it.
bool platform::DialogKeepsKey(const MSG& msg) {
    if (msg.message < WM_KEYDOWN || msg.message > WM_SYSCHAR) return false;
    for (CWidgetWnd* w = CWidgetWnd::FromHandle(msg.hwnd); w != nullptr; w = w->GetParent()) {
        // A hidden dialog keeps nothing: a key can reach one only where the window system left it
        // active after it hid (the offscreen platform does).
        if (!(w->GetStyle() & WS_CHILD)) return dynamic_cast<CDialog*>(w) != nullptr && w->IsWindowVisible();
    }
    return false;
}

// TRUE means the message has been dealt with and must not be dispatched again; FALSE lets it reach
// the control normally.
BOOL CDialog::IsDialogMessage(MSG* msg) {
    if (msg == nullptr || GetSafeHwnd() == nullptr) return FALSE;
    CWidgetWnd* target = FromHandle(msg->hwnd);
    if (target == nullptr || (target != this && !IsChild(target) && target->GetTopLevelParent() != this)) return FALSE;
    // The control states which keys it wants for itself, and those answers take precedence over
    // navigation below.
    const UINT code = static_cast<UINT>(target->SendMessage(WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
    CWidgetWnd* focused = FocusedControl(msg->hwnd);
    switch (msg->message) {
    case WM_KEYDOWN:
        switch (msg->wParam) {
        case VK_TAB:
            // Ctrl+Tab is not navigation between controls; a property sheet uses it to change
            // pages before this code runs.
            if ((code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) || GetKeyState(VK_CONTROL) < 0) return FALSE;
            if (GetKeyState(VK_SHIFT) < 0) PrevDlgCtrl();
            else NextDlgCtrl();
            return TRUE;
        case VK_RETURN: {
            if (code & DLGC_WANTALLKEYS) return FALSE;
            // The focused push button, else the default one.
            if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                if (target->IsWindowEnabled()) target->SendMessage(BM_CLICK);
                return TRUE;
            }
            // Without a default button Enter means IDOK, even if no such control exists. A default
            // button that exists but is disabled swallows the key.
            const UINT def = m_defId != 0 ? m_defId : static_cast<UINT>(IDOK);
            CWidgetWnd* button = FindControl(static_cast<int>(def));
            if (button && !button->IsWindowEnabled()) return TRUE;
            // The button may sit on a page, so the command goes to the button's own parent, as a
            // real click would send it.
            CWidgetWnd* to = button && button->GetParent() ? button->GetParent() : this;
            to->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(def), BN_CLICKED),
                            reinterpret_cast<LPARAM>(button ? button->GetSafeHwnd() : nullptr));
            return TRUE;
        }
        case VK_ESCAPE: {
            if (code & DLGC_WANTALLKEYS) return FALSE;
            CWidgetWnd* cancel = FindControl(IDCANCEL);
            // A disabled Cancel button blocks Escape too, matching WM_CLOSE in DefWindowProc.
            if (cancel && !cancel->IsWindowEnabled()) return TRUE;
            CWidgetWnd* to = cancel && cancel->GetParent() ? cancel->GetParent() : this;
            to->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel ? cancel->GetSafeHwnd() : nullptr));
            return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) return FALSE;
            return MoveInGroup(focused, msg->wParam == VK_RIGHT || msg->wParam == VK_DOWN) ? TRUE : FALSE;
        default: return FALSE;
        }
    case WM_SYSCHAR:
        // Alt plus a letter works even in a control that wants characters, hence no test of code
        // here.
        return PressMnemonic(static_cast<char>(msg->wParam), focused) ? TRUE : FALSE;
    case WM_CHAR:
        // A bare letter acts as a mnemonic only when the focused control does not take text, so
        // typing in an edit is not hijacked.
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) return FALSE;
        // Control characters such as those from Enter, Tab and Escape were handled as key-down
        // messages and are not mnemonics.
        if (msg->wParam < 0x20) return FALSE;
        return PressMnemonic(static_cast<char>(msg->wParam), focused) ? TRUE : FALSE;
    default: return FALSE;
    }
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The base class goes first, so a handler it finds for IDOK or IDCANCEL replaces the OnOK and
    // OnCancel calls below.
    if (CWidgetWnd::OnCommand(wParam, lParam)) return TRUE;
    const WORD id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code != BN_CLICKED && code != 1) return FALSE;
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

BOOL CDialog::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_INITDIALOG) {
        *result = OnInitDialog();
        return TRUE;
    }
    // Clearing the handle does not wake a waiting loop by itself; this makes RunModal notice that
    // the window is gone.
    if (msg == WM_NCDESTROY && m_inLoop) platform::WakeThread(GetCurrentThreadId());  // its modal loop ends
    return CWidgetWnd::OnWndMsg(msg, wParam, lParam, result);
}

LRESULT CDialog::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CLOSE: {
        // Closing a dialog is its Cancel.
        CWidgetWnd* cancel = FindControl(IDCANCEL);
        if (cancel && !cancel->IsWindowEnabled()) return 0;
        // Sent as a command so that overrides of OnCommand and OnCancel see a close like a Cancel
        // click. The base handling of WM_CLOSE is not reached.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel ? cancel->GetSafeHwnd() : nullptr));
        return 0;
    }
    // The id is in the low word and DC_HASDEFID in the high word; 0 means there is no default
    // button.
    case DM_GETDEFID: return m_defId != 0 ? static_cast<LRESULT>(MAKELONG(static_cast<WORD>(m_defId), DC_HASDEFID)) : 0;
    case DM_SETDEFID: {
        // The default button looks the part.
        if (auto* old = dynamic_cast<CButton*>(FindControl(static_cast<int>(m_defId)))) {
            // The old button must be looked up before m_defId changes. Style checks here and below
            // restrict the swap to push buttons, so a check box or radio button keeps its type.
            if ((old->GetButtonStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) old->SetButtonStyle(BS_PUSHBUTTON);
        }
        m_defId = static_cast<UINT>(wParam);
        if (auto* now = dynamic_cast<CButton*>(FindControl(static_cast<int>(m_defId)))) {
            if ((now->GetButtonStyle() & BS_TYPEMASK) == BS_PUSHBUTTON) now->SetButtonStyle(BS_DEFPUSHBUTTON);
        }
        return TRUE;
    }
    default: return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// ---- CPropertyPage ----

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId, nullptr), m_captionId(captionId) {}

CPropertyPage::CPropertyPage(const DialogTemplate* tmpl, UINT captionId) : CDialog(tmpl, nullptr), m_captionId(captionId) {}

BOOL CPropertyPage::OnSetActive() {
    // Coming back to a page shows the members' values again.
    if (m_shownBefore) UpdateData(FALSE);
    // The first activation skips the reload because OnInitDialog has just filled the controls.
    m_shownBefore = true;
    return TRUE;
}

// Stores and validates the page's fields. FALSE keeps the sheet on this page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

// Does no validation of its own: ApplyAll checks the active page first, and a page left earlier
// passed OnKillActive then.
BOOL CPropertyPage::OnApply() {
    OnOK();
    m_modified = false;
    return TRUE;
}

// The reply steers PressWizardButton: 0 goes to the neighboring page, -1 stays, and another value
// is the template id of the page to show.
LRESULT CPropertyPage::OnWizardNext() { return 0; }

LRESULT CPropertyPage::OnWizardBack() { return 0; }

BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// Empty on purpose in effect: the CDialog version would call EndDialog and hide the page, while
// closing is the sheet's job.
void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL changed) {
    m_modified = changed != 0;
    // Apply stays on while any page has a change not yet applied.
    if (m_sheet == nullptr) return;
    const auto& pages = m_sheet->m_pages;
    m_sheet->EnableApply(std::any_of(pages.begin(), pages.end(), [](const CPropertyPage* p) { return p->m_modified; }));
}

// A non-empty string resource wins over the template's caption; with neither, the tab text is
// empty.
std::string CPropertyPage::Caption() const {
    if (m_captionId != 0) {
        const std::string s = LoadString(m_captionId);
        if (!s.empty()) return s;
    }
    const DialogTemplate* t = m_template ? m_template : platform::FindDialogTemplate(TemplateId());
    return t ? t->caption : std::string();
}

// Keys on a page are translated by the sheet, which knows the buttons and the other pages.
BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

// ---- CPropertySheet ----

CPropertySheet::CPropertySheet(const std::string& caption, CWidgetWnd* parent, UINT selectPage) : m_caption(caption) {
    m_parentWnd = parent;
    m_psh.nStartPage = selectPage;
}

CPropertySheet::CPropertySheet(UINT captionId, CWidgetWnd* parent, UINT selectPage) : m_caption(LoadString(captionId)) {
    m_parentWnd = parent;
    m_psh.nStartPage = selectPage;
}

CPropertySheet::~CPropertySheet() {
    // Pages are not owned by the sheet. Clearing the link keeps a later SetModified from reaching
    // a destroyed sheet, and it requires that the listed pages still exist at this point.
    for (CPropertyPage* p : m_pages) p->m_sheet = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    if (page == nullptr) return;
    page->m_sheet = this;
    m_pages.push_back(page);
    // The page has already been appended, so count - 1 is its own index. Before the sheet is
    // built, OnInitDialog adds the tabs instead.
    if (m_tabs) m_tabs->InsertItem(GetPageCount() - 1, page->Caption());
}

void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index) {
    if (index < 0 || index >= GetPageCount()) return;
    CPropertyPage* page = m_pages[static_cast<size_t>(index)];
    if (page->GetSafeHwnd()) page->DestroyWindow();
    page->m_sheet = nullptr;
    m_pages.erase(m_pages.begin() + index);
    if (m_tabs) m_tabs->DeleteItem(index);
    if (m_active == index) {
        // Reset first, because ShowPage returns early when asked for the index it believes is
        // active. Removing active page 2 of three then shows min(2, 1) = 1.
        m_active = -1;
        if (!m_pages.empty()) ShowPage(std::min(index, GetPageCount() - 1));
    } else if (m_active > index) {
        // Pages after the removed one move down: with page 2 active, removing page 0 makes the
        // same page number 1.
        --m_active;
    }
}

// Out-of-range indexes give null, including the -1 that marks no active page.
CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_active); }

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

void CPropertySheet::SetTitle(const std::string& title) {
    m_caption = title;
    if (GetSafeHwnd()) SetWindowText(title);
}

// Computes the sheet's template from the pages added so far, so it runs before each build. The
// first page's font is taken over because dialog units scale with the font.
void CPropertySheet::BuildTemplate() {
    // Big enough for the largest page, in the first page's dialog units.
    DialogTemplate t;
    t.caption = m_caption;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    short pageCx = 100, pageCy = 50;
    const DialogTemplate* first = nullptr;
    for (CPropertyPage* p : m_pages) {
        const DialogTemplate* pt = p->m_template ? p->m_template : platform::FindDialogTemplate(p->TemplateId());
        if (pt == nullptr) continue;
        if (first == nullptr) first = pt;
        pageCx = std::max(pageCx, pt->cx);
        pageCy = std::max(pageCy, pt->cy);
    }
    if (first) {
        t.fontFace = first->fontFace;
        t.fontPoints = first->fontPoints;
    }
    const short margin = 7, tabRow = 14, button = 50, buttonCy = 14, gap = 4;
    std::vector<std::pair<int, std::string>> buttons;
    if (IsWizard()) {
        // No tabs: the page fills the space above the button row.
        t.cx = static_cast<short>(pageCx + 2 * margin);
        // A 200 by 100 page gives 200 + 14 = 214 wide and 7 + 100 + 7 + 14 + 7 = 135 high.
        t.cy = static_cast<short>(margin + pageCy + margin + buttonCy + margin);
        // Kept in dialog units; OnInitDialog converts it once the window's base units are known.
        m_wizardPageUnits = {margin, margin, static_cast<LONG>(margin + pageCx), static_cast<LONG>(margin + pageCy)};
        buttons = {{ID_WIZBACK, "< &Back"}, {ID_WIZNEXT, "&Next >"}, {ID_WIZFINISH, "&Finish"}, {IDCANCEL, "Cancel"},
                   {IDHELP, "Help"}};
        // The line between the page and the buttons: a sheet that hides the buttons cuts here.
        t.controls.push_back({"Static", ID_WIZSEPARATOR, "", WS_VISIBLE | SS_ETCHEDHORZ, margin,
                              static_cast<short>(margin + pageCy + margin / 2), pageCx, 2});
    } else {
        // The tab control is larger than the page to make room for its border and tab row: a 200
        // by 100 page gives 208 by 120.
        const short tabCx = static_cast<short>(pageCx + 8), tabCy = static_cast<short>(pageCy + tabRow + 6);
        t.cx = static_cast<short>(tabCx + 2 * margin);
        t.cy = static_cast<short>(margin + tabCy + margin + buttonCy + margin);
        t.controls.push_back(
            {"SysTabControl32", AFX_IDC_TAB_CONTROL, "", WS_VISIBLE | WS_TABSTOP, margin, margin, tabCx, tabCy});
        buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) buttons.emplace_back(static_cast<int>(ID_APPLY_NOW), "&Apply");
        if (m_psh.dwFlags & PSH_HASHELP) buttons.emplace_back(IDHELP, "Help");
    }
    // Right-aligns a tabbed sheet's row; the added gap cancels the one counted after the last
    // button. With width 222 and three buttons, x = 222 - 7 - 162 + 4 = 57, and the last button
    // ends at 57 + 108 + 50 = 215, the right margin.
    short x = static_cast<short>(t.cx - margin - static_cast<short>(buttons.size()) * (button + gap) + gap);
    const short y = static_cast<short>(t.cy - margin - buttonCy);
    for (const auto& [id, text] : buttons) {
        const bool isDefault = id == (IsWizard() ? ID_WIZNEXT : IDOK);
        DWORD style = WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        // Apply starts disabled and is enabled through SetModified.
        if (id == static_cast<int>(ID_APPLY_NOW)) style |= WS_DISABLED;
        if (id == IDHELP && !(m_psh.dwFlags & PSH_HASHELP)) style |= WS_DISABLED;
        // Finish stands in Next's place when a page asks for it.
        if (id == ID_WIZFINISH) {
            style &= ~WS_VISIBLE;
            // Steps back one slot, so Finish gets the same rectangle as Next. SetWizardButtons
            // shows one of the two at a time.
            x = static_cast<short>(x - button - gap);
        }
        t.controls.push_back({"Button", id, text, style, x, y, button, buttonCy});
        x = static_cast<short>(x + button + gap);
    }
    m_sheetTemplate = std::move(t);
    // m_template points into this object, so it stays valid as long as the sheet does.
    m_template = &m_sheetTemplate;
}

INT_PTR CPropertySheet::DoModal() {
    BuildTemplate();
    m_active = -1;
    if (!Build(&m_sheetTemplate, m_parentWnd, true)) return -1;
    // A sheet deleted while its loop ran (as a sign-off deletes the session's kept dialogs) is
    // not touched again.
    const std::shared_ptr<bool> alive = AliveFlag();
    const INT_PTR r = RunModal();
    // The tab control belongs to the closed window, and AddPage and RemovePage use m_tabs whenever
    // it is set.
    if (*alive) m_tabs = nullptr;
    return r;
}

BOOL CPropertySheet::Create(CWidgetWnd* parent, DWORD style, DWORD exStyle) {
    BuildTemplate();
    // The caller's style replaces the computed one, except that showing is postponed until Build
    // has finished.
    m_sheetTemplate.style = (style & ~WS_VISIBLE) | DS_CENTER;
    m_sheetTemplate.exStyle = exStyle;
    m_active = -1;
    if (parent) m_parentWnd = parent;
    if (!Build(&m_sheetTemplate, m_parentWnd, false)) return FALSE;
    if (style & WS_VISIBLE) ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CPropertySheet::OnInitDialog() {
    CDialog::OnInitDialog();
    // Null in a wizard, whose template has no tab control; other methods test m_tabs for that
    // reason.
    m_tabs = dynamic_cast<CTabCtrl*>(FindControl(AFX_IDC_TAB_CONTROL));
    if (IsWizard()) {
        RECT area = m_wizardPageUnits;
        MapDialogRect(&area);
        m_pageArea = area;
        SetDefID(ID_WIZNEXT);
    } else {
        if (m_tabs == nullptr) return TRUE;
        for (int i = 0; i < GetPageCount(); ++i) m_tabs->InsertItem(i, m_pages[static_cast<size_t>(i)]->Caption());
        RECT area;
        m_tabs->GetClientRect(&area);
        // AdjustRect with FALSE shrinks the tab control's area to the part below the tabs. The
        // result is then carried through screen coordinates into the sheet's, because pages are
        // children of the sheet, not of the tab control.
        m_tabs->AdjustRect(FALSE, &area);
        m_tabs->ClientToScreen(&area);
        ScreenToClient(&area);
        m_pageArea = area;
    }
    // A start page beyond the last one falls back to page 0. m_pageArea must be set by now, since
    // ShowPage places the page with it.
    const int start = static_cast<int>(m_psh.nStartPage) < GetPageCount() ? static_cast<int>(m_psh.nStartPage) : 0;
    ShowPage(start);
    // The first control of the page takes the focus, not the tab strip.
    if (CPropertyPage* p = GetActivePage()) {
        for (CWidgetWnd* c : p->Children()) {
            if ((c->GetStyle() & WS_TABSTOP) && c->IsWindowEnabled()) {
                GotoDlgCtrl(c);
                // FALSE tells Build that the focus is already set.
                return FALSE;
            }
        }
    }
    return TRUE;
}

// Switches pages without asking the current one; callers that must respect its validation call
// OnKillActive first.
bool CPropertySheet::ShowPage(int index) {
    CPropertyPage* page = GetPage(index);
    if (page == nullptr) return false;
    if (index == m_active) return true;
    if (page->GetSafeHwnd() == nullptr) {
        const DialogTemplate* pt = page->m_template ? page->m_template : platform::FindDialogTemplate(page->TemplateId());
        // If the new page cannot be built, the method returns before hiding anything, so the old
        // page stays active.
        if (!page->Build(pt, this, false, true, &m_pageArea)) return false;
    }
    if (CPropertyPage* old = GetActivePage()) old->ShowWindow(SW_HIDE);
    // Set after the old page is hidden, since GetActivePage reads it, and before the tab and
    // OnSetActive calls, which may look at the active page.
    m_active = index;
    page->MoveWindow(&m_pageArea, FALSE);
    page->ShowWindow(SW_SHOW);
    if (m_tabs) m_tabs->SetCurSel(index);
    page->OnSetActive();
    return true;
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount()) return FALSE;
    if (GetSafeHwnd() == nullptr) {
        // Before the sheet has a window, the choice is just remembered as the start page.
        m_psh.nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    // Choosing the page that is already active skips validation.
    if (CPropertyPage* cur = GetActivePage(); cur && index != m_active && !cur->OnKillActive()) return FALSE;
    return ShowPage(index) ? TRUE : FALSE;
}

// Applies the pages in order and stops at the first refusal, which it brings to the front. Pages
// applied before that one are not rolled back.
bool CPropertySheet::ApplyAll() {
    if (CPropertyPage* cur = GetActivePage(); cur && !cur->OnKillActive()) return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* p = m_pages[static_cast<size_t>(i)];
        // A page that was never shown has no controls to take values from.
        if (p->GetSafeHwnd() == nullptr) continue;
        if (!p->OnApply()) {
            ShowPage(i);
            return false;
        }
    }
    // Applied: no page holds a change any more, whatever its own OnApply did.
    for (CPropertyPage* p : m_pages) p->m_modified = false;
    return true;
}

void CPropertySheet::SetWizardButtons(DWORD flags) {
    if (CWidgetWnd* back = FindControl(ID_WIZBACK)) back->EnableWindow((flags & PSWIZB_BACK) ? TRUE : FALSE);
    CWidgetWnd* next = FindControl(ID_WIZNEXT);
    CWidgetWnd* finish = FindControl(ID_WIZFINISH);
    // PSWIZB_DISABLEDFINISH also swaps Finish in for Next, but leaves it disabled.
    const bool showFinish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    if (next != nullptr) {
        next->ShowWindow(showFinish ? SW_HIDE : SW_SHOW);
        next->EnableWindow((flags & PSWIZB_NEXT) ? TRUE : FALSE);
    }
    if (finish != nullptr) {
        finish->ShowWindow(showFinish ? SW_SHOW : SW_HIDE);
        finish->EnableWindow((flags & PSWIZB_FINISH) ? TRUE : FALSE);
    }
    // Enter must follow whichever of the two buttons is visible.
    if (GetSafeHwnd()) SetDefID(static_cast<UINT>(showFinish ? ID_WIZFINISH : ID_WIZNEXT));
}

void CPropertySheet::PressWizardButton(int id) {
    CPropertyPage* page = GetActivePage();
    if (page == nullptr) return;
    if (CWidgetWnd* button = FindControl(id); button == nullptr || !button->IsWindowEnabled()) return;
    if (id == ID_WIZFINISH) {
        if (page->OnWizardFinish()) EndDialog(ID_WIZFINISH);
        return;
    }
    // This runs before SetActivePage calls OnKillActive, so the page's variables may not yet hold
    // what the user typed.
    const LRESULT go = id == ID_WIZNEXT ? page->OnWizardNext() : page->OnWizardBack();
    if (go == -1) return;
    int index = m_active + (id == ID_WIZNEXT ? 1 : -1);
    if (go != 0) {
        // A template id that matches no page leaves -1, and the wizard stays where it is.
        index = -1;
        for (int i = 0; i < GetPageCount(); ++i)
            if (m_pages[static_cast<size_t>(i)]->TemplateId() == static_cast<UINT>(go)) index = i;
    }
    if (index >= 0 && index < GetPageCount()) SetActivePage(index);
}

void CPropertySheet::EnableApply(bool enable) {
    // Wizards and sheets with PSH_NOAPPLYNOW have no Apply button, and then this does nothing.
    if (CWidgetWnd* apply = FindControl(static_cast<int>(ID_APPLY_NOW))) apply->EnableWindow(enable ? TRUE : FALSE);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const WORD id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == BN_CLICKED || code == 1) {
        if (id == IDOK) {
            // Handled before CDialog::OnCommand, which would close the sheet through OnOK without
            // applying the pages.
            if (ApplyAll()) EndDialog(IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            for (CPropertyPage* p : m_pages) {
                // Pages that were never shown are not told about the cancel.
                if (p->GetSafeHwnd()) p->OnCancel();
            }
            EndDialog(IDCANCEL);
            return TRUE;
        }
        if (id == ID_APPLY_NOW) {
            if (ApplyAll()) EnableApply(false);
            return TRUE;
        }
        if (IsWizard() && (id == ID_WIZBACK || id == ID_WIZNEXT || id == ID_WIZFINISH)) {
            PressWizardButton(id);
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && m_tabs && hdr->hwndFrom == m_tabs->GetSafeHwnd()) {
        if (hdr->code == TCN_SELCHANGING) {
            CPropertyPage* cur = GetActivePage();
            *result = cur && !cur->OnKillActive() ? TRUE : FALSE;
            return TRUE;
        }
        if (hdr->code == TCN_SELCHANGE) {
            // The page being left already agreed in TCN_SELCHANGING, so ShowPage is called
            // directly; SetActivePage would validate it a second time.
            ShowPage(m_tabs->GetCurSel());
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
    // Ctrl+Tab and Ctrl+Page Down turn to the next page, with Shift or Page Up to the one before.
    // A wizard's pages change only by program and its buttons.
    if (msg && msg->message == WM_KEYDOWN && !IsWizard() && GetKeyState(VK_CONTROL) < 0 && GetPageCount() > 1 &&
        (msg->wParam == VK_TAB || msg->wParam == VK_NEXT || msg->wParam == VK_PRIOR)) {
        const bool back = msg->wParam == VK_PRIOR || (msg->wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
        const int n = GetPageCount();
        // Adding n - 1 steps back without going negative: with 3 pages and page 0 active, (0 + 2)
        // % 3 = 2. The key is consumed even if the current page refuses to be left.
        SetActivePage((m_active + (back ? n - 1 : 1)) % n);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}
