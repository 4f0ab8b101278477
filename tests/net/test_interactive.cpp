// The interactive channel against the test host on 127.0.0.1: frames, sequence numbers, send
// credit and the wait dialog, validation failures, packed groups and connection loss.
#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "net/interactive.h"
#include "net/netmessages.h"
#include "net/tcpinteractive.h"
#include "net/vxperrordlg.h"
#include "net/zplusthread.h"
#include "platform/messages.h"
#include "testhost/orderbook.h"
#include "tests/net/net_fixture.h"

using namespace nettest;

namespace {

constexpr int kMarket = 1;

class Interactive : public NetFixture {
protected:
    void StartHost(testhost::HostOptions options = {}) {
        ASSERT_TRUE(host.Start(options)) << host.Error();
        CNetEnvironment& env = GetNetEnvironment();
        for (int m = 0; m < 2; ++m) {
            env.SetSetting(m, 0, "InteractiveProtocol", "TCP");
            env.SetSetting(m, 0, "Interactive IP Address", "127.0.0.1");
            env.SetSetting(m, 0, "Interactive TCP Port", std::to_string(host.Port()));
            env.SetSetting(m, 0, "LocalIPAddress", "127.0.0.1");
        }
        frame = std::make_unique<CRecordingWnd>();
        gApp.RegisterWindow(kWtMainFrame, frame.get());
        thread = std::make_unique<CProbedThread>(2);
        ASSERT_TRUE(thread->Start());
        ASSERT_EQ(thread->CreateInteractiveWindows(), 1);
        channel = gApp.GetChannelWindowHandle(kMarket);
        ASSERT_NE(channel, nullptr);
        ASSERT_NE(gApp.GetChannelWindowHandle(0), nullptr);
    }
    // The host grants credit only on connecting; later credit comes when a test sends it.
    void StartHostWithheldCredit(int16_t credit) {
        testhost::HostOptions options;
        options.credit = credit;
        options.autoCredit = false;
        StartHost(options);
    }
    void TearDown() override {
        StopThread(thread.get());
        thread.reset();
        host.Stop();
        windows.clear();
        frame.reset();
        WaitFor([] { return CVXPErrorDlg::OpenCount() == 0; }, 500);
        NetFixture::TearDown();
    }
    CRecordingWnd* Open(int type) {
        windows.push_back(std::make_unique<CRecordingWnd>());
        gApp.RegisterWindow(type, windows.back().get());
        return windows.back().get();
    }
    // A request as a request builder hands it over: header numbers in host order.
    void Request(int16_t code, int16_t length, uint8_t marker) {
        Bytes m = Msg(code, length, marker);
        CUtility::SwapHeader(m.data());
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, m.data(), static_cast<WORD>(m.size())));
    }
    bool WaitFrames(size_t n) {
        return WaitFor([&] { return host.Received().size() >= n; });
    }
    bool FrameGot(UINT msg) const {
        for (const auto& r : frame->received)
            if (r.msg == msg) return true;
        return false;
    }
    // Reads the channel's transport and framing objects on the channel's thread, where they live;
    // none when the channel has no transport.
    template <typename T, typename Read>
    T OnChannel(T none, Read read) {
        T value = none;
        thread->RunOnThread([&] {
            auto* wnd = dynamic_cast<CInteractive*>(gApp.GetChannelWindow(kMarket));
            auto* t = wnd ? static_cast<CTCPInteractive*>(wnd->GetTransport()) : nullptr;
            if (t && t->GetHelper()) value = read(*t, *t->GetHelper());
        });
        return value;
    }
    int PendingCount() {
        return OnChannel(-1, [](CTCPInteractive&, CTCPInteractiveHelper& h) { return h.GetPendingCount(); });
    }
    int Credit() {
        return OnChannel(-1, [](CTCPInteractive&, CTCPInteractiveHelper& h) { return int{h.GetCredit()}; });
    }
    uint32_t ConnectionNumber() {
        return OnChannel(0u, [](CTCPInteractive& t, CTCPInteractiveHelper&) { return t.ConnectionNumber(); });
    }
    WORD ShowingDialog() {
        return OnChannel(WORD{0}, [](CTCPInteractive&, CTCPInteractiveHelper& h) { return h.GetDialog().Showing(); });
    }
    int FrameCount(UINT msg) const {
        int n = 0;
        for (const auto& r : frame->received) n += r.msg == msg;
        return n;
    }
    // An order request of the number for 35001 "AURIVA" at 100.00, as the order model hands it over.
    void Order(int32_t number, int16_t side, int32_t volume) {
        const Bytes r = OrderRequest(number, side, volume);
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, r.data(), static_cast<WORD>(r.size())));
    }
    // A request of length bytes whose header the transport cannot frame (below 40 bytes).
    void ShortRequest(WORD length, uint8_t marker) {
        Bytes m = Msg(2000, 40, marker);
        CUtility::SwapHeader(m.data());
        m.resize(length);
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, m.data(), length));
    }
    std::vector<uint32_t> Sequences() const {
        std::vector<uint32_t> s;
        for (const auto& f : host.Received()) s.push_back(f.sequence);
        return s;
    }
    std::vector<int> Markers() const {
        std::vector<int> s;
        for (const auto& f : host.Received()) s.push_back(f.body.size() > 40 ? f.body[40] : -1);
        return s;
    }

    testhost::CTestHost host;
    std::unique_ptr<CProbedThread> thread;
    std::unique_ptr<CRecordingWnd> frame;
    std::vector<std::unique_ptr<CRecordingWnd>> windows;
    HWND channel = nullptr;
    std::atomic<int> nested{0};  // boxes whose hook ran a nested message
};

}  // namespace

TEST_F(Interactive, FramesAreNumberedFromOneAndAgainAfterAReconnect) {
    StartHost();
    // All three are made while the connection is being set up: all are kept, in order.
    Request(2000, 100, 1);
    Request(2000, 100, 2);
    Request(2000, 100, 3);
    ASSERT_TRUE(WaitFrames(3));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(Markers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(host.ConnectionCount(), 1);
    const auto first = host.Received()[0];
    EXPECT_EQ(first.Code(), 2000);  // header in network order on the wire
    EXPECT_EQ(first.Length(), 100);
    for (int i = 22; i < 38; ++i) EXPECT_EQ(first.body[static_cast<size_t>(i)], 0) << i;
    EXPECT_EQ(first.body[14], 0);
    EXPECT_LT(first.body[15], 24);  // hour of the send stamp

    host.CloseConnection();
    ASSERT_TRUE(WaitFor([&] { return FrameGot(WM_INTERACTIVE_LOST); }));
    host.ClearReceived();
    Request(TC_SIGN_ON_REQ, 100, 4);  // the next sign-on dials again
    ASSERT_TRUE(WaitFrames(1));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(host.ConnectionCount(), 2);
}

TEST_F(Interactive, RequestWithoutCreditWaitsAndTheNextCreditReleasesIt) {
    StartHostWithheldCredit(2);
    CRecordingWnd* first = Open(17);
    CRecordingWnd* passedOver = Open(44);
    CRecordingWnd* giveUps = Open(23);
    CRecordingWnd* multipleTrades = Open(70);
    CRecordingWnd* orders = Open(20);
    const int shown = CVXPErrorDlg::ShowCount();
    Request(2000, 100, 1);
    Request(2000, 100, 2);
    Request(2000, 100, 3);
    ASSERT_TRUE(WaitFrames(2));
    ASSERT_TRUE(WaitFor([&] { return CVXPErrorDlg::OpenCount() == 1; }));
    Settle();
    EXPECT_EQ(host.Received().size(), 2u);
    EXPECT_EQ(CVXPErrorDlg::ShowCount(), shown + 1);

    ASSERT_TRUE(host.SendCredit(5));
    ASSERT_TRUE(WaitFrames(3));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1, 2, 3}));
    ASSERT_TRUE(WaitFor([&] { return CVXPErrorDlg::OpenCount() == 0; }));
    EXPECT_EQ(CVXPErrorDlg::ShowCount(), shown + 1);  // shown once
    Settle();
    EXPECT_EQ(Credit(), 4);
    EXPECT_EQ(gApp.m_Utility.GetSendCredit(kMarket), 5);
    // The first window of the credit list that exists is told (type 17), and the windows that
    // drain queues of their own (types 23, 70 and 20) hear every grant too; the others do not.
    const auto grants = [](CRecordingWnd* w) {
        int n = 0;
        for (const auto& r : w->received)
            if (r.msg == WM_SEND_CREDIT) {
                ++n;
                EXPECT_EQ(r.wParam, static_cast<WPARAM>(kMarket));
            }
        return n;
    };
    for (CRecordingWnd* told : {first, giveUps, multipleTrades, orders}) EXPECT_EQ(grants(told), 2);
    EXPECT_EQ(grants(passedOver), 0);
}

TEST_F(Interactive, RequestsOnALinkWithoutCreditYetWaitForTheFirstCredit) {
    testhost::HostOptions options;
    options.grantOnConnect = false;
    options.autoCredit = false;
    StartHost(options);
    Request(2000, 100, 1);
    ASSERT_TRUE(WaitFor([&] { return host.IsConnected(); }));
    Settle();
    Request(2000, 100, 2);
    ASSERT_TRUE(WaitFor([] { return CVXPErrorDlg::OpenCount() == 1; }));
    EXPECT_TRUE(host.Received().empty());
    ASSERT_TRUE(host.SendCredit(5));
    ASSERT_TRUE(WaitFrames(2));
    EXPECT_EQ(Markers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(WaitFor([] { return CVXPErrorDlg::OpenCount() == 0; }));
}

TEST_F(Interactive, NewRequestDoesNotOvertakeWaitingFrames) {
    StartHostWithheldCredit(1);
    Request(2000, 100, 1);
    Request(2000, 100, 2);
    ASSERT_TRUE(WaitFrames(1));
    ASSERT_TRUE(WaitFor([&] { return CVXPErrorDlg::OpenCount() == 1; }));
    ASSERT_TRUE(host.SendCredit(1));  // one credit: the waiting frame, not a newer one, goes
    Request(2000, 100, 3);
    ASSERT_TRUE(WaitFrames(2));
    Settle();
    ASSERT_TRUE(host.SendCredit(3));
    ASSERT_TRUE(WaitFrames(3));
    EXPECT_EQ(Markers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(Interactive, CancelDropsTheOldestWaitingFrameWithoutAHoleInTheNumbers) {
    StartHostWithheldCredit(1);
    Request(2000, 100, 1);
    Request(2000, 100, 2);
    Request(2000, 100, 3);
    ASSERT_TRUE(WaitFrames(1));
    ASSERT_TRUE(WaitFor([] { return CVXPErrorDlg::PressCancel(); }));
    ASSERT_TRUE(WaitFor([&] { return PendingCount() == 1; }));
    ASSERT_TRUE(host.SendCredit(5));
    ASSERT_TRUE(WaitFrames(2));
    Settle();
    EXPECT_EQ(Markers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1, 2}));
    EXPECT_FALSE(host.LastFault().size());
}

// An order request the channel drops (Cancel in the wait dialog, a link lost under it, a link
// lost while it waits for credit) was reported sent by the order window: the dealer is told
// which order did not go. Other requests dropped the same way are not named.
TEST_F(Interactive, EveryOrderRequestDroppedInTheChannelIsToldToTheDealerByName) {
    StartHostWithheldCredit(1);
    GetNetEnvironment().SetSessionActive(kMarket, true);
    Order(10001, 1, 10);
    Order(10002, 2, 20);
    Request(2000, 100, 3);
    Order(10003, 1, 30);
    ASSERT_TRUE(WaitFrames(1));
    ASSERT_TRUE(WaitFor([&] { return PendingCount() == 3; }));

    // Cancel drops the oldest waiting frame.
    ASSERT_TRUE(WaitFor([] { return CVXPErrorDlg::PressCancel(); }));
    ASSERT_TRUE(WaitFor([] { return HasBox("CO: Order not sent (cancelled while waiting for send credit): request 10002 SELL 20 AURIVA"); }));

    // The link goes with two frames waiting: the order among them is named.
    host.CloseConnection();
    ASSERT_TRUE(WaitFor([] { return HasBox("CO: Order not sent (interactive connection lost): request 10003 BUY 30 AURIVA"); }));
    ASSERT_TRUE(WaitFor([] { return HasBox("CO: Network error - Interactive connection lost"); }));
    Settle();
    EXPECT_EQ(Markers().size(), 1u);
    const auto lines = GetNetEnvironment().LoggedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "CO: Order not sent (interactive connection lost): request 10003 BUY 30 AURIVA"),
              lines.end());
    // The request that went, and the one that is no order, are named nowhere.
    for (const auto& r : platform::MessageBoxRecords()) EXPECT_EQ(r.text.find("10001"), std::string::npos) << r.text;
}

TEST_F(Interactive, CancelOfAnEarlierWaitDoesNotDropALaterFrame) {
    StartHostWithheldCredit(1);
    Request(2000, 100, 1);
    Request(2000, 100, 2);
    ASSERT_TRUE(WaitFrames(1));
    ASSERT_TRUE(WaitFor([&] { return PendingCount() == 1; }));
    const WORD earlier = ShowingDialog();
    ASSERT_TRUE(host.SendCredit(1));  // the wait ends before the user's Cancel reaches the channel
    ASSERT_TRUE(WaitFrames(2));
    Request(2000, 100, 3);
    ASSERT_TRUE(WaitFor([&] { return PendingCount() == 1; }));
    ASSERT_TRUE(WaitFor([] { return CVXPErrorDlg::OpenCount() == 1; }));
    ASSERT_NE(ShowingDialog(), earlier);
    // The Cancel pressed in the first dialog arrives late, during the second wait.
    ASSERT_TRUE(::PostMessage(channel, WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDCANCEL, earlier)), kVxpDialogId));
    Settle();
    EXPECT_EQ(PendingCount(), 1);
    ASSERT_TRUE(host.SendCredit(1));
    ASSERT_TRUE(WaitFrames(3));
    EXPECT_EQ(Markers(), (std::vector<int>{1, 2, 3}));
}

TEST_F(Interactive, ValidationFailureDropsTheLink) {
    struct Case {
        testhost::FrameFault fault;
        const char* text;
    };
    for (const Case c : {Case{testhost::FrameFault::BadDigest, "Error in  Validating CheckSum"},
                         Case{testhost::FrameFault::WrongSequence, "Error in Validating Sequence No"}}) {
        SCOPED_TRACE(c.text);
        StartHost();
        CRecordingWnd* target = Open(1);
        GetNetEnvironment().SetSessionActive(kMarket, true);
        Request(2000, 100, 1);
        ASSERT_TRUE(WaitFrames(1));
        ASSERT_TRUE(host.SendHostMessage(Msg(1111, 60), c.fault));
        ASSERT_TRUE(WaitFor([&] { return HasBox("CO: Network error - Interactive connection lost"); }));
        EXPECT_TRUE(FrameGot(WM_INTERACTIVE_LOST));
        EXPECT_TRUE(HasBox(c.text));
        EXPECT_TRUE(FrameGot(WM_SIGN_OFF_RESET));
        EXPECT_TRUE(HasBox("CO: Network error - Interactive connection lost"));
        EXPECT_FALSE(GetNetEnvironment().IsSessionActive(kMarket));
        ASSERT_TRUE(WaitFor([&] { return !host.IsConnected(); }));
        Settle();
        EXPECT_TRUE(target->received.empty());  // the frame is not delivered
        TearDown();
        SetUp();
    }
}

TEST_F(Interactive, ShortFrameLengthIsRefusedAndTheLinkDropped) {
    StartHost();
    Request(2000, 100, 1);
    ASSERT_TRUE(WaitFrames(1));
    ASSERT_TRUE(host.SendHostMessage(Msg(1111, 60), testhost::FrameFault::ShortLength));
    ASSERT_TRUE(WaitFor([&] { return FrameGot(WM_INTERACTIVE_LOST); }));
    const auto lines = GetNetEnvironment().LoggedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0 Receive Block5 Failed"), lines.end());
    // No session was active: no loss text.
    EXPECT_FALSE(HasBox(": Network error - Interactive connection lost"));
}

TEST_F(Interactive, TruncatedFrameIsNotDeliveredAndTheClosedLinkIsLost) {
    StartHost();
    CRecordingWnd* target = Open(1);
    Request(2000, 100, 1);
    ASSERT_TRUE(WaitFrames(1));
    ASSERT_TRUE(host.SendHostMessage(Msg(1111, 200, 1), testhost::FrameFault::Truncated));
    Settle();
    EXPECT_FALSE(FrameGot(WM_INTERACTIVE_LOST));  // the rest may still come
    host.CloseConnection();
    ASSERT_TRUE(WaitFor([&] { return FrameGot(WM_INTERACTIVE_LOST); }));
    EXPECT_TRUE(target->received.empty());
}

TEST_F(Interactive, MessagesAndPackedGroupsReachTheRoutedWindows) {
    StartHost();
    CRecordingWnd* target = Open(1);
    Request(2000, 100, 1);
    ASSERT_TRUE(WaitFrames(1));
    ASSERT_TRUE(host.SendPackedGroup({Msg(1111, 60, 1), Msg(1111, 100, 2), Msg(1111, 40, 3)}));
    ASSERT_TRUE(WaitFor([&] { return target->received.size() >= 3; }));
    ASSERT_EQ(target->received.size(), 3u);
    std::vector<int> lengths;
    for (const auto& r : target->received) {
        EXPECT_EQ(r.msg, WM_HOST_DATA);
        EXPECT_EQ(LOWORD(r.wParam), 0x0101);
        EXPECT_EQ(HostField16(reinterpret_cast<const uint8_t*>(r.data.data()), 10), 1111);
        lengths.push_back(HIWORD(r.wParam));
    }
    EXPECT_EQ(lengths, (std::vector<int>{60, 100, 40}));
    EXPECT_EQ(target->received[1].data[40], 2);
    // Host message sequence in bytes 22..29, per stream.
    EXPECT_EQ(static_cast<uint8_t>(target->received[2].data[29]), 3);

    // A group whose length lies, and a message whose length is not the frame's: nothing arrives,
    // and the link stays.
    target->received.clear();
    ASSERT_TRUE(host.SendPackedGroup({Msg(1111, 60, 4)}, true));
    Bytes wrong = Msg(1111, 60, 5);
    wrong[39] = 70;
    ASSERT_TRUE(host.SendFrameBody(wrong));
    // A frame whose length arrives alone is completed by the next notification.
    ASSERT_TRUE(host.SendFrameInPieces(Msg(1111, 60, 6), 2, 80));
    ASSERT_TRUE(WaitFor([&] { return !target->received.empty(); }));
    Settle();
    ASSERT_EQ(target->received.size(), 1u);
    EXPECT_EQ(target->received[0].data[40], 6);
    EXPECT_FALSE(FrameGot(WM_INTERACTIVE_LOST));
}

TEST_F(Interactive, RefusedConnectionAsksForTheAccessService) {
    StartHost();
    host.SetRefuseConnections(true);
    Request(2000, 100, 1);
    ASSERT_TRUE(WaitFor([&] { return FrameGot(WM_INTERACTIVE_LOST); }));
    EXPECT_TRUE(HasBox("VXP not Running Please Start VXP"));
    // The log says the same, once, with the host's address and the cause.
    const auto lines = GetNetEnvironment().LoggedLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) {
                                return l == "Interactive connection 127.0.0.1:" + std::to_string(host.Port()) +
                                                ": VXP not Running Please Start VXP (connection refused, socket error 10061)";
                            }),
              1)
        << ::testing::PrintToString(lines);
    host.SetRefuseConnections(false);
    Request(TC_SIGN_ON_REQ, 100, 2);
    ASSERT_TRUE(WaitFrames(1));
    Settle();
    EXPECT_EQ(Markers(), (std::vector<int>{2}));  // the refused request is not sent later
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1}));
}

TEST_F(Interactive, LostConnectionResetsTheChannel) {
    StartHostWithheldCredit(1);
    Request(2000, 100, 1);
    Request(2000, 100, 2);
    ASSERT_TRUE(WaitFrames(1));
    ASSERT_TRUE(WaitFor([&] { return CVXPErrorDlg::OpenCount() == 1; }));
    host.CloseConnection();
    ASSERT_TRUE(WaitFor([&] { return FrameGot(WM_INTERACTIVE_LOST); }));
    ASSERT_TRUE(WaitFor([] { return CVXPErrorDlg::OpenCount() == 0; }));
    Settle();
    EXPECT_EQ(PendingCount(), 0);
    EXPECT_EQ(Credit(), 0);
    EXPECT_EQ(OnChannel(~0u, [](CTCPInteractive&, CTCPInteractiveHelper& h) { return h.GetValidator().SendCounter(); }),
              0u);
    host.ClearReceived();
    host.SetCredit(10);
    Request(TC_SIGN_ON_REQ, 100, 3);
    ASSERT_TRUE(WaitFrames(1));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(Markers(), (std::vector<int>{3}));
}

TEST_F(Interactive, RequestRefusedBeforeWritingDropsOnlyThatRequest) {
    // On a live link: a 39-byte message makes a 61-byte frame, which is refused; the link, the
    // session and the numbering go on.
    StartHost();
    GetNetEnvironment().SetSessionActive(kMarket, true);
    Request(2000, 100, 1);
    ASSERT_TRUE(WaitFrames(1));
    ShortRequest(39, 2);
    ASSERT_TRUE(WaitFor([] { return HasBox("Invalid Packet Length"); }));
    Request(2000, 40, 3);  // a 62-byte frame goes
    ASSERT_TRUE(WaitFrames(2));
    Settle();
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(host.Received()[0].Length(), 100);
    EXPECT_EQ(host.Received()[1].Length(), 40);
    EXPECT_EQ(host.ConnectionCount(), 1);
    EXPECT_FALSE(FrameGot(WM_INTERACTIVE_LOST));
    EXPECT_TRUE(GetNetEnvironment().IsSessionActive(kMarket));
    TearDown();
    SetUp();

    // Among the requests kept while connecting: the ones behind it still go out.
    StartHost();
    GetNetEnvironment().SetSessionActive(kMarket, true);
    Request(2000, 100, 1);
    ShortRequest(39, 2);
    Request(2000, 100, 3);
    ASSERT_TRUE(WaitFrames(2));
    Settle();
    EXPECT_TRUE(HasBox("Invalid Packet Length"));
    EXPECT_EQ(Markers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(host.ConnectionCount(), 1);
    EXPECT_FALSE(FrameGot(WM_INTERACTIVE_LOST));
    EXPECT_TRUE(GetNetEnvironment().IsSessionActive(kMarket));
}

TEST_F(Interactive, RequestsQueuedTogetherGoInOrderAlsoWhenTheLastIsRefused) {
    // Requests on the channel's queue together are written together: each is held for the one
    // behind it, and the last pushes them all, also when it is refused before a byte of it goes.
    StartHost();
    GetNetEnvironment().SetSessionActive(kMarket, true);
    Request(2000, 100, 1);
    ASSERT_TRUE(WaitFrames(1));  // connected, with credit
    {
        platform::PostBatch together;  // all on the queue before the channel takes the first
        Request(2000, 100, 2);
        Request(2000, 60, 3);
        ShortRequest(39, 4);
    }
    ASSERT_TRUE(WaitFrames(3));
    Settle();
    EXPECT_TRUE(HasBox("Invalid Packet Length"));
    EXPECT_EQ(Markers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(host.Received()[2].Length(), 60);
    EXPECT_EQ(host.ConnectionCount(), 1);
    EXPECT_FALSE(FrameGot(WM_INTERACTIVE_LOST));
}

TEST_F(Interactive, SignOffRunFromABoxOfTheCreditHandlerLeavesAFreshLink) {
    // Credit comes only when the test sends it, so both requests are surely kept for the first
    // credit however the threads are scheduled.
    testhost::HostOptions options;
    options.grantOnConnect = false;
    options.autoCredit = false;
    StartHost(options);
    // The box of the refused request answers a sign-off sent to the channel while it is up; the
    // framing code that showed it is still on the channel thread's stack (the first credit sends
    // the requests kept while connecting).
    platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
        if (r.text == "Invalid Packet Length" && nested.fetch_add(1) == 0) ::SendMessage(channel, WM_SIGN_OFF_RESET, 0, 0);
        return IDOK;
    });
    ShortRequest(39, 1);
    Request(2000, 100, 2);
    ASSERT_TRUE(WaitFor([&] { return host.IsConnected(); }));
    Settle();
    ASSERT_TRUE(host.SendCredit(5));
    ASSERT_TRUE(WaitFor([&] { return nested.load() > 0; }));
    ASSERT_TRUE(WaitFor([&] { return !host.IsConnected(); }));  // the sign-off closed the link
    Settle();
    EXPECT_TRUE(host.Received().empty());  // the request behind was kept for the closed link only
    EXPECT_FALSE(FrameGot(WM_INTERACTIVE_LOST));
    EXPECT_FALSE(HasBox("Error in TCPsend"));
    // The next sign-on makes a new connection with a fresh framing object.
    Request(TC_SIGN_ON_REQ, 100, 3);
    ASSERT_TRUE(WaitFor([&] { return host.ConnectionCount() == 2 && host.IsConnected(); }));
    Settle();
    ASSERT_TRUE(host.SendCredit(5));
    ASSERT_TRUE(WaitFrames(1));
    Settle();
    EXPECT_EQ(Markers(), (std::vector<int>{3}));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(host.ConnectionCount(), 2);
    EXPECT_FALSE(FrameGot(WM_INTERACTIVE_LOST));
}

TEST_F(Interactive, FirstLossMarksTheLinkBrokenAndNothingMoreIsWrittenToIt) {
    StartHost();
    CRecordingWnd* server = Open(1);
    GetNetEnvironment().SetSessionActive(kMarket, true);
    Request(2000, 100, 1);
    ASSERT_TRUE(WaitFrames(1));
    // While the digest error is shown, the user sends another request: it is handled after the
    // loss is reported and before the loss notice.
    platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
        if (r.text == "Error in  Validating CheckSum") Request(2000, 100, 2);
        return IDOK;
    });
    ASSERT_TRUE(host.SendHostMessage(Msg(1111, 60), testhost::FrameFault::BadDigest));
    ASSERT_TRUE(WaitFor([&] { return HasBox("CO: Network error - Interactive connection lost"); }));
    ASSERT_TRUE(WaitFor([&] { return !host.IsConnected(); }));
    Settle();
    EXPECT_EQ(Markers(), (std::vector<int>{1}));
    const auto lines = GetNetEnvironment().LoggedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Request not sent: interactive connection lost"), lines.end());
    EXPECT_EQ(FrameCount(WM_INTERACTIVE_LOST), 1);
    EXPECT_EQ(BoxCount("CO: Network error - Interactive connection lost"), 1);
    EXPECT_TRUE(server->received.empty());
    // Once the loss is handled the next sign-on connects again.
    Request(TC_SIGN_ON_REQ, 100, 3);
    ASSERT_TRUE(WaitFor([&] { return host.ConnectionCount() == 2 && host.Received().size() == 2; }));
    EXPECT_EQ(Markers(), (std::vector<int>{1, 3}));
}

// A request still on its way from a session that ended (a list asked for as the link went, an
// order) would go unsigned on a new connection: once the loss or a sign-off has been taken, only a
// sign-on dials again; the dealer hears of an order left behind.
TEST_F(Interactive, AfterTheSessionEndsOnlyASignOnDialsAgain) {
    StartHost();
    struct Road {
        const char* what;
        std::function<void()> end;
    };
    const Road roads[] = {
        {"the link is lost",
         [this] {
             host.CloseConnection();
             ASSERT_TRUE(WaitFor([&] { return FrameCount(WM_INTERACTIVE_LOST) == 1; }));
         }},
        {"the session is signed off",
         [this] {
             ::SendMessage(channel, WM_SIGN_OFF_RESET, 0, 0);
             ASSERT_TRUE(WaitFor([&] { return !host.IsConnected(); }));
         }},
    };
    int connections = 0;
    int marker = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        Request(TC_SIGN_ON_REQ, 100, static_cast<uint8_t>(++marker));
        ASSERT_TRUE(WaitFor([&] { return host.ConnectionCount() == connections + 1 && host.Received().size() == 1; }));
        ++connections;
        Request(5326, 50, static_cast<uint8_t>(++marker));  // goes on the live connection
        ASSERT_TRUE(WaitFrames(2));
        road.end();
        host.ClearReceived();
        GetNetEnvironment().ClearLoggedLines();
        Request(5326, 50, static_cast<uint8_t>(++marker));
        Order(10000 + marker, 1, 10);
        Settle();
        EXPECT_EQ(host.ConnectionCount(), connections);
        EXPECT_TRUE(host.Received().empty());
        const auto lines = GetNetEnvironment().LoggedLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "CO: request 5326 not sent: the session has ended"), lines.end());
        const std::string told = "CO: Order not sent (the session has ended): request " + std::to_string(10000 + marker) +
                                 " BUY 10 AURIVA";
        EXPECT_TRUE(WaitFor([&] { return HasBox(told); })) << told;
    }
    // The next sign-on dials, and the session's requests follow it on that connection.
    Request(TC_SIGN_ON_REQ, 100, 50);
    Request(5326, 50, 51);
    ASSERT_TRUE(WaitFrames(2));
    EXPECT_EQ(Markers(), (std::vector<int>{50, 51}));
    EXPECT_EQ(host.ConnectionCount(), connections + 1);
}

TEST_F(Interactive, LossAndSocketNoticesOfAnEarlierConnectionAreDropped) {
    StartHost();
    Request(2000, 100, 1);
    ASSERT_TRUE(WaitFrames(1));
    Settle();
    const uint32_t firstConnection = ConnectionNumber();
    ASSERT_NE(firstConnection, 0u);
    const WPARAM firstSocket =
        OnChannel(WPARAM{0}, [](CTCPInteractive& t, CTCPInteractiveHelper&) { return t.SocketNoticeParam(); });
    host.CloseConnection();
    ASSERT_TRUE(WaitFor([&] { return FrameGot(WM_INTERACTIVE_LOST); }));
    host.ClearReceived();
    Request(TC_SIGN_ON_REQ, 100, 2);
    ASSERT_TRUE(WaitFrames(1));
    Settle();
    GetNetEnvironment().SetSessionActive(kMarket, true);

    // Notices queued for the first connection arrive late.
    ASSERT_TRUE(::PostMessage(channel, WM_CONNECTION_LOST, 0, static_cast<LPARAM>(firstConnection)));
    ASSERT_TRUE(::PostMessage(channel, WM_SOCKET_EVENT, firstSocket, FD_CLOSE));
    // A notice naming only the socket's number, as one of a closed socket whose number was reused.
    const int socket = OnChannel(-1, [](CTCPInteractive& t, CTCPInteractiveHelper&) { return t.GetSocket(); });
    const WPARAM bareSocket = static_cast<WPARAM>(static_cast<uint32_t>(socket));
    ASSERT_TRUE(::PostMessage(channel, WM_SOCKET_EVENT, bareSocket, FD_CLOSE));
    Settle();
    EXPECT_EQ(FrameCount(WM_INTERACTIVE_LOST), 1);
    EXPECT_TRUE(GetNetEnvironment().IsSessionActive(kMarket));
    EXPECT_TRUE(host.IsConnected());
    Request(2000, 100, 3);
    ASSERT_TRUE(WaitFrames(2));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(host.ConnectionCount(), 2);

    // The current connection's own loss notice is handled.
    ASSERT_TRUE(::PostMessage(channel, WM_CONNECTION_LOST, 0, static_cast<LPARAM>(ConnectionNumber())));
    ASSERT_TRUE(WaitFor([&] { return HasBox("CO: Network error - Interactive connection lost"); }));
    EXPECT_EQ(FrameCount(WM_INTERACTIVE_LOST), 2);
    EXPECT_FALSE(GetNetEnvironment().IsSessionActive(kMarket));
}

TEST_F(Interactive, ASlowReceiverLosesNothingTheChannelWaitsWhileItsQueueIsFull) {
    // A small queue, and a stream far beyond it.
    struct LimitGuard {
        size_t old = platform::PostLimit();
        ~LimitGuard() { platform::SetPostLimit(old); }
    } guard;
    platform::SetPostLimit(40);
    StartHost();
    CRecordingWnd* target = Open(1);
    Request(2000, 100, 1);
    ASSERT_TRUE(WaitFrames(1));
    constexpr int kCount = 2000;
    std::atomic<int> sent{0};
    std::thread sender([&] {
        for (int i = 0; i < kCount; ++i) {
            Bytes m = Msg(1111, 120);
            WriteBE16(m.data() + 40, static_cast<uint16_t>(i));
            if (!host.SendHostMessage(m)) return;
            ++sent;
        }
    });
    // The receiving thread is busy elsewhere for a while, then takes its messages.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool all = WaitFor([&] { return target->received.size() >= static_cast<size_t>(kCount); }, 60000);
    sender.join();
    ASSERT_TRUE(all) << target->received.size() << " of " << sent.load();
    Settle();
    ASSERT_EQ(target->received.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        const std::string& data = target->received[static_cast<size_t>(i)].data;
        ASSERT_EQ(ReadBE16(reinterpret_cast<const uint8_t*>(data.data()) + 40), i) << i;
    }
    EXPECT_FALSE(FrameGot(WM_INTERACTIVE_LOST));
}

TEST_F(Interactive, FramesWrittenTogetherOrSplitArriveOnceAndInOrder) {
    StartHost();
    CRecordingWnd* target = Open(1);
    Request(2000, 100, 1);
    ASSERT_TRUE(WaitFrames(1));
    uint16_t next = 0;
    auto batch = [&](int count) {
        std::vector<Bytes> msgs;
        for (int i = 0; i < count; ++i) {
            Bytes m = Msg(1111, 60);
            WriteBE16(m.data() + 40, next++);
            msgs.push_back(std::move(m));
        }
        return msgs;
    };
    const size_t frame = 60 + kFramePrefixLength;
    // More frames in one write than one notice takes, fewer than one read holds: the rest waits
    // in the buffer with nothing more on the socket, and still comes.
    ASSERT_TRUE(host.SendHostMessagesTogether(batch(kFramesPerNotice + 200)));
    ASSERT_TRUE(WaitFor([&] { return target->received.size() >= next; })) << target->received.size();
    // Far more than one read holds.
    ASSERT_TRUE(host.SendHostMessagesTogether(batch(3000)));
    // Cut inside a length field, inside a prefix and inside a body; the rest comes once the
    // channel has given up waiting for it and gone back to its loop.
    for (size_t cut : {frame + 1, 2 * frame + 9, 3 * frame - 5})
        ASSERT_TRUE(host.SendHostMessagesTogether(batch(4), cut, 40));
    const size_t total = next;
    ASSERT_TRUE(WaitFor([&] { return target->received.size() >= total; }, 60000)) << target->received.size();
    Settle();
    ASSERT_EQ(target->received.size(), total);
    for (size_t i = 0; i < total; ++i)
        ASSERT_EQ(ReadBE16(reinterpret_cast<const uint8_t*>(target->received[i].data.data()) + 40), i) << i;
    EXPECT_FALSE(FrameGot(WM_INTERACTIVE_LOST));
}
