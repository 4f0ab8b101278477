// Both channels over X.25 circuits against the test host's XOT port on 127.0.0.1: requests,
// answers, packed groups and datagrams in packet sequences, the reactions to cleared, reset and
// broken circuits, the completion table on a scripted card, and the card library's own refusals
// and its answers to hostile streams.
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <utility>

#include "net/broadcast.h"
#include "net/tcpvalidator.h"
#include "net/interactive.h"
#include "net/netmessages.h"
#include "net/x25broadcast.h"
#include "net/x25interactive.h"
#include "net/zplusthread.h"
#include "platform/x25card.h"
#include "platform/x25packet.h"
#include "tests/net/net_fixture.h"

using namespace nettest;
using testhost::XotAnswer;
using testhost::XotCircuit;

namespace {

constexpr int kX25Market = 1;
constexpr const char* kLossText = "CO: Network error - Interactive connection lost";

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A message whose body does not compress, so that a packed group of it stays long.
Bytes Noisy(int16_t code, int length, uint8_t marker) {
    Bytes m = Msg(code, static_cast<int16_t>(length), marker);
    uint32_t x = 0x2545F491u + marker;
    for (size_t i = 41; i < m.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        m[i] = static_cast<uint8_t>(x >> 24);
    }
    return m;
}

// The card library with one allocation refused on demand: the next one of the size armed.
std::atomic<int> gRefuseAllocOf{-1};

const X25CardApi& FlakyCard() {
    static const X25CardApi card = [] {
        X25CardApi c = X25Library();
        c.allocBuffer = [](int size) -> uint8_t* {
            int armed = size;
            if (gRefuseAllocOf.compare_exchange_strong(armed, -1)) return nullptr;
            return X25AllocBuffer(size);
        };
        return c;
    }();
    return card;
}

// The interactive transport on that card. A function given to BeforeNextEvent runs on the
// channel's thread as the next completion notice is taken, before its completions are handled:
// what it posts to the channel queues ahead of what the handling posts, as a request made on
// another thread meanwhile does.
class CProbedX25Interactive : public CX25Interactive {
public:
    using CX25Interactive::CX25Interactive;
    static void BeforeNextEvent(std::function<void()> fn) {
        s_fn = std::move(fn);
        s_armed = true;
    }
    static void Disarm() {
        s_armed = false;
        s_fn = nullptr;
    }
    void OnEvent(WPARAM wParam, LPARAM lParam) override {
        if (s_armed.exchange(false)) s_fn();
        CX25Interactive::OnEvent(wParam, lParam);
    }

private:
    static inline std::function<void()> s_fn;
    static inline std::atomic<bool> s_armed{false};
};

CNetworkProtocol* MakeProbedInteractive(CNetworkWindow* owner, int market) {
    CNetEnvironment& env = GetNetEnvironment();
    auto* t = new CProbedX25Interactive(owner, env.GetSetting(market, 0, "InteractiveAddress"),
                                        env.GetSetting(market, 0, "LocalAddress"),
                                        env.GetSetting(market, 0, "InteractiveCallData"),
                                        env.GetSetting(market, 0, "EiconServerName"));
    t->UseCard(FlakyCard());
    return t;
}

// The broadcast transport with a test's function run on its window's thread right after the
// next completion notice is handled.
class CProbedX25Broadcast : public CX25Broadcast {
public:
    using CX25Broadcast::CX25Broadcast;
    void OnEvent(WPARAM wParam, LPARAM lParam) override {
        CX25Broadcast::OnEvent(wParam, lParam);
        if (auto fn = std::exchange(afterEvent, nullptr)) fn();
    }
    static inline std::function<void()> afterEvent;
};

CNetworkProtocol* MakeProbedBroadcast(CNetworkWindow* owner, int) {
    CNetEnvironment& env = GetNetEnvironment();
    return new CProbedX25Broadcast(owner, env.GetCurrentSetting("SecondaryMarketAddressX25"),
                                   env.GetCurrentSetting("LocalAddress"),
                                   env.GetCurrentSetting("SecondaryMarketCallDataX25"),
                                   env.GetCurrentSetting("EiconServerName"));
}

// Keeps what each card buffer held as the library took it back.
struct FreedBuffers {
    static inline std::mutex lock;
    static inline std::vector<Bytes> blocks;
    static void Record(const uint8_t* data, int size) {
        std::lock_guard guard(lock);
        blocks.emplace_back(data, data + size);
    }
    static size_t Count() {
        std::lock_guard guard(lock);
        return blocks.size();
    }
    static size_t CountHolding(const std::string& text) {
        std::lock_guard guard(lock);
        size_t n = 0;
        for (const Bytes& b : blocks) n += std::search(b.begin(), b.end(), text.begin(), text.end()) != b.end();
        return n;
    }
};

class X25 : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        buffersBefore = platform::X25BufferCount();
        circuitsBefore = platform::X25CircuitCount();
    }
    void TearDown() override {
        StopThread(thread.get());
        thread.reset();
        CInteractive::SetX25Factory(nullptr);
        CBroadcast::SetX25Factory(nullptr);
        CProbedX25Interactive::Disarm();
        CProbedX25Broadcast::afterEvent = nullptr;
        gRefuseAllocOf = -1;
        platform::SetX25BufferFreedHook(nullptr);
        bcast.reset();
        host.Stop();
        windows.clear();
        frame.reset();
        // Every circuit given up, every buffer back with the library.
        EXPECT_TRUE(WaitFor([&] { return platform::X25CircuitCount() == circuitsBefore; }));
        EXPECT_EQ(platform::X25BufferCount(), buffersBefore);
        NetFixture::TearDown();
    }
    void StartHost(testhost::HostOptions options = {}) {
        options.xot = true;
        ASSERT_TRUE(host.Start(options)) << host.Error();
        server = "127.0.0.1:" + std::to_string(host.XotPort());
        CNetEnvironment& env = GetNetEnvironment();
        for (int m = 0; m < 2; ++m) {
            env.SetSetting(m, 0, "InteractiveProtocol", "X25");
            env.SetSetting(m, 0, "InteractiveAddress", "1100");
            env.SetSetting(m, 0, "LocalAddress", "4711");
            env.SetSetting(m, 0, "InteractiveCallData", "ZORTCO_01");
            env.SetSetting(m, 0, "EiconServerName", server);
            env.SetSetting(m, 0, "PrimaryMarketProtocol", "X25");
            env.SetSetting(m, 0, "SecondaryMarketProtocol", "X25");
            env.SetSetting(m, 0, "SecondaryMarketAddressX25", "2200");
            env.SetSetting(m, 0, "SecondaryMarketCallDataX25", "BCAST");
        }
        frame = std::make_unique<CRecordingWnd>();
        gApp.RegisterWindow(kWtMainFrame, frame.get());
    }
    // The interactive windows on worker thread 2, as the main frame has them made.
    void StartInteractive() {
        thread = std::make_unique<CZPlusThread>(2);
        ASSERT_TRUE(thread->Start());
        ASSERT_EQ(thread->CreateInteractiveWindows(), 1);
        channel = gApp.GetChannelWindowHandle(kX25Market);
        ASSERT_NE(channel, nullptr);
    }
    // As StartInteractive, the transport being a CProbedX25Interactive.
    void StartProbedInteractive() {
        CInteractive::SetX25Factory(MakeProbedInteractive);
        StartInteractive();
    }
    CRecordingWnd* Open(int type) {
        windows.push_back(std::make_unique<CRecordingWnd>());
        gApp.RegisterWindow(type, windows.back().get());
        return windows.back().get();
    }
    void Request(int16_t code, int16_t length, uint8_t marker, WORD selector = 0) {
        Bytes m = Msg(code, length, marker);
        CUtility::SwapHeader(m.data());
        ASSERT_TRUE(
            gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, selector, m.data(), static_cast<WORD>(m.size())));
    }
    std::vector<testhost::ReceivedFrame> XotRequests() const {
        std::vector<testhost::ReceivedFrame> r;
        for (const auto& f : host.Received())
            if (f.xot) r.push_back(f);
        return r;
    }
    std::vector<int> Markers() const {
        std::vector<int> s;
        for (const auto& f : XotRequests()) s.push_back(f.body.size() > 40 ? f.body[40] : -1);
        return s;
    }
    static int Count(const CRecordingWnd* w, UINT msg) {
        int n = 0;
        for (const auto& r : w->received) n += r.msg == msg;
        return n;
    }
    bool FrameGot(UINT msg) const { return Count(frame.get(), msg) > 0; }

    testhost::CTestHost host;
    std::string server;
    std::unique_ptr<CZPlusThread> thread;
    std::unique_ptr<CBroadcast> bcast;
    std::unique_ptr<CRecordingWnd> frame;
    std::vector<std::unique_ptr<CRecordingWnd>> windows;
    HWND channel = nullptr;
    int buffersBefore = 0;
    int circuitsBefore = 0;
};

}  // namespace

TEST_F(X25, InteractiveRequestsAreAnsweredAndPackedGroupsDelivered) {
    StartHost();
    host.SetRequestHandler([](testhost::CTestHost& h, const testhost::ReceivedFrame& f) {
        h.Reply(f, Msg(1111, 60, f.body[40]));
    });
    StartInteractive();
    CRecordingWnd* target = Open(1);
    // All three are made before the call is answered: all go, in order, when it is.
    Request(2000, 100, 1);
    Request(2000, 100, 2);
    Request(2000, 100, 3);
    ASSERT_TRUE(host.WaitForXotRequests(3, 5000));
    EXPECT_EQ(Markers(), (std::vector<int>{1, 2, 3}));
    const auto first = XotRequests()[0];
    EXPECT_EQ(first.Code(), 2000);  // header in network order, send stamp, zero reserved bytes
    EXPECT_EQ(first.Length(), 100);
    EXPECT_EQ(host.LastFault(), "");
    EXPECT_EQ(host.ConnectionCount(), 0);  // nothing went over the TCP channel

    const auto calls = host.XotCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].called, "1100");
    EXPECT_EQ(calls[0].calling, "4711");
    EXPECT_EQ(calls[0].userData, Text("ZORTCO_01"));
    EXPECT_EQ(calls[0].packetSize, 1024);
    EXPECT_EQ(calls[0].window, 7);

    ASSERT_TRUE(WaitFor([&] { return Count(target, WM_HOST_DATA) == 3; }));
    for (const auto& r : target->received) {
        EXPECT_EQ(LOWORD(r.wParam), 0x0101);
        EXPECT_EQ(HIWORD(r.wParam), 60);
        EXPECT_EQ(HostField16(reinterpret_cast<const uint8_t*>(r.data.data()), 10), 1111);
    }
    EXPECT_EQ(target->received[2].data[40], 3);

    target->received.clear();
    ASSERT_TRUE(host.SendXotPackedGroup({Msg(1111, 60, 4), Msg(1111, 100, 5), Msg(1111, 40, 6)}));
    ASSERT_TRUE(WaitFor([&] { return Count(target, WM_HOST_DATA) == 3; }));
    std::vector<int> lengths;
    for (const auto& r : target->received) lengths.push_back(HIWORD(r.wParam));
    EXPECT_EQ(lengths, (std::vector<int>{60, 100, 40}));
    EXPECT_EQ(target->received[1].data[40], 5);

    // A group whose length lies and an answer whose length is not the packet's are dropped; the
    // circuit stays.
    target->received.clear();
    ASSERT_TRUE(host.SendXotPackedGroup({Msg(1111, 60, 7)}, true));
    Bytes wrong = Msg(1111, 60, 8);
    wrong[39] = 70;
    ASSERT_TRUE(host.SendXotMessage(wrong));
    ASSERT_TRUE(host.SendXotMessage(Msg(1111, 44, 9)));
    ASSERT_TRUE(WaitFor([&] { return !target->received.empty(); }));
    Settle();
    ASSERT_EQ(target->received.size(), 1u);
    EXPECT_EQ(target->received[0].data[40], 9);
    EXPECT_FALSE(FrameGot(WM_INTERACTIVE_LOST));
    EXPECT_EQ(host.XotCalls().size(), 1u);
}

TEST_F(X25, SmallPacketsCarryLongMessagesAsMoreBitSequences) {
    testhost::HostOptions options;
    options.xotPacketSize = 128;
    options.xotWindow = 2;
    StartHost(options);
    host.SetRequestHandler([](testhost::CTestHost& h, const testhost::ReceivedFrame& f) {
        h.Reply(f, Msg(1111, 450, f.body[40]));
    });
    StartInteractive();
    CRecordingWnd* target = Open(1);
    for (uint8_t i = 1; i <= 4; ++i) Request(2000, 300, i);  // three packets each, two at a time
    ASSERT_TRUE(host.WaitForXotRequests(4, 5000));
    EXPECT_EQ(Markers(), (std::vector<int>{1, 2, 3, 4}));
    for (const auto& f : XotRequests()) EXPECT_EQ(f.body.size(), 300u);
    ASSERT_EQ(host.XotCalls().size(), 1u);
    EXPECT_EQ(host.XotCalls()[0].packetSize, 128);
    EXPECT_EQ(host.XotCalls()[0].window, 2);
    ASSERT_TRUE(WaitFor([&] { return Count(target, WM_HOST_DATA) == 4; }));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(HIWORD(target->received[i].wParam), 450);
        EXPECT_EQ(target->received[i].data[40], static_cast<char>(i + 1));
        EXPECT_EQ(target->received[i].data[449], static_cast<char>(Msg(1111, 450)[449]));
    }
    EXPECT_EQ(host.LastFault(), "");
}

TEST_F(X25, ClearedOrBrokenInteractiveCircuitIsReportedAndTheNextRequestCallsAgain) {
    enum class Reaction { Clear, Disconnected, Down };
    struct Case {
        const char* name;
        std::function<void(testhost::CTestHost&)> end;  // ends the circuit after the first answer
        XotAnswer answer;                               // or refuses the call
        Reaction reaction;
        bool clearedByTerminal;  // the terminal's own clear (cause 100, diagnostic 100) reaches the host
    };
    const Case cases[] = {
        {"call refused, out of order", nullptr, XotAnswer{XotAnswer::Kind::Clear, 9, 0}, Reaction::Clear, false},
        {"call refused, DTE diagnostic 144", nullptr, XotAnswer{XotAnswer::Kind::Clear, 0, 144}, Reaction::Clear, false},
        {"call refused, not obtainable", nullptr, XotAnswer{XotAnswer::Kind::Clear, 13, 67}, Reaction::Down, false},
        {"cleared by the host", [](testhost::CTestHost& h) { h.ClearXotCall(XotCircuit::Report, 0, 0); }, {},
         Reaction::Disconnected, false},
        {"cleared with diagnostic 145", [](testhost::CTestHost& h) { h.ClearXotCall(XotCircuit::Report, 0, 145); },
         {}, Reaction::Down, false},
        {"reset by the host", [](testhost::CTestHost& h) { h.ResetXotCall(XotCircuit::Report, 0, 0); }, {},
         Reaction::Down, true},
        {"connection dropped", [](testhost::CTestHost& h) { h.DropXotConnection(XotCircuit::Report); }, {},
         Reaction::Down, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartHost();
        host.SetRequestHandler([](testhost::CTestHost& h, const testhost::ReceivedFrame& f) { h.Reply(f, Msg(1111, 60)); });
        StartInteractive();
        CRecordingWnd* target = Open(1);
        CRecordingWnd* report = Open(kWtReportWindow);
        GetNetEnvironment().SetSessionActive(kX25Market, true);
        host.SetXotAnswer(c.answer);
        // A report request: the report record's call data, and the selector that makes a clear
        // the end of a download.
        Request(2000, 100, 1, 1274);
        if (c.end) {
            ASSERT_TRUE(WaitFor([&] { return Count(target, WM_HOST_DATA) == 1; }));
            c.end(host);
        }
        ASSERT_TRUE(WaitFor([&] { return HasBox(kLossText); }));
        EXPECT_TRUE(FrameGot(WM_INTERACTIVE_LOST));
        EXPECT_TRUE(FrameGot(WM_SIGN_OFF_RESET));
        EXPECT_FALSE(GetNetEnvironment().IsSessionActive(kX25Market));
        Settle();
        EXPECT_EQ(Count(frame.get(), WM_INTERACTIVE_LOST), 1);
        EXPECT_EQ(host.XotCalls()[0].userData, Text("ZORTCO_rpt"));
        // The report window hears of the end either way: first a clear, or a loss (wParam 1).
        ASSERT_GE(Count(report, WM_REPORT_EVENT), 1);
        const auto told = std::find_if(report->received.begin(), report->received.end(),
                                       [](const RecordedMsg& m) { return m.msg == WM_REPORT_EVENT; });
        EXPECT_EQ(told->wParam, c.reaction == Reaction::Disconnected ? 0u : 1u);
        const auto clears = host.XotClears();
        if (c.clearedByTerminal) {
            ASSERT_EQ(clears.size(), 1u);
            EXPECT_EQ(clears[0].cause, 100);
            EXPECT_EQ(clears[0].diagnostic, 100);
        } else {
            EXPECT_TRUE(clears.empty());
        }

        // The next sign-on calls again with the primary record.
        host.SetXotAnswer({});
        Request(TC_SIGN_ON_REQ, 100, 2);
        ASSERT_TRUE(WaitFor([&] { return Markers() == std::vector<int>{2} || Markers() == std::vector<int>{1, 2}; }));
        EXPECT_EQ(host.XotCalls().back().userData, Text("ZORTCO_01"));
        TearDown();
        SetUp();
    }
}

TEST_F(X25, LongAnswersArriveWholeAndOverlongOnesAreDroppedWithoutLosingTheCircuit) {
    StartHost();
    StartInteractive();
    CRecordingWnd* target = Open(1);
    Request(2000, 100, 1);
    ASSERT_TRUE(host.WaitForXotRequests(1, 5000));
    // A packed group and an answer longer than half a kilobyte, the answer as long as the TCP
    // channel takes one.
    const std::vector<Bytes> group{Noisy(1111, 300, 1), Noisy(1111, 300, 2), Noisy(1111, 300, 3)};
    ASSERT_GT(testhost::BuildPackedGroup(group).size(), 700u);
    ASSERT_TRUE(host.SendXotPackedGroup(group));
    const Bytes longest = Noisy(1111, kMaxFrameBody, 4);
    ASSERT_TRUE(host.SendXotMessage(longest));
    ASSERT_TRUE(WaitFor([&] { return Count(target, WM_HOST_DATA) == 4; }));
    std::vector<int> lengths;
    for (const auto& r : target->received) lengths.push_back(HIWORD(r.wParam));
    EXPECT_EQ(lengths, (std::vector<int>{300, 300, 300, kMaxFrameBody}));
    EXPECT_EQ(target->received[2].data[299], static_cast<char>(group[2][299]));
    EXPECT_EQ(target->received[3].data[40], 4);
    EXPECT_EQ(target->received[3].data[kMaxFrameBody - 1], static_cast<char>(longest[kMaxFrameBody - 1]));

    // Longer than any answer the terminal takes: dropped, as a wrong length is; the circuit stays.
    target->received.clear();
    ASSERT_TRUE(host.SendXotMessage(Noisy(1111, kMaxFrameBody + 1, 5)));
    ASSERT_TRUE(host.SendXotMessage(Noisy(1111, 3000, 6)));
    ASSERT_TRUE(host.SendXotMessage(Msg(1111, 60, 7)));
    ASSERT_TRUE(WaitFor([&] { return !target->received.empty(); }));
    Settle();
    ASSERT_EQ(target->received.size(), 1u);
    EXPECT_EQ(target->received[0].data[40], 7);
    EXPECT_FALSE(FrameGot(WM_INTERACTIVE_LOST));
    EXPECT_TRUE(host.XotClears().empty());
    EXPECT_TRUE(host.IsXotConnected(XotCircuit::Interactive));
    EXPECT_EQ(host.XotCalls().size(), 1u);
}

TEST_F(X25, LossNoticeOfAnEndedCircuitLeavesTheNewerCircuitAlone) {
    StartHost();
    host.SetRequestHandler([](testhost::CTestHost& h, const testhost::ReceivedFrame& f) {
        h.Reply(f, Msg(1111, 60, f.body[40]));
    });
    StartProbedInteractive();
    CRecordingWnd* target = Open(1);
    GetNetEnvironment().SetSessionActive(kX25Market, true);
    Request(2000, 100, 1);
    ASSERT_TRUE(WaitFor([&] { return Count(target, WM_HOST_DATA) == 1; }));
    Settle();
    // The host clears the circuit, and a request made meanwhile is taken before the loss notice:
    // it calls again.
    Bytes next = Msg(2000, 100, 2);
    CUtility::SwapHeader(next.data());
    const HWND ch = channel;
    CProbedX25Interactive::BeforeNextEvent([ch, next] {
        gApp.m_Utility.PostToWindow(ch, WM_SEND_TO_HOST, 0, next.data(), static_cast<WORD>(next.size()));
    });
    ASSERT_TRUE(host.ClearXotCall(XotCircuit::Interactive, 0, 0));
    // The notice of the cleared circuit is not the new circuit's loss.
    ASSERT_TRUE(WaitFor([&] { return Count(target, WM_HOST_DATA) == 2; }, 5000));
    Settle(200);
    EXPECT_EQ(Markers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(host.XotCalls().size(), 2u);
    EXPECT_TRUE(host.XotClears().empty());
    EXPECT_TRUE(host.IsXotConnected(XotCircuit::Interactive));
    EXPECT_FALSE(FrameGot(WM_INTERACTIVE_LOST));
    EXPECT_TRUE(GetNetEnvironment().IsSessionActive(kX25Market));
    EXPECT_FALSE(HasBox(kLossText));
}

TEST_F(X25, LossNoticeOfAnEndedBroadcastCircuitLeavesTheNewerOneAlone) {
    StartHost();
    CRecordingWnd* ticker = Open(58);
    CBroadcast::SetX25Factory(MakeProbedBroadcast);
    bcast = std::make_unique<CBroadcast>(1, nullptr);
    bcast->CreateHidden("RAZEVURO FO Broadcast", 3);
    ASSERT_TRUE(WaitFor([&] { return bcast->GetTransport()->IsConnected() != 0; }));
    // The host resets the circuit (a loss); a sign-off and the next logon, sends taken ahead of
    // posts, come before its notice is taken.
    CBroadcast* w = bcast.get();
    CProbedX25Broadcast::afterEvent = [w] {
        w->SendMessage(WM_SIGN_OFF_RESET);
        w->SendMessage(WM_LOGON_COMPLETE);
    };
    ASSERT_TRUE(host.ResetXotCall(XotCircuit::Broadcast, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return host.XotCalls().size() == 2u && bcast->GetTransport()->IsConnected(); }, 5000));
    Settle(200);
    // The new circuit stays: the sign-off's clear is the only one, and no reopening waits.
    EXPECT_EQ(host.XotClears().size(), 1u);
    EXPECT_TRUE(host.IsXotConnected(XotCircuit::Broadcast));
    EXPECT_FALSE(bcast->KillTimer(bcast->ReopenTimerId()));
    ASSERT_TRUE(host.SendXotDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 1)}, true)));
    EXPECT_TRUE(WaitFor([&] { return Count(ticker, WM_HOST_DATA) == 1; }));
    EXPECT_EQ(host.XotCalls().size(), 2u);
}

TEST_F(X25, AnswerIsDeliveredWhenTheBoxOfItsReceiveHandlesOtherCompletions) {
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord& r) {
        return r.text == "Error in x25alloc" ? platform::kHoldMessageBox : IDOK;
    });
    StartHost();
    StartProbedInteractive();
    CRecordingWnd* target = Open(1);
    Request(2000, 100, 1);
    ASSERT_TRUE(host.WaitForXotRequests(1, 5000));
    Settle();
    // The receive posted behind the next answer gets no buffer: its box runs the channel
    // thread's loop, where a request goes out and its send completes.
    gRefuseAllocOf = kX25InteractiveReceive;
    ASSERT_TRUE(host.SendXotMessage(Msg(1111, 60, 7)));
    ASSERT_TRUE(WaitFor([] { return platform::HeldMessageBoxCount() == 1; }));
    Request(2000, 100, 2);
    ASSERT_TRUE(host.WaitForXotRequests(2, 5000));
    Settle(100);
    ASSERT_TRUE(platform::AnswerHeldMessageBox(IDOK));
    // The answer is delivered as it came; then the circuit without a receive is lost.
    ASSERT_TRUE(WaitFor([&] { return FrameGot(WM_INTERACTIVE_LOST); }));
    Settle();
    ASSERT_EQ(Count(target, WM_HOST_DATA), 1);
    EXPECT_EQ(target->received[0].data[40], 7);
    EXPECT_EQ(HIWORD(target->received[0].wParam), 60);
}

TEST_F(X25, RequestThatGetsNoCardBufferIsDroppedAloneAndTheOthersGo) {
    StartHost();
    StartProbedInteractive();
    // Three requests made before the call is answered; the second gets no buffer.
    gRefuseAllocOf = 77;
    Request(2000, 100, 1);
    Request(2000, 77, 2);
    Request(2000, 100, 3);
    // The box is answered on this thread: it pumps while it waits.
    ASSERT_TRUE(WaitFor([&] { return XotRequests().size() == 2; }));
    Settle(100);
    EXPECT_EQ(Markers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(BoxCount("Error while alloc"), 1);
    // On the answered circuit too.
    gRefuseAllocOf = 77;
    Request(2000, 77, 4);
    Request(2000, 100, 5);
    ASSERT_TRUE(WaitFor([&] { return XotRequests().size() == 3; }));
    Settle(100);
    EXPECT_EQ(Markers(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(BoxCount("Error while alloc"), 2);
    EXPECT_FALSE(FrameGot(WM_INTERACTIVE_LOST));
    EXPECT_TRUE(host.IsXotConnected(XotCircuit::Interactive));
}

// An order request the X.25 channel drops (kept for a call the host refuses; taken after the
// circuit's loss was reported and before its owner handled it; refused a card buffer) was reported
// sent by the order window: the dealer is told which order did not go, as over TCP.
// Every wait here pumps this thread: the channel's loss handling sends to the main frame, which
// lives on it, after its clear has reached the host.
TEST_F(X25, EveryOrderRequestDroppedInTheChannelIsToldToTheDealerByName) {
    // A deadline against a hang: a new call under a loaded sanitizer run takes seconds.
    constexpr int kCallDeadlineMs = 20000;
    const auto requestsReach = [this](size_t n) {
        return WaitFor([&] { return XotRequests().size() >= n; }, kCallDeadlineMs);
    };
    StartHost();
    StartProbedInteractive();
    const HWND ch = channel;
    const auto post = [ch](const Bytes& r) {
        return gApp.m_Utility.PostToWindow(ch, WM_SEND_TO_HOST, 0, r.data(), static_cast<WORD>(r.size()));
    };
    const auto told = [](const std::string& order) {
        const std::string text = "CO: Order not sent (interactive connection lost): " + order;
        const auto lines = GetNetEnvironment().LoggedLines();
        return HasBox(text) && std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    GetNetEnvironment().SetSessionActive(kX25Market, true);
    host.SetXotAnswer(XotAnswer{XotAnswer::Kind::Clear, 9, 0});
    ASSERT_TRUE(post(OrderRequest(10001, 1, 10)));
    ASSERT_TRUE(WaitFor([&] { return told("request 10001 BUY 10 AURIVA"); }));
    ASSERT_TRUE(WaitFor([] { return HasBox(kLossText); }));

    host.SetXotAnswer({});
    Request(TC_SIGN_ON_REQ, 100, 1);  // after a loss only a sign-on calls again
    ASSERT_TRUE(requestsReach(1));
    Settle();
    // The host resets the circuit, and an order made meanwhile is taken before the loss notice.
    CProbedX25Interactive::BeforeNextEvent([post] { post(OrderRequest(10002, 2, 20)); });
    ASSERT_TRUE(host.ResetXotCall(XotCircuit::Interactive, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return told("request 10002 SELL 20 AURIVA"); }));
    // The loss handled: the terminal cleared and told the frame.
    ASSERT_TRUE(WaitFor([&] { return host.XotClears().size() == 1 && Count(frame.get(), WM_INTERACTIVE_LOST) == 2; }));

    // An order that gets no card buffer on the next circuit.
    Request(TC_SIGN_ON_REQ, 100, 2);
    ASSERT_TRUE(requestsReach(2));
    const Bytes third = OrderRequest(10003, 1, 30);
    gRefuseAllocOf = static_cast<int>(third.size());
    ASSERT_TRUE(post(third));
    ASSERT_TRUE(WaitFor([] { return HasBox("CO: Order not sent (refused by the channel): request 10003 BUY 30 AURIVA"); }));
    Settle();
    EXPECT_EQ(Markers(), (std::vector<int>{1, 2}));  // no order reached the host
}

TEST_F(X25, CardBuffersThatCarriedAPasswordGoBackZeroed) {
    {
        std::lock_guard guard(FreedBuffers::lock);
        FreedBuffers::blocks.clear();
    }
    platform::SetX25BufferFreedHook(&FreedBuffers::Record);
    StartHost();
    StartInteractive();
    const std::string password = "Qz7#Vrl9";
    Bytes signOn = Msg(TC_SIGN_ON_REQ, 120, 1);
    std::copy(password.begin(), password.end(), signOn.begin() + 60);
    CUtility::SwapHeader(signOn.data());
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, signOn.data(),
                                            static_cast<WORD>(signOn.size())));
    ASSERT_TRUE(host.WaitForXotRequests(1, 5000));
    const Bytes got = XotRequests()[0].body;
    EXPECT_NE(std::search(got.begin(), got.end(), password.begin(), password.end()), got.end());
    // The send's buffer is back with the library, holding nothing of it.
    ASSERT_TRUE(WaitFor([&] { return FreedBuffers::Count() >= 1; }));
    Settle();
    EXPECT_EQ(FreedBuffers::CountHolding(password), 0u);
}

TEST_F(X25, BroadcastWindowOfTheThreadReceivesDatagramsOverXot) {
    StartHost();
    CRecordingWnd* ticker = Open(58);
    thread = std::make_unique<CZPlusThread>(1);
    ASSERT_TRUE(thread->Start());
    ASSERT_EQ(thread->CreateBroadcastWindow(), 1);
    auto* wnd = dynamic_cast<CBroadcast*>(gApp.GetChannelWindow(3));
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(WaitFor([&] { return host.IsXotConnected(XotCircuit::Broadcast); }));
    ASSERT_TRUE(host.SendXotDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 1), Msg(7202, 44, 2)}, true)));
    ASSERT_TRUE(host.SendXotDatagram(testhost::BuildDatagram(4, {Msg(7202, 80, 3)}, false)));
    ASSERT_TRUE(WaitFor([&] { return Count(ticker, WM_HOST_DATA) == 3; }));
    std::vector<int> lengths;
    for (const auto& r : ticker->received) {
        EXPECT_EQ(LOWORD(r.wParam), 0x0301);  // position 1 in both bytes' places
        lengths.push_back(HIWORD(r.wParam));
    }
    EXPECT_EQ(lengths, (std::vector<int>{60, 44, 80}));
    ASSERT_EQ(host.XotCalls().size(), 1u);
    EXPECT_EQ(host.XotCalls()[0].called, "2200");
    EXPECT_EQ(host.XotCalls()[0].userData, Text("BCAST"));

    // A datagram longer than the receive buffer is dropped whole (none of its messages is
    // unpacked from a cut copy); the circuit goes on.
    const Bytes overlong = testhost::BuildDatagram(8, {Msg(7202, 600, 4), Msg(7202, 500, 5)}, false);
    ASSERT_GT(overlong.size(), static_cast<size_t>(kX25BroadcastReceive));
    ASSERT_TRUE(host.SendXotDatagram(overlong));
    ASSERT_TRUE(host.SendXotDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 6)}, true)));
    ASSERT_TRUE(WaitFor([&] { return Count(ticker, WM_HOST_DATA) == 4; }));
    Settle();
    EXPECT_EQ(Count(ticker, WM_HOST_DATA), 4);
    EXPECT_EQ(ticker->received.back().data[40], 6);
    EXPECT_EQ(host.XotCalls().size(), 1u);
    EXPECT_TRUE(host.XotClears().empty());
}

TEST_F(X25, RestartedBroadcastCircuitReportsPossibleLoss) {
    StartHost();
    CRecordingWnd* serverWnd = Open(kWtMessageServer);
    CRecordingWnd* ticker = Open(58);
    bcast = std::make_unique<CBroadcast>(1, nullptr);
    bcast->CreateHidden("RAZEVURO FO Broadcast", 3);
    ASSERT_NE(dynamic_cast<CX25Broadcast*>(bcast->GetTransport()), nullptr);
    ASSERT_TRUE(WaitFor([&] { return bcast->GetTransport()->IsConnected() != 0; }));
    EXPECT_TRUE(bcast->KillTimer(bcast->IdleTimerId()));  // the call started the idle watch
    ASSERT_TRUE(host.SendXotDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 1)}, true)));
    ASSERT_TRUE(WaitFor([&] { return Count(ticker, WM_HOST_DATA) == 1; }));

    // The host clears the circuit: both receives end, the window is told once and waits to
    // reopen.
    ASSERT_TRUE(host.ClearXotCall(XotCircuit::Broadcast, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return !bcast->IsTransportOpen(); }));
    Settle();
    EXPECT_TRUE(serverWnd->received.empty());
    bcast->OnTimer(bcast->ReopenTimerId());
    ASSERT_TRUE(WaitFor([&] { return !serverWnd->received.empty(); }));
    const std::string text = std::string("CO  ") + kBroadcastLossText;
    EXPECT_EQ(serverWnd->received[0].msg, WM_MESSAGE_TEXT);
    EXPECT_EQ(HIWORD(serverWnd->received[0].wParam), text.size());
    ASSERT_TRUE(host.SendXotDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 2)}, true)));
    ASSERT_TRUE(WaitFor([&] { return Count(ticker, WM_HOST_DATA) == 2; }));
    EXPECT_EQ(host.XotCalls().size(), 2u);

    // Sign-off clears the circuit (no cause); the next logon calls again.
    bcast->SendMessage(WM_SIGN_OFF_RESET);
    ASSERT_TRUE(WaitFor([&] { return !host.XotClears().empty(); }));
    EXPECT_EQ(host.XotClears()[0].circuit, XotCircuit::Broadcast);
    EXPECT_EQ(host.XotClears()[0].cause, 0);
    bcast->SendMessage(WM_LOGON_COMPLETE);
    ASSERT_TRUE(WaitFor([&] { return host.XotCalls().size() == 3u && bcast->GetTransport()->IsConnected(); }));
    // A circuit that delivered nothing is restarted without the loss text.
    serverWnd->received.clear();
    bcast->SendMessage(WM_SIGN_OFF_RESET);
    bcast->SendMessage(WM_LOGON_COMPLETE);
    ASSERT_TRUE(WaitFor([&] { return host.XotCalls().size() == 4u && bcast->GetTransport()->IsConnected(); }));
    Settle();
    EXPECT_TRUE(serverWnd->received.empty());
}

// ---- the completion table on a scripted card ----

namespace {

struct PollEntry {
    int rc;
    X25_STATUS status;
    int error;
};

// A card whose completions a test scripts; it counts what the transport asks of it.
struct ScriptedCard {
    static inline std::deque<PollEntry> polls;
    static inline int lastError = 0;
    static inline int hangUps = 0;
    static inline int clears = 0;
    static inline int receives = 0;
    static inline int sends = 0;
    static inline int badFrees = 0;
    static inline std::set<uint8_t*> buffers;

    static void Reset() {
        polls.clear();
        lastError = hangUps = clears = receives = sends = badFrees = 0;
        for (uint8_t* b : buffers) delete[] b;
        buffers.clear();
    }
    static uint8_t* Buffer() {
        auto* b = new uint8_t[1024]();
        buffers.insert(b);
        return b;
    }
    static const X25CardApi& Api() {
        static const X25CardApi api{
            [](int, UINT) { return 0; },
            [](const char*, const char*, const X25_USER_DATA*, int, int* c, HWND) { return *c = 7; },
            [](int* c, const uint8_t*, int, const char*, int, const char*, const char*, int, HWND) { return *c = 7; },
            [](int) { return Buffer(); },
            [](uint8_t* b) {
                if (buffers.erase(b) == 0) {
                    ++badFrees;
                    return 1;
                }
                delete[] b;
                return 0;
            },
            [](int, uint8_t*, int) {
                ++receives;
                return 0;
            },
            [](int, uint8_t*, int) {
                ++sends;
                return 0;
            },
            [](WPARAM, X25_STATUS* s) {
                if (polls.empty()) {
                    lastError = X25_ERR_NOTHING_COMPLETED;
                    return -1;
                }
                const PollEntry e = polls.front();
                polls.pop_front();
                *s = e.status;
                lastError = e.error;
                return e.rc;
            },
            [] { return lastError; },
            [](int, const X25_CLEAR_BLOCK*) {
                ++hangUps;
                return 0;
            },
            [](int, const X25_CLEAR_BLOCK*) {
                ++clears;
                return 0;
            }};
        return api;
    }
};

// An owner that counts its loss notices, however they come.
class CLossWindow : public CCaptureWindow {
public:
    LRESULT OnConnectionLost(WPARAM, LPARAM) override {
        ++losses;
        return 0;
    }
    int losses = 0;
};

class X25Completions : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        ScriptedCard::Reset();
        owner.CreateHidden("owner");
    }
    void TearDown() override {
        ScriptedCard::Reset();
        NetFixture::TearDown();
    }
    template <class T>
    std::unique_ptr<T> Transport() {
        auto t = std::make_unique<T>(&owner, "1100", "4711", "CALL", "127.0.0.1:1");
        t->UseCard(ScriptedCard::Api());
        EXPECT_TRUE(t->Initialize());
        EXPECT_EQ(t->Open(), 7);
        return t;
    }
    static void Complete(int command, int code, uint8_t* buffer = nullptr, int received = 0, int circuit = 7) {
        ScriptedCard::polls.push_back({0, X25_STATUS{received, buffer, circuit, command, code}, 0});
    }
    // Notices posted to the owner and not yet handled.
    int Posted(UINT msg) {
        int n = 0;
        MSG m;
        while (PeekMessage(&m, owner.GetSafeHwnd(), msg, msg, PM_REMOVE)) ++n;
        return n;
    }

    CLossWindow owner;
};

}  // namespace

TEST_F(X25Completions, TableChoosesTheReaction) {
    enum class Expect { Process, Down, Clear, Disconnected, Ignored };
    const struct {
        int command;
        int code;
        Expect expect;
    } cases[] = {
        {0, 0, Expect::Process},        {0, 9, Expect::Clear},       {0, 144, Expect::Clear},
        {0, 176, Expect::Clear},        {0, 10, Expect::Disconnected}, {0, X25_ERR_NO_PEER, Expect::Down},
        {1, 9, Expect::Down},           {1, 0, Expect::Process},     {3, 0, Expect::Process},
        {3, 10, Expect::Disconnected},  {3, X25_ERR_LINK_LOST, Expect::Down},
        {7, 10, Expect::Disconnected},  {7, 24, Expect::Disconnected}, {7, 0x1234, Expect::Down},
        {7, X25_ERR_RESET, Expect::Down}, {8, 0, Expect::Process},   {8, 20, Expect::Disconnected},
        {8, 145, Expect::Disconnected}, {8, 144, Expect::Down},      {5, 0, Expect::Ignored},
        {2, 10, Expect::Ignored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + "/" + std::to_string(c.code));
        ScriptedCard::Reset();
        owner.losses = 0;
        auto t = Transport<CX25Interactive>();
        // Calls and listens hand no buffer over.
        uint8_t* buffer = c.command == 0 || c.command == 1 ? nullptr : ScriptedCard::Buffer();
        Complete(c.command, c.code, buffer);
        t->OnEvent(7, 0);
        EXPECT_TRUE(platform::MessageBoxRecords().empty());
        EXPECT_EQ(ScriptedCard::badFrees, 0);
        const int lost = Posted(WM_CONNECTION_LOST);
        EXPECT_EQ(ScriptedCard::hangUps, c.expect == Expect::Clear ? 1 : 0);
        const bool loss = c.expect == Expect::Down || c.expect == Expect::Clear || c.expect == Expect::Disconnected;
        EXPECT_EQ(lost, loss ? 1 : 0);
        EXPECT_EQ(t->GetCircuit(), c.expect == Expect::Disconnected ? -1 : 7);
        if (c.expect == Expect::Process && c.command == 0) {
            EXPECT_TRUE(t->IsConnected());
        }
        if (c.expect == Expect::Process && (c.command == 0 || c.command == 1)) {
            EXPECT_EQ(ScriptedCard::receives, 1);
        }
        // Every buffer handed back is freed; only the posted receive's is out.
        EXPECT_EQ(ScriptedCard::buffers.size(), static_cast<size_t>(ScriptedCard::receives));
    }
}

TEST_F(X25Completions, DisconnectedReportConnectionTellsTheReportWindowAndBroadcastSendsItsLoss) {
    CRecordingWnd report;
    gApp.RegisterWindow(kWtReportWindow, &report);
    auto t = Transport<CX25Interactive>();
    Complete(7, 10, ScriptedCard::Buffer());
    t->OnEvent(7, 0);  // selector 0: a trading connection
    platform::PumpMessages();
    EXPECT_EQ(report.received.size(), 0u);
    EXPECT_EQ(owner.losses, 1);

    owner.SetSelector(1274);
    t->Open();
    Complete(7, 10, ScriptedCard::Buffer());
    t->OnEvent(7, 0);
    platform::PumpMessages();
    ASSERT_EQ(report.received.size(), 1u);
    EXPECT_EQ(report.received[0].msg, WM_REPORT_EVENT);
    EXPECT_EQ(report.received[0].wParam, 0u);
    EXPECT_EQ(owner.losses, 2);

    // The broadcast circuit's loss is sent: handled before OnEvent returns. A second receive
    // ending with the circuit is not a second loss.
    owner.SetSelector(0);
    owner.losses = 0;
    auto b = Transport<CX25Broadcast>();
    Complete(7, 10, ScriptedCard::Buffer());
    Complete(7, 10, ScriptedCard::Buffer());
    b->OnEvent(7, 0);
    EXPECT_EQ(owner.losses, 1);
    EXPECT_EQ(b->GetCircuit(), -1);
    EXPECT_EQ(ScriptedCard::badFrees, 0);
}

TEST_F(X25Completions, SilentErrorCodesStaySilentOthersAreShown) {
    auto t = Transport<CX25Interactive>();
    for (int code : {X25_ERR_NOTHING_COMPLETED, X25_ERR_UNKNOWN_HANDLE, X25_ERR_NOT_STARTED}) {
        ScriptedCard::polls.push_back({-1, {}, code});
        t->OnEvent(7, 0);
    }
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
    ScriptedCard::polls.push_back({-1, {}, X25_ERR_CIRCUIT});
    t->OnEvent(7, 0);
    EXPECT_TRUE(HasBox("X25 Error - code 00FCh"));
    ScriptedCard::polls.push_back({3, {}, 0});
    t->OnEvent(7, 0);
    EXPECT_TRUE(HasBox("Unexpected EICON error code"));
    EXPECT_EQ(Posted(WM_CONNECTION_LOST), 0);
    EXPECT_EQ(Posted(WM_X25_COMPLETION), 0);
}

TEST_F(X25Completions, FivePollsPerNoticeAndTheRestInALaterTurn) {
    auto t = Transport<CX25Interactive>();
    for (int i = 0; i < 7; ++i) Complete(X25_CMD_SEND, 0, ScriptedCard::Buffer());
    t->OnEvent(7, 42);
    EXPECT_EQ(ScriptedCard::polls.size(), 2u);
    EXPECT_EQ(ScriptedCard::buffers.size(), 2u);  // the five sent buffers are freed
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, owner.GetSafeHwnd(), WM_X25_COMPLETION, WM_X25_COMPLETION, PM_REMOVE));
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.lParam, 42);
    t->OnEvent(m.wParam, m.lParam);
    EXPECT_TRUE(ScriptedCard::buffers.empty());
    EXPECT_EQ(Posted(WM_X25_COMPLETION), 0);  // ended by "nothing completed", silently
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
}

TEST_F(X25Completions, ReceivedPacketsAreCheckedBeforeTheyAreRouted) {
    auto t = Transport<CX25Interactive>();
    Complete(X25_CMD_CALL, 0);
    t->OnEvent(7, 0);
    auto receive = [&](const Bytes& packet, int circuit = 7) {
        uint8_t* b = ScriptedCard::Buffer();
        std::copy(packet.begin(), packet.end(), b);
        Complete(X25_CMD_RECEIVE, 0, b, static_cast<int>(packet.size()), circuit);
        t->OnEvent(7, 0);
    };
    receive(Msg(1111, 60, 1));
    Bytes wrong = Msg(1111, 60, 2);
    wrong[39] = 61;
    receive(wrong);                  // its own length is not the packet's
    receive(Bytes(20, 0));           // shorter than a header
    receive(Msg(1111, 60, 3), 8);    // of another circuit
    receive(testhost::BuildPackedGroup({Msg(1111, 50, 4), Msg(1111, 44, 5)}));
    ASSERT_EQ(owner.messages.size(), 3u);
    EXPECT_EQ(owner.messages[0][40], 1);
    EXPECT_EQ(owner.messages[1][40], 4);
    EXPECT_EQ(owner.messages[2][40], 5);
    EXPECT_EQ(owner.lengths[0], 60);
    EXPECT_EQ(owner.streams[0], -1);
    // The call and each received packet of this circuit posted the next receive.
    EXPECT_EQ(ScriptedCard::receives, 5);
    EXPECT_EQ(ScriptedCard::buffers.size(), 5u);  // only the posted receives' buffers are out
}

// ---- the card library itself ----

namespace {

class X25Card : public X25 {
protected:
    void SetUp() override {
        X25::SetUp();
        StartHost();
        ASSERT_EQ(X25Start(kX25LibraryVersion, WM_X25_COMPLETION), 0);
    }
    void TearDown() override {
        if (circuit != -1) X25Clear(circuit, nullptr);
        circuit = -1;
        X25::TearDown();
    }
    // The next completion of the circuit, waiting for its notice.
    X25_STATUS Next() {
        X25_STATUS s{};
        const bool got = WaitFor([&] { return X25Poll(static_cast<WPARAM>(circuit), &s) == 0; });
        EXPECT_TRUE(got);
        return s;
    }
    int Call(const char* remote = "1100", const std::string& userData = "ZORTCO_01") {
        return X25CallEx(&circuit, reinterpret_cast<const uint8_t*>(userData.data()), static_cast<int>(userData.size()),
                         server.c_str(), static_cast<int>(server.size()), remote, "4711", 30, owner.GetSafeHwnd());
    }
    CRecordingWnd owner;
    int circuit = -1;
};

}  // namespace

TEST_F(X25Card, CallUserDataLongerThanFifteenBytesIsRefused) {
    const std::string sixteen = "ABCDEFGHIJKLMNOP";
    EXPECT_EQ(Call("1100", sixteen), -1);
    EXPECT_EQ(X25LastError(), X25_ERR_USER_DATA);
    EXPECT_EQ(circuit, -1);
    X25_USER_DATA block{16, {}};
    EXPECT_EQ(X25Call("1100", "", &block, 0, &circuit, owner.GetSafeHwnd()), -1);
    EXPECT_EQ(X25LastError(), X25_ERR_USER_DATA);
    EXPECT_EQ(platform::X25CircuitCount(), circuitsBefore);

    // Other refusals of a call before anything is sent.
    EXPECT_EQ(X25CallEx(&circuit, nullptr, 0, "localhost:1998", 14, "1100", "", 0, owner.GetSafeHwnd()), -1);
    EXPECT_EQ(X25LastError(), X25_ERR_SERVER);
    EXPECT_EQ(X25CallEx(&circuit, nullptr, 0, server.c_str(), static_cast<int>(server.size()), "11A0", "", 0,
                        owner.GetSafeHwnd()),
              -1);
    EXPECT_EQ(X25LastError(), X25_ERR_ADDRESS);
    EXPECT_EQ(X25CallEx(&circuit, nullptr, 0, server.c_str(), static_cast<int>(server.size()), "1100", "", 0, nullptr),
              -1);
    EXPECT_EQ(X25LastError(), X25_ERR_PARAMETER);
    EXPECT_EQ(X25Start(2, WM_X25_COMPLETION), -1);

    // Fifteen bytes go.
    ASSERT_GT(Call("1100", sixteen.substr(0, 15)), 0);
    const X25_STATUS s = Next();
    EXPECT_EQ(s.nCommand, X25_CMD_CALL);
    EXPECT_EQ(s.nReturnCode, X25_OK);
    EXPECT_EQ(host.XotCalls().at(0).userData, Text(sixteen.substr(0, 15)));

    // The transport takes the first fifteen characters of a longer call data text.
    CCaptureWindow capture;
    capture.CreateHidden("capture");
    CX25Interactive t(&capture, "1100", "", "ABCDEFGHIJKLMNOPQRS", server);
    ASSERT_TRUE(t.Initialize());
    EXPECT_EQ(t.GetCallUserData(), "ABCDEFGHIJKLMNO");
    ASSERT_GT(t.Open(), 0);
    ASSERT_TRUE(WaitFor([&] { return host.XotCalls().size() == 2; }));
    EXPECT_EQ(host.XotCalls()[1].userData, Text("ABCDEFGHIJKLMNO"));
}

TEST_F(X25Card, ReceiveCompletionTellsHowTheCircuitEnded) {
    struct Case {
        const char* name;
        std::function<void(testhost::CTestHost&)> act;
        int code;                 // of the receive's completion
        int terminalDiagnostic;   // of the clear the library sends, -1 for none
    };
    auto raw = [](const Bytes& bytes) {
        return [bytes](testhost::CTestHost& h) { h.SendXotRaw(XotCircuit::Interactive, bytes); };
    };
    auto packet = [](const Bytes& p) {
        return [p](testhost::CTestHost& h) { h.SendXotPacket(XotCircuit::Interactive, p); };
    };
    const Bytes data(10, 1);
    const Case cases[] = {
        {"clear without cause", [](testhost::CTestHost& h) { h.ClearXotCall(XotCircuit::Interactive, 0, 0); }, X25_CLEARED, -1},
        {"clear by the network", [](testhost::CTestHost& h) { h.ClearXotCall(XotCircuit::Interactive, 9, 0x91); }, 9, -1},
        {"clear by the DTE", [](testhost::CTestHost& h) { h.ClearXotCall(XotCircuit::Interactive, 0x80, 0x91); }, 0x91, -1},
        {"reset", [](testhost::CTestHost& h) { h.ResetXotCall(XotCircuit::Interactive, 0, 0); }, X25_ERR_RESET, -1},
        {"connection dropped", [](testhost::CTestHost& h) { h.DropXotConnection(XotCircuit::Interactive); }, X25_ERR_LINK_LOST, -1},
        {"XOT version 1", raw({0, 1, 0, 3, 0x10, 0x01, 0x01}), X25_ERR_PROTOCOL, -1},
        {"XOT length 2", raw({0, 0, 0, 2, 0x10, 0x01}), X25_ERR_PROTOCOL, -1},
        {"data out of sequence", packet(x25::BuildData(1, 5, 0, false, data.data(), data.size())), X25_ERR_PROTOCOL, x25::kDiagInvalidPs},
        {"P(R) of nothing sent", packet(x25::BuildData(1, 0, 3, false, data.data(), data.size())), X25_ERR_PROTOCOL, x25::kDiagInvalidPr},
        {"unknown packet type", packet({0x10, 0x01, 0x33}), X25_ERR_PROTOCOL, x25::kDiagInvalidPacketType},
        {"malformed clear", packet({0x10, 0x01, 0x13}), X25_ERR_PROTOCOL, x25::kDiagInvalidPacketType},
        {"modulo 128", packet({0x20, 0x01, 0x00, 0x00}), X25_ERR_PROTOCOL, x25::kDiagInvalidPacketType},
        {"call on a circuit in use", packet(x25::BuildCallAccepted(1, 128, 2)), X25_ERR_PROTOCOL, x25::kDiagInvalidPacketType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(Call(), 0);
        ASSERT_EQ(Next().nReturnCode, X25_OK);
        uint8_t* buffer = X25AllocBuffer(64);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(X25Receive(circuit, buffer, 64), 0);
        EXPECT_NE(X25FreeBuffer(buffer), 0);  // given to the receive
        c.act(host);
        const X25_STATUS s = Next();
        EXPECT_EQ(s.nCommand, X25_CMD_RECEIVE);
        EXPECT_EQ(s.nReturnCode, c.code);
        EXPECT_EQ(s.pBuffer, buffer);
        EXPECT_EQ(s.nReceived, 0);
        EXPECT_EQ(X25FreeBuffer(buffer), 0);
        if (c.code == X25_ERR_RESET) {
            // A reset keeps the circuit: data flows again.
            buffer = X25AllocBuffer(64);
            ASSERT_EQ(X25Receive(circuit, buffer, 64), 0);
            ASSERT_TRUE(host.SendXotData(XotCircuit::Interactive, Bytes(5, 9)));
            const X25_STATUS again = Next();
            EXPECT_EQ(again.nReturnCode, X25_OK);
            EXPECT_EQ(again.nReceived, 5);
            EXPECT_EQ(X25FreeBuffer(buffer), 0);
            EXPECT_EQ(X25Clear(circuit, nullptr), 0);
        } else {
            // The ended circuit is gone once its last completion is taken.
            X25_STATUS none{};
            EXPECT_EQ(X25Poll(static_cast<WPARAM>(circuit), &none), -1);
            EXPECT_EQ(X25LastError(), X25_ERR_UNKNOWN_HANDLE);
        }
        circuit = -1;
        if (c.terminalDiagnostic >= 0) {
            ASSERT_TRUE(WaitFor([&] { return !host.XotClears().empty(); }));
            EXPECT_EQ(host.XotClears().back().diagnostic, c.terminalDiagnostic);
        }
        ASSERT_TRUE(WaitFor([&] { return !host.IsXotConnected(XotCircuit::Interactive); }));
        TearDown();
        SetUp();
    }
}

TEST_F(X25Card, PacketsOfLocalMeaningAreDroppedAndTheCircuitGoesOn) {
    ASSERT_GT(Call(), 0);
    ASSERT_EQ(Next().nReturnCode, X25_OK);
    uint8_t* buffer = X25AllocBuffer(64);
    ASSERT_EQ(X25Receive(circuit, buffer, 64), 0);
    ASSERT_TRUE(host.SendXotPacket(XotCircuit::Interactive, {0x10, 0x00, 0xFB, 0x00, 0x00}));  // restart
    ASSERT_TRUE(host.SendXotPacket(XotCircuit::Interactive, {0x10, 0x00, 0xFF}));              // its confirmation
    ASSERT_TRUE(host.SendXotPacket(XotCircuit::Interactive, {0x10, 0x00, 0xF1, 0x10}));        // diagnostic
    ASSERT_TRUE(host.SendXotPacket(XotCircuit::Interactive, {0x10, 0x01, 0x29}));              // DTE reject, P(R) 1
    ASSERT_TRUE(host.SendXotPacket(XotCircuit::Interactive, {0x10, 0x00, 0xF3, 0x00, 0x00}));  // registration
    ASSERT_TRUE(host.SendXotPacket(XotCircuit::Interactive, {0x10, 0x00, 0xF7, 0x7F, 0x00}));  // its confirmation
    ASSERT_TRUE(host.SendXotPacket(XotCircuit::Interactive, {0x10, 0x01, 0x23, 0x01}));        // interrupt
    ASSERT_TRUE(host.SendXotData(XotCircuit::Interactive, Bytes(12, 3)));
    const X25_STATUS s = Next();
    EXPECT_EQ(s.nReturnCode, X25_OK);
    EXPECT_EQ(s.nReceived, 12);
    EXPECT_EQ(buffer[11], 3);
    EXPECT_EQ(X25FreeBuffer(buffer), 0);
    // Sends of the circuit complete and hand their buffers back.
    uint8_t* out = X25AllocBuffer(40);
    const Bytes request = Msg(2000, 40, 1);
    std::copy(request.begin(), request.end(), out);
    ASSERT_EQ(X25Send(circuit, out, 40), 0);
    const X25_STATUS sent = Next();
    EXPECT_EQ(sent.nCommand, X25_CMD_SEND);
    EXPECT_EQ(sent.pBuffer, out);
    EXPECT_EQ(X25FreeBuffer(out), 0);
    ASSERT_TRUE(host.WaitForXotRequests(1, 5000));
    EXPECT_EQ(host.LastFault(), "");
    EXPECT_TRUE(host.XotClears().empty());
}

TEST_F(X25Card, SequenceLongerThanTheReceiveBufferFillsItAndTellsItsWholeLength) {
    ASSERT_GT(Call(), 0);
    ASSERT_EQ(Next().nReturnCode, X25_OK);
    uint8_t* buffer = X25AllocBuffer(64);
    ASSERT_EQ(X25Receive(circuit, buffer, 64), 0);
    Bytes longer(65, 7);
    longer[63] = 8;
    longer[64] = 9;
    ASSERT_TRUE(host.SendXotData(XotCircuit::Interactive, longer));
    X25_STATUS s = Next();
    EXPECT_EQ(s.nReturnCode, X25_OK);
    EXPECT_EQ(s.nReceived, 65);  // more than the buffer took: the caller knows it was cut
    EXPECT_EQ(buffer[63], 8);
    // The circuit goes on.
    ASSERT_EQ(X25Receive(circuit, buffer, 64), 0);
    ASSERT_TRUE(host.SendXotData(XotCircuit::Interactive, Bytes(5, 9)));
    s = Next();
    EXPECT_EQ(s.nReturnCode, X25_OK);
    EXPECT_EQ(s.nReceived, 5);
    EXPECT_EQ(X25FreeBuffer(buffer), 0);
    EXPECT_TRUE(host.IsXotConnected(XotCircuit::Interactive));
    EXPECT_TRUE(host.XotClears().empty());
}

TEST_F(X25Card, CallToAnUnknownAddressOrAMissingPeerCompletesWithItsCode) {
    ASSERT_GT(Call("9999"), 0);
    X25_STATUS s = Next();
    EXPECT_EQ(s.nCommand, X25_CMD_CALL);
    EXPECT_EQ(s.nReturnCode, 13);  // not obtainable
    circuit = -1;
    host.SetXotAnswer({XotAnswer::Kind::Silent});
    // An unanswered call ends when its time is up, with a clear the host sees.
    ASSERT_GT(X25CallEx(&circuit, nullptr, 0, server.c_str(), static_cast<int>(server.size()), "1100", "", 1,
                        owner.GetSafeHwnd()),
              0);
    s = Next();
    EXPECT_EQ(s.nReturnCode, X25_ERR_CALL_TIMEOUT);
    circuit = -1;
    host.Stop();
    ASSERT_GT(Call(), 0);
    s = Next();
    EXPECT_EQ(s.nReturnCode, X25_ERR_NO_PEER);
    circuit = -1;
}

TEST_F(X25Card, ReceiverHoldsTheSenderBackUntilItsReceivesArePosted) {
    ASSERT_GT(Call(), 0);
    ASSERT_EQ(Next().nReturnCode, X25_OK);
    // 30 messages and no receive: the first 15 are acknowledged at once, the 16th held fills the
    // library's store and gets no RR, the host's window of 7 fills and the rest wait at the host.
    for (uint8_t i = 0; i < 30; ++i) ASSERT_TRUE(host.SendXotData(XotCircuit::Interactive, Bytes(8, i)));
    constexpr int kWaiting = 30 - 15 - 7;
    ASSERT_TRUE(WaitFor([&] { return host.XotWaitingPackets(XotCircuit::Interactive) == kWaiting; }));
    Settle();
    EXPECT_EQ(host.XotWaitingPackets(XotCircuit::Interactive), kWaiting);
    for (uint8_t i = 0; i < 30; ++i) {
        uint8_t* buffer = X25AllocBuffer(16);
        ASSERT_EQ(X25Receive(circuit, buffer, 16), 0);
        const X25_STATUS s = Next();
        ASSERT_EQ(s.nReturnCode, X25_OK);
        EXPECT_EQ(s.nReceived, 8);
        EXPECT_EQ(buffer[0], i);
        EXPECT_EQ(X25FreeBuffer(buffer), 0);
    }
    EXPECT_EQ(host.XotWaitingPackets(XotCircuit::Interactive), 0);
    EXPECT_EQ(host.LastFault(), "");
}
