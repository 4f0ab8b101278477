/*
 * Checks the state the session keeps in gApp: its tables of windows, threads and kept dialogs, its
 * z-order and focus lists, and the rules that route a transaction code to window types. Most tests
 * register recording or fake windows under a type number, then look them up by type and slot, by
 * handle or by thread. Where a test posts messages and checks their arrival, it counts the
 * accepted posts, pumps messages and then reads what each window received. Two tests race a writer
 * thread against a reader of the thread table. The last two build the session through
 * CStartupObjects instead of the fixture and check the guard against a second terminal.
 */
#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "platform/instance.h"
#include "session/startupobjects.h"
#include "tests/common/recording_wnd.h"
#include "tests/common/temp_home.h"

namespace {

using SessionTest = SessionFixture;

TEST_F(SessionTest, CompleteAfterConstruction) {
    for (int t = 0; t < kWindowTypeCount; ++t) {
        // Types 4 and 5 reserve two slots, type 7 five and every other type one. The table already
        // has that size while GetWindowCount is still 0, so the size of a row is its capacity, not
        // the number of windows in it.
        int expected = (t == 4 || t == 5) ? 2 : t == 7 ? 5 : 1;
        EXPECT_EQ(gApp.m_nWindowReserve[static_cast<size_t>(t)], expected) << t;
        EXPECT_EQ(gApp.m_WindowTable[static_cast<size_t>(t)].size(), static_cast<size_t>(expected)) << t;
        EXPECT_EQ(gApp.GetWindowCount(t), 0);
    }
    // The free flag can be set before a window is registered: type 67 starts with it, type 66 does
    // not. The flag alone therefore does not prove that a slot holds a window.
    EXPECT_EQ(gApp.m_WindowTable[67][0].nFree, 1);
    EXPECT_EQ(gApp.m_WindowTable[66][0].nFree, 0);
    EXPECT_EQ(gApp.m_WindowTable[3][0].cListed, 1);
    for (int g = 0; g < kRouteGroups; ++g) {
        int n = gApp.m_nRouteCount[static_cast<size_t>(g)];
        EXPECT_GT(n, 0);
        const auto& entries = gApp.m_RouteTable[static_cast<size_t>(g)];
        // Only the first n entries of a group are in use, so the check stops there. Equal
        // neighbouring codes still count as sorted.
        EXPECT_TRUE(std::is_sorted(entries.begin(), entries.begin() + n,
                                   [](const ROUTE_ENTRY& a, const ROUTE_ENTRY& b) {
                                       return a.nTransactionCode < b.nTransactionCode;
                                   }));
    }
    EXPECT_NE(GetZPMemoryMgr(), nullptr);
    EXPECT_EQ(gApp.m_bSignOffActive, 0);
    EXPECT_EQ(gApp.m_nStandardView, 1);
    EXPECT_EQ(gApp.m_nCalcDefault, 1);
    EXPECT_EQ(gApp.m_nConfigWindowType, 1);
    EXPECT_EQ(gApp.m_nBroadcastStream[0], 4);
    EXPECT_EQ(gApp.m_nBroadcastStream[1], 8);
    EXPECT_EQ(gApp.m_nOrderEntryDefault2[1], 1);
    EXPECT_FLOAT_EQ(gApp.m_fThemeXFactor, 1.0f);
    for (const auto& entry : gApp.m_MarketWatchList) EXPECT_EQ(entry, (std::array<int32_t, 2>{0, -1}));
}

TEST_F(SessionTest, ScreenScaleOf1024By768) {
    gApp.InitScreenScale(1024, 768);
    // 1024 / 800 and 768 / 600 both give 1.28, so the two factors are equal at this size.
    EXPECT_FLOAT_EQ(gApp.m_fXFactor, 1.28f);
    EXPECT_FLOAT_EQ(gApp.m_fYFactor, 1.28f);
    EXPECT_EQ(gApp.m_rcDefaultChild.left, 1);
    EXPECT_EQ(gApp.m_rcDefaultChild.top, 40);
    // The right edge, 1026, lies beyond the 1024 pixels of the screen width, so the rectangle is
    // not clipped to the screen.
    EXPECT_EQ(gApp.m_rcDefaultChild.right, 1026);
    EXPECT_EQ(gApp.m_rcDefaultChild.bottom, 721);
}

TEST_F(SessionTest, NotifyList) {
    CRecordingWnd a;
    CRecordingWnd b;
    // The second argument puts the window at the head of the list, the third removes it. The
    // result is 1 when the window is listed or was removed, and 0 for a null window or one that is
    // no longer there to remove.
    EXPECT_EQ(gApp.UpdateNotifyList(nullptr, 0, 0), 0);
    EXPECT_EQ(gApp.UpdateNotifyList(&a, 0, 0), 1);
    EXPECT_EQ(gApp.UpdateNotifyList(&a, 0, 0), 1);  // already listed: not twice at the tail
    EXPECT_EQ(gApp.UpdateNotifyList(&b, 1, 0), 1);
    EXPECT_EQ(gApp.m_NotifyList, (std::list<CWnd*>{&b, &a}));
    EXPECT_EQ(gApp.UpdateNotifyList(&a, 0, 1), 1);
    EXPECT_EQ(gApp.UpdateNotifyList(&a, 0, 1), 0);
    EXPECT_EQ(gApp.m_NotifyList, (std::list<CWnd*>{&b}));
}

// ---- window table ----

TEST_F(SessionTest, RegistrationFillsSlotsUpToTheReserve) {
    CRecordingWnd w[3];
    // RegisterWindow returns the slot it filled. Type 4 has two slots, so the third window gets
    // -1, as does any window under the unknown type 81.
    EXPECT_EQ(gApp.RegisterWindow(4, &w[0]), 0);
    EXPECT_EQ(gApp.RegisterWindow(4, &w[1]), 1);
    EXPECT_EQ(gApp.RegisterWindow(4, &w[2]), -1);
    EXPECT_EQ(gApp.RegisterWindow(81, &w[2]), -1);
    EXPECT_EQ(gApp.GetWindowCount(4), 2);
    EXPECT_EQ(gApp.m_WindowTable[4][1].nThreadId, GetCurrentThreadId());
    EXPECT_EQ(gApp.GetWindow(4, 1), &w[1]);
    // GetSlotCount gives the capacity of a type and GetWindowCount its filled slots; they agree
    // here only because both slots are taken. An unknown type has 0 slots.
    EXPECT_EQ(gApp.GetSlotCount(4), 2);
    EXPECT_EQ(gApp.GetSlotCount(81), 0);
}

// Market 0's message window going must not make market 1's window instance 0: instance numbers
// are slots, and a freed slot is the next one a window of the type gets.
TEST_F(SessionTest, InstanceNumbersStayWhenAnotherWindowOfTheTypeGoes) {
    CRecordingWnd market0, market1, reopened, extra;
    ASSERT_EQ(gApp.RegisterWindow(4, &market0), 0);
    ASSERT_EQ(gApp.RegisterWindow(4, &market1), 1);
    EXPECT_EQ(gApp.UnregisterWindow(4, &market0), 1);
    EXPECT_EQ(gApp.UnregisterWindow(4, &market0), 0);  // only once
    EXPECT_EQ(gApp.GetWindowCount(4), 1);
    EXPECT_EQ(gApp.GetWindow(4, 0), nullptr);
    EXPECT_EQ(gApp.GetWindow(4, 1), &market1);
    EXPECT_EQ(gApp.GetWindowHandle(4, 1), market1.GetSafeHwnd());
    EXPECT_EQ(gApp.PostToWindow(4, 0, WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(gApp.PostToWindow(4, 1, WM_USER + 1, 1, 0), 1);
    WINDOW_SNAPSHOT windows[kMaxWindowSlots];
    // The snapshot packs the filled slots at the front of the array: slot 1 arrives at index 0.
    // Callers must take the instance number from nSlot, not from the array index.
    ASSERT_EQ(gApp.SnapshotWindows(4, windows, kMaxWindowSlots), 1);
    EXPECT_EQ(windows[0].nSlot, 1);
    EXPECT_EQ(windows[0].hWnd, market1.GetSafeHwnd());

    // The freed slot is reused; the table stays at its size.
    EXPECT_EQ(gApp.RegisterWindow(4, &reopened), 0);
    EXPECT_EQ(gApp.RegisterWindow(4, &extra), -1);
    EXPECT_EQ(gApp.GetWindowCount(4), 2);
    EXPECT_EQ(gApp.m_WindowTable[4].size(), 2u);
    EXPECT_EQ(gApp.GetWindow(4, 1), &market1);
    platform::PumpMessages();
    // Only the post to slot 1, with wParam 1, may arrive here. The one aimed at the empty slot 0
    // was refused and must not slide on to the next window.
    ASSERT_EQ(market1.received.size(), 1u);
    EXPECT_EQ(market1.received[0].wParam, 1u);

    // The market watch's lookups by slot skip a free slot in the middle.
    CRecordingWnd watch0, watch1, watch2;
    gApp.RegisterWindow(7, &watch0);
    gApp.RegisterWindow(7, &watch1);
    gApp.RegisterWindow(7, &watch2);
    gApp.UnregisterWindow(7, &watch1);
    EXPECT_EQ(gApp.m_Utility.FindWindowSlot(7, &watch2), 2);
    // A search for null must fail rather than match slot 1, which has just been emptied.
    EXPECT_EQ(gApp.m_Utility.FindWindowSlot(7, nullptr), -1);
    gApp.SetWindowFree(7, 2, TRUE);
    EXPECT_EQ(gApp.TakeFreeWindow(7, 5), &watch2);
}

// A window publishes what it shows; other threads read it with the slot, by handle.
TEST_F(SessionTest, PublishedViewTravelsWithTheSlot) {
    CRecordingWnd depth, other;
    gApp.RegisterWindow(5, &depth);
    // The slot is found by type and handle together. The same handle under type 12 is refused
    // below, because depth is registered only under type 5.
    EXPECT_EQ(gApp.PublishWindowView(5, depth.GetSafeHwnd(), WINDOW_VIEW{1001, 2, 0, 1}), 1);
    EXPECT_EQ(gApp.PublishWindowView(5, other.GetSafeHwnd(), WINDOW_VIEW{7, 1, 0, 1}), 0);  // not registered
    EXPECT_EQ(gApp.PublishWindowView(12, depth.GetSafeHwnd(), WINDOW_VIEW{7, 1, 0, 1}), 0);
    WINDOW_SNAPSHOT s;
    ASSERT_TRUE(gApp.SnapshotWindow(5, 0, &s));
    EXPECT_EQ(s.view.nToken, 1001);
    EXPECT_EQ(s.view.nMarketType, 2);
    EXPECT_EQ(s.view.cVisible, 1);
    EXPECT_EQ(s.nThreadId, GetCurrentThreadId());
    // Slot 1 is within the reserve of type 5 but empty, so there is nothing to copy and the call
    // reports false.
    EXPECT_FALSE(gApp.SnapshotWindow(5, 1, &s));
    // A window that takes the slot later starts with nothing published.
    gApp.UnregisterWindow(5, &depth);
    gApp.RegisterWindow(5, &other);
    ASSERT_TRUE(gApp.SnapshotWindow(5, 0, &s));
    // If the view outlived its window, readers would take token 1001 of the old window for that of
    // the new one until the new one published its own.
    EXPECT_EQ(s.view.nToken, 0);
    EXPECT_EQ(s.view.cVisible, 0);
}

TEST_F(SessionTest, PostToWindowChecksTypeSlotAndWindow) {
    CRecordingWnd wnd;
    gApp.RegisterWindow(5, &wnd);
    EXPECT_EQ(gApp.PostToWindow(5, 0, WM_USER + 1, 2, 3), 1);
    EXPECT_EQ(gApp.PostToWindow(5, 1, WM_USER + 1, 0, 0), 0);   // slot never filled
    EXPECT_EQ(gApp.PostToWindow(5, 2, WM_USER + 1, 0, 0), 0);   // beyond the slots
    EXPECT_EQ(gApp.PostToWindow(81, 0, WM_USER + 1, 0, 0), 0);  // no such type
    // A negative type has to be turned away before it is used as a table index.
    EXPECT_EQ(gApp.PostToWindow(-1, 0, WM_USER + 1, 0, 0), 0);
    platform::PumpMessages();
    // Of the five posts only the first was accepted, so exactly one message is waiting.
    ASSERT_EQ(wnd.received.size(), 1u);
    EXPECT_EQ(wnd.received[0].wParam, 2u);
}

TEST_F(SessionTest, SlotOfADestroyedWindowHandsOutNothing) {
    auto wnd = std::make_unique<CRecordingWnd>();
    gApp.RegisterWindow(9, wnd.get());
    // The window is destroyed without being unregistered first. Lookups by slot must notice this
    // themselves, and since the count stays 1, a nonzero GetWindowCount does not promise that
    // GetWindow returns a window.
    wnd.reset();
    EXPECT_EQ(gApp.GetWindow(9, 0), nullptr);
    EXPECT_EQ(gApp.GetWindowHandle(9, 0), nullptr);
    EXPECT_EQ(gApp.PostToWindow(9, 0, WM_USER, 0, 0), 0);
    WINDOW_SNAPSHOT windows[kMaxWindowSlots];
    EXPECT_EQ(gApp.SnapshotWindows(9, windows, kMaxWindowSlots), 0);
    EXPECT_EQ(gApp.GetWindowCount(9), 1);  // the slot stays registered; only its window is gone
}

TEST_F(SessionTest, TakeFreeWindowRespectsTheLimitAndClearsTheFlag) {
    CRecordingWnd a;
    CRecordingWnd b;
    gApp.RegisterWindow(7, &a);
    gApp.RegisterWindow(7, &b);
    gApp.SetWindowFree(7, 1, TRUE);
    // The second argument limits how many slots are searched, starting at slot 0. With 1 only slot
    // 0 is looked at, so the free window in slot 1 is not found; with 5 it is.
    EXPECT_EQ(gApp.TakeFreeWindow(7, 1), nullptr);
    EXPECT_EQ(gApp.TakeFreeWindow(7, 5), &b);
    // Taking the window cleared its flag, so the same window is not handed out twice.
    EXPECT_EQ(gApp.TakeFreeWindow(7, 5), nullptr);
    gApp.SetWindowFree(7, 0, TRUE);
    EXPECT_EQ(gApp.TakeFreeWindow(7, 1), &a);

    // A free slot of a destroyed window never hands out its stale pointer.
    auto gone = std::make_unique<CRecordingWnd>();
    gApp.RegisterWindow(7, gone.get());
    gApp.SetWindowFree(7, 2, TRUE);
    gone.reset();
    EXPECT_EQ(gApp.TakeFreeWindow(7, 5), nullptr);
}

TEST_F(SessionTest, ThreadTable) {
    EXPECT_EQ(gApp.GetThreadIndex(GetCurrentThreadId()), -1);
    gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), nullptr);
    EXPECT_EQ(gApp.GetThreadIndex(GetCurrentThreadId()), 0);
    EXPECT_EQ(gApp.GetThreadIndex(GetCurrentThreadId() + 1000), -1);
    // Id 0 means no thread. It must not match a slot that was cleared by storing 0, as is done
    // below.
    EXPECT_EQ(gApp.GetThreadIndex(0), -1);
    gApp.SetThreadSlot(0, nullptr, 0, nullptr);
    EXPECT_EQ(gApp.GetThreadIndex(GetCurrentThreadId()), -1);
}

// A kept dialog's objects are for its own thread; other threads get its handle, once it has one.
TEST_F(SessionTest, KeptDialogRecordBelongsToItsThread) {
    CWnd sheet;
    gApp.SetDialog(29, &sheet, &sheet);  // recorded before its window exists
    EXPECT_EQ(gApp.GetDialog(29), &sheet);
    EXPECT_TRUE(gApp.SnapshotDialog(29).bKept);
    EXPECT_EQ(gApp.GetDialogHandle(29), nullptr);
    sheet.CreateHidden("Security List");
    // Recorded again now that the window exists; from here on the record yields a handle.
    gApp.SetDialog(29, &sheet, &sheet);
    EXPECT_EQ(gApp.GetDialogHandle(29), sheet.GetSafeHwnd());
    EXPECT_EQ(gApp.SnapshotDialog(29).nThreadId, GetCurrentThreadId());

    // The record belongs to the thread that called SetDialog. Any other thread gets null for the
    // objects and can neither take nor destroy the dialog, but it may read the handle. The join
    // below keeps sheet alive while the lambda uses it.
    std::thread other([&] {
        EXPECT_EQ(gApp.GetDialog(29), nullptr);
        EXPECT_EQ(gApp.GetDialogCompanion(29), nullptr);
        EXPECT_EQ(gApp.TakeDialog(29), nullptr);
        EXPECT_FALSE(gApp.DestroyDialog(29));
        EXPECT_EQ(gApp.GetDialogHandle(29), sheet.GetSafeHwnd());
    });
    other.join();
    EXPECT_EQ(gApp.GetDialogCompanion(29), &sheet);  // untouched by the other thread

    // These are the two values just outside the valid range of 0 to kDialogCount - 1. SetDialog
    // ignores them and the getters report nothing kept.
    for (int bad : {-1, kDialogCount}) {
        gApp.SetDialog(bad, &sheet, nullptr);
        EXPECT_FALSE(gApp.SnapshotDialog(bad).bKept);
        EXPECT_EQ(gApp.GetDialog(bad), nullptr);
    }
    // A page recorded with its sheet as companion goes with either.
    CWnd page;
    gApp.SetDialog(0, &page, &sheet);
    gApp.ClearDialog(&sheet);
    EXPECT_FALSE(gApp.SnapshotDialog(0).bKept);
    EXPECT_FALSE(gApp.SnapshotDialog(29).bKept);
    // A record whose window went hands out no handle.
    gApp.SetDialog(1, &sheet, nullptr);
    sheet.DestroyWindow();
    EXPECT_TRUE(gApp.SnapshotDialog(1).bKept);
    EXPECT_EQ(gApp.GetDialogHandle(1), nullptr);
    // TakeDialog returns the object even though its window is gone, and drops the record in the
    // same call.
    EXPECT_EQ(gApp.TakeDialog(1), &sheet);
    EXPECT_FALSE(gApp.SnapshotDialog(1).bKept);
}

// A reader never sees one thread's id beside another thread's object or window.
TEST_F(SessionTest, ThreadSlotIsReadWhole) {
    QThread first, second;  // never started: only their addresses are recorded
    QThread* threads[2] = {&first, &second};
    const DWORD ids[2] = {1111, 2222};
    // These handles belong to no window; they are only stored and compared.
    const HWND windows[2] = {reinterpret_cast<HWND>(0x1111), reinterpret_cast<HWND>(0x2222)};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Each write stores a matching set of thread, id and window, all chosen by i % 2. A reader
        // that sees parts of two sets has caught a write halfway.
        for (int i = 0; i < 20000; ++i) gApp.SetThreadSlot(4, threads[i % 2], ids[i % 2], windows[i % 2]);
        stop = true;
    });
    int mixed = 0;
    while (!stop) {
        const THREAD_SLOT s = gApp.GetThreadSlot(4);
        // Until the first write the slot has no thread, and such a read says nothing about mixing.
        if (!s.pThread) continue;
        // The id decides which set is expected and the other fields must agree with it. An id that
        // is neither 1111 nor 2222 is counted too, through the last comparison.
        const int k = s.nThreadId == ids[0] ? 0 : 1;
        mixed += s.pThread != threads[k] || s.hThreadWnd != windows[k] || s.nThreadId != ids[k];
    }
    writer.join();
    EXPECT_EQ(mixed, 0);
    // A thread that ends clears only its own slot.
    gApp.ClearThreadSlot(4, ids[0]);
    // The last write has i = 19999, which is odd, so the slot holds id 2222 and clearing it for
    // 1111 changes nothing.
    EXPECT_EQ(gApp.GetThreadSlot(4).nThreadId, ids[1]);
    gApp.ClearThreadSlot(4, ids[1]);
    EXPECT_EQ(gApp.GetThreadSlot(4).pThread, nullptr);
    EXPECT_EQ(gApp.GetThreadWindow(4), nullptr);
}

// Worker threads fill and clear their own slots while other threads look theirs up.
TEST_F(SessionTest, ThreadSlotsChangeWhileOtherThreadsLookUp) {
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const DWORD id = GetCurrentThreadId();
        for (int i = 0; i < 20000; ++i) {
            // Even rounds store no thread object but keep the id. The id is always the writer's,
            // so the main thread looking up its own must get -1 at every moment.
            gApp.SetThreadSlot(3, i % 2 ? QThread::currentThread() : nullptr, id, nullptr);
        }
        gApp.SetThreadSlot(3, QThread::currentThread(), id, nullptr);
        stop = true;
    });
    while (!stop) EXPECT_EQ(gApp.GetThreadIndex(GetCurrentThreadId()), -1);
    writer.join();
    // The writer has ended, so its thread pointer must not stay behind in the slot.
    gApp.SetThreadSlot(3, nullptr, 0, nullptr);
}

// ---- z-order and focus ----

TEST_F(SessionTest, ZOrderKeepsDescendingLevels) {
    CFakeFrame f30(30);
    CFakeFrame f20a(20);
    CFakeFrame f20b(20);
    CFakeFrame fresh(20);
    // Level 0 keeps a frame out of the list altogether.
    gApp.InsertWindowZOrder(&fresh, 0);
    EXPECT_TRUE(gApp.m_ZOrderList.empty());
    gApp.InsertWindowZOrder(&f30, 30);
    gApp.InsertWindowZOrder(&f20a, 20);
    gApp.InsertWindowZOrder(&f20b, 20);
    auto order = [] {
        std::vector<CWnd*> out;
        for (const auto& e : gApp.m_ZOrderList) out.push_back(e.pWnd);
        return out;
    };
    // f20b went before the older f20a of equal level.
    EXPECT_EQ(order(), (std::vector<CWnd*>{&f30, &f20b, &f20a}));
    gApp.InsertWindowZOrder(&fresh, 20);
    EXPECT_EQ(order(), (std::vector<CWnd*>{&f30, &fresh, &f20b, &f20a}));
    // The same frame again: one entry, placed for its new level.
    fresh.level = 40;
    // The frame's own level and the argument are changed together. The old entry at level 20 has
    // to go, or the frame would be listed twice.
    gApp.InsertWindowZOrder(&fresh, 40);
    EXPECT_EQ(order(), (std::vector<CWnd*>{&fresh, &f30, &f20b, &f20a}));
    CFakeFrame low(10);
    gApp.InsertWindowZOrder(&low, 10);
    EXPECT_EQ(order().back(), &low);
}

TEST_F(SessionTest, HidingTheOnlyFrameFocusesTheDefaultWindow) {
    CFakeFrame watch;
    gApp.RegisterWindow(7, &watch);
    CFakeFrame only;
    gApp.AddToFocusList(only.GetSafeHwnd());
    // The frame passed in is the one losing focus, and its entry is removed. With no other frame
    // left, focus falls to the default window, here the registered window of type 7, which is
    // focused and activated once.
    gApp.FocusNextWindow(only.GetSafeHwnd());
    EXPECT_TRUE(gApp.m_FocusList.empty());
    EXPECT_EQ(watch.focused, 1);
    EXPECT_EQ(watch.activated, 1);
}

TEST_F(SessionTest, FocusGoesToTheFirstVisibleOtherFrame) {
    CFakeFrame hidden;
    hidden.visible = false;
    CFakeFrame next;
    CFakeFrame self;
    gApp.m_bFocusTracking = 1;
    for (CFakeFrame* f : {&hidden, &next, &self, &next}) gApp.AddToFocusList(f->GetSafeHwnd());
    gApp.AddToFocusList(self.GetSafeHwnd());
    // No window of type 7 is registered here, so the target has to come from the list: hidden is
    // skipped as invisible and self is the frame being left.
    gApp.FocusNextWindow(self.GetSafeHwnd());
    EXPECT_EQ(next.focused, 1);
    // The invisible entry and every entry of the hidden frame are gone; the target was appended.
    EXPECT_EQ(std::count(gApp.m_FocusList.begin(), gApp.m_FocusList.end(), self.GetSafeHwnd()), 0);
    // The variable hidden is the invisible entry; the frame called hidden in the comment above is
    // self.
    EXPECT_EQ(std::count(gApp.m_FocusList.begin(), gApp.m_FocusList.end(), hidden.GetSafeHwnd()), 0);
    EXPECT_EQ(gApp.m_FocusList.back(), next.GetSafeHwnd());
}

TEST_F(SessionTest, FocusCandidatePrefersTheMarketWatch) {
    CFakeFrame watch;
    gApp.RegisterWindow(7, &watch);
    CFakeFrame candidate;
    candidate.focusCandidate = true;
    CFakeFrame self;
    gApp.AddToFocusList(candidate.GetSafeHwnd());
    gApp.AddToFocusList(self.GetSafeHwnd());
    gApp.FocusNextWindow(self.GetSafeHwnd());
    // The candidate is listed and visible, yet the type 7 window wins over it.
    EXPECT_EQ(watch.focused, 1);
    EXPECT_EQ(candidate.focused, 0);
}

TEST_F(SessionTest, PaneFrameHandsFocusToTheDefaultWindow) {
    CFakeFrame watch;
    gApp.RegisterWindow(7, &watch);
    CFakeFrame pane;
    pane.pane = true;
    CFakeFrame other;
    gApp.AddToFocusList(other.GetSafeHwnd());
    gApp.FocusNextWindow(pane.GetSafeHwnd());
    EXPECT_EQ(watch.focused, 1);
    EXPECT_EQ(other.focused, 0);
    // A pane passes focus to the default window even though another visible frame is listed. The
    // pane was never added, so the single entry of the other frame stays.
    EXPECT_EQ(gApp.m_FocusList.size(), 1u);
}

// ---- broadcast routing ----

std::vector<int> Routed(int16_t code) {
    // GetRoutedWindowTypes fills at most as many entries as it is told the array holds and returns
    // how many it wrote; 0 gives an empty vector.
    int types[64];
    int n = gApp.GetRoutedWindowTypes(code, types, 64);
    return {types, types + n};
}

TEST_F(SessionTest, RoutingCases) {
    struct Case {
        int16_t code;
        std::vector<int> types;
    };
    const Case cases[] = {
        {7200, {5, 12, 16, 24, 74}},
        {1121, {30}},
        {5297, {60}},
        {0, {}},
        {12345, {}},
        {-1, {}},
        {7325, {1, 15}},          // listed twice with different types: the union
        {6585, {1, 27}},
        {2073, {26, 27, 65, 78}},
        {7208, {16, 59, 61}},
        {5127, {52, 54, 63, 72}},
        {1111, {1}},
        {5731, {27, 51, 54}},
        {2012, {27, 65}},
        {1062, {42}},
    };
    // The vectors are compared in order, so the types must come back ascending and without
    // repeats, even when several groups contribute. Unknown and negative codes give an empty list.
    for (const Case& c : cases) EXPECT_EQ(Routed(c.code), c.types) << c.code;
    // FindRoute treats a disabled rule as absent, yet code 1121 still reaches type 30 through
    // another group.
    EXPECT_EQ(gApp.FindRoute(0, 1121), nullptr);  // its group-0 rule is disabled
    ASSERT_NE(gApp.FindRoute(1, 5297), nullptr);
    // Type 60 sits in the top bit of the 32-bit mask of group 1, so masks have to be handled as
    // unsigned values.
    EXPECT_EQ(gApp.FindRoute(1, 5297)->dwWindowMask, 1u << 31);
    EXPECT_EQ(gApp.FindRoute(3, 7200), nullptr);
}

TEST_F(SessionTest, EveryRoutedCodeHasOneRulePerGroup) {
    std::set<int16_t> codes;
    for (int g = 0; g < kRouteGroups; ++g) {
        std::set<int16_t> seen;
        for (int i = 0; i < gApp.m_nRouteCount[static_cast<size_t>(g)]; ++i) {
            const ROUTE_ENTRY& e = gApp.m_RouteTable[static_cast<size_t>(g)][static_cast<size_t>(i)];
            // A code may appear again within a group only if the later entry is disabled. Two
            // enabled rules for one code would leave it unclear which mask applies.
            EXPECT_TRUE(seen.insert(e.nTransactionCode).second || e.nEnabled != 1) << e.nTransactionCode;
            // Bit 0 must stay clear in every mask, disabled rules included.
            EXPECT_EQ(e.dwWindowMask & 1u, 0u);
            if (e.nEnabled == 1) codes.insert(e.nTransactionCode);
        }
    }
    // The set merges the groups, so a code with rules in several groups counts once. Adding or
    // removing a routed code means changing this number.
    EXPECT_EQ(codes.size(), 231u);  // with the index copy's 1837 to 1839
    for (int16_t code : codes) EXPECT_FALSE(Routed(code).empty()) << code;
}

TEST_F(SessionTest, RoutedCopyReachesEveryOpenWindowOfTheTypes) {
    CRecordingWnd mbp1, mbp2, mbo, inq, mwth, tbill, other;
    gApp.RegisterWindow(5, &mbp1);
    gApp.RegisterWindow(5, &mbp2);
    gApp.RegisterWindow(12, &mbo);
    gApp.RegisterWindow(16, &inq);
    gApp.RegisterWindow(24, &mwth);
    gApp.RegisterWindow(74, &tbill);
    gApp.RegisterWindow(30, &other);
    char msg[64] = {};
    int types[32];
    int n = gApp.GetRoutedWindowTypes(7200, types, 32);
    int posted = 0;
    for (int i = 0; i < n; ++i) {
        WINDOW_SNAPSHOT windows[kMaxWindowSlots];
        // A routed type with no open window gives a count of 0 and is passed over.
        const int count = gApp.SnapshotWindows(types[i], windows, kMaxWindowSlots);
        for (int w = 0; w < count; ++w)
            posted += gApp.m_Utility.PostToWindow(windows[w].hWnd, WM_HOST_DATA, 0, msg, 64);
    }
    // Two windows of type 5 and one each of types 12, 16, 24 and 74 make six. Type 30 is not among
    // the types of code 7200, so its window gets nothing.
    EXPECT_EQ(posted, 6);
    platform::PumpMessages();
    for (CRecordingWnd* w : {&mbp1, &mbp2, &mbo, &inq, &mwth, &tbill}) EXPECT_EQ(w->received.size(), 1u);
    EXPECT_TRUE(other.received.empty());
}

}  // namespace

namespace {

TEST(StartupObjects, BuildTheSessionAndRefuseASecondTerminal) {
    // Declared first so that it is destroyed last, after the lock and the session objects that are
    // used under it.
    TempHome home;
    platform::InstanceLock other;  // a terminal that already runs
    ASSERT_TRUE(other.Held());
    {
        CStartupObjects statics;
        EXPECT_TRUE(SessionExists());
        // The session is built in full, routes included, even when another terminal holds the
        // guard. The caller has to ask IsAlreadyRunning and stop by itself.
        EXPECT_TRUE(statics.IsAlreadyRunning());
        EXPECT_GT(gApp.m_nRouteCount[0], 0);
    }
    // Leaving the block destroyed the startup objects, and the session went with them.
    EXPECT_FALSE(SessionExists());
}

TEST(StartupObjects, FirstTerminalTakesTheGuard) {
    TempHome home;
    CStartupObjects statics;
    EXPECT_FALSE(statics.IsAlreadyRunning());
    // The guard also refuses a second holder within the same process, which lets one test play
    // both terminals.
    platform::InstanceLock second;
    EXPECT_TRUE(second.IsAlreadyRunning());
}

}  // namespace
