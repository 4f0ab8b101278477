// The market watch window: what a logon typed into the logon window opens, how many watches there
// may be, the row capacity, the colours, and the columns every watch shares.
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "config/colorscheme.h"
#include "config/theme.h"
#include "platform/paths.h"
#include "tests/common/app_log.h"
#include "tests/config/colourscheme_fixture.h"
#include "core/applog.h"
#include "shell/maintoolbar.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/shell/shell_fixture.h"

using namespace mwtest;

namespace {

class MarketWatchWindow : public MarketWatchFixture {};
// With the application's menu commands, whose enabling the toolbar follows.
using MarketWatchCommands = shelltest::WithMenuCommands<MarketWatchFixture>;

}  // namespace

TEST_F(MarketWatchCommands, ALogonOpensMW1AsATabOfTheFrameWithItsColumnsColoursAndTimer) {
    ASSERT_TRUE(LogOn());
    ASSERT_EQ(WatchCount(), 1);
    CMarketWatch* watch = Watch(0);
    EXPECT_EQ(watch->GetMarketWatchNumber(), 1);
    EXPECT_EQ(watch->GetTitle(), "MW1");
    CMDIChild* frame = watch->GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    ASSERT_NE(frame->GetTabControl(), nullptr);
    EXPECT_TRUE(frame->AreTabsVisible());
    EXPECT_EQ(frame->GetTabCount(), 1);
    EXPECT_EQ(frame->GetTabView(0), watch);
    EXPECT_EQ(frame->GetThemeId(), CMarketWatch::kNumericId);
    // The frame lies inside the working area, its column titles on view.
    RECT placed{};
    RECT area{};
    frame->GetWindowRect(&placed);
    frame->GetParent()->GetWindowRect(&area);
    EXPECT_GE(placed.top, area.top);
    EXPECT_LE(placed.bottom, area.bottom);
    EXPECT_EQ(frame->Layout().cZOrderLevel, 15);
    EXPECT_EQ(frame->Layout().nMinTrackWidth, 150);
    EXPECT_EQ(frame->Layout().nMaxTrackHeight, 650);

    CGridCtrl* grid = watch->GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetControlId(), CMarketWatch::kGridId);
    ASSERT_EQ(grid->GetColumnCount(), 36);
    EXPECT_EQ(grid->GetRowDataCount(), 6);
    EXPECT_EQ(grid->GetHighlightTicks(), 3);
    EXPECT_EQ(grid->GetMarketWatchMode(), 1);
    const char* titles[] = {"Instrument", "Symbol", "Expiry", "Strike", "Option Type", "CA", "Match Type", "Value Date",
                            "Update Indicator", "Buy Volume", "Buy Yield", "Buy Price", "Sell Price", "Sell Yield",
                            "Sell Volume", "LTP", "LTP Yield", "User Buy Qty", "User Sell Qty", "Spread",
                            "Money Indicator", "Traded Quantity", "LTP Indicator", "% Price Change", "Price Change",
                            "Contract OI", "Underlying OI", "High Price", "Low Price", "CC", "IV", "Delta", "Gamma",
                            "Theta", "Vega", "Rho"};
    // The built-in widths, widened where the title would not show whole at the header's font (a
    // cut "Match Type" read "tch Ty"); the hidden columns stay hidden.
    const int widths[] = {64, 111, 86, 61, 26, 23, 36, -1, 23, 40, -1, 80, 80, -1, 55, 80, 80, 50,
                          50, 80, 39, 70, 23, 41, 64, 52, 0,  64, 64, 58, 58, 70, 70, 70, 70, 70};
    QHeaderView* header = grid->GetHeaderCtrl()->Header();
    ASSERT_NE(header, nullptr);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int c = 0; c < 36; ++c) {
        EXPECT_EQ(grid->GetColumnTitle(c), titles[c]) << c;
        if (c == 26) continue;
        if (widths[c] < 0) {
            EXPECT_EQ(grid->GetColumnWidth(c), widths[c]) << c;
            continue;
        }
        EXPECT_GE(grid->GetColumnWidth(c), widths[c]) << c;
        const int title = QFontMetrics(header->font()).horizontalAdvance(titles[c]) + 2 * margin;
        EXPECT_GE(header->sectionSize(c), title) << titles[c];
        // No wider than the title needs where the table's width was too narrow.
        EXPECT_LE(grid->GetColumnWidth(c), std::max(widths[c], title + 2)) << c;
    }
    // The header's tips, as the grid asks its window for them; none past the last column.
    std::string tip;
    EXPECT_EQ(grid->ToolTipText(3, 0, 0, tip), 1);
    EXPECT_EQ(tip, "Strike Price");
    EXPECT_EQ(grid->ToolTipText(31, 0, 0, tip), 1);
    EXPECT_EQ(tip, "Delta");  // no tip of its own: the title
    tip = "kept";
    EXPECT_EQ(CMarketWatch::GetColumnTip(35, tip), 1);
    EXPECT_EQ(tip, "kept");
    EXPECT_EQ(CMarketWatch::GetColumnTip(36, tip), 0);
    EXPECT_EQ(CMarketWatch::GetColumnTip(22, tip), 1);
    EXPECT_EQ(tip, "Last Trade More Or Less Indicator");
    // A watch lets its grid scroll.
    const int top = grid->GetTopRow();
    grid->VScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(grid->GetTopRow(), top + 1);

    // Prices in the font the dealer's option chose (enlarged unless set otherwise); strikes right,
    // the indicators centred.
    EXPECT_EQ(grid->GetColumnType(11), gApp.m_bMarketWatchPriceFont == 1 ? 7 : 2);
    EXPECT_EQ(grid->GetColumnType(2), 4);
    EXPECT_EQ(grid->GetItemAlign(0, 3), 2);
    EXPECT_EQ(grid->GetItemAlign(0, 8), 6);
    EXPECT_EQ(grid->GetItemAlign(0, 1), 0);

    // A watch starts in its own colours; the logon's colour scheme (the standard one here) agrees on
    // white on black with rises on blue and falls on red, and the grid shows the block it holds.
    const COLOR_MKTWATCH defaults = CMarketWatch::DefaultColours();
    const COLORREF expected[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 255), RGB(255, 0, 0),
                                 RGB(255, 255, 255), RGB(255, 255, 255), RGB(100, 150, 0),
                                 GetSysColor(COLOR_HIGHLIGHT), RGB(255, 255, 255), RGB(100, 150, 0),
                                 RGB(0x51, 0x51, 0x51)};
    for (int slot = 0; slot < 11; ++slot) EXPECT_EQ(defaults.c[slot], expected[slot]) << slot;
    for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(watch->m_Colours.c[slot], expected[slot]) << slot;
    const COLORREF* shown = watch->m_Colours.c;
    EXPECT_EQ(grid->GetBkColor(), shown[kMwBackground]);
    EXPECT_EQ(grid->GetTextColor(), shown[kMwForeground]);
    EXPECT_EQ(grid->GetGridLineColor(), shown[kMwGridLines]);
    EXPECT_EQ(grid->GetMarkBkColor(0), shown[kMwRiseBackground]);
    EXPECT_EQ(grid->GetMarkBkColor(1), shown[kMwFallBackground]);
    EXPECT_EQ(grid->GetMarkBkColor(3), shown[kMwIndicator]);
    EXPECT_EQ(grid->GetSelectionBkColor(), shown[kMwRowSelector]);
    EXPECT_EQ(watch->GetHighlightTimerMs(), 3700u);

    // The logon no longer passes over the market watch, and its command and button are live.
    EXPECT_EQ(ApplicationLogText().find(CAppFactory::UnavailableText(WT_MARKET_WATCH)), std::string::npos);
    EXPECT_TRUE(main->IsCommandEnabled(ID_MARKET_WATCH));
    CMainToolbar* bar = main->Toolbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsButtonEnabled(bar->CommandToIndex(ID_MARKET_WATCH)));
    // The store window the watches save to is there, hidden.
    EXPECT_EQ(gApp.GetWindowCount(WT_MARKET_WATCH_DB_HANDLER), 1);
}

TEST_F(MarketWatchWindow, OpenWatchesTakeTheListsIdsInOrderWithTheirRowCapacity) {
    // Four open watches and a closed one, numbers out of order; the row counts 0, 99, 101 and 500.
    WriteUserSetting("PaneInfo", "4,0,Banks:1,99,MW1:-3,0,MW3:5,101,Metals:2,500,MW2");
    ASSERT_TRUE(LogOn());
    ASSERT_EQ(WatchCount(), 4);
    const struct {
        int number;
        const char* name;
        int rows;
    } expected[] = {{4, "Banks", 100}, {1, "MW1", 100}, {5, "Metals", 125}, {2, "MW2", 500}};
    CMDIChild* frame = Watch(0)->GetFrame();
    ASSERT_EQ(frame->GetTabCount(), 4);
    for (int slot = 0; slot < 4; ++slot) {
        CMarketWatch* watch = Watch(slot);
        ASSERT_NE(watch, nullptr) << slot;
        EXPECT_EQ(watch->GetMarketWatchNumber(), expected[slot].number) << slot;
        EXPECT_EQ(watch->GetTitle(), expected[slot].name) << slot;
        EXPECT_EQ(watch->GetGrid()->GetRowCount(), expected[slot].rows) << slot;
        // One frame holds them all, each as a tab.
        EXPECT_EQ(watch->GetFrame(), frame) << slot;
        EXPECT_EQ(frame->GetTabView(slot), watch) << slot;
    }
    EXPECT_EQ(CMarketWatch::RowCapacity(-1), 100);
    EXPECT_EQ(CMarketWatch::RowCapacity(125), 125);
    EXPECT_EQ(CMarketWatch::RowCapacity(126), 150);
}

TEST_F(MarketWatchWindow, ASixthWatchIsRefusedWithItsMessageAndLeavesNoWindow) {
    // Five defined watches, two of them open.
    WriteUserSetting("PaneInfo", "1,0,MW1:2,0,MW2:-3,0,MW3:-4,0,MW4:-5,0,MW5");
    ASSERT_TRUE(LogOn());
    ASSERT_EQ(WatchCount(), 2);
    platform::ClearMessageBoxRecords();
    CMDIChild* frame = Watch(0)->GetFrame();
    // What "&New Market Watch" asks of the frame.
    EXPECT_EQ(frame->AddPane(1), 0);
    platform::PumpMessages();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CMarketWatch::kTooManyWatches});
    EXPECT_EQ(WatchCount(), 2);
    EXPECT_EQ(frame->GetTabCount(), 2);
    EXPECT_EQ(CMarketWatch::GetLiveCount(), 2);
    for (int slot = 0; slot < gApp.GetSlotCount(WT_MARKET_WATCH); ++slot) {
        if (CMarketWatch* watch = Watch(slot)) {
            EXPECT_LE(watch->GetMarketWatchNumber(), 5);
        }
    }
    // The list is as it was: nothing was added for the refused window.
    EXPECT_EQ(CUtility::FindMarketWatchEntry(100), -1);
    EXPECT_EQ(CUtility::CountMarketWatchEntries(), 5);
}

TEST_F(MarketWatchWindow, AColourSchemeColoursTheWatchesByNumber) {
    using colourtest::Record;
    using colourtest::operator+;
    using colourtest::Seq;
    WriteUserSetting("PaneInfo", "2,0,MW2:1,0,MW1");
    WriteUserSetting("ColorScheme", "Dealer");
    // Watch 1 on dark green, watch 2 on navy; every other slot follows its background.
    const colourtest::Colours one = Seq(RGB(0, 64, 0), 11);
    const colourtest::Colours two = Seq(RGB(0, 0, 96), 11);
    colourtest::WriteDataScheme("Dealer", Record(WT_MARKET_WATCH, 1, one) + Record(WT_MARKET_WATCH, 2, two));
    ASSERT_TRUE(LogOn());
    ASSERT_EQ(WatchCount(), 2);
    for (int slot = 0; slot < 2; ++slot) {
        CMarketWatch* watch = Watch(slot);
        const colourtest::Colours& wanted = watch->GetMarketWatchNumber() == 1 ? one : two;
        EXPECT_EQ(colourtest::Colours(watch->m_Colours.c, watch->m_Colours.c + 11), wanted) << slot;
        // The grid shows them: cells in slots 1 on 0, grid lines in slot 10.
        EXPECT_EQ(watch->GetGrid()->GetBkColor(), wanted[0]) << slot;
        EXPECT_EQ(watch->GetGrid()->GetTextColor(), wanted[1]) << slot;
        EXPECT_EQ(watch->GetGrid()->GetGridLineColor(), wanted[10]) << slot;
        EXPECT_EQ(watch->GetGrid()->GetMarkBkColor(0), wanted[2]) << slot;
    }
}

TEST_F(MarketWatchWindow, WithoutTheNamedAndTheStandardSchemeTheLogonLoadsTheUsersOwnFile) {
    using colourtest::Record;
    using colourtest::operator+;
    WriteUserSetting("PaneInfo", "1,0,MW1:2,0,MW2");
    WriteUserSetting("ColorScheme", "Gone");
    const colourtest::Colours one = colourtest::Seq(RGB(0, 70, 10), 11);
    const colourtest::Colours two = colourtest::Seq(RGB(10, 0, 70), 11);
    const colourtest::Bytes own = Record(WT_MARKET_WATCH, 1, one) + Record(WT_MARKET_WATCH, 2, two);
    colourtest::WriteDataScheme("Color_25_CO", own);
    ASSERT_TRUE(LogOn());
    ASSERT_EQ(WatchCount(), 2);
    for (int slot = 0; slot < 2; ++slot) {
        CMarketWatch* watch = Watch(slot);
        const colourtest::Colours& wanted = watch->GetMarketWatchNumber() == 1 ? one : two;
        EXPECT_EQ(watch->GetGrid()->GetBkColor(), wanted[0]) << slot;
    }
    std::ifstream in(*platform::MapPath("C:\\ZortCOData-KWL\\Colour\\Color_25_CO.zcf"), std::ios::binary);
    EXPECT_EQ(colourtest::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), own);
    EXPECT_EQ(UserSetting("ColorScheme"), "Color_25_CO");
}

TEST_F(MarketWatchWindow, TheColourSurveyNamesTheOpenWatchesByTheirOwnNumbers) {
    WriteUserSetting("PaneInfo", "1,0,MW1:2,0,MW2:3,0,MW3");
    ASSERT_TRUE(LogOn());
    ASSERT_EQ(WatchCount(), 3);
    // The dealer closes the second: window numbers 0 and 2 stay.
    CMarketWatch* second = Watch(1);
    ASSERT_EQ(second->GetMarketWatchNumber(), 2);
    ASSERT_EQ(CUtility::UpdateMarketWatchEntry(-2, 0), 1);
    ASSERT_EQ(second->GetFrame()->RemovePane(second->GetPaneId(), 1), 1);
    ASSERT_TRUE(PumpUntil([] { return WatchCount() == 2; }));
    ASSERT_NE(Watch(2), nullptr);
    CColorScheme scheme;
    scheme.SetWindowKindNames();
    scheme.CollectOpenWindows();
    const WINDOWS_CREATED& watches = scheme.m_Windows.m_arrKinds[WT_MARKET_WATCH];
    ASSERT_EQ(watches.nVisible, 2);
    EXPECT_EQ(watches.arrNumbers[0], 0);
    EXPECT_EQ(watches.arrNumbers[1], 2);
    ASSERT_GE(watches.arrNames.size(), 3u);
    EXPECT_EQ(watches.arrNames[0], "MW1 Market Watch");
    EXPECT_EQ(watches.arrNames[1], "");
    EXPECT_EQ(watches.arrNames[2], "MW3 Market Watch");
}

TEST_F(MarketWatchWindow, ThePriceFontSwitchReachesEveryOpenWatch) {
    WriteUserSetting("PaneInfo", "1,0,MW1:3,0,MW3");
    ASSERT_TRUE(LogOn());
    ASSERT_EQ(WatchCount(), 2);
    const int before = gApp.m_bMarketWatchPriceFont;
    for (int flip = 1; flip <= 2; ++flip) {
        CMarketWatch::SwitchPriceFont();
        const int option = flip == 1 ? 1 - before : before;
        EXPECT_EQ(gApp.m_bMarketWatchPriceFont, option);
        for (int slot = 0; slot < 2; ++slot) {
            for (int column : {10, 11, 12, 13, 15, 16, 19})
                EXPECT_EQ(Watch(slot)->GetGrid()->GetColumnType(column), option == 1 ? 7 : 2) << column;
            EXPECT_EQ(Watch(slot)->GetGrid()->GetColumnType(9), 2);  // a volume stays as it is
        }
    }
}

TEST_F(MarketWatchWindow, ASavedThemeGivesAReopenedWatchItsLayout) {
    WriteUserSetting("PaneInfo", "1,0,MW1:2,0,MW2");
    ASSERT_TRUE(LogOn());
    ASSERT_EQ(WatchCount(), 2);
    CMarketWatch* second = Watch(1);
    ASSERT_EQ(second->GetMarketWatchNumber(), 2);
    second->GetGrid()->MoveColumn(15, 0);
    second->GetGrid()->SetColumnWidth(15, 133);
    second->ToggleGridLines();
    std::string saved;
    second->GetGrid()->GetColumnLayout(saved);
    // The dealer saves the layout as a theme of his own, which becomes the current one.
    CTheme theme;
    const std::string name = "Dealer Layout";
    int32_t checksum = 0;
    std::filesystem::create_directories(CUtility::ToLocalPath(theme.GetUserThemeBaseName()));
    ASSERT_EQ(theme.WriteThemeFile(name, theme.GetUserThemeFilePath(name), 0, checksum, 1, 0), 1);
    gApp.m_strTheme = name;
    // The dealer closes watch 2 and opens it again by its name.
    CMDIChild* frame = second->GetFrame();
    ASSERT_EQ(CUtility::UpdateMarketWatchEntry(-2, 0), 1);
    ASSERT_EQ(frame->RemovePane(second->GetPaneId(), 1), 1);
    ASSERT_TRUE(PumpUntil([] { return WatchCount() == 1; }));
    CMarketWatch::SetPendingName("MW2");
    ASSERT_EQ(frame->AddPane(1), 1);
    CMarketWatch* reopened = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (int slot = 0; slot < gApp.GetSlotCount(WT_MARKET_WATCH); ++slot) {
            CMarketWatch* w = Watch(slot);
            if (w != nullptr && w->GetMarketWatchNumber() == 2) reopened = w;
        }
        return reopened != nullptr;
    }));
    EXPECT_EQ(CMarketWatch::GetPendingName(), "");
    EXPECT_EQ(reopened->GetTitle(), "MW2");
    std::string layout;
    ASSERT_TRUE(PumpUntil([&] {
        reopened->GetGrid()->GetColumnLayout(layout);
        return layout == saved;
    })) << layout;
    // The grid lines are the frame's own layout, stored at log-off only: none is stored yet, so
    // the reopened watch shows them whatever the theme holds.
    EXPECT_EQ(reopened->AreGridLinesShown(), 1);
    EXPECT_EQ(reopened->GetGrid()->GetColumnWidth(15), 133);
}
