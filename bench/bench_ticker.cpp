// The ticker feed end to end with the real CO ticker: LZO-packed datagrams of trades (7202 in the
// 26-byte layout of market 1, five records a message, eight messages a datagram, over the
// database's contracts) from the test host on loopback, through the broadcast channel (worker
// thread 1) to the ticker thread handler on thread 5, which hands every record to the CO ticker
// window's queue. The ticker is shown, scrolls on its own clock on the GUI thread, and every
// contract keeps the selection new contracts start with (all market types). Thread 5 also keeps
// the market watch's thread handler and the UI helper, which the same broadcasts reach.
//
// Measured in alternating rounds (bench_support.h, as bench_mwfeed): packets per second handled,
// from the first datagram sent until the last delivery was released, against bare
// lzo1x_decompress_safe of the same packets on one CPU in the same round; besides, thread 5's CPU
// time per record. bench_net's counting sinks give the bare routing figure of its own ticker mix.
#include <lzo/lzo1x.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_watches.h"

#include "indices/foticker.h"
#include "indices/ticker.h"
#include "net/tickerthrdhndlr.h"
#include "platform/messages.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "winbase/position.h"
#include "testhost/marketdata.h"
#include "testhost/testhost.h"

namespace {

constexpr int kRecordsPerMessage = 5;
// The longest datagram the channel takes.
constexpr size_t kLongestDatagram = 1024;
// The ticker shares thread 5 with the watches' results: the aim of the other mixes in bursts.
constexpr double kAimPercent = 25.0;

// The rig of the watches' feed without watches, with the ticker thread handler on thread 5 and a
// shown CO ticker on the GUI thread.
struct TickerRig : bench::feed::Rig {
    TickerRig() : bench::feed::Rig(false, 0) {
        if (error != nullptr) return;
        // Thread 5 reads the contracts' selection: the common database open there, as the logon opens it.
        gApp.InstallThreadDatabaseCommands();
        const HWND thread5 = handlers->GetThreadWindowHandle();
        ::SendMessage(thread5, WM_THREAD_OPEN_COMMON_DB, 1, 0);
        if (gApp.m_bCommonDbOpen[5] == 0) {
            error = "the common database did not open on thread 5";
            return;
        }
        commonOpen = true;
        ::SendMessage(thread5, WM_THREAD_CREATE_HANDLER, WT_TICKER_THREAD_HANDLER, 0);
        if (gApp.GetWindowCount(WT_TICKER_THREAD_HANDLER) == 0) {
            error = "the ticker thread handler was not made";
            return;
        }
        CFOTicker::Register();
        tickerFrame.Create("Ticker", WS_OVERLAPPEDWINDOW, RECT{0, 0, 800, CPosition::kTickerHeight}, nullptr, 0);
        ticker.reset(new CFOTicker());
        if (!ticker->CreateView(&tickerFrame, 0x50800000, RECT{0, 0, 800, CPosition::kTickerHeight})) {
            error = "the ticker was not made";
            return;
        }
        if (gApp.GetWindow(WT_FO_TICKER, 0) == nullptr && gApp.RegisterWindow(WT_FO_TICKER, ticker.get()) < 0) {
            error = "the ticker was not registered";
            return;
        }
        tickerFrame.ShowWindow(SW_SHOW);
        ticker->ShowWindow(SW_SHOW);
        ticker->SendMessage(WM_TIMER, kTickerTimerId, 0);  // its clock notes that it shows
        if (!ticker->Queue()->Shown()) {
            error = "the ticker does not show";
            return;
        }
        std::vector<testhost::TokenMarketData> contracts;
        for (const testhost::ContractLine& c : market.contracts) {
            if (c.token <= 1000) continue;
            testhost::TokenMarketData d;
            d.token = c.token;
            d.kind = 1;  // the normal market
            contracts.push_back(d);
        }
        if (contracts.empty()) {
            error = "the generated market has no contracts";
            return;
        }
        size_t next = 0;
        for (int i = 0; i < bench::feed::kDatagramVariety; ++i) {
            std::vector<testhost::Bytes> msgs;
            for (int m = 0; m < bench::feed::kPacketsPerDatagram; ++m) {
                std::vector<testhost::TokenMarketData> records;
                for (int r = 0; r < kRecordsPerMessage; ++r) {
                    testhost::TokenMarketData d = contracts[next++ % contracts.size()];
                    d.lastPrice = 10000 + (i * 7 + r) % 40 * 5;
                    d.lastQuantity = 25 * (1 + r % 4);
                    records.push_back(d);
                }
                msgs.push_back(testhost::BuildTicker(records, testhost::FeedLayout::CO, i));
            }
            tickerDatagrams.push_back(testhost::BuildDatagram(bench::feed::kStreamId, msgs, true));
            if (tickerDatagrams.back().size() > kLongestDatagram) {
                error = "a ticker datagram is longer than the channel reads";
                return;
            }
        }
    }
    ~TickerRig() {
        if (ticker) {
            gApp.UnregisterWindow(WT_FO_TICKER, ticker.get());
            ticker->DestroyWindow();
            ticker.reset();
        }
        tickerFrame.DestroyWindow();
        CAppFactory::UnregisterClass("CFOTicker");
        if (commonOpen) ::SendMessage(handlers->GetThreadWindowHandle(), WM_THREAD_CLOSE_COMMON_DB, 0, 0);
    }
    bool commonOpen = false;
    CWidgetWnd tickerFrame;
    std::unique_ptr<CFOTicker, platform::WindowDeleter> ticker;
    std::vector<testhost::Bytes> tickerDatagrams;
};

TickerRig* gRig = nullptr;

void BM_TickerFeedToCOTicker(benchmark::State& state) {
    if (gRig->error != nullptr) {
        state.SkipWithError(gRig->error);
        return;
    }
    long packets = 0;
    for (auto _ : state) packets += bench::feed::RunPipeline(*gRig, gRig->tickerDatagrams, std::chrono::milliseconds(100)).packets;
    state.SetItemsProcessed(packets * kRecordsPerMessage);
}
BENCHMARK(BM_TickerFeedToCOTicker)->UseRealTime()->Iterations(5);

void PrintRounds() {
    if (gRig->error != nullptr) {
        std::printf("no rounds: %s\n", gRig->error);
        return;
    }
    const std::vector<bench::feed::MixFigures> figures =
        bench::feed::RunRounds(*gRig, {&gRig->tickerDatagrams}, bench::feed::kPacketsPerDatagram);
    bench::feed::PrintRoundsHead("the CO ticker");
    const bench::feed::MixFigures& f = figures.front();
    bench::feed::PrintMixFigures("ticker (CO)", 14, f, kAimPercent);
    if (!f.stage[1].empty()) {
        const bench::Spread t5 = bench::SpreadOf(f.stage[1]);
        std::printf("%-14s   thread 5: CPU %.3f us per record [%.3f-%.3f] (%d records a packet)\n", "", t5.median / kRecordsPerMessage,
                    t5.low / kRecordsPerMessage, t5.high / kRecordsPerMessage, kRecordsPerMessage);
    }
    // What the figures count must have reached the bar.
    std::printf("items waiting or running in the ticker after the rounds: %d\n", gRig->ticker->ItemCount());
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRig(argc, argv, gRig, [](const bench::RateReporter::RateOf&) { PrintRounds(); });
}
