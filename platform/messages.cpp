#include "platform/messages.h"
#include "platform/clock.h"
#include "platform/queueprobe.h"

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>


namespace {

// Layer-internal messages, handled before a window's own procedure sees anything.
constexpr UINT kMsgSetTimer = 0x7F01;
constexpr UINT kMsgKillTimer = 0x7F02;
constexpr UINT kMsgDestroy = 0x7F03;

// How many posts one wake handles before it lets Qt's own events (sockets, input) run.
constexpr int kPostsPerWake = 512;

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct ThreadQueue;

// 40 bytes: a burst's posts are written by the poster's thread and read by the queue's.
struct Posted {
    HWND hwnd;
    UINT msg;
    DWORD time;
    WPARAM wParam;
    LPARAM lParam;
    MsgReleaseFn release;
};
static_assert(sizeof(Posted) == 40);

struct SendRec {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;  // guarded by the sender's queue mutex
    std::shared_ptr<ThreadQueue> sender;
};

class Dispatcher;

struct TimerKey {
    HWND hwnd;
    UINT id;
    bool operator<(const TimerKey& o) const {
        return hwnd != o.hwnd ? hwnd < o.hwnd : id < o.id;
    }
};

struct TimerState {
    int qtId = 0;
    // Elapsed and not yet delivered: WM_TIMER is made from it only when no post is waiting, and
    // a timer that elapses again meanwhile is still one message.
    uint64_t dueSince = 0;  // 0: not due; else the order in which timers became due
    // Set while a fake clock runs: the timer also falls due when the fake tick passes fakeNext.
    UINT period = 0;
    DWORD fakeNext = 0;
};

struct ThreadQueue {
    DWORD tid = 0;
    std::mutex m;
    std::condition_variable cv;
    std::vector<Posted> posts;
    std::deque<SendRec*> sends;
    // Owner thread only: posts taken out of posts at once, under one lock, and not yet run, in
    // order from takenHead on. A loop nested in a handler (a modal box) runs on from here.
    std::vector<Posted> taken;
    size_t takenHead = 0;
    // How many of taken are still to run: written by the owner only, read under m by posters, so
    // that the post limit and the depth count them as waiting.
    std::atomic<size_t> takenLeft{0};
    // A send was queued: the owner looks at sends under the lock before its next taken post.
    std::atomic<bool> sendQueued{false};
    // A wake (a Qt wake event, or a wake-up of the event loop) is under way and not yet handled.
    bool eventPending = false;
    // The thread's event loop once it is watched and known to outlive every wake-up: woken
    // directly, without an event to allocate and queue. Cleared before the loop goes.
    QAbstractEventDispatcher* loop = nullptr;
    // The loop was woken for the queue: its next turn runs it.
    std::atomic<bool> loopWoken{false};
    // Posters that took loop under m and wake it after letting go of m: the loop is not forgotten
    // (and may not go) before they are done.
    std::atomic<int> loopWakers{0};
    // The thread is running its queue and will look at it again before it waits: a post then needs
    // no wake. Cleared when the run ends and whenever the thread may block in an event loop (a
    // handler running a dialog's or menu's own loop included).
    bool attentive = false;
    bool blockWatched = false;  // owner thread only: the event loop's about-to-block is watched
    // Owner thread only: a notice of its own event loop waits in posts for the loop's next turn.
    bool noticeWaiting = false;
    int cvWaiters = 0;          // threads waiting on cv
    uint64_t wakeEvents = 0;    // wake events posted to the thread's event loop
    bool closed = false;
    int modalDepth = 0;  // the thread waits in a modal loop: completions must wake its event loop
    Dispatcher* dispatcher = nullptr;  // lives on the queue's thread
    std::function<void(const MSG&)> threadHandler;
    // The thread's own windows by handle, touched only on the owning thread: delivering a post
    // looks its target up here, without the process-wide table's lock.
    std::unordered_map<uintptr_t, CWnd*> own;
    // The windows of own found last, by the low bits of their handles (a handle is never given
    // twice): a burst to a few windows finds them without hashing. Owner thread only.
    struct OwnHit {
        uintptr_t key = 0;
        CWnd* wnd = nullptr;
    };
    std::array<OwnHit, 16> ownHits{};
    // Timers are only touched on the owning thread.
    std::map<int, TimerKey> timersByQt;
    std::map<TimerKey, TimerState> timers;
    uint64_t dueCounter = 0;
    int dueCount = 0;
};

// Caller holds q.m: posts waiting, those taken and not yet run included.
size_t WaitingLocked(const ThreadQueue& q) {
    return q.posts.size() + q.takenLeft.load(std::memory_order_relaxed);
}

// Owner thread: taken posts are still to run.
bool TakenWaiting(const ThreadQueue& q) { return q.takenHead < q.taken.size(); }

// Owner thread, holding q.m, nothing taken left: everything waiting becomes the taken run.
void TakePosts(ThreadQueue& q) {
    q.taken.clear();
    q.takenHead = 0;
    q.taken.swap(q.posts);
    q.takenLeft.store(q.taken.size(), std::memory_order_relaxed);
}

// The memory that posts of one release carry, fetched ahead by look (SetPostLookAhead).
std::atomic<MsgReleaseFn> gLookRelease{nullptr};
std::atomic<void (*)(LPARAM)> gLook{nullptr};

// Owner thread, a taken post still to run: memory carried by the next posts (they have a release),
// mostly written on another thread, is on its way while this one is handled. The one after next
// gets its first line (the hint never reads lParam); the next, whose first line came one post
// earlier, gets what look fetches from there. Memory that the post before it carried too (one
// message shared by several windows of the thread) is fetched already.
inline void LookAhead(const ThreadQueue& q, LPARAM handled) {
    const Posted& next = q.taken[q.takenHead];
    if (q.takenHead + 1 < q.taken.size()) {
        const Posted& after = q.taken[q.takenHead + 1];
        if (after.release != nullptr && after.lParam != next.lParam) {
            __builtin_prefetch(reinterpret_cast<const void*>(after.lParam));
        }
    }
    if (next.release != nullptr && next.lParam != handled &&
        next.release == gLookRelease.load(std::memory_order_relaxed)) {
        if (auto look = gLook.load(std::memory_order_relaxed)) look(next.lParam);
    }
}

// Owner thread: the next taken post, out of the list. Inline, as LookupOnOwner: both run for every
// post handled, and as calls they cost a post about 8 % more.
inline Posted PopTaken(ThreadQueue& q) {
    const Posted p = q.taken[q.takenHead++];
    if (q.takenHead == q.taken.size()) {
        q.taken.clear();
        q.takenHead = 0;
    } else {
        LookAhead(q, p.lParam);
    }
    q.takenLeft.store(q.taken.size() - q.takenHead, std::memory_order_relaxed);
    return p;
}

void RunQueue(ThreadQueue& q, int budget);
void FlushBatch();
void KillWindowTimers(ThreadQueue& q, HWND hwnd);
void TimerElapsed(ThreadQueue& q, int qtId);
LRESULT DeliverDirect(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

class Dispatcher : public QObject {
public:
    explicit Dispatcher(ThreadQueue* q) : m_q(q) {}

    bool event(QEvent* e) override {
        if (e->type() == kWakeEvent) {
            {
                std::lock_guard lock(m_q->m);
                m_q->eventPending = false;
            }
            RunQueue(*m_q, kPostsPerWake);
            return true;
        }
        return QObject::event(e);
    }

protected:
    void timerEvent(QTimerEvent* e) override { TimerElapsed(*m_q, e->timerId()); }

private:
    ThreadQueue* m_q;
};

struct Entry {
    CWnd* wnd;
    std::shared_ptr<ThreadQueue> queue;
};

std::shared_mutex gTableMutex;
std::unordered_map<uintptr_t, Entry> gTable;
std::atomic<uintptr_t> gNextHandle{0x10000};

std::mutex gQueuesMutex;
std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> gQueues;

std::atomic<size_t> gPostLimit{platform::kDefaultPostLimit};

// The calling thread's queue; a thread that ends without detaching still releases it.
struct ThreadState {
    std::shared_ptr<ThreadQueue> q;
    ~ThreadState() { platform::DetachMessageQueue(); }
};
thread_local ThreadState tState;
thread_local int tThreadIndex = -1;

// Posts gathered by an open PostBatch, by target queue in the order each was first posted to.
struct BatchedPosts {
    std::shared_ptr<void> keep;  // the queue (a ThreadQueue), alive until the batch goes in
    std::vector<Posted> posts;
};
struct BatchState {
    int depth = 0;
    // The message time of the batch's posts, read at its first post.
    bool timeTaken = false;
    DWORD time = 0;
    size_t used = 0;  // entries of queues in use; the rest keep their capacity for the next batch
    std::vector<BatchedPosts> queues;
    // Called before the posts go (PostBatch's leave), while a batch that set it is open.
    void (*leave)(void*) = nullptr;
    void* leaveContext = nullptr;
};
thread_local BatchState tBatch;
// PostHold objects alive on this thread.
thread_local int tPostHolds = 0;

// Handlers and waits run outside any batch further up the thread's stack: what it gathered goes
// in first, and their own posts go in at once, as they always did.
class BatchPause {
public:
    BatchPause() : m_depth(tBatch.depth), m_leave(tBatch.leave), m_context(tBatch.leaveContext) {
        if (m_depth > 0) {
            FlushBatch();
            tBatch.depth = 0;
            tBatch.leave = nullptr;
        }
    }
    ~BatchPause() {
        tBatch.depth = m_depth;
        tBatch.leave = m_leave;
        tBatch.leaveContext = m_context;
    }
    BatchPause(const BatchPause&) = delete;
    BatchPause& operator=(const BatchPause&) = delete;

private:
    int m_depth;
    void (*m_leave)(void*);
    void* m_context;
};

uintptr_t Key(HWND h) { return reinterpret_cast<uintptr_t>(h); }

bool Lookup(HWND hwnd, Entry& out) {
    std::shared_lock lock(gTableMutex);
    auto it = gTable.find(Key(hwnd));
    if (it == gTable.end()) {
        return false;
    }
    out = it->second;
    return true;
}

// A window of the calling (owning) thread, from its own table: no lock, nothing can change it meanwhile.
inline CWnd* LookupOnOwner(HWND hwnd, ThreadQueue& q) {
    const uintptr_t key = Key(hwnd);
    ThreadQueue::OwnHit& hit = q.ownHits[key % q.ownHits.size()];
    if (hit.key == key && key != 0) {
        return hit.wnd;
    }
    auto it = q.own.find(key);
    if (it == q.own.end()) {
        return nullptr;
    }
    hit = {key, it->second};
    return it->second;
}

// The window leaves its thread's own table (owner thread).
void ForgetOwn(ThreadQueue& q, HWND hwnd) {
    const uintptr_t key = Key(hwnd);
    q.own.erase(key);
    ThreadQueue::OwnHit& hit = q.ownHits[key % q.ownHits.size()];
    if (hit.key == key) {
        hit = {};
    }
}

// The queue of a thread, null when it has none.
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId) {
    std::lock_guard lock(gQueuesMutex);
    auto it = gQueues.find(threadId);
    return it != gQueues.end() ? it->second.lock() : nullptr;
}

ThreadQueue& CurrentQueue() {
    if (!tState.q) {
        platform::AttachMessageQueue();
    }
    return *tState.q;
}

// Caller holds q.m. A thread that is running its queue (and not about to wait) gets no wake event:
// it sees what was added before it stops, so a burst costs one wake. force: a wake event even then.
// deferred: a wake-up of the thread's event loop is only prepared and handed back here, for the
// caller to make with WakeLoop once it has let go of q.m (the woken thread then does not find the
// lock still held by a poster inside the wake-up's system call).
void WakeLocked(ThreadQueue& q, bool force = false, QAbstractEventDispatcher** deferred = nullptr) {
    if (!q.eventPending && (force || !q.attentive) && q.dispatcher) {
        q.eventPending = true;
        ++q.wakeEvents;
        if (q.loop != nullptr) {
            q.loopWoken.store(true);
            if (deferred != nullptr) {
                q.loopWakers.fetch_add(1, std::memory_order_relaxed);
                *deferred = q.loop;
            } else {
                q.loop->wakeUp();
            }
        } else {
            QCoreApplication::postEvent(q.dispatcher, new QEvent(kWakeEvent));
        }
    }
    if (q.cvWaiters > 0) {
        q.cv.notify_all();
    }
}

// Without q.m: the wake-up WakeLocked handed back, if any.
void WakeLoop(ThreadQueue& q, QAbstractEventDispatcher* loop) {
    if (loop != nullptr) {
        loop->wakeUp();
        q.loopWakers.fetch_sub(1, std::memory_order_release);
    }
}

// Caller has just cleared q.loop under q.m: a poster that took it before is still waking it.
void WaitForLoopWakers(ThreadQueue& q) {
    while (q.loopWakers.load(std::memory_order_acquire) != 0) {
        std::this_thread::yield();
    }
}

// The thread may block in an event loop (its own, or one a handler runs for a dialog or a menu):
// from now on posts wake it, and what already waits gets its wake now.
void ThreadMayBlock(ThreadQueue& q) {
    FlushBatch();
    if (q.noticeWaiting) {
        RunQueue(q, kPostsPerWake);
    }
    std::lock_guard lock(q.m);
    q.attentive = false;
    if (!q.posts.empty() || !q.sends.empty() || TakenWaiting(q)) {
        WakeLocked(q);
    }
}

// Wakes go back to Qt events: the event loop is about to go (its thread ends, or the application).
void ForgetLoop(ThreadQueue& q) {
    {
        std::lock_guard lock(q.m);
        q.loop = nullptr;
    }
    WaitForLoopWakers(q);
}

// The application goes: its thread's event loop with it, before any queue of that thread ends.
QCoreApplication* gLoopsForgottenWith = nullptr;
void ForgetApplicationLoops() {
    gLoopsForgottenWith = nullptr;
    std::vector<std::shared_ptr<ThreadQueue>> queues;
    {
        std::lock_guard lock(gQueuesMutex);
        for (auto& [tid, weak] : gQueues) {
            if (auto q = weak.lock()) {
                queues.push_back(std::move(q));
            }
        }
    }
    for (auto& q : queues) {
        ForgetLoop(*q);
    }
}

// Owner thread: watches the event loop's about-to-block once the thread has one.
void WatchBlocking(ThreadQueue& q) {
    if (q.blockWatched || q.dispatcher == nullptr) {
        return;
    }
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    if (loop == nullptr) {
        return;
    }
    q.blockWatched = true;
    ThreadQueue* queue = &q;
    QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, q.dispatcher,
                     [queue] { ThreadMayBlock(*queue); }, Qt::DirectConnection);
    // The loop came back from its wait (or is polled): a wake-up for the queue, and the notices
    // its sources just gave, are run.
    QObject::connect(
        loop, &QAbstractEventDispatcher::awake, q.dispatcher,
        [queue] {
            if (queue->loopWoken.load(std::memory_order_relaxed) && queue->loopWoken.exchange(false)) {
                {
                    std::lock_guard lock(queue->m);
                    queue->eventPending = false;
                }
                RunQueue(*queue, kPostsPerWake);
            } else if (queue->noticeWaiting) {
                RunQueue(*queue, kPostsPerWake);
            }
        },
        Qt::DirectConnection);
    // Other threads may wake the loop directly while it is sure to be there: until the thread's
    // finished signal (emitted on the thread before its loop is deleted), or for the
    // application's thread, until the application's post routines run.
    QThread* thread = QThread::currentThread();
    QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && thread == app->thread()) {
        if (gLoopsForgottenWith != app) {
            gLoopsForgottenWith = app;
            qAddPostRoutine(ForgetApplicationLoops);
        }
    } else {
        QObject::connect(thread, &QThread::finished, q.dispatcher, [queue] { ForgetLoop(*queue); },
                         Qt::DirectConnection);
    }
    std::lock_guard lock(q.m);
    q.loop = loop;
}

void CompleteSend(SendRec& rec, LRESULT result) {
    std::shared_ptr<ThreadQueue> sender = rec.sender;  // rec may vanish once done is set
    std::lock_guard lock(sender->m);
    rec.result = result;
    rec.done = true;
    if (sender->modalDepth > 0) {
        WakeLocked(*sender, true);  // its event loop is what waits
    } else {
        sender->cv.notify_all();
    }
}

void HandleSends(ThreadQueue& q) {
    for (;;) {
        SendRec* rec = nullptr;
        {
            std::lock_guard lock(q.m);
            if (q.sends.empty()) {
                return;
            }
            rec = q.sends.front();
            q.sends.pop_front();
        }
        LRESULT r = DeliverDirect(rec->hwnd, rec->msg, rec->wParam, rec->lParam);
        CompleteSend(*rec, r);
    }
}

void ReleasePosted(const Posted& p) {
    if (p.release) {
        p.release(p.msg, p.wParam, p.lParam);
    }
}

void DeliverPosted(ThreadQueue& q, const Posted& p) {
    // WM_QUIT ends the thread's loop whichever window it was posted to, as GetMessage does.
    if (p.msg == WM_QUIT) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            // quit() ends only a running application loop; Qt would hold exit() against the next
            // loop to start (a modal dialog's) when none runs.
            if (p.wParam == 0) {
                QCoreApplication::quit();
            } else {
                QCoreApplication::exit(static_cast<int>(p.wParam));
            }
        } else {
            QThread::currentThread()->exit(static_cast<int>(p.wParam));
        }
        return;
    }
    if (p.hwnd == nullptr) {
        if (q.threadHandler) {
            MSG m{nullptr, p.msg, p.wParam, p.lParam, p.time};
            q.threadHandler(m);
        } else {
            ReleasePosted(p);
        }
        return;
    }
    CWnd* wnd = LookupOnOwner(p.hwnd, q);
    if (wnd == nullptr) {
        ReleasePosted(p);  // the target went away while the post waited
        return;
    }
    wnd->Dispatch(p.msg, p.wParam, p.lParam);
}

// The due timer that elapsed first, of hwnd (null: any); null when none is due.
const std::pair<const TimerKey, TimerState>* FirstDueTimer(const ThreadQueue& q, HWND hwnd) {
    const std::pair<const TimerKey, TimerState>* first = nullptr;
    if (q.dueCount == 0) {
        return nullptr;
    }
    for (const auto& t : q.timers) {
        if (t.second.dueSince != 0 && (hwnd == nullptr || t.first.hwnd == hwnd) &&
            (first == nullptr || t.second.dueSince < first->second.dueSince)) {
            first = &t;
        }
    }
    return first;
}

void ClearDue(ThreadQueue& q, TimerState& t) {
    if (t.dueSince != 0) {
        t.dueSince = 0;
        --q.dueCount;
    }
}

void DeliverFirstDueTimer(ThreadQueue& q) {
    const auto* due = FirstDueTimer(q, nullptr);
    if (due == nullptr) {
        return;
    }
    const TimerKey key = due->first;
    ClearDue(q, q.timers[key]);
    DeliverDirect(key.hwnd, WM_TIMER, key.id, 0);
}

// Handles sends, then posts in order, then (with no post waiting) due timers. Posts are taken out
// of the queue all at once under one lock and run from the taken list; a send queued meanwhile is
// answered before the next of them. While it runs, posts added by other threads need no wake; a
// handler that runs an event loop of its own (a modal box, a menu) makes the thread wakeable again
// before that loop waits, so the nested loop reaches them, after what was taken before.
void RunQueue(ThreadQueue& q, int budget) {
    BatchPause pause;
    WatchBlocking(q);
    if (tPostHolds > 0) {
        // Held: only the sends are answered; the hold's end wakes the thread for the rest.
        HandleSends(q);
        std::lock_guard lock(q.m);
        q.attentive = false;
        return;
    }
    q.noticeWaiting = false;  // this run reaches it
    for (int handled = 0;;) {
        Posted p{};
        SendRec* send = nullptr;
        bool timer = false;
        if (TakenWaiting(q) && (budget <= 0 || handled < budget) &&
            !q.sendQueued.load(std::memory_order_relaxed)) {
            p = PopTaken(q);
        } else {
            std::lock_guard lock(q.m);
            q.sendQueued.store(false, std::memory_order_relaxed);
            if (!q.sends.empty()) {
                send = q.sends.front();  // sends come before posts
                q.sends.pop_front();
                q.sendQueued.store(!q.sends.empty(), std::memory_order_relaxed);
            } else if (!TakenWaiting(q) && q.posts.empty()) {
                if (q.dueCount == 0) {
                    q.attentive = false;
                    return;
                }
                timer = true;  // timers come last, as WM_TIMER does
            } else if (budget > 0 && handled >= budget) {
                q.attentive = false;
                WakeLocked(q, true);  // come back after Qt's own events
                return;
            } else {
                if (!TakenWaiting(q)) {
                    TakePosts(q);
                }
                p = PopTaken(q);
                q.attentive = true;
            }
        }
        if (send != nullptr) {
            CompleteSend(*send, DeliverDirect(send->hwnd, send->msg, send->wParam, send->lParam));
            continue;
        }
        if (timer) {
            DeliverFirstDueTimer(q);
        } else {
            DeliverPosted(q, p);
        }
        ++handled;
    }
}

void TimerElapsed(ThreadQueue& q, int qtId) {
    auto it = q.timersByQt.find(qtId);
    if (it == q.timersByQt.end()) {
        return;  // killed after Qt activated it
    }
    TimerState& t = q.timers[it->second];
    if (t.dueSince == 0) {
        t.dueSince = ++q.dueCounter;
        ++q.dueCount;
    }
    {
        std::lock_guard lock(q.m);
        if (!q.posts.empty() || TakenWaiting(q)) {
            WakeLocked(q);  // delivered once the posts waiting before it are handled
            return;
        }
    }
    RunQueue(q, kPostsPerWake);
}

// False when the thread has no event loop to run a timer on.
bool SetTimerHere(ThreadQueue& q, HWND hwnd, UINT id, UINT elapse) {
    if (q.dispatcher == nullptr) {
        return false;
    }
    TimerKey key{hwnd, id};
    auto old = q.timers.find(key);
    if (old != q.timers.end()) {
        q.dispatcher->killTimer(old->second.qtId);
        q.timersByQt.erase(old->second.qtId);
        ClearDue(q, old->second);
        q.timers.erase(old);
    }
    // Precise: a Win32 timer never fires before its time, where Qt's coarse one may by 5%.
    int qtId = q.dispatcher->startTimer(std::max<UINT>(elapse, 1), Qt::PreciseTimer);
    if (qtId == 0) {
        return false;
    }
    q.timersByQt[qtId] = key;
    TimerState state{qtId, 0};
    if (platform::FakeClockActive()) {
        state.period = std::max<UINT>(elapse, 1);
        state.fakeNext = GetTickCount() + state.period;
    }
    q.timers[key] = state;
    return true;
}

// The timers of q that the fake tick has passed become due (once, however many periods passed)
// and their next time moves past the tick; true when any did.
bool MarkFakeTimersDue(ThreadQueue& q) {
    const DWORD now = GetTickCount();
    bool any = false;
    for (auto& [key, t] : q.timers) {
        if (t.period == 0 || static_cast<int32_t>(now - t.fakeNext) < 0) continue;
        while (static_cast<int32_t>(now - t.fakeNext) >= 0) t.fakeNext += t.period;
        if (t.dueSince == 0) {
            t.dueSince = ++q.dueCounter;
            ++q.dueCount;
        }
        any = true;
    }
    return any;
}

// Stops the timer and drops its undelivered WM_TIMER.
void EraseTimer(ThreadQueue& q, std::map<TimerKey, TimerState>::iterator it) {
    if (q.dispatcher) {
        q.dispatcher->killTimer(it->second.qtId);
    }
    q.timersByQt.erase(it->second.qtId);
    ClearDue(q, it->second);
    q.timers.erase(it);
}

BOOL KillTimerHere(ThreadQueue& q, HWND hwnd, UINT id) {
    auto it = q.timers.find(TimerKey{hwnd, id});
    if (it == q.timers.end() || q.dispatcher == nullptr) {
        return FALSE;
    }
    EraseTimer(q, it);
    return TRUE;
}

void KillWindowTimers(ThreadQueue& q, HWND hwnd) {
    for (auto it = q.timers.lower_bound(TimerKey{hwnd, 0}); it != q.timers.end() && it->first.hwnd == hwnd;) {
        EraseTimer(q, it++);
    }
}

// Runs on the window's own thread.
LRESULT DeliverDirect(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Entry e;
    if (!Lookup(hwnd, e)) {
        return 0;
    }
    switch (msg) {
    case kMsgSetTimer:
        return SetTimerHere(*e.queue, hwnd, static_cast<UINT>(wParam), static_cast<UINT>(lParam)) ? 1 : 0;
    case kMsgKillTimer:
        return KillTimerHere(*e.queue, hwnd, static_cast<UINT>(wParam));
    case kMsgDestroy:
        return e.wnd->DestroyWindow();
    default:
        return e.wnd->Dispatch(msg, wParam, lParam);
    }
}

// Waits on q's condition until done() (checked under q.m) holds, answering sends to q meanwhile.
template <typename Done>
void WaitOn(ThreadQueue& q, Done done) {
    BatchPause pause;
    std::unique_lock lock(q.m);
    while (!done()) {
        if (!q.sends.empty()) {
            SendRec* in = q.sends.front();
            q.sends.pop_front();
            lock.unlock();
            CompleteSend(*in, DeliverDirect(in->hwnd, in->msg, in->wParam, in->lParam));
            lock.lock();
            continue;
        }
        ++q.cvWaiters;
        q.cv.wait(lock);
        --q.cvWaiters;
    }
}

// Runs the calling thread's whole loop (sends, posts, timers and its Qt events: sockets, widgets)
// until done() (checked under q.m) holds, as a thread inside a modal box does.
template <typename Done>
void RunModal(ThreadQueue& q, Done done) {
    BatchPause pause;
    std::optional<QEventLoop> loop;
    if (q.dispatcher != nullptr) {
        loop.emplace();
        WatchBlocking(q);
    }
    {
        std::lock_guard lock(q.m);
        ++q.modalDepth;
        // The loop below runs the queue: what waits now must reach it.
        q.attentive = false;
        if (!q.posts.empty() || !q.sends.empty() || TakenWaiting(q)) {
            WakeLocked(q);
        }
    }
    for (;;) {
        if (!loop) {
            RunQueue(q, 0);  // no event loop on this thread: only the layer's queue to run
        }
        {
            std::unique_lock lock(q.m);
            if (done()) {
                --q.modalDepth;
                return;
            }
            if (!loop) {
                if (q.posts.empty() && q.sends.empty() && !TakenWaiting(q)) {
                    ++q.cvWaiters;
                    q.cv.wait(lock);
                    --q.cvWaiters;
                }
                continue;
            }
        }
        loop->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

LRESULT SendTo(const Entry& e, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool modal = false) {
    ThreadQueue& cur = CurrentQueue();
    if (e.queue.get() == &cur) {
        return DeliverDirect(hwnd, msg, wParam, lParam);
    }
    BatchPause pause;  // what this thread posted before the send is in its queues first
    SendRec rec{hwnd, msg, wParam, lParam, 0, false, tState.q};
    {
        std::lock_guard lock(e.queue->m);
        if (e.queue->closed) {
            return 0;
        }
        e.queue->sends.push_back(&rec);
        e.queue->sendQueued.store(true, std::memory_order_relaxed);
        WakeLocked(*e.queue);
    }
    if (modal) {
        RunModal(cur, [&rec] { return rec.done; });
    } else {
        // While waiting, answer what other threads send to us: two threads may send to each other.
        WaitOn(cur, [&rec] { return rec.done; });
    }
    return rec.result;
}

// The calling thread's open batch's posts to q; keep() holds q until the batch goes in.
template <typename Keep>
std::vector<Posted>& BatchFor(ThreadQueue& q, Keep keep) {
    BatchState& b = tBatch;
    for (size_t i = b.used; i-- > 0;) {
        if (b.queues[i].keep.get() == &q) {
            return b.queues[i].posts;
        }
    }
    if (b.used == b.queues.size()) {
        b.queues.emplace_back();
    }
    BatchedPosts& e = b.queues[b.used++];
    e.keep = keep();
    return e.posts;
}

template <typename Keep>
void AddToBatch(ThreadQueue& q, const Posted& p, Keep keep) {
    BatchFor(q, keep).push_back(p);
}

void FlushBatch() {
    BatchState& b = tBatch;
    if (void (*leave)(void*) = std::exchange(b.leave, nullptr)) {
        leave(b.leaveContext);
        b.leave = leave;
    }
    const size_t used = std::exchange(b.used, 0);
    const int depth = std::exchange(b.depth, 0);  // a release below posts directly
    b.timeTaken = false;
    for (size_t i = 0; i < used; ++i) {
        BatchedPosts& e = b.queues[i];
        ThreadQueue& q = *static_cast<ThreadQueue*>(e.keep.get());
        size_t taken = 0;
        QAbstractEventDispatcher* wake = nullptr;
        {
            std::lock_guard lock(q.m);
            const size_t limit = gPostLimit.load(std::memory_order_relaxed);
            const size_t waiting = WaitingLocked(q);
            if (!q.closed && waiting < limit) {
                taken = std::min(e.posts.size(), limit - waiting);
                if (q.posts.empty() && taken == e.posts.size()) {
                    // The queue's thread has taken all before: the batch becomes its posts whole,
                    // not copied, and the batch goes on in the queue's empty list.
                    q.posts.swap(e.posts);
                } else {
                    q.posts.insert(q.posts.end(), e.posts.begin(),
                                   e.posts.begin() + static_cast<std::ptrdiff_t>(taken));
                }
                WakeLocked(q, false, &wake);
            }
        }
        WakeLoop(q, wake);
        for (size_t k = taken; k < e.posts.size(); ++k) {
            ReleasePosted(e.posts[k]);  // refused, as a post to a closed or full queue is
        }
        e.posts.clear();
        e.keep.reset();
    }
    b.depth = depth;
}

template <typename Keep>
BOOL PostTo(ThreadQueue& q, const Posted& p, Keep keep) {
    if (tBatch.depth > 0) {
        AddToBatch(q, p, keep);
        return TRUE;
    }
    QAbstractEventDispatcher* wake = nullptr;
    {
        std::lock_guard lock(q.m);
        if (q.closed || WaitingLocked(q) >= gPostLimit.load(std::memory_order_relaxed)) {
            return FALSE;
        }
        q.posts.push_back(p);
        WakeLocked(q, false, &wake);
    }
    WakeLoop(q, wake);
    return TRUE;
}

// The message time: a tick in milliseconds, as coarse as Win32's (a few ms), read without a syscall.
DWORD NowMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<DWORD>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

// A post's time; the posts of one batch share the time of its first (one burst, one clock read).
inline DWORD PostTime() {
    BatchState& b = tBatch;
    if (b.depth == 0) {
        return NowMs();
    }
    if (!b.timeTaken) {
        b.time = NowMs();
        b.timeTaken = true;
    }
    return b.time;
}

}  // namespace

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessageOwned(hwnd, msg, wParam, lParam, nullptr);
}

BOOL PostMessageOwned(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, MsgReleaseFn release) {
    if (hwnd == nullptr) {
        return FALSE;
    }
    const Posted p{hwnd, msg, PostTime(), wParam, lParam, release};
    // The table's share keeps the queue alive while the post goes in; no count to bump.
    std::shared_lock lock(gTableMutex);
    auto it = gTable.find(Key(hwnd));
    if (it == gTable.end()) {
        return FALSE;
    }
    const std::shared_ptr<ThreadQueue>& q = it->second.queue;
    return PostTo(*q, p, [&q] { return std::shared_ptr<void>(q); });
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Entry e;
    if (hwnd == nullptr || !Lookup(hwnd, e)) {
        return 0;
    }
    return SendTo(e, hwnd, msg, wParam, lParam);
}

namespace platform {

void RunFakeClockTimers() {
    if (!tState.q || !FakeClockActive()) return;
    ThreadQueue& q = *tState.q;
    if (MarkFakeTimersDue(q)) RunQueue(q, 0);
}

BOOL PostNotice(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ThreadQueue* q = tState.q.get();
    if (q == nullptr || !q->blockWatched || tBatch.depth > 0 || LookupOnOwner(hwnd, *q) == nullptr) {
        return ::PostMessage(hwnd, msg, wParam, lParam);
    }
    std::lock_guard lock(q->m);
    if (q->closed) {
        return FALSE;
    }
    q->posts.push_back(Posted{hwnd, msg, NowMs(), wParam, lParam, nullptr});
    q->noticeWaiting = true;  // no wake: the loop that gave the notice runs it on its next turn
    return TRUE;
}

}  // namespace platform

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<ThreadQueue> q = QueueOfThread(threadId);
    if (!q) {
        return FALSE;
    }
    return PostTo(*q, Posted{nullptr, msg, PostTime(), wParam, lParam, nullptr}, [&q] { return std::shared_ptr<void>(q); });
}

BOOL PeekMessage(MSG* out, HWND hwnd, UINT minMsg, UINT maxMsg, UINT removeFlags) {
    FlushBatch();
    ThreadQueue& q = CurrentQueue();
    // As on Windows: the sends waiting for this thread first, unless the kinds named leave them out.
    constexpr UINT kKinds = 0xFFFF0000;
    if ((removeFlags & kKinds) == 0 || (removeFlags & PM_QS_SENDMESSAGE) != 0) {
        HandleSends(q);
    }
    std::lock_guard lock(q.m);
    // What the thread took to run and has not run yet comes first, then what waits in the queue.
    const auto matches = [&](const Posted& p) {
        return (hwnd == nullptr || p.hwnd == hwnd) && ((minMsg == 0 && maxMsg == 0) || (p.msg >= minMsg && p.msg <= maxMsg));
    };
    const auto found = [&](std::vector<Posted>& list, std::vector<Posted>::iterator it) {
        if (out) {
            *out = MSG{it->hwnd, it->msg, it->wParam, it->lParam, it->time};
        }
        if (removeFlags & PM_REMOVE) {
            list.erase(it);
        }
        return TRUE;
    };
    for (auto it = q.taken.begin() + static_cast<std::ptrdiff_t>(q.takenHead); it != q.taken.end(); ++it) {
        if (matches(*it)) {
            const BOOL r = found(q.taken, it);
            q.takenLeft.store(q.taken.size() - q.takenHead, std::memory_order_relaxed);
            return r;
        }
    }
    for (auto it = q.posts.begin(); it != q.posts.end(); ++it) {
        if (matches(*it)) {
            return found(q.posts, it);
        }
    }
    // No such post: a due timer in range is seen as its WM_TIMER (and taken with PM_REMOVE).
    if ((minMsg != 0 || maxMsg != 0) && (WM_TIMER < minMsg || WM_TIMER > maxMsg)) {
        return FALSE;
    }
    const auto* due = FirstDueTimer(q, hwnd);
    if (due == nullptr) {
        return FALSE;
    }
    if (out) {
        *out = MSG{due->first.hwnd, WM_TIMER, due->first.id, 0, NowMs()};
    }
    if (removeFlags & PM_REMOVE) {
        ClearDue(q, q.timers[due->first]);
    }
    return TRUE;
}

size_t platform::TakeLeadingPosts(HWND hwnd, const UINT* msgs, size_t msgCount, std::vector<MSG>& out, size_t most) {
    FlushBatch();
    ThreadQueue& q = CurrentQueue();
    std::lock_guard lock(q.m);
    size_t took = 0;
    bool stopped = hwnd == nullptr || most == 0;
    // One pass over each list, closing the gaps as it goes: a burst interleaved with other
    // windows' posts costs its length, not its length squared.
    const auto sweep = [&](std::vector<Posted>& list, size_t from) {
        size_t write = from;
        for (size_t read = from; read < list.size(); ++read) {
            const Posted& p = list[read];
            if (!stopped && p.hwnd == hwnd) {
                if (took < most && std::find(msgs, msgs + msgCount, p.msg) != msgs + msgCount) {
                    out.push_back(MSG{p.hwnd, p.msg, p.wParam, p.lParam, p.time});
                    ++took;
                    continue;
                }
                stopped = true;
            }
            if (stopped) {
                // The rest moves down over the gap at once, not a post at a time.
                const auto at = [&](size_t i) { return list.begin() + static_cast<std::ptrdiff_t>(i); };
                list.erase(at(write), at(read));
                return;
            }
            if (write != read) {
                list[write] = p;
            }
            ++write;
        }
        list.resize(write);
    };
    sweep(q.taken, q.takenHead);
    if (q.takenHead >= q.taken.size()) {
        q.taken.clear();
        q.takenHead = 0;
    }
    q.takenLeft.store(q.taken.size() - q.takenHead, std::memory_order_relaxed);
    sweep(q.posts, 0);
    return took;
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, void*) {
    Entry e;
    if (hwnd == nullptr || !Lookup(hwnd, e)) {
        return 0;
    }
    const bool set = e.queue.get() == tState.q.get() ? SetTimerHere(*e.queue, hwnd, id, elapseMs)
                                                      : SendTo(e, hwnd, kMsgSetTimer, id, elapseMs) != 0;
    if (!set) {
        return 0;
    }
    return id != 0 ? id : 1;  // nonzero means success
}

BOOL KillTimer(HWND hwnd, UINT id) {
    Entry e;
    if (hwnd == nullptr || !Lookup(hwnd, e)) {
        return FALSE;
    }
    if (e.queue.get() == tState.q.get()) {
        return KillTimerHere(*e.queue, hwnd, id);
    }
    return static_cast<BOOL>(SendTo(e, hwnd, kMsgKillTimer, id, 0));
}

BOOL IsWindow(HWND hwnd) {
    Entry e;
    return hwnd != nullptr && Lookup(hwnd, e) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hwnd) {
    Entry e;
    if (hwnd == nullptr || !Lookup(hwnd, e)) {
        return FALSE;
    }
    if (e.queue.get() == tState.q.get()) {
        return e.wnd->DestroyWindow();
    }
    return static_cast<BOOL>(SendTo(e, hwnd, kMsgDestroy, 0, 0));
}

DWORD GetCurrentThreadId() {
    thread_local DWORD tid = static_cast<DWORD>(::syscall(SYS_gettid));
    return tid;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    if (processId) {
        *processId = static_cast<DWORD>(::getpid());
    }
    Entry e;
    return hwnd != nullptr && Lookup(hwnd, e) ? e.queue->tid : 0;
}

namespace platform {

void SetPostLookAhead(MsgReleaseFn release, void (*look)(LPARAM lParam)) {
    gLook.store(nullptr);
    gLookRelease.store(release);
    gLook.store(look);
}

void SetPostLimit(size_t limit) { gPostLimit = limit; }
size_t PostLimit() { return gPostLimit; }

size_t PostQueueDepth(HWND hwnd) {
    std::shared_lock lock(gTableMutex);
    auto it = gTable.find(Key(hwnd));
    if (it == gTable.end()) {
        return 0;
    }
    ThreadQueue& q = *it->second.queue;
    std::lock_guard queueLock(q.m);
    return WaitingLocked(q);
}

int CurrentThreadIndex() { return tThreadIndex; }
void SetCurrentThreadIndex(int index) { tThreadIndex = index; }

void AttachMessageQueue() {
    if (tState.q) {
        return;
    }
    auto q = std::make_shared<ThreadQueue>();
    q->tid = GetCurrentThreadId();
    if (QCoreApplication::instance() != nullptr) {
        q->dispatcher = new Dispatcher(q.get());
    }
    tState.q = q;
    std::lock_guard lock(gQueuesMutex);
    gQueues[q->tid] = q;
}

void DetachMessageQueue() {
    if (!tState.q) {
        return;
    }
    FlushBatch();
    std::shared_ptr<ThreadQueue> q = tState.q;
    // Windows left on this thread lose their handles: nothing can reach them any more.
    {
        std::unique_lock lock(gTableMutex);
        for (auto it = gTable.begin(); it != gTable.end();) {
            if (it->second.queue == q) {
                it->second.wnd->m_hWnd = nullptr;
                it = gTable.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::vector<Posted> posts;
    std::deque<SendRec*> sends;
    {
        std::lock_guard lock(q->m);
        q->closed = true;
        q->loop = nullptr;
        posts.swap(q->posts);
        sends.swap(q->sends);
    }
    WaitForLoopWakers(*q);
    for (SendRec* s : sends) {
        CompleteSend(*s, 0);
    }
    // Taken and not run yet, then what waited in the queue.
    std::vector<Posted> taken;
    taken.swap(q->taken);
    const size_t takenHead = std::exchange(q->takenHead, 0);
    q->takenLeft.store(0, std::memory_order_relaxed);
    for (size_t i = takenHead; i < taken.size(); ++i) {
        ReleasePosted(taken[i]);
    }
    for (const Posted& p : posts) {
        ReleasePosted(p);
    }
    q->own.clear();
    q->ownHits = {};
    q->timers.clear();
    q->dueCount = 0;
    q->timersByQt.clear();
    delete q->dispatcher;
    q->dispatcher = nullptr;
    {
        std::lock_guard lock(gQueuesMutex);
        gQueues.erase(q->tid);
    }
    tState.q.reset();
}

void PumpMessages() {
    ThreadQueue& q = CurrentQueue();
    QCoreApplication::sendPostedEvents(nullptr, 0);
    RunQueue(q, 0);
}

void WaitAnsweringSends(const std::function<bool()>& done) { WaitOn(CurrentQueue(), done); }

void RunModalLoop(const std::function<bool()>& done) { RunModal(CurrentQueue(), done); }

LRESULT SendMessageModal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Entry e;
    if (hwnd == nullptr || !Lookup(hwnd, e)) {
        return 0;
    }
    return SendTo(e, hwnd, msg, wParam, lParam, true);
}

void DeleteWhenIdle(CWnd* wnd) {
    if (wnd == nullptr) {
        return;
    }
    if (wnd->m_running == 0 || wnd->m_ownerThread != GetCurrentThreadId()) {
        delete wnd;
        return;
    }
    wnd->DestroyWindow();
    wnd->m_deletePending = true;
}

void WakeThread(DWORD threadId) {
    std::shared_ptr<ThreadQueue> q = QueueOfThread(threadId);
    if (q) {
        std::lock_guard lock(q->m);  // orders the waker's change before the waiter's check
        if (q->modalDepth > 0) {
            WakeLocked(*q, true);  // its event loop is what waits
        } else {
            q->cv.notify_all();
        }
    }
}

uint64_t WakeEventCount(DWORD threadId) {
    std::shared_ptr<ThreadQueue> q = QueueOfThread(threadId);
    if (!q) {
        return 0;
    }
    std::lock_guard lock(q->m);
    return q->wakeEvents;
}

size_t SendsWaiting(DWORD threadId) {
    std::shared_ptr<ThreadQueue> q = QueueOfThread(threadId);
    if (!q) {
        return 0;
    }
    std::lock_guard lock(q->m);
    return q->sends.size();
}

PostHold::PostHold() { ++tPostHolds; }

PostHold::~PostHold() {
    if (--tPostHolds > 0) {
        return;
    }
    ThreadQueue& q = CurrentQueue();
    std::lock_guard lock(q.m);
    if (!q.posts.empty() || !q.sends.empty() || TakenWaiting(q) || q.dueCount > 0) {
        WakeLocked(q, true);
    }
}

PostBatch::PostBatch() { ++tBatch.depth; }

PostBatch::PostBatch(void (*leave)(void*), void* context)
    : m_prevLeave(tBatch.leave), m_prevContext(tBatch.leaveContext), m_hooked(true) {
    ++tBatch.depth;
    tBatch.leave = leave;
    tBatch.leaveContext = context;
}

PostBatch::~PostBatch() {
    if (m_hooked && tBatch.depth > 1 && tBatch.leave != nullptr) {
        // Inside another batch: what this one gathered stays for the outer one, but this one's
        // leave is due now.
        tBatch.leave(tBatch.leaveContext);
    }
    if (--tBatch.depth == 0) {
        FlushBatch();
    }
    if (m_hooked) {
        tBatch.leave = m_prevLeave;
        tBatch.leaveContext = m_prevContext;
    }
}

PostTarget::PostTarget(HWND hwnd) {
    Entry e;
    if (hwnd != nullptr && Lookup(hwnd, e)) {
        m_hwnd = hwnd;
        m_queue = e.queue;
    }
}

BOOL PostTarget::Post(UINT msg, WPARAM wParam, LPARAM lParam, MsgReleaseFn release) const {
    if (!m_queue) {
        return FALSE;
    }
    return PostTo(*static_cast<ThreadQueue*>(m_queue.get()), Posted{m_hwnd, msg, PostTime(), wParam, lParam, release},
                  [this] { return m_queue; });
}

int PostTarget::PostToEach(const PostTarget* const* targets, int count, UINT msg, WPARAM wParam, LPARAM lParam,
                           MsgReleaseFn release) {
    const DWORD time = PostTime();
    int posted = 0;
    if (tBatch.depth > 0) {
        // The burst's hot path. Windows of one thread mostly come in a row: their queue's share of
        // the batch is looked up once for them.
        const void* last = nullptr;
        std::vector<Posted>* posts = nullptr;
        for (int i = 0; i < count; ++i) {
            const PostTarget& t = *targets[i];
            if (!t.m_queue) {
                continue;
            }
            if (t.m_queue.get() != last) {
                last = t.m_queue.get();
                posts = &BatchFor(*static_cast<ThreadQueue*>(t.m_queue.get()), [&t] { return t.m_queue; });
            }
            // Written field by field: a post built on the stack first is stored in narrow pieces
            // and read back wide at once, which stalls the copy.
            Posted& p = posts->emplace_back();
            p.hwnd = t.m_hwnd;
            p.msg = msg;
            p.time = time;
            p.wParam = wParam;
            p.lParam = lParam;
            p.release = release;
            ++posted;
        }
        return posted;
    }
    for (int i = 0; i < count; ++i) {
        const PostTarget& t = *targets[i];
        if (t.m_queue && PostTo(*static_cast<ThreadQueue*>(t.m_queue.get()),
                                Posted{t.m_hwnd, msg, time, wParam, lParam, release}, [&t] { return t.m_queue; })) {
            ++posted;
        }
    }
    return posted;
}

void SetThreadMessageHandler(std::function<void(const MSG&)> handler) {
    CurrentQueue().threadHandler = std::move(handler);
}

CWnd* FromHandle(HWND hwnd) {
    Entry e;
    return hwnd != nullptr && Lookup(hwnd, e) ? e.wnd : nullptr;
}

}  // namespace platform

// ---- CWnd ----

CWnd::CWnd() = default;

namespace {
// The window whose PostNcDestroy runs from EndPendingDestroy, and whether it deleted itself there.
thread_local const CWnd* tNcDestroying = nullptr;
thread_local bool tNcDestroyDeleted = false;
}  // namespace

CWnd::~CWnd() {
    if (tNcDestroying == this) tNcDestroyDeleted = true;
    if (m_hWnd == nullptr) {
        return;
    }
    Entry e;
    if (Lookup(m_hWnd, e) && e.queue.get() != tState.q.get()) {
        // Never pull a window from under its own thread: let that thread drop it.
        SendTo(e, m_hWnd, kMsgDestroy, 0, 0);
    }
    if (m_hWnd != nullptr) {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        if (tState.q) {
            KillWindowTimers(*tState.q, h);
            ForgetOwn(*tState.q, h);
        }
        std::unique_lock lock(gTableMutex);
        gTable.erase(Key(h));
    }
}

BOOL CWnd::CreateHidden(const std::string& caption, UINT controlId) {
    if (m_hWnd != nullptr) {
        return TRUE;
    }
    platform::AttachMessageQueue();
    m_caption = caption;
    m_controlId = controlId;
    m_ownerThread = GetCurrentThreadId();
    HWND h = reinterpret_cast<HWND>(gNextHandle.fetch_add(1));
    {
        std::unique_lock lock(gTableMutex);
        gTable[Key(h)] = Entry{this, tState.q};
    }
    tState.q->own[Key(h)] = this;
    m_hWnd = h;
    WindowProc(WM_CREATE, 0, 0);
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    Entry e;
    if (!Lookup(m_hWnd, e)) {
        m_hWnd = nullptr;
        return FALSE;
    }
    if (e.queue.get() != tState.q.get()) {
        return static_cast<BOOL>(SendTo(e, m_hWnd, kMsgDestroy, 0, 0));
    }
    HWND h = m_hWnd;
    WindowProc(WM_DESTROY, 0, 0);
    WindowProc(WM_NCDESTROY, 0, 0);
    KillWindowTimers(*e.queue, h);
    ForgetOwn(*e.queue, h);
    {
        std::unique_lock lock(gTableMutex);
        gTable.erase(Key(h));
    }
    m_hWnd = nullptr;
    if (m_running > 0) {
        m_ncDestroyPending = true;  // a handler of this window is still on the stack
    } else {
        PostNcDestroy();  // may delete this
    }
    return TRUE;
}

void CWnd::EndPendingDestroy() {
    const bool del = m_deletePending;
    m_deletePending = false;
    if (std::exchange(m_ncDestroyPending, false)) {
        // A window that deletes itself there has had its one deletion.
        const CWnd* const outer = std::exchange(tNcDestroying, this);
        const bool outerDeleted = std::exchange(tNcDestroyDeleted, false);
        PostNcDestroy();
        const bool deleted = tNcDestroyDeleted;
        tNcDestroying = outer;
        tNcDestroyDeleted = outerDeleted;
        if (deleted) return;
    }
    if (del) {
        delete this;
    }
}

namespace platform {

void DestroyAndDeleteWhenIdle(CWnd* wnd) {
    if (wnd == nullptr) {
        return;
    }
    const CWnd* const outer = std::exchange(tNcDestroying, wnd);
    const bool outerDeleted = std::exchange(tNcDestroyDeleted, false);
    wnd->DestroyWindow();
    const bool deleted = tNcDestroyDeleted;
    tNcDestroying = outer;
    tNcDestroyDeleted = outerDeleted;
    if (!deleted) {
        DeleteWhenIdle(wnd);  // a PostNcDestroy still pending tells EndPendingDestroy the same
    }
}

}  // namespace platform

BOOL CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessage(m_hWnd, msg, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessage(m_hWnd, msg, wParam, lParam);
}

UINT CWnd::SetTimer(UINT id, UINT elapseMs, void*) { return ::SetTimer(m_hWnd, id, elapseMs); }

BOOL CWnd::KillTimer(UINT id) { return ::KillTimer(m_hWnd, id); }

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_TIMER) {
        OnTimer(static_cast<UINT>(wParam));
    }
    return 0;
}
