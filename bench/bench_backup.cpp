// The online backup of a busy day: one run started with OK over 20,000 orders and 20,000 trades
// of the dealer's database (selected, formatted, written to the temporary files and copied into
// the chosen folder), beside the same rows read bare and the same bytes written bare, in the
// same run. Aim: the run within 2 x the bare read and write together. The run holds the
// dealer's screen for its whole length.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backup/onlinebackup.h"
#include "bench/bench_support.h"
#include "core/utility.h"
#include "ldb/ldb_order_info.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "session/appsession.h"
#include "session/config.h"

namespace {

// Everything here feeds one comparison. main fills two databases with contracts, orders and
// trades, and both benchmarks then go over the same 40,000 rows. The backup benchmark leaves the
// size of its output in gBackupBytes, and the bare benchmark writes that many bytes, so the backup
// has to be registered and run first. gBackupFolder has to be set and created before either one
// starts. The summary turns the two rates into one ratio.
constexpr int kBackupRows = 20000;  // of each: orders, trades
constexpr int kBackupContracts = 60;
std::filesystem::path gBackupFolder;
size_t gBackupBytes = 0;

// Each contract has its own pair of symbol and expiry: 20 symbols, each with three expiries 30
// days apart. With n = 23 the symbol is SYM3, the expiry is one step on, and 23 % 3 = 2 makes it a
// future with strike -1; n = 3 is an option with strike 10150.
void FillContract(ldb_security_info& s, int n) {
    s = ldb_security_info{};
    s.lToken = 1001 + n;
    const bool future = n % 3 != 0;
    std::snprintf(s.cInstrumentName, sizeof s.cInstrumentName, future ? "FUTIDX" : "OPTIDX");
    std::snprintf(s.cSymbol, sizeof s.cSymbol, "SYM%d", n % 20);
    std::snprintf(s.cSeries, sizeof s.cSeries, "XX");
    s.lExpiryDate = 1400000000 + (n / 20) * 2592000;
    s.lStrikePrice = future ? -1 : 10000 + 50 * n;
    std::snprintf(s.cOptionType, sizeof s.cOptionType, future ? "XX" : "CE");
    s.iCALevel = 0;
    std::snprintf(s.cSecurityName, sizeof s.cSecurityName, "%s %s %d", future ? "FUT" : "OPT", s.cSymbol, n);
}

// An order and its trade are built from the same n, so they share order number, contract, account
// and volume. For n = 5 both are buys of 300 with lPrice -10005, while the trade's lFillPrice is
// 10005, without the sign.
ldb_order_info BackupRow(int n, bool trade, const ldb_security_info& s) {
    ldb_order_info r{};
    r.iOrderTradeStatus = trade ? 11 : 1 + n % 4;
    r.iLatestStatus = trade ? 2 : 1;
    // The sum stays below 2^53, so a double holds each order number exactly.
    r.dOrderNumber = 1100000000000000.0 + n;
    // The length is that of the destination, so the contract's array must be at least as long; the
    // same goes for the two copies below.
    std::memcpy(r.cInstrumentName, s.cInstrumentName, sizeof r.cInstrumentName);
    std::memcpy(r.cSymbol, s.cSymbol, sizeof r.cSymbol);
    std::snprintf(r.cSeries, sizeof r.cSeries, "XX");
    r.lExpiryDate = s.lExpiryDate;
    r.lStrikePrice = s.lStrikePrice;
    std::memcpy(r.cOptionType, s.cOptionType, sizeof r.cOptionType);
    std::memcpy(r.cBrokerId, "M0001", 5);
    r.iBuySell = n % 2 ? 1 : 2;
    r.iProClient = n % 4 ? 1 : 2;
    std::snprintf(r.cAccountNumber, sizeof r.cAccountNumber, "AC%d", n % 300);
    r.iBookType = 1;
    r.iMarketType = 1;
    r.lVolume = 50 * (1 + n % 10);
    r.lTotalVolRemaining = r.lVolume;
    r.lPrice = (r.iBuySell == 1 ? -1 : 1) * (10000 + n % 977);
    r.cOpenClose = 'O';
    r.lEntryDateTime = 1400000000 + n;
    r.iTraderNum = 25;
    if (trade) {
        r.lFillNumber = 1000 + n;
        r.lFillQty = r.lVolume;
        r.lFillPrice = 10000 + n % 977;
        r.lActivityTime = 1400000000 + n;
    }
    return r;
}

// Contracts go in through the common context and orders through context 1, each set in a single
// transaction. The contracts array filled by the first loop supplies the second, which stores an
// order and then its trade for each n.
void FillBackupRows(CRDMDB& db) {
    ldb_security_info contracts[kBackupContracts];
    DB_CONTEXT* common = db.GetDBContext(LDB_COMMON);
    CRDMAppDatabase& app = db.AppDatabase();
    app.BeginTransaction(common);
    for (int n = 0; n < kBackupContracts; ++n) {
        FillContract(contracts[n], n);
        app.FillNewRecord(ldbrec::kSecurity, common->number, &contracts[n], common);
    }
    app.EndTransaction(common);
    DB_CONTEXT* ctx = db.GetDBContext(1);
    app.BeginTransaction(ctx);
    for (int n = 0; n < kBackupRows; ++n) {
        for (bool trade : {false, true}) {
            const ldb_order_info r = BackupRow(n, trade, contracts[n % kBackupContracts]);
            app.FillNewRecord(ldbrec::kOrder, ctx->number, &r, ctx);
        }
    }
    app.EndTransaction(ctx);
}

BACKUP_CATEGORIES BackupOrdersAndTrades() {
    // Value-initialised, so the categories not set below keep nSelected at zero.
    BACKUP_CATEGORIES c{};
    for (int i : {kBackupOrder, kBackupTrade}) {
        c[static_cast<size_t>(i)].nSelected = 1;
        c[static_cast<size_t>(i)].nOpenBuy = c[static_cast<size_t>(i)].nOpenSell = 1;
        c[static_cast<size_t>(i)].strFileName = BackupDefaultFileName(i);
    }
    return c;
}

void BM_BackupRun(benchmark::State& state) {
    BACKUP_CRITERIA criteria;
    SetBackupText(criteria.cClientAc, "All");
    SetBackupText(criteria.cInstrument, "ALL");
    SetBackupText(criteria.cOptionType, "XX");
    criteria.nEndTime = INT32_MAX;
    const BACKUP_CATEGORIES categories = BackupOrdersAndTrades();
    for (auto _ : state) {
        CFOOnlineBackup writer;
        std::string path = gBackupFolder.string();
        writer.CheckTargetFile(kBackupOrder, path, categories);
        // CreateBackup takes a pointer to criteria it could alter, so each iteration passes a
        // fresh copy, as it does with path.
        BACKUP_CRITERIA k = criteria;
        if (const int result = writer.CreateBackup(0, 0, categories, &k, 'N'); result != 0) {
            std::printf("the run answered %d\n", result);
            state.SkipWithError("the run failed");
            return;
        }
    }
    std::error_code ec;
    // Measured after the timed loop. A file whose size cannot be read adds nothing, and a total of
    // zero is reported as an error.
    gBackupBytes = 0;
    for (const char* name : {"ORDERCO.TXT", "TRADECO.TXT"}) {
        const uintmax_t size = std::filesystem::file_size(gBackupFolder / name, ec);
        if (!ec) gBackupBytes += static_cast<size_t>(size);
    }
    if (gBackupBytes == 0) state.SkipWithError("nothing was written");
    state.SetItemsProcessed(state.iterations() * 2 * kBackupRows);
}
BENCHMARK(BM_BackupRun)->Unit(benchmark::kMillisecond);

// The rows read as the run reads them, and the files' bytes written once, flushed.
void BM_BackupBareReadAndWrite(benchmark::State& state) {
    // Built outside the loop, so that filling the buffer is not timed.
    const std::string bytes(gBackupBytes, 'x');
    for (auto _ : state) {
        LdbOrderList rows;
        if (gApp.m_pDB->GetOrderTradeInfo(rows, 1) != 0 || rows.size() != 2u * kBackupRows)
            state.SkipWithError("the bare read failed");
        std::ofstream out(gBackupFolder / "bare.txt", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Hands the bytes to the operating system; it does not force them onto the disk.
        out.flush();
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kBackupRows);
}
BENCHMARK(BM_BackupBareReadAndWrite)->Unit(benchmark::kMillisecond);

// Both benchmarks count 40,000 items an iteration, so bare / run is also the backup's time over
// the bare time: 150,000 against 100,000 rows/s gives 1.50x, within the aim of 2.
void PrintBackupSummary(const bench::RateReporter::RateOf& rate) {
    const double run = rate("BM_BackupRun"), bare = rate("BM_BackupBareReadAndWrite");
    if (run > 0 && bare > 0)
        std::printf("backup of %d orders and %d trades (%zu bytes): %.0f rows/s; the bare read and write %.2fx "
                    "faster %s\n",
                    kBackupRows, kBackupRows, gBackupBytes, run, bare / run,
                    bench::AimNote(bare / run, bench::Within(2)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Declared before db and so destroyed after it, since the database files lie under this
    // folder.
    bench::TempHome home;
    if (!home.Ok()) return 1;
    bench::MessageThread thread(argc, argv);
    bench::StartInterfaceSession();
    CRDMDB db;
    TFS_HANDLE tfs = bench::OpenDatabases(db, home.Path() / "db");
    // The "CO" data root, where the temporary files go, on drive C of the run's folder.
    SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
    gApp.m_bIndividualDbOpen[0][1] = 1;
    gApp.m_MarketSession[1].m_bActive.Store(1);
    FillBackupRows(db);
    gBackupFolder = home.Path() / "chosen";
    std::filesystem::create_directories(gBackupFolder);
    bench::RateReporter reporter(PrintBackupSummary);
    bench::RunAll(argc, argv, &reporter);
    bench::CloseDatabases(db, tfs);
    return 0;
}
