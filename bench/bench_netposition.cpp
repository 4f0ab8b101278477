// The dealer's own net position as the window builds it: 20,000 stored trades of the day in 500
// contracts and 2,000 open positions brought forward (four accounts in each of 500 contracts),
// read from market 1's database, summed per contract, sorted and written as the list's lines
// with the grand totals; beside the bare read of the same trade and open-position rows in the
// same run (aim: within 2 x).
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
#include "positions/netpossheet.h"
#include "session/appsession.h"
#include "testhost/masterfiles.h"

namespace {

// 20,000 trades dealt round-robin over 500 contracts come to 40 a contract. Both benchmarks also
// report this count as their items per pass, which makes their rates comparable.
constexpr int kNpbTrades = 20000;
constexpr int kNpbContracts = 500;
constexpr int kNpbAccounts = 4;
// The fill stamps this dealer and the branch below on the trades, and the rig gives the session
// the same pair, so the stored rows belong to the logged-on user.
constexpr int32_t kNpbDealer = 25;
constexpr int16_t kNpbBranch = 1;

// Not an owner: the rig holds the sheet and clears this pointer before destroying the window.
CNetPosSheet* gNpbSheet = nullptr;  // null when the rig was not made
size_t gNpbLines = 0;

// Stores the trades in one transaction, with the order record type locked for writing before the
// first insert, then the open positions through UpdateNetPos once that transaction has ended. The
// contract list must not be empty, as its size is the divisor that picks a trade's contract.
void NpbFill(CRDMDB& db, const std::vector<ldb_security_info>& contracts) {
    DB_CONTEXT* ctx = db.GetDBContext(1);
    CRDMAppDatabase& app = db.AppDatabase();
    app.BeginTransaction(ctx);
    app.LockRecordType(ldbrec::kOrder, ctx->number, "w", ctx);
    for (int n = 0; n < kNpbTrades; ++n) {
        const ldb_security_info& c = contracts[static_cast<size_t>(n) % contracts.size()];
        ldb_order_info r = bench::TradeRowOf(c, n);
        // With 500 contracts, a multiple of 2, 4 and 10, the trades of one contract share side,
        // account and quantity, and the price varies. Contract 3 gets n = 3, 503, 1003 and so on:
        // side 1, account AC3, quantity 200, prices 10003, 10503, 10026.
        r.iBuySell = n % 2 ? 1 : 2;
        r.iProClient = 1;
        std::snprintf(r.cAccountNumber, sizeof r.cAccountNumber, "AC%d", n % kNpbAccounts);
        r.lFillQty = 50 * (1 + n % 10);
        r.lFillPrice = 10000 + n % 977;
        r.iUsrBranchNo = kNpbBranch;
        r.iTraderNum = kNpbDealer;
        app.FillNewRecord(ldbrec::kOrder, ctx->number, &r, ctx);
    }
    app.EndTransaction(ctx);
    for (const ldb_security_info& c : contracts)
        for (int a = 0; a < kNpbAccounts; ++a) {
            // Zeroed so that the bytes after the short account name are the same in every key
            // built from it.
            OPNP_UPDATE u{};
            u.rec.lToken = c.lToken;
            std::snprintf(u.rec.cAccount, sizeof u.rec.cAccount, "AC%d", a);
            u.rec.lNumbers[0] = 100 * (a + 1);
            u.rec.lNumbers[2] = 50;
            u.rec.dValue = 101.25;
            u.nMarket = 1;
            // The key is the 4 token bytes followed by 12 account bytes, so the four accounts of a
            // contract get four different keys.
            std::memcpy(u.Key, &u.rec.lToken, 4);
            std::memcpy(u.Key + 4, u.rec.cAccount, 12);
            db.UpdateNetPos(u);
        }
}

// A missing list counts as 0 lines, so it fails the benchmark's line check just as an empty one
// does.
size_t NpbListCount() {
    auto* list = dynamic_cast<CListBox*>(gNpbSheet->Page()->GetDlgItem(netposctl::kList));
    return list != nullptr ? static_cast<size_t>(list->GetCount()) : 0;
}

void BM_NetPositionBuild(benchmark::State& state) {
    if (gNpbSheet == nullptr) {
        state.SkipWithError("the masters, the rows or the window were not made");
        return;
    }
    for (auto _ : state) {
        gNpbSheet->Page()->Engine()->BuildFromLocalData();
        // Overwritten on each pass; the check after the loop sees the last build's count.
        gNpbLines = NpbListCount();
    }
    // Four lines a contract.
    if (gNpbLines != static_cast<size_t>(kNpbContracts) * 4) state.SkipWithError("not every contract was listed");
    state.SetItemsProcessed(state.iterations() * kNpbTrades);
}
BENCHMARK(BM_NetPositionBuild)->Unit(benchmark::kMillisecond);

void BM_NetPositionRowsBare(benchmark::State& state) {
    for (auto _ : state) {
        // Fresh vectors on each pass, so their growth is part of the measured time.
        std::vector<ldb_order_info> trades;
        std::vector<ldb_opnp_info> positions;
        gApp.m_pDB->GetMultipleOrderTradeStatus(trades, 1);
        gApp.m_pDB->GetMultipleOpNpInfo(positions, 1);
        // An exact match, so surplus rows are reported as well as missing ones.
        if (trades.size() != static_cast<size_t>(kNpbTrades) ||
            positions.size() != static_cast<size_t>(kNpbContracts) * kNpbAccounts)
            state.SkipWithError("the bare read missed rows");
        benchmark::DoNotOptimize(trades.data());
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(state.iterations() * kNpbTrades);
}
BENCHMARK(BM_NetPositionRowsBare)->Unit(benchmark::kMillisecond);

// The rates are trades per second, so a pass takes 1000 * 20000 / rate ms: 4,000,000 a second is 5
// ms. Both passes count the same items, so bare rate over build rate equals build time over bare
// time; 8,000,000 against 4,000,000 gives 2.00x. Nothing is printed unless both rates are
// positive.
void NpbSummary(const bench::RateReporter::RateOf& rate) {
    const double build = rate("BM_NetPositionBuild"), bare = rate("BM_NetPositionRowsBare");
    if (build > 0 && bare > 0)
        std::printf("net position of %d trades in %d contracts and %d open positions: %.1f ms a build, "
                    "%.2fx the bare read of its rows %s\n",
                    kNpbTrades, kNpbContracts, kNpbContracts * kNpbAccounts, 1000.0 * kNpbTrades / build, bare / build,
                    bench::AimNote(bare / build, bench::Within(2)).c_str());
}

// The masters loaded, the stored rows, the dealer's session and the window made modeless (the
// build writes to its page's controls).
struct NpbRig {
    // Declared before the sheet, so it is destroyed after it and the window never outlives the
    // session.
    bench::WatchSession session{testhost::GenerateMarket(bench::FiveAssetMarket()), bench::FiveAssetMarket()};
    std::unique_ptr<CNetPosSheet> sheet;
    bool ok = false;

    // An early return leaves ok false and gNpbSheet null, which makes the build benchmark skip
    // with an error. The dealer's identity and the rows are in place before the sheet is
    // constructed.
    NpbRig() {
        if (!session.Loaded()) return;
        const std::vector<ldb_security_info> contracts = bench::FirstContracts(session.db, kNpbContracts);
        if (contracts.size() < static_cast<size_t>(kNpbContracts)) return;
        CMarketSession& co = gApp.m_MarketSession[1];
        co.m_bActive.Store(1);
        co.m_strMember = "M0001";
        co.m_nUserId.Store(kNpbDealer);
        co.m_nUserType = 0;
        co.m_nUserCategory = 1;
        co.UpdateShared([](MARKET_SHARED& s) { s.nBranchNumber = kNpbBranch; });
        gApp.m_nLogonMarket = 1;
        NpbFill(session.db, contracts);
        sheet = std::make_unique<CNetPosSheet>(nullptr);
        // The window is created only if the sheet has exactly one page; the messages this queues
        // are handled before any timing starts.
        ok = sheet->GetPageCount() == 1 && sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0);
        platform::PumpMessages();
        if (ok) gNpbSheet = sheet.get();
    }
    ~NpbRig() {
        // The shared pointer goes first, then the window while its sheet object still exists; the
        // last pump handles leftover messages before the members are destroyed.
        gNpbSheet = nullptr;
        if (sheet && sheet->GetSafeHwnd() != nullptr) sheet->DestroyWindow();
        platform::PumpMessages();
    }
};

NpbRig* gNpbRig = nullptr;

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRig(argc, argv, gNpbRig, NpbSummary);
}
