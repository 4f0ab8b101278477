// Online confirmation slips: bursts of 2,000 order confirmations (2073) of the test host through the
// real dispatch (frame checks, the message server's thread handler, the order helper's handlers,
// the message windows) with printing off, with one-line slips and with tabular slips, both on the
// file printer (raw documents and PDF pages in the spool folder). Each slip is posted to the print
// window on the dispatching thread, as on thread 3, and waits there behind the burst's messages
// still queued; a pass ends when every slip is in the spool folder (the file printer's spooler
// makes, writes and names raw ones on threads of its own). Messages per second and each printing
// burst as a ratio to the same burst with printing off. Every pass counts what it made: a
// confirmation that did not reach the message windows, or a slip missing from the spool folder,
// fails the benchmark instead of making its figure.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <filesystem>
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

void RunSlips(benchmark::State& state, int print, int tabular) {
    gApp.m_bOnlinePrint = print;
    gApp.m_bTabularSlip = tabular;
    CTCPValidator receiver;
    while (receiver.ReceiveCounter() != gSlipFrames->sender.SendCounter())
        receiver.ValidateSequenceNumber(receiver.ReceiveCounter() + 1);
    int64_t messages = 0;
    for (auto _ : state) {
        ++gSlipPass;
        int64_t index = 0;
        for (std::vector<uint8_t>& frame : gSlipFrames->frames) {
            gSlipFrames->sender.GenerateSequenceNumber(frame.data());
            const int body = static_cast<int>(frame.size()) - kFramePrefixLength;
            if (!receiver.ValidateSequenceNumber(ReadBE32(frame.data() + 2)) ||
                !receiver.ValidateChecksum(frame.data() + kFramePrefixLength, body, frame.data() + 6)) {
                state.SkipWithError("a frame was refused");
                return;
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
        const auto burst = static_cast<int64_t>(gSlipFrames->frames.size());
        messages += burst;
        state.PauseTiming();
        const int64_t shown = gSlipPanes[0].texts + gSlipPanes[1].texts - shownBefore;
        gSpooled = SpooledDocuments();
        const int64_t slips = gSpooled - spooledBefore;
        const int64_t expected = print != 0 ? burst : 0;
        if (shown != burst || slips != expected) {
            const std::string what = "pass " + std::to_string(gSlipPass) + ": " + std::to_string(shown) + " of " +
                                     std::to_string(burst) + " confirmations shown, " + std::to_string(slips) +
                                     " slips spooled where " + std::to_string(expected) + " were due";
            std::fprintf(stderr, "%s\n", what.c_str());
            state.SkipWithError(what.c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(messages);
    gApp.m_bOnlinePrint = 0;
}

void BM_ConfirmationsPrintingOff(benchmark::State& state) { RunSlips(state, 0, 0); }
void BM_ConfirmationsWithOneLineSlips(benchmark::State& state) { RunSlips(state, 1, 0); }
void BM_ConfirmationsWithTabularSlips(benchmark::State& state) { RunSlips(state, 1, 1); }

BENCHMARK(BM_ConfirmationsPrintingOff)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ConfirmationsWithOneLineSlips)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ConfirmationsWithTabularSlips)->UseRealTime()->Iterations(2);

void PrintSlipSummary(const bench::RateReporter::RateOf& rate) {
    const double off = rate("BM_ConfirmationsPrintingOff/iterations:5/real_time");
    const double oneLine = rate("BM_ConfirmationsWithOneLineSlips/iterations:5/real_time");
    const double tabular = rate("BM_ConfirmationsWithTabularSlips/iterations:2/real_time");
    std::printf("\nconfirmations per second: printing off %.0f, one-line slips %.0f, tabular slips %.0f\n", off,
                oneLine, tabular);
    if (oneLine > 0)
        std::printf("one-line slips take %.2f x the time of printing off %s\n", off / oneLine,
                    bench::AimNote(off / oneLine, bench::Within(2)).c_str());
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
        bench::RateReporter reporter(PrintSlipSummary);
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
