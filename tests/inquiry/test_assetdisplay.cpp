// The asset window's shape as a dealer changes it: logged on through the real logon window against
// the test host on loopback, the board the logon made, its real context menu (opened by a right
// click on the grid), its buttons, scroll bar and keys, and its layout stored under the user's
// settings across a log-off and a new logon.
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "controls/gridctrl.h"
#include "inquiry/assetwindow.h"
#include "platform/clipboard.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/mdichild.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "tests/common/app_log.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/shell/shell_fixture.h"

using namespace mwtest;

namespace {

struct BoardMenuItem {
    std::string text;
    bool greyed;
    bool checked;
};

int BoardHeight(const RECT& r) { return r.bottom - r.top; }
int BoardWidth(const RECT& r) { return r.right - r.left; }

class AssetDisplayTest : public shelltest::WithMenuCommands<MarketWatchFixture> {
protected:
    void SetUp() override {
        shelltest::WithMenuCommands<MarketWatchFixture>::SetUp();
        app->InstallMessageFilter();
        CAssetWindow::Register();
    }
    void TearDown() override {
        platform::SetPopupMenuHook(nullptr);
        platform::SetFileDialogHook(nullptr);
        platform::ClearClipboardHook();
        feed.Close();
        shelltest::WithMenuCommands<MarketWatchFixture>::TearDown();
        CAssetWindow::Unregister();
    }
    static testhost::HostMarket Market(int assets) {
        testhost::MarketSpec spec;
        spec.assets = assets;
        spec.expiries = 1;
        spec.strikes = 1;
        return testhost::BuildHostMarket(spec);
    }
    // Logged on; the board the logon made, once its stored layout is applied.
    void LogOnTo(const testhost::HostMarket& market) {
        host.SetMarket(market);
        ASSERT_TRUE(LogOn());
        feed.Open(host);
        board = dynamic_cast<CAssetWindow*>(gApp.GetWindow(WT_INDEX_WINDOW, 0));
        ASSERT_NE(board, nullptr);
        grid = board->GetGrid();
        platform::PumpMessages();
        shelltest::Settle(50);
    }
    // The menu a right click on the board's first cell opens, flattened ("  " before a sub-menu's
    // items); the first item named choose is chosen.
    std::vector<BoardMenuItem> Menu(const std::string& choose = {}) {
        std::vector<BoardMenuItem> shown;
        bool taken = false;
        platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& request) -> UINT {
            UINT chosen = 0;
            for (const platform::PopupMenuItem& item : request.items) {
                shown.push_back({std::string(static_cast<size_t>(2 * item.depth), ' ') + item.text,
                                 (item.flags & MF_GRAYED) != 0, (item.flags & MF_CHECKED) != 0});
                if (!taken && !choose.empty() && item.text == choose) {
                    chosen = item.id;
                    taken = true;
                }
            }
            return chosen;
        });
        QTest::mouseClick(grid->ClientWidget(), Qt::RightButton, Qt::NoModifier, CellPoint(board->GetRowAt(0), 0));
        platform::PumpMessages();
        platform::SetPopupMenuHook(nullptr);
        shelltest::Settle(20);
        return shown;
    }
    static const BoardMenuItem* Find(const std::vector<BoardMenuItem>& menu, const std::string& text) {
        for (const BoardMenuItem& m : menu)
            if (m.text == text) return &m;
        return nullptr;
    }
    QPoint CellPoint(int row, int column) const {
        const RECT r = grid->GetCellRect(row, column);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    std::vector<int> Order() const { return grid->GetRowOrderArray(); }
    int ScrollMax() const {
        int min = 0, max = 0;
        board->GetScrollBar()->GetScrollRange(&min, &max);
        return max;
    }
    static bool Visible(CWidgetWnd* w) { return w != nullptr && w->IsWindowVisible(); }

    CLoopbackBroadcast feed;
    CAssetWindow* board = nullptr;
    CGridCtrl* grid = nullptr;
};

}  // namespace

// Ctrl+I hides and shows the ticker. In short display the menu greys what only the full display
// offers; switching to full display with five rows and grid lines makes the frame 69 pixels taller
// (64 and a line a row), the buttons give way to the scroll bar; without lines the way back is 64.
TEST_F(AssetDisplayTest, CtrlIShowsTheTickerAndTheMenuSwitchesBetweenShortAndFullDisplay) {
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market(5)));
    CMDIChild* frame = board->GetFrame();
    ASSERT_TRUE(frame->IsWindowVisible());
    // The dialog frame has no caption: the board's row fills it (no title bar over it).
    EXPECT_FALSE(frame->SubWindow()->windowFlags() & Qt::WindowTitleHint);
    RECT view{};
    board->GetClientRect(&view);
    EXPECT_GE(view.bottom, board->GridRect().bottom);
    Press(Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return !frame->IsWindowVisible(); }));
    Press(Qt::Key_I, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsWindowVisible() != 0; }));

    const std::vector<BoardMenuItem> shortMenu = Menu();
    ASSERT_FALSE(shortMenu.empty());
    EXPECT_EQ(shortMenu[0].text, "&Full Asset Display");
    for (const char* greyed : {"&Columns Visible", "&Rows Visible", "Hide &Grid Lines", "Show &Header", "  Bid &Value"}) {
        const BoardMenuItem* item = Find(shortMenu, greyed);
        ASSERT_NE(item, nullptr) << greyed;
        EXPECT_TRUE(item->greyed) << greyed;
    }
    for (const char* offered : {"Show &Caption", "Switch to Normal Price Precision Font", "System Config&uration",
                                "&Export", "&Copy"}) {
        const BoardMenuItem* item = Find(shortMenu, offered);
        ASSERT_NE(item, nullptr) << offered;
        EXPECT_FALSE(item->greyed) << offered;
    }
    EXPECT_TRUE(Find(shortMenu, "  Bid &Value")->checked);
    // A greyed item does nothing.
    Menu("Bid &Value");
    EXPECT_EQ(grid->GetColumnWidth(1), 150);

    const RECT startFrame = board->FrameRect();
    const RECT startGrid = board->GridRect();
    ASSERT_TRUE(Visible(board->GetRotateButton(0)));
    ASSERT_FALSE(Visible(board->GetScrollBar()));
    Menu("&Full Asset Display");
    EXPECT_EQ(board->IsShortDisplay(), 0);
    EXPECT_EQ(BoardHeight(board->FrameRect()), BoardHeight(startFrame) + 69);
    EXPECT_EQ(BoardWidth(board->FrameRect()), BoardWidth(startFrame));
    EXPECT_EQ(BoardHeight(board->GridRect()), BoardHeight(startGrid) + 69);
    EXPECT_FALSE(Visible(board->GetRotateButton(0)));
    EXPECT_FALSE(Visible(board->GetRotateButton(1)));
    EXPECT_TRUE(Visible(board->GetScrollBar()));

    const std::vector<BoardMenuItem> fullMenu = Menu("Hide &Grid Lines");
    EXPECT_EQ(fullMenu[0].text, "&Short Asset Display");
    EXPECT_FALSE(Find(fullMenu, "&Columns Visible")->greyed);
    EXPECT_EQ(board->GetGridLines(), 0);
    EXPECT_EQ(BoardHeight(board->FrameRect()), BoardHeight(startFrame) + 64);
    Menu("&Short Asset Display");
    EXPECT_EQ(board->IsShortDisplay(), 1);
    EXPECT_EQ(BoardHeight(board->FrameRect()), BoardHeight(startFrame));
    EXPECT_TRUE(Visible(board->GetRotateButton(0)));
    EXPECT_FALSE(Visible(board->GetScrollBar()));
    Menu("&Full Asset Display");
    EXPECT_EQ(BoardHeight(board->FrameRect()), BoardHeight(startFrame) + 64);

    // Escape in the grid hands the keyboard on and leaves the board shown.
    grid->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_Escape, Qt::NoModifier, board->GetSafeWidget());
    EXPECT_FALSE(grid->ClientWidget()->hasFocus());
    shelltest::Settle(50);
    EXPECT_TRUE(frame->IsWindowVisible());
}

// In full display: "Bid &Value" hidden and shown again changes frame and grid by 150 pixels; the
// header adds its height; a row hidden from "&Rows Visible" takes a row (and its line) off the
// frame and goes to the last place, shown again it adds them back.
TEST_F(AssetDisplayTest, ColumnsHeaderAndRowsChangeTheFrameInFullDisplay) {
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market(5)));
    Menu("&Full Asset Display");
    RECT frame = board->FrameRect(), gridRect = board->GridRect();

    Menu("Bid &Value");
    EXPECT_EQ(grid->GetColumnWidth(1), 0);
    EXPECT_EQ(BoardWidth(board->FrameRect()), BoardWidth(frame) - 150);
    EXPECT_EQ(BoardWidth(board->GridRect()), BoardWidth(gridRect) - 150);
    EXPECT_FALSE(Find(Menu(), "  Bid &Value")->checked);
    Menu("Bid &Value");
    EXPECT_EQ(grid->GetColumnWidth(1), 150);
    EXPECT_EQ(BoardWidth(board->FrameRect()), BoardWidth(frame));

    Menu("Show &Header");
    ASSERT_TRUE(grid->IsHeaderVisible());
    const int header = grid->GetHeaderHeight();
    EXPECT_GT(header, 0);
    EXPECT_EQ(BoardHeight(board->FrameRect()), BoardHeight(frame) + header);
    // The header's own column menu toggles "Price Change" without resizing the frame; it comes
    // back 90 wide (the menu command's width is 80).
    QHeaderView* headerView = grid->GetHeaderCtrl()->Header();
    ASSERT_NE(headerView, nullptr);
    const QPoint at(headerView->sectionViewportPosition(4) + headerView->sectionSize(4) / 2, headerView->height() / 2);
    const RECT withHeader = board->FrameRect();
    for (int expected : {0, 90}) {
        platform::SetPopupMenuHook([](const platform::PopupMenuRequest& r) -> UINT {
            for (const auto& i : r.items)
                if (i.id == 54) return 54u;
            return 0u;
        });
        QCursor::setPos(headerView->viewport()->mapToGlobal(at));
        QTest::mouseClick(headerView->viewport(), Qt::RightButton, Qt::NoModifier, at);
        platform::PumpMessages();
        platform::SetPopupMenuHook(nullptr);
        EXPECT_EQ(grid->GetColumnWidth(4), expected);
        EXPECT_EQ(BoardWidth(board->FrameRect()), BoardWidth(withHeader));
    }
    Menu("Hide &Header");
    EXPECT_EQ(BoardHeight(board->FrameRect()), BoardHeight(frame));

    const int third = board->GetRowAt(2);
    const std::string name = grid->GetItemText(third, 0);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(Find(Menu(), "  " + name)->checked);
    Menu(name);
    EXPECT_EQ(grid->GetRowHeight(third), -1);
    EXPECT_EQ(board->GetRowAt(4), third) << "a hidden row goes last";
    EXPECT_EQ(BoardHeight(board->FrameRect()), BoardHeight(frame) - 17);
    EXPECT_EQ(BoardHeight(board->GridRect()), BoardHeight(gridRect) - 17);
    EXPECT_FALSE(Find(Menu(), "  " + name)->checked);
    Menu(name);
    EXPECT_EQ(grid->GetRowHeight(third), 16);
    EXPECT_EQ(BoardHeight(board->FrameRect()), BoardHeight(frame));
}

// With 22 assets the bar scrolls three steps; hiding a row takes 16 off the range, showing it again
// sets the range for 21 rows; a line down on the bar moves the grid's top row.
TEST_F(AssetDisplayTest, RowsHiddenAndShownMoveTheScrollRange) {
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market(22)));
    Menu("&Full Asset Display");
    const int step = board->ScrollStep();
    ASSERT_EQ(step, 17);
    EXPECT_EQ(ScrollMax(), 3 * step);
    const int row = board->GetRowAt(1);
    const std::string name = grid->GetItemText(row, 0);
    Menu(name);
    EXPECT_EQ(ScrollMax(), 3 * step - 16);
    Menu(name);
    EXPECT_EQ(ScrollMax(), 3 * step);

    board->GetScrollBar()->SetFocus();
    QTest::keyClick(board->GetScrollBar()->ClientWidget(), Qt::Key_Down);
    platform::PumpMessages();
    EXPECT_EQ(board->GetScrollPos(), step);
    EXPECT_EQ(grid->GetTopRow(), 1);
}

// The buttons and the arrow keys rotate the rows through the top; a click brings its row to the top.
TEST_F(AssetDisplayTest, ButtonsArrowsAndClicksRotateTheRows) {
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market(3)));
    ASSERT_EQ(Order(), (std::vector<int>{0, 1, 2}));
    auto click = [](CButton* b) {
        QTest::mouseClick(b->ClientWidget(), Qt::LeftButton);
        platform::PumpMessages();
    };
    click(board->GetRotateButton(1));
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));
    click(board->GetRotateButton(0));
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));

    grid->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_Up, Qt::NoModifier, board->GetSafeWidget());
    EXPECT_EQ(Order(), (std::vector<int>{2, 0, 1}));
    Press(Qt::Key_Down, Qt::NoModifier, board->GetSafeWidget());
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2}));

    Menu("&Full Asset Display");
    QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, CellPoint(2, 1));
    platform::PumpMessages();
    EXPECT_EQ(Order()[0], 2);
}

// The price font switches both ways; copy puts the grid's rows on the clipboard; export writes them
// with a header line to the file the dealer chose.
TEST_F(AssetDisplayTest, PriceFontCopyAndExport) {
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market(2)));
    ASSERT_EQ(gApp.m_bAssetWindowPriceFont, 1);
    Menu("Switch to Normal Price Precision Font");
    EXPECT_EQ(gApp.m_bAssetWindowPriceFont, 0);
    for (int c = 1; c < CAssetWindow::kColumnCount; ++c) EXPECT_EQ(grid->GetColumnType(c), 1) << c;
    Menu("Switch to Enlarged Price Precision Font");
    for (int c = 1; c < CAssetWindow::kColumnCount; ++c) EXPECT_EQ(grid->GetColumnType(c), 7) << c;

    const std::string first = grid->GetItemText(0, 0), second = grid->GetItemText(1, 0);
    std::string copied;
    platform::SetClipboardHook({[&](const std::string& text) { copied = text; }, [] { return std::string(); }});
    Menu("&Copy");
    EXPECT_NE(copied.find(first + "\t"), std::string::npos) << copied;
    EXPECT_NE(copied.find(second + "\t"), std::string::npos) << copied;

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zortco-assetexport-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / "AssetDataExport.csv";
    platform::FileDialogRequest asked;
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        asked = r;
        return platform::FileDialogAnswer{true, path.string(), 1};
    });
    Menu("&Export");
    EXPECT_EQ(asked.fileName, "AssetDataExport");
    EXPECT_EQ(asked.filter, "Comma Separated Value Files (*.csv)|*.csv||");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Asset Name"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(first), std::string::npos) << text.str();
    std::filesystem::remove_all(dir);
}

// A stored " " becomes the default layout: the frame at (560, 18)-(797, 39), short display, header
// hidden, grid lines on. The log-off stores the board as it is then and the next logon restores it.
TEST_F(AssetDisplayTest, TheLayoutValueIsDefaultedStoredAtLogOffAndRestored) {
    WriteCurrentUserSetting("IndexWindow-0", " ");
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market(5)));
    ASSERT_TRUE(PumpUntil([] { return CurrentUserSetting("IndexWindow-0") == CAssetWindow::kDefaultLayoutText; }));
    const RECT placed = board->FrameRect();
    EXPECT_EQ(placed.left, 560);
    EXPECT_EQ(placed.top, 18);
    EXPECT_EQ(placed.right, 797);
    // 20 pixels high as stored, held at the frame's least height of 21.
    EXPECT_EQ(placed.bottom, 39);
    EXPECT_EQ(board->IsShortDisplay(), 1);
    EXPECT_FALSE(grid->IsHeaderVisible());
    EXPECT_EQ(board->GetGridLines(), 1);
    // Row 1 is never hidden by the value, whatever it holds.
    EXPECT_EQ(grid->GetRowHeight(1), 16);

    Menu("&Full Asset Display");
    Menu("Bid &Value");
    const RECT shaped = board->FrameRect();
    ASSERT_TRUE(LogOff());
    const std::string stored = CurrentUserSetting("IndexWindow-0");
    char head[64];
    std::snprintf(head, sizeof head, "%d,%d,%d,%d|0| |0|0|", static_cast<int>(shaped.left), static_cast<int>(shaped.top),
                  static_cast<int>(shaped.right), static_cast<int>(shaped.bottom));
    EXPECT_EQ(stored.rfind(head, 0), 0u) << stored;
    EXPECT_NE(stored.find("|1|80|0|90|90|"), std::string::npos) << stored;
    EXPECT_NE(stored.find("|0,0,0,0|0,0,0,0|"), std::string::npos) << "no buttons in full display: " << stored;

    feed.Close();
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market(5)));
    EXPECT_EQ(board->IsShortDisplay(), 0);
    EXPECT_EQ(grid->GetColumnWidth(1), 0);
    EXPECT_TRUE(Visible(board->GetScrollBar()));
    const RECT again = board->FrameRect();
    EXPECT_EQ(again.left, shaped.left);
    EXPECT_EQ(again.top, shaped.top);
    EXPECT_EQ(again.bottom, shaped.bottom);
}

// A stored value whose fields do not parse is logged and leaves the board where the logon put it.
TEST_F(AssetDisplayTest, AValueThatDoesNotParseChangesNothing) {
    WriteCurrentUserSetting("IndexWindow-0", "560,18,x,38|0| |0|0|0:80|1|80|150|90|90|16|16|16|16|16|1,1,574,17|0,0,0,0|0,0,0,0|");
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market(5)));
    EXPECT_EQ(board->IsShortDisplay(), 1);
    EXPECT_NE(board->FrameRect().left, 560);
    EXPECT_NE(ApplicationLogText().find("does not parse"), std::string::npos);
}

// The theme's block: 60 bytes of rectangles and flags, then three texts. Taken back it restores
// the display; a block cut short or whose text runs past its end changes nothing.
TEST_F(AssetDisplayTest, TheViewStateBlockRestoresTheDisplayAndADamagedOneChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market(3)));
    std::vector<uint8_t> block;
    const uint16_t length = board->GetStateBlock(&block);
    ASSERT_GT(length, CAssetWindow::kViewStateHead);
    EXPECT_EQ(length, block.size());
    EXPECT_EQ(block.back(), 0);
    int32_t shortDisplay = 0;
    std::memcpy(&shortDisplay, block.data() + 48, sizeof shortDisplay);
    EXPECT_EQ(shortDisplay, 1);

    Menu("&Full Asset Display");
    Menu("Show &Header");
    std::vector<uint8_t> cut(block.begin(), block.begin() + 40);
    std::vector<uint8_t> open(block.begin(), block.end() - 1);
    open.back() = 'x';
    for (const std::vector<uint8_t>* damaged : {&cut, &open}) {
        board->ApplyThemeState(damaged->data(), damaged->size());
        EXPECT_EQ(board->IsShortDisplay(), 0);
        EXPECT_TRUE(grid->IsHeaderVisible());
    }
    board->ApplyThemeState(block.data(), block.size());
    EXPECT_EQ(board->IsShortDisplay(), 1);
    EXPECT_FALSE(grid->IsHeaderVisible());
    EXPECT_TRUE(Visible(board->GetRotateButton(0)));
    EXPECT_FALSE(Visible(board->GetScrollBar()));
}
