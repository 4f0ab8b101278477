// The order window's messages and error focus, the saved enabled states of its fields, and the
// checks that tie a client account to the client master.
#include <cstring>
#include <vector>

#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "ldb/storekeys.h"
#include "orderentry/clientdialogs.h"
#include "orderentry/orderwindow.h"
#include "orders/ordertext.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"

namespace {

constexpr UINT kIdsOwnAccount = 10046;
constexpr UINT kIdsAccountMissing = 65189;

// EM_SETSEL from 0 to -1 selects the whole text, and EM_SCROLLCARET then brings the caret into
// view. Null is accepted, so callers can pass the result of GetControl unchecked.
void SelectAll(CWidgetWnd* edit) {
    if (edit == nullptr) return;
    edit->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
    edit->SendMessage(EM_SCROLLCARET, 0, 0);
}

}  // namespace

// ---- messages and error focus ----

int COrderWindow::FieldOfErrorCode(int code) {
    // Several codes can share one field: 12, 61 and 62 all lead to the account. The codes are not
    // FLD_ values, so a raw code must pass through here before it can name a control.
    switch (code) {
    case 1:
    case 28: return FLD_BOOKTYPE;
    case 2: return FLD_INSTRUMENT;
    case 3: return FLD_SYMBOL;
    case 4: return FLD_SERIES;
    case 5: return FLD_EXPIRY;
    case 6: return FLD_STRIKE;
    case 7: return FLD_OPTTYPE;
    case 8:
    case 72: return FLD_QUANTITY;
    case 9: return FLD_PRICEDEC;
    case 10: return FLD_PRICE;
    case 11: return FLD_PROCLI;
    case 12:
    case 61:
    case 62: return FLD_ACCOUNT;
    case 13:
    case 14:
    case 17: return FLD_VALIDITY;
    case 15: return FLD_GTDATE;
    case 16: return FLD_GTDAYS;
    case 18: return FLD_DISCLOSED;
    case 19:
    case 63:
    case 64: return FLD_PARTICIPANT;
    case 20: return FLD_REMARKS;
    case 21: return FLD_MFQTY;
    case 22: return FLD_TRIGGERDEC;
    case 23: return FLD_TRIGGER;
    case 24: return FLD_CPID;
    case 25: return FLD_AUCTIONNO;
    case 26: return FLD_MFAON;
    case 68:
    case 70:
    case 71:
    case 100: return FLD_ORDERNO;
    case 104: return FLD_BRANCH;
    case 105: return FLD_USER;
    default: break;
    }
    // The range starts at 73 because 72 already belongs to the quantity.
    if (code >= 73 && code <= 81) return FLD_ORDERNO;
    // Other codes keep their value: above the form's fields (103 comes with a communications
    // failure) they name no field, and the book type takes the focus as for a disabled one.
    return code;
}

// Takes an error code and overwrites it with the field it stands for, even when 0 is returned. The
// result is 1 only if that field itself took the focus.
int COrderWindow::FocusErrorField(int* fieldCode) {
    if (fieldCode == nullptr) return 0;
    *fieldCode = FieldOfErrorCode(*fieldCode);
    CWidgetWnd* field = GetControl(*fieldCode);
    if (field != nullptr && field->IsWindowEnabled()) {
        field->SetFocus();
        return 1;
    }
    if (CWidgetWnd* book = GetControl(FLD_BOOKTYPE)) book->SetFocus();
    return 0;
}

// Expects an error code, not an FLD_ value, as its second argument; -1 shows the text and leaves
// focus and selection alone.
void COrderWindow::ShowMessage(const std::string& text, int fieldCode) {
    for (int label : {LBL_STATUS_LEFT, LBL_STATUS_RIGHT}) {
        if (CWidgetWnd* part = GetLabel(label)) {
            part->SetWindowText(std::string());
            part->ShowWindow(SW_HIDE);
        }
    }
    // An empty text leaves the centre label as it was, although the left and right labels are
    // already cleared and hidden.
    if (!text.empty()) {
        if (CWidgetWnd* centre = GetLabel(LBL_STATUS_CENTRE)) {
            centre->ShowWindow(SW_SHOW);
            centre->SetWindowText(text);
        }
    }
    if (fieldCode == -1) return;
    int field = fieldCode;
    // The call replaces the code in the local copy, so the lookup below gets a field: 25 has
    // become FLD_AUCTIONNO by then.
    FocusErrorField(&field);
    // The selection is made in the field even when it was disabled and the book type took the focus.
    if (CWidgetWnd* edit = GetControl(field)) {
        edit->SetWindowText(edit->GetWindowTextString());
        SelectAll(edit);
    }
}

// Must run before the fields are locked: saving a locked field records 0, and the later restore
// would keep it disabled. A field without a control is also saved as 0.
void COrderWindow::SaveFieldEnabled(int field) {
    if (field < 0 || field >= kOrderFieldCount) return;
    CWidgetWnd* c = GetControl(field);
    m_nSavedEnabled[static_cast<size_t>(field)] = c != nullptr && c->IsWindowEnabled() ? 1 : 0;
}

void COrderWindow::RestoreFieldEnabled(int field) {
    if (field < 0 || field >= kOrderFieldCount) return;
    if (CWidgetWnd* c = GetControl(field)) c->EnableWindow(m_nSavedEnabled[static_cast<size_t>(field)] == 1 ? TRUE : FALSE);
}

// ---- client account checks ----

bool COrderWindow::FindClient(int market, const std::string& account, ldb_client_info* out) const {
    // Without a session or database the answer is the same as for an unknown account, so callers
    // cannot tell the two apart.
    if (!SessionExists() || gApp.m_pDB == nullptr) return false;
    std::string key = account;
    // TrimRight works in place on a terminated character buffer, hence the copy with its own
    // closing zero.
    std::vector<char> trimmed(key.begin(), key.end());
    trimmed.push_back('\0');
    CUtility::TrimRight(trimmed.data());
    std::vector<ldb_client_info> clients;
    CLIENT_SEARCH search;
    ordertext::Put(search.cAccount, std::string(trimmed.data()));
    search.pResults = &clients;
    search.nMarket = static_cast<int16_t>(market);
    gApp.m_pDB->SearchClientDB(search);
    // The search matches a prefix: only the exact account is taken.
    for (const ldb_client_info& c : clients) {
        // A search for "A1" may also bring "A10", which is skipped here.
        if (ordertext::Text(c.cAccountNumber) != account) continue;
        // Null serves a caller that only asks whether the account exists. When nothing matches,
        // the record is left untouched.
        if (out) *out = c;
        return true;
    }
    return false;
}

// Returns 1 only when the account has changed since the last check and was found; an unchanged
// account gives 0 without a search.
int COrderWindow::RefreshParticipant() {
    const std::string account = FieldText(FLD_ACCOUNT);
    if (account == m_strLastAccount) return 0;
    // Only a request for market 0 selects it; a missing request counts as market 1.
    const int market = m_pRequest && m_pRequest->nMarket == 0 ? 0 : 1;
    ldb_client_info client{};
    const bool found = FindClient(market, account, &client);
    if (found) {
        const std::string participant = ordertext::Text(client.cParticipant);
        SetFieldText(FLD_PARTICIPANT, participant.empty() ? MemberId(market) : participant);
    }
    // Remembered even when not found, so the same unknown account is not searched again on the
    // next call.
    m_strLastAccount = account;
    return found ? 1 : 0;
}

void COrderWindow::CheckAccount(int addMissingAccount, int refill) {
    // Taken before any question appears, so that the refusal branch can put the focus back.
    CWidgetWnd* focused = CWidgetWnd::GetFocus();
    const std::string account = FieldText(FLD_ACCOUNT);
    if (account == MemberId(1)) {
        ShowMessage(::LoadString(kIdsOwnAccount), -1);
        m_strLastAccount = FieldText(FLD_ACCOUNT);
        return;
    }
    auto takeParticipant = [&](const ldb_client_info& client) {
        const std::string participant = ordertext::Text(client.cParticipant);
        SetFieldText(FLD_PARTICIPANT, participant.empty() ? MemberId(1) : participant);
        SelectAll(GetControl(FLD_PARTICIPANT));
    };
    ldb_client_info client{};
    if (FindClient(1, account, &client)) {
        // An unchanged account keeps the participant now in the field, so an entry made by hand
        // survives. ValidateModification calls RefreshParticipant first, which already records the
        // account.
        if (account != m_strLastAccount) takeParticipant(client);
    } else {
        const std::string question = ::LoadString(kIdsAccountMissing);
        // Unless the caller passes 1, no question is asked and the same text goes to the status
        // line instead.
        const int answer = addMissingAccount == 1 ? AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) : IDNO;
        if (answer == IDYES) {
            if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientMaster(1, account);
            if (CWidgetWnd* field = GetControl(FLD_ACCOUNT)) field->SetFocus();
            // The client is searched again because the dialog may have added it; with refill 0 the
            // participant stays as it was.
            if (refill == 1 && FindClient(1, account, &client)) takeParticipant(client);
        } else {
            ShowMessage(question, -1);
            if (focused != nullptr) focused->SetFocus();
        }
    }
    m_strLastAccount = account;
    // Read back from the field, so it includes a participant filled in above.
    m_strLastParticipant = FieldText(FLD_PARTICIPANT);
}

std::string COrderWindow::GetAccountPan() const {
    ldb_client_info client{};
    return FindClient(1, FieldText(FLD_ACCOUNT), &client) ? ordertext::Text(client.cPAN) : std::string();
}

// Answers 1 both for an account without a client record and for a client whose PAN is empty.
int COrderWindow::IsAccountPanMissing() const {
    ldb_client_info client{};
    if (!FindClient(1, FieldText(FLD_ACCOUNT), &client)) return 1;
    return client.cPAN[0] == '\0' ? 1 : 0;
}
