#include "limits/killswitch.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "orders/othosthelperfo.h"
#include "platform/dc.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "winbase/app.h"
#include "winbase/windowcommands.h"

namespace {

using namespace resources;

constexpr int kKsCo = 1;
constexpr UINT kKsNotSent = 61722;
constexpr COLORREF kKsRed = RGB(255, 0, 0);
constexpr COLORREF kKsBlack = RGB(0, 0, 0);

template <size_t N>
void PutText(char (&field)[N], const char* text) {
    const size_t n = ::strnlen(text, N - 1);
    std::memcpy(field, text, n);
    std::memset(field + n, 0, N - n);
}

const CMarketSession& Co() { return gApp.m_MarketSession[kKsCo]; }

}  // namespace

CKillSwitch::CKillSwitch() : CKillSwitch(IDD_KILL_SWITCH, ID_KILL_SWITCH) {}

CKillSwitch::CKillSwitch(UINT templateId, UINT commandId) : CDialog(templateId), m_nCommand(commandId) {}

void CKillSwitch::Install() {
    VEVARORADEre::SetCommandTarget(ID_KILL_SWITCH, [](CWnd*, int) {
        CKillSwitch dialog;
        dialog.DoModal();
        return true;
    });
    VEVARORADEre::SetCommandTarget(ID_MEMBER_KILL_SWITCH, [](CWnd*, int) {
        CKillSwitchMemLevel dialog;
        dialog.DoModal();
        return true;
    });
}

std::string CKillSwitch::Question() const {
    char text[160];
    std::snprintf(text, sizeof text, "All outstanding orders for the user %d shall be cancelled.\nDo you want to continue?",
                  Co().m_nUserId.Load());
    return text;
}

BOOL CKillSwitch::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_KS_QUESTION, Question());
    GetDlgItem(IDOK)->SetFocus();
    return FALSE;
}

void CKillSwitch::FillCancelRecord(ORDER_INFO* r) const {
    std::memset(r, 0, sizeof *r);
    r->nAction = 6;
    PutText(r->cInstrumentName, "INSTR");
    PutText(r->cSymbol, "SYMBOL");
    // The date field's placeholder: the request builder sends it as the expiry wildcard.
    PutText(r->cExpiryDate, "DDMMMYYYY");
    PutText(r->cStrikePrice, "STRIKE");
    PutText(r->cOptionType, "OP");
    r->lToken = -1;
    r->iBuySell = 3;
    r->iBookType = 8;
    r->iProClient = 4;
    PutText(r->cAccountNumber, "ACCOUNT");
    PutText(r->cSelectionAccount, "ACCOUNT");
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(Co().GetShared().nBranchNumber));
    PutText(r->cBranchId, number);
    std::snprintf(number, sizeof number, "%d", Co().m_nUserId.Load());
    PutText(r->cTraderId, number);
    r->cTradeChar1 = '0';
    r->cOpenClose = '0';
    r->iOrderTypeFlags = 1;  // COL
}

void CKillSwitch::OnOK() {
    // The rights may have changed since the dialog opened (a log-off, another logon).
    if (!appcmd::RightsAllow(m_nCommand) || !SessionExists() || Co().m_bActive.Load() == 0) {
        EndDialog(IDCANCEL);
        return;
    }
    ORDER_INFO record;
    FillCancelRecord(&record);
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    if (helper == nullptr || helper->SendQuickCancelRequest(record) == 0) {
        AfxMessageBox(LoadString(kKsNotSent), MB_OK);
        return;
    }
    EndDialog(IDOK);
}

CKillSwitchMemLevel::CKillSwitchMemLevel() : CKillSwitch(IDD_MEMBER_KILL_SWITCH, ID_MEMBER_KILL_SWITCH) {}

std::string CKillSwitchMemLevel::Question() const {
    return "All outstanding orders of all users for Trading Member " + Co().m_strMember +
           " shall be cancelled.\nDo you want to continue?";
}

BOOL CKillSwitchMemLevel::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_KS_QUESTION, Question());
    SetDefID(IDCANCEL);
    GetDlgItem(IDCANCEL)->SetFocus();
    return FALSE;
}

void CKillSwitchMemLevel::FillCancelRecord(ORDER_INFO* r) const {
    CKillSwitch::FillCancelRecord(r);
    PutText(r->cBranchId, "0");
    PutText(r->cTraderId, "0");
}

HBRUSH CKillSwitchMemLevel::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    HBRUSH brush = CKillSwitch::OnCtlColor(dc, wnd, nCtlColor);
    if (nCtlColor == CTLCOLOR_STATIC) dc->SetTextColor(wnd == GetDlgItem(IDC_KS_QUESTION) ? kKsRed : kKsBlack);
    return brush;
}
