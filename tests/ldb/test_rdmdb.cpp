// The engine wrapper, the database object's contexts, locks and transactions, and the record
// catalogue, on real common and individual databases under a temporary $ZORTCO_HOME.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sqlite3.h>
#include <sstream>
#include <thread>
#include <vector>

#include "core/applog.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/common/sqlite_sync_counter.h"
#include "tests/common/temp_home.h"

namespace {

// Gives the tests the shared read and write patterns.
class TestDb : public CRDMDB {
public:
    using CRDMDB::AddRowCommitted;
    using CRDMDB::AddUnique;
    using CRDMDB::ReadByKey;
    using CRDMDB::WriteByKey;
};

ldb_security_info Security(int32_t token, const char* symbol = "SYM", int32_t expiry = -1) {
    ldb_security_info s{};
    s.lToken = token;
    std::snprintf(s.cInstrumentName, sizeof s.cInstrumentName, "FUTIDX");
    std::snprintf(s.cSymbol, sizeof s.cSymbol, "%s", symbol);
    std::snprintf(s.cSeries, sizeof s.cSeries, "XX");
    s.lExpiryDate = expiry == -1 ? token : expiry;  // a contract key of its own
    s.lStrikePrice = -1;
    std::snprintf(s.cOptionType, sizeof s.cOptionType, "XX");
    std::snprintf(s.cSecurityName, sizeof s.cSecurityName, "name%d", token);
    return s;
}

ldb_order_info Order(double number, int16_t latest) {
    ldb_order_info r{};
    r.dOrderNumber = number;
    r.iLatestStatus = latest;
    r.iOrderTradeStatus = 1;
    return r;
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Polls until the application log holds text (at most 20 s); true when it does.
bool WaitForLog(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadFile(ApplicationLogPath()).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class LdbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::EnsureFolders());
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        platform::ClearMessageBoxRecords();
        CRDMAppDatabase::SetLockWaitLimits(5000, 30000);
        ASSERT_EQ(0, db.InitTFS("E:\\RIZIDOZA-KWL\\"));
        root = dbengine::DocumentRoot();
        ASSERT_EQ(DB_OKAY, ldb::CreateDatabaseFiles(root / "ComRiziDOZA", "ComRiziDOZA"));
        ASSERT_EQ(DB_OKAY, ldb::CreateDatabaseFiles(root / "User7", "User7"));
        OpenBoth();
    }
    void TearDown() override {
        db.CloseDatabase(LDB_COMMON);
        db.CloseDatabase(1);
        db.TermTFS();
        CRDMAppDatabase::SetLockWaitLimits(5000, 30000);
        platform::ClearMessageBoxHook();
    }
    void OpenBoth() {
        ASSERT_EQ(LDB_OK, db.OpenDatabase("", "", 0, "ComRiziDOZA", "s", "", "", LDB_COMMON));
        ASSERT_EQ(LDB_OK, db.OpenDatabase("", "", 0, "User7", "s", "", "", 1));
    }
    // Runs fn on a thread of its own with both databases open there.
    void OnThread(const std::function<void()>& fn) {
        std::thread t([&] {
            OpenBoth();
            fn();
            db.CloseDatabase(LDB_COMMON);
            db.CloseDatabase(1);
        });
        t.join();
    }
    // What a task of another thread gets when it asks once for each type's lock in turn.
    std::vector<int> LocksOnAnotherThread(int16_t index, const int* types, int count, const char* mode) {
        std::vector<int> results;
        OnThread([&] {
            DB_CONTEXT* mine = db.GetDBContext(index);
            d_set_lockwait(10, mine->task);
            for (int i = 0; i < count; ++i) results.push_back(d_reclock(types[i], mode, mine->task, 0));
        });
        return results;
    }
    CRDMAppDatabase& app() { return db.AppDatabase(); }
    DB_CONTEXT* common() { return db.GetDBContext(LDB_COMMON); }
    DB_CONTEXT* market1() { return db.GetDBContext(1); }
    void AddSecurity(const ldb_security_info& s) {
        ASSERT_EQ(0, app().FillNewRecord(ldbrec::kSecurity, 0, &s, common()));
    }

    TempHome home;
    TestDb db;
    std::filesystem::path root;
};

TEST_F(LdbTest, ReadLockWaitsForAWriteLockAndALongWaitIsLogged) {
    CRDMAppDatabase::SetLockWaitLimits(10, 30);
    ASSERT_EQ(0, db.LDBRecLock(ldbrec::kOrder, "w", 1));
    std::atomic<bool> returned{false};
    std::atomic<int> flag{-1};
    std::thread reader([&] {
        OpenBoth();
        flag = db.LDBRecLock(ldbrec::kOrder, "r", 1);
        returned = true;
        db.LDBRecFree(ldbrec::kOrder, 1);
        db.CloseDatabase(LDB_COMMON);
        db.CloseDatabase(1);
    });
    // The reader is blocked once it has reported its long wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadFile(ApplicationLogPath()).find("still waiting") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(returned.load());
    EXPECT_NE(std::string::npos, ReadFile(ApplicationLogPath()).find("record type 10008"));
    // Many more waits of 10 ms go by: the request is still logged once.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(0, db.LDBRecFree(ldbrec::kOrder, 1));
    reader.join();
    EXPECT_EQ(0, flag.load());
    const std::string log = ReadFile(ApplicationLogPath());
    EXPECT_EQ(Occurrences(log, "still waiting"), 1u) << log;
    // The time counts from the request, so it is at least the 30 ms after which waits are logged.
    const size_t after = log.find("still waiting after ");
    ASSERT_NE(after, std::string::npos);
    EXPECT_GE(std::atoi(log.c_str() + after + std::strlen("still waiting after ")), 30) << log;
}

// A type read by several tasks is free for a writer once the last of them freed it, whatever
// the order they free in; a writer waiting for the readers goes before readers that come after it.
TEST_F(LdbTest, AWriterWaitsForTheLastReaderAndGoesBeforeLaterReaders) {
    // Three tasks read the securities: this thread's and two others', which free when told.
    ASSERT_EQ(0, db.LDBRecLock(ldbrec::kSecurity, "r", LDB_COMMON));
    std::atomic<int> readersIn{0};
    std::atomic<bool> freeReaders{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i)
        readers.emplace_back([&] {
            OpenBoth();
            if (db.LDBRecLock(ldbrec::kSecurity, "r", LDB_COMMON) == 0) ++readersIn;
            while (!freeReaders) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            db.LDBRecFree(ldbrec::kSecurity, LDB_COMMON);
            db.CloseDatabase(LDB_COMMON);
            db.CloseDatabase(1);
        });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (readersIn < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(readersIn.load(), 2);

    // Whether a new reader's request would be granted now (each answer on a task of its own).
    auto readerWouldGo = [&] {
        int st = -1;
        OnThread([&] {
            st = d_reclocknow(ldbrec::kSecurity, "r", common()->task, common()->number);
            if (st == DB_OKAY) d_recfree(ldbrec::kSecurity, common()->task, common()->number);
        });
        return st == DB_OKAY;
    };
    EXPECT_TRUE(readerWouldGo());
    // Each lock request's turn, in the order they were granted.
    std::atomic<int> granted{0}, writerTurn{0}, laterReaderTurn{0};
    auto take = [&](const char* mode, std::atomic<int>& turn) {
        return std::thread([&, mode] {
            OpenBoth();
            if (db.LDBRecLock(ldbrec::kSecurity, mode, LDB_COMMON) == 0) {
                turn = ++granted;
                db.LDBRecFree(ldbrec::kSecurity, LDB_COMMON);
            }
            db.CloseDatabase(LDB_COMMON);
            db.CloseDatabase(1);
        });
    };
    std::thread writer = take("w", writerTurn);
    // Once the writer waits, readers wait behind it although only readers hold the type.
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (readerWouldGo() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(readerWouldGo());
    std::thread laterReader = take("r", laterReaderTurn);
    // The other two free, in whatever order: this thread's read still keeps the writer out.
    freeReaders = true;
    for (std::thread& t : readers) t.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(granted.load(), 0);
    ASSERT_EQ(0, db.LDBRecFree(ldbrec::kSecurity, LDB_COMMON));
    writer.join();
    laterReader.join();
    EXPECT_EQ(writerTurn.load(), 1);
    EXPECT_EQ(laterReaderTurn.load(), 2);
    EXPECT_TRUE(readerWouldGo());
}

TEST_F(LdbTest, AThreadEndingWithItsDatabasesOpenLetsGoOfThem) {
    // A worker that opened late (a host message after the logoff's close) ends without closing.
    std::thread t([&] {
        OpenBoth();
        ASSERT_EQ(0, db.LDBRecLock(ldbrec::kOrder, "w", 1));
    });
    t.join();
    d_set_lockwait(20, market1()->task);
    EXPECT_EQ(DB_OKAY, d_reclock(ldbrec::kOrder, "w", market1()->task, 0));
    EXPECT_EQ(0, db.LDBRecFree(ldbrec::kOrder, 1));
}

TEST_F(LdbTest, ReadersOfTwoThreadsShareTheType) {
    ASSERT_EQ(0, db.LDBRecLock(ldbrec::kSecurity, "r", LDB_COMMON));
    int other = -1;
    OnThread([&] {
        d_set_lockwait(20, common()->task);
        other = db.LDBRecLock(ldbrec::kSecurity, "r", LDB_COMMON);
    });
    EXPECT_EQ(0, other);
    EXPECT_EQ(0, db.LDBRecFree(ldbrec::kSecurity, LDB_COMMON));
}

TEST_F(LdbTest, FindAndStepReadsOnPresentAbsentAndOuterValues) {
    for (int32_t token : {10, 20, 30}) AddSecurity(Security(token));
    using Read = int16_t (CRDMAppDatabase::*)(int16_t, int, const void*, void*, DB_CONTEXT*);
    struct Case {
        const char* name;
        Read read;
        int32_t value;
        int32_t expected;  // token read; 0: flag 1 and nothing read
    };
    const Case cases[] = {
        {"or-next present", &CRDMAppDatabase::FindKeyOrNextAndRead, 20, 20},
        {"or-next absent", &CRDMAppDatabase::FindKeyOrNextAndRead, 15, 20},
        {"or-next before first", &CRDMAppDatabase::FindKeyOrNextAndRead, 5, 10},
        {"or-next after last", &CRDMAppDatabase::FindKeyOrNextAndRead, 35, 0},
        {"after present", &CRDMAppDatabase::FindKeyAfterAndRead, 20, 30},
        {"after absent", &CRDMAppDatabase::FindKeyAfterAndRead, 15, 20},
        {"after before first", &CRDMAppDatabase::FindKeyAfterAndRead, 5, 10},
        {"after last", &CRDMAppDatabase::FindKeyAfterAndRead, 30, 0},
        {"or-prev present", &CRDMAppDatabase::FindKeyOrPrevAndRead, 20, 20},
        {"or-prev absent", &CRDMAppDatabase::FindKeyOrPrevAndRead, 15, 10},
        {"or-prev before first", &CRDMAppDatabase::FindKeyOrPrevAndRead, 5, 0},
        {"or-prev after last", &CRDMAppDatabase::FindKeyOrPrevAndRead, 35, 30},
        {"before present", &CRDMAppDatabase::FindKeyBeforeAndRead, 20, 10},
        {"before absent", &CRDMAppDatabase::FindKeyBeforeAndRead, 25, 20},
        {"before first", &CRDMAppDatabase::FindKeyBeforeAndRead, 10, 0},
        {"before after last", &CRDMAppDatabase::FindKeyBeforeAndRead, 35, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ldb_security_info out{};
        out.lToken = -777;
        int16_t flag = (app().*c.read)(0, 2064, &c.value, &out, common());
        EXPECT_EQ(c.expected ? 0 : 1, flag);
        EXPECT_EQ(c.expected ? c.expected : -777, out.lToken);
    }
}

TEST_F(LdbTest, IntegerAndTextKeysOrderAsTheEngines) {
    for (auto [token, symbol] : std::initializer_list<std::pair<int32_t, const char*>>{
             {3, "AB"}, {-5, "A"}, {-1, "ABC"}, {-70000, "B"}})
        AddSecurity(Security(token, symbol));
    auto walk = [&](int field) {
        std::vector<int32_t> tokens;
        ldb_security_info s{};
        for (int16_t f = app().FindFirstKey(0, field, common()) == 0 ? app().ReadRecord(0, &s, common()) : 1; f == 0;
             f = app().ReadNextKey(0, field, &s, common()))
            tokens.push_back(s.lToken);
        return tokens;
    };
    EXPECT_EQ((std::vector<int32_t>{-70000, -5, -1, 3}), walk(2064));
    EXPECT_EQ((std::vector<int32_t>{-5, 3, -1, -70000}), walk(2072));
}

TEST_F(LdbTest, DuplicatesWalkInInsertionOrderAndAWalkGoesOnAfterADelete) {
    DB_CONTEXT* ctx = market1();
    for (double number : {3.0, 1.0, 2.0}) {
        ldb_order_info row = Order(number, 1);
        ASSERT_EQ(0, app().FillNewRecord(ldbrec::kOrder, 0, &row, ctx));
    }
    ldb_order_info old = Order(9.0, 0);
    ASSERT_EQ(0, app().FillNewRecord(ldbrec::kOrder, 0, &old, ctx));
    int16_t latest = 1;
    ldb_order_info row{};
    ASSERT_EQ(0, app().FindKeyAndRead(0, 8073, &latest, &row, ctx));
    EXPECT_EQ(3.0, row.dOrderNumber);
    ASSERT_EQ(0, app().ReadNextKey(0, 8073, &row, ctx));
    EXPECT_EQ(1.0, row.dOrderNumber);
    ASSERT_EQ(0, app().DeleteRecord(0, ctx));
    ASSERT_EQ(0, app().ReadNextKey(0, 8073, &row, ctx));
    EXPECT_EQ(2.0, row.dOrderNumber);
    EXPECT_EQ(1, app().ReadNextKey(0, 8073, &row, ctx));
    // The latest row of an order by key 8065 (order number, 1, 0, 0).
    ldb_order_key_a key{};
    key.dOrderNumber = 2.0;
    key.iLatestStatus = 1;
    ASSERT_EQ(LDB_OK, db.ReadByKey(1, ldbrec::kOrder, 8065, &key, &row));
    EXPECT_EQ(2.0, row.dOrderNumber);
    key.dOrderNumber = 1.0;
    EXPECT_EQ(LDB_ABSENT, db.ReadByKey(1, ldbrec::kOrder, 8065, &key, &row));
}

TEST_F(LdbTest, AddOfAPresentKeyLeavesTheStoredRecord) {
    ldb_security_info first = Security(42, "FIRST");
    ASSERT_EQ(LDB_OK, db.AddUnique(LDB_COMMON, ldbrec::kSecurity, 2064, &first.lToken, &first, LDB_STOREFAIL));
    ldb_security_info second = Security(42, "SECOND", 4242);
    EXPECT_EQ(LDB_EXISTS, db.AddUnique(LDB_COMMON, ldbrec::kSecurity, 2064, &second.lToken, &second, LDB_STOREFAIL));
    // The engine itself refuses the duplicate of a unique key as well.
    EXPECT_EQ(1, app().FillNewRecord(ldbrec::kSecurity, 0, &second, common()));
    ldb_security_info out{};
    ASSERT_EQ(LDB_OK, db.ReadByKey(LDB_COMMON, ldbrec::kSecurity, 2064, &first.lToken, &out));
    EXPECT_STREQ("FIRST", out.cSymbol);
}

TEST_F(LdbTest, AFailedStoreAbortsItsTransactionAndReleasesTheLock) {
    ldb_security_info a = Security(1, "A", 500);
    ASSERT_EQ(LDB_OK, db.WriteByKey(LDB_COMMON, ldbrec::kSecurity, 2064, &a.lToken, &a, LDB_STOREFAIL));
    // A new token whose contract key (unique 2066) is taken: the create fails.
    ldb_security_info b = Security(2, "A", 500);
    EXPECT_EQ(LDB_STOREFAIL, db.WriteByKey(LDB_COMMON, ldbrec::kSecurity, 2064, &b.lToken, &b, LDB_STOREFAIL));
    ldb_security_info out{};
    EXPECT_EQ(LDB_ABSENT, db.ReadByKey(LDB_COMMON, ldbrec::kSecurity, 2064, &b.lToken, &out));
    int lockFlag = -1;
    OnThread([&] {
        d_set_lockwait(20, common()->task);
        lockFlag = d_reclock(ldbrec::kSecurity, "x", common()->task, 0);
    });
    EXPECT_EQ(DB_OKAY, lockFlag);
    // A rewrite through the same pattern changes the stored record.
    a.lRegularLot = 75;
    ASSERT_EQ(LDB_OK, db.WriteByKey(LDB_COMMON, ldbrec::kSecurity, 2064, &a.lToken, &a, LDB_STOREFAIL));
    ASSERT_EQ(LDB_OK, db.ReadByKey(LDB_COMMON, ldbrec::kSecurity, 2064, &a.lToken, &out));
    EXPECT_EQ(75, out.lRegularLot);
}

TEST_F(LdbTest, ThreadsWritingAndReadingTogetherLoseNothing) {
    constexpr int kThreads = 4, kRows = 150;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            OpenBoth();
            for (int i = 0; i < kRows; ++i) {
                ldb_order_info row = Order(t * 1000 + i, 1);
                ldb_order_key_a key{row.dOrderNumber, 1, 0, 0};
                if (db.AddUnique(1, ldbrec::kOrder, 8065, &key, &row, LDB_STOREFAIL) != LDB_OK) ++failures;
                ldb_order_info back{};
                if (db.ReadByKey(1, ldbrec::kOrder, 8065, &key, &back) != LDB_OK) ++failures;
                if (db.AddUnique(1, ldbrec::kOrder, 8065, &key, &row, LDB_STOREFAIL) != LDB_EXISTS) ++failures;
            }
            db.CloseDatabase(LDB_COMMON);
            db.CloseDatabase(1);
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(0, failures.load());
    int count = 0;
    ldb_order_info row{};
    for (int16_t f = app().ReadFirstRecord(ldbrec::kOrder, 0, &row, market1()); f == 0;
         f = app().ReadNextRecord(0, &row, market1()))
        ++count;
    EXPECT_EQ(kThreads * kRows, count);
    EXPECT_EQ(std::string::npos, ReadFile(ApplicationLogPath()).find("ERROR"));
}

TEST_F(LdbTest, StoresWaitForABusyDatabaseWriterLogTheLongWaitOnceAndLoseNothing) {
    // Who holds the database's one writer while the stores come: another task of the process in
    // a transaction that has written, or another connection to the file (another process).
    struct Holder {
        const char* name;
        std::function<void()> take, give;
    };
    sqlite3* other = nullptr;
    const Holder holders[] = {
        {"task in a transaction",
         [&] {
             DB_CONTEXT* ctx = market1();
             ASSERT_EQ(0, app().BeginTransaction(ctx));
             ASSERT_EQ(0, app().LockRecordType(ldbrec::kPortfolio, 0, "w", ctx));
             ldb_portf_info p{};
             ASSERT_EQ(0, app().FillNewRecord(ldbrec::kPortfolio, 0, &p, ctx));
         },
         [&] { EXPECT_EQ(0, app().EndTransaction(market1())); }},
        {"other connection",
         [&] {
             ASSERT_EQ(SQLITE_OK, sqlite3_open((root / "User7" / "User7.dbd").c_str(), &other));
             ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
         },
         [&] {
             EXPECT_EQ(SQLITE_OK, sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr));
             sqlite3_close(other);
         }},
    };
    constexpr int kThreads = 3, kRows = 10;
    double nextNumber = 1;
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.name);
        std::filesystem::remove(ApplicationLogPath());
        CRDMAppDatabase::SetLockWaitLimits(10, 50);
        h.take();
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            const double first = nextNumber;
            nextNumber += kRows;
            threads.emplace_back([&, first] {
                OpenBoth();
                for (int i = 0; i < kRows; ++i) {
                    ldb_order_info row = Order(first + i, 1);
                    // Both kinds of store: in an own transaction, and under an own lock only.
                    const int rc = i % 2 ? db.AddOrdConOutLDB(&row, 1, 1) : db.AddOrderTradeRecord(&row, 1);
                    if (rc != 0) ++failures;
                }
                db.CloseDatabase(LDB_COMMON);
                db.CloseDatabase(1);
            });
        }
        // The stores are held up: one waits for the writer, the others for its lock on the
        // order rows. Each logs its long wait once, however many wait slices go by.
        EXPECT_TRUE(WaitForLog("still waiting for the database writer"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string held = ReadFile(ApplicationLogPath());
        EXPECT_LE(Occurrences(held, "still waiting"), size_t(kThreads));
        EXPECT_NE(std::string::npos, held.find("New record of type 10008 in User7 still waiting"));
        h.give();
        for (auto& th : threads) th.join();
        EXPECT_EQ(0, failures.load());
        EXPECT_EQ(std::string::npos, ReadFile(ApplicationLogPath()).find("DB_E"));
    }
    int count = 0;
    ldb_order_info row{};
    for (int16_t f = app().ReadFirstRecord(ldbrec::kOrder, 0, &row, market1()); f == 0;
         f = app().ReadNextRecord(0, &row, market1()))
        ++count;
    EXPECT_EQ(2 * kThreads * kRows, count);
}

TEST_F(LdbTest, OrderRowsAndClientEntriesReachTheDiskAtCommitBroadcastPicturesAtCheckpoints) {
    db.CloseDatabase(LDB_COMMON);
    db.CloseDatabase(1);
    {
        SqliteSyncCounter counter;  // the databases are opened through it
        OpenBoth();
        struct Case {
            const char* name;
            std::function<int()> store;
            bool synced;
        };
        ldb_market_info picture{};
        picture.lToken = 5;
        ldb_client_info client{};
        std::snprintf(client.cAccountNumber, sizeof client.cAccountNumber, "C1");
        const char clientKey[17] = "C1";  // account, then member
        ldb_debarredcli_info debarred{};
        std::snprintf(debarred.cAccountNumber, sizeof debarred.cAccountNumber, "D1");
        ldb_order_info order = Order(7.0, 1);
        ldb_order_info other = Order(8.0, 1);  // an order keeps one latest row
        const int32_t pictureKey[2] = {5, 0};
        const Case cases[] = {
            {"order row", [&] { return db.AddRowCommitted(1, ldbrec::kOrder, &order); }, true},
            {"order row under its own lock", [&] { return db.AddOrdConOutLDB(&other, 1, 1); }, true},
            {"market picture",
             [&] { return db.WriteByKey(LDB_COMMON, ldbrec::kMarketInfo, 1046, pictureKey, &picture, LDB_STOREFAIL); },
             false},
            {"client",
             [&] { return db.AddUnique(LDB_COMMON, ldbrec::kClient, 16007, clientKey, &client, LDB_STOREFAIL); },
             true},
            {"debarred client",
             [&] { return app().FillNewRecord(ldbrec::kDebarredClient, 0, &debarred, common()); }, true},
        };
        // The first frames of a fresh log are synced whatever the setting.
        const int32_t warmKey[2] = {6, 0};
        ldb_market_info warm{};
        warm.lToken = 6;
        ASSERT_EQ(0, db.WriteByKey(LDB_COMMON, ldbrec::kMarketInfo, 1046, warmKey, &warm, LDB_STOREFAIL));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const int before = counter.LogSyncs();
            ASSERT_EQ(0, c.store());
            EXPECT_EQ(c.synced, counter.LogSyncs() > before);
        }
        db.CloseDatabase(LDB_COMMON);
        db.CloseDatabase(1);
    }
    OpenBoth();
}

// Rows of a record type committed in the user's database, as another connection reads them.
int64_t CommittedRows(const std::filesystem::path& file, int rectype) {
    sqlite3* other = nullptr;
    int64_t count = -1;
    if (sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        const std::string sql = "SELECT count(*) FROM r" + std::to_string(rectype);
        if (sqlite3_prepare_v2(other, sql.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            count = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
    }
    sqlite3_close(other);
    return count;
}

// A commit group: the stores inside it keep or take back their own rows as they would alone (a
// batch inside it as a whole), nothing is seen by another connection before its end, and its
// end is the one sync of all of them.
TEST_F(LdbTest, ACommitGroupKeepsEachStoresOutcomeAndSyncsOnceAtItsEnd) {
    db.CloseDatabase(LDB_COMMON);
    db.CloseDatabase(1);
    {
        SqliteSyncCounter counter;  // the databases are opened through it
        OpenBoth();
        const std::filesystem::path file = root / "User7" / "User7.dbd";
        ldb_order_info warm = Order(1.0, 1);  // the first frames of a fresh log are synced anyway
        ASSERT_EQ(LDB_OK, db.AddRowCommitted(1, ldbrec::kOrder, &warm));
        const int syncs = counter.LogSyncs();
        ASSERT_EQ(LDB_OK, db.BeginCommitGroup(1));
        EXPECT_TRUE(db.InCommitGroup(1));
        ldb_order_info a = Order(2.0, 1);
        EXPECT_EQ(LDB_OK, db.AddRowCommitted(1, ldbrec::kOrder, &a));
        // A transaction that fails after a write takes back that write only.
        ldb_order_info lost = Order(3.0, 1);
        ASSERT_EQ(0, app().BeginTransaction(market1()));
        ASSERT_EQ(0, app().FillNewRecord(ldbrec::kOrder, 0, &lost, market1()));
        EXPECT_NE(0, app().FillNewRecord(-1, 0, &lost, market1()));
        app().AbortTransaction(market1());
        // A batch inside the group is taken back whole when a write in it fails.
        ASSERT_EQ(LDB_OK, db.BeginWriteBatch(1));
        ldb_order_info inBatch = Order(4.0, 1);
        EXPECT_EQ(LDB_OK, db.AddRowCommitted(1, ldbrec::kOrder, &inBatch));
        EXPECT_EQ(LDB_STOREFAIL, db.AddRowCommitted(1, -1, &inBatch));
        EXPECT_EQ(LDB_STOREFAIL, db.EndWriteBatch(1));
        ldb_order_info b = Order(5.0, 1);
        EXPECT_EQ(LDB_OK, db.AddRowCommitted(1, ldbrec::kOrder, &b));
        // The group's own reads see what it holds; nothing of it is on the disk yet.
        ldb_order_info read{};
        EXPECT_EQ(LDB_OK, db.ReadOrderTradeIndexA({5.0, 1, 0, 0}, &read, 1));
        EXPECT_EQ(1, CommittedRows(file, ldbrec::kOrder));
        EXPECT_EQ(syncs, counter.LogSyncs());
        EXPECT_EQ(LDB_OK, db.EndCommitGroup(1));
        EXPECT_FALSE(db.InCommitGroup(1));
        EXPECT_EQ(syncs + 1, counter.LogSyncs());
        EXPECT_EQ(3, CommittedRows(file, ldbrec::kOrder));
        for (double number : {2.0, 5.0}) EXPECT_EQ(LDB_OK, db.ReadOrderTradeIndexA({number, 1, 0, 0}, &read, 1)) << number;
        for (double number : {3.0, 4.0}) EXPECT_NE(LDB_OK, db.ReadOrderTradeIndexA({number, 1, 0, 0}, &read, 1)) << number;
        // Its locks went with it: another thread writes at once.
        int other = -1;
        OnThread([&] {
            ldb_order_info c = Order(6.0, 1);
            other = db.AddRowCommitted(1, ldbrec::kOrder, &c);
        });
        EXPECT_EQ(LDB_OK, other);
        EXPECT_EQ(LDB_STOREFAIL, db.EndCommitGroup(1));  // none open
        db.CloseDatabase(LDB_COMMON);
        db.CloseDatabase(1);
    }
    OpenBoth();
}

// A write batch locks every type it may write. What readers kept of a type still answers them
// while the batch has not written it (another thread's read, which would wait for the batch's lock,
// among them); once the batch writes it, the batch reads its own write and keeps nothing, and its
// end moves the stamp.
TEST_F(LdbTest, KeptReadsAnswerWhileABatchHoldsTheirTypeUntilItWritesIt) {
    ldb_asset_info asset{};
    asset.lAssetToken = 7;
    asset.lAssetValueB = 100;
    ASSERT_EQ(LDB_OK, db.InitialiseAssetDB(asset, 0));
    ldb_asset_info read{};
    ASSERT_EQ(LDB_OK, db.GetAssetInfoFromDB(7, &read));
    const uint64_t before = app().RecordTypeStamp(ldbrec::kAsset, common());
    ASSERT_NE(0u, before);

    ASSERT_EQ(LDB_OK, db.BeginWriteBatch(LDB_COMMON));
    EXPECT_EQ(before, app().RecordTypeStamp(ldbrec::kAsset, common()));
    read = {};
    EXPECT_EQ(LDB_OK, db.GetAssetInfoFromDB(7, &read));
    EXPECT_EQ(100, read.lAssetValueB);
    int other = -1;
    OnThread([&] {
        d_set_lockwait(10, db.GetDBContext(LDB_COMMON)->task);
        ldb_asset_info seen{};
        other = db.GetAssetInfoFromDB(7, &seen);
        if (other == LDB_OK) other = seen.lAssetValueB;
    });
    EXPECT_EQ(100, other);

    asset.lAssetValueB = 200;
    ASSERT_EQ(LDB_OK, db.InitialiseAssetDB(asset, 0));
    EXPECT_EQ(0u, app().RecordTypeStamp(ldbrec::kAsset, common()));
    EXPECT_EQ(LDB_OK, db.GetAssetInfoFromDB(7, &read));
    EXPECT_EQ(200, read.lAssetValueB);
    ASSERT_EQ(LDB_OK, db.EndWriteBatch(LDB_COMMON));

    const uint64_t after = app().RecordTypeStamp(ldbrec::kAsset, common());
    EXPECT_NE(0u, after);
    EXPECT_NE(before, after);
    read = {};
    EXPECT_EQ(LDB_OK, db.GetAssetInfoFromDB(7, &read));
    EXPECT_EQ(200, read.lAssetValueB);
    OnThread([&] {
        ldb_asset_info seen{};
        other = db.GetAssetInfoFromDB(7, &seen);
        if (other == LDB_OK) other = seen.lAssetValueB;
    });
    EXPECT_EQ(200, other);
}

TEST_F(LdbTest, TransactionIdsCountAcrossThreads) {
    CRDMAppDatabase::ResetTransactionCounter();
    std::string first, second;
    OnThread([&] {
        db.BeginTransaction(1);
        first = CRDMAppDatabase::LastTransactionId();
        db.EndTransaction(1);
    });
    OnThread([&] {
        db.BeginTransaction(LDB_COMMON);
        second = CRDMAppDatabase::LastTransactionId();
        db.AbortTransaction(LDB_COMMON);
    });
    EXPECT_EQ("txn# 1", first);
    EXPECT_EQ("txn# 2", second);
}

TEST_F(LdbTest, WholeDatabaseListsLockAndFreeEveryType) {
    struct Case {
        int16_t index;
        const int* list;
        int count;
        int16_t (CRDMAppDatabase::*lock)(DB_CONTEXT*);
        int16_t (CRDMAppDatabase::*release)(DB_CONTEXT*);
    };
    const Case cases[] = {
        {1, kIndividualLockList, 27, &CRDMAppDatabase::LockIndividualRecordTypes,
         &CRDMAppDatabase::FreeIndividualRecordTypes},
        {LDB_COMMON, kCommonLockList, 22, &CRDMAppDatabase::LockCommonRecordTypes,
         &CRDMAppDatabase::FreeCommonRecordTypes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        DB_CONTEXT* ctx = db.GetDBContext(c.index);
        ASSERT_EQ(0, (app().*c.lock)(ctx));
        EXPECT_EQ(std::vector<int>(c.count, DB_UNAVAIL), LocksOnAnotherThread(c.index, c.list, c.count, "r"));
        ASSERT_EQ(0, (app().*c.release)(ctx));
        EXPECT_EQ(std::vector<int>(c.count, DB_OKAY), LocksOnAnotherThread(c.index, c.list, c.count, "x"));
    }
}

TEST_F(LdbTest, ALockListThatFailsFreesWhatItTookAndSaysSo) {
    // The individual list on the common database: its types above 10021 are unknown there.
    DB_CONTEXT* ctx = common();
    EXPECT_EQ(1, app().LockIndividualRecordTypes(ctx));
    EXPECT_EQ(std::vector<int>(22, DB_OKAY), LocksOnAnotherThread(LDB_COMMON, kCommonLockList, 22, "x"));
    // A release that fails is reported, after every type was released.
    ASSERT_EQ(0, app().LockCommonRecordTypes(ctx));
    EXPECT_EQ(1, app().FreeIndividualRecordTypes(ctx));
    EXPECT_EQ(std::vector<int>(22, DB_OKAY), LocksOnAnotherThread(LDB_COMMON, kCommonLockList, 22, "x"));
}

TEST_F(LdbTest, EngineErrorsBecomeApplicationLogEntries) {
    EXPECT_EQ("\n ERROR: Time:  9: 5: 3  Date:  7/ 3/2025 \n M\n", FormatApplicationLogEntry(9, 5, 3, 7, 3, 2025, "M"));
    char buf[16] = {};
    EXPECT_EQ(1, app().FillNewRecord(99999, 0, buf, common()));
    int32_t token = 5;
    EXPECT_EQ(1, app().FindKey(0, 2064, &token, common()));  // not found: no entry
    std::string log = ReadFile(ApplicationLogPath());
    EXPECT_EQ(0u, log.find("\n ERROR: Time: "));
    EXPECT_NE(std::string::npos, log.find("  Date: "));
    EXPECT_NE(std::string::npos, log.find("\n DB_EBADREC: invalid record type (record type 99999)\n"));
    EXPECT_EQ(log.find("ERROR"), log.rfind("ERROR"));
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
}

TEST_F(LdbTest, AnUnwritableLogShowsOneBoxPerError) {
    std::filesystem::create_directories(ApplicationLogPath());  // a folder cannot be opened for appending
    char buf[16] = {};
    app().FillNewRecord(99999, 0, buf, common());
    auto boxes = platform::MessageBoxRecords();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Error opening Application Log File.", boxes[0].text);
    app().FillNewRecord(99999, 0, buf, common());
    EXPECT_EQ(2u, platform::MessageBoxRecords().size());
}

TEST_F(LdbTest, DatabaseIndexesAndOpening) {
    EXPECT_EQ(LDB_BADINDEX, db.LDBRecLock(ldbrec::kOrder, "r", 2));
    EXPECT_EQ(LDB_BADINDEX, db.LDBRecFree(ldbrec::kOrder, -2));
    DB_CONTEXT own;
    EXPECT_EQ(LDB_ABSENT, db.OpenDatabase("", "", 0, "User99", "s", "", "", LDB_OWN, &own));
    EXPECT_NE(nullptr, own.task);  // kept for the close
    EXPECT_STREQ("User99", own.name);
    db.CloseDatabase(LDB_OWN, &own);
    EXPECT_EQ(nullptr, own.task);
    // A temporary copy of the common database opens with the common schema.
    std::filesystem::create_directories(root / "TempComRiziDOZA");
    db.CloseDatabase(LDB_COMMON);
    std::filesystem::copy_file(root / "ComRiziDOZA" / "ComRiziDOZA.dbd",
                               root / "TempComRiziDOZA" / "TempComRiziDOZA.dbd");
    EXPECT_EQ(LDB_OK, db.OpenDatabase("", "", 0, "TempComRiziDOZA", "s", "CommBkp", "", LDB_OWN, &own));
    EXPECT_EQ(0, db.CloseDatabase(LDB_OWN, &own));
    // The common database is its one file: no data or key file of the old engine is made beside it.
    EXPECT_TRUE(std::filesystem::exists(root / "ComRiziDOZA" / "ComRiziDOZA.dbd"));
    EXPECT_FALSE(std::filesystem::exists(root / "ComRiziDOZA" / "ldbsec.dat"));
    EXPECT_FALSE(std::filesystem::exists(root / "TempComRiziDOZA" / "ldbsec.dat"));
}

TEST_F(LdbTest, KeyNumbersBelongToTheirDatabase) {
    AddSecurity(Security(7));
    ldb_portf_info p{};
    std::snprintf(p.cPortfolioName, sizeof p.cPortfolioName, "MINE");
    p.lToken = 7;
    ASSERT_EQ(0, app().FillNewRecord(ldbrec::kPortfolio, 0, &p, market1()));
    int32_t token = 7;
    char name[11] = "MINE";
    ldb_portf_info outP{};
    ldb_security_info outS{};
    EXPECT_EQ(0, app().FindKeyAndRead(0, 2007, name, &outP, market1()));
    EXPECT_EQ(0, app().FindKeyAndRead(0, 2064, &token, &outS, common()));
    EXPECT_EQ(1, app().FindKeyAndRead(0, 2064, &token, &outS, market1()));
    EXPECT_EQ(1, app().FindKeyAndRead(0, 2007, name, &outP, common()));
    // Emptying the orders' file leaves the portfolios.
    ldb_order_info row = Order(1.0, 1);
    ASSERT_EQ(0, app().FillNewRecord(ldbrec::kOrder, 0, &row, market1()));
    ASSERT_EQ(0, app().InitializeFile(8, 0, market1()));
    EXPECT_EQ(1, app().ReadFirstRecord(ldbrec::kOrder, 0, &row, market1()));
    EXPECT_EQ(0, app().ReadFirstRecord(ldbrec::kPortfolio, 0, &outP, market1()));
    ASSERT_EQ(0, app().Initialize(0, market1()));
    EXPECT_EQ(1, app().ReadFirstRecord(ldbrec::kPortfolio, 0, &outP, market1()));
}

// The key fields of every record type, as the record catalogue lists them.
TEST(LdbCatalogue, EveryRecordTypeHasExactlyTheCataloguedKeys) {
    using Keys = std::map<int, std::set<int>>;
    auto range = [](int from, int to) {
        std::set<int> out;
        for (int k = from; k <= to; ++k) out.insert(k);
        return out;
    };
    const Keys common = {
        {10000, {7, 8, 9}},
        {10001, {1046, 1047}},
        {10002, {2064, 2065, 2066, 2067, 2068, 2069, 2071, 2072, 2073}},
        {10003, {3006, 3007}},
        {10004, {4006}},
        {10005, {5003}},
        {10006, {6004}},
        {10007, {7004}},
        {10008, {}},
        {10009, {9009}},
        {10010, {10016, 10017, 10018}},
        {10011, {11017, 11018, 11019}},
        {10012, {12004, 12005}},
        {10013, {13023}},
        {10014, {14003}},
        {10015, {}},
        {10016, {16006, 16007}},
        {10017, {17013}},
        {10018, {18031, 18033, 18034, 18035}},
        {10019, {19007, 19008, 19009}},
        {10020, {20008}},
        {10021, {21015, 21017, 21018}},
    };
    std::set<int> auction = {22062, 22063};
    for (int k : range(22065, 22071)) auction.insert(k);
    const Keys individual = {
        {10000, {24, 25, 27, 29}},
        {10001, {}},
        {10002, {2006, 2007, 2008}},
        {10003, {3003}},
        {10004, {4003, 4004, 4005}},
        {10005, {5006}},
        {10006, {6041}},
        {10007, {}},
        {10008, range(8064, 8077)},
        {10009, {}},
        {10010, {10088, 10089, 10090, 10091}},
        {10011, {11021, 11022, 11023, 11024}},
        {10012, {12022, 12023}},
        {10013, {13008}},
        {10014, {}},
        {10015, {15013}},
        {10016, {16007, 16008}},
        {10017, {17008}},
        {10018, {18008}},
        {10019, {19005}},
        {10020, {}},
        {10021, {21003}},
        {10022, auction},
        {10023, {23006}},
        {10024, {}},
        {10025, {25017}},
        {10026, {}},
    };
    for (const auto& [schema, expected] : {std::pair<const DbSchema&, const Keys&>{ldb::CommonSchema(), common},
                                           std::pair<const DbSchema&, const Keys&>{ldb::IndividualSchema(),
                                                                                   individual}}) {
        SCOPED_TRACE(schema.kind);
        Keys actual;
        for (const DbRecordDesc& r : schema.records) {
            std::set<int>& keys = actual[r.type];
            for (const DbKeyDesc& k : r.keys) keys.insert(k.field);
        }
        EXPECT_EQ(actual, expected);
    }
}

TEST(LdbCatalogue, KeysFitTheirRecordsAndTheListsCoverEveryType) {
    struct Schema {
        const DbSchema& schema;
        const int* list;
        int count;
    };
    for (const Schema& s : {Schema{ldb::CommonSchema(), kCommonLockList, 22},
                            Schema{ldb::IndividualSchema(), kIndividualLockList, 27}}) {
        SCOPED_TRACE(s.schema.kind);
        std::set<int> types, listed(s.list, s.list + s.count), fields;
        for (const DbRecordDesc& r : s.schema.records) {
            types.insert(r.type);
            for (const DbKeyDesc& k : r.keys) {
                EXPECT_TRUE(fields.insert(k.field).second) << k.field;
                EXPECT_EQ(r.type - 10000, k.field / 1000) << k.field;
                for (const DbKeyPart& p : k.parts) EXPECT_LE(p.recOffset + p.size, r.size) << k.field;
            }
        }
        EXPECT_EQ(types, listed);
        EXPECT_EQ(static_cast<size_t>(s.count), listed.size());
        for (const DbFileDesc& f : s.schema.files) EXPECT_TRUE(types.count(f.recordType)) << f.number;
    }
    // Key values of the order rows end within the widths their callers pass.
    const std::pair<int, int> widths[] = {{8064, 56}, {8065, 24}, {8066, 64}, {8067, 56}, {8068, 44}, {8069, 72},
                                          {8070, 12}, {8072, 8},  {8073, 2},  {8074, 26}, {8075, 16}, {8076, 8},
                                          {10088, 64}, {10089, 16}, {10090, 76}, {2066, 40}, {2069, 16},
                                          {2073, 24}, {21017, 28}, {21018, 34}, {18034, 34}, {15013, 32},
                                          {8071, 48}, {2068, 8}, {8077, 8}, {10091, 8}};
    for (auto [field, width] : widths) {
        const DbKeyDesc* k = ldb::FindKeyDesc(ldb::IndividualSchema(), field);
        if (k == nullptr) k = ldb::FindKeyDesc(ldb::CommonSchema(), field);
        ASSERT_NE(nullptr, k) << field;
        int end = 0;
        for (const DbKeyPart& p : k->parts) end = std::max(end, p.valOffset + p.size);
        EXPECT_LE(end, width) << field;
        EXPECT_GT(end, width - 8) << field;
    }
}

}  // namespace
