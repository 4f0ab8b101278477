/*
 * Connects the lower layers to the shell through callbacks and registered window classes, so that
 * they can reach the main frame, the logon window and the report dialogs without knowing them.
 * InstallShellHooks does all the wiring; the helpers above it run later, when a hook fires. Hooks
 * that need the frame look it up at that moment through MainFrame and do nothing when there is
 * none.
 */
#include "shell/shellhooks.h"

#include <QCoreApplication>

#include "core/utility.h"
#include "ldb/inqdbhandler.h"
#include "logon/logonwnd.h"
#include "reports/reportwnd.h"
#include "reports/reprintdlg.h"
#include "logon/signoff.h"
#include "net/threadwnd.h"
#include "platform/msgbox.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"
#include "messages/messageserverview.h"
#include "shell/zortmain.h"

namespace {

// The online message filters belong to the first message server.
void SaveOnlineFilters(int market) {
    if (auto* owner = dynamic_cast<IOnlineFilterOwner*>(gApp.GetWindow(WT_MESSAGE_SERVER, 0))) owner->SaveFilter(market);
}

// A worker thread's view: made on that thread by its registered class.
CWnd* MakeWorkerView(LPARAM lParam) {
    // The view goes back to the creator twice: as the return value and as the handle stored in the
    // context. A missing context, a missing class name or an unregistered class gives null and
    // leaves the handle untouched.
    auto* context = reinterpret_cast<ChildCreateContext*>(lParam);
    if (context == nullptr || context->pszViewClass == nullptr) return nullptr;
    const CAppFactory::HandlerMaker maker = CAppFactory::FindHandlerClass(context->pszViewClass);
    CWnd* view = maker ? maker() : nullptr;
    if (view != nullptr) context->hViewWnd = view->GetSafeHwnd();
    return view;
}

// The session is tested first, so gApp is not touched without one; a main frame of another type
// also gives null.
CZORTMain* MainFrame() { return SessionExists() ? dynamic_cast<CZORTMain*>(gApp.m_pMainFrame) : nullptr; }

}  // namespace

void InstallShellHooks() {
    CThreadWnd::SetChildCreator(MakeWorkerView);
    CAppFactory::RegisterHandlerClass("CInqDBHandler", []() -> CWnd* {
        auto* store = new CInqDBHandler();
        // A store whose window cannot be created is still owned here, so it is deleted and the
        // caller gets null.
        if (!store->Create()) {
            delete store;
            return nullptr;
        }
        return store;
    });
    CMessageServerView::Register();
    CLogon::Register();
    CReportWnd::Register();
    CZORTMain::SetReportReprintDialog([](CZORTMain* frame) {
        CReportReprintDialog dialog(frame);
        dialog.DoModal();
    });
    CAppRegistry::SetFilterSaver(SaveOnlineFilters);

    // Starts from the installed set, so any hook not assigned below keeps its present value; the
    // changes take effect only at SetLogoffShell.
    CUtility::LogoffShell shell = CUtility::GetLogoffShell();
    shell.returnToLogonWindow = [] {
        if (auto* logon = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_LOGON, 0))) {
            if (CMDIChild* frame = logon->GetFrame()) frame->EnableWindow(TRUE);
        }
        CUtility::ShowLogonWindow();
        if (CZORTMain* main = MainFrame()) main->SetAcceleratorTable(resources::IDR_PRELOGON_KEYS);
    };
    shell.removeLoggedOnMenu = [] {
        if (CZORTMain* main = MainFrame()) main->RemoveLoggedOnMenu();
    };
    shell.commandStatesChanged = [] {
        // Captures nothing, so the queued call stays valid after the posting thread has moved on,
        // and the frame is looked up when the call runs. Without an application object the refresh
        // is dropped.
        auto refresh = [] {
            if (CZORTMain* main = MainFrame()) main->RefreshCommandStates();
        };
        // A lost connection logs its market off on the channel's thread: the frame hears of it
        // on its own, without that thread waiting.
        if (platform::IsGuiThread()) refresh();
        else if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, refresh, Qt::QueuedConnection);
    };
    CUtility::SetLogoffShell(shell);
    CSignOff::Install();

    CUtility::ShellServices services;
    services.createOptionChain = [] { return CAppFactory().CreateOptionChain(1) != nullptr; };
    CUtility::SetShellServices(services);
}
