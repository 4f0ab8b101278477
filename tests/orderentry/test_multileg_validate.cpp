// The multi-leg window's validation and sending against the test host: the form validated by the
// keypad Enter (the window's default action), the interest-rate future legs' price modes, the
// order-level refusals, the legs reset after a refusal of the first leg, the confirmed order on
// the wire (2100, 2102, 2104, 2106, 2118) and the fetched order back on the form. The Confirm key
// itself belongs to the key handling; these tests confirm through the window's send entry, the
// one the key calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/app_log.h"
#include "tests/orderentry/multileg_validate_fixture.h"

namespace oetest {
namespace {

class MultiLegValidateTest : public MultiLegValidateFixture {
protected:
    // A buy spread of the client CLIVA1 sent from the form and kept by the host: its number.
    void SendKeptSpread(double* number) {
        ASSERT_NO_FATAL_FAILURE(Open("BSP", kBullionLeg, kRateLeg));
        ASSERT_NO_FATAL_FAILURE(Client("CLIVA1"));
        Validate();
        ASSERT_EQ(State(), 4) << Message();
        ASSERT_TRUE(Confirm(2100));
        ASSERT_TRUE(PumpUntil([&] { return Answers(2124).size() == 1; }));
        *number = testhost::fields::GetDouble(Answers(2124).back(), 98);
    }
};

// ---- the checks of the form ----

TEST_F(MultiLegValidateTest, QuantityTextsAndQuotePricesAsTables) {
    const struct {
        const char* text;
        int valid;
    } quantities[] = {{"1", 1}, {"123456789", 1}, {"1234567890", 0}, {"", 0}, {"12a4", 0}, {"ORD QTY", 0}, {"-5", 0}};
    for (const auto& q : quantities) EXPECT_EQ(CMultiLegOrderWindow::IsValidQuantityText(q.text), q.valid) << q.text;

    const struct {
        const char* text;
        int32_t tick;
        int result;
    } quotes[] = {
        {"97.50", 25, 1}, {"97.5", 25, 1}, {"97", 25, 1},  {"97.51", 25, 4}, {"97.55", 5, 1},
        {"", 25, 2},      {"0", 25, 2},    {"100", 25, 3}, {"100.25", 25, 3},
        // A contract without a tick of its own keeps no multiple (and divides by nothing).
        {"97.51", 0, 1},
    };
    for (const auto& q : quotes)
        EXPECT_EQ(CMultiLegOrderWindow::CheckLegQuotePrice(q.text, q.tick), q.result) << q.text << " tick " << q.tick;
}

// A "2L" whose first leg is the interest-rate future (tick 0.05), in each price mode. The record
// carries the quote; the labels show quote, yield and value price.
TEST_F(MultiLegValidateTest, InterestRateLegPricesAsOneTable) {
    struct CASE {
        const char* mode;
        const char* price;
        const char* message;  // empty: validated (state 4)
        const char* quote;
        const char* yield;
        const char* value;
    };
    const CASE cases[] = {
        {"QP", "97.50", "", "97.5000", "2.5226", "99.3750"},
        {"QP", "100", "Price should be less than face value", "QUOTE PRC", "YIELD", "VAL PRC"},
        {"QP", "97.51", "Price is not in multiple of ticksize", "QUOTE PRC", "YIELD", "VAL PRC"},
        {"YD", "2.52", "", "97.5000", "2.5200", "99.3756"},
        // 97.5321 counted in hundredths (97.53) goes to the nearest tick of 0.05, above.
        {"YD", "2.49", "", "97.5500", "2.4900", "99.3830"},
        // 97.52 goes to the tick below.
        {"VP", "99.38", "", "97.5000", "2.5023", "99.3800"},
        {"YD", "0", "Price not valid", "QUOTE PRC", "YIELD", "VAL PRC"},
        {"VP", "", "Price not valid", "QUOTE PRC", "YIELD", "VAL PRC"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.price);
        ASSERT_NO_FATAL_FAILURE(Open("2L", kRateLeg, kBullionLeg));
        ASSERT_TRUE(ChooseInML(FLD_MLPRICEMODE, c.mode));
        TypeInML(FLD_PRICE, c.price);
        Validate();
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(State(), *c.message ? 2 : 4);
        EXPECT_EQ(MLLabel(LBL_LEG1_QUOTEPRC), c.quote);
        EXPECT_EQ(MLLabel(LBL_LEG1_YIELD), c.yield);
        EXPECT_EQ(MLLabel(LBL_LEG1_VALPRC), c.value);
        if (!*c.message) {
            EXPECT_EQ(ordertext::Text(Record().Legs[0].cPrice), c.quote);
        }
        // The price field keeps what the dealer typed.
        EXPECT_EQ(ML(FLD_PRICE), c.price);
    }
}

// The second leg's price converts into its own labels and record leg; a refusal of it names it.
TEST_F(MultiLegValidateTest, ASecondRateLegConvertsIntoItsOwnRow) {
    const LEG rateSecond{"FUTIRT", "TBILIVA", "2000", "97.51", "0.05"};
    ASSERT_NO_FATAL_FAILURE(Open("2L", kBullionLeg, rateSecond));
    Validate();
    EXPECT_EQ(Message(), "Price is not in multiple of ticksize");
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(MLLabel(LBL_LEG2_QUOTEPRC), "QUOTE PRC");
    TypeInML(FLD_LEG2_PRICE, "97.50");
    Validate();
    ASSERT_EQ(State(), 4) << Message();
    EXPECT_EQ(ordertext::Text(Record().Legs[1].cPrice), "97.5000");
    EXPECT_EQ(ordertext::Text(Record().Legs[0].cPrice), "1500.00");
    EXPECT_EQ(MLLabel(LBL_LEG2_QUOTEPRC), "97.5000");
    EXPECT_EQ(MLLabel(LBL_LEG2_YIELD), "2.5226");
    EXPECT_EQ(MLLabel(LBL_LEG2_VALPRC), "99.3750");
}

// The window's default action validates: the keypad Enter in a field and a double click on one;
// the main Enter moves on instead.
TEST_F(MultiLegValidateTest, TheKeypadEnterAndADoubleClickValidateTheMainEnterDoesNot) {
    struct CASE {
        const char* name;
        std::function<void()> press;
        bool validates;
    };
    const CASE cases[] = {
        {"keypad Enter", [] { PressInML(FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier); }, true},
        {"double click",
         [] { QTest::mouseDClick(MultiLeg()->GetControl(FLD_QUANTITY)->GetSafeWidget(), Qt::LeftButton); }, true},
        {"main Enter", [] { PressInML(FLD_QUANTITY, Qt::Key_Return); }, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Open("2L", kRateLeg, kBullionLeg));
        c.press();
        platform::PumpMessages();
        EXPECT_EQ(State() == 4, c.validates) << State() << " " << Message();
    }
}

// What is never converted: a market price in any case, and a spread's legs.
TEST_F(MultiLegValidateTest, MarketPricesAndSpreadLegsAreNotConverted) {
    ASSERT_NO_FATAL_FAILURE(Open("2L", kRateLeg, kBullionLeg));
    // The price toggle of the keys is not here yet: the field takes the text as the toggle leaves it.
    MultiLeg()->SetEditInputMode(FLD_PRICE, GEM_FREE);
    MultiLeg()->SetFieldText(FLD_PRICE, "Market");
    Validate();
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(State(), 4);
    EXPECT_TRUE(ordertext::SameIgnoringCase(ordertext::Text(Record().Legs[0].cPrice), "MARKET"));
    EXPECT_EQ(MLLabel(LBL_LEG1_QUOTEPRC), "QUOTE PRC");

    // A spread of the same legs: the price difference goes as typed, whatever the price mode.
    ASSERT_NO_FATAL_FAILURE(Open("BSP", kRateLeg, kBullionLeg));
    Validate();
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(State(), 4);
    EXPECT_EQ(ordertext::Text(Record().Legs[0].cPrice), "0.05");
    // No spread contract pairs these legs: the host decides on the difference, and the log says so.
    EXPECT_NE(ApplicationLogText().find("Spread price difference not checked: no spread combination of TBILIVA"),
              std::string::npos);
}

// The order-level refusals, each on an order that passes every other check; the form's pro/client
// ("PRO" 0, "CLI" 1) in the record.
TEST_F(MultiLegValidateTest, OrderLevelRefusalsAsOneTable) {
    // The table was empty at the logon: bars added since are found all the same.
    ASSERT_EQ(gApp.m_bDebarredClients, 0);
    AddBar("CLIVA1", "ALL");
    AddBar("CLIBAR2", "AURIVA");
    AddBar("CLIBAR3", "DEBTIVA");
    AddBar("CLIOTHER", "ZLOTIVA");
    AddClient("CLIBAR2", "PARTIVA02", "AAAPL2222C");
    AddClient("CLIBAR3", "PARTIVA03", "AAAPL3333C");
    AddClient("CLIOTHER", "PARTIVA04", "AAAPL4444C");
    AddClient("CLILONG", "", "AAAPL1234C567");
    struct CASE {
        const char* name;
        const char* kind;
        const char* account;  // null: a PRO order
        const char* proPan;
        std::string message;
        int32_t clientMark;
    };
    const CASE cases[] = {
        {"a PRO order without the member's PAN", "2L", nullptr, "", kNoPan, 0},
        {"a PRO order with it", "2L", nullptr, "AAAPP1234F", "", 0},
        // Cut to the request's ten characters, a PAN would name another person.
        {"a PRO PAN too long for the request", "2L", nullptr, "AAAPP1234F5", "PRO PAN Value is longer than 10 characters.", 0},
        {"a client PAN too long for the request", "2L", "CLILONG", "", "PAN of the account is longer than 10 characters.", 1},
        {"a client without a PAN", "2L", "CLIVA2", "AAAPP1234F", kNoPan, 1},
        {"a client not in the client master", "2L", "CLINONE", "AAAPP1234F", kNoPan, 1},
        {"a client barred on every symbol", "2L", "CLIVA1", "", std::string(kDebarred) + "TBILIVA and AURIVA Symbols.", 1},
        {"a client barred on the second leg's symbol", "2L", "CLIBAR2", "", std::string(kDebarred) + "AURIVA Symbol.", 1},
        {"a client barred on a third leg's symbol", "3L", "CLIBAR3", "", std::string(kDebarred) + "DEBTIVA Symbol.", 1},
        {"a client barred on another symbol", "3L", "CLIOTHER", "", "", 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        gApp.m_strProPan = c.proPan;
        ASSERT_NO_FATAL_FAILURE(Open(c.kind, kRateLeg, kBullionLeg, std::string(c.kind) == "3L" ? &kDebtLeg : nullptr));
        if (c.account != nullptr) {
            ASSERT_NO_FATAL_FAILURE(Client(c.account));
        }
        Validate();
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(State(), c.message.empty() ? 4 : 2);
        EXPECT_EQ(Record().lClientMark, c.clientMark);
        if (c.message.empty()) {
            // Locked for the Confirm key; the market, order number, branch and user keep their state.
            for (int f : std::initializer_list<int>{FLD_QUANTITY, FLD_PRICE, FLD_LEG2_PRICE, FLD_MLKIND, FLD_AON, FLD_ACCOUNT})
                EXPECT_FALSE(MLOpen(f)) << f;
        } else {
            EXPECT_TRUE(MLOpen(FLD_QUANTITY));
        }
    }
}

TEST_F(MultiLegValidateTest, RefusalsOfTheFirstLegResetTheLegsTheyName) {
    const LEG second{"FUTBLN", "AURIVA", "40", "1600.00", "1.00"};
    const LEG sameAsFirst{"FUTIRT", "TBILIVA", "2000", "97.55", "0.05"};
    struct CASE {
        const char* name;
        int code;
        std::vector<int> reset;   // fields back to their defaults
        std::vector<int> kept;    // fields as typed
    };
    const CASE cases[] = {
        {"legs 1 and 2 the same contract", 39,
         {FLD_LEG2_QUANTITY, FLD_LEG2_PRICE, FLD_LEG2_SYMBOL, FLD_LEG2_EXPIRY}, {FLD_QUANTITY, FLD_LEG3_SYMBOL}},
        {"leg 3 the same as leg 1", 41,
         {FLD_LEG3_QUANTITY, FLD_LEG3_PRICE, FLD_LEG3_SYMBOL, FLD_LEG3_EXPIRY}, {FLD_LEG2_SYMBOL, FLD_LEG2_QUANTITY}},
        {"a spread's second leg expiring first", 29, {FLD_LEG2_SYMBOL, FLD_LEG2_EXPIRY}, {FLD_QUANTITY, FLD_SYMBOL}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.code == 39) {
            ASSERT_NO_FATAL_FAILURE(Open("2L", kRateLeg, sameAsFirst));
        } else if (c.code == 41) {
            ASSERT_NO_FATAL_FAILURE(Open("3L", kRateLeg, second, &sameAsFirst));
        } else {
            // The bullion spread's second leg expires a month before the first.
            ASSERT_NO_FATAL_FAILURE(Open("BSP", kBullionLeg, kBullionLeg));
            TypeInML(FLD_EXPIRY, bullionExpiries[1]);
            TypeInML(FLD_LEG2_EXPIRY, bullionExpiries[0]);
        }
        const std::string typedQuantity = ML(FLD_QUANTITY);
        Validate();
        EXPECT_EQ(State(), 2);
        EXPECT_FALSE(Message().empty());
        SCOPED_TRACE(Message());
        for (int f : c.reset) {
            const std::string shown = ML(f);
            EXPECT_TRUE(shown == "ORD QTY" || shown == "ORD PRC" || shown == "SYMBOL" || shown == "DDMMMYYYY")
                << f << " shows " << shown;
        }
        const int instrument = c.code == 41 ? FLD_LEG3_INSTRUMENT : FLD_LEG2_INSTRUMENT;
        const int strike = c.code == 41 ? FLD_LEG3_STRIKE : FLD_LEG2_STRIKE;
        EXPECT_EQ(ML(instrument), "FUTBLN");
        EXPECT_EQ(ML(strike), "");
        EXPECT_FALSE(MLOpen(strike));
        EXPECT_EQ(ML(FLD_QUANTITY), typedQuantity);
        for (int f : c.kept) {
            const std::string shown = ML(f);
            EXPECT_FALSE(shown == "ORD QTY" || shown == "SYMBOL") << f;
        }
    }
}

// ---- sending ----

// Each kind confirmed reaches the host as its request; the pro/client of the form goes as 2 pro
// and 1 client, and the last-order record keeps 1 PRO and 2 CLI. One confirmation sends once.
TEST_F(MultiLegValidateTest, EachKindReachesTheHostAsItsRequestOnce) {
    struct CASE {
        const char* kind;
        const char* account;  // null: PRO
        int16_t code;
        int16_t wireProClient;
        int16_t lastProClient;
    };
    const CASE cases[] = {
        {"BSP", "CLIVA1", 2100, 1, 2},
        {"2L", nullptr, 2102, 2, 1},
        {"3L", "CLIVA1", 2104, 1, 2},
    };
    uint32_t lastSequence = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.kind);
        const bool three = std::string(c.kind) == "3L";
        ASSERT_NO_FATAL_FAILURE(Open(c.kind, kRateLeg, kBullionLeg, three ? &kDebtLeg : nullptr));
        if (c.account != nullptr) {
            ASSERT_NO_FATAL_FAILURE(Client(c.account));
        }
        Validate();
        ASSERT_EQ(State(), 4) << Message();
        ASSERT_TRUE(Confirm(c.code)) << Message();
        EXPECT_EQ(State(), 6);
        // The state left 4 before the send: a second confirmation finds nothing to send.
        EXPECT_EQ(Window()->SendConfirmedOrder(), -1);
        Settle();
        const std::vector<testhost::Bytes> sent = Requests({c.code});
        ASSERT_EQ(sent.size(), 1u);
        const testhost::Bytes& r = sent.back();
        ASSERT_EQ(r.size(), 480u);
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 54)), Token("TBILIVA"));
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 320)), Token("AURIVA"));
        EXPECT_EQ(static_cast<int16_t>(ReadBE16(r.data() + 214)), c.wireProClient);
        // The spread's price difference at 316; a combination's prices in the legs.
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 316)), c.code == 2100 ? 5 : 0);
        if (three) {
            EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 400)), Token("DEBTIVA"));
            EXPECT_EQ(std::string(r.begin() + 404, r.begin() + 410), "FUTIRD");
        }
        const uint32_t sequence = ReadBE32(r.data() + 220);
        EXPECT_GT(sequence, lastSequence);
        lastSequence = sequence;
        EXPECT_EQ((r[218] & orderreq::kBitSelfTrade) != 0, gApp.m_nStpDefault == 1);
        const CLIENT_DETAIL& last = gApp.m_ClientDetail[1];
        EXPECT_EQ(last.c, c.lastProClient);
        if (c.account != nullptr) {
            EXPECT_STREQ(last.t1, c.account);
            EXPECT_STREQ(last.t2, "M0001");
        }
    }
    // The first leg's quote of the interest-rate future went in hundredths.
    const testhost::Bytes combination = Requests({2102}).back();
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(combination.data() + 140)), 9750);
    EXPECT_EQ(host.OrderFaults(), std::vector<std::string>{});
}

TEST_F(MultiLegValidateTest, NoOrderWaitingMeansNothingIsSent) {
    // Refused: state 2, the record filled as far as the checks got.
    gApp.m_strProPan.clear();
    ASSERT_NO_FATAL_FAILURE(Open("BSP", kRateLeg, kBullionLeg));
    Validate();
    ASSERT_EQ(State(), 2);
    EXPECT_EQ(Window()->SendConfirmedOrder(), -1);
    Settle();
    EXPECT_TRUE(Requests({2100}).empty());
    EXPECT_EQ(State(), 2);
}

// The last checks at the Confirm key refuse a participant the exchange does not know: nothing
// goes, and the form is open again as the validation found it. An order waiting for the Confirm
// key is not validated again by a second default action.
TEST_F(MultiLegValidateTest, ARefusalAtTheConfirmKeyGivesTheFormBack) {
    AddClient("CLIPX", "PARTX", "AAAPL7777C");
    ASSERT_NO_FATAL_FAILURE(Open("2L", kRateLeg, kBullionLeg));
    ASSERT_NO_FATAL_FAILURE(Client("CLIPX"));
    Validate();
    ASSERT_EQ(State(), 4) << Message();
    EXPECT_EQ(Window()->ValidateAndSend(), 0);
    EXPECT_EQ(State(), 4);
    EXPECT_FALSE(MLOpen(FLD_QUANTITY));
    EXPECT_GT(Window()->SendConfirmedOrder(), 0);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Message(), ::LoadString(10007));
    for (int f : std::initializer_list<int>{FLD_QUANTITY, FLD_PRICE, FLD_LEG2_QUANTITY, FLD_ACCOUNT, FLD_PARTICIPANT})
        EXPECT_TRUE(MLOpen(f)) << f;
    Settle();
    EXPECT_TRUE(Requests({2102}).empty());
}

TEST_F(MultiLegValidateTest, WithoutConfirmationAValidOrderGoesAtOnce) {
    gApp.m_bOrderConfirmation = 0;
    ASSERT_NO_FATAL_FAILURE(Open("BSP", kRateLeg, kBullionLeg));
    Validate();
    EXPECT_TRUE(PumpUntil([&] { return Requests({2100}).size() == 1; }));
    EXPECT_EQ(State(), 6);
    // The host confirmed the spread and keeps it.
    EXPECT_TRUE(PumpUntil([&] { return Answers(2124).size() == 1; }));
}

// ---- fetched orders ----

// A spread sent from the window and kept by the host comes back as the fetched row the order
// inquiry gives; modified, unchanged and cancelled from the form it fills.
TEST_F(MultiLegValidateTest, AFetchedSpreadIsModifiedOrCancelledFromTheForm) {
    double number = 0;
    ASSERT_NO_FATAL_FAILURE(SendKeptSpread(&number));

    // Unchanged: refused before any leg is checked.
    ASSERT_NO_FATAL_FAILURE(Fetch(number, 2, 1723, kMultiLegModeModify));
    EXPECT_EQ(ML(FLD_ACCOUNT), "CLIVA1");
    EXPECT_EQ(ML(FLD_PROCLI), "CLI");
    EXPECT_EQ(ML(FLD_QUANTITY), "30");
    Validate();
    EXPECT_EQ(Message(), "Order Information Unchanged.");
    EXPECT_EQ(State(), 2);

    // A changed quantity goes as a modification of the kept order.
    TypeInML(FLD_QUANTITY, "40");
    Validate();
    ASSERT_EQ(State(), 4) << Message();
    ASSERT_TRUE(Confirm(2118));
    const testhost::Bytes modification = Requests({2118}).back();
    EXPECT_EQ(testhost::fields::GetDouble(modification, 98), number);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(modification.data() + 132)), 40);
    EXPECT_TRUE((testhost::fields::FlagsAt(modification, 164) & orderreq::kFlagModify) != 0);
    EXPECT_TRUE((testhost::fields::FlagsAt(modification, 320 + 74) & orderreq::kFlagModify) != 0);
    EXPECT_EQ(std::string(modification.begin() + 106, modification.begin() + 112), "CLIVA1");
    EXPECT_TRUE(PumpUntil([&] { return !Answers(2119).empty() && !Answers(2136).empty(); }));

    // The cancellation skips the account checks and goes as 2106.
    ASSERT_NO_FATAL_FAILURE(Fetch(number, 1, 1725, kMultiLegModeCancel));
    Validate();
    ASSERT_EQ(State(), 4) << Message();
    ASSERT_TRUE(Confirm(2106));
    EXPECT_EQ(testhost::fields::GetDouble(Requests({2106}).back(), 98), number);
    EXPECT_TRUE(PumpUntil([&] { return !Answers(2130).empty(); }));
    EXPECT_EQ(host.OrderFaults(), std::vector<std::string>{});
}

// A fetch's answer replayed matches no inquiry: the order on the form keeps its fetched row and
// is changed under its own number.
TEST_F(MultiLegValidateTest, AReplayedFetchAnswerLeavesTheFetchedOrderOnTheForm) {
    double number = 0;
    ASSERT_NO_FATAL_FAILURE(SendKeptSpread(&number));
    ASSERT_NO_FATAL_FAILURE(Fetch(number, 2, 1723, kMultiLegModeModify));

    const size_t logged = ApplicationLogText().size();
    ASSERT_TRUE(host.SendHostMessage(Answers(1723).back()));
    ASSERT_TRUE(PumpUntil([&] {
        return ApplicationLogText().find("Host reply 1723 answers no outstanding", logged) != std::string::npos;
    }));
    Settle();
    ASSERT_NE(Window()->GetFetchedRow(), nullptr);
    EXPECT_EQ(Window()->GetFetchedRow()->dOrderNumber, number);
    TypeInML(FLD_QUANTITY, "40");
    Validate();
    ASSERT_EQ(State(), 4) << Message();
    ASSERT_TRUE(Confirm(2118));
    EXPECT_EQ(testhost::fields::GetDouble(Requests({2118}).back(), 98), number);
}

// Each leg of a three-leg order in its own row; a fetched row's pro/client 2 is "PRO", 1 "CLI".
TEST_F(MultiLegValidateTest, AFetchedThreeLegOrderFillsEachLegsRow) {
    auto leg = [](const LEG& l, int side, int32_t quantity, const char* price) {
        MULTILEG_WINDOW_LEG out{};
        ordertext::Put(out.cInstrumentName, l.instrument);
        ordertext::Put(out.cSymbol, l.symbol);
        out.lExpiryDate = CUtility::ExpiryTextToSeconds(gApp.m_Utility.LookupSymbolText(l.symbol).c_str());
        out.lStrikePrice = -1;
        ordertext::Put(out.cOptionType, "XX");
        out.lBuySell = side;
        out.lQuantity = quantity;
        ordertext::Put(out.cPrice, price);
        return out;
    };
    MULTILEG_ORDER_REC row{};
    row.Legs[0] = leg(kRateLeg, 1, 2000, " 97.25");
    row.Legs[1] = leg(kBullionLeg, 2, 30, "1510.00 ");
    row.Legs[2] = leg(kDebtLeg, 1, 4000, "98.75");
    row.lSpreadKind = 3;
    row.lAonMark = 1;
    ordertext::Put(row.cAccount, "CLIVA1");
    ordertext::Put(row.cParticipant, "PARTIVA01");
    for (int32_t mark : {2, 1}) {
        SCOPED_TRACE(mark);
        row.lClientMark = mark;
        ASSERT_NO_FATAL_FAILURE(Open("3L", kRateLeg, kBullionLeg, &kDebtLeg));
        // As the host-reply handler hands a fetched order for cancellation to the window.
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(Window(), WM_OPEN_WINDOW, kMultiLegOpenCancellation, &row,
                                                static_cast<WORD>(sizeof row)));
        ASSERT_TRUE(PumpUntil([] { return Window()->IsFetched() == 1 && Window()->GetOrderMode() == kMultiLegModeCancel; }));
        platform::PumpMessages();
        EXPECT_EQ(ML(FLD_MLKIND), "3L");
        EXPECT_EQ(ML(FLD_PROCLI), mark == 2 ? "PRO" : "CLI");
        EXPECT_TRUE(MLChecked(FLD_AON));
        EXPECT_FALSE(MLChecked(FLD_IOC));
        const struct {
            int side, symbol, quantity, price;
            const char *sideText, *symbolText, *quantityText, *priceText;
        } rows[] = {
            {FLD_BUYSELL, FLD_SYMBOL, FLD_QUANTITY, FLD_PRICE, "BUY", "TBILIVA", "2000", "97.25"},
            {FLD_LEG2_BUYSELL, FLD_LEG2_SYMBOL, FLD_LEG2_QUANTITY, FLD_LEG2_PRICE, "SELL", "AURIVA", "30", "1510.00"},
            {FLD_LEG3_BUYSELL, FLD_LEG3_SYMBOL, FLD_LEG3_QUANTITY, FLD_LEG3_PRICE, "BUY", "DEBTIVA", "4000", "98.75"},
        };
        for (const auto& r : rows) {
            EXPECT_EQ(ML(r.side), r.sideText);
            EXPECT_EQ(ML(r.symbol), r.symbolText);
            EXPECT_EQ(ML(r.quantity), r.quantityText);
            EXPECT_EQ(ML(r.price), r.priceText);
        }
        EXPECT_EQ(ML(FLD_LEG3_EXPIRY), gApp.m_Utility.LookupSymbolText("DEBTIVA"));
    }
}

}  // namespace
}  // namespace oetest
