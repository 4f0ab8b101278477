// The previous-trades model's Page Down over one contract of 20,000 stored trades (10,000 buys,
// 10,000 sells) in a store of 40,000 trade rows:
// - with no trade row written between the pages (the totals kept from the inquiry's start),
//   beside a bare walk of the same contract's rows four at a time with GetTradeGT and
//   GetTradeNext in the same run (aim: within 2 x);
// - with a trade stored between every two pages, as a busy day stores them (one in four of the
//   shown contract, the others of other contracts; the write not timed), at the day's 40,000 rows
//   and again after 40,000 more of other contracts: beside plain SQLite reading the same four rows
//   of a page from a table of the same rows with the same trades stored between (aim: within 2 x),
//   and the page at 80,000 rows beside the page at 40,000 (aim: within 1.25 x: a page's cost does
//   not grow with the day's trades of other contracts).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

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

// Plain SQLite: the same rows in a table keyed as the page walks them (contract, side, trade time,
// fill number).
struct PlainTrades {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* page = nullptr;

    bool Open(const std::filesystem::path& file) {
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return false;
        return sqlite3_exec(db,
                            "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                            "CREATE TABLE trade(instrument TEXT, symbol TEXT, expiry INTEGER, strike INTEGER, "
                            "option TEXT, side INTEGER, modified INTEGER, fill INTEGER, rec BLOB);"
                            "CREATE INDEX trade_page ON trade(instrument, symbol, expiry, strike, option, side, "
                            "modified, fill);",
                            nullptr, nullptr, nullptr) == SQLITE_OK &&
               sqlite3_prepare_v2(db, "INSERT INTO trade VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr) ==
                   SQLITE_OK &&
               sqlite3_prepare_v2(db,
                                  "SELECT side, modified, fill, rec FROM trade WHERE instrument = ?1 AND symbol = ?2 "
                                  "AND expiry = ?3 AND strike = ?4 AND option = ?5 AND (side, modified, fill) > "
                                  "(?6, ?7, ?8) ORDER BY instrument, symbol, expiry, strike, option, side, modified, "
                                  "fill LIMIT 4",
                                  -1, &page, nullptr) == SQLITE_OK;
    }
    ~PlainTrades() {
        sqlite3_finalize(insert);
        sqlite3_finalize(page);
        sqlite3_close(db);
    }
    bool Add(const ldb_order_info& r) {
        sqlite3_bind_text(insert, 1, r.cInstrumentName, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, r.cSymbol, -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 3, r.lExpiryDate);
        sqlite3_bind_int(insert, 4, r.lStrikePrice);
        sqlite3_bind_text(insert, 5, r.cOptionType, -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 6, r.iBuySell);
        sqlite3_bind_int(insert, 7, r.lLastModified);
        sqlite3_bind_int(insert, 8, r.lFillNumber);
        sqlite3_bind_blob(insert, 9, &r, sizeof r, SQLITE_STATIC);
        const bool ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        return ok;
    }
};
PlainTrades* gPlain = nullptr;
CRDMDB* gPrevTrdDb = nullptr;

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
    sqlite3_exec(gPlain->db, "BEGIN", nullptr, nullptr, nullptr);
    for (int n = 0; n < kPrevTrdContractRows; ++n) {
        const ldb_order_info r = MakePrevTrdRow("SYMA", n);
        app.FillNewRecord(ldbrec::kOrder, ctx->number, &r, ctx);
        gPlain->Add(r);
    }
    app.EndTransaction(ctx);
    sqlite3_exec(gPlain->db, "COMMIT", nullptr, nullptr, nullptr);
}

// The day's rows of other contracts, after the shown one in the store's keys.
int gPrevTrdNext = kPrevTrdContractRows;
int gPrevTrdOtherStored = 0;
void AddOtherContractRows(CRDMDB& db, int count) {
    CRDMAppDatabase& app = db.AppDatabase();
    DB_CONTEXT* ctx = db.GetDBContext(1);
    app.BeginTransaction(ctx);
    app.LockRecordType(ldbrec::kOrder, ctx->number, "w", ctx);
    sqlite3_exec(gPlain->db, "BEGIN", nullptr, nullptr, nullptr);
    for (int n = 0; n < count; ++n) {
        char symbol[8];
        std::snprintf(symbol, sizeof symbol, "SYM%c", 'B' + gPrevTrdNext % 20);
        const ldb_order_info r = MakePrevTrdRow(symbol, gPrevTrdNext++);
        app.FillNewRecord(ldbrec::kOrder, ctx->number, &r, ctx);
        gPlain->Add(r);
    }
    app.EndTransaction(ctx);
    sqlite3_exec(gPlain->db, "COMMIT", nullptr, nullptr, nullptr);
    gPrevTrdOtherStored += count;
}

// One trade of the day stored as the confirmation's store commits it: one in four of the shown
// contract. Into the engine (engine) or the plain table.
int gPrevTrdShownAdded = 0;
void StoreDayTrade(bool engine) {
    static int n = 0;
    const bool shown = n++ % 4 == 0;
    char symbol[8];
    std::snprintf(symbol, sizeof symbol, "SYM%c", shown ? 'A' : 'B' + n % 20);
    const ldb_order_info r = MakePrevTrdRow(symbol, 1000000 + n);
    if (!engine) {
        gPlain->Add(r);
        return;
    }
    CRDMAppDatabase& app = gPrevTrdDb->AppDatabase();
    DB_CONTEXT* ctx = gPrevTrdDb->GetDBContext(1);
    app.BeginTransaction(ctx);
    app.LockRecordType(ldbrec::kOrder, ctx->number, "w", ctx);
    app.FillNewRecord(ldbrec::kOrder, ctx->number, &r, ctx);
    app.EndTransaction(ctx);
    if (shown) ++gPrevTrdShownAdded;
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

// Page Down over the contract, from its last page back to its first; with tradesBetween a trade of
// the day stored before each page (not timed).
void PageDown(benchmark::State& state, bool tradesBetween) {
    CFOPrevTrd model;
    model.StartInquiry(PrevTrdFilter(), 1);
    if (model.m_nRows != 4) {
        std::printf("the first page holds %d rows (message %d)\n", model.m_nRows, model.m_nMessageId);
        state.SkipWithError("the first page is not full");
    }
    int64_t pages = 0;
    for (auto _ : state) {
        if (tradesBetween) {
            state.PauseTiming();
            StoreDayTrade(true);
            state.ResumeTiming();
        }
        model.ShowNextPage();
        if (model.m_nMessageId == 61235) {
            state.PauseTiming();
            model.m_nMessageId = 0;
            model.ShowFirstPage();
            state.ResumeTiming();
        }
        ++pages;
    }
    if (model.m_Totals.nBuyCount + model.m_Totals.nSellCount != kPrevTrdContractRows + gPrevTrdShownAdded)
        state.SkipWithError("the totals did not count every trade");
    state.SetItemsProcessed(pages);
}

void BM_PrevTradesPageDown(benchmark::State& state) { PageDown(state, false); }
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

// range(0): the day's rows of other contracts in the store before the run.
void BM_PrevTradesPagesWithTradesBetween(benchmark::State& state) {
    const int others = static_cast<int>(state.range(0));
    if (others > gPrevTrdOtherStored) AddOtherContractRows(*gPrevTrdDb, others - gPrevTrdOtherStored);
    PageDown(state, true);
}
BENCHMARK(BM_PrevTradesPagesWithTradesBetween)
    ->Arg(kPrevTrdOtherRows)
    ->Arg(kPrevTrdContractRows + 2 * kPrevTrdOtherRows)
    ->Unit(benchmark::kMicrosecond);

// Plain SQLite reading the same four rows a page shows, with a trade stored between the pages.
void BM_PrevTradesPlainSqlitePages(benchmark::State& state) {
    sqlite3_stmt* q = gPlain->page;
    int side = 0, modified = 0, fill = 0;
    int64_t pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StoreDayTrade(false);
        state.ResumeTiming();
        sqlite3_bind_text(q, 1, "FUTIDX", -1, SQLITE_STATIC);
        sqlite3_bind_text(q, 2, "SYMA", -1, SQLITE_STATIC);
        sqlite3_bind_int(q, 3, kPrevTrdExpiry);
        sqlite3_bind_int(q, 4, -1);
        sqlite3_bind_text(q, 5, "XX", -1, SQLITE_STATIC);
        sqlite3_bind_int(q, 6, side);
        sqlite3_bind_int(q, 7, modified);
        sqlite3_bind_int(q, 8, fill);
        int rows = 0;
        ldb_order_info row{};
        while (sqlite3_step(q) == SQLITE_ROW) {
            side = sqlite3_column_int(q, 0);
            modified = sqlite3_column_int(q, 1);
            fill = sqlite3_column_int(q, 2);
            if (sqlite3_column_bytes(q, 3) == sizeof row) std::memcpy(&row, sqlite3_column_blob(q, 3), sizeof row);
            ++rows;
        }
        sqlite3_reset(q);
        if (rows < 4) side = modified = fill = 0;
        benchmark::DoNotOptimize(row);
        ++pages;
    }
    state.SetItemsProcessed(pages);
}
BENCHMARK(BM_PrevTradesPlainSqlitePages)->Unit(benchmark::kMicrosecond);

void PrintPrevTrdSummary(const bench::RateReporter::RateOf& rate) {
    const double paged = rate("BM_PrevTradesPageDown"), bare = rate("BM_PrevTradesBareWalk");
    std::printf("\nPage Down over %d trades of a contract (%d rows in the store): %.0f pages/s; the bare walk "
                "%.2fx faster %s\n",
                kPrevTrdContractRows, kPrevTrdContractRows + kPrevTrdOtherRows, paged, bare / paged,
                bench::AimNote(bare / paged, bench::Within(2)).c_str());
    const std::string between = "BM_PrevTradesPagesWithTradesBetween/";
    const double day = rate(between + std::to_string(kPrevTrdOtherRows));
    const double busier = rate(between + std::to_string(kPrevTrdContractRows + 2 * kPrevTrdOtherRows));
    const double plain = rate("BM_PrevTradesPlainSqlitePages");
    std::printf("with a trade stored between the pages: %.0f pages/s at %d rows, %.0f at %d; plain SQLite reading "
                "the same rows %.0f pages/s\n",
                day, kPrevTrdContractRows + kPrevTrdOtherRows, busier, 2 * (kPrevTrdContractRows + kPrevTrdOtherRows),
                plain);
    bench::PrintAim("a page with trades between, against plain SQLite's", plain / day, bench::Within(2));
    bench::PrintAim("a page at twice the day's rows of other contracts, against one at the day's", day / busier,
                    bench::Within(1.25));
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
    PlainTrades plain;
    if (!plain.Open(home.Path() / "plain-trades.db")) return 1;
    gPlain = &plain;
    gPrevTrdDb = &db;
    FillPrevTrdStore(db);
    AddOtherContractRows(db, kPrevTrdOtherRows);
    CMarketSession& s = gApp.m_MarketSession[1];
    s.m_nUserType = 0;
    s.m_nUserId.Store(25);
    s.UpdateShared([](MARKET_SHARED& shared) { shared.nBranchNumber = 1; });
    bench::RateReporter reporter(PrintPrevTrdSummary);
    bench::RunAll(argc, argv, &reporter);
    gPlain = nullptr;
    gPrevTrdDb = nullptr;
    bench::CloseDatabases(db, tfs);
    return 0;
}
