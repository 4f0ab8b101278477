// The multi-leg window's keys as a dealer presses them against the test host: the Confirm key
// (right Ctrl) by both of its roads, the price steps by tick, Tab between the leg rows, the leg-2
// quantity of a combination row, the keypad commands of table 128 and the field an error names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/orderentry/multileg_validate_fixture.h"

namespace oetest {
namespace {

using dealerkeys::kXkControlL;
using dealerkeys::kXkControlR;

class MultiLegKeysTest : public MultiLegValidateFixture {
protected:
    static bool Focused(int field) {
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        return focus != nullptr && focus == MultiLeg()->GetControl(field);
    }
    static int FocusedField() {
        for (int f = 0; f < kMultiLegFieldCount; ++f)
            if (Focused(f)) return f;
        return -1;
    }
    // A Ctrl key held while the window reads it, as the dealer's hand holds it: in the field, or
    // on the window when no field has the focus (the form locked for confirmation).
    static void PressCtrl(quint32 key, int field = -1) {
        if (field >= 0) {
            MultiLeg()->GetControl(field)->SetFocus();
            platform::PumpMessages();
        }
        dealerkeys::PressCtrl(field >= 0 ? MultiLeg()->GetControl(field)->GetSafeWidget() : MultiLegFrame(), key, Settle);
    }
    // Tab or Shift+Tab in a field; the field with the focus afterwards.
    static int TabFrom(int field, bool backwards) {
        MultiLeg()->GetControl(field)->SetFocus();
        platform::PumpMessages();
        if (!dealerkeys::PressTab(MultiLeg()->GetControl(field)->GetSafeWidget(), backwards, [] { Settle(); })) return -1;
        return FocusedField();
    }
    static void Keypad(int field, Qt::Key key) {
        MultiLeg()->GetControl(field)->SetFocus();
        platform::PumpMessages();
        PressInML(field, key, Qt::KeypadModifier);
        Settle();
    }
    size_t Sent() const { return Requests({2100, 2102, 2104, 2106, 2118}).size(); }
};

// ---- the Confirm key ----

// A validated spread waits in state 4 with every field locked, the keyboard on the window; the
// left Ctrl sends nothing (confirmation on), the right Ctrl sends it once, order after order.
TEST_F(MultiLegKeysTest, TheRightCtrlSendsAWaitingOrderOnce) {
    struct CASE {
        const char* road;
        int field;  // -1: where the keyboard is
    };
    const CASE cases[] = {{"first order", -1}, {"second order", -1}};
    uint32_t lastSequence = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.road);
        ASSERT_NO_FATAL_FAILURE(Open("BSP", kRateLeg, kBullionLeg));
        Validate();
        ASSERT_EQ(State(), 4) << Message();
        const size_t before = Sent();

        PressCtrl(kXkControlL, c.field);
        Settle();
        EXPECT_EQ(Sent(), before);
        EXPECT_EQ(State(), 4);

        PressCtrl(kXkControlR, c.field);
        ASSERT_TRUE(PumpUntil([&] { return Requests({2100}).size() > before; })) << Message();
        EXPECT_EQ(State(), 6);
        // Another right Ctrl finds nothing waiting.
        PressCtrl(kXkControlR, c.field);
        Settle();
        ASSERT_EQ(Sent(), before + 1);

        const testhost::Bytes r = Requests({2100}).back();
        ASSERT_EQ(r.size(), 480u);
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 54)), Token("TBILIVA"));
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 320)), Token("AURIVA"));
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 316)), 5);
        EXPECT_EQ((r[218] & orderreq::kBitSelfTrade) != 0, gApp.m_nStpDefault == 1);
        const uint32_t sequence = ReadBE32(r.data() + 220);
        EXPECT_GT(sequence, lastSequence);
        lastSequence = sequence;
    }
    EXPECT_EQ(host.OrderFaults(), std::vector<std::string>{});
}

// After a refusal (state 2) the Confirm key sends nothing: the record holds only what the checks
// got through.
TEST_F(MultiLegKeysTest, TheConfirmKeyAfterARefusalSendsNothing) {
    gApp.m_strProPan.clear();
    ASSERT_NO_FATAL_FAILURE(Open("BSP", kRateLeg, kBullionLeg));
    Validate();
    ASSERT_EQ(State(), 2);
    EXPECT_EQ(Message(), kNoPan);
    for (int field : {static_cast<int>(FLD_QUANTITY), -1}) {
        SCOPED_TRACE(field);
        PressCtrl(kXkControlR, field);
        Settle();
        EXPECT_EQ(Sent(), 0u);
        EXPECT_NE(State(), 6);
    }
}

// The main Enter (like Tab) on a waiting order gives the form back for editing; nothing goes.
TEST_F(MultiLegKeysTest, TabOrTheMainEnterOnAWaitingOrderGoesBackToEditing) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Enter");
        ASSERT_NO_FATAL_FAILURE(Open("BSP", kRateLeg, kBullionLeg));
        Validate();
        ASSERT_EQ(State(), 4) << Message();
        ASSERT_FALSE(MLOpen(FLD_QUANTITY));
        PressInMultiLeg(key);
        Settle();
        EXPECT_EQ(State(), 3);
        EXPECT_TRUE(MLOpen(FLD_QUANTITY));
        EXPECT_TRUE(MLOpen(FLD_PRICE));
        EXPECT_EQ(FocusedField(), FLD_INSTRUMENT);
        EXPECT_EQ(Sent(), 0u);
    }
}

// A fetched spread: its modification is moved through and confirmed by keys; its cancellation,
// every field locked, goes with the keypad Enter and the right Ctrl on the window.
TEST_F(MultiLegKeysTest, AFetchedSpreadIsModifiedAndCancelledByKeys) {
    ASSERT_NO_FATAL_FAILURE(Open("BSP", kBullionLeg, kRateLeg));
    ASSERT_NO_FATAL_FAILURE(Client("CLIVA1"));
    Validate();
    ASSERT_EQ(State(), 4) << Message();
    PressCtrl(kXkControlR);
    ASSERT_TRUE(PumpUntil([&] { return Answers(2124).size() == 1; })) << Message();
    const double number = testhost::fields::GetDouble(Answers(2124).back(), 98);

    ASSERT_NO_FATAL_FAILURE(Fetch(number, 2, 1723, kMultiLegModeModify));
    EXPECT_EQ(TabFrom(FLD_AON, false), FLD_QUANTITY);
    const int fromIoc = TabFrom(FLD_IOC, true);
    // The kind, else the last open leg price, else leg 1's price.
    int expected = FLD_PRICE;
    if (MLOpen(FLD_MLKIND)) expected = FLD_MLKIND;
    else if (MLOpen(FLD_LEG2_PRICE)) expected = FLD_LEG2_PRICE;
    EXPECT_EQ(fromIoc, expected);
    TypeInML(FLD_QUANTITY, "40");
    Validate();
    ASSERT_EQ(State(), 4) << Message();
    PressCtrl(kXkControlR);
    ASSERT_TRUE(PumpUntil([&] { return Requests({2118}).size() == 1; })) << Message();
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(Requests({2118}).back().data() + 132)), 40);
    ASSERT_TRUE(PumpUntil([&] { return !Answers(2136).empty(); }));

    ASSERT_NO_FATAL_FAILURE(Fetch(number, 1, 1725, kMultiLegModeCancel));
    for (int field = 0; field <= FLD_MLKIND; ++field) EXPECT_FALSE(MLOpen(field)) << field;
    // The main Enter validates nothing; the keypad Enter does.
    PressInMultiLeg(Qt::Key_Return);
    Settle();
    EXPECT_EQ(State(), 0);
    PressInMultiLeg(Qt::Key_Enter, Qt::KeypadModifier);
    Settle();
    ASSERT_EQ(State(), 4) << Message();
    PressCtrl(kXkControlL);
    Settle();
    EXPECT_TRUE(Requests({2106}).empty());
    PressCtrl(kXkControlR);
    ASSERT_TRUE(PumpUntil([&] { return Requests({2106}).size() == 1; })) << Message();
    EXPECT_TRUE(PumpUntil([&] { return !Answers(2130).empty(); }));
    EXPECT_EQ(host.OrderFaults(), std::vector<std::string>{});
}

// ---- price steps ----

TEST_F(MultiLegKeysTest, UpAndDownStepPricesByTheTick) {
    struct CASE {
        const char* kind;
        const char* mode;  // the legs' price mode; null: none chosen
        const char* price;
        Qt::Key key;
        const char* after;
    };
    // TBILIVA ("FUTIRT") has a tick of 0.05; a yield or value leg steps by 10.
    const CASE cases[] = {
        {"BSP", nullptr, "-0.05", Qt::Key_Down, "-0.10"},
        {"BSP", nullptr, "-0.05", Qt::Key_Up, "0.00"},
        {"BSP", nullptr, "1.03", Qt::Key_Up, "1.03"},  // off the tick
        {"2L", "QP", "97.50", Qt::Key_Up, "97.55"},
        {"2L", "YD", "90", Qt::Key_Up, "100.00"},
        {"2L", "YD", "92.5", Qt::Key_Up, "92.5"},  // off the fixed step
        {"2L", "VP", "10", Qt::Key_Down, "10"},     // would reach 0
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + (c.mode ? c.mode : "") + " " + c.price);
        ASSERT_NO_FATAL_FAILURE(Open(c.kind, kRateLeg, kBullionLeg));
        if (c.mode != nullptr) {
            ASSERT_TRUE(ChooseInML(FLD_MLPRICEMODE, c.mode));
        }
        TypeInML(FLD_PRICE, c.price);
        ASSERT_EQ(ML(FLD_PRICE), c.price);
        PressInML(FLD_PRICE, c.key);
        Settle();
        EXPECT_EQ(ML(FLD_PRICE), c.after);
        EXPECT_TRUE(Focused(FLD_PRICE));
    }
    // A market price is left alone (keypad "/" writes it in a combination).
    ASSERT_NO_FATAL_FAILURE(Open("2L", kBullionLeg, kRateLeg));
    Keypad(FLD_PRICE, Qt::Key_Slash);
    ASSERT_EQ(ML(FLD_PRICE), "MARKET");
    PressInML(FLD_PRICE, Qt::Key_Up);
    Settle();
    EXPECT_EQ(ML(FLD_PRICE), "MARKET");
}

// A yield of an interest-rate future leg is keyed to four decimals and validates into a quote.
TEST_F(MultiLegKeysTest, AYieldIsKeyedToFourDecimals) {
    ASSERT_NO_FATAL_FAILURE(Open("2L", kRateLeg, kBullionLeg));
    ASSERT_TRUE(ChooseInML(FLD_MLPRICEMODE, "YD"));
    // The dealer comes to the price field before typing into it.
    MultiLeg()->GetControl(FLD_PRICE)->SetFocus();
    Settle();
    TypeInML(FLD_PRICE, "2.52261");
    EXPECT_EQ(ML(FLD_PRICE), "2.5226");
    Validate();
    ASSERT_EQ(State(), 4) << Message();
    EXPECT_EQ(ordertext::Text(Record().Legs[0].cPrice), "97.5000");
}

// ---- Tab ----

TEST_F(MultiLegKeysTest, TabMovesBetweenTheLegRows) {
    struct CASE {
        const char* kind;
        int from;
        bool backwards;
        int to;
    };
    const CASE cases[] = {
        {"2L", FLD_LEG2_BUYSELL, true, FLD_PRICE},
        {"2L", FLD_PRICE, false, FLD_LEG2_BUYSELL},
        {"BSP", FLD_IOC, true, FLD_MLKIND},  // a combination locks its IOC box
        {"3L", FLD_LEG2_INSTRUMENT, true, FLD_LEG2_ORDERTYPE},
        {"2L", FLD_AON, false, FLD_MLPRICEMODE},  // the "COL" box is closed in a combination
        {"2L", FLD_MLPRICEMODE, false, FLD_PROCLI},
        {"2L", FLD_PROCLI, true, FLD_MLPRICEMODE},
        {"2L", FLD_MLPRICEMODE, true, FLD_AON},
        {"2L", FLD_BUYSELL, true, FLD_PROCLI},  // PRO
        {"2L", FLD_PROCLI, false, FLD_BUYSELL},  // PRO: the first open field of leg 1 but the book
        {"BSP", FLD_INSTRUMENT, true, FLD_ORDERTYPE},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " from " + std::to_string(c.from) + (c.backwards ? " back" : ""));
        if (ML(FLD_MLKIND) != c.kind || State() != 0) {
            ASSERT_NO_FATAL_FAILURE(Open(c.kind, kRateLeg, kBullionLeg, std::string(c.kind) == "3L" ? &kDebtLeg : nullptr));
        }
        EXPECT_EQ(TabFrom(c.from, c.backwards), c.to);
    }
}

// Tab out of the account placeholder asks for the account, in either direction.
TEST_F(MultiLegKeysTest, TabOutOfAnEmptyAccountAsksForIt) {
    ASSERT_NO_FATAL_FAILURE(Open("BSP", kRateLeg, kBullionLeg));
    ASSERT_TRUE(ChooseInML(FLD_PROCLI, "CLI"));
    TypeInML(FLD_ACCOUNT, "");
    for (bool backwards : {false, true}) {
        TabFrom(FLD_ACCOUNT, backwards);
        EXPECT_EQ(Message(), "Account no must be Entered.");
        EXPECT_EQ(State(), 2);
    }
}

// ---- the leg-2 quantity of a combination row ----

TEST_F(MultiLegKeysTest, TabOutOfACombinationRowsQuantitySetsLegTwos) {
    WatchRow().market = 7;
    WatchRow().combinationRow = true;
    WatchRow().valueText = "2.5";
    RowSpread(kBullionLeg.instrument, kBullionLeg.symbol, kRateLeg.instrument, kRateLeg.symbol);
    ASSERT_TRUE(OpenMultiLeg(Qt::Key_F1, Qt::NoModifier));
    ASSERT_EQ(ML(FLD_QTYFACTOR), "2.5");
    struct CASE {
        const char* quantity;
        const char* legTwo;
    };
    const CASE cases[] = {
        {"7", "18"},                // 17.5 rounded half up
        {"0", "18"},                // a product of 0 leaves the field
        {"999999999", "999999999"},  // capped
        {"4", "10"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.quantity);
        TypeInML(FLD_QUANTITY, c.quantity);
        TabFrom(FLD_QUANTITY, false);
        EXPECT_EQ(ML(FLD_LEG2_QUANTITY), c.legTwo);
    }
    // Keypad "*" keeps an order from a combination row as it is.
    Keypad(FLD_QUANTITY, Qt::Key_Asterisk);
    EXPECT_EQ(ML(FLD_QUANTITY), "4");
    EXPECT_EQ(ML(FLD_LEG2_QUANTITY), "10");
}

// ---- keypad commands (table 128) ----

TEST_F(MultiLegKeysTest, KeypadSlashSwitchesMarketAndLimitInACombination) {
    ASSERT_NO_FATAL_FAILURE(Open("2L", kBullionLeg, kRateLeg));
    Keypad(FLD_PRICE, Qt::Key_Slash);
    EXPECT_EQ(ML(FLD_PRICE), "MARKET");
    // Each leg's price field holds the word whole in its font.
    EXPECT_TRUE(ShowsWhole(MultiLeg()->GetControl(FLD_PRICE)));
    Keypad(FLD_LEG2_PRICE, Qt::Key_Slash);
    EXPECT_EQ(ML(FLD_LEG2_PRICE), "MARKET");
    EXPECT_TRUE(ShowsWhole(MultiLeg()->GetControl(FLD_LEG2_PRICE)));
    Keypad(FLD_PRICE, Qt::Key_Slash);
    EXPECT_EQ(ML(FLD_PRICE), "ORD PRC");
    EXPECT_TRUE(Focused(FLD_PRICE));
}

TEST_F(MultiLegKeysTest, KeypadMinusTypesASpreadsSignElseItIsTheApplicationsSell) {
    ASSERT_NO_FATAL_FAILURE(Open("BSP", kRateLeg, kBullionLeg));
    TypeInML(FLD_PRICE, "");
    const size_t boxes = Boxes().size();
    Keypad(FLD_PRICE, Qt::Key_Minus);
    EXPECT_EQ(ML(FLD_PRICE).substr(0, 1), "-");
    EXPECT_EQ(Boxes().size(), boxes);

    // In a combination, and outside the price, the key is the application's sell: the window is
    // busy, so nothing opens and nothing is typed.
    ASSERT_NO_FATAL_FAILURE(Open("2L", kRateLeg, kBullionLeg));
    for (int field : {FLD_PRICE, FLD_QUANTITY}) {
        SCOPED_TRACE(field);
        const std::string before = ML(field);
        Keypad(field, Qt::Key_Minus);
        EXPECT_EQ(ML(field), before);
        EXPECT_TRUE(MultiLegShown());
        EXPECT_EQ(ML(FLD_MLKIND), "2L");
        EXPECT_FALSE(OrderShown());
    }
}

// The main keyboard's minus: a spread's price difference takes it; a combination's first leg
// price, never below 0, does not, whichever kind the window showed before.
TEST_F(MultiLegKeysTest, OnlyASpreadsPriceTakesASign) {
    ASSERT_NO_FATAL_FAILURE(Open("BSP", kRateLeg, kBullionLeg));
    TypeInML(FLD_PRICE, "-1.5");
    EXPECT_EQ(ML(FLD_PRICE), "-1.5");
    ASSERT_NO_FATAL_FAILURE(Open("2L", kRateLeg, kBullionLeg));
    TypeInML(FLD_PRICE, "-100");
    EXPECT_EQ(ML(FLD_PRICE), "100");
}

// The form filled from a combination row of the watch is a two-leg order from the start: its first
// leg price takes no sign either, though a spread's form was the last one shown.
TEST_F(MultiLegKeysTest, ACombinationRowsPriceTakesNoSign) {
    ASSERT_NO_FATAL_FAILURE(Open("BSP", kRateLeg, kBullionLeg));
    ASSERT_TRUE(EscapeMultiLeg());
    WatchRow().market = 7;
    WatchRow().combinationRow = true;
    WatchRow().valueText = "2.5";
    RowSpread(kBullionLeg.instrument, kBullionLeg.symbol, kRateLeg.instrument, kRateLeg.symbol);
    ASSERT_TRUE(OpenMultiLeg(Qt::Key_F1, Qt::NoModifier));
    ASSERT_EQ(ML(FLD_MLKIND), "2L");
    TypeInML(FLD_PRICE, "-100");
    EXPECT_EQ(ML(FLD_PRICE), "100");
}

TEST_F(MultiLegKeysTest, KeypadStarPutsTheDefaultTextsBack) {
    ASSERT_NO_FATAL_FAILURE(Open("2L", kRateLeg, kBullionLeg));
    Keypad(FLD_QUANTITY, Qt::Key_Asterisk);
    EXPECT_EQ(ML(FLD_MLKIND), "BSP");
    EXPECT_EQ(ML(FLD_QUANTITY), "ORD QTY");
    EXPECT_EQ(ML(FLD_PRICE), "PRICE DIFF");
    EXPECT_EQ(ML(FLD_LEG2_SYMBOL), "SYMBOL");
}

// ---- the field an error names ----

TEST_F(MultiLegKeysTest, ErrorCodesFocusTheirFields) {
    ASSERT_NO_FATAL_FAILURE(Open("3L", kRateLeg, kBullionLeg, &kDebtLeg));
    struct CASE {
        int code;
        int field;
        bool taken;
    };
    const CASE cases[] = {
        {44, FLD_LEG3_PRICE, true},       {43, FLD_LEG2_PRICE, true},  {8, FLD_QUANTITY, true},
        {58, FLD_QUANTITY, true},         {31, FLD_LEG2_INSTRUMENT, true}, {40, FLD_LEG3_INSTRUMENT, true},
        {0, FLD_INSTRUMENT, false},       {-5, FLD_INSTRUMENT, false},
        {12, FLD_INSTRUMENT, false},  // a PRO order's account is closed
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Window()->FocusFieldForError(c.code), c.taken);
        EXPECT_EQ(FocusedField(), c.field);
    }
    // A spread closes leg 3: its price's code falls back to the instrument.
    ASSERT_NO_FATAL_FAILURE(Open("BSP", kRateLeg, kBullionLeg));
    EXPECT_FALSE(Window()->FocusFieldForError(44));
    EXPECT_EQ(FocusedField(), FLD_INSTRUMENT);
}

}  // namespace
}  // namespace oetest
