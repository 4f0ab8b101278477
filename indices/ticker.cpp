/*
 * Scrolls a line of short texts across a window, fed by another thread through a queue. The queue
 * is one linked list: m_nCount live records from head to tail, then spares kept for reuse. A
 * record is waiting (nState 1), then running (0) once its turn to scroll in comes, or a spare (-1)
 * if discarded. Timer ticks move m_nAnchor, the edge of the head item, drop items that have left
 * the window and start the next waiting one; OnPaint lays the items out from that anchor. The list
 * may only be touched under the queue's lock.
 */
#include "indices/ticker.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/utility.h"
#include "orderentry/otinitiator.h"
#include "platform/dc.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "winbase/app.h"
#include "winbase/mdichild.h"

namespace {

constexpr COLORREF kDefaultColours[3] = {RGB(0, 79, 79), RGB(255, 255, 0), RGB(255, 255, 255)};

enum : UINT {
    kCmdManual = 1,
    kCmdAutomatic = 2,
    kCmdConfiguration = 3,
    kCmdLeft = 4,
    kCmdRight = 5,
    kCmdHide = 6,
    kCmdPause = 7,
};

}  // namespace

// ---- the queue ----

CTickerQueue::CTickerQueue() {
    // One fixed font measures on the adding thread and paints on the GUI thread alike. Without
    // kerning or shaping a text is as wide as its characters' advances together, so the adding
    // thread measures from the table made here and never shapes text (most of its time did).
    m_font = QFont();
    m_font.setPixelSize(13);
    m_font.setKerning(false);
    m_font.setStyleStrategy(QFont::PreferNoShaping);
    const QFontMetricsF metrics(m_font);
    for (size_t c = 0; c < m_advances.size(); ++c) {
        // Advances are held in 64ths of a pixel: 7.5 pixels become 480. An advance of 7.3 gives
        // 467.2, which is not whole, and one such printable character voids the entire table,
        // leaving the measuring to MeasureWhole. Control characters just stay at -1.
        const qreal in64ths = c < ' ' ? -1 : metrics.horizontalAdvance(QChar(static_cast<char16_t>(c))) * 64;
        m_advances[c] = in64ths >= 0 && in64ths < 65536 && in64ths == std::floor(in64ths) ? static_cast<int32_t>(in64ths) : -1;
        if (c >= ' ' && m_advances[c] < 0) {
            m_advances.fill(-1);
            break;
        }
    }
}

CTickerQueue::~CTickerQueue() {
    // Every record reachable from the head, spares included.
    for (TICKER_ITEM* item = m_pHead; item != nullptr;) {
        TICKER_ITEM* next = item->pNext;
        delete item;
        item = next;
    }
}

int CTickerQueue::Measure(const std::string& text) const {
    int32_t width64 = 0;
    return AddAdvances(width64, text.data(), text.size()) ? Pixels(width64) : MeasureWhole(text);
}

// Returns false at the first byte without an entry, leaving a partial sum in width64 that the
// caller must not use. The cast keeps bytes above 127 from becoming negative indexes.
bool CTickerQueue::AddAdvances(int32_t& width64, const char* text, size_t n) const {
    for (size_t i = 0; i < n; ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u >= m_advances.size() || m_advances[u] < 0) return false;
        width64 += m_advances[u];
    }
    return true;
}

int CTickerQueue::MeasureWhole(const std::string& text) const {
    return QFontMetrics(m_font).horizontalAdvance(QString::fromStdString(text));
}

// Returns a record that is already linked and counted but has no text or width yet, so the caller
// has to fill both in under the same hold of the lock.
TICKER_ITEM* CTickerQueue::NewItem() {
    // The discard comes first because it can replace the tail, whose colour the next line reads.
    if (m_nCount == kTickerQueueLimit) DiscardWaitingItems();
    const int previousFlag = m_nCount != 0 && m_pTail != nullptr ? m_pTail->nColourFlag : -1;
    TICKER_ITEM* item = nullptr;
    if (m_nCount != 0 && m_pTail != nullptr && m_pTail->pNext != nullptr) {
        // A spare behind the tail becomes the new tail.
        item = m_pTail->pNext;
        // Saved because the reset of the record on the next line clears its link to the remaining
        // spares.
        TICKER_ITEM* rest = item->pNext;
        *item = TICKER_ITEM{};
        item->pNext = rest;
        m_pTail = item;
    } else {
        item = new TICKER_ITEM();
        if (m_pTail == nullptr || m_nCount == 0) {
            // An empty queue: its spares (if any) go, as the head starts afresh.
            for (TICKER_ITEM* old = m_pHead; old != nullptr;) {
                TICKER_ITEM* next = old->pNext;
                delete old;
                old = next;
            }
            m_pHead = item;
        } else {
            item->pNext = m_pTail->pNext;
            m_pTail->pNext = item;
        }
        m_pTail = item;
    }
    ++m_nCount;
    item->nColourFlag = previousFlag < 0 ? 0 : (previousFlag == 0 ? 1 : 0);
    item->nState = 1;
    return item;
}

// Makes room by moving one run of waiting items behind the tail as spares, keeping the running
// items at the head in place. With a run of 3, A running and B C D E waiting, before is A, last is
// D and after is E; the list becomes A E with tail E, followed by the spares B C D, and m_nCount
// falls from 5 to 2.
void CTickerQueue::DiscardWaitingItems() {
    TICKER_ITEM* before = nullptr;
    TICKER_ITEM* first = m_pHead;
    int running = 0;
    for (int i = 0; first != nullptr && i < m_nCount && first->nState == 0; ++i) {
        before = first;
        first = first->pNext;
        ++running;
    }
    if (first == nullptr || running >= m_nCount) return;
    // Only a full run is taken; with fewer waiting items the queue stays as it was. The walk below
    // relies on this test, as it follows pNext without checking for null.
    if (m_nCount < running + kTickerDiscardRun) return;
    // The run is marked spare as it is walked: one walk of its links, not one to find its end and
    // another to mark it.
    TICKER_ITEM* last = first;
    last->nState = -1;
    for (int i = 1; i < kTickerDiscardRun; ++i) {
        last = last->pNext;
        last->nState = -1;
    }
    TICKER_ITEM* after = last->pNext;
    const bool endedAtTail = last == m_pTail;
    m_nCount -= kTickerDiscardRun;
    // The spares hang behind the tail: unlinked from their place, put after the tail.
    last->pNext = nullptr;
    if (endedAtTail) {
        m_pTail = before;
        if (before == nullptr) {
            m_pHead = first;  // the queue is empty; the spares stay reachable from the head
            m_pTail = nullptr;
            return;
        }
        before->pNext = first;
    } else {
        if (before == nullptr)
            m_pHead = after;
        else
            before->pNext = after;
        TICKER_ITEM* oldSpares = m_pTail->pNext;
        m_pTail->pNext = first;
        last->pNext = oldSpares;
    }
    // The colours alternate again from the last running item.
    if (before != nullptr)
        for (TICKER_ITEM *p = before, *q = before->pNext; q != nullptr && q->nState != -1; p = q, q = q->pNext)
            q->nColourFlag = p->nColourFlag == 0 ? 1 : 0;
}

void CTickerQueue::RemoveHeadItem() {
    TICKER_ITEM* head = m_pHead;
    // The count is tested as well as the head, because after a discard of the whole queue the head
    // points at spares, not at an item to remove.
    if (head == nullptr || m_nCount == 0) return;
    m_pHead = head->pNext;
    if (head == m_pTail) {
        m_pTail = nullptr;
        // Spares behind it go with the empty queue.
        for (TICKER_ITEM* s = m_pHead; s != nullptr;) {
            TICKER_ITEM* next = s->pNext;
            delete s;
            s = next;
        }
        m_pHead = nullptr;
    }
    delete head;
    --m_nCount;
}

// ---- the window ----

CGTicker::CGTicker(int windowType) : CMDIChildView(windowType), m_queue(std::make_shared<CTickerQueue>()) {
    std::copy(std::begin(kDefaultColours), std::end(kDefaultColours), m_Colours.c);
}

CGTicker::~CGTicker() = default;

int CGTicker::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    if (SetTimer(kTickerTimerId, kTickerTimerMs, nullptr) == 0) {
        AfxMessageBox("Could not start Ticker Timer", MB_OK);
        return -1;
    }
    SetFrameTickerMode(1);
    return 0;
}

LRESULT CGTicker::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER: OnTick(); return 0;
    case WM_COLOURS_CHANGED: InvalidateRect(nullptr, TRUE); return 1;
    default: break;
    }
    return CMDIChildView::WindowProc(msg, wParam, lParam);
}

COLORREF* CGTicker::GetColourBlock(int kind, size_t* bytes) {
    return kind == GetWindowType() ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

int CGTicker::ItemCount() {
    std::lock_guard guard(m_queue->Lock());
    return m_queue->m_nCount;
}

std::vector<std::string> CGTicker::ItemTexts() {
    std::lock_guard guard(m_queue->Lock());
    std::vector<std::string> texts;
    TICKER_ITEM* item = m_queue->m_pHead;
    for (int i = 0; item != nullptr && i < m_queue->m_nCount; ++i, item = item->pNext) texts.emplace_back(item->szText);
    return texts;
}

void CGTicker::SetDirection(int direction) {
    if (direction == m_nDirection) return;
    RECT client{};
    GetClientRect(&client);
    m_nClientRight = client.right;
    m_nClientLeft = client.left;
    std::lock_guard guard(m_queue->Lock());
    // The anchor is the left edge of the head item when moving left and its right edge when moving
    // right, so it is mirrored. In a window from 0 to 800, an anchor of 200 becomes 600, and the
    // item stays 200 from the side it is heading for.
    m_nAnchor = m_nClientRight - m_nAnchor;
    m_nDirection = direction;
}

void CGTicker::OnTick() {
    m_queue->SetShown(IsFrameVisible());
    if (m_bEdgesPending) {
        // Read once (and again at a change of direction): a resize keeps the old edges till then.
        RECT client{};
        GetClientRect(&client);
        m_nClientRight = client.right;
        m_nClientLeft = client.left;
        m_nAnchor = m_nDirection == -1 ? m_nClientRight : m_nClientLeft;
        m_bEdgesPending = 0;
    }
    InvalidateRect(nullptr, TRUE);
    ScrollStep();
}

void CGTicker::ScrollStep() {
    std::lock_guard guard(m_queue->Lock());
    if (m_nMode == 0) {
        const uint16_t n = static_cast<uint16_t>(m_queue->m_nCount);
        // Automatic speed climbs only while the queue is above the threshold and has grown since
        // the last tick: 1 becomes 2, 6 becomes 8, 9 becomes 12. Below the threshold it is halved,
        // rounding up: 12, 6, 3, 2, 1.
        if (n > kTickerAutoThreshold && n > m_nPreviousCount) {
            m_nSpeed += m_nSpeed / 3 > 1 ? m_nSpeed / 3 : 1;
        } else if (n < kTickerAutoThreshold) {
            m_nSpeed -= m_nSpeed / 2;
            if (m_nSpeed < 1) m_nSpeed = 1;
        }
        m_nPreviousCount = n;
    }
    if (m_nRemaining > 0) {
        // The last step is cut to what is left: an item 60 wide at a steady speed of 25 moves 25,
        // 25 and 10, and the tick after that starts the next one. While paused neither the anchor
        // nor m_nRemaining changes here.
        const int step = std::min(m_nSpeed, m_nRemaining);
        if (m_bPaused == 0) {
            m_nAnchor += m_nDirection * step;
            m_nRemaining -= step;
            DropPassedItems();
        }
        return;
    }
    DropPassedItems();
    if (m_queue->m_nCount != 0) {
        TICKER_ITEM* item = m_queue->m_pHead;
        for (int i = 0; item != nullptr && i < m_queue->m_nCount; ++i, item = item->pNext) {
            if (item->nState != 1) continue;
            item->nState = 0;
            m_nRemaining = item->nWidth;
            break;
        }
    }
    if (m_nMode == 0) m_nSpeed = 1;
}

// Under the queue's lock.
void CGTicker::DropPassedItems() {
    while (m_queue->m_nCount > 0 && m_queue->m_pHead != nullptr) {
        const int w = m_queue->m_pHead->nWidth;
        // The anchor moves on by the width of the item dropped, so the others do not jump. With
        // the left edge at 0, an anchor of -70 and a head item 60 wide, the sum -10 is below 0, so
        // the item goes and the next one keeps its place at -10.
        if (m_nDirection == -1 && m_nAnchor + w < m_nClientLeft) {
            m_nAnchor += w;
        } else if (m_nDirection == 1 && m_nAnchor - w > m_nClientRight) {
            m_nAnchor -= w;
        } else {
            break;
        }
        m_queue->RemoveHeadItem();
    }
}

void CGTicker::OnPaint() {
    CPaintDC dc(this);
    const RECT paint = dc.m_ps.rcPaint;
    RECT client{};
    GetClientRect(&client);
    dc.FillSolidRect(client, m_Colours.c[kBackGround]);
    dc.SetBkColor(m_Colours.c[kBackGround]);
    dc.SelectQtFont(m_queue->Font());
    // The items in the painted part are read under the queue's lock and drawn after it: the
    // adding thread waits for the lock no longer than the reading takes, not for the drawing.
    m_painted.clear();
    {
        std::lock_guard guard(m_queue->Lock());
        int x = m_nAnchor;
        TICKER_ITEM* item = m_queue->m_pHead;
        const auto keep = [&](int left) {
            PaintedItem& p = m_painted.emplace_back();
            p.x = left;
            p.tick1 = item->nColourFlag == 1;
            // Copies sizeof p.text bytes whatever the text's length, so szText has to be at least
            // that large; the last byte is then forced to zero.
            std::memcpy(p.text, item->szText, sizeof p.text);
            p.text[sizeof p.text - 1] = '\0';
        };
        for (int i = 0; item != nullptr && i < m_queue->m_nCount; ++i, item = item->pNext) {
            const int w = item->nWidth;
            // Moving left, x is an item's left edge and grows: anchor -10 and widths 60 and 40 put
            // the items at -10 and 50. Moving right, x is the right edge and shrinks: anchor 600
            // puts them at 540 and 500. Items before the painted part are skipped, and the loop
            // ends once one reaches past it.
            if (m_nDirection == -1) {
                if (x + w >= paint.left) keep(x);
                if (x + w > paint.right) break;
                x += w;
            } else {
                if (x - w <= paint.right) keep(x - w);
                if (x - w < paint.left) break;
                x -= w;
            }
        }
    }
    for (const PaintedItem& p : m_painted) {
        dc.SetTextColor(p.tick1 ? m_Colours.c[kTick1] : m_Colours.c[kTick2]);
        dc.TextOut(p.x, 0, p.text);
    }
}

// ---- mouse and menu ----

void CGTicker::OnLButtonDown(UINT flags, CPoint point) {
    m_bDragging = 1;
    m_nDragStart = point.x;
    // Holding the button pauses the scroll and OnLButtonUp resumes it, which also ends a pause set
    // from the menu. Ctrl adds 5 in manual mode, up to 100.
    m_bPaused = 1;
    if ((flags & MK_CONTROL) != 0 && m_nMode == 1) m_nSpeed = m_nSpeed > 95 ? 100 : m_nSpeed + 5;
}

void CGTicker::OnMouseMove(UINT flags, CPoint point) {
    // Another button, Ctrl or Shift held during a move cancels the drag, so releasing the button
    // then leaves the direction alone.
    if ((flags & ~static_cast<UINT>(MK_LBUTTON)) != 0) m_bDragging = 0;
    CMDIChildView::OnMouseMove(flags, point);
}

void CGTicker::OnLButtonUp(UINT, CPoint point) {
    // A move of under 10 pixels counts as a click: down at 300 and up at 305 keeps the direction,
    // up at 311 sets it to the right.
    if (m_bDragging && std::abs(point.x - m_nDragStart) >= 10) {
        SetDirection(point.x > m_nDragStart ? 1 : -1);
        m_bDragging = 0;
    }
    m_bPaused = 0;
    InvalidateRect(nullptr, TRUE);
}

void CGTicker::OnRButtonDown(UINT flags, CPoint point) {
    if ((flags & MK_CONTROL) != 0) {
        if (m_nMode == 1) m_nSpeed = m_nSpeed < 6 ? 1 : m_nSpeed - 5;
        return;
    }
    if ((flags & MK_SHIFT) != 0) return;
    ShowMenu(point);
}

void CGTicker::ShowMenu(CPoint point) {
    CMenu speed;
    speed.CreatePopupMenu();
    speed.AppendMenu(MF_STRING | (m_nMode == 1 ? MF_CHECKED : 0), kCmdManual, "&Manual");
    speed.AppendMenu(MF_STRING | (m_nMode == 1 ? 0 : MF_CHECKED), kCmdAutomatic, "&Automatic");
    CMenu direction;
    direction.CreatePopupMenu();
    direction.AppendMenu(MF_STRING | (m_nDirection == -1 ? MF_CHECKED : 0), kCmdLeft, "&Left");
    direction.AppendMenu(MF_STRING | (m_nDirection == -1 ? 0 : MF_CHECKED), kCmdRight, "&Right");
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(speed.GetSafeHmenu()), "&Speed");
    menu.AppendMenu(MF_STRING, kCmdConfiguration, "System Config&uration");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(direction.GetSafeHmenu()), "&Direction");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kCmdHide, "&Hide");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kCmdPause, m_bPaused ? "&Resume" : "&Pause");
    ClientToScreen(&point);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

BOOL CGTicker::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // A zero lParam marks a menu command; control notifications carry the control's window there
    // and go to the base class.
    if (lParam == 0 && id >= kCmdManual && id <= kCmdPause) {
        OnTickerCommand(id);
        return TRUE;
    }
    return CMDIChildView::OnCommand(wParam, lParam);
}

void CGTicker::OnTickerCommand(UINT id) {
    if (SessionExists()) {
        gApp.m_nConfigWindowType = GetWindowType();
        gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(GetWindowType(), this);
    }
    switch (id) {
    case kCmdManual: m_nMode = 1; break;
    case kCmdAutomatic: m_nMode = 0; break;
    case kCmdConfiguration:
        if (SessionExists()) gApp.m_nConfigMode = 2;
        if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
        break;
    case kCmdLeft:
    case kCmdRight:
        SetDirection(id == kCmdLeft ? -1 : 1);
        InvalidateRect(nullptr, TRUE);
        break;
    case kCmdHide:
        if (gApp.GetWindow(GetWindowType(), 0) == this && gApp.m_pMainFrame != nullptr)
            gApp.m_pMainFrame->PostMessage(WM_COMMAND, ID_CO_TICKER, 0);
        break;
    case kCmdPause: m_bPaused = m_bPaused ? 0 : 1; break;
    default: break;
    }
}

// ---- the view operations ----

BOOL CGTicker::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    if (request == nullptr) return 1;
    if (auto* watch = dynamic_cast<CMDIChildView*>(CUtility::GetVisibleMarketWatch())) {
        watch->FillOrderRequest(request);
        // Set after the watch has filled the request, so that this value is the one that remains.
        request->nRequester = 20;
    }
    return 1;
}

void CGTicker::OnActivatePane(int value) {
    InvalidateRect(nullptr, TRUE);
    m_nDirection = m_ViewState[0] == 1 ? 1 : -1;
    m_nMode = m_ViewState[1] == 1 ? 1 : 0;
    CMDIChildView::OnActivatePane(value);
    // A ticker never takes the focus when shown.
    if (CMDIChild* frame = GetFrame()) frame->SetDefaultFocusOnShow(0);
}

uint16_t CGTicker::GetStateBlock(std::vector<uint8_t>* block) {
    if (block == nullptr) return 0;
    // The order has to match m_ViewState, where OnActivatePane reads the direction from [0] and
    // the mode from [1].
    const int32_t state[2] = {m_nDirection, m_nMode};
    block->resize(sizeof state);
    std::memcpy(block->data(), state, sizeof state);
    return static_cast<uint16_t>(sizeof state);
}

void CGTicker::ApplyThemeState(const uint8_t* data, size_t size) {
    // Data that is missing or too short leaves m_ViewState as it was, and the activation then
    // applies the earlier values.
    if (data != nullptr && size >= sizeof m_ViewState) std::memcpy(m_ViewState, data, sizeof m_ViewState);
    OnActivatePane(1);
    CMDIChildView::ApplyThemeState(data, size);
}

// Type 7 with a count of 2 gives 7002; the ranges of two types stay apart only while each count is
// below 1000.
int CGTicker::GetNumericId() { return GetWindowType() * 1000 + gApp.GetWindowCount(GetWindowType()); }
