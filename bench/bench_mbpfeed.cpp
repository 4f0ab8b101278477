// The depth feed end to end with the real market-by-price windows: LZO-packed market-by-price
// pictures (7208) from the test host on loopback, through the broadcast channel (worker thread 1),
// the UI helper (thread 5, which forwards a picture to the windows whose published view it names),
// the inquiry store (thread 4, which writes the pictures) to the two market-by-price windows a
// logon makes, on the GUI thread (offscreen, cells written in the grid core). bench_mwfeed's rig
// without its watches: what is measured is the depth windows' path.
//
// Mixes, six pictures (one record, five levels a side) to a datagram, as many as the channel's
// 1 KiB takes packed:
//  own:  every picture is one window's contract (the two in turn);
//  busy: 64 contracts, the windows' two among them; one picture in eight is a window's.
// Each is measured in alternating rounds against bare lzo1x_decompress_safe of the same packets on
// one CPU (bench_watches.h): the ratio of packets per second applied to packets per second
// decompressed, and the CPU time per packet of each stage.
#include <lzo/lzo1x.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_watches.h"

#include "controls/gridctrl.h"
#include "depth/mbp.h"
#include "inquiry/primaryinquiry.h"
#include "net/networkprotocol.h"
#include "platform/messages.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "testhost/marketdata.h"
#include "testhost/testhost.h"

namespace {

using bench::feed::kDatagramVariety;
using bench::feed::kStreamId;

constexpr int kDepthWindows = 2;
constexpr int kPicturesPerDatagram = 6;
constexpr int kBusyShare = 8;  // one picture in this many is a window's
constexpr size_t kBusyContracts = 64;
enum DepthMix { kOwn, kBusy, kDepthMixes };
const char* const kDepthMixNames[kDepthMixes] = {"own", "busy"};
// "own" against the watch's futures mix (bench_mwfeed), "busy" against bare decompression's tenth.
constexpr double kDepthAimPercent[kDepthMixes] = {1.3, 10.0};

// A picture of token that moves with seq: five levels a side round a price, a trade.
testhost::Bytes MbpFeedPicture(int32_t token, int seq) {
    testhost::TokenMarketData d;
    d.token = token;
    d.close = 10000;
    d.lastPrice = 10000 + (seq * 7) % 40 * 5;
    d.volume = 1000 + seq;
    d.averagePrice = d.lastPrice - 5;
    d.high = 10300;
    d.low = 9700;
    for (int l = 0; l < testhost::kDepth; ++l) {
        d.buy[l] = {50 * (1 + (seq + l) % 6), d.lastPrice - 5 * (l + 1), static_cast<int16_t>(1 + (seq + l) % 3)};
        d.sell[l] = {50 * (1 + (seq + 2 * l) % 6), d.lastPrice + 5 * (l + 1), static_cast<int16_t>(1 + (seq + l) % 2)};
    }
    return testhost::BuildMarketByPrice({d}, testhost::FeedLayout::CO, seq);
}

// bench_mwfeed's rig without watches, the two market-by-price windows shown on two contracts, and
// the mixes' datagrams.
struct DepthRig {
    bench::feed::Rig rig{true, 0};
    CWidgetWnd frame;
    std::vector<std::unique_ptr<CMBP, platform::WindowDeleter>> windows;
    std::vector<int32_t> contracts;  // the busy mix's; the windows' first
    std::vector<testhost::Bytes> datagrams[kDepthMixes];
    const char* error = nullptr;

    DepthRig() {
        error = rig.error;
        if (error == nullptr) Make();
    }
    ~DepthRig() {
        for (auto& w : windows) {
            if (!w) continue;
            gApp.UnregisterWindow(WT_MBP, w.get());
            w->DestroyWindow();
        }
        windows.clear();
        frame.DestroyWindow();
        platform::PumpMessages();
    }
    DepthRig(const DepthRig&) = delete;
    DepthRig& operator=(const DepthRig&) = delete;

    void Make() {
        for (const testhost::ContractLine& c : rig.market.contracts)
            if (c.token > 1000 && contracts.size() < kBusyContracts) contracts.push_back(c.token);
        if (contracts.size() < kBusyContracts) {
            error = "the generated market is too small";
            return;
        }
        frame.Create("Market By Price", WS_OVERLAPPEDWINDOW, RECT{0, 0, 1000, 460}, nullptr, 0);
        frame.ShowWindow(SW_SHOW);
        for (int i = 0; i < kDepthWindows; ++i) {
            windows.emplace_back(new CMBP());
            CMBP* w = windows.back().get();
            if (!w->CreateView(&frame, 0x50800000, RECT{0, 230 * i, 1000, 230 * i + 220}) ||
                gApp.RegisterWindow(WT_MBP, w) < 0 || !ShowContract(w, contracts[static_cast<size_t>(i)])) {
                error = "a market-by-price window was not made";
                return;
            }
        }
        // The busy stream: every eighth picture a window's (the two in turn), the others' in turn
        // between them.
        const size_t others = kBusyContracts - kDepthWindows;
        size_t nextOther = 0;
        for (int i = 0; i < kDatagramVariety; ++i) {
            std::vector<testhost::Bytes> own, busy;
            for (int k = 0; k < kPicturesPerDatagram; ++k) {
                const int seq = i * kPicturesPerDatagram + k;
                own.push_back(MbpFeedPicture(contracts[static_cast<size_t>(seq % kDepthWindows)], seq));
                const int32_t token = seq % kBusyShare == 0 ? contracts[static_cast<size_t>(seq / kBusyShare % kDepthWindows)]
                                                            : contracts[kDepthWindows + nextOther++ % others];
                busy.push_back(MbpFeedPicture(token, seq));
            }
            datagrams[kOwn].push_back(testhost::BuildDatagram(kStreamId, own, true));
            datagrams[kBusy].push_back(testhost::BuildDatagram(kStreamId, busy, true));
            if (datagrams[kOwn].back().size() > kMaxDatagramLength || datagrams[kBusy].back().size() > kMaxDatagramLength) {
                error = "a datagram is longer than the channel takes";
                return;
            }
        }
        platform::PumpMessages();
    }

    // The hand-over the inquiry helper makes, without an answer: the window follows the feed.
    bool ShowContract(CMBP* w, int32_t token) {
        ldb_security_info s{};
        if (rig.db.GetSecurityByToken(token, &s) != 0) return false;
        INQUIRY_CONTRACT c{};
        c.lToken = token;
        c.cMarketLetter[0] = 'N';
        std::memcpy(c.cInstrumentName, s.cInstrumentName, std::min(sizeof c.cInstrumentName - 1, sizeof s.cInstrumentName));
        std::memcpy(c.cSymbol, s.cSymbol, std::min(sizeof c.cSymbol - 1, sizeof s.cSymbol));
        w->SetToken(token);
        w->SetBookType(1);
        w->SetContract(c, 1);
        w->SetPrecision(2);
        return w->IsBusy();
    }

    // Marks every level's price cell of both ladders; WrittenCells then counts the cells the
    // feed has written since: what the windows applied, as the dealer sees it.
    static constexpr const char* kUnwritten = "?";
    void MarkLevels() {
        for (const auto& w : windows)
            for (int r = 0; r < testhost::kDepth; ++r) {
                w->Grid(kMbpBuyGrid)->SetItemText(r, 2, kUnwritten);
                w->Grid(kMbpSellGrid)->SetItemText(r, 0, kUnwritten);
            }
    }
    int WrittenCells() const {
        int written = 0;
        for (const auto& w : windows)
            for (int r = 0; r < testhost::kDepth; ++r) {
                written += w->Grid(kMbpBuyGrid)->GetItemText(r, 2) != kUnwritten ? 1 : 0;
                written += w->Grid(kMbpSellGrid)->GetItemText(r, 0) != kUnwritten ? 1 : 0;
            }
        return written;
    }
};

DepthRig* gDepthRig = nullptr;

void BM_DepthFeedToTwoWindows(benchmark::State& state) {
    if (gDepthRig->error != nullptr) {
        state.SkipWithError(gDepthRig->error);
        return;
    }
    const int mix = static_cast<int>(state.range(0));
    long packets = 0;
    for (auto _ : state)
        packets += bench::feed::RunPipeline(gDepthRig->rig, gDepthRig->datagrams[mix], std::chrono::milliseconds(100),
                                            kPicturesPerDatagram)
                       .packets;
    state.SetItemsProcessed(packets);
}
BENCHMARK(BM_DepthFeedToTwoWindows)->ArgName("mix")->DenseRange(0, kDepthMixes - 1)->UseRealTime()->Iterations(5);

void PrintDepthRounds() {
    DepthRig& d = *gDepthRig;
    if (d.error != nullptr) {
        std::printf("no rounds: %s\n", d.error);
        return;
    }
    d.MarkLevels();
    const std::vector<bench::feed::MixFigures> figures =
        bench::feed::RunRounds(d.rig, {&d.datagrams[kOwn], &d.datagrams[kBusy]}, kPicturesPerDatagram);
    bench::feed::PrintRoundsHead("the two windows");
    for (int mix = 0; mix < kDepthMixes; ++mix)
        bench::feed::PrintMixFigures(kDepthMixNames[mix], 6, figures[static_cast<size_t>(mix)], kDepthAimPercent[mix]);
    // What the figures count must have reached the dealer's cells.
    std::printf("level price cells of the %d windows the rounds wrote: %d of %d\n", kDepthWindows, d.WrittenCells(),
                kDepthWindows * 2 * testhost::kDepth);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRig(argc, argv, gDepthRig, [](const bench::RateReporter::RateOf&) { PrintDepthRounds(); });
}
