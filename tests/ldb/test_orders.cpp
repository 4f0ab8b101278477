// Order and trade rows of a market's individual database.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/applog.h"
#include "master_fixture.h"

namespace {

class OrderRowsTest : public MasterDbTest {
protected:
    // The one contract of these rows, in a row or in a key value.
    template <class Rec>
    static void SetContract(Rec& k) {
        Set(k.cInstrumentName, "FUTIDX");
        Set(k.cSymbol, "NIVRA");
        Set(k.cSeries, "XX");
        k.lExpiryDate = 1000000;
        k.lStrikePrice = -1;
        Set(k.cOptionType, "XX");
    }

    static ldb_order_info Row(double orderNumber, int16_t status, int16_t latest, int16_t side, int32_t price,
                              int32_t lastModified = 0) {
        ldb_order_info r{};
        r.iOrderTradeStatus = status;
        r.iLatestStatus = latest;
        r.dOrderNumber = orderNumber;
        SetContract(r);
        r.iBuySell = side;
        r.iBookType = 1;
        r.iMarketType = 1;
        r.lPrice = side == 1 ? -price : price;  // buy rows keep their price negated
        r.lLastModified = lastModified;
        r.cCoverUncover = 'U';
        return r;
    }

    static ldb_order_key_a Latest(double orderNumber) {
        ldb_order_key_a k{};
        k.dOrderNumber = orderNumber;
        k.iLatestStatus = 1;
        return k;
    }

    // What a host handler does for a new state: read the latest row, then demote it and add the
    // new one in one go.
    void RecordNewState(ldb_order_info next) {
        ldb_order_info latest{};
        ASSERT_EQ(m_db.ReadOrderTradeIndexA(Latest(next.dOrderNumber), &latest, kMarket), LDB_OK);
        next.lEntryDateTime = latest.lEntryDateTime;
        next.iLatestStatus = 1;
        ASSERT_EQ(m_db.RecordNewOrderState(&next, kMarket), LDB_OK);
    }

    std::vector<ldb_order_info> RowsOf(double orderNumber) {
        LdbOrderList all;
        m_db.GetOrderTradeInfo(all, kMarket);
        std::vector<ldb_order_info> rows;
        for (const auto& r : all)
            if (r->dOrderNumber == orderNumber) rows.push_back(*r);
        return rows;
    }
};

TEST_F(OrderRowsTest, ConfirmModifyCancelLeavesOnlyTheCancellationLatest) {
    const double n = 1100000000012345.0;
    ldb_order_info confirm = Row(n, 1, 1, 1, 12345);
    confirm.lEntryDateTime = 500;
    Set(confirm.cActivity, "  ");
    ASSERT_EQ(m_db.AddOrderTradeRecord(&confirm, kMarket), LDB_OK);

    ldb_order_info modify = Row(n, 2, 1, 1, 12400);
    Set(modify.cActivity, "OM");
    RecordNewState(modify);
    ldb_order_info cancel = Row(n, 5, 1, 1, 12400);
    Set(cancel.cActivity, "OC");
    RecordNewState(cancel);

    const auto rows = RowsOf(n);
    ASSERT_EQ(rows.size(), 3u);
    int latest = 0;
    for (const auto& r : rows) latest += r.iLatestStatus == 1;
    EXPECT_EQ(latest, 1);

    ldb_order_info got{};
    ASSERT_EQ(m_db.GetOrderInfo(Latest(n), &got, kMarket), LDB_OK);
    EXPECT_EQ(got.iOrderTradeStatus, 5);
    EXPECT_STREQ(got.cActivity, "OC");
    EXPECT_EQ(got.lEntryDateTime, 500);
    EXPECT_EQ(got.lPrice, -12400);

    // A cancellation-rejected event sits beside the latest row and leaves it alone.
    ldb_order_info rejected = Row(n, 6, 0, 1, 12400);
    ASSERT_EQ(m_db.AddOrderTradeRecord(&rejected, kMarket), LDB_OK);
    ASSERT_EQ(m_db.GetOrderInfo(Latest(n), &got, kMarket), LDB_OK);
    EXPECT_EQ(got.iOrderTradeStatus, 5);
    EXPECT_EQ(RowsOf(n).size(), 4u);

    // Walking the order: earlier states come before the latest one.
    ldb_order_key_a first{};
    first.dOrderNumber = n;
    ASSERT_EQ(m_db.GetGEOrder(first, &got, kMarket), LDB_OK);
    EXPECT_EQ(got.iLatestStatus, 0);
    ASSERT_EQ(m_db.GetGTOrder(Latest(n), &got, kMarket), -2);  // nothing after the latest state
}

TEST_F(OrderRowsTest, AFailedAddOfANewStateLeavesTheOldLatestRow) {
    const double n = 1100000000012346.0;
    ldb_order_info confirm = Row(n, 1, 1, 2, 1500);
    ASSERT_EQ(m_db.AddOrderTradeRecord(&confirm, kMarket), LDB_OK);
    ldb_order_info modify = Row(n, 2, 1, 2, 1550);
    FailAddsOf(ldbrec::kOrder);
    EXPECT_EQ(m_db.RecordNewOrderState(&modify, kMarket), LDB_STOREFAIL);
    FailAddsOf(ldbrec::kOrder, false);
    ldb_order_info got{};
    ASSERT_EQ(m_db.GetOrderInfo(Latest(n), &got, kMarket), LDB_OK);
    EXPECT_EQ(got.iOrderTradeStatus, 1);
    EXPECT_EQ(RowsOf(n).size(), 1u);
    // No latest row to demote: nothing is added.
    ldb_order_info stray = Row(n + 1, 2, 1, 2, 1550);
    EXPECT_EQ(m_db.RecordNewOrderState(&stray, kMarket), LDB_ABSENT);
    EXPECT_TRUE(RowsOf(n + 1).empty());
    // And the write lock is free again for the next state.
    ASSERT_EQ(m_db.RecordNewOrderState(&modify, kMarket), LDB_OK);
    ASSERT_EQ(m_db.GetOrderInfo(Latest(n), &got, kMarket), LDB_OK);
    EXPECT_EQ(got.iOrderTradeStatus, 2);
    EXPECT_EQ(RowsOf(n).size(), 2u);
}

TEST_F(OrderRowsTest, BuyOrdersPageFromTheHighestPriceDown) {
    const int32_t buys[] = {12000, 12500, 11000};
    const int32_t sells[] = {13000, 12800};
    double n = 1;
    for (int32_t p : buys) {
        ldb_order_info r = Row(n++, 1, 1, 1, p, 100);
        ASSERT_EQ(m_db.AddOrderTradeRecord(&r, kMarket), LDB_OK);
    }
    for (int32_t p : sells) {
        ldb_order_info r = Row(n++, 1, 1, 2, p, 100);
        ASSERT_EQ(m_db.AddOrderTradeRecord(&r, kMarket), LDB_OK);
    }
    // An earlier state of another order of the contract stays out of the latest rows.
    ldb_order_info old = Row(n++, 1, 0, 1, 99999, 50);
    ASSERT_EQ(m_db.AddOrderTradeRecord(&old, kMarket), LDB_OK);

    ldb_order_key_contract start{};
    SetContract(start);
    start.iLatestStatus = 1;
    start.lPrice = INT_MIN;
    DB_CONTEXT* ctx = m_db.GetDBContext(kMarket);
    CRDMAppDatabase& app = m_db.AppDatabase();
    std::vector<int32_t> prices;
    ldb_order_info r{};
    ASSERT_EQ(app.LockRecordType(ldbrec::kOrder, ctx->number, "r", ctx), 0);
    int16_t flag = app.FindKeyOrNextAndRead(ctx->number, 8064, &start, &r, ctx);
    while (flag == 0 && r.iLatestStatus == 1) {
        prices.push_back(r.lPrice);
        flag = app.ReadNextKey(ctx->number, 8064, &r, ctx);
    }
    app.FreeRecordType(ldbrec::kOrder, ctx->number, ctx);
    EXPECT_EQ(prices, (std::vector<int32_t>{-12500, -12000, -11000, 12800, 13000}));
}

TEST_F(OrderRowsTest, DuplicateTradeIsReportedAndLogged) {
    ldb_order_info trade = Row(42, 11, 2, 1, 12000);
    trade.lFillNumber = 77;
    trade.lFillQty = 50;
    ASSERT_EQ(m_db.AddOrderTradeRecord(&trade, kMarket), LDB_OK);

    EXPECT_EQ(m_db.CheckForDuplicateTrade(ldb_order_key_l{77, 2, 2}, kMarket), 0);  // the other side
    EXPECT_EQ(m_db.CheckForDuplicateTrade(ldb_order_key_l{78, 2, 1}, kMarket), 0);
    EXPECT_EQ(m_db.CheckForDuplicateTrade(ldb_order_key_l{77, 2, 1}, kMarket), 1);

    std::ifstream log(ApplicationLogPath());
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Error# 2222"), std::string::npos) << ApplicationLogPath();
}

TEST_F(OrderRowsTest, PointReadsAndWalksAnswerAsTheCallersExpect) {
    ldb_order_info untouched{};
    std::memset(&untouched, 0x5A, sizeof untouched);
    ldb_order_info out = untouched;

    LdbOrderList all;
    EXPECT_EQ(m_db.GetOrderTradeInfo(all, kMarket), -2);
    EXPECT_TRUE(all.empty());

    ldb_order_info a = Row(10, 1, 1, 2, 1500, 10);
    ldb_order_info b = Row(20, 1, 1, 2, 1600, 20);
    ldb_order_info t = Row(10, 11, 2, 2, 1500);
    t.lActivityTime = 30;
    t.lFillNumber = 5;
    ASSERT_EQ(m_db.AddOrderTradeRecord(&a, kMarket), LDB_OK);
    ASSERT_EQ(m_db.AddOrdConOutLDB(&b, kMarket, 1), 0);
    // Joined to the caller's transaction and lock.
    ASSERT_EQ(m_db.BeginTransaction(kMarket), 0);
    ASSERT_EQ(m_db.LDBRecLock(ldbrec::kOrder, "w", kMarket), 0);
    ASSERT_EQ(m_db.AddOrdConOutLDB(&t, kMarket, 0), 0);
    ASSERT_EQ(m_db.EndTransaction(kMarket), 0);

    // Absent: -2 and the row untouched; the unused status readers answer -1.
    EXPECT_EQ(m_db.GetOrderInfo(Latest(99), &out, kMarket), -2);
    EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
    EXPECT_EQ(m_db.GetGEOrder(Latest(1e18), &out, kMarket), -2);
    const ldb_order_key_a missing = Latest(99);
    EXPECT_EQ(m_db.GetLDBOrderStatusInfo(&missing, &out, kMarket), -1);
    EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);

    // The trade of order 10 follows its latest state.
    ASSERT_EQ(m_db.GetGTOrder(Latest(10), &out, kMarket), LDB_OK);
    EXPECT_EQ(out.lFillNumber, 5);
    const ldb_order_key_a ten = Latest(10);
    ASSERT_EQ(m_db.GetLDBOrderStatusData(&ten, &out, kMarket), 0);
    EXPECT_EQ(out.lFillNumber, 5);
    ASSERT_EQ(m_db.GetLDBOrderStatusInfo(&ten, &out, kMarket), 0);
    EXPECT_EQ(out.iLatestStatus, 1);

    // The rows of a contract by key 8068.
    ldb_order_key_g contract{};
    SetContract(contract);
    contract.iMarketType = 1;
    contract.iLatestStatus = 1;
    std::vector<ldb_order_info> rows(1);
    EXPECT_EQ(m_db.GetMultipleOrdInfo(contract, 0, rows, kMarket), -2);
    EXPECT_EQ(rows.size(), 1u + 3u);  // appended: the two latest rows and then the trade row
    ldb_order_key_g nothing = contract;
    Set(nothing.cSymbol, "NOSUCH");
    rows.assign(2, ldb_order_info{});
    EXPECT_EQ(m_db.GetMultipleOrdInfo(nothing, 0, rows, kMarket), 8);
    EXPECT_EQ(rows.size(), 2u);
    // The next smaller key when the value is absent.
    contract.iLatestStatus = 3;
    ASSERT_EQ(m_db.GetOrderInfo(contract, &out, kMarket), LDB_OK);
    EXPECT_EQ(out.iLatestStatus, 2);

    rows.clear();
    EXPECT_EQ(m_db.GetMultipleOrderTradeStatus(rows, kMarket), 8);
    EXPECT_EQ(rows.size(), 3u);
    rows.clear();
    EXPECT_EQ(m_db.GetMultipleOrderTradeStatus(rows, kMarket), 8);  // a second walk starts over
    EXPECT_EQ(rows.size(), 3u);

    // The activity-log key: the row before a position.
    ldb_order_key_activity after{};
    SetContract(after);
    after.iMarketType = 1;
    after.dOrderNumber = 15;
    ASSERT_EQ(m_db.GetLTOrder(after, &out, kMarket), LDB_OK);
    EXPECT_EQ(out.dOrderNumber, 10);

    // Order 10 keeps its one latest row: a second one is refused; another order's is added.
    EXPECT_NE(m_db.AddOrderInfoLDB(kMarket, 0, 0, &a), 0);
    ldb_order_info c = a;
    c.dOrderNumber = 30;
    EXPECT_EQ(m_db.AddOrderInfoLDB(kMarket, 0, 0, &c), 0);
    EXPECT_EQ(m_db.GetOrderTradeInfo(all, kMarket), 0);
    EXPECT_EQ(all.size(), 4u);
}

}  // namespace
