/*
 * Lists contracts beside the short names given to them and lets the dealer add, change, delete and
 * print those names. A search reads the name box first and the contract fields when it is empty;
 * the listing routines build their rows through AddRow, which keeps the row's values in m_Items
 * and hangs a raw pointer to them on the list row. Selecting a row copies its name into the box
 * and enables saving, which acts on the selected row. Three flags keep the program's own changes
 * apart from the dealer's: m_bSettingName for the name box, m_bSearching for the list and
 * m_bKeepStatus for the status line.
 */
#include "inquiry/shortdescriptor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include <QFont>

#include "ldb/masterkeys.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/sound.h"
#include "printing/printview.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "winbase/app.h"

using namespace resources;

namespace {

constexpr const char* kSdAll = "ALL";
constexpr const char* kSdPleaseWait = "   Please Wait  ...";
constexpr const char* kSdNoRecords = "No records found.";
constexpr const char* kSdNoneFound = "No Short Descriptor Found ";
constexpr const char* kSdNotFound = "Short Descriptor Not Found ";
constexpr const char* kSdInvalid = "Invalid Short Descriptor";
constexpr const char* kSdInUse = "Short Descriptor already in use ";
constexpr const char* kSdAdded = "Short Descriptor has been Added ";
constexpr const char* kSdModified = "Short Descriptor has been Modified ";
constexpr const char* kSdEnterValid = "Enter Valid Short Descriptor ";
constexpr const char* kSdDeleted = "Short Descriptor has been Deleted ";
constexpr const char* kSdNothingToPrint = "No Data avilable for Printing";
// A refused lock or a failed write changes nothing, and says so.
constexpr const char* kSdBusy = "Short Descriptors are in use elsewhere, try again ";
constexpr const char* kSdNotStored = "Short Descriptor could not be stored ";

// Index into the session's font table, not a point size.
constexpr int kSdDialogFont = 6;
constexpr int kSdNameLimit = 15;
// Database results as this dialog reads them. The same code leads to different texts depending on
// the call: kSdNdNone means the name is in use after CheckShortDescriptor, but nothing to delete
// after DeleteLDBSecDes. It also stands in as the result of a search when there is no session or
// database.
constexpr int kSdNdLockRefused = -3;
constexpr int kSdNdSuccess = 0;
constexpr int kSdNdRewritten = 6;
constexpr int kSdNdNone = 5;

// The position in kSdColumns is the column number that AddRow, CompareRows and OnPrint use as a
// literal, so a column moved or inserted here has to be moved in those three as well.
struct SdColumn {
    const char* title;
    int width;
};
constexpr SdColumn kSdColumns[] = {{"Short Des.", 120}, {"Mkt", 20},    {"Instru", 60}, {"Symbol", 90},
                                   {"Ser", 30},         {"Expiry", 80}, {"Strike", 55}, {"Opt ", 40}};

// strnlen stops at the field's size, so a record field filled to its last byte without a
// terminating null is still read within its bounds.
std::string SdText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Zero-fills the field and copies at most size - 1 bytes, so the result ends in a null and longer
// text is cut without notice: 12 characters into a 10-byte field leave 9. The size must be at
// least 1, or size - 1 wraps around.
void SdPut(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Compares byte by byte; when one text is the beginning of the other the shorter sorts first, "AB"
// before "abc". The cast to unsigned char is needed because toupper is undefined for negative
// values.
int SdCompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int x = std::toupper(static_cast<unsigned char>(a[i])), y = std::toupper(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Pads on the right and does not cut, so text longer than the width pushes the rest of a printed
// line to the right.
std::string SdPadded(const std::string& text, size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// The session test has to come first, since it guards the access to gApp. The market is used as an
// array index unchecked, so callers must pass a valid one; this file passes 0 and 1.
bool SdMarketActive(int market) {
    return SessionExists() && gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() == 1;
}

}  // namespace

CShortDescriptor::CShortDescriptor(CWidgetWnd* parent) : CDialogTemplate(IDD_SHORT_DESCRIPTOR, parent) {}

// Also covers a dialog deleted without passing through OnExit, so that Open does not find a dead
// one.
CShortDescriptor::~CShortDescriptor() {
    if (SessionExists()) gApp.ClearDialog(this);
}

void CShortDescriptor::Install() {
    VEVARORADEre::SetCommandTarget(ID_SHORT_DESCRIPTOR, [](CWnd*, int) {
        // One dialog: a second command leaves the open one as it is.
        if (Open() != nullptr) return true;
        // Once Create succeeds no one here holds the pointer: the dialog deletes itself through
        // OnExit. When Create fails it must be unregistered and deleted on the spot.
        auto* dialog = new CShortDescriptor(nullptr);
        if (!dialog->Create(IDD_SHORT_DESCRIPTOR, nullptr)) {
            gApp.ClearDialog(dialog);
            delete dialog;
            return false;
        }
        return true;
    });
}

// The cast gives null when the slot is empty or holds another kind of dialog, so callers need a
// single test.
CShortDescriptor* CShortDescriptor::Open() {
    return SessionExists() ? dynamic_cast<CShortDescriptor*>(gApp.GetDialog(kDialogSlot)) : nullptr;
}

CListCtrl* CShortDescriptor::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_SD_LIST)); }

void CShortDescriptor::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

void CShortDescriptor::SetStatus(const std::string& text) { SetDlgItemText(IDC_SD_STATUS, text); }

std::string CShortDescriptor::NameBoxText() const {
    std::string text;
    GetDlgItemText(IDC_SD_NAME, text);
    return text;
}

// The program's own writes of the name box are not the dealer's edits.
void CShortDescriptor::SetNameBoxText(const std::string& text) {
    m_bSettingName = true;
    SetDlgItemText(IDC_SD_NAME, text);
    // The flag is cleared, not restored to its earlier value. Calling this inside another stretch
    // guarded by m_bSettingName would end that guard early, which is why SelectName lowers its own
    // flag before it calls here.
    m_bSettingName = false;
}

// ---- opening ----

BOOL CShortDescriptor::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    SetColumns();
    if (SessionExists()) gApp.SetDialog(kDialogSlot, this, this);
    if (QFont* font = SessionExists() ? gApp.m_pFont[kSdDialogFont] : nullptr)
        for (int id : {1034, 1047, 1040, 1041, 1042, 1043, 1044, IDC_SD_NAME, IDC_SD_LIST})
            if (CWidgetWnd* w = GetDlgItem(id)) w->SetFont(*font);
    if (auto* name = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SD_NAME))) name->LimitText(kSdNameLimit);
    ClearRows();
    for (int id : {1040, 1041, 1042, 1043, 1044}) Enable(id, false);
    LimitContractFields();
    if (auto* type = dynamic_cast<CComboBox*>(GetDlgItem(1034))) {
        type->ResetContent();
        type->AddString(LoadString(61538));
        type->SetCurSel(0);
    }
    m_nMarketTypeIndex = 0;
    FillInstrumentCombo(controls::CSF_ALL | controls::CSF_FUTURES | controls::CSF_OPTIONS);
    // Must come before FillDescriptorCombo, which loads the names of the market that this call
    // puts in m_nMarket.
    FillMarketCombo();
    FillDescriptorCombo();
    Enable(IDC_SD_SAVE, false);
    auto* name = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SD_NAME));
    if (name != nullptr) {
        // Picks the blank entry that FillDescriptorCombo put first, which sends
        // OnSelChangeDescriptor into ResetSelection and so sets up the instrument fields. The
        // blank entry is then removed and the box left with no selection and no text.
        name->SetCurSel(0);
        name->SetFocus();
        OnSelChangeDescriptor();
        name->DeleteString(0);
        name->SetCurSel(-1);
        SetNameBoxText("");
    }
    Enable(1040, false);
    Enable(1042, false);
    // Returning FALSE tells the dialog manager to leave the focus on the name box instead of
    // moving it to the first control.
    return FALSE;  // the focus is set
}

void CShortDescriptor::SetColumns() {
    CListCtrl* list = List();
    if (list == nullptr) return;
    while (list->GetColumnCount() > 0) list->DeleteColumn(0);
    for (int i = 0; i < static_cast<int>(std::size(kSdColumns)); ++i)
        list->InsertColumn(i, kSdColumns[i].title, LVCFMT_LEFT, kSdColumns[i].width);
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
}

// Offers markets 0 and 1 as far as they are active. The market number travels as item data because
// the combo index can differ from it: with market 1 alone active, index 0 stands for market 1.
void CShortDescriptor::FillMarketCombo() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SD_MARKET));
    if (combo == nullptr) return;
    combo->ResetContent();
    for (int market = 0; market < 2; ++market) {
        if (!SdMarketActive(market)) continue;
        const int i = combo->AddString(CAppSession::GetMarketName(market));
        if (i >= 0) combo->SetItemData(i, static_cast<DWORD_PTR>(market));
    }
    const int current = SessionExists() ? gApp.m_nMarket.load() : 1;
    for (int i = 0; i < combo->GetCount(); ++i)
        if (static_cast<int>(combo->GetItemData(i)) == current) combo->SetCurSel(i);
    // The session's current market may not be among those listed; the first entry is taken then.
    // With an empty combo m_nMarket keeps the value it had.
    if (combo->GetCurSel() < 0 && combo->GetCount() > 0) combo->SetCurSel(0);
    if (combo->GetCurSel() >= 0) m_nMarket = static_cast<int16_t>(combo->GetItemData(combo->GetCurSel()));
}

void CShortDescriptor::FillDescriptorCombo() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SD_NAME));
    if (combo == nullptr) return;
    // Emptying and refilling the box may report changes; the flag keeps OnCommand from taking them
    // for the dealer's and starting a search.
    m_bSettingName = true;
    combo->ResetContent();
    combo->AddString("");
    combo->AddString(kSdAll);
    std::vector<SHORT_DESCRIPTOR_ENTRY> names;
    // Without a session or database the vector stays empty and the box holds just the two fixed
    // entries.
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetAllShortDescriptors(names, m_nMarket);
    for (const SHORT_DESCRIPTOR_ENTRY& e : names) combo->AddString(SdText(e.cText, sizeof e.cText));
    m_bSettingName = false;
}

// Selects the entry when the name is listed. Otherwise FindStringExact gives -1, which clears the
// selection, and the name goes into the edit part as plain text.
void CShortDescriptor::SelectName(const std::string& name) {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SD_NAME));
    if (combo == nullptr) return;
    m_bSettingName = true;
    combo->SetCurSel(combo->FindStringExact(-1, name));
    m_bSettingName = false;
    if (combo->GetCurSel() < 0) SetNameBoxText(name);
}

// ---- commands and notifications ----

void CShortDescriptor::OnOK() { OnSearch(); }

// Escape takes the same way out as the exit button, so the dialog is unregistered and deleted too.
void CShortDescriptor::OnCancel() { OnExit(); }

BOOL CShortDescriptor::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == BN_CLICKED || code == 0) {
        switch (id) {
        case IDC_SD_SEARCH: OnSearch(); return TRUE;
        case IDC_SD_SAVE: OnSave(); return TRUE;
        case IDC_SD_PRINT: OnPrint(); return TRUE;
        case IDC_SD_EXIT: OnExit(); return TRUE;
        default: break;
        }
    }
    if (id == IDC_SD_NAME && code == CBN_SELCHANGE) {
        // The box reports a typed name that matches an entry as picked when the keyboard leaves
        // it; the dealer typed it and has not picked anything.
        auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SD_NAME));
        std::string picked;
        if (combo != nullptr && combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), picked);
        // Compares the picked entry with the text last typed. The typed text is then forgotten, so
        // a later pick of that same name from the list counts as a real pick and searches.
        const bool typed = !m_strTyped.empty() && picked == m_strTyped;
        m_strTyped.clear();
        if (!m_bSettingName && !typed) OnSelChangeDescriptor();
        return TRUE;
    }
    if (id == IDC_SD_NAME && code == CBN_EDITCHANGE) {
        if (!m_bSettingName) OnEditUpdateDescriptor();
        return TRUE;
    }
    if (id == IDC_SD_MARKET && code == CBN_SELCHANGE) {
        OnSelChangeMarket();
        return TRUE;
    }
    // The base class handles the contract fields first; afterwards the rows found for the old
    // field values are dropped.
    const BOOL handled = CDialogTemplate::OnCommand(wParam, lParam);
    const bool fieldChange = ((id == 1040 || id == 1041 || id == 1042 || id == 1043) && code == EN_CHANGE) ||
                             ((id == 1044 || id == 1047) && code == CBN_SELCHANGE);
    if (fieldChange) OnContractFieldChanged();
    return handled;
}

BOOL CShortDescriptor::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && static_cast<int>(hdr->idFrom) == IDC_SD_LIST) {
        const auto* note = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // The exclusive or keeps the notifications in which the selected bit itself changed. A row
        // that merely gains the focus has the same selected bit in both states and is passed on to
        // the base class.
        if (hdr->code == LVN_ITEMCHANGED && (note->uChanged & LVIF_STATE) != 0 &&
            ((note->uNewState ^ note->uOldState) & LVIS_SELECTED) != 0) {
            OnListItemChanged(note->iItem, (note->uNewState & LVIS_SELECTED) != 0);
            return TRUE;
        }
        if (hdr->code == NM_DBLCLK) {
            OnListDblClk();
            return TRUE;
        }
        if (hdr->code == LVN_COLUMNCLICK) {
            OnListColumnClick(note->iSubItem);
            return TRUE;
        }
    }
    return CDialogTemplate::OnNotify(wParam, lParam, result);
}

LRESULT CShortDescriptor::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        ClearRows();
        OnExit();
        return 0;
    }
    return CDialogTemplate::WindowProc(msg, wParam, lParam);
}

void CShortDescriptor::OnExit() {
    // Unregistering comes first, so that Open no longer returns this dialog while it is being
    // taken down and a new command can create a fresh one.
    if (SessionExists()) gApp.ClearDialog(this);
    // Done while the list window still exists, because its rows point into m_Items.
    ClearRows();
    DestroyWindow();
    // Gone once the message that closed it has run its course.
    platform::DeleteWhenIdle(this);
}

// ---- the name box ----

void CShortDescriptor::OnSelChangeDescriptor() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SD_NAME));
    if (combo == nullptr) return;
    SetStatus("");
    ClearRows();
    std::string picked;
    if (combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), picked);
    if (picked == kSdAll) {
        OnSearch();
        Enable(1042, false);
    } else if (picked.empty() && combo->GetCurSel() >= 0) {
        ResetSelection();
    } else if (!picked.empty()) {
        OnSearch();
    }
}

// Returns the contract fields to their opening choices: a single market type entry and the
// refilled instrument list. The instrument handler runs last because it works from the instrument
// list just filled.
void CShortDescriptor::ResetSelection() {
    if (auto* type = dynamic_cast<CComboBox*>(GetDlgItem(1034))) {
        type->ResetContent();
        type->AddString(LoadString(61538));
        type->SetCurSel(0);
    }
    ClearRows();
    m_nMarketTypeIndex = 0;
    SetStatus("");
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SD_NAME))) {
        m_bSettingName = true;
        combo->SetCurSel(0);
        m_bSettingName = false;
    }
    FillInstrumentCombo(controls::CSF_ALL | controls::CSF_FUTURES | controls::CSF_OPTIONS);
    OnSelChangeInstrument();
}

void CShortDescriptor::OnEditUpdateDescriptor() {
    SetStatus("");
    // Saving needs a selected row to attach the name to, so typing without one turns the button
    // off.
    if (SelectedRow() < 0) Enable(IDC_SD_SAVE, false);
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SD_NAME));
    if (combo == nullptr) return;
    std::string text = NameBoxText();
    const size_t blank = text.find(' ');
    if (blank != std::string::npos) {
        // Names hold no blanks, so they are taken out as they are typed or pasted, and the caret
        // goes where the first one stood: "AB CD" becomes "ABCD" with the caret at 2. The guarded
        // write keeps this from calling itself again.
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        SetNameBoxText(text);
        combo->SetEditSel(static_cast<int>(blank), static_cast<int>(blank));
        MessageBeep(0);
    }
    // Remembered for OnCommand, which uses it to tell a typed name that matches an entry from a
    // picked one.
    m_strTyped = text;
    // Typing "ALL" in capitals lists everything at once, without the search button. The typed text
    // is cleared first so that a later pick of "ALL" is not mistaken for typing.
    if (text == kSdAll) {
        m_strTyped.clear();
        m_bSettingName = true;
        combo->SetCurSel(combo->FindStringExact(-1, kSdAll));
        m_bSettingName = false;
        OnSelChangeDescriptor();
    }
}

void CShortDescriptor::OnSelChangeMarket() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SD_MARKET));
    if (combo == nullptr || combo->GetCurSel() < 0) return;
    m_nMarket = static_cast<int16_t>(combo->GetItemData(combo->GetCurSel()));
    // The names are reloaded when both markets are active; otherwise just the market number is
    // taken over.
    if (!SdMarketActive(0) || !SdMarketActive(1)) return;
    FillDescriptorCombo();
    // OnSearch goes by the name box, so "ALL" has to be in it before the call to list the new
    // market's names.
    SelectName(kSdAll);
    OnSearch();
}

// ---- the list ----

void CShortDescriptor::ClearRows() {
    if (CListCtrl* list = List()) list->DeleteAllItems();
    m_Items.clear();
}

// Takes the pointer from the row itself, so it stays right after a sort. m_Items keeps the order
// of insertion and must not be indexed by row number. The item belongs to m_Items; null means
// there is no such row.
SD_ROW_ITEM* CShortDescriptor::Item(int row) const {
    CListCtrl* list = List();
    if (list == nullptr || row < 0 || row >= list->GetItemCount()) return nullptr;
    return reinterpret_cast<SD_ROW_ITEM*>(list->GetItemData(row));
}

int CShortDescriptor::SelectedRow() const {
    CListCtrl* list = List();
    return list != nullptr ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
}

// The name is kept twice and both must agree: sorting reads the item, while printing and selection
// read the column text.
void CShortDescriptor::SetRowName(int row, const std::string& name) {
    if (SD_ROW_ITEM* item = Item(row)) item->name = name;
    if (CListCtrl* list = List()) list->SetItemText(row, 0, name);
}

void CShortDescriptor::AddRow(const ldb_security_info& s, const std::string& name, int16_t marketTypeCode) {
    CListCtrl* list = List();
    if (list == nullptr) return;
    auto item = std::make_unique<SD_ROW_ITEM>();
    item->lToken = s.lToken;
    // Market type codes start at 1 and the stored index at 0, so code 1 becomes index 0.
    item->iMarketTypeIndex = static_cast<int16_t>(marketTypeCode - 1);
    item->name = name;
    item->instrument = SdText(s.cInstrumentName, sizeof s.cInstrumentName);
    item->symbol = SdText(s.cSymbol, sizeof s.cSymbol);
    item->series = SdText(s.cSeries, sizeof s.cSeries);
    item->optionType = SdText(s.cOptionType, sizeof s.cOptionType);
    item->lExpiry = s.lExpiryDate;
    item->lStrike = s.lStrikePrice;
    char expiry[16] = "";
    if (s.lExpiryDate > 0) CUtility::SecondsToDateText(s.lExpiryDate, expiry);
    std::string strike;
    // Futures, recognised by a name that begins with "FUT", and negative strikes show an empty
    // cell. Other strikes are held in hundredths: 250050 with two decimals shows as 2500.50. A
    // negative precision falls back to 2.
    if (item->instrument.rfind("FUT", 0) != 0 && s.lStrikePrice >= 0) {
        int decimals = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(item->symbol) : 2;
        if (decimals < 0) decimals = 2;
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", decimals, s.lStrikePrice / 100.0);
        strike = text;
    }
    const int row = list->InsertItem(list->GetItemCount(), name);
    // Nothing has been stored yet at this point, so a refused row simply frees the item.
    if (row < 0) return;
    list->SetItemText(row, 1, CUtility::GetMarketTypeLetter(marketTypeCode));
    list->SetItemText(row, 2, item->instrument);
    list->SetItemText(row, 3, item->symbol);
    // "XX" is shown as an empty cell here and for the option type, but the item keeps the "XX",
    // and that is what sorting compares.
    list->SetItemText(row, 4, item->series == "XX" ? "" : item->series);
    list->SetItemText(row, 5, expiry);
    list->SetItemText(row, 6, strike);
    list->SetItemText(row, 7, item->optionType == "XX" ? "" : item->optionType);
    // The pointer stays valid when the unique_ptr moves into m_Items and when the vector grows,
    // because the item itself does not move.
    list->SetItemData(row, reinterpret_cast<DWORD_PTR>(item.get()));
    m_Items.push_back(std::move(item));
}

void CShortDescriptor::OnListItemChanged(int item, bool selected) {
    // Rows removed and added by a search would otherwise wipe its status text and change the name
    // box.
    if (m_bSearching) return;
    // The keep flag works once: after a save or delete the next row change leaves the result on
    // the status line, and the one after that clears it.
    if (!m_bKeepStatus) SetStatus("");
    m_bKeepStatus = false;
    if (!selected || item < 0) return;
    Enable(IDC_SD_SAVE, true);
    CListCtrl* list = List();
    m_strName = list != nullptr ? list->GetItemText(item, 0) : std::string();
    // A row without a descriptor empties the box, ready for a new name.
    SelectName(m_strName);
}

void CShortDescriptor::OnListDblClk() {
    if (CWidgetWnd* name = GetDlgItem(IDC_SD_NAME)) name->SetFocus();
    SetStatus("");
    const int row = SelectedRow();
    // Repeats the selection's work, which puts the row's own name back if the box was edited
    // since.
    if (row >= 0) OnListItemChanged(row, true);
}

void CShortDescriptor::OnContractFieldChanged() {
    ClearRows();
    Enable(IDC_SD_SAVE, false);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_SD_NAME))) {
        m_bSettingName = true;
        combo->SetCurSel(-1);
        m_bSettingName = false;
    }
    // The name has to go as well, because OnSearch prefers it to the contract fields; left in
    // place, the next search would ignore the fields just changed.
    SetNameBoxText("");
}

// Rows by the clicked column, always ascending, from their own values. A row without what the
// column compares (no descriptor for column 0) goes after those with it; the sort is stable.
int CShortDescriptor::CompareRows(LPARAM a, LPARAM b, LPARAM dialog) {
    const auto* x = reinterpret_cast<const SD_ROW_ITEM*>(a);
    const auto* y = reinterpret_cast<const SD_ROW_ITEM*>(b);
    const auto* self = reinterpret_cast<const CShortDescriptor*>(dialog);
    // Missing items sort last, and two missing ones are equal.
    if (x == nullptr || y == nullptr || self == nullptr) return x == y ? 0 : (x == nullptr ? 1 : -1);
    auto number = [](int32_t p, int32_t q) { return p < q ? -1 : p > q ? 1 : 0; };
    switch (self->m_nSortColumn) {
    case 0:
        if (x->name.empty() != y->name.empty()) return x->name.empty() ? 1 : -1;
        return SdCompareNoCase(x->name, y->name);
    case 1: return number(x->iMarketTypeIndex, y->iMarketTypeIndex);
    case 2: return SdCompareNoCase(x->instrument, y->instrument);
    case 3: return SdCompareNoCase(x->symbol, y->symbol);
    case 4: return SdCompareNoCase(x->series, y->series);
    // Expiries of zero or below compare as equal; AddRow shows them as empty cells.
    case 5: return number(std::max(x->lExpiry, 0), std::max(y->lExpiry, 0));
    case 6: {
        auto strike = [](const SD_ROW_ITEM* r) {
            // A future's strike of -1 counts as 0, while -1 on another instrument stays below 0.
            return r->lStrike == -1 && r->instrument.rfind("FUT", 0) == 0 ? 0 : r->lStrike;
        };
        return number(strike(x), strike(y));
    }
    case 7: return SdCompareNoCase(x->optionType, y->optionType);
    default: return 0;
    }
}

void CShortDescriptor::OnListColumnClick(int column) {
    CListCtrl* list = List();
    if (list == nullptr) return;
    // Set before sorting, because CompareRows is static and reads the column through the dialog
    // pointer it is handed.
    m_nSortColumn = column;
    list->SortItems(&CShortDescriptor::CompareRows, reinterpret_cast<LPARAM>(this));
}

// ---- search ----

void CShortDescriptor::OnSearch() {
    m_bSearching = true;
    SetStatus("");
    m_strName.clear();
    Enable(IDC_SD_SAVE, false);
    m_strName = NameBoxText();
    if (m_strName == kSdAll) ListAllDescriptors();
    else if (!m_strName.empty()) ListDescriptorsByName(m_strName);
    else ListContracts(GetSelectedInstrumentType() == 0);
    m_bSearching = false;
}

void CShortDescriptor::ListAllDescriptors() {
    ClearRows();
    LdbSecurityList securities;
    std::vector<ldb_sd_entry> descriptors;
    const int rc = SessionExists() && gApp.m_pDB != nullptr ? gApp.m_pDB->GetAllSD(securities, descriptors, m_nMarket)
                                                            : kSdNdNone;
    if (rc == kSdNdLockRefused) {
        SetStatus(kSdBusy);
        return;
    }
    if (descriptors.empty()) {
        SetStatus(kSdNoneFound);
        return;
    }
    // The two vectors run in parallel, descriptor i belonging to security i. The loop stops at the
    // shorter one.
    for (size_t i = 0; i < descriptors.size() && i < securities.size(); ++i)
        AddRow(*securities[i], SdText(descriptors[i].cDescriptor, sizeof descriptors[i].cDescriptor),
               descriptors[i].iMarketType);
}

void CShortDescriptor::ListDescriptorsByName(const std::string& name) {
    ClearRows();
    ldb_descriptor_text prefix{};
    SdPut(prefix.cText, sizeof prefix.cText, name);
    std::vector<ldb_sd_entry> found;
    const int rc = SessionExists() && gApp.m_pDB != nullptr ? gApp.m_pDB->GetSDInfo(prefix, found, m_nMarket) : kSdNdNone;
    if (rc == kSdNdLockRefused) {
        SetStatus(kSdBusy);
        return;
    }
    if (rc != kSdNdSuccess || found.empty()) {
        SetStatus(kSdNotFound);
        return;
    }
    // A descriptor whose contract has no security record is left out, as the full listing leaves it.
    for (const ldb_sd_entry& e : found) {
        ldb_security_info s{};
        // The database pointer needs no further test: without it rc would have been kSdNdNone and
        // the method would have returned above.
        if (gApp.m_pDB->GetSecInfo(e.lToken, &s) != 0) continue;
        AddRow(s, SdText(e.cDescriptor, sizeof e.cDescriptor), e.iMarketType);
    }
}

// Lists contracts whether or not they have a descriptor, so that a name can be given to one that
// has none. Outside the full listing the key is built from the contract fields.
void CShortDescriptor::ListContracts(bool all) {
    ClearRows();
    CListCtrl* list = List();
    if (list == nullptr || !SessionExists() || gApp.m_pDB == nullptr) return;
    SetStatus(kSdPleaseWait);
    LdbSecurityList securities;
    ldb_contract_key key{};
    bool ok = true;
    if (all) {
        gApp.m_pDB->GetMultipleSecurity(key, securities);
    } else {
        const int type = GetSelectedInstrumentType();
        SdPut(key.cInstrumentName, sizeof key.cInstrumentName, GetUpperText(1047));
        SdPut(key.cSymbol, sizeof key.cSymbol, GetUpperText(1040).substr(0, 10));
        const std::string expiry = GetUpperText(1042);
        // An empty expiry goes into the key as -1, as does an empty strike below.
        key.lExpiryDate = expiry.empty() ? -1
                                         : CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(
                                               nullptr, nullptr, nullptr, expiry.c_str(), nullptr, nullptr, nullptr, nullptr));
        SdPut(key.cSeries, sizeof key.cSeries, "XX");
        if (type > controls::kLastFuturesCode) {
            std::string strike;
            GetDlgItemText(1043, strike);
            // Turns the typed price into hundredths, the unit AddRow divides back by 100: 2500.50
            // becomes 250050. The cast drops whatever is finer than a hundredth.
            key.lStrikePrice = strike.empty() ? -1 : static_cast<int32_t>(std::atof(strike.c_str()) * 1000 / 10);
            const std::string option = GetUpperText(1044).substr(0, 2);
            SdPut(key.cOptionType, sizeof key.cOptionType, option.empty() ? "  " : option);
        } else {
            // Strike and option type are not read from the dialog for codes up to the last futures
            // code; the key gets fixed values for them.
            key.lStrikePrice = -1;
            SdPut(key.cOptionType, sizeof key.cOptionType, "XX");
        }
        ok = gApp.m_pDB->GetMultipleSecBySelection(key, securities) == 0;
    }
    if (!ok) securities.clear();
    std::vector<std::string> names;
    if (!securities.empty()) gApp.m_pDB->GetMultipleSDName(securities, names, 1, m_nMarket);
    // Drawing is held back while the rows are added. There is no return before it is switched on
    // again, and one added between the two would leave the list frozen.
    list->SendMessage(WM_SETREDRAW, FALSE, 0);
    for (size_t i = 0; i < securities.size(); ++i) {
        const ldb_security_info& s = *securities[i];
        // Tokens 1 to 1000 are left out, but i still advances, because names[i] is matched to the
        // security by its position.
        if (s.lToken >= 1 && s.lToken <= 1000) continue;
        AddRow(s, i < names.size() ? names[i] : std::string(), 1);
    }
    list->SendMessage(WM_SETREDRAW, TRUE, 0);
    SetStatus("");
    list->SetFocus();
    // Counts the rows shown, not the records found, so a result made up of skipped tokens also
    // reports that there are none.
    if (list->GetItemCount() == 0) SetStatus(kSdNoRecords);
}

// ---- save and delete ----

void CShortDescriptor::OnSave() {
    SetStatus("");
    m_strName = NameBoxText();
    if (m_strName.empty()) DeleteDescriptor();
    else if (m_strName == kSdAll) SetStatus(kSdInvalid);
    else AddOrModifyDescriptor(m_strName);
}

void CShortDescriptor::AddOrModifyDescriptor(const std::string& name) {
    const int row = SelectedRow();
    SD_ROW_ITEM* item = Item(row);
    if (item == nullptr || !SessionExists() || gApp.m_pDB == nullptr) return;
    // Item returned a row, so List cannot be null here. The type comes from the letter that AddRow
    // wrote in column 1.
    const int16_t type = static_cast<int16_t>(CUtility::GetMarketTypeFromLetter(List()->GetItemText(row, 1)));
    ldb_shortdescriptor_info rec{};
    rec.lToken = item->lToken;
    SdPut(rec.cDescriptor, sizeof rec.cDescriptor, name);
    rec.iMarketType = type;
    // Read back from the record, so the database, the combo and the row all get the name as cut to
    // the field's size.
    const std::string stored = SdText(rec.cDescriptor, sizeof rec.cDescriptor);
    // The three results tested below end with a status text; just a different one leads on to the
    // write.
    const int check = gApp.m_pDB->CheckShortDescriptor(rec, m_nMarket);
    if (check == kSdNdLockRefused) {
        SetStatus(kSdBusy);
    } else if (check == kSdNdNone) {
        SetStatus(kSdInUse);
    } else if (check == kSdNdSuccess) {
        SetStatus(kSdModified);
    } else {
        // The name is free: the database writes it and keeps the session's name list in step.
        const int rc = gApp.m_pDB->AddOrRewriteSecDes(type, item->lToken, stored.c_str(), m_nMarket);
        // Both a new and a rewritten record count as stored. Any other result leaves the row and
        // the name list as they were.
        if (rc != kSdNdSuccess && rc != kSdNdRewritten) {
            SetStatus(rc == kSdNdLockRefused ? kSdBusy : kSdNotStored);
            m_bKeepStatus = true;
            return;
        }
        // Refilling empties the box, and the new name can be selected once it is listed, so
        // SelectName has to follow.
        FillDescriptorCombo();
        SelectName(stored);
        SetStatus(rc == kSdNdRewritten ? kSdModified : kSdAdded);
        SetRowName(row, stored);
    }
    m_bKeepStatus = true;
}

void CShortDescriptor::DeleteDescriptor() {
    const int row = SelectedRow();
    SD_ROW_ITEM* item = Item(row);
    if (item == nullptr || !SessionExists() || gApp.m_pDB == nullptr) return;
    const int16_t type = static_cast<int16_t>(CUtility::GetMarketTypeFromLetter(List()->GetItemText(row, 1)));
    // The record is found by market type and token, not by name, which is why an empty name box is
    // enough to delete.
    const int rc = gApp.m_pDB->DeleteLDBSecDes(type, item->lToken, m_nMarket);
    if (rc == kSdNdNone) {
        SetStatus(kSdEnterValid);
    } else if (rc != kSdNdSuccess) {
        SetStatus(rc == kSdNdLockRefused ? kSdBusy : kSdNotStored);
    } else {
        FillDescriptorCombo();
        SetStatus(kSdDeleted);
        // The contract's row stays in the list without a name, so it can be given another right
        // away.
        SetRowName(row, "");
    }
    m_bKeepStatus = true;
}

// ---- print ----

void CShortDescriptor::OnPrint() {
    CPrintView& view = CPrintView::Get();
    // The view's lines are shared with the print under way, so they must not be replaced until it
    // is done.
    if (view.IsPrinting()) return;
    CListCtrl* list = List();
    if (list == nullptr || list->GetItemCount() == 0) {
        SetStatus(kSdNothingToPrint);
        return;
    }
    // The title, the closing text and the column header take the first three places in that order,
    // and the rows follow. The closing text is therefore second, not last.
    view.m_Lines.clear();
    view.m_Lines.push_back(" Short Descriptor Print Info");
    view.m_Lines.push_back("End of Report");
    char header[256];
    std::snprintf(header, sizeof header, "%s%s%s%s%s%s%s%s", "Short Desc Name     ", "Mkt   ", "Instr       ",
                  "Symbol          ", "Ser     ", "Exp Date         ", "Str Price     ", "Opt     ");
    view.m_Lines.push_back(header);
    // Widths of the first seven columns; the eighth is appended without padding. A three-letter
    // symbol gets 13 blanks to fill its 16.
    static constexpr size_t kWidths[] = {21, 6, 12, 16, 8, 17, 14};
    // Rows are printed in the order the list shows them, so a sort carries over to paper.
    for (int row = 0; row < list->GetItemCount(); ++row) {
        std::string line;
        for (int c = 0; c < 7; ++c) line += SdPadded(list->GetItemText(row, c), kWidths[c]);
        view.m_Lines.push_back(line + list->GetItemText(row, 7));
    }
    view.OnCommand(ID_FILE_PRINT_PREVIEW, this);
}
