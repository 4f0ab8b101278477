#include "winbase/app.h"

#include <mutex>

#include <QApplication>

#include "config/colorscheme.h"
#include "core/registry.h"
#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "logon/templogofftimeout.h"
#include "messages/alertconfigdlg.h"
#include "orderentry/otinitiator.h"
#include "net/othosthelper.h"
#include "platform/crash.h"
#include "platform/dialogkeys.h"
#include "platform/installjournal.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/widgetwnd.h"
#include "printing/printview.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/startupobjects.h"
#include "session/windowtypes.h"
#include "resources/resources.h"
#include "shell/appcommands.h"
#include "winbase/mdichild.h"
#include "shell/shellhooks.h"
#include "shell/splashwnd.h"
#include "shell/zortmain.h"

namespace {

VEVARORADEre* gTheApp = nullptr;
std::mutex gSheetLock;
VEVARORADEre::ConfigurationSheet gSheet;
VEVARORADEre::PrintViewMaker gPrintViewMaker;

constexpr const char* kPostLimitKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

}  // namespace

VEVARORADEre* AfxGetApp() { return gTheApp; }

VEVARORADEre::VEVARORADEre(const CStartupObjects& statics) : m_statics(statics) {
    if (SessionExists() && gApp.m_pDB == nullptr) gApp.m_pDB = new CRDMDB();
    gTheApp = this;
}

VEVARORADEre::~VEVARORADEre() {
    platform::SetPreTranslateHook(nullptr);
    if (SessionExists() && gApp.m_pConfigSheet != nullptr) gApp.m_pConfigSheet = nullptr;
    if (m_pMainFrame != nullptr) {
        if (m_pMainFrame->GetSafeHwnd() != nullptr) m_pMainFrame->DestroyWindow();
        delete m_pMainFrame;
        m_pMainFrame = nullptr;
    }
    // The order interface outlives every window and thread that uses it.
    DeleteOTInitiator();
    DeleteOTHostHelperFO();
    if (gTheApp == this) gTheApp = nullptr;
}

void VEVARORADEre::SetPrintViewMaker(PrintViewMaker maker) {
    std::lock_guard guard(gSheetLock);
    gPrintViewMaker = std::move(maker);
}

// The print view draws on A4 pages; only the orientation is the application's to set.
void VEVARORADEre::SetPrinterLandscape() { CPrintView::Get().m_bLandscape = 1; }
void VEVARORADEre::SetPrinterPortrait() { CPrintView::Get().m_bLandscape = 0; }

CMDIChild* VEVARORADEre::CreateChildFrame(ChildCreateContext* context) { return CreateMDIChildFrame(context); }

BOOL VEVARORADEre::CreateMainFrame() {
    if (m_pMainFrame == nullptr) {
        m_pMainFrame = new CZORTMain();
        gApp.m_pMainFrame = m_pMainFrame;
    }
    // The frame starts the worker threads and asks for the host channels as it is made.
    m_pMainFrame->SetStartsWorkers(true);
    if (!m_pMainFrame->CreateFrame()) return FALSE;
    // The keys usable before logon; the logon switches to its own table and back. Before logon
    // the frame has no menu.
    m_pMainFrame->SetAcceleratorTable(resources::IDR_PRELOGON_KEYS);
    PrintViewMaker maker;
    {
        std::lock_guard guard(gSheetLock);
        maker = gPrintViewMaker;
    }
    if (maker) gApp.m_pPrintView = maker(m_pMainFrame);
    m_pMainFrame->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainFrame->UpdateWindow();
    return TRUE;
}

void VEVARORADEre::WritePostMessageLimit() {
    CRegistry key(HKEY_CURRENT_USER, kPostLimitKey, "Windows", TRUE);
    key.WriteString("USERPostMessageLimit", "50000");
    platform::SetPostLimit(50000);
}

BOOL VEVARORADEre::ReadOrCreateSettings() {
    CAppRegistry settings;
    if (settings.ReadApplicationSettings()) return 1;
    settings.CreateDefaultSettings();
    gApp.m_bFirstStart = 1;
    ShowSystemConfiguration();
    return 0;
}

std::string VEVARORADEre::GetDatabaseRoot() {
    const std::string drive = CUtility::GetLogDrive(1);
    return drive.empty() ? std::string() : drive + ":\\RIZIDOZA-KWL\\";
}

void VEVARORADEre::InitTFS() {
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    m_bTfsStarted = gApp.m_pDB->InitTFS(GetDatabaseRoot().c_str()) == 0;
}

void VEVARORADEre::SetConfigurationSheet(ConfigurationSheet sheet) {
    std::lock_guard guard(gSheetLock);
    gSheet = std::move(sheet);
}

void VEVARORADEre::ShowZCYCGraph() {
    auto* graph = SessionExists() ? dynamic_cast<CWidgetWnd*>(gApp.GetWindow(WT_ZCYC_GRAPH, 0)) : nullptr;
    if (graph == nullptr || graph->IsWindowVisible()) return;
    CColorScheme scheme;
    scheme.m_strScheme = gApp.m_strColorScheme;
    scheme.LoadSchemeFile(WT_ZCYC_GRAPH, 0);
    graph->ShowWindow(SW_SHOW);
    graph->MoveWindow(100, 100, 700, 500);
    graph->CenterWindow();
}

INT_PTR VEVARORADEre::ShowSystemConfiguration() {
    ConfigurationSheet sheet;
    {
        std::lock_guard guard(gSheetLock);
        sheet = gSheet;
    }
    CWnd* parent = SessionExists() ? gApp.m_pMainFrame : nullptr;
    INT_PTR result = IDCANCEL;
    if (sheet) {
        result = sheet(parent);
    } else {
        MessageBox(parent ? parent->GetSafeHwnd() : nullptr,
                   "Default settings have been written. Configure the connection settings of the system, "
                   "then start ZORT-CO again.",
                   "System Configuration", MB_OK | MB_ICONINFORMATION);
    }
    // The sheet may have changed the log drive that names the crash-dump folder.
    platform::RefreshCrashFolder();
    return result;
}

CZORTMain* VEVARORADEre::Frame() const {
    CZORTMain* frame = m_pMainFrame;
    if (frame == nullptr && SessionExists()) frame = dynamic_cast<CZORTMain*>(gApp.m_pMainFrame);
    return frame != nullptr && frame->GetSafeHwnd() != nullptr ? frame : nullptr;
}

void VEVARORADEre::InstallMessageFilter() {
    platform::SetPreTranslateHook([this](MSG* msg) { return PreTranslateMessage(msg) != FALSE; });
}

BOOL VEVARORADEre::PreTranslateMessage(MSG* msg) {
    if (CSplashWnd::FilterAppMessage(msg)) return TRUE;
    CZORTMain* frame = Frame();
    if (frame == nullptr) return FALSE;
    // The automatic lock watches the input; a key or click after the idle time locks and goes no
    // further.
    if (SessionExists() && frame->CheckInactivityLock(msg)) return TRUE;
    // A key aimed at a modal dialog is the dialog's: the frame's keys wait until it has gone.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != frame->GetSafeWidget())
        return FALSE;
    // So is a key aimed at a modeless dialog: it passes on itself what it does not keep.
    if (platform::DialogKeepsKey(*msg)) return FALSE;
    // A capital letter typed into a field is the field's, even where a key uses Shift+letter.
    if (appcmd::IsTypedCharacter(msg)) return FALSE;
    return frame->TranslateAccelerator(msg);
}

void VEVARORADEre::RegisterCommand(UINT id, CommandHandler handler, CommandEnabler enabled) {
    m_Commands[id] = Command{std::move(handler), std::move(enabled)};
}

bool VEVARORADEre::IsCommandEnabled(UINT id) const {
    auto it = m_Commands.find(id);
    return it != m_Commands.end() && it->second.handler && (!it->second.enabled || it->second.enabled());
}

BOOL VEVARORADEre::OnCommand(UINT id) {
    auto it = m_Commands.find(id);
    if (it == m_Commands.end() || !it->second.handler) return FALSE;
    it->second.handler();
    return TRUE;
}

void VEVARORADEre::TermTFS() {
    if (m_bTfsStarted && SessionExists() && gApp.m_pDB) gApp.m_pDB->TermTFS();
    m_bTfsStarted = false;
}

int VEVARORADEre::ExitInstance() {
    TermTFS();
    return 0;
}

BOOL VEVARORADEre::InitInstance(const std::vector<std::string>& args) {
    // Only the splash flag of the command line is used; an embedding start shows none.
    bool splash = true;
    for (const std::string& a : args) {
        if (a == "/Embedding" || a == "-Embedding" || a == "/Automation" || a == "-Automation") splash = false;
    }
    CSplashWnd::SetEnabled(splash);
    if (m_statics.IsAlreadyRunning()) {
        AfxMessageBox("APPLICATION ALREADY RUNNING", MB_OK);
        return FALSE;
    }
    // A half-installed tree is not started: the installer's Install repairs it.
    if (platform::InstallationUnfinished()) {
        AfxMessageBox("The last installation did not complete. Run the installer (ZORTCOKWLSetup) and Install again "
                      "before starting ZORT-CO.",
                      MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    InstallShellHooks();
    resources::Install();
    RegisterCommand(ID_AUTO_LOCK_INTERVAL, [this] {
        CTempLogOffTimeout dialog(m_pMainFrame);
        dialog.DoModal();
    });
    // No menu entry, key or button carries it; the alert dialog opens through it all the same.
    RegisterCommand(ID_CONFIGURE_ALERTS, [] { CAlertConfigDlg::Open(); });
    RegisterMenuCommands();
    InstallMessageFilter();
    m_pMainFrame = new CZORTMain();
    gApp.m_pMainFrame = m_pMainFrame;
    WritePostMessageLimit();
    if (!ReadOrCreateSettings()) return FALSE;
    // Until a logon chooses, the channels are made from the default market's settings.
    if (gApp.m_nDefaultMarket == 1) gApp.m_nMarket = 1;
    InitTFS();
    gApp.InitScreenScale();
    return CreateMainFrame();
}
