/*
 * Puts the windowless grid core into a Qt scroll area and acts as the host the core calls back for
 * notifications, invalidation, scroll bars, header changes and dialogs. Mouse, key and scroll
 * events go into the core, which answers through the host methods; those store nothing about cells
 * and only move widgets or mark areas for a later paint. The header is a separate child that sends
 * notifications back, so m_writingHeader is raised around the grid's own header changes to keep
 * them from returning as user actions. In-place editors are child windows, one slot per column,
 * whose control id is the column number.
 */
#include "controls/gridctrl.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <climits>
#include <cstring>

#include "controls/balloontip.h"
#include "controls/gedit.h"
#include "platform/clipboard.h"
#include "platform/dc.h"
#include "platform/globalmem.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/paintregion.h"

namespace {

// Header styles.
constexpr DWORD kHdsButtons = 0x0002;
constexpr DWORD kHdsDragDrop = 0x0040;
constexpr DWORD kHdsFullDrag = 0x0080;
// The range of the header's HDN_ codes.
constexpr UINT kHdnFirst = 0u - 300;
// The codes are negative numbers held as unsigned, so "last" is the smaller value. A range test
// therefore runs from kHdnLast up to kHdnFirst: 0u - 307 lies inside, while 0u - 5 lies above it.
constexpr UINT kHdnLast = 0u - 399;

// Hands the viewport's and the header's tooltip requests to the grid.
class TipFilter : public QObject {
public:
    TipFilter(CGridCtrl* grid, QWidget* view, QWidget* header) : m_grid(grid), m_view(view), m_header(header) {}
    // Tooltip events of the two watched widgets are consumed even when there is no text, so Qt
    // shows no tip of its own. Every other event returns false and goes on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const CPoint screen(help->globalPos().x(), help->globalPos().y());
        const CPoint at(help->pos().x(), help->pos().y());
        if (watched == m_view) {
            // -1 stands for the cell area. The header branch passes a logical section index
            // instead, so a miss there must be stopped before the call or it would be read as a
            // cell request.
            if (!m_grid->OnToolTipNeedText(-1, at, screen)) QToolTip::hideText();
            return true;
        }
        if (watched == m_header) {
            auto* h = qobject_cast<QHeaderView*>(m_header);
            const int item = h ? h->logicalIndexAt(help->pos()) : -1;
            if (item < 0 || !m_grid->OnToolTipNeedText(item, at, screen)) QToolTip::hideText();
            return true;
        }
        return false;
    }

private:
    CGridCtrl* m_grid;
    QWidget* m_view;
    QWidget* m_header;
};

}  // namespace

// The grid's widget: a scroll area whose viewport is drawn by the grid alone.
class CGridCtrl::Area : public QAbstractScrollArea {
public:
    // Both bars start hidden and appear through ShowBar. The viewport is declared opaque, so Qt
    // does not erase it first and Paint has to cover every pixel of the region it is given.
    explicit Area(QWidget* parent) : QAbstractScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->setAutoFillBackground(false);
    }

protected:
    // The grid scrolls by whole rows and columns itself; the area never shifts its viewport.
    void scrollContentsBy(int, int) override {}
};

CGridCtrl::CGridCtrl(const GRIDCREATE& create) : CGridCore(create) {
    // The host is set before Create, because building the header and the scroll bars already runs
    // core code that reports to its host.
    SetHost(this);
    if (create.rect != nullptr && create.parent != nullptr) Create(create.rect, create.parent, create.id, create.style);
}

CGridCtrl::~CGridCtrl() {
    // The core is detached first so that nothing it does during the teardown calls back into a
    // half-destroyed host. The event filter comes off while its widgets still exist, and the
    // header goes before its parent window.
    SetHost(nullptr);
    if (QWidget* view = ClientWidget(); view && m_tipFilter) view->removeEventFilter(m_tipFilter.get());
    if (m_header && m_header->Header() && m_tipFilter) m_header->Header()->removeEventFilter(m_tipFilter.get());
    m_balloon.reset();
    if (m_header) m_header->DestroyWindow();
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

QWidget* CGridCtrl::CreateWidget(QWidget* parent) { return new Area(parent); }

// The cast holds because CreateWidget makes an Area and nothing else. The result is null before
// the window exists, which is why the callers test it.
CGridCtrl::Area* CGridCtrl::ScrollArea() const { return static_cast<Area*>(GetSafeWidget()); }

// Drawing, mouse positions and invalidation belong to the viewport, not to the scroll area around
// it: the area also contains the bars.
QWidget* CGridCtrl::ClientWidget() const {
    Area* a = ScrollArea();
    return a ? a->viewport() : nullptr;
}

QWidget* CGridCtrl::PaintWidget() const { return ClientWidget(); }

// Fails on a null rect or when the window already exists. A header that cannot be created does not
// make the call fail; the grid then runs without a header view, and later code tests Header() for
// null.
BOOL CGridCtrl::Create(const RECT* rect, CWidgetWnd* parent, UINT id, DWORD style) {
    if (rect == nullptr || GetSafeHwnd() != nullptr) return FALSE;
    m_id = id;
    if (!CWidgetWnd::Create("", style | WS_CHILD, *rect, parent, id)) return FALSE;
    AddPaintWidget(ClientWidget());
    m_header = std::make_unique<CHeaderCtrl>();
    DWORD headerStyle = WS_CHILD | kHdsButtons | kHdsFullDrag;
    if (m_optHeaderVisible) headerStyle |= WS_VISIBLE;
    if (m_optHeaderDrag) headerStyle |= kHdsDragDrop;
    // Inserting sections and setting widths makes the header send notifications. While this flag
    // is up OnNotify swallows them, so the setup is not taken for a user resizing columns.
    m_writingHeader = true;
    if (m_header->Create(headerStyle, RECT{0, 0, rect->right, m_headerHeight}, this, GRID_HEADER_ID)) {
        if (GetGridFont() != nullptr) m_header->SetFont(GetGridFont(), FALSE);
        if (QHeaderView* h = m_header->Header()) {
            h->setSectionsMovable(m_optHeaderDrag != 0);
            h->setDefaultAlignment(Qt::AlignCenter);
        }
        CreateHeaderItems(rect->right);
        m_header->EnableWindow(m_optHeaderEnabled != 0);
    }
    m_writingHeader = false;
    UpdateScrollBars();
    WireScrollBars();
    QWidget* headerWidget = m_header ? m_header->Header() : nullptr;
    // Built after the header because the filter keeps raw pointers to both widgets. Without a
    // header view the stored pointer is null and matches no watched object.
    m_tipFilter = std::make_unique<TipFilter>(this, ClientWidget(), headerWidget);
    ClientWidget()->installEventFilter(m_tipFilter.get());
    if (headerWidget) headerWidget->installEventFilter(m_tipFilter.get());
    // Hover notices may have been switched on before there was a window to track, so the tracking
    // is started here as well as in SetNotifyHover.
    if (m_notifyCode[GN_HOVER]) TrackMouseEvent(TME_HOVER | TME_LEAVE, HOVER_DEFAULT);
    return TRUE;
}

// The bars' user actions become the grid's scroll requests; the grid then sets the bar where its
// view is.
void CGridCtrl::WireScrollBars() {
    Area* a = ScrollArea();
    if (a == nullptr) return;
    for (int bar = 0; bar < 2; ++bar) {
        QScrollBar* sb = bar == 0 ? a->horizontalScrollBar() : a->verticalScrollBar();
        QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [this, sb, bar](int action) {
            UINT request = SB_ENDSCROLL;
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: request = SB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: request = SB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: request = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: request = SB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: request = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: request = SB_BOTTOM; break;
            case QAbstractSlider::SliderMove: request = SB_THUMBTRACK; break;
            default: return;
            }
            // Qt emits actionTriggered after moving the slider position but before taking it as
            // the value. Writing the position again below thus overrules Qt: if a step goes from
            // 10 to 11 and the grid stays at 10, the bar ends at 10 too.
            const int pos = sb->sliderPosition();
            if (bar == 0) HScroll(request, pos, true);
            else VScroll(request, pos);
            sb->setSliderPosition(bar == 0 ? GetHorzScrollPos() : GetVertScrollPos());
        });
    }
}

// The core keeps the setting and supplies the old value; this override adds the window's mouse
// tracking, with TME_CANCEL ending it when on is zero.
int CGridCtrl::SetNotifyHover(int on, UINT hoverMs) {
    const int old = CGridCore::SetNotifyHover(on);
    TrackMouseEvent(on ? (TME_HOVER | TME_LEAVE) : (TME_HOVER | TME_LEAVE | TME_CANCEL), hoverMs);
    return old;
}

int CGridCtrl::ShowHeader(int show) { return CGridCore::ShowHeader(show); }

// The event's region is what Qt gathered from every invalidation since the last paint (the
// grid's cells, an owner's Invalidate, the area under an editor that was hidden): all of it is
// drawn, rectangle by rectangle.
void CGridCtrl::OnPaint() {
    CPaintDC dc(this);
    std::vector<RECT> region = platform::CurrentPaintRegion();
    // With no region recorded for this event, the paint rectangle of the DC is used, so Paint
    // never gets an empty list.
    if (region.empty()) region.push_back(dc.m_ps.rcPaint);
    Paint(dc, region);
}

void CGridCtrl::OnSize(UINT type, int cx, int cy) {
    CWidgetWnd::OnSize(type, cx, cy);
    // The editors were placed for the old size, so an open row edit is dropped without saving. The
    // bars are updated before the header is placed, as a bar that appears or goes changes the
    // width left for it.
    EndRowEdit(false);
    UpdateScrollBars();
    PositionHeader();
}

// Sorts notifications by sender: a column editor, the header, or anything else, which goes to the
// base class. Both the id and the window handle must match, because editor ids are small column
// numbers that another child could share.
BOOL CGridCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // A column's in-place editor: the owner hears of it (always); Tab moves on when it agrees.
    if (hdr != nullptr && hdr->idFrom < static_cast<UINT_PTR>(m_cols) && hdr->idFrom < m_editors.size() &&
        m_editors[hdr->idFrom] && hdr->hwndFrom == m_editors[hdr->idFrom]->GetSafeHwnd()) {
        const auto* note = reinterpret_cast<const CTRLNOTIFY*>(lParam);
        const int column = static_cast<int>(hdr->idFrom);
        const LRESULT answer = Notify(GN_EDITOR, m_editingRow, column, static_cast<int32_t>(note->keyFlags), hdr->code);
        // Code 9 is the Tab character. A zero answer, which is also what comes back without an
        // owner, leaves the focus where it is.
        if (answer != 0 && hdr->code == 9) FocusNextEditor(column);
        if (result) *result = answer;
        return TRUE;
    }
    if (hdr == nullptr || hdr->idFrom != GRID_HEADER_ID || m_header == nullptr ||
        hdr->hwndFrom != m_header->GetSafeHwnd())
        return CWidgetWnd::OnNotify(wParam, lParam, result);
    if (m_writingHeader) return TRUE;  // the header follows the grid: nothing to decide
    // These values mean "not given". INT_MIN is used for the width because 0 is a real one, that
    // of a collapsed column.
    int item = -1, button = 0, width = INT_MIN;
    // Only the HDN_ codes carry an NMHEADER; the NM_ codes are a bare NMHDR.
    if (hdr->code >= kHdnLast && hdr->code <= kHdnFirst) {
        const auto* nm = reinterpret_cast<const NMHEADER*>(lParam);
        item = nm->iItem;
        button = nm->iButton;
        if (nm->pitem != nullptr && (nm->pitem->mask & HDI_WIDTH)) width = nm->pitem->cxy;
    } else if (hdr->code == NM_RCLICK) {
        // A right click carries no section, so it is looked up from the cursor. logicalIndexAt
        // expects viewport coordinates, hence the mapping from the screen; it gives -1 beyond the
        // last section.
        if (QHeaderView* h = m_header->Header()) item = h->logicalIndexAt(h->viewport()->mapFromGlobal(QCursor::pos()));
        button = 1;
    }
    // The header reports the end of an item drag; the grid takes the new order then.
    const UINT code = hdr->code == HDN_ENDDRAG ? NM_RELEASEDCAPTURE : hdr->code;
    const int handled = OnHeaderNotify(code, item, button, width);
    if (result) *result = handled;
    return TRUE;
}

// ---- IGridHost ----

LRESULT CGridCtrl::SendNotify(GRIDNOTIFY* note) {
    CWidgetWnd* owner = GetOwner();
    if (owner == nullptr) return 0;
    return ::SendMessage(owner->GetSafeHwnd(), WM_NOTIFY, m_id, reinterpret_cast<LPARAM>(note));
}

// Posted messages are handled after this returns, so a pointer in lParam must stay valid until
// then, unlike the note in SendNotify.
void CGridCtrl::PostToOwner(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (CWidgetWnd* owner = GetOwner()) ::PostMessage(owner->GetSafeHwnd(), msg, wParam, lParam);
}

RECT CGridCtrl::ClientRect() const {
    RECT rc{0, 0, 0, 0};
    GetClientRect(&rc);
    return rc;
}

void CGridCtrl::InvalidateArea(const RECT* rect) {
    CWidgetWnd::InvalidateRect(rect, FALSE);
}

// Joins the rectangles into one region for a single update call. QWidget::update belongs to the
// GUI thread, so calls from other threads, like a lone rectangle, take the InvalidateArea path.
void CGridCtrl::InvalidateAreas(const std::vector<RECT>& rects) {
    QWidget* p = PaintWidget();
    if (rects.size() == 1 || p == nullptr || !platform::IsGuiThread()) {
        for (const RECT& r : rects) InvalidateArea(&r);
        return;
    }
    QRegion region;
    // QRect takes a size where RECT has an exclusive edge: left 10 and right 30 become x 10 and
    // width 20.
    for (const RECT& r : rects) region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    p->update(region);
}

// Painting waits for the event loop's next pass, which draws every rectangle invalidated
// meanwhile at once; drawing each cell on its own would cost a paint per write.
void CGridCtrl::UpdateNow() {}

// Only marks the cell's rectangle; OnPaint draws it later from the grid's state at that time, so
// the row and column are not needed.
void CGridCtrl::DrawCell(int, int, const RECT& rect) { InvalidateArea(&rect); }

// Text is measured as Latin-1, one character per byte. A null font means the widget's own, or the
// application default before the window exists.
int CGridCtrl::TextWidth(const std::string& text, const CFont* font) {
    QWidget* w = GetSafeWidget();
    const QFont f = font != nullptr ? font->QtFont() : (w ? w->font() : QFont());
    return QFontMetrics(f).horizontalAdvance(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

int CGridCtrl::HeaderTitleWidth(const std::string& title) const {
    QHeaderView* h = m_header ? m_header->Header() : nullptr;
    const QWidget* w = h != nullptr ? static_cast<const QWidget*>(h) : GetSafeWidget();
    const QFont font = w != nullptr ? w->font() : QFont();
    const int margin = w != nullptr ? w->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, w) : 4;
    const int text = QFontMetrics(font).horizontalAdvance(QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size())));
    // The margins either side, and the section's divider line.
    return text + 2 * margin + 2;
}

void CGridCtrl::ShowBar(int bar, bool show) {
    Area* a = ScrollArea();
    if (a == nullptr) return;
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar == 0) a->setHorizontalScrollBarPolicy(policy);
    else a->setVerticalScrollBarPolicy(policy);
}

// For min 0, max 99 and page 10 the bar runs from 0 to 90. If everything fits, say max 5 with page
// 10, the end would be -4 and is raised to min, leaving nothing to scroll. A page below 1 counts
// as 1.
void CGridCtrl::SetBarRange(int bar, int min, int max, int page) {
    Area* a = ScrollArea();
    if (a == nullptr) return;
    QScrollBar* sb = bar == 0 ? a->horizontalScrollBar() : a->verticalScrollBar();
    // A page of the range is shown at once: the bar's last position is max - page + 1.
    sb->setRange(min, std::max(min, max - std::max(page, 1) + 1));
    sb->setPageStep(std::max(page, 1));
}

// setValue does not emit actionTriggered, so moving the bar from the grid does not come back as a
// scroll request.
void CGridCtrl::SetBarPos(int bar, int pos) {
    if (Area* a = ScrollArea()) (bar == 0 ? a->horizontalScrollBar() : a->verticalScrollBar())->setValue(pos);
}

void CGridCtrl::HeaderInsertItem(int index, int width, const std::string& title) {
    if (!m_header) return;
    m_writingHeader = true;
    // HDITEM takes a writable char pointer, so the const title is copied. The copy must outlive
    // the InsertItem call that reads it.
    std::string text = title;
    HDITEM item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    item.cxy = width;
    item.pszText = text.data();
    item.fmt = HDF_CENTER;
    m_header->InsertItem(index, &item);
    m_writingHeader = false;
}

void CGridCtrl::HeaderDeleteItem(int index) {
    if (!m_header) return;
    m_writingHeader = true;
    m_header->DeleteItem(index);
    m_writingHeader = false;
}

void CGridCtrl::HeaderSetItemWidth(int index, int width) {
    if (!m_header) return;
    m_writingHeader = true;
    HDITEM item{};
    item.mask = HDI_WIDTH;
    // A negative width is sent as 0, which collapses the section.
    item.cxy = std::max(0, width);
    m_header->SetItem(index, &item);
    m_writingHeader = false;
}

void CGridCtrl::HeaderSetTitle(int index, const std::string& title) {
    if (!m_header) return;
    m_writingHeader = true;
    std::string text = title;
    HDITEM item{};
    item.mask = HDI_TEXT;
    item.pszText = text.data();
    m_header->SetItem(index, &item);
    m_writingHeader = false;
}

void CGridCtrl::HeaderSetOrder(const std::vector<int>& order) {
    if (!m_header || order.empty()) return;
    m_writingHeader = true;
    m_header->SetOrderArray(static_cast<int>(order.size()), order.data());
    m_writingHeader = false;
}

// An empty result means there is no order to use: no header, no sections, or a failed read. The
// vector is sized first because GetOrderArray fills the caller's buffer.
std::vector<int> CGridCtrl::HeaderOrder() const {
    std::vector<int> order;
    if (!m_header) return order;
    order.resize(static_cast<size_t>(std::max(0, m_header->GetItemCount())));
    if (order.empty() || !m_header->GetOrderArray(order.data(), static_cast<int>(order.size()))) order.clear();
    return order;
}

void CGridCtrl::PlaceHeader(const RECT& rect) {
    if (m_header) m_header->MoveWindow(&rect, TRUE);
}

void CGridCtrl::HeaderShow(bool show) {
    if (m_header) m_header->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CGridCtrl::HeaderEnableDrag(bool on) {
    if (!m_header) return;
    // ModifyStyle takes the bits to remove and then the bits to add. The Qt view is switched as
    // well, since its movable setting is what lets the user drag sections.
    m_header->ModifyStyle(on ? 0 : kHdsDragDrop, on ? kHdsDragDrop : 0);
    if (QHeaderView* h = m_header->Header()) h->setSectionsMovable(on);
}

bool CGridCtrl::PutClipboardText(const std::string& text) { return ::PutClipboardText(GetSafeHwnd(), text) != FALSE; }

// ---- input ----

void CGridCtrl::OnLButtonDown(UINT flags, CPoint point) {
    MouseButtonDown(GN_LBUTTONDOWN, flags, point.x, point.y);
    CWidgetWnd::OnLButtonDown(flags, point);
}

void CGridCtrl::OnLButtonUp(UINT flags, CPoint point) {
    LeftButtonUp(flags, point.x, point.y);
    CWidgetWnd::OnLButtonUp(flags, point);
}

void CGridCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
    MouseButtonDown(GN_LDBLCLK, flags, point.x, point.y);
    CWidgetWnd::OnLButtonDblClk(flags, point);
}

void CGridCtrl::OnRButtonDown(UINT flags, CPoint point) {
    MouseButtonDown(GN_RBUTTONDOWN, flags, point.x, point.y);
    CWidgetWnd::OnRButtonDown(flags, point);
}

void CGridCtrl::OnRButtonUp(UINT flags, CPoint point) {
    RightButtonUp(flags, point.x, point.y);
    CWidgetWnd::OnRButtonUp(flags, point);
}

void CGridCtrl::OnRButtonDblClk(UINT flags, CPoint point) {
    MouseButtonDown(GN_RDBLCLK, flags, point.x, point.y);
    CWidgetWnd::OnRButtonDblClk(flags, point);
}

void CGridCtrl::OnMouseMove(UINT flags, CPoint point) {
    // Tracking ends when the mouse leaves, and OnMouseLeave raises the flag for the next entry.
    // The flag is read before MouseMoved and again after it, so tracking restarts just on the move
    // where the core has cleared it.
    const bool rearm = m_rearmHover != 0;
    MouseMoved(flags, point.x, point.y);
    if (rearm && m_rearmHover == 0) TrackMouseEvent(TME_HOVER | TME_LEAVE, HOVER_DEFAULT);
    CWidgetWnd::OnMouseMove(flags, point);
}

void CGridCtrl::OnMouseHover(UINT flags, CPoint point) {
    MouseHovered(flags, point.x, point.y);
    // A hover request is spent once it has fired, so it is renewed here for the next pause of the
    // mouse.
    TrackMouseEvent(TME_HOVER | TME_LEAVE, HOVER_DEFAULT);
}

void CGridCtrl::OnMouseLeave() { m_rearmHover = 1; }

BOOL CGridCtrl::OnMouseWheel(UINT, short delta, CPoint) {
    Wheel(delta);
    return TRUE;
}

void CGridCtrl::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    KeyPressed(nChar, flags);
    CWidgetWnd::OnKeyDown(nChar, repeat, flags);
}

void CGridCtrl::OnKeyUp(UINT nChar, UINT repeat, UINT flags) {
    KeyReleased(nChar, flags);
    CWidgetWnd::OnKeyUp(nChar, repeat, flags);
}

void CGridCtrl::OnVScroll(UINT code, UINT pos, CWidgetWnd*) { VScroll(code, static_cast<int>(pos)); }

void CGridCtrl::OnHScroll(UINT code, UINT pos, CWidgetWnd*) { HScroll(code, static_cast<int>(pos), false); }

void CGridCtrl::OnTimer(UINT id) { TimerTick(id); }

void CGridCtrl::OnSetFocus(CWidgetWnd* oldWnd) {
    CWidgetWnd::OnSetFocus(oldWnd);
    // When the grid gets the focus during a row edit, it passes it to the first editor that can
    // take it, so typing continues in the row and not in the grid.
    if (!IsEditing()) return;
    for (const auto& e : m_editors)
        if (e && e->GetSafeHwnd() && e->IsWindowEnabled() && e->IsWindowVisible()) {
            e->SetFocus();
            return;
        }
}

LRESULT CGridCtrl::OnNcHitTest(CPoint screenPoint) {
    const LRESULT hit = CWidgetWnd::OnNcHitTest(screenPoint);
    // With Ctrl and Shift held the mouse goes to the window below the grid.
    if (hit == HTCLIENT && ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_SHIFT) < 0) return HTTRANSPARENT;
    return hit;
}

BOOL CGridCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // Header menu ids are 50 to 72. An id that HeaderMenuCommand turns down goes on to the base
    // class.
    if (id >= 50 && id <= 72 && HeaderMenuCommand(id)) return TRUE;
    if (id == ID_EDIT_COPY) {
        OnEditCopy();
        return TRUE;
    }
    return CWidgetWnd::OnCommand(wParam, lParam);
}

void CGridCtrl::CaptureMouse(bool on) {
    if (on) SetCapture();
    else ReleaseCapture();
}

SHORT CGridCtrl::KeyState(int vk) const { return ::GetKeyState(vk); }

void CGridCtrl::PostToSelf(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (GetSafeHwnd()) ::PostMessage(GetSafeHwnd(), msg, wParam, lParam);
}

void CGridCtrl::ShowMessage(const std::string& text) { ::MessageBox(GetSafeHwnd(), text, "", MB_OK); }

int CGridCtrl::AskYesNo(const std::string& text) {
    return ::MessageBox(GetSafeHwnd(), text, "", MB_YESNO | MB_ICONWARNING) == IDYES ? 1 : 0;
}

void CGridCtrl::ShowHeaderMenu() {
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    for (const MenuEntry& e : HeaderMenuEntries()) menu.AppendMenu(MF_STRING | (e.checked ? MF_CHECKED : 0), e.id, e.label);
    const QPoint at = QCursor::pos();
    // TPM_RETURNCMD makes the menu return the chosen id in place of sending a command message, so
    // the choice is carried out here. 0 means the menu was dismissed.
    const UINT id = static_cast<UINT>(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x(), at.y(), this));
    if (id != 0) HeaderMenuCommand(id);
}

namespace {
// One runner is shared by all grids. Being a function-local static, it is built on first use and
// does not depend on the order of static initialisation in other files.
CGridCtrl::CustomizeRunner& Runner() {
    static CGridCtrl::CustomizeRunner runner;
    return runner;
}
}  // namespace

void CGridCtrl::SetCustomizeRunner(CustomizeRunner runner) { Runner() = std::move(runner); }

void CGridCtrl::RunCustomize(bool freezeMode) {
    // A copy: the dialog's loop may run a handler that installs another runner.
    if (CustomizeRunner run = Runner()) run(*this, freezeMode);
}

// ---- in-place editing ----

int CGridCtrl::SetColumnEditor(int column, const GRIDEDITOR* editor) {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return 0;
    if (m_editors.size() <= static_cast<size_t>(column)) m_editors.resize(static_cast<size_t>(column) + 1);
    auto& slot = m_editors[static_cast<size_t>(column)];
    const int mode = editor ? editor->inputMode : 0;
    if (slot && slot->GetSafeHwnd()) {
        slot->SetInputMode(mode);
        return 1;
    }
    // The list sub-mode counts in input mode 6 alone; other modes pass -1.
    const int subMode = mode == 6 && editor ? editor->listSubMode : -1;
    // The editor starts hidden with an empty rectangle until BeginRowEdit places it. The column
    // goes in as the control id, which OnNotify uses to find the slot again.
    slot.reset(new CGEdit(editor ? editor->text : std::string(), WS_CHILD, RECT{0, 0, 0, 0}, this,
                          static_cast<UINT>(column), static_cast<DWORD>(mode), 1, editor ? editor->completion : 0, subMode));
    if (slot->GetSafeHwnd() && GetGridFont()) slot->SetFont(GetGridFont(), FALSE);
    return 1;
}

CGEdit* CGridCtrl::GetColumnEditor(int column) const {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols) || static_cast<size_t>(column) >= m_editors.size())
        return nullptr;
    return m_editors[static_cast<size_t>(column)].get();
}

int CGridCtrl::RemoveColumnEditor(int column) {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return 0;
    if (static_cast<size_t>(column) < m_editors.size()) m_editors[static_cast<size_t>(column)].reset();
    return 1;
}

// count is the number of columns left: with five slots and count 3, slots 3 and 4 are destroyed.
void CGridCtrl::ColumnsRemoved(int count) {
    // The editors of the columns that went go with them.
    if (m_editors.size() > static_cast<size_t>(count)) m_editors.resize(static_cast<size_t>(count));
}

// Opens every column editor over one row. row is a row number, not a display position, and y is
// the row's top edge, or -1 to have it worked out. If the owner takes GN_BEGINEDIT and answers 0,
// nothing changes.
void CGridCtrl::BeginRowEdit(int row, int y) {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(m_rows)) return;
    if (NotifyOn(GN_BEGINEDIT) && Notify(GN_BEGINEDIT, row, m_selCol, 0, 0) == 0) return;
    SelectRow(row, 1, -1, -1);
    if (y == -1) {
        y = GetHeaderHeight();
        // Walks display positions from the top visible one until it meets the row. With a header
        // of 20 and steps of 18, a row two places below the top gets y = 20 + 36 = 56.
        for (int p = m_topRow; p < m_rows && m_rowOrder[static_cast<size_t>(p)] != row; ++p) y += RowStep(p);
    }
    const int h = m_rowHeights[static_cast<size_t>(row)];
    for (size_t i = 0; i < m_editors.size() && i < static_cast<size_t>(m_cols); ++i) {
        CGEdit* e = m_editors[i].get();
        if (e == nullptr || e->GetSafeHwnd() == nullptr) continue;
        // The editors stand over the columns as laid out from the first one.
        int x = 0;
        // ColumnStep goes by display position while m_colWidths goes by column number, so a moved
        // column needs m_colPos to find its left edge.
        for (int q = 0; q < m_colPos[i]; ++q) x += ColumnStep(q);
        const int w = m_colWidths[i] - LineV() - (m_optVertLines ? 0 : 1);
        e->SetWindowText(GetItemText(row, static_cast<int>(i)));
        // The editor starts on the line above the row and grows by the same amount. For y 56,
        // height 17 and a line of 1, with horizontal lines on, it runs from 55 to 73.
        e->MoveWindow(x, y - LineH(), std::max(0, w), h + LineH() + (m_optHorzLines ? 0 : 1), TRUE);
        e->ShowWindow(SW_SHOW);
    }
    if (!m_editors.empty() && m_editors[0] && m_editors[0]->GetSafeHwnd()) m_editors[0]->SetFocus();
    // Editor notices reach the owner with this row number from here on.
    m_editingRow = row;
}

// Does nothing outside an edit, so OnSize can call it freely. With save, each editor's text is
// moved into its cell before the editor is hidden; without it the cells keep their text.
void CGridCtrl::EndRowEdit(bool save) {
    if (!IsEditing()) return;
    const int row = m_editingRow;
    for (size_t i = 0; i < m_editors.size() && i < static_cast<size_t>(m_cols); ++i) {
        CGEdit* e = m_editors[i].get();
        if (e == nullptr || e->GetSafeHwnd() == nullptr) continue;
        if (save) {
            std::string text;
            e->GetWindowText(text);
            Cell(row, static_cast<int>(i)).SetText(std::move(text));
            RowWritten(row);
        }
        e->ShowWindow(SW_HIDE);
    }
    // The owner is told after the cells are written, so it can read the new values, and while
    // m_editingRow still holds the row. Its answer is not used.
    if (NotifyOn(GN_ENDEDIT)) Notify(GN_ENDEDIT, row, m_selCol, save ? 1 : 0, 0);
    m_editingRow = -1;
}

// Tab looks to the right and wraps to the start; with Shift it looks left and wraps to the end.
// With editors in columns 0 and 2, Tab in 2 goes to 0 and Shift+Tab in 0 goes to 2. The starting
// column is tried last, so a sole editor keeps the focus.
void CGridCtrl::FocusNextEditor(int column) {
    auto qualifies = [&](int c) {
        CGEdit* e = GetColumnEditor(c);
        return e != nullptr && e->GetSafeHwnd() != nullptr && e->IsWindowEnabled();
    };
    const int count = static_cast<int>(std::min(m_editors.size(), static_cast<size_t>(m_cols)));
    int target = -1;
    if (::GetKeyState(VK_SHIFT) < 0) {
        for (int c = column - 1; c >= 0 && target < 0; --c)
            if (qualifies(c)) target = c;
        for (int c = count - 1; c >= column && target < 0; --c)
            if (qualifies(c)) target = c;
    } else {
        for (int c = column + 1; c < count && target < 0; ++c)
            if (qualifies(c)) target = c;
        for (int c = 0; c <= column && c < count && target < 0; ++c)
            if (qualifies(c)) target = c;
    }
    if (target >= 0) GetColumnEditor(target)->SetFocus();
}

// ---- tooltips ----

int CGridCtrl::EnableBalloonTip(int flag) {
    const int old = m_balloonTips;
    m_balloonTips = flag;
    if (!flag) {
        m_balloon.reset();
    } else if (!m_balloon) {
        m_balloon = std::make_unique<CBalloonTip>();
        m_balloon->Create(this);
    }
    return old;
}

// point is relative to the widget under the mouse and picks the text; screenPoint places the tip.
// A return of 0 tells TipFilter to hide the ordinary tip. The balloon gets the text at full
// length.
int CGridCtrl::OnToolTipNeedText(int headerItem, CPoint point, CPoint screenPoint) {
    std::string text;
    if (!ToolTipText(headerItem, point.x, point.y, text)) return 0;
    if (m_balloonTips && m_balloon) {
        const POINT at{screenPoint.x, screenPoint.y};
        m_balloon->Show(text, &at);
    } else {
        // The ordinary tip holds at most 80 characters.
        QToolTip::showText(QPoint(screenPoint.x, screenPoint.y),
                           QString::fromLatin1(text.data(), static_cast<qsizetype>(std::min<size_t>(text.size(), 80))),
                           ClientWidget());
    }
    return 1;
}
