// A broadcast is one shared, read-only node for every window it is routed to; the last release
// frees it, whichever way each window lets go of it.
#include <condition_variable>
#include <cstring>
#include <map>
#include <functional>
#include <mutex>
#include <thread>

#include "wire/depthrecords.h"
#include "net/broadcast.h"
#include "net/interactive.h"
#include "net/uihelperthdhdlr.h"
#include "tests/net/net_fixture.h"

using namespace nettest;

namespace {

std::mutex gFreedLock;
std::map<const POOL_NODE*, int> gFreed;

void CountFreed(const POOL_NODE* node) {
    std::lock_guard guard(gFreedLock);
    ++gFreed[node];
}

int FreedCount(const POOL_NODE* node) {
    std::lock_guard guard(gFreedLock);
    auto it = gFreed.find(node);
    return it == gFreed.end() ? 0 : it->second;
}

// Records the node each message came in and what it held, then releases it.
class CNodeWnd : public CWnd {
public:
    CNodeWnd() { CreateHidden("node reader"); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_HOST_DATA) return CWnd::WindowProc(msg, wParam, lParam);
        const void* data = nullptr;
        std::lock_guard guard(lock);
        if (gApp.m_Utility.LockMessage(lParam, &data, 1))
            bytes.assign(static_cast<const char*>(data), HIWORD(wParam));
        node = reinterpret_cast<const POOL_NODE*>(lParam);
        ++count;
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    std::mutex lock;
    const POOL_NODE* node = nullptr;
    std::string bytes;
    int count = 0;
};

class Fanout : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        {
            std::lock_guard guard(gFreedLock);
            gFreed.clear();
        }
        SetPoolNodeFreedHook(&CountFreed);
    }
    void TearDown() override {
        SetPoolNodeFreedHook(nullptr);
        NetFixture::TearDown();
    }
};

// A thread of its own holding windows of the given types; it handles nothing until Go(), when it
// first destroys the windows named to go, then handles its queue (or, with drop set, ends its
// queue with the posts still in it).
class WindowThread {
public:
    WindowThread(std::vector<int> types, std::vector<int> destroyed, bool drop)
        : m_thread([this, types, destroyed, drop] { Run(types, destroyed, drop); }) {
        std::unique_lock guard(m_lock);
        m_cv.wait(guard, [this] { return m_ready; });
    }
    ~WindowThread() {
        Go();
        m_thread.join();
    }
    void Go() {
        std::lock_guard guard(m_lock);
        m_go = true;
        m_cv.notify_all();
    }
    void Stop() {
        std::lock_guard guard(m_lock);
        m_stop = true;
        m_cv.notify_all();
    }
    CNodeWnd* Window(size_t i) { return m_windows[i].get(); }

private:
    void Run(const std::vector<int>& types, const std::vector<int>& destroyed, bool drop) {
        platform::AttachMessageQueue();
        for (int type : types) {
            m_windows.push_back(std::make_unique<CNodeWnd>());
            gApp.RegisterWindow(type, m_windows.back().get());
        }
        {
            std::unique_lock guard(m_lock);
            m_ready = true;
            m_cv.notify_all();
            m_cv.wait(guard, [this] { return m_go; });
        }
        for (int i : destroyed) m_windows[static_cast<size_t>(i)]->DestroyWindow();
        if (!drop) {
            for (;;) {
                platform::PumpMessages();
                std::unique_lock guard(m_lock);
                if (m_cv.wait_for(guard, std::chrono::milliseconds(1), [this] { return m_stop; })) break;
            }
        }
        for (size_t i = 0; i < types.size(); ++i) gApp.UnregisterWindow(types[i], m_windows[i].get());
        platform::DetachMessageQueue();  // posts still queued are released here
        m_windows.clear();
    }

    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_ready = false;
    bool m_go = false;
    bool m_stop = false;
    std::vector<std::unique_ptr<CNodeWnd>> m_windows;
    std::thread m_thread;
};

}  // namespace

// 7200 is routed to types 5, 12, 16, 24 and 74: five windows on three threads read one node.
TEST_F(Fanout, OneNodeForFiveWindowsOnThreeThreadsIsFreedOnce) {
    CBroadcast channel(1, nullptr);
    channel.CreateHidden("broadcast", 3);
    CNodeWnd mbp;
    CNodeWnd mbo;
    gApp.RegisterWindow(5, &mbp);
    gApp.RegisterWindow(12, &mbo);
    WindowThread workers({16, 24}, {}, false);
    WindowThread third({74}, {}, false);
    Bytes m = Msg(7200, 80, 42);
    CUtility::SwapHeader(m.data());
    channel.RouteReceivedMessage(m.data(), 80, -1);
    platform::PumpMessages();
    workers.Go();
    third.Go();
    ASSERT_TRUE(WaitFor([&] {
        std::scoped_lock guard(workers.Window(0)->lock, workers.Window(1)->lock, third.Window(0)->lock);
        return workers.Window(0)->count + workers.Window(1)->count + third.Window(0)->count == 3;
    }));
    const POOL_NODE* node = mbp.node;
    ASSERT_NE(node, nullptr);
    for (CNodeWnd* w : {&mbp, &mbo, workers.Window(0), workers.Window(1), third.Window(0)}) {
        std::lock_guard guard(w->lock);
        EXPECT_EQ(w->count, 1);
        EXPECT_EQ(w->node, node);
        ASSERT_EQ(w->bytes.size(), 80u);
        EXPECT_EQ(static_cast<uint8_t>(w->bytes[40]), 42);
        EXPECT_EQ(HostField16(reinterpret_cast<const uint8_t*>(w->bytes.data()), 10), 7200);
    }
    EXPECT_EQ(FreedCount(node), 1);
    workers.Stop();
    third.Stop();
    gApp.UnregisterWindow(5, &mbp);
    gApp.UnregisterWindow(12, &mbo);
}

// Two of the five windows are destroyed while the node waits in their queues, and a third thread's
// queue ends with it still queued: each of those lets go of its hold, and the node is freed once,
// after the last window read it.
TEST_F(Fanout, WindowsAndQueuesDroppedWhileTheNodeWaitsLetGoOfItOnce) {
    CBroadcast channel(1, nullptr);
    channel.CreateHidden("broadcast", 3);
    CNodeWnd mbp;
    auto mbo = std::make_unique<CNodeWnd>();
    gApp.RegisterWindow(5, &mbp);
    gApp.RegisterWindow(12, mbo.get());
    WindowThread workers({16, 24}, {1}, false);  // the type-24 window goes before its queue is read
    WindowThread dropped({74}, {}, true);        // this thread's queue ends unread
    Bytes m = Msg(7200, 80, 7);
    CUtility::SwapHeader(m.data());
    channel.RouteReceivedMessage(m.data(), 80, -1);
    mbo->DestroyWindow();  // its post is dropped when the queue reaches it
    dropped.Go();
    workers.Go();
    // Waited for without running this thread's queue, where mbp's copy waits.
    for (int i = 0; i < 15000; ++i) {
        {
            std::lock_guard guard(workers.Window(0)->lock);
            if (workers.Window(0)->count == 1) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const POOL_NODE* node = workers.Window(0)->node;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(FreedCount(node), 0);  // mbp still holds it
    platform::PumpMessages();
    EXPECT_EQ(mbp.count, 1);
    EXPECT_EQ(mbp.node, node);
    EXPECT_EQ(mbo->count, 0);
    ASSERT_TRUE(WaitFor([&] { return FreedCount(node) == 1; }));
    EXPECT_EQ(workers.Window(1)->count, 0);
    workers.Stop();
    Settle();
    EXPECT_EQ(FreedCount(node), 1);
    gApp.UnregisterWindow(5, &mbp);
    gApp.UnregisterWindow(12, mbo.get());
}

// An interactive answer goes to each window as a copy of its own: its handlers may change it.
TEST_F(Fanout, InteractiveAnswersAreCopiesOfTheirOwn) {
    CInteractive channel(1);
    channel.CreateHidden("interactive", 1);
    CNodeWnd a;
    CNodeWnd b;
    gApp.RegisterWindow(5, &a);
    gApp.RegisterWindow(12, &b);
    const POOL_NODE* nodes[2] = {};
    Bytes m = Msg(7200, 80, 9);
    CUtility::SwapHeader(m.data());
    channel.RouteReceivedMessage(m.data(), 80, -1);
    MSG first{};
    MSG second{};
    ASSERT_TRUE(PeekMessage(&first, a.GetSafeHwnd(), WM_HOST_DATA, WM_HOST_DATA, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessage(&second, b.GetSafeHwnd(), WM_HOST_DATA, WM_HOST_DATA, PM_NOREMOVE));
    nodes[0] = reinterpret_cast<const POOL_NODE*>(first.lParam);
    nodes[1] = reinterpret_cast<const POOL_NODE*>(second.lParam);
    EXPECT_NE(nodes[0], nodes[1]);
    platform::PumpMessages();
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 1);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(FreedCount(nodes[0]), 1);
    EXPECT_EQ(FreedCount(nodes[1]), 1);
    gApp.UnregisterWindow(5, &a);
    gApp.UnregisterWindow(12, &b);
}

namespace {

// A node reader that shows a depth broadcast's contract, as a depth window publishes it.
class CShowingWnd : public CNodeWnd {
public:
    CShowingWnd(int type, int32_t token, int16_t marketType, int16_t kind) {
        gApp.RegisterWindow(type, this);
        gApp.PublishWindowView(type, GetSafeHwnd(), WINDOW_VIEW{token, marketType, kind, 1});
    }
};

// A 7208 of one record (token, market type 1) with its header in host order, as routed.
Bytes DepthBroadcast(int32_t token) {
    Bytes m = Msg(7208, 300);
    CUtility::SwapHeader(m.data());
    m[40] = 0;
    m[41] = 1;  // one record
    for (int i = 0; i < 4; ++i) m[42 + i] = static_cast<uint8_t>(static_cast<uint32_t>(token) >> (24 - 8 * i));
    m[46] = 0;
    m[47] = 1;
    return m;
}

void HandToHelper(CUIHelperThdHdlr& helper, const Bytes& m, WORD market) {
    POOL_NODE* node = GetZPMemoryMgr()->Allocate(static_cast<int>(m.size()));
    ASSERT_NE(node, nullptr);
    std::memcpy(GetPoolNodeBlock(node), m.data(), m.size());
    helper.OnHostData(MAKELONG(market, static_cast<WORD>(m.size())), reinterpret_cast<LPARAM>(node));
    platform::PumpMessages();
}

}  // namespace

// The depth helper passes a broadcast on as one node to the market-watch handler and every depth
// window showing its contract, on either market.
TEST_F(Fanout, TheDepthHelperPassesABroadcastOnAsOneNodeOnEitherMarket) {
    CNodeWnd handler;
    gApp.RegisterWindow(24, &handler);
    CShowingWnd mbp(5, 1001, 1, 0), mbp2(5, 1001, 1, 0), mba(73, 1001, 1, 1), tbill(74, 1001, 1, 0);
    CShowingWnd elsewhere(5, 2002, 1, 0);
    CUIHelperThdHdlr helper;
    const Bytes m = DepthBroadcast(1001);

    HandToHelper(helper, m, 1);
    for (CNodeWnd* w : std::initializer_list<CNodeWnd*>{&handler, &mbp, &mbp2, &mba, &tbill}) {
        EXPECT_EQ(w->count, 1);
        EXPECT_EQ(w->node, handler.node);
        EXPECT_EQ(w->bytes, std::string(m.begin(), m.end()));
    }
    EXPECT_EQ(elsewhere.count, 0);
    EXPECT_EQ(FreedCount(handler.node), 1);

    // Market 0: the depth code's reader gives the keys; the depth windows get the same node, in
    // wire order, as on market 1.
    CUIHelperThdHdlr::SetMbpKeyReaderCM([](const uint8_t*, int, MBP_MATCH_KEY keys[2]) {
        keys[0] = {1001, 1};
        return 1;
    });
    {
        std::lock_guard guard(gFreedLock);
        gFreed.clear();  // nodes are reused
    }
    HandToHelper(helper, m, 0);
    CUIHelperThdHdlr::SetMbpKeyReaderCM(nullptr);
    for (CNodeWnd* w : std::initializer_list<CNodeWnd*>{&handler, &mbp, &mbp2}) {
        EXPECT_EQ(w->bytes, std::string(m.begin(), m.end()));
        EXPECT_EQ(w->node, handler.node);
    }
    EXPECT_EQ(mbp.count, 2);
    EXPECT_EQ(FreedCount(handler.node), 1);
    EXPECT_EQ(mba.count, 1);  // market 0 reaches only the market-by-price windows
}

// The helper keeps the windows it forwards to between broadcasts: each change of the window
// table or of a published view must show in the next broadcast, never one later.
TEST_F(Fanout, TheDepthHelperFollowsEveryWindowThatComesGoesOrShowsAnotherContract) {
    CNodeWnd handler;
    gApp.RegisterWindow(24, &handler);
    CShowingWnd mbp(5, 1001, 1, 0), other(5, 2002, 1, 0), ccil(68, 1001, 1, 0);
    CUIHelperThdHdlr helper;
    const Bytes m = DepthBroadcast(1001);
    HandToHelper(helper, m, 1);
    EXPECT_EQ(mbp.count, 1);
    EXPECT_EQ(other.count, 0);

    struct Step {
        const char* change;
        std::function<void()> make;
        int mbp, other;  // deliveries of each window after the broadcast that follows
    };
    const Step steps[] = {
        {"the other window shows the contract", [&] { gApp.PublishWindowView(5, other.GetSafeHwnd(), WINDOW_VIEW{1001, 1, 0, 1}); }, 2, 1},
        {"the first window is hidden", [&] { gApp.PublishWindowView(5, mbp.GetSafeHwnd(), WINDOW_VIEW{1001, 1, 0, 0}); }, 2, 2},
        {"the other window shows another market type", [&] { gApp.PublishWindowView(5, other.GetSafeHwnd(), WINDOW_VIEW{1001, 5, 0, 1}); }, 2, 2},
        {"the first window shows again and the other goes", [&] {
             gApp.PublishWindowView(5, mbp.GetSafeHwnd(), WINDOW_VIEW{1001, 1, 0, 1});
             gApp.UnregisterWindow(5, &other);
         }, 3, 2},
    };
    for (const Step& step : steps) {
        step.make();
        HandToHelper(helper, m, 1);
        EXPECT_EQ(mbp.count, step.mbp) << step.change;
        EXPECT_EQ(other.count, step.other) << step.change;
        EXPECT_EQ(handler.count, static_cast<int>(&step - steps) + 2) << step.change;
    }
    // A window registered later gets the next broadcast; the handler got every one.
    auto late = std::make_unique<CShowingWnd>(5, 1001, 1, 0);
    HandToHelper(helper, m, 1);
    EXPECT_EQ(late->count, 1);
    EXPECT_EQ(mbp.count, 4);
    EXPECT_EQ(handler.count, 6);
    // 7214 reaches the CCIL window of its token, whichever views changed before.
    Bytes index = Msg(7214, 60);
    CUtility::SwapHeader(index.data());
    for (int i = 0; i < 4; ++i) index[40 + i] = static_cast<uint8_t>(1001u >> (24 - 8 * i));
    HandToHelper(helper, index, 1);
    EXPECT_EQ(ccil.count, 1);
    EXPECT_EQ(mbp.count, 4);
    gApp.UnregisterWindow(5, late.get());
    gApp.UnregisterWindow(5, &mbp);
    gApp.UnregisterWindow(68, &ccil);
    gApp.UnregisterWindow(24, &handler);
}

// The depth code's reader of market-0 keys, as the terminal installs it: a 7208 reaches the
// market-by-price windows of its first two records' contracts (token and book type) in the same
// node and the same wire-order bytes as every other reader; a count its length cannot hold
// reaches only the market-watch handler.
TEST_F(Fanout, MarketZeroBroadcastReachesTheWindowsOfItsFirstTwoRecordsInWireOrder) {
    InstallDepthHooks();
    CNodeWnd handler;
    gApp.RegisterWindow(24, &handler);
    CShowingWnd first(5, 11, 1, 0), second(5, 12, 5, 0), otherBook(5, 11, 5, 0), elsewhere(5, 14, 1, 0);
    CUIHelperThdHdlr helper;
    Bytes m = Msg(7208, 42 + 3 * 192);
    CUtility::SwapHeader(m.data());
    const auto put16 = [&](size_t at, int v) {
        m[at] = static_cast<uint8_t>(v >> 8);
        m[at + 1] = static_cast<uint8_t>(v);
    };
    put16(40, 3);
    const int records[3][2] = {{11, 1}, {12, 5}, {13, 1}};
    for (size_t i = 0; i < 3; ++i) {
        put16(42 + 192 * i, records[i][0]);
        put16(44 + 192 * i, records[i][1]);
    }
    HandToHelper(helper, m, 0);
    for (CNodeWnd* w : std::initializer_list<CNodeWnd*>{&handler, &first, &second}) {
        EXPECT_EQ(w->count, 1);
        EXPECT_EQ(w->node, handler.node);
        EXPECT_EQ(w->bytes, std::string(m.begin(), m.end()));
    }
    EXPECT_EQ(otherBook.count, 0);
    EXPECT_EQ(elsewhere.count, 0);

    put16(40, 4);
    HandToHelper(helper, m, 0);
    CUIHelperThdHdlr::SetMbpKeyReaderCM(nullptr);
    EXPECT_EQ(handler.count, 2);
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
}
