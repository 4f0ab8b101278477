/*
 * Runs the net position window as a modal sheet and routes its input to the CNetPositionFO engine
 * that the page owns. Commands from the page's own controls go through the page, while Refresh,
 * Print, Save and Exit go through the sheet, which first asks CommandEngine whether an engine may
 * take them. Host answers reach the sheet's WindowProc by way of the registration made in
 * OnInitDialog and undone in the destructor. The page is added only for an active market session,
 * so code that touches it tests the page count first.
 */
#include "positions/netpossheet.h"

#include <cstring>
#include <vector>

#include "core/utility.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

namespace {

// Serves both as the index into the market sessions and as the market number expected in the low
// byte of a host message.
constexpr int kNpSheetMarket = 1;

// Reads at most width characters, so a fixed field filled to its end without a terminator is not
// overrun. Padding blanks at the end are dropped to let fields of different sizes compare equal.
std::string NpsField(const char* text, size_t width) {
    std::string s(text, strnlen(text, width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

// ---- the page ----

CNetPosPageFO::CNetPosPageFO() : CPropertyPage(resources::IDD_NET_POSITION), m_pEngine(std::make_unique<CNetPositionFO>(this)) {}

CNetPosPageFO::~CNetPosPageFO() = default;

BOOL CNetPosPageFO::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (auto* account = dynamic_cast<CComboBox*>(GetDlgItem(netposctl::kAccount))) {
        account->AddString("ACCOUNT");
        std::vector<ldb_client_info> clients;
        // Without a database, or when the read fails, the box offers just its first entry.
        if (gApp.m_pDB != nullptr && gApp.m_pDB->ReadAllClientInfo(clients) == LDB_OK) {
            const std::string member = NpsField(gApp.m_MarketSession[kNpSheetMarket].m_strMember.c_str(), 5);
            for (const ldb_client_info& c : clients) {
                const std::string owner = NpsField(c.cMemberId, sizeof c.cMemberId);
                // Clients with no member id are listed for everyone; the others only when their
                // member matches the session's, of which the first five characters count.
                if (owner.empty() || owner == member) account->AddString(NpsField(c.cAccountNumber, 10));
            }
        }
        // The same ten characters that are taken from a stored account number, so a typed account
        // can be as long as a listed one but no longer.
        account->LimitText(10);
    }
    // Comes after the account box is filled, so the engine starts on a page whose list is
    // complete.
    m_pEngine->InitPage();
    return TRUE;
}

// The selection, filter and contract commands go on to the base class after the engine has handled
// them. Browse and upload end here.
BOOL CNetPosPageFO::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case netposctl::kSelection: m_pEngine->OnNetPositionForChanged(wParam, lParam); break;
    case netposctl::kFilter1: m_pEngine->OnStatusFilter1Changed(wParam, lParam); break;
    case netposctl::kFilter2: m_pEngine->OnStatusFilter2Changed(wParam, lParam); break;
    case netposctl::kContractRadio: m_pEngine->OnContractNetPosition(wParam, lParam); break;
    case netposctl::kBrowse: m_pEngine->OnBrowseUploadFile(); return TRUE;
    case netposctl::kUpload: m_pEngine->OnUploadFile(); return TRUE;
    default: break;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// ---- the sheet ----

CNetPosSheet::CNetPosSheet(CWidgetWnd* parent)
    : CPropertySheet("Net Position", parent), m_pPage(std::make_unique<CNetPosPageFO>()) {
    // With an inactive session the sheet has no page. The object still exists, but CommandEngine
    // then returns null and the sheet's commands do no work.
    if (gApp.m_MarketSession[kNpSheetMarket].m_bActive.Load() != 0) AddPage(m_pPage.get());
}

CNetPosSheet::~CNetPosSheet() {
    if (m_bRegistered) gApp.UnregisterWindow(WT_NET_POSITION_PAGE, this);
    // The page is a member and is destroyed before the base class part of the sheet, which must
    // not be left holding a pointer to it.
    if (GetPageCount() > 0) RemovePage(m_pPage.get());
}

void CNetPosSheet::Install() {
    VEVARORADEre::SetCommandTarget(ID_NET_POSITION, [](CWnd*, int) {
        // The sheet can live on the stack because DoModal returns only once the window is closed.
        // A result of -1 is reported as a command that failed.
        CNetPosSheet sheet(nullptr);
        return sheet.DoModal() != -1;
    });
}

// With two pages the active one decides; otherwise the logon market does, if it is 0 or 1. Any
// other value gives -1, which matches no engine.
int CNetPosSheet::GetCommandMarket() const {
    if (GetPageCount() == 2) return GetActiveIndex();
    const int market = gApp.m_nLogonMarket;
    return market == 0 || market == 1 ? market : -1;
}

CNetPositionFO* CNetPosSheet::CommandEngine() const {
    return GetCommandMarket() == 1 && GetPageCount() > 0 ? m_pPage->Engine() : nullptr;
}

BOOL CNetPosSheet::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    // From here to its end the sheet is where the net-position answers go.
    if (!m_bRegistered) m_bRegistered = gApp.RegisterWindow(WT_NET_POSITION_PAGE, this) >= 0;
    const int market = gApp.m_nLogonMarket;
    // For any other logon market the function ends here: the buttons keep their places and texts,
    // and no Print button is created.
    if (market == 0 || market == 1) {
        if (GetPageCount() == 2) SetActivePage(market);
    } else {
        return result;
    }
    CWidgetWnd* save = GetDlgItem(netposctl::kSave);
    CWidgetWnd* refresh = GetDlgItem(netposctl::kRefresh);
    CWidgetWnd* exit = GetDlgItem(netposctl::kExit);
    if (save == nullptr || refresh == nullptr || exit == nullptr) return result;
    // All three places are read before the first move, because each button goes where another
    // stood. They are converted to client coordinates, which MoveWindow expects for child windows.
    RECT saveRect{}, refreshRect{}, exitRect{};
    save->GetWindowRect(&saveRect);
    refresh->GetWindowRect(&refreshRect);
    exit->GetWindowRect(&exitRect);
    ScreenToClient(&saveRect);
    ScreenToClient(&refreshRect);
    ScreenToClient(&exitRect);
    save->MoveWindow(&exitRect);
    exit->MoveWindow(&saveRect);
    const int width = refreshRect.right - refreshRect.left;
    // Moves left by its own width and a gap of 6, which frees its old place for Print. With a left
    // edge of 200 and a width of 75 the new edge is 119.
    refresh->MoveWindow(refreshRect.left - width - 6, refreshRect.top, width, refreshRect.bottom - refreshRect.top);
    save->SetWindowText("&Save");
    refresh->SetWindowText("&Refresh");
    exit->SetWindowText("E&xit");
    // Puts Save right behind Refresh in the window order; the flags leave its place and size
    // alone.
    save->SetWindowPos(refresh->GetSafeHwnd(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    save->EnableWindow(TRUE);
    m_printButton.Create("&Print", WS_CHILD | WS_VISIBLE | WS_TABSTOP, refreshRect, this, netposctl::kPrint);
    for (CWidgetWnd* b : {save, refresh, exit, static_cast<CWidgetWnd*>(&m_printButton)})
        CUtility::SetControlExStyle(this, b, WS_EX_STATICEDGE);
    // Last, when Print exists too, so the engine finds all four buttons in place.
    if (GetPageCount() > 0) m_pPage->Engine()->LockSheetButtons();
    return result;
}

BOOL CNetPosSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Null when the logon market is another one or there is no page. Refresh, Print and Save then
    // do nothing but still count as handled.
    CNetPositionFO* engine = CommandEngine();
    switch (LOWORD(wParam)) {
    case netposctl::kRefresh:
        if (engine != nullptr) engine->OnRefresh();
        return TRUE;
    case netposctl::kPrint:
        if (engine != nullptr) engine->OnPrint();
        return TRUE;
    case netposctl::kSave:
        if (engine != nullptr) engine->OnSave();
        return TRUE;
    case netposctl::kExit:
        // The sheet always closes, also when no page takes the command.
        if (engine != nullptr)
            engine->OnExit();
        else
            EndDialog(IDCANCEL);
        return TRUE;
    default: return CPropertySheet::OnCommand(wParam, lParam);
    }
}

LRESULT CNetPosSheet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA:
        if ((wParam & 0xFF) == kNpSheetMarket && CommandEngine() != nullptr) {
            CommandEngine()->OnHostData(wParam, lParam);
        } else {
            // Not read: the node still goes back to its pool.
            const void* data = nullptr;
            // Only a message that was locked is released, with the same last argument in both
            // calls.
            if (gApp.m_Utility.LockMessage(lParam, &data, 1)) gApp.m_Utility.ReleaseMessage(lParam, 1);
        }
        return 0;
    case WM_SEND_CREDIT: return 1;
    case WM_CLOSE:
        // The close box closes the sheet even while Exit is disabled (an inquiry user's sheet).
        SendMessage(WM_COMMAND, MAKEWPARAM(netposctl::kExit, BN_CLICKED), 0);
        return 0;
    default: return CPropertySheet::WindowProc(msg, wParam, lParam);
    }
}
