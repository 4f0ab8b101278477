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
#include <QApplication>

#include <lzo/lzo1x.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include <linux/sock_diag.h>
#include <sys/socket.h>

#include "bench/bench_support.h"
#include "bench/bench_watches.h"

#include "controls/controlmakers.h"
#include "controls/gridctrl.h"
#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "ldb/uploadldb.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/mktwatchdbhandler.h"
#include "marketwatch/mktwatchthrdhndlr.h"
#include "marketwatch/mwresults.h"
#include "orders/othosthelperfo.h"
#include "net/msgserverth.h"
#include "net/netenvironment.h"
#include "net/networkwindow.h"
#include "net/netmessages.h"
#include "net/udp.h"
#include "net/zpmemorymgr.h"
#include "net/zplusthread.h"
#include "platform/dbengine.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/workerthread.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "testhost/marketdata.h"
#include "testhost/masterfiles.h"
#include "testhost/testhost.h"

namespace {

constexpr int kWatches = 5;
constexpr int kRows = 500;
constexpr uint8_t kStreamId = 8;
constexpr int kDatagramVariety = 64;
constexpr int kPacketsPerDatagram = 8;
constexpr int kBurst = 8;
// Deliveries on their way (nodes held): the sender waits above this, so the queues stay short.
constexpr int kMostNodesHeld = 1024;
// The index whose options are spread over the watches, and how many of them each watch shows.
constexpr int32_t kIndex = 1;
constexpr int kIndexOptionsPerWatch = 40;
constexpr int kDatagramCharge = 2304;

enum Mix { kFutures, kOptions, kOptionsPlain, kIndexTicks, kTwoLeg, kMixes };
const char* const kMixNames[kMixes] = {"futures", "options", "options, no analytics", "index 7213", "two-leg 7208/7211"};
// The spread rows of each watch: NOR, DIR and PVR of the futures spreads, the first of them.
constexpr int kSpreadRowsPerWatch = 100;
bool AnalyticsOn(int mix) { return mix == kOptions || mix == kIndexTicks; }

// 5 underlyings, 10 expiries 30 days apart from a month ahead, a future and 10 strikes of calls
// and puts each: 1050 contracts, 200 options on each underlying.
testhost::MarketSpec Spec() {
    testhost::MarketSpec spec;
    spec.assets = 5;
    spec.expiries = 10;
    spec.strikes = 10;
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    spec.firstExpiry = testhost::ExpiryAhead(30, today);
    return spec;
}

// Nodes of the message pools that someone holds: posts on their way or being handled.
int NodesHeld() {
    CZPMemoryMgr* mgr = GetZPMemoryMgr();
    int held = 0;
    for (int id : {mgr->GetPoolId128(), mgr->GetPoolId512(), mgr->GetPoolId1024()})
        if (CMsgPoolMgr* pool = mgr->GetPool(id)) held += pool->GetCreatedCount() - pool->GetUnheldCount();
    return held;
}

// The store window on worker thread 4, as the program keeps it.
class CStoreThread : public platform::CWorkerThread {
public:
    CStoreThread() : platform::CWorkerThread(4) {}

protected:
    bool InitInstance() override {
        m_store = std::make_unique<CMktWatchDBHandler>();
        m_store->CreateHidden("MktWatchDBHandler");
        gApp.RegisterWindow(WT_MARKET_WATCH_DB_HANDLER, m_store.get());
        return true;
    }
    void ExitInstance() override {
        gApp.UnregisterWindow(WT_MARKET_WATCH_DB_HANDLER, m_store.get());
        m_store->DestroyWindow();
        m_store.reset();
    }

private:
    std::unique_ptr<CMktWatchDBHandler> m_store;
};

struct Rig {
    const testhost::GeneratedMarket market = testhost::GenerateMarket(Spec());
    bench::WatchSession session{market, Spec()};
    CRDMDB& db = session.db;
    testhost::CTestHost host;
    uint16_t port = testhost::FreeUdpPort();
    std::unique_ptr<CZPlusThread> channel;
    std::unique_ptr<CZPlusThread> handlers;
    std::unique_ptr<CZPlusThread> server;
    std::unique_ptr<CStoreThread> storeThread;
    CWidgetWnd frame;
    std::vector<std::unique_ptr<CMarketWatch, platform::WindowDeleter>> watches;
    std::vector<testhost::Bytes> datagrams[kMixes];
    int channelSocket = -1;
    const char* error = nullptr;

    Rig() {
        lzo_init();
        if (!session.Loaded()) {
            error = "the contract file was not loaded";
            return;
        }
        if (CUploadLDB(1, &db).UploadSpreadContractFile() != 1) {
            error = "the spread file was not loaded";
            return;
        }
        if (!ComposeWatches(market)) return;
        StartThreads();
        if (error != nullptr) return;
        // Each watch takes the next watch of the list and reloads its rows, subscribing them.
        frame.Create("Market Watch", WS_OVERLAPPEDWINDOW, RECT{0, 0, 800, 500}, nullptr, 0);
        for (int w = 0; w < kWatches; ++w) {
            watches.emplace_back(new CMarketWatch());
            if (!watches.back()->CreateView(&frame, 0x50800000, RECT{0, 0, 800, 480})) {
                error = "a watch was not made";
                return;
            }
        }
        platform::PumpMessages();
        if (watches.back()->GetGrid()->GetRowData(watches.back()->RowAtPosition(kRows - 1), kMwAttrToken) == 0)
            error = "the watches were not filled";
    }
    ~Rig() {
        for (auto& w : watches)
            if (w) w->DestroyWindow();
        watches.clear();
        frame.DestroyWindow();
        if (channel) channel->Stop();
        for (platform::CWorkerThread* t : {static_cast<platform::CWorkerThread*>(handlers.get()),
                                           static_cast<platform::CWorkerThread*>(server.get()),
                                           static_cast<platform::CWorkerThread*>(storeThread.get())})
            if (t) t->Stop();
        host.Stop();
        platform::PumpMessages();
    }

    // The five watches' rows as the store keeps them, and the mixes' datagrams over them.
    bool ComposeWatches(const testhost::GeneratedMarket& market) {
        std::vector<int32_t> futures, indexOptions, otherOptions, underlyings;
        for (const testhost::ContractLine& c : market.contracts) {
            if (c.token <= 1000) underlyings.push_back(c.token);
            else if (c.optionType == "XX") futures.push_back(c.token);
            else if (c.assetToken == kIndex) indexOptions.push_back(c.token);
            else otherOptions.push_back(c.token);
        }
        const size_t others = kRows - futures.size() - kIndexOptionsPerWatch - kSpreadRowsPerWatch;
        // The spread rows, the same in every watch: each spread in turn as NOR, DIR and PVR.
        std::vector<MW_COMPOSITION> spreadRows;
        for (size_t i = 0; spreadRows.size() < static_cast<size_t>(kSpreadRowsPerWatch) && i < 3 * market.spreads.size(); ++i) {
            MW_COMPOSITION line{};
            line.lToken = market.spreads[i / 3].first;
            line.lFurther = market.spreads[i / 3].second;
            line.lFurther2 = static_cast<int32_t>(i % 3) + 1;
            line.iBookType = 5;
            spreadRows.push_back(line);
        }
        if (spreadRows.size() < static_cast<size_t>(kSpreadRowsPerWatch)) {
            error = "the generated market has too few spreads";
            return false;
        }
        if (indexOptions.size() < static_cast<size_t>(kWatches * kIndexOptionsPerWatch) || otherOptions.size() < others) {
            error = "the generated market is too small";
            return false;
        }
        std::vector<int32_t> options;
        for (int w = 1; w <= kWatches; ++w) {
            CUtility::AddMarketWatchEntry("", kRows);
            std::vector<int32_t> rows = futures;
            for (int i = 0; i < kIndexOptionsPerWatch; ++i)
                rows.push_back(indexOptions[static_cast<size_t>((w - 1) * kIndexOptionsPerWatch + i)]);
            for (size_t i = 0; i < others; ++i)
                rows.push_back(otherOptions[(static_cast<size_t>(w - 1) * 160 + i) % otherOptions.size()]);
            for (int r = 0; r < kRows; ++r) {
                const size_t spreadAt = static_cast<size_t>(r) - rows.size();
                MW_COMPOSITION line{};
                if (static_cast<size_t>(r) < rows.size()) {
                    line.lToken = rows[static_cast<size_t>(r)];
                    line.iBookType = 1;
                } else {
                    line = spreadRows[spreadAt];
                }
                line.iLine1 = static_cast<int16_t>(w);
                line.iLine2 = static_cast<int16_t>(r);
                db.AddWatchCompLine(line, 1, 0);
            }
            options.insert(options.end(), rows.begin() + static_cast<long>(futures.size()), rows.end());
        }
        std::sort(options.begin(), options.end());
        options.erase(std::unique(options.begin(), options.end()), options.end());
        // The options' pictures carry their underlyings' too, whose prices the analytics take.
        std::vector<int32_t> withUnderlyings = underlyings;
        withUnderlyings.insert(withUnderlyings.end(), options.begin(), options.end());
        for (int i = 0; i < kDatagramVariety; ++i) {
            datagrams[kFutures].push_back(testhost::BuildMarketWatchMixDatagram(futures, kStreamId, i));
            datagrams[kOptions].push_back(testhost::BuildMarketWatchMixDatagram(withUnderlyings, kStreamId, i));
            std::vector<testhost::Bytes> ticks;
            for (int k = 0; k < kPacketsPerDatagram; ++k) {
                testhost::IndexValue index;
                index.token = kIndex;
                // Round the strikes of the middle: every tick moves some options across.
                index.value = 120000 + ((i * kPacketsPerDatagram + k) % 41 - 20) * 500;
                index.buy = index.value - 5;
                index.sell = index.value + 5;
                index.close = 120000;
                ticks.push_back(testhost::BuildIndex(index, i));
            }
            datagrams[kIndexTicks].push_back(testhost::BuildDatagram(kStreamId, ticks, true));
            datagrams[kTwoLeg].push_back(TwoLegDatagram(spreadRows, i));
        }
        datagrams[kOptionsPlain] = datagrams[kOptions];
        return true;
    }

    // Six legs' pictures (best level each side, a trade) and two spread books of the rows' spreads;
    // prices move with seq.
    static testhost::Bytes TwoLegDatagram(const std::vector<MW_COMPOSITION>& spreads, int seq) {
        std::vector<testhost::Bytes> msgs;
        for (int k = 0; k < 6; ++k) {
            const MW_COMPOSITION& s = spreads[static_cast<size_t>(seq * 6 + k) % spreads.size()];
            testhost::TokenMarketData d;
            d.token = k % 2 == 0 ? s.lToken : s.lFurther;
            d.volume = 100 + seq;
            d.lastPrice = 10000 + (seq * 7 + k) % 40 * 5;
            d.buy[0] = {10 + k, d.lastPrice - 5, 1};
            d.sell[0] = {20 + seq % 7, d.lastPrice + 5, 1};
            msgs.push_back(testhost::BuildMarketByPrice({d}, testhost::FeedLayout::CO, seq));
        }
        for (int k = 0; k < 2; ++k) {
            const MW_COMPOSITION& s = spreads[static_cast<size_t>(seq * 2 + k) % spreads.size()];
            testhost::SpreadBookQuote book;
            book.leg1 = s.lToken;
            book.leg2 = s.lFurther;
            book.volume = 10 + seq;
            book.buyQty = 5 + k;
            book.buyPrice = 100 + seq % 9 * 5;
            book.sellQty = 7;
            book.sellPrice = 150 + seq % 5 * 5;
            book.high = 200, book.low = 50, book.last = 120 + seq % 3 * 5;
            msgs.push_back(testhost::BuildSpreadBook(book, seq));
        }
        return testhost::BuildDatagram(kStreamId, msgs, true);
    }

    void StartThreads() {
        bench::UseLoopbackBroadcast(port);
        host.Start({});
        host.SetBroadcastDestination("127.0.0.1", port);
        COTHostHelperFO::Install();
        CMsgServerTH::InstallFactory();
        CMktWatchThrdHndlr::InstallFactory();
        server = std::make_unique<CZPlusThread>(3);
        handlers = std::make_unique<CZPlusThread>(5);
        storeThread = std::make_unique<CStoreThread>();
        channel = std::make_unique<CZPlusThread>(1);
        if (!server->Start() || !handlers->Start() || !storeThread->Start() || !channel->Start()) {
            error = "a worker thread did not start";
            return;
        }
        ::SendMessage(server->GetThreadWindowHandle(), WM_THREAD_CREATE_HANDLER, WT_MESSAGE_SERVER_THREAD_HANDLER, 0);
        for (int type : {WT_MARKET_WATCH_THREAD_HANDLER, WT_UI_HELPER_THREAD_HANDLER})
            ::SendMessage(handlers->GetThreadWindowHandle(), WM_THREAD_CREATE_HANDLER, static_cast<WPARAM>(type), 0);
        channel->CreateBroadcastWindow();
        auto* window = dynamic_cast<CNetworkWindow*>(gApp.GetChannelWindow(3));
        const auto* udp = window ? dynamic_cast<const CUDP*>(window->GetTransport()) : nullptr;
        channelSocket = udp ? udp->GetSocket() : -1;
        if (channelSocket < 0) error = "the broadcast channel has no socket";
    }

    int Routed() const {
        auto* window = dynamic_cast<CNetworkWindow*>(gApp.GetChannelWindow(3));
        return window ? window->GetRoutedCount() : 0;
    }
    // Room for a burst in the channel's receive buffer, by the system's own accounting.
    bool RoomForBurst() const {
        uint32_t mem[SK_MEMINFO_VARS] = {};
        socklen_t len = sizeof mem;
        if (::getsockopt(channelSocket, SOL_SOCKET, SO_MEMINFO, mem, &len) != 0) return true;
        return mem[SK_MEMINFO_RMEM_ALLOC] + kBurst * kDatagramCharge <= mem[SK_MEMINFO_RCVBUF];
    }
};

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
            if (NodesHeld() - heldBefore > kMostNodesHeld || !rig.RoomForBurst()) {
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
    auto idleSince = std::chrono::steady_clock::now();
    int lastRouted = routedBefore;
    while (true) {
        platform::PumpMessages();
        const int routed = rig.Routed();
        if (routed != lastRouted) {
            lastRouted = routed;
            idleSince = std::chrono::steady_clock::now();
        }
        if (done && routed - routedBefore >= sent * kPacketsPerDatagram && NodesHeld() <= heldBefore) break;
        // A datagram lost on the way: nothing moves for a while.
        if (done && NodesHeld() <= heldBefore && std::chrono::steady_clock::now() - idleSince > std::chrono::milliseconds(300))
            break;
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
