// Data folders, database folders, folder deletion and the OS-version marker.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "session/config.h"
#include "core/registry.h"
#include "core/utility.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "tests/common/settings_fixture.h"

namespace fs = std::filesystem;

namespace {

// Gives the two markets different drives and user ids, so that a path built from the wrong
// market's settings cannot match by accident.
class PathsTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        SetDrive(0, "C");
        SetDrive(1, "D");
        gApp.m_MarketSession[0].m_nUserId = 1234;
        gApp.m_MarketSession[1].m_nUserId = 77;
    }
    void TearDown() override {
        // The override is set through a static function and outlives the test object, so it is
        // cleared here before the next test can inherit it.
        CUtility::SetOsVersionOverride(0, 0);
        SettingsFixture::TearDown();
    }
    // Sets the log and the report drive together, through the same named-field table the
    // configuration uses, so the tests need not know which of the two a path kind reads.
    static void SetDrive(int market, const char* drive) {
        SetConfigField(gApp.m_Config[market].m_Record, *FindConfigField("LogDrive"), drive);
        SetConfigField(gApp.m_Config[market].m_Record, *FindConfigField("ReportDrive"), drive);
    }
    // Turns a Windows-style path into the place on the local disk where the code under test puts
    // it, so the checks can look at real files.
    static fs::path Local(const std::string& windowsPath) { return fs::path(CUtility::ToLocalPath(windowsPath)); }
};

TEST_F(PathsTest, EveryKindForBothMarkets) {
    struct Case {
        int16_t kind;
        const char* market0;
        const char* market1;
    };
    // The strings are compared exactly, so letter case and separators count: kinds 4 and 5 spell
    // the same folder differently. Market 1 adds CO to some user paths, while market 0 has its own
    // folder for kind 7. An unknown kind such as -1 gives the bare drive, like 14.
    const Case cases[] = {
        {0, "C:\\ZortCOData-KWL", "D:\\ZortCOData-KWL"},
        {1, "C:\\ZortCOData-KWL\\Colour", "D:\\ZortCOData-KWL\\Colour"},
        {2, "C:\\ZortCOData-KWL\\Images", "D:\\ZortCOData-KWL\\Images"},
        {3, "C:\\ZortCOData-KWL\\\\User1234", "D:\\ZortCOData-KWL\\CO\\User77"},
        {4, "C:\\RIZIDOZA-KWL", "D:\\RIZIDOZA-KWL"},
        {5, "C:\\RiziDOZA-KWL\\BACKUP", "D:\\RiziDOZA-KWL\\BACKUP"},
        {6, "C:\\RIZIDOZA-KWL\\INITIAL", "D:\\RIZIDOZA-KWL\\INITIAL"},
        {7, "C:\\RIZIDOZA-KWLCM\\User1234", "D:\\RIZIDOZA-KWL\\User77"},
        {8, "SOFTWARE\\XQELT\\ZortCO-KWL", "SOFTWARE\\XQELT\\ZortCO-KWL"},
        {9, "SOFTWARE\\XQELT\\ZortCO-KWL\\Application Settings", "SOFTWARE\\XQELT\\ZortCO-KWL\\Application Settings"},
        {10, "SOFTWARE\\XQELT\\ZortCO-KWL\\User Settings\\1234", "SOFTWARE\\XQELT\\ZortCO-KWL\\User Settings\\77"},
        {11, "C:\\ZortCOData-KWL\\Theme", "D:\\ZortCOData-KWL\\Theme"},
        {12, "SOFTWARE\\XQELT\\ZortCO-KWL\\User Settings\\", "SOFTWARE\\XQELT\\ZortCO-KWL\\User Settings\\CO"},
        {13, "C:\\ZortCOData-KWL\\MWBackup", "D:\\ZortCOData-KWL\\MWBackup"},
        {14, "C:\\", "D:\\"},
        {-1, "C:\\", "D:\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CUtility::GetPath(0, c.kind), c.market0) << "kind " << c.kind;
        EXPECT_EQ(CUtility::GetPath(1, c.kind), c.market1) << "kind " << c.kind;
    }
}

TEST_F(PathsTest, DriveSettingsAreSingleLettersOnly) {
    // Anything but one drive letter would steer the path elsewhere: it leaves the drive empty, and
    // a path beginning with ":" maps nowhere.
    for (const char* bad : {"", "..", "/", "C:", "1", "\\"}) {
        SetDrive(1, bad);
        // The rest of the path is still built, which leaves it starting with a colon. GetPath
        // itself reports no error; the bad drive is caught when ToLocalPath returns an empty text.
        const std::string p = CUtility::GetPath(1, 0);
        EXPECT_EQ(p, ":\\ZortCOData-KWL") << bad;
        EXPECT_EQ(CUtility::ToLocalPath(p), "") << bad;
    }
    // A lower-case letter is accepted and kept as typed, not turned into a capital.
    SetDrive(1, "e");
    EXPECT_EQ(CUtility::GetPath(1, 4), "e:\\RIZIDOZA-KWL");

    CRegistry reg(HKEY_CURRENT_USER, kRegistryBaseKey, "Application Settings", TRUE);
    // The backup drive comes from the registry instead of the market's configuration, but the same
    // one-letter rule applies to it, and the folder built from it maps nowhere either.
    ASSERT_TRUE(reg.WriteString("BackUPDrive", "..\\.."));
    EXPECT_EQ(CUtility::GetBackupDrive(), "");
    EXPECT_EQ(CUtility::ToLocalPath(CUtility::GetDatabaseFolder(1, "", 1, 1)), "");
}

TEST_F(PathsTest, DatabaseFolders) {
    // BackUPDrive is created with "A" when missing.
    {
        // Opens the key and closes it again without writing the value, so the "A" read later can
        // only have been stored by GetDatabaseFolder.
        CRegistry reg(HKEY_CURRENT_USER, kRegistryBaseKey, "Application Settings", TRUE);
    }
    // The last argument picks the drive: 1 the backup drive, 0 the market's own. The third picks
    // the level: 1 adds the segment and user folders, while 0 and 2 stay at the top.
    EXPECT_EQ(CUtility::GetDatabaseFolder(1, "", 0, 1), "A:\\BackUpCODB-KWL\\");
    CRegistry reg(HKEY_CURRENT_USER, kRegistryBaseKey, "Application Settings", FALSE);
    EXPECT_EQ(reg.ReadString("BackUPDrive"), "A");
    ASSERT_TRUE(reg.WriteString("BackUPDrive", "E"));
    // With one user id in both markets, the backup paths differ only in the segment folder, CD for
    // market 1 and CM for market 0.
    gApp.m_MarketSession[1].m_nUserId = 1234;
    EXPECT_EQ(CUtility::GetDatabaseFolder(1, "", 1, 1), "E:\\BackUpCODB-KWL\\CD\\User1234\\");
    EXPECT_EQ(CUtility::GetDatabaseFolder(0, "", 1, 1), "E:\\BackUpCODB-KWL\\CM\\User1234\\");
    EXPECT_EQ(CUtility::GetDatabaseFolder(1, "", 2, 1), "E:\\BackUpCODB-KWL\\");
    // A file name is appended behind the folder; with an empty name the result ends in a
    // separator.
    EXPECT_EQ(CUtility::GetDatabaseFolder(1, "x.dat", 0, 0), "D:\\RIZIDOZA-KWL\\x.dat");
    EXPECT_EQ(CUtility::GetDatabaseFolder(1, "", 1, 0), "D:\\RIZIDOZA-KWL\\CD\\User1234\\");
}

TEST_F(PathsTest, CreateUserDataFoldersForEachMarket) {
    // CreateUserDataFolders takes no argument: the current market in gApp decides whose drive and
    // user id it uses.
    gApp.m_nMarket = 1;
    ASSERT_EQ(gApp.m_Utility.CreateUserDataFolders(), 1);
    EXPECT_TRUE(fs::is_directory(Local("D:\\ZortCOData-KWL\\CO\\User77")));
    EXPECT_TRUE(fs::is_directory(Local("D:\\ZortCOData-KWL\\Images")));
    EXPECT_TRUE(fs::is_directory(Local("D:\\ZortCOData-KWL\\Colour")));
    // Again: existing folders count as made.
    EXPECT_EQ(gApp.m_Utility.CreateUserDataFolders(), 1);
    gApp.m_nMarket = 0;
    ASSERT_EQ(gApp.m_Utility.CreateUserDataFolders(), 1);
    EXPECT_TRUE(fs::is_directory(Local("C:\\ZortCOData-KWL\\User1234")));

    // A file where the segment folder belongs stops the run there.
    gApp.m_nMarket = 1;
    // A new user on an unused drive, so that no folder made earlier in this test can satisfy or
    // disturb the check.
    gApp.m_MarketSession[1].m_nUserId = 5;
    SetDrive(1, "F");
    fs::create_directories(Local("F:\\ZortCOData-KWL"));
    std::ofstream(Local("F:\\ZortCOData-KWL") / "CO") << "x";
    EXPECT_EQ(gApp.m_Utility.CreateUserDataFolders(), 0);
    // The Images folder is missing because the segment folder is made before it and the first
    // failure ends the run with 0.
    EXPECT_FALSE(fs::exists(Local("F:\\ZortCOData-KWL\\Images")));
}

TEST_F(PathsTest, DeleteFolderTreeNeverFollowsLinks) {
    const fs::path root = Local("C:\\Tree");
    fs::create_directories(root / "a" / "b");
    std::ofstream(root / "a" / "b" / "f.txt") << "1";
    std::ofstream(root / "top.txt") << "2";
    // Links to a folder and a file outside the tree: the links go, the targets stay.
    const fs::path outside = home.path() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep";
    // The links sit at different depths, one to a folder and one to a file, so both the recursion
    // and the top level are tried. Following the first would delete keep.txt outside the tree.
    fs::create_directory_symlink(outside, root / "a" / "link");
    fs::create_symlink(outside / "keep.txt", root / "filelink");

    CUtility::DeleteFolderTree("C:\\Tree");
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));

    // The tree itself given as a link: only the link is removed.
    fs::create_directories(Local("C:\\"));
    // The link is made inside the mapped drive folder, which has to exist first; the deletion of
    // the tree above says nothing about its parent.
    fs::create_directory_symlink(outside, Local("C:\\") / "Linked");
    CUtility::DeleteFolderTree("C:\\Linked");
    EXPECT_FALSE(fs::exists(Local("C:\\") / "Linked"));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    // Paths that leave the data folder are refused.
    CUtility::DeleteFolderTree("C:\\..\\..\\..");
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    // There is nothing to check afterwards: the call passes if it returns normally for a folder
    // that does not exist.
    CUtility::DeleteFolderTree("C:\\does-not-exist");
}

TEST_F(PathsTest, OsVersionMarker) {
    // The marker and the themes are looked for on D, market 1's drive, so both the current and the
    // default market are set to 1.
    gApp.m_nMarket = 1;
    gApp.m_nDefaultMarket = 1;
    const fs::path theme = Local("D:\\ZortCOData-KWL\\Theme");
    const fs::path marker = Local("D:\\ZortCOData-KWL") / "OsVer";
    fs::create_directories(theme);
    std::ofstream(theme / "a.thm") << "t";

    // First run: themes cleared and marker written, no message.
    CUtility::SetOsVersionOverride(5, 1);
    EXPECT_EQ(gApp.m_Utility.CheckOsVersionChange(), 1);
    EXPECT_FALSE(fs::exists(theme));
    // The marker is two 32-bit integers. The second is the major version; the first is 1 for 5.1
    // and 0 for 6.2, so it is not simply the minor number.
    ASSERT_EQ(fs::file_size(marker), 8u);
    int32_t codes[2] = {};
    std::ifstream(marker, std::ios::binary).read(reinterpret_cast<char*>(codes), 8);
    EXPECT_EQ(codes[0], 1);
    EXPECT_EQ(codes[1], 5);
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
    // The check also sets this flag from the major version: 0 for 5.1 here, 1 after the change to
    // 6.2 below.
    EXPECT_EQ(gApp.m_bWindows6OrLater, 0);

    // Same version: nothing happens.
    fs::create_directories(theme);
    // The marker now agrees with the version, so the theme folder made again just before must
    // survive the call.
    EXPECT_EQ(gApp.m_Utility.CheckOsVersionChange(), 1);
    EXPECT_TRUE(fs::exists(theme));

    // Upgrade to 6.x: message, themes cleared, marker rewritten.
    CUtility::SetOsVersionOverride(6, 2);
    EXPECT_EQ(gApp.m_Utility.CheckOsVersionChange(), 1);
    // The message appears only when an existing marker disagrees; the first run, which had none,
    // cleared the themes silently.
    ASSERT_EQ(platform::MessageBoxRecords().size(), 1u);
    EXPECT_EQ(platform::MessageBoxRecords()[0].text,
              "An O.S. change has been detected, your earlier settings will be deleted");
    EXPECT_FALSE(fs::exists(theme));
    std::ifstream(marker, std::ios::binary).read(reinterpret_cast<char*>(codes), 8);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 6);
    EXPECT_EQ(gApp.m_bWindows6OrLater, 1);

    // Without an override the version is the widget toolkit's (6.x), whatever kernel runs: the
    // marker above still matches, so the themes made since then stay.
    CUtility::SetOsVersionOverride(0, 0);
    fs::create_directories(theme);
    std::ofstream(theme / "a.thm") << "t";
    EXPECT_EQ(gApp.m_Utility.CheckOsVersionChange(), 1);
    EXPECT_TRUE(fs::exists(theme / "a.thm"));
    // The record still holds the one message from the upgrade, so this run added none.
    EXPECT_EQ(platform::MessageBoxRecords().size(), 1u);
    std::ifstream(marker, std::ios::binary).read(reinterpret_cast<char*>(codes), 8);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 6);
}

}  // namespace
