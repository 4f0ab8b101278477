// The reload of five market watches of 500 rows each from the store, as a logon runs it: every
// row filled from its stored snapshot (or from the security master and primed, the first time),
// subscribed on thread 5, its traded quantities asked of thread 3 by one blocking send per row
// (the order helper answering), and the rows saved back to the store. Milliseconds per watch,
// beside reading the same composition and snapshot records alone in the same run (aim: within 2 x).
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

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
#include "net/msgserverth.h"
#include "net/netmessages.h"
#include "net/zplusthread.h"
#include "orders/othosthelperfo.h"
#include "platform/dbengine.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "testhost/masterfiles.h"

namespace {

constexpr int kWatches = 5;
constexpr int kRows = 500;

struct Rig {
    // The masters as a logon loads them: the host's contract file.
    bench::WatchSession session{testhost::GenerateMarket(bench::FiveAssetMarket()), bench::FiveAssetMarket()};
    std::unique_ptr<CZPlusThread> server;
    std::unique_ptr<CZPlusThread> subscriptions;
    // The store saves what each reload ends with (here on this thread).
    bench::WatchWindows windows;
    std::vector<std::unique_ptr<CMarketWatch, platform::WindowDeleter>> watches;
    bool ok = false;

    Rig() {
        if (!session.Loaded()) return;
        const std::vector<ldb_security_info> contracts = bench::FirstContracts(session.db, kRows);
        if (contracts.size() < kRows) return;
        // Five watches of 500 rows as the store keeps them.
        for (int w = 1; w <= kWatches; ++w) bench::StoreWatch(session.db, w, contracts);
        // Thread 3 answers the traded quantities, thread 5 takes the subscriptions.
        COTHostHelperFO::Install();
        CMsgServerTH::InstallFactory();
        CMktWatchThrdHndlr::InstallFactory();
        server = std::make_unique<CZPlusThread>(3);
        subscriptions = std::make_unique<CZPlusThread>(5);
        if (!server->Start() || !subscriptions->Start()) return;
        ::SendMessage(server->GetThreadWindowHandle(), WM_THREAD_CREATE_HANDLER, WT_MESSAGE_SERVER_THREAD_HANDLER, 0);
        ::SendMessage(subscriptions->GetThreadWindowHandle(), WM_THREAD_CREATE_HANDLER,
                      WT_MARKET_WATCH_THREAD_HANDLER, 0);
        // Each watch takes the next open watch of the list and reloads its rows as it is made.
        for (int w = 0; w < kWatches; ++w) {
            watches.emplace_back(new CMarketWatch());
            if (!windows.MakeWatch(watches.back().get())) return;
        }
        platform::PumpMessages();
        ok = watches.back()->GetGrid()->GetRowData(watches.back()->RowAtPosition(kRows - 1), kMwAttrToken) != 0;
    }
    ~Rig() {
        for (auto& w : watches)
            if (w) w->DestroyWindow();
        watches.clear();
        platform::PumpMessages();
    }
};

Rig* gRig = nullptr;

void BM_ReloadFiveWatches(benchmark::State& state) {
    if (!gRig->ok) {
        state.SkipWithError("the watches were not filled");
        return;
    }
    for (auto _ : state) {
        for (auto& watch : gRig->watches) {
            if (watch->LoadRowsFromStore() != 1) state.SkipWithError("a watch had no rows");
        }
        platform::PumpMessages();
    }
    state.SetItemsProcessed(state.iterations() * kWatches);
}

// Baseline: the same composition lines and snapshot records read alone, the snapshots in one
// walk as the reload reads them.
void BM_ReadCompositionAndSnapshots(benchmark::State& state) {
    for (auto _ : state) {
        for (int w = 1; w <= kWatches; ++w) {
            std::vector<MW_COMPOSITION> lines;
            gRig->session.db.GetWatchRecords(static_cast<int16_t>(w), 0, lines, 1, kRows);
            std::vector<ldb_watch_info> snapshots;
            benchmark::DoNotOptimize(gRig->session.db.GetTokenMarketRecords(snapshots, 1, 8 * lines.size()));
            if (lines.size() != kRows || snapshots.size() < kRows) state.SkipWithError("a watch's lines are missing");
        }
    }
    state.SetItemsProcessed(state.iterations() * kWatches);
}

BENCHMARK(BM_ReloadFiveWatches)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadCompositionAndSnapshots)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRig(argc, argv, gRig, [](const bench::RateReporter::RateOf& rate) {
        const double reload = rate("BM_ReloadFiveWatches/real_time"),
                     read = rate("BM_ReadCompositionAndSnapshots/real_time");
        if (reload > 0 && read > 0)
            std::printf("reload of a %d-row watch: %.1f ms; reading its lines and snapshots alone: %.1f ms "
                        "(%.1fx) %s\n",
                        kRows, 1000.0 / reload, 1000.0 / read, read / reload,
                        bench::AimNote(read / reload, bench::Within(2)).c_str());
    });
}
