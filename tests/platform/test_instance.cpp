/*
 * Checks that the instance lock has one holder at a time for a given name, both inside one process
 * and between two. The tests follow the lock through its ways of ending: the object leaving scope,
 * and its process being killed. StartHolder supplies the second process and returns only once that
 * child has reported holding the lock, so the checks after it do not race with the child's start.
 */
#include "platform/instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/common/temp_home.h"

namespace {

// A child that takes the lock, reports through a pipe, then waits to be killed.
pid_t StartHolder() {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The child never leaves the loop below, so this object's destructor does not run and only
        // the kill ends its hold.
        platform::InstanceLock lock;
        const char ok = lock.IsAlreadyRunning() ? 'n' : 'y';
        (void)::write(fds[1], &ok, 1);
        ::close(fds[1]);
        while (true) ::pause();
    }
    ::close(fds[1]);
    char ok = 0;
    // Blocks until the child reports. The parent's own write end is closed by now, so a child that
    // dies early gives end of file instead of a hang.
    const bool got = ::read(fds[0], &ok, 1) == 1 && ok == 'y';
    ::close(fds[0]);
    // After a failed fork pid is -1, and kill(-1) would signal every process it may, hence the pid
    // > 0 test.
    if (!got && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

TEST(InstanceLock, SecondCopyIsRefusedWhileTheFirstRuns) {
    TempHome home;
    EXPECT_FALSE(platform::IsInstanceRunning());
    {
        platform::InstanceLock first;
        EXPECT_FALSE(first.IsAlreadyRunning());
        EXPECT_TRUE(first.Held());
        EXPECT_TRUE(platform::IsInstanceRunning());
        EXPECT_TRUE(platform::IsInstanceRunning());  // asking does not take it away
        platform::InstanceLock second;
        EXPECT_TRUE(second.IsAlreadyRunning());
        EXPECT_FALSE(second.Held());
        // Another name is another lock.
        platform::InstanceLock other("OTHERAPP");
        EXPECT_FALSE(other.IsAlreadyRunning());
    }
    EXPECT_FALSE(platform::IsInstanceRunning());
    platform::InstanceLock again;
    EXPECT_FALSE(again.IsAlreadyRunning());
}

TEST(InstanceLock, LockOfAKilledProcessIsReleased) {
    TempHome home;
    const pid_t holder = StartHolder();
    ASSERT_GT(holder, 0);
    EXPECT_TRUE(platform::IsInstanceRunning());
    {
        platform::InstanceLock mine;
        EXPECT_TRUE(mine.IsAlreadyRunning());
    }
    // Killed without any chance to clean up: the kernel drops the lock.
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_FALSE(platform::IsInstanceRunning());
    platform::InstanceLock mine;
    EXPECT_FALSE(mine.IsAlreadyRunning());
}

TEST(InstanceLock, NamesCannotLeaveTheRunFolder) {
    TempHome home;
    platform::InstanceLock odd("../../escape/x");
    EXPECT_FALSE(odd.IsAlreadyRunning());
    EXPECT_TRUE(odd.Held());
    EXPECT_FALSE(std::filesystem::exists(home.path().parent_path() / "escape"));
    EXPECT_TRUE(platform::IsInstanceRunning("../../escape/x"));
}

}  // namespace
