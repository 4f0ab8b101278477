// The market-by-price window's commands through its real context menu, its clicks and keys, the
// order windows it asks for, its reports, its view state and settings.
#include <QProcess>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/colorscheme.h"
#include "controls/razevurotip.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiator.h"
#include "orderentry/otinitiatorimpl.h"
#include "platform/clipboard.h"
#include "platform/commondlg.h"
#include "platform/menu.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "tests/common/child_session.h"
#include "tests/config/appearance_page.h"
#include "tests/depth/mbp_fixture.h"
#include "tests/common/export_file.h"
#include "tests/common/print_preview.h"

using namespace mbptest;

namespace {

std::vector<ORDER_ACTION_REQUEST>& gMbpRequests = RecordedOrderRequests();

class MbpCommands : public MbpFixture {
protected:
    void SetUp() override {
        MbpFixture::SetUp();
        InstallRecordingInitiator();
    }
    void TearDown() override {
        platform::SetPopupMenuHook(nullptr);
        platform::SetFileDialogHook(nullptr);
        platform::ClearClipboardHook();
        platform::SetPrintPreviewHook(nullptr);
        RemoveRecordingInitiator();
        MbpFixture::TearDown();
    }
    static QPoint CellPoint(CGridCtrl* g, int row, int column) {
        const RECT r = g->GetCellRect(row, column);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The menu a right click on a ladder cell opens; the item named choose is chosen.
    std::vector<std::string> RightClick(CMBP* w, const std::string& choose = {}) {
        return ContextMenuAt(w->Grid(kMbpBuyGrid), 0, 1, choose);
    }
};

// The terminal's own order window and initiator, as the depth window meets them.
using MbpOrderWindow = WithOrderWindow<MbpFixture>;

}  // namespace

// The menu as offered, and its commands as tables: grid lines, highlight, the columns with their
// default widths, the headers.
TEST_F(MbpCommands, TheContextMenuAndItsCommands) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    CMBP* w = OpenBook();
    ASSERT_NE(w, nullptr);
    const std::vector<std::string> menu = RightClick(w);
    const std::vector<std::string> expected{"System Config&uration", "Disable &HighLight", "-", "Show &Grid Lines",
                                            w->Grid(kMbpBuyGrid)->IsHeaderVisible() ? "Hide &Header" : "Show &Header",
                                            "Hide &Caption", "&Columns Visible", "  [x] &No of Buy Order",
                                            "  [x] &Buy Order Qty", "  [x] &Buy Order Price", "  [x] &Sell Order Price",
                                            "  [x] &Sell Order Qty", "  [x] &No of Sell Orders", "-", "Print P&review",
                                            "&Print", "-", "&Export", "&Copy"};
    // The caption item depends on the frame's caption state; compare the rest.
    std::vector<std::string> withoutCaption;
    for (const auto& s : menu)
        if (s != "Hide &Caption" && s != "Show &Caption") withoutCaption.push_back(s);
    std::vector<std::string> expectedWithout;
    for (const auto& s : expected)
        if (s != "Hide &Caption") expectedWithout.push_back(s);
    EXPECT_EQ(withoutCaption, expectedWithout);

    // 52: grid lines on both ladders, and off again.
    RightClick(w, "Show &Grid Lines");
    EXPECT_EQ(w->GetGridLines(), 1);
    EXPECT_TRUE(w->Grid(kMbpBuyGrid)->HasVertGridLines() && w->Grid(kMbpSellGrid)->HasHorzGridLines());
    RightClick(w, "Hide &Grid Lines");
    EXPECT_EQ(w->GetGridLines(), 0);
    EXPECT_FALSE(w->Grid(kMbpSellGrid)->HasVertGridLines());

    // 58: without the highlight every entry of the ladders draws plain.
    RightClick(w, "Disable &HighLight");
    EXPECT_EQ(w->GetHighlight(), 0);
    EXPECT_EQ(w->Grid(kMbpBuyGrid)->GetMarkBkColor(2), w->Colours().c[0]);
    EXPECT_EQ(w->Grid(kMbpPricesGrid)->GetMarkBkColor(2), RGB(255, 255, 255));
    RightClick(w, "Enable &HighLight");
    EXPECT_EQ(w->GetHighlight(), 1);
    EXPECT_EQ(w->Grid(kMbpBuyGrid)->GetMarkBkColor(2), w->Colours().c[2]);

    // 59 to 64: a column hidden and shown again takes its default width (X is 1 on this screen).
    const struct {
        const char* item;
        UINT grid;
        int column, width;
    } columns[] = {{"&No of Buy Order", kMbpBuyGrid, 0, 30},  {"&Buy Order Qty", kMbpBuyGrid, 1, 60},
                   {"&Buy Order Price", kMbpBuyGrid, 2, 80},  {"&Sell Order Price", kMbpSellGrid, 0, 80},
                   {"&Sell Order Qty", kMbpSellGrid, 1, 60},  {"&No of Sell Orders", kMbpSellGrid, 2, 30}};
    for (const auto& c : columns) {
        SCOPED_TRACE(c.item);
        w->Grid(c.grid)->SetColumnWidth(c.column, 44, 1);
        RightClick(w, c.item);
        EXPECT_EQ(w->Grid(c.grid)->GetColumnWidth(c.column), 0);
        const std::vector<std::string> now = RightClick(w);
        EXPECT_NE(std::find(now.begin(), now.end(), std::string("  ") + c.item), now.end()) << "unchecked";
        RightClick(w, c.item);
        EXPECT_EQ(w->Grid(c.grid)->GetColumnWidth(c.column), c.width);
    }

    // 67: both headers shown, the ladders from y 70; then both hidden, from y 85.
    auto top = [&](UINT id) {
        RECT r{};
        w->Grid(id)->GetWindowRect(&r);
        w->ScreenToClient(&r);
        return static_cast<int>(r.top);
    };
    w->Grid(kMbpBuyGrid)->ShowHeader(1);
    w->Grid(kMbpSellGrid)->ShowHeader(0);
    RightClick(w, "Hide &Header");  // one header shown: the command shows both
    EXPECT_TRUE(w->Grid(kMbpBuyGrid)->IsHeaderVisible() && w->Grid(kMbpSellGrid)->IsHeaderVisible());
    EXPECT_EQ(top(kMbpBuyGrid), 70);
    EXPECT_EQ(top(kMbpSellGrid), 70);
    RightClick(w, "Hide &Header");
    EXPECT_FALSE(w->Grid(kMbpBuyGrid)->IsHeaderVisible() || w->Grid(kMbpSellGrid)->IsHeaderVisible());
    EXPECT_EQ(top(kMbpBuyGrid), 85);
}

// A click on the third buy level asks for a sell order at its price with the quantity up to it
// (a future); a double click on a sell level a buy order; Escape with nothing open hides the
// window and lets go of its contract.
TEST_F(MbpCommands, ClicksOnTheLaddersOpenOrdersAndEscapeFreesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    CMBP* w = OpenBook();
    ASSERT_NE(w, nullptr);
    CGridCtrl* buy = w->Grid(kMbpBuyGrid);
    QTest::mouseClick(buy->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(buy, 2, 1));
    platform::PumpMessages();
    ASSERT_EQ(gMbpRequests.size(), 1u);
    const ORDER_ACTION_REQUEST& r = gMbpRequests[0];
    EXPECT_EQ(r.nSide, 2);
    EXPECT_EQ(r.nAction, kActionNewOrder);
    EXPECT_EQ(r.nRequester, kRequesterDepth);
    EXPECT_STREQ(r.cPrice, "99.90");
    EXPECT_STREQ(r.cQuantity, "250") << "150 + 50 + 50";
    EXPECT_EQ(r.lLegsOrFocus, 1) << "the order window gives the focus back";
    EXPECT_STREQ(r.cInstrument, "FUTIDX");
    CGridCtrl* sell = w->Grid(kMbpSellGrid);
    QTest::mouseDClick(sell->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(sell, 0, 1));
    platform::PumpMessages();
    ASSERT_GE(gMbpRequests.size(), 2u);
    EXPECT_EQ(gMbpRequests.back().nSide, 1);
    EXPECT_STREQ(gMbpRequests.back().cPrice, "101.00");
    EXPECT_EQ(gMbpRequests.back().lLegsOrFocus, -1);

    // A click on the view itself blanks the strike cell's tip in place: no second tool.
    CGridCtrl* contract = w->Grid(kMbpContractGrid);
    const RECT strike = contract->GetCellRect(0, 2);
    const POINT inStrike{(strike.left + strike.right) / 2, (strike.top + strike.bottom) / 2};
    ASSERT_NE(gApp.m_pTip, nullptr);
    EXPECT_EQ(gApp.m_pTip->ToolTextAt(contract->GetSafeHwnd(), inStrike), "Strike Price");
    const int tools = gApp.m_pTip->GetToolCount();
    QTest::mouseClick(w->GetSafeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 76));
    platform::PumpMessages();
    EXPECT_EQ(gApp.m_pTip->ToolTextAt(contract->GetSafeHwnd(), inStrike), "");
    EXPECT_EQ(gApp.m_pTip->GetToolCount(), tools);

    // Escape on the view: hidden, free, its filters back to -1, so its book's pictures are dropped.
    w->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_Escape, Qt::NoModifier, w->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([&] { return !Shown(w); }));
    EXPECT_EQ(w->GetTokenFilter(), -1);
    EXPECT_EQ(w->GetBookTypeFilter(), -1);
    EXPECT_TRUE(gApp.IsWindowFree(WT_MBP, 0));
    EXPECT_EQ(Trim(buy->GetItemText(0, 2)), "");
}

// The reports: the copy, a ".TXT" and a ".csv" export, byte for byte in their separators; the
// print view's list; a path that cannot be written gives the box.
TEST_F(MbpCommands, ReportsCopyExportAndPrint) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    CMBP* w = OpenBook();
    ASSERT_NE(w, nullptr);
    std::string copied;
    platform::SetClipboardHook({[&](const std::string& text) { copied = text; }, [] { return std::string(); }});
    RightClick(w, "&Copy");
    ASSERT_FALSE(copied.empty());
    const std::vector<std::string> tabbed = w->ReportLines("\t", "\t");
    std::string joined;
    for (const auto& l : tabbed) joined += l + "\r\n";
    EXPECT_EQ(copied, joined);
    EXPECT_EQ(tabbed.front(), std::string(47, ' ') + "MARKET  BY  PRICE  REPORT");
    EXPECT_EQ(tabbed.back(), std::string(47, ' ') + "End of MARKET  BY  PRICE  REPORT");
    // The first ladder line pair: the titles of both ladders after an empty line.
    const auto titles = std::find_if(tabbed.begin(), tabbed.end(), [](const std::string& l) {
        return l.find("No of Buy Orders") != std::string::npos;
    });
    ASSERT_NE(titles, tabbed.end());
    EXPECT_TRUE((titles - 1)->empty());
    EXPECT_NE(titles->find(" \tSell Price"), std::string::npos) << *titles;

    const ExportFolder dir;
    ASSERT_FALSE(dir.path().empty());
    // The dialog offers "MBPDataExport" with the exports' extension and filter.
    auto exportTo = [&](const std::string& name) { return dir.Export(name, "MBPDataExport", [&] { RightClick(w, "&Export"); }); };
    auto expect = [&](const std::string& cell, const std::string& group) {
        std::string text;
        for (const auto& l : w->ReportLines(cell, group)) text += l + "\r\n";
        return text;
    };
    EXPECT_EQ(exportTo("book.TXT"), expect(std::string(7, ' '), "      |      "));
    EXPECT_EQ(exportTo("book.csv"), expect("      ,", "      ,"));
    platform::ClearMessageBoxRecords();
    EXPECT_EQ(exportTo("missing/book.csv"), "");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "The action can\xE2\x80\x99t be completed because file is open in another program.");

    // Print preview: the heading, the ending, an empty third entry, then every line.
    const std::vector<std::string> listed = PreviewedLines([&] { RightClick(w, "Print P&review"); });
    ASSERT_FALSE(listed.empty()) << "no preview";
    std::vector<std::string> lines = w->PrintLines();
    lines.insert(lines.begin() + 2, std::string());
    EXPECT_EQ(listed, lines);
    const auto caption = std::find_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.find("Total Sell  ") != std::string::npos; });
    ASSERT_NE(caption, lines.end());
    EXPECT_EQ(*caption, std::string(12, ' ') + "Cost of Carry" + std::string(5, ' ') + "Total Buy" + std::string(17, ' ') +
                            "|" + std::string(7, ' ') + " Total Sell  Cost of Carry");
}

// The theme block takes the state back; a damaged one changes nothing; the log-off's save writes
// "MBP-0".
TEST_F(MbpCommands, ViewStateAndSettings) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    CMBP* w = OpenBook();
    ASSERT_NE(w, nullptr);
    RightClick(w, "Show &Grid Lines");
    RightClick(w, "Disable &HighLight");
    std::vector<uint8_t> block;
    ASSERT_GT(w->GetStateBlock(&block), 16u);
    RightClick(w, "Hide &Grid Lines");
    RightClick(w, "Enable &HighLight");
    // A damaged block: its last text runs past the end.
    std::vector<uint8_t> damaged(block.begin(), block.end() - 1);
    w->ApplyThemeState(damaged.data(), damaged.size());
    EXPECT_EQ(w->GetGridLines(), 0);
    EXPECT_EQ(w->GetHighlight(), 1);
    std::vector<uint8_t> shortBlock(block.begin(), block.begin() + 10);
    w->ApplyThemeState(shortBlock.data(), shortBlock.size());
    EXPECT_EQ(w->GetGridLines(), 0);
    w->ApplyThemeState(block.data(), block.size());
    EXPECT_EQ(w->GetGridLines(), 1);
    EXPECT_EQ(w->GetHighlight(), 0);
    EXPECT_EQ(w->GetTitle(), "Market By Price");
    EXPECT_EQ(w->GetNumericId(), 5002);

    ASSERT_TRUE(w->SaveSettings());
    const std::string saved = CurrentUserSetting("MBP-0");
    EXPECT_EQ(saved, w->SettingsText());
    // Frame fields, then the headers, the two layouts, grid lines 1 and highlight 0.
    EXPECT_NE(saved.find("|0:30,1:60,2:80|"), std::string::npos) << saved;
    EXPECT_EQ(saved.substr(saved.size() - 4), "1|0|");

    // The log-off saves the window's state as it is then.
    RightClick(w, "Hide &Grid Lines");
    const std::string atLogOff = w->SettingsText();
    ASSERT_EQ(atLogOff.substr(atLogOff.size() - 4), "0|0|");
    ASSERT_TRUE(LogOff());
    EXPECT_EQ(CurrentUserSetting("MBP-0"), atLogOff);
}

// The real order window from the real depth window: a click on a level fills the form and keeps
// the keyboard in the depth window; Escape there while the order window is open closes the order
// window only.
TEST_F(MbpOrderWindow, AClickOpensTheFormAndEscapeClosesItFirst) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    CMBP* w = OpenBook();
    ASSERT_NE(w, nullptr);
    CGridCtrl* buy = w->Grid(kMbpBuyGrid);
    QTest::mouseClick(buy->ClientWidget(), Qt::LeftButton, Qt::NoModifier,
                      [&] {
                          const RECT r = buy->GetCellRect(2, 1);
                          return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                      }());
    ASSERT_TRUE(PumpUntil([] { return OrderShown(); }));
    platform::PumpMessages();
    EXPECT_EQ(Form(FLD_BUYSELL), "SELL");
    EXPECT_EQ(Form(FLD_PRICE), "99");
    EXPECT_EQ(Form(FLD_PRICEDEC), "90");
    EXPECT_EQ(Form(FLD_QUANTITY), "250");

    // Escape in the depth window: the order window goes, the depth window stays on its book.
    w->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_Escape, Qt::NoModifier, w->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
    shelltest::Settle(50);
    EXPECT_TRUE(Shown(w));
    EXPECT_EQ(w->GetTokenFilter(), kFuture);
    EXPECT_FALSE(gApp.IsWindowFree(WT_MBP, 0));
    EXPECT_EQ(Cell(w, kMbpBuyGrid, 0, 2), "100.00");
}

// F1 and F2 in the depth window. With "Ord Entry Default From Market Watch" off (Ctrl+D) the form
// takes the opposite side's best level of the window's contract; on (the setting's default) the
// market watch's selected row fills it, as it does for every order key, so a row without a quote
// gives the form's zero price. The quantity is the order defaults' (here the regular lot): only the
// window's own clicks and Enter keep a level's. Escape in the form gives the keyboard back to the
// depth window, whose own Escape then closes it.
TEST_F(MbpOrderWindow, OrderKeysTakeTheBestOppositeLevelUnlessTheWatchFillsThem) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    ASSERT_EQ(gApp.m_bDefaultFromMW, 1) << "the setting's default";
    FillBook();
    const struct {
        bool fromWatch;
        Qt::Key key;
        const char *side, *optionType, *price, *decimals, *quantity;
    } cases[] = {
        {false, Qt::Key_F1, "BUY", "", "101", "00", "50"},
        {false, Qt::Key_F2, "SELL", "", "100", "00", "50"},
        {true, Qt::Key_F1, "BUY", "CE", "0000000", "00", "50"},
        {true, Qt::Key_F2, "SELL", "CE", "0000000", "00", "50"},
    };
    CMBP* w = Mbp(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.side) + (c.fromWatch ? " from the watch" : " from the depth window"));
        if ((gApp.m_bDefaultFromMW != 0) != c.fromWatch)
            Press(Qt::Key_D, Qt::ControlModifier, watch->GetFrame()->GetSafeWidget());
        ASSERT_EQ(gApp.m_bDefaultFromMW != 0, c.fromWatch);
        if (!Shown(w)) {
            F6(0);
            ASSERT_TRUE(PumpUntil([&] { return Shown(w) && Cell(w, kMbpSellGrid, 0, 0) == "101.00"; }));
            // The watch's selection moves on to the call; the depth window stays on the future.
            grid->SelectRow(watch->RowAtPosition(1), 1);
            platform::PumpMessages();
        }
        Press(c.key, Qt::NoModifier, w->GetFrame()->GetSafeWidget());
        ASSERT_TRUE(PumpUntil([] { return OrderShown(); }));
        platform::PumpMessages();
        EXPECT_EQ(Form(FLD_BUYSELL), c.side);
        EXPECT_EQ(Form(FLD_OPTTYPE), c.optionType);
        EXPECT_EQ(Form(FLD_PRICE), c.price);
        EXPECT_EQ(Form(FLD_PRICEDEC), c.decimals);
        EXPECT_EQ(Form(FLD_QUANTITY), c.quantity);
        Press(Qt::Key_Escape, Qt::NoModifier, Order()->GetFrame()->GetSafeWidget());
        ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
        shelltest::Settle(50);
        ASSERT_TRUE(Shown(w));
        // Back in the depth window after the second side: its own Escape closes it.
        if (c.key == Qt::Key_F2) {
            Press(Qt::Key_Escape, Qt::NoModifier, w->GetFrame()->GetSafeWidget());
            EXPECT_TRUE(PumpUntil([&] { return !Shown(w); }));
            EXPECT_EQ(w->GetTokenFilter(), -1);
        }
    }
}

// Escape in a ladder while the order window is open: the order window goes and hands the keyboard
// to the default window, the market watch, as the depth window asked (its frame hands the focus
// on); the dealer's next Escape, there, closes the depth window, the newest frame of the focus list.
TEST_F(MbpOrderWindow, EscapeInALadderLeavesTheKeyboardWhereTheNextEscapeClosesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    CMBP* w = OpenBook();
    ASSERT_NE(w, nullptr);
    CGridCtrl* buy = w->Grid(kMbpBuyGrid);
    const RECT r = buy->GetCellRect(1, 1);
    QTest::mouseClick(buy->ClientWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(PumpUntil([] { return OrderShown(); }));
    // The dealer is back in the ladder (a window manager may have given the keyboard to the form).
    buy->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_Escape, Qt::NoModifier, w->GetFrame()->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
    shelltest::Settle(50);
    ASSERT_TRUE(Shown(w));
    EXPECT_EQ(w->GetTokenFilter(), kFuture);
    Press(Qt::Key_Escape, Qt::NoModifier, watch->GetFrame()->GetSafeWidget());
    EXPECT_TRUE(PumpUntil([&] { return !Shown(w); }));
    EXPECT_EQ(w->GetTokenFilter(), -1);
    EXPECT_TRUE(watch->GetFrame()->IsWindowVisible());
}

// On a screen narrower than 800 pixels the ladders' headers show by default. The suite runs this
// test again on a pinned 640 x 480 screen (the test below), with no session of its own meanwhile.
TEST(MbpNarrowScreen, TheLadderHeadersShowOnA640PixelScreen) {
    childsession::ExpectPassesOnScreen("640x480", "MbpCommands.OnANarrowScreenTheLadderHeadersShow");
}

TEST_F(MbpCommands, OnANarrowScreenTheLadderHeadersShow) {
    if (std::getenv("ZORTCO_PINNED_SCREEN") == nullptr) GTEST_SKIP() << "run by MbpNarrowScreen on its screen";
    gApp.InitScreenScale();  // as the program's start takes the screen
    ASSERT_FLOAT_EQ(gApp.m_fXFactor, 0.8f) << "the pinned screen";
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    CMBP* w = OpenBook();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Grid(kMbpBuyGrid)->IsHeaderVisible());
    EXPECT_TRUE(w->Grid(kMbpSellGrid)->IsHeaderVisible());
    const std::vector<std::string> menu = RightClick(w);
    EXPECT_NE(std::find(menu.begin(), menu.end(), "Hide &Header"), menu.end());
}

// "System Configuration" from each of two market-by-price windows opens "Appearance Settings" on
// that window: the two are listed apart, and a colour given there reaches that window alone.
TEST_F(MbpCommands, EachOfTwoWindowsEditsItsOwnColours) {
    const appearancetest::InstalledAppearancePage installed;
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    Rest(kFuture, 1, 50, 10000);
    Rest(kSecondFuture, 1, 50, 8000);
    F6(0);
    ASSERT_TRUE(PumpUntil([&] { return Shown(Mbp(0)) && Cell(Mbp(0), kMbpBuyGrid, 0, 2) == "100.00"; }));
    F6(2);
    ASSERT_TRUE(PumpUntil([&] { return Shown(Mbp(1)) && Cell(Mbp(1), kMbpBuyGrid, 0, 2) == "80.00"; }));
    const std::vector<std::string> names = SchemeItemNames(WT_MBP);
    for (int slot : {0, 1}) {
        SCOPED_TRACE(slot);
        CMBP* w = Mbp(slot);
        CMBP* other = Mbp(1 - slot);
        const COLOR_MBP otherBefore = other->Colours();
        const COLORREF chosen = RGB(20 + 100 * slot, 40, 60);
        platform::SetColorDialogHook([&](COLORREF, DWORD) { return platform::ColorDialogAnswer{true, chosen}; });
        const bool looked = modaltest::WithModalDialog<CSysConfiguration>(
            [&] { ContextMenuAt(w->Grid(kMbpBuyGrid), 0, 1, "System Config&uration"); },
            [&](CSysConfiguration& sheet) {
                sysconfigtest::SheetHand h(sheet);
                // The sheet takes the keyboard as the window manager gives it to a new dialog.
                QApplication::setActiveWindow(h.Window());
                platform::PumpMessages();
                ASSERT_NE(dynamic_cast<CColorConfig*>(sheet.GetActivePage()), nullptr);
                CComboBox* windows = h.Combo(resources::IDC_CC_WINDOW);
                ASSERT_NE(windows, nullptr);
                std::vector<DWORD_PTR> listed;
                for (int i = 0; i < windows->GetCount(); ++i)
                    if ((windows->GetItemData(i) & 0xFFFF) == WT_MBP) listed.push_back(windows->GetItemData(i));
                EXPECT_EQ(listed, (std::vector<DWORD_PTR>{WT_MBP, (1 << 16) | WT_MBP}));
                ASSERT_GE(windows->GetCurSel(), 0);
                EXPECT_EQ(windows->GetItemData(windows->GetCurSel()), static_cast<DWORD_PTR>((slot << 16) | WT_MBP));
                EXPECT_EQ(h.Entries(resources::IDC_CC_ITEM), names);
                h.Press(resources::IDC_CC_COLOUR);
                // The colour, as the first thing done on the page, is there to apply.
                EXPECT_TRUE(h.Enabled(static_cast<int>(ID_APPLY_NOW)));
                h.Press(static_cast<int>(ID_APPLY_NOW));
                h.Press(IDCANCEL);
            });
        platform::SetColorDialogHook(nullptr);
        EXPECT_TRUE(looked);
        EXPECT_TRUE(PumpUntil([&] { return w->Colours().c[0] == chosen; }));
        EXPECT_EQ(std::memcmp(&other->Colours(), &otherBefore, sizeof otherBefore), 0);
    }
}
