// The crash-dump folder follows the CO configuration's log drive.
#include <gtest/gtest.h>

#include "core/registry.h"
#include "platform/paths.h"
#include "session/appregistry.h"
#include "shell/crashdump.h"
#include "tests/common/temp_home.h"

namespace {

void WriteSetting(const char* subKey, const char* name, const char* value) {
    CRegistry key(HKEY_CURRENT_USER, kApplicationSettingsKey, subKey, TRUE);
    ASSERT_TRUE(key.WriteString(name, value));
}

TEST(CrashDumpFolder, FollowsTheLogDriveOfTheCoConfiguration) {
    struct Case {
        const char* coDefault;  // null: no value
        const char* logDrive;   // null: no value
        const char* expected;   // below the data folder; "" the data folder itself
    };
    const Case cases[] = {
        {nullptr, nullptr, ""},                   // first start: the current folder
        {"CFG1", nullptr, ""},                    // configuration without a drive
        {"CFG1", "E", "E/RIZIDOZA-KWL"},
        {"CFG1", "e", "E/RIZIDOZA-KWL"},
        {"CFG1", "EE", ""},                       // not a drive letter: never part of a path
        {"CFG1", "..", ""},
        {"MISSING", "E", ""},                     // names a configuration that is not there
    };
    for (const Case& c : cases) {
        TempHome home;
        platform::EnsureFolders();
        if (c.coDefault) WriteSetting("", "CODefault", c.coDefault);
        if (c.logDrive) WriteSetting("CFG1", "LogDrive", c.logDrive);
        std::filesystem::path expected = platform::DataFolder();
        if (*c.expected) expected /= c.expected;
        EXPECT_EQ(GetCrashDumpFolder().lexically_normal().string(), expected.lexically_normal().string())
            << (c.coDefault ? c.coDefault : "-") << " / " << (c.logDrive ? c.logDrive : "-");
    }
}

}  // namespace
