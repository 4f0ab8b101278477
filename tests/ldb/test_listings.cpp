// Order and trade listings over market 1's order rows.
#include <cstring>
#include <map>
#include <vector>

#include "tests/ldb/master_fixture.h"

namespace {

// Checks the calls that list or look up a market's order rows: the order and trade logs, the
// look-ups by trade number, account or contract, the order state texts and the walks steered by a
// helper object. The usual path is to build rows with Row, store them with AddRow, call a listing
// and compare the order numbers through Numbers. In these rows iLatestStatus is the row's kind, 1
// for an order and 2 for a trade, and iOrderTradeStatus is its state. The fixture changes the
// member in the shared gApp, so it has to be put back after a test. Tests that close the market's
// database show how a refused lock is told apart from an empty answer.
class ListingsTest : public MasterDbTest {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        m_savedMember = gApp.m_MarketSession[1].m_strMember;
        // The rows' default broker "12345" is the first five characters of this member. The trade
        // log test relies on the two matching although their lengths differ.
        gApp.m_MarketSession[1].m_strMember = "12345XYZ";
    }
    void TearDown() override {
        // gApp outlives the test, so a member left here would change the broker filter for
        // whatever runs next.
        gApp.m_MarketSession[1].m_strMember = m_savedMember;
        MasterDbTest::TearDown();
    }
    // The value-initialised row has zeros wherever nothing is set, and the defaults put it in one
    // fixed contract. A test therefore spells out just the members its listing is meant to filter
    // or sort by.
    static ldb_order_info Row(double number, int16_t kind, int16_t status, int32_t activity = 0, int32_t fill = 0,
                              const char* broker = "12345") {
        ldb_order_info r{};
        r.dOrderNumber = number;
        r.iLatestStatus = kind;
        r.iOrderTradeStatus = status;
        r.lActivityTime = activity;
        r.lFillNumber = fill;
        Set(r.cBrokerId, broker);
        Set(r.cInstrumentName, "FUTIDX");
        Set(r.cSymbol, "NIVRA");
        Set(r.cSeries, "XX");
        Set(r.cOptionType, "XX");
        // The strike of -1 and the expiry of 500 are part of the contract. The contract keys
        // further down repeat them, so a change here has to be made there too or those listings
        // find nothing.
        r.lStrikePrice = -1;
        r.lExpiryDate = 500;
        r.iMarketType = 1;
        Set(r.cAccountNumber, "ACC1");
        return r;
    }
    void AddRow(const ldb_order_info& r) { Add(kMarket, ldbrec::kOrder, &r); }
    std::string m_savedMember;
};

// Keeps the order of the rows, so a comparison against the result checks the sequence of a listing
// as well as its contents.
std::vector<double> Numbers(const std::vector<ldb_order_info>& rows) {
    std::vector<double> out;
    for (const auto& r : rows) out.push_back(r.dOrderNumber);
    return out;
}

TEST_F(ListingsTest, OrderLogListsOpenOrdersByTheirLatestState) {
    AddRow(Row(1, 0, 1));  // confirmation, no longer the latest state
    AddRow(Row(1, 1, 2));  // its modification
    AddRow(Row(2, 1, 5));  // cancelled
    AddRow(Row(3, 1, 1));
    AddRow(Row(4, 2, 11));  // a trade: another kind
    std::vector<ldb_order_info> rows;
    // Order 1 has two rows but is listed once, order 2 drops out by its state 5 and order 4 by its
    // kind, which leaves 1 and 3.
    EXPECT_EQ(m_db.GetDisplayRecordsForOutOrdVList(rows), 0);
    EXPECT_EQ(Numbers(rows), (std::vector<double>{1, 3}));
    // State 2 comes from the modification row. A 1 here would mean that the listing had picked the
    // older confirmation.
    EXPECT_EQ(rows[0].iOrderTradeStatus, 2);
}

TEST_F(ListingsTest, TradeLogSkipsCancelledTradesAndOtherBrokers) {
    AddRow(Row(1, 2, 11));
    AddRow(Row(2, 2, 13));
    AddRow(Row(3, 2, 12, 0, 0, "99999"));
    AddRow(Row(4, 2, 18, 0, 0, "12345"));
    std::vector<ldb_order_info> rows;
    // Trade 2 is left out by its state 13 and trade 3 by its broker 99999. States 11 and 18 of the
    // member's own broker both stay.
    EXPECT_EQ(m_db.GetDisplayRecordsForPrvTrdVList(rows), 0);
    EXPECT_EQ(Numbers(rows), (std::vector<double>{1, 4}));
}

TEST_F(ListingsTest, LogsOfARefusedLockAreAFailureWithNothingListed) {
    AddRow(Row(1, 1, 1));
    AddRow(Row(2, 2, 11));
    m_db.CloseDatabase(kMarket);  // every lock on the market's database is refused now
    std::vector<ldb_order_info> rows;
    // The same vector goes to both calls, so the final check covers a row leaking out of either
    // one.
    EXPECT_NE(m_db.GetDisplayRecordsForOutOrdVList(rows), 0);
    EXPECT_NE(m_db.GetDisplayRecordsForPrvTrdVList(rows), 0);
    EXPECT_TRUE(rows.empty());
}

TEST_F(ListingsTest, LatestTradesLeaveOutTheCancellation) {
    AddRow(Row(1, 2, 11, 0, 7));
    AddRow(Row(2, 2, 11, 0, 8));
    AddRow(Row(3, 2, 13, 0, 9));
    AddRow(Row(4, 1, 1));
    std::vector<ldb_order_info> rows;
    // The first value of the key is the kind. Kind 2 selects three trades, of which the one in
    // state 13 is dropped, and the order row 4 is not considered.
    EXPECT_EQ(m_db.GetAllLatestTrdes({2, 0, 0}, rows, kMarket), LDB_OK);
    EXPECT_EQ(Numbers(rows), (std::vector<double>{1, 2}));
    std::vector<ldb_order_info> none;
    // No row has kind 3. An empty result is reported as LDB_ABSENT, not as LDB_OK with an empty
    // list.
    EXPECT_EQ(m_db.GetAllLatestTrdes({3, 0, 0}, none, kMarket), LDB_ABSENT);
}

TEST_F(ListingsTest, RowsFromAFillNumberReadOnlyMarketZero) {
    std::vector<ldb_order_info> rows;
    ldb_order_key_fill key{0, 0, 0};
    // Asked for market 1, the call answers 1 and leaves the list as it was. No rows are stored in
    // this test, so what is checked is the return value and the untouched vector.
    EXPECT_EQ(m_db.GetAllRowsFromFillNo(&key, rows, 1), 1);
    EXPECT_TRUE(rows.empty());
}

// The trade rows of one trade number, the slips' look-up: trade rows only, in key order, the first
// alone or all of them; another number's rows and the order rows stay out.
TEST_F(ListingsTest, TradeRowsOfATradeNumber) {
    AddRow(Row(10, 2, 11, 5, 7));
    AddRow(Row(11, 2, 12, 3, 7));
    AddRow(Row(12, 2, 11, 1, 8));
    AddRow(Row(13, 1, 1, 0, 7));  // an order row of the same fill number
    // Looks for fill number 7 among the rows of kind 2. Rows 10 and 11 qualify, row 12 has another
    // number and row 13 has the number but the wrong kind.
    const ldb_order_key_fill key{7, 2, 0};
    ldb_order_info first{};
    EXPECT_EQ(m_db.ReadTradeRowByTradeNo(&key, &first, kMarket), LDB_OK);
    EXPECT_EQ(first.dOrderNumber, 11);  // the earlier activity first
    std::vector<ldb_order_info> rows;
    EXPECT_EQ(m_db.ReadTradeRowsByTradeNo(&key, rows, kMarket), LDB_OK);
    // Row 10 was stored first but has activity time 5, and row 11 has 3, so the listing follows
    // the key and not the order of insertion.
    EXPECT_EQ(Numbers(rows), (std::vector<double>{11, 10}));
    const ldb_order_key_fill none{9, 2, 0};
    EXPECT_EQ(m_db.ReadTradeRowByTradeNo(&none, &first, kMarket), LDB_ABSENT);
    // Emptied so that the last check on the vector speaks about the two failing calls and not
    // about the rows of the successful one.
    rows.clear();
    EXPECT_EQ(m_db.ReadTradeRowsByTradeNo(&none, rows, kMarket), LDB_ABSENT);
    m_db.CloseDatabase(kMarket);
    EXPECT_EQ(m_db.ReadTradeRowsByTradeNo(&key, rows, kMarket), LDB_LOCKFAIL);
    EXPECT_TRUE(rows.empty());
    ASSERT_EQ(m_db.OpenDatabase(nullptr, nullptr, 0, "User7", "s", nullptr, nullptr, kMarket), LDB_OK);
}

TEST_F(ListingsTest, OrderAndFillNumbers) {
    AddRow(Row(10, 2, 11, 1, 7));
    AddRow(Row(11, 2, 11, 2, 7));
    AddRow(Row(12, 2, 11, 3, 8));
    AddRow(Row(20, 1, 1));
    AddRow(Row(21, 0, 1));
    std::vector<double> fills;
    // For kind 2 the call collects fill numbers, not order numbers, and gives a repeated one once:
    // rows 10 and 11 share 7 and row 12 has 8, so the answer is 7, 8.
    EXPECT_EQ(m_db.GetAllOrderNumbers(fills, 2, kMarket), LDB_OK);
    EXPECT_EQ(fills, (std::vector<double>{7, 8}));
    std::vector<double> orders;
    // For kind 1 the same call gives the order numbers themselves. Row 21 is of kind 0 and stays
    // out.
    EXPECT_EQ(m_db.GetAllOrderNumbers(orders, 1, kMarket), LDB_OK);
    EXPECT_EQ(orders, (std::vector<double>{20}));
    std::vector<double> none;
    EXPECT_EQ(m_db.GetAllOrderNumbers(none, 5, kMarket), LDB_ABSENT);
    EXPECT_EQ(m_db.GetAllOrderNumbers(none, -1, kMarket), LDB_ABSENT);

    // A refused lock is "don't know", never "no orders".
    m_db.CloseDatabase(kMarket);
    EXPECT_EQ(m_db.GetAllOrderNumbers(none, 1, kMarket), LDB_LOCKFAIL);
    // With the database open, -1 gave LDB_ABSENT above. Here the lock failure is reported instead,
    // so the lock's result takes precedence over a kind that could match nothing.
    EXPECT_EQ(m_db.GetAllOrderNumbers(none, -1, kMarket), LDB_LOCKFAIL);
    EXPECT_EQ(m_db.GetAllAuctionOrderNumbers(none, 1, kMarket), LDB_LOCKFAIL);
    std::vector<ldb_order_info> rows;
    EXPECT_EQ(m_db.GetMultipleOrderTradeStatus(rows, kMarket), LDB_LOCKFAIL);
    EXPECT_EQ(m_db.GetMultipleOrdInfo(ldb_order_key_g{}, 0, rows, kMarket), LDB_LOCKFAIL);
    EXPECT_TRUE(rows.empty());
    ASSERT_EQ(m_db.OpenDatabase(nullptr, nullptr, 0, "User7", "s", nullptr, nullptr, kMarket), LDB_OK);
}

TEST_F(ListingsTest, OrderStateShowsOnlyTheFirstChange) {
    AddRow(Row(5, 0, 1, 0));
    AddRow(Row(5, 0, 2, 200));
    AddRow(Row(5, 1, 5, 300));
    // Zeroed buffers make a text that the call leaves alone read as an empty string.
    char mod[8] = {}, cxl[8] = {}, rej[8] = {};
    const uint8_t rest[16] = {};  // kind 0, time 0, fill 0
    // The change at time 200 is the first after the row at time 0 and yields "MOD". The later row
    // in state 5 at time 300 does not fill the cancel text.
    EXPECT_EQ(m_db.GetOSInd(5, rest, mod, cxl, 0, rej, kMarket), LDB_OK);
    EXPECT_STREQ(mod, "MOD");
    EXPECT_STREQ(cxl, "");
    EXPECT_STREQ(rej, "");
}

// Accepts whatever row it is offered, so a walk that stops early does so by a limit of its own and
// not because the helper refused.
class TakeAll : public IActivityLogHelper {
public:
    int TakeRow(ldb_order_key_activity, ldb_order_info) override { return 1; }
};

TEST_F(ListingsTest, ActivityWalkTakesAtMostFourRows) {
    for (int i = 0; i < 6; ++i) AddRow(Row(7, 0, 1, 100 + i));
    TakeAll helper;
    ldb_order_key_activity key{};
    Set(key.cInstrumentName, "FUTIDX");
    // Six rows with activity times 100 to 105 are available, two more than the walk takes. Both
    // inherited counters must stop at 4.
    EXPECT_EQ(m_db.GetActivityRecord(key, 1, kMarket, &helper), LDB_OK);
    EXPECT_EQ(helper.m_nRowsTaken, 4);
    EXPECT_EQ(helper.m_nPosition, 4);
}

TEST_F(ListingsTest, TradesOfAContractAndModifiedAccounts) {
    ldb_order_info a = Row(1, 2, 11, 0, 31);
    ldb_order_info b = Row(2, 2, 12, 0, 32);
    b.iCALevel = 1;  // follows in the key and still counts
    ldb_order_info c = Row(3, 2, 11, 0, 33);
    Set(c.cSymbol, "ZOVL");
    // Shares fill number 31 with trade 1 but has its own order number 4, so the fill number is
    // what ties the new account to the old trade.
    ldb_order_info mod = Row(4, 2, 17, 0, 31);
    Set(mod.cAccountNumber, "NEWACC");
    mod.iProClient = 2;
    for (const auto& r : {a, b, c, mod}) AddRow(r);
    ldb_order_key_g key{};
    Set(key.cInstrumentName, "FUTIDX");
    Set(key.cSymbol, "NIVRA");
    Set(key.cSeries, "XX");
    Set(key.cOptionType, "XX");
    key.lStrikePrice = -1;
    key.lExpiryDate = 500;
    key.iMarketType = 1;
    key.iLatestStatus = 2;
    std::vector<ldb_order_info> rows;
    // c falls out by its symbol. mod is a trade of the right contract and still stays out, by its
    // state 17.
    EXPECT_EQ(m_db.GetAllTradesOfContract(&key, rows), 0);
    EXPECT_EQ(Numbers(rows), (std::vector<double>{1, 2}));

    std::vector<ldb_order_info> trades{a};
    // The vector holds a copy of a with account ACC1 and iProClient 0. The call rewrites both in
    // place from the stored row of the same fill number.
    EXPECT_EQ(m_db.FillModifiedTradeAccounts(trades), 0);
    EXPECT_STREQ(trades[0].cAccountNumber, "NEWACC");
    EXPECT_EQ(trades[0].iProClient, 2);

    std::map<double, double> numbers;
    ldb_order_key_account acc{};
    acc.iLatestStatus = 2;
    Set(acc.cAccountNumber, "NEWACC");
    // The map is keyed by order number. NEWACC stands on row 4 alone, so that is its single entry.
    EXPECT_EQ(m_db.GetOrderNoFormAccCPCode(acc, numbers), LDB_OK);
    EXPECT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers.count(4), 1u);
}

// The previous-trades model: records the rows it is handed; once, at a chosen row, it moves the
// key on and asks for a restart.
class FakePrevTrades : public IPrevTradeModel {
public:
    // Hands out a reference, so a key that OnRow changes is the very key the walk reads when it
    // restarts.
    ldb_order_key_prevtrade& KeyValue() override { return key; }
    int16_t RowCount() const override { return static_cast<int16_t>(rows.size()); }
    bool Mode5Forward() const override { return false; }
    // Answers 0 to go on and 3 to restart from the key. restartAt is cleared before the restart is
    // asked for, so meeting the same row again would not ask a second time.
    int OnRow(const ldb_order_info& row, int /*mode*/, int /*zero*/) override {
        rows.push_back(row.dOrderNumber);
        if (row.dOrderNumber == restartAt) {
            restartAt = -1;
            key.lLastModified = restartTime;
            // Higher than the fill numbers 1 to 4 used in the test, so the key sorts behind the
            // row with the same lLastModified. With restartTime 3 the walk resumes after row 3, at
            // row 4.
            key.lFillNumber = 1000;
            return 3;
        }
        return 0;
    }
    int OnRow(const ldb_auction_order_info&, int, int) override { return 1; }
    int OnEnd(int mode, bool /*auction*/) override {
        ends.push_back(mode);
        return 1;
    }
    ldb_order_key_prevtrade key{};
    std::vector<double> rows;
    std::vector<int> ends;
    // No test row has order number -1, so a model that sets nothing here walks without a restart.
    double restartAt = -1;
    int32_t restartTime = 0;
};

TEST_F(ListingsTest, PreviousTradesWalkRestartsFromTheModelsKey) {
    for (int i = 1; i <= 4; ++i) {
        ldb_order_info r = Row(i, 2, 11, 0, i);
        r.iBuySell = 1;
        r.lLastModified = i;
        AddRow(r);
    }
    FakePrevTrades model;
    Set(model.key.cInstrumentName, "FUTIDX");
    Set(model.key.cSymbol, "NIVRA");
    Set(model.key.cSeries, "XX");
    Set(model.key.cOptionType, "XX");
    model.key.lExpiryDate = 500;
    model.key.lStrikePrice = -1;
    model.key.iBuySell = 1;
    model.key.iLatestStatus = 0x3C3C;  // not a member the pages are ordered by
    // Copied before the walk, because the restart changes the model's key and the second walk
    // needs the untouched contract members.
    const ldb_order_key_prevtrade start = model.key;
    model.restartAt = 1;
    model.restartTime = 3;
    ldb_order_info buffer{};
    EXPECT_EQ(m_db.GetDisplayRecordsFromDB(0, &buffer, &model, kMarket), 0);
    // Row 1 triggers the restart, rows 2 and 3 lie before the new key and are skipped, and row 4
    // follows. The end is then reported once, with mode 0.
    EXPECT_EQ(model.rows, (std::vector<double>{1, 4}));
    EXPECT_EQ(model.ends, (std::vector<int>{0}));

    FakePrevTrades back;
    back.key = start;
    // Time 9 lies beyond the last row's 4, so the walk in mode 1 starts at row 4 and comes back
    // down to row 1. It finishes without a call of OnEnd.
    back.key.lLastModified = 9;
    EXPECT_EQ(m_db.GetDisplayRecordsFromDB(1, &buffer, &back, kMarket), 0);
    EXPECT_EQ(back.rows, (std::vector<double>{4, 3, 2, 1}));
    EXPECT_TRUE(back.ends.empty());
}

TEST_F(ListingsTest, OrderNumbersOfAContractAccountAndParticipant) {
    ldb_order_info a = Row(1, 2, 11);
    ldb_order_info b = Row(2, 2, 17);
    Set(b.cAccountNumber, "OTHER");
    ldb_order_info c = Row(3, 2, 13);
    ldb_order_info d = Row(4, 1, 1);
    for (const auto& r : {a, b, c, d}) AddRow(r);
    std::map<double, double> numbers;
    ORDER_CONTRACT_REQUEST req{};
    Set(req.key.cInstrumentName, "FUTIDX");
    Set(req.key.cSymbol, "NIVRA");
    Set(req.key.cSeries, "XX");
    Set(req.key.cOptionType, "XX");
    req.key.lExpiryDate = 500;
    req.key.lStrikePrice = -1;
    req.pMap = &numbers;
    // Without an account the request covers the whole contract. Trade 3 is left out by its state
    // 13 and row 4 by being an order, while state 17 counts here. The value stored with each
    // number is 1.0.
    EXPECT_EQ(m_db.GetOrderNoFormAccCPCode(req, numbers), LDB_OK);
    EXPECT_EQ(numbers, (std::map<double, double>{{1, 1.0}, {2, 1.0}}));
    // The map is emptied so that order 2, found by the wider request, cannot remain in the answer
    // for ACC1.
    numbers.clear();
    req.strAccount = "ACC1";
    EXPECT_EQ(m_db.GetOrderNoFormAccCPCode(req, numbers), LDB_OK);
    EXPECT_EQ(numbers, (std::map<double, double>{{1, 1.0}}));
}

}  // namespace
