// The security list page's "ALL" search: 5,000 contracts of the security master listed into its
// list (list 1057) with their texts and row data, beside the bare read of the same records with
// GetMultipleSecurity in the same run. At the end the listing's rate is printed with the ratio of
// the bare read to it (aim: within 2 x).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/bench_support.h"
#include "inquiry/securitylist.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/controls.h"
#include "resources/resources.h"

namespace {

constexpr int kContracts = 5000;
constexpr int kFirstToken = 1001;

ldb_security_info MakeContract(int n) {
    ldb_security_info s{};
    s.lToken = kFirstToken + n;
    const bool option = n % 2 != 0;
    std::snprintf(s.cInstrumentName, sizeof s.cInstrumentName, option ? "OPTIDX" : "FUTIDX");
    std::snprintf(s.cSymbol, sizeof s.cSymbol, "SYM%d", n % 50);
    std::snprintf(s.cSeries, sizeof s.cSeries, "XX");
    s.lExpiryDate = 1400000000 + n * 60;  // one contract key each
    s.lStrikePrice = option ? 10000 + 50 * n : -1;
    std::snprintf(s.cOptionType, sizeof s.cOptionType, option ? "CE" : "XX");
    std::snprintf(s.cSecurityName, sizeof s.cSecurityName, "CONTRACT %d", n);
    for (auto& m : s.MarketTypes) m.cEligibility = '1';
    s.iRecordKind = 15;
    s.iPricePrecision = 2;
    return s;
}

CSecurityList* gPage = nullptr;

void BM_ListAll_Page(benchmark::State& state) {
    CListCtrl* list = gPage->List(resources::IDC_SL_LIST);
    for (auto _ : state) {
        gPage->OnSearch();
        if (list->GetItemCount() != kContracts) {
            state.SkipWithError("the search did not list every contract");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kContracts);
}

void BM_ListAll_BareRead(benchmark::State& state) {
    for (auto _ : state) {
        LdbSecurityList records;
        gApp.m_pDB->GetMultipleSecurity(ldb_contract_key{}, records);
        if (records.size() != static_cast<size_t>(kContracts)) {
            state.SkipWithError("the read did not return every contract");
            return;
        }
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kContracts);
}

BENCHMARK(BM_ListAll_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAll_BareRead)->Unit(benchmark::kMillisecond);

void PrintRatio(const bench::RateReporter::RateOf& rate) {
    const double page = rate("BM_ListAll_Page"), bare = rate("BM_ListAll_BareRead");
    if (page > 0 && bare > 0)
        std::printf("\"ALL\" into list 1057: %.0f contracts/s at %d contracts; the bare read %.2fx faster %s\n", page,
                    kContracts, bare / page, bench::AimNote(bare / page, bench::Within(2)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    if (!home.Ok()) return 1;
    bench::OffscreenGuiThread thread(argc, argv);
    bench::StartInterfaceSession();
    CRDMDB db;
    const TFS_HANDLE tfs = bench::OpenDatabases(db, home.Path() / "db");
    {
        DB_CONTEXT* ctx = db.GetDBContext(LDB_COMMON);
        CRDMAppDatabase& engine = db.AppDatabase();
        engine.BeginTransaction(ctx);
        engine.LockRecordType(ldbrec::kSecurity, ctx->number, "w", ctx);
        for (int n = 0; n < kContracts; ++n) {
            ldb_security_info s = MakeContract(n);
            engine.FillNewRecord(ldbrec::kSecurity, ctx->number, &s, ctx);
        }
        engine.EndTransaction(ctx);
    }
    // The page as the CO dealer opens it: "ALL" and no name, every contract asked for.
    gApp.m_MarketSession[1].m_bActive.Store(1);
    {
        CSecurityList page;
        CPropertySheet sheet("Security List", nullptr);
        sheet.AddPage(&page);
        if (!sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0)) return 1;
        gPage = &page;
        bench::RateReporter reporter(PrintRatio);
        bench::RunAll(argc, argv, &reporter);
        gPage = nullptr;
        sheet.DestroyWindow();
        sheet.RemovePage(&page);
    }
    gApp.m_MarketSession[1].m_bActive.Store(0);
    bench::CloseDatabases(db, tfs);
    DestroySession();
    return 0;
}
