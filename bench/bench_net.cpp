// Broadcast datagrams of eight LZO-packed 7208 packets from the test host through the UDP
// broadcast channel (worker thread 1) into the queues of the routed windows, beside bare
// lzo1x_decompress_safe of the same packets in the same run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <lzo/lzo1x.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>

#include "bench/bench_support.h"
#include "net/broadcast.h"
#include "net/udp.h"
#include "net/netenvironment.h"
#include "net/zplusthread.h"
#include "platform/messages.h"
#include "platform/workerthread.h"
#include "session/appsession.h"
#include "testhost/testhost.h"

namespace {

constexpr int kPacketsPerDatagram = 8;
constexpr long kDatagramsInFlight = 16;
// 7208 is routed to window types 16, 59 and 61.
constexpr int kRoutedTypes[] = {16, 59, 61};

std::atomic<long> gDelivered{0};

// A routed window: takes its copy off the queue and gives the node back.
class CSinkWnd : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_HOST_DATA) {
            gApp.m_Utility.ReleaseMessage(lParam, 1);
            gDelivered.fetch_add(1, std::memory_order_relaxed);
            return 0;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

// A market-by-price broadcast as the exchange sends it: mostly empty price levels.
testhost::Bytes Mbp(int i) {
    testhost::Bytes m = testhost::BuildHostMessage(7208, 262);
    m[42] = static_cast<uint8_t>(i);  // token
    m[45] = 0x11;
    for (size_t off = 64; off + 12 <= m.size() && off < 160; off += 16) {
        m[off + 2] = static_cast<uint8_t>(off * 7 + static_cast<size_t>(i));  // quantity and price
        m[off + 5] = static_cast<uint8_t>(off);
    }
    return m;
}


// The routed windows live on a thread of their own, as the displaying windows would.
class CSinkThread : public platform::CWorkerThread {
public:
    CSinkThread() : platform::CWorkerThread(3) {}
    std::vector<std::unique_ptr<CSinkWnd>> sinks;

protected:
    bool InitInstance() override {
        for (int type : kRoutedTypes) {
            sinks.push_back(std::make_unique<CSinkWnd>());
            sinks.back()->CreateHidden("sink");
            gApp.RegisterWindow(type, sinks.back().get());
        }
        return true;
    }
    void ExitInstance() override { sinks.clear(); }
};

struct Rig {
    testhost::CTestHost host;
    CZPlusThread channelThread{1};
    CSinkThread sinkThread;
    testhost::Bytes datagram;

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
        sinkThread.Start();
        channelThread.Start();
        channelThread.CreateBroadcastWindow();
        std::vector<testhost::Bytes> msgs;
        for (int i = 0; i < kPacketsPerDatagram; ++i) msgs.push_back(Mbp(i));
        datagram = testhost::BuildDatagram(8, msgs, true);
    }
    ~Rig() {
        channelThread.Stop();
        sinkThread.Stop();
        host.Stop();
    }
};

Rig* gRig = nullptr;

void BM_DatagramsToRoutedWindows(benchmark::State& state) {
    state.counters["datagram_bytes"] = static_cast<double>(gRig->datagram.size());
    if (gRig->datagram.size() > 1024) {
        state.SkipWithError("datagram longer than 1024 bytes");
        return;
    }
    // Copies per datagram: each packet goes to every routed window.
    const long copies = static_cast<long>(kPacketsPerDatagram) * static_cast<long>(std::size(kRoutedTypes));
    const long start = gDelivered.load();
    long sent = 0;
    for (auto _ : state) {
        // Keep a few datagrams in flight so that the socket buffer never overflows.
        while ((sent - (gDelivered.load(std::memory_order_relaxed) - start) / copies) >= kDatagramsInFlight)
            std::this_thread::yield();
        gRig->host.SendDatagram(gRig->datagram);
        ++sent;
    }
    const long target = start + sent * copies;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (gDelivered.load() < target && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    const long lost = target - gDelivered.load();
    if (lost > 0) gDelivered += lost;
    state.counters["packets"] =
        benchmark::Counter(static_cast<double>(sent * kPacketsPerDatagram), benchmark::Counter::kIsRate);
    state.counters["lost_copies"] = static_cast<double>(lost);
}

// The channel thread's share alone: unpacking and routing into the windows' queues, the windows
// on the same thread and drained after each datagram (no socket, no thread switch).
void BM_UnpackAndRouteOneThread(benchmark::State& state) {
    CBroadcast bcast(1, nullptr);
    bcast.CreateHidden("bench broadcast", 3);
    uint8_t ids[] = {1, 8};
    CUDP unpacker(&bcast, "127.0.0.1", "0", ids, "");
    std::vector<std::unique_ptr<CSinkWnd>> sinks;
    // Only these windows are routed to while this benchmark runs.
    std::vector<std::pair<int, CWnd*>> hidden;
    for (int type : kRoutedTypes) {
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
    testhost::Bytes work = gRig->datagram;
    long packets = 0;
    for (auto _ : state) {
        std::memcpy(work.data(), gRig->datagram.data(), work.size());
        packets += unpacker.UnpackBroadcastDatagram(work.data(), static_cast<int>(work.size()), 8);
        platform::PumpMessages();
    }
    for (auto& sink : sinks)
        for (int type : kRoutedTypes) gApp.UnregisterWindow(type, sink.get());
    for (auto& [type, w] : hidden) gApp.RegisterWindow(type, w);
    state.counters["packets"] = benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
}

void BM_BareDecompression(benchmark::State& state) {
    const testhost::Bytes& d = gRig->datagram;
    // The packets of the datagram: length, then LZO data.
    std::vector<std::pair<const uint8_t*, lzo_uint>> packets;
    for (size_t at = 4; at + 2 <= d.size();) {
        const lzo_uint len = static_cast<lzo_uint>((d[at] << 8) | d[at + 1]);
        packets.emplace_back(d.data() + at + 2, len);
        at += 2 + len;
    }
    uint8_t out[1059];
    long n = 0;
    for (auto _ : state) {
        for (const auto& p : packets) {
            lzo_uint outLen = sizeof out;
            lzo1x_decompress_safe(p.first, p.second, out, &outLen, nullptr);
            benchmark::DoNotOptimize(out[0]);
        }
        n += static_cast<long>(packets.size());
    }
    state.counters["packets"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DatagramsToRoutedWindows)->UseRealTime();
BENCHMARK(BM_UnpackAndRouteOneThread)->UseRealTime();
BENCHMARK(BM_BareDecompression)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    bench::MessageThread thread(argc, argv);
    CreateSession();
    lzo_init();
    {
        Rig rig;
        gRig = &rig;
        bench::RunAll(argc, argv);
        gRig = nullptr;
    }
    DestroySession();
    return 0;
}
