#include "offline/offlnedit.h"

#include "offline/offlnord.h"
#include "orderentry/otinitiator.h"
#include "resources/resources.h"

using namespace resources;

COfflnEdit::COfflnEdit() : CPropPageTemplate(IDD_OFFLINE_ORDER_EDIT, 0) {}

COfflnEdit::~COfflnEdit() = default;

void COfflnEdit::SetLine(ORDER_INFO order, int line, int market) {
    m_Order = order;
    m_nLine = line;
    m_nMarket = market;
    m_bPrefillPending = line < 0 ? 1 : 0;
    SetDlgItemText(IDC_OFE_STATUS, "");
}

void COfflnEdit::Prefill(const ORDER_ACTION_REQUEST* request) {
    if (request == nullptr) return;
    m_bPrefillPending = 0;
}

void COfflnEdit::OnOK() {
    if (auto* sheet = dynamic_cast<COfflnOrd*>(GetSheet())) sheet->AcceptOrder(m_Order, m_nLine);
}

void COfflnEdit::OnCancel() {
    if (auto* sheet = dynamic_cast<COfflnOrd*>(GetSheet())) sheet->ShowListPage();
}

BOOL COfflnEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_OFE_EXIT) {
        OnCancel();
        return TRUE;
    }
    return CPropPageTemplate::OnCommand(wParam, lParam);
}
