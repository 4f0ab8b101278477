// The grid divider over a grid of two sides: the highlight moves between the sides on Tab and
// Shift+Tab and leaves the grid with a code, clicks pick a side, and Up and Down keep the rows.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <memory>

#include "controls/griddivider.h"
#include "controls/gridctrl.h"
#include "platform/keys.h"

namespace {

class GridDividerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.Create("Chain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 600, 300}, nullptr, 0));
        RECT rect{0, 0, 580, 200};
        GRIDCREATE c;
        c.rect = &rect;
        c.parent = &owner;
        c.id = 9;
        c.style = WS_CHILD | WS_VISIBLE;
        c.rows = 4;
        c.columns = 7;  // calls 0-2, strike 3, puts 4-6
        c.options = GO_HORZLINES | GO_VERTLINES | GO_SHOWSELECTION | GO_SCROLLING;
        grid = std::make_unique<CGridCtrl>(c);
        ASSERT_EQ(divider.Attach(grid.get(), 0, 2, 4, 6), 1);
    }
    void TearDown() override {
        platform::ResetKeyState();
        grid.reset();
        owner.DestroyWindow();
    }
    int Key(UINT vk, bool shift = false) {
        platform::ResetKeyState();
        if (shift) platform::NoteKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier));
        GRIDNOTIFY n{};
        n.hdr.code = GN_KEYDOWN;
        n.extra = static_cast<LPARAM>(vk);
        int handled = -1, code = -1;
        divider.HandleKey(n, handled, code);
        EXPECT_EQ(handled, 1);
        return code;
    }
    // The highlight lies over the side's columns (its frame takes the line after the last one).
    void ExpectHighlightOn(int first, int last) {
        const RECT sel = grid->GetSelectionRect();
        EXPECT_EQ(sel.left, grid->GetColumnRect(first).left);
        EXPECT_NEAR(sel.right, grid->GetColumnRect(last).right, 1);
    }

    CWidgetWnd owner;
    std::unique_ptr<CGridCtrl> grid;
    CGridDivider divider;
};

TEST_F(GridDividerTest, TabAndShiftTabMoveBetweenTheSidesAndOutOfTheGrid) {
    divider.SelectSide(1, 2, 1);
    ExpectHighlightOn(0, 2);
    EXPECT_EQ(Key(VK_TAB), GDK_NONE);
    EXPECT_EQ(divider.GetActiveSide(), 2);
    EXPECT_EQ(grid->GetSelectedRow(), 2);
    ExpectHighlightOn(4, 6);
    EXPECT_EQ(Key(VK_TAB), GDK_TAB_OUT);
    EXPECT_EQ(divider.GetActiveSide(), 0);
    EXPECT_EQ(grid->GetSelectedRow(), -1);
    EXPECT_EQ(Key(VK_TAB), GDK_NONE);  // nothing while no side is active
    EXPECT_EQ(divider.GetActiveSide(), 0);
    divider.Activate();  // back on side 1, on the row it had
    EXPECT_EQ(divider.GetActiveSide(), 1);
    EXPECT_EQ(grid->GetSelectedRow(), 2);
    EXPECT_EQ(Key(VK_TAB), GDK_NONE);
    EXPECT_EQ(Key(VK_TAB, true), GDK_NONE);
    EXPECT_EQ(divider.GetActiveSide(), 1);
    ExpectHighlightOn(0, 2);
    EXPECT_EQ(Key(VK_TAB, true), GDK_SHIFT_TAB_OUT);
    EXPECT_EQ(divider.GetActiveSide(), 0);
}

TEST_F(GridDividerTest, KeysTheOwnerHandlesGiveTheirCodes) {
    const std::pair<UINT, int> table[] = {{VK_ESCAPE, GDK_ESCAPE}, {VK_HOME, GDK_HOME},       {VK_END, GDK_END},
                                          {VK_PRIOR, GDK_PAGE_UP}, {VK_NEXT, GDK_PAGE_DOWN}, {'A', GDK_NONE}};
    for (const auto& [vk, code] : table) EXPECT_EQ(Key(vk), code) << vk;
}

TEST_F(GridDividerTest, UpAndDownStopAtTheEndsAndClicksPickASide) {
    divider.SelectSide(2, 0, 1);
    Key(VK_UP);
    EXPECT_EQ(divider.GetSideRow(1), 0);
    EXPECT_EQ(divider.GetSideRow(2), 0);
    Key(VK_DOWN);
    EXPECT_EQ(divider.GetSideRow(2), 1);
    divider.SelectLastRow();
    EXPECT_EQ(grid->GetSelectedRow(), 3);
    Key(VK_DOWN);
    EXPECT_EQ(divider.GetSideRow(1), 3);
    EXPECT_EQ(divider.GetSideRow(2), 3);
    // A click on the strike column between the sides changes nothing.
    GRIDNOTIFY click{};
    click.hdr.code = GN_LBUTTONDOWN;
    click.row = 1;
    click.column = 3;
    int handled = -1, code = -1;
    divider.OnGridClick(click, handled, code);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(divider.GetActiveSide(), 2);
    EXPECT_EQ(grid->GetSelectedRow(), 3);
    click.column = 1;
    divider.OnGridClick(click, handled, code);
    EXPECT_EQ(divider.GetActiveSide(), 1);
    EXPECT_EQ(grid->GetSelectedRow(), 1);
    ExpectHighlightOn(0, 2);
    divider.SelectFirstRow();
    EXPECT_EQ(grid->GetSelectedRow(), 0);
    EXPECT_FALSE(divider.IsValidRow(4));
    divider.Reset();
    EXPECT_EQ(divider.GetActiveSide(), 1);
    EXPECT_EQ(grid->GetSelectedRow(), 0);
}

}  // namespace
