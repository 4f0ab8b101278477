// Crash dump: on a fatal signal the program leaves "<folder>/ZORTCOCrash_<seconds since 1970>.dmp"
// holding the signal and a backtrace (never memory contents), mode 0600, then dies as it would
// have without the handler.
#pragma once

#include <filesystem>
#include <functional>

namespace platform {

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT. folderFn is called now
// (a signal handler may not read settings) and again by RefreshCrashFolder.
void InstallCrashHandler(std::function<std::filesystem::path()> folderFn);
// Asks folderFn again, after the settings that name the folder changed.
void RefreshCrashFolder();

}  // namespace platform
