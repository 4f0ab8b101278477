// The popup message window: it grows one pixel a step to its full height, stays for its display
// time (or until closed), closes on its "Close" mark, a right click or a double click, and takes
// a new text while open.
#include "messages/popupmessage.h"
#include "tests/messages/messages_fixture.h"

using namespace messagestest;

namespace {

class PopupMessageTest : public MessagesFixture {
protected:
    static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
    static bool Open(const CPopupMessage& popup) { return popup.IsWindowVisible() != FALSE; }
};

}  // namespace

TEST_F(PopupMessageTest, GrowsStepByStepToItsFullHeightAndStaysWithoutADisplayTime) {
    CPopupMessage popup;
    const COLORREF text = RGB(255, 255, 0);
    const COLORREF back = RGB(0, 0, 128);
    EXPECT_EQ(popup.Show("NIVRA crossed 100.00", RECT{100, 100, 300, 220}, 0, &text, &back, nullptr, 1), 0);
    ASSERT_NE(popup.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(popup.UsesColours());
    ASSERT_TRUE(WaitFor([&] { return popup.GetGrownHeight() == 120; }));
    // The window, frame included, takes the asked rectangle.
    RECT r{};
    popup.GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 120);
    // Dragged with Ctrl and Shift held: moved by the mouse's way, as big as before.
    SendMessage(popup.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL | MK_SHIFT, At(5, 60));
    SendMessage(popup.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL | MK_SHIFT, At(12, 63));
    SendMessage(popup.GetSafeHwnd(), WM_LBUTTONUP, MK_CONTROL | MK_SHIFT, At(12, 63));
    RECT dragged{};
    popup.GetWindowRect(&dragged);
    EXPECT_EQ(std::vector<LONG>({dragged.left, dragged.top, dragged.right, dragged.bottom}),
              std::vector<LONG>({r.left + 7, r.top + 3, r.right + 7, r.bottom + 3}));
    Settle(100);
    EXPECT_TRUE(Open(popup));
    EXPECT_EQ(popup.GetGrownHeight(), 120);

    // WM_CLOSE does not hide it; a left click outside the mark neither; a right click does.
    SendMessage(popup.GetSafeHwnd(), WM_CLOSE, 0, 0);
    SendMessage(popup.GetSafeHwnd(), WM_LBUTTONDOWN, 0, At(5, 60));
    EXPECT_TRUE(Open(popup));
    SendMessage(popup.GetSafeHwnd(), WM_RBUTTONDOWN, 0, At(5, 60));
    EXPECT_FALSE(Open(popup));
    EXPECT_EQ(popup.GetGrownHeight(), 0);
    popup.GetClientRect(&r);
    EXPECT_EQ(r.right - r.left, 0);
}

TEST_F(PopupMessageTest, TheCloseMarkAndTheDisplayTimeHideItAndANewTextOpensItAgain) {
    CPopupMessage popup;
    popup.Show("first", RECT{10, 10, 210, 40}, 0, nullptr, nullptr, nullptr, 1);
    EXPECT_FALSE(popup.UsesColours());
    ASSERT_TRUE(WaitFor([&] { return popup.GetGrownHeight() == 30; }));
    const RECT mark = popup.GetCloseMarkRect();
    EXPECT_GT(mark.right - mark.left, 0);
    SendMessage(popup.GetSafeHwnd(), WM_LBUTTONDOWN, 0, At(mark.left + 1, mark.top + 1));
    EXPECT_FALSE(Open(popup));

    // A new text on the hidden popup opens it again; with a display time it then hides itself.
    EXPECT_EQ(popup.UpdateText("second", 50, nullptr, nullptr), "first");
    ASSERT_TRUE(WaitFor([&] { return popup.GetGrownHeight() == 30; }));
    EXPECT_TRUE(WaitFor([&] { return !Open(popup); }));
    EXPECT_EQ(popup.GetText(), "second");

    // On an open popup the same display time changes only the text and the colours.
    popup.UpdateText("third", 0, nullptr, nullptr);
    ASSERT_TRUE(WaitFor([&] { return popup.GetGrownHeight() == 30; }));
    const COLORREF text = RGB(1, 2, 3);
    const COLORREF back = RGB(4, 5, 6);
    EXPECT_EQ(popup.UpdateText("fourth", 0, &text, &back), "third");
    EXPECT_TRUE(Open(popup));
    EXPECT_EQ(popup.GetGrownHeight(), 30);
    EXPECT_EQ(popup.GetBackColour(), back);
    // A double click anywhere closes it.
    SendMessage(popup.GetSafeHwnd(), WM_LBUTTONDBLCLK, 0, At(5, 20));
    EXPECT_FALSE(Open(popup));
}
