#include "shell/app.h"

#include <mutex>

#include "core/registry.h"
#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "platform/crash.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/startupobjects.h"

namespace {

VEVARORADEre* gTheApp = nullptr;
std::mutex gSheetLock;
VEVARORADEre::ConfigurationSheet gSheet;

constexpr const char* kPostLimitKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

}  // namespace

VEVARORADEre* AfxGetApp() { return gTheApp; }

VEVARORADEre::VEVARORADEre(const CStartupObjects& statics) : m_statics(statics) {
    if (SessionExists() && gApp.m_pDB == nullptr) gApp.m_pDB = new CRDMDB();
    gTheApp = this;
}

VEVARORADEre::~VEVARORADEre() {
    if (gTheApp == this) gTheApp = nullptr;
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

void VEVARORADEre::ShowSystemConfiguration() {
    ConfigurationSheet sheet;
    {
        std::lock_guard guard(gSheetLock);
        sheet = gSheet;
    }
    CWnd* parent = SessionExists() ? gApp.m_pMainFrame : nullptr;
    if (sheet) {
        sheet(parent);
    } else {
        MessageBox(parent ? parent->GetSafeHwnd() : nullptr,
                   "Default settings have been written. Configure the connection settings of the system, "
                   "then start ZORT-CO again.",
                   "System Configuration", MB_OK | MB_ICONINFORMATION);
    }
    // The sheet may have changed the log drive that names the crash-dump folder.
    platform::RefreshCrashFolder();
}

int VEVARORADEre::ExitInstance() {
    if (m_bTfsStarted && SessionExists() && gApp.m_pDB) gApp.m_pDB->TermTFS();
    m_bTfsStarted = false;
    return 0;
}

BOOL VEVARORADEre::InitInstance(const std::vector<std::string>& /*args*/) {
    if (m_statics.IsAlreadyRunning()) {
        AfxMessageBox("APPLICATION ALREADY RUNNING", MB_OK);
        return FALSE;
    }
    WritePostMessageLimit();
    if (!ReadOrCreateSettings()) return FALSE;
    InitTFS();
    gApp.InitScreenScale();
    return TRUE;
}
