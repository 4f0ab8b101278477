#include "platform/crash.h"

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
void TouchForbiddenPage() {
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
