// The market watch as a dealer meets it: the real main frame, the logon window typed into against
// the test host on loopback, the watches the logon opens, and a log-off through the settings
// saving. The store window is the real one with a record of the save requests it was sent.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controls/controlmakers.h"
#include "controls/gridctrl.h"
#include "logon/logonwnd.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/mktwatchdbhandler.h"
#include "marketwatch/mktwatchthrdhndlr.h"
#include "net/msgserverth.h"
#include "net/netenvironment.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "platform/sysmetrics.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "shell/shellhooks.h"
#include "shell/zortmain.h"
#include "tests/common/pump_until.h"
#include "tests/common/settings_fixture.h"
#include "tests/logon/logon_fixture.h"
#include "tests/logon/logon_typing.h"
#include "tests/net/net_fixture.h"

namespace mwtest {

// Light pixels the window shows in a row from a cell to the window's edge: the text of the cell,
// or of the notice spanning from it, that a dealer sees on the dark watch.
inline int ShownTextPixels(CGridCtrl* grid, int row, int column) {
    const RECT cell = grid->GetCellRect(row, column);
    const QImage shown = grid->ClientWidget()->grab().toImage();
    int lit = 0;
    for (int y = std::max<LONG>(cell.top, 0); y < cell.bottom && y < shown.height(); ++y)
        for (int x = std::max<LONG>(cell.left, 0); x < shown.width(); ++x)
            if (qGray(shown.pixel(x, y)) > 128) ++lit;
    return lit;
}

// The store window with a record of what the watches asked of it (sent from the user-interface
// thread to the store's worker thread).
class CRecordingStore : public CMktWatchDBHandler {
public:
    struct Saved {
        MW_SAVE_REQUEST request;
        bool withGrid;
        // The grid rows the store copied for it.
        size_t copied = 0;
    };
    static std::vector<Saved> Requests() {
        std::lock_guard<std::mutex> guard(Lock());
        return Log();
    }
    // The composition lines the watches posted (WM_MW_STORE_ROW), in order.
    static std::vector<ldb_watch_composition> Lines() {
        std::lock_guard<std::mutex> guard(Lock());
        return LineLog();
    }
    static void Clear() {
        std::lock_guard<std::mutex> guard(Lock());
        Log().clear();
        LineLog().clear();
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_MW_STORE_ROW && lParam != 0) {
            const void* data = nullptr;
            ldb_watch_composition line{};
            if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && HIWORD(wParam) >= sizeof line) {
                std::memcpy(&line, data, sizeof line);
                std::lock_guard<std::mutex> guard(Lock());
                LineLog().push_back(line);
            }
        }
        return CMktWatchDBHandler::WindowProc(msg, wParam, lParam);
    }

protected:
    LRESULT OnSaveRows(const MW_SAVE_REQUEST* request, LPARAM grid) override {
        {
            std::lock_guard<std::mutex> guard(Lock());
            Log().push_back({*request, grid != 0});
        }
        return CMktWatchDBHandler::OnSaveRows(request, grid);
    }
    bool SaveRows(const MW_SAVE_REQUEST& request, const MW_SAVED_ROWS* rows) override {
        if (rows != nullptr) {
            std::lock_guard<std::mutex> guard(Lock());
            if (!Log().empty()) Log().back().copied = rows->rows.size();
        }
        return CMktWatchDBHandler::SaveRows(request, rows);
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<Saved>& Log() {
        static std::vector<Saved> log;
        return log;
    }
    static std::vector<ldb_watch_composition>& LineLog() {
        static std::vector<ldb_watch_composition> log;
        return log;
    }
};

class MarketWatchFixture : public LocalDatabaseFixture {
protected:
    // The offscreen screen every expectation of sizes and the layout scale is made on.
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;
    static constexpr int kUser = 25;
    // Settings a test adds before the channel windows are made, which read them then.
    virtual void MoreChannelSettings(CNetEnvironment&) {}

    void SetUp() override {
        LocalDatabaseFixture::SetUp();
        // A test run again on another pinned screen (ZORTCO_PINNED_SCREEN) checks its own sizes.
        if (std::getenv("ZORTCO_PINNED_SCREEN") == nullptr) {
            ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), kScreenWidth);
            ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), kScreenHeight);
        }
        resources::Install();
        controls::InstallControlMakers();
        InstallShellHooks();
        CMarketWatch::Register();
        CAppFactory::RegisterHandlerClass("CMktWatchDBHandler", []() -> CWnd* {
            auto* store = new CRecordingStore();
            if (!store->Create()) {
                delete store;
                return nullptr;
            }
            return store;
        });
        CRecordingStore::Clear();
        GetNetEnvironment().Reset();
        gApp.m_MarketSession[1].Reset();
        gApp.m_MarketSession[1].m_nUserType = -1;
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LocalAddress"), "127.0.0.1");
        // Colour schemes and themes lie under the default market's drive.
        for (auto& config : gApp.m_Config) SetConfigField(config.m_Record, *FindConfigField("LogDrive"), "C");
        gApp.m_nDefaultMarket = 1;
        CAppRegistry().WriteMarketDefaultAt(1, "CO");
        CAppSession::InstallThreadDatabaseCommands();
        ASSERT_TRUE(host.Start({})) << host.Error();
        logontest::ServeLogonOnLoopback(host);
        MoreChannelSettings(GetNetEnvironment());
        main = new CZORTMain();
        ASSERT_TRUE(main->CreateFrame());
        main->ShowWindow(SW_SHOWMAXIMIZED);
        QApplication::setActiveWindow(main->MainWindow());
        storeThread = std::make_unique<CZPlusThread>(4);
        ASSERT_TRUE(storeThread->Start());
        // Thread 3 hosts the message server's thread handler (host messages, traded quantities).
        CMsgServerTH::InstallFactory();
        serverThread = std::make_unique<CZPlusThread>(3);
        ASSERT_TRUE(serverThread->Start());
        // Thread 5 hosts the subscriptions' thread handler; a test reads its maps there.
        watchThread = std::make_unique<nettest::CProbedThread>(5);
        ASSERT_TRUE(watchThread->Start());
        channelThread = std::make_unique<CZPlusThread>(2);
        ASSERT_TRUE(channelThread->Start());
        ASSERT_EQ(channelThread->CreateInteractiveWindows(), 1);
        main->SendMessage(WM_CHANNEL_READY, 3, 0);
        logon = dynamic_cast<CLogon*>(gApp.GetWindow(WT_LOGON, 0));
        ASSERT_NE(logon, nullptr);
    }
    void TearDown() override {
        gApp.CloseIndividualDatabaseAllThreads(1);
        gApp.CloseCommonDatabaseAllThreads();
        // The watches save to the store as they go: its thread outlives them.
        if (main->GetSafeHwnd() != nullptr) main->DestroyWindow();
        delete main;
        platform::PumpMessages();
        nettest::StopThread(storeThread.get());
        storeThread.reset();
        nettest::StopThread(watchThread.get());
        watchThread.reset();
        nettest::StopThread(serverThread.get());
        serverThread.reset();
        nettest::StopThread(channelThread.get());
        channelThread.reset();
        host.Stop();
        platform::PumpMessages();
        CThreadWnd::ClearRegistrations();
        GetNetEnvironment().Reset();
        for (const char* name : {"CLogon", "CReportWnd", "CMessageServer", "CInqDBHandler", "CMarketWatch",
                                 "CMktWatchDBHandler"})
            CAppFactory::UnregisterClass(name);
        LocalDatabaseFixture::TearDown();
    }

    // The user's settings key of the market and the current user's key, as registry.ini holds them.
    static std::string MarketUserKey() { return CAppRegistry::MarketUserPath(1) + "\\" + std::to_string(kUser); }
    static std::string CurrentUserKey() { return std::string(kUserSettingsKey) + "\\" + std::to_string(kUser); }
    static void WriteUserSetting(const char* name, const std::string& value) {
        CRegistry(HKEY_CURRENT_USER, MarketUserKey().c_str(), "", TRUE).WriteString(name, value);
    }
    static void WriteCurrentUserSetting(const char* name, const std::string& value) {
        CRegistry(HKEY_CURRENT_USER, CurrentUserKey().c_str(), "", TRUE).WriteString(name, value);
    }
    static std::string UserSetting(const char* name) { return StoredValue(MarketUserKey(), name); }
    static std::string CurrentUserSetting(const char* name) { return StoredValue(CurrentUserKey(), name); }

    // Types into a field of the logon window as the dealer does; "\r" is Enter.
    void Type(int slot, const std::string& keys) { logontest::TypeIntoLogon(logon, slot, keys); }
    // The dealer's logon typed into the logon window; true once the watches are up.
    bool LogOn(int user = kUser, const std::string& password = "Deal@025", const std::string& member = "m0001") {
        Type(kLogonUserIdField, std::to_string(user));
        Type(kLogonMemberIdField, member);
        Type(kLogonPasswordField, password);
        Type(kLogonPasswordField, "\r");
        if (!PumpUntil([] { return gApp.m_bLoggedOn == 1; })) return false;
        // The logon ends with the relay that the watches wait for.
        if (!PumpUntil([] { return Watch(0) != nullptr && gApp.m_bBroadcastHold.load() == 0; })) return false;
        // A test starts from a finished logon: the message download ends on this thread.
        if (!PumpUntil([] { return gApp.m_bDownloadRunning.load() == 0; })) return false;
        // Hiding the logon window hands the keyboard back to the main frame through the window
        // system's events, which the frame's bars are laid out by: run what they left before a test
        // reads a place or a focus.
        QCoreApplication::processEvents();
        platform::PumpMessages();
        return true;
    }
    // Market -> Logout as the log-off shell runs it; back at the logon window.
    bool LogOff() {
        gApp.m_Utility.HandleMarketLoggedOff(1);
        return PumpUntil([&] { return gApp.m_bLoggedOn == 0 && logon->GetFrame()->IsWindowVisible(); }) &&
               PumpUntil([] { return gApp.GetWindowCount(WT_MARKET_WATCH) == 0; });
    }

    // Runs fn with the thread handler on thread 5 once the thread has handled what was posted to it
    // so far; false when there is no handler.
    bool OnHandler(const std::function<void(const CMktWatchThrdHndlr&)>& fn) {
        bool found = false;
        const bool ran = watchThread->RunOnThread([&] {
            platform::PumpMessages();
            if (const auto* handler = dynamic_cast<const CMktWatchThrdHndlr*>(gApp.GetWindow(WT_MARKET_WATCH_THREAD_HANDLER, 0))) {
                found = true;
                fn(*handler);
            }
        });
        return ran && found;
    }
    // The subscriber counts of a token on thread 5 (zeros when it has none).
    std::array<int32_t, 6> Counts(int32_t token) {
        std::array<int32_t, 6> counts{};
        OnHandler([&](const CMktWatchThrdHndlr& h) {
            if (const TOKENMAPDATA* data = h.FindTokenData(token)) counts = data->nCount;
        });
        return counts;
    }

    static CMarketWatch* Watch(int slot) { return dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, slot)); }
    static int WatchCount() { return gApp.GetWindowCount(WT_MARKET_WATCH); }

    testhost::CTestHost host;
    CZORTMain* main = nullptr;
    std::unique_ptr<CZPlusThread> storeThread;
    std::unique_ptr<CZPlusThread> channelThread;
    std::unique_ptr<nettest::CProbedThread> watchThread;
    std::unique_ptr<CZPlusThread> serverThread;
    CLogon* logon = nullptr;
};

}  // namespace mwtest
