/*
 * Lists the active markets and, on OK, takes the selected ones one by one through saving and
 * log-off. OnInitDialog stores the market number as each row's item data and OnOK reads it back,
 * since row 0 is market 1 when market 0 is not active.
 */
#include "logon/logoffdlg.h"

#include <vector>

#include "core/utility.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"

CLogOffDlg::CLogOffDlg(CWidgetWnd* parent) : CDialog(resources::IDD_LOGOFF, parent) {}

std::string CLogOffDlg::EntryText(int market) {
    const CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(market == 1 ? 1 : 0)];
    std::string member = session.m_strMemberName;
    while (!member.empty() && member.back() == ' ') member.pop_back();
    return CAppSession::GetMarketName(market) + " - " + member + "-" + std::to_string(session.m_nUserId);
}

BOOL CLogOffDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(resources::IDC_LOGOFF_LIST));
    if (list == nullptr) return TRUE;
    list->ResetContent();
    for (int market = 0; market < 2; ++market) {
        if (!gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load()) continue;
        // The market goes with its entry: market 0 has no name to find it again by.
        const int index = list->AddString(EntryText(market));
        if (index >= 0) list->SetItemData(index, static_cast<DWORD_PTR>(market));
    }
    list->SetFocus();
    list->SetSel(0, TRUE);
    if (auto* main = dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame)) CenterWindow(main);
    return TRUE;
}

// With off-line entry in progress the answer just given is dropped: nothing is saved and the 0
// stops OnOK.
int CLogOffDlg::SaveBeforeLogOff(int16_t market) {
    const int mode = gApp.m_Utility.AskSaveSettings(market);
    if (gApp.m_bOfflineEdit) {
        AfxMessageBox(kTextOfflineEntryInProgress, MB_OK);
        return 0;
    }
    return gApp.m_Utility.SaveUserSettings(market, mode);
}

void CLogOffDlg::OnOK() {
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(resources::IDC_LOGOFF_LIST));
    const int n = list ? list->GetCount() : 0;
    int done = 0;
    for (int j = 0; j < n; ++j) {
        // GetSel is negative on an error, so only a positive value counts as selected.
        if (list->GetSel(j) <= 0) continue;
        const int market = static_cast<int>(list->GetItemData(j));
        if (market != 0 && market != 1) continue;
        // A market already logged off meanwhile (by the host) counts as done.
        if (gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load()) {
            // Leaves the dialog open. Markets logged off earlier in this loop keep their rows, and
            // a second OK passes over them by the active check above.
            if (SaveBeforeLogOff(static_cast<int16_t>(market)) == 0) return;
            gApp.m_Utility.LogOffMarket(market);
        }
        ++done;
    }
    if (gApp.CountActiveMarkets() > 0) gApp.RefillNameCombo();
    // Equal only when no listed market was left out: with two rows and one selected, 1 is not 2
    // and the main frame stays. An empty list, 0 and 0, also returns to the logon.
    if (done == n) gApp.m_Utility.ReturnToLogonAfterLogOff();
    EndDialog(IDOK);
}
