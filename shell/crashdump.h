// Where a crash dump goes: the database root on the CO configuration's log drive, as the settings
// name it, else the current folder.
#pragma once

#include <filesystem>

std::filesystem::path GetCrashDumpFolder();
