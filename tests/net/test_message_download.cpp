// The message server and its thread handler against the test host: the message-area download
// stream by stream, answers for a market whose database is closed on thread 3, and texts the
// terminal raises.
#include <gtest/gtest.h>

#include <QThread>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "session/config.h"
#include "core/wire.h"
#include "ldb/rdmdb.h"
#include "net/messageserver.h"
#include "net/msgserverth.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/networkwindow.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "resources/resources.h"
#include "session/windowtypes.h"
#include "tests/common/message_store.h"
#include "tests/common/quiet_othost_helper.h"
#include "tests/common/recording_wnd.h"
#include "tests/common/settings_fixture.h"
#include "tests/net/net_fixture.h"

using namespace nettest;

namespace {

// A message window: keeps the texts sent to it and what the server reloads into it.
class CMessagePane : public CRecordingWnd, public IMessageAreaView {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_MESSAGE_TEXT) {
            texts.emplace_back(reinterpret_cast<const char*>(lParam));
            lineCounts.push_back(static_cast<int>(wParam & 0xFFFF));
            return 0;
        }
        return CRecordingWnd::WindowProc(msg, wParam, lParam);
    }
    void ReloadLines(const std::vector<std::string>& lines, int) override { reloaded = lines; }
    void ShowDownloadNotice(const std::string& text, bool) override { notices.push_back(text); }
    std::vector<std::string> texts;
    std::vector<int> lineCounts;
    std::vector<std::string> reloaded;
    std::vector<std::string> notices;
};

// Order confirmations the interface saw, on thread 3 (read by the test after waiting).
std::atomic<int> gConfirmations{0};
class CCountingConfirmations : public CQuietOTHostHelper {
public:
    void On2073OrderConfirmed(uint8_t*, MESSAGE_AREA_RECORD* rec, int line) override {
        ++gConfirmations;
        AppendLine(rec, line, "ORDER CONFIRMED");
    }
};

// An exchange text as the host keeps it in its message area.
Bytes ExchangeText(const std::string& text) {
    return testhost::BuildGeneralMessage("EXC", "     ", 0, text);
}

class MessageDownload : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        resources::Install();
        GetNetEnvironment().Reset();
        gConfirmations = 0;
        OTHostHelperSlot() = &helper;
        db = new CMessageStoreDb;
        gApp.m_pDB = db;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
        CMarketSession& session = gApp.m_MarketSession[1];
        session.m_nUserId = 25;
        session.m_bActive.Store(1);
        session.m_nMessageStreams = 3;
        gApp.m_nMarket = 1;
        gApp.m_nMessageDownload = 1;
        gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), nullptr);
        CAppSession::InstallThreadDatabaseCommands();
        CMsgServerTH::InstallFactory();
    }
    void StartTerminal() {
        ASSERT_TRUE(host.Start({})) << host.Error();
        CNetEnvironment& env = GetNetEnvironment();
        env.SetSetting(1, 0, "InteractiveProtocol", "TCP");
        env.SetSetting(1, 0, "Interactive IP Address", "127.0.0.1");
        env.SetSetting(1, 0, "Interactive TCP Port", std::to_string(host.Port()));
        env.SetSetting(1, 0, "LocalIPAddress", "127.0.0.1");
        frame = std::make_unique<CRecordingWnd>();
        gApp.RegisterWindow(kWtMainFrame, frame.get());
        for (int slot = 0; slot < 2; ++slot) {
            panes[slot] = std::make_unique<CMessagePane>();
            ASSERT_EQ(gApp.RegisterWindow(WT_MESSAGE_WINDOW, panes[slot].get()), slot);
        }
        server = std::make_unique<CMessageServer>();
        server->CreateHidden("Message Server");
        ASSERT_GE(gApp.RegisterWindow(WT_MESSAGE_SERVER, server.get()), 0);
        channelThread = std::make_unique<CZPlusThread>(2);
        ASSERT_TRUE(channelThread->Start());
        ASSERT_EQ(channelThread->CreateInteractiveWindows(), 1);
        handlerThread = std::make_unique<CZPlusThread>(3);
        ASSERT_TRUE(handlerThread->Start());
        SendMessage(gApp.GetThreadWindow(3), WM_THREAD_CREATE_HANDLER, WT_MESSAGE_SERVER_THREAD_HANDLER, 0);
        ASSERT_NE(gApp.GetWindowHandle(WT_MESSAGE_SERVER_THREAD_HANDLER, 0), nullptr);
    }
    // The channel connects with its first request.
    void Connect() {
        Bytes m = testhost::BuildHostMessage(2000, 100);
        CUtility::SwapHeader(m.data());
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(1), WM_SEND_TO_HOST, 0, m.data(), 100));
        ASSERT_TRUE(WaitFor([&] { return host.Received().size() >= 1; }));
    }
    void TearDown() override {
        StopThread(channelThread.get());
        StopThread(handlerThread.get());
        channelThread.reset();
        handlerThread.reset();
        host.Stop();
        server.reset();
        for (auto& p : panes) p.reset();
        windows.clear();
        frame.reset();
        CThreadWnd::ClearRegistrations();
        OTHostHelperSlot() = nullptr;
        GetNetEnvironment().Reset();
        SettingsFixture::TearDown();
    }
    CRecordingWnd* Open(int type) {
        windows.push_back(std::make_unique<CRecordingWnd>());
        gApp.RegisterWindow(type, windows.back().get());
        return windows.back().get();
    }
    std::vector<std::string> StoredFirstLines() {
        std::vector<std::string> out;
        for (const auto& r : db->Stored()) out.push_back(LineText(&r, 0));
        return out;
    }
    // The download requests the host took: stream byte and sequence asked from.
    std::vector<std::pair<char, uint64_t>> Requests() const {
        std::vector<std::pair<char, uint64_t>> out;
        for (const auto& f : host.Received())
            if (f.Code() == 7000) out.emplace_back(static_cast<char>(f.body[8]), ReadBE64(f.body.data() + 40));
        return out;
    }

    CCountingConfirmations helper;
    CMessageStoreDb* db = nullptr;
    testhost::CTestHost host;
    std::unique_ptr<CRecordingWnd> frame;
    std::unique_ptr<CMessagePane> panes[2];
    std::unique_ptr<CMessageServer> server;
    std::unique_ptr<CZPlusThread> channelThread;
    std::unique_ptr<CZPlusThread> handlerThread;
    std::vector<std::unique_ptr<CRecordingWnd>> windows;
};

}  // namespace

TEST_F(MessageDownload, ThreeStreamsAreAskedInTurnStoredOnceEachAndEndWithDownloadComplete) {
    host.StoreAreaMessage(1, ExchangeText("stream one first"));
    host.StoreAreaMessage(1, ExchangeText("stream one second"));
    host.StoreAreaMessage(2, ExchangeText("stream two first"));
    host.StoreAreaMessage(3, ExchangeText("stream three first"));
    host.StoreAreaMessage(3, ExchangeText("stream three second"));
    gApp.m_bIndividualDbOpen[3][1] = 1;
    StartTerminal();
    CRecordingWnd* trades = Open(WT_PREVIOUS_TRADES_LIST);
    CRecordingWnd* orders = Open(WT_OUTSTANDING_ORDERS_LIST);
    gApp.m_MarketSession[1].m_nStartSequence = 0;

    PostMessage(server->GetSafeHwnd(), WM_OPEN_WINDOW, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !trades->received.empty() && !gApp.m_bDownloadRunning; }));

    EXPECT_EQ(host.DownloadRequests(), (std::vector<int>{1, 2, 3}));
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].first, '1');
    EXPECT_EQ(requests[1].first, '2');
    EXPECT_EQ(requests[2].first, '3');
    const std::vector<std::string> stored = StoredFirstLines();
    ASSERT_EQ(stored.size(), 5u);
    const char* texts[] = {"stream one first", "stream one second", "stream two first", "stream three first",
                           "stream three second"};
    const char digits[] = {'1', '1', '2', '3', '3'};
    for (size_t i = 0; i < stored.size(); ++i) {
        // The download's stream digit in the prefix, the text after it.
        EXPECT_NE(stored[i].find(std::string("M/C :") + digits[i] + "  " + texts[i]), std::string::npos) << stored[i];
        EXPECT_EQ(db->Stored()[i].iStream, digits[i] - '0');
        EXPECT_EQ(db->Stored()[i].iMarketIndex, 1);
    }
    EXPECT_EQ(db->Stored()[1].lSequence[0], 2);  // the host's number of that stream's message
    EXPECT_EQ(trades->received.back().msg, WM_DOWNLOAD_COMPLETE);
    ASSERT_FALSE(orders->received.empty());
    EXPECT_EQ(orders->received.back().msg, WM_DOWNLOAD_COMPLETE);
    EXPECT_EQ(gApp.m_MarketSession[1].m_bDownloadComplete.Load(), 1);
    // Every record was shown as it came, then both panes were reloaded from the store.
    EXPECT_EQ(panes[1]->texts.size(), 5u);
    EXPECT_EQ(panes[0]->notices, std::vector<std::string>{"CO - Message Area Download In Progress"});
    EXPECT_EQ(panes[1]->reloaded.size(), 5u);

    // A second download goes on from what each stream holds: nothing is stored twice.
    host.StoreAreaMessage(2, ExchangeText("stream two later"));
    trades->received.clear();
    PostMessage(server->GetSafeHwnd(), WM_OPEN_WINDOW, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !trades->received.empty() && !gApp.m_bDownloadRunning; }));
    const auto again = Requests();
    ASSERT_EQ(again.size(), 6u);
    EXPECT_EQ(again[3].second, 2u);  // stream 1 from its second message
    EXPECT_EQ(again[4].second, 1u);
    EXPECT_EQ(again[5].second, 2u);
    ASSERT_EQ(db->Stored().size(), 6u);
    EXPECT_NE(StoredFirstLines()[5].find("stream two later"), std::string::npos);
}

TEST_F(MessageDownload, ConfirmationForAClosedDatabaseOpensItOrWaitsForItAndIsNotDropped) {
    StartTerminal();
    Connect();
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(1);
    Bytes confirmation = testhost::BuildHostMessage(2073, 316);
    std::memcpy(confirmation.data() + 64, "NIVRA     ", 10);

    // The database is closed on thread 3: it is opened there and the answer handled.
    ASSERT_TRUE(host.SendHostMessage(confirmation));
    ASSERT_TRUE(WaitFor([&] { return gConfirmations.load() == 1; }));
    EXPECT_EQ(gApp.m_bIndividualDbOpen[3][1].load(), 1);
    ASSERT_TRUE(WaitFor([&] { return db->Stored().size() == 1; }));

    // It cannot be opened: the answer waits, and is handled once the database opens.
    gApp.m_bIndividualDbOpen[3][1] = 0;
    db->failOpenSlot = 3;
    ASSERT_TRUE(host.SendHostMessage(confirmation));
    ASSERT_TRUE(WaitFor([&] {
        const auto opened = db->OpenSlots();
        return std::count(opened.begin(), opened.end(), 3) >= 2;
    }));
    Settle(100);
    EXPECT_EQ(gConfirmations.load(), 1);
    db->failOpenSlot = -1;
    ASSERT_TRUE(WaitFor([&] { return gConfirmations.load() == 2; }));
    ASSERT_TRUE(WaitFor([&] { return db->Stored().size() == 2; }));
}

TEST_F(MessageDownload, LocalTextWhileTheCapitalMarketIsCurrentGoesToTheMessageArea) {
    StartTerminal();
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(1);
    gApp.m_nMarket = 0;  // "CM" has no processor of its own
    const std::string text = "Order file sent";
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(server->GetSafeHwnd(), WM_MESSAGE_TEXT, 0x0101, text.c_str(),
                                            static_cast<WORD>(text.size())));
    ASSERT_TRUE(WaitFor([&] { return !panes[0]->texts.empty(); }));
    const std::string shown = panes[0]->texts[0];
    // After the clock's time text (empty while the clock has not run): a tab, the text, a tab.
    ASSERT_GE(shown.size(), text.size() + 3);
    EXPECT_EQ(shown.substr(shown.size() - text.size() - 3), "\t" + text + "\t\n");
    ASSERT_EQ(db->Stored().size(), 1u);
    EXPECT_EQ(db->Stored()[0].iStream, -1);

    // While the download runs, texts are dropped: the download replays the message area.
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(0);
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(server->GetSafeHwnd(), WM_MESSAGE_TEXT, 0x0101, text.c_str(),
                                            static_cast<WORD>(text.size())));
    Settle(100);
    EXPECT_EQ(panes[0]->texts.size(), 1u);
}

TEST_F(MessageDownload, TheHandlersAndTheTerminalShareTheProcessorAndTheSessionRecordSafely) {
    StartTerminal();
    CMarketSession& session = gApp.m_MarketSession[1];
    session.m_bDownloadComplete.Store(1);
    const HWND handler = gApp.GetWindowHandle(WT_MESSAGE_SERVER_THREAD_HANDLER, 0);
    // Broadcasts that read and write the session record on thread 3: a text for this broker,
    // market status changes, sign-on notices and a clearing message for the trader.
    Bytes clearing = testhost::BuildHostMessage(9011, 64);
    std::memcpy(clearing.data() + 40, "   25", 5);
    std::vector<Bytes> broadcasts = {
        ExchangeText("An exchange text for every member"), testhost::BuildMarketStatus(6511, "EX", 2, "Open"),
        testhost::BuildHostMessage(2301, 80), clearing};
    for (Bytes& m : broadcasts) CUtility::SwapHeader(m.data());
    const std::string raised = "Order file sent";
    for (int i = 0; i < 300; ++i) {
        const Bytes& m = broadcasts[static_cast<size_t>(i) % broadcasts.size()];
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(handler, WM_HOST_DATA, 1 | (2 << 8), m.data(), static_cast<WORD>(m.size())));
        // Meanwhile this thread raises texts, and logs off and on again as a sign-off and the logon
        // do to the record.
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(server->GetSafeHwnd(), WM_MESSAGE_TEXT, 0x0101, raised.c_str(),
                                                static_cast<WORD>(raised.size())));
        if (i % 10 == 0) {
            session.Reset();
            session.m_nUserId = 25;
            session.UpdateShared([i](MARKET_SHARED& shared) {
                shared.strUserName = "DEALER NUMBER " + std::to_string(i) + " WITH A LONG NAME";
                shared.nTraderId = 25;
            });
            session.m_bActive.Store(1);
            session.m_bDownloadComplete.Store(1);
        }
        platform::PumpMessages();
    }
    auto raisedStored = [&] {
        int n = 0;
        for (const MESSAGE_AREA_RECORD& r : db->Stored()) n += LineText(&r, 0).find(raised) != std::string::npos ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return raisedStored() == 300; }));
    Settle(200);
    int exchange = 0;
    int local = 0;
    for (const MESSAGE_AREA_RECORD& r : db->Stored()) {
        const std::string line = LineText(&r, 0);
        if (line.find("An exchange text") != std::string::npos) {
            ++exchange;
            // Only a text the terminal raised starts with a tab.
            EXPECT_EQ(line.find("\tAn exchange text"), std::string::npos) << line;
        } else if (line.find(raised) != std::string::npos) {
            ++local;
            EXPECT_NE(line.find("\t" + raised), std::string::npos) << line;
        }
    }
    EXPECT_GT(exchange, 0);
    EXPECT_EQ(local, 300);
}

TEST_F(MessageDownload, TheDrainAtTheEndOfADownloadBelongsToTheSessionItBeganIn) {
    gApp.m_MarketSession[1].m_nMessageStreams = 1;
    gApp.m_MarketSession[1].m_nStartSequence = 0;
    StartTerminal();
    const HWND channel = gApp.GetChannelWindowHandle(1);
    const HWND serverWnd = server->GetSafeHwnd();
    const WPARAM began = CNetworkWindow::GetInteractiveQueueSession(1);
    ASSERT_NE(began, 0u);
    // The download starts; this thread runs no messages until the market has signed off, so the
    // end of the download waits in the server's queue meanwhile.
    ::SendMessage(serverWnd, WM_OPEN_WINDOW, 0, 0);
    MSG end{};
    for (int i = 0; i < 10000 && !PeekMessage(&end, serverWnd, WM_HOST_DATA, WM_HOST_DATA, PM_NOREMOVE); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(PeekMessage(&end, serverWnd, WM_HOST_DATA, WM_HOST_DATA, PM_NOREMOVE));
    ASSERT_EQ(host.DownloadRequests().size(), 1u);
    gApp.m_MarketSession[1].m_bActive.Store(0);
    PostMessage(channel, WM_SIGN_OFF_RESET, 0, 0);
    for (int i = 0; i < 5000 && CNetworkWindow::GetInteractiveQueueSession(1) == began; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(CNetworkWindow::GetInteractiveQueueSession(1), began);
    // Now the server ends the download of the session that has gone.
    ASSERT_TRUE(WaitFor([&] { return !gApp.m_bDownloadRunning; }));
    Settle(100);

    // The next session (its sign-on dials again) queues its order answers until it is ready: the
    // drain did not end its queuing before it began.
    const size_t before = host.Received().size();
    Bytes request = testhost::BuildHostMessage(TC_SIGN_ON_REQ, 100);
    CUtility::SwapHeader(request.data());
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, request.data(), 100));
    ASSERT_TRUE(WaitFor([&] { return host.Received().size() > before; }));
    Bytes confirmation = testhost::BuildHostMessage(2073, 316);
    std::memcpy(confirmation.data() + 64, "NIVRA     ", 10);
    ASSERT_TRUE(host.SendHostMessage(confirmation));
    Settle(300);
    EXPECT_EQ(gConfirmations.load(), 0);
    // Once the session is ready, the queue goes first.
    gApp.m_MarketSession[1].m_bActive.Store(1);
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(1);
    ASSERT_TRUE(host.SendHostMessage(confirmation));
    ASSERT_TRUE(WaitFor([&] { return gConfirmations.load() == 2; }));
}
