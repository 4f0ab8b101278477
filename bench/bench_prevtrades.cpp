// The previous-trades model's Page Down over one contract of 20,000 stored trades (10,000 buys,
// 10,000 sells) in a store of 40,000 trade rows: the page scan of four rows, with the totals kept
// from the inquiry's start (no trade row is written between the pages; a write would cost one
// scan from the contract's first row to the end of the store). Beside it, in the same run, a bare
// walk of the same contract's rows four at a time with GetTradeGT and GetTradeNext (aim: within
// 2 x).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/bench_support.h"
#include "ldb/rdmdb.h"
#include "session/appsession.h"
#include "trades/prevtrdmodel.h"

namespace {

constexpr int kPrevTrdContractRows = 20000;
constexpr int kPrevTrdOtherRows = 20000;
// A contract's expiry as its date text keys it (the exchange's expiry time of day); set in main.
int32_t kPrevTrdExpiry = 0;
constexpr int32_t kPrevTrdToken = 1001;

void PrevTrdPut(char* field, size_t width, const char* text) {
    std::memset(field, 0, width);
    std::memcpy(field, text, strnlen(text, width - 1));
}

ldb_order_info MakePrevTrdRow(const char* symbol, int n) {
    ldb_order_info r{};
    r.iOrderTradeStatus = 11;
    r.iLatestStatus = 2;
    r.dOrderNumber = 1100000000000000.0 + n;
    PrevTrdPut(r.cInstrumentName, sizeof r.cInstrumentName, "FUTIDX");
    PrevTrdPut(r.cSymbol, sizeof r.cSymbol, symbol);
    PrevTrdPut(r.cSeries, sizeof r.cSeries, "XX");
    r.lExpiryDate = kPrevTrdExpiry;
    r.lStrikePrice = -1;
    PrevTrdPut(r.cOptionType, sizeof r.cOptionType, "XX");
    std::memcpy(r.cBrokerId, "M0001", 5);
    r.iBuySell = n % 2 ? 1 : 2;
    PrevTrdPut(r.cAccountNumber, sizeof r.cAccountNumber, "CLIENT1");
    r.iBookType = 1;
    r.iMarketType = 1;
    r.lLastModified = 1400000000 + n;
    r.lActivityTime = r.lLastModified;
    r.cOpenClose = 'O';
    r.cCoverUncover = 'U';
    r.lFillNumber = 1000 + n;
    r.lFillQty = 50 * (1 + n % 10);
    r.lFillPrice = 10000 + n % 977;
    r.iTraderNum = 25;
    r.iUsrBranchNo = 1;
    return r;
}

void FillPrevTrdStore(CRDMDB& db) {
    CRDMAppDatabase& app = db.AppDatabase();
    DB_CONTEXT* common = db.GetDBContext(LDB_COMMON);
    app.BeginTransaction(common);
    app.LockRecordType(ldbrec::kSecurity, common->number, "w", common);
    ldb_security_info s{};
    s.lToken = kPrevTrdToken;
    PrevTrdPut(s.cInstrumentName, sizeof s.cInstrumentName, "FUTIDX");
    PrevTrdPut(s.cSymbol, sizeof s.cSymbol, "SYMA");
    PrevTrdPut(s.cSeries, sizeof s.cSeries, "XX");
    s.lExpiryDate = kPrevTrdExpiry;
    s.lStrikePrice = -1;
    PrevTrdPut(s.cOptionType, sizeof s.cOptionType, "XX");
    s.MarketTypes[0].iStatus = 2;
    app.FillNewRecord(ldbrec::kSecurity, common->number, &s, common);
    app.EndTransaction(common);

    DB_CONTEXT* ctx = db.GetDBContext(1);
    app.BeginTransaction(ctx);
    app.LockRecordType(ldbrec::kOrder, ctx->number, "w", ctx);
    for (int n = 0; n < kPrevTrdContractRows; ++n) {
        const ldb_order_info r = MakePrevTrdRow("SYMA", n);
        app.FillNewRecord(ldbrec::kOrder, ctx->number, &r, ctx);
    }
    // Other contracts after it: the totals scan reads on through them.
    for (int n = 0; n < kPrevTrdOtherRows; ++n) {
        char symbol[8];
        std::snprintf(symbol, sizeof symbol, "SYM%c", 'B' + n % 20);
        const ldb_order_info r = MakePrevTrdRow(symbol, kPrevTrdContractRows + n);
        app.FillNewRecord(ldbrec::kOrder, ctx->number, &r, ctx);
    }
    app.EndTransaction(ctx);
}

INQUIRY_CONTRACT gPrevTrdSelection{};

PREVTRD_FILTER PrevTrdFilter() {
    gPrevTrdSelection = INQUIRY_CONTRACT{};
    PrevTrdPut(gPrevTrdSelection.cMarketLetter, sizeof gPrevTrdSelection.cMarketLetter, "N");
    PrevTrdPut(gPrevTrdSelection.cInstrumentName, sizeof gPrevTrdSelection.cInstrumentName, "FUTIDX");
    PrevTrdPut(gPrevTrdSelection.cSymbol, sizeof gPrevTrdSelection.cSymbol, "SYMA");
    PrevTrdPut(gPrevTrdSelection.cSeries, sizeof gPrevTrdSelection.cSeries, "XX");
    char expiry[16] = {};
    CUtility::SecondsToDateText(kPrevTrdExpiry, expiry);
    PrevTrdPut(gPrevTrdSelection.cExpiryDate, sizeof gPrevTrdSelection.cExpiryDate, expiry);
    PrevTrdPut(gPrevTrdSelection.cStrikePrice, sizeof gPrevTrdSelection.cStrikePrice, "-1");
    PrevTrdPut(gPrevTrdSelection.cOptionType, sizeof gPrevTrdSelection.cOptionType, "XX");
    PREVTRD_FILTER f{};
    f.pSelection = &gPrevTrdSelection;
    PrevTrdPut(f.cBrokerId, sizeof f.cBrokerId, "M0001");
    PrevTrdPut(f.cBranch, sizeof f.cBranch, "1");
    PrevTrdPut(f.cUserId, sizeof f.cUserId, "25");
    std::memcpy(f.cAccount, "ALL", 3);
    return f;
}

void BM_PrevTradesPageDown(benchmark::State& state) {
    CFOPrevTrd model;
    model.StartInquiry(PrevTrdFilter(), 1);
    if (model.m_nRows != 4) {
        std::printf("the first page holds %d rows (message %d)\n", model.m_nRows, model.m_nMessageId);
        state.SkipWithError("the first page is not full");
    }
    int64_t pages = 0;
    for (auto _ : state) {
        model.ShowNextPage();
        if (model.m_nMessageId == 61235) {
            state.PauseTiming();
            model.m_nMessageId = 0;
            model.ShowFirstPage();
            state.ResumeTiming();
        }
        ++pages;
    }
    if (model.m_Totals.nBuyCount + model.m_Totals.nSellCount != kPrevTrdContractRows)
        state.SkipWithError("the totals did not count every trade");
    state.SetItemsProcessed(pages);
}
BENCHMARK(BM_PrevTradesPageDown)->Unit(benchmark::kMicrosecond);

void BM_PrevTradesBareWalk(benchmark::State& state) {
    ldb_order_key_trade first{};
    PrevTrdPut(first.cInstrumentName, sizeof first.cInstrumentName, "FUTIDX");
    PrevTrdPut(first.cSymbol, sizeof first.cSymbol, "SYMA");
    PrevTrdPut(first.cSeries, sizeof first.cSeries, "XX");
    PrevTrdPut(first.cOptionType, sizeof first.cOptionType, "XX");
    first.lExpiryDate = kPrevTrdExpiry;
    first.lStrikePrice = -1;
    first.iBuySell = 1;
    ldb_order_key_trade key = first;
    int64_t pages = 0;
    for (auto _ : state) {
        ldb_order_info row{};
        int rows = 0;
        for (int rc = gApp.m_pDB->GetTradeGT(&key, &row, 1); rc == LDB_OK && rows < 4;
             rc = rows < 4 ? gApp.m_pDB->GetTradeNext(nullptr, &row, 1) : rc) {
            if (std::strcmp(row.cSymbol, "SYMA") != 0) break;
            ++rows;
        }
        if (rows == 4) {
            key.iBuySell = row.iBuySell;
            key.lLastModified = row.lLastModified;
            key.lFillNumber = row.lFillNumber;
        } else {
            key = first;
        }
        benchmark::DoNotOptimize(row);
        ++pages;
    }
    state.SetItemsProcessed(pages);
}
BENCHMARK(BM_PrevTradesBareWalk)->Unit(benchmark::kMicrosecond);

void PrintPrevTrdSummary(const bench::RateReporter::RateOf& rate) {
    const double paged = rate("BM_PrevTradesPageDown"), bare = rate("BM_PrevTradesBareWalk");
    if (paged > 0 && bare > 0)
        std::printf("Page Down over %d trades of a contract (%d rows in the store): %.0f pages/s; the bare walk "
                    "%.2fx faster (aim: within 2x)\n",
                    kPrevTrdContractRows, kPrevTrdContractRows + kPrevTrdOtherRows, paged, bare / paged);
}

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    if (!home.Ok()) return 1;
    bench::MessageThread thread(argc, argv);
    bench::StartInterfaceSession();
    char date[16] = {};
    CUtility::SecondsToDateText(1500000000, date);
    kPrevTrdExpiry = CUtility::ExpiryTextToSeconds(date);
    CRDMDB db;
    TFS_HANDLE tfs = bench::OpenDatabases(db, home.Path() / "db");
    FillPrevTrdStore(db);
    CMarketSession& s = gApp.m_MarketSession[1];
    s.m_nUserType = 0;
    s.m_nUserId.Store(25);
    s.UpdateShared([](MARKET_SHARED& shared) { shared.nBranchNumber = 1; });
    bench::RateReporter reporter(PrintPrevTrdSummary);
    bench::RunAll(argc, argv, &reporter);
    bench::CloseDatabases(db, tfs);
    return 0;
}
