// The message windows behind the real message path, fed by the test host: the message server
// view with its online filters, the thread handler on thread 3 and the interactive channel. Host
// texts split between the two panes by the kind-1 filter, and the message-area download, whose
// end reloads both panes from the store.
#include <QThread>

#include "ldb/rdmdb.h"
#include "net/msgserverth.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "testhost/testhost.h"
#include "tests/common/message_store.h"
#include "tests/common/quiet_othost_helper.h"
#include "tests/messages/messages_fixture.h"

using namespace messagestest;
using testhost::Bytes;

namespace {

Bytes Text(const std::string& category, const std::string& text) {
    return testhost::BuildGeneralMessage(category, "     ", 0, text);
}

class MessageRoutingTest : public MessagesFixture {
protected:
    void SetUp() override {
        MessagesFixture::SetUp();
        GetNetEnvironment().Reset();
        OTHostHelperSlot() = &helper;
        store = new CMessageStoreDb;
        gApp.m_pDB = store;
        CMarketSession& session = gApp.m_MarketSession[1];
        session.m_bActive.Store(1);
        session.m_nMessageStreams = 1;
        session.m_bDownloadComplete.Store(1);
        gApp.m_nMessageDownload = 0;
        gApp.m_bIndividualDbOpen[3][1] = 1;
        gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), nullptr);
        CAppSession::InstallThreadDatabaseCommands();
        CMsgServerTH::InstallFactory();

        ASSERT_TRUE(host.Start({})) << host.Error();
        CNetEnvironment& env = GetNetEnvironment();
        env.SetSetting(1, 0, "InteractiveProtocol", "TCP");
        env.SetSetting(1, 0, "Interactive IP Address", "127.0.0.1");
        env.SetSetting(1, 0, "Interactive TCP Port", std::to_string(host.Port()));
        env.SetSetting(1, 0, "LocalIPAddress", "127.0.0.1");
        channelThread = std::make_unique<CZPlusThread>(2);
        ASSERT_TRUE(channelThread->Start());
        ASSERT_EQ(channelThread->CreateInteractiveWindows(), 1);
        handlerThread = std::make_unique<CZPlusThread>(3);
        ASSERT_TRUE(handlerThread->Start());

        MakeMessageWindow();
        MakeMessageServer();
        ASSERT_NE(gApp.GetWindowHandle(WT_MESSAGE_SERVER_THREAD_HANDLER, 0), nullptr);
        for (CMessageWindow* p : pane) MakeTall(p);
        // The user shows orders and trades in the second pane.
        for (const char* category : {"ORD", "TRD"}) Filter(1)->SetFlag(1, Filter(1)->FindCategory(1, category), 1);
        Connect();
    }
    // The channel connects with its first request.
    void Connect() {
        Bytes m = testhost::BuildHostMessage(2000, 100);
        CUtility::SwapHeader(m.data());
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(1), WM_SEND_TO_HOST, 0, m.data(), 100));
        ASSERT_TRUE(WaitFor([&] { return host.Received().size() >= 1; }));
    }
    void TearDown() override {
        if (channelThread) shelltest::ShellFixture::StopWorker(channelThread.get());
        if (handlerThread) shelltest::ShellFixture::StopWorker(handlerThread.get());
        channelThread.reset();
        handlerThread.reset();
        host.Stop();
        CThreadWnd::ClearRegistrations();
        OTHostHelperSlot() = nullptr;
        GetNetEnvironment().Reset();
        gApp.m_bDownloadRunning = 0;
        MessagesFixture::TearDown();  // the session deletes the store
    }
    static bool Shows(const CMessageWindow* view, const std::string& text) {
        for (const std::string& line : view->GetShownLines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    static bool RowShows(const CMessageWindow* view, int row, const std::string& text) {
        return view->GetGrid()->GetItemText(row, 0).find(text) != std::string::npos;
    }

    CQuietOTHostHelper helper;
    CMessageStoreDb* store = nullptr;
    testhost::CTestHost host;
    std::unique_ptr<CZPlusThread> channelThread;
    std::unique_ptr<CZPlusThread> handlerThread;
};

}  // namespace

TEST_F(MessageRoutingTest, SystemTextsAndRejectedCategoriesGoToTheFirstPaneAcceptedOnesToTheSecond) {
    ASSERT_TRUE(host.SendHostMessage(Text("SYS", "market opens at nine")));
    ASSERT_TRUE(host.SendHostMessage(Text("ORD", "order book notice")));
    ASSERT_TRUE(host.SendHostMessage(Text("OTH", "other notice")));
    ASSERT_TRUE(host.SendHostMessage(Text("TRD", "trade notice")));
    ASSERT_TRUE(WaitFor([&] { return pane[0]->GetCount() + pane[1]->GetCount() == 4; }));
    EXPECT_EQ(pane[0]->GetCount(), 2);
    EXPECT_TRUE(Shows(pane[0], "market opens at nine"));
    EXPECT_TRUE(Shows(pane[0], "other notice"));
    EXPECT_EQ(pane[1]->GetCount(), 2);
    EXPECT_TRUE(RowShows(pane[1], 10, "order book notice"));
    EXPECT_TRUE(RowShows(pane[1], 11, "trade notice"));

    // "SYS" goes to the first pane even when the filter would let it through.
    Filter(1)->SetFlag(1, 0, 1);
    ASSERT_TRUE(host.SendHostMessage(Text("SYS", "still the first pane")));
    ASSERT_TRUE(WaitFor([&] { return pane[0]->GetCount() == 3; }));
    EXPECT_TRUE(RowShows(pane[0], 11, "still the first pane"));
    EXPECT_EQ(pane[1]->GetCount(), 2);
}

TEST_F(MessageRoutingTest, TheDownloadOnlyAppendsAndItsEndReloadsBothPanesFromTheStore) {
    pane[0]->LoadRing({"an earlier line"}, 1);
    pane[0]->RefreshMessageGrid(1);
    host.StoreAreaMessage(1, Text("ORD", "downloaded order"));
    host.StoreAreaMessage(1, Text("OTH", "downloaded other"));
    host.StoreAreaMessage(1, Text("TRD", "downloaded trade"));
    gApp.m_MarketSession[1].m_nStartSequence = 0;

    // While the download runs the grid shows its notice and none of the downloaded texts.
    SendMessage(gApp.GetWindowHandle(WT_MESSAGE_SERVER, 0), WM_OPEN_WINDOW, 0, 0);
    ASSERT_EQ(gApp.m_bDownloadRunning.load(), 1);
    EXPECT_EQ(Rows(pane[1])[0], "CO - Message Area Download In Progress");
    std::vector<std::vector<std::string>> seenDuringDownload;
    ASSERT_TRUE(WaitFor([&] {
        if (gApp.m_bDownloadRunning) seenDuringDownload.push_back(Rows(pane[1]));
        return store->Count() == 3 && !gApp.m_bDownloadRunning;
    }));
    for (const auto& rows : seenDuringDownload) {
        for (const std::string& row : rows) EXPECT_EQ(row.find("downloaded"), std::string::npos) << row;
    }

    // The end: both rings from the store, split by the filter, and shown.
    EXPECT_EQ(pane[1]->GetCount(), 2);
    EXPECT_TRUE(RowShows(pane[1], 10, "downloaded order"));
    EXPECT_TRUE(RowShows(pane[1], 11, "downloaded trade"));
    EXPECT_EQ(pane[0]->GetCount(), 1);
    EXPECT_TRUE(RowShows(pane[0], 11, "downloaded other"));
    EXPECT_FALSE(Shows(pane[0], "an earlier line"));
    EXPECT_EQ(pane[0]->GetGrid()->GetItemText(0, 0), "");
    EXPECT_EQ(pane[1]->GetGrid()->GetItemText(0, 0), "");
}

// A message that comes live right behind the download's end is stored by thread 3 before the
// user-interface thread reloads the panes for the end: the reload shows the store as it was at
// the end, and the message its own post adds, once.
TEST_F(MessageRoutingTest, AMessageRightBehindTheDownloadsEndIsShownOnce) {
    host.StoreAreaMessage(1, Text("ORD", "downloaded order"));
    gApp.m_MarketSession[1].m_nStartSequence = 0;
    host.HoldDownloads(testhost::DownloadHold::End);
    SendMessage(gApp.GetWindowHandle(WT_MESSAGE_SERVER, 0), WM_OPEN_WINDOW, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return host.HeldDownloads() == 1 && store->Count() == 1; }));
    platform::PumpMessages();
    ASSERT_EQ(gApp.m_bDownloadRunning.load(), 1);
    // The end and the live message leave together; thread 3 stores the message while this thread
    // has not yet taken the end's post.
    ASSERT_EQ(host.ReleaseDownloads(), 1);
    ASSERT_TRUE(host.SendHostMessage(Text("ORD", "live order")));
    for (int i = 0; i < 500 && store->Count() < 2; ++i) QThread::msleep(10);
    ASSERT_EQ(store->Count(), 2u);
    ASSERT_TRUE(WaitFor([&] { return !gApp.m_bDownloadRunning && Shows(pane[1], "live order"); }));
    Settle(100);
    int live = 0;
    for (int back = 0; back < pane[1]->GetCount(); ++back)
        live += pane[1]->GetRingLine(((pane[1]->GetHead() - 1 - back) % CMessageWindow::kRingLines +
                                      CMessageWindow::kRingLines) % CMessageWindow::kRingLines)
                    .find("live order") != std::string::npos;
    EXPECT_EQ(live, 1);
    EXPECT_EQ(pane[1]->GetCount(), 2);
    EXPECT_TRUE(Shows(pane[1], "downloaded order"));
}
