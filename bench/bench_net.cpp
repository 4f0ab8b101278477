// Broadcast fan-out against bare lzo1x_decompress_safe of the same packets, in one run, for the
// market-by-price and ticker mixes of the test host's generator:
//  (a) unpacking and routing on one thread: each datagram is unpacked inside the handler of a
//      notice to a channel window, as the broadcast channel's is, and the routed windows on that
//      thread are drained in the same run of its queue;
//  (b) datagrams from the test host through the UDP broadcast channel (worker thread 1) to the
//      handler of every routed window, each on a thread of its own; burst:1 sends one datagram at a
//      time with a few in flight, burst:16 sends bursts back to back (one system call each) as a
//      busy market does, so the channel finds a burst waiting when it wakes; burst:64 goes only to
//      an idle terminal and counts what the receive buffer could not absorb.
//      Besides lost copies, the counters give the receiving threads' switches onto a CPU, the
//      routed threads' wakes per burst (per datagram for burst:1), and the CPU time per datagram
//      of the channel's thread and of the routed windows' threads.
// Besides the rates (wall time), the summary gives CPU time per datagram: of the benchmark's
// thread for bare decompression and (a), of the channel's and the routed windows' threads for
// (b); on a shared machine these move less with its load.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <lzo/lzo1x.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include <immintrin.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>
#include <time.h>

#include "bench/bench_support.h"
#include "net/broadcast.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/udp.h"
#include "net/zplusthread.h"
#include "platform/messages.h"
#include "platform/workerthread.h"
#include "session/appsession.h"
#include "testhost/testhost.h"

namespace {

using testhost::BroadcastMix;

constexpr int kPacketsPerDatagram = 8;
constexpr long kDatagramsInFlight = 16;
constexpr int kDatagramVariety = 64;
constexpr uint8_t kStreamId = 8;
// The window types each mix's code is routed to: 7208 and 7202.
constexpr int kMbpTypes[] = {16, 59, 61};
constexpr int kTickerTypes[] = {14, 24, 58};
constexpr int kRouted = 3;
// The busy market's burst, back to back. The channel's receive buffer (the system's default, at
// least 32 KiB; the system counts a datagram of up to 1 KiB as 2304 bytes of it) holds 92 of them
// at the usual 208 KiB default: the host sends the next burst once the channel has read enough for
// it to fit, and keeps at most kBurstsInFlight bursts not yet handled by every routed window.
constexpr int kBurst = 16;
constexpr int kBurstsInFlight = 3;
constexpr int kDatagramCharge = 2304;
// A long burst, sent only to an idle terminal (nothing waiting on the
// socket or in a queue, nothing handled for a moment): its lost copies are what the receive buffer
// could not absorb while the channel read.
constexpr int kLongBurst = 64;

// Copies handled by the routed windows, each counted by its window's thread on a line of its own:
// slot 0 for windows on the benchmark's thread, 1.. for the sink threads.
struct alignas(64) DeliveredCount {
    std::atomic<long> n{0};
};
DeliveredCount gDeliveredBy[kRouted + 1];
thread_local int tSinkSlot = 0;
long Delivered() {
    long n = 0;
    for (const auto& c : gDeliveredBy) n += c.n.load(std::memory_order_relaxed);
    return n;
}

// CPU nanoseconds per datagram of each benchmark's last run, by mix: bare, (a), (b) one at a time,
// (b) in bursts.
double gCpuPerDatagram[4][2] = {};
// Receiving threads' switches onto a CPU per burst of (b), by mix: one at a time, in bursts.
double gSwitchesPerBurst[2][2] = {};
// Copies lost and sent in long bursts, by mix.
long gLongBurstCopies[2][2] = {};

uint64_t ThreadCpuNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

// Time another thread of the process has run and how often it was switched onto a CPU, from the
// scheduler's own counts.
struct TaskSched {
    uint64_t ns = 0;
    uint64_t switches = 0;
};
TaskSched TaskSchedOf(DWORD tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    TaskSched t;
    uint64_t waited = 0;
    in >> t.ns >> waited >> t.switches;
    return t;
}
std::atomic<uint32_t> gChecksum{0};

BroadcastMix MixOf(const benchmark::State& state) {
    return state.range(0) == 0 ? BroadcastMix::MarketByPrice : BroadcastMix::Ticker;
}

// A routed window's handler: reads the code and a few fields of its message, then releases it.
class CSinkWnd : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_HOST_DATA) {
            void* data = nullptr;
            if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data) {
                const auto* m = static_cast<const uint8_t*>(data);
                uint32_t sum = static_cast<uint32_t>(HostField16(m, 10));
                for (int off = 40; off < 104; off += 8) sum += m[off] + m[off + 5];
                m_sum += sum;
            }
            gApp.m_Utility.ReleaseMessage(lParam, 1);
            std::atomic<long>& delivered = gDeliveredBy[tSinkSlot].n;  // this thread's only
            delivered.store(delivered.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            return 0;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    ~CSinkWnd() override { gChecksum += m_sum; }

private:
    uint32_t m_sum = 0;
};

// The channel's handler of a socket notice, reading one datagram held in memory in place of the
// socket: it unpacks within one post batch, as the broadcast channel's notice handler does.
class CChannelWnd : public CWnd {
public:
    CChannelWnd(CNetworkProtocol& unpacker, const std::vector<testhost::Bytes>& datagrams)
        : m_unpacker(unpacker), m_datagrams(datagrams), m_work(kMaxDatagramLength) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_BROADCAST_DATA) return CWnd::WindowProc(msg, wParam, lParam);
        const testhost::Bytes& d = m_datagrams[m_next++ % m_datagrams.size()];
        std::memcpy(m_work.data(), d.data(), d.size());
        platform::PostBatch batch;
        packets += m_unpacker.UnpackBroadcastDatagram(m_work.data(), static_cast<int>(d.size()), kStreamId);
        return 0;
    }
    long packets = 0;

private:
    CNetworkProtocol& m_unpacker;
    const std::vector<testhost::Bytes>& m_datagrams;
    testhost::Bytes m_work;
    size_t m_next = 0;
};

// One routed window of each mix on a thread of its own, as displaying windows would be.
class CSinkThread : public platform::CWorkerThread {
public:
    CSinkThread(int index, int slot, int mbpType, int tickerType)
        : platform::CWorkerThread(index), m_slot(slot), m_types{mbpType, tickerType} {}
    std::vector<std::unique_ptr<CSinkWnd>> sinks;

protected:
    bool InitInstance() override {
        tSinkSlot = m_slot;
        for (int type : m_types) {
            sinks.push_back(std::make_unique<CSinkWnd>());
            sinks.back()->CreateHidden("sink");
            gApp.RegisterWindow(type, sinks.back().get());
        }
        return true;
    }
    void ExitInstance() override {
        for (size_t i = 0; i < sinks.size(); ++i) gApp.UnregisterWindow(m_types[i], sinks[i].get());
        sinks.clear();
    }

private:
    int m_slot;
    int m_types[2];
};

struct Rig {
    testhost::CTestHost host;
    CZPlusThread channelThread{1};
    std::vector<std::unique_ptr<CSinkThread>> sinkThreads;
    std::vector<testhost::Bytes> datagrams[2];

    Rig() {
        const uint16_t port = testhost::FreeUdpPort();
        CNetEnvironment& env = GetNetEnvironment();
        env.SetSetting(0, 0, "PrimaryMarketProtocol", "X25");
        env.SetSetting(0, 0, "SecondaryMarketProtocol", "UDP");
        env.SetSetting(0, 0, "SecondaryMarketAddressUDP", "127.0.0.1");
        env.SetSetting(0, 0, "SecondaryMarketCallDataUDP", std::to_string(port));
        env.SetSetting(0, 0, "LocalIPAddress", "127.0.0.1");
        host.Start({});
        host.SetBroadcastDestination("127.0.0.1", port);
        for (int i = 0; i < kRouted; ++i) {
            sinkThreads.push_back(std::make_unique<CSinkThread>(3 + i, 1 + i, kMbpTypes[i], kTickerTypes[i]));
            sinkThreads.back()->Start();
        }
        channelThread.Start();
        channelThread.CreateBroadcastWindow();
        for (int mix = 0; mix < 2; ++mix) {
            for (int i = 0; i < kDatagramVariety; ++i)
                datagrams[mix].push_back(testhost::BuildMixDatagram(
                    mix == 0 ? BroadcastMix::MarketByPrice : BroadcastMix::Ticker, kStreamId, i));
        }
    }
    ~Rig() {
        channelThread.Stop();
        for (auto& t : sinkThreads) t->Stop();
        host.Stop();
    }
};

Rig* gRig = nullptr;

void BM_DatagramsToHandlers(benchmark::State& state) {
    const auto& datagrams = gRig->datagrams[state.range(0)];
    const int burst = static_cast<int>(state.range(1));
    size_t longest = 0;
    for (const auto& d : datagrams) longest = std::max(longest, d.size());
    state.counters["datagram_bytes"] = static_cast<double>(longest);
    for (const auto& d : datagrams) {
        if (d.size() > 1024) {
            state.SkipWithError("datagram longer than 1024 bytes");
            return;
        }
    }
    // The test host sends a burst from a run of the mix's datagrams, wrapping round.
    std::vector<const testhost::Bytes*> ring;
    for (int i = 0; i < kDatagramVariety + burst; ++i) ring.push_back(&datagrams[static_cast<size_t>(i % kDatagramVariety)]);
    // Handled copies per datagram: each packet reaches every routed window.
    const long copies = static_cast<long>(kPacketsPerDatagram) * kRouted;
    const long start = Delivered();
    long sent = 0;
    const auto receivers = [] {
        TaskSched all = TaskSchedOf(gRig->channelThread.ThreadId());
        for (auto& t : gRig->sinkThreads) {
            const TaskSched one = TaskSchedOf(t->ThreadId());
            all.ns += one.ns;
            all.switches += one.switches;
        }
        return all;
    };
    // Room for a burst in the channel's receive buffer: the system's own accounting of it.
    const auto* udp = dynamic_cast<const CUDP*>(
        static_cast<CNetworkWindow*>(gApp.GetChannelWindow(3))->GetTransport());
    const int channelSocket = udp ? udp->GetSocket() : -1;
    const auto roomForBurst = [&] {
        uint32_t mem[SK_MEMINFO_VARS] = {};
        socklen_t len = sizeof mem;
        if (::getsockopt(channelSocket, SOL_SOCKET, SO_MEMINFO, mem, &len) != 0) return true;
        return mem[SK_MEMINFO_RMEM_ALLOC] + static_cast<uint32_t>(burst * kDatagramCharge) <= mem[SK_MEMINFO_RCVBUF];
    };
    // Nothing waits on the socket or in the channel's or a routed window's queue, and nothing was
    // handled for a moment.
    const auto idle = [&] {
        const auto quiet = [&] {
            uint32_t mem[SK_MEMINFO_VARS] = {};
            socklen_t len = sizeof mem;
            if (::getsockopt(channelSocket, SOL_SOCKET, SO_MEMINFO, mem, &len) == 0 && mem[SK_MEMINFO_RMEM_ALLOC] != 0)
                return false;
            if (platform::PostQueueDepth(gApp.GetChannelWindow(3)->GetSafeHwnd()) != 0) return false;
            for (auto& t : gRig->sinkThreads)
                for (auto& sink : t->sinks)
                    if (platform::PostQueueDepth(sink->GetSafeHwnd()) != 0) return false;
            return true;
        };
        const long handled = Delivered();
        if (!quiet()) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return quiet() && Delivered() == handled;
    };
    const auto sinkWakes = [] {
        uint64_t n = 0;
        for (auto& t : gRig->sinkThreads) n += platform::WakeEventCount(t->ThreadId());
        return n;
    };
    const TaskSched before = receivers();
    const TaskSched channelBefore = TaskSchedOf(gRig->channelThread.ThreadId());
    const uint64_t wakesBefore = sinkWakes();
    for (auto _ : state) {
        if (burst == 1) {
            // A few datagrams in flight, so that the socket buffer never overflows.
            while ((sent - (Delivered() - start) / copies) >= kDatagramsInFlight) std::this_thread::yield();
            gRig->host.SendDatagram(*ring[static_cast<size_t>(sent % kDatagramVariety)]);
        } else if (burst > kBurst) {
            while (!idle()) {
            }
            if (gRig->host.SendDatagrams(&ring[static_cast<size_t>(sent % kDatagramVariety)], burst) != burst) {
                state.SkipWithError("the test host could not send a whole burst");
                break;
            }
        } else {
            while ((sent + burst - (Delivered() - start) / copies) > burst * kBurstsInFlight || !roomForBurst())
                for (int i = 0; i < 64; ++i) _mm_pause();
            const int went = gRig->host.SendDatagrams(&ring[static_cast<size_t>(sent % kDatagramVariety)], burst);
            if (went != burst) {
                state.SkipWithError("the test host could not send a whole burst");
                break;
            }
        }
        sent += burst;
    }
    const long target = start + sent * copies;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (Delivered() < target && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    const TaskSched after = receivers();
    const TaskSched channelAfter = TaskSchedOf(gRig->channelThread.ThreadId());
    const uint64_t wakesAfter = sinkWakes();
    const long lost = target - Delivered();
    const int variant = burst == 1 ? 0 : 1;
    if (burst > kBurst) {
        gLongBurstCopies[state.range(0)][0] = lost;
        gLongBurstCopies[state.range(0)][1] = sent * copies;
    } else if (sent > 0) {
        gCpuPerDatagram[2 + variant][state.range(0)] =
            static_cast<double>(after.ns - before.ns) / static_cast<double>(sent);
        gSwitchesPerBurst[variant][state.range(0)] =
            static_cast<double>(after.switches - before.switches) * burst / static_cast<double>(sent);
    }
    // What was lost is counted as handled, so the next run's in-flight count starts even.
    if (lost > 0) gDeliveredBy[0].n += lost;
    state.SetItemsProcessed(sent * kPacketsPerDatagram);
    state.counters["lost_copies"] = static_cast<double>(lost);
    state.counters["switches_per_burst"] = gSwitchesPerBurst[variant][state.range(0)];
    if (sent > 0) {
        const double bursts = static_cast<double>(sent) / burst;
        state.counters["channel_switches_per_burst"] = static_cast<double>(channelAfter.switches - channelBefore.switches) / bursts;
        // Where the receiving CPU goes: the channel's thread and the routed windows' threads.
        const double channelNs = static_cast<double>(channelAfter.ns - channelBefore.ns);
        state.counters["channel_us_per_datagram"] = channelNs / 1000.0 / static_cast<double>(sent);
        state.counters["sinks_us_per_datagram"] =
            (static_cast<double>(after.ns - before.ns) - channelNs) / 1000.0 / static_cast<double>(sent);
        state.counters["sink_wakes_per_burst"] = static_cast<double>(wakesAfter - wakesBefore) / bursts;
    }
}

void BM_UnpackAndRouteOneThread(benchmark::State& state) {
    const BroadcastMix mix = MixOf(state);
    const auto& datagrams = gRig->datagrams[state.range(0)];
    CBroadcast bcast(1, nullptr);
    bcast.CreateHidden("bench broadcast", 3);
    uint8_t ids[] = {1, kStreamId};
    CUDP unpacker(&bcast, "127.0.0.1", "0", ids, "");
    std::vector<std::unique_ptr<CSinkWnd>> sinks;
    // Only these windows are routed to while this benchmark runs.
    std::vector<std::pair<int, CWnd*>> hidden;
    for (int type : mix == BroadcastMix::MarketByPrice ? kMbpTypes : kTickerTypes) {
        for (int slot = 0; slot < gApp.GetSlotCount(type); ++slot) {
            if (CWnd* w = gApp.GetWindow(type, slot)) {
                gApp.UnregisterWindow(type, w);
                hidden.emplace_back(type, w);
            }
        }
        sinks.push_back(std::make_unique<CSinkWnd>());
        sinks.back()->CreateHidden("sink");
        gApp.RegisterWindow(type, sinks.back().get());
    }
    CChannelWnd channel(unpacker, datagrams);
    channel.CreateHidden("bench channel");
    platform::PumpMessages();  // the thread's loop is watched from its first run on
    const uint64_t cpuBefore = ThreadCpuNs();
    for (auto _ : state) {
        // As a socket notifier gives its notice: handled on the loop's next turn, no wake.
        platform::PostNotice(channel.GetSafeHwnd(), WM_BROADCAST_DATA, 0, FD_READ);
        platform::PumpMessages();
    }
    if (state.iterations() > 0)
        gCpuPerDatagram[1][state.range(0)] =
            static_cast<double>(ThreadCpuNs() - cpuBefore) / static_cast<double>(state.iterations());
    const long packets = channel.packets;
    for (auto& sink : sinks)
        for (int type : mix == BroadcastMix::MarketByPrice ? kMbpTypes : kTickerTypes)
            gApp.UnregisterWindow(type, sink.get());
    for (auto& [type, w] : hidden) gApp.RegisterWindow(type, w);
    state.SetItemsProcessed(packets);
}

void BM_BareDecompression(benchmark::State& state) {
    // The packets of the datagrams: length, then LZO data.
    std::vector<std::pair<const uint8_t*, lzo_uint>> packets;
    for (const auto& d : gRig->datagrams[state.range(0)]) {
        for (size_t at = 4; at + 2 <= d.size();) {
            const lzo_uint len = static_cast<lzo_uint>((d[at] << 8) | d[at + 1]);
            packets.emplace_back(d.data() + at + 2, len);
            at += 2 + len;
        }
    }
    uint8_t out[1059];
    long n = 0;
    size_t next = 0;
    const uint64_t cpuBefore = ThreadCpuNs();
    for (auto _ : state) {
        for (int i = 0; i < kPacketsPerDatagram; ++i) {
            const auto& p = packets[next++ % packets.size()];
            lzo_uint outLen = sizeof out;
            lzo1x_decompress_safe(p.first, p.second, out, &outLen, nullptr);
            benchmark::DoNotOptimize(out[0]);
        }
        n += kPacketsPerDatagram;
    }
    if (state.iterations() > 0)
        gCpuPerDatagram[0][state.range(0)] =
            static_cast<double>(ThreadCpuNs() - cpuBefore) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(n);
}

void MixArgs(benchmark::internal::Benchmark* b) { b->ArgName("mix")->Arg(0)->Arg(1)->UseRealTime(); }
void MixBurstArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mix", "burst"})->ArgsProduct({{0, 1}, {1, kBurst, kLongBurst}})->UseRealTime();
}

BENCHMARK(BM_BareDecompression)->Apply(MixArgs);
BENCHMARK(BM_UnpackAndRouteOneThread)->Apply(MixArgs);
BENCHMARK(BM_DatagramsToHandlers)->Apply(MixBurstArgs);

void PrintRatios(const bench::RateReporter::RateOf& rate) {
    const char* names[] = {"market-by-price", "ticker"};
    for (int mix = 0; mix < 2; ++mix) {
        const std::string suffix = "/mix:" + std::to_string(mix) + "/real_time";
        const double bare = rate("BM_BareDecompression" + suffix);
        if (bare <= 0) continue;
        const auto handlers = [&](int burst) {
            return rate("BM_DatagramsToHandlers/mix:" + std::to_string(mix) + "/burst:" + std::to_string(burst) +
                        "/real_time");
        };
        std::printf("%-16s bare %.2fM packets/s  (a) unpack+route %.1f %%  (b) to handlers %.1f %% one at a time, "
                    "%.1f %% in bursts of %d\n",
                    names[mix], bare / 1e6, 100.0 * rate("BM_UnpackAndRouteOneThread" + suffix) / bare,
                    100.0 * handlers(1) / bare, 100.0 * handlers(kBurst) / bare, kBurst);
        const double* cpu = gCpuPerDatagram[0] + mix;
        if (gCpuPerDatagram[0][mix] <= 0) continue;
        const auto share = [&](int i) { return gCpuPerDatagram[i][mix] > 0 ? 100.0 * *cpu / gCpuPerDatagram[i][mix] : 0.0; };
        std::printf("%-16s CPU per datagram: bare %.2f us  (a) %.2f us = %.1f %%  (b) %.2f us = %.1f %% one at a time, "
                    "%.2f us = %.1f %% in bursts\n",
                    "", *cpu / 1000, gCpuPerDatagram[1][mix] / 1000, share(1), gCpuPerDatagram[2][mix] / 1000, share(2),
                    gCpuPerDatagram[3][mix] / 1000, share(3));
        std::printf("%-16s receiving threads' switches onto a CPU per burst: %.1f one at a time (per datagram), "
                    "%.1f per burst of %d\n",
                    "", gSwitchesPerBurst[0][mix], gSwitchesPerBurst[1][mix], kBurst);
        if (gLongBurstCopies[mix][1] > 0)
            std::printf("%-16s bursts of %d to an idle terminal: %ld of %ld copies lost\n", "", kLongBurst,
                        gLongBurstCopies[mix][0], gLongBurstCopies[mix][1]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::MessageThread thread(argc, argv);
    CreateSession();
    lzo_init();
    {
        Rig rig;
        gRig = &rig;
        bench::RateReporter reporter(PrintRatios);
        bench::RunAll(argc, argv, &reporter);
        gRig = nullptr;
    }
    DestroySession();
    return 0;
}
