// The contract and price checks of an order against a database loaded from the test host's master
// files: each refusal with its message id and form field, the record the contract check fills,
// the trader's limits, triggers, and the question of a price far from the reference price.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "ldb/records.h"
#include "orders/pricetext.h"
#include "platform/msgbox.h"
#include "tests/common/pump_until.h"
#include "tests/orders/order_db_fixture.h"

namespace orderstest {
namespace {

// The contract and price steps of a book's sequence, run as the validation runs them: on the
// record stored into the object, with the contract record zeroed first.
class SequencedOrder : public COrderFO {
public:
    int Check(const ORDER_INFO& order) {
        Store(order);
        switch (order.iBookType) {
        case kBookStopLoss:
        case kBookMarketIfTouched:
            return CheckContract() && CheckPrice() && CheckTriggerPrice() && CheckTriggerAgainstLimit();
        case kBookNegotiated: return CheckContract() && CheckPrice() && CheckPriceNotZero();
        case kBookAuction: return CheckAuctionContract() && CheckAuctionPrice();
        default: return CheckContract() && CheckPrice();
        }
    }
    int CheckCloseOut(const ORDER_INFO& order) {
        Store(order);
        return CheckContract() && CheckPriceForCloseOut();
    }
    // The regular lot's contract, price and reference-price steps; original: the order as fetched.
    int CheckWithReference(const ORDER_INFO& order, const ORDER_INFO* original = nullptr) {
        Store(order);
        if (original != nullptr) m_OrigOrder = *original;
        return CheckContract() && CheckPrice() && ConfirmReferencePrice();
    }

private:
    void Store(const ORDER_INFO& order) {
        m_Order = order;
        m_Security = ldb_security_info{};
        m_nErrorId = -1;
        m_nErrorField = 0;
    }
};

struct CheckOutcome {
    int result;
    int id;
    int field;
};

CheckOutcome OutcomeOf(SequencedOrder& order, int result) {
    std::string text;
    int field = 0;
    const int id = order.GetErrorText(text, &field);
    return {result, id, field};
}

void ExpectOutcome(const CheckOutcome& out, const CheckOutcome& expected, const std::string& what) {
    EXPECT_EQ(out.result, expected.result) << what;
    EXPECT_EQ(out.id, expected.id) << what;
    EXPECT_EQ(out.field, expected.field) << what;
}

class OrderChecksTest : public OrderDbTest {
protected:
    void SetUpMarket(testhost::GeneratedMarket& m) override {
        // GAMMA's futures: suspended, not eligible, not yet admitted.
        Line(m, "FUTIDX", "GAMMA", 0).status[0] = 3;
        Line(m, "FUTIDX", "GAMMA", 1).eligibility[0] = '0';
        Line(m, "FUTIDX", "GAMMA", 2).admissionDate = Day("20DEC2031");
        // DELTA's: matured yesterday, expelled, expelled and readmitted today; the last has no
        // tick of its own.
        Line(m, "FUTIDX", "DELTA", 0).expiry = testhost::ExpiryAhead(0, Day("09DEC2031"));
        Line(m, "FUTIDX", "DELTA", 1).expulsionDate = Day("01DEC2031");
        testhost::ContractLine& back = Line(m, "FUTIDX", "DELTA", 2);
        back.expulsionDate = Day("01DEC2031");
        back.readmissionDate = Day("10DEC2031");
        back.tickSize = 0;
        // BETA's second futures trades without a band: the trader's limits must hold all the same.
        testhost::ContractLine& noBand = Line(m, "FUTIDX", "BETA", 1);
        noBand.bandLow = 0;
        noBand.bandHigh = 0;
        // A corporate action has adjusted ALPHA's first call.
        Line(m, "OPTIDX", "ALPHA", 0, "CE").caLevel = 1;
        // A contract of the normal market without expiry: no auction order may name it.
        testhost::ContractLine other = Line(m, "FUTIDX", "ALPHA");
        other.token = 3000;
        other.instrument = "FUTIDX";
        other.symbol = "VORAN";
        other.expiry = -1;
        other.strike = -1;
        m.contracts.push_back(other);
    }
    void SetUp() override {
        OrderDbTest::SetUp();
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord&) { return answer.load(); });
        platform::ClearMessageBoxRecords();
    }

    static int32_t Day(const char* date) {
        return CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, date, nullptr, nullptr, nullptr, nullptr);
    }
    ORDER_INFO Futures(const char* symbol, int nth, int16_t side, const char* price, int16_t book = kBookRegularLot,
                       const char* instrument = "FUTIDX") const {
        return NewOrder(book, side, instrument, symbol, ExpiryText(nth), "", "", price);
    }
    // Adds the trader's limit record of a contract (buy low, buy high, sell low, sell high).
    void AddLimit(const testhost::ContractLine& c, int32_t buyLow, int32_t buyHigh, int32_t sellLow, int32_t sellHigh,
                  int32_t active) {
        ldb_ord_ent_lim l{};
        Set(l.cInstrumentName, c.instrument.c_str());
        Set(l.cSymbol, c.symbol.c_str());
        l.lExpiryDate = c.expiry;
        l.lStrikePrice = c.strike;
        std::memcpy(l.cOptionType, c.optionType.c_str(), 2);
        l.lLimits[0] = buyLow;
        l.lLimits[1] = buyHigh;
        l.lLimits[2] = sellLow;
        l.lLimits[3] = sellHigh;
        l.lLimits[4] = active;
        Add(kMarket, ldbrec::kOrderEntryLimit, &l);
    }
    std::vector<platform::MessageBoxRecord> Boxes() const { return platform::MessageBoxRecords(); }

    std::atomic<int> answer{IDYES};
};

TEST_F(OrderChecksTest, TheContractCheckFillsTheContractRecordAndTheFuturesFields) {
    SequencedOrder order;
    // A futures contract's strike and option type are the check's, whatever the form held.
    ORDER_INFO o = NewOrder(kBookRegularLot, 1, "FUTIDX", "BETA", ExpiryText(2), "1234", "CE", "100.00");
    ASSERT_EQ(order.Check(o), 1);
    const testhost::ContractLine& line = Line("FUTIDX", "BETA", 2);
    EXPECT_EQ(order.ContractRecord().lToken, line.token);
    EXPECT_EQ(order.Record().lToken, line.token);
    EXPECT_EQ(order.Record().iCALevel, 0);
    EXPECT_STREQ(order.Record().cStrikePrice, "-1");
    EXPECT_STREQ(order.Record().cOptionType, "XX");
    EXPECT_STREQ(order.Record().cSeries, "XX");
    EXPECT_EQ(order.ContractRecord().lTickSize, 5);

    // An option keeps its strike; the adjusted contract is found at its own level.
    ORDER_INFO call = NewOrder(kBookRegularLot, 1, "OPTIDX", "ALPHA", ExpiryText(0), "1000.00", "CE", "12.05");
    ASSERT_EQ(order.Check(call), 1) << OutcomeOf(order, 0).id;
    EXPECT_EQ(order.Record().lToken, Line("OPTIDX", "ALPHA", 0, "CE").token);
    EXPECT_EQ(order.Record().iCALevel, 1);
    EXPECT_STREQ(order.Record().cStrikePrice, "1000.00");
}

TEST_F(OrderChecksTest, ContractRefusalsWithTheirMessageAndField) {
    struct Case {
        const char* what;
        const char* instrument;
        const char* symbol;
        std::string expiry;
        const char* strike;
        const char* option;
        int id;
        int field;
    };
    const Case cases[] = {
        {"no instrument", "", "ALPHA", ExpiryText(0), "", "", 10060, 2},
        {"no symbol", "FUTIDX", "", ExpiryText(0), "", "", 10060, 3},
        {"no expiry", "FUTIDX", "ALPHA", "", "", "", 10060, 5},
        {"an option without strike", "OPTIDX", "ALPHA", ExpiryText(0), "", "CE", 10060, 6},
        {"an instrument the master lacks", "FUTSTK", "ALPHA", ExpiryText(0), "", "", 10060, 2},
        {"an expiry the contract lacks", "FUTIDX", "ALPHA", "16JAN2032", "", "", 10060, 2},
        {"a strike the contract lacks", "OPTIDX", "ALPHA", ExpiryText(0), "1010.00", "CE", 10060, 2},
        {"suspended in the normal market", "FUTIDX", "GAMMA", ExpiryText(0), "", "", 10028, 1},
        {"not eligible for the normal market", "FUTIDX", "GAMMA", ExpiryText(1), "", "", 10027, 1},
        {"admitted after today", "FUTIDX", "GAMMA", ExpiryText(2), "", "", 10036, 3},
        {"matured yesterday", "FUTIDX", "DELTA", "09DEC2031", "", "", 10035, 3},
        {"expelled", "FUTIDX", "DELTA", ExpiryText(1), "", "", 10037, 3},
    };
    for (const Case& c : cases) {
        SequencedOrder order;
        const int result =
            order.Check(NewOrder(kBookRegularLot, 1, c.instrument, c.symbol, c.expiry, c.strike, c.option, "100.00"));
        const CheckOutcome out = OutcomeOf(order, result);
        ExpectOutcome(out, {0, c.id, c.field}, c.what);
    }
    // Readmitted today: tradable again.
    SequencedOrder readmitted;
    EXPECT_EQ(readmitted.Check(Futures("DELTA", 2, 1, "100.00")), 1) << OutcomeOf(readmitted, 0).id;
}

TEST_F(OrderChecksTest, AnAuctionOrderNamesASecurityOfTheAuctionMarket) {
    SequencedOrder order;
    ORDER_INFO o = NewOrder(kBookAuction, 1, "EQUITY", "ORIVA", "", "", "XX", "101.05");
    Set(o.cSeries, "GS");
    ASSERT_EQ(order.Check(o), 1) << OutcomeOf(order, 0).id;
    EXPECT_EQ(order.Record().lToken, 800);

    // A contract without expiry whose token belongs to the normal market.
    ORDER_INFO other = NewOrder(kBookAuction, 1, "FUTIDX", "VORAN", "", "", "XX", "101.05");
    Set(other.cSeries, "XX");
    const CheckOutcome out = OutcomeOf(order, order.Check(other));
    EXPECT_EQ(out.id, 10061);
    EXPECT_EQ(out.field, 3);
}

TEST_F(OrderChecksTest, PricesAndTicksAsATable) {
    // ALPHA's and BETA's futures: tick 0.05, two decimals, base price 100.00. BETA's second has an
    // active trader's limit and no band; its third an inactive limit.
    AddLimit(Line("FUTIDX", "BETA", 1), 9500, 10500, 9600, 10600, 1);
    AddLimit(Line("FUTIDX", "BETA", 2), 9500, 10500, 9600, 10600, 0);
    struct Case {
        const char* what;
        ORDER_INFO order;
        int16_t flags;
        CheckOutcome expected;
    };
    const Case cases[] = {
        {"market price", Futures("ALPHA", 0, 1, "MARKET"), 0, {1, -1, -1}},
        {"market price in any case", Futures("ALPHA", 0, 2, "market"), 0, {1, -1, -1}},
        {"market price of a book-or-cancel order", Futures("ALPHA", 0, 1, "Market"), 2, {0, 65413, 9}},
        {"market price of a book-or-cancel order (3)", Futures("ALPHA", 0, 1, "MARKET"), 3, {0, 65413, 9}},
        {"no price", Futures("ALPHA", 0, 1, ""), 0, {0, 10020, 9}},
        {"letters", Futures("ALPHA", 0, 1, "10a.00"), 0, {0, 10020, 9}},
        {"a point without decimals", Futures("ALPHA", 0, 1, "100."), 0, {0, 10020, 9}},
        {"more decimals than the contract has", Futures("ALPHA", 0, 1, "100.005"), 0, {0, 10020, 9}},
        {"off the tick", Futures("ALPHA", 0, 1, "100.03"), 0, {0, 10016, 9}},
        {"on the tick", Futures("ALPHA", 0, 1, "100.05"), 0, {1, -1, -1}},
        {"a whole number", Futures("ALPHA", 0, 1, "99"), 0, {1, -1, -1}},
        {"one decimal", Futures("ALPHA", 0, 1, "99.5"), 0, {1, -1, -1}},
        {"above the largest price", Futures("ALPHA", 0, 1, "21474836.50"), 0, {0, 65291, 10}},
        {"nine digits without a point", Futures("ALPHA", 0, 1, "123456789"), 0, {0, 65291, 10}},
        {"face value of a rate future", Futures("NIVRA", 0, 1, "100.00", kBookRegularLot, "FUTIRT"), 0, {0, 65386, 10}},
        {"below the face value", Futures("NIVRA", 0, 1, "99.99", kBookRegularLot, "FUTIRT"), 0, {1, -1, -1}},
        {"buy above the trader's limit, no band", Futures("BETA", 1, 1, "105.05"), 0, {0, 10062, 9}},
        {"buy below the trader's limit", Futures("BETA", 1, 1, "94.95"), 0, {0, 10062, 9}},
        {"buy within the trader's limit", Futures("BETA", 1, 1, "105.00"), 0, {1, -1, -1}},
        {"sell below the trader's limit", Futures("BETA", 1, 2, "95.95"), 0, {0, 10062, 9}},
        {"sell within the trader's limit", Futures("BETA", 1, 2, "106.00"), 0, {1, -1, -1}},
        {"an inactive limit", Futures("BETA", 2, 1, "120.00"), 0, {1, -1, -1}},
        {"negotiated at a zero price", Futures("ALPHA", 0, 1, "0.00", kBookNegotiated), 0, {0, 10020, 10}},
        {"negotiated at the market price", Futures("ALPHA", 0, 1, "MARKET", kBookNegotiated), 0, {0, 10020, 10}},
    };
    for (const Case& c : cases) {
        SequencedOrder order;
        ORDER_INFO o = c.order;
        o.iOrderTypeFlags = c.flags;
        const CheckOutcome out = OutcomeOf(order, order.Check(o));
        ExpectOutcome(out, c.expected, c.what);
    }
}

// Every index future with a tick of its own, so that a price-limit setting applies to them all.
class TickedLimitsTest : public OrderChecksTest {
protected:
    void SetUpMarket(testhost::GeneratedMarket& m) override {
        OrderChecksTest::SetUpMarket(m);
        Line(m, "FUTIDX", "DELTA", 2).tickSize = 5;
    }
};

// The dealer's limits set off the tick grid (95.02 to 104.98 on a tick of 0.05) go onto it inwards:
// the lowest price allowed is 95.05 and the highest 104.95, for both sides. Raised to the next
// tick, the maximum would have let 105.00 through.
TEST_F(TickedLimitsTest, LimitsOffTheTickHoldAtTheTickInsideThem) {
    ldb_pricelimit_info setting{};
    Set(setting.cInstrumentName, "FUTIDX");
    setting.cSide = 'O';
    setting.cLimitType = 'Y';
    setting.lLower = 9502;
    setting.lUpper = 10498;
    setting.iCheckLimit = 1;
    gApp.m_pDB->InitOrderPriceLimits(nullptr);
    ASSERT_EQ(gApp.m_pDB->UpdateOrderPriceLimit(setting), 0);
    struct Case {
        const char* price;
        bool passes;
    };
    const Case cases[] = {
        {"95.00", false}, {"95.05", true}, {"100.00", true}, {"104.95", true}, {"105.00", false},
    };
    for (const int16_t side : {1, 2}) {
        for (const Case& c : cases) {
            SequencedOrder order;
            const CheckOutcome out = OutcomeOf(order, order.Check(Futures("ALPHA", 0, side, c.price)));
            ExpectOutcome(out, c.passes ? CheckOutcome{1, -1, -1} : CheckOutcome{0, 10062, 9},
                          std::string(side == 1 ? "buy at " : "sell at ") + c.price);
        }
    }
}

// The same database with the trader's limit rows unreadable (their lock refused).
class CLimitsUnreadableDb : public CRDMDB {
public:
    int GetContractOrderLimit(ldb_ord_ent_lim_key, ldb_ord_ent_lim*, int16_t) override { return LDB_LOCKFAIL; }
};

// A limit row that cannot be read may hold a limit: the order is refused, not let through.
TEST_F(OrderChecksTest, ALimitThatCannotBeReadRefuses) {
    CLimitsUnreadableDb unreadable;
    ASSERT_EQ(unreadable.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON), LDB_OK);
    ASSERT_EQ(unreadable.OpenDatabase(nullptr, nullptr, 0, "User7", "s", nullptr, nullptr, kMarket), LDB_OK);
    CRazeVuroDB* const real = gApp.m_pDB;
    gApp.m_pDB = &unreadable;
    SequencedOrder order;
    const CheckOutcome out = OutcomeOf(order, order.Check(Futures("ALPHA", 0, 1, "100.00")));
    gApp.m_pDB = real;
    unreadable.CloseDatabase(kMarket);
    unreadable.CloseDatabase(LDB_COMMON);
    ExpectOutcome(out, {0, 10062, 9}, "a buy at 100.00");
}

TEST_F(OrderChecksTest, AContractWithoutTickTakesTheMarketsAndNoTickSkipsTheMultipleTest) {
    struct Case {
        int32_t marketTick;
        const char* price;
        CheckOutcome expected;
    };
    const Case cases[] = {
        {5, "100.03", {0, 10016, 9}},
        {5, "100.05", {1, -1, -1}},
        {0, "100.03", {1, -1, -1}},
        {0, "21474836.47", {1, -1, -1}},  // the largest price passes
        {0, "21474836.48", {0, 65291, 10}},
    };
    for (const Case& c : cases) {
        systemInfo.defaultTick = c.marketTick;
        LogOn();
        ASSERT_EQ(gApp.m_MarketSession[1].DefaultTickSize(), c.marketTick);
        SequencedOrder order;
        const CheckOutcome out = OutcomeOf(order, order.Check(Futures("DELTA", 2, 1, c.price)));
        ExpectOutcome(out, c.expected, std::string(c.price) + " tick " + std::to_string(c.marketTick));
    }
    // The close-out price reports the same faults in the price-entry field.
    systemInfo.defaultTick = 5;
    LogOn();
    SequencedOrder closeOut;
    const CheckOutcome out = OutcomeOf(closeOut, closeOut.CheckCloseOut(Futures("DELTA", 2, 1, "100.03")));
    EXPECT_EQ(out.id, 10016);
    EXPECT_EQ(out.field, 10);
}

TEST_F(OrderChecksTest, TriggersAndTheTriggerAgainstTheLimitPrice) {
    struct Case {
        const char* what;
        int16_t book;
        int16_t side;
        const char* price;
        const char* trigger;
        const char* instrument;
        CheckOutcome expected;
    };
    const Case cases[] = {
        {"no trigger", kBookStopLoss, 1, "100.00", "TrgPrice", "FUTIDX", {0, 10015, 22}},
        {"trigger off the tick", kBookStopLoss, 1, "100.00", "99.03", "FUTIDX", {0, 10016, 22}},
        {"trigger above the largest price", kBookStopLoss, 1, "100.00", "21474836.50", "FUTIDX", {0, 65291, 23}},
        {"trigger at the face value", kBookStopLoss, 2, "99.00", "100.00", "FUTIRT", {0, 65386, 23}},
        {"stop-loss buy triggered above its limit", kBookStopLoss, 1, "100.00", "101.00", "FUTIDX", {0, 10051, 23}},
        {"stop-loss buy at the market, any trigger", kBookStopLoss, 1, "MARKET", "101.00", "FUTIDX", {1, -1, -1}},
        {"stop-loss buy triggered below its limit", kBookStopLoss, 1, "101.00", "100.00", "FUTIDX", {1, -1, -1}},
        {"stop-loss sell limited above its trigger", kBookStopLoss, 2, "101.00", "100.00", "FUTIDX", {0, 10050, 23}},
        {"stop-loss sell limited below its trigger", kBookStopLoss, 2, "99.00", "100.00", "FUTIDX", {1, -1, -1}},
        {"if-touched buy limited above its trigger", kBookMarketIfTouched, 1, "101.00", "100.00", "FUTIDX", {0, 10050, 23}},
        {"if-touched buy limited below its trigger", kBookMarketIfTouched, 1, "99.00", "100.00", "FUTIDX", {1, -1, -1}},
        {"if-touched sell at the market", kBookMarketIfTouched, 2, "MARKET", "1.00", "FUTIDX", {0, 10051, 23}},
        {"if-touched sell limited above its trigger", kBookMarketIfTouched, 2, "101.00", "100.00", "FUTIDX", {1, -1, -1}},
    };
    for (const Case& c : cases) {
        const bool rate = std::strcmp(c.instrument, "FUTIRT") == 0;
        ORDER_INFO o = Futures(rate ? "NIVRA" : "ALPHA", 0, c.side, c.price, c.book, c.instrument);
        Set(o.cTriggerPrice, c.trigger);
        SequencedOrder order;
        const CheckOutcome out = OutcomeOf(order, order.Check(o));
        ExpectOutcome(out, c.expected, c.what);
    }
}

TEST_F(OrderChecksTest, AuctionPrices) {
    struct Case {
        const char* price;
        CheckOutcome expected;
    };
    const Case cases[] = {
        {"MARKET", {0, 10020, 10}},  // a market price reads 0
        {"0.00", {0, 10020, 10}},
        {"101.05", {1, -1, -1}},
        {"101.03", {0, 10016, 9}},
        {"101.005", {0, 10020, 9}},
        {"1.2.3", {0, 10020, 9}},
        {"21474836.50", {0, 65291, 10}},
    };
    for (const Case& c : cases) {
        ORDER_INFO o = NewOrder(kBookAuction, 2, "EQUITY", "ORIVA", "", "", "XX", c.price);
        Set(o.cSeries, "GS");
        SequencedOrder order;
        const CheckOutcome out = OutcomeOf(order, order.Check(o));
        ExpectOutcome(out, c.expected, c.price);
    }
}

// ALPHA's first futures has no trades: its reference is the contract's base price, 100.00.
TEST_F(OrderChecksTest, APriceFarFromTheReferenceAsksTheDealerWithNoAsDefault) {
    struct Case {
        int16_t side;
        const char* price;
        bool asked;
    };
    const Case cases[] = {{1, "101.00", true},  {1, "100.95", false}, {1, "150.00", true},
                          {2, "99.00", true},   {2, "99.05", false},  {2, "MARKET", false}};
    for (const Case& c : cases) {
        for (int button : {IDYES, IDNO}) {
            platform::ClearMessageBoxRecords();
            answer = button;
            SequencedOrder order;
            const CheckOutcome out = OutcomeOf(order, order.CheckWithReference(Futures("ALPHA", 0, c.side, c.price)));
            const std::vector<platform::MessageBoxRecord> boxes = Boxes();
            ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u) << c.price;
            if (!c.asked) {
                EXPECT_EQ(out.result, 1) << c.price;
                continue;
            }
            EXPECT_EQ(boxes[0].text,
                      " Order price is significantly away from reference price 100.00 . Please exercise caution. "
                      "Do you still want to continue with the older price?");
            EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
            ExpectOutcome(out, button == IDYES ? CheckOutcome{1, -1, -1} : CheckOutcome{0, 513, 10}, c.price);
        }
    }
}

TEST_F(OrderChecksTest, TheLastTradedPriceIsTheReferenceAndAnUnchangedModificationIsNotAskedAgain) {
    const testhost::ContractLine& c = Line("FUTIDX", "ALPHA", 0);
    ldb_market_info market{};
    market.lToken = c.token;
    market.iMarketType = 1;
    market.LastTradedPrice = 12000;
    Add(LDB_COMMON, ldbrec::kMarketInfo, &market);

    answer = IDNO;
    SequencedOrder order;
    EXPECT_EQ(order.CheckWithReference(Futures("ALPHA", 0, 1, "101.00")), 1);  // 101.00 is below 121.20
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(order.CheckWithReference(Futures("ALPHA", 0, 1, "121.20")), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find("reference price 120.00 ."), std::string::npos);

    // A modification that keeps the book and the price is not asked about again; a new price is.
    platform::ClearMessageBoxRecords();
    ORDER_INFO fetched = Futures("ALPHA", 0, 1, "121.20");
    ORDER_INFO modified = fetched;
    modified.nAction = kActionModify;
    Set(modified.cQuantity, "100");
    EXPECT_EQ(order.CheckWithReference(modified, &fetched), 1);
    EXPECT_TRUE(Boxes().empty());
    Set(modified.cPrice, "121.25");
    EXPECT_EQ(order.CheckWithReference(modified, &fetched), 0);
    EXPECT_EQ(Boxes().size(), 1u);
}

// The reference bound is cut to the contract's decimals as printf cuts it: ties, values just below
// a tie, negatives and a value too long for the text among them.
TEST(PriceUnitsText, RoundsAsPrintfDoes) {
    const double values[] = {0,       0.005,   0.015,     0.125,   2.675,  121.2,    101.00999999,
                             -0.005,  -99.995, 1e-7,      4.35,    1e15,   123456.5, 1e300,
                             -1e300,  99.9949, 100 * 1.01, 0.0 - 0.0};
    for (const double v : values) {
        for (int decimals = -1; decimals <= 7; ++decimals) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.*f", std::clamp(decimals, 0, 6), v);
            EXPECT_EQ(FormatPriceUnits(v, decimals), expected) << v << " " << decimals;
        }
    }
}

// Close-out orders validate on a worker: the question is still asked, on the interface thread.
TEST_F(OrderChecksTest, TheReferenceQuestionFromAWorkerThread) {
    for (int button : {IDYES, IDNO}) {
        platform::ClearMessageBoxRecords();
        answer = button;
        std::atomic<int> result{-1};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            // A thread reaches the database through contexts of its own.
            ASSERT_EQ(m_db.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON), LDB_OK);
            ASSERT_EQ(m_db.OpenDatabase(nullptr, nullptr, 0, "User7", "s", nullptr, nullptr, kMarket), LDB_OK);
            SequencedOrder order;
            result = order.CheckWithReference(Futures("ALPHA", 0, 1, "101.00"));
            m_db.CloseDatabase(kMarket);
            m_db.CloseDatabase(LDB_COMMON);
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
        worker.join();
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
        EXPECT_EQ(result.load(), button == IDYES ? 1 : 0);
    }
}

}  // namespace
}  // namespace orderstest
