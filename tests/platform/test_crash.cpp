#include "platform/crash.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "tests/common/temp_home.h"

namespace {

struct CrashRun {
    int signal = 0;          // signal that ended the child, 0 when it did not die of one
    std::filesystem::path dump;
    std::string text;
    mode_t mode = 0;
};

// Runs crash in a child that installed the handler on folder; returns what it left.
template <typename F>
CrashRun RunCrash(const std::filesystem::path& folder, F crash) {
    CrashRun run;
    const time_t before = ::time(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        platform::InstallCrashHandler([folder] { return folder; });
        crash();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const time_t after = ::time(nullptr);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with("ZORTCOCrash_") || !name.ends_with(".dmp")) continue;
        const long long secs = std::atoll(name.substr(12, name.size() - 16).c_str());
        EXPECT_GE(secs, before);
        EXPECT_LE(secs, after);
        run.dump = e.path();
        std::ifstream in(e.path());
        std::stringstream s;
        s << in.rdbuf();
        run.text = s.str();
        struct stat st {};
        ::stat(e.path().c_str(), &st);
        run.mode = st.st_mode & 0777;
    }
    return run;
}

// A real fault: a store into a page that may not be touched (a null store would be caught
// earlier by the undefined-behaviour checker of the sanitizer build).
__attribute__((noinline)) void TouchForbiddenPage() {
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) ::_exit(3);
    *static_cast<volatile int*>(page) = 1;
}

TEST(CrashHandler, SegfaultLeavesABacktraceDumpAndStillDies) {
    TempHome home;
    const auto folder = home.path() / "RIZIDOZA-KWL";
    std::filesystem::create_directories(folder);
    const CrashRun run = RunCrash(folder, [] { TouchForbiddenPage(); });
    EXPECT_EQ(run.signal, SIGSEGV);
    ASSERT_FALSE(run.dump.empty());
    EXPECT_EQ(run.mode, 0600u);
    EXPECT_NE(run.text.find("SIGSEGV"), std::string::npos);
    EXPECT_NE(run.text.find("backtrace:"), std::string::npos);
    // At least a few frames were written after the header.
    const auto frames = run.text.substr(run.text.find("backtrace:"));
    EXPECT_GE(std::count(frames.begin(), frames.end(), '\n'), 3);
}

// This program's own file and the offset of an address in it, as the dump writes them.
std::pair<std::string, uintptr_t> ModuleOffset(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0) return {};
    return {std::filesystem::canonical("/proc/self/exe").string(),
            reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(info.dli_fbase)};
}

// Hexadecimal text after "0x" in text at `at`; 0 when there is none.
uintptr_t HexAfter(const std::string& text, size_t at) {
    if (at == std::string::npos || text.compare(at, 2, "0x") != 0) return 0;
    return static_cast<uintptr_t>(std::strtoull(text.c_str() + at + 2, nullptr, 16));
}

// The dump names where the fault struck even when no frame can be walked: the faulting
// instruction as module+offset, inside the faulting function, which addr2line resolves with the
// build's symbols; every frame of the walk carries its module and offset too. Sent from outside
// (kill -SEGV), the signal still leaves the frames of the thread it met.
TEST(CrashHandler, TheDumpNamesTheFaultingFunctionAsModuleAndOffset) {
    TempHome home;
    const auto [module, function] = ModuleOffset(reinterpret_cast<const void*>(&TouchForbiddenPage));
    ASSERT_FALSE(module.empty());
    {
        const auto folder = home.path() / "fault";
        std::filesystem::create_directories(folder);
        const CrashRun run = RunCrash(folder, [] { TouchForbiddenPage(); });
        ASSERT_EQ(run.signal, SIGSEGV);
        const size_t fault = run.text.find("fault:\n#0 0x");
        ASSERT_NE(fault, std::string::npos) << run.text;
        const std::string line = run.text.substr(fault + 7, run.text.find('\n', fault + 7) - fault - 7);
        const size_t plus = line.find(module + "+");
        ASSERT_NE(plus, std::string::npos) << line;
        const uintptr_t offset = HexAfter(line, plus + module.size() + 1);
        EXPECT_GE(offset, function) << line;
        EXPECT_LT(offset, function + 4096) << line << ": not inside TouchForbiddenPage";
        const std::string frames = run.text.substr(run.text.find("backtrace:\n"));
        EXPECT_NE(frames.find("#1 0x"), std::string::npos) << run.text;
        EXPECT_NE(frames.find(module + "+0x"), std::string::npos) << run.text;
    }
    {
        const auto folder = home.path() / "kill";
        std::filesystem::create_directories(folder);
        const CrashRun run = RunCrash(folder, [] { ::kill(::getpid(), SIGSEGV); });
        ASSERT_EQ(run.signal, SIGSEGV);
        EXPECT_NE(run.text.find("fault:\n#0 0x"), std::string::npos) << run.text;
        const std::string frames = run.text.substr(run.text.find("backtrace:\n"));
        EXPECT_NE(frames.find("#2 0x"), std::string::npos) << run.text;
        EXPECT_NE(frames.find(module + "+0x"), std::string::npos) << run.text;
    }
}

TEST(CrashHandler, AbortAndArithmeticFaultsToo) {
    TempHome home;
    {
        const auto folder = home.path() / "abort";
        std::filesystem::create_directories(folder);
        const CrashRun run = RunCrash(folder, [] { std::abort(); });
        EXPECT_EQ(run.signal, SIGABRT);
        EXPECT_NE(run.text.find("SIGABRT"), std::string::npos);
        EXPECT_EQ(run.mode, 0600u);
    }
    {
        const auto folder = home.path() / "fpe";
        std::filesystem::create_directories(folder);
        const CrashRun run = RunCrash(folder, [] { ::raise(SIGFPE); });
        EXPECT_EQ(run.signal, SIGFPE);
        EXPECT_NE(run.text.find("SIGFPE"), std::string::npos);
    }
}

TEST(CrashHandler, MissingFolderStillLetsTheProcessDie) {
    TempHome home;
    const auto folder = home.path() / "absent";
    int status = 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        platform::InstallCrashHandler([folder] { return folder; });
        std::abort();
    }
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
