// The grid as a window: made from its record under an owner, its header control, what it paints
// after a cell write, and what its header's divider and drags do.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QAbstractScrollArea>
#include <QCursor>
#include <QTest>

#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "controls/balloontip.h"
#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "controls/gridtext.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/clipboard.h"
#include "platform/dc.h"
#include "tests/common/mutations.h"
#include "tests/common/pump_until.h"
#include "tests/common/temp_home.h"

namespace {

// Drives a live grid window, and the balloon tip and line painter it uses, and checks what comes
// out as notifications, geometry, pixels, clipboard text and a file. The fixture creates the owner
// first and the grid as its child; a test then acts through grid calls, Qt events or messages and
// lets the queues run with Settle or PumpUntil before it looks. The owner logs the grid's
// notifications and the grid logs its paint rectangles, so tests clear those logs when earlier
// traffic would count. Pixels are compared with fixed colours or with a reference drawn in a
// CImageDC. Menu and clipboard hooks capture a test's locals, so they are taken out again before
// the test ends.
class GridOwner : public CWidgetWnd {
public:
    std::vector<GRIDNOTIFY> notes;
    std::function<void(const GRIDNOTIFY&)> onNote;
    int dividerPosts = 0;
    // The divider message is counted and still handed to the base class, so the window handles it
    // as it would without the counter.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_GRID_DIVIDER_DBLCLK) ++dividerPosts;
        return CWidgetWnd::WindowProc(msg, wParam, lParam);
    }
    // Reads the sender's id through the NMHDR at the front first, and treats the memory as a
    // GRIDNOTIFY only for id 500, the grid's. Notifications from other controls go to the base
    // class.
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        const auto* hdr = reinterpret_cast<const NMHDR*>(l);
        if (hdr->idFrom == 500) {
            // The struct is copied, but a pointer carried in its extra field still leads to the
            // sender's data. The tooltip test relies on that to write its text back through the
            // copy.
            notes.push_back(*reinterpret_cast<const GRIDNOTIFY*>(l));
            if (onNote) onNote(notes.back());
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
    // One entry per OnPaint call, in order, so both the number of paints and their extent can be
    // checked.
    std::vector<RECT> paints;
    void OnPaint() override {
        // The rectangle is read before the base class paints, while the paint it belongs to is
        // current.
        paints.push_back(CurrentPaintRect());
        CGridCtrl::OnPaint();
    }
};

// The common set-up is a 3 by 3 grid with id 500 and a 400 by 200 client area. The tests'
// coordinates follow from its default sizes: a header of 15, columns of 72 plus a line of 1, rows
// of 16 plus a line of 1. Cell (row, column) therefore starts at x = 73 * column, y = 15 + 17 *
// row.
class GridCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.Create("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 500, 300}, nullptr, 0));
        // The record keeps only a pointer to this rectangle, so it has to live until the grid's
        // constructor has run.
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
        // Lets the first paints and creation messages pass, so that a test starts from a quiet
        // window.
        Settle();
    }
    void TearDown() override {
        // The child grid goes first, while the window it reports to still exists.
        grid.reset();
        owner.DestroyWindow();
    }
    // Runs Qt's events and the platform's messages in turn, five rounds, because handling one can
    // queue the other. It does not wait for a condition; tests that need one use PumpUntil.
    static void Settle() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            platform::PumpMessages();
        }
    }
    // grab() renders the widget anew, so this shows the grid's present state and not whether a
    // repaint had reached the screen. Tests of repainting read the window's shown contents
    // instead.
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
    // This height is the 15 that the click and pixel positions in the other tests add to reach row
    // 0.
    EXPECT_EQ(hr.bottom - hr.top, 15);
    grid->SetColumnTitle(1, "Bid");
    EXPECT_EQ(grid->GetColumnTitle(1), "Bid");
    // Painted cells: the grid's background, the mark colour while a cell is marked.
    grid->SetItemText(1, 1, "1.25", 1);
    Settle();
    // Cell (1, 1) starts at x = 73 and y = 15 + 17 = 32. A point 60 across and 2 down is inside
    // the cell but clear of the short text, so it reads the background.
    EXPECT_EQ(QColor(PixelAt(73 + 60, 32 + 2)), QColor(0, 0, 255));
    grid->DecayChangeMarks();
    Settle();
    EXPECT_EQ(QColor(PixelAt(73 + 60, 32 + 2)), QColor(255, 255, 255));
}

TEST_F(GridCtrlTest, ACellWriteRepaintsOnlyThatCell) {
    // Drops the paints of the set-up, so that the count below belongs to the write alone.
    grid->paints.clear();
    grid->SetItemText(2, 1, "99.10", 1);
    // Waits for the first paint, then settles so that a second, unwanted one would also be
    // recorded before the count is checked.
    ASSERT_TRUE(PumpUntil([&] { return !grid->paints.empty(); }));
    Settle();
    ASSERT_EQ(grid->paints.size(), 1u);
    // Row 2 starts at 15 + 2 * 17 = 49 and is 16 high, column 1 starts at 73 and is 72 wide. The
    // rectangle 73, 49, 145, 65 is the cell without its lines, right and bottom being exclusive.
    EXPECT_EQ(grid->paints[0].left, 73);
    EXPECT_EQ(grid->paints[0].top, 49);
    EXPECT_EQ(grid->paints[0].right, 145);
    EXPECT_EQ(grid->paints[0].bottom, 65);
}

TEST_F(GridCtrlTest, HeaderDividerAndDragsReachTheGrid) {
    // With the suppression off, the double click on a divider also posts a message to the owner,
    // which counts it.
    grid->SetNoDividerMessage(0);
    grid->SetItemText(0, 2, "123456789");
    QHeaderView* h = grid->GetHeaderCtrl()->Header();
    ASSERT_NE(h, nullptr);
    // Qt's own signal is emitted in place of a real double click, so the test does not depend on
    // hitting the narrow handle.
    emit h->sectionHandleDoubleClicked(2);
    ASSERT_TRUE(PumpUntil([&] { return owner.dividerPosts == 1; }));
    // The column now fits its only text, with 4 added to the measured width.
    EXPECT_EQ(grid->GetColumnWidth(2), grid->GetTextWidth("123456789") + 4);
    // Dragging header item 2 to the front reorders the grid's columns.
    h->moveSection(h->visualIndex(2), 0);
    Settle();
    // moveSection takes visual positions, which is why the logical item 2 was first turned into
    // its place. Moved to the front it pushes 0 and 1 back, giving 2, 0, 1.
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
    // The hook is a pair, one function taking text put on the clipboard and one giving text asked
    // for. The first captures the local string by reference, so the hook must be cleared before
    // the test returns.
    platform::SetClipboardHook({[&](const std::string& text) { put = text; }, [] { return std::string(); }});
    EXPECT_TRUE(grid->PutClipboardText("a\tb\r\n"));
    platform::ClearClipboardHook();
    EXPECT_EQ(put, "a\tb\r\n");
}

}  // namespace

namespace {

// Reduces the log to its codes, so that one comparison checks kind, number and order of the
// notifications.
std::vector<UINT> CodesOf(const std::vector<GRIDNOTIFY>& notes) {
    std::vector<UINT> codes;
    for (const GRIDNOTIFY& n : notes) codes.push_back(n.hdr.code);
    return codes;
}

TEST_F(GridCtrlTest, MouseAndKeysReachTheGridThroughItsWindow) {
    // These notifications are asked for one by one; the expected lists below count on just these
    // four being switched on.
    grid->SetNotifyLButtonDown(1);
    grid->SetNotifyLButtonUp(1);
    grid->SetNotifySelChange(1);
    grid->SetNotifyKeyDown(1);
    QWidget* view = grid->ClientWidget();
    // x = 80 lies in column 1 (73 to 144) and y = 37 in row 1 (32 to 47).
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(80, 15 + 17 + 5));
    Settle();
    // The selection change is reported twice for one click, once after the button goes down and
    // once after it comes up.
    EXPECT_EQ(CodesOf(owner.notes), (std::vector<UINT>{GN_LBUTTONDOWN, GN_SELCHANGE, GN_LBUTTONUP, GN_SELCHANGE}));
    EXPECT_EQ(grid->GetSelectedRow(), 1);
    EXPECT_EQ(owner.notes[0].column, 1);
    // Cleared so that the key's notification is the first entry.
    owner.notes.clear();
    QTest::keyClick(view, Qt::Key_Down);
    Settle();
    EXPECT_EQ(grid->GetSelectedRow(), 2);
    ASSERT_FALSE(owner.notes.empty());
    EXPECT_EQ(owner.notes[0].hdr.code, static_cast<UINT>(GN_KEYDOWN));
    // The notification carries the platform's virtual key code, so Qt's Key_Down has been
    // translated on the way.
    EXPECT_EQ(owner.notes[0].extra, static_cast<LPARAM>(VK_DOWN));
}

TEST_F(GridCtrlTest, TheScrollBarsAndTheWheelScrollTheGrid) {
    // Forty rows of 17 need 680 pixels where 185 are left below the header, so the grid has
    // something to scroll.
    grid->SetRowCount(40);
    grid->SetScrolling(1);
    Settle();
    ASSERT_EQ(grid->HasVertScrollBar(), 1);
    QScrollBar* bar = static_cast<QAbstractScrollArea*>(grid->GetSafeWidget())->verticalScrollBar();
    // Triggering the action goes through the bar's own single step, as a click on its arrow does,
    // and not through a grid call.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    Settle();
    EXPECT_EQ(grid->GetTopRow(), 1);
    // The bar counts pixels: one step is one row, 16 plus its line.
    EXPECT_EQ(bar->value(), 17);
    ::SendMessage(grid->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    // One wheel notch towards the user scrolls three rows, from 1 to 4. The negative delta sits in
    // the high word, and its cast to WORD keeps the bits for the receiver to read as signed.
    ASSERT_TRUE(PumpUntil([&] { return grid->GetTopRow() == 4; }));
}

TEST_F(GridCtrlTest, AnEditedRowCommitsOnEnterAndCancelsOnEscape) {
    for (int c = 0; c < 3; ++c) grid->SetItemText(1, c, "old" + std::to_string(c));
    GRIDEDITOR ed;
    ASSERT_EQ(grid->SetColumnEditor(0, &ed), 1);
    ASSERT_EQ(grid->SetColumnEditor(2, &ed), 1);
    // Column 3 is one past the last of three, and the refusal is reported by 0.
    EXPECT_EQ(grid->SetColumnEditor(3, &ed), 0);
    // Without this the owner would not hear how an edit ended, and the checks on the last note
    // would have nothing to find.
    grid->SetNotifyEndEdit(1);
    // The owner ends the edit on the editors' Enter and Escape (code 17 carries the key).
    owner.onNote = [&](const GRIDNOTIFY& n) {
        // The other notifications also pass through this callback and are left alone; only the
        // editor's own code has a key to read in extra.
        if (n.hdr.code != GN_EDITOR) return;
        if (n.extra == 13) grid->EndRowEdit(true);
        if (n.extra == 27) grid->EndRowEdit(false);
    };
    // Escape comes first because it must leave the row as it was: the Return pass then starts from
    // the same old texts, and both passes can expect the editor to show old0.
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        grid->BeginRowEdit(1);
        Settle();
        ASSERT_EQ(grid->GetEditingRow(), 1);
        CGEdit* e0 = grid->GetColumnEditor(0);
        ASSERT_NE(e0, nullptr);
        EXPECT_TRUE(e0->IsWindowVisible());
        std::string shown;
        e0->GetWindowText(shown);
        EXPECT_EQ(shown, "old0");
        RECT r{};
        e0->GetWindowRect(&r);
        // One less than the column's 72.
        EXPECT_EQ(r.right - r.left, 71);
        e0->SetWindowText("new0");
        // Both editors of the row are changed, so that a save must collect every editor and a
        // cancel must drop them all. Column 1 has no editor and keeps its text either way.
        grid->GetColumnEditor(2)->SetWindowText("new2");
        QTest::keyClick(e0->GetSafeWidget(), static_cast<Qt::Key>(key));
        // The key travels from the editor to the grid, to the owner's callback and back into
        // EndRowEdit, so the end of the edit is waited for.
        ASSERT_TRUE(PumpUntil([&] { return !grid->IsEditing(); }));
        // Ending an edit hides the editor but keeps its window, which is why the pointer can still
        // be asked here and the next pass can use the editor again.
        EXPECT_FALSE(e0->IsWindowVisible());
        const bool saved = key == Qt::Key_Return;
        EXPECT_EQ(grid->GetItemText(1, 0), saved ? "new0" : "old0");
        EXPECT_EQ(grid->GetItemText(1, 1), "old1");
        EXPECT_EQ(grid->GetItemText(1, 2), saved ? "new2" : "old2");
        EXPECT_EQ(owner.notes.back().hdr.code, static_cast<UINT>(GN_ENDEDIT));
        // The end notification tells the outcome in value: 1 for a saved edit, 0 for a cancelled
        // one.
        EXPECT_EQ(owner.notes.back().value, saved ? 1 : 0);
    }
    // While a row is edited the selection stays.
    grid->BeginRowEdit(0);
    // Row 0 became the selected row when its edit began; the request for row 2 is refused with 0
    // and changes nothing.
    EXPECT_EQ(grid->SelectRow(2), 0);
    EXPECT_EQ(grid->GetSelectedRow(), 0);
    grid->EndRowEdit(false);
}

// A saved edit writes the cell's text behind the setters: a number read before must not survive,
// nor the row's write stamp.
TEST_F(GridCtrlTest, ASavedEditGivesTheEditedNumber) {
    grid->SetItemLong(1, 0, 5L);
    long before = 0;
    // This first read matters: it gives the grid the chance to remember 5 as the cell's number,
    // which the edit must then replace.
    ASSERT_EQ(grid->GetItemLong(1, 0, &before), 1);
    ASSERT_EQ(before, 5);
    // Taken after the set-up writes, so that only the edit can account for a different stamp
    // later.
    const uint64_t stamp = grid->RowWrites(1);
    GRIDEDITOR ed;
    ASSERT_EQ(grid->SetColumnEditor(0, &ed), 1);
    grid->BeginRowEdit(1);
    Settle();
    ASSERT_NE(grid->GetColumnEditor(0), nullptr);
    // This changes the editor's text alone; the cell gets it when the edit is ended with true.
    grid->GetColumnEditor(0)->SetWindowText("8");
    grid->EndRowEdit(true);
    long after = 0;
    ASSERT_EQ(grid->GetItemLong(1, 0, &after), 1);
    EXPECT_EQ(after, 8);
    EXPECT_NE(grid->RowWrites(1), stamp);
}

TEST_F(GridCtrlTest, TheHeaderMenuHidesAndRestoresAColumn) {
    std::vector<platform::PopupMenuItem> offered;
    // The hook answers the menu with this command, and 51 is the one that switches column 1. It is
    // captured by reference, so a later change alters the answer.
    UINT choice = 51;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& req) {
        offered = req.items;
        return choice;
    });
    grid->SetColumnTitle(1, "Bid");
    grid->SetItemText(0, 1, "12.50");
    std::string before, hidden;
    grid->GetColumnLayout(before);
    // The notification is passed straight to the grid with -1 for the column, since the menu is
    // wanted here and not a particular header item.
    grid->OnHeaderNotify(NM_RCLICK, -1, 0);
    // One item for each of the three columns and one for customizing.
    ASSERT_EQ(offered.size(), 4u);
    EXPECT_EQ(offered[1].text, "&2   Bid");
    // The request was recorded before the answer took effect, so the column still has its check
    // mark although it is hidden by now.
    EXPECT_NE(offered[1].flags & MF_CHECKED, 0u);
    EXPECT_EQ(offered[3].text, "Customize...");
    // A width of -1 is how the grid marks a hidden column.
    EXPECT_EQ(grid->GetColumnWidth(1), -1);
    grid->GetColumnLayout(hidden);
    EXPECT_NE(hidden, before);
    grid->OnHeaderNotify(NM_RCLICK, -1, 0);
    EXPECT_EQ(offered[1].flags & MF_CHECKED, 0u);
    // The restored column is sized to its text plus 4 and does not return to the 72 it had before.
    EXPECT_EQ(grid->GetColumnWidth(1), grid->GetTextWidth("12.50") + 4);
    // An answer of 0 stands for a menu closed without a choice and must leave the columns alone.
    choice = 0;
    grid->OnHeaderNotify(NM_RCLICK, -1, 0);
    EXPECT_EQ(grid->GetColumnWidth(1), grid->GetTextWidth("12.50") + 4);
    // The hook refers to locals of this test and must not outlive them.
    platform::SetPopupMenuHook(nullptr);
}

TEST_F(GridCtrlTest, TooltipsComeFromTheOwnerOrTheCellAndShowInTheBalloon) {
    grid->SetItemText(1, 1, "a text much wider than its column");
    grid->SetNotifyToolTip(1);
    // The owner fills the text for row 0.
    owner.onNote = [&](const GRIDNOTIFY& n) {
        if (n.hdr.code == GN_TOOLTIP && n.row == 0) *reinterpret_cast<std::string*>(n.extra) = "from the owner";
    };
    // y = 20 is in row 0, so the owner writes into the string that extra points to, and that text
    // makes the call return 1 although the cell is empty.
    EXPECT_EQ(grid->OnToolTipNeedText(-1, CPoint(80, 15 + 5), CPoint(300, 300)), 1);
    EXPECT_EQ(grid->OnToolTipNeedText(-1, CPoint(5, 15 + 17 + 5), CPoint(300, 300)), 0);  // "fits"
    // The call returns the former state: 0 when the tip is first switched on, 1 when it is
    // switched off below.
    ASSERT_EQ(grid->EnableBalloonTip(1), 0);
    CBalloonTip* tip = grid->GetBalloonTip();
    ASSERT_NE(tip, nullptr);
    // Without a delay the tip is up as soon as the call returns, so it can be checked without
    // waiting.
    tip->SetDelayedShow(0);
    // Row 1 gets nothing from the owner, so the cell's own text is used, and it is shown because
    // 72 pixels cannot hold it.
    EXPECT_EQ(grid->OnToolTipNeedText(-1, CPoint(80, 15 + 17 + 5), CPoint(300, 300)), 1);
    EXPECT_TRUE(tip->IsWindowVisible());
    EXPECT_EQ(tip->GetAnchor().x, 300);
    EXPECT_TRUE(tip->IsStemRight());
    EXPECT_EQ(grid->EnableBalloonTip(0), 1);
    // Switching the tip off also gives up the grid's balloon, so the pointer fetched above must
    // not be used after this.
    EXPECT_EQ(grid->GetBalloonTip(), nullptr);
}

// The grid's lines are the device context's: its pen's pixels, whichever way a line runs, however
// wide, moved as a window's backing store moves a paint and clipped to a damaged rectangle.
TEST(GridLines, EachLineShowsAsTheDeviceContextDrawsIt) {
    // The ends of a line and its pen width; the cases run both ways along each axis, because the
    // device context's lines leave out their end point and a reversed line covers different
    // pixels.
    struct Case {
        int x1, y1, x2, y2, width;
    };
    const Case cases[] = {
        {5, 20, 60, 20, 1}, {60, 20, 5, 20, 1}, {20, 5, 20, 60, 1}, {20, 60, 20, 5, 1}, {0, 31, 70, 31, 2},
        {72, 15, 72, 32, 2}, {30, 2, 30, 70, 3}, {70, 44, 2, 44, 3}, {10, 10, 11, 10, 3}, {10, 10, 10, 11, 4},
        {8, 8, 60, 50, 1},  // a slanted one, as the row-drag line never is, still the pen's
    };
    const COLORREF colour = RGB(250, 10, 10);
    for (const Case& c : cases) {
        // The offset is applied to both pictures before anything is drawn, so the grid's painter
        // has to respect a translation already on the device.
        for (const QPoint offset : {QPoint(0, 0), QPoint(3, 5)}) {
            for (const bool clipped : {false, true}) {
                const RECT clip{12, 14, 40, 45};
                CImageDC drawn(80, 80), expected(80, 80);
                drawn.GetPainter()->translate(offset);
                expected.GetPainter()->translate(offset);
                CGridTextPainter painter;
                painter.Begin(drawn);
                if (clipped) painter.ClipTo(&clip);
                painter.Line(c.x1, c.y1, c.x2, c.y2, c.width, colour);
                // The painter is ended before the image is read, so that what it drew is complete.
                painter.End();
                // The same area in Qt's form, with sizes in place of exclusive edges: 40 - 12 = 28
                // wide and 45 - 14 = 31 high.
                if (clipped) expected.GetPainter()->setClipRect(QRect(12, 14, 28, 31));
                CPen pen(PS_SOLID, c.width, colour);
                CPen* old = expected.SelectObject(&pen);
                expected.MoveTo(c.x1, c.y1);
                expected.LineTo(c.x2, c.y2);
                // The old pen goes back before the local pen is destroyed, so the device is not
                // left holding a dead one.
                expected.SelectObject(old);
                const QImage& a = drawn.Image();
                const QImage& b = expected.Image();
                // The second count guards the first: two blank pictures would also agree in every
                // pixel.
                int wrong = 0, coloured = 0;
                for (int y = 0; y < a.height(); ++y)
                    for (int x = 0; x < a.width(); ++x) {
                        if (a.pixel(x, y) != b.pixel(x, y)) ++wrong;
                        if (QColor(b.pixel(x, y)) == QColor(250, 10, 10)) ++coloured;
                    }
                EXPECT_EQ(wrong, 0) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " w" << c.width << " at "
                                    << offset.x() << "," << offset.y() << (clipped ? " clipped" : "");
                // A clipped case may rightly show nothing: the short line at y = 10 lies wholly
                // above the clip's top of 14.
                if (!clipped) EXPECT_GT(coloured, 0);
            }
        }
    }
}

TEST(BalloonTip, TheStemTipSitsOnTheAnchor) {
    // The text is 100 by 13 without an icon. The box adds 24 to the width and 20 to the height,
    // giving 124 by 33, and the stem brings the window to 58.
    const CBalloonTip::Layout right = CBalloonTip::LayOut(100, 13, 0, 0, true, POINT{500, 400});
    EXPECT_EQ(right.boxWidth, 124);
    EXPECT_EQ(right.boxHeight, 33);
    EXPECT_EQ(right.windowHeight, 58);
    EXPECT_EQ(right.left, 388);
    EXPECT_EQ(right.top, 352);
    // stem[1] is the tip, in window coordinates: 388 + 112 = 500 and 352 + 48 = 400, exactly the
    // anchor.
    EXPECT_EQ(right.left + right.stem[1].x, 500);
    EXPECT_EQ(right.top + right.stem[1].y, 400);
    const CBalloonTip::Layout left = CBalloonTip::LayOut(100, 13, 0, 0, false, POINT{50, 400});
    EXPECT_EQ(left.left + left.stem[1].x, 50);
    EXPECT_EQ(left.top + left.stem[1].y, 400);

    // Shown at once without the delay; an anchor nearer the left edge than the last width puts
    // the stem on the left; lines make the box taller.
    CBalloonTip tip;
    ASSERT_TRUE(tip.Create(nullptr));
    tip.SetDelayedShow(0);
    POINT at{500, 400};
    tip.Show("one line", &at);
    EXPECT_TRUE(tip.IsWindowVisible());
    // Kept from the first text, since both the next anchor and the size comparisons are measured
    // against it.
    const SIZE one = tip.GetWindowSize();
    at = POINT{one.cx - 1, 400};
    tip.Show("one line\nand a second one", &at);
    EXPECT_FALSE(tip.IsStemRight());
    EXPECT_GT(tip.GetWindowSize().cy, one.cy);
    EXPECT_GT(tip.GetWindowSize().cx, one.cx);
}

TEST(BalloonTip, AnIconIsLaidOutAtTwiceItsHotSpotLeftOfTheText) {
    // Pure red and pure blue, so that an icon's pixels can be told from the balloon's own colours.
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    QImage huge(300, 300, QImage::Format_ARGB32);
    huge.fill(QColor(0, 0, 255));
    const HICON icon = CreateIconFromImage(red);
    const HICON big = CreateIconFromImage(huge);
    CBalloonTip tip;
    ASSERT_TRUE(tip.Create(nullptr));
    tip.SetDelayedShow(0);
    POINT at{500, 400};
    tip.Show("tip", &at);
    // The size without an icon is the base from which the icon's share of the width is measured.
    const SIZE plain = tip.GetWindowSize();
    // SetIcon hands back the icon it replaces, null the first time. The test uses this to follow
    // which icon the tip holds.
    EXPECT_EQ(tip.SetIcon(icon), nullptr);
    EXPECT_EQ(tip.GetIconSize().cx, 32);
    EXPECT_EQ(tip.GetIconSize().cy, 32);
    tip.Show("tip", &at);
    // The icon's 32 pixels and a gap of 5 are added in front of the text.
    EXPECT_EQ(tip.GetWindowSize().cx, plain.cx + 32 + 5);
    // Drawn at (12, 10) at its size.
    const QImage face = tip.GetSafeWidget()->grab().toImage();
    // The icon covers x = 12 to 43. Its middle at 28 must be red, while x = 52 is past its right
    // edge and must not be.
    EXPECT_EQ(QColor(face.pixel(12 + 16, 10 + 16)), QColor(255, 0, 0));
    EXPECT_NE(QColor(face.pixel(12 + 40, 10 + 16)), QColor(255, 0, 0));
    // A side is kept to 8 bits: 300 gives 44.
    EXPECT_EQ(tip.SetIcon(big), icon);
    // 300 - 256 = 44.
    EXPECT_EQ(tip.GetIconSize().cx, 44);
    EXPECT_EQ(tip.SetIcon(nullptr), big);
    EXPECT_EQ(tip.GetIconSize().cx, 0);
    EXPECT_NE(LoadStandardIcon(IDI_WARNING), nullptr);
    EXPECT_EQ(LoadStandardIcon(IDI_WARNING), LoadStandardIcon(IDI_EXCLAMATION));
    // By now the tip has been set to no icon, so the test can destroy both of the handles it
    // created.
    DestroyIcon(icon);
    DestroyIcon(big);
}

TEST_F(GridCtrlTest, TheHeaderMenuOpensAtTheCursor) {
    QPoint asked(-1, -1);
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& req) {
        asked = QPoint(req.x, req.y);
        // Returning 0 chooses nothing, so the menu leaves the columns unchanged.
        return 0u;
    });
    QCursor::setPos(321, 123);
    grid->OnHeaderNotify(NM_RCLICK, -1, 0);
    platform::SetPopupMenuHook(nullptr);
    // The first check compares with the cursor as it is reported, the second shows that the move
    // to 321, 123 really took place.
    EXPECT_EQ(asked, QCursor::pos());
    EXPECT_EQ(asked, QPoint(321, 123));
}

TEST_F(GridCtrlTest, AColumnsEditorGoesWithTheColumn) {
    GRIDEDITOR e;
    e.text = "x";
    ASSERT_EQ(grid->SetColumnEditor(2, &e), 1);
    ASSERT_EQ(grid->SetColumnEditor(0, &e), 1);
    // Only the handle is kept, because the editor object may be gone once its column is removed;
    // IsWindow can still be asked about the handle.
    const HWND removed = grid->GetColumnEditor(2)->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(removed));
    // Dropping to two columns removes the last one with its editor window, while column 0's editor
    // stays.
    grid->SetColumnCount(2);
    EXPECT_FALSE(IsWindow(removed));
    EXPECT_NE(grid->GetColumnEditor(0), nullptr);
    // A column added again starts without the old editor.
    grid->SetColumnCount(3);
    EXPECT_EQ(grid->GetColumnEditor(2), nullptr);
    grid->BeginRowEdit(1);
    // A row edit must still work with the editor that is left.
    EXPECT_TRUE(grid->GetColumnEditor(0)->IsWindowVisible());
    grid->EndRowEdit(false);
    Settle();
}

}  // namespace

// ---- faults on the window's own paths: the real header, scroll bar, paint and export ----

namespace {

// Adds access to the real header and the horizontal bar, for tests that go through Qt's widgets
// and not through grid calls.
class GridWindowPathsTest : public GridCtrlTest {
protected:
    QHeaderView* Header() { return grid->GetHeaderCtrl()->Header(); }
    // Where a header item starts in the grid's client coordinates.
    int HeaderItemX(int column) {
        // The header's own offset plus the item's place in its viewport gives the position on
        // screen in the grid, whether the header was moved or its contents scrolled.
        return Header()->geometry().x() + Header()->sectionViewportPosition(column);
    }
    // A grid wider than its window: ten columns of 72 (73 with the line).
    void TenColumns() {
        // Ten columns take 730 pixels where the window has 400.
        grid->SetColumnCount(10);
        for (int c = 0; c < 10; ++c) grid->SetColumnTitle(c, std::string("COL") + static_cast<char>('A' + c));
        grid->SetScrolling(1);
        Settle();
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_EQ(grid->HasHorzScrollBar(), 1);
    }
    QScrollBar* HorzBar() { return static_cast<QAbstractScrollArea*>(grid->GetSafeWidget())->horizontalScrollBar(); }
};

TEST_F(GridWindowPathsTest, ARightClickOnTheHeaderTellsTheColumnUnderThePointer) {
    grid->SetNotifyHeaderRClick(1);
    int menus = 0;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest&) {
        ++menus;
        return 0u;
    });
    const QPoint at(73 + 30, 7);  // over column 1
    // The synthetic click carries its own position, and the real cursor is put at the same point
    // so that code asking the cursor agrees with it.
    QCursor::setPos(Header()->viewport()->mapToGlobal(at));
    QTest::mouseClick(Header()->viewport(), Qt::RightButton, Qt::NoModifier, at);
    Settle();
    platform::SetPopupMenuHook(nullptr);
    // One notification only, and the menu still opens once: the owner being told does not replace
    // the menu.
    ASSERT_EQ(CodesOf(owner.notes), (std::vector<UINT>{GN_HEADERRCLICK}));
    EXPECT_EQ(owner.notes[0].column, 1);
    EXPECT_EQ(menus, 1);
}

TEST_F(GridWindowPathsTest, TheHeaderFollowsTheColumnsScrolledSidewaysAndAClickSortsTheOneBelow) {
    TenColumns();
    for (int c = 0; c < 10; ++c) grid->SetItemText(0, c, "IDX" + std::to_string(c));
    HorzBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    HorzBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    Settle();
    // Each step of the bar moved by one whole column.
    ASSERT_EQ(grid->GetLeftColumn(), 2);
    // Column 2 now starts at the grid's left edge and its title must stand there too, with the
    // next one 73 further on.
    EXPECT_EQ(HeaderItemX(2), 0);
    EXPECT_EQ(HeaderItemX(3), 73);
    // The title over the first shown column is its own: a click there sorts that column.
    QTest::mouseClick(Header()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30 - Header()->geometry().x(), 7));
    Settle();
    EXPECT_EQ(grid->GetSortColumn(), 2);
    // Back at the left edge the header is where it started.
    HorzBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    Settle();
    EXPECT_EQ(grid->GetLeftColumn(), 0);
    EXPECT_EQ(HeaderItemX(0), 0);
}

TEST_F(GridWindowPathsTest, APaintCoversAllOfItsRegionNotOnlyTheCellsTheGridNoted) {
    Settle();
    const COLORREF red = RGB(255, 0, 0);
    // The owner changes the line colour quietly and invalidates the box around two cells that
    // are written in the same pass: the line between them is in the paint region too.
    grid->SetGridLineColor(red, 0);
    grid->SetItemText(0, 0, "ALFA");
    grid->SetItemText(2, 2, "BRAVO");
    // The box runs from the top left of cell (0, 0) to the far corner of cell (2, 2): 2 * 73 + 72
    // = 218 and 49 + 16 = 65. It takes in cells that were not written and the lines between them.
    const RECT box{0, 15, 218, 65};
    ::InvalidateRect(grid->GetSafeHwnd(), &box, FALSE);
    Settle();
    // What the window shows (its backing store), not a fresh rendering of it.
    QWidget* view = grid->ClientWidget();
    // The picture is of the whole top-level window, so the grid's position within it is added to
    // each point.
    const QPoint origin = view->mapTo(view->window(), QPoint(0, 0));
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(view->window()->winId()).toImage();
    ASSERT_FALSE(shown.isNull());
    auto at = [&](int x, int y) { return QColor(shown.pixel(origin.x() + x, origin.y() + y)); };
    // Column 1 covers 73 to 144, so its line is at x = 145; y = 40 is in row 1. This point belongs
    // to neither written cell and is red only if the whole region was painted.
    EXPECT_EQ(at(145, 40), QColor(255, 0, 0));  // the line right of cell (1, 1)
    EXPECT_EQ(at(100, 31), QColor(255, 0, 0));  // the line below cell (0, 1)
    EXPECT_EQ(at(72, 20), QColor(255, 0, 0));   // and the noted cell's own line
}

TEST_F(GridWindowPathsTest, APaintOfScatteredCellsShowsWhatAWholeRepaintShows) {
    grid->SetRowCount(8);
    grid->SetGridLineColor(RGB(255, 0, 0), 1);
    Settle();
    QWidget* view = grid->ClientWidget();
    const QPoint origin = view->mapTo(view->window(), QPoint(0, 0));
    // What the window shows (its backing store), the view's part of it.
    auto shown = [&] {
        // Pending paints are finished first, or the picture could show a state halfway through.
        Settle();
        return QGuiApplication::primaryScreen()
            ->grabWindow(view->window()->winId())
            .toImage()
            .copy(QRect(origin, view->size()));
    };
    // Takes the picture left by the partial paints, then invalidates everything and takes another.
    // Any pixel that differs was missed or drawn wrongly by the partial paint. The order matters,
    // as the full repaint wipes out such traces.
    auto sameAsWhole = [&](const char* after) {
        const QImage scattered = shown();
        ASSERT_FALSE(scattered.isNull());
        grid->Invalidate(FALSE);
        const QImage whole = shown();
        int wrong = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if (scattered.pixel(x, y) != whole.pixel(x, y)) ++wrong;
        EXPECT_EQ(wrong, 0) << after;
    };
    // Cells apart from one another, marked, written in one pass: a region of several rectangles.
    grid->SetItemText(0, 0, "101.25", 1);
    grid->SetItemText(2, 2, "ECHO", 1);
    grid->SetItemText(5, 1, "7.5", 1);
    grid->SetItemText(7, 0, "-0.05", 1);
    // Neighbours: their marks end as one rectangle across the line between them.
    ASSERT_EQ(grid->SetItemText(6, 1, "42.10", 1), 1);
    // Cells (6, 1) and (6, 2) share the line between them, which must keep its colour when their
    // areas are joined.
    ASSERT_EQ(grid->SetItemText(6, 2, "42.15", 1), 1);
    sameAsWhole("the writes");
    // Their marks end in another pass, and a new write is marked beside them.
    grid->DecayChangeMarks();
    // Written before the queues run, so the ending marks and this new one fall into the same pass.
    grid->SetItemText(3, 1, "99.95", 1);
    sameAsWhole("the marks' end");
}

TEST_F(GridWindowPathsTest, AGridWithoutColumnsOrRowsGivesNoBlockText) {
    // The entry is there to show that a refused call leaves the caller's list untouched and does
    // not even clear it.
    std::vector<std::string> lines{"kept"};
    grid->SetColumnCount(0);
    EXPECT_EQ(grid->GetBlockText(&lines, -2, -2, -2, -2, 1, 1, " "), 0);
    // The columns come back before the rows go, so that each lack is tried by itself.
    grid->SetColumnCount(3);
    grid->SetRowCount(0);
    EXPECT_EQ(grid->GetBlockText(&lines, -2, -2, -2, -2, 1, 1, " "), 0);
    EXPECT_EQ(grid->GetBlockText(&lines, -1, -1, -1, -1, 0, 1, " "), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
}

TEST_F(GridWindowPathsTest, AParkedColumnsDividerIsRefusedWhenCaughtAndTheOwnerHearsCode24) {
    TenColumns();
    grid->SetNotifyHeaderChange(1);
    // Column 0 stays in place, so a step sideways has to take away column 1, the first one that
    // can scroll.
    grid->FreezeColumns(0);
    HorzBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // parks column 1
    Settle();
    ASSERT_EQ(grid->GetColumnWidth(1), -1);
    ASSERT_EQ(Header()->sectionSize(1), 0);
    // Sizing and scrolling may already have notified the owner; the drag's notifications must be
    // the first in the list.
    owner.notes.clear();
    // The divider at x = 73 is the parked column's (it takes no room).
    QWidget* v = Header()->viewport();
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(73, 7));
    QTest::mouseMove(v, QPoint(113, 7));
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(113, 7));
    Settle();
    ASSERT_FALSE(owner.notes.empty());
    // The owner is told that tracking begins on column 1, yet the drag of 40 pixels leaves both
    // the grid's width and the header item as they were.
    EXPECT_EQ(owner.notes[0].hdr.code, static_cast<UINT>(GN_HEADERBEGINTRACK));
    EXPECT_EQ(owner.notes[0].column, 1);
    EXPECT_EQ(grid->GetColumnWidth(1), -1);
    EXPECT_EQ(Header()->sectionSize(1), 0);
    // A shown column's divider is caught and dragged as before.
    owner.notes.clear();
    // The last pixel of column 2's header item, close enough to its divider to catch it.
    const int right = Header()->sectionViewportPosition(2) + Header()->sectionSize(2) - 1;
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(right, 7));
    QTest::mouseMove(v, QPoint(right + 20, 7));
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(right + 20, 7));
    Settle();
    ASSERT_FALSE(owner.notes.empty());
    EXPECT_EQ(owner.notes[0].hdr.code, static_cast<UINT>(GN_HEADERBEGINTRACK));
    EXPECT_EQ(owner.notes[0].column, 2);
    // The owner's answer is the same as before, so the different outcome comes from the column
    // being shown.
    EXPECT_GT(grid->GetColumnWidth(2), 72);
}

TEST_F(GridWindowPathsTest, AnExportedFileGuardsFormulaTextsAndTheClipboardKeepsThem) {
    // A text and the form it must take in the file. A leading =, @ or tab gets an apostrophe; a
    // leading + or - gets one unless the text is a plain number, so -3 stays and -1+2 does not. A
    // text with the separator is quoted, with the apostrophe inside the quotes.
    struct Case {
        const char* text;
        const char* inFile;
    };
    const Case cases[] = {
        {"=SUM(A1)", "'=SUM(A1)"}, {"@ALFA", "'@ALFA"},   {"\tBRAVO", "'\tBRAVO"}, {"-ALFA", "'-ALFA"},
        {"+", "'+"},               {"-", "'-"},           {"+12.50", "+12.50"},   {"-3", "-3"},
        {"ALFA", "ALFA"},          {"1+1", "1+1"},        {"-1+2", "'-1+2"},       {"=A,B", "\"'=A,B\""},
    };
    const int n = static_cast<int>(std::size(cases));
    // Each case has its own column, so one exported row covers them all.
    grid->SetColumnCount(n);
    for (int c = 0; c < n; ++c) {
        grid->SetColumnTitle(c, "T" + std::to_string(c));
        grid->SetItemText(0, c, cases[c].text);
    }
    // Titles are exported too and need the same guard as the cells.
    grid->SetColumnTitle(0, "=TITLE");
    grid->SelectBlock(0, 0, 0, n - 1);
    TempHome home;
    const std::string path = (home.path() / "block.csv").string();
    ASSERT_EQ(grid->ExportSelection(path.c_str(), 1, nullptr), 1);
    std::stringstream written;
    // Read in binary, so that line ends are compared byte for byte.
    written << std::ifstream(path, std::ios::binary).rdbuf();
    std::string titles = "'=TITLE", line;
    for (int c = 0; c < n; ++c) {
        if (c > 0) {
            titles += ",T" + std::to_string(c);
            line += ',';
        }
        line += cases[c].inFile;
    }
    // The title line ends in a newline and the last row does not.
    EXPECT_EQ(written.str(), titles + "\n" + line);
    // The copy command puts the texts on the clipboard as they are.
    std::string put;
    platform::SetClipboardHook({[&](const std::string& text) { put = text; }, [] { return std::string(); }});
    // Copying goes through the window's command message, the way a menu would ask for it.
    grid->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    platform::ClearClipboardHook();
    std::string clip = "=TITLE";
    for (int c = 1; c < n; ++c) clip += "\tT" + std::to_string(c);
    clip += '\n';
    for (int c = 0; c < n; ++c) {
        if (c > 0) clip += '\t';
        const std::string text = cases[c].text;
        // Here the tab is the separator, so the text with a tab is quoted, while the comma in =A,B
        // needs nothing. No apostrophe is added on this path, and the row ends without a newline.
        clip += text.find('\t') == std::string::npos ? text : "\"" + text + "\"";
    }
    EXPECT_EQ(put, clip);
}

// Layout strings read from settings files: whatever shape they have, the widths and heights the
// grid takes keep every column and row at or right of (below) the one before it.
TEST_F(GridWindowPathsTest, LayoutStringsOfAnyShapeKeepTheGeometry) {
    // Applies one string to columns and rows and checks the result. The same grid is used
    // throughout, so every string also meets whatever state the one before it left.
    auto check = [&](const std::string& text) {
        grid->SetColumnLayout(text);
        grid->SetRowLayout(text);
        // The lowest value lets the first cell pass wherever it starts; from then on each cell is
        // held against the one before.
        int x = INT_MIN, y = INT_MIN;
        for (int p = 0; p < 3; ++p) {
            // Goes by position shown, not by column number, since a layout may reorder the columns
            // and only neighbours on screen must not run backwards.
            const int c = grid->GetColumnOrderArray()[static_cast<size_t>(p)];
            EXPECT_GE(grid->GetColumnWidth(c), -1) << text;
            EXPECT_LE(grid->GetColumnWidth(c), SHRT_MAX) << text;
            // Taking row and column at the same position walks the diagonal, so one cell per step
            // checks both directions.
            const RECT cell = grid->GetCellRect(grid->GetRowOrderArray()[static_cast<size_t>(p)], c);
            EXPECT_GE(cell.left, x) << text;
            EXPECT_GE(cell.top, y) << text;
            x = static_cast<int>(cell.left);
            y = static_cast<int>(cell.top);
            const int r = grid->GetRowOrderArray()[static_cast<size_t>(p)];
            EXPECT_GE(grid->GetRowHeight(r), -1) << text;
            EXPECT_LE(grid->GetRowHeight(r), SHRT_MAX) << text;
        }
        std::string back;
        grid->GetColumnLayout(back);
        EXPECT_EQ(back.find("-32768"), std::string::npos) << text;
        grid->ClientWidget()->grab();  // and it paints
    };
    // Values at and beyond the 16-bit and 32-bit limits, where a narrowing would wrap: 65536 would
    // become 0 and -40000 would become 25536.
    for (const char* edge : {"0:-32768,1:72,2:72", "2:32767,0:-1,1:-40000", "1:-2147483648,2:99999999999,0:5",
                             "0:-2,1:0,2:1", "2:-32769,1:65536,0:-65535"})
        check(edge);
    const std::string seed = "2:40,0:-1,1:72";
    const robust::Bytes bytes(seed.begin(), seed.end());
    // A fixed seed gives the same sequence of random numbers in each run, so a failing string can
    // be met again.
    std::mt19937 rng(4711);
    robust::ForEachMutation(bytes, {}, rng, robust::RandomCases(300),
                            [&](const robust::Bytes& b) { check(std::string(b.begin(), b.end())); });
}

}  // namespace

namespace {

// What the window shows of each cell is what the device context's DrawText draws there with the
// grid's flags: the grid keeps its texts' layouts from paint to paint, and a kept layout must put
// every pixel where DrawText would, in any font the grid is given.
TEST_F(GridWindowPathsTest, CellTextsShowAsTheDeviceContextDrawsThemInEveryFont) {
    struct Case {
        const char* text;
        int align;  // the grid's: 0 left, 2 right, 6 centred
        int mark;
    };
    // Eighteen texts fill six rows of three: entry i goes to row i / 3, column i % 3, so the
    // marked 99.10 at index 11 is in row 3, column 2. The drawing and the checking both use this
    // mapping.
    std::vector<Case> cases = {
        {"1234.50", 0, 0}, {"1234.50", 2, 0}, {"ABC", 6, 0},
        {"a text far too wide for its cell", 0, 0},  // ends in an ellipsis
        {"a\tb", 0, 0}, {"R&D", 0, 0}, {"caf\xe9 \xc0", 2, 0}, {"", 0, 0},
        {"trail  ", 2, 0}, {"AVAWAY", 6, 0}, {"two\nlines", 0, 0}, {"99.10", 2, 1},
        {"Wq", 0, 1}, {"-12.5", 2, 0}, {"<b>x</b>", 0, 0}, {"1,234", 6, 0},
        {"0.05", 2, 0}, {"ii", 6, 0},
    };
    grid->SetRowCount(6);
    for (size_t i = 0; i < cases.size(); ++i) {
        const int row = static_cast<int>(i / 3), column = static_cast<int>(i % 3);
        grid->SetItemText(row, column, cases[i].text, cases[i].mark);
        grid->SetItemAlign(row, column, cases[i].align);
    }
    // A decimal price column (type 7) draws its integer part and point in the cells' font and its
    // decimals in the second font, measuring one to place the other.
    CFont* second = nullptr;
    auto drawPrice = [&](CDC& dc, const std::string& text, RECT rect, int align) {
        const size_t point = text.find('.');
        // Without a point, with the point first, or centred, no text is drawn, so the reference
        // cell stays plain background.
        if (point == std::string::npos || point == 0 || align == 6) return;
        const std::string integer = text.substr(0, point + 1), decimals = text.substr(point + 1);
        const UINT flags = DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER;
        if (align == 0) {
            // Measuring overwrites the rectangle it is given, hence the separate copy. Its right
            // edge is where the decimals begin.
            RECT r = rect, measured = rect;
            dc.DrawText(integer, &r, flags);
            dc.DrawText(integer, &measured, flags | DT_CALCRECT);
            CFont* old = dc.SelectObject(second);
            RECT rest{measured.right, rect.top, rect.right, rect.bottom};
            dc.DrawText(decimals, &rest, flags);
            dc.SelectObject(old);
        } else {
            // Right aligned, the order turns round: the decimals go against the right edge first,
            // and the integer part then ends where their measured width begins.
            CFont* old = dc.SelectObject(second);
            RECT r = rect, measured = rect;
            dc.DrawText(decimals, &r, flags | DT_RIGHT);
            dc.DrawText(decimals, &measured, flags | DT_RIGHT | DT_CALCRECT);
            dc.SelectObject(old);
            RECT left{rect.left, rect.top, rect.right - (measured.right - measured.left), rect.bottom};
            dc.DrawText(integer, &left, flags | DT_RIGHT);
        }
    };
    auto check = [&](const char* font) {
        Settle();
        QWidget* view = grid->ClientWidget();
        const QPoint origin = view->mapTo(view->window(), QPoint(0, 0));
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(view->window()->winId()).toImage();
        ASSERT_FALSE(shown.isNull());
        // The same size as the grid's client area, so cell rectangles serve both pictures without
        // conversion.
        CImageDC expected(400, 200);
        if (grid->GetGridFont()) expected.SelectObject(grid->GetGridFont());
        // The text must not paint a background of its own over the cell's fill.
        expected.SetBkMode(TRANSPARENT);
        for (size_t i = 0; i < cases.size(); ++i) {
            const int row = static_cast<int>(i / 3), column = static_cast<int>(i % 3);
            const RECT cell = grid->GetVisibleCellRect(row, column);
            ASSERT_FALSE(CRect(cell).IsRectEmpty());
            // Each cell is filled before its text, in the mark colour or the plain one, so the
            // comparison covers the background as well.
            expected.FillSolidRect(cell, cases[i].mark ? RGB(0, 0, 255) : RGB(255, 255, 255));
            expected.SetTextColor(cases[i].mark ? RGB(255, 255, 255) : RGB(0, 0, 0));
            int left = 0, right = 0;
            // The text's room is the cell less its margins, and both alignment and ellipsis depend
            // on that width.
            grid->GetColumnMargins(column, &left, &right);
            RECT text{cell.left + left, cell.top, cell.right - right, cell.bottom};
            const UINT align = cases[i].align == 6 ? DT_CENTER : cases[i].align == 2 ? DT_RIGHT : DT_LEFT;
            if (grid->GetColumnType(column) == 7)
                drawPrice(expected, cases[i].text, text, cases[i].align);
            else
                expected.DrawText(cases[i].text, &text,
                                  DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER | align);
            // Only the cell's own area is compared, without the grid lines, and as plain RGB so
            // that alpha makes no difference.
            int wrong = 0;
            for (int y = cell.top; y < cell.bottom; ++y)
                for (int x = cell.left; x < cell.right; ++x)
                    if (QColor(shown.pixel(origin.x() + x, origin.y() + y)).rgb() !=
                        QColor(expected.Image().pixel(x, y)).rgb())
                        ++wrong;
            EXPECT_EQ(wrong, 0) << "\"" << cases[i].text << "\" in " << font;
        }
    };
    check("the default font");
    // A large bold font, then a small italic one: the widths kept for one font are not another's.
    CFont large, small;
    // Takes the grid's font away when the test ends, even at a failed ASSERT. It is declared after
    // the two fonts and so is destroyed before them, which keeps the grid from holding a font that
    // no longer exists.
    struct Restore {
        CGridCtrl* grid;
        ~Restore() { grid->SetGridFont(nullptr); }
    } restore{grid.get()};
    ASSERT_TRUE(large.CreateFont(-15, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, ""));
    grid->SetGridFont(&large);
    grid->Invalidate();
    check("a large bold font");
    ASSERT_TRUE(small.CreateFont(-9, 0, 0, 0, 400, 1, 0, 0, 0, 0, 0, 0, 0, ""));
    grid->SetGridFont(&small);
    grid->Invalidate();
    check("a small italic font");
    // A tick later, the same texts drawn again from what was kept.
    grid->SetItemText(0, 1, "1234.50", 0);
    grid->Invalidate();
    check("the small italic font again");
    // Prices with their decimals in a larger font, in a column of their own.
    const std::vector<Case> prices = {{"1234.50", 0, 0}, {"1234.50", 2, 0}, {"0.05", 2, 1},
                                      {"12.", 0, 0},     {".5", 2, 0},      {"7.25", 6, 0}};
    for (size_t row = 0; row < prices.size(); ++row) {
        // Replaces the third entry of each row in the list along with the cell itself: row 2 is
        // index 8. Grid and expectation would part if only one were changed.
        cases[row * 3 + 2] = prices[row];
        grid->SetItemText(static_cast<int>(row), 2, prices[row].text, prices[row].mark);
        grid->SetItemAlign(static_cast<int>(row), 2, prices[row].align);
    }
    grid->SetGridFont(&large);
    // The grid builds its second font from this step, and the height below is changed by the same
    // amount to match it.
    grid->m_secondFontIncrement = -4;
    grid->SetColumnType(2, 7);
    LOGFONT lf{};
    large.GetLogFont(&lf);
    // A negative height gives the character size, so taking 4 away makes the font larger: -15
    // becomes -19.
    lf.lfHeight -= 4;
    CFont decimals;
    ASSERT_TRUE(decimals.CreateFontIndirect(&lf));
    second = &decimals;
    grid->Invalidate();
    check("the large font with larger decimals");
    // Nothing has changed since the last check, so this paint can draw on the layouts kept from it
    // and must give the same pixels.
    grid->Invalidate();
    check("the large font with larger decimals again");
}

}  // namespace
