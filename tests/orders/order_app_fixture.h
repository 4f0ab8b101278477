// The terminal as the dealer runs it, for the order helper's tests: the real main frame with its
// worker threads and interactive channel, the real logon window, the one host order helper, and
// the test host on loopback with a small generated market. Dealer 25 logs on by keystrokes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>

#include <cstring>
#include <string>
#include <vector>

#include "controls/controlmakers.h"
#include "logon/logonwnd.h"
#include "messages/messagewindow.h"
#include "net/msgserverth.h"
#include "net/netenvironment.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "orders/othosthelperfo.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "shell/shellhooks.h"
#include "shell/zortmain.h"
#include "testhost/hostmarket.h"
#include "tests/common/pump_until.h"
#include "tests/common/settings_fixture.h"
#include "tests/logon/logon_fixture.h"
#include "tests/logon/logon_typing.h"

namespace orderstest {

// Every line the message window's panes hold, oldest first within each pane.
inline std::vector<std::string> ShownPaneLines() {
    std::vector<std::string> lines;
    for (int slot = 0; slot < 2; ++slot) {
        const auto* pane = dynamic_cast<CMessageWindow*>(gApp.GetWindow(WT_MESSAGE_WINDOW, slot));
        if (pane == nullptr) continue;
        constexpr int kRing = CMessageWindow::kRingLines;
        for (int back = pane->GetCount() - 1; back >= 0; --back)
            lines.push_back(pane->GetRingLine(((pane->GetHead() - 1 - back) % kRing + kRing) % kRing));
    }
    return lines;
}

// The small generated market the host answers the logon's download from.
inline testhost::MarketSpec OrderAppMarketSpec() {
    testhost::MarketSpec spec;
    spec.assets = 2;
    spec.expiries = 2;
    spec.strikes = 1;
    spec.participants = 1;
    spec.securities = 1;
    return spec;
}

class OrderAppFixture : public LocalDatabaseFixture {
protected:
    void SetUp() override {
        LocalDatabaseFixture::SetUp();
        resources::Install();
        controls::InstallControlMakers();
        InstallShellHooks();
        CMsgServerTH::InstallFactory();
        COTHostHelperFO::Install();
        GetNetEnvironment().Reset();
        gApp.m_MarketSession[1].Reset();
        gApp.m_MarketSession[1].m_nUserType = -1;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LocalAddress"), "127.0.0.1");
        CAppRegistry().WriteMarketDefaultAt(1, "CO");
        CAppSession::InstallThreadDatabaseCommands();
        ASSERT_TRUE(host.Start({})) << host.Error();
        logontest::ServeLogonOnLoopback(host);
        MoreChannelSettings(GetNetEnvironment());
        market = testhost::BuildHostMarket(OrderAppMarketSpec());
        host.SetMarket(market);
        main = new CZORTMain();
        ASSERT_TRUE(main->CreateFrame());
        main->ShowWindow(SW_SHOWMAXIMIZED);
        QApplication::setActiveWindow(main->MainWindow());
        ASSERT_TRUE(main->StartWorkerThreads());
        ASSERT_EQ(main->GetWorker(2)->CreateInteractiveWindows(), 1);
        ASSERT_EQ(main->SendMessage(WM_CHANNEL_READY, 3, 0), 0);
        logon = dynamic_cast<CLogon*>(gApp.GetWindow(WT_LOGON, 0));
        ASSERT_NE(logon, nullptr);
    }
    void TearDown() override {
        gApp.CloseIndividualDatabaseAllThreads(1);
        gApp.CloseCommonDatabaseAllThreads();
        if (main->GetSafeHwnd() != nullptr) main->DestroyWindow();
        delete main;
        platform::PumpMessages();
        host.Stop();
        CThreadWnd::ClearRegistrations();
        GetNetEnvironment().Reset();
        for (const char* name : {"CLogon", "CReportWnd", "CMessageServer", "CInqDBHandler", "CMessageWindow"})
            CAppFactory::UnregisterClass(name);
        DeleteOTHostHelperFO();
        InstallOTHostHelperMaker(nullptr);
        LocalDatabaseFixture::TearDown();
    }

    // Settings a test changes before the channel windows are made (another host's port).
    virtual void MoreChannelSettings(CNetEnvironment&) {}

    void Type(int slot, const std::string& keys) { logontest::TypeIntoLogon(logon, slot, keys); }
    // Dealer 25 logs on by keystrokes; returns once the logon has finished (the relay ran).
    void LogOn() {
        Type(kLogonUserIdField, "25");
        Type(kLogonMemberIdField, "m0001");
        Type(kLogonPasswordField, "Deal@025");
        Type(kLogonPasswordField, "\r");
        ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 1; })) << logon->GetStatusText();
        ASSERT_TRUE(PumpUntil([] { return gApp.m_bBroadcastHold.load() == 0; }));
        ASSERT_TRUE(IsWindow(gApp.GetWindowHandle(WT_MESSAGE_SERVER_THREAD_HANDLER, 0)));
    }
    void SignOff() {
        gApp.m_bSuppressSaveQuestion = 1;
        gApp.m_Utility.HandleMarketLoggedOff(1);
        ASSERT_TRUE(PumpUntil([&] { return gApp.m_bLoggedOn == 0 && logon->GetFrame()->IsWindowVisible(); }));
    }
    // A kill between a row's commit and its message record's: the message records are lost and
    // the rows stand, so the next logon's download replays every answer the host kept for the
    // dealer. Returns once that download has ended.
    void LoseMessageRecordsAndLogOnAgain() {
        ASSERT_EQ(gApp.m_pDB->InitializeMessageFiles(1), 0);
        SignOff();
        const size_t downloads = host.DownloadRequests().size();
        LogOn();
        ASSERT_TRUE(PumpUntil([&] {
            return host.DownloadRequests().size() > downloads && gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0;
        }));
    }

    // The totals the message server's thread answers a market watch for token (1 found, else 0).
    static LRESULT LookupTradedQty(int32_t token, TRDQTYDATA* out) {
        return ::SendMessage(gApp.GetWindowHandle(WT_MESSAGE_SERVER_THREAD_HANDLER, 0), WM_TRADED_QTY_LOOKUP,
                             static_cast<WPARAM>(token), reinterpret_cast<LPARAM>(out));
    }
    // The first futures contract of the downloaded master.
    static ldb_security_info AFuture() {
        std::vector<ldb_security_info> all;
        EXPECT_GT(gApp.m_pDB->ReadAllSecurityRecords(all), 0);
        for (const ldb_security_info& s : all)
            if (std::strncmp(s.cInstrumentName, "FUT", 3) == 0) return s;
        ADD_FAILURE() << "no futures contract in the master";
        return {};
    }

    testhost::CTestHost host;
    testhost::HostMarket market;
    CZORTMain* main = nullptr;
    CLogon* logon = nullptr;
};

}  // namespace orderstest
