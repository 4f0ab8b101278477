#include "controls/gridctrl.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

#include <climits>
#include <cstring>

#include "platform/clipboard.h"
#include "platform/dc.h"
#include "platform/globalmem.h"

namespace {

// Header styles.
constexpr DWORD kHdsButtons = 0x0002;
constexpr DWORD kHdsDragDrop = 0x0040;
constexpr DWORD kHdsFullDrag = 0x0080;

}  // namespace

// The grid's widget: a scroll area whose viewport is drawn by the grid alone.
class CGridCtrl::Area : public QAbstractScrollArea {
public:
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
    SetHost(this);
    if (create.rect != nullptr && create.parent != nullptr) Create(create.rect, create.parent, create.id, create.style);
}

CGridCtrl::~CGridCtrl() {
    SetHost(nullptr);
    if (m_header) m_header->DestroyWindow();
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

QWidget* CGridCtrl::CreateWidget(QWidget* parent) { return new Area(parent); }

CGridCtrl::Area* CGridCtrl::ScrollArea() const { return static_cast<Area*>(GetSafeWidget()); }

QWidget* CGridCtrl::ClientWidget() const {
    Area* a = ScrollArea();
    return a ? a->viewport() : nullptr;
}

QWidget* CGridCtrl::PaintWidget() const { return ClientWidget(); }

BOOL CGridCtrl::Create(const RECT* rect, CWidgetWnd* parent, UINT id, DWORD style) {
    if (rect == nullptr || GetSafeHwnd() != nullptr) return FALSE;
    m_id = id;
    if (!CWidgetWnd::Create("", style | WS_CHILD, *rect, parent, id)) return FALSE;
    AddPaintWidget(ClientWidget());
    m_header = std::make_unique<CHeaderCtrl>();
    DWORD headerStyle = WS_CHILD | kHdsButtons | kHdsFullDrag;
    if (m_optHeaderVisible) headerStyle |= WS_VISIBLE;
    if (m_optHeaderDrag) headerStyle |= kHdsDragDrop;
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
    if (m_notifyCode[GN_HOVER]) TrackMouseEvent(TME_HOVER | TME_LEAVE, HOVER_DEFAULT);
    return TRUE;
}

int CGridCtrl::SetNotifyHover(int on, UINT hoverMs) {
    const int old = CGridCore::SetNotifyHover(on);
    TrackMouseEvent(on ? (TME_HOVER | TME_LEAVE) : (TME_HOVER | TME_LEAVE | TME_CANCEL), hoverMs);
    return old;
}

int CGridCtrl::ShowHeader(int show) { return CGridCore::ShowHeader(show); }

void CGridCtrl::OnPaint() {
    CPaintDC dc(this);
    const CRect area(dc.m_ps.rcPaint);
    CRect bounds;
    for (const RECT& r : m_damage) bounds.UnionRect(bounds, r);
    bounds.IntersectRect(bounds, ClientRect());
    if (!m_damageAll && !m_damage.empty() && bounds == area) Paint(dc, m_damage);
    else Paint(dc, area);
    m_damage.clear();
    m_damageAll = false;
}

void CGridCtrl::NoteDamage(const RECT* rect) {
    constexpr size_t kMostRects = 512;
    if (rect == nullptr || m_damage.size() >= kMostRects) m_damageAll = true;
    else if (!m_damageAll) m_damage.push_back(*rect);
}

void CGridCtrl::OnSize(UINT type, int cx, int cy) {
    CWidgetWnd::OnSize(type, cx, cy);
    UpdateScrollBars();
    PositionHeader();
}

BOOL CGridCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr || hdr->idFrom != GRID_HEADER_ID || m_header == nullptr ||
        hdr->hwndFrom != m_header->GetSafeHwnd())
        return CWidgetWnd::OnNotify(wParam, lParam, result);
    if (m_writingHeader) return TRUE;  // the header follows the grid: nothing to decide
    const auto* nm = reinterpret_cast<const NMHEADER*>(lParam);
    int width = INT_MIN;
    if (nm->pitem != nullptr && (nm->pitem->mask & HDI_WIDTH)) width = nm->pitem->cxy;
    // The header reports the end of an item drag; the grid takes the new order then.
    const UINT code = hdr->code == HDN_ENDDRAG ? NM_RELEASEDCAPTURE : hdr->code;
    const int handled = OnHeaderNotify(code, nm->iItem, nm->iButton, width);
    if (result) *result = handled;
    return TRUE;
}

// ---- IGridHost ----

LRESULT CGridCtrl::SendNotify(GRIDNOTIFY* note) {
    CWidgetWnd* owner = GetOwner();
    if (owner == nullptr) return 0;
    return ::SendMessage(owner->GetSafeHwnd(), WM_NOTIFY, m_id, reinterpret_cast<LPARAM>(note));
}

void CGridCtrl::PostToOwner(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (CWidgetWnd* owner = GetOwner()) ::PostMessage(owner->GetSafeHwnd(), msg, wParam, lParam);
}

RECT CGridCtrl::ClientRect() const {
    RECT rc{0, 0, 0, 0};
    GetClientRect(&rc);
    return rc;
}

void CGridCtrl::InvalidateArea(const RECT* rect) {
    NoteDamage(rect);
    CWidgetWnd::InvalidateRect(rect, FALSE);
}

// Painting waits for the event loop's next pass, which draws every rectangle invalidated
// meanwhile at once; drawing each cell on its own would cost a paint per write.
void CGridCtrl::UpdateNow() {}

void CGridCtrl::DrawCell(int, int, const RECT& rect) { InvalidateArea(&rect); }

int CGridCtrl::TextWidth(const std::string& text, const CFont* font) {
    QWidget* w = GetSafeWidget();
    const QFont f = font != nullptr ? font->QtFont() : (w ? w->font() : QFont());
    return QFontMetrics(f).horizontalAdvance(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void CGridCtrl::ShowBar(int bar, bool show) {
    Area* a = ScrollArea();
    if (a == nullptr) return;
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar == 0) a->setHorizontalScrollBarPolicy(policy);
    else a->setVerticalScrollBarPolicy(policy);
}

void CGridCtrl::SetBarRange(int bar, int min, int max, int page) {
    Area* a = ScrollArea();
    if (a == nullptr) return;
    QScrollBar* sb = bar == 0 ? a->horizontalScrollBar() : a->verticalScrollBar();
    // A page of the range is shown at once: the bar's last position is max - page + 1.
    sb->setRange(min, std::max(min, max - std::max(page, 1) + 1));
    sb->setPageStep(std::max(page, 1));
}

void CGridCtrl::SetBarPos(int bar, int pos) {
    if (Area* a = ScrollArea()) (bar == 0 ? a->horizontalScrollBar() : a->verticalScrollBar())->setValue(pos);
}

void CGridCtrl::HeaderInsertItem(int index, int width, const std::string& title) {
    if (!m_header) return;
    m_writingHeader = true;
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
    m_header->ModifyStyle(on ? 0 : kHdsDragDrop, on ? kHdsDragDrop : 0);
    if (QHeaderView* h = m_header->Header()) h->setSectionsMovable(on);
}

bool CGridCtrl::PutClipboardText(const std::string& text) {
    if (!OpenClipboard(GetSafeHwnd())) return false;
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    bool put = false;
    if (void* p = mem ? GlobalLock(mem) : nullptr) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(mem);
        put = SetClipboardData(CF_TEXT, mem) != nullptr;
    }
    if (!put && mem) GlobalFree(mem);
    CloseClipboard();
    return put;
}
