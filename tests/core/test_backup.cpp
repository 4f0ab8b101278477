// Backup and restore of the common database's files, and a new user's database from INITIAL.
#include <gtest/gtest.h>

#include <QThread>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "config/config.h"
#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "session/appsession.h"
#include "tests/common/settings_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSecurity = 10002;
constexpr int kFlag = 10008;

class BackupTest : public LocalDatabaseFixture {
protected:

    void AddSecurities(int from, int to) {
        DB_CONTEXT* ctx = db->GetDBContext(-1);
        CRDMAppDatabase& app = db->AppDatabase();
        ASSERT_EQ(app.BeginTransaction(ctx), 0);
        ASSERT_EQ(app.LockRecordType(kSecurity, ctx->number, "w", ctx), 0);
        for (int32_t token = from; token <= to; ++token) {
            char rec[296] = {};
            std::memcpy(rec, &token, 4);
            std::memcpy(rec + 32, &token, 4);
            std::snprintf(rec + 15, 11, "SYM%d", token);
            ASSERT_EQ(app.FillNewRecord(kSecurity, ctx->number, rec, ctx), 0);
        }
        ASSERT_EQ(app.EndTransaction(ctx), 0);
    }
    void AddFlagRecord(int32_t value) {
        DB_CONTEXT* ctx = db->GetDBContext(-1);
        CRDMAppDatabase& app = db->AppDatabase();
        ASSERT_EQ(app.BeginTransaction(ctx), 0);
        ASSERT_EQ(app.LockRecordType(kFlag, ctx->number, "w", ctx), 0);
        ASSERT_EQ(app.FillNewRecord(kFlag, ctx->number, &value, ctx), 0);
        ASSERT_EQ(app.EndTransaction(ctx), 0);
    }
    std::set<int32_t> Tokens() {
        std::set<int32_t> out;
        DB_CONTEXT* ctx = db->GetDBContext(-1);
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
    const fs::path backup = Local("C:\\RiziDOZA-KWL\\BACKUP");
    EXPECT_TRUE(fs::exists(backup / "ComRiziDOZA.bak"));
    EXPECT_TRUE(fs::exists(backup / "BakSpMkt.dat"));
    EXPECT_TRUE(fs::exists(backup / "Bakccilmkt.ka"));

    Damage();
    EXPECT_EQ(gApp.m_Utility.RestoreCommonDatabase(1), 0);
    EXPECT_EQ(gApp.m_bLdbRestoreTried, 1);
    EXPECT_EQ(Tokens(), Range(1, 40));
    EXPECT_EQ(FlagValue(), 1);
    EXPECT_EQ(gApp.m_bIndividualDbOpen[0][1].load(), 1);
    EXPECT_TRUE(fs::exists(root / "User25" / "User25.dbd"));
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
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

    // The process dies while the new set is half copied: nothing is cleaned up.
    int copies = 0;
    CUtility::SetFileCopyHookForTests([&](const std::string&) { return ++copies == 12 ? 2 : 0; });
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
    CUtility::SetFileCopyHookForTests([](const std::string& name) { return name == "ldbsec.kp" ? 1 : 0; });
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

    // One backup file missing: 1, nothing changed, still open.
    fs::rename(backup / "Bakmkt.kf", backup / "moved");
    EXPECT_EQ(gApp.m_Utility.RestoreCommonDatabase(1), 1);
    EXPECT_EQ(gApp.m_bCommonDbOpen[0].load(), 1);
    EXPECT_EQ(Tokens(), Range(1, 8));
    fs::rename(backup / "moved", backup / "Bakmkt.kf");

    // A copy that fails half-way: 2, and the database is as it was.
    CUtility::SetFileCopyHookForTests([](const std::string& name) { return name == "Bakpar.dat" ? 1 : 0; });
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
    EXPECT_TRUE(fs::exists(root / "User25" / "User25.dbd"));
    EXPECT_FALSE(fs::exists(root / "User25" / "IdvRiziDOZA.dbd"));
    EXPECT_TRUE(fs::exists(root / "User25" / "ldbseqnoinfo.dat"));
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
    EXPECT_EQ(CUtility::IndividualFileSet().size(), 107u);
}

}  // namespace
