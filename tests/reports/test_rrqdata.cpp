// The report-request files of a user: created with their default entries, updated per finished
// report through a work file renamed over them, the broadcast entries taken from user 0's file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "reports/reportfolder.h"
#include "reports/rrqdata.h"
#include "tests/common/settings_fixture.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a market 1 whose report drive is C, log drive is D and user is 25. The user
// number, padded to five digits, is the one in the TRPT00025.RRQ paths below.
class RequestFileTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        gApp.m_Config[1].SetField("ReportDrive", "C");
        gApp.m_Config[1].SetField("LogDrive", "D");
        gApp.m_MarketSession[1].m_nUserId.Store(25);
    }
    // A file that can't be opened reads as an empty vector, so a missing file shows up as a wrong
    // size or as unequal contents.
    std::vector<uint8_t> ReadFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // A record is a 4-byte head followed by 72-byte entries, with the name 42 bytes into its
    // entry. Slot 2's name thus starts at 4 + 144 + 42 = 190. Only the first 12 bytes are taken,
    // padding included.
    static std::string Name(const std::vector<uint8_t>& record, int slot) {
        return std::string(reinterpret_cast<const char*>(record.data() + 4 + slot * 72 + 42), 12);
    }
};

TEST_F(RequestFileTest, AFirstLoadCreatesTheUsersFileWithEightDefaultEntries) {
    EXPECT_EQ(ReportFolderText(1), "C:\\ZortCOData-KWL\\COReports\\");
    CFORRQData data;
    data.LoadRequestFile();
    const std::string path = ReportFolderPath(1, "TRPT00025.RRQ");
    ASSERT_TRUE(fs::exists(path));
    // The drive letter becomes a plain folder under the fixture's home, so the test touches no
    // real drive.
    EXPECT_EQ(path, (home.path() / "data" / "C" / "ZortCOData-KWL" / "COReports" / "TRPT00025.RRQ").string());
    const auto record = ReadFile(path);
    // 4 + 30 * 72 = 2164: the file has room for 30 entries although only eight are filled.
    ASSERT_EQ(record.size(), 2164u);
    EXPECT_EQ(record[0], 8);
    EXPECT_EQ(record[1], 0);
    // The short names spell out their NULs because twelve bytes are read from each literal below.
    const char* names[] = {"OPEN ORDERS\0", "ORDER LOG\0\0\0", "TRADES DONE ", "MARKET STATI",
                           "SPREAD ORDER", "SPREAD TRADE", "MARKET INDIC", "SPREAD MARKE"};
    for (int slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot);
        const uint8_t* e = record.data() + 4 + slot * 72;
        EXPECT_EQ(Name(record, slot), std::string(names[slot], 12));
        EXPECT_EQ(e[1], slot + 1);
        EXPECT_EQ(e[5], '1');
        // The OR is zero only if all four bytes of the time are, meaning the report has not been
        // recorded yet; GetEntry then gives an empty date.
        EXPECT_EQ(e[64] | e[65] | e[66] | e[67], 0);
        EXPECT_EQ(e[68], 1);
        CRRQData::ENTRY_TEXT text;
        data.GetEntry(text, slot);
        EXPECT_EQ(text.date, "");
        EXPECT_EQ(text.nCopies, 1);
    }
    // The unused slots stay zero.
    EXPECT_TRUE(std::all_of(record.begin() + 4 + 8 * 72, record.end(), [](uint8_t b) { return b == 0; }));
    // An empty report drive puts the files under the log drive.
    gApp.m_Config[1].SetField("ReportDrive", "");
    EXPECT_EQ(ReportFolderText(1), "D:\\ZortCOData-KWL\\COReports\\");
}

TEST_F(RequestFileTest, AFinishedReportChangesOnlyItsTimeAndLeavesNoWorkFile) {
    CFORRQData data;
    data.LoadRequestFile();
    data.SetCopies(2, '4');
    // RecordReportTime works on the file, so the changed copies have to be on disk before it runs.
    data.SaveRequestFile();
    const std::string path = ReportFolderPath(1, "TRPT00025.RRQ");
    const auto before = ReadFile(path);
    EXPECT_EQ(before[4 + 2 * 72 + 5], '4');

    ASSERT_TRUE(RecordReportTime(FORequestLayout(), path, 2, 1'000'000'000));
    auto after = ReadFile(path);
    ASSERT_EQ(after.size(), 2164u);
    int32_t time = 0;
    std::memcpy(&time, after.data() + 4 + 2 * 72 + 64, 4);
    EXPECT_EQ(time, 1'000'000'000);
    // The time was zero before the call, so clearing it again lets the whole record be compared:
    // any other changed byte fails the test.
    std::memset(after.data() + 4 + 2 * 72 + 64, 0, 4);
    EXPECT_EQ(after, before);  // the copies the user set survive
    EXPECT_FALSE(fs::exists(ReportFolderPath(1, "temp.rrq")));

    // Without a request file the default record is written with the time.
    const std::string other = ReportFolderPath(1, "TRPT00026.RRQ");
    ASSERT_TRUE(RecordReportTime(FORequestLayout(), other, 0, 77));
    const auto fresh = ReadFile(other);
    ASSERT_EQ(fresh.size(), 2164u);
    EXPECT_EQ(Name(fresh, 2), "TRADES DONE ");
    // 77 fits in the low byte, which is stored first, so one byte is enough to check.
    EXPECT_EQ(fresh[4 + 64], 77);
    // A slot outside the entries changes nothing.
    EXPECT_FALSE(RecordReportTime(FORequestLayout(), other, 8, 5));
    EXPECT_EQ(ReadFile(other), fresh);
}

TEST_F(RequestFileTest, TheBroadcastEntriesComeFromUserZerosFile) {
    const std::string shared = ReportFolderPath(1, "TRPT00000.RRQ");
    // User 0's file does not exist yet: this first call creates it, and the next two update it.
    // All three must come before LoadRequestFile, which picks up the broadcast times.
    ASSERT_TRUE(RecordReportTime(FORequestLayout(), shared, 3, 500));
    ASSERT_TRUE(RecordReportTime(FORequestLayout(), shared, 6, 600));
    ASSERT_TRUE(RecordReportTime(FORequestLayout(), shared, 0, 700));  // not a broadcast entry
    CFORRQData data;
    data.LoadRequestFile();
    const uint8_t* r = data.Record();
    EXPECT_EQ(GetRequestTime(FORequestLayout(), r, 3), 500);
    EXPECT_EQ(GetRequestTime(FORequestLayout(), r, 6), 600);
    // User 25's own file is new, so slot 0 stays at zero instead of taking the 700.
    EXPECT_EQ(GetRequestTime(FORequestLayout(), r, 0), 0);
    CRRQData::ENTRY_TEXT text;
    data.GetEntry(text, 3);
    EXPECT_EQ(text.name, "MARKET STATISTICS");
    EXPECT_EQ(text.date.size(), 11u);

    // The capital market's file: five entries of 52 bytes, 1564 bytes.
    gApp.m_Config[0].SetField("ReportDrive", "C");
    gApp.m_MarketSession[0].m_nUserId.Store(25);
    CCMRRQData cm;
    cm.LoadRequestFile();
    EXPECT_TRUE(cm.IsLoaded());
    // Again room for 30 entries: 4 + 30 * 52 = 1564.
    EXPECT_EQ(ReadFile(ReportFolderPath(0, "TRPT00025.RRQ")).size(), 1564u);
    // Slot 4 is the last of the five; in this layout the name sits 23 bytes into the entry, here
    // at 4 + 208 + 23 = 235.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cm.Record() + 4 + 4 * 52 + 23), 12), "MARKET INDIC");
}

}  // namespace
