/*
 * Shows the clients of one market's trading member in a list and sends the picked one back to a
 * window by handle. The setters must run before the dialog opens, because OnInitDialog settles the
 * target window and FillList reads the market once. FillList queries the database and copies rows
 * into the list; from then on the list text is the only record, and OnOK rebuilds the answer from
 * its columns. A double click is routed through OnOK, so both ways of choosing post the same
 * message.
 */
#include "limits/clientdetails.h"

#include <string>
#include <vector>

#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/storekeys.h"
#include "orderentry/orderwindow.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace resources;

namespace {

constexpr int kPickerDialogFont = 6;

// Returns an empty text for a market other than 0 or 1, which also keeps the array index in range.
// A member id made of blanks comes back empty too, since find_last_not_of then finds nothing and
// the erase starts at 0.
std::string PickerMember(int market) {
    if (market != 0 && market != 1) return {};
    std::string member = gApp.m_MarketSession[static_cast<size_t>(market)].m_strMember;
    const size_t end = member.find_last_not_of(' ');
    member.erase(end == std::string::npos ? 0 : end + 1);
    return member;
}

}  // namespace

CClientDetails::CClientDetails(CWidgetWnd* parent) : CDialog(IDD_CLIENT_DETAILS, parent) {}

BOOL CClientDetails::OnInitDialog() {
    CDialog::OnInitDialog();
    // An opener set explicitly wins; the lookup by caller type is a fallback, and with neither the
    // dialog still opens but has nobody to answer.
    if (m_hOpener == nullptr && m_nCallerType >= 0) {
        if (CWnd* first = gApp.GetWindow(m_nCallerType, 0)) m_hOpener = first->GetSafeHwnd();
    }
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLD_LIST));
    if (list != nullptr) {
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        list->InsertColumn(0, "Id", LVCFMT_LEFT, 75);
        list->InsertColumn(1, "Client", LVCFMT_LEFT, 190);
        list->InsertColumn(2, "Participant", LVCFMT_LEFT, 95);
        list->InsertColumn(3, "PAN", LVCFMT_LEFT, 100);
        if (QFont* font = gApp.m_pFont[kPickerDialogFont]) list->SetFont(*font);
        list->SetFocus();
    }
    FillList();
    // FALSE tells the dialog manager that the focus was placed here and must not move to the first
    // control.
    return FALSE;
}

void CClientDetails::FillList() {
    if (CWidgetWnd* status = GetDlgItem(IDC_CLD_STATUS)) status->EnableWindow(TRUE);
    SetDlgItemText(IDC_CLD_STATUS, "");
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLD_LIST));
    if (list == nullptr) return;
    list->DeleteAllItems();
    std::vector<ldb_client_info> clients;
    const std::string member = PickerMember(m_nMarket);
    // Without a member id or a database the query is skipped, so the vector stays empty and the
    // dialog reports that no records were found.
    if (!member.empty() && gApp.m_pDB != nullptr) {
        CLIENT_MEMBER_QUERY query;
        query.strMemberId = member;
        query.pResults = &clients;
        gApp.m_pDB->ReadClientInfo(query);
    }
    for (const ldb_client_info& c : clients) {
        const int at = list->InsertItem(list->GetItemCount(), ldbtext::Text(c.cAccountNumber));
        list->SetItemText(at, 1, ldbtext::Text(c.cName));
        list->SetItemText(at, 2, ldbtext::Text(c.cParticipant));
        list->SetItemText(at, 3, ldbtext::Text(c.cPAN));
    }
    if (clients.empty()) {
        SetDlgItemText(IDC_CLD_STATUS, "No records found.");
        return;
    }
    // Preselecting the first row lets OK work at once, without a click.
    list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list->SetSelectionMark(0);
    list->SetFocus();
}

void CClientDetails::OnOK() {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLD_LIST));
    // With no row selected this is -1: nothing is posted, yet the dialog still ends with IDOK.
    const int row = list != nullptr ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
    if (row >= 0 && m_hOpener != nullptr && ::IsWindow(m_hOpener)) {
        // Zeroed first, because the name is never filled in and goes out blank.
        ldb_client_info chosen{};
        ldbtext::SetField(chosen.cAccountNumber, list->GetItemText(row, 0));
        const std::string participant = list->GetItemText(row, 2);
        // A client without a participant trades through the member itself.
        ldbtext::SetField(chosen.cParticipant, participant.empty() ? PickerMember(m_nMarket) : participant);
        ldbtext::SetField(chosen.cPAN, list->GetItemText(row, 3));
        gApp.m_Utility.PostToWindow(m_hOpener, WM_CLIENT_DETAILS_CLOSED, 0, &chosen, sizeof chosen);
    }
    EndDialog(IDOK);
}

void CClientDetails::OnCancel() {
    if (m_hOpener != nullptr && ::IsWindow(m_hOpener) && ::IsWindowVisible(m_hOpener))
        ::PostMessage(m_hOpener, WM_CLIENT_DETAILS_CLOSED, 1, 0);
    EndDialog(IDCANCEL);
}

BOOL CClientDetails::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && static_cast<int>(header->idFrom) == IDC_CLD_LIST && header->code == NM_DBLCLK) {
        const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLD_LIST));
        if (list != nullptr && item->iItem >= 0) {
            // OnOK takes the first selected row, so other selections are cleared to make the
            // clicked row the answer. A double click below the last row has iItem -1 and keeps the
            // selection as it was.
            for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list->GetNextItem(i, LVNI_SELECTED))
                list->SetItemState(i, 0, LVIS_SELECTED);
            list->SetItemState(item->iItem, LVIS_SELECTED, LVIS_SELECTED);
        }
        OnOK();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}
