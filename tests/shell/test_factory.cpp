// The window factory making frames: where they lie and how, refusals, worker-thread views, the
// market watch's panes and the message window's numbered panes.
#include "net/messageserver.h"
#include "messages/messageserverview.h"
#include "tests/shell/shell_fixture.h"

using namespace shelltest;

namespace {

class FactoryTest : public ShellFixture {};

TEST_F(FactoryTest, FramesLieWhereTheTableSaysWithTheirStyleAndBackground) {
    StandIn("CMBP", WT_MBP);
    StandIn("CReportWnd", WT_REPORT);
    StandIn("CTradeWindow", WT_TRADE_WINDOW);
    const FACTORY_METRICS m = CAppFactory::CurrentMetrics();
    CAppFactory factory;

    CMDIChild* mbp = factory.CreateMBP(1);
    ASSERT_NE(mbp, nullptr);
    EXPECT_EQ(Geometry(mbp), QRect(0, 150, m.sw - 410, 203));
    EXPECT_TRUE(mbp->IsWindowVisible());
    EXPECT_EQ(mbp->GetStyle() & 0xFFFF0000u, m.newPlatform ? 0x50000000u : 0x50040000u);
    ASSERT_NE(mbp->GetView(), nullptr);
    EXPECT_EQ(gApp.GetWindow(WT_MBP, 0), mbp->GetView());
    EXPECT_EQ(mbp->GetView()->GetSafeWidget()->palette().color(QPalette::Window), QColor(100, 150, 0));
    EXPECT_EQ(gApp.GetWindowListed(WT_MBP, 0), 1);

    // A hidden helper window: hidden and left out of colours and themes.
    CMDIChild* report = factory.CreateReportWnd(1);
    ASSERT_NE(report, nullptr);
    EXPECT_FALSE(report->IsWindowVisible());
    EXPECT_EQ(gApp.GetWindowListed(WT_REPORT, 0), 0);
    EXPECT_EQ(Geometry(report), QRect(0, 355, m.sw, 158));

    // The trade window's brush is hollow: its view paints no background.
    CMDIChild* trade = factory.CreateTradeWindow(1);
    ASSERT_NE(trade, nullptr);
    EXPECT_FALSE(trade->GetView()->GetSafeWidget()->autoFillBackground());
    // A switch of 0 makes nothing.
    EXPECT_EQ(factory.CreateMBP(0), nullptr);
    EXPECT_EQ(gApp.GetWindowCount(WT_MBP), 1);
}

TEST_F(FactoryTest, ATypeWithoutItsClassIsRefusedWithAMessage) {
    CAppFactory factory;
    EXPECT_EQ(factory.CreateOrderWindow(1), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], CAppFactory::UnavailableText(WT_ORDER_WINDOW));
    EXPECT_EQ(gApp.GetWindowCount(WT_ORDER_WINDOW), 0);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 0);
}

TEST_F(FactoryTest, AFullTypeIsNeverAppendedTo) {
    StandIn("CMBP", WT_MBP);
    CAppFactory factory;
    ASSERT_NE(factory.CreateMBP(1), nullptr);
    ASSERT_NE(factory.CreateMBP(1), nullptr);
    // Two market-by-price windows are all the table holds.
    EXPECT_EQ(factory.CreateMBP(1), nullptr);
    EXPECT_EQ(gApp.GetWindowCount(WT_MBP), 2);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 2);
}

TEST_F(FactoryTest, TheLogonWindowCoversTheClientAndIsMadeOnce) {
    StandIn("CLogon", WT_LOGON);
    CAppFactory factory;
    CMDIChild* logon = factory.CreateLogon(1);
    ASSERT_NE(logon, nullptr);
    const RECT client = GetMainClientRect();
    EXPECT_EQ(Geometry(logon), QRect(client.left, client.top, client.right, client.bottom));
    // The view lies one pixel beyond the frame's client on every side, without its border.
    CMDIChildView* view = logon->GetView();
    EXPECT_EQ(view->GetStyle() & WS_BORDER, 0u);
    EXPECT_EQ(view->GetSafeWidget()->geometry().topLeft(), QPoint(-1, -1));
    EXPECT_EQ(factory.CreateLogon(1), nullptr);
    EXPECT_EQ(gApp.GetWindowCount(WT_LOGON), 1);
}

TEST_F(FactoryTest, TheInquiryStoreIsMadeOnWorkerThreadFour) {
    StartWorker(4);
    CAppFactory factory;
    CMDIChild* frame = factory.CreateInqDBHandler(1);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsWindowVisible());
    const HWND store = gApp.GetWindowHandle(WT_INQUIRY_DB_HANDLER, 0);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(frame->GetWorkerView(), store);
    EXPECT_EQ(GetWindowThreadProcessId(store), threads[0]->ThreadId());
    EXPECT_EQ(gApp.GetWindowListed(WT_INQUIRY_DB_HANDLER, 0), 0);
    // The store outlives its frame: it belongs to its thread.
    frame->DestroyWindow();
    EXPECT_TRUE(IsWindow(store));
    EXPECT_EQ(gApp.GetWindowCount(WT_INQUIRY_DB_HANDLER), 1);
}

TEST_F(FactoryTest, TheMessageServerIsAHiddenUnlistedViewThatStartsTheDownloadWhenOpened) {
    CAppFactory factory;
    CMDIChild* frame = factory.CreateMessageServer(1);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsWindowVisible());
    auto* view = dynamic_cast<CMessageServerView*>(gApp.GetWindow(WT_MESSAGE_SERVER, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame->GetView(), view);
    EXPECT_EQ(gApp.GetWindowListed(WT_MESSAGE_SERVER, 0), 0);
    // The thread handler of thread 3 takes this processor.
    ASSERT_NE(view->Server().GetProcessor(1), nullptr);
    EXPECT_EQ(CMessageServer::GetPublishedProcessor().get(), view->Server().GetProcessor(1));

    // What the main frame posts when the logon has ended starts the message download.
    gApp.m_nMarket = 1;
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(1);
    gApp.m_bDownloadRunning = 0;
    ASSERT_TRUE(::PostMessage(gApp.GetWindowHandle(WT_MESSAGE_SERVER, 0), WM_OPEN_WINDOW, 0, 0));
    EXPECT_TRUE(WaitFor([] { return gApp.m_bDownloadRunning == 1; }));
    EXPECT_EQ(gApp.m_MarketSession[1].m_bDownloadComplete.Load(), 0);

    frame->DestroyWindow();
    Settle();
    EXPECT_EQ(CMessageServer::GetPublishedProcessor(), nullptr);
}

TEST_F(FactoryTest, AWorkerThatMakesNoViewGivesNoFrame) {
    // Thread 4 is not running: the inquiry store cannot be made, and nothing is left behind.
    CAppFactory factory;
    EXPECT_EQ(factory.CreateInqDBHandler(1), nullptr);
    EXPECT_EQ(gApp.GetWindowCount(WT_INQUIRY_DB_HANDLER), 0);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 0);
}

class MarketWatchTest : public FactoryTest {
protected:
    void SetUp() override {
        FactoryTest::SetUp();
        StandIn("CMarketWatch", WT_MARKET_WATCH);
        StartWorker(4);
        StartWorker(5);
        CThreadWnd::RegisterHandlerFactory(WT_MARKET_WATCH_THREAD_HANDLER, [] { return new CWnd(); });
        for (int i = 0; i < 3; ++i) gApp.m_MarketWatchList[static_cast<size_t>(i)] = {i + 1, 0};
    }
};

TEST_F(MarketWatchTest, ThreeSavedPagesGiveOneFrameWithThreeTabs) {
    StandInHandler("CMktWatchDBHandler", WT_MARKET_WATCH_DB_HANDLER);
    CMDIChild* frame = CAppFactory().CreateMarketWatch(1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTabCount(), 3);
    EXPECT_TRUE(frame->AreTabsVisible());
    EXPECT_EQ(gApp.GetWindowCount(WT_MARKET_WATCH), 3);
    for (int i = 0; i < 3; ++i) {
        auto* view = dynamic_cast<CStandInView*>(gApp.GetWindow(WT_MARKET_WATCH, i));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetFrame(), frame);
        EXPECT_EQ(view->frameStates, 1) << i;
        EXPECT_EQ(frame->GetTabView(i), view);
    }
    // The frame's own scroll bar lies beside the tabs; the store and the handler came first, once.
    ASSERT_NE(frame->GetScrollBar(), nullptr);
    EXPECT_TRUE(frame->GetScrollBar()->IsWindowVisible());
    EXPECT_EQ(gApp.GetWindowCount(WT_MARKET_WATCH_DB_HANDLER), 1);
    EXPECT_EQ(gApp.GetWindowCount(WT_MARKET_WATCH_THREAD_HANDLER), 1);
    const HWND store = gApp.GetWindowHandle(WT_MARKET_WATCH_DB_HANDLER, 0);
    EXPECT_EQ(GetWindowThreadProcessId(store), threads[0]->ThreadId());
}

TEST_F(MarketWatchTest, WithoutItsStoreThereIsNoMarketWatch) {
    EXPECT_EQ(CAppFactory().CreateMarketWatch(1), nullptr);
    EXPECT_EQ(gApp.GetWindowCount(WT_MARKET_WATCH), 0);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 0);
}

TEST_F(FactoryTest, TheMessageWindowGetsTwoNumberedPanesThirtySixHigh) {
    StandIn("CMessageWindow", WT_MESSAGE_WINDOW);
    CMDIChild* frame = CAppFactory().CreateMessageWindow(1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTabCount(), 2);
    EXPECT_EQ(frame->GetTabView(0)->GetTitle(), "1");
    EXPECT_EQ(frame->GetTabView(1)->GetTitle(), "2");
    EXPECT_EQ(gApp.GetWindowLayoutHeight(WT_MESSAGE_WINDOW, 0), 36);
    EXPECT_EQ(gApp.GetWindowCount(WT_MESSAGE_WINDOW), 2);
    // The numbered strip stands at the right edge, 38 wide beside a client this low.
    QWidget* tabs = frame->GetTabControl()->GetSafeWidget();
    EXPECT_EQ(tabs->width(), 38);
    EXPECT_EQ(tabs->geometry().right() + 1, frame->ClientWidget()->width());
    // Panes cannot be numbered afterwards.
    EXPECT_EQ(frame->SetNumberedTabs(0), 1);
    EXPECT_EQ(frame->SetNumberedTabs(0), 1);
}

}  // namespace
