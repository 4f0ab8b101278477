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
using bench::feed::kDatagramVariety;
using bench::feed::kFutures;
using bench::feed::kIndexTicks;
using bench::feed::kMixes;
using bench::feed::kMixNames;
using bench::feed::kMostNodesHeld;
using bench::feed::kOptions;
using bench::feed::kOptionsPlain;
using bench::feed::kPacketsPerDatagram;
using bench::feed::NodesHeld;
using bench::feed::Rig;
constexpr int kBurst = 8;

Rig* gRig = nullptr;

// One measured run of a mix: what went through and the CPU time of each stage.
struct Slice {
    long packets = 0;  // routed by the channel
    long lost = 0;     // sent and never routed
    double wallNs = 0;
    double stageNs[4] = {};  // channel, thread 5, thread 4, GUI thread
};
const char* const kStageNames[4] = {"channel (unpack, route)", "thread 5 (helper, results)", "thread 4 (store)",
                                    "GUI thread (apply)"};

uint64_t CpuOf(DWORD tid) { return bench::TaskSchedOf(tid).ns; }

// Sends the mix's datagrams for about sliceMs and pumps the GUI thread until every delivery of
// them was handled and released.
Slice RunPipeline(int mix, std::chrono::milliseconds sliceMs) {
    Rig& rig = *gRig;
    gApp.m_bImpVolatility = AnalyticsOn(mix) ? 1 : 0;
    gApp.m_bOptionGreeks = AnalyticsOn(mix) ? 1 : 0;
    const auto& datagrams = rig.datagrams[mix];
    const int heldBefore = NodesHeld();
    const int routedBefore = rig.Routed();
    const DWORD tids[3] = {rig.channel->ThreadId(), rig.handlers->ThreadId(), rig.storeThread->ThreadId()};
    uint64_t before[4] = {CpuOf(tids[0]), CpuOf(tids[1]), CpuOf(tids[2]), bench::ThreadCpuNs()};
    std::atomic<long> sent{0};
    std::atomic<bool> done{false};
    const auto t0 = std::chrono::steady_clock::now();
    std::thread sender([&] {
        std::vector<const testhost::Bytes*> burst(kBurst);
        long at = 0;
        while (std::chrono::steady_clock::now() - t0 < sliceMs) {
            if (NodesHeld() - heldBefore > kMostNodesHeld || !rig.RoomForBurst(kBurst)) {
                std::this_thread::yield();
                continue;
            }
            for (int i = 0; i < kBurst; ++i) burst[static_cast<size_t>(i)] = &datagrams[static_cast<size_t>((at + i) % kDatagramVariety)];
            const int went = rig.host.SendDatagrams(burst.data(), kBurst);
            at += went;
            sent += went;
        }
        done = true;
    });
    // The GUI thread applies while the sender sends, and until the last delivery was released.
    // The pools' count walks every node under the lock the channel takes its nodes with: it is
    // asked at most every 100 us, or the benchmark's polling would slow what it measures.
    auto idleSince = std::chrono::steady_clock::now(), askedAt = idleSince;
    int lastRouted = routedBefore;
    while (true) {
        platform::PumpMessages();
        const int routed = rig.Routed();
        const auto now = std::chrono::steady_clock::now();
        if (routed != lastRouted) {
            lastRouted = routed;
            idleSince = now;
        }
        if (!done || now - askedAt < std::chrono::microseconds(100)) continue;
        askedAt = now;
        if (routed - routedBefore >= sent * kPacketsPerDatagram && NodesHeld() <= heldBefore) break;
        // A datagram lost on the way: nothing moves for a while.
        if (now - idleSince > std::chrono::milliseconds(300) && NodesHeld() <= heldBefore) break;
    }
    Slice s;
    s.wallNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    sender.join();
    const uint64_t after[4] = {CpuOf(tids[0]), CpuOf(tids[1]), CpuOf(tids[2]), bench::ThreadCpuNs()};
    for (int i = 0; i < 4; ++i) s.stageNs[i] = static_cast<double>(after[i] - before[i]);
    s.packets = rig.Routed() - routedBefore;
    s.lost = sent * kPacketsPerDatagram - s.packets;
    return s;
}

// Bare decompression of the mix's packets on the GUI thread for about sliceMs; packets per ns.
double DecompressBare(int mix, std::chrono::milliseconds sliceMs) {
    std::vector<std::pair<const uint8_t*, lzo_uint>> packets;
    for (const auto& d : gRig->datagrams[mix])
        bench::ForEachPacket(d.data(), d.size(), [&](const uint8_t* p, lzo_uint len) { packets.emplace_back(p, len); });
    uint8_t out[1059];
    long done = 0;
    const auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t0 < sliceMs) {
        for (int i = 0; i < 64; ++i) {
            const auto& p = packets[static_cast<size_t>(done++) % packets.size()];
            lzo_uint outLen = sizeof out;
            lzo1x_decompress_safe(p.first, p.second, out, &outLen, nullptr);
            benchmark::DoNotOptimize(out[0]);
        }
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    return static_cast<double>(done) / ns;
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

constexpr int kRounds = 9;
constexpr auto kBareSlice = std::chrono::milliseconds(50);
constexpr auto kPipelineSlice = std::chrono::milliseconds(300);
// A round that lost a datagram on the way waits out the idle time that tells the loss: it is run
// again (at most this many times) rather than averaged in, and the losses are told apart.
constexpr int kMostRepeats = 3;
constexpr double kAimPercent = 10.0;

// Alternating rounds: in each, bare decompression of a mix's packets and then the mix through the
// watches, for every mix in turn.
void PrintRounds() {
    if (gRig->error != nullptr) {
        std::printf("no rounds: %s\n", gRig->error);
        return;
    }
    gRig->MarkRowsUnquoted();
    std::vector<double> ratio[kMixes], rate[kMixes], stage[kMixes][4];
    long lost[kMixes] = {};
    int lossyRounds[kMixes] = {}, leftOut[kMixes] = {};
    for (int round = 0; round < kRounds; ++round) {
        for (int mix = 0; mix < kMixes; ++mix) {
            double bare = 0;
            Slice s;
            for (int attempt = 0; attempt <= kMostRepeats; ++attempt) {
                bare = DecompressBare(mix, kBareSlice);
                s = RunPipeline(mix, kPipelineSlice);
                if (s.lost <= 0) break;
                lost[mix] += s.lost;
                ++lossyRounds[mix];
            }
            if (s.lost > 0) {
                ++leftOut[mix];
                continue;
            }
            if (s.packets <= 0 || bare <= 0) continue;
            const double r = static_cast<double>(s.packets) / s.wallNs;
            ratio[mix].push_back(100.0 * r / bare);
            rate[mix].push_back(r * 1e9);
            for (int i = 0; i < 4; ++i) stage[mix][i].push_back(s.stageNs[i] / 1000.0 / static_cast<double>(s.packets));
        }
    }
    std::printf("%d rounds of %lld ms through the watches against %lld ms of bare decompression on one CPU; "
                "median [min-max]; aim %.0f %% for every mix\n",
                kRounds, static_cast<long long>(kPipelineSlice.count()), static_cast<long long>(kBareSlice.count()),
                kAimPercent);
    for (int mix = 0; mix < kMixes; ++mix) {
        if (ratio[mix].empty()) continue;
        const bench::Spread q = bench::SpreadOf(ratio[mix]), r = bench::SpreadOf(rate[mix]);
        std::printf("%-22s %8.0f packets/s applied [%.0f-%.0f], %6.2f %% [%.2f-%.2f] of bare decompression "
                    "(aim %.0f %%: %s)\n",
                    kMixNames[mix], r.median, r.low, r.high, q.median, q.low, q.high, kAimPercent,
                    q.median >= kAimPercent ? "met" : "not met");
        for (int i = 0; i < 4; ++i) {
            const bench::Spread c = bench::SpreadOf(stage[mix][i]);
            std::printf("%-22s   %-28s CPU %6.2f us per packet [%.2f-%.2f]\n", "", kStageNames[i], c.median, c.low, c.high);
        }
        if (lossyRounds[mix] > 0)
            std::printf("%-22s   %ld packets lost on the way in %d rounds, run again (%d left out after %d tries)\n", "",
                        lost[mix], lossyRounds[mix], leftOut[mix], kMostRepeats + 1);
    }
    // What the figures count must have reached the dealer's cells.
    std::printf("rows of the %d watches whose last traded price the rounds wrote: %d of %d\n", bench::feed::kWatches,
                gRig->QuotedRows(), bench::feed::kWatches * bench::feed::kRows);
    // The analytics' share: thread 5's time with them less without, of all the stages' time with them.
    if (!stage[kOptions][1].empty() && !stage[kOptionsPlain][1].empty()) {
        double all = 0;
        for (int i = 0; i < 4; ++i) all += bench::SpreadOf(stage[kOptions][i]).median;
        const double analytics = bench::SpreadOf(stage[kOptions][1]).median - bench::SpreadOf(stage[kOptionsPlain][1]).median;
        std::printf("analytics in the options mix: %.2f us per packet on thread 5, %.1f %% of the CPU time of all stages\n",
                    analytics, all > 0 ? 100.0 * analytics / all : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRig(argc, argv, gRig, [](const bench::RateReporter::RateOf&) { PrintRounds(); });
}
