// The market-by-price snapshot at a tick: one pass of a running "DB SnapShot" dialog over 5,000
// market-info records of which 50 were stored again with new prices since the last pass, beside a
// bare read of the same records in the same run. The pass runs on the dealer's user-interface
// thread at every tick. Aim: the pass within 2 x the bare read.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "backup/dbsnapshot.h"
#include "bench/bench_support.h"
#include "core/utility.h"
#include "platform/controls.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/config.h"

namespace {

constexpr int kRecords = 5000;
constexpr int kChanged = 50;
CDBSnapShot* gDialog = nullptr;
int gRound = 0;

ldb_market_info Record(int n, int32_t stamp, int32_t price) {
    ldb_market_info r{};
    r.lToken = 1001 + n;
    r.iMarketType = 1;
    r.VolTradedToday = 1000 + n;
    r.LastTradeQty = 50;
    r.LastTradedPrice = price;
    r.HighPrice = price + 100;
    r.LowPrice = price - 100;
    r.ClosingPrice = 10000;
    r.OpenPrice = price - 50;
    for (int level = 0; level < 10; ++level) {
        const int32_t quantity = static_cast<int32_t>(htonl(static_cast<uint32_t>(100 + level)));
        const int32_t at = static_cast<int32_t>(htonl(static_cast<uint32_t>(price + (level < 5 ? -5 : 5) * (level % 5 + 1))));
        std::memcpy(r.Depth[level], &quantity, 4);
        std::memcpy(r.Depth[level] + 4, &at, 4);
    }
    r.lStoreTime = stamp;
    return r;
}

void Store(int from, int count, int32_t stamp, int32_t price) {
    for (int n = from; n < from + count; ++n) {
        const ldb_market_info r = Record(n, stamp, price + n % 97);
        gApp.m_pDB->UpdateMktInfo(r.lToken, 1, &r, 1);
    }
}

// Each pass after 50 records were stored again with new prices (the stores are not timed).
void BM_SnapshotPass(benchmark::State& state) {
    const int32_t now = static_cast<int32_t>(gApp.m_Clock.GetCurrentTime());
    for (auto _ : state) {
        state.PauseTiming();
        ++gRound;
        Store((gRound * kChanged) % kRecords, kChanged, now - 1000 + gRound, 10000 + gRound);
        state.ResumeTiming();
        if (gDialog->WriteSnapshotRecords() != 1) state.SkipWithError("the pass stopped the run");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SnapshotPass)->Unit(benchmark::kMillisecond);

// The same records read bare, as the pass reads them.
void BM_SnapshotBareRead(benchmark::State& state) {
    for (auto _ : state) {
        LdbMarketInfoList records;
        if (gApp.m_pDB->ListMarketInfo(records, {}, 0) != 0 || records.size() != static_cast<size_t>(kRecords))
            state.SkipWithError("the bare read failed");
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_SnapshotBareRead)->Unit(benchmark::kMillisecond);

void PrintRatio(const bench::RateReporter::RateOf& rate) {
    const double pass = rate("BM_SnapshotPass"), bare = rate("BM_SnapshotBareRead");
    if (pass > 0 && bare > 0)
        std::printf("snapshot pass over %d records, %d changed: %.0f records/s; the bare read %.2fx faster "
                    "%s\n",
                    kRecords, kChanged, pass, bare / pass, bench::AimNote(bare / pass, bench::Within(2)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    if (!home.Ok()) return 1;
    bench::OffscreenGuiThread thread(argc, argv);
    bench::StartInterfaceSession();
    CRDMDB db;
    const TFS_HANDLE tfs = bench::OpenDatabases(db, home.Path() / "db");
    SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
    gApp.m_Clock.OnTick();  // the application clock the stores stamp with
    Store(0, kRecords, static_cast<int32_t>(gApp.m_Clock.GetCurrentTime()) - 2000, 10000);
    std::filesystem::create_directories(CUtility::ToLocalPath(CUtility::GetPath(1, 3)));
    {
        auto* dialog = new CDBSnapShot(nullptr);
        if (!dialog->Create(resources::IDD_DB_SNAPSHOT, nullptr)) return 1;
        // The whole day, every minute, into the user folder: the first pass writes every record.
        for (const auto& [id, hour, minute] : {std::tuple{resources::IDC_SNAP_START_TIME, 0, 0},
                                               std::tuple{resources::IDC_SNAP_END_TIME, 23, 59}}) {
            auto* picker = dynamic_cast<CDateTimeCtrl*>(dialog->GetDlgItem(id));
            SYSTEMTIME t{};
            picker->GetTime(&t);
            t.wHour = static_cast<WORD>(hour);
            t.wMinute = static_cast<WORD>(minute);
            picker->SetTime(&t);
        }
        dialog->OnOK();
        if (!dialog->Running()) {
            std::printf("the run did not start: %s\n", dialog->StatusText().c_str());
            return 1;
        }
        gDialog = dialog;
        bench::RateReporter reporter(PrintRatio);
        bench::RunAll(argc, argv, &reporter);
        gDialog = nullptr;
        dialog->DestroyWindow();
    }
    bench::CloseDatabases(db, tfs);
    return 0;
}
