// The coloured tab control: a selected tab shows its window's colours as they are at each paint,
// colours follow their tabs when a tab goes, and a tab held for a second can be dragged.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <string>
#include <vector>

#include "controls/zptabctrl.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/sysmetrics.h"

namespace {

class TabHost : public CWidgetWnd {
public:
    int selChanges = 0;
    // As a message map does: a notification the control took for itself goes no further.
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        if (CWidgetWnd::OnNotify(w, l, r)) return TRUE;
        if (reinterpret_cast<const NMHDR*>(l)->code == TCN_SELCHANGE) ++selChanges;
        return FALSE;
    }
};

class ZPTabCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Create("Tabs", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 100}, nullptr, 0));
        ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 380, 40}, &host, 77));
    }
    void TearDown() override {
        tabs.DestroyWindow();
        host.DestroyWindow();
    }
    void Add(std::initializer_list<const char*> texts) {
        for (const char* t : texts) tabs.InsertItem(tabs.GetItemCount(), t);
    }
    // A point inside the tab, clear of its text.
    QColor ColourOf(int tab) {
        RECT r{};
        tabs.GetItemRect(tab, &r);
        return QColor(tabs.GetSafeWidget()->grab().toImage().pixel(r.left + 3, r.top + 3));
    }
    CPoint Centre(int tab) {
        RECT r{};
        tabs.GetItemRect(tab, &r);
        return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (int i = 0; i < tabs.GetItemCount(); ++i) {
            char b[50] = {};
            TCITEM it{TCIF_TEXT, 0, 0, b, sizeof(b), 0, 0};
            tabs.GetItem(i, &it);
            out.push_back(b);
        }
        return out;
    }
    void Mouse(UINT msg, UINT keys, CPoint at) { tabs.SendMessage(msg, keys, MAKELPARAM(at.x, at.y)); }

    TabHost host;
    CZPTabCtrl tabs;
    // The window's own colour variables.
    COLORREF back0 = RGB(200, 0, 0), text0 = RGB(255, 255, 255);
    COLORREF back1 = RGB(0, 150, 0), text1 = RGB(0, 0, 0);
    COLORREF back2 = RGB(0, 0, 150), text2 = RGB(0, 0, 0);
};

TEST_F(ZPTabCtrlTest, TheSelectedTabShowsItsWindowsColoursAsTheyAreAtEachPaint) {
    Add({"Orders", "Trades", "Messages"});
    tabs.SetTabColor(0, &back0, &text0);
    tabs.SetTabColor(1, &back1, &text1);
    const QColor face = ToQColor(GetSysColor(COLOR_BTNFACE));
    tabs.SetCurSel(1);
    EXPECT_EQ(ColourOf(1), QColor(0, 150, 0));
    EXPECT_EQ(ColourOf(0), face);
    back1 = RGB(0, 0, 220);  // the window changes its colours
    EXPECT_EQ(ColourOf(1), QColor(0, 0, 220));
    tabs.SetCurSel(0);
    EXPECT_EQ(ColourOf(0), QColor(200, 0, 0));
    EXPECT_EQ(ColourOf(1), face);
    // A selected tab without colours of its own is white.
    tabs.SetCurSel(2);
    EXPECT_EQ(ColourOf(2), QColor(255, 255, 255));
    // Slanted tabs take the same colours.
    tabs.SetTabStyle(1);
    tabs.SetCurSel(1);
    RECT r{};
    tabs.GetItemRect(1, &r);
    EXPECT_EQ(QColor(tabs.GetSafeWidget()->grab().toImage().pixel((r.left + r.right) / 2, r.bottom - 3)),
              QColor(0, 0, 220));
    // A selection change made by the user repaints the strip and goes no further.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Centre(0));
    Mouse(WM_LBUTTONUP, 0, Centre(0));
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(host.selChanges, 0);
}

TEST_F(ZPTabCtrlTest, ColoursFollowTheirTabsWhenATabGoes) {
    Add({"A", "B", "C"});
    tabs.SetTabColor(0, &back0, &text0);
    tabs.SetTabColor(1, &back1, &text1);
    tabs.SetTabColor(2, &back2, &text2);
    ASSERT_TRUE(tabs.DeleteItem(0));
    EXPECT_EQ(tabs.SelectedBackground(0), back1);
    EXPECT_EQ(tabs.SelectedBackground(1), back2);
    EXPECT_EQ(tabs.SelectedBackground(2), RGB(255, 255, 255));

    tabs.DeleteAllItems();
    CZPTabCtrl two;
    ASSERT_TRUE(two.Create(WS_CHILD, RECT{0, 0, 200, 30}, &host, 78));
    two.InsertItem(0, "first");
    two.InsertItem(1, "second");
    two.SetTabColor(0, &back0, &text0);
    two.DeleteItem(0);
    EXPECT_EQ(two.SelectedBackground(0), back0);  // the old tab 1 shows tab 0's colours
    EXPECT_EQ(two.SelectedText(0), text0);
}

TEST_F(ZPTabCtrlTest, HoldingTheSelectedTabStartsADragThatMovesIt) {
    Add({"T0", "T1", "T2", "T3"});
    tabs.SetTabColor(0, &back0, &text0);
    tabs.SetCurSel(0);
    // Held on a tab that is not selected: no drag.
    Mouse(WM_MOUSEHOVER, MK_LBUTTON, Centre(1));
    EXPECT_FALSE(tabs.IsDragging());
    // Hovering without the button held: no drag.
    Mouse(WM_MOUSEHOVER, 0, Centre(0));
    EXPECT_FALSE(tabs.IsDragging());
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Centre(0));
    Mouse(WM_MOUSEHOVER, MK_LBUTTON, Centre(0));
    ASSERT_TRUE(tabs.IsDragging());
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, Centre(2));
    tabs.GetSafeWidget()->grab();  // the drop marker is drawn
    Mouse(WM_LBUTTONUP, 0, Centre(2));
    EXPECT_FALSE(tabs.IsDragging());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"T1", "T2", "T0", "T3"}));
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(tabs.SelectedBackground(2), back0);  // its colours went with it

    tabs.EnableTabDrag(FALSE);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, Centre(2));
    Mouse(WM_MOUSEHOVER, MK_LBUTTON, Centre(2));
    EXPECT_FALSE(tabs.IsDragging());
    Mouse(WM_LBUTTONUP, 0, Centre(2));
}

TEST_F(ZPTabCtrlTest, MovesOutOfRangeDoNothing) {
    Add({"a", "b"});
    for (auto [s, t] : std::vector<std::pair<int, int>>{{0, 0}, {-1, 1}, {0, -1}, {2, 0}, {0, 2}}) {
        tabs.MoveTab(s, t);
        EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b"})) << s << "->" << t;
    }
    tabs.MoveTab(1, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"b", "a"}));
}

}  // namespace
