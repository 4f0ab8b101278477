// Exercise, give-up and buy-back records, and the rows the offline print selects by print type
// and number range.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "tests/ldb/user_fixture.h"

namespace {

// Stores order, auction, spread, exercise, give-up and buy-back rows and checks what the database
// calls select, sort and rewrite. The static builders make zeroed rows holding just the fields
// that a test depends on, and AddRec puts them into user 1's database. The print tests then pass a
// selection of four flags and an inclusive number range, and compare the numbers that come back.
// Tests that close a database to provoke a refusal reopen it before they end.
class ExerciseRecordsTest : public UserDbTest {
protected:
    static constexpr PRINT_SELECTION kAll{{1, 1, 1, 1}};

    template <typename Row>
    static Row OrderRow(double number, int16_t state, int16_t latest, int32_t fill = 0) {
        Row r{};
        r.dOrderNumber = number;
        r.iOrderTradeStatus = state;
        r.iLatestStatus = latest;
        // The spread row is kept out at compile time, so the template does not need a lFillNumber
        // member in it; an ordinary if would still have to compile for that type.
        if constexpr (!std::is_same_v<Row, ldb_spd_order_info>) r.lFillNumber = fill;
        return r;
    }
    static ldb_expl_info ExPl(double number, char kind, int16_t state) {
        ldb_expl_info e{};
        e.dExPLNumber = number;
        // Kind and state are written by their place in the record, byte 10 and bytes 28 to 29. The
        // copy of two bytes needs no alignment.
        auto* b = reinterpret_cast<uint8_t*>(&e);
        b[10] = static_cast<uint8_t>(kind);
        std::memcpy(b + 28, &state, 2);
        return e;
    }
    static ldb_gvup_info GiveUp(double order, int32_t fill, int32_t time) {
        ldb_gvup_info g{};
        g.dOrderNumber = order;
        g.lFillNumber = fill;
        g.cFlag = 'N';
        g.lActivityTime = time;
        g.cState = 'P';
        return g;
    }
    static std::vector<double> Numbers(const LdbOrderList& rows) {
        std::vector<double> out;
        for (const auto& r : rows) out.push_back(r->dOrderNumber);
        return out;
    }
};

TEST_F(ExerciseRecordsTest, TheOfflinePrintOfOrdersTakesTheSelectedStatesInRangeWhateverTheRowKind) {
    // number, state, row kind (1 current order, 0 superseded, 2 trade)
    const struct {
        double number;
        int16_t state;
        int16_t latest;
    } rows[] = {{10, 1, 0}, {11, 5, 0}, {12, 5, 1}, {13, 3, 1}, {14, 4, 0}, {15, 5, 2}, {16, 6, 1}, {30, 5, 1}};
    for (const auto& r : rows) AddRec(1, ldbrec::kOrder, OrderRow<ldb_order_info>(r.number, r.state, r.latest));

    // Worked through for all flags and 10 to 20: rows 13 and 14 fall out by state, 15 by its row
    // kind and 30 by the range, which leaves 10, 11, 12 and 16. With the third flag off, the rows
    // in state 5 go too, so 0 to 100 gives 10 and 16.
    const struct {
        PRINT_SELECTION selection;
        double from;
        double to;
        std::vector<double> expected;
    } cases[] = {
        {{{0, 0, 1, 0}}, 10, 20, {11, 12}},          // cancellations only, superseded included
        {kAll, 10, 20, {10, 11, 12, 16}},            // states 3 and 4 never; a trade row never
        {kAll, 12, 12, {12}},                        // both ends included
        {{{1, 1, 0, 1}}, 0, 100, {10, 16}},
        {kAll, 20, 10, {}},                          // from above to selects nothing
    };
    for (const auto& c : cases) {
        // A new list for each case keeps one case's rows out of the next comparison.
        LdbOrderList out;
        const int rc = m_db.ReadOfflnPrintOrder(out, c.selection, 1, 1, c.from, c.to);
        EXPECT_EQ(c.expected.empty() ? LDB_ABSENT : LDB_OK, rc) << c.from << "-" << c.to;
        EXPECT_EQ(c.expected, Numbers(out)) << c.from << "-" << c.to;
    }
}

TEST_F(ExerciseRecordsTest, TheOfflinePrintOfTradesSelectsByFillNumberAndTradeStates) {
    AddRec(1, ldbrec::kOrder, OrderRow<ldb_order_info>(1, 11, 2, 100));
    AddRec(1, ldbrec::kOrder, OrderRow<ldb_order_info>(2, 13, 0, 101));
    AddRec(1, ldbrec::kOrder, OrderRow<ldb_order_info>(3, 12, 1, 102));  // the current order row
    AddRec(1, ldbrec::kOrder, OrderRow<ldb_order_info>(4, 1, 2, 103));   // not a trade state
    AddRec(1, ldbrec::kOrder, OrderRow<ldb_order_info>(5, 14, 2, 200));
    LdbOrderList out;
    // Type 2 applies the range to the fill number, not the order number. Orders 1 and 2 have fills
    // 100 and 101; order 5 is a trade as well, but its fill 200 lies beyond 150.
    EXPECT_EQ(LDB_OK, m_db.ReadOfflnPrintOrder(out, kAll, 2, 1, 100, 150));
    EXPECT_EQ((std::vector<double>{1, 2}), Numbers(out));
    out.clear();
    // The range now takes in every fill stored here, so the flags decide alone: the third one
    // stands for state 13, which order 2 has.
    EXPECT_EQ(LDB_OK, m_db.ReadOfflnPrintOrder(out, PRINT_SELECTION{{0, 0, 1, 0}}, 2, 1, 0, 1000));
    EXPECT_EQ((std::vector<double>{2}), Numbers(out));

    // Auction rows come in order-row blocks by the same rules.
    AddRec(1, ldbrec::kAuctionOrder, OrderRow<ldb_auction_order_info>(7, 11, 2, 120));
    AddRec(1, ldbrec::kAuctionOrder, OrderRow<ldb_auction_order_info>(8, 11, 2, 300));
    out.clear();
    // The auction rows are delivered in the same list type as orders. Fill 120 is in range and 300
    // is not.
    EXPECT_EQ(LDB_OK, m_db.ReadOfflnPrintAuctionOrder(out, kAll, 2, 1, 100, 150));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(7, out[0]->dOrderNumber);
    EXPECT_EQ(120, out[0]->lFillNumber);
    EXPECT_EQ(0, out[0]->lHostStamp[1]);
}

TEST_F(ExerciseRecordsTest, SpreadAndExerciseSelectionsWalkTheirNumbersAndStopBeyondTheRange) {
    // The rows are added out of order, so the ascending result shows that the selection goes by
    // number and not by order of insertion. Row 20 is in range but its state 3 is not selected; 5
    // and 30 lie outside.
    for (const auto& r : {OrderRow<ldb_spd_order_info>(30, 1, 1), OrderRow<ldb_spd_order_info>(10, 5, 0),
                          OrderRow<ldb_spd_order_info>(20, 3, 1), OrderRow<ldb_spd_order_info>(25, 6, 1),
                          OrderRow<ldb_spd_order_info>(5, 1, 1)})
        AddRec(1, ldbrec::kSpreadOrder, r);
    LdbSpreadOrderList spreads;
    EXPECT_EQ(LDB_OK, m_db.ReadOfflnPrintSpdOrder(spreads, kAll, 1, 10, 25));
    ASSERT_EQ(2u, spreads.size());
    EXPECT_EQ(10, spreads[0]->dOrderNumber);
    EXPECT_EQ(25, spreads[1]->dOrderNumber);
    spreads.clear();
    // The second flag alone matches none of the states 1, 3, 5 and 6 stored here, although the
    // range holds all rows.
    EXPECT_EQ(LDB_ABSENT, m_db.ReadOfflnPrintSpdOrder(spreads, PRINT_SELECTION{{0, 1, 0, 0}}, 1, 0, 100));

    for (const auto& e : {ExPl(40, 'E', 1), ExPl(41, 'P', 1), ExPl(42, 'E', 2), ExPl(43, 'E', 3), ExPl(44, 'E', 7),
                          ExPl(50, 'E', 1)})
        AddRec(1, ldbrec::kExPL, e);
    std::vector<std::unique_ptr<ldb_expl_info>> requests;
    // The first flag takes 40 in state 1 and the third takes 43 in state 3. Request 42 in state 2
    // needs the second flag, which is off, and 50 is past the range.
    EXPECT_EQ(LDB_OK, m_db.ReadOfflnPrintExPl(requests, PRINT_SELECTION{{1, 0, 1, 0}}, 1, 40, 45));
    std::vector<double> numbers;
    for (const auto& e : requests) numbers.push_back(e->dExPLNumber);
    EXPECT_EQ((std::vector<double>{40, 43, 44}), numbers);  // 41 is no exercise; 44's state is taken always
    requests.clear();
    // The range lies in the gap between 44 and 50, so the walk meets a number beyond it without a
    // hit.
    EXPECT_EQ(LDB_ABSENT, m_db.ReadOfflnPrintExPl(requests, kAll, 1, 45, 49));

    // A refused lock is told apart from an empty selection.
    Close(1);
    EXPECT_EQ(LDB_LOCKFAIL, m_db.ReadOfflnPrintExPl(requests, kAll, 1, 0, 100));
    Reopen(1);
}

TEST_F(ExerciseRecordsTest, GiveUpRowsAreReadRewrittenByKeyAndListedInTheWindowsOrder) {
    // The list starts with one element so that the empty check proves the call clears it even when
    // there are no rows.
    std::vector<ldb_gvup_info> listed(1);
    EXPECT_EQ(LDB_ABSENT, m_db.ReadMultipleGvUpInfo(listed, 1));
    EXPECT_TRUE(listed.empty());

    for (const auto& g : {GiveUp(1e12, 7, 300), GiveUp(2e12, 8, 100), GiveUp(3e12, 9, 200)})
        ASSERT_EQ(0, m_db.AddGiveUpInfoLDB(1, &g));
    // The answer is LDB_ABSENT here too, although three rows arrive. A caller has to look at the
    // list, not at the return value, to know whether there are rows.
    EXPECT_EQ(LDB_ABSENT, m_db.ReadMultipleGvUpInfo(listed, 1));
    ASSERT_EQ(3u, listed.size());
    EXPECT_EQ(8, listed[0].lFillNumber);  // by activity time
    EXPECT_EQ(9, listed[1].lFillNumber);
    EXPECT_EQ(7, listed[2].lFillNumber);

    // Order number, fill number and flag name the row; the fourth member is left zeroed.
    const ldb_gvup_key key{3e12, 9, 'N', {}};
    ldb_gvup_info row{};
    ASSERT_EQ(LDB_OK, m_db.ReadGiveUpInfo(1, key, &row));
    EXPECT_EQ(200, row.lActivityTime);
    // Only fields outside the key change, so the same key must find the row again after the
    // rewrite.
    row.cState = 'A';
    row.lFillPrice = 4321;
    ASSERT_EQ(0, m_db.RewriteGiveUpInfoLDB(1, key, &row));
    ldb_gvup_info again{};
    ASSERT_EQ(LDB_OK, m_db.ReadGiveUpInfo(1, key, &again));
    EXPECT_EQ('A', again.cState);
    EXPECT_EQ(4321, again.lFillPrice);

    // A key of no row: nothing is read and nothing is written.
    const ldb_gvup_key missing{3e12, 9, 'Y', {}};
    EXPECT_EQ(LDB_ABSENT, m_db.ReadGiveUpInfo(1, missing, &again));
    EXPECT_NE(0, m_db.RewriteGiveUpInfoLDB(1, missing, &row));
    EXPECT_EQ(3u, (All<ldb_gvup_info>(1, ldbrec::kGiveUp).size()));
}

TEST_F(ExerciseRecordsTest, TheExerciseRowJustReadIsTheOneRewritten) {
    AddRec(1, ldbrec::kExPL, ExPl(40, 'E', 1));
    AddRec(1, ldbrec::kExPL, ExPl(41, 'E', 1));
    ldb_expl_info row{};
    // RewriteExPlRec gets no separate key, so the read of 41 comes first. Row 40 is there to show
    // a write that lands on the wrong record.
    ASSERT_EQ(0, m_db.GetExPLOnExplNo(41, &row, 1));
    row.cAccount[7] = 0x5A;
    ASSERT_EQ(LDB_OK, m_db.RewriteExPlRec(row, 1));
    const auto stored = All<ldb_expl_info>(1, ldbrec::kExPL);
    ASSERT_EQ(2u, stored.size());
    EXPECT_EQ(0, stored[0].cAccount[7]);
    EXPECT_EQ(0x5A, stored[1].cAccount[7]);
}

TEST_F(ExerciseRecordsTest, ABuyBackEntryIsKeptOncePerTokenWithItsLatestValues) {
    ldb_buyback_info entry{};
    entry.iBuyBackNo = 17;
    Set(entry.cSymbol, "ABC");
    entry.lHighPriceToday = 100;
    ASSERT_EQ(LDB_OK, m_db.UpdateBuyBackLDB(entry));
    entry.lHighPriceToday = 150;
    entry.dVolumeToday = 2.5;
    // The second call for number 17 replaces the first values, while 18 makes a new entry. Three
    // calls therefore leave two rows.
    ASSERT_EQ(LDB_OK, m_db.UpdateBuyBackLDB(entry));
    entry.iBuyBackNo = 18;
    ASSERT_EQ(LDB_OK, m_db.UpdateBuyBackLDB(entry));
    std::vector<ldb_buyback_info> all;
    ASSERT_EQ(LDB_OK, m_db.GetAllBuyBackRecs(all));
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(17, all[0].iBuyBackNo);
    EXPECT_EQ(150, all[0].lHighPriceToday);
    EXPECT_EQ(2.5, all[0].dVolumeToday);
    Close(LDB_COMMON);
    // With the common database closed the update answers LDB_ABSENT, unlike the exercise print
    // above, which reports LDB_LOCKFAIL.
    EXPECT_EQ(LDB_ABSENT, m_db.UpdateBuyBackLDB(entry));
    Reopen(LDB_COMMON);
}

}  // namespace
