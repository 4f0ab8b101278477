// Worker threads and their thread windows: handler creation and recording, destruction, the
// thread's database commands, quitting; the ticker and user-interface helper handlers.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "net/netmessages.h"
#include "net/threadwnd.h"
#include "net/tickerthrdhndlr.h"
#include "net/uihelperthdhdlr.h"
#include "net/zplusthread.h"
#include "platform/messages.h"
#include "tests/net/net_fixture.h"

using namespace nettest;

namespace {

class ThreadWindows : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        thread = std::make_unique<CZPlusThread>(5);
        ASSERT_TRUE(thread->Start());
        hThread = gApp.GetThreadWindow(5);
        ASSERT_EQ(hThread, thread->GetThreadWindowHandle());
    }
    void TearDown() override {
        StopThread(thread.get());
        thread.reset();
        CThreadWnd::ClearRegistrations();
        CTickerThrdHndlr::SetSecurityLockHooks(nullptr, nullptr);
        CUIHelperThdHdlr::SetMbpKeyReaderCM(nullptr);
        NetFixture::TearDown();
    }
    LRESULT Command(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return ::SendMessage(hThread, msg, wParam, lParam); }

    std::unique_ptr<CZPlusThread> thread;
    HWND hThread = nullptr;
};

class CHandlerStub : public CWnd {};

}  // namespace

TEST_F(ThreadWindows, BuiltInHandlersAreCreatedOnTheThreadAndRecorded) {
    EXPECT_EQ(Command(WM_THREAD_CREATE_HANDLER, 58), 0);
    EXPECT_EQ(Command(WM_THREAD_CREATE_HANDLER, 61), 0);
    ASSERT_EQ(gApp.GetWindowCount(58), 1);
    ASSERT_EQ(gApp.GetWindowCount(61), 1);
    EXPECT_NE(dynamic_cast<CTickerThrdHndlr*>(gApp.GetWindow(58, 0)), nullptr);
    EXPECT_NE(dynamic_cast<CUIHelperThdHdlr*>(gApp.GetWindow(61, 0)), nullptr);
    EXPECT_EQ(gApp.m_WindowTable[58][0].nThreadId, thread->ThreadId());
    EXPECT_EQ(GetWindowThreadProcessId(gApp.GetWindowHandle(61, 0)), thread->ThreadId());
    EXPECT_EQ(gApp.GetWindow(58, 0)->GetCaption(), "Ticker Thread Handler");
    EXPECT_EQ(gApp.GetWindow(61, 0)->GetCaption(), "Thread Handler");
    EXPECT_EQ(gApp.GetWindow(61, 0)->GetDlgCtrlID(), 61u);
    EXPECT_EQ(gApp.m_WindowTable[61][0].cListed, 0);
    EXPECT_EQ(gApp.m_WindowTable[58][0].cListed, 1);
}

TEST_F(ThreadWindows, HandlersOfLaterSubsystemsComeFromTheirFactories) {
    EXPECT_EQ(Command(WM_THREAD_CREATE_HANDLER, 24), 0);  // no factory: nothing is made
    EXPECT_EQ(gApp.GetWindowCount(24), 0);
    CThreadWnd::RegisterHandlerFactory(24, [] { return new CHandlerStub; });
    Command(WM_THREAD_CREATE_HANDLER, 24);
    ASSERT_EQ(gApp.GetWindowCount(24), 1);
    EXPECT_EQ(gApp.m_WindowTable[24][0].cListed, 0);
    EXPECT_EQ(GetWindowThreadProcessId(gApp.GetWindowHandle(24, 0)), thread->ThreadId());

    // The print thread's window is known to other threads by its handle only.
    std::atomic<CHandlerStub*> printer{nullptr};
    CThreadWnd::RegisterHandlerFactory(1001, [&] { return printer = new CHandlerStub; });
    Command(WM_THREAD_CREATE_HANDLER, 1001);
    ASSERT_NE(printer.load(), nullptr);  // the command was sent: the worker is done with it
    const HWND print = gApp.GetPrintThreadHandle();
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print, printer.load()->GetSafeHwnd());
    EXPECT_EQ(GetWindowThreadProcessId(print), thread->ThreadId());
    EXPECT_EQ(printer.load()->GetDlgCtrlID(), 1001u);
    EXPECT_EQ(printer.load()->GetCaption(), "Thread Handler");

    CThreadWnd::RegisterHandlerFactory(1001, [] { return nullptr; });
    Command(WM_THREAD_CREATE_HANDLER, 1001);
    EXPECT_TRUE(WaitFor([] { return HasBox(kThreadInitFailedText); }));

    std::atomic<bool> onGui{false};
    std::atomic<HWND> worker{nullptr};
    CThreadWnd::RegisterDialogFactory(
        8,
        [&](HWND part) {
            onGui = platform::IsGuiThread();
            worker = part;
        },
        [] { return new CHandlerStub; });
    Command(WM_THREAD_CREATE_HANDLER, 8);
    EXPECT_TRUE(onGui);
    ASSERT_NE(worker.load(), nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(worker.load()), thread->ThreadId());  // the worker's share
    EXPECT_EQ(Command(WM_THREAD_CREATE_HANDLER, 999), 0);
}

TEST_F(ThreadWindows, DestroyWindowEmptiesItsEntry) {
    CThreadWnd::RegisterHandlerFactory(24, [] { return new CHandlerStub; });
    Command(WM_THREAD_CREATE_HANDLER, 24);
    HWND h = gApp.GetWindowHandle(24, 0);
    ASSERT_NE(h, nullptr);
    Command(WM_THREAD_DESTROY_WINDOW, 24, 0);
    EXPECT_EQ(gApp.GetWindowCount(24), 0);
    EXPECT_EQ(gApp.GetWindow(24, 0), nullptr);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(thread->GetThreadWnd().OwnedCount(), 0u);
}

TEST_F(ThreadWindows, DatabasesAreOpenedOncePerThread) {
    int opens = 0;
    bool succeed = false;
    CThreadWnd::SetDatabaseHooks({[&](int) { ++opens; return succeed; }, [&](int) { ++opens; return true; },
                                  [] { return true; }, [](int) { return true; }});
    EXPECT_EQ(Command(WM_THREAD_OPEN_COMMON_DB, 1), 1);
    EXPECT_EQ(gApp.m_bCommonDbOpen[5].load(), 0);  // a failed open is tried again later
    succeed = true;
    Command(WM_THREAD_OPEN_COMMON_DB, 1);
    Command(WM_THREAD_OPEN_COMMON_DB, 1);
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(gApp.m_bCommonDbOpen[5].load(), 1);
    Command(WM_THREAD_OPEN_INDIVIDUAL_DB, 1);
    Command(WM_THREAD_OPEN_INDIVIDUAL_DB, 1);
    EXPECT_EQ(opens, 3);
    EXPECT_EQ(gApp.m_bIndividualDbOpen[5][1].load(), 1);
    EXPECT_EQ(Command(WM_THREAD_CLOSE_COMMON_DB), 1);
    EXPECT_EQ(Command(WM_THREAD_CLOSE_INDIVIDUAL_DB, 1), 1);
    EXPECT_EQ(gApp.m_bCommonDbOpen[5].load(), 0);
    EXPECT_EQ(gApp.m_bIndividualDbOpen[5][1].load(), 0);
}

TEST_F(ThreadWindows, QuitEndsTheThreadWithItsWindows) {
    Command(WM_THREAD_CREATE_HANDLER, 61);
    HWND handler = gApp.GetWindowHandle(61, 0);
    ASSERT_NE(handler, nullptr);
    CThreadWnd::RegisterHandlerFactory(1001, [] { return new CHandlerStub; });
    Command(WM_THREAD_CREATE_HANDLER, 1001);
    ASSERT_NE(gApp.GetPrintThreadHandle(), nullptr);
    // A window of the thread kept as a dialog leaves no record behind.
    CThreadWnd::RegisterDialogFactory(67, [](HWND) {}, [] {
        auto* part = new CHandlerStub;
        gApp.SetDialog(27, part, nullptr);
        return part;
    });
    Command(WM_THREAD_CREATE_HANDLER, 67);
    ASSERT_TRUE(gApp.SnapshotDialog(27).bKept);
    EXPECT_EQ(Command(WM_THREAD_QUIT), 1);
    EXPECT_TRUE(thread->wait(3000));
    EXPECT_FALSE(IsWindow(handler));
    EXPECT_EQ(gApp.GetWindowCount(61), 0);
    EXPECT_EQ(gApp.GetThreadWindow(5), nullptr);
    EXPECT_EQ(gApp.GetPrintThreadHandle(), nullptr);
    EXPECT_FALSE(gApp.SnapshotDialog(27).bKept);
}

namespace {

std::atomic<int> gLiveDialogs{0};
std::atomic<int> gForeignDialogTouches{0};

// A kept dialog that counts its lives and notes being destroyed or deleted off its own thread.
class CKeptDialogStub : public CWnd {
public:
    CKeptDialogStub() { ++gLiveDialogs; }
    ~CKeptDialogStub() override {
        if (OwnerThreadId() != 0 && OwnerThreadId() != GetCurrentThreadId()) ++gForeignDialogTouches;
        --gLiveDialogs;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_DESTROY && OwnerThreadId() != GetCurrentThreadId()) ++gForeignDialogTouches;
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

CKeptDialogStub* NewKeptDialog(int index) {
    auto* d = new CKeptDialogStub;
    d->CreateHidden("kept");
    gApp.SetDialog(index, d, d);
    return d;
}

}  // namespace

// A kept dialog is destroyed, deleted and cleared on the thread it belongs to, whichever thread
// window is asked: the GUI thread's dialog on the GUI thread, a worker's window on that worker.
TEST_F(ThreadWindows, KeptDialogGoesOnItsOwnThread) {
    gLiveDialogs = 0;
    gForeignDialogTouches = 0;
    CKeptDialogStub* dialog = NewKeptDialog(5);
    const HWND h = dialog->GetSafeHwnd();
    EXPECT_EQ(Command(WM_THREAD_DESTROY_KEPT_WINDOW, 5), 0);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(gApp.SnapshotDialog(5).bKept);
    EXPECT_EQ(gLiveDialogs.load(), 0);
    EXPECT_EQ(Command(WM_THREAD_DESTROY_KEPT_WINDOW, 5), 0);  // empty: nothing
    EXPECT_EQ(Command(WM_THREAD_DESTROY_KEPT_WINDOW, 43), 0);
    EXPECT_EQ(Command(WM_THREAD_DESTROY_KEPT_WINDOW, static_cast<WPARAM>(-1)), 0);

    // The security graph's share on worker 6, asked of worker 5: worker 6 lets it go.
    auto six = std::make_unique<CZPlusThread>(6);
    ASSERT_TRUE(six->Start());
    std::atomic<CKeptDialogStub*> part{nullptr};
    CThreadWnd::RegisterDialogFactory(67, [](HWND) {}, [&] {
        auto* p = new CKeptDialogStub;
        gApp.SetDialog(27, p, nullptr);
        return part = p;
    });
    ::SendMessage(gApp.GetThreadWindow(6), WM_THREAD_CREATE_HANDLER, 67, 0);
    ASSERT_NE(part.load(), nullptr);
    EXPECT_EQ(gApp.SnapshotDialog(27).nThreadId, six->ThreadId());
    EXPECT_EQ(gApp.GetDialog(27), nullptr);  // not this thread's to read
    EXPECT_EQ(six->GetThreadWnd().OwnedCount(), 1u);
    EXPECT_EQ(Command(WM_THREAD_DESTROY_KEPT_WINDOW, 27), 0);
    EXPECT_FALSE(gApp.SnapshotDialog(27).bKept);
    EXPECT_EQ(six->GetThreadWnd().OwnedCount(), 0u);
    EXPECT_EQ(gLiveDialogs.load(), 0);
    EXPECT_EQ(gForeignDialogTouches.load(), 0);
    StopThread(six.get());
}

// The worker destroys the kept dialog of slot 3 while the GUI thread keeps opening and closing
// dialogs in slots 3 and 4: each dialog is deleted once, on the GUI thread, and the worker never
// reads one (a dialog deleted before its record is cleared would otherwise be read after it was
// freed, or deleted twice).
TEST_F(ThreadWindows, KeptDialogMayCloseWhileAWorkerDestroysIt) {
    gLiveDialogs = 0;
    gForeignDialogTouches = 0;
    for (int i = 0; i < 3000; ++i) {
        NewKeptDialog(3);
        ::PostMessage(hThread, WM_THREAD_DESTROY_KEPT_WINDOW, 3, 0);
        NewKeptDialog(4);
        if (i % 2) std::this_thread::yield();
        platform::PumpMessages();
        // The dialogs close by themselves: window, object, then the record.
        for (int index : {3, 4}) {
            if (CWnd* dialog = gApp.GetDialog(index)) {
                dialog->DestroyWindow();
                delete dialog;
                std::this_thread::yield();
                gApp.ClearDialog(dialog);
            }
        }
    }
    EXPECT_EQ(gLiveDialogs.load(), 0);
    EXPECT_EQ(gForeignDialogTouches.load(), 0);
}

TEST_F(ThreadWindows, ChildViewsAreMadeAndKeptOnTheWorker) {
    std::atomic<LPARAM> seen{0};
    std::atomic<int> slot{-1};
    CThreadWnd::SetChildCreator([&](LPARAM ctx) -> CWnd* {
        seen = ctx;
        slot = platform::CurrentThreadIndex();
        if (ctx == 0) return nullptr;
        auto* view = new CHandlerStub();
        view->CreateHidden("view");
        return view;
    });
    EXPECT_EQ(Command(WM_THREAD_CREATE_CHILD, 0, 1234), 1);
    EXPECT_EQ(seen.load(), 1234);
    EXPECT_EQ(slot.load(), 5);
    EXPECT_EQ(Command(WM_THREAD_CREATE_CHILD, 0, 0), 0);
}

namespace {

// A ticker window's published sink: counts the records it is given (on the handler's thread).
class CTickerRecords : public ITickerEntrySink {
public:
    void AddTickerEntry(const uint8_t* record) override {
        std::lock_guard guard(lock);
        records.push_back(record[0]);
    }
    std::mutex lock;
    std::vector<int> records;
};

// A ticker window: registered under its market's type, with its sink published.
class CTickerStub : public CWnd {
public:
    explicit CTickerStub(int type) : sink(std::make_shared<CTickerRecords>()) {
        CreateHidden("ticker");
        gApp.RegisterWindow(type, this);
        CTickerThrdHndlr::PublishTickerSink(GetSafeHwnd(), sink);
    }
    ~CTickerStub() override {
        CTickerThrdHndlr::PublishTickerSink(GetSafeHwnd(), nullptr);
        if (SessionExists()) for (int type : {2, 3}) gApp.UnregisterWindow(type, this);
    }
    std::shared_ptr<CTickerRecords> sink;
    std::mutex& lock = sink->lock;
    std::vector<int>& records = sink->records;
};

// A depth window that publishes a token, a market type, a kind and its visibility.
class CDepthStub : public CRecordingWnd {
public:
    CDepthStub(int type, int32_t token, int16_t marketType, int16_t kind = 0, bool visible = true) {
        gApp.RegisterWindow(type, this);
        gApp.PublishWindowView(type, GetSafeHwnd(), WINDOW_VIEW{token, marketType, kind, visible ? uint8_t{1} : uint8_t{0}});
    }
};

Bytes TickerBroadcast(int records, int size) {
    Bytes m = Msg(7202, static_cast<int16_t>(42 + records * size));
    m[40] = static_cast<uint8_t>(records >> 8);
    m[41] = static_cast<uint8_t>(records);
    for (int i = 0; i < records; ++i) m[static_cast<size_t>(42 + i * size)] = static_cast<uint8_t>(i + 1);
    CUtility::SwapHeader(m.data());
    return m;
}

// Lock hooks whose every lock and free notes how many records the ticker window had by then.
void NoteLocksAndFrees(std::mutex& lock, std::vector<std::string>& calls, CTickerStub& co) {
    CTickerThrdHndlr::SetSecurityLockHooks(
        [&] {
            std::lock_guard g(lock), g2(co.lock);
            calls.push_back("L" + std::to_string(co.records.size() + 1));
            return true;
        },
        [&] {
            std::lock_guard g(lock), g2(co.lock);
            calls.push_back("F" + std::to_string(co.records.size()));
            return true;
        });
}

}  // namespace

TEST_F(ThreadWindows, TickerRecordsAreHandedOnUnderALockOfTenRecordsAtATime) {
    std::mutex lock;
    std::vector<std::string> calls;
    CTickerStub co(3);
    Command(WM_THREAD_CREATE_HANDLER, 58);
    HWND handler = gApp.GetWindowHandle(58, 0);
    Bytes m = TickerBroadcast(25, kTickerRecordCO);
    NoteLocksAndFrees(lock, calls, co);
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(handler, WM_HOST_DATA, 0x0301, m.data(), static_cast<WORD>(m.size())));
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard g(co.lock);
        return co.records.size() == 25;
    }));
    Settle(30);
    std::lock_guard g(lock);
    EXPECT_EQ(calls, (std::vector<std::string>{"L1", "F10", "L11", "F20", "L21", "F25"}));
    EXPECT_EQ(co.records.front(), 1);
    EXPECT_EQ(co.records.back(), 25);
}

// Broadcasts that wait together are one burst: a hold of ten records runs on from one message
// into the next, records keep their order, and a message of another code or market between them
// is only released.
TEST_F(ThreadWindows, TickerBroadcastsWaitingTogetherShareTheirHoldsOfTenRecords) {
    std::mutex lock;
    std::vector<std::string> calls;
    CTickerStub co(3);
    Command(WM_THREAD_CREATE_HANDLER, 58);
    const HWND handler = gApp.GetWindowHandle(58, 0);
    NoteLocksAndFrees(lock, calls, co);
    // Three messages of four records, each record marked with its message and place.
    std::vector<Bytes> messages;
    for (int k = 0; k < 3; ++k) {
        Bytes m = TickerBroadcast(4, kTickerRecordCO);
        for (int i = 0; i < 4; ++i) m[static_cast<size_t>(42 + i * kTickerRecordCO)] = static_cast<uint8_t>(10 * (k + 1) + i);
        messages.push_back(m);
    }
    Bytes other = Msg(7201, 60);
    CUtility::SwapHeader(other.data());
    const int freeBefore = FreePoolNodes();
    {
        platform::PostBatch together;  // all on the handler's queue before it takes the first
        const auto post = [&](const Bytes& m, WORD lowWord) {
            ASSERT_TRUE(gApp.m_Utility.PostToWindow(handler, WM_HOST_DATA, lowWord, m.data(), static_cast<WORD>(m.size())));
        };
        post(messages[0], 0x0301);
        post(other, 0x0301);
        post(messages[1], 0x0301);
        post(messages[2], 0x0302);  // of no market: its records go nowhere
        post(messages[2], 0x0301);
    }
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard g(co.lock);
        return co.records.size() == 12;
    }));
    ASSERT_TRUE(WaitFor([&] { return FreePoolNodes() >= freeBefore; }));
    std::lock_guard g(lock), g2(co.lock);
    EXPECT_EQ(calls, (std::vector<std::string>{"L1", "F10", "L11", "F12"}));
    EXPECT_EQ(co.records, (std::vector<int>{10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33}));
}

TEST_F(ThreadWindows, TickerOfAnUnknownMarketIsOnlyReleased) {
    CTickerStub cm(2);
    Command(WM_THREAD_CREATE_HANDLER, 58);
    const int freeBefore = FreePoolNodes();
    Bytes m = TickerBroadcast(3, kTickerRecordCM);
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(gApp.GetWindowHandle(58, 0), WM_HOST_DATA, 0x0302, m.data(),
                                            static_cast<WORD>(m.size())));
    ASSERT_TRUE(WaitFor([&] { return FreePoolNodes() >= freeBefore; }));
    std::lock_guard g(cm.lock);
    EXPECT_TRUE(cm.records.empty());
}

// The handler looks a market's ticker windows and their sinks up again whenever a window is
// registered or unregistered, or a sink published or withdrawn.
TEST_F(ThreadWindows, TickerRecordsFollowTheRegisteredWindowsAndTheirLatestSinks) {
    CTickerThrdHndlr::SetSecurityLockHooks([] { return true; }, [] { return true; });
    Command(WM_THREAD_CREATE_HANDLER, 58);
    const HWND handler = gApp.GetWindowHandle(58, 0);
    auto first = std::make_unique<CTickerStub>(3);
    const auto count = [](CTickerRecords& sink) {
        std::lock_guard g(sink.lock);
        return sink.records.size();
    };
    // Sends a broadcast of two records; once the sink to wait for has them all, the message is done.
    const auto send = [&](CTickerRecords& waitFor, size_t expected) {
        Bytes m = TickerBroadcast(2, kTickerRecordCO);
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(handler, WM_HOST_DATA, 0x0301, m.data(), static_cast<WORD>(m.size())));
        ASSERT_TRUE(WaitFor([&] { return count(waitFor) == expected; })) << count(waitFor);
    };
    ASSERT_NO_FATAL_FAILURE(send(*first->sink, 2));
    // A sink published anew for the window replaces its first one.
    auto fresh = std::make_shared<CTickerRecords>();
    CTickerThrdHndlr::PublishTickerSink(first->GetSafeHwnd(), fresh);
    ASSERT_NO_FATAL_FAILURE(send(*fresh, 2));
    EXPECT_EQ(count(*first->sink), 2u);
    // Unregistered as its market's ticker, its sink still published, the window gets nothing
    // more; the window registered in its place gets the next message.
    gApp.UnregisterWindow(3, first.get());
    CTickerStub second(3);
    ASSERT_EQ(gApp.GetWindow(3, 0), &second);
    ASSERT_NO_FATAL_FAILURE(send(*second.sink, 2));
    EXPECT_EQ(count(*fresh), 2u);
    first.reset();
    ASSERT_NO_FATAL_FAILURE(send(*second.sink, 4));
    EXPECT_EQ(count(*fresh), 2u);
}

TEST_F(ThreadWindows, DepthBroadcastsReachOnlyWindowsShowingTheContract) {
    Command(WM_THREAD_CREATE_HANDLER, 61);
    HWND helper = gApp.GetWindowHandle(61, 0);
    CRecordingWnd watchHandler;
    gApp.RegisterWindow(24, &watchHandler);
    // Slot 0 freed before the routing: the window in slot 1 is still found.
    auto gone = std::make_unique<CDepthStub>(5, 2002, 1);
    CDepthStub shown(5, 1001, 1);
    gApp.UnregisterWindow(5, gone.get());
    gone.reset();
    CDepthStub hidden(5, 1001, 1, 0, false);  // takes slot 0; shows the contract, but hidden
    CDepthStub aggregate(73, 1001, 1, 2);
    ASSERT_EQ(gApp.GetWindow(5, 1), &shown);

    auto send = [&](const Bytes& m) {
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(helper, WM_HOST_DATA, 0x0301, m.data(), static_cast<WORD>(m.size())));
    };
    Bytes mbp = Msg(7208, 300);
    mbp[40] = 0;
    mbp[41] = 1;  // one record
    mbp[42] = 0;
    mbp[43] = 0;
    mbp[44] = 0x03;
    mbp[45] = 0xE9;  // token 1001
    mbp[46] = 0;
    mbp[47] = 1;  // market type 1
    CUtility::SwapHeader(mbp.data());
    send(mbp);
    ASSERT_TRUE(WaitFor([&] { return !watchHandler.received.empty() && !shown.received.empty(); }));
    Settle(30);
    EXPECT_EQ(watchHandler.received.size(), 1u);
    EXPECT_EQ(shown.received.size(), 1u);
    EXPECT_TRUE(hidden.received.empty());
    EXPECT_TRUE(aggregate.received.empty());  // kind 2 does not take 7208

    // What the helper goes by is what the window last published.
    gApp.PublishWindowView(5, hidden.GetSafeHwnd(), WINDOW_VIEW{1001, 1, 0, 1});
    send(mbp);
    ASSERT_TRUE(WaitFor([&] { return hidden.received.size() == 1 && shown.received.size() == 2; }));
    watchHandler.received.clear();
    shown.received.clear();
    hidden.received.clear();

    // For a token that no window shows, only the market-watch handler gets it.
    mbp[45] = 0x01;
    send(mbp);
    ASSERT_TRUE(WaitFor([&] { return watchHandler.received.size() == 1; }));
    Settle(30);
    EXPECT_TRUE(shown.received.empty());
    EXPECT_TRUE(hidden.received.empty());

    Bytes mba = Msg(7215, 60);
    mba[40] = 0;
    mba[41] = 0;
    mba[42] = 0x03;
    mba[43] = 0xE9;
    CUtility::SwapHeader(mba.data());
    send(mba);
    ASSERT_TRUE(WaitFor([&] { return aggregate.received.size() == 1; }));
    Bytes kind3 = mba;  // the same token as kind 3: not for this window
    int16_t code = 7216;
    std::memcpy(kind3.data() + 10, &code, 2);
    send(kind3);
    Settle(60);
    EXPECT_EQ(aggregate.received.size(), 1u);
}

// The ticker window lives on the GUI thread and may go while the handler is giving its sink a
// record: the sink stays alive for that call, and no record reaches it once its window has gone.
TEST_F(ThreadWindows, TickerWindowMayGoWhileItsSinkIsBeingCalled) {
    struct Progress {
        std::atomic<int> calls{0};
        std::atomic<bool> entered{false};
        std::atomic<bool> release{false};
        std::atomic<bool> destroyed{false};
    } progress;
    class CBlockingSink : public ITickerEntrySink {
    public:
        explicit CBlockingSink(Progress& p) : p(p) {}
        ~CBlockingSink() override { p.destroyed = true; }
        void AddTickerEntry(const uint8_t* record) override {
            if (++p.calls == 1) {
                p.entered = true;
                while (!p.release) std::this_thread::yield();
            }
            seen.push_back(record[0]);  // the sink's own state, after its window has gone
        }
        Progress& p;
        std::vector<int> seen;
    };
    auto ticker = std::make_unique<CTickerStub>(3);
    auto sink = std::make_shared<CBlockingSink>(progress);
    CTickerThrdHndlr::PublishTickerSink(ticker->GetSafeHwnd(), sink);
    CTickerThrdHndlr::SetSecurityLockHooks([] { return true; }, [] { return true; });
    Command(WM_THREAD_CREATE_HANDLER, 58);
    Bytes m = TickerBroadcast(3, kTickerRecordCO);
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(gApp.GetWindowHandle(58, 0), WM_HOST_DATA, 0x0301, m.data(),
                                            static_cast<WORD>(m.size())));
    ASSERT_TRUE(WaitFor([&] { return progress.entered.load(); }));
    // The window goes and lets go of its sink while the handler is inside it.
    ticker.reset();
    sink.reset();
    EXPECT_FALSE(progress.destroyed);  // the call in flight holds it
    progress.release = true;
    ASSERT_TRUE(WaitFor([&] { return progress.destroyed.load(); }));
    EXPECT_EQ(progress.calls, 1);  // records 2 and 3 found no ticker window
}
