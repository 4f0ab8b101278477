// Application log, self-trade-prevention log, message boxes by string id, text files by line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "session/config.h"
#include "core/utility.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "session/appsession.h"
#include "tests/common/settings_fixture.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that CR LF stays visible to the checks. A file that cannot be opened
// gives an empty string, which is why the callers that depend on it first check that the file
// exists.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LogsTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        fs::create_directories(platform::DataFolder());
    }
    void TearDown() override {
        // The fake clock is shared by the whole process and would otherwise set the time for the
        // tests that follow.
        platform::ClearFakeClock();
        SettingsFixture::TearDown();
    }
    // Sets the local time from date to second. The day of the week is not passed, so the "Sun" and
    // "Tue" expected further down have to follow from the date.
    static void SetTime(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s) {
        platform::FakeClock clock;
        clock.localTime.wYear = y;
        clock.localTime.wMonth = mo;
        clock.localTime.wDay = d;
        clock.localTime.wHour = h;
        clock.localTime.wMinute = mi;
        clock.localTime.wSecond = s;
        platform::SetFakeClock(clock);
    }
};

TEST_F(LogsTest, ApplicationLogEntryLivesInTheDataFolder) {
    SetTime(2025, 3, 7, 9, 5, 3);
    CUtility::LogApplicationError("M");
    CUtility::LogApplicationError("N");
    const fs::path log = platform::DataFolder() / "appln.log";
    ASSERT_TRUE(fs::exists(log));
    // Hour, minute, second, day and month are padded with a blank to two places, and the day comes
    // before the month: 7 March 2025 at 9:05:03 gives " 9: 5: 3" and " 7/ 3/2025". Each entry
    // opens with its own line break, and the second is added behind the first.
    const std::string one = "\n ERROR: Time:  9: 5: 3  Date:  7/ 3/2025 \n M\n";
    const std::string two = "\n ERROR: Time:  9: 5: 3  Date:  7/ 3/2025 \n N\n";
    EXPECT_EQ(Slurp(log), one + two);
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
}

// The path is built from the report drive, the data root, the market folder and the user, with
// drive R standing as a folder named R below the data folder.
TEST_F(LogsTest, SelfTradePreventionEntry) {
    SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("ReportDrive"), "R");
    gApp.m_nDefaultMarket = 1;
    gApp.m_MarketSession[1].m_nUserId = 42;

    // No data root on the report drive: the CO folder cannot be made.
    CUtility::LogSelfTradePrevention("lost");
    ASSERT_EQ(platform::MessageBoxRecords().size(), 1u);
    EXPECT_EQ(platform::MessageBoxRecords()[0].text, "Cannot Write Self Trade Prevention log");

    // Only the data root is made by hand. The CO and User42 folders below it are created by the
    // logging call itself.
    fs::create_directories(platform::DataFolder() / "R" / "ZortCOData-KWL");
    SetTime(2025, 2, 2, 9, 5, 7);  // a Sunday
    CUtility::LogSelfTradePrevention("STP option 1");
    const fs::path log = platform::DataFolder() / "R" / "ZortCOData-KWL" / "CO" / "User42" / "stp.log";
    ASSERT_TRUE(fs::exists(log));
    // Here the day is padded with a blank but the hour with a zero, unlike the application log.
    // The text "lost" is absent because the failed call kept nothing for later.
    EXPECT_EQ(Slurp(log), "Sun Feb  2 09:05:07 2025 \nSTP option 1\n");
    SetTime(2025, 3, 4, 19, 0, 0);
    CUtility::LogSelfTradePrevention("again");
    EXPECT_EQ(Slurp(log), "Sun Feb  2 09:05:07 2025 \nSTP option 1\nTue Mar  4 19:00:00 2025 \nagain\n");
}

// Id 0 shows just the text passed last, while any other id used here shows its stored text with
// the passed text added at the end. The number 5 given with id 61439 does not appear in the
// message.
TEST_F(LogsTest, MessageBoxesByStringId) {
    EXPECT_EQ(CUtility::ShowMessageBox(nullptr, 0, MB_ICONWARNING | MB_OK, 0, "C:\\RIZIDOZA-KWL"), IDOK);
    EXPECT_EQ(CUtility::ShowMessageBox(nullptr, 61439, MB_OK, 5), IDOK);
    EXPECT_EQ(CUtility::ShowMessageBox(nullptr, 61445, MB_OK, 0, " (7)"), IDOK);
    const auto boxes = platform::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "C:\\RIZIDOZA-KWL");
    EXPECT_EQ(boxes[0].caption, "ZORT-CO");
    EXPECT_EQ(boxes[0].type, MB_ICONWARNING | MB_OK);
    EXPECT_EQ(boxes[1].text, "Error in Loading Data. Call Support!");
    EXPECT_EQ(boxes[2].text, "Error in Index Broadcast (7)");
    // At most 139 characters.
    CUtility::ShowMessageBox(nullptr, 0, MB_OK, 0, std::string(300, 'x').c_str());
    EXPECT_EQ(platform::MessageBoxRecords().back().text.size(), 139u);
}

// Lines are read with their break turned into a single \n, whether the disk holds CR LF or LF
// alone. A file that ends in a break yields one more, empty line, so "a\r\nb\r\n" gives three
// entries and an empty file gives one.
TEST_F(LogsTest, TextFilesByLine) {
    const fs::path dir = platform::DataFolder() / "C";
    fs::create_directories(dir);
    struct Case {
        const char* disk;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a\n", "b\n", ""}},
        {"a\r\nb", {"a\n", "b"}},
        {"a\nb\n", {"a\n", "b\n", ""}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        std::ofstream(dir / "in.txt", std::ios::binary) << c.disk;
        // Starts with an old entry to show that a successful read replaces the array and does not
        // add to it.
        std::vector<std::string> lines = {"old"};
        EXPECT_EQ(CUtility::ReadFileLines("C:\\in.txt", lines), 1);
        EXPECT_EQ(lines, c.lines) << c.disk;
    }
    // A long line comes back whole.
    const std::string longLine(3000, 'z');
    std::ofstream(dir / "long.txt", std::ios::binary) << longLine << "\r\n";
    std::vector<std::string> lines;
    ASSERT_EQ(CUtility::ReadFileLines("C:\\long.txt", lines), 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longLine + "\n");

    // Missing file: 0 and the array untouched.
    lines = {"keep"};
    EXPECT_EQ(CUtility::ReadFileLines("C:\\missing.txt", lines), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"keep"});
    // A path that climbs out of its drive folder with .. gives 0, just like a missing file.
    EXPECT_EQ(CUtility::ReadFileLines("C:\\..\\..\\..\\etc\\passwd", lines), 0);

    // Writing: line breaks go to disk as CR LF; an empty array empties the file and gives 0.
    ASSERT_EQ(CUtility::WriteFileLines("C:\\out.txt", {"one\n", "two\n", "three"}), 1);
    EXPECT_EQ(Slurp(dir / "out.txt"), "one\r\ntwo\r\nthree");
    // The result 0 does not mean that the file was left alone. Its three lines are gone and its
    // size is 0.
    EXPECT_EQ(CUtility::WriteFileLines("C:\\out.txt", {}), 0);
    EXPECT_TRUE(fs::exists(dir / "out.txt"));
    EXPECT_EQ(fs::file_size(dir / "out.txt"), 0u);
    // A missing folder is not created; the write fails with 0.
    EXPECT_EQ(CUtility::WriteFileLines("C:\\nofolder\\x.txt", {"a"}), 0);
    // A file chosen through a file dialog comes as a path of this machine.
    const std::string native = (home.path() / "chosen.txt").string();
    ASSERT_EQ(CUtility::WriteFileLines(native, {"x\n"}), 1);
    ASSERT_EQ(CUtility::ReadFileLines(native, lines), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"x\n", ""}));
    std::string text;
    EXPECT_EQ(CUtility::ReadLine(nullptr, text), 0);
    EXPECT_EQ(CUtility::WriteLine(nullptr, "x"), 0);
}

}  // namespace
