// A large offline order file from the file to the wire: a 5,000-line basket.txt of client orders on
// the generated market's futures, worked through the offline order sheet's list page against the
// test host, which answers the delay request with 0 seconds.
//   (a) Load: the file read, each line's contract looked up, the list filled (items: lines).
//   (b) the page's step to the host: the list page's own step command (the line's checks, its
//       conversion, the order model's validation, the request number, the post, framing with its
//       digest and the write), in batches of 500 timed until the host has read the 316-byte
//       requests; the host holds its answers meanwhile (items: lines). Once in a quiet market, once
//       while a busy market's broadcasts are stored beside it (a transaction a millisecond that
//       rewrites four of the basket's contracts' pictures), which the order checks' reads meet.
//   (c) the whole run, answers included: Send on the loaded basket until the run has ended with
//       every line placed, the dealer signed on at the host for it alone so that each line is
//       answered at once (items: lines); also the time per line of the first and the last 500,
//       which show whether a line costs more as orders pile up.
// The baselines of the same run: the order helper's request of a validated order to the same host,
// in the same batches, with a block of request numbers reserved (stored) at the start of each run,
// and with numbers from a block already reserved; they go unanswered. A line's mark is synced
// before its request leaves, which costs a disk flush (hundreds of microseconds on some disks), so
// the third baseline adds to each order one line rewritten at its place and flushed: the aim for
// (b) is within 2 x of that.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/bench_support.h"
#include "bench/bench_watches.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/rdmdb.h"
#include "ldb/uploadldb.h"
#include "logon/logonhelper.h"
#include "net/netenvironment.h"
#include "net/zplusthread.h"
#include "offline/offlnord.h"
#include "offline/offlnordhelper.h"
#include "offline/offlnordlist.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "platform/clock.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "testhost/testhost.h"
#include "wire/orderrequest.h"

namespace {

std::filesystem::path gHome;
constexpr int kLines = 5000;
constexpr int kBatch = 500;

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

struct Rig {
    CRDMDB db;
    testhost::CTestHost host;
    std::unique_ptr<CZPlusThread> channelThread;
    TFS_HANDLE tfs = nullptr;
    testhost::MarketSpec spec;
    std::vector<testhost::ContractLine> futures;
    std::filesystem::path basket;
    bool ready = false;

    Rig() {
        bench::StartInterfaceSession();
        gApp.m_nMarket = 1;
        gApp.m_nSettingsMarket = 1;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "E");
        tfs = bench::OpenDatabases(db, gHome / "db");
        spec.firstExpiry = testhost::ExpiryAhead(60);
        if (!LoadContracts()) return;
        gApp.m_MarketSession[1].m_nUserId = 25;
        gApp.m_MarketSession[1].UpdateShared([](MARKET_SHARED& s) {
            s.strBrokerId = "M0001";
            s.nTraderId = 25;
            s.nBranchNumber = 1;
        });
        COTHostHelperFO::Install();
        COfflnOrd::Install();

        testhost::HostOptions options;
        options.credit = 30000;
        host.SetMarket(testhost::BuildHostMarket(spec));
        host.SetOfflineDelay(0);
        host.Start(options);
        // The channel's thread is thread 2, whose window makes the offline sheet.
        channelThread = bench::StartLoopbackChannel(host.Port());
        ready = bench::ConnectChannel() && WriteBasket();
    }

    // The generated market and the logged-on session, its futures, and a client with a PAN.
    bool LoadContracts() {
        if (!bench::LoadMarketAsLoggedOn(db, spec, testhost::GenerateMarket(spec))) return false;
        for (const testhost::ContractLine& c : testhost::BuildHostMarket(spec).contracts)
            if (c.instrument.rfind("FUT", 0) == 0) futures.push_back(c);
        ldb_client_info client{};
        Put(client.cAccountNumber, "CLT3001");
        Put(client.cName, "CLIENT CLT3001");
        Put(client.cMemberId, "M0001");
        Put(client.cPAN, "KLMNO3001P");
        return !futures.empty() && db.AddClient(client) == 0;
    }

    // A client's limit order at a contract's base price, as the edit page makes one.
    static ORDER_INFO Line(const testhost::ContractLine& c, int n) {
        ORDER_INFO o{};
        o.nAction = 5;
        o.iBookType = kBookRegularLot;
        o.iBuySell = static_cast<int16_t>(n % 2 + 1);
        Put(o.cInstrumentName, c.instrument);
        Put(o.cSymbol, c.symbol);
        char expiry[16] = {};
        CUtility::FormatDateTime(c.expiry, expiry, nullptr);
        Put(o.cExpiryDate, expiry);
        Put(o.cStrikePrice, "-1");
        Put(o.cOptionType, "XX");
        char price[16];
        std::snprintf(price, sizeof price, "%d.%02d", c.basePrice / 100, c.basePrice % 100);
        Put(o.cPrice, price);
        Put(o.cQuantity, std::to_string(c.regularLot));
        Put(o.cDisclosedVol, kNoDisclosed);
        Put(o.cAccountNumber, "CLT3001");
        o.cOpenClose = 'O';
        o.cCoverUncover = 'U';
        o.iProClient = 2;
        o.iValidity = 1;
        o.iStopLossKind = -1;
        return o;
    }

    bool WriteBasket() {
        basket = gHome / "basket.txt";
        COfflnOrdHelperFO maker;
        for (int n = 0; n < kLines; ++n) maker.AddOrderLine(Line(futures[static_cast<size_t>(n) % futures.size()], n), -1);
        return maker.SaveFile(basket.string()) == 0;
    }

    ~Rig() {
        if (COfflnOrd* s = COfflnOrd::Kept()) s->CloseSheet();
        platform::PumpMessages();
        platform::SetFileDialogHook({});
        if (channelThread) channelThread->Stop();
        host.Stop();
        DeleteOTHostHelperFO();
        bench::CloseDatabases(db, tfs);
        DestroySession();
        platform::ClearMessageBoxHook();
    }
};

Rig* gRig = nullptr;

bool PumpUntil(const std::function<bool()>& done, int limitMs = 120000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        platform::PumpMessages();
        QApplication::processEvents();
    }
    return true;
}

// The sheet as Shift+F9's command opens it, its list page.
COfflnOrdList* OpenList() {
    if (!COfflnOrd::Open()) return nullptr;
    platform::PumpMessages();
    COfflnOrd* sheet = COfflnOrd::Kept();
    return sheet != nullptr ? &sheet->ListPage() : nullptr;
}

void Click(COfflnOrdList& list, int id) {
    CWidgetWnd* item = list.GetDlgItem(id);
    if (auto* b = item != nullptr ? dynamic_cast<QAbstractButton*>(item->GetSafeWidget()) : nullptr) b->click();
}

// The basket loaded through Load and the file dialog; true when every line is in the list.
bool LoadBasket(COfflnOrdList& list) {
    const std::string path = gRig->basket.string();
    platform::SetFileDialogHook([path](const platform::FileDialogRequest&) {
        platform::FileDialogAnswer a;
        a.ok = true;
        a.path = path;
        return a;
    });
    Click(list, resources::IDC_OFL_LOAD);
    auto* rows = dynamic_cast<CListCtrl*>(list.GetDlgItem(resources::IDC_OFL_LIST));
    return rows != nullptr && rows->GetItemCount() == kLines;
}

bool Usable(benchmark::State& state) {
    if (gRig == nullptr || !gRig->ready) {
        state.SkipWithError("no connection to the test host or no basket");
        return false;
    }
    return true;
}

void BM_LoadBasket(benchmark::State& state) {
    if (!Usable(state)) return;
    COfflnOrdList* list = OpenList();
    if (list == nullptr) {
        state.SkipWithError("the sheet did not open");
        return;
    }
    for (auto _ : state) {
        if (!LoadBasket(*list)) {
            state.SkipWithError("the basket did not load");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LoadBasket)->UseRealTime()->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;

// Batches of kBatch sends, each timed until the host has read its requests; the time per run of
// kLines requests. Also the CPU time this thread spent sending, which a loaded machine stretches
// far less than the time until the host has read.
template <typename Send>
bool TimeBatches(benchmark::State& state, Send send, int batches, double* ns, double* cpuNs) {
    for (int batch = 0; batch < batches; ++batch) {
        gRig->host.ClearReceived();
        const Clock::time_point start = Clock::now();
        const uint64_t cpuStart = bench::ThreadCpuNs();
        for (int i = 0; i < kBatch; ++i) {
            if (!send()) {
                state.SkipWithError("a request was not sent");
                return false;
            }
        }
        *cpuNs += static_cast<double>(bench::ThreadCpuNs() - cpuStart);
        if (!gRig->host.WaitForFrames(kBatch, 60000)) {
            state.SkipWithError("the host did not read the batch");
            return false;
        }
        *ns += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }
    return true;
}

// The broadcasts' store of a busy market on a thread of its own, as the inquiry store writes a
// burst of market-by-price pictures: every millisecond one transaction under the table's lock
// that rewrites the pictures of four of the basket's contracts in turn (their last price stays
// the base price, so that the reference-price check lets every line through as before).
class LiveMarket {
public:
    explicit LiveMarket(CRDMDB& db) : m_db(db), m_thread([this] { Run(); }) {}
    ~LiveMarket() {
        m_stop = true;
        m_thread.join();
    }
    int Batches() const { return m_batches; }

private:
    void Run() {
        m_db.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON);
        const std::vector<testhost::ContractLine>& futures = gRig->futures;
        size_t next = 0;
        for (int n = 0; !m_stop; ++n) {
            const Clock::time_point due = Clock::now() + std::chrono::milliseconds(1);
            m_db.BeginTransaction(LDB_COMMON);
            if (m_db.LDBRecLock(ldbrec::kMarketInfo, "w", LDB_COMMON) != 0) {
                m_db.AbortTransaction(LDB_COMMON);
            } else {
                for (int i = 0; i < 4; ++i, next = (next + 1) % futures.size()) {
                    ldb_market_info picture{};
                    picture.lToken = futures[next].token;
                    picture.iMarketType = 1;
                    picture.LastTradedPrice = futures[next].basePrice;
                    picture.VolTradedToday = n;
                    m_db.UpdateMktInfo(picture.lToken, 1, &picture, 0);
                }
                m_db.EndTransaction(LDB_COMMON);
                ++m_batches;
            }
            std::this_thread::sleep_until(due);
        }
        m_db.CloseDatabase(LDB_COMMON);
    }
    CRDMDB& m_db;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_batches{0};
    std::thread m_thread;
};

// The list page's step, with the host holding its answers so that each step sends at once: a run
// of the loaded basket is started by Send, its first line taken, then the page's step is sent for
// every further line. The run is ended by closing the sheet (its log line says which line waited)
// and the held answers are let go. With live set, the store of a busy market writes meanwhile.
void StepToHost(benchmark::State& state, bool live) {
    if (!Usable(state)) return;
    int batches = 0;
    double cpuNs = 0;
    for (auto _ : state) {
        COfflnOrdList* list = OpenList();
        if (list == nullptr || !LoadBasket(*list)) {
            state.SkipWithError("the basket did not load");
            return;
        }
        gRig->host.HoldNewOrderAnswers(true);
        gRig->host.ClearReceived();
        Click(*list, resources::IDC_OFL_SEND);
        if (!PumpUntil([&] { return gRig->host.HeldNewOrderRequests() >= 1 || list->Failed() > 0; }, 20000) ||
            list->Failed() > 0) {
            state.SkipWithError("the run did not start");
            return;
        }
        std::unique_ptr<LiveMarket> market = live ? std::make_unique<LiveMarket>(gRig->db) : nullptr;
        double ns = 0;
        const bool sent = TimeBatches(
            state,
            [&] {
                list->SendMessage(WM_COMMAND, ID_OFFLINE_SEND_NEXT, 0);
                return list->IsRunning() && list->Failed() == 0;
            },
            (kLines - kBatch) / kBatch, &ns, &cpuNs);
        if (market) batches += market->Batches();
        market.reset();
        state.SetIterationTime(ns / 1e9);
        COfflnOrd::Kept()->CloseSheet();
        gRig->host.HoldNewOrderAnswers(false);
        platform::PumpMessages();
        if (!sent) return;
    }
    if (live) state.counters["store_batches"] = batches / static_cast<double>(state.iterations());
    state.counters["cpu_us"] = cpuNs / 1e3 / static_cast<double>(state.iterations() * (kLines - kBatch));
    state.SetItemsProcessed(state.iterations() * (kLines - kBatch));
}
void BM_StepToHost(benchmark::State& state) { StepToHost(state, false); }
void BM_StepToHostLiveMarket(benchmark::State& state) { StepToHost(state, true); }
BENCHMARK(BM_StepToHost)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StepToHostLiveMarket)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole run with every line answered: Send on the loaded basket, pumped until the run has
// ended with every line placed. Only here is the dealer signed on at the host, so that the host
// answers each order at once; the baselines stay unanswered. Besides the time per line, the time
// per line of the first and the last kBatch lines, which tell whether a line costs more as the
// dealer's orders pile up.
void BM_WholeRun(benchmark::State& state) {
    if (!Usable(state)) return;
    double firstNs = 0;
    double lastNs = 0;
    for (auto _ : state) {
        COfflnOrdList* list = OpenList();
        if (list == nullptr || !LoadBasket(*list)) {
            state.SkipWithError("the basket did not load");
            return;
        }
        gRig->host.SetSignedOnUser(25);
        const Clock::time_point start = Clock::now();
        Clock::time_point firstDone{};
        Clock::time_point lastStart{};
        Click(*list, resources::IDC_OFL_SEND);
        const bool ended = PumpUntil(
            [&] {
                const int placed = list->Placed();
                if (firstDone == Clock::time_point{} && placed >= kBatch) firstDone = Clock::now();
                if (lastStart == Clock::time_point{} && placed >= kLines - kBatch) lastStart = Clock::now();
                return !list->IsRunning();
            },
            600000);
        const Clock::time_point end = Clock::now();
        gRig->host.SetSignedOnUser(0);
        if (!ended || list->Placed() != kLines || list->Failed() != 0) {
            std::fprintf(stderr, "whole run: placed %d, failed %d\n", list->Placed(), list->Failed());
            COfflnOrd::Kept()->CloseSheet();
            platform::PumpMessages();
            state.SkipWithError("the run did not place every line");
            return;
        }
        firstNs += std::chrono::duration<double, std::nano>(firstDone - start).count();
        lastNs += std::chrono::duration<double, std::nano>(end - lastStart).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        COfflnOrd::Kept()->CloseSheet();
        platform::PumpMessages();
    }
    const double batches = static_cast<double>(state.iterations()) * kBatch;
    state.counters["first_us"] = firstNs / batches / 1e3;
    state.counters["last_us"] = lastNs / batches / 1e3;
    state.SetItemsProcessed(state.iterations() * kLines);
}

// A validated order of the basket's first future, as the order helper sends it.
ORDER_INFO ValidatedOrder() {
    ORDER_INFO order = Rig::Line(gRig->futures.front(), 0);
    order.nAction = kActionNew;
    order.lToken = gRig->futures.front().token;
    order.cOrderKind = 'L';
    Put(order.cTriggerPrice, kNoTrigger);
    Put(order.cParticipant, kNoParticipant);
    return order;
}

// The order helper's request of a validated order, as bench_orders times it; with stored set,
// each run of kLines starts with no block reserved and pays one block's commit.
void OrderToLoopback(benchmark::State& state, bool stored) {
    if (!Usable(state)) return;
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    const ORDER_INFO order = ValidatedOrder();
    double cpuNs = 0;
    for (auto _ : state) {
        if (stored) COTHostHelperFO::Get()->TakeStoredRequestNumber();
        double ns = 0;
        if (!TimeBatches(state, [&] { return helper->SendOrderRequest(&order, nullptr) == 1; }, kLines / kBatch, &ns,
                         &cpuNs))
            return;
        state.SetIterationTime(ns / 1e9);
    }
    state.counters["cpu_us"] = cpuNs / 1e3 / static_cast<double>(state.iterations() * kLines);
    state.SetItemsProcessed(state.iterations() * kLines);
}
void BM_OrderToLoopbackStored(benchmark::State& state) { OrderToLoopback(state, true); }
void BM_OrderToLoopback(benchmark::State& state) { OrderToLoopback(state, false); }

// The least a line's step must add to an order: its "SENT" mark on the disk before the request
// goes. Here bare: the order as above, each after one line of a file rewritten at its place and
// flushed with fdatasync, as the run marks its lines.
void BM_OrderToLoopbackStoredMarked(benchmark::State& state) {
    if (!Usable(state)) return;
    constexpr size_t kLine = 256;
    const std::filesystem::path path = gHome / "marks.bin";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    const std::string zeros(kLine * kLines, ' ');
    if (fd < 0 || ::write(fd, zeros.data(), zeros.size()) != static_cast<ssize_t>(zeros.size()) || ::fsync(fd) != 0) {
        if (fd >= 0) ::close(fd);
        state.SkipWithError("the mark file could not be made");
        return;
    }
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    const ORDER_INFO order = ValidatedOrder();
    const std::string mark(kLine, 'S');
    double cpuNs = 0;
    for (auto _ : state) {
        COTHostHelperFO::Get()->TakeStoredRequestNumber();
        double ns = 0;
        off_t line = 0;
        const bool sent = TimeBatches(
            state,
            [&] {
                const off_t at = static_cast<off_t>(kLine) * (line++ % kLines);
                return ::pwrite(fd, mark.data(), kLine, at) == static_cast<ssize_t>(kLine) && ::fdatasync(fd) == 0 &&
                       helper->SendOrderRequest(&order, nullptr) == 1;
            },
            kLines / kBatch, &ns, &cpuNs);
        if (!sent) break;
        state.SetIterationTime(ns / 1e9);
    }
    ::close(fd);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    state.counters["cpu_us"] = cpuNs / 1e3 / static_cast<double>(state.iterations() * kLines);
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_OrderToLoopbackStored)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderToLoopback)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderToLoopbackStoredMarked)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
// Last, so that the baselines run before the dealer's orders pile up in the terminal.
BENCHMARK(BM_WholeRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void PrintSummary(const bench::RateReporter::RateOf& rate) {
    const double stored = rate("BM_OrderToLoopbackStored/manual_time");
    const double reserved = rate("BM_OrderToLoopback/manual_time");
    struct Line {
        const char* what;
        const char* run;
    } lines[] = {
        {"(a) lines loaded (contracts looked up, list filled)", "BM_LoadBasket/real_time"},
        {"(b) lines from the page's step to the host's 316 bytes", "BM_StepToHost/iterations:2/manual_time"},
        {"(b) the same while a busy market's store writes", "BM_StepToHostLiveMarket/iterations:2/manual_time"},
        {"(c) lines of the whole run, each answered", "BM_WholeRun/iterations:2/manual_time"},
    };
    std::printf("\nbaseline: orders to the host per second: %.0f with the number stored, %.0f without\n", stored,
                reserved);
    for (const Line& l : lines) {
        const double r = rate(l.run);
        if (r <= 0) continue;
        std::printf("%s: %.0f per second, %.1f us each; %.2f x the order's time with its number stored, %.2f x"
                    " without\n",
                    l.what, r, 1e6 / r, stored > 0 ? stored / r : 0, reserved > 0 ? reserved / r : 0);
    }
    const double marked = rate("BM_OrderToLoopbackStoredMarked/iterations:2/manual_time");
    std::printf("baseline: the same with one line's mark synced before each: %.0f per second\n", marked);
    if (const double b = rate("BM_StepToHost/iterations:2/manual_time"); b > 0 && marked > 0)
        bench::PrintAim("(b) against the order with its number stored and its line's mark synced", marked / b,
                        bench::Within(2));
}

}  // namespace

int main(int argc, char** argv) {
    // The offline sheet is made on this thread at the channel thread's request, as the shell has it.
    return bench::RunWithRig(argc, argv, gRig, PrintSummary, {&gHome, true});
}
