/*
 * Shows the current market's idle time-out in minutes and passes the user's choice on. Opening the
 * dialog sets the check box from the stored choice and then runs OnUseSystemClicked, which brings
 * the minutes field into line; each click on the box runs it again. The choice goes to
 * ApplyIdleTimeOutChoice only in OnOK.
 */
#include "logon/templogofftimeout.h"

#include <string>

#include "logon/idletimeout.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace {

// A market number other than 1 counts as 0, so the result is 0 or 1.
int CurrentMarket() { return gApp.m_nMarket.load() == 1 ? 1 : 0; }

}  // namespace

CTempLogOffTimeout::CTempLogOffTimeout(CWidgetWnd* parent) : CDialog(resources::IDD_AUTO_LOCK, parent) {}

BOOL CTempLogOffTimeout::OnInitDialog() {
    CDialog::OnInitDialog();
    CheckDlgButton(resources::IDC_AUTO_LOCK_USE_SYSTEM, ReadUseSystemTimeOut(CurrentMarket()) ? BST_CHECKED : 0);
    OnUseSystemClicked();
    return TRUE;
}

void CTempLogOffTimeout::OnUseSystemClicked() {
    const int market = CurrentMarket();
    CWidgetWnd* field = GetDlgItem(resources::IDC_AUTO_LOCK_MINUTES);
    if (IsDlgButtonChecked(resources::IDC_AUTO_LOCK_USE_SYSTEM)) {
        // Whole minutes only, the remainder is dropped: 330 shows as 5.
        SetDlgItemText(resources::IDC_AUTO_LOCK_MINUTES, std::to_string(ReadSystemTimeOut(market) / 60));
        if (field) field->EnableWindow(FALSE);
        return;
    }
    SetDlgItemText(resources::IDC_AUTO_LOCK_MINUTES, std::to_string(ReadUserTimeOut(market) / 60));
    if (field == nullptr) return;
    field->EnableWindow(TRUE);
    field->SetFocus();
    // With the whole text selected, typing replaces the old period.
    if (auto* edit = dynamic_cast<CEdit*>(field)) edit->SetSel(0, -1);
}

BOOL CTempLogOffTimeout::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == resources::IDC_AUTO_LOCK_USE_SYSTEM && HIWORD(wParam) == BN_CLICKED) {
        OnUseSystemClicked();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CTempLogOffTimeout::OnOK() {
    SetDlgItemText(resources::IDC_AUTO_LOCK_ERROR, "");
    std::string minutes;
    GetDlgItemText(resources::IDC_AUTO_LOCK_MINUTES, minutes);
    const bool useSystem = IsDlgButtonChecked(resources::IDC_AUTO_LOCK_USE_SYSTEM) != 0;
    // A refused choice keeps the dialog open with the focus back on the minutes; only an accepted
    // one reaches EndDialog.
    if (!ApplyIdleTimeOutChoice(CurrentMarket(), minutes.c_str(), useSystem)) {
        SetDlgItemText(resources::IDC_AUTO_LOCK_ERROR, kTextTimeOutTooLong);
        if (CWidgetWnd* field = GetDlgItem(resources::IDC_AUTO_LOCK_MINUTES)) field->SetFocus();
        return;
    }
    EndDialog(IDOK);
}
