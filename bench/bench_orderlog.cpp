// The order log's two costs. Its load at the end of the message download: 10,000 open orders and
// 1,000 spread orders read from market 1's database, their rows built, sorted newest first and the
// list sized, beside the two bare database reads of the same rows in the same run. And the host's
// order messages with the log listing them: bursts of 2,000 confirmations (2073) and trades (2222)
// of the test host, each frame checked and routed by the channel's routing to the message server's
// thread handler on its own thread, as in the terminal (dispatched, texts to two counting message
// windows here), and to a shown order log on this, the interface thread, loaded with those 11,000
// lines; beside the same bursts routed with no order log. A burst ends when the message windows
// have every text of it and the log every message. Each burst's confirmations are new orders,
// which the log adds at the top, and its trades fill them, which takes them out again. And the
// same for bursts of the host's modifications (2074) of the loaded orders, which the log rewrites
// in place. Rows per second and messages per second; the aims are within 2x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "bench/log_bursts.h"
#include "ldb/rdmdb.h"
#include "ldb/storekeys.h"
#include "outstanding/outstandingvlistwnd.h"
#include "platform/controls.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

constexpr int32_t kLogDealer = 25;
constexpr int kLogOrders = 10000;
constexpr int kLogSpreads = 1000;
constexpr int kLogBurstOrders = 1000;  // a burst: as many confirmations and trades, alternating
constexpr double kLogFirstOrder = 1100000000000000.0;
constexpr int32_t kLogDay = 1400000000;

// ---- the day's open orders in market 1's database ----

ldb_order_info LogOrderRecord(int n) {
    ldb_order_info r{};
    r.iOrderTradeStatus = 1;
    r.iLatestStatus = 1;
    r.dOrderNumber = kLogFirstOrder + n;
    const bool option = n % 3 == 0;
    std::snprintf(r.cInstrumentName, sizeof r.cInstrumentName, option ? "OPTIDX" : "FUTIDX");
    std::snprintf(r.cSymbol, sizeof r.cSymbol, "LOGSYM%d", n % 40);
    std::snprintf(r.cSeries, sizeof r.cSeries, "XX");
    r.lExpiryDate = kLogDay + (n % 3) * 2592000;
    r.lStrikePrice = option ? 100000 + (n % 20) * 5000 : -1;
    std::snprintf(r.cOptionType, sizeof r.cOptionType, option ? "CE" : "XX");
    r.iBuySell = n % 2 ? 1 : 2;
    r.iBookType = n % 10 == 0 ? 3 : 1;
    r.lPrice = (n % 2 ? -1 : 1) * (10000 + n % 977);
    r.lTriggerPrice = 9900 + n % 977;
    r.lVolume = 100;
    r.lTotalVolRemaining = 100;
    r.iProClient = n % 4 == 0 ? 2 : 1;
    std::snprintf(r.cAccountNumber, sizeof r.cAccountNumber, "AC%d", n % 300);
    r.lFirstEntryTime = kLogDay + n / 3;  // three orders a second: ties sort by number
    r.lLastModified = r.lFirstEntryTime;
    return r;
}

ldb_spd_order_info LogSpreadRecord(int n) {
    ldb_spd_order_info r{};
    r.iOrderTradeStatus = 1;
    r.iLatestStatus = 1;
    r.iOrderType = 1;
    r.dOrderNumber = kLogFirstOrder + kLogOrders + n;
    for (int leg = 0; leg < 2; ++leg) {
        SPD_LEG l{};
        std::snprintf(l.cInstrumentName, sizeof l.cInstrumentName, "FUTIDX");
        std::snprintf(l.cSymbol, sizeof l.cSymbol, "LOGSYM%d", n % 40);
        l.lExpiryDate = kLogDay + leg * 2592000;
        l.lStrikePrice = -1;
        std::snprintf(l.cOptionType, sizeof l.cOptionType, "XX");
        l.lQuantities[2] = 50;
        l.iBuySell = static_cast<int16_t>(leg == 0 ? 1 + n % 2 : 2 - n % 2);
        SetSpreadLeg(r, leg, l);
    }
    r.lSpreadPrice = 100 + n % 50;
    r.iProClient = 1;
    std::snprintf(r.cAccountNumber, sizeof r.cAccountNumber, "SP%d", n % 100);
    r.lFirstEntryTime = kLogDay + n;
    return r;
}

template <class Make>
void FillLogRecords(CRDMDB& db, int rectype, int count, Make make) {
    DB_CONTEXT* ctx = db.GetDBContext(1);
    CRDMAppDatabase& app = db.AppDatabase();
    app.BeginTransaction(ctx);
    app.LockRecordType(rectype, ctx->number, "w", ctx);
    for (int n = 0; n < count; ++n) {
        auto rec = make(n);
        app.FillNewRecord(rectype, ctx->number, &rec, ctx);
    }
    app.EndTransaction(ctx);
}

bench::DealerBurstRig* gLogRig = nullptr;
COutstandingVListWnd* gLog = nullptr;

// ---- the benchmarks ----

void BM_OrderLogLoad(benchmark::State& state) {
    int64_t rows = 0;
    for (auto _ : state) {
        ::SendMessage(gLog->GetSafeHwnd(), WM_DOWNLOAD_COMPLETE, 0, 0);
        rows += gLog->GetList()->GetItemCount();
    }
    if (gLog->GetList()->GetItemCount() != kLogOrders + kLogSpreads) state.SkipWithError("the log did not list every row");
    state.SetItemsProcessed(rows);
}

void BM_BareReadsOfTheLogsRows(benchmark::State& state) {
    int64_t rows = 0;
    for (auto _ : state) {
        std::vector<ldb_order_info> regular;
        std::vector<ldb_spd_order_info> spreads;
        gApp.m_pDB->GetDisplayRecordsForOutOrdVList(regular);
        gApp.m_pDB->GetSpdDisplayRecordsForOutOrdVList(spreads);
        rows += static_cast<int64_t>(regular.size() + spreads.size());
        benchmark::DoNotOptimize(regular.data());
    }
    state.SetItemsProcessed(rows);
}

void BM_BurstsWithNoOrderLog(benchmark::State& state) {
    gLogRig->RunBurstsWithNoLog(state);
}

void BM_BurstsIntoAShownOrderLog(benchmark::State& state) {
    ::SendMessage(gLog->GetSafeHwnd(), WM_DOWNLOAD_COMPLETE, 0, 0);
    const int listed = gLog->GetList()->GetItemCount();
    gLogRig->RunBursts(state);
    // Every burst's orders came and went.
    if (gLog->GetList()->GetItemCount() != listed) state.SkipWithError("the log's lines did not come back to the load's");
}

// Bursts of the host's modifications of the loaded orders, each burst the next 1,000 of them:
// each modified line takes its new values and its place among the newest.
void BM_ModificationsWithNoOrderLog(benchmark::State& state) {
    gLogRig->RunModificationBursts(state, false);
}

void BM_ModificationsIntoAShownOrderLog(benchmark::State& state) {
    ::SendMessage(gLog->GetSafeHwnd(), WM_DOWNLOAD_COMPLETE, 0, 0);
    const int listed = gLog->GetList()->GetItemCount();
    gLogRig->RunModificationBursts(state, true);
    if (gLog->GetList()->GetItemCount() != listed) state.SkipWithError("a modification changed the log's line count");
}

BENCHMARK(BM_OrderLogLoad)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadsOfTheLogsRows)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstsWithNoOrderLog)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstsIntoAShownOrderLog)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModificationsWithNoOrderLog)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModificationsIntoAShownOrderLog)->UseRealTime()->Unit(benchmark::kMillisecond);

void PrintOrderLogSummary(const bench::RateReporter::RateOf& rate) {
    const double load = rate("BM_OrderLogLoad/real_time");
    const double reads = rate("BM_BareReadsOfTheLogsRows/real_time");
    const double bare = rate("BM_BurstsWithNoOrderLog/real_time");
    const double logged = rate("BM_BurstsIntoAShownOrderLog/real_time");
    std::printf("\nrows per second: the order log's load %.0f, the bare database reads %.0f\n", load, reads);
    if (load > 0)
        std::printf("the load takes %.2fx the bare reads' time %s\n", reads / load,
                    bench::AimNote(reads / load, bench::Within(2)).c_str());
    std::printf("messages per second: bursts with no order log %.0f, into a shown order log %.0f\n", bare, logged);
    if (logged > 0)
        std::printf("the order log makes a burst take %.2fx its time %s\n", bare / logged,
                    bench::AimNote(bare / logged, bench::Within(2)).c_str());
    const double modsBare = rate("BM_ModificationsWithNoOrderLog/real_time");
    const double modsLogged = rate("BM_ModificationsIntoAShownOrderLog/real_time");
    std::printf("modifications per second: with no order log %.0f, into a shown order log of %d lines %.0f\n", modsBare,
                kLogOrders + kLogSpreads, modsLogged);
    if (modsLogged > 0)
        std::printf("the order log makes a burst of modifications take %.2fx its time %s\n",
                    modsBare / modsLogged, bench::AimNote(modsBare / modsLogged, bench::Within(2)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    bench::DealerBurstRig rig(argc, argv, kLogDealer);
    if (!rig.Ok()) {
        std::printf("the databases did not open on both threads\n");
        return 1;
    }
    gLogRig = &rig;
    FillLogRecords(rig.Db(), ldbrec::kOrder, kLogOrders, LogOrderRecord);
    FillLogRecords(rig.Db(), ldbrec::kSpreadOrder, kLogSpreads, LogSpreadRecord);
    gLog = rig.StartWithLog<COutstandingVListWnd>(kLogBurstOrders, false, "Order Log", WT_OUTSTANDING_ORDERS_LIST);
    if (gLog == nullptr) {
        std::printf("the host made no frames, or the handler or the log was not made\n");
        return 1;
    }
    const int64_t texts = rig.CountBurstTexts();
    ::SendMessage(gLog->GetSafeHwnd(), WM_DOWNLOAD_COMPLETE, 0, 0);
    const int64_t modTexts = rig.StartModifications(kLogBurstOrders, kLogFirstOrder, kLogOrders);
    std::printf("%d open orders and %d spreads in the database; bursts of %zu frames (2073 and 2222 "
                "alternating), %lld texts each\n",
                kLogOrders, kLogSpreads, rig.Frames().frames.size(), static_cast<long long>(texts));
    bench::RateReporter reporter(PrintOrderLogSummary);
    std::printf("bursts of %d modifications (2074) of the loaded orders, %lld texts each\n", kLogBurstOrders,
                static_cast<long long>(modTexts));
    if (texts > 0 && modTexts > 0) bench::RunAll(argc, argv, &reporter);
    return 0;
}
