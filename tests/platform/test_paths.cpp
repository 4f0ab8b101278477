/*
 * Checks how the platform folders are derived from the environment and how Windows-style path text
 * is turned into a path below the data folder. Tests create a TempHome before they call into the
 * platform code, so the folders resolve to a throwaway place while that object lives. The mapping
 * tests take DataFolder() once as their base and compare what MapPath returns with paths built on
 * it; an empty result means the input was refused.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "tests/common/temp_home.h"

namespace fs = std::filesystem;

namespace {

TEST(Paths, FoldersFollowZortcoHomeOnEveryCall) {
    TempHome first;
    EXPECT_EQ(platform::RuntimeRoot(), first.path());
    EXPECT_EQ(platform::ConfigFolder(), first.path() / "config");
    EXPECT_EQ(platform::DataFolder(), first.path() / "data");
    {
        // The inner home takes over only for this block. Its destructor puts the outer value back,
        // which the check after the block relies on; a folder cached at first use would fail one
        // of the two checks.
        TempHome second;
        EXPECT_EQ(platform::DataFolder(), second.path() / "data");
    }
    EXPECT_EQ(platform::DataFolder(), first.path() / "data");

    ASSERT_TRUE(platform::EnsureFolders());
    for (const fs::path& p : {platform::RuntimeRoot(), platform::ConfigFolder(), platform::DataFolder(), platform::RunFolder()}) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The mask drops the file type bits and leaves the permissions, which must be exactly
        // owner-only.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
}

TEST(Paths, WithoutZortcoHomeTheXdgFoldersAreUsed) {
    TempHome keep;  // puts the variable back afterwards
    const char* oldHome = std::getenv("HOME");
    // Copied before the variable is changed, because the pointer from getenv may not survive a
    // later setenv.
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    ::unsetenv("ZORTCO_HOME");
    ::setenv("HOME", "/home/dealer", 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    // Without the variable, the runtime root and the data folder are the same folder, while the
    // configuration lives in a separate tree.
    EXPECT_EQ(platform::RuntimeRoot(), fs::path("/home/dealer/.local/share/zortco"));
    EXPECT_EQ(platform::DataFolder(), fs::path("/home/dealer/.local/share/zortco"));
    EXPECT_EQ(platform::ConfigFolder(), fs::path("/home/dealer/.config/zortco"));
    if (oldHome != nullptr) ::setenv("HOME", savedHome.c_str(), 1);
    else ::unsetenv("HOME");
}

// The drive letter becomes an upper-case first folder, and ".." may undo folders but not climb
// past the drive or the data folder. For example "C:\a\..\b" enters C, enters a, leaves it and
// ends as C/b, while "C:\..\D\x" would leave C and is refused.
TEST(Paths, MapPathTable) {
    TempHome home;
    const fs::path data = platform::DataFolder();
    struct Case {
        const char* in;
        const char* out;  // relative to the data folder; null: refused
    };
    const Case cases[] = {
        {"C:\\ZortCOData-KWL\\x", "C/ZortCOData-KWL/x"},
        {"e:\\RIZIDOZA-KWL\\User1234\\", "E/RIZIDOZA-KWL/User1234"},
        {"E:\\RIZIDOZA-KWL\\\\User1", "E/RIZIDOZA-KWL/User1"},  // doubled separators of the path kinds
        {"D:\\", "D"},
        {"D:", "D"},
        {".\\appln.log", "appln.log"},
        {"abc\\def", "abc/def"},
        {"abc/def\\.\\ghi", "abc/def/ghi"},
        {"a\\b\\..\\c", "a/c"},
        {".\\", ""},
        {"C:\\a\\..\\b", "C/b"},
        {"a\\..", ""},
        {"..\\x", nullptr},
        {"a\\..\\..\\x", nullptr},
        {"C:\\..\\D\\x", nullptr},
        {"C:\\a\\..\\..\\x", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
        {"\\\\server\\share\\x", nullptr},
        {"//server/share", nullptr},
        {":\\ZortCOData-KWL", nullptr},  // empty drive text
        {"AB:\\x", nullptr},
        {"1:\\x", nullptr},
        {"C:\\a:b", nullptr},
        {"x::$DATA", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto mapped = platform::MapPath(c.in);
        if (c.out == nullptr) {
            // Prints the unexpected mapping when a path that should be refused is accepted.
            EXPECT_FALSE(mapped.has_value()) << c.in << " -> " << mapped.value_or("");
        } else {
            ASSERT_TRUE(mapped.has_value()) << c.in;
            // Joining an empty path would add a trailing separator and compare unequal, so an
            // empty expectation stands for the data folder itself.
            EXPECT_EQ(*mapped, std::string(c.out).empty() ? data : data / c.out) << c.in;
        }
    }
    // The explicit length carries the NUL into the call; as a plain C string the input would end
    // after "a" and be accepted.
    EXPECT_FALSE(platform::MapPath(std::string_view("a\0b", 3)).has_value());
}

TEST(Paths, MapPathFindsExistingNamesWithoutRegardToCase) {
    TempHome home;
    const fs::path data = platform::DataFolder();
    fs::create_directories(data / "C" / "zortcodata-kwl" / "CO" / "User7");
    EXPECT_EQ(platform::MapPath("C:\\ZortCOData-KWL\\co\\user7\\MW1.dat"),
              data / "C" / "zortcodata-kwl" / "CO" / "User7" / "MW1.dat");
    // The marker file's spelling of the same root lands in the same folder.
    EXPECT_EQ(platform::MapPath("c:\\ZORTCODATA-KWL\\OsVer"), data / "C" / "zortcodata-kwl" / "OsVer");
    // A name that does not exist yet keeps its spelling, and so does everything after it.
    EXPECT_EQ(platform::MapPath("C:\\ZortCOData-KWL\\New\\co"), data / "C" / "zortcodata-kwl" / "New" / "co");

    // Two spellings on disk: the exact one wins, else a fixed choice.
    fs::create_directories(data / "Dup");
    fs::create_directories(data / "DUP");
    EXPECT_EQ(platform::MapPath("Dup"), data / "Dup");
    // Neither folder matches "dup" exactly, so the result must not depend on the order in which
    // the directory lists them. DUP comes before Dup in byte order.
    EXPECT_EQ(platform::MapPath("dup"), data / "DUP");
    // Non-ASCII names fold too.
    fs::create_directories(data / "\xC3\x9C" "ber");
    // The literals are split because "b" and "B" are hex digits and would otherwise be read as
    // part of the escape before them.
    EXPECT_EQ(platform::MapPath("\xC3\xBC" "BER"), data / "\xC3\x9C" "ber");
}

}  // namespace
