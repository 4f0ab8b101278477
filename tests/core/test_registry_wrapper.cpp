// The registry key wrapper over the settings store.
#include <gtest/gtest.h>

#include <string>

#include "core/registry.h"
#include "platform/registry.h"
#include "tests/common/temp_home.h"

namespace {

// The tests place their keys at or below this path, under the current user.
constexpr const char* kBase = "SOFTWARE\\XQELT\\ZortCO-KWL";

// Gives each test an empty settings store and checks afterwards that the wrappers have closed
// their keys.
class RegistryWrapperTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ResetRegistryForTests(); }
    void TearDown() override {
        // The wrappers are local to the test bodies and are destroyed before TearDown runs, so a
        // handle still open here was leaked. The check must come before the reset.
        EXPECT_EQ(platform::RegistryOpenHandleCount(), 0u) << "a wrapper left a key open";
        platform::ResetRegistryForTests();
    }
    TempHome home;
};

TEST_F(RegistryWrapperTest, ReadStringDefaultStoresDefaultOnceAndNeverCreatesKey) {
    CRegistry reg;
    // Key missing: nothing is written and the text is empty.
    EXPECT_EQ(reg.ReadStringDefault(HKEY_CURRENT_USER, kBase, "Application Settings", "BackUPDrive", "A"), "");
    // The failed read leaves the wrapper without a key, and the next line shows that it did not
    // create one either.
    EXPECT_EQ(reg.GetKey(), nullptr);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, std::string(kBase) + "\\Application Settings"));

    // The last argument 1 creates a missing key; with 0, as in later tests, only an existing key
    // is opened.
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kBase, "Application Settings", 1));
    EXPECT_EQ(reg.GetDisposition(), REG_CREATED_NEW_KEY);
    // Now that the key exists, the missing value is written with its default and that default is
    // returned.
    EXPECT_EQ(reg.ReadStringDefault(HKEY_CURRENT_USER, kBase, "Application Settings", "BackUPDrive", "A"), "A");
    EXPECT_TRUE(reg.ValueExists("BackUPDrive"));
    // The stored value is made different from the default, so the next read shows which of the two
    // it returns.
    ASSERT_TRUE(reg.WriteString("BackUPDrive", "E"));
    // A second read finds the stored value, not the default.
    EXPECT_EQ(reg.ReadStringDefault(HKEY_CURRENT_USER, kBase, "Application Settings", "BackUPDrive", "A"), "E");
    // No default: a missing value stays missing.
    EXPECT_EQ(reg.ReadStringDefault(HKEY_CURRENT_USER, kBase, "Application Settings", "Other", nullptr), "");
    EXPECT_FALSE(reg.ValueExists("Other"));
}

TEST_F(RegistryWrapperTest, StringsStoreTheirNulAndLongValuesComeBackWhole) {
    CRegistry reg(HKEY_CURRENT_USER, kBase, "", TRUE);
    ASSERT_NE(reg.GetKey(), nullptr);
    ASSERT_TRUE(reg.WriteString("Empty", ""));
    DWORD type = 0, size = 0;
    // The size is asked from the store directly, because ReadString would not show whether the NUL
    // was stored with the text.
    ASSERT_EQ(RegQueryValueEx(reg.GetKey(), "Empty", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // The stored size includes the closing NUL: 1 byte for an empty text and 6 for the five
    // letters below.
    EXPECT_EQ(size, 1u);
    ASSERT_TRUE(reg.WriteString("Five", "abcde"));
    ASSERT_EQ(RegQueryValueEx(reg.GetKey(), "Five", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);

    // Long enough to show a value cut to a small fixed buffer: all 5000 characters must come back.
    const std::string longText(5000, 'x');
    ASSERT_TRUE(reg.WriteString("Long", longText.c_str()));
    EXPECT_EQ(reg.ReadString("Long"), longText);
    EXPECT_EQ(reg.ReadString("Missing"), "");
    EXPECT_EQ(reg.ReadString(static_cast<const char*>(nullptr)), "");
    // A null name or a null text is refused with FALSE.
    EXPECT_FALSE(reg.WriteString(nullptr, "x"));
    EXPECT_FALSE(reg.WriteString("x", nullptr));
}

TEST_F(RegistryWrapperTest, DwordDefaultsAndBinaryValues) {
    CRegistry reg(HKEY_CURRENT_USER, kBase, "", TRUE);
    // kNoDefault is returned as it is and nothing is stored, while a real default such as the 7
    // below is written as a side effect of reading.
    EXPECT_EQ(reg.ReadDwordDefault("NoDefault", CRegistry::kNoDefault), CRegistry::kNoDefault);
    EXPECT_FALSE(reg.ValueExists("NoDefault"));
    EXPECT_EQ(reg.ReadDwordDefault("Count", 7), 7u);
    EXPECT_TRUE(reg.ValueExists("Count"));
    ASSERT_TRUE(reg.WriteDword("Count", 42));
    EXPECT_EQ(reg.ReadDwordDefault("Count", 7), 42u);

    // The zeros inside the blob would cut it short if it were handled as text.
    const unsigned char blob[5] = {1, 0, 2, 0, 3};
    ASSERT_TRUE(reg.WriteBinary("Blob", blob, sizeof blob));
    unsigned char back[8] = {};
    // The size goes in as the room in the buffer, 8 bytes, and comes back as the length of the
    // value, 5.
    DWORD size = sizeof back;
    ASSERT_TRUE(reg.ReadBinary("Blob", back, &size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(back[4], 3);
    EXPECT_FALSE(reg.WriteBinary("Bad", nullptr, 4));
    ASSERT_TRUE(reg.DeleteValue("Blob"));
    EXPECT_FALSE(reg.ValueExists("Blob"));
    // Deleting a value that is already gone reports failure.
    EXPECT_FALSE(reg.DeleteValue("Blob"));
}

TEST_F(RegistryWrapperTest, EnumerationOrderAndRestart) {
    CRegistry reg(HKEY_CURRENT_USER, kBase, "List", TRUE);
    // Each child wrapper closes its key at the end of its round, so only the sub-keys themselves
    // remain.
    for (const char* name : {"A1", "B2", "C3"}) {
        CRegistry child(HKEY_CURRENT_USER, (std::string(kBase) + "\\List").c_str(), name, TRUE);
        ASSERT_NE(child.GetKey(), nullptr);
    }
    // The key is opened again before its sub-keys are listed from the beginning.
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kBase, "List", 0));
    std::string name;
    std::vector<std::string> seen;
    while (reg.EnumSubKey(name)) seen.push_back(name);
    EXPECT_EQ(seen, (std::vector<std::string>{"A1", "B2", "C3"}));
    // The call that finds no further sub-key also clears the name, so the last one found must not
    // be expected in it.
    EXPECT_EQ(name, "");

    // The first sub-key twice: EnumFirstSubKey leaves the index at 0.
    ASSERT_TRUE(reg.EnumFirstSubKey(name));
    EXPECT_EQ(name, "A1");
    ASSERT_TRUE(reg.EnumSubKey(name));
    EXPECT_EQ(name, "A1");
    // The index counts from 0: 2 is the third sub-key and 3 lies past the end, where the name is
    // cleared again.
    ASSERT_TRUE(reg.EnumSubKeyAt(name, 2));
    EXPECT_EQ(name, "C3");
    EXPECT_FALSE(reg.EnumSubKeyAt(name, 3));
    EXPECT_EQ(name, "");

    ASSERT_TRUE(reg.WriteString("v1", "1"));
    ASSERT_TRUE(reg.WriteString("v2", "2"));
    ASSERT_TRUE(reg.EnumFirstValue(name));
    std::string second;
    // Unlike EnumFirstSubKey, EnumFirstValue does move on: the next call gives the other value.
    // The order of the two is left open, and the third call fails because there are only two.
    ASSERT_TRUE(reg.EnumNextValue(second));
    EXPECT_NE(name, second);
    EXPECT_FALSE(reg.EnumNextValue(second));
}

TEST_F(RegistryWrapperTest, DeleteKeyTreeRemovesNestedLevelsAndKeepsParentOnMissing) {
    const std::string base = std::string(kBase) + "\\Tree";
    // Opening a nested path with TRUE also makes the levels in between, so a and a\b need no entry
    // of their own.
    for (const char* sub : {"a\\b\\c", "a\\b\\d", "a\\e", "f"}) {
        CRegistry k(HKEY_CURRENT_USER, base.c_str(), sub, TRUE);
        ASSERT_TRUE(k.WriteString("x", "1"));
    }
    CRegistry reg(HKEY_CURRENT_USER, base.c_str(), "", FALSE);
    ASSERT_NE(reg.GetKey(), nullptr);
    // The key a has sub-keys on two levels below it. Windows' RegDeleteKey refuses a key that
    // still has sub-keys, so the wrapper must remove the whole branch. Its neighbour f must stay.
    EXPECT_TRUE(reg.DeleteKey("a"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, base + "\\a"));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, base + "\\f"));
    EXPECT_FALSE(reg.DeleteKey("nothere"));
    // A null name must not be taken for the open key itself; the check below shows that the base
    // is still there.
    EXPECT_FALSE(reg.DeleteKey(nullptr));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, base));
}

TEST_F(RegistryWrapperTest, OpenCloseSubKeysAndCopies) {
    CRegistry reg;
    // Closing with no key open returns FALSE; the same call at the end of the test, with a key
    // open, returns TRUE.
    EXPECT_FALSE(reg.Close());
    EXPECT_FALSE(reg.Open(HKEY_CURRENT_USER, kBase, "Nope", 0));
    EXPECT_EQ(reg.GetKey(), nullptr);
    // Writes on no key fail.
    EXPECT_FALSE(reg.WriteString("x", "y"));
    EXPECT_EQ(reg.ReadString("x"), "");

    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kBase, "", 1));
    // Reopening releases the first handle.
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kBase, "User Settings", 1));
    // One handle after two calls of Open shows that the first was released.
    EXPECT_EQ(platform::RegistryOpenHandleCount(), 1u);

    ASSERT_TRUE(reg.OpenSubKey("CO", 0));
    // The path reported is the base with CO and leaves out "User Settings", the key that was open
    // before.
    EXPECT_EQ(reg.GetKeyPath(), std::string(kBase) + "\\CO");
    ASSERT_TRUE(reg.WriteString("v", "in-co"));
    // With 1 the sub-key is made below the reported path, but the wrapper's path stays where it
    // was; with 0 the path moved to the sub-key.
    ASSERT_TRUE(reg.OpenSubKey("0", 1));
    EXPECT_EQ(reg.GetKeyPath(), std::string(kBase) + "\\CO");
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, std::string(kBase) + "\\CO\\0"));
    EXPECT_FALSE(reg.OpenSubKey("", 0));
    EXPECT_TRUE(reg.OpenSubKey("x", 7));

    // Opening without creating succeeds, so the calls above did make CO below "User Settings",
    // although GetKeyPath never named it there.
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kBase, "User Settings\\CO", 0));
    EXPECT_TRUE(reg.SubKeyExists("0") == 0);  // "CO\0" was made below the base key, not here
    {
        // The copy opens a handle of its own, so the count rises to 2, and closing it at the end
        // of the block must leave the original usable.
        CRegistry copy(reg);
        ASSERT_NE(copy.GetKey(), nullptr);
        EXPECT_EQ(platform::RegistryOpenHandleCount(), 2u);
        EXPECT_TRUE(copy.WriteString("shared", "yes"));
    }
    // Both wrappers refer to the same key, so a value written through the copy is read through the
    // original.
    EXPECT_EQ(reg.ReadString("shared"), "yes");
    EXPECT_EQ(platform::RegistryOpenHandleCount(), 1u);
    EXPECT_TRUE(reg.Close());
}

}  // namespace
