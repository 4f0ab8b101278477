// The message layer: posting, sending across threads, peeking, timers, worker threads, boxes and
// the modal loop of a worker waiting for its box.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/workerthread.h"

namespace {

constexpr UINT kMsgRecord = WM_USER + 1;
constexpr UINT kMsgEcho = WM_USER + 2;
constexpr UINT kMsgSendBack = WM_USER + 3;
constexpr UINT kMsgMakeTarget = WM_USER + 4;

// Waits on the calling (main) thread, handling its messages, until done() or a generous bound.
template <typename F>
bool PumpEventsUntil(F done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 20000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::yieldCurrentThread();
    }
    return true;
}

class MsgRecorder : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kMsgRecord) {
            seen.push_back(static_cast<int>(wParam));
            threadIndex = platform::CurrentThreadIndex();
            ++count;
            return 0;
        }
        if (msg == kMsgEcho) {
            return static_cast<LRESULT>(wParam) * 2;
        }
        if (msg == kMsgSendBack) {
            // Send to the other window while that thread is itself sending to us.
            HWND other = reinterpret_cast<HWND>(lParam);
            return ::SendMessage(other, kMsgEcho, wParam, 0) + 1;
        }
        if (msg == WM_TIMER) {
            ++timerCount;
            timerThread = platform::CurrentThreadIndex();
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    std::vector<int> seen;
    std::atomic<int> timerCount{0};
    std::atomic<int> timerThread{-2};
    int threadIndex = -2;
    std::atomic<size_t> count{0};
};

// A worker thread whose InitInstance makes one MsgRecorder living on that thread.
class TargetThread : public platform::CWorkerThread {
public:
    explicit TargetThread(int index) : CWorkerThread(index) {}
    ~TargetThread() override { Stop(); }
    std::unique_ptr<MsgRecorder> target;

protected:
    bool InitInstance() override {
        target = std::make_unique<MsgRecorder>();
        target->CreateHidden("target");
        return true;
    }
    void ExitInstance() override { target.reset(); }
};

std::atomic<int> gReleased{0};
void CountRelease(UINT, WPARAM, LPARAM) { ++gReleased; }

TEST(Messages, PostsToOneWindowArriveInOrderOnItsThread) {
    TargetThread worker(3);
    ASSERT_TRUE(worker.Start());
    HWND h = worker.target->GetSafeHwnd();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(::PostMessage(h, kMsgRecord, i, 0));
    }
    ASSERT_EQ(::SendMessage(h, kMsgEcho, 21, 0), 42);  // sends overtake posts; wait for the rest
    ASSERT_TRUE(PumpEventsUntil([&] { return worker.target->count.load() == 1000; }));
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(worker.target->seen[i], i);
    }
    EXPECT_EQ(worker.target->threadIndex, 3);
}

TEST(Messages, PostToDestroyedWindowFailsAndPendingPostsAreReleased) {
    gReleased = 0;
    auto w = std::make_unique<MsgRecorder>();
    w->CreateHidden();
    HWND h = w->GetSafeHwnd();
    ASSERT_TRUE(::PostMessageOwned(h, kMsgRecord, 1, 0, CountRelease));
    ASSERT_TRUE(::PostMessageOwned(h, kMsgRecord, 2, 0, CountRelease));
    w->DestroyWindow();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_FALSE(::PostMessageOwned(h, kMsgRecord, 3, 0, CountRelease));
    EXPECT_EQ(::SendMessage(h, kMsgEcho, 5, 0), 0);
    platform::PumpMessages();
    EXPECT_TRUE(w->seen.empty());
    EXPECT_EQ(gReleased.load(), 2);  // the two queued posts, not the refused one
    w.reset();
    EXPECT_FALSE(::PostMessage(h, kMsgRecord, 4, 0));
}

TEST(Messages, FullQueueRefusesThePost) {
    size_t old = platform::PostLimit();
    platform::SetPostLimit(50);
    MsgRecorder w;
    w.CreateHidden();
    int accepted = 0;
    for (int i = 0; i < 60; ++i) {
        accepted += ::PostMessage(w.GetSafeHwnd(), kMsgRecord, i, 0);
    }
    EXPECT_EQ(accepted, 50);
    platform::PumpMessages();
    EXPECT_EQ(w.seen.size(), 50u);
    EXPECT_TRUE(::PostMessage(w.GetSafeHwnd(), kMsgRecord, 99, 0));  // room again
    platform::SetPostLimit(old);
    platform::PumpMessages();
}

TEST(Messages, DefaultPostLimitIsFiftyThousand) { EXPECT_EQ(platform::kDefaultPostLimit, 50000u); }

TEST(Messages, SendToOwnThreadIsADirectCall) {
    MsgRecorder w;
    w.CreateHidden();
    EXPECT_EQ(::SendMessage(w.GetSafeHwnd(), kMsgEcho, 7, 0), 14);  // no pumping needed
}

TEST(Messages, SendToAnotherThreadReturnsTheHandlersResult) {
    TargetThread worker(2);
    ASSERT_TRUE(worker.Start());
    EXPECT_EQ(::SendMessage(worker.target->GetSafeHwnd(), kMsgEcho, 1234, 0), 2468);
    EXPECT_EQ(::GetWindowThreadProcessId(worker.target->GetSafeHwnd()), worker.ThreadId());
}

TEST(Messages, TwoThreadsSendingToEachOtherBothComplete) {
    TargetThread a(1);
    TargetThread b(2);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    HWND ha = a.target->GetSafeHwnd();
    HWND hb = b.target->GetSafeHwnd();
    for (int round = 0; round < 200; ++round) {
        std::atomic<LRESULT> r1{-1};
        std::atomic<LRESULT> r2{-1};
        // Thread a sends to b and b to a at the same moment; each handler sends back.
        std::thread t1([&] { platform::AttachMessageQueue(); r1 = ::SendMessage(ha, kMsgSendBack, 5, reinterpret_cast<LPARAM>(hb)); platform::DetachMessageQueue(); });
        std::thread t2([&] { platform::AttachMessageQueue(); r2 = ::SendMessage(hb, kMsgSendBack, 6, reinterpret_cast<LPARAM>(ha)); platform::DetachMessageQueue(); });
        t1.join();
        t2.join();
        ASSERT_EQ(r1.load(), 11);
        ASSERT_EQ(r2.load(), 13);
    }
}

TEST(Messages, MainThreadAndWorkerSendToEachOther) {
    MsgRecorder mainWnd;
    mainWnd.CreateHidden();
    TargetThread worker(2);
    ASSERT_TRUE(worker.Start());
    HWND hw = worker.target->GetSafeHwnd();
    // The worker's handler sends back to the main thread's window while main waits on it.
    EXPECT_EQ(::SendMessage(hw, kMsgSendBack, 10, reinterpret_cast<LPARAM>(mainWnd.GetSafeHwnd())), 21);
}

// A peek handles the messages other threads sent here first, unless it names posts only: a
// caller holding locks looks at its posts without running another thread's request inside them.
TEST(Messages, APeekForPostsOnlyLeavesSentMessagesWaiting) {
    MsgRecorder a;
    a.CreateHidden();
    const HWND h = a.GetSafeHwnd();
    std::atomic<bool> sending{false}, returned{false};
    std::thread sender([&] {
        platform::AttachMessageQueue();
        sending = true;
        ::SendMessage(h, kMsgRecord, 7, 0);
        returned = true;
        platform::DetachMessageQueue();
    });
    while (!sending) QThread::yieldCurrentThread();
    QThread::msleep(100);  // the send is queued by now
    MSG m{};
    for (UINT flags : {PM_NOREMOVE | PM_QS_POSTMESSAGE, PM_REMOVE | PM_QS_POSTMESSAGE}) {
        EXPECT_FALSE(::PeekMessage(&m, nullptr, 0, 0, flags));
        EXPECT_EQ(a.count.load(), 0u) << flags;
    }
    EXPECT_FALSE(returned.load());
    // A peek naming sends too runs it.
    QElapsedTimer waited;
    waited.start();
    while (a.count.load() == 0 && waited.elapsed() < 20000) {
        ::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE);
        QThread::yieldCurrentThread();
    }
    EXPECT_EQ(a.count.load(), 1u);
    sender.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(a.seen, std::vector<int>{7});
}

TEST(Messages, PeekMessageTakesOneWindowsMessagesOnly) {
    MsgRecorder a;
    MsgRecorder b;
    a.CreateHidden();
    b.CreateHidden();
    ::PostMessage(a.GetSafeHwnd(), kMsgRecord, 1, 0);
    ::PostMessage(b.GetSafeHwnd(), kMsgRecord, 2, 0);
    ::PostMessage(a.GetSafeHwnd(), kMsgEcho, 3, 0);
    ::PostMessage(a.GetSafeHwnd(), kMsgRecord, 4, 0);
    MSG m{};
    ASSERT_TRUE(::PeekMessage(&m, a.GetSafeHwnd(), kMsgRecord, kMsgRecord, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 1u);
    ASSERT_TRUE(::PeekMessage(&m, a.GetSafeHwnd(), kMsgRecord, kMsgRecord, PM_REMOVE));
    EXPECT_EQ(m.wParam, 1u);
    ASSERT_TRUE(::PeekMessage(&m, a.GetSafeHwnd(), kMsgRecord, kMsgRecord, PM_REMOVE));
    EXPECT_EQ(m.wParam, 4u);
    EXPECT_FALSE(::PeekMessage(&m, a.GetSafeHwnd(), kMsgRecord, kMsgRecord, PM_REMOVE));
    platform::PumpMessages();
    EXPECT_TRUE(a.seen.empty());
    EXPECT_EQ(b.seen, std::vector<int>{2});
}

// A handler that takes the rest of its burst: the leading posts of its own message, in order,
// past other windows' posts, up to the first post of another message; the rest runs as posted.
TEST(Messages, AHandlerTakesTheRestOfItsBurstUpToTheFirstOtherMessage) {
    std::vector<std::vector<int>> log;  // each handler run: its window's tag, then what it took
    class Taker : public CWnd {
    public:
        Taker(int tag, std::vector<std::vector<int>>& log) : m_tag(tag), m_log(log) { CreateHidden(); }
        LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg != kMsgRecord && msg != kMsgEcho) return CWnd::WindowProc(msg, wParam, lParam);
            std::vector<int> run{m_tag, static_cast<int>(wParam)};
            if (msg == kMsgRecord) {
                static constexpr UINT kTaken[] = {kMsgRecord};
                std::vector<MSG> burst;
                const size_t took = platform::TakeLeadingPosts(GetSafeHwnd(), kTaken, 1, burst, 3);
                EXPECT_EQ(took, burst.size());
                for (const MSG& m : burst) {
                    EXPECT_EQ(m.hwnd, GetSafeHwnd());
                    EXPECT_EQ(m.message, kMsgRecord);
                    run.push_back(static_cast<int>(m.wParam));
                }
            } else {
                run.push_back(-1);  // the other message, run in its place
            }
            m_log.push_back(run);
            return 0;
        }

    private:
        int m_tag;
        std::vector<std::vector<int>>& m_log;
    };
    Taker a(100, log), b(200, log);
    for (auto [w, msg, value] : {std::tuple{&a, kMsgRecord, 1}, {&b, kMsgRecord, 2}, {&a, kMsgRecord, 3},
                                 {&a, kMsgRecord, 4}, {&a, kMsgEcho, 5}, {&a, kMsgRecord, 6}, {&b, kMsgRecord, 7},
                                 {&a, kMsgRecord, 8}, {&a, kMsgRecord, 9}, {&a, kMsgRecord, 10}, {&a, kMsgRecord, 11}})
        ASSERT_TRUE(::PostMessage(w->GetSafeHwnd(), msg, static_cast<WPARAM>(value), 0));
    platform::PumpMessages();
    const std::vector<std::vector<int>> expected = {
        {100, 1, 3, 4},      // past b's 2, up to the other message
        {200, 2, 7},         // b's own burst
        {100, 5, -1},        // the other message where it was posted
        {100, 6, 8, 9, 10},  // at most three taken
        {100, 11},
    };
    EXPECT_EQ(log, expected);
}

// Memory carried by the post after the one being handled is looked at ahead, once, before that
// post's handler runs, and only for posts whose release asked for it.
std::vector<std::pair<LPARAM, size_t>> gLooked;
const MsgRecorder* gLookedFrom = nullptr;
void LookedRelease(UINT, WPARAM, LPARAM) {}
void OtherRelease(UINT, WPARAM, LPARAM) {}
void RecordLook(LPARAM lParam) { gLooked.emplace_back(lParam, gLookedFrom->seen.size()); }

TEST(Messages, ThePostAfterTheOneRunningIsLookedAtAheadWhenItsReleaseAsksForIt) {
    MsgRecorder w;
    w.CreateHidden();
    gLooked.clear();
    gLookedFrom = &w;
    platform::SetPostLookAhead(&LookedRelease, &RecordLook);
    const struct {
        MsgReleaseFn release;
        LPARAM lParam;
    } posts[] = {{&LookedRelease, 1}, {&LookedRelease, 2}, {nullptr, 3}, {&LookedRelease, 4}, {&OtherRelease, 5}};
    for (const auto& p : posts)
        ASSERT_TRUE(::PostMessageOwned(w.GetSafeHwnd(), kMsgRecord, static_cast<WPARAM>(p.lParam), p.lParam, p.release));
    platform::PumpMessages();
    platform::SetPostLookAhead(nullptr, nullptr);
    EXPECT_EQ(w.seen, (std::vector<int>{1, 2, 3, 4, 5}));
    // The first of the run is not behind another; 2 is looked at while 1 runs, 4 while 3 runs.
    EXPECT_EQ(gLooked, (std::vector<std::pair<LPARAM, size_t>>{{2, 0}, {4, 2}}));
}

TEST(Messages, TimerFiresOnTheWindowsThreadAndStopsAtKillTimer) {
    TargetThread worker(5);
    ASSERT_TRUE(worker.Start());
    MsgRecorder* t = worker.target.get();
    HWND h = t->GetSafeHwnd();
    ASSERT_NE(::SetTimer(h, 7, 5), 0u);  // set from the main thread
    ASSERT_TRUE(PumpEventsUntil([&] { return t->timerCount >= 3; }));
    EXPECT_EQ(t->timerThread.load(), 5);
    ASSERT_TRUE(::KillTimer(h, 7));
    int after = ::SendMessage(h, kMsgEcho, 0, 0) == 0 ? t->timerCount.load() : -1;
    // Give the worker time to fire again if the timer were still running.
    QThread::msleep(50);
    ::SendMessage(h, kMsgEcho, 0, 0);
    EXPECT_EQ(t->timerCount.load(), after);
    EXPECT_FALSE(::KillTimer(h, 7));
}

TEST(Messages, ThreadMessagesAndCleanStop) {
    struct Counting : platform::CWorkerThread {
        Counting() : CWorkerThread(4) {}
        ~Counting() override { Stop(); }
        std::atomic<int> count{0};
        bool InitInstance() override {
            platform::SetThreadMessageHandler([this](const MSG& m) { count += static_cast<int>(m.wParam); });
            return true;
        }
    } worker;
    ASSERT_TRUE(worker.Start());
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(::PostThreadMessage(worker.ThreadId(), kMsgRecord, i, 0));
    }
    worker.Stop();  // the quit runs after what is queued
    EXPECT_EQ(worker.count.load(), 55);
    EXPECT_FALSE(worker.isRunning());
    EXPECT_FALSE(::PostThreadMessage(worker.ThreadId(), kMsgRecord, 1, 0));
}

TEST(Messages, StoppingAThreadAnswersWhatItSendsAsItEnds) {
    MsgRecorder mainWnd;
    mainWnd.CreateHidden();
    struct SendsOnExit : platform::CWorkerThread {
        SendsOnExit() : CWorkerThread(2) {}
        ~SendsOnExit() override { Stop(); }
        HWND peer = nullptr;
        std::atomic<LRESULT> answer{0};
        void ExitInstance() override { answer = ::SendMessage(peer, kMsgEcho, 4, 0); }
    } worker;
    worker.peer = mainWnd.GetSafeHwnd();
    ASSERT_TRUE(worker.Start());
    worker.Stop();  // the main thread is inside Stop while the worker sends to it
    EXPECT_EQ(worker.answer.load(), 8);
    EXPECT_FALSE(worker.isRunning());
}

TEST(Messages, AThreadThatEndedOnItsOwnHandsItsLastWritesToWhoeverStopsAndDeletesIt) {
    // Plain members written as the thread ends, read and freed after Stop() found it ended: only
    // the worker's own hand-off orders them (QThread's is invisible to the race checker).
    struct EndsAlone : platform::CWorkerThread {
        EndsAlone() : CWorkerThread(3) {}
        ~EndsAlone() override { Stop(); }
        std::vector<int> written;
        void ExitInstance() override { written.assign(64, 7); }
    };
    auto worker = std::make_unique<EndsAlone>();
    ASSERT_TRUE(worker->Start());
    ASSERT_TRUE(::PostThreadMessage(worker->ThreadId(), WM_QUIT, 0, 0));
    ASSERT_TRUE(PumpEventsUntil([&] { return worker->isFinished(); }));
    worker->Stop();
    EXPECT_EQ(worker->written, std::vector<int>(64, 7));
    worker.reset();
}

// A WM_QUIT posted to a window ends its thread's loop, as GetMessage takes it: the window never
// sees it.
TEST(Messages, AQuitPostedToAWindowEndsItsThreadsLoop) {
    struct KeepsWhatItSaw : TargetThread {
        KeepsWhatItSaw() : TargetThread(4) {}
        ~KeepsWhatItSaw() override { Stop(); }
        std::vector<int> saw;
        void ExitInstance() override {
            saw = target->seen;
            TargetThread::ExitInstance();
        }
    } worker;
    ASSERT_TRUE(worker.Start());
    HWND h = worker.target->GetSafeHwnd();
    ASSERT_TRUE(::PostMessage(h, kMsgRecord, 1, 0));
    ASSERT_TRUE(::PostMessage(h, WM_QUIT, 0, 0));
    ASSERT_TRUE(PumpEventsUntil([&] { return worker.isFinished(); }));
    worker.Stop();
    EXPECT_EQ(worker.saw, std::vector<int>{1});
}

TEST(Messages, WindowsOfAStoppedThreadAreGone) {
    HWND h;
    {
        TargetThread worker(6);
        ASSERT_TRUE(worker.Start());
        h = worker.target->GetSafeHwnd();
        ASSERT_TRUE(::IsWindow(h));
    }
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_FALSE(::PostMessage(h, kMsgRecord, 1, 0));
}

TEST(MessageBoxes, ABoxNoHookAnswersGoesToTheFallbackInsteadOfWaiting) {
    // The tests' runner sets the fallback: a box left without a hook (a test's teardown, say)
    // must not hang the run.
    platform::ClearMessageBoxHook();
    EXPECT_EQ(AfxMessageBox("Saved.", MB_OK), IDOK);
    EXPECT_EQ(AfxMessageBox("Continue?", MB_YESNO), IDYES);
    EXPECT_EQ(AfxMessageBox("Discard?", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

TEST(MessageBoxes, WorkerBoxIsShownOnTheGuiThreadAndRecorded) {
    std::atomic<bool> askedOnGui{false};
    platform::ClearMessageBoxRecords();
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        askedOnGui = platform::IsGuiThread();
        return r.type == MB_YESNO ? IDNO : IDOK;
    });
    TargetThread worker(2);
    ASSERT_TRUE(worker.Start());
    std::atomic<int> answer{0};
    struct Asker : CWnd {
        std::atomic<int>* out;
        LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
            if (msg == kMsgMakeTarget) {
                *out = AfxMessageBox("Continue?", MB_YESNO);
                return 1;
            }
            return CWnd::WindowProc(msg, w, l);
        }
    };
    // The asker lives on the worker; the main thread pumps while it waits for the answer.
    std::unique_ptr<Asker> asker;
    ::SendMessage(worker.target->GetSafeHwnd(), kMsgEcho, 0, 0);
    struct Maker : CWnd {};
    std::atomic<bool> made{false};
    std::thread([&] {}).join();
    asker = std::make_unique<Asker>();
    asker->out = &answer;
    asker->CreateHidden();  // on the main thread: proves the path from the GUI thread too
    ::PostMessage(asker->GetSafeHwnd(), kMsgMakeTarget, 0, 0);
    ASSERT_TRUE(PumpEventsUntil([&] { return answer.load() != 0; }));
    EXPECT_EQ(answer.load(), IDNO);
    EXPECT_TRUE(askedOnGui.load());

    // Now from a worker thread: the call waits for the GUI thread's answer.
    answer = 0;
    askedOnGui = false;
    std::thread t([&] {
        platform::SetCurrentThreadIndex(3);
        answer = AfxMessageBox("APPLICATION ALREADY RUNNING");
    });
    ASSERT_TRUE(PumpEventsUntil([&] { return answer.load() != 0; }));
    t.join();
    EXPECT_EQ(answer.load(), IDOK);
    EXPECT_TRUE(askedOnGui.load());
    auto recs = platform::MessageBoxRecords();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1].text, "APPLICATION ALREADY RUNNING");
    EXPECT_EQ(recs[1].caption, "ZORT-CO");
    EXPECT_EQ(recs[1].threadIndex, 3);
    platform::ClearMessageBoxHook();
    (void)made;
}

// ---- timers as low-priority messages ----

// Records posts and timers in one order, and whether a WM_TIMER ever came while a post waited.
class TimerOrder : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kMsgRecord) {
            ++posts;
            if (wParam % 256 == 0) {
                QThread::msleep(2);  // let the timer elapse while posts still wait
            }
            MSG m{};
            if (!peeked && ::PeekMessage(&m, GetSafeHwnd(), WM_TIMER, WM_TIMER, PM_NOREMOVE)) {
                peeked = m.message == WM_TIMER && m.wParam == 7 && m.hwnd == GetSafeHwnd();
                // Taken: the same timer is not seen again until it elapses anew.
                takenOnce = ::PeekMessage(&m, GetSafeHwnd(), WM_TIMER, WM_TIMER, PM_REMOVE) &&
                            !::PeekMessage(&m, GetSafeHwnd(), WM_TIMER, WM_TIMER, PM_NOREMOVE);
            }
            return 0;
        }
        if (msg == WM_TIMER) {
            MSG m{};
            if (::PeekMessage(&m, GetSafeHwnd(), kMsgRecord, kMsgRecord, PM_NOREMOVE)) {
                ++timersWhilePostsWaited;
            } else {
                ++timersWhenIdle;
            }
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    int posts = 0;
    bool peeked = false;
    bool takenOnce = false;
    int timersWhilePostsWaited = 0;
    int timersWhenIdle = 0;
};

TEST(Timers, WmTimerWaitsForPostedMessagesAndPeekSeesTheDueTimer) {
    TimerOrder w;
    w.CreateHidden();
    HWND h = w.GetSafeHwnd();
    ASSERT_NE(::SetTimer(h, 7, 1), 0u);
    QThread::msleep(20);  // overdue before the flood starts
    constexpr int kPosts = 4000;  // several wakes' worth, so Qt's timers run between them
    for (int i = 0; i < kPosts; ++i) {
        ASSERT_TRUE(::PostMessage(h, kMsgRecord, i, 0));
    }
    ASSERT_TRUE(PumpEventsUntil([&] { return w.posts == kPosts && w.timersWhenIdle >= 2; }));
    ::KillTimer(h, 7);
    EXPECT_EQ(w.timersWhilePostsWaited, 0);
    EXPECT_TRUE(w.peeked);
    EXPECT_TRUE(w.takenOnce);
}

// A pause that is either a timer or, for no delay, a WM_TIMER posted at once: both reach OnTimer,
// which kills the timer it came from; killing one that was never set is harmless.
class SelfKillingTimer : public CWnd {
public:
    void OnTimer(UINT id) override {
        ids.push_back(id);
        kills.push_back(KillTimer(id) != FALSE);
    }
    std::vector<UINT> ids;
    std::vector<bool> kills;
};

TEST(Timers, APostedWmTimerReachesOnTimerAsTheTimersOwnAndKillTimerInsideIsSafe) {
    SelfKillingTimer w;
    w.CreateHidden();
    HWND h = w.GetSafeHwnd();
    ASSERT_TRUE(::PostMessage(h, WM_TIMER, 10000, 0));
    platform::PumpMessages();
    ASSERT_NE(::SetTimer(h, 10000, 1), 0u);
    ASSERT_TRUE(PumpEventsUntil([&] { return w.ids.size() == 2; }));
    QThread::msleep(20);
    platform::PumpMessages();
    EXPECT_EQ(w.ids, (std::vector<UINT>{10000, 10000}));
    EXPECT_EQ(w.kills, (std::vector<bool>{false, true}));  // the second fired once, killed by itself
}

// As under Win32, a timer never fires before its time (a host's pause between two orders is a
// least wait).
TEST(Timers, ATimerNeverFiresEarly) {
    SelfKillingTimer w;
    w.CreateHidden();
    QElapsedTimer since;
    since.start();
    ASSERT_NE(::SetTimer(w.GetSafeHwnd(), 5, 300), 0u);
    ASSERT_TRUE(PumpEventsUntil([&] { return !w.ids.empty(); }));
    EXPECT_GE(since.elapsed(), 300);
}

TEST(Timers, AFakeClockRunsTheTimersItsTickPasses) {
    platform::FakeClock clock;
    clock.tickCount = 1000;
    platform::SetFakeClock(clock);
    MsgRecorder w;
    w.CreateHidden();
    HWND h = w.GetSafeHwnd();
    ASSERT_NE(::SetTimer(h, 1240, 60000), 0u);  // a minute: real time never reaches it here
    ::PostMessage(h, kMsgRecord, 1, 0);
    const struct {
        DWORD advance;
        int timers;  // WM_TIMERs so far
    } steps[] = {
        {59999, 0},
        {1, 1},       // the minute: one, after the post that waited before it
        {180000, 2},  // three periods passed: still one message
        {59999, 2},   // the next falls a minute after the last period passed
        {1, 3},
    };
    for (const auto& step : steps) {
        platform::AdvanceFakeClock(step.advance);
        EXPECT_EQ(w.timerCount.load(), step.timers) << step.advance;
    }
    EXPECT_EQ(w.seen, std::vector<int>{1});
    ASSERT_TRUE(::KillTimer(h, 1240));
    platform::AdvanceFakeClock(600000);
    EXPECT_EQ(w.timerCount.load(), 3);
    platform::ClearFakeClock();
}

TEST(Timers, PeekWithAnotherRangeOrWindowDoesNotSeeTheTimer) {
    TimerOrder w;
    MsgRecorder other;
    w.CreateHidden();
    other.CreateHidden();
    ASSERT_NE(::SetTimer(w.GetSafeHwnd(), 7, 1), 0u);
    // Handlers of the other window look while the timer is due behind their posts.
    struct Looker : CWnd {
        HWND timerWnd = nullptr;
        int seenOther = 0;
        int seenOwn = 0;
        int seenAny = 0;
        int looks = 0;
        LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg != kMsgRecord) {
                return CWnd::WindowProc(msg, wParam, lParam);
            }
            ++looks;
            if (wParam % 256 == 0) {
                QThread::msleep(2);
            }
            MSG m{};
            if (::PeekMessage(&m, timerWnd, WM_TIMER, WM_TIMER, PM_NOREMOVE)) {
                ++seenOwn;
                seenOther += ::PeekMessage(&m, GetSafeHwnd(), WM_TIMER, WM_TIMER, PM_NOREMOVE);
                seenOther += ::PeekMessage(&m, timerWnd, WM_USER, WM_USER + 10, PM_NOREMOVE);
                seenAny += ::PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE);
            }
            return 0;
        }
    } looker;
    looker.CreateHidden();
    looker.timerWnd = w.GetSafeHwnd();
    QThread::msleep(20);
    constexpr int kPosts = 4000;
    for (int i = 0; i < kPosts; ++i) {
        ASSERT_TRUE(::PostMessage(looker.GetSafeHwnd(), kMsgRecord, i, 0));
    }
    ASSERT_TRUE(PumpEventsUntil([&] { return looker.looks == kPosts && w.timersWhenIdle >= 1; }));
    ::KillTimer(w.GetSafeHwnd(), 7);
    EXPECT_GT(looker.seenOwn, 0);
    EXPECT_EQ(looker.seenOther, 0);  // not its window, not in its range
    EXPECT_EQ(looker.seenAny, looker.seenOwn);  // any window: the due timer is seen
    EXPECT_EQ(w.posts, 0);
}

// ---- a worker waiting for its box runs its whole loop ----

constexpr UINT kMsgAsk = WM_USER + 5;
constexpr UINT kMsgDrop = WM_USER + 6;
constexpr UINT kMsgGuiWork = WM_USER + 7;

// Asks a question in its handler and keeps using itself after the answer.
class AskingWnd : public CWnd {
public:
    ~AskingWnd() override { ++*deleted; }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kMsgAsk) {
            const int a = AfxMessageBox("Held question", MB_YESNO);
            // Touches the object after the modal loop: it must still exist. The answer last: tests
            // wait for it and then read the thread.
            afterBox = platform::CurrentThreadIndex();
            answer = a;
            return 1;
        }
        if (msg == kMsgGuiWork) {
            // What a box shown for this thread does: the GUI thread works, this thread waits.
            guiRan = platform::RunModalOnGuiThread(guiWork) ? 1 : 2;
            return 1;
        }
        if (msg == kMsgRecord) {
            ++posts;
            return 0;
        }
        if (msg == kMsgEcho) {
            return static_cast<LRESULT>(wParam) * 2;
        }
        if (msg == WM_TIMER) {
            ++timers;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    void PostNcDestroy() override {
        if (selfDeleting) {
            delete this;
        }
    }
    std::atomic<int> answer{0};
    std::atomic<int> afterBox{-1};
    std::atomic<int> posts{0};
    std::atomic<int> timers{0};
    std::atomic<int> guiRan{0};
    std::function<void()> guiWork;
    bool selfDeleting = false;
    std::atomic<int>* deleted = nullptr;
};

// A worker thread with an owner window that keeps one AskingWnd and drops it on kMsgDrop.
class AskingThread : public platform::CWorkerThread {
public:
    explicit AskingThread(bool selfDeleting) : CWorkerThread(2), m_selfDeleting(selfDeleting) {}
    ~AskingThread() override { Stop(); }

    struct Owner : CWnd {
        std::unique_ptr<CWnd, platform::WindowDeleter> child;
        LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg == kMsgDrop) {
                child.reset();
                return 1;
            }
            return CWnd::WindowProc(msg, wParam, lParam);
        }
    };
    std::unique_ptr<Owner> owner;
    AskingWnd* asker = nullptr;
    HWND askerHwnd = nullptr;
    std::atomic<int> deleted{0};

protected:
    bool InitInstance() override {
        owner = std::make_unique<Owner>();
        owner->CreateHidden("owner");
        asker = new AskingWnd;
        asker->deleted = &deleted;
        asker->selfDeleting = m_selfDeleting;
        asker->CreateHidden("asker");
        askerHwnd = asker->GetSafeHwnd();
        if (!m_selfDeleting) {
            owner->child.reset(asker);
        }
        return true;
    }
    void ExitInstance() override {
        owner.reset();
        if (m_selfDeleting && deleted == 0) {
            delete asker;
        }
    }

private:
    bool m_selfDeleting;
};

class ModalBox : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ClearMessageBoxRecords();
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord& r) {
            return r.text == "Held question" ? platform::kHoldMessageBox : IDOK;
        });
    }
    void TearDown() override {
        while (platform::AnswerHeldMessageBox(IDCANCEL)) {
        }
        platform::ClearMessageBoxHook();
        platform::ClearMessageBoxRecords();
    }
};

TEST_F(ModalBox, WorkerWaitingForItsBoxKeepsHandlingPostsSendsAndTimers) {
    AskingThread worker(false);
    ASSERT_TRUE(worker.Start());
    AskingWnd* asker = worker.asker;
    HWND h = worker.askerHwnd;
    ASSERT_TRUE(::PostMessage(h, kMsgAsk, 0, 0));
    ASSERT_TRUE(PumpEventsUntil([] { return platform::HeldMessageBoxCount() == 1; }));
    EXPECT_EQ(platform::MessageBoxRecords().back().threadIndex, 2);

    // The box is open on thread 2: its posts (to the asking window too), sends and timers go on.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(::PostMessage(h, kMsgRecord, i, 0));
    }
    ASSERT_TRUE(PumpEventsUntil([&] { return asker->posts == 100; }));
    EXPECT_EQ(::SendMessage(h, kMsgEcho, 21, 0), 42);
    ASSERT_NE(::SetTimer(h, 3, 1), 0u);
    ASSERT_TRUE(PumpEventsUntil([&] { return asker->timers >= 2; }));
    ::KillTimer(h, 3);
    EXPECT_EQ(asker->answer.load(), 0);  // still waiting

    ASSERT_TRUE(platform::AnswerHeldMessageBox(IDNO));
    ASSERT_TRUE(PumpEventsUntil([&] { return asker->answer.load() != 0; }));
    EXPECT_EQ(asker->answer.load(), IDNO);
    EXPECT_EQ(asker->afterBox.load(), 2);
    EXPECT_FALSE(platform::AnswerHeldMessageBox(IDOK));
}

TEST_F(ModalBox, WorkerWaitingForTheGuiThreadRunsItsLoop) {
    AskingThread worker(false);
    ASSERT_TRUE(worker.Start());
    AskingWnd* asker = worker.asker;
    HWND h = worker.askerHwnd;
    bool postsHandled = false;
    LRESULT echo = 0;
    asker->guiWork = [&] {
        for (int i = 0; i < 50; ++i) {
            ::PostMessage(h, kMsgRecord, i, 0);
        }
        postsHandled = PumpEventsUntil([&] { return asker->posts == 50; });
        echo = ::SendMessage(h, kMsgEcho, 8, 0);
    };
    ASSERT_TRUE(::PostMessage(h, kMsgGuiWork, 0, 0));
    ASSERT_TRUE(PumpEventsUntil([&] { return asker->guiRan.load() != 0; }));
    EXPECT_EQ(asker->guiRan.load(), 1);
    EXPECT_TRUE(postsHandled);
    EXPECT_EQ(echo, 16);
}

TEST_F(ModalBox, BoxOnTheGuiThreadIsHeldUntilAnswered) {
    // The count outlives the window, whose destructor counts into it.
    std::atomic<int> deleted{0};
    AskingWnd asker;
    asker.deleted = &deleted;
    asker.CreateHidden();
    // The box is held inside this thread's own pumping, so what comes next is queued first: a
    // post to the asker and one whose handler answers the box, both handled under the box.
    struct Answerer : CWnd {
        size_t heldSeen = 0;
        LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg == kMsgRecord) {
                heldSeen = platform::HeldMessageBoxCount();
                platform::AnswerHeldMessageBox(IDYES);
            }
            return CWnd::WindowProc(msg, wParam, lParam);
        }
    } answerer;
    answerer.CreateHidden();
    ASSERT_TRUE(::PostMessage(asker.GetSafeHwnd(), kMsgAsk, 0, 0));
    ASSERT_TRUE(::PostMessage(asker.GetSafeHwnd(), kMsgRecord, 0, 0));
    ASSERT_TRUE(::PostMessage(answerer.GetSafeHwnd(), kMsgRecord, 0, 0));
    ASSERT_TRUE(PumpEventsUntil([&] { return asker.answer.load() != 0; }));
    EXPECT_EQ(asker.answer.load(), IDYES);
    EXPECT_EQ(answerer.heldSeen, 1u);
    EXPECT_EQ(asker.posts.load(), 1);
    EXPECT_EQ(platform::HeldMessageBoxCount(), 0u);
}

// A window destroyed while its box is open (its owner drops it, or it is destroyed and deletes
// itself) is gone at once for messages, but its object lives until its handler has returned.
TEST_F(ModalBox, WindowDestroyedWhileItsBoxIsOpenLivesUntilItsHandlerReturns) {
    for (bool selfDeleting : {false, true}) {
        SCOPED_TRACE(selfDeleting ? "destroyed, deletes itself" : "dropped by its owner");
        AskingThread worker(selfDeleting);
        ASSERT_TRUE(worker.Start());
        HWND h = worker.askerHwnd;
        ASSERT_TRUE(::PostMessage(h, kMsgAsk, 0, 0));
        ASSERT_TRUE(PumpEventsUntil([] { return platform::HeldMessageBoxCount() == 1; }));
        if (selfDeleting) {
            EXPECT_TRUE(::DestroyWindow(h));  // carried out on thread 2, inside its modal loop
        } else {
            EXPECT_EQ(::SendMessage(worker.owner->GetSafeHwnd(), kMsgDrop, 0, 0), 1);
        }
        EXPECT_FALSE(::IsWindow(h));
        EXPECT_FALSE(::PostMessage(h, kMsgRecord, 0, 0));
        EXPECT_EQ(worker.deleted.load(), 0);

        ASSERT_TRUE(platform::AnswerHeldMessageBox(IDYES));
        ASSERT_TRUE(PumpEventsUntil([&] { return worker.deleted.load() == 1; }));
        worker.Stop();
        EXPECT_EQ(worker.deleted.load(), 1);
    }
}

// A window that deletes itself when its handle goes, told to go from inside its own handler.
class SelfDeletingWnd : public CWnd {
public:
    static constexpr UINT kMsgGo = WM_USER + 611;
    static inline int deleted = 0;
    ~SelfDeletingWnd() override { ++deleted; }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != kMsgGo) return CWnd::WindowProc(msg, wParam, lParam);
        platform::DeleteWhenIdle(this);
        return 1;
    }
    void PostNcDestroy() override { delete this; }
};

TEST(Messages, AWindowThatDeletesItselfAskedToGoFromItsOwnHandlerIsDeletedOnce) {
    SelfDeletingWnd::deleted = 0;
    auto* wnd = new SelfDeletingWnd();
    ASSERT_TRUE(wnd->CreateHidden("self"));
    const HWND h = wnd->GetSafeHwnd();
    EXPECT_EQ(::SendMessage(h, SelfDeletingWnd::kMsgGo, 0, 0), 1);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(SelfDeletingWnd::deleted, 1);
}

// ---- no GUI thread to run widget code ----

TEST(GuiService, WithoutItWidgetCodeNeverRunsOnAWorker) {
    platform::ClearMessageBoxHook();
    platform::StopGuiService();
    std::atomic<bool> ran{false};
    std::atomic<int> ranAt{0};
    std::atomic<bool> run{true};
    std::atomic<int> ok{-1};
    std::atomic<int> yes{-1};
    std::atomic<int> no{-1};
    std::thread t([&] {
        run = platform::RunOnGuiThread([&] { ran = true; }) || platform::RunModalOnGuiThread([&] { ran = true; });
        ok = AfxMessageBox("Shown at shutdown");
        yes = AfxMessageBox("Save?", MB_YESNO);
        no = AfxMessageBox("Save?", MB_YESNO | MB_DEFBUTTON2);
        ranAt = 1;
    });
    t.join();
    platform::StartGuiService();
    EXPECT_FALSE(run.load());
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(ok.load(), IDOK);  // the default button
    EXPECT_EQ(yes.load(), IDYES);
    EXPECT_EQ(no.load(), IDNO);
    EXPECT_EQ(ranAt.load(), 1);
    // And with the service back, the same call runs on the GUI thread.
    std::atomic<bool> onGui{false};
    std::atomic<int> done{0};
    std::thread t2([&] {
        done = platform::RunOnGuiThread([&] { onGui = platform::IsGuiThread(); }) ? 1 : 2;
    });
    ASSERT_TRUE(PumpEventsUntil([&] { return done.load() != 0; }));
    t2.join();
    EXPECT_EQ(done.load(), 1);
    EXPECT_TRUE(onGui.load());
}

}  // namespace
