// The order window's openings: new orders from the windows that ask for them, the order-number
// form through the order keys, a picked order taking over the form, the orders and auction details
// the window fetched, and the openings it drops or refuses. Logged on to the test host; the keys
// are pressed as the dealer presses them.
#include "tests/orderentry/open_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/common/pool_release_watch.h"

namespace oetest {
namespace {

using ordertext::Put;
using ordertext::Text;

class OpenTest : public OpenFixture {};

// ---- new orders ----

// The market by aggregate window's clicks and keys are tested with the window itself
// (tests/depth: AClickOpensTheOrderWindowAndTheKeyboardStaysInTheView and the order keys).
TEST_F(OpenTest, NewOrderRequestsFillTheFormFromTheAskingWindow) {
    // The members viewClass, type and create describe one depth window together and go to
    // ShowStandIn as a set. In the market watch rows they stay null or 0 and are not read.
    struct CASE {
        const char* what;
        const char* viewClass;  // nullptr: the market watch
        int type;
        CMDIChild* (CAppFactory::*create)(int);
        int16_t requester;
        int32_t focusFlag;
        Qt::Key key;
        const char* side;
        const char* quantity;
        bool depthKeepsFocus;
    };
    // The two depth rows show what the focus flag does: with 1 the keyboard stays in the depth
    // window, with -1 it goes to the quantity like an order from the watch. Each row carries a
    // quantity of 25, so "10" in the watch rows shows that the quantity was replaced.
    const CASE cases[] = {
        {"market watch, buy", nullptr, 0, nullptr, kRequesterMarketWatch, 0, Qt::Key_F1, "BUY", "10", false},
        {"market watch, sell", nullptr, 0, nullptr, kRequesterMarketWatch, 0, Qt::Key_F2, "SELL", "10", false},
        {"market by price, focus flag 1", "CMBP", WT_MBP, &CAppFactory::CreateMBP, kRequesterDepth, 1, Qt::Key_F1, "BUY",
         "25", true},
        {"market by price, focus flag -1", "CMBP", WT_MBP, &CAppFactory::CreateMBP, kRequesterDepth, -1, Qt::Key_F2,
         "SELL", "25", false},
    };
    // Set outright, so that the cases do not depend on the value the setting held before.
    gApp.m_bDefaultFromMW = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // The row outlasts a pass of the loop, so it is emptied first. Otherwise the requester and
        // focus flag of the case before would reach this one.
        Row() = ORDER_ACTION_REQUEST{};
        // The price goes in as one text and comes out split at the point: "101.25" must show as
        // 101 in FLD_PRICE and 25 in FLD_PRICEDEC.
        RowContract("FUTBLN", "AURIVA", "25", "101.25");
        Row().nRequester = c.requester;
        Row().lLegsOrFocus = c.focusFlag;
        // Only the auction inquiry's request carries its auction number into the window.
        Row().nAuctionNumber = 99;
        CWindowStandIn* depth = nullptr;
        if (c.viewClass != nullptr) {
            depth = ShowStandIn(c.viewClass, c.type, c.create);
            ASSERT_NE(depth, nullptr);
            // The depth window gets the key on its own widget, while the watch cases go through
            // PressOnWatch. The window that receives the key is the one that asks for the order.
            QTest::keyClick(depth->GetSafeWidget(), c.key);
            platform::PumpMessages();
        } else {
            PressOnWatch(c.key);
        }
        ASSERT_TRUE(WaitShown());
        Settle();
        EXPECT_EQ(Field(FLD_BUYSELL), c.side);
        EXPECT_EQ(Order()->IsBuyForm(), std::string(c.side) == "BUY");
        EXPECT_EQ(Field(FLD_BOOKTYPE), "RL");
        EXPECT_EQ(Field(FLD_INSTRUMENT), "FUTBLN");
        EXPECT_EQ(Field(FLD_SYMBOL), "AURIVA");
        EXPECT_EQ(Field(FLD_EXPIRY), gApp.m_Utility.LookupSymbolText("AURIVA"));
        // The watch's quantity gives way to the contract's lot; a depth window's stays.
        EXPECT_EQ(Field(FLD_QUANTITY), c.quantity);
        EXPECT_EQ(Field(FLD_PRICE), "101");
        EXPECT_EQ(Field(FLD_PRICEDEC), "25");
        EXPECT_EQ(Order()->GetState(), 0);
        // Phase 0 with opening kind -1 marks a form filled from a request. A fetched order leaves
        // phase 1 and the kind it was posted with, which the tests of fetched orders further down
        // check.
        EXPECT_EQ(Order()->GetPhase(), 0);
        EXPECT_EQ(Order()->GetOpeningKind(), -1);
        EXPECT_EQ(Order()->GetRequest()->nAuctionNumber, 0);
        if (c.depthKeepsFocus) {
            EXPECT_TRUE(FocusIn(depth));
            // The keyboard stays in the depth window: the dealer clicks into the form first.
            ClickIn(FLD_QUANTITY);
        } else {
            EXPECT_TRUE(Focused(FLD_QUANTITY));
        }
        // The form has to be gone before the next pass, so that the next WaitShown waits for a new
        // opening and not for this one.
        ASSERT_TRUE(EscapeOrder());
        if (depth != nullptr) depth->GetFrame()->ShowChild(SW_HIDE);
    }
}

// Each case changes the row and the settings, presses the buy key and looks only at where the
// cursor lands. The settings live in gApp and carry over from pass to pass, so each pass writes
// all of them again, also those its case does not use.
TEST_F(OpenTest, TheFirstFieldOfANewOrderFollowsTheRequestAndTheSettings) {
    struct CASE {
        const char* what;
        bool contract;
        const char* book;
        int16_t quantityMode;
        int32_t priceFocus;
        int field;
    };
    // The rows go from the strongest rule to the weakest: a missing contract, then the auction
    // book, then a fixed quantity, then the quantity itself. The last row has priceFocus 1 and
    // still lands on the quantity, so that setting counts only together with quantity mode 2.
    const CASE cases[] = {
        {"no contract", false, "", 0, 0, FLD_BOOKTYPE},
        {"auction book", true, "A", 0, 0, FLD_AUCTIONNO},
        {"fixed quantity, integer part", true, "", 2, 0, FLD_PRICE},
        {"fixed quantity, decimal part", true, "", 2, 1, FLD_PRICEDEC},
        {"otherwise", true, "", 0, 1, FLD_QUANTITY},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        Row() = ORDER_ACTION_REQUEST{};
        // The case without a contract skips RowContract, so the flag is set here for all cases
        // alike. That case then opens from an empty request.
        RowSet() = true;
        if (c.contract) RowContract("FUTBLN", "AURIVA", "25", "101.25");
        Put(Row().cBook, c.book);
        // Mode 2 takes the quantity from cText1, so the form must show 50 although the row says
        // 25. In the other modes the text is emptied again, because the last case runs right after
        // two that filled it.
        gApp.m_OrderDefaults[1].iValues[0] = c.quantityMode;
        Put(gApp.m_OrderDefaults[1].cText1, c.quantityMode == 2 ? "50" : "");
        gApp.m_bOrderPriceFocus = c.priceFocus;
        PressOnWatch(Qt::Key_F1);
        ASSERT_TRUE(WaitShown());
        Settle();
        EXPECT_TRUE(Focused(c.field));
        if (!c.contract) {
            // An empty book and instrument fill as the regular lot of the first derivatives
            // instrument.
            EXPECT_EQ(Field(FLD_BOOKTYPE), "RL");
            EXPECT_EQ(Field(FLD_INSTRUMENT), "FUTBLN");
        }
        if (c.quantityMode == 2) {
            EXPECT_EQ(Field(FLD_QUANTITY), "50");
        }
        ASSERT_TRUE(EscapeOrder());
    }
}

// The test runs in two halves. The buy key opens the form, where the count of default actions
// shows that the details were asked for. Then the test posts the answer itself as kind 4 and
// checks what the form takes from it.
TEST_F(OpenTest, TheAuctionInquiryAsksForTheDetailsWhoseAnswerOpensTheQuantity) {
    CWindowStandIn* auction = ShowStandIn("CAucInquiry", WT_AUCTION_INQUIRY, &CAppFactory::CreateAucInquiry);
    ASSERT_NE(auction, nullptr);
    Row() = ORDER_ACTION_REQUEST{};
    RowSet() = true;
    Row().nRequester = kRequesterAuction;
    Put(Row().cBook, "A");
    Row().nAuctionNumber = 321;
    // The buy key reaches the inquiry, which asks for the order of its row.
    PressOnWatch(Qt::Key_F1);
    ASSERT_TRUE(WaitShown());
    Settle();
    EXPECT_EQ(auction->commands, 1);
    EXPECT_EQ(Field(FLD_BOOKTYPE), "AU");
    EXPECT_EQ(Field(FLD_AUCTIONNO), "321");
    // The row names no contract, so "UNDIRD" and "GS" are what the window itself fills in for an
    // auction order.
    EXPECT_EQ(Field(FLD_INSTRUMENT), "UNDIRD");
    EXPECT_EQ(Field(FLD_SERIES), "GS");
    EXPECT_EQ(Order()->defaultActions, 1);
    // Until the details arrive the keyboard stays in the inquiry. Only the answer moves it to the
    // quantity, as checked further down.
    EXPECT_TRUE(FocusIn(auction));

    // The host's answer, as the window posts it: the details, the quantity open.
    ORDER_INFO details{};
    // The record deliberately differs from the form in instrument and series ("FUTBLN" and "EQ"
    // against "UNDIRD" and "GS"), so the checks below can tell which side wins. Symbol, settlement
    // and times come from the record.
    details.nAction = kActionNewOrder;
    Put(details.cInstrumentName, "FUTBLN");
    Put(details.cSymbol, "AURIVA");
    Put(details.cSeries, "EQ");
    Put(details.cAuctionNumber, "321");
    details.iAuctionField = 2;
    Put(details.cAuctionStartTime, "10:00");
    Put(details.cAuctionEndTime, "10:30");
    // Counted before the post, so that the same count at the end shows that the window gave the
    // posted node back.
    const int held = HeldNodes();
    ASSERT_TRUE(PostFetched(4, details));
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 3; }));
    EXPECT_EQ(Order()->GetOpeningKind(), 4);
    // The cash market holds no "GS" security of the symbol: the underlying's name stays.
    EXPECT_EQ(Field(FLD_INSTRUMENT), "UNDIRD");
    // The window's own copy is changed too, not just the field: the record was posted with
    // "FUTBLN" and is held with "UNDIRD".
    EXPECT_EQ(Text(Order()->GetFetchedOrder()->cInstrumentName), "UNDIRD");
    EXPECT_EQ(Field(FLD_SYMBOL), "AURIVA");
    EXPECT_EQ(Field(FLD_SERIES), "GS");
    EXPECT_EQ(Field(FLD_AUCTIONNO), "321");
    EXPECT_EQ(Field(FLD_SETTLEMENT), "2");
    EXPECT_EQ(Field(FLD_TIME1), "10:00");
    EXPECT_EQ(Field(FLD_TIME2), "10:30");
    // The quantity shows a prompt instead of a number, and the price shows its default of zeros.
    // Both are left for the dealer to fill, and both are among the open fields checked below.
    EXPECT_EQ(Field(FLD_QUANTITY), "ORD QTY");
    EXPECT_EQ(Field(FLD_PRICE), "0000000");
    EXPECT_EQ(Field(FLD_PRICEDEC), "00");
    // The answer splits the form in two: what describes the auction is locked, and what the dealer
    // decides is open. A field that changes sides has to change lists here.
    for (int f : {FLD_BOOKTYPE, FLD_INSTRUMENT, FLD_SYMBOL, FLD_SERIES, FLD_AUCTIONNO, FLD_SETTLEMENT, FLD_TIME1, FLD_TIME2})
        EXPECT_FALSE(Open(f)) << f;
    for (int f : {FLD_QUANTITY, FLD_PRICE, FLD_PRICEDEC, FLD_PROCLI}) EXPECT_TRUE(Open(f)) << f;
    EXPECT_TRUE(Focused(FLD_QUANTITY));
    Settle();
    EXPECT_EQ(HeldNodes(), held);
}

// ---- the order-number form ----

// The outstanding orders window's own keys and clicks are tested with the window itself
// (tests/outstanding: TheOrderKeysActOnTheSelectedOrder, WithTheOrderWindowOpenTheResultsKeysGoToIt),
// and so are the spread outstanding orders window's (TheOrderKeysActOnTheSelectedSpread).
TEST_F(OpenTest, TheOrderNumberFormThroughTheOrderKeys) {
    struct CASE {
        const char* what;
        const char* viewClass;  // the list window open, nullptr none
        int type;
        CMDIChild* (CAppFactory::*create)(int);
        Qt::Key key;
        // A double holds whole numbers exactly up to 2^53, about 9.007e15, so the sixteen digits
        // of 1000000000000001 reach the field without rounding.
        double number;
        int32_t fetchAtOnce;
        const char* title;
        const char* shown;
        bool listKeepsFocus;
    };
    // The length of the number decides the focus: with all 16 digits the keyboard stays in the
    // list, with the 12 digits of the last row the cursor goes into the order number. The rows
    // without a list expect an empty number field.
    const CASE cases[] = {
        {"modification, no list", nullptr, 0, nullptr, Qt::Key_F2, 0, 0, "Order Modification", "", false},
        {"cancellation, no list", nullptr, 0, nullptr, Qt::Key_F1, 0, 0, "Order Cancellation", "", false},
        {"outstanding list, 16 digits", "COutstandingVListWnd", WT_OUTSTANDING_ORDERS_LIST,
         &CAppFactory::CreateOutstandingVListWnd, Qt::Key_F1, 1000000000000001.0, 0, "Order Cancellation",
         "1000000000000001", true},
        {"outstanding list, fewer digits", "COutstandingVListWnd", WT_OUTSTANDING_ORDERS_LIST,
         &CAppFactory::CreateOutstandingVListWnd, Qt::Key_F1, 100000000001.0, 0, "Order Cancellation",
         "100000000001", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        Row() = ORDER_ACTION_REQUEST{};
        RowSet() = c.viewClass != nullptr;
        Row().dOrderNumber = c.number;
        Row().lFetchAtOnce = c.fetchAtOnce;
        Row().nRequester = c.type == WT_OUTSTANDING_ORDERS_LIST ? kRequesterList : kRequesterOutstanding;
        CWindowStandIn* list = c.viewClass != nullptr ? ShowStandIn(c.viewClass, c.type, c.create) : nullptr;
        if (c.viewClass != nullptr) {
            ASSERT_NE(list, nullptr);
        }
        // The counters run on through the whole test, so each pass notes them first and compares
        // the difference.
        const int modifications = Order()->modificationLookups;
        const int cancellations = Order()->cancellationLookups;
        PressShifted(c.key);
        ASSERT_TRUE(WaitShown());
        Settle();
        const bool modification = c.key == Qt::Key_F2;
        EXPECT_EQ(Order()->GetRequest()->nAction, modification ? kActionOrderModify : kActionOrderCancel);
        EXPECT_EQ(Label(LBL_TITLE), c.title);
        EXPECT_EQ(Field(FLD_ORDERNO), c.shown);
        EXPECT_EQ(Field(FLD_MARKET), "CO");
        // This walks every field of the window, so a field left over from another layout fails
        // here by its number, which is streamed into the message.
        for (int f = 0; f < kOrderFieldCount; ++f) EXPECT_EQ(Shown(f), f == FLD_MARKET || f == FLD_ORDERNO) << f;
        for (int l : {LBL_TITLE, LBL_MARKET, LBL_ORDERNO}) EXPECT_TRUE(Order()->GetLabel(l)->IsWindowVisible()) << l;
        EXPECT_FALSE(Order()->GetLabel(LBL_PRICEPOINT)->IsWindowVisible());
        EXPECT_EQ(Order()->GetPhase(), 0);
        if (c.listKeepsFocus) {
            EXPECT_TRUE(FocusIn(list));
            ClickIn(FLD_ORDERNO);
        } else {
            EXPECT_TRUE(Focused(FLD_ORDERNO));
        }
        // A lookup is expected only when the row asks to fetch at once, and then only of the kind
        // the key names. With fetchAtOnce at 0, as in these rows, both differences must be 0.
        EXPECT_EQ(Order()->modificationLookups - modifications, c.fetchAtOnce && modification ? 1 : 0);
        EXPECT_EQ(Order()->cancellationLookups - cancellations, c.fetchAtOnce && !modification ? 1 : 0);
        ASSERT_TRUE(EscapeOrder());
        if (list != nullptr) list->GetFrame()->ShowChild(SW_HIDE);
    }
}

TEST_F(OpenTest, AnOrderPickedInTheOutstandingOrdersContinuesTheModificationOnScreen) {
    struct CASE {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int16_t picked;
        int16_t action;
        const char* title;
        bool escapedFirst;  // the form given up before the pick
    };
    // The action of an order-number form on screen wins over the one picked: a cancellation picked
    // while the modification form is open continues as a modification. With a new order on screen,
    // or after Escape, there is no such form to continue and the picked action stands.
    const CASE cases[] = {
        {"a modification on screen", Qt::Key_F2, Qt::ShiftModifier, kActionOrderCancel, kActionOrderModify,
         "Order Modification", false},
        {"a cancellation on screen", Qt::Key_F1, Qt::ShiftModifier, kActionOrderModify, kActionOrderCancel,
         "Order Cancellation", false},
        {"a new order on screen", Qt::Key_F1, Qt::NoModifier, kActionOrderCancel, kActionOrderCancel,
         "Order Cancellation", false},
        {"a modification given up", Qt::Key_F2, Qt::ShiftModifier, kActionOrderCancel, kActionOrderCancel,
         "Order Cancellation", true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        RowSet() = false;
        PressOnWatch(c.key, c.modifiers);
        ASSERT_TRUE(WaitShown());
        if (c.escapedFirst) {
            ASSERT_TRUE(EscapeOrder());
        }
        // The list the dealer picks the order in.
        Row() = ORDER_ACTION_REQUEST{};
        Row().nSide = 1;
        Row().nAction = c.picked;
        Row().nRequester = kRequesterOutstanding;
        // The number is held as a double, but the form must show it as plain "5005" without
        // decimals.
        Row().dOrderNumber = 5005.0;
        CWindowStandIn* list =
            ShowStandIn("COutstandingOrdersInq", WT_OUTSTANDING_ORDERS_INQUIRY, &CAppFactory::CreateOutstandingOrdersInq);
        ASSERT_NE(list, nullptr);
        QTest::keyClick(list->GetSafeWidget(), Qt::Key_Return);
        // In the first three cases the form is on screen already, so waiting for it to show would
        // prove nothing. The order number in the request tells that the pick has arrived.
        ASSERT_TRUE(PumpUntil([] { return Order()->GetRequest()->dOrderNumber == 5005.0; }));
        EXPECT_EQ(Field(FLD_ORDERNO), "5005");
        EXPECT_EQ(Order()->GetRequest()->nAction, c.action);
        EXPECT_EQ(Label(LBL_TITLE), c.title);
        // Taking over the form must not count as opening a second order window, so no box may
        // appear.
        EXPECT_TRUE(Boxes().empty());
        list->GetFrame()->ShowChild(SW_HIDE);
        ASSERT_TRUE(EscapeOrder());
    }
}

// The quick cancellation lays the contract out in one row; the next new order and the next
// order-number form find every field back in its place.
TEST_F(OpenTest, TheFormsAfterAQuickCancellationHaveTheirFieldsBackInPlace) {
    // Positions are compared one by one in this order, so a field that the quick cancellation's
    // layout moves has to be in this list to be checked.
    const int moved[] = {FLD_PROCLI, FLD_ACCOUNT, FLD_MARKET, FLD_BOOKTYPE, FLD_INSTRUMENT, FLD_SYMBOL, FLD_SERIES,
                         FLD_EXPIRY, FLD_STRIKE, FLD_OPTTYPE, FLD_BUYSELL, FLD_OPENCLOSE, FLD_ORDERTYPE, FLD_PRICE};
    // GetWindowRect gives screen coordinates. They are turned into the order window's own, so that
    // a window which itself moved between two openings does not look like moved fields.
    auto places = [&] {
        std::vector<RECT> out;
        for (int f : moved) {
            RECT r{};
            Order()->GetControl(f)->GetWindowRect(&r);
            Order()->ScreenToClient(&r);
            out.push_back(r);
        }
        return out;
    };
    // The loop runs over the length of a and reads b at the same index, so both must hold the same
    // number of places. They do, since places() gives one for each entry of moved.
    auto same = [](const std::vector<RECT>& a, const std::vector<RECT>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
                return false;
        return true;
    };
    RowSet() = false;
    PressOnWatch(Qt::Key_F1);
    ASSERT_TRUE(WaitShown());
    const std::vector<RECT> standard = places();
    ASSERT_TRUE(EscapeOrder());
    for (Qt::Key next : {Qt::Key_F1, Qt::Key_F2}) {
        SCOPED_TRACE(next == Qt::Key_F1 ? "new order" : "order number");
        PressShifted(Qt::Key_F3);
        ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest()->nAction == kActionQuickCancel; }));
        // Shows that the quick cancellation really moves something. Without this, the comparison
        // after the next opening would also pass if the layout never changed.
        EXPECT_FALSE(same(places(), standard));
        ASSERT_TRUE(EscapeOrder());
        PressOnWatch(next, next == Qt::Key_F1 ? Qt::NoModifier : Qt::ShiftModifier);
        ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest()->nAction != kActionQuickCancel; }));
        // On the order-number form most of these fields are hidden, but a hidden window keeps its
        // rectangle, so the places can be compared all the same.
        EXPECT_TRUE(same(places(), standard));
        // The rectangles say nothing about the style, so the price field's border is checked
        // separately.
        EXPECT_NE(Order()->GetControl(FLD_PRICE)->GetStyle() & WS_BORDER, 0u);
        ASSERT_TRUE(EscapeOrder());
    }
}

// ---- fetched orders ----

// An order of the host's futures contract as the window's lookup fills it.
ORDER_INFO FetchedFuture() {
    // The action is left at 0, so a test sets nAction to match the kind it posts. "-1" and "XX"
    // are the strike and option type a future carries, and the price has leading blanks on
    // purpose, which the form's request must lose.
    ORDER_INFO o{};
    Put(o.cInstrumentName, "FUTBLN");
    Put(o.cSymbol, "AURIVA");
    Put(o.cSeries, "XX");
    Put(o.cExpiryDate, gApp.m_Utility.LookupSymbolText("AURIVA"));
    Put(o.cStrikePrice, "-1");
    Put(o.cOptionType, "XX");
    Put(o.cQuantity, "30");
    Put(o.cPrice, "  101.50");
    Put(o.cAccountNumber, "CLIENT7");
    Put(o.cParticipant, "PART7");
    Put(o.cDisclosedVol, "10");
    Put(o.cMinFillQty, "");
    Put(o.cTriggerPrice, "100.75");
    // As numbers the record says 2 for a sell and 2 for a client order; the form must show them as
    // "SELL" and "CLI".
    o.iBuySell = 2;
    o.iBookType = 1;
    o.iProClient = 2;
    o.iValidity = 1;
    o.cOpenClose = 'O';
    o.dOrderNumber = 7007.0;
    return o;
}

TEST_F(OpenTest, FetchedOrdersFillTheFormForModificationOrCancellation) {
    struct CASE {
        const char* what;
        // The kind goes out with the posted record: 1 is a fetched order to modify, 2 one to
        // cancel. It also chooses the key that opens the form and the action put into the record.
        int kind;
        int16_t book;
        int16_t flags;
        int16_t validity;
        const char* orderType;
        const char* validityText;
        bool disclosedShown;
        bool bothMarkets;  // the cash market's session active too
    };
    // In the regular lot rows the flags act as two bits: 1 gives COL, 2 gives BOC, and 3 gives
    // both. BOC comes from the flags alone, since iValidity is 1 in those rows. The disclosed
    // quantity also depends on the validity: book 2 shows it for a day order and hides it for IOC.
    const CASE cases[] = {
        {"RL, COL day", 1, 1, 1, 1, "COL", "DAY", true, false},
        {"RL, book or cancel", 1, 1, 2, 1, "OTYPE", "BOC", true, true},
        {"RL, COL book or cancel", 2, 1, 3, 1, "COL", "BOC", true, true},
        // The derivatives market alone offers no BOC: its validity list stays on DAY.
        {"RL, book or cancel, derivatives alone", 1, 1, 2, 1, "OTYPE", "DAY", true, false},
        {"ST, IOC", 1, 2, 0, 2, "OTYPE", "IOC", false, false},
        {"SL", 1, 3, 0, 1, "OTYPE", "DAY", false, false},
        {"NT", 2, 4, 0, 1, "OTYPE", "DAY", false, false},
        {"MT", 1, 10, 0, 1, "OTYPE", "DAY", false, false},
        {"SL cancelled", 2, 3, 0, 1, "OTYPE", "DAY", false, false},
        {"ST, day", 1, 2, 0, 1, "OTYPE", "DAY", true, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        RowSet() = false;
        gApp.m_MarketSession[0].m_bActive.Store(c.bothMarkets ? 1 : 0);
        // The order-number form comes first, as when the dealer looks an order up; the posted
        // record then takes that form over.
        PressShifted(c.kind == 1 ? Qt::Key_F2 : Qt::Key_F1);
        ASSERT_TRUE(WaitShown());
        ORDER_INFO order = FetchedFuture();
        order.nAction = c.kind == 1 ? kActionOrderModify : kActionOrderCancel;
        order.iBookType = c.book;
        order.iOrderTypeFlags = c.flags;
        order.iValidity = c.validity;
        const int held = HeldNodes();
        ASSERT_TRUE(PostFetched(c.kind, order));
        // The form is already visible at this point, so the opening kind, not the visibility,
        // tells that the posted record was taken.
        ASSERT_TRUE(PumpUntil([&] { return Order()->GetOpeningKind() == c.kind; }));
        Settle();
        EXPECT_EQ(Order()->GetPhase(), 1);
        EXPECT_EQ(Order()->GetState(), 0);
        EXPECT_EQ(Order()->GetRequest()->nAction, order.nAction);
        // The record holds "  101.50"; the request must hold it without the blanks, and the two
        // price fields then show 101 and 50.
        EXPECT_EQ(Text(Order()->GetRequest()->cPrice), "101.50");
        EXPECT_FALSE(Shown(FLD_ORDERNO));
        EXPECT_FALSE(Order()->GetLabel(LBL_TITLE)->IsWindowVisible());
        EXPECT_EQ(Field(FLD_BUYSELL), "SELL");
        EXPECT_EQ(Field(FLD_SYMBOL), "AURIVA");
        EXPECT_EQ(Field(FLD_QUANTITY), "30");
        EXPECT_EQ(Field(FLD_PRICE), "101");
        EXPECT_EQ(Field(FLD_PRICEDEC), "50");
        EXPECT_EQ(Field(FLD_ORDERTYPE), c.orderType);
        EXPECT_EQ(Field(FLD_VALIDITY), c.validityText);
        EXPECT_EQ(Field(FLD_PROCLI), "CLI");
        EXPECT_EQ(Field(FLD_ACCOUNT), "CLIENT7");
        EXPECT_EQ(Field(FLD_PARTICIPANT), "PART7");
        // Both parts must hold for the field to count as shown, so text left in a hidden field
        // does not pass for a visible quantity.
        EXPECT_EQ(Shown(FLD_DISCLOSED) && Field(FLD_DISCLOSED) == "10", c.disclosedShown);
        // Only these books are checked for a trigger price; "100.75" is split at the point into
        // 100 and 75.
        if (c.book == 3 || c.book == 10) {
            EXPECT_EQ(Field(FLD_TRIGGER), "100");
            EXPECT_EQ(Field(FLD_TRIGGERDEC), "75");
        }
        // A modification keeps the contract and the client; a cancellation shows it all read-only.
        for (int f = 0; f <= FLD_REMARKS; ++f) {
            // Hidden fields are passed over, because whether they are enabled makes no difference
            // to the dealer.
            if (!Shown(f)) continue;
            // The contract is given as a range of field numbers, from FLD_ORDERTYPE to
            // FLD_OPTTYPE. A field whose number is put between those two becomes part of the range
            // and is then expected to be locked.
            const bool locked = c.kind == 2 || (f >= FLD_ORDERTYPE && f <= FLD_OPTTYPE) || f == FLD_PROCLI ||
                                f == FLD_ACCOUNT || f == FLD_PARTICIPANT;
            if (locked) {
                EXPECT_FALSE(Open(f)) << f;
            }
        }
        if (c.kind == 1) {
            EXPECT_TRUE(Open(FLD_QUANTITY));
            EXPECT_TRUE(Focused(FLD_BOOKTYPE));
            // Checked for modifications alone: the window remembers the account of the order it
            // took in.
            EXPECT_EQ(Order()->GetLastAccount(), "CLIENT7");
            // A fetched derivatives order takes 8 trigger and 10 strike characters.
            EXPECT_EQ(Order()->Field(FLD_TRIGGER)->GetLimitText(), 8);
            EXPECT_EQ(Order()->Field(FLD_STRIKE)->GetLimitText(), 10);
        }
        EXPECT_EQ(HeldNodes(), held);
        ASSERT_TRUE(EscapeOrder());
        gApp.m_MarketSession[0].m_bActive.Store(0);
    }
    // A new derivatives order: 7 and 12.
    RowSet() = false;
    PressOnWatch(Qt::Key_F1);
    ASSERT_TRUE(WaitShown());
    // The last case above was a modification, which left the limits at 8 and 10. So this also
    // shows that a new order sets its own limits again.
    EXPECT_EQ(Order()->Field(FLD_TRIGGER)->GetLimitText(), 7);
    EXPECT_EQ(Order()->Field(FLD_STRIKE)->GetLimitText(), 12);
}

// The odd-lot books' layout shows the disclosed quantity; a round-down order's never shows.
TEST_F(OpenTest, AFetchedOddLotOrderShowsItsDisclosedQuantityARoundDownOrderNever) {
    for (int16_t book : {5, 6}) {
        SCOPED_TRACE(book == 5 ? "OL" : "RD");
        // The cash market's books: its session logged on beside the derivatives market's.
        gApp.m_MarketSession[0].m_bActive.Store(1);
        PressShifted(Qt::Key_F1);
        ASSERT_TRUE(WaitShown());
        // The futures record serves as the base; only the contract, the book and the action are
        // changed to make it a cash order.
        ORDER_INFO order = FetchedFuture();
        order.nAction = kActionOrderCancel;
        Put(order.cInstrumentName, "EQUITY");
        Put(order.cSymbol, "CASHIVA");
        Put(order.cSeries, "EQ");
        order.iBookType = book;
        ASSERT_TRUE(PostFetched(2, order));
        ASSERT_TRUE(PumpUntil([] { return Order()->GetOpeningKind() == 2; }));
        Settle();
        EXPECT_EQ(Field(FLD_BOOKTYPE), book == 5 ? "OL" : "RD");
        EXPECT_EQ(Shown(FLD_DISCLOSED) && Field(FLD_DISCLOSED) == "10", book == 5);
        // The comparison above would also pass for a visible field with some other text, so for
        // the round-down order the field is checked to be hidden outright.
        if (book == 6) {
            EXPECT_FALSE(Shown(FLD_DISCLOSED));
        }
        ASSERT_TRUE(EscapeOrder());
        gApp.m_MarketSession[0].m_bActive.Store(0);
    }
}

TEST_F(OpenTest, AFetchedAuctionOrderIsCancelledReadOnlyOnTheUnderlying) {
    PressShifted(Qt::Key_F1);
    ASSERT_TRUE(WaitShown());
    ORDER_INFO order = FetchedFuture();
    order.nAction = kActionOrderCancel;
    // Book 7 is the auction book. The record still names "FUTBLN" and "XX", so the underlying's
    // "UNDIRD" and "GS" below come from the window, and the future's expiry has no field on this
    // form.
    order.iBookType = 7;
    Put(order.cAuctionNumber, "77");
    ASSERT_TRUE(PostFetched(2, order));
    ASSERT_TRUE(PumpUntil([] { return Order()->GetOpeningKind() == 2; }));
    Settle();
    EXPECT_EQ(Field(FLD_BOOKTYPE), "AU");
    EXPECT_EQ(Field(FLD_INSTRUMENT), "UNDIRD");
    EXPECT_EQ(Field(FLD_SERIES), "GS");
    EXPECT_TRUE(Shown(FLD_SERIES));
    EXPECT_FALSE(Shown(FLD_EXPIRY));
    EXPECT_FALSE(Shown(FLD_DISCLOSED));
    for (int f = 0; f <= FLD_REMARKS; ++f)
        if (Shown(f)) {
            EXPECT_FALSE(Open(f)) << f;
        }
}

TEST_F(OpenTest, TwoFetchedOrdersInARowKeepOnlyTheSecond) {
    PressShifted(Qt::Key_F2);
    ASSERT_TRUE(WaitShown());
    const int held = HeldNodes();
    // The watch has to exist before the posts, or it could miss a release.
    CPoolReleaseWatch watch;
    ORDER_INFO first = FetchedFuture();
    first.nAction = kActionOrderModify;
    Put(first.cOERemarks, "FIRST-NODE");
    // The second record is a copy of the first, so only the remarks and the quantity tell them
    // apart.
    ORDER_INFO second = first;
    Put(second.cOERemarks, "SECOND-NODE");
    Put(second.cQuantity, "40");
    // Both are posted before any message is pumped, so the second is already waiting when the
    // window takes the first.
    ASSERT_TRUE(PostFetched(1, first));
    ASSERT_TRUE(PostFetched(1, second));
    // Only the second order has a quantity of 40, the first has 30, so this waits until the later
    // one is on the form.
    ASSERT_TRUE(PumpUntil([] { return Field(FLD_QUANTITY) == "40"; }));
    Settle();
    EXPECT_EQ(Text(Order()->GetFetchedOrder()->cOERemarks), "SECOND-NODE");
    // Each node went back once; the window holds its own copy of the second order only.
    EXPECT_EQ(watch.CountHolding("FIRST-NODE"), 1u);
    // A count of 0 would be a node never given back, and 2 one given back twice. The total below
    // would not say which of the two orders was at fault.
    EXPECT_EQ(watch.CountHolding("SECOND-NODE"), 1u);
    EXPECT_EQ(HeldNodes(), held);
}

// The fetched record becomes the form's request: the contract fields its instrument class keeps,
// the book its number names, a market order's price.
TEST_F(OpenTest, AFetchedOrderBecomesTheRequestByItsInstrumentAndBook) {
    struct CASE {
        const char* what;
        int kind;
        const char* instrument;
        int16_t book;
        const char* price;
        const char* series;  // what the request then holds
        const char* strike;
        const char* optionType;
        const char* bookText;  // on the form
        const char* priceDec;
        bool priceShown;
    };
    // Each record is posted with series "EQ", strike "1500.00" and type "CE". The option keeps
    // strike and type, the future gets "-1" and "XX" in their place, and the series becomes "XX"
    // for both. An empty price means a market order: the decimals field shows "MARKET" and the
    // integer part is hidden.
    const CASE cases[] = {
        {"option: expiry, strike and type kept", 1, "OPTIDX", 1, "  12.50", "XX", "1500.00", "CE", "RL", "50", true},
        {"future: no strike or type", 2, "FUTBLN", 1, "  101.50", "XX", "-1", "XX", "RL", "50", true},
        // A modification offers only the books of the order's own group, and book 8 has none.
        {"book 8 names no book: regular lot", 2, "FUTBLN", 8, "  101.50", "XX", "-1", "XX", "RL", "50", true},
        {"market order modified", 1, "FUTBLN", 1, "", "XX", "-1", "XX", "RL", "MARKET", false},
        {"market order cancelled", 2, "FUTBLN", 1, "", "XX", "-1", "XX", "RL", "MARKET", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        RowSet() = false;
        PressShifted(c.kind == 1 ? Qt::Key_F2 : Qt::Key_F1);
        ASSERT_TRUE(WaitShown());
        ORDER_INFO order = FetchedFuture();
        order.nAction = c.kind == 1 ? kActionOrderModify : kActionOrderCancel;
        Put(order.cInstrumentName, c.instrument);
        Put(order.cSeries, "EQ");
        Put(order.cStrikePrice, "1500.00");
        Put(order.cOptionType, "CE");
        order.iBookType = c.book;
        Put(order.cPrice, c.price);
        ASSERT_TRUE(PostFetched(c.kind, order));
        ASSERT_TRUE(PumpUntil([&] { return Order()->GetOpeningKind() == c.kind; }));
        Settle();
        // Bound only after the opening has settled, and read before Escape closes the form.
        const ORDER_ACTION_REQUEST& r = *Order()->GetRequest();
        EXPECT_EQ(Text(r.cSeries), c.series);
        EXPECT_EQ(Text(r.cExpiryDate), Text(order.cExpiryDate));
        EXPECT_EQ(Text(r.cStrikePrice), c.strike);
        EXPECT_EQ(Text(r.cOptionType), c.optionType);
        EXPECT_EQ(Field(FLD_INSTRUMENT), c.instrument);
        EXPECT_EQ(Field(FLD_BOOKTYPE), c.bookText);
        EXPECT_EQ(Field(FLD_PRICEDEC), c.priceDec);
        EXPECT_EQ(Shown(FLD_PRICE), c.priceShown);
        // The option type is compared as a std::string, because == on two char pointers would
        // compare addresses and not the text.
        if (std::string(c.optionType) == "CE") {
            EXPECT_EQ(Field(FLD_STRIKE), "1500.00");
            EXPECT_EQ(Field(FLD_OPTTYPE), "CE");
        }
        ASSERT_TRUE(EscapeOrder());
    }
}

// ---- dropped and refused ----

// Posts the window cannot open: each node goes back once and the hidden window stays as it was.
TEST_F(OpenTest, AnOpeningThatOpensNothingGivesItsNodeBackOnce) {
    struct CASE {
        const char* what;
        int kind;
        size_t length;  // of the record posted
        int16_t action;  // of a whole request
    };
    // The first three rows fail on length alone: 24 bytes cannot hold the record their kind calls
    // for. The last has the full length and fails on its action.
    const CASE cases[] = {
        {"a request shorter than its record", 0, 24, kActionNewOrder},
        {"a fetched order shorter than its record", 1, 24, kActionOrderModify},
        {"auction details shorter than their record", 4, 24, kActionNewOrder},
        {"a request of an action the window does not open", 0, sizeof(ORDER_ACTION_REQUEST), kActionSpreadOrder},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // A record that names itself, so that its node can be told on release: a whole request
        // in its remarks, a cut record in its first bytes.
        const std::string marker = "UNOPENED-" + std::to_string(c.kind) + "-" + std::to_string(c.length);
        // Room for the larger of the two records, so each length in the table lies inside the
        // buffer. The zeros end the marker: "UNOPENED-1-24" takes 13 of the 24 bytes posted.
        std::vector<char> record(std::max(sizeof(ORDER_ACTION_REQUEST), sizeof(ORDER_INFO)), 0);
        if (c.length == sizeof(ORDER_ACTION_REQUEST)) {
            ORDER_ACTION_REQUEST r{};
            // The side is filled in, so that the action is what keeps this request from opening
            // the window.
            r.nSide = 1;
            r.nAction = c.action;
            Put(r.cRemarks, marker);
            std::memcpy(record.data(), &r, sizeof r);
        } else {
            std::memcpy(record.data(), marker.data(), marker.size());
        }
        const int held = HeldNodes();
        CPoolReleaseWatch watch;
        // Kind and length both travel as 16-bit WORDs, so a record longer than 65535 bytes could
        // not be described here.
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(Order()->GetSafeHwnd(), WM_OPEN_WINDOW, static_cast<WORD>(c.kind),
                                                record.data(), static_cast<WORD>(c.length)));
        // Waits for the first release only. The exact count is taken after Settle, so that a
        // second release that comes late is still caught.
        ASSERT_TRUE(PumpUntil([&] { return watch.CountHolding(marker) >= 1; }));
        Settle();
        EXPECT_EQ(watch.CountHolding(marker), 1u);
        EXPECT_TRUE(PumpUntil([held] { return HeldNodes() <= held; }));
        EXPECT_FALSE(OrderShown());
        // The window's place must not stay taken by an opening that failed, or the next order
        // could not open.
        EXPECT_TRUE(gApp.IsWindowFree(WT_ORDER_WINDOW, 0));
        EXPECT_EQ(Order()->GetFetchedOrder(), nullptr);
    }
}

TEST_F(OpenTest, WhileAnOrdersSlicesAreSentAnOpeningChangesNothing) {
    Row() = ORDER_ACTION_REQUEST{};
    RowContract("FUTBLN", "AURIVA", "25", "101.25");
    PressOnWatch(Qt::Key_F1);
    ASSERT_TRUE(WaitShown());
    TypeInto(FLD_QUANTITY, "75");
    // A full copy of the request, taken while the form is still untouched by the two openings that
    // follow.
    const ORDER_ACTION_REQUEST before = *Order()->GetRequest();
    // Raised only once the form is open; from here on, openings are to be dropped.
    gApp.m_Utility.m_bOrderWindowWait = 1;
    const int held = HeldNodes();
    CPoolReleaseWatch watch;
    ORDER_INFO order = FetchedFuture();
    Put(order.cOERemarks, "DROPPED-NODE");
    ASSERT_TRUE(PostFetched(1, order));
    // An order picked in the outstanding orders meanwhile.
    Row().nAction = kActionOrderModify;
    Row().nRequester = kRequesterOutstanding;
    Put(Row().cRemarks, "DROPPED-PICK");
    CWindowStandIn* list =
        ShowStandIn("COutstandingOrdersInq", WT_OUTSTANDING_ORDERS_INQUIRY, &CAppFactory::CreateOutstandingOrdersInq);
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list->GetSafeWidget(), Qt::Key_Return);
    // The pick is the later of the two, so the test waits for its release and checks the fetched
    // order's after that.
    ASSERT_TRUE(PumpUntil([&] { return watch.CountHolding("DROPPED-PICK") == 1; }));
    Settle();
    EXPECT_EQ(watch.CountHolding("DROPPED-NODE"), 1u);
    EXPECT_EQ(HeldNodes(), held);
    EXPECT_EQ(Order()->GetOpeningKind(), -1);
    EXPECT_EQ(Order()->GetFetchedOrder(), nullptr);
    // Compares the whole record byte by byte, so a change in a member the form does not show is
    // noticed as well.
    EXPECT_EQ(std::memcmp(Order()->GetRequest(), &before, sizeof before), 0);
    EXPECT_EQ(Field(FLD_QUANTITY), "75");
    EXPECT_EQ(Field(FLD_SYMBOL), "AURIVA");
    EXPECT_TRUE(OrderShown());
}

class RefusedUserTest : public OpenFixture {
protected:
    void SetUp() override {
        // Has to be set before the base SetUp, which reads it. The logon waits until the host
        // knows the user with the refusing type.
        logOnHere = false;
        OpenFixture::SetUp();
        // An inquiry user of the derivatives market: its row refuses the order window.
        host.AddLogonUser(kUser, "Deal@025", 3, "M0001", 1, "INQUIRY USER");
        ASSERT_TRUE(LogOn());
        // Drops whatever boxes the logon raised, so that a test starts with none.
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
    }
};

TEST_F(RefusedUserTest, ARefusedUserOpensNothingAndTheWindowIsFreeAgain) {
    // Makes sure that the logged-on user really is refused; otherwise the checks below would test
    // something else.
    ASSERT_EQ(gApp.m_Utility.IsFunctionAllowed(WT_ORDER_WINDOW), 0);
    // Cleared once more after asking for the right, so that the single box counted at the end
    // comes from the pick.
    platform::ClearMessageBoxRecords();
    const int held = HeldNodes();
    CPoolReleaseWatch watch;
    // The outstanding orders hand a picked order to the initiator, which asks no rights.
    Row() = ORDER_ACTION_REQUEST{};
    Row().nSide = 1;
    Row().nAction = kActionOrderCancel;
    Row().nRequester = kRequesterOutstanding;
    Row().dOrderNumber = 6006.0;
    Put(Row().cRemarks, "REFUSED-NODE");
    CWindowStandIn* list =
        ShowStandIn("COutstandingOrdersInq", WT_OUTSTANDING_ORDERS_INQUIRY, &CAppFactory::CreateOutstandingOrdersInq);
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list->GetSafeWidget(), Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return watch.CountHolding("REFUSED-NODE") == 1; }));
    Settle();
    EXPECT_FALSE(OrderShown());
    EXPECT_TRUE(gApp.IsWindowFree(WT_ORDER_WINDOW, 0));
    // A null request shows that the window never took the order in, not merely that it stayed
    // hidden.
    EXPECT_EQ(Order()->GetRequest(), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], kRestrictedUserText);
    EXPECT_EQ(HeldNodes(), held);
}

}  // namespace
}  // namespace oetest

namespace oetest {
namespace {

// ---- the quick cancellation ----

class QuickCancelOpenTest : public OpenFixture {
protected:
    void SetUp() override {
        // Each case logs on with its own user type, so the fixture must not log on beforehand.
        logOnHere = false;
        OpenFixture::SetUp();
    }
    void TearDown() override {
        // Restores the derivatives market alone before the base class tears down, also when a
        // failed ASSERT leaves a case halfway through.
        gApp.m_MarketSession[0].m_bActive.Store(0);
        gApp.m_nMarket = 1;
        OpenFixture::TearDown();
    }
};

TEST_F(QuickCancelOpenTest, TheFirstFieldFollowsTheUserTypeOfTheSessionTheMarketNames) {
    struct CASE {
        const char* what;
        int16_t userType;
        bool cashMarket;  // the cash market's session active too, and the current market
        int field;
    };
    // User type 4 starts in the branch, 5 in the user, and others in FLD_PROCLI. The last row
    // repeats type 4 with the cash market current and must land where the dealer does.
    const CASE cases[] = {
        {"corporate manager", 4, false, FLD_BRANCH},
        {"branch manager", 5, false, FLD_USER},
        {"dealer", 0, false, FLD_PROCLI},
        // "CM" names no session of the derivatives market's user: no user type is read.
        {"corporate manager on the cash market's form", 4, true, FLD_PROCLI},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // The user has to be registered with the new type before LogOn. The LogOff at the end of
        // each pass lets the next type take effect.
        host.AddLogonUser(kUser, "Deal@025", c.userType, "M0001", 1, "SCOPE USER");
        ASSERT_TRUE(LogOn());
        QApplication::setActiveWindow(main->MainWindow());
        // Changed only after the logon, which leaves the user known to the derivatives market
        // alone, and put back before the logoff.
        gApp.m_MarketSession[0].m_bActive.Store(c.cashMarket ? 1 : 0);
        gApp.m_nMarket = c.cashMarket ? 0 : 1;
        const int held = HeldNodes();
        PressShifted(Qt::Key_F3);
        ASSERT_TRUE(WaitShown());
        Settle();
        EXPECT_EQ(Order()->GetRequest()->nAction, kActionQuickCancel);
        EXPECT_TRUE(Focused(c.field));
        EXPECT_EQ(Field(FLD_MARKET), "CO");
        EXPECT_FALSE(Open(FLD_MARKET));
        EXPECT_EQ(Label(LBL_QUICKCANCEL), "Quick Order Cancellation");
        EXPECT_EQ(Order()->GetState(), 0);
        EXPECT_EQ(HeldNodes(), held);
        ASSERT_TRUE(EscapeOrder());
        gApp.m_MarketSession[0].m_bActive.Store(0);
        gApp.m_nMarket = 1;
        ASSERT_TRUE(LogOff());
    }
}

}  // namespace
}  // namespace oetest
