// The interactive channel against the test host on 127.0.0.1: frames, sequence numbers, send
// credit and the wait dialog, validation failures, packed groups and connection loss.
#include "net/interactive.h"
#include "net/netmessages.h"
#include "net/tcpinteractive.h"
#include "net/vxperrordlg.h"
#include "net/zplusthread.h"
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
        thread = std::make_unique<CZPlusThread>(2);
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
    // The channel's framing object, read once the channel thread is idle.
    CTCPInteractiveHelper* Helper() {
        auto* wnd = dynamic_cast<CInteractive*>(gApp.GetChannelWindow(kMarket));
        return wnd ? static_cast<CTCPInteractive*>(wnd->GetTransport())->GetHelper() : nullptr;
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
    std::unique_ptr<CZPlusThread> thread;
    std::unique_ptr<CRecordingWnd> frame;
    std::vector<std::unique_ptr<CRecordingWnd>> windows;
    HWND channel = nullptr;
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
    Request(2000, 100, 4);
    ASSERT_TRUE(WaitFrames(1));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(host.ConnectionCount(), 2);
}

TEST_F(Interactive, RequestWithoutCreditWaitsAndTheNextCreditReleasesIt) {
    StartHostWithheldCredit(2);
    CRecordingWnd* orders = Open(23);
    CRecordingWnd* later = Open(20);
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
    EXPECT_EQ(Helper()->GetCredit(), 4);
    EXPECT_EQ(gApp.m_Utility.GetSendCredit(kMarket), 5);
    // Only the first window of the credit list that exists is told: type 23 before type 20.
    int told = 0;
    for (const auto& r : orders->received)
        if (r.msg == WM_SEND_CREDIT) {
            ++told;
            EXPECT_EQ(r.wParam, static_cast<WPARAM>(kMarket));
        }
    EXPECT_EQ(told, 2);
    for (const auto& r : later->received) EXPECT_NE(r.msg, WM_SEND_CREDIT);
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
    ASSERT_TRUE(WaitFor([&] { return Helper() && Helper()->GetPendingCount() == 1; }));
    ASSERT_TRUE(host.SendCredit(5));
    ASSERT_TRUE(WaitFrames(2));
    Settle();
    EXPECT_EQ(Markers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1, 2}));
    EXPECT_FALSE(host.LastFault().size());
}

TEST_F(Interactive, CancelOfAnEarlierWaitDoesNotDropALaterFrame) {
    StartHostWithheldCredit(1);
    Request(2000, 100, 1);
    Request(2000, 100, 2);
    ASSERT_TRUE(WaitFrames(1));
    ASSERT_TRUE(WaitFor([&] { return Helper() && Helper()->GetPendingCount() == 1; }));
    const WORD earlier = Helper()->GetDialog().Showing();
    ASSERT_TRUE(host.SendCredit(1));  // the wait ends before the user's Cancel reaches the channel
    ASSERT_TRUE(WaitFrames(2));
    Request(2000, 100, 3);
    ASSERT_TRUE(WaitFor([&] { return Helper()->GetPendingCount() == 1; }));
    ASSERT_TRUE(WaitFor([] { return CVXPErrorDlg::OpenCount() == 1; }));
    ASSERT_NE(Helper()->GetDialog().Showing(), earlier);
    // The Cancel pressed in the first dialog arrives late, during the second wait.
    ASSERT_TRUE(::PostMessage(channel, WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDCANCEL, earlier)), kVxpDialogId));
    Settle();
    EXPECT_EQ(Helper()->GetPendingCount(), 1);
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
    host.SetRefuseConnections(false);
    Request(2000, 100, 2);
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
    CTCPInteractiveHelper* helper = Helper();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetPendingCount(), 0);
    EXPECT_EQ(helper->GetCredit(), 0);
    EXPECT_EQ(helper->GetValidator().SendCounter(), 0u);
    host.ClearReceived();
    host.SetCredit(10);
    Request(2000, 100, 3);
    ASSERT_TRUE(WaitFrames(1));
    EXPECT_EQ(Sequences(), (std::vector<uint32_t>{1}));
    EXPECT_EQ(Markers(), (std::vector<int>{3}));
}

TEST_F(Interactive, TooShortRequestIsRefused) {
    StartHost();
    Request(2000, 100, 1);
    ASSERT_TRUE(WaitFrames(1));
    Bytes shortMsg = Msg(2000, 40, 2);
    CUtility::SwapHeader(shortMsg.data());
    shortMsg.resize(39);
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, shortMsg.data(), 39));  // frame of 61 bytes
    ASSERT_TRUE(WaitFor([] { return HasBox("Invalid Packet Length"); }));
    Request(2000, 40, 3);  // frame of 62 bytes; the link was dropped by the failed send: reconnects
    ASSERT_TRUE(WaitFor([&] { return host.Received().size() >= 2; }));
    EXPECT_EQ(host.Received().back().Length(), 40);
}
