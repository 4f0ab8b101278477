// The logon window against the test host on loopback (with its XOT port for the report
// connection): the main frame made, the channel ready, the logon window up; typing into its
// fields as the user does.
#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <utility>
#include "controls/controlmakers.h"
#include "core/ctrlnotify.h"
#include "logon/logonwnd.h"
#include "logon/resetpassword.h"
#include "logon/signoff.h"
#include "core/msgpoolmgr.h"
#include "net/netenvironment.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "reports/reportwnd.h"
#include "resources/resources.h"
#include "core/registry.h"
#include "session/appregistry.h"
#include "session/reportstart.h"
#include "winbase/mdichild.h"
#include "logon/uploadui.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "shell/shellhooks.h"
#include "shell/zortmain.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/pool_release_watch.h"
#include "tests/common/pump_until.h"
#include "tests/common/settings_fixture.h"
#include "tests/logon/logon_fixture.h"
#include "tests/logon/logon_typing.h"
#include "tests/net/net_fixture.h"

namespace logontest {

class LogonWindowTest : public LocalDatabaseFixture {
protected:
    void SetUp() override {
        LocalDatabaseFixture::SetUp();
        resources::Install();
        controls::InstallControlMakers();
        InstallShellHooks();
        GetNetEnvironment().Reset();
        gApp.m_MarketSession[1].Reset();
        gApp.m_MarketSession[1].m_nUserType = -1;
        // The X.25 local address: it names the terminal in the report request too.
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LocalAddress"), "4711");
        CAppRegistry().WriteMarketDefaultAt(1, "CO");
        CAppSession::InstallThreadDatabaseCommands();
        testhost::HostOptions options;
        options.answerLogon = answerLogon;
        options.xot = true;
        ASSERT_TRUE(host.Start(options)) << host.Error();
        ServeLogonOnLoopback(host);
        // The report connection is an X.25 circuit to the host's XOT port.
        CNetEnvironment& env = GetNetEnvironment();
        env.SetSetting(1, 0, "InteractiveAddress", "1100");
        env.SetSetting(1, 0, "InteractiveCallData", "ZORTCO_01");
        env.SetSetting(1, 0, "EiconServerName", "127.0.0.1:" + std::to_string(host.XotPort()));
        main = new CZORTMain();
        ASSERT_TRUE(main->CreateFrame());
        main->ShowWindow(SW_SHOWMAXIMIZED);
        QApplication::setActiveWindow(main->MainWindow());
        channelThread = std::make_unique<CZPlusThread>(2);
        ASSERT_TRUE(channelThread->Start());
        ASSERT_EQ(channelThread->CreateInteractiveWindows(), 1);
        // The channel is ready: the frame makes the logon window, once.
        ASSERT_EQ(main->SendMessage(WM_CHANNEL_READY, 3, 0), 0);
        ASSERT_EQ(main->SendMessage(WM_CHANNEL_READY, 3, 0), 0);
        ASSERT_EQ(gApp.GetWindowCount(WT_LOGON), 1);
        logon = dynamic_cast<CLogon*>(gApp.GetWindow(WT_LOGON, 0));
        ASSERT_NE(logon, nullptr);
        ASSERT_TRUE(logon->GetFrame()->IsWindowVisible());
    }
    void TearDown() override {
        CLogon::SetAnswerTimeoutForTests(kLogonAnswerTimeoutMs);
        gApp.CloseIndividualDatabaseAllThreads(1);
        gApp.CloseCommonDatabaseAllThreads();
        nettest::StopThread(channelThread.get());
        channelThread.reset();
        host.Stop();
        if (main->GetSafeHwnd() != nullptr) main->DestroyWindow();
        delete main;
        platform::PumpMessages();
        CThreadWnd::ClearRegistrations();
        GetNetEnvironment().Reset();
        for (const char* name : {"CLogon", "CReportWnd", "CMessageServer", "CInqDBHandler"})
            CAppFactory::UnregisterClass(name);
        LocalDatabaseFixture::TearDown();
    }

    // Market 0's report circuit to the host's capital-market address, with its own local address;
    // market 0's session starting over.
    void UseCapitalMarketReportCircuit() {
        SetConfigField(gApp.m_Config[0].m_Record, *FindConfigField("LocalAddress"), "4700");
        CNetEnvironment& env = GetNetEnvironment();
        env.SetSetting(0, 0, "InteractiveAddress", "1000");
        env.SetSetting(0, 0, "InteractiveCallData", "ZORTCO_00");
        env.SetSetting(0, 0, "EiconServerName", "127.0.0.1:" + std::to_string(host.XotPort()));
        gApp.m_MarketSession[0].Reset();
        gApp.m_MarketSession[0].m_nUserType = -1;
    }
    // Types into a field as the user would; "\r" is Enter, "\x1b" Escape.
    void Type(int slot, const std::string& keys) { TypeIntoLogon(logon, slot, keys); }
    // User id, member id and password typed, then Enter in the password field.
    void TypeLogon(const std::string& user, const std::string& password, const std::string& fresh = "") {
        Type(kLogonUserIdField, user);
        Type(kLogonMemberIdField, "m0001");  // the field takes upper case
        Type(kLogonPasswordField, password);
        if (!fresh.empty()) Type(kLogonNewPasswordField, fresh);
        Type(fresh.empty() ? kLogonPasswordField : kLogonNewPasswordField, "\r");
    }
    bool WaitForStatus(const std::string& text) {
        return PumpUntil([&] { return logon->GetStatusText() == text; });
    }
    std::vector<int16_t> HostCodes() const {
        std::vector<int16_t> out;
        for (const auto& f : host.Received())
            if (f.Code() != 15000) out.push_back(f.Code());
        return out;
    }
    // The form is editable again and waits for nothing.
    void ExpectFormUsable() {
        EXPECT_FALSE(logon->IsTimerRunning());
        EXPECT_FALSE(logon->Controller().IsAwaitingAnswer());
        for (int slot : {kLogonUserIdField, kLogonMemberIdField, kLogonPasswordField, kLogonNewPasswordField})
            EXPECT_TRUE(logon->IsFieldEnabled(slot)) << slot;
        EXPECT_EQ(gApp.m_MarketSession[1].m_bSignOnPending, 0);
        EXPECT_EQ(gApp.m_MarketSession[1].m_bActive.Load(), 0);
        EXPECT_EQ(gApp.m_bLogonBusy, 0);
    }

    // The password and new password of the first request the host received, a sign-on
    // deciphered as the host reads it (empty when it is none).
    std::pair<std::string, std::string> FirstSignOnPasswords() const {
        const auto frames = host.Received();
        if (frames.empty() || frames.front().Code() != 2300) return {};
        Bytes plain = frames.front().body;
        int length = static_cast<int>(plain.size()) - 40;
        char key[kLogonKeyBuffer] = {};
        BuildLogonKeyB(key);
        if (DecipherLogonBlock(plain.data() + 40, &length, 0, key) != kCipherOk) return {};
        return {TextAt(plain, 52, 8), TextAt(plain, 68, 8)};
    }
    bool LoggedOn() const { return PumpUntil([] { return gApp.m_bLoggedOn == 1; }); }
    // Market -> Logout as the log-off shell does it, the settings question answered already: the
    // frame signs off and shows the same logon window again.
    void SignOff() {
        gApp.m_bSuppressSaveQuestion = 1;
        gApp.m_Utility.HandleMarketLoggedOff(1);
        ASSERT_TRUE(PumpUntil([&] { return gApp.m_bLoggedOn == 0 && logon->GetFrame()->IsWindowVisible(); }));
        ASSERT_EQ(gApp.GetWindow(WT_LOGON, 0), logon);
    }
    // The time each step is given, short enough for the real timer to run out within a test.
    static constexpr UINT kShortAnswerTimeoutMs = 1500;
    // The host answers the download from a small market of its own, so that the download's end
    // builds the symbol lists (the logon is "reached" from then on).
    void GiveTheHostAMarket() {
        testhost::MarketSpec spec;
        spec.assets = 2;
        spec.expiries = 2;
        spec.strikes = 2;
        spec.participants = 2;
        spec.securities = 2;
        host.SetMarket(testhost::BuildHostMarket(spec));
    }
    static testhost::LogonAnswerScript Silent() {
        testhost::LogonAnswerScript script;
        script.hold = true;
        return script;
    }

    bool answerLogon = true;
    testhost::CTestHost host;
    CZORTMain* main = nullptr;
    std::unique_ptr<CZPlusThread> channelThread;
    CLogon* logon = nullptr;
};

}  // namespace logontest
