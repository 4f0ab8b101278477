// The databases' life cycle: the trading-day decision at logon and what it empties, the user
// status record and its password, copies back from the backup folder, the bulk writers, the
// sequence records, temporary orders and the open-interest value.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

#include "session/config.h"
#include "core/applog.h"
#include "core/registry.h"
#include "core/utility.h"
#include "platform/registry.h"
#include "session/appregistry.h"
#include "tests/ldb/master_fixture.h"

namespace fs = std::filesystem;

namespace {

// Works on the temporary databases that MasterDbTest sets up and keeps the registry and the two
// session slots in a known state. The helpers go through AppDatabase rather than the m_db calls
// under test, so a check sees the stored rows and not just what a call returned.
class LifecycleTest : public MasterDbTest {
protected:
    // The registry is cleared before the base set-up runs, so values an earlier test wrote are
    // gone by then. User id 7 agrees with the User7 folder that some tests open directly. Both
    // sessions start inactive, so a logon counts as the first market's unless a test activates the
    // other slot.
    void SetUp() override {
        platform::ResetRegistryForTests();
        MasterDbTest::SetUp();
        gApp.m_MarketSession[1].m_nUserId = 7;
        gApp.m_MarketSession[0].m_bActive.Store(0);
        gApp.m_MarketSession[1].m_bActive.Store(0);
    }
    void TearDown() override {
        // The limits are set on the class, not on one object, so the small values that the lock
        // test sets would otherwise carry over into the tests after it.
        CRDMAppDatabase::SetLockWaitLimits(5000, 30000);
        MasterDbTest::TearDown();
        platform::ResetRegistryForTests();
    }

    // Walks the records of one type and counts the reads that return 0. Any other status ends the
    // walk, so the end of the data and a failed read look the same here. The reads are given no
    // buffer size: a counted record type must fit in 1024 bytes.
    int Count(int16_t index, int rectype) {
        DB_CONTEXT* ctx = m_db.GetDBContext(index);
        CRDMAppDatabase& app = m_db.AppDatabase();
        std::vector<char> buf(1024);
        int n = 0;
        for (int16_t f = app.ReadFirstRecord(rectype, ctx->number, buf.data(), ctx); f == 0;
             f = app.ReadNextRecord(ctx->number, buf.data(), ctx))
            ++n;
        return n;
    }
    // Returns the first record of the type by value. The status check is an EXPECT, so after a
    // failed read the test goes on, and the comparisons that follow may then fail as well.
    template <typename Rec>
    Rec First(int16_t index, int rectype) {
        DB_CONTEXT* ctx = m_db.GetDBContext(index);
        Rec rec{};
        EXPECT_EQ(0, m_db.AppDatabase().ReadFirstRecord(rectype, ctx->number, &rec, ctx));
        return rec;
    }
    // One zeroed record of each type, of the size the schema gives it.
    void AddBlank(int16_t index, int rectype) {
        // The two databases have separate schemas, and the descriptor found is used without a
        // check, so the type must belong to the schema of the index given.
        const DbSchema& schema = index == LDB_COMMON ? ldb::CommonSchema() : ldb::IndividualSchema();
        std::vector<char> rec(static_cast<size_t>(ldb::FindRecordDesc(schema, rectype)->size), 0);
        Add(index, rectype, rec.data());
    }
    // Reads the bytes unchanged. A file that cannot be opened gives an empty string, which lets
    // the lock test poll the log before anything is in it.
    static std::string ReadText(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// The day's rows and the user's settings of an individual database.
const int kDayTypes[] = {ldbrec::kMessage,    ldbrec::kInquiryPrice, ldbrec::kWatchInfo,   ldbrec::kOrder,
                         ldbrec::kTempOrder,  ldbrec::kSpreadOrder,  ldbrec::kExPL,        ldbrec::kGiveUp,
                         ldbrec::kOpenNetPos, ldbrec::kCmMarket,     ldbrec::kProOpenNetPos, ldbrec::kSuoql,
                         ldbrec::kSuoqlTime,  ldbrec::kIntSeq,       ldbrec::kAuctionOrder, ldbrec::kNetPos};
// The last type here, kAssetVolIntRate, outlives a new day only while the Batch1EndTime setting
// equals the new end time. The next two tests show both sides of that.
const int kSettingTypes[] = {ldbrec::kMessageFilter,  ldbrec::kPortfolio,       ldbrec::kShortDescriptor,
                             ldbrec::kWatchComposition, ldbrec::kOrderDefaults, ldbrec::kOrderEntryLimit,
                             ldbrec::kPriceLimit,     ldbrec::kAssetVolIntRate};

// Batch1EndTime compares the stored stamp with the new end time: 500 against 500 returns 0 and
// leaves the rows, 400 against 500 returns 1 and empties the day types.
TEST_F(LifecycleTest, SameDayKeepsEverythingAndANewDayEmptiesOnlyTheDaysRows) {
    struct Case {
        const char* name;
        int32_t stored;
        int expected;
    };
    for (const Case& c : {Case{"same day", 500, 0}, Case{"new day", 400, 1}}) {
        SCOPED_TRACE(c.name);
        // Both cases share one database, and the first leaves all its rows behind. Without this
        // the second would start with those rows still stored and the counts of 1 would not hold.
        ASSERT_EQ(LDB_OK, m_db.InitializeIdvDb(kMarket));
        for (int t : kDayTypes) AddBlank(kMarket, t);
        for (int t : kSettingTypes) AddBlank(kMarket, t);
        ldb_user_status_info status{};
        status.lStamp = c.stored;
        status.cStatus = 'N';
        Add(kMarket, ldbrec::kUserStatus, &status);
        // The volatility settings belong to this batch-1 end time.
        CAppRegistry().WriteUserValue("Batch1EndTime", "500", 1);
        // The flag is set in the registry and in memory before the call, so that False and 0
        // afterwards can only come from the new-day branch.
        CAppRegistry().WriteUserValue("SwitchOver Flag", "True", kMarket);
        gApp.m_bSwitchOver = 1;

        EXPECT_EQ(c.expected, m_db.Batch1EndTime(c.stored, 500, kMarket));

        for (int t : kSettingTypes) EXPECT_EQ(1, Count(kMarket, t)) << t;
        for (int t : kDayTypes) EXPECT_EQ(c.expected == 1 ? 0 : 1, Count(kMarket, t)) << t;
        // The status record is in neither list: a new day rewrites it in place instead of removing
        // it.
        EXPECT_EQ(1, Count(kMarket, ldbrec::kUserStatus));
        const auto after = First<ldb_user_status_info>(kMarket, ldbrec::kUserStatus);
        std::string flag;
        CAppRegistry().ReadUserValue("SwitchOver Flag", flag, kMarket);
        // With the stored stamp 400 the record must come out with status Y, the new stamp 500 and
        // the re-initialise word at 1, and both copies of the switch-over flag must be cleared. On
        // the same day the N, the 500 and the set flags stay.
        if (c.expected == 1) {
            EXPECT_EQ('Y', after.cStatus);
            EXPECT_EQ(500, after.lStamp);
            EXPECT_EQ(1, after.iReinitialise);
            EXPECT_EQ("False", flag);
            EXPECT_EQ(0, gApp.m_bSwitchOver.load());
        } else {
            EXPECT_EQ('N', after.cStatus);
            EXPECT_EQ(c.stored, after.lStamp);
            EXPECT_EQ("True", flag);
            EXPECT_EQ(1, gApp.m_bSwitchOver.load());
        }
    }
}

TEST_F(LifecycleTest, ANewBatchEndTimeInTheSettingsEmptiesTheVolatilitySettings) {
    AddBlank(kMarket, ldbrec::kAssetVolIntRate);
    AddBlank(kMarket, ldbrec::kPortfolio);
    // The setting holds 300 while the call passes 500, so the volatility rows go. In the test
    // above both were 500 and the same rows stayed. The portfolio row shows that the other
    // settings do not depend on this value.
    CAppRegistry().WriteUserValue("Batch1EndTime", "300", 1);
    EXPECT_EQ(1, m_db.Batch1EndTime(0, 500, kMarket));
    EXPECT_EQ(0, Count(kMarket, ldbrec::kAssetVolIntRate));
    EXPECT_EQ(1, Count(kMarket, ldbrec::kPortfolio));
}

TEST_F(LifecycleTest, TheFirstMarketToLogOnEmptiesTheCommonDayFilesAndASecondDoesNot) {
    const int dayTypes[] = {ldbrec::kMarketInfo, ldbrec::kYearHighLow, ldbrec::kOpenInterest, ldbrec::kIndex,
                            ldbrec::kIndexValue, ldbrec::kCcilMarket};
    for (int t : dayTypes) AddBlank(LDB_COMMON, t);
    AddSecurity(Security(1001, "FUTIDX", "NIVRA", 1001, -1, "XX"));
    // The order of the two passes matters: with the other market active the rows must survive, and
    // the second pass then empties those same rows. The other way round there would be nothing
    // left to keep.
    for (bool otherActive : {true, false}) {
        SCOPED_TRACE(otherActive ? "second market" : "first market");
        gApp.m_MarketSession[0].m_bActive.Store(otherActive ? 1 : 0);
        // The same day: only the common decision is taken.
        EXPECT_EQ(0, m_db.Batch1EndTime(500, 500, kMarket));
        for (int t : dayTypes) EXPECT_EQ(otherActive ? 1 : 0, Count(LDB_COMMON, t)) << t;
        // Securities are not day data, so the row stays whichever market logs on first.
        EXPECT_EQ(1, Count(LDB_COMMON, ldbrec::kSecurity));
    }
}

TEST_F(LifecycleTest, WithoutAStatusRecordTheFirstLogonIsANewDay) {
    ldb_user_status_info out{};
    // 77 is a marker: when no record exists the call must leave the caller's structure as it was.
    out.lStamp = 77;
    EXPECT_EQ(LDB_ABSENT, m_db.GetStatusRecordTime(&out, kMarket));
    EXPECT_EQ(77, out.lStamp);
    EXPECT_EQ(1, m_db.Batch1EndTime(0, 500, kMarket));
    // Nothing was stored before, so the record now found was made by Batch1EndTime itself, with
    // the end time 500 as its stamp.
    ASSERT_EQ(LDB_OK, m_db.GetStatusRecordTime(&out, kMarket));
    EXPECT_EQ(500, out.lStamp);
}

TEST_F(LifecycleTest, StatusRecordWritersCreateRewriteOrReportItsAbsence) {
    ldb_user_status_info given{};
    given.cStatus = 'N';
    given.lStamp = 42;
    // These three writers change an existing record only. Without one they return LDB_ABSENT and,
    // as the count of 0 shows, do not create it.
    EXPECT_EQ(LDB_ABSENT, m_db.UpdateUserStatus(given, kMarket));
    EXPECT_EQ(LDB_ABSENT, m_db.SetReinitialiseIndicator(0, kMarket));
    EXPECT_EQ(LDB_ABSENT, m_db.UpdateUserPassword("secret1", kMarket));
    EXPECT_EQ(0, Count(kMarket, ldbrec::kUserStatus));

    // A download completed on a database without a status record makes one with the stamp only.
    EXPECT_EQ(LDB_ABSENT, m_db.StoreLdbDownloadStatus(900, kMarket));
    // The record is there although the call returned LDB_ABSENT. For StoreLdbDownloadStatus that
    // value says there was no record before, not that the stamp was lost.
    auto rec = First<ldb_user_status_info>(kMarket, ldbrec::kUserStatus);
    EXPECT_EQ(900, rec.lStamp);
    EXPECT_EQ(0, rec.cStatus);
    EXPECT_EQ(0, rec.iReinitialise);

    // With a record in place the same writers return LDB_OK. The order counts for the checks
    // below: the word is set to 1 before the download clears it, and the stamp 42 in the given
    // status is overwritten by 901.
    EXPECT_EQ(LDB_OK, m_db.UpdateUserPassword("secret1", kMarket));
    EXPECT_EQ(LDB_OK, m_db.SetReinitialiseIndicator(1, kMarket));
    EXPECT_EQ(LDB_OK, m_db.UpdateUserStatus(given, kMarket));
    EXPECT_EQ(LDB_OK, m_db.StoreLdbDownloadStatus(901, kMarket));
    rec = First<ldb_user_status_info>(kMarket, ldbrec::kUserStatus);
    EXPECT_EQ('N', rec.cStatus);
    EXPECT_EQ(901, rec.lStamp);
    // A completed download clears the re-initialise word.
    EXPECT_EQ(0, rec.iReinitialise);
    EXPECT_EQ(1, Count(kMarket, ldbrec::kUserStatus));
    // The other writers keep the password.
    EXPECT_EQ(0, m_db.CheckUserPassword("secret1", kMarket));
}

TEST_F(LifecycleTest, ThePasswordIsKeptAsASaltedDigestThatChecksTheTypedText) {
    ldb_user_status_info status{};
    Add(kMarket, ldbrec::kUserStatus, &status);
    // The string starts non-empty to prove that reading a record without a password clears it.
    std::string shown = "x";
    EXPECT_EQ(LDB_OK, m_db.ReadUserPassword(shown, kMarket));
    EXPECT_EQ("", shown);
    // Having no stored password is a result of its own, LDB_ABSENT. CheckUserPassword returns 0
    // for a match and 1 for a mismatch, so a caller must tell three outcomes apart.
    EXPECT_EQ(LDB_ABSENT, m_db.CheckUserPassword("anything", kMarket));

    ASSERT_EQ(LDB_OK, m_db.UpdateUserPassword("Tr4de#01", kMarket));
    const auto rec = First<ldb_user_status_info>(kMarket, ldbrec::kUserStatus);
    // The whole record is searched as raw bytes, so the typed text would be found in whatever
    // field it ended up in. Searching for just its beginning also catches a cut-off copy.
    const std::string raw(reinterpret_cast<const char*>(&rec), sizeof rec);
    EXPECT_EQ(std::string::npos, raw.find("Tr4de"));
    // The search covers all files in the user's folder, because the engine may keep data beside
    // the main database file.
    for (const fs::directory_entry& e : fs::directory_iterator(m_root / "User7"))
        EXPECT_EQ(std::string::npos, ReadText(e.path()).find("Tr4de#01")) << e.path();
    ASSERT_EQ(LDB_OK, m_db.ReadUserPassword(shown, kMarket));
    EXPECT_EQ(32u, shown.size());
    EXPECT_EQ(std::string::npos, shown.find("Tr4de"));

    EXPECT_EQ(0, m_db.CheckUserPassword("Tr4de#01", kMarket));
    EXPECT_EQ(1, m_db.CheckUserPassword("Tr4de#02", kMarket));
    EXPECT_EQ(1, m_db.CheckUserPassword("", kMarket));
    // Only the first eight characters are a password, as the logon window takes them.
    EXPECT_EQ(0, m_db.CheckUserPassword("Tr4de#01xyz", kMarket));

    // The same password set again gets another salt, so equal passwords do not look equal.
    ASSERT_EQ(LDB_OK, m_db.UpdateUserPassword("Tr4de#01", kMarket));
    std::string again;
    ASSERT_EQ(LDB_OK, m_db.ReadUserPassword(again, kMarket));
    EXPECT_NE(shown, again);
    EXPECT_EQ(0, m_db.CheckUserPassword("Tr4de#01", kMarket));
}

TEST_F(LifecycleTest, AWriterOfTheStatusRecordWaitsForAReader) {
    ldb_user_status_info status{};
    Add(kMarket, ldbrec::kUserStatus, &status);
    // Small limits make the waiting writer report its long wait soon. The test depends on that log
    // line to know that the writer is blocked.
    CRDMAppDatabase::SetLockWaitLimits(10, 30);
    // The main thread holds the read lock from here until LDBRecFree, and the writer must not get
    // through in between.
    ASSERT_EQ(0, m_db.LDBRecLock(ldbrec::kUserStatus, "r", kMarket));
    std::atomic<bool> returned{false};
    std::atomic<int> result{-99};
    std::thread writer([&] {
        // The thread opens and closes the market's database itself. The result is stored before
        // the returned flag, so whoever sees the flag set also sees the final result.
        m_db.OpenDatabase(nullptr, nullptr, 0, "User7", "s", nullptr, nullptr, kMarket);
        result = m_db.StoreLdbDownloadStatus(1234, kMarket);
        returned = true;
        m_db.CloseDatabase(kMarket);
    });
    // The writer is blocked once it has reported its long wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waiting for the log line avoids a fixed sleep, which could end before the writer has even
    // started. The deadline of 20 seconds keeps the test from hanging if the line never comes.
    while (ReadText(ApplicationLogPath()).find("still waiting") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // This has to be checked before the lock is freed, since afterwards the writer may finish at
    // any moment.
    EXPECT_FALSE(returned.load());
    ASSERT_EQ(0, m_db.LDBRecFree(ldbrec::kUserStatus, kMarket));
    writer.join();
    EXPECT_EQ(LDB_OK, result.load());
    ldb_user_status_info out{};
    EXPECT_EQ(LDB_OK, m_db.GetStatusRecordTime(&out, kMarket));
    EXPECT_EQ(1234, out.lStamp);
}

TEST_F(LifecycleTest, EmptyingOneFileFollowsItsActionAndLock) {
    AddBlank(kMarket, ldbrec::kWatchComposition);
    // With 2 as the second argument the call returns -1 and the row stays. With 1, as in the next
    // call, the record type named last is emptied.
    EXPECT_EQ(-1, m_db.InitializeIdvFile(5, 2, kMarket, 1, -1));
    EXPECT_EQ(1, Count(kMarket, ldbrec::kWatchComposition));
    EXPECT_EQ(0, m_db.InitializeIdvFile(38, 1, kMarket, 0, ldbrec::kWatchComposition));
    EXPECT_EQ(0, Count(kMarket, ldbrec::kWatchComposition));
    // Both watch types hold a row here, so the checks show that InitializeWatchInfoFiles takes one
    // and leaves the other.
    AddBlank(kMarket, ldbrec::kWatchInfo);
    AddBlank(kMarket, ldbrec::kWatchComposition);
    EXPECT_EQ(LDB_OK, m_db.InitializeWatchInfoFiles(kMarket));
    EXPECT_EQ(0, Count(kMarket, ldbrec::kWatchInfo));
    EXPECT_EQ(1, Count(kMarket, ldbrec::kWatchComposition));
}

TEST_F(LifecycleTest, CommonCleanUpsEmptyTheirRecordsOnly) {
    struct Case {
        const char* name;
        std::function<int()> run;
        // The success value differs between the calls: InitializeIndexData returns 1, the other
        // five return 0.
        int ok;
        int emptied;
    };
    const Case cases[] = {
        {"index data", [&] { return m_db.InitializeIndexData(); }, 1, ldbrec::kBcastMap},
        {"report", [&] { return m_db.InitializeRptLDB(); }, 0, ldbrec::kSubSector},
        {"file 9", [&] { return m_db.InitializeCommonFile9(); }, 0, ldbrec::kOpenInterest},
        {"file 11", [&] { return m_db.InitializeCommonFile11(); }, 0, ldbrec::kIndex},
        {"file 13", [&] { return m_db.InitializeCommonFile13(); }, 0, ldbrec::kSpreadMarket},
        {"file 20", [&] { return m_db.InitializeCommonFile20(); }, 0, ldbrec::kCcilMarket},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddBlank(LDB_COMMON, c.emptied);
        // Securities from earlier passes are still stored, so the count gives a fresh token each
        // time: 2000 in the first pass, 2001 in the second.
        const int32_t token = 2000 + Count(LDB_COMMON, ldbrec::kSecurity);
        AddSecurity(Security(token, "FUTIDX", "NIVRA", token, -1, "XX"));
        const int securities = Count(LDB_COMMON, ldbrec::kSecurity);
        EXPECT_EQ(c.ok, c.run());
        EXPECT_EQ(0, Count(LDB_COMMON, c.emptied));
        EXPECT_EQ(securities, Count(LDB_COMMON, ldbrec::kSecurity));
    }
}

TEST_F(LifecycleTest, CommonReinitialisationLeavesOnlyTheMarkerAndARestoreSetsIt) {
    EXPECT_EQ(LDB_ABSENT, m_db.MarkCommonDBRestored());
    AddSecurity(Security(1001, "FUTIDX", "NIVRA", 100, -1, "XX"));
    // With 3 as the first argument the security stays. With 1 the data goes and a single flag
    // record with the value 1 is left.
    m_db.ReinitialiseCommonDB(3, kMarket);
    EXPECT_EQ(1, Count(LDB_COMMON, ldbrec::kSecurity));
    m_db.ReinitialiseCommonDB(1, kMarket);
    EXPECT_EQ(0, Count(LDB_COMMON, ldbrec::kSecurity));
    ASSERT_EQ(1, Count(LDB_COMMON, ldbrec::kCommonFlag));
    EXPECT_EQ(1, (First<ldb_common_flag_info>(LDB_COMMON, ldbrec::kCommonFlag).lFlag));
    DB_CONTEXT* ctx = m_db.GetDBContext(LDB_COMMON);
    ldb_common_flag_info zero{0};
    // The flag is already 1 after the re-initialisation, so it is put back to 0 to make the effect
    // of MarkCommonDBRestored visible. WriteRecord is given no record type: it rewrites the record
    // that this read has just made current.
    ASSERT_EQ(0, m_db.AppDatabase().ReadFirstRecord(ldbrec::kCommonFlag, ctx->number, &zero, ctx));
    zero.lFlag = 0;
    ASSERT_EQ(0, m_db.AppDatabase().WriteRecord(ctx->number, &zero, ctx));
    EXPECT_EQ(LDB_OK, m_db.MarkCommonDBRestored());
    EXPECT_EQ(1, (First<ldb_common_flag_info>(LDB_COMMON, ldbrec::kCommonFlag).lFlag));
}

// The copy-back is left out: nothing is written beside the database (where the engine never
// reads), and the backup's files stay for the rebuild at the next opening.
TEST_F(LifecycleTest, CopyBackLeavesTheBackupForTheRebuildAtOpening) {
    SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
    CRegistry(HKEY_CURRENT_USER, "SOFTWARE\\XQELT\\ZortCO-KWL\\Application Settings", "", TRUE);
    const fs::path backup = CUtility::ToLocalPath("A:\\BackUpCODB-KWL\\CD\\User7");
    const fs::path live = CUtility::ToLocalPath("C:\\RIZIDOZA-KWL\\CD\\User7");
    const fs::path commonBackup = CUtility::ToLocalPath("A:\\BackUpCODB-KWL");
    // The paths are checked before any folder is created, because an empty one would mean that the
    // drive path has no local counterpart.
    ASSERT_FALSE(backup.empty());
    ASSERT_FALSE(live.empty());
    fs::create_directories(backup);
    fs::create_directories(live);
    std::ofstream(backup / "ldbportf.dat") << "portfolios";
    std::ofstream(backup / "ldborddef.dat") << "defaults";
    std::ofstream(commonBackup / "ldbclientinfo.dat") << "clients";
    // The four calls return 1, as for a success, although nothing is copied. A caller cannot take
    // that value as proof that files are in the live folder.
    EXPECT_EQ(1, m_db.RestoreOldPortfFromFile(kMarket));
    EXPECT_EQ(1, m_db.RestoreOldOEDFromFile(kMarket));
    EXPECT_EQ(1, m_db.RestoreOldSDFromFile(kMarket));
    EXPECT_EQ(1, m_db.RestoreOldClientMasterFromFile(kMarket));
    EXPECT_TRUE(fs::is_empty(live));
    // The client file belongs to the common folder above the user's, so the check for an empty
    // live folder does not cover it.
    EXPECT_FALSE(fs::exists(CUtility::ToLocalPath("C:\\RIZIDOZA-KWL\\ldbclientinfo.dat")));
    EXPECT_EQ("portfolios", ReadText(backup / "ldbportf.dat"));
    EXPECT_EQ("defaults", ReadText(backup / "ldborddef.dat"));
    EXPECT_EQ("clients", ReadText(commonBackup / "ldbclientinfo.dat"));
}

TEST_F(LifecycleTest, BulkWritersStoreAllOrNothing) {
    ldb_client_info a{};
    Set(a.cAccountNumber, "A1");
    Set(a.cMemberId, "M1");
    ldb_client_info b = a;
    Set(b.cAccountNumber, "B1");
    EXPECT_EQ(0, m_db.RestoreClients({a, b}));
    EXPECT_EQ(2, Count(LDB_COMMON, ldbrec::kClient));
    // A second A1 of M1 breaks the unique key: nothing of the batch is stored.
    ldb_client_info c = a;
    Set(c.cAccountNumber, "C1");
    // The new client C1 comes before the duplicate on purpose. It would be stored first, so a
    // count that stays at 2 proves that it was taken back when A1 failed.
    EXPECT_NE(0, m_db.RestoreClients({c, a}));
    EXPECT_EQ(2, Count(LDB_COMMON, ldbrec::kClient));
    // An empty batch is a success, not an error.
    EXPECT_EQ(0, m_db.RestoreClients({}));

    ldb_debarredcli_info d{};
    Set(d.cAccountNumber, "A1");
    Set(d.cSymbol, "AQZ");
    EXPECT_EQ(0, m_db.RestoreDebClients({d}));
    EXPECT_EQ(1, Count(LDB_COMMON, ldbrec::kDebarredClient));

    ldb_orderdefaults_info od{};
    // Filling the structure with x shows what the writer changes: the first text and the padding
    // are stored as given, while the 25 bytes of cText2 come back as zeros.
    std::memset(&od, 'x', sizeof od);
    EXPECT_EQ(0, m_db.RestoreOrderDefaults(od, kMarket));
    const auto stored = First<ldb_orderdefaults_info>(kMarket, ldbrec::kOrderDefaults);
    EXPECT_EQ(std::string(10, 'x'), std::string(stored.cText1, 10));
    EXPECT_EQ(std::string(25, '\0'), std::string(stored.cText2, 25));
    EXPECT_EQ('x', stored.cPadding);

    ldb_shortdescriptor_info sd{};
    sd.lToken = 5;
    // Two identical descriptors are both stored. Unlike clients, they have no unique key that
    // would reject the second.
    EXPECT_EQ(0, m_db.RestoreShortDescriptors({sd, sd}, kMarket));
    EXPECT_EQ(2, Count(kMarket, ldbrec::kShortDescriptor));
}

TEST_F(LifecycleTest, SequenceRecordsKeepOneRecordWithTheLastValues) {
    EXPECT_EQ(LDB_OK, m_db.SetIntSeq(1, 2, kMarket));
    EXPECT_EQ(LDB_OK, m_db.SetIntSeq(3, 4, kMarket));
    EXPECT_EQ(1, Count(kMarket, ldbrec::kIntSeq));
    auto seq = First<ldb_intseq_info>(kMarket, ldbrec::kIntSeq);
    EXPECT_EQ(3, seq.lFirst);
    EXPECT_EQ(4, seq.lSecond);
    EXPECT_EQ(LDB_OK, m_db.SetIntSeq(5, 6, kMarket, 1));
    // Here the caller holds the transaction and the write lock and passes 0 as the last argument.
    // The calls above, made without either, leave it out or pass 1.
    ASSERT_EQ(0, m_db.BeginTransaction(kMarket));
    ASSERT_EQ(0, m_db.LDBRecLock(ldbrec::kIntSeq, "w", kMarket));
    EXPECT_EQ(LDB_OK, m_db.SetIntSeq(7, 8, kMarket, 0));
    ASSERT_EQ(0, m_db.EndTransaction(kMarket));
    EXPECT_EQ(1, Count(kMarket, ldbrec::kIntSeq));
    seq = First<ldb_intseq_info>(kMarket, ldbrec::kIntSeq);
    EXPECT_EQ(7, seq.lFirst);

    int32_t number = 99;
    // LDB_ABSENT leaves the caller's number at 99, so the return value has to be checked before
    // the number is used.
    EXPECT_EQ(LDB_ABSENT, m_db.GetUniqueSeqNo(&number, kMarket));
    EXPECT_EQ(99, number);
    // Storing 10 and then 11 leaves one record holding 11: the second call replaces the first
    // value.
    EXPECT_EQ(0, m_db.StoreUniqueSeqNo(10, kMarket));
    EXPECT_EQ(0, m_db.StoreUniqueSeqNo(11, kMarket));
    EXPECT_EQ(1, Count(kMarket, ldbrec::kUniqueSeq));
    EXPECT_EQ(LDB_OK, m_db.GetUniqueSeqNo(&number, kMarket));
    EXPECT_EQ(11, number);
    ASSERT_EQ(LDB_OK, m_db.InitializeIdvFile(104, 1, kMarket, 1, -1));
    const ldb_uniqueseq_info restored{40};
    EXPECT_EQ(0, m_db.RestoreUniqueSeqNo(&restored, kMarket));
    EXPECT_EQ(LDB_OK, m_db.GetUniqueSeqNo(&number, kMarket));
    EXPECT_EQ(40, number);
}

// A request number that cannot be read is not "none stored": the numbers would restart low.
TEST_F(LifecycleTest, AStoredRequestNumberThatCannotBeReadIsAFailureNotNone) {
    ASSERT_EQ(0, m_db.StoreUniqueSeqNo(5000, kMarket));
    // The file loses the record type's table, as a damaged file would.
    sqlite3* conn = nullptr;
    // A second connection changes the file behind the back of the open database. The busy timeout
    // lets it wait if the other connection holds a lock at that moment.
    ASSERT_EQ(sqlite3_open((m_root / "User7" / "User7.dbd").c_str(), &conn), SQLITE_OK);
    sqlite3_busy_timeout(conn, 10000);
    const std::string table = "r" + std::to_string(ldbrec::kUniqueSeq);
    EXPECT_EQ(sqlite3_exec(conn, ("ALTER TABLE " + table + " RENAME TO lost").c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(conn);
    sqlite3_close(conn);

    int32_t number = 99;
    // The result must differ from LDB_ABSENT, and the 99 must stay, so that a caller does not take
    // the failure for an empty database and start numbering again.
    EXPECT_EQ(LDB_READFAIL, m_db.GetUniqueSeqNo(&number, kMarket));
    EXPECT_EQ(99, number);
}

TEST_F(LifecycleTest, TemporaryOrdersHoldOneWholeCopyOfTheOrderRows) {
    // Without order rows both calls still succeed and leave no temporary rows.
    EXPECT_EQ(LDB_OK, m_db.InitializeTmpOrdInfo(kMarket));
    EXPECT_EQ(LDB_OK, m_db.UpdateTmpOrdInfo(kMarket));
    EXPECT_EQ(0, Count(kMarket, ldbrec::kTempOrder));
    for (int i = 0; i < 3; ++i) {
        ldb_order_info row{};
        // Each row gets its own fill byte, 0x20, 0x21 and 0x22, so a field left out or taken from
        // another row shows up in the byte comparison below. The order numbers are 100, 101 and
        // 102.
        std::memset(&row, 0x20 + i, sizeof row);
        row.dOrderNumber = 100.0 + i;
        Add(kMarket, ldbrec::kOrder, &row);
    }
    // A second snapshot replaces the first.
    EXPECT_EQ(LDB_OK, m_db.UpdateTmpOrdInfo(kMarket));
    EXPECT_EQ(LDB_OK, m_db.InitializeTmpOrdInfo(kMarket));
    EXPECT_EQ(LDB_OK, m_db.UpdateTmpOrdInfo(kMarket));
    // Two snapshots of three orders must leave three rows, not six.
    ASSERT_EQ(3, Count(kMarket, ldbrec::kTempOrder));
    DB_CONTEXT* ctx = m_db.GetDBContext(kMarket);
    CRDMAppDatabase& app = m_db.AppDatabase();
    ldb_order_info copy{};
    int i = 0;
    for (int16_t f = app.ReadFirstRecord(ldbrec::kTempOrder, ctx->number, &copy, ctx); f == 0;
         f = app.ReadNextRecord(ctx->number, &copy, ctx), ++i) {
        // The expected row is rebuilt from its position, so the copies must also come back in the
        // order in which the orders were added.
        ldb_order_info expected{};
        std::memset(&expected, 0x20 + i, sizeof expected);
        expected.dOrderNumber = 100.0 + i;
        EXPECT_EQ(0, std::memcmp(&expected, &copy, sizeof copy)) << i;
    }
}

TEST_F(LifecycleTest, OpenInterestValueMakesARecordOrChangesOnlyItsValue) {
    ldb_openinterest_info source{};
    source.lToken = 1;
    source.lValue8 = 250;
    source.lOpenInterest = 9;
    source.lRest[0] = 5;
    int16_t status = 77;
    // The source carries token 1, but the record is made for 1001: the key comes from the first
    // argument. The -1 checked below shows that lRest is not copied from the source, which has 5
    // there.
    EXPECT_EQ(0, m_db.UpdateOpenInterestValue(1001, &source, &status));
    EXPECT_EQ(0, status);
    auto rec = First<ldb_openinterest_info>(LDB_COMMON, ldbrec::kOpenInterest);
    EXPECT_EQ(1001, rec.lToken);
    EXPECT_EQ(250, rec.lValue8);
    EXPECT_EQ(9, rec.lOpenInterest);
    EXPECT_EQ(-1, rec.lRest[0]);
    // Both values change in the source, but the existing record takes just one: lValue8 goes from
    // 250 to 300, while lOpenInterest stays 9 although the source now says 1.
    source.lValue8 = 300;
    source.lOpenInterest = 1;
    EXPECT_EQ(0, m_db.UpdateOpenInterestValue(1001, &source, &status));
    rec = First<ldb_openinterest_info>(LDB_COMMON, ldbrec::kOpenInterest);
    EXPECT_EQ(300, rec.lValue8);
    EXPECT_EQ(9, rec.lOpenInterest);
    EXPECT_EQ(1, Count(LDB_COMMON, ldbrec::kOpenInterest));
}

}  // namespace
