// Backup and restore of the common database's files, and a new user's database from INITIAL.
#include <gtest/gtest.h>

#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "session/config.h"
#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "session/appsession.h"
#include "tests/common/settings_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSecurity = 10002;
constexpr int kFlag = 10008;

// A security record of its own contract.
void SecurityRecord(int32_t token, char (&rec)[296]) {
    std::memset(rec, 0, sizeof rec);
    std::memcpy(rec, &token, 4);
    std::memcpy(rec + 32, &token, 4);
    std::snprintf(rec + 15, 11, "SYM%d", token);
}

// Adds securities from..to in one transaction of ctx; false when a step failed.
bool AddSecuritiesIn(CRDMDB* db, DB_CONTEXT* ctx, int from, int to) {
    CRDMAppDatabase& app = db->AppDatabase();
    if (app.BeginTransaction(ctx) != 0) return false;
    if (app.LockRecordType(kSecurity, ctx->number, "w", ctx) != 0) {
        app.AbortTransaction(ctx);
        return false;
    }
    for (int32_t token = from; token <= to; ++token) {
        char rec[296];
        SecurityRecord(token, rec);
        if (app.FillNewRecord(kSecurity, ctx->number, rec, ctx) != 0) {
            app.AbortTransaction(ctx);
            return false;
        }
    }
    return app.EndTransaction(ctx) == 0;
}

// The security tokens that ctx's database holds.
std::set<int32_t> TokensIn(CRDMDB* db, DB_CONTEXT* ctx) {
    std::set<int32_t> out;
    CRDMAppDatabase& app = db->AppDatabase();
    if (app.LockRecordType(kSecurity, ctx->number, "r", ctx) != 0) return out;
    char rec[296];
    for (int16_t f = app.ReadFirstRecord(kSecurity, ctx->number, rec, ctx); f == 0;
         f = app.ReadNextRecord(ctx->number, rec, ctx)) {
        int32_t token;
        std::memcpy(&token, rec, 4);
        out.insert(token);
    }
    app.FreeRecordType(kSecurity, ctx->number, ctx);
    return out;
}

class BackupTest : public LocalDatabaseFixture {
protected:

    void AddSecurities(int from, int to) { ASSERT_TRUE(AddSecuritiesIn(db, db->GetDBContext(-1), from, to)); }
    void AddFlagRecord(int32_t value) {
        DB_CONTEXT* ctx = db->GetDBContext(-1);
        CRDMAppDatabase& app = db->AppDatabase();
        ASSERT_EQ(app.BeginTransaction(ctx), 0);
        ASSERT_EQ(app.LockRecordType(kFlag, ctx->number, "w", ctx), 0);
        ASSERT_EQ(app.FillNewRecord(kFlag, ctx->number, &value, ctx), 0);
        ASSERT_EQ(app.EndTransaction(ctx), 0);
    }
    std::set<int32_t> Tokens() { return TokensIn(db, db->GetDBContext(-1)); }
    // The securities of the backup's database file alone, opened as a database of its own; the
    // file must also pass the storage's own integrity check.
    std::set<int32_t> TokensOfBackupFileAlone() {
        const fs::path file = Local("C:\\RiziDOZA-KWL\\BACKUP") / "ComRiziDOZA.bak";
        const fs::path folder = root / "CheckComRiziDOZA";
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(file, folder / "CheckComRiziDOZA.dbd");
        EXPECT_EQ(IntegrityCheck(folder / "CheckComRiziDOZA.dbd"), "ok");
        DB_CONTEXT check{};
        std::set<int32_t> out;
        if (db->OpenDatabase("", "", 0, "CheckComRiziDOZA", "s", "", "", -2, &check) == 0) out = TokensIn(db, &check);
        db->CloseDatabase(-2, &check);
        return out;
    }
    static std::string IntegrityCheck(const fs::path& file) {
        sqlite3* conn = nullptr;
        std::string result = "cannot open";
        if (sqlite3_open_v2(file.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(conn, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            sqlite3_finalize(st);
        }
        sqlite3_close(conn);
        return result;
    }
    int32_t FlagValue() {
        DB_CONTEXT* ctx = db->GetDBContext(-1);
        CRDMAppDatabase& app = db->AppDatabase();
        int32_t v = -1;
        app.LockRecordType(kFlag, ctx->number, "r", ctx);
        app.ReadFirstRecord(kFlag, ctx->number, &v, ctx);
        app.FreeRecordType(kFlag, ctx->number, ctx);
        return v;
    }
    static std::set<int32_t> Range(int a, int b) {
        std::set<int32_t> s;
        for (int i = a; i <= b; ++i) s.insert(i);
        return s;
    }
    void Damage() {
        ASSERT_EQ(gApp.m_bCommonDbOpen[0].load(), 0);
        std::ofstream(root / "ComRiziDOZA" / "ComRiziDOZA.dbd", std::ios::binary | std::ios::trunc) << "garbage";
    }
};

TEST_F(BackupTest, BackupDamageRestoreGivesBackEveryRecord) {
    AddSecurities(1, 40);
    AddFlagRecord(0);
    ASSERT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 0);
    EXPECT_EQ(gApp.m_bCommonDbOpen[0].load(), 0);  // left closed
    // The backup is the database file alone; the set's other names are records inside it.
    EXPECT_EQ(FilesUnderDatabaseRoot(), (std::vector<std::string>{"BACKUP/ComRiziDOZA.bak",
                                                                  "ComRiziDOZA/ComRiziDOZA.dbd",
                                                                  "INITIAL/IdvRiziDOZA.dbd"}));

    Damage();
    EXPECT_EQ(gApp.m_Utility.RestoreCommonDatabase(1), 0);
    EXPECT_EQ(gApp.m_bLdbRestoreTried, 1);
    EXPECT_EQ(Tokens(), Range(1, 40));
    EXPECT_EQ(FlagValue(), 1);
    EXPECT_EQ(gApp.m_bIndividualDbOpen[0][1].load(), 1);
    EXPECT_TRUE(fs::exists(root / "User25" / "User25.dbd"));
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
}

TEST_F(BackupTest, BackupOfADatabaseOpenElsewhereIsOneCompleteFile) {
    AddSecurities(1, 40);
    // Another task keeps the database open and commits while the backup is being taken, so the
    // last rows are still only in the database's write-ahead log when the copy starts.
    DB_CONTEXT other{};
    ASSERT_EQ(db->OpenDatabase("", "", 0, "ComRiziDOZA", "s", "", "", -2, &other), 0);
    CUtility::SetFileCopyHookForTests([&](const std::string& name) {
        if (name == "ComRiziDOZA.dbd") {
            EXPECT_TRUE(AddSecuritiesIn(db, &other, 41, 50));
        }
        return 0;
    });
    ASSERT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 0);
    CUtility::SetFileCopyHookForTests(nullptr);

    // The named backup file is the whole database: nothing beside it holds a part of it.
    const fs::path backup = Local("C:\\RiziDOZA-KWL\\BACKUP");
    for (const fs::directory_entry& e : fs::directory_iterator(backup)) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("-wal"), std::string::npos) << name;
        EXPECT_EQ(name.find("-shm"), std::string::npos) << name;
    }
    EXPECT_EQ(TokensOfBackupFileAlone(), Range(1, 50));
    db->CloseDatabase(-2, &other);

    Damage();
    ASSERT_EQ(gApp.m_Utility.RestoreCommonDatabase(1), 0);
    EXPECT_EQ(Tokens(), Range(1, 50));
}

TEST_F(BackupTest, BackupsTakenWhileAnotherThreadWritesAreConsistent) {
    AddSecurities(1, 40);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> committed{1000};
    std::atomic<bool> writerFailed{false};
    std::thread writer([&] {
        DB_CONTEXT ctx{};
        if (db->OpenDatabase("", "", 0, "ComRiziDOZA", "s", "", "", -2, &ctx) != 0) {
            writerFailed = true;
            stop = true;
        }
        for (int32_t token = 1001; !stop && token <= 30000; ++token) {
            if (!AddSecuritiesIn(db, &ctx, token, token)) {
                writerFailed = true;
                break;
            }
            committed = token;
        }
        db->CloseDatabase(-2, &ctx);
    });
    for (int round = 0; round < 3 && !writerFailed; ++round) {
        while (committed.load() < 1000 + 50 * (round + 1) && !writerFailed) std::this_thread::yield();
        const int32_t before = committed.load();
        ASSERT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 0);
        // Every security committed before the backup began, and after them only whole commits.
        const std::set<int32_t> tokens = TokensOfBackupFileAlone();
        ASSERT_GE(tokens.size(), 40u + static_cast<size_t>(before - 1000));
        std::set<int32_t> expected = Range(1, 40);
        const std::set<int32_t> later = Range(1001, 1000 + static_cast<int>(tokens.size()) - 40);
        expected.insert(later.begin(), later.end());
        EXPECT_EQ(tokens, expected);
    }
    stop = true;
    writer.join();
    EXPECT_FALSE(writerFailed.load());
}

// The worker threads of the terminal, each opening and closing the common database through its
// thread window; each records the securities it sees when it opens the database.
class BackupWithWorkersTest : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        CThreadWnd::DatabaseHooks hooks;
        hooks.openCommon = [this](int market) {
            if (gApp.OpenCommonDatabase(market) != 1) return false;
            const int slot = gApp.GetThreadIndex(GetCurrentThreadId());
            std::lock_guard<std::mutex> guard(lock);
            seenAtOpen[slot] = TokensIn(db, db->GetDBContext(-1));
            return true;
        };
        hooks.closeCommon = [this] {
            if (gApp.GetThreadIndex(GetCurrentThreadId()) == refuseCloseSlot) return false;
            return gApp.CloseCommonDatabase() == 1;
        };
        hooks.openIndividual = [](int market) { return gApp.OpenIndividualDatabase(market) == 1; };
        hooks.closeIndividual = [](int market) { return gApp.CloseThreadDatabase(market) == 1; };
        CThreadWnd::SetDatabaseHooks(std::move(hooks));
        for (int i = 1; i <= kWorkerThreadCount; ++i) {
            workers.push_back(std::make_unique<CZPlusThread>(i));
            ASSERT_TRUE(workers.back()->Start());
        }
        ASSERT_EQ(gApp.OpenCommonDatabaseAllThreads(1), 1);
    }
    void TearDown() override {
        refuseCloseSlot = -1;
        gApp.CloseCommonDatabaseAllThreads();
        workers.clear();
        CThreadWnd::ClearRegistrations();
        BackupTest::TearDown();
    }
    std::map<int, std::set<int32_t>> SeenAtOpen() {
        std::lock_guard<std::mutex> guard(lock);
        return seenAtOpen;
    }

    std::vector<std::unique_ptr<CZPlusThread>> workers;
    std::mutex lock;
    std::map<int, std::set<int32_t>> seenAtOpen;
    std::atomic<int> refuseCloseSlot{-1};
};

TEST_F(BackupWithWorkersTest, RestoreClosesAndReopensTheDatabaseOnEveryThread) {
    AddSecurities(1, 5);
    ASSERT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 0);
    ASSERT_EQ(gApp.OpenCommonDatabase(1), 1);
    AddSecurities(6, 8);

    ASSERT_EQ(gApp.m_Utility.RestoreCommonDatabase(1), 0);
    EXPECT_EQ(Tokens(), Range(1, 5));
    // Every worker let go of the old files and opened the restored ones.
    const auto seen = SeenAtOpen();
    for (int slot = 1; slot <= kWorkerThreadCount; ++slot) {
        EXPECT_EQ(gApp.m_bCommonDbOpen[static_cast<size_t>(slot)].load(), 1) << slot;
        ASSERT_TRUE(seen.count(slot)) << slot;
        EXPECT_EQ(seen.at(slot), Range(1, 5)) << slot;
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(BackupWithWorkersTest, RestoreIsRefusedWhileAThreadKeepsTheDatabaseOpen) {
    AddSecurities(1, 5);
    ASSERT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 0);
    ASSERT_EQ(gApp.OpenCommonDatabase(1), 1);
    AddSecurities(6, 8);

    refuseCloseSlot = 4;
    EXPECT_EQ(gApp.m_Utility.RestoreCommonDatabase(1), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error while closing common database for thread 4"});
    // Nothing was swapped, and every thread has the database open again.
    EXPECT_EQ(Tokens(), Range(1, 8));
    const auto seen = SeenAtOpen();
    for (int slot = 0; slot <= kWorkerThreadCount; ++slot)
        EXPECT_EQ(gApp.m_bCommonDbOpen[static_cast<size_t>(slot)].load(), 1) << slot;
    EXPECT_EQ(seen.at(1), Range(1, 8));
}

TEST_F(BackupTest, EmptyDatabaseIsNeverBackedUp) {
    EXPECT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 1);
    EXPECT_FALSE(fs::exists(Local("C:\\RiziDOZA-KWL\\BACKUP") / "ComRiziDOZA.bak"));
    EXPECT_EQ(gApp.m_bCommonDbOpen[0].load(), 1);
}

TEST_F(BackupTest, BackupKilledHalfWayLeavesPreviousBackupUsable) {
    AddSecurities(1, 10);
    ASSERT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 0);
    ASSERT_EQ(gApp.OpenCommonDatabase(1), 1);
    AddSecurities(11, 20);

    // The process dies while the database file is being copied: nothing is cleaned up.
    CUtility::SetFileCopyHookForTests([](const std::string& name) { return name == "ComRiziDOZA.dbd" ? 2 : 0; });
    EXPECT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 1);
    CUtility::SetFileCopyHookForTests(nullptr);

    Damage();
    ASSERT_EQ(gApp.m_Utility.RestoreCommonDatabase(1), 0);
    EXPECT_EQ(Tokens(), Range(1, 10));
}

TEST_F(BackupTest, FailedBackupCopyKeepsPreviousSet) {
    AddSecurities(1, 3);
    ASSERT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 0);
    ASSERT_EQ(gApp.OpenCommonDatabase(1), 1);
    AddSecurities(4, 6);
    const fs::path backup = Local("C:\\RiziDOZA-KWL\\BACKUP");
    // Another file kept in the backup folder stays across backups.
    std::ofstream(backup / "other.bak") << "keep";
    CUtility::SetFileCopyHookForTests([](const std::string& name) { return name == "ComRiziDOZA.dbd" ? 1 : 0; });
    EXPECT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 1);
    CUtility::SetFileCopyHookForTests(nullptr);
    EXPECT_FALSE(fs::exists(fs::path(backup.string() + ".new")));

    ASSERT_EQ(gApp.OpenCommonDatabase(1), 1);
    ASSERT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 0);
    EXPECT_TRUE(fs::exists(backup / "other.bak"));
    Damage();
    ASSERT_EQ(gApp.m_Utility.RestoreCommonDatabase(1), 0);
    EXPECT_EQ(Tokens(), Range(1, 6));
}

TEST_F(BackupTest, RestoreRefusesIncompleteBackupAndKeepsDatabaseOnFailedCopy) {
    AddSecurities(1, 5);
    ASSERT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 0);
    ASSERT_EQ(gApp.OpenCommonDatabase(1), 1);
    AddSecurities(6, 8);
    const fs::path backup = Local("C:\\RiziDOZA-KWL\\BACKUP");

    // The backup's database file missing: 1, nothing changed, still open.
    fs::rename(backup / "ComRiziDOZA.bak", backup / "moved");
    EXPECT_EQ(gApp.m_Utility.RestoreCommonDatabase(1), 1);
    EXPECT_EQ(gApp.m_bCommonDbOpen[0].load(), 1);
    EXPECT_EQ(Tokens(), Range(1, 8));
    fs::rename(backup / "moved", backup / "ComRiziDOZA.bak");

    // A copy that fails: 2, and the database is as it was.
    CUtility::SetFileCopyHookForTests([](const std::string& name) { return name == "ComRiziDOZA.bak" ? 1 : 0; });
    EXPECT_EQ(gApp.m_Utility.RestoreCommonDatabase(1), 2);
    CUtility::SetFileCopyHookForTests(nullptr);
    EXPECT_EQ(gApp.m_bCommonDbOpen[0].load(), 1);
    EXPECT_EQ(Tokens(), Range(1, 8));
}

TEST_F(BackupTest, RestoreWithoutSecuritiesDeletesTheBackupSet) {
    AddSecurities(1, 2);
    ASSERT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 0);
    // Replace the backup's database with an empty one.
    const fs::path empty = home.path() / "empty";
    ASSERT_EQ(ldb::CreateDatabaseFiles(empty, "ComRiziDOZA"), 0);
    const fs::path backup = Local("C:\\RiziDOZA-KWL\\BACKUP");
    fs::copy_file(empty / "ComRiziDOZA.dbd", backup / "ComRiziDOZA.bak", fs::copy_options::overwrite_existing);
    EXPECT_EQ(gApp.m_Utility.RestoreCommonDatabase(1), 1);
    EXPECT_FALSE(fs::exists(backup / "ComRiziDOZA.bak"));
    EXPECT_FALSE(fs::exists(backup / "Bakhilo.dat"));
}

TEST_F(BackupTest, UserDatabaseFromInitial) {
    // Made from INITIAL and renamed after the user.
    EXPECT_EQ(gApp.m_Utility.CreateUserDatabase(1), 2);
    // The database file alone, renamed after the user.
    EXPECT_EQ(FilesUnderDatabaseRoot(), (std::vector<std::string>{"ComRiziDOZA/ComRiziDOZA.dbd",
                                                                  "INITIAL/IdvRiziDOZA.dbd", "User25/User25.dbd"}));
    EXPECT_EQ(gApp.m_Utility.CreateUserDatabase(1), 1);

    // An empty folder gets the set; a folder with any file in it is left alone.
    gApp.m_MarketSession[1].m_nUserId = 26;
    fs::create_directories(root / "User26");
    EXPECT_EQ(gApp.m_Utility.CreateUserDatabase(1), 2);
    EXPECT_TRUE(fs::exists(root / "User26" / "User26.dbd"));
    gApp.m_MarketSession[1].m_nUserId = 27;
    fs::create_directories(root / "User27");
    std::ofstream(root / "User27" / "ldbmsg.dat") << "mine";
    EXPECT_EQ(gApp.m_Utility.CreateUserDatabase(1), 1);
    EXPECT_FALSE(fs::exists(root / "User27" / "User27.dbd"));
    EXPECT_EQ(CUtility::IndividualFileSet(), std::vector<std::string>{"IdvRiziDOZA.dbd"});
}

// What the database creation and a first opening leave beside the databases: the database files
// and nothing else, before and after the user's database is opened and written.
TEST_F(BackupTest, DatabasesAreTheirFilesAlone) {
    EXPECT_EQ(FilesUnderDatabaseRoot(),
              (std::vector<std::string>{"ComRiziDOZA/ComRiziDOZA.dbd", "INITIAL/IdvRiziDOZA.dbd"}));
    ASSERT_EQ(gApp.OpenIndividualDatabase(1), 1);
    AddSecurities(1, 3);
    EXPECT_EQ(FilesUnderDatabaseRoot(), (std::vector<std::string>{"ComRiziDOZA/ComRiziDOZA.dbd",
                                                                  "INITIAL/IdvRiziDOZA.dbd", "User25/User25.dbd"}));
}

// Files of the old engine's names that an earlier version left beside the database or its backup
// are not carried along by a backup or a restore; other files of those folders stay.
TEST_F(BackupTest, LeftoversOfTheOldFileSetAreDroppedOtherFilesKept) {
    AddSecurities(1, 4);
    const fs::path backup = Local("C:\\RiziDOZA-KWL\\BACKUP");
    fs::create_directories(backup);
    for (const char* name : {"Bakhilo.dat", "BakSpMkt.dat", "Bakccilmkt.ka"}) std::ofstream(backup / name) << "";
    std::ofstream(backup / "other.bak") << "keep";
    ASSERT_EQ(gApp.m_Utility.CloseAndBackUpCommonDatabase(1), 0);
    for (const char* name : {"ldbsec.dat", "ldbSpMkt.kt"}) std::ofstream(root / "ComRiziDOZA" / name) << "";
    std::ofstream(root / "ComRiziDOZA" / "notes.txt") << "keep";

    ASSERT_EQ(gApp.m_Utility.RestoreCommonDatabase(1), 0);
    EXPECT_EQ(Tokens(), Range(1, 4));
    EXPECT_EQ(FilesUnderDatabaseRoot(),
              (std::vector<std::string>{"BACKUP/ComRiziDOZA.bak", "BACKUP/other.bak", "ComRiziDOZA/ComRiziDOZA.dbd",
                                        "ComRiziDOZA/notes.txt", "INITIAL/IdvRiziDOZA.dbd", "User25/User25.dbd"}));
}

}  // namespace
