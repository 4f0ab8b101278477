// The option chain fed end to end: LZO-packed datagrams from the test host on loopback, through
// the broadcast channel (worker thread 1), the UI helper and the market-watch thread handler
// (thread 5, which hands the chain the rows of the contracts it shows) to the option chain on the
// GUI thread, which applies them to its cells (the cell rules, change marks and implied
// volatilities under the chosen model). The chain shows a series of 50 strikes of the index, calls
// and puts: 100 contracts.
//
// Each datagram holds eight messages over the series' contracts: five market-by-price pictures
// (7208), two market-watch messages of two contracts (7201) and a ticker message of two trades
// (7202). Two mixes, beside the five 500-row watches of bench_mwfeed's rig:
//  alone:         a series of the last expiry, which no watch shows: only the chain applies it;
//  with watches:  a series of the first expiry, which the first three watches show as well.
// Measured in alternating rounds (bench_support.h, as bench_mwfeed): packets per second applied,
// from the first datagram sent until the last delivery was released, against bare
// lzo1x_decompress_safe of the same packets on one CPU in the same round; besides, each stage's
// CPU time per packet.
#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_watches.h"

#include "calculators/optionchain.h"
#include "controls/gridctrl.h"
#include "platform/messages.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "testhost/marketdata.h"
#include "testhost/testhost.h"

namespace {

constexpr int kStrikes = 50;
constexpr size_t kLongestDatagram = 1024;
// The watches' aim in bench_mwfeed.
constexpr double kAimPercent = 10.0;

enum ChainMix { kAlone, kWithWatches, kChainMixes };
const char* const kChainMixNames[kChainMixes] = {"chain alone", "chain with watches"};

// bench_mwfeed's market with 50 strikes to every expiry.
testhost::MarketSpec ChainSpec() {
    testhost::MarketSpec spec = bench::feed::Spec();
    spec.strikes = kStrikes;
    return spec;
}

// One series: its texts as the chain's fields take them and its contracts.
struct Series {
    std::string instrument, symbol, expiry;
    std::vector<int32_t> tokens;
};

// bench_mwfeed's rig on the larger market, with the option chain made on the GUI thread, shown to
// thread 5, and the two series' datagrams.
struct ChainRig : bench::feed::Rig {
    ChainRig() : bench::feed::Rig(false, bench::feed::kWatches, ChainSpec()) {
        if (error != nullptr) return;
        // The index's first and last expiries: the watches show options of the first two only.
        int32_t first = INT32_MAX, last = 0;
        for (const testhost::ContractLine& c : market.contracts)
            if (c.assetToken == bench::feed::kIndex && c.instrument == "OPTIDX") {
                first = std::min(first, c.expiry);
                last = std::max(last, c.expiry);
            }
        series[kAlone] = SeriesOf(last);
        series[kWithWatches] = SeriesOf(first);
        for (int mix = 0; mix < kChainMixes; ++mix) {
            if (series[mix].tokens.size() != 2 * kStrikes) {
                error = "the generated market has no series of 50 strikes";
                return;
            }
            for (int i = 0; i < bench::feed::kDatagramVariety; ++i) {
                datagrams[mix].push_back(
                    testhost::BuildOptionChainMixDatagram(series[mix].tokens, bench::feed::kStreamId, i));
                if (datagrams[mix].back().size() > kLongestDatagram) {
                    error = "a chain datagram is longer than the channel reads";
                    return;
                }
            }
        }
        chainFrame.Create("Options Chain", WS_OVERLAPPEDWINDOW, RECT{0, 0, 1024, 650}, nullptr, 0);
        chain.reset(new COptionChain());
        if (!chain->CreateView(&chainFrame, 0x50800000, RECT{0, 0, 1024, 650}) ||
            gApp.RegisterWindow(WT_OPTION_CHAIN, chain.get()) < 0) {
            error = "the option chain was not made";
            return;
        }
        // Thread 5 hands a shown chain its rows.
        WINDOW_VIEW view;
        view.cVisible = 1;
        gApp.PublishWindowView(WT_OPTION_CHAIN, chain->GetSafeHwnd(), view);
    }
    ~ChainRig() {
        if (chain) {
            chain->CloseChain();
            gApp.UnregisterWindow(WT_OPTION_CHAIN, chain.get());
            chain->DestroyWindow();
            chain.reset();
        }
        chainFrame.DestroyWindow();
        platform::PumpMessages();
    }

    Series SeriesOf(int32_t expiry) const {
        Series s;
        for (const testhost::ContractLine& c : market.contracts) {
            if (c.assetToken != bench::feed::kIndex || c.instrument != "OPTIDX" || c.expiry != expiry) continue;
            if (s.tokens.empty()) {
                char text[16] = {};
                CUtility::SecondsToDateText(c.expiry, text);
                s.instrument = c.instrument;
                s.symbol = c.symbol;
                s.expiry = text;
            }
            s.tokens.push_back(c.token);
        }
        return s;
    }

    // The chain set up on the mix's series, as the dealer's Enter in its fields sets it up; false
    // when it did not show the series' strikes.
    bool ShowSeries(int mix) {
        if (shown == mix) return true;
        const Series& s = series[mix];
        chain->GetControl(COptionChain::kInstrument)->SetWindowText(s.instrument);
        chain->GetControl(COptionChain::kSymbol)->SetWindowText(s.symbol);
        chain->GetControl(COptionChain::kExpiry)->SetWindowText(s.expiry);
        if (chain->SetUpChain("", "", false) != COptionChain::kShown || chain->GetGrid()->GetRowCount() != kStrikes)
            return false;
        // The subscriptions reach thread 5 before the next datagram does.
        platform::PumpMessages();
        shown = mix;
        return true;
    }

    // Marks each row's call bid; RowsQuoted then counts the rows whose bid the feed wrote since.
    static constexpr const char* kUnquoted = "?";
    static constexpr int kCallBid = 6;
    void MarkRowsUnquoted() {
        for (int r = 0; r < chain->GetGrid()->GetRowCount(); ++r) chain->GetGrid()->SetItemText(r, kCallBid, kUnquoted);
    }
    int RowsQuoted() const {
        int quoted = 0;
        for (int r = 0; r < chain->GetGrid()->GetRowCount(); ++r)
            if (chain->GetGrid()->GetItemText(r, kCallBid) != kUnquoted) ++quoted;
        return quoted;
    }

    Series series[kChainMixes];
    std::vector<testhost::Bytes> datagrams[kChainMixes];
    CWidgetWnd chainFrame;
    std::unique_ptr<COptionChain, platform::WindowDeleter> chain;
    int shown = -1;
};

ChainRig* gRig = nullptr;

// The watches' analytics on, as a dealer's terminal with implied volatilities has them.
void UseAnalytics() {
    gApp.m_bImpVolatility = 1;
    gApp.m_bOptionGreeks = 1;
}

void BM_FeedToTheOptionChain(benchmark::State& state) {
    const int mix = static_cast<int>(state.range(0));
    UseAnalytics();
    if (gRig->error == nullptr && !gRig->ShowSeries(mix)) gRig->error = "the chain did not show its series";
    if (gRig->error != nullptr) {
        state.SkipWithError(gRig->error);
        return;
    }
    long packets = 0;
    for (auto _ : state)
        packets += bench::feed::RunPipeline(*gRig, gRig->datagrams[mix], std::chrono::milliseconds(100)).packets;
    state.SetItemsProcessed(packets);
}
BENCHMARK(BM_FeedToTheOptionChain)->ArgName("mix")->DenseRange(0, kChainMixes - 1)->UseRealTime()->Iterations(5);

void PrintRounds() {
    if (gRig->error != nullptr) {
        std::printf("no rounds: %s\n", gRig->error);
        return;
    }
    UseAnalytics();
    std::vector<const std::vector<testhost::Bytes>*> mixes;
    for (int mix = 0; mix < kChainMixes; ++mix) mixes.push_back(&gRig->datagrams[mix]);
    int quoted[kChainMixes] = {};
    bool setUp = true;
    const std::vector<bench::feed::MixFigures> figures =
        bench::feed::RunRounds(*gRig, mixes, bench::feed::kPacketsPerDatagram, [&](int mix) {
            // What the last rounds of the other mix wrote is counted before the chain changes series.
            if (gRig->shown >= 0) quoted[gRig->shown] = std::max(quoted[gRig->shown], gRig->RowsQuoted());
            setUp = gRig->ShowSeries(mix) && setUp;
            gRig->MarkRowsUnquoted();
        });
    if (gRig->shown >= 0) quoted[gRig->shown] = std::max(quoted[gRig->shown], gRig->RowsQuoted());
    if (!setUp) std::printf("the chain did not always show its series: the figures are not the chain's\n");
    bench::feed::PrintRoundsHead("the option chain");
    for (int mix = 0; mix < kChainMixes; ++mix) {
        bench::feed::PrintMixFigures(kChainMixNames[mix], 20, figures[static_cast<size_t>(mix)], kAimPercent);
        // What the figures count must have reached the dealer's cells.
        std::printf("%-20s   rows whose call bid a round wrote: %d of %d\n", "", quoted[mix], kStrikes);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRig(argc, argv, gRig, [](const bench::RateReporter::RateOf&) { PrintRounds(); });
}
