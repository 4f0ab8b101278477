/*
 * Exercises the path a message takes from a poster to a window: the data is copied into a pool
 * node, the node travels with the posted message and returns to the pool once the message is
 * handled, refused or dropped. Requests to the host also draw on a send credit kept per market,
 * and wait in a pending queue when it is used up. Channel and order windows may belong to other
 * threads, so they are judged by what was recorded in the session's tables. Messages arrive when a
 * test pumps them, which is why counts are often taken around PumpMessages. The last tests cover
 * packed texts, broadcast stream ids and the helper's initial state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <atomic>

#include "core/pendingmsgq.h"
#include "platform/globalmem.h"
#include "platform/msgbox.h"
#include "tests/common/recording_wnd.h"

namespace {

// Gives the tests the session's own helper object, so credit and flags set through util() are
// those the session's windows and tables work with.
class PostingTest : public SessionFixture {
protected:
    CUtility& util() { return gApp.m_Utility; }
};

TEST_F(PostingTest, PostedCopyReachesTheWindowAndItsNodeGoesBack) {
    CRecordingWnd wnd;
    const char text[] = "HELLO";
    ASSERT_EQ(util().PostToWindow(&wnd, WM_HOST_DATA, 7, text, 5), 1);
    // Counted after the post, when the node surely exists. Once the free nodes equal this number,
    // none is still out.
    int created = CreatedPoolNodes();
    platform::PumpMessages();
    ASSERT_EQ(wnd.received.size(), 1u);
    // wParam carries two numbers: the caller's 7 in the low word and the data length, 5, in the
    // high word. The receiver learns the length from there, as the text was sent without its NUL.
    EXPECT_EQ(LOWORD(wnd.received[0].wParam), 7);
    EXPECT_EQ(HIWORD(wnd.received[0].wParam), 5);
    EXPECT_EQ(wnd.received[0].data, "HELLO");
    EXPECT_EQ(FreePoolNodes(), created);
}

TEST_F(PostingTest, NulFollowsDataOnlyWhenTheBlockHasRoom) {
    // Dirty a 128-byte block first so that the NUL is seen to be written.
    POOL_NODE* dirty = GetZPMemoryMgr()->Allocate(128);
    std::memset(dirty->pBlock, 'x', 128);
    // Given back so that the next request of this size gets the same node, still full of 'x'; the
    // comparison with dirty below confirms it.
    GetZPMemoryMgr()->Free(dirty);

    // 127 bytes fill indexes 0 to 126 of a 128-byte block, which leaves index 127 for the NUL.
    std::string data(127, 'a');
    POOL_NODE* node = CopyToMessageNode(data.data(), 127);
    ASSERT_EQ(node, dirty);
    EXPECT_EQ(GetPoolNodeCapacity(node), 128);
    EXPECT_EQ(node->pBlock[126], 'a');
    EXPECT_EQ(node->pBlock[127], 0);
    GetZPMemoryMgr()->Free(node);

    std::string full(128, 'b');
    node = CopyToMessageNode(full.data(), 128);
    // Exactly 128 bytes still get a 128-byte block. No NUL is added, so a reader has to go by the
    // length and not treat the block as a string.
    EXPECT_EQ(GetPoolNodeCapacity(node), 128);
    EXPECT_EQ(std::memcmp(node->pBlock, full.data(), 128), 0);
    GetZPMemoryMgr()->Free(node);

    // 1024 bytes is the longest message a node can take; one byte more yields a null node, which
    // callers have to check for.
    node = CopyToMessageNode(std::string(1024, 'c').data(), 1024);
    EXPECT_EQ(GetPoolNodeCapacity(node), 1024);
    GetZPMemoryMgr()->Free(node);
    EXPECT_EQ(CopyToMessageNode(std::string(1025, 'd').data(), 1025), nullptr);
    EXPECT_EQ(GetPoolNodeCapacity(nullptr), 0);
}

TEST_F(PostingTest, DestroyedWindowIsRefusedWithoutLeakingANode) {
    auto wnd = std::make_unique<CRecordingWnd>();
    // The object stays alive while its window is destroyed, so posting through the pointer, the
    // handle and the registered number 22 each meets a window that no longer exists.
    CWnd* stale = wnd.get();
    HWND h = wnd->GetSafeHwnd();
    gApp.RegisterWindow(22, wnd.get());
    wnd->DestroyWindow();
    int freeBefore = FreePoolNodes();
    char data[40] = {};
    EXPECT_EQ(util().PostToWindow(h, WM_HOST_DATA, 0, data, 40), 0);
    EXPECT_EQ(util().PostToWindow(stale, WM_HOST_DATA, 0, data, 40), 0);
    EXPECT_EQ(gApp.PostToWindow(22, 0, WM_HOST_DATA, 0, 0), 0);
    EXPECT_EQ(gApp.GetWindow(22, 0), nullptr);
    // An unchanged count covers both ways of refusing: before a node is taken, or after taking one
    // and giving it back.
    EXPECT_EQ(FreePoolNodes(), freeBefore);
}

TEST_F(PostingTest, NodeOfAPostDroppedWithItsWindowGoesBackToThePool) {
    auto wnd = std::make_unique<CRecordingWnd>();
    char data[600] = {};
    ASSERT_EQ(util().PostToWindow(wnd.get(), WM_HOST_DATA, 0, data, 600), 1);
    // Read while the post is still queued. After the window is gone, the free count must come back
    // to this number although no handler ever ran.
    int created = CreatedPoolNodes();
    wnd.reset();  // the queued post is dropped unhandled
    platform::PumpMessages();
    EXPECT_EQ(FreePoolNodes(), created);
}

TEST_F(PostingTest, SendToHostTakesCreditOfTcpInteractiveWindowsOnly) {
    CFakeChannelWnd tcp1(1, true);
    CFakeChannelWnd x25(0, false);
    CRecordingWnd plain;
    // Both markets start with the same credit, so a charge to the wrong one would show.
    util().SetSendCredit(0, 3);
    util().SetSendCredit(1, 3);
    char req[40] = {};
    EXPECT_EQ(util().PostToWindow(&tcp1, WM_SEND_TO_HOST, 0, req, 40), 1);
    // Of the four posts in this group just the first costs credit. The others go to a channel that
    // is not TCP interactive, to a window that is no channel, and with a different message.
    EXPECT_EQ(util().GetSendCredit(1), 2);
    EXPECT_EQ(util().PostToWindow(&x25, WM_SEND_TO_HOST, 0, req, 40), 1);
    EXPECT_EQ(util().PostToWindow(&plain, WM_SEND_TO_HOST, 0, req, 40), 1);
    EXPECT_EQ(util().PostToWindow(&tcp1, WM_HOST_DATA, 0, req, 40), 1);
    EXPECT_EQ(util().GetSendCredit(0), 3);
    EXPECT_EQ(util().GetSendCredit(1), 2);

    // Too long: no node, no credit taken.
    std::string big(1025, 'x');
    EXPECT_EQ(util().PostToWindow(&tcp1, WM_SEND_TO_HOST, 0, big.data(), 1025), 0);
    EXPECT_EQ(util().GetSendCredit(1), 2);

    // A post that fails after the node was had still costs the credit, and the node comes back.
    platform::PumpMessages();
    // The queue is pumped first so that the nodes of the earlier posts are back and the count can
    // only change through the failing post.
    int freeBefore = FreePoolNodes();
    // A limit of 0 makes the post itself fail after the copy has been made; the default is
    // restored before the next post needs it.
    platform::SetPostLimit(0);
    EXPECT_EQ(util().PostToWindow(&tcp1, WM_SEND_TO_HOST, 0, req, 40), 0);
    platform::SetPostLimit(platform::kDefaultPostLimit);
    // The credit goes from 2 to 1 and is not refunded when the post fails.
    EXPECT_EQ(util().GetSendCredit(1), 1);
    EXPECT_EQ(FreePoolNodes(), freeBefore);

    // Through a handle the channel is found in the session's channel table.
    gApp.SetChannelWindow(1, &tcp1);
    EXPECT_EQ(util().PostToWindow(tcp1.GetSafeHwnd(), WM_SEND_TO_HOST, 0, req, 40), 1);
    EXPECT_EQ(util().GetSendCredit(1), 0);
    // The slot is emptied while tcp1 still exists, so the session does not keep a window that ends
    // with this test.
    gApp.SetChannelWindow(1, nullptr);
}

TEST_F(PostingTest, ChannelSlotOfADeletedWindowIsNeverUsed) {
    auto gone = std::make_unique<CFakeChannelWnd>(1, true);
    // The handle is read before the object goes, since it could not be asked for it afterwards.
    const HWND h = gone->GetSafeHwnd();
    gApp.SetChannelWindow(1, gone.get());
    gone.reset();  // the slot still names the deleted window
    util().SetSendCredit(1, 3);
    char req[40] = {};
    int freeBefore = FreePoolNodes();
    EXPECT_EQ(util().PostToWindow(h, WM_SEND_TO_HOST, 0, req, 40), 0);
    // The refused post leaves the credit at 3: neither the dead handle nor the stale slot costs
    // anything.
    EXPECT_EQ(util().GetSendCredit(1), 3);
    EXPECT_EQ(FreePoolNodes(), freeBefore);
    gApp.SetChannelWindow(1, nullptr);
}

// The channel slots are filled on the network thread while any thread posts through a handle.
TEST_F(PostingTest, ChannelSlotChangesWhilePostingThroughItsHandle) {
    CFakeChannelWnd tcp1(1, true);
    // Far more credit than the 500 posts can use, so it does not run out during the race.
    util().SetSendCredit(1, 10000);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Switches the slot between the channel and empty without pause, so posts meet both states
        // and the moments between them.
        for (int i = 0; !stop; ++i) gApp.SetChannelWindow(1, i % 2 ? &tcp1 : nullptr);
    });
    char req[40] = {};
    for (int i = 0; i < 500; ++i) EXPECT_EQ(util().PostToWindow(tcp1.GetSafeHwnd(), WM_SEND_TO_HOST, 0, req, 40), 1);
    stop = true;
    // Joined before the slot is cleared; a writer still running could put the channel back.
    writer.join();
    gApp.SetChannelWindow(1, nullptr);
    // The number is not fixed: a post that finds the slot empty still reaches the window but takes
    // no credit. Hence a range for the credit and an exact 500 for the deliveries.
    const int taken = 10000 - util().GetSendCredit(1);
    EXPECT_GE(taken, 0);
    EXPECT_LE(taken, 500);
    platform::PumpMessages();
    EXPECT_EQ(tcp1.received.size(), 500u);
}

namespace {

// Atomic because the increment would come from the posting thread while the network thread owns
// the window.
std::atomic<int> gForeignChannelCalls{0};

// A channel window that counts the threads other than its own asking it about itself.
class CGuardedChannelWnd : public CWnd, public IChannelWindowInfo {
public:
    int GetMarketIndex() const override {
        Note();
        return 1;
    }
    bool IsTcpInteractive() const override {
        Note();
        return true;
    }
    void Note() const {
        // Calls from the owning thread are expected, for instance while the slot is being filled,
        // and are not counted.
        if (GetCurrentThreadId() != OwnerThreadId()) ++gForeignChannelCalls;
    }
};

}  // namespace

// A channel window belongs to its network thread, which may delete it at any moment: posting
// through its handle uses what the slot recorded and never touches the window object.
TEST_F(PostingTest, ChannelOfAnotherThreadIsKnownByWhatItsSlotRecorded) {
    gForeignChannelCalls = 0;
    std::atomic<HWND> handle{nullptr};
    std::atomic<bool> ready{false};
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::thread network([&] {
        // At least one round is made even if stop is set early, so the handle is valid and ready
        // is set before the poster goes on.
        while (!stop || rounds == 0) {
            auto wnd = std::make_unique<CGuardedChannelWnd>();
            wnd->CreateHidden("RAZEVURO FO Interactive", 1);
            gApp.SetChannelWindow(1, wnd.get());
            handle = wnd->GetSafeHwnd();
            // Set after the slot and the handle, so the poster, which waits for it, starts with a
            // handle that was really created.
            ready = true;
            std::this_thread::yield();
            // The slot is emptied only after the window went.
            wnd.reset();
            gApp.SetChannelWindow(1, nullptr);
            ++rounds;
        }
        platform::DetachMessageQueue();
    });
    while (!ready) std::this_thread::yield();
    // A post may take a credit and then fail because the window goes in between, so the credit
    // used may exceed the number of accepted posts; the check below asks for at least that many.
    util().SetSendCredit(1, 30000);
    char req[40] = {};
    int posted = 0;
    // At least 3000 posts, and on until one found its window alive (a quick poster may miss them all).
    for (int i = 0; i < 3000 || (posted == 0 && i < 3000000); ++i)
        posted += util().PostToWindow(handle.load(), WM_SEND_TO_HOST, 0, req, 40);
    stop = true;
    network.join();
    // One call would mean that the poster had used an object the network thread could be deleting
    // at that moment.
    EXPECT_EQ(gForeignChannelCalls.load(), 0);
    // Each accepted post to the TCP channel of market 1 took one credit, as recorded.
    EXPECT_GE(30000 - util().GetSendCredit(1), posted);
    EXPECT_GT(posted, 0);
}

TEST_F(PostingTest, LockAndReleaseGlobalBlocks) {
    size_t before = platform::GlobalBlockCount();
    HGLOBAL h = GlobalAlloc(GHND, 64);
    void* data = nullptr;
    ASSERT_EQ(util().LockMessage(reinterpret_cast<LPARAM>(h), &data, 0), 1);
    ASSERT_NE(data, nullptr);
    util().ReleaseMessage(reinterpret_cast<LPARAM>(h), 0);
    // The count is back where it started, so ReleaseMessage does not merely unlock the block, it
    // frees it.
    EXPECT_EQ(platform::GlobalBlockCount(), before);
    EXPECT_EQ(util().LockMessage(0, &data, 1), 0);
    EXPECT_EQ(util().LockMessage(0, &data, 0), 0);
    util().ReleaseMessage(0, 1);  // nothing for a null handle
    util().ReleaseMessage(0, 0);
}

// ---- send credit and the pending queue ----

PENDING_REQUEST MakeRequest(int id) {
    // Zeroed first, so the bytes behind the short text are NULs and the 40 bytes sent can be read
    // as a string.
    PENDING_REQUEST r{};
    r.nLength = 40;
    std::snprintf(r.cData, sizeof r.cData, "REQ%d", id);
    return r;
}

class SendCreditTest : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        // Message boxes are answered with IDOK at once, so a test does not wait for a user.
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        channel = std::make_unique<CFakeChannelWnd>(1, true);
        gApp.SetChannelWindow(1, channel.get());
    }
    void TearDown() override {
        channel.reset();
        platform::ClearMessageBoxHook();
        PostingTest::TearDown();
    }
    // Pumps first, then returns every text the channel has received so far, not just the new ones;
    // a second call therefore repeats the earlier requests.
    std::vector<std::string> Sent() {
        platform::PumpMessages();
        std::vector<std::string> out;
        // The received data is 40 bytes long; c_str() cuts it at the first NUL, which leaves
        // "REQ1" and the like.
        for (const auto& r : channel->received) out.push_back(r.data.c_str());
        return out;
    }
    std::unique_ptr<CFakeChannelWnd> channel;
    CPendingMsgQ queue;
};

TEST_F(SendCreditTest, CheckQueuesBehindWaitingRequests) {
    char req[40] = "A";
    util().SetSendCredit(1, 0);
    EXPECT_EQ(util().CheckSendCredit(req, &queue, 40, 1, TRUE), 0);
    EXPECT_EQ(queue.GetCount(), 1);
    util().SetSendCredit(1, 5);
    EXPECT_EQ(util().CheckSendCredit(req, &queue, 40, 1, TRUE), 0);  // never overtakes
    EXPECT_EQ(queue.GetCount(), 2);
    // With FALSE as the last argument a request that has to wait is refused without being queued,
    // so the count stays at 2.
    EXPECT_EQ(util().CheckSendCredit(req, &queue, 40, 1, FALSE), 0);
    EXPECT_EQ(queue.GetCount(), 2);
    CPendingMsgQ empty;
    // With credit at 5 and nothing waiting, the request may go at once and is not put in the
    // queue. A missing queue is allowed too.
    EXPECT_EQ(util().CheckSendCredit(req, &empty, 40, 1, TRUE), 1);
    EXPECT_EQ(util().CheckSendCredit(req, nullptr, 40, 1, TRUE), 1);
    util().SetSendCredit(0, 0);
    EXPECT_EQ(util().CheckSendCredit(req, nullptr, 40, 0, TRUE), 0);
    EXPECT_EQ(util().CheckSendCredit(req, &empty, 40, 2, TRUE), 0);  // no such market
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST_F(SendCreditTest, DrainPostsWhileCreditLastsInOrder) {
    for (int i = 1; i <= 5; ++i) queue.AddMessageToPendingList(MakeRequest(i));
    util().SetSendCredit(1, 2);
    // The result is 1 although three of the five requests stay behind: running out of credit is a
    // normal end, not a failure.
    EXPECT_EQ(util().SendPendingRequests(&queue, 1), 1);
    EXPECT_EQ(queue.GetCount(), 3);
    EXPECT_EQ(util().GetSendCredit(1), 0);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"REQ1", "REQ2"}));

    util().SetSendCredit(1, 10);
    EXPECT_EQ(util().SendPendingRequests(&queue, 1), 1);
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"REQ1", "REQ2", "REQ3", "REQ4", "REQ5"}));
    // Three requests were left, so 10 - 3 = 7.
    EXPECT_EQ(util().GetSendCredit(1), 7);
    for (const auto& r : channel->received) EXPECT_EQ(HIWORD(r.wParam), 40);
}

TEST_F(SendCreditTest, FailedPostKeepsTheRequestAtTheHead) {
    for (int i = 1; i <= 5; ++i) queue.AddMessageToPendingList(MakeRequest(i));
    util().SetSendCredit(1, 2);
    channel->DestroyWindow();
    EXPECT_EQ(util().SendPendingRequests(&queue, 1), 0);
    // A request leaves the queue only after its post has succeeded; taking it out first would have
    // lost REQ1 here.
    EXPECT_EQ(queue.GetCount(), 5);

    auto fresh = std::make_unique<CFakeChannelWnd>(1, true);
    gApp.SetChannelWindow(1, fresh.get());
    // Set again because a failed post can cost credit; five are needed for the five requests still
    // waiting.
    util().SetSendCredit(1, 5);
    EXPECT_EQ(util().SendPendingRequests(&queue, 1), 1);
    platform::PumpMessages();
    ASSERT_EQ(fresh->received.size(), 5u);
    EXPECT_STREQ(fresh->received[0].data.c_str(), "REQ1");
    EXPECT_STREQ(fresh->received[4].data.c_str(), "REQ5");
}

TEST_F(SendCreditTest, EmptiedQueueOfMarketOneWakesTheWaitingOrderWindow) {
    CFakeFrame order;
    gApp.RegisterWindow(20, &order);
    queue.AddMessageToPendingList(MakeRequest(1));
    util().SetSendCredit(1, 1);
    // The flag says that the order window waits for the queue to empty. Sending the last request
    // clears it and posts one message to window 20.
    util().m_bOrderWindowWait = 1;
    EXPECT_EQ(util().SendPendingRequests(&queue, 1), 1);
    platform::PumpMessages();
    EXPECT_EQ(util().m_bOrderWindowWait, 0);
    ASSERT_EQ(order.received.size(), 1u);
    EXPECT_EQ(order.received[0].msg, WM_PENDING_QUEUE_EMPTY);

    // Hidden order window: the flag stays and nothing is posted.
    order.received.clear();
    order.visible = false;
    util().m_bOrderWindowWait = 1;
    // The queue is already empty here, so this also shows that draining nothing counts as success.
    EXPECT_EQ(util().SendPendingRequests(&queue, 1), 1);
    platform::PumpMessages();
    EXPECT_EQ(util().m_bOrderWindowWait, 1);
    EXPECT_TRUE(order.received.empty());
}

// An order window of another thread is judged by the visibility it published, never by asking it.
TEST_F(SendCreditTest, OrderWindowOfAnotherThreadIsJudgedByWhatItPublished) {
    // The two threads take turns through this number: 1 the frame is registered, 2 it may publish,
    // 3 it has published, 4 it may go. Each side waits for its number, so the order is fixed
    // without sleeping.
    std::atomic<int> step{0};
    std::atomic<HWND> order{nullptr};
    std::thread gui([&] {
        CFakeFrame frame;  // visible, were it asked
        gApp.RegisterWindow(20, &frame);
        order = frame.GetSafeHwnd();
        step = 1;
        while (step != 2) std::this_thread::yield();
        // The last member of the view is what marks the window as shown.
        gApp.PublishWindowView(20, frame.GetSafeHwnd(), WINDOW_VIEW{0, 0, 0, 1});
        step = 3;
        while (step != 4) std::this_thread::yield();
        // Removed by the thread that owns the frame, before the frame is destroyed at the end of
        // the lambda.
        gApp.UnregisterWindow(20, &frame);
    });
    while (step != 1) std::this_thread::yield();
    util().SetSendCredit(1, 5);
    util().m_bOrderWindowWait = 1;
    queue.AddMessageToPendingList(MakeRequest(1));
    EXPECT_EQ(util().SendPendingRequests(&queue, 1), 1);
    EXPECT_EQ(util().m_bOrderWindowWait, 1);  // nothing published yet: not shown
    step = 2;
    while (step != 3) std::this_thread::yield();
    // Nothing is left to send, yet the waiting window is looked at again and, now published as
    // shown, is woken.
    EXPECT_EQ(util().SendPendingRequests(&queue, 1), 1);
    EXPECT_EQ(util().m_bOrderWindowWait, 0);
    step = 4;
    gui.join();
}

// ---- packed texts and stream ids ----

TEST_F(PostingTest, PackedTextsRoundTrip) {
    const std::string texts[3] = {"a", "", "bc"};
    // Each text takes its length plus one NUL: (1 + 1) + (0 + 1) + (2 + 1) = 6.
    EXPECT_EQ(util().GetPackedStringsLength(texts, 3), 6);
    char buf[6];
    EXPECT_EQ(util().PackStrings(texts, buf, 3, sizeof buf), 6);
    // Texts that need more than the buffer holds are not written at all.
    char small[6] = {'#', '#', '#', '#', '#', '#'};
    // The size is checked before anything is written, so one byte too few leaves the buffer as it
    // was and returns 0.
    EXPECT_EQ(util().PackStrings(texts, small, 3, 5), 0);
    EXPECT_EQ(std::string(small, 6), "######");
    EXPECT_EQ(std::memcmp(buf, "a\0\0bc\0", 6), 0);
    std::string back[3] = {"x", "y", "z"};
    // The three texts start out non-empty, so the empty one in the middle has to be written, not
    // just skipped.
    EXPECT_EQ(util().UnpackStrings(back, buf, 3), 6);
    EXPECT_EQ(back[0], "a");
    EXPECT_EQ(back[1], "");
    EXPECT_EQ(back[2], "bc");

    // Within a received length: a text missing its NUL ends at the end, later texts are empty.
    const char cut[] = {'a', 0, 'b', 'c'};
    std::string part[3];
    // The return value is the number of bytes used, 4, the whole received length. Without that
    // limit the search for the missing NUL would run past the array.
    EXPECT_EQ(util().UnpackStrings(part, cut, 3, sizeof cut), 4);
    EXPECT_EQ(part[0], "a");
    EXPECT_EQ(part[1], "bc");
    EXPECT_EQ(part[2], "");
}

TEST_F(PostingTest, BroadcastStreamIds) {
    gApp.m_nDefaultMarket = 1;
    CONFIG_RECORD& rec = gApp.m_Config[1].m_Record;
    auto setPrimary = [&](const char* text) { std::snprintf(rec.PrimaryMarketAddressX25, 21, "%s", text); };
    setPrimary("X25ADDR12");
    // The number is read from the end of the text: "X25ADDR12" gives 12, and the 25 further left
    // is not used.
    EXPECT_EQ(util().GetBroadcastStreamId(0, 0), 12);
    EXPECT_EQ(util().GetBroadcastStreamId(1, 0), 8);  // empty secondary text
    EXPECT_EQ(util().GetBroadcastStreamId(2, 0), -1);
    setPrimary("");
    // An empty address falls back to a fixed id, 4 for the primary and 8 for the secondary,
    // whereas a text without digits at its end, such as "ab" below, gives 0.
    EXPECT_EQ(util().GetBroadcastStreamId(0, 0), 4);
    setPrimary("7");
    EXPECT_EQ(util().GetBroadcastStreamId(0, 0), 7);
    setPrimary("ab");
    EXPECT_EQ(util().GetBroadcastStreamId(0, 0), 0);
    // A field filled to its last byte is read within its width.
    std::memset(rec.SecondaryMarketAddressX25, '9', 21);
    // Twenty-one nines without a NUL give 99, so no more than the last two digits count.
    EXPECT_EQ(util().GetBroadcastStreamId(1, 0), 99);
    gApp.m_nDefaultMarket = 0;  // the other market's configuration is not read
    EXPECT_EQ(util().GetBroadcastStreamId(0, 0), 4);
    util().SetBroadcastStreamIds(4, 8);
    // With 1 as the second argument the lookup runs the other way: from a stream id to its index,
    // 0 for the first id set and 1 for the second. An id not set, or another second argument,
    // gives -1.
    EXPECT_EQ(util().GetBroadcastStreamId(8, 1), 1);
    EXPECT_EQ(util().GetBroadcastStreamId(4, 1), 0);
    EXPECT_EQ(util().GetBroadcastStreamId(5, 1), -1);
    EXPECT_EQ(util().GetBroadcastStreamId(0, 2), -1);
}

// ---- the helper object itself ----

TEST_F(PostingTest, FreshHelperObject) {
    EXPECT_EQ(util().GetSendCredit(0), 0);
    EXPECT_EQ(util().GetSendCredit(1), 0);
    EXPECT_EQ(util().m_bOrderWindowWait, 0);
    EXPECT_EQ(util().m_nCommonFileCount, 50);
    ASSERT_EQ(util().m_pszCommonFiles.size(), 50u);
    ASSERT_EQ(util().m_pszCommonBackupFiles.size(), 50u);
    EXPECT_EQ(util().m_pszCommonBackupFiles[0], "ComRiziDOZA.bak");
    EXPECT_EQ(util().m_pszCommonBackupFiles[1], "Bakhilo.dat");
    EXPECT_EQ(util().m_pszCommonBackupFiles[26], "BakSpMkt.dat");
    EXPECT_EQ(util().m_pszCommonBackupFiles[46], "BakspdconcomExpDate.kw");
    EXPECT_EQ(util().m_pszCommonBackupFiles[49], "Bakccilmkt.ka");
    // From index 1 on, a backup name is the original with its first three characters replaced by
    // "Bak". Index 0 has a name of its own, so the loop leaves it out.
    for (size_t i = 1; i < 50; ++i)
        EXPECT_EQ(util().m_pszCommonBackupFiles[i], "Bak" + util().m_pszCommonFiles[i].substr(3)) << i;
    EXPECT_EQ(util().m_pszIndexBackupFiles,
              (std::vector<std::string>{"Bakindex.dat", "Bakind.ki", "Bakind.kj", "Bakind.kk", "Bakind.kl"}));
    EXPECT_EQ(util().m_pszInstrumentBackupFiles.size(), 4u);
    EXPECT_EQ(util().m_pszCombinationBackupFiles,
              (std::vector<std::string>{"Bakbcmp.dat", "Bakind.kb", "Bakind.kc"}));
    // The two portfolio lists must stay equal, so a name added to one has to be added to the
    // other.
    EXPECT_EQ(util().m_pszPortfolioFiles, util().m_pszPortfolioFiles2);
    EXPECT_EQ(util().m_mapBookTypeNames.at("SL/MIT"), 3);
    EXPECT_EQ(util().m_mapBookTypeNames.at("Auction"), 7);
    EXPECT_EQ(util().m_mapBookTypeNames.size(), 9u);
}

}  // namespace
