// The MDI child frame with its panes, and the child view base's keys: adding, removing and
// renaming panes, showing and hiding by the frame's rules, Tab and Escape among a view's controls.
#include <QTest>

#include "tests/shell/shell_fixture.h"

using namespace shelltest;

namespace {

class ChildFrameTest : public ShellFixture {
protected:
    // A frame for the given type made like the factory's, with a stand-in view.
    template <typename View = CStandInView>
    CMDIChild* MakeFrame(int type, uint8_t visibility = 0, int controls = 0) {
        const std::string name = "CStandIn" + std::to_string(type);
        StandIn<View>(name, type, controls, visibility);
        auto* context = new ChildCreateContext();
        context->pszViewClass = registered.back().c_str();
        context->nWindowType = type;
        context->x = 10;
        context->y = 20;
        context->cx = 400;
        context->cy = 200;
        context->style = WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME;
        return CreateMDIChildFrame(context);
    }
    static CTRLNOTIFY Key(CWidgetWnd* control, UINT code) {
        CTRLNOTIFY note{};
        note.hdr.hwndFrom = control->GetSafeHwnd();
        note.hdr.idFrom = control->GetDlgCtrlID();
        note.hdr.code = code;
        return note;
    }
    static void Notify(CMDIChildView* view, CWidgetWnd* control, UINT code) {
        CTRLNOTIFY note = Key(control, code);
        view->SendMessage(WM_NOTIFY, control->GetDlgCtrlID(), reinterpret_cast<LPARAM>(&note));
    }
};

TEST_F(ChildFrameTest, PanesAreAddedUpToTheTypesLimitAndTitledByNumber) {
    CMDIChild* frame = MakeFrame(WT_MARKET_WATCH);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTabCount(), 0);
    EXPECT_EQ(frame->AddPane(1), 1);
    EXPECT_EQ(frame->GetTabCount(), 2);
    EXPECT_EQ(frame->GetSelectedTab(), 1);
    EXPECT_TRUE(frame->AreTabsVisible());
    EXPECT_EQ(frame->GetView(), frame->GetTabView(1));
    EXPECT_EQ(frame->GetTabView(0)->GetTitle(), "View 1");
    EXPECT_EQ(frame->GetTabView(1)->GetTitle(), "View 2");
    EXPECT_FALSE(frame->GetTabView(0)->IsWindowVisible());
    EXPECT_EQ(gApp.IsWindowFree(WT_MARKET_WATCH, 1), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(frame->AddPane(0), 1);
    // The table holds five market watches: a sixth pane is refused and nothing is appended.
    EXPECT_EQ(frame->AddPane(0), 0);
    EXPECT_EQ(frame->GetTabCount(), 5);
    EXPECT_EQ(gApp.GetWindowCount(WT_MARKET_WATCH), 5);
}

TEST_F(ChildFrameTest, RemovingPanesByPaneId) {
    CMDIChild* frame = MakeFrame(WT_MARKET_WATCH);
    ASSERT_NE(frame, nullptr);
    // With one tab a destroying removal is refused.
    frame->ShowTabs();
    frame->GetTabView(0)->SetPaneId(10);
    EXPECT_EQ(frame->RemovePane(10, 1), 0);
    frame->AddPane(0);
    frame->AddPane(0);
    for (int i = 0; i < 3; ++i) frame->GetTabView(i)->SetPaneId(10 + i);
    frame->SetSelectedTab(0);
    CMDIChildView* second = frame->GetTabView(1);
    // Removing the selected first tab selects the next one.
    EXPECT_EQ(frame->RemovePane(10, 1), 1);
    EXPECT_EQ(frame->GetTabCount(), 2);
    EXPECT_EQ(frame->GetView(), second);
    EXPECT_EQ(gApp.GetWindowCount(WT_MARKET_WATCH), 2);
    // Any other selected tab hands over to the one before it; a negative id names the same pane.
    frame->SetSelectedTab(1);
    EXPECT_EQ(frame->RemovePane(-12, 1), 1);
    EXPECT_EQ(frame->GetView(), second);
    EXPECT_EQ(frame->RemovePane(99, 1), 0);
    // Without destroying, the last tab can be detached and its view survives.
    EXPECT_EQ(frame->RemovePane(11, 0), 1);
    EXPECT_EQ(frame->GetTabCount(), 0);
    EXPECT_TRUE(IsWindow(second->GetSafeHwnd()));
}

TEST_F(ChildFrameTest, TabStatesThatForbidShowingOrHiding) {
    CMDIChild* frame = MakeFrame(WT_MBP);
    ASSERT_NE(frame, nullptr);
    frame->Layout().cTabState = 2;
    EXPECT_EQ(frame->ShowTabs(), 0);
    EXPECT_FALSE(frame->AreTabsVisible());
    frame->Layout().cTabState = 3;
    EXPECT_EQ(frame->ShowTabs(), 1);
    EXPECT_EQ(frame->HideTabs(0), 0);
    EXPECT_TRUE(frame->AreTabsVisible());
    frame->Layout().cTabState = 0;
    const int height = Geometry(frame).height();
    EXPECT_EQ(frame->HideTabs(0), 1);
    EXPECT_EQ(frame->IsTabBarOn(), 0);
    EXPECT_EQ(Geometry(frame).height(), height - 18);
}

TEST_F(ChildFrameTest, RenamingATabChecksTheTitle) {
    CMDIChild* frame = MakeFrame(WT_MARKET_WATCH);
    ASSERT_NE(frame, nullptr);
    frame->AddPane(0);
    EXPECT_EQ(frame->StartTabRename(-2), 0);  // tabs not shown yet
    frame->ShowTabs();
    ASSERT_EQ(frame->StartTabRename(1), 1);
    EXPECT_EQ(frame->StartTabRename(0), 0);  // one rename at a time
    CEdit* edit = frame->GetRenameEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetWindowTextString(), "View 2");

    edit->SetWindowText("   ");
    EXPECT_EQ(frame->EndTabRename(1), 0);
    edit->SetWindowText("a, b");
    EXPECT_EQ(frame->EndTabRename(1), 0);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], "Cannot set a blank title!");
    EXPECT_EQ(Boxes()[1], "The title cannot contain any of the following characters:\n\t,  :  ;");
    EXPECT_TRUE(frame->IsRenaming());

    edit->SetWindowText("  Bank & Fin ");
    EXPECT_EQ(frame->EndTabRename(1), 1);
    EXPECT_FALSE(frame->IsRenaming());
    EXPECT_EQ(frame->GetTabView(1)->GetTitle(), "Bank && Fin");

    // Enter in the edit ends the rename; a selection change throws the typed text away.
    ASSERT_EQ(frame->StartTabRename(0), 1);
    frame->GetRenameEdit()->SetWindowText("Discarded");
    frame->SetSelectedTab(1);
    NMHDR changing{frame->GetTabControl()->GetSafeHwnd(), IDC_PANE_TABS, TCN_SELCHANGING};
    frame->SendMessage(WM_NOTIFY, IDC_PANE_TABS, reinterpret_cast<LPARAM>(&changing));
    EXPECT_FALSE(frame->IsRenaming());
    EXPECT_EQ(frame->GetTabView(0)->GetTitle(), "View 1");
    ASSERT_EQ(frame->StartTabRename(0), 1);
    frame->GetRenameEdit()->SetWindowText("Mine");
    QTest::keyClick(frame->GetRenameEdit()->GetSafeWidget(), Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return !frame->IsRenaming(); }));
    EXPECT_EQ(frame->GetTabView(0)->GetTitle(), "Mine");
}

TEST_F(ChildFrameTest, TabWrapsAmongTheViewsControlsAndShiftTabGoesBack) {
    CMDIChild* frame = MakeFrame(WT_ORDER_WINDOW, 0, 4);
    ASSERT_NE(frame, nullptr);
    CMDIChildView* view = frame->GetView();
    for (int slot = 0; slot < 4; ++slot)
        ASSERT_TRUE(view->CreateButton("B" + std::to_string(slot), WS_VISIBLE | WS_TABSTOP,
                                       RECT{10 + 60 * slot, 10, 60 + 60 * slot, 30}, view, slot));
    // A slot that is taken refuses a second control and keeps its own.
    CWidgetWnd* first = view->GetControl(0);
    EXPECT_EQ(view->CreateButton("again", WS_VISIBLE, RECT{0, 0, 1, 1}, view, 0), 0);
    EXPECT_EQ(view->CreateButton("beyond", WS_VISIBLE, RECT{0, 0, 1, 1}, view, 4), 0);
    EXPECT_EQ(view->GetControl(0), first);
    EXPECT_EQ(view->ControlFactory().GetButtonCount(), 4);
    view->GetControl(3)->EnableWindow(FALSE);

    view->GetControl(2)->SetFocus();
    Notify(view, view->GetControl(2), 9);
    // The last control is disabled: Tab from the last enabled one wraps to the first.
    EXPECT_EQ(CWidgetWnd::GetFocus(), view->GetControl(0));
    Notify(view, view->GetControl(0), 9);
    EXPECT_EQ(CWidgetWnd::GetFocus(), view->GetControl(1));

    // Shift+Tab from the first goes to the last enabled and visible one.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    platform::NoteKeyEvent(shift);
    view->GetControl(0)->SetFocus();
    Notify(view, view->GetControl(0), 9);
    EXPECT_EQ(CWidgetWnd::GetFocus(), view->GetControl(2));
}

TEST_F(ChildFrameTest, EnterOnAButtonRunsTheDefaultActionFirst) {
    CMDIChild* frame = MakeFrame(WT_ORDER_WINDOW, 0, 2);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CStandInView*>(frame->GetView());
    ASSERT_TRUE(view->CreateButton("Go", WS_VISIBLE, RECT{0, 0, 50, 20}, view, 1));
    QTest::mouseClick(view->GetControl(1)->GetSafeWidget(), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return view->defaultActions == 1; }));
    Notify(view, view->GetControl(1), 13);
    EXPECT_EQ(view->defaultActions, 2);
}

// A view whose default action closes its own frame, then goes on using its object.
class ClosingView : public CStandInView {
public:
    using CStandInView::CStandInView;
    static inline int deleted = 0;
    ~ClosingView() override { ++deleted; }
    void OnDefaultAction() override {
        GetFrame()->DestroyWindow();
        ++defaultActions;
    }
};

TEST_F(ChildFrameTest, AButtonOfTheViewMayCloseTheFrame) {
    ClosingView::deleted = 0;
    CMDIChild* frame = MakeFrame<ClosingView>(WT_ORDER_WINDOW, 0, 2);
    ASSERT_NE(frame, nullptr);
    CMDIChildView* view = frame->GetView();
    ASSERT_TRUE(view->CreateButton("Close", WS_VISIBLE, RECT{0, 0, 50, 20}, view, 1));
    const HWND hFrame = frame->GetSafeHwnd(), hView = view->GetSafeHwnd();
    // The button's handler and the view's are both running when the frame goes.
    QTest::mouseClick(view->GetControl(1)->GetSafeWidget(), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return ClosingView::deleted == 1; }));
    EXPECT_FALSE(IsWindow(hFrame));
    EXPECT_FALSE(IsWindow(hView));
    EXPECT_EQ(gApp.GetWindowCount(WT_ORDER_WINDOW), 0);
    // Its widget was busy with the click: it goes as a deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 0);
}

// A pane that closes its frame from the tab strip's right click, as a pane's menu may.
class TabClosingView : public CStandInView {
public:
    using CStandInView::CStandInView;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_NOTIFY && lParam != 0 && reinterpret_cast<const NMHDR*>(lParam)->code == NM_RCLICK) {
            if (CMDIChild* frame = GetFrame()) frame->DestroyWindow();
            return 0;
        }
        return CStandInView::WindowProc(msg, wParam, lParam);
    }
};

// The strip's own handler is still on the stack when the frame goes: the strip goes after it has
// returned (an address sanitizer build sees any use of it after its deletion).
TEST_F(ChildFrameTest, AFrameClosedFromItsTabStripsNotificationLeavesTheStripUntilItHasReturned) {
    CMDIChild* frame = MakeFrame<TabClosingView>(WT_MARKET_WATCH);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->AddPane(1), 1);
    ASSERT_TRUE(frame->AreTabsVisible());
    CWidgetWnd* tabs = frame->GetDlgItem(IDC_PANE_TABS);
    ASSERT_NE(tabs, nullptr);
    const HWND hFrame = frame->GetSafeHwnd();
    QTest::mouseClick(tabs->GetSafeWidget(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(hFrame); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gApp.GetWindowCount(WT_MARKET_WATCH), 0);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 0);
}

TEST_F(ChildFrameTest, EscapeHidesTheViewAndFreesItsEntryUnlessPinned) {
    CMDIChild* frame = MakeFrame(WT_MBP);
    ASSERT_NE(frame, nullptr);
    CMDIChildView* view = frame->GetView();
    view->SetFocus();
    QTest::keyClick(view->GetSafeWidget(), Qt::Key_Escape);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_EQ(gApp.IsWindowFree(WT_MBP, 0), 1);
    // The freed window is handed out again.
    EXPECT_EQ(gApp.TakeFreeWindow(WT_MBP, 2), view);

    CMDIChild* pinned = MakeFrame(WT_SNAP_QUOTE, 3);
    ASSERT_NE(pinned, nullptr);
    pinned->GetView()->SetFocus();
    QTest::keyClick(pinned->GetView()->GetSafeWidget(), Qt::Key_Escape);
    EXPECT_TRUE(pinned->IsWindowVisible());
    EXPECT_EQ(gApp.IsWindowFree(WT_SNAP_QUOTE, 0), 0);
    pinned->ShowChild(0);
    EXPECT_TRUE(pinned->IsWindowVisible());
}

TEST_F(ChildFrameTest, ShowingAndHidingSetTheFreeFlagsAndTheFocusList) {
    CMDIChild* frame = MakeFrame(WT_MBP);
    ASSERT_NE(frame, nullptr);
    main->SendMessage(WM_LOGON_COMPLETE, 1, 0);  // the logon switches the focus tracking on
    frame->SetDefaultFocusOnShow(1);
    frame->ShowChild(0);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_EQ(gApp.IsWindowFree(WT_MBP, 0), 1);
    frame->SetFocusOnShow(0);
    frame->ShowChild(1);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(frame->GetFocusOnShow(), 1);  // back to its default when shown
    EXPECT_EQ(gApp.IsWindowFree(WT_MBP, 0), 0);
    ASSERT_FALSE(gApp.m_FocusList.empty());
    EXPECT_EQ(gApp.m_FocusList.back(), frame->GetSafeHwnd());
    // A frame the frame never shows stays as it is.
    frame->Layout().cVisibility = 2;
    frame->ShowChild(0);
    EXPECT_TRUE(frame->IsWindowVisible());
}

TEST_F(ChildFrameTest, ADestroyedFrameTakesItsPanesOutOfTheWindowTable) {
    CMDIChild* frame = MakeFrame(WT_MARKET_WATCH);
    ASSERT_NE(frame, nullptr);
    frame->AddPane(0);
    frame->AddPane(0);
    ASSERT_EQ(gApp.GetWindowCount(WT_MARKET_WATCH), 3);
    frame->DestroyWindow();
    EXPECT_EQ(gApp.GetWindowCount(WT_MARKET_WATCH), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gApp.GetWindowHandle(WT_MARKET_WATCH, i), nullptr);
    // The slots are free for the next frame.
    CMDIChild* next = MakeFrame(WT_MARKET_WATCH);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(gApp.GetWindow(WT_MARKET_WATCH, 0), next->GetView());
}

TEST_F(ChildFrameTest, DestroyingTheWindowsOfATypeKeepsTheMainFrame) {
    CMDIChild* a = MakeFrame(WT_MBP);
    ASSERT_NE(a, nullptr);
    StandIn("CMBP", WT_MBP);
    CAppFactory factory;
    ASSERT_NE(factory.CreateMBP(1), nullptr);
    ASSERT_EQ(gApp.GetWindowCount(WT_MBP), 2);
    EXPECT_EQ(CUtility::DestroyWindowsOfType(WT_MBP), WT_MBP);
    EXPECT_EQ(gApp.GetWindowCount(WT_MBP), 0);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 0);
    EXPECT_EQ(CUtility::DestroyWindowsOfType(WT_MAIN_FRAME), WT_MAIN_FRAME);
    EXPECT_TRUE(IsWindow(main->GetSafeHwnd()));
}

TEST_F(ChildFrameTest, MoveAndSizingRulesDecideWhatAPressOnTheBorderDoes) {
    CMDIChild* frame = MakeFrame(WT_MBP);
    ASSERT_NE(frame, nullptr);
    frame->Layout().cSizingRule = 0;
    frame->Layout().cMoveRule = 2;
    const QRect before = Geometry(frame);
    // Dragging the bottom-right corner of a frame that may not be sized changes nothing.
    QMdiSubWindow* sub = frame->SubWindow();
    const QPoint corner(sub->width() - 2, sub->height() - 2);
    auto drag = [&] {
        // The window system learns what lies under the pointer as it hovers, then the press acts.
        QMouseEvent hover(QEvent::MouseMove, QPointF(corner), sub->mapToGlobal(QPointF(corner)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(sub, &hover);
        QTest::mousePress(sub, Qt::LeftButton, Qt::NoModifier, corner);
        QMouseEvent move(QEvent::MouseMove, QPointF(corner + QPoint(40, 40)), sub->mapToGlobal(QPointF(corner + QPoint(40, 40))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sub, &move);
        QTest::mouseRelease(sub, Qt::LeftButton, Qt::NoModifier, corner + QPoint(40, 40));
    };
    drag();
    EXPECT_EQ(Geometry(frame), before);
    // A frame free to be sized is sized by the same drag.
    frame->Layout().cSizingRule = 3;
    drag();
    EXPECT_NE(Geometry(frame).size(), before.size());
    EXPECT_EQ(frame->HitTestRules(mdichild::HTCLIENT, true, true), mdichild::HTCAPTION);
}

TEST_F(ChildFrameTest, HigherZOrderLevelsStayAboveAFrameBroughtForward) {
    CMDIChild* high = MakeFrame(WT_MBP);
    CMDIChild* low = MakeFrame(WT_SNAP_QUOTE);
    ASSERT_NE(high, nullptr);
    ASSERT_NE(low, nullptr);
    high->Layout().cZOrderLevel = 50;
    low->Layout().cZOrderLevel = 20;
    gApp.InsertWindowZOrder(high, 50);
    gApp.InsertWindowZOrder(low, 20);
    low->ShowChild(1);
    const QList<QMdiSubWindow*> order = main->MdiArea()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(order.size(), 2);
    EXPECT_EQ(order.back(), high->SubWindow());
}

}  // namespace
