/*
 * Lets a manager pick a user from a host's list and send a reset for that user. Opening it or
 * clicking a market button goes through SelectCM or SelectCO, which empties the list and requests
 * that market's users; the answer comes back to OnHostAnswer, which fills the list. OnReset checks
 * the typed id and sends the request, and the field and button then stay disabled until
 * OnHostAnswer sees a reset answer or an error. m_nMarket ties these steps together: it picks the
 * host, the id limits and the table of error texts.
 */
#include "logon/resetuserdlg.h"

#include <cstdio>
#include <string>

#include "core/wire.h"
#include "platform/controls.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace {

using namespace resources;

constexpr int16_t kMemberUsersRequest = 5126;
constexpr int16_t kMemberUsersAnswer = 5127;
constexpr int16_t kResetRequestCM = 5723;
constexpr int16_t kResetAnswerCM = 5724;
constexpr int16_t kResetRequestCO = 5584;
constexpr int16_t kResetAnswerCO = 5585;
constexpr int kMemberUsersLength = 48;
constexpr int kResetLengthCM = 210;
constexpr int kResetLengthCO = 278;
constexpr int64_t kLargestDealerIdCO = 99999;
// The CM request carries the id in 16 bits: a larger id would reach another user.
constexpr int64_t kLargestDealerIdCM = 32767;

// Rights are asked per market, so a user may be a manager on one and not on the other; either
// manager type is enough.
bool Qualifies(int market) { return HasAdminRight(market, {kUserTypeCorpManager, kUserTypeBranchManager}); }

}  // namespace

// Error 16148 is tested before the split because it has the same text on both markets. The other
// codes belong to one market: "already reset" is 16562 on CM and 16683 on CO, so 16683 with market
// 0 gives null.
const char* ResetUserErrorText(int market, int16_t error) {
    switch (error) {
    case 16148: return kTextInvalidDealerId;
    default: break;
    }
    if (market == 0) {
        switch (error) {
        case 16560: return kTextCannotLogOffSelf;
        case 16561: return kTextControlUserSignedOn;
        case 16562: return kTextUserAlreadyReset;
        case 16563: return kTextNotAuthorisedToReset;
        default: return nullptr;
        }
    }
    switch (error) {
    case 16683: return kTextUserAlreadyReset;
    case 16684: return kTextNotAuthorisedToReset;
    case 16685: return kTextControlUserSignedOn;
    case 16260: return kTextUserDeleted;
    default: return nullptr;
    }
}

CResetUserDlg::CResetUserDlg(CWidgetWnd* parent) : CUserAdminDialog(IDD_RESET_USER, WT_RESET_USER, parent) {}

// Rights decide which markets can be chosen. A market without the right has its button disabled,
// and the dialog falls back to the other one.
BOOL CResetUserDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const bool co = Qualifies(1);
    const bool cm = Qualifies(0);
    // Neither market's user is a manager: nothing is asked of either host.
    if (!co && !cm) {
        RefuseRun(IDC_RESET_USER_MESSAGE, kTextNotAuthorisedToReset);
        return FALSE;
    }
    if (!co) {
        if (CWidgetWnd* b = GetDlgItem(IDC_RESET_USER_CO)) b->EnableWindow(FALSE);
        m_nMarket = 0;
    }
    if (!cm) {
        if (CWidgetWnd* b = GetDlgItem(IDC_RESET_USER_CM)) b->EnableWindow(FALSE);
        m_nMarket = 1;
    }
    // With rights on both, the dialog opens on the application's current market; a value other
    // than 1 counts as CM.
    if (co && cm) m_nMarket = gApp.m_nMarket.load() == 1 ? 1 : 0;
    EnterWindowTable();
    if (m_nMarket == 1) {
        // This call marks the button, and SelectCO then sends the list request, so the two must
        // name the same market.
        CheckRadioButton(IDC_RESET_USER_CM, IDC_RESET_USER_CO, IDC_RESET_USER_CO);
        SelectCO();
    } else {
        CheckRadioButton(IDC_RESET_USER_CM, IDC_RESET_USER_CO, IDC_RESET_USER_CM);
        SelectCM();
    }
    return TRUE;
}

BOOL CResetUserDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_RESET_USER_CM && code == BN_CLICKED) {
        SelectCM();
        return TRUE;
    }
    if (id == IDC_RESET_USER_CO && code == BN_CLICKED) {
        SelectCO();
        return TRUE;
    }
    // Picking or typing another id removes the message left by the previous attempt.
    if (id == IDC_RESET_USER_ID && code == CBN_SELCHANGE) {
        SetStatusText(" ");
        return TRUE;
    }
    if (id == IDC_RESET_USER_ID && code == CBN_EDITCHANGE) {
        OnUserIdEdit();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CResetUserDlg::SetStatusText(const char* text) { SetDlgItemText(IDC_RESET_USER_MESSAGE, text); }

void CResetUserDlg::FocusExit() {
    if (CWidgetWnd* exit = GetDlgItem(IDCANCEL)) exit->SetFocus();
}

void CResetUserDlg::SelectFirstUser() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RESET_USER_ID));
    if (combo == nullptr) return;
    combo->SetFocus();
    combo->SetCurSel(0);
}

// The list is emptied before the market changes, so ids of the other market are not left to be
// reset on this one.
void CResetUserDlg::SelectCM() {
    if (IsRefused() || !Qualifies(0)) return;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RESET_USER_ID))) combo->ResetContent();
    m_nMarket = 0;
    SendMemberUsersCM();
}

void CResetUserDlg::SelectCO() {
    if (IsRefused() || !Qualifies(1)) return;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RESET_USER_ID))) combo->ResetContent();
    m_nMarket = 1;
    SendMemberUsersCO();
}

// Both markets use the same request code; the market shows in the body and in the host it is
// posted to. The result is 1 when the request was posted, otherwise 0.
int CResetUserDlg::SendMemberUsers(int market) {
    uint8_t request[kMemberUsersLength];
    BuildAdminRequest(request, kMemberUsersRequest, kMemberUsersLength);
    PutMemberUsersBody(request, market, true);
    return PostAdminRequest(market, request, kMemberUsersLength) ? 1 : 0;
}

int CResetUserDlg::SendMemberUsersCM() { return SendMemberUsers(0); }
int CResetUserDlg::SendMemberUsersCO() { return SendMemberUsers(1); }

// The id goes in as two bytes at offset 40, so the caller must have checked that it fits: 258 is
// sent as 01 02.
int CResetUserDlg::SendResetCM(int16_t userId) {
    uint8_t request[kResetLengthCM];
    BuildAdminRequest(request, kResetRequestCM, kResetLengthCM);
    WriteBE16(request + 40, static_cast<uint16_t>(userId));
    return PostAdminRequest(0, request, kResetLengthCM) ? 1 : 0;
}

// Here the id takes four bytes at the same offset: 258 is sent as 00 00 01 02.
int CResetUserDlg::SendResetCO(int32_t userId) {
    uint8_t request[kResetLengthCO];
    BuildAdminRequest(request, kResetRequestCO, kResetLengthCO);
    WriteBE32(request + 40, static_cast<uint32_t>(userId));
    return PostAdminRequest(1, request, kResetLengthCO) ? 1 : 0;
}

// Cuts the text at the first character that is not a digit: "12a4" has it at index 2 and becomes
// "12". Text of digits alone, or none, is left untouched so that the caret does not move while
// typing.
void CResetUserDlg::OnUserIdEdit() {
    SetStatusText(" ");
    std::string text;
    GetDlgItemText(IDC_RESET_USER_ID, text);
    const size_t bad = text.find_first_not_of("0123456789");
    if (bad == std::string::npos) return;
    text.erase(bad);
    SetDlgItemText(IDC_RESET_USER_ID, text);
    // Replacing the text loses the caret position, so it is put back at the end, where typing goes
    // on.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RESET_USER_ID)))
        combo->SetEditSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
}

void CResetUserDlg::OnOK() { OnReset(); }

// Leaving this way also gives IDOK, so the caller cannot take that result as proof that a user was
// reset.
void CResetUserDlg::OnCancel() { EndDialog(IDOK); }

// Blocks a second request while one is under way. It is called only after a successful post,
// because the controls are enabled again by an answer, and without a post none would come.
void CResetUserDlg::ResetSent() {
    if (CWidgetWnd* combo = GetDlgItem(IDC_RESET_USER_ID)) combo->EnableWindow(FALSE);
    if (CWidgetWnd* reset = GetDlgItem(IDOK)) reset->EnableWindow(FALSE);
}

void CResetUserDlg::OnReset() {
    if (IsRefused()) return;
    if (!Qualifies(m_nMarket)) {
        SetStatusText(kTextNotAuthorisedToReset);
        FocusExit();
        return;
    }
    std::string text;
    GetDlgItemText(IDC_RESET_USER_ID, text);
    // The id is kept in 64 bits until the limits are tested; narrowed first, 65541 would become 5
    // on CM and pass.
    const int64_t id = DecimalUserId(text);
    if (m_nMarket == 0) {
        if (id > kLargestDealerIdCM) {
            SetStatusText(kTextInvalidDealerId);
            FocusExit();
            return;
        }
        if (SendResetCM(static_cast<int16_t>(id))) ResetSent();
        return;
    }
    // The CO error table has no text for a user resetting himself, so that case is stopped before
    // sending. On CM the host reports it as 16560.
    if (id == gApp.m_MarketSession[1].m_nUserId) {
        SetStatusText(kTextCannotLogOffSelf);
        FocusExit();
        return;
    }
    if (id < 1 || id > kLargestDealerIdCO) {
        SetStatusText(kTextInvalidDealerId);
        FocusExit();
        return;
    }
    if (SendResetCO(static_cast<int32_t>(id))) ResetSent();
}

// Handles errors first, whatever the answer code: each one enables the controls again, but only a
// reset answer's error writes a message. Without an error, the code selects the list or the reset
// branch.
void CResetUserDlg::OnHostAnswer(int16_t code, int16_t error, const uint8_t* msg, int length) {
    CWidgetWnd* combo = GetDlgItem(IDC_RESET_USER_ID);
    CWidgetWnd* reset = GetDlgItem(IDOK);
    if (error != 0) {
        if (code == kResetAnswerCO || code == kResetAnswerCM) {
            if (const char* text = ResetUserErrorText(m_nMarket, error)) SetStatusText(text);
            FocusExit();
            SelectFirstUser();
        }
        if (combo) combo->EnableWindow(TRUE);
        if (reset) reset->EnableWindow(TRUE);
        return;
    }
    switch (code) {
    case kMemberUsersAnswer: {
        auto* box = dynamic_cast<CComboBox*>(combo);
        const CMarketSession* s = gApp.m_MarketSession.data();
        // A negative result means the list was not taken, so no user is selected and the message
        // stays on the line.
        if (box == nullptr || AddListedUsers(*box, msg, length, {s[0].m_nUserId, s[1].m_nUserId}) < 0) {
            SetStatusText(kTextUserListTooLong);
            FocusExit();
            return;
        }
        SelectFirstUser();
        SetStatusText("");
        // SelectFirstUser has just focused the list; this moves the focus on to the exit button,
        // so the order of the two calls matters.
        FocusExit();
        return;
    }
    case kResetAnswerCO:
    case kResetAnswerCM: {
        const bool co = code == kResetAnswerCO;
        // An answer too short to name its user still ends the wait.
        if (length >= 40 + (co ? 4 : 2)) {
            const int32_t id =
                co ? static_cast<int32_t>(ReadBE32(msg + 40)) : static_cast<int16_t>(ReadBE16(msg + 40));
            // The longest id, -2147483648, makes a line of 41 characters, which fits with its
            // terminator.
            char line[64];
            std::snprintf(line, sizeof line, kTextUserResetFormat, id);
            SetStatusText(line);
        }
        FocusExit();
        // The controls are enabled before SelectFirstUser, since a disabled list cannot take the
        // focus.
        if (combo) combo->EnableWindow(TRUE);
        if (reset) reset->EnableWindow(TRUE);
        SelectFirstUser();
        return;
    }
    default: return;
    }
}
