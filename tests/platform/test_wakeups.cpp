// Wake-ups of a thread's queue: a thread that is running its queue needs none for what is posted
// meanwhile, a handler that runs an event loop of its own still gets what is posted to it, and a
// batch of posts reaches each queue at once, in order, with one wake; a notice of the thread's own
// loop (a socket notifier's) needs no wake at all.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/messages.h"
#include "platform/workerthread.h"
#include "tests/common/pump_until.h"

namespace {

constexpr UINT kMsgHold = WM_USER + 1;
constexpr UINT kMsgCount = WM_USER + 2;
constexpr UINT kMsgNestedLoop = WM_USER + 3;
constexpr UINT kMsgQuitNested = WM_USER + 4;
constexpr UINT kMsgWakeRecord = WM_USER + 5;
constexpr UINT kMsgPeekRecord = WM_USER + 6;
constexpr UINT kMsgDestroyVictim = WM_USER + 7;

std::atomic<int> gWakeReleased{0};
void CountWakeRelease(UINT, WPARAM, LPARAM) { ++gWakeReleased; }

class Gate : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case kMsgHold:
            holding = true;
            while (!open) QThread::yieldCurrentThread();
            holding = false;
            return 0;
        case kMsgCount: ++count; return 0;
        case kMsgNestedLoop: {
            // As a dialog's or a menu's exec does: Qt's own loop, not the layer's modal loop.
            QEventLoop loop;
            nested = &loop;
            inNested = true;
            loop.exec();
            inNested = false;
            nested = nullptr;
            ++nestedDone;
            return 0;
        }
        case kMsgQuitNested:
            if (nested) nested->quit();
            return 0;
        case kMsgWakeRecord: {
            std::lock_guard lock(seenLock);
            seen.push_back(wParam + (inNested ? kInNested : 0));
            if (threadLog) threadLog->Add(this, wParam);
            return 0;
        }
        case kMsgPeekRecord: {
            MSG m{};
            if (::PeekMessage(&m, GetSafeHwnd(), kMsgWakeRecord, kMsgWakeRecord, PM_REMOVE)) peeked = m.wParam;
            return 0;
        }
        case kMsgDestroyVictim:
            victim->DestroyWindow();
            return 0;
        default: return CWnd::WindowProc(msg, wParam, lParam);
        }
    }
    std::atomic<bool> holding{false};
    std::atomic<bool> open{false};
    std::atomic<int> count{0};
    std::atomic<bool> inNested{false};
    std::atomic<int> nestedDone{0};
    QEventLoop* nested = nullptr;
    std::mutex seenLock;
    std::vector<WPARAM> seen;
    std::atomic<WPARAM> peeked{0};
    CWnd* victim = nullptr;
    // What the thread's windows recorded, in the order handled (set before any record is posted).
    struct Log {
        std::mutex m;
        std::vector<std::pair<const Gate*, WPARAM>> entries;
        void Add(const Gate* g, WPARAM w) {
            std::lock_guard lock(m);
            entries.emplace_back(g, w);
        }
        size_t Size() {
            std::lock_guard lock(m);
            return entries.size();
        }
    };
    Log* threadLog = nullptr;
    static constexpr WPARAM kInNested = 1000;  // added to what a nested loop records
    size_t Seen() {
        std::lock_guard lock(seenLock);
        return seen.size();
    }
};

class GateThread : public platform::CWorkerThread {
public:
    GateThread() : CWorkerThread(5) {}
    ~GateThread() override { Stop(); }
    std::unique_ptr<Gate> gate;
    std::unique_ptr<Gate> other;  // a second window of the thread

protected:
    bool InitInstance() override {
        gate = std::make_unique<Gate>();
        gate->CreateHidden("gate");
        other = std::make_unique<Gate>();
        other->CreateHidden("other");
        gate->victim = other.get();
        return true;
    }
    void ExitInstance() override {
        gate.reset();
        other.reset();
    }
};

}  // namespace

TEST(WakeUps, ABurstPostedWhileTheThreadRunsItsQueueIsDrainedByTheOneWake) {
    GateThread worker;
    ASSERT_TRUE(worker.Start());
    const HWND h = worker.gate->GetSafeHwnd();
    const uint64_t before = platform::WakeEventCount(worker.ThreadId());
    ASSERT_TRUE(::PostMessage(h, kMsgHold, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return worker.gate->holding.load(); }));
    // A burst within what one wake handles before Qt's own events get a turn (512 posts).
    for (int i = 0; i < 500; ++i) ASSERT_TRUE(::PostMessage(h, kMsgCount, 0, 0));
    worker.gate->open = true;
    ASSERT_TRUE(PumpUntil([&] { return worker.gate->count.load() == 500; }));
    EXPECT_EQ(platform::WakeEventCount(worker.ThreadId()) - before, 1u);
}

TEST(WakeUps, AHandlerRunningQtsOwnLoopStillGetsWhatIsPostedToItsThread) {
    GateThread worker;
    ASSERT_TRUE(worker.Start());
    const HWND h = worker.gate->GetSafeHwnd();
    ASSERT_TRUE(::PostMessage(h, kMsgNestedLoop, 0, 0));
    ASSERT_TRUE(::PostMessage(h, kMsgCount, 0, 0));  // queued before the nested loop starts
    ASSERT_TRUE(PumpUntil([&] { return worker.gate->inNested.load() && worker.gate->count.load() == 1; }));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(::PostMessage(h, kMsgCount, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return worker.gate->count.load() == 11; }));
    EXPECT_TRUE(worker.gate->inNested.load());  // handled by the nested loop
    ASSERT_TRUE(::PostMessage(h, kMsgQuitNested, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return worker.gate->nestedDone.load() == 1; }));
}

TEST(WakeUps, ABatchReachesEachQueueInOrderWithOneWakeAndWhatAFullQueueRefusesIsReleased) {
    GateThread a;
    GateThread b;
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    const HWND ha = a.gate->GetSafeHwnd();
    const platform::PostTarget tb(b.gate->GetSafeHwnd());
    const uint64_t wakesA = platform::WakeEventCount(a.ThreadId());
    const uint64_t wakesB = platform::WakeEventCount(b.ThreadId());
    {
        platform::PostBatch batch;
        for (WPARAM i = 0; i < 200; ++i) {
            // Both ways of posting, interleaved across the two queues.
            ASSERT_TRUE(::PostMessage(ha, kMsgWakeRecord, i, 0));
            ASSERT_TRUE(tb.Post(kMsgWakeRecord, i, 0, nullptr));
        }
    }
    ASSERT_TRUE(PumpUntil([&] { return a.gate->Seen() == 200 && b.gate->Seen() == 200; }));
    for (Gate* g : {a.gate.get(), b.gate.get()}) {
        for (WPARAM i = 0; i < 200; ++i) ASSERT_EQ(g->seen[i], i);
    }
    EXPECT_EQ(platform::WakeEventCount(a.ThreadId()) - wakesA, 1u);
    EXPECT_EQ(platform::WakeEventCount(b.ThreadId()) - wakesB, 1u);

    // A queue that can take only part of a batch takes its first posts; the rest are released.
    const size_t limit = platform::PostLimit();
    ASSERT_TRUE(::PostMessage(ha, kMsgHold, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return a.gate->holding.load(); }));
    platform::SetPostLimit(5);
    gWakeReleased = 0;
    {
        platform::PostBatch batch;
        for (WPARAM i = 200; i < 208; ++i) EXPECT_TRUE(PostMessageOwned(ha, kMsgWakeRecord, i, 0, &CountWakeRelease));
        EXPECT_EQ(gWakeReleased.load(), 0);  // nothing is refused before the batch goes in
    }
    EXPECT_EQ(gWakeReleased.load(), 3);
    platform::SetPostLimit(limit);
    a.gate->open = true;
    ASSERT_TRUE(PumpUntil([&] { return a.gate->Seen() == 205; }));
    EXPECT_EQ(a.gate->seen.back(), 204u);
}

// One message shared by windows of two threads, two of them on one thread: each window gets its
// post, the thread handles them in the order they were made whichever order the targets come in,
// each counts as a post waiting, and a target whose window was gone gets nothing.
TEST(WakeUps, ASharedPostReachesEachWindowOfEachThreadInTheOrderPosted) {
    GateThread a;
    GateThread b;
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    Gate::Log logA;
    a.gate->threadLog = &logA;  // before anything is recorded
    a.other->threadLog = &logA;
    Gate* const ga = a.gate.get();
    Gate* const oa = a.other.get();
    const platform::PostTarget ta(ga->GetSafeHwnd());
    const platform::PostTarget toa(oa->GetSafeHwnd());
    const platform::PostTarget tb(b.gate->GetSafeHwnd());
    const platform::PostTarget gone(reinterpret_cast<HWND>(uintptr_t{1}));
    const platform::PostTarget* const spread[] = {&ta, &tb, &gone, &toa};  // a's windows apart
    const platform::PostTarget* const together[] = {&toa, &ta, &tb};      // in a row, other first
    ASSERT_TRUE(::PostMessage(ga->GetSafeHwnd(), kMsgHold, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return ga->holding.load(); }));
    constexpr WPARAM kPosts = 100;
    {
        platform::PostBatch batch;
        for (WPARAM i = 0; i < kPosts; ++i) {
            const bool even = i % 2 == 0;
            EXPECT_EQ(platform::PostTarget::PostToEach(even ? spread : together, even ? 4 : 3, kMsgWakeRecord, i, 0, nullptr),
                      3);
        }
    }
    EXPECT_EQ(platform::PostQueueDepth(ga->GetSafeHwnd()), 2 * kPosts);
    ga->open = true;
    ASSERT_TRUE(PumpUntil([&] { return logA.Size() == 2 * kPosts && b.gate->Seen() == kPosts; }));
    for (WPARAM i = 0; i < kPosts; ++i) {
        const Gate* first = i % 2 == 0 ? ga : oa;
        const Gate* second = i % 2 == 0 ? oa : ga;
        EXPECT_EQ(logA.entries[2 * i], std::make_pair(first, i)) << i;
        EXPECT_EQ(logA.entries[2 * i + 1], std::make_pair(second, i)) << i;
        EXPECT_EQ(b.gate->seen[i], i);
    }
    EXPECT_EQ(platform::PostQueueDepth(ga->GetSafeHwnd()), 0u);
}

// A batch whose queue is empty goes in whole; one whose queue still has posts waiting goes in
// behind them; either way the queue's next batch finds room and keeps the order.
TEST(WakeUps, ABatchGoesInBehindThePostsAlreadyWaiting) {
    GateThread worker;
    ASSERT_TRUE(worker.Start());
    const HWND h = worker.gate->GetSafeHwnd();
    ASSERT_TRUE(::PostMessage(h, kMsgHold, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return worker.gate->holding.load(); }));
    WPARAM next = 0;
    ASSERT_TRUE(::PostMessage(h, kMsgWakeRecord, next++, 0));
    for (int round = 0; round < 3; ++round) {
        {
            platform::PostBatch batch;
            for (int i = 0; i < 5; ++i) ASSERT_TRUE(::PostMessage(h, kMsgWakeRecord, next++, 0));
        }
        if (round == 0) {
            ASSERT_TRUE(::PostMessage(h, kMsgWakeRecord, next++, 0));
            worker.gate->open = true;
        }
        const size_t seen = next;
        ASSERT_TRUE(PumpUntil([&] { return worker.gate->Seen() == seen; }));
    }
    for (WPARAM i = 0; i < next; ++i) EXPECT_EQ(worker.gate->seen[i], i);
}

namespace {

// A gate whose thread also watches a pipe: each byte read becomes a notice to the gate.
class NoticeThread : public GateThread {
public:
    explicit NoticeThread(int readFd) : m_fd(readFd) {}
    ~NoticeThread() override { Stop(); }

protected:
    bool InitInstance() override {
        GateThread::InitInstance();
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            char byte = 0;
            while (::read(m_fd, &byte, 1) == 1) platform::PostNotice(gate->GetSafeHwnd(), kMsgWakeRecord, byte, 0);
        });
        return true;
    }
    void ExitInstance() override {
        m_notifier.reset();
        GateThread::ExitInstance();
    }

private:
    int m_fd;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace

TEST(WakeUps, NoticesOfTheThreadsOwnLoopAreHandledInOrderWithoutAWake) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    {
        NoticeThread worker(fds[0]);
        ASSERT_TRUE(worker.Start());
        const HWND h = worker.gate->GetSafeHwnd();
        // Once the thread has run its queue, its loop is watched.
        ASSERT_TRUE(::PostMessage(h, kMsgCount, 0, 0));
        ASSERT_TRUE(PumpUntil([&] { return worker.gate->count.load() == 1; }));
        const uint64_t before = platform::WakeEventCount(worker.ThreadId());
        for (char i = 0; i < 20; ++i) {
            ASSERT_EQ(::write(fds[1], &i, 1), 1);
            ASSERT_TRUE(PumpUntil([&] { return worker.gate->Seen() == static_cast<size_t>(i) + 1; }));
        }
        EXPECT_EQ(platform::WakeEventCount(worker.ThreadId()), before);  // notices never wake their own loop
        // Notices and ordinary posts share the one queue, in order.
        ASSERT_TRUE(::PostMessage(h, kMsgHold, 0, 0));
        ASSERT_TRUE(PumpUntil([&] { return worker.gate->holding.load(); }));
        const char more[] = {20, 21};
        ASSERT_EQ(::write(fds[1], more, 1), 1);
        ASSERT_TRUE(::PostMessage(h, kMsgWakeRecord, 100, 0));
        ASSERT_EQ(::write(fds[1], more + 1, 1), 1);
        worker.gate->open = true;
        ASSERT_TRUE(PumpUntil([&] { return worker.gate->Seen() == 23; }));
        for (WPARAM i = 0; i < 20; ++i) EXPECT_EQ(worker.gate->seen[i], i);
        EXPECT_EQ(worker.gate->seen[20], 100u);  // the post came before the notices were read
        EXPECT_EQ(worker.gate->seen[21], 20u);
        EXPECT_EQ(worker.gate->seen[22], 21u);
        // At most the hold's post woke it: it needs none when the thread had not yet gone back to
        // wait after the last notice. Nothing posted while the thread runs its queue wakes it.
        EXPECT_LE(platform::WakeEventCount(worker.ThreadId()) - before, 1u);
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

namespace {

// Holds the ending thread between Qt's end of the thread (its event loop deleted) and the end of
// its message queue (a thread-local made after the queue goes before it).
struct HoldAtThreadEnd {
    std::mutex* m = nullptr;
    std::condition_variable* cv = nullptr;
    bool* go = nullptr;
    ~HoldAtThreadEnd() {
        if (m == nullptr) return;
        std::unique_lock lock(*m);
        cv->wait(lock, [this] { return *go; });
    }
};
thread_local HoldAtThreadEnd tHold;

class EndingThread : public QThread {
public:
    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    std::atomic<DWORD> tid{0};
    std::atomic<bool> ran{false};
    std::atomic<bool> loopGone{false};

protected:
    void run() override {
        platform::AttachMessageQueue();
        platform::SetThreadMessageHandler([this](const MSG&) { ran = true; });
        tid = GetCurrentThreadId();
        tHold.m = &m;
        tHold.cv = &cv;
        tHold.go = &go;
        QObject::connect(QAbstractEventDispatcher::instance(), &QObject::destroyed, [this] { loopGone = true; });
        exec();  // the queue is left for the thread's end to close
    }
};

}  // namespace

TEST(WakeUps, APostBetweenTheEndOfTheThreadsEventLoopAndTheEndOfItsQueueTouchesNoLoop) {
    EndingThread thread;
    thread.start();
    ASSERT_TRUE(PumpUntil([&] { return thread.tid.load() != 0; }));
    // Handled through the loop: from then on other threads wake the loop directly.
    ASSERT_TRUE(PostThreadMessage(thread.tid, kMsgCount, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return thread.ran.load(); }));
    thread.quit();
    ASSERT_TRUE(PumpUntil([&] { return thread.loopGone.load(); }));
    // The queue is still there, held at the thread's end: a post goes in without touching the loop.
    EXPECT_TRUE(PostThreadMessage(thread.tid, kMsgCount, 0, 0));
    {
        std::lock_guard lock(thread.m);
        thread.go = true;
    }
    thread.cv.notify_all();
    ASSERT_TRUE(thread.wait());
    // Its queue ends with the thread's last thread-locals, a moment after wait() returns.
    EXPECT_TRUE(PumpUntil([&] { return !PostThreadMessage(thread.tid, kMsgCount, 0, 0); }));
}

// A thread takes everything waiting in its queue under one lock and runs it from there: what it
// took and has not run yet still counts as waiting, and keeps its place before later posts for a
// loop nested in a handler, for PeekMessage and when its window goes.
TEST(TakenPosts, PostsTakenButNotRunCountAgainstTheLimitAndTheDepth) {
    GateThread worker;
    ASSERT_TRUE(worker.Start());
    const HWND h = worker.gate->GetSafeHwnd();
    {
        platform::PostBatch batch;  // in the queue at once: taken together
        ASSERT_TRUE(::PostMessage(h, kMsgHold, 0, 0));
        for (WPARAM i = 0; i < 9; ++i) ASSERT_TRUE(::PostMessage(h, kMsgWakeRecord, i, 0));
    }
    ASSERT_TRUE(PumpUntil([&] { return worker.gate->holding.load(); }));
    EXPECT_EQ(platform::PostQueueDepth(h), 9u);
    EXPECT_EQ(platform::PostQueueDepth(worker.other->GetSafeHwnd()), 9u);  // the thread's queue
    const size_t limit = platform::PostLimit();
    platform::SetPostLimit(12);
    for (WPARAM i = 9; i < 12; ++i) EXPECT_TRUE(::PostMessage(h, kMsgWakeRecord, i, 0));
    EXPECT_FALSE(::PostMessage(h, kMsgWakeRecord, 12, 0));
    EXPECT_EQ(platform::PostQueueDepth(h), 12u);
    platform::SetPostLimit(limit);
    worker.gate->open = true;
    ASSERT_TRUE(PumpUntil([&] { return worker.gate->Seen() == 12; }));
    for (WPARAM i = 0; i < 12; ++i) EXPECT_EQ(worker.gate->seen[i], i);
    EXPECT_EQ(platform::PostQueueDepth(h), 0u);
}

TEST(TakenPosts, ANestedLoopPeekAndADestroyedWindowSeeTheRestOfWhatWasTakenInOrder) {
    GateThread worker;
    ASSERT_TRUE(worker.Start());
    Gate& gate = *worker.gate;
    const HWND h = gate.GetSafeHwnd();
    const HWND victim = worker.other->GetSafeHwnd();
    gWakeReleased = 0;
    {
        platform::PostBatch batch;
        ASSERT_TRUE(::PostMessage(h, kMsgNestedLoop, 0, 0));
        for (WPARAM i = 1; i <= 3; ++i) ASSERT_TRUE(::PostMessage(h, kMsgWakeRecord, i, 0));
        ASSERT_TRUE(::PostMessage(h, kMsgQuitNested, 0, 0));
        ASSERT_TRUE(::PostMessage(h, kMsgWakeRecord, 4, 0));
        // PeekMessage in a handler takes the first of the taken records that follow it.
        ASSERT_TRUE(::PostMessage(h, kMsgPeekRecord, 0, 0));
        ASSERT_TRUE(::PostMessage(h, kMsgWakeRecord, 5, 0));
        ASSERT_TRUE(::PostMessage(h, kMsgWakeRecord, 6, 0));
        // A window destroyed by an earlier handler of the run: its taken posts are released.
        ASSERT_TRUE(::PostMessage(h, kMsgDestroyVictim, 0, 0));
        ASSERT_TRUE(PostMessageOwned(victim, kMsgWakeRecord, 7, 0, &CountWakeRelease));
        ASSERT_TRUE(::PostMessage(h, kMsgWakeRecord, 8, 0));
    }
    // The last records may be handled inside the nested loop, before its handler returns.
    ASSERT_TRUE(PumpUntil([&] { return gate.Seen() == 6 && gate.nestedDone.load() == 1; }));
    // The nested loop runs on from where its handler was (what follows its quit may still be
    // handled in it, as before); each record once, in order.
    std::vector<WPARAM> order;
    for (WPARAM v : gate.seen) order.push_back(v % Gate::kInNested);
    EXPECT_EQ(order, (std::vector<WPARAM>{1, 2, 3, 4, 6, 8}));
    for (int i = 0; i < 3; ++i) EXPECT_GE(gate.seen[static_cast<size_t>(i)], Gate::kInNested);
    EXPECT_EQ(gate.peeked.load(), 5u);
    EXPECT_EQ(gate.nestedDone.load(), 1);
    EXPECT_EQ(gWakeReleased.load(), 1);
    EXPECT_EQ(worker.other->Seen(), 0u);
}
