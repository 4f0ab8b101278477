/*
 * Lets a corporate manager give a CO market user a new password, in three exchanges with the host.
 * Opening the dialog asks for the user list, the check button asks for the chosen user's status,
 * and confirming sends the reset. OnHostAnswer receives all three answers and sorts them by code.
 * The status answer leaves the user's status and an echo value in the object, and the reset
 * request sends both back, so a reset has to follow a status answer for the same user.
 */
#include "logon/resetpassword.h"

#include <cstring>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "platform/controls.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "wire/logoncipher.h"
#include "wire/logonsettings.h"

namespace {

using namespace resources;

constexpr int kMarketCO = 1;
constexpr int16_t kUserListRequest = 5135;
constexpr int16_t kUserListAnswer = 5136;
constexpr int16_t kStatusRequest = 5322;
constexpr int16_t kStatusAnswer = 5323;
constexpr int16_t kResetRequest = 5740;
constexpr int16_t kResetAnswer = 5741;
// Whole message lengths in bytes. The fields written or read by hand in this code begin at offset
// 40.
constexpr int kListLength = 48;
constexpr int kStatusLength = 44;
constexpr int kResetLength = 58;
constexpr int kStatusAnswerLength = 58;  // the echo value ends at 57
constexpr int kPasswordWidth = 8;

}  // namespace

// Codes without a text, 0 among them, give "Unknown Error."; OnUserStatus passes 0 for an answer
// that is too short.
const char* ResetPasswordErrorText(int16_t error) {
    switch (error) {
    case 16001: return kTextOnlyCorpManager;
    case 16017: return "Please re-submit your value.";
    case 16063: return "Invalid user status Password cannot be changed.";
    case 16104: return "System could not complete your transaction - ADMIN notified";
    case 16134: return "Control disabled User.";
    case 16260:
    case 16264:
    case 16271: return "User is deleted.";
    case 16273: return "User does Not Exist";
    case 16684:
    case 17015: return "Can not change status, User should be dealer/Branch Manager/Admin/Inquiry.";
    default: return "Unknown Error.";
    }
}

CResetPassword::CResetPassword(CWidgetWnd* parent) : CUserAdminDialog(IDD_RESET_PASSWORD, WT_RESET_PASSWORD, parent) {}

BOOL CResetPassword::OnInitDialog() {
    CDialog::OnInitDialog();
    // The limit holds for typing only; text set by the program can be longer and is cut when
    // OnConfirm reads it.
    if (auto* field = dynamic_cast<CEdit*>(GetDlgItem(IDC_RESET_PASSWORD_PASSWORD))) field->LimitText(kPasswordWidth);
    // Only a corporate manager logged on to the CO market may reset passwords, whatever let the
    // command through.
    if (!HasAdminRight(kMarketCO, {kUserTypeCorpManager})) {
        RefuseRun(IDC_RESET_PASSWORD_MESSAGE, kTextOnlyCorpManager);
        return FALSE;
    }
    // Reached only with the right; a refused dialog neither enters the table nor asks the host for
    // anything.
    EnterWindowTable();
    SetStatusText(kTextSendingToHost);
    SendUserListRequest();
    SetDefID(IDC_RESET_PASSWORD_CHECK);
    return TRUE;
}

BOOL CResetPassword::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // The details shown belong to the user picked before. Clearing them also disables Reset,
    // because OnConfirm would otherwise join the new user's id with the old user's status and
    // echo.
    if (id == IDC_RESET_PASSWORD_USER && code == CBN_SELCHANGE) {
        ClearUserFields();
        return TRUE;
    }
    // Back in the list, Enter means check again; OnUserStatus makes IDOK the default once a reset
    // is possible.
    if (id == IDC_RESET_PASSWORD_USER && code == CBN_SETFOCUS) {
        SetDefID(IDC_RESET_PASSWORD_CHECK);
        return TRUE;
    }
    if (id == IDC_RESET_PASSWORD_CHECK && code == BN_CLICKED) {
        OnCheckStatus();
        return TRUE;
    }
    if (id == IDC_RESET_PASSWORD_PASSWORD && code == EN_UPDATE) {
        OnPasswordUpdate();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CResetPassword::SetStatusText(const char* text) { SetDlgItemText(IDC_RESET_PASSWORD_MESSAGE, text); }

void CResetPassword::ShowHostError(int16_t error) { SetStatusText(ResetPasswordErrorText(error)); }

// Setting the text makes the edit control send EN_UPDATE during the call. The flag makes
// OnPasswordUpdate ignore that, so only the user's own edits are filtered.
void CResetPassword::SetPasswordField(const char* text) {
    m_bSettingPassword = true;
    SetDlgItemText(IDC_RESET_PASSWORD_PASSWORD, text);
    m_bSettingPassword = false;
}

// Leaves m_cUserStatus and m_echo as they are; the disabled Reset button is what holds them back
// until the next status answer.
void CResetPassword::ClearUserFields() {
    SetDlgItemText(IDC_RESET_PASSWORD_ID, "");
    SetDlgItemText(IDC_RESET_PASSWORD_STATUS, "");
    SetStatusText("");
    SetPasswordField("");
    if (CWidgetWnd* reset = GetDlgItem(IDOK)) reset->EnableWindow(FALSE);
}

int CResetPassword::SendUserListRequest() {
    uint8_t request[kListLength];
    BuildAdminRequest(request, kUserListRequest, kListLength);
    PutMemberUsersBody(request, kMarketCO, true);
    return PostAdminRequest(kMarketCO, request, kListLength) ? 1 : 0;
}

int CResetPassword::SendUserStatusRequest(int32_t userId) {
    uint8_t request[kStatusLength];
    BuildAdminRequest(request, kStatusRequest, kStatusLength);
    // The id takes bytes 40 to 43, the last four of the 44, high byte first.
    WriteBE32(request + 40, static_cast<uint32_t>(userId));
    return PostAdminRequest(kMarketCO, request, kStatusLength) ? 1 : 0;
}

// The right is tested again on each use, since the dialog can stay open after the test made at
// opening. An empty selection sends nothing.
void CResetPassword::OnCheckStatus() {
    if (IsRefused()) return;
    if (!StillHasRight(kMarketCO, {kUserTypeCorpManager}, IDC_RESET_PASSWORD_MESSAGE, kTextOnlyCorpManager)) return;
    std::string text;
    GetDlgItemText(IDC_RESET_PASSWORD_USER, text);
    if (text.empty()) return;
    SendUserStatusRequest(static_cast<int32_t>(DecimalUserId(text)));
}

// The base class's OnOK is not called, so the dialog stays open to show the host's answer.
void CResetPassword::OnOK() { OnConfirm(); }

void CResetPassword::OnConfirm() {
    if (IsRefused()) return;
    if (!StillHasRight(kMarketCO, {kUserTypeCorpManager}, IDC_RESET_PASSWORD_MESSAGE, kTextOnlyCorpManager)) return;
    if (m_cUserStatus == 'A') {
        SetStatusText(kTextActiveNotReset);
        return;
    }
    std::string user;
    GetDlgItemText(IDC_RESET_PASSWORD_USER, user);
    if (user.empty()) return;
    // The host takes the new password in clear, blank-padded, in the request itself; every copy
    // made here is wiped once the request is posted, and the posted node when it is released.
    char password[kPasswordWidth + 1] = {};
    // The buffer size cuts the text to 8 characters and a terminator.
    GetDlgItemText(IDC_RESET_PASSWORD_PASSWORD, password, sizeof password);
    uint8_t request[kResetLength];
    BuildAdminRequest(request, kResetRequest, kResetLength);
    WriteBE32(request + 40, static_cast<uint32_t>(DecimalUserId(user)));
    request[44] = static_cast<uint8_t>(m_cUserStatus);
    // Blanks first, then the text without its terminator: "abc123" fills bytes 45 to 50 and leaves
    // blanks in 51 and 52. Byte 53 is zero and the echo takes 54 to 57, which ends the 58 bytes.
    std::memset(request + 45, ' ', kPasswordWidth);
    std::memcpy(request + 45, password, strnlen(password, kPasswordWidth));
    request[53] = 0;
    std::memcpy(request + 54, m_echo, sizeof m_echo);
    PostAdminRequest(kMarketCO, request, kResetLength, true);
    WipeSecret(request, sizeof request);
    WipeSecret(password, sizeof password);
    // Only a new status answer enables "&Reset" again, and it fills the field again.
    SetPasswordField("");
    if (CWidgetWnd* reset = GetDlgItem(IDOK)) reset->EnableWindow(FALSE);
    // Moving the focus here raises CBN_SETFOCUS, and OnCommand then makes the check button the
    // default again.
    if (CWidgetWnd* combo = GetDlgItem(IDC_RESET_PASSWORD_USER)) combo->SetFocus();
    SetStatusText(kTextSendingReset);
}

// Drops a character that is not alphanumeric as it is typed, by looking at the one just before the
// caret. After "ab-" the caret is at 3, so index 2 is erased, "ab" is written back and the caret
// goes to 2.
void CResetPassword::OnPasswordUpdate() {
    if (m_bSettingPassword) return;
    auto* field = dynamic_cast<CEdit*>(GetDlgItem(IDC_RESET_PASSWORD_PASSWORD));
    if (field == nullptr) return;
    int start = 0;
    int end = 0;
    field->GetSel(start, end);
    std::string text;
    field->GetWindowText(text);
    if (start <= 0 || start > static_cast<int>(text.size())) return;
    if (CUtility::IsAlphaNumeric(static_cast<unsigned char>(text[static_cast<size_t>(start - 1)]))) return;
    text.erase(static_cast<size_t>(start - 1), 1);
    SetPasswordField(text.c_str());
    // Setting the text moved the caret to the start, so it is put back where the erased character
    // stood.
    field->SetSel(start - 1, start - 1);
    WipeSecret(text.data(), text.size());
}

void CResetPassword::OnHostAnswer(int16_t code, int16_t error, const uint8_t* msg, int length) {
    CWidgetWnd* combo = GetDlgItem(IDC_RESET_PASSWORD_USER);
    switch (code) {
    case kUserListAnswer: {
        if (error != 0) {
            ShowHostError(error);
            return;
        }
        auto* box = dynamic_cast<CComboBox*>(combo);
        const CMarketSession* s = gApp.m_MarketSession.data();
        // A negative count means the list could not be used; the focus then goes to the exit
        // button, as there is no user to choose.
        if (box == nullptr || AddListedUsers(*box, msg, length, {s[0].m_nUserId, s[1].m_nUserId}) < 0) {
            if (CWidgetWnd* exit = GetDlgItem(IDCANCEL)) exit->SetFocus();
            return;
        }
        box->SetFocus();
        // SetCurSel sends no CBN_SELCHANGE, so ClearUserFields does not run and the sending text
        // is cleared by the next line.
        box->SetCurSel(0);
        SetStatusText("");
        return;
    }
    case kStatusAnswer:
        if (error != 0) {
            ShowHostError(error);
            return;
        }
        OnUserStatus(msg, length);
        return;
    case kResetAnswer:
        if (error != 0) {
            ShowHostError(error);
            return;
        }
        // A user reset from 'D' now reads INACTIVE; for 'I' OnUserStatus has already shown that
        // word.
        if (m_cUserStatus == 'D') SetDlgItemText(IDC_RESET_PASSWORD_STATUS, "INACTIVE");
        SetStatusText(kTextPasswordReset);
        if (combo) combo->EnableWindow(TRUE);
        return;
    default: return;
    }
}

void CResetPassword::OnUserStatus(const uint8_t* msg, int length) {
    // The length is tested before any read, because the echo reaches byte 57. A short answer
    // changes neither the fields nor the stored status.
    if (length < kStatusAnswerLength) {
        ShowHostError(0);
        return;
    }
    std::memcpy(m_echo, msg + 54, sizeof m_echo);
    // Must come before the fields are filled: it blanks them all, the message line included, and
    // disables Reset.
    ClearUserFields();
    SetDlgItemText(IDC_RESET_PASSWORD_ID, std::to_string(static_cast<int32_t>(ReadBE32(msg + 40))));
    std::string initial = GetDefaultInitialPassword(kMarketCO);
    // Offers the market's default initial password, which the manager may overwrite before
    // confirming.
    SetPasswordField(initial.c_str());
    WipeSecret(initial.data(), initial.size());
    m_cUserStatus = static_cast<char>(msg[44]);
    CWidgetWnd* reset = GetDlgItem(IDOK);
    CWidgetWnd* combo = GetDlgItem(IDC_RESET_PASSWORD_USER);
    // Only these two statuses open the way to a reset; any other value is treated as active.
    if (m_cUserStatus == 'D' || m_cUserStatus == 'I') {
        SetDlgItemText(IDC_RESET_PASSWORD_STATUS, m_cUserStatus == 'D' ? "DISABLED" : "INACTIVE");
        if (reset) {
            reset->EnableWindow(TRUE);
            reset->SetFocus();
        }
        SetDefID(IDOK);
    } else {
        SetStatusText(kTextActiveNotReset);
        if (combo) combo->SetFocus();
        SetDlgItemText(IDC_RESET_PASSWORD_STATUS, "ACTIVE");
        if (reset) reset->EnableWindow(FALSE);
        // Takes out the initial password filled in above, since an active user's password is not
        // reset here.
        SetPasswordField("");
    }
    if (combo) combo->EnableWindow(TRUE);
}
