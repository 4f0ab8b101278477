// The logon's local-database download at exchange volume, end to end: the test host's generated
// market of 100,000 contracts (with their spreads, assets, index map, instruments and
// participants) answers request 7300 over the interactive TCP channel; the channel thread routes
// each record to the logon window on the main thread, which writes it into the masters. Timed
// from the request to the trailer 7308 handled: records per second and seconds in all, into
// empty masters and again with nothing changed.
//
// The aim is about the terminal: run it pinned, e.g. `taskset -c 0,1 bench/bench_logon`. The test
// host's thread stands for a host on another machine, so it is moved onto the CPUs the process was
// not given (ZORTCO_BENCH_HOST_SHARES_CPUS=1 keeps it on the terminal's). Besides wall time the
// summary gives the CPU time of the terminal's threads and of the host's, each user + system.
// ZORTCO_BENCH_MARKS=1 prints each download's start and end on CLOCK_MONOTONIC (for
// `perf record -k CLOCK_MONOTONIC` and `perf report --time`).
//
// The baseline of the same run: the rows the download left in the masters, inserted into plain
// SQLite (a fresh file with the same tables and indexes, the same journal and sync settings, one
// prepared insert per row), committed in the download's own commits: each plain transaction holds
// the rows one of the download's commits inserted (SQLite's hooks on the masters' connections
// record them), in the order inserted. The summary gives the download's time against it.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/plain_sqlite.h"
#include "session/config.h"
#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "logon/ldbdownload.h"
#include "net/netenvironment.h"
#include "net/zplusthread.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "testhost/hostmarket.h"
#include "testhost/testhost.h"

namespace {

std::filesystem::path gHome;
double gSeconds[2] = {};
size_t gRecords[2] = {};

// CPU seconds, user and system.
struct Cpu {
    double user = 0;
    double sys = 0;
    Cpu operator-(const Cpu& o) const { return {user - o.user, sys - o.sys}; }
    Cpu operator+(const Cpu& o) const { return {user + o.user, sys + o.sys}; }
    double Total() const { return user + sys; }
};
Cpu gTerminalCpu[2];
Cpu gHostCpu[2];
// The part of the terminal's CPU time spent on the main thread, where the logon window writes
// the masters; the rest is the channel's thread and the others.
Cpu gMainCpu[2];
// The plain-SQLite baseline: seconds and rows.
double gPlainSeconds = 0;
size_t gPlainRows = 0;
int gPlainTransactions = 0;
// The download's commits, as the masters' connections made them.
bench::CommitLog gCommits;

// The whole process, threads that have ended included.
Cpu ProcessCpu() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    const auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {sec(u.ru_utime), sec(u.ru_stime)};
}

// One thread of this process, from /proc (clock ticks).
Cpu ThreadCpu(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return {static_cast<double>(utime) / tick, static_cast<double>(stime) / tick};
}

// The test host's thread, by its name; 0 when not found.
pid_t FindThread(const std::string& name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "comm");
        std::string comm;
        std::getline(in, comm);
        if (comm == name) return static_cast<pid_t>(std::stol(task.path().filename().string()));
    }
    return 0;
}

// Moves the host's thread off the CPUs this process was pinned to, when there are others.
void PlaceHostThread(pid_t host) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (host == 0 || ::sched_getaffinity(0, sizeof mine, &mine) != 0) return;
    const char* shares = std::getenv("ZORTCO_BENCH_HOST_SHARES_CPUS");
    cpu_set_t others;
    CPU_ZERO(&others);
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    for (int c = 0; c < online && c < CPU_SETSIZE; ++c)
        if (!CPU_ISSET(c, &mine)) CPU_SET(c, &others);
    if ((shares && *shares == '1') || CPU_COUNT(&others) == 0) {
        std::printf("terminal and test host on CPUs %s\n", bench::CpuList(mine).c_str());
        return;
    }
    if (::sched_setaffinity(host, sizeof others, &others) == 0)
        std::printf("terminal on CPUs %s, test host thread on CPUs %s\n", bench::CpuList(mine).c_str(),
                    bench::CpuList(others).c_str());
}

double Monotonic() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// 40 assets, 147 expiries each with a future and 8 strikes of calls and puts: 100,000 contracts.
testhost::MarketSpec Spec() {
    testhost::MarketSpec spec;
    spec.assets = 40;
    spec.expiries = 147;
    spec.strikes = 8;
    spec.participants = 200;
    return spec;
}

// The logon window's part in the download: each routed message to the download.
class CLogonSink : public CWnd, public ILdbDownloadOwner {
public:
    explicit CLogonSink(CRazeVuroDB* db) : download(db) { CreateHidden("logon"); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_HOST_DATA) return CWnd::WindowProc(msg, wParam, lParam);
        void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
            // The window's own copy of the message.
            uint8_t copy[1024];
            const size_t length = std::min<size_t>(HIWORD(wParam), sizeof copy);
            std::memcpy(copy, data, length);
            download.OnMessage(copy, length, *this);
        }
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    void OnDownloadStarted() override {}
    int OnDownloadFinished() override {
        stored = download.Finish(0);
        finished = true;
        return 1;
    }
    int OnOtherMessage(uint8_t*, size_t) override { return 0; }
    int32_t SystemValueE() const override { return 0; }

    CLdbDownload download;
    bool finished = false;
    bool stored = false;
};

struct Rig {
    CRDMDB db;
    testhost::CTestHost host;
    std::unique_ptr<CZPlusThread> channelThread;
    std::unique_ptr<CLogonSink> logon;
    TFS_HANDLE tfs = nullptr;

    Rig() {
        platform::EnsureFolders();
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        CreateSession();
        gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), nullptr);
        gApp.m_nMarket = 1;
        gApp.m_bLdbRestoreTried = 1;
        tfs = bench::OpenDatabases(db, gHome / "db");

        host.Start({});
        hostThread = FindThread("testhost");
        PlaceHostThread(hostThread);
        host.SetMarket(testhost::BuildHostMarket(Spec()));
        channelThread = bench::StartLoopbackChannel(host.Port());
        logon = std::make_unique<CLogonSink>(&db);
        gApp.RegisterWindow(WT_LOGON, logon.get());
    }
    ~Rig() {
        gApp.UnregisterWindow(WT_LOGON, logon.get());
        channelThread->Stop();
        host.Stop();
        logon.reset();
        bench::CloseDatabases(db, tfs);
        DestroySession();
        platform::ClearMessageBoxHook();
    }
    // The masters emptied: the next request asks for all of them.
    void Empty() {
        DB_CONTEXT* ctx = db.GetDBContext(LDB_COMMON);
        CRDMAppDatabase& app = db.AppDatabase();
        app.BeginTransaction(ctx);
        app.LockCommonRecordTypes(ctx);
        for (int16_t file : {0, 1, 5, 10, 12, 18}) app.InitializeFile(file, ctx->number, ctx);
        app.EndTransaction(ctx);
    }
    // One download: request to trailer. False when it did not end within a minute.
    bool Download() {
        logon->finished = false;
        const size_t before = host.LdbRecordsSent();
        const auto request = ldbdownload::BuildUpdateRequest(logon->download.PrepareRequest({}));
        gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(1), WM_SEND_TO_HOST, 0, request.data(),
                                    static_cast<WORD>(request.size()));
        // The thread waits in its loop as the logon window's does; a watchdog ends a download
        // that never finishes.
        std::atomic<bool> timedOut{false};
        const DWORD self = GetCurrentThreadId();
        std::atomic<bool> over{false};
        std::thread watchdog([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (!over && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!over) {
                timedOut = true;
                platform::WakeThread(self);
            }
        });
        platform::RunModalLoop([&] { return logon->finished || timedOut; });
        over = true;
        watchdog.join();
        records = host.LdbRecordsSent() - before;
        stored = static_cast<size_t>(logon->download.StoredRecords());
        batches = logon->download.Batches();
        if (!logon->stored || timedOut)
            std::fprintf(stderr, "download: %s, %d records lost, %zu sent, %zu stored, %d batches\n",
                         timedOut ? "timed out" : "ended", logon->download.LostRecords(), records, stored,
                         logon->download.Batches());
        return logon->stored && !timedOut;
    }
    size_t records = 0;
    size_t stored = 0;
    int batches = 0;
    pid_t hostThread = 0;
};

Rig* gRig = nullptr;

void RunDownload(benchmark::State& state, bool empty) {
    const int slot = empty ? 0 : 1;
    size_t records = 0;
    double seconds = 0;
    Cpu terminal, host, main;
    const bool marks = std::getenv("ZORTCO_BENCH_MARKS") != nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        if (empty) gRig->Empty();
        state.ResumeTiming();
        const Cpu processBefore = ProcessCpu();
        const Cpu hostBefore = ThreadCpu(gRig->hostThread);
        const Cpu mainBefore = ThreadCpu(::gettid());
        const double markStart = Monotonic();
        if (empty) gCommits.Start();
        const auto start = std::chrono::steady_clock::now();
        const bool complete = gRig->Download();
        gCommits.Stop();
        if (!complete) {
            state.SkipWithError("the download did not end complete");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Cpu hostUsed = ThreadCpu(gRig->hostThread) - hostBefore;
        host = host + hostUsed;
        terminal = terminal + (ProcessCpu() - processBefore - hostUsed);
        main = main + (ThreadCpu(::gettid()) - mainBefore);
        if (marks) std::fprintf(stderr, "download %.6f,%.6f\n", markStart, Monotonic());
        records += gRig->records;
        // Every record sent reached the masters (underlyings and contracts, whatever the list
        // messages hold): nothing was dropped on the way.
        if (gRig->stored + 20 < gRig->records) {
            state.SkipWithError("records were lost on the way");
            return;
        }
    }
    gSeconds[slot] = seconds / static_cast<double>(state.iterations());
    if (empty) {
        // The baseline, on the rows this download left in the masters.
        std::vector<bench::SourceRows> sources;
        sources.push_back(bench::ReadSource(gHome / "db" / "ComRiziDOZA" / "ComRiziDOZA.dbd"));
        sources.push_back(bench::ReadSource(gHome / "db" / "User7" / "User7.dbd"));
        gPlainSeconds = bench::InsertIntoPlainSqlite(gHome / "plain.sqlite",
                                                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", sources,
                                                     gRig->batches, &gPlainRows, nullptr, bench::Cut::AsCommitted,
                                                     &gCommits, &gPlainTransactions);
    }
    const double n = static_cast<double>(state.iterations());
    gTerminalCpu[slot] = {terminal.user / n, terminal.sys / n};
    gHostCpu[slot] = {host.user / n, host.sys / n};
    gMainCpu[slot] = {main.user / n, main.sys / n};
    gRecords[slot] = records / static_cast<size_t>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(records));
    state.counters["records"] = static_cast<double>(gRecords[slot]);
    state.counters["seconds"] = gSeconds[slot];
    state.counters["batches"] = gRig->batches;
}

void BM_LogonDownload_IntoEmptyMasters(benchmark::State& state) { RunDownload(state, true); }
void BM_LogonDownload_NothingChanged(benchmark::State& state) { RunDownload(state, false); }

BENCHMARK(BM_LogonDownload_IntoEmptyMasters)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_LogonDownload_NothingChanged)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void PrintCpu(int slot) {
    std::printf("  CPU: terminal %.2f s (user %.2f, sys %.2f), test host %.2f s (user %.2f, sys %.2f)\n",
                gTerminalCpu[slot].Total(), gTerminalCpu[slot].user, gTerminalCpu[slot].sys, gHostCpu[slot].Total(),
                gHostCpu[slot].user, gHostCpu[slot].sys);
    std::printf("  of the terminal's: main thread %.2f s (user %.2f, sys %.2f), other threads %.2f s\n",
                gMainCpu[slot].Total(), gMainCpu[slot].user, gMainCpu[slot].sys,
                std::max(0.0, gTerminalCpu[slot].Total() - gMainCpu[slot].Total()));
}

// The download's time over the plain inserts'.
constexpr double kAimRatio = 1.15;

void PrintSummary(const bench::RateReporter::RateOf&) {
    if (gRecords[0] > 0) {
        std::printf("logon download into empty masters: %zu records in %.2f s, %.0f records/s %s\n",
                    gRecords[0], gSeconds[0], static_cast<double>(gRecords[0]) / gSeconds[0],
                    bench::AimNote(gSeconds[0], bench::WithinUnits(5, "s")).c_str());
        if (gPlainSeconds > 0) {
            const double ratio = gSeconds[0] / gPlainSeconds;
            std::printf("  the same %zu rows into plain SQLite (same tables and indexes, %d transactions): %.2f s; "
                        "download / plain SQLite: %.2fx %s\n",
                        gPlainRows, gPlainTransactions, gPlainSeconds, ratio,
                        bench::AimNote(ratio, bench::Within(kAimRatio)).c_str());
            size_t mixed = 0;
            for (const auto& commit : gCommits.commits)
                for (const auto& row : commit)
                    if (row.table != commit.front().table || row.file != commit.front().file) {
                        ++mixed;
                        break;
                    }
            std::printf("  the download's commits: %zu, %zu of them into more than one table\n",
                        gCommits.commits.size(), mixed);
        }
        PrintCpu(0);
    }
    std::printf("logon download with nothing changed: %zu records in %.3f s\n", gRecords[1], gSeconds[1]);
    PrintCpu(1);
}

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    if (!home.Ok()) return 1;
    gHome = home.Path();
    bench::MessageThread thread(argc, argv);
    gCommits.Install();
    {
        Rig rig;
        gRig = &rig;
        bench::RateReporter reporter(PrintSummary);
        bench::RunAll(argc, argv, &reporter);
        gRig = nullptr;
    }
    gCommits.Uninstall();
    return 0;
}
