// The custom button, static and tooltip: Tab, Enter and Esc reach the button's parent once each
// before the button's own handling, a static's clicks reach the parent each with its own point,
// and tips show over their rectangle or child window.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

#include <cstring>
#include <memory>
#include <vector>

#include "controls/controlmakers.h"
#include "controls/gbutton.h"
#include "controls/gstatic.h"
#include "controls/razevurotip.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "winbase/controlfactory.h"
#include "tests/common/pump_until.h"

namespace {

class Parent : public CWidgetWnd {
public:
    std::vector<CTRLNOTIFY> notes;
    std::vector<WPARAM> wparams;
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        notes.push_back(*reinterpret_cast<const CTRLNOTIFY*>(l));
        wparams.push_back(w);
        *r = 0;
        return TRUE;
    }
};

class SmallControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.Create("View", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
    }
    void TearDown() override { parent.DestroyWindow(); }
    Parent parent;
};

// Notes whether the button's own key handling ran after the parent heard of the key.
class WatchedButton : public CGButton {
public:
    using CGButton::CGButton;
    std::vector<size_t> notesSeenByDefault;
    Parent* parent = nullptr;
    LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_KEYDOWN && parent) notesSeenByDefault.push_back(parent->notes.size());
        return CGButton::DefWindowProc(msg, w, l);
    }
};

TEST_F(SmallControlsTest, AButtonTellsItsParentOfTabEnterAndEscOnly) {
    WatchedButton button("Send", WS_VISIBLE, RECT{10, 10, 80, 30}, &parent, 1021);
    button.parent = &parent;
    ASSERT_NE(button.GetSafeHwnd(), nullptr);
    EXPECT_EQ(button.GetControlId(), 1021u);
    button.SendMessage(WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(parent.notes.empty());
    button.SendMessage(WM_KEYDOWN, VK_RETURN, MAKELPARAM(1, 0x1C));
    ASSERT_EQ(parent.notes.size(), 1u);
    EXPECT_EQ(parent.notes[0].hdr.code, 13u);
    EXPECT_EQ(parent.notes[0].hdr.idFrom, 1021u);
    EXPECT_EQ(parent.notes[0].hdr.hwndFrom, button.GetSafeHwnd());
    EXPECT_EQ(parent.notes[0].keyFlags, 0x1Cu);
    EXPECT_EQ(parent.wparams[0], 1021u);
    // The parent heard of Enter before the button's own handling.
    ASSERT_EQ(button.notesSeenByDefault.size(), 2u);
    EXPECT_EQ(button.notesSeenByDefault[1], 1u);
    button.SendMessage(WM_KEYDOWN, VK_TAB, 0);
    button.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(parent.notes.size(), 3u);
    EXPECT_EQ(parent.notes[1].hdr.code, 9u);
    EXPECT_EQ(parent.notes[2].hdr.code, 27u);
}

TEST_F(SmallControlsTest, EachClickOnAStaticReachesItsParentWithItsOwnPoint) {
    CFont font;
    LOGFONT lf{};
    lf.lfHeight = 12;
    std::strcpy(lf.lfFaceName, "Arial");
    font.CreateFontIndirect(&lf);
    auto label = std::make_unique<CGStatic>("Bid", WS_VISIBLE, RECT{10, 40, 110, 60}, &parent, &font, RGB(255, 255, 0),
                                            RGB(0, 0, 128), 0);
    ASSERT_NE(label->GetSafeHwnd(), nullptr);
    EXPECT_EQ(label->GetFont(), &font);
    EXPECT_EQ(label->GetLabelTextColour(), RGB(255, 255, 0));
    EXPECT_EQ(label->GetLabelBackColour(), RGB(0, 0, 128));
    label->SetBkColor(RGB(1, 2, 3));
    EXPECT_EQ(label->GetBkColor(), RGB(1, 2, 3));
    // Two clicks before the parent handles the first.
    label->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    label->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(30, 7));
    EXPECT_TRUE(parent.notes.empty());  // posted
    ASSERT_TRUE(PumpUntil([&] { return parent.notes.size() == 2; }));
    EXPECT_EQ(parent.notes[0].hdr.code, 0x201u);
    EXPECT_EQ(parent.notes[0].hdr.hwndFrom, label->GetSafeHwnd());
    EXPECT_EQ(parent.notes[0].point.x, 5);
    EXPECT_EQ(parent.notes[1].point.x, 30);
    EXPECT_EQ(parent.notes[1].keyFlags, static_cast<UINT>(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(parent.wparams[0], 0u);
    // A click whose label goes before the post is handled reaches no one and frees its copy.
    label->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    label.reset();
    platform::PumpMessages();
    EXPECT_EQ(parent.notes.size(), 2u);
}

TEST_F(SmallControlsTest, TheFactoryMakesTheCustomButtonAndLabel) {
    controls::InstallControlMakers();
    CControlFactory factory;
    std::unique_ptr<CWidgetWnd> button(factory.CreateButton("Go", WS_VISIBLE, RECT{0, 0, 40, 20}, &parent, 5));
    std::unique_ptr<CWidgetWnd> label(factory.CreateLabel("L", WS_VISIBLE, RECT{0, 30, 40, 50}, &parent, -1,
                                                          RGB(1, 1, 1), RGB(2, 2, 2), 6));
    EXPECT_NE(dynamic_cast<CGButton*>(button.get()), nullptr);
    auto* colours = dynamic_cast<ILabelColours*>(label.get());
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->GetLabelBackColour(), RGB(2, 2, 2));
    CControlFactory::SetMakers({});
}

TEST_F(SmallControlsTest, TipsShowOverTheirRectangleOrChildWindow) {
    CRazeVuroTip tip;
    ASSERT_TRUE(tip.Create(&parent));
    CStatic child;
    ASSERT_TRUE(child.Create("child", WS_VISIBLE, RECT{150, 100, 250, 150}, &parent, 7));
    EXPECT_NE(tip.AddToolRect(&parent, "Best bid", RECT{0, 0, 100, 50}, 1), 0);
    EXPECT_NE(tip.AddToolWindow(&child, "Last traded price"), 0);
    EXPECT_EQ(tip.GetToolCount(), 2);
    EXPECT_EQ(tip.ToolTextAt(parent.GetSafeHwnd(), POINT{10, 10}), "Best bid");
    EXPECT_EQ(tip.ToolTextAt(parent.GetSafeHwnd(), POINT{100, 10}), "");
    EXPECT_EQ(tip.ToolTextAt(child.GetSafeHwnd(), POINT{1, 1}), "Last traded price");
    // The tooltip watches the window's own tooltip requests.
    QWidget* w = parent.ClientWidget();
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), w->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(w, &help);
    EXPECT_EQ(QToolTip::text(), "Best bid");
    // A text that looks like markup is shown as it is, never read as rich text.
    tip.UpdateTipText("<b>X&Y</b> - 10:00:00", &parent, 1);
    QCoreApplication::sendEvent(w, &help);
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(shown.toPlainText(), "<b>X&Y</b> - 10:00:00");
    tip.Activate(FALSE);
    EXPECT_EQ(tip.ToolTextAt(parent.GetSafeHwnd(), POINT{10, 10}), "");
    QToolTip::hideText();
}

// A tool's text changes in place, found as it was added; an id never added changes nothing.
TEST_F(SmallControlsTest, UpdateTipTextChangesTheTextOfTheToolItNames) {
    CRazeVuroTip tip;
    ASSERT_TRUE(tip.Create(&parent));
    CStatic child;
    ASSERT_TRUE(child.Create("child", WS_VISIBLE, RECT{150, 100, 250, 150}, &parent, 7));
    ASSERT_NE(tip.AddToolRect(&parent, "Best bid", RECT{0, 0, 100, 50}, 1), 0);
    ASSERT_NE(tip.AddToolRect(&parent, "Best ask", RECT{0, 50, 100, 100}, 2), 0);
    ASSERT_NE(tip.AddToolWindow(&child, "Last traded price"), 0);
    tip.UpdateTipText("Best bid of ALPHA", &parent, 1);
    tip.UpdateTipText("Close of ALPHA", &child);
    tip.UpdateTipText("nobody's", &parent, 9);
    EXPECT_EQ(tip.ToolTextAt(parent.GetSafeHwnd(), POINT{10, 10}), "Best bid of ALPHA");
    EXPECT_EQ(tip.ToolTextAt(parent.GetSafeHwnd(), POINT{10, 60}), "Best ask");
    EXPECT_EQ(tip.ToolTextAt(child.GetSafeHwnd(), POINT{1, 1}), "Close of ALPHA");
    EXPECT_EQ(tip.GetToolCount(), 3);
}

}  // namespace
