// Uploaded net positions: open positions by token and account, and the cumulative set that each
// upload replaces whole.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/ldb/master_fixture.h"

namespace {

// Writes net position rows through the database's update calls and reads them back by walking the
// record type, so the tests judge what is stored and not just what a call returned. Position
// builds a row, All collects the rows of one type, and Symbols reduces them to names for
// comparison. Open positions are updated one row at a time by key, while the cumulative set is
// handed over whole in one call.
class NetPositionsTest : public MasterDbTest {
protected:
    static ldb_netpos_info Position(const char* symbol, const char* account) {
        ldb_netpos_info p{};
        Set(p.cInstrumentName, "FUTIDX");
        Set(p.cSymbol, symbol);
        Set(p.cAccount, account);
        return p;
    }

    template <typename Rec>
    std::vector<Rec> All(int rectype) {
        DB_CONTEXT* ctx = m_db.GetDBContext(kMarket);
        CRDMAppDatabase& app = m_db.AppDatabase();
        std::vector<Rec> out;
        Rec rec{};
        // A nonzero code ends the walk whatever its cause, so a failed first read gives an empty
        // list just as an empty store does.
        for (int16_t f = app.ReadFirstRecord(rectype, ctx->number, &rec, ctx); f == 0;
             f = app.ReadNextRecord(ctx->number, &rec, ctx))
            out.push_back(rec);
        return out;
    }

    std::vector<std::string> Symbols() {
        std::vector<std::string> out;
        for (const auto& p : All<ldb_netpos_info>(ldbrec::kNetPos)) out.emplace_back(p.cSymbol);
        return out;
    }
};

TEST_F(NetPositionsTest, AnOpenPositionIsMadeOnceAndOverwritten) {
    OPNP_UPDATE u{};
    u.rec.lToken = 42;
    Set(u.rec.cAccount, "ACC1");
    // The key is packed by hand: the token in bytes 0 to 3, the account in the 12 bytes after it.
    // Both updates send the same 16 bytes, so the second has to land on the first one's row.
    std::memcpy(u.Key, &u.rec.lToken, 4);
    std::memcpy(u.Key + 4, u.rec.cAccount, 12);
    u.nMarket = kMarket;
    u.rec.lNumbers[0] = 1;
    EXPECT_EQ(LDB_OK, m_db.UpdateNetPos(u));
    u.rec.lNumbers[0] = 2;
    u.rec.dValue = 3.5;
    EXPECT_EQ(LDB_OK, m_db.UpdateNetPos(u));
    const auto stored = All<ldb_opnp_info>(ldbrec::kOpenNetPos);
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(2, stored[0].lNumbers[0]);
    EXPECT_EQ(3.5, stored[0].dValue);
}

TEST_F(NetPositionsTest, EachUploadReplacesTheSetAndARefusedOneLeavesThePreviousPositions) {
    ASSERT_EQ(0, m_db.WriteNetPosition({Position("AAA", "A1"), Position("BBB", "B1")}));
    EXPECT_EQ((std::vector<std::string>{"AAA", "BBB"}), Symbols());
    ASSERT_EQ(0, m_db.WriteNetPosition({Position("CCC", "C1")}));
    EXPECT_EQ((std::vector<std::string>{"CCC"}), Symbols());

    // Every store fails: nothing of the new set is kept and the old one is not emptied.
    FailAddsOf(ldbrec::kNetPos);
    EXPECT_NE(0, m_db.WriteNetPosition({Position("DDD", "D1"), Position("EEE", "E1")}));
    EXPECT_EQ((std::vector<std::string>{"CCC"}), Symbols());
    FailAddsOf(ldbrec::kNetPos, false);

    // An empty upload commits an empty set; emptying on its own empties too.
    EXPECT_EQ(0, m_db.WriteNetPosition({}));
    EXPECT_TRUE(Symbols().empty());
    ASSERT_EQ(0, m_db.WriteNetPosition({Position("FFF", "F1")}));
    EXPECT_EQ(0, m_db.InitializeCummulativeNetPosInfo());
    EXPECT_TRUE(Symbols().empty());
}

}  // namespace
