// The about box from its template, reached from the main frame's menu, and the splash window's
// message filter.
#include <QMenuBar>
#include <QTimer>

#include "resources/resources.h"
#include "shell/aboutdlg.h"
#include "shell/splashwnd.h"
#include "tests/shell/shell_fixture.h"

using namespace shelltest;

namespace {

class AboutBoxTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        resources::Install();
    }
    // Runs the about box modally, looks at it from inside its loop, then closes it.
    void WhileOpen(const std::function<void(CAboutDlg&)>& look, const std::function<void()>& open) {
        // The call to open blocks in the dialog's own event loop, so the look inside has to come
        // from a timer that this loop serves. It must be started before open is called.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dlg = dynamic_cast<CAboutDlg*>(CWidgetWnd::FromWidget(QApplication::activeModalWidget()));
            // Ticks that come before the about box is the active modal window do nothing, and the
            // timer tries again.
            if (dlg == nullptr) return;
            // Stopped before look runs, because look may process events itself and another tick
            // would enter it a second time.
            poll.stop();
            look(*dlg);
            // Ends the modal loop, which lets the blocked open return; DoModal then gives IDOK.
            dlg->EndDialog(IDOK);
        });
        poll.start();
        open();
    }
};

TEST_F(AboutBoxTest, ShowsTheVersionLineThreeTimesOneVisible) {
    // The checks sit in a callback. Without this flag the test would pass even if the callback
    // never ran.
    bool looked = false;
    WhileOpen(
        [&](CAboutDlg& dlg) {
            looked = true;
            EXPECT_EQ(dlg.GetWindowTextString(), "About ZORT-CDS");
            const std::string line = "ZORT-CO Version\t\t - " + gApp.GetVersionText();
            for (int id : {resources::IDC_ABOUT_VERSION, resources::IDC_ABOUT_VERSION2, resources::IDC_ABOUT_VERSION3}) {
                std::string text;
                dlg.GetDlgItemText(id, text);
                EXPECT_EQ(text, line) << id;
            }
            EXPECT_TRUE(dlg.GetDlgItem(resources::IDC_ABOUT_VERSION)->IsWindowVisible());
            EXPECT_FALSE(dlg.GetDlgItem(resources::IDC_ABOUT_VERSION2)->IsWindowVisible());
            EXPECT_FALSE(dlg.GetDlgItem(resources::IDC_ABOUT_VERSION3)->IsWindowVisible());
            // The product line in bold Verdana 13 high, the legal notice in 6.8-point Tahoma.
            LOGFONT bold{};
            ASSERT_NE(dlg.GetDlgItem(resources::IDC_ABOUT_PRODUCT)->GetFont(), nullptr);
            dlg.GetDlgItem(resources::IDC_ABOUT_PRODUCT)->GetFont()->GetLogFont(&bold);
            EXPECT_EQ(bold.lfHeight, 13);
            EXPECT_EQ(bold.lfWeight, 700);
            EXPECT_STREQ(bold.lfFaceName, "Verdana");
            LOGFONT small{};
            dlg.GetDlgItem(resources::IDC_ABOUT_LEGAL)->GetFont()->GetLogFont(&small);
            EXPECT_STREQ(small.lfFaceName, "Tahoma");
            // Tech Support answers with a message.
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(resources::IDC_ABOUT_SUPPORT, BN_CLICKED), 0);
            // SendMessage has finished handling the click by now, and the fixture's hook answers
            // the box, so its text is already the last one recorded.
            EXPECT_EQ(Boxes().back(), CAboutDlg::kSupportText);
        },
        [&] {
            CAboutDlg about(main);
            EXPECT_EQ(about.DoModal(), IDOK);
        });
    EXPECT_TRUE(looked);
}

TEST_F(AboutBoxTest, TheMainMenuReachesTheAboutBoxAndDisablesWhatIsNotBuilt) {
    ASSERT_TRUE(main->LoadMenuBar(resources::IDR_MAIN_MENU));
    QAction* about = nullptr;
    QAction* marketWatch = nullptr;
    for (QAction* top : main->MainWindow()->menuBar()->actions()) {
        for (QAction* a : top->menu()->actions()) {
            // Each menu action carries its command number as its data, so entries are found by
            // number and not by their caption.
            if (a->data().toUInt() == ID_APP_ABOUT) about = a;
            if (a->data().toUInt() == 7007) marketWatch = a;
        }
        // Sent by hand in place of opening the menu, so the enabled states checked below are those
        // of a menu about to be shown.
        emit top->menu()->aboutToShow();
    }
    ASSERT_NE(about, nullptr);
    ASSERT_NE(marketWatch, nullptr);
    EXPECT_TRUE(about->isEnabled());
    EXPECT_FALSE(marketWatch->isEnabled());
    EXPECT_EQ(gApp.m_bMenuShown, 1);
    bool opened = false;
    WhileOpen([&](CAboutDlg&) { opened = true; }, [&] {
        about->trigger();
        // Keeps events running until the box has been looked at, in case the command is handled
        // after trigger returns.
        WaitFor([&] { return opened; });
    });
    EXPECT_TRUE(opened);
    // A command that nothing handles is refused when it arrives, whatever sent it.
    main->SendMessage(WM_COMMAND, 7007, 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST(SplashWindow, WithoutASplashTheFilterConsumesNothing) {
    // Enabled first, so the missing window below is not just the result of a switched-off splash.
    CSplashWnd::SetEnabled(true);
    MSG key{nullptr, WM_KEYDOWN, VK_RETURN, 0, 0};
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    // False means the key is not consumed and goes on to its normal handling.
    EXPECT_FALSE(CSplashWnd::FilterAppMessage(&key));
    // No picture in this build: showing makes no window.
    CSplashWnd::Show(nullptr);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    // The switch is static and would carry over to later tests in the same process.
    CSplashWnd::SetEnabled(false);
}

}  // namespace
