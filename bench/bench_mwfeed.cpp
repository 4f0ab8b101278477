// The market-watch feed end to end with the real windows: LZO-packed datagrams from the test host
// on loopback, through the broadcast channel (worker thread 1), the UI helper and the market-watch
// thread handler (thread 5: results and analytics), the market-watch store (thread 4) to five
// market watches of 500 rows each on the GUI thread (offscreen, cells written in the grid core).
// A program of its own: the watches need a QApplication, where bench_net runs a QCoreApplication.
//
// Mixes, each of eight messages to a datagram:
//  futures: six market-by-price pictures (7208) and two market-watch messages (7201) over the
//           futures contracts the watches show;
//  options: the same over the options (and their underlyings), analytics on; and again with the
//           analytics off, which gives their share;
//  index:   the index broadcast (7213) of one underlying whose 200 options are spread over the
//           five watches: money-ness and analytics of every dependent on every tick.
//  two-leg: six market-by-price pictures of the spreads' legs (7208) and two spread books (7211)
//           over the 100 spread rows (NOR, DIR and PVR of the futures spreads) each watch shows.
// Each is measured in alternating rounds (bench_support.h) against bare lzo1x_decompress_safe of
// the same packets on one CPU, in the same round: the ratio of packets per second applied in the
// watches (from the first datagram sent until the last delivery was released) to packets per
// second decompressed. Besides, the CPU time per packet of each stage: the channel (unpacking and
// routing), thread 5, thread 4 and the GUI thread (applying).
#include <lzo/lzo1x.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_watches.h"

#include "platform/messages.h"
#include "session/appsession.h"
#include "testhost/testhost.h"

namespace {

using bench::feed::AnalyticsOn;
using bench::feed::kFutures;
using bench::feed::kIndexTicks;
using bench::feed::kMixes;
using bench::feed::kMixNames;
using bench::feed::kOptions;
using bench::feed::kOptionsPlain;
using bench::feed::Rig;

Rig* gRig = nullptr;

void UseAnalyticsOf(int mix) {
    gApp.m_bImpVolatility = AnalyticsOn(mix) ? 1 : 0;
    gApp.m_bOptionGreeks = AnalyticsOn(mix) ? 1 : 0;
}

// The mix through the watches, with the analytics as the mix has them.
bench::feed::Slice RunPipeline(int mix, std::chrono::milliseconds sliceMs) {
    UseAnalyticsOf(mix);
    return bench::feed::RunPipeline(*gRig, gRig->datagrams[mix], sliceMs);
}

void BM_FeedToFiveWatches(benchmark::State& state) {
    if (gRig->error != nullptr) {
        state.SkipWithError(gRig->error);
        return;
    }
    const int mix = static_cast<int>(state.range(0));
    long packets = 0;
    for (auto _ : state) packets += RunPipeline(mix, std::chrono::milliseconds(100)).packets;
    state.SetItemsProcessed(packets);
}
BENCHMARK(BM_FeedToFiveWatches)->ArgName("mix")->DenseRange(0, kMixes - 1)->UseRealTime()->Iterations(5);

constexpr double kAimPercent = 10.0;

// Alternating rounds: in each, bare decompression of a mix's packets and then the mix through the
// watches, for every mix in turn.
void PrintRounds() {
    if (gRig->error != nullptr) {
        std::printf("no rounds: %s\n", gRig->error);
        return;
    }
    gRig->MarkRowsUnquoted();
    std::vector<const std::vector<testhost::Bytes>*> mixes;
    for (int mix = 0; mix < kMixes; ++mix) mixes.push_back(&gRig->datagrams[mix]);
    const std::vector<bench::feed::MixFigures> figures =
        bench::feed::RunRounds(*gRig, mixes, bench::feed::kPacketsPerDatagram, UseAnalyticsOf);
    bench::feed::PrintRoundsHead("the watches");
    for (int mix = 0; mix < kMixes; ++mix)
        bench::feed::PrintMixFigures(kMixNames[mix], 22, figures[static_cast<size_t>(mix)], kAimPercent);
    // What the figures count must have reached the dealer's cells.
    std::printf("rows of the %d watches whose last traded price the rounds wrote: %d of %d\n", bench::feed::kWatches,
                gRig->QuotedRows(), bench::feed::kWatches * bench::feed::kRows);
    // The analytics' share: thread 5's time with them less without, of all the stages' time with them.
    const auto& options = figures[kOptions].stage;
    const auto& plain = figures[kOptionsPlain].stage;
    if (!options[1].empty() && !plain[1].empty()) {
        double all = 0;
        for (int i = 0; i < 4; ++i) all += bench::SpreadOf(options[i]).median;
        const double analytics = bench::SpreadOf(options[1]).median - bench::SpreadOf(plain[1]).median;
        std::printf("analytics in the options mix: %.2f us per packet on thread 5, %.1f %% of the CPU time of all stages\n",
                    analytics, all > 0 ? 100.0 * analytics / all : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRig(argc, argv, gRig, [](const bench::RateReporter::RateOf&) { PrintRounds(); });
}
