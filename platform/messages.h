// Window messages on per-thread queues of our own, woken through each thread's Qt event loop.
//
// A message target (CWnd) belongs to the thread that created it. Posts are handled on that thread
// in order; a send from another thread waits for the handler's result and, while it waits, handles
// the sends addressed to its own thread, so two threads may send to each other at once. A timer's
// WM_TIMER is made only when no post is waiting, as a low-priority message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// Called with a post's wParam and lParam when the post is dropped unhandled (its target went away
// or the queue was torn down), so memory carried in the message is not lost.
using MsgReleaseFn = void (*)(UINT msg, WPARAM wParam, LPARAM lParam);

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// As PostMessage; when the message is dropped without reaching its handler, release is called.
BOOL PostMessageOwned(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, MsgReleaseFn release);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// Looks at the calling thread's posted messages for hwnd (null: any) within [minMsg, maxMsg]
// (both 0: any); with PM_REMOVE the message is taken out and belongs to the caller. Without such
// a post, a due timer in range is seen as its WM_TIMER (PM_REMOVE takes it).
BOOL PeekMessage(MSG* out, HWND hwnd, UINT minMsg, UINT maxMsg, UINT removeFlags);
UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, void* unusedTimerProc = nullptr);
BOOL KillTimer(HWND hwnd, UINT id);
BOOL IsWindow(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
DWORD GetCurrentThreadId();
// The thread that owns hwnd, 0 when it is gone.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId = nullptr);

class CWnd;

namespace platform {

// While a fake clock is set: the calling thread's window timers whose period the fake tick has
// passed get their WM_TIMER, after the messages waiting before them. AdvanceFakeClock calls it;
// call AdvanceFakeClock from a test's own code, not from inside a handler.
void RunFakeClockTimers();

// Posts released by release (memory carried in lParam) get look(lParam) called on their thread
// while the post before them is handled: a hint that fetches that memory ahead, which reads it
// at most and never changes it. One pair for the process; null look: none.
void SetPostLookAhead(MsgReleaseFn release, void (*look)(LPARAM lParam));

// Takes out of the calling thread's queue the posts to hwnd, in order from the first, while each
// is one of msgs (first to last), at most most of them, and appends them to out: a handler takes
// the rest of a burst at once. It stops at the first post to hwnd of another message, so nothing
// that one would have preceded overtakes it. What is taken belongs to the caller (release it);
// posts to other windows stay as they are. The number taken.
size_t TakeLeadingPosts(HWND hwnd, const UINT* msgs, size_t msgCount, std::vector<MSG>& out, size_t most);

// Most posted messages a thread's queue holds; a post beyond it fails.
inline constexpr size_t kDefaultPostLimit = 50000;
void SetPostLimit(size_t limit);
size_t PostLimit();
// Posts waiting in the queue of hwnd's thread; 0 when the window is gone. A channel that reads a
// stream holds off while its receivers fall behind, so that no post of theirs is refused.
size_t PostQueueDepth(HWND hwnd);

// Index of the calling thread in the terminal's thread table: 0 the main thread, 1 to 6 the
// workers, -1 any other thread.
int CurrentThreadIndex();
void SetCurrentThreadIndex(int index);

// Makes the calling thread a message thread (its queue is woken through its Qt event loop).
// Done implicitly by the first window created on a thread.
void AttachMessageQueue();
// Ends the calling thread's queue: pending sends answer 0, pending posts are released.
void DetachMessageQueue();

// Handles everything queued for the calling thread now (tests and long loops that pump).
void PumpMessages();

// Blocks until done() holds, answering the sends addressed to the calling thread meanwhile (as a
// thread waiting in SendMessage does). Whoever makes done() true then calls WakeThread for it.
void WaitAnsweringSends(const std::function<bool()>& done);
// Blocks until done() holds while the calling thread runs its whole loop: sends, posts, timers
// and its Qt events (socket notices), as a thread inside a modal box does. Whoever makes done()
// true then calls WakeThread for it.
void RunModalLoop(const std::function<bool()>& done);
void WakeThread(DWORD threadId);
// SendMessage whose wait runs the calling thread's whole loop as RunModalLoop does (a box or a
// modal dialog shown for this thread elsewhere). 0 when the target is gone or its thread ended.
LRESULT SendMessageModal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Deletes wnd once none of its handlers is running (one may wait in a modal loop further up this
// thread's stack); its handle goes at once, so nothing more reaches it. Call it on wnd's thread.
void DeleteWhenIdle(CWnd* wnd);
struct WindowDeleter {
    void operator()(CWnd* wnd) const { DeleteWhenIdle(wnd); }
};
// Destroys wnd's window and deletes the object once, whether or not its PostNcDestroy deletes it
// (a window that owns itself); the deletion waits as DeleteWhenIdle's does. Call it on wnd's thread.
void DestroyAndDeleteWhenIdle(CWnd* wnd);

// Handler for posts made with PostThreadMessage (no window) to the calling thread.
void SetThreadMessageHandler(std::function<void(const MSG&)> handler);

// Wake events posted so far to the event loop of the thread (tests: a burst posted while the
// thread runs its queue adds none).
uint64_t WakeEventCount(DWORD threadId);

// While one is open, the calling thread's posts are gathered by target queue and go in when the
// outermost closes, each queue's share under one lock with at most one wake (a channel fanning a
// burst out). Handlers the thread runs meanwhile, its sends and its waits are outside the batch:
// what it gathered goes in first. Every queue gets its posts in the order they were made. A post
// counts as made; one its queue refuses when the batch goes in (closed or full) is released then.
class PostBatch {
public:
    PostBatch();
    // leave(context) is called each time the thread is about to let the batch's posts go: before
    // a send, a wait or a nested loop on this thread, and at the close (a store that must be on
    // the disk before anything it caused is seen, committed first).
    PostBatch(void (*leave)(void*), void* context);
    ~PostBatch();
    PostBatch(const PostBatch&) = delete;
    PostBatch& operator=(const PostBatch&) = delete;

private:
    void (*m_prevLeave)(void*) = nullptr;
    void* m_prevContext = nullptr;
    bool m_hooked = false;
};

// While one lives, the calling thread answers the sends addressed to it but leaves its posts and
// timers queued (a pause inside a long operation that runs Qt's events); they run when the
// thread's loop next turns after the last one has gone.
class PostHold {
public:
    PostHold();
    ~PostHold();
    PostHold(const PostHold&) = delete;
    PostHold& operator=(const PostHold&) = delete;
};

// A notice from the calling thread's own event loop (a socket notifier's callback) to one of the
// thread's windows: queued as a post and handled when the loop next turns, before it waits again,
// without a wake event of its own. It is taken also at the post limit (a socket has at most one
// notice waiting, and one refused would leave the socket unwatched); only a closed queue refuses it.
// Any other target gets an ordinary post.
BOOL PostNotice(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A window's queue found once, for a thread that posts to the window many times (a channel
// fanning broadcasts out): posting through it takes no process-wide lock. A post to a window that
// has gone meanwhile is dropped and released on the window's thread, as a post that waited is.
class PostTarget {
public:
    PostTarget() = default;
    explicit PostTarget(HWND hwnd);
    HWND Handle() const { return m_hwnd; }
    // False when the window was gone when the target was made, or its queue is closed or full.
    BOOL Post(UINT msg, WPARAM wParam, LPARAM lParam, MsgReleaseFn release) const;
    // The same post to each of count targets in turn, as Post posts, with one message time; the
    // number posted. What a refused post would have carried is the caller's to release.
    static int PostToEach(const PostTarget* const* targets, int count, UINT msg, WPARAM wParam, LPARAM lParam,
                          MsgReleaseFn release);

private:
    HWND m_hwnd = nullptr;
    std::shared_ptr<void> m_queue;
};

CWnd* FromHandle(HWND hwnd);  // only valid on the window's own thread

}  // namespace platform

// Base of every message target. Hidden windows derive from it directly; visible windows add a
// widget on top.
class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Registers the target on the calling thread. A second call is a no-op returning the same handle.
    BOOL CreateHidden(const std::string& caption = {}, UINT controlId = 0);
    BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    DWORD OwnerThreadId() const { return m_ownerThread; }
    const std::string& GetCaption() const { return m_caption; }
    UINT GetDlgCtrlID() const { return m_controlId; }

    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    UINT SetTimer(UINT id, UINT elapseMs, void* unused = nullptr);
    BOOL KillTimer(UINT id);

    // Message handling; the default dispatches WM_TIMER to OnTimer and answers 0 otherwise.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // WindowProc as the layer delivers a message: while it runs, PostNcDestroy and DeleteWhenIdle
    // wait for it to return, so a handler resumed after a modal loop still has its object. Inline:
    // every post handled comes through here.
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
        ++m_running;
        const LRESULT result = WindowProc(msg, wParam, lParam);
        if (--m_running == 0 && (m_ncDestroyPending || m_deletePending)) {
            EndPendingDestroy();  // may delete this
        }
        return result;
    }
    virtual void OnTimer(UINT /*id*/) {}
    // Called once the handle is gone (last step of destruction); a self-owning window may delete itself.
    virtual void PostNcDestroy() {}

    HWND m_hWnd = nullptr;

private:
    friend void platform::DeleteWhenIdle(CWnd* wnd);
    // The last handler on the stack returned: the destruction or deletion that waited for it.
    void EndPendingDestroy();

    DWORD m_ownerThread = 0;
    std::string m_caption;
    UINT m_controlId = 0;
    // Owner thread only: handlers of this window on the stack, and what waits for them to return.
    int m_running = 0;
    bool m_ncDestroyPending = false;
    bool m_deletePending = false;
};
