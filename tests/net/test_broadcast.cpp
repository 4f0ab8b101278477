// The broadcast channel: UDP datagrams from the test host on 127.0.0.1, stream-id filter, the
// sender filter of a unicast feed, reading a waiting burst in one turn (at most 64 datagrams), the
// receive buffer, the idle watchdog, and the thread window's choice of circuit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/broadcast.h"
#include "net/netmessages.h"
#include "net/udp.h"
#include "net/zplusthread.h"
#include "platform/workerthread.h"
#include "tests/net/net_fixture.h"

using namespace nettest;

namespace {

class Broadcast : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        port = testhost::FreeUdpPort();
        Configure("X25", "UDP", std::to_string(port), std::to_string(port));
        ASSERT_TRUE(host.Start({})) << host.Error();
        host.SetBroadcastDestination("127.0.0.1", port);
    }
    void TearDown() override {
        StopThread(thread.get());
        thread.reset();
        host.Stop();
        windows.clear();
        NetFixture::TearDown();
    }
    static void Configure(const std::string& primary, const std::string& secondary, const std::string& primaryPort,
                          const std::string& secondaryPort) {
        CNetEnvironment& env = GetNetEnvironment();
        env.SetSetting(0, 0, "PrimaryMarketProtocol", primary);
        env.SetSetting(0, 0, "SecondaryMarketProtocol", secondary);
        env.SetSetting(0, 0, "PrimaryMarketCallDataUDP", primaryPort);
        env.SetSetting(0, 0, "SecondaryMarketCallDataUDP", secondaryPort);
        env.SetSetting(0, 0, "SecondaryMarketAddressUDP", "127.0.0.1");
        env.SetSetting(0, 0, "LocalIPAddress", "127.0.0.1");
    }
    CRecordingWnd* Open(int type) {
        windows.push_back(std::make_unique<CRecordingWnd>());
        gApp.RegisterWindow(type, windows.back().get());
        return windows.back().get();
    }
    // Creates the broadcast window on this thread: its socket when open, else null.
    static CUDP* OpenSocket(CBroadcast& bcast) {
        bcast.CreateHidden("RAZEVURO FO Broadcast", 3);
        auto* udp = dynamic_cast<CUDP*>(bcast.GetTransport());
        return udp && udp->IsOpen() ? udp : nullptr;
    }
    static int HostData(const CRecordingWnd* w) {
        int n = 0;
        for (const auto& r : w->received) n += r.msg == WM_HOST_DATA;
        return n;
    }
    // Starts worker thread 1 and has its thread window create the broadcast window.
    CBroadcast* CreateOnThread() {
        thread = std::make_unique<CZPlusThread>(1);
        EXPECT_TRUE(thread->Start());
        EXPECT_EQ(thread->CreateBroadcastWindow(), 1);
        return dynamic_cast<CBroadcast*>(gApp.GetChannelWindow(3));
    }

    uint16_t port = 0;
    testhost::CTestHost host;
    std::unique_ptr<CZPlusThread> thread;
    std::vector<std::unique_ptr<CRecordingWnd>> windows;
};

}  // namespace

TEST_F(Broadcast, DatagramsOfAnAcceptedStreamAreRoutedOthersIgnored) {
    CRecordingWnd* frame = Open(kWtMainFrame);
    CRecordingWnd* ticker = Open(58);
    ASSERT_NE(CreateOnThread(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return !frame->received.empty(); }));
    EXPECT_EQ(frame->received[0].msg, WM_CHANNEL_READY);
    EXPECT_EQ(frame->received[0].wParam, 1u);

    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(5, {Msg(7202, 60, 5)}, true)));
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 8), Msg(7202, 44, 9)}, true)));
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 52, 10)}, false)));
    ASSERT_TRUE(WaitFor([&] { return HostData(ticker) >= 3; }));
    Settle();
    ASSERT_EQ(HostData(ticker), 3);
    for (int i = 0; i < 3; ++i) {
        const auto& copy = ticker->received[static_cast<size_t>(i)];
        EXPECT_EQ(static_cast<uint8_t>(copy.data[40]), 8 + i);
        // Expanded and stored packets alike: header in host order, the circuit's position written.
        EXPECT_EQ(HostField16(reinterpret_cast<const uint8_t*>(copy.data.data()), 10), 7202);
        int32_t position = 0;
        std::memcpy(&position, copy.data.data() + 14, sizeof position);
        EXPECT_EQ(position, 1);
    }
    EXPECT_EQ(LOWORD(ticker->received[0].wParam), 0x0301);  // position 1 + 2, market of stream 8
}

TEST_F(Broadcast, UnicastFeedTakesDatagramsOfTheConfiguredSenderOnly) {
    // Another sender on the loopback network, at 127.0.0.2.
    const int stranger = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(stranger, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000002);
    ASSERT_EQ(::bind(stranger, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto strangerSends = [&](uint8_t marker) {
        const Bytes d = testhost::BuildDatagram(8, {Msg(7202, 60, marker)}, true);
        return ::sendto(stranger, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(d.size());
    };
    CRecordingWnd* ticker = Open(58);
    uint8_t ids[] = {1, 8};
    struct Case {
        const char* address;  // "SecondaryMarketAddressUDP"
        std::vector<int> markers;
        int dropped;
    };
    for (const Case& c : {Case{"127.0.0.1", {7}, 2}, Case{"0.0.0.0", {5, 6, 7}, 0}}) {
        SCOPED_TRACE(c.address);
        GetNetEnvironment().SetSetting(0, 0, "SecondaryMarketAddressUDP", c.address);
        GetNetEnvironment().ClearLoggedLines();
        ticker->received.clear();
        CBroadcast bcast(1, ids);
        CUDP* udp = OpenSocket(bcast);
        ASSERT_NE(udp, nullptr);
        // Bound to the local address, and to no multicast group it did not join itself.
        sockaddr_in bound{};
        socklen_t len = sizeof bound;
        ASSERT_EQ(::getsockname(udp->GetSocket(), reinterpret_cast<sockaddr*>(&bound), &len), 0);
        EXPECT_EQ(ntohl(bound.sin_addr.s_addr), INADDR_LOOPBACK);
        EXPECT_EQ(ntohs(bound.sin_port), port);
        int all = -1;
        len = sizeof all;
        ASSERT_EQ(::getsockopt(udp->GetSocket(), IPPROTO_IP, IP_MULTICAST_ALL, &all, &len), 0);
        EXPECT_EQ(all, 0);

        ASSERT_TRUE(strangerSends(5));
        ASSERT_TRUE(strangerSends(6));
        ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 7)}, true)));
        udp->Receive();
        EXPECT_EQ(udp->LastReadCount(), 3);
        EXPECT_EQ(udp->ForeignDropCount(), c.dropped);
        platform::PumpMessages();
        std::vector<int> markers;
        for (const auto& r : ticker->received)
            if (r.msg == WM_HOST_DATA) markers.push_back(static_cast<uint8_t>(r.data[40]));
        EXPECT_EQ(markers, c.markers);
        // A stranger is logged once per opening, not once per datagram.
        const auto lines = GetNetEnvironment().LoggedLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "Broadcast datagram from 127.0.0.2 dropped: the configured source is 127.0.0.1"),
                  c.dropped > 0 ? 1 : 0);
    }
    ::close(stranger);
}

TEST_F(Broadcast, EmptyDatagramDoesNotStopTheFeed) {
    CRecordingWnd* ticker = Open(58);
    ASSERT_NE(CreateOnThread(), nullptr);
    // A datagram of no bytes ends one read turn; what comes after it is still read.
    ASSERT_TRUE(host.SendDatagram({}));
    Settle();
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 7)}, true)));
    ASSERT_TRUE(WaitFor([&] { return HostData(ticker) >= 1; }));
    EXPECT_EQ(static_cast<uint8_t>(ticker->received[0].data[40]), 7);
}

// The channel's thread had no room for the socket's notice once (its queue at the post limit): the
// feed is still read, then and afterwards.
TEST_F(Broadcast, AFeedIsStillReadAfterItsThreadsQueueWasFull) {
    CRecordingWnd* ticker = Open(58);
    CBroadcast* bcast = CreateOnThread();
    ASSERT_NE(bcast, nullptr);
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 1)}, true)));
    ASSERT_TRUE(WaitFor([&] { return HostData(ticker) >= 1; }));
    const int routed = bcast->GetRoutedCount();
    const size_t limit = platform::PostLimit();
    platform::SetPostLimit(0);
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 2)}, true)));
    const bool readWhileFull = WaitFor([&] { return bcast->GetRoutedCount() > routed; }, 3000);
    platform::SetPostLimit(limit);
    EXPECT_TRUE(readWhileFull);
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 3)}, true)));
    ASSERT_TRUE(WaitFor([&] { return !ticker->received.empty() && ticker->received.back().data[40] == 3; }));
}

// A busy market's bursts wait in the receive buffer while the channel is behind: the socket gets
// what the terminal asks, or the most the system allows, and never less than a socket has anyway.
TEST_F(Broadcast, SocketReceiveBufferHoldsBursts) {
    uint8_t ids[] = {2, 4, 8};
    CBroadcast bcast(1, ids);
    CUDP* udp = OpenSocket(bcast);
    ASSERT_NE(udp, nullptr);
    const auto bufferOf = [](int fd) {
        int size = 0;
        socklen_t length = sizeof size;
        return ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, &length) == 0 ? size : -1;
    };
    const int plain = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(plain, 0);
    const int byDefault = bufferOf(plain);
    int most = 0;
    {
        int ask = kBroadcastReceiveBuffer;  // what the system allows an unprivileged socket
        if (::setsockopt(plain, SOL_SOCKET, SO_RCVBUF, &ask, sizeof ask) == 0) most = bufferOf(plain);
    }
    ::close(plain);
    const int got = bufferOf(udp->GetSocket());
    EXPECT_GE(got, byDefault);
    EXPECT_GE(got, most);
    // Asking again changes nothing.
    AskBroadcastReceiveBuffer(udp->GetSocket());
    EXPECT_EQ(bufferOf(udp->GetSocket()), got);
}

TEST_F(Broadcast, DatagramsBeyondOneTurnAreReadInTheNext) {
    CRecordingWnd* ticker = Open(58);
    uint8_t ids[] = {2, 4, 8};
    CBroadcast bcast(1, ids);
    CUDP* udp = OpenSocket(bcast);
    ASSERT_NE(udp, nullptr);
    const int waiting = kDatagramsPerNotification + 2;
    for (int i = 0; i < waiting; ++i)
        ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, static_cast<uint8_t>(i))}, false)));
    udp->Receive();
    EXPECT_EQ(udp->LastReadCount(), kDatagramsPerNotification);
    MSG more{};
    ASSERT_TRUE(PeekMessage(&more, bcast.GetSafeHwnd(), WM_BROADCAST_DATA, WM_BROADCAST_DATA, PM_NOREMOVE));
    EXPECT_EQ(more.wParam, 0u);
    EXPECT_EQ(more.lParam, 1);
    udp->Receive();
    EXPECT_EQ(udp->LastReadCount(), 2);
    platform::PumpMessages();
    ASSERT_EQ(HostData(ticker), waiting);
    for (int i = 0; i < waiting; ++i)
        EXPECT_EQ(static_cast<uint8_t>(ticker->received[static_cast<size_t>(i)].data[40]), i);
}

// A busy market's burst of 64 datagrams of nearly 1 KiB arrives while the channel's thread is
// busy: the socket keeps all of them for the next notices.
TEST_F(Broadcast, ABurstOfSixtyFourFullDatagramsWaitsWhole) {
    CRecordingWnd* ticker = Open(58);
    uint8_t ids[] = {2, 4, 8};
    CBroadcast bcast(1, ids);
    CUDP* udp = OpenSocket(bcast);
    ASSERT_NE(udp, nullptr);
    constexpr int kBurst = 64;
    for (int i = 0; i < kBurst; ++i) {
        const auto marker = static_cast<uint8_t>(i);
        const Bytes d = testhost::BuildDatagram(
            8, {Msg(7202, 220, marker), Msg(7202, 220, marker), Msg(7202, 220, marker), Msg(7202, 220, marker)},
            false);
        ASSERT_GT(d.size(), 900u);
        ASSERT_TRUE(host.SendDatagram(d));
    }
    int read = 0;
    for (int turn = 0; turn < 3; ++turn) {
        udp->Receive();
        read += udp->LastReadCount();
    }
    EXPECT_EQ(read, kBurst);
    platform::PumpMessages();
    ASSERT_EQ(HostData(ticker), 4 * kBurst);
    for (int i = 0; i < 4 * kBurst; ++i)
        EXPECT_EQ(static_cast<uint8_t>(ticker->received[static_cast<size_t>(i)].data[40]), i / 4);
}

namespace {

// A routed window on a thread of its own, as a displaying window would be: records the marker
// byte of each message.
class CMarkerThread : public platform::CWorkerThread {
public:
    explicit CMarkerThread(int type) : CWorkerThread(5), m_type(type) {}
    ~CMarkerThread() override { Stop(); }
    std::vector<int> Markers() {
        std::lock_guard guard(m_wnd.lock);
        return m_wnd.markers;
    }
    HWND Window() const { return m_wnd.GetSafeHwnd(); }

protected:
    bool InitInstance() override {
        m_wnd.CreateHidden("marker reader");
        gApp.RegisterWindow(m_type, &m_wnd);
        return true;
    }
    void ExitInstance() override {
        gApp.UnregisterWindow(m_type, &m_wnd);
        m_wnd.DestroyWindow();
    }

private:
    struct Wnd : CWnd {
        LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg != WM_HOST_DATA) return CWnd::WindowProc(msg, wParam, lParam);
            const void* data = nullptr;
            if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data) {
                std::lock_guard guard(lock);
                markers.push_back(static_cast<const uint8_t*>(data)[40]);
            }
            gApp.m_Utility.ReleaseMessage(lParam, 1);
            return 0;
        }
        std::mutex lock;
        std::vector<int> markers;
    };
    int m_type;
    Wnd m_wnd;
};

}  // namespace

// A burst of datagrams waiting on the socket, faulty ones among them: one notice reads them all,
// routes what is sound in order, and the routed window's thread is woken once for the burst.
TEST_F(Broadcast, ABurstWaitingIsReadByOneNoticeWithItsFaultyDatagramsDroppedAndOneWake) {
    CMarkerThread reader(58);
    ASSERT_TRUE(reader.Start());
    uint8_t ids[] = {1, 8};
    CBroadcast bcast(1, ids);
    CUDP* udp = OpenSocket(bcast);
    ASSERT_NE(udp, nullptr);

    const auto good = [](uint8_t marker) { return testhost::BuildDatagram(8, {Msg(7202, 60, marker)}, true); };
    Bytes cut = testhost::BuildDatagram(8, {Msg(7202, 60, 100), Msg(7202, 60, 101)}, true);
    cut.resize(cut.size() - 5);  // the second packet runs past the end: only the first is routed
    Bytes garbled = testhost::BuildDatagram(8, {Msg(7202, 60, 102), Msg(7202, 60, 103)}, true);
    for (size_t i = 6; i < 14; ++i) garbled[i] = 0xFF;  // the first packet fails to expand
    Bytes tooLong = good(104);
    tooLong.resize(kMaxDatagramLength + 1, 0);
    struct Case {
        Bytes datagram;
        std::vector<int> routed;
    };
    const std::vector<Case> cases = {
        {good(1), {1}},
        {cut, {100}},
        {good(2), {2}},
        {testhost::BuildDatagram(5, {Msg(7202, 60, 105)}, true), {}},  // another stream
        {garbled, {103}},
        {Bytes{8, 0, 0, 1}, {}},  // a header announcing a packet it does not carry
        {tooLong, {}},            // dropped; what was read with it is still taken
        {good(3), {3}},
        {good(4), {4}},
    };
    std::vector<int> expected;
    for (const Case& c : cases) expected.insert(expected.end(), c.routed.begin(), c.routed.end());

    // The reader's loop is idle and watched before the burst.
    ASSERT_TRUE(::PostMessage(reader.Window(), WM_NULL, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return platform::PostQueueDepth(reader.Window()) == 0; }));
    Settle();
    const uint64_t wakes = platform::WakeEventCount(reader.ThreadId());
    for (const Case& c : cases) ASSERT_TRUE(host.SendDatagram(c.datagram));
    ::SendMessage(bcast.GetSafeHwnd(), WM_BROADCAST_DATA, 0, FD_READ);
    EXPECT_EQ(udp->LastReadCount(), static_cast<int>(cases.size()) - 1);  // all but the one too long
    ASSERT_TRUE(WaitFor([&] { return reader.Markers().size() >= expected.size(); }));
    Settle();
    EXPECT_EQ(reader.Markers(), expected);
    EXPECT_EQ(platform::WakeEventCount(reader.ThreadId()) - wakes, 1u);
    // Nothing was left for a second turn.
    MSG more{};
    EXPECT_FALSE(PeekMessage(&more, bcast.GetSafeHwnd(), WM_BROADCAST_DATA, WM_BROADCAST_DATA, PM_NOREMOVE));
}

TEST_F(Broadcast, SilentConferenceIsReported) {
    CRecordingWnd* server = Open(kWtMessageServer);
    uint8_t ids[] = {1, 8};
    CBroadcast bcast(1, ids);
    bcast.CreateHidden("RAZEVURO FO Broadcast", 3);
    ASSERT_NE(bcast.GetTransport(), nullptr);
    bcast.OnTimer(bcast.IdleTimerId());
    platform::PumpMessages();
    ASSERT_EQ(server->received.size(), 1u);
    EXPECT_EQ(server->received[0].msg, WM_MESSAGE_TEXT);
    EXPECT_EQ(LOWORD(server->received[0].wParam), 0x101);
    // Something received since the last check keeps it silent.
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 60)}, true)));
    ASSERT_TRUE(WaitFor([&] { return bcast.GetTransport()->m_bUnpackedData.load() != 0; }));
    bcast.OnTimer(bcast.IdleTimerId());
    platform::PumpMessages();
    EXPECT_EQ(server->received.size(), 1u);
    EXPECT_EQ(bcast.GetTransport()->m_bUnpackedData.load(), 0);
}

TEST_F(Broadcast, LostCircuitIsReopenedByItsTimer) {
    uint8_t ids[] = {1, 8};
    CBroadcast bcast(1, ids);
    bcast.CreateHidden("RAZEVURO FO Broadcast", 3);
    ASSERT_TRUE(bcast.IsTransportOpen());
    bcast.SendMessage(WM_CONNECTION_LOST, 0, 0);
    EXPECT_FALSE(bcast.IsTransportOpen());
    bcast.OnTimer(bcast.ReopenTimerId());
    EXPECT_TRUE(bcast.IsTransportOpen());
    bcast.SendMessage(WM_SIGN_OFF_RESET, 0, 0);
    EXPECT_FALSE(bcast.IsTransportOpen());
}

TEST_F(Broadcast, SignOffStopsTheCircuitsTimersAndTheNextLogonReopensIt) {
    uint8_t ids[] = {1, 8};
    CRecordingWnd* ticker = Open(58);
    CBroadcast bcast(1, ids);
    bcast.CreateHidden("RAZEVURO FO Broadcast", 3);
    ASSERT_TRUE(bcast.IsTransportOpen());
    // A loss just before the sign-off leaves the reopen timer running as well.
    bcast.SendMessage(WM_CONNECTION_LOST, 1, 0);
    bcast.SendMessage(WM_SIGN_OFF_RESET);
    EXPECT_FALSE(bcast.IsTransportOpen());
    EXPECT_FALSE(bcast.KillTimer(bcast.IdleTimerId()));  // false: it was not running
    EXPECT_FALSE(bcast.KillTimer(bcast.ReopenTimerId()));
    bcast.SendMessage(WM_CONNECTION_LOST, 0, 0);  // a late loss notice does not reopen it either
    EXPECT_FALSE(bcast.KillTimer(bcast.ReopenTimerId()));

    bcast.SendMessage(WM_LOGON_COMPLETE);
    ASSERT_TRUE(bcast.IsTransportOpen());
    EXPECT_EQ(GetNetEnvironment().GetBroadcastDown(), 0);
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 60)}, true)));
    EXPECT_TRUE(WaitFor([&] { return HostData(ticker) == 1; }));
    EXPECT_TRUE(bcast.KillTimer(bcast.IdleTimerId()));  // watched again
    // A second logon (the other market) leaves the open circuit as it is.
    const int socket = static_cast<CUDP*>(bcast.GetTransport())->GetSocket();
    bcast.SendMessage(WM_LOGON_COMPLETE);
    EXPECT_EQ(static_cast<CUDP*>(bcast.GetTransport())->GetSocket(), socket);
}

TEST_F(Broadcast, MissingCircuitIsRecordedAtLogon) {
    GetNetEnvironment().SetSetting(0, 0, "SecondaryMarketProtocol", "X21");  // neither X25 nor UDP
    CBroadcast bcast(1, nullptr);
    bcast.CreateHidden("RAZEVURO FO Broadcast", 3);
    EXPECT_EQ(bcast.GetTransport(), nullptr);
    bcast.SendMessage(WM_LOGON_COMPLETE);
    EXPECT_EQ(GetNetEnvironment().GetBroadcastDown(), 2);
    bcast.SendMessage(WM_LOGON_COMPLETE);
    EXPECT_EQ(GetNetEnvironment().GetBroadcastDown(), 3);
}

TEST_F(Broadcast, ThreadWindowChoosesTheCircuitAndItsStreamIds) {
    struct Case {
        const char* primary;
        const char* secondary;
        bool samePort;
        bool window;
        std::vector<int> ids;  // of the UDP transport, empty when there is none
    };
    const Case cases[] = {
        {"X25", "X25", true, true, {}},
        {"UDP", "UDP", false, true, {8}},
        {"UDP", "UDP", true, true, {4, 8}},  // one port for both: one window for both streams
        {"X25", "UDP", true, true, {8}},
        {"UDP", "X25", true, true, {}},
        {"", "", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.primary) + "/" + c.secondary + (c.samePort ? " same port" : " two ports"));
        Configure(c.primary, c.secondary, std::to_string(c.samePort ? port : port + 1), std::to_string(port));
        CBroadcast* bcast = CreateOnThread();
        EXPECT_EQ(bcast != nullptr, c.window);
        auto* udp = bcast ? dynamic_cast<CUDP*>(bcast->GetTransport()) : nullptr;
        EXPECT_EQ(udp ? udp->GetStreamIds() : std::vector<int>{}, c.ids);
        EXPECT_EQ(gApp.m_nBroadcastStream[0], 4);
        EXPECT_EQ(gApp.m_nBroadcastStream[1], 8);
        StopThread(thread.get());
        thread.reset();
        EXPECT_EQ(gApp.GetChannelWindow(3), nullptr);
    }
}
