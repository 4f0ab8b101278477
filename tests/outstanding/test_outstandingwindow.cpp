// The outstanding orders window in the running terminal: F3, the filter bar and Enter, the pages
// from the local database and from the host, the keys, the order actions and the outputs.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/commondlg.h"
#include "platform/keys.h"
#include "platform/printpreview.h"
#include "printing/reportoutput.h"
#include "resources/commandids.h"
#include <unistd.h>

#include "tests/common/exchange_clock.h"
#include "tests/common/export_file.h"
#include "tests/common/print_preview.h"
#include "tests/outstanding/osq_fixture.h"

namespace osqtest {
namespace {

using OutstandingWindow = OsqFixture;

// F3 shows the window in its entry state; Enter lists the dealer's own orders from the local
// database, best first, with the totals, the title and the time line.
TEST_F(OutstandingWindow, EnterListsTheDealersRestingOrders) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const std::vector<double> n = PlaceFour();
    ASSERT_TRUE(Open());
    COutstandingOrdersInq* w = Window();
    EXPECT_EQ(w->GetFrame()->GetWindowTextString(), "Outstanding Orders Inquiry");
    EXPECT_EQ(w->GetViewState(), 0);
    EXPECT_EQ(w->FieldText(kOsqMemberField), "M0001");
    EXPECT_EQ(w->FieldText(kOsqDealerField), "25");
    EXPECT_EQ(w->FieldText(kOsqAccountField), "ALL");
    EXPECT_EQ(w->FieldText(kOsqOrderTypeField), "ALL");
    EXPECT_EQ(w->GetNumericId(), 28001);

    ASSERT_NO_FATAL_FAILURE(TypeContract(futures[0]));
    KeyIn(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return w->GetViewState() == kOutstandingViewResults; }))
        << Status() << "|" << w->GetFilter().pContract->cInstrumentName << "|" << w->GetFilter().pContract->cSymbol << "|"
        << w->GetFilter().pContract->cExpiryDate << "|" << w->GetFilter().pContract->cStrikePrice << "|"
        << w->GetFilter().pContract->cBookTypeName << "|" << w->GetFilter().pContract->cSeries << "|" << w->FieldText(IC_EXPIRY);
    EXPECT_TRUE(Requests(1040).empty()) << "a dealer's own orders come from the local database";
    const std::vector<std::string> prices{Cell(kOsqBuyGrid, 0, 7), Cell(kOsqBuyGrid, 1, 7), Cell(kOsqBuyGrid, 2, 7),
                                          Cell(kOsqBuyGrid, 3, 7)};
    EXPECT_EQ(prices, (std::vector<std::string>{"99.00", "98.50", "98.00", ""}));
    EXPECT_EQ(Cell(kOsqBuyGrid, 2, 4), "CLIENT2");
    EXPECT_EQ(Cell(kOsqBuyGrid, 1, 6), "100");
    EXPECT_EQ(Cell(kOsqBuyGrid, 0, 1), "25");
    EXPECT_EQ(Cell(kOsqBuyGrid, 0, 0), "RL");
    double first = 0;
    ASSERT_EQ(Grid(kOsqBuyGrid)->GetItemDouble(0, 5, &first), 1);
    EXPECT_EQ(first, n[0]);
    EXPECT_EQ(Cell(kOsqSellGrid, 0, 7), "101.00");
    EXPECT_EQ(Cell(kOsqBuyTotalsGrid, 0, 0), "Total Buy");
    EXPECT_EQ(Cell(kOsqBuyTotalsGrid, 0, 1), "300");
    EXPECT_EQ(Cell(kOsqSellTotalsGrid, 0, 1), "100");
    EXPECT_FALSE(Cell(kOsqTitleGrid, 0, 0).empty());
    EXPECT_EQ(Grid(kOsqBuyGrid)->GetSelectedRow(), 0);
    EXPECT_EQ(Grid(kOsqSellGrid)->GetSelectedRow(), -1);
    EXPECT_EQ(w->GetLabel(kOsqTimeLabel)->GetWindowTextString().rfind(std::string(21, ' ') + "Outstanding  Orders  as  of  ", 0), 0u);
    EXPECT_LE(SecondsFromExchangeClock(w->GetLabel(kOsqTimeLabel)->GetWindowTextString()), 2)
        << w->GetLabel(kOsqTimeLabel)->GetWindowTextString();
    EXPECT_EQ(Grid(kOsqBuyGrid)->GetColumnTitle(3), "V/U");
}

// Enter's answers that show no page, each from a fresh entry state: the status line, and the
// filter the inquiry was made with.
TEST_F(OutstandingWindow, EnterWithoutAPageSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    struct Case {
        const char* what;
        std::function<void()> fill;
        std::string status;
        std::string account;  // the filter's account; empty when Enter went no further than its check
    };
    const Case cases[] = {
        {"no orders", [&] { TypeContract(futures[1]); }, "No Outstanding Orders", "ALL"},
        {"PRO asks for the member's own account",
         [&] {
             TypeContract(futures[1]);
             StepTo(kOsqAccountField, "PRO");
         },
         "No Outstanding Orders", "M0001"},
        {"COL for the dealer's own orders", [&] {
             TypeContract(futures[1]);
             StepTo(kOsqOrderTypeField, "COL");
         }, "No Outstanding Orders", "ALL"},
        {"an auction without its number", [&] { StepTo(IC_INSTRUMENT, "EQUITY"); }, "Auction Number must be entered.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (Shown()) KeyIn(Qt::Key_Escape);
        ASSERT_TRUE(PumpUntil([] { return !Shown(); }));
        ASSERT_TRUE(Open());
        c.fill();
        ASSERT_FALSE(HasFatalFailure());
        KeyIn(Qt::Key_Return);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(Window()->GetViewState(), 0);
        EXPECT_EQ(Window()->GetModel(), nullptr);
        if (!c.account.empty()) {
            EXPECT_EQ(std::string(Window()->GetFilter().cAccount), c.account);
        }
    }
    EXPECT_TRUE(Requests(1040).empty());
}

// The CONTROL user asks the host (1040) and pages the answer; the end of the list shows at once,
// and Page Down after it asks nothing more.
TEST_F(OutstandingWindow, TheControlUserAsksTheHostAndPagesItsAnswers) {
    ASSERT_NO_FATAL_FAILURE(LogOnControl());
    for (int32_t price : {9900, 9850, 9800}) {
        testhost::OrderSpec s;
        s.token = futures[0].token;
        s.side = 1;
        s.volume = 50;
        s.price = price;
        s.userId = 25;
        s.brokerId = "M0001";
        s.account = "CLIENT1";
        ASSERT_GT(host.PlaceOrder(s), 0);
    }
    host.ClearReceived();
    ASSERT_TRUE(ShowOrdersOf(futures[0])) << Status();
    ASSERT_EQ(Requests(1040).size(), 1u);
    EXPECT_EQ(Cell(kOsqBuyGrid, 0, 7), "99.00");
    EXPECT_EQ(Cell(kOsqBuyGrid, 2, 7), "98.00");
    EXPECT_EQ(Cell(kOsqBuyTotalsGrid, 0, 1), "150");
    ASSERT_TRUE(FocusResults());
    KeyIn(Qt::Key_PageDown);
    ASSERT_TRUE(PumpUntil([] { return Window()->GetLastPagingStatus() == kOsEndOfList; }))
        << Status() << " requests " << Requests(1040).size() << " pending " << Window()->IsRequestPending();
    EXPECT_EQ(Status(), "End of list.") << "shown at once";
    const size_t asked = Requests(1040).size();
    EXPECT_EQ(asked, 2u);
    KeyIn(Qt::Key_PageDown);
    EXPECT_EQ(Status(), "End of list.");
    OsqFixture::Settle();
    EXPECT_EQ(Requests(1040).size(), asked);
    EXPECT_EQ(Cell(kOsqBuyGrid, 0, 7), "99.00");

    // "COL" only for the user's own orders: another dealer, or an empty dealer field, is refused.
    const std::string refused = "Inquiry for COL order type is not allowed for other branches and users";
    for (const char* dealer : {"26", ""}) {
        SCOPED_TRACE(dealer);
        ASSERT_TRUE(Open());
        ASSERT_EQ(Window()->GetViewState(), 0);
        ASSERT_NO_FATAL_FAILURE(TypeContract(futures[0]));
        ASSERT_NO_FATAL_FAILURE(StepTo(kOsqOrderTypeField, "COL"));
        ASSERT_NO_FATAL_FAILURE(TabTo(kOsqDealerField));
        KeyIn(Qt::Key_Backspace);
        if (*dealer != '\0') dealerkeys::Type(Window()->GetFrame()->GetSafeWidget(), dealer);
        platform::PumpMessages();
        ASSERT_EQ(Window()->FieldText(kOsqDealerField), dealer);
        const size_t before = Requests(1040).size();
        KeyIn(Qt::Key_Return);
        EXPECT_EQ(Status(), refused);
        EXPECT_EQ(FocusedEntry(), kOsqOrderTypeField);
        OsqFixture::Settle();
        EXPECT_EQ(Requests(1040).size(), before);
        // Tab out of the dealer field puts the order type back to "ALL" and locks it.
        ASSERT_NO_FATAL_FAILURE(TabTo(kOsqDealerField));
        KeyIn(Qt::Key_Tab);
        EXPECT_EQ(Window()->FieldText(kOsqOrderTypeField), "ALL");
        EXPECT_FALSE(Window()->GetControl(kOsqOrderTypeField)->IsWindowEnabled());
    }

    // Ctrl+Delete for another branch sends nothing.
    ASSERT_NO_FATAL_FAILURE(TypeInto(kOsqDealerField, "25"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(kOsqBranchField, "9"));
    KeyIn(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([] { return Window()->GetViewState() == kOutstandingViewResults; })) << Status();
    ASSERT_TRUE(FocusResults());
    platform::ClearMessageBoxRecords();
    KeyIn(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Status(), "Cannot cancel orders");
    EXPECT_TRUE(Boxes().empty());
    OsqFixture::Settle();
    EXPECT_TRUE(Requests(2060).empty());
}

// Enter on one contract, the contract corrected and Enter again before the host answered: the
// first contract's answer, late, is not shown under the second; the second's own answer is.
TEST_F(OutstandingWindow, ALateAnswerForTheFirstContractIsNotShownUnderTheSecond) {
    ASSERT_NO_FATAL_FAILURE(LogOnControl());
    for (const auto& [line, price] : {std::pair{futures[0], 9900}, std::pair{futures[1], 9700}}) {
        testhost::OrderSpec s;
        s.token = line.token;
        s.side = 1;
        s.volume = 50;
        s.price = price;
        s.userId = 25;
        s.brokerId = "M0001";
        s.account = "CLIENT1";
        ASSERT_GT(host.PlaceOrder(s), 0);
    }
    host.HoldRequests(1040, true);
    ASSERT_TRUE(Open());
    ASSERT_NO_FATAL_FAILURE(TypeContract(futures[0]));
    KeyIn(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return host.HeldRequests(1040) == 1; }));
    ASSERT_NO_FATAL_FAILURE(TypeContract(futures[1]));
    KeyIn(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return host.HeldRequests(1040) == 2; }));
    ASSERT_EQ(Requests(1040).size(), 2u);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(Requests(1040)[0].data() + 42)), futures[0].token);
    ASSERT_EQ(static_cast<int32_t>(ReadBE32(Requests(1040)[1].data() + 42)), futures[1].token)
        << Window()->FieldText(IC_SYMBOL) << " " << Window()->FieldText(IC_EXPIRY) << " " << futures[1].symbol << " "
        << ExpiryText(futures[1]);

    const auto answersSent = [&] {
        size_t n = 0;
        for (const testhost::OrderMessage& m : host.OrderMessages()) n += m.Code() == 1041 ? 1 : 0;
        return n;
    };
    ASSERT_EQ(host.ReleaseHeldRequests(1040, 1), 1);
    ASSERT_TRUE(PumpUntil([&] { return answersSent() == 1; }));
    OsqFixture::Settle();
    EXPECT_NE(Window()->GetViewState(), kOutstandingViewResults) << Cell(kOsqBuyGrid, 0, 7);
    EXPECT_EQ(Window()->IsRequestPending(), 1) << "the second request still waits for its answer";

    ASSERT_EQ(host.ReleaseHeldRequests(1040), 1);
    host.HoldRequests(1040, false);
    ASSERT_TRUE(PumpUntil([] { return Window()->GetViewState() == kOutstandingViewResults; })) << Status();
    EXPECT_EQ(Cell(kOsqBuyGrid, 0, 7), "97.00");
    EXPECT_EQ(Cell(kOsqBuyGrid, 1, 7), "");
}

// The keys between the two sides, Escape back to the filter with its values, and Ctrl+Tab between
// the market watch and the results.
TEST_F(OutstandingWindow, KeysMoveBetweenOrdersAndEscapeKeepsTheFilter) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    PlaceFour();
    ASSERT_TRUE(ShowOrdersOf(futures[0])) << Status();
    EXPECT_EQ(CWidgetWnd::GetFocus(), static_cast<CWidgetWnd*>(Watch(0)->GetGrid())) << "the results give the focus back";
    ASSERT_TRUE(FocusResults());
    CGridCtrl* buy = Grid(kOsqBuyGrid);
    CGridCtrl* sell = Grid(kOsqSellGrid);
    // Up on buy row 0 goes to sell row 0, not to the last sell row.
    KeyIn(Qt::Key_Up);
    EXPECT_EQ(sell->GetSelectedRow(), 0);
    EXPECT_EQ(buy->GetSelectedRow(), -1);
    // Down from the last sell row goes to buy row 0; Down again to row 1; Up on sell row 0 to the
    // last buy row.
    KeyIn(Qt::Key_Down);
    EXPECT_EQ(buy->GetSelectedRow(), 0);
    KeyIn(Qt::Key_Down);
    KeyIn(Qt::Key_Down);
    EXPECT_EQ(buy->GetSelectedRow(), 2);
    KeyIn(Qt::Key_Down);
    EXPECT_EQ(sell->GetSelectedRow(), 0) << "down from the last filled buy row";
    KeyIn(Qt::Key_Up);
    EXPECT_EQ(buy->GetSelectedRow(), 2);
    KeyIn(Qt::Key_Right);
    EXPECT_EQ(sell->GetSelectedRow(), 0);
    KeyIn(Qt::Key_Left);
    EXPECT_EQ(buy->GetSelectedRow(), 0);

    // Ctrl+Tab from the results to the market watch and back.
    KeyIn(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(CWidgetWnd::GetFocus(), static_cast<CWidgetWnd*>(Watch(0)->GetGrid()));
    mwtest::Press(Qt::Key_Tab, Qt::ControlModifier);
    platform::PumpMessages();
    EXPECT_TRUE(CWidgetWnd::GetFocus() == Grid(kOsqBuyGrid) || CWidgetWnd::GetFocus() == Grid(kOsqSellGrid));

    KeyIn(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return Window()->GetViewState() == 0; }));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Window()->FieldText(IC_SYMBOL), futures[0].symbol);
    EXPECT_EQ(Window()->FieldText(IC_EXPIRY), ExpiryText(futures[0]));
    EXPECT_FALSE(buy->IsWindowVisible());
    // Escape in the filter hides the window and frees it.
    KeyIn(Qt::Key_Escape);
    EXPECT_TRUE(PumpUntil([] { return !Shown(); }));
}

// Delete cancels the selected order (2070); the host's confirmation marks that row only. A click
// opens the order window; a double click starts the cancellation at once.
TEST_F(OutstandingWindow, DeleteCancelsTheSelectedOrderAndTheConfirmationMarksIt) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const std::vector<double> n = PlaceFour();
    ASSERT_TRUE(ShowOrdersOf(futures[0])) << Status();
    ASSERT_TRUE(FocusResults());
    KeyIn(Qt::Key_Down);
    ASSERT_EQ(Grid(kOsqBuyGrid)->GetSelectedRow(), 1);
    const int totalBuy = std::stoi(Cell(kOsqBuyTotalsGrid, 0, 1));
    const int totalSell = std::stoi(Cell(kOsqSellTotalsGrid, 0, 1));
    const int cancelled = std::stoi(Cell(kOsqBuyGrid, 1, 6));
    ASSERT_GT(cancelled, 0);
    host.ClearReceived();
    KeyIn(Qt::Key_Delete);
    ASSERT_TRUE(PumpUntil([&] { return Requests(2070).size() == 1; })) << Status();
    EXPECT_EQ(std::bit_cast<double>(ReadBE64(Requests(2070)[0].data() + 98)), n[1]);
    ASSERT_TRUE(PumpUntil([] { return Cell(kOsqBuyGrid, 1, 8) == "CXL"; }));
    for (int row : {0, 2, 3}) EXPECT_EQ(Cell(kOsqBuyGrid, row, 8), "") << row;
    EXPECT_EQ(Cell(kOsqSellGrid, 0, 8), "");
    // The cancelled order is no longer outstanding: its quantity leaves Total Buy, and only once
    // when the confirmation comes again.
    EXPECT_EQ(Cell(kOsqBuyTotalsGrid, 0, 1), std::to_string(totalBuy - cancelled));
    EXPECT_EQ(Cell(kOsqSellTotalsGrid, 0, 1), std::to_string(totalSell));
    testhost::Bytes confirmation;
    for (const testhost::Bytes& m : Own(2075))
        if (std::bit_cast<double>(ReadBE64(m.data() + 98)) == n[1]) confirmation = m;
    ASSERT_FALSE(confirmation.empty());
    ASSERT_TRUE(host.SendHostMessage(confirmation));
    OsqFixture::Settle();
    EXPECT_EQ(Cell(kOsqBuyTotalsGrid, 0, 1), std::to_string(totalBuy - cancelled));

    // A click on buy row 2 opens the order window on it; a double click on the sell row fetches
    // at once.
    CGridCtrl* buy = Grid(kOsqBuyGrid);
    QTest::mouseClick(buy->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(buy, 2, 1));
    ASSERT_TRUE(PumpUntil([&] { return OrderShown() && Order()->GetRequest() != nullptr && Order()->GetRequest()->dOrderNumber == n[2]; }));
    EXPECT_EQ(Order()->GetRequest()->nAction, kActionOrderCancel);
    EXPECT_EQ(Order()->GetRequest()->lFetchAtOnce, 0);
    EXPECT_EQ(Order()->GetRequest()->nRequester, kRequesterOutstanding);
    Order()->SendMessage(WM_ORDER_LIST_KEY, VK_ESCAPE, 0);
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
    CGridCtrl* sell = Grid(kOsqSellGrid);
    QTest::mouseDClick(sell->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(sell, 0, 1));
    ASSERT_TRUE(PumpUntil([&] { return OrderShown() && Order()->GetRequest() != nullptr && Order()->GetRequest()->dOrderNumber == n[3]; }));
    EXPECT_EQ(Order()->GetRequest()->lFetchAtOnce, 1);
}

// Delete pressed again before the host has answered sends no second cancellation; the refusal
// (2072) ends the wait without marking the row, and the next Delete goes.
TEST_F(OutstandingWindow, ASecondDeleteBeforeTheAnswerSendsNoSecondCancellation) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const std::vector<double> n = PlaceFour();
    ASSERT_TRUE(ShowOrdersOf(futures[0])) << Status();
    ASSERT_TRUE(FocusResults());
    ASSERT_EQ(Grid(kOsqBuyGrid)->GetSelectedRow(), 0);
    host.ClearReceived();
    host.SetAnswerOrders(false);
    KeyIn(Qt::Key_Delete);
    ASSERT_TRUE(PumpUntil([&] { return Requests(2070).size() == 1; })) << Status();
    KeyIn(Qt::Key_Delete);
    for (int i = 0; i < 20; ++i) platform::PumpMessages();
    EXPECT_EQ(Requests(2070).size(), 1u);

    // The host refuses it: nothing marked, and Delete asks again.
    testhost::Bytes refusal;
    for (const testhost::Bytes& m : Own(2073))
        if (std::bit_cast<double>(ReadBE64(m.data() + 98)) == n[0]) refusal = m;
    ASSERT_FALSE(refusal.empty());
    WriteBE16(refusal.data() + 10, 2072);
    WriteBE16(refusal.data() + 12, 16273);
    ASSERT_TRUE(host.SendHostMessage(refusal));
    // The refusal's row beside the order's.
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<ldb_order_info> history;
        return gApp.m_pDB->ReadOrderHistory(n[0], history, 1) == 0 && history.size() == 2;
    }));
    for (int i = 0; i < 20; ++i) platform::PumpMessages();
    EXPECT_EQ(Cell(kOsqBuyGrid, 0, 8), "");
    host.SetAnswerOrders(true);
    // Once the refusal is in, one Delete goes again.
    ASSERT_TRUE(PumpUntil([&] {
        KeyIn(Qt::Key_Delete);
        return Requests(2070).size() >= 2;
    })) << Status();
    ASSERT_TRUE(PumpUntil([] { return Cell(kOsqBuyGrid, 0, 8) == "CXL"; }));
    EXPECT_EQ(Requests(2070).size(), 2u);
}

// Shift+F2 and Shift+F1 open the order window on the selected order and fetch it at once.
TEST_F(OutstandingWindow, TheOrderKeysActOnTheSelectedOrder) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const std::vector<double> n = PlaceFour();
    ASSERT_TRUE(ShowOrdersOf(futures[0])) << Status();
    ASSERT_TRUE(FocusResults());
    KeyIn(Qt::Key_Up);
    ASSERT_EQ(Grid(kOsqSellGrid)->GetSelectedRow(), 0);
    struct Case {
        Qt::Key key;
        int16_t action;
        const char* title;
    };
    char number[32];
    std::snprintf(number, sizeof number, "%.0f", n[3]);
    for (const Case& c : {Case{Qt::Key_F2, kActionOrderModify, "Order Modification"},
                          Case{Qt::Key_F1, kActionOrderCancel, "Order Cancellation"}}) {
        SCOPED_TRACE(c.action);
        ASSERT_TRUE(FocusResults());
        const int modifications = Order()->modificationLookups, cancellations = Order()->cancellationLookups;
        KeyIn(c.key, Qt::ShiftModifier);
        ASSERT_TRUE(PumpUntil([&] { return OrderShown() && Order()->GetRequest() != nullptr && Order()->GetRequest()->nAction == c.action; }));
        OsqFixture::Settle();
        EXPECT_EQ(Order()->GetRequest()->dOrderNumber, n[3]);
        EXPECT_EQ(Order()->GetRequest()->lFetchAtOnce, 1);
        EXPECT_EQ(Order()->GetLabel(LBL_TITLE)->GetWindowTextString(), c.title);
        EXPECT_EQ(Field(FLD_ORDERNO), number);
        EXPECT_EQ(Order()->modificationLookups - modifications, c.action == kActionOrderModify ? 1 : 0);
        EXPECT_EQ(Order()->cancellationLookups - cancellations, c.action == kActionOrderCancel ? 1 : 0);
        ASSERT_TRUE(EscapeOrder());
    }
}

// Ctrl+Delete asks the window's question by the "For" field and sends one 2060 on Yes; the host's
// confirmations mark the rows. No sends nothing.
TEST_F(OutstandingWindow, CtrlDeleteCancelsEveryMatchingOrderInOneRequest) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const std::vector<double> n = PlaceFour();
    // A PRO order on the second future, for the "PRO" inquiry.
    ASSERT_NE(Place(futures[1], 1, "97.00", 50, "M0001"), 0);
    struct Case {
        const char* account;
        int contract;
        std::string question;
    };
    const std::string tail = " \n Regular Lot orders. \nDo you want to continue?";
    const Case cases[] = {
        {"ALL CLIENTS", 0, "All the following client orders will be cancelled" + tail},
        {"PRO", 1, "All the following pro orders will be cancelled" + tail},
        {"ALL", 0, "All the following orders will be cancelled" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        if (Shown()) {
            KeyIn(Qt::Key_Escape);
            KeyIn(Qt::Key_Escape);
        }
        ASSERT_TRUE(Open());
        ASSERT_NO_FATAL_FAILURE(TypeContract(futures[static_cast<size_t>(c.contract)]));
        ASSERT_NO_FATAL_FAILURE(StepTo(kOsqAccountField, c.account));
        KeyIn(Qt::Key_Return);
        ASSERT_TRUE(PumpUntil([] { return Window()->GetViewState() == kOutstandingViewResults; })) << Status();
        ASSERT_TRUE(FocusResults());
        host.ClearReceived();
        platform::ClearMessageBoxRecords();
        yesNoAnswer = IDNO;
        KeyIn(Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(Boxes(), std::vector<std::string>{c.question}) << Status();
        OsqFixture::Settle();
        EXPECT_TRUE(Requests(2060).empty());
        EXPECT_TRUE(Requests(1730).empty()) << "no preview from this window";
    }
    // Yes with "ALL": one request, and every order the host cancels is marked.
    platform::ClearMessageBoxRecords();
    yesNoAnswer = IDYES;
    KeyIn(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return Requests(2060).size() == 1; }));
    ASSERT_TRUE(PumpUntil([] {
        return Cell(kOsqBuyGrid, 0, 8) == "CXL" && Cell(kOsqBuyGrid, 1, 8) == "CXL" && Cell(kOsqBuyGrid, 2, 8) == "CXL" &&
               Cell(kOsqSellGrid, 0, 8) == "CXL";
    }));
    OsqFixture::Settle();
    EXPECT_EQ(Requests(2060).size(), 1u);
    EXPECT_TRUE(Requests(2070).empty());
    for (double number : n) EXPECT_FALSE(StoredOrder(number)) << "the host cancelled every order";
}

// The outage (5294) marks the orders shown.
TEST_F(OutstandingWindow, TheOutageMarksTheShownOrders) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    PlaceFour();
    ASSERT_TRUE(ShowOrdersOf(futures[0])) << Status();
    ASSERT_TRUE(host.SendOutage(1));
    ASSERT_TRUE(PumpUntil([] { return Cell(kOsqBuyGrid, 0, 8) == "CXL" && Cell(kOsqSellGrid, 0, 8) == "CXL"; }));
    EXPECT_EQ(Cell(kOsqBuyGrid, 2, 8), "CXL");
}

// The copy, the two exports and the printed report, with a hidden column kept.
TEST_F(OutstandingWindow, TheOutputsCarryThePage) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    PlaceFour();
    ASSERT_TRUE(ShowOrdersOf(futures[0])) << Status();
    // The menu, with every column checked; hiding the user column unchecks it.
    const std::vector<std::string> menu = RightClick("&Buy User Id");
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu[0], "System Config&uration");
    EXPECT_NE(std::find(menu.begin(), menu.end(), "  [x] &Buy User Id"), menu.end());
    EXPECT_NE(std::find(menu.begin(), menu.end(), "  [x] &Sell Order Price"), menu.end());
    EXPECT_EQ(Grid(kOsqBuyGrid)->GetColumnWidth(1), 0);
    const std::vector<std::string> after = RightClick();
    EXPECT_NE(std::find(after.begin(), after.end(), "  &Buy User Id"), after.end());

    std::string copied;
    platform::SetClipboardHook({[&](const std::string& text) { copied = text; }, [] { return std::string(); }});
    RightClick("&Copy");
    ASSERT_FALSE(copied.empty());
    std::vector<std::string> lines;
    {
        std::string rest = copied;
        size_t at = 0;
        while ((at = rest.find("\r\n")) != std::string::npos) {
            lines.push_back(rest.substr(0, at));
            rest.erase(0, at + 2);
        }
        EXPECT_EQ(rest, "") << "every line ends with CR LF";
    }
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines.front(), std::string(47, ' ') + "OUTSTANDING  ORDER  REPORT");
    EXPECT_EQ(lines.back(), std::string(47, ' ') + "End of OUTSTANDING  ORDERS  REPORT");
    EXPECT_EQ(lines[2], std::string(12, ' ') + Trim(Grid(kOsqTitleGrid)->GetItemText(0, 0)));
    // The header pair and four row pairs (three buys beside one sell and an empty row), each
    // after an empty line, then the totals after two.
    ASSERT_EQ(lines.size(), 18u) << copied;
    for (size_t i : {1u, 3u, 5u, 7u, 9u, 11u, 13u, 14u, 16u}) EXPECT_EQ(lines[i], "") << i;
    EXPECT_NE(lines[4].find("Buy Order No."), std::string::npos) << lines[4];
    EXPECT_NE(lines[4].find("Sell Order No."), std::string::npos) << lines[4];
    EXPECT_NE(lines[6].find("99.00"), std::string::npos) << lines[6];
    EXPECT_NE(lines[6].find("101.00"), std::string::npos) << lines[6];
    EXPECT_NE(lines[10].find("98.00"), std::string::npos) << lines[10];
    EXPECT_EQ(lines[15], std::string(9, ' ') + "Total Buy\t300\tTotal Sell\t100");
    // The hidden user column is still there; a blank and the side separator join the sides.
    EXPECT_NE(lines[6].find("\t  25\t"), std::string::npos) << lines[6];
    EXPECT_NE(lines[4].find("\tUser\t"), std::string::npos) << lines[4];
    EXPECT_NE(lines[6].find(" \t"), std::string::npos) << lines[6];

    const ExportFolder folder;
    auto exportTo = [&](const std::string& name) {
        return folder.Export(name, "OutStandingOrdersDataExport", [&] { RightClick("&Export"); });
    };
    const std::string txt = exportTo("orders.TXT");
    const std::string csv = exportTo("orders.csv");
    EXPECT_EQ(txt.rfind(std::string(47, ' ') + "OUTSTANDING  ORDERS  REPORT\r\n", 0), 0u);
    EXPECT_NE(txt.find("      |      "), std::string::npos) << "the text layout's side separator";
    EXPECT_EQ(txt.find("      ,"), std::string::npos);
    EXPECT_NE(csv.find("      ,"), std::string::npos);
    EXPECT_EQ(csv.find("      |      "), std::string::npos);
    EXPECT_EQ(csv.substr(csv.size() - 36), "End of OUTSTANDING  ORDERS  REPORT\r\n");
    // The exports' lines are the copy's with the layout's separators: the cells and their padding
    // are the same, the side separator follows the buy grid's nine cells.
    auto split = [](const std::string& text, const std::string& by) {
        std::vector<std::string> out;
        size_t from = 0, at = 0;
        while ((at = text.find(by, from)) != std::string::npos) {
            out.push_back(text.substr(from, at - from));
            from = at + by.size();
        }
        out.push_back(text.substr(from));
        return out;
    };
    auto relayout = [&](const std::string& copyLine, const std::string& cell, const std::string& side) {
        const std::vector<std::string> t = split(copyLine, "\t");
        std::string out;
        for (size_t i = 0; i < t.size(); ++i) out += (i == 0 ? "" : i == 9 ? side : cell) + t[i];
        return out;
    };
    const std::vector<std::string> txtLines = split(txt, "\r\n"), csvLines = split(csv, "\r\n");
    ASSERT_EQ(txtLines.size(), lines.size() + 1);
    ASSERT_EQ(csvLines.size(), lines.size() + 1);
    for (size_t i : {4u, 6u, 8u, 10u, 12u}) {
        EXPECT_EQ(txtLines[i], relayout(lines[i], std::string(7, ' '), "      |      ")) << i;
        EXPECT_EQ(csvLines[i], relayout(lines[i], "      ,", "      ,")) << i;
    }
    EXPECT_EQ(txtLines[17], lines[17]);

    // A file that cannot be opened: the box, and nothing else.
    platform::ClearMessageBoxRecords();
    exportTo("no-such-folder/orders.csv");
    EXPECT_EQ(Boxes(), std::vector<std::string>{kReportFileOpenText});

    // The preview: landscape, the heading, both sides one under the other.
    const std::vector<std::string> listed = PreviewedLines([&] { RightClick("Print P&review"); });
    ASSERT_GE(listed.size(), 3u);
    EXPECT_EQ(listed[0], "OUTSTANDING ORDERS  REPORT");
    EXPECT_EQ(listed[1], "End of OUTSTANDING ORDERS  REPORT");
    EXPECT_NE(std::find(listed.begin(), listed.end(), "BUY DATA:- "), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "SELL DATA:- "), listed.end());
    EXPECT_EQ(std::count(listed.begin(), listed.end(), std::string(101, '-')), 2);
}

}  // namespace
}  // namespace osqtest
