// The outstanding orders window, continued: the start from a watch row with "Disable Inquiry" on,
// the keys an open order window takes from the results, the order-status key, the header's tips
// and column menu, the pick-a-client dialog, and the order request filled from the inquired
// contract.
#include <QHeaderView>
#include <QToolTip>

#include <cstdio>

#include "calculators/optionchain.h"
#include "limits/clientdetails.h"
#include "limits/clientdialogsimpl.h"
#include "controls/gridctrl.h"
#include "marketwatch/marketwatch.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/otinitiator.h"
#include "orderstatus/orderstatuswin.h"
#include "platform/controls.h"
#include "tests/common/client_pick.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/outstanding/osq_fixture.h"

namespace osqtest {
namespace {

class OutstandingKeys : public OsqFixture {
protected:
    void TearDown() override {
        InstallClientDialogs(nullptr);
        OsqFixture::TearDown();
        CAppFactory::UnregisterClass("COrderStatusWin");
        CAppFactory::UnregisterClass("COptionChain");
    }
    // An order number as the order window's field shows it.
    static std::string NumberText(double number) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", number);
        return text;
    }
    // The items of the menus shown while act() runs; the item of id choose is chosen.
    static std::vector<std::string> MenuItems(const std::function<void()>& act, UINT choose) {
        std::vector<std::string> shown;
        platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& request) -> UINT {
            UINT chosen = 0;
            for (const platform::PopupMenuItem& item : request.items) {
                shown.push_back(((item.flags & MF_CHECKED) ? "[x] " : "") + item.text);
                if (item.id == choose) chosen = item.id;
            }
            return chosen;
        });
        act();
        platform::PumpMessages();
        platform::SetPopupMenuHook(nullptr);
        return shown;
    }
    static bool Has(const std::vector<std::string>& items, const std::string& item) {
        return std::find(items.begin(), items.end(), item) != items.end();
    }
};

// With "Disable Inquiry" on, F3 over a watch row asks for that row's contract at once.
TEST_F(OutstandingKeys, WithDisableInquiryTheWatchRowsContractIsListedAtOnce) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const std::vector<double> n = PlaceFour();
    CMarketWatch* watch = Watch(0);
    mwtest::CSecurityListStandIn list;
    ASSERT_TRUE(list.SetTo(watch, {futures[1].token, futures[0].token}, 0));
    list.Select({});
    CGridCtrl* rows = watch->GetGrid();
    ASSERT_TRUE(PumpUntil([&] { return rows->GetRowData(watch->RowAtPosition(1), kMwAttrToken) == futures[0].token; }));
    rows->SelectRow(watch->RowAtPosition(1), 1);
    rows->SetFocus();
    platform::PumpMessages();
    gApp.m_bDisablePrimary = 1;
    ASSERT_TRUE(Open());
    ASSERT_TRUE(PumpUntil([] { return Window()->GetViewState() == kOutstandingViewResults; })) << Status();
    EXPECT_EQ(Window()->FieldText(IC_SYMBOL), futures[0].symbol);
    EXPECT_EQ(Window()->FieldText(IC_EXPIRY), ExpiryText(futures[0]));
    double first = 0;
    ASSERT_EQ(Grid(kOsqBuyGrid)->GetItemDouble(0, 5, &first), 1);
    EXPECT_EQ(first, n[0]);
    EXPECT_EQ(Cell(kOsqSellGrid, 0, 7), "101.00");
    EXPECT_TRUE(Boxes().empty());
}

// While the option chain is the source of contracts, Ctrl+Tab reads the chain's focus, not the
// watch's: from the chain it goes to the results, and the results, taking the focus, forget it, so
// Ctrl+Tab from them goes back to the chain.
TEST_F(OutstandingKeys, InChainModeCtrlTabMovesBetweenTheChainAndTheResults) {
    COptionChain::Register();
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    PlaceFour();
    ASSERT_TRUE(ShowOrdersOf(futures[0])) << Status();
    const auto option = std::find_if(market.contracts.begin(), market.contracts.end(),
                                     [](const testhost::ContractLine& c) { return c.instrument.rfind("OPT", 0) == 0; });
    ASSERT_NE(option, market.contracts.end());
    CMarketWatch* watch = Watch(0);
    mwtest::CSecurityListStandIn list;
    ASSERT_TRUE(list.SetTo(watch, {option->token}, 0));
    list.Select({});
    CGridCtrl* rows = watch->GetGrid();
    ASSERT_TRUE(PumpUntil([&] { return rows->GetRowData(watch->RowAtPosition(0), kMwAttrToken) == option->token; }));
    rows->SelectRow(watch->RowAtPosition(0), 1);
    rows->SetFocus();
    platform::PumpMessages();
    auto* chain = dynamic_cast<COptionChain*>(gApp.GetWindow(WT_OPTION_CHAIN, 0));
    ASSERT_NE(chain, nullptr);
    QApplication::setActiveWindow(main->MainWindow());
    ASSERT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier));
    platform::PumpMessages();
    ASSERT_TRUE(PumpUntil([&] { return chain->GetGrid()->IsWindowEnabled() != 0; }));
    ASSERT_EQ(gApp.IsOptionChainActive(), 1);

    const auto inResults = [] {
        CWidgetWnd* f = CWidgetWnd::GetFocus();
        return f == Grid(kOsqBuyGrid) || f == Grid(kOsqSellGrid);
    };
    const auto inChain = [&] { return CWidgetWnd::GetFocus() == chain->GetGrid(); };
    const auto ctrlTab = [] {
        mwtest::Press(Qt::Key_Tab, Qt::ControlModifier);
        platform::PumpMessages();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(PumpUntil(inChain));
        ctrlTab();
        ASSERT_TRUE(PumpUntil(inResults, 500)) << "from the chain to the results";
        ctrlTab();
        ASSERT_TRUE(PumpUntil(inChain, 500)) << "from the results back to the chain";
    }
}

// While the order window is open, the moves between orders tell it the order now selected, paging
// tells it again, a digit goes into its order number and the keypad Enter is its Enter.
TEST_F(OutstandingKeys, WithTheOrderWindowOpenTheResultsKeysGoToIt) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const std::vector<double> n = PlaceFour();
    ASSERT_TRUE(ShowOrdersOf(futures[0])) << Status();
    ASSERT_TRUE(FocusResults());
    CGridCtrl* buy = Grid(kOsqBuyGrid);
    QTest::mouseClick(buy->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(buy, 0, 1));
    ASSERT_TRUE(PumpUntil([&] { return OrderShown() && Field(FLD_ORDERNO) == NumberText(n[0]); })) << Field(FLD_ORDERNO);
    OsqFixture::Settle();
    EXPECT_EQ(CWidgetWnd::GetFocus(), static_cast<CWidgetWnd*>(buy)) << "the results keep the keyboard for the next pick";
    ASSERT_TRUE(FocusResults());
    struct Move {
        Qt::Key key;
        double number;
    };
    for (const Move& m : {Move{Qt::Key_Down, n[1]}, Move{Qt::Key_Right, n[3]}, Move{Qt::Key_Left, n[0]},
                          Move{Qt::Key_Down, n[1]}, Move{Qt::Key_Down, n[2]}, Move{Qt::Key_Up, n[1]}}) {
        SCOPED_TRACE(m.key);
        KeyIn(m.key);
        EXPECT_EQ(Field(FLD_ORDERNO), NumberText(m.number));
    }
    KeyIn(Qt::Key_7);
    EXPECT_EQ(Field(FLD_ORDERNO), "7") << "a digit starts the order number afresh";
    EXPECT_TRUE(OrderShown());
    ASSERT_TRUE(FocusResults());
    ASSERT_EQ(buy->GetSelectedRow(), 1);
    KeyIn(Qt::Key_PageUp);
    EXPECT_EQ(Field(FLD_ORDERNO), NumberText(n[1])) << "paging names the selected order again";
    const int enters = Order()->defaultActions;
    ASSERT_TRUE(FocusResults());
    KeyIn(Qt::Key_Return);
    EXPECT_EQ(Order()->defaultActions, enters) << "the main Enter is not the order window's";
    KeyIn(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Order()->defaultActions, enters + 1);
}

// Shift+F12 opens the order status window on the selected order; Enter there shows it.
TEST_F(OutstandingKeys, ShiftF12OpensTheStatusOfTheSelectedOrder) {
    COrderStatusWin::Register();
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const std::vector<double> n = PlaceFour();
    ASSERT_TRUE(ShowOrdersOf(futures[0])) << Status();
    ASSERT_TRUE(FocusResults());
    KeyIn(Qt::Key_Up);
    ASSERT_EQ(Grid(kOsqSellGrid)->GetSelectedRow(), 0);
    KeyIn(Qt::Key_F12, Qt::ShiftModifier);
    auto status = [] { return dynamic_cast<COrderStatusWin*>(gApp.GetWindow(WT_ORDER_STATUS, 0)); };
    ASSERT_TRUE(PumpUntil([&] { return status() != nullptr && status()->GetFrame()->IsWindowVisible(); }));
    EXPECT_EQ(status()->GetControl(kOstNumberEdit)->GetWindowTextString(), NumberText(n[3]));
    EXPECT_EQ(status()->GetState(), 0);
    EXPECT_FALSE(OrderShown());
    CWidgetWnd* edit = status()->GetControl(kOstNumberEdit);
    edit->SetFocus();
    platform::PumpMessages();
    dealerkeys::Press(edit->GetSafeWidget(), Qt::Key_Return, Qt::NoModifier);
    ASSERT_TRUE(PumpUntil([&] { return status()->GetState() == 1 && status()->Grid(kOstOrderGrid)->IsWindowVisible(); }));
    EXPECT_EQ(Trim(status()->Grid(kOstOrderGrid)->GetItemText(0, 0)), NumberText(n[3]));
    EXPECT_EQ(Trim(status()->Grid(kOstOrderGrid)->GetItemText(0, 5)), "101.00");
}

// The header's tips name the order columns; the header's column menu hides and shows a column once
// (the window does it, the grid does not do it again), and the window's menu follows.
TEST_F(OutstandingKeys, TheHeaderTipsAndTheColumnMenu) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    PlaceFour();
    ASSERT_TRUE(ShowOrdersOf(futures[0])) << Status();
    CGridCtrl* buy = Grid(kOsqBuyGrid);
    struct Tip {
        int column;
        int shown;
        const char* text;
    };
    for (const Tip& t : {Tip{0, 1, "Book Type"}, Tip{4, 1, "Account No."}, Tip{7, 1, "Order Price"}, Tip{8, 1, "Cxl Ind"},
                         Tip{9, 0, ""}}) {
        SCOPED_TRACE(t.column);
        QToolTip::hideText();
        platform::PumpMessages();
        EXPECT_EQ(buy->OnToolTipNeedText(t.column, CPoint(5, 5), CPoint(200, 200)), t.shown);
        if (t.shown) {
            EXPECT_EQ(QToolTip::text().toStdString(), t.text);
        }
    }
    QToolTip::hideText();

    QHeaderView* header = buy->GetHeaderCtrl()->Header();
    ASSERT_NE(header, nullptr);
    const QPoint at(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    auto headerMenu = [&] {
        QCursor::setPos(header->viewport()->mapToGlobal(at));
        QTest::mouseClick(header->viewport(), Qt::RightButton, Qt::NoModifier, at);
    };
    const int width = buy->GetColumnWidth(1);
    ASSERT_GT(width, 0);
    const std::vector<std::string> first = MenuItems(headerMenu, 51);
    EXPECT_TRUE(Has(first, "[x] &2   User")) << ::testing::PrintToString(first);
    EXPECT_EQ(buy->GetColumnWidth(1), 0);
    EXPECT_TRUE(Has(RightClick(), "  &Buy User Id"));
    const std::vector<std::string> second = MenuItems(headerMenu, 51);
    EXPECT_TRUE(Has(second, "&2   User")) << ::testing::PrintToString(second);
    EXPECT_EQ(buy->GetColumnWidth(1), width);
    EXPECT_TRUE(Has(RightClick(), "  [x] &Buy User Id"));
}

// Ctrl+Down in the "For" field opens the pick-a-client dialog and leaves the field's list where it
// was; OK puts the client there, Cancel leaves the field as it was.
TEST_F(OutstandingKeys, CtrlDownInTheAccountPicksAClient) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    InstallClientMasterDialogs();
    oetest::AddClientAccount("PICK1", "PART100", "ABCDE1234F");
    ASSERT_TRUE(Open());
    ASSERT_NO_FATAL_FAILURE(TabTo(kOsqAccountField));
    std::string whilePicking;
    auto pick = [&](int button) {
        return modaltest::PickClient([&] { KeyIn(Qt::Key_Down, Qt::ControlModifier); },
                                     [] { return Window()->FieldText(kOsqAccountField); }, button, &whilePicking);
    };
    ASSERT_TRUE(pick(IDOK));
    EXPECT_EQ(whilePicking, "ALL") << "Ctrl+Down only opens the list";
    ASSERT_TRUE(PumpUntil([] { return Window()->FieldText(kOsqAccountField) == "PICK1"; }))
        << Window()->FieldText(kOsqAccountField);
    QApplication::setActiveWindow(main->MainWindow());
    platform::PumpMessages();
    EXPECT_EQ(FocusedEntry(), kOsqAccountField);
    ASSERT_TRUE(pick(IDCANCEL));
    OsqFixture::Settle();
    EXPECT_EQ(whilePicking, "PICK1");
    EXPECT_EQ(Window()->FieldText(kOsqAccountField), "PICK1") << "a cancelled pick keeps the dealer's account";
    EXPECT_EQ(FocusedEntry(), kOsqAccountField);
    EXPECT_EQ(Window()->GetViewState(), 0);
}

// The new-order request the window fills from the inquired option finds the option's token with
// its strike read exactly (1024.07 times 1000 divided by 10 in floating point is 102406). No key
// asks this window for a new order (F1 and F2 take the watch or the depth window), so the request
// is filled as the shell fills it.
TEST_F(OutstandingKeys, ANewOrderRequestFindsTheInquiredOptionByItsExactStrike) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    const testhost::ContractLine* option = nullptr;
    for (const testhost::ContractLine& c : market.contracts)
        if (c.instrument == "OPTIDX" && c.strike == kOsqOddStrike && c.optionType == "CE" && option == nullptr) option = &c;
    ASSERT_NE(option, nullptr);
    ASSERT_TRUE(Open());
    ASSERT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, "OPTIDX"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, option->symbol));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_EXPIRY, ExpiryText(*option)));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_STRIKE, "1024.07"));
    ASSERT_NO_FATAL_FAILURE(StepTo(IC_OPTTYPE, "CE"));
    KeyIn(Qt::Key_Return);
    EXPECT_EQ(Status(), "No Outstanding Orders");
    ORDER_ACTION_REQUEST r{};
    r.nAction = kActionNewOrder;
    r.nSide = 1;
    ASSERT_EQ(Window()->FillOrderRequest(&r), 1);
    EXPECT_EQ(std::string(r.cStrikePrice), "1024.07");
    EXPECT_EQ(r.nMarket, 1);
    EXPECT_EQ(r.lReserved, option->token);
}

}  // namespace
}  // namespace osqtest
