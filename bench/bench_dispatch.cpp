// Order confirmations (2073) and trades (2222) of the test host, from its frames to the message
// windows: the frame's sequence and digest checked, the header turned, the message server's
// thread handler dispatching to the order helper's handlers (records and lines composed, the
// record stored in market 1's database), the message server joining the lines and sending them to
// the message windows (here two counting windows). Beside it, in the same run, the frame checks
// alone and the same path with an order interface that composes nothing. Messages per second.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "core/utility.h"
#include "core/wire.h"
#include "net/fomessage.h"
#include "net/messageserver.h"
#include "net/msgserverth.h"
#include "net/netmessages.h"
#include "net/tcpvalidator.h"
#include "orders/othosthelperfo.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "testhost/testhost.h"
#include "tests/common/quiet_othost_helper.h"

namespace {

constexpr int32_t kDealer = 25;
constexpr int kEachKind = 64;  // confirmations and trades in one batch

// A message window as the message server sees it: it counts the texts it is sent.
class CCountingWindow : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_MESSAGE_TEXT) {
            ++texts;
            return 1;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    int64_t texts = 0;
};

// The row stores are not in the measure yet (their writers come later): every row is taken at
// once and written nowhere.
class CNoRowStore : public IOrderRowStore {
public:
    int StoreOrderRow(OrderRowKind, const uint8_t*) override { return 0; }
    int StoreTradeRow(TradeRowKind, bool, const uint8_t*, STORED_TRADE*) override { return 0; }
    int StoreSpreadRow(SpreadRowKind, const uint8_t*) override { return 0; }
    int UpdateGiveUpRows(GiveUpRowKind, const uint8_t*) override { return 0; }
    int CancelAllOutstandingRows(bool, const uint8_t*) override { return 0; }
};

// The host's frames of a batch: the dealer's 2073s and 2222s, alternating, each behind its
// 22-byte prefix as the host sends it.
struct Frames {
    std::vector<std::vector<uint8_t>> frames;
    CTCPValidator sender;
};

Frames* gFrames = nullptr;

void BuildFrames(Frames& out) {
    testhost::CTestHost host;
    testhost::MarketSpec spec;
    spec.assets = 1;
    spec.expiries = 1;
    spec.strikes = 1;
    const testhost::HostMarket market = testhost::BuildHostMarket(spec);
    host.SetMarket(market);
    const testhost::ContractLine* future = nullptr;
    for (const testhost::ContractLine& c : market.contracts)
        if (c.instrument.rfind("FUT", 0) == 0) future = &c;
    if (future == nullptr) return;
    for (int i = 0; i < kEachKind; ++i) {
        testhost::OrderSpec sell;
        sell.token = future->token;
        sell.side = 2;
        sell.volume = 100;
        sell.price = 10000;
        sell.userId = 7;
        sell.brokerId = "M0002";
        host.PlaceOrder(sell);
        testhost::OrderSpec buy = sell;
        buy.side = 1;
        buy.userId = kDealer;
        buy.brokerId = "M0001";
        buy.account = "AB1234";
        host.PlaceOrder(buy);
    }
    std::vector<testhost::Bytes> confirmations, trades;
    for (const testhost::OrderMessage& m : host.OrderMessages()) {
        if (m.userId != kDealer) continue;
        if (m.Code() == 2073) confirmations.push_back(m.msg);
        if (m.Code() == 2222) trades.push_back(m.msg);
    }
    for (size_t i = 0; i < confirmations.size() && i < trades.size(); ++i) {
        for (const testhost::Bytes* body : {&confirmations[i], &trades[i]}) {
            std::vector<uint8_t> frame(kFramePrefixLength + body->size());
            std::memcpy(frame.data() + kFramePrefixLength, body->data(), body->size());
            const int total = out.sender.GenerateLength(frame.data(), static_cast<int>(body->size()));
            out.sender.GenerateChecksum(frame.data(), total);
            out.frames.push_back(std::move(frame));
        }
    }
}

// The receiving end of the channel: the frame checked, its body handed on with the header turned.
// false for a frame the channel would refuse.
template <typename Hand>
bool Receive(CTCPValidator& receiver, std::vector<uint8_t>& frame, Hand hand) {
    gFrames->sender.GenerateSequenceNumber(frame.data());
    const uint32_t sequence = ReadBE32(frame.data() + 2);
    const int body = static_cast<int>(frame.size()) - kFramePrefixLength;
    if (!receiver.ValidateSequenceNumber(sequence)) return false;
    if (!receiver.ValidateChecksum(frame.data() + kFramePrefixLength, body, frame.data() + 6)) return false;
    uint8_t message[kHostMessageBuffer] = {};
    std::memcpy(message, frame.data() + kFramePrefixLength, static_cast<size_t>(body));
    CUtility::SwapHeader(message);
    hand(message, static_cast<size_t>(body));
    return true;
}

void Run(benchmark::State& state, CFOMessageTH* handler) {
    CTCPValidator receiver;
    // The receiver expects the sender's next number.
    while (receiver.ReceiveCounter() != gFrames->sender.SendCounter())
        receiver.ValidateSequenceNumber(receiver.ReceiveCounter() + 1);
    int64_t messages = 0;
    for (auto _ : state) {
        for (std::vector<uint8_t>& frame : gFrames->frames) {
            const bool ok = Receive(receiver, frame, [&](const uint8_t* msg, size_t length) {
                if (handler != nullptr) handler->HandleMessage(msg, length);
            });
            if (!ok) {
                state.SkipWithError("a frame was refused");
                return;
            }
        }
        // The message server takes the posted records and sends the texts on.
        if (handler != nullptr) platform::PumpMessages();
        messages += static_cast<int64_t>(gFrames->frames.size());
    }
    state.SetItemsProcessed(messages);
}

void BM_FrameChecks(benchmark::State& state) { Run(state, nullptr); }

void BM_DispatchToAQuietInterface(benchmark::State& state) {
    CQuietOTHostHelper quiet;
    COTHostHelper* helper = OTHostHelperSlot().exchange(&quiet);
    auto processor = std::make_shared<CFOMessage>();
    OTHostHelperSlot().store(helper);
    CFOMessageTH handler(processor);
    handler.SetSource(1);
    Run(state, &handler);
}

void BM_ConfirmationsAndTradesToTheMessageWindows(benchmark::State& state) {
    CFOMessageTH handler(CMessageServer::GetPublishedProcessor());
    handler.SetSource(1);
    Run(state, &handler);
}

BENCHMARK(BM_FrameChecks)->UseRealTime();
BENCHMARK(BM_DispatchToAQuietInterface)->UseRealTime();
BENCHMARK(BM_ConfirmationsAndTradesToTheMessageWindows)->UseRealTime();

void PrintSummary(const bench::RateReporter::RateOf& rate) {
    const double frames = rate("BM_FrameChecks/real_time");
    const double quiet = rate("BM_DispatchToAQuietInterface/real_time");
    const double full = rate("BM_ConfirmationsAndTradesToTheMessageWindows/real_time");
    std::printf("\nmessages per second: frame checks %.0f, dispatch to a quiet interface %.0f, "
                "confirmations and trades to the message windows %.0f\n",
                frames, quiet, full);
    if (full > 0) std::printf("the handlers' path takes %.1f x the quiet dispatch's time\n", quiet / full);
}

}  // namespace

int main(int argc, char** argv) {
    // Widgets: the order helper's handlers may reach windows of the interface thread.
    QApplication app(argc, argv);
    platform::SetCurrentThreadIndex(0);
    platform::AttachMessageQueue();
    bench::TempHome home;
    CreateSession();
    CRDMDB db;
    TFS_HANDLE tfs = bench::OpenDatabases(db, home.Path() / "db");
    gApp.m_MarketSession[1].m_nUserId = kDealer;
    gApp.m_MarketSession[1].UpdateShared([](MARKET_SHARED& s) {
        s.strBrokerId = "M0001";
        s.nBranchNumber = 1;
    });
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(1);
    COTHostHelperFO::Install();
    {
        Frames frames;
        BuildFrames(frames);
        gFrames = &frames;
        CMessageServer server;
        server.CreateHidden("message server");
        if (COTHostHelperFO* helper = COTHostHelperFO::Get()) helper->SetRowStore(std::make_unique<CNoRowStore>());
        gApp.RegisterWindow(WT_MESSAGE_SERVER, &server);
        CCountingWindow panes[2];
        for (CCountingWindow& pane : panes) {
            pane.CreateHidden("message window");
            gApp.RegisterWindow(WT_MESSAGE_WINDOW, &pane);
        }
        if (frames.frames.empty()) {
            std::printf("the host made no frames\n");
        } else {
            std::printf("%zu frames a batch (2073 and 2222 alternating)\n", frames.frames.size());
            bench::RateReporter reporter(PrintSummary);
            bench::RunAll(argc, argv, &reporter);
            std::printf("texts the message windows were sent: %lld\n",
                        static_cast<long long>(panes[0].texts + panes[1].texts));
        }
        for (CCountingWindow& pane : panes) gApp.UnregisterWindow(WT_MESSAGE_WINDOW, &pane);
        gApp.UnregisterWindow(WT_MESSAGE_SERVER, &server);
        gFrames = nullptr;
    }
    DeleteOTHostHelperFO();
    bench::CloseDatabases(db, tfs);
    DestroySession();
    return 0;
}
