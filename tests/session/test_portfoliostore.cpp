// The session's portfolio store under the distribution of the exchange's portfolios: every user
// database of the database folder gets the current user's exchange portfolios in place of its
// own, keeps the user's portfolios, and the current user's database is this thread's again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "ldb/uploadldb.h"
#include "session/portfoliostore.h"
#include "tests/common/settings_fixture.h"

namespace {

class PortfolioStoreTest : public LocalDatabaseFixture {
protected:
    void SetUp() override {
        LocalDatabaseFixture::SetUp();
        gApp.m_nMarket = 1;
        ASSERT_EQ(gApp.OpenIndividualDatabase(1), 1);  // the current user, 25
    }
    void TearDown() override {
        CUploadLDB::SetPortfolioStore(nullptr);
        LocalDatabaseFixture::TearDown();
    }
    void AddPortfolio(const char* name, char kind, int32_t token) {
        ldb_portf_info p{};
        std::strcpy(p.cPortfolioName, name);
        p.cKind = kind;
        p.lToken = token;
        ASSERT_EQ(LDB_OK, db->AddPortfRecord(&p, 1));
    }
    // (name, token) of every portfolio record of the thread's market-1 database.
    std::set<std::pair<std::string, int32_t>> Portfolios() {
        std::set<std::pair<std::string, int32_t>> out;
        DB_CONTEXT* ctx = db->GetDBContext(1);
        ldb_portf_info r{};
        for (int16_t f = db->AppDatabase().ReadFirstRecord(ldbrec::kPortfolio, ctx->number, &r, ctx); f == 0;
             f = db->AppDatabase().ReadNextRecord(ctx->number, &r, ctx))
            out.emplace(r.cPortfolioName, r.lToken);
        return out;
    }
    // Runs body with user id's database in place of the current one.
    template <typename Body>
    void AsUser(int32_t id, Body body) {
        ASSERT_EQ(gApp.CloseThreadDatabase(1), 1);
        ASSERT_EQ(gApp.OpenUserDatabase(1, id), 1);
        body();
        ASSERT_EQ(gApp.CloseThreadDatabase(1), 1);
        ASSERT_EQ(gApp.OpenIndividualDatabaseAt(nullptr, 1), 1);
    }
};

TEST_F(PortfolioStoreTest, EveryUserDatabaseGetsTheExchangePortfoliosAndKeepsItsOwn) {
    AddPortfolio("NIVRA", 'E', 1001);
    AddPortfolio("NIVRA", 'E', 1002);
    AddPortfolio("MINE", 'U', 1003);
    ASSERT_EQ(0, ldb::CreateDatabaseFiles(root / "User12", "User12"));
    AsUser(12, [&] {
        AddPortfolio("OLD", 'E', 1500);
        AddPortfolio("OWN", 'U', 1600);
    });

    CPortfolioStore::Install();
    {
        CUploadLDB upload(1, db);
        EXPECT_EQ(1, upload.DistributeExchangePortfolios());
    }
    // The current user's database is this thread's again, as it was.
    EXPECT_STREQ(db->GetDBContext(1)->name, "User25");
    using Set = std::set<std::pair<std::string, int32_t>>;
    EXPECT_EQ(Portfolios(), (Set{{"NIVRA", 1001}, {"NIVRA", 1002}, {"MINE", 1003}}));
    AsUser(12, [&] { EXPECT_EQ(Portfolios(), (Set{{"NIVRA", 1001}, {"NIVRA", 1002}, {"OWN", 1600}})); });
}

// A user database whose new portfolios cannot be stored keeps what it had: the delete and the
// adds are one transaction, and the distribution says that it failed.
TEST_F(PortfolioStoreTest, AUserDatabaseThatCannotTakeThePortfoliosKeepsItsOwnAndTheFailureIsReported) {
    AddPortfolio("IDXA", 'E', 1001);
    ASSERT_EQ(0, ldb::CreateDatabaseFiles(root / "User12", "User12"));
    AsUser(12, [&] {
        AddPortfolio("OLD", 'E', 1500);
        AddPortfolio("OWN", 'U', 1600);
    });
    sqlite3* conn = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open((root / "User12" / "User12.dbd").c_str(), &conn));
    const std::string trigger = "CREATE TRIGGER fail_add BEFORE INSERT ON r" + std::to_string(ldbrec::kPortfolio) +
                                " BEGIN SELECT RAISE(ABORT, 'injected failure'); END";
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(conn, trigger.c_str(), nullptr, nullptr, nullptr)) << sqlite3_errmsg(conn);
    sqlite3_close(conn);

    CPortfolioStore::Install();
    {
        CUploadLDB upload(1, db);
        EXPECT_EQ(4, upload.DistributeExchangePortfolios());
    }
    EXPECT_STREQ(db->GetDBContext(1)->name, "User25");
    using Set = std::set<std::pair<std::string, int32_t>>;
    AsUser(12, [&] { EXPECT_EQ(Portfolios(), (Set{{"OLD", 1500}, {"OWN", 1600}})); });
}

TEST_F(PortfolioStoreTest, AUserFolderWithoutADatabaseStopsTheDistributionAndLeavesTheCurrentDatabaseOpen) {
    AddPortfolio("NIVRA", 'E', 1001);
    std::filesystem::create_directories(root / "User13");  // a folder, but no database in it
    CPortfolioStore store;
    CUploadLDB::SetPortfolioStore(&store);
    {
        CUploadLDB upload(1, db);
        EXPECT_EQ(3, upload.DistributeExchangePortfolios());
    }
    EXPECT_STREQ(db->GetDBContext(1)->name, "User25");
    EXPECT_EQ(Portfolios().size(), 1u);
    // A name whose digits are no user id is not opened at all.
    EXPECT_NE(0, store.OpenUserDatabase((root / "User99999999999").string(), "User99999999999"));
    EXPECT_STREQ(db->GetDBContext(1)->name, "User25");
}

}  // namespace
