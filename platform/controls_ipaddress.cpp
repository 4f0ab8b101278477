// The IP address control: four small line edits in one frame, moving between themselves the way
// a dealer types an address ("10.1.2.3", or "10" "1" "2" "3" with the dots).
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/controls.h"
#include "platform/qtext.h"

namespace {

// Runs an address entry box made of four digit fields, behind the IPM_ message interface of the
// Windows address control. IpWidget builds the fields and moves the focus among them, while
// IpField turns separators, arrows and a third digit into such moves. CIPAddressCtrl looks the
// widget up through Ip() and keeps no copy of the address: the field texts are the address, and
// FieldValue reads them through the limits in m_low and m_high. Connect needs an existing widget,
// so it runs after CreateEx or when a widget has been adopted.
class IpField;

class IpWidget : public QFrame {
public:
    explicit IpWidget(QWidget* parent);
    std::array<IpField*, 4> fields{};
    void Move(int from, int step, bool selectAll);
};

class IpField : public QLineEdit {
public:
    IpField(IpWidget* owner, int index) : QLineEdit(owner), m_owner(owner), m_index(index) {
        setMaxLength(3);
        setFrame(false);
        setAlignment(Qt::AlignCenter);
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this));
        // Tab moves past the control as a whole; the fields are reached by typing and the arrows.
        if (index > 0) setFocusPolicy(Qt::ClickFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // With Ctrl or Alt held, a period or space is not a separator and goes on to the line
        // edit.
        const bool plain = (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
        // Both edge tests require that nothing is selected, so that arrows and Backspace act on a
        // selection before they leave the field. In a blank field both are true, and either arrow
        // leaves it.
        const bool atStart = cursorPosition() == 0 && !hasSelectedText();
        const bool atEnd = cursorPosition() == text().size() && !hasSelectedText();
        if (plain && (e->key() == Qt::Key_Period || e->key() == Qt::Key_Space)) {
            // A separator ends a field with a value; in a blank field it does nothing.
            if (!text().isEmpty()) m_owner->Move(m_index, 1, true);
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Right && atEnd) return m_owner->Move(m_index, 1, false);
        if (e->key() == Qt::Key_Left && atStart) return m_owner->Move(m_index, -1, false);
        if (e->key() == Qt::Key_Backspace && atStart) return m_owner->Move(m_index, -1, false);
        // The text is compared across the base handler, so a digit refused by the validator or the
        // length limit does not move the focus. Typing 1, 9, 2 moves on after the 2, while 10
        // waits for a separator or an arrow.
        const QString before = text();
        QLineEdit::keyPressEvent(e);
        const bool typedDigit = !e->text().isEmpty() && e->text()[0].isDigit();
        if (typedDigit && text() != before && text().size() == 3 && cursorPosition() == 3) m_owner->Move(m_index, 1, true);
    }

private:
    IpWidget* m_owner;
    int m_index;
};

IpWidget::IpWidget(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            row->addWidget(dot);
        }
        fields[i] = new IpField(this, i);
        row->addWidget(fields[i], 1);
    }
    // Focus given to the frame lands in the first field.
    setFocusProxy(fields[0]);
}

// Moves past either end are ignored, so the fields can ask without checking their place. Without
// selectAll the cursor enters from the side it came from: step 1 puts it at 0, step -1 behind the
// last digit, where the next Backspace deletes.
void IpWidget::Move(int from, int step, bool selectAll) {
    const int to = from + step;
    if (to < 0 || to > 3) return;
    QLineEdit* f = fields[to];
    f->setFocus(Qt::OtherFocusReason);
    if (selectAll) f->selectAll();
    else f->setCursorPosition(step > 0 ? 0 : static_cast<int>(f->text().size()));
}

// Null when there is no widget or it is of another type, so callers must test the result.
IpWidget* Ip(const CWidgetWnd* wnd) { return dynamic_cast<IpWidget*>(wnd->GetSafeWidget()); }

}  // namespace

BOOL CIPAddressCtrl::Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    if (!CreateEx(0, "", style, rect, parent, id)) return FALSE;
    Connect();
    return TRUE;
}

QWidget* CIPAddressCtrl::CreateWidget(QWidget* parent) { return new IpWidget(parent); }

bool CIPAddressCtrl::CanAdopt(QWidget* widget) const { return dynamic_cast<IpWidget*>(widget) != nullptr; }

void CIPAddressCtrl::OnSubclassed() { Connect(); }

void CIPAddressCtrl::Connect() {
    IpWidget* ip = Ip(this);
    if (ip == nullptr) return;
    for (int i = 0; i < 4; ++i) {
        IpField* f = ip->fields[i];
        // textEdited fires for user edits only, so a setText from SetAddress or from the handler
        // below sends no EN_CHANGE.
        QObject::connect(f, &QLineEdit::textEdited, SignalContext(), [this](const QString&) { NotifyCommand(EN_CHANGE); });
        // Leaving a field brings its value into the field's range.
        QObject::connect(f, &QLineEdit::editingFinished, SignalContext(), [this, i] {
            // With the limits 0 and 255, 300 becomes 255 and 007 becomes 7. A blank field gives -1
            // and stays blank.
            const int v = FieldValue(i);
            if (IpWidget* w = Ip(this); w != nullptr && v >= 0 && QString::number(v) != w->fields[i]->text()) {
                w->fields[i]->setText(QString::number(v));
            }
        });
    }
}

// Returns -1 for a blank field, which keeps it distinct from a typed 0. Clamping on each read
// means GetAddress stays within the limits even while the user is still typing; the text itself is
// not touched here.
int CIPAddressCtrl::FieldValue(int field) const {
    IpWidget* ip = Ip(this);
    if (ip == nullptr || field < 0 || field > 3) return -1;
    const QString t = ip->fields[field]->text();
    if (t.isEmpty()) return -1;
    return std::clamp(t.toInt(), static_cast<int>(m_low[field]), static_cast<int>(m_high[field]));
}

BOOL CIPAddressCtrl::IsBlank() const {
    for (int i = 0; i < 4; ++i) {
        if (FieldValue(i) >= 0) return FALSE;
    }
    return TRUE;
}

void CIPAddressCtrl::ClearAddress() {
    if (IpWidget* ip = Ip(this)) {
        for (IpField* f : ip->fields) f->clear();
    }
}

// Blank fields are written as 0 and only the return value tells them apart: 10, blank, blank, 3
// gives the bytes 10, 0, 0, 3 and a count of 2.
int CIPAddressCtrl::GetAddress(BYTE& b1, BYTE& b2, BYTE& b3, BYTE& b4) const {
    BYTE* out[4] = {&b1, &b2, &b3, &b4};
    int filled = 0;
    for (int i = 0; i < 4; ++i) {
        const int v = FieldValue(i);
        *out[i] = static_cast<BYTE>(std::max(v, 0));
        if (v >= 0) ++filled;
    }
    return filled;
}

int CIPAddressCtrl::GetAddress(DWORD& address) const {
    BYTE b[4];
    const int filled = GetAddress(b[0], b[1], b[2], b[3]);
    address = MAKEIPADDRESS(b[0], b[1], b[2], b[3]);
    return filled;
}

void CIPAddressCtrl::SetAddress(BYTE b1, BYTE b2, BYTE b3, BYTE b4) { SetAddress(MAKEIPADDRESS(b1, b2, b3, b4)); }

void CIPAddressCtrl::SetAddress(DWORD address) {
    IpWidget* ip = Ip(this);
    if (ip == nullptr) return;
    // The first field takes the highest byte: 0x0A010203, shifted by 24, 16, 8 and 0, fills in 10,
    // 1, 2, 3.
    for (int i = 0; i < 4; ++i) ip->fields[i]->setText(QString::number((address >> (24 - 8 * i)) & 0xFF));
}

void CIPAddressCtrl::SetFieldFocus(WORD field) {
    IpWidget* ip = Ip(this);
    if (ip == nullptr) return;
    if (field > 3) field = 0;
    ip->fields[field]->setFocus(Qt::OtherFocusReason);
    ip->fields[field]->selectAll();
}

void CIPAddressCtrl::SetFieldRange(int field, BYTE low, BYTE high) {
    // std::clamp in FieldValue requires low <= high, so an inverted pair is dropped and the old
    // limits stay.
    if (field < 0 || field > 3 || low > high) return;
    m_low[field] = low;
    m_high[field] = high;
}

void CIPAddressCtrl::ApplyText() {
    // "a.b.c.d" sets the four fields; a text of any other shape, and "0.0.0.0", leaves them blank.
    unsigned v[4];
    char tail = 0;
    const bool address = std::sscanf(m_text.c_str(), "%3u.%3u.%3u.%3u%c", &v[0], &v[1], &v[2], &v[3], &tail) == 4 &&
                         std::all_of(v, v + 4, [](unsigned x) { return x <= 255; });
    if (!address || (v[0] | v[1] | v[2] | v[3]) == 0) {
        ClearAddress();
        return;
    }
    SetAddress(static_cast<BYTE>(v[0]), static_cast<BYTE>(v[1]), static_cast<BYTE>(v[2]), static_cast<BYTE>(v[3]));
}

std::string CIPAddressCtrl::ReadText() const {
    if (Ip(this) == nullptr) return m_text;
    BYTE b[4];
    GetAddress(b[0], b[1], b[2], b[3]);
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return buf;
}

LRESULT CIPAddressCtrl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case IPM_CLEARADDRESS: ClearAddress(); return 0;
    case IPM_SETADDRESS: SetAddress(static_cast<DWORD>(lParam)); return TRUE;
    case IPM_GETADDRESS: {
        DWORD a = 0;
        const int filled = GetAddress(a);
        // The output pointer is optional; the count of filled fields is returned either way.
        if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = a;
        return filled;
    }
    case IPM_SETRANGE:
        if (wParam > 3) return FALSE;
        // The low byte of lParam is the lower limit and the next byte the upper one: 0xC80A means
        // 10 to 200.
        SetFieldRange(static_cast<int>(wParam), LOBYTE_W(static_cast<WORD>(lParam)), static_cast<BYTE>((lParam >> 8) & 0xFF));
        return TRUE;
    case IPM_SETFOCUS: SetFieldFocus(static_cast<WORD>(wParam)); return 0;
    case IPM_ISBLANK: return IsBlank();
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        const LRESULT r = CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        NotifyCommand(msg == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
        return r;
    }
    default: return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
}
