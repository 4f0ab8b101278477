// The visible window: Qt's input, paint, size, focus and close events as window messages and
// handler calls; pre-translation; the window family and its life cycle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <atomic>
#include <functional>
#include <cstdio>
#include <thread>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/keys.h"
#include "platform/widgetwnd.h"
#include "tests/common/pump_until.h"

namespace {

// Each argument is passed on every call, and printf ignores those the format does not use. The two
// unsigned values come first, so a format that wants the point must consume both. That is why
// mouse entries carry a fixed 0, as in "ldown 9 0 10,5".
std::string Fmt(const char* f, unsigned a, unsigned b = 0, int x = 0, int y = 0) {
    char buf[96];
    std::snprintf(buf, sizeof(buf), f, a, b, x, y);
    return buf;
}

// The entries of a log that start with one of the prefixes.
std::vector<std::string> Only(const std::vector<std::string>& log, std::initializer_list<const char*> prefixes) {
    std::vector<std::string> out;
    for (const std::string& e : log) {
        for (const char* p : prefixes) {
            // rfind from position 0 matches only at the start, so "keydown" does not pick up a
            // "syskeydown" entry. The break keeps an entry that fits two prefixes from being
            // copied twice.
            if (e.rfind(p, 0) == 0) {
                out.push_back(e);
                break;
            }
        }
    }
    return out;
}

// Records what reaches it, then lets the default processing run.
class Rec : public CWidgetWnd {
public:
    // The handlers append before they call the base class, so entries stand in order of arrival,
    // ahead of anything the default processing sets off.
    std::vector<std::string> log;
    // HTCLIENT leaves the answer to the base class; any other value is returned as it is, whatever
    // the point.
    LRESULT hitTest = HTCLIENT;
    bool eatEscape = false;
    bool eatWheel = false;
    bool upperChars = false;
    // All bits set stands for "no colour chosen". RGB() leaves the top byte zero, so no colour
    // made with it can be mistaken for this.
    COLORREF paint = 0xFFFFFFFF;
    // A count rather than a flag, so that a test can tell one destruction from two.
    int destroyed = 0;

    void OnKeyDown(UINT c, UINT r, UINT f) override {
        log.push_back(Fmt("keydown %u %x", c, f));
        CWidgetWnd::OnKeyDown(c, r, f);
    }
    void OnKeyUp(UINT c, UINT r, UINT f) override {
        log.push_back(Fmt("keyup %u %x", c, f));
        CWidgetWnd::OnKeyUp(c, r, f);
    }
    void OnChar(UINT c, UINT r, UINT f) override {
        log.push_back(Fmt("char %u", c));
        CWidgetWnd::OnChar(c, r, f);
    }
    void OnSysKeyDown(UINT c, UINT r, UINT f) override {
        log.push_back(Fmt("syskeydown %u %x", c, f));
        CWidgetWnd::OnSysKeyDown(c, r, f);
    }
    void OnLButtonDown(UINT f, CPoint p) override {
        log.push_back(Fmt("ldown %u %u %d,%d", f, 0, p.x, p.y));
        CWidgetWnd::OnLButtonDown(f, p);
    }
    void OnLButtonUp(UINT f, CPoint p) override {
        log.push_back(Fmt("lup %u %u %d,%d", f, 0, p.x, p.y));
        CWidgetWnd::OnLButtonUp(f, p);
    }
    void OnLButtonDblClk(UINT f, CPoint p) override {
        log.push_back(Fmt("ldbl %u %u %d,%d", f, 0, p.x, p.y));
        CWidgetWnd::OnLButtonDblClk(f, p);
    }
    void OnRButtonDown(UINT f, CPoint p) override {
        log.push_back(Fmt("rdown %u %u %d,%d", f, 0, p.x, p.y));
        CWidgetWnd::OnRButtonDown(f, p);
    }
    BOOL OnMouseWheel(UINT f, short delta, CPoint p) override {
        // Built by hand because Fmt takes its leading values as unsigned and the delta can be
        // negative. The point is a screen point here, not a client one as with the buttons.
        log.push_back("wheel " + std::to_string(f) + " " + std::to_string(delta) + " " + std::to_string(p.x) + "," +
                      std::to_string(p.y));
        return CWidgetWnd::OnMouseWheel(f, delta, p);
    }
    LRESULT OnNcHitTest(CPoint p) override { return hitTest == HTCLIENT ? CWidgetWnd::OnNcHitTest(p) : hitTest; }
    void OnSize(UINT type, int cx, int cy) override {
        log.push_back(Fmt("size %u %u %d,%d", type, 0, cx, cy));
        CWidgetWnd::OnSize(type, cx, cy);
    }
    void OnSetFocus(CWidgetWnd* old) override {
        log.push_back(old ? "setfocus from " + std::to_string(old->GetDlgCtrlID()) : "setfocus");
        CWidgetWnd::OnSetFocus(old);
    }
    void OnKillFocus(CWidgetWnd* next) override {
        log.push_back(next ? "killfocus to " + std::to_string(next->GetDlgCtrlID()) : "killfocus");
        CWidgetWnd::OnKillFocus(next);
    }
    void OnTimer(UINT id) override { log.push_back(Fmt("timer %u", id)); }
    void OnPaint() override {
        // Without a chosen colour the default painting runs. Otherwise the whole client rectangle
        // is filled, so a grabbed pixel shows which window covers it.
        if (paint == 0xFFFFFFFF) {
            CWidgetWnd::OnPaint();
            return;
        }
        CPaintDC dc(this);
        RECT rc;
        GetClientRect(&rc);
        dc.FillSolidRect(rc, paint);
    }
    void OnDestroy() override {
        ++destroyed;
        CWidgetWnd::OnDestroy();
    }
    // The tests set these switches on the parent and send the input to a child: this runs for the
    // child's messages too, before the child's handler. TRUE ends the message there; a change made
    // to *m is what the child then receives.
    BOOL PreTranslateMessage(MSG* m) override {
        if (eatEscape && m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE) {
            log.push_back("pretranslate escape");
            return TRUE;
        }
        // Changes the message in place and lets it go on: 'a' - 'A' is 32, so 97 becomes 65.
        // Characters outside a to z pass unchanged.
        if (upperChars && m->message == WM_CHAR && m->wParam >= 'a' && m->wParam <= 'z') m->wParam -= 'a' - 'A';
        if (eatWheel && m->message == WM_MOUSEWHEEL) {
            log.push_back("pretranslate wheel");
            return TRUE;
        }
        return CWidgetWnd::PreTranslateMessage(m);
    }
    void OnClose() override {
        log.push_back("close");
        // The base class's OnClose is what takes the window down, so skipping it keeps the window
        // open.
        if (!keepOnClose) CWidgetWnd::OnClose();
    }
    bool keepOnClose = false;
};

// Gives each test a visible top-level window with two children side by side, both recording: a (id
// 101) at 20,30 and b (id 102) at 150,30, each 100 by 50. The coordinates and ids in the tests'
// expected strings follow from these. Each test starts with an active window, a clean key state
// and empty logs.
class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        // The key state outlives a single test, so a key left down by an earlier one would show up
        // in this one's flags.
        platform::ResetKeyState();
        ASSERT_TRUE(top.Create("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
        ASSERT_TRUE(a.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{20, 30, 120, 80}, &top, 101));
        ASSERT_TRUE(b.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{150, 30, 250, 80}, &top, 102));
        top.GetSafeWidget()->activateWindow();
        // Focus moves only settle once the window is active. Creation and activation log entries
        // of their own, so the logs are cleared after this wait and not before it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(top.GetSafeWidget()));
        a.log.clear();
        b.log.clear();
        top.log.clear();
    }
    // Members are destroyed in reverse order, so the children's objects go before their parent's.
    Rec top, a, b;
};

TEST_F(Windows, KeysArriveAsKeyDownCharAndKeyUpWithTheirFlags) {
    QTest::keyClick(a.GetSafeWidget(), Qt::Key_A);
    QTest::keyClick(a.GetSafeWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(a.GetSafeWidget(), Qt::Key_Return);
    // The hex flags are the high word of the message's lParam: scan code in the low byte, 0x100
    // for an extended key, 0x4000 for "was down", 0x8000 for "going up". So A gives 1e down and
    // c01e up, and the keypad's Enter differs from Return only by 0x100: 11c against 1c.
    const std::vector<std::string> want = {"keydown 65 1e",  "char 97",       "keyup 65 c01e", "keydown 13 11c",
                                           "char 13",        "keyup 13 c11c", "keydown 13 1c", "char 13",
                                           "keyup 13 c01c"};
    EXPECT_EQ(want, a.log);
    EXPECT_TRUE(top.log.empty());  // keys do not climb to the parent
    EXPECT_TRUE(b.log.empty());
}

TEST_F(Windows, AltKeysAreSystemKeys) {
    QTest::keyClick(a.GetSafeWidget(), Qt::Key_X, Qt::AltModifier);
    // The Alt key itself goes down first.
    const std::vector<std::string> want = {"syskeydown 18 2038", "syskeydown 88 202d"};
    EXPECT_EQ(want, Only(a.log, {"syskeydown"}));
}

TEST_F(Windows, RightCtrlIsHeldWhileItsKeyDownIsHandled) {
    struct CtrlWatch : Rec {
        // Sampled inside the handler, because the question is what GetKeyState says while the
        // key-down is being handled, not afterwards. A negative value means that the key is held.
        int right = 0, left = 0;
        void OnKeyDown(UINT c, UINT r, UINT f) override {
            if (c == VK_CONTROL) {
                right = GetKeyState(VK_RCONTROL) < 0;
                left = GetKeyState(VK_LCONTROL) < 0;
            }
            Rec::OnKeyDown(c, r, f);
        }
    } w;
    ASSERT_TRUE(w.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &top, 9));
    w.log.clear();
    // Qt::Key_Control is the same for both Ctrl keys, so the event is built by hand with the
    // native codes that tell the right one from the left.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 105, 0xffe4, 0);
    QApplication::sendEvent(w.GetSafeWidget(), &press);
    EXPECT_EQ(1, w.right);
    EXPECT_EQ(0, w.left);
    // 0x11d is Ctrl's scan code 1d with the extended bit 0x100, which marks the right-hand key.
    EXPECT_EQ("keydown 17 11d", w.log.at(0));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, 105, 0xffe4, 0);
    QApplication::sendEvent(w.GetSafeWidget(), &release);
    EXPECT_GE(GetKeyState(VK_RCONTROL), 0);

    // The X server's next event often lies where the last one did. Typed into a field, then the
    // field disabled and the window focused: the right Ctrl is the window's own new key, not the
    // field's key climbing, and is held while its key-down is handled.
    Rec field;
    ASSERT_TRUE(field.Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 5, 5}, &w, 10));
    // emplace destroys the old event and builds the next in the same storage, so each of these
    // events has the same address. Code that told events apart by address alone would take the
    // Ctrl press for the field's earlier key.
    std::optional<QKeyEvent> slot;
    slot.emplace(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, 14, 0x35, 0, "5");
    QApplication::sendEvent(field.GetSafeWidget(), &*slot);
    slot.emplace(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 105, 0xffe4, 0);
    // Cleared so that the 1 expected below can only come from this second press.
    w.right = 0;
    QApplication::sendEvent(w.GetSafeWidget(), &*slot);
    EXPECT_EQ(1, w.right);
    slot.emplace(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, 105, 0xffe4, 0);
    QApplication::sendEvent(w.GetSafeWidget(), &*slot);
    EXPECT_GE(GetKeyState(VK_RCONTROL), 0);
}

TEST_F(Windows, AParentsPreTranslateMessageTakesAKeyBeforeTheChildSeesIt) {
    top.eatEscape = true;
    QTest::keyClick(a.GetSafeWidget(), Qt::Key_Escape);
    QTest::keyClick(a.GetSafeWidget(), Qt::Key_B);
    ASSERT_FALSE(top.log.empty());
    EXPECT_EQ("pretranslate escape", top.log[0]);
    // The escape went nowhere; the next key arrived normally.
    ASSERT_FALSE(a.log.empty());
    // The filter takes only the key-down, so the key-up still arrives. It is the first entry:
    // neither a key-down nor a character for Escape came before it.
    EXPECT_EQ("keyup 27 c001", a.log[0]);
    EXPECT_EQ("keydown 66 30", a.log[1]);
}

TEST_F(Windows, ACharacterChangedByAParentsPreTranslateMessageIsTheOneTyped) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{20, 100, 200, 120}, &top, 103));
    top.upperChars = true;
    // Each character passes through top's filter on its way to the edit, which stores what it
    // receives: "a" and "b" arrive as capitals, "1" lies outside the range and stays.
    QTest::keyClicks(edit.GetSafeWidget(), "ab1");
    EXPECT_EQ("AB1", edit.GetWindowTextString());
}

TEST_F(Windows, KeyMessagesPostedByCodeReachTheHandler) {
    // A posted message waits in the queue, unlike QTest's events, so the loop must be pumped
    // before the log is read. MAKELPARAM(1, 0) is a repeat count of 1 with zero flags, hence
    // "keydown 9 0".
    ASSERT_TRUE(::PostMessage(a.GetSafeHwnd(), WM_KEYDOWN, VK_TAB, MAKELPARAM(1, 0)));
    ASSERT_TRUE(PumpUntil([&] { return !a.log.empty(); }));
    EXPECT_EQ("keydown 9 0", a.log[0]);
}

TEST_F(Windows, MouseButtonsArriveWithKeyFlagsAndClientCoordinates) {
    QTest::mouseClick(a.GetSafeWidget(), Qt::LeftButton, Qt::ControlModifier, QPoint(10, 5));
    QTest::mouseClick(a.GetSafeWidget(), Qt::RightButton, Qt::ShiftModifier, QPoint(3, 4));
    QTest::mouseDClick(b.GetSafeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(7, 8));
    // The flags add up what is held: 8 for Ctrl plus 1 for the left button gives 9. On release the
    // button no longer counts, leaving 8. Shift is 4 and the right button 2, giving 6.
    const std::vector<std::string> wantA = {"ldown 9 0 10,5", "lup 8 0 10,5", "rdown 6 0 3,4"};
    EXPECT_EQ(wantA, Only(a.log, {"ldown", "lup", "rdown"}));
    const std::vector<std::string> wantB = {"ldbl 1 0 7,8"};
    EXPECT_EQ(wantB, Only(b.log, {"ldown", "lup", "ldbl"}));
    EXPECT_TRUE(Only(top.log, {"ldown", "lup", "rdown", "ldbl"}).empty());
}

TEST_F(Windows, TheWheelArrivesWithKeyFlagsDeltaAndScreenPointUnlessAParentTakesIt) {
    auto wheel = [](QWidget* w, int delta, Qt::KeyboardModifiers mods) {
        const QPointF local(10, 5);
        QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    const QPoint screen = a.GetSafeWidget()->mapToGlobal(QPoint(10, 5));
    wheel(a.GetSafeWidget(), -120, Qt::ControlModifier);
    const std::vector<std::string> want = {"wheel 8 -120 " + std::to_string(screen.x()) + "," + std::to_string(screen.y())};
    EXPECT_EQ(want, Only(a.log, {"wheel"}));
    EXPECT_TRUE(Only(top.log, {"wheel"}).empty());
    top.eatWheel = true;
    wheel(a.GetSafeWidget(), 120, Qt::NoModifier);
    // Compared with the same single entry as before: the second turn, of +120, must have added
    // nothing to the child's log.
    EXPECT_EQ(want, Only(a.log, {"wheel"}));
    EXPECT_EQ((std::vector<std::string>{"pretranslate wheel"}), Only(top.log, {"pretranslate"}));
}

TEST_F(Windows, ATransparentChildLetsItsParentHaveTheClick) {
    a.hitTest = HTTRANSPARENT;
    // The child sits at 20,30 in its parent, so a click at its 10,5 must reach the parent as
    // 30,35.
    QTest::mouseClick(a.GetSafeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    EXPECT_TRUE(Only(a.log, {"ldown", "lup"}).empty());
    // In the parent's client coordinates.
    const std::vector<std::string> want = {"ldown 1 0 30,35", "lup 0 0 30,35"};
    EXPECT_EQ(want, Only(top.log, {"ldown", "lup"}));
}

TEST_F(Windows, SizeAndPaint) {
    a.MoveWindow(20, 30, 60, 40);
    ASSERT_FALSE(a.log.empty());
    EXPECT_EQ("size 0 0 60,40", a.log.back());
    RECT rc;
    a.GetClientRect(&rc);
    EXPECT_EQ(60, rc.right);
    EXPECT_EQ(40, rc.bottom);

    a.paint = RGB(255, 0, 0);
    b.paint = RGB(0, 0, 255);
    // grab() renders top with its children, so the pixels are in top's client coordinates. After
    // the move a covers x 20 to 79 and y 30 to 69; the point 85,35 was inside its old width of 100
    // and must no longer be red.
    const QImage img = top.GetSafeWidget()->grab().toImage();
    EXPECT_EQ(QColor(255, 0, 0), img.pixelColor(25, 35));
    EXPECT_EQ(QColor(0, 0, 255), img.pixelColor(200, 50));
    EXPECT_NE(QColor(255, 0, 0), img.pixelColor(85, 35));  // outside the moved window
}

// A top-level window is placed by its window rectangle, frame included, as GetWindowRect gives
// it: moving it there again, or sizing it by that rectangle, neither moves nor grows it.
TEST_F(Windows, ATopLevelWindowMovedToItsWindowRectangleKeepsItsPlaceAndSize) {
    RECT window{}, client{};
    top.GetWindowRect(&window);
    top.GetClientRect(&client);
    const int width = window.right - window.left, height = window.bottom - window.top;
    // Without a frame the window and client rectangles would be the same size, and mixing them up
    // would go unnoticed.
    ASSERT_GT(width, client.right);  // the window has a frame
    ASSERT_GT(height, client.bottom);
    auto placed = [&](const RECT& want, int clientWidth, int clientHeight) {
        RECT w{}, c{};
        top.GetWindowRect(&w);
        top.GetClientRect(&c);
        EXPECT_EQ(std::vector<LONG>({w.left, w.top, w.right, w.bottom}),
                  std::vector<LONG>({want.left, want.top, want.right, want.bottom}));
        EXPECT_EQ(c.right, clientWidth);
        EXPECT_EQ(c.bottom, clientHeight);
    };
    // Repeated because a mistake of one frame's width adds up with every round. Each round goes
    // through all three ways of placing the window.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        top.MoveWindow(&window);
        placed(window, client.right, client.bottom);
        top.SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        placed(window, client.right, client.bottom);
        ASSERT_TRUE(::MoveWindow(top.GetSafeHwnd(), window.left, window.top, width, height, TRUE));
        placed(window, client.right, client.bottom);
    }
    // Moved and made shorter: the client area loses what the window lost.
    const RECT moved{window.left + 10, window.top + 5, window.right + 10, window.bottom - 15};
    // The size given is the whole window's: 5 down and 20 shorter puts the bottom edge at bottom -
    // 15, as in the rectangle above.
    top.SetWindowPos(nullptr, moved.left, moved.top, width, height - 20, SWP_NOZORDER);
    placed(moved, client.right, client.bottom - 20);
    EXPECT_EQ("size 0 0 " + std::to_string(client.right) + "," + std::to_string(client.bottom - 20), top.log.back());
}

TEST_F(Windows, FocusMovesWithSetAndKillFocus) {
    a.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == &a; }));
    // Cleared only once a has the focus, so that the entry counted below belongs to the move to b.
    a.log.clear();
    CWidgetWnd* old = b.SetFocus();
    EXPECT_EQ(&a, old);
    ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == &b; }));
    ASSERT_EQ(1u, a.log.size());
    EXPECT_EQ("killfocus to 102", a.log[0]);
    ASSERT_EQ(1u, b.log.size());
    EXPECT_EQ("setfocus from 101", b.log[0]);
}

TEST_F(Windows, TimersArriveAsOnTimer) {
    ASSERT_NE(0u, a.SetTimer(7, 5));
    ASSERT_TRUE(PumpUntil([&] { return !a.log.empty(); }));
    EXPECT_EQ("timer 7", a.log[0]);
    a.KillTimer(7);
}

TEST_F(Windows, ChildrenAreFoundByIdAndCarryText) {
    EXPECT_EQ(&a, top.GetDlgItem(101));
    EXPECT_EQ(&b, top.GetDlgItem(102));
    EXPECT_EQ(nullptr, top.GetDlgItem(103));
    top.SetDlgItemText(101, "-42");
    BOOL ok = FALSE;
    // The result is unsigned even for a signed read, so -42 comes back as its unsigned bit
    // pattern.
    EXPECT_EQ(static_cast<UINT>(-42), top.GetDlgItemInt(101, &ok, TRUE));
    EXPECT_TRUE(ok);
    // Read as unsigned, the minus sign makes the text invalid, which is reported through ok.
    top.GetDlgItemInt(101, &ok, FALSE);
    EXPECT_FALSE(ok);
    top.SetDlgItemText(101, "12x");
    top.GetDlgItemInt(101, &ok, TRUE);
    EXPECT_FALSE(ok);
    std::string t;
    top.GetDlgItemText(101, t);
    EXPECT_EQ("12x", t);
    char small[3];
    // The size of 3 includes the terminating zero: two characters fit, and the returned length
    // leaves the zero out.
    EXPECT_EQ(2, top.GetDlgItemText(101, small, 3));
    EXPECT_STREQ("12", small);
    EXPECT_EQ(&b, top.GetNextDlgTabItem(&a));
    EXPECT_EQ(&a, top.GetNextDlgTabItem(&b));  // wraps
    // A disabled window is skipped, so the search from a wraps round to a itself.
    b.EnableWindow(FALSE);
    EXPECT_EQ(&a, top.GetNextDlgTabItem(&a));
}

TEST_F(Windows, ShowHideEnableAndStyleReportWhatWasBefore) {
    EXPECT_TRUE(a.IsWindowVisible());
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded.
    EXPECT_TRUE(a.ShowWindow(SW_HIDE));
    EXPECT_FALSE(a.IsWindowVisible());
    EXPECT_FALSE(a.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(a.ShowWindow(SW_SHOW));
    // IsWindowVisible takes the parents into account, while WS_VISIBLE records only the window's
    // own state and survives the parent's hiding.
    top.ShowWindow(SW_HIDE);
    EXPECT_FALSE(a.IsWindowVisible());  // its parent is hidden
    EXPECT_TRUE(a.GetStyle() & WS_VISIBLE);
    top.ShowWindow(SW_SHOW);

    // EnableWindow returns whether the window was disabled before, so the first call gives FALSE
    // and the one that enables it again TRUE.
    EXPECT_FALSE(a.EnableWindow(FALSE));
    EXPECT_FALSE(a.IsWindowEnabled());
    EXPECT_TRUE(a.GetStyle() & WS_DISABLED);
    EXPECT_TRUE(a.EnableWindow(TRUE));
    EXPECT_TRUE(a.IsWindowEnabled());
    top.EnableWindow(FALSE);
    EXPECT_TRUE(a.IsWindowEnabled());  // its own state; the parent's does not count
    top.EnableWindow(TRUE);
}

TEST_F(Windows, DestroyingAParentDestroysItsChildren) {
    const size_t before = platform::LiveWindowCount();
    auto extra = std::make_unique<Rec>();
    ASSERT_TRUE(extra->Create("", WS_CHILD | WS_VISIBLE, RECT{0, 0, 5, 5}, &a, 201));
    EXPECT_EQ(before + 1, platform::LiveWindowCount());
    // Taken now, because the objects no longer give these handles once their windows are gone.
    const HWND ha = a.GetSafeHwnd(), he = extra->GetSafeHwnd();
    EXPECT_TRUE(a.DestroyWindow());
    EXPECT_FALSE(IsWindow(ha));
    EXPECT_FALSE(IsWindow(he));
    EXPECT_EQ(1, a.destroyed);
    EXPECT_EQ(1, extra->destroyed);
    EXPECT_EQ(nullptr, a.GetSafeWidget());
    EXPECT_EQ(nullptr, top.GetDlgItem(101));
    // The count before included a: extra added one, and destroying a took away two.
    EXPECT_EQ(before - 1, platform::LiveWindowCount());
}

TEST_F(Windows, AWidgetDeletedByQtTakesItsWindowWithIt) {
    const HWND hb = b.GetSafeHwnd();
    // Goes round DestroyWindow altogether; the window must still get its OnDestroy, once, and
    // leave its parent's list of children. The object b itself lives on in the fixture.
    delete b.GetSafeWidget();
    EXPECT_FALSE(IsWindow(hb));
    EXPECT_EQ(1, b.destroyed);
    EXPECT_EQ(nullptr, top.GetDlgItem(102));
}

TEST_F(Windows, ClosingATopLevelWindowIsTheWindowsDecision) {
    top.keepOnClose = true;
    top.GetSafeWidget()->close();
    EXPECT_EQ("close", top.log.back());
    EXPECT_TRUE(IsWindow(top.GetSafeHwnd()));
    top.keepOnClose = false;
    const HWND h = top.GetSafeHwnd();
    top.GetSafeWidget()->close();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(1, a.destroyed);
}

TEST_F(Windows, OtherThreadsDriveWindowsThroughTheGuiThread) {
    a.SetWindowText("before");
    const HWND ha = a.GetSafeHwnd(), hb = b.GetSafeHwnd();
    std::atomic<int> step{0};
    std::string text;
    BOOL visibleAfterHide = TRUE, goneVisible = TRUE, enabledAfter = TRUE;
    // The GUI thread must keep pumping while this runs, since the calls on windows are carried out
    // there. Joining before the pump would leave both threads waiting for each other.
    std::thread worker([&] {
        platform::SetCurrentThreadIndex(3);
        text = a.GetWindowTextString();
        ::ShowWindow(ha, SW_HIDE);
        visibleAfterHide = ::IsWindowVisible(ha);
        ::EnableWindow(hb, FALSE);
        enabledAfter = b.IsWindowEnabled();
        b.MoveWindow(1, 2, 30, 40);
        goneVisible = ::IsWindowVisible(reinterpret_cast<HWND>(0x7fffffff));
        // Set last, so that the results above are all written by the time the pump ends.
        step = 1;
    });
    ASSERT_TRUE(PumpUntil([&] { return step.load() == 1; }));
    worker.join();
    EXPECT_EQ("before", text);
    EXPECT_FALSE(visibleAfterHide);
    EXPECT_FALSE(a.IsWindowVisible());
    EXPECT_FALSE(enabledAfter);
    EXPECT_EQ(30, b.GetSafeWidget()->width());
    EXPECT_FALSE(goneVisible);
}

// A window whose click or key handler takes down a window (itself, or the parent that owns it),
// then goes on using its own object, as handlers do.
class Doomed : public CWidgetWnd {
public:
    // Static, so that it can still be read once the object is gone.
    static inline int deleted = 0;
    std::function<void()> onInput;
    int handled = 0;
    bool selfOwned = false;

    ~Doomed() override { ++deleted; }
    void OnLButtonDown(UINT f, CPoint p) override {
        // May destroy this very window. The lines after it, and the std::function being run, use
        // the object's memory, so its deletion has to wait until the handler has returned.
        if (onInput) onInput();
        ++handled;
        CWidgetWnd::OnLButtonDown(f, p);
    }
    void OnKeyDown(UINT c, UINT r, UINT f) override {
        if (onInput) onInput();
        ++handled;
        CWidgetWnd::OnKeyDown(c, r, f);
    }
    void PostNcDestroy() override {
        // Only for an object made with new that nobody else owns. A child kept by a parent is
        // deleted by its owner, and deleting it here as well would free it twice.
        if (selfOwned) delete this;
    }
};

// Keeps its children as a dialog keeps its template's controls, and deletes itself when destroyed.
class OwningParent : public CWidgetWnd {
public:
    static inline int deleted = 0;
    ~OwningParent() override { ++deleted; }
    // Hands the ownership over to the parent; the pointer returned is for use only and is valid as
    // long as the parent keeps the child.
    CWidgetWnd* Keep(std::unique_ptr<CWidgetWnd> child) { return AdoptChild(std::move(child)); }
    // Such a parent must be made with new, and its pointer is dead once its window has been
    // destroyed.
    void PostNcDestroy() override { delete this; }
};

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }
void Press(QWidget* w) { QTest::keyClick(w, Qt::Key_A); }

TEST(WindowsGoingInTheirHandlers, AHandlerMayDestroyItsOwnSelfDeletingWindow) {
    for (auto input : {Click, Press}) {
        Doomed::deleted = 0;
        auto* w = new Doomed;
        w->selfOwned = true;
        ASSERT_TRUE(w->Create("Self", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
        const HWND h = w->GetSafeHwnd();
        w->onInput = [w] { w->DestroyWindow(); };
        input(w->GetSafeWidget());
        // From here on w points to a deleted object, so only the saved handle and the static
        // counter are looked at.
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(1, Doomed::deleted);  // once its handler returned
    }
}

TEST(WindowsGoingInTheirHandlers, AChildsHandlerMayDestroyTheParentThatOwnsIt) {
    for (auto input : {Click, Press}) {
        Doomed::deleted = 0;
        OwningParent::deleted = 0;
        auto* parent = new OwningParent;
        ASSERT_TRUE(parent->Create("Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
        auto child = std::make_unique<Doomed>();
        ASSERT_TRUE(child->Create("", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 60}, parent, 7));
        auto* c = static_cast<Doomed*>(parent->Keep(std::move(child)));
        const HWND hp = parent->GetSafeHwnd(), hc = c->GetSafeHwnd();
        c->onInput = [parent] { parent->DestroyWindow(); };
        input(c->GetSafeWidget());
        EXPECT_FALSE(IsWindow(hp));
        EXPECT_FALSE(IsWindow(hc));
        EXPECT_EQ(1, OwningParent::deleted);
        EXPECT_EQ(1, Doomed::deleted);  // the child went once its handler returned
    }
}

TEST(Cursors, SetCursorShowsAShapeUntilTheArrowComesBack) {
    const HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    // SetCursor returns the cursor it replaces, so this first call also shows that the arrow was
    // the one in force.
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), SetCursor(wait));
    ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
    EXPECT_EQ(Qt::WaitCursor, QGuiApplication::overrideCursor()->shape());
    EXPECT_EQ(wait, SetCursor(LoadCursor(nullptr, IDC_UPARROW)));
    EXPECT_EQ(Qt::UpArrowCursor, QGuiApplication::overrideCursor()->shape());
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    // No cursor at all also leaves no override behind, just as the arrow does.
    SetCursor(nullptr);
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
}

TEST(WindowsOffGuiThread, CreationFailsOnAWorkerThread) {
    // -1 is neither result of Create, so a thread that never got that far is not mistaken for a
    // refusal.
    std::atomic<int> result{-1};
    std::thread t([&] {
        CWidgetWnd w;
        result = w.Create("", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0);
    });
    // Nothing pumps the GUI thread's events here: Create has to refuse by itself, without waiting
    // for that thread.
    t.join();
    EXPECT_EQ(0, result.load());
}

}  // namespace
