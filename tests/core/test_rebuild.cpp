// Carrying a previous installation's client and per-user records over at the first opening.
#include <gtest/gtest.h>

#include <QThread>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "session/config.h"
#include "core/registry.h"
#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "tests/common/child_session.h"
#include "tests/common/settings_fixture.h"

namespace fs = std::filesystem;

namespace {

// These record types go with fixed sizes used throughout the tests: 76 bytes for a client, 24 for
// a descriptor and 4 for the request number. Type and size must be changed together, since records
// are copied as raw bytes.
constexpr int kClient = 10016;
constexpr int kDescriptor = 10004;
constexpr int kSeqNo = 10026;

// Builds the backups that a previous installation would leave and counts the records that arrive
// in the current databases. The old databases are made with the real engine and only their schema
// file is copied into the backup folder.
class RebuildTest : public LocalDatabaseFixture {
protected:
    void SetUp() override {
        LocalDatabaseFixture::SetUp();
        backupRoot = Local("A:\\BackUpCODB-KWL");
        fs::create_directories(backupRoot);
    }

    // Makes a database of the previous installation under the engine's root, fills it and
    // returns its schema file.
    template <typename Fill>
    fs::path MakePrevious(const std::string& name, Fill fill) {
        // The checks here are EXPECT and not ASSERT, because ASSERT returns without a value and
        // cannot be used in a function that returns one.
        EXPECT_EQ(ldb::CreateDatabaseFiles(root / name, name), 0);
        CRDMDB other;
        // The previous database gets its own CRDMDB object and context, apart from the fixture's
        // db.
        DB_CONTEXT ctx{};
        EXPECT_EQ(other.OpenDatabase("", "", 0, name.c_str(), "s", "", "", -2, &ctx), 0);
        CRDMAppDatabase& app = other.AppDatabase();
        fill(app, &ctx);
        // The database is closed before its path is handed out, because the callers copy the file
        // straight away.
        other.CloseDatabase(-2, &ctx);
        return root / name / (name + ".dbd");
    }
    // One record in a transaction of its own, as the writers add them.
    static void Add(CRDMAppDatabase& app, DB_CONTEXT* ctx, int type, const void* rec) {
        // The record type is locked for writing inside the transaction, before the record is
        // filled; ending the transaction commits it. Each step returns 0 on success.
        EXPECT_EQ(app.BeginTransaction(ctx), 0);
        EXPECT_EQ(app.LockRecordType(type, ctx->number, "w", ctx), 0);
        EXPECT_EQ(app.FillNewRecord(type, ctx->number, rec, ctx), 0);
        EXPECT_EQ(app.EndTransaction(ctx), 0);
    }
    // Counts the records of a type by reading them all. An index of -1 is used for the client
    // records and 1 for the dealer's database; size must be the full record length, as the buffer
    // is allocated from it.
    int Count(int16_t index, int type, size_t size, void* first = nullptr) {
        DB_CONTEXT* ctx = db->GetDBContext(index);
        CRDMAppDatabase& app = db->AppDatabase();
        // -1 keeps a failed lock apart from an empty table, which counts as 0.
        if (app.LockRecordType(type, ctx->number, "r", ctx) != 0) return -1;
        std::vector<char> rec(size);
        int n = 0;
        // The loop ends at the first non-zero result, so a read error ends the count just as the
        // end of the records does.
        for (int16_t f = app.ReadFirstRecord(type, ctx->number, rec.data(), ctx); f == 0;
             f = app.ReadNextRecord(ctx->number, rec.data(), ctx)) {
            // Only the first record is handed back; the tests use this for the request number, of
            // which there must be exactly one.
            if (n == 0 && first != nullptr) std::memcpy(first, rec.data(), size);
            ++n;
        }
        // The read lock has to be given back here, since no transaction ends it.
        app.FreeRecordType(type, ctx->number, ctx);
        return n;
    }
    void LeaveClientBackup() {
        const fs::path prev = MakePrevious("OldComRiziDOZA", [](CRDMAppDatabase& app, DB_CONTEXT* ctx) {
            for (int i = 0; i < 3; ++i) {
                // The record is zeroed first, so the bytes between the fields have a known value.
                // The account text starts at offset 0 with room for 10 characters and a NUL, the
                // second text at offset 50 with room for 5 and a NUL.
                char rec[76] = {};
                std::snprintf(rec, 11, "ACC%d", i);
                std::snprintf(rec + 50, 6, "M%d", i);
                Add(app, ctx, kClient, rec);
            }
        });
        // The file gets a new name on the way: it was made as OldComRiziDOZA and lies in the
        // backup as ComRiziDOZA.dbd.
        fs::copy_file(prev, backupRoot / "ComRiziDOZA.dbd", fs::copy_options::overwrite_existing);
        // These files hold no records. The tests use them as the leftovers: they must be gone
        // after a successful carry-over and still be there after a failed one.
        for (const char* name : {"ldbclientinfo.dat", "ldbclientinfoaccname.ka", "ldbclientinfoacc.kb"}) {
            std::ofstream(backupRoot / name) << "";
        }
    }

    // The dealer's backup of the previous installation: four descriptors and his request number.
    fs::path LeaveUserBackup() {
        const fs::path prev = MakePrevious("PrevUser", [](CRDMAppDatabase& app, DB_CONTEXT* ctx) {
            for (int32_t i = 1; i <= 4; ++i) {
                char rec[24] = {};
                // The descriptor's number fills the first 4 bytes and its text begins right behind
                // them.
                std::memcpy(rec, &i, 4);
                std::snprintf(rec + 4, 16, "DESC%d", i);
                Add(app, ctx, kDescriptor, rec);
            }
            // An easily recognised number, so the tests can tell the carried-over request number
            // from a fresh one.
            const int32_t seq = 4711;
            Add(app, ctx, kSeqNo, &seq);
        });
        const fs::path userBackup = backupRoot / "CD" / "User25";
        fs::create_directories(userBackup);
        fs::copy_file(prev, userBackup / "User25.dbd");
        // The folder is returned rather than the file, because a finished carry-over removes the
        // whole folder.
        return userBackup;
    }

    fs::path backupRoot;
};

TEST_F(RebuildTest, ClientRecordsCarriedOverThenLeftoversRemoved) {
    LeaveClientBackup();
    // The carry-over is called directly, without opening the dealer's database, so only the client
    // part is tested.
    gApp.m_Utility.RebuildClientInfoFiles(1);
    EXPECT_EQ(Count(-1, kClient, 76), 3);
    EXPECT_FALSE(fs::exists(backupRoot / "ldbclientinfo.dat"));
    EXPECT_FALSE(fs::exists(backupRoot / "ldbclientinfoacc.kb"));
    EXPECT_TRUE(fs::exists(backupRoot / "ComRiziDOZA.dbd"));  // kept for the debarred clients
    EXPECT_FALSE(fs::exists(root / "TempComRiziDOZA"));
    // A second opening finds nothing to do.
    gApp.m_Utility.RebuildClientInfoFiles(1);
    // Still 3 and not 6: the second call must not add the clients again, although ComRiziDOZA.dbd
    // is still in the backup.
    EXPECT_EQ(Count(-1, kClient, 76), 3);
}

TEST_F(RebuildTest, UnreadableBackupKeepsItsFiles) {
    LeaveClientBackup();
    // Truncating replaces the good file with text, so the backup is present under its right name
    // but cannot be opened.
    std::ofstream(backupRoot / "ComRiziDOZA.dbd", std::ios::trunc) << "not a database";
    gApp.m_Utility.RebuildClientInfoFiles(1);
    EXPECT_EQ(Count(-1, kClient, 76), 0);
    // The leftovers may go only once their records have been taken over; here none were. The
    // temporary folder is removed even after the failure.
    EXPECT_TRUE(fs::exists(backupRoot / "ldbclientinfo.dat"));
    EXPECT_FALSE(fs::exists(root / "TempComRiziDOZA"));
}

TEST_F(RebuildTest, UserRecordsCarriedOverAtFirstOpening) {
    const fs::path userBackup = LeaveUserBackup();

    // The opening itself starts the carry-over. It is an ASSERT because the counts below need the
    // dealer's database at index 1.
    ASSERT_EQ(gApp.OpenIndividualDatabase(1), 1);
    EXPECT_EQ(gApp.m_bUserDbRestored, 1);
    EXPECT_EQ(Count(1, kDescriptor, 24), 4);
    int32_t seq = 0;
    // The count and the value are both checked: exactly one number, and it is the one from the
    // backup.
    EXPECT_EQ(Count(1, kSeqNo, 4, &seq), 1);
    EXPECT_EQ(seq, 4711);
    EXPECT_FALSE(fs::exists(userBackup));
    EXPECT_FALSE(fs::exists(root / "TempUser25"));
    // The key is opened without creating it, so a missing entry is not hidden. The value expected
    // is the letter of the drive on which the backup was found.
    CRegistry reg(HKEY_CURRENT_USER, kApplicationSettingsKey, "", FALSE);
    EXPECT_EQ(reg.ReadString("DBRetentionDrive_CO"), "A");
}

TEST_F(RebuildTest, UserBackupThatCannotBeOpenedStays) {
    const fs::path userBackup = backupRoot / "CD" / "User25";
    fs::create_directories(userBackup);
    // This backup has the right folder and name but no readable content.
    std::ofstream(userBackup / "User25.dbd") << "broken";
    // A broken backup must not keep the dealer from working: the opening still succeeds, with an
    // empty descriptor table.
    ASSERT_EQ(gApp.OpenIndividualDatabase(1), 1);
    EXPECT_TRUE(fs::exists(userBackup / "User25.dbd"));
    EXPECT_EQ(Count(1, kDescriptor, 24), 0);
    EXPECT_FALSE(fs::exists(root / "TempUser25"));
}

// ---- a first opening killed between a carry-over's commit and the removal of its leftovers ----
//
// Each first opening is this program run again as a child on the parent's home folder; it stops
// once the carry-over that ZORTCO_REBUILD_KILL_AT names is committed, says so and waits there to
// be killed.

constexpr const char* kKillHomeVariable = "ZORTCO_REBUILD_KILL_HOME";
// Holds the mark at which the child stops, for example "carried 10016".
constexpr const char* kKillAtVariable = "ZORTCO_REBUILD_KILL_AT";
// Put before each line the child reports, so the parent can pick these lines out of the test
// runner's own output.
constexpr const char* kKillTag = "rebuild-session: ";

// The child's side of the kill test. It runs on the home folder named by the parent and is skipped
// in an ordinary run, where that variable is not set.
class RebuildKillSession : public RebuildTest {
protected:
    RebuildKillSession() { childsession::UseSharedHome(kKillHomeVariable, home.path()); }
    void SetUp() override {
        // The skip returns before the base SetUp, so nothing is prepared in an ordinary run.
        if (std::getenv(kKillHomeVariable) == nullptr) GTEST_SKIP() << "a child of RebuildAcrossAKill";
        RebuildTest::SetUp();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after SetUp has skipped, so the base part may run only
        // where the base SetUp did.
        if (std::getenv(kKillHomeVariable) != nullptr) RebuildTest::TearDown();
    }
};

TEST_F(RebuildKillSession, OpensTheDealersDatabaseUntilKilled) {
    // A std::string must not be built from a null pointer, hence the check before the variable is
    // used.
    const std::string stopAt = std::getenv(kKillAtVariable) != nullptr ? std::getenv(kKillAtVariable) : "";
    // The hook is called with a mark once a carry-over is committed. It holds its own copy of
    // stopAt, and any other mark passes through without stopping.
    CUtility::SetCarriedOverHookForTests([stopAt](const std::string& mark) {
        if (mark != stopAt) return;
        childsession::Say(kKillTag, "at " + mark);
        // Waiting inside the hook holds the process between the commit and the removal of the
        // leftovers, the very moment the parent wants to hit.
        childsession::WaitToBeKilled();
    });
    ASSERT_EQ(gApp.OpenIndividualDatabase(1), 1);
    // Reached only if no mark matched stopAt, as the process is otherwise killed inside the call
    // above. The hook is cleared so that it does not outlive the test.
    CUtility::SetCarriedOverHookForTests(nullptr);
    childsession::Say(kKillTag, "opened");
}

TEST_F(RebuildTest, ACarryOverKilledBeforeItsLeftoversWentIsNotTakenAgain) {
    LeaveClientBackup();
    const fs::path userBackup = LeaveUserBackup();
    // Killed once the clients are in, then once the dealer's records are (his clients' leftovers
    // are removed on the way).
    for (const char* point : {"carried 10016", "carried user 25"}) {
        SCOPED_TRACE(point);
        QProcess child;
        childsession::Start(child, {{kKillHomeVariable, home.path().string()}, {kKillAtVariable, point}},
                            "RebuildKillSession.OpensTheDealersDatabaseUntilKilled");
        ASSERT_TRUE(child.waitForStarted(60000));
        const std::string at = childsession::ReadUntil(child, kKillTag, "at ", 120000);
        // EXPECT lets the test go on after a mismatch, so the child is still killed and waited
        // for.
        EXPECT_EQ(at, point) << childsession::Transcript() << child.readAllStandardError().toStdString();
        child.kill();
        // The next opening works on the same home folder, so the killed process must be gone
        // first.
        ASSERT_TRUE(child.waitForFinished(60000));
        // A round that went wrong leaves an unknown state, and the results of the next one would
        // mean nothing.
        if (HasFailure()) return;
    }
    // The dealer's backup is still there, which shows that the kill came before its removal.
    EXPECT_TRUE(fs::exists(userBackup / "User25.dbd"));

    // The next opening takes nothing in twice and removes what is left of both backups.
    ASSERT_EQ(gApp.OpenIndividualDatabase(1), 1);
    // The clients were committed by the first child and two more openings followed; taking them
    // again would give 6 or 9.
    EXPECT_EQ(Count(-1, kClient, 76), 3);
    EXPECT_EQ(Count(1, kDescriptor, 24), 4);
    int32_t seq = 0;
    EXPECT_EQ(Count(1, kSeqNo, 4, &seq), 1);
    EXPECT_EQ(seq, 4711);
    EXPECT_FALSE(fs::exists(backupRoot / "ldbclientinfo.dat"));
    EXPECT_FALSE(fs::exists(userBackup));
}

}  // namespace
