// An order request from the validated record to bytes on the loopback socket: the helper builds
// the 316 bytes and turns them, numbers them, stores the number and posts the request to the
// interactive channel's thread, which frames it (sequence and MD5 digest) and writes it to the
// test host. Timed until the host has read each batch: orders per second. The same for the
// 480-byte spread request (numbered and stored as an order), the 316-byte quick cancellation 2060
// and the 58-byte order inquiry 1710 (neither numbered).
//
// The baselines of the same run: a frame of the same length written with send() on a bare
// loopback TCP connection whose far end a thread only drains. The summary gives each path's rate
// against the baseline of its length; the aim is within 2 x.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "net/netenvironment.h"
#include "net/zplusthread.h"
#include "orders/order.h"
#include "orders/orderrequest.h"
#include "orders/othosthelperfo.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/appsession.h"
#include "testhost/testhost.h"

namespace {

std::filesystem::path gHome;
constexpr int kBatch = 500;
// The 22-byte frame prefix and the request.
constexpr int kFrameLength = 338;
constexpr int kSpreadFrameLength = 502;
constexpr int kInquiryFrameLength = 80;

// The database with the request number's store skippable, to time the chain without its commit
// (the individual database commits with a full sync, so each store waits for the disk).
class CBenchDb : public CRDMDB {
public:
    int StoreUniqueSeqNo(int32_t sequence, int16_t index) override {
        return skipNumberStore ? 0 : CRDMDB::StoreUniqueSeqNo(sequence, index);
    }
    bool skipNumberStore = false;
};

struct Rig {
    CBenchDb db;
    testhost::CTestHost host;
    std::unique_ptr<CZPlusThread> channelThread;
    TFS_HANDLE tfs = nullptr;
    bool ready = false;

    Rig() {
        platform::EnsureFolders();
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        CreateSession();
        gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), nullptr);
        gApp.m_nMarket = 1;
        tfs = bench::OpenDatabases(db, gHome / "db");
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
        CNetEnvironment& env = GetNetEnvironment();
        env.SetSetting(1, 0, "InteractiveProtocol", "TCP");
        env.SetSetting(1, 0, "Interactive IP Address", "127.0.0.1");
        env.SetSetting(1, 0, "Interactive TCP Port", std::to_string(host.Port()));
        env.SetSetting(1, 0, "LocalIPAddress", "127.0.0.1");
        channelThread = std::make_unique<CZPlusThread>(2);
        channelThread->Start();
        channelThread->CreateInteractiveWindows();
        // The channel connects with its first request; the host takes this one without an answer.
        uint8_t hello[40] = {};
        orderreq::PutHost16(hello, 10, 9999);
        orderreq::PutHost16(hello, 38, 40);
        gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(1), WM_SEND_TO_HOST, 0, hello, sizeof hello);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (gApp.m_Utility.GetSendCredit(1) <= 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ready = gApp.m_Utility.GetSendCredit(1) > 0;
    }
    ~Rig() {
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

void BM_OrderToLoopback(benchmark::State& state) {
    if (gRig == nullptr || !gRig->ready) {
        state.SkipWithError("no connection to the test host");
        return;
    }
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    const ORDER_INFO order = ValidatedOrder();
    gRig->db.skipNumberStore = state.range(0) == 0;
    for (auto _ : state) {
        gRig->host.ClearReceived();
        for (int i = 0; i < kBatch; ++i) {
            if (helper->SendOrderRequest(&order, nullptr) != 1) {
                state.SkipWithError("an order was not sent");
                return;
            }
        }
        if (!gRig->host.WaitForFrames(kBatch, 60000)) {
            state.SkipWithError("the host did not read the batch");
            return;
        }
    }
    gRig->db.skipNumberStore = false;
    state.SetItemsProcessed(state.iterations() * kBatch);
}
// 1: the whole path, the number stored; 0: the same without the store.
BENCHMARK(BM_OrderToLoopback)->ArgName("stored")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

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

// A batch sent by send(), timed until the host has read it.
template <typename Send>
void TimeBatches(benchmark::State& state, Send send) {
    if (gRig == nullptr || !gRig->ready) {
        state.SkipWithError("no connection to the test host");
        return;
    }
    for (auto _ : state) {
        gRig->host.ClearReceived();
        for (int i = 0; i < kBatch; ++i) {
            if (!send()) {
                state.SkipWithError("a request was not sent");
                return;
            }
        }
        if (!gRig->host.WaitForFrames(kBatch, 60000)) {
            state.SkipWithError("the host did not read the batch");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_SpreadToLoopback(benchmark::State& state) {
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    MULTI_LEG_ORDER spread = ValidatedSpread();
    if (gRig != nullptr) gRig->db.skipNumberStore = state.range(0) == 0;
    TimeBatches(state, [&] { return helper->SendSpreadOrder(&spread) == 1; });
    if (gRig != nullptr) gRig->db.skipNumberStore = false;
}
BENCHMARK(BM_SpreadToLoopback)->ArgName("stored")->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_QuickCancelToLoopback(benchmark::State& state) {
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    ORDER_INFO selection = ValidatedOrder();
    selection.nAction = 6;
    selection.iBuySell = 3;
    TimeBatches(state, [&] { return helper->SendQuickCancelRequest(selection) == 1; });
}
BENCHMARK(BM_QuickCancelToLoopback)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OrderInquiryToLoopback(benchmark::State& state) {
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    double number = 2032000000000001.0;
    TimeBatches(state, [&] {
        // Unanswered inquiries are given up as they would be at a log-off: the list stays short.
        if (helper->GetOutstandingInquiries().Count() >= kBatch) helper->GetOutstandingInquiries().Clear();
        return helper->SendOrderInquiry(number++, 2) == kInquiryPosted;
    });
}
BENCHMARK(BM_OrderInquiryToLoopback)->UseRealTime()->Unit(benchmark::kMillisecond);

// The stored request number alone: one write of record 10026 per order.
void BM_StoreRequestNumber(benchmark::State& state) {
    int32_t number = 1;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) gRig->db.StoreUniqueSeqNo(number++, 1);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_StoreRequestNumber)->UseRealTime()->Unit(benchmark::kMillisecond);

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

void BM_BareLoopbackSend(benchmark::State& state) {
    BareLoopback pair;
    if (!pair.Ok()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    std::vector<uint8_t> frame(static_cast<size_t>(state.range(0)), 'x');
    size_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            if (!pair.Send(frame.data(), frame.size())) {
                state.SkipWithError("send failed");
                return;
            }
        }
        sent += kBatch * frame.size();
        // As the order path waits for the host to read its batch.
        while (pair.Received() < sent) std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BareLoopbackSend)
    ->ArgName("bytes")
    ->Arg(kFrameLength)
    ->Arg(kSpreadFrameLength)
    ->Arg(kInquiryFrameLength)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void PrintSummary(const bench::RateReporter::RateOf& rate) {
    const double store = rate("BM_StoreRequestNumber/real_time");
    struct Line {
        const char* what;
        const char* run;
        int frame;
    } lines[] = {
        {"orders, number stored", "BM_OrderToLoopback/stored:1/real_time", kFrameLength},
        {"orders, without the store", "BM_OrderToLoopback/stored:0/real_time", kFrameLength},
        {"480-byte spread requests, number stored", "BM_SpreadToLoopback/stored:1/real_time", kSpreadFrameLength},
        {"480-byte spread requests, without the store", "BM_SpreadToLoopback/stored:0/real_time", kSpreadFrameLength},
        {"316-byte quick cancellations 2060", "BM_QuickCancelToLoopback/real_time", kFrameLength},
        {"58-byte order inquiries 1710", "BM_OrderInquiryToLoopback/real_time", kInquiryFrameLength},
    };
    std::printf("\n");
    for (const Line& l : lines) {
        const double bare = rate("BM_BareLoopbackSend/bytes:" + std::to_string(l.frame) + "/real_time");
        const double path = rate(l.run);
        if (bare <= 0 || path <= 0) continue;
        std::printf("%s per second: %.0f; bare %d-byte sends: %.0f; %.2f x the bare send's time (aim: within 2 x)\n",
                    l.what, path, l.frame, bare, bare / path);
    }
    if (store > 0)
        std::printf("the request number's store alone: %.0f per second, %.1f us per numbered request\n", store,
                    1e6 / store);
}

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    if (!home.Ok()) return 1;
    gHome = home.Path();
    bench::MessageThread thread(argc, argv);
    {
        Rig rig;
        gRig = &rig;
        bench::RateReporter reporter(PrintSummary);
        bench::RunAll(argc, argv, &reporter);
        gRig = nullptr;
    }
    return 0;
}
