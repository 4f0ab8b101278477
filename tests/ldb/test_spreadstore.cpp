// The spread order store: reads and rewrites by order number, the outstanding and activity
// listings of a leg pair, and a multi-leg order's trades per leg.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ldb/master_fixture.h"

namespace {

// The builders here must agree with each other: Spread and PairKey both describe FUTIDX NIVRA legs
// with expiry 100 and, by default, 200, strike -1 and option type XX. If one changes alone, the
// searches no longer find the rows.
class SpreadStoreTest : public MasterDbTest {
protected:
    static SPD_LEG Leg(const char* instrument, const char* symbol, int32_t expiry, int16_t side) {
        SPD_LEG leg{};
        Set(leg.cInstrumentName, instrument);
        Set(leg.cSymbol, symbol);
        leg.lExpiryDate = expiry;
        leg.lStrikePrice = -1;
        Set(leg.cOptionType, "XX");
        leg.iBuySell = side;
        return leg;
    }
    static ldb_spd_order_info Spread(double number, int16_t state, int16_t latest, int32_t expiry2 = 200,
                                     int16_t side2 = 2, const char* account = "ACC1", const char* broker = "BRK01") {
        ldb_spd_order_info r{};
        r.dOrderNumber = number;
        r.iOrderTradeStatus = state;
        r.iLatestStatus = latest;
        r.iOrderType = 1;
        // Leg 1 takes the side opposite to leg 2: side2 = 2 (sell) gives leg 1 a buy, 1, and side2
        // = 1 gives it 2.
        SetSpreadLeg(r, 0, Leg("FUTIDX", "NIVRA", 100, side2 == 1 ? 2 : 1));
        SetSpreadLeg(r, 1, Leg("FUTIDX", "NIVRA", expiry2, side2));
        Set(r.cAccountNumber, account);
        Set(r.cBrokerId, broker);
        // The entry time is the order number itself, so rows with higher numbers also count as
        // entered later.
        r.lEntryDateTime = static_cast<int32_t>(number);
        return r;
    }
    // ASSERT_EQ returns from this helper and not from the test, so a failed add is reported while
    // the test carries on. Inside this class the name also hides any other Add.
    void Add(const ldb_spd_order_info& r) { ASSERT_EQ(LDB_OK, m_db.AddSpdOrderTradeRecord(&r, kMarket)); }
    static ldb_spd_key_legpair PairKey(int32_t expiry2 = 200) {
        ldb_spd_key_legpair k{};
        Set(k.cLeg1Instrument, "FUTIDX");
        Set(k.cLeg1Symbol, "NIVRA");
        k.lLeg1Expiry = 100;
        k.lLeg1Strike = -1;
        Set(k.cLeg1OptionType, "XX");
        Set(k.cLeg2Instrument, "FUTIDX");
        Set(k.cLeg2Symbol, "NIVRA");
        k.lLeg2Expiry = expiry2;
        k.lLeg2Strike = -1;
        Set(k.cLeg2OptionType, "XX");
        return k;
    }
    static ldb_spd_key_status StatusKey(int32_t expiry2 = 200) {
        ldb_spd_key_status k{};
        k.legs = PairKey(expiry2);
        // As a signed number this is -2147483647, one above the smallest 32-bit value, so ordinary
        // values of the field lie after it in signed order.
        k.lFirst = static_cast<int32_t>(0x80000001u);
        return k;
    }
    // Keeps the order of the rows, so comparing the result checks the sequence of a listing as
    // well as its content.
    static std::vector<double> Numbers(const std::vector<ldb_spd_order_info>& rows) {
        std::vector<double> out;
        for (const auto& r : rows) out.push_back(r.dOrderNumber);
        return out;
    }
};

// Pins the byte layout of the legs. Leg index 2 starts at byte 184, with the symbol at 191, expiry
// at 204 and side at 252. Leg 0 has its expiry at 36 and side at 84, each 168 bytes earlier, so
// both legs share one layout.
TEST_F(SpreadStoreTest, LegsSitAtTheirRecordOffsets) {
    ldb_spd_order_info r{};
    SPD_LEG leg = Leg("OPTSTK", "INQA", 77, 1);
    leg.lQuantities[3] = 50;
    leg.lPrice = -1200;
    leg.iCALevel = 2;
    SetSpreadLeg(r, 2, leg);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    EXPECT_EQ(0, std::memcmp(bytes + 184, "OPTSTK", 6));
    EXPECT_EQ(0, std::memcmp(bytes + 191, "INQA", 4));
    int32_t v = 0;
    // Copied out byte by byte, so the read depends on neither alignment nor the declared type of
    // the leg area.
    std::memcpy(&v, bytes + 204, 4);
    EXPECT_EQ(77, v);
    std::memcpy(&v, bytes + 232, 4);
    EXPECT_EQ(50, v);
    std::memcpy(&v, bytes + 240, 4);
    EXPECT_EQ(-1200, v);
    int16_t s = 0;
    std::memcpy(&s, bytes + 252, 2);
    EXPECT_EQ(1, s);
    const SPD_LEG back = GetSpreadLeg(r, 2);
    EXPECT_STREQ("INQA", back.cSymbol);
    EXPECT_EQ(2, back.iCALevel);
    // The bytes pointer still looks at r, so this write shows up in the checks that follow.
    SetSpreadLeg(r, 0, Leg("FUTIDX", "NIVRA", 5, 2));
    std::memcpy(&v, bytes + 36, 4);
    EXPECT_EQ(5, v);
    std::memcpy(&s, bytes + 84, 2);
    EXPECT_EQ(2, s);
}

TEST_F(SpreadStoreTest, OutstandingListingFiltersClientSideAndState) {
    Add(Spread(1, 1, 1));                                 // ACC1, leg-2 sell
    Add(Spread(2, 2, 1, 200, 2, "BRK01"));                // the member's own account
    Add(Spread(3, 1, 1, 200, 1));                         // leg-2 buy
    Add(Spread(4, 5, 1));                                 // cancelled
    Add(Spread(5, 1, 0));                                 // superseded
    Add(Spread(6, 3, 1, 300));                            // another leg pair
    Add(Spread(7, 3, 1, 200, 2, "ACC2"));
    // Matches order 1 in legs, side and account, but its order type 2 keeps it out of each listing
    // below.
    ldb_spd_order_info kind2 = Spread(8, 1, 1);
    kind2.iOrderType = 2;
    Add(kind2);
    struct Case {
        const char* selector;
        const char* account;
        int side;
        std::vector<double> expected;
    };
    // The side is matched against leg 2. "ALL" with side 2 gives 1, 2 and 7; "ALL CLIENT" drops 2,
    // whose account equals its broker id; "ONE" keeps just the named account. Orders 4, 5 and 6
    // drop out for their state, for being superseded and for their leg pair.
    const Case cases[] = {
        {"ALL", "", 2, {1, 2, 7}},
        {"ALL CLIENT", "", 2, {1, 7}},
        {"ONE", "ACC2", 2, {7}},
        {"ONE", "ACC1", 1, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selector) + " " + c.account);
        SPD_CLIENT_FILTER filter{};
        Set(filter.cSelector, c.selector);
        Set(filter.cAccount, c.account);
        std::vector<ldb_spd_order_info> rows;
        // The result is 1 whether one row or three are found, so it is not a count.
        EXPECT_EQ(1, m_db.LDBReadSpdOrd(StatusKey(), rows, &filter, kMarket, c.side));
        EXPECT_EQ(c.expected, Numbers(rows));
    }
}

TEST_F(SpreadStoreTest, ActivityLogOfALegPairStopsAtTheNextPair) {
    LdbSpreadOrderList rows;
    // A leftover element, to show that the list is emptied even when no row matches.
    rows.push_back(std::make_unique<ldb_spd_order_info>());
    EXPECT_EQ(LDB_ABSENT, m_db.GetSpdActivityLog(PairKey(), rows));
    EXPECT_TRUE(rows.empty());
    // Three states of one order, two of them superseded. The activity log lists them all, unlike
    // the outstanding listing.
    Add(Spread(1, 1, 0));
    Add(Spread(1, 2, 0));
    Add(Spread(1, 5, 1));
    Add(Spread(2, 6, 1));  // rejected: left out
    Add(Spread(3, 1, 1, 300));
    EXPECT_EQ(LDB_OK, m_db.GetSpdActivityLog(PairKey(), rows));
    ASSERT_EQ(3u, rows.size());
    for (const auto& r : rows) EXPECT_EQ(1.0, r->dOrderNumber);
    // The list held three rows before this call and holds one after it: the result replaces the
    // old content.
    EXPECT_EQ(LDB_OK, m_db.GetSpdActivityLog(PairKey(300), rows));
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(3.0, rows[0]->dOrderNumber);

    std::vector<ldb_spd_order_info> open;
    EXPECT_EQ(LDB_OK, m_db.GetSpdDisplayRecordsForOutOrdVList(open));
    // Just order 3 is still open: the latest row of order 1 is cancelled (5) and that of order 2
    // rejected (6).
    EXPECT_EQ((std::vector<double>{3}), Numbers(open));
    LdbSpreadOrderList all;
    EXPECT_EQ(LDB_OK, m_db.GetSpreadInfo(all));
    // This listing filters nothing, so superseded and rejected rows count too.
    EXPECT_EQ(5u, all.size());
}

TEST_F(SpreadStoreTest, ReadsAndRewritesByOrderNumber) {
    Add(Spread(1, 1, 1));
    ldb_spd_order_key key{};
    key.dOrderNumber = 1;
    key.iLatestStatus = 1;
    ldb_spd_order_info row{};
    ASSERT_EQ(LDB_OK, m_db.ReadSpdOrderTradeIndexA(&key, &row, kMarket));
    row.lSpreadPrice = -250;
    EXPECT_EQ(LDB_OK, m_db.RewriteSpdOrderTradeIndexA(&key, &row, kMarket));
    ldb_spd_order_info back{};
    // Read back through the other index, which shows that the rewrite reached the stored record
    // and not one access path alone.
    ASSERT_EQ(LDB_OK, m_db.ReadSpdOrderTradeIndexB(&key, &back, kMarket, 1));
    EXPECT_EQ(-250, back.lSpreadPrice);
    ldb_spd_order_key missing = key;
    missing.dOrderNumber = 9;
    // Rewriting a missing order answers LDB_STOREFAIL, while reading it answers LDB_ABSENT.
    EXPECT_EQ(LDB_STOREFAIL, m_db.RewriteSpdOrderTradeIndexA(&missing, &row, kMarket));
    EXPECT_EQ(LDB_ABSENT, m_db.ReadSpdOrderTradeIndexA(&missing, &back, kMarket));

    Add(Spread(2, 2, 1));
    LdbSpreadOrderList open;
    // A zero key starts before the first order, so both are returned. The search runs from the key
    // onwards: starting at order 9, past the last one, it finds nothing.
    ldb_spd_order_key start{};
    EXPECT_EQ(LDB_OK, m_db.ReadSpdOrderTradeIndexForRTO(&start, open, kMarket));
    ASSERT_EQ(2u, open.size());
    EXPECT_EQ(2, open[1]->iOrderTradeStatus);
    open.clear();
    EXPECT_EQ(LDB_ABSENT, m_db.ReadSpdOrderTradeIndexForRTO(&missing, open, kMarket));
}

// Decides legs by the trade's symbol and expiry, and keeps what it was handed.
class FakeLegStatus : public IMultiLegOrderStatus {
public:
    // Compares the expiry alone, so a trade with expiry 100 belongs to leg 1 of the test's order
    // and one with 200 to leg 2. The mode of each call is kept for the check at the end of the
    // test.
    int TradeMatchesLeg1(const ldb_order_info& t, const ldb_spd_order_info& o, int mode) override {
        modes.push_back(mode);
        return t.lExpiryDate == GetSpreadLeg(o, 0).lExpiryDate;
    }
    int TradeMatchesLeg2(const ldb_order_info& t, const ldb_spd_order_info& o, int) override {
        return t.lExpiryDate == GetSpreadLeg(o, 1).lExpiryDate;
    }
    // Adds a round 1000, far above the test's quantities, so each call can be recognised in the
    // totals.
    void AccumulateEarlierLegQty(const ldb_order_info&, int32_t* total) override { *total += 1000; }
    void FillLeg1Quantities(std::vector<LEG_TRD>&, const ldb_spd_order_info&, int32_t traded, int32_t earlier) override {
        // -1 stands for the leg 1 figure that this call does not receive; leg 2's call is the one
        // that does.
        leg[0] = {traded, earlier, -1};
    }
    void FillLeg2Quantities(std::vector<LEG_TRD>&, const ldb_spd_order_info&, int32_t traded, int32_t earlier,
                            int32_t leg1Earlier) override {
        leg[1] = {traded, earlier, leg1Earlier};
    }
    void FillLeg3Quantities(std::vector<LEG_TRD>&, const ldb_spd_order_info&, int32_t traded, int32_t earlier) override {
        leg[2] = {traded, earlier, -1};
    }
    struct Totals {
        int32_t traded, earlier, leg1Earlier;
        bool operator==(const Totals&) const = default;
    };
    // Starts at -9 so that a fill call with zeros differs from no call at all.
    Totals leg[3] = {{-9, -9, -9}, {-9, -9, -9}, {-9, -9, -9}};
    std::vector<int> modes;
};

TEST_F(SpreadStoreTest, TradesOfAMultiLegOrderByLeg) {
    const ldb_spd_order_info order = Spread(50, 1, 1);
    ldb_order_key_a key{};
    key.dOrderNumber = 50;
    key.iLatestStatus = 2;
    std::vector<LEG_TRD> legs;
    FakeLegStatus none;
    EXPECT_EQ(LDB_ABSENT, m_db.GetSpdTradeData(legs, &order, key, &none, kMarket));
    EXPECT_TRUE(legs.empty());
    // Without trades all three fill functions are still called, with zero totals; a skipped call
    // would leave -9 + -9 = -18.
    for (const auto& t : none.leg) EXPECT_EQ(0, t.traded + t.earlier);

    auto trade = [](int32_t fill, int32_t expiry, int32_t qty, int16_t state, const char* marker) {
        ldb_order_info r{};
        r.dOrderNumber = 50;
        r.iLatestStatus = 2;
        r.iOrderTradeStatus = state;
        r.lFillNumber = fill;
        r.lActivityTime = fill;
        r.lExpiryDate = expiry;
        r.lFillQty = qty;
        r.lFillPrice = 100 * fill;
        // Copies the two marker characters without a terminator; the zeroed record supplies it if
        // the field is longer.
        std::memcpy(r.cActivity, marker, std::strlen(marker));
        return r;
    };
    // By expiry, trades 1 and 4 go to leg 1 and trades 2 and 3 to leg 2. Trade 5 with expiry 999
    // matches neither and ends up in leg 3.
    for (const ldb_order_info& r : {trade(1, 100, 10, 11, "  "), trade(2, 200, 20, 11, "  "),
                                    trade(3, 200, 5, 12, "  "), trade(4, 100, 3, 13, "TC"),
                                    trade(5, 999, 7, 11, "  ")})
        ASSERT_EQ(LDB_OK, m_db.AddOrderTradeRecord(&r, kMarket));
    // Would fit leg 1 by its expiry, but belongs to order 51. If it were counted, leg 1 would show
    // 60 instead of 10.
    ldb_order_info otherOrder = trade(6, 100, 50, 11, "  ");
    otherOrder.dOrderNumber = 51;
    ASSERT_EQ(LDB_OK, m_db.AddOrderTradeRecord(&otherOrder, kMarket));

    FakeLegStatus status;
    EXPECT_EQ(LDB_OK, m_db.GetSpdTradeData(legs, &order, key, &status, kMarket));
    ASSERT_EQ(5u, legs.size());
    EXPECT_STREQ("LEG1", legs[0].cLegName);
    EXPECT_STREQ("LEG2", legs[1].cLegName);
    EXPECT_STREQ("LEG3", legs[4].cLegName);
    EXPECT_STREQ("TC", legs[3].cActivity);
    // The price is 100 times the fill number, so 300 identifies the third trade and confirms that
    // the list follows fill order across the legs.
    EXPECT_EQ(300, legs[2].lFillPrice);
    // The "TC" trade is listed but adds nothing; a modified trade's earlier quantity comes from the status.
    EXPECT_EQ((FakeLegStatus::Totals{10, 10 + 1000, -1}), status.leg[0]);
    // Leg 2 traded 20 + 5 = 25. Its earlier quantity is the 20 of trade 2 plus 1000 from one
    // AccumulateEarlierLegQty call. The third figure, 1010, is leg 1's earlier total handed on, so
    // leg 1 has to be totalled before leg 2 is filled.
    EXPECT_EQ((FakeLegStatus::Totals{25, 20 + 1000, 1010}), status.leg[1]);
    // Leg 3 keeps no earlier quantity unless leg 1 is a futures contract: "FUTIDX" is.
    EXPECT_EQ((FakeLegStatus::Totals{7, 7, -1}), status.leg[2]);
    for (int m : status.modes) EXPECT_EQ(1, m);
}

}  // namespace
