// The trade log's two costs. Its load at the end of the logon's message download: 5,000 stored
// trade rows of the dealer's member read from market 1's database, sorted newest first and
// formatted into display rows, with the first screen of the owner-data list's cells copied out as
// the list asks for them; beside the same rows read bare with GetDisplayRecordsForPrvTrdVList in
// the same run (aim: within 2 x). And bursts of 1,000 of the test host's trades (2222), each frame
// checked and routed by the channel's routing to the message server's thread handler on its own
// thread (texts to two counting message windows) and to a shown trade log on this, the interface
// thread, loaded with those 5,000 trades; beside the same bursts routed with no trade log, then in
// alternating rounds of both, whose median ratio is the steadier figure on a shared machine (aim:
// within 2 x, as the order log's). Each burst's trades are new, so the log gains 1,000 rows at the top.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/log_bursts.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "ldb/storekeys.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "trades/prevtradesvlistwnd.h"
#include "trades/prevtrdvlist.h"

namespace {

constexpr int kTradeRows = 5000;
constexpr int kFirstScreen = 20;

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

constexpr int32_t kTradeDealer = 25;
constexpr int kTradeBurst = 1000;
constexpr int kTradeRounds = 15;
bench::DealerBurstRig* gTradeRig = nullptr;
CPrevTradesVListWnd* gTradeLog = nullptr;

void FillTradeRows(CRDMDB& db) {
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

void BM_TradeLogLoad(benchmark::State& state) {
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
    for (auto _ : state) {
        std::vector<ldb_order_info> rows;
        if (gApp.m_pDB->GetDisplayRecordsForPrvTrdVList(rows) != 0 || rows.size() != static_cast<size_t>(kTradeRows))
            state.SkipWithError("the bare read failed");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kTradeRows);
}
BENCHMARK(BM_TradeRowsBare)->Unit(benchmark::kMillisecond);

void BM_TradeBurstsWithNoTradeLog(benchmark::State& state) {
    gTradeRig->RunBurstsWithNoLog(state);
}
BENCHMARK(BM_TradeBurstsWithNoTradeLog)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TradeBurstsIntoAShownTradeLog(benchmark::State& state) {
    ::SendMessage(gTradeLog->GetSafeHwnd(), WM_DOWNLOAD_COMPLETE, 0, 0);
    const size_t listed = gTradeLog->GetDisplayRows().size();
    gTradeRig->RunBursts(state);
    // Every trade of every burst is listed.
    if (gTradeLog->GetDisplayRows().size() != listed + static_cast<size_t>(state.iterations()) * kTradeBurst)
        state.SkipWithError("the log did not list every trade of the bursts");
}
BENCHMARK(BM_TradeBurstsIntoAShownTradeLog)->UseRealTime()->Unit(benchmark::kMillisecond);

void PrintSummary(const bench::RateReporter::RateOf& rate) {
    const double load = rate("BM_TradeLogLoad"), bare = rate("BM_TradeRowsBare");
    if (load > 0 && bare > 0)
        std::printf("trade log load of %d trades: %.0f rows/s; the bare read %.2fx faster %s\n", kTradeRows, load,
                    bare / load, bench::AimNote(bare / load, bench::Within(2)).c_str());
    const double unlogged = rate("BM_TradeBurstsWithNoTradeLog/real_time");
    const double logged = rate("BM_TradeBurstsIntoAShownTradeLog/real_time");
    std::printf("trades per second: bursts with no trade log %.0f, into a shown trade log %.0f\n", unlogged, logged);
    if (logged > 0)
        std::printf("the trade log makes a burst take %.2fx its time (judged by the alternating rounds)\n",
                    unlogged / logged);
}

}  // namespace

int main(int argc, char** argv) {
    bench::DealerBurstRig rig(argc, argv, kTradeDealer);
    if (!rig.Ok()) {
        std::printf("the databases did not open on both threads\n");
        return 1;
    }
    gTradeRig = &rig;
    FillTradeRows(rig.Db());
    gTradeLog = rig.StartWithLog<CPrevTradesVListWnd>(kTradeBurst, true, "Trade Log", WT_PREVIOUS_TRADES_LIST);
    if (gTradeLog == nullptr) {
        std::printf("the host made no frames, or the handler or the log was not made\n");
        return 1;
    }
    const int64_t texts = rig.CountBurstTexts();
    std::printf("%d stored trades; bursts of %zu trades (2222), %lld texts each\n", kTradeRows,
                rig.Frames().frames.size(), static_cast<long long>(texts));
    bench::RateReporter reporter(PrintSummary);
    if (texts > 0) bench::RunAll(argc, argv, &reporter);
    if (texts > 0) {
        const std::vector<double> ratios = rig.AlternatingRatios(kTradeRounds, 3);
        const bench::Spread spread = bench::SpreadOf(ratios);
        if (ratios.empty())
            std::printf("the alternating rounds failed: a frame was refused or a burst's texts did not all arrive\n");
        else
            std::printf("alternating rounds of 3 bursts with and without the trade log (%zu): the log makes a burst take "
                        "%.2fx its time, median (%.2f-%.2f) %s\n",
                        ratios.size(), spread.median, spread.low, spread.high,
                        bench::AimNote(spread.median, bench::Within(2)).c_str());
    }
    return 0;
}
