/*
 * Runs an MDI child frame as a QMdiSubWindow whose inner client widget gives the area for the
 * active view, an optional tab control and an optional scroll bar. CreateMDIChildFrame builds the
 * frame, and OnCreate makes its view on this thread or a worker's. m_pView is the active pane
 * while the tab items carry the view pointers, so a pane change goes through SwitchToSelectedPane
 * and a size change through LayoutChildren. m_Layout rules showing, sizing and stacking, and the
 * lists in gApp settle focus and z-order between frames.
 */
#include "winbase/mdichild.h"

#include <QApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

#include "core/utility.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/msgbox.h"
#include "platform/keys.h"
#include "platform/sysmetrics.h"
#include "winbase/mdichild_rules.h"
#include "winbase/mdichildview.h"

namespace {

// A window object can outlast its window, so the handle is tested as well as the pointer.
bool Alive(const CWidgetWnd* wnd) { return wnd != nullptr && wnd->GetSafeHwnd() != nullptr; }

// The frame that holds a widget, if any.
CMDIChild* FrameOfWidget(QWidget* w) {
    // The search starts at the widget itself and stops at the nearest QMdiSubWindow. If that one
    // has no CMDIChild behind it the answer is null; the search does not go on upwards.
    for (; w != nullptr; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return dynamic_cast<CMDIChild*>(CWidgetWnd::FromWidget(sub));
    }
    return nullptr;
}

// The window of a widget or of the nearest widget above it.
CWidgetWnd* WindowOfWidget(QWidget* w) {
    for (; w != nullptr; w = w->parentWidget()) {
        if (CWidgetWnd* wnd = CWidgetWnd::FromWidget(w)) return wnd;
    }
    return nullptr;
}

// Frames learn that they took the focus from Qt's focus changes: a frame's window takes the
// focus when its view or a control in it does, coming from outside the frame.
void WatchFocus() {
    // One connection serves the frames of the whole application. The flag is set only once qApp
    // exists, so a call that comes too early leaves the connecting to a later one.
    static bool watching = false;
    if (watching || qApp == nullptr) return;
    watching = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        CMDIChild* to = FrameOfWidget(now);
        // A move between two controls of one frame finds the same frame on both sides and is
        // ignored. When the application loses the focus, now is null and no frame is found.
        if (to == nullptr || to == FrameOfWidget(old)) return;
        to->KeepZOrder();
        to->OnFrameFocusFromQt(WindowOfWidget(old));
    });
}

// The rename edit: Enter and Escape end the rename once the key's handling is over.
class CPaneRenameEdit : public CEdit {
public:
    explicit CPaneRenameEdit(CMDIChild* frame) : m_frame(frame) {}

protected:
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override {
        if (nChar == VK_RETURN || nChar == VK_ESCAPE) {
            // Posted, because EndTabRename destroys this edit and must not do so while this
            // handler is on the stack. wParam 1 commits the text, 0 drops it.
            m_frame->PostMessage(WM_END_TAB_RENAME, nChar == VK_RETURN ? 1 : 0, 0);
            return;
        }
        CEdit::OnKeyDown(nChar, repeat, flags);
    }
    // Claims Enter and Escape too, which dialog navigation would otherwise take before OnKeyDown
    // sees them.
    UINT OnGetDlgCode() override { return DLGC_WANTALLKEYS; }

private:
    CMDIChild* m_frame;
};

std::string TabText(CTabCtrl* tabs, int index) {
    // Room for 63 bytes and the terminator. Zeroed, so it reads as an empty string if nothing is
    // written to it.
    char buffer[64] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    if (tabs == nullptr || !tabs->GetItem(index, &item)) return {};
    return buffer;
}

void SetTabText(CTabCtrl* tabs, int index, const std::string& text) {
    // TCITEM wants a writable pointer, so the text is copied; the copy lives until SetItem has
    // returned.
    std::string copy = text;
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = copy.data();
    tabs->SetItem(index, &item);
}

}  // namespace

// The default block has cVisibility 2, with which ShowChild does nothing, so that call has no
// effect until the block is given another value.
CMDIChild::CMDIChild() : m_Layout(DefaultLayoutBlock()) {}

CMDIChild::~CMDIChild() {
    // The edit is a child of the tab control, whose window OnDestroy may already have destroyed
    // together with its children; hence the test before DestroyWindow.
    if (m_pRenameEdit && Alive(m_pRenameEdit.get())) m_pRenameEdit->DestroyWindow();
    m_pRenameEdit.reset();
    // The active view goes with a frame of the main thread; a worker's view stays with its thread.
    if (m_pView && (!m_pContext || m_pContext->nThreadSlot == 0)) {
        RemoveFromWindowTable(m_pView);
        platform::DeleteWhenIdle(m_pView);  // its handler may be what closed the frame
    }
    m_pView = nullptr;
}

QMdiSubWindow* CMDIChild::SubWindow() const { return qobject_cast<QMdiSubWindow*>(GetSafeWidget()); }

QWidget* CMDIChild::ClientWidget() const { return m_pClient; }

QWidget* CMDIChild::CreateWidget(QWidget* parent) {
    auto* sub = new QMdiSubWindow();
    // The frame is two widgets: the sub-window is the one behind the frame's handle, and this
    // plain widget is the client area whose size ViewRect and LayoutChildren work from.
    m_pClient = new QWidget();
    sub->setWidget(m_pClient);
    // Qt must not delete the widget on close, because the frame's end runs through OnClose,
    // DestroyWindow and PostNcDestroy.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // Only a caption: the frame's buttons and system menu are not this window's.
    Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint;
    // A caption is both of its bits: a dialog frame alone (the asset window's) has none, and a
    // title bar would take its whole client area.
    if ((m_style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
    else flags |= Qt::FramelessWindowHint;
    sub->setWindowFlags(flags);
    sub->setSystemMenu(nullptr);
    if (auto* area = qobject_cast<QMdiArea*>(parent)) {
        area->addSubWindow(sub, flags);
        // The area raises a frame it activates, whether a click, a key or the code activated it:
        // then the frames of other levels listed before it in the z-order list go above it again.
        QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub,
                         [this](Qt::WindowStates before, Qt::WindowStates now) {
                             // Only the step from inactive to active restacks; another state bit
                             // changing on an active frame does not.
                             if ((now & Qt::WindowActive) && !(before & Qt::WindowActive)) KeepZOrder();
                         });
    } else if (parent != nullptr) {
        sub->setParent(parent, flags);
    }
    WatchFocus();
    return sub;
}

void CMDIChild::ApplyText() {
    if (QMdiSubWindow* sub = SubWindow()) sub->setWindowTitle(QString::fromStdString(m_text));
}

BOOL CMDIChild::CreateFrame(ChildCreateContext* context, CWidgetWnd* mainFrame) {
    // The frame owns the context from here on, even when creation fails, so the caller must not
    // free it.
    m_pContext.reset(context);
    if (!m_pContext || mainFrame == nullptr) return FALSE;
    const ChildCreateContext& c = *m_pContext;
    // RECT holds edges, not sizes: x 10 with cx 200 gives left 10 and right 210.
    const RECT rect{c.x, c.y, c.x + c.cx, c.y + c.cy};
    // The frame has exactly the style the factory chose.
    return CreateEx(c.dwExStyle, "", c.style | WS_CHILD, rect, mainFrame, 0);
}

// Makes the view while the frame itself is being created; returning -1 makes the creation fail. A
// class name with thread slot 0 gives a view on this thread, another slot gives one on that
// worker's thread, and no class name gives a plain CMDIChildView.
int CMDIChild::OnCreate(CREATESTRUCT* cs) {
    if (CWidgetWnd::OnCreate(cs) == -1) return -1;
    if (!m_pContext) return -1;
    if (m_pContext->pszViewClass != nullptr) {
        // Filled in before the view is made, because a worker is handed this same context by
        // pointer.
        m_pContext->hFrameWnd = GetSafeHwnd();
        if (m_pContext->nThreadSlot == 0) {
            m_pView = CreateViewInThisThread();
            if (m_pView == nullptr) return -1;
        } else {
            CreateViewOnWorker();
            if (m_hWorkerView == nullptr) return -1;
        }
    } else {
        m_pView = new CMDIChildView();
        if (!m_pView->CreateView(this, 0x50800000)) {
            delete m_pView;
            m_pView = nullptr;
            return -1;
        }
    }
    // A worker's view is kept as a handle in m_hWorkerView with m_pView still null, so this block
    // is skipped for it and LayoutChildren returns at once.
    if (m_pView) {
        m_pView->SetFrame(this);
        m_nThemeId = m_pView->GetNumericId();
        m_pView->SetFrameState();
    }
    LayoutChildren();
    return 0;
}

CMDIChildView* CMDIChild::CreateViewInThisThread() {
    if (!m_pContext || m_pContext->pszViewClass == nullptr) return nullptr;
    const CAppFactory::ViewMaker maker = CAppFactory::FindViewClass(m_pContext->pszViewClass);
    if (!maker) return nullptr;
    CMDIChildView* view = maker();
    if (view == nullptr) return nullptr;
    // The view must know its frame before CreateView, since handlers can run during the creation.
    view->SetFrame(this);
    if (!view->CreateView(this, 0x50800000, ViewRect())) {
        delete view;
        return nullptr;
    }
    view->SetBackgroundBrush(m_pContext->brush.kind, m_pContext->brush.colour);
    // The window table is bounded: a type whose entries are all in use takes no further view.
    if (gApp.RegisterWindow(m_pContext->nWindowType, view) < 0) {
        delete view;
        return nullptr;
    }
    return view;
}

void CMDIChild::CreateViewOnWorker() {
    const HWND thread = gApp.GetThreadWindow(m_pContext->nThreadSlot);
    if (thread == nullptr || !IsWindow(thread)) return;
    // Cleared first so that an old handle cannot pass for a new one. SendMessage waits until the
    // worker has answered, so the borrowed context stays valid throughout and hViewWnd can be read
    // straight after. Each failure leaves m_hWorkerView unset, which OnCreate turns into -1.
    m_pContext->hViewWnd = nullptr;
    if (::SendMessage(thread, WM_THREAD_CREATE_CHILD, 0, reinterpret_cast<LPARAM>(m_pContext.get())) == 0) return;
    m_hWorkerView = m_pContext->hViewWnd;
}

void CMDIChild::RemoveFromWindowTable(CMDIChildView* view) {
    // gApp is touched only while a session exists, as a frame may still be taken down after it has
    // ended.
    if (view != nullptr && SessionExists()) gApp.UnregisterWindow(view->GetWindowType(), view);
}

void CMDIChild::OnDestroy() {
    // Every pane but the active one goes now; the active one with the frame object.
    if (m_pTabs) {
        // The tab items hold the pointers to the inactive views, so they must be walked before the
        // tab control's window is destroyed.
        const int n = m_pTabs->GetItemCount();
        for (int i = 0; i < n; ++i) {
            CMDIChildView* view = GetTabView(i);
            if (view == nullptr || view == m_pView) continue;
            RemoveFromWindowTable(view);
            platform::DeleteWhenIdle(view);
        }
        m_pTabs->DestroyWindow();
    }
    if (m_pScrollBar) m_pScrollBar->DestroyWindow();
    // The active view leaves the table now although its object lives until the destructor, so a
    // lookup in between does not find a view whose frame is going.
    if (m_pView) RemoveFromWindowTable(m_pView);
    if (SessionExists()) {
        gApp.m_FocusList.remove(GetSafeHwnd());
        // Entries are matched by pointer and must go before the frame object is deleted, or the
        // list would keep a pointer to freed memory.
        auto& z = gApp.m_ZOrderList;
        z.erase(std::remove_if(z.begin(), z.end(), [this](const WNDZORDER& e) { return e.pWnd == this; }), z.end());
    }
    CWidgetWnd::OnDestroy();
}

// Deletes the object once its window is gone. While CreateMDIChildFrame is still creating the
// frame, a failed creation can also end here; the object is then left alone, because the factory
// deletes it and a second delete would follow.
void CMDIChild::PostNcDestroy() {
    // Frames are made by the application and go with their window.
    if (m_bCreating) return;
    delete this;
}

// ---- geometry ----

RECT CMDIChild::ViewRect() const {
    // Computes what is left for the view: the client area less a strip on the right for numbered
    // tabs, or less a strip at the bottom for ordinary tabs or the frame's own scroll bar.
    RECT r{0, 0, 0, 0};
    if (m_pClient) r = RECT{0, 0, m_pClient->width(), m_pClient->height()};
    const bool tabs = AreTabsVisible() != 0;
    if (tabs && m_bNumberedTabs) {
        // The width of the numbered strip depends on the client height, so r.bottom must still be
        // the full height here.
        r.right -= mdichild::NumberedStripWidth(r.bottom);
    } else if (tabs || (m_bOwnScrollBar && m_pScrollBar)) {
        // Tabs and scroll bar share one bottom strip, so its height comes off once even when both
        // are there.
        r.bottom -= mdichild::kBottomStripHeight;
    }
    // A client smaller than the strip gives an empty rectangle instead of a negative size: with
    // height 0, bottom would fall below 0 and is put back to 0.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

void CMDIChild::LayoutChildren() {
    // A size message can arrive before the view exists or after its window is gone; nothing is
    // placed then.
    if (m_pView == nullptr || !Alive(m_pView)) return;
    const RECT v = ViewRect();
    m_pView->MoveWindow(v.left, v.top, v.right - v.left, v.bottom - v.top);
    RECT client{0, 0, m_pClient ? m_pClient->width() : 0, m_pClient ? m_pClient->height() : 0};
    if (m_pTabs && AreTabsVisible()) {
        if (m_bNumberedTabs) {
            const int w = mdichild::NumberedStripWidth(client.bottom);
            m_pTabs->MoveWindow(client.right - w, 0, w, client.bottom);
        } else {
            int width = client.right;
            if (m_bOwnScrollBar) {
                RECT first{};
                // The width of the first tab is the measure for how much of the strip the tabs may
                // take beside the scroll bar; the result is held to the client width.
                m_pTabs->GetItemRect(0, &first);
                width = std::min(width, mdichild::TabWidthBesideScrollBar(first.right - first.left));
            }
            m_pTabs->MoveWindow(0, client.bottom - mdichild::kBottomStripHeight, width, mdichild::kBottomStripHeight);
        }
    }
    // Placed last, because PlaceScrollBar starts the bar where the tab control now ends.
    if (m_bOwnScrollBar) PlaceScrollBar();
}

void CMDIChild::OnSize(UINT type, int cx, int cy) {
    CWidgetWnd::OnSize(type, cx, cy);
    LayoutChildren();
}

void CMDIChild::PlaceScrollBar() {
    if (!m_pScrollBar || !m_pClient) return;
    const int w = m_pClient->width();
    const int h = m_pClient->height();
    // Without visible tabs in the bottom strip the bar starts at 0 and takes the whole width.
    int left = 0;
    if (m_pTabs && AreTabsVisible() && !m_bNumberedTabs) {
        RECT tabs{};
        // GetWindowRect answers in screen coordinates, so the rectangle is converted before its
        // right edge is used as a position in the frame.
        m_pTabs->GetWindowRect(&tabs);
        ScreenToClient(&tabs);
        left = tabs.right;
    }
    // With a client 300 wide and tabs ending at 120 the bar starts at 120 and is 180 wide. Tabs
    // that reach past the client leave it a width of 0, not a negative one.
    m_pScrollBar->MoveWindow(left, h - mdichild::kBottomStripHeight, std::max(0, w - left), mdichild::kBottomStripHeight);
    m_pScrollBar->ShowWindow(SW_SHOW);
}

int CMDIChild::HasCaption() const { return (GetStyle() & WS_CAPTION) == WS_CAPTION ? 1 : 0; }

int CMDIChild::SetTickerMode(int value) {
    const int old = m_nTickerMode;
    m_nTickerMode = value;
    return old;
}

int CMDIChild::SetNumberedTabs(int value) {
    const int old = m_bNumberedTabs;
    // CreateTabControl fixes the style, vertical or flat buttons, when it makes the control, so a
    // later change is ignored. The old value is returned in both cases.
    if (!m_pTabs) m_bNumberedTabs = value;
    return old;
}

// ---- panes ----

bool CMDIChild::CreateTabControl() {
    if (m_pTabs) return true;
    auto tabs = std::make_unique<CTabCtrl>();
    DWORD style = WS_CHILD | WS_TABSTOP | TCS_TOOLTIPS | TCS_OWNERDRAWFIXED | TCS_BUTTONS;
    style |= m_bNumberedTabs ? TCS_VERTICAL : TCS_FLATBUTTONS;
    if (!tabs->Create(style, RECT{0, 0, 0, 0}, this, IDC_PANE_TABS)) return false;
    if (SessionExists() && gApp.m_pFont[3] != nullptr) tabs->SetFont(*gApp.m_pFont[3]);
    // Handed to the member only after Create and SetFont; a failed Create frees the object and
    // leaves m_pTabs empty, so a later call can try again.
    m_pTabs.reset(tabs.release());
    return true;
}

void CMDIChild::InsertTab(int index, CMDIChildView* view) {
    std::string text = mdichild::MakeTabText(view->GetTitle(), index, m_bNumberedTabs != 0);
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text.data();
    // The item carries the view pointer and GetTabView reads it back. No second list of panes is
    // kept here, so tab order is pane order.
    item.lParam = reinterpret_cast<LPARAM>(view);
    m_pTabs->InsertItem(index, &item);
    // The view takes over the text made for the tab, so that its title and its tab agree.
    view->SetTitle(text);
}

int CMDIChild::ShowTabs() {
    if (m_Layout.cTabState == 2) return 0;
    if (!m_pTabs) {
        if (!CreateTabControl()) return 0;
        // The frame lives without a tab control until tabs are wanted; the view it already has
        // then becomes tab 0.
        if (m_pView) InsertTab(0, m_pView);
        if (m_bOwnScrollBar && !m_pScrollBar) {
            auto bar = std::make_unique<CScrollBar>();
            if (bar->Create(WS_CHILD | SBS_HORZ, RECT{0, 0, 0, 0}, this, IDC_FRAME_SCROLLBAR)) {
                m_pScrollBar.reset(bar.release());
            } else {
                AfxMessageBox("Scroll bar not created");
            }
        }
    }
    m_pTabs->SetItemSize(CSize(0, mdichild::kTabItemHeight));
    // The frame grows only on the change from hidden to visible, so calling this twice does not
    // add the strip twice.
    if (!m_pTabs->IsWindowVisible()) {
        if (!m_bOwnScrollBar) {
            // The frame grows by the strip so the view keeps its size.
            RECT r{};
            GetWindowRect(&r);
            // The rectangle is in screen coordinates, but MoveWindow takes a child's position
            // relative to its parent.
            if (CWidgetWnd* parent = GetParent()) parent->ScreenToClient(&r);
            const int clientHeight = m_pClient ? m_pClient->height() : 0;
            if (m_bNumberedTabs) {
                r.right += mdichild::NumberedStripWidth(clientHeight);
            } else {
                r.bottom += mdichild::kBottomStripHeight;
            }
            // This resize runs a layout while the tabs are still hidden, so the one further down
            // is needed to give them their strip.
            MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        m_pTabs->ShowWindow(SW_SHOW);
    }
    m_bTabsShown = 1;
    // Must follow ShowWindow, because ViewRect and LayoutChildren go by whether the tabs are
    // really visible.
    LayoutChildren();
    if (m_bOwnScrollBar && m_pView) m_pView->OnFrameScrollBar();
    return 1;
}

int CMDIChild::HideTabs(int keepFrameSize) {
    if (m_Layout.cTabState == 3) return 0;
    if (m_pTabs && m_pTabs->IsWindowVisible()) {
        // With keepFrameSize the frame stays as it is and the view grows into the freed strip.
        // Otherwise the frame shrinks by what ShowTabs added and the view keeps its size.
        if (!m_bOwnScrollBar && !keepFrameSize) {
            RECT r{};
            GetWindowRect(&r);
            if (CWidgetWnd* parent = GetParent()) parent->ScreenToClient(&r);
            const int clientHeight = m_pClient ? m_pClient->height() : 0;
            if (m_bNumberedTabs) {
                r.right -= mdichild::NumberedStripWidth(clientHeight);
            } else {
                r.bottom -= mdichild::kBottomStripHeight;
            }
            // Hidden before the frame shrinks, so that the layout set off by the resize no longer
            // leaves room for the strip.
            m_pTabs->ShowWindow(SW_HIDE);
            MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
        } else {
            m_pTabs->ShowWindow(SW_HIDE);
        }
    }
    m_bTabsShown = 0;
    LayoutChildren();
    return 1;
}

int CMDIChild::AreTabsVisible() const { return m_pTabs && Alive(m_pTabs.get()) && m_pTabs->IsWindowVisible() ? 1 : 0; }

int CMDIChild::GetSelectedTab() const { return m_pTabs ? m_pTabs->GetCurSel() : -1; }

int CMDIChild::GetTabCount() const { return m_pTabs ? m_pTabs->GetItemCount() : 0; }

CMDIChildView* CMDIChild::GetTabView(int index) const {
    if (!m_pTabs || index < 0 || index >= m_pTabs->GetItemCount()) return nullptr;
    TCITEM item{};
    item.mask = TCIF_PARAM;
    if (!m_pTabs->GetItem(index, &item)) return nullptr;
    return reinterpret_cast<CMDIChildView*>(item.lParam);
}

int CMDIChild::GetPaneIdAt(int index) const {
    CMDIChildView* view = GetTabView(index);
    return view ? view->GetPaneId() : -1;
}

int CMDIChild::AddPane(int switchTo) {
    if (m_pView == nullptr) return 0;
    const int type = m_pView->GetWindowType();
    // The limit counts windows of this type in the whole session, not the panes of this frame.
    if (gApp.GetWindowCount(type) >= WindowInstanceLimit(type)) return 0;
    if (!m_pTabs && !CreateTabControl()) return 0;
    // The active view must be tab 0 before another is added, or the new pane would take its index
    // and the old one would have no tab.
    if (m_pTabs->GetItemCount() == 0) InsertTab(0, m_pView);
    // The count is also the index of the new tab: with one pane present, the new one goes in at 1.
    const int n = m_pTabs->GetItemCount();
    const CAppFactory::ViewMaker maker = CAppFactory::FindViewClass(m_pContext ? m_pContext->pszViewClass : "");
    CMDIChildView* view = maker ? maker() : nullptr;
    if (view == nullptr) return 0;
    view->SetFrame(this);
    if (!view->CreateView(this, 0x40800000, ViewRect())) {
        delete view;
        return 0;
    }
    if (m_pContext) view->SetBackgroundBrush(m_pContext->brush.kind, m_pContext->brush.colour);
    const int slot = gApp.RegisterWindow(type, view);
    if (slot < 0) {
        delete view;
        return 0;
    }
    gApp.SetWindowFree(type, slot, 0);
    InsertTab(n, view);
    // Without switchTo the pane is added behind the active one, and neither the selection nor the
    // tabs' visibility changes.
    if (switchTo) {
        m_pTabs->SetCurSel(n);
        // SetCurSel does not send TCN_SELCHANGE, which reports the user's own choice, so the
        // switch has to be made by hand.
        SwitchToSelectedPane();
        if (!AreTabsVisible()) ShowTabs();
    }
    return 1;
}

int CMDIChild::RemovePane(int paneId, int destroy) {
    // Destroying the last pane is refused, since it would leave the frame without a view.
    if (destroy && (!m_pTabs || m_pTabs->GetItemCount() <= 1)) return 0;
    if (!m_pTabs) return 0;
    // The sign of the id does not matter: -3 and 3 both look for pane 3.
    const int wanted = paneId < 0 ? -paneId : paneId;
    int index = -1;
    for (int i = 0; i < m_pTabs->GetItemCount(); ++i) {
        if (GetPaneIdAt(i) == wanted) {
            index = i;
            break;
        }
    }
    if (index < 0) return 0;
    CMDIChildView* view = GetTabView(index);
    if (index == m_pTabs->GetCurSel()) {
        // A neighbour is made active before the tab goes: removing tab 2 selects 1, and removing
        // tab 0 selects 1, which becomes 0 after the deletion.
        m_pTabs->SetCurSel(index == 0 ? 1 : index - 1);
        SwitchToSelectedPane();
    }
    m_pTabs->DeleteItem(index);
    // Without destroy only the tab is taken off; the view stays registered and alive.
    if (!destroy || view == nullptr) return 1;
    // Catches a view that was still the active one although its tab was not selected; m_pView
    // would otherwise point to a deleted object.
    if (view == m_pView) m_pView = GetTabView(m_pTabs->GetCurSel());
    RemoveFromWindowTable(view);
    platform::DeleteWhenIdle(view);
    return 1;
}

void CMDIChild::SwitchToSelectedPane() {
    CMDIChildView* next = GetTabView(GetSelectedTab());
    if (next == nullptr) return;
    // The old pane is hidden before m_pView changes, because afterwards nothing here refers to it
    // any more.
    if (m_pView && m_pView != next && Alive(m_pView)) m_pView->ShowWindow(SW_HIDE);
    m_pView = next;
    // LayoutChildren sizes only the active view, so a pane may have missed resizes while it was
    // hidden. It is brought to the present size before it is shown.
    LayoutChildren();
    if (m_pScrollBar) {
        PlaceScrollBar();
        // One bar serves the panes in turn, so the view that is now active is told about it.
        m_pView->OnFrameScrollBar();
    }
    m_pView->ShowWindow(SW_SHOW);
    m_pView->SetFocus();
}

int CMDIChild::SelectAdjacentPane(int direction, int wrap) {
    if (!m_pTabs || (direction != -1 && direction != 1)) return -1;
    const int n = m_pTabs->GetItemCount();
    if (n == 0) return -1;
    // With three tabs and tab 2 selected, direction 1 gives 3, which becomes 0 with wrap and stays
    // at 2 without. With one tab the selection comes back to 0 either way.
    int sel = m_pTabs->GetCurSel() + direction;
    if (sel < 0) sel = wrap ? n - 1 : 0;
    if (sel >= n) sel = wrap ? 0 : n - 1;
    m_pTabs->SetCurSel(sel);
    SwitchToSelectedPane();
    m_pTabs->Invalidate();
    return sel;
}

int CMDIChild::SetSelectedTab(int index) {
    // -1 stands for a refused index; it is also the answer when no tab was selected before.
    if (!m_pTabs || index < 0 || index >= m_pTabs->GetItemCount()) return -1;
    const int previous = m_pTabs->GetCurSel();
    m_pTabs->SetCurSel(index);
    SwitchToSelectedPane();
    return previous;
}

// ---- tab rename ----

int CMDIChild::StartTabRename(int index) {
    // Mode 2 means that a rename edit is already up; a second one is refused so that the first is
    // not replaced.
    if (!AreTabsVisible() || m_nRenameMode == 2) return 0;
    // -1 stands for the tab last right-clicked and -2 for the selected one; other negative values
    // fail the range test below.
    if (index == -1) index = m_nClickedTab;
    else if (index == -2) index = m_pTabs->GetCurSel();
    if (index < 0 || index >= m_pTabs->GetItemCount()) return 0;
    RECT r{};
    m_pTabs->GetItemRect(index, &r);
    // Titles are kept with doubled ampersands because DrawText takes a single one as an underline
    // mark. The user edits the plain form, R&D for a stored R&&D, and EndTabRename doubles them
    // again.
    const std::string text = mdichild::SingleAmpersands(TabText(m_pTabs.get(), index)).substr(0, 50);
    auto edit = std::make_unique<CPaneRenameEdit>(this);
    // The edit is a child of the tab control and GetItemRect answers in that control's
    // coordinates, so it covers the tab without conversion.
    if (!edit->Create(0x50000080, r, m_pTabs.get(), IDC_RENAME_EDIT)) return 0;
    edit->SetWindowText(text);
    if (CFont* font = m_pTabs->GetFont()) edit->SetFont(font);
    edit->LimitText(50);
    edit->SetSel(0, -1);
    edit->SetFocus();
    m_pRenameEdit.reset(edit.release());
    m_nRenameMode = 2;
    // EndTabRename goes by this index, since the edit does not know which tab it belongs to.
    m_nClickedTab = index;
    if (m_Layout.cMaxTitle != 0) m_pRenameEdit->LimitText(m_Layout.cMaxTitle);
    return 1;
}

// Returns 1 when no rename is left running and 0 when the text was refused, in which case the edit
// stays open with the focus for another try.
int CMDIChild::EndTabRename(int commit) {
    if (m_nRenameMode != 2 || !m_pRenameEdit) return 1;
    if (commit) {
        std::string text;
        const mdichild::TitleCheck check = mdichild::CheckPaneTitle(m_pRenameEdit->GetWindowTextString(), &text);
        const char* refusal = nullptr;
        if (check == mdichild::TitleCheck::kBlank) refusal = mdichild::kBlankTitleText;
        else if (check == mdichild::TitleCheck::kForbidden) refusal = mdichild::kForbiddenTitleText;
        CMDIChildView* view = GetTabView(m_nClickedTab);
        text = mdichild::DoubleAmpersands(text);
        // The view is asked last, so that it is not given a text the general checks have already
        // refused.
        if (refusal == nullptr && (view == nullptr || !view->SetTitle(text))) refusal = mdichild::kTitleRefusedText;
        if (refusal != nullptr) {
            MessageBox(GetSafeHwnd(), refusal, "", MB_OK);
            // The message box lets other messages run, which may have ended the rename, so the
            // edit is tested again.
            if (m_pRenameEdit) m_pRenameEdit->SetFocus();
            return 0;
        }
        SetTabText(m_pTabs.get(), m_nClickedTab, text);
        view->SetTitle(text);
    }
    auto edit = std::move(m_pRenameEdit);  // its own Enter may be what ends the rename
    // The member is already empty and the mode is cleared before DestroyWindow, so a message
    // caused by destroying the edit finds no rename to end a second time.
    m_nRenameMode = 0;
    if (Alive(edit.get())) edit->DestroyWindow();
    if (m_pView) m_pView->SetFocus();
    return 1;
}

// ---- messages ----

bool CMDIChild::HandlesCommand(UINT id) const {
    // These four are the commands OnCommand handles itself; the two lists must be kept in step.
    if (id == ID_FRAME_CLOSE || id == ID_PANE_ADD || id == ID_PANE_RENAME || id == ID_PANE_REMOVE) return true;
    return m_pView != nullptr && Alive(m_pView) && m_pView->HandlesCommand(id);
}

BOOL CMDIChild::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    // The close can delete this frame through OnClose, DestroyWindow and PostNcDestroy, so no
    // member may be touched after it.
    case ID_FRAME_CLOSE: SendMessage(WM_CLOSE); return TRUE;
    case ID_PANE_ADD: AddPane(1); return TRUE;
    case ID_PANE_RENAME:
        if (m_nClickedTab >= 0) StartTabRename(m_nClickedTab);
        return TRUE;
    case ID_PANE_REMOVE:
        if (m_nClickedTab >= 0) RemovePane(GetPaneIdAt(m_nClickedTab), 1);
        // Removing a tab shifts the indices after it, so the remembered one is dropped; another
        // rename or removal needs a new right click.
        m_nClickedTab = -1;
        return TRUE;
    default: break;
    }
    // The active view has the command first, then the frame: from a menu (0) or a key (1).
    if (m_pView && Alive(m_pView) && LOWORD(wParam) != 0 && HIWORD(wParam) <= 1 && lParam == 0 &&
        m_pView->SendMessage(WM_COMMAND, wParam, lParam))
        return TRUE;
    return CWidgetWnd::OnCommand(wParam, lParam);
}

BOOL CMDIChild::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && wParam == IDC_PANE_TABS && m_pTabs && hdr->hwndFrom == m_pTabs->GetSafeHwnd()) {
        if (hdr->code == NM_RCLICK) {
            // The notification carries no position, so the cursor is asked and each tab's
            // rectangle is turned into screen coordinates to match.
            const QPoint at = QCursor::pos();
            const POINT cursor{at.x(), at.y()};
            // A right click that meets no tab counts as one on the first.
            m_nClickedTab = 0;
            for (int i = 0; i < m_pTabs->GetItemCount(); ++i) {
                RECT r{};
                m_pTabs->GetItemRect(i, &r);
                m_pTabs->ClientToScreen(&r);
                if (CRect(r).PtInRect(cursor)) {
                    m_nClickedTab = i;
                    break;
                }
            }
            // Passed on only after m_nClickedTab is set, so that a rename or remove command sent
            // while the view handles it acts on the tab just clicked.
            if (m_pView && Alive(m_pView)) *result = m_pView->SendMessage(WM_NOTIFY, wParam, lParam);
            return TRUE;
        }
        if (hdr->code == TCN_SELCHANGING) {
            // The edit lies over the tab being left, so a change of selection cancels the rename
            // and its text is dropped.
            if (m_nRenameMode == 2) EndTabRename(0);
            return TRUE;
        }
        if (hdr->code == TCN_SELCHANGE) {
            SwitchToSelectedPane();
            return TRUE;
        }
    }
    return CWidgetWnd::OnNotify(wParam, lParam, result);
}

void CMDIChild::OnDrawItem(int id, DRAWITEMSTRUCT* dis) {
    if (id != static_cast<int>(IDC_PANE_TABS) || dis == nullptr) {
        CWidgetWnd::OnDrawItem(id, dis);
        return;
    }
    CDC* dc = CDC::FromHandle(dis->hDC);
    CMDIChildView* view = GetTabView(static_cast<int>(dis->itemID));
    if (dc == nullptr || view == nullptr) return;
    // Each tab is painted in the colours of its own view, which can differ from those of the
    // active one.
    CBrush brush(view->GetBackgroundColour());
    dc->FillRect(&dis->rcItem, &brush);
    dc->SetTextColor(view->GetTextColour());
    dc->SetBkMode(TRANSPARENT);
    // The background fills the whole item; only this copy, used for the text, is narrowed.
    RECT r = dis->rcItem;
    const std::string text = TabText(m_pTabs.get(), static_cast<int>(dis->itemID));
    if (m_bNumberedTabs) {
        r.right -= 2;
        dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    } else {
        r.bottom -= 3;
        dc->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
}

void CMDIChild::OnHScroll(UINT code, UINT pos, CWidgetWnd* scrollBar) {
    if (scrollBar != nullptr && scrollBar == m_pScrollBar.get()) {
        // Without a tab control GetTabView gives null, and the scroll goes to the active view in
        // the branch below.
        if (CMDIChildView* view = GetTabView(GetSelectedTab()); view && Alive(view)) {
            // WM_HSCROLL packs code and position into 16 bits each, so the position it carries is
            // at most 65535. The bar's handle goes along to show which bar it came from.
            view->PostMessage(WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                              reinterpret_cast<LPARAM>(scrollBar->GetSafeHwnd()));
        } else if (m_pView && Alive(m_pView)) {
            m_pView->PostMessage(WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                                 reinterpret_cast<LPARAM>(scrollBar->GetSafeHwnd()));
        }
        return;
    }
    CWidgetWnd::OnHScroll(code, pos, scrollBar);
}

void CMDIChild::OnShowWindow(BOOL show, UINT status) {
    CWidgetWnd::OnShowWindow(show, status);
    if (!show && SessionExists()) {
        // While the flag is set ActivateFrame does nothing, so passing the focus on cannot bring
        // this frame back. The earlier value is restored, not plainly cleared, so that a nested
        // hide does not lift the guard of the outer one.
        const bool wasHiding = m_bHiding;
        m_bHiding = true;
        gApp.FocusNextWindow(GetSafeHwnd());
        m_bHiding = wasHiding;
    }
}

void CMDIChild::OnClose() { DestroyWindow(); }

LRESULT CMDIChild::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_END_TAB_RENAME) return EndTabRename(static_cast<int>(wParam));
    return CWidgetWnd::WindowProc(msg, wParam, lParam);
}

// ---- moving, sizing and z-order ----

int CMDIChild::HitTestRules(int defaultHit, bool leftButtonDown, bool ctrlAndShiftDown) const {
    return mdichild::ApplyHitTestRules(defaultHit, m_Layout, leftButtonDown, ctrlAndShiftDown);
}

// Works out which part of the frame a point in sub-window coordinates lies on, in terms of the
// Windows hit codes that HitTestRules expects. The client area is tested first, then the corners
// before the edges, as a corner point would pass an edge test too.
int CMDIChild::DefaultHitAt(const QPoint& local) const {
    QMdiSubWindow* sub = SubWindow();
    if (sub == nullptr || m_pClient == nullptr) return mdichild::HTCLIENT;
    const QRect client(m_pClient->mapTo(sub, QPoint(0, 0)), m_pClient->size());
    if (client.contains(local)) return mdichild::HTCLIENT;
    const bool sizing = (GetStyle() & WS_THICKFRAME) != 0;
    const int w = sub->width();
    const int h = sub->height();
    const int corner = 8;
    const bool left = local.x() < client.left();
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the first one
    // outside; bottom below works the same way.
    const bool right = local.x() >= client.right() + 1;
    const bool top = local.y() < 4;
    const bool bottom = local.y() >= client.bottom() + 1;
    // Without a sizing border there are no edges to pull: the point is on the caption or on the
    // plain border.
    if (!sizing) {
        if ((GetStyle() & WS_CAPTION) == WS_CAPTION && local.y() < client.top() && !left && !right) return mdichild::HTCAPTION;
        return mdichild::HTBORDER;
    }
    if (top && local.x() < corner) return mdichild::HTTOPLEFT;
    // In a frame 200 wide a point at x 195, y 2 is in the top band of 4 and at or past 192, so it
    // is the top right corner.
    if (top && local.x() >= w - corner) return mdichild::HTTOPRIGHT;
    if (bottom && local.x() < corner) return mdichild::HTBOTTOMLEFT;
    if (bottom && local.x() >= w - corner) return mdichild::HTBOTTOMRIGHT;
    if (top) return mdichild::HTTOP;
    if (bottom || local.y() >= h - 4) return mdichild::HTBOTTOM;
    if (left) return mdichild::HTLEFT;
    if (right) return mdichild::HTRIGHT;
    // What remains lies between the top band and the client area, which is the caption if the
    // frame has one.
    return (GetStyle() & WS_CAPTION) == WS_CAPTION ? mdichild::HTCAPTION : mdichild::HTBORDER;
}

LRESULT CMDIChild::OnNcHitTest(CPoint screenPoint) {
    // A view passes the press on while Ctrl and Shift are held: the frame may be dragged by it.
    if (GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) < 0 && m_pClient) {
        const QPoint local = m_pClient->mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
        if (m_pClient->rect().contains(local) &&
            HitTestRules(mdichild::HTCLIENT, false, true) == mdichild::HTCAPTION)
            return HTCAPTION;
    }
    // Other points answer as client area; presses on the border and caption are judged in
    // OnLButtonDown.
    return HTCLIENT;
}

void CMDIChild::OnNcLButtonDown(UINT hitTest, CPoint screenPoint) {
    // Only the caption answer that OnNcHitTest gives for a drag by the body starts one.
    if (static_cast<LRESULT>(hitTest) != HTCAPTION) return;
    QMdiSubWindow* sub = SubWindow();
    if (sub == nullptr) return;
    m_bBodyDrag = true;
    m_dragOffset = QPoint(screenPoint.x, screenPoint.y) - sub->pos();
    // Capture keeps mouse messages coming when the pointer leaves the frame; OnLButtonUp releases
    // it.
    SetCapture();
}

void CMDIChild::OnLButtonDown(UINT flags, CPoint point) {
    QMdiSubWindow* sub = SubWindow();
    // The cursor is mapped to the sub-window, border and caption included, because DefaultHitAt
    // measures from that corner.
    const QPoint local = sub ? sub->mapFromGlobal(QCursor::pos()) : QPoint(point.x, point.y);
    const int hit = DefaultHitAt(local);
    const bool ctrlShift = (flags & MK_CONTROL) && (flags & MK_SHIFT);
    // A press on the right edge that the rules turn into HTBORDER is swallowed, so no sizing
    // begins. A caption press they leave as HTCAPTION goes on to the base class, and a press in
    // the client area is not swallowed.
    const int answer = HitTestRules(hit, true, ctrlShift);
    // The window system may move or size the frame only where the rules keep its answer.
    m_bSwallowPress = hit != mdichild::HTCLIENT && (answer == mdichild::HTCLIENT || answer == mdichild::HTBORDER);
    if (!m_bSwallowPress) CWidgetWnd::OnLButtonDown(flags, point);
}

void CMDIChild::OnMouseMove(UINT flags, CPoint point) {
    if (m_bBodyDrag) {
        if (QMdiSubWindow* sub = SubWindow()) {
            const QPoint global = QCursor::pos();
            const QPoint parentPos = sub->parentWidget() ? sub->parentWidget()->mapFromGlobal(global - m_dragOffset)
                                                         : global - m_dragOffset;
            sub->move(sub->parentWidget() ? parentPos : global - m_dragOffset);
        }
        return;
    }
    // The moves of a swallowed press are held back too, so the base class does not see a drag
    // without its start.
    if (m_bSwallowPress) return;
    CWidgetWnd::OnMouseMove(flags, point);
}

void CMDIChild::OnLButtonUp(UINT flags, CPoint point) {
    if (m_bBodyDrag) {
        m_bBodyDrag = false;
        ReleaseCapture();
        return;
    }
    // The release ends the swallowed press and is kept from the base class, which did not see the
    // button go down.
    if (m_bSwallowPress) {
        m_bSwallowPress = false;
        return;
    }
    CWidgetWnd::OnLButtonUp(flags, point);
}

void CMDIChild::OnLButtonDblClk(UINT, CPoint) {
    // A double click on the caption does not maximise a working window.
}

void CMDIChild::ApplySizeLimits() {
    QMdiSubWindow* sub = SubWindow();
    if (sub == nullptr) return;
    // Zero or less in the layout block means no limit: the minimum becomes 0 and the maximum Qt's
    // largest widget size, while a maximum width of 800 is used as it is.
    sub->setMinimumSize(std::max(0, m_Layout.nMinTrackWidth), std::max(0, m_Layout.nMinTrackHeight));
    sub->setMaximumSize(m_Layout.nMaxTrackWidth > 0 ? m_Layout.nMaxTrackWidth : QWIDGETSIZE_MAX,
                        m_Layout.nMaxTrackHeight > 0 ? m_Layout.nMaxTrackHeight : QWIDGETSIZE_MAX);
}

QRect CMDIChild::PlaceRect(const QRect& requested) {
    // Qt would cut a requested width down to the maximum, so the maximum gives way: with a limit
    // of 400, a request for 500 raises it to 500. The height limit is left as it is.
    if (QMdiSubWindow* sub = SubWindow(); sub != nullptr && requested.width() > sub->maximumWidth())
        sub->setMaximumWidth(requested.width());
    return requested;
}

void CMDIChild::KeepZOrder() {
    if (!SessionExists()) return;
    // A copy, so that a change to the list while frames are being raised does not upset the loop.
    const std::vector<WNDZORDER> list = gApp.m_ZOrderList;
    for (const WNDZORDER& entry : list) {
        auto* frame = dynamic_cast<CMDIChild*>(CWidgetWnd::FromHandle(entry.hWnd));
        if (frame == nullptr || !frame->IsWindowVisible()) continue;
        // The walk ends at this frame or at the first visible one of its level. With A on level 1,
        // B on level 2 and then this frame on level 3, A is raised and then B, so both end up
        // above this frame with B on top.
        if (frame == this || entry.cLevel == m_Layout.cZOrderLevel) break;
        if (QWidget* w = frame->GetSafeWidget()) w->raise();
    }
}

// ---- showing and focus ----

uint8_t CMDIChild::SetFocusOnShow(uint8_t value) {
    const uint8_t old = m_cFocusOnShow;
    m_cFocusOnShow = value;
    return old;
}

// Sets the current value along with the default. SetFocusOnShow changes the current one alone, and
// that lasts until RestoreFocusOnShow or the next showing by ShowChild puts the default back.
uint8_t CMDIChild::SetDefaultFocusOnShow(uint8_t value) {
    const uint8_t old = m_cDefaultFocusOnShow;
    m_cDefaultFocusOnShow = value;
    m_cFocusOnShow = value;
    return old;
}

uint8_t CMDIChild::RestoreFocusOnShow() {
    const uint8_t old = m_cFocusOnShow;
    m_cFocusOnShow = m_cDefaultFocusOnShow;
    return old;
}

void CMDIChild::ShowChild(int show) {
    const bool tracking = SessionExists() && gApp.m_bFocusTracking;
    // With focus tracking on, hiding a frame that is already hidden ends here and leaves the
    // window table alone.
    if (!show && !IsWindowVisible() && tracking) return;
    // Visibility 2 ignores showing and hiding alike, while 3 refuses only to hide.
    if (m_Layout.cVisibility == 2) return;
    if (m_Layout.cVisibility == 3 && !show) return;
    if (show) m_cFocusOnShow = m_cDefaultFocusOnShow;
    if (SessionExists() && m_pView) {
        const int type = m_pView->GetWindowType();
        // The panes of a frame share one window type, so this loop reaches the inactive ones as
        // well; their entries become free on hiding and in use on showing.
        for (int i = 0; i < gApp.GetSlotCount(type); ++i) {
            auto* view = dynamic_cast<CMDIChildView*>(gApp.GetWindow(type, i));
            if (view && view->GetFrame() == this) gApp.SetWindowFree(type, i, show ? 0 : 1);
        }
    }
    ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (!show) return;
    if (tracking) {
        // The newest frame stands at the end of the focus list.
        const bool newest = !gApp.m_FocusList.empty() && gApp.m_FocusList.back() == GetSafeHwnd();
        if (!newest && m_cFocusOnShow != 0 && m_Layout.cVisibility == 0) {
            // Listed before the focus moves, so that OnFrameFocusFromQt, which that move can set
            // off, finds this frame as the newest and does not list it again.
            gApp.AddToFocusList(GetSafeHwnd());
            FocusFrameView();
        }
    }
    BringWindowToTop();
    // Has to follow BringWindowToTop, which also lifts this frame over those of other levels that
    // belong above it.
    KeepZOrder();
    if (m_pView) m_pView->SetReturnFocus(0);
}

void CMDIChild::FocusFrameView() {
    if (m_pView && Alive(m_pView)) m_pView->SetFocus();
}

void CMDIChild::ActivateFrame(int show) {
    // Set while OnShowWindow passes the focus on from a frame being hidden; activating it then
    // would work against the hiding.
    if (m_bHiding) return;
    if (QMdiSubWindow* sub = SubWindow()) {
        if (show != SW_HIDE && !sub->isVisible()) sub->show();
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    }
}

CWnd* CMDIChild::GetSessionView() { return m_pView; }

int CMDIChild::GetSessionViewType() const { return m_pView ? m_pView->GetWindowType() : -1; }

void CMDIChild::OnFrameFocusFromQt(CWidgetWnd* old) {
    if (!SessionExists() || !gApp.m_bFocusTracking || !Alive(old)) return;
    try {
        CMDIChild* oldFrame = FrameOfWidget(old->GetSafeWidget());
        // The previous window counts as being in another frame only if that frame is visible and
        // the window is neither the main frame nor directly under it.
        const bool oldInOtherFrame = oldFrame != nullptr && oldFrame != this && oldFrame->IsWindowVisible() &&
                                     old != gApp.m_pMainFrame && old->GetParent() != gApp.m_pMainFrame;
        const bool newest = !gApp.m_FocusList.empty() && gApp.m_FocusList.back() == GetSafeHwnd();
        // A frame with value 0 does not keep the focus: it goes back to the window that had it if
        // that is in another visible frame, otherwise to the default window.
        if (m_cFocusOnShow == 0) {
            if (oldInOtherFrame) old->SetFocus();
            else gApp.m_Utility.FocusDefaultWindow();
            return;
        }
        if (oldInOtherFrame) {
            if (!newest && m_Layout.cVisibility == 0) {
                gApp.AddToFocusList(GetSafeHwnd());
                // With value 1 the frame is entered in the list as the newest, but the focus
                // itself goes to the default window. Other non-zero values let the frame keep it.
                if (m_cFocusOnShow == 1) {
                    gApp.m_Utility.FocusDefaultWindow();
                    return;
                }
            } else if (newest && m_Layout.cVisibility == 0 && m_cFocusOnShow == 1) {
                gApp.m_Utility.FocusDefaultWindow();
                return;
            }
        }
    } catch (...) {
        // This runs inside a Qt signal, through which an exception must not pass, so it stops here
        // and the focus goes to the default window.
        gApp.m_Utility.FocusDefaultWindow();
    }
}

// ---- the application's service ----

CMDIChild* CreateMDIChildFrame(ChildCreateContext* context) {
    // Without a session there is no main frame; CreateFrame then still takes over the context but
    // returns FALSE, and the result is null.
    CWidgetWnd* main = SessionExists() ? dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame) : nullptr;
    auto* frame = new CMDIChild();
    // Keeps PostNcDestroy from deleting the frame while this function still uses the pointer.
    frame->m_bCreating = true;
    const BOOL made = frame->CreateFrame(context, main);
    frame->m_bCreating = false;
    if (!made) {
        // The one deletion: now, or once a handler of the frame still on the stack has returned
        // (its own PostNcDestroy may then be what deletes it).
        platform::DeleteWhenIdle(frame);
        return nullptr;
    }
    frame->SetWindowText("");
    // Comes after creation, because the view's SetFrameState, called in OnCreate, may have changed
    // the layout block that holds the limits.
    frame->ApplySizeLimits();
    // The frame now owns the context, which is why it can still be read here. Showing comes last,
    // with title and size limits already in place.
    if (context->style & WS_VISIBLE) frame->ShowWindow(SW_SHOW);
    return frame;
}
