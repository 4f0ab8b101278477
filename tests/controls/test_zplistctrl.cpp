// The portfolio monitor's list: row colours from the owner's records, the header's column menu,
// the original widths, the widths as text, and header clicks that stop at the list.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "controls/zplistctrl.h"
#include "platform/menu.h"

namespace {

// Keeps the codes of the notifications that the base class leaves over, so a test can tell what a
// list passes on to its owner from what it took.
class ListOwner : public CWidgetWnd {
public:
    std::vector<UINT> codes;
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        if (CWidgetWnd::OnNotify(w, l, r)) return TRUE;  // what the list took for itself
        codes.push_back(reinterpret_cast<const NMHDR*>(l)->code);
        return FALSE;
    }
};

// The colour has to stay the first member: a row's item data is just the address of such a record,
// and the list, which cannot know this type, finds the colour by its place.
struct MonitorRow {
    COLORREF colour;
    int other;
};

class ZPListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.Create("Monitor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 600, 300}, nullptr, 0));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 580, 280}, &owner, 1057));
    }
    void TearDown() override {
        // The hook set by the menu test captures its locals by reference, so it must be gone
        // before another test can open a menu.
        platform::SetPopupMenuHook(nullptr);
        list.DestroyWindow();
        owner.DestroyWindow();
    }
    void Columns(int n, int width = 40) {
        for (int i = 0; i < n; ++i) list.InsertColumn(i, "C" + std::to_string(i), LVCFMT_LEFT, width);
    }
    QColor Cell(int row, int column) {
        RECT r{};
        list.GetSubItemRect(row, column, LVIR_BOUNDS, &r);
        // Samples the middle pixel of the cell in a picture of the whole list. The tests read
        // columns 1 and 2, which are given no text that could cover the background there.
        return QColor(list.GetSafeWidget()->grab().toImage().pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }

    ListOwner owner;
    CZPListCtrl list;
};

TEST_F(ZPListCtrlTest, RowsTakeTheColourOfTheirRecordOrWhite) {
    Columns(3, 80);
    MonitorRow red{RGB(220, 0, 0), 0};
    list.InsertItem(0, "NIVRA");
    list.InsertItem(1, "BANKNIVRA");
    list.SetItemData(0, reinterpret_cast<DWORD_PTR>(&red));
    list.SetBkColor(RGB(0, 0, 90));
    list.SetTextBkColor(RGB(0, 0, 90));
    EXPECT_EQ(Cell(0, 2), QColor(0, 0, 90));  // row colours off: the list's own
    list.ModifyListFlags(1, 0);
    EXPECT_EQ(Cell(0, 2), QColor(220, 0, 0));
    EXPECT_EQ(Cell(1, 2), QColor(255, 255, 255));  // no record: the default row colour
    red.colour = RGB(0, 160, 0);                    // the owner changes its record
    // The list holds the record's address, not a copy of the colour, so a redraw picks up the
    // change without another SetItemData.
    list.RedrawItems(0, 0);
    EXPECT_EQ(Cell(0, 1), QColor(0, 160, 0));
    // A non-zero remove switches row colours off unless add keeps them.
    list.ModifyListFlags(0, 0);
    EXPECT_EQ(list.GetListFlags(), 1u);
    list.ModifyListFlags(1, 1);
    EXPECT_EQ(list.GetListFlags(), 1u);
    list.ModifyListFlags(0, 1);
    EXPECT_EQ(list.GetListFlags(), 0u);
}

TEST_F(ZPListCtrlTest, TheHeaderMenuHidesAndShowsColumns) {
    Columns(4);
    list.SetColumnWidth(2, 0);
    std::vector<platform::PopupMenuItem> offered;
    // A column's command id is 25 plus its index, so 27 picks column 2. The longest list in these
    // tests, with 25 columns, ends at 49, just below the 50 that resets the widths.
    UINT choice = 25 + 2;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& req) {
        offered = req.items;
        return choice;
    });
    list.GetHeaderCtrl()->SendMessage(WM_RBUTTONUP, 0, 0);
    ASSERT_EQ(offered.size(), 5u);
    EXPECT_EQ(offered[0].text, "C0");
    EXPECT_EQ(offered[0].id, 25u);
    EXPECT_NE(offered[0].flags & MF_CHECKED, 0u);
    EXPECT_EQ(offered[2].flags & MF_CHECKED, 0u);
    EXPECT_EQ(offered[4].text, "Set Original Size");
    EXPECT_EQ(offered[4].id, 50u);
    platform::PumpMessages();
    // A hidden column is one of width 0; it comes back at 55, not at the 40 it had before.
    EXPECT_EQ(list.GetColumnWidth(2), 55);
    list.OnColumnCommand(25 + 1);
    EXPECT_EQ(list.GetColumnWidth(1), 0);
    EXPECT_EQ(list.GetColumnWidths(), "40,0,55,40,");
}

TEST_F(ZPListCtrlTest, OriginalWidthsDependOnTheColumnCount) {
    Columns(24);
    list.OnColumnCommand(50);
    EXPECT_EQ(list.GetColumnWidth(0), 60);
    EXPECT_EQ(list.GetColumnWidth(4), 30);
    EXPECT_EQ(list.GetColumnWidth(5), 55);
    EXPECT_EQ(list.GetColumnWidth(23), 55);
    list.InsertColumn(24, "C24", LVCFMT_LEFT, 40);
    list.OnColumnCommand(50);
    // The 25th column selects another layout: the 60 and the 30 that stood at columns 0 and 4 now
    // stand at 1 and 5, behind a first column of 20.
    const int wide[] = {20, 60, 70, 70, 55, 30, 55};
    for (int c = 0; c < 7; ++c) EXPECT_EQ(list.GetColumnWidth(c), wide[c]) << c;
    EXPECT_EQ(list.GetColumnWidth(24), 55);
    // The first column of a 25-column list comes back 20 wide.
    list.OnColumnCommand(25);
    EXPECT_EQ(list.GetColumnWidth(0), 0);
    list.OnColumnCommand(25);
    EXPECT_EQ(list.GetColumnWidth(0), 20);
}

TEST_F(ZPListCtrlTest, AHeaderClickDoesNotReachTheOwner) {
    Columns(2);
    NMHEADER nm{};
    nm.hdr.hwndFrom = list.GetHeaderCtrl()->GetSafeHwnd();
    nm.hdr.code = HDN_ITEMCLICK;
    nm.iItem = 1;
    list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    // Other notifications may have reached the owner by now, so the test rules out the column
    // click alone and not every code.
    for (UINT code : owner.codes) EXPECT_NE(code, LVN_COLUMNCLICK);
    CListCtrl plain;  // the plain list does report it
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 100, 100}, &owner, 1058));
    plain.InsertColumn(0, "x", LVCFMT_LEFT, 20);
    nm.hdr.hwndFrom = plain.GetHeaderCtrl()->GetSafeHwnd();
    plain.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    ASSERT_FALSE(owner.codes.empty());
    EXPECT_EQ(owner.codes.back(), LVN_COLUMNCLICK);
}

}  // namespace
