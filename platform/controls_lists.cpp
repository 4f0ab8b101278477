// Combo boxes and list boxes.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QValidator>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/controls.h"
#include "platform/drives.h"
#include "platform/gdi.h"
#include "platform/qtext.h"
#include "platform/widgetwnd_internal.h"

namespace {

// Puts the Win32 combo box and list box interface, as methods and as CB_ and LB_ messages, on top
// of QComboBox and QListWidget. Each DefWindowProc unpacks a message and passes it to the matching
// method, which fetches the Qt widget anew and allows for its absence. User actions travel the
// other way: Connect ties Qt signals to NotifyCommand, so it must run once a widget exists. The
// list box raises m_quiet around its own changes so that they are not reported as user selections.
// Item data lives in the Qt items under the kItemData role, apart from their text.
constexpr int kItemData = Qt::UserRole + 1;

int CompareNoCase(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// The first item after startAfter, wrapping round, whose text matches.
template <typename TextAt>
int Search(int count, int startAfter, const QString& s, bool exact, TextAt textAt) {
    if (count <= 0) return -1;
    // The item at startAfter itself is tried last. With 5 items and startAfter 3 the order is 4,
    // 0, 1, 2, 3; a value of -1 or one out of range starts at 0.
    const int first = (startAfter < 0 || startAfter >= count) ? 0 : startAfter + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        const QString t = textAt(i);
        // Both kinds of match ignore case.
        if (exact ? CompareNoCase(t, s) == 0 : t.startsWith(s, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the input in place and accepts it, so lower-case typing is converted rather than
    // refused.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

}  // namespace

// The drop-down's opening and closing reach the combo's parent.
class ComboAccess {
public:
    static void Dropped(QComboBox* c, bool open) {
        // The cast gives null when no window object belongs to the combo or it is not a CComboBox;
        // then nothing is sent.
        if (auto* wnd = dynamic_cast<CComboBox*>(CWidgetWnd::FromWidget(c))) {
            wnd->NotifyCommand(open ? CBN_DROPDOWN : CBN_CLOSEUP);
        }
    }
};

namespace {

// Windows' combo metrics: a 2-pixel frame and a 16-pixel button. The default style's wider button
// and margins cut short texts in the narrow combos the dialog templates lay out ("NORMAL").
class ComboStyle : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* w) const override {
        if (cc != CC_ComboBox || opt == nullptr) return QProxyStyle::subControlRect(cc, opt, sc, w);
        constexpr int kFrame = 2;
        constexpr int kButton = 16;
        const QRect r = opt->rect;
        // A very narrow combo shrinks the button rather than letting it run over the left frame: a
        // width of 12 leaves 8 pixels, a width of 4 or less leaves none.
        const int button = std::min(kButton, std::max(0, r.width() - 2 * kFrame));
        switch (sc) {
        case SC_ComboBoxArrow:
            // In a 60-pixel combo starting at 0 the button covers 42 to 59, right frame included,
            // and the edit field 3 to 40. visualRect mirrors both for right-to-left layouts.
            return visualRect(opt->direction, r, QRect(r.right() - kFrame - button + 1, r.top(), button + kFrame, r.height()));
        case SC_ComboBoxEditField:
            return visualRect(opt->direction, r,
                              r.adjusted(kFrame + 1, kFrame, -(kFrame + button + 1), -kFrame));
        default:
            return QProxyStyle::subControlRect(cc, opt, sc, w);
        }
    }
};

// QWidget::setStyle takes no ownership, so one instance can serve every ComboWidget and is not
// deleted along with any of them.
QStyle* TheComboStyle() {
    // Kept for the program's life: combos of a later application object use it too.
    static ComboStyle* style = new ComboStyle;
    return style;
}

class ComboWidget : public QComboBox {
public:
    explicit ComboWidget(QWidget* parent) : QComboBox(parent) { setStyle(TheComboStyle()); }
    // The parent is told before the popup opens, so entries that its CBN_DROPDOWN handler adds are
    // already there when the list appears.
    void showPopup() override {
        ComboAccess::Dropped(this, true);
        QComboBox::showPopup();
    }
    // Here the order is reversed: Qt does its closing work first, then CBN_CLOSEUP goes out.
    void hidePopup() override {
        QComboBox::hidePopup();
        ComboAccess::Dropped(this, false);
    }
};

// Draws list box lines with their tab stops.
class TabStopDelegate : public QStyledItemDelegate {
public:
    explicit TabStopDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
    // Distances from the item's left edge. They must ascend, because paint takes the first one
    // that lies beyond the text.
    std::vector<int> stopsDlu;  // empty: every 32 dialog units

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.contains(QLatin1Char('\t'))) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // initStyleOption has just filled in the text, so it can only be cleared after that call.
        // The style then draws the background and selection without text, and the columns go on
        // top.
        opt.text.clear();
        const QWidget* w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, p, w);
        // Four horizontal dialog units make one base width, hence the scaling by base.cx over 4
        // below.
        const SIZE base = platform::DialogBaseUnits(opt.font);
        const QStringList parts = text.split(QLatin1Char('\t'));
        const QFontMetrics fm(opt.font);
        int x = opt.rect.left() + 2;
        p->save();
        p->setPen(opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        for (int i = 0; i < parts.size(); ++i) {
            p->drawText(QRect(x, opt.rect.top(), opt.rect.right() - x, opt.rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                        parts[i]);
            // Measured from the item's left edge, as the stops are, so the 2-pixel inset of the
            // first column is included.
            const int end = x + fm.horizontalAdvance(parts[i]) - opt.rect.left();
            // The next stop after the text.
            int stop = 0;
            if (stopsDlu.empty()) {
                // With base.cx 8 the stops are 64 pixels apart. Text ending at 70 continues at
                // 128, and so does text ending exactly at 64, since a stop must lie beyond the
                // text. The lower bound of 1 prevents a division by zero.
                const int every = std::max(1, MulDiv(32, base.cx, 4));
                stop = (end / every + 1) * every;
            } else {
                stop = -1;
                // With base.cx 8, stops of 20 and 60 units lie at 40 and 120 pixels, so text
                // ending at 50 continues at 120.
                for (int s : stopsDlu) {
                    const int px = MulDiv(s, base.cx, 4);
                    if (px > end) {
                        stop = px;
                        break;
                    }
                }
                // Behind the last stop, columns are kept apart by the width of one space.
                if (stop < 0) stop = end + fm.horizontalAdvance(QLatin1Char(' '));
            }
            x = opt.rect.left() + stop;
        }
        p->restore();
    }
};

}  // namespace

// ---- CComboBox ----

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    // Connect works on the widget, so creation has to succeed first.
    if (!CreateEx(0, "", style, rect, parent, id)) return FALSE;
    Connect();
    return TRUE;
}

QWidget* CComboBox::CreateWidget(QWidget* parent) {
    auto* c = new ComboWidget(parent);
    // The two low style bits hold the kind as one number, not as separate flags. CBS_DROPDOWNLIST
    // is 3 and contains the bits of the other two kinds, so it has to be compared as a whole.
    const DWORD kind = m_style & 0x3;
    c->setEditable(kind != CBS_DROPDOWNLIST);
    // Under Qt's default policy, Enter in the edit field would add the typed text to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setDuplicatesEnabled(true);
    // A starting value, which PlaceRect replaces when it gets a rectangle taller than the field.
    c->setMaxVisibleItems(20);
    // lineEdit() is null unless the combo is editable, so this has to follow setEditable.
    if (QLineEdit* e = c->lineEdit()) {
        c->setCompleter(nullptr);  // typing completes nothing by itself
        if (m_style & CBS_UPPERCASE) e->setValidator(new UpperCase(e));
    }
    return c;
}

QComboBox* CComboBox::Combo() const { return qobject_cast<QComboBox*>(GetSafeWidget()); }

QRect CComboBox::PlaceRect(const QRect& requested) {
    // The rectangle a combo box is given holds its drop-down list too: the box itself is as high
    // as its selection field, and the list shows as many items as the rest holds.
    QComboBox* c = Combo();
    if (c == nullptr) return requested;
    const int field = c->sizeHint().height();
    // A rectangle no taller than the field says nothing about the list, so the row count stays as
    // it was.
    if (requested.height() <= field) return requested;
    // A row is estimated as the font height plus 2. With a field of 24 pixels, a requested height
    // of 124 and rows of 20, the list shows 5 items and the box becomes 24 high.
    const int item = std::max(1, QFontMetrics(c->font()).height() + 2);
    c->setMaxVisibleItems(std::max(1, (requested.height() - field) / item));
    return QRect(requested.topLeft(), QSize(requested.width(), field));
}

bool CComboBox::CanAdopt(QWidget* widget) const { return qobject_cast<QComboBox*>(widget) != nullptr; }

void CComboBox::OnSubclassed() {
    // The control's limit goes with its widget.
    QComboBox* c = Combo();
    if (QLineEdit* e = c != nullptr ? c->lineEdit() : nullptr) {
        // A limit that LimitText stored on the line edit takes precedence over m_limit, so it
        // holds when another CComboBox takes the widget over.
        if (e->property(platform::kTypingLimit).isValid()) m_limit = e->property(platform::kTypingLimit).toInt();
        platform::FitWidgetLimit(e, m_limit);
    }
    Connect();
}

void CComboBox::Connect() {
    QComboBox* c = Combo();
    if (c == nullptr) return;
    // activated comes from user choices only, so SetCurSel does not send CBN_SELCHANGE. That is
    // why the combo box needs no counterpart to the list box's m_quiet.
    QObject::connect(c, qOverload<int>(&QComboBox::activated), SignalContext(), [this](int) {
        NotifyCommand(CBN_SELCHANGE);
        NotifyCommand(CBN_SELENDOK);
    });
    if (QLineEdit* e = c->lineEdit()) {
        // textChanged also fires when the program sets the text, so the limit is fitted anew after
        // either kind of change. textEdited, below, covers typing alone and so drives the
        // notifications.
        QObject::connect(e, &QLineEdit::textChanged, SignalContext(), [this, e](const QString&) { platform::FitWidgetLimit(e, m_limit); });
        QObject::connect(e, &QLineEdit::textEdited, SignalContext(), [this](const QString&) {
            NotifyCommand(CBN_EDITUPDATE);
            NotifyCommand(CBN_EDITCHANGE);
        });
    }
}

// A drop-down list has no edit field, so it is coloured as a list box.
UINT CComboBox::CtlColorKind() const { return (m_style & 0x3) == CBS_DROPDOWNLIST ? CTLCOLOR_LISTBOX : CTLCOLOR_EDIT; }

// Binary search for the place behind all entries that compare equal without regard to case. Adding
// "beta" to Alpha, Beta, Beta, Delta tests index 2, then 3, and returns 3. The entries must
// already be in this order, and the caller must have made sure that the widget exists, as
// AddString does.
int CComboBox::SortedPosition(const std::string& text) const {
    QComboBox* c = Combo();
    const QString t = platform::ToQt(text);
    int lo = 0, hi = c->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CompareNoCase(c->itemText(mid), t) <= 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

int CComboBox::AddString(const std::string& text) {
    QComboBox* c = Combo();
    if (c == nullptr) return CB_ERR;
    return InsertString((m_style & CBS_SORT) ? SortedPosition(text) : c->count(), text);
}

// A negative index appends, as does one equal to the count; a larger one fails. CBS_SORT has no
// effect here, since AddString works out the sorted position beforehand.
int CComboBox::InsertString(int index, const std::string& text) {
    QComboBox* c = Combo();
    if (c == nullptr || index > c->count()) return CB_ERR;
    if (index < 0) index = c->count();
    // QComboBox can make the first item added to an empty list current, which would also overwrite
    // the edit field. The selection and the typed text are therefore noted before the insertion.
    const int before = c->currentIndex();
    const QString edit = c->isEditable() ? c->currentText() : QString();
    QString item = platform::ToQt(text);
    // As under Win32, the case styles apply to the list's entries too, not only to typing.
    if (m_style & CBS_UPPERCASE) item = item.toUpper();
    else if (m_style & CBS_LOWERCASE) item = item.toLower();
    c->insertItem(index, item);
    // A new item is not selected by being added.
    if (before < 0) {
        // Setting the index to -1 empties the edit field, so the noted text must be put back
        // afterwards.
        c->setCurrentIndex(-1);
        if (c->isEditable()) c->setEditText(edit);
    }
    return index;
}

// Lists drives only: attributes without DDL_DRIVES give CB_ERR. Drive C becomes "[-c-]". The
// result is the index of the last entry added, or CB_ERR when there is no drive.
int CComboBox::Dir(UINT attr, const std::string& /*wildcard*/) {
    if (Combo() == nullptr || (attr & DDL_DRIVES) == 0) return CB_ERR;
    int last = CB_ERR;
    for (const char letter : platform::DriveLetters()) {
        // std::tolower is defined only for unsigned char values and EOF, so a plain char is
        // converted first.
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        last = AddString(std::string("[-") + lower + "-]");
        if (last < 0) return CB_ERR;
    }
    return last;
}

// Returns the number of entries left, not the index removed.
int CComboBox::DeleteString(int index) {
    QComboBox* c = Combo();
    if (c == nullptr || index < 0 || index >= c->count()) return CB_ERR;
    c->removeItem(index);
    return c->count();
}

void CComboBox::ResetContent() {
    QComboBox* c = Combo();
    if (c == nullptr) return;
    c->clear();
    // Typed text need not belong to an entry, so the edit field is emptied separately.
    if (QLineEdit* e = c->lineEdit()) e->clear();
}

int CComboBox::GetCount() const { return Combo() ? Combo()->count() : CB_ERR; }

int CComboBox::GetCurSel() const { return Combo() ? Combo()->currentIndex() : CB_ERR; }

int CComboBox::SetCurSel(int index) {
    QComboBox* c = Combo();
    if (c == nullptr) return CB_ERR;
    // An index of -1 is the way to clear the selection. It returns CB_ERR like a bad index does,
    // although the selection and the edit text have been cleared.
    if (index < 0 || index >= c->count()) {
        c->setCurrentIndex(-1);
        if (QLineEdit* e = c->lineEdit()) e->clear();
        return CB_ERR;
    }
    c->setCurrentIndex(index);
    return index;
}

// The result is the length in bytes after FromQt, which can differ from the number of characters
// in the QString. On failure out is left empty.
int CComboBox::GetLBText(int index, std::string& out) const {
    QComboBox* c = Combo();
    out.clear();
    if (c == nullptr || index < 0 || index >= c->count()) return CB_ERR;
    out = platform::FromQt(c->itemText(index));
    return static_cast<int>(out.size());
}

// No buffer size is passed: the caller must provide GetLBTextLen(index) + 1 bytes, as the
// terminator is copied too. With a null buffer only the length is returned.
int CComboBox::GetLBText(int index, char* buffer) const {
    std::string t;
    const int n = GetLBText(index, t);
    if (n == CB_ERR || buffer == nullptr) return n;
    std::memcpy(buffer, t.c_str(), t.size() + 1);
    return n;
}

int CComboBox::GetLBTextLen(int index) const {
    std::string t;
    return GetLBText(index, t);
}

int CComboBox::FindString(int startAfter, const std::string& prefix) const {
    QComboBox* c = Combo();
    if (c == nullptr) return CB_ERR;
    return Search(c->count(), startAfter, platform::ToQt(prefix), false, [c](int i) { return c->itemText(i); });
}

int CComboBox::FindStringExact(int startAfter, const std::string& text) const {
    QComboBox* c = Combo();
    if (c == nullptr) return CB_ERR;
    return Search(c->count(), startAfter, platform::ToQt(text), true, [c](int i) { return c->itemText(i); });
}

// When nothing matches, SetCurSel is not reached and the present selection stays.
int CComboBox::SelectString(int startAfter, const std::string& prefix) {
    const int i = FindString(startAfter, prefix);
    if (i < 0) return CB_ERR;
    return SetCurSel(i);
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
    QComboBox* c = Combo();
    if (c == nullptr || index < 0 || index >= c->count()) return CB_ERR;
    // Stored as a 64-bit number, so a pointer-sized value fits; GetItemData must read the same
    // role and type.
    c->setItemData(index, QVariant::fromValue<qulonglong>(data), kItemData);
    return 0;
}

// An entry without data gives 0. Data with all bits set cannot be told from the CB_ERR result for
// a bad index.
DWORD_PTR CComboBox::GetItemData(int index) const {
    QComboBox* c = Combo();
    if (c == nullptr || index < 0 || index >= c->count()) return static_cast<DWORD_PTR>(CB_ERR);
    return static_cast<DWORD_PTR>(c->itemData(index, kItemData).toULongLong());
}

void CComboBox::ShowDropDown(BOOL show) {
    if (QComboBox* c = Combo()) {
        if (show) c->showPopup();
        else c->hidePopup();
    }
}

BOOL CComboBox::GetDroppedState() const {
    QComboBox* c = Combo();
    return c && c->view() && c->view()->isVisible() ? TRUE : FALSE;
}

BOOL CComboBox::LimitText(int max) {
    QComboBox* c = Combo();
    // Zero or less stands for 32767. The limit is remembered even if there is no edit field to
    // apply it to, in which case the result is FALSE.
    m_limit = max <= 0 ? 32767 : max;
    if (c == nullptr || c->lineEdit() == nullptr) return FALSE;
    // The property stays with the line edit, where OnSubclassed looks for it.
    c->lineEdit()->setProperty(platform::kTypingLimit, m_limit);
    platform::FitWidgetLimit(c->lineEdit(), m_limit);
    return TRUE;
}

BOOL CComboBox::SetEditSel(int start, int end) {
    QComboBox* c = Combo();
    if (c == nullptr || c->lineEdit() == nullptr) return FALSE;
    QLineEdit* e = c->lineEdit();
    const int len = static_cast<int>(e->text().size());
    // A negative start removes the selection, whatever end is.
    if (start < 0) {
        e->deselect();
        return TRUE;
    }
    // In a text of five characters, 2 to 9 becomes start 2 and length 3, while 0 to -1 selects
    // everything.
    if (end < 0 || end > len) end = len;
    e->setSelection(std::min(start, len), end - std::min(start, len));
    return TRUE;
}

DWORD CComboBox::GetEditSel() const {
    QComboBox* c = Combo();
    if (c == nullptr || c->lineEdit() == nullptr) return 0;
    QLineEdit* e = c->lineEdit();
    // With no selection both values are the cursor position. The start goes into the low word and
    // the end into the high word: 2 to 5 gives 0x00050002.
    const int s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int end = e->hasSelectedText() ? s + static_cast<int>(e->selectedText().size()) : s;
    return MAKELONG(static_cast<WORD>(s), static_cast<WORD>(end));
}

void CComboBox::ApplyText() {
    QComboBox* c = Combo();
    if (c == nullptr) return;
    if (c->isEditable()) {
        const QString text = platform::ToQt(m_text);
        // QLineEdit cuts text to its maximum length, so the limit is fitted with the new text's
        // length before the text is set.
        if (QLineEdit* e = c->lineEdit()) platform::FitWidgetLimit(e, m_limit, static_cast<int>(text.size()));
        c->setEditText(text);
    } else {
        // A drop-down list can show only its own entries, so text without an exact match leaves
        // the selection as it is.
        const int i = FindStringExact(-1, m_text);
        if (i >= 0) c->setCurrentIndex(i);
    }
}

std::string CComboBox::ReadText() const {
    QComboBox* c = Combo();
    // Without a widget, the stored text is the answer.
    if (c == nullptr) return m_text;
    if (c->isEditable()) return platform::FromQt(c->currentText());
    return c->currentIndex() >= 0 ? platform::FromQt(c->currentText()) : std::string();
}

LRESULT CComboBox::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // To be called only for messages whose lParam is a text pointer; in others it is a number or
    // an output buffer. A null pointer counts as empty text.
    const auto str = [lParam] { return std::string(lParam ? reinterpret_cast<const char*>(lParam) : ""); };
    switch (msg) {
    case CB_ADDSTRING: return AddString(str());
    case CB_INSERTSTRING: return InsertString(static_cast<int>(wParam), str());
    case CB_DELETESTRING: return DeleteString(static_cast<int>(wParam));
    case CB_DIR: return Dir(static_cast<UINT>(wParam), str());
    case CB_RESETCONTENT: ResetContent(); return 0;
    case CB_GETCOUNT: return GetCount();
    case CB_GETCURSEL: return GetCurSel();
    case CB_SETCURSEL: return SetCurSel(static_cast<int>(wParam));
    case CB_GETLBTEXT: return GetLBText(static_cast<int>(wParam), reinterpret_cast<char*>(lParam));
    case CB_GETLBTEXTLEN: return GetLBTextLen(static_cast<int>(wParam));
    case CB_FINDSTRING: return FindString(static_cast<int>(wParam), str());
    case CB_FINDSTRINGEXACT: return FindStringExact(static_cast<int>(wParam), str());
    case CB_SELECTSTRING: return SelectString(static_cast<int>(wParam), str());
    case CB_SETITEMDATA: return SetItemData(static_cast<int>(wParam), static_cast<DWORD_PTR>(lParam));
    case CB_GETITEMDATA: return static_cast<LRESULT>(GetItemData(static_cast<int>(wParam)));
    case CB_SHOWDROPDOWN: ShowDropDown(static_cast<BOOL>(wParam)); return TRUE;
    case CB_GETDROPPEDSTATE: return GetDroppedState();
    case CB_LIMITTEXT: return LimitText(static_cast<int>(wParam));
    // The positions are signed 16-bit halves: the SHORT cast turns 0xFFFF into -1, which
    // SetEditSel takes as "no selection" for the start and "to the end" for the end.
    case CB_SETEDITSEL: return SetEditSel(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))), static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam))));
    case CB_GETEDITSEL: return GetEditSel();
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        const LRESULT r = CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        NotifyCommand(msg == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
        return r;
    }
    default: return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// ---- CListBox ----

BOOL CListBox::Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    if (!CreateEx(0, "", style, rect, parent, id)) return FALSE;
    Connect();
    return TRUE;
}

QWidget* CListBox::CreateWidget(QWidget* parent) {
    auto* l = new QListWidget(parent);
    // The order of the tests matters: LBS_NOSEL overrides the multiple-selection styles, and
    // extended selection wins when both of those are set.
    if (m_style & LBS_NOSEL) l->setSelectionMode(QAbstractItemView::NoSelection);
    else if (m_style & LBS_EXTENDEDSEL) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (m_style & LBS_MULTIPLESEL) l->setSelectionMode(QAbstractItemView::MultiSelection);
    else l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setUniformItemSizes(true);
    // setItemDelegate takes no ownership, so the delegate is made a child of the list. SetTabStops
    // gets it back through itemDelegate().
    l->setItemDelegate(new TabStopDelegate(l));
    l->setHorizontalScrollBarPolicy((m_style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    l->setFrameShape((m_style & WS_BORDER) || (m_exStyle & WS_EX_CLIENTEDGE) ? QFrame::StyledPanel : QFrame::NoFrame);
    return l;
}

QListWidget* CListBox::List() const { return qobject_cast<QListWidget*>(GetSafeWidget()); }

// A Qt item view draws its items on the viewport, not on the outer frame widget.
QWidget* CListBox::PaintWidget() const { return List() ? List()->viewport() : nullptr; }

bool CListBox::CanAdopt(QWidget* widget) const { return qobject_cast<QListWidget*>(widget) != nullptr; }

void CListBox::OnSubclassed() { Connect(); }

void CListBox::Connect() {
    QListWidget* l = List();
    if (l == nullptr) return;
    // Unlike the combo's activated, this signal also fires when the program changes the selection.
    // m_quiet holds those cases back, so LBN_SELCHANGE stands for user choices.
    QObject::connect(l, &QListWidget::itemSelectionChanged, SignalContext(), [this] {
        if (!m_quiet && (m_style & LBS_NOTIFY)) NotifyCommand(LBN_SELCHANGE);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, SignalContext(), [this](QListWidgetItem*) {
        if (m_style & LBS_NOTIFY) NotifyCommand(LBN_DBLCLK);
    });
}

// As in the combo box, equal entries keep their order of arrival. The list must be sorted already
// and the widget must exist.
int CListBox::SortedPosition(const std::string& text) const {
    QListWidget* l = List();
    const QString t = platform::ToQt(text);
    int lo = 0, hi = l->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (CompareNoCase(l->item(mid)->text(), t) <= 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

int CListBox::AddString(const std::string& text) {
    QListWidget* l = List();
    if (l == nullptr) return LB_ERR;
    return InsertString((m_style & LBS_SORT) ? SortedPosition(text) : l->count(), text);
}

// The index rules match the combo box: negative appends, beyond the count fails. Sorting is left
// to AddString.
int CListBox::InsertString(int index, const std::string& text) {
    QListWidget* l = List();
    if (l == nullptr || index > l->count()) return LB_ERR;
    if (index < 0) index = l->count();
    m_quiet = true;
    l->insertItem(index, platform::ToQt(text));
    m_quiet = false;
    return index;
}

int CListBox::DeleteString(int index) {
    QListWidget* l = List();
    if (l == nullptr || index < 0 || index >= l->count()) return LB_ERR;
    m_quiet = true;
    // takeItem hands the item over to the caller, who must delete it. Removing a selected item
    // changes the selection, hence the quiet stretch around it.
    delete l->takeItem(index);
    m_quiet = false;
    return l->count();
}

void CListBox::ResetContent() {
    if (QListWidget* l = List()) {
        // m_quiet is a plain flag and not a counter, so quiet stretches must not be nested: the
        // inner one would end the outer.
        m_quiet = true;
        l->clear();
        m_quiet = false;
    }
}

int CListBox::GetCount() const { return List() ? List()->count() : LB_ERR; }

int CListBox::GetCurSel() const {
    QListWidget* l = List();
    if (l == nullptr) return LB_ERR;
    const int row = l->currentRow();
    // Qt keeps the current row apart from the selection, so a row can still be current after
    // SetSel has deselected it. It counts only when both agree.
    return row >= 0 && l->item(row)->isSelected() ? row : LB_ERR;
}

int CListBox::SetCurSel(int index) {
    QListWidget* l = List();
    if (l == nullptr) return LB_ERR;
    m_quiet = true;
    // Both the selection and the current row are reset, since Qt tracks them separately. This
    // early return has to lower m_quiet itself, or later user choices would go unreported.
    if (index < 0 || index >= l->count()) {
        l->clearSelection();
        l->setCurrentRow(-1);
        m_quiet = false;
        return LB_ERR;
    }
    // ClearAndSelect also drops the other selected rows of a multiple-selection list.
    l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    l->scrollToItem(l->item(index));
    m_quiet = false;
    return index;
}

int CListBox::GetSel(int index) const {
    QListWidget* l = List();
    if (l == nullptr || index < 0 || index >= l->count()) return LB_ERR;
    return l->item(index)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int index, BOOL select) {
    QListWidget* l = List();
    if (l == nullptr || index >= l->count()) return LB_ERR;
    m_quiet = true;
    // A negative index applies the change to the whole list.
    if (index < 0) {
        for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(select != 0);
    } else {
        l->item(index)->setSelected(select != 0);
    }
    m_quiet = false;
    return 0;
}

int CListBox::GetSelCount() const {
    QListWidget* l = List();
    return l ? static_cast<int>(l->selectedItems().size()) : LB_ERR;
}

// Writes the selected indices in ascending order and stops at max, so out needs room for max
// entries at most. GetSelCount gives the full number.
int CListBox::GetSelItems(int max, int* out) const {
    QListWidget* l = List();
    if (l == nullptr || out == nullptr) return LB_ERR;
    int n = 0;
    for (int i = 0; i < l->count() && n < max; ++i) {
        if (l->item(i)->isSelected()) out[n++] = i;
    }
    return n;
}

int CListBox::GetText(int index, std::string& out) const {
    QListWidget* l = List();
    out.clear();
    if (l == nullptr || index < 0 || index >= l->count()) return LB_ERR;
    out = platform::FromQt(l->item(index)->text());
    return static_cast<int>(out.size());
}

// The caller's buffer must hold GetTextLen(index) + 1 bytes; a null buffer only asks for the
// length.
int CListBox::GetText(int index, char* buffer) const {
    std::string t;
    const int n = GetText(index, t);
    if (n == LB_ERR || buffer == nullptr) return n;
    std::memcpy(buffer, t.c_str(), t.size() + 1);
    return n;
}

int CListBox::GetTextLen(int index) const {
    std::string t;
    return GetText(index, t);
}

int CListBox::FindString(int startAfter, const std::string& prefix) const {
    QListWidget* l = List();
    if (l == nullptr) return LB_ERR;
    return Search(l->count(), startAfter, platform::ToQt(prefix), false, [l](int i) { return l->item(i)->text(); });
}

int CListBox::FindStringExact(int startAfter, const std::string& text) const {
    QListWidget* l = List();
    if (l == nullptr) return LB_ERR;
    return Search(l->count(), startAfter, platform::ToQt(text), true, [l](int i) { return l->item(i)->text(); });
}

// A failed search leaves the selection unchanged.
int CListBox::SelectString(int startAfter, const std::string& prefix) {
    const int i = FindString(startAfter, prefix);
    return i < 0 ? LB_ERR : SetCurSel(i);
}

int CListBox::SetItemData(int index, DWORD_PTR data) {
    QListWidget* l = List();
    if (l == nullptr || index < 0 || index >= l->count()) return LB_ERR;
    l->item(index)->setData(kItemData, QVariant::fromValue<qulonglong>(data));
    return 0;
}

DWORD_PTR CListBox::GetItemData(int index) const {
    QListWidget* l = List();
    if (l == nullptr || index < 0 || index >= l->count()) return static_cast<DWORD_PTR>(LB_ERR);
    return static_cast<DWORD_PTR>(l->item(index)->data(kItemData).toULongLong());
}

int CListBox::GetTopIndex() const {
    QListWidget* l = List();
    if (l == nullptr) return LB_ERR;
    // The top item is the one under a point just inside the viewport's corner; with no item there,
    // as in an empty list, the answer is 0.
    const QModelIndex top = l->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

int CListBox::SetTopIndex(int index) {
    QListWidget* l = List();
    if (l == nullptr || index < 0 || index >= l->count()) return LB_ERR;
    l->scrollToItem(l->item(index), QAbstractItemView::PositionAtTop);
    return 0;
}

BOOL CListBox::SetTabStops(int count, const int* stops) {
    QListWidget* l = List();
    if (l == nullptr) return FALSE;
    // An adopted list may carry a different delegate, which cannot take tab stops; the result is
    // then FALSE.
    auto* d = dynamic_cast<TabStopDelegate*>(l->itemDelegate());
    if (d == nullptr) return FALSE;
    d->stopsDlu.clear();
    // A single stop is a repeat distance: 40 becomes 40, 80, 120 and so on up to 2560. With no
    // stops the vector stays empty and paint falls back to every 32 units.
    if (count == 1 && stops) {
        for (int i = 1; i <= 64; ++i) d->stopsDlu.push_back(stops[0] * i);
    } else {
        for (int i = 0; stops && i < count; ++i) d->stopsDlu.push_back(stops[i]);
    }
    // Qt does not notice a change inside the delegate, so the repaint has to be requested.
    l->viewport()->update();
    return TRUE;
}

LRESULT CListBox::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto str = [lParam] { return std::string(lParam ? reinterpret_cast<const char*>(lParam) : ""); };
    switch (msg) {
    case LB_ADDSTRING: return AddString(str());
    case LB_INSERTSTRING: return InsertString(static_cast<int>(wParam), str());
    case LB_DELETESTRING: return DeleteString(static_cast<int>(wParam));
    case LB_RESETCONTENT: ResetContent(); return 0;
    case LB_GETCOUNT: return GetCount();
    case LB_GETCURSEL: return GetCurSel();
    case LB_SETCURSEL: return SetCurSel(static_cast<int>(wParam));
    case LB_GETSEL: return GetSel(static_cast<int>(wParam));
    // The operands are swapped compared with the neighbouring messages: the index is in lParam and
    // the select flag in wParam.
    case LB_SETSEL: return SetSel(static_cast<int>(lParam), static_cast<BOOL>(wParam));
    case LB_GETSELCOUNT: return GetSelCount();
    case LB_GETTEXT: return GetText(static_cast<int>(wParam), reinterpret_cast<char*>(lParam));
    case LB_GETTEXTLEN: return GetTextLen(static_cast<int>(wParam));
    case LB_FINDSTRING: return FindString(static_cast<int>(wParam), str());
    case LB_FINDSTRINGEXACT: return FindStringExact(static_cast<int>(wParam), str());
    case LB_SELECTSTRING: return SelectString(static_cast<int>(wParam), str());
    case LB_SETITEMDATA: return SetItemData(static_cast<int>(wParam), static_cast<DWORD_PTR>(lParam));
    case LB_GETITEMDATA: return static_cast<LRESULT>(GetItemData(static_cast<int>(wParam)));
    case LB_GETTOPINDEX: return GetTopIndex();
    case LB_SETTOPINDEX: return SetTopIndex(static_cast<int>(wParam));
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        const LRESULT r = CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        // Unlike in the combo box, focus notifications are sent only under LBS_NOTIFY, and after
        // the base class has handled the message.
        if (m_style & LBS_NOTIFY) NotifyCommand(msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return r;
    }
    default: return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
}
