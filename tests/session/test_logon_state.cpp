// Returning the main frame to the logon state.
#include <gtest/gtest.h>

#include "core/utility.h"
#include "platform/messages.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "tests/common/recording_wnd.h"

namespace {

// Window and session frame in one object. The tests set its visibility by hand, because what
// matters is only what the session is told about the logon window.
class LogonFrame : public CRecordingWnd, public ISessionFrame {
public:
    CWnd* GetSessionFrame() override { return this; }
    bool IsFrameVisible() const override { return visible; }
    bool visible = false;
};

// The main frame: records the commands posted to it.
class MainFrame : public CWnd {
public:
    // The window is created in the constructor, so a handle exists before the fixture registers
    // the frame and commands are posted to it.
    MainFrame() { CreateHidden("main"); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COMMAND) commands.push_back(wParam);
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    std::vector<WPARAM> commands;
};

// Only the existence and visibility answers matter here. The object does not change its own
// visibility, so hiding shows up as a command to the main frame.
class ShownToolbar : public IMainToolbar {
public:
    bool Exists() const override { return true; }
    bool IsVisible() const override { return visible; }
    int GetButtonCount() const override { return 0; }
    int GetCommandAt(int) const override { return 0; }
    int CommandToIndex(int) const override { return -1; }
    void MoveButton(int, int) override {}
    void HideButton(int, bool) override {}
    bool IsButtonHidden(int) const override { return false; }
    RECT GetWindowRect() const override { return {}; }
    bool IsFloating() const override { return false; }
    void Float(POINT, DWORD) override {}
    void Dock(UINT) override {}
    RECT GetFrameRect() const override { return {}; }
    bool visible = true;
};

class LogonStateTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_EQ(gApp.RegisterWindow(1, &logon), 0);
        ASSERT_EQ(gApp.RegisterWindow(0, &frame), 0);
        CAppRegistry::SetMainToolbar(&toolbar);
        CUtility::LogoffShell shell;
        shell.returnToLogonWindow = [this] { ++shown; };
        shell.removeLoggedOnMenu = [this] { ++menuRemoved; };
        CUtility::SetLogoffShell(shell);
    }
    // The shell's callbacks capture this fixture and the toolbar is one of its members, so both
    // are detached before the fixture is destroyed.
    void TearDown() override {
        CUtility::SetLogoffShell({});
        CAppRegistry::SetMainToolbar(nullptr);
        gApp.UnregisterWindow(1, &logon);
        gApp.UnregisterWindow(0, &frame);
        SessionFixture::TearDown();
    }
    LogonFrame logon;
    MainFrame frame;
    ShownToolbar toolbar;
    int shown = 0;
    int menuRemoved = 0;
};

TEST_F(LogonStateTest, ShowsLogonAndHidesToolbar) {
    gApp.m_bMenuLoaded = 1;
    gApp.ReturnToLogonState();
    // The toolbar command is posted and not sent, so the frame has recorded nothing until the
    // queue is pumped.
    platform::PumpMessages();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(menuRemoved, 1);
    EXPECT_EQ(gApp.m_bLoggedOut, 1);
    EXPECT_EQ(gApp.m_bToolbarShown, 1);
    EXPECT_EQ(frame.commands, std::vector<WPARAM>{0xE800});

    toolbar.visible = false;
    gApp.ReturnToLogonState();
    // The flag keeps whether the toolbar was visible when the logon state was entered: 1 in the
    // first call, 0 now.
    EXPECT_EQ(gApp.m_bToolbarShown, 0);
}

// Each call meets one blocking condition alone, because the previous one is undone first. The
// counters are checked once at the end, so a single call that got through would show.
TEST_F(LogonStateTest, NothingWhileMessagesLoadOrLogonShownOrBothMarketsOn) {
    gApp.m_bMessageAreaFlag = 1;
    gApp.ReturnToLogonState();
    gApp.m_bMessageAreaFlag = 0;
    logon.visible = true;
    gApp.ReturnToLogonState();
    logon.visible = false;
    gApp.m_MarketSession[0].m_bActive.Store(1);
    gApp.m_MarketSession[1].m_bActive.Store(1);
    gApp.ReturnToLogonState();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(gApp.m_bLoggedOut, 0);
}

}  // namespace
