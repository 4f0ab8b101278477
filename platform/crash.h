// Crash dump: on a fatal signal the program leaves "<folder>/ZORTCOCrash_<seconds since 1970>.dmp"
// holding the signal, the instruction it struck and a backtrace (never memory contents), mode 0600,
// then dies as it would have without the handler. Each address is written with its module and
// offset ("#0 0x55d1c0a1b41b /opt/zortco/bin/zortco+0x341b"), which `addr2line -f -e <module>
// <offset>` turns into the function with the shipped build's symbols, then with the names the
// exported symbols give.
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
