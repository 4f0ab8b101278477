// Order validation through ValidateOrder and the close-out entry, against the test host's market:
// each case is the order as a window fills it and the first refusal it must meet (message id and
// field), or -1 for a passed validation.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ldb/records.h"
#include "tests/orders/order_db_fixture.h"

using namespace orderstest;

namespace {

// One row of a validation table. The edit changes an order that is valid as it stands, so the
// expected id points at that change; id and field are both -1 when the order must still pass.
struct Case {
    const char* name;
    std::function<void(ORDER_INFO&)> edit;
    int id;
    int field;
};

// Runs the validation against a generated market whose index futures are given different lots,
// capital and status. The tests take a valid order from Order() or AuctionOrder(), spoil one thing
// in it and read the refusal back from COrderFO.
class ValidationTest : public OrderDbTest {
protected:
    // Adds a participant with status 'S' to the common database once the base fixture has set it
    // up; the cases for a suspended participant name it as PARTS01.
    void SetUp() override {
        OrderDbTest::SetUp();
        ldb_participant_info p{};
        Put(p.cParticipantCode, "PARTS01");
        Put(p.cParticipantName, "SUSPENDED BROKER");
        p.cParticipantStatus = 'S';
        p.lSegmentNumber = 1;
        Add(LDB_COMMON, ldbrec::kParticipant, &p);
    }
    void TearDown() override {
        // gApp outlives the test, so the flag is put back to 0 for the next one.
        gApp.m_bDebarredClients = 0;
        OrderDbTest::TearDown();
    }

    // Takes the field as an array reference, so its size N is known from the type and cannot be
    // passed wrongly. std::string lets callers hand over literals and computed texts alike.
    template <size_t N>
    static void Put(char (&field)[N], const std::string& text) {
        Set(field, text.c_str());
    }

    // Enters the account for the own member with either one symbol or "ALL", which bars it for
    // every symbol.
    void AddDebarred(const char* account, const std::string& symbol) {
        ldb_debarredcli_info d{};
        Put(d.cAccountNumber, account);
        Put(d.cMemberId, kOwnBroker);
        Put(d.cSymbol, symbol);
        Add(LDB_COMMON, ldbrec::kDebarredClient, &d);
    }

    // Lot 25 on the second futures, no lot at all on the third, a small issued capital on the
    // fourth, the fifth not open in the normal market.
    void SetUpMarket(testhost::GeneratedMarket& m) override {
        // Counts the index futures alone, so n is the same index that Contract("FUTIDX", index)
        // and OnFutures take. The changes are tied to these positions: reordering them would move
        // the special cases to other contracts.
        int n = 0;
        for (testhost::ContractLine& c : m.contracts) {
            if (c.instrument != "FUTIDX") continue;
            if (n == 1) c.regularLot = 25;
            // Both lots have to be 0 here, or the contract would still have a lot of its own and
            // the market's would not be used.
            if (n == 2) c.regularLot = c.minimumLot = 0;
            if (n == 3) c.issuedCapital = 1000;
            if (n == 4) c.status[0] = 1;
            ++n;
        }
    }

    const testhost::ContractLine& Contract(const std::string& instrument, int index = 0) const {
        // The index is reduced only on a matching instrument, since && stops before it otherwise.
        // With index 1 the first match compares 1 with 0 and goes on; the second compares 0 with 0
        // and is returned.
        for (const testhost::ContractLine& c : m_market.contracts)
            if (c.instrument == instrument && index-- == 0) return c;
        // A function with a return value cannot use the ASSERT macros, so the failure is recorded
        // and the first contract is returned to keep the reference valid.
        ADD_FAILURE() << "no " << instrument;
        return m_market.contracts.front();
    }

    // A client's order of 100 at 100.00 for the index-th futures contract, as the order window
    // fills it: captions in the fields left empty.
    ORDER_INFO OnFutures(int index, ORDER_INFO o) const {
        // Works on a copy and replaces nothing but symbol and expiry. A case can therefore write o
        // = OnFutures(1, o) and keep the other fields of the order it was given.
        const testhost::ContractLine& c = Contract("FUTIDX", index);
        char expiry[16] = {};
        CUtility::FormatDateTime(c.expiry, expiry, nullptr);
        Put(o.cSymbol, c.symbol);
        Put(o.cExpiryDate, expiry);
        return o;
    }
    // The starting point of most tables: a buy of 100, two lots of 50, at 100.00 for a client
    // account with the own member as participant. It has to pass unchanged, otherwise the refusals
    // would not show what the edits cause.
    ORDER_INFO Order(int16_t book = kBookRegularLot) const {
        ORDER_INFO o = OnFutures(0, NewOrder(book, 1, "FUTIDX", "", "", "", "XX", "100.00"));
        Put(o.cQuantity, "100");
        Put(o.cAccountNumber, "CLIENT1");
        Put(o.cParticipant, kOwnBroker);
        Put(o.cOpBrokerId, kNoCounterParty);
        Put(o.cMinFillQty, kNoMinFill);
        Put(o.cGoodTillDate, kNoDate);
        // 2 stands for a client's order here; the own-account cases set it to 1.
        o.iProClient = 2;
        return o;
    }
    // An order of the auction security.
    ORDER_INFO AuctionOrder() const {
        const testhost::ContractLine& c = Contract("EQUITY");
        // Built on the regular order, then moved to the auction security: series "GS", no expiry,
        // and a quantity of 10 that would be below the futures' minimum lot.
        ORDER_INFO o = Order(kBookAuction);
        Put(o.cInstrumentName, c.instrument);
        Put(o.cSymbol, c.symbol);
        Put(o.cSeries, "GS");
        Put(o.cExpiryDate, "");
        Put(o.cQuantity, "10");
        Put(o.cAuctionNumber, "12");
        return o;
    }

    // Runs the table: each case on a new object, as the order window makes one per order.
    void RunTable(const std::vector<Case>& cases, int16_t book = kBookRegularLot) {
        for (const Case& c : cases) {
            ORDER_INFO o = Order(book);
            c.edit(o);
            COrderFO order;
            const int result = order.ValidateOrder(o);
            std::string text;
            int field = 0;
            EXPECT_EQ(order.GetErrorText(text, &field), c.id) << c.name << ": " << text;
            EXPECT_EQ(field, c.field) << c.name;
            EXPECT_EQ(result, c.id == -1 ? 1 : 0) << c.name;
            // A refusal's text varies with the market, so here it is compared for a passed order
            // only, where it must be empty.
            if (c.id == -1) {
                EXPECT_EQ(text, "") << c.name;
            }
        }
    }

    static std::string DateInDays(int days) {
        int32_t today = 0;
        CUtility::GetTodaySeconds(&today);
        char date[16] = {};
        // Whole days of 86400 seconds plus one hour are added to today's value: 10 days make
        // 867600 seconds.
        CUtility::SecondsToDateText(today + days * 86400 + 3600, date);
        return date;
    }
};

// The order in which the checks run decides which id a row expects. A quantity of 40 is both below
// the minimum lot and off the lot of 50, and 10063 shows that the minimum is looked at first; 75
// gets past it and meets 10040.
TEST_F(ValidationTest, QuantitiesAndLots) {
    // Quantities meant for the capital check are multiples of 50, so the lot checks let them
    // through: 1050 is 21 lots and exceeds the capital of 1000, while 1000 itself is accepted.
    RunTable({
        {"a round lot", [](ORDER_INFO&) {}, -1, -1},
        {"zero", [](ORDER_INFO& o) { Put(o.cQuantity, "0"); }, 10039, 8},
        // The field filled to its width with no terminator, as a block copy may leave it.
        {"ten digits", [](ORDER_INFO& o) { std::memcpy(o.cQuantity, "1234567850", 10); }, 10038, 8},
        {"not a number", [](ORDER_INFO& o) { Put(o.cQuantity, "1O0"); }, 10038, 8},
        {"empty", [](ORDER_INFO& o) { Put(o.cQuantity, ""); }, 10038, 8},
        {"below the minimum lot", [](ORDER_INFO& o) { Put(o.cQuantity, "40"); }, 10063, 8},
        {"not a multiple of the lot", [](ORDER_INFO& o) { Put(o.cQuantity, "75"); }, 10040, 8},
        // Minimum lot 50 and lot 25.
        {"lot 25: 50", [&](ORDER_INFO& o) { o = OnFutures(1, o); Put(o.cQuantity, "50"); }, -1, -1},
        {"lot 25: 75", [&](ORDER_INFO& o) { o = OnFutures(1, o); Put(o.cQuantity, "75"); }, -1, -1},
        {"lot 25: 100", [&](ORDER_INFO& o) { o = OnFutures(1, o); Put(o.cQuantity, "100"); }, -1, -1},
        {"lot 25: 60", [&](ORDER_INFO& o) { o = OnFutures(1, o); Put(o.cQuantity, "60"); }, 10040, 8},
        // No lot of its own: the market's (50).
        {"market lot: 75", [&](ORDER_INFO& o) { o = OnFutures(2, o); Put(o.cQuantity, "75"); }, 10040, 8},
        {"market lot: 150", [&](ORDER_INFO& o) { o = OnFutures(2, o); Put(o.cQuantity, "150"); }, -1, -1},
        {"above the issued capital", [&](ORDER_INFO& o) { o = OnFutures(3, o); Put(o.cQuantity, "1050"); }, 10041, 8},
        {"at the issued capital", [&](ORDER_INFO& o) { o = OnFutures(3, o); Put(o.cQuantity, "1000"); }, -1, -1},
        // Disclosed quantities (minimum lot 50, lot 50, 10 percent of the volume).
        {"disclosed in its empty form", [](ORDER_INFO& o) { Put(o.cDisclosedVol, "Disclosed"); }, -1, -1},
        {"disclosed not a number", [](ORDER_INFO& o) { Put(o.cDisclosedVol, "5O"); }, 10047, 18},
        {"disclosed below the minimum lot", [](ORDER_INFO& o) { Put(o.cDisclosedVol, "40"); }, 10065, 18},
        {"disclosed above the quantity", [](ORDER_INFO& o) { Put(o.cDisclosedVol, "150"); }, 10048, 18},
        {"disclosed off the lot", [](ORDER_INFO& o) { Put(o.cQuantity, "1000"); Put(o.cDisclosedVol, "120"); }, 10048, 18},
        {"disclosed equal to the quantity", [](ORDER_INFO& o) { Put(o.cDisclosedVol, "100"); }, -1, -1},
        {"disclosed below the percentage",
         [](ORDER_INFO& o) {
             // Ten percent of 1000 is 100. The 50 disclosed is a full lot and not below the
             // minimum, so nothing but the percentage can refuse it.
             Put(o.cQuantity, "1000");
             Put(o.cDisclosedVol, "50");
         },
         10049, 18},
    });
    // The text names the market's percentage.
    ORDER_INFO o = Order();
    // The tables compare ids only, so the wording is read from an order of its own.
    Put(o.cQuantity, "1000");
    Put(o.cDisclosedVol, "50");
    COrderFO order;
    ASSERT_EQ(order.ValidateOrder(o), 0);
    std::string text;
    int field = 0;
    order.GetErrorText(text, &field);
    EXPECT_EQ(text, "DQ should be equal to 10% of original Volume");
}

TEST_F(ValidationTest, ALotOfZeroEverywhereIsValidatedWithoutADivision) {
    // Takes away the last lot to fall back on: the third futures contract already has none of its
    // own. The new value reaches the session through the logon, so LogOn has to follow.
    systemInfo.defaultLot = 0;
    LogOn();
    RunTable({
        {"any quantity", [&](ORDER_INFO& o) { o = OnFutures(2, o); Put(o.cQuantity, "7"); }, -1, -1},
        {"any disclosed",
         [&](ORDER_INFO& o) {
             // 7 of 70 is exactly ten percent, so the percentage check, which still applies, is
             // met.
             o = OnFutures(2, o);
             Put(o.cQuantity, "70");
             Put(o.cDisclosedVol, "7");
         },
         -1, -1},
    });
    // Minimum fill is a term the regular lot book refuses, so this row needs the special terms
    // book to get as far as the lot check.
    RunTable({{"any minimum fill",
               [&](ORDER_INFO& o) {
                   o = OnFutures(2, o);
                   o.iTermsFlag = 2;
                   Put(o.cMinFillQty, "3");
               },
               -1, -1}},
             kBookSpecialTerms);
}

// The refusals come from different steps: reading the text, the tick, the largest price and rules
// for particular orders. The field differs with them, 9 for some and 10 for others.
TEST_F(ValidationTest, PricesAndTicks) {
    // The largest price row is one hundredth too high: 2147483647 hundredths, the most a signed
    // 32-bit int holds, are 21474836.47. The lower-case "market" row shows that the word is
    // accepted in any case.
    RunTable({
        {"off the tick", [](ORDER_INFO& o) { Put(o.cPrice, "100.03"); }, 10016, 9},
        {"not a price", [](ORDER_INFO& o) { Put(o.cPrice, "1O0"); }, 10020, 9},
        {"more decimals than the contract's", [](ORDER_INFO& o) { Put(o.cPrice, "100.005"); }, 10020, 9},
        {"above the largest price", [](ORDER_INFO& o) { Put(o.cPrice, "21474836.48"); }, 65291, 10},
        {"a market price", [](ORDER_INFO& o) { Put(o.cPrice, "market"); }, -1, -1},
        {"a market book-or-cancel order",
         [](ORDER_INFO& o) {
             // A market price passes by itself, as the row before shows; it is the combination
             // with this order type that is refused.
             Put(o.cPrice, "MARKET");
             o.iOrderTypeFlags = 2;
         },
         65413, 9},
        {"the rate future at its face value",
         [&](ORDER_INFO& o) {
             // The quantity is set to 10 to suit this contract, so the price equal to the face
             // value is what gets refused.
             const testhost::ContractLine& c = Contract("FUTIRT");
             Put(o.cInstrumentName, c.instrument);
             Put(o.cSymbol, c.symbol);
             Put(o.cQuantity, "10");
             Put(o.cPrice, "100.00");
         },
         65386, 10},
    });
    // A price of 0 is refused with the same id as one that cannot be read, though on field 10. The
    // counter-party is filled in because a negotiated order without one is refused for that.
    RunTable({{"a negotiated order at 0", [](ORDER_INFO& o) {
                   Put(o.cPrice, "0");
                   Put(o.cOpBrokerId, "M0002");
               }, 10020, 10}},
             kBookNegotiated);
}

// A passed order still tells the window how to confirm it: state 0 without a prompt, 1 with the
// plain prompt, 2 with a freeze warning. The rows at 5000 and 5050 pin the freeze limit: 5000 is
// still state 1, one lot more is state 2.
TEST_F(ValidationTest, ThePriceKindAndTheConfirmationStateOfAPassedValidation) {
    struct Row {
        int16_t book;
        const char* quantity;
        const char* price;
        char kind;
        int state;
        const char* prompt;
    } rows[] = {
        {kBookRegularLot, "100", "100.00", 'L', 0, ""},
        {kBookRegularLot, "100", "Market", 'M', 0, ""},
        {kBookRegularLot, "2500", "100.00", 'L', 1, "Press Confirm to confirm the Order."},
        {kBookRegularLot, "5000", "100.00", 'L', 1, "Press Confirm to confirm the Order."},
        {kBookRegularLot, "5050", "100.00", 'L', 2, "Order Qty will cause Freeze. Press Confirm."},
        {kBookSpecialTerms, "5050", "100.00", 'L', 2, "Order Qty will cause Freeze. Press Confirm."},
        {kBookStopLoss, "5050", "100.00", 'L', 2, "Order Qty will cause Freeze on Triggering. Press Confirm."},
        {kBookMarketIfTouched, "5050", "MARKET", 'M', 2, "Order Qty will cause Freeze on Triggering. Press Confirm."},
    };
    // The same quantity of 5050 gives another wording in the stop-loss and market-if-touched
    // books, where the order waits for its trigger first.
    for (const Row& r : rows) {
        ORDER_INFO o = Order(r.book);
        Put(o.cQuantity, r.quantity);
        Put(o.cPrice, r.price);
        // Each book needs a trigger on its proper side of 100.00: 99.00 for the stop-loss buy,
        // 101.00 for market-if-touched. The other books get 101.00 as well and pass, so it does
        // not hinder them.
        Put(o.cTriggerPrice, r.book == kBookStopLoss ? "99.00" : "101.00");
        COrderFO order;
        ASSERT_EQ(order.ValidateOrder(o), 1) << r.book << " " << r.quantity;
        // Filled beforehand to prove that GetErrorText empties the text after a passed validation
        // instead of leaving it untouched.
        std::string text = "stale";
        int field = 0;
        EXPECT_EQ(order.GetErrorText(text, &field), -1);
        EXPECT_EQ(text, "");
        EXPECT_EQ(field, -1);
        EXPECT_EQ(order.Record().cOrderKind, r.kind) << r.book << " " << r.quantity;
        EXPECT_EQ(order.GetConfirmState(), r.state) << r.book << " " << r.quantity;
        std::string prompt = "stale";
        // The prompt call returns the same state as GetConfirmState, so a caller can rely on
        // either.
        EXPECT_EQ(order.GetConfirmPrompt(prompt), r.state);
        EXPECT_EQ(prompt, r.prompt) << r.book << " " << r.quantity;
    }
}

// In the stop-loss book a buy's trigger may not be above its limit and a sell's not below it; in
// the market-if-touched book the sides are the other way round. The limit is 100.00 unless a row
// changes it.
TEST_F(ValidationTest, Triggers) {
    RunTable(
        {
            {"a buy below its trigger", [](ORDER_INFO& o) { Put(o.cTriggerPrice, "99.00"); }, -1, -1},
            {"a buy above its limit", [](ORDER_INFO& o) { Put(o.cTriggerPrice, "101.00"); }, 10051, 23},
            {"a sell above its trigger",
             [](ORDER_INFO& o) {
                 // The same 99.00 that suits the buy is refused for the sell, because for a sell
                 // the limit of 100.00 may not lie above the trigger.
                 o.iBuySell = 2;
                 Put(o.cTriggerPrice, "99.00");
             },
             10050, 23},
            {"a market buy with any trigger",
             [](ORDER_INFO& o) {
                 // A market price sets no limit to compare with, so 120.00 passes although it
                 // would be too high for the buy at 100.00.
                 Put(o.cPrice, "MARKET");
                 Put(o.cTriggerPrice, "120.00");
             },
             -1, -1},
            {"no trigger", [](ORDER_INFO&) {}, 10015, 22},
            {"a trigger off the tick", [](ORDER_INFO& o) { Put(o.cTriggerPrice, "99.01"); }, 10016, 22},
            {"a disclosed quantity",
             [](ORDER_INFO& o) {
                 // 50 would be a valid disclosed quantity for 100 in the regular lot book; here
                 // the book itself does not take one.
                 Put(o.cTriggerPrice, "99.00");
                 Put(o.cDisclosedVol, "50");
             },
             10074, 18},
            {"a minimum fill above the quantity",
             [](ORDER_INFO& o) {
                 // 150 is a multiple of the lot, so it breaks no rule but the one against the
                 // order's quantity of 100.
                 Put(o.cTriggerPrice, "99.00");
                 Put(o.cMinFillQty, "150");
             },
             10056, 21},
            {"a minimum fill off the lot",
             [](ORDER_INFO& o) {
                 // 75 is within the quantity of 100 but is not a multiple of 50.
                 Put(o.cTriggerPrice, "99.00");
                 Put(o.cMinFillQty, "75");
             },
             10055, 21},
            {"all-or-none with a minimum fill",
             [](ORDER_INFO& o) {
                 // The trigger and the minimum fill are both valid by themselves; the refusal is
                 // for asking for both terms at once.
                 Put(o.cTriggerPrice, "99.00");
                 o.iTermsFlag = 1;
                 Put(o.cMinFillQty, "50");
             },
             10075, 21},
        },
        kBookStopLoss);
    // Against the table above the two trigger ids change places: the buy with a trigger of 99.00
    // now meets 10050, and the sell meets 10051.
    RunTable(
        {
            {"a market sell with a trigger", [](ORDER_INFO& o) {
                 o.iBuySell = 2;
                 Put(o.cPrice, "MARKET");
                 Put(o.cTriggerPrice, "100.00");
             }, 10051, 23},
            {"a buy above its trigger", [](ORDER_INFO& o) { Put(o.cTriggerPrice, "99.00"); }, 10050, 23},
            {"a buy below its trigger", [](ORDER_INFO& o) { Put(o.cTriggerPrice, "101.00"); }, -1, -1},
        },
        kBookMarketIfTouched);
}

// Validity 4 takes its end from the date field and 5 from the number of days. Both are held to the
// market's most days, 30, and each has its own field number, 15 for the date and 16 for the days.
TEST_F(ValidationTest, Dates) {
    const std::string in10 = DateInDays(10);
    const std::string in40 = DateInDays(40);
    const std::string today = DateInDays(0);
    RunTable({
        {"good till date in its empty form", [](ORDER_INFO& o) { o.iValidity = 4; }, 10009, 15},
        {"good till a date that is none",
         [](ORDER_INFO& o) {
             // The text has the right form but June has 30 days, so this tests the calendar and
             // not the pattern.
             o.iValidity = 4;
             Put(o.cGoodTillDate, "31JUN2032");
         },
         10010, 15},
        {"good till today",
         [&](ORDER_INFO& o) {
             // The date has to be later than today; an order ending today is refused with an id of
             // its own.
             o.iValidity = 4;
             Put(o.cGoodTillDate, today);
         },
         10011, 15},
        {"good till 40 days on",
         [&](ORDER_INFO& o) {
             o.iValidity = 4;
             Put(o.cGoodTillDate, in40);
         },
         10012, 15},
        {"good till 10 days on",
         [&](ORDER_INFO& o) {
             o.iValidity = 4;
             Put(o.cGoodTillDate, in10);
         },
         -1, -1},
        {"good-till days empty", [](ORDER_INFO& o) { o.iValidity = 5; }, 10013, 16},
        {"good-till days -1",
         [](ORDER_INFO& o) {
             o.iValidity = 5;
             Put(o.cGoodTillDays, "-1");
         },
         10012, 0},
        {"good-till days 1",
         [](ORDER_INFO& o) {
             // One day gets the same id as an empty or unreadable field, in line with the refusal
             // of today's date above.
             o.iValidity = 5;
             Put(o.cGoodTillDays, "1");
         },
         10013, 16},
        {"good-till days not a number",
         [](ORDER_INFO& o) {
             o.iValidity = 5;
             Put(o.cGoodTillDays, "x5");
         },
         10013, 16},
        {"good-till days above the most",
         [](ORDER_INFO& o) {
             // One above the limit, and the next row is exactly on it, so the pair fixes 30 as
             // still allowed.
             o.iValidity = 5;
             Put(o.cGoodTillDays, "31");
         },
         10012, 16},
        {"good-till days 30",
         [](ORDER_INFO& o) {
             o.iValidity = 5;
             Put(o.cGoodTillDays, "30");
         },
         -1, -1},
    });
    // The text names the market's most days.
    ORDER_INFO o = Order();
    o.iValidity = 4;
    // 40 days exceed the limit, and the text must then name the limit and not the days asked for.
    Put(o.cGoodTillDate, in40);
    COrderFO order;
    ASSERT_EQ(order.ValidateOrder(o), 0);
    std::string text;
    int field = 0;
    order.GetErrorText(text, &field);
    EXPECT_EQ(text, "Maximum GTD days allowed is 30");
}

TEST_F(ValidationTest, TheNormalMarketInPostclose) {
    // The first market status is the normal market's. The session learns of it at logon, hence the
    // LogOn before the tables.
    systemInfo.marketStatus[0] = 4;
    LogOn();
    // Orders meant to last beyond the day are refused after the close, though the same 5 days
    // would be in range while the market is open.
    RunTable({
        {"a day order", [](ORDER_INFO&) {}, -1, -1},
        {"good till cancelled", [](ORDER_INFO& o) { o.iValidity = 3; }, 10064, 1},
        {"good till days",
         [](ORDER_INFO& o) {
             o.iValidity = 5;
             Put(o.cGoodTillDays, "5");
         },
         10064, 1},
    });
    // The trigger is valid, so the refusal is for the book and not for a missing trigger.
    RunTable({{"a stop-loss order", [](ORDER_INFO& o) { Put(o.cTriggerPrice, "99.00"); }, 10058, 1}}, kBookStopLoss);
}

// iTermsFlag 1 asks for all-or-none and 2 for a minimum fill. The regular lot book takes neither;
// the special terms book takes both as long as the market allows them, which the last two tables
// switch by a new logon.
TEST_F(ValidationTest, Terms) {
    RunTable({
        {"all-or-none in the regular lot book", [](ORDER_INFO& o) { o.iTermsFlag = 1; }, 10073, 26},
        {"minimum fill in the regular lot book", [](ORDER_INFO& o) { o.iTermsFlag = 2; }, 10073, 26},
        {"IOC with a disclosed quantity",
         [](ORDER_INFO& o) {
             // The 50 is a valid disclosed quantity for 100; it is refused because the order is
             // immediate-or-cancel.
             o.iValidity = 2;
             Put(o.cDisclosedVol, "50");
         },
         10074, 18},
    });
    RunTable(
        {
            {"no terms", [](ORDER_INFO&) {}, -1, -1},
            {"minimum fill not a number",
             [](ORDER_INFO& o) {
                 // Text that is not a number is refused once the terms ask for a minimum fill;
                 // without that flag the field may keep its caption, as the row above shows.
                 o.iTermsFlag = 2;
                 Put(o.cMinFillQty, "Min Fill");
             },
             10052, 21},
            {"minimum fill 0",
             [](ORDER_INFO& o) {
                 // 0 can be read as a number, so it gets past the check for digits and has an id
                 // of its own.
                 o.iTermsFlag = 2;
                 Put(o.cMinFillQty, "0");
             },
             10054, 21},
            {"minimum fill off the lot",
             [](ORDER_INFO& o) {
                 o.iTermsFlag = 2;
                 Put(o.cMinFillQty, "75");
             },
             10055, 21},
            {"minimum fill above the quantity",
             [](ORDER_INFO& o) {
                 o.iTermsFlag = 2;
                 Put(o.cMinFillQty, "150");
             },
             10056, 21},
            {"minimum fill above the disclosed quantity",
             [](ORDER_INFO& o) {
                 // 100 equals the order's quantity and is two lots, so the comparison with the
                 // disclosed 50 is the one that fails.
                 o.iTermsFlag = 2;
                 Put(o.cMinFillQty, "100");
                 Put(o.cDisclosedVol, "50");
             },
             10057, 21},
            {"a minimum fill", [](ORDER_INFO& o) {
                 // One lot, the smallest minimum fill that passes while the lot is 50.
                 o.iTermsFlag = 2;
                 Put(o.cMinFillQty, "50");
             }, -1, -1},
            {"all-or-none", [](ORDER_INFO& o) { o.iTermsFlag = 1; }, -1, -1},
            {"all-or-none with a disclosed quantity",
             [](ORDER_INFO& o) {
                 o.iTermsFlag = 1;
                 Put(o.cDisclosedVol, "50");
             },
             10074, 18},
            {"all-or-none with a minimum fill",
             [](ORDER_INFO& o) {
                 o.iTermsFlag = 1;
                 Put(o.cMinFillQty, "50");
             },
             10075, 21},
        },
        kBookSpecialTerms);
    // The market allows minimum fill only.
    systemInfo.flags = 0xB4;
    LogOn();
    RunTable({{"all-or-none not allowed", [](ORDER_INFO& o) { o.iTermsFlag = 1; }, 10014, 26},
              {"minimum fill allowed",
               [](ORDER_INFO& o) {
                   o.iTermsFlag = 2;
                   Put(o.cMinFillQty, "50");
               },
               -1, -1}},
             kBookSpecialTerms);
    systemInfo.flags = 0xB8;
    LogOn();
    RunTable({{"minimum fill not allowed",
               [](ORDER_INFO& o) {
                   o.iTermsFlag = 2;
                   Put(o.cMinFillQty, "50");
               },
               10053, 26}},
             kBookSpecialTerms);
}

// Own-account orders must name the own member as participant, client orders any known one that is
// not suspended. The client account is checked for its form, for being the member's own and for
// being debarred.
TEST_F(ValidationTest, AccountsAndParticipants) {
    RunTable({
        {"own account, own participant in other case",
         [](ORDER_INFO& o) {
             // The comparison with the own member ignores case and trailing blanks, so "brk01 " is
             // accepted.
             o.iProClient = 1;
             Put(o.cParticipant, "brk01 ");
         },
         -1, -1},
        {"own account, another participant",
         [](ORDER_INFO& o) {
             o.iProClient = 1;
             Put(o.cParticipant, "PART100");
         },
         10066, 19},
        {"client account in its empty form", [](ORDER_INFO& o) { Put(o.cAccountNumber, "ACCOUNT"); }, 10045, 12},
        {"client account empty", [](ORDER_INFO& o) { Put(o.cAccountNumber, ""); }, 10045, 12},
        {"client account after a blank", [](ORDER_INFO& o) { Put(o.cAccountNumber, " C1"); }, 10045, 12},
        {"client account the member's own", [](ORDER_INFO& o) { Put(o.cAccountNumber, "brk01"); }, 10046, 12},
        {"a participant of the master", [](ORDER_INFO& o) { Put(o.cParticipant, "PART101"); }, -1, -1},
        {"a participant nobody knows", [](ORDER_INFO& o) { Put(o.cParticipant, "NOBODY"); }, 10007, 19},
        {"a suspended participant", [](ORDER_INFO& o) { Put(o.cParticipant, "PARTS01"); }, 10008, 19},
    });
    // The list was empty at logon (the session's flag off) and holds clients since: each
    // validation still looks the client up.
    AddDebarred("BARRED1", "ALL");
    AddDebarred("BARRED2", Contract("FUTIDX").symbol);
    AddDebarred("BARRED3", "OTHER");
    // Makes sure the flag really is still off; with it on, the table would not show that the
    // lookup happens regardless of it.
    ASSERT_EQ(gApp.m_bDebarredClients, 0);
    RunTable({
        {"debarred for every symbol", [](ORDER_INFO& o) { Put(o.cAccountNumber, "BARRED1"); }, 65320, 62},
        {"debarred for this symbol", [](ORDER_INFO& o) { Put(o.cAccountNumber, "BARRED2"); }, 65320, 62},
        {"debarred for another symbol", [](ORDER_INFO& o) { Put(o.cAccountNumber, "BARRED3"); }, -1, -1},
        {"own account is not looked up",
         [](ORDER_INFO& o) {
             // Even an account listed under "ALL" passes here, because the list concerns clients
             // and this order is the member's own.
             o.iProClient = 1;
             Put(o.cAccountNumber, "BARRED1");
         },
         -1, -1},
    });
    // BARRED2 is listed for one symbol, and the text must name the symbol of the order.
    ORDER_INFO o = Order();
    Put(o.cAccountNumber, "BARRED2");
    COrderFO order;
    ASSERT_EQ(order.ValidateOrder(o), 0);
    std::string text;
    int field = 0;
    order.GetErrorText(text, &field);
    EXPECT_EQ(text, "The Account is debarred from trading for the " + Contract("FUTIDX").symbol + " Symbol");
    // The participant check alone, after the window put the form's participant in.
    ORDER_INFO form{};
    // Continues with the order object that was just refused. The id read afterwards is 10008 and
    // no longer the debarred refusal, so a new check replaces the earlier error.
    Put(form.cParticipant, "PARTS01");
    order.CopyParticipant(&form);
    EXPECT_EQ(order.ValidateParticipant(1), 0);
    EXPECT_EQ(order.GetErrorText(text, &field), 10008);
    Put(form.cParticipant, "PART102");
    order.CopyParticipant(&form);
    // The same object passes once a known participant is copied in; the earlier refusals leave
    // nothing behind that blocks it.
    EXPECT_EQ(order.ValidateParticipant(1), 1);
}

// The same database with the debarred-client list unreadable (its lock refused).
class CDebarredUnreadableDb : public CRDMDB {
public:
    // Fails for whatever key is asked, which lets the test tell "could not be read" apart from
    // "not on the list".
    int GetDebarredClient(ldb_client_key) override { return LDB_LOCKFAIL; }
};

TEST_F(ValidationTest, AClientIsRefusedWhenTheDebarredListCannotBeRead) {
    CDebarredUnreadableDb unreadable;
    // A separate database object has no files open yet, so both the common and the market's
    // database are opened before it takes the place of the real one.
    ASSERT_EQ(unreadable.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON), LDB_OK);
    ASSERT_EQ(unreadable.OpenDatabase(nullptr, nullptr, 0, "User7", "s", nullptr, nullptr, kMarket), LDB_OK);
    CRazeVuroDB* const real = gApp.m_pDB;
    gApp.m_pDB = &unreadable;
    // An unreadable list counts against the client: the order is refused, with an id different
    // from that of a client who is really listed.
    RunTable({
        {"a client", [](ORDER_INFO&) {}, 65321, 62},
        {"the own account is not looked up", [](ORDER_INFO& o) { o.iProClient = 1; }, -1, -1},
    });
    ORDER_INFO o = Order();
    COrderFO order;
    ASSERT_EQ(order.ValidateOrder(o), 0);
    std::string text;
    // The field number is optional; null is passed when the caller wants the text alone.
    order.GetErrorText(text, nullptr);
    EXPECT_EQ(text, "The debarred clients could not be read. Please try again.");
    // The application gets its own database back before this local one is closed and goes out of
    // scope, so the global pointer does not outlive the object.
    gApp.m_pDB = real;
    unreadable.CloseDatabase(kMarket);
    unreadable.CloseDatabase(LDB_COMMON);
}

TEST_F(ValidationTest, AnInquiryUserIsRefusedOnEveryRoad) {
    // The user type comes with the logon, so it is changed on the host first and the session logs
    // on again.
    user.userType = kUserTypeInquiry;
    LogOn();
    COrderFO order;
    EXPECT_EQ(order.ValidateOrder(Order()), 0);
    std::string text;
    int field = 0;
    EXPECT_EQ(order.GetErrorText(text, &field), 8600);
    EXPECT_EQ(text, "This functionality is not available for inquiry user.");
    EXPECT_EQ(field, 1);
    COrderFO closeOut;
    // The close-out entry has its own sequence of checks, so the refusal is tested there as well.
    EXPECT_EQ(closeOut.SetAndValidateOrderRecord(Order()), 0);
    EXPECT_EQ(closeOut.GetErrorText(text, &field), 8600);
}

TEST_F(ValidationTest, BooksAndTheMember) {
    RunTable({
        {"a cancellation is not checked",
         [](ORDER_INFO& o) {
             // The quantity "x" and book 9 would each be refused in a new order, with 10038 and
             // 10070; passing with both shows that the checks are skipped for a cancellation.
             o.nAction = kActionCancel;
             o.dOrderNumber = 4711;  // a change names its order
             Put(o.cQuantity, "x");
             o.iBookType = 9;
         },
         -1, -1},
        {"odd lot", [](ORDER_INFO& o) { o.iBookType = 5; }, 10070, 1},
        {"retail debt", [](ORDER_INFO& o) { o.iBookType = 6; }, 10070, 1},
        {"all books", [](ORDER_INFO& o) { o.iBookType = 8; }, 10070, 1},
        {"book 9", [](ORDER_INFO& o) { o.iBookType = 9; }, 10070, 1},
    });
    RunTable(
        {
            {"a negotiated order", [](ORDER_INFO& o) { Put(o.cOpBrokerId, "M0002"); }, -1, -1},
            {"no counter-party", [](ORDER_INFO& o) { Put(o.cOpBrokerId, "cpid"); }, 10021, 24},
            {"a contract not open",
             [&](ORDER_INFO& o) {
                 // The fifth futures contract was given another status in SetUpMarket. A
                 // counter-party is named so that its absence cannot be the reason for the
                 // refusal.
                 o = OnFutures(4, o);
                 Put(o.cOpBrokerId, "M0002");
             },
             10059, 1},
        },
        kBookNegotiated);
    std::vector<Case> auction = {
        {"an auction order", [](ORDER_INFO&) {}, -1, -1},
        {"an auction number with a letter", [](ORDER_INFO& o) { Put(o.cAuctionNumber, "1a"); }, 10023, 25},
        {"no auction number", [](ORDER_INFO& o) { Put(o.cAuctionNumber, ""); }, 10023, 25},
    };
    // RunTable starts from the futures order, which does not fit the auction book, so these cases
    // have a loop of their own.
    for (const Case& c : auction) {
        ORDER_INFO o = AuctionOrder();
        c.edit(o);
        COrderFO order;
        order.ValidateOrder(o);
        std::string text;
        int field = 0;
        EXPECT_EQ(order.GetErrorText(text, &field), c.id) << c.name << ": " << text;
        EXPECT_EQ(field, c.field) << c.name;
    }

    // The change alters either the session directly or the host's values, which take effect at the
    // next logon. The orders are built with the array, before any of the changes is made.
    struct SessionCase {
        const char* name;
        std::function<void()> change;
        ORDER_INFO order;
        int id;
    } sessions[] = {
        {"not logged on", [] { gApp.m_MarketSession[1].m_bActive.Store(0); }, Order(), 10072},
        {"an inactive member", [&] { user.signOn.memberStatus = 'S'; }, Order(), 10000},
        {"a member not in the normal market", [&] { user.signOn.eligibility = 0x70; }, Order(), 10001},
        {"a member not in the auction market", [&] { user.signOn.eligibility = 0xE0; }, AuctionOrder(), 10004},
        {"the auction market closed", [&] { systemInfo.marketStatus[3] = 2; }, AuctionOrder(), 10024},
    };
    // Each case logs on with default values first, which undoes the previous one, then makes its
    // change and logs on again to pick it up. The second logon is left out for the "not logged on"
    // case, since it would make the session active again. Of the eligibility values, 0x70 lacks
    // the top bit 0x80 and 0xE0 lacks 0x10, for the normal and the auction market.
    for (SessionCase& s : sessions) {
        user.signOn = testhost::SignOnValues{};
        systemInfo = testhost::SystemInfoValues{};
        LogOn();
        s.change();
        if (gApp.m_MarketSession[1].m_bActive.Load()) LogOn();
        COrderFO order;
        EXPECT_EQ(order.ValidateOrder(s.order), 0) << s.name;
        std::string text;
        int field = 0;
        EXPECT_EQ(order.GetErrorText(text, &field), s.id) << s.name;
        EXPECT_EQ(field, 1) << s.name;
    }
}

// The close-out entry accepts the regular lot book and runs a shorter list of checks. It shares
// the ids with ValidateOrder, but a price off the tick is reported on field 10 here and on 9
// there.
TEST_F(ValidationTest, TheCloseOutSequence) {
    struct Row {
        const char* name;
        std::function<void(ORDER_INFO&)> edit;
        int id;
        int field;
    } rows[] = {
        {"a close-out order", [](ORDER_INFO&) {}, -1, -1},
        {"another book", [](ORDER_INFO& o) { o.iBookType = 2; }, 10070, 1},
        {"no account", [](ORDER_INFO& o) { Put(o.cAccountNumber, "ACCOUNT"); }, 10045, 12},
        {"off the tick", [](ORDER_INFO& o) { Put(o.cPrice, "100.03"); }, 10016, 10},
        // Neither participant nor member nor terms are close-out's checks.
        {"a participant nobody knows", [](ORDER_INFO& o) { Put(o.cParticipant, "NOBODY"); }, -1, -1},
        {"quantity below the lot", [](ORDER_INFO& o) { Put(o.cQuantity, "40"); }, 10063, 8},
    };
    for (const Row& r : rows) {
        // Starts from the same valid order as the tables, so a row can be compared directly with
        // its counterpart there: the unknown participant refused with 10007 above passes here.
        ORDER_INFO o = Order();
        r.edit(o);
        COrderFO order;
        EXPECT_EQ(order.SetAndValidateOrderRecord(o), r.id == -1 ? 1 : 0) << r.name;
        std::string text;
        int field = 0;
        EXPECT_EQ(order.GetErrorText(text, &field), r.id) << r.name << ": " << text;
        EXPECT_EQ(field, r.field) << r.name;
    }
}

}  // namespace
