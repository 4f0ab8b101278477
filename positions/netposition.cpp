// The net position engine: the page's set-up, the rights checks and the host inquiry. The local
// computation is in netpositionbuild.cpp.
#include "positions/netposition.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "platform/controls.h"
#include "platform/resource.h"
#include "positions/netpossheet.h"
#include "session/appregistry.h"
#include "session/appsession.h"

namespace npc = netposctl;

namespace {

constexpr int kNpMarket = 1;
constexpr int16_t kNpRequestCode = 1771;
constexpr int16_t kNpAnswerCode = 1772;
constexpr int16_t kNpAnswerLength = 80;
// Bytes before an inquiry's body, in the request and the answer alike. In an answer the record
// count stands at offset 40 and the records start at 42.
constexpr int kNpHeader = 40;
// One answer record: a 4-byte token, a 4-byte quantity and an 8-byte value, packed without gaps.
constexpr int kNpRecordSize = 16;
constexpr int16_t kNpErrorBranchManager = 16567;
constexpr const char* kNpFolderValue = "NetPosFO";

// Cuts blanks and NULs off the end only; leading blanks stay. Text made wholly of them comes back
// empty.
std::string NpTrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// A field's number: digits only (the field takes no others); empty gives 0.
int32_t NpNumber(const std::string& text) {
    // The total is held in 64 bits and capped after every digit, so the next multiplication by ten
    // cannot overflow: "99999999999" gives 2147483647. The first character that is no digit ends
    // the number.
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        v = std::min<int64_t>(v * 10 + (c - '0'), INT32_MAX);
    }
    return static_cast<int32_t>(v);
}

// Reads header fields in the machine's own byte order, while the body's numbers go through
// ReadBE16 and ReadBE32. The copy lets the offset be unaligned.
int16_t NpHostOrder16(const uint8_t* msg, int offset) {
    int16_t v = 0;
    std::memcpy(&v, msg + offset, 2);
    return v;
}

}  // namespace

// Both folders start at the same path; LoadFolders replaces them when the user has stored a pair.
CNetPositionFO::CNetPositionFO(CNetPosPageFO* page) : m_pPage(page) {
    m_strSaveFolder = CUtility::GetPath(kNpMarket, 3);
    m_strUploadFolder = m_strSaveFolder;
}

// Reads the session afresh at every call, so nothing here goes stale between actions. The member
// is cut or padded to exactly five characters ("ABC" becomes "ABC" and two blanks), because it is
// compared with the trader id, which ValidateSelection pads the same way. In dealer mode the user
// id is the dealer id.
CNetPositionFO::OwnIdentity CNetPositionFO::Identity() {
    const CMarketSession& s = gApp.m_MarketSession[kNpMarket];
    OwnIdentity me;
    me.member = s.m_strMember.substr(0, std::min<size_t>(5, s.m_strMember.size()));
    me.member.resize(5, ' ');
    me.memberType = s.MemberType();
    me.userType = s.m_nUserType;
    me.branch = s.GetShared().nBranchNumber;
    me.dealerMode = s.m_nLogonType == 1 || s.m_nLogonType == 2;
    me.userId = me.dealerMode ? s.m_nDealerId : s.m_nUserId.Load();
    me.hostFlag = s.m_nHostNetPositionFlag != 0;
    return me;
}

// ---- controls of the page ----

void CNetPositionFO::Show(int id, bool show) {
    if (CWidgetWnd* w = m_pPage->GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CNetPositionFO::Enable(int id, bool enable) {
    if (CWidgetWnd* w = m_pPage->GetDlgItem(id)) w->EnableWindow(enable ? TRUE : FALSE);
}

// A missing control counts as disabled. The day radio's enabled state doubles as the page's memory
// of whether the firm-level view is open, so changing it changes what LoadNetPosition does next.
bool CNetPositionFO::IsEnabled(int id) const {
    CWidgetWnd* w = m_pPage->GetDlgItem(id);
    return w != nullptr && w->IsWindowEnabled();
}

void CNetPositionFO::SetText(int id, const std::string& text) { m_pPage->SetDlgItemText(id, text); }

std::string CNetPositionFO::Text(int id) const {
    std::string text;
    m_pPage->GetDlgItemText(id, text);
    return text;
}

bool CNetPositionFO::Checked(int id) const { return m_pPage->IsDlgButtonChecked(id) == BST_CHECKED; }

void CNetPositionFO::SetChecked(int id, bool checked) {
    m_pPage->CheckDlgButton(id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CNetPositionFO::ClearList() {
    if (auto* list = dynamic_cast<CListBox*>(m_pPage->GetDlgItem(netposctl::kList))) list->ResetContent();
}

void CNetPositionFO::AddLine(const std::string& line) {
    if (auto* list = dynamic_cast<CListBox*>(m_pPage->GetDlgItem(netposctl::kList))) list->AddString(line);
}

void CNetPositionFO::ShowStatusText(int id, const std::string& text) { SetText(id, text); }

// Enables the status line first, since other paths disable it. ShowStatusText writes the text
// without touching that state.
void CNetPositionFO::ShowStatus(const std::string& text) {
    Enable(netposctl::kStatus, true);
    ShowStatusText(netposctl::kStatus, text);
}

void CNetPositionFO::ShowStringId(int id) {
    ClearList();
    ShowStatus(LoadString(static_cast<UINT>(id)));
}

// ---- set-up ----

int CNetPositionFO::InitPage() {
    // The folders come first and the load last, because ValidateAndLoad reads the id fields and
    // the radios that the steps between set up.
    LoadFolders();
    InitControls();
    m_seen.clear();
    m_nSelection = kNpAll;
    // The order matters: FillSelectionCombos empties the selection combo, and InitIdFields then
    // appends five entries to it for some managers. The other way round those entries would be
    // wiped. The first entry can be selected only after both.
    FillSelectionCombos();
    InitIdFields();
    m_answerLines.clear();
    if (auto* c = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kSelection))) c->SetCurSel(0);
    Enable(npc::kAccount, false);
    Show(npc::kAccount, false);
    Show(npc::kAccountLabel, false);
    Show(npc::kCumulativeCaption, false);
    for (int id : {npc::kFilter1, npc::kFilter2})
        if (auto* c = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(id))) c->SetCurSel(0);
    m_nPositionFilter = 0;
    m_nSecondFilter = 0;

    const OwnIdentity me = Identity();
    // An inquiry user gets a message and locked buttons, and the page returns before anything is
    // validated or loaded.
    if (me.userType == kUserTypeInquiry) {
        LockSheetButtons();
        Enable(npc::kContractRadio, false);
        Show(npc::kContractRadio, false);
        ShowStatus(LoadString(8623));
        return 1;
    }
    Enable(npc::kContractRadio, true);
    Show(npc::kContractRadio, true);
    // The two lines above turned the contract button on for everybody, so it has to be hidden
    // again for member type 3, although InitControls had already done so.
    if (me.memberType == 3) {
        Enable(npc::kContractRadio, false);
        Show(npc::kContractRadio, false);
    }
    ValidateAndLoad();
    return 1;
}

// The buttons belong to the sheet and not to the page, hence the lookup through GetSheet. For
// other user types the call does nothing.
void CNetPositionFO::LockSheetButtons() {
    if (Identity().userType != kUserTypeInquiry) return;
    if (CPropertySheet* sheet = m_pPage->GetSheet())
        for (int id : {npc::kRefresh, npc::kPrint, npc::kSave, npc::kExit})
            if (CWidgetWnd* w = sheet->GetDlgItem(id)) w->EnableWindow(FALSE);
}

// Starts a list from its first page. A request still on its way will be answered anyway, so it is
// counted as abandoned and the pending mark is lifted to let a new request go at once. With one
// request abandoned, OnHostData drops the next net-position page and reads the one after it. Token
// 0 asks from the beginning.
void CNetPositionFO::StartNewSeries() {
    if (m_bRequestPending) {
        ++m_nAbandonedAnswers;
        m_bRequestPending = 0;
        SetCursor(nullptr);
    }
    m_answerLines.clear();
    m_nPagesReceived = 0;
    m_lLastToken = 0;
    m_bEndOfList = 0;
}

// ValidateSelection must run before the load: it returns 0 or the id of the message to show, and
// it fills the ids that the load uses.
void CNetPositionFO::ValidateAndLoad() {
    m_nValidation = ValidateSelection();
    if (m_nValidation != 0)
        ShowStringId(m_nValidation);
    else
        LoadNetPosition();
}

void CNetPositionFO::InitControls() {
    // The list's lines are laid out in fixed columns under the page's titles, a character every
    // four dialog units: they need the session's fixed-pitch font, its cell that wide, as do the
    // totals beneath them.
    if (SessionExists() && gApp.m_pFont[14] != nullptr) {
        QFont font = *gApp.m_pFont[14];
        // Four by eight dialog units are one character cell; MapDialogRect turns them into pixels
        // for the current dialog font.
        RECT cell{0, 0, 4, 8};
        m_pPage->MapDialogRect(&cell);
        // The width is measured at the natural stretch and then scaled to the cell. With a cell of
        // 7 pixels and a digit 8 wide, 87.5 plus 0.5 gives a stretch of 88. Measuring a font
        // already stretched would give a wrong ratio.
        font.setStretch(100);
        const double advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
        if (advance > 0 && cell.right > 0) font.setStretch(static_cast<int>(100.0 * cell.right / advance + 0.5));
        for (int id : {npc::kTraderId, npc::kList, npc::kTotalNet, npc::kTotalValue, npc::kTotalQty, npc::kUser, npc::kBranch})
            if (CWidgetWnd* c = m_pPage->GetDlgItem(id)) c->SetFont(font);
    }
    if (auto* c = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kAccount))) c->LimitText(10);
    // The trader's five characters match the width ValidateSelection cuts and pads to.
    const std::pair<int, int> limits[] = {{npc::kTraderId, 5}, {npc::kBranch, 3}, {npc::kUser, 5}};
    for (const auto& [id, n] : limits)
        if (auto* e = dynamic_cast<CEdit*>(m_pPage->GetDlgItem(id))) e->SetLimitText(n);
    SetChecked(npc::kDayRadio, true);
    SetChecked(npc::kCumulativeRadio, false);
    if (Identity().memberType == 3) {
        Enable(npc::kContractRadio, false);
        Show(npc::kContractRadio, false);
        return;
    }
    SetChecked(npc::kContractRadio, false);
    // Outside member type 3 the page starts with the day radio disabled, which LoadNetPosition
    // takes to mean that the firm-level view is not open yet.
    Enable(npc::kDayRadio, false);
    Show(npc::kDayRadio, false);
    Show(npc::kCumulativeRadio, false);
}

void CNetPositionFO::FillSelectionCombos() {
    const OwnIdentity me = Identity();
    if (auto* c = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kSelection))) {
        c->ResetContent();
        // These users get no entries here. InitIdFields appends to the combo without emptying it,
        // so filling it here too would give its managers the first four entries twice. An entry's
        // position is its meaning: OnNetPositionForChanged stores the index as the selection.
        const bool idFieldsFill = (me.memberType == 3 && (me.userType == kUserTypeCorpManager ||
                                                          me.userType == kUserTypeBranchManager)) ||
                                  (me.memberType == 4 && me.userType == kUserTypeCorpManager);
        if (!idFieldsFill)
            for (UINT id = 18090; id <= 18093; ++id) c->AddString(LoadString(id));
    }
    if (auto* c = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kFilter1))) {
        c->ResetContent();
        c->AddString(LoadString(18095));
    }
    if (auto* c = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kFilter2))) {
        c->ResetContent();
        c->AddString(LoadString(18098));
    }
}

// Fills the trader, branch and user fields with the session's own ids and opens those the user may
// change. The order of the cases counts: member type 3 is tested before dealer mode, and dealer
// mode before the plain user types, so a dealer-mode manager takes the dealer's case unless an
// earlier one fits.
void CNetPositionFO::InitIdFields() {
    const OwnIdentity me = Identity();
    Show(npc::kParticipant, false);
    Show(npc::kParticipantLabel, false);
    const std::string member = NpTrim(me.member);
    const std::string branch = std::to_string(me.branch);
    const std::string user = std::to_string(me.userId);
    auto field = [&](int id, const std::string* text, bool enabled) {
        if (text != nullptr) SetText(id, *text);
        Enable(id, enabled);
    };
    auto fillFive = [&] {
        if (auto* c = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kSelection)))
            for (UINT id = 18090; id <= 18094; ++id) c->AddString(LoadString(id));
    };
    const std::string empty;
    if (me.memberType == 3) {
        if (me.userType == kUserTypeCorpManager) fillFive();
        // Member type 3 works with the trader id alone: branch and user are emptied, disabled and
        // hidden, so both read as 0 in ValidateSelection.
        field(npc::kTraderId, &empty, true);
        field(npc::kBranch, &empty, false);
        Show(npc::kBranch, false);
        Show(npc::kBranchLabel, false);
        field(npc::kUser, &empty, false);
        Show(npc::kUser, false);
        Show(npc::kUserLabel, false);
    } else if (me.memberType == 4 && me.userType == kUserTypeCorpManager) {
        fillFive();
        field(npc::kTraderId, &member, true);
        field(npc::kBranch, &branch, true);
        field(npc::kUser, &user, true);
    } else if (me.dealerMode) {
        field(npc::kTraderId, &member, false);
        field(npc::kBranch, &branch, me.userType == kUserTypeCorpManager);
        field(npc::kUser, &user, me.userType == kUserTypeCorpManager || me.userType == kUserTypeBranchManager);
    } else if (me.userType == 0) {
        field(npc::kTraderId, &member, false);
        field(npc::kBranch, &branch, false);
        field(npc::kUser, &user, false);
    } else if (me.userType == kUserTypeCorpManager) {
        field(npc::kTraderId, &member, me.memberType != 1 && me.memberType != 2);
        field(npc::kBranch, &branch, true);
        field(npc::kUser, &user, true);
    } else if (me.userType == kUserTypeBranchManager) {
        // A branch manager stays within the own branch and can change the user only.
        field(npc::kTraderId, &member, false);
        field(npc::kBranch, &branch, false);
        field(npc::kUser, &user, true);
    } else if (me.userType == kUserTypeAdmin) {
        field(npc::kTraderId, &member, false);
    }
}

int CNetPositionFO::LoadFolders() {
    std::string value;
    CAppRegistry().ReadUserValue(kNpFolderValue, value, kNpMarket);
    // The stored value is the save folder, a bar and the upload folder, split at the first bar.
    // Without a bar the whole value is the save folder and the upload folder becomes empty; an
    // empty value leaves the constructor's paths.
    if (!value.empty()) {
        const size_t bar = value.find('|');
        m_strSaveFolder = value.substr(0, bar);
        m_strUploadFolder = bar == std::string::npos ? std::string() : value.substr(bar + 1);
    }
    return 1;
}

// Writes the form that LoadFolders splits; OnExit calls it, so the folders last from one session
// to the next.
int CNetPositionFO::StoreFolders() {
    const std::string value = m_strSaveFolder + "|" + m_strUploadFolder;
    CAppRegistry().WriteUserValue(kNpFolderValue, value.c_str(), kNpMarket);
    return 1;
}

// The contract view of an account is refreshed through the radio's own command. Any other refresh
// leaves the contract view and starts a new series, so a list still arriving is given up.
void CNetPositionFO::OnRefresh() {
    if (Checked(npc::kContractRadio) && m_nSelection == kNpAccount) {
        m_pPage->SendMessage(WM_COMMAND, npc::kContractRadio, m_nSelection);
    } else {
        SetChecked(npc::kContractRadio, false);
        StartNewSeries();
        ValidateAndLoad();
    }
    // Read after the load, which may have changed both the user id and the radio's enabled state.
    m_pPage->m_bDayView = IsEnabled(npc::kDayRadio) && m_nUserId == 0 ? 1 : 0;
}

void CNetPositionFO::OnExit() {
    // With the pending mark gone, an answer that arrives late fails the test in OnHostData and is
    // not read.
    m_bRequestPending = 0;
    StoreFolders();
    if (CPropertySheet* sheet = m_pPage->GetSheet()) sheet->EndDialog(1);
}

void CNetPositionFO::OnNetPositionForChanged(uintptr_t wParam, intptr_t) {
    if (HIWORD(wParam) != CBN_SELCHANGE) return;
    ShowStatusText(npc::kStatus, "");
    auto* combo = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kSelection));
    // No selection is reported as a negative index; it is taken as the first entry.
    m_nSelection = static_cast<int16_t>(combo != nullptr ? std::max(0, combo->GetCurSel()) : 0);
    const OwnIdentity me = Identity();
    const bool contractView = Checked(npc::kContractRadio);
    // A participant replaces the trader, branch and user as the search key, so their fields give
    // way to one field of twelve characters, the width of the id in the request.
    if (m_nSelection == kNpParticipant) {
        SetText(npc::kParticipant, "");
        Show(npc::kParticipant, true);
        Show(npc::kParticipantLabel, true);
        if (auto* e = dynamic_cast<CEdit*>(m_pPage->GetDlgItem(npc::kParticipant))) e->SetLimitText(12);
        for (int id : {npc::kContractRadio, npc::kTraderId, npc::kBranch, npc::kBranchLabel, npc::kUser, npc::kUserLabel}) Show(id, false);
        if (!contractView) Show(npc::kTraderLabel, false);
        ClearList();
    } else {
        Show(npc::kParticipant, false);
        Show(npc::kParticipantLabel, false);
        if (me.memberType != 2 || me.userType != kUserTypeCorpManager) {
            Show(npc::kTraderId, true);
            if (!contractView) Show(npc::kTraderLabel, true);
        }
        Show(npc::kBranchLabel, true);
        if (me.memberType != 3) Show(npc::kContractRadio, true);
        for (int id : {npc::kBranch, npc::kUserLabel, npc::kUser}) Show(id, true);
        Show(npc::kAccountLabel, false);
        // The lines above show branch and user for everyone; this hides them again for the manager
        // whose id fields InitIdFields keeps to the trader alone.
        if (me.memberType == 3 && me.userType == kUserTypeCorpManager)
            for (int id : {npc::kBranch, npc::kBranchLabel, npc::kUser, npc::kUserLabel}) Show(id, false);
    }
    auto* account = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kAccount));
    // An account has still to be entered, so the list is emptied and the method returns before
    // validating or loading.
    if (m_nSelection == kNpAccount) {
        Show(npc::kAccountLabel, true);
        Enable(npc::kAccount, true);
        Show(npc::kAccount, true);
        if (account != nullptr) {
            account->SetCurSel(0);
            account->SetWindowText("");
            account->SetFocus();
        }
        ClearList();
        Enable(npc::kStatus, false);
        if (!contractView) ClearTotalsDisplay();
        return;
    }
    if (account != nullptr) account->SetWindowText(LoadString(18108));
    Enable(npc::kAccount, false);
    Enable(npc::kAccountLabel, false);
    Show(npc::kAccount, false);
    m_nValidation = ValidateSelection();
    if (m_nValidation == 0) {
        m_answerLines.clear();
        LoadNetPosition();
    } else {
        ShowStringId(m_nValidation);
    }
    if (contractView && m_nSelection != kNpParticipant) m_pPage->SendMessage(WM_COMMAND, npc::kContractRadio, 0);
}

// Each status filter resets the other combo to its first entry, and both values go back to 0. A
// change is ignored while the contract view is on.
void CNetPositionFO::OnStatusFilter1Changed(uintptr_t wParam, intptr_t) {
    if (HIWORD(wParam) != CBN_SELCHANGE || Checked(npc::kContractRadio)) return;
    m_nPositionFilter = 0;
    m_nSecondFilter = 0;
    if (auto* c = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kFilter2))) c->SetCurSel(0);
    StartNewSeries();
    ValidateAndLoad();
}

void CNetPositionFO::OnStatusFilter2Changed(uintptr_t wParam, intptr_t) {
    if (HIWORD(wParam) != CBN_SELCHANGE || Checked(npc::kContractRadio)) return;
    m_nPositionFilter = 0;
    m_nSecondFilter = 0;
    if (auto* c = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kFilter1))) c->SetCurSel(0);
    StartNewSeries();
    ValidateAndLoad();
}

// The totals are shown but disabled. Quantity and value hold two lines in one control, the net
// value a single one.
void CNetPositionFO::ClearTotalsDisplay() {
    for (int id : {npc::kTotalQty, npc::kTotalValue, npc::kTotalNet}) {
        Show(id, true);
        Enable(id, false);
    }
    SetText(npc::kTotalQty, "0\n0");
    SetText(npc::kTotalValue, "0.00\n0.00");
    SetText(npc::kTotalNet, "0.00");
}

// ---- rights ----

int CNetPositionFO::IsValidText(const std::string& text) {
    // Empty text is valid, so a blank branch or user passes and NpNumber then reads it as 0.
    if (text.empty()) return 1;
    if (text[0] == ' ') return 0;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return 0;
    return 1;
}

// Returns 0 or the string id of the refusal. On the way it stores the trader, branch and user, or
// the participant, that LoadNetPosition and SendNetPositionRequest read later. A participant
// selection leaves the earlier trader, branch and user as they were.
int CNetPositionFO::ValidateSelection() {
    const OwnIdentity me = Identity();
    if (m_nSelection == kNpParticipant) {
        std::string id = Text(npc::kParticipant).substr(0, 12);
        if (id.empty() || id[0] == ' ') return 7086;
        // The participant is looked up as typed and padded to twelve characters only afterwards,
        // for the fixed field of the request. Without a database the participant counts as
        // unknown.
        ldb_participant_info info{};
        if (gApp.m_pDB == nullptr || gApp.m_pDB->GetParticpantInfo(kNpMarket, id.c_str(), &info) != LDB_OK)
            return 10007;
        Enable(npc::kStatus, false);
        id.resize(12, ' ');
        std::memcpy(m_cParticipant, id.data(), 12);
        m_cParticipant[12] = 0;
        m_bParticipantChecked = 1;
        return 0;
    }
    m_bParticipantChecked = 0;
    std::string trader = Text(npc::kTraderId);
    if (trader.empty()) return 8205;
    trader = trader.substr(0, 5);
    trader.resize(5, ' ');
    std::memcpy(m_cTraderId, trader.data(), 5);
    m_cTraderId[5] = 0;
    const std::string branch = Text(npc::kBranch);
    if (!IsValidText(branch)) return 8206;
    // The cap keeps a large number from wrapping into a negative branch: 40000 would be stored as
    // 32767.
    m_nBranchId = static_cast<int16_t>(std::min<int32_t>(NpNumber(branch), INT16_MAX));
    const std::string user = Text(npc::kUser);
    if (!IsValidText(user)) return 8207;
    m_nUserId = NpNumber(user);
    const bool otherMember = trader != me.member;
    // Member types 2 and 4 may ask for another member only as a whole, with branch and user both
    // 0.
    if ((me.memberType == 2 || me.memberType == 4) && otherMember && (m_nBranchId != 0 || m_nUserId != 0))
        return 198;
    // A user is identified within a branch, so a user without one is refused.
    if (m_nUserId != 0 && m_nBranchId == 0) return 8206;
    // The own ids pass with whatever selection is set. For other ids the account selection is
    // refused with 195, while the rest go through.
    if (!otherMember && m_nBranchId == me.branch && m_nUserId == me.userId) return 0;
    return m_nSelection == kNpAccount ? 195 : 0;
}

// Chooses the source of the data from the user's rights and the ids that ValidateSelection stored:
// the local build, the proprietary build or the host. OnHostData calls it again for each further
// page, so the choice has to lead back to the same request while a list is being read.
void CNetPositionFO::LoadNetPosition() {
    const OwnIdentity me = Identity();
    const bool sameMember = std::string(m_cTraderId, 5) == me.member;
    const bool own = m_nBranchId == me.branch && m_nUserId == me.userId && (!me.dealerMode || sameMember) &&
                     !m_bParticipantChecked;
    const bool manager = me.userType == kUserTypeCorpManager || me.userType == kUserTypeAdmin;
    // Branch and user both 0 stand for the whole firm. A manager's participant query is treated
    // alike, whatever branch and user were stored before.
    const bool firm = (m_nBranchId == 0 && m_nUserId == 0) || (manager && m_bParticipantChecked);
    // The host, or the proprietary build where the session sends no manager's query to the host.
    auto ask = [&] {
        if (me.userType == kUserTypeCorpManager && !me.dealerMode && !me.hostFlag)
            BuildFromProData();
        else
            SendNetPositionRequest();
    };
    // The first call only opens the day and cumulative radios and returns without data, leaving
    // the user to choose the period. The radio is then enabled, so the next call asks.
    auto firmLevel = [&] {
        if (!IsEnabled(npc::kDayRadio)) {
            Enable(npc::kDayRadio, true);
            Show(npc::kDayRadio, true);
            Show(npc::kCumulativeRadio, true);
            Enable(npc::kContractRadio, false);
            Show(npc::kContractRadio, false);
            return;
        }
        Enable(npc::kContractRadio, false);
        Show(npc::kContractRadio, false);
        ask();
    };
    // The reverse of the firm level: the period radios close, the contract button comes back, and
    // the question is asked in the same call.
    auto another = [&] {
        if (IsEnabled(npc::kDayRadio)) {
            Enable(npc::kDayRadio, false);
            Show(npc::kDayRadio, false);
            Show(npc::kCumulativeRadio, false);
            Enable(npc::kContractRadio, true);
            Show(npc::kContractRadio, true);
        }
        ask();
    };
    if (me.dealerMode || me.userType == kUserTypeCorpManager || me.userType == kUserTypeBranchManager) {
        // Outside dealer mode a branch manager's branch field is locked to the own branch, so the
        // user id alone decides.
        const bool ownHere = me.userType == kUserTypeBranchManager && !me.dealerMode ? m_nUserId == me.userId : own;
        if (ownHere) {
            if (me.userType == kUserTypeBranchManager && me.memberType == 3 && !me.dealerMode)
                SendNetPositionRequest();
            else if (me.dealerMode && Checked(npc::kContractRadio))
                m_pPage->SendMessage(WM_COMMAND, npc::kContractRadio, 0);
            else
                BuildFromLocalData();
        } else if (firm) {
            firmLevel();
        } else {
            another();
        }
        return;
    }
    if (me.userType == 0) {
        if (me.memberType == 3)
            SendNetPositionRequest();
        else
            BuildFromLocalData();
        return;
    }
    if (me.userType == kUserTypeAdmin) {
        Enable(npc::kContractRadio, false);
        Show(npc::kContractRadio, false);
        if (firm) {
            // As at the firm level, the first call opens the radios and waits; later ones go on to
            // the proprietary build.
            if (!IsEnabled(npc::kCumulativeRadio)) {
                Enable(npc::kDayRadio, true);
                Show(npc::kDayRadio, true);
                Enable(npc::kCumulativeRadio, true);
                Show(npc::kCumulativeRadio, true);
                return;
            }
        } else if (IsEnabled(npc::kDayRadio)) {
            Enable(npc::kCumulativeRadio, false);
            Show(npc::kCumulativeRadio, false);
            Show(npc::kDayRadio, true);
        }
        BuildFromProData();
    }
}

// ---- the host inquiry ----

void CNetPositionFO::SendNetPositionRequest() {
    // One request at a time: a second call while an answer is due does nothing, so a caller
    // wanting a different list must first go through StartNewSeries.
    if (m_bRequestPending) return;
    const OwnIdentity me = Identity();
    std::memset(m_request, 0, sizeof m_request);
    uint8_t* body = m_request + kNpHeader;
    // The participant field is blank rather than zero unless a participant is selected below.
    std::memset(body + 28, ' ', 12);
    // The header in host order, as every request the channel takes.
    std::memcpy(m_request + 10, &kNpRequestCode, 2);
    std::memcpy(m_request + 38, &kNpAnswerLength, 2);
    WriteBE16(body + 10, static_cast<uint16_t>(me.memberType));
    if (me.memberType != 1) std::memcpy(body, me.member.data(), 5);
    std::memcpy(body + 5, m_cTraderId, 5);
    char cumulative = 'N';
    // The period is read from the radios only for a whole firm or a participant. For a single
    // branch or user the request carries 'N' and the stored view period stays unchanged.
    if ((m_nBranchId == 0 && m_nUserId == 0) || m_bParticipantChecked) {
        const bool day = Checked(npc::kDayRadio);
        m_nViewPeriod = day ? 1 : 2;
        cumulative = day ? 'N' : 'Y';
    }
    WriteBE16(body + 12, static_cast<uint16_t>(m_nBranchId));
    WriteBE32(body + 14, static_cast<uint32_t>(m_nUserId));
    // Where the list goes on: 0 for the first page, afterwards the last token of the page before.
    WriteBE32(body + 18, static_cast<uint32_t>(m_lLastToken));
    body[22] = 'A';
    // Three letters without a terminator. A participant leaves them zero and fills its own field;
    // an account selection leaves both as they were prepared.
    switch (m_nSelection) {
    case kNpAll: std::memcpy(body + 23, "ALL", 3); break;
    case kNpProprietary: std::memcpy(body + 23, "PRO", 3); break;
    case kNpAllClients: std::memcpy(body + 23, "CLI", 3); break;
    case kNpParticipant: std::memcpy(body + 28, m_cParticipant, 12); break;
    default: break;
    }
    body[26] = 'D';
    body[27] = static_cast<uint8_t>(cumulative);
    // Marked before posting, because OnHostData reads an answer only while a request is pending; a
    // failed post takes the mark back.
    m_bRequestPending = 1;
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Pages are counted only while the day radio is enabled, so the message comes with the request
    // that follows the first counted page.
    if (m_nPagesReceived == 1) ShowStatus(std::string(68, ' ') + "Sending Request to host..");
    m_bRequestSent = 1;
    HWND channel = gApp.GetChannelWindowHandle(kNpMarket);
    if (channel == nullptr ||
        !gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, m_request, static_cast<WORD>(sizeof m_request))) {
        // Nothing went: a later refresh may ask again.
        m_bRequestPending = 0;
        SetCursor(nullptr);
    }
}

int CNetPositionFO::OnHostData(uintptr_t wParam, intptr_t lParam) {
    const void* data = nullptr;
    // After a successful lock every path must run on to ReleaseMessage at the end, so the code
    // below has no early return.
    if (!gApp.m_Utility.LockMessage(static_cast<LPARAM>(lParam), &data, 1)) return 1;
    const auto* msg = static_cast<const uint8_t*>(data);
    const int length = static_cast<int>(HIWORD(wParam));
    // Only a net-position page is read; a market inquiry's answer routed here changes nothing.
    const bool page = msg != nullptr && length >= kNpHeader && NpHostOrder16(msg, 10) == kNpAnswerCode;
    // A page of a list the dealer has left, or one nobody here asked for (the portfolio monitor's
    // comes here too), would add another view's rows and ask for more: it is dropped.
    const bool abandoned = page && m_nAbandonedAnswers > 0;
    if (abandoned) --m_nAbandonedAnswers;
    if (page && !abandoned && m_bRequestPending) {
        // Cleared before the page is read, since LoadNetPosition below may ask for the next one
        // and SendNetPositionRequest refuses while a request is pending.
        m_bRequestPending = 0;
        SetCursor(nullptr);
        Enable(npc::kStatus, true);
        const int16_t error = NpHostOrder16(msg, 12);
        // An error ends the list: what is shown and the lines gathered from earlier pages are both
        // discarded, so no partial list appears.
        if (error != 0) {
            ClearList();
            for (int id : {npc::kTotalQty, npc::kTotalValue, npc::kTotalNet}) Enable(id, false);
            std::string text;
            if (error == kNpErrorBranchManager)
                text = "Branch Manager can not view Net Position of Corporate Manager";
            else
                CUtility::GetHostErrorTextString(msg, text, kNpMarket, TRUE, static_cast<size_t>(length));
            ShowStatusText(npc::kStatus, text);
            m_answerLines.clear();
        } else {
            const int32_t before = m_lLastToken;
            // A page whose last token does not rise repeats what came: it ends the list unread.
            const int count = length >= kNpHeader + 2 ? static_cast<int16_t>(ReadBE16(msg + kNpHeader)) : 0;
            const int present = length >= kNpHeader + 2 ? (length - kNpHeader - 2) / kNpRecordSize : 0;
            const int last = std::min(count, present);
            // With 500 as the token before, a page ending at 480 or at 500 is a repeat, and one
            // ending at 620 is new. On a first page the token is 0 and the test does not apply.
            const bool repeated =
                before != 0 && last > 0 &&
                static_cast<int32_t>(ReadBE32(msg + kNpHeader + 2 + (last - 1) * kNpRecordSize)) <= before;
            if (repeated)
                m_nAnswerCount = 0;
            else
                OnNetPositionAnswer(msg, length);
            // Another page is asked for only if this one held records and moved the token on, so
            // the exchange cannot go round for ever. After a page ending at 900 the request
            // carries 900; an empty answer to it sets the end mark.
            if (!m_bEndOfList && m_nAnswerCount > 0 && m_lLastToken > before) {
                m_nAnswerCount = 0;
                LoadNetPosition();
            } else {
                // The end of the list, or a page that would only repeat itself.
                if (!m_bEndOfList) ShowStatus(LoadString(61235));
                // The gathered lines reach the list box only here, all pages together. The end
                // mark is lowered for the next series.
                ClearList();
                m_bEndOfList = 0;
                for (const std::string& line : m_answerLines) AddLine(line);
                m_answerLines.clear();
            }
        }
    }
    gApp.m_Utility.ReleaseMessage(static_cast<LPARAM>(lParam), 1);
    return 1;
}

// Reads one page into three text lines per known token and leaves the results in members: the
// record count, the last token and, for an empty page, the end mark. OnHostData decides from these
// whether to go on.
void CNetPositionFO::OnNetPositionAnswer(const uint8_t* msg, int length) {
    for (int id : {npc::kTotalQty, npc::kTotalValue, npc::kTotalNet}) {
        Show(id, false);
        SetText(id, "");
        Enable(id, false);
    }
    if (length < kNpHeader + 2) {
        m_nAnswerCount = 0;
    } else {
        const int claimed = static_cast<int16_t>(ReadBE16(msg + kNpHeader));
        const int present = (length - kNpHeader - 2) / kNpRecordSize;
        // The count is held to the records the message has room for: 202 bytes leave 160 after the
        // header and the count, so a claim of 50 is cut to 10. A negative claim becomes 0.
        m_nAnswerCount = static_cast<int16_t>(std::clamp(claimed, 0, present));
    }
    if (m_nAnswerCount == 0) {
        ShowStatus(LoadString(61235));
        m_bEndOfList = 1;
        SetCursor(nullptr);
        return;
    }
    if (m_nPagesReceived == 0) ClearList();
    if (IsEnabled(npc::kDayRadio)) ++m_nPagesReceived;
    // The cumulative caption appears only when branch and user are both 0 and the day radio is not
    // checked.
    const bool dayCaption = m_nBranchId != 0 || m_nUserId != 0 || Checked(npc::kDayRadio);
    Show(npc::kDayCaption, dayCaption);
    Show(npc::kCumulativeCaption, !dayCaption);
    for (int i = 0; i < m_nAnswerCount; ++i) {
        uint8_t rec[kNpRecordSize];
        // The bytes are swapped in a copy, as the locked message is read-only here.
        std::memcpy(rec, msg + kNpHeader + 2 + i * kNpRecordSize, kNpRecordSize);
        SwapAnswerRecord(rec);
        int32_t token = 0, quantity = 0;
        double value = 0;
        std::memcpy(&token, rec, 4);
        std::memcpy(&quantity, rec + 4, 4);
        std::memcpy(&value, rec + 8, 8);
        // Taken before the lookup below can skip the record. Otherwise a page ending in an unknown
        // token would leave the series at an older place.
        if (i == m_nAnswerCount - 1) m_lLastToken = token;
        ldb_security_info sec{};
        // A token the master lacks is skipped alone.
        if (gApp.m_pDB == nullptr || gApp.m_pDB->GetSecInfo(token, &sec) != LDB_OK) continue;
        char expiry[16] = {};
        CUtility::SecondsToDateText(sec.lExpiryDate, expiry);
        // The master's fields have fixed widths and may lack a terminator when full, so each
        // length is bounded by its field.
        const std::string instrument = NpTrim(std::string(sec.cInstrumentName, strnlen(sec.cInstrumentName, 6)));
        const std::string symbol = NpTrim(std::string(sec.cSymbol, strnlen(sec.cSymbol, 10)));
        const std::string optionType = NpTrim(std::string(sec.cOptionType, strnlen(sec.cOptionType, 2)));
        char line1[200];
        // Futures, and contracts with an empty or "XX" option type, get a line without strike and
        // option type.
        if (instrument.rfind("FUT", 0) == 0 || optionType.empty() || optionType == "XX") {
            std::snprintf(line1, sizeof line1, "%-6s %-10s %-11s ", instrument.c_str(), symbol.c_str(), expiry);
        } else {
            std::string fmt;
            BuildFloatFormat(fmt, 7, gApp.m_Utility.GetSymbolPrecision(symbol), FALSE);
            char strike[32];
            // The strike is stored in hundredths: 125050 is 1250.50, shown with the symbol's own
            // number of decimals.
            std::snprintf(strike, sizeof strike, fmt.c_str(), sec.lStrikePrice / 100.0);
            std::snprintf(line1, sizeof line1, "%-6s %-10s %-11s %-11s %2s ", instrument.c_str(), symbol.c_str(),
                          expiry, strike, optionType.c_str());
        }
        // The host's value is in hundredths with its own sign; below a lakh it shows as 0.
        const int64_t hundredths = std::llround(value);
        // The limit of 100000 is one hundredth of a lakh, the least that two decimals can show.
        // The sign is turned round: 25000000 is two and a half lakh and prints as -2.50.
        const int64_t shown = (hundredths > -100000 && hundredths < 100000) ? 0 : -hundredths;
        const int64_t lakhHundredths = PaiseToLakhHundredths(shown);
        char line2[200];
        std::snprintf(line2, sizeof line2, "%s%9d   %9.2f", std::string(63, ' ').c_str(), quantity,
                      static_cast<double>(lakhHundredths) / 100.0);
        m_answerLines.emplace_back(line1);
        m_answerLines.emplace_back(line2);
        // The rule is two characters longer than the line above it: 63 blanks, 9 for the quantity,
        // 3 blanks and 9 for the value make 84, so 86 underscores.
        m_answerLines.emplace_back(std::strlen(line2) + 2, '_');
    }
    if (CWidgetWnd* c = m_pPage->GetDlgItem(npc::kSelection)) c->SetFocus();
}
