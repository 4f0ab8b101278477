// The exercise sheet's entry page: preparing a new or listed request, reading its fields, Save,
// Modify, Delete and the host's answers.
#include "positions/explsecondary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "positions/expl.h"
#include "positions/expldlg.h"
#include "positions/explhosthelperfo.h"
#include "positions/explstatus.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/marketsession.h"
#include "session/windowtypes.h"

namespace en = explentryctl;

namespace {

// Runs the page on which one exercise or liquidation request is entered, changed or withdrawn.
// PrepareNewRequest or PrepareListedRequest first fills the controls and m_Listed, the state the
// request had on arrival. OnSave then reads the controls into m_Working and sends that through the
// sheet's host helper, with m_nMode deciding which kind of message goes out. After a successful
// send m_nAwaited holds the code of the expected answer and blocks further saves until OnHostData
// sees that code. The sheet's m_Selection is shared with the page: it supplies the starting
// values, and ReadFields writes the shown ones back.
constexpr int kExPlEntryMarket = 1;
const char* const kExPlSendFailed = "Invalid order confirmation details received from Host.Contact Support..";

const CMarketSession& ExPlEntrySession() { return gApp.m_MarketSession[kExPlEntryMarket]; }

// Strips blanks and NULs from both ends and leaves inner ones alone. Text of nothing but blanks
// moves a up to b, which stops the second loop at once and yields an empty string.
std::string ExPlEntryCut(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\0')) ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\0')) --b;
    return text.substr(a, b - a);
}

// The record fields are fixed arrays that may be filled to the last byte, so strnlen bounds the
// read instead of relying on a terminator.
std::string ExPlEntryCut(const char* text, size_t n) { return ExPlEntryCut(std::string(text, strnlen(text, n))); }

// The member id is the first five characters of the broker id, trimmed; a shorter id is taken
// whole.
std::string ExPlEntryOwnMember() {
    const std::string id = ExPlEntrySession().GetShared().strBrokerId;
    return ExPlEntryCut(id.substr(0, std::min<size_t>(id.size(), 5)));
}

// Clears the whole array, then copies at most N - 1 bytes, so the result ends in a NUL and no
// bytes of an earlier value remain. Longer text is cut: a 12-byte field keeps 11 characters.
template <size_t N>
void ExPlEntryPut(char (&to)[N], const std::string& from) {
    std::memset(to, 0, N);
    std::memcpy(to, from.data(), std::min(N - 1, from.size()));
}

// Columns of a listed line from a start, cut of its blanks; empty past the line's end.
std::string ExPlEntryColumns(const std::string& line, size_t from, size_t count) {
    // substr throws when the start lies past the end, so a short row gives an empty field here
    // instead. Blanks inside the columns stay in the result; callers that must not have them apply
    // ExPlEntryCut.
    if (from >= line.size()) return "";
    return line.substr(from, count);
}

bool ExPlEntrySameId(const std::string& a, const std::string& b) {
    return CUtility::CompareTrimmedCodes(a.c_str(), b.c_str()) == 0;
}

// The stored current state of a number, read from the number's records.
class CExPlCurrentFinder : public IExPlStatus {
public:
    CExPlCurrentFinder(double number, char kind) : m_dNumber(number), m_cKind(kind) {}
    int AddRowByExPlNumber(const ldb_expl_info& rec, bool) override {
        // The number alone does not settle the match: the kind letter must agree and the record
        // must be marked as the latest. The first match is kept, and later rows cannot overwrite
        // it.
        if (rec.dExPLNumber == m_dNumber && rec.iLatest == 1 && rec.cKind == m_cKind && !m_bFound) {
            found = rec;
            m_bFound = true;
        }
        return 0;
    }
    bool Found() const { return m_bFound; }
    ldb_expl_info found{};

private:
    double m_dNumber;
    char m_cKind;
    bool m_bFound = false;
};

}  // namespace

// The page keeps a plain pointer to the sheet and does not delete it, so the sheet has to outlive
// the page's use of it.
CExPlSecondary::CExPlSecondary(CExPlDlg* sheet) : CPropPageTemplate(resources::IDD_EXPL_ENTRY, 0), m_pSheet(sheet) {}

// Covers a page destroyed without OnDestroy. OnDestroy clears m_bRegistered, so the window is not
// unregistered twice.
CExPlSecondary::~CExPlSecondary() {
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_EXPL_ENTRY, this);
}

BOOL CExPlSecondary::OnInitDialog() {
    CPropPageTemplate::OnInitDialog();
    m_nMode = kNewRequest;
    // A negative result means the registration failed; the flag then stays false and neither
    // OnDestroy nor the destructor tries to undo it.
    m_bRegistered = gApp.RegisterWindow(WT_EXPL_ENTRY, this) >= 0;
    // EnableRange passes this list on together with the two ids that bound a range. The ids are
    // not in numeric order, so a new control's place in the list should be chosen with the calls
    // to EnableRange in view.
    m_Controls = {1090, 1091, 1092, 1093, 1116, 1117, 1118, 1119, 1120, 1142, 1105, 1109,
                  1106, 1107, 1108, 1121, 1111, 1112, 1034, 1047, 1040, 1042, 1043, 1044,
                  1114, 1115, 1110, 1100, 1124, 1123, 1113, 1122, 3,    1126, 1127};
    const struct {
        int id;
        int limit;
    } limits[] = {{explctl::kParticipant, 12}, {en::kTMIdEdit, 5}, {explctl::kQuantity, 9}, {explctl::kRemarks, 30},
                  {controls::IDC_CS_SYMBOL, 10}, {controls::IDC_CS_EXPIRY, 11}, {controls::IDC_CS_STRIKE, 10}};
    // The cast skips a control that is absent or is no edit box. These limits act on typing;
    // ExPlEntryPut still cuts to the field's size when the text is read.
    for (const auto& l : limits)
        if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(l.id))) e->LimitText(l.limit);
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(explctl::kAccount))) c->LimitText(10);
    return TRUE;
}

// Ids the dialog does not have are skipped, so callers can name controls without checking for them
// first.
void CExPlSecondary::Enable(std::initializer_list<int> ids, bool enable) {
    for (int id : ids)
        if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(enable ? TRUE : FALSE);
}

void CExPlSecondary::EnableRange(int first, int last, bool enable) {
    EnableExPlControlRange(*this, m_Controls, first, last, enable);
}

// A focus of 0 leaves the input focus where it is, and a disabled control is passed over. An empty
// text clears the message line.
void CExPlSecondary::ShowMessage(const std::string& text, int focus) {
    SetDlgItemText(en::kMessage, text);
    if (focus != 0)
        if (CWidgetWnd* w = GetDlgItem(focus); w != nullptr && w->IsWindowEnabled()) GotoDlgCtrl(w);
}

// Tests the user first, then the market, and stops at the first refusal. The reason goes into
// m_strMessage but is not shown here; both Prepare methods return 0 and leave it there for their
// caller.
bool CExPlSecondary::CheckEntryPermission() {
    const CMarketSession& s = ExPlEntrySession();
    if (s.m_nLogonType == 3 || s.m_nUserType == kUserTypeInquiry) {
        m_strMessage = "This Function is not allowed for inquiry user";
        return false;
    }
    // Logon types 1 and 2 pass without an eligibility check; other types need a non-zero
    // eligibility for market 1.
    if (!(s.m_nLogonType == 1 || s.m_nLogonType == 2 || s.MarketEligibility(1) != 0)) {
        m_strMessage = LoadString(10001);
        return false;
    }
    // The status values are read from one local copy of the shared data. A kind letter other than
    // 'P' counts as an exercise, so a blank selection is tested against the exercise market.
    const MARKET_SHARED shared = s.GetShared();
    const char kind = m_pSheet->m_Selection.cKindLetter == 'P' ? 'P' : 'E';
    if (kind == 'E' && shared.nExStatus[1] != 1) {
        m_strMessage = "Exercise Normal Market  not Open";
        return false;
    }
    if (kind == 'P' && shared.nPlStatus[1] != 1) {
        m_strMessage = "Pos. Liq. Normal Market  not Open";
        return false;
    }
    return true;
}

void CExPlSecondary::FillAccountCombo() {
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(explctl::kAccount))) FillExPlAccountCombo(*c);
}

// Draws on two sources: most fields come from the sheet's selection, the quantity and the listed
// account from m_Listed. Callers therefore set or clear m_Listed before they call this.
void CExPlSecondary::ShowSelection() {
    const EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    CheckRadioButton(en::kEx, en::kPl, sel.iKind == kExPlKindLiquidation ? en::kPl : en::kEx);
    CheckRadioButton(en::kOutstanding, en::kActivityLog, sel.lActivityLog != 0 ? en::kActivityLog : en::kOutstanding);
    SetDlgItemText(en::kCMId, ExPlEntryCut(sel.cCMId, sizeof sel.cCMId));
    SetDlgItemText(en::kTMId, ExPlEntryCut(sel.cTMId, sizeof sel.cTMId));
    SetDlgItemText(en::kBranch, ExPlEntryCut(sel.cBranch, sizeof sel.cBranch));
    SetDlgItemText(en::kUser, ExPlEntryCut(sel.cUserId, sizeof sel.cUserId));
    SetDlgItemText(en::kNumber, ExPlEntryCut(sel.cExPLNumberText, sizeof sel.cExPLNumberText));
    SetDlgItemText(en::kInstrument, ExPlEntryCut(sel.cInstrument, sizeof sel.cInstrument));
    SetDlgItemText(en::kSymbol, ExPlEntryCut(sel.cSymbol, sizeof sel.cSymbol));
    SetDlgItemText(en::kExpiry, ExPlEntryCut(sel.cExpiry, sizeof sel.cExpiry));
    SetDlgItemText(en::kStrike, ExPlEntryCut(sel.cStrike, sizeof sel.cStrike));
    SetDlgItemText(en::kOptionType, ExPlEntryCut(sel.cOptionType, sizeof sel.cOptionType));
    // A quantity of 0 means none is known and leaves the field untouched; PrepareNewRequest
    // empties it itself later on.
    if (m_Listed.lQuantity != 0) SetDlgItemText(explctl::kQuantity, std::to_string(m_Listed.lQuantity));
    SetDlgItemText(en::kMarketName, "NORMAL");
    // The box gets a single entry that names the owner filter of the selection: 1 and 2 have fixed
    // texts, 3 and the remaining codes take theirs from the string table.
    if (auto* owner = dynamic_cast<CComboBox*>(GetDlgItem(en::kOwnerChoice))) {
        owner->ResetContent();
        const char* text = sel.iOwner == 1 ? "ALL PRO" : sel.iOwner == 2 ? "ALL CLI" : nullptr;
        owner->AddString(text != nullptr ? std::string(text)
                                         : LoadString(sel.iOwner == 3 ? 18093 : 18090));
        owner->SetCurSel(0);
    }
    SetDlgItemText(en::kListedAccount, ExPlEntryCut(m_Listed.cAccount, sizeof m_Listed.cAccount));
    SetDlgItemText(en::kClosePrice, ExPlEntryCut(sel.cClosingPrice, sizeof sel.cClosingPrice));
    SetDlgItemText(explctl::kAccount, "");
}

// The clearing member fields are hidden first and shown again for one case only, so the result
// does not depend on what an earlier request left visible.
void CExPlSecondary::ShowIdFields() {
    const int16_t memberType = ExPlEntrySession().MemberType();
    auto show = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            if (CWidgetWnd* w = GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    };
    show({en::kCMId, en::kCMIdLabel}, false);
    if (memberType == 3) show({en::kBranch, en::kUser, en::kTMIdLabel, en::kUserLabel}, false);
    if (memberType != 1 && ExPlEntrySession().m_nUserType == kUserTypeCorpManager) {
        show({en::kCMId, en::kCMIdLabel}, true);
        SetDlgItemText(en::kCMId, ExPlEntryOwnMember());
    }
}

void CExPlSecondary::ShowContractFields(const EXPL_ENTRY_DATA& rec) {
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(controls::IDC_CS_INSTRUMENT)))
        c->SelectString(-1, ExPlEntryCut(rec.cInstrument, sizeof rec.cInstrument));
    // The instrument has to be chosen and its change handled before the strike and option type are
    // tested below, because a disabled one of these is left unfilled.
    OnSelChangeInstrument();
    SetDlgItemText(controls::IDC_CS_SYMBOL, ExPlEntryCut(rec.cSymbol, sizeof rec.cSymbol));
    SetDlgItemText(controls::IDC_CS_EXPIRY, ExPlEntryCut(rec.cExpiry, sizeof rec.cExpiry));
    if (CWidgetWnd* strike = GetDlgItem(controls::IDC_CS_STRIKE); strike != nullptr && strike->IsWindowEnabled())
        strike->SetWindowText(ExPlEntryCut(rec.cStrike, sizeof rec.cStrike));
    if (auto* option = dynamic_cast<CComboBox*>(GetDlgItem(controls::IDC_CS_OPTION_TYPE));
        option != nullptr && option->IsWindowEnabled())
        option->SelectString(-1, ExPlEntryCut(rec.cOptionType, sizeof rec.cOptionType));
}

// Decides from the request kind, the member type and the selected ids which fields start filled
// and which may be edited, and picks the control for the focus. The exercise branches are tested
// in order, so a later one also relies on the earlier ones having failed.
void CExPlSecondary::SetUpByKind() {
    const EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    const int16_t memberType = ExPlEntrySession().MemberType();
    const std::string tm = ExPlEntryCut(sel.cTMId, sizeof sel.cTMId);
    const std::string cm = ExPlEntryCut(sel.cCMId, sizeof sel.cCMId);
    const std::string account = ExPlEntryCut(sel.cAccount, sizeof sel.cAccount);
    CheckRadioButton(en::kDoEx, en::kDontEx, en::kDoEx);
    auto put = [this](int id, const std::string& text) { SetDlgItemText(id, text); };
    auto pro = [this](bool checked) { CheckDlgButton(explctl::kPro, checked ? BST_CHECKED : BST_UNCHECKED); };
    if (sel.iKind != kExPlKindLiquidation) {
        if (!account.empty()) {
            // An account in the selection means a client request. For member type 3 with no
            // trading member and clearing member "C01", the id field shows C01, the participant
            // starts empty but editable, and Pro is unchecked and locked.
            const std::string id = memberType == 3 && tm.empty() ? cm : tm;
            put(en::kTMIdEdit, id);
            put(explctl::kParticipant, memberType == 3 && tm.empty() ? "" : id);
            Enable({explctl::kParticipant}, memberType == 4 || (memberType == 3 && tm.empty()));
            pro(false);
            Enable({explctl::kPro}, memberType != 3);
            Enable({explctl::kAccount}, true);
            put(explctl::kAccount, account);
        } else if (memberType == 4 && !tm.empty() && ExPlEntrySameId(tm, cm)) {
            // Trading and clearing member are the same here, so the request starts as the member's
            // own: Pro is checked, and account and participant are locked.
            put(en::kTMIdEdit, tm);
            put(explctl::kParticipant, tm);
            Enable({explctl::kParticipant, explctl::kAccount}, false);
            pro(true);
        } else if (memberType == 4 && tm.empty()) {
            put(en::kTMIdEdit, cm);
            put(explctl::kParticipant, cm);
            Enable({explctl::kParticipant, explctl::kAccount}, false);
            pro(true);
        } else if ((memberType == 3 || memberType == 4) && !tm.empty()) {
            // Member type 4 arrives here only when the trading member differs from the clearing
            // member, since equal ids were taken above.
            put(en::kTMIdEdit, tm);
            put(explctl::kParticipant, tm);
            Enable({explctl::kParticipant, explctl::kAccount}, false);
            pro(true);
            Enable({explctl::kPro}, true);
        } else if (memberType == 3) {
            put(en::kTMIdEdit, cm);
            put(explctl::kParticipant, "");
            Enable({explctl::kParticipant}, true);
            pro(false);
            Enable({explctl::kPro}, false);
            Enable({explctl::kAccount}, true);
        } else {
            // The remaining member types get no id written here; PrepareNewRequest puts the own id
            // into both fields before this method runs.
            pro(true);
            Enable({explctl::kAccount, explctl::kParticipant}, false);
            Enable({en::kDoEx, en::kDontEx, explctl::kPro}, true);
        }
        Enable({en::kTMIdEdit}, false);
        Enable({en::kDoEx, en::kDontEx}, true);
    } else {
        // Liquidation offers neither the proprietary box nor the exercise choice. The choice keeps
        // the setting made at the top, so ReadFields still finds kDoEx checked.
        pro(false);
        Enable({explctl::kPro, en::kDoEx, en::kDontEx}, false);
        Enable({explctl::kAccount}, true);
        if (memberType == 3 || memberType == 4) {
            // Type 4 falls back to the clearing member when no trading member is selected; type 3
            // shows the trading member even when it is empty.
            const std::string id = memberType == 4 && tm.empty() ? cm : tm;
            put(en::kTMIdEdit, id);
            put(explctl::kParticipant, id);
            Enable({explctl::kParticipant}, true);
        } else {
            Enable({explctl::kParticipant}, false);
        }
        Enable({en::kTMIdEdit}, false);
    }
    // The id is read back from the control because some branches above leave it as the caller set
    // it.
    std::string tmField;
    GetDlgItemText(en::kTMIdEdit, tmField);
    // Exercises start at the quantity, except when member type 3 acts under its clearing member
    // id; that case and liquidations start at the account.
    const bool toQuantity = sel.iKind != kExPlKindLiquidation && !(memberType == 3 && ExPlEntrySameId(tmField, cm));
    if (toQuantity) {
        Enable({explctl::kQuantity}, true);
        m_nFocus = explctl::kQuantity;
    } else {
        m_nFocus = explctl::kAccount;
    }
}

// Returns 1 when the page is ready for typing, or 0 when the user or the market does not permit an
// entry. The order matters: the combos are filled before a value is selected in them, and the id
// fields are set before SetUpByKind reads them.
int CExPlSecondary::PrepareNewRequest() {
    m_nAwaited = 0;
    m_Listed = m_pSheet->m_Selection;
    // The selection has just been copied whole, so the quantity is reset to keep ShowSelection
    // from displaying one.
    m_Listed.lQuantity = 0;
    FillAccountCombo();
    if (!CheckEntryPermission()) return 0;
    m_strMessage.clear();
    ShowMessage("");
    m_nMode = kNewRequest;
    m_bFromDatabase = false;
    FillInstrumentCombo(controls::CSF_FUTURES | controls::CSF_OPTIONS);
    ShowSelection();
    // The ranges set the broad state; the single Enable calls and SetUpByKind further down then
    // make the exceptions, so they have to come later.
    EnableRange(1034, 1044, true);
    EnableRange(1090, 1112, false);
    ShowIdFields();
    Enable({en::kModify, en::kDelete}, false);
    Enable({en::kSave}, true);
    ShowContractFields(m_pSheet->m_Selection);
    const CMarketSession& session = ExPlEntrySession();
    const int16_t memberType = session.MemberType();
    const std::string own = ExPlEntryOwnMember();
    // SetUpByKind writes no id for these member types, so both fields must hold the own member
    // before it is called.
    if (memberType != 3 && memberType != 4) {
        SetDlgItemText(explctl::kParticipant, own);
        SetDlgItemText(en::kTMIdEdit, own);
    }
    if (memberType == 1 || session.m_nUserType != kUserTypeCorpManager) Enable({en::kTMIdEdit}, false);
    if (memberType != 3) {
        // Type 4 keeps a trading member that was selected and shows its own id only when there is
        // none. The other types in this block show their own id in either case.
        if (memberType != 4 || m_pSheet->m_Selection.cTMId[0] == '\0') SetDlgItemText(en::kTMId, own);
        SetDlgItemText(en::kBranch, std::to_string(session.GetShared().nBranchNumber));
        SetDlgItemText(en::kUser, std::to_string(session.m_nUserId.Load()));
    }
    SetUpByKind();
    // SetUpByKind enables the quantity only when the focus is to start there, so it is enabled
    // here for the other cases too.
    Enable({explctl::kQuantity}, true);
    SetDlgItemText(explctl::kQuantity, "");
    SetDlgItemText(explctl::kRemarks, "");
    // Set once nothing can refuse any more, so a failed preparation does not mark an entry as in
    // progress.
    m_pSheet->m_bEntryInProgress = 1;
    if (CWidgetWnd* w = GetDlgItem(m_nFocus); w != nullptr && w->IsWindowEnabled()) GotoDlgCtrl(w);
    return 1;
}

// Takes a request in one of two forms: from the database, a kind letter and number that lead to
// the stored record, or otherwise a list row whose columns are cut apart. Both fill m_Listed, and
// the shared part at the end shows it. A return of 0 means the request cannot be changed here.
int CExPlSecondary::PrepareListedRequest(const std::string& line, bool fromDatabase) {
    m_nAwaited = 0;
    m_strMessage.clear();
    ShowMessage("");
    m_nMode = kNewRequest;
    const EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    // Only outstanding requests can be changed.
    if (sel.lActivityLog != 0 || !CheckEntryPermission()) return 0;
    // Both records are emptied so that no value of a previously opened request survives, and
    // ShowSelection below finds no quantity to show.
    m_Listed = EXPL_ENTRY_DATA{};
    m_Stored = ldb_expl_info{};
    m_bFromDatabase = fromDatabase;
    FillAccountCombo();
    FillInstrumentCombo(controls::CSF_FUTURES | controls::CSF_OPTIONS);
    EnableRange(0, 0, false);
    ShowSelection();
    SetUpByKind();
    const int16_t memberType = ExPlEntrySession().MemberType();
    const std::string own = ExPlEntryOwnMember();
    m_Listed.iKind = sel.iKind;
    m_Listed.cKindLetter = sel.cKindLetter;
    // The contract fields are replaced in a copy, which leaves the sheet's selection as it was.
    EXPL_ENTRY_DATA contract = sel;
    if (fromDatabase) {
        if (line.empty()) return 0;
        const char kind = line[0];
        // A line of "E12345" gives kind 'E' and number 12345. The empty line was turned away just
        // above, so reading the first character and the text after it is valid.
        const double number = std::atof(line.c_str() + 1);
        CExPlCurrentFinder finder(number, kind);
        int32_t answer = 0;
        if (gApp.m_pDB != nullptr) gApp.m_pDB->GetExPlRecords(EXPL_NUMBER_QUERY{number, &finder, &answer, 0});
        // Without a database the finder has seen no row, so that case ends here as well as an
        // unknown number. A record in state 3 is not opened for change.
        if (!finder.Found() || finder.found.iState == 3) return 0;
        m_Stored = finder.found;
        ldb_security_info sec{};
        if (gApp.m_pDB == nullptr || gApp.m_pDB->GetContractInfo(m_Stored.lToken, &sec) != 0) return 0;
        // A cancellation later sends this contract without looking it up again, so it must be set
        // before Save can be pressed.
        m_pSheet->m_Contract = sec;
        ExPlEntryPut(contract.cInstrument, ExPlEntryCut(sec.cInstrumentName, sizeof sec.cInstrumentName));
        ExPlEntryPut(contract.cSymbol, ExPlEntryCut(sec.cSymbol, sizeof sec.cSymbol));
        CUtility::FormatDateTime(sec.lExpiryDate, contract.cExpiry, nullptr);
        contract.cStrike[0] = '\0';
        // Futures keep the empty strike. For options the stored price is in hundredths: 12550
        // becomes 125.50 when the symbol shows two decimals.
        if (std::strncmp(contract.cInstrument, "FUT", 3) != 0) {
            std::string format;
            BuildFloatFormat(format, 7, gApp.m_Utility.GetSymbolPrecision(contract.cSymbol), FALSE);
            std::snprintf(contract.cStrike, sizeof contract.cStrike, format.c_str(), sec.lStrikePrice / 100.0);
            // Source and target are the same array. This works because ExPlEntryCut builds its own
            // string before ExPlEntryPut clears the array.
            ExPlEntryPut(contract.cStrike, ExPlEntryCut(contract.cStrike, sizeof contract.cStrike));
        }
        ExPlEntryPut(contract.cOptionType, ExPlEntryCut(sec.cOptionType, sizeof sec.cOptionType));
        m_Listed.dExPLNumber = m_Stored.dExPLNumber;
        m_Listed.lQuantity = m_Stored.lQuantity;
        // Stored records and the entry page number the owner differently, so the wire code is
        // translated and never copied across. The account is taken over for a client only; a
        // proprietary request keeps it empty.
        const bool client = OwnerFromWireCode(m_Stored.iOwner) == ExPlOwner::Client;
        m_Listed.iOwner = EntryOwnerCode(client ? ExPlOwner::Client : ExPlOwner::Pro);
        if (client) ExPlEntryPut(m_Listed.cAccount, ExPlEntryCut(m_Stored.cAccount, sizeof m_Stored.cAccount));
        ExPlEntryPut(m_Listed.cParticipant, ExPlEntryCut(m_Stored.cParticipant, sizeof m_Stored.cParticipant));
        m_Listed.iExerciseChoice = m_Stored.iExerciseChoice;
        ExPlEntryPut(m_Listed.cRemarks, ExPlEntryCut(m_Stored.cRemarks, sizeof m_Stored.cRemarks));
        ExPlEntryPut(m_Listed.cTMId, ExPlEntryCut(m_Stored.cTMId, sizeof m_Stored.cTMId));
        m_Listed.lRequestTime = m_Stored.lLogTime;
    } else {
        m_Listed.iKind = kExPlKindExercise;
        m_Listed.cKindLetter = 'E';
        // From here the row is read by fixed columns: number at 1, quantity at 19, account at 30,
        // participant at 41, choice at 54, time at 59. A change to how rows are laid out has to be
        // matched here.
        m_Listed.dExPLNumber = std::atof(ExPlEntryColumns(line, 1, 15).c_str());
        ldb_security_info sec{};
        // LookupContract reports success with a non-zero value, while GetContractInfo in the other
        // branch reports it with 0.
        if (CExPL::LookupContract(sel, &sec) != 0) m_pSheet->m_Contract = sec;
        m_Listed.lQuantity = std::atoi(ExPlEntryColumns(line, 19, 10).c_str());
        const std::string account = ExPlEntryCut(ExPlEntryColumns(line, 30, 10));
        std::string tm = ExPlEntryCut(sel.cTMId, sizeof sel.cTMId);
        // With no trading member in the selection, the last five characters of the row supply it;
        // a row shorter than five is used whole.
        if (tm.empty()) tm = ExPlEntryCut(line.size() >= 5 ? line.substr(line.size() - 5) : line);
        const bool ownIsTM = ExPlEntrySameId(own, tm);
        // A row whose account column holds the trading member's own id is proprietary. For member
        // type 3 acting as that trading member, the comparison below is made with the entered-by
        // id instead.
        bool proprietary = ExPlEntrySameId(account, tm);
        ExPlEntryPut(m_Listed.cParticipant, ExPlEntryCut(ExPlEntryColumns(line, 41, 12)));
        m_Listed.iExerciseChoice = ExPlEntryColumns(line, 54, 2) == "Ex" ? 1 : 2;
        ExPlEntryPut(m_Listed.cTimeText, ExPlEntryColumns(line, 59, 8));
        // The entered-by column two places after the time, then the hidden part.
        size_t at = 59 + 8 + 2;
        // The entered-by id has no fixed width, and the parts behind it move with its length.
        // "12345" puts the remarks at 69 + 5 + 1 = 75 and the member id at 106; "123" puts them at
        // 73 and 104.
        std::string enteredBy = ExPlEntryColumns(line, at, 5);
        const size_t end = enteredBy.find(' ');
        if (end != std::string::npos) enteredBy.resize(end);
        if (memberType == 3 && ownIsTM) proprietary = ExPlEntrySameId(account, enteredBy);
        const size_t remarksAt = at + enteredBy.size() + 1;
        ExPlEntryPut(m_Listed.cRemarks, ExPlEntryCut(ExPlEntryColumns(line, remarksAt, 30)));
        m_Listed.iOwner = EntryOwnerCode(proprietary ? ExPlOwner::Pro : ExPlOwner::Client);
        if (!proprietary) ExPlEntryPut(m_Listed.cAccount, account);
        std::string shownTM;
        GetDlgItemText(en::kTMId, shownTM);
        if (memberType == 3 || ExPlEntryCut(shownTM).empty())
            ExPlEntryPut(m_Listed.cTMId, ExPlEntryCut(ExPlEntryColumns(line, remarksAt + 31, 5)));
        else
            ExPlEntryPut(m_Listed.cTMId, tm);
    }
    // Both forms meet again here. After a database read the copy holds the stored contract,
    // otherwise still the selected one.
    ShowContractFields(contract);
    SetDlgItemText(explctl::kQuantity, std::to_string(m_Listed.lQuantity));
    const bool proprietary = OwnerFromEntryCode(m_Listed.iOwner) == ExPlOwner::Pro;
    CheckDlgButton(explctl::kPro, proprietary ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(explctl::kAccount, proprietary ? "" : ExPlEntryCut(m_Listed.cAccount, sizeof m_Listed.cAccount));
    SetDlgItemText(explctl::kParticipant, ExPlEntryCut(m_Listed.cParticipant, sizeof m_Listed.cParticipant));
    CheckRadioButton(en::kDoEx, en::kDontEx, m_Listed.iExerciseChoice == 2 ? en::kDontEx : en::kDoEx);
    SetDlgItemText(explctl::kRemarks, ExPlEntryCut(m_Listed.cRemarks, sizeof m_Listed.cRemarks));
    // Replaces the id chosen by SetUpByKind, but only when the request brought one of its own.
    if (m_Listed.cTMId[0] != '\0') SetDlgItemText(en::kTMIdEdit, m_Listed.cTMId);
    SetDlgItemText(en::kListedAccount, ExPlEntryCut(m_Listed.cAccount, sizeof m_Listed.cAccount));
    SetDlgItemText(en::kNumber, [&] {
        char text[32];
        // The number is a double; %.0f prints it without decimals or an exponent, so kind 'E' and
        // 12345 show as "E12345".
        std::snprintf(text, sizeof text, "%c%.0f", m_Listed.cKindLetter, m_Listed.dExPLNumber);
        return std::string(text);
    }());
    Enable({en::kModify, en::kDelete}, true);
    EnableRange(1090, 1122, false);
    // Save stays locked until OnModify or OnDelete has chosen the mode, since that mode decides
    // what Save sends.
    Enable({en::kSave}, false);
    GotoDlgCtrl(GetDlgItem(en::kModify));
    m_Working = m_Listed;
    m_pSheet->m_bEntryInProgress = 1;
    return 1;
}

// Rebuilds m_Working from the controls and copies the shared part into the sheet's selection.
// Number and time text cannot be typed, so they come from m_Listed, which has to be right before
// the call. Values adjusted after the copy stay in m_Working and do not reach the selection.
void CExPlSecondary::ReadFields() {
    EXPL_ENTRY_DATA& w = m_Working;
    EXPL_ENTRY_DATA& sel = m_pSheet->m_Selection;
    const CMarketSession& session = ExPlEntrySession();
    const int16_t memberType = session.MemberType();
    w = EXPL_ENTRY_DATA{};
    std::string text;
    auto read = [&](int id) {
        GetDlgItemText(id, text);
        return ExPlEntryCut(text);
    };
    ExPlEntryPut(w.cSymbol, read(controls::IDC_CS_SYMBOL));
    ExPlEntryPut(w.cInstrument, read(controls::IDC_CS_INSTRUMENT));
    ExPlEntryPut(w.cStrike, read(controls::IDC_CS_STRIKE));
    ExPlEntryPut(w.cExpiry, read(controls::IDC_CS_EXPIRY));
    w.dExPLNumber = m_Listed.dExPLNumber;
    if (std::strncmp(w.cInstrument, "FUT", 3) == 0) {
        // Futures have no strike or option type, so fixed markers stand in. OnSave looks for the
        // "-1" to leave such a strike unconverted.
        ExPlEntryPut(w.cStrike, "-1");
        ExPlEntryPut(w.cOptionType, "XX");
        std::memcpy(sel.cStrike, w.cStrike, sizeof sel.cStrike);
        std::memcpy(sel.cExpiry, w.cExpiry, sizeof sel.cExpiry);
    } else {
        ExPlEntryPut(w.cOptionType, read(controls::IDC_CS_OPTION_TYPE));
    }
    ExPlEntryPut(w.cCMId, read(en::kCMId));
    ExPlEntryPut(w.cTMId, read(en::kTMId));
    ExPlEntryPut(w.cBranch, read(en::kBranch));
    ExPlEntryPut(w.cUserId, read(en::kUser));
    const std::string account = read(explctl::kAccount);
    // OnPro puts the word ACCOUNT into the field as a prompt; it counts as no account.
    ExPlEntryPut(w.cAccount, account == "ACCOUNT" ? std::string() : account);
    const bool pl = IsDlgButtonChecked(en::kPl) == BST_CHECKED;
    w.iKind = pl ? kExPlKindLiquidation : kExPlKindExercise;
    w.cKindLetter = pl ? 'P' : 'E';
    w.lActivityLog = IsDlgButtonChecked(en::kActivityLog) == BST_CHECKED ? 1 : 0;
    // The selection follows what the page shows.
    std::memcpy(sel.cSymbol, w.cSymbol, sizeof sel.cSymbol);
    std::memcpy(sel.cInstrument, w.cInstrument, sizeof sel.cInstrument);
    if (std::strncmp(w.cInstrument, "FUT", 3) != 0) {
        std::memcpy(sel.cStrike, w.cStrike, sizeof sel.cStrike);
        std::memcpy(sel.cExpiry, w.cExpiry, sizeof sel.cExpiry);
    }
    std::memcpy(sel.cOptionType, w.cOptionType, sizeof sel.cOptionType);
    std::memcpy(sel.cAccount, w.cAccount, sizeof sel.cAccount);
    sel.iMarketType = 1;
    std::memcpy(sel.cCMId, w.cCMId, sizeof sel.cCMId);
    std::memcpy(sel.cTMId, w.cTMId, sizeof sel.cTMId);
    std::memcpy(sel.cBranch, w.cBranch, sizeof sel.cBranch);
    std::memcpy(sel.cUserId, w.cUserId, sizeof sel.cUserId);
    sel.iKind = w.iKind;
    sel.cKindLetter = w.cKindLetter;
    sel.lActivityLog = w.lActivityLog;
    w.iExerciseChoice = IsDlgButtonChecked(en::kDoEx) == BST_CHECKED ? 1 : 2;
    w.iOwner = EntryOwnerCode(IsDlgButtonChecked(explctl::kPro) == BST_CHECKED ? ExPlOwner::Pro : ExPlOwner::Client);
    // An empty field gives 0. The nine-digit limit set in OnInitDialog caps typed input at
    // 999999999, which fits a 32-bit integer.
    w.lQuantity = std::atoi(read(explctl::kQuantity).c_str());
    ExPlEntryPut(w.cParticipant, read(explctl::kParticipant));
    // Runs after the selection was updated, so the trading member taken from the edit field goes
    // into the request while the selection keeps the displayed one.
    if (memberType != 1 && session.m_nUserType == kUserTypeCorpManager) {
        std::string tm = read(en::kTMIdEdit);
        if (tm.empty() && memberType != 3) tm = ExPlEntryOwnMember();
        ExPlEntryPut(w.cTMId, tm);
    }
    const int32_t control = session.m_nLogonType;
    if (memberType == 3 && (control == 1 || control == 2 || control == 4 || control == 5))
        ExPlEntryPut(w.cUserId, std::to_string(session.m_nLogonUserId));
    GetDlgItemText(explctl::kRemarks, text);
    // The remarks are stored as typed, blanks included; OnSave trims both sides when it looks for
    // a change.
    ExPlEntryPut(w.cRemarks, text);
    w.iMarketType = 1;
    std::memcpy(w.cTimeText, m_Listed.cTimeText, sizeof w.cTimeText);
}

// Identifies when the listed request was made: the stored log time for a database record,
// otherwise the time column of the row converted by CUtility.
int32_t CExPlSecondary::RequestTimeStamp() const {
    if (m_bFromDatabase) return m_Stored.lLogTime;
    char time[sizeof m_Listed.cTimeText] = {};
    // The zeroed buffer takes at most one byte less than its size, so the text stays terminated
    // even if the source array is full.
    std::memcpy(time, m_Listed.cTimeText, strnlen(m_Listed.cTimeText, sizeof time - 1));
    return CUtility::TimeTextToSecondsToday(time);
}

// Puts the current user into the request in place of the one shown. It has to follow ReadFields,
// which would overwrite the id. Member type 4 is replaced for a modification, but for a
// cancellation only when the request belongs to another member; database records and type 3 are
// replaced in both cases.
void CExPlSecondary::SetOwnUserForChange(bool cancellation) {
    const CMarketSession& session = ExPlEntrySession();
    const int16_t memberType = session.MemberType();
    const std::string own = ExPlEntryOwnMember();
    const bool ownMember4 = memberType == 4 && !own.empty() &&
                            (!cancellation || !ExPlEntrySameId(ExPlEntryCut(m_Working.cTMId, sizeof m_Working.cTMId), own));
    if (m_bFromDatabase || memberType == 3 || ownMember4)
        ExPlEntryPut(m_Working.cUserId, std::to_string(session.m_nUserId.Load()));
}

void CExPlSecondary::SendFailed() {
    // The channel refused the request: say so at once.
    m_strMessage = kExPlSendFailed;
    ShowMessage(m_strMessage);
}

// Sends one of three requests according to m_nMode: 4008 for a cancellation, 4000 for a new entry,
// 4005 for a modification. The matching answers are 4010, 4002 and 4007. m_nAwaited is set only
// after SendRequest has succeeded, so a refused send does not leave the page waiting.
void CExPlSecondary::OnSave() {
    // A request sent waits for its answer: a second press (or one queued with the first) sends
    // nothing more.
    if (m_nAwaited != 0) return;
    CExPlHostHelperFO& helper = m_pSheet->HostHelper();
    CExPL& checks = m_pSheet->Validator();
    // The helper gets the state of the Pro box before any of the three sends.
    helper.proprietaryRecord = IsDlgButtonChecked(explctl::kPro) == BST_CHECKED;
    if (m_nMode == kCancellation) {
        // A cancellation skips the checks of contract, quantity, account and participant, because
        // it repeats a request that is already listed.
        ReadFields();
        std::string strike(m_Working.cStrike, strnlen(m_Working.cStrike, sizeof m_Working.cStrike));
        // The futures marker stays as it is. Other strikes are converted to digits, and the round
        // trip through atoi drops leading zeros.
        if (strike != "-1") {
            CUtility::PriceTextToDigits(strike);
            ExPlEntryPut(m_Working.cStrike, std::to_string(std::atoi(strike.c_str())));
        }
        m_Working.lRequestTime = RequestTimeStamp();
        SetOwnUserForChange(true);
        helper.SetContract(m_pSheet->m_Contract);
        if (helper.SendRequest(m_Working, 4008, 0) == 0) return SendFailed();
        m_nAwaited = 4010;
        m_pSheet->SetWaitCursor();
        EnableRange(0, 0, false);
        return;
    }
    // ReadFields copies the number out of m_Listed, so it has to be zeroed before that call for a
    // new request to go out without one.
    if (m_nMode == kNewRequest) m_Listed.dExPLNumber = 0;
    ReadFields();
    ldb_security_info sec{};
    int error = 0;
    const bool proprietary = OwnerFromEntryCode(m_Working.iOwner) == ExPlOwner::Pro;
    // The order is needed: CheckContract fills sec, which CheckQuantity then uses. Evaluation
    // stops at the first failure, so the message taken below belongs to that check.
    if (checks.CheckContract(m_Working, &sec) == 0 || checks.CheckQuantity(m_Working.lQuantity, sec, &error) == 0 ||
        checks.CheckAccount(m_Working) == 0 || checks.CheckParticipant(m_Working, proprietary) == 0) {
        Enable({en::kTMIdEdit}, false);
        int focus = 0;
        std::string text;
        checks.TakeMessage(&focus, &text);
        m_strMessage = text;
        ShowMessage(text, focus);
        return;
    }
    // The helper must know the contract before SendRequest; here it is the one just found by
    // CheckContract.
    helper.SetContract(sec);
    if (m_nMode == kNewRequest) {
        m_Working.lToken = sec.lToken;
        if (helper.SendRequest(m_Working, 4000, 0) == 0) return SendFailed();
        m_nAwaited = 4002;
        Enable({en::kSave}, false);
        m_pSheet->SetWaitCursor();
        return;
    }
    // A modification.
    m_Working.lRequestTime = RequestTimeStamp();
    SetOwnUserForChange(false);
    const EXPL_ENTRY_DATA& l = m_Listed;
    auto same = [](const char* a, size_t na, const char* b, size_t nb) { return ExPlEntryCut(a, na) == ExPlEntryCut(b, nb); };
    // Compares just the fields a modification can alter, with text trimmed, so added trailing
    // blanks do not count as a change. When nothing differs the mode is left alone and the user
    // can go on editing.
    const bool unchanged = m_Working.lQuantity == l.lQuantity && m_Working.iOwner == l.iOwner &&
                           m_Working.iExerciseChoice == l.iExerciseChoice &&
                           same(m_Working.cAccount, sizeof m_Working.cAccount, l.cAccount, sizeof l.cAccount) &&
                           same(m_Working.cRemarks, sizeof m_Working.cRemarks, l.cRemarks, sizeof l.cRemarks) &&
                           same(m_Working.cParticipant, sizeof m_Working.cParticipant, l.cParticipant,
                                sizeof l.cParticipant);
    if (unchanged) {
        m_strMessage = "Record not Modified";
        ShowMessage(m_strMessage);
        return;
    }
    m_nMode = kNewRequest;
    if (helper.SendRequest(m_Working, 4005, 0) == 0) return SendFailed();
    m_nAwaited = 4007;
    m_pSheet->SetWaitCursor();
    EnableRange(0, 0, false);
}

// Switches Save to modification and opens the editable fields. They are first enabled as a group,
// then account, participant and Pro are narrowed by owner and member type.
void CExPlSecondary::OnModify() {
    m_nMode = kModification;
    EnableRange(0, 0, false);
    Enable({en::kDoEx, en::kDontEx, explctl::kPro, explctl::kAccount, explctl::kParticipant, en::kTMIdEdit,
            explctl::kQuantity, explctl::kRemarks},
           true);
    Enable({en::kTMIdEdit}, false);
    const int16_t memberType = ExPlEntrySession().MemberType();
    std::string tm, cm;
    GetDlgItemText(en::kTMIdEdit, tm);
    GetDlgItemText(en::kCMId, cm);
    // A proprietary request has no account to enter, and its participant is the member itself, so
    // both are locked.
    if (IsDlgButtonChecked(explctl::kPro) == BST_CHECKED) {
        Enable({explctl::kAccount, explctl::kParticipant}, false);
    } else if (memberType == 3) {
        if (!ExPlEntrySameId(tm, cm)) {
            Enable({explctl::kAccount}, true);
            Enable({explctl::kParticipant}, false);
        } else {
            // Member type 3 under its clearing member id cannot turn the request into a
            // proprietary one, but may name another participant.
            Enable({explctl::kPro}, false);
            Enable({explctl::kAccount, explctl::kParticipant}, true);
        }
    } else if (memberType == 4 && ExPlEntrySameId(tm, cm)) {
        Enable({explctl::kAccount, explctl::kParticipant}, true);
    } else {
        Enable({explctl::kAccount}, true);
        Enable({explctl::kParticipant}, false);
    }
    // Both buttons are switched off so that the chosen mode cannot be changed while the fields are
    // open.
    Enable({en::kDelete, en::kModify}, false);
    Enable({en::kSave}, true);
    GotoDlgCtrl(GetDlgItem(explctl::kQuantity));
}

// Nothing is sent yet: the page is locked except for Save and Exit, and pressing Save confirms the
// cancellation.
void CExPlSecondary::OnDelete() {
    m_nMode = kCancellation;
    EnableRange(0, 0, false);
    Enable({en::kSave, en::kExit}, true);
    GotoDlgCtrl(GetDlgItem(en::kSave));
}

// Follows a click on the Pro box, whose new state is read here. Checked, the participant becomes
// the member's id and the account is emptied and locked; unchecked, the account opens with a
// prompt.
void CExPlSecondary::OnPro() {
    m_strMessage.clear();
    ShowMessage("");
    std::string tm;
    GetDlgItemText(en::kTMIdEdit, tm);
    if (IsDlgButtonChecked(explctl::kPro) == BST_CHECKED) {
        Enable({explctl::kAccount, explctl::kParticipant}, false);
        SetDlgItemText(explctl::kParticipant, tm);
        SetDlgItemText(explctl::kAccount, "");
        return;
    }
    Enable({explctl::kAccount}, true);
    SetDlgItemText(explctl::kAccount, "ACCOUNT");
    const CMarketSession& session = ExPlEntrySession();
    const int16_t memberType = session.MemberType();
    const bool ownTM = ExPlEntrySameId(tm, ExPlEntryOwnMember());
    // The participant can be typed only when the id field holds the own member, and then only for
    // member type 3 or a corporate manager of type 4.
    Enable({explctl::kParticipant},
           (memberType == 3 || (memberType == 4 && session.m_nUserType == kUserTypeCorpManager)) && ownTM);
}

// Host messages are consumed here and answered with 1; the base class does not see them.
LRESULT CExPlSecondary::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) {
        OnHostData(wParam, lParam);
        return 1;
    }
    return CPropPageTemplate::WindowProc(msg, wParam, lParam);
}

// Handles an answer from the host. The message memory is used only between LockMessage and
// ReleaseMessage, so code, text and result are taken out into locals first. If the lock fails
// there is nothing to release.
void CExPlSecondary::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return;
    std::string text;
    int ok = 0;
    int16_t code = 0;
    CExPlHostHelperFO& helper = m_pSheet->HostHelper();
    if (data != nullptr) {
        const auto* msg = static_cast<const uint8_t*>(data);
        // The high word of wParam is the length. The code occupies bytes 10 and 11, so at least 12
        // bytes are needed; a shorter message leaves it 0, which matches no awaited answer. memcpy
        // avoids an unaligned read.
        if (HIWORD(wParam) >= 12) std::memcpy(&code, msg + 10, sizeof code);
        ok = helper.HandleAnswer(msg, HIWORD(wParam), &m_pSheet->m_Selection, &text);
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    // Only the awaited code ends the wait. Other messages still go through HandleAnswer and may
    // show a text, but Save stays blocked.
    if (code != 0 && code == m_nAwaited) {
        m_nAwaited = 0;
        // A refused entry may be corrected and saved again.
        if (ok == 0 && code == 4002) Enable({en::kSave}, true);
    }
    if (ok != 0 && code == 4002) Enable({en::kSave}, false);
    // A request that was just changed or withdrawn no longer matches what the page loaded, so it
    // cannot be modified or deleted again from here.
    if (ok != 0 && (code == 4007 || code == 4010)) Enable({en::kModify, en::kDelete}, false);
    if (!text.empty()) {
        m_strMessage = text;
        ShowMessage(text, helper.Focus());
        m_strMessage.clear();
    }
    m_pSheet->RestoreCursor();
    if (CWidgetWnd* exit = GetDlgItem(en::kExit)) GotoDlgCtrl(exit);
}

void CExPlSecondary::OnCancel() {
    if (m_pSheet->Closing()) return;
    // Reading the fields first carries what the page shows into the sheet's selection before the
    // status page takes over.
    ReadFields();
    m_pSheet->BackToStatus();
}

BOOL CExPlSecondary::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // BN_CLICKED is 0 and marks a click; 1 is the code an accelerator key sends. Pro reacts to the
    // click alone, since OnPro depends on the box having been toggled.
    if (code == BN_CLICKED || code == 1) {
        switch (id) {
        case en::kSave: OnSave(); return TRUE;
        case en::kModify: OnModify(); return TRUE;
        case en::kDelete: OnDelete(); return TRUE;
        case en::kExit: OnCancel(); return TRUE;
        case explctl::kPro:
            if (code == BN_CLICKED) OnPro();
            return TRUE;
        default: break;
        }
    }
    // The account box may report typing as a combo box or as an edit control, so both
    // notifications lead to the filter.
    if (id == explctl::kAccount && (code == CBN_EDITCHANGE || code == EN_CHANGE)) {
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(explctl::kAccount))) FilterExPlAccountText(*combo);
        return TRUE;
    }
    return CPropPageTemplate::OnCommand(wParam, lParam);
}

// Unregisters while the window still exists, and clears the flag so that the destructor does not
// do it again.
void CExPlSecondary::OnDestroy() {
    if (m_bRegistered) gApp.UnregisterWindow(WT_EXPL_ENTRY, this);
    m_bRegistered = false;
    CPropPageTemplate::OnDestroy();
}
