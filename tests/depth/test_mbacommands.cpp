// The market-by-aggregate window's mouse, keys, order windows, menu and reports: clicks and Enter
// on a row open an order window with the row's price and cumulative quantity, the arrows move
// through both grids' filled rows, Escape closes an open order window first, and the report goes
// to the clipboard and to ".TXT" and ".csv" files.
#include <unistd.h>

#include <filesystem>

#include "orderentry/otinitiator.h"
#include "orderentry/otinitiatorimpl.h"
#include "orderentry/orderwindow.h"
#include "platform/clipboard.h"
#include "platform/commondlg.h"
#include "tests/depth/mba_fixture.h"
#include "tests/config/appearance_page.h"
#include "core/utility.h"
#include "config/colorscheme.h"

using namespace mbatest;

namespace {

std::vector<ORDER_ACTION_REQUEST>& gMbaRequests = RecordedOrderRequests();

class MbaCommands : public MbaFixture {
protected:
    void SetUp() override {
        MbaFixture::SetUp();
        InstallRecordingInitiator();
    }
    void TearDown() override {
        platform::SetPopupMenuHook(nullptr);
        platform::SetFileDialogHook(nullptr);
        platform::ClearClipboardHook();
        RemoveRecordingInitiator();
        MbaFixture::TearDown();
    }
    // The window on RestBook's rows of the first future.
    void OpenBookRows() {
        ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
        RestBook(kFuture);
        ASSERT_NO_FATAL_FAILURE(OpenOver(0));
        ASSERT_TRUE(PumpUntil([] { return Rows(kMbaBuyGrid).size() == 3 && Rows(kMbaSellGrid).size() == 2; }));
    }
    static QPoint CellPoint(CGridCtrl* g, int row, int column) {
        const RECT r = g->GetCellRect(row, column);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    static CGridCtrl* Buy() { return Mba()->Grid(kMbaBuyGrid); }
    static CGridCtrl* Sell() { return Mba()->Grid(kMbaSellGrid); }
};

}  // namespace

// A click on a buy row opens a sell order at that row's price and cumulative quantity (kind 22,
// click flag 1); a double click on a sell row a buy order with flag -1; Enter in a grid the same
// with flag -1; a click on an empty row opens nothing.
TEST_F(MbaCommands, ClicksAndEnterOpenOrderWindows) {
    ASSERT_NO_FATAL_FAILURE(OpenBookRows());
    QTest::mouseClick(Buy()->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(Buy(), 2, 1));
    platform::PumpMessages();
    ASSERT_EQ(gMbaRequests.size(), 1u);
    const ORDER_ACTION_REQUEST r = gMbaRequests[0];
    EXPECT_EQ(r.nSide, 2);
    EXPECT_EQ(r.nAction, kActionNewOrder);
    EXPECT_EQ(r.nRequester, kRequesterAggregate);
    EXPECT_STREQ(r.cPrice, "99.80");
    EXPECT_STREQ(r.cQuantity, "300");
    EXPECT_EQ(r.lLegsOrFocus, 1);
    EXPECT_STREQ(r.cInstrument, "FUTIDX");
    EXPECT_EQ(std::string(r.cSymbol), Mba()->EntryText(kMbaSymbol));
    EXPECT_EQ(std::string(r.cExpiryDate), Mba()->EntryText(kMbaExpiry));
    EXPECT_STREQ(r.cBook, "") << "the window names no book";

    QTest::mouseDClick(Sell()->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(Sell(), 0, 1));
    platform::PumpMessages();
    ASSERT_GE(gMbaRequests.size(), 2u);
    EXPECT_EQ(gMbaRequests.back().nSide, 1);
    EXPECT_STREQ(gMbaRequests.back().cPrice, "100.10");
    EXPECT_STREQ(gMbaRequests.back().cQuantity, "50");
    EXPECT_EQ(gMbaRequests.back().lLegsOrFocus, -1);

    gMbaRequests.clear();
    QTest::mouseClick(Buy()->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(Buy(), 4, 1));
    platform::PumpMessages();
    EXPECT_TRUE(gMbaRequests.empty()) << "an empty row opens nothing";

    Buy()->SelectRow(1, 1, -1, -1);
    Buy()->SetFocus();
    Press(Qt::Key_Return, Qt::NoModifier, Buy()->GetSafeWidget());
    platform::PumpMessages();
    ASSERT_EQ(gMbaRequests.size(), 1u);
    EXPECT_EQ(gMbaRequests[0].nSide, 2);
    EXPECT_STREQ(gMbaRequests[0].cPrice, "99.90");
    EXPECT_STREQ(gMbaRequests[0].cQuantity, "150");
    EXPECT_EQ(gMbaRequests[0].lLegsOrFocus, -1);
}

// Typing in the entries names another contract: the book on show is put away, so a click opens
// nothing. A strike typed keeps the request, whose next broadcast brings its book back: a click
// then opens the order for the request's contract, not for the strike the entry now holds.
TEST_F(MbaCommands, AnOrderIsForTheContractWhoseBookIsShown) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    Rest(kCall, 1, 50, 10000);
    Rest(kCall, 2, 50, 10020);
    ASSERT_NO_FATAL_FAILURE(OpenOver(1));
    ASSERT_TRUE(PumpUntil([] { return Cell(kMbaBuyGrid, 0, 4) == "100.00"; }));
    const std::string symbol = Mba()->EntryText(kMbaSymbol);
    const std::string strike = Mba()->EntryText(kMbaStrike);
    auto click = [] {
        QTest::mouseClick(Buy()->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(Buy(), 0, 1));
        platform::PumpMessages();
    };
    auto typeAtEnd = [&](int entry, char c) {
        CWidgetWnd* e = Mba()->GetControl(entry);
        QTest::mouseClick(e->GetSafeWidget(), Qt::LeftButton);
        platform::PumpMessages();
        Key(Qt::Key_End);
        QTest::keyClick(e->GetSafeWidget(), c);
        platform::PumpMessages();
    };
    // A letter after the symbol.
    typeAtEnd(kMbaSymbol, 'X');
    ASSERT_NE(Mba()->EntryText(kMbaSymbol), symbol);
    EXPECT_TRUE(Rows(kMbaBuyGrid).empty()) << "the shown book is forgotten";
    click();
    EXPECT_TRUE(gMbaRequests.empty());

    // The window again over the call; then another strike typed over the last digit.
    Key(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !Shown(); }));
    ASSERT_NO_FATAL_FAILURE(OpenOver(1));
    ASSERT_TRUE(PumpUntil([] { return Cell(kMbaBuyGrid, 0, 4) == "100.00"; }));
    ASSERT_EQ(Mba()->EntryText(kMbaSymbol), symbol);
    CWidgetWnd* e = Mba()->GetControl(kMbaStrike);
    QTest::mouseClick(e->GetSafeWidget(), Qt::LeftButton);
    Key(Qt::Key_End);
    Key(Qt::Key_Backspace);
    QTest::keyClick(e->GetSafeWidget(), strike.back() == '9' ? '8' : '9');
    platform::PumpMessages();
    ASSERT_NE(Mba()->EntryText(kMbaStrike), strike);
    EXPECT_TRUE(Rows(kMbaBuyGrid).empty());
    host.SetMarketDataFeed(true);
    Rest(kCall, 1, 50, 10005);
    ASSERT_TRUE(PumpUntil([] { return Cell(kMbaBuyGrid, 0, 4) == "100.05"; }));
    click();
    ASSERT_EQ(gMbaRequests.size(), 1u);
    EXPECT_EQ(std::string(gMbaRequests[0].cSymbol), symbol);
    EXPECT_EQ(std::string(gMbaRequests[0].cStrikePrice), strike) << "the request's strike";
    EXPECT_STREQ(gMbaRequests[0].cPrice, "100.05");
}

// The arrows, Tab and Shift+Tab through both grids' filled rows (three buy rows, two sell rows).
TEST_F(MbaCommands, KeysMoveThroughTheFilledRowsOfBothGrids) {
    ASSERT_NO_FATAL_FAILURE(OpenBookRows());
    struct CASE {
        const char* what;
        bool fromBuy;
        int row;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* toGrid;  // "buy", "sell", "instrument" (the entry), "last entry"
        int toRow;
    };
    const CASE cases[] = {
        {"down within the buy grid", true, 0, Qt::Key_Down, Qt::NoModifier, "buy", 1},
        {"down on the last buy row", true, 2, Qt::Key_Down, Qt::NoModifier, "sell", 0},
        {"up on buy row 0", true, 0, Qt::Key_Up, Qt::NoModifier, "sell", 0},
        {"down on the last sell row", false, 1, Qt::Key_Down, Qt::NoModifier, "buy", 0},
        {"up on sell row 0", false, 0, Qt::Key_Up, Qt::NoModifier, "buy", 2},
        {"up within the sell grid", false, 1, Qt::Key_Up, Qt::NoModifier, "sell", 0},
        {"right from the buy grid", true, 1, Qt::Key_Right, Qt::NoModifier, "sell", 0},
        {"left from the sell grid", false, 1, Qt::Key_Left, Qt::NoModifier, "buy", 0},
        {"tab from the buy grid", true, 1, Qt::Key_Tab, Qt::NoModifier, "sell", 0},
        {"tab from the sell grid", false, 0, Qt::Key_Tab, Qt::NoModifier, "instrument", -1},
        {"shift+tab from the sell grid", false, 0, Qt::Key_Backtab, Qt::ShiftModifier, "buy", 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        CGridCtrl* from = c.fromBuy ? Buy() : Sell();
        (c.fromBuy ? Sell() : Buy())->SelectRow(-1, 0, -1, -1);
        from->SelectRow(c.row, 1, -1, -1);
        from->SetFocus();
        platform::PumpMessages();
        Press(c.key, c.mods, from->GetSafeWidget());
        platform::PumpMessages();
        const std::string to = c.toGrid;
        if (to == "instrument") {
            EXPECT_EQ(FocusedEntry(), kMbaInstrument);
            EXPECT_EQ(Sell()->GetSelectedRow(), -1);
            continue;
        }
        CGridCtrl* target = to == "buy" ? Buy() : Sell();
        CGridCtrl* other = to == "buy" ? Sell() : Buy();
        EXPECT_EQ(target->GetSelectedRow(), c.toRow);
        EXPECT_EQ(other->GetSelectedRow(), -1);
        EXPECT_EQ(CWidgetWnd::GetFocus(), static_cast<CWidgetWnd*>(target));
    }
}

// Tab from the last enabled entry goes to the buy grid's first row; Shift+Tab from the instrument
// entry to the sell grid's.
TEST_F(MbaCommands, TabLeavesTheEntriesForTheGrids) {
    ASSERT_NO_FATAL_FAILURE(OpenBookRows());
    QTest::mouseClick(Mba()->GetControl(kMbaView)->GetSafeWidget(), Qt::LeftButton);
    platform::PumpMessages();
    ASSERT_EQ(FocusedEntry(), kMbaView) << "\"Best Five Prices\" leaves the entries after it disabled";
    Press(Qt::Key_Tab, Qt::NoModifier, Mba()->GetControl(kMbaView)->GetSafeWidget());
    platform::PumpMessages();
    EXPECT_EQ(CWidgetWnd::GetFocus(), static_cast<CWidgetWnd*>(Buy()));
    EXPECT_EQ(Buy()->GetSelectedRow(), 0);
    QTest::mouseClick(Mba()->GetControl(kMbaInstrument)->GetSafeWidget(), Qt::LeftButton);
    platform::PumpMessages();
    ASSERT_EQ(FocusedEntry(), kMbaInstrument);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(CWidgetWnd::GetFocus(), static_cast<CWidgetWnd*>(Sell()));
    EXPECT_EQ(Sell()->GetSelectedRow(), 0);
    QTest::mouseClick(Mba()->GetControl(kMbaInstrument)->GetSafeWidget(), Qt::LeftButton);
    platform::PumpMessages();
    Press(Qt::Key_Tab, Qt::NoModifier, Mba()->GetControl(kMbaInstrument)->GetSafeWidget());
    platform::PumpMessages();
    EXPECT_EQ(FocusedEntry(), kMbaSymbol) << "an enabled entry follows: the ordinary Tab";
}

// The menu's header command lowers both grids by 15 pixels and puts them back; the grid lines and
// highlight commands toggle their flags.
TEST_F(MbaCommands, TheMenuAndItsCommands) {
    ASSERT_NO_FATAL_FAILURE(OpenBookRows());
    const std::vector<std::string> menu = ContextMenuAt(Buy(), 0, 1);
    EXPECT_EQ(menu, (std::vector<std::string>{"System Config&uration", "Disable &HighLight", "-", "Show &Grid Lines",
                                              "Hide &Header", "Show &Caption", "-", "&Export", "&Copy"}));
    RECT before{}, after{};
    Buy()->GetWindowRect(&before);
    ContextMenuAt(Buy(), 0, 1, "Hide &Header");
    Buy()->GetWindowRect(&after);
    EXPECT_EQ(after.top - before.top, 15);
    EXPECT_FALSE(Buy()->IsHeaderVisible());
    EXPECT_FALSE(Sell()->IsHeaderVisible());
    ContextMenuAt(Sell(), 0, 1, "Show &Header");
    Buy()->GetWindowRect(&after);
    EXPECT_EQ(after.top, before.top);
    EXPECT_TRUE(Buy()->IsHeaderVisible());
    ContextMenuAt(Buy(), 0, 1, "Show &Grid Lines");
    EXPECT_EQ(Mba()->GetGridLines(), 1);
    ContextMenuAt(Buy(), 0, 1, "Disable &HighLight");
    EXPECT_EQ(Mba()->GetHighlight(), 0);
}

// "System Configuration" opens "Appearance Settings" on this window with its items.
TEST_F(MbaCommands, SystemConfigurationOffersThisWindowsColours) {
    ASSERT_NO_FATAL_FAILURE(OpenBookRows());
    const appearancetest::OfferedWindow offered =
        appearancetest::AppearancePageFrom([&] { ContextMenuAt(Buy(), 0, 1, "System Config&uration"); });
    EXPECT_EQ(offered.page, 2);
    EXPECT_EQ(offered.window, static_cast<DWORD_PTR>(CUtility::FindWindowSlot(WT_MBA, Mba()) << 16 | WT_MBA));
    EXPECT_EQ(offered.items, SchemeItemNames(WT_MBA));
    EXPECT_EQ(offered.colourDialogs, 1);
}

// The copy, byte for byte, and the ".TXT" and ".csv" exports with their separators and headings.
TEST_F(MbaCommands, CopyAndExports) {
    ASSERT_NO_FATAL_FAILURE(OpenBookRows());
    std::string copied;
    platform::SetClipboardHook({[&](const std::string& text) { copied = text; }, [] { return std::string(); }});
    ContextMenuAt(Buy(), 0, 1, "&Copy");
    const std::vector<std::string> lines = Mba()->ReportLines("\t ", "\t ", false);
    std::string joined;
    for (const std::string& l : lines) joined += l + "\r\n";
    EXPECT_EQ(copied, joined);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines.front(), std::string(47, ' ') + "MARKET  BY  AGGREGATE REPORT");
    EXPECT_EQ(lines.back(), std::string(47, ' ') + "End of MARKET  BY  AGGREGATE  REPORT");
    EXPECT_EQ(lines[2].rfind("Instrument: FUTIDX\tSymbol: ", 0), 0u);
    EXPECT_EQ(lines[4], "MBA View: Best Five Prices\t");
    EXPECT_EQ(lines[6], "Mid Price: " + Mba()->LabelText(kMbaMidLabel));
    EXPECT_NE(joined.find("Impact Cost %"), std::string::npos);

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zortco-mba-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"book.TXT", "book.csv"}) {
        SCOPED_TRACE(name);
        const bool text = std::string(name).find("TXT") != std::string::npos;
        const std::string bytes = ExportThroughMenu(Buy(), dir / name);
        EXPECT_EQ(bytes.rfind(std::string(47, ' ') + "MARKET  BY  AGGREGATE  REPORT\r\n", 0), 0u);
        EXPECT_NE(bytes.find(std::string(47, ' ') + "End of MARKET  BY  AGGREGATE REPORT\r\n"), std::string::npos);
        EXPECT_EQ(bytes.find("\t "), std::string::npos);
        EXPECT_NE(bytes.find(text ? "      |      " : "      ,"), std::string::npos);
        if (!text) { EXPECT_EQ(bytes.find("      |      "), std::string::npos); }
    }
    std::filesystem::remove_all(dir);
}

namespace {

// The terminal's own order window and initiator.
class MbaOrderWindow : public WithOrderWindow<MbaFixture> {
protected:
    // The dealer clicks a row of a grid.
    static void ClickRow(UINT grid, int row) {
        CGridCtrl* g = Mba()->Grid(grid);
        const RECT cell = g->GetCellRect(row, 1);
        QTest::mouseClick(g->ClientWidget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        platform::PumpMessages();
    }
    // The keyboard is in that widget or one of its children.
    static bool KeyboardIn(QWidget* w) {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && w != nullptr && (focus == w || w->isAncestorOf(focus));
    }
};

}  // namespace

// Escape in a grid while an order window is open closes the order window and keeps the view; a
// second Escape blanks the grids and hides the view.
TEST_F(MbaOrderWindow, EscapeClosesTheOrderWindowFirst) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    RestBook(kFuture);
    ASSERT_NO_FATAL_FAILURE(OpenOver(0));
    ASSERT_TRUE(PumpUntil([] { return Rows(kMbaBuyGrid).size() == 3; }));
    CGridCtrl* buy = Mba()->Grid(kMbaBuyGrid);
    const RECT cell = buy->GetCellRect(1, 1);
    QTest::mouseClick(buy->ClientWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    ASSERT_TRUE(PumpUntil([] { return OrderShown(); }));
    EXPECT_EQ(Order()->FieldText(FLD_BUYSELL), "SELL");
    EXPECT_EQ(Order()->FieldText(FLD_QUANTITY), "150");
    buy->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_Escape, Qt::NoModifier, buy->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
    shelltest::Settle(50);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Rows(kMbaBuyGrid).size(), 3u);
    buy->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_Escape, Qt::NoModifier, buy->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([] { return !Shown(); }));
    EXPECT_TRUE(Rows(kMbaBuyGrid).empty());
}

// F1 and F2 with the window's keyboard ("Ord Entry Default From Market Watch" off): the form takes
// the window's contract and the opposite grid's selected row (row 0 when none), price and
// cumulative quantity.
TEST_F(MbaOrderWindow, OrderKeysFillTheFormFromTheOppositeGrid) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    RestBook(kFuture);
    ASSERT_NO_FATAL_FAILURE(OpenOver(0));
    ASSERT_TRUE(PumpUntil([] { return Rows(kMbaBuyGrid).size() == 3; }));
    if (gApp.m_bDefaultFromMW != 0) Press(Qt::Key_D, Qt::ControlModifier, Mba()->Grid(kMbaBuyGrid)->GetSafeWidget());
    ASSERT_EQ(gApp.m_bDefaultFromMW, 0);
    struct CASE {
        Qt::Key key;
        const char *side, *price, *decimals, *quantity;
        int buyRow;  // selected in the buy grid first (-1 none)
    };
    const CASE cases[] = {
        {Qt::Key_F1, "BUY", "100", "10", "50", -1},
        {Qt::Key_F2, "SELL", "99", "90", "150", 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.side);
        CGridCtrl* buy = Mba()->Grid(kMbaBuyGrid);
        Mba()->Grid(kMbaSellGrid)->SelectRow(-1, 0, -1, -1);
        buy->SelectRow(c.buyRow, 1, -1, -1);
        buy->SetFocus();
        platform::PumpMessages();
        Press(c.key, Qt::NoModifier, buy->GetSafeWidget());
        ASSERT_TRUE(PumpUntil([] { return OrderShown(); }));
        platform::PumpMessages();
        EXPECT_EQ(Order()->FieldText(FLD_BUYSELL), c.side);
        EXPECT_EQ(Order()->FieldText(FLD_INSTRUMENT), "FUTIDX");
        EXPECT_EQ(Order()->FieldText(FLD_SYMBOL), Mba()->EntryText(kMbaSymbol));
        EXPECT_EQ(Order()->FieldText(FLD_PRICE), c.price);
        EXPECT_EQ(Order()->FieldText(FLD_PRICEDEC), c.decimals);
        EXPECT_EQ(Order()->FieldText(FLD_QUANTITY), c.quantity);
        Order()->GetFrame()->ShowChild(SW_HIDE);
        platform::PumpMessages();
    }
}

// A click on a row opens the order window with that row's price and cumulative quantity (the
// window's own, not the contract's lot), and the keyboard stays in this window (click flag 1).
TEST_F(MbaOrderWindow, AClickOpensTheOrderWindowAndTheKeyboardStaysInTheView) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    RestBook(kFuture);
    ASSERT_NO_FATAL_FAILURE(OpenOver(0));
    ASSERT_TRUE(PumpUntil([] { return Rows(kMbaSellGrid).size() == 2; }));
    ClickRow(kMbaSellGrid, 1);
    ASSERT_TRUE(PumpUntil([] { return OrderShown(); }));
    platform::PumpMessages();
    EXPECT_EQ(Form(FLD_BUYSELL), "BUY");
    EXPECT_EQ(Form(FLD_INSTRUMENT), "FUTIDX");
    EXPECT_EQ(Form(FLD_SYMBOL), Mba()->EntryText(kMbaSymbol));
    EXPECT_EQ(Form(FLD_PRICE), "100");
    EXPECT_EQ(Form(FLD_PRICEDEC), "20");
    EXPECT_EQ(Form(FLD_QUANTITY), "250");
    EXPECT_EQ(Order()->GetRequest()->nRequester, kRequesterAggregate);
    EXPECT_TRUE(KeyboardIn(Mba()->GetFrame()->SubWindow()));
}

// Keys reaching the view itself with an order window open: Down and Up move the selection
// through the rows that hold data, Enter opens an order from the selected row (which the open
// order window refuses, as any second opening); with no order window the keyboard goes back to
// the market watch. The view never keeps the keyboard (its entries take it), so the keys are
// pressed on the view's own widget.
TEST_F(MbaOrderWindow, TheViewsOwnKeysActOnTheSelectedRowWhileAnOrderWindowIsOpen) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithUnitMultiplier());
    RestBook(kFuture);
    ASSERT_NO_FATAL_FAILURE(OpenOver(0));
    ASSERT_TRUE(PumpUntil([] { return Rows(kMbaBuyGrid).size() == 3 && Rows(kMbaSellGrid).size() == 2; }));
    CGridCtrl* buy = Mba()->Grid(kMbaBuyGrid);
    CGridCtrl* sell = Mba()->Grid(kMbaSellGrid);
    auto viewKey = [](Qt::Key key) {
        QTest::keyClick(Mba()->GetSafeWidget(), key);
        platform::PumpMessages();
    };
    const std::vector<std::string> refused = {"Can not open more windows of this type"};
    ClickRow(kMbaBuyGrid, 0);
    ASSERT_TRUE(PumpUntil([] { return OrderShown(); }));
    EXPECT_EQ(Form(FLD_BUYSELL), "SELL");
    EXPECT_EQ(Form(FLD_QUANTITY), "50");

    // The buy grid's three rows: down to the last, no further; up to row 0, no further.
    struct STEP {
        Qt::Key key;
        int row;
    };
    for (const STEP& s : {STEP{Qt::Key_Down, 1}, STEP{Qt::Key_Down, 2}, STEP{Qt::Key_Down, 2}, STEP{Qt::Key_Up, 1},
                          STEP{Qt::Key_Up, 0}, STEP{Qt::Key_Up, 0}}) {
        SCOPED_TRACE(s.row);
        viewKey(s.key);
        EXPECT_EQ(buy->GetSelectedRow(), s.row);
        EXPECT_EQ(sell->GetSelectedRow(), -1);
        EXPECT_TRUE(KeyboardIn(buy->GetSafeWidget()));
    }
    platform::ClearMessageBoxRecords();
    viewKey(Qt::Key_Return);
    EXPECT_EQ(Boxes(), refused);
    EXPECT_EQ(Form(FLD_QUANTITY), "50");

    // The sell grid's two rows, once the buy grid has no selection.
    Order()->GetFrame()->ShowChild(SW_HIDE);
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
    ClickRow(kMbaSellGrid, 0);
    ASSERT_TRUE(PumpUntil([] { return OrderShown(); }));
    EXPECT_EQ(Form(FLD_BUYSELL), "BUY");
    ASSERT_EQ(buy->GetSelectedRow(), -1);
    for (const STEP& s : {STEP{Qt::Key_Down, 1}, STEP{Qt::Key_Down, 1}, STEP{Qt::Key_Up, 0}, STEP{Qt::Key_Down, 1}}) {
        SCOPED_TRACE(s.row);
        viewKey(s.key);
        EXPECT_EQ(sell->GetSelectedRow(), s.row);
        EXPECT_TRUE(KeyboardIn(sell->GetSafeWidget()));
    }
    platform::ClearMessageBoxRecords();
    viewKey(Qt::Key_Return);
    EXPECT_EQ(Boxes(), refused);

    // Without an order window a key on the view hands the keyboard to the market watch and
    // moves nothing.
    Order()->GetFrame()->ShowChild(SW_HIDE);
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
    viewKey(Qt::Key_Up);
    EXPECT_EQ(sell->GetSelectedRow(), 1);
    EXPECT_TRUE(KeyboardIn(watch->GetSafeWidget()));
}
