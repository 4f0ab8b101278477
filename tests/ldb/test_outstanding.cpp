// Outstanding-order pages, totals and the contract jump over market 1's order and auction rows.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ldb/master_fixture.h"

namespace {

// The model: rows of the filter's symbol and of the page's side belong; another symbol stops.
class FakeModel : public IOSOrdersModel {
public:
    // Three answers are possible: 0 with *stop set for another symbol, 0 with *stop untouched for
    // a row of the other side, and 1 for a row that belongs. The middle one lets a page walk past
    // such a row and go on. *stop is set here but never cleared, so the caller has to start it at
    // zero.
    int MatchOrderRowByType(const ldb_order_key_contract& filter, const ldb_order_info& row, int side, int* stop,
                            int /*action*/) override {
        ++calls;
        if (std::strcmp(row.cSymbol, filter.cSymbol) != 0) {
            *stop = 1;
            return 0;
        }
        return row.iBuySell == side;
    }
    // displayRows must point to a std::vector<double>, because the cast cannot check it; Page
    // hands in &m_page.
    void AddRecordData(const ldb_order_info& row, int /*side*/, void* displayRows) override {
        static_cast<std::vector<double>*>(displayRows)->push_back(row.dOrderNumber);
    }
    int MatchOrderRowToContract(const ldb_order_key_contract& filter, const ldb_order_info& row, int* stop) override {
        if (std::strcmp(row.cSymbol, filter.cSymbol) != 0) {
            *stop = 1;
            return 0;
        }
        return 1;
    }
    // A return of 0 accepts the row and 1 passes over it. With the filter on AAA, a row of AAA
    // gives 1 and a row of BBB gives 0.
    int IsOrderRowFilteredOut(const ldb_order_key_contract& filter, const ldb_auction_order_info& row,
                              const char* /*optionType*/) override {
        // Next contract: a symbol after the filter's.
        return std::strcmp(row.cSymbol, filter.cSymbol) > 0 ? 0 : 1;
    }
    // Counts calls of MatchOrderRowByType alone, so zero shows that the page never asked the model
    // about a row.
    int calls = 0;
};

class OutstandingTest : public MasterDbTest {
protected:
    // Takes the price as a positive number for both sides. Fields not set here stay zero, among
    // them iCALevel, which Filter also sets to zero.
    static ldb_order_info Row(double number, const char* symbol, int16_t side, int32_t price, int32_t time,
                              int32_t remaining = 10, int16_t aux = 0) {
        ldb_order_info r{};
        r.iOrderTradeStatus = 1;
        r.iLatestStatus = 1;
        r.dOrderNumber = number;
        Set(r.cInstrumentName, "FUTIDX");
        Set(r.cSymbol, symbol);
        Set(r.cSeries, "XX");
        r.lExpiryDate = 500;
        r.lStrikePrice = -1;
        Set(r.cOptionType, "XX");
        r.iBuySell = side;
        // Buys at 100 and 110 become -100 and -110, so ascending key order puts the higher bid
        // first.
        r.lPrice = side == 1 ? -price : price;  // buy prices are stored negated
        r.lLastModified = time;
        r.lTotalVolRemaining = remaining;
        r.iAuxKeyField = aux;
        r.iBookType = 1;
        r.iMarketType = 1;
        return r;
    }
    static ldb_order_key_contract Filter(const char* symbol, int32_t price, int32_t time, int16_t aux = 0,
                                         int16_t bookType = 0) {
        ldb_order_key_contract f;
        // Has to come before the assignments below. A field they miss then holds 0x5A bytes
        // instead of a harmless-looking zero, so a call that depends on it shows up in the
        // results.
        std::memset(&f, 0x5A, sizeof f);  // bytes the model leaves unset
        Set(f.cInstrumentName, "FUTIDX");
        Set(f.cSymbol, symbol);
        Set(f.cSeries, "XX");
        f.lExpiryDate = 500;
        f.lStrikePrice = -1;
        Set(f.cOptionType, "XX");
        f.iCALevel = 0;
        f.iLatestStatus = 1;
        f.lPrice = price;
        f.lLastModified = time;
        f.iAuxKeyField = aux;
        f.iBookType = bookType;
        return f;
    }
    void AddRow(const ldb_order_info& r) { Add(kMarket, ldbrec::kOrder, &r); }

    FakeModel m_model;
    std::vector<double> m_page;
    // The tests use the boundary rows at the index equal to the side, [1] for buy and [2] for
    // sell, hence three elements.
    ldb_order_info m_first[3]{}, m_last[3]{};
    int32_t m_flags[2] = {0, 0};

    // Only m_page is reset between calls. The boundary rows, the flags and the model's call count
    // carry over, so a test that pages twice must set again those it relies on.
    int Page(int action, const ldb_order_key_contract& f, int size, int side = 1, int selector = 1) {
        m_page.clear();
        return m_db.GetAllFOLDBOORecords(action, &f, &m_page, size, side, &m_model, m_first, m_last, selector, 0,
                                         m_flags);
    }
};

TEST_F(OutstandingTest, PageSizeZeroReadsNothing) {
    // A row that would match is stored, so the empty page below is due to the size and not to an
    // empty table.
    AddRow(Row(1, "NIVRA", 1, 100, 10));
    EXPECT_EQ(Page(1, Filter("NIVRA", INT_MIN, 0), 0), LDB_OK);
    EXPECT_TRUE(m_page.empty());
    EXPECT_EQ(m_model.calls, 0);
}

TEST_F(OutstandingTest, ForwardPageEndsWhereTheContractEnds) {
    AddRow(Row(1, "NIVRA", 1, 100, 10));
    AddRow(Row(2, "NIVRA", 1, 110, 11));
    AddRow(Row(3, "NIVRA", 2, 120, 12));
    AddRow(Row(4, "NIVRA", 1, 105, 13));
    AddRow(Row(5, "ZOVL", 1, 100, 14));
    // INT_MIN sorts before every negated buy price, so the read starts at order 2 (-110). Orders 4
    // and 1 follow, order 3 is passed over as a sell, and ZOVL ends the walk short of the ten rows
    // asked for.
    EXPECT_EQ(Page(1, Filter("NIVRA", INT_MIN, 0), 10), LDB_OK);
    // Buy side from the highest price down.
    EXPECT_EQ(m_page, (std::vector<double>{2, 4, 1}));
    EXPECT_EQ(m_first[1].dOrderNumber, 2);
    EXPECT_EQ(m_last[1].dOrderNumber, 1);
    // A page that fills: the last read succeeded.
    EXPECT_EQ(Page(1, Filter("NIVRA", INT_MIN, 0), 2), LDB_OK);
    EXPECT_EQ(m_page, (std::vector<double>{2, 4}));
    // Nothing after the sell side's last row: the key is exhausted.
    EXPECT_EQ(Page(1, Filter("NIVRA", 0, 0), 10, 2), LDB_OK);  // stopped by ZOVL
    EXPECT_EQ(m_page, (std::vector<double>{3}));
    // LDB_ABSENT does not mean an empty page: order 5 is delivered, and then the table ends with
    // no row of another symbol to stop at.
    EXPECT_EQ(Page(1, Filter("ZOVL", INT_MIN, 0), 10), LDB_ABSENT);
    EXPECT_EQ(m_page, (std::vector<double>{5}));
}

TEST_F(OutstandingTest, PagingBackSkipsRowsOfTheSameTimeBeforeTheBoundary) {
    AddRow(Row(1, "NIVRA", 2, 90, 5));
    // Orders 3, 4 and 5 share price 100 and time 20, so only the last argument, the aux field,
    // sets their keys apart.
    AddRow(Row(3, "NIVRA", 2, 100, 20, 10, 1));
    AddRow(Row(4, "NIVRA", 2, 100, 20, 10, 2));
    AddRow(Row(5, "NIVRA", 2, 100, 20, 10, 3));
    m_first[2] = Row(5, "NIVRA", 2, 100, 20, 10, 3);
    // The model's key value lies on order 4; the row before it (3) is of the same time and an
    // earlier order, so the walk steps forward to the boundary (5) and, with the flag clear,
    // one row back again.
    EXPECT_EQ(Page(4, Filter("NIVRA", 100, 20, 2, 1), 10, 2), LDB_ABSENT);
    EXPECT_EQ(m_page, (std::vector<double>{4, 3, 1}));
    // The call writes the boundary rows as well as reading them, so the boundary is set again
    // before the second page.
    m_first[2] = Row(5, "NIVRA", 2, 100, 20, 10, 3);
    // With the flag set, the walk does not step back from the boundary, so order 5 itself opens
    // the page.
    m_flags[1] = 1;
    EXPECT_EQ(Page(4, Filter("NIVRA", 100, 20, 2, 1), 10, 2), LDB_ABSENT);
    EXPECT_EQ(m_page, (std::vector<double>{5, 4, 3, 1}));
}

TEST_F(OutstandingTest, TotalsAddToWhatTheCallerHolds) {
    AddRow(Row(1, "NIVRA", 1, 100, 10, 100));
    AddRow(Row(2, "NIVRA", 2, 110, 11, 50));
    AddRow(Row(3, "NIVRA", 2, 120, 12, 25));
    AddRow(Row(4, "ZOVL", 1, 100, 14, 1000));
    // Starting from 1 instead of 0 tells adding from overwriting: 1 + 100 = 101 for buys and 1 +
    // 50 + 25 = 76 for sells. ZOVL's 1000 stays out.
    double totals[2] = {1, 1};
    const ldb_order_key_contract f = Filter("NIVRA", INT_MIN, 0);
    EXPECT_EQ(m_db.GetFOOOTotals(&f, totals, 1, &m_model), LDB_OK);
    EXPECT_EQ(totals[0], 101);
    EXPECT_EQ(totals[1], 76);
}

TEST_F(OutstandingTest, StopLossKeyFromTheFilter) {
    ldb_order_key_contract f = Filter("NIVRA", 4500, 77, 0, 3);
    f.iCALevel = 2;
    ldb_order_key_stoploss k;
    // Filled with a nonzero pattern, so the zeros expected in dOrderNumber and iAuxKeyField must
    // have been written by the call.
    std::memset(&k, 0x77, sizeof k);
    m_db.FillIndexForStopLossBookFO(&k, &f);
    EXPECT_STREQ(k.cInstrumentName, "FUTIDX");
    EXPECT_STREQ(k.cSymbol, "NIVRA");
    EXPECT_STREQ(k.cSeries, "XX");
    EXPECT_EQ(k.lExpiryDate, 500);
    EXPECT_EQ(k.iCALevel, 2);
    EXPECT_EQ(k.iBookType, 3);
    EXPECT_EQ(k.iLatestStatus, 1);
    EXPECT_EQ(k.lPrice, 4500);
    EXPECT_EQ(k.lLastModified, 77);
    EXPECT_EQ(k.dOrderNumber, 0);
    EXPECT_EQ(k.iAuxKeyField, 0);
}

TEST_F(OutstandingTest, SingleRowReadWithAnUnknownActionGivesAZeroedRow) {
    AddRow(Row(1, "NIVRA", 1, 100, 10));
    const ldb_order_key_contract f = Filter("NIVRA", INT_MIN, 0);
    // Starts as order 9, so a zero order number afterwards proves that the failed read cleared the
    // row.
    ldb_order_info row = Row(9, "X", 1, 1, 1);
    EXPECT_EQ(m_db.GetFOLDBOORecords(6, &f, &row), LDB_ABSENT);
    EXPECT_EQ(row.dOrderNumber, 0.0);
    EXPECT_EQ(m_db.GetFOLDBOORecords(1, &f, &row), LDB_OK);
    EXPECT_EQ(row.dOrderNumber, 1);
}

TEST_F(OutstandingTest, ContractJumpOverTheAuctionRows) {
    auto auction = [&](double number, const char* symbol, int32_t strike) {
        ldb_order_info r = Row(number, symbol, 1, 100, 10);
        Set(r.cInstrumentName, "EQUITY");
        Set(r.cSeries, "GS");
        r.lStrikePrice = strike;
        r.lExpiryDate = -1;
        r.iCALevel = 1;
        ldb_auction_order_info a{};
        // Copies only as many bytes as the auction record has, which needs that record to be no
        // larger than ldb_order_info and to share its leading layout.
        std::memcpy(&a, &r, sizeof a);
        Add(kMarket, ldbrec::kAuctionOrder, &a);
    };
    OS_CONTRACT_TEXT text{};
    int32_t messageId = 0;
    OS_JUMP_REQUEST req{1, Filter("AAA", 0, 0), &text, 1, &messageId, &m_model};
    // With no auction rows at all the message is 65090; the last call below, where rows exist but
    // none lies after the filter, gives 61235. Both return -1, so only the message tells them
    // apart.
    EXPECT_EQ(m_db.GetNewSecurityCMAuction(req), -1);
    EXPECT_EQ(messageId, 65090);

    auction(1, "AAA", 12345);
    auction(2, "BBB", 5);
    req.nDirection = 3;
    EXPECT_EQ(m_db.GetNewSecurityCMAuction(req), LDB_OK);
    EXPECT_EQ(text.cMark, 'A');
    EXPECT_STREQ(text.cSymbol, "BBB");
    EXPECT_STREQ(text.cSeries, "GS");
    // The strike of 5 is shown in hundredths with the zero filled in.
    EXPECT_STREQ(text.cStrikeText, "0.05");
    EXPECT_STREQ(text.cCALevelText, "1");

    req.filter = Filter("BBB", 0, 0);
    EXPECT_EQ(m_db.GetNewSecurityCMAuction(req), -1);
    EXPECT_EQ(messageId, 61235);
}

TEST_F(OutstandingTest, CapitalMarketSingleRowReadsMarketZerosBook) {
    ASSERT_EQ(ldb::CreateDatabaseFiles(m_root / "User8", "User8"), DB_OKAY);
    ASSERT_EQ(m_db.OpenDatabase(nullptr, nullptr, 0, "User8", "s", nullptr, nullptr, 0), LDB_OK);
    for (const ldb_order_info& r : {Row(1, "AQZ", 1, 100, 5), Row(2, "BANK", 1, 200, 6), Row(3, "BANK", 1, 300, 7)})
        Add(0, ldbrec::kOrder, &r);
    // The key value in the key's layout: symbol, series, CA level, latest status, price, time.
    ldb_order_key_cm key{};
    // The bytes not copied stay zero from the initializer, which ends both texts and leaves the CA
    // level and the time at zero.
    std::memcpy(key.Value, "BANK", 4);
    std::memcpy(key.Value + 11, "XX", 2);
    const int16_t latest = 1;
    std::memcpy(key.Value + 16, &latest, 2);
    // -250 falls between order 3 (-300) and order 2 (-200), so neither direction meets an equal
    // price: forward gives 2, backward gives 3.
    const int32_t price = -250;
    std::memcpy(key.Value + 20, &price, 4);
    ldb_order_info row{};
    // Forward from the value: the next row in the book (buy prices stored negated).
    EXPECT_EQ(m_db.GetCMLDBOORecords(1, &key, &row), LDB_OK);
    EXPECT_EQ(row.dOrderNumber, 2.0);
    // Backward: the row before it.
    EXPECT_EQ(m_db.GetCMLDBOORecords(4, &key, &row), LDB_OK);
    EXPECT_EQ(row.dOrderNumber, 3.0);
    // Nothing after the last row: -2 and a zeroed row.
    std::memcpy(key.Value, "ZZZ", 4);
    EXPECT_EQ(m_db.GetCMLDBOORecords(1, &key, &row), LDB_ABSENT);
    EXPECT_EQ(row.dOrderNumber, 0.0);
    m_db.CloseDatabase(0);
}

TEST_F(OutstandingTest, RefusedLockIsReportedInABox) {
    // Market 0's database is not open here, so its lock cannot be had.
    platform::ClearMessageBoxRecords();
    ldb_order_key_cm key{};
    ldb_order_info row = Row(9, "X", 1, 1, 1);
    EXPECT_EQ(m_db.GetCMLDBOORecords(1, &key, &row), LDB_LOCKFAIL);
    const auto boxes = platform::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error while locking record in Outstanding Orders");
    EXPECT_EQ(boxes[0].caption, "RazeVuro");
    EXPECT_EQ(boxes[0].type & MB_ICONERROR, MB_ICONERROR);
}

}  // namespace
