// The logon against the test host on loopback: the real interactive channel on its thread, the
// test host's user table, the local database on disk, and stand-ins for the logon window and the
// main frame. Tests log on through the stand-in's controller and then drive what a logged-on
// terminal does.
#pragma once

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>

#include "net/netenvironment.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "resources/resources.h"
#include "tests/common/pump_until.h"
#include "tests/common/settings_fixture.h"
#include "tests/logon/logon_fixture.h"
#include "tests/net/net_fixture.h"

namespace logontest {

class LogonHostFixture : public LocalDatabaseFixture {
protected:
    void SetUp() override {
        LocalDatabaseFixture::SetUp();
        resources::Install();
        GetNetEnvironment().Reset();
        gApp.m_MarketSession[1].Reset();
        gApp.m_MarketSession[1].m_nUserType = -1;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LocalAddress"), "127.0.0.1");
        CAppSession::InstallThreadDatabaseCommands();
        ASSERT_TRUE(host.Start({})) << host.Error();
        ServeLogonOnLoopback(host);
        MoreChannelSettings(GetNetEnvironment());
        frame = std::make_unique<CMainFrameStandIn>();
        for (int slot : {2, 3}) {
            broadcast[slot - 2] = std::make_unique<CRecordingWnd>();
            gApp.SetChannelWindow(slot, broadcast[slot - 2].get());
        }
        logon = std::make_unique<CLogonStandIn>();
        channelThread = std::make_unique<CZPlusThread>(2);
        ASSERT_TRUE(channelThread->Start());
        ASSERT_EQ(channelThread->CreateInteractiveWindows(), 1);
    }
    // Settings a test adds before the channel windows are made (another market's channel).
    virtual void MoreChannelSettings(CNetEnvironment&) {}
    void TearDown() override {
        // The logon opened the databases on the channel's thread too.
        gApp.CloseIndividualDatabaseAllThreads(1);
        gApp.CloseCommonDatabaseAllThreads();
        nettest::StopThread(channelThread.get());
        channelThread.reset();
        host.Stop();
        logon.reset();
        for (int slot : {2, 3}) gApp.SetChannelWindow(slot, nullptr);
        for (auto& b : broadcast) b.reset();
        frame.reset();
        CThreadWnd::ClearRegistrations();
        GetNetEnvironment().Reset();
        LocalDatabaseFixture::TearDown();
    }

    bool Confirm(const char* user, const char* password, const char* dealer = "") {
        char pw[kLogonPasswordBuffer] = {};
        char fresh[kLogonPasswordBuffer] = {};
        // At most eight characters, as the logon window's field takes them.
        std::memcpy(pw, password, std::min<size_t>(std::strlen(password), 8));
        return logon->controller.Confirm(1, user, "M0001", pw, fresh, dealer);
    }
    bool WaitForEvent(const std::string& prefix) {
        return PumpUntil([&] {
            for (const auto& e : logon->view.events)
                if (e.rfind(prefix, 0) == 0) return true;
            return false;
        });
    }
    std::vector<int16_t> HostCodes() const {
        std::vector<int16_t> out;
        for (const auto& f : host.Received())
            if (f.Code() != 15000) out.push_back(f.Code());
        return out;
    }
    // The codes the main frame and the broadcast windows were told, in order.
    static bool Got(const CRecordingWnd& w, UINT msg) {
        return std::any_of(w.received.begin(), w.received.end(), [&](const RecordedMsg& r) { return r.msg == msg; });
    }

    testhost::CTestHost host;
    std::unique_ptr<CMainFrameStandIn> frame;
    std::unique_ptr<CRecordingWnd> broadcast[2];
    std::unique_ptr<CLogonStandIn> logon;
    std::unique_ptr<CZPlusThread> channelThread;
};


}  // namespace logontest
