// Edits, buttons and statics; making controls by class name.
#include "platform/controls.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeySequence>
#include <QValidator>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/dc.h"
#include "platform/qtext.h"
#include "platform/widgetwnd_internal.h"

namespace {

// Case conversion and digits-only typing of an edit (ES_UPPERCASE, ES_LOWERCASE, ES_NUMBER).
class EditFilter : public QValidator {
public:
    EditFilter(DWORD style, QObject* parent) : QValidator(parent), m_style(style) {}
    // Qt asks this before it accepts an edit. Invalid refuses the whole change, so pasting "12a"
    // into a digits-only edit adds nothing. Case conversion works by rewriting input in place.
    // isDigit accepts decimal digits of other scripts as well as 0 to 9.
    State validate(QString& input, int&) const override {
        if (m_style & ES_NUMBER) {
            for (QChar c : input) {
                if (!c.isDigit()) return Invalid;
            }
        }
        if (m_style & ES_UPPERCASE) input = input.toUpper();
        else if (m_style & ES_LOWERCASE) input = input.toLower();
        return Acceptable;
    }

private:
    DWORD m_style;
};

// '&' marks a mnemonic in a static's text; "&&" is one '&'.
QString StripMnemonics(const std::string& text) {
    // Written in place: a status line set on every key press grew its text a character at a time.
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* at = out.data();
    qsizetype n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and copies what follows: "&File" gives "File" and "A&&B" gives "A&B". A
        // '&' at the very end has nothing to mark and is kept.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        at[n++] = QChar(static_cast<ushort>(static_cast<unsigned char>(text[i])));
    }
    out.truncate(n);
    return out;
}

std::string Lower(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The type is a number within the masked bits, not a set of flags, so callers compare it whole
// rather than testing bits.
UINT ButtonType(DWORD style) { return style & BS_TYPEMASK; }

bool IsCheckType(UINT t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }

bool IsRadioType(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

}  // namespace

namespace platform {

// Sets the widget's maximum to the largest of the limit, the wanted minimum and the present
// length, because Qt cuts off text beyond a lowered maximum. With limit 10 and 14 characters
// present the widget gets 14; once the text is down to 8, the next call gives 10.
void FitWidgetLimit(QLineEdit* e, int limit, int atLeast) {
    const int wanted = std::max({limit, atLeast, static_cast<int>(e->text().size())});
    // In the common case nothing changes, and the caret and selection are not disturbed at all.
    if (e->maxLength() == wanted) return;
    // Qt sets the text anew with its new limit, caret at the end: caret and selection are put back.
    const int caret = e->cursorPosition();
    const int start = e->selectionStart();
    const int length = static_cast<int>(e->selectedText().size());
    e->setMaxLength(wanted);
    // A caret at the start of the selection means it was made leftwards. A negative length
    // restores that: start 2 and length 3 become setSelection(5, -3), with the caret back at 2.
    if (start < 0 || length == 0) e->setCursorPosition(caret);
    else if (caret == start) e->setSelection(start + length, -length);
    else e->setSelection(start, length);
}

}  // namespace platform

using platform::FitWidgetLimit;
using platform::kTypingLimit;

// Buttons whose clicks change their state as the button style says, not as Qt would.
class ButtonAccess {
public:
    // Replaces Qt's own toggling for check boxes and radio buttons. Qt calls it before it emits
    // clicked, so the new state is in place when the parent gets BN_CLICKED and reads it with
    // GetCheck.
    static void AutoState(QAbstractButton* b) {
        auto* wnd = dynamic_cast<CButton*>(CWidgetWnd::FromWidget(b));
        // A widget with no CButton attached keeps its state when clicked.
        if (wnd == nullptr) return;
        const UINT t = ButtonType(wnd->m_style);
        if (t == BS_AUTOCHECKBOX) {
            b->setChecked(!b->isChecked());
        } else if (t == BS_AUTO3STATE) {
            // Steps through unchecked 0, checked 1 and indeterminate 2, then (2 + 1) % 3 = 0
            // starts again.
            wnd->SetCheck((wnd->GetCheck() + 1) % 3);
        } else if (t == BS_AUTORADIOBUTTON) {
            // A second click leaves a radio button checked. Qt's exclusive groups are switched off
            // in CButton::CreateWidget, so the rest of the group has to be cleared by hand.
            b->setChecked(true);
            wnd->UncheckGroupSiblings();
        }
        // Push buttons and the manual kinds keep their state: the parent sets it.
    }
};

namespace {

// A click anywhere on a check box or radio button is a click on it.
class CheckWidget : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override { ButtonAccess::AutoState(this); }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class RadioWidget : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override { ButtonAccess::AutoState(this); }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class GroupWidget : public QGroupBox {
public:
    // Controls drawn inside the frame may be siblings of the box rather than its children; without
    // this attribute the box could take clicks meant for them.
    explicit GroupWidget(QWidget* parent) : QGroupBox(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
};

}  // namespace

// ---- CEdit ----

BOOL CEdit::Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    if (!CreateEx(0, "", style, rect, parent, id)) return FALSE;
    // Connect looks the widget up, so it has to follow a successful CreateEx.
    Connect();
    return TRUE;
}

QWidget* CEdit::CreateWidget(QWidget* parent) {
    QWidget* w = nullptr;
    if (m_style & ES_MULTILINE) {
        auto* e = new QPlainTextEdit(parent);
        // An edit that can scroll sideways keeps long lines whole; the others wrap at the widget's
        // width.
        e->setLineWrapMode((m_style & ES_AUTOHSCROLL) || (m_style & WS_HSCROLL) ? QPlainTextEdit::NoWrap
                                                                                  : QPlainTextEdit::WidgetWidth);
        e->setTabChangesFocus(false);
        w = e;
    } else {
        auto* e = new QLineEdit(parent);
        // The same ceiling that EM_LIMITTEXT sets when it is sent 0.
        e->setMaxLength(32767);
        w = e;
    }
    // The widget is passed along explicitly because it is handed over only by the return below.
    ApplyStyleTo(w, 0);
    return w;
}

// At most one of Line and Multi is non-null, and both are null when there is no widget, so the
// methods below test each before use.
QLineEdit* CEdit::Line() const { return qobject_cast<QLineEdit*>(GetSafeWidget()); }

QPlainTextEdit* CEdit::Multi() const { return qobject_cast<QPlainTextEdit*>(GetSafeWidget()); }

void CEdit::ApplyStyle(DWORD oldStyle) { ApplyStyleTo(GetSafeWidget(), oldStyle); }

// Brings the widget in line with m_style and m_exStyle, both at creation and after a later style
// change. The old style is not needed, since each property is set outright.
void CEdit::ApplyStyleTo(QWidget* w, DWORD) {
    const bool frame = (m_style & WS_BORDER) || (m_exStyle & WS_EX_CLIENTEDGE);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setEchoMode((m_style & ES_PASSWORD) ? QLineEdit::Password : QLineEdit::Normal);
        e->setReadOnly(m_style & ES_READONLY);
        e->setAlignment((m_style & ES_RIGHT) ? Qt::AlignRight | Qt::AlignVCenter
                        : (m_style & ES_CENTER) ? Qt::AlignHCenter | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
        e->setFrame(frame);
        if (m_style & (ES_UPPERCASE | ES_LOWERCASE | ES_NUMBER)) {
            // The edit is the filter's parent and deletes it with itself.
            e->setValidator(new EditFilter(m_style, e));
        } else if (e->validator()) {
            // Once the case and digit bits are gone, the filter must be detached or it would go on
            // changing what is typed.
            e->setValidator(nullptr);
        }
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        m->setReadOnly(m_style & ES_READONLY);
        m->setFrameShape(frame ? QFrame::StyledPanel : QFrame::NoFrame);
    }
}

bool CEdit::CanAdopt(QWidget* widget) const {
    return qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<QPlainTextEdit*>(widget) != nullptr;
}

void CEdit::OnSubclassed() {
    // The control's limit goes with its widget.
    if (QLineEdit* e = Line()) {
        // EM_LIMITTEXT leaves the limit on the widget as a property, so a CEdit attached later
        // takes it over. Without the property this object's own m_limit applies.
        if (e->property(kTypingLimit).isValid()) m_limit = e->property(kTypingLimit).toInt();
        FitWidgetLimit(e, m_limit);
    }
    Connect();
}

// The connections last as long as the object SignalContext() returns, which must not outlive this
// one, as the lambda uses it.
void CEdit::Connect() {
    auto changed = [this] {
        // Lets the widget's maximum shrink along with an overlong text: with limit 10, cutting 14
        // characters to 12 lowers the maximum to 12, so the two removed cannot be typed back.
        if (QLineEdit* e = Line()) FitWidgetLimit(e, m_limit);
        if (m_settingText && Multi()) return;  // a multi-line edit reports only what is typed
        // EN_UPDATE goes out before EN_CHANGE. A single-line edit sends both for text set by the
        // program too.
        NotifyCommand(EN_UPDATE);
        NotifyCommand(EN_CHANGE);
    };
    if (QLineEdit* e = Line()) QObject::connect(e, &QLineEdit::textChanged, SignalContext(), changed);
    if (QPlainTextEdit* m = Multi()) QObject::connect(m, &QPlainTextEdit::textChanged, SignalContext(), changed);
}

void CEdit::ApplyText() {
    m_settingText = true;
    if (QLineEdit* e = Line()) {
        const QString text = platform::ToQt(m_text);
        // Raised before setText, which would otherwise cut a text longer than the limit; the
        // second call brings the maximum down as far as the text allows.
        FitWidgetLimit(e, m_limit, static_cast<int>(text.size()));
        e->setText(text);
        FitWidgetLimit(e, m_limit);
        // Qt leaves the caret at the end after setText, which would scroll a long text out of view
        // at its start.
        e->setCursorPosition(0);
    } else if (QPlainTextEdit* m = Multi()) {
        QString t = platform::ToQt(m_text);
        // The widget holds a line break as one character and ReadText turns it back into two.
        // Positions in EM_SETSEL and EM_GETSEL count the widget's form, so after a break they
        // differ from offsets into ReadText's string.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m->setPlainText(t);
    }
    m_settingText = false;
}

std::string CEdit::ReadText() const {
    if (QLineEdit* e = Line()) return platform::FromQt(e->text());
    if (QPlainTextEdit* m = Multi()) {
        QString t = m->toPlainText();
        t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return platform::FromQt(t);
    }
    // With no widget, the stored text stands in for it.
    return m_text;
}

UINT CEdit::CtlColorKind() const {
    // A read-only or disabled edit asks its parent for the colours of a static.
    return (m_style & ES_READONLY) || !IsWindowEnabled() ? CTLCOLOR_STATIC : CTLCOLOR_EDIT;
}

// The methods from here on send the matching message, so the behaviour itself lives in
// DefWindowProc. A negative maximum becomes 0, which there means 32767.
void CEdit::LimitText(int max) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(std::max(0, max)), 0); }

int CEdit::GetLimitText() const { return static_cast<int>(SendMessage(EM_GETLIMITTEXT, 0, 0)); }

void CEdit::SetSel(int start, int end, BOOL noScroll) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    (void)noScroll;
}

void CEdit::GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    // The positions come back through pointers, because the packed return value has 16 bits for
    // each: 70000 would read as 4464.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

void CEdit::ReplaceSel(const std::string& text, BOOL canUndo) {
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text.c_str()));
}

BOOL CEdit::SetReadOnly(BOOL readOnly) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly, 0)); }

BOOL CEdit::GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY, 0, 0)); }

void CEdit::SetModify(BOOL modified) { SendMessage(EM_SETMODIFY, modified, 0); }

// The handler looks only at zero or non-zero: 0 shows the text, and any other character hides it
// behind Qt's own mark.
void CEdit::SetPasswordChar(char ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<BYTE>(ch), 0); }

int CEdit::GetLineCount() const {
    // Counts the lines between line breaks, not the rows that word wrap makes; an empty text
    // counts as 1.
    if (QPlainTextEdit* m = Multi()) return m->document()->blockCount();
    return 1;
}

LRESULT CEdit::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    QLineEdit* line = Line();
    QPlainTextEdit* multi = Multi();
    switch (msg) {
    // Zero asks for the widest limit, 32767. Other values are capped before the cast so that they
    // fit an int. The property written here is what OnSubclassed reads.
    case EM_LIMITTEXT: {
        // As the standard edit: text already there stays, even beyond the new limit.
        m_limit = wParam == 0 ? 32767 : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
        if (line) {
            line->setProperty(kTypingLimit, m_limit);
            FitWidgetLimit(line, m_limit);
        }
        return 0;
    }
    case EM_GETLIMITTEXT: return m_limit;
    case EM_SETSEL: {
        const int len = line ? static_cast<int>(line->text().size()) : (multi ? multi->toPlainText().size() : 0);
        // Narrowing to int turns a -1 that was widened to WPARAM back into -1, which the next test
        // depends on.
        int start = static_cast<int>(static_cast<intptr_t>(static_cast<int>(wParam)));
        int end = static_cast<int>(lParam);
        if (start == -1) {
            if (line) line->deselect();
            if (multi) {
                QTextCursor c = multi->textCursor();
                c.clearSelection();
                multi->setTextCursor(c);
            }
            return 0;
        }
        // An end of -1 means the end of the text, so (0, -1) on five characters selects all five.
        // With (9, 2) the start is clamped to 5 and the length is -3, which selects 2 to 5 with
        // the caret at 2.
        if (end < 0 || end > len) end = len;
        start = std::clamp(start, 0, len);
        if (line) line->setSelection(start, end - start);
        if (multi) {
            QTextCursor c = multi->textCursor();
            c.setPosition(start);
            // KeepAnchor holds the start fixed while the caret moves, and that makes the
            // selection.
            c.setPosition(end, QTextCursor::KeepAnchor);
            multi->setTextCursor(c);
        }
        return 0;
    }
    case EM_GETSEL: {
        int s = 0, e = 0;
        if (line) {
            // With nothing selected, both ends report the caret.
            if (line->hasSelectedText()) {
                s = line->selectionStart();
                e = s + static_cast<int>(line->selectedText().size());
            } else {
                s = e = line->cursorPosition();
            }
        } else if (multi) {
            const QTextCursor c = multi->textCursor();
            s = c.selectionStart();
            e = c.selectionEnd();
        }
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e);
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(s), static_cast<WORD>(e)));
    }
    case EM_REPLACESEL: {
        // A null pointer counts as empty text, so it deletes the selection. On a single line, Qt's
        // insert also obeys the filter and the widget's maximum.
        const QString t = platform::ToQt(lParam ? reinterpret_cast<const char*>(lParam) : "");
        if (line) line->insert(t);
        if (multi) multi->insertPlainText(t);
        return 0;
    }
    case EM_SETREADONLY:
        // The style bit has to follow the widget, since CtlColorKind and ApplyStyleTo read it.
        m_style = wParam ? (m_style | ES_READONLY) : (m_style & ~ES_READONLY);
        if (line) line->setReadOnly(wParam != 0);
        if (multi) multi->setReadOnly(wParam != 0);
        return TRUE;
    case EM_GETMODIFY: return line ? line->isModified() : (multi ? multi->document()->isModified() : 0);
    case EM_SETMODIFY:
        if (line) line->setModified(wParam != 0);
        if (multi) multi->document()->setModified(wParam != 0);
        return 0;
    case EM_SETPASSWORDCHAR:
        if (line) line->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
        return 0;
    case EM_SCROLLCARET: return TRUE;
    case WM_COPY:
        if (line) line->copy();
        if (multi) multi->copy();
        return 0;
    case WM_CUT:
        if (line) line->cut();
        if (multi) multi->cut();
        return 0;
    case WM_PASTE:
        if (line) line->paste();
        if (multi) multi->paste();
        return 0;
    case WM_CLEAR:
        if (line) line->del();
        // textCursor() returns a copy, but its edits act on the document, so it need not be set
        // back.
        if (multi) multi->textCursor().removeSelectedText();
        return 0;
    case WM_GETDLGCODE:
        // A multi-line edit with ES_WANTRETURN claims all keys, so that Enter makes a new line
        // instead of pressing the dialog's default button.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               ((multi && (m_style & ES_WANTRETURN)) ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS: {
        // The base class handles the focus change first, so the parent hears of it once it is
        // done.
        const LRESULT r = CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        NotifyCommand(EN_SETFOCUS);
        return r;
    }
    case WM_KILLFOCUS: {
        const LRESULT r = CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        NotifyCommand(EN_KILLFOCUS);
        return r;
    }
    case WM_CHAR: {
        const unsigned char c = static_cast<unsigned char>(wParam);
        // Selected text will be replaced and so does not count: with limit 10 and ten characters,
        // typing is refused, but with three of them selected 10 - 3 = 7 leaves room. Codes below
        // 0x20, such as backspace, are not held back.
        if (line && c >= 0x20 && line->text().size() - line->selectedText().size() >= m_limit) {
            // A character that would take the text past the limit is refused, even where the
            // program set a longer text (the widget's own limit lets that one stand).
            NotifyCommand(EN_MAXTEXT);
            return 0;
        }
        // Clipboard keys that code sends as characters.
        if (c == 0x16 || c == 0x03 || c == 0x18) {
            // A character sent by code becomes a clipboard message: 0x16 paste, 0x03 copy, 0x18
            // cut. One that came from a Qt key event goes on to the base class like other
            // characters.
            if (!CurrentMessageFromQt()) return DefWindowProc(c == 0x16 ? WM_PASTE : c == 0x03 ? WM_COPY : WM_CUT, 0, 0);
        }
        return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
    default: return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// ---- CButton ----

BOOL CButton::Create(const std::string& caption, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    if (!CreateEx(0, caption, style, rect, parent, id)) return FALSE;
    Connect();
    return TRUE;
}

// The type bits pick the widget class once, at creation; a later style change does not swap the
// widget.
QWidget* CButton::CreateWidget(QWidget* parent) {
    const UINT t = ButtonType(m_style);
    QWidget* w = nullptr;
    if (IsCheckType(t)) {
        auto* c = new CheckWidget(parent);
        c->setTristate(t == BS_3STATE || t == BS_AUTO3STATE);
        w = c;
    } else if (IsRadioType(t)) {
        auto* r = new RadioWidget(parent);
        r->setAutoExclusive(false);  // groups run from WS_GROUP to WS_GROUP, as in dialogs
        w = r;
    } else if (t == BS_GROUPBOX) {
        w = new GroupWidget(parent);
    } else {
        auto* p = new QPushButton(parent);
        // Inside a dialog Qt would otherwise make the focused push button the default; here the
        // style alone decides.
        p->setAutoDefault(false);
        p->setDefault(t == BS_DEFPUSHBUTTON);
        p->setFlat(m_style & BS_FLAT);
        w = p;
    }
    return w;
}

bool CButton::CanAdopt(QWidget* widget) const {
    return qobject_cast<QAbstractButton*>(widget) != nullptr || qobject_cast<QGroupBox*>(widget) != nullptr;
}

void CButton::OnSubclassed() { Connect(); }

void CButton::Connect() {
    if (auto* b = qobject_cast<QAbstractButton*>(GetSafeWidget())) {
        // Qt emits clicked for the user's clicks and for click(), but not for setChecked, so
        // BM_CLICK notifies the parent and BM_SETCHECK does not.
        QObject::connect(b, &QAbstractButton::clicked, SignalContext(), [this] { NotifyCommand(BN_CLICKED); });
    }
    // Placed beneath its siblings so that the box does not cover the controls it surrounds.
    if (ButtonType(m_style) == BS_GROUPBOX && GetSafeWidget()) GetSafeWidget()->lower();
}

void CButton::ApplyText() {
    const QString t = platform::ToQt(m_text);
    if (auto* b = qobject_cast<QAbstractButton*>(GetSafeWidget())) {
        // This has to come before the shortcut is cleared, because setText makes a new shortcut
        // from the '&' in the text.
        b->setText(t);
        // The dialog's keyboard presses a button by its letter, not a shortcut of the widget's.
        b->setShortcut(QKeySequence());
    }
    else if (auto* g = qobject_cast<QGroupBox*>(GetSafeWidget())) g->setTitle(t);
}

// The user cannot edit a caption, so the stored text is current and keeps its '&' marks.
std::string CButton::ReadText() const { return m_text; }

void CButton::ApplyStyle(DWORD oldStyle) {
    if (auto* p = qobject_cast<QPushButton*>(GetSafeWidget())) {
        // Only the default and flat marks of a push button follow the new style here; the rest is
        // left to the base class.
        p->setDefault(ButtonType(m_style) == BS_DEFPUSHBUTTON);
        p->setFlat(m_style & BS_FLAT);
    }
    CWidgetWnd::ApplyStyle(oldStyle);
}

UINT CButton::CtlColorKind() const {
    const UINT t = ButtonType(m_style);
    if (t == BS_OWNERDRAW) return 0xFFFF;
    // Check boxes, radio buttons and group boxes ask for the colours of a static, and just the two
    // push button types for those of a button.
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON ? CTLCOLOR_BTN : CTLCOLOR_STATIC;
}

bool CButton::UsesButtonBackground() const {
    const UINT t = ButtonType(m_style);
    return IsCheckType(t) || IsRadioType(t);
}

int CButton::GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK, 0, 0)); }

void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check), 0); }

UINT CButton::GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE, 0, 0)); }

void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight, 0); }

void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }

// Draws nothing here. OnPaint sends WM_DRAWITEM to the owner, and OnChildNotify calls this when
// that message comes back to the button.
void CButton::DrawItem(DRAWITEMSTRUCT*) {}

// Clears the other radio buttons of this one's group, in the order of the parent's children. With
// A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A and on to D, then clears A and
// B.
void CButton::UncheckGroupSiblings() {
    CWidgetWnd* parent = GetParent();
    if (parent == nullptr) return;
    const auto& sib = parent->Children();
    const auto me = std::find(sib.begin(), sib.end(), this);
    if (me == sib.end()) return;
    // The group: back to the control that starts it (WS_GROUP), on to the next one that does.
    auto first = me;
    while (first != sib.begin() && !((*first)->GetStyle() & WS_GROUP)) --first;
    // Starts one past this button; otherwise its own WS_GROUP bit would end the group at once.
    auto last = me + 1;
    while (last != sib.end() && !((*last)->GetStyle() & WS_GROUP)) ++last;
    for (auto it = first; it != last; ++it) {
        auto* b = dynamic_cast<CButton*>(*it);
        // Other kinds of control inside the range are passed over without ending the group.
        // SetCheck sends no BN_CLICKED, so the parent hears of the clicked button alone.
        if (b && b != this && IsRadioType(ButtonType(b->m_style))) b->SetCheck(BST_UNCHECKED);
    }
}

void CButton::OnPaint() {
    // Every type except owner-drawn is painted by the base class.
    if (ButtonType(m_style) != BS_OWNERDRAW) {
        CWidgetWnd::OnPaint();
        return;
    }
    auto* b = qobject_cast<QAbstractButton*>(GetSafeWidget());
    CPaintDC dc(this);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = GetDlgCtrlID();
    dis.itemAction = ODA_DRAWENTIRE;
    if (b && b->isDown()) dis.itemState |= ODS_SELECTED;
    if (b && b->hasFocus()) dis.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled()) dis.itemState |= ODS_DISABLED;
    dis.hwndItem = GetSafeHwnd();
    dis.hDC = &dc;
    GetClientRect(&dis.rcItem);
    // The structure and the paint DC live on this stack frame; SendMessage returns only after the
    // receiver has drawn, so the pointers stay valid for it.
    if (CWidgetWnd* to = GetOwner()) to->SendMessage(WM_DRAWITEM, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&dis));
}

BOOL CButton::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        // TRUE reports the message as handled.
        return TRUE;
    }
    return CWidgetWnd::OnChildNotify(msg, wParam, lParam, result);
}

// State messages go by the class of the widget, not by the style bits, so they also suit an
// adopted widget.
LRESULT CButton::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    QWidget* w = GetSafeWidget();
    auto* b = qobject_cast<QAbstractButton*>(w);
    const UINT t = ButtonType(m_style);
    switch (msg) {
    case BM_GETCHECK:
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            return c->checkState() == Qt::Checked ? BST_CHECKED : c->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
        }
        if (auto* r = qobject_cast<QRadioButton*>(w)) return r->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        // Push buttons and group boxes hold no check state and report unchecked.
        return BST_UNCHECKED;
    case BM_SETCHECK:
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            // Indeterminate on a two-state box becomes unchecked. Without the isTristate test, Qt
            // would turn the box into a three-state one.
            c->setCheckState(wParam == BST_CHECKED ? Qt::Checked : wParam == BST_INDETERMINATE && c->isTristate() ? Qt::PartiallyChecked : Qt::Unchecked);
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            r->setChecked(wParam == BST_CHECKED);
        }
        return 0;
    case BM_GETSTATE: {
        LRESULT s = 0;
        // The check state fills the low bits and the flags are added above it: checked, held down
        // and focused gives 1 + 4 + 8 = 13.
        if (msg == BM_GETSTATE) s = DefWindowProc(BM_GETCHECK, 0, 0);
        if (b && b->isDown()) s |= 0x0004;  // BST_PUSHED
        if (w && w->hasFocus()) s |= 0x0008;  // BST_FOCUS
        return s;
    }
    case BM_SETSTATE:
        if (b) b->setDown(wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        const DWORD old = m_style;
        // The low 16 bits are the button's own style and are replaced; the upper 16 hold window
        // styles such as WS_CHILD and WS_GROUP and stay: 0x50010000 with style 1 becomes
        // 0x50010001. ApplyStyle reads m_style, so this comes first.
        m_style = (m_style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
        ApplyStyle(old);
        if (lParam && w) w->update();
        return 0;
    }
    case BM_CLICK:
        // click() takes the same path as the mouse: AutoState changes the state, then the clicked
        // signal sends BN_CLICKED. A disabled button ignores the message.
        if (b && b->isEnabled()) b->click();
        return 0;
    case WM_GETDLGCODE:
        if (IsRadioType(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (t == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_NCHITTEST: return t == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        const LRESULT r = CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        // Focus changes are reported just for buttons with BS_NOTIFY, whereas an edit reports its
        // own without being asked.
        if (m_style & BS_NOTIFY) NotifyCommand(msg == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        return r;
    }
    default: return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// ---- CStatic ----

BOOL CStatic::Create(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    // There is no signal to connect: a static's notifications come from its mouse messages in
    // DefWindowProc.
    return CreateEx(0, text, style, rect, parent, id);
}

// Rectangles, frames and etched lines become a plain QFrame without text; every other type becomes
// a label.
QWidget* CStatic::CreateWidget(QWidget* parent) {
    const DWORD t = m_style & SS_TYPEMASK;
    if (t == SS_BLACKRECT || t == SS_GRAYRECT || t == SS_WHITERECT || t == SS_BLACKFRAME || t == SS_GRAYFRAME ||
        t == SS_WHITEFRAME || t == SS_ETCHEDHORZ || t == SS_ETCHEDVERT || t == SS_ETCHEDFRAME) {
        auto* f = new QFrame(parent);
        QPalette pal = f->palette();
        const QColor c = t == SS_BLACKRECT || t == SS_BLACKFRAME ? QColor(0, 0, 0)
                         : t == SS_WHITERECT || t == SS_WHITEFRAME ? QColor(255, 255, 255)
                                                                   : QColor(128, 128, 128);
        if (t == SS_BLACKRECT || t == SS_GRAYRECT || t == SS_WHITERECT) {
            // The fill colour shows only with the automatic background switched on below.
            pal.setColor(QPalette::Window, c);
            f->setPalette(pal);
            f->setAutoFillBackground(true);
        } else if (t == SS_ETCHEDHORZ) {
            f->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        } else if (t == SS_ETCHEDVERT) {
            f->setFrameStyle(QFrame::VLine | QFrame::Sunken);
        } else if (t == SS_ETCHEDFRAME) {
            f->setFrameStyle(QFrame::Box | QFrame::Sunken);
        } else {
            // A plain frame is drawn in the WindowText colour, so that is the role to set.
            pal.setColor(QPalette::WindowText, c);
            f->setPalette(pal);
            f->setFrameStyle(QFrame::Box | QFrame::Plain);
        }
        return f;
    }
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);  // host and file texts are never rich text
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    // The label is passed in because it is not yet handed over to this object, as in
    // CEdit::CreateWidget.
    ApplyStyleTo(l);
    return l;
}

void CStatic::ApplyStyleTo(QLabel* l) const {
    const DWORD t = m_style & SS_TYPEMASK;
    // SS_CENTERIMAGE centres the text vertically; without it the text starts at the top.
    Qt::Alignment a = (m_style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    a |= t == SS_CENTER ? Qt::AlignHCenter : t == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    l->setAlignment(a);
    // Only the left, centred and right types wrap; the remaining types keep their text on one
    // line.
    l->setWordWrap(t == SS_LEFT || t == SS_CENTER || t == SS_RIGHT);
    if (m_style & SS_SUNKEN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    else if (m_style & WS_BORDER) l->setFrameStyle(QFrame::Box | QFrame::Plain);
    else l->setFrameStyle(QFrame::NoFrame);
}

void CStatic::ApplyStyle(DWORD oldStyle) {
    if (auto* l = qobject_cast<QLabel*>(GetSafeWidget())) {
        ApplyStyleTo(l);
        // The text is set again because SS_NOPREFIX may have changed, and it decides whether '&'
        // is stripped.
        ApplyText();
    }
    CWidgetWnd::ApplyStyle(oldStyle);
}

bool CStatic::CanAdopt(QWidget* widget) const {
    return qobject_cast<QLabel*>(widget) != nullptr || qobject_cast<QFrame*>(widget) != nullptr;
}

void CStatic::ApplyText() {
    if (auto* l = qobject_cast<QLabel*>(GetSafeWidget())) {
        // With SS_NOPREFIX each '&' is shown as it stands. A static made as a frame has no label,
        // so its text stays in m_text.
        l->setText((m_style & SS_NOPREFIX) ? platform::ToQt(m_text) : StripMnemonics(m_text));
    }
}

LRESULT CStatic::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // Without SS_NOTIFY the static reports itself transparent, so a click on it counts for the
    // window beneath.
    case WM_NCHITTEST: return (m_style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        if (m_style & SS_NOTIFY) NotifyCommand(STN_CLICKED);
        return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    case WM_LBUTTONDBLCLK:
        if (m_style & SS_NOTIFY) NotifyCommand(STN_DBLCLK);
        return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    default: return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// ---- by class name ----

namespace platform {

// Makes the object alone, without a widget; CreateControl gives it one. Names match in any letter
// case, the caller owns the result, and an unknown name gives null, which must be checked before
// use.
std::unique_ptr<CWidgetWnd> MakeControl(const std::string& className) {
    const std::string c = Lower(className);
    if (c == "button") return std::make_unique<CButton>();
    if (c == "edit") return std::make_unique<CEdit>();
    if (c == "static") return std::make_unique<CStatic>();
    if (c == "combobox") return std::make_unique<CComboBox>();
    if (c == "listbox") return std::make_unique<CListBox>();
    if (c == "syslistview32") return std::make_unique<CListCtrl>();
    if (c == "systabcontrol32") return std::make_unique<CTabCtrl>();
    if (c == "sysheader32") return std::make_unique<CHeaderCtrl>();
    if (c == "msctls_trackbar32") return std::make_unique<CSliderCtrl>();
    if (c == "msctls_progress32") return std::make_unique<CProgressCtrl>();
    if (c == "msctls_updown32") return std::make_unique<CSpinButtonCtrl>();
    if (c == "scrollbar") return std::make_unique<CScrollBar>();
    if (c == "sysdatetimepick32") return std::make_unique<CDateTimeCtrl>();
    if (c == "sysmonthcal32") return std::make_unique<CMonthCalCtrl>();
    if (c == "sysipaddress32") return std::make_unique<CIPAddressCtrl>();
    return nullptr;
}

// Calls the Create of the control's actual class, found by casting, since the classes take
// different arguments. A class derived from one of these takes its base's branch, and a control
// that matches none gets the general Create with the text.
BOOL CreateControl(CWidgetWnd& control, const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent,
                   UINT id) {
    // Added here so that a caller's style cannot make a top-level window of the control.
    style |= WS_CHILD;
    // Buttons and statics take their text in Create and return straight away; the branches below
    // pass none, apart from the last.
    if (auto* b = dynamic_cast<CButton*>(&control)) return b->Create(text, style, rect, parent, id);
    if (auto* s = dynamic_cast<CStatic*>(&control)) return s->Create(text, style, rect, parent, id);
    BOOL ok = FALSE;
    if (auto* e = dynamic_cast<CEdit*>(&control)) ok = e->Create(style, rect, parent, id);
    else if (auto* cb = dynamic_cast<CComboBox*>(&control)) ok = cb->Create(style, rect, parent, id);
    else if (auto* lb = dynamic_cast<CListBox*>(&control)) ok = lb->Create(style, rect, parent, id);
    else if (auto* lv = dynamic_cast<CListCtrl*>(&control)) ok = lv->Create(style, rect, parent, id);
    else if (auto* tc = dynamic_cast<CTabCtrl*>(&control)) ok = tc->Create(style, rect, parent, id);
    else if (auto* hd = dynamic_cast<CHeaderCtrl*>(&control)) ok = hd->Create(style, rect, parent, id);
    else if (auto* sl = dynamic_cast<CSliderCtrl*>(&control)) ok = sl->Create(style, rect, parent, id);
    else if (auto* pb = dynamic_cast<CProgressCtrl*>(&control)) ok = pb->Create(style, rect, parent, id);
    else if (auto* ud = dynamic_cast<CSpinButtonCtrl*>(&control)) ok = ud->Create(style, rect, parent, id);
    else if (auto* sb = dynamic_cast<CScrollBar*>(&control)) ok = sb->Create(style, rect, parent, id);
    else if (auto* dt = dynamic_cast<CDateTimeCtrl*>(&control)) ok = dt->Create(style, rect, parent, id);
    else if (auto* mc = dynamic_cast<CMonthCalCtrl*>(&control)) ok = mc->Create(style, rect, parent, id);
    else if (auto* ip = dynamic_cast<CIPAddressCtrl*>(&control)) ok = ip->Create(style, rect, parent, id);
    else ok = control.Create(text, style, rect, parent, id);
    // Edits and address fields get their text once the widget exists. For an edit this runs
    // through ApplyText, so it may be longer than the typing limit.
    if (ok && !text.empty() && (dynamic_cast<CEdit*>(&control) || dynamic_cast<CIPAddressCtrl*>(&control))) {
        control.SetWindowText(text);
    }
    return ok;
}

}  // namespace platform
