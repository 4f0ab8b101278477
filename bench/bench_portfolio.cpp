// The portfolio monitor's load as the dialog runs it: 20,000 stored trades of the day in 1,000
// option contracts read from market 1's database, aggregated per contract with their costs,
// completed with prices and the option valuation (implied volatility and sensitivities), and
// written as the list's rows with the totals; beside the bare read of the same trades in the same
// run (aim: within 2 x).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_watches.h"
#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "platform/controls.h"
#include "positions/portfoliomonitor.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "testhost/masterfiles.h"

namespace {

constexpr int kPmbTrades = 20000;
constexpr int kPmbContracts = 1000;
constexpr int32_t kPmbDealer = 25;
constexpr int16_t kPmbBranch = 1;

CPortfolioMonitorDlg* gPmbDialog = nullptr;  // null when the rig was not made
int gPmbRows = 0;

// The first count option contracts of the loaded masters.
std::vector<ldb_security_info> PmbOptions(CRDMDB& db, size_t count) {
    std::vector<ldb_security_info> securities;
    db.ReadAllSecurityRecords(securities);
    std::vector<ldb_security_info> out;
    for (const ldb_security_info& s : securities)
        if (s.lToken > 1000 && std::strncmp(s.cInstrumentName, "OPT", 3) == 0 && out.size() < count) out.push_back(s);
    return out;
}

void PmbFill(CRDMDB& db, const std::vector<ldb_security_info>& contracts) {
    DB_CONTEXT* ctx = db.GetDBContext(1);
    CRDMAppDatabase& app = db.AppDatabase();
    app.BeginTransaction(ctx);
    app.LockRecordType(ldbrec::kOrder, ctx->number, "w", ctx);
    for (int n = 0; n < kPmbTrades; ++n) {
        const ldb_security_info& c = contracts[static_cast<size_t>(n) % contracts.size()];
        ldb_order_info r = bench::TradeRowOf(c, n);
        r.iBuySell = n % 2 ? 1 : 2;
        r.iProClient = n % 3 ? 1 : 2;
        std::snprintf(r.cAccountNumber, sizeof r.cAccountNumber, "AC%d", n % 4);
        r.lFillQty = 50 * (1 + n % 10);
        r.lFillPrice = 500 + n % 97;
        r.iUsrBranchNo = kPmbBranch;
        r.iTraderNum = kPmbDealer;
        app.FillNewRecord(ldbrec::kOrder, ctx->number, &r, ctx);
    }
    app.EndTransaction(ctx);
}

void BM_PortfolioLoad(benchmark::State& state) {
    if (gPmbDialog == nullptr) {
        state.SkipWithError("the masters, the rows or the window were not made");
        return;
    }
    for (auto _ : state) {
        gPmbDialog->LoadAndShow();
        gPmbRows = gPmbDialog->Positions().GetItemCount();
    }
    if (gPmbRows != kPmbContracts) state.SkipWithError("not every contract was listed");
    state.SetItemsProcessed(state.iterations() * kPmbTrades);
}
BENCHMARK(BM_PortfolioLoad)->Unit(benchmark::kMillisecond);

void BM_PortfolioTradesBare(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<ldb_order_info> trades;
        gApp.m_pDB->GetAllTradesData(trades);
        if (trades.size() != static_cast<size_t>(kPmbTrades)) state.SkipWithError("the bare read missed rows");
        benchmark::DoNotOptimize(trades.data());
    }
    state.SetItemsProcessed(state.iterations() * kPmbTrades);
}
BENCHMARK(BM_PortfolioTradesBare)->Unit(benchmark::kMillisecond);

void PmbSummary(const bench::RateReporter::RateOf& rate) {
    const double load = rate("BM_PortfolioLoad"), bare = rate("BM_PortfolioTradesBare");
    if (load > 0 && bare > 0)
        std::printf("portfolio monitor of %d trades in %d option contracts, option risk included: %.1f ms a load, "
                    "%.2fx the bare read of its trades %s\n",
                    kPmbTrades, kPmbContracts, 1000.0 * kPmbTrades / load, bare / load,
                    bench::AimNote(bare / load, bench::Within(2)).c_str());
}

// Five underlyings, ten expiries and ten strikes a side: 1,000 options.
testhost::MarketSpec PmbMarket() {
    testhost::MarketSpec spec = bench::FiveAssetMarket();
    spec.strikes = 10;
    return spec;
}

// The masters loaded, the stored trades, the dealer's session and the monitor made modeless.
struct PmbRig {
    bench::WatchSession session{testhost::GenerateMarket(PmbMarket()), PmbMarket()};
    std::unique_ptr<CPortfolioMonitorDlg> dialog;

    PmbRig() {
        if (!session.Loaded()) return;
        const std::vector<ldb_security_info> contracts = PmbOptions(session.db, kPmbContracts);
        if (contracts.size() < static_cast<size_t>(kPmbContracts)) return;
        CMarketSession& co = gApp.m_MarketSession[1];
        co.m_bActive.Store(1);
        co.m_strMember = "M0001";
        co.m_nUserId.Store(kPmbDealer);
        co.m_nUserType = 0;
        co.m_nUserCategory = 1;
        co.UpdateShared([](MARKET_SHARED& s) {
            s.nBranchNumber = kPmbBranch;
            s.strBrokerId = "M0001";
        });
        gApp.m_nLogonMarket = 1;
        PmbFill(session.db, contracts);
        dialog = std::make_unique<CPortfolioMonitorDlg>(nullptr);
        if (dialog->Create(resources::IDD_PORTFOLIO_MONITOR, nullptr)) gPmbDialog = dialog.get();
        platform::PumpMessages();
    }
    ~PmbRig() {
        gPmbDialog = nullptr;
        if (dialog && dialog->GetSafeHwnd() != nullptr) dialog->DestroyWindow();
        platform::PumpMessages();
    }
};

PmbRig* gPmbRig = nullptr;

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRig(argc, argv, gPmbRig, PmbSummary);
}
