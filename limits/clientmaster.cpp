/*
 * Runs the client master and the debarred client master through one dialog class, with m_bDebarred
 * choosing the extra symbol field, the record type and the stricter or looser checks. Edits and
 * list rows are both turned into a ROW, which is checked, converted by clientrec and handed to the
 * database; the list is then read again by Search. m_nMarket decides which member, user and
 * folders apply. Modify takes two presses, tracked by m_bFirstPress and m_bModifying, and a
 * disabled account edit marks a modification in progress, so the enabling of controls is part of
 * the state.
 */
#include "limits/clientmaster.h"

#include <algorithm>

#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "limits/clientlines.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "ldb/storekeys.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"

using namespace resources;

namespace {

// Accepted in place of a PAN in the client master. It is exactly ten characters long, so it fits
// the edit's limit there.
constexpr const char* kClmPanExempt = "PAN_EXEMPT";
// Accepted as a symbol without looking it up among the securities.
constexpr const char* kClmAllSymbols = "ALL";
constexpr int kClmAccountWordId = 61659;
constexpr int kClmOwnAccountId = 10046;
constexpr int kClmDialogFont = 6;

bool ClmAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool ClmAlnumText(const std::string& text) { return std::all_of(text.begin(), text.end(), ClmAlnum); }

std::string ClmTrimRight(std::string s) {
    const size_t end = s.find_last_not_of(' ');
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

std::string ClmUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The market indexes the session array unchecked, so it must be 0 or 1.
bool ClmMarketActive(int market) { return gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() != 0; }

// The folder of the market user's data (kind 3) as a path of this machine.
std::string ClmUserFolder(int market) { return CUtility::ToLocalPath(CUtility::GetPath(static_cast<int16_t>(market), 3)); }

}  // namespace

CClientMasterDlg::CClientMasterDlg(bool debarred, CWidgetWnd* parent)
    : CDialog(debarred ? IDD_DEBARRED_CLIENT : IDD_CLIENT_MASTER, parent), m_bDebarred(debarred) {
    const bool cm = ClmMarketActive(0);
    const bool co = ClmMarketActive(1);
    // With both markets active the application's current market decides, and anything but 0 counts
    // as 1. With one active that one is taken, and with neither the result is 1.
    m_nMarket = cm && co ? (gApp.m_nMarket.load() == 0 ? 0 : 1) : cm ? 0 : 1;
    m_strSaveFolder = m_strUploadFolder = ClmUserFolder(m_nMarket);
}

CClientMasterDlg::~CClientMasterDlg() = default;

// Keeps the account for OnInitDialog, so it has to be called before DoModal. A market other than 0
// is stored as 1.
int CClientMasterUpdt::PresetAccount(int market, const std::string& account) {
    m_nPresetMarket = market == 0 ? 0 : 1;
    m_strPresetAccount = account;
    return 1;
}

// The order matters: OnInitDialog pairs these ids by position with its list of text limits.
std::vector<int> CClientMasterDlg::FieldIds() const {
    std::vector<int> ids{IDC_CLM_ACCOUNT, IDC_CLM_NAME, IDC_CLM_PARTICIPANT, IDC_CLM_PAN};
    if (m_bDebarred) ids.push_back(IDC_CLM_SYMBOL);
    return ids;
}

std::string CClientMasterDlg::Text(int id) const {
    std::string text;
    GetDlgItemText(id, text);
    return text;
}

void CClientMasterDlg::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

bool CClientMasterDlg::Enabled(int id) const {
    CWidgetWnd* w = GetDlgItem(id);
    return w != nullptr && w->IsWindowEnabled();
}

void CClientMasterDlg::Focus(int id) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->SetFocus();
}

void CClientMasterDlg::SetStatus(const std::string& text) {
    Enable(IDC_CLM_STATUS, true);
    SetText(IDC_CLM_STATUS, text);
}

void CClientMasterDlg::Refuse(const std::string& text, int focusId) {
    SetStatus(text);
    Focus(focusId);
}

// The values follow the order account, participant, name, PAN, symbol, which differs from the
// order of FieldIds. Everything is upper-cased here, so the checks can compare with upper-case
// constants directly.
CClientMasterDlg::ROW CClientMasterDlg::EditsRow() const {
    // A name keeps the blanks between its words ("TEST CLIENT"), not those around it.
    return {ClmUpper(Text(IDC_CLM_ACCOUNT)), ClmUpper(Text(IDC_CLM_PARTICIPANT)),
            ClmUpper(clientlines::TrimBlanks(Text(IDC_CLM_NAME))),
            ClmUpper(Text(IDC_CLM_PAN)), m_bDebarred ? ClmUpper(Text(IDC_CLM_SYMBOL)) : std::string()};
}

int32_t CClientMasterDlg::UserId() const { return gApp.m_MarketSession[static_cast<size_t>(m_nMarket)].m_nUserId.Load(); }

// The stored id may carry trailing blanks; without the trim the comparison with a typed account in
// AddChecks would miss.
std::string CClientMasterDlg::MemberId() const {
    return ClmTrimRight(gApp.m_MarketSession[static_cast<size_t>(m_nMarket)].m_strMember);
}

BOOL CClientMasterDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Paired by position with FieldIds. The first three match the column widths of the backup
    // record, and the last entry goes unused when there is no symbol field.
    const int limits[] = {10, 25, 12, m_bDebarred ? 12 : 10, 10};
    const std::vector<int> ids = FieldIds();
    for (size_t k = 0; k < ids.size(); ++k) {
        auto edit = std::make_unique<CGEdit>(GEM_FREE);
        if (!edit->SubclassDlgItem(static_cast<UINT>(ids[k]), this)) continue;
        edit->EnablePaste(FALSE);
        edit->SetLimitText(limits[k]);
        // The dialog keeps the edit objects, because a subclassed control needs its object for as
        // long as it receives messages.
        m_Edits.push_back(std::move(edit));
    }
    m_bModifying = false;
    bool focused = false;
    // The preset replaces the market picked in the constructor, so it must be applied before the
    // market box is filled and the stored folders are read, both of which use m_nMarket.
    if (!m_strPresetAccount.empty()) {
        SetText(IDC_CLM_ACCOUNT, m_strPresetAccount.substr(0, 10));
        Focus(IDC_CLM_ACCOUNT);
        focused = true;
        m_nMarket = m_nPresetMarket;
        m_strPresetAccount.clear();
        m_strSaveFolder = m_strUploadFolder = ClmUserFolder(m_nMarket);
    }
    if (auto* markets = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CLM_MARKET))) {
        const bool cm = ClmMarketActive(0);
        const bool co = ClmMarketActive(1);
        markets->ResetContent();
        // A market is offered if it is active, and both are offered if neither is, so the box is
        // never empty. The item data holds the market number that OnMarketChange reads back.
        if (cm || !co) markets->SetItemData(markets->AddString("CM"), 0);
        if (co || !cm) markets->SetItemData(markets->AddString("CO"), 1);
        markets->SelectString(-1, m_nMarket == 0 ? "CM" : "CO");
    }
    if (!m_bDebarred) {
        std::string value;
        CAppRegistry reg;
        // The value holds two folders, save and upload, separated by a bar. "A|B" sets both, "A"
        // sets just the save folder, and "|B" just the upload folder; an empty half leaves the
        // default from ClmUserFolder.
        if (reg.ReadUserValue("ClientMasterPath", value, static_cast<int16_t>(m_nMarket)) == 1 && !value.empty()) {
            const size_t bar = value.find('|');
            const std::string save = value.substr(0, bar);
            const std::string upload = bar == std::string::npos ? std::string() : value.substr(bar + 1);
            if (!save.empty()) m_strSaveFolder = save;
            if (!upload.empty()) m_strUploadFolder = upload;
        }
    }
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLM_LIST));
    if (QFont* font = gApp.m_pFont[kClmDialogFont]) {
        for (int id : ids)
            if (CWidgetWnd* w = GetDlgItem(id)) w->SetFont(*font);
        if (list) list->SetFont(*font);
    }
    if (list) {
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        list->DeleteAllItems();
        list->InsertColumn(0, "Account No.", LVCFMT_LEFT, 100);
        list->InsertColumn(1, "Participant Id", LVCFMT_LEFT, 100);
        list->InsertColumn(2, "Client Name", LVCFMT_LEFT, 220);
        list->InsertColumn(3, "PAN", LVCFMT_LEFT, 110);
        if (m_bDebarred) list->InsertColumn(4, "SYMBOL", LVCFMT_LEFT, 110);
    }
    Enable(IDC_CLM_MODIFY, false);
    Enable(IDC_CLM_DELETE, false);
    CenterWindow();
    // FALSE keeps the focus on the preset account; TRUE lets the dialog manager choose the first
    // control.
    return focused ? FALSE : TRUE;
}

// ---- typing and focus ----

void CClientMasterDlg::FilterEdit(int id) {
    // The edit's own rewrite comes back here: each edit has its own guard.
    if (std::find(m_FilteringNow.begin(), m_FilteringNow.end(), id) != m_FilteringNow.end()) return;
    // A disabled account edit shows the key of the row being modified, which must stay exactly as
    // stored.
    if (id == IDC_CLM_ACCOUNT && !Enabled(IDC_CLM_ACCOUNT)) return;
    // The client master needs the underscore to let PAN_EXEMPT be typed; the debarred master has
    // no such exemption.
    const bool underscore = id == IDC_CLM_PAN && !m_bDebarred;
    const bool blank = id == IDC_CLM_NAME;
    const std::string text = Text(id);
    std::string kept;
    for (char c : text)
        if (ClmAlnum(c) || (underscore && c == '_') || (blank && c == ' ')) kept += c;
    // Leaving here when nothing was dropped avoids a needless rewrite, a moved caret and a beep on
    // each accepted key.
    if (kept == text) return;
    SetUnfiltered(id, kept);
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) {
        // Rewriting the text resets the caret, so it is put behind the last character for typing
        // to go on.
        const int end = static_cast<int>(kept.size());
        edit->SetSel(end, end);
    }
    MessageBeep(MB_OK);
}

void CClientMasterDlg::SetUnfiltered(int id, const std::string& text) {
    // The id stays in the list just while SetText runs, because the EN_UPDATE it causes leads
    // straight back into FilterEdit, which returns for an id found here.
    m_FilteringNow.push_back(id);
    SetText(id, text);
    m_FilteringNow.erase(std::find(m_FilteringNow.begin(), m_FilteringNow.end(), id));
}

// Keeps Add and Modify from being offered together: the account edit means a new entry, while the
// other fields follow m_bModifying.
void CClientMasterDlg::OnFieldFocus(int id) {
    if (id == IDC_CLM_ACCOUNT) {
        Enable(IDC_CLM_ADD, true);
        Enable(IDC_CLM_MODIFY, false);
        Enable(IDC_CLM_DELETE, false);
        return;
    }
    Enable(IDC_CLM_DELETE, false);
    Enable(IDC_CLM_MODIFY, m_bModifying);
    Enable(IDC_CLM_ADD, !m_bModifying);
}

BOOL CClientMasterDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    const std::vector<int> fields = FieldIds();
    if (std::find(fields.begin(), fields.end(), id) != fields.end()) {
        if (code == EN_UPDATE) FilterEdit(id);
        // Entering the participant edit leaves the buttons as they are; the other fields reset
        // them through OnFieldFocus.
        if (code == EN_SETFOCUS && id != IDC_CLM_PARTICIPANT) OnFieldFocus(id);
        return TRUE;
    }
    if (id == IDC_CLM_MARKET) {
        if (code == CBN_SELCHANGE) OnMarketChange();
        return TRUE;
    }
    if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
    switch (id) {
    case IDC_CLM_SEARCH: OnSearchButton(); return TRUE;
    case IDC_CLM_ADD: OnAdd(); return TRUE;
    case IDC_CLM_MODIFY: OnModify(); return TRUE;
    case IDC_CLM_DELETE: OnDelete(); return TRUE;
    case IDC_CLM_SELECT_ALL: OnSelectAll(); return TRUE;
    case IDC_CLM_SAVE: OnSave(); return TRUE;
    case IDC_CLM_BROWSE: OnBrowse(); return TRUE;
    case IDC_CLM_UPLOAD: OnUpload(); return TRUE;
    case IDC_CLM_EXIT: OnExit(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL CClientMasterDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Notifications of other controls go to the base class; those of the list are consumed here,
    // handled or not.
    if (header == nullptr || static_cast<int>(header->idFrom) != IDC_CLM_LIST) return CDialog::OnNotify(wParam, lParam, result);
    if (header->code == NM_CLICK) {
        OnListSelection(false);
    } else if (header->code == LVN_KEYDOWN) {
        const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(lParam);
        // The key notification arrives before the list has moved its selection, so SelectedRows
        // would still show the old state. The selection is therefore assumed rather than read.
        if (key->wVKey == VK_UP || key->wVKey == VK_DOWN) OnListSelection(true);
        if (key->wVKey == 'A' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) OnSelectAll();
    }
    return TRUE;
}

void CClientMasterDlg::OnListSelection(bool assumeSelected) {
    // A new selection turns the next Modify into a first press, which loads the selected row into
    // the edits.
    m_bFirstPress = true;
    SetStatus("");
    if (!assumeSelected && SelectedRows().empty()) {
        Enable(IDC_CLM_MODIFY, false);
        Enable(IDC_CLM_DELETE, false);
        return;
    }
    Enable(IDC_CLM_ADD, false);
    // Delete stays off while the account edit is locked, that is, while a modification is in
    // progress.
    Enable(IDC_CLM_DELETE, Enabled(IDC_CLM_ACCOUNT));
    Enable(IDC_CLM_MODIFY, true);
}

void CClientMasterDlg::OnSelectAll() {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLM_LIST));
    if (list == nullptr || list->GetItemCount() == 0) {
        SetStatus(kClmNothingToSelect);
        return;
    }
    for (int i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    // Selecting rows from code does not pass through OnListSelection, so Delete has to be enabled
    // here.
    Enable(IDC_CLM_DELETE, true);
}

// ---- the list ----

std::vector<CClientMasterDlg::ROW> CClientMasterDlg::Query(const std::string& account, const std::string& name,
                                                           const std::string& participant, const std::string& pan,
                                                           const std::string& symbol, int* result) const {
    std::vector<ROW> rows;
    CRazeVuroDB* db = gApp.m_pDB;
    // Without a database the result is the same as for a refused lock, so Search reports a failed
    // read instead of an empty master.
    if (db == nullptr) {
        *result = LDB_LOCKFAIL;
        return rows;
    }
    // The criteria stay bytes: a "_" in them matches only a "_".
    auto run = [&](auto criteria, auto& found, auto search) {
        // The criteria arrive as a copy that is completed here with the fields both record types
        // share. The symbol exists in the debarred criteria alone and must be set before run is
        // called.
        criteria.strParticipant = participant;
        criteria.strPAN = pan;
        ldbtext::SetField(criteria.cAccount, account);
        ldbtext::SetField(criteria.cName, name);
        criteria.pResults = &found;
        criteria.nMarket = static_cast<int16_t>(m_nMarket);
        *result = search(criteria);
        for (const auto& r : found) rows.push_back(clientrec::Row(r));
    };
    if (m_bDebarred) {
        std::vector<ldb_debarredcli_info> found;
        DEBARRED_SEARCH s;
        ldbtext::SetField(s.cSymbol, symbol);
        run(s, found, [db](const DEBARRED_SEARCH& c) { return db->SearchDebarredClientDB(c); });
    } else {
        std::vector<ldb_client_info> found;
        run(CLIENT_SEARCH{}, found, [db](const CLIENT_SEARCH& c) { return db->SearchClientDB(c); });
    }
    return rows;
}

std::vector<CClientMasterDlg::ROW> CClientMasterDlg::ReadMember(int* result) const {
    return Query("", "", "", "", "", result);
}

// The column order, with the participant before the name, must stay in step with RowAt and with
// the headings inserted in OnInitDialog.
void CClientMasterDlg::ShowRows(const std::vector<ROW>& rows) {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLM_LIST));
    if (list == nullptr) return;
    list->DeleteAllItems();
    for (const ROW& r : rows) {
        const int at = list->InsertItem(list->GetItemCount(), r.account);
        list->SetItemText(at, 1, r.participant);
        list->SetItemText(at, 2, r.name);
        list->SetItemText(at, 3, r.pan);
        if (m_bDebarred) list->SetItemText(at, 4, r.symbol);
    }
}

// An index outside the list gives a ROW of empty texts, so a caller needs a valid index to get a
// usable key.
CClientMasterDlg::ROW CClientMasterDlg::RowAt(int index) const {
    ROW r;
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLM_LIST));
    if (list == nullptr || index < 0 || index >= list->GetItemCount()) return r;
    r.account = list->GetItemText(index, 0);
    r.participant = list->GetItemText(index, 1);
    r.name = list->GetItemText(index, 2);
    r.pan = list->GetItemText(index, 3);
    if (m_bDebarred) r.symbol = list->GetItemText(index, 4);
    return r;
}

std::vector<int> CClientMasterDlg::SelectedRows() const {
    std::vector<int> rows;
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLM_LIST));
    if (list == nullptr) return rows;
    // The walk goes from the top down, so the first entry is the uppermost selected row; OnModify
    // relies on that.
    for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list->GetNextItem(i, LVNI_SELECTED)) rows.push_back(i);
    return rows;
}

void CClientMasterDlg::SelectRow(int index) {
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLM_LIST));
    if (list == nullptr || index < 0 || index >= list->GetItemCount()) return;
    // The list allows several selected rows, so the old ones are cleared first to leave just this
    // one.
    for (int i : SelectedRows()) list->SetItemState(i, 0, LVIS_SELECTED);
    list->SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list->SetSelectionMark(index);
    list->EnsureVisible(index, FALSE);
    list->SetFocus();
}

void CClientMasterDlg::OnSearchButton() {
    SetStatus(" ");
    Search(true);
}

// A new search remembers account, name and symbol. A repeated one falls back on them where the
// edit is empty: after a search for name "ABC", OnModify clears the edits and Search(false) lists
// "ABC" again. Participant and PAN are not remembered and come from the edits both times.
void CClientMasterDlg::Search(bool newSearch) {
    const std::string account = Text(IDC_CLM_ACCOUNT);
    const std::string name = Text(IDC_CLM_NAME);
    const std::string symbol = m_bDebarred ? Text(IDC_CLM_SYMBOL) : std::string();
    if (newSearch) {
        m_strCritAccount = account;
        m_strCritName = name;
        m_strCritSymbol = symbol;
    }
    int result = 0;
    const std::vector<ROW> rows = Query(account.empty() ? m_strCritAccount : account,
                                        name.empty() ? m_strCritName : name, Text(IDC_CLM_PARTICIPANT),
                                        Text(IDC_CLM_PAN), symbol.empty() ? m_strCritSymbol : symbol, &result);
    ShowRows(rows);
    auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLM_LIST));
    // LDB_ABSENT means that nothing matched and is treated like an empty result; other codes
    // besides LDB_OK are failures.
    if (result != LDB_OK && result != LDB_ABSENT) {
        // A refused read is not an empty master.
        SetStatus(kClmReadFailed);
    } else if (rows.empty()) {
        SetStatus(kClmNoRecords);
        Focus(IDC_CLM_ACCOUNT);
        // An empty result may come from narrow criteria, so the application's flag is cleared only
        // after the database confirms that the whole debarred store is empty.
        if (m_bDebarred && gApp.m_pDB != nullptr && gApp.m_pDB->IsDebarredCliDBEmpty() == 1) gApp.m_bDebarredClients = 0;
    } else if (list != nullptr) {
        list->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    if (list != nullptr) list->SetFocus();
    // Refilling the list drops its selection, so both buttons wait for a new one. Callers that
    // want them on must enable them after Search.
    Enable(IDC_CLM_MODIFY, false);
    Enable(IDC_CLM_DELETE, false);
}

void CClientMasterDlg::ClearEdits() {
    for (int id : FieldIds()) SetText(id, "");
}

// ---- add ----

int CClientMasterDlg::StoreFailure(int result) {
    SetStatus(result == LDB_LOCKFAIL ? kClmLockRefused : kClmStoreFailed);
    return 0;
}

// Returns 1 if the row may be stored. Otherwise it has already shown the reason, moved the focus
// to the field at fault, and returns 0. The first failing check wins, so the order decides which
// message appears.
int CClientMasterDlg::AddChecks(const ROW& r) {
    CRazeVuroDB* db = gApp.m_pDB;
    ldb_participant_info participant{};
    if (r.account == ::LoadString(kClmAccountWordId)) return Refuse(kClmAccountWord, IDC_CLM_ACCOUNT), 0;
    if (r.account == MemberId()) return Refuse(::LoadString(kClmOwnAccountId), IDC_CLM_ACCOUNT), 0;
    // The participant is optional, but one that is given must be known in this market. A missing
    // database counts as unknown.
    if (!r.participant.empty() &&
        (db == nullptr || db->GetParticpantInfo(m_nMarket, r.participant.c_str(), &participant) != 0))
        return Refuse(kClmParticipantInvalid, IDC_CLM_PARTICIPANT), 0;
    if (m_bDebarred) {
        if (r.symbol != kClmAllSymbols && (db == nullptr || db->GetSecurityRecordB(r.symbol.c_str()) != 1))
            return Refuse(kClmSymbolInvalid, IDC_CLM_SYMBOL), 0;
    }
    if (r.account.empty() || r.name.empty() || (m_bDebarred && r.symbol.empty())) {
        Enable(IDC_CLM_MODIFY, false);
        Enable(IDC_CLM_DELETE, false);
        return Refuse(kClmIncomplete, IDC_CLM_ACCOUNT), 0;
    }
    if (m_bDebarred) {
        ldb_debarredcli_info existing{};
        const std::string member = MemberId();
        // A debarred account may have several entries, one per symbol, but they must agree on
        // participant, name and PAN. An entry stored without a participant accepts any new one.
        if (db != nullptr && db->SearchDebarredClientOnAccount(r.account.c_str(), member.c_str(), &existing) == LDB_EXISTS) {
            const std::string part = ldbtext::Text(existing.cParticipant);
            if (!part.empty() && part != r.participant) return Refuse(kClmSameParticipant, IDC_CLM_PARTICIPANT), 0;
            if (ldbtext::Text(existing.cName) != r.name) return Refuse(kClmSameName, IDC_CLM_NAME), 0;
            if (ldbtext::Text(existing.cPAN) != r.pan) return Refuse(kClmSamePan, IDC_CLM_PAN), 0;
        }
        return 1;
    }
    if (r.pan.empty()) {
        Enable(IDC_CLM_MODIFY, false);
        Enable(IDC_CLM_DELETE, false);
        return Refuse(kClmPanMandatory, IDC_CLM_PAN), 0;
    }
    // PAN_EXEMPT is compared first, because its underscore would fail the letters-and-digits test.
    // Other values need exactly ten characters, so nine are refused.
    if (r.pan != kClmPanExempt && (r.pan.size() != 10 || !ClmAlnumText(r.pan))) return Refuse(kClmInvalidPanId, IDC_CLM_PAN), 0;
    return 1;
}

void CClientMasterDlg::OnAdd() {
    if (m_bDebarred) Enable(IDC_CLM_SYMBOL, true);
    SetStatus(" ");
    const ROW r = EditsRow();
    if (AddChecks(r) == 0) return;
    CRazeVuroDB* db = gApp.m_pDB;
    const std::string member = MemberId();
    const int32_t user = UserId();
    // Starting from the lock failure makes a missing database end in StoreFailure like a refused
    // store.
    int result = LDB_LOCKFAIL;
    if (db != nullptr)
        result = m_bDebarred ? db->AddDebarredClient(clientrec::Make<ldb_debarredcli_info>(r, member, user))
                             : db->AddClient(clientrec::Make<ldb_client_info>(r, member, user));
    if (result == LDB_EXISTS) return Refuse(m_bDebarred ? kClmSymbolExists : kClmAccountExists, IDC_CLM_ACCOUNT);
    if (result != LDB_OK) {
        StoreFailure(result);
        return;
    }
    // The counterpart of the reset in Search: an entry now exists, so the flag is set at once.
    if (m_bDebarred) gApp.m_bDebarredClients = 1;
    Enable(IDC_CLM_ACCOUNT, true);
    // Emptying the edits before a new search also clears the remembered criteria, so no earlier
    // filter hides the new entry.
    ClearEdits();
    Search(true);
    // The new entry's row (the first of the account in the debarred master).
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLM_LIST))) {
        for (int i = 0; i < list->GetItemCount(); ++i) {
            const ROW row = RowAt(i);
            // In the debarred master the account alone is ambiguous, so the symbol must match as
            // well.
            if (row.account == r.account && (!m_bDebarred || row.symbol == r.symbol)) {
                SelectRow(i);
                break;
            }
        }
    }
    // The status and the buttons are set last, because Search may write its own status and
    // switches Modify and Delete off.
    SetStatus(kClmAdded);
    Enable(IDC_CLM_MODIFY, true);
    Enable(IDC_CLM_DELETE, true);
    Enable(IDC_CLM_ADD, false);
}

// ---- modify ----

void CClientMasterDlg::EnableBrowsing(bool on) {
    // Delete belongs to this group, so switching browsing back on enables it too;
    // LeaveModification uses its own list without Delete.
    for (int id : {IDC_CLM_SEARCH, IDC_CLM_UPLOAD, IDC_CLM_DELETE, IDC_CLM_SAVE, IDC_CLM_BROWSE, IDC_CLM_SELECT_ALL,
                   IDC_CLM_MARKET})
        Enable(id, on);
}

// The first press copies the selected row into the edits and locks its key; the second checks the
// edits, asks for confirmation and stores them. A refused check returns with both flags unchanged,
// so the user can correct the field and press again.
void CClientMasterDlg::OnModify() {
    m_bModifying = true;
    if (m_bFirstPress) {
        const std::vector<int> selected = SelectedRows();
        if (selected.empty()) {
            // Nothing was started, so the flag goes back; otherwise OnFieldFocus would offer
            // Modify instead of Add.
            m_bModifying = false;
            return;
        }
        m_bFirstPress = false;
        // Remembered because the list is refilled after the store and the same position is
        // selected again.
        m_nModifyRow = selected.front();
        const ROW r = RowAt(m_nModifyRow);
        // The row as stored, unfiltered: the second press judges what it holds.
        SetUnfiltered(IDC_CLM_ACCOUNT, r.account);
        SetUnfiltered(IDC_CLM_PARTICIPANT, r.participant);
        SetUnfiltered(IDC_CLM_NAME, r.name);
        SetUnfiltered(IDC_CLM_PAN, r.pan);
        // The account identifies the record to change, so it cannot be edited. Its disabled state
        // is also what OnCancel takes as the sign of a modification in progress.
        Enable(IDC_CLM_ACCOUNT, false);
        if (m_bDebarred) {
            SetUnfiltered(IDC_CLM_SYMBOL, r.symbol);
            Enable(IDC_CLM_SYMBOL, false);
        }
        Focus(IDC_CLM_PARTICIPANT);
        EnableBrowsing(false);
        Enable(IDC_CLM_ADD, false);
        SetStatus(kClmModifyStart);
        return;
    }
    const ROW r = EditsRow();
    // This check lets an empty name through; that case is refused after the question, before
    // anything is stored.
    if (!clientlines::IsNameText(r.name)) return Refuse(kClmInvalidName, IDC_CLM_NAME);
    if (!m_bDebarred && r.pan.empty()) return Refuse(kClmPanMandatory, IDC_CLM_PAN);
    // In the debarred master an empty PAN passes here and no length is demanded later; the client
    // master also requires ten characters, unless the PAN is PAN_EXEMPT.
    if ((m_bDebarred || r.pan != kClmPanExempt) && !ClmAlnumText(r.pan)) return Refuse(kClmInvalidPan, IDC_CLM_PAN);
    // Any answer but Yes drops the whole modification, including what was typed.
    if (AfxMessageBox(kClmModifyQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        LeaveModification(IDC_CLM_ACCOUNT);
        return;
    }
    CRazeVuroDB* db = gApp.m_pDB;
    ldb_participant_info participant{};
    if (!r.participant.empty() &&
        (db == nullptr || db->GetParticpantInfo(m_nMarket, r.participant.c_str(), &participant) != 0))
        return Refuse(kClmParticipantInvalid, IDC_CLM_PARTICIPANT);
    if (r.name.empty()) return Refuse(kClmEnterName, IDC_CLM_NAME);
    if (!m_bDebarred && r.pan != kClmPanExempt && r.pan.size() != 10) return Refuse(kClmInvalidPanId, IDC_CLM_PAN);
    const std::string member = MemberId();
    const int32_t user = UserId();
    int result = LDB_LOCKFAIL;
    if (db != nullptr && m_bDebarred) {
        DEBARRED_CHANGE change;
        change.rec = clientrec::Make<ldb_debarredcli_info>(r, member, user);
        std::vector<ldb_debarredcli_info> rewritten;
        // The change holds a pointer to this vector, so the vector must live until the call has
        // returned.
        change.pResults = &rewritten;
        result = db->SearchDebarredClientDBModOp(change);
    } else if (db != nullptr) {
        result = db->ModifyClientDB(clientrec::Make<ldb_client_info>(r, member, user));
    }
    // For a modification this code means that the stored record already equals the edits. The
    // account stays locked and the edits keep their text, so the next press judges them again.
    if (result == LDB_EXISTS) {
        SetStatus(kClmUnchanged);
        Enable(IDC_CLM_ADD, false);
        EnableBrowsing(true);
        Enable(IDC_CLM_MODIFY, true);
        SelectRow(m_nModifyRow);
        return;
    }
    if (result != LDB_OK) {
        // Still pending: the next press tries again.
        StoreFailure(result);
        return;
    }
    // The edits are emptied before Search(false) so that it falls back on the remembered criteria
    // and repeats the listing the user came from.
    m_bModifying = false;
    ClearEdits();
    Enable(IDC_CLM_ACCOUNT, true);
    if (m_bDebarred) Enable(IDC_CLM_SYMBOL, true);
    Search(false);
    SelectRow(m_nModifyRow);
    SetStatus(kClmModified);
    // Has to follow Search, which switches Modify and Delete off.
    EnableBrowsing(true);
    Enable(IDC_CLM_MODIFY, true);
    Enable(IDC_CLM_ADD, false);
    m_bFirstPress = true;
}

void CClientMasterDlg::LeaveModification(int focusId) {
    ClearEdits();
    // Enabled before the focus is moved, since a disabled edit cannot take it.
    Enable(IDC_CLM_ACCOUNT, true);
    if (m_bDebarred) Enable(IDC_CLM_SYMBOL, true);
    Enable(IDC_CLM_SEARCH, true);
    SetStatus("");
    for (int id : {IDC_CLM_UPLOAD, IDC_CLM_ADD, IDC_CLM_SAVE, IDC_CLM_BROWSE, IDC_CLM_MARKET, IDC_CLM_SELECT_ALL})
        Enable(id, true);
    Enable(IDC_CLM_MODIFY, false);
    // Both flags return to their idle state together; the next Modify then loads a row instead of
    // storing the edits.
    m_bFirstPress = true;
    m_bModifying = false;
    Focus(focusId);
}

void CClientMasterDlg::OnCancel() {
    // While a modification is in progress, cancelling gives up that modification and keeps the
    // dialog open; a second cancel closes it.
    if (!Enabled(IDC_CLM_ACCOUNT)) {
        LeaveModification(IDC_CLM_SEARCH);
        return;
    }
    Close();
}

LRESULT CClientMasterDlg::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Closing the window goes straight to Close, without the step in OnCancel that would first end
    // a modification.
    if (msg == WM_CLOSE) {
        Close();
        return 0;
    }
    return CDialog::DefWindowProc(msg, wParam, lParam);
}

void CClientMasterDlg::OnExit() { Close(); }

// ---- delete ----

void CClientMasterDlg::OnDelete() {
    if (AfxMessageBox(kClmDeleteQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        Focus(IDC_CLM_LIST);
        return;
    }
    CRazeVuroDB* db = gApp.m_pDB;
    const std::string member = MemberId();
    // The indexes are taken once and stay valid through the loop, because the list is not refilled
    // until Search runs after it.
    const std::vector<int> selected = SelectedRows();
    int failed = 0;
    for (int index : selected) {
        const ROW r = RowAt(index);
        int result = LDB_LOCKFAIL;
        if (m_bDebarred) {
            // Only the key is filled in, here account, member and symbol; the rest of the record
            // stays zero.
            ldb_debarredcli_info rec{};
            ldbtext::SetField(rec.cAccountNumber, r.account);
            ldbtext::SetField(rec.cMemberId, member);
            ldbtext::SetField(rec.cSymbol, r.symbol);
            if (db != nullptr) result = db->DeleteDebarredClient(rec);
        } else {
            ldb_client_info rec{};
            ldbtext::SetField(rec.cAccountNumber, r.account);
            ldbtext::SetField(rec.cMemberId, member);
            if (db != nullptr) result = db->DeleteClient(rec);
            // A client that stays keeps its place as a default account.
            if (result == LDB_OK)
                for (int m : {0, 1})
                    if (ClmMarketActive(m)) gApp.ResetDefaultAccount(0, r.account, m);
        }
        // One failure does not stop the others; it is counted for the status line, and the edits
        // are left as they were.
        if (result != LDB_OK) {
            ++failed;
            continue;
        }
        SetText(IDC_CLM_ACCOUNT, "");
        SetText(IDC_CLM_PARTICIPANT, "");
        SetText(IDC_CLM_NAME, "");
    }
    // Repeats the last search, so the entries still in the store, including those that could not
    // be deleted, show up again.
    Search(false);
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLM_LIST)); list != nullptr && list->GetItemCount() > 0)
        list->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    // If one of three entries fails, the status reads "1 of 3 selected entries could not be
    // deleted".
    if (failed == 0)
        SetStatus(kClmDeleted);
    else
        SetStatus(" " + std::to_string(failed) + " of " + std::to_string(selected.size()) +
                  " selected entries could not be deleted ");
    Enable(IDC_CLM_DELETE, false);
    Enable(IDC_CLM_ADD, true);
}

// ---- market ----

void CClientMasterDlg::OnMarketChange() {
    auto* markets = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CLM_MARKET));
    if (markets == nullptr || markets->GetCurSel() < 0) return;
    // From here on MemberId, UserId and Query work for the new market.
    m_nMarket = static_cast<int>(markets->GetItemData(markets->GetCurSel()));
    // A preset account belongs to its own market, so it is cleared on moving to the other one.
    // Without a preset the typed account survives the change.
    if (m_nPresetMarket >= 0 && m_nPresetMarket != m_nMarket) {
        SetText(IDC_CLM_ACCOUNT, "");
        SetText(IDC_CLM_NAME, "");
    }
    // Old rows must go, because OnDelete and OnModify would combine their accounts with the member
    // of the new market.
    if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CLM_LIST))) list->DeleteAllItems();
    SetText(IDC_CLM_FILE, "");
    SetStatus("");
    SetText(IDC_CLM_NAME, "");
    // A participant of one market is nobody in the other.
    SetText(IDC_CLM_PARTICIPANT, "");
    if (m_bDebarred) SetText(IDC_CLM_SYMBOL, "");
    Enable(IDC_CLM_PARTICIPANT, true);
    // The emptied list has no selection for these buttons to act on.
    Enable(IDC_CLM_MODIFY, false);
    Enable(IDC_CLM_DELETE, false);
}
