#include "platform/crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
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

// The loaded modules, read when the handler is installed (the loader's lock may not be taken in
// the handler): each frame is written as its module and offset, which addr2line resolves against
// the shipped build's symbols whatever address the module was loaded at.
struct Module {
    uintptr_t base;   // load bias: a frame's offset is its address minus this
    uintptr_t start;  // the span of its loaded segments
    uintptr_t end;
    char name[256];
};
constexpr int kModuleMax = 256;
Module g_modules[kModuleMax];
std::atomic<int> g_moduleCount{0};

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

// Hexadecimal text of v with its "0x" into buf (at least 20 bytes); async-signal-safe.
const char* Hex(uintptr_t v, char* buf) {
    char tmp[17];
    int n = 0;
    do {
        tmp[n++] = "0123456789abcdef"[v & 0xF];
        v >>= 4;
    } while (v != 0);
    int i = 0;
    buf[i++] = '0';
    buf[i++] = 'x';
    while (n > 0) buf[i++] = tmp[--n];
    buf[i] = '\0';
    return buf;
}

int NoteModule(dl_phdr_info* info, size_t, void*) {
    const int at = g_moduleCount.load(std::memory_order_relaxed);
    if (at >= kModuleMax) return 1;
    Module& m = g_modules[at];
    m.base = info->dlpi_addr;
    m.start = UINTPTR_MAX;
    m.end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        const uintptr_t from = info->dlpi_addr + ph.p_vaddr;
        if (from < m.start) m.start = from;
        if (from + ph.p_memsz > m.end) m.end = from + ph.p_memsz;
    }
    // The main program has no name here: /proc/self/exe names it.
    const char* name = info->dlpi_name;
    std::string own;
    if (name == nullptr || *name == '\0') {
        char exe[sizeof m.name] = {};
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        own = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string("main program");
        name = own.c_str();
    }
    std::strncpy(m.name, name, sizeof m.name - 1);
    m.name[sizeof m.name - 1] = '\0';
    if (m.start < m.end) g_moduleCount.store(at + 1, std::memory_order_release);
    return 0;
}

// One frame: "#n 0xaddress module+0xoffset", or the bare address outside every known module.
void PutFrame(int fd, int index, uintptr_t pc) {
    char num[24];
    char hex[24];
    Put(fd, "#");
    Put(fd, Decimal(index, num));
    Put(fd, " ");
    Put(fd, Hex(pc, hex));
    const int count = g_moduleCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        const Module& m = g_modules[i];
        if (pc < m.start || pc >= m.end) continue;
        Put(fd, " ");
        Put(fd, m.name);
        Put(fd, "+");
        Put(fd, Hex(pc - m.base, hex));
        break;
    }
    Put(fd, "\n");
}

// The instruction the signal interrupted, from the signal's context; 0 when unknown.
uintptr_t FaultingPc(const void* context) {
    if (context == nullptr) return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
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

void WriteDump(int sig, const void* context) {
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
    // Where the signal struck comes from its context, so that the dump names it even when the
    // stack cannot be walked; the walk follows, each frame with its module and offset, then the
    // names the exported symbols give.
    const uintptr_t pc = FaultingPc(context);
    Put(fd, "\nfault:\n");
    if (pc != 0) PutFrame(fd, 0, pc);
    Put(fd, "backtrace:\n");
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    for (int i = 0; i < count; ++i) PutFrame(fd, i, reinterpret_cast<uintptr_t>(frames[i]));
    Put(fd, "symbols:\n");
    ::backtrace_symbols_fd(frames, count, fd);
    ::fsync(fd);
    ::close(fd);
}

void OnFatalSignal(int sig, siginfo_t*, void* context) {
    const int savedErrno = errno;
    if (!g_inHandler.exchange(true)) WriteDump(sig, context);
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
    g_moduleCount.store(0, std::memory_order_release);
    ::dl_iterate_phdr(NoteModule, nullptr);

    // A stack overflow can only be reported from a stack of its own (this thread's).
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_ONSTACK | SA_SIGINFO;
    for (int sig : kSignals) ::sigaction(sig, &sa, nullptr);
}

void RefreshCrashFolder() {
    std::lock_guard lock(g_installMutex);
    if (g_folderFn) PublishFolder(g_folderFn());
}

}  // namespace platform
