// The drives are the one-letter folders of the data folder, C always; their types come from the
// table in the config folder.
#include "platform/drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/paths.h"
#include "tests/common/temp_home.h"

namespace fs = std::filesystem;

namespace {

// An existing C folder must not list C twice, and the result comes back in upper case and in
// order: folders made as e, D, C are read as C, D, E.
TEST(Drives, CAlwaysAndEveryOneLetterFolderOfTheData) {
    TempHome home;
    EXPECT_EQ(std::vector<char>{'C'}, platform::DriveLetters());  // before the data folder exists
    const fs::path data = platform::DataFolder();
    fs::create_directories(data / "e");
    fs::create_directories(data / "D");
    fs::create_directories(data / "C");
    fs::create_directories(data / "ab");  // not a drive
    fs::create_directories(data / "7");
    std::ofstream(data / "F") << "a file is no drive";
    EXPECT_EQ((std::vector<char>{'C', 'D', 'E'}), platform::DriveLetters());
}

TEST(Drives, TypesComeFromTheTableAndDefaultToFixed) {
    TempHome home;
    ASSERT_TRUE(platform::EnsureFolders());
    // H gets a table row but no folder, so the cases below can tell a typed letter from one that
    // exists.
    for (const char* d : {"D", "E", "F", "G"}) fs::create_directories(platform::DataFolder() / d);
    // The row for E has spaces round both parts and an odd mix of cases, so matching must trim and
    // ignore case. A comment row and a row without an equals sign must not spoil the rows after
    // them.
    std::ofstream(platform::DriveTypeTable()) << "; drive types\n"
                                                 "D=removable\n"
                                                 " e = Remote \n"
                                                 "F=optical\n"
                                                 "G=unheard-of\n"
                                                 "garbage line\n"
                                                 "H=cdrom\n";
    struct Case {
        const char* root;
        UINT type;
    };
    // A root is one letter, alone or followed by a colon and perhaps a slash of either kind.
    // Anything longer, such as C:\x, has no root.
    const Case cases[] = {
        {"C:\\", DRIVE_FIXED},      {"c", DRIVE_FIXED},          {"D:\\", DRIVE_REMOVABLE},
        {"d:", DRIVE_REMOVABLE},    {"E:/", DRIVE_REMOTE},       {"F:\\", DRIVE_CDROM},
        {"G:\\", DRIVE_FIXED},      {"H:\\", DRIVE_NO_ROOT_DIR},  // typed, but no such folder
        {"Q:\\", DRIVE_NO_ROOT_DIR}, {"", DRIVE_NO_ROOT_DIR},     {"DD", DRIVE_NO_ROOT_DIR},
        {"1:\\", DRIVE_NO_ROOT_DIR}, {"C:\\x", DRIVE_NO_ROOT_DIR},
    };
    for (const Case& c : cases) EXPECT_EQ(c.type, platform::GetDriveType(c.root)) << c.root;
    // D turns from removable to fixed within one process, so a table remembered from the first
    // call would fail here.
    fs::remove(platform::DriveTypeTable());
    EXPECT_EQ(DRIVE_FIXED, platform::GetDriveType("D:\\"));
}

}  // namespace
