// Online confirmation slips: bursts of 2,000 order confirmations (2073) of the test host through the
// real dispatch (frame checks, the message server's thread handler, the order helper's handlers,
// the message windows) with printing off, with one-line slips and with tabular slips, both on the
// file printer (raw documents and PDF pages in the spool folder). Each slip is posted to the print
// window on the dispatching thread, as on thread 3, and waits there behind the burst's messages
// still queued; a pass ends when every slip is in the spool folder (the file printer's spooler
// makes, writes and names raw ones on threads of its own). Messages per second and each printing
// burst as a ratio to the same burst with printing off; the one-line slips' ratio is the median
// of rounds that alternate the two, with its range. Every pass counts what it made: a
// confirmation that did not reach the message windows, or a slip missing from the spool folder,
// fails the benchmark instead of making its figure.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/dispatch_frames.h"
#include "core/utility.h"
#include "core/wire.h"
#include "net/messageserver.h"
#include "net/msgserverth.h"
#include "net/netmessages.h"
#include "net/tcpvalidator.h"
#include "orders/othosthelperfo.h"
#include "platform/paths.h"
#include "platform/printer.h"
#include "printing/printhandler.h"
#include "session/appsession.h"
#include "session/config.h"
#include "session/windowtypes.h"
#include "tests/common/counting_pane.h"

namespace {

constexpr int32_t kSlipDealer = 25;
constexpr int kSlipBurst = 2000;

bench::HostFrames* gSlipFrames = nullptr;
CMsgServerTH* gSlipHandler = nullptr;
CCountingPane* gSlipPanes = nullptr;  // the two message windows
int64_t gSlipPass = 0;
// The documents in the spool folder after the last pass. The slips stay, as in a day's run: a
// folder emptied between passes would time the file system's reuse of what was deleted.
int64_t gSpooled = 0;

// The documents the file printer holds (the raw one-line slips and the PDF pages).
int64_t SpooledDocuments() {
    int64_t count = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(platform::SpoolFolder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) ++count;
    return count;
}

// A receiver of the frames' sequence numbers, caught up with the sender's.
void CatchUp(CTCPValidator& receiver) {
    while (receiver.ReceiveCounter() != gSlipFrames->sender.SendCounter())
        receiver.ValidateSequenceNumber(receiver.ReceiveCounter() + 1);
}

// One burst through the dispatch with printing as given, until every slip is in the spool folder:
// its time in ns, or a negative number with what went wrong in error.
double SlipPass(CTCPValidator& receiver, int print, int tabular, std::string& error) {
    gApp.m_bOnlinePrint = print;
    gApp.m_bTabularSlip = tabular;
    ++gSlipPass;
    const auto start = std::chrono::steady_clock::now();
    int64_t index = 0;
    for (std::vector<uint8_t>& frame : gSlipFrames->frames) {
        gSlipFrames->sender.GenerateSequenceNumber(frame.data());
        const int body = static_cast<int>(frame.size()) - kFramePrefixLength;
        if (!receiver.ValidateSequenceNumber(ReadBE32(frame.data() + 2)) ||
            !receiver.ValidateChecksum(frame.data() + kFramePrefixLength, body, frame.data() + 6)) {
            error = "a frame was refused";
            return -1;
        }
        uint8_t message[kHostMessageBuffer] = {};
        std::memcpy(message, frame.data() + kFramePrefixLength, static_cast<size_t>(body));
        CUtility::SwapHeader(message);
        // Numbers of their own each pass: nothing of it was heard before.
        bench::RenumberDealerMessage(message, gSlipPass, index, kSlipBurst);
        ++index;
        gApp.m_Utility.PostToWindow(gSlipHandler->GetSafeHwnd(), WM_HOST_DATA, 1, message, static_cast<WORD>(body));
    }
    const int64_t shownBefore = gSlipPanes[0].texts + gSlipPanes[1].texts;
    const int64_t spooledBefore = gSpooled;
    platform::PumpMessages();
    platform::WaitForSpooler();
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const auto burst = static_cast<int64_t>(gSlipFrames->frames.size());
    const int64_t shown = gSlipPanes[0].texts + gSlipPanes[1].texts - shownBefore;
    gSpooled = SpooledDocuments();
    const int64_t slips = gSpooled - spooledBefore;
    const int64_t expected = print != 0 ? burst : 0;
    gApp.m_bOnlinePrint = 0;
    if (shown != burst || slips != expected) {
        error = "pass " + std::to_string(gSlipPass) + ": " + std::to_string(shown) + " of " + std::to_string(burst) +
                " confirmations shown, " + std::to_string(slips) + " slips spooled where " + std::to_string(expected) +
                " were due";
        std::fprintf(stderr, "%s\n", error.c_str());
        return -1;
    }
    return ns;
}

void RunSlips(benchmark::State& state, int print, int tabular) {
    CTCPValidator receiver;
    CatchUp(receiver);
    int64_t messages = 0;
    for (auto _ : state) {
        std::string error;
        const double ns = SlipPass(receiver, print, tabular, error);
        if (ns < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(ns / 1e9);
        messages += static_cast<int64_t>(gSlipFrames->frames.size());
    }
    state.SetItemsProcessed(messages);
}

void BM_ConfirmationsPrintingOff(benchmark::State& state) { RunSlips(state, 0, 0); }
void BM_ConfirmationsWithOneLineSlips(benchmark::State& state) { RunSlips(state, 1, 0); }
void BM_ConfirmationsWithTabularSlips(benchmark::State& state) { RunSlips(state, 1, 1); }

BENCHMARK(BM_ConfirmationsPrintingOff)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ConfirmationsWithOneLineSlips)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ConfirmationsWithTabularSlips)->UseManualTime()->Iterations(2);

// One-line slips against printing off in rounds of a burst each, the two in alternating order:
// each round's ratio comes from the same moments of the run, so a burst of load on the machine
// (or on its disk) moves a few rounds, not the figure. "ratio" is the median over the rounds,
// "ratio_low" and "ratio_high" their range.
void BM_OneLineSlipsAgainstPrintingOff(benchmark::State& state) {
    CTCPValidator receiver;
    CatchUp(receiver);
    std::vector<double> ratios;
    size_t round = 0;
    for (auto _ : state) {
        std::string error;
        double off = 0;
        double oneLine = 0;
        if (round++ % 2 == 0) {
            if ((off = SlipPass(receiver, 0, 0, error)) >= 0) oneLine = SlipPass(receiver, 1, 0, error);
        } else {
            if ((oneLine = SlipPass(receiver, 1, 0, error)) >= 0) off = SlipPass(receiver, 0, 0, error);
        }
        if (off < 0 || oneLine < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime((off + oneLine) / 1e9);
        if (off > 0) ratios.push_back(oneLine / off);
    }
    const bench::Spread spread = bench::SpreadOf(std::move(ratios));
    state.counters["ratio"] = spread.median;
    state.counters["ratio_low"] = spread.low;
    state.counters["ratio_high"] = spread.high;
    state.counters["rounds"] = static_cast<double>(round);
}
BENCHMARK(BM_OneLineSlipsAgainstPrintingOff)->UseManualTime()->Iterations(10);

// The runs' counters by run name, for the summary.
std::map<std::string, benchmark::UserCounters> gSlipCounters;

class SlipReporter : public bench::RateReporter {
public:
    using bench::RateReporter::RateReporter;
    void ReportRuns(const std::vector<Run>& runs) override {
        bench::RateReporter::ReportRuns(runs);
        for (const Run& r : runs) gSlipCounters[r.benchmark_name()] = r.counters;
    }
};

double SlipCounter(const std::string& run, const char* name) {
    auto it = gSlipCounters.find(run);
    if (it == gSlipCounters.end()) return -1;
    auto c = it->second.find(name);
    return c == it->second.end() ? -1 : c->second.value;
}

void PrintSlipSummary(const bench::RateReporter::RateOf& rate) {
    const double off = rate("BM_ConfirmationsPrintingOff/iterations:5/manual_time");
    const double oneLine = rate("BM_ConfirmationsWithOneLineSlips/iterations:5/manual_time");
    const double tabular = rate("BM_ConfirmationsWithTabularSlips/iterations:2/manual_time");
    std::printf("\nconfirmations per second: printing off %.0f, one-line slips %.0f, tabular slips %.0f\n", off,
                oneLine, tabular);
    const std::string rounds = "BM_OneLineSlipsAgainstPrintingOff/iterations:10/manual_time";
    if (const double ratio = SlipCounter(rounds, "ratio"); ratio > 0)
        std::printf("one-line slips take %.2f x the time of printing off (median of %.0f alternating rounds, %.2f-%.2f)"
                    " %s\n",
                    ratio, SlipCounter(rounds, "rounds"), SlipCounter(rounds, "ratio_low"),
                    SlipCounter(rounds, "ratio_high"), bench::AimNote(ratio, bench::Within(2)).c_str());
    if (tabular > 0) std::printf("tabular slips take %.2f x the time of printing off\n", off / tabular);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::SetCurrentThreadIndex(0);
    platform::AttachMessageQueue();
    bench::TempHome home;
    platform::EnsureFolders();
    CreateSession();
    // The dealer's databases where the terminal keeps them, open on this thread.
    CRDMDB db;
    SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
    const std::filesystem::path root = CUtility::ToLocalPath("C:\\RIZIDOZA-KWL");
    std::filesystem::create_directories(root);
    ldb::CreateDatabaseFiles(root / "ComRiziDOZA", "ComRiziDOZA");
    ldb::CreateDatabaseFiles(root / "User25", "User25");
    TFS_PARAMS params{};
    TFS_HANDLE tfs = nullptr;
    d_tfsinitEx(root.c_str(), &params, &tfs, 0);
    db.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON);
    db.OpenDatabase(nullptr, nullptr, 0, "User25", "s", nullptr, nullptr, 1);
    gApp.m_pDB = &db;
    gApp.m_bIndividualDbOpen[0][1] = 1;
    gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), nullptr);
    gApp.m_MarketSession[1].m_nUserId = kSlipDealer;
    gApp.m_MarketSession[1].UpdateShared([](MARKET_SHARED& s) {
        s.strBrokerId = "M0001";
        s.nBranchNumber = 1;
    });
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(1);
    WriteProfileString("windows", "device", "ZORTCO File Printer,FILE,");
    COTHostHelperFO::Install();
    CPrintThrdHndlr::Install();
    {
        bench::HostFrames all;
        bench::BuildDealerFrames(all, kSlipBurst, kSlipDealer);
        bench::HostFrames frames;
        for (std::vector<uint8_t>& f : all.frames)
            if (ReadBE16(f.data() + kFramePrefixLength + 10) == 2073) frames.frames.push_back(std::move(f));
        gSlipFrames = &frames;
        COTHostHelperFO::Get()->SetRowStore(std::make_unique<bench::CNoRowStore>());
        // The message server first: it publishes the processor the thread handler dispatches with
        // (a handler made before it has none, and drops every message).
        CMessageServer server;
        server.CreateHidden("message server");
        gApp.RegisterWindow(WT_MESSAGE_SERVER, &server);
        CMsgServerTH handler(CMessageServer::GetPublishedProcessor());
        handler.CreateHidden("message server thread handler");
        gSlipHandler = &handler;
        CCountingPane panes[2];
        for (CCountingPane& pane : panes) {
            pane.CreateHidden("message window");
            gApp.RegisterWindow(WT_MESSAGE_WINDOW, &pane);
        }
        gSlipPanes = panes;
        // The print window, here on the dispatching thread as on thread 3.
        CPrintThrdHndlr print;
        print.CreateHidden("Thread Handler", WT_PRINT_THREAD_HANDLER);
        gApp.SetPrintThread(&print);
        std::printf("%zu confirmations a burst\n", frames.frames.size());
        SlipReporter reporter(PrintSlipSummary);
        bench::RunAll(argc, argv, &reporter);
        gApp.SetPrintThread(nullptr);
        for (CCountingPane& pane : panes) gApp.UnregisterWindow(WT_MESSAGE_WINDOW, &pane);
        gApp.UnregisterWindow(WT_MESSAGE_SERVER, &server);
        gSlipHandler = nullptr;
        gSlipPanes = nullptr;
        gSlipFrames = nullptr;
    }
    DeleteOTHostHelperFO();
    bench::CloseDatabases(db, tfs);
    DestroySession();
    return 0;
}
