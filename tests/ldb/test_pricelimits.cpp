// The user's price-limit settings and the order-entry limits derived from them: band clamp, tick
// rounding, the moves between the sides, and refused settings that change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ldb/master_fixture.h"

namespace {

class PriceLimitsTest : public MasterDbTest {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        AddInstrument(250, "FUTIDX");
        AddInstrument(150, "EQUITY");
    }

    void AddInstrument(int16_t code, const char* name) {
        ldb_instrument_info i{};
        i.iInstrumentNumber = code;
        Set(i.cInstrumentName, name);
        Add(LDB_COMMON, ldbrec::kInstrument, &i);
    }

    void AddContract(int32_t token, const char* symbol, int32_t low, int32_t high, int32_t base = 1000,
                     int32_t tick = 5) {
        ldb_security_info s = Security(token, "FUTIDX", symbol, 2000000000, 0, "XX");
        s.lPriceRange[0] = low;
        s.lPriceRange[1] = high;
        s.lFaceValue = base;
        s.lTickSize = tick;
        AddSecurity(s);
    }

    static ldb_pricelimit_info Setting(char side, char type, int32_t lower, int32_t upper, int16_t check = 0) {
        ldb_pricelimit_info p{};
        Set(p.cInstrumentName, "FUTIDX");
        p.cSide = side;
        p.cLimitType = type;
        p.lLower = lower;
        p.lUpper = upper;
        p.iCheckLimit = check;
        return p;
    }

    template <typename Rec>
    std::vector<Rec> All(int rectype) {
        DB_CONTEXT* ctx = m_db.GetDBContext(kMarket);
        CRDMAppDatabase& app = m_db.AppDatabase();
        std::vector<Rec> out;
        Rec rec{};
        for (int16_t f = app.ReadFirstRecord(rectype, ctx->number, &rec, ctx); f == 0;
             f = app.ReadNextRecord(ctx->number, &rec, ctx))
            out.push_back(rec);
        return out;
    }

    ldb_pricelimit_info Row(char side) {
        for (const auto& r : All<ldb_pricelimit_info>(ldbrec::kPriceLimit))
            if (r.cSide == side) return r;
        ADD_FAILURE() << "no row of side " << side;
        return {};
    }

    std::vector<std::vector<int32_t>> EntryLimits() {
        std::vector<std::vector<int32_t>> out;
        for (const auto& l : All<ldb_ord_ent_lim>(ldbrec::kOrderEntryLimit))
            out.push_back({l.lLimits[0], l.lLimits[1], l.lLimits[2], l.lLimits[3], l.lLimits[4]});
        return out;
    }

    // A security update of the logon download for FUTIDX of symbol.
    static std::vector<uint8_t> SecurityUpdate(const char* symbol, int32_t low, int32_t high, int32_t base,
                                               int32_t tick) {
        std::vector<uint8_t> msg(298, 0);
        std::memcpy(msg.data() + 44, "FUTIDX", 6);
        std::memcpy(msg.data() + 50, symbol, std::strlen(symbol));
        const int32_t expiry = 2000000000;
        std::memcpy(msg.data() + 62, &expiry, 4);
        std::memcpy(msg.data() + 70, "XX", 2);
        std::memcpy(msg.data() + 146, &tick, 4);
        std::memcpy(msg.data() + 192, &low, 4);
        std::memcpy(msg.data() + 196, &high, 4);
        std::memcpy(msg.data() + 294, &base, 4);
        return msg;
    }
};

TEST_F(PriceLimitsTest, InitMakesThreeRowsPerDerivativeInstrumentAndDropsUnlistedOnes) {
    ldb_pricelimit_info stale = Setting('B', 'Y', 1, 2);
    Set(stale.cInstrumentName, "GONE");
    stale.cLastSet = 'Y';
    Add(kMarket, ldbrec::kPriceLimit, &stale);
    ldb_pricelimit_info out{};
    EXPECT_EQ(0, m_db.InitOrderPriceLimits(&out));
    std::string sides;
    for (const auto& r : All<ldb_pricelimit_info>(ldbrec::kPriceLimit)) {
        EXPECT_STREQ("FUTIDX", r.cInstrumentName);
        EXPECT_EQ('N', r.cLimitType);
        sides += r.cSide;
    }
    EXPECT_EQ("OBS", sides);

    AddContract(1, "NIVRA", 50, 5000);
    ASSERT_EQ(0, m_db.UpdateOrderPriceLimit(Setting('S', 'Y', 100, 200)));
    EXPECT_EQ(1, m_db.InitOrderPriceLimits(&out));
    EXPECT_EQ('S', out.cSide);
    EXPECT_EQ(100, out.lLower);
}

// Off the tick grid a lowest price is raised to the next tick and a highest lowered to the one
// below, so that no price beyond the dealer's setting passes.
TEST_F(PriceLimitsTest, LimitsGoOntoTheTickInwards) {
    AddContract(1, "NIVRA", 50, 5000, 1003);
    m_db.InitOrderPriceLimits(nullptr);
    struct Case {
        int32_t lower, upper, lowOut, highOut;
    };
    for (const Case& c : {Case{101, 199, 105, 195}, Case{100, 200, 100, 200}, Case{96, 1001, 100, 1000}}) {
        ASSERT_EQ(0, m_db.UpdateOrderPriceLimit(Setting('O', 'Y', c.lower, c.upper)));
        EXPECT_EQ((std::vector<std::vector<int32_t>>{{c.lowOut, c.highOut, c.lowOut, c.highOut, 0}}),
                  EntryLimits())
            << c.lower << ".." << c.upper;
    }
    // Percentages of the base price 1003: 10% down is 902.7 (902, raised to 905), 20% up is
    // 1203.6 (1203, lowered to 1200).
    ASSERT_EQ(0, m_db.UpdateOrderPriceLimit(Setting('B', 'N', 1000, 2000, 1)));
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{905, 1200, 100, 1000, 1}}), EntryLimits());
}

// A band at the top of the range: a lowest price raised to the tick stops there instead of
// wrapping; the highest goes down to its tick.
TEST_F(PriceLimitsTest, RoundingAtTheTopOfTheRangeStopsThere) {
    AddContract(1, "ALFA", 50, INT32_MAX, 1000, 1000);
    m_db.InitOrderPriceLimits(nullptr);
    ASSERT_EQ(0, m_db.UpdateOrderPriceLimit(Setting('O', 'Y', INT32_MAX - 1, INT32_MAX - 1)));
    const auto limits = EntryLimits();
    ASSERT_EQ(1u, limits.size());
    EXPECT_EQ(INT32_MAX, limits[0][0]);
    EXPECT_EQ(INT32_MAX, limits[0][2]);
    EXPECT_EQ(INT32_MAX / 1000 * 1000, limits[0][1]);
    EXPECT_EQ(INT32_MAX / 1000 * 1000, limits[0][3]);
}

TEST_F(PriceLimitsTest, BothSidesClearTheOneSidedRowsAndAOneSidedSettingMovesThemAcross) {
    AddContract(1, "NIVRA", 50, 5000);
    m_db.InitOrderPriceLimits(nullptr);
    ASSERT_EQ(0, m_db.UpdateOrderPriceLimit(Setting('B', 'Y', 300, 400)));
    ASSERT_EQ(0, m_db.UpdateOrderPriceLimit(Setting('S', 'Y', 500, 600)));
    ASSERT_EQ(0, m_db.UpdateOrderPriceLimit(Setting('O', 'Y', 100, 200, 1)));
    for (char side : {'B', 'S'}) {
        EXPECT_EQ('N', Row(side).cLimitType) << side;
        EXPECT_EQ(0, Row(side).lLower) << side;
        EXPECT_EQ(1, Row(side).iCheckLimit) << side;
        EXPECT_EQ('N', Row(side).cLastSet) << side;
    }
    EXPECT_EQ('Y', Row('O').cLastSet);

    // A buy setting takes the both-sides values over to the sell row.
    ASSERT_EQ(0, m_db.UpdateOrderPriceLimit(Setting('B', 'Y', 300, 400)));
    EXPECT_EQ(0, Row('O').lLower);
    EXPECT_EQ('N', Row('O').cLimitType);
    EXPECT_EQ('Y', Row('S').cLimitType);
    EXPECT_EQ(100, Row('S').lLower);
    EXPECT_EQ(200, Row('S').lUpper);
    EXPECT_EQ(300, Row('B').lLower);
    EXPECT_EQ('Y', Row('B').cLastSet);
}

TEST_F(PriceLimitsTest, ARefusedSettingChangesNoLimitAtAll) {
    AddContract(1, "NIVRA", 500, 1500);
    m_db.InitOrderPriceLimits(nullptr);
    ASSERT_EQ(0, m_db.UpdateOrderPriceLimit(Setting('B', 'Y', 600, 700)));
    const auto rows = All<ldb_pricelimit_info>(ldbrec::kPriceLimit);
    const auto limits = EntryLimits();
    struct Case {
        ldb_pricelimit_info setting;
        int result;
    };
    for (const Case& c : {Case{Setting('S', 'N', 0, 500), 1}, Case{Setting('S', 'N', 500, 10000), 2},
                          Case{Setting('S', 'Y', 0, 800), 1}, Case{Setting('S', 'Y', 400, 800), 3},
                          Case{Setting('O', 'Y', 600, 1600), 3}}) {
        EXPECT_EQ(c.result, m_db.UpdateOrderPriceLimit(c.setting)) << c.setting.cSide << c.setting.lLower;
        EXPECT_EQ(limits, EntryLimits());
        const auto now = All<ldb_pricelimit_info>(ldbrec::kPriceLimit);
        ASSERT_EQ(rows.size(), now.size());
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(0, std::memcmp(&rows[i], &now[i], sizeof rows[i]));
    }
    // A contract without a tick size cannot be put on the grid: refused, not divided by.
    AddContract(2, "BANK", 500, 1500, 1000, 0);
    EXPECT_EQ(1, m_db.UpdateOrderPriceLimit(Setting('S', 'Y', 600, 800)));
    EXPECT_EQ(limits, EntryLimits());
}

TEST_F(PriceLimitsTest, AContractWhoseBandMissesTheLimitKeepsItsOwn) {
    AddContract(1, "AAA", 50, 500);
    AddContract(2, "BBB", 150, 600);
    m_db.InitOrderPriceLimits(nullptr);
    ASSERT_EQ(0, m_db.UpdateOrderPriceLimit(Setting('B', 'Y', 100, 400)));
    // AAA takes the buy limits; BBB's band does not hold 100, so its lowest buy stays at its band end.
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{100, 400, 50, 500, 0}, {150, 400, 150, 600, 0}}), EntryLimits());
}

TEST_F(PriceLimitsTest, TheDownloadRederivesLimitsOnlyOfInstrumentsWithLimits) {
    auto msg = SecurityUpdate("NIVRA", 50, 5000, 1000, 5);
    EXPECT_EQ(0, m_db.UpdtLDBUserPriceLimits(msg.data(), msg.size()));
    EXPECT_TRUE(EntryLimits().empty());

    AddContract(1, "NIVRA", 50, 5000);
    m_db.InitOrderPriceLimits(nullptr);
    ASSERT_EQ(0, m_db.UpdateOrderPriceLimit(Setting('O', 'N', 1000, 2000, 1)));
    ASSERT_EQ(0, m_db.UpdateOrderPriceLimit(Setting('S', 'N', 1000, 2000, 1)));
    // A new base price of 2001: 10% down is 1800.9 (1800), 20% up is 2401.2 (2401, lowered to 2400).
    msg = SecurityUpdate("NIVRA", 50, 5000, 2001, 5);
    EXPECT_EQ(0, m_db.UpdtLDBUserPriceLimits(msg.data(), msg.size()));
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{1800, 2400, 1800, 2400, 1}}), EntryLimits());

    // A tick size of 0 or a short message changes nothing.
    const auto before = EntryLimits();
    msg = SecurityUpdate("NIVRA", 50, 5000, 3000, 0);
    EXPECT_NE(0, m_db.UpdtLDBUserPriceLimits(msg.data(), msg.size()));
    EXPECT_NE(0, m_db.UpdtLDBUserPriceLimits(msg.data(), 100));
    EXPECT_EQ(before, EntryLimits());
}

}  // namespace
