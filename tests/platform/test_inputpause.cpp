// The pause inside a long operation: the user's input is offered to the operation's gate (let
// through or dropped), a send from another thread is answered, and posted messages and timers
// wait for the loop the operation returns to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/widgetwnd.h"
#include "platform/winuser.h"

namespace {

constexpr UINT kMsgPauseRecord = WM_USER + 1;

class PausePage : public CWidgetWnd {
public:
    std::vector<UINT> posts;
    int clicks = 0;
    int keys = 0;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kMsgPauseRecord) {
            posts.push_back(static_cast<UINT>(wParam));
            return static_cast<LRESULT>(wParam) + 1;
        }
        return CWidgetWnd::WindowProc(msg, wParam, lParam);
    }
    void OnKeyDown(UINT c, UINT r, UINT f) override {
        ++keys;
        CWidgetWnd::OnKeyDown(c, r, f);
    }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == 7) ++clicks;
        return CWidgetWnd::OnCommand(wParam, lParam);
    }
};

void ClickPause(QWidget* w) {
    const QPoint at = w->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(w, new QMouseEvent(type, at, w->mapToGlobal(at), Qt::LeftButton,
                                                       type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                       Qt::NoModifier));
}

}  // namespace

TEST(InputPause, TheGateDecidesTheInputAndPostsWaitForTheLoop) {
    PausePage page;
    ASSERT_TRUE(page.Create("page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
    CButton stop;
    ASSERT_TRUE(stop.Create("Stop", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{10, 10, 90, 40}, &page, 7));
    CButton other;
    ASSERT_TRUE(other.Create("Other", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{100, 10, 180, 40}, &page, 8));
    platform::PumpMessages();
    QApplication::processEvents();

    ASSERT_TRUE(::PostMessage(page.GetSafeHwnd(), kMsgPauseRecord, 1, 0));
    ClickPause(other.GetSafeWidget());
    QCoreApplication::postEvent(page.GetSafeWidget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    ClickPause(stop.GetSafeWidget());
    // Another thread sends while the pause runs: it is answered there.
    std::atomic<LRESULT> answer{0};
    std::thread sender([&] { answer = ::SendMessage(page.GetSafeHwnd(), kMsgPauseRecord, 41, 0); });
    std::vector<MSG> offered;
    while (answer.load() == 0) {
        platform::PumpInputOnce([&](const MSG& m) {
            offered.push_back(m);
            return m.hwnd == stop.GetSafeHwnd() && (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP);
        });
    }
    sender.join();
    EXPECT_EQ(answer.load(), 42);
    // The post waited; the input was all offered, the key and the other button's click dropped.
    EXPECT_EQ(page.posts, std::vector<UINT>{41});
    EXPECT_EQ(page.keys, 0);
    bool sawStop = false, sawOther = false;
    for (const MSG& m : offered) {
        sawStop = sawStop || (m.hwnd == stop.GetSafeHwnd() && m.message == WM_LBUTTONDOWN);
        sawOther = sawOther || (m.hwnd == other.GetSafeHwnd() && m.message == WM_LBUTTONDOWN);
    }
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(sawOther);
    // Back in the loop: the post and the stop button's click arrive.
    platform::PumpMessages();
    QApplication::processEvents();
    platform::PumpMessages();
    EXPECT_EQ(page.posts, (std::vector<UINT>{41, 1}));
    EXPECT_EQ(page.clicks, 1);
    EXPECT_EQ(page.keys, 0);
    page.DestroyWindow();
    platform::PumpMessages();
}
