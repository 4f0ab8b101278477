// The trade log's load at the end of the logon's message download: 5,000 stored trade rows of the
// dealer's member read from market 1's database, sorted newest first and formatted into display
// rows, with the first screen of the owner-data list's cells copied out as the list asks for them;
// beside the same rows read bare with GetDisplayRecordsForPrvTrdVList in the same run. The summary
// gives the load's rate against the bare read's; the aim is within 2 x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "trades/prevtrdvlist.h"

namespace {

constexpr int kTradeRows = 5000;
constexpr int kFirstScreen = 20;
std::filesystem::path gHome;

ldb_order_info MakeTradeRow(int n) {
    ldb_order_info r{};
    r.iOrderTradeStatus = 11;
    r.iLatestStatus = 2;
    r.dOrderNumber = 1100000000000000.0 + n / 2;
    std::snprintf(r.cInstrumentName, sizeof r.cInstrumentName, n % 3 ? "FUTIDX" : "OPTIDX");
    std::snprintf(r.cSymbol, sizeof r.cSymbol, "SYM%d", n % 40);
    std::snprintf(r.cSeries, sizeof r.cSeries, "XX");
    r.lExpiryDate = 1400000000 + (n % 3) * 2592000;
    r.lStrikePrice = n % 3 ? -1 : 10000 + 50 * (n % 20);
    std::snprintf(r.cOptionType, sizeof r.cOptionType, n % 3 ? "XX" : "CE");
    std::memcpy(r.cBrokerId, "M0001", 5);
    r.iBuySell = n % 2 ? 1 : 2;
    r.iProClient = n % 4 ? 1 : 2;
    std::snprintf(r.cAccountNumber, sizeof r.cAccountNumber, "AC%d", n % 300);
    r.lFillNumber = 1000 + n;
    r.lFillQty = 50 * (1 + n % 10);
    r.lFillPrice = 10000 + n % 977;
    r.lActivityTime = 1400000000 + (n * 7919) % kTradeRows;  // stored in no time order
    r.iTradeIndicator = n % 5 ? 1 : 2;
    return r;
}

struct TradeRows {
    CRDMDB db;
    TFS_HANDLE tfs = nullptr;

    TradeRows() {
        CreateSession();
        gApp.m_MarketSession[1].m_strMember = "M0001";
        tfs = bench::OpenDatabases(db, gHome / "db");
        DB_CONTEXT* ctx = db.GetDBContext(1);
        CRDMAppDatabase& app = db.AppDatabase();
        app.BeginTransaction(ctx);
        app.LockRecordType(ldbrec::kOrder, ctx->number, "w", ctx);
        for (int n = 0; n < kTradeRows; ++n) {
            const ldb_order_info r = MakeTradeRow(n);
            app.FillNewRecord(ldbrec::kOrder, ctx->number, &r, ctx);
        }
        app.EndTransaction(ctx);
    }
    ~TradeRows() { bench::CloseDatabases(db, tfs); }
};

TradeRows& Rows() {
    static TradeRows rows;
    return rows;
}

void BM_TradeLogLoad(benchmark::State& state) {
    Rows();
    size_t shown = 0;
    for (auto _ : state) {
        CFOPrevTrdVList model;
        std::vector<PRVTRDDISPLAY*> display;
        if (model.LoadTrades(display, gApp.m_pDB) != 0) state.SkipWithError("the load failed");
        // The first screen's cells, as the list copies them.
        char cell[64];
        for (size_t i = 0; i < display.size() && i < static_cast<size_t>(kFirstScreen); ++i)
            for (const std::string* t : {&display[i]->strSymbol, &display[i]->strTradeNo, &display[i]->strPrice, &display[i]->strTime})
                std::snprintf(cell, sizeof cell, "%s", t->c_str());
        shown = display.size();
        benchmark::DoNotOptimize(cell);
        model.DeleteAllRows();
    }
    if (shown != static_cast<size_t>(kTradeRows)) state.SkipWithError("not every row loaded");
    state.SetItemsProcessed(state.iterations() * kTradeRows);
}
BENCHMARK(BM_TradeLogLoad)->Unit(benchmark::kMillisecond);

void BM_TradeRowsBare(benchmark::State& state) {
    Rows();
    for (auto _ : state) {
        std::vector<ldb_order_info> rows;
        if (gApp.m_pDB->GetDisplayRecordsForPrvTrdVList(rows) != 0 || rows.size() != static_cast<size_t>(kTradeRows))
            state.SkipWithError("the bare read failed");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kTradeRows);
}
BENCHMARK(BM_TradeRowsBare)->Unit(benchmark::kMillisecond);

void PrintSummary(const bench::RateReporter::RateOf& rate) {
    const double load = rate("BM_TradeLogLoad"), bare = rate("BM_TradeRowsBare");
    if (load > 0 && bare > 0)
        std::printf("trade log load of %d trades: %.0f rows/s; the bare read %.2fx faster (aim: within 2x)\n", kTradeRows, load,
                    bare / load);
}

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    if (!home.Ok()) return 1;
    gHome = home.Path();
    bench::MessageThread thread(argc, argv);
    bench::RateReporter reporter(PrintSummary);
    bench::RunAll(argc, argv, &reporter);
    return 0;
}
