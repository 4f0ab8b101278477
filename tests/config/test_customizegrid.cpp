// The grid's customisation dialog, opened from the grid's header commands: columns shown and
// hidden on OK, moves applied at once and undone on Cancel, refusals by the grid's owner, and the
// freeze mode with its colour.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/customizegrid.h"
#include "controls/gridctrl.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "tests/common/modal_dialog.h"

using namespace resources;

namespace {

// Parent window that plays the grid's owner. It logs the code of each notification coming from
// control id 500 and answers from a table a test can fill. Anything not listed gets 1, so a test
// only names the codes it wants answered differently; other controls' notifications go to the base
// class.
class Owner : public CWidgetWnd {
public:
    std::map<UINT, LRESULT> answers;  // by grid code; 1 when not listed
    std::vector<UINT> codes;
    // The code is logged before the lookup, so unlisted codes show up in codes too. The answer
    // travels back through r, while the return value TRUE only says that the notification was
    // handled.
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        const auto* hdr = reinterpret_cast<const NMHDR*>(l);
        if (hdr->idFrom != 500) return CWidgetWnd::OnNotify(w, l, r);
        codes.push_back(hdr->code);
        const auto it = answers.find(hdr->code);
        *r = it == answers.end() ? 1 : it->second;
        return TRUE;
    }
};

class CustomizeGridTest : public ::testing::Test {
protected:
    // Install is repeated for each test because TearDown clears the grid's customise runner. A
    // fatal failure on creating the owner keeps the test body from running.
    void SetUp() override {
        resources::Install();
        CCustomizeGrid::Install();
        ASSERT_TRUE(owner.Create("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 500, 300}, nullptr, 0));
    }
    // The runner and the colour hook are static and would outlive the test, along with any locals
    // their lambdas captured by reference. The grid goes before the owner window because it is
    // that window's child and the fixture holds it by pointer.
    void TearDown() override {
        CGridCtrl::SetCustomizeRunner(nullptr);
        platform::SetColorDialogHook(nullptr);
        grid.reset();
        owner.DestroyWindow();
    }
    // Builds a grid with titles A, B, C and so on, each column 60 wide, and texts in row 0 only.
    // The id must stay 500, the one Owner::OnNotify filters on; several expectations below also
    // rest on the width of 60.
    void MakeGrid(int columns) {
        RECT rect{0, 0, 400, 200};
        GRIDCREATE c;
        c.rect = &rect;
        c.parent = &owner;
        c.id = 500;
        c.style = WS_CHILD | WS_VISIBLE;
        c.rows = 2;
        c.columns = columns;
        c.options = GO_HORZLINES | GO_VERTLINES | GO_HEADERVISIBLE | GO_HEADERENABLED | GO_HEADERDRAG | GO_SCROLLING;
        grid = std::make_unique<CGridCtrl>(c);
        for (int i = 0; i < columns; ++i) {
            grid->SetColumnTitle(i, std::string(1, static_cast<char>('A' + i)));
            grid->SetColumnWidth(i, 60);
            grid->SetItemText(0, i, "value " + std::to_string(i));
        }
    }
    // Runs the header command; look sees the open dialog and ends it.
    void WithDialog(UINT command, const std::function<void(CCustomizeGrid&, CListCtrl&)>& look) {
        // The command does not return until the dialog has ended, so look runs inside the modal
        // loop and has to press OK or Cancel itself. The expectation fails when the command opens
        // no dialog.
        EXPECT_TRUE(modaltest::WithModalDialog<CCustomizeGrid>(
            [&] { grid->SendMessage(WM_COMMAND, command, 0); },
            [&](CCustomizeGrid& dlg) {
                auto* list = dynamic_cast<CListCtrl*>(dlg.GetDlgItem(IDC_CUSTOMIZE_LIST));
                ASSERT_NE(list, nullptr);
                look(dlg, *list);
            }));
    }
    static void Press(CCustomizeGrid& dlg, int id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // The selection mark is kept apart from the item states, so both are set to make the entry
    // current in either sense.
    static void Select(CListCtrl& list, int entry) {
        list.SetItemState(entry, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetSelectionMark(entry);
    }
    // Element p is the index of the column shown at position p: {0, 2, 3, 1, 4} has column 1 at
    // position 3.
    std::vector<int> Order() const { return grid->GetColumnOrderArray(); }
    // Asks the header control instead of the grid, so that comparing it with Order() catches a
    // move that reached only one of the two.
    std::vector<int> HeaderOrder() const {
        std::vector<int> order(static_cast<size_t>(grid->GetColumnCount()));
        grid->GetHeaderCtrl()->GetOrderArray(order.data(), static_cast<int>(order.size()));
        return order;
    }
    static std::vector<std::string> Texts(CListCtrl& list) {
        std::vector<std::string> t;
        for (int i = 0; i < list.GetItemCount(); ++i) t.push_back(list.GetItemText(i, 0));
        return t;
    }

    Owner owner;
    std::unique_ptr<CGridCtrl> grid;
};

TEST_F(CustomizeGridTest, ColumnModeListsEveryColumnAndShowsOrHidesThemOnOK) {
    MakeGrid(5);
    grid->ShowColumn(2, false);  // hidden before the dialog opens
    // A hidden column is recognised by a width below 1, here and in the checks after OK.
    ASSERT_LT(grid->GetColumnWidth(2), 1);
    WithDialog(71, [&](CCustomizeGrid& dlg, CListCtrl& list) {
        EXPECT_EQ(Texts(list), (std::vector<std::string>{" A", " B", " C", " D", " E"}));
        // A tick means visible, so only entry 2 starts without one.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(list.GetCheck(i) != FALSE, i != 2) << i;
        std::string prompt, caption;
        dlg.GetDlgItemText(IDC_CUSTOMIZE_PROMPT, prompt);
        dlg.GetWindowText(caption);
        EXPECT_EQ(prompt, "Select the columns you wish to hide / show.");
        EXPECT_EQ(caption, "Customize");
        EXPECT_TRUE(dlg.GetDlgItem(IDC_CUSTOMIZE_UP)->IsWindowVisible());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_CUSTOMIZE_COLOR)->IsWindowVisible());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_CUSTOMIZE_COLOR_LABEL)->IsWindowVisible());
        list.SetCheck(0, FALSE);
        list.SetCheck(2, TRUE);
        EXPECT_EQ(grid->GetColumnWidth(0), 60);  // nothing changes before OK
        Press(dlg, IDOK);
    });
    EXPECT_LT(grid->GetColumnWidth(0), 1);
    // A column shown again does not return to its earlier 60: it is fitted to its text, the width
    // of "value 2" plus 4.
    EXPECT_EQ(grid->GetColumnWidth(2), grid->GetTextWidth("value 2") + 4);
    EXPECT_EQ(grid->GetColumnWidth(1), 60);
    // The layout string records it, as for the header menu.
    std::string layout;
    grid->GetColumnLayout(layout);
    EXPECT_EQ(layout.substr(0, 5), "0:-1,");
}

TEST_F(CustomizeGridTest, MovesHappenAtOnceAndCancelPutsTheOrderBack) {
    MakeGrid(5);
    WithDialog(71, [&](CCustomizeGrid& dlg, CListCtrl& list) {
        Select(list, 0);
        Press(dlg, IDC_CUSTOMIZE_UP);  // the first entry stays
        Select(list, 4);
        Press(dlg, IDC_CUSTOMIZE_DOWN);  // and so does the last
        EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
        Select(list, 1);
        // The selection follows the moved entry, so the second press moves B again: {0, 2, 1, 3,
        // 4}, then {0, 2, 3, 1, 4}.
        Press(dlg, IDC_CUSTOMIZE_DOWN);
        Press(dlg, IDC_CUSTOMIZE_DOWN);
        EXPECT_EQ(Order(), (std::vector<int>{0, 2, 3, 1, 4}));
        EXPECT_EQ(HeaderOrder(), Order());
        EXPECT_EQ(Texts(list), (std::vector<std::string>{" A", " C", " D", " B", " E"}));
        EXPECT_EQ(list.GetSelectionMark(), 3);
        Select(list, 4);
        // E at entry 4 changes places with B at entry 3, giving {0, 2, 3, 4, 1}.
        Press(dlg, IDC_CUSTOMIZE_UP);
        EXPECT_EQ(Order(), (std::vector<int>{0, 2, 3, 4, 1}));
        Press(dlg, IDCANCEL);
    });
    // Cancel has to undo all three moves, not just the last one, in the grid and in its header.
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(HeaderOrder(), Order());
}

TEST_F(CustomizeGridTest, AMoveTheOwnerRefusesChangesNeitherListNorGrid) {
    MakeGrid(4);
    // Makes the grid ask its owner at the end of a header move; the answer 0 set next refuses it.
    grid->SetNotifyHeaderDragEnd(1);
    owner.answers[GN_HEADERDRAGEND] = 0;
    WithDialog(71, [&](CCustomizeGrid& dlg, CListCtrl& list) {
        list.SetCheck(1, FALSE);
        Select(list, 1);
        Press(dlg, IDC_CUSTOMIZE_DOWN);
        EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(HeaderOrder(), Order());
        EXPECT_EQ(Texts(list), (std::vector<std::string>{" A", " B", " C", " D"}));
        // B was unticked before the refused move. The tick states of entries 1 and 2 must stay
        // where they were, just as the texts do.
        EXPECT_FALSE(list.GetCheck(1));
        EXPECT_TRUE(list.GetCheck(2));
        Press(dlg, IDOK);
    });
    // The refusal concerns the move alone; hiding B still takes effect on OK.
    EXPECT_LT(grid->GetColumnWidth(1), 1);
}

TEST_F(CustomizeGridTest, WithTheAskOptionOnlyTheOwnersYesChangesAColumn) {
    MakeGrid(4);
    grid->SetNotifyColumnMenu(1);
    owner.answers[GN_COLUMNMENU] = 2;  // anything but 1 refuses
    WithDialog(71, [&](CCustomizeGrid& dlg, CListCtrl& list) {
        list.SetCheck(0, FALSE);
        Press(dlg, IDOK);
    });
    EXPECT_EQ(grid->GetColumnWidth(0), 60);
    ASSERT_FALSE(owner.codes.empty());
    // Shows that the width stayed because the owner was asked and refused, not because the
    // question was never put.
    EXPECT_EQ(owner.codes.back(), static_cast<UINT>(GN_COLUMNMENU));
    owner.answers[GN_COLUMNMENU] = 1;
    WithDialog(71, [&](CCustomizeGrid& dlg, CListCtrl& list) {
        list.SetCheck(0, FALSE);
        Press(dlg, IDOK);
    });
    EXPECT_LT(grid->GetColumnWidth(0), 1);
}

TEST_F(CustomizeGridTest, FreezeModeListsFromTheFirstVisibleColumnAndFreezesOnOK) {
    MakeGrid(10);
    grid->EnableFreezeMenu(1);
    // Each step scrolls one column, so D at position 3 becomes the leftmost and the dialog's list
    // starts there.
    for (int i = 0; i < 3; ++i) grid->HScroll(SB_LINERIGHT, 0, true);
    ASSERT_EQ(grid->GetLeftColumn(), 3);
    platform::SetColorDialogHook([](COLORREF, DWORD) { return platform::ColorDialogAnswer{true, RGB(10, 20, 30)}; });
    WithDialog(72, [&](CCustomizeGrid& dlg, CListCtrl& list) {
        // Positions 3 to 8: the last column is not offered.
        EXPECT_EQ(Texts(list), (std::vector<std::string>{" D", " E", " F", " G", " H", " I"}));
        for (int i = 0; i < list.GetItemCount(); ++i) EXPECT_FALSE(list.GetCheck(i));
        std::string prompt, caption;
        dlg.GetDlgItemText(IDC_CUSTOMIZE_PROMPT, prompt);
        dlg.GetWindowText(caption);
        EXPECT_EQ(prompt, "Select till which column you wish to freeze...");
        EXPECT_EQ(caption, "Freeze Column");
        EXPECT_FALSE(dlg.GetDlgItem(IDC_CUSTOMIZE_UP)->IsWindowVisible());
        EXPECT_FALSE(dlg.GetDlgItem(IDC_CUSTOMIZE_DOWN)->IsWindowVisible());
        EXPECT_TRUE(dlg.GetDlgItem(IDC_CUSTOMIZE_COLOR)->IsWindowVisible());
        EXPECT_TRUE(dlg.GetDlgItem(IDC_CUSTOMIZE_COLOR_LABEL)->IsWindowVisible());
        EXPECT_EQ(dlg.GetFreezeColor(), grid->GetFreezeLineColor());
        // One entry at a time.
        list.SetCheck(1, TRUE);
        // The freeze position counts in the grid's column order, not in list entries: entry 1 plus
        // the first listed position 3 gives 4. Entry 3 gives 6 in the same way, and -1 stands for
        // nothing ticked.
        EXPECT_EQ(dlg.GetFreezePosition(), 4);
        list.SetCheck(3, TRUE);
        EXPECT_FALSE(list.GetCheck(1));
        EXPECT_EQ(dlg.GetFreezePosition(), 6);
        list.SetCheck(3, FALSE);
        EXPECT_EQ(dlg.GetFreezePosition(), -1);
        list.SetCheck(1, TRUE);
        EXPECT_EQ(dlg.GetFreezePosition(), 4);
        Press(dlg, IDC_CUSTOMIZE_COLOR);
        EXPECT_EQ(dlg.GetFreezeColor(), RGB(10, 20, 30));
        // The colour button shows the chosen colour inside its frame.
        QImage face = dlg.GetDlgItem(IDC_CUSTOMIZE_COLOR)->GetSafeWidget()->grab().toImage();
        EXPECT_EQ(QColor(face.pixel(2 + 9 + 3, face.height() / 2)), QColor(10, 20, 30));
        EXPECT_FALSE(grid->IsFrozen());  // not before OK
        Press(dlg, IDOK);
    });
    ASSERT_TRUE(grid->IsFrozen());
    // Position 4 freezes positions 0 to 4, and the boundary is the first column after them, hence
    // index 5.
    EXPECT_EQ(grid->GetFrozenBoundaryColumn(), grid->GetColumnOrderArray()[5]);
    EXPECT_EQ(grid->GetFreezeLineColor(), RGB(10, 20, 30));
    // Freezing brought the first column back into view: the five frozen columns (61 each with the
    // line) are shown from the left edge, the freeze line after them, the header above them.
    EXPECT_EQ(grid->GetLeftColumn(), 0);
    // Lets pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    const QImage shown = grid->ClientWidget()->grab().toImage();
    // The fifth column's line is at x = 5 * 61 - 1 = 304 and carries the freeze colour. The line
    // after the second column, at x = 121, lies within the frozen part and must not.
    EXPECT_EQ(QColor(shown.pixel(5 * 61 - 1, 40)), QColor(10, 20, 30));
    EXPECT_NE(QColor(shown.pixel(2 * 61 - 1, 40)), QColor(10, 20, 30));
    QHeaderView* h = grid->GetHeaderCtrl()->Header();
    EXPECT_EQ(h->geometry().x() + h->sectionViewportPosition(0), 0);
    // While frozen, the same command unfreezes without a dialog.
    int runs = 0;
    // Replaces the real dialog with a counter, so an attempt to open one is counted instead of
    // blocking the test.
    CGridCtrl::SetCustomizeRunner([&](CGridCtrl&, bool) { ++runs; });
    grid->SendMessage(WM_COMMAND, 72, 0);
    EXPECT_FALSE(grid->IsFrozen());
    EXPECT_EQ(runs, 0);
}

TEST_F(CustomizeGridTest, FreezeModeOffersOnlyThePositionsTheColumnOrderAllows) {
    MakeGrid(5);
    // Column D dragged to the front: only freezing D, A, B and C together keeps the frozen
    // columns the lowest ones.
    QHeaderView* h = grid->GetHeaderCtrl()->Header();
    // moveSection takes visual positions, so column 3 is first translated to where it stands now.
    h->moveSection(h->visualIndex(3), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(Order(), (std::vector<int>{3, 0, 1, 2, 4}));
    WithDialog(72, [&](CCustomizeGrid& dlg, CListCtrl& list) {
        // Taken from the left, the frozen sets would be {3}, {3, 0}, {3, 0, 1} and {3, 0, 1, 2}.
        // Only the last holds the lowest indexes without a gap, and it ends at C; E is the last
        // column and is not offered.
        EXPECT_EQ(Texts(list), (std::vector<std::string>{" C"}));
        list.SetCheck(0, TRUE);
        // The only entry is number 0 in the list but stands for position 3, so the boundary after
        // OK is the column at position 4.
        EXPECT_EQ(dlg.GetFreezePosition(), 3);
        Press(dlg, IDOK);
    });
    ASSERT_TRUE(grid->IsFrozen());
    EXPECT_EQ(grid->GetFrozenBoundaryColumn(), 4);
}

TEST_F(CustomizeGridTest, CancelInFreezeModeFreezesNothing) {
    MakeGrid(4);
    WithDialog(72, [&](CCustomizeGrid& dlg, CListCtrl& list) {
        // Four columns give three entries, as the last column is left out.
        EXPECT_EQ(list.GetItemCount(), 3);
        list.SetCheck(0, TRUE);
        Press(dlg, IDCANCEL);
    });
    EXPECT_FALSE(grid->IsFrozen());
}

}  // namespace
