/*
 * Runs a modal dialog that shows three per-user permissions held by the host and flips them
 * through fixed-layout messages. Opening it posts a user list request, whose answer fills the list
 * and enables the check buttons. A check sends the selected user's id; its answer fills one
 * group's row, stores that group's state and stamp and enables its change button. A change sends
 * the opposite of the stored state together with the stamp, so a check has to come first. Answers
 * arrive in OnHostAnswer, which finds the group from the message code and, where two groups share
 * a code, from the kind bytes.
 */
#include "trades/trdmodstatus.h"

#include <cstring>
#include <string>

#include "core/wire.h"
#include "platform/controls.h"
#include "platform/resource.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

namespace {

using namespace resources;

constexpr int16_t kTmsUsersRequest = 5126;
constexpr int16_t kTmsUsersAnswer = 5127;
constexpr int16_t kTmsStatusRequest = 5277;
constexpr int16_t kTmsStatusAnswer = 5278;
constexpr int16_t kTmsColRequest = 5298;
constexpr int16_t kTmsColAnswer = 5299;
constexpr int16_t kTmsChangeRequest = 5738;
constexpr int16_t kTmsChangeAnswer = 5739;
constexpr int16_t kTmsColChangeRequest = 5744;
constexpr int16_t kTmsColChangeAnswer = 5745;
constexpr int kTmsUsersLength = 48;
constexpr int kTmsStatusLength = 44;
constexpr int kTmsChangeLength = 52;
// What an answer must hold to be read: the user id and status (45), and the stamp after them (50).
constexpr int kTmsStateEnd = 45;
constexpr int kTmsStampEnd = 50;
constexpr int kTmsIdsCommsFailed = 61722;

struct TMS_GROUP {
    int user;
    int status;
    int check;
    int change;
};
// Indexed by CTrdModStatus::Group, as m_nState and m_nStamp are, so the rows must keep the order
// of that enum.
constexpr TMS_GROUP kTmsGroups[3] = {
    {IDC_TMS_MOD_USER, IDC_TMS_MOD_STATUS, IDC_TMS_MOD_CHECK, IDC_TMS_MOD_CHANGE},
    {IDC_TMS_COL_USER, IDC_TMS_COL_STATUS, IDC_TMS_COL_CHECK, IDC_TMS_COL_CHANGE},
    {IDC_TMS_CXL_USER, IDC_TMS_CXL_STATUS, IDC_TMS_CXL_CHECK, IDC_TMS_CXL_CHANGE},
};

// CheckStatus and ChangeStatus pass the same right and user type to StillHasRight; a change here
// has to be made there too.
bool TmsQualifies() { return HasAdminRight(1, {kUserTypeCorpManager}); }

// The kind of a trade modification status request or answer: two blanks, or "TX" for cancellation.
void PutTmsKind(uint8_t* request, int group) {
    request[8] = group == CTrdModStatus::kGroupCancellation ? 'T' : ' ';
    request[9] = group == CTrdModStatus::kGroupCancellation ? 'X' : ' ';
}

int TmsGroupOfKind(const uint8_t* msg) {
    // Anything but an exact "TX" counts as modification, so a kind of "T " updates group 0.
    return msg[8] == 'T' && msg[9] == 'X' ? CTrdModStatus::kGroupCancellation : CTrdModStatus::kGroupModification;
}

}  // namespace

const char* TradeModStatusErrorText(int16_t error) {
    switch (error) {
    case 16052: return "Function not available";
    case 16070: return "Status unchanged";
    case 16104: return "System could not complete your transaction - ADMIN notified";
    case 16134: return "User is disabled";
    case 16260:
    case 16264: return "The User has been Deleted";
    case 16273: return "User does Not Exist";
    case 16684: return kTextTradeModNotAllowed;
    case 16690: return "Facility not allowed";
    case 17048: return "Trade modification for this User is disabled by Exchange";
    default: return nullptr;
    }
}

CTrdModStatus::CTrdModStatus(CWidgetWnd* parent) : CUserAdminDialog(IDD_TRADE_MOD_STATUS, WT_TRADE_MOD_STATUS, parent) {}

void CTrdModStatus::Install() {
    VEVARORADEre::SetCommandTarget(ID_TRADE_MOD_STATUS, [](CWnd* parent, int) {
        CTrdModStatus dialog(dynamic_cast<CWidgetWnd*>(parent));
        // The dialog lives on the stack for the whole modal run. Closing it gives IDCANCEL, which
        // counts as success; -1 means it could not be opened.
        return dialog.DoModal() != -1;
    });
}

BOOL CTrdModStatus::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!TmsQualifies()) {
        RefuseRun(IDC_TMS_MESSAGE, kTextTradeModNotAllowed);
        return FALSE;
    }
    EnterWindowTable();
    uint8_t request[kTmsUsersLength] = {};
    BuildAdminRequest(request, kTmsUsersRequest, kTmsUsersLength);
    PutMemberUsersBody(request, 1, true);
    if (PostAdminRequest(1, request, kTmsUsersLength)) ShowText(kTextTradeModSending);
    else ShowText(::LoadString(kTmsIdsCommsFailed).c_str());
    SetDefID(IDC_TMS_MOD_CHECK);
    return TRUE;
}

BOOL CTrdModStatus::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_TMS_USERS && code == CBN_SELCHANGE) {
        OnUserSelectionChange();
        return TRUE;
    }
    // A click that matches no check or change button, such as Exit, goes on to CDialog.
    if (code == BN_CLICKED) {
        for (int g = 0; g < 3; ++g) {
            if (id == kTmsGroups[g].check) {
                CheckStatus(g);
                return TRUE;
            }
            if (id == kTmsGroups[g].change) {
                ChangeStatus(g);
                return TRUE;
            }
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CTrdModStatus::OnCancel() { EndDialog(IDCANCEL); }

void CTrdModStatus::ShowText(const char* text) {
    SetDlgItemText(IDC_TMS_MESSAGE, "");
    SetDlgItemText(IDC_TMS_MESSAGE, text);
}

void CTrdModStatus::FocusExit() {
    if (CWidgetWnd* exit = GetDlgItem(IDCANCEL)) exit->SetFocus();
}

void CTrdModStatus::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

// A posted request leaves its button disabled, so a second click cannot send it twice; a
// successful answer for the group enables it again. After a failed post no answer will come, so
// the controls are released here.
bool CTrdModStatus::Post(const uint8_t* request, int length, int pressed) {
    if (PostAdminRequest(1, request, length)) {
        Enable(pressed, false);
        ShowText(kTextTradeModSending);
        return true;
    }
    ShowText(::LoadString(kTmsIdsCommsFailed).c_str());
    Enable(IDC_TMS_USERS, true);
    Enable(pressed, true);
    return false;
}

void CTrdModStatus::CheckStatus(int group) {
    if (IsRefused() || group < 0 || group > 2) return;
    std::string text;
    GetDlgItemText(IDC_TMS_USERS, text);
    if (text.empty()) return;
    if (!StillHasRight(1, {kUserTypeCorpManager}, IDC_TMS_MESSAGE, kTextTradeModNotAllowed)) return;
    uint8_t request[kTmsStatusLength] = {};
    BuildAdminRequest(request, group == kGroupCol ? kTmsColRequest : kTmsStatusRequest, kTmsStatusLength);
    if (group != kGroupCol) PutTmsKind(request, group);
    WriteBE32(request + 40, static_cast<uint32_t>(DecimalUserId(text)));
    // Must come before Post, which enables the list again on failure; disabling it afterwards
    // would leave it locked with no answer due.
    Enable(IDC_TMS_USERS, false);
    Post(request, kTmsStatusLength, kTmsGroups[group].check);
}

void CTrdModStatus::ChangeStatus(int group) {
    if (IsRefused() || group < 0 || group > 2) return;
    std::string text;
    // The user comes from the group's own row, not from the list, so the change applies to the
    // user whose state and stamp were last answered. An empty row means there has been no check
    // since the selection changed, and nothing is sent.
    GetDlgItemText(kTmsGroups[group].user, text);
    if (text.empty()) return;
    if (!StillHasRight(1, {kUserTypeCorpManager}, IDC_TMS_MESSAGE, kTextTradeModNotAllowed)) return;
    // The request carries the wanted state, not the current one: a stored 2 (disabled) sends 'Y',
    // or '1' for COL, and a stored 1 sends 'N' or '0'.
    const bool enable = m_nState[group] == 2;
    uint8_t request[kTmsChangeLength] = {};
    BuildAdminRequest(request, group == kGroupCol ? kTmsColChangeRequest : kTmsChangeRequest, kTmsChangeLength);
    if (group != kGroupCol) PutTmsKind(request, group);
    WriteBE32(request + 40, static_cast<uint32_t>(DecimalUserId(text)));
    request[44] = static_cast<uint8_t>(group == kGroupCol ? (enable ? '1' : '0') : (enable ? 'Y' : 'N'));
    // The stamp goes back as the host sent it.
    WriteBE32(request + 46, static_cast<uint32_t>(m_nStamp[group]));
    request[50] = 'M';
    Post(request, kTmsChangeLength, kTmsGroups[group].change);
}

// The stored states and stamps are kept, but emptying the user fields makes ChangeStatus return
// until a new answer fills a row.
void CTrdModStatus::OnUserSelectionChange() {
    for (const TMS_GROUP& g : kTmsGroups) {
        SetDlgItemText(g.user, "");
        SetDlgItemText(g.status, "");
        Enable(g.check, true);
        Enable(g.change, false);
    }
    ShowText("");
}

void CTrdModStatus::ShowGroup(int group, int32_t user, bool enabled) {
    const TMS_GROUP& g = kTmsGroups[group];
    SetDlgItemText(g.user, "");
    SetDlgItemText(g.status, "");
    // Clears the sending notice, so a caller with a result to report must call ShowText after
    // ShowGroup.
    ShowText("");
    SetDlgItemText(g.user, std::to_string(user).c_str());
    SetDlgItemText(g.status, enabled ? "Enable" : "Disable");
    m_nState[group] = enabled ? 1 : 2;
}

void CTrdModStatus::OnHostAnswer(int16_t code, int16_t error, const uint8_t* msg, int length) {
    switch (code) {
    case kTmsUsersAnswer: {
        auto* users = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TMS_USERS));
        if (users == nullptr || AddListedUsers(*users, msg, length, {}) < 0) {
            ShowText(kTextTradeModUsersInvalid);
            FocusExit();
            return;
        }
        users->SetFocus();
        // Selecting by code raises no CBN_SELCHANGE, so OnUserSelectionChange does not run and the
        // check buttons are enabled below.
        users->SetCurSel(0);
        ShowText("");
        for (const TMS_GROUP& g : kTmsGroups) Enable(g.check, true);
        return;
    }
    case kTmsStatusAnswer:
    case kTmsChangeAnswer: {
        const bool change = code == kTmsChangeAnswer;
        // Tested before any field is read. A change answer is read up to byte 44 and a status
        // answer up to byte 49, hence the two minimum lengths; a shorter message is dropped
        // without a notice.
        if (length < (change ? kTmsStateEnd : kTmsStampEnd)) return;
        if (error != 0) {
            ShowText(TradeModStatusErrorText(error) != nullptr ? TradeModStatusErrorText(error) : "");
            FocusExit();
            return;
        }
        const int group = TmsGroupOfKind(msg);
        // A change answer leaves the stamp alone, so a further change repeats the one from the
        // last check.
        if (!change) m_nStamp[group] = static_cast<int32_t>(ReadBE32(msg + 46));
        ShowGroup(group, static_cast<int32_t>(ReadBE32(msg + 40)), msg[44] == 'Y');
        // After a check, Enter triggers the change button of the same group.
        if (!change) SetDefID(static_cast<UINT>(kTmsGroups[group].change));
        Enable(IDC_TMS_USERS, true);
        Enable(kTmsGroups[group].check, true);
        Enable(kTmsGroups[group].change, true);
        if (CWidgetWnd* w = GetDlgItem(kTmsGroups[group].change)) w->SetFocus();
        if (change) ShowText(kTextTradeModDone);
        return;
    }
    case kTmsColAnswer:
    case kTmsColChangeAnswer: {
        const bool change = code == kTmsColChangeAnswer;
        if (length < (change ? kTmsStateEnd : kTmsStampEnd)) return;
        if (error != 0) {
            ShowText(TradeModStatusErrorText(error) != nullptr ? TradeModStatusErrorText(error) : "");
            FocusExit();
        } else {
            if (!change) m_nStamp[kGroupCol] = static_cast<int32_t>(ReadBE32(msg + 46));
            // COL answers carry '1' for enabled where the other two groups carry 'Y'; any other
            // value is shown as disabled.
            ShowGroup(kGroupCol, static_cast<int32_t>(ReadBE32(msg + 40)), msg[44] == '1');
            if (!change) SetDefID(static_cast<UINT>(IDC_TMS_COL_CHANGE));
            if (change) ShowText(kTextTradeModDone);
        }
        Enable(IDC_TMS_USERS, true);
        Enable(IDC_TMS_COL_CHECK, true);
        Enable(IDC_TMS_COL_CHANGE, true);
        if (CWidgetWnd* w = GetDlgItem(IDC_TMS_COL_CHANGE)) w->SetFocus();
        return;
    }
    default: return;
    }
}
