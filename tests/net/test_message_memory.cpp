#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/msgpoolmgr.h"
#include "core/pendingmsgq.h"
#include "core/utility.h"
#include "core/zpmemorymgr.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "tests/common/pool_release_watch.h"

namespace {

TEST(ZPMemoryMgr, ChoosesTheSmallestPoolThatFits) {
    CZPMemoryMgr mgr;
    struct Case {
        int length;
        int capacity;  // 0: no node
    };
    const Case cases[] = {{-5, 128}, {0, 128},    {127, 128},   {128, 128}, {129, 512},
                          {512, 512}, {513, 1024}, {1024, 1024}, {1025, 0}, {70000, 0}};
    for (const Case& c : cases) {
        POOL_NODE* node = mgr.Allocate(c.length);
        if (c.capacity == 0) {
            EXPECT_EQ(node, nullptr) << c.length;
            continue;
        }
        ASSERT_NE(node, nullptr) << c.length;
        EXPECT_EQ(node->nBlockSize, c.capacity) << c.length;
        EXPECT_NE(GetPoolNodeBlock(node), nullptr);
        EXPECT_EQ(mgr.Free(node), node->nPoolId);
    }
    EXPECT_EQ(mgr.Free(nullptr), 0);
    EXPECT_EQ(GetPoolNodeBlock(nullptr), nullptr);
}

TEST(MsgPoolMgr, FreeNodesComeBackFirstInFirstOut) {
    CMsgPoolMgr pool(128, -1);
    POOL_NODE* a = pool.Take();
    POOL_NODE* b = pool.Take();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->pBlock, b->pBlock);
    EXPECT_EQ(a->pBlock[0], 0);  // new blocks are zero-filled
    EXPECT_EQ(pool.GiveBack(a), 1);
    EXPECT_EQ(pool.GiveBack(b), 1);
    EXPECT_EQ(pool.Take(), a);
    EXPECT_EQ(pool.Take(), b);
    EXPECT_EQ(pool.GetCreatedCount(), 2);
}

TEST(MsgPoolMgr, RefusesForeignNodesAndSecondGiveBack) {
    CMsgPoolMgr pool(128, -1);
    CMsgPoolMgr other(128, -1);
    POOL_NODE* node = pool.Take();
    EXPECT_EQ(other.GiveBack(node), 0);
    EXPECT_EQ(pool.GiveBack(node), 1);
    EXPECT_EQ(pool.GiveBack(node), 0);  // a double release must not enter it twice
    EXPECT_EQ(pool.GetFreeCount(), 1);
    EXPECT_EQ(pool.GiveBack(nullptr), 0);
}

// A node given back twice (a handler releasing a message again) must not be handed out twice; a
// shared node goes back only when its last holder lets go.
TEST(ZPMemoryMgr, ANodeGoesBackOnceWhenItsLastHolderLetsGo) {
    CZPMemoryMgr mgr;
    POOL_NODE* node = mgr.Allocate(40);
    ASSERT_NE(node, nullptr);
    mgr.Free(node);
    mgr.Free(node);
    POOL_NODE* a = mgr.Allocate(40);
    POOL_NODE* b = mgr.Allocate(40);
    EXPECT_NE(a, b);
    SetPoolNodeHolders(a, 3);
    EXPECT_EQ(ReleasePoolNodeHold(a), 0);
    EXPECT_EQ(ReleasePoolNodeHold(a), 0);
    EXPECT_EQ(mgr.GetPool(mgr.GetPoolId128())->GetUnheldCount(), mgr.GetPool(mgr.GetPoolId128())->GetCreatedCount() - 2);
    EXPECT_EQ(ReleasePoolNodeHold(a), 1);
    EXPECT_EQ(ReleasePoolNodeHold(a), 0);  // nobody holds it any more
    mgr.Free(b);
    EXPECT_EQ(mgr.GetPool(mgr.GetPoolId128())->GetUnheldCount(), mgr.GetPool(mgr.GetPoolId128())->GetCreatedCount());
}

// The held count that a waiter asks instead of walking the pools: a node counts from its take
// to its last holder's release, whichever threads take and release it, also after the taking
// thread ended; a second release changes nothing.
TEST(ZPMemoryMgr, TheHeldCountFollowsEachNodeFromItsTakeToItsLastRelease) {
    CZPMemoryMgr mgr;
    CMsgPoolMgr* pool = mgr.GetPool(mgr.GetPoolId128());
    const long base = CountHeldPoolNodes();
    const auto walked = [&] { return pool->GetCreatedCount() - pool->GetUnheldCount(); };
    const int walkedBase = walked();
    const char data[16] = "held";
    std::vector<POOL_NODE*> shared;
    for (int i = 0; i < 3; ++i) shared.push_back(mgr.AllocateShared(data, sizeof data, 2));
    std::vector<POOL_NODE*> fromEndedThread;
    std::thread([&] {
        for (int i = 0; i < 4; ++i) fromEndedThread.push_back(mgr.Allocate(20));
    }).join();
    EXPECT_EQ(CountHeldPoolNodes(), base + 7);
    EXPECT_EQ(walked(), walkedBase + 7);
    // One hold of each shared node let go elsewhere: all still held.
    std::thread([&] {
        for (POOL_NODE* n : shared) ReleasePoolNodeHold(n);
    }).join();
    EXPECT_EQ(CountHeldPoolNodes(), base + 7);
    for (POOL_NODE* n : shared) ReleasePoolNodeHold(n);
    for (POOL_NODE* n : fromEndedThread) mgr.Free(n);
    EXPECT_EQ(CountHeldPoolNodes(), base);
    mgr.Free(fromEndedThread.front());  // a second release
    EXPECT_EQ(CountHeldPoolNodes(), base);
    EXPECT_EQ(walked(), walkedBase);
}

TEST(ZPMemoryMgr, AReusedBlockHoldsNothingOfItsLastMessageBehindTheNewLength) {
    CZPMemoryMgr mgr;
    for (int capacity : {128, 512, 1024}) {
        SCOPED_TRACE(capacity);
        POOL_NODE* node = mgr.Allocate(capacity);
        ASSERT_NE(node, nullptr);
        std::memset(node->pBlock, 0xAB, static_cast<size_t>(capacity));
        mgr.Free(node);
        const int length = capacity / 2 + 1;  // the same pool
        POOL_NODE* again = mgr.Allocate(length);
        ASSERT_EQ(again, node);
        const std::vector<uint8_t> behind(again->pBlock + length, again->pBlock + capacity);
        EXPECT_EQ(behind, std::vector<uint8_t>(static_cast<size_t>(capacity - length), 0));
        EXPECT_EQ(again->pBlock[length - 1], 0xAB);  // the taker's part is its own to write
        mgr.Free(again);
    }
    // Taken from the pool itself, a reused block is as clean as a new one.
    CMsgPoolMgr pool(128, -1);
    POOL_NODE* node = pool.Take();
    std::memset(node->pBlock, 0x5C, 128);
    pool.GiveBack(node);
    ASSERT_EQ(pool.Take(), node);
    EXPECT_EQ(std::vector<uint8_t>(node->pBlock, node->pBlock + 128), std::vector<uint8_t>(128, 0));
}

// A shared message's block is cleared on reuse only as far as it was written; the steps alternate
// shared (read-only) and plain (written anywhere) holders of one block, longer and shorter.
TEST(ZPMemoryMgr, AReusedBlockIsCleanBehindTheNewLengthAfterSharedAndPlainHolders) {
    CZPMemoryMgr mgr;
    struct Step {
        int length;
        bool shared;  // filled up to length and marked read-only; else the holder writes it all
    };
    const Step steps[] = {{500, false}, {300, true}, {260, true}, {400, true}, {270, false}, {280, true}, {257, false}};
    POOL_NODE* first = nullptr;
    uint8_t fill = 0x10;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.length);
        POOL_NODE* node = mgr.Allocate(step.length);
        ASSERT_NE(node, nullptr);
        if (!first) first = node;
        ASSERT_EQ(node, first);  // the same block each time
        const std::vector<uint8_t> behind(node->pBlock + step.length, node->pBlock + node->nBlockSize);
        EXPECT_EQ(behind, std::vector<uint8_t>(behind.size(), 0));
        ++fill;
        if (step.shared) {
            std::memset(node->pBlock, fill, static_cast<size_t>(step.length));
            SetPoolNodeReadOnly(node, step.length);
        } else {
            std::memset(node->pBlock, fill, static_cast<size_t>(node->nBlockSize));
        }
        mgr.Free(node);
    }
}

TEST(MsgPoolMgr, HonoursItsMaximum) {
    CMsgPoolMgr pool(512, 1);
    POOL_NODE* node = pool.Take();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(pool.Take(), nullptr);
    pool.GiveBack(node);
    EXPECT_EQ(pool.Take(), node);
}

TEST(MsgPoolMgr, NodeHeldWhenItsPoolGoesStaysValidUntilGivenBack) {
    const size_t orphansBefore = CountOrphanNodes();
    auto pool = std::make_unique<CMsgPoolMgr>(128, -1);
    POOL_NODE* held = pool->Take();
    POOL_NODE* back = pool->Take();
    ASSERT_TRUE(held && back);
    pool->GiveBack(back);
    pool.reset();
    held->pBlock[127] = 7;  // still the holder's memory
    EXPECT_TRUE(held->bOrphan);
    EXPECT_EQ(CountOrphanNodes(), orphansBefore + 1);
    CZPMemoryMgr other;
    const int oldId = held->nPoolId;
    EXPECT_EQ(other.Free(held), oldId);  // any manager frees an orphan
    EXPECT_EQ(CountOrphanNodes(), orphansBefore);
    POOL_NODE* plain = other.Allocate(10);
    EXPECT_FALSE(FreeOrphanNode(plain));  // a node of a live pool is not freed that way
    EXPECT_EQ(other.Free(plain), other.GetPoolId128());
}

// A thread takes reused nodes and nothing but the pool's own lock orders it before the pool's end:
// the nodes it holds must outlive the pool as orphans (under TSan this was a race on the taken mark).
TEST(MsgPoolMgr, NodesReusedByAnotherThreadOutliveThePoolAsOrphans) {
    auto pool = std::make_unique<CMsgPoolMgr>(128, -1);
    {
        POOL_NODE* seed[4];
        const int n = pool->TakeMany(seed, 4);
        pool->GiveBackMany(seed, n);  // the next take reuses them
    }
    std::atomic<bool> taken{false};
    POOL_NODE* held[4] = {};
    int n = 0;
    CMsgPoolMgr* raw = pool.get();
    std::thread taker([&, raw] {
        n = raw->TakeMany(held, 4);
        taken.store(true, std::memory_order_relaxed);
    });
    while (!taken.load(std::memory_order_relaxed)) std::this_thread::yield();
    pool.reset();
    taker.join();
    ASSERT_EQ(n, 4);
    for (POOL_NODE* node : held) EXPECT_TRUE(FreeOrphanNode(node));
}

// Posts carrying pool nodes wait on a thread that ends only after the session deleted the pools:
// their release at the end of that thread must neither read freed nodes nor leak them.
TEST(ZPMemoryMgr, PostsReleasedAfterThePoolsAreGoneAreFreedSafely) {
    std::mutex lock;
    std::condition_variable cv;
    HWND target = nullptr;
    bool finish = false;
    std::thread worker([&] {
        platform::AttachMessageQueue();
        CWnd wnd;
        wnd.CreateHidden("never pumps");
        {
            std::unique_lock guard(lock);
            target = wnd.GetSafeHwnd();
            cv.notify_all();
            cv.wait(guard, [&] { return finish; });
        }
        wnd.DestroyWindow();
        platform::DetachMessageQueue();  // releases the posts still queued
    });
    {
        std::unique_lock guard(lock);
        cv.wait(guard, [&] { return target != nullptr; });
    }
    const size_t orphansBefore = CountOrphanNodes();
    const char data[1000] = "request";
    for (WORD length : {WORD(40), WORD(300), WORD(1000)}) {
        POOL_NODE* node = CopyToMessageNode(data, length);
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(PostMessageOwned(target, WM_USER + 1, MAKELONG(0, length), reinterpret_cast<LPARAM>(node),
                                     &ReleasePostedPoolNode));
    }
    DeleteZPMemoryMgr();  // the session object's destructor, while the posts still wait
    {
        std::lock_guard guard(lock);
        finish = true;
    }
    cv.notify_all();
    worker.join();
    EXPECT_EQ(CountOrphanNodes(), orphansBefore);  // all three freed by their release
    // A later run gets fresh pools.
    POOL_NODE* fresh = GetZPMemoryMgr()->Allocate(10);
    EXPECT_NE(fresh, nullptr);
    GetZPMemoryMgr()->Free(fresh);
}

// A thread keeps the nodes whose last hold it released and gives them back to their pool in
// batches, through the pool's own lock; nodes it still keeps when the pool goes are freed when
// it lets go of them (here at its end), and nodes it releases after that are freed at once.
TEST(MsgPoolMgr, NodesAThreadKeepsGoBackInBatchesAndAreFreedWhenThePoolHasGone) {
    const size_t orphansBefore = CountOrphanNodes();
    auto pool = std::make_unique<CMsgPoolMgr>(512, -1);
    std::vector<POOL_NODE*> nodes;
    for (int i = 0; i < 120; ++i) nodes.push_back(pool->Take());
    POOL_NODE* late = nodes.back();
    nodes.pop_back();
    std::mutex lock;
    std::condition_variable cv;
    int step = 0;
    const auto waitFor = [&](int s) {
        std::unique_lock guard(lock);
        cv.wait(guard, [&] { return step >= s; });
    };
    const auto advance = [&](int s) {
        std::lock_guard guard(lock);
        step = s;
        cv.notify_all();
    };
    std::thread releaser([&] {
        for (POOL_NODE* node : nodes) EXPECT_EQ(ReleasePoolNodeHold(node), 1);
        advance(1);
        waitFor(2);
        EXPECT_EQ(ReleasePoolNodeHold(late), 1);  // an orphan by now: freed at once
    });
    waitFor(1);
    const int given = pool->GetFreeCount();
    EXPECT_GT(given, 0);  // batches went back while the thread went on
    EXPECT_LT(given, 119);  // and the thread keeps the rest
    EXPECT_EQ(pool->GetUnheldCount(), 119);
    pool.reset();
    EXPECT_EQ(CountOrphanNodes(), orphansBefore + static_cast<size_t>(119 - given) + 1);
    advance(2);
    releaser.join();
    EXPECT_EQ(CountOrphanNodes(), orphansBefore);
}

// A shared node taken by code that runs as its thread ends (after the thread's cache of free nodes
// is gone) still counts every holder: the first release must not give it back under the others.
struct LateSharer {
    bool armed = false;
    ~LateSharer();
};
std::atomic<int> gLateRefs{-1};
LateSharer::~LateSharer() {
    if (!armed) return;
    const uint8_t data[64] = {1};
    POOL_NODE* node = GetZPMemoryMgr()->AllocateShared(data, sizeof data, 3);
    if (!node) return;
    ReleasePoolNodeHold(node);
    gLateRefs = node->nRefs.load();
    ReleasePoolNodeHold(node);
    ReleasePoolNodeHold(node);
}
thread_local LateSharer tLateSharer;

TEST(ZPMemoryMgr, ASharedNodeTakenAsItsThreadEndsKeepsAllItsHolders) {
    std::thread t([] {
        tLateSharer.armed = true;  // made before the thread's cache, so destroyed after it
        GetZPMemoryMgr()->Free(GetZPMemoryMgr()->Allocate(10));
    });
    t.join();
    EXPECT_EQ(gLateRefs.load(), 2);
}

class ReleasingWnd : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_USER + 2) return CWnd::WindowProc(msg, wParam, lParam);
        const void* data = nullptr;
        if (util.LockMessage(lParam, &data, 1)) seen.assign(static_cast<const char*>(data), HIWORD(wParam));
        util.ReleaseMessage(lParam, 1);
        return 0;
    }
    CUtility util;
    std::string seen;
};

// A window that asks for writable and read-only access to every message it is posted.
class AccessingWnd : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_USER + 3) return CWnd::WindowProc(msg, wParam, lParam);
        void* writable = nullptr;
        const BOOL write = util.LockMessage(lParam, &writable, 1);
        writes.push_back(write != 0 && writable != nullptr);
        const void* readable = nullptr;
        reads.push_back(util.LockMessage(lParam, &readable, 1) != 0 && readable != nullptr);
        util.ReleaseMessage(lParam, 1);
        return 0;
    }
    CUtility util;
    std::vector<bool> writes;
    std::vector<bool> reads;
};

// A broadcast node that several windows hold is read-only by construction: writable access is
// refused while another window may still read it. A window's own copy stays writable.
TEST(ZPMemoryMgr, ANodeSharedByWindowsIsWritableByNoneWhileAnotherHoldsIt) {
    AccessingWnd first;
    AccessingWnd second;
    ASSERT_TRUE(first.CreateHidden("first"));
    ASSERT_TRUE(second.CreateHidden("second"));
    const platform::PostTarget a(first.GetSafeHwnd());
    const platform::PostTarget b(second.GetSafeHwnd());
    const platform::PostTarget* both[] = {&a, &b};
    const char data[] = "a broadcast";
    ASSERT_EQ(first.util.PostSharedToWindows(both, 2, WM_USER + 3, 0, data, sizeof data), 2);
    ASSERT_TRUE(first.util.PostToWindow(first.GetSafeHwnd(), WM_USER + 3, 0, data, sizeof data));
    platform::PumpMessages();
    // The first reader while the second still holds the node; the second once it alone holds it.
    EXPECT_EQ(first.writes, (std::vector<bool>{false, true}));
    EXPECT_EQ(first.reads, (std::vector<bool>{true, true}));
    EXPECT_EQ(second.writes, (std::vector<bool>{true}));
    EXPECT_EQ(second.reads, (std::vector<bool>{true}));
}

// A node posted as secret (a password on its way to the host) holds only zeros once its last hold
// goes, whoever lets go of it; a node posted plainly is given back as it was.
TEST(ZPMemoryMgr, ASecretNodeIsZeroedOnEveryKindOfReleaseAndAPlainOneIsNot) {
    const std::string password = "PASSWORD=Deal@025";
    const WORD length = static_cast<WORD>(password.size());
    enum class Release { Handled, WindowDestroyed, QueueEnded };
    struct Case {
        const char* name;
        Release release;
        bool secret;
    };
    const Case cases[] = {
        {"handled", Release::Handled, true},
        {"dropped with its window", Release::WindowDestroyed, true},
        {"dropped with its queue", Release::QueueEnded, true},
        {"plain, handled", Release::Handled, false},
        {"plain, dropped with its window", Release::WindowDestroyed, false},
    };
    CPoolReleaseWatch watch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watch.Clear();
        auto post = [&](HWND target) {
            CUtility util;
            return c.secret ? util.PostSecretToWindow(target, WM_USER + 2, 0, password.data(), length)
                            : util.PostToWindow(target, WM_USER + 2, 0, password.data(), length);
        };
        if (c.release == Release::QueueEnded) {
            std::thread worker([&] {
                platform::AttachMessageQueue();
                ReleasingWnd wnd;
                wnd.CreateHidden("never pumps");
                EXPECT_TRUE(post(wnd.GetSafeHwnd()));
                platform::DetachMessageQueue();  // the post is dropped unhandled
                wnd.DestroyWindow();
            });
            worker.join();
        } else {
            ReleasingWnd wnd;
            wnd.CreateHidden("releases");
            ASSERT_TRUE(post(wnd.GetSafeHwnd()));
            if (c.release == Release::WindowDestroyed) wnd.DestroyWindow();
            platform::PumpMessages();
            EXPECT_EQ(wnd.seen, c.release == Release::Handled ? password : "");
            wnd.DestroyWindow();
        }
        // Only the blocks that held this case's bytes: a node an earlier test's thread lets go of
        // late is given back here too.
        std::vector<std::vector<uint8_t>> released;
        for (const std::vector<uint8_t>& b : watch.Blocks()) {
            const bool zeros = std::all_of(b.begin(), b.end(), [](uint8_t v) { return v == 0; });
            if (zeros || std::search(b.begin(), b.end(), password.begin(), password.end()) != b.end())
                released.push_back(b);
        }
        ASSERT_EQ(released.size(), 1u);
        const std::vector<uint8_t>& block = released[0];
        if (c.secret) {
            EXPECT_EQ(block, std::vector<uint8_t>(block.size(), 0));
        } else {
            EXPECT_EQ(std::string(block.begin(), block.begin() + length), password);
        }
    }
    // The mark goes with the wipe: the node taken next is an ordinary one.
    POOL_NODE* node = GetZPMemoryMgr()->Allocate(length);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->bWipeOnRelease);
    GetZPMemoryMgr()->Free(node);
}

PENDING_REQUEST Request(int id, int length = 40) {
    PENDING_REQUEST r{};
    r.nLength = length;
    std::memcpy(r.cData, &id, sizeof id);
    return r;
}

int TakeId(CPendingMsgQ& q, int* left = nullptr) {
    char data[1024];
    int32_t length = 0;
    int n = q.GetMessageFromList(data, &length);
    if (left) *left = n;
    int id;
    std::memcpy(&id, data, sizeof id);
    return id;
}

class PendingMsgQTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        platform::ClearMessageBoxRecords();
        blocksBefore = platform::GlobalBlockCount();
    }
    void TearDown() override { platform::ClearMessageBoxHook(); }
    size_t blocksBefore = 0;
};

TEST_F(PendingMsgQTest, TwoQueuesKeepTheirOwnOrder) {
    CPendingMsgQ a;
    CPendingMsgQ b;
    for (int i = 0; i < 3; ++i) {
        a.AddMessageToPendingList(Request(100 + i));
        b.AddMessageToPendingList(Request(200 + i));
    }
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(b.GetCount(), 3);
    int left = -1;
    EXPECT_EQ(TakeId(a, &left), 100);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(TakeId(b), 200);
    EXPECT_EQ(TakeId(b), 201);
    EXPECT_EQ(TakeId(a), 101);
    EXPECT_EQ(TakeId(a, &left), 102);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(TakeId(b), 202);
    EXPECT_EQ(platform::GlobalBlockCount(), blocksBefore);
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
}

TEST_F(PendingMsgQTest, EmptyQueueLeavesTheOutputUntouched) {
    CPendingMsgQ q;
    char data[1024];
    std::memset(data, 0x5A, sizeof data);
    int32_t length = 77;
    EXPECT_EQ(q.GetMessageFromList(data, &length), 0);
    EXPECT_EQ(length, 77);
    EXPECT_EQ(data[0], 0x5A);
    EXPECT_EQ(q.GetCount(), 0);
}

TEST_F(PendingMsgQTest, CarriesLengthAndAllBytes) {
    CPendingMsgQ q;
    PENDING_REQUEST r{};
    r.nLength = 1024;
    for (int i = 0; i < 1024; ++i) r.cData[i] = static_cast<char>(i * 7);
    q.AddMessageToPendingList(r);
    char data[1024];
    int32_t length = 0;
    q.GetMessageFromList(data, &length);
    EXPECT_EQ(length, 1024);
    EXPECT_EQ(std::memcmp(data, r.cData, 1024), 0);
}

TEST_F(PendingMsgQTest, ReturnedRequestGoesFirst) {
    CPendingMsgQ q;
    q.AddMessageToPendingList(Request(1));
    q.AddMessageToPendingList(Request(2));
    EXPECT_EQ(TakeId(q), 1);
    q.ReturnMessageToHead(Request(1));
    EXPECT_EQ(q.GetCount(), 2);
    EXPECT_EQ(TakeId(q), 1);
    EXPECT_EQ(TakeId(q), 2);
    q.ReturnMessageToHead(Request(3));  // into an empty queue: head and tail
    q.AddMessageToPendingList(Request(4));
    EXPECT_EQ(TakeId(q), 3);
    EXPECT_EQ(TakeId(q), 4);
}

TEST_F(PendingMsgQTest, ABadCellIsReportedOnceAndTheRequestsBehindItStillGo) {
    CPendingMsgQ q;
    for (int i = 1; i <= 4; ++i) q.AddMessageToPendingList(Request(i));
    // The second cell is freed behind the queue's back: its handle no longer names a block.
    GlobalFree(q.GetCellHandle(1));
    EXPECT_EQ(TakeId(q), 1);
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
    int left = -1;
    EXPECT_EQ(TakeId(q, &left), 3);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(TakeId(q, &left), 4);
    EXPECT_EQ(left, 0);
    ASSERT_EQ(platform::MessageBoxRecords().size(), 1u);
    EXPECT_EQ(platform::MessageBoxRecords()[0].text, "Error in GlobalSize (GetMessageFromList) 0");
    EXPECT_EQ(platform::GlobalBlockCount(), blocksBefore);

    // Nothing but a bad cell left: nothing is taken, the output stays as it was, and the queue
    // is empty and usable.
    q.AddMessageToPendingList(Request(5));
    GlobalFree(q.GetCellHandle(0));
    char data[1024];
    std::memset(data, 0x5A, sizeof data);
    int32_t length = 77;
    EXPECT_EQ(q.GetMessageFromList(data, &length), -1);
    EXPECT_EQ(length, 77);
    EXPECT_EQ(data[0], 0x5A);
    EXPECT_EQ(q.GetCount(), 0);
    EXPECT_EQ(q.GetMessageFromList(data, &length), 0);
    EXPECT_EQ(platform::MessageBoxRecords().size(), 2u);
    q.AddMessageToPendingList(Request(6));
    EXPECT_EQ(TakeId(q), 6);
}

TEST_F(PendingMsgQTest, DeletingAListWithABadCellFreesTheCellsBehindIt) {
    CPendingMsgQ q;
    for (int i = 0; i < 5; ++i) q.AddMessageToPendingList(Request(i));
    GlobalFree(q.GetCellHandle(2));
    q.DeleteList();
    EXPECT_EQ(q.GetCount(), 0);
    EXPECT_EQ(platform::GlobalBlockCount(), blocksBefore);
    ASSERT_EQ(platform::MessageBoxRecords().size(), 1u);
    EXPECT_EQ(platform::MessageBoxRecords()[0].text, "Error in GlobalSize (DeleteList) 0");
}

TEST_F(PendingMsgQTest, DestructionFreesEveryBlock) {
    {
        CPendingMsgQ q;
        for (int i = 0; i < 10; ++i) q.AddMessageToPendingList(Request(i));
        EXPECT_EQ(platform::GlobalBlockCount(), blocksBefore + 10);
    }
    EXPECT_EQ(platform::GlobalBlockCount(), blocksBefore);
    CPendingMsgQ q;
    q.AddMessageToPendingList(Request(1));
    q.DeleteList();
    EXPECT_EQ(q.GetCount(), 0);
    EXPECT_EQ(platform::GlobalBlockCount(), blocksBefore);
}

}  // namespace
