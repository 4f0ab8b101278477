// A large bulk trade modification from the file to the wire: a 5,000-line ".csv" against a client
// master of 5,000 clients, through the modification dialog's upload (each line parsed and checked,
// its account looked up twice in the client master, its 234-byte request built and posted) until
// the test host has read the last request, with ample send credit (items: lines).
// The baseline of the same run: the same 234-byte frame posted bare to the same channel 5,000
// times. A third run times the client-master look-ups alone (two per line, as the upload makes
// them), so that the summary can give their share of a line's time. The aim: within 5 x of the
// bare send.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "bench/bench_watches.h"
#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "session/config.h"
#include "net/netenvironment.h"
#include "net/zplusthread.h"
#include "offline/blktrdupld.h"
#include "orders/order.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "testhost/testhost.h"

namespace {

std::filesystem::path gHome;
constexpr int kLines = 5000;
constexpr int kClients = 5000;

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

std::string Account(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "CL%05d", n);
    return text;
}

struct Rig {
    CRDMDB db;
    testhost::CTestHost host;
    std::unique_ptr<CZPlusThread> channelThread;
    TFS_HANDLE tfs = nullptr;
    testhost::MarketSpec spec;
    std::filesystem::path file;
    bool ready = false;

    Rig() {
        bench::StartInterfaceSession();
        gApp.m_nMarket = 1;
        gApp.m_nSettingsMarket = 1;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "E");
        tfs = bench::OpenDatabases(db, gHome / "db");
        spec.firstExpiry = testhost::ExpiryAhead(60);
        if (!bench::LoadMarketAsLoggedOn(db, spec, testhost::GenerateMarket(spec))) {
            std::fprintf(stderr, "the market did not load\n");
            return;
        }
        if (!AddClients()) {
            std::fprintf(stderr, "the client master was not filled\n");
            return;
        }
        gApp.m_MarketSession[1].m_nUserId = 25;
        gApp.m_MarketSession[1].m_strMember = "M0001";
        gApp.m_MarketSession[1].UpdateShared([](MARKET_SHARED& s) {
            s.strBrokerId = "M0001";
            s.nTraderId = 25;
            s.nBranchNumber = 1;
        });
        gApp.m_bDebarredClients = 0;
        testhost::HostOptions options;
        options.credit = 30000;
        host.SetMarket(testhost::BuildHostMarket(spec));
        host.Start(options);
        channelThread = bench::StartLoopbackChannel(host.Port());
        if (!bench::ConnectChannel()) std::fprintf(stderr, "no connection to the test host\n");
        else ready = WriteFile();
    }

    bool AddClients() {
        for (int n = 0; n < kClients; ++n) {
            ldb_client_info c{};
            Put(c.cAccountNumber, Account(n));
            Put(c.cName, "CLIENT " + Account(n));
            Put(c.cParticipant, "PART" + std::to_string(n % 100));
            Put(c.cMemberId, "M0001");
            char pan[16];
            std::snprintf(pan, sizeof pan, "ABCDE%04dF", n % 10000);
            Put(c.cPAN, pan);
            if (db.AddClient(c) != 0) return false;
        }
        return true;
    }

    // One line per trade, each naming a client of the master in lower case on one side.
    bool WriteFile() {
        file = gHome / "bulk.csv";
        std::ofstream out(file, std::ios::binary);
        for (int n = 0; n < kLines; ++n) {
            std::string account = Account(n % kClients);
            for (char& c : account) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out << (1000000 + n) << ',' << (1001 + n % 50) << ',' << (n % 2 + 1) << ",25," << account << '\n';
        }
        return static_cast<bool>(out);
    }

    ~Rig() {
        if (channelThread) channelThread->Stop();
        host.Stop();
        bench::CloseDatabases(db, tfs);
        DestroySession();
        platform::ClearMessageBoxHook();
    }
};

Rig* gRig = nullptr;

bool Usable(benchmark::State& state) {
    if (gRig == nullptr || !gRig->ready) {
        state.SkipWithError("no connection to the test host or no file");
        return false;
    }
    return true;
}

using Clock = std::chrono::steady_clock;

// Upload pressed on the modification dialog, timed until the host has read every request.
void BM_BulkModification(benchmark::State& state) {
    if (!Usable(state)) return;
    BlkTrdModUpld dialog;
    if (!dialog.Create(resources::IDD_BULK_TRADE_MODIFY)) {
        state.SkipWithError("the dialog was not made");
        return;
    }
    for (auto _ : state) {
        gRig->host.ClearReceived();
        const Clock::time_point start = Clock::now();
        if (dialog.UploadFile(gRig->file.string()) != 1 || dialog.PendingCount() != 0) {
            state.SkipWithError("the upload did not send every line");
            break;
        }
        if (!gRig->host.WaitForFrames(kLines, 120000)) {
            state.SkipWithError("the host did not read every request");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    dialog.DestroyWindow();
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_BulkModification)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same 234-byte frame posted bare to the channel, timed the same way.
void BM_BareLoopbackSend(benchmark::State& state) {
    if (!Usable(state)) return;
    uint8_t frame[kBulkTradeRequestLength] = {};
    const int16_t code = TC_TRADE_MODIFY_REQ;
    const int16_t length = kBulkTradeRequestLength;
    std::memcpy(frame + 10, &code, 2);
    std::memcpy(frame + 38, &length, 2);
    const HWND channel = gApp.GetChannelWindowHandle(1);
    for (auto _ : state) {
        gRig->host.ClearReceived();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kLines; ++i)
            if (!gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, frame, kBulkTradeRequestLength)) {
                state.SkipWithError("a frame was not posted");
                return;
            }
        if (!gRig->host.WaitForFrames(kLines, 120000)) {
            state.SkipWithError("the host did not read every frame");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_BareLoopbackSend)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The upload's two client-master look-ups per line, alone, for a tenth of the lines (they are the
// slow part; the rate is per line all the same).
constexpr int kLookupLines = kLines / 10;
void BM_ClientLookups(benchmark::State& state) {
    if (!Usable(state)) return;
    for (auto _ : state) {
        for (int n = 0; n < kLookupLines; ++n) {
            ldb_client_info client{};
            const std::string account = Account(n % kClients);
            if (!FindClientOfAccount(account, &client) || !FindClientOfAccount(account, &client)) {
                state.SkipWithError("a client was not found");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kLookupLines);
}
BENCHMARK(BM_ClientLookups)->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintSummary(const bench::RateReporter::RateOf& rate) {
    const double upload = rate("BM_BulkModification/iterations:1/manual_time");
    const double bare = rate("BM_BareLoopbackSend/iterations:3/manual_time");
    const double lookups = rate("BM_ClientLookups/iterations:1");
    if (upload <= 0 || bare <= 0) return;
    std::printf("\nbulk modification: %.0f lines per second, %.1f us each; bare loopback send: %.0f per second,"
                " %.1f us each; %.2f x the bare send %s\n",
                upload, 1e6 / upload, bare, 1e6 / bare, bare / upload, bench::AimNote(bare / upload, bench::Within(5)).c_str());
    if (lookups > 0)
        std::printf("client-master look-ups: %.1f us a line, %.0f %% of a line's time\n", 1e6 / lookups,
                    100.0 * upload / lookups);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRig(argc, argv, gRig, PrintSummary, {&gHome, true});
}
