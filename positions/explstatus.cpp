// The exercise sheet's status page: search fields, the local and host listings and their lines.
#include "positions/explstatus.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "positions/expldlg.h"
#include "positions/explprint.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/marketsession.h"
#include "session/windowtypes.h"

namespace st = explstatusctl;

namespace {

// Index into gApp.m_MarketSession for every session value this page reads. The local database
// queries carry the same number in nMarket.
constexpr int kExPlStatusMarket = 1;
// Cap for a listed line. OnDoubleClick applies it again after it has appended the hidden part, so
// the line handed to the entry page keeps to it too.
constexpr size_t kExPlLineMax = 150;

const CMarketSession& ExPlStatusSession() { return gApp.m_MarketSession[kExPlStatusMarket]; }

// Takes at most the first five characters of the broker id and drops trailing blanks, so "ABC  "
// becomes "ABC". Blanks in front stay, which is one reason to compare ids through
// ExPlStatusSameIds rather than with ==.
std::string ExPlStatusOwnMember() {
    std::string id = ExPlStatusSession().GetShared().strBrokerId;
    id = id.substr(0, std::min<size_t>(id.size(), 5));
    while (!id.empty() && id.back() == ' ') id.pop_back();
    return id;
}

int ExPlStatusOwnUser() { return ExPlStatusSession().m_nUserId.Load(); }
int ExPlStatusOwnBranch() { return ExPlStatusSession().GetShared().nBranchNumber; }

// The own user id the page shows: the control user's for a dealer named by one.
int ExPlStatusShownUser() {
    // This id goes into the user field when the page opens. Tests for the own user, as in
    // AsksLocalDatabase and BuildExPlListLine, use ExPlStatusOwnUser instead, so for these logon
    // types the two may differ.
    const int32_t control = ExPlStatusSession().m_nLogonType;
    if (control == 1 || control == 2 || control == 4 || control == 5) return ExPlStatusSession().m_nLogonUserId;
    return ExPlStatusOwnUser();
}

// No logon answer carries the session's corporate flag yet: it stays clear.
constexpr bool kExPlCorporateFlag = false;

// Looks at no more than n characters, so a record field filled to its last byte without a
// terminator can be passed. Blanks go from both ends and stay inside: "  A 1 " becomes "A 1".
std::string ExPlStatusCut(const char* text, size_t n) {
    std::string s(text, strnlen(text, n));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t lead = 0;
    while (lead < s.size() && s[lead] == ' ') ++lead;
    return s.substr(lead);
}

// Clears the whole array first and copies at most N - 1 characters, so the text is terminated and
// no rest of an older value stays behind it. Longer text is cut without notice.
template <size_t N>
void ExPlStatusPut(char (&to)[N], const std::string& from) {
    std::memset(to, 0, N);
    std::memcpy(to, from.data(), std::min(N - 1, from.size()));
}

// Widens but does not cut: text longer than the width comes back whole and pushes the columns
// after it to the right.
std::string ExPlStatusPad(const std::string& text, size_t width) {
    std::string s = text;
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

// Compares without regard to padding, because ids reach this page both from blank-filled records
// and from trimmed edit fields.
bool ExPlStatusSameIds(const std::string& a, const std::string& b) {
    return CUtility::CompareTrimmedCodes(a.c_str(), b.c_str()) == 0;
}

}  // namespace

// Builds the text by character position, and the same text is later handed to the entry page as
// the current line. Counted from 0, the kind is at 0, the number at 1, the quantity at 19, the
// account at 30, the participant at 41 and the exercise choice at 54. Moving or widening a column
// changes what a reader of the line finds there.
std::string BuildExPlListLine(const EXPL_DISPLAY_ROW& row, ExPlRowSource source, bool activityLog,
                              const EXPL_ENTRY_DATA& sel) {
    const std::string own = ExPlStatusOwnMember();
    const int16_t memberType = ExPlStatusSession().MemberType();
    std::string line(1, row.cKind);
    char number[48];
    // The number is held as a double and printed without decimals. Kind letter and 15 digits
    // together give the 16 characters that the page's number field accepts.
    std::snprintf(number, sizeof number, "%.0f", row.dExPLNumber);
    line += ExPlStatusPad(number, 15);
    line += " ";
    line += "  ";
    line += ExPlStatusPad(std::to_string(row.lQuantity), 9);
    line += "  ";
    line += ExPlStatusPad(ExPlStatusCut(row.cAccount, sizeof row.cAccount), 10);
    line += " ";
    const std::string participant = ExPlStatusCut(row.cParticipant, sizeof row.cParticipant);
    // A participant from a host row is cut to 12 characters, while one from the database is padded
    // but kept whole.
    line += source == ExPlRowSource::Database ? ExPlStatusPad(participant, 12) : ExPlStatusPad(participant, 12).substr(0, 12);
    line += " ";
    // Only an exercise line has these two characters. On a line of the other kind the time
    // therefore starts at 57 instead of 59.
    if (row.cKind == 'E') line += row.iExerciseChoice == 1 ? "Ex" : "Dx";
    char time[16] = {};
    CUtility::SecondsToTimeText(row.lTime, time);
    line += "   ";
    line += time;
    line += "  ";
    const std::string rowTM = ExPlStatusCut(row.cRowTMId, sizeof row.cRowTMId);
    const std::string user = ExPlStatusCut(row.cUser, sizeof row.cUser);
    const std::string branch = ExPlStatusCut(row.cBranch, sizeof row.cBranch);
    if (source == ExPlRowSource::Database) {
        const std::string selTM = ExPlStatusCut(sel.cTMId, sizeof sel.cTMId);
        // The search values are compared as numbers, so a blank user or branch counts as 0.
        const bool ownUserAndBranch = std::atoi(sel.cUserId) == ExPlStatusOwnUser() &&
                                      std::atoi(sel.cBranch) == ExPlStatusOwnBranch();
        // The condition covers both tests before the question mark. A search for another member,
        // or for exactly the own user and branch, shows the row's TM id; a search for the own
        // member with any other user or branch shows who entered the row.
        line += !ExPlStatusSameIds(selTM, own) || ownUserAndBranch ? ExPlStatusPad(rowTM, 5) : user;
        line += "   ";
    } else {
        // Outstanding rows, and log rows that carry a branch, show one id: the TM id for branch
        // "0", otherwise a choice by member type. Type 4 sees the user on its own member's rows
        // and the TM id on those of others.
        if (!activityLog || !branch.empty()) {
            if (branch == "0") line += rowTM;
            else if (memberType == 4) line += !ExPlStatusSameIds(rowTM, own) ? rowTM : user;
            else if (memberType == 3) line += rowTM;
            else line += user;
        } else if (memberType == 3 || (memberType == 4 && !ExPlStatusSameIds(rowTM, own))) {
            // From here on the log row has no branch. Member type 3, and type 4 on another
            // member's row, get the TM id.
            line += ExPlStatusPad(rowTM, 7);
        } else if (std::atoi(user.c_str()) != 0) {
            // atoi gives 0 for an empty or non-numeric user, so such a row falls through to the id
            // of the answer itself.
            line += ExPlStatusPad(user, 7);
        } else {
            // The answer's TM id is listed only when it is the own member; otherwise the column
            // gets nothing but the closing blank.
            const std::string answerTM = ExPlStatusCut(row.cAnswerTMId, sizeof row.cAnswerTMId);
            if (ExPlStatusSameIds(answerTM, own)) {
                const size_t width = rowTM.size() < 9 ? 9 - rowTM.size() : 0;
                line += ExPlStatusPad(answerTM, width);
            }
        }
        line += " ";
    }
    if (activityLog) {
        // The two sources number their states differently. State 3 is a cancellation in the
        // database, but from the host it is still an entry or a modification, told apart by the
        // first-entry flag, and 4 is the cancellation.
        if (source == ExPlRowSource::Database)
            line += row.iState == 1 ? "O" : row.iState == 2 ? "M" : row.iState == 3 ? "C" : "";
        else if (row.iState >= 1 && row.iState <= 3)
            line += (row.iFlags & kExPlRowFirstEntry) != 0 ? "O" : "M";
        else if (row.iState == 4)
            line += "C";
    }
    if (line.size() > kExPlLineMax) line.resize(kExPlLineMax);
    return line;
}

CExPlStatus::CExPlStatus(CExPlDlg* sheet) : CPropPageTemplate(resources::IDD_EXPL_STATUS, 0), m_pSheet(sheet) {}

// OnDestroy clears m_bRegistered, so this unregisters only a page whose window was not taken down
// that way. SessionExists is asked first because gApp is used here.
CExPlStatus::~CExPlStatus() {
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_EXPL_STATUS, this);
}

// Gives null when the control is missing or of another class, which is why the callers test the
// result.
CListCtrl* CExPlStatus::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(st::kList)); }

BOOL CExPlStatus::OnInitDialog() {
    CPropPageTemplate::OnInitDialog();
    m_dTotal = 0;
    m_bRegistered = gApp.RegisterWindow(WT_EXPL_STATUS, this) >= 0;
    // The line belongs to a double click. Clearing it keeps one from an earlier use of the page
    // from being taken for the current one.
    m_strCurrentLine.clear();
    m_pSheet->Resize();
    // The order in this list matters, not the size of the ids: EnableRange works from one position
    // to another. From 1034 to 1042 it reaches 1034, 1090, 1091, 1092, 1093, 1047, 1040 and 1042,
    // so moving an entry changes which controls a range covers.
    m_Controls = {1098, 1097, 1096, 1095, 1094, 1034, 1090, 1091, 1092, 1093, 1047, 1040, 1042, 1043,
                  1044, 1099, 1100, 1101, 1102, 1111, 1018, 1135, 1103, 1126, 1128, 1129, 1127, 1130};
    // The 16 for the request number is the kind letter plus 15 digits, the length that
    // ValidateSearch asks for.
    const struct {
        int id;
        int limit;
    } limits[] = {{st::kCMId, 5}, {st::kTMId, 5}, {st::kBranch, 3}, {st::kUser, 5}, {st::kNumber, 16}};
    for (const auto& l : limits)
        if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(l.id))) e->LimitText(l.limit);
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(st::kAccount))) c->LimitText(10);
    LimitContractFields();
    // Selection and contract live in the sheet and are shared with its other parts, so they are
    // emptied before the market watch contract is put into them.
    m_pSheet->m_Selection = EXPL_ENTRY_DATA{};
    m_pSheet->m_Contract = ldb_security_info{};
    CheckRadioButton(st::kOutstanding, st::kActivityLog, st::kOutstanding);

    // The contract selected in the market watch; a contract of the "S" market is not taken.
    CONTRACT_SELECTION rec{};
    gApp.m_Utility.GetSelectedContract(&rec);
    if (rec.cMarketLetter[0] == 'S') rec = CONTRACT_SELECTION{};
    const std::string instrument = ExPlStatusCut(rec.cInstrumentName, sizeof rec.cInstrumentName);
    // No instrument gives 0, which the test below treats like the numbers up to 200: there is no
    // contract to start from.
    const int number = instrument.empty() ? 0 : CExPL::GetInstrumentNumber(instrument.c_str());
    // A contract numbered above 200 opens the page whether or not the session is active. Without
    // one the page opens only in an active session, and then with empty contract fields; otherwise
    // the user gets a message and the lists stay unfilled.
    if (number > 200 || ExPlStatusSession().m_bActive.Load() != 0) {
        if (number <= 200) rec = CONTRACT_SELECTION{};
        EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
        ExPlStatusPut(sel.cInstrument, ExPlStatusCut(rec.cInstrumentName, sizeof rec.cInstrumentName));
        ExPlStatusPut(sel.cSymbol, ExPlStatusCut(rec.cSymbol, sizeof rec.cSymbol));
        ExPlStatusPut(sel.cExpiry, ExPlStatusCut(rec.cExpiryDate, sizeof rec.cExpiryDate));
        ExPlStatusPut(sel.cStrike, ExPlStatusCut(rec.cStrikePrice, sizeof rec.cStrikePrice));
        ExPlStatusPut(sel.cOptionType, ExPlStatusCut(rec.cOptionType, sizeof rec.cOptionType));
        sel.iMarketType = 1;
        // The selection must be complete by now, since this call shows it, looks up its closing
        // price and, for an option, fetches at once.
        InitialiseFromContract(true);
        // Comes after InitialiseFromContract, which enables whole ranges of controls. A request
        // number beginning with P can still check this button in SearchDatabase.
        if (CWidgetWnd* pl = GetDlgItem(st::kPl)) pl->EnableWindow(FALSE);
    } else {
        CUtility::ShowMessageBox(this, 0, MB_OK | MB_ICONINFORMATION, 0, CUtility::LoadStringText(65082).c_str());
    }
    return TRUE;
}

// The first entry is a prompt, not an account: RefreshContract and ReadSearchFields turn the text
// "ACCOUNT" into an empty account. Without a database the prompt is the only entry.
void FillExPlAccountCombo(CComboBox& c) {
    c.ResetContent();
    c.AddString("ACCOUNT");
    std::vector<ldb_client_info> clients;
    if (gApp.m_pDB != nullptr) gApp.m_pDB->ReadAllClientInfo(clients);
    // Ten characters is also the limit that OnInitDialog sets for typing into the page's account
    // field.
    for (const ldb_client_info& client : clients) c.AddString(ExPlStatusCut(client.cAccountNumber, 10));
    c.SetCurSel(0);
}

void CExPlStatus::FillAccountCombo() {
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(st::kAccount))) FillExPlAccountCombo(*c);
}

// The choice is stored as item data and read back from there, so code that needs it does not
// depend on the position or the wording of an entry.
void CExPlStatus::FillOwnerChoices() {
    auto* c = dynamic_cast<CComboBox*>(GetDlgItem(st::kOwner));
    if (c == nullptr) return;
    c->ResetContent();
    const struct {
        UINT text;
        ExPlOwnerChoice choice;
    } items[] = {{18090, ExPlOwnerChoice::All},
                 {18091, ExPlOwnerChoice::Proprietary},
                 {18092, ExPlOwnerChoice::AllClients},
                 {18093, ExPlOwnerChoice::Account}};
    for (const auto& item : items) {
        const int i = c->AddString(CUtility::LoadStringText(item.text));
        // The index comes from AddString itself, and a negative one means that the entry was not
        // added.
        if (i >= 0) c->SetItemData(i, static_cast<DWORD_PTR>(item.choice));
    }
    c->SetCurSel(0);
}

// Fills the combos first, because ShowContract selects in them, and then looks up the price of the
// contract shown. The id fields are set up after the ranges are enabled, so that their
// restrictions are not undone.
void CExPlStatus::InitialiseFromContract(bool) {
    FillAccountCombo();
    if (CListCtrl* list = List()) {
        RECT r{};
        list->GetClientRect(&r);
        // One column carries the whole line. It is three pixels narrower than the client area, so
        // 400 gives 397, and at least 10 wide if the list has no real size yet.
        list->InsertColumn(0, "", LVCFMT_CENTER, std::max<int>(10, static_cast<int>(r.right - r.left) - 3));
    }
    FillMarketTypeCombo(0);
    FillInstrumentCombo(controls::CSF_FUTURES | controls::CSF_OPTIONS);
    const int option = ShowContract(m_pSheet->m_Selection);
    EnableRange(1034, 1042, true);
    EnableRange(1090, 1093, true);
    ShowClosingPrice();
    // Must run before ShowIdFieldsByMemberType: for a corporate manager this call locks the TM id,
    // and the next one opens it again unless the member type is 1.
    EnableIdFieldsByUserType();
    ShowIdFieldsByMemberType();
    if (CWidgetWnd* print = GetDlgItem(st::kPrint)) print->EnableWindow(FALSE);
    // These defaults are search values too, since ReadSearchFields reads them back. Member type 3
    // starts without them; the other types start with their own member, branch and user.
    if (ExPlStatusSession().MemberType() == 3) {
        for (int id : {st::kTMId, st::kBranch, st::kUser}) SetDlgItemText(id, "");
    } else {
        SetDlgItemText(st::kTMId, ExPlStatusOwnMember());
        SetDlgItemText(st::kBranch, std::to_string(ExPlStatusOwnBranch()));
        SetDlgItemText(st::kUser, std::to_string(ExPlStatusShownUser()));
    }
    FillOwnerChoices();
    if (CWidgetWnd* account = GetDlgItem(st::kAccount)) {
        // Stays empty and locked until OnOwnerChanged sees the choice by account.
        account->SetWindowText("");
        account->EnableWindow(FALSE);
    }
    // The Next button serves as a second fetch button: OnWizardNext searches and keeps the page.
    m_pSheet->SetWizardButtons(PSWIZB_NEXT);
    CheckRadioButton(st::kEx, st::kPl, st::kEx);
    m_HiddenParts.clear();
    // An option contract is searched for at once. For a futures contract fetching, adding and
    // printing are turned off, which leaves the exit button as the default.
    if (option) {
        if (CWidgetWnd* fetch = GetDlgItem(st::kFetch)) fetch->EnableWindow(TRUE);
        SetDefID(st::kFetch);
        OnFetch();
    } else {
        for (int id : {st::kFetch, st::kAdd, st::kPrint})
            if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
        if (CWidgetWnd* exit = GetDlgItem(st::kExit)) exit->EnableWindow(TRUE);
        SetDefID(st::kExit);
        ShowMessage("Exercise Options not available for Futures Contract.", controls::IDC_CS_INSTRUMENT);
    }
}

// Shows a contract in the search fields and tells the caller whether it can be exercised: 1 with
// strike and option type open, 0 with both locked for a futures contract.
int CExPlStatus::ShowContract(const EXPL_ENTRY_DATA& shown) {
    // Works on a copy because callers pass the sheet's own selection, which is written further
    // down and may change when the instrument does.
    const EXPL_ENTRY_DATA s = shown;
    EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    // Kept when the combo has no matching instrument. The page then behaves as for an option,
    // since only numbers below 1001 lock strike and option type.
    int number = 1001;
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(controls::IDC_CS_INSTRUMENT))) {
        const std::string instrument = ExPlStatusCut(s.cInstrument, sizeof s.cInstrument);
        // An empty instrument gives -1, which both skips the search in the combo and stays out of
        // the range 1 to 200 that brings up the capital market message.
        const int code = instrument.empty() ? -1 : CExPL::GetInstrumentNumber(instrument.c_str());
        int found = -1;
        for (int i = 0; i < c->GetCount() && code > 0; ++i)
            if (static_cast<int16_t>(c->GetItemData(i)) == code) found = i;
        if (found >= 0) {
            c->SetCurSel(found);
            number = code;
        } else if (code >= 1 && code <= 200) {
            CUtility::ShowMessageBox(this, 0, MB_OK | MB_ICONINFORMATION, 0,
                                     "Exercise not available for Capital Market securities.");
        }
    }
    // Runs even if nothing was selected above, and before the fields are written, so that whatever
    // it does to them is replaced by the contract passed in.
    OnSelChangeInstrument();
    std::memcpy(sel.cInstrument, s.cInstrument, sizeof sel.cInstrument);
    std::memcpy(sel.cSymbol, s.cSymbol, sizeof sel.cSymbol);
    std::memcpy(sel.cStrike, s.cStrike, sizeof sel.cStrike);
    std::memcpy(sel.cExpiry, s.cExpiry, sizeof sel.cExpiry);
    std::memcpy(sel.cOptionType, s.cOptionType, sizeof sel.cOptionType);
    if (auto* market = dynamic_cast<CComboBox*>(GetDlgItem(controls::IDC_CS_MARKET_TYPE))) market->SetCurSel(0);
    SetDlgItemText(controls::IDC_CS_SYMBOL, ExPlStatusCut(s.cSymbol, sizeof s.cSymbol));
    SetDlgItemText(controls::IDC_CS_EXPIRY, ExPlStatusCut(s.cExpiry, sizeof s.cExpiry));
    auto* option = dynamic_cast<CComboBox*>(GetDlgItem(controls::IDC_CS_OPTION_TYPE));
    CWidgetWnd* strike = GetDlgItem(controls::IDC_CS_STRIKE);
    if (number < 1001) {
        if (option != nullptr) option->SetWindowText(ExPlStatusCut(s.cOptionType, sizeof s.cOptionType));
        if (strike != nullptr) strike->EnableWindow(FALSE);
        if (option != nullptr) option->EnableWindow(FALSE);
        return 0;
    }
    if (strike != nullptr) {
        strike->EnableWindow(TRUE);
        strike->SetWindowText(ExPlStatusCut(s.cStrike, sizeof s.cStrike));
    }
    if (option != nullptr) {
        option->EnableWindow(TRUE);
        option->ResetContent();
        for (const char* type : {"ALL", "CA", "CE", "PA", "PE"}) option->AddString(type);
        // A type that is not among the five, such as an empty one, falls back to the first entry,
        // "ALL".
        const int at = option->FindStringExact(-1, ExPlStatusCut(s.cOptionType, sizeof s.cOptionType));
        option->SetCurSel(at >= 0 ? at : 0);
    }
    if (CWidgetWnd* fetch = GetDlgItem(st::kFetch)) fetch->EnableWindow(TRUE);
    return 1;
}

// Rebuilds the page from the sheet's selection, for instance after its contract has changed. Owner
// and account are the exception: they are taken from the controls into the selection, so the
// user's choice there survives.
void CExPlStatus::RefreshContract() {
    EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    sel.iMarketType = 1;
    if (auto* owner = dynamic_cast<CComboBox*>(GetDlgItem(st::kOwner)); owner != nullptr && owner->GetCurSel() >= 0)
        sel.iOwner = static_cast<int16_t>(owner->GetItemData(owner->GetCurSel()));
    std::string account;
    GetDlgItemText(st::kAccount, account);
    ExPlStatusPut(sel.cAccount, account == "ACCOUNT" ? std::string() : account);
    FillInstrumentCombo(controls::CSF_FUTURES | controls::CSF_OPTIONS);
    const int option = ShowContract(sel);
    ShowClosingPrice();
    EnableIdFieldsByUserType();
    ShowIdFieldsByMemberType();
    SetDlgItemText(st::kUser, ExPlStatusCut(sel.cUserId, sizeof sel.cUserId));
    SetDlgItemText(st::kBranch, ExPlStatusCut(sel.cBranch, sizeof sel.cBranch));
    // A number left in the field would be read by the next fetch and turn a search by contract
    // into a search by number.
    SetDlgItemText(st::kNumber, "");
    m_HiddenParts.clear();
    if (option) OnFetch();
}

// Resolves the selection to a token and shows the closing price. ValidateSearch relies on it to
// check the contract, so a failure is reported through m_strMessage, and the token and contract
// record are then left as they were.
void CExPlStatus::ShowClosingPrice() {
    EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    ldb_security_info sec{};
    if (CExPL::LookupContract(sel, &sec) == 0) {
        m_strMessage = "Invalid Contract";
        return;
    }
    // ReadSearchFields clears the token with the rest of the selection, so each successful lookup
    // has to put it back.
    sel.lToken = sec.lToken;
    sel.iContractWord = sec.iCALevel;
    m_pSheet->m_Contract = sec;
    m_pSheet->m_lSelectedToken = sec.lToken;
    // The capital market's record of the underlying: its closing price is the first number after
    // the token.
    ldb_cmmarket_info cm{};
    // The price stays 0, and the field shows "0", when there is no database, no record for the
    // underlying or no price in it.
    int32_t price = 0;
    if (gApp.m_pDB != nullptr && gApp.m_pDB->ReadCMMktInfoByToken(&sec.lAssetToken, &cm, 1) == 0)
        std::memcpy(&price, cm.Rest, sizeof price);
    char text[32] = "0";
    // Prices are whole hundredths: 12345 is shown as 123.45, right-aligned in ten characters.
    if (price != 0) std::snprintf(text, sizeof text, "%10.2f", price / 100.0);
    ExPlStatusPut(sel.cClosingPrice, text);
    SetDlgItemText(st::kClosePrice, text);
}

// Only locks fields and does not unlock any. A user type not named here keeps the fields as they
// are.
void CExPlStatus::EnableIdFieldsByUserType() {
    const int16_t userType = ExPlStatusSession().m_nUserType;
    auto enable = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
    };
    if (userType == 0 || userType == kUserTypeInquiry) enable({st::kTMId, st::kCMId, st::kBranch, st::kUser}, false);
    else if (userType == kUserTypeCorpManager) enable({st::kTMId}, false);
    else if (userType == kUserTypeBranchManager) enable({st::kTMId, st::kCMId, st::kBranch}, false);
}

// The CM id is hidden first and brought back for a corporate manager whose member type is not 1.
// There it is fixed to the own member, while the TM id is opened for choosing another one.
void CExPlStatus::ShowIdFieldsByMemberType() {
    const int16_t memberType = ExPlStatusSession().MemberType();
    auto show = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            if (CWidgetWnd* w = GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show({st::kCMId, st::kCMIdLabel}, false);
    if (memberType == 3) show({st::kBranch, st::kUser, st::kBranchLabel, st::kUserLabel}, false);
    if (memberType != 1 && ExPlStatusSession().m_nUserType == kUserTypeCorpManager) {
        show({st::kCMId, st::kCMIdLabel}, true);
        SetDlgItemText(st::kCMId, ExPlStatusOwnMember());
        if (CWidgetWnd* cm = GetDlgItem(st::kCMId)) cm->EnableWindow(FALSE);
        if (CWidgetWnd* tm = GetDlgItem(st::kTMId)) tm->EnableWindow(TRUE);
    }
}

// With first and last both 0 the whole list is switched; with last 0 only first is. An id that is
// not in the list, or a last that stands before first, changes nothing.
void EnableExPlControlRange(CDialog& page, const std::vector<int>& controls, int first, int last, bool enable) {
    size_t from = 0, to = controls.size();
    if (first != 0 || last != 0) {
        const auto a = std::find(controls.begin(), controls.end(), first);
        if (a == controls.end()) return;
        from = static_cast<size_t>(a - controls.begin());
        // Positions are half open, so one past the wanted control: a range from position 5 to
        // position 12 runs over eight controls.
        to = from + 1;
        if (last != 0) {
            const auto b = std::find(controls.begin(), controls.end(), last);
            if (b == controls.end()) return;
            to = static_cast<size_t>(b - controls.begin()) + 1;
        }
    }
    for (size_t i = from; i < to; ++i)
        if (CWidgetWnd* w = page.GetDlgItem(controls[i])) w->EnableWindow(enable ? TRUE : FALSE);
}

void CExPlStatus::EnableRange(int first, int last, bool enable) {
    EnableExPlControlRange(*this, m_Controls, first, last, enable);
}

// Focus 0 leaves the focus where it is, and a locked or missing control is passed over, so callers
// may name a field that the user's type has disabled.
void CExPlStatus::ShowMessage(const std::string& text, int focus) {
    SetDlgItemText(st::kMessage, text);
    if (focus != 0)
        if (CWidgetWnd* w = GetDlgItem(focus); w != nullptr && w->IsWindowEnabled()) GotoDlgCtrl(w);
}

void CExPlStatus::ReadSearchFields() {
    EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    // Everything is cleared, the token and contract word included, and those two are not read back
    // here. They are set again once ShowClosingPrice has found the contract.
    sel = EXPL_ENTRY_DATA{};
    std::string text;
    GetDlgItemText(st::kClosePrice, text);
    ExPlStatusPut(sel.cClosingPrice, text);
    sel.iMarketType = 1;
    GetDlgItemText(controls::IDC_CS_SYMBOL, text);
    ExPlStatusPut(sel.cSymbol, ExPlStatusCut(text.c_str(), text.size()));
    GetDlgItemText(controls::IDC_CS_INSTRUMENT, text);
    ExPlStatusPut(sel.cInstrument, ExPlStatusCut(text.c_str(), text.size()));
    GetDlgItemText(controls::IDC_CS_STRIKE, text);
    ExPlStatusPut(sel.cStrike, ExPlStatusCut(text.c_str(), text.size()));
    GetDlgItemText(controls::IDC_CS_EXPIRY, text);
    ExPlStatusPut(sel.cExpiry, ExPlStatusCut(text.c_str(), text.size()));
    GetDlgItemText(controls::IDC_CS_OPTION_TYPE, text);
    ExPlStatusPut(sel.cOptionType, ExPlStatusCut(text.c_str(), text.size()));
    GetDlgItemText(st::kNumber, text);
    ExPlStatusPut(sel.cExPLNumberText, ExPlStatusCut(text.c_str(), text.size()));
    // Skips the kind letter: "E000000000000123" gives 123. An empty text or a lone letter gives 0.
    sel.dExPLNumber = text.size() > 1 ? std::atof(text.c_str() + 1) : 0;
    GetDlgItemText(st::kCMId, text);
    ExPlStatusPut(sel.cCMId, ExPlStatusCut(text.c_str(), text.size()));
    GetDlgItemText(st::kTMId, text);
    ExPlStatusPut(sel.cTMId, ExPlStatusCut(text.c_str(), text.size()));
    GetDlgItemText(st::kBranch, text);
    ExPlStatusPut(sel.cBranch, ExPlStatusCut(text.c_str(), text.size()));
    GetDlgItemText(st::kUser, text);
    ExPlStatusPut(sel.cUserId, ExPlStatusCut(text.c_str(), text.size()));
    if (auto* owner = dynamic_cast<CComboBox*>(GetDlgItem(st::kOwner)); owner != nullptr && owner->GetCurSel() >= 0)
        sel.iOwner = static_cast<int16_t>(owner->GetItemData(owner->GetCurSel()));
    GetDlgItemText(st::kAccount, text);
    ExPlStatusPut(sel.cAccount, text == "ACCOUNT" ? std::string() : ExPlStatusCut(text.c_str(), text.size()));
    // The kind is kept in two forms that must agree: ValidateSearch and ClearList test iKind,
    // while database keys and the record filter use the letter.
    const bool pl = IsDlgButtonChecked(st::kPl) == BST_CHECKED;
    sel.iKind = pl ? kExPlKindLiquidation : kExPlKindExercise;
    sel.cKindLetter = pl ? 'P' : 'E';
    sel.lActivityLog = IsDlgButtonChecked(st::kActivityLog) == BST_CHECKED ? 1 : 0;
}

// Checks the selection just read and completes it with token and contract. On a refusal
// m_strMessage and m_nFocus tell OnFetch what to show and where to go.
bool CExPlStatus::ValidateSearch() {
    EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    const CMarketSession& session = ExPlStatusSession();
    const int16_t memberType = session.MemberType();
    const int16_t userType = session.m_nUserType;
    m_nFocus = 0;
    // For member type 4 a missing TM id means the member itself, so the CM id is used and also
    // shown. This comes first because the tests below compare the two ids.
    if (memberType == 4 && sel.cTMId[0] == '\0') {
        std::memcpy(sel.cTMId, sel.cCMId, sizeof sel.cTMId);
        SetDlgItemText(st::kTMId, sel.cTMId);
    }
    // Returns false itself, so each check can refuse, set text and focus and leave in one
    // statement.
    auto refuse = [this](const char* text, int focus = 0) {
        m_strMessage = text;
        m_nFocus = focus;
        return false;
    };
    if (sel.iKind == kExPlKindLiquidation && sel.iOwner == static_cast<int16_t>(ExPlOwnerChoice::Proprietary))
        return refuse("PRO cannot be search criteria for PL");
    const bool hasNumber = sel.cExPLNumberText[0] != '\0';
    // The limit applies to the host alone: the local database can list the log of a single
    // request.
    if (hasNumber && !AsksLocalDatabase() && sel.lActivityLog != 0)
        return refuse("ExplNumber cannot be a search criteria for Acty. Log");
    if (userType == kUserTypeCorpManager) {
        // Equal ids mean that the search is for the manager's own member. That is refused for
        // member type 3, while for types 2 and 4 it is the condition for giving a branch or user.
        const bool cmIsTm = ExPlStatusSameIds(sel.cCMId, sel.cTMId);
        if (memberType == 3 && cmIsTm) return refuse("Invalid BrokerId");
        const bool branchOrUser = sel.cBranch[0] != '\0' || sel.cUserId[0] != '\0';
        if ((memberType == 2 || memberType == 4) && branchOrUser) {
            if (sel.cTMId[0] == '\0') return refuse("Broker must be entered", st::kBranch);
            if (!cmIsTm) return refuse("Branch/User invalid for another broker", st::kBranch);
        }
        if (sel.cUserId[0] != '\0' && sel.cBranch[0] == '\0') return refuse("Please enter branch", st::kBranch);
    }
    // A number identifies the request by itself, so the contract is not looked up and its fields
    // may be empty. The text needs a leading E or P and more than 15 characters: "E123" is
    // refused, E with 15 digits passes.
    if (hasNumber) {
        const char first = sel.cExPLNumberText[0];
        if ((first == 'E' || first == 'P') && std::strlen(sel.cExPLNumberText) > 15) return true;
        return refuse("Invalid ExPlnumber", st::kNumber);
    }
    // One filled contract field is enough here. With none the search is refused without a text,
    // and just the focus moves to the instrument.
    auto given = [](const char* text) { return text[0] != '\0' && text[0] != ' '; };
    if (!given(sel.cInstrument) && !given(sel.cSymbol) && !given(sel.cExpiry) && !given(sel.cStrike) &&
        !given(sel.cOptionType))
        return refuse("", controls::IDC_CS_INSTRUMENT);
    // Cleared so that the comparison after the lookup sees only what this lookup reported.
    m_strMessage.clear();
    ShowClosingPrice();
    if (m_strMessage == "Invalid Contract") return false;
    if (sel.iOwner == static_cast<int16_t>(ExPlOwnerChoice::Account) && sel.cAccount[0] == '\0')
        return refuse("Account Number must be entered", st::kAccount);
    m_pSheet->m_lSelectedToken = m_pSheet->m_Contract.lToken;
    return true;
}

// Decides where the search goes, from the selection and the session. The fields must have been
// read before, as user, branch and TM id count. Any logon type other than 0 goes to the host.
bool CExPlStatus::AsksLocalDatabase() const {
    const EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    const CMarketSession& session = ExPlStatusSession();
    const int16_t memberType = session.MemberType();
    const int16_t userType = session.m_nUserType;
    if (session.m_nLogonType != 0) return false;
    if (memberType == 3 && kExPlCorporateFlag) return false;
    const bool ownUser = sel.cUserId[0] != '\0' && std::atoi(sel.cUserId) == ExPlStatusOwnUser();
    const bool ownBranch = sel.cBranch[0] != '\0' && std::atoi(sel.cBranch) == ExPlStatusOwnBranch();
    switch (userType) {
    case 0: return true;
    case kUserTypeCorpManager: {
        // While the flag is clear a corporate manager is served locally whatever ids are given.
        // Only with the flag set must member, branch and user all be the own ones.
        if (!kExPlCorporateFlag) return true;
        const bool memberFits = memberType == 1 || ((memberType == 2 || memberType == 4) &&
                                                    ExPlStatusSameIds(sel.cTMId, ExPlStatusOwnMember()));
        return memberFits && ownBranch && ownUser;
    }
    // A branch manager gets local records just for the own user id; a blank or different one goes
    // to the host.
    case kUserTypeBranchManager: return ownUser;
    default: return false;
    }
}

// Lines and hidden parts are matched by index, so they are emptied together. The kind button is
// set from the selection, which is why OnFetch reads the fields before calling this.
void CExPlStatus::ClearList() {
    if (CListCtrl* list = List()) list->DeleteAllItems();
    m_HiddenParts.clear();
    SetDlgItemText(st::kTotal, "");
    SetDlgItemText(st::kMessage, "");
    CheckRadioButton(st::kEx, st::kPl, m_pSheet->m_Selection.iKind == kExPlKindLiquidation ? st::kPl : st::kEx);
}

// Reads, clears, checks and then takes one of two ways: the database fills the list before this
// returns, while the host's answers arrive later through OnHostData.
void CExPlStatus::OnFetch() {
    m_HiddenParts.clear();
    m_strMessage.clear();
    // While an entry is in progress the fields are not read, and the search runs on the selection
    // as the sheet holds it.
    if (m_pSheet->m_bEntryInProgress == 0) ReadSearchFields();
    ClearList();
    if (!ValidateSearch()) {
        ShowMessage(m_strMessage, m_nFocus);
        return;
    }
    if (CWidgetWnd* list = List()) list->EnableWindow(TRUE);
    // Remembered for OnDoubleClick, which needs to know where the listed lines came from even if
    // the fields have changed since.
    m_bFromDatabase = AsksLocalDatabase() ? 1 : 0;
    if (m_bFromDatabase) {
        SearchDatabase();
        return;
    }
    EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    CExPlHostHelperFO& helper = m_pSheet->HostHelper();
    helper.SetContract(m_pSheet->m_Contract);
    // The wait cursor is taken back below only if nothing was sent; after a successful request it
    // stays on when this returns.
    m_pSheet->SetWaitCursor();
    sel.cDirection = 'F';
    const int sent = sel.lActivityLog != 0 ? helper.SendActivityLogInquiry(sel) : helper.SendOutstandingInquiry(sel);
    if (sent == 0) {
        // Nothing will answer: say so now rather than wait.
        m_pSheet->RestoreCursor();
        ShowMessage("Request not sent: the derivatives market is not connected.");
    }
}

// Each query carries a pointer to this page, and matching records come in through the AddRow
// methods. The list is examined right after the query, so the rows must have been added by the
// time the call returns.
void CExPlStatus::SearchDatabase() {
    EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    // Set in advance as the text for every way out without a line, and cleared at the end once the
    // list holds something.
    m_strMessage = "No requests found in database";
    m_dTotal = 0;
    // AddRowByExPlNumber collects older states here during a search by number. They are listed
    // after the current state, and not at all if that one was filtered out.
    m_Superseded.clear();
    int focus = controls::IDC_CS_SYMBOL;
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return ShowMessage(m_strMessage, focus);
    if (sel.cExPLNumberText[0] != '\0') {
        const char letter = sel.cExPLNumberText[0];
        if (letter != 'E' && letter != 'P') return ShowMessage(m_strMessage, controls::IDC_CS_SYMBOL);
        CheckRadioButton(st::kEx, st::kPl, letter == 'E' ? st::kEx : st::kPl);
        // The letter of the number decides the kind, whatever button was checked, because
        // KeepStoredRecord drops records of another kind.
        sel.cKindLetter = letter;
        focus = st::kNumber;
        m_bSearchFirst = true;
        int32_t answer = 0;
        EXPL_NUMBER_QUERY q{sel.dExPLNumber, this, &answer, 0};
        db->GetExPlRecords(q);
        // The current state first, then the states it superseded.
        if (sel.lActivityLog != 0 && !Lines().empty())
            for (const ldb_expl_info& rec : m_Superseded) KeepStoredRecord(rec, LocalSearch::ByNumber);
    } else if (sel.cSymbol[0] != '\0') {
        EXPL_QUERY q{};
        q.pWindow = this;
        q.nMarket = kExPlStatusMarket;
        // Set by the contract lookup in ValidateSearch. The key takes its raw four bytes, and
        // KeepStoredRecord compares each record with the same token.
        const int32_t token = m_pSheet->m_lSelectedToken;
        const auto choice = static_cast<ExPlOwnerChoice>(sel.iOwner);
        if (choice == ExPlOwnerChoice::Proprietary || choice == ExPlOwnerChoice::AllClients) {
            const int16_t owner = StoredOwnerOfChoice(sel.iOwner);
            // Key by owner: token in bytes 0 to 3, stored owner in 4 and 5, kind letter in 6.
            std::memcpy(q.Key, &token, 4);
            std::memcpy(q.Key + 4, &owner, 2);
            q.Key[6] = static_cast<uint8_t>(sel.cKindLetter);
            db->GetExPlAllPro(q);
        } else if (choice == ExPlOwnerChoice::Account) {
            focus = st::kAccount;
            // Key by account: up to 11 characters of the account from byte 0, the kind letter at
            // 11 and the token from 12. A shorter account leaves the bytes up to 11 as the
            // initialisation set them.
            std::memcpy(q.Key, sel.cAccount, std::min<size_t>(11, strnlen(sel.cAccount, sizeof sel.cAccount)));
            q.Key[11] = static_cast<uint8_t>(sel.cKindLetter);
            std::memcpy(q.Key + 12, &token, 4);
            db->GetExPlAccNo(q);
        } else {
            // Key for all owners: token in bytes 0 to 3 and the kind letter in 4.
            std::memcpy(q.Key, &token, 4);
            q.Key[4] = static_cast<uint8_t>(sel.cKindLetter);
            db->GetExPlAllProCli(q);
        }
    }
    if (Lines().empty()) {
        if (CWidgetWnd* print = GetDlgItem(st::kPrint)) print->EnableWindow(FALSE);
        return ShowMessage(m_strMessage, focus);
    }
    m_strMessage.clear();
    // Only outstanding requests are summed. In the activity log one request can appear in several
    // states, and its quantity would count more than once.
    if (sel.lActivityLog == 0 && m_dTotal > 0) {
        char line[64];
        std::snprintf(line, sizeof line, "Total Quantity :%.0f", m_dTotal);
        SetDlgItemText(st::kTotal, line);
    }
}

// Filters the records of every local search. What the key already selected is tested again here,
// and user, branch, TM id and state are tested here alone. A record that passes is counted,
// remembered and listed.
void CExPlStatus::KeepStoredRecord(const ldb_expl_info& rec, LocalSearch search) {
    const EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    if (search == LocalSearch::ByNumber) {
        if (rec.dExPLNumber != sel.dExPLNumber) return;
    } else if (rec.lToken != m_pSheet->m_lSelectedToken) {
        return;
    }
    if (rec.cKind != sel.cKindLetter) return;
    if (search == LocalSearch::ByAccount &&
        ExPlStatusCut(rec.cAccount, sizeof rec.cAccount) != ExPlStatusCut(sel.cAccount, sizeof sel.cAccount))
        return;
    if (search == LocalSearch::ByOwner && rec.iOwner != StoredOwnerOfChoice(sel.iOwner)) return;
    // Blank, 0 and non-numeric text all give 0, which means that the search is not limited to a
    // user; the branch below works the same way.
    const int user = std::atoi(sel.cUserId);
    if (user != 0 && rec.iUserId != user) return;
    const int branch = std::atoi(sel.cBranch);
    // A record stored with branch 0 passes whatever branch is asked for.
    if (branch != 0 && rec.iBranchId != 0 && rec.iBranchId != branch) return;
    if (sel.cTMId[0] != '\0' && !ExPlStatusSameIds(ExPlStatusCut(rec.cTMId, sizeof rec.cTMId), sel.cTMId)) return;
    // Outstanding means the latest state of a request that is not cancelled. With three stored
    // states of one request, at most one of them is listed, whereas the activity log lets all of
    // them through.
    if (sel.lActivityLog == 0 && (rec.iLatest != 1 || rec.iState == 3)) return;
    m_CurrentRecord = rec;
    m_dTotal += rec.lQuantity;
    // The answer's TM id and the row flags are not filled: BuildExPlListLine uses them for host
    // rows only.
    EXPL_DISPLAY_ROW row;
    row.cKind = rec.cKind;
    row.dExPLNumber = rec.dExPLNumber;
    row.lQuantity = rec.lQuantity;
    row.lTime = rec.lLogTime;
    row.iOwner = rec.iOwner;
    row.iExerciseChoice = rec.iExerciseChoice;
    row.iState = rec.iState;
    ExPlStatusPut(row.cAccount, ExPlStatusCut(rec.cAccount, sizeof rec.cAccount));
    ExPlStatusPut(row.cRemarks, ExPlStatusCut(rec.cRemarks, sizeof rec.cRemarks));
    ExPlStatusPut(row.cRowTMId, ExPlStatusCut(rec.cTMId, sizeof rec.cTMId));
    ExPlStatusPut(row.cParticipant, ExPlStatusCut(rec.cParticipant, sizeof rec.cParticipant));
    ExPlStatusPut(row.cBranch, std::to_string(rec.iBranchId));
    ExPlStatusPut(row.cUser, std::to_string(rec.iUserId));
    AddDisplayRow(row, ExPlRowSource::Database);
}

// The three methods differ only in the filter they name: by account, by owner, or neither.
void CExPlStatus::AddRowByAccount(const ldb_expl_info& rec) { KeepStoredRecord(rec, LocalSearch::ByAccount); }
void CExPlStatus::AddRowAllPro(const ldb_expl_info& rec) { KeepStoredRecord(rec, LocalSearch::ByOwner); }
void CExPlStatus::AddRowAllProCli(const ldb_expl_info& rec) { KeepStoredRecord(rec, LocalSearch::All); }

// Returns 1 only if the record became a line. A superseded state is put aside for SearchDatabase
// and gives 0, like a record of another number.
int CExPlStatus::AddRowByExPlNumber(const ldb_expl_info& rec, bool) {
    if (rec.dExPLNumber != m_pSheet->m_Selection.dExPLNumber) return 0;
    if (rec.iLatest != 1) {
        m_Superseded.push_back(rec);
        return 0;
    }
    // KeepStoredRecord does not say whether it dropped the record, so the growth of the list
    // tells.
    const size_t before = Lines().size();
    KeepStoredRecord(rec, LocalSearch::ByNumber);
    return Lines().size() > before ? 1 : 0;
}

void CExPlStatus::AddDisplayRow(const EXPL_DISPLAY_ROW& row, ExPlRowSource source) {
    CListCtrl* list = List();
    if (list == nullptr) return;
    const EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    const bool activityLog = sel.lActivityLog != 0;
    // Lines are appended at the end, which keeps item n of an outstanding host listing in step
    // with entry n of m_HiddenParts. Sorting or inserting elsewhere would attach the wrong remarks
    // to a request.
    list->InsertItem(list->GetItemCount(), BuildExPlListLine(row, source, activityLog, sel));
    if (source == ExPlRowSource::Host && !activityLog)
        m_HiddenParts.push_back(ExPlStatusPad(ExPlStatusCut(row.cRemarks, sizeof row.cRemarks), 31) +
                                ExPlStatusPad(ExPlStatusCut(row.cRowTMId, sizeof row.cRowTMId), 5));
    if (CWidgetWnd* print = GetDlgItem(st::kPrint)) print->EnableWindow(TRUE);
}

// Reads the control itself, so the answer matches what the user sees, and an empty result is the
// test for an empty listing. Without a list control it is empty as well.
std::vector<std::string> CExPlStatus::Lines() const {
    std::vector<std::string> out;
    if (CListCtrl* list = List())
        for (int i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, 0));
    return out;
}

LRESULT CExPlStatus::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) {
        OnHostData(wParam, lParam);
        return 1;
    }
    return CPropPageTemplate::WindowProc(msg, wParam, lParam);
}

void CExPlStatus::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    // A message that could not be locked is left alone, without a release.
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return;
    std::string text;
    if (data != nullptr)
        m_pSheet->HostHelper().HandleAnswer(static_cast<const uint8_t*>(data), HIWORD(wParam), &m_pSheet->m_Selection,
                                            &text);
    // Pairs with the lock above on every way through, even when there was no data. The helper has
    // to be finished with the buffer here; what is used further down is the text copied out of it.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    // An answer without a text leaves the current message in place, while the total field below is
    // rewritten after each answer.
    if (!text.empty()) ShowMessage(text);
    // Print follows what the list holds: a page's closing text does not take it away.
    if (CWidgetWnd* print = GetDlgItem(st::kPrint)) print->EnableWindow(Lines().empty() ? FALSE : TRUE);
    SetDlgItemText(st::kTotal, m_pSheet->HostHelper().TakeStatusText());
}

// The fields are read first because the entry page starts from the sheet's selection. A refusal
// returns 0, and its text and focus come from the sheet, not from this page's own m_strMessage.
void CExPlStatus::OnAdd() {
    ReadSearchFields();
    if (m_pSheet->SwitchToEntry(0) == 0) ShowMessage(m_pSheet->m_strMessage, m_pSheet->m_nFocus);
}

void CExPlStatus::OnPrint() {
    CListCtrl* list = List();
    if (list == nullptr) return;
    CExPLPrint job(*list, m_pSheet->m_Selection);
    job.Print();
}

// Rereads the fields into the selection, so the request opens with what the page shows now. A
// double click beside the lines has no selected item and does nothing.
void CExPlStatus::OnDoubleClick() {
    CListCtrl* list = List();
    if (list == nullptr) return;
    const int item = list->GetNextItem(-1, LVNI_SELECTED);
    if (item < 0) return;
    ReadSearchFields();
    m_strCurrentLine = list->GetItemText(item, 0);
    // Remarks and TM id are not visible in an outstanding host listing, so they are added from the
    // hidden part of the same index. The listing type just reread still fits the lines, because
    // OnCommand clears the list when that choice is clicked.
    if (m_bFromDatabase == 0 && m_pSheet->m_Selection.lActivityLog == 0 &&
        static_cast<size_t>(item) < m_HiddenParts.size())
        m_strCurrentLine += m_HiddenParts[static_cast<size_t>(item)];
    if (m_strCurrentLine.size() > kExPlLineMax) m_strCurrentLine.resize(kExPlLineMax);
    if (m_pSheet->SwitchToEntry(1) == 0) ShowMessage(m_pSheet->m_strMessage, m_pSheet->m_nFocus);
}

// The lines were found for the previous owner, so they go. The account opens only for the choice
// by account and then shows the prompt, which counts as empty until the user replaces it.
void CExPlStatus::OnOwnerChanged() {
    ClearList();
    auto* owner = dynamic_cast<CComboBox*>(GetDlgItem(st::kOwner));
    CWidgetWnd* account = GetDlgItem(st::kAccount);
    if (owner == nullptr || account == nullptr) return;
    const bool byAccount = owner->GetCurSel() >= 0 &&
                           owner->GetItemData(owner->GetCurSel()) == static_cast<DWORD_PTR>(ExPlOwnerChoice::Account);
    account->EnableWindow(byAccount ? TRUE : FALSE);
    account->SetWindowText(byAccount ? "ACCOUNT" : "");
}

// Offers the option types only if the field is enabled. Otherwise it is left empty, so no type of
// the previous instrument remains.
void CExPlStatus::OnInstrumentChanged() {
    auto* option = dynamic_cast<CComboBox*>(GetDlgItem(controls::IDC_CS_OPTION_TYPE));
    if (option == nullptr) return;
    option->ResetContent();
    if (!option->IsWindowEnabled()) return;
    for (const char* type : {"ALL", "CA", "CE", "PA", "PE"}) option->AddString(type);
    option->SetCurSel(0);
}

// Keeps letters and digits and puts the caret back where it was among them. "AB-12" with the caret
// at 3 becomes "AB12" with the caret at 2, because one removed character stood before it.
void FilterExPlAccountText(CComboBox& combo) {
    std::string text;
    combo.GetWindowText(text);
    const int caret = LOWORD(combo.GetEditSel());
    std::string kept;
    int removed = 0, removedBefore = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast matters for characters above 127: as negative values they would be outside what
        // isalnum accepts.
        if (std::isalnum(static_cast<unsigned char>(text[i])) != 0) {
            kept += text[i];
        } else {
            ++removed;
            if (static_cast<int>(i) < caret) ++removedBefore;
        }
    }
    // Leaves unchanged text alone. If writing the text below causes another change notification,
    // that pass finds nothing to remove and ends here.
    if (removed == 0) return;
    for (int i = 0; i < removed; ++i) MessageBeep(MB_OK);
    combo.SetWindowText(kept);
    combo.SetEditSel(caret - removedBefore, caret - removedBefore);
}

void CExPlStatus::FilterAccountText() {
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(st::kAccount))) FilterExPlAccountText(*combo);
}

BOOL CExPlStatus::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // Code 1 is an accelerator, but also a combo's selection change. The cases below name buttons
    // only, so a selection change falls through to the tests further down.
    if (code == BN_CLICKED || code == 1) {
        switch (id) {
        case st::kFetch: OnFetch(); return TRUE;
        case st::kAdd: OnAdd(); return TRUE;
        case st::kPrint: OnPrint(); return TRUE;
        // Posted rather than called, so this handler has returned before the sheet acts on the
        // cancel.
        case st::kExit: m_pSheet->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); return TRUE;
        // Lines of one listing type do not fit the other, so the list is emptied. The click then
        // goes on to the base class instead of being reported as handled.
        case st::kOutstanding:
        case st::kActivityLog:
            if (code == BN_CLICKED) ClearList();
            break;
        default: break;
        }
    }
    if (code == CBN_SELCHANGE && id == st::kOwner) {
        OnOwnerChanged();
        return TRUE;
    }
    if (id == st::kAccount && (code == CBN_EDITCHANGE || code == EN_CHANGE)) {
        FilterAccountText();
        return TRUE;
    }
    // The base class handles an instrument change first; OnInstrumentChanged looks at whether the
    // option type field is enabled, so it has to see the result.
    const BOOL handled = CPropPageTemplate::OnCommand(wParam, lParam);
    if (code == CBN_SELCHANGE && id == controls::IDC_CS_INSTRUMENT) OnInstrumentChanged();
    return handled;
}

BOOL CExPlStatus::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && hdr->idFrom == static_cast<UINT_PTR>(st::kList) && hdr->code == NM_DBLCLK) {
        OnDoubleClick();
        if (result != nullptr) *result = 0;
        return TRUE;
    }
    return CPropPageTemplate::OnNotify(wParam, lParam, result);
}

// Returning -1 keeps the wizard on this page, so Next only repeats the fetch.
LRESULT CExPlStatus::OnWizardNext() {
    OnFetch();
    return -1;
}

void CExPlStatus::OnDestroy() {
    // Done while the window still exists. Clearing the flag keeps the destructor from
    // unregistering a second time.
    if (m_bRegistered) gApp.UnregisterWindow(WT_EXPL_STATUS, this);
    m_bRegistered = false;
    m_HiddenParts.clear();
    CPropPageTemplate::OnDestroy();
}
