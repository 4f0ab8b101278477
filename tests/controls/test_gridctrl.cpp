// The grid as a window: made from its record under an owner, its header control, what it paints
// after a cell write, and what its header's divider and drags do.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QTest>

#include <memory>
#include <vector>

#include "controls/gridctrl.h"
#include "platform/clipboard.h"
#include "tests/common/pump_until.h"

namespace {

class GridOwner : public CWidgetWnd {
public:
    std::vector<GRIDNOTIFY> notes;
    int dividerPosts = 0;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_GRID_DIVIDER_DBLCLK) ++dividerPosts;
        return CWidgetWnd::WindowProc(msg, wParam, lParam);
    }
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        const auto* hdr = reinterpret_cast<const NMHDR*>(l);
        if (hdr->idFrom == 500) {
            notes.push_back(*reinterpret_cast<const GRIDNOTIFY*>(l));
            *r = 1;
            return TRUE;
        }
        return CWidgetWnd::OnNotify(w, l, r);
    }
};

// Notes the rectangle of each paint.
class WatchedGrid : public CGridCtrl {
public:
    using CGridCtrl::CGridCtrl;
    std::vector<RECT> paints;
    void OnPaint() override {
        paints.push_back(CurrentPaintRect());
        CGridCtrl::OnPaint();
    }
};

class GridCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.Create("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 500, 300}, nullptr, 0));
        RECT rect{10, 10, 410, 210};
        GRIDCREATE c;
        c.rect = &rect;
        c.parent = &owner;
        c.id = 500;
        c.style = WS_CHILD | WS_VISIBLE;
        c.rows = 3;
        c.columns = 3;
        c.textColor = RGB(0, 0, 0);
        c.bkColor = RGB(255, 255, 255);
        c.markTextColor = RGB(255, 255, 255);
        c.markBkColor = RGB(0, 0, 255);
        c.options = GO_HORZLINES | GO_VERTLINES | GO_HEADERVISIBLE | GO_HEADERENABLED | GO_HEADERDRAG | GO_AUTOUPDATE;
        grid = std::make_unique<WatchedGrid>(c);
        ASSERT_NE(grid->GetSafeHwnd(), nullptr);
        Settle();
    }
    void TearDown() override {
        grid.reset();
        owner.DestroyWindow();
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            platform::PumpMessages();
        }
    }
    QRgb PixelAt(int x, int y) { return grid->ClientWidget()->grab().toImage().pixel(x, y); }

    GridOwner owner;
    std::unique_ptr<WatchedGrid> grid;
};

TEST_F(GridCtrlTest, TheWindowHasItsRecordsRectangleAndAHeaderItemPerColumn) {
    RECT rc{};
    grid->GetClientRect(&rc);
    EXPECT_EQ(rc.right, 400);
    EXPECT_EQ(rc.bottom, 200);
    CHeaderCtrl* header = grid->GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetDlgCtrlID(), GRID_HEADER_ID);
    EXPECT_EQ(header->GetItemCount(), 3);
    RECT hr{};
    header->GetWindowRect(&hr);
    EXPECT_EQ(hr.bottom - hr.top, 15);
    grid->SetColumnTitle(1, "Bid");
    EXPECT_EQ(grid->GetColumnTitle(1), "Bid");
    // Painted cells: the grid's background, the mark colour while a cell is marked.
    grid->SetItemText(1, 1, "1.25", 1);
    Settle();
    EXPECT_EQ(QColor(PixelAt(73 + 60, 32 + 2)), QColor(0, 0, 255));
    grid->DecayChangeMarks();
    Settle();
    EXPECT_EQ(QColor(PixelAt(73 + 60, 32 + 2)), QColor(255, 255, 255));
}

TEST_F(GridCtrlTest, ACellWriteRepaintsOnlyThatCell) {
    grid->paints.clear();
    grid->SetItemText(2, 1, "99.10", 1);
    ASSERT_TRUE(PumpUntil([&] { return !grid->paints.empty(); }));
    Settle();
    ASSERT_EQ(grid->paints.size(), 1u);
    EXPECT_EQ(grid->paints[0].left, 73);
    EXPECT_EQ(grid->paints[0].top, 49);
    EXPECT_EQ(grid->paints[0].right, 145);
    EXPECT_EQ(grid->paints[0].bottom, 65);
}

TEST_F(GridCtrlTest, HeaderDividerAndDragsReachTheGrid) {
    grid->SetNoDividerMessage(0);
    grid->SetItemText(0, 2, "123456789");
    QHeaderView* h = grid->GetHeaderCtrl()->Header();
    ASSERT_NE(h, nullptr);
    emit h->sectionHandleDoubleClicked(2);
    ASSERT_TRUE(PumpUntil([&] { return owner.dividerPosts == 1; }));
    EXPECT_EQ(grid->GetColumnWidth(2), grid->GetTextWidth("123456789") + 4);
    // Dragging header item 2 to the front reorders the grid's columns.
    h->moveSection(h->visualIndex(2), 0);
    Settle();
    EXPECT_EQ(grid->GetColumnOrderArray(), (std::vector<int>{2, 0, 1}));
    // Resizing a header item sizes its column (the item counts the line).
    h->resizeSection(0, 51);
    Settle();
    EXPECT_EQ(grid->GetColumnWidth(0), 50);
}

}  // namespace

namespace {

TEST_F(GridCtrlTest, TheClipboardTakesTextInTheGridsName) {
    std::string put;
    platform::SetClipboardHook({[&](const std::string& text) { put = text; }, [] { return std::string(); }});
    EXPECT_TRUE(grid->PutClipboardText("a\tb\r\n"));
    platform::ClearClipboardHook();
    EXPECT_EQ(put, "a\tb\r\n");
}

}  // namespace
