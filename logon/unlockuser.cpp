/*
 * Runs an exchange with the host in three rounds: the list of users, the details of the chosen
 * one, and the unlock itself. Each send only posts a request; its answer arrives later in
 * OnHostAnswer, so what one round leaves for the next is kept in m_cUnlockFlag, in m_echo and in
 * which controls are enabled. Details have to come before an unlock, because OnDetails is what
 * sets the flag and enables the send button. Choosing another user or asking for details again
 * clears the flag.
 */
#include "logon/unlockuser.h"

#include <cstring>

#include "core/wire.h"
#include "platform/controls.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace {

using namespace resources;

constexpr int kMarketCO = 1;
constexpr int16_t kUserListRequest = 5116;
constexpr int16_t kUserListAnswer = 5117;
constexpr int16_t kDetailsRequest = 5118;
constexpr int16_t kDetailsAnswer = 5119;
constexpr int16_t kUnlockRequest = 5427;
constexpr int16_t kUnlockAnswer = 5428;
constexpr int16_t kErrorAlreadyUnlocked = 16810;
constexpr int16_t kErrorDuplicateRequest = 16811;
// Each length is the 40-byte header plus a body: 8 bytes for the list, 4 for the user id of the
// details request, and 74 for the unlock, whose reason starts at 89 and ends at 89 + 25 = 114.
constexpr int kListLength = 48;
constexpr int kDetailsLength = 44;
constexpr int kUnlockLength = 114;
constexpr int kReasonWidth = 25;
// The details answer: 15 address texts of 18 characters from 46, the echo at 316, the flag at 320.
constexpr int kFirstAddress = 46;
// The offsets join without a gap: 46 + 15 * 18 = 316 is where the echo starts, and its 4 bytes end
// at the flag.
constexpr int kAddressWidth = 18;
constexpr int kAddressCount = 15;
constexpr int kEchoOffset = 316;
constexpr int kFlagOffset = 320;
constexpr COLORREF kSecondaryBack = RGB(212, 208, 200);
constexpr int kSecondaryWidth = 125;

const char* const kReasons[] = {"VSAT/LL down", "VSAT/LL slow", "VSAT/LL fluctuation"};

}  // namespace

CUnlockUser::CUnlockUser(CWidgetWnd* parent) : CUserAdminDialog(IDD_UNLOCK_USER, WT_UNLOCK_USER, parent) {}

void CUnlockUser::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

void CUnlockUser::Focus(int id) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->SetFocus();
}

BOOL CUnlockUser::OnInitDialog() {
    CDialog::OnInitDialog();
    if (auto* reasons = dynamic_cast<CComboBox*>(GetDlgItem(IDC_UNLOCK_REASON))) {
        for (const char* reason : kReasons) reasons->AddString(reason);
        reasons->SetCurSel(0);
    }
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_UNLOCK_SECONDARY))) {
        list->InsertColumn(0, "", LVCFMT_LEFT, kSecondaryWidth);
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
        list->SetBkColor(kSecondaryBack);
        list->SetTextBkColor(kSecondaryBack);
    }
    // Only a corporate manager logged on to the CO market may unlock users, whatever let the
    // command through.
    if (!HasAdminRight(kMarketCO, {kUserTypeCorpManager})) {
        RefuseRun(IDC_UNLOCK_MESSAGE, kTextNotAuthorisedToUnlock);
        // By the dialog convention FALSE keeps the focus where RefuseRun put it, on the exit
        // button; TRUE would let the dialog place it.
        return FALSE;
    }
    DisableFields();
    // In the table before the request goes, so that no answer can find the type empty.
    EnterWindowTable();
    // When the request could not be posted, the status line does not claim that it was sent.
    if (SendUserListRequest()) SetStatusText(kTextRequestSent);
    Enable(IDC_UNLOCK_SEND, false);
    return TRUE;
}

BOOL CUnlockUser::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_UNLOCK_USER_ID && code == CBN_SELCHANGE) {
        OnUserChanged();
        return TRUE;
    }
    if (id == IDC_UNLOCK_SEND && code == BN_CLICKED) {
        OnSendRequest();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CUnlockUser::SetStatusText(const char* text) { SetDlgItemText(IDC_UNLOCK_MESSAGE, text); }

// IDCANCEL is in this list but not in that of DisableFields: OnGetDetails turns it off during the
// wait, so it has to come back here, while DisableFields leaves the way out open.
void CUnlockUser::EnableFields() {
    for (int id : {IDC_UNLOCK_PRIMARY, IDC_UNLOCK_REASON, IDC_UNLOCK_SEND, IDC_UNLOCK_SECONDARY, IDOK, IDCANCEL})
        Enable(id, true);
}

void CUnlockUser::DisableFields() {
    for (int id : {IDC_UNLOCK_PRIMARY, IDC_UNLOCK_REASON, IDC_UNLOCK_SEND, IDC_UNLOCK_SECONDARY, IDOK})
        Enable(id, false);
}

void CUnlockUser::ClearFields() {
    SetDlgItemText(IDC_UNLOCK_PRIMARY, "");
    if (auto* reasons = dynamic_cast<CComboBox*>(GetDlgItem(IDC_UNLOCK_REASON))) reasons->SetCurSel(0);
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_UNLOCK_SECONDARY))) list->DeleteAllItems();
}

int CUnlockUser::SendUserListRequest() {
    uint8_t request[kListLength];
    BuildAdminRequest(request, kUserListRequest, kListLength);
    // Asked without the branch, so the last two bytes of the body go as 0.
    PutMemberUsersBody(request, kMarketCO, false);
    return PostAdminRequest(kMarketCO, request, kListLength) ? 1 : 0;
}

int CUnlockUser::SendDetailsRequest(int32_t userId) {
    uint8_t request[kDetailsLength];
    BuildAdminRequest(request, kDetailsRequest, kDetailsLength);
    WriteBE32(request + 40, static_cast<uint32_t>(userId));
    return PostAdminRequest(kMarketCO, request, kDetailsLength) ? 1 : 0;
}

// The body holds the user id at 40, the echo at 80, the member at 84 and the reason at 89; bytes
// 44 to 79 keep the zeros from BuildAdminRequest.
int CUnlockUser::SendUnlockRequest(int32_t userId, const std::string& reason) {
    uint8_t request[kUnlockLength];
    BuildAdminRequest(request, kUnlockRequest, kUnlockLength);
    WriteBE32(request + 40, static_cast<uint32_t>(userId));
    std::memcpy(request + 80, m_echo, sizeof m_echo);
    const std::string& member = gApp.m_MarketSession[kMarketCO].m_strMember;
    // Blanks go in first and the text over them: a member of 3 characters keeps 2 trailing blanks,
    // and one longer than 5 is cut. The reason is treated alike, so the 19 characters of "VSAT/LL
    // fluctuation" are followed by 6 blanks.
    std::memset(request + 84, ' ', 5);
    std::memcpy(request + 84, member.data(), std::min<size_t>(member.size(), 5));
    std::memset(request + 89, ' ', kReasonWidth);
    std::memcpy(request + 89, reason.data(), std::min<size_t>(reason.size(), kReasonWidth));
    return PostAdminRequest(kMarketCO, request, kUnlockLength) ? 1 : 0;
}

void CUnlockUser::OnOK() { OnGetDetails(); }

void CUnlockUser::OnCancel() { EndDialog(IDOK); }

void CUnlockUser::OnGetDetails() {
    if (IsRefused()) return;
    if (!StillHasRight(kMarketCO, {kUserTypeCorpManager}, IDC_UNLOCK_MESSAGE, kTextNotAuthorisedToUnlock)) return;
    std::string text;
    GetDlgItemText(IDC_UNLOCK_USER_ID, text);
    if (text.empty()) return;
    const int64_t id = DecimalUserId(text);
    // The list already leaves out the session's own id; this check holds whatever way the text got
    // into the box.
    if (id == gApp.m_MarketSession[kMarketCO].m_nUserId) {
        SetStatusText(kTextNotForSelf);
        return;
    }
    // The echo and the flag belong to the previous details. Both are cleared so that an earlier
    // answer cannot be used for the user now asked about.
    std::memset(m_echo, 0, sizeof m_echo);
    SendDetailsRequest(static_cast<int32_t>(id));
    SetStatusText(kTextRequestSent);
    // Keeps the buttons from starting another request during the wait. An error answer and both
    // ways through OnDetails enable OK and Cancel again.
    for (int button : {IDC_UNLOCK_SEND, IDOK, IDCANCEL}) Enable(button, false);
    m_cUnlockFlag = 0;
}

// What is shown belongs to the user chosen before, so it is wiped. Sending stays disabled until
// new details arrive, and OK, which asks for them, is enabled.
void CUnlockUser::OnUserChanged() {
    ClearFields();
    DisableFields();
    Enable(IDOK, true);
    m_cUnlockFlag = 0;
}

void CUnlockUser::OnSendRequest() {
    if (IsRefused()) return;
    if (!StillHasRight(kMarketCO, {kUserTypeCorpManager}, IDC_UNLOCK_MESSAGE, kTextNotAuthorisedToUnlock)) return;
    SetStatusText(" ");
    std::string text;
    GetDlgItemText(IDC_UNLOCK_USER_ID, text);
    if (text.empty()) return;
    const int64_t id = DecimalUserId(text);
    std::string reason;
    GetDlgItemText(IDC_UNLOCK_REASON, reason);
    if (reason.empty()) {
        SetStatusText(kTextSelectReason);
        return;
    }
    // The flag is 0 until details with a primary address have arrived, so an unlock goes out only
    // on the host's explicit yes.
    if (m_cUnlockFlag == 'Y' || m_cUnlockFlag == 'y')
        SendUnlockRequest(static_cast<int32_t>(id), reason);
    else
        SetStatusText(kTextAlreadyUnlocked);
}

void CUnlockUser::OnHostAnswer(int16_t code, int16_t error, const uint8_t* msg, int length) {
    // Errors are handled before the code is looked at, so a failed answer from any of the three
    // rounds ends here.
    if (error != 0) {
        std::string line;
        // The user id fills bytes 40 to 43, hence the 44. For other errors, or a shorter answer,
        // line stays empty and the status line is wiped.
        if ((error == kErrorAlreadyUnlocked || error == kErrorDuplicateRequest) && length >= 44) {
            const std::string user = std::to_string(static_cast<int32_t>(ReadBE32(msg + 40)));
            line = error == kErrorAlreadyUnlocked ? "User " + user + " Already Unlocked "
                                                  : "Duplicate request for user " + user;
        }
        SetStatusText(line.c_str());
        // The send button is left as it is: after failed details it is still disabled from
        // OnGetDetails.
        for (int id : {IDC_UNLOCK_USER_ID, IDOK, IDCANCEL}) Enable(id, true);
        return;
    }
    switch (code) {
    case kUserListAnswer: {
        auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_UNLOCK_USER_ID));
        // A result of 0 still counts as a good answer, for instance when the ids were listed
        // before; only -1 skips the selection and the enabling of OK.
        if (box && AddListedUsers(*box, msg, length, {gApp.m_MarketSession[kMarketCO].m_nUserId}) >= 0) {
            box->SetFocus();
            box->SetCurSel(0);
            Enable(IDOK, true);
        }
        SetStatusText("");
        Focus(IDC_UNLOCK_USER_ID);
        return;
    }
    case kDetailsAnswer: OnDetails(msg, length); return;
    case kUnlockAnswer:
        // m_cUnlockFlag still holds the yes at this point, so the disabled button is what makes
        // the user fetch details again before another unlock.
        Enable(IDC_UNLOCK_SEND, false);
        SetStatusText(kTextUnlockSent);
        Focus(IDCANCEL);
        SetDefID(IDCANCEL);
        return;
    default: return;
    }
}

void CUnlockUser::OnDetails(const uint8_t* msg, int length) {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_UNLOCK_SECONDARY));
    if (list) list->DeleteAllItems();
    // A details answer too short to hold the flag is read as one without an address.
    const bool whole = length > kFlagOffset;
    if (whole) {
        const std::string user = std::to_string(static_cast<int32_t>(ReadBE32(msg + 40)));
        if (auto* box = dynamic_cast<CComboBox*>(GetDlgItem(IDC_UNLOCK_USER_ID))) {
            // OnSendRequest takes the id from this box, so the box is moved to the user the answer
            // describes. A user who is not listed leaves the selection alone.
            const int at = box->FindStringExact(-1, user);
            if (at != CB_ERR) box->SetCurSel(at);
        }
        std::memcpy(m_echo, msg + kEchoOffset, sizeof m_echo);
    }
    const std::string primary = whole ? AnswerText(msg, kFirstAddress, kAddressWidth) : std::string();
    // This way out does not write m_cUnlockFlag, so the 0 set with the request stands and no
    // unlock can follow.
    if (primary.empty()) {
        SetStatusText(kTextInvalidAddress);
        SetDlgItemText(IDC_UNLOCK_PRIMARY, "");
        Enable(IDC_UNLOCK_SEND, false);
        Enable(IDOK, true);
        Enable(IDCANCEL, true);
        Focus(IDOK);
        SetDefID(IDOK);
        return;
    }
    SetDlgItemText(IDC_UNLOCK_PRIMARY, primary);
    // Index 0 was the primary address; the secondary ones start at 46 + 18 = 64, and the first
    // empty one ends them. Each goes in at row 0, so the last one received stands on top.
    for (int i = 1; i < kAddressCount; ++i) {
        const std::string address = AnswerText(msg, kFirstAddress + kAddressWidth * i, kAddressWidth);
        if (address.empty()) break;
        if (list) list->InsertItem(0, address);
    }
    // The read stays within the message: an answer too short for the flag gave an empty primary
    // address and has returned above.
    m_cUnlockFlag = static_cast<char>(msg[kFlagOffset]);
    EnableFields();
    Focus(IDC_UNLOCK_REASON);
    SetDefID(IDC_UNLOCK_SEND);
    SetStatusText(" ");
}
