/*
 * Shows how far a report download has come and holds the user in the box until it may end. Opening
 * resets the ticks, the bar and the status text and leaves OK disabled; a WM_REPORT_EVENT or an
 * end text then clears the busy state and enables OK. Cancel is ignored while busy and otherwise
 * takes the same way out as OK, which writes the logon line and shuts the market's report
 * connection. The ids are kept in members, so they can be set before the window exists.
 */
#include "reports/reportstatdialog.h"

#include "core/utility.h"
#include "net/netmessages.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/reportstart.h"
#include "session/windowtypes.h"

namespace {

// The box of each report kind 1 to 5.
const int kBoxes[5] = {resources::IDC_REPORT_OPEN_ORDERS, resources::IDC_REPORT_ORDER_LOG, resources::IDC_REPORT_TRADES,
                       resources::IDC_REPORT_SPREAD_ORDER_LOG, resources::IDC_REPORT_SPREAD_TRADES};

}  // namespace

CReportStatDialog::CReportStatDialog() : CDialog(resources::IDD_REPORT_STATUS, nullptr) {}

void CReportStatDialog::SetUserTexts(const std::string& userId, const std::string& memberId) {
    m_strUserId = userId;
    m_strMemberId = memberId;
    if (GetSafeHwnd() != nullptr) ShowFields();
}

void CReportStatDialog::ShowFields() {
    SetDlgItemText(resources::IDC_REPORT_MARKET, m_nMarket == 0 ? "CAPITAL MARKET (CM)" : "DERIVATIVES MARKET (FO)");
    SetDlgItemText(resources::IDC_REPORT_USER_ID, m_strUserId);
    SetDlgItemText(resources::IDC_REPORT_MEMBER_ID, m_strMemberId);
    SetDlgItemText(resources::IDC_REPORT_STATUS_TEXT, m_strStatus);
}

BOOL CReportStatDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    for (int& t : m_bTicked) t = 0;
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(resources::IDC_REPORT_PROGRESS))) {
        // With the default range of 400 and step of 10 the bar is full after 40 steps, the number
        // StepCount gives the report window.
        bar->SetRange(0, m_nRange);
        bar->SetStep(m_nStep);
        bar->SetPos(0);
    }
    for (int id : kBoxes) CheckDlgButton(id, 0);
    m_strStatus = kTextReportsBeingDownloaded;
    m_bEnded = 0;
    ShowFields();
    m_bEventSeen = 0;
    m_bNeedsOpening = 0;
    if (CWidgetWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
    m_bBusy = 1;
    // The handle is given out last, once the fields are reset, so an event posted to it finds the
    // box ready to be ticked.
    if (m_OnOpen) m_OnOpen(GetSafeHwnd());
    return TRUE;
}

void CReportStatDialog::StepBar() {
    if (GetSafeHwnd() == nullptr) return;
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(resources::IDC_REPORT_PROGRESS))) bar->StepIt();
}

void CReportStatDialog::OnReportEvent(int kind, int onlyFinished) {
    m_bEventSeen = 1;
    // Kinds 4 and 5 have a box to tick only in market 1: with market 0 a kind 4 event ticks
    // nothing but still enables OK.
    const bool known = (kind >= 1 && kind <= 3) || ((kind == 4 || kind == 5) && m_nMarket == 1);
    if (onlyFinished == 0 && known && !m_bTicked[kind - 1]) {
        m_bTicked[kind - 1] = 1;
        CheckDlgButton(kBoxes[kind - 1], 1);
    }
    if (!m_bEnded) m_strStatus = kTextReportsFinished;
    ShowFields();
    m_bBusy = 0;
    if (CWidgetWnd* ok = GetDlgItem(IDOK)) {
        ok->EnableWindow(TRUE);
        ok->SetFocus();
    }
}

void CReportStatDialog::ShowEnd(const char* text) {
    m_strStatus = text;
    // Without a window only the text is kept; the busy state and the end mark stay as they are.
    if (GetSafeHwnd() == nullptr) return;
    m_bEnded = 1;
    ShowFields();
    m_bBusy = 0;
    if (CWidgetWnd* ok = GetDlgItem(IDOK)) {
        ok->EnableWindow(TRUE);
        ok->SetFocus();
    }
}

void CReportStatDialog::OnOK() {
    // An incomplete download says so, and which reports, where the dealer looks.
    const std::string text = m_strLogonText.empty() ? std::string(resources::FindString(61911)) : m_strLogonText;
    if (HWND logon = gApp.GetWindowHandle(WT_LOGON, 0))
        gApp.m_Utility.PostToWindow(logon, WM_LOGON_STATUS_TEXT, 1, text.data(), static_cast<WORD>(text.size()));
    // Both messages are sent, not posted, so the connection has handled the reset before its close
    // begins.
    if (HWND connection = gApp.GetReportWindowHandle(m_nMarket == 0 ? 0 : 1); connection && ::IsWindow(connection)) {
        ::SendMessage(connection, WM_SIGN_OFF_RESET, 0, 0);
        ::SendMessage(connection, WM_CLOSE, 0, 0);
    }
    EndDialog(0);
}

void CReportStatDialog::OnCancel() {
    if (!m_bBusy) OnOK();
}

BOOL CReportStatDialog::PreTranslateMessage(MSG* msg) {
    // Nothing the user types ends the download while it runs.
    if (m_bBusy && msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN)) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CReportStatDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // wParam carries the report's kind; an lParam other than 0 enables OK without ticking a box.
    if (msg == WM_REPORT_EVENT) {
        OnReportEvent(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}
