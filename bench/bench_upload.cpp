// The master-file upload at logon volume: a contract file of 100,000 contracts (the test
// host's generated market) loaded into an empty security master, and loaded again unchanged
// (every line looked up, nothing written), beside plain SQLite storing the same number of
// 296-byte blobs one transaction per row, as the upload stores each record. Rates are contracts
// per second; the summary prints the ratios (aims: the first load within 2 x of the plain inserts,
// the unchanged reload no slower than them).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "bench/bench_support.h"
#include "session/config.h"
#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "ldb/uploadldb.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/appsession.h"
#include "testhost/masterfiles.h"

namespace {

std::filesystem::path gHome;
int gContracts = 0;

// 40 assets, 147 expiries each with a future and 8 strikes of calls and puts: 100,000 lines.
testhost::MarketSpec Spec() {
    testhost::MarketSpec spec;
    spec.assets = 40;
    spec.expiries = 147;
    spec.strikes = 8;
    return spec;
}

struct Setup {
    CRDMDB db;

    Setup() {
        platform::EnsureFolders();
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        CreateSession();
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "E");
        gApp.m_nMarket = 1;
        db.InitTFS("E:\\RIZIDOZA-KWL\\");
        const std::filesystem::path root = dbengine::DocumentRoot();
        ldb::CreateDatabaseFiles(root / "ComRiziDOZA", "ComRiziDOZA");
        db.OpenDatabase("", "", 0, "ComRiziDOZA", "s", "", "", LDB_COMMON);
        gApp.m_pDB = &db;
        const testhost::MarketSpec spec = Spec();
        const testhost::GeneratedMarket market = testhost::GenerateMarket(spec);
        gContracts = static_cast<int>(market.contracts.size());
        testhost::WriteMasterFiles(CUtility::ToLocalPath("E:\\"), market, spec);
    }
    ~Setup() {
        gApp.m_pDB = nullptr;
        db.CloseDatabase(LDB_COMMON);
        db.TermTFS();
        DestroySession();
        platform::ClearMessageBoxHook();
    }
    // An empty security master and asset table.
    void Empty() {
        DB_CONTEXT* ctx = db.GetDBContext(LDB_COMMON);
        CRDMAppDatabase& app = db.AppDatabase();
        app.BeginTransaction(ctx);
        app.LockCommonRecordTypes(ctx);
        app.InitializeFile(1, ctx->number, ctx);
        app.InitializeFile(10, ctx->number, ctx);
        app.EndTransaction(ctx);
    }
};

// Made at first use and closed at the end of main, while the temporary home and the
// per-thread database contexts it stands on still exist (at exit they are gone first).
std::optional<Setup> gSetup;

Setup& TheSetup() {
    if (!gSetup) gSetup.emplace();
    return *gSetup;
}

void Upload(benchmark::State& state) {
    CUploadLDB upload(1, &TheSetup().db);
    if (upload.UploadContractFile() != 1) state.SkipWithError("the contract file did not load");
}

void BM_ContractUpload_IntoEmptyMaster(benchmark::State& state) {
    Setup& s = TheSetup();
    for (auto _ : state) {
        state.PauseTiming();
        s.Empty();
        state.ResumeTiming();
        Upload(state);
    }
    state.SetItemsProcessed(state.iterations() * gContracts);
}

void BM_ContractUpload_Unchanged(benchmark::State& state) {
    Setup& s = TheSetup();
    s.Empty();
    Upload(state);
    for (auto _ : state) Upload(state);
    state.SetItemsProcessed(state.iterations() * gContracts);
}

void BM_ContractUpload_RawSqlite(benchmark::State& state) {
    TheSetup();
    sqlite3* conn = nullptr;
    sqlite3_open((gHome / "raw.db").c_str(), &conn);
    sqlite3_exec(conn, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(conn, "CREATE TABLE t(id INTEGER PRIMARY KEY, data BLOB NOT NULL)", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(conn, "INSERT INTO t(id, data) VALUES(?1, ?2)", -1, &insert, nullptr);
    const std::string blob(sizeof(ldb_security_info), 'x');
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(conn, "DELETE FROM t", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        for (int n = 0; n < gContracts; ++n) {
            sqlite3_exec(conn, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_bind_int64(insert, 1, n + 1);
            sqlite3_bind_blob(insert, 2, blob.data(), int(blob.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_finalize(insert);
    sqlite3_close(conn);
    state.SetItemsProcessed(state.iterations() * gContracts);
}

BENCHMARK(BM_ContractUpload_IntoEmptyMaster)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ContractUpload_Unchanged)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ContractUpload_RawSqlite)->Unit(benchmark::kMillisecond)->Iterations(2);

void PrintRatios(const bench::RateReporter::RateOf& rate) {
    const double load = rate("BM_ContractUpload_IntoEmptyMaster/iterations:2");
    const double again = rate("BM_ContractUpload_Unchanged/iterations:2");
    const double raw = rate("BM_ContractUpload_RawSqlite/iterations:2");
    std::printf("contract file of %d lines: first load %.0f contracts/s, unchanged reload %.0f contracts/s\n",
                gContracts, load, again);
    if (load > 0 && raw > 0)
        std::printf("plain SQLite, one transaction per 296-byte row: %.0f rows/s; the first load takes %.2fx its "
                    "time %s\n",
                    raw, raw / load, bench::AimNote(raw / load, bench::Within(2)).c_str());
    if (again > 0 && raw > 0)
        std::printf("the unchanged reload, which writes nothing, takes %.2fx the plain inserts' time %s\n", raw / again,
                    bench::AimNote(raw / again, bench::Within(1)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    if (!home.Ok()) return 1;
    gHome = home.Path();
    bench::MessageThread thread(argc, argv);
    bench::RateReporter reporter(PrintRatios);
    bench::RunAll(argc, argv, &reporter);
    gSetup.reset();
    return 0;
}
