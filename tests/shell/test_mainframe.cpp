// The main frame's part in the session's life: the worker threads, the logon window when a
// channel is ready, the working set at logon, sign-off, close and the automatic lock.
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <typeinfo>
#include <thread>

#include "calculators/optionchain.h"
#include "session/config.h"
#include "config/theme.h"
#include "indices/secgraph.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "controls/razevurotip.h"
#include "core/applog.h"
#include "core/registry.h"
#include "logon/loginstatus.h"
#include "logon/signoff.h"
#include "net/messageserver.h"
#include "net/msgserverth.h"
#include "offline/buyback.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "platform/clock.h"
#include "platform/sysmetrics.h"
#include "shell/aboutdlg.h"
#include "shell/maintoolbar.h"
#include "winbase/position.h"
#include "session/appregistry.h"
#include "tests/common/app_log.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/modal_dialog.h"
#include "session/windowtypes.h"
#include "messages/messageserverview.h"
#include "testhost/testhost.h"
#include "tests/common/settings_fixture.h"
#include "tests/shell/shell_fixture.h"

using namespace shelltest;

namespace {

// Window types in the order their views were made (repeats of one type collapsed).
class CreationLog {
public:
    void Add(int type) {
        std::lock_guard guard(m_lock);
        if (m_types.empty() || m_types.back() != type) m_types.push_back(type);
    }
    std::vector<int> Types() const {
        std::lock_guard guard(m_lock);
        return m_types;
    }
    void Clear() {
        std::lock_guard guard(m_lock);
        m_types.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<int> m_types;
};

// A view that counts the messages the frame sends it.
class CCountingView : public CStandInView {
public:
    explicit CCountingView(int type) : CStandInView(type) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_LOGON_COMPLETE) ++logonCompletes;
        if (msg == WM_USER + 226) ++opens;
        if (msg == WM_SAVE_USER_SETTINGS) return 1;  // saved
        return CStandInView::WindowProc(msg, wParam, lParam);
    }
    int logonCompletes = 0;
    int opens = 0;
};

// A worker's hidden handler that saves when asked.
class CSavingHandler : public CStandInHandler {
public:
    explicit CSavingHandler(int type) : CStandInHandler(type) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SAVE_USER_SETTINGS) return 1;
        return CStandInHandler::WindowProc(msg, wParam, lParam);
    }
};

// Records every modal dialog but the ones allowed that comes up while it watches, and ends it.
class CModalWatch {
public:
    explicit CModalWatch(std::function<bool(CDialog*)> allowed) : m_allowed(std::move(allowed)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* d = dynamic_cast<CDialog*>(CWidgetWnd::FromWidget(QApplication::activeModalWidget()));
            if (d == nullptr || m_allowed(d)) return;
            opened.push_back(typeid(*d).name());
            d->EndDialog(IDCANCEL);
        });
        m_timer.start();
    }
    std::vector<std::string> opened;

private:
    std::function<bool(CDialog*)> m_allowed;
    QTimer m_timer;
};

// A window that records the sign-off and close it is sent.
class CClosingWnd : public CWnd {
public:
    CClosingWnd() { CreateHidden("closing"); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SIGN_OFF_RESET || msg == WM_CLOSE) {
            received.push_back(msg);
            return 0;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    std::vector<UINT> received;
};

}  // namespace

class MainFrameTest : public ShellFixture {
protected:
    void TearDown() override {
        CZORTMain::SetSignOffDialog(nullptr);
        platform::ClearFakeClock();
        ShellFixture::TearDown();
    }
    // Every window class of the factory stands in, recording its type as its view is made.
    void StandInEverything() {
        size_t count = 0;
        const FACTORY_ENTRY* entries = CAppFactory::Entries(&count);
        std::vector<std::string> done;
        for (size_t i = 0; i < count; ++i) {
            const FACTORY_ENTRY& e = entries[i];
            const std::string name = e.viewClass;
            if (std::find(done.begin(), done.end(), name) != done.end()) continue;
            done.push_back(name);
            const int type = e.type;
            CreationLog* log = &created;
            if (e.threadSlot == 0) {
                CAppFactory::RegisterViewClass(name, [type, log]() -> CMDIChildView* {
                    log->Add(type);
                    return new CCountingView(type);
                });
            } else {
                CAppFactory::RegisterHandlerClass(name, [type, log]() -> CWnd* {
                    log->Add(type);
                    auto* h = new CSavingHandler(type);
                    if (!h->Make()) {
                        delete h;
                        return nullptr;
                    }
                    return h;
                });
            }
            registered.push_back(name);
        }
        if (realOptionChain) {
            // The option chain as the terminal makes it, its making logged as the stand-ins' is.
            CreationLog* log = &created;
            CAppFactory::RegisterViewClass("COptionChain", [log]() -> CMDIChildView* {
                log->Add(WT_OPTION_CHAIN);
                return new COptionChain();
            });
        }
        if (realMessageServer) {
            // The message server and its handler on thread 3 as the terminal makes them.
            CMessageServerView::Register();
            CMsgServerTH::InstallFactory();
        }
    }
    // Threads as the running frame makes them.
    void StartThreads() { ASSERT_TRUE(main->StartWorkerThreads()); }
    // A logged-on CO session with its windows built; the classes named missing are not there.
    void LogOn(const std::vector<std::string>& missing = {}) {
        StandInEverything();
        for (const std::string& name : missing) CAppFactory::UnregisterClass(name);
        StartThreads();
        ASSERT_EQ(main->SendMessage(WM_CHANNEL_READY, 3, 0), 0);
        gApp.m_nMarket = 1;
        gApp.m_MarketSession[1].m_nUserId = 42;
        // The user's configuration: menu and toolbar shown.
        CRegistry user(HKEY_CURRENT_USER, CAppRegistry::MarketUserPath(1).c_str(), "42", TRUE);
        for (const char* flag : {"Menu", "Toolbar"}) user.WriteString(flag, "1");
        for (const char* flag : {"IntRptPrint", "BstRptPrint"}) user.WriteString(flag, "0");
        created.Clear();
        ASSERT_EQ(main->SendMessage(WM_LOGON_COMPLETE, 1, 0), 0);
        gApp.m_MarketSession[1].m_bActive.Store(1);
    }
    static CMDIChild* FrameOf(int type, int slot = 0) {
        auto* view = dynamic_cast<CMDIChildView*>(gApp.GetWindow(type, slot));
        return view ? view->GetFrame() : nullptr;
    }
    static int Live(int type) { return gApp.GetWindowCount(type); }

    CreationLog created;
    bool realMessageServer = false;
    bool realOptionChain = false;
};

TEST_F(MainFrameTest, TheWorkerThreadsStartInTheirOrderAndOnlyOnce) {
    StartThreads();
    // Window handles grow with each window made, and each thread makes its own as it starts:
    // the order they were started in. (Kernel thread ids wrap, so they cannot show it.)
    const int order[] = {1, 2, 3, 6, 4, 5};
    uintptr_t last = 0;
    for (int slot : order) {
        const THREAD_SLOT t = gApp.GetThreadSlot(slot);
        ASSERT_NE(t.nThreadId, 0u) << slot;
        EXPECT_TRUE(IsWindow(t.hThreadWnd)) << slot;
        const auto handle = reinterpret_cast<uintptr_t>(t.hThreadWnd);
        EXPECT_GT(handle, last) << slot;
        last = handle;
    }
    EXPECT_EQ(gApp.GetThreadSlot(0).nThreadId, GetCurrentThreadId());
    // A command posted to a thread itself reaches its thread window.
    ASSERT_TRUE(PostThreadMessage(gApp.GetThreadSlot(5).nThreadId, WM_THREAD_CREATE_HANDLER, WT_UI_HELPER_THREAD_HANDLER, 0));
    EXPECT_TRUE(WaitFor([] { return gApp.GetWindowCount(WT_UI_HELPER_THREAD_HANDLER) == 1; }));
    main->QuitWorkerThreads();
    for (int slot : order) EXPECT_EQ(gApp.GetThreadSlot(slot).nThreadId, 0u) << slot;
}

TEST_F(MainFrameTest, ChannelReadyBuildsTheLogonWindowOnceAndAFailureCanBeRetried) {
    // Before logon the frame has no menu; the session keeps it loaded for the logon.
    EXPECT_EQ(gApp.m_bMenuShown, 0);
    EXPECT_TRUE(main->MainWindow()->menuBar()->actions().isEmpty());
    EXPECT_FALSE(gApp.m_Menu.Items().empty());
    // Without the logon window's class the user is told, and the next report tries again.
    CAppFactory::UnregisterClass("CLogon");
    EXPECT_EQ(main->SendMessage(WM_CHANNEL_READY, 2, 0), -1);
    EXPECT_EQ(gApp.m_bLogonWindowBuilt, 0);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(main->SendMessage(WM_CHANNEL_READY, 3, 0), -1);
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes().back(), CAppFactory::UnavailableText(WT_LOGON));

    StandInEverything();
    EXPECT_EQ(main->SendMessage(WM_CHANNEL_READY, 3, 0), 0);
    EXPECT_EQ(gApp.m_bLogonWindowBuilt, 1);
    EXPECT_EQ(Live(WT_LOGON), 1);
    EXPECT_EQ(Live(WT_REPORT), 1);
    EXPECT_EQ(gApp.m_NotifyList.front(), FrameOf(WT_LOGON));
    // Further reports while it is up do nothing.
    created.Clear();
    EXPECT_EQ(main->SendMessage(WM_CHANNEL_READY, 3, 0), 0);
    EXPECT_EQ(Live(WT_LOGON), 1);
    EXPECT_TRUE(created.Types().empty());
}

TEST_F(MainFrameTest, ALogonBuildsTheWorkingSetInOrderAndRelaysFinished) {
    realOptionChain = true;
    LogOn();
    const std::vector<int> order = {WT_MESSAGE_WINDOW, WT_MESSAGE_SERVER, WT_INQUIRY_DB_HANDLER, WT_INDEX_DB_HANDLER,
                                    WT_COMMON_INQUIRY, WT_ORDER_WINDOW, WT_MULTI_LEG_ORDER, WT_TRADE_WINDOW,
                                    WT_OUTSTANDING_ORDERS_INQUIRY, WT_PREVIOUS_TRADES_INQUIRY, WT_PREVIOUS_TRADES_LIST,
                                    WT_OUTSTANDING_ORDERS_LIST, WT_MBP, WT_CCIL_MBP, WT_MBA, WT_TBILL_MBP,
                                    WT_MARKET_WATCH_DB_HANDLER, WT_MARKET_WATCH, WT_FO_TICKER, WT_INDEX_WINDOW,
                                    WT_FULL_MESSAGE, WT_OPTION_CHAIN};
    EXPECT_EQ(created.Types(), order);
    EXPECT_EQ(Live(WT_MBP), 2);
    EXPECT_EQ(Live(WT_UI_HELPER_THREAD_HANDLER), 1);
    EXPECT_EQ(Live(WT_TICKER_THREAD_HANDLER), 1);
    // Pre-made windows are hidden, the market watch and asset window show, the logon window hides.
    EXPECT_FALSE(FrameOf(WT_ORDER_WINDOW)->IsWindowVisible());
    EXPECT_TRUE(FrameOf(WT_MARKET_WATCH)->IsWindowVisible());
    EXPECT_TRUE(FrameOf(WT_INDEX_WINDOW)->IsWindowVisible());
    EXPECT_FALSE(FrameOf(WT_LOGON)->IsWindowVisible());
    EXPECT_EQ(main->GetAcceleratorTable(), resources::IDR_LOGGEDON_KEYS);
    EXPECT_EQ(gApp.m_bLoggedOn, 1);
    EXPECT_EQ(gApp.m_nLogonMarket, 1);
    EXPECT_TRUE(gApp.IsWindowFree(WT_ORDER_WINDOW, 0));
    // The option chain is made hidden, its entry free for Ctrl+Shift+F7.
    ASSERT_NE(dynamic_cast<COptionChain*>(gApp.GetWindow(WT_OPTION_CHAIN, 0)), nullptr);
    EXPECT_FALSE(FrameOf(WT_OPTION_CHAIN)->IsWindowVisible());
    EXPECT_TRUE(gApp.IsWindowFree(WT_OPTION_CHAIN, 0));
    // The user's configuration shows the menu and the toolbar, with its buttons but the one
    // kept from users.
    EXPECT_EQ(gApp.m_bMenuShown, 1);
    EXPECT_TRUE(main->Toolbar()->IsVisible());
    ASSERT_EQ(main->Toolbar()->GetButtonCount(), 30);
    for (int i = 0; i < main->Toolbar()->GetButtonCount(); ++i)
        EXPECT_EQ(main->Toolbar()->IsButtonHidden(i), main->Toolbar()->GetCommandAt(i) == 7018) << i;
    // The user's settings are loaded: an empty store gives the defaults, and the missing
    // self-trade-prevention option is asked about once and written back.
    EXPECT_EQ(gApp.m_bOrderConfirmation, 1);
    EXPECT_EQ(gApp.m_bDefaultFromMW, 1);
    EXPECT_EQ(gApp.m_BackupSettings.nPeriodMinutes, 1);
    // No dialog can change the option yet: the box says the default and offers nothing.
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().front(), "Self Trade Prevention Option is set to 'Cancel Passive Order' by default.");
    EXPECT_EQ(platform::MessageBoxRecords().front().type & 0xF, static_cast<UINT>(MB_OK));
    EXPECT_EQ(StoredValue(CAppRegistry::MarketUserPath(1) + "\\42", "STP Default Value"), "0");
    // Broadcasts wait until the logon has ended.
    EXPECT_EQ(gApp.m_bBroadcastHold.load(), 1);
    auto* logon = dynamic_cast<CCountingView*>(gApp.GetWindow(WT_LOGON, 0));
    auto* server = dynamic_cast<CCountingView*>(gApp.GetWindow(WT_MESSAGE_SERVER, 0));
    ASSERT_NE(logon, nullptr);
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(WaitFor([&] { return logon->logonCompletes == 1; }));

    // Only the relay of a completed logon counts; it ends with "finished".
    main->SendMessage(WM_LOGON_RELAY, 0, 0);
    Settle();
    EXPECT_EQ(gApp.m_bBroadcastHold.load(), 1);
    main->SendMessage(WM_LOGON_RELAY, kLogonRelayComplete, 0);
    EXPECT_TRUE(WaitFor([&] { return server->opens == 1; }));
    EXPECT_EQ(gApp.m_bBroadcastHold.load(), 0);
}

// A version without some windows logs on without a box for each: the logon passes over what is
// not there with a line each in the application log, and goes on with the windows that are.
TEST_F(MainFrameTest, ALogonPassesOverWindowsThisVersionDoesNotHaveWithALogLineEach) {
    const std::vector<int> missing = {WT_INDEX_DB_HANDLER, WT_MARKET_WATCH, WT_FO_TICKER, WT_OPTION_CHAIN};
    LogOn({"CIndexDBHandler", "CMarketWatch", "CFOTicker", "COptionChain"});
    EXPECT_EQ(gApp.m_bLoggedOn, 1);
    for (const std::string& box : Boxes()) EXPECT_EQ(box.find("not available"), std::string::npos) << box;
    const std::string log = ApplicationLogText();
    for (int type : missing) {
        const std::string line = CAppFactory::UnavailableText(type);
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << line;  // once
        EXPECT_EQ(Live(type), 0) << type;
    }
    // The hidden windows after the missing store are made all the same.
    for (int type : {WT_COMMON_INQUIRY, WT_ORDER_WINDOW, WT_TRADE_WINDOW, WT_TBILL_MBP}) EXPECT_EQ(Live(type), 1) << type;
    EXPECT_EQ(Live(WT_MBP), 2);
    EXPECT_EQ(Live(WT_FULL_MESSAGE), 1);
    // Asked for directly, a window that is not there is still refused with its box.
    EXPECT_EQ(CAppFactory().CreateMarketWatch(1), nullptr);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), CAppFactory::UnavailableText(WT_MARKET_WATCH));
}

TEST_F(MainFrameTest, TheLogonProgressBoxFollowsTheFirstLogonUntilItHasFinished) {
    LogOn();
    auto* status = dynamic_cast<CLoginStatus*>(gApp.GetDialog(kKeptLogonProgress));
    ASSERT_NE(status, nullptr);
    std::string text;
    status->GetDlgItemText(resources::IDC_LOGIN_STATUS_TEXT, text);
    EXPECT_EQ(text, kTextLogonInProgress);
    EXPECT_EQ(status->GetPosition(), 650);
    EXPECT_TRUE(status->IsWindowVisible());
    main->SendMessage(WM_LOGON_RELAY, kLogonRelayComplete, 0);
    EXPECT_TRUE(WaitFor([&] { return !status->IsWindowVisible(); }));
    EXPECT_EQ(status->GetPosition(), 1000);
    // Sign-off takes it down with the other kept windows; the next first logon makes it again.
    main->SendMessage(WM_SIGN_OFF_RESET, 1, 0);
    EXPECT_EQ(gApp.GetDialog(kKeptLogonProgress), nullptr);
    gApp.m_MarketSession[1].m_nUserId = 42;
    ASSERT_EQ(main->SendMessage(WM_LOGON_COMPLETE, 1, 0), 0);
    ASSERT_NE(dynamic_cast<CLoginStatus*>(gApp.GetDialog(kKeptLogonProgress)), nullptr);
}

TEST_F(MainFrameTest, SignOffClosesTheWorkingWindowsAndReplacesThread4) {
    LogOn();
    const DWORD thread4 = gApp.GetThreadSlot(4).nThreadId;
    const DWORD thread3 = gApp.GetThreadSlot(3).nThreadId;
    ASSERT_GT(Live(WT_INQUIRY_DB_HANDLER), 0);
    main->SendMessage(WM_SIGN_OFF_RESET, 1, 0);
    for (int type = 0; type < kWindowTypeCount; ++type) {
        if (type == WT_MAIN_FRAME || type == WT_LOGON || type == WT_REPORT || type == WT_SECURITY_GRAPH) continue;
        EXPECT_EQ(Live(type), 0) << "type " << type;
    }
    EXPECT_EQ(Live(WT_MAIN_FRAME), 1);
    EXPECT_EQ(Live(WT_LOGON), 1);
    EXPECT_EQ(Live(WT_REPORT), 1);
    EXPECT_TRUE(FrameOf(WT_LOGON)->IsWindowVisible());
    EXPECT_EQ(main->GetAcceleratorTable(), resources::IDR_PRELOGON_KEYS);
    EXPECT_EQ(gApp.m_bMenuShown, 0);
    EXPECT_FALSE(main->Toolbar()->IsVisible());
    EXPECT_EQ(gApp.m_bLoggedOn, 0);
    EXPECT_EQ(gApp.m_bLogonWindowBuilt, 1);
    EXPECT_EQ(gApp.CountActiveMarkets(), 0);
    // Thread 4 is a new thread with its own window; the others stay.
    const THREAD_SLOT t4 = gApp.GetThreadSlot(4);
    EXPECT_NE(t4.nThreadId, 0u);
    EXPECT_NE(t4.nThreadId, thread4);
    EXPECT_TRUE(IsWindow(t4.hThreadWnd));
    EXPECT_EQ(gApp.GetThreadSlot(3).nThreadId, thread3);

    // The next logon builds the working set anew.
    created.Clear();
    gApp.m_MarketSession[1].m_nUserId = 42;
    ASSERT_EQ(main->SendMessage(WM_LOGON_COMPLETE, 1, 0), 0);
    EXPECT_EQ(Live(WT_MARKET_WATCH), 1);
    EXPECT_EQ(Live(WT_INQUIRY_DB_HANDLER), 1);
}

TEST_F(MainFrameTest, BroadcastsThatReachTheMessageServersHandlerDuringALogOffAreHandledSafely) {
    realMessageServer = true;
    LogOn();
    const HWND handler = gApp.GetWindowHandle(WT_MESSAGE_SERVER_THREAD_HANDLER, 0);
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(gApp.GetWindow(WT_MESSAGE_SERVER, 0), nullptr);
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(1);
    gApp.m_MarketSession[1].UpdateShared([](MARKET_SHARED& s) { s.strUserName = "DEALER FORTY TWO"; });
    // Texts, status changes and sign-on notices (which read the session the log-off resets), as
    // the broadcast channel posts them: header in host order, from a broadcast source.
    std::vector<testhost::Bytes> messages = {
        testhost::BuildGeneralMessage("EXC", "     ", 0, "An exchange text for every member"),
        testhost::BuildMarketStatus(6511, "  ", 1, "Normal market open"),
        testhost::BuildHostMessage(2301, 80)};
    for (auto& m : messages) CUtility::SwapHeader(m.data());
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread channel([&] {
        for (size_t i = 0; !stop.load(); ++i) {
            const testhost::Bytes& m = messages[i % messages.size()];
            if (gApp.m_Utility.PostToWindow(handler, WM_HOST_DATA, 1 | (2 << 8), m.data(), static_cast<WORD>(m.size())))
                ++posted;
            else
                std::this_thread::yield();
        }
    });
    ASSERT_TRUE(WaitFor([&] { return posted.load() > 200; }));
    main->SendMessage(WM_SIGN_OFF_RESET, 1, 0);
    stop = true;
    channel.join();
    EXPECT_EQ(Live(WT_MESSAGE_SERVER), 0);
    EXPECT_EQ(Live(WT_MESSAGE_SERVER_THREAD_HANDLER), 0);
    EXPECT_EQ(CMessageServer::GetPublishedProcessor(), nullptr);
    EXPECT_EQ(gApp.m_MarketSession[1].GetShared().strUserName, "");
}

TEST_F(MainFrameTest, ASingleMarketLogOffTellsOnlyThatMarketsChannel) {
    LogOn();
    gApp.m_MarketSession[0].m_bActive.Store(1);
    gApp.m_bSingleMarketLogoff = 1;
    main->SendMessage(WM_SIGN_OFF_RESET, 1, 0);
    EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);
    EXPECT_EQ(gApp.m_MarketSession[0].m_bActive.Load(), 1);
    EXPECT_EQ(Live(WT_MARKET_WATCH), 1);
    EXPECT_FALSE(FrameOf(WT_LOGON)->IsWindowVisible());
}

TEST_F(MainFrameTest, AFullLogOffReturnsToTheLogonWindowThroughTheLogOffShell) {
    LogOn();
    gApp.m_bSuppressSaveQuestion = 1;
    gApp.m_Utility.HandleMarketLoggedOff(1);
    EXPECT_TRUE(WaitFor([] { return gApp.GetWindowCount(WT_MARKET_WATCH) == 0; }));
    EXPECT_TRUE(FrameOf(WT_LOGON)->IsWindowVisible());
    EXPECT_EQ(main->GetAcceleratorTable(), resources::IDR_PRELOGON_KEYS);
    EXPECT_EQ(gApp.m_bMenuShown, 0);
    EXPECT_EQ(gApp.m_bLoggedOut, 1);
}

TEST_F(MainFrameTest, CloseSignsOffReturnsToTheSessionOrWaits) {
    LogOn();
    int dialogs = 0;
    bool lastLock = true;
    CZORTMain::SetSignOffDialog([&](CZORTMain*, bool lock) {
        ++dialogs;
        lastLock = lock;
    });
    // A running session: the sign-off dialog.
    main->SendMessage(WM_CLOSE);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(lastLock);
    EXPECT_TRUE(IsWindow(main->GetSafeHwnd()));
    // The logon window over a running session: back to the session.
    CUtility::ShowLogonWindow();
    main->SetAcceleratorTable(resources::IDR_PRELOGON_KEYS);
    main->SendMessage(WM_CLOSE);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(FrameOf(WT_LOGON)->IsWindowVisible());
    EXPECT_EQ(main->GetAcceleratorTable(), resources::IDR_LOGGEDON_KEYS);
    EXPECT_EQ(gApp.m_bLogonWindowBuilt, 0);
    // A print job running in its preview: the close ends the preview (its Print not taken), not the
    // session.
    int previews = 0;
    int printDialogs = 0;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord&) {
        ++previews;
        main->SendMessage(WM_CLOSE);
        return IDOK;
    });
    platform::SetPrintDialogHook([&](PrintDialogChoice*) { return ++printDialogs, IDCANCEL; });
    CPrintView::Get().m_Lines = {"Title", "End", "", "a line"};
    CPrintView::Get().OnCommand(ID_FILE_PRINT_PREVIEW, main);
    platform::SetPrintPreviewHook(nullptr);
    platform::SetPrintDialogHook(nullptr);
    CPrintView::Get().m_Lines.clear();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(printDialogs, 0);
    EXPECT_EQ(dialogs, 1);
    // During the message download nothing happens; a minimised frame is maximised first.
    gApp.m_nMessageDownload = 1;
    main->ShowWindow(SW_MINIMIZE);
    main->SendMessage(WM_CLOSE);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(main->IsIconic());
    EXPECT_TRUE(IsWindow(main->GetSafeHwnd()));
}

TEST_F(MainFrameTest, CloseWithOnlyTheLogonWindowEndsTheTerminal) {
    StandInEverything();
    StartThreads();
    ASSERT_EQ(main->SendMessage(WM_CHANNEL_READY, 3, 0), 0);
    // Two CO users known on this PC: both print slips online again at the next start.
    for (const char* id : {"11", "12"}) {
        CRegistry user(HKEY_CURRENT_USER, CAppRegistry::MarketUserPath(1).c_str(), id, TRUE);
        user.WriteString("Online Print", "0|0");
    }
    const HWND thread2 = gApp.GetThreadWindow(2);
    ASSERT_TRUE(IsWindow(thread2));
    // The report connection is told and closed like the channels.
    CClosingWnd report;
    gApp.SetReportWindow(0, &report);
    main->SendMessage(WM_CLOSE);
    gApp.SetReportWindow(0, nullptr);
    EXPECT_EQ(report.received, (std::vector<UINT>{WM_SIGN_OFF_RESET, WM_CLOSE}));
    EXPECT_FALSE(IsWindow(main->GetSafeHwnd()));
    EXPECT_FALSE(IsWindow(thread2));
    for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(gApp.GetThreadSlot(slot).nThreadId, 0u) << slot;
    for (const char* id : {"11", "12"}) {
        CRegistry user(HKEY_CURRENT_USER, CAppRegistry::MarketUserPath(1).c_str(), id, FALSE);
        EXPECT_EQ(user.ReadString("Online Print"), "1|1") << id;
    }
}

TEST_F(MainFrameTest, ALostConnectionDuringSignOnResetsThatMarketAndTellsTheLogonWindow) {
    StandInEverything();
    ASSERT_EQ(main->SendMessage(WM_CHANNEL_READY, 3, 0), 0);
    // Nothing waits for a sign-on answer: nothing happens.
    EXPECT_EQ(main->SendMessage(WM_INTERACTIVE_LOST, 0, 0), 1);
    EXPECT_TRUE(FrameOf(WT_LOGON)->IsWindowVisible());
    gApp.m_MarketSession[1].m_bSignOnPending = 1;
    gApp.m_MarketSession[0].m_bActive.Store(1);
    EXPECT_EQ(main->SendMessage(WM_INTERACTIVE_LOST, 0, 0), 1);
    EXPECT_EQ(gApp.CountActiveMarkets(), 0);
}

TEST_F(MainFrameTest, ADisplayChangeToAnotherWidthIsReportedOnce) {
    gApp.m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    main->SendMessage(WM_DISPLAYCHANGE, 0, 0);
    EXPECT_TRUE(Boxes().empty());
    gApp.m_nScreenWidth = 1;
    main->SendMessage(WM_DISPLAYCHANGE, 0, 0);
    main->SendMessage(WM_DISPLAYCHANGE, 0, 0);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(MainFrameTest, TheSessionsToolTipIsMadeWithTheFrameAndGoesWithIt) {
    CRazeVuroTip* tip = gApp.m_pTip;
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(IsWindow(tip->GetSafeHwnd()));
    // A grid borrows it for a cell.
    CWidgetWnd grid;
    ASSERT_TRUE(grid.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100}, main, 1));
    EXPECT_TRUE(tip->AddToolRect(&grid, "Last traded price", RECT{10, 10, 60, 30}, 7));
    EXPECT_EQ(tip->ToolTextAt(grid.GetSafeHwnd(), POINT{20, 20}), "Last traded price");
    grid.DestroyWindow();
    main->DestroyWindow();
    EXPECT_EQ(gApp.m_pTip, nullptr);
}

TEST_F(MainFrameTest, TheBuyBackWindowIsMadeHiddenOnceAtTheFirstLogonAndGoesAtSignOff) {
    LogOn();
    auto* buyBack = dynamic_cast<CBuyBack*>(gApp.GetDialog(kKeptBuyBack));
    ASSERT_NE(buyBack, nullptr);
    EXPECT_FALSE(buyBack->IsWindowVisible());
    EXPECT_EQ(gApp.GetWindow(WT_BUY_BACK, 0), buyBack);
    EXPECT_EQ(buyBack->GetParent(), main);
    // The second market's logon makes no other.
    gApp.m_MarketSession[0].m_nUserId = 7;
    ASSERT_EQ(main->SendMessage(WM_LOGON_COMPLETE, 0, 0), 0);
    EXPECT_EQ(gApp.GetDialog(kKeptBuyBack), buyBack);
    EXPECT_EQ(Live(WT_BUY_BACK), 1);
    // Sign-off takes it down; a later first logon makes it again, to download again.
    gApp.m_MarketSession[0].m_bActive.Store(0);
    main->SendMessage(WM_SIGN_OFF_RESET, 1, 0);
    EXPECT_EQ(gApp.GetDialog(kKeptBuyBack), nullptr);
    EXPECT_EQ(Live(WT_BUY_BACK), 0);
    EXPECT_TRUE(CBuyBack::IsDownloadNeeded());
    gApp.m_MarketSession[1].m_nUserId = 42;
    ASSERT_EQ(main->SendMessage(WM_LOGON_COMPLETE, 1, 0), 0);
    EXPECT_NE(dynamic_cast<CBuyBack*>(gApp.GetDialog(kKeptBuyBack)), nullptr);
}

TEST_F(MainFrameTest, TheFrameTakesTheWholeScreenFromItsCornerAndADraggedFrameGoesBack) {
    CREATESTRUCT cs{};
    ASSERT_TRUE(main->PreCreateWindow(cs));
    EXPECT_EQ(static_cast<DWORD>(cs.style), 0x00CA0000u);
    EXPECT_EQ(cs.x, 0);
    EXPECT_EQ(cs.y, 0);
    EXPECT_EQ(cs.cx, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(cs.cy, GetSystemMetrics(SM_CYSCREEN));
    // No sizing border and no maximise box; the minimise box is there.
    const Qt::WindowFlags flags = main->MainWindow()->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    // Any place proposed for a move becomes the whole screen.
    RECT proposed{40, 30, 500, 400};
    main->OnMoving(0, &proposed);
    EXPECT_EQ(proposed.left, 0);
    EXPECT_EQ(proposed.top, 0);
    EXPECT_EQ(proposed.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(proposed.bottom, GetSystemMetrics(SM_CYSCREEN));
    // The window manager moved it first: it goes back to the corner.
    main->MainWindow()->showNormal();
    Settle();
    main->MainWindow()->move(40, 30);
    EXPECT_TRUE(WaitFor([&] { return main->MainWindow()->pos() == QPoint(0, 0); }));
}

TEST_F(MainFrameTest, TheSecurityGraphHidesWithTheMinimisedFrameAndComesBackWithIt) {
    // The graph as the terminal makes it: through thread 6, shown by its command.
    StartWorker(6);
    CSecGraph::Install();
    ASSERT_TRUE(CSecGraph::Open());
    CSecGraph* graph = CSecGraph::Kept();
    ASSERT_NE(graph, nullptr);
    ASSERT_TRUE(graph->IsWindowVisible());
    EXPECT_EQ(gApp.GetDialogHandle(kKeptSecurityGraph), graph->GetSafeHwnd());
    main->MainWindow()->showMinimized();
    EXPECT_TRUE(WaitFor([&] { return !graph->IsWindowVisible(); }));
    main->MainWindow()->showMaximized();
    EXPECT_TRUE(WaitFor([&] { return graph->IsWindowVisible(); }));
    // Closed, its entry is free: the frame's restore leaves it hidden.
    graph->SendMessage(WM_COMMAND, MAKEWPARAM(resources::IDC_SG_EXIT, BN_CLICKED), 0);
    EXPECT_FALSE(graph->IsWindowVisible());
    main->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
    main->SendMessage(WM_SIZE, SIZE_MAXIMIZED, 0);
    platform::PumpMessages();
    EXPECT_FALSE(graph->IsWindowVisible());
    gApp.DestroyDialog(kKeptSecurityGraph);
    VEVARORADEre::SetCommandTarget(ID_GRAPHS_AND_CHARTS, {});
}

// The frame's print command (where the preview's Print arrives) prints the kept lines with the
// texts the preview took: it asks the print dialog without taking headings again.
TEST_F(MainFrameTest, FilePrintPrintsTheKeptLinesWithoutTakingHeadingsAgain) {
    CPrintView& view = CPrintView::Get();
    view.m_Lines = {"a line", "another"};
    std::vector<std::string> asked;
    int takeHeadings = -1;
    platform::SetPrintDialogHook([&](PrintDialogChoice*) {
        asked = view.m_Lines;
        takeHeadings = view.m_bTakeHeadings;
        return IDCANCEL;
    });
    main->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    platform::SetPrintDialogHook(nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"a line", "another"}));
    EXPECT_EQ(takeHeadings, 0);
    EXPECT_TRUE(view.m_Lines.empty());
    EXPECT_EQ(view.m_bTakeHeadings, 1);
}

TEST_F(MainFrameTest, SystemConfigurationAndReportReprintWaitForTheirWindowsAndAreRefusedUntilThen) {
    // The shell's hooks install the reports' reprint dialog: this starts from none.
    CZORTMain::SetReportReprintDialog(nullptr);
    gApp.m_MarketSession[1].m_bActive.Store(1);
    // Nothing to run them yet: greyed, and refused by key or menu alike.
    EXPECT_FALSE(main->IsCommandEnabled(ID_SYSTEM_CONFIGURATION_USER));
    EXPECT_FALSE(main->IsCommandEnabled(ID_REPORT_REPRINT));
    EXPECT_TRUE(main->SendMessage(WM_COMMAND, MAKEWPARAM(ID_SYSTEM_CONFIGURATION_USER, 1), 0) != 0);
    EXPECT_TRUE(main->SendMessage(WM_COMMAND, ID_REPORT_REPRINT, 0) != 0);
    std::vector<int> pages;
    int reprints = 0;
    CZORTMain::SetConfigurationSheetAt([&](CZORTMain* frame, int page) {
        EXPECT_EQ(frame, main);
        pages.push_back(page);
    });
    CZORTMain::SetReportReprintDialog([&](CZORTMain* frame) {
        EXPECT_EQ(frame, main);
        ++reprints;
    });
    EXPECT_TRUE(main->IsCommandEnabled(ID_SYSTEM_CONFIGURATION_USER));
    EXPECT_TRUE(main->IsCommandEnabled(ID_REPORT_REPRINT));
    main->SendMessage(WM_COMMAND, MAKEWPARAM(ID_SYSTEM_CONFIGURATION_USER, 1), 0);
    main->SendMessage(WM_COMMAND, ID_REPORT_REPRINT, 0);
    CZORTMain::SetConfigurationSheetAt(nullptr);
    CZORTMain::SetReportReprintDialog(nullptr);
    EXPECT_EQ(pages, std::vector<int>{2});
    EXPECT_EQ(reprints, 1);
}

// The strip is the bottom band of the MDI area, wholly inside what the frame shows, with the menu
// and the toolbar above it; the band follows every new layout: the toolbar or the menu going or
// coming (the MDI area changes, the frame does not) and the frame's own size.
TEST_F(MainFrameTest, TheMessageWindowKeepsTheBottomBandWhenTheFrameIsLaidOutAgain) {
    LogOn();
    CMDIChild* messages = FrameOf(WT_MESSAGE_WINDOW);
    ASSERT_NE(messages, nullptr);
    messages->ShowWindow(SW_SHOW);
    gApp.SetWindowLayoutHeight(WT_MESSAGE_WINDOW, 0, 36);
    ASSERT_TRUE(main->Toolbar()->IsVisible());
    ASSERT_TRUE(main->MainWindow()->menuBar()->isVisible());
    QMainWindow* window = main->MainWindow();
    const QWidget* area = main->MdiArea();
    auto describe = [&] {
        const QRect g = Geometry(messages);
        return std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
               std::to_string(g.height()) + " in " + std::to_string(area->width()) + "x" + std::to_string(area->height());
    };
    auto inBottomBand = [&] {
        const QRect g = Geometry(messages);
        const QRect shown(area->mapTo(window, g.topLeft()), g.size());
        return g == QRect(0, area->height() - 36, area->width(), 36) && window->rect().contains(shown);
    };
    CPosition().Arrange(WT_MESSAGE_WINDOW);
    EXPECT_TRUE(inBottomBand()) << describe();

    messages->MoveWindow(5, 5, 100, 100);
    main->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR, 0);
    ASSERT_FALSE(main->Toolbar()->IsVisible());
    EXPECT_TRUE(WaitFor(inBottomBand)) << describe();
    main->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR, 0);
    ASSERT_TRUE(main->Toolbar()->IsVisible());
    EXPECT_TRUE(WaitFor(inBottomBand)) << describe();
    main->RemoveLoggedOnMenu();
    EXPECT_TRUE(WaitFor(inBottomBand)) << describe();
    main->LoadMenuBar(resources::IDR_MAIN_MENU);
    EXPECT_TRUE(WaitFor(inBottomBand)) << describe();

    messages->MoveWindow(5, 5, 100, 100);
    window->showNormal();
    window->resize(700, 500);
    EXPECT_TRUE(WaitFor([&] { return window->height() == 500 && inBottomBand(); })) << describe();
}

using MainFrameCommandsTest = WithMenuCommands<MainFrameTest>;

// The buttons follow their commands as soon as the logon has finished and as soon as a market
// logs off, not at the bar's next check.
TEST_F(MainFrameCommandsTest, TheToolbarButtonsFollowTheLogonAndALogOffAtOnce) {
    // The options calculator is a CO right; its sheet stands in.
    VEVARORADEre::SetCommandTarget(ID_OPTIONS_CALCULATOR, [](CWnd*, int) { return true; });
    LogOn();
    CMainToolbar* bar = main->Toolbar();
    ASSERT_TRUE(bar != nullptr && bar->IsVisible());
    auto followsTheCommands = [&] {
        for (int i = 0; i < bar->GetButtonCount(); ++i) {
            const int command = bar->GetCommandAt(i);
            if (command == 0) continue;
            EXPECT_EQ(bar->IsButtonEnabled(i), main->IsCommandEnabled(static_cast<UINT>(command))) << command;
        }
    };
    auto enabled = [&](UINT command) { return bar->IsButtonEnabled(bar->CommandToIndex(static_cast<int>(command))); };

    // What the relay posts once the logon window has the market logged on.
    main->SendMessage(WM_LOGON_FINISHED, 0, 0);
    followsTheCommands();
    EXPECT_TRUE(enabled(ID_HELP_FILE));
    EXPECT_TRUE(enabled(ID_OPTIONS_CALCULATOR));
    EXPECT_FALSE(enabled(ID_MARKET_MOVEMENT));  // its window is not built

    gApp.m_Utility.LogOffMarket(1);
    followsTheCommands();
    EXPECT_FALSE(enabled(ID_OPTIONS_CALCULATOR));
    EXPECT_TRUE(enabled(ID_HELP_FILE));
    VEVARORADEre::SetCommandTarget(ID_OPTIONS_CALCULATOR, {});
}

TEST_F(MainFrameTest, TheFirstLogonDeletesTemporaryThemesAndAppliesTheStartupTheme) {
    for (auto& config : gApp.m_Config) SetConfigField(config.m_Record, *FindConfigField("LogDrive"), "C");
    const std::filesystem::path folder = CUtility::ToLocalPath(CTheme().GetThemeFolder());
    std::filesystem::create_directories(folder);
    // The platform marker is there, so the logon keeps the theme folder.
    gApp.m_Utility.CheckOsVersionChange();
    std::ofstream(folder / "Theme_42_1-Temporary.thm") << "left from a session with two markets";
    LogOn();
    EXPECT_FALSE(std::filesystem::exists(folder / "Theme_42_1-Temporary.thm"));
    EXPECT_TRUE(std::filesystem::exists(folder / "ZortCO Standard.thm"));
    EXPECT_EQ(CAppRegistry().ReadDefaultTheme(1), "ZortCO Standard");
    EXPECT_EQ(gApp.m_strTheme, "ZortCO Standard");
    // A first logon also asks the self-trade-prevention question; no box may be about the theme.
    for (const auto& box : Boxes()) EXPECT_EQ(box.find("heme"), std::string::npos) << box;
}

namespace {

QAction* FindMenuAction(const QMenuBar* bar, UINT id) {
    for (QAction* top : bar->actions()) {
        if (top->menu() == nullptr) continue;
        for (QAction* a : top->menu()->actions()) {
            if (!a->isSeparator() && a->menu() == nullptr && a->data().toUInt() == id) return a;
        }
    }
    return nullptr;
}

std::vector<std::string> MenuTitles(const QMenuBar* bar) {
    std::vector<std::string> out;
    for (QAction* a : bar->actions()) out.push_back(a->text().toStdString());
    return out;
}

}  // namespace

// Market > Logout, Permanent, Enter, and the next logon from the same logon window: the frame is
// as the first logon left it, its menu bar included.
TEST_F(MainFrameTest, ASecondLogonAfterASignOffLeavesTheFrameAsTheFirst) {
    LogOn();
    main->SendMessage(WM_LOGON_FINISHED, 0, 0);
    QMenuBar* bar = main->MainWindow()->menuBar();
    const std::vector<std::string> first = MenuTitles(bar);
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(bar->isVisible());
    QAction* logout = FindMenuAction(bar, ID_APP_LOGOUT);
    ASSERT_NE(logout, nullptr);
    const bool looked = modaltest::WithModalDialog<CSignOff>(
        [&] {
            logout->trigger();
            WaitFor([] { return FrameOf(WT_LOGON)->IsWindowVisible(); });
        },
        [](CSignOff& strip) {
            QTest::mouseClick(strip.GetDlgItem(resources::IDC_SIGNOFF_PERMANENT)->GetSafeWidget(), Qt::LeftButton);
            QTest::mouseClick(strip.GetDlgItem(resources::IDC_SIGNOFF_ENTER)->GetSafeWidget(), Qt::LeftButton);
        });
    ASSERT_TRUE(looked);
    ASSERT_TRUE(WaitFor([] { return FrameOf(WT_LOGON)->IsWindowVisible() && gApp.CountActiveMarkets() == 0; }));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(main->GetAcceleratorTable(), resources::IDR_PRELOGON_KEYS);

    gApp.m_MarketSession[1].m_nUserId = 42;
    ASSERT_EQ(main->SendMessage(WM_LOGON_COMPLETE, 1, 0), 0);
    gApp.m_MarketSession[1].m_bActive.Store(1);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(gApp.m_bMenuShown, 1);
    EXPECT_EQ(MenuTitles(bar), first);
    EXPECT_TRUE(main->Toolbar()->IsVisible());
    EXPECT_EQ(main->GetAcceleratorTable(), resources::IDR_LOGGEDON_KEYS);
}

// The logon window shown over a running session takes the menu off; going back to the session
// puts it back.
TEST_F(MainFrameTest, TheMenuComesBackWithTheSessionAfterTheLogonWindowWasShownOverIt) {
    LogOn();
    QMenuBar* bar = main->MainWindow()->menuBar();
    ASSERT_TRUE(bar->isVisible());
    main->SendMessage(WM_COMMAND, ID_RETURN_TO_LOGON, 0);
    ASSERT_TRUE(FrameOf(WT_LOGON)->IsWindowVisible());
    EXPECT_FALSE(bar->isVisible());
    main->SendMessage(WM_CLOSE);
    EXPECT_FALSE(FrameOf(WT_LOGON)->IsWindowVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(gApp.m_bMenuShown, 1);
}

// Plain commands are drawn without a check box; an option toggle shows its mark when it is on.
TEST_F(MainFrameTest, OnlyCheckedMenuItemsShowAMark) {
    LogOn();
    gApp.m_bOrderConfirmation = 1;
    gApp.m_bDisablePrimary = 0;
    QMenuBar* bar = main->MainWindow()->menuBar();
    int checked = 0;
    int plain = 0;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        ASSERT_NE(menu, nullptr);
        menu->popup(QPoint(10, 10));
        ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || a->menu() != nullptr) continue;
            const UINT id = a->data().toUInt();
            const bool on = main->GetCommandCheck(id) == 1;
            EXPECT_EQ(a->isCheckable(), on) << a->text().toStdString();
            EXPECT_EQ(a->isChecked(), on) << a->text().toStdString();
            (on ? checked : plain) += 1;
        }
        menu->hide();
    }
    EXPECT_GT(plain, 20);
    EXPECT_GE(checked, 1);
    EXPECT_TRUE(FindMenuAction(bar, 32856)->isChecked());
    EXPECT_FALSE(FindMenuAction(bar, 32850)->isCheckable());
}

// From the logon's end to the sign-off the frames the user brings up are remembered in order, so
// that the order keys find the window on top.
TEST_F(MainFrameTest, FocusTrackingRunsFromTheLogonToTheSignOff) {
    EXPECT_EQ(gApp.m_bFocusTracking, 0);
    LogOn();
    EXPECT_EQ(gApp.m_bFocusTracking, 1);
    CMDIChild* depth = FrameOf(WT_MBP, 0);
    ASSERT_NE(depth, nullptr);
    ASSERT_FALSE(depth->IsWindowVisible());
    EXPECT_EQ(CUtility::GetTopDepthWindow(), nullptr);
    depth->SetDefaultFocusOnShow(1);  // a window that takes the focus when shown
    depth->ShowChild(1);
    EXPECT_EQ(CUtility::GetTopDepthWindow(), depth->GetView());
    EXPECT_EQ(CUtility::GetActiveChildView(), depth->GetView());
    EXPECT_EQ(CUtility::GetTopWindowOfKind(WT_MBP), depth->GetView());
    main->SendMessage(WM_SIGN_OFF_RESET, 1, 0);
    EXPECT_EQ(gApp.m_bFocusTracking, 0);
    EXPECT_TRUE(gApp.m_FocusList.empty());
    EXPECT_EQ(CUtility::GetTopDepthWindow(), nullptr);
}

// The link drops while the self-trade-prevention box is up: the sign-off runs in the box's loop,
// and the logon build that the box interrupted stops instead of going on over no session.
TEST_F(MainFrameTest, ALinkLostWhileTheSelfTradePreventionBoxIsUpEndsTheLogonBuild) {
    StandInEverything();
    StartThreads();
    ASSERT_EQ(main->SendMessage(WM_CHANNEL_READY, 3, 0), 0);
    gApp.m_nMarket = 1;
    gApp.m_MarketSession[1].m_nUserId = 42;
    auto* logon = dynamic_cast<CCountingView*>(gApp.GetWindow(WT_LOGON, 0));
    ASSERT_NE(logon, nullptr);
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord& r) {
        if (r.caption != "Self Trade Prevention Option") return IDOK;
        // The channel finds the link gone while the user reads the box.
        QTimer::singleShot(0, [] {
            gApp.m_MarketSession[1].m_bSignOnPending = 1;
            gApp.m_pMainFrame->PostMessage(WM_INTERACTIVE_LOST, 0, 0);
            QTimer::singleShot(100, [] { platform::AnswerHeldMessageBox(IDNO); });
        });
        return platform::kHoldMessageBox;
    });
    EXPECT_EQ(main->SendMessage(WM_LOGON_COMPLETE, 1, 0), -1);
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
    Settle(100);
    EXPECT_EQ(gApp.m_bLoggedOn, 0);
    EXPECT_TRUE(FrameOf(WT_LOGON)->IsWindowVisible());
    EXPECT_EQ(main->GetAcceleratorTable(), resources::IDR_PRELOGON_KEYS);
    EXPECT_EQ(gApp.m_bFocusTracking, 0);
    // The logon window was never told to go on.
    EXPECT_EQ(logon->logonCompletes, 0);
    EXPECT_EQ(Live(WT_MARKET_WATCH), 0);
}

// The automatic lock runs on the frame's own clock: an idle terminal locks without any input, a
// key before the deadline moves it on, a key after it finds the terminal locked.
TEST_F(MainFrameCommandsTest, TheAutomaticLockFiresOnAnIdleTerminalAndAKeyAfterTheDeadlineLocks) {
    app->InstallMessageFilter();
    LogOn();
    platform::FakeClock clock;
    clock.tickCount = 1000;
    platform::SetFakeClock(clock);
    int locks = 0;
    CZORTMain::SetSignOffDialog([&](CZORTMain*, bool lock) { locks += lock ? 1 : 100; });
    QWidget* view = FrameOf(WT_MARKET_WATCH)->GetView()->GetSafeWidget();
    ASSERT_NE(view, nullptr);
    // No interval: never.
    gApp.m_MarketSession[1].m_nLockInterval = 0;
    Settle(1200);
    platform::AdvanceFakeClock(1000000);
    Settle(1200);
    EXPECT_EQ(locks, 0);
    // The interval of the logon market, whatever market is current.
    gApp.m_MarketSession[1].m_nLockInterval = 60;
    gApp.m_nMarket = 0;
    Settle(1200);  // a tick starts the deadline
    platform::AdvanceFakeClock(59000);
    QTest::keyClick(view, Qt::Key_Down);  // input moves it on
    platform::AdvanceFakeClock(59000);
    Settle(1200);
    EXPECT_EQ(locks, 0);
    platform::AdvanceFakeClock(2000);
    EXPECT_TRUE(WaitFor([&] { return locks == 1; }));  // nobody touched anything
    // Past the deadline the next key locks, and goes no further.
    platform::AdvanceFakeClock(61000);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(locks, 2);
    // While a sign-off strip is up the lock waits.
    gApp.m_bSignOffActive = 1;
    platform::AdvanceFakeClock(120000);
    Settle(1200);
    EXPECT_EQ(locks, 2);
    gApp.m_bSignOffActive = 0;
}

// At the lock a corporate manager's keys stay in the strip: Ctrl+Shift+T, U and R typed into its
// password field open nothing, and every command but Help is refused while it is locked.
TEST_F(MainFrameCommandsTest, AKeyPressedInTheLockStripsPasswordFieldOpensNothing) {
    app->InstallMessageFilter();
    LogOn();
    gApp.m_nLogonMarket = 1;
    CMarketSession& s = gApp.m_MarketSession[1];
    s.m_nUserType = 4;
    s.m_nUserCategory = 4;
    s.SetPasswordCheck("Corp@020", 8);
    ASSERT_TRUE(main->IsCommandEnabled(ID_RESET_PASSWORD));
    CModalWatch watch([](CDialog* d) { return dynamic_cast<CSignOff*>(d) != nullptr; });
    bool enabledWhileLocked = true;
    bool helpWhileLocked = false;
    const bool looked = modaltest::WithModalDialog<CSignOff>([&] { CSignOff::Run(main, true); },
                                                             [&](CSignOff& strip) {
                                                                 QWidget* field = strip.GetDlgItem(resources::IDC_SIGNOFF_PASSWORD)->GetSafeWidget();
                                                                 for (Qt::Key key : {Qt::Key_T, Qt::Key_U, Qt::Key_R})
                                                                     QTest::keyClick(field, key, Qt::ControlModifier | Qt::ShiftModifier);
                                                                 Settle(50);
                                                                 enabledWhileLocked = main->IsCommandEnabled(ID_RESET_PASSWORD);
                                                                 helpWhileLocked = main->IsCommandEnabled(ID_HELP_FILE);
                                                             });
    ASSERT_TRUE(looked);
    EXPECT_TRUE(watch.opened.empty()) << watch.opened.front();
    EXPECT_FALSE(enabledWhileLocked);
    EXPECT_TRUE(helpWhileLocked);
    EXPECT_TRUE(main->IsCommandEnabled(ID_RESET_PASSWORD));
}

// The lock's own guard: a toolbar click queued as the automatic lock comes up reaches the frame
// inside the lock strip's loop, and the locked terminal refuses its command.
TEST_F(MainFrameCommandsTest, AToolbarClickQueuedAsTheLockComesUpRunsNothingAtTheLockedTerminal) {
    int calculators = 0;
    VEVARORADEre::SetCommandTarget(ID_OPTIONS_CALCULATOR, [&](CWnd*, int) {
        ++calculators;
        return true;
    });
    app->InstallMessageFilter();
    LogOn();
    main->SendMessage(WM_LOGON_FINISHED, 0, 0);
    gApp.m_nLogonMarket = 1;
    gApp.m_MarketSession[1].SetPasswordCheck("Deal@025", 8);
    CMainToolbar* bar = main->Toolbar();
    ASSERT_TRUE(bar != nullptr && bar->IsVisible());
    QWidget* button = nullptr;
    for (QAction* a : bar->Bar()->actions())
        if (a->data().toUInt() == ID_OPTIONS_CALCULATOR) button = bar->Bar()->widgetForAction(a);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    // Unlocked, the button's command runs.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return calculators == 1; }));
    CModalWatch watch([](CDialog* d) { return dynamic_cast<CSignOff*>(d) != nullptr; });
    QTest::mouseClick(button, Qt::LeftButton);
    const bool looked = modaltest::WithModalDialog<CSignOff>([&] { CSignOff::Run(main, true); },
                                                             [&](CSignOff&) { Settle(100); });
    VEVARORADEre::SetCommandTarget(ID_OPTIONS_CALCULATOR, {});
    ASSERT_TRUE(looked);
    EXPECT_EQ(calculators, 1);
    EXPECT_TRUE(watch.opened.empty()) << watch.opened.front();
}

// A modal dialog owns its keys: over an unlocked terminal, a corporate manager's Ctrl+Shift+T,
// U and R typed in the About box open nothing behind it, though each command is enabled.
TEST_F(MainFrameCommandsTest, TheFramesKeysPressedInAModalDialogOpenNothingAtAnUnlockedTerminal) {
    app->InstallMessageFilter();
    LogOn();
    CMarketSession& s = gApp.m_MarketSession[1];
    s.m_nUserType = 4;
    s.m_nUserCategory = 4;
    ASSERT_EQ(gApp.m_bTerminalLocked, 0);
    ASSERT_TRUE(main->IsCommandEnabled(ID_RESET_PASSWORD));
    CModalWatch watch([](CDialog* d) { return dynamic_cast<CAboutDlg*>(d) != nullptr; });
    const bool looked = modaltest::WithModalDialog<CAboutDlg>([&] { main->SendMessage(WM_COMMAND, ID_APP_ABOUT, 0); },
                                                              [&](CAboutDlg& about) {
                                                                  for (Qt::Key key : {Qt::Key_T, Qt::Key_U, Qt::Key_R})
                                                                      dealerkeys::Press(about.GetSafeWidget(), key,
                                                                                        Qt::ControlModifier | Qt::ShiftModifier);
                                                                  Settle(100);
                                                              });
    ASSERT_TRUE(looked);
    EXPECT_TRUE(watch.opened.empty()) << watch.opened.front();
    EXPECT_TRUE(main->IsCommandEnabled(ID_RESET_PASSWORD));
}

// The question of the self-trade-prevention default offers a change only where the dialog that
// makes it exists; there its Yes opens it.
TEST_F(MainFrameCommandsTest, TheSelfTradePreventionBoxOffersOnlyTheChangeThatCanBeMade) {
    int opened = 0;
    VEVARORADEre::SetCommandTarget(ID_ORDER_ENTRY_DEFAULT, [&](CWnd*, int) {
        ++opened;
        return true;
    });
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord& r) { return (r.type & 0xF) == MB_YESNO ? IDYES : IDOK; });
    LogOn();
    VEVARORADEre::SetCommandTarget(ID_ORDER_ENTRY_DEFAULT, {});
    platform::MessageBoxRecord box;
    for (const auto& r : platform::MessageBoxRecords())
        if (r.caption == "Self Trade Prevention Option") box = r;
    EXPECT_EQ(box.text, "Self Trade Prevention Option is set to 'Cancel Passive Order' by default. \nDo you want to change it?");
    EXPECT_EQ(box.type & 0xF, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(opened, 1);
}

// The strip's numbered tabs ("1", "2") stand wholly inside it at its low height: they take a
// second column rather than run past its bottom edge.
TEST_F(MainFrameTest, TheMessageStripsNumberedTabsStayInsideTheStrip) {
    LogOn();
    CMDIChild* messages = FrameOf(WT_MESSAGE_WINDOW);
    ASSERT_NE(messages, nullptr);
    messages->ShowWindow(SW_SHOW);
    gApp.SetWindowLayoutHeight(WT_MESSAGE_WINDOW, 0, 36);
    CPosition().Arrange(WT_MESSAGE_WINDOW);
    auto* tabs = dynamic_cast<CTabCtrl*>(messages->GetDlgItem(IDC_PANE_TABS));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetItemCount(), 2);
    ASSERT_TRUE(WaitFor([&] { return Geometry(messages).height() == 36; }));
    RECT client{};
    tabs->GetClientRect(&client);
    RECT frameClient{};
    messages->GetClientRect(&frameClient);
    EXPECT_LE(client.bottom, frameClient.bottom);
    for (int i = 0; i < tabs->GetItemCount(); ++i) {
        RECT item{};
        ASSERT_TRUE(tabs->GetItemRect(i, &item));
        EXPECT_GE(item.top, 0) << i;
        EXPECT_LE(item.bottom, client.bottom) << i;
        EXPECT_LE(item.right, client.right) << i;
    }
}
