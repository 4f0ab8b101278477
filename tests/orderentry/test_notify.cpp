// The order window's keys as the dealer presses them: native key events into the fields of the
// window the logon pre-created, through the application's key filter and table 128, against the
// test host's market.
#include <QKeyEvent>

#include <cstring>
#include <functional>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "orderentry/clientdialogs.h"
#include "orders/ordertext.h"
#include "platform/keys.h"
#include "tests/orderentry/live_order.h"
#include "tests/orderentry/orderentry_fixture.h"

namespace oetest {
namespace {

class NotifyTest : public OrderEntryFixture {
protected:
    void TearDown() override {
        gApp.m_MarketSession[0].m_bActive.Store(0);
        OrderEntryFixture::TearDown();
    }
    static bool Visible(int field) { return Order()->GetControl(field)->IsWindowVisible() != 0; }
    static void Price(const std::string& whole, const std::string& decimals) {
        TypeInto(FLD_PRICE, whole);
        TypeInto(FLD_PRICEDEC, decimals);
    }
    static ldb_security_info Security(const std::string& instrument, const std::string& symbol) {
        ldb_security_info s{};
        CUtility::ParseContractFields(instrument, symbol, gApp.m_Utility.LookupSymbolText(symbol), "", "", &s);
        return s;
    }
    // Keypad keys: the native key event of the keypad, as the platform layer maps it.
    static void Keypad(int field, Qt::Key key) { PressIn(field, key, Qt::KeypadModifier); }
};

// ---- key translation and the entry-state gate ----

TEST_F(NotifyTest, EnterMovesOnDoubleClickAndKeypadEnterRunTheDefaultAction) {
    ASSERT_TRUE(OpenForm(1));
    TypeInto(FLD_QUANTITY, "20");
    ASSERT_TRUE(Focused(FLD_QUANTITY));
    // The main Enter moves on like Tab and runs nothing.
    PressIn(FLD_QUANTITY, Qt::Key_Return);
    EXPECT_FALSE(Focused(FLD_QUANTITY));
    EXPECT_EQ(Order()->defaultActions, 0);
    // The keypad Enter and a double click act as Enter.
    PressIn(FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Order()->defaultActions, 1);
    QTest::mouseDClick(Order()->GetControl(FLD_QUANTITY)->GetSafeWidget(), Qt::LeftButton);
    platform::PumpMessages();
    EXPECT_EQ(Order()->defaultActions, 2);
}

// States 5 and 6 are set by hand: in the running window every field is locked in them, so no field
// can report a key; the table shows what the window does if one does. States 1 and 2 are reached
// by real validations below.
TEST_F(NotifyTest, TheEntryStateGatesTheKeys) {
    struct CASE {
        int state;
        Qt::Key key;
        bool moved;        // the focus left FLD_QUANTITY
        int actions;       // default actions run
        int stateAfter;
        bool shownAfter;
    };
    const CASE cases[] = {
        {5, Qt::Key_Tab, false, 0, 5, true},  {5, Qt::Key_Enter, false, 0, 5, true},
        {6, Qt::Key_Tab, false, 0, 6, true},  {6, Qt::Key_Enter, false, 0, 6, true},
        {6, Qt::Key_Escape, false, 0, 0, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + " key " + std::to_string(c.key));
        ASSERT_TRUE(OpenForm(1));
        TypeInto(FLD_QUANTITY, "20");
        Order()->defaultActions = 0;
        if (c.state == 6) {
            // What the host order interface posts once an order's queued slices went out.
            Order()->SetEntryState(7);
            Order()->PostMessage(WM_USER + 362, 0, 0);
            ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 6; }));
        } else {
            Order()->SetEntryState(c.state);
        }
        Order()->GetControl(FLD_QUANTITY)->SetFocus();
        PressIn(FLD_QUANTITY, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        Settle();
        EXPECT_EQ(!Focused(FLD_QUANTITY) && OrderShown(), c.moved);
        EXPECT_EQ(Order()->defaultActions, c.actions);
        EXPECT_EQ(Order()->GetState(), c.stateAfter);
        EXPECT_EQ(OrderShown(), c.shownAfter);
        if (OrderShown()) {
            Order()->SetEntryState(0);
            ASSERT_TRUE(EscapeOrder());
        }
    }
}

// The gate as a refused order and an auction order waiting for its details leave the window:
// the dealer's keys into a live window, against the host, which withholds its send credit to
// keep the auction's request waiting.
class LiveGateTest : public LiveOrderEntry<NotifyTest> {
protected:
    // An auction order for the auction number, validated with the keypad Enter; with the credit
    // withheld first, its request for the auction's details waits.
    bool EnterAuctionOrder(const std::string& number, bool withholdCredit) {
        if (!OpenForm(1) || !OnContract("FUTBLN", "AURIVA") || !ChooseIn(FLD_BOOKTYPE, "AU")) return false;
        TypeInto(FLD_AUCTIONNO, number);
        if (withholdCredit) {
            host.SetAutoCredit(false);
            if (!host.SendCredit(0) || !PumpUntil([] { return gApp.m_Utility.GetSendCredit(1) == 0; })) return false;
        }
        PressIn(FLD_AUCTIONNO, Qt::Key_Enter, Qt::KeypadModifier);
        return true;
    }
};

TEST_F(LiveGateTest, ARefusalGivesWayToTheNextKeyAndAWaitingAuctionTakesNone) {
    struct CASE {
        const char* number;  // "" is refused at once; "17" waits for its details
        Qt::Key key;
        int stateBefore;
        int focusAfter;  // the auction number and the book type take Tab from each other
        int actions;
        int stateAfter;
    };
    const CASE cases[] = {
        {"", Qt::Key_Tab, 2, FLD_BOOKTYPE, 0, 3},
        {"", Qt::Key_Enter, 2, FLD_AUCTIONNO, 1, 3},
        {"17", Qt::Key_Tab, 1, FLD_AUCTIONNO, 0, 1},
        {"17", Qt::Key_Enter, 1, FLD_AUCTIONNO, 0, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string("auction \"") + c.number + "\" key " + std::to_string(c.key));
        const bool waits = c.stateBefore == 1;
        ASSERT_TRUE(EnterAuctionOrder(c.number, waits));
        ASSERT_EQ(Order()->GetState(), c.stateBefore);
        CWidgetWnd* centre = Order()->GetLabel(LBL_STATUS_CENTRE);
        if (!waits) {
            ASSERT_EQ(centre->GetWindowTextString(), "Enter a valid auction number");
        }
        // From here the stand-in only counts the default actions.
        Order()->live = false;
        Order()->defaultActions = 0;
        PressIn(FLD_AUCTIONNO, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        Settle();
        // The field the window keeps for its focus: while the request waits, the transport's
        // waiting box holds the keyboard.
        const QWidget* kept = Order()->GetSafeWidget()->window()->focusWidget();
        EXPECT_EQ(kept, Order()->GetControl(c.focusAfter)->GetSafeWidget());
        EXPECT_EQ(Order()->defaultActions, c.actions);
        EXPECT_EQ(Order()->GetState(), c.stateAfter);
        // The next key takes the refusal off the message line.
        EXPECT_EQ(centre->GetWindowTextString(), "");
        EXPECT_FALSE(centre->IsWindowVisible());
        if (waits) {
            // The credit lets the request go; the host's answer opens the form again.
            host.SetAutoCredit(true);
            ASSERT_TRUE(host.SendCredit(100));
            ASSERT_TRUE(PumpUntil([] { return Order()->GetState() != 1; }));
        }
        Order()->live = true;
        ASSERT_TRUE(EscapeOrder());
    }
}

// A click on a label, as the dealer's mouse gives it: the field being typed in keeps the focus,
// and outside entry states 1, 4 and 5 its whole text is selected. The states are set by hand: in
// the running window states 4 and 5 lock every field, so no field keeps the focus there.
TEST_F(NotifyTest, ALabelClickSelectsTheFocusedFieldsTextOutsideStatesOneFourAndFive) {
    struct CASE {
        int state;
        bool selected;
        int stateAfter;
    };
    const CASE cases[] = {{0, true, 0}, {2, true, 3}, {3, true, 3}, {1, false, 1}, {4, false, 4}, {5, false, 5}};
    for (const CASE& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state));
        ASSERT_TRUE(OpenForm(1));
        TypeInto(FLD_QUANTITY, "250");
        PressIn(FLD_QUANTITY, Qt::Key_End);
        Order()->SetEntryState(c.state);
        CWidgetWnd* label = Order()->GetLabel(LBL_STATUS_LEFT);
        ASSERT_TRUE(label->IsWindowVisible());
        QTest::mouseClick(label->GetSafeWidget(), Qt::LeftButton);
        platform::PumpMessages();
        Settle();
        EXPECT_TRUE(Focused(FLD_QUANTITY));
        int start = -1, end = -1;
        Order()->Field(FLD_QUANTITY)->GetSel(start, end);
        EXPECT_EQ(start == 0 && end == 3, c.selected) << start << ".." << end;
        EXPECT_EQ(Order()->GetState(), c.stateAfter);
        EXPECT_EQ(Field(FLD_QUANTITY), "250");
        Order()->SetEntryState(0);
        ASSERT_TRUE(EscapeOrder());
    }
}

// The right Ctrl confirms an order that waits for confirmation (state 4); the left Ctrl, and Ctrl
// in any other state, run nothing.
TEST_F(NotifyTest, TheRightCtrlConfirmsAWaitingOrder) {
    using dealerkeys::kXkControlL, dealerkeys::kXkControlR;
    struct CASE {
        int state;
        quint32 key;
        int actions;
    };
    const CASE cases[] = {{4, kXkControlR, 1}, {4, kXkControlL, 0}, {0, kXkControlR, 0}, {3, kXkControlR, 0}};
    ASSERT_TRUE(OpenForm(1));
    for (const CASE& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + (c.key == kXkControlR ? " right" : " left"));
        Order()->confirmations = 0;
        Order()->SetEntryState(c.state);
        Order()->GetControl(FLD_QUANTITY)->SetFocus();
        platform::PumpMessages();
        // The key is held while the window reads it, as the dealer's hand holds it.
        dealerkeys::PressCtrl(Order()->GetControl(FLD_QUANTITY)->GetSafeWidget(), c.key, Settle);
        EXPECT_EQ(Order()->confirmations, c.actions);
    }
    Order()->SetEntryState(0);
}

// ---- arrow steps ----

TEST_F(NotifyTest, ArrowStepsOfThePriceCarryAndBorrowWholeRupees) {
    // TBILIVA: "FUTIRT", tick 5 hundredths; the price-mode field decides the "FUTIRT" step.
    struct CASE {
        const char* mode;
        const char* whole;
        const char* decimals;
        Qt::Key key;
        const char* wholeAfter;
        const char* decimalsAfter;
    };
    const CASE cases[] = {
        {"QP", "100", "00", Qt::Key_Down, "99", "95"},
        {"QP", "100", "07", Qt::Key_Down, "100", "07"},  // not a multiple of the tick
        {"QP", "99", "95", Qt::Key_Up, "100", "00"},     // the carry the design loses
        {"QP", "99", "90", Qt::Key_Up, "99", "95"},
        {"QP", "0", "00", Qt::Key_Down, "0", "00"},      // never below 0
        {"YD", "5", "00", Qt::Key_Up, "15", "00"},       // the "FUTIRT" step of 10.00
        {"YD", "15", "00", Qt::Key_Down, "5", "00"},
        {"VP", "95", "25", Qt::Key_Down, "85", "25"},
    };
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTIRT", "TBILIVA"));
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.whole + "." + c.decimals);
        ASSERT_TRUE(ChooseIn(FLD_PRICEMODE, c.mode));
        Price(c.whole, c.decimals);
        PressIn(FLD_PRICEDEC, c.key);
        EXPECT_EQ(Field(FLD_PRICE), c.wholeAfter);
        EXPECT_EQ(Field(FLD_PRICEDEC), c.decimalsAfter);
        EXPECT_TRUE(Focused(FLD_PRICEDEC));
    }
    // A contract of four decimals steps by its tick in ten-thousandths (KORUNA: 0.25).
    ASSERT_TRUE(EscapeOrder());
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTCUR", "KORUNA"));
    const CASE four[] = {
        {"", "5", "0000", Qt::Key_Down, "4", "7500"},
        {"", "5", "7500", Qt::Key_Up, "6", "0000"},
        {"", "5", "1234", Qt::Key_Down, "5", "1234"},  // not a multiple of the tick
    };
    for (const CASE& c : four) {
        SCOPED_TRACE(std::string("KORUNA ") + c.whole + "." + c.decimals);
        Price(c.whole, c.decimals);
        PressIn(FLD_PRICEDEC, c.key);
        EXPECT_EQ(Field(FLD_PRICE), c.wholeAfter);
        EXPECT_EQ(Field(FLD_PRICEDEC), c.decimalsAfter);
    }
    // The integer part steps by one.
    Price("250", "00");
    PressIn(FLD_PRICE, Qt::Key_Up);
    EXPECT_EQ(Field(FLD_PRICE), "251");
    PressIn(FLD_PRICE, Qt::Key_Down);
    PressIn(FLD_PRICE, Qt::Key_Down);
    EXPECT_EQ(Field(FLD_PRICE), "249");
}

TEST_F(NotifyTest, TheQuantityStepsByTheRegularLotOnlyForADerivativesRequest) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTIRD", "DEBTIVA"));
    const int32_t lot = Security("FUTIRD", "DEBTIVA").lRegularLot;
    ASSERT_EQ(lot, 2000);
    TypeInto(FLD_QUANTITY, "4000");
    PressIn(FLD_QUANTITY, Qt::Key_Up);
    EXPECT_EQ(Field(FLD_QUANTITY), "6000");
    PressIn(FLD_QUANTITY, Qt::Key_Down);
    PressIn(FLD_QUANTITY, Qt::Key_Down);
    EXPECT_EQ(Field(FLD_QUANTITY), "2000");
    // Down to 0 and Up past 999999999 keep the quantity.
    PressIn(FLD_QUANTITY, Qt::Key_Down);
    EXPECT_EQ(Field(FLD_QUANTITY), "2000");
    TypeInto(FLD_QUANTITY, "999998000");
    PressIn(FLD_QUANTITY, Qt::Key_Up);
    EXPECT_EQ(Field(FLD_QUANTITY), "999998000");
    ASSERT_TRUE(EscapeOrder());

    // A cash-market request (the session's market is the cash market): the same keys leave the
    // quantity alone.
    gApp.m_MarketSession[0].m_bActive.Store(1);
    gApp.m_nMarket.store(0);
    ORDER_ACTION_REQUEST r{};
    r.nSide = 1;
    r.nAction = kActionNewOrder;
    GetOTInitiator()->InitiateOrderWindow(r);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    gApp.m_nMarket.store(1);
    ASSERT_EQ(Order()->GetRequest()->nMarket, 0);
    ASSERT_TRUE(OnContract("FUTIRD", "DEBTIVA"));
    TypeInto(FLD_QUANTITY, "4000");
    PressIn(FLD_QUANTITY, Qt::Key_Up);
    EXPECT_EQ(Field(FLD_QUANTITY), "4000");
}

// ---- keypad "/" (table 128) and the MARKET price ----

TEST_F(NotifyTest, KeypadSlashSwitchesBetweenMarketAndALimitPrice) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTBLN", "AURIVA"));
    Price("250", "50");
    CWidgetWnd* decimals = Order()->GetControl(FLD_PRICEDEC);
    const QRect limitDecimals = Place(decimals);
    const QRect limitWhole = Place(Order()->GetControl(FLD_PRICE));
    Keypad(FLD_PRICEDEC, Qt::Key_Slash);
    EXPECT_EQ(Field(FLD_PRICEDEC), "MARKET");
    EXPECT_FALSE(Visible(FLD_PRICE));
    EXPECT_EQ(Order()->IsMarketPrice(), 1);
    EXPECT_TRUE(Focused(FLD_PRICEDEC));
    // The decimals take the places of the integer part and the point beside their own: the word
    // shows whole in the large price font.
    EXPECT_TRUE(ShowsWhole(decimals));
    EXPECT_EQ(Place(decimals).left(), limitWhole.left());
    EXPECT_EQ(Place(decimals).right(), limitDecimals.right());

    // Rubbing MARKET out, or typing over it, puts it back.
    PressIn(FLD_PRICEDEC, Qt::Key_Backspace);
    EXPECT_EQ(Field(FLD_PRICEDEC), "MARKET");
    TypeInto(FLD_PRICEDEC, "7");
    EXPECT_EQ(Field(FLD_PRICEDEC), "MARKET");

    // And back to a limit price.
    Keypad(FLD_PRICEDEC, Qt::Key_Slash);
    EXPECT_EQ(Field(FLD_PRICE), "0000000");
    EXPECT_EQ(Field(FLD_PRICEDEC), "00");
    EXPECT_TRUE(Visible(FLD_PRICE));
    EXPECT_EQ(Order()->IsMarketPrice(), 0);
    EXPECT_EQ(Place(decimals), limitDecimals);

    // Outside the price parts the key does nothing.
    TypeInto(FLD_QUANTITY, "10");
    Keypad(FLD_QUANTITY, Qt::Key_Slash);
    EXPECT_EQ(Field(FLD_PRICEDEC), "00");
    EXPECT_EQ(Field(FLD_QUANTITY), "10");
}

// Every way from MARKET back to a limit puts the integer part, the point and the decimals back in
// their own places, with the integer part shown.
TEST_F(NotifyTest, EveryWayBackFromMarketPutsThePricePartsInTheirPlaces) {
    gApp.m_dMppValue[1] = 10.0;
    struct CASE {
        const char* what;
        std::function<void()> leave;
    };
    const CASE cases[] = {
        {"keypad /", [] { Keypad(FLD_PRICEDEC, Qt::Key_Slash); }},
        {"keypad * (the default texts)", [] { Keypad(FLD_PRICEDEC, Qt::Key_Asterisk); }},
        {"Page Up (the band price)",
         [] {
             PressIn(FLD_PRICEDEC, Qt::Key_PageUp);
             EXPECT_EQ(Field(FLD_VALIDITY), "IOC");
         }},
        {"Escape and a new order",
         [this] {
             ASSERT_TRUE(EscapeOrder());
             ASSERT_TRUE(OpenOrder(1));
         }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenForm(1));
        ASSERT_TRUE(OnContract("FUTBLN", "AURIVA"));
        CWidgetWnd* decimals = Order()->GetControl(FLD_PRICEDEC);
        CWidgetWnd* whole = Order()->GetControl(FLD_PRICE);
        CWidgetWnd* point = Order()->GetLabel(LBL_PRICEPOINT);
        const QRect places[] = {Place(decimals), Place(whole), Place(point)};
        Price("100", "00");
        Keypad(FLD_PRICEDEC, Qt::Key_Slash);
        ASSERT_EQ(Field(FLD_PRICEDEC), "MARKET");
        ASSERT_NE(Place(decimals), places[0]);
        c.leave();
        EXPECT_NE(Field(FLD_PRICEDEC), "MARKET");
        EXPECT_EQ(Order()->IsMarketPrice(), 0);
        EXPECT_TRUE(Visible(FLD_PRICE));
        EXPECT_TRUE(point->IsWindowVisible());
        EXPECT_EQ(Place(decimals), places[0]);
        EXPECT_EQ(Place(whole), places[1]);
        EXPECT_EQ(Place(point), places[2]);
        ASSERT_TRUE(EscapeOrder());
    }
}

TEST_F(NotifyTest, KeypadSlashLeavesAFutirtYieldOrValuePriceAlone) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTIRT", "TBILIVA"));
    for (const char* mode : {"YD", "VP"}) {
        ASSERT_TRUE(ChooseIn(FLD_PRICEMODE, mode));
        Price("5", "25");
        Keypad(FLD_PRICEDEC, Qt::Key_Slash);
        EXPECT_EQ(Field(FLD_PRICEDEC), "25") << mode;
        EXPECT_EQ(Order()->IsMarketPrice(), 0) << mode;
    }
    ASSERT_TRUE(ChooseIn(FLD_PRICEMODE, "QP"));
    Price("98", "50");
    Keypad(FLD_PRICEDEC, Qt::Key_Slash);
    EXPECT_EQ(Field(FLD_PRICEDEC), "MARKET");
}

TEST_F(NotifyTest, KeypadMinusInTheOrderWindowStillRunsTheApplicationsSell) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(Order()->IsBuyForm());
    const size_t boxes = Boxes().size();
    Keypad(FLD_QUANTITY, Qt::Key_Minus);
    Settle();
    // The window is busy with the buy order: the application's sell says so.
    ASSERT_GT(Boxes().size(), boxes);
    EXPECT_EQ(Boxes().back(), "Can not open more windows of this type");
}

// ---- Page Up: the band price ----

TEST_F(NotifyTest, PageUpFillsTheBandPriceAndSelectsIoc) {
    gApp.m_dMppValue[1] = 10.0;
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTBLN", "AURIVA"));
    const ldb_security_info s = Security("FUTBLN", "AURIVA");
    ASSERT_EQ(s.lTickSize, 100);
    // The market information of the regular lot book holds a reference price of 123.45.
    ldb_market_info info{};
    info.lToken = s.lToken;
    info.iMarketType = 1;
    info.LastTradedPrice = 12345;
    ASSERT_EQ(gApp.m_pDB->UpdateMktInfo(s.lToken, 1, &info, 1), 0);

    Price("0000000", "00");
    PressIn(FLD_PRICEDEC, Qt::Key_PageUp);
    // 123.45 plus 10 % is 135.795, cut to 13579 hundredths and raised to the tick: 136.00.
    EXPECT_EQ(Field(FLD_PRICE), "136");
    EXPECT_EQ(Field(FLD_PRICEDEC), "00");
    EXPECT_EQ(Field(FLD_VALIDITY), "IOC");
    EXPECT_FALSE(Visible(FLD_DISCLOSED));
    EXPECT_TRUE(Focused(FLD_PRICEDEC));
    ASSERT_TRUE(EscapeOrder());

    // A sell from the integer part: below the reference.
    ASSERT_TRUE(OpenForm(2));
    ASSERT_TRUE(OnContract("FUTBLN", "AURIVA"));
    Price("1", "00");
    PressIn(FLD_PRICE, Qt::Key_PageUp);
    // 123.45 less 10 % is 111.105: 11110 hundredths raised to 112.00.
    EXPECT_EQ(Field(FLD_PRICE), "112");
    EXPECT_EQ(Field(FLD_PRICEDEC), "00");
}

TEST_F(NotifyTest, PageUpTakesTheSecurityReferenceWithoutMarketInformation) {
    gApp.m_dMppValue[1] = 0.0;
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTIRD", "DEBTIVA"));
    const ldb_security_info s = Security("FUTIRD", "DEBTIVA");
    ASSERT_GT(s.lFaceValue, 0);
    ASSERT_EQ(s.lFaceValue % s.lTickSize, 0);
    Price("1", "00");
    PressIn(FLD_PRICEDEC, Qt::Key_PageUp);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%d.%02d", s.lFaceValue / 100, s.lFaceValue % 100);
    EXPECT_EQ(Field(FLD_PRICE) + "." + Field(FLD_PRICEDEC), expected);
    EXPECT_EQ(Field(FLD_VALIDITY), "IOC");
}

TEST_F(NotifyTest, PageUpChangesNothingForAContractWithoutATick) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTCUR", "ZLOTIVA"));
    ASSERT_EQ(Security("FUTCUR", "ZLOTIVA").lTickSize, 0);
    Price("7", "00");
    const std::string validity = Field(FLD_VALIDITY);
    PressIn(FLD_PRICEDEC, Qt::Key_PageUp);
    EXPECT_EQ(Field(FLD_PRICE), "7");
    EXPECT_EQ(Field(FLD_PRICEDEC), "00");
    EXPECT_EQ(Field(FLD_VALIDITY), validity);
}

TEST_F(NotifyTest, PageUpGivesACashContractTheDatabaseDoesNotHoldMarket) {
    gApp.m_MarketSession[0].m_bActive.Store(1);
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(ChooseIn(FLD_INSTRUMENT, "EQUITY"));
    TypeInto(FLD_SYMBOL, "NOSUCH");
    TypeInto(FLD_PRICE, "12");
    PressIn(FLD_PRICE, Qt::Key_PageUp);
    EXPECT_EQ(Field(FLD_PRICE), "MARKET");
    EXPECT_EQ(Field(FLD_VALIDITY), "IOC");
}

// ---- Backspace ----

TEST_F(NotifyTest, BackspaceEmptiesAFieldAndHopsBetweenTheAuctionFields) {
    ASSERT_TRUE(OpenForm(1));
    TypeInto(FLD_QUANTITY, "5");
    PressIn(FLD_QUANTITY, Qt::Key_End);
    PressIn(FLD_QUANTITY, Qt::Key_Backspace);
    EXPECT_EQ(Field(FLD_QUANTITY), "");
    EXPECT_TRUE(Focused(FLD_QUANTITY));

    ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "AU"));
    Order()->GetControl(FLD_BOOKTYPE)->SetFocus();
    PressIn(FLD_BOOKTYPE, Qt::Key_Backspace);
    EXPECT_TRUE(Focused(FLD_AUCTIONNO));
    PressIn(FLD_AUCTIONNO, Qt::Key_Backspace);
    EXPECT_TRUE(Focused(FLD_BOOKTYPE));
}

// ---- the account's Down key and the quick cancellation's scope ----

class CPickRecorder : public IClientDialogs {
public:
    void ShowClientDetails(int callerType, int market, HWND) override { details.push_back({callerType, market}); }
    void ShowClientMaster(int, const std::string&) override {}
    std::vector<std::pair<int, int>> details;
};

TEST_F(NotifyTest, DownInTheAccountOpensThePickAClientDialog) {
    CPickRecorder dialogs;
    InstallClientDialogs(&dialogs);
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(ChooseIn(FLD_PROCLI, "CLI"));
    PressIn(FLD_ACCOUNT, Qt::Key_Down);
    ASSERT_TRUE(EscapeOrder());
    // The quick cancellation's placeholder instrument names no market: the dialog is for the one
    // the dealer works in now. The test host serves one market, so the cash market is chosen here
    // as its logon would choose it.
    PressOnWatch(Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    ASSERT_TRUE(ChooseIn(FLD_PROCLI, "CLI"));
    ASSERT_EQ(Field(FLD_INSTRUMENT), "INSTR");
    gApp.m_nMarket.store(0);
    PressIn(FLD_ACCOUNT, Qt::Key_Down);
    gApp.m_nMarket.store(1);
    InstallClientDialogs(nullptr);
    EXPECT_EQ(dialogs.details, (std::vector<std::pair<int, int>>{{WT_ORDER_WINDOW, 1}, {WT_ORDER_WINDOW, 0}}));
}

class ScopeTest : public NotifyTest {
protected:
    void SetUp() override {
        logOnAtStart = false;
        NotifyTest::SetUp();
    }
};

TEST_F(ScopeTest, TheUserTypeWidensTheQuickCancellationOnTheNextKey) {
    struct CASE {
        int16_t userType;
        bool branch, user;
    };
    for (const CASE& c : {CASE{4, true, true}, CASE{5, false, true}, CASE{0, false, false}}) {
        SCOPED_TRACE("user type " + std::to_string(c.userType));
        host.AddLogonUser(kUser, "Deal@025", c.userType, "M0001", 1, "SCOPE USER");
        ASSERT_TRUE(LogOn());
        QApplication::setActiveWindow(main->MainWindow());
        PressOnWatch(Qt::Key_F3, Qt::ShiftModifier);
        ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
        ASSERT_EQ(Order()->GetRequest()->nAction, kActionQuickCancel);
        for (int f : {FLD_BRANCH, FLD_USER}) Order()->GetControl(f)->EnableWindow(FALSE);
        // Any key in the field that has the focus.
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        ASSERT_NE(focus, nullptr);
        PressInOrder(Qt::Key_Shift);
        EXPECT_EQ(Order()->GetControl(FLD_BRANCH)->IsWindowEnabled() != 0, c.branch);
        EXPECT_EQ(Order()->GetControl(FLD_USER)->IsWindowEnabled() != 0, c.user);
        ASSERT_TRUE(EscapeOrder());
        ASSERT_TRUE(LogOff());
    }
}

}  // namespace
}  // namespace oetest
