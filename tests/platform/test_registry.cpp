/*
 * Exercises a registry emulation that keeps keys and values in one settings file, through the
 * Windows-style calls and handles that callers use. Most checks follow one pattern: create a key,
 * write through its handle, drop the cached tree, then open the key again and compare what comes
 * from the file. Others put the file itself under stress, by blocking its temporary name, editing
 * it from outside, filling it with broken text, or writing from several threads and a second
 * process. The fixture gives each test its own home folder and clears the store's process-wide
 * state around it.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "tests/common/temp_home.h"

namespace {

const char* const kAppKey = "SOFTWARE\\XQELT\\ZortCO-KWL\\Application Settings";

// The home member is built before SetUp and destroyed after TearDown, so both resets run while the
// temporary folders are in force. Without them, a tree cached by one test could leak into the
// next.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ResetRegistryForTests(); }
    void TearDown() override { platform::ResetRegistryForTests(); }

    // Returns null when creation fails, since EXPECT_EQ records the failure and carries on; the
    // ASSERT macros cannot be used in a function that returns a value. The caller closes the
    // handle.
    static HKEY Create(const char* path, DWORD* disposition = nullptr) {
        HKEY h = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                 nullptr, &h, disposition),
                  ERROR_SUCCESS);
        return h;
    }
    // Null stands for every kind of failure, so tests that care about the exact error call
    // RegOpenKeyEx themselves.
    static HKEY Open(const char* path) {
        HKEY h = nullptr;
        return RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS ? h : nullptr;
    }
    // The size counts the terminating NUL, so "CONN1" is written as 6 bytes and an empty text as
    // 1.
    static LONG SetSz(HKEY h, const std::string& name, const std::string& text) {
        return RegSetValueEx(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1));
    }
    // The text as the settings wrapper reads it: size first, then the bytes up to the first NUL.
    static std::optional<std::string> GetSz(HKEY h, const std::string& name) {
        DWORD size = 0;
        DWORD type = 0;
        if (RegQueryValueEx(h, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
        // The spare zero byte ends the text even if the stored value has no NUL of its own.
        std::vector<BYTE> buf(size + 1, 0);
        // size still holds the length from the first query, which the buffer is sure to fit.
        if (RegQueryValueEx(h, name.c_str(), nullptr, &type, buf.data(), &size) != ERROR_SUCCESS) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(buf.data()));
    }
    // Names by index until the end, through RegEnumKeyEx or RegEnumValue.
    template <typename Enum>
    static std::vector<std::string> Names(HKEY h, Enum enumerate) {
        std::vector<std::string> names;
        char name[260];
        for (DWORD i = 0;; ++i) {
            // The size goes in as the buffer's capacity and comes back as the name's length, so it
            // has to be set afresh for each index.
            DWORD size = sizeof name;
            const LONG rc = enumerate(h, i, name, &size);
            if (rc == ERROR_NO_MORE_ITEMS) break;
            EXPECT_EQ(rc, ERROR_SUCCESS);
            // An unexpected error must end the loop as well: the index has no upper bound, and a
            // call that kept failing would never reach the normal end.
            if (rc != ERROR_SUCCESS) break;
            EXPECT_EQ(size, std::strlen(name));
            names.emplace_back(name);
        }
        return names;
    }
    static std::vector<std::string> SubKeys(HKEY h) {
        // The lambda fixes the short four-argument form, so Names can drive keys and values in the
        // same way.
        return Names(h, [](HKEY k, DWORD i, char* n, DWORD* sz) { return RegEnumKeyEx(k, i, n, sz); });
    }
    static std::vector<std::string> ValueNames(HKEY h) {
        return Names(h, [](HKEY k, DWORD i, char* n, DWORD* sz) { return RegEnumValue(k, i, n, sz); });
    }
    // Forgets the cached tree so the next call reads registry.ini again.
    static void Reload() { platform::ResetRegistryForTests(); }

    TempHome home;
};

TEST_F(RegistryTest, CreateOpenSetAndQueryTheThreeTypesSurviveReload) {
    // Starts as a non-null value so that the check below proves a failed open sets the handle to
    // null.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kAppKey, 0, KEY_ALL_ACCESS, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);

    DWORD disposition = 0;
    // One call creates every missing level of the path; the second call finds the key and hands
    // out another handle to it. Closing that second handle must leave h usable, as the writes
    // below show.
    HKEY h = Create(kAppKey, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    HKEY again = Create(kAppKey, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
    // A closed handle is no longer known to the store, so closing it twice is an error and not a
    // second release.
    EXPECT_EQ(RegCloseKey(again), ERROR_INVALID_HANDLE);

    ASSERT_EQ(SetSz(h, "CODefault", "CONN1"), ERROR_SUCCESS);
    ASSERT_EQ(SetSz(h, "Empty", ""), ERROR_SUCCESS);
    const DWORD limit = 50000;
    ASSERT_EQ(RegSetValueEx(h, "Limit", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&limit), 4), ERROR_SUCCESS);
    // Zero bytes at the start and in the middle show that binary data is kept by length and not
    // cut at the first NUL.
    const BYTE blob[] = {0x00, 0xFF, 0x10, 0x00, 0x7F};
    ASSERT_EQ(RegSetValueEx(h, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);

    Reload();
    h = Open(kAppKey);
    ASSERT_NE(h, nullptr);
    DWORD type = 0;
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueEx(h, "CODefault", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 6u);  // the NUL is stored
    EXPECT_EQ(GetSz(h, "CODefault"), "CONN1");
    ASSERT_EQ(RegQueryValueEx(h, "Empty", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 1u);

    DWORD n = 0;
    // The size is in and out: it must hold the buffer's capacity before each read, and holds the
    // value's length afterwards.
    size = sizeof n;
    ASSERT_EQ(RegQueryValueEx(h, "Limit", nullptr, &type, reinterpret_cast<BYTE*>(&n), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(n, 50000u);

    BYTE out[16] = {};
    size = sizeof out;
    ASSERT_EQ(RegQueryValueEx(h, "Blob", nullptr, &type, out, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(size, sizeof blob);
    EXPECT_EQ(std::memcmp(out, blob, sizeof blob), 0);

    EXPECT_EQ(RegQueryValueEx(h, "Nope", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    // Every handle opened above has been closed by now, and the failed open must not have left one
    // behind.
    EXPECT_EQ(platform::RegistryOpenHandleCount(), 0u);

    struct stat st {};
    ASSERT_EQ(::stat(platform::RegistryFile().c_str(), &st), 0);
    // The settings are readable and writable by the owner only, and a finished save leaves no
    // temporary file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(platform::RegistryFile().string() + ".tmp"));
}

TEST_F(RegistryTest, FailedWriteIsReportedAndNotKept) {
    HKEY h = Create("Disk");
    ASSERT_EQ(SetSz(h, "kept", "1"), ERROR_SUCCESS);
    // The temporary file cannot be made (root ignores permissions, so block its name instead).
    const std::filesystem::path tmp = platform::RegistryFile().string() + ".tmp";
    // A directory under the temporary file's name makes each save fail until it is removed.
    ASSERT_TRUE(std::filesystem::create_directory(tmp));
    EXPECT_EQ(SetSz(h, "lost", "2"), ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(GetSz(h, "lost"), std::nullopt);
    // Deleting also has to save the file. When that fails the value must stay in memory, or the
    // tree would differ from what is on disk.
    EXPECT_EQ(RegDeleteValue(h, "kept"), ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(GetSz(h, "kept"), "1");
    std::filesystem::remove(tmp);
    // The same handle works again once the block is gone; a failed save does not spoil it.
    EXPECT_EQ(SetSz(h, "lost", "2"), ERROR_SUCCESS);
    Reload();
    HKEY again = Open("Disk");
    EXPECT_EQ(GetSz(again, "lost"), "2");
    EXPECT_EQ(GetSz(again, "kept"), "1");
    RegCloseKey(again);
    RegCloseKey(h);
}

// Covers the size protocol: a buffer that is too small gives ERROR_MORE_DATA, and for value data
// the size needed comes back, here 100000 characters plus the NUL. GetSz depends on that size to
// read the value whole.
TEST_F(RegistryTest, SmallBufferGivesMoreDataAndLongValuesReadWhole) {
    HKEY h = Create("Software\\Test");
    const std::string longText(100000, 'x');
    ASSERT_EQ(SetSz(h, "Long", longText), ERROR_SUCCESS);

    BYTE small[8];
    DWORD size = sizeof small;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueEx(h, "Long", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, longText.size() + 1);
    EXPECT_EQ(GetSz(h, "Long"), longText);

    // Too small for both names used here: "LongName" needs 9 bytes and "Long" needs 5 with its
    // NUL.
    char name[4];
    HKEY sub = nullptr;
    ASSERT_EQ(RegCreateKeyEx(h, "LongName", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
    RegCloseKey(sub);
    HKEY parent = Open("Software\\Test");
    DWORD nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyEx(parent, 0, name, &nameSize), ERROR_MORE_DATA);
    // Set again because the failed call before it may have changed the size.
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumValue(parent, 0, name, &nameSize), ERROR_MORE_DATA);
    // Now the name fits and only the data does not, which shows that the two buffers are checked
    // separately.
    DWORD dataSize = 4;
    char valueName[16];
    nameSize = sizeof valueName;
    EXPECT_EQ(RegEnumValue(parent, 0, valueName, &nameSize, nullptr, &type, small, &dataSize), ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, longText.size() + 1);
    RegCloseKey(parent);
    RegCloseKey(h);
}

TEST_F(RegistryTest, EnumerationIsSortedWithoutCaseAndKeepsCase) {
    HKEY h = Create("User Settings");
    for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2", "10", "9"}) {
        HKEY sub = nullptr;
        ASSERT_EQ(RegCreateKeyEx(h, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
        RegCloseKey(sub);
    }
    // Names sort as text with case folded: "10" comes before "9" because '1' is less than '9', and
    // "Alpha" comes before "ALPHA2" because it is its prefix.
    const std::vector<std::string> expected = {"10", "9", "Alpha", "ALPHA2", "beta", "gamma"};
    EXPECT_EQ(SubKeys(h), expected);
    char name[260];
    DWORD size = sizeof name;
    // The six names have the indexes 0 to 5, so 6 is the first index past the end.
    EXPECT_EQ(RegEnumKeyEx(h, 6, name, &size), ERROR_NO_MORE_ITEMS);

    // A lookup in another case finds the key; the stored case stays as first written.
    HKEY alpha = Open("user settings\\ALPHA");
    ASSERT_NE(alpha, nullptr);
    ASSERT_EQ(SetSz(alpha, "Theme", "dark"), ERROR_SUCCESS);
    // This replaces the data of "Theme" and does not add a second value. The name keeps its first
    // spelling, so the list below has two entries.
    ASSERT_EQ(SetSz(alpha, "THEME", "light"), ERROR_SUCCESS);
    ASSERT_EQ(SetSz(alpha, "colour", "1"), ERROR_SUCCESS);
    EXPECT_EQ(GetSz(alpha, "theme"), "light");
    EXPECT_EQ(ValueNames(alpha), (std::vector<std::string>{"colour", "Theme"}));

    DWORD type = 0;
    BYTE data[8];
    DWORD dataSize = sizeof data;
    size = sizeof name;
    // "colour" sorts first, so index 1 is "Theme".
    ASSERT_EQ(RegEnumValue(alpha, 1, name, &size, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Theme");
    EXPECT_EQ(type, REG_SZ);
    // The returned data size includes the NUL, so the expected string is built with 6 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), dataSize), std::string("light", 6));

    // The same order after reading the file back.
    Reload();
    HKEY again = Open("USER SETTINGS");
    EXPECT_EQ(SubKeys(again), expected);
    RegCloseKey(again);
    RegCloseKey(alpha);
    RegCloseKey(h);
}

TEST_F(RegistryTest, EmptyPathComponentsAreSkipped) {
    // A market-0 user key is built as "...\User Settings\" + "\" + user id.
    HKEY h = Create("SOFTWARE\\XQELT\\ZortCO-KWL\\User Settings\\\\1234\\");
    ASSERT_NE(h, nullptr);
    RegCloseKey(h);
    // The usual spelling has to reach the key created above. If empty components made keys of
    // their own, this open would find nothing.
    HKEY plain = Open("SOFTWARE\\XQELT\\ZortCO-KWL\\User Settings\\1234");
    EXPECT_NE(plain, nullptr);
    RegCloseKey(plain);
}

TEST_F(RegistryTest, DeleteValueAndKeys) {
    // Creates A, B and C in one call; the handle refers to C, the deepest key, and is kept open
    // while the keys are deleted.
    HKEY h = Create("A\\B\\C");
    ASSERT_EQ(SetSz(h, "v", "1"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(h, "V"), ERROR_SUCCESS);
    EXPECT_EQ(GetSz(h, "v"), std::nullopt);
    EXPECT_EQ(RegDeleteValue(h, "v"), ERROR_FILE_NOT_FOUND);

    HKEY a = Open("A");
    // A key with sub-keys stays: callers delete a tree from its leaves up.
    EXPECT_EQ(RegDeleteKey(a, "B"), ERROR_ACCESS_DENIED);
    EXPECT_NE(Open("A\\B\\C"), nullptr);
    // The name may be a path of several levels, and is matched without regard to case. With C
    // gone, B has no sub-keys left and can be deleted next.
    EXPECT_EQ(RegDeleteKey(a, "b\\c"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(a, "B"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(a, "B"), ERROR_FILE_NOT_FOUND);
    // An empty name would mean the handle's own key, so it is refused as a bad parameter.
    EXPECT_EQ(RegDeleteKey(a, ""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SubKeys(a), std::vector<std::string>{});

    // A handle to a deleted key reads and writes nothing.
    DWORD size = 0;
    // The handle itself is still open, so the error says that the key is gone and not that the
    // handle is invalid.
    EXPECT_EQ(RegQueryValueEx(h, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(SetSz(h, "v", "2"), ERROR_KEY_DELETED);
    // The refused write must not have brought the deleted path back.
    EXPECT_EQ(Open("A\\B"), nullptr);

    // No machine-wide store: nothing to find or create there.
    HKEY machine = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS, &machine), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(machine, nullptr);
    // Creating is refused with another error than opening: a lookup simply finds nothing, while a
    // create has nowhere to put the key.
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &machine, nullptr),
              ERROR_ACCESS_DENIED);

    // Bogus handles are refused, not followed.
    EXPECT_EQ(SetSz(reinterpret_cast<HKEY>(0x12345678), "v", "1"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    RegCloseKey(h);
    RegCloseKey(a);
}

// Names and texts hold characters that carry meaning in a settings file, such as brackets, quotes,
// semicolons and line breaks, along with control bytes, UTF-8 and outer blanks. Each must come
// back unchanged after the file is written and parsed again.
TEST_F(RegistryTest, AnyTextSurvivesTheFile) {
    // No key name holds a backslash, because that separates the levels of a key path. Value names
    // have no such limit and do include it.
    const std::vector<std::string> keyNames = {"a=b;c,d", "[sec]", "50%", "\xC3\xBCn\xC3\xAF", "quote\"d", "tab\tnl\nx", "#x", ";y"};
    const std::vector<std::string> texts = {
        "C:\\ZortCOData-KWL\\", "a=b", "; not a comment", "x,y,z", "[User Settings]", "line1\nline2\r\n",
        "\"quoted\"", "\xE2\x82\xB9 100", "\x01\x02\x7f", "", " lead and trail ", "\\x41", "%41"};
    HKEY base = Create("Escapes");
    for (const auto& k : keyNames) {
        HKEY sub = nullptr;
        ASSERT_EQ(RegCreateKeyEx(base, k.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS) << k;
        // The "#" and index keep each value name distinct and not empty, even for the empty text,
        // whose value is named "#9".
        for (size_t i = 0; i < texts.size(); ++i) {
            // The value names carry the same awkward characters, backslash included.
            ASSERT_EQ(SetSz(sub, texts[i] + "#" + std::to_string(i), texts[i]), ERROR_SUCCESS);
        }
        RegCloseKey(sub);
    }
    RegCloseKey(base);

    Reload();
    base = Open("escapes");
    ASSERT_NE(base, nullptr);
    // Equal counts show that no key name was split into several keys or merged with another.
    EXPECT_EQ(SubKeys(base).size(), keyNames.size());
    for (const auto& k : keyNames) {
        HKEY sub = nullptr;
        ASSERT_EQ(RegOpenKeyEx(base, k.c_str(), 0, KEY_ALL_ACCESS, &sub), ERROR_SUCCESS) << k;
        for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(GetSz(sub, texts[i] + "#" + std::to_string(i)), texts[i]) << k;
        RegCloseKey(sub);
    }
    RegCloseKey(base);
}

TEST_F(RegistryTest, WritesFromManyThreadsAreAllKeptAndSeenAtOnce) {
    HKEY h = Create("Threads");
    constexpr int kThreads = 4;
    constexpr int kWrites = 40;
    // Atomic because all the threads may add to it; it is read only after they have been joined.
    std::atomic<int> misses{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes t while threads start.
        // The rest is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            // Each thread opens its own handle, in another case than the key was created with, yet
            // all of them write to the same key.
            HKEY own = Open("threads");
            for (int i = 0; i < kWrites; ++i) {
                const std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
                SetSz(own, name, name);
                // Visible at once, through another handle too.
                if (GetSz(h, name) != name) ++misses;
            }
            RegCloseKey(own);
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(misses.load(), 0);
    // 4 threads with 40 differently named writes make 160 values. They are counted here in the
    // live store, and again after the reload from the file alone.
    EXPECT_EQ(ValueNames(h).size(), static_cast<size_t>(kThreads * kWrites));
    Reload();
    HKEY again = Open("Threads");
    EXPECT_EQ(ValueNames(again).size(), static_cast<size_t>(kThreads * kWrites));
    RegCloseKey(again);
    RegCloseKey(h);
}

// Both processes save the whole file, so a save based on an outdated tree would drop the other
// side's values. The test lets 60 writes of each side race and then looks for all of them.
TEST_F(RegistryTest, SecondProcessWritesBesideWithoutLosingWrites) {
    HKEY h = Create("Shared");
    ASSERT_EQ(SetSz(h, "before", "1"), ERROR_SUCCESS);
    EXPECT_EQ(GetSz(h, "before"), "1");  // the tree is now cached here

    constexpr int kWrites = 60;
    // The child starts with a copy of the parent's memory, including the cached tree and the
    // store's state, and from then on the two share only the file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The installer's side: its own handle, its own writes, racing ours.
        HKEY mine = nullptr;
        int bad = 0;
        // _exit ends the child without running destructors or the rest of the test program, which
        // belong to the parent. Code 2 means the key could not be opened, 1 that some write
        // failed.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, "SHARED", 0, KEY_ALL_ACCESS, &mine) != ERROR_SUCCESS) ::_exit(2);
        for (int i = 0; i < kWrites; ++i) {
            const std::string v = std::to_string(i);
            if (RegSetValueEx(mine, ("c" + v).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                              static_cast<DWORD>(v.size() + 1)) != ERROR_SUCCESS)
                ++bad;
        }
        ::_exit(bad == 0 ? 0 : 1);
    }
    // These checks do not stop the test when they fail, so the child is still waited for.
    for (int i = 0; i < kWrites; ++i) EXPECT_EQ(SetSz(h, "p" + std::to_string(i), std::to_string(i)), ERROR_SUCCESS);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Every write of both processes is there, seen through the handle opened before.
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(GetSz(h, "c" + std::to_string(i)), std::to_string(i));
        EXPECT_EQ(GetSz(h, "p" + std::to_string(i)), std::to_string(i));
    }
    EXPECT_EQ(GetSz(h, "before"), "1");
    RegCloseKey(h);
}

// A Qt message handler is a plain function and cannot capture anything, so the list to fill is
// passed through this pointer. It is null outside the capture, and messages are then dropped.
std::vector<std::string>* g_logged = nullptr;
void CaptureLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (g_logged != nullptr) g_logged->push_back(text.toStdString());
}

TEST_F(RegistryTest, BrokenFileGivesEmptySettingsAndIsKeptAside) {
    // Each text breaks the format in its own way: an unclosed string, a value before any key, a
    // root that is not kept, a dword with nine hex digits where 32 bits hold eight, a bad hex
    // digit, an unclosed key line, and raw bytes. The last needs its explicit length because it
    // begins with a NUL.
    const std::vector<std::string> broken = {
        "[HKEY_CURRENT_USER\\A]\n\"v\"=sz:\"unterminated\n",
        "\"v\"=sz:\"outside any key\"\n",
        "[HKEY_LOCAL_MACHINE\\A]\n",
        "[HKEY_CURRENT_USER\\A]\n\"v\"=dword:123456789\n",
        "[HKEY_CURRENT_USER\\A]\n\"v\"=hex:0g\n",
        "[HKEY_CURRENT_USER\\A\n",
        std::string("\x00\x01\x02garbage", 10),
    };
    int round = 0;
    for (const auto& text : broken) {
        SCOPED_TRACE(round);
        // A new home for each text means that the kept copies counted below come from this round
        // alone.
        TempHome own;
        platform::ResetRegistryForTests();
        // The folder must exist first, since opening a file stream does not create directories.
        ASSERT_TRUE(platform::EnsureFolders());
        {
            std::ofstream f(platform::RegistryFile(), std::ios::binary);
            f << text;
        }
        std::vector<std::string> logged;
        g_logged = &logged;
        const QtMessageHandler previous = qInstallMessageHandler(CaptureLog);
        HKEY h = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A", 0, KEY_ALL_ACCESS, &h), ERROR_FILE_NOT_FOUND);
        // The same call again on purpose: the file has not changed, so no second message may be
        // logged.
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "A", 0, KEY_ALL_ACCESS, &h), ERROR_FILE_NOT_FOUND);
        qInstallMessageHandler(previous);
        // Cleared once the handler is restored, because the list it points to lives only for this
        // round.
        g_logged = nullptr;
        // An ASSERT, since the checks below read the first entry and need it to be there.
        ASSERT_EQ(logged.size(), 1u);  // one line per unreadable version of the file, not per call
        EXPECT_NE(logged[0].find("registry.ini"), std::string::npos);
        EXPECT_NE(logged[0].find("not a valid settings file"), std::string::npos);

        // The first write keeps the broken file beside the new one.
        h = Create("B");
        ASSERT_EQ(SetSz(h, "v", "new"), ERROR_SUCCESS);
        RegCloseKey(h);
        int kept = 0;
        for (const auto& e : std::filesystem::directory_iterator(platform::ConfigFolder())) {
            if (e.path().filename().string().starts_with("registry.ini.corrupt-")) {
                std::ifstream in(e.path(), std::ios::binary);
                std::stringstream content;
                content << in.rdbuf();
                // The copy must hold the broken text byte for byte, so that its content can still
                // be recovered by hand.
                EXPECT_EQ(content.str(), text);
                ++kept;
            }
        }
        // Creating the key and setting the value both come before this count, yet only one copy
        // may exist: the second change already finds a valid file.
        EXPECT_EQ(kept, 1);
        ++round;
    }
    platform::ResetRegistryForTests();
}

// Each save writes the file aside, syncs it and renames it over: a window that saves its layout
// at every change would pay that for nothing. A value written as it already stands (name, type
// and bytes, as the file holds it now) leaves the file as it is; anything else rewrites it.
TEST_F(RegistryTest, AWriteOfTheValueAlreadyThereLeavesTheFileAlone) {
    HKEY h = Create("Same");
    ASSERT_EQ(SetSz(h, "v", "one"), ERROR_SUCCESS);
    // A save renames a new file over the old one, so the inode number changes with each rewrite
    // and stays when the file is left alone. Comparing times could miss two saves close together.
    auto inode = [] {
        struct stat st {};
        EXPECT_EQ(::stat(platform::RegistryFile().c_str(), &st), 0);
        return st.st_ino;
    };
    const DWORD number = 7;
    struct Write {
        const char* what;
        std::function<LONG()> write;
        bool rewrites;
    };
    // The order matters, as each row starts from what the row before left. After "two" is stored
    // as text, the binary row writes the same 4 bytes, NUL included, so only the type differs. The
    // number is new the first time and unchanged the second.
    const Write writes[] = {
        {"the same text", [&] { return SetSz(h, "v", "one"); }, false},
        {"the same text, the name in other case", [&] { return SetSz(h, "V", "one"); }, false},
        {"another text", [&] { return SetSz(h, "v", "two"); }, true},
        {"the same bytes as another type",
         [&] { return RegSetValueEx(h, "v", 0, REG_BINARY, reinterpret_cast<const BYTE*>("two"), 4); }, true},
        {"a new value", [&] { return RegSetValueEx(h, "n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4); },
         true},
        {"the same number", [&] { return RegSetValueEx(h, "n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4); },
         false},
    };
    for (const Write& w : writes) {
        // Taken just before the write, so the comparison covers this row only.
        const ino_t before = inode();
        EXPECT_EQ(w.write(), ERROR_SUCCESS) << w.what;
        EXPECT_EQ(inode() != before, w.rewrites) << w.what;
    }
    // The file changed behind the store (another process): the value is compared with the file.
    {
        std::ofstream f(platform::RegistryFile(), std::ios::binary | std::ios::trunc);
        f << "[HKEY_CURRENT_USER\\Same]\r\n\"v\"=sz:\"other\"\r\n";
    }
    // No reload is asked for: the read itself has to notice that the file was replaced from
    // outside.
    ASSERT_EQ(GetSz(h, "v"), "other");
    // The file now says "other", so this is a real change and must be saved. The reload after it
    // proves that "one" reached the file.
    ASSERT_EQ(SetSz(h, "v", "one"), ERROR_SUCCESS);
    Reload();
    HKEY again = Open("Same");
    EXPECT_EQ(GetSz(again, "v"), "one");
    // With the file unwritable a change fails as before, and a write of what stands needs no file.
    const std::filesystem::path tmp = platform::RegistryFile().string() + ".tmp";
    ASSERT_TRUE(std::filesystem::create_directory(tmp));
    EXPECT_EQ(SetSz(again, "v", "one"), ERROR_SUCCESS);
    EXPECT_EQ(SetSz(again, "v", "three"), ERROR_REGISTRY_IO_FAILED);
    // The failed change must leave the old value in place for later reads.
    EXPECT_EQ(GetSz(again, "v"), "one");
    std::filesystem::remove(tmp);
    RegCloseKey(again);
    RegCloseKey(h);
}

TEST_F(RegistryTest, HandEditedFileIsReadAgain) {
    HKEY h = Create("Edited");
    ASSERT_EQ(SetSz(h, "v", "old"), ERROR_SUCCESS);
    {
        std::ofstream f(platform::RegistryFile(), std::ios::binary | std::ios::trunc);
        // The text uses what a person might write: a comment line, CRLF line ends, and "V" where
        // the store had "v". The number is hexadecimal: c350 is 12*4096 + 3*256 + 5*16 = 50000.
        f << "; edited by hand\r\n[HKEY_CURRENT_USER\\Edited]\r\n\"V\"=sz:\"new\"\r\n\"n\"=dword:0000c350\r\n";
    }
    // Read through the handle opened before the edit, without a reload, so handles must stay valid
    // when the tree is read again.
    EXPECT_EQ(GetSz(h, "v"), "new");
    DWORD n = 0;
    DWORD size = sizeof n;
    ASSERT_EQ(RegQueryValueEx(h, "N", nullptr, nullptr, reinterpret_cast<BYTE*>(&n), &size), ERROR_SUCCESS);
    EXPECT_EQ(n, 50000u);
    RegCloseKey(h);
}

}  // namespace
