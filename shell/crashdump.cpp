/*
 * Follows two registry values: the first names the key in which the second, the drive, is read.
 * When either yields nothing, the current folder stays; a folder that MapPath cannot map gives way
 * to the platform's data folder.
 */
#include "shell/crashdump.h"

#include <optional>
#include <string>

#include "core/registry.h"
#include "core/utility.h"
#include "platform/paths.h"
#include "session/appregistry.h"

std::filesystem::path GetCrashDumpFolder() {
    std::string folder = ".\\";
    CRegistry settings(HKEY_CURRENT_USER, kApplicationSettingsKey, "", FALSE);
    const std::string configName = settings.ReadString("CODefault");
    if (!configName.empty()) {
        CRegistry config(HKEY_CURRENT_USER, kApplicationSettingsKey, configName.c_str(), FALSE);
        const std::string drive = config.ReadString("LogDrive");
        const std::string letter = CUtility::DriveLetter(drive.c_str(), drive.size());
        if (!letter.empty()) folder = letter + ":\\RIZIDOZA-KWL\\";
    }
    std::optional<std::filesystem::path> mapped = platform::MapPath(folder);
    return mapped ? *mapped : platform::DataFolder();
}
