// Broadcast fan-out against bare lzo1x_decompress_safe of the same packets, for the
// market-by-price, ticker and market-watch mixes of the test host's generator (the last: pictures
// 7208 and market-watch messages 7201 over the generated market's contracts):
//  (a) unpacking and routing on one thread: each datagram is unpacked inside the handler of a
//      notice to a channel window, as the broadcast channel's is, and the routed windows on that
//      thread are drained in the same run of its queue;
//  (b) datagrams from the test host through the UDP broadcast channel (worker thread 1) to the
//      handler of every routed window, on the thread the terminal keeps it on; burst:1 sends one datagram at a
//      time with a few in flight, burst:16 sends bursts back to back (one system call each) as a
//      busy market does, so the channel finds a burst waiting when it wakes; burst:64 goes only to
//      an idle terminal and counts what the receive buffer could not absorb.
//      Besides lost copies, the counters give the receiving threads' switches onto a CPU, the
//      routed threads' wakes per burst (per datagram for burst:1), and the CPU time per datagram
//      of the channel's thread and of the routed windows' threads.
// The wire: the same bursts sent the same way to a bare receiver instead, a thread placed as the
// channel's is that reads them with recvmmsg and, for "wire + decompress", decompresses every packet
// and does nothing else: the most any terminal could reach here; (b) is also given against it.
// The test host stands for another machine with a faster wire than the terminal: sending over
// loopback also runs the system's receive path on the sender's CPU, so with at least six CPUs to
// run on the bursts go from the last two (the benchmark's thread and one more), with three to five
// from the last one (which then may set the pace); the channel's and the routed windows' threads,
// and the benchmark's thread for bare decompression and (a), share the others.
// On a shared machine a CPU may run at half speed for a while, so that bare decompression alone
// moves by half between runs seconds apart; the ratios of the summary therefore come from
// alternating rounds after the benchmarks. Each round runs, for a short slice each and back to
// back: bare decompression and then (a) on one of the receivers' CPUs (the next one each round),
// bare decompression spread evenly over the receivers' CPUs, (b) in bursts and (b) one at a time,
// then the wire without and with decompression.
// (a) is compared with the round's bare decompression on its CPU, (b) with the spread one, by wall
// rate and by CPU time per datagram (the benchmark's thread for bare and (a), the channel's and the
// routed windows' threads for (b)); the summary gives the median and the range over the rounds.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <lzo/lzo1x.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <thread>
#include <vector>

#include <immintrin.h>
#include <arpa/inet.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "bench/bench_support.h"
#include "bench/bench_watches.h"
#include "net/broadcast.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/udp.h"
#include "net/zplusthread.h"
#include "platform/messages.h"
#include "platform/workerthread.h"
#include "session/appsession.h"
#include "testhost/marketdata.h"
#include "testhost/masterfiles.h"
#include "testhost/testhost.h"

namespace {

using testhost::BroadcastMix;

constexpr int kPacketsPerDatagram = 8;
constexpr long kDatagramsInFlight = 16;
constexpr int kDatagramVariety = 64;
constexpr uint8_t kStreamId = 8;
// The window types each code of the mixes is routed to: 7208, 7202 and 7201.
constexpr int kMbpTypes[] = {16, 59, 61};
constexpr int kTickerTypes[] = {14, 24, 58};
constexpr int kWatchTypes[] = {14, 24};
constexpr int kMixes = 3;
const char* const kMixNames[kMixes] = {"market-by-price", "ticker", "market-watch"};
// The market-watch mix's datagram: six pictures and two market-watch messages.
constexpr int kWatchMixPictures = 6;
// Copies the routed windows handle per datagram of a mix: each packet reaches every window its
// code is routed to.
long CopiesPerDatagram(int mix) {
    if (mix == 2) {
        return kWatchMixPictures * std::size(kMbpTypes) +
               (kPacketsPerDatagram - kWatchMixPictures) * std::size(kWatchTypes);
    }
    return static_cast<long>(kPacketsPerDatagram) * (mix == 0 ? std::size(kMbpTypes) : std::size(kTickerTypes));
}
// The window types a mix reaches.
std::vector<int> TypesOf(int mix) {
    switch (mix) {
    case 0: return {std::begin(kMbpTypes), std::end(kMbpTypes)};
    case 1: return {std::begin(kTickerTypes), std::end(kTickerTypes)};
    default: {
        std::vector<int> types(std::begin(kMbpTypes), std::end(kMbpTypes));
        types.insert(types.end(), std::begin(kWatchTypes), std::end(kWatchTypes));
        return types;
    }
    }
}
// The threads the terminal keeps those windows on: the market-watch and inquiry stores on worker
// thread 4, the market-watch, ticker and helper handlers on worker thread 5, and the alert settings
// dialog on the GUI thread, which a worker thread of its own stands for here.
struct SinkPlace {
    int thread;
    std::initializer_list<int> types;
};
const SinkPlace kSinkPlaces[] = {{4, {14, 16}}, {5, {24, 58, 61}}, {6, {59}}};
constexpr int kSinkThreads = 3;
// The busy market's burst, back to back. The host sends the next burst once the channel has read
// enough for it to fit in its receive buffer (the system counts a datagram of up to 1 KiB as 2304
// bytes of it), and keeps on their way, not yet handled by every routed window, as many bursts as
// the buffer surely holds: a busy market does not wait for the terminal, and fewer would make (b)
// wait on each round trip to the windows' handlers. The system gives back what the channel read in
// steps of up to a quarter of the buffer, so that is three quarters of it: 4 bursts at the usual
// 208 KiB default, at most kMostBurstsInFlight (which keeps the windows' queues short).
constexpr int kBurst = 16;
constexpr int kMostBurstsInFlight = 16;
constexpr int kDatagramCharge = 2304;
// A long burst, sent only to an idle terminal (nothing waiting on the
// socket or in a queue, nothing handled for a moment): its lost copies are what the receive buffer
// could not absorb while the channel read.
constexpr int kLongBurst = 64;
// (b)'s aim in bursts, by wall time against bare decompression, with sinks and with the watches.
constexpr double kBurstAimPercent = 25.0;

// Copies handled by the routed windows, each counted by its window's thread on a line of its own:
// slot 0 for windows on the benchmark's thread, 1.. for the sink threads.
struct alignas(64) DeliveredCount {
    std::atomic<long> n{0};
};
DeliveredCount gDeliveredBy[kSinkThreads + 1];
thread_local int tSinkSlot = 0;
long Delivered() {
    long n = 0;
    for (const auto& c : gDeliveredBy) n += c.n.load(std::memory_order_relaxed);
    return n;
}

// Receiving threads' switches onto a CPU per burst of (b), by mix: one at a time, in bursts.
double gSwitchesPerBurst[2][kMixes] = {};
// Copies lost and sent in long bursts, by mix.
long gLongBurstCopies[kMixes][2] = {};

using bench::TaskSched;
using bench::TaskSchedOf;
using bench::ThreadCpuNs;
std::atomic<uint32_t> gChecksum{0};

// Where the test equipment and the terminal run. The test host stands for another machine whose
// wire is faster than the terminal: over loopback, sending also runs the system's receive path on
// the sender's CPU, so with at least six CPUs it sends from the last two (a thread on each), with
// three to five from the last one; the receivers run on the others. With fewer than three all share
// the whole set.
struct CpuPlan {
    std::vector<int> senders;  // empty: no CPU of their own
    cpu_set_t receivers;
    bool apart = false;
};
CpuPlan gCpus;

void PlanCpus() {
    cpu_set_t all;
    CPU_ZERO(&all);
    if (::sched_getaffinity(0, sizeof all, &all) != 0) return;
    gCpus.receivers = all;
    const int count = CPU_COUNT(&all);
    if (count < 3) return;
    const int senders = count >= 6 ? 2 : 1;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && static_cast<int>(gCpus.senders.size()) < senders; --cpu) {
        if (!CPU_ISSET(cpu, &all)) continue;
        gCpus.senders.insert(gCpus.senders.begin(), cpu);
        CPU_CLR(cpu, &gCpus.receivers);
    }
    gCpus.apart = true;
}

// tid 0: the calling thread. An empty plan (affinity unknown) leaves the thread where it is.
bool PinThread(pid_t tid, const cpu_set_t& set) {
    return CPU_COUNT(&set) == 0 || ::sched_setaffinity(tid, sizeof set, &set) == 0;
}
void OnReceiverCpus() { PinThread(0, gCpus.receivers); }
// The calling thread onto the index-th sender CPU; the whole set without CPUs of their own.
void OnSenderCpu(size_t index = 0) {
    if (index >= gCpus.senders.size()) {
        PinThread(0, gCpus.receivers);
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(gCpus.senders[index], &one);
    PinThread(0, one);
}

// What one measured loop did: the benchmark's own iterations or a round's slice.
struct Slice {
    long datagrams = 0;
    long packets = 0;
    double wallNs = 0;  // from the first datagram until the last copy was handled
    double cpuNs = 0;   // of the threads doing the work being measured
};

double NsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

// A routed window's handler: reads the code and a few fields of its message, then releases it.
class CSinkWnd : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_HOST_DATA) {
            const void* data = nullptr;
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

// The routed windows that one thread of the terminal keeps.
class CSinkThread : public platform::CWorkerThread {
public:
    CSinkThread(int index, int slot, std::initializer_list<int> types)
        : platform::CWorkerThread(index), m_slot(slot), m_types(types) {}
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
    std::vector<int> m_types;
};

using bench::ForEachPacket;

// A socket's receive buffer as the system accounts it: {in use, size}; {0, 0} when unknown.
struct ReceiveMemory {
    uint32_t used = 0;
    uint32_t size = 0;
};
ReceiveMemory ReceiveMemoryOf(int socket) {
    uint32_t mem[SK_MEMINFO_VARS] = {};
    socklen_t len = sizeof mem;
    if (::getsockopt(socket, SOL_SOCKET, SO_MEMINFO, mem, &len) != 0) return {};
    return {mem[SK_MEMINFO_RMEM_ALLOC], mem[SK_MEMINFO_RCVBUF]};
}

// The bursts that may be on their way to a socket: as many as its receive buffer surely holds.
int BurstsInFlight(int socket) {
    const long bursts = static_cast<long>(ReceiveMemoryOf(socket).size) * 3 / 4 / (kBurst * kDatagramCharge);
    return static_cast<int>(std::clamp(bursts, 1L, static_cast<long>(kMostBurstsInFlight)));
}

// Room for a burst in a socket's receive buffer (unknown: room).
bool RoomForBurst(int socket, int burst) {
    const ReceiveMemory mem = ReceiveMemoryOf(socket);
    return mem.size == 0 || mem.used + static_cast<uint32_t>(burst * kDatagramCharge) <= mem.size;
}

// The least any terminal does with the feed, with nothing of the terminal: one thread, placed as
// the channel's is and with its receive buffer, reads the datagrams as they come (recvmmsg, as many
// at a time as the channel) and, when asked, decompresses every packet of them. Its rate is the
// ceiling this machine's loopback "wire" and the decompression together put on (b).
class BareReceiver {
public:
    BareReceiver() {
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_socket >= 0) AskBroadcastReceiveBuffer(m_socket);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof at;
        timeval wait{0, 20000};  // looks at m_stop this often
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&at), &len) != 0 ||
            ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) {
            return;
        }
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] { Run(); });
        while (m_tid.load() == 0) std::this_thread::yield();
    }
    ~BareReceiver() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_socket >= 0) ::close(m_socket);
    }
    uint16_t Port() const { return m_port; }
    int Socket() const { return m_socket; }
    pid_t Tid() const { return m_tid.load(); }
    long Received() const { return m_received.load(std::memory_order_relaxed); }
    void SetDecompress(bool on) { m_decompress.store(on); }

private:
    void Run() {
        m_tid = ::gettid();
        constexpr int kBatch = kDatagramsPerNotification;
        std::vector<uint8_t> buffers(static_cast<size_t>(kBatch) * kMaxDatagramLength);
        uint8_t out[1059];
        while (!m_stop) {
            mmsghdr headers[kBatch] = {};
            iovec iov[kBatch];
            sockaddr_in from[kBatch];
            for (int i = 0; i < kBatch; ++i) {
                iov[i] = {buffers.data() + static_cast<size_t>(i) * kMaxDatagramLength, kMaxDatagramLength};
                headers[i].msg_hdr.msg_iov = &iov[i];
                headers[i].msg_hdr.msg_iovlen = 1;
                headers[i].msg_hdr.msg_name = &from[i];  // the channel reads the sender's address too
                headers[i].msg_hdr.msg_namelen = sizeof from[i];
            }
            const int n = ::recvmmsg(m_socket, headers, kBatch, MSG_WAITFORONE, nullptr);
            if (n <= 0) continue;
            if (m_decompress.load(std::memory_order_relaxed)) {
                for (int i = 0; i < n; ++i) {
                    ForEachPacket(static_cast<const uint8_t*>(iov[i].iov_base), headers[i].msg_len,
                                  [&](const uint8_t* packet, lzo_uint len) {
                                      lzo_uint outLen = sizeof out;
                                      lzo1x_decompress_safe(packet, len, out, &outLen, nullptr);
                                      benchmark::DoNotOptimize(out[0]);
                                  });
                }
            }
            m_received.fetch_add(n, std::memory_order_relaxed);
        }
    }
    static constexpr size_t kMaxDatagramLength = 2048;
    int m_socket = -1;
    uint16_t m_port = 0;
    std::atomic<pid_t> m_tid{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_decompress{false};
    std::atomic<long> m_received{0};
    std::thread m_thread;
};

struct Rig {
    testhost::CTestHost host;
    CZPlusThread channelThread{1};
    std::vector<std::unique_ptr<CSinkThread>> sinkThreads;
    std::vector<testhost::Bytes> datagrams[kMixes];
    uint16_t port = testhost::FreeUdpPort();
    BareReceiver bare;

    Rig() {
        bench::UseLoopbackBroadcast(port);
        host.Start({});
        host.SetBroadcastDestination("127.0.0.1", port);
        for (int i = 0; i < kSinkThreads; ++i) {
            sinkThreads.push_back(std::make_unique<CSinkThread>(kSinkPlaces[i].thread, 1 + i, kSinkPlaces[i].types));
            sinkThreads.back()->Start();
        }
        channelThread.Start();
        channelThread.CreateBroadcastWindow();
        for (int mix = 0; mix < 2; ++mix) {
            for (int i = 0; i < kDatagramVariety; ++i)
                datagrams[mix].push_back(testhost::BuildMixDatagram(
                    mix == 0 ? BroadcastMix::MarketByPrice : BroadcastMix::Ticker, kStreamId, i));
        }
        std::vector<int32_t> tokens;
        for (const testhost::ContractLine& c : testhost::GenerateMarket(testhost::MarketSpec{}).contracts)
            if (c.token > 1000) tokens.push_back(c.token);
        for (int i = 0; i < kDatagramVariety; ++i)
            datagrams[2].push_back(testhost::BuildMarketWatchMixDatagram(tokens, kStreamId, i));
    }
    ~Rig() {
        channelThread.Stop();
        for (auto& t : sinkThreads) t->Stop();
        host.Stop();
    }
};

Rig* gRig = nullptr;

// The mix's datagrams as the test host sends them: a burst of burst from any place of the ring
// (ring[i % kDatagramVariety] on) is a run of them, wrapping round.
std::vector<const testhost::Bytes*> RingOf(const std::vector<testhost::Bytes>& datagrams, int burst) {
    std::vector<const testhost::Bytes*> ring;
    for (int i = 0; i < kDatagramVariety + burst; ++i) ring.push_back(&datagrams[static_cast<size_t>(i % kDatagramVariety)]);
    return ring;
}

// A socket of the test host's second sender: the same datagrams, from the same address.
class BurstSocket {
public:
    BurstSocket() : m_socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~BurstSocket() {
        if (m_socket >= 0) ::close(m_socket);
    }
    BurstSocket(const BurstSocket&) = delete;
    BurstSocket& operator=(const BurstSocket&) = delete;
    // How many of the count datagrams went to 127.0.0.1:port.
    int Send(const testhost::Bytes* const* datagrams, int count, uint16_t port) {
        return testhost::SendDatagramsTo(m_socket, port, datagrams, count);
    }

private:
    int m_socket;
};

// Sends bursts of kBurst from ring to port while going() says so: from the calling thread
// through the test host, and when there is a second sender CPU, from a thread there as well. At
// most BurstsInFlight(socket) bursts are on their way (handled(): datagrams handled so far), and a burst
// goes only when the receiving socket has room for it and gate() lets it. The datagrams sent, a burst that could not
// go whole not counted (*failed then).
template <class Going, class Handled, class Gate>
long SendBursts(testhost::CTestHost& host, const std::vector<const testhost::Bytes*>& ring, uint16_t port, int socket,
                Going going, Handled handled, Gate gate, bool* failed) {
    const long start = handled();
    const long mostInFlight = static_cast<long>(kBurst) * BurstsInFlight(socket);
    std::atomic<long> claimed{0};
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    // Claims the next burst's place once it may go.
    const auto claim = [&](long* at) {
        long c = claimed.load(std::memory_order_relaxed);
        if (c + kBurst - (handled() - start) > mostInFlight || !RoomForBurst(socket, kBurst) || !gate()) return false;
        if (!claimed.compare_exchange_weak(c, c + kBurst)) return false;
        *at = c;
        return true;
    };
    std::thread second;
    BurstSocket secondSocket;
    if (gCpus.senders.size() > 1) {
        second = std::thread([&] {
            OnSenderCpu(1);
            while (!stop.load(std::memory_order_relaxed)) {
                long at = 0;
                if (!claim(&at)) {
                    for (int i = 0; i < 64; ++i) _mm_pause();
                    continue;
                }
                if (secondSocket.Send(&ring[static_cast<size_t>(at % kDatagramVariety)], kBurst, port) != kBurst) {
                    ++failures;
                    return;
                }
            }
        });
    }
    OnSenderCpu(0);
    while (going() && failures.load(std::memory_order_relaxed) == 0) {
        long at = 0;
        if (!claim(&at)) {
            for (int i = 0; i < 64; ++i) _mm_pause();
            continue;
        }
        if (host.SendDatagrams(&ring[static_cast<size_t>(at % kDatagramVariety)], kBurst) != kBurst) {
            ++failures;
            break;
        }
    }
    stop = true;
    if (second.joinable()) second.join();
    *failed = failures > 0;
    return claimed.load() - failures.load() * kBurst;
}

// (b) over a slice: the copies lost, and the receiving threads' counts over it.
struct HandlersSlice : Slice {
    long lost = 0;
    TaskSched receivers;  // the channel's and the routed windows' threads
    TaskSched channel;
    uint64_t sinkWakes = 0;
    const char* error = nullptr;
};

// Sends the mix's datagrams from the test host while going() says so, in bursts of burst, and
// waits for every copy to be handled.
template <class Going>
HandlersSlice SendToHandlers(int mix, int burst, Going going) {
    OnSenderCpu();
    const std::vector<const testhost::Bytes*> ring = RingOf(gRig->datagrams[mix], burst);
    // Handled copies per datagram: each packet reaches every routed window.
    const long copies = CopiesPerDatagram(mix);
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
    // Nothing waits on the socket or in the channel's or a routed window's queue, and nothing was
    // handled for a moment.
    const auto idle = [&] {
        const auto quiet = [&] {
            if (ReceiveMemoryOf(channelSocket).used != 0) return false;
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
    HandlersSlice s;
    const TaskSched before = receivers();
    const TaskSched channelBefore = TaskSchedOf(gRig->channelThread.ThreadId());
    const uint64_t wakesBefore = sinkWakes();
    const auto t0 = std::chrono::steady_clock::now();
    if (burst == kBurst) {
        bool failed = false;
        sent = SendBursts(gRig->host, ring, gRig->port, channelSocket, going, [&] { return (Delivered() - start) / copies; },
                          [] { return true; }, &failed);
        if (failed) s.error = "the test host could not send a whole burst";
    }
    while (burst != kBurst && going()) {
        if (burst == 1) {
            // A few datagrams in flight, so that the socket buffer never overflows.
            while ((sent - (Delivered() - start) / copies) >= kDatagramsInFlight) std::this_thread::yield();
            gRig->host.SendDatagram(*ring[static_cast<size_t>(sent % kDatagramVariety)]);
        } else {
            while (!idle()) {
            }
            if (gRig->host.SendDatagrams(&ring[static_cast<size_t>(sent % kDatagramVariety)], burst) != burst) {
                s.error = "the test host could not send a whole burst";
                break;
            }
        }
        sent += burst;
    }
    const long target = start + sent * copies;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (Delivered() < target && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    s.wallNs = NsSince(t0);
    const TaskSched after = receivers();
    const TaskSched channelAfter = TaskSchedOf(gRig->channelThread.ThreadId());
    s.sinkWakes = sinkWakes() - wakesBefore;
    s.lost = target - Delivered();
    // What was lost is counted as handled, so the next run's in-flight count starts even.
    if (s.lost > 0) gDeliveredBy[0].n += s.lost;
    s.datagrams = sent;
    s.packets = sent * kPacketsPerDatagram;
    s.receivers = {after.ns - before.ns, after.switches - before.switches};
    s.channel = {channelAfter.ns - channelBefore.ns, channelAfter.switches - channelBefore.switches};
    s.cpuNs = static_cast<double>(s.receivers.ns);
    return s;
}

// The mix's datagrams in bursts, as (b) sends them, to the bare receiver instead of the channel:
// decompress says whether it decompresses them.
template <class Going>
Slice SendToBare(int mix, bool decompress, Going going, const char** error) {
    OnSenderCpu();
    BareReceiver& bare = gRig->bare;
    bare.SetDecompress(decompress);
    gRig->host.SetBroadcastDestination("127.0.0.1", bare.Port());
    const std::vector<const testhost::Bytes*> ring = RingOf(gRig->datagrams[mix], kBurst);
    const long start = bare.Received();
    Slice s;
    const uint64_t cpuBefore = TaskSchedOf(static_cast<DWORD>(bare.Tid())).ns;
    const auto t0 = std::chrono::steady_clock::now();
    bool failed = false;
    const long sent = SendBursts(gRig->host, ring, bare.Port(), bare.Socket(), going, [&] { return bare.Received() - start; },
                                 [] { return true; }, &failed);
    if (failed) *error = "the test host could not send a whole burst";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (bare.Received() - start < sent && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    s.wallNs = NsSince(t0);
    s.cpuNs = static_cast<double>(TaskSchedOf(static_cast<DWORD>(bare.Tid())).ns - cpuBefore);
    s.datagrams = bare.Received() - start;
    s.packets = s.datagrams * kPacketsPerDatagram;
    gRig->host.SetBroadcastDestination("127.0.0.1", gRig->port);
    return s;
}

void BM_DatagramsToHandlers(benchmark::State& state) {
    const int mix = static_cast<int>(state.range(0));
    const int burst = static_cast<int>(state.range(1));
    size_t longest = 0;
    for (const auto& d : gRig->datagrams[mix]) longest = std::max(longest, d.size());
    state.counters["datagram_bytes"] = static_cast<double>(longest);
    if (longest > 1024) {
        state.SkipWithError("datagram longer than 1024 bytes");
        return;
    }
    const HandlersSlice s = SendToHandlers(mix, burst, [&] { return state.KeepRunning(); });
    if (s.error) state.SkipWithError(s.error);
    const long sent = s.datagrams;
    const int variant = burst == 1 ? 0 : 1;
    if (burst > kBurst) {
        gLongBurstCopies[mix][0] = s.lost;
        gLongBurstCopies[mix][1] = sent * CopiesPerDatagram(mix);
    } else if (sent > 0) {
        gSwitchesPerBurst[variant][mix] = static_cast<double>(s.receivers.switches) * burst / static_cast<double>(sent);
    }
    state.SetItemsProcessed(s.packets);
    state.counters["lost_copies"] = static_cast<double>(s.lost);
    state.counters["switches_per_burst"] = gSwitchesPerBurst[variant][mix];
    if (sent > 0) {
        const double bursts = static_cast<double>(sent) / burst;
        state.counters["channel_switches_per_burst"] = static_cast<double>(s.channel.switches) / bursts;
        // Where the receiving CPU goes: the channel's thread and the routed windows' threads.
        const double channelNs = static_cast<double>(s.channel.ns);
        state.counters["channel_us_per_datagram"] = channelNs / 1000.0 / static_cast<double>(sent);
        state.counters["sinks_us_per_datagram"] =
            (static_cast<double>(s.receivers.ns) - channelNs) / 1000.0 / static_cast<double>(sent);
        state.counters["sink_wakes_per_burst"] = static_cast<double>(s.sinkWakes) / bursts;
    }
}

// (a) over a slice, on the benchmark's thread.
template <class Going>
Slice UnpackAndRoute(int mixIndex, Going going) {
    OnReceiverCpus();
    const std::vector<int> types = TypesOf(mixIndex);
    const auto& datagrams = gRig->datagrams[mixIndex];
    CBroadcast bcast(1, nullptr);
    bcast.CreateHidden("bench broadcast", 3);
    uint8_t ids[] = {1, kStreamId};
    CUDP unpacker(&bcast, "127.0.0.1", "0", ids, "");
    std::vector<std::unique_ptr<CSinkWnd>> sinks;
    // Only these windows are routed to while this runs.
    std::vector<std::pair<int, CWnd*>> hidden;
    for (int type : types) {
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
    Slice s;
    const uint64_t cpuBefore = ThreadCpuNs();
    const auto t0 = std::chrono::steady_clock::now();
    while (going()) {
        // As a socket notifier gives its notice: handled on the loop's next turn, no wake.
        platform::PostNotice(channel.GetSafeHwnd(), WM_BROADCAST_DATA, 0, FD_READ);
        platform::PumpMessages();
        ++s.datagrams;
    }
    s.wallNs = NsSince(t0);
    s.cpuNs = static_cast<double>(ThreadCpuNs() - cpuBefore);
    s.packets = channel.packets;
    for (auto& sink : sinks)
        for (int type : types)
            gApp.UnregisterWindow(type, sink.get());
    for (auto& [type, w] : hidden) gApp.RegisterWindow(type, w);
    return s;
}

void BM_UnpackAndRouteOneThread(benchmark::State& state) {
    const Slice s = UnpackAndRoute(static_cast<int>(state.range(0)), [&] { return state.KeepRunning(); });
    state.SetItemsProcessed(s.packets);
}

// Bare decompression over a slice, on the CPUs the receiving threads use.
template <class Going>
Slice DecompressBare(const std::vector<testhost::Bytes>& datagrams, Going going) {
    OnReceiverCpus();
    // The packets of the datagrams: length, then LZO data.
    std::vector<std::pair<const uint8_t*, lzo_uint>> packets;
    for (const auto& d : datagrams)
        ForEachPacket(d.data(), d.size(), [&](const uint8_t* packet, lzo_uint len) { packets.emplace_back(packet, len); });
    uint8_t out[1059];
    size_t next = 0;
    Slice s;
    const uint64_t cpuBefore = ThreadCpuNs();
    const auto t0 = std::chrono::steady_clock::now();
    while (going()) {
        for (int i = 0; i < kPacketsPerDatagram; ++i) {
            const auto& p = packets[next++ % packets.size()];
            lzo_uint outLen = sizeof out;
            lzo1x_decompress_safe(p.first, p.second, out, &outLen, nullptr);
            benchmark::DoNotOptimize(out[0]);
        }
        ++s.datagrams;
    }
    s.wallNs = NsSince(t0);
    s.cpuNs = static_cast<double>(ThreadCpuNs() - cpuBefore);
    s.packets = s.datagrams * kPacketsPerDatagram;
    return s;
}

void BM_BareDecompression(benchmark::State& state) {
    const Slice s = DecompressBare(gRig->datagrams[state.range(0)], [&] { return state.KeepRunning(); });
    state.SetItemsProcessed(s.packets);
}

void MixArgs(benchmark::internal::Benchmark* b) { b->ArgName("mix")->Arg(0)->Arg(1)->Arg(2)->UseRealTime(); }
void MixBurstArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mix", "burst"})->ArgsProduct({{0, 1, 2}, {1, kBurst, kLongBurst}})->UseRealTime();
}

BENCHMARK(BM_BareDecompression)->Apply(MixArgs);
BENCHMARK(BM_UnpackAndRouteOneThread)->Apply(MixArgs);
BENCHMARK(BM_DatagramsToHandlers)->Apply(MixBurstArgs);

// A round's slice of wall time: true until it is up, counted from the first call and looking at
// the clock every few turns. Given CPUs, the calling thread runs an equal share of the slice on
// each in turn (on a shared machine one CPU may run at half speed for a while).
constexpr auto kSliceLength = std::chrono::milliseconds(50);
constexpr int kRounds = 15;
class SliceClock {
public:
    explicit SliceClock(std::vector<int> cpus = {}, std::chrono::milliseconds length = kSliceLength)
        : m_cpus(std::move(cpus)), m_length(length) {}
    bool operator()() {
        if (m_turns++ == 0) {
            m_start = std::chrono::steady_clock::now();
            NextCpu();
        }
        if ((m_turns & 7) != 0) return true;
        const auto elapsed = std::chrono::steady_clock::now() - m_start;
        if (elapsed >= m_length) return false;
        if (m_next < m_cpus.size() && elapsed * m_cpus.size() >= m_length * m_next) NextCpu();
        return true;
    }

private:
    void NextCpu() {
        if (m_next >= m_cpus.size()) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(m_cpus[m_next++], &one);
        PinThread(0, one);
    }
    std::vector<int> m_cpus;
    std::chrono::milliseconds m_length;
    size_t m_next = 0;
    std::chrono::steady_clock::time_point m_start;
    unsigned m_turns = 0;
};

using bench::Spread;
using bench::SpreadOf;

// Each round compares (a) with bare decompression on the same one CPU (the next of the receivers'
// CPUs each round), and (b) with bare decompression spread over the receivers' CPUs.
void PrintRounds(int mix, const char* name) {
    std::vector<int> receivers;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &gCpus.receivers)) receivers.push_back(c);
    if (receivers.empty()) return;
    const char* labels[] = {"(a) unpack+route", "(b) bursts of 16", "(b) one at a time", "wire, receive only",
                            "wire + decompress"};
    constexpr int kMeasured = 5;
    std::vector<double> wall[kMeasured], cpu[kMeasured], bareRate[2], bareCpu[2], ofWire[2];
    long lost = 0;
    const auto rate = [](const Slice& s) { return s.wallNs > 0 ? static_cast<double>(s.packets) / s.wallNs : 0.0; };
    const auto cpuPer = [](const Slice& s) {
        return s.datagrams > 0 ? s.cpuNs / static_cast<double>(s.datagrams) : 0.0;
    };
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<int> one{receivers[static_cast<size_t>(round) % receivers.size()]};
        const Slice bareOne = DecompressBare(gRig->datagrams[mix], SliceClock(one));
        const Slice a = UnpackAndRoute(mix, SliceClock(one));
        const Slice bareAll = DecompressBare(gRig->datagrams[mix], SliceClock(receivers));
        const HandlersSlice bursts = SendToHandlers(mix, kBurst, SliceClock());
        const HandlersSlice single = SendToHandlers(mix, 1, SliceClock());
        const char* error = bursts.error ? bursts.error : single.error;
        const Slice wire = SendToBare(mix, false, SliceClock(), &error);
        const Slice wireLzo = SendToBare(mix, true, SliceClock(), &error);
        if (error) {
            std::printf("%-16s round %d: %s\n", name, round + 1, error);
            return;
        }
        lost += bursts.lost + single.lost;
        const Slice* bares[] = {&bareOne, &bareAll};
        if (rate(bareOne) <= 0 || cpuPer(bareOne) <= 0 || rate(bareAll) <= 0 || cpuPer(bareAll) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            bareRate[i].push_back(rate(*bares[i]) * 1e3);  // M packets/s
            bareCpu[i].push_back(cpuPer(*bares[i]) / 1e3);  // us
        }
        const Slice* measured[] = {&a, &bursts, &single, &wire, &wireLzo};
        if (rate(wireLzo) > 0) {
            ofWire[0].push_back(100.0 * rate(bursts) / rate(wireLzo));
            ofWire[1].push_back(100.0 * rate(single) / rate(wireLzo));
        }
        for (int i = 0; i < kMeasured; ++i) {
            const Slice& bare = i == 0 ? bareOne : bareAll;
            wall[i].push_back(100.0 * rate(*measured[i]) / rate(bare));
            cpu[i].push_back(cpuPer(*measured[i]) > 0 ? 100.0 * cpuPer(bare) / cpuPer(*measured[i]) : 0.0);
        }
    }
    if (wall[0].empty()) return;
    std::printf("%-16s %zu rounds of %lld ms slices; median [min-max], each against its round's bare decompression\n",
                name, wall[0].size(), static_cast<long long>(kSliceLength.count()));
    const char* bareLabels[] = {"bare, one CPU", "bare, spread"};
    for (int i = 0; i < 2; ++i) {
        const Spread r = SpreadOf(bareRate[i]), c = SpreadOf(bareCpu[i]);
        std::printf("%-16s %-18s %.2fM packets/s [%.2f-%.2f], CPU %.2f us per datagram [%.2f-%.2f]\n", "",
                    bareLabels[i], r.median, r.low, r.high, c.median, c.low, c.high);
    }
    for (int i = 0; i < kMeasured; ++i) {
        const Spread w = SpreadOf(wall[i]), c = SpreadOf(cpu[i]);
        std::printf("%-16s %-18s wall %5.1f %% [%.1f-%.1f]  CPU %5.1f %% [%.1f-%.1f]  against bare %s", "",
                    labels[i], w.median, w.low, w.high, c.median, c.low, c.high,
                    i == 0 ? "on the same CPU" : "spread");
        // The aims: (a) half of bare decompression, (b) in bursts a quarter, by wall time.
        if (i < 2) {
            const double aim = i == 0 ? 50.0 : kBurstAimPercent;
            std::printf(" %s", bench::AimNote(w.median, bench::AtLeastPercent(aim)).c_str());
        }
        std::printf("\n");
    }
    const Spread b = SpreadOf(ofWire[0]), one = SpreadOf(ofWire[1]);
    std::printf("%-16s (b) against wire + decompress: bursts of 16 %.1f %% [%.1f-%.1f], one at a time %.1f %% [%.1f-%.1f]\n",
                "", b.median, b.low, b.high, one.median, one.low, one.high);
    if (lost > 0) std::printf("%-16s %ld copies lost in the rounds\n", "", lost);
}

void PrintSummary(const bench::RateReporter::RateOf&) {
    for (int mix = 0; mix < kMixes; ++mix) {
        PrintRounds(mix, kMixNames[mix]);
        std::printf("%-16s receiving threads' switches onto a CPU per burst: %.1f one at a time (per datagram), "
                    "%.1f per burst of %d\n",
                    "", gSwitchesPerBurst[0][mix], gSwitchesPerBurst[1][mix], kBurst);
        if (gLongBurstCopies[mix][1] > 0)
            std::printf("%-16s bursts of %d to an idle terminal: %ld of %ld copies lost\n", "", kLongBurst,
                        gLongBurstCopies[mix][0], gLongBurstCopies[mix][1]);
    }
}

// (b) with the terminal's own receivers in place of the counting sinks: the windows a logged-on
// terminal keeps for the feed (bench_watches.h, as bench_mwfeed drives them): the market watch's
// store and the inquiry store on thread 4, the market watch's thread handler and the UI helper on
// thread 5, and five market watches of 500 rows on the GUI thread, which runs its whole loop and
// sleeps in it between posts as the terminal's does. A datagram is handled once the channel routed its packets
// and every delivery made of them was released. The mixes are bench_mwfeed's futures and options
// (six pictures 7208 and two market-watch messages 7201 a datagram over the watches' contracts;
// the options with their analytics).
using WatchRig = bench::feed::Rig;
constexpr int kWatchMixes[] = {bench::feed::kFutures, bench::feed::kOptions};
// Longer slices than the sinks': a round's tail (what is on its way when the sending stops) is
// longer with the watches behind the channel.
constexpr auto kWatchSliceLength = std::chrono::milliseconds(200);
constexpr int kWatchRounds = 9;
// Nothing routed for this long after the sending stopped: a datagram was lost on the way. Such a
// round is run again (at most kMostRepeats times) rather than counted, and its losses told apart.
constexpr auto kLostAfter = std::chrono::milliseconds(300);
constexpr int kMostRepeats = 3;

struct WatchSlice : Slice {
    long lost = 0;  // packets sent and never routed
    const char* error = nullptr;
    double stageNs[5] = {};  // by kWatchStageNames
};
constexpr int kWatchStages = 5;
const char* const kWatchStageNames[kWatchStages] = {"channel (thread 1)", "message server (thread 3)",
                                                    "stores (thread 4)", "helper, handler (thread 5)",
                                                    "watches (GUI thread)"};

// Sends the mix's datagrams from a thread on the sender CPUs while going() says so (bursts of
// kBurst as (b) sends them, or one at a time with a few in flight) and runs the GUI thread's loop
// until every delivery of them was released.
template <class Going>
WatchSlice SendToWatches(WatchRig& rig, int mix, int burst, Going going) {
    OnReceiverCpus();
    gApp.m_bImpVolatility = bench::feed::AnalyticsOn(mix) ? 1 : 0;
    gApp.m_bOptionGreeks = bench::feed::AnalyticsOn(mix) ? 1 : 0;
    const std::vector<const testhost::Bytes*> ring = RingOf(rig.datagrams[mix], burst);
    const CNetworkWindow* channel = rig.broadcast;
    const int heldBefore = bench::feed::NodesHeld();
    const int routedBefore = channel->GetRoutedCount();
    const auto routed = [&] { return static_cast<long>(channel->GetRoutedCount() - routedBefore); };
    const auto handled = [&] { return routed() / kPacketsPerDatagram; };
    // Above the bound the sender sleeps until a quarter of it was given back (or a moment passed).
    const auto gate = [&] {
        const int over = bench::feed::NodesHeld() - heldBefore - bench::feed::kMostNodesHeld;
        if (over <= 0) return true;
        bench::feed::NodeReleases::Wait(over + bench::feed::kMostNodesHeld / 4, std::chrono::microseconds(200));
        return false;
    };
    const DWORD tids[] = {rig.channel->ThreadId(), rig.server->ThreadId(), rig.storeThread->ThreadId(),
                          rig.handlers->ThreadId()};
    const auto stagesNs = [&](uint64_t* ns) {
        for (int i = 0; i < 4; ++i) ns[i] = TaskSchedOf(tids[i]).ns;
        ns[4] = ThreadCpuNs();
    };
    const DWORD gui = GetCurrentThreadId();
    std::atomic<long> sent{0};
    std::atomic<bool> done{false}, finished{false};
    WatchSlice s;
    uint64_t before[kWatchStages], after[kWatchStages];
    stagesNs(before);
    const auto t0 = std::chrono::steady_clock::now();
    std::thread sender([&] {
        if (burst == kBurst) {
            bool failed = false;
            sent = SendBursts(rig.host, ring, rig.port, rig.channelSocket, going, handled, gate, &failed);
            if (failed) s.error = "the test host could not send a whole burst";
        } else {
            OnSenderCpu();
            long n = 0;
            while (going()) {
                // A few datagrams in flight; one lost on the way ends the sending.
                const auto waitFrom = std::chrono::steady_clock::now();
                while ((n - handled() >= kDatagramsInFlight || !gate()) &&
                       std::chrono::steady_clock::now() - waitFrom < kLostAfter) {
                    std::this_thread::yield();
                }
                if (n - handled() >= kDatagramsInFlight) break;
                rig.host.SendDatagram(*ring[static_cast<size_t>(n % kDatagramVariety)]);
                sent = ++n;
            }
        }
        done = true;
        while (!finished) {
            platform::WakeThread(gui);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The GUI thread's whole loop, as a modal box runs it: it sleeps until a post or the sender's
    // wake-up comes.
    auto quietSince = std::chrono::steady_clock::now();
    long lastRouted = 0;
    platform::RunModalLoop([&] {
        if (!done) return false;
        const long now = routed();
        if (bench::feed::NodesHeld() > heldBefore) return false;
        if (now >= sent * kPacketsPerDatagram) return true;
        if (now != lastRouted) {
            lastRouted = now;
            quietSince = std::chrono::steady_clock::now();
            return false;
        }
        return std::chrono::steady_clock::now() - quietSince > kLostAfter;
    });
    s.wallNs = NsSince(t0);
    stagesNs(after);
    for (int i = 0; i < kWatchStages; ++i) {
        s.stageNs[i] = static_cast<double>(after[i] - before[i]);
        s.cpuNs += s.stageNs[i];
    }
    finished = true;
    sender.join();
    s.datagrams = sent;
    // What an earlier round lost on the way and came late is not this round's.
    s.packets = std::min(routed(), sent * kPacketsPerDatagram);
    s.lost = sent * kPacketsPerDatagram - s.packets;
    return s;
}

// Rounds of bare decompression spread over the receivers' CPUs, then (b) to the watches in
// bursts and one at a time, for each mix; aim kBurstAimPercent in bursts.
void PrintWatchRounds(WatchRig& rig) {
    if (rig.error != nullptr) {
        std::printf("(b) with the market watches: no rounds: %s\n", rig.error);
        return;
    }
    bool pinned = PinThread(0, gCpus.receivers);
    for (DWORD t : {rig.channel->ThreadId(), rig.server->ThreadId(), rig.storeThread->ThreadId(), rig.handlers->ThreadId()})
        pinned = PinThread(static_cast<pid_t>(t), gCpus.receivers) && pinned;
    std::vector<int> receivers;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &gCpus.receivers)) receivers.push_back(c);
    std::printf("(b) with the terminal's receivers: market-watch and inquiry stores (thread 4), market-watch handler "
                "and UI helper (thread 5), five watches of %d rows (GUI thread)%s\n",
                bench::feed::kRows, pinned ? "" : " (could not pin every receiving thread)");
    const auto rate = [](const Slice& s) { return s.wallNs > 0 ? static_cast<double>(s.packets) / s.wallNs : 0.0; };
    rig.MarkRowsUnquoted();
    for (int mix : kWatchMixes) {
        std::vector<double> wall[2], cpu[2], applied[2], stage[2][kWatchStages];
        long lost[2] = {};
        int lossy[2] = {}, leftOut[2] = {};
        for (int round = 0; round < kWatchRounds; ++round) {
            for (int way = 0; way < 2; ++way) {
                Slice bare;
                WatchSlice s;
                for (int attempt = 0; attempt <= kMostRepeats; ++attempt) {
                    bare = DecompressBare(rig.datagrams[mix], SliceClock(receivers));
                    s = SendToWatches(rig, mix, way == 0 ? kBurst : 1, SliceClock({}, kWatchSliceLength));
                    if (s.error != nullptr) {
                        std::printf("%-16s round %d: %s\n", bench::feed::kMixNames[mix], round + 1, s.error);
                        return;
                    }
                    if (s.lost <= 0) break;
                    lost[way] += s.lost;
                    ++lossy[way];
                }
                if (s.lost > 0) {
                    ++leftOut[way];
                    continue;
                }
                if (rate(bare) <= 0 || rate(s) <= 0 || s.datagrams <= 0) continue;
                wall[way].push_back(100.0 * rate(s) / rate(bare));
                applied[way].push_back(rate(s) * 1e9);
                const double bareCpu = bare.cpuNs / static_cast<double>(bare.datagrams);
                cpu[way].push_back(100.0 * bareCpu / (s.cpuNs / static_cast<double>(s.datagrams)));
                for (int i = 0; i < kWatchStages; ++i)
                    stage[way][i].push_back(s.stageNs[i] / 1000.0 / static_cast<double>(s.packets));
            }
        }
        const char* labels[] = {"(b) bursts of 16", "(b) one at a time"};
        for (int way = 0; way < 2; ++way) {
            if (wall[way].empty()) continue;
            const Spread w = SpreadOf(wall[way]), c = SpreadOf(cpu[way]), r = SpreadOf(applied[way]);
            std::printf("%-16s %-18s wall %5.1f %% [%.1f-%.1f]  CPU %5.1f %% [%.1f-%.1f]  against bare spread; "
                        "%.0f packets/s [%.0f-%.0f]",
                        bench::feed::kMixNames[mix], labels[way], w.median, w.low, w.high, c.median, c.low, c.high,
                        r.median, r.low, r.high);
            if (way == 0)
                std::printf(" %s", bench::AimNote(w.median, bench::AtLeastPercent(kBurstAimPercent)).c_str());
            std::printf("\n");
            for (int i = 0; i < kWatchStages; ++i) {
                const Spread c = SpreadOf(stage[way][i]);
                std::printf("%-16s %-18s   %-28s CPU %6.2f us per packet [%.2f-%.2f]\n", "", "", kWatchStageNames[i],
                            c.median, c.low, c.high);
            }
            if (lossy[way] > 0)
                std::printf("%-16s %-18s %ld packets lost on the way in %d rounds, run again (%d left out)\n", "", "",
                            lost[way], lossy[way], leftOut[way]);
        }
    }
    std::printf("(b) rows of the %d watches whose last traded price the rounds wrote: %d of %d\n", bench::feed::kWatches,
                rig.QuotedRows(), bench::feed::kWatches * bench::feed::kRows);
}

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    if (!home.Ok()) return 1;
    // A QApplication: the last figure's market watches are widgets.
    bench::GuiThread gui(argc, argv);
    lzo_init();
    PlanCpus();
    // First, in a fresh process: the watches' rig makes a session of its own, with the same
    // thread places as the sinks'.
    {
        WatchRig rig(true);
        PrintWatchRounds(rig);
    }
    CreateSession();
    {
        Rig rig;
        gRig = &rig;
        bool pinned = PinThread(static_cast<pid_t>(rig.channelThread.ThreadId()), gCpus.receivers);
        for (auto& t : rig.sinkThreads)
            pinned = PinThread(static_cast<pid_t>(t->ThreadId()), gCpus.receivers) && pinned;
        pinned = PinThread(rig.bare.Tid(), gCpus.receivers) && pinned;
        if (gCpus.apart) {
            cpu_set_t senders;
            CPU_ZERO(&senders);
            for (int cpu : gCpus.senders) CPU_SET(cpu, &senders);
            std::printf("test host's sender%s on CPU %s; channel, routed windows' threads, bare decompression and (a) "
                        "on CPUs %s%s\n",
                        gCpus.senders.size() > 1 ? "s" : "", bench::CpuList(senders).c_str(),
                        bench::CpuList(gCpus.receivers).c_str(),
                        pinned ? "" : " (could not pin every receiving thread)");
        } else {
            std::printf("fewer than 3 CPUs (%s): the test host's sender shares them with the receiving threads\n",
                        bench::CpuList(gCpus.receivers).c_str());
        }
        bench::RateReporter reporter(PrintSummary);
        bench::RunAll(argc, argv, &reporter);
        gRig = nullptr;
    }
    DestroySession();
    return 0;
}
