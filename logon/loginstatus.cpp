/*
 * Passes text, range and position straight to controls of the dialog template, looked up again on
 * each call, so no copy of them is kept here.
 */
#include "logon/loginstatus.h"

#include "platform/controls.h"
#include "resources/resources.h"

CLoginStatus::CLoginStatus(CWidgetWnd* parent) : CDialog(resources::IDD_LOGIN_STATUS, parent) {}

BOOL CLoginStatus::Create() { return CDialog::Create(resources::IDD_LOGIN_STATUS, m_parentWnd); }

void CLoginStatus::SetText(const std::string& text) { SetDlgItemText(resources::IDC_LOGIN_STATUS_TEXT, text); }

void CLoginStatus::SetRange(int upper) {
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(resources::IDC_LOGIN_STATUS_PROGRESS))) bar->SetRange32(0, upper);
}

void CLoginStatus::SetPosition(int position) {
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(resources::IDC_LOGIN_STATUS_PROGRESS))) bar->SetPos(position);
}

// A missing bar reads as 0, which a caller cannot tell from a bar at its start.
int CLoginStatus::GetPosition() const {
    auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(resources::IDC_LOGIN_STATUS_PROGRESS));
    return bar ? bar->GetPos() : 0;
}
