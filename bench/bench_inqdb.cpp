// Market-by-price broadcasts (7208, market 1, four entries each) stored by the inquiry download
// store at a full book of 5,000 tokens: queued messages written four to a transaction, beside
// the same pictures written one transaction each through the update operation, and plain SQLite
// doing the store's work on a table of the same records (WAL, synced at checkpoints as the common
// database is, a unique index on token and market): each entry's record read and written back,
// four messages to a transaction. At the end the store's rate is printed with its ratios to both
// (aim: within 2 x of plain SQLite's time).
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"

#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/inqdbhandler.h"
#include "ldb/rdmdb.h"
#include "platform/messages.h"
#include "session/appsession.h"

namespace {

constexpr int kTokens = 5000;
// Tokens run from 1001 to 6000. Store seeds exactly this range and the benchmarks pick only from
// it, so a lookup by token and market 1 has a record to find.
constexpr int kFirstToken = 1001;
constexpr int kEntries = 4;
constexpr int kEntrySize = 214;
constexpr int kQueued = 64;  // messages posted before the queue is handled

// Writes the low size bytes of v at offset at, highest byte first. With v = 1001 and size 4 the
// bytes are 00 00 03 E9. Size must not exceed 4, since a wider shift of a 32-bit value is
// undefined, and the caller must have sized m to hold at + size bytes.
void PutBE(std::vector<uint8_t>& m, size_t at, uint32_t v, int size) {
    for (int i = 0; i < size; ++i) m[at + i] = static_cast<uint8_t>(v >> (8 * (size - 1 - i)));
}

// Builds one broadcast of 42 + 4 * 214 = 898 bytes, zero wherever nothing is written. Tokens are
// drawn independently, so one message can name the same token twice. The generator is the
// caller's, so a fixed seed gives the same run of messages each time.
std::vector<uint8_t> Message(std::mt19937& rng) {
    std::uniform_int_distribution<int> pick(0, kTokens - 1);
    std::vector<uint8_t> m(42 + kEntrySize * kEntries, 0);
    const int16_t code = 7208;
    // The code is copied in the machine's own byte order, unlike the count and the entry fields,
    // which go through PutBE.
    std::memcpy(m.data() + 10, &code, 2);
    PutBE(m, 40, kEntries, 2);
    for (int n = 0; n < kEntries; ++n) {
        const size_t e = 42 + kEntrySize * n;
        PutBE(m, e, static_cast<uint32_t>(kFirstToken + pick(rng)), 4);
        PutBE(m, e + 4, 1, 2);
        // The draw is used again for a value between 10000 and 14999, so entries carry changing
        // contents and not one constant record.
        PutBE(m, e + 12, static_cast<uint32_t>(10000 + pick(rng)), 4);
        // Ten slots of 12 bytes each, with only the first four bytes of a slot filled, by 100 to
        // 109. The last one written ends at e + 168, well inside the entry's 214 bytes.
        for (int i = 0; i < 10; ++i) PutBE(m, e + 56 + 12 * i, static_cast<uint32_t>(100 + i), 4);
    }
    return m;
}

// The common database filled with all tokens, and the handler that takes the broadcasts. It is
// built once in main and shared by the benchmarks that go through the database object, so the
// seeding is never part of a timing and records changed by one run stay for the next.
struct Store {
    CRDMDB db;
    CInqDBHandler handler;

    // The steps depend on each other: the session and InitTFS come first, the files must exist
    // before OpenDatabase, and the context is fetched only from an open database. The handler is
    // created last, when gApp.m_pDB is set and the records are in place.
    Store() {
        CreateSession();
        db.InitTFS("E:\\RIZIDOZA-KWL\\");
        const std::filesystem::path root = dbengine::DocumentRoot();
        ldb::CreateDatabaseFiles(root / "ComRiziDOZA", "ComRiziDOZA");
        db.OpenDatabase("", "", 0, "ComRiziDOZA", "s", "", "", LDB_COMMON);
        gApp.m_pDB = &db;
        DB_CONTEXT* ctx = db.GetDBContext(LDB_COMMON);
        CRDMAppDatabase& app = db.AppDatabase();
        // One transaction holds all 10,000 new records, a security and a market record for each
        // token. Both record types are locked for writing before the first is added.
        app.BeginTransaction(ctx);
        app.LockRecordType(ldbrec::kMarketInfo, ctx->number, "w", ctx);
        app.LockRecordType(ldbrec::kSecurity, ctx->number, "w", ctx);
        for (int n = 0; n < kTokens; ++n) {
            ldb_security_info s{};
            s.lToken = kFirstToken + n;
            std::snprintf(s.cInstrumentName, sizeof s.cInstrumentName, "FUTSTK");
            std::snprintf(s.cSymbol, sizeof s.cSymbol, "SYM%d", n);
            s.lExpiryDate = 1400000000;
            s.lStrikePrice = -1;
            std::snprintf(s.cOptionType, sizeof s.cOptionType, "XX");
            app.FillNewRecord(ldbrec::kSecurity, ctx->number, &s, ctx);
            ldb_market_info m{};
            m.lToken = kFirstToken + n;
            // Market 1 is what the messages and both baselines use. A token seeded under another
            // market would not match their token and market key.
            m.iMarketType = 1;
            app.FillNewRecord(ldbrec::kMarketInfo, ctx->number, &m, ctx);
        }
        app.EndTransaction(ctx);
        handler.Create();
    }
    // Undoes the constructor from the end: the handler goes while the database is still open, and
    // the global pointer is cleared before the database it points to is closed.
    ~Store() {
        handler.DestroyWindow();
        gApp.m_pDB = nullptr;
        db.CloseDatabase(LDB_COMMON);
        db.TermTFS();
        DestroySession();
    }
};

// Set by main for the length of the run. TheStore dereferences it unchecked, so it may be called
// only from a benchmark, between the two assignments in main.
Store* gStore = nullptr;
Store& TheStore() { return *gStore; }

// Posts 64 messages, then pumps the queue so that the handler meets a backlog it can take in
// batches. Posting and handling are both inside the timing.
void BM_7208_InquiryStore(benchmark::State& state) {
    Store& s = TheStore();
    std::mt19937 rng(11);
    std::vector<std::vector<uint8_t>> messages;
    // The messages are made before the loop, so building them is not timed. With 64 used per
    // iteration, the 256 come round again after four iterations.
    for (int i = 0; i < 256; ++i) messages.push_back(Message(rng));
    size_t next = 0;
    int64_t stored = 0;
    // The handler outlives this function and the library may call the function several times, so
    // its running total is read here and only the growth is compared at the end.
    const int64_t takenBefore = s.handler.MessagesTakenInBatches();
    for (auto _ : state) {
        for (int i = 0; i < kQueued; ++i) {
            const auto& m = messages[next++ % messages.size()];
            gApp.m_Utility.PostToWindow(&s.handler, WM_HOST_DATA, 1, m.data(), static_cast<WORD>(m.size()));
        }
        platform::PumpMessages();
        stored += kQueued;
    }
    // Counted over every batch: the handler keeps the sizes of its latest batches only.
    if (s.handler.MessagesTakenInBatches() - takenBefore != stored) state.SkipWithError("a broadcast was not stored");
    // Items are messages, not entries, in all three benchmarks. Their rates can be divided by each
    // other only as long as this holds.
    state.SetItemsProcessed(stored);
}

// Baseline: the same pictures, each written in its own transaction and lock.
void BM_7208_OneTransactionPerPicture(benchmark::State& state) {
    // Each of the 64 messages becomes four separate updates, which makes 256 transactions per
    // iteration, where batches of four messages would need 16.
    Store& s = TheStore();
    // Same seed and same one draw per entry as the plain SQLite benchmark, so both walk through
    // the same order of tokens.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, kTokens - 1);
    int64_t stored = 0;
    for (auto _ : state) {
        for (int i = 0; i < kQueued; ++i) {
            for (int n = 0; n < kEntries; ++n) {
                ldb_market_info m{};
                m.lToken = kFirstToken + pick(rng);
                m.iMarketType = 1;
                m.LastTradedPrice = 10000 + n;
                if (s.db.UpdateMktInfo(m.lToken, 1, &m, 1) != 0) state.SkipWithError("update failed");
            }
        }
        stored += kQueued;
    }
    state.SetItemsProcessed(stored);
}

// Plain SQLite: the same records in a file of their own, each entry read by its key and written
// back, four messages to a transaction.
void BM_7208_PlainSqlite(benchmark::State& state) {
    const std::filesystem::path file = dbengine::DocumentRoot() / "plain7208.db";
    // The library may run this function more than once. A file left by an earlier call would make
    // CREATE TABLE fail and the inserts break the unique index.
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("plain SQLite did not open");
        return;
    }
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY;"
                 "CREATE TABLE mi(token INTEGER, market INTEGER, rec BLOB);"
                 "CREATE UNIQUE INDEX mi_key ON mi(token, market);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO mi VALUES(?, 1, ?)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "SELECT rowid, rec FROM mi WHERE token = ? AND market = 1", -1, &read, nullptr);
    sqlite3_prepare_v2(db, "UPDATE mi SET rec = ? WHERE rowid = ?", -1, &write, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int n = 0; n < kTokens; ++n) {
        ldb_market_info m{};
        m.lToken = kFirstToken + n;
        m.iMarketType = 1;
        sqlite3_bind_int(insert, 1, m.lToken);
        // SQLITE_STATIC lets SQLite use m without copying it, which holds because m lives until
        // the step is done and the next pass binds a new one.
        sqlite3_bind_blob(insert, 2, &m, sizeof m, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, kTokens - 1);
    int64_t stored = 0;
    bool ok = true;
    for (auto _ : state) {
        for (int i = 0; i < kQueued; ++i) {
            // Transactions open at i = 0, 4, ... 60 and commit at i = 3, 7, ... 63, 16 in each
            // iteration. The test for the last i closes a shorter final group if kQueued stops
            // being a multiple of four.
            if (i % 4 == 0) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int n = 0; n < kEntries; ++n) {
                ldb_market_info m{};
                sqlite3_bind_int(read, 1, kFirstToken + pick(rng));
                ok = ok && sqlite3_step(read) == SQLITE_ROW;
                const int64_t row = sqlite3_column_int64(read, 0);
                // The blob's pointer is valid only until the statement is reset, so the record is
                // copied out first. A blob of another length is not copied, and m then stays zero.
                if (sqlite3_column_bytes(read, 1) == sizeof m) std::memcpy(&m, sqlite3_column_blob(read, 1), sizeof m);
                sqlite3_reset(read);
                m.LastTradedPrice = 10000 + n;
                sqlite3_bind_blob(write, 1, &m, sizeof m, SQLITE_STATIC);
                sqlite3_bind_int64(write, 2, row);
                ok = ok && sqlite3_step(write) == SQLITE_DONE;
                sqlite3_reset(write);
            }
            if (i % 4 == 3 || i == kQueued - 1)
                ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        stored += kQueued;
    }
    if (!ok) state.SkipWithError("a plain read or write failed");
    // Statements are finalized before the close, because sqlite3_close refuses a connection that
    // still has some.
    sqlite3_finalize(insert);
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_close(db);
    state.SetItemsProcessed(stored);
}

BENCHMARK(BM_7208_InquiryStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_7208_OneTransactionPerPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_7208_PlainSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Declaration order matters: locals are destroyed in reverse, so the store closes its database
    // before the message thread object and the temporary home go.
    bench::TempHome home;
    if (!home.Ok()) return 1;
    bench::MessageThread thread(argc, argv);
    Store store;
    gStore = &store;
    bench::RateReporter reporter([](const bench::RateReporter::RateOf& rate) {
        // The names must match the registered functions letter for letter. Rates of 30,000/s for
        // the store and 10,000/s for the first baseline print as 3.00x. The plain ratio is turned
        // round to compare time: 40,000/s plain against 30,000/s stored means the store takes
        // 1.33x as long.
        const double stored = rate("BM_7208_InquiryStore"), base = rate("BM_7208_OneTransactionPerPicture");
        const double plain = rate("BM_7208_PlainSqlite");
        if (stored > 0 && base > 0)
            std::printf("7208 broadcasts stored: %.0f/s at %d tokens; %.2fx the one-transaction-per-picture rate\n",
                        stored, kTokens, stored / base);
        std::printf("plain SQLite doing the same: %.0f/s; the store takes %.2fx its time %s\n", plain, plain / stored,
                    bench::AimNote(plain / stored, bench::Within(2)).c_str());
    });
    bench::RunAll(argc, argv, &reporter);
    gStore = nullptr;
    return 0;
}
