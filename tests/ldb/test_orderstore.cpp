// The order and trade store: point reads, per-thread paging of the trade key, rewrites, the
// post-close cancellation, stop-loss triggers and participant changes; the auction forms.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/ldb/master_fixture.h"

namespace {

// Fills the order, trade and auction stores with small hand-made rows, calls one group of store
// operations, and checks return codes, output buffers and the rows left behind. The static
// builders give rows and keys the same contract fields, so a key built here matches a row built
// here unless a test changes one. Rows go in through AddRow or AddAuction, and All reads the whole
// order store back. Several reads leave a position that a later call continues from, so the order
// of calls within a test matters. SideTotals supplies the counting rules for the tests of trade
// totals.
class OrderStoreTest : public MasterDbTest {
protected:
    // A template because order rows, auction rows, key G and the trade key carry the same contract
    // fields. A lookup by contract matches when both sides were filled from here with the same
    // symbol.
    template <class Rec>
    static void SetContract(Rec& r, const char* symbol = "NIVRA") {
        Set(r.cInstrumentName, "FUTIDX");
        Set(r.cSymbol, symbol);
        Set(r.cSeries, "XX");
        r.lExpiryDate = 1000000;
        r.lStrikePrice = -1;
        Set(r.cOptionType, "XX");
    }
    // The fill number and activity time stay zero, which is why KeyA's defaults address such a
    // row. The latest argument is 1 for the current state of an order and 0 for one that was
    // superseded.
    template <class Rec = ldb_order_info>
    static Rec Order(double number, int16_t state, int16_t latest, const char* symbol = "NIVRA") {
        Rec r{};
        r.dOrderNumber = number;
        r.iOrderTradeStatus = state;
        r.iLatestStatus = latest;
        SetContract(r, symbol);
        r.iBuySell = 1;
        r.iMarketType = 1;
        r.iProClient = 1;
        Set(r.cAccountNumber, "ACC1");
        Set(r.cBrokerId, "BRK01");
        Set(r.cActivity, "  ");
        return r;
    }
    template <class Rec = ldb_order_info>
    static Rec Trade(double number, int32_t fill, int16_t side, int32_t qty, int32_t price, int32_t time,
                     const char* symbol = "NIVRA") {
        // Status 11 with latest status 2 is what marks a row as a trade here, as against the 0 and
        // 1 of order states.
        Rec r = Order<Rec>(number, 11, 2, symbol);
        r.lFillNumber = fill;
        r.iBuySell = side;
        r.lFillQty = qty;
        r.lFillPrice = price;
        // Both times get the same value because the keys differ in which one they use: key A holds
        // the activity time, the trade key the last-modified time.
        r.lActivityTime = time;
        r.lLastModified = time;
        return r;
    }
    // A failed ASSERT returns from this helper and not from the calling test, which carries on
    // unless it wraps the call as the random-write test does.
    void AddRow(const ldb_order_info& r) { ASSERT_EQ(LDB_OK, m_db.AddOrderTradeRecord(&r, kMarket)); }
    void AddAuction(const ldb_auction_order_info& r) {
        ASSERT_EQ(LDB_OK, m_db.AddAuctionOrderTradeRecord(&r, kMarket));
    }
    // The return code is dropped, so an empty store comes back as an empty vector. Rows are copied
    // out by value and stay usable after the list is gone.
    std::vector<ldb_order_info> All() {
        LdbOrderList all;
        m_db.GetOrderTradeInfo(all, kMarket);
        std::vector<ldb_order_info> out;
        for (const auto& r : all) out.push_back(*r);
        return out;
    }
    // For a trade the time and fill must be given as well, since they are part of its key:
    // Trade(1, 20, 1, 5, 100, 10) is found by KeyA(1, 2, 10, 20).
    static ldb_order_key_a KeyA(double number, int16_t latest, int32_t time = 0, int32_t fill = 0) {
        ldb_order_key_a k{};
        k.dOrderNumber = number;
        k.iLatestStatus = latest;
        k.lActivityTime = time;
        k.lFillNumber = fill;
        return k;
    }
    // Fields not set here stay zero, among them the level, so rows with iCALevel 1 lie after the
    // key's own rows.
    static ldb_order_key_g KeyG(int16_t latest, const char* symbol = "NIVRA") {
        ldb_order_key_g k{};
        SetContract(k, symbol);
        k.iMarketType = 1;
        k.iLatestStatus = latest;
        return k;
    }
};

TEST_F(OrderStoreTest, PostCloseCancelsEachOpenOrderOnceAndLeavesTheRestAlone) {
    // The 5000 of the notice is expected back as lLastModified on the cancellation rows.
    POST_CLOSE_NOTICE notice{0, 5000};
    EXPECT_EQ(0, m_db.UpdateOrderLDBForPostClose(notice));
    EXPECT_TRUE(All().empty());

    AddRow(Order(1, 5, 1));  // already cancelled, and the first current row
    AddRow(Order(2, 1, 1));
    AddRow(Order(3, 1, 0));  // superseded by its modification
    AddRow(Order(3, 2, 1));
    AddRow(Order(4, 6, 1));  // rejected
    AddRow(Trade(5, 900, 1, 10, 100, 50));
    AddRow(Order(5, 3, 1));  // partly filled, still open
    EXPECT_EQ(0, m_db.UpdateOrderLDBForPostClose(notice));

    const auto rows = All();
    // Seven rows went in, and orders 2, 3 and 5 each gain one cancellation row, which makes ten.
    // The states they replace stay in the store.
    ASSERT_EQ(10u, rows.size());
    auto count = [&](double n, std::function<bool(const ldb_order_info&)> f) {
        int c = 0;
        for (const auto& r : rows)
            if (r.dOrderNumber == n && f(r)) ++c;
        return c;
    };
    // Two checks per open order: exactly one latest row, which is the cancellation, and no other
    // latest row beside it. Without the second, an old state that was not demoted would go
    // unnoticed.
    for (double n : {2.0, 3.0, 5.0}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(1, count(n, [](const ldb_order_info& r) {
                      return r.iLatestStatus == 1 && r.iOrderTradeStatus == 5 && std::string(r.cActivity) == "OC" &&
                             r.lLastModified == 5000;
                  }));
        EXPECT_EQ(0, count(n, [](const ldb_order_info& r) { return r.iLatestStatus == 1 && r.iOrderTradeStatus != 5; }));
    }
    EXPECT_EQ(1, count(1, [](const ldb_order_info& r) { return r.iLatestStatus == 1 && r.iOrderTradeStatus == 5; }));
    // Order 1 was in state 5 before the notice and keeps its blank activity, so a second
    // cancellation of it would show up here as an "OC" row.
    EXPECT_EQ(0, count(1, [](const ldb_order_info& r) { return std::string(r.cActivity) == "OC"; }));
    EXPECT_EQ(1, count(4, [](const ldb_order_info& r) { return r.iLatestStatus == 1 && r.iOrderTradeStatus == 6; }));
    // The trade of order 5 keeps latest status 2: cancelling what is left of an order must not
    // touch what was already filled.
    EXPECT_EQ(1, count(5, [](const ldb_order_info& r) { return r.iLatestStatus == 2; }));
}

TEST_F(OrderStoreTest, TradeKeyPagesPerThread) {
    // Gives fills 11 to 16 at times 1001 to 1006, so the start key below equals the second trade
    // exactly.
    for (int i = 1; i <= 6; ++i) AddRow(Trade(100 + i, 10 + i, 1, 1, 100, 1000 + i));
    ldb_order_key_trade start{};
    SetContract(start);
    start.iBuySell = 1;
    start.lLastModified = 1002;
    start.lFillNumber = 12;
    ldb_order_info row{};
    // Strictly greater: the row equal to the start key, fill 12, is passed over and 13 is
    // returned. The call also sets this thread's position for the GetTradeNext calls after the
    // join.
    ASSERT_EQ(LDB_OK, m_db.GetTradeGT(&start, &row, kMarket));
    EXPECT_EQ(13, row.lFillNumber);

    // Another thread pages the same key from elsewhere without moving this thread's position.
    std::vector<int32_t> other;
    std::thread t([&] {
        // The thread opens the market for itself before reading and closes it before it ends; its
        // position belongs to that opening and not to the main thread's.
        m_db.OpenDatabase(nullptr, nullptr, 0, "User7", "s", nullptr, nullptr, kMarket);
        ldb_order_key_trade end = start;
        end.lLastModified = 9999;
        ldb_order_info r{};
        // Time 9999 lies past the last trade, so the walk begins at 16 and goes down. The size
        // test runs after the next read, so fill 13 is read too but not kept.
        for (int rc = m_db.GetTradeLT(&end, &r, kMarket); rc == LDB_OK && other.size() < 3;
             rc = m_db.GetTradePrev(nullptr, &r, kMarket))
            other.push_back(r.lFillNumber);
        m_db.CloseDatabase(kMarket);
    });
    t.join();
    EXPECT_EQ((std::vector<int32_t>{16, 15, 14}), other);

    // A null key means the call goes on from the position GetTradeGT left at fill 13. Had the
    // other thread moved it, this would not give 14.
    ASSERT_EQ(LDB_OK, m_db.GetTradeNext(nullptr, &row, kMarket));
    EXPECT_EQ(14, row.lFillNumber);
    ASSERT_EQ(LDB_OK, m_db.GetTradeNext(nullptr, &row, kMarket));
    ASSERT_EQ(LDB_OK, m_db.GetTradeNext(nullptr, &row, kMarket));
    EXPECT_EQ(16, row.lFillNumber);
    EXPECT_EQ(LDB_ABSENT, m_db.GetTradeNext(nullptr, &row, kMarket));
    // Positioning by key works again after running off the end. Fill 12 equals the key and is left
    // out, so 11 comes back, and as the first trade it has nothing before it.
    ASSERT_EQ(LDB_OK, m_db.GetTradeLT(&start, &row, kMarket));
    EXPECT_EQ(11, row.lFillNumber);
    EXPECT_EQ(LDB_ABSENT, m_db.GetTradePrev(nullptr, &row, kMarket));
}

TEST_F(OrderStoreTest, FillPairsAndParticipantExchange) {
    ldb_order_info buy = Trade(1, 50, 1, 5, 100, 10);
    Set(buy.cBuyParticipant, "BUYP");
    ldb_order_info sell = Trade(2, 50, 2, 5, 100, 11);
    Set(sell.cSellParticipant, "SELLP");
    AddRow(buy);
    AddRow(sell);
    AddRow(Trade(3, 60, 1, 5, 100, 12));

    ldb_order_info first{}, second{};
    // Starts at -1, so the 1 and the 0 expected below must both have been written by the calls.
    int found = -1;
    EXPECT_EQ(LDB_OK, m_db.ReadTrdIdxFillNo(kMarket, 50, &first, &second, &found));
    EXPECT_EQ(1, found);
    EXPECT_EQ(1.0, first.dOrderNumber);
    EXPECT_EQ(2.0, second.dOrderNumber);
    // A fill that does not exist gives the first row of the next fill; beyond the last, nothing.
    EXPECT_EQ(LDB_OK, m_db.ReadTrdIdxFillNo(kMarket, 55, &first, &second, &found));
    EXPECT_EQ(0, found);
    EXPECT_EQ(60, first.lFillNumber);
    EXPECT_EQ(LDB_ABSENT, m_db.ReadTrdIdxFillNo(kMarket, 61, &first, &second, &found));

    int16_t status = -1;
    ldb_order_info out{};
    // Fill 60 has a buy side alone; the call succeeds with status 0 and returns that one row.
    EXPECT_EQ(0, m_db.UpdateTrdIdxFillNoLastTrdStatus(60, &status, &out, kMarket));
    EXPECT_EQ(0, status);
    EXPECT_EQ(3.0, out.dOrderNumber);
    // Before this call the buy row knew just BUYP and the sell row just SELLP. With both sides
    // stored the status is 3, and the buy row comes back holding both names.
    EXPECT_EQ(0, m_db.UpdateTrdIdxFillNoPair(50, &status, &out, kMarket));
    EXPECT_EQ(3, status);
    EXPECT_EQ(1.0, out.dOrderNumber);
    EXPECT_STREQ("BUYP", out.cBuyParticipant);
    EXPECT_STREQ("SELLP", out.cSellParticipant);
    // The key is fill, latest status, side. Reading the sell row from the store shows that the
    // exchange was written there and not merely put together in the output buffer.
    ldb_order_key_l l{50, 2, 2};
    ASSERT_EQ(0, m_db.ReadOrderTradeIndexL(kMarket, l, &out));
    EXPECT_STREQ("BUYP", out.cBuyParticipant);
}

TEST_F(OrderStoreTest, ParticipantChangeAddsOneTMRowPerSideHeld) {
    AddRow(Trade(1, 70, 1, 5, 100, 10));
    AddRow(Trade(2, 70, 2, 5, 100, 10));
    AddRow(Trade(3, 80, 2, 5, 100, 20));
    EXPECT_EQ(LDB_ABSENT, m_db.ReadTrdInfoOnPcptMod(kMarket, 99, 2, 0, "B", "S"));
    // Fill 70 has both sides and gains two TM rows, fill 80 has a sell alone and gains one. The
    // three trades they replace drop to latest status 0, which gives the superseded count of 3.
    EXPECT_EQ(LDB_OK, m_db.ReadTrdInfoOnPcptMod(kMarket, 70, 2, 0, "NEWBUY", "NEWSELL"));
    EXPECT_EQ(LDB_OK, m_db.ReadTrdInfoOnPcptMod(kMarket, 80, 2, 0, "NB", "NS"));
    int tm70 = 0, tm80 = 0, superseded = 0;
    for (const auto& r : All()) {
        if (r.iLatestStatus == 0) ++superseded;
        if (std::string(r.cActivity) != "TM") continue;
        EXPECT_EQ(12, r.iOrderTradeStatus);
        EXPECT_EQ(2, r.iLatestStatus);
        // A TM row on the buy side carries 0x80000001 in lRejectMark and one on the sell side
        // carries 0. The cast is needed because the field is signed: the same bits read as
        // -2147483647.
        EXPECT_EQ(r.iBuySell == 1 ? static_cast<int32_t>(0x80000001u) : 0, r.lRejectMark);
        if (r.lFillNumber == 70) {
            ++tm70;
            EXPECT_STREQ("NEWBUY", r.cBuyParticipant);
            EXPECT_STREQ("NEWSELL", r.cSellParticipant);
        }
        if (r.lFillNumber == 80) ++tm80;
    }
    EXPECT_EQ(2, tm70);
    EXPECT_EQ(1, tm80);
    EXPECT_EQ(3, superseded);
}

TEST_F(OrderStoreTest, TradesOfAnAccountAndGiveUps) {
    ldb_order_info given = Trade(1, 1, 1, 5, 100, 10);
    given.cExtraFlag = 'P';
    Set(given.cParticipant, "OTHER");
    AddRow(given);
    ldb_order_info other = Trade(2, 2, 1, 5, 100, 11);
    Set(other.cAccountNumber, "ACC2");
    Set(other.cParticipant, "PART");
    AddRow(other);
    ldb_order_info cancelled = Trade(3, 3, 1, 5, 100, 12);
    cancelled.iOrderTradeStatus = 13;
    AddRow(cancelled);
    AddRow(Order(4, 1, 1));
    ldb_order_info pro = Trade(5, 5, 1, 5, 100, 13);
    pro.iProClient = 2;
    AddRow(pro);

    // With the account left blank the key takes trades of both accounts. Of the five rows, the one
    // in state 13, the order state with latest status 1 and the one with iProClient 2 drop out,
    // which leaves two.
    ldb_order_key_proclient key{};
    key.iLatestStatus = 2;
    key.iProClient = 1;
    std::vector<ldb_order_info> rows;
    EXPECT_EQ(0, m_db.GetTradesData(key, rows));
    ASSERT_EQ(2u, rows.size());
    // The row flagged 'P' was stored with OTHER but is returned with its broker id as participant;
    // the unflagged row keeps the PART it was stored with.
    EXPECT_STREQ("BRK01", rows[0].cParticipant);
    EXPECT_STREQ("PART", rows[1].cParticipant);
    // Cleared so that the size checked next covers the second call alone.
    rows.clear();
    Set(key.cAccountNumber, "ACC2");
    EXPECT_EQ(0, m_db.GetTradesData(key, rows));
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(2.0, rows[0].dOrderNumber);
}

// Counting rules that a test can swap, handed to the store's totals scan, which leaves its results
// in m_Buy and m_Sell of the base. The scan asks accept whether a row counts and later whether it
// is worth reading on, and offered records how often the second question was put. Auction rows use
// a fixed rule of their own instead of accept.
class SideTotals : public ITradeTotals {
public:
    bool CountsRow(const ldb_order_key_g&, const ldb_order_info& row) override { return accept(row); }
    bool CountsRow(const ldb_order_key_g&, const ldb_auction_order_info& row) override {
        return row.iLatestStatus == 2 && row.iAuxKeyField == 7;
    }
    bool LaterRowsMayCount(const ldb_order_key_g&, const ldb_order_info& row) override {
        ++offered;
        return later(row);
    }
    std::function<bool(const ldb_order_info&)> accept = [](const ldb_order_info& r) { return r.iLatestStatus == 2; };
    std::function<bool(const ldb_order_info&)> later = [](const ldb_order_info&) { return true; };
    int offered = 0;
};

TEST_F(OrderStoreTest, TradeTotalsPerSideFromKeyGToTheEnd) {
    SideTotals totals;
    ldb_order_key_g key = KeyG(2);
    ldb_order_info buf{};
    // An empty store is a success with zero totals and not an error, so a caller cannot tell from
    // the code whether there were trades.
    EXPECT_EQ(0, m_db.GetTotalRecordsFromDB(&key, &buf, &totals, kMarket));
    EXPECT_EQ(0, totals.m_Buy.nTrades);

    AddRow(Trade(1, 1, 1, 10, 10000, 1));
    AddRow(Trade(2, 2, 1, 30, 20000, 2));
    AddRow(Trade(3, 3, 2, 5, 15050, 3));
    AddRow(Trade(4, 4, 2, 7, 9900, 4, "ZZZ"));  // another contract, later in the key
    AddRow(Order(5, 1, 1));
    EXPECT_EQ(0, m_db.GetTotalRecordsFromDB(&key, &buf, &totals, kMarket));
    EXPECT_EQ(2, totals.m_Buy.nTrades);
    EXPECT_EQ(40, totals.m_Buy.nQuantity);
    // Prices are stored in hundredths: 10 at 10000 and 30 at 20000 give 1000 + 6000 = 7000. The
    // average is weighted by quantity, 7000 / 40 = 175, and not the plain mean of 150.
    EXPECT_DOUBLE_EQ(10 * 100.0 + 30 * 200.0, totals.m_Buy.dValue);
    EXPECT_DOUBLE_EQ(7000.0 / 40, totals.m_Buy.dAveragePrice);
    // The scan does not stop at the contract: the totals object decides.
    EXPECT_EQ(2, totals.m_Sell.nTrades);
    EXPECT_EQ(12, totals.m_Sell.nQuantity);

    // ... and it may end the scan at the first row past what can count: nothing after is read.
    AddRow(Trade(6, 6, 1, 9, 100, 5, "ZZZZ"));
    SideTotals ended;
    // Accepting all rows makes later the one thing that can keep a row out. The ZZZ sell of 7 is
    // then missing from the totals, so the row that ends the scan is itself not counted.
    ended.accept = [](const ldb_order_info&) { return true; };
    ended.later = [](const ldb_order_info& r) { return std::strncmp(r.cSymbol, "ZZZ", 3) != 0; };
    EXPECT_EQ(0, m_db.GetTotalRecordsFromDB(&key, &buf, &ended, kMarket));
    EXPECT_EQ(2, ended.m_Buy.nTrades);
    EXPECT_EQ(1, ended.m_Sell.nTrades);
    EXPECT_EQ(5, ended.m_Sell.nQuantity);
    EXPECT_EQ(4, ended.offered);  // the contract's three trades and the first row past them

    SideTotals none;
    none.accept = [](const ldb_order_info&) { return false; };
    EXPECT_EQ(0, m_db.GetTotalRecordsFromDB(&key, &buf, &none, kMarket));
    EXPECT_EQ(0, none.m_Buy.nTrades + none.m_Sell.nTrades);

    ldb_auction_order_info a = Trade<ldb_auction_order_info>(9, 1, 2, 4, 500, 1);
    // The auction overload of CountsRow asks for this 7; with the field left at zero the row would
    // be read but not counted. The type of the buffer passed below selects the auction store.
    a.iAuxKeyField = 7;
    AddAuction(a);
    ldb_auction_order_info abuf{};
    SideTotals auction;
    EXPECT_EQ(0, m_db.GetTotalRecordsFromDB(&key, &abuf, &auction, kMarket));
    EXPECT_EQ(1, auction.m_Sell.nTrades);
    EXPECT_EQ(4, auction.m_Sell.nQuantity);
}

// Totals kept from one count to the next follow every write as a count from the key's first row
// would: trades added, superseded, cancelled, changed in quantity, moved to another level or
// market type, deleted, and the key's own first row coming and going. The kept count reads only
// the rows written since, not the contract's every trade.
TEST_F(OrderStoreTest, KeptTradeTotalsEqualACountFromTheStartAfterEveryWrite) {
    const ldb_order_key_g key = KeyG(2);
    // The latest status is not tested: a trade superseded to 0 lies ahead of the key's 2, so a
    // scan from the key does not meet it.
    const auto counts = [](const ldb_order_info& r) {
        const int16_t s = r.iOrderTradeStatus;
        return (s == 11 || s == 12 || s == 17 || s == 18) && std::strcmp(r.cSymbol, "NIVRA") == 0 && r.iMarketType == 1;
    };
    // Looser than counts on purpose of the data: a NIVRAB row passes this prefix test and is read
    // past without counting, while a ZZZ row ends the scan.
    const auto later = [](const ldb_order_info& r) { return std::strncmp(r.cSymbol, "NIVRA", 5) == 0; };
    SideTotals follower;
    follower.accept = counts;
    follower.later = later;
    // Must live across all steps together with follower, whose totals are brought up to date from
    // it instead of being built anew.
    KEPT_TRADE_TOTALS kept;
    // A mirror of the store. An operation has to be applied to both, because the keys for later
    // rewrites and deletions are taken from here.
    std::vector<ldb_order_info> stored;  // as the store holds them
    // A fixed seed, so that a step number in a failure message leads back to the same sequence of
    // writes.
    std::mt19937 rng(7);
    const auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const char* symbols[] = {"NIVRA", "NIVRA", "NIVRA", "NIVRAB", "NIV", "ZZZ"};
    int incremental = 0;
    for (int step = 0; step < 400; ++step) {
        // An empty mirror forces an add, since pick(0) would wrap its upper bound. Otherwise 0 and
        // 1 add, 2 to 5 change one field, and 6 deletes.
        const int op = stored.empty() ? 0 : static_cast<int>(pick(7));
        std::string what;
        if (op <= 1) {
            const auto side = static_cast<int16_t>(1 + pick(2));
            const auto qty = static_cast<int32_t>(1 + pick(500));
            const auto price = static_cast<int32_t>(100 + pick(100000));
            // The order number can repeat after a deletion: with three rows, deleting one and
            // adding another gives number 3 again. The step serves as fill number and time and
            // does not repeat, which keeps the rows' keys apart.
            ldb_order_info t = Trade(stored.size() + 1, step, side, qty, price, step, symbols[pick(6)]);
            t.iCALevel = static_cast<int16_t>(pick(4) == 0);
            t.iMarketType = static_cast<int16_t>(pick(5) == 0 ? 2 : 1);
            ASSERT_NO_FATAL_FAILURE(AddRow(t));
            stored.push_back(t);
            what = "added";
        } else {
            const size_t i = pick(stored.size());
            ldb_order_info& r = stored[i];
            // Taken before the switch, because r refers into the mirror and case 2 changes the
            // latest status, which is part of the key. Built afterwards, the key would look for a
            // row the store does not have yet.
            const ldb_order_key_a at = KeyA(r.dOrderNumber, r.iLatestStatus, r.lActivityTime, r.lFillNumber);
            if (op == 6) {
                STOP_NOTIFICATION n{};
                n.key = at;
                n.nMarket = kMarket;
                n.bDelete = 1;
                ASSERT_EQ(0, m_db.UpdateOnStopNotfnLDB(n));
                stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(i));
                what = "deleted";
            } else {
                switch (op) {
                case 2:
                    r.iLatestStatus = static_cast<int16_t>(r.iLatestStatus == 2 ? 0 : 2);
                    what = "superseded";
                    break;
                // State 13 is outside the counted states and 18 is inside, so repeated hits on one
                // row take it out of the totals and bring it back.
                case 3: r.iOrderTradeStatus = r.iOrderTradeStatus == 13 ? 18 : 13; what = "cancelled"; break;
                case 4: r.lFillQty = static_cast<int32_t>(1 + pick(500)); what = "quantity"; break;
                // Switches the level between 0 and 1, which moves the row within key G and can
                // take away or supply the key's first row.
                default: r.iCALevel = static_cast<int16_t>(1 - r.iCALevel); what = "level"; break;
                }
                ASSERT_EQ(0, m_db.RewriteOrdTrdLDB(at, &r, kMarket, 1));
            }
        }
        follower.offered = 0;
        ASSERT_EQ(0, m_db.KeepTotalRecordsFromDB(&key, &follower, &kept, false, kMarket));
        // Adds one when the kept count was offered at most one row, the sign that it read just the
        // change. Resetting offered before the call is what makes this hold per step.
        incremental += follower.offered <= 1;
        SideTotals full;
        full.accept = counts;
        full.later = later;
        ldb_order_info buf{};
        ASSERT_EQ(0, m_db.GetTotalRecordsFromDB(&key, &buf, &full, kMarket));
        // Values are compared for exact equality, not within a tolerance, so rounding left behind
        // by adding and taking away rows would fail as surely as a missed trade.
        for (const auto& [mine, theirs] :
             {std::pair{follower.m_Buy, full.m_Buy}, std::pair{follower.m_Sell, full.m_Sell}}) {
            ASSERT_EQ(mine.nTrades, theirs.nTrades) << step << " " << what;
            ASSERT_EQ(mine.nQuantity, theirs.nQuantity) << step << " " << what;
            ASSERT_EQ(mine.dValue, theirs.dValue) << step << " " << what;
            ASSERT_EQ(mine.dAveragePrice, theirs.dAveragePrice) << step << " " << what;
        }
    }
    // Equal totals alone would also come from recounting at each step. The bound of 300 in 400
    // rules that out while leaving room for some steps to start over.
    EXPECT_GT(incremental, 300) << "most counts read only the row written";
}

// A count begins at the key's own first row even when that row does not count: when the only row
// at the key goes, the trades past it stop counting, and count again when one comes back.
TEST_F(OrderStoreTest, KeptTradeTotalsFollowAnUncountedFirstRowGoingAndComing) {
    const ldb_order_key_g key = KeyG(2);
    SideTotals kept;
    // The row at the key belongs to ACC2 and so does not count, though it still decides whether
    // the count begins at all.
    kept.accept = [](const ldb_order_info& r) { return std::strcmp(r.cAccountNumber, "ACC1") == 0; };
    KEPT_TRADE_TOTALS state;
    ldb_order_info other = Trade(1, 1, 1, 10, 100, 1);
    Set(other.cAccountNumber, "ACC2");
    ldb_order_info past = Trade(2, 2, 1, 20, 100, 2);
    past.iCALevel = 1;  // after the key's rows in key G
    AddRow(other);
    AddRow(past);
    // The full count is checked against the expected number too, not just against the kept one, so
    // both being wrong in the same way would still fail.
    const auto expectTrades = [&](int trades, const char* when) {
        ASSERT_EQ(0, m_db.KeepTotalRecordsFromDB(&key, &kept, &state, false, kMarket)) << when;
        SideTotals full;
        full.accept = kept.accept;
        ldb_order_info buf{};
        ASSERT_EQ(0, m_db.GetTotalRecordsFromDB(&key, &buf, &full, kMarket)) << when;
        EXPECT_EQ(trades, full.m_Buy.nTrades) << when;
        EXPECT_EQ(trades, kept.m_Buy.nTrades) << when;
    };
    expectTrades(1, "first count");
    STOP_NOTIFICATION gone{};
    // Order 1, latest status 2, time 1, fill 1: the key A of the first row. The level 1 trade
    // stays stored, yet the expected count falls to 0.
    gone.key = KeyA(1, 2, 1, 1);
    gone.nMarket = kMarket;
    gone.bDelete = 1;
    ASSERT_EQ(0, m_db.UpdateOnStopNotfnLDB(gone));
    expectTrades(0, "the first row deleted");
    ldb_order_info again = other;
    // A new order number and fill give the row a key A of its own, while its contract, latest
    // status and level put it back at the key's first place.
    again.dOrderNumber = 3;
    again.lFillNumber = 3;
    AddRow(again);
    expectTrades(1, "a first row added again");
}

TEST_F(OrderStoreTest, PointReadsLeaveTheBufferUnlessFound) {
    AddRow(Trade(1, 20, 1, 5, 100, 10));
    ldb_order_info row{};
    // A recognisable fill pattern: a miss that cleared or partly wrote the buffer would differ
    // from the copy compared below.
    std::memset(&row, 0x5A, sizeof row);
    const ldb_order_info untouched = row;
    EXPECT_EQ(1, m_db.ReadOrderTradeIndexL(kMarket, ldb_order_key_l{21, 2, 1}, &row));
    // The activity time is left at zero, so fill 20 is missed although it exists. Setting it to 10
    // below finds the row, which shows that the time is part of this key.
    ldb_order_key_fill fill{20, 2, 11};
    EXPECT_EQ(1, m_db.ReadOrderTradeIndexFillNo(&fill, &row, kMarket));
    EXPECT_EQ(0, std::memcmp(&row, &untouched, sizeof row));
    fill.lActivityTime = 10;
    EXPECT_EQ(0, m_db.ReadOrderTradeIndexFillNo(&fill, &row, kMarket));
    EXPECT_EQ(1.0, row.dOrderNumber);
    const ldb_order_key_a a = KeyA(1, 2, 10, 20);
    // With a last argument of 1 the read needs no lock from the caller; with 0 it runs under the
    // lock taken and freed around it below.
    EXPECT_EQ(0, m_db.ReadOrderTradeIndexB(&a, &row, kMarket, 1));
    ASSERT_EQ(0, m_db.LDBRecLock(ldbrec::kOrder, "r", kMarket));
    EXPECT_EQ(0, m_db.ReadOrderTradeIndexB(&a, &row, kMarket, 0));
    ASSERT_EQ(0, m_db.LDBRecFree(ldbrec::kOrder, kMarket));

    // The auction row is 296 bytes: nothing after it in the caller's buffer is written.
    AddAuction(Trade<ldb_auction_order_info>(2, 30, 2, 1, 1, 1));
    // 296 bytes for the row and 16 guard bytes of 0xEE after it. Writing a longer row would change
    // some of the guard bytes.
    std::vector<uint8_t> buffer(312, 0xEE);
    EXPECT_EQ(0, m_db.ReadAuctionOrderTradeIndexL(kMarket, ldb_order_key_l{30, 2, 2},
                                                  reinterpret_cast<ldb_auction_order_info*>(buffer.data())));
    for (size_t i = 296; i < buffer.size(); ++i) EXPECT_EQ(0xEE, buffer[i]) << i;
    ldb_auction_order_info arow{};
    EXPECT_EQ(0, m_db.ReadAuctionOrderTradeByKeyA(KeyA(2, 2, 1, 30), &arow, kMarket));
    // Key a belongs to order 1, which exists among the ordinary orders but not in the auction
    // store, so the two stores are shown to be separate.
    EXPECT_EQ(LDB_ABSENT, m_db.ReadAuctionOrderTradeIndexB(&a, &arow, kMarket, 1));
}

TEST_F(OrderStoreTest, WalksBackToTheTradeOfAKey) {
    AddRow(Trade(1, 10, 1, 5, 100, 10));
    AddRow(Order(1, 1, 1));
    AddRow(Trade(2, 11, 1, 5, 100, 11));
    ldb_order_info row{};
    EXPECT_EQ(0, m_db.ReadTradeIndexB(kMarket, KeyA(1, 2, 10, 10), &row));
    EXPECT_EQ(10, row.lFillNumber);
    // From order 2's key back: order 1's trade is not order 2's.
    EXPECT_NE(0, m_db.ReadTradeIndexB(kMarket, KeyA(2, 2, 0, 10), &row));
    EXPECT_EQ(LDB_ABSENT, m_db.ReadTradeIndexB(kMarket, KeyA(0.5, 1), &row));
    // No such row is stored; the nearest at or below time 99 and fill 99 is order 1's trade.
    EXPECT_EQ(0, m_db.ReadTrdInfoLE(KeyA(1, 2, 99, 99), &row, kMarket));
    EXPECT_EQ(10, row.lFillNumber);

    // The auction walk stops at the nearest earlier row of the fill number, of any order.
    AddAuction(Trade<ldb_auction_order_info>(1, 40, 1, 5, 100, 10));
    AddAuction(Order<ldb_auction_order_info>(2, 1, 1));
    ldb_auction_order_info arow{};
    // The walk starts behind order 2's row, whose fill is 0, passes it, and stops at order 1's
    // trade with fill 40. The ordinary walk above would refuse a row of another order.
    EXPECT_EQ(0, m_db.ReadAuctionTradeIndexB(kMarket, KeyA(2, 2, 0, 40), &arow));
    EXPECT_EQ(1.0, arow.dOrderNumber);
    EXPECT_EQ(0, m_db.ReadAuctionTrdInfoLE(KeyA(3, 0), &arow, kMarket));
    EXPECT_EQ(2.0, arow.dOrderNumber);
}

TEST_F(OrderStoreTest, OpenOrdersFromAKey) {
    LdbOrderList rows;
    const ldb_order_key_a start = KeyA(0, 0);
    EXPECT_EQ(LDB_ABSENT, m_db.ReadOrderTradeIndexForRTO(&start, rows, kMarket));
    AddRow(Order(1, 1, 1));
    AddRow(Order(2, 2, 0));
    AddRow(Order(2, 5, 1));
    AddRow(Order(3, 3, 1));
    AddRow(Trade(3, 9, 1, 1, 1, 1));
    EXPECT_EQ(LDB_OK, m_db.ReadOrderTradeIndexForRTO(&start, rows, kMarket));
    // Of five rows, orders 1 and 3 remain: order 2 has a superseded state and a cancelled latest
    // one, and the trade of order 3 is not an order state.
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(1.0, rows[0]->dOrderNumber);
    EXPECT_EQ(3.0, rows[1]->dOrderNumber);
    EXPECT_EQ(3, rows[1]->iOrderTradeStatus);
    rows.clear();
    const ldb_order_key_a beyond = KeyA(10, 0);
    EXPECT_EQ(LDB_ABSENT, m_db.ReadOrderTradeIndexForRTO(&beyond, rows, kMarket));
    EXPECT_TRUE(rows.empty());

    // A refused lock is not "no open orders".
    Close(kMarket);
    EXPECT_EQ(LDB_LOCKFAIL, m_db.ReadOrderTradeIndexForRTO(&start, rows, kMarket));
    LdbSpreadOrderList spreads;
    const ldb_spd_order_key none{};
    EXPECT_EQ(LDB_LOCKFAIL, m_db.ReadSpdOrderTradeIndexForRTO(&none, spreads, kMarket));
    EXPECT_TRUE(rows.empty());
    Reopen(kMarket);
}

TEST_F(OrderStoreTest, RewritesAndPriceUpdates) {
    ldb_order_info o = Order(1, 1, 1);
    o.lPrice = 100;
    o.cTermsCharC = '2';
    AddRow(o);
    const ldb_order_key_a k = KeyA(1, 1);
    // These two codes report success yet leave the price at 100, so a return of 0 does not mean
    // that the price was changed. Code 2040 below does change it and also turns cTermsCharC from
    // '2' to '0'.
    for (int code : {2042, 2072}) {
        EXPECT_EQ(0, m_db.UpdateLDBIndexBRec(&k, code, 555, kMarket));
        EXPECT_EQ(100, All()[0].lPrice);
    }
    EXPECT_EQ(0, m_db.UpdateLDBIndexBRec(&k, 2040, 555, kMarket));
    EXPECT_EQ(555, All()[0].lPrice);
    EXPECT_EQ('0', All()[0].cTermsCharC);
    EXPECT_EQ(0, All()[0].lRejectMark);  // the sort price is market 0's
    const ldb_order_key_a missing = KeyA(9, 1);
    EXPECT_EQ(LDB_ABSENT, m_db.UpdateLDBIndexBRec(&missing, 2040, 1, kMarket));

    ldb_order_info changed = All()[0];
    changed.lVolume = 77;
    // A missing row is reported as LDB_STOREFAIL here but as LDB_ABSENT by UpdateLDBIndexBRec
    // above, so callers cannot share one check for both.
    EXPECT_EQ(LDB_STOREFAIL, m_db.RewriteOrdTrdLDB(missing, &changed, kMarket));
    EXPECT_EQ(0, m_db.RewriteOrdTrdLDB(k, &changed, kMarket));
    EXPECT_EQ(77, All()[0].lVolume);
    changed.lVolume = 78;
    EXPECT_EQ(0, m_db.RewriteOrdTrdLDB_Ptr_sIndexB(&k, &changed, kMarket, 1));
    EXPECT_EQ(78, All()[0].lVolume);
    // Without its own transaction it overwrites the row the caller positioned, under the caller's lock.
    ASSERT_EQ(0, m_db.BeginTransaction(kMarket));
    ASSERT_EQ(0, m_db.LDBRecLock(ldbrec::kOrder, "w", kMarket));
    ldb_order_info positioned{};
    // This read sets the position that the rewrite below overwrites, so it has to come after the
    // write lock and directly before the rewrite.
    ASSERT_EQ(0, m_db.ReadOrderTradeIndexB(&k, &positioned, kMarket, 0));
    changed.lVolume = 79;
    EXPECT_EQ(0, m_db.RewriteOrdTrdLDB(k, &changed, kMarket, 0));
    ASSERT_EQ(0, m_db.EndTransaction(kMarket));
    EXPECT_EQ(79, All()[0].lVolume);

    AddRow(Trade(2, 40, 2, 1, 1, 1));
    ldb_order_info trade = Trade(2, 40, 2, 9, 1, 1);
    EXPECT_EQ(0, m_db.RewriteOrderInfoLDB(kMarket, ldb_order_key_l{40, 2, 2}, &trade));
    // The side is part of the key: fill 40 was stored as a sell, so the buy key finds nothing and
    // the call answers 1.
    EXPECT_EQ(1, m_db.RewriteOrderInfoLDB(kMarket, ldb_order_key_l{40, 2, 1}, &trade));
    ldb_order_info read{};
    ASSERT_EQ(0, m_db.ReadOrderTradeIndexL(kMarket, ldb_order_key_l{40, 2, 2}, &read));
    EXPECT_EQ(9, read.lFillQty);
}

TEST_F(OrderStoreTest, StopLossTriggerRewritesOrDeletesTheRow) {
    AddRow(Order(1, 1, 1));
    AddRow(Order(2, 1, 1));
    STOP_NOTIFICATION n{};
    n.key = KeyA(1, 1);
    n.nMarket = 1;
    n.iBookType = 1;
    n.lLastModified = 300;
    n.lEntryDateTime = 299;
    n.lHostStamp[0] = 7;
    n.lHostStamp[1] = 8;
    EXPECT_EQ(0, m_db.UpdateOnStopNotfnLDB(n));
    ldb_order_info row{};
    ASSERT_EQ(0, m_db.ReadOrderTradeIndexA(KeyA(1, 1), &row, kMarket));
    EXPECT_EQ(300, row.lLastModified);
    EXPECT_EQ(299, row.lEntryDateTime);
    // The notice has one entry time, and it lands in both lEntryDateTime and lFirstEntryTime.
    EXPECT_EQ(299, row.lFirstEntryTime);
    EXPECT_EQ(8, row.lHostStamp[1]);
    n.nMarket = 5;
    n.lLastModified = 400;
    EXPECT_EQ(0, m_db.UpdateOnStopNotfnLDB(n));
    n.nMarket = 1;
    n.key = KeyA(2, 1);
    n.bDelete = 1;
    EXPECT_EQ(0, m_db.UpdateOnStopNotfnLDB(n));
    EXPECT_EQ(1u, All().size());
    // The same deletion again fails because order 2 is already gone; a caller repeating a notice
    // must expect a nonzero code.
    EXPECT_NE(0, m_db.UpdateOnStopNotfnLDB(n));
}

TEST_F(OrderStoreTest, ContractRowsFollowKeyGThenEnd) {
    AddRow(Trade(1, 1, 1, 1, 1, 1));
    AddRow(Trade(2, 2, 1, 1, 1, 2));
    AddRow(Trade(3, 3, 1, 1, 1, 3, "ZZZ"));
    const ldb_order_key_g g = KeyG(2);
    ldb_order_info row{};
    ASSERT_EQ(0, m_db.ReadOrderTradeIndexG(&g, &row, kMarket));
    EXPECT_EQ(1.0, row.dOrderNumber);
    EXPECT_EQ(0, m_db.ReadOrderTrade(&row, kMarket));
    EXPECT_EQ(2.0, row.dOrderNumber);
    // The next row belongs to ZZZ, so the walk ends with the contract. The buffer still holds
    // order 2, and its contents alone do not tell that the walk is over.
    EXPECT_EQ(LDB_ABSENT, m_db.ReadOrderTrade(&row, kMarket));
    EXPECT_EQ(2.0, row.dOrderNumber);
    // Positions at the first row again, so that the second kind of step starts from the same
    // place.
    ASSERT_EQ(0, m_db.ReadOrderTradeIndexG(&g, &row, kMarket));
    // Unlike ReadOrderTrade, this step does not stop at the contract: two calls lead from order 1
    // over order 2 to order 3 of ZZZ. Callers have to compare the contract themselves.
    EXPECT_EQ(0, m_db.ReadOrderTradeNxtIndexG(nullptr, &row, kMarket));
    EXPECT_EQ(0, m_db.ReadOrderTradeNxtIndexG(nullptr, &row, kMarket));
    EXPECT_EQ(3.0, row.dOrderNumber);
}

}  // namespace
