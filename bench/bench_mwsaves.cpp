// What a watch's saves cost the interface thread: an import of 500 contracts from a CSV file and
// the first reload of a 500-row watch (every row primed, no snapshot stored yet), each ending with
// its rows in the store. Milliseconds per import and per reload, beside the plain library's floor
// for the same rows in the same run: the import file read and split into its lines, and each row's
// composition line and contract record stored into plain SQLite (WAL, synced at the commit) in one
// transaction (aim: each within 2 x of that). Run it on two builds to compare a change to the saves.
#include <QApplication>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_watches.h"

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/mktwatchdbhandler.h"
#include "platform/commondlg.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/widgetwnd.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "testhost/masterfiles.h"

namespace {

constexpr int kRows = 500;

std::string Text(const char* field, size_t size) {
    std::string s(field, size);
    s.resize(s.find('\0') == std::string::npos ? size : s.find('\0'));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

struct Rig {
    bench::WatchSession session{testhost::GenerateMarket(bench::FiveAssetMarket()), bench::FiveAssetMarket()};
    bench::WatchWindows windows;
    std::unique_ptr<CMarketWatch, platform::WindowDeleter> watch;
    std::filesystem::path csv;
    bool ok = false;

    Rig() {
        if (!session.Loaded()) return;
        const std::vector<ldb_security_info> rows = bench::FirstContracts(session.db, kRows);
        if (rows.size() < kRows) return;
        // The watch's rows as the store keeps them, and the same contracts as an import file.
        bench::StoreWatch(session.db, 1, rows);
        std::string file = "Mkt,Instrument,Symbol,Expiry,Strike,Option Type\r\n";
        for (const ldb_security_info& s : rows) {
            char expiry[16] = {};
            CUtility::SecondsToDateText(s.lExpiryDate, expiry);
            char strike[32] = {};
            if (s.lStrikePrice > 0) std::snprintf(strike, sizeof strike, "%d.%02d", s.lStrikePrice / 100, s.lStrikePrice % 100);
            file += "N," + Text(s.cInstrumentName, sizeof s.cInstrumentName) + "," + Text(s.cSymbol, sizeof s.cSymbol) +
                    "," + expiry + "," + strike + "," + Text(s.cOptionType, sizeof s.cOptionType) + "\r\n";
        }
        csv = platform::RuntimeRoot() / "import500.csv";
        std::ofstream(csv, std::ios::binary) << file;
        platform::SetFileDialogHook([this](const platform::FileDialogRequest&) {
            return platform::FileDialogAnswer{true, csv.string(), 1};
        });
        watch.reset(new CMarketWatch());
        if (!windows.MakeWatch(watch.get())) return;
        // The import's log lies in the market's log folder, which a logon would have made.
        std::error_code made;
        std::filesystem::create_directories(std::filesystem::path(watch->ImportErrorLogPath()).parent_path(), made);
        platform::PumpMessages();
        ok = Filled() == kRows;
    }
    ~Rig() {
        platform::SetFileDialogHook(nullptr);
        if (watch) watch->DestroyWindow();
        watch.reset();
        platform::PumpMessages();
    }
    int Filled() const {
        CGridCtrl* grid = watch->GetGrid();
        int n = 0;
        for (int r = 0; r < grid->GetRowCount(); ++r) n += grid->GetRowData(r, kMwAttrToken) != 0 ? 1 : 0;
        return n;
    }
    // Empty rows, no snapshot stored, the list counting the watch's 500 rows.
    void Reset() {
        CGridCtrl* grid = watch->GetGrid();
        for (int r = 0; r < grid->GetRowCount(); ++r) watch->ClearRow(r);
        session.db.InitializeWatchInfoFiles(1);
        CUtility::UpdateMarketWatchEntry(1, kRows);
        grid->SelectRow(watch->RowAtPosition(0), 1);
        platform::PumpMessages();
    }
};

Rig* gRig = nullptr;

// Times action on a watch reset before each iteration. action and then check (not timed) give an
// error text, empty when all went well.
template <typename Action, typename Check>
void TimeOnAResetWatch(benchmark::State& state, Action action, Check check) {
    if (!gRig->ok) {
        state.SkipWithError("the watch was not filled");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        gRig->Reset();
        state.ResumeTiming();
        std::string error = action();
        platform::PumpMessages();
        state.PauseTiming();
        if (error.empty()) error = check();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;  // no timing calls after a skip
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Import500(benchmark::State& state) {
    TimeOnAResetWatch(
        state,
        [] {
            gRig->watch->ImportFromCsv();
            return std::string();
        },
        [] {
            const int filled = gRig->Filled();
            return filled == kRows ? std::string() : "the import filled " + std::to_string(filled) + " rows";
        });
}

void BM_FirstReload500(benchmark::State& state) {
    TimeOnAResetWatch(
        state,
        [] { return gRig->watch->LoadRowsFromStore() == 1 ? std::string() : std::string("the watch had no rows"); },
        [] { return std::string(); });
}

// The floor: the file's lines read and the rows' records stored by plain SQLite in one synced
// transaction.
void BM_PlainReadAndStore500(benchmark::State& state) {
    if (!gRig->ok) {
        state.SkipWithError("the watch was not filled");
        return;
    }
    const std::vector<ldb_security_info> rows = bench::FirstContracts(gRig->session.db, kRows);
    const std::filesystem::path file = platform::RuntimeRoot() / "plain500.db";
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(file);
        std::filesystem::remove(file.string() + "-wal");
        std::filesystem::remove(file.string() + "-shm");
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db,
                               "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                               "CREATE TABLE line(watch INTEGER, row INTEGER, rec BLOB);"
                               "CREATE UNIQUE INDEX line_key ON line(watch, row);"
                               "CREATE TABLE contract(token INTEGER, rec BLOB);"
                               "CREATE UNIQUE INDEX contract_key ON contract(token);",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
        state.ResumeTiming();
        std::ifstream in(gRig->csv, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string text; std::getline(in, text);) lines.push_back(text);
        sqlite3_stmt* line = nullptr;
        sqlite3_stmt* contract = nullptr;
        ok = ok && sqlite3_prepare_v2(db, "INSERT INTO line VALUES(?, ?, ?)", -1, &line, nullptr) == SQLITE_OK &&
             sqlite3_prepare_v2(db, "INSERT INTO contract VALUES(?, ?)", -1, &contract, nullptr) == SQLITE_OK &&
             sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (size_t r = 0; ok && r < rows.size(); ++r) {
            ldb_watch_composition comp{};
            comp.iLine1 = 1;
            comp.iLine2 = static_cast<int16_t>(r);
            comp.lToken = rows[r].lToken;
            comp.iBookType = 1;
            sqlite3_bind_int(line, 1, 1);
            sqlite3_bind_int(line, 2, static_cast<int>(r));
            sqlite3_bind_blob(line, 3, &comp, sizeof comp, SQLITE_STATIC);
            sqlite3_bind_int(contract, 1, rows[r].lToken);
            sqlite3_bind_blob(contract, 2, &rows[r], sizeof rows[r], SQLITE_STATIC);
            ok = sqlite3_step(line) == SQLITE_DONE && sqlite3_step(contract) == SQLITE_DONE;
            sqlite3_reset(line);
            sqlite3_reset(contract);
        }
        ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && lines.size() == kRows + 1;
        sqlite3_finalize(line);
        sqlite3_finalize(contract);
        sqlite3_close(db);
        ++run;
        if (!ok) {
            state.SkipWithError("the plain read and store failed");
            break;
        }
    }
    state.SetItemsProcessed(run);
}

BENCHMARK(BM_Import500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FirstReload500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PlainReadAndStore500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRig(argc, argv, gRig, [](const bench::RateReporter::RateOf& rate) {
        const double import = rate("BM_Import500/iterations:3/real_time"),
                     reload = rate("BM_FirstReload500/iterations:3/real_time");
        const double plain = rate("BM_PlainReadAndStore500/iterations:3/real_time");
        std::printf("the file read and the rows stored by plain SQLite: %.1f ms\n", 1000.0 / plain);
        std::printf("import of %d contracts: %.1f ms, %.1fx the plain floor %s\n", kRows, 1000.0 / import,
                    plain / import, bench::AimNote(plain / import, bench::Within(2)).c_str());
        std::printf("first reload of a %d-row watch: %.1f ms, %.1fx the plain floor %s\n", kRows, 1000.0 / reload,
                    plain / reload, bench::AimNote(plain / reload, bench::Within(2)).c_str());
    });
}
