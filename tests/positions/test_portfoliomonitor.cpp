// The portfolio monitor as the dealer opens it (Ctrl+Shift+E) after trades made at the test host:
// its rows and totals, sorting, stored column widths, the scenario list and the participant view.
#include <QAbstractButton>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>
#include <QTest>

#include "platform/commondlg.h"
#include "platform/msgbox.h"
#include "positions/portfolioinputs.h"
#include "positions/portfoliomonitor.h"
#include "session/appregistry.h"
#include "tests/common/child_session.h"
#include "tests/common/grid_fit.h"
#include "tests/positions/portfolio_fixture.h"

namespace {

using portfoliotest::CostRecord;
using portfoliotest::PortfolioTest;
using portfoliotest::ReadAll;

class PortfolioMonitorTest : public PortfolioTest {
protected:
    void SetUp() override {
        PortfolioTest::SetUp();
        if (HasFatalFailure()) return;
        CPortfolioMonitorDlg::Install();
        CPortfolioMonitorDlg::ResetRunSettings();
    }
    void TearDown() override {
        platform::SetFileDialogHook(nullptr);
        platform::ClearMessageBoxHook();
        VEVARORADEre::SetCommandTarget(ID_PORTFOLIO_MONITOR, {});
        PortfolioTest::TearDown();
    }
    // Ctrl+Shift+E in the main frame; look() runs with the open monitor.
    bool WithMonitor(const std::function<void(CPortfolioMonitorDlg&)>& look) {
        return modaltest::WithModalDialog<CPortfolioMonitorDlg>(
            [&] { dealerkeys::Press(main->MainWindow(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier); }, look);
    }
    static std::string Item(CWidgetWnd& d, int id) {
        std::string text;
        d.GetDlgItemText(id, text);
        return text;
    }
    static std::vector<std::string> Row(CListCtrl& list, int item, int from, int to) {
        std::vector<std::string> cells;
        for (int c = from; c <= to; ++c) cells.push_back(list.GetItemText(item, c));
        return cells;
    }
    static std::vector<std::string> Column(CListCtrl& list, int column) {
        std::vector<std::string> cells;
        for (int i = 0; i < list.GetItemCount(); ++i) cells.push_back(list.GetItemText(i, column));
        return cells;
    }
    static void ClickHeader(CListCtrl& list, int column) {
        NMLISTVIEW n{};
        n.hdr.hwndFrom = list.GetSafeHwnd();
        n.hdr.idFrom = static_cast<UINT_PTR>(list.GetDlgCtrlID());
        n.hdr.code = LVN_COLUMNCLICK;
        n.iItem = -1;
        n.iSubItem = column;
        list.GetParent()->SendMessage(WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
    }
    // Message boxes answered with boxAnswer; their texts kept in boxes.
    void RecordBoxes(int answer) {
        boxAnswer = answer;
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return boxAnswer;
        });
    }
    std::vector<std::string> boxes;
    int boxAnswer = IDOK;

    // Logged on after a day of a long and a client's short position, the scenario builder shown.
    void LogOnWithTwoPositions() {
        LogOn();
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<testhost::ContractLine> f = Futures(2);
        ASSERT_EQ(f.size(), 2u);
        DealerTrades(f[0], 1, 100, 10000, {"", 25, 2});
        DealerTrades(f[1], 2, 50, 10000, {"CLIENT1", 25, 1});
        ASSERT_FALSE(HasFatalFailure());
        CAppRegistry().WriteUserValue("ShowHideSB", "1", 1);
    }

    static std::string Setting(const char* name) {
        std::string value;
        CAppRegistry().ReadUserValue(name, value, 1);
        return value;
    }
};

// The day's rows in key order with their texts in lakhs and four decimals, and the totals.
TEST_F(PortfolioMonitorTest, CtrlShiftEShowsTheDaysRowsAndTotals) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(OpenMarketFeed());
    const std::vector<testhost::ContractLine> f = Futures(2);
    ASSERT_EQ(f.size(), 2u);
    ASSERT_EQ(f[0].instrument, "FUTIDX");
    ASSERT_EQ(f[1].instrument, "FUTIDX");
    ASSERT_NO_FATAL_FAILURE(StoreCosts({CostRecord("FUTIDX", 0.01, 0.02, 0.03, 0.04)}));
    DealerTrades(f[0], 1, 100, 10000, {"", 25, 2});        // long 100 at 100.00
    DealerTrades(f[1], 2, 50, 10000, {"CLIENT1", 25, 1});  // a client short 50 at 100.00
    ASSERT_FALSE(HasFatalFailure());
    MarketTrades(f[0], 50, 10100);
    MarketTrades(f[1], 50, 10200);
    ASSERT_FALSE(HasFatalFailure());
    bool seen = false;
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        seen = true;
        EXPECT_EQ(d.GetWindowTextString(), "Portfolio Monitor");
        EXPECT_EQ(gApp.GetWindow(WT_PORTFOLIO_MONITOR, 0), &d);
        CListCtrl& list = d.Positions();
        ASSERT_EQ(list.GetItemCount(), 2);
        // Rows in key order: the expiry text is compared as text, day first.
        const bool f1First = DateOf(f[1].expiry) < DateOf(f[0].expiry);
        const int r0 = f1First ? 1 : 0, r1 = f1First ? 0 : 1;
        // f[0]: 1,000,000.00 bought (cost 100.00), marked at 101.00: 1,010,000.00; profit 9,900.00.
        EXPECT_EQ(Row(list, r0, 1, 17),
                  (std::vector<std::string>{"FUTIDX", f[0].symbol, DateOf(f[0].expiry), "", "", "100", " 100.00",
                                            "    10.00", "0", "   0.00", "     0.00", "100", "   -10.00", "    10.10",
                                            "   0.0010", "     0.10", " 101.00"}));
        // f[1]: 500,000.00 sold for a client (cost 200.00), marked at 102.00: loss 10,200.00.
        EXPECT_EQ(Row(list, r1, 1, 17),
                  (std::vector<std::string>{"FUTIDX", f[1].symbol, DateOf(f[1].expiry), "", "", "0", "   0.00",
                                            "     0.00", "50", " 100.00", "     5.00", "-50", "     5.00", "    -5.10",
                                            "   0.0020", "    -0.10", " 102.00"}));
        EXPECT_EQ(list.GetItemText(0, 18), " 0.0000");
        // Totals of the shown texts.
        EXPECT_EQ(Item(d, 1263), "100");
        EXPECT_EQ(Item(d, 1265), "    10.00");
        EXPECT_EQ(Item(d, 1264), "50");
        EXPECT_EQ(Item(d, 1262), "     5.00");
        EXPECT_EQ(Item(d, 1267), "50");
        EXPECT_EQ(Item(d, 1266), "    -5.00");
        EXPECT_EQ(Item(d, 1268), "     5.00");
        EXPECT_EQ(Item(d, 1270), "   0.0030");
        EXPECT_EQ(Item(d, 1269), "     0.00");
        EXPECT_EQ(Item(d, pmctl::kTmCode), "M0001");
        EXPECT_EQ(Item(d, pmctl::kUser), "25");
        // A today's view with rows: the square-off controls are on.
        EXPECT_TRUE(d.GetDlgItem(pmctl::kGenerateFile)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(pmctl::kRefresh)->IsWindowEnabled());
        // The proprietary view: the client's row goes.
        auto* proCli = dynamic_cast<CComboBox*>(d.GetDlgItem(pmctl::kProCli));
        ASSERT_NE(proCli, nullptr);
        proCli->SetFocus();
        dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Down);
        platform::PumpMessages();
        ASSERT_EQ(proCli->GetCurSel(), 1);
        EXPECT_EQ(list.GetItemCount(), 1);
        EXPECT_EQ(Item(d, 1269), "     0.10");
        d.GetDlgItem(pmctl::kExit)->SetFocus();
        Click(d, pmctl::kExit);
    }));
    EXPECT_TRUE(seen);
    EXPECT_EQ(gApp.GetWindow(WT_PORTFOLIO_MONITOR, 0), nullptr);
}

// The day's rows shown, both lists show every title and value whole: "Sel", "Optio" and
// "e(In Lakhs)" were the titles.
TEST_F(PortfolioMonitorTest, EveryTitleAndValueOfBothListsIsWhole) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithTwoPositions());
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        ASSERT_EQ(d.Positions().GetItemCount(), 2);
        for (const auto& [list, name] : {std::pair<CListCtrl*, const char*>{&d.Positions(), "positions"},
                                         {&d.Scenario(), "scenario"}})
            for (const std::string& cut : gridfit::CutListColumns(list, name)) ADD_FAILURE() << cut;
        Click(d, pmctl::kExit);
    }));
}

// Each total of either list with its title, against its column as the list shows it: a shown pair
// lies inside the part of its column in view with its text whole, a column wholly in view has its
// pair shown, and the row's "TOTAL" lies under the contract's columns. shown counts the pairs shown.
std::vector<std::string> MisplacedTotals(CPortfolioMonitorDlg& d, bool scenario, int* shown) {
    std::vector<std::string> faults;
    QWidget* dialog = d.GetSafeWidget();
    auto* view = qobject_cast<QTreeView*>((scenario ? d.Scenario() : d.Positions()).GetSafeWidget());
    if (view == nullptr) return {"no list"};
    const QHeaderView* header = view->header();
    const int viewLeft = view->viewport()->mapTo(dialog, QPoint(0, 0)).x();
    const int viewRight = viewLeft + view->viewport()->width();
    const int headerLeft = header->mapTo(dialog, QPoint(0, 0)).x();
    const int shift = scenario ? 1 : 0;
    const std::string list = scenario ? "scenario " : "positions ";
    // [left, right) of a widget in the dialog; its text's width and the room inside its border.
    const auto place = [&](int id, int& left, int& right, int& needs, int& room) {
        const QWidget* w = d.GetDlgItem(id) != nullptr ? d.GetDlgItem(id)->GetSafeWidget() : nullptr;
        if (w == nullptr) return false;
        left = w->mapTo(dialog, QPoint(0, 0)).x();
        right = left + w->width();
        const auto* frame = qobject_cast<const QFrame*>(w);
        needs = QFontMetrics(w->font()).horizontalAdvance(d.GetDlgItem(id)->GetWindowTextString().c_str());
        room = frame != nullptr ? frame->contentsRect().width() : w->width();
        return w->isVisible();
    };
    *shown = 0;
    for (int i = 0; i < 9; ++i) {
        const int column = pmctl::kTotalColumns[i] - shift;
        const int left = headerLeft + header->sectionViewportPosition(column);
        const int right = left + header->sectionSize(column);
        const bool whole = left >= viewLeft && right <= viewRight;
        const std::string name = list + header->model()->headerData(column, Qt::Horizontal).toString().toStdString();
        int pairShown = 0;
        for (int id : {(scenario ? pmctl::kScenarioTotalTitles : pmctl::kPositionTotalTitles)[i],
                       (scenario ? pmctl::kScenarioTotals : pmctl::kPositionTotals)[i]}) {
            int l = 0, r = 0, needs = 0, room = 0;
            if (!place(id, l, r, needs, room)) {
                if (whole) faults.push_back(name + ": control " + std::to_string(id) + " hidden under a column in view");
                continue;
            }
            ++pairShown;
            if (l < std::max(left, viewLeft) || r > std::min(right, viewRight))
                faults.push_back(name + ": control " + std::to_string(id) + " at " + std::to_string(l) + ".." +
                                 std::to_string(r) + ", its column in view at " + std::to_string(std::max(left, viewLeft)) +
                                 ".." + std::to_string(std::min(right, viewRight)));
            if (needs > room)
                faults.push_back(name + ": control " + std::to_string(id) + " text " + std::to_string(needs) +
                                 " wide in " + std::to_string(room));
        }
        if (pairShown == 1) faults.push_back(name + ": a figure without its title or a title without its figure");
        if (pairShown == 2) ++*shown;
    }
    int l = 0, r = 0, needs = 0, room = 0;
    const int contractRight = headerLeft + header->sectionViewportPosition(pmctl::kTotalColumns[0] - 1 - shift) +
                              header->sectionSize(pmctl::kTotalColumns[0] - 1 - shift);
    if (place(scenario ? pmctl::kScenarioTotalLabel : pmctl::kPositionTotalLabel, l, r, needs, room) &&
        (l < viewLeft || r > std::min(contractRight, viewRight) || needs > room))
        faults.push_back(list + "TOTAL at " + std::to_string(l) + ".." + std::to_string(r) + " past the contract's columns");
    return faults;
}

// On a 1280 x 1024 screen each total of the positions and the scenario list, labelled by its title,
// lies under its column: as the monitor opens, after the list is scrolled sideways and back with
// its scroll bar, and after a column before the totals is widened by its header's divider. They
// stood at the template's places, under other columns, with no title, whatever the list showed.
TEST(PortfolioMonitorWideScreen, EachTotalLiesUnderItsColumnAt1280) {
    childsession::ExpectPassesOnScreen("1280x1024", "PortfolioMonitorTest.EachTotalAndItsTitleLieUnderItsColumn");
}

TEST_F(PortfolioMonitorTest, EachTotalAndItsTitleLieUnderItsColumn) {
    if (std::getenv("ZORTCO_PINNED_SCREEN") == nullptr) GTEST_SKIP() << "run by PortfolioMonitorWideScreen on its screen";
    gApp.InitScreenScale();  // as the program's start takes the screen
    ASSERT_FLOAT_EQ(gApp.m_fXFactor, 1.6f) << "the pinned screen";
    ASSERT_NO_FATAL_FAILURE(LogOnWithTwoPositions());
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        ASSERT_EQ(d.Positions().GetItemCount(), 2);
        Click(d, pmctl::kSelectAll);
        ASSERT_EQ(d.Scenario().GetItemCount(), 2);
        const auto check = [&](const char* when, int atLeast) {
            SCOPED_TRACE(when);
            for (bool scenario : {false, true}) {
                int shown = 0;
                for (const std::string& fault : MisplacedTotals(d, scenario, &shown)) ADD_FAILURE() << fault;
                EXPECT_GE(shown, atLeast) << (scenario ? "scenario" : "positions");
            }
        };
        check("as it opens", 1);
        // The scroll bar's page area clicked: the list moves sideways a page at a time.
        for (CListCtrl* list : {static_cast<CListCtrl*>(&d.Positions()), static_cast<CListCtrl*>(&d.Scenario())}) {
            QScrollBar* bar = qobject_cast<QTreeView*>(list->GetSafeWidget())->horizontalScrollBar();
            ASSERT_GT(bar->maximum(), 0) << "the list is wider than its room";
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - bar->height() - 4, bar->height() / 2));
            platform::PumpMessages();
            ASSERT_GT(bar->value(), 0);
        }
        check("scrolled sideways", 2);
        for (CListCtrl* list : {static_cast<CListCtrl*>(&d.Positions()), static_cast<CListCtrl*>(&d.Scenario())}) {
            QScrollBar* bar = qobject_cast<QTreeView*>(list->GetSafeWidget())->horizontalScrollBar();
            for (int i = 0; i < 4 && bar->value() > 0; ++i) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->height() + 4, bar->height() / 2));
                platform::PumpMessages();
            }
            ASSERT_EQ(bar->value(), 0);
        }
        check("scrolled back", 1);
        // The divider after "Symbol" dragged 60 pixels to the right: every column after it moves.
        QHeaderView* header = qobject_cast<QTreeView*>(d.Positions().GetSafeWidget())->header();
        const int width = header->sectionSize(2);
        const QPoint from(header->sectionViewportPosition(2) + width - 1, header->height() / 2);
        const QPoint to = from + QPoint(60, 0);
        QMouseEvent press(QEvent::MouseButtonPress, from, header->viewport()->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &press);
        QMouseEvent move(QEvent::MouseMove, to, header->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, header->viewport()->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &release);
        platform::PumpMessages();
        ASSERT_EQ(header->sectionSize(2), width + 60);
        check("a column widened", 1);
        dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Escape);
    }));
}

// A day worked out by hand: a future whose value falls on a half-way lakh (12,345,500.00 =
// 123.455 lakhs shows 123.46 as in the net position, where printf's double would give 123.45), and
// the currency option DINARO 81.00 CE, quoted to four decimals with a multiplier of 1000 (value =
// quantity x price x 1000), marked at the market's last price.
TEST_F(PortfolioMonitorTest, AHalfWayLakhAndAFourDecimalContractWithAMultiplierOf1000ShowToThePaisa) {
    UseCurrencyMarket();
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(OpenMarketFeed());
    const std::vector<testhost::ContractLine> f = Futures(1);
    ASSERT_EQ(f.size(), 1u);
    const testhost::ContractLine option = ContractOf("OPTCUR", "DINARO", 8100, "CE");
    ASSERT_FALSE(HasFailure());
    MULTPREC mp{};
    gApp.m_Utility.GetSymbolMultPrec(f[0].symbol, &mp);
    ASSERT_EQ(mp.lMultiplier, 100);
    gApp.m_Utility.GetSymbolMultPrec("DINARO", &mp);
    ASSERT_EQ(mp.lMultiplier, 1000);
    ASSERT_EQ(gApp.m_Utility.GetSymbolPrecision("DINARO"), 4);
    DealerTrades(f[0], 1, 100, 123455, {"", 25, 2});  // 100 x 1234.55 x 100 / 100 = 12,345,500.00
    DealerTrades(option, 1, 2000, 125, {"", 25, 2});  // 2000 x 1.25 x 1000 = 2,500,000.00
    DealerTrades(option, 2, 1000, 130, {"", 25, 2});  // 1000 x 1.30 x 1000 = 1,300,000.00
    ASSERT_FALSE(HasFatalFailure());
    MarketTrades(f[0], 50, 123460);
    MarketTrades(option, 1000, 135);
    ASSERT_FALSE(HasFatalFailure());
    const std::string day = DateOf(option.expiry);
    struct Expected {
        const char* instrument;
        std::vector<std::string> cells;  // columns 1 to 14, then P&L (16) and the last price (17)
    };
    const Expected table[] = {
        // Net -12,345,500.00; marked 100 x 1234.60 x 100 / 100 = 12,346,000.00; P&L 500.00.
        {"FUTIDX", {"FUTIDX", f[0].symbol, DateOf(f[0].expiry), "", "", "100", "1234.55", "   123.46", "0", "   0.00",
                    "     0.00", "100", "  -123.46", "   123.46", "     0.01", "1234.60"}},
        // Net 1000 and -1,200,000.00; marked 1000 x 1.35 x 1000 = 1,350,000.00; P&L 150,000.00.
        {"OPTCUR", {"OPTCUR", "DINARO", day, "81.0000", "CE", "2000", " 1.2500", "    25.00", "1000", " 1.3000",
                    "    13.00", "1000", "   -12.00", "    13.50", "     1.50", " 1.3500"}},
    };
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        CListCtrl& list = d.Positions();
        ASSERT_EQ(list.GetItemCount(), 2);
        for (const Expected& e : table) {
            int item = 0;
            while (item < list.GetItemCount() && list.GetItemText(item, 1) != e.instrument) ++item;
            ASSERT_LT(item, list.GetItemCount()) << e.instrument;
            std::vector<std::string> cells = Row(list, item, 1, 14);
            cells.push_back(list.GetItemText(item, 16));
            cells.push_back(list.GetItemText(item, 17));
            EXPECT_EQ(cells, e.cells) << e.instrument;
        }
        Click(d, pmctl::kExit);
    }));
}

// Trades of orders entered at another terminal (no local order row) bear their costs as any
// other: own-account 1,000,000.00 bought at 0.01 % (100.00), a client's 500,000.00 sold at 0.04 %
// (200.00), so the P&L is not overstated.
TEST_F(PortfolioMonitorTest, TradesWithoutALocalOrderRowBearTheirTransactionCosts) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(OpenMarketFeed());
    const std::vector<testhost::ContractLine> f = Futures(1);
    ASSERT_EQ(f.size(), 1u);
    ASSERT_EQ(f[0].instrument, "FUTIDX");
    ASSERT_NO_FATAL_FAILURE(StoreCosts({CostRecord("FUTIDX", 0.01, 0.02, 0.03, 0.04)}));
    netpostest::OwnOrder pro{"M0001", 25, 2};
    pro.confirmed = false;
    netpostest::OwnOrder client{"CLIENT7", 25, 1};
    client.confirmed = false;
    DealerTrades(f[0], 1, 100, 10000, pro);
    DealerTrades(f[0], 2, 50, 10000, client);
    ASSERT_FALSE(HasFatalFailure());
    MarketTrades(f[0], 50, 10100);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        CListCtrl& list = d.Positions();
        ASSERT_EQ(list.GetItemCount(), 1);
        // Net 50 and -500,000.00 less 300.00 of costs; marked 50 x 101.00 x 100 / 100 = 505,000.00;
        // P&L 4,700.00.
        EXPECT_EQ(Row(list, 0, 11, 16), (std::vector<std::string>{"     5.00", "50", "    -5.00", "     5.05",
                                                                    "   0.0030", "     0.05"}));
        Click(d, pmctl::kExit);
    }));
}

// Sorting both ways by symbol and by strike (futures as 0); the widths restored from the stored
// text (0 hides a column, a short list leaves the rest); Escape keeps the stored settings, Exit
// stores the widths and the builder's flag.
TEST_F(PortfolioMonitorTest, SortingBothWaysAndTheStoredWidths) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<testhost::ContractLine> options = Contracts("OPTIDX");
    std::vector<testhost::ContractLine> futures = Futures(1);
    ASSERT_GE(options.size(), 1u);
    ASSERT_EQ(futures.size(), 1u);
    // An option of the other symbol, then the future.
    const testhost::ContractLine* option = nullptr;
    for (const testhost::ContractLine& o : options)
        if (o.symbol != futures[0].symbol) option = &o;
    ASSERT_NE(option, nullptr);
    DealerTrades(futures[0], 1, futures[0].regularLot, 10000, {"", 25, 2});
    DealerTrades(*option, 1, option->regularLot, option->basePrice, {"", 25, 2});
    ASSERT_FALSE(HasFatalFailure());
    CAppRegistry().WriteUserValue("PMListColumns", "25,61,0,", 1);
    CAppRegistry().WriteUserValue("SBListColumns", "33,", 1);
    CAppRegistry().WriteUserValue("ShowHideSB", "1", 1);
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        CListCtrl& list = d.Positions();
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(list.GetColumnWidth(0), 25);
        EXPECT_EQ(list.GetColumnWidth(1), 61);
        EXPECT_EQ(list.GetColumnWidth(2), 0);
        EXPECT_EQ(list.GetColumnWidth(3), 70);
        EXPECT_EQ(d.Scenario().GetColumnWidth(0), 33);
        EXPECT_EQ(d.Scenario().GetColumnWidth(1), 70);
        const std::string low = std::min(futures[0].symbol, option->symbol), high = std::max(futures[0].symbol, option->symbol);
        ClickHeader(list, 2);
        EXPECT_EQ(Column(list, 2), (std::vector<std::string>{low, high}));
        ClickHeader(list, 2);
        EXPECT_EQ(Column(list, 2), (std::vector<std::string>{high, low}));
        // Strike: the future counts as 0, below any option's.
        ClickHeader(list, 4);
        EXPECT_EQ(Column(list, 1), (std::vector<std::string>{futures[0].instrument, option->instrument}));
        ClickHeader(list, 4);
        EXPECT_EQ(Column(list, 1), (std::vector<std::string>{option->instrument, futures[0].instrument}));
        // A column that does not sort keeps the order.
        ClickHeader(list, 8);
        EXPECT_EQ(Column(list, 1), (std::vector<std::string>{option->instrument, futures[0].instrument}));
        list.SetColumnWidth(5, 44);
        dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Escape);
    }));
    EXPECT_EQ(Setting("PMListColumns"), "25,61,0,");
    EXPECT_EQ(Setting("SBListColumns"), "33,");
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        d.Positions().SetColumnWidth(5, 44);
        Click(d, pmctl::kExit);
    }));
    const std::string stored = Setting("PMListColumns");
    EXPECT_EQ(stored.rfind("25,61,0,70,55,44,55,", 0), 0u) << stored;
    EXPECT_EQ(std::count(stored.begin(), stored.end(), ','), 25);
    EXPECT_EQ(Setting("ShowHideSB"), "1");
}

// Checking a row copies it into the scenario list and unchecking removes it; Clear All empties
// the list; hiding and showing the builder gives the dialog back its size.
TEST_F(PortfolioMonitorTest, TheScenarioListFollowsTheCheckedRows) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<testhost::ContractLine> f = Futures(2);
    ASSERT_EQ(f.size(), 2u);
    DealerTrades(f[0], 1, 100, 10000, {"", 25, 2});
    DealerTrades(f[1], 2, 50, 10000, {"", 25, 2});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        CListCtrl& list = d.Positions();
        CListCtrl& scenario = d.Scenario();
        ASSERT_EQ(list.GetItemCount(), 2);
        list.SetCheck(0, TRUE);
        platform::PumpMessages();
        ASSERT_EQ(scenario.GetItemCount(), 1);
        EXPECT_EQ(Row(scenario, 0, 0, 23), Row(list, 0, 1, 24));
        EXPECT_EQ(Item(d, 1271), list.GetItemText(0, 6));
        list.SetCheck(1, TRUE);
        platform::PumpMessages();
        EXPECT_EQ(scenario.GetItemCount(), 2);
        list.SetCheck(0, FALSE);
        platform::PumpMessages();
        ASSERT_EQ(scenario.GetItemCount(), 1);
        EXPECT_EQ(scenario.GetItemText(0, 1), list.GetItemText(1, 2));
        EXPECT_EQ(Item(d, 1271), list.GetItemText(1, 6));
        EXPECT_NE(list.GetItemText(0, 6), list.GetItemText(1, 6));
        Click(d, pmctl::kSelectAll);
        EXPECT_EQ(scenario.GetItemCount(), 2);
        Click(d, pmctl::kClearAll);
        EXPECT_EQ(scenario.GetItemCount(), 0);
        EXPECT_FALSE(list.GetCheck(0));
        EXPECT_EQ(Item(d, 1271), "");

        RECT before{};
        d.GetWindowRect(&before);
        Click(d, pmctl::kShowHide);
        RECT hidden{};
        d.GetWindowRect(&hidden);
        EXPECT_EQ(hidden.bottom - hidden.top, before.bottom - before.top - 220);
        EXPECT_EQ(hidden.left, before.left);
        EXPECT_EQ(hidden.top, before.top);
        EXPECT_EQ(hidden.right - hidden.left, before.right - before.left);
        EXPECT_FALSE(scenario.IsWindowVisible());
        EXPECT_FALSE(d.GetDlgItem(pmctl::kAddContracts)->IsWindowEnabled());
        EXPECT_EQ(Item(d, pmctl::kShowHide), "S&how Scenario Builder");
        Click(d, pmctl::kShowHide);
        RECT shown{};
        d.GetWindowRect(&shown);
        EXPECT_EQ(shown.bottom - shown.top, before.bottom - before.top);
        EXPECT_TRUE(scenario.IsWindowVisible());
        EXPECT_EQ(Item(d, pmctl::kShowHide), "&Hide Scenario Builder");
        Click(d, pmctl::kShowHide);
        Click(d, pmctl::kExit);
    }));
    // Stored hidden, the next monitor opens without the builder.
    EXPECT_EQ(Setting("ShowHideSB"), "0");
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        EXPECT_FALSE(d.Scenario().IsWindowVisible());
        dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Escape);
    }));
}

}  // namespace

namespace {

// A corporate manager of member type 4 views a participant: with the host's net-position flag the
// rows come from 1771 pages (each request at its offsets, the next carrying the last token) and
// the square-off controls stay off; without it, a cumulative participant view is refused by its
// box and asks the host nothing.
TEST_F(PortfolioMonitorTest, AParticipantsViewComesFromTheHostPageByPage) {
    host.SetNetPositionPageSize(2);
    LogOnCorporateManager(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(gApp.m_MarketSession[1].m_nHostNetPositionFlag, 0);
    const std::vector<testhost::ContractLine> f = Futures(3);
    ASSERT_EQ(f.size(), 3u);
    for (const testhost::ContractLine& c : f) DealerTrades(c, 1, c.regularLot, 10000, {"", 20, 2});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        auto* proCli = dynamic_cast<CComboBox*>(d.GetDlgItem(pmctl::kProCli));
        ASSERT_NE(proCli, nullptr);
        ASSERT_EQ(proCli->GetCount(), 4);
        EXPECT_TRUE(host.NetPositionRequests().empty());
        // PARTICIPANT by keys: the view is asked of the host at once.
        for (int i = 0; i < 3; ++i) {
            proCli->SetFocus();
            dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Down);
            platform::PumpMessages();
        }
        ASSERT_EQ(proCli->GetCurSel(), 3);
        EXPECT_TRUE(d.GetDlgItem(pmctl::kParticipant)->IsWindowVisible());
        EXPECT_EQ(Item(d, pmctl::kAccountLabel), "Participant ID");
        // The series ends with the host's empty third page; a late one would answer the next Get.
        ASSERT_TRUE(PumpUntil([&] {
            return d.Positions().GetItemCount() == 3 && host.NetPositionRequests().size() == 3 && !d.Builder().SeriesOpen();
        })) << d.Positions().GetItemCount() << " rows, " << host.NetPositionRequests().size() << " requests";
        platform::PumpMessages();
        const std::vector<testhost::Bytes> requests = host.NetPositionRequests();
        ASSERT_EQ(requests.size(), 3u);
        std::vector<int32_t> tokens;
        for (const testhost::ContractLine& c : f) tokens.push_back(c.token);
        std::sort(tokens.begin(), tokens.end());
        const int32_t continuation[] = {0, tokens[1], tokens[2]};
        for (size_t i = 0; i < requests.size(); ++i) {
            const testhost::Bytes& r = requests[i];
            SCOPED_TRACE(i);
            ASSERT_EQ(r.size(), 80u);
            EXPECT_EQ(std::string(r.begin() + 40, r.begin() + 45), "M0001");
            EXPECT_EQ(std::string(r.begin() + 45, r.begin() + 50), "M0001");
            EXPECT_EQ(ReadBE16(r.data() + 50), 4);
            EXPECT_EQ(ReadBE16(r.data() + 52), gApp.m_MarketSession[1].GetShared().nBranchNumber);
            EXPECT_EQ(ReadBE32(r.data() + 54), 20u);
            EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 58)), continuation[i]);
            EXPECT_EQ(std::string(r.begin() + 62, r.begin() + 68), std::string("A\0\0\0DN", 6));
            EXPECT_EQ(std::string(r.begin() + 68, r.begin() + 80), std::string(12, ' '));
        }
        // The host's figures: one lot bought at 100.00; its value in paise, negated.
        for (int item = 0; item < 3; ++item) {
            const testhost::ContractLine* c = nullptr;
            for (const testhost::ContractLine& x : f)
                if (x.symbol == d.Positions().GetItemText(item, 2) && DateOf(x.expiry) == d.Positions().GetItemText(item, 3))
                    c = &x;
            ASSERT_NE(c, nullptr) << item;
            EXPECT_EQ(d.Positions().GetItemText(item, 12), std::to_string(c->regularLot));
            char value[32];
            MULTPREC mp{};
            gApp.m_Utility.GetSymbolMultPrec(c->symbol, &mp);
            const double hostValue = 10000.0 * c->regularLot * mp.lMultiplier;
            std::snprintf(value, sizeof value, "%9.2f", -hostValue / 100.0 / 100000.0);
            EXPECT_EQ(d.Positions().GetItemText(item, 13), value);
        }
        EXPECT_EQ(Item(d, pmctl::kStatus), "");
        EXPECT_FALSE(d.GetDlgItem(pmctl::kGenerateFile)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(pmctl::kDay)->IsWindowEnabled());
        // A participant with no trades: the host's empty page is the note.
        // The page just shown may still move the focus: the dealer types once the field has it.
        QWidget* participant = d.GetDlgItem(pmctl::kParticipant)->GetSafeWidget();
        ASSERT_TRUE(PumpUntil([&] {
            if (!participant->hasFocus()) d.GetDlgItem(pmctl::kParticipant)->SetFocus();
            return participant->hasFocus();
        }));
        dealerkeys::Type(d.GetSafeWidget(), "PART100");
        ASSERT_EQ(Item(d, pmctl::kParticipant), "PART100");
        Click(d, pmctl::kGet);
        ASSERT_TRUE(PumpUntil([&] { return Item(d, pmctl::kStatus) == "No positions available to display."; }));
        const testhost::Bytes last = host.NetPositionRequests().back();
        EXPECT_EQ(std::string(last.begin() + 68, last.begin() + 80), "PART100     ");
        EXPECT_EQ(d.Positions().GetItemCount(), 0);
        Click(d, pmctl::kExit);
    }));
}

// Get for another participant while the first view's page is still owed: that late page is not
// taken as the new view's, nor followed by a request for its next page under the new filter; a
// page nobody here asked for (a stray, or the net position window's) adds no rows and asks nothing.
TEST_F(PortfolioMonitorTest, OnlyThePagesOfTheViewAskedForAreShown) {
    host.SetNetPositionPageSize(2);
    LogOnCorporateManager(true);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<testhost::ContractLine> f = Futures(3);
    ASSERT_EQ(f.size(), 3u);
    for (const testhost::ContractLine& c : f) DealerTrades(c, 1, c.regularLot, 10000, {"", 20, 2});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        auto* proCli = dynamic_cast<CComboBox*>(d.GetDlgItem(pmctl::kProCli));
        ASSERT_NE(proCli, nullptr);
        host.HoldNetPositionAnswers(true);
        for (int i = 0; i < 3; ++i) {
            proCli->SetFocus();
            dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Down);
            platform::PumpMessages();
        }
        ASSERT_EQ(proCli->GetCurSel(), 3);
        ASSERT_TRUE(PumpUntil([&] { return host.NetPositionRequests().size() == 1; }));
        QWidget* participant = d.GetDlgItem(pmctl::kParticipant)->GetSafeWidget();
        ASSERT_TRUE(PumpUntil([&] {
            if (!participant->hasFocus()) d.GetDlgItem(pmctl::kParticipant)->SetFocus();
            return participant->hasFocus();
        }));
        dealerkeys::Type(d.GetSafeWidget(), "PART100");
        Click(d, pmctl::kGet);
        ASSERT_TRUE(PumpUntil([&] { return host.NetPositionRequests().size() == 2; }));
        host.HoldNetPositionAnswers(false);
        ASSERT_TRUE(PumpUntil([&] { return Item(d, pmctl::kStatus) == "No positions available to display."; }))
            << Item(d, pmctl::kStatus);
        EXPECT_FALSE(PumpUntil([&] { return host.NetPositionRequests().size() > 2 || d.Positions().GetItemCount() != 0; }, 300))
            << host.NetPositionRequests().size() << " requests";
        EXPECT_EQ(d.Positions().GetItemCount(), 0) << "PART100 traded nothing";

        testhost::Bytes stray = testhost::BuildHostMessage(1772, 40 + 2 + 16);
        WriteBE16(stray.data() + 40, 1);
        WriteBE32(stray.data() + 42, static_cast<uint32_t>(f[0].token));
        WriteBE32(stray.data() + 46, 50);
        ASSERT_TRUE(host.SendHostMessage(stray));
        EXPECT_FALSE(PumpUntil([&] { return host.NetPositionRequests().size() > 2 || d.Positions().GetItemCount() != 0; }, 300));
        EXPECT_EQ(Item(d, pmctl::kStatus), "No positions available to display.");
        Click(d, pmctl::kExit);
    }));
}

TEST_F(PortfolioMonitorTest, WithoutTheHostFlagACumulativeParticipantViewIsRefused) {
    LogOnCorporateManager(false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(gApp.m_MarketSession[1].m_nHostNetPositionFlag, 0);
    RecordBoxes(IDOK);
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        auto* proCli = dynamic_cast<CComboBox*>(d.GetDlgItem(pmctl::kProCli));
        ASSERT_NE(proCli, nullptr);
        for (int i = 0; i < 3; ++i) {
            proCli->SetFocus();
            dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Down);
            platform::PumpMessages();
        }
        ASSERT_EQ(proCli->GetCurSel(), 3);
        EXPECT_TRUE(boxes.empty());
        Click(d, pmctl::kCumulative);
        EXPECT_EQ(boxes, std::vector<std::string>{"Cumulative Positions for Participant option is not allowed !"});
        EXPECT_EQ(d.Positions().GetItemCount(), 0);
        EXPECT_FALSE(d.GetDlgItem(pmctl::kGenerateFile)->IsWindowEnabled());
        dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Escape);
    }));
    EXPECT_TRUE(host.NetPositionRequests().empty());
}

}  // namespace

namespace {

// F4 on a scenario row of a future: the entered quantities and prices give new values, cost,
// mark to market and profit or loss, and no sensitivities; entered again with the price left
// empty, the row keeps its price. A blank field is refused in the dialog's status line.
TEST_F(PortfolioMonitorTest, F4RecomputesAScenarioRowFromTheEnteredFigures) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<testhost::ContractLine> f = Futures(1);
    ASSERT_EQ(f.size(), 1u);
    ASSERT_EQ(f[0].instrument, "FUTIDX");
    ASSERT_NO_FATAL_FAILURE(StoreCosts({CostRecord("FUTIDX", 0.01, 0.02, 0.03, 0.04)}));
    DealerTrades(f[0], 1, 100, 10000, {"", 25, 2});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        CListCtrl& scenario = d.Scenario();
        d.Positions().SetCheck(0, TRUE);
        platform::PumpMessages();
        ASSERT_EQ(scenario.GetItemCount(), 1);
        auto edit = [&](const std::function<void(CPortfolioMonitorInputDlg&)>& fill) {
            return modaltest::WithModalDialog<CPortfolioMonitorInputDlg>(
                [&] {
                    scenario.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                    scenario.SetFocus();
                    platform::PumpMessages();
                    dealerkeys::Press(d.GetSafeWidget(), Qt::Key_F4);
                    platform::PumpMessages();
                },
                fill);
        };
        auto retype = [](CPortfolioMonitorInputDlg& in, int id, const std::string& text) {
            CWidgetWnd* e = in.GetDlgItem(id);
            ASSERT_NE(e, nullptr);
            e->SetFocus();
            platform::PumpMessages();
            dealerkeys::Press(in.GetSafeWidget(), Qt::Key_End);
            for (int i = 0; i < 12; ++i) dealerkeys::Press(in.GetSafeWidget(), Qt::Key_Backspace);
            if (!text.empty()) dealerkeys::Type(in.GetSafeWidget(), QString::fromStdString(text));
        };
        ASSERT_TRUE(edit([&](CPortfolioMonitorInputDlg& in) {
            // The row's figures, and no volatility for a future.
            EXPECT_EQ(Item(in, 1213), "100");
            EXPECT_EQ(Item(in, 1214), "100.00");
            EXPECT_FALSE(in.GetDlgItem(1217)->IsWindowEnabled());
            retype(in, 1213, "200");
            retype(in, 1214, "100.50");
            retype(in, 1215, "");
            dealerkeys::Press(in.GetSafeWidget(), Qt::Key_Return);
            platform::PumpMessages();
            EXPECT_EQ(Item(in, 1105), "Sell Qty field cannot be blank.");
            retype(in, 1215, "50");
            retype(in, 1216, "101");
            retype(in, 1219, "102");
            retype(in, 1218, "30");
            dealerkeys::Press(in.GetSafeWidget(), Qt::Key_Return);
        }));
        platform::PumpMessages();
        // 2,010,000.00 bought (cost 201.00), 505,000.00 sold (cost 101.00); 150 marked at 102.00
        // is 1,530,000.00; profit 24,698.00.
        EXPECT_EQ(Row(scenario, 0, 5, 23),
                  (std::vector<std::string>{"200", " 100.50", "    20.10", "50", " 101.00", "     5.05", "150",
                                            "   -15.05", "    15.30", "   0.0030", "     0.25", " 102.00", " 0.0000",
                                            " 0.0000", " 0.0000", " 0.0000", " 0.0000", " 0.0000", "30"}));
        EXPECT_EQ(Item(d, 1278), "     0.25");
        // Again with the price left empty: it stays, the values follow the new quantity.
        ASSERT_TRUE(edit([&](CPortfolioMonitorInputDlg& in) {
            EXPECT_EQ(Item(in, 1219), "102.00");
            retype(in, 1219, "");
            retype(in, 1213, "100");
            dealerkeys::Press(in.GetSafeWidget(), Qt::Key_Return);
        }));
        platform::PumpMessages();
        EXPECT_EQ(scenario.GetItemText(0, 16), " 102.00");
        EXPECT_EQ(scenario.GetItemText(0, 11), "50");
        // Unchecking the row removes it with its edits.
        d.Positions().SetCheck(0, FALSE);
        platform::PumpMessages();
        EXPECT_EQ(scenario.GetItemCount(), 0);
    }));
}

// Add Contracts names any contract of the master: it joins the list with its price and no
// quantities; the same contract again asks before overwriting; an unknown one is refused.
TEST_F(PortfolioMonitorTest, AddContractsAppendsAContractAndAsksBeforeOverwriting) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<testhost::ContractLine> f = Futures(1);
    ASSERT_EQ(f.size(), 1u);
    RecordBoxes(IDNO);
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        auto add = [&](const std::string& symbol) {
            return modaltest::WithModalDialog<CPortfolioMonitorAddContSB>(
                [&] { Click(d, pmctl::kAddContracts); },
                [&](CPortfolioMonitorAddContSB& a) {
                    auto* instrument = dynamic_cast<CComboBox*>(a.GetDlgItem(1047));
                    ASSERT_NE(instrument, nullptr);
                    int at = -1;
                    for (int i = 0; i < instrument->GetCount(); ++i) {
                        std::string text;
                        instrument->GetLBText(i, text);
                        if (text == f[0].instrument) at = i;
                    }
                    ASSERT_GE(at, 0);
                    instrument->SetFocus();
                    dealerkeys::Press(a.GetSafeWidget(), Qt::Key_Home);
                    for (int i = 0; i < at; ++i) dealerkeys::Press(a.GetSafeWidget(), Qt::Key_Down);
                    platform::PumpMessages();
                    EXPECT_FALSE(a.GetDlgItem(1043)->IsWindowEnabled());
                    a.GetDlgItem(1040)->SetFocus();
                    dealerkeys::Type(a.GetSafeWidget(), QString::fromStdString(symbol));
                    a.GetDlgItem(1042)->SetFocus();
                    dealerkeys::Type(a.GetSafeWidget(), QString::fromStdString(DateOf(f[0].expiry)));
                    Click(a, 1237);
                });
        };
        ASSERT_TRUE(add("NOSUCH"));
        EXPECT_EQ(boxes, std::vector<std::string>{"Invalid Contract"});
        EXPECT_EQ(d.Scenario().GetItemCount(), 0);
        boxes.clear();
        ASSERT_TRUE(add(f[0].symbol));
        ASSERT_EQ(d.Scenario().GetItemCount(), 1);
        EXPECT_EQ(Row(d.Scenario(), 0, 0, 6),
                  (std::vector<std::string>{f[0].instrument, f[0].symbol, DateOf(f[0].expiry), "", "", "0", "   0.00"}));
        EXPECT_EQ(d.Scenario().GetItemText(0, 16), " 100.00");
        EXPECT_EQ(static_cast<int32_t>(d.Scenario().GetItemData(0)), f[0].token);
        // Again: the question names the contract; No keeps the row, Yes overwrites it.
        ASSERT_TRUE(add(f[0].symbol));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], f[0].instrument + " " + f[0].symbol + " " + DateOf(f[0].expiry) + "  \nAlready Exist, Overwrite Values?");
        EXPECT_EQ(d.Scenario().GetItemCount(), 1);
        boxAnswer = IDYES;
        ASSERT_TRUE(add(f[0].symbol));
        EXPECT_EQ(d.Scenario().GetItemCount(), 1);
        Click(d, pmctl::kClearAll);
        EXPECT_EQ(d.Scenario().GetItemCount(), 0);
    }));
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The monitor's file buttons: Save asks first and writes where the dealer chose, Upload of that
// file stores it and reports success, a file with a refused line reports it and stores nothing,
// and Generate File writes the checked row's square-off line (IOC chosen).
TEST_F(PortfolioMonitorTest, TheFileButtonsSaveUploadAndSquareOff) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<testhost::ContractLine> f = Futures(1);
    ASSERT_EQ(f.size(), 1u);
    DealerTrades(f[0], 1, 250, 10000, {"M0001", 25, 2});
    ASSERT_FALSE(HasFatalFailure());
    const fs::path folder = fs::temp_directory_path() / ("portfolio-buttons-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<platform::FileDialogRequest> asked;
    std::string answer;
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        asked.push_back(r);
        return platform::FileDialogAnswer{true, answer, 1};
    });
    RecordBoxes(IDNO);
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        answer = (folder / "NetPosition.csv").string();
        // The question first: No saves nothing.
        Click(d, pmctl::kSave);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Are all trading activities completed - including modifications / give up approvals/rejections?");
        EXPECT_TRUE(asked.empty());
        boxAnswer = IDYES;
        Click(d, pmctl::kSave);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_FALSE(asked[0].open);
        EXPECT_EQ(asked[0].fileName, "NetPosition");
        EXPECT_EQ(Item(d, pmctl::kStatus), "Net Position data saved successfully.");
        const std::string saved = ReadAll(folder / "NetPosition.csv");
        EXPECT_EQ(saved, f[0].instrument + "," + f[0].symbol + "," + DateOf(f[0].expiry) +
                             ",  -1.00,XX,250,25.0000,0,0.0000,25,1,PRO,M0001,M0001\n");
        Click(d, pmctl::kUpload);
        EXPECT_EQ(Item(d, pmctl::kStatus), "Net Position data uploaded successfully.");
        std::vector<ldb_netpos_info> stored;
        gApp.m_pDB->GetAllCummulativeNetPositionData(stored);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].lBuyQty, 250);
        // A refused line: reported, nothing stored over the set.
        answer = (folder / "Bad.txt").string();
        std::ofstream(folder / "Bad.txt") << saved.substr(0, saved.size() - 1) << ",EXTRA\n";
        Click(d, pmctl::kUpload);
        EXPECT_EQ(Item(d, pmctl::kStatus), "Error in some records in file");
        stored.clear();
        gApp.m_pDB->GetAllCummulativeNetPositionData(stored);
        ASSERT_EQ(stored.size(), 1u);
        answer = (folder / "Other.dat").string();
        Click(d, pmctl::kUpload);
        EXPECT_EQ(Item(d, pmctl::kStatus), CUtility::GetUploadStatusText(16));
        // Square off: nothing checked, then the row checked with IOC.
        answer = (folder / "SquareOff.csv").string();
        Click(d, pmctl::kGenerateFile);
        EXPECT_EQ(Item(d, pmctl::kStatus), "No positions selected for Square Off.");
        d.Positions().SetCheck(0, TRUE);
        Click(d, pmctl::kIoc);
        Click(d, pmctl::kGenerateFile);
        EXPECT_EQ(Item(d, pmctl::kStatus), "Square Off completed successfully.");
        const std::string line = ReadAll(folder / "SquareOff.csv");
        ASSERT_EQ(line.size(), kPmSquareOffLine);
        EXPECT_EQ(line.substr(23, 2), "2 ");
        EXPECT_EQ(line.substr(70, 2), "5 ");
        EXPECT_EQ(line.substr(126, 9), "250      ");
        Click(d, pmctl::kExit);
    }));
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// The underlying of an option: the future of the chosen expiry, at its last price in the host's
// market picture; an expiry without a future gives 0.
TEST_F(PortfolioMonitorTest, TheUnderlyingIsTheFutureOfTheChosenExpiry) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(OpenMarketFeed());
    const std::vector<testhost::ContractLine> futures = Contracts("FUTIDX");
    const std::vector<testhost::ContractLine> options = Contracts("OPTIDX");
    ASSERT_FALSE(futures.empty());
    const testhost::ContractLine* option = nullptr;
    for (const testhost::ContractLine& o : options)
        if (o.symbol == futures[0].symbol) option = &o;
    ASSERT_NE(option, nullptr);
    MarketTrades(futures[0], futures[0].regularLot, 10150);
    ASSERT_FALSE(HasFatalFailure());
    ST_NET_POS_DATA row;
    row.strInstrument = option->instrument;
    row.strSymbol = option->symbol;
    row.strExpiry = DateOf(option->expiry);
    row.strStrike = std::to_string(option->strike);
    row.strOptionType = option->optionType;
    CPortfolioPositionBuilder builder;
    EXPECT_DOUBLE_EQ(builder.GetUnderlyingPrice(row, DateOf(futures[0].expiry)), 101.50);
    // The row's own contract gave it its underlying asset.
    EXPECT_EQ(row.lUnderlyingToken, option->assetToken);
    EXPECT_EQ(builder.GetUnderlyingPrice(row, "01JAN1999"), 0.0);
}

}  // namespace

namespace {

// An option's row valued on the future of the chosen expiry (Spot/Future = "Future"): its market
// premium gives an implied volatility. F4 with a new volatility and the price left empty gives a
// model price; with a new price and the volatility left empty, a new volatility; with both left
// empty both stay as they were.
TEST_F(PortfolioMonitorTest, F4OnAnOptionTakesANewVolatilityOrANewPrice) {
    testhost::MarketSpec spec = orderstest::OrderAppMarketSpec();
    spec.firstExpiry = testhost::MarketSpecAhead(30).firstExpiry;
    host.SetMarket(testhost::BuildHostMarket(spec));
    host.EditMarket([](testhost::HostMarket& m) {
        for (testhost::ContractLine& c : m.contracts) {
            if (c.token >= 1001) c.expiry = c.expiry / expltest::kDay * expltest::kDay + 52200;
            c.bandLow = 1;
            c.bandHigh = 100000000;
        }
    });
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(OpenMarketFeed());
    ASSERT_FALSE(gApp.m_LaterExpiryList.empty());
    const std::string nearest = gApp.m_LaterExpiryList.front();
    const testhost::ContractLine *option = nullptr, *future = nullptr;
    const std::vector<testhost::ContractLine> options = Contracts("OPTIDX"), futures = Contracts("FUTIDX");
    for (const testhost::ContractLine& o : options)
        if (option == nullptr && o.optionType == "CE" && DateOf(o.expiry) == nearest) option = &o;
    ASSERT_NE(option, nullptr);
    for (const testhost::ContractLine& f : futures)
        if (f.symbol == option->symbol && DateOf(f.expiry) == nearest) future = &f;
    ASSERT_NE(future, nullptr);
    // The future at the strike: the option is at the money, its premium 2% of the strike.
    MarketTrades(*future, future->regularLot, option->strike);
    const int32_t premium = option->strike / 50 / option->tickSize * option->tickSize;
    DealerTrades(*option, 1, option->regularLot, premium, {"", 25, 2});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PumpUntil([&] {
        ldb_market_info m{};
        return gApp.m_pDB->GetMarketInfo(option->token, &m) == 0 && m.LastTradedPrice == premium;
    }));
    ASSERT_TRUE(WithMonitor([&](CPortfolioMonitorDlg& d) {
        auto* spot = dynamic_cast<CComboBox*>(d.GetDlgItem(pmctl::kSpotFuture));
        ASSERT_NE(spot, nullptr);
        spot->SetFocus();
        dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Down);
        platform::PumpMessages();
        ASSERT_EQ(spot->GetCurSel(), 1);
        EXPECT_TRUE(d.GetDlgItem(pmctl::kFutureExpiry)->IsWindowEnabled());
        EXPECT_EQ(Item(d, pmctl::kFutureExpiry), nearest);
        Click(d, pmctl::kGet);
        CListCtrl& list = d.Positions();
        ASSERT_EQ(list.GetItemCount(), 1);
        const double iv = std::atof(list.GetItemText(0, 18).c_str());
        EXPECT_GT(iv, 1.0) << list.GetItemText(0, 18);
        EXPECT_GT(std::atof(list.GetItemText(0, 19).c_str()), 0.3);  // an at-the-money call's delta
        list.SetCheck(0, TRUE);
        platform::PumpMessages();
        CListCtrl& scenario = d.Scenario();
        ASSERT_EQ(scenario.GetItemCount(), 1);
        auto edit = [&](const std::string& ltp, const std::string& volatility) {
            return modaltest::WithModalDialog<CPortfolioMonitorInputDlg>(
                [&] {
                    scenario.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                    scenario.SetFocus();
                    platform::PumpMessages();
                    dealerkeys::Press(d.GetSafeWidget(), Qt::Key_F4);
                },
                [&](CPortfolioMonitorInputDlg& in) {
                    for (auto [id, text] : {std::pair{1219, ltp}, std::pair{1217, volatility}}) {
                        in.GetDlgItem(id)->SetFocus();
                        platform::PumpMessages();
                        dealerkeys::Press(in.GetSafeWidget(), Qt::Key_End);
                        for (int i = 0; i < 12; ++i) dealerkeys::Press(in.GetSafeWidget(), Qt::Key_Backspace);
                        if (!text.empty()) dealerkeys::Type(in.GetSafeWidget(), QString::fromStdString(text));
                    }
                    dealerkeys::Press(in.GetSafeWidget(), Qt::Key_Return);
                });
        };
        const std::string price = scenario.GetItemText(0, 16);
        // A new volatility: the model's price.
        ASSERT_TRUE(edit("", "40"));
        platform::PumpMessages();
        EXPECT_EQ(scenario.GetItemText(0, 17), "40.0000");
        const double model = std::atof(scenario.GetItemText(0, 16).c_str());
        EXPECT_GT(model, std::atof(price.c_str())) << scenario.GetItemText(0, 16);
        // A new price: its volatility.
        ASSERT_TRUE(edit(price, ""));
        platform::PumpMessages();
        EXPECT_EQ(scenario.GetItemText(0, 16), price);
        EXPECT_NEAR(std::atof(scenario.GetItemText(0, 17).c_str()), iv, 0.01);
        // Both left empty: both stay.
        const std::string volatility = scenario.GetItemText(0, 17);
        ASSERT_TRUE(edit("", ""));
        platform::PumpMessages();
        EXPECT_EQ(scenario.GetItemText(0, 16), price);
        EXPECT_EQ(scenario.GetItemText(0, 17), volatility);
    }));
}

}  // namespace
