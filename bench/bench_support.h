// What the benchmark programs share: a run-time folder of their own, the layer's message queue on
// the main thread, and a reporter that prints ratios against the baselines of the same run.
#pragma once

#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QThread>

#include <lzo/lzo1x.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <functional>
#include <map>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "bench/aim.h"
#include "controls/controlmakers.h"
#include "ldb/catalogue.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/rdmdb.h"
#include "ldb/uploadldb.h"
#include "logon/logonhelper.h"
#include "net/zplusthread.h"
#include "net/netenvironment.h"
#include "wire/orderrequest.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "resources/resources.h"
#include "platform/clock.h"
#include "session/appsession.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "testhost/testhost.h"

namespace bench {

// Collects items_per_second of every run by name; the summary prints the ratios at the end,
// asking rate(name) for each run's rate (0 for a run that did not happen).
class RateReporter : public benchmark::ConsoleReporter {
public:
    using RateOf = std::function<double(const std::string& name)>;
    using Summary = std::function<void(const RateOf& rate)>;
    explicit RateReporter(Summary summary) : m_summary(std::move(summary)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end()) m_rates[r.benchmark_name()] = it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (m_summary) {
            m_summary([this](const std::string& name) {
                auto it = m_rates.find(name);
                return it == m_rates.end() ? 0.0 : it->second;
            });
        }
    }

private:
    Summary m_summary;
    std::map<std::string, double> m_rates;
};

// CPU time of the calling thread.
inline uint64_t ThreadCpuNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

// Time another thread of the process has run, has waited ready for a CPU, and how often it was
// switched onto a CPU, from the scheduler's own counts.
struct TaskSched {
    uint64_t ns = 0;
    uint64_t waitedNs = 0;
    uint64_t switches = 0;
};
inline TaskSched TaskSchedOf(unsigned long tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    TaskSched t;
    in >> t.ns >> t.waitedNs >> t.switches;
    return t;
}

// Calls packet(data, length) for each packet of a broadcast datagram: its length (two bytes),
// then its LZO data, from the fourth byte on; a packet running past the datagram ends it.
template <class Packet>
void ForEachPacket(const uint8_t* d, size_t size, Packet packet) {
    for (size_t at = 4; at + 2 <= size;) {
        const lzo_uint len = static_cast<lzo_uint>((d[at] << 8) | d[at + 1]);
        if (at + 2 + len > size) return;
        packet(d + at + 2, len);
        at += 2 + len;
    }
}

// Median and range of a measure over rounds.
struct Spread {
    double median = 0, low = 0, high = 0;
};
inline Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

// "0,1,2" for a set of CPUs.
inline std::string CpuList(const cpu_set_t& set) {
    std::string text;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) text += (text.empty() ? "" : ",") + std::to_string(c);
    return text;
}

// A fresh $ZORTCO_HOME for the whole run, removed afterwards.
class TempHome {
public:
    TempHome() {
        std::string templ = (std::filesystem::temp_directory_path() / "zortco-bench-XXXXXX").string();
        if (::mkdtemp(templ.data()) != nullptr) {
            m_path = templ;
            ::setenv("ZORTCO_HOME", templ.c_str(), 1);
        }
    }
    ~TempHome() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    bool Ok() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A Qt application on this thread, which becomes the terminal's thread 0 with its message queue.
class MessageThread {
public:
    MessageThread(int& argc, char** argv) : m_app(argc, argv) {
        platform::SetCurrentThreadIndex(0);
        platform::AttachMessageQueue();
    }

private:
    QCoreApplication m_app;
};

// An offscreen Qt GUI application on this thread, thread 0 with its message queue, for benchmarks
// whose objects make fonts or widgets (offscreen whatever the environment says: a display's speed
// is not theirs).
class OffscreenGuiThread {
public:
    OffscreenGuiThread(int& argc, char** argv) : m_app(Offscreen(argc), argv) {
        platform::SetCurrentThreadIndex(0);
        platform::AttachMessageQueue();
    }

private:
    static int& Offscreen(int& argc) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return argc;
    }
    QApplication m_app;
};

// The session and the interface thread's part of the terminal, as the shell starts them: folders,
// message boxes answered OK, texts, control makers, this thread as thread 0.
inline void StartInterfaceSession() {
    platform::EnsureFolders();
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
    CreateSession();
    resources::Install();
    controls::InstallControlMakers();
    gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), nullptr);
}

// The broadcast circuit as UDP on loopback at port, the primary one X.25 (not opened here), in
// the settings of either current market: where the test host's datagrams go when it sends there.
inline void UseLoopbackBroadcast(uint16_t port) {
    CNetEnvironment& env = GetNetEnvironment();
    for (int market = 0; market < 2; ++market) {
        env.SetSetting(market, 0, "PrimaryMarketProtocol", "X25");
        env.SetSetting(market, 0, "SecondaryMarketProtocol", "UDP");
        env.SetSetting(market, 0, "SecondaryMarketAddressUDP", "127.0.0.1");
        env.SetSetting(market, 0, "SecondaryMarketCallDataUDP", std::to_string(port));
        env.SetSetting(market, 0, "LocalIPAddress", "127.0.0.1");
    }
}

// The common database and market 1's individual database, made in root, opened on this thread
// and installed as the session's; the engine's handle for CloseDatabases.
inline TFS_HANDLE OpenDatabases(CRDMDB& db, const std::filesystem::path& root) {
    std::filesystem::create_directories(root);
    TFS_PARAMS params{};
    TFS_HANDLE tfs = nullptr;
    d_tfsinitEx(root.c_str(), &params, &tfs, 0);
    ldb::CreateDatabaseFiles(root / "ComRiziDOZA", "ComRiziDOZA");
    ldb::CreateDatabaseFiles(root / "User7", "User7");
    db.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON);
    db.OpenDatabase(nullptr, nullptr, 0, "User7", "s", nullptr, nullptr, 1);
    gApp.m_pDB = &db;
    return tfs;
}

inline void CloseDatabases(CRDMDB& db, TFS_HANDLE tfs) {
    gApp.m_pDB = nullptr;
    db.CloseDatabase(1);
    db.CloseDatabase(LDB_COMMON);
    if (tfs) d_tfsterm(tfs);
}

// Runs every registered benchmark, through reporter when one is given.
inline void RunAll(int& argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
    benchmark::Initialize(&argc, argv);
    if (reporter) {
        benchmark::RunSpecifiedBenchmarks(reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
}

// Market 1's interactive channel as TCP to a host on loopback at port, on the channel's thread 2,
// started with its windows.
inline std::unique_ptr<CZPlusThread> StartLoopbackChannel(uint16_t port) {
    CNetEnvironment& env = GetNetEnvironment();
    env.SetSetting(1, 0, "InteractiveProtocol", "TCP");
    env.SetSetting(1, 0, "Interactive IP Address", "127.0.0.1");
    env.SetSetting(1, 0, "Interactive TCP Port", std::to_string(port));
    env.SetSetting(1, 0, "LocalIPAddress", "127.0.0.1");
    auto channel = std::make_unique<CZPlusThread>(2);
    channel->Start();
    channel->CreateInteractiveWindows();
    return channel;
}

// The channel connects with its first request, which the test host takes without an answer; true
// once the host has granted credit.
inline bool ConnectChannel() {
    uint8_t hello[40] = {};
    orderreq::PutHost16(hello, 10, 9999);
    orderreq::PutHost16(hello, 38, 40);
    gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(1), WM_SEND_TO_HOST, 0, hello, sizeof hello);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gApp.m_Utility.GetSendCredit(1) <= 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return gApp.m_Utility.GetSendCredit(1) > 0;
}

// The generated market in the local database as the contract file's upload stores it, with the
// host's instruments, and the derivatives session as the logon's handlers leave it (sign-on and
// system information of dealer 25 of M0001); false when the upload failed.
inline bool LoadMarketAsLoggedOn(CRDMDB& db, const testhost::MarketSpec& spec, const testhost::GeneratedMarket& market) {
    if (!testhost::WriteMasterFiles(CUtility::ToLocalPath("E:\\"), market, spec)) return false;
    CUploadLDB upload(1, &db);
    const bool loaded = upload.UploadParticipantFile(1) == 1 && upload.UploadContractFile() == 1;
    for (const testhost::HostInstrument& i : testhost::BuildHostMarket(spec).instruments) {
        ldb_instrument_download d{};
        d.iCode = d.iCode2 = i.code;
        std::snprintf(d.cName, sizeof d.cName, "%s", i.name.c_str());
        db.WriteInstrumentRecord(&d);
    }
    gApp.m_Utility.LoadSecurityMaps();
    testhost::LogonUser user;
    user.userId = 25;
    user.memberId = "M0001";
    user.memberName = "MEMBER M0001";
    user.userName = "DEALER TWENTY FIVE";
    const int32_t now = static_cast<int32_t>(platform::NowSeconds() - kExchangeEpochOffset);
    // Headers in host order, as the channel hands the answers over: the sign-on's log time
    // sets the terminal's date, which the order checks compare with the contracts' dates.
    CLogonHelperFO logon;
    testhost::Bytes signOn = testhost::BuildSignOnAnswer(user, user.signOn, now);
    CUtility::SwapHeader(signOn.data());
    logon.StoreSignOnAnswer(signOn.data(), signOn.size());
    testhost::Bytes info = testhost::BuildSystemInfoAnswer(testhost::SystemInfoValues{}, 900);
    CUtility::SwapHeader(info.data());
    logon.StoreSystemInformation(info.data(), info.size());
    gApp.m_MarketSession[1].m_bActive.Store(1);
    return loaded;
}

}  // namespace bench
