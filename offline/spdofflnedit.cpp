#include "offline/spdofflnedit.h"

#include "offline/offlnord.h"
#include "orderentry/otinitiator.h"
#include "resources/resources.h"

using namespace resources;

CSPDOfflnEdit::CSPDOfflnEdit() : CPropertyPage(IDD_SPREAD_OFFLINE_EDIT) {}

CSPDOfflnEdit::~CSPDOfflnEdit() = default;

void CSPDOfflnEdit::SetLine(SPD_ORDER_INFO order, int line) {
    m_Order = order;
    m_nLine = line;
    m_bPrefillPending = line < 0 ? 1 : 0;
    SetDlgItemText(IDC_SOE_STATUS, "");
}

void CSPDOfflnEdit::Prefill(const ORDER_ACTION_REQUEST* request) {
    if (request == nullptr) return;
    m_bPrefillPending = 0;
}

void CSPDOfflnEdit::OnOK() {
    if (auto* sheet = dynamic_cast<COfflnOrd*>(GetSheet())) sheet->AcceptSpreadOrder(m_Order, m_nLine);
}

void CSPDOfflnEdit::OnCancel() {
    if (auto* sheet = dynamic_cast<COfflnOrd*>(GetSheet())) sheet->ShowListPage();
}

BOOL CSPDOfflnEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SOE_EXIT) {
        OnCancel();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}
