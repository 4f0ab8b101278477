/*
 * Runs the modal configuration sheet and links its pages to the session. Install hands Run to the
 * application and the main frame; Run builds the sheet and publishes it in gApp.m_pConfigSheet for
 * as long as it is open. The Fetch and Show methods move values between a page's controls and its
 * value struct. The session's m_nConfigMode picks the page shown first.
 */
#include "config/sysconfiguration.h"

#include <mutex>

#include "config/generalconfig.h"
#include "config/userconfig.h"
#include "core/utility.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/winuser.h"
#include "session/appsession.h"
#include "winbase/app.h"
#include "winbase/mainframe.h"

namespace {

std::mutex gMakerLock;
CSysConfiguration::PageMaker gThirdPageMaker;

}  // namespace

CComboBox* PageCombo(const CDialog& page, int id) { return dynamic_cast<CComboBox*>(page.GetDlgItem(id)); }

bool AwaitingLogon() { return gApp.m_bLogonWindowBuilt && gApp.CountActiveMarkets() == 0; }

CConfig& DefaultMarketConfig() {
    // Any market number but 1 counts as 0, so the index never leaves the first two records.
    const int market = gApp.m_nDefaultMarket.load();
    return gApp.m_Config[static_cast<size_t>(market == 1 ? 1 : 0)];
}

bool IsValidSettingsKeyName(const std::string& name, size_t most) {
    if (name.empty() || name.size() > most) return false;
    for (const char c : name) {
        // The cast matters where char is signed: 0xE9 would be -23 there and be refused as below
        // 0x20.
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    return true;
}

SYS_CONFIG_PAGES::SYS_CONFIG_PAGES()
    : m_pGeneral(std::make_unique<CGeneralConfig>()), m_pUser(std::make_unique<CUserConfig>()) {}

// Defined here, where both page classes are complete; in the header unique_ptr could not delete
// them.
SYS_CONFIG_PAGES::~SYS_CONFIG_PAGES() = default;

CSysConfiguration::CSysConfiguration(const std::string& caption, CWidgetWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
    AddPage(m_pGeneral.get());
    AddPage(m_pUser.get());
    // The third page only while a market is logged on and no logon runs.
    if (!gApp.m_bLogonBusy && gApp.CountActiveMarkets() > 0) {
        PageMaker maker;
        {
            // The maker is copied under the lock and called outside it, so a maker that calls
            // SetThirdPageMaker cannot deadlock.
            std::lock_guard guard(gMakerLock);
            maker = gThirdPageMaker;
        }
        if (maker) m_pThird = maker();
        if (m_pThird) AddPage(m_pThird.get());
    }
    SetActivePage(gApp.m_nConfigMode);
}

CSysConfiguration::~CSysConfiguration() = default;

void CSysConfiguration::SetThirdPageMaker(PageMaker maker) {
    std::lock_guard guard(gMakerLock);
    gThirdPageMaker = std::move(maker);
}

INT_PTR CSysConfiguration::Run(CWnd* parent) {
    CSysConfiguration sheet("System Configuration", dynamic_cast<CWidgetWnd*>(parent), 0);
    gApp.m_pConfigSheet = &sheet;
    const INT_PTR result = sheet.DoModal();
    // The sheet is a local object, so the pointer must not outlive it.
    gApp.m_pConfigSheet = nullptr;
    return result;
}

void CSysConfiguration::Install() {
    VEVARORADEre::SetConfigurationSheet([](CWnd* parent) { return Run(parent); });
    mainframe::SetConfigurationSheetAt([](CWidgetWnd*, int page) {
        // Set before the sheet is shown, as its constructor reads it.
        gApp.m_nConfigMode = page;
        if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
    });
}

BOOL CSysConfiguration::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    CWidgetWnd* ok = FindControl(IDOK);
    if (ok == nullptr) return result;
    // The logon asked for a configuration: it is saved with the sheet's own OK.
    if (gApp.m_bConfigRequested) {
        ok->EnableWindow(TRUE);
        return result;
    }
    // Nothing is saved while a market is logged on.
    if (gApp.CountActiveMarkets() > 0) ok->EnableWindow(FALSE);
    ok->SetWindowText("Ok");
    for (int id : {static_cast<int>(ID_APPLY_NOW), IDOK, IDCANCEL})
        CUtility::SetControlExStyle(this, FindControl(id), WS_EX_STATICEDGE);
    return result;
}

void CSysConfiguration::AnnounceSaved() {
    // One OK can save more than one page, and each may call this.
    if (m_bAnnounced) return;
    m_bAnnounced = true;
    AfxMessageBox("Settings Saved.\nPlease Restart the Application", MB_OK);
    // Posted, not sent: the message waits in the queue while the apply in progress finishes.
    if (gApp.m_pMainFrame != nullptr && gApp.m_pMainFrame->GetSafeHwnd() != nullptr)
        ::PostMessage(gApp.m_pMainFrame->GetSafeHwnd(), WM_QUIT, 0, 0);
}

GENERAL_PAGE_VALUES* CSysConfiguration::FetchGeneralPage() {
    // A property page gets its window when it is first shown; until then there are no controls to
    // read.
    if (m_pGeneral->GetSafeHwnd() == nullptr) return nullptr;
    m_pGeneral->UpdateData(TRUE);
    return &m_pGeneral->Values();
}

void CSysConfiguration::ShowGeneralPage() {
    if (m_pGeneral->GetSafeHwnd() == nullptr) return;
    m_pGeneral->UpdateData(FALSE);
    // Comes after the exchange, which leaves the server box out.
    m_pGeneral->SelectServerName();
}

USER_PAGE_VALUES* CSysConfiguration::FetchUserPage() {
    if (m_pUser->GetSafeHwnd() == nullptr) return nullptr;
    m_pUser->UpdateData(TRUE);
    return &m_pUser->Values();
}

void CSysConfiguration::ShowUserPage() {
    if (m_pUser->GetSafeHwnd() == nullptr) return;
    m_pUser->UpdateData(FALSE);
}
