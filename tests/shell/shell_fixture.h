// Equipment of the shell's window tests: a fresh session, settings and main frame per test, views
// that stand in for the window classes of later subsystems, and worker threads on request.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ctrlnotify.h"
#include "core/utility.h"
#include "net/netmessages.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/startupobjects.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "winbase/mdichild_rules.h"
#include "winbase/mdichildview.h"
#include "shell/shellhooks.h"
#include "winbase/shellmetrics.h"
#include "shell/zortmain.h"
#include "tests/common/pump_until.h"
#include "tests/common/temp_home.h"

namespace shelltest {

inline bool WaitFor(const std::function<bool()>& pred) { return PumpUntil(pred); }

// Runs events for a while (to let a window settle).
inline void Settle(int ms = 50) {
    QElapsedTimer t;
    t.start();
    PumpUntil([&] { return t.elapsed() >= ms; });
}

// A view standing in for a window class that a later subsystem builds. visibility: the frame
// visibility state its frame-state operation writes (0 normal, 3 pinned; the base writes 2).
class CStandInView : public CMDIChildView {
public:
    explicit CStandInView(int type, int controls = 0, uint8_t visibility = 0)
        : CMDIChildView(type, controls), m_visibility(visibility) {}
    void SetFrameState() override {
        ++frameStates;
        if (CMDIChild* frame = GetFrame()) frame->Layout().cVisibility = m_visibility;
    }
    void OnDefaultAction() override { ++defaultActions; }
    int frameStates = 0;
    int defaultActions = 0;

private:
    uint8_t m_visibility;
};

// A hidden window standing in for a worker's view (a database handler): it registers itself.
class CStandInHandler : public CWnd {
public:
    explicit CStandInHandler(int type) : m_type(type) {}
    ~CStandInHandler() override {
        if (SessionExists()) gApp.UnregisterWindow(m_type, this);
    }
    bool Make() { return CreateHidden("handler") && gApp.RegisterWindow(m_type, this) >= 0; }

private:
    int m_type;
};

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetRegistryForTests();
        platform::EnsureFolders();
        CreateSession();
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        platform::ClearMessageBoxRecords();
        InstallShellHooks();
        resources::Install();
        main = new CZORTMain();
        ASSERT_TRUE(main->CreateFrame());
        main->ShowWindow(SW_SHOWMAXIMIZED);
        QApplication::setActiveWindow(main->MainWindow());
        Settle();
    }
    void TearDown() override {
        for (auto& t : threads) StopWorker(t.get());
        threads.clear();
        CThreadWnd::ClearRegistrations();
        for (const std::string& name : registered) CAppFactory::UnregisterClass(name);
        if (main->GetSafeHwnd() != nullptr) main->DestroyWindow();
        delete main;
        platform::ResetKeyState();
        platform::ClearMessageBoxHook();
        DestroySession();
        platform::ResetRegistryForTests();
    }

    template <typename View = CStandInView, typename... Args>
    void StandIn(const std::string& className, int type, Args... args) {
        CAppFactory::RegisterViewClass(className, [=] { return static_cast<CMDIChildView*>(new View(type, args...)); });
        registered.push_back(className);
    }
    void StandInHandler(const std::string& className, int type) {
        CAppFactory::RegisterHandlerClass(className, [type]() -> CWnd* {
            auto* h = new CStandInHandler(type);
            if (!h->Make()) {
                delete h;
                return nullptr;
            }
            return h;
        });
        registered.push_back(className);
    }
    // Starts worker thread slot (its thread window answers the window commands).
    void StartWorker(int slot) {
        auto t = std::make_unique<CZPlusThread>(slot);
        ASSERT_TRUE(t->Start());
        threads.push_back(std::move(t));
    }
    static void StopWorker(platform::CWorkerThread* t) {
        if (t->isRunning() && t->ThreadId() != 0) {
            PostThreadMessage(t->ThreadId(), WM_QUIT, 0, 0);
            WaitFor([&] { return t->isFinished(); });
        }
        t->Stop();
    }
    static std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& r : platform::MessageBoxRecords()) out.push_back(r.text);
        return out;
    }
    static QRect Geometry(CMDIChild* frame) { return frame->SubWindow()->geometry(); }

    TempHome home;
    CZORTMain* main = nullptr;
    std::vector<std::unique_ptr<CZPlusThread>> threads;
    std::vector<std::string> registered;
};

// A fixture under the application with its menu commands. The application's start-up objects
// make a session of their own, so they come before the base fixture's.
template <typename Base>
class WithMenuCommands : public Base {
protected:
    void SetUp() override {
        statics = std::make_unique<CStartupObjects>();
        Base::SetUp();
        app = std::make_unique<VEVARORADEre>(*statics);
        app->RegisterMenuCommands();
    }
    void TearDown() override {
        app.reset();
        Base::TearDown();
        statics.reset();
    }
    std::unique_ptr<CStartupObjects> statics;
    std::unique_ptr<VEVARORADEre> app;
};

}  // namespace shelltest
