// CMDIChild: the frame of every working window, an MDI child of the main frame. It takes its size,
// position and style from the factory's create context, makes its view on the main thread or
// (for a worker-thread type) has that thread make it, and registers the view in the window table.
// It can hold several views of one class as panes on a tab strip (added, renamed in place and
// removed), carry its own horizontal scroll bar, keep the layout block the themes store, and it
// enforces the rules for moving and sizing, z-order and focus of its window.
#pragma once

#include <QPoint>

#include <cstdint>
#include <memory>
#include <string>

#include <QWidget>

#include "platform/widgetwnd.h"
#include "session/appsession.h"
#include "winbase/appfactory.h"
#include "winbase/layoutblock.h"

class CMDIChildView;
class CTabCtrl;
class CScrollBar;
class CEdit;
class QMdiSubWindow;

// Commands of the frame's pane menu, and the frame's close command.
inline constexpr UINT ID_PANE_ADD = 50;
inline constexpr UINT ID_PANE_RENAME = 51;
inline constexpr UINT ID_PANE_REMOVE = 52;
inline constexpr UINT ID_FRAME_CLOSE = 57602;
// Control ids of the frame's own controls.
inline constexpr UINT IDC_PANE_TABS = 102;
inline constexpr UINT IDC_FRAME_SCROLLBAR = 103;
inline constexpr UINT IDC_RENAME_EDIT = 7777;
// The rename edit's Enter (wParam 1) or Escape (0), handled once the key is done with.
inline constexpr UINT WM_END_TAB_RENAME = WM_APP + 0x111;

class CMDIChild : public CWidgetWnd, public ISessionFrame {
public:
    CMDIChild();
    ~CMDIChild() override;

    // Makes the frame from the context, which the frame owns from now on (also when it fails).
    // The frame's window, then its view; false (the frame destroyed) when either fails.
    BOOL CreateFrame(ChildCreateContext* context, CWidgetWnd* mainFrame);
    // Makes and registers the view of the context's class on the calling thread (the main thread).
    CMDIChildView* CreateViewInThisThread();

    // ---- panes ----
    int AddPane(int switchTo);
    int RemovePane(int paneId, int destroy);
    int StartTabRename(int index);
    int EndTabRename(int commit);
    int ShowTabs();
    int HideTabs(int keepFrameSize);
    void SwitchToSelectedPane();
    int SelectAdjacentPane(int direction, int wrap);
    int SetSelectedTab(int index);
    int GetSelectedTab() const;
    int GetTabCount() const;
    CMDIChildView* GetTabView(int index) const;
    int GetPaneIdAt(int index) const;
    int GetClickedTab() const { return m_nClickedTab; }
    int AreTabsVisible() const;
    int IsTabBarOn() const { return m_bTabsShown; }
    int SetNumberedTabs(int value);
    void SetOwnScrollBar(int value) { m_bOwnScrollBar = value; }
    void PlaceScrollBar();
    int SetTickerMode(int value);
    int IsRenaming() const { return m_nRenameMode == 2; }
    CEdit* GetRenameEdit() const { return m_pRenameEdit.get(); }
    CTabCtrl* GetTabControl() const { return m_pTabs.get(); }
    CScrollBar* GetScrollBar() const { return m_pScrollBar.get(); }

    // ---- focus rules ----
    uint8_t GetFocusOnShow() const { return m_cFocusOnShow; }
    uint8_t SetFocusOnShow(uint8_t value);
    uint8_t GetDefaultFocusOnShowRule() const { return m_cDefaultFocusOnShow; }
    uint8_t SetDefaultFocusOnShow(uint8_t value);
    uint8_t RestoreFocusOnShow();

    // Whether the frame or its active view handles a command (the menus offer it while so).
    bool HandlesCommand(UINT id) const;
    // Shows (1) or hides (0) the frame by its rules.
    void ShowChild(int show);
    int HasCaption() const;
    CFont* GetFrameFont() const { return GetFont(); }

    // ---- themes ----
    // Fills the layout block from the frame as it stands; 1, or 0 when its view has no theme id.
    int CaptureThemeLayout();
    // Applies a stored block (60 bytes followed by its NUL-terminated title; size the bytes
    // available), or the frame's own block when there is none; nothing without a theme id.
    void ApplyThemeLayout(const uint8_t* block = nullptr, size_t size = 0);
    // The heights a hidden toolbar and a missing menu take from the main frame's client area: a
    // stored rectangle is moved down by them.
    static int HiddenBarsHeight();
    // Rescales the block's rectangle from the theme's screen to this one, by window type.
    void ScaleThemeRectangle();
    // Puts the type's default rectangle in place under the reset condition and of a rectangle
    // lying wholly off the main frame.
    void FitThemeRectangle();

    // ---- members ----
    LAYOUT_BLOCK& Layout() { return m_Layout; }
    const LAYOUT_BLOCK& Layout() const { return m_Layout; }
    std::string& LayoutTitle() { return m_strLayoutTitle; }
    int GetThemeId() const { return m_nThemeId; }
    CMDIChildView* GetView() const { return m_pView; }
    // The view's window when it lives on a worker thread (a hidden window of that thread).
    HWND GetWorkerView() const { return m_hWorkerView; }
    const ChildCreateContext* GetContext() const { return m_pContext.get(); }
    QMdiSubWindow* SubWindow() const;
    QWidget* ClientWidget() const override;

    // ---- the session's view of the frame ----
    CWnd* GetSessionFrame() override { return this; }
    uint8_t GetZOrderLevel() const override { return m_Layout.cZOrderLevel; }
    bool IsFrameVisible() const override { return IsWindowVisible() != 0; }
    bool IsFrameEnabled() const override { return IsWindowEnabled() != 0; }
    void EnableFrame(bool enable) override { EnableWindow(enable ? TRUE : FALSE); }
    void FocusFrameView() override;
    void ActivateFrame(int show) override;
    CWnd* GetSessionView() override;
    int GetSessionViewType() const override;
    bool GetDefaultFocusOnShow() const override { return m_cDefaultFocusOnShow == 1; }

    // The frame's answer to a press at a point of its window (screen coordinates), from the
    // window system's own answer, by the layout block's move and sizing rules.
    int HitTestRules(int defaultHit, bool leftButtonDown, bool ctrlAndShiftDown) const;
    // Applies the z-order levels after the frame moved in front.
    void KeepZOrder();
    // The layout block's tracking limits on the frame's window (a maximum of 0 limits nothing).
    void ApplySizeLimits();
    // The frame took the keyboard focus from old (a window outside the frame): the focus rules.
    void OnFrameFocusFromQt(CWidgetWnd* old);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // A rectangle the code places the frame at keeps its width, also above the tracking maximum:
    // the maximum holds the dealer's dragging of a border, and a width limit in plain pixels
    // would cut the layouts that place a frame across the screen with its fields scaled to it
    // (the trade and order status windows, whose fields reach the screen's edge).
    QRect PlaceRect(const QRect& requested) override;
    void ApplyText() override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnClose() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    void OnHScroll(UINT code, UINT pos, CWidgetWnd* scrollBar) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    LRESULT OnNcHitTest(CPoint screenPoint) override;
    void OnNcLButtonDown(UINT hitTest, CPoint screenPoint) override;
    void PostNcDestroy() override;

private:
    friend CMDIChild* CreateMDIChildFrame(ChildCreateContext* context);
    // The client area less the tab strip and the own scroll bar.
    RECT ViewRect() const;
    void LayoutChildren();
    void CreateViewOnWorker();
    bool CreateTabControl();
    void InsertTab(int index, CMDIChildView* view);
    void RemoveFromWindowTable(CMDIChildView* view);
    // The window system's answer for a point of the frame (client coordinates of the frame).
    int DefaultHitAt(const QPoint& local) const;

    int32_t m_bTabsShown = 0;
    int32_t m_nClickedTab = -1;
    int32_t m_nThemeId = -1;
    LAYOUT_BLOCK m_Layout;
    std::string m_strLayoutTitle;
    CMDIChildView* m_pView = nullptr;
    std::unique_ptr<ChildCreateContext> m_pContext;
    // The frame's own controls go the one way every window goes: once no handler of theirs is
    // on the stack (a tab strip's notification may be what closed the frame).
    std::unique_ptr<CTabCtrl, platform::WindowDeleter> m_pTabs;
    std::unique_ptr<CScrollBar, platform::WindowDeleter> m_pScrollBar;
    std::unique_ptr<CEdit, platform::WindowDeleter> m_pRenameEdit;
    int32_t m_nRenameMode = 0;
    int32_t m_bNumberedTabs = 0;
    int32_t m_nTickerMode = 0;
    uint8_t m_cFocusOnShow = 2;
    uint8_t m_cDefaultFocusOnShow = 2;
    int32_t m_bOwnScrollBar = 0;
    HWND m_hWorkerView = nullptr;
    QWidget* m_pClient = nullptr;
    // A move by the window's body (move rule 2): where the press was, relative to the frame.
    bool m_bBodyDrag = false;
    QPoint m_dragOffset;
    // A press on the frame's border or caption that the rules refuse, with its moves.
    bool m_bSwallowPress = false;
    // While the application makes the frame, a failed creation leaves the object to it.
    bool m_bCreating = false;
    // While the frame's hide moves the focus on: the window system hides its children only after
    // that notification, so a frame shown again from inside it would stay shown with its client
    // hidden. The frame is not shown again until its hide is done.
    bool m_bHiding = false;
};

// The application's child frame for the window factory: the frame made from the context (which it
// owns from then on) in the main frame, shown when its style says so; null when it failed.
CMDIChild* CreateMDIChildFrame(ChildCreateContext* context);
