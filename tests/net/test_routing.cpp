// Routing of host messages by transaction code, and the re-route queue.
#include "net/broadcast.h"
#include "net/interactive.h"
#include "net/netmessages.h"
#include "net/udp.h"
#include "platform/globalmem.h"
#include "tests/net/net_fixture.h"

using namespace nettest;

namespace {

// Host-order copy of a message, as a transport hands it to its window.
Bytes HostOrder(int16_t code, int16_t length, uint8_t marker = 0) {
    Bytes m = Msg(code, length, marker);
    CUtility::SwapHeader(m.data());
    return m;
}

class Routing : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        channel = std::make_unique<CInteractive>(1);
        channel->CreateHidden("RAZEVURO FO Interactive", 1);
    }
    void TearDown() override {
        channel.reset();
        windows.clear();
        NetFixture::TearDown();
    }
    CRecordingWnd* Open(int type) {
        windows.push_back(std::make_unique<CRecordingWnd>());
        EXPECT_GE(gApp.RegisterWindow(type, windows.back().get()), 0) << "type " << type;
        return windows.back().get();
    }
    void Route(int16_t code, int16_t length = 60, uint8_t marker = 0) {
        Bytes m = HostOrder(code, length, marker);
        channel->RouteReceivedMessage(m.data(), length, -1);
    }
    static int HostData(const CRecordingWnd* w) {
        int n = 0;
        for (const auto& r : w->received) n += r.msg == WM_HOST_DATA;
        return n;
    }
    static std::vector<int16_t> Codes(const CRecordingWnd* w) {
        std::vector<int16_t> codes;
        for (const auto& r : w->received)
            if (r.msg == WM_HOST_DATA) codes.push_back(HostField16(reinterpret_cast<const uint8_t*>(r.data.data()), 10));
        return codes;
    }

    std::unique_ptr<CInteractive> channel;
    std::vector<std::unique_ptr<CRecordingWnd>> windows;
};

}  // namespace

TEST_F(Routing, MessageReachesEveryOpenWindowOfEachRoutedTypeAndNoOther) {
    CRecordingWnd* mbp1 = Open(5);
    CRecordingWnd* mbp2 = Open(5);
    CRecordingWnd* mbo = Open(12);
    CRecordingWnd* inq = Open(16);
    CRecordingWnd* handler = Open(24);
    CRecordingWnd* ticker = Open(3);
    CRecordingWnd* index = Open(6);
    Route(7200, 80, 42);
    platform::PumpMessages();
    for (CRecordingWnd* w : {mbp1, mbp2, mbo, inq, handler}) {
        ASSERT_EQ(HostData(w), 1);
        const RecordedMsg& r = w->received[0];
        EXPECT_EQ(LOWORD(r.wParam), 0x0101);  // market 1 in both bytes
        EXPECT_EQ(HIWORD(r.wParam), 80);
        EXPECT_EQ(static_cast<uint8_t>(r.data[40]), 42);
        EXPECT_EQ(HostField16(reinterpret_cast<const uint8_t*>(r.data.data()), 10), 7200);
    }
    EXPECT_EQ(HostData(ticker), 0);
    EXPECT_EQ(HostData(index), 0);
    EXPECT_EQ(channel->GetRoutedCount(), 1);
}

TEST_F(Routing, CodesInSeveralGroupsAndCodesInNone) {
    CRecordingWnd* t9 = Open(9);
    CRecordingWnd* t17 = Open(17);
    CRecordingWnd* t44 = Open(44);
    CRecordingWnd* t0 = Open(0);
    CRecordingWnd* t30 = Open(30);
    Route(1001);  // types 9 and 17 in group 0, 44 in group 1
    Route(1234);  // no group
    Route(1121);  // a disabled rule for type 0, an enabled one for type 30
    platform::PumpMessages();
    EXPECT_EQ(HostData(t9), 1);
    EXPECT_EQ(HostData(t17), 1);
    EXPECT_EQ(HostData(t44), 1);
    EXPECT_EQ(HostData(t0), 0);
    EXPECT_EQ(HostData(t30), 1);
}

TEST_F(Routing, AnswersBeforeTheSessionIsActiveWaitAndGoFirst) {
    CRecordingWnd* server = Open(27);
    Route(2007, 60, 1);  // an order answer (routed to the message server only): queued while the market's session is not active
    platform::PumpMessages();
    EXPECT_EQ(HostData(server), 0);
    EXPECT_EQ(channel->GetQueueCount(), 1);
    GetNetEnvironment().SetSessionActive(1, true);
    Route(6585, 60, 2);  // the first routed message drains the queue before it is routed itself
    platform::PumpMessages();
    EXPECT_EQ(Codes(server), (std::vector<int16_t>{2007, 6585}));
    EXPECT_EQ(channel->GetQueueCount(), 0);
    EXPECT_TRUE(channel->IsQueueBypassed());
    Route(2007, 60, 3);  // once bypassed, queued codes go straight through
    platform::PumpMessages();
    EXPECT_EQ(HostData(server), 3);
}

TEST_F(Routing, LongQueueDrainsThirtyPerTurn) {
    CRecordingWnd* server = Open(27);
    for (int i = 0; i < 31; ++i) Route(2007, 60, static_cast<uint8_t>(i));
    EXPECT_EQ(channel->GetQueueCount(), 31);
    GetNetEnvironment().SetSessionActive(1, true);
    Route(6585);
    EXPECT_EQ(channel->GetQueueCount(), 1);
    EXPECT_FALSE(channel->IsQueueBypassed());
    MSG pending{};
    EXPECT_TRUE(PeekMessage(&pending, channel->GetSafeHwnd(), WM_DRAIN_REROUTE_QUEUE, WM_DRAIN_REROUTE_QUEUE, PM_NOREMOVE));
    platform::PumpMessages();
    EXPECT_EQ(channel->GetQueueCount(), 0);
    EXPECT_TRUE(channel->IsQueueBypassed());
    EXPECT_FALSE(channel->IsDrainPending());
    EXPECT_EQ(HostData(server), 32);
    // The queued answers keep their order among themselves.
    std::vector<int> markers;
    for (const auto& r : server->received)
        if (HostField16(reinterpret_cast<const uint8_t*>(r.data.data()), 10) == 2007) markers.push_back(static_cast<uint8_t>(r.data[40]));
    ASSERT_EQ(markers.size(), 31u);
    for (int i = 0; i < 31; ++i) EXPECT_EQ(markers[static_cast<size_t>(i)], i);
}

TEST_F(Routing, SignOffEmptiesTheQueueAndQueuingStartsAgain) {
    Open(27);
    Route(2007);
    Route(2008);
    const size_t blocks = platform::GlobalBlockCount();
    EXPECT_EQ(channel->GetQueueCount(), 2);
    channel->SendMessage(WM_SIGN_OFF_RESET);
    EXPECT_EQ(channel->GetQueueCount(), 0);
    EXPECT_EQ(platform::GlobalBlockCount(), blocks - 2);
    EXPECT_TRUE(channel->IsDrainPending());
    EXPECT_FALSE(channel->IsQueueBypassed());
    Route(2007);
    EXPECT_EQ(channel->GetQueueCount(), 1);
}

TEST_F(Routing, DrainStepPostedBeforeASignOffLeavesTheNextSessionQueuing) {
    CRecordingWnd* server = Open(27);
    for (int i = 0; i < 31; ++i) Route(2007);
    GetNetEnvironment().SetSessionActive(1, true);
    Route(6585);  // drains 30 and posts the next step
    ASSERT_EQ(channel->GetQueueCount(), 1);
    channel->SendMessage(WM_SIGN_OFF_RESET);  // answered before the posted step
    GetNetEnvironment().SetSessionActive(1, false);
    platform::PumpMessages();
    EXPECT_FALSE(channel->IsQueueBypassed());
    EXPECT_TRUE(channel->IsDrainPending());
    // The next session's early answer waits for its session.
    server->received.clear();
    Route(2007);
    platform::PumpMessages();
    EXPECT_EQ(channel->GetQueueCount(), 1);
    EXPECT_EQ(HostData(server), 0);
}

TEST_F(Routing, CodeOfTwoGroupsIsQueuedOncePerGroup) {
    CRecordingWnd* server = Open(27);
    CRecordingWnd* trades = Open(65);
    Route(2073);  // types 26 and 27 in group 0, 65 and 78 in group 2
    EXPECT_EQ(channel->GetQueueCount(), 2);
    GetNetEnvironment().SetSessionActive(1, true);
    Route(6585);
    platform::PumpMessages();
    EXPECT_EQ(HostData(server), 2);
    EXPECT_EQ(HostData(trades), 1);
}

TEST_F(Routing, QueuedMessageLongerThanACellIsKeptWhole) {
    CRecordingWnd* server = Open(27);
    Bytes m = HostOrder(2073, 700);
    m[699] = 0x77;
    channel->RouteReceivedMessage(m.data(), 700, -1);
    GetNetEnvironment().SetSessionActive(1, true);
    Route(6585);
    platform::PumpMessages();
    ASSERT_GE(server->received.size(), 1u);
    ASSERT_EQ(server->received[0].data.size(), 700u);
    EXPECT_EQ(static_cast<uint8_t>(server->received[0].data[699]), 0x77);
}

TEST_F(Routing, CopyLongerThanAMessageBlockIsLoggedNotDroppedUnseen) {
    CRecordingWnd* mbp = Open(5);
    Route(7200, 1024, 1);  // the largest block holds it
    Route(7200, 1025, 2);
    Route(2073, 1500, 3);  // a code that would wait in the re-route queue
    platform::PumpMessages();
    ASSERT_EQ(HostData(mbp), 1);
    EXPECT_EQ(mbp->received[0].data.size(), 1024u);
    EXPECT_EQ(static_cast<uint8_t>(mbp->received[0].data[40]), 1);
    EXPECT_EQ(channel->GetQueueCount(), 0);
    EXPECT_EQ(channel->GetRoutedCount(), 1);
    EXPECT_EQ(GetNetEnvironment().LoggedLines(),
              (std::vector<std::string>{"Message 7200 of 1025 bytes is longer than a message block (1024): not routed",
                                        "Message 2073 of 1500 bytes is longer than a message block (1024): not routed"}));
}

TEST_F(Routing, BroadcastCopiesCarryPositionAndMarketOfTheStream) {
    gApp.m_Utility.SetBroadcastStreamIds(4, 8);
    CBroadcast bcast(1, nullptr);
    bcast.CreateHidden("RAZEVURO FO Broadcast", 3);
    CRecordingWnd* ticker = Open(58);
    struct Case {
        int stream;
        WORD lowWord;
    };
    for (const Case c : {Case{8, 0x0301}, Case{4, 0x0300}, Case{5, 0x03FF}, Case{0, 0x0301}, Case{-1, 0x0301}}) {
        ticker->received.clear();
        Bytes m = HostOrder(7202, 50);
        bcast.RouteReceivedMessage(m.data(), 500, c.stream);
        platform::PumpMessages();
        ASSERT_EQ(HostData(ticker), 1) << c.stream;
        EXPECT_EQ(LOWORD(ticker->received[0].wParam), c.lowWord) << c.stream;
        EXPECT_EQ(HIWORD(ticker->received[0].wParam), 50);  // the message's own length
        int32_t position = 0;
        std::memcpy(&position, ticker->received[0].data.data() + 14, 4);
        EXPECT_EQ(position, 1);
    }
    gApp.m_bBroadcastHold = 1;  // broadcasts are dropped while the user's windows are built
    ticker->received.clear();
    Bytes m = HostOrder(7202, 50);
    bcast.RouteReceivedMessage(m.data(), 50, 8);
    platform::PumpMessages();
    EXPECT_EQ(HostData(ticker), 0);
}

// The broadcast channel keeps the windows each code goes to; a window opened or closed between two
// messages is seen at the next one.
TEST_F(Routing, ABroadcastGoesToTheWindowsOpenWhenItIsRouted) {
    CBroadcast bcast(1, nullptr);
    bcast.CreateHidden("RAZEVURO FO Broadcast", 3);
    const auto route = [&](int16_t code) {
        Bytes m = HostOrder(code, 50);
        bcast.RouteReceivedMessage(m.data(), 50, -1);
        platform::PumpMessages();
    };
    CRecordingWnd* first = Open(58);
    route(7202);
    CRecordingWnd* second = Open(14);
    route(7202);
    route(7202);
    ASSERT_TRUE(gApp.UnregisterWindow(58, first));
    route(7202);
    EXPECT_EQ(HostData(first), 3);
    EXPECT_EQ(HostData(second), 3);

    // 7200 goes to types 5, 12, 16, 24 and 74: as many windows of each as it may have.
    std::vector<CRecordingWnd*> many;
    for (int type : {5, 12, 16, 24, 74})
        for (int i = 0; i < gApp.GetSlotCount(type); ++i) many.push_back(Open(type));
    ASSERT_GT(many.size(), 5u);
    route(7200);
    route(7200);
    for (CRecordingWnd* w : many) EXPECT_EQ(HostData(w), 2);
    ASSERT_TRUE(gApp.UnregisterWindow(74, many.back()));
    route(7200);
    for (size_t i = 0; i + 1 < many.size(); ++i) EXPECT_EQ(HostData(many[i]), 3) << i;
    EXPECT_EQ(HostData(many.back()), 2);
    EXPECT_EQ(HostData(second), 3);
}

// The broadcast channel asks whether broadcasts are suspended and whether the market's session is
// ready once per datagram: a change between two datagrams of one notice holds from the next one.
TEST_F(Routing, AChangeBetweenTwoDatagramsOfOneNoticeHoldsFromTheNextDatagram) {
    CBroadcast bcast(1, nullptr);
    bcast.CreateHidden("RAZEVURO FO Broadcast", 3);
    uint8_t ids[] = {1, 8};
    CUDP transport(&bcast, "127.0.0.1", "0", ids, "");
    CRecordingWnd* ticker = Open(58);
    CRecordingWnd* server = Open(27);
    const auto unpack = [&](std::vector<Bytes> msgs) {
        Bytes d = testhost::BuildDatagram(8, msgs, true);
        return transport.UnpackBroadcastDatagram(d.data(), static_cast<int>(d.size()), 8);
    };
    const auto markers = [](const CRecordingWnd* w) {
        std::vector<std::pair<int16_t, int>> seen;
        for (const auto& r : w->received)
            if (r.msg == WM_HOST_DATA)
                seen.emplace_back(HostField16(reinterpret_cast<const uint8_t*>(r.data.data()), 10),
                                  static_cast<uint8_t>(r.data[40]));
        return seen;
    };
    {
        platform::PostBatch notice;  // as one notice's burst is read
        EXPECT_EQ(unpack({Msg(7202, 60, 1), Msg(2007, 60, 2)}), 2);  // the answer waits for the session
        gApp.m_bBroadcastHold = 1;
        EXPECT_EQ(unpack({Msg(7202, 60, 3), Msg(2007, 60, 4)}), 2);  // dropped
        gApp.m_bBroadcastHold = 0;
        GetNetEnvironment().SetSessionActive(1, true);
        EXPECT_EQ(unpack({Msg(7202, 60, 5), Msg(2007, 60, 6)}), 2);  // the waiting answer goes first
        gApp.m_bBroadcastHold = 1;
        EXPECT_EQ(unpack({Msg(7202, 60, 7)}), 1);
        gApp.m_bBroadcastHold = 0;
    }
    platform::PumpMessages();
    using Seen = std::vector<std::pair<int16_t, int>>;
    EXPECT_EQ(markers(ticker), (Seen{{7202, 1}, {7202, 5}}));
    EXPECT_EQ(markers(server), (Seen{{2007, 2}, {2007, 6}}));
    EXPECT_TRUE(bcast.IsQueueBypassed());
    EXPECT_EQ(bcast.GetRoutedCount(), 4);
}
