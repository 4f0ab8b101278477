// Loading the exchange's master files written by the test host for a generated market: the log
// lines, the merge by time of the last change, the refused files and lines, the parsers' slots,
// and the distribution of the exchange's portfolios to the user databases of the machine.
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <fstream>
#include <set>
#include <sstream>

#include "session/config.h"
#include "core/utility.h"
#include "ldb/masterlines.h"
#include "ldb/uploadldb.h"
#include "tests/common/mutations.h"
#include "tests/ldb/master_fixture.h"
#include "testhost/masterfiles.h"

namespace fs = std::filesystem;

namespace {

// Base fixture for the upload tests. It keeps the market in three forms: m_spec holds what was
// asked for, m_market the generated values that serve as expected results, and m_drive the folder
// with the files the upload reads. A test usually overwrites one file, runs a CUploadLDB on m_db,
// and then compares the return code, the log text, the message boxes and the stored records.
class UploadTest : public MasterDbTest {
protected:
    // m_spec is read here to generate the market and write the files. A derived fixture that wants
    // another market must therefore set m_spec in its constructor; a change made in a test body
    // comes after the files are written.
    void SetUp() override {
        MasterDbTest::SetUp();
        SetConfigField(gApp.m_Config[0].m_Record, *FindConfigField("LogDrive"), "C");
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
        gApp.m_nMarket = 1;
        // The box records live outside the fixture, so they are emptied here; otherwise Boxes()
        // could return texts raised before this test.
        platform::ClearMessageBoxRecords();
        m_drive = CUtility::ToLocalPath("C:\\");
        // An empty path would turn m_drive / name into a path relative to the working directory. A
        // fatal failure in SetUp also keeps the test body from running.
        ASSERT_FALSE(m_drive.empty());
        m_market = testhost::GenerateMarket(m_spec);
        ASSERT_TRUE(testhost::WriteMasterFiles(m_drive, m_market, m_spec));
    }

    // Loads the four logon files (and the security file) with a fresh upload object; the log.
    std::string LoadAll(int expected = 1) {
        {
            // The inner scope destroys the upload object before LogText() opens the log, so the
            // text compared is what the file holds once the destructor has run.
            CUploadLDB upload(1, &m_db);
            // The order of these calls is the order of the blocks in the log, which
            // SampleFilesLoadWithTheirLogLines compares as one text. The same expected code
            // applies to all five files.
            EXPECT_EQ(expected, upload.UploadParticipantFile(1));
            EXPECT_EQ(expected, upload.UploadContractFile());
            EXPECT_EQ(expected, upload.UploadSpreadContractFile());
            EXPECT_EQ(expected, upload.UploadCrossCurrencyContractFile());
            EXPECT_EQ(expected, upload.UploadSecurityFile());
        }
        return LogText();
    }
    // Reads the log in binary, so line ends are compared byte for byte. A log that cannot be
    // opened reads as an empty string. Tests that load more than once count on the text covering
    // just the latest upload object's run.
    std::string LogText() const {
        std::ifstream in(m_drive / "ZCDldbUpdate.out", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces the whole file. Binary mode keeps "\r\n" and missing line ends exactly as the test
    // wrote them, and the stream is closed on return, before an upload opens the file.
    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream out(m_drive / name, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Returns the box texts in the order they were raised, so comparing with a vector checks both
    // their number and their sequence.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& r : platform::MessageBoxRecords()) out.push_back(r.text);
        return out;
    }

    // Every record of a common type, as bytes, in stored order.
    template <typename Rec>
    std::vector<std::string> All(int rectype) {
        std::vector<std::string> out;
        DB_CONTEXT* ctx = m_db.GetDBContext(LDB_COMMON);
        Rec r{};
        // The walk stops at the first non-zero result, so an empty table gives an empty vector.
        // Whole records are copied as bytes, which makes two results equal only when every field,
        // unused tail and padding byte agrees.
        for (int16_t f = m_db.AppDatabase().ReadFirstRecord(rectype, ctx->number, &r, ctx); f == 0;
             f = m_db.AppDatabase().ReadNextRecord(ctx->number, &r, ctx))
            out.emplace_back(reinterpret_cast<const char*>(&r), sizeof r);
        return out;
    }
    // One list per record type, so a change in one table shows up in the comparison. Each list
    // starts again with ReadFirstRecord and does not depend on where the previous scan ended.
    std::vector<std::vector<std::string>> Snapshot() {
        return {All<ldb_security_info>(ldbrec::kSecurity), All<ldb_participant_info>(ldbrec::kParticipant),
                All<ldb_asset_info>(ldbrec::kAsset), All<ldb_spdcontract_info>(ldbrec::kSpreadContract),
                All<ldb_crosscurrency_info>(ldbrec::kCrossCurrency)};
    }

    // A token that is not in the market gives the first contract instead of an error, so callers
    // should pass tokens taken from m_market, such as the legs of a generated spread.
    const testhost::ContractLine& Contract(int32_t token) const {
        for (const auto& c : m_market.contracts)
            if (c.token == token) return c;
        return m_market.contracts.front();
    }

    testhost::MarketSpec m_spec;
    testhost::GeneratedMarket m_market;
    fs::path m_drive;
};

const std::string kStars = "*************************************************************\n";

TEST_F(UploadTest, SampleFilesLoadWithTheirLogLines) {
    const std::string log = LoadAll();
    const std::string date = CUtility::GetSystemDateText();

    // Each file is framed by its start and completion lines, in the order loaded.
    std::string expected = "\n CD Participant Updation Started at on " + date + "\n" + kStars;
    // Participant lines carry just the identifier, while contract and security lines carry symbol
    // and series.
    for (const auto& id : m_market.participants) expected += id + " Added to LDB.\n";
    expected += "\n" + kStars + "UPDATION OF CD PARTICIPANT FILE COMPLETED SUCCESSFULLY. " + date + "\n" + kStars;
    expected += "\nContract Updation Started at on " + date + "\n" + kStars;
    // Tokens below 1001 are the underlyings. They are logged, and stored, under series "GS"
    // whatever series their line carries; the other contracts keep the series from the file.
    for (const auto& c : m_market.contracts)
        expected += c.symbol + " " + (c.token < 1001 ? "GS" : c.series) + " Added to LDB.\n";
    // The contract, spread and cross-currency blocks close with "Program Over"; the participant
    // and security blocks end at the stars.
    expected += "\n" + kStars + "UPDATION OF CONTRACT FILE COMPLETED SUCCESSFULLY. " + date + "\n" + kStars +
                "Program Over\n";
    // Spread and cross-currency records get no line of their own: the opening stars are followed
    // directly by the completion text, although records are stored.
    expected += "\nSpread Contract Updation Started at on " + date + "\n" + kStars + "\n" + kStars +
                "UPDATION OF SPREAD CONTRACT FILE COMPLETED SUCCESSFULLY. " + date + "\n" + kStars + "Program Over\n";
    expected += "\nCross Currency Contract Updation Started at on " + date + "\n" + kStars + "\n" + kStars +
                "UPDATION OF CROSS CURRENCY CONTRACT FILE COMPLETED SUCCESSFULLY. " + date + "\n" + kStars +
                "Program Over\n";
    expected += "\nSecurity Updation Started at on " + date + "\n" + kStars;
    for (int32_t t : m_market.securities) expected += "EQUITY" + std::to_string(t) + " EQ Added to LDB.\n";
    expected += "\n" + kStars + "UPDATION OF SECURITY FILE COMPLETED SUCCESSFULLY. " + date + "\n" + kStars;
    // Comparing the whole text also proves the order of the blocks and that nothing else was
    // logged.
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(Boxes().empty());

    // What was stored: an option contract field by field, an underlying as asset and "GS".
    const testhost::ContractLine& opt = m_market.contracts[m_spec.assets + 1];
    // The contract list opens with the m_spec.assets underlyings, followed by the first future, so
    // index m_spec.assets + 1 is an option of type OPTIDX.
    ldb_security_info s{};
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(opt.token, &s));
    EXPECT_STREQ(s.cInstrumentName, "OPTIDX");
    EXPECT_STREQ(s.cSymbol, opt.symbol.c_str());
    EXPECT_EQ(s.lExpiryDate, opt.expiry);
    EXPECT_EQ(s.lStrikePrice, opt.strike);
    EXPECT_STREQ(s.cOptionType, opt.optionType.c_str());
    EXPECT_EQ(s.lRegularLot, 50);
    EXPECT_EQ(s.lTickSize, 5);
    // The contract file's multiplier, the same as the logon download's (its asset's).
    EXPECT_EQ(s.lPriceMultiplier, 100);
    EXPECT_EQ(s.lMasterFileNumberJ, 100);
    EXPECT_EQ(s.iPricePrecision, 2);
    EXPECT_EQ(s.lLastUpdateTime, m_spec.changeTime);
    EXPECT_EQ(s.iRecordKind, 15);
    EXPECT_DOUBLE_EQ(s.dMasterFileDecimalD, 100000000.0);
    EXPECT_EQ(s.lMasterFileNumberE, 2500);
    EXPECT_STREQ(s.cSpecification, "STANDARDCONTRACT");
    EXPECT_EQ(s.MarketTypes[0].cEligibility, '1');
    EXPECT_EQ(s.MarketTypes[0].iStatus, 2);
    EXPECT_EQ(s.MarketTypes[3].iStatus, 2);
    EXPECT_EQ(s.cYesNoFlags[2], 'N');
    EXPECT_EQ(s.cMasterFileChar, '\0');  // field 63 is never kept
    EXPECT_STREQ(s.cMasterFileTextC, opt.symbol.c_str());
    // Token 1 is an underlying. Its single line in the contract file yields two records, a
    // security with series "GS" and an asset with the same token, and both are read back here.
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(1, &s));
    EXPECT_STREQ(s.cSeries, "GS");
    ldb_asset_info asset{};
    ASSERT_EQ(LDB_OK, m_db.GetAssetInfoFromDB(1, &asset));
    EXPECT_STREQ(asset.cAssetName, "ALPHA");
    EXPECT_EQ(asset.lLastUpdateTime, m_spec.changeTime);

    // Spreads by their pair, cross-currency contracts by their tokens, participants.
    ldb_spdcontract_info spread{};
    const auto [leg1, leg2] = m_market.spreads.front();
    ASSERT_EQ(LDB_OK, m_db.GetSpdContractInfo(leg1, leg2, &spread));
    EXPECT_STREQ(spread.cMonthsText,
                 CUtility::GetSpreadMonthsText(Contract(leg1).expiry, Contract(leg2).expiry).c_str());
    EXPECT_EQ(spread.lLeg1Values[0], 50);
    // The key is the pair in its order: the same two tokens swapped find nothing.
    EXPECT_EQ(-1, m_db.GetSpdContractInfo(leg2, leg1, &spread));
    ldb_crosscurrency_info cross{};
    ASSERT_EQ(LDB_OK, m_db.GetCrossCurrencyContractInfo(m_market.crossCurrency[0].first,
                                                        m_market.crossCurrency[0].second, &cross));
    EXPECT_STREQ(cross.cDescription, "ALPHABETA");
    ldb_participant_info p{};
    EXPECT_EQ(LDB_OK, m_db.GetParticpantInfo(1, "PART100", &p));
    EXPECT_EQ(p.cParticipantStatus, 'A');
    // Participants are stored under the market number given to UploadParticipantFile, here 1, so
    // the same identifier under market 0 is not found.
    EXPECT_EQ(-1, m_db.GetParticpantInfo(0, "PART100", &p));
    EXPECT_EQ(m_spec.changeTime, m_db.GetLastParticipantUpdateTime(1));
}

TEST_F(UploadTest, ASecondLoadOfTheSameFilesChangesNothing) {
    LoadAll();
    // Spread and cross-currency tables are emptied and written again by the second load, so
    // equality there means the rewrite gives the same bytes in the same order. Contracts and
    // participants stay equal because their lines are passed over.
    const auto before = Snapshot();
    const std::string log = LoadAll();
    EXPECT_EQ(Snapshot(), before);
    // Contracts and participants merge by the time of the last change: no line is newer.
    EXPECT_EQ(log.find("Added to LDB"), std::string::npos);
    EXPECT_EQ(log.find("Updated in LDB"), std::string::npos);
}

TEST_F(UploadTest, NewerLinesUpdateDeletedLinesGoAndOlderLinesChangeNothing) {
    LoadAll();
    // A copy is edited, so m_market keeps the values that were loaded first.
    auto lines = m_market.contracts;
    testhost::ContractLine& newer = lines[m_spec.assets];  // first future
    // Ten past the stored change time makes this line newer, so its lot of 75 replaces the stored
    // 50.
    newer.changeTime += 10;
    newer.regularLot = 75;
    testhost::ContractLine& gone = lines[m_spec.assets + 1];
    // The change time is left equal to the stored one: a delete flag takes effect without a newer
    // time.
    gone.deleteFlag = 'Y';
    testhost::ContractLine& older = lines[m_spec.assets + 2];
    // Ten before the stored time makes the line stale. The lot of 99 is a marker: if the line were
    // applied, the later check for 50 would fail.
    older.changeTime -= 10;
    older.regularLot = 99;
    // Copied after newer was changed, so it has a newer time as well. With token 9999 it asks to
    // delete a contract that is not stored, which must neither add it nor make the file fail.
    testhost::ContractLine absent = newer;
    absent.token = 9999;
    absent.deleteFlag = 'Y';
    std::string text = "ZORTCO\r\n";
    for (const auto& c : {newer, gone, older, absent}) text += testhost::FormatContractLine(c) + "\r\n";
    WriteFile("co_contract.txt", text);
    {
        CUploadLDB upload(1, &m_db);
        EXPECT_EQ(1, upload.UploadContractFile());
    }
    const std::string log = LogText();
    EXPECT_NE(log.find(newer.symbol + " XX Updated in LDB.\n"), std::string::npos) << log;
    EXPECT_NE(log.find(gone.symbol + " XX Deleted from LDB.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Added"), std::string::npos) << log;
    ldb_security_info s{};
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(newer.token, &s));
    EXPECT_EQ(s.lRegularLot, 75);
    // The deleted contract answers LDB_ABSENT at once, although it was stored by the first load.
    EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(gone.token, &s));
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(older.token, &s));
    EXPECT_EQ(s.lRegularLot, 50);
    EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(9999, &s));
}

// The upload asks for each contract before it adds it, and a window may have asked before the
// upload ran: neither answer "absent" outlives the write, so each contract is found right after.
TEST_F(UploadTest, AContractAskedForBeforeTheUploadIsFoundRightAfterIt) {
    const testhost::ContractLine& future = m_market.contracts[m_spec.assets];
    ldb_security_info s{};
    // Both lookups are asked before the load, because they report a missing contract differently:
    // LDB_ABSENT from one, -1 from the other.
    ASSERT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(future.token, &s));
    ASSERT_EQ(-1, m_db.GetContractInfo(future.token, &s));
    {
        CUploadLDB upload(1, &m_db);
        ASSERT_EQ(1, upload.UploadContractFile());
    }
    for (const testhost::ContractLine& c : m_market.contracts) {
        // Underlyings, with tokens below 1001, are left out, so the loop covers futures and
        // options.
        if (c.token < 1001) continue;
        ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(c.token, &s)) << c.token;
        EXPECT_EQ(c.symbol, std::string(s.cSymbol)) << c.token;
    }
}

// A refused file leaves the database as it was and says why, in the log and in a box.
TEST_F(UploadTest, BadHeaderEmptyAndMissingFilesAbortTheFileAndLoadNothing) {
    const std::string date = CUtility::GetSystemDateText();
    const std::string path = "C:\\co_contract.txt";
    // The content tells three refusals apart: a wrong header, an empty string for a file of zero
    // bytes, and nullopt for no file. The wrong header ends in the digit 0 where the accepted one
    // has the letter O, and a valid record follows it, so the header alone causes the refusal.
    struct Case {
        const char* what;
        std::optional<std::string> content;  // nullopt: no file
        std::string log;
        std::string box;
    } cases[] = {
        {"bad header", "ZORTC0\r\n" + testhost::FormatContractLine(m_market.contracts[3]) + "\r\n",
         "\n" + path + " file is not for ZORTCO \nProgram Aborted " + date, "Invalid or corrupt contract.txt File"},
        {"empty", std::string(), "\n Invalid or corrupt contract.txt File " + path,
         "Invalid or corrupt contract.txt File"},
        {"missing", std::nullopt, "\nCould not open contract.txt file \n" + path + "Program Aborted" + date,
         "Unable to Open contract.txt File"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the single box expected below belongs to this case.
        platform::ClearMessageBoxRecords();
        if (c.content)
            WriteFile("co_contract.txt", *c.content);
        else
            fs::remove(m_drive / "co_contract.txt");
        {
            CUploadLDB upload(1, &m_db);
            EXPECT_EQ(0, upload.UploadContractFile()) << c.what;
        }
        // The refusal is the entire log, so a file refused this early does not even get its
        // "Updation Started" line.
        EXPECT_EQ(LogText(), c.log) << c.what;
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.what;
        // No case has loaded a contract so far, so "as it was" means an empty table after each
        // refusal.
        EXPECT_TRUE(All<ldb_security_info>(ldbrec::kSecurity).empty()) << c.what;
    }
    // The participant file's refusal names the path in its box.
    WriteFile("co_participant.txt", "HEADER\r\nP1|N|A| |5\r\n");
    platform::ClearMessageBoxRecords();
    {
        CUploadLDB upload(1, &m_db);
        EXPECT_EQ(0, upload.UploadParticipantFile(1));
    }
    EXPECT_EQ(LogText(), "\nC:\\co_participant.txt file is not for ZORTCO\nProgram Aborted " + date);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Invalid or corrupt CO participant File C:\\co_participant.txt"});
}

// The file holds a good line, a line without its delete flag and another good line. The first
// stays stored, as the upload does not undo earlier lines, and the third is not reached.
TEST_F(UploadTest, ABadDeleteFlagStopsTheFileAndKeepsWhatWasWritten) {
    const std::string good = testhost::FormatContractLine(m_market.contracts[2]);
    std::string cut = testhost::FormatContractLine(m_market.contracts[3]);
    cut.pop_back();  // ends right after its 68th separator
    testhost::ContractLine after = m_market.contracts[4];
    WriteFile("co_contract.txt",
              "ZORTCO\r\n" + good + "\r\n" + cut + "\r\n" + testhost::FormatContractLine(after) + "\r\n");
    {
        CUploadLDB upload(1, &m_db);
        EXPECT_EQ(0, upload.UploadContractFile());
    }
    const std::string log = LogText();
    // The message begins with the token of the offending line, which tells which record stopped
    // the file.
    EXPECT_NE(log.find(std::to_string(m_market.contracts[3].token) +
                       "\n Invalid character in Delete flag field. Program Aborted\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("COMPLETED"), std::string::npos);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Invalid Character in Delete flag in Security file "});
    ldb_security_info s{};
    EXPECT_EQ(LDB_OK, m_db.GetSecurityByToken(m_market.contracts[2].token, &s));
    EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(after.token, &s));
}

// A store that fails is a failure: two tokens for one contract stop the file at the second.
TEST_F(UploadTest, AFailedStoreStopsTheFileAtThatLine) {
    const testhost::ContractLine first = m_market.contracts[m_spec.assets + 1];
    // The twin differs from first in its token alone. The store refuses it because the same
    // contract is already held under another token, so the failure comes from the database and not
    // from parsing.
    testhost::ContractLine twin = first;
    twin.token = 9001;
    const testhost::ContractLine after = m_market.contracts[m_spec.assets + 2];
    WriteFile("co_contract.txt", "ZORTCO\r\n" + testhost::FormatContractLine(first) + "\r\n" +
                                     testhost::FormatContractLine(twin) + "\r\n" +
                                     testhost::FormatContractLine(after) + "\r\n");
    {
        CUploadLDB upload(1, &m_db);
        EXPECT_EQ(0, upload.UploadContractFile());
    }
    const std::string log = LogText();
    // The twin shares its symbol with first, so this text fits the line that failed.
    EXPECT_NE(log.find("Last Record Read was " + first.symbol), std::string::npos) << log;
    EXPECT_NE(log.find("Error in Updating the  Database of Contract.Program Aborted."), std::string::npos) << log;
    EXPECT_EQ(log.find("COMPLETED"), std::string::npos) << log;
    // Two boxes in this order: one for the failed add, then one for the file being given up.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Error in Adding Record in  Database", "Error in Updating the Database"}));
    ldb_security_info s{};
    EXPECT_EQ(LDB_OK, m_db.GetSecurityByToken(first.token, &s));
    EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(twin.token, &s));
    EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(after.token, &s));
}

// A market of several hundred contract lines.
class LongUploadTest : public UploadTest {
protected:
    // The sizes are set in the constructor because SetUp, which runs afterwards, generates the
    // market from them.
    LongUploadTest() {
        m_spec.assets = 4;
        m_spec.expiries = 10;
        m_spec.strikes = 4;
    }
};

// A line that stops the file far into it (a store that fails, a refused line) leaves every line
// before it stored and logged in order, however many were read before, and nothing after it.
TEST_F(LongUploadTest, AStopFarIntoTheFileKeepsEveryLineBeforeIt) {
    const std::vector<testhost::ContractLine>& contracts = m_market.contracts;
    // With more than 340 lines and the stop at index 300, at least 40 valid lines follow the bad
    // one, enough to show that reading on would store something.
    ASSERT_GT(contracts.size(), 340u);
    const size_t stop = 300;
    // The line at the stop must be a future or an option and not an underlying.
    ASSERT_GE(contracts[stop].token, 1001);
    // This is the contract at index 260, stored 40 lines before the stop. Under the new token
    // 99001 it collides with that record, so the store fails while the line itself is well formed.
    testhost::ContractLine twin = contracts[stop - 40];  // an earlier line's contract again
    twin.token = 99001;
    std::string cut = testhost::FormatContractLine(contracts[stop]);
    cut.pop_back();  // no delete flag
    const struct Case {
        const char* what;
        std::string line;
        std::vector<std::string> boxes;
        // What follows the 300 "Added" lines in the log; together they must make up the whole
        // text.
        std::string logTail;
    } cases[] = {
        {"a failed store", testhost::FormatContractLine(twin),
         {"Error in Adding Record in  Database", "Error in Updating the Database"},
         "\nError in Adding Record. Program Aborted.\n \nLast Record Read was " + twin.symbol + " " + twin.series +
             "Error in Updating the  Database of Contract.Program Aborted."},
        {"a refused line", cut,
         {"Invalid Character in Delete flag in Security file "},
         std::to_string(contracts[stop].token) + "\n Invalid character in Delete flag field. Program Aborted\n"},
    };
    const std::string date = CUtility::GetSystemDateText();
    for (const Case& c : cases) {
        // An empty master for each case.
        DB_CONTEXT* ctx = m_db.GetDBContext(LDB_COMMON);
        CRDMAppDatabase& app = m_db.AppDatabase();
        // The tables are emptied inside a transaction and after the common record types are
        // locked. Without this step the second case would find the contracts of the first with
        // equal change times, pass over their lines and log no "Added" line for them.
        ASSERT_EQ(0, app.BeginTransaction(ctx));
        ASSERT_EQ(0, app.LockCommonRecordTypes(ctx));
        ASSERT_EQ(0, app.InitializeFile(1, ctx->number, ctx));
        ASSERT_EQ(0, app.InitializeFile(10, ctx->number, ctx));
        ASSERT_EQ(0, app.EndTransaction(ctx));
        platform::ClearMessageBoxRecords();
        std::string text = "ZORTCO\r\n";
        std::string log = "\nContract Updation Started at on " + date + "\n" + kStars;
        // File text and expected log grow together, one entry per line, so log order is tied to
        // file order.
        for (size_t i = 0; i < stop; ++i) {
            text += testhost::FormatContractLine(contracts[i]) + "\r\n";
            log += contracts[i].symbol + " " + (contracts[i].token < 1001 ? "GS" : contracts[i].series) +
                   " Added to LDB.\n";
        }
        // The bad line takes the place of contracts[300], and the rest of the file goes on at
        // index 301. That contract's own valid line is therefore not in the file.
        text += c.line + "\r\n";
        for (size_t i = stop + 1; i < contracts.size(); ++i) text += testhost::FormatContractLine(contracts[i]) + "\r\n";
        WriteFile("co_contract.txt", text);
        {
            CUploadLDB upload(1, &m_db);
            EXPECT_EQ(0, upload.UploadContractFile()) << c.what;
        }
        EXPECT_EQ(LogText(), log + c.logTail) << c.what;
        EXPECT_EQ(Boxes(), c.boxes) << c.what;
        ldb_security_info s{};
        size_t stored = 0;
        // Counting the hits gives one figure to compare with 300, instead of up to 300 separate
        // failures.
        for (size_t i = 0; i < stop; ++i) stored += m_db.GetSecurityByToken(contracts[i].token, &s) == LDB_OK ? 1 : 0;
        EXPECT_EQ(stored, stop) << c.what;
        EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(twin.token, &s)) << c.what;
        // Starts at the stop itself, so the replaced contract is checked too, along with every
        // valid line after it.
        for (size_t i = stop; i < contracts.size(); ++i)
            EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(contracts[i].token, &s)) << c.what << " " << i;
    }
}

// The line with field n's text replaced.
std::string WithField(const std::string& line, int n, const std::string& text) {
    // Fields count from 0: after skipping n separators, start is the first character of field n.
    // For "a|b|c" with n = 1 and text "X", start is 2 and end is 3, giving "a|X|c".
    size_t start = 0;
    for (int i = 0; i < n; ++i) start = line.find('|', start) + 1;
    // Field n needs a separator after it. For the last field find returns npos, and substr would
    // throw.
    const size_t end = line.find('|', start);
    return line.substr(0, start) + text + line.substr(end);
}

// A number its record field cannot hold stops the file at its line, as a failed store does.
TEST_F(UploadTest, ANumberOutOfItsRangeStopsTheFileAtItsLine) {
    const testhost::ContractLine& first = m_market.contracts[m_spec.assets + 1];
    const testhost::ContractLine& bad = m_market.contracts[m_spec.assets + 2];
    const testhost::ContractLine& after = m_market.contracts[m_spec.assets + 3];
    // Each value is just too large or not a usable number for its field. 3000000000 and 2147483648
    // pass the signed 32-bit limit of 2147483647, the latter by one; 40000 fits 32 bits but not a
    // signed 16-bit number; 1e999 is too large for a double, and the twenty nines exceed even 64
    // bits.
    const struct {
        int field;
        const char* text;
    } cases[] = {{7, "9999999999"},  {36, "3000000000"}, {10, "40000"}, {34, "inf"},
                 {35, "nan"},        {35, "99999999999999999999"},    {33, "1e999"}, {47, "2147483648"}};
    for (const auto& c : cases) {
        platform::ClearMessageBoxRecords();
        WriteFile("co_contract.txt", "ZORTCO\r\n" + testhost::FormatContractLine(first) + "\r\n" +
                                         WithField(testhost::FormatContractLine(bad), c.field, c.text) + "\r\n" +
                                         testhost::FormatContractLine(after) + "\r\n");
        {
            CUploadLDB upload(1, &m_db);
            EXPECT_EQ(0, upload.UploadContractFile()) << c.field << " " << c.text;
        }
        const std::string log = LogText();
        // Lines count from 1 with the header included: header 1, first 2, bad 3. The field number
        // is the zero-based one used by WithField.
        EXPECT_NE(log.find("\nLine 3: the number in field " + std::to_string(c.field) +
                           " is out of range.\nError in Updating the  Database of Contract.Program Aborted."),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("COMPLETED"), std::string::npos) << log;
        // One box here, where a store that fails raises two: the number is refused before the add
        // is tried.
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Error in Updating the Database"}) << c.field << " " << c.text;
        ldb_security_info s{};
        // Later cases find this contract already stored with the same change time, so its line
        // changes nothing and it stays present. The other two must be absent after each round.
        EXPECT_EQ(LDB_OK, m_db.GetSecurityByToken(first.token, &s));
        EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(bad.token, &s)) << c.field << " " << c.text;
        EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(after.token, &s));
    }
    // The largest numbers that fit are taken.
    WriteFile("co_contract.txt",
              "ZORTCO\r\n" + WithField(testhost::FormatContractLine(bad), 7, "2147483647") + "\r\n");
    {
        CUploadLDB upload(1, &m_db);
        EXPECT_EQ(1, upload.UploadContractFile());
    }
    ldb_security_info s{};
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(bad.token, &s));
    // 2147483647 is accepted, so the limit is inclusive. It is the same contract that was refused
    // in every round above.
    EXPECT_EQ(INT32_MAX, s.lStrikePrice);
}

// The spread and pair masters are emptied and written again: a file refused at any line, even
// its last, leaves the table as the last good file left it.
TEST_F(UploadTest, ARefusedSpreadOrPairFileLeavesItsTableAsItWas) {
    {
        CUploadLDB upload(1, &m_db);
        ASSERT_EQ(1, upload.UploadSpreadContractFile());
        ASSERT_EQ(1, upload.UploadCrossCurrencyContractFile());
    }
    // Bytes of both tables after a good load, the baseline for every refused file below.
    const std::vector<std::string> spreads = All<ldb_spdcontract_info>(ldbrec::kSpreadContract);
    const std::vector<std::string> pairs = All<ldb_crosscurrency_info>(ldbrec::kCrossCurrency);
    // An empty baseline would prove nothing, since a table wrongly emptied would still compare
    // equal.
    ASSERT_FALSE(spreads.empty());
    ASSERT_FALSE(pairs.empty());
    const testhost::ContractLine& a = m_market.contracts[m_spec.assets + 1];
    const testhost::ContractLine& b = m_market.contracts[m_spec.assets + 2];
    const std::string spread = testhost::FormatSpreadLine(a, b, 'N');
    const std::string pair = testhost::FormatCrossCurrencyLine(a, b, a.symbol + b.symbol);
    const struct {
        const char* file;
        std::string bad;
        std::string box;
    } cases[] = {
        {"co_spd_contract.txt", WithField(spread, 5, "9999999999"), "Error in Updating the Database"},
        {"co_spd_contract.txt", testhost::FormatSpreadLine(a, b, 'Q'),
         "Invalid Character in Delete flag in Spread Contract file "},
        {"co_comb_contract.txt", WithField(pair, 4, "9999999999"), "Error in Updating the Database"},
    };
    for (const auto& c : cases) {
        // c.file is a character pointer, so one side is made a std::string to compare the text and
        // not the addresses.
        const std::string good = c.file == std::string("co_spd_contract.txt") ? spread : pair;
        // Two places for the bad line: between good ones, and last without a line end. Both files
        // begin with a good line, so a table replaced line by line would show up as changed.
        for (const std::string& text : {"ZORTCO\r\n" + good + "\r\n" + c.bad + "\r\n" + good + "\r\n",
                                        "ZORTCO\r\n" + good + "\r\n" + c.bad}) {
            platform::ClearMessageBoxRecords();
            WriteFile(c.file, text);
            {
                CUploadLDB upload(1, &m_db);
                const int rc = c.file == std::string("co_spd_contract.txt") ? upload.UploadSpreadContractFile()
                                                                            : upload.UploadCrossCurrencyContractFile();
                EXPECT_EQ(0, rc) << c.bad;
            }
            EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.bad;
            // Both tables are compared in every case, so a refused spread file must leave the
            // pairs alone too, and the other way round.
            EXPECT_EQ(All<ldb_spdcontract_info>(ldbrec::kSpreadContract), spreads) << c.bad;
            EXPECT_EQ(All<ldb_crosscurrency_info>(ldbrec::kCrossCurrency), pairs) << c.bad;
        }
    }
    // A good file still replaces the table whole, also one that ends without its line end.
    WriteFile("co_spd_contract.txt", "ZORTCO\r\n" + spread);
    {
        CUploadLDB upload(1, &m_db);
        EXPECT_EQ(1, upload.UploadSpreadContractFile());
    }
    EXPECT_EQ(All<ldb_spdcontract_info>(ldbrec::kSpreadContract).size(), 1u);
    // A header without records, and without a line end, is a valid file: the load returns 1 and
    // leaves the table empty. A file of zero bytes, by contrast, was refused for contracts.
    WriteFile("co_comb_contract.txt", "ZORTCO");
    {
        CUploadLDB upload(1, &m_db);
        EXPECT_EQ(1, upload.UploadCrossCurrencyContractFile());
    }
    EXPECT_TRUE(All<ldb_crosscurrency_info>(ldbrec::kCrossCurrency).empty());
}

TEST_F(UploadTest, UnderlyingsAreTakenOnlyWhenMarkedAsAssets) {
    // Both lines come from the first underlying and have tokens below 1001. Apart from token and
    // symbol they differ in marketType4Status alone, so that value decides between 1, passed over,
    // and 2, taken.
    testhost::ContractLine plain = m_market.contracts[0];
    plain.token = 500;
    plain.symbol = "PLAIN";
    plain.marketType4Status = 1;
    testhost::ContractLine asset = plain;
    asset.token = 501;
    asset.symbol = "ASSET";
    asset.marketType4Status = 2;
    WriteFile("co_contract.txt", "ZORTCO\r\n" + testhost::FormatContractLine(plain) + "\r\n" +
                                     testhost::FormatContractLine(asset) + "\r\n");
    {
        CUploadLDB upload(1, &m_db);
        // A line passed over is not an error: the file still completes with 1.
        EXPECT_EQ(1, upload.UploadContractFile());
    }
    ldb_security_info s{};
    EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(500, &s));
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(501, &s));
    EXPECT_STREQ(s.cSeries, "GS");
    ldb_asset_info a{};
    // The unmarked underlying leaves neither a security nor an asset record.
    EXPECT_EQ(LDB_ABSENT, m_db.GetAssetInfoFromDB(500, &a));
    ASSERT_EQ(LDB_OK, m_db.GetAssetInfoFromDB(501, &a));
    EXPECT_STREQ(a.cAssetName, "ASSET");
    EXPECT_EQ(a.lIrfDate, asset.expiry);
    EXPECT_DOUBLE_EQ(a.dIrfValue, 8.0);
}

TEST_F(UploadTest, ParticipantsAndSpreadsFollowTheirLineRules) {
    // P1 has a blank delete flag and two blanks inside its name; P2 is flagged 'Y' though it was
    // not stored before.
    WriteFile("co_participant.txt", "ZORTCO\r\nP1|FIRST  BROKER|A| |777\r\nP2|SECOND|B|Y|5\r\n");
    WriteFile("co_spd_contract.txt",
              "ZORTCO\r\n" + testhost::FormatSpreadLine(m_market.contracts[2], m_market.contracts[7], 'Y') + "\r\n");
    {
        CUploadLDB upload(1, &m_db);
        EXPECT_EQ(1, upload.UploadParticipantFile(1));
        EXPECT_EQ(1, upload.UploadSpreadContractFile());
    }
    DB_CONTEXT* ctx = m_db.GetDBContext(LDB_COMMON);
    ldb_participant_info p{};
    // The layout must match the key's: the market number followed by a 13-byte identifier. The
    // initializer fills the bytes after "P1" with zeros. Reading by this key gets the record
    // straight from the database instead of through GetParticpantInfo.
    const struct {
        int32_t market;
        char id[13];
    } key = {1, "P1"};
    ASSERT_EQ(0, m_db.AppDatabase().FindKeyAndRead(ctx->number, 3006, &key, &p, ctx));
    EXPECT_EQ(p.cParticipantStatus, '\0');
    EXPECT_EQ(p.lLastUpdateTime, 777);
    // Blanks inside the name are dropped: "FIRST  BROKER" is stored as "FIRSTBROKER".
    EXPECT_STREQ(p.cParticipantName, "FIRSTBROKER");
    EXPECT_EQ(p.lSegmentNumber, 1);
    // Deleting an unknown participant does not fail the file, and it adds no record.
    EXPECT_EQ(-1, m_db.GetParticpantInfo(1, "P2", &p));
    // A spread file whose only line is deleted leaves the (emptied) master empty.
    EXPECT_TRUE(All<ldb_spdcontract_info>(ldbrec::kSpreadContract).empty());
}

// Damaged lines of every master file go through the upload: each file is loaded or stopped,
// never read outside its line, whatever the bytes.
TEST_F(UploadTest, DamagedMasterLinesAreLoadedOrRefused) {
    auto participants = [](CUploadLDB& u) { return u.UploadParticipantFile(1); };
    const std::vector<std::pair<std::string, std::function<int(CUploadLDB&)>>> files = {
        {"co_contract.txt", [](CUploadLDB& u) { return u.UploadContractFile(); }},
        {"co_participant.txt", participants},
        {"co_spd_contract.txt", [](CUploadLDB& u) { return u.UploadSpreadContractFile(); }},
        {"co_comb_contract.txt", [](CUploadLDB& u) { return u.UploadCrossCurrencyContractFile(); }},
        {"security.txt", [](CUploadLDB& u) { return u.UploadSecurityFile(); }},
    };
    // A fixed seed gives the same damaged lines on each run, so a failure can be repeated.
    std::mt19937 rng(1214);
    for (const auto& file : files) {
        const auto& name = file.first;
        const auto& load = file.second;
        // The generated file's header and first record line are the seed.
        std::ifstream in(m_drive / name, std::ios::binary);
        std::string header, line;
        ASSERT_TRUE(std::getline(in, header)) << name;
        ASSERT_TRUE(std::getline(in, line)) << name;
        // Closed before the lambda below rewrites the same file.
        in.close();
        // getline removes "\n" but leaves "\r". It is taken off the record so that the mutations
        // work on the record's own bytes; the header keeps its "\r", so adding "\n" restores its
        // line end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const robust::Bytes seed(line.begin(), line.end());
        // Each damaged line gets its own file and a new upload object. The database is not emptied
        // in between, so later lines also meet records that earlier ones stored.
        const int cases = robust::ForEachMutation(seed, {}, rng, 200, [&](const robust::Bytes& bytes) {
            WriteFile(name, header + "\n" + std::string(bytes.begin(), bytes.end()) + "\r\n");
            CUploadLDB upload(1, &m_db);
            const int rc = load(upload);
            // Loaded and refused are both acceptable outcomes; the check rules out other codes,
            // and the run itself shows that the upload survives the bytes.
            EXPECT_TRUE(rc == 0 || rc == 1) << name;
        });
        // Makes sure that damaged lines were really tried, so the loop cannot pass by doing
        // nothing.
        EXPECT_GT(cases, 200) << name;
    }
}

TEST(MasterLines, FieldsAreCutToTheirSlotsAndAbsentFieldsReadAsBlanks) {
    char cross[ldbmaster::kCrossCurrencyBufferSize];
    // The caller fills the buffer with blanks first. Slots for fields the line does not have then
    // still hold blanks, which read as the number 0 or a blank flag.
    std::memset(cross, ' ', sizeof cross);
    ASSERT_EQ(1, ldbmaster::ParseCrossCurrencyLine("1|2|FUTCUR|ABCDEFGHIJKLMNO|100|0|XX|FUTCUR|B|200|0|XX|PAIRNAME",
                                                   cross));
    // The 15 letters are cut to the slot's 10.
    EXPECT_EQ(ldbmaster::SlotText(cross, ldbmaster::CrossCurrencySlot(3)), "ABCDEFGHIJ");
    // Cutting field 3 does not shift what follows: field 9, the second token, is still 200.
    EXPECT_EQ(ldbmaster::SlotNumber(cross, ldbmaster::CrossCurrencySlot(9)), 200);

    char contract[ldbmaster::kContractBufferSize];
    std::memset(contract, ' ', sizeof contract);
    ASSERT_EQ(1, ldbmaster::ParseContractLine("1500|7|FUTIDX|  LONGSYMBOLNAME|XX|", contract));
    EXPECT_EQ(ldbmaster::SlotNumber(contract, ldbmaster::ContractSlot(0)), 1500);
    // Leading blanks count toward the 10 characters, so two blanks leave room for eight letters.
    EXPECT_EQ(ldbmaster::SlotText(contract, ldbmaster::ContractSlot(3)), "  LONGSYMB");
    // The line ends after the separator of field 4, so field 6 is absent and its blank slot reads
    // as 0.
    EXPECT_EQ(ldbmaster::SlotNumber(contract, ldbmaster::ContractSlot(6)), 0);
    EXPECT_EQ(contract[ldbmaster::kContractDeleteFlag], ' ');  // fewer separators: a blank flag
    // An empty first field is refused, as is a line without a separator.
    EXPECT_EQ(0, ldbmaster::ParseContractLine("|1|2|", contract));
    EXPECT_EQ(0, ldbmaster::ParseContractLine("no separator", contract));
    EXPECT_EQ(0, ldbmaster::ParseParticipantLine("no separator", contract));
}

// A fake portfolio store that records which user databases it was asked to open.
class FakePortfolios : public IPortfolioStore {
public:
    int OpenCurrentDatabase() override { return 0; }
    // The portfolio is handed over even when readResult reports a failure. The upload must
    // therefore go by the result and not by whether the list has entries.
    int ReadAllExchPortfsFull(std::vector<ldb_portf_info>& out) override {
        ldb_portf_info p{};
        std::strcpy(p.cPortfolioName, "NIVRA50");
        p.cKind = 'E';
        p.lToken = 1001;
        out.push_back(p);
        return readResult;
    }
    // Sets hold each name once, so a database opened twice would not show here; the replaced
    // counter reveals a repeated update.
    int OpenUserDatabase(const std::string& folder, const std::string& name) override {
        opened.insert(name);
        folders.insert(folder);
        return 0;
    }
    int ReplaceExchangePortfolios(const std::vector<ldb_portf_info>& given) override {
        ++replaced;
        // Adds up the portfolios given over all databases, one for each call with the list above.
        added += static_cast<int>(given.size());
        return 0;
    }
    void CloseUserDatabase() override {}
    std::set<std::string> opened, folders;
    int replaced = 0, added = 0;
    int readResult = 0;
};

TEST_F(UploadTest, PortfoliosGoOnlyToFoldersNamedAsUserDatabases) {
    // The folder that holds the user databases, with entries of every kind.
    const fs::path users = fs::path(CUtility::ToLocalPath(CUtility::GetPath(1, 4)));
    // Just "User" followed by digits to the end is accepted. "User" has no digits, "Userx" and
    // "User1a" contain letters after it, and "User7 " ends in a blank.
    for (const char* name : {"User7", "User12", "Userx", "User", "other", "User7 ", "User1a"})
        fs::create_directories(users / name);
    const fs::path outside = m_home->path() / "outside";
    fs::create_directories(outside);
    // The name fits, but the entry is a link to a folder outside, so it must not be opened.
    fs::create_directory_symlink(outside, users / "User99");
    std::ofstream(users / "User55") << "a file, not a folder";

    FakePortfolios store;
    // The store is set on the class, not on one upload object, and it points to a local variable.
    CUploadLDB::SetPortfolioStore(&store);
    {
        CUploadLDB upload(1, &m_db);
        EXPECT_EQ(1, upload.DistributeExchangePortfolios());
    }
    // Reset before the local store goes out of scope, or later uploads would hold a dangling
    // pointer. The checks above use EXPECT, which does not leave the function, so this line is
    // reached even when one fails.
    CUploadLDB::SetPortfolioStore(nullptr);
    EXPECT_EQ(store.opened, (std::set<std::string>{"User7", "User12"}));
    // Each folder opened must lie directly in the users folder, which also rules out the link's
    // target.
    for (const std::string& f : store.folders) EXPECT_EQ(fs::path(f).parent_path(), users) << f;
    EXPECT_EQ(store.replaced, 2);  // once per user database
    // Two databases with one portfolio each.
    EXPECT_EQ(store.added, 2);
}

TEST_F(UploadTest, PortfoliosThatCannotBeReadAreNotDistributed) {
    fs::create_directories(fs::path(CUtility::ToLocalPath(CUtility::GetPath(1, 4))) / "User7");
    FakePortfolios store;
    // Makes the read fail although the store still hands over a portfolio.
    store.readResult = LDB_LOCKFAIL;
    CUploadLDB::SetPortfolioStore(&store);
    {
        CUploadLDB upload(1, &m_db);
        // A failed read has its own result, 2, distinct from the 1 of a completed distribution.
        EXPECT_EQ(2, upload.DistributeExchangePortfolios());
    }
    CUploadLDB::SetPortfolioStore(nullptr);
    // User7 exists and has a fitting name, so the failed read alone keeps it closed. Its
    // portfolios are left as they were and not replaced from a list that could not be read
    // properly.
    EXPECT_TRUE(store.opened.empty());
    EXPECT_EQ(store.replaced + store.added, 0);
}

}  // namespace
