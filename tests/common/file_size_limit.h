// A disk that fills up under one call: the call runs in a forked child whose files cannot grow
// past a number of bytes (RLIMIT_FSIZE; a write beyond it fails with EFBIG instead of the signal),
// as a full disk refuses them. The child leaves at once with the call's answer, so nothing of the
// test process is torn down twice.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace fullfile {

// The answer of call (0..255) run under the limit; -1 when the child did not end normally.
inline int RunWithFileSizeLimit(rlim_t bytes, const std::function<int()>& call) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(255);
        ::_exit(call() & 0xff);
    }
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace fullfile
