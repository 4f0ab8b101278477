// The window operations that windows ask of the helper object and the session: the frame's bands,
// the logon window's place, control chores, notifications and the frame layout helper's moves.
#include <QGraphicsOpacityEffect>

#include <atomic>
#include <thread>

#include "calculators/optionchain.h"
#include "platform/sound.h"
#include "platform/sysmetrics.h"
#include "winbase/position.h"
#include "tests/shell/shell_fixture.h"

using namespace shelltest;

namespace {

class WindowOpsTest : public ShellFixture {
protected:
    // A visible frame of a type, at x, y with size cx x cy in the MDI area, its view a stand-in.
    CMDIChild* Frame(int type, int x, int y, int cx, int cy, bool visible = true) {
        const std::string name = "COps" + std::to_string(type);
        StandIn(name, type);
        auto* context = new ChildCreateContext();
        // The last entry of the fixture's list is the class StandIn has just registered, so this
        // has to follow that call directly.
        context->pszViewClass = registered.back().c_str();
        context->nWindowType = type;
        context->x = x;
        context->y = y;
        context->cx = cx;
        context->cy = cy;
        context->style = WS_CHILD | (visible ? WS_VISIBLE : 0);
        return CreateMDIChildFrame(context);
    }
};

TEST_F(WindowOpsTest, TheWorkAreaLiesBetweenTheTickersAndTheMessageWindow) {
    RECT client{};
    main->GetClientRect(&client);
    ASSERT_NE(Frame(WT_FO_TICKER, 0, 0, 300, 23), nullptr);
    ASSERT_NE(Frame(WT_CM_TICKER, 0, 23, 300, 23, false), nullptr);  // hidden: takes no room
    ASSERT_NE(Frame(WT_MESSAGE_WINDOW, 0, 400, 300, 36, false), nullptr);  // counted, shown or not
    RECT area{};
    ASSERT_EQ(gApp.GetWorkArea(&area), 1);
    // Two tickers exist but only the shown one counts, so the top moves by 23 and not by 46. The
    // bottom gives up 36 although the message window is hidden: a client area from 0 to 700 would
    // leave 23 to 664.
    EXPECT_EQ(area.top, client.top + 23);
    EXPECT_EQ(area.bottom, client.bottom - 36);
    EXPECT_EQ(area.left, client.left);
    EXPECT_EQ(area.right, client.right);
    // Without a main frame there is none.
    CWnd* keep = gApp.m_pMainFrame;
    gApp.m_pMainFrame = nullptr;
    EXPECT_EQ(gApp.GetWorkArea(&area), 0);
    gApp.m_pMainFrame = keep;
}

TEST_F(WindowOpsTest, BarsAndPlacesAboveAWindow) {
    // No toolbar yet: the menu and caption heights and 1.
    EXPECT_EQ(gApp.GetToolbarHeight(), 0);
    EXPECT_EQ(CUtility::GetTopBarsHeight(), gApp.GetMenuHeight() + GetSystemMetrics(SM_CYCAPTION) + 1);
    CMDIChild* frame = Frame(WT_MBP, 10, 300, 200, 100);
    ASSERT_NE(frame, nullptr);
    RECT f{};
    frame->GetWindowRect(&f);
    // The vertical position given is irrelevant: the height of 40 is kept and the bottom edge is
    // laid on the frame's top, so a frame at 300 would give 260 to 300.
    RECT r{5, 1000, 55, 1040};
    CUtility::PlaceRectAboveWindow(WT_MBP, &r);
    EXPECT_EQ(r.bottom, f.top);
    EXPECT_EQ(r.bottom - r.top, 40);
    EXPECT_EQ(r.left, 5);
}

TEST_F(WindowOpsTest, TheLogonWindowComesBackOverTheMainFrame) {
    // Created hidden and only 100 by 100, so both the showing and the resizing must come from the
    // call.
    CMDIChild* logon = Frame(WT_LOGON, 50, 50, 100, 100, false);
    ASSERT_NE(logon, nullptr);
    CUtility::ShowLogonWindow();
    EXPECT_TRUE(logon->IsWindowVisible());
    RECT l{};
    RECT m{};
    logon->GetWindowRect(&l);
    main->GetWindowRect(&m);
    EXPECT_EQ(l.right - l.left, m.right - m.left);
    EXPECT_EQ(l.bottom - l.top, m.bottom - m.top);
}

TEST_F(WindowOpsTest, TheOptionChainIsMadeHiddenAndFreeOnce) {
    COptionChain::Register();
    registered.push_back("COptionChain");
    CUtility::EnsureOptionChainWindow();
    ASSERT_EQ(gApp.GetWindowCount(WT_OPTION_CHAIN), 1);
    // The cast gives null for a view of another class, so it also proves that the real option
    // chain was created.
    auto* view = dynamic_cast<COptionChain*>(gApp.GetWindow(WT_OPTION_CHAIN, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->GetFrame()->IsWindowVisible());
    EXPECT_EQ(gApp.IsWindowFree(WT_OPTION_CHAIN, 0), 1);
    // The second call finds the window already there and must not add another.
    CUtility::EnsureOptionChainWindow();
    EXPECT_EQ(gApp.GetWindowCount(WT_OPTION_CHAIN), 1);
}

TEST_F(WindowOpsTest, ControlChores) {
    CMDIChild* frame = Frame(WT_MBP, 0, 0, 400, 300);
    CMDIChildView* view = frame->GetView();
    std::vector<std::unique_ptr<CButton>> buttons;
    for (int id = 10; id <= 12; ++id) {
        buttons.push_back(std::make_unique<CButton>());
        ASSERT_TRUE(buttons.back()->Create("b", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, view, id));
    }
    // Both ends of the id range are included: 10 and 11 are disabled and 12 stays enabled. The
    // value returned is the id after the range.
    EXPECT_EQ(CUtility::EnableControls(view, 10, 11, FALSE), 12);
    EXPECT_FALSE(buttons[0]->IsWindowEnabled());
    EXPECT_FALSE(buttons[1]->IsWindowEnabled());
    EXPECT_TRUE(buttons[2]->IsWindowEnabled());

    // Item data: only the helper's blocks of the size asked for are freed.
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 300, 200}, view, 20));
    list.InsertColumn(0, "Symbol", LVCFMT_LEFT, 80);
    list.InsertColumn(1, "Qty", LVCFMT_RIGHT, 50);
    const char* rows[][2] = {{"NIVRA", "50"}, {"BANKNIVRA", "7"}, {"AB", "1250"}};
    for (int r = 0; r < 3; ++r) {
        list.InsertItem(r, rows[r][0]);
        list.SetItemText(r, 1, rows[r][1]);
    }
    // Two sizes, so that the two freeing calls can be told apart: the first takes the 8-byte block
    // only, the second the 12-byte one as well.
    const LPARAM eight = CUtility::AllocListItemData(8);
    const LPARAM twelve = CUtility::AllocListItemData(12);
    list.SetItemData(0, static_cast<DWORD_PTR>(eight));
    list.SetItemData(1, static_cast<DWORD_PTR>(twelve));
    list.SetItemData(2, 12345);  // not a block of the helper: left alone
    CUtility::FreeListItemData(20, view);
    // The item data is set to 0 along with the freeing, so the row keeps no pointer to a freed
    // block.
    EXPECT_EQ(list.GetItemData(0), 0u);
    EXPECT_EQ(list.GetItemData(1), static_cast<DWORD_PTR>(twelve));
    EXPECT_EQ(list.GetItemData(2), 12345u);
    CUtility::FreeListItemBlocks(20, view);
    EXPECT_EQ(list.GetItemData(1), 0u);

    // Lines of the list: header centred, each row once even when asked for one row too many.
    EXPECT_EQ(CUtility::GetMaxColumnTextLength(&list, 0), 9);
    std::vector<std::string> lines{"old"};
    CUtility::LIST_PRINT_REQUEST request;
    request.list = &list;
    request.lines = &lines;
    // The rows are 0 to 2 and the columns 0 and 1, so both limits lie past the end; the output
    // stops at what exists.
    request.lastRow = 3;
    request.lastColumn = 5;
    request.header = TRUE;
    request.clear = TRUE;
    request.separator = "|";
    request.align = TRUE;
    ASSERT_EQ(CUtility::PrintListControl(request), 1);
    // The columns are 9 and 4 wide, after "BANKNIVRA" and "1250". "Symbol" has 3 spaces to spare,
    // 1 before and 2 after it; "Qty" has 1, which goes after it. The rows follow their column's
    // own alignment, so 50 becomes "  50". The old line is gone because clear was set.
    const std::vector<std::string> expected = {" Symbol  |Qty ", "NIVRA    |  50", "BANKNIVRA|   7", "AB       |1250"};
    EXPECT_EQ(lines, expected);
    // A row before the first is refused with 0, whereas a last row past the end is merely cut
    // back.
    request.firstRow = -1;
    EXPECT_EQ(CUtility::PrintListControl(request), 0);
}

TEST_F(WindowOpsTest, NotificationsCarryTheSendersHandle) {
    CMDIChild* frame = Frame(WT_MBP, 0, 0, 300, 100);
    CMDIChildView* view = frame->GetView();
    // No active view without a focus list.
    EXPECT_EQ(CUtility::NotifyActiveView(34, 0), nullptr);
    // The logon switches the focus tracking on; the frame shown then heads the focus list.
    main->SendMessage(WM_LOGON_COMPLETE, 1, 0);
    frame->SetDefaultFocusOnShow(1);
    frame->ShowChild(1);
    EXPECT_EQ(CUtility::NotifyActiveView(34, 0), view);
    // The grid's Escape notification hides the view as the key would.
    CUtility::SendGridNotify(view, reinterpret_cast<LPARAM>(main->GetSafeHwnd()));
    EXPECT_FALSE(frame->IsWindowVisible());
}

TEST_F(WindowOpsTest, TransparencyBeepAndVisibilityFromAnyThread) {
    CMDIChild* frame = Frame(WT_MBP, 0, 0, 300, 100);
    CUtility::SetWindowTransparency(frame, 0x180);  // the low 8 bits count
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(frame->GetSafeWidget()->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // 0x180 keeps 0x80 in its low 8 bits, which is 128 of 255 or about 0.50.
    EXPECT_NEAR(effect->opacity(), 128.0 / 255.0, 0.01);
    EXPECT_TRUE(frame->GetExStyle() & WS_EX_LAYERED);

    std::vector<UINT> beeps;
    platform::SetSoundHook([&](const platform::SoundRecord& r) {
        beeps.push_back(r.beepType);
        return TRUE;
    });
    CUtility::Beep();
    // Removed before the assertion below, which would leave the test at once on failure and keep a
    // hook that refers to the local list.
    platform::SetSoundHook(nullptr);
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0], 0xFFFFFFFFu);

    EXPECT_EQ(CUtility::IsWindowHandleVisible(frame->GetSafeHwnd()), 1);
    EXPECT_EQ(CUtility::IsWindowHandleVisible(nullptr), 0);
    // The start value -1 means no answer yet, as the call itself answers 0 or 1.
    std::atomic<int> seen{-1};
    std::thread other([&] { seen = CUtility::IsWindowHandleVisible(frame->GetSafeHwnd()); });
    // Waits for the answer before joining: a join at this point would block the thread that owns
    // the windows, and a query needing that thread could not finish.
    EXPECT_TRUE(WaitFor([&] { return seen.load() != -1; }));
    other.join();
    EXPECT_EQ(seen.load(), 1);
    frame->ShowWindow(SW_HIDE);
    EXPECT_EQ(CUtility::IsWindowHandleVisible(frame->GetSafeHwnd()), 0);
}

TEST_F(WindowOpsTest, TheLayoutHelperPlacesTickersAndTheMessageWindow) {
    CMDIChild* co = Frame(WT_FO_TICKER, 5, 200, 100, 40);
    CMDIChild* cm = Frame(WT_CM_TICKER, 5, 300, 100, 40);
    CMDIChild* message = Frame(WT_MESSAGE_WINDOW, 5, 100, 100, 40);
    ASSERT_TRUE(co && cm && message);
    const RECT client = GetMainClientRect();
    CPosition position;
    position.Arrange(WT_FO_TICKER);
    position.Arrange(WT_CM_TICKER);
    // QRect takes a width and a height where RECT takes edges: the last 23 is the height of the
    // band, the 23 in the next line also the position below the first ticker.
    EXPECT_EQ(Geometry(co), QRect(client.left, 0, client.right, 23));
    EXPECT_EQ(Geometry(cm), QRect(client.left, 23, client.right, 23));
    // The height comes from the session's layout entry and not from the frame, which was created
    // 40 high, so it must be set before Arrange.
    gApp.SetWindowLayoutHeight(WT_MESSAGE_WINDOW, 0, 36);
    position.Arrange(WT_MESSAGE_WINDOW);
    EXPECT_EQ(Geometry(message), QRect(client.left, client.bottom - 36, client.right, 36));
    // A hidden ticker stays where it is; another type does nothing.
    co->ShowWindow(SW_HIDE);
    // With the other ticker hidden its band is free, and this one moves up from 23 to 0.
    position.Arrange(WT_CM_TICKER);
    EXPECT_EQ(Geometry(cm).top(), 0);
    const QRect before = Geometry(co);
    position.Arrange(WT_FO_TICKER);
    position.Arrange(WT_MBP);
    EXPECT_EQ(Geometry(co), before);
}

TEST_F(WindowOpsTest, TheFullMessageWindowIsLaidOutOnlyWhileHidden) {
    CMDIChild* ticker = Frame(WT_FO_TICKER, 0, 0, 100, 23);
    CMDIChild* full = Frame(WT_FULL_MESSAGE, 0, 0, 100, 100, false);
    ASSERT_TRUE(ticker && full);
    CPosition().Arrange(WT_FULL_MESSAGE);
    // The expected place is computed from the real screen and caption sizes, so the test holds on
    // a screen of any height. The arguments describe this setup: no toolbar, the menu only if
    // shown, one visible ticker.
    const CPosition::FULL_MESSAGE_PLACE place =
        CPosition::PlaceFullMessage(GetSystemMetrics(SM_CYSCREEN), GetSystemMetrics(SM_CYCAPTION), 0,
                                    gApp.m_bMenuShown ? GetSystemMetrics(SM_CYMENU) : 0, 1, GetMainClientRect());
    EXPECT_EQ(gApp.m_nFullMessageRows, place.rows);
    EXPECT_EQ(Geometry(full).top(), 23);
    EXPECT_EQ(Geometry(full).height(), place.frame.bottom - place.frame.top);
    full->ShowWindow(SW_SHOW);
    // A size the layout would not choose; it has to survive the second Arrange, which leaves a
    // shown window alone.
    full->MoveWindow(0, 0, 50, 50);
    CPosition().Arrange(WT_FULL_MESSAGE);
    EXPECT_EQ(Geometry(full), QRect(0, 0, 50, 50));
}

}  // namespace
