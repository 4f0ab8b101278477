// The hidden symbol and descriptor-name lists built after a logon.
#include <gtest/gtest.h>

#include <cstring>

#include "ldb/records.h"
#include "session/appsession.h"
#include "tests/common/settings_fixture.h"

namespace {

// Stores records one by one in the common database (index -1) and in market 1's, then builds the
// session's lists and compares them whole. Names go in at index 1 only after that market's
// database has been opened. The same records then serve for an inactive market and for a closed
// common database.
class SecurityListsTest : public LocalDatabaseFixture {
protected:
    // One record, one transaction: begin, write lock on its type, fill, end. A failed ASSERT
    // returns from this helper only, so the calling test runs on.
    void Add(int16_t index, int type, const void* rec) {
        DB_CONTEXT* ctx = db->GetDBContext(index);
        CRDMAppDatabase& app = db->AppDatabase();
        ASSERT_EQ(app.BeginTransaction(ctx), 0);
        ASSERT_EQ(app.LockRecordType(type, ctx->number, "w", ctx), 0);
        ASSERT_EQ(app.FillNewRecord(type, ctx->number, rec, ctx), 0);
        ASSERT_EQ(app.EndTransaction(ctx), 0);
    }
    void AddSecurity(int32_t token, const char* symbol) {
        ldb_security_info s{};
        s.lToken = token;
        s.lExpiryDate = token;
        std::snprintf(s.cSymbol, sizeof s.cSymbol, "%s", symbol);
        Add(-1, 10002, &s);
    }
};

TEST_F(SecurityListsTest, SymbolsSplitAtToken1001AndNamesOfActiveMarkets) {
    EXPECT_EQ(gApp.BuildSecurityLists(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No Security in LDB. Please Upload"});

    // Tokens 12 and 13 end in m_SecurityList, 26000 and up in m_SymbolList. NIVRA has both kinds,
    // so it appears in each list, once despite two high tokens.
    AddSecurity(26000, "NIVRA");
    AddSecurity(26001, "NIVRA");
    AddSecurity(45000, "BANKNIVRA");
    AddSecurity(12, "NIVRA");
    AddSecurity(13, "AQZ");
    ASSERT_EQ(gApp.OpenIndividualDatabase(1), 1);
    // Alpha gets number 2 and Zeta number 1, so a list ordered by number would put Zeta first and
    // fail.
    for (int32_t i = 2; i >= 1; --i) {
        char rec[24] = {};
        std::memcpy(rec, &i, 4);
        std::snprintf(rec + 4, 16, i == 1 ? "Zeta" : "Alpha");
        Add(1, 10004, rec);
    }
    gApp.m_MarketSession[1].m_bActive.Store(1);
    EXPECT_EQ(gApp.BuildSecurityLists(), 1);
    EXPECT_EQ(gApp.m_SecurityList, (std::vector<std::string>{"AQZ", "NIVRA"}));
    EXPECT_EQ(gApp.m_SymbolList, (std::vector<std::string>{"BANKNIVRA", "NIVRA"}));
    EXPECT_EQ(gApp.m_NameList, (std::vector<std::string>{"Alpha", "Zeta"}));

    gApp.m_MarketSession[1].m_bActive.Store(0);
    gApp.RefillNameCombo();
    EXPECT_TRUE(gApp.m_NameList.empty());
    gApp.CloseCommonDatabase();
    EXPECT_EQ(gApp.BuildSecurityLists(), 0);
}

}  // namespace
