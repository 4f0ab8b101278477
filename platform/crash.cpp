#include "platform/crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kFolderMax = 4096;

// Two folder buffers: the handler reads the one published last, a refresh writes the other.
char g_folders[2][kFolderMax];
std::atomic<int> g_current{-1};
std::atomic<bool> g_inHandler{false};
std::mutex g_installMutex;
std::function<std::filesystem::path()> g_folderFn;
char g_altStack[64 * 1024];

void Put(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// Decimal text of v into buf (at least 24 bytes); async-signal-safe.
const char* Decimal(long long v, char* buf) {
    char tmp[24];
    int n = 0;
    const bool neg = v < 0;
    unsigned long long u = neg ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        tmp[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    int i = 0;
    if (neg) buf[i++] = '-';
    while (n > 0) buf[i++] = tmp[--n];
    buf[i] = '\0';
    return buf;
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        case SIGABRT: return "SIGABRT";
        default: return "signal";
    }
}

void WriteDump(int sig) {
    const int which = g_current.load(std::memory_order_acquire);
    if (which < 0) return;
    const char* folder = g_folders[which];
    char secs[24];
    Decimal(static_cast<long long>(::time(nullptr)), secs);
    static char name[kFolderMax + 64];
    const size_t folderLen = std::strlen(folder);
    std::memcpy(name, folder, folderLen);
    size_t pos = folderLen;
    const char* tail[] = {"/ZORTCOCrash_", secs, ".dmp"};
    for (const char* part : tail) {
        const size_t len = std::strlen(part);
        std::memcpy(name + pos, part, len);
        pos += len;
    }
    name[pos] = '\0';
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    ::fchmod(fd, 0600);
    char num[24];
    Put(fd, "ZORT-CO crash\nsignal: ");
    Put(fd, SignalName(sig));
    Put(fd, " (");
    Put(fd, Decimal(sig, num));
    Put(fd, ")\npid: ");
    Put(fd, Decimal(static_cast<long long>(::getpid()), num));
    Put(fd, "\ntime: ");
    Put(fd, secs);
    Put(fd, "\nbacktrace:\n");
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);
    ::fsync(fd);
    ::close(fd);
}

void OnFatalSignal(int sig) {
    const int savedErrno = errno;
    if (!g_inHandler.exchange(true)) WriteDump(sig);
    // Die as the signal would have: default action, then the same signal again.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    errno = savedErrno;
    ::raise(sig);
}

void PublishFolder(const std::filesystem::path& folder) {
    std::string text = folder.empty() ? std::string(".") : folder.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text.size() >= kFolderMax) text = ".";
    const int next = g_current.load(std::memory_order_relaxed) == 0 ? 1 : 0;
    std::memcpy(g_folders[next], text.c_str(), text.size() + 1);
    g_current.store(next, std::memory_order_release);
}

}  // namespace

void InstallCrashHandler(std::function<std::filesystem::path()> folderFn) {
    std::lock_guard lock(g_installMutex);
    g_folderFn = std::move(folderFn);
    PublishFolder(g_folderFn ? g_folderFn() : std::filesystem::path("."));

    // backtrace() loads its unwinder on first use, which must not happen inside the handler.
    void* warm[2];
    ::backtrace(warm, 2);

    // A stack overflow can only be reported from a stack of its own (this thread's).
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_ONSTACK;
    for (int sig : kSignals) ::sigaction(sig, &sa, nullptr);
}

void RefreshCrashFolder() {
    std::lock_guard lock(g_installMutex);
    if (g_folderFn) PublishFolder(g_folderFn());
}

}  // namespace platform
