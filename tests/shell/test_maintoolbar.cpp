// The main toolbar: its buttons from resource 128 with their data, tips and pictures, the buttons
// hidden at logon, right clicks, the look, and the customisation dialog hiding and restoring a
// button, whose state is kept in and taken back from the user's settings.
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>
#include <vector>

#include "config/customizetoolbar.h"
#include "platform/menu.h"
#include "resources/toolbar.h"
#include "session/appregistry.h"
#include "shell/maintoolbar.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/settings_fixture.h"
#include "tests/shell/shell_fixture.h"

using namespace shelltest;

namespace {

const std::vector<int> kResourceOrder = {7002, 7003, 7004, 7006, 7007, 0,     7008, 7009,  7010,  7011,
                                         0,    7012, 7013, 7014, 7015, 0,     7016, 7017,  7018,  7019,
                                         0,    7024, 7025, 0,    32807, 0,    32881, 32879, 32882, 7026};

std::vector<int> Commands(const IMainToolbar& bar) {
    std::vector<int> out;
    for (int i = 0; i < bar.GetButtonCount(); ++i) out.push_back(bar.GetCommandAt(i));
    return out;
}

// Where the toolbar's commands arrive.
class CCommandSink : public CWidgetWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(wParam));
        return CWidgetWnd::OnCommand(wParam, lParam);
    }
    std::vector<UINT> commands;
};

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

class MainToolbarTest : public ShellFixture {
protected:
    void TearDown() override {
        platform::SetPopupMenuHook(nullptr);
        ShellFixture::TearDown();
    }
    CMainToolbar& Bar() { return *main->Toolbar(); }
    void MakeShownBar() {
        ASSERT_EQ(main->CreateMainToolbar(), 1);
        main->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR, 0);
        Settle();
        ASSERT_TRUE(Bar().IsVisible());
    }
    // Opens the customisation dialog as the look menu's "Customize..." does; look sees it open
    // and ends it.
    void WithDialog(const std::function<void(CCustomizeToolbarDialog&, CListCtrl&)>& look) {
        EXPECT_TRUE(modaltest::WithModalDialog<CCustomizeToolbarDialog>(
            [&] { main->SendMessage(WM_COMMAND, ID_TOOLBAR_CUSTOMIZE, 0); },
            [&](CCustomizeToolbarDialog& dlg) {
                auto* list = dynamic_cast<CListCtrl*>(dlg.GetDlgItem(resources::IDC_TOOLBAR_LIST));
                ASSERT_NE(list, nullptr);
                look(dlg, *list);
            }));
    }
    static void Press(CDialog& dlg, int id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static int EntryOf(CListCtrl& list, const std::string& text) {
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItemText(i, 0) == text) return i;
        return -1;
    }
};

TEST_F(MainToolbarTest, TheBarIsMadeFromItsResourceWithDataTipsAndPictures) {
    EXPECT_FALSE(Bar().Exists());  // nothing before the first logon
    ASSERT_EQ(main->CreateMainToolbar(), 1);
    EXPECT_EQ(main->CreateMainToolbar(), -1);  // one bar
    EXPECT_EQ(Commands(Bar()), kResourceOrder);
    EXPECT_FALSE(Bar().IsVisible());

    auto data = [&](int command) { return Bar().GetButtonData(Bar().CommandToIndex(command)); };
    EXPECT_EQ(data(7002), 0x40008015u);
    EXPECT_EQ(data(7003), 0xC000802Eu);
    EXPECT_EQ(data(7004), 0x40000000u);
    EXPECT_EQ(data(7014), 0x40008035u);
    EXPECT_EQ(data(7016), 0xC0000000u);
    EXPECT_EQ(data(7018), 0x80000000u);
    EXPECT_EQ(data(32882), 0xC0000000u);
    EXPECT_EQ(Bar().GetButtonData(5), 0u);  // a separator

    EXPECT_EQ(Bar().GetTipText(0), "Market By Price (F6)");
    EXPECT_EQ(Bar().GetTipText(Bar().CommandToIndex(7018)), "Supplementary Menu (F12)");
    EXPECT_EQ(Bar().GetTipText(5), "");
    EXPECT_EQ(Bar().Bar()->actions()[0]->toolTip().toStdString(), "Market By Price (F6)");

    // One 16 x 16 picture for each button that is not a separator, each its own.
    const CImageList* images = Bar().GetImageList();
    ASSERT_EQ(images->GetImageCount(), 24);
    EXPECT_EQ(images->GetImageSize().cx, 16);
    EXPECT_NE(images->GetImage(Bar().GetImageAt(0))->toImage(), images->GetImage(Bar().GetImageAt(1))->toImage());
    EXPECT_EQ(Bar().GetImageAt(5), -1);

    // Only the button without the available bit goes at logon.
    Bar().HideUnavailableButtons();
    for (int i = 0; i < Bar().GetButtonCount(); ++i)
        EXPECT_EQ(Bar().IsButtonHidden(i), Bar().GetCommandAt(i) == 7018) << i;
}

TEST_F(MainToolbarTest, ButtonsFollowTheirCommandsEnablingAndSendTheirCommands) {
    QMainWindow window;
    CCommandSink sink;
    ASSERT_TRUE(sink.Create("sink", WS_OVERLAPPEDWINDOW, RECT{0, 0, 10, 10}, nullptr, 0));
    CMainToolbar bar(&sink, &window);
    ASSERT_TRUE(bar.Create(resources::IDR_MAIN_TOOLBAR));
    bar.HideButton(7018, true);
    bar.Bar()->show();
    window.show();
    Settle();

    bar.SetEnablingTest([](UINT id) { return id != 7003; });
    bar.UpdateButtonStates();

    EXPECT_TRUE(bar.IsButtonEnabled(0));
    EXPECT_FALSE(bar.IsButtonEnabled(1));

    // A left click on a button posts its command; a disabled one does nothing.
    QList<QAction*> actions = bar.Bar()->actions();
    QTest::mouseClick(bar.Bar()->widgetForAction(actions[0]), Qt::LeftButton);
    QTest::mouseClick(bar.Bar()->widgetForAction(actions[1]), Qt::LeftButton);
    Settle();
    EXPECT_EQ(sink.commands, std::vector<UINT>{7002});

    // A right click runs the command of the button under the cursor; a real right press reaches
    // the same path. Shift, a separator, a hidden button or empty space do nothing.
    sink.commands.clear();
    const POINT market = Centre(bar.GetButtonScreenRect(bar.CommandToIndex(7007)));
    EXPECT_EQ(bar.OnRightClick(market, market, 0), 1);
    EXPECT_EQ(bar.OnRightClick(market, market, MK_SHIFT), 1);
    const POINT separator = Centre(bar.GetButtonScreenRect(5));
    bar.OnRightClick(separator, separator, 0);
    EXPECT_EQ(bar.GetButtonScreenRect(bar.CommandToIndex(7018)).right, 0);
    bar.OnRightClick(POINT{-500, -500}, POINT{-500, -500}, 0);
    EXPECT_EQ(sink.commands, std::vector<UINT>{7007});
    QTest::mousePress(bar.Bar()->widgetForAction(actions[2]), Qt::RightButton);
    Settle();
    EXPECT_EQ(sink.commands, (std::vector<UINT>{7007, 7004}));

    // With Ctrl the look menu: "Customize..." and the other look; its choice goes to the frame.
    std::vector<platform::PopupMenuItem> offered;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& r) {
        offered = r.items;
        return ID_TOOLBAR_LOOK;
    });
    sink.commands.clear();
    ASSERT_TRUE(bar.IsFlat());
    bar.OnRightClick(market, market, MK_CONTROL);
    Settle();
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].text, "Customize...");
    EXPECT_EQ(offered[0].id, ID_TOOLBAR_CUSTOMIZE);
    EXPECT_EQ(offered[1].text, "3D Look");
    EXPECT_EQ(sink.commands, std::vector<UINT>{ID_TOOLBAR_LOOK});
    EXPECT_TRUE(bar.OnCommand(ID_TOOLBAR_LOOK));
    EXPECT_FALSE(bar.IsFlat());
    EXPECT_FALSE(qobject_cast<QToolButton*>(bar.Bar()->widgetForAction(actions[0]))->autoRaise());
    bar.OnRightClick(market, market, MK_CONTROL);
    EXPECT_EQ(offered[1].text, "Flat Look");
    sink.DestroyWindow();
}

TEST_F(MainToolbarTest, CustomisationHidesAndRestoresAButtonAndTheUsersSettingsKeepIt) {
    gApp.m_nMarket = 1;
    gApp.m_MarketSession[1].m_nUserId = 42;
    MakeShownBar();
    Bar().HideUnavailableButtons();
    const int inquiry = Bar().CommandToIndex(7004);

    WithDialog([&](CCustomizeToolbarDialog& dlg, CListCtrl& list) {
        // Every button but the one never offered, and the separators.
        EXPECT_EQ(list.GetItemCount(), 29);
        EXPECT_EQ(list.GetItemText(0, 0), " Market By Price (F6)");
        EXPECT_EQ(list.GetItemText(5, 0), " -------");
        EXPECT_EQ(EntryOf(list, " Supplementary Menu (F12)"), -1);
        EXPECT_EQ(dlg.IsDlgButtonChecked(resources::IDC_TOOLBAR_FLAT), static_cast<UINT>(BST_CHECKED));
        const int entry = EntryOf(list, " Market Inquiry (F11)");
        ASSERT_EQ(entry, 2);
        EXPECT_TRUE(list.GetCheck(entry));
        list.SetCheck(entry, FALSE);
        Press(dlg, IDOK);
    });
    EXPECT_TRUE(Bar().IsButtonHidden(inquiry));
    EXPECT_FALSE(Bar().Bar()->actions()[inquiry]->isVisible());
    EXPECT_EQ(Bar().CommandToIndex(7004), inquiry);  // hidden in its place

    // Log-off keeps the buttons with the user's settings.
    CAppRegistry().WriteToolbarSettings(1);
    const std::string key = CAppRegistry::MarketUserPath(1) + "\\42";
    EXPECT_NE(StoredValue(key, "ToolButtons").find(",-7004,"), std::string::npos);

    WithDialog([&](CCustomizeToolbarDialog& dlg, CListCtrl& list) {
        const int entry = EntryOf(list, " Market Inquiry (F11)");
        EXPECT_FALSE(list.GetCheck(entry));  // listed unchecked
        list.SetCheck(entry, TRUE);
        Press(dlg, IDOK);
    });
    EXPECT_FALSE(Bar().IsButtonHidden(inquiry));
    EXPECT_TRUE(Bar().Bar()->actions()[inquiry]->isVisible());

    // The next logon takes the stored state back; restored and stored again, it stays shown.
    CAppRegistry().ReadToolbarSettings(1);
    EXPECT_TRUE(Bar().IsButtonHidden(inquiry));
    EXPECT_EQ(Commands(Bar()), kResourceOrder);
    Bar().HideButton(7004, false);
    CAppRegistry().WriteToolbarSettings(1);
    Bar().HideButton(7004, true);
    CAppRegistry().ReadToolbarSettings(1);
    EXPECT_FALSE(Bar().IsButtonHidden(inquiry));
    EXPECT_TRUE(Bar().IsButtonHidden(Bar().CommandToIndex(7018)));
}

TEST_F(MainToolbarTest, CustomisationMovesAtOnceCancelPutsThemBackAndOKSetsTheLook) {
    MakeShownBar();
    WithDialog([&](CCustomizeToolbarDialog& dlg, CListCtrl& list) {
        list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetSelectionMark(0);
        Press(dlg, resources::IDC_TOOLBAR_DOWN);
        Press(dlg, resources::IDC_TOOLBAR_DOWN);
        EXPECT_EQ(list.GetItemText(2, 0), " Market By Price (F6)");
        EXPECT_EQ(list.GetItemText(0, 0), " Market Movement (Shift+F10)");
        EXPECT_EQ(Bar().GetCommandAt(2), 7002);  // the bar moved at once
        Press(dlg, resources::IDC_TOOLBAR_UP);
        EXPECT_EQ(Bar().GetCommandAt(1), 7002);
        Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(Commands(Bar()), kResourceOrder);

    WithDialog([&](CCustomizeToolbarDialog& dlg, CListCtrl& list) {
        list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetSelectionMark(0);
        Press(dlg, resources::IDC_TOOLBAR_UP);  // already first: nothing
        Press(dlg, resources::IDC_TOOLBAR_DOWN);
        dlg.CheckRadioButton(resources::IDC_TOOLBAR_3D, resources::IDC_TOOLBAR_FLAT, resources::IDC_TOOLBAR_3D);
        Press(dlg, IDOK);
    });
    EXPECT_EQ(Bar().GetCommandAt(0), 7003);
    EXPECT_EQ(Bar().GetCommandAt(1), 7002);
    EXPECT_FALSE(Bar().IsFlat());
    EXPECT_TRUE(Bar().IsVisible());
}
