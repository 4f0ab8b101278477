// Point reads of the database object at logon-download volume: securities by token out of
// 100,000 security records and orders by order number (the latest state) out of 100,000 order
// rows, beside plain SQLite reading 296- and 312-byte blobs by row id in the same run. At the end
// each rate is printed with its ratio to the baseline.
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

#include "bench/bench_support.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kChunk = 10000;
constexpr int kFirstToken = 1001;
constexpr double kFirstOrder = 1100000000000000.0;

std::filesystem::path gHome;

ldb_security_info MakeSecurity(int n) {
    ldb_security_info s{};
    s.lToken = kFirstToken + n;
    s.lAssetToken = 1 + n % 900;
    std::snprintf(s.cInstrumentName, sizeof s.cInstrumentName, n % 2 ? "OPTSTK" : "FUTSTK");
    std::snprintf(s.cSymbol, sizeof s.cSymbol, "SYM%d", n % 900);
    std::snprintf(s.cSeries, sizeof s.cSeries, "XX");
    s.lExpiryDate = 1400000000 + n * 60;  // one contract key per record (key 2066 is unique)
    s.lStrikePrice = n % 2 ? 10000 + n : -1;
    std::snprintf(s.cOptionType, sizeof s.cOptionType, n % 2 ? "CE" : "XX");
    s.iRecordKind = 15;
    s.lPriceMultiplier = 1000;
    s.iPricePrecision = 2;
    s.lLastUpdateTime = 1400000000 + n;
    std::snprintf(s.cSecurityName, sizeof s.cSecurityName, "NAME%d", n);
    return s;
}

ldb_order_info MakeOrder(int n) {
    ldb_order_info r{};
    r.iOrderTradeStatus = 1;
    r.iLatestStatus = 1;
    r.dOrderNumber = kFirstOrder + n;
    std::snprintf(r.cInstrumentName, sizeof r.cInstrumentName, "FUTIDX");
    std::snprintf(r.cSymbol, sizeof r.cSymbol, "SYM%d", n % 50);
    std::snprintf(r.cSeries, sizeof r.cSeries, "XX");
    r.lExpiryDate = 1400000000 + (n % 3) * 2592000;
    r.lStrikePrice = -1;
    std::snprintf(r.cOptionType, sizeof r.cOptionType, "XX");
    r.iBuySell = n % 2 ? 1 : 2;
    r.lPrice = (n % 2 ? -1 : 1) * (10000 + n % 977);
    r.lLastModified = 1400000000 + n;
    std::snprintf(r.cAccountNumber, sizeof r.cAccountNumber, "AC%d", n % 300);
    r.lVolume = 100;
    return r;
}

// The database object with both databases filled once.
struct Filled {
    CRDMDB db;

    Filled() {
        db.InitTFS("E:\\RIZIDOZA-KWL\\");
        const std::filesystem::path root = dbengine::DocumentRoot();
        ldb::CreateDatabaseFiles(root / "ComRiziDOZA", "ComRiziDOZA");
        ldb::CreateDatabaseFiles(root / "User1", "User1");
        db.OpenDatabase("", "", 0, "ComRiziDOZA", "s", "", "", LDB_COMMON);
        db.OpenDatabase("", "", 0, "User1", "s", "", "", 1);
        Fill(LDB_COMMON, ldbrec::kSecurity, [](int n) { return MakeSecurity(n); });
        Fill(1, ldbrec::kOrder, [](int n) { return MakeOrder(n); });
    }
    ~Filled() {
        db.CloseDatabase(1);
        db.CloseDatabase(LDB_COMMON);
        db.TermTFS();
    }
    template <class Make>
    void Fill(int16_t index, int rectype, Make make) {
        DB_CONTEXT* ctx = db.GetDBContext(index);
        CRDMAppDatabase& app = db.AppDatabase();
        for (int start = 0; start < kRecords; start += kChunk) {
            app.BeginTransaction(ctx);
            app.LockRecordType(rectype, ctx->number, "w", ctx);
            for (int n = start; n < start + kChunk; ++n) {
                auto rec = make(n);
                app.FillNewRecord(rectype, ctx->number, &rec, ctx);
            }
            app.EndTransaction(ctx);
        }
    }
};

// Made at first use and closed at the end of main, while the temporary home and the
// per-thread database contexts it stands on still exist (at exit they are gone first).
std::optional<Filled> gFilled;

Filled& TheDb() {
    if (!gFilled) gFilled.emplace();
    return *gFilled;
}

// Plain SQLite: the same number of blobs of each size, read by row id.
struct Raw {
    sqlite3* conn = nullptr;
    sqlite3_stmt* read = nullptr;

    Raw(const char* name, size_t size) {
        sqlite3_open((gHome / name).c_str(), &conn);
        sqlite3_exec(conn, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        sqlite3_exec(conn, "CREATE TABLE t(id INTEGER PRIMARY KEY, data BLOB NOT NULL)", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(conn, "INSERT INTO t(data) VALUES(?1)", -1, &insert, nullptr);
        std::string blob(size, 'x');
        sqlite3_exec(conn, "BEGIN", nullptr, nullptr, nullptr);
        for (int n = 0; n < kRecords; ++n) {
            sqlite3_bind_blob(insert, 1, blob.data(), int(blob.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        sqlite3_prepare_v2(conn, "SELECT data FROM t WHERE id = ?1", -1, &read, nullptr);
    }
    ~Raw() {
        sqlite3_finalize(read);
        sqlite3_close(conn);
    }
    bool Read(int n, void* out, size_t size) {
        sqlite3_bind_int64(read, 1, n + 1);
        const bool ok = sqlite3_step(read) == SQLITE_ROW;
        if (ok) std::memcpy(out, sqlite3_column_blob(read, 0), size);
        sqlite3_reset(read);
        return ok;
    }
};

// Reads random records 0..kRecords-1 with read(n, out), which answers whether it found one.
template <class Rec, class Read>
void RandomReads(benchmark::State& state, Read read) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, kRecords - 1);
    Rec out{};
    int64_t found = 0;
    for (auto _ : state) {
        found += read(pick(rng), &out);
        benchmark::DoNotOptimize(out);
    }
    if (found != state.iterations()) state.SkipWithError("a stored record was not found");
    state.SetItemsProcessed(state.iterations());
}

void BM_SecurityByToken_Engine(benchmark::State& state) {
    CRDMDB& db = TheDb().db;
    RandomReads<ldb_security_info>(state, [&](int n, ldb_security_info* out) {
        return db.GetSecurityByToken(kFirstToken + n, out) == LDB_OK;
    });
}

void BM_SecurityByToken_RawSqlite(benchmark::State& state) {
    static Raw raw("securities.db", sizeof(ldb_security_info));
    RandomReads<ldb_security_info>(state, [](int n, ldb_security_info* out) { return raw.Read(n, out, sizeof *out); });
}

void BM_OrderByNumber_Engine(benchmark::State& state) {
    CRDMDB& db = TheDb().db;
    RandomReads<ldb_order_info>(state, [&](int n, ldb_order_info* out) {
        ldb_order_key_a key{};
        key.dOrderNumber = kFirstOrder + n;
        key.iLatestStatus = 1;
        return db.GetOrderInfo(key, out, 1) == LDB_OK;
    });
}

void BM_OrderByNumber_RawSqlite(benchmark::State& state) {
    static Raw raw("orders.db", sizeof(ldb_order_info));
    RandomReads<ldb_order_info>(state, [](int n, ldb_order_info* out) { return raw.Read(n, out, sizeof *out); });
}

BENCHMARK(BM_SecurityByToken_Engine);
BENCHMARK(BM_SecurityByToken_RawSqlite);
BENCHMARK(BM_OrderByNumber_Engine);
BENCHMARK(BM_OrderByNumber_RawSqlite);

// Prints each engine rate against plain row-id reads of the same run (aim: within 2 x).
void PrintRatios(const bench::RateReporter::RateOf& rate) {
    for (const char* op : {"SecurityByToken", "OrderByNumber"}) {
        const std::string base = std::string("BM_") + op + "_";
        const double engine = rate(base + "Engine"), raw = rate(base + "RawSqlite");
        if (engine > 0 && raw > 0)
            std::printf("%-16s %.0f reads/s at %d records; plain row-id read %.2fx faster %s\n", op, engine,
                        kRecords, raw / engine, bench::AimNote(raw / engine, bench::Within(2)).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    if (!home.Ok()) return 1;
    gHome = home.Path();
    bench::RateReporter reporter(PrintRatios);
    bench::RunAll(argc, argv, &reporter);
    gFilled.reset();
    return 0;
}
