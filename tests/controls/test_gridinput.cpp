// The grid core answering the user without a screen: clicks, drags and keys with their
// notifications, scrolling (also with frozen columns), block export, sorting and the header menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/common/temp_home.h"
#include "tests/controls/grid_fixture.h"

namespace {

constexpr UINT kNotifyClicks = 0x1000 | 0x2000 | 0x20000000;  // codes 1, 2 and 18

// Client y of display row p, x of display column q (rows 16 + 1, columns 72 + 1, header 15).
int Y(int p) { return 15 + 17 * p + 5; }
int X(int q) { return 73 * q + 5; }

std::vector<UINT> Codes(const FakeGridHost& host) {
    std::vector<UINT> codes;
    for (const GRIDNOTIFY& n : host.notes) codes.push_back(n.hdr.code);
    return codes;
}

void Fill(CGridCore& c) {
    for (int r = 0; r < c.GetRowCount(); ++r)
        for (int col = 0; col < c.GetColumnCount(); ++col)
            c.SetItemText(r, col, "r" + std::to_string(r) + "c" + std::to_string(col));
}

// The texts of column 1 in display order.
std::string DisplayOrder(CGridCore& c, int column) {
    std::string out;
    for (int r : c.GetRowOrderArray()) out += c.GetItemText(r, column) + " ";
    return out;
}

TEST(GridMouse, AClickSelectsTheRowAndTellsTheOwnerInOrder) {
    Grid g(5, 3, kLines | GO_HEADERVISIBLE | GO_SCROLLING | kNotifyClicks);
    CGridCore& c = g.core;
    c.MouseButtonDown(GN_LBUTTONDOWN, MK_LBUTTON, X(1), Y(2));
    c.LeftButtonUp(0, X(1), Y(2));
    EXPECT_EQ(Codes(g.host), (std::vector<UINT>{GN_LBUTTONDOWN, GN_SELCHANGE, GN_LBUTTONUP, GN_SELCHANGE}));
    const GRIDNOTIFY& down = g.host.notes[0];
    EXPECT_EQ(down.row * 10 + down.column, 21);
    EXPECT_EQ(down.value, static_cast<int32_t>(MK_LBUTTON));
    const GRIDNOTIFY& sel = g.host.notes[1];
    EXPECT_EQ(sel.row, 2);
    EXPECT_EQ(sel.value, 1);   // a row was selected
    EXPECT_EQ(sel.extra, -1);  // nothing was selected before
    EXPECT_EQ(g.host.notes[3].extra, 2);
    EXPECT_EQ(c.GetSelectedRow(), 2);
    EXPECT_EQ(c.GetSelectionKind(), 1);
    EXPECT_EQ(RectText(c.GetSelectionRect()), "0,48,219,66");

    // With keep-selection on, a press below the rows selects nothing; the release then takes the
    // row that the hit test gives there (the last one).
    c.SetKeepSelection(1);
    g.host.notes.clear();
    c.MouseButtonDown(GN_LBUTTONDOWN, MK_LBUTTON, X(0), Y(8));
    EXPECT_EQ(Codes(g.host), (std::vector<UINT>{GN_LBUTTONDOWN}));
    c.LeftButtonUp(0, X(0), Y(8));
    EXPECT_EQ(c.GetSelectedRow(), 4);
}

TEST(GridMouse, ARowSelectedWithinAColumnRangeIsFramedOverTheRange) {
    Grid g(3, 4, kLines | GO_HEADERVISIBLE | GO_SHOWSELECTION);
    CGridCore& c = g.core;
    EXPECT_EQ(c.SetHighlightColumnRange(1, 4), 0);
    c.SelectRow(1, 1, 1, 2);
    EXPECT_EQ(RectText(c.GetSelectionRect()), "73,31,219,49");
    // The frame follows the columns when they change after the selection.
    c.SetColumnWidth(0, 50);
    const std::vector<std::string> ops = RecordPaint(c, RECT{0, 0, 400, 200});
    const std::string frameLeft = "fill 51,32,1,16 " + Hex(c.GetSelectionBkColor());
    std::string frame;
    for (const std::string& op : ops)
        if (op.find(Hex(c.GetSelectionBkColor())) != std::string::npos) frame += op + ";";
    EXPECT_NE(frame.find(frameLeft), std::string::npos) << frame;
}

TEST(GridMouse, ShiftAndCtrlDragsMarkBlocksThatExportAsTheyShow) {
    Grid g(5, 3, kLines | GO_HEADERVISIBLE | GO_SCROLLING | GO_BLOCKSELECTION | 0x100000 | kNotifyClicks);
    CGridCore& c = g.core;
    Fill(c);
    // Shift: whole rows from the anchor row down to the row under the mouse.
    c.MouseButtonDown(GN_LBUTTONDOWN, MK_LBUTTON, X(1), Y(1));
    c.MouseMoved(MK_LBUTTON | MK_SHIFT, X(1), Y(1));
    g.host.notes.clear();
    c.MouseMoved(MK_LBUTTON | MK_SHIFT, X(1), Y(3));
    EXPECT_EQ(Codes(g.host), (std::vector<UINT>{GN_MOUSEMOVE, GN_SELCHANGE}));
    EXPECT_EQ(g.host.notes[0].value, static_cast<int32_t>(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(c.GetBlockFirstRow() * 1000 + c.GetBlockFirstColumn() * 100 + c.GetBlockLastRow() * 10 + c.GetBlockLastColumn(),
              1032);
    EXPECT_EQ(c.GetSelectedRow(), 3);
    std::string text;
    ASSERT_EQ(c.ExportSelection(nullptr, 0, &text), 1);
    EXPECT_EQ(text, "r1c0\tr1c1\tr1c2\nr2c0\tr2c1\tr2c2\nr3c0\tr3c1\tr3c2");

    // A new press clears the block; Ctrl marks from the anchor cell, also up and to the left.
    c.MouseButtonDown(GN_LBUTTONDOWN, MK_LBUTTON, X(2), Y(2));
    EXPECT_EQ(c.GetBlockFirstRow(), -1);
    c.MouseMoved(MK_LBUTTON | MK_CONTROL, X(2), Y(2));
    c.MouseMoved(MK_LBUTTON | MK_CONTROL, X(1), Y(0));
    EXPECT_EQ(c.GetBlockFirstRow() * 1000 + c.GetBlockFirstColumn() * 100 + c.GetBlockLastRow() * 10 + c.GetBlockLastColumn(),
              2201);
    ASSERT_EQ(c.ExportSelection(nullptr, 0, &text), 1);  // the rows are put in order first
    EXPECT_EQ(text, "\n\n");  // reversed columns give lines without cells
    c.SelectBlock(0, 1, 2, 2);
    ASSERT_EQ(c.ExportSelection(nullptr, 0, &text), 1);
    EXPECT_EQ(text, "r0c1\tr0c2\nr1c1\tr1c2\nr2c1\tr2c2");

    // Without the button held nothing is marked.
    c.ClearBlock();
    c.LeftButtonUp(0, X(0), Y(0));
    c.MouseMoved(MK_SHIFT, X(0), Y(4));
    EXPECT_EQ(c.GetBlockFirstRow(), -1);
}

TEST(GridMouse, RowDragMovesTheRowWhereItIsReleased) {
    Grid g(5, 2, kLines | GO_HEADERVISIBLE | GO_SCROLLING | GO_ROWDRAG);
    CGridCore& c = g.core;
    Fill(c);
    c.MouseButtonDown(GN_LBUTTONDOWN, MK_LBUTTON, X(0), Y(1));
    c.MouseMoved(MK_LBUTTON, X(0), Y(1));
    EXPECT_EQ(c.GetDraggedRow(), 1);
    c.MouseMoved(MK_LBUTTON, X(0), Y(3));
    EXPECT_EQ(c.GetDropRow(), 3);
    c.LeftButtonUp(0, X(0), Y(3));
    EXPECT_EQ(c.IsDraggingRow(), 0);
    EXPECT_EQ(DisplayOrder(c, 0), "r0c0 r2c0 r3c0 r1c0 r4c0 ");
    EXPECT_EQ(c.GetSelectedRow(), 1);
}

TEST(GridMouse, AnOwnerThatAnswersZeroStopsTheGrid) {
    Grid g(30, 12, kLines | GO_HEADERVISIBLE | GO_SCROLLING | kNotifyClicks | 0x40000);
    CGridCore& c = g.core;
    c.SetNotifyScroll(1);
    g.host.answer = 0;
    c.MouseButtonDown(GN_LBUTTONDOWN, MK_LBUTTON, X(0), Y(2));
    EXPECT_EQ(c.GetSelectedRow(), -1);
    // The release selects whatever the owner says.
    c.LeftButtonUp(0, X(0), Y(2));
    EXPECT_EQ(c.GetSelectedRow(), 2);
    EXPECT_EQ(c.KeyPressed(VK_DOWN, 0), 0);
    EXPECT_EQ(c.GetSelectedRow(), 2);
    c.VScroll(SB_LINEDOWN, 0);
    c.HScroll(SB_LINERIGHT, 0);
    EXPECT_EQ(c.GetTopRow() * 100 + c.GetLeftColumn(), 0);
    EXPECT_EQ(g.host.timer, 0);
    g.host.answer = 1;
    EXPECT_EQ(c.KeyPressed(VK_DOWN, 0), 1);
    EXPECT_EQ(c.GetSelectedRow(), 3);
    const GRIDNOTIFY& key = g.host.notes[g.host.notes.size() - 2];
    EXPECT_EQ(key.hdr.code, static_cast<UINT>(GN_KEYDOWN));
    EXPECT_EQ(key.extra, static_cast<LPARAM>(VK_DOWN));
}

TEST(GridKeys, ArrowsAtTheEdgesStopWrapOrSwitchMode) {
    Grid g(5, 3, kLines | GO_HEADERVISIBLE | GO_SCROLLING);
    CGridCore& c = g.core;
    struct Case {
        int wrap;
        int fromRow;
        UINT key;
        int expected;
    } cases[] = {
        {0, 0, VK_UP, 0}, {1, 0, VK_UP, 4}, {0, 4, VK_DOWN, 4}, {1, 4, VK_DOWN, 0}, {0, 2, VK_UP, 1}, {0, 2, VK_DOWN, 3},
    };
    for (const Case& k : cases) {
        c.SetWrapAround(k.wrap);
        c.SelectRow(k.fromRow);
        c.KeyPressed(k.key, 0);
        EXPECT_EQ(c.GetSelectedRow(), k.expected) << k.wrap << " " << k.fromRow << " " << k.key;
    }
    // In column mode Up at the first row selects the first row (and so a row).
    c.SetWrapAround(0);
    c.SelectRow(0);
    c.SelectColumn(1);
    ASSERT_EQ(c.GetSelectionKind(), 2);
    c.KeyPressed(VK_UP, 0);
    EXPECT_EQ(c.GetSelectionKind(), 1);
    EXPECT_EQ(c.GetSelectedRow(), 0);

    // Column keys: Left and Right move the column selection.
    c.SetColumnKeys(1);
    c.SelectColumn(0);
    c.KeyPressed(VK_LEFT, 0);
    EXPECT_EQ(c.GetSelectedColumn(), 0);
    c.KeyPressed(VK_RIGHT, 0);
    c.KeyPressed(VK_RIGHT, 0);
    c.KeyPressed(VK_RIGHT, 0);
    EXPECT_EQ(c.GetSelectedColumn(), 2);
    c.SetWrapAround(1);
    c.KeyPressed(VK_RIGHT, 0);
    EXPECT_EQ(c.GetSelectedColumn(), 0);

    // Ctrl+A marks every cell; Page Down without a row selects the first shown one.
    g.host.keys[VK_CONTROL] = -128;
    c.KeyPressed('A', 0);
    EXPECT_EQ(c.GetBlockLastRow() * 10 + c.GetBlockLastColumn(), 42);
    g.host.keys.clear();
    c.SelectRow(-1);
    c.KeyPressed(VK_NEXT, 0);
    EXPECT_EQ(c.GetSelectedRow(), 0);
}

TEST(GridScroll, LinesMoveTheViewAndTheSelectionFollowsOnTheTimer) {
    Grid g(30, 3, kLines | GO_HEADERVISIBLE | GO_SCROLLING);
    CGridCore& c = g.core;
    c.SelectRow(0);
    c.VScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(c.GetTopRow(), 1);
    EXPECT_EQ(c.GetVertScrollPos(), 17);
    EXPECT_EQ(c.GetSelectedRow(), 0);  // not yet
    EXPECT_EQ(g.host.timer, 1);
    c.VScroll(SB_LINEDOWN, 0);
    c.VScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(c.GetPendingRow(), 3);
    c.TimerTick(1);
    EXPECT_EQ(c.GetSelectedRow(), 3);
    EXPECT_EQ(g.host.timer, 0);
    c.VScroll(SB_LINEUP, 0);
    c.VScroll(SB_LINEUP, 0);
    c.VScroll(SB_LINEUP, 0);
    EXPECT_EQ(c.GetTopRow(), 0);
    c.VScroll(SB_LINEUP, 0);  // at the first row: nothing
    EXPECT_EQ(c.GetTopRow(), 0);

    // The wheel: three lines a notch, or a page.
    c.Wheel(120);
    EXPECT_EQ(g.host.posts, (std::vector<std::string>{"277 0", "277 0", "277 0"}));
    g.host.posts.clear();
    c.SetWheelLines(-1);
    c.Wheel(-120);
    EXPECT_EQ(g.host.posts, (std::vector<std::string>{"277 3"}));
}

TEST(GridScroll, PagesStayInRangeAtBothEnds) {
    Grid g(30, 3, kLines | GO_HEADERVISIBLE | GO_SCROLLING);
    CGridCore& c = g.core;
    // Ten rows fit (15 + 10 x 17 = 185 of 200).
    c.SelectRow(29);
    c.VScroll(SB_BOTTOM, 0);
    EXPECT_EQ(c.GetTopRow(), 20);
    for (int i = 0; i < 3; ++i) c.VScroll(SB_PAGEDOWN, 0);
    EXPECT_EQ(c.GetTopRow(), 20);
    EXPECT_EQ(c.GetSelectedRow(), 29);
    c.SelectRow(21);
    for (int i = 0; i < 5; ++i) {
        c.VScroll(SB_PAGEUP, 0);
        EXPECT_GE(c.GetTopRow(), 0);
        EXPECT_GE(c.GetSelectedRow(), 0);
    }
    EXPECT_EQ(c.GetTopRow(), 0);
    EXPECT_EQ(c.GetSelectedRow(), 1);  // moved as far as the view
    for (int i = 0; i < 5; ++i) c.KeyPressed(VK_NEXT, 0);
    EXPECT_EQ(c.GetTopRow(), 20);
    EXPECT_LE(c.GetSelectedRow(), 29);
    // The thumb: the row whose top reaches the position.
    c.VScroll(SB_THUMBTRACK, 17 * 7);
    EXPECT_EQ(c.GetTopRow(), 7);
    c.VScroll(SB_TOP, 0);
    EXPECT_EQ(c.GetTopRow(), 0);
    EXPECT_EQ(c.GetVertScrollPos(), 0);
}

TEST(GridScroll, FrozenColumnsStayWhileTheOthersAreParked) {
    Grid g(3, 10, kLines | GO_HEADERVISIBLE | GO_SCROLLING);
    CGridCore& c = g.core;
    c.FreezeColumns(1);  // columns 0 and 1
    ASSERT_EQ(c.GetFrozenWidth(), 146);
    c.HScroll(SB_LINERIGHT, 0);
    EXPECT_EQ(c.GetFrozenBoundaryColumn(), 3);
    EXPECT_EQ(c.GetCellRect(0, 0).left, 0);
    EXPECT_EQ(c.GetCellRect(0, 1).left, 73);
    EXPECT_EQ(c.GetCellRect(0, 3).left, 146);
    EXPECT_EQ(c.GetHorzScrollPos(), 146 + 73);

    // The right end parks just enough columns to show the last one, and stays there.
    for (int i = 0; i < 2; ++i) {
        c.HScroll(SB_RIGHT, 0);
        EXPECT_EQ(c.GetFrozenBoundaryColumn(), 7);
        EXPECT_LE(c.GetCellRect(0, 9).right, 400);
        EXPECT_EQ(c.GetCellRect(0, 0).left, 0);
    }
    c.HScroll(SB_LINERIGHT, 0);
    EXPECT_EQ(c.GetFrozenBoundaryColumn(), 7);

    c.HScroll(SB_LINELEFT, 0);
    EXPECT_EQ(c.GetFrozenBoundaryColumn(), 6);
    c.HScroll(SB_LEFT, 0);
    EXPECT_EQ(c.GetFrozenBoundaryColumn(), 2);
    for (int col = 0; col < 10; ++col) EXPECT_EQ(c.GetColumnWidth(col), 72);
    EXPECT_EQ(c.GetHorzScrollPos(), 146);
    // A page parks what fits right of the frozen part (254 pixels: three columns).
    c.HScroll(SB_PAGERIGHT, 0);
    EXPECT_EQ(c.GetFrozenBoundaryColumn(), 5);
    c.HScroll(SB_PAGELEFT, 0);
    EXPECT_EQ(c.GetFrozenBoundaryColumn(), 2);

    // Without frozen columns the left column moves, and the right end shows the last column.
    c.UnfreezeColumns();
    c.HScroll(SB_RIGHT, 0);
    EXPECT_EQ(c.GetLeftColumn(), 5);
    EXPECT_LE(c.GetCellRect(0, 9).right, 400);
    c.HScroll(SB_LINERIGHT, 0);
    EXPECT_EQ(c.GetLeftColumn(), 5);
    c.HScroll(SB_PAGELEFT, 0);
    EXPECT_EQ(c.GetLeftColumn(), 0);
}

TEST(GridExport, AFileGetsQuotedCsvAndNoBlockLeavesItAlone) {
    TempHome home;
    Grid g(3, 3, kLines | GO_HEADERVISIBLE);
    CGridCore& c = g.core;
    const char* texts[3][3] = {{"a,b", "say \"hi\"", "two\nlines"}, {"d", "", "f"}, {"x", "y", "z"}};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) c.SetItemText(r, col, texts[r][col]);
    c.SetColumnTitle(0, "Name");
    c.SetColumnTitle(1, "Note");
    c.SetColumnTitle(2, "Text");
    const std::string path = (home.path() / "block.csv").string();
    {
        std::ofstream(path) << "kept";
    }
    EXPECT_EQ(c.ExportSelection(path.c_str(), 1, nullptr), 0);  // no block yet
    std::stringstream before;
    before << std::ifstream(path).rdbuf();
    EXPECT_EQ(before.str(), "kept");

    c.SelectBlock(0, 0, 1, 2);
    ASSERT_EQ(c.ExportSelection(path.c_str(), 1, nullptr), 1);
    std::stringstream written;
    written << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(written.str(), "Name,Note,Text\n\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\nd,,f");
    if (std::system("command -v python3 >/dev/null 2>&1") == 0) {
        const std::string check =
            "python3 -c \"import csv,sys; rows=list(csv.reader(open(sys.argv[1], newline=''))); "
            "sys.exit(0 if rows==[['Name','Note','Text'],['a,b','say \\\"hi\\\"','two\\nlines'],['d','','f']] else 1)\" " +
            path;
        EXPECT_EQ(std::system(check.c_str()), 0);
    }

    // A file that cannot be made: the box, then the clipboard's TAB-separated text.
    std::string clip;
    EXPECT_EQ(c.ExportSelection((home.path() / "no" / "such.csv").string().c_str(), 0, &clip), 1);
    ASSERT_EQ(g.host.messages.size(), 1u);
    EXPECT_NE(g.host.messages[0].find("Couldn't open file \""), std::string::npos);
    EXPECT_NE(g.host.messages[0].find("\".\nCopying content to clip board instead!"), std::string::npos);
    EXPECT_EQ(clip, "a,b\t\"say \"\"hi\"\"\"\t\"two\nlines\"\nd\t\tf");

    // The copy key: the block with its titles on the clipboard.
    g.host.keys[VK_CONTROL] = -128;
    c.KeyPressed('C', 0);
    EXPECT_EQ(g.host.clipboard.substr(0, 15), "Name\tNote\tText\n");
}

TEST(GridExport, BlockTextPadsColumnsAndTypeAheadFindsRows) {
    Grid g(4, 2, kLines | GO_HEADERVISIBLE);
    CGridCore& c = g.core;
    const char* names[] = {"Beta", "Alpha", "Bravo", "Bison"};
    for (int r = 0; r < 4; ++r) {
        c.SetItemText(r, 0, names[r]);
        c.SetItemText(r, 1, std::to_string(r * 100));
    }
    c.SetItemAlign(2, 1, 1);
    c.SetColumnTitle(0, "Nam");
    c.SetColumnTitle(1, "Qty");
    std::vector<std::string> lines;
    ASSERT_EQ(c.GetBlockText(&lines, 0, 0, 2, 1, 1, 1, "|"), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{" Nam |Qty", "Beta |0  ", "Alpha|100", "Bravo|200"}));
    EXPECT_EQ(c.GetBlockText(&lines, -3, 0, 1, 1, 0, 1, "|"), 0);  // no block

    c.SelectRow(0);
    EXPECT_EQ(c.FindRowByTyping('B', 0), 2);
    EXPECT_EQ(c.FindRowByTyping('B', 0), 3);
    EXPECT_EQ(c.FindRowByTyping('I', 0), 3);  // "BBI" matches nothing: stays
    EXPECT_EQ(c.FindRowByChar('A', 0), 1);
    EXPECT_EQ(CGridCore::IsTypeAheadKey(VK_LEFT), 0);
}

TEST(GridSort, AscendingThenDescendingKeepsEqualKeysInOrder) {
    Grid g(7, 2, kLines | GO_HEADERVISIBLE);
    CGridCore& c = g.core;
    c.SetColumnType(0, 1);
    const char* values[] = {"10.25", "9.5", "", "9.5", "3", "10.25", "9.5"};
    for (int r = 0; r < 7; ++r) {
        c.SetItemText(r, 0, values[r]);
        c.SetItemText(r, 1, std::string(1, static_cast<char>('a' + r)));
    }
    c.SortByColumn(0, 1);
    EXPECT_EQ(DisplayOrder(c, 1), "e b d g a f c ");
    c.SortByColumn(0, 2);
    EXPECT_EQ(DisplayOrder(c, 1), "a f b d g e c ");  // the empty cell stays last
    // The header: the same column flips, another sorts ascending and is selected.
    c.OnHeaderNotify(HDN_ITEMCLICK, 0, 0);
    EXPECT_EQ(DisplayOrder(c, 1), "e b d g a f c ");
    c.OnHeaderNotify(HDN_ITEMCLICK, 1, 0);
    EXPECT_EQ(DisplayOrder(c, 1), "a b c d e f g ");
    EXPECT_EQ(c.GetSelectionKind(), 2);
    EXPECT_EQ(c.GetSelectedColumn(), 1);

    // Market-watch mode asks, and No leaves the order.
    c.SetMarketWatchMode(1);
    g.host.yesNo = 0;
    c.SortByColumn(0, 1);
    EXPECT_EQ(DisplayOrder(c, 1), "a b c d e f g ");
    ASSERT_EQ(g.host.messages.size(), 1u);
}

TEST(GridSort, MixedAndBrokenKeysStillSortConsistently) {
    // Texts that are no numbers or no dates, and many equal keys: the order is a strict weak one,
    // so every column type sorts to a sequence that compares in order.
    Grid g(200, 2, kLines | GO_HEADERVISIBLE);
    CGridCore& c = g.core;
    const char* samples[] = {"nan", "", "05JAN2024", "28DEC2023", "short", "7", "-3", "inf", "12", "05JAN2024", "x"};
    for (int r = 0; r < 200; ++r) c.SetItemText(r, 0, samples[(r * 7) % 11]);
    for (UINT type : {0u, 1u, 4u, 5u}) {
        c.SetColumnType(0, type);
        for (int flags : {1, 2}) {
            c.SortByColumn(0, flags);
            const std::vector<int>& order = c.GetRowOrderArray();
            for (size_t i = 1; i < order.size(); ++i)
                ASSERT_LE(c.CompareRows(order[i - 1], order[i]), 0) << type << " " << flags << " " << i;
        }
    }
    c.SetColumnType(0, 4);
    c.SortByColumn(0, 1);
    EXPECT_EQ(c.GetItemText(c.GetRowOrderArray()[0], 0), "28DEC2023");

    // Blocks between empty rows are sorted each in place.
    Grid b(7, 1, kLines | GO_HEADERVISIBLE);
    const char* blocks[] = {"c", "a", "", "z", "y", "", "m"};
    for (int r = 0; r < 7; ++r) b.core.SetItemText(r, 0, blocks[r]);
    b.core.SortByColumn(0, 1 | 0x10);
    EXPECT_EQ(DisplayOrder(b.core, 0), "a c  y z  m ");
}

TEST(GridHeaderMenu, ItemsHideAndShowColumnsAndTheLayoutRecordsIt) {
    Grid g(2, 25, kLines | GO_HEADERVISIBLE);
    CGridCore& c = g.core;
    std::vector<CGridCore::MenuEntry> items = c.HeaderMenuEntries();
    ASSERT_EQ(items.size(), 21u);
    EXPECT_EQ(items[8].label.substr(0, 5), "&9   ");
    EXPECT_EQ(items[9].label.substr(0, 4), "1&0 ");
    EXPECT_EQ(items[10].label.substr(0, 5), "&A   ");
    EXPECT_EQ(items[20].label, "&More...");
    EXPECT_TRUE(items[1].checked);

    c.SetItemText(0, 1, "wide text");
    std::string shown, hidden, again;
    c.GetColumnLayout(shown);
    ASSERT_EQ(c.HeaderMenuCommand(51), 1);
    EXPECT_EQ(c.GetColumnWidth(1), -1);
    c.GetColumnLayout(hidden);
    EXPECT_NE(hidden, shown);
    EXPECT_FALSE(c.HeaderMenuEntries()[1].checked);
    c.HeaderMenuCommand(51);
    EXPECT_EQ(c.GetColumnWidth(1), 9 * 6 + 4);  // its widest text
    c.GetColumnLayout(again);
    EXPECT_NE(again, hidden);
    // A layout read back hides the column again.
    EXPECT_EQ(c.SetColumnLayout(hidden), 1);
    EXPECT_EQ(c.GetColumnWidth(1), -1);

    // Fit: columns without text are hidden, the others take their widest text.
    Grid f(2, 3, kLines | GO_HEADERVISIBLE);
    f.core.SetItemText(0, 0, "abc");
    f.core.SetItemText(1, 1, "");
    f.core.SetItemText(0, 1, "");
    f.core.SetFitMenu(1);
    EXPECT_EQ(f.core.HeaderMenuEntries()[3].label, "Si&ze Columns to Fit Data");
    f.core.HeaderMenuCommand(70);
    EXPECT_EQ(f.core.GetColumnWidth(0), 22);
    EXPECT_EQ(f.core.GetColumnWidth(1), -1);
}

TEST(GridToolTips, ACellShowsItsTextOnlyWhenItDoesNotFit) {
    Grid g(2, 2, kLines | GO_HEADERVISIBLE);
    CGridCore& c = g.core;
    c.SetItemText(0, 0, "short");                      // 30 of 72 pixels
    c.SetItemText(1, 0, "a text much wider than 72");  // 150 pixels
    c.SetColumnTitle(1, "Ask");
    std::string text;
    EXPECT_EQ(c.ToolTipText(-1, X(0), Y(0), text), 0);
    EXPECT_EQ(c.ToolTipText(-1, X(0), Y(1), text), 1);
    EXPECT_EQ(text, "a text much wider than 72");
    EXPECT_EQ(c.ToolTipText(1, 0, 0, text), 1);  // a header item: its title
    EXPECT_EQ(text, "Ask");
    // With the tooltip notification on, the owner's 0 gives no tip.
    c.SetNotifyToolTip(1);
    g.host.answer = 0;
    EXPECT_EQ(c.ToolTipText(-1, X(0), Y(1), text), 0);
    ASSERT_EQ(g.host.notes.size(), 1u);
    EXPECT_EQ(g.host.notes[0].hdr.code, static_cast<UINT>(GN_TOOLTIP));
    EXPECT_EQ(g.host.notes[0].row * 10 + g.host.notes[0].value, 12);
    EXPECT_EQ(c.ToolTipText(-1, X(0), Y(5), text), 0);  // below the rows
}

}  // namespace
