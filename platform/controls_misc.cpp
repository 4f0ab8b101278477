// Tab strips, sliders, progress bars, scroll bars, date pickers and month calendars.
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/qtext.h"
#include "platform/sysmetrics.h"
#include "platform/widgetwnd_internal.h"

namespace {

// Gives Win32-style tab, slider, spin, progress, scroll bar, date and calendar controls on top of
// Qt widgets. CreateWidget builds the widget behind a control, and CanAdopt says whether an
// existing widget will do instead. Many of the public methods just pack their arguments into a
// message, which the control's DefWindowProc answers from the Qt widget or from its own members.
// In the other direction, Connect turns Qt signals into scroll messages or notifications for the
// owner or parent, so it has to run after the widget exists. Where setting a value from code could
// look like a user's action, flags such as m_quiet and m_pendingAction tell the two apart.
constexpr UINT kTcmSetItemSize = 0x1329;
constexpr UINT kTcmAdjustRect = 0x1328;
constexpr UINT kPbmSetBarColor = WM_USER + 9;

// Fields that name no real day, such as month 0, give an invalid QDate rather than an error.
// SetTime and SetCurSel test for that after converting. The weekday field is not read.
QDate ToQDate(const SYSTEMTIME& st) { return QDate(st.wYear, st.wMonth, st.wDay); }

// The result is invalid when either the date or the time is, so an hour of 24 is enough for
// SetTime to refuse the whole value.
QDateTime ToQDateTime(const SYSTEMTIME& st) {
    return QDateTime(ToQDate(st), QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

SYSTEMTIME FromQDateTime(const QDateTime& dt) {
    SYSTEMTIME st{};
    const QDate d = dt.date();
    const QTime t = dt.time();
    st.wYear = static_cast<WORD>(d.year());
    st.wMonth = static_cast<WORD>(d.month());
    st.wDay = static_cast<WORD>(d.day());
    // Qt numbers Monday 1 to Sunday 7, so the remainder changes Sunday alone: 7 becomes 0 and
    // Saturday stays 6.
    st.wDayOfWeek = static_cast<WORD>(d.dayOfWeek() % 7);  // Sunday is 0
    st.wHour = static_cast<WORD>(t.hour());
    st.wMinute = static_cast<WORD>(t.minute());
    st.wSecond = static_cast<WORD>(t.second());
    st.wMilliseconds = static_cast<WORD>(t.msec());
    return st;
}

// The date picker's format letters as Qt's: the same but for the morning/afternoon marks.
QString QtDateFormat(const std::string& format) {
    // Works through the format one character at a time and copies what it does not translate, so
    // "hh:mm tt" becomes "hh:mm AP". Each byte is taken as one Latin-1 character.
    QString out;
    bool quoted = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '\'') {
            // Text between quotes is literal in both notations, so the letters t and g are left
            // alone there. A doubled quote flips the flag twice, which leaves the state as it was,
            // and both quotes are copied.
            quoted = !quoted;
            out.append(QLatin1Char('\''));
        } else if (!quoted && c == 't') {
            // Both "t" and "tt" turn into a single AP. The second t is skipped here, or it would
            // add another mark; the size test keeps the look-ahead inside the string.
            const bool two = i + 1 < format.size() && format[i + 1] == 't';
            out.append(QStringLiteral("AP"));
            if (two) ++i;
        } else if (!quoted && c == 'g') {
            // eras are not shown
        } else {
            out.append(QLatin1Char(c));
        }
    }
    return out;
}

// The strip that a tab control draws itself on.
class TabStrip : public QWidget {
public:
    explicit TabStrip(QWidget* parent) : QWidget(parent) {
        // The strip takes the focus through the Tab key, not through a click.
        setFocusPolicy(Qt::TabFocus);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The strip holds no tab data of its own. It looks up the control bound to it at each
        // paint and draws nothing while there is none.
        auto* tab = dynamic_cast<CTabCtrl*>(CWidgetWnd::FromWidget(this));
        if (tab == nullptr) return;
        QPainter p(this);
        CDC dc(&p);
        // Layout measures the text with the widget's font, so the same font must be selected here
        // or the labels would not fit their tabs.
        dc.SelectQtFont(font());
        tab->DrawTabs(dc);
    }
    // An event left unaccepted would travel on to the parent widget in Qt. The strip only stops it
    // here; choosing a tab is done in CTabCtrl::DefWindowProc.
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};

}  // namespace

// ---- CTabCtrl ----

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    return CreateEx(0, "", style, rect, parent, id);
}

QWidget* CTabCtrl::CreateWidget(QWidget* parent) { return new TabStrip(parent); }

// A plain QWidget will not do, because the tabs are drawn from TabStrip's paintEvent.
bool CTabCtrl::CanAdopt(QWidget* widget) const { return dynamic_cast<TabStrip*>(widget) != nullptr; }

// Works out one rectangle per item, in the order of m_items, so that an index means the same tab
// in both. Painting, hit testing and TCM_GETITEMRECT all call it afresh, which keeps them in
// agreement after a change of font, size or text. Without a widget it measures with the default
// font and does not wrap.
std::vector<RECT> CTabCtrl::Layout() const {
    std::vector<RECT> rects;
    QWidget* w = GetSafeWidget();
    const QFont font = w ? w->font() : platform::DefaultGuiFont();
    const QFontMetrics fm(font);
    // The thickness of a tab across the direction of the strip: its height in a horizontal strip,
    // the width of a column in a vertical one. A fixed size counts when it is above 0.
    const int h = m_fixedSize.cy > 0 ? m_fixedSize.cy : platform::CellOf(font).height + 7;
    const bool vertical = m_style & TCS_VERTICAL;
    const bool buttons = m_style & TCS_BUTTONS;
    const int start = buttons ? 0 : 2;
    // Vertical tabs are always multi-line: a tab that would run past the bottom starts the next
    // column, so that every tab stays inside the control.
    const int bottom = w ? w->height() : 0;
    int column = start;
    int pos = start;
    for (const Item& it : m_items) {
        // The length along the strip, which runs downwards for vertical tabs. A text 30 pixels
        // wide gives 42, and one of 8 pixels gives the minimum of 24.
        int len = m_fixedSize.cx > 0 ? m_fixedSize.cx : std::max(24, fm.horizontalAdvance(platform::ToQt(it.text)) + 12);
        if (vertical) {
            // With a height of 100, a start of 2 and tabs 40 long, the first two take 2 to 42 and
            // 42 to 82. The third would end at 122, so it opens the next column at 2. The test pos
            // > start keeps a tab that is too long for any column from leaving an empty column
            // behind it.
            if (pos > start && bottom > 0 && pos + len > bottom) {
                column += h;
                pos = start;
            }
            // A tab longer than a whole column is cut at the bottom: 150 in a height of 100 with a
            // start of 2 becomes 98. The length never falls below 1 pixel here.
            if (bottom > 0 && len > bottom - pos) len = std::max(1, bottom - pos);
            rects.push_back(RECT{column, pos, column + h, pos + len});
        } else {
            rects.push_back(RECT{pos, buttons ? 0 : 2, pos + len, (buttons ? 0 : 2) + h});
        }
        // Buttons stand 3 pixels apart, while ordinary tabs touch each other.
        pos += len + (buttons ? 3 : 0);
    }
    return rects;
}

// Draws the frame first and the tabs over it, so that the tabs cover the frame's edge where they
// meet. It takes its rectangles from Layout, and i therefore indexes m_items as well.
void CTabCtrl::DrawTabs(CDC& dc) {
    const std::vector<RECT> rects = Layout();
    RECT client;
    GetClientRect(&client);
    const bool buttons = m_style & TCS_BUTTONS;
    const bool ownerDraw = m_style & TCS_OWNERDRAWFIXED;
    if (!buttons && !rects.empty()) {
        // The frame of the display area under the tabs.
        const int edge = (m_style & TCS_VERTICAL) ? rects[0].right : rects[0].bottom;
        CRect area = (m_style & TCS_VERTICAL) ? CRect(edge, 0, client.right, client.bottom) : CRect(0, edge, client.right, client.bottom);
        dc.DrawEdge(&area, EDGE_RAISED, BF_RECT);
    }
    for (size_t i = 0; i < rects.size(); ++i) {
        CRect r(rects[i]);
        const bool selected = static_cast<int>(i) == m_cur;
        dc.FillSolidRect(r, selected ? GetSysColor(COLOR_BTNFACE) : RGB(225, 225, 225));
        // Ordinary tabs get no bottom edge. A selected button looks pressed in, while a selected
        // tab stays raised and is told apart by its face colour.
        dc.DrawEdge(&r, selected && buttons ? EDGE_SUNKEN : EDGE_RAISED, buttons ? BF_RECT : (BF_LEFT | BF_TOP | BF_RIGHT));
        if (ownerDraw) {
            // The structure and the device context it points to exist just for this synchronous
            // call, so the receiver must draw at once and keep neither. The background and edge
            // are already painted by then, and the control adds no label itself.
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_TAB;
            dis.CtlID = GetDlgCtrlID();
            dis.itemID = static_cast<UINT>(i);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = selected ? ODS_SELECTED : 0;
            dis.hwndItem = GetSafeHwnd();
            dis.hDC = &dc;
            dis.rcItem = r;
            // This is the value the caller stored with TCIF_PARAM, handed back so that the owner
            // can find its own data for the tab.
            dis.itemData = static_cast<UINT_PTR>(m_items[i].data);
            if (CWidgetWnd* to = GetOwner()) to->SendMessage(WM_DRAWITEM, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&dis));
        } else {
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
            dc.DrawText(m_items[i].text, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        }
    }
}

// The path for clicks and arrow keys. Callers may pass any index: -1 from a missed hit test, or
// one step past either end, is refused here, so the arrow keys stop at the ends and do not wrap.
// Returns true only when the selection has changed.
bool CTabCtrl::SelectByUser(int index) {
    if (index < 0 || index >= static_cast<int>(m_items.size()) || index == m_cur) return false;
    NMHDR h{};
    // Sent while m_cur still holds the old tab, so a handler that asks for the selection sees the
    // tab being left. TCN_SELCHANGE follows after the change, when the same question gives the new
    // tab.
    if (NotifyParent(&h, TCN_SELCHANGING)) return false;  // the parent keeps the current tab
    m_cur = index;
    if (QWidget* w = GetSafeWidget()) w->update();
    NMHDR c{};
    NotifyParent(&c, TCN_SELCHANGE);
    return true;
}

int CTabCtrl::InsertItem(int index, const std::string& text) {
    // pszText is not const, so the text goes into a local copy. That copy outlives the call, and
    // the insert handler takes its own string from it.
    std::string t = text;
    TCITEM it{};
    it.mask = TCIF_TEXT;
    it.pszText = t.data();
    return InsertItem(index, &it);
}

int CTabCtrl::InsertItem(int index, const TCITEM* item) {
    return static_cast<int>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CTabCtrl::DeleteItem(int index) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index), 0)); }

BOOL CTabCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS, 0, 0)); }

int CTabCtrl::GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT, 0, 0)); }

BOOL CTabCtrl::GetItem(int index, TCITEM* item) const {
    return static_cast<BOOL>(SendMessage(TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CTabCtrl::SetItem(int index, const TCITEM* item) {
    return static_cast<BOOL>(SendMessage(TCM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

int CTabCtrl::GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL, 0, 0)); }

// Returns the tab that was selected before, or -1 when there was none or the index is out of
// range. Unlike SelectByUser it sends the parent no TCN_SELCHANGING or TCN_SELCHANGE.
int CTabCtrl::SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index), 0)); }

BOOL CTabCtrl::GetItemRect(int index, RECT* rect) const {
    return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

int CTabCtrl::HitTest(TCHITTESTINFO* info) const {
    return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

CSize CTabCtrl::SetItemSize(CSize size) {
    // Width and height travel as two 16-bit halves of one value, and the previous size comes back
    // packed the same way. A 0 in either half returns that dimension to the measured size.
    const LRESULT old = SendMessage(kTcmSetItemSize, 0, MAKELPARAM(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
    return CSize(LOWORD(static_cast<uintptr_t>(old)), HIWORD(static_cast<uintptr_t>(old)));
}

void CTabCtrl::AdjustRect(BOOL larger, RECT* rect) const {
    SendMessage(kTcmAdjustRect, static_cast<WPARAM>(larger), reinterpret_cast<LPARAM>(rect));
}

LRESULT CTabCtrl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Counted before the message is handled, so during an insert or delete this is still the old
    // number of tabs.
    const int count = static_cast<int>(m_items.size());
    QWidget* w = GetSafeWidget();
    auto repaint = [w] {
        if (w) w->update();
    };
    switch (msg) {
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEM: {
        const auto* it = reinterpret_cast<const TCITEM*>(lParam);
        if (it == nullptr) return -1;
        // An index past the end appends and a negative one inserts at the front. The return value
        // is the place really used, which may differ from the one asked for.
        const int at = std::clamp(static_cast<int>(wParam), 0, count);
        Item item;
        if ((it->mask & TCIF_TEXT) && it->pszText) item.text = it->pszText;
        if (it->mask & TCIF_IMAGE) item.image = it->iImage;
        if (it->mask & TCIF_PARAM) item.data = it->lParam;
        m_items.insert(m_items.begin() + at, item);
        if (m_cur < 0) m_cur = 0;  // the first tab is the selected one
        else if (at <= m_cur) ++m_cur;
        repaint();
        return at;
    }
    case TCM_DELETEITEM: {
        const int i = static_cast<int>(wParam);
        if (i < 0 || i >= count) return FALSE;
        m_items.erase(m_items.begin() + i);
        // Deleting the selected tab leaves nothing selected, and no neighbour takes its place.
        // Deleting one before it moves the index down: with tab 3 selected, removing tab 1 makes
        // it 2.
        if (m_cur == i) m_cur = -1;
        else if (m_cur > i) --m_cur;
        repaint();
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        m_items.clear();
        m_cur = -1;
        repaint();
        return TRUE;
    case TCM_GETITEM: {
        auto* it = reinterpret_cast<TCITEM*>(lParam);
        const int i = static_cast<int>(wParam);
        if (it == nullptr || i < 0 || i >= count) return FALSE;
        const Item& item = m_items[static_cast<size_t>(i)];
        if ((it->mask & TCIF_TEXT) && it->pszText && it->cchTextMax > 0) {
            // One byte of the caller's buffer is kept for the terminator, so a buffer of 4
            // receives "Fil" from "Files". The buffer is left untouched when its size is 0 or
            // less.
            const size_t n = std::min(item.text.size(), static_cast<size_t>(it->cchTextMax - 1));
            std::memcpy(it->pszText, item.text.data(), n);
            it->pszText[n] = '\0';
        }
        if (it->mask & TCIF_IMAGE) it->iImage = item.image;
        if (it->mask & TCIF_PARAM) it->lParam = item.data;
        return TRUE;
    }
    case TCM_SETITEM: {
        const auto* it = reinterpret_cast<const TCITEM*>(lParam);
        const int i = static_cast<int>(wParam);
        if (it == nullptr || i < 0 || i >= count) return FALSE;
        Item& item = m_items[static_cast<size_t>(i)];
        // With TCIF_TEXT set, a null pointer clears the label. Fields whose mask bit is absent
        // keep their value.
        if (it->mask & TCIF_TEXT) item.text = it->pszText ? it->pszText : "";
        if (it->mask & TCIF_IMAGE) item.image = it->iImage;
        if (it->mask & TCIF_PARAM) item.data = it->lParam;
        repaint();
        return TRUE;
    }
    case TCM_GETCURSEL: return m_cur;
    case TCM_SETCURSEL: {
        const int i = static_cast<int>(wParam);
        if (i < 0 || i >= count) return -1;
        // May be -1 when no tab was selected, the same answer as for a bad index.
        const int old = m_cur;
        m_cur = i;
        repaint();
        return old;
    }
    case TCM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        const int i = static_cast<int>(wParam);
        if (r == nullptr || i < 0 || i >= count) return FALSE;
        *r = Layout()[static_cast<size_t>(i)];
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (info == nullptr) return -1;
        const std::vector<RECT> rects = Layout();
        for (size_t i = 0; i < rects.size(); ++i) {
            // PtInRect leaves out the right and bottom edges, so a point on the border of two
            // touching tabs belongs to the later one. The gap between buttons belongs to none and
            // gives -1.
            if (CRect(rects[i]).PtInRect(info->pt)) {
                info->flags = TCHT_ONITEM;
                return static_cast<LRESULT>(i);
            }
        }
        info->flags = TCHT_NOWHERE;
        return -1;
    }
    case kTcmSetItemSize: {
        const CSize old = m_fixedSize;
        m_fixedSize = CSize(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
        repaint();
        return MAKELONG(static_cast<WORD>(old.cx), static_cast<WORD>(old.cy));
    }
    case kTcmAdjustRect: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r == nullptr) return 0;
        // The room the tabs take, plus 2 pixels: a fixed height of 20 gives 22. The height is
        // derived as in Layout, and the two must be changed together or the display area would no
        // longer start next to the tabs.
        const int row = (m_fixedSize.cy > 0 ? m_fixedSize.cy : platform::CellOf(w ? w->font() : platform::DefaultGuiFont()).height + 7) + 2;
        // With wParam 0 a window rectangle shrinks to its display area; otherwise a display area
        // grows to the window that would hold it. For horizontal tabs that are not buttons and a
        // row of 22, (0, 0, 200, 100) becomes (2, 22, 198, 98), and the opposite call restores it.
        const int sign = wParam ? -1 : 1;
        if (m_style & TCS_VERTICAL) r->left += sign * row;
        else r->top += sign * row;
        if (!(m_style & TCS_BUTTONS)) {
            r->left += sign * 2;
            r->right -= sign * 2;
            r->bottom -= sign * 2;
        }
        return 0;
    }
    case WM_LBUTTONDOWN: {
        TCHITTESTINFO info{POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0};
        // The hit test gives -1 for a click beside the tabs, which SelectByUser refuses. NM_CLICK
        // is sent either way, and after any selection notifications.
        const int i = static_cast<int>(DefWindowProc(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
        SelectByUser(i);
        NMHDR h{};
        NotifyParent(&h, NM_CLICK);
        return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
    case WM_RBUTTONUP: {
        NMHDR h{};
        NotifyParent(&h, NM_RCLICK);
        return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
    case WM_KEYDOWN:
        // Both pairs of arrows work whatever the direction of the strip.
        if (wParam == VK_LEFT || wParam == VK_UP) SelectByUser(m_cur - 1);
        else if (wParam == VK_RIGHT || wParam == VK_DOWN) SelectByUser(m_cur + 1);
        return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    // Claims the arrow keys for the control, since a dialog would otherwise use them to move the
    // focus to another control.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// ---- CSliderCtrl ----

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    if (!CreateEx(0, "", style, rect, parent, id)) return FALSE;
    // The signals can be connected only once CreateEx has made the slider. A slider that is
    // adopted instead gets there through OnSubclassed.
    Connect();
    return TRUE;
}

QWidget* CSliderCtrl::CreateWidget(QWidget* parent) {
    auto* s = new QSlider((m_style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    s->setRange(0, 100);
    s->setPageStep(20);
    s->setTickPosition((m_style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
    // An interval of 0 leaves it to Qt to choose between the single step and the page step.
    s->setTickInterval((m_style & TBS_AUTOTICKS) ? 1 : 0);
    return s;
}

bool CSliderCtrl::CanAdopt(QWidget* widget) const { return qobject_cast<QSlider*>(widget) != nullptr; }

void CSliderCtrl::OnSubclassed() { Connect(); }

// Joins two Qt signals into one scroll message. actionTriggered comes first and says what kind of
// move it is, but the value has not changed yet. The code is therefore kept in m_pendingAction
// until valueChanged brings the new position.
void CSliderCtrl::Connect() {
    auto* s = qobject_cast<QSlider*>(GetSafeWidget());
    if (s == nullptr) return;
    QObject::connect(s, &QAbstractSlider::actionTriggered, SignalContext(), [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: m_pendingAction = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: m_pendingAction = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: m_pendingAction = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: m_pendingAction = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: m_pendingAction = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: m_pendingAction = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: m_pendingAction = SB_THUMBTRACK; break;
        default: m_pendingAction = -1; break;
        }
    });
    // The position has moved when the parent hears of it, as a trackbar reports.
    QObject::connect(s, &QAbstractSlider::valueChanged, SignalContext(), [this](int value) {
        // No action is waiting, so the change did not come from a step or a drag and is not
        // reported.
        if (m_pendingAction < 0) return;
        const UINT code = static_cast<UINT>(m_pendingAction);
        // Cleared before the message goes out. If the owner's handler sets the position itself,
        // the nested valueChanged finds no action and does not send another message.
        m_pendingAction = -1;
        // Remembered so that releasing the key can close the movement with SB_ENDSCROLL.
        m_moved = true;
        Scroll(code, value);
    });
}

void CSliderCtrl::Scroll(UINT code, int pos) {
    CWidgetWnd* to = GetOwner();
    if (to == nullptr || GetSafeHwnd() == nullptr) return;
    platform::DispatchScope scope(GetSafeWidget());
    // The code goes in the low word and the position in the high word: SB_PAGEDOWN, which is 3, at
    // position 40 gives 0x00280003. The handle in lParam lets the owner tell which control is
    // scrolling.
    to->SendMessage((m_style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
                    MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// Each limit travels in 16 bits and is read back as a signed number, so -5 survives but the range
// has to lie within -32768 to 32767. SetRangeMin and SetRangeMax pass a full int for wider ranges.
void CSliderCtrl::SetRange(int min, int max, BOOL redraw) { SendMessage(TBM_SETRANGE, redraw, MAKELPARAM(static_cast<WORD>(min), static_cast<WORD>(max))); }
void CSliderCtrl::SetRangeMin(int min, BOOL redraw) { SendMessage(TBM_SETRANGEMIN, redraw, min); }
void CSliderCtrl::SetRangeMax(int max, BOOL redraw) { SendMessage(TBM_SETRANGEMAX, redraw, max); }
int CSliderCtrl::GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN, 0, 0)); }
int CSliderCtrl::GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX, 0, 0)); }
void CSliderCtrl::GetRange(int& min, int& max) const {
    min = GetRangeMin();
    max = GetRangeMax();
}
void CSliderCtrl::SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
int CSliderCtrl::GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS, 0, 0)); }
// Like SetLineSize, returns the previous size, or 0 when there is no slider.
int CSliderCtrl::SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
int CSliderCtrl::SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }

void CSliderCtrl::SetTicFreq(int freq) {
    if (auto* s = qobject_cast<QSlider*>(GetSafeWidget())) s->setTickInterval(std::max(0, freq));
}

LRESULT CSliderCtrl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = qobject_cast<QSlider*>(GetSafeWidget());
    switch (msg) {
    case TBM_GETPOS: return s ? s->value() : 0;
    case TBM_GETRANGEMIN: return s ? s->minimum() : 0;
    case TBM_GETRANGEMAX: return s ? s->maximum() : 0;
    case TBM_SETPOS:
        if (s) s->setValue(static_cast<int>(lParam));  // silent: only the user's moves are reported
        return 0;
    case TBM_SETRANGE:
        // The cast to SHORT restores the sign: 0xFFFB is read as -5 and not as 65531.
        if (s) s->setRange(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))), static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam))));
        return 0;
    case TBM_SETRANGEMIN:
        if (s) s->setMinimum(static_cast<int>(lParam));
        return 0;
    case TBM_SETRANGEMAX:
        if (s) s->setMaximum(static_cast<int>(lParam));
        return 0;
    case TBM_SETPAGESIZE: {
        const int old = s ? s->pageStep() : 0;
        if (s) s->setPageStep(static_cast<int>(lParam));
        return old;
    }
    case TBM_SETLINESIZE: {
        const int old = s ? s->singleStep() : 0;
        if (s) s->setSingleStep(static_cast<int>(lParam));
        return old;
    }
    case WM_LBUTTONDOWN:
        m_moved = false;
        m_pressed = true;
        return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    case WM_LBUTTONUP: {
        // Must be read before the base call, because a released thumb no longer counts as down. It
        // separates the end of a drag from a click in the groove.
        const bool dragging = s && s->isSliderDown();
        const LRESULT r = CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        if (m_pressed && s) {
            // A drag reports its final position first. Then comes SB_ENDSCROLL, for a drag and a
            // groove click alike, and NM_RELEASEDCAPTURE last. None of them is sent for a release
            // without a press seen here.
            if (dragging) Scroll(SB_THUMBPOSITION, s->value());
            Scroll(SB_ENDSCROLL, s->value());
            NMHDR h{};
            NotifyParent(&h, NM_RELEASEDCAPTURE);
        }
        m_pressed = false;
        return r;
    }
    case WM_KEYUP: {
        const LRESULT r = CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        // A held key can cause many moves, and its release closes them with one SB_ENDSCROLL.
        // Clearing m_moved afterwards keeps the next key release from sending another unless the
        // value has moved again.
        if (m_moved && s) Scroll(SB_ENDSCROLL, s->value());
        m_moved = false;
        return r;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// ---- CSpinButtonCtrl ----

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    return CreateEx(0, "", style, rect, parent, id);
}

QWidget* CSpinButtonCtrl::CreateWidget(QWidget* parent) {
    auto* box = new QWidget(parent);
    // CanAdopt recognises a spin control by this name, since the container is a plain QWidget with
    // no type of its own. The two must stay the same.
    box->setObjectName("spin");
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The up arrow is added first and so lies on top.
    for (int delta : {1, -1}) {
        auto* arrow = new QToolButton(box);
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setObjectName(delta > 0 ? "up" : "down");
        // A click on an arrow leaves the focus where it is, for instance in the buddy being
        // edited.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QObject::connect(arrow, &QToolButton::clicked, box, [this, delta] { Step(delta); });
        layout->addWidget(arrow);
    }
    return box;
}

bool CSpinButtonCtrl::CanAdopt(QWidget* widget) const { return widget != nullptr && widget->objectName() == "spin"; }

CWidgetWnd* CSpinButtonCtrl::SetBuddy(CWidgetWnd* buddy) {
    CWidgetWnd* before = m_pBuddy;
    // Only the pointer is kept. The buddy's text stays as it is until the next SetPos.
    m_pBuddy = buddy;
    return before;
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
    // The limits may be given in either order, so they are sorted for the clamp: a range of 100 to
    // 0 turns a position of 150 into 100. The buddy's text is not rewritten here.
    m_pos = std::clamp(m_pos, std::min(lower, upper), std::max(lower, upper));
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    lower = m_lower;
    upper = m_upper;
}

int CSpinButtonCtrl::SetPos(int pos) {
    // This is the stored position. It can differ from a number typed into the buddy, which GetPos
    // reads but does not store.
    const int before = m_pos;
    m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    // Written even when the position is unchanged, which also replaces text in the buddy that was
    // not a valid number.
    if (m_pBuddy != nullptr) m_pBuddy->SetWindowText(std::to_string(m_pos));
    return before;
}

// A number typed into the buddy takes precedence over m_pos, provided the whole text is a number
// within the range. With a range of 0 to 100, "12" gives 12, while "12a", "500" and an empty text
// fall back to the stored position.
int CSpinButtonCtrl::GetPos() const {
    if (m_pBuddy != nullptr) {
        const std::string text = m_pBuddy->GetWindowTextString();
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        if (!text.empty() && end != nullptr && *end == '\0' && v >= std::min(m_lower, m_upper) &&
            v <= std::max(m_lower, m_upper))
            return static_cast<int>(v);
    }
    return m_pos;
}

void CSpinButtonCtrl::Step(int delta) {
    if (!IsWindowEnabled()) return;
    // Starts from GetPos so that typed input counts: after typing 7, the up arrow gives 8. SetPos
    // holds the result at the ends of the range.
    SetPos(GetPos() + delta);
}

// ---- CProgressCtrl ----

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    return CreateEx(0, "", style, rect, parent, id);
}

QWidget* CProgressCtrl::CreateWidget(QWidget* parent) {
    auto* p = new QProgressBar(parent);
    p->setRange(0, 100);
    // A Qt bar without a value reports one below its minimum, so it is given a real starting
    // position.
    p->setValue(0);
    p->setTextVisible(false);
    p->setOrientation((m_style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    return p;
}

bool CProgressCtrl::CanAdopt(QWidget* widget) const { return qobject_cast<QProgressBar*>(widget) != nullptr; }

void CProgressCtrl::SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    // With a null lParam the handler just returns one limit: the lower for TRUE, the upper for
    // FALSE.
    lower = static_cast<int>(SendMessage(PBM_GETRANGE, TRUE, 0));
    upper = static_cast<int>(SendMessage(PBM_GETRANGE, FALSE, 0));
}

// Returns the position before the change, as do OffsetPos and StepIt.
int CProgressCtrl::SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos), 0)); }
int CProgressCtrl::GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS, 0, 0)); }
int CProgressCtrl::OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta), 0)); }
int CProgressCtrl::SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step), 0)); }
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT, 0, 0)); }
COLORREF CProgressCtrl::SetBarColor(COLORREF color) { return static_cast<COLORREF>(SendMessage(kPbmSetBarColor, 0, color)); }

namespace {
// A bar changes at most once a frame: a Qt bar repaints at once on each change, and a run of
// thousands of steps a second moved it by a pixel every few steps.
constexpr DWORD kBarFrameMs = 16;
}  // namespace

// Shows a held-back position once the frame is over. One timer at most is waiting: further moves
// only change m_pos, and the timer shows whatever it holds when it fires.
void CProgressCtrl::ShowLater(QWidget* bar, DWORD ms) {
    if (m_showDue) return;
    m_showDue = true;
    // Two lifetimes matter here. With bar as its context the timer is dropped if the widget goes
    // first, and the weak pointer covers the control going first, so it must be tested before any
    // member is touched.
    QTimer::singleShot(static_cast<int>(ms), bar, [this, bar, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired()) return;
        m_showDue = false;
        // The position has reached the bar by another way meanwhile, through a later move or a
        // change of range, so there is nothing left to show.
        if (!m_posAhead) return;
        m_posAhead = false;
        m_shownAt = GetTickCount();
        static_cast<QProgressBar*>(bar)->setValue(m_pos);
    });
}

LRESULT CProgressCtrl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* p = qobject_cast<QProgressBar*>(GetSafeWidget());
    if (p == nullptr) return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    // While m_posAhead is set, the bar lags behind and m_pos is the true position. A bar that was
    // reset reports a value below its minimum, which is read as the minimum. The value is taken
    // before any change, so the messages below can return it as the old position.
    const int pos = m_posAhead ? m_pos : p->value() < p->minimum() ? p->minimum() : p->value();
    // The bar is told a position when its fill moves by a pixel, at most once a frame, and at
    // once when it reaches an end: each change of a Qt bar works out its style and repaints. The
    // control keeps the exact position meanwhile. A move within the frame of the last change
    // shows at the frame's end; a loop that does not return to the event loop meanwhile shows
    // its first move after the frame at once.
    auto setPos = [this, p](int v) {
        v = std::clamp(v, p->minimum(), p->maximum());
        // 64 bits keep the difference of two extreme limits, and the product further down, from
        // overflowing an int.
        const int64_t span = int64_t{p->maximum()} - p->minimum();
        const int length = p->orientation() == Qt::Horizontal ? p->width() : p->height();
        m_pos = v;
        // The ends are shown without waiting, so that a finished bar does not look unfinished. A
        // bar without a range or a length has no pixel to compare with and is updated at once too.
        const bool end = v == p->minimum() || v == p->maximum() || span <= 0 || length <= 0;
        // True while the move is worth less than a pixel. For a range of 0 to 1000 on 200 pixels,
        // a pixel is 5 units: from 100 shown, 104 gives 4 * 200 = 800, below 1000, and is held
        // back, while 105 gives 1000 and goes on. The comparison is with the value shown, so small
        // moves add up.
        m_posAhead = !end && std::abs(int64_t{v} - p->value()) * length < span;
        if (m_posAhead) return;
        const DWORD now = GetTickCount();
        // The unsigned difference stays right when the tick count wraps to 0. If 10 ms have passed
        // since the last change, the timer is set for the remaining 6.
        if (!end && now - m_shownAt < kBarFrameMs) {
            m_posAhead = true;
            ShowLater(p, kBarFrameMs - (now - m_shownAt));
            return;
        }
        m_shownAt = now;
        p->setValue(v);
    };
    // A new range starts from the position as the bar holds it.
    auto setRange = [this, p](int lower, int upper) {
        // Qt must hold the true position before the limits change, since it decides by its own
        // value whether the position still fits. Clearing m_posAhead also makes a timer still
        // waiting do nothing.
        if (m_posAhead) p->setValue(m_pos);
        m_posAhead = false;
        p->setRange(lower, upper);
    };
    switch (msg) {
    case PBM_SETRANGE: {
        const LRESULT old = MAKELONG(static_cast<WORD>(p->minimum()), static_cast<WORD>(p->maximum()));
        setRange(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))), static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam))));
        return old;
    }
    case PBM_SETRANGE32: {
        // The old limits are packed as 16-bit halves even for this message, so wider ones come
        // back cut. PBM_GETRANGE gives them in full.
        const LRESULT old = MAKELONG(static_cast<WORD>(p->minimum()), static_cast<WORD>(p->maximum()));
        setRange(static_cast<int>(wParam), static_cast<int>(lParam));
        return old;
    }
    case PBM_GETRANGE:
        if (lParam) {
            auto* range = reinterpret_cast<int*>(lParam);
            range[0] = p->minimum();
            range[1] = p->maximum();
        }
        return wParam ? p->minimum() : p->maximum();
    case PBM_SETPOS:
        setPos(static_cast<int>(wParam));
        return pos;
    case PBM_GETPOS: return pos;
    case PBM_DELTAPOS:
        // wParam is unsigned, and the cast to int brings back a negative delta. setPos clamps the
        // sum to the range.
        setPos(pos + static_cast<int>(wParam));
        return pos;
    case PBM_SETSTEP: {
        const int old = m_step;
        m_step = static_cast<int>(wParam);
        return old;
    }
    case PBM_STEPIT: {
        // Past the end the bar starts again from the beginning.
        int next = pos + m_step;
        // The excess is carried over: in a range of 0 to 100, 95 plus a step of 10 gives 105 and
        // becomes 5. With a negative step it works the other way, and 5 minus 10 gives -5 and
        // becomes 95.
        if (next > p->maximum()) next = p->minimum() + (next - p->maximum());
        if (next < p->minimum()) next = p->maximum() - (p->minimum() - next);
        setPos(next);
        return pos;
    }
    case kPbmSetBarColor: {
        const COLORREF old = m_barColor;
        m_barColor = static_cast<COLORREF>(lParam);
        QPalette pal = p->palette();
        // Highlight is the palette colour that Qt styles commonly use for the filled part.
        pal.setColor(QPalette::Highlight, ToQColor(m_barColor));
        p->setPalette(pal);
        return old == 0xFFFFFFFF ? CLR_DEFAULT : old;
    }
    default: return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// ---- CScrollBar ----

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    if (!CreateEx(0, "", style, rect, parent, id)) return FALSE;
    Connect();
    return TRUE;
}

QWidget* CScrollBar::CreateWidget(QWidget* parent) {
    auto* s = new QScrollBar((m_style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    // An empty range leaves nothing to scroll until SetScrollInfo gives the real one.
    s->setRange(0, 0);
    return s;
}

bool CScrollBar::CanAdopt(QWidget* widget) const { return qobject_cast<QScrollBar*>(widget) != nullptr; }

void CScrollBar::Connect() {
    auto* s = qobject_cast<QScrollBar*>(GetSafeWidget());
    if (s == nullptr) return;
    // Positions are cut to 16 bits in the message. An owner with a larger range can ask
    // GetScrollInfo for SIF_TRACKPOS, which returns the full int.
    auto send = [this, s](UINT code, int pos) {
        CWidgetWnd* to = GetOwner();
        if (to == nullptr) return;
        platform::DispatchScope scope(s);
        to->SendMessage((m_style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                        reinterpret_cast<LPARAM>(GetSafeHwnd()));
    };
    // Only the thumb's codes carry a position, as a scroll bar reports.
    QObject::connect(s, &QAbstractSlider::actionTriggered, SignalContext(), [s, send](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: send(SB_LINEDOWN, 0); break;
        case QAbstractSlider::SliderSingleStepSub: send(SB_LINEUP, 0); break;
        case QAbstractSlider::SliderPageStepAdd: send(SB_PAGEDOWN, 0); break;
        case QAbstractSlider::SliderPageStepSub: send(SB_PAGEUP, 0); break;
        case QAbstractSlider::SliderToMinimum: send(SB_TOP, 0); break;
        case QAbstractSlider::SliderToMaximum: send(SB_BOTTOM, 0); break;
        // The signal arrives before value() is updated, so the position of the thumb has to come
        // from sliderPosition().
        case QAbstractSlider::SliderMove: send(SB_THUMBTRACK, s->sliderPosition()); break;
        default: break;
        }
    });
    QObject::connect(s, &QAbstractSlider::sliderReleased, SignalContext(), [s, send] {
        // The final position goes out before SB_ENDSCROLL, so the owner has it by the time the
        // scrolling is declared over.
        send(SB_THUMBPOSITION, s->sliderPosition());
        send(SB_ENDSCROLL, 0);
    });
}

int CScrollBar::SetScrollPos(int pos, BOOL) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
    SCROLLINFO old{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    // The old position has to be read before the new one is set. It stays 0 when there is no
    // scroll bar widget.
    GetScrollInfo(&old, SIF_POS);
    SetScrollInfo(&si);
    return old.nPos;
}

int CScrollBar::GetScrollPos() const {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(&si, SIF_POS);
    return si.nPos;
}

void CScrollBar::SetScrollRange(int min, int max, BOOL redraw) {
    // The mask names the range alone, so the page size stored earlier stays in force and the
    // highest position is worked out again from it.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, min, max, 0, 0, 0};
    SetScrollInfo(&si, redraw);
}

void CScrollBar::GetScrollRange(int* min, int* max) const {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    GetScrollInfo(&si, SIF_RANGE);
    if (min) *min = si.nMin;
    if (max) *max = si.nMax;
}

// Takes over the fields named in fMask and keeps the rest from earlier calls, then derives the Qt
// range from all of them. A page can therefore be set before or after the range with the same
// limits as a result.
BOOL CScrollBar::SetScrollInfo(const SCROLLINFO* info, BOOL) {
    auto* s = qobject_cast<QScrollBar*>(GetSafeWidget());
    if (s == nullptr || info == nullptr) return FALSE;
    if (info->fMask & SIF_RANGE) {
        // The full range is kept here because the Qt bar cannot give it back: its maximum is
        // lowered by the page.
        m_min = info->nMin;
        m_max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) m_page = info->nPage;
    // The highest position leaves a page in view: max - page + 1.
    const int top = m_page > 0 ? std::max(m_min, m_max - static_cast<int>(m_page) + 1) : m_max;
    // Keeps the changes made here from being announced as value or range changes.
    s->blockSignals(true);
    s->setRange(m_min, top);
    // Without a page, a click in the groove moves by a tenth of the range, 5 for 0 to 50, and by
    // at least 1.
    s->setPageStep(m_page > 0 ? static_cast<int>(m_page) : std::max(1, (m_max - m_min) / 10));
    // When no position is given, Qt itself pulls the current value into the new range.
    if (info->fMask & SIF_POS) s->setValue(std::clamp(info->nPos, m_min, top));
    s->blockSignals(false);
    return TRUE;
}

// The mask argument chooses what is filled in; the structure's own fMask is not looked at. The
// range comes from the members, as the Qt maximum is m_max less the page.
BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const {
    auto* s = qobject_cast<QScrollBar*>(GetSafeWidget());
    if (s == nullptr || info == nullptr) return FALSE;
    if (mask & SIF_RANGE) {
        info->nMin = m_min;
        info->nMax = m_max;
    }
    if (mask & SIF_PAGE) info->nPage = m_page;
    if (mask & SIF_POS) info->nPos = s->value();
    if (mask & SIF_TRACKPOS) info->nTrackPos = s->sliderPosition();
    return TRUE;
}

// ---- CDateTimeCtrl ----

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    if (!CreateEx(0, "", style, rect, parent, id)) return FALSE;
    Connect();
    return TRUE;
}

QWidget* CDateTimeCtrl::CreateWidget(QWidget* parent) {
    auto* d = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
    d->setLocale(QLocale::c());  // English month names, as the terminal writes them
    // The whole value is compared because DTS_TIMEFORMAT shares a bit with DTS_UPDOWN. Testing for
    // any bit would turn a date field with up and down arrows into a time field.
    const bool time = (m_style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
    d->setDisplayFormat(time ? QStringLiteral("HH:mm:ss")
                             : (m_style & DTS_LONGDATEFORMAT) ? QStringLiteral("dddd, MMMM dd, yyyy") : QStringLiteral("dd/MM/yyyy"));
    // Only a date field without up and down arrows drops down a calendar.
    d->setCalendarPopup(!time && !(m_style & DTS_UPDOWN));
    return d;
}

bool CDateTimeCtrl::CanAdopt(QWidget* widget) const { return qobject_cast<QDateTimeEdit*>(widget) != nullptr; }

void CDateTimeCtrl::OnSubclassed() { Connect(); }

void CDateTimeCtrl::Connect() {
    auto* d = qobject_cast<QDateTimeEdit*>(GetSafeWidget());
    if (d == nullptr) return;
    QObject::connect(d, &QDateTimeEdit::dateTimeChanged, SignalContext(), [this](const QDateTime& dt) {
        // SetTime and SetRange raise m_quiet, so the parent hears only of changes made outside
        // them. Such a change also ends the "no date" state.
        if (m_quiet) return;
        m_none = false;
        NMDATETIMECHANGE nm{};
        nm.dwFlags = GDT_VALID;
        nm.st = FromQDateTime(dt);
        NotifyParent(&nm.hdr, DTN_DATETIMECHANGE);
    });
}

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* time) const {
    auto* d = qobject_cast<QDateTimeEdit*>(GetSafeWidget());
    if (d == nullptr || time == nullptr) return GDT_ERROR;
    // In the "no date" state the caller's structure is left untouched, so the return value must be
    // checked before it is used.
    if (m_none) return GDT_NONE;
    *time = FromQDateTime(d->dateTime());
    return GDT_VALID;
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time) {
    auto* d = qobject_cast<QDateTimeEdit*>(GetSafeWidget());
    if (d == nullptr) return FALSE;
    if (time == nullptr) {
        // A null time means "no date", which is accepted only with DTS_SHOWNONE. The widget keeps
        // its last date, and m_none alone records the state.
        if (!(m_style & DTS_SHOWNONE)) return FALSE;
        m_none = true;
        return TRUE;
    }
    const QDateTime dt = ToQDateTime(*time);
    if (!dt.isValid()) return FALSE;
    // Qt emits dateTimeChanged inside setDateTime, so the flag has to surround the call. The
    // handler then returns early, which is why m_none is cleared by hand below.
    m_quiet = true;
    d->setDateTime(dt);
    m_quiet = false;
    m_none = false;
    return TRUE;
}

BOOL CDateTimeCtrl::SetFormat(const std::string& format) {
    auto* d = qobject_cast<QDateTimeEdit*>(GetSafeWidget());
    if (d == nullptr) return FALSE;
    // An empty format selects the short date, also for a field created with a time or long date
    // style.
    d->setDisplayFormat(format.empty() ? QStringLiteral("dd/MM/yyyy") : QtDateFormat(format));
    return TRUE;
}

BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* min, const SYSTEMTIME* max) {
    auto* d = qobject_cast<QDateTimeEdit*>(GetSafeWidget());
    if (d == nullptr) return FALSE;
    // A new limit can push the current date to the nearest one allowed, and that move is not to be
    // reported as the user's. A null limit leaves the one in force.
    m_quiet = true;
    if (min) d->setMinimumDateTime(ToQDateTime(*min));
    if (max) d->setMaximumDateTime(ToQDateTime(*max));
    m_quiet = false;
    return TRUE;
}

LRESULT CDateTimeCtrl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // Passing through int32_t widens with the sign, so GDT_ERROR arrives as -1 and not as
    // 4294967295 when LRESULT has 64 bits.
    case DTM_GETSYSTEMTIME: return static_cast<LRESULT>(static_cast<int32_t>(GetTime(reinterpret_cast<SYSTEMTIME*>(lParam))));
    case DTM_SETSYSTEMTIME:
        // GDT_NONE in wParam decides alone; lParam is then ignored.
        return SetTime(wParam == GDT_NONE ? nullptr : reinterpret_cast<const SYSTEMTIME*>(lParam));
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
}

// ---- CMonthCalCtrl ----

BOOL CMonthCalCtrl::Create(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id) {
    if (!CreateEx(0, "", style, rect, parent, id)) return FALSE;
    Connect();
    return TRUE;
}

BOOL CMonthCalCtrl::Create(DWORD style, const POINT& topLeft, CWidgetWnd* parent, UINT id) {
    // The size needed can be asked only of an existing widget, so the control starts as one pixel
    // and is resized straight after.
    if (!CreateEx(0, "", style, RECT{topLeft.x, topLeft.y, topLeft.x + 1, topLeft.y + 1}, parent, id)) return FALSE;
    RECT need;
    GetMinReqRect(&need);
    // The rectangle starts at 0, 0, so its right and bottom are the width and height.
    MoveWindow(topLeft.x, topLeft.y, need.right, need.bottom);
    Connect();
    return TRUE;
}

QWidget* CMonthCalCtrl::CreateWidget(QWidget* parent) {
    auto* c = new QCalendarWidget(parent);
    c->setLocale(QLocale::c());
    // Comes after setLocale, since a change of locale can set the first day to that locale's own.
    c->setFirstDayOfWeek(Qt::Sunday);
    c->setGridVisible(false);
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    c->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    return c;
}

bool CMonthCalCtrl::CanAdopt(QWidget* widget) const { return qobject_cast<QCalendarWidget*>(widget) != nullptr; }

void CMonthCalCtrl::OnSubclassed() { Connect(); }

// Picking a day by mouse may raise both signals: selectionChanged reports a new date as
// MCN_SELCHANGE, and clicked reports the pick as MCN_SELECT. A click on the day already selected
// gives just the second. Start and end are the same day at midnight, as one day is selected at a
// time.
void CMonthCalCtrl::Connect() {
    auto* c = qobject_cast<QCalendarWidget*>(GetSafeWidget());
    if (c == nullptr) return;
    QObject::connect(c, &QCalendarWidget::selectionChanged, SignalContext(), [this, c] {
        if (m_quiet) return;
        NMSELCHANGE nm{};
        nm.stSelStart = FromQDateTime(QDateTime(c->selectedDate(), QTime(0, 0)));
        nm.stSelEnd = nm.stSelStart;
        NotifyParent(&nm.hdr, MCN_SELCHANGE);
    });
    QObject::connect(c, &QCalendarWidget::clicked, SignalContext(), [this](QDate date) {
        NMSELCHANGE nm{};
        nm.stSelStart = FromQDateTime(QDateTime(date, QTime(0, 0)));
        nm.stSelEnd = nm.stSelStart;
        NotifyParent(&nm.hdr, MCN_SELECT);
    });
}

BOOL CMonthCalCtrl::GetCurSel(SYSTEMTIME* date) const {
    auto* c = qobject_cast<QCalendarWidget*>(GetSafeWidget());
    if (c == nullptr || date == nullptr) return FALSE;
    *date = FromQDateTime(QDateTime(c->selectedDate(), QTime(0, 0)));
    return TRUE;
}

BOOL CMonthCalCtrl::SetCurSel(const SYSTEMTIME* date) {
    auto* c = qobject_cast<QCalendarWidget*>(GetSafeWidget());
    if (c == nullptr || date == nullptr) return FALSE;
    const QDate d = ToQDate(*date);
    if (!d.isValid()) return FALSE;
    // selectionChanged is emitted inside setSelectedDate, and m_quiet keeps it from reaching the
    // parent as a user's choice.
    m_quiet = true;
    c->setSelectedDate(d);
    m_quiet = false;
    // A valid date outside the calendar's range is not selected as given, so the result is
    // compared with the request and FALSE is returned.
    return c->selectedDate() == d;
}

BOOL CMonthCalCtrl::SetRange(const SYSTEMTIME* min, const SYSTEMTIME* max) {
    auto* c = qobject_cast<QCalendarWidget*>(GetSafeWidget());
    if (c == nullptr) return FALSE;
    // Narrowing the range can move the selected date, which is kept from the parent in the same
    // way as in SetCurSel.
    m_quiet = true;
    if (min) c->setMinimumDate(ToQDate(*min));
    if (max) c->setMaximumDate(ToQDate(*max));
    m_quiet = false;
    return TRUE;
}

BOOL CMonthCalCtrl::GetMinReqRect(RECT* rect) const {
    QWidget* c = GetSafeWidget();
    if (c == nullptr || rect == nullptr) return FALSE;
    // Qt's preferred size stands in for the minimum, and the rectangle has its origin at 0, 0.
    const QSize s = c->sizeHint();
    *rect = RECT{0, 0, s.width(), s.height()};
    return TRUE;
}

LRESULT CMonthCalCtrl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case MCM_GETCURSEL: return GetCurSel(reinterpret_cast<SYSTEMTIME*>(lParam));
    case MCM_SETCURSEL: return SetCurSel(reinterpret_cast<const SYSTEMTIME*>(lParam));
    case WM_LBUTTONDBLCLK: {
        // The base class handles the double click first, so the parent is notified after that work
        // is done.
        const LRESULT r = CWidgetWnd::DefWindowProc(msg, wParam, lParam);
        NMHDR h{};
        NotifyParent(&h, NM_DBLCLK);
        return r;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return CWidgetWnd::DefWindowProc(msg, wParam, lParam);
    }
}
