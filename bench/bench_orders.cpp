// An order request from the validated record to bytes on the loopback socket: the helper builds
// the 316 bytes and turns them, numbers them and posts the request to the interactive channel's
// thread, which frames it (sequence and MD5 digest) and writes it to the test host. The numbers
// come as the terminal takes them: from blocks of 10,000 whose upper mark the real database stores
// with a full sync before any number of the block goes. A run is 10,000 requests (sent in batches
// of 500, each timed until the host has read it) and starts with no block reserved, so every run
// of a numbered path pays one block's commit. The same for the 480-byte spread request (numbered
// as an order), the 316-byte quick cancellation 2060 and the 58-byte order inquiry 1710 (neither
// numbered).
//
// The order entry window's end of it: the right Ctrl key pressed on a validated order waiting in
// state 4 (the window's key handling, the Confirm path, the order model's send, the helper's
// request, the post, framing with its MD5 digest and the write), and the three slices of a 2,500
// order above a freeze quantity of 1,001. The order model's validation of a new order is timed on
// its own, against contracts loaded from the test host's master files. The multi-leg window's end:
// the right Ctrl on a 2L order its legs' checks passed, to the 480-byte 2102 on the socket, with
// the header checks' participant read and one block's commit also timed alone.
//
// Each path's stages are counted over its runs from the threads' own clocks: the CPU time the
// sending thread spends per request (window, order model, helper and post), the CPU time and the
// wake-ups of the channel's thread per request (taking the post, framing, digest, write and the
// host's credit frames read back), and the host's thread per request (test equipment, not the
// terminal).
//
// The baselines of the same run: a frame of the same length written with send() on a bare
// loopback TCP connection whose far end a thread only drains, in rounds alternating with the
// path's. The summary gives each path's median ratio over its rounds to the baseline of its length,
// with the range; the aim is within 2 x.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_watches.h"
#include "controls/controlmakers.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "net/netenvironment.h"
#include "net/zplusthread.h"
#include "ldb/uploadldb.h"
#include "logon/logonhelper.h"
#include "orderentry/multilegorderwindow.h"
#include "orderentry/orderwindow.h"
#include "orders/order.h"
#include "wire/orderrequest.h"
#include "orders/othosthelperfo.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "testhost/testhost.h"

namespace {

std::filesystem::path gHome;
constexpr int kBatch = 500;
// The 22-byte frame prefix and the request.
constexpr int kFrameLength = 338;
constexpr int kSpreadFrameLength = 502;
constexpr int kInquiryFrameLength = 80;

// Requests per run: one block of request numbers.
constexpr int kRun = COTHostHelperFO::kRequestNumberBlock;
static_assert(kRun % kBatch == 0);

// The thread of this process named name (its Linux thread id), 0 when there is none.
pid_t ThreadNamed(const char* name) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(entry.path() / "comm");
        std::string comm;
        std::getline(in, comm);
        if (comm == name) return static_cast<pid_t>(std::stol(entry.path().filename().string()));
    }
    return 0;
}

// A connected loopback pair whose far end a thread drains.
class BareLoopback {
public:
    BareLoopback() {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            if (listener >= 0) ::close(listener);
            return;
        }
        m_send = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_send >= 0 && ::connect(m_send, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            m_recv = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
        int on = 1;
        if (m_send >= 0) ::setsockopt(m_send, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (m_recv >= 0)
            m_drain = std::thread([this] {
                char buf[65536];
                while (true) {
                    const ssize_t n = ::recv(m_recv, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    m_received += static_cast<size_t>(n);
                }
            });
    }
    ~BareLoopback() {
        if (m_send >= 0) ::shutdown(m_send, SHUT_WR);
        if (m_drain.joinable()) m_drain.join();
        if (m_send >= 0) ::close(m_send);
        if (m_recv >= 0) ::close(m_recv);
    }
    bool Ok() const { return m_send >= 0 && m_recv >= 0; }
    bool Send(const uint8_t* data, size_t n) { return ::send(m_send, data, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n); }
    size_t Received() const { return m_received.load(); }

private:
    int m_send = -1;
    int m_recv = -1;
    std::thread m_drain;
    std::atomic<size_t> m_received{0};
};

struct Rig {
    CRDMDB db;
    // The baseline: frames of a path's length sent bare, in turns with the path's batches.
    BareLoopback bare;
    testhost::CTestHost host;
    std::unique_ptr<CZPlusThread> channelThread;
    TFS_HANDLE tfs = nullptr;
    bool ready = false;

    Rig() {
        bench::StartInterfaceSession();
        gApp.m_nMarket = 1;
        gApp.m_nSettingsMarket = 1;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "E");
        tfs = bench::OpenDatabases(db, gHome / "db");
        LoadContracts();
        gApp.m_MarketSession[1].m_nUserId = 25;
        gApp.m_MarketSession[1].UpdateShared([](MARKET_SHARED& s) {
            s.strBrokerId = "M0001";
            s.nTraderId = 25;
            s.nBranchNumber = 1;
        });
        COTHostHelperFO::Install();

        // Credit enough for any batch, granted again with every request the host takes.
        testhost::HostOptions options;
        options.credit = 30000;
        host.Start(options);
        channelThread = bench::StartLoopbackChannel(host.Port());
        ready = bench::ConnectChannel();
        hostThread = ThreadNamed("testhost");
    }

    // The generated market's contracts, expiring two months from now, as the contract file's upload
    // stores them; the first futures contract is the validation's.
    void LoadContracts() {
        // Contracts expire at 14:30 exchange time, as the terminal keys them.
        spec.firstExpiry = testhost::ExpiryAhead(60);
        market = testhost::GenerateMarket(spec);
        contractsLoaded = bench::LoadMarketAsLoggedOn(db, spec, market);
    }

    testhost::MarketSpec spec;
    testhost::GeneratedMarket market;
    bool contractsLoaded = false;
    pid_t hostThread = 0;
    // An order window of the benchmarks, made at its first use in a frame of its own.
    struct FramedWindow {
        CWidgetWnd frame;
        std::unique_ptr<COrderWindow, platform::WindowDeleter> view;
        // The view of class W, made in a frame of that height; null when it could not be made.
        template <class W>
        W* Get(const char* title, int height) {
            if (!view) {
                frame.Create(title, WS_OVERLAPPEDWINDOW, RECT{0, 0, 1000, height + 10}, nullptr, 0);
                auto* w = new W();
                view.reset(w);
                if (!w->CreateView(&frame, 0x50800000, RECT{0, 0, 1000, height})) {
                    view.reset();
                    return nullptr;
                }
                platform::PumpMessages();
            }
            return static_cast<W*>(view.get());
        }
        void Destroy() {
            if (view) view->DestroyWindow();
            view.reset();
            frame.DestroyWindow();
        }
    };
    FramedWindow orderWindow;
    FramedWindow multiLegWindow;
    ~Rig() {
        orderWindow.Destroy();
        multiLegWindow.Destroy();
        channelThread->Stop();
        host.Stop();
        DeleteOTHostHelperFO();
        bench::CloseDatabases(db, tfs);
        DestroySession();
        platform::ClearMessageBoxHook();
    }
};

Rig* gRig = nullptr;

// A client's limit order on a futures contract, as validation leaves it.
ORDER_INFO ValidatedOrder() {
    ORDER_INFO o{};
    o.nAction = kActionNew;
    o.iBookType = kBookRegularLot;
    o.iBuySell = 1;
    o.lToken = 1001;
    std::strcpy(o.cInstrumentName, "FUTIDX");
    std::strcpy(o.cSymbol, "ALPHAIDX");
    std::strcpy(o.cExpiryDate, "15JAN2032");
    std::strcpy(o.cStrikePrice, "-1");
    std::strcpy(o.cOptionType, "XX");
    std::strcpy(o.cPrice, "100.00");
    std::strcpy(o.cTriggerPrice, kNoTrigger);
    std::strcpy(o.cQuantity, "50");
    std::strcpy(o.cDisclosedVol, kNoDisclosed);
    std::strcpy(o.cAccountNumber, "CLIENT1");
    std::strcpy(o.cParticipant, kNoParticipant);
    o.cOrderKind = 'L';
    o.cOpenClose = 'O';
    o.iProClient = 2;
    o.iValidity = 1;
    return o;
}

// A two-leg combination as the multi-leg checks leave it.
MULTI_LEG_ORDER ValidatedSpread() {
    MULTI_LEG_ORDER o{};
    o.lSpreadKind = 2;
    for (int leg = 0; leg < 2; ++leg) {
        MULTI_LEG_ORDER_LEG& l = o.Legs[leg];
        std::strcpy(l.Entry.cInstrumentName, "FUTIDX");
        std::strcpy(l.Entry.cSymbol, "ALPHAIDX");
        l.Entry.lExpiryDate = 1642000000 + leg * 2419200;
        l.Entry.lStrikePrice = -1;
        std::strcpy(l.Entry.cOptionType, "XX");
        l.Entry.lBuySell = leg == 0 ? 1 : 2;
        std::strcpy(l.Entry.cPrice, leg == 0 ? "100.00" : "100.50");
        l.Entry.lQuantity = 50;
        l.lToken = 1001 + leg;
        l.lPrice = leg == 0 ? 10000 : 10050;
    }
    std::strcpy(o.cRemarks, "REMARKS");
    return o;
}

// The stored mark of the request numbers (0 when none is stored).
int32_t StoredMark() {
    int32_t mark = 0;
    return gRig->db.GetUniqueSeqNo(&mark, 1) == LDB_OK ? mark : 0;
}

// The threads' clocks over a path's timed runs, reported per request: the CPU time of the
// channel's thread and of the host's, and the wake-ups of the channel's thread.
class StageClock {
public:
    StageClock()
        : m_channel(bench::TaskSchedOf(gRig->channelThread->ThreadId())),
          m_host(bench::TaskSchedOf(static_cast<unsigned long>(gRig->hostThread))) {}
    void Report(benchmark::State& state, int64_t requests) const {
        if (requests <= 0) return;
        const bench::TaskSched channel = bench::TaskSchedOf(gRig->channelThread->ThreadId());
        const bench::TaskSched host = bench::TaskSchedOf(static_cast<unsigned long>(gRig->hostThread));
        const double n = static_cast<double>(requests);
        state.counters["channel_us"] = static_cast<double>(channel.ns - m_channel.ns) / n / 1000.0;
        state.counters["channel_wakes"] = static_cast<double>(channel.switches - m_channel.switches) / n;
        state.counters["channel_ready_us"] = static_cast<double>(channel.waitedNs - m_channel.waitedNs) / n / 1000.0;
        state.counters["host_us"] = static_cast<double>(host.ns - m_host.ns) / n / 1000.0;
    }

private:
    bench::TaskSched m_channel;
    bench::TaskSched m_host;
};

// Runs of kRun requests made by send(), each call writing framesPerSend of them, in rounds of
// about kBatch timed until the host has read them; items are requests. Each round pairs the path's
// batch with as many bare frames of the path's frame length over the bare loopback pair, timed
// alike, the two in alternating order (path first in one round, bare first in the next), so that
// neither always finds the other's threads just gone to sleep. Each round gives one ratio of the
// two times; "ratio" is their median over all runs, "ratio_low" and "ratio_high" their range: a
// burst of load meanwhile moves a few rounds, not the figure. The first numbered request of the
// first run reserves a block, as the first order after a logon does; "blocks" counts the blocks
// reserved (one commit each, timed with the path) per kRun requests.
template <typename Send>
void TimeRuns(benchmark::State& state, int frameLength, Send send, int framesPerSend = 1) {
    if (gRig == nullptr || !gRig->ready || !gRig->bare.Ok()) {
        state.SkipWithError("no connection to the test host");
        return;
    }
    COTHostHelperFO::Get()->TakeStoredRequestNumber();
    const int32_t markBefore = StoredMark();
    const int sends = kBatch / framesPerSend;
    const int frames = sends * framesPerSend;
    const int64_t requestsPerRun = static_cast<int64_t>(kRun / kBatch) * frames;
    const std::vector<uint8_t> bareFrame(static_cast<size_t>(frameLength), 'x');
    size_t bareSent = gRig->bare.Received();
    double bareNs = 0;
    uint64_t senderNs = 0;
    std::vector<double> ratios;
    StageClock clock;
    using Clock = std::chrono::steady_clock;
    // One batch of the path until the host has read it, in ns; negative when it failed.
    auto timePath = [&]() -> double {
        gRig->host.ClearReceived();
        const uint64_t cpu = bench::ThreadCpuNs();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < sends; ++i) {
            if (!send()) {
                state.SkipWithError("a request was not sent");
                return -1;
            }
        }
        if (!gRig->host.WaitForFrames(static_cast<size_t>(frames), 60000)) {
            state.SkipWithError("the host did not read the batch");
            return -1;
        }
        const Clock::time_point end = Clock::now();
        senderNs += bench::ThreadCpuNs() - cpu;
        return std::chrono::duration<double, std::nano>(end - start).count();
    };
    // As many bare frames until the far end has drained them, in ns; negative when one failed.
    auto timeBare = [&]() -> double {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            if (!gRig->bare.Send(bareFrame.data(), bareFrame.size())) {
                state.SkipWithError("a bare send failed");
                return -1;
            }
        }
        bareSent += static_cast<size_t>(frames) * bareFrame.size();
        while (gRig->bare.Received() < bareSent) std::this_thread::yield();
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    };
    size_t round = 0;
    for (auto _ : state) {
        double runNs = 0;
        for (int batch = 0; batch < kRun / kBatch; ++batch, ++round) {
            double path = 0;
            double bare = 0;
            if (round % 2 == 0) {
                if ((path = timePath()) < 0 || (bare = timeBare()) < 0) return;
            } else {
                if ((bare = timeBare()) < 0 || (path = timePath()) < 0) return;
            }
            runNs += path;
            bareNs += bare;
            if (bare > 0) ratios.push_back(path / bare);
        }
        state.SetIterationTime(runNs / 1e9);
    }
    const int64_t requests = state.iterations() * requestsPerRun;
    clock.Report(state, requests);
    const double n = static_cast<double>(requests);
    state.counters["sender_us"] = static_cast<double>(senderNs) / n / 1000.0;
    state.counters["bare_us"] = bareNs / n / 1000.0;
    const bench::Spread spread = bench::SpreadOf(std::move(ratios));
    state.counters["ratio"] = spread.median;
    state.counters["ratio_low"] = spread.low;
    state.counters["ratio_high"] = spread.high;
    state.counters["rounds"] = static_cast<double>(round);
    const double blocks = static_cast<double>((StoredMark() - markBefore) / kRun);
    state.counters["blocks"] = blocks * kRun / n;
    state.SetItemsProcessed(requests);
}

void BM_OrderToLoopback(benchmark::State& state) {
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    const ORDER_INFO order = ValidatedOrder();
    TimeRuns(state, kFrameLength, [&] { return helper->SendOrderRequest(&order, nullptr) == 1; });
}
BENCHMARK(BM_OrderToLoopback)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SpreadToLoopback(benchmark::State& state) {
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    MULTI_LEG_ORDER spread = ValidatedSpread();
    TimeRuns(state, kSpreadFrameLength, [&] { return helper->SendSpreadOrder(&spread) == 1; });
}
BENCHMARK(BM_SpreadToLoopback)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_QuickCancelToLoopback(benchmark::State& state) {
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    ORDER_INFO selection = ValidatedOrder();
    selection.nAction = 6;
    selection.iBuySell = 3;
    TimeRuns(state, kFrameLength, [&] { return helper->SendQuickCancelRequest(selection) == 1; });
}
BENCHMARK(BM_QuickCancelToLoopback)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OrderInquiryToLoopback(benchmark::State& state) {
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    double number = 2032000000000001.0;
    TimeRuns(state, kInquiryFrameLength, [&] {
        // Unanswered inquiries are given up as they would be at a log-off: the list stays short.
        if (helper->GetOutstandingInquiries().Count() >= kBatch) helper->GetOutstandingInquiries().Clear();
        return helper->SendOrderInquiry(number++, 2) == kInquiryPosted;
    });
}
BENCHMARK(BM_OrderInquiryToLoopback)->UseManualTime()->Unit(benchmark::kMillisecond);

// One block's commit alone: the next block's upper mark written to record 10026 with the full
// sync the reservation makes; items are blocks. The marks go up from the stored one, so no number
// in use is ever below a stored mark.
void BM_ReserveBlock(benchmark::State& state) {
    if (gRig == nullptr) return;
    int32_t mark = StoredMark();
    for (auto _ : state) {
        mark += kRun;
        if (gRig->db.StoreUniqueSeqNo(mark, 1) != 0) {
            state.SkipWithError("the mark was not stored");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReserveBlock)->UseRealTime()->Unit(benchmark::kMillisecond);

// An order as validation leaves it in the order model: the record kept, no error pending, the
// contract's freeze quantity and the instrument number its check read known.
class CValidatedOrder : public COrderFO {
public:
    CValidatedOrder(const ORDER_INFO& order, int32_t freeze, int16_t instrumentNumber = -1) {
        m_Order = order;
        m_nErrorId = -1;
        m_nConfirmState = 1;
        m_Security.lMasterFileNumberF = freeze;
        m_nCheckedInstrument = instrumentNumber;
    }
};

// The order entry window holding a validated new order in state 4, as its validation leaves it.
class CConfirmingWindow : public COrderWindow {
public:
    void Arm(const ORDER_INFO& order) {
        if (!m_pRequest) {
            ORDER_ACTION_REQUEST r{};
            r.nAction = kActionNewOrder;
            r.nSide = 1;
            r.nMarket = 1;
            CopyRequest(r);
            // The form shows the order's contract, as the validation found it.
            SetFieldText(FLD_INSTRUMENT, order.cInstrumentName);
            m_nInstrumentNumber = CUtility::GetInstrumentNumber(order.cInstrumentName);
        }
        m_pOrder = std::make_unique<CValidatedOrder>(order, 0, m_nInstrumentNumber);
        m_nState = 4;
    }

private:
    int16_t m_nInstrumentNumber = -1;
};

// The right Ctrl key as the dealer's hand gives it: down, then up.
void PressRightCtrl(QWidget* w) {
    constexpr quint32 kRightControl = 0xffe4;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 0, kRightControl, 0);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, 0, kRightControl, 0);
    QApplication::sendEvent(w, &release);
}

CConfirmingWindow* ConfirmingWindow() {
    if (gRig == nullptr || !gRig->ready) return nullptr;
    return gRig->orderWindow.Get<CConfirmingWindow>("Order Window", 70);
}

// Right Ctrl on a validated order in state 4 until its 316 bytes are on the loopback socket.
void BM_ConfirmKeyToLoopback(benchmark::State& state) {
    CConfirmingWindow* window = ConfirmingWindow();
    if (window == nullptr) {
        state.SkipWithError("no order window or no connection to the test host");
        return;
    }
    const ORDER_INFO order = ValidatedOrder();
    TimeRuns(state, kFrameLength, [&] {
        window->Arm(order);
        PressRightCtrl(window->GetSafeWidget());
        return window->GetState() == 6;
    });
}
BENCHMARK(BM_ConfirmKeyToLoopback)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- the multi-leg window's Confirm key ----

// The participant of the client orders below: one of the participant file's, not the member, so
// the header checks read it from the database.
constexpr const char* kParticipant = "PART100";

// A two-leg combination of the market's first futures spread as the window's validation leaves
// its record: leg 1 bought, leg 2 sold, a regular lot each at the base price, for a client.
bool ValidatedTwoLegRecord(MULTILEG_ORDER_REC* rec) {
    if (gRig == nullptr || !gRig->contractsLoaded || gRig->market.spreads.empty()) return false;
    const auto [token1, token2] = gRig->market.spreads.front();
    *rec = MULTILEG_ORDER_REC{};
    int leg = 0;
    for (const int32_t token : {token1, token2}) {
        const testhost::ContractLine* c = nullptr;
        for (const testhost::ContractLine& line : gRig->market.contracts)
            if (line.token == token) c = &line;
        if (c == nullptr) return false;
        MULTILEG_WINDOW_LEG& l = rec->Legs[leg];
        std::snprintf(l.cInstrumentName, sizeof l.cInstrumentName, "%s", c->instrument.c_str());
        std::snprintf(l.cSymbol, sizeof l.cSymbol, "%s", c->symbol.c_str());
        l.lExpiryDate = c->expiry;
        l.lStrikePrice = c->strike;
        std::snprintf(l.cOptionType, sizeof l.cOptionType, "%s", c->optionType.c_str());
        l.lBuySell = leg == 0 ? 1 : 2;
        const int cents = c->basePrice % 100;
        const std::string price = std::to_string(c->basePrice / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
        std::snprintf(l.cPrice, sizeof l.cPrice, "%s", price.c_str());
        l.lQuantity = c->regularLot;
        ++leg;
    }
    rec->lSpreadKind = 2;
    rec->lAction = 0;
    rec->lClientMark = 1;
    std::snprintf(rec->cAccount, sizeof rec->cAccount, "%s", "CLIENT1");
    std::snprintf(rec->cParticipant, sizeof rec->cParticipant, "%s", kParticipant);
    std::snprintf(rec->cPan, sizeof rec->cPan, "%s", "AAAPC1234C");
    std::snprintf(rec->cRemarks, sizeof rec->cRemarks, "%s", "REMARKS");
    return true;
}

// The multi-leg window holding a validated 2L order in state 4. The order model's leg checks run
// once on the record, against the contracts loaded from the host's master files; a sent order
// leaves both the record and the checked legs as they were, so the next confirmation only needs
// the state back.
class CConfirmingMultiLegWindow : public CMultiLegOrderWindow {
public:
    // The order model's refusal text; empty when both legs passed.
    std::string Validate(const MULTILEG_ORDER_REC& rec) {
        m_OrderRecord = rec;
        m_nOrderMode = kMultiLegModeNew;
        m_pOrder = std::make_unique<COrderFO>();
        if (m_pOrder->ValidateMultiLegAtLeg1(&m_OrderRecord) == 0 && m_pOrder->ValidateMultiLegAtLeg2(&m_OrderRecord) == 0)
            return {};
        std::string text;
        int field = -1;
        m_pOrder->GetErrorText(text, &field);
        return text.empty() ? "refused" : text;
    }
    void Arm() { m_nState = 4; }
};

CConfirmingMultiLegWindow* ConfirmingMultiLegWindow() {
    if (gRig == nullptr || !gRig->ready) return nullptr;
    return gRig->multiLegWindow.Get<CConfirmingMultiLegWindow>("Multileg Order Window", kMultiLegTrackHeight);
}

// The dealer's right Ctrl on the waiting order; true once it has gone (state 6).
bool ConfirmMultiLeg(CConfirmingMultiLegWindow* window) {
    window->Arm();
    PressRightCtrl(window->GetSafeWidget());
    return window->GetState() == 6;
}

// The right Ctrl on a validated 2L order until its 480 bytes are on the loopback socket: the
// window's key handling, the confirm path, the header checks (the participant read), the spread
// request, the post, the frame with its MD5 digest and the write.
void BM_MultiLegConfirmToLoopback(benchmark::State& state) {
    CConfirmingMultiLegWindow* window = ConfirmingMultiLegWindow();
    MULTILEG_ORDER_REC rec{};
    if (window == nullptr || !ValidatedTwoLegRecord(&rec)) {
        state.SkipWithError("no multi-leg window, contracts or connection to the test host");
        return;
    }
    if (const std::string refused = window->Validate(rec); !refused.empty()) {
        state.SkipWithError(("the 2L order was refused: " + refused).c_str());
        return;
    }
    // What is timed: one key, one 480-byte 2102 at the host.
    gRig->host.ClearReceived();
    if (!ConfirmMultiLeg(window) || !gRig->host.WaitForFrames(1, 10000) || gRig->host.Received().front().Code() != 2102 ||
        gRig->host.Received().front().body.size() != 480) {
        state.SkipWithError("the right Ctrl did not send the 2L order as a 480-byte 2102");
        return;
    }
    TimeRuns(state, kSpreadFrameLength, [&] { return ConfirmMultiLeg(window); });
}
BENCHMARK(BM_MultiLegConfirmToLoopback)->UseManualTime()->Unit(benchmark::kMillisecond);

// The header checks' database read alone: the client order's participant, once per order.
void BM_MultiLegHeaderReads(benchmark::State& state) {
    if (gRig == nullptr || !gRig->contractsLoaded) {
        state.SkipWithError("the participant file was not loaded");
        return;
    }
    ldb_participant_info info{};
    if (gRig->db.GetParticpantInfo(1, kParticipant, &info) != LDB_OK) {
        state.SkipWithError("the participant is not in the database");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            benchmark::DoNotOptimize(gRig->db.GetParticpantInfo(1, kParticipant, &info));
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MultiLegHeaderReads)->UseRealTime()->Unit(benchmark::kMillisecond);

// The three slices of a 2,500 order (freeze quantity 1,001) until all are on the socket; items are
// slices.
void BM_SlicesToLoopback(benchmark::State& state) {
    ORDER_INFO order = ValidatedOrder();
    std::strcpy(order.cQuantity, "2500");
    TimeRuns(
        state, kFrameLength,
        [&] {
            CValidatedOrder sliced(order, 1001);
            const bool sent = sliced.SendSlices(sliced.GetSliceCount()) == 3;
            COTHostHelperFO::Get()->DrainPendingQueue();
            return sent;
        },
        3);
}
BENCHMARK(BM_SlicesToLoopback)->UseManualTime()->Unit(benchmark::kMillisecond);

// The order model's checks of a new client order on a loaded futures contract, alone.
void BM_ValidateNewOrder(benchmark::State& state) {
    if (gRig == nullptr || !gRig->contractsLoaded) {
        state.SkipWithError("the contracts were not loaded");
        return;
    }
    const testhost::ContractLine* future = nullptr;
    for (const testhost::ContractLine& c : gRig->market.contracts)
        if (c.instrument == "FUTIDX" && future == nullptr) future = &c;
    if (future == nullptr) {
        state.SkipWithError("no futures contract");
        return;
    }
    ORDER_INFO order = ValidatedOrder();
    order.lToken = future->token;
    std::snprintf(order.cSymbol, sizeof order.cSymbol, "%s", future->symbol.c_str());
    char expiry[16] = {};
    CUtility::FormatDateTime(future->expiry, expiry, nullptr);
    std::snprintf(order.cExpiryDate, sizeof order.cExpiryDate, "%.*s", static_cast<int>(sizeof order.cExpiryDate - 1), expiry);
    std::snprintf(order.cQuantity, sizeof order.cQuantity, "%d", future->regularLot);
    std::strcpy(order.cAccountNumber, "M0001");
    std::strcpy(order.cParticipant, "M0001");
    order.iProClient = 1;
    {
        COrderFO probe;
        if (probe.ValidateOrder(order) == 0) {
            std::string text;
            int field = -1;
            probe.GetErrorText(text, &field);
            state.SkipWithError(("the order was refused: " + text).c_str());
            return;
        }
    }
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            COrderFO model;
            benchmark::DoNotOptimize(model.ValidateOrder(order));
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_ValidateNewOrder)->UseRealTime()->Unit(benchmark::kMillisecond);

// The runs' counters by run name, for the summary.
std::map<std::string, benchmark::UserCounters> gCounters;

class Reporter : public bench::RateReporter {
public:
    using bench::RateReporter::RateReporter;
    void ReportRuns(const std::vector<Run>& runs) override {
        bench::RateReporter::ReportRuns(runs);
        for (const Run& r : runs) gCounters[r.benchmark_name()] = r.counters;
    }
};

double CounterOf(const std::string& run, const char* name) {
    auto it = gCounters.find(run);
    if (it == gCounters.end()) return -1;
    auto c = it->second.find(name);
    return c == it->second.end() ? -1 : c->second.value;
}

void PrintSummary(const bench::RateReporter::RateOf& rate) {
    struct Line {
        const char* what;
        const char* run;
        int frame;
    } lines[] = {
        {"orders", "BM_OrderToLoopback/manual_time", kFrameLength},
        {"480-byte spread requests", "BM_SpreadToLoopback/manual_time", kSpreadFrameLength},
        {"316-byte quick cancellations 2060", "BM_QuickCancelToLoopback/manual_time", kFrameLength},
        {"58-byte order inquiries 1710", "BM_OrderInquiryToLoopback/manual_time", kInquiryFrameLength},
        {"orders confirmed with the right Ctrl key in state 4", "BM_ConfirmKeyToLoopback/manual_time", kFrameLength},
        {"2L orders confirmed with the right Ctrl key", "BM_MultiLegConfirmToLoopback/manual_time", kSpreadFrameLength},
        {"slices of 2,500 orders (three each)", "BM_SlicesToLoopback/manual_time", kFrameLength},
    };
    std::printf("\n");
    for (const Line& l : lines) {
        const double path = rate(l.run);
        const double ratio = CounterOf(l.run, "ratio");
        if (path <= 0 || ratio <= 0) continue;
        std::printf("%s per second: %.0f; %.2f x the time of bare %d-byte sends (median of %.0f alternating rounds,"
                    " %.2f-%.2f) %s\n",
                    l.what, path, ratio, l.frame, CounterOf(l.run, "rounds"), CounterOf(l.run, "ratio_low"),
                    CounterOf(l.run, "ratio_high"), bench::AimNote(ratio, bench::Within(2)).c_str());
        std::printf("  per request: %.1f us (bare send %.1f us); sending thread %.1f us, channel thread %.1f us (%.1f us"
                    " more ready for a CPU) and %.2f wake-ups, host thread %.1f us; blocks reserved per %d: %.2f\n",
                    1e6 / path, CounterOf(l.run, "bare_us"), CounterOf(l.run, "sender_us"), CounterOf(l.run, "channel_us"),
                    CounterOf(l.run, "channel_ready_us"), CounterOf(l.run, "channel_wakes"), CounterOf(l.run, "host_us"),
                    kRun, CounterOf(l.run, "blocks"));
    }
    if (const double validated = rate("BM_ValidateNewOrder/real_time"); validated > 0)
        std::printf("new orders validated by the order model: %.0f per second, %.1f us each\n", validated,
                    1e6 / validated);
    if (const double reads = rate("BM_MultiLegHeaderReads/real_time"); reads > 0)
        std::printf("the multi-leg header checks' participant read alone: %.0f per second, %.1f us per order\n", reads,
                    1e6 / reads);
    if (const double blocks = rate("BM_ReserveBlock/real_time"); blocks > 0)
        std::printf("one block's commit alone: %.2f ms, %.3f us per request of its %d\n", 1e3 / blocks,
                    1e6 / blocks / kRun, kRun);
}

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    if (!home.Ok()) return 1;
    gHome = home.Path();
    // Widgets: the order entry window is made for the Confirm key's benchmark.
    bench::GuiThread thread(argc, argv);
    {
        Rig rig;
        gRig = &rig;
        Reporter reporter(PrintSummary);
        bench::RunAll(argc, argv, &reporter);
        gRig = nullptr;
    }
    return 0;
}
