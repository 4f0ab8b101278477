// The order log's two costs. Its load at the end of the message download: 10,000 open orders and
// 1,000 spread orders read from market 1's database, their rows built, sorted newest first and the
// list sized, beside the two bare database reads of the same rows in the same run. And the host's
// order messages with the log listing them: bursts of 2,000 confirmations (2073) and trades (2222)
// of the test host, each frame checked and routed by the channel's routing to the message server's
// thread handler on its own thread, as in the terminal (dispatched, texts to two counting message
// windows here), and to a shown order log on this, the interface thread, loaded with those 11,000
// lines; beside the same bursts routed with no order log. A burst ends when the message windows
// have every text of it and the log every message. Each burst's confirmations are new orders,
// which the log adds at the top, and its trades fill them, which takes them out again. Rows per
// second and messages per second; the aims are within 2x.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/dispatch_frames.h"
#include "controls/controlmakers.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "ldb/storekeys.h"
#include "net/fomessage.h"
#include "net/fomessage_fields.h"
#include "net/messageserver.h"
#include "net/msgserverth.h"
#include "net/netmessages.h"
#include "net/networkwindow.h"
#include "net/tcpvalidator.h"
#include "net/zplusthread.h"
#include "orders/othosthelperfo.h"
#include "outstanding/outstandingvlistwnd.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/widgetwnd.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/config.h"
#include "session/windowtypes.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "testhost/testhost.h"
#include "tests/common/counting_pane.h"

namespace {

constexpr int32_t kLogDealer = 25;
constexpr int kLogOrders = 10000;
constexpr int kLogSpreads = 1000;
constexpr int kLogBurstOrders = 1000;  // a burst: as many confirmations and trades, alternating
constexpr double kLogFirstOrder = 1100000000000000.0;
constexpr int32_t kLogDay = 1400000000;

// ---- the day's open orders in market 1's database ----

ldb_order_info LogOrderRecord(int n) {
    ldb_order_info r{};
    r.iOrderTradeStatus = 1;
    r.iLatestStatus = 1;
    r.dOrderNumber = kLogFirstOrder + n;
    const bool option = n % 3 == 0;
    std::snprintf(r.cInstrumentName, sizeof r.cInstrumentName, option ? "OPTIDX" : "FUTIDX");
    std::snprintf(r.cSymbol, sizeof r.cSymbol, "LOGSYM%d", n % 40);
    std::snprintf(r.cSeries, sizeof r.cSeries, "XX");
    r.lExpiryDate = kLogDay + (n % 3) * 2592000;
    r.lStrikePrice = option ? 100000 + (n % 20) * 5000 : -1;
    std::snprintf(r.cOptionType, sizeof r.cOptionType, option ? "CE" : "XX");
    r.iBuySell = n % 2 ? 1 : 2;
    r.iBookType = n % 10 == 0 ? 3 : 1;
    r.lPrice = (n % 2 ? -1 : 1) * (10000 + n % 977);
    r.lTriggerPrice = 9900 + n % 977;
    r.lVolume = 100;
    r.lTotalVolRemaining = 100;
    r.iProClient = n % 4 == 0 ? 2 : 1;
    std::snprintf(r.cAccountNumber, sizeof r.cAccountNumber, "AC%d", n % 300);
    r.lFirstEntryTime = kLogDay + n / 3;  // three orders a second: ties sort by number
    r.lLastModified = r.lFirstEntryTime;
    return r;
}

ldb_spd_order_info LogSpreadRecord(int n) {
    ldb_spd_order_info r{};
    r.iOrderTradeStatus = 1;
    r.iLatestStatus = 1;
    r.iOrderType = 1;
    r.dOrderNumber = kLogFirstOrder + kLogOrders + n;
    for (int leg = 0; leg < 2; ++leg) {
        SPD_LEG l{};
        std::snprintf(l.cInstrumentName, sizeof l.cInstrumentName, "FUTIDX");
        std::snprintf(l.cSymbol, sizeof l.cSymbol, "LOGSYM%d", n % 40);
        l.lExpiryDate = kLogDay + leg * 2592000;
        l.lStrikePrice = -1;
        std::snprintf(l.cOptionType, sizeof l.cOptionType, "XX");
        l.lQuantities[2] = 50;
        l.iBuySell = static_cast<int16_t>(leg == 0 ? 1 + n % 2 : 2 - n % 2);
        SetSpreadLeg(r, leg, l);
    }
    r.lSpreadPrice = 100 + n % 50;
    r.iProClient = 1;
    std::snprintf(r.cAccountNumber, sizeof r.cAccountNumber, "SP%d", n % 100);
    r.lFirstEntryTime = kLogDay + n;
    return r;
}

template <class Make>
void FillLogRecords(CRDMDB& db, int rectype, int count, Make make) {
    DB_CONTEXT* ctx = db.GetDBContext(1);
    CRDMAppDatabase& app = db.AppDatabase();
    app.BeginTransaction(ctx);
    app.LockRecordType(rectype, ctx->number, "w", ctx);
    for (int n = 0; n < count; ++n) {
        auto rec = make(n);
        app.FillNewRecord(rectype, ctx->number, &rec, ctx);
    }
    app.EndTransaction(ctx);
}

// ---- the host's frames ----

bench::HostFrames* gLogFrames = nullptr;
COutstandingVListWnd* gLog = nullptr;

// The interactive channel's routing, without a transport: market 1's session is under way.
class CLogBenchChannel : public CNetworkWindow {
public:
    CLogBenchChannel() : CNetworkWindow(1) { m_bQueueBypass = 1; }
    void Route(uint8_t* msg, size_t length) { RouteToWindows(msg, static_cast<WORD>(length), 0x0101, 1); }
};

// The texts the message windows were sent, and how many one burst sends.
int64_t LogPaneTexts();
int64_t gTextsPerBurst = 0;

// Runs this thread's queue until the message windows have the burst's texts (the handler's
// thread has dispatched it all) and the log has taken its copies.
bool WaitForLogBurst() {
    static int64_t expected = 0;
    if (expected == 0) expected = LogPaneTexts();
    expected += gTextsPerBurst;
    const auto start = std::chrono::steady_clock::now();
    while (LogPaneTexts() < expected) {
        platform::PumpMessages();
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) return false;
        std::this_thread::yield();
    }
    platform::PumpMessages();
    return true;
}

// A receiver of the host's frames that expects the sender's next number.
CTCPValidator LogFrameReceiver() {
    CTCPValidator receiver;
    while (receiver.ReceiveCounter() != gLogFrames->sender.SendCounter())
        receiver.ValidateSequenceNumber(receiver.ReceiveCounter() + 1);
    return receiver;
}

// One burst: each frame checked as the channel checks it and its message routed. false for a
// frame the channel would refuse.
bool RouteLogBurst(CTCPValidator& receiver, CLogBenchChannel& channel, int64_t burst) {
    int64_t index = 0;
    for (std::vector<uint8_t>& frame : gLogFrames->frames) {
        gLogFrames->sender.GenerateSequenceNumber(frame.data());
        const uint32_t sequence = ReadBE32(frame.data() + 2);
        const int body = static_cast<int>(frame.size()) - kFramePrefixLength;
        if (!receiver.ValidateSequenceNumber(sequence) ||
            !receiver.ValidateChecksum(frame.data() + kFramePrefixLength, body, frame.data() + 6))
            return false;
        uint8_t message[kHostMessageBuffer] = {};
        std::memcpy(message, frame.data() + kFramePrefixLength, static_cast<size_t>(body));
        CUtility::SwapHeader(message);
        bench::RenumberDealerMessage(message, burst, index, kLogBurstOrders);
        channel.Route(message, static_cast<size_t>(body));
    }
    return true;
}

int64_t gLogBursts = 0;

// The handler's thread takes each burst, this one the log's copies.
void RunLogBursts(benchmark::State& state, CLogBenchChannel& channel) {
    CTCPValidator receiver = LogFrameReceiver();
    int64_t messages = 0;
    for (auto _ : state) {
        if (!RouteLogBurst(receiver, channel, ++gLogBursts)) {
            state.SkipWithError("a frame was refused");
            return;
        }
        if (!WaitForLogBurst()) {
            state.SkipWithError("the burst's texts did not all arrive");
            return;
        }
        messages += static_cast<int64_t>(gLogFrames->frames.size());
    }
    state.SetItemsProcessed(messages);
}

// ---- the benchmarks ----

void BM_OrderLogLoad(benchmark::State& state) {
    int64_t rows = 0;
    for (auto _ : state) {
        ::SendMessage(gLog->GetSafeHwnd(), WM_DOWNLOAD_COMPLETE, 0, 0);
        rows += gLog->GetList()->GetItemCount();
    }
    if (gLog->GetList()->GetItemCount() != kLogOrders + kLogSpreads) state.SkipWithError("the log did not list every row");
    state.SetItemsProcessed(rows);
}

void BM_BareReadsOfTheLogsRows(benchmark::State& state) {
    int64_t rows = 0;
    for (auto _ : state) {
        std::vector<ldb_order_info> regular;
        std::vector<ldb_spd_order_info> spreads;
        gApp.m_pDB->GetDisplayRecordsForOutOrdVList(regular);
        gApp.m_pDB->GetSpdDisplayRecordsForOutOrdVList(spreads);
        rows += static_cast<int64_t>(regular.size() + spreads.size());
        benchmark::DoNotOptimize(regular.data());
    }
    state.SetItemsProcessed(rows);
}

void BM_BurstsWithNoOrderLog(benchmark::State& state) {
    gApp.UnregisterWindow(WT_OUTSTANDING_ORDERS_LIST, gLog);
    CLogBenchChannel channel;
    RunLogBursts(state, channel);
    gApp.RegisterWindow(WT_OUTSTANDING_ORDERS_LIST, gLog);
}

void BM_BurstsIntoAShownOrderLog(benchmark::State& state) {
    ::SendMessage(gLog->GetSafeHwnd(), WM_DOWNLOAD_COMPLETE, 0, 0);
    const int listed = gLog->GetList()->GetItemCount();
    CLogBenchChannel channel;
    RunLogBursts(state, channel);
    // Every burst's orders came and went.
    if (gLog->GetList()->GetItemCount() != listed) state.SkipWithError("the log's lines did not come back to the load's");
}

BENCHMARK(BM_OrderLogLoad)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadsOfTheLogsRows)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstsWithNoOrderLog)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstsIntoAShownOrderLog)->UseRealTime()->Unit(benchmark::kMillisecond);

void PrintOrderLogSummary(const bench::RateReporter::RateOf& rate) {
    const double load = rate("BM_OrderLogLoad/real_time");
    const double reads = rate("BM_BareReadsOfTheLogsRows/real_time");
    const double bare = rate("BM_BurstsWithNoOrderLog/real_time");
    const double logged = rate("BM_BurstsIntoAShownOrderLog/real_time");
    std::printf("\nrows per second: the order log's load %.0f, the bare database reads %.0f\n", load, reads);
    if (load > 0)
        std::printf("the load takes %.2fx the bare reads' time (aim: within 2x: %s)\n", reads / load,
                    reads / load <= 2.0 ? "met" : "not met");
    std::printf("messages per second: bursts with no order log %.0f, into a shown order log %.0f\n", bare, logged);
    if (logged > 0)
        std::printf("the order log makes a burst take %.2fx its time (aim: within 2x: %s)\n", bare / logged,
                    bare / logged <= 2.0 ? "met" : "not met");
}

CCountingPane* gLogPanes = nullptr;

int64_t LogPaneTexts() { return gLogPanes[0].texts + gLogPanes[1].texts; }

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    platform::SetCurrentThreadIndex(0);
    platform::AttachMessageQueue();
    bench::TempHome home;
    platform::EnsureFolders();
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
    CreateSession();
    resources::Install();
    controls::InstallControlMakers();
    gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), nullptr);
    gApp.m_nMarket = 1;
    gApp.m_MarketSession[1].m_nUserId = kLogDealer;
    gApp.m_MarketSession[1].UpdateShared([](MARKET_SHARED& s) {
        s.strBrokerId = "M0001";
        s.nBranchNumber = 1;
    });
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(1);
    // The databases where the terminal keeps them, the dealer's own under the database root, opened
    // on this thread and, as the logon opens them, on the message server's thread.
    CRDMDB db;
    SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
    const std::filesystem::path root = CUtility::ToLocalPath("C:\\RIZIDOZA-KWL");
    std::filesystem::create_directories(root);
    ldb::CreateDatabaseFiles(root / "ComRiziDOZA", "ComRiziDOZA");
    ldb::CreateDatabaseFiles(root / ("User" + std::to_string(kLogDealer)), "User" + std::to_string(kLogDealer));
    TFS_PARAMS params{};
    TFS_HANDLE tfs = nullptr;
    d_tfsinitEx(root.c_str(), &params, &tfs, 0);
    gApp.m_pDB = &db;
    CAppSession::InstallThreadDatabaseCommands();
    COTHostHelperFO::Install();
    CMsgServerTH::InstallFactory();
    CZPlusThread server(3);
    if (!server.Start() || gApp.OpenCommonDatabaseAllThreads(1) == 0 || gApp.OpenIndividualDatabaseAllThreads(1) == 0) {
        std::printf("the databases did not open on both threads\n");
        return 1;
    }
    FillLogRecords(db, ldbrec::kOrder, kLogOrders, LogOrderRecord);
    FillLogRecords(db, ldbrec::kSpreadOrder, kLogSpreads, LogSpreadRecord);
    {
        bench::HostFrames frames;
        bench::BuildDealerFrames(frames, kLogBurstOrders, kLogDealer);
        gLogFrames = &frames;
        CMessageServer messageServer;
        messageServer.CreateHidden("message server");
        gApp.RegisterWindow(WT_MESSAGE_SERVER, &messageServer);
        CCountingPane panes[2];
        gLogPanes = panes;
        for (CCountingPane& pane : panes) {
            pane.CreateHidden("message window");
            gApp.RegisterWindow(WT_MESSAGE_WINDOW, &pane);
        }
        COTHostHelperFO::Get()->SetRowStore(std::make_unique<bench::CNoRowStore>());
        ::SendMessage(server.GetThreadWindowHandle(), WM_THREAD_CREATE_HANDLER, WT_MESSAGE_SERVER_THREAD_HANDLER, 0);
        CWidgetWnd frame;
        frame.Create("Order Log", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 800, 260}, nullptr, 0);
        std::unique_ptr<COutstandingVListWnd, platform::WindowDeleter> log(new COutstandingVListWnd());
        if (frames.frames.empty() || gApp.GetWindow(WT_MESSAGE_SERVER_THREAD_HANDLER, 0) == nullptr ||
            !log->CreateView(&frame, 0x50800000, RECT{0, 0, 800, 240})) {
            std::printf("the host made no frames, or the handler or the order log was not made\n");
        } else {
            gLog = log.get();
            gApp.RegisterWindow(WT_OUTSTANDING_ORDERS_LIST, gLog);
            platform::PumpMessages();
            // One burst's texts, from a burst before the timed ones, once no text came for half a
            // second.
            const int64_t before = LogPaneTexts();
            CLogBenchChannel channel;
            CTCPValidator receiver = LogFrameReceiver();
            if (RouteLogBurst(receiver, channel, ++gLogBursts)) {
                int64_t seen = -1;
                while (seen != LogPaneTexts()) {
                    seen = LogPaneTexts();
                    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
                    while (std::chrono::steady_clock::now() < until) platform::PumpMessages();
                }
                gTextsPerBurst = LogPaneTexts() - before;
            }
            std::printf("%d open orders and %d spreads in the database; bursts of %zu frames (2073 and 2222 "
                        "alternating), %lld texts each\n",
                        kLogOrders, kLogSpreads, frames.frames.size(), static_cast<long long>(gTextsPerBurst));
            bench::RateReporter reporter(PrintOrderLogSummary);
            if (gTextsPerBurst > 0) bench::RunAll(argc, argv, &reporter);
            gApp.UnregisterWindow(WT_OUTSTANDING_ORDERS_LIST, gLog);
            gLog = nullptr;
        }
        log.reset();
        frame.DestroyWindow();
        server.Stop();
        for (CCountingPane& pane : panes) gApp.UnregisterWindow(WT_MESSAGE_WINDOW, &pane);
        gApp.UnregisterWindow(WT_MESSAGE_SERVER, &messageServer);
        platform::PumpMessages();
        gLogPanes = nullptr;
        gLogFrames = nullptr;
    }
    DeleteOTHostHelperFO();
    bench::CloseDatabases(db, tfs);
    DestroySession();
    platform::ClearMessageBoxHook();
    return 0;
}
