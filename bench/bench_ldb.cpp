// Local database: 312-byte order rows with their keys added (all in one transaction, and one
// transaction each) and keyed point reads, beside plain SQLite doing the same with the same
// blobs in the same run. At the end the engine's rates are printed as ratios to the baselines.
// The individual database syncs its log at every commit, and so do the baselines; one more
// keyed baseline syncs only at checkpoints, which shows what the sync at commit costs. Adds are
// timed by the clock on the wall, since a sync waits for the disk without using the processor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"

namespace {

constexpr int kBatch = 1000;
// Must stay a multiple of kBatch: PointRead fills the table with kReadRows / kBatch whole batches,
// here 20, and then picks from all kReadRows. A remainder would be lost in the division, and reads
// of those rows would find nothing.
constexpr int kReadRows = 20000;

// Set in main before any benchmark runs, because Raw builds its file paths from it at first use.
std::filesystem::path gHome;

// The row depends on n alone, so both sides store the same contents for the same n. For n = 7 the
// order number is 1000007, the symbol SYM7, the expiry 1402592000, the price -10007, the side 1
// and the account AC7. Starting from {} keeps the unused ends of the text fields zero, which
// matters as the whole struct is stored.
ldb_order_info MakeRow(int n) {
    ldb_order_info r{};
    r.iOrderTradeStatus = 1;
    r.iLatestStatus = 1;
    // Distinct for each n. Both Read methods rebuild the key from this formula and from status 1,
    // so a change here must be made there too.
    r.dOrderNumber = 1000000.0 + n;
    std::snprintf(r.cInstrumentName, sizeof r.cInstrumentName, "FUTIDX");
    std::snprintf(r.cSymbol, sizeof r.cSymbol, "SYM%d", n % 50);
    std::snprintf(r.cSeries, sizeof r.cSeries, "XX");
    r.lExpiryDate = 1400000000 + (n % 3) * 2592000;
    r.lStrikePrice = -1;
    std::snprintf(r.cOptionType, sizeof r.cOptionType, "XX");
    r.lPrice = (n % 2 ? -1 : 1) * (10000 + n % 977);
    r.iBuySell = n % 2 ? 1 : 2;
    r.lLastModified = 1400000000 + n;
    std::snprintf(r.cAccountNumber, sizeof r.cAccountNumber, "AC%d", n % 300);
    std::snprintf(r.cParticipant, sizeof r.cParticipant, "P%d", n % 20);
    r.lVolume = 100;
    return r;
}

// ---- the engine, through the database object's wrapper ---------------------------------------
struct Engine {
    // Has the same Clear, next, AddBatchOneTransaction, AddOneTransactionEach and Read as Raw. The
    // benchmark templates rely on these names and take either type.
    CRDMDB db;
    DB_CONTEXT* ctx = nullptr;
    // Number of the next row to make. Clear leaves it alone, so later batches carry fresh order
    // numbers; PointRead sets it back to 0 itself.
    int next = 0;

    Engine() {
        db.InitTFS("E:\\RIZIDOZA-KWL\\");
        std::filesystem::path root = dbengine::DocumentRoot();
        ldb::CreateDatabaseFiles(root / "User1", "User1");
        db.OpenDatabase("", "", 0, "User1", "s", "", "", 1);
        // Fetched after the open and then passed to each call on the database, so it must not be
        // used once the destructor has closed it.
        ctx = db.GetDBContext(1);
    }
    ~Engine() {
        db.CloseDatabase(1);
        db.TermTFS();
    }
    CRDMAppDatabase& app() { return db.AppDatabase(); }
    void Clear() { app().Initialize(0, ctx); }
    void AddBatchOneTransaction(int count) {
        app().BeginTransaction(ctx);
        // The write lock is taken once for the whole batch here, but once for each row in
        // AddOneTransactionEach, whose time therefore includes locking as well as committing.
        app().LockRecordType(ldbrec::kOrder, 0, "w", ctx);
        for (int i = 0; i < count; ++i) {
            ldb_order_info r = MakeRow(next++);
            app().FillNewRecord(ldbrec::kOrder, 0, &r, ctx);
        }
        app().EndTransaction(ctx);
    }
    void AddOneTransactionEach(int count) {
        for (int i = 0; i < count; ++i) {
            ldb_order_info r = MakeRow(next++);
            app().BeginTransaction(ctx);
            app().LockRecordType(ldbrec::kOrder, 0, "w", ctx);
            app().FillNewRecord(ldbrec::kOrder, 0, &r, ctx);
            app().EndTransaction(ctx);
        }
    }
    // Looks up row n by key 8065, made of the order number and the latest status. There is no
    // transaction, so the read lock is taken and freed here, and it is freed whether or not the
    // key was found. Returns true when FindKeyAndRead gives 0.
    bool Read(int n, ldb_order_info* out) {
        ldb_order_key_a key{};
        key.dOrderNumber = 1000000.0 + n;
        key.iLatestStatus = 1;
        app().LockRecordType(ldbrec::kOrder, 0, "r", ctx);
        bool ok = app().FindKeyAndRead(0, 8065, &key, out, ctx) == 0;
        app().FreeRecordType(ldbrec::kOrder, 0, ctx);
        return ok;
    }
};

// ---- plain SQLite with the same blobs: without keys, and with the same key columns ----------
struct Raw {
    sqlite3* conn = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* read = nullptr;
    bool keyed;
    int next = 0;
    // Empty without keys. The pointers refer to the schema's own descriptions, not to copies, so
    // the schema must outlive this object. Their order fixes the parameter numbers of the insert.
    std::vector<const DbKeyDesc*> keys;

    // fullSync: the log is synced at every commit, as in the individual database.
    Raw(bool withKeys, bool fullSync) : keyed(withKeys) {
        // Each combination of flags gets its own file, so the variants never share a table or a
        // log.
        std::filesystem::path file =
            gHome / (std::string(withKeys ? "raw_keys" : "raw") + (fullSync ? "_full.db" : "_normal.db"));
        sqlite3_open(file.c_str(), &conn);
        sqlite3_exec(conn,
                     fullSync ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                              : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;",
                     nullptr, nullptr, nullptr);
        // The statement texts grow by one column per key. For 8065, the second key, that gives
        // column k8065 and parameter ?3, since ?1 is the row's blob; InsertOne binds key i at i +
        // 2 to match.
        std::string create = "CREATE TABLE t(id INTEGER PRIMARY KEY, data BLOB NOT NULL";
        std::string cols = "data", params = "?1";
        if (withKeys) {
            for (const DbKeyDesc& k : ldb::FindRecordDesc(ldb::IndividualSchema(), ldbrec::kOrder)->keys) {
                keys.push_back(&k);
                std::string c = "k" + std::to_string(k.field);
                create += ", " + c + " BLOB";
                cols += ", " + c;
                params += ", ?" + std::to_string(keys.size() + 1);
            }
        }
        create += ")";
        sqlite3_exec(conn, create.c_str(), nullptr, nullptr, nullptr);
        // The indexes are not unique, so several rows may share a key value. Each one is updated
        // at every insert, which is the work the variant without keys is spared.
        for (const DbKeyDesc* k : keys) {
            std::string ix = "CREATE INDEX i" + std::to_string(k->field) + " ON t(k" + std::to_string(k->field) + ")";
            sqlite3_exec(conn, ix.c_str(), nullptr, nullptr, nullptr);
        }
        sqlite3_prepare_v2(conn, ("INSERT INTO t(" + cols + ") VALUES(" + params + ")").c_str(), -1, &insert, nullptr);
        // Among rows with an equal key the keyed read returns the one added first. It names k8065
        // directly, so the schema's order record must have that key.
        sqlite3_prepare_v2(conn,
                           withKeys ? "SELECT data FROM t WHERE k8065 = ?1 ORDER BY id LIMIT 1"
                                    : "SELECT data FROM t WHERE id = ?1",
                           -1, &read, nullptr);
    }
    ~Raw() {
        sqlite3_finalize(insert);
        sqlite3_finalize(read);
        sqlite3_close(conn);
    }
    // The id column has no AUTOINCREMENT, so once the table is empty the ids begin at 1 again. The
    // read by id depends on that.
    void Clear() { sqlite3_exec(conn, "DELETE FROM t", nullptr, nullptr, nullptr); }
    void InsertOne() {
        ldb_order_info r = MakeRow(next++);
        // The row outlives the step below, so SQLite may use it in place. Each key string dies at
        // the end of its loop pass, before the step, and so has to be copied with
        // SQLITE_TRANSIENT.
        sqlite3_bind_blob(insert, 1, &r, sizeof r, SQLITE_STATIC);
        for (size_t i = 0; i < keys.size(); ++i) {
            std::string key = dbengine::EncodeKeyFromRecord(*keys[i], &r);
            sqlite3_bind_blob(insert, int(i + 2), key.data(), int(key.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    void AddBatchOneTransaction(int count) {
        // IMMEDIATE takes the write lock at the start and not at the first insert.
        sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < count; ++i) InsertOne();
        sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
    }
    void AddOneTransactionEach(int count) {
        for (int i = 0; i < count; ++i) {
            sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            InsertOne();
            sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    // With keys, the order number and status are encoded as InsertOne encoded them from the row.
    // Without keys, row n is found by its id, n + 1: row 0 has id 1 and row 19999 has id 20000.
    // That is true only if the rows were added from next = 0 into an empty table, as PointRead
    // does.
    bool Read(int n, ldb_order_info* out) {
        if (keyed) {
            ldb_order_key_a key{};
            key.dOrderNumber = 1000000.0 + n;
            key.iLatestStatus = 1;
            std::string k = dbengine::EncodeKeyFromValue(*keys[1], &key);  // 8065
            sqlite3_bind_blob(read, 1, k.data(), int(k.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(read, 1, n + 1);
        }
        bool ok = sqlite3_step(read) == SQLITE_ROW;
        // Copied before the reset, which ends the life of the column's pointer. The length needs
        // no test, as InsertOne stores nothing but whole ldb_order_info rows.
        if (ok) std::memcpy(out, sqlite3_column_blob(read, 0), sizeof *out);
        sqlite3_reset(read);
        return ok;
    }
};

// Made at first use and closed at the end of main, while the temporary home and the
// per-thread database contexts it stands on still exist (at exit they are gone first).
std::optional<Engine> gEngine;

Engine& TheEngine() {
    if (!gEngine) gEngine.emplace();
    return *gEngine;
}
// One database for each variant, opened at the first call and shared by the benchmarks that use
// it. Rows left by one benchmark are removed by the Clear at the start of the next.
Raw& RawPlain() {
    static Raw r(false, true);
    return r;
}
Raw& RawKeyed() {
    static Raw r(true, true);
    return r;
}
Raw& RawKeyedNormal() {
    static Raw r(true, false);
    return r;
}

// Each iteration starts from an emptied table, with the clearing outside the timing, so the cost
// of an add does not grow with the number of iterations.
template <class Store>
void InsertBatch(benchmark::State& state, Store& s) {
    for (auto _ : state) {
        state.PauseTiming();
        s.Clear();
        state.ResumeTiming();
        s.AddBatchOneTransaction(kBatch);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

template <class Store>
void InsertEach(benchmark::State& state, Store& s) {
    // Each iteration makes 200 commits, one for each row. Where the log is synced at every commit,
    // that also means 200 syncs.
    constexpr int kCount = 200;
    for (auto _ : state) {
        state.PauseTiming();
        s.Clear();
        state.ResumeTiming();
        s.AddOneTransactionEach(kCount);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <class Store>
void PointRead(benchmark::State& state, Store& s) {
    // Clear and next = 0 belong together: the rows become exactly 0 to 19999, which is the range
    // picked from below. All of this runs before the loop and is not timed.
    s.Clear();
    s.next = 0;
    for (int i = 0; i < kReadRows / kBatch; ++i) s.AddBatchOneTransaction(kBatch);
    // The fixed seed makes every side read the same order of rows.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, kReadRows - 1);
    ldb_order_info out{};
    int found = 0;
    for (auto _ : state) {
        // Read's true counts as 1, so found equals the number of iterations only if no read
        // missed. Checking the sum after the loop keeps the test out of the timed part.
        found += s.Read(pick(rng), &out);
        benchmark::DoNotOptimize(out);
    }
    if (found != state.iterations()) state.SkipWithError("a stored row was not found");
    state.SetItemsProcessed(state.iterations());
}

void BM_AddOneTransaction_Engine(benchmark::State& s) { InsertBatch(s, TheEngine()); }
void BM_AddOneTransaction_RawSqlite(benchmark::State& s) { InsertBatch(s, RawPlain()); }
void BM_AddOneTransaction_RawSqliteKeys(benchmark::State& s) { InsertBatch(s, RawKeyed()); }
void BM_AddOneTransaction_RawSqliteKeysNormal(benchmark::State& s) { InsertBatch(s, RawKeyedNormal()); }
void BM_AddTransactionEach_Engine(benchmark::State& s) { InsertEach(s, TheEngine()); }
void BM_AddTransactionEach_RawSqlite(benchmark::State& s) { InsertEach(s, RawPlain()); }
void BM_AddTransactionEach_RawSqliteKeys(benchmark::State& s) { InsertEach(s, RawKeyed()); }
void BM_AddTransactionEach_RawSqliteKeysNormal(benchmark::State& s) { InsertEach(s, RawKeyedNormal()); }
void BM_PointRead_Engine(benchmark::State& s) { PointRead(s, TheEngine()); }
void BM_PointRead_RawSqlite(benchmark::State& s) { PointRead(s, RawPlain()); }
void BM_PointRead_RawSqliteKeys(benchmark::State& s) { PointRead(s, RawKeyed()); }

// UseRealTime adds "/real_time" to the reported name, which PrintRatios has to allow for. The
// point reads below are registered without it and keep their plain names.
BENCHMARK(BM_AddOneTransaction_Engine)->UseRealTime();
BENCHMARK(BM_AddOneTransaction_RawSqlite)->UseRealTime();
BENCHMARK(BM_AddOneTransaction_RawSqliteKeys)->UseRealTime();
BENCHMARK(BM_AddOneTransaction_RawSqliteKeysNormal)->UseRealTime();
BENCHMARK(BM_AddTransactionEach_Engine)->UseRealTime();
BENCHMARK(BM_AddTransactionEach_RawSqlite)->UseRealTime();
BENCHMARK(BM_AddTransactionEach_RawSqliteKeys)->UseRealTime();
BENCHMARK(BM_AddTransactionEach_RawSqliteKeysNormal)->UseRealTime();
BENCHMARK(BM_PointRead_Engine);
BENCHMARK(BM_PointRead_RawSqlite);
BENCHMARK(BM_PointRead_RawSqliteKeys);

// Prints each engine rate as a multiple of its baselines' time per item; the aim is within 2 x of
// plain SQLite with the same keys and the same syncs.
void PrintRatios(const bench::RateReporter::RateOf& rateOf) {
    // Runs timed by the wall clock carry a suffix in their names.
    auto rate = [&](const std::string& name) {
        // Tries the plain name first, as for the point reads, then the name with the suffix, as
        // for the adds.
        const double r = rateOf(name);
        return r > 0 ? r : rateOf(name + "/real_time");
    };
    for (const char* op : {"AddOneTransaction", "AddTransactionEach", "PointRead"}) {
        // The names are put together from parts, for example BM_ + PointRead + _ + Engine, so a
        // renamed benchmark drops out of the printout without an error.
        std::string base = std::string("BM_") + op + "_";
        // Rates are divided baseline by engine, which gives the engine's time as a multiple. With
        // 300,000/s for the keyed baseline and 200,000/s for the engine the result is 1.50x,
        // inside the aim of 2.
        double engine = rate(base + "Engine"), raw = rate(base + "RawSqlite"), keyed = rate(base + "RawSqliteKeys");
        if (engine > 0 && raw > 0 && keyed > 0)
            std::printf("%-20s engine %.0f/s; raw blobs %.2fx faster; raw with the same keys %.2fx faster %s\n",
                        op, engine, raw / engine, keyed / engine,
                        bench::AimNote(keyed / engine, bench::Within(2)).c_str());
        // No point read is registered under this name, so the test for a rate above zero leaves
        // out the line about syncs for that operation.
        double normal = rate(base + "RawSqliteKeysNormal");
        if (normal > 0 && keyed > 0)
            std::printf("%-20s syncing at every commit: raw with the same keys %.0f/s against %.0f/s (%.2fx)\n", op,
                        keyed, normal, normal / keyed);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    if (!home.Ok()) return 1;
    gHome = home.Path();
    bench::RateReporter reporter(PrintRatios);
    bench::RunAll(argc, argv, &reporter);
    // Does nothing if the engine was never made, as when a filter leaves out its benchmarks.
    gEngine.reset();
    return 0;
}
