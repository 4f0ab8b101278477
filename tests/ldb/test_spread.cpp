// Spread, auction and buy-back rows.
#include <cstring>
#include <functional>
#include <vector>

#include "tests/ldb/master_fixture.h"

namespace {

class SpreadRowsTest : public MasterDbTest {};

// The kind goes into iLatestStatus: 1 marks the latest row of an order, 0 a history row. Fields at
// the start, middle and end get nonzero values, so the byte comparison after a round trip notices
// lost or shifted data.
ldb_spd_order_info SpreadRow(double number, int16_t kind) {
    ldb_spd_order_info r{};
    r.iOrderTradeStatus = 1;
    r.iLatestStatus = kind;
    r.dOrderNumber = number;
    r.iOrderType = 2;
    // Seven bytes are the six letters and the terminator, placed at the start of the leg area.
    std::memcpy(r.Legs, "FUTIDX", 7);
    r.lSpreadPrice = -250;
    std::memcpy(r.cAccountNumber, "ACC9", 5);
    r.lHostStamp[0] = 0x11223344;
    r.lHostStamp[1] = 0x55;
    return r;
}

TEST_F(SpreadRowsTest, SpreadRowRoundTripAndKindLookup) {
    const ldb_spd_order_info earlier = SpreadRow(77, 0);
    ASSERT_EQ(m_db.AddSpdOrderTradeRecord(&earlier, kMarket), LDB_OK);
    ldb_spd_order_key key{};
    key.dOrderNumber = 77;
    key.iLatestStatus = 1;
    // Nonzero filler shows that these bytes play no part in the search: the same key finds the row
    // once the latest one is stored.
    std::memset(key.cFiller, 0x66, sizeof key.cFiller);
    ldb_spd_order_info out{};
    EXPECT_EQ(m_db.GetOrderInfo_SPD(key, &out, kMarket), LDB_ABSENT);  // only a history row
    const ldb_spd_order_info latest = SpreadRow(77, 1);
    ASSERT_EQ(m_db.AddSpdOrdTrdLDB(&latest, kMarket, 1), LDB_OK);
    ASSERT_EQ(m_db.GetOrderInfo_SPD(key, &out, kMarket), LDB_OK);
    EXPECT_EQ(std::memcmp(&out, &latest, sizeof out), 0);
    std::vector<double> numbers;
    EXPECT_EQ(m_db.GetAllOrderNumbers(numbers, -1, kMarket), LDB_OK);
    // Two rows are stored for order 77, one history and one latest, yet the number is listed once.
    EXPECT_EQ(numbers, (std::vector<double>{77}));
}

TEST_F(SpreadRowsTest, AuctionRowsRoundTrip) {
    std::vector<ldb_auction_order_info> rows(3);
    for (int i = 0; i < 3; ++i) {
        ldb_auction_order_info& r = rows[i];
        // Numbers run down, 30, 29, 28, while the rows are added in loop order. Storage order and
        // number order are thus opposite, and the checks below can tell which of them a listing
        // follows.
        r.dOrderNumber = 30 - i;
        r.iLatestStatus = 1;
        r.iOrderTradeStatus = 1;
        Set(r.cSeries, "GS");
        r.lExpiryDate = -1;
        r.iAuxKeyField = static_cast<int16_t>(4 + i);
        r.lFillNumber = i;
    }
    // Each row goes in through a different add function, so the listings also prove that all three
    // write the same record layout.
    ASSERT_EQ(m_db.AddAuctionOrderTradeRecord(&rows[0], kMarket), LDB_OK);
    ASSERT_EQ(m_db.AddAuctionOrderInfoLDB(kMarket, 0, 0, &rows[1]), 0);
    ASSERT_EQ(m_db.AddAuctionOrdConOutLDB(&rows[2], kMarket, 1), 0);

    LdbAuctionOrderList stored;
    EXPECT_EQ(m_db.GetAuctionOrderTradeInfo(stored, kMarket), LDB_OK);
    ASSERT_EQ(stored.size(), 3u);
    // This listing returns the rows as they were added, beginning with order 30.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(stored[i].get(), &rows[i], sizeof rows[i]), 0);

    // By kind and order number.
    std::vector<ldb_auction_order_info> all;
    EXPECT_EQ(m_db.GetAllAuctionData(all), 0);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].dOrderNumber, 28);
    // Last in number order is order 30, which is rows[0] and so carries 4 + 0 = 4.
    EXPECT_EQ(all[2].iAuxKeyField, 4);
    std::vector<double> numbers;
    EXPECT_EQ(m_db.GetAllAuctionOrderNumbers(numbers, 1, kMarket), LDB_OK);
    EXPECT_EQ(numbers, (std::vector<double>{28, 29, 30}));

    // The latest row of one order, as the host handlers fetch it: (number, 1, 0, 0).
    ldb_order_key_a key{};
    key.dOrderNumber = 30;
    key.iLatestStatus = 1;
    ldb_auction_order_info latest{};
    ASSERT_EQ(m_db.ReadAuctionOrderTradeIndexA(key, &latest, kMarket), LDB_OK);
    EXPECT_EQ(latest.iAuxKeyField, 4);
    key.dOrderNumber = 29;  // stored with fill number 1: not the row (29, 1, 0, 0)
    EXPECT_EQ(m_db.ReadAuctionOrderTradeIndexA(key, &latest, kMarket), LDB_ABSENT);
}

TEST_F(SpreadRowsTest, NewStatesOfAuctionAndSpreadOrdersDemoteTheLatestRowOrStoreNothing) {
    ldb_auction_order_info auction{};
    auction.dOrderNumber = 40;
    auction.iLatestStatus = 1;
    auction.iOrderTradeStatus = 1;
    ASSERT_EQ(m_db.AddAuctionOrderTradeRecord(&auction, kMarket), LDB_OK);
    const ldb_spd_order_info spread = SpreadRow(41, 1);
    ASSERT_EQ(m_db.AddSpdOrderTradeRecord(&spread, kMarket), LDB_OK);
    // Copies of the stored rows with the same order number and only the state changed from 1 to 5,
    // so the new state competes with the old row for the place of latest.
    ldb_auction_order_info auctionCancel = auction;
    auctionCancel.iOrderTradeStatus = 5;
    ldb_spd_order_info spreadCancel = spread;
    spreadCancel.iOrderTradeStatus = 5;

    // The members are functions and not results because each is called more than once: before the
    // failure, after it and after the successful retry.
    struct Case {
        const char* name;
        int rectype;
        std::function<int()> record;
        std::function<int16_t()> latestStatus;  // the status of the latest row, -1 when none
        std::function<size_t()> rows;
    };
    auto auctionLatest = [&]() -> int16_t {
        ldb_order_key_a key{40, 1, 0, 0};
        ldb_auction_order_info row{};
        return m_db.ReadAuctionOrderTradeIndexA(key, &row, kMarket) == LDB_OK ? row.iOrderTradeStatus : -1;
    };
    auto spreadLatest = [&]() -> int16_t {
        ldb_spd_order_key key{41, 1, {}, 0};
        ldb_spd_order_info row{};
        return m_db.GetOrderInfo_SPD(key, &row, kMarket) == LDB_OK ? row.iOrderTradeStatus : -1;
    };
    // Counts by reading the whole table, so history rows are included; the spread counterpart sees
    // just the latest ones.
    auto auctionRows = [&] {
        LdbAuctionOrderList all;
        m_db.GetAuctionOrderTradeInfo(all, kMarket);
        return all.size();
    };
    auto spreadRows = [&] {
        std::vector<double> numbers;
        m_db.GetAllOrderNumbers(numbers, -1, kMarket);  // spread rows of kind 1
        return numbers.size();
    };
    const Case cases[] = {
        {"auction", ldbrec::kAuctionOrder, [&] { return m_db.RecordNewAuctionOrderState(&auctionCancel, kMarket); },
         auctionLatest, auctionRows},
        {"spread", ldbrec::kSpreadOrder, [&] { return m_db.RecordNewSpreadOrderState(&spreadCancel, kMarket); },
         spreadLatest, spreadRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = c.rows();
        // With adds failing, the call must report the failure and leave the old row as the latest,
        // still in state 1. A demotion left standing would make latestStatus answer -1.
        FailAddsOf(c.rectype);
        EXPECT_EQ(c.record(), LDB_STOREFAIL);
        // Switched off before the retry, which makes the same call and must now succeed.
        FailAddsOf(c.rectype, false);
        EXPECT_EQ(c.latestStatus(), 1);
        EXPECT_EQ(c.rows(), before);
        ASSERT_EQ(c.record(), LDB_OK);
        EXPECT_EQ(c.latestStatus(), 5);
    }
    // The demoted row and the cancel row.
    EXPECT_EQ(auctionRows(), 2u);
    // Latest status 0 addresses the demoted spread row. It keeps its state 1, so demotion changes
    // its place in the index and not what it records.
    ldb_spd_order_key earlier{41, 0, {}, 0};
    ldb_spd_order_info row{};
    ASSERT_EQ(m_db.GetOrderInfo_SPD(earlier, &row, kMarket), LDB_OK);
    EXPECT_EQ(row.iOrderTradeStatus, 1);
}

TEST_F(SpreadRowsTest, EmptyTablesAnswerAbsent) {
    // Starts with two elements to show that the list is emptied even when there is nothing to
    // read.
    std::vector<ldb_buyback_info> buyBack(2);
    EXPECT_EQ(m_db.GetAllBuyBackRecs(buyBack), LDB_ABSENT);
    EXPECT_TRUE(buyBack.empty());
    LdbAuctionOrderList auction;
    EXPECT_EQ(m_db.GetAuctionOrderTradeInfo(auction, kMarket), LDB_ABSENT);
    std::vector<ldb_auction_order_info> all;
    // This reader is checked against a plain 1 for an empty table and, in the round trip above,
    // against 0 when it finds rows.
    EXPECT_EQ(m_db.GetAllAuctionData(all), 1);
}

TEST_F(SpreadRowsTest, BuyBackRecordsInNumberOrder) {
    // Added out of order, so a listing in storage order would begin with 3 and fail.
    for (int16_t no : {3, 1, 2}) {
        ldb_buyback_info b{};
        b.iBuyBackNo = no;
        Set(b.cSymbol, "INQA");
        b.lHighPriceToday = 12345;
        Add(LDB_COMMON, ldbrec::kBuyBack, &b);
    }
    std::vector<ldb_buyback_info> out;
    EXPECT_EQ(m_db.GetAllBuyBackRecs(out), LDB_OK);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].iBuyBackNo, 1);
    EXPECT_EQ(out[2].iBuyBackNo, 3);
    EXPECT_EQ(out[1].lHighPriceToday, 12345);
}

}  // namespace
