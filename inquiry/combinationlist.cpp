/*
 * Lets the user search the contract database for two-leg combinations, spreads or currency pairs,
 * and posts the selected ones to a market watch window. The shared page owns the controls, the
 * buttons' states and the rows; the two derived pages supply the columns, the search fields, the
 * queries and the hand-over. A search empties the list, runs ListAll or ListBySelection, which add
 * rows through AppendRow, and ends in FinishListing. The rows' token pairs are owned by m_Rows
 * while the list control holds bare pointers to them, so the two must be filled and emptied
 * together.
 */
#include "inquiry/combinationlist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "inquiry/waitcursor.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

using namespace resources;

namespace {

// Serves both as the combo's first entry and as the text that OnSearch and OnSelChangeInstrument
// compare with, so the entry and the tests cannot drift apart.
constexpr const char* kClAll = "ALL";
constexpr const char* kClPleaseWait = "   Please Wait  ...";
constexpr int kClColumnWidth = 130;

// The length is bounded by the field's size because a fixed-width record field may be full and
// carry no terminator.
std::string ClText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// A time of -1 means no date and gives an empty cell instead of a formatted one.
std::string ClDate(int32_t seconds) {
    if (seconds == -1) return "";
    char date[16] = {};
    CUtility::FormatDateTime(seconds, date, nullptr);
    return date;
}

}  // namespace

// Goes through the slots from 0 upwards and takes the first window that exists and is visible, so
// with watches in slots 1 and 3 the one in slot 1 receives the rows. The result is null when there
// is no session or no visible watch, and callers must test for it.
HWND FirstVisibleMarketWatch() {
    if (!SessionExists()) return nullptr;
    for (int slot = 0; slot < gApp.GetSlotCount(WT_MARKET_WATCH); ++slot) {
        const HWND watch = gApp.GetWindowHandle(WT_MARKET_WATCH, slot);
        if (watch != nullptr && ::IsWindowVisible(watch)) return watch;
    }
    return nullptr;
}

// ---- the shared page ----

CCombinationListPage::CCombinationListPage(UINT templateId, int slot, int listId, std::vector<Column> columns)
    : CPropertyPage(templateId), m_nSlot(slot), m_nListId(listId), m_Columns(std::move(columns)),
      m_Expiry1(GEM_DATE, 0, -1), m_Expiry2(GEM_DATE, 0, -1) {
    m_Expiry1.m_calendarDialog = 1;
    m_Expiry2.m_calendarDialog = 1;
}

// The page may outlive the session, so gApp is touched only after SessionExists has said yes.
CCombinationListPage::~CCombinationListPage() {
    m_Expiry1.m_calendarDialog = 0;
    m_Expiry2.m_calendarDialog = 0;
    if (SessionExists()) gApp.ClearDialog(this);
}

void CCombinationListPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_CL_EXPIRY1, m_Expiry1);
    DDX_Control(dx, IDC_CL_EXPIRY2, m_Expiry2);
}

// Null while the page has no window or when the control is not a list, which is why callers test
// the result before using it.
CListCtrl* CCombinationListPage::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(m_nListId)); }

void CCombinationListPage::SetStatus(const std::string& text) { SetDlgItemText(IDC_CL_STATUS, text); }

void CCombinationListPage::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

// The base call comes first because the steps after it work on the dialog's controls. ReleaseRows
// then drops token pairs left from an earlier window of the same object, before the new list is
// filled.
BOOL CCombinationListPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    ReleaseRows();
    if (CListCtrl* list = List()) {
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP |
                               LVS_EX_GRIDLINES);
        for (size_t i = 0; i < m_Columns.size(); ++i)
            list->InsertColumn(static_cast<int>(i), m_Columns[i].title, LVCFMT_LEFT, m_Columns[i].width);
    }
    if (SessionExists()) gApp.SetDialog(m_nSlot, this, this);
    if (QFont* font = SessionExists() ? gApp.m_pFont[6] : nullptr)
        for (int id : {IDC_CL_INSTRUMENT, IDC_CL_SYMBOL1, IDC_CL_SYMBOL2, IDC_CL_EXPIRY1, IDC_CL_EXPIRY2})
            if (CWidgetWnd* w = GetDlgItem(id)) w->SetFont(*font);
    FillInstrumentCombo();
    // Ten characters is also the length at which the searches cut the symbol fields.
    for (int id : {IDC_CL_SYMBOL1, IDC_CL_SYMBOL2})
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) edit->LimitText(10);
    for (int id : {IDC_CL_SET_TO_MW, IDC_CL_SELECT_ALL, IDC_CL_CLEAR_ALL}) Enable(id, false);
    // The combo starts on ALL, where the search fields do not apply; OnSelChangeInstrument enables
    // them once another instrument is chosen.
    for (int id : FieldIds()) Enable(id, false);
    SetDefID(IDC_CL_SEARCH);
    return TRUE;
}

// "ALL" first, then the futures and options instruments in name order.
void CCombinationListPage::FillInstrumentCombo() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CL_INSTRUMENT));
    if (combo == nullptr) return;
    combo->ResetContent();
    if (SessionExists() && gApp.m_pDB != nullptr) {
        LdbInstrumentList instruments;
        gApp.m_pDB->ReadMultipleInstrument(instruments);
        for (const auto& i : instruments) {
            // Only numbers above 200 are offered: 200 is skipped, 201 is listed.
            if (i->iInstrumentNumber <= 200) continue;
            const int at = combo->AddString(ClText(i->cInstrumentName, sizeof i->cInstrumentName));
            // The instrument number travels with the entry as item data, since the entry's
            // position says nothing about it; OnSearch reads it back for ListBySelection.
            if (at >= 0) combo->SetItemData(at, static_cast<DWORD_PTR>(i->iInstrumentNumber));
        }
    }
    // Inserted after the loop, and with InsertString, which does not sort, so that it stays at
    // index 0 whatever order the other names take.
    combo->InsertString(0, kClAll);
    combo->SetItemData(0, 0);
    combo->SetCurSel(0);
}

BOOL CCombinationListPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_CL_SEARCH: OnSearch(); return TRUE;
        case IDC_CL_SELECT_ALL: OnSelectAll(); return TRUE;
        case IDC_CL_CLEAR_ALL: OnClearAll(); return TRUE;
        case IDC_CL_SET_TO_MW: OnSetToMarketWatch(); return TRUE;
        case IDC_CL_EXIT:
            // Exit closes only a page whose class has set m_bExitCloses; on other pages the click
            // is consumed without effect.
            if (m_bExitCloses) OnClosePage();
            return TRUE;
        default: break;
        }
    }
    if (id == IDC_CL_INSTRUMENT && code == CBN_SELCHANGE) {
        OnSelChangeInstrument();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL CCombinationListPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Only clicks and keys in the page's own list are handled here. Selection changes made in code
    // raise neither notification, so OnSelectAll and OnClearAll set the buttons themselves.
    if (hdr != nullptr && static_cast<int>(hdr->idFrom) == m_nListId && (hdr->code == NM_CLICK || hdr->code == LVN_KEYDOWN)) {
        OnSelectionChanged();
        return TRUE;
    }
    return CPropertyPage::OnNotify(wParam, lParam, result);
}

LRESULT CCombinationListPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The message stops here and does not reach the base class, so OnClosePage alone decides how
    // the page goes away.
    if (msg == WM_CLOSE) {
        OnClosePage();
        return 0;
    }
    // A page whose window is gone is no longer the one open.
    if (msg == WM_DESTROY && SessionExists()) gApp.ClearDialog(this);
    return CPropertyPage::WindowProc(msg, wParam, lParam);
}

// The page's own close: its window goes and it leaves its slot; the security list page, when
// open, takes the focus. The object stays its owner's.
void CCombinationListPage::OnClosePage() {
    // Must precede DestroyWindow, while the list control still exists and can drop its pointers to
    // the rows.
    ReleaseRows();
    if (SessionExists()) gApp.ClearDialog(this);
    DestroyWindow();
    if (const HWND securities = SessionExists() ? gApp.GetDialogHandle(0) : nullptr) ::SetFocus(securities);
}

// The list is emptied before m_Rows because its items point into the objects that m_Rows owns; the
// other order would leave them dangling for a moment. Without a list the objects are still freed.
void CCombinationListPage::ReleaseRows() {
    if (CListCtrl* list = List()) list->DeleteAllItems();
    m_Rows.clear();
}

void CCombinationListPage::OnSelChangeInstrument() {
    ReleaseRows();
    if (CListCtrl* list = List()) list->SetFocus();
    SetStatus("");
    std::string instrument;
    GetDlgItemText(IDC_CL_INSTRUMENT, instrument);
    for (int id : FieldIds()) {
        // Text typed for the previous instrument is dropped, so it cannot narrow a search for the
        // new one.
        SetDlgItemText(id, "");
        Enable(id, instrument != kClAll);
    }
    if (CWidgetWnd* combo = GetDlgItem(IDC_CL_INSTRUMENT)) combo->SetFocus();
}

// Old rows go first because AppendRow adds at the end. Drawing is off while rows are added, and
// FinishListing turns it on again, so both branches have to end there. FinishListing puts the
// focus on the list, and the last line moves it back to the combo.
void CCombinationListPage::OnSearch() {
    SetStatus("");
    ReleaseRows();
    Enable(IDC_CL_SELECT_ALL, true);
    Enable(IDC_CL_SET_TO_MW, false);
    Enable(IDC_CL_CLEAR_ALL, false);
    std::string instrument;
    GetDlgItemText(IDC_CL_INSTRUMENT, instrument);
    if (SessionExists() && gApp.m_pDB != nullptr) {
        CInquiryWaitCursor wait;
        SetStatus(kClPleaseWait);
        if (CListCtrl* list = List()) list->SendMessage(WM_SETREDRAW, FALSE, 0);
        if (instrument == kClAll) {
            ListAll();
            FinishListing(false);
        } else {
            auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CL_INSTRUMENT));
            const int chosen = combo != nullptr ? combo->GetCurSel() : -1;
            // With nothing chosen in the combo the code is -1, which the derived pages must
            // accept.
            ListBySelection(chosen >= 0 ? static_cast<int>(combo->GetItemData(chosen)) : -1);
            FinishListing(true);
        }
    }
    if (CWidgetWnd* combo = GetDlgItem(IDC_CL_INSTRUMENT)) combo->SetFocus();
}

// Turns drawing back on and reports the row count. After a search by selection it also matches
// Select All to whether there are rows; a listing of ALL leaves that button as OnSearch set it.
void CCombinationListPage::FinishListing(bool bySelection) {
    CListCtrl* list = List();
    if (list == nullptr) return;
    const int rows = list->GetItemCount();
    if (bySelection) {
        Enable(IDC_CL_SELECT_ALL, rows > 0);
        if (rows == 0) {
            Enable(IDC_CL_SET_TO_MW, false);
            Enable(IDC_CL_CLEAR_ALL, false);
        }
    }
    list->SendMessage(WM_SETREDRAW, TRUE, 0);
    list->Invalidate();
    // The row gets the focus but not the selection, so Items(true) does not return it until the
    // user selects it.
    if (rows > 0) list->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    list->SetFocus();
    if (rows == 0) {
        SetStatus("No records found.");
        return;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%ld records found.", static_cast<long>(rows));
    SetStatus(text);
}

// Appends one row and its token pair. If there is no list, no cell or the insertion fails, nothing
// is stored, so m_Rows keeps one object per row shown. The third member stays 0 here; the spread
// page fills in the match type when it posts.
void CCombinationListPage::AppendRow(const std::vector<std::string>& cells, int32_t token1, int32_t token2) {
    CListCtrl* list = List();
    if (list == nullptr || cells.empty()) return;
    const int row = list->InsertItem(list->GetItemCount(), cells[0]);
    if (row < 0) return;
    for (size_t c = 1; c < cells.size(); ++c) list->SetItemText(row, static_cast<int>(c), cells[c]);
    auto item = std::make_unique<TOKEN_ITEM_SPD_DATA>(TOKEN_ITEM_SPD_DATA{token1, token2, 0});
    // The pointer stays valid when m_Rows grows, because the vector moves the unique_ptrs and not
    // the objects they own.
    list->SetItemData(row, reinterpret_cast<DWORD_PTR>(item.get()));
    m_Rows.push_back(std::move(item));
}

// Returns copies in list order, so the result does not depend on the rows living on after a new
// search. No list gives an empty result.
std::vector<TOKEN_ITEM_SPD_DATA> CCombinationListPage::Items(bool selectedOnly) const {
    std::vector<TOKEN_ITEM_SPD_DATA> out;
    CListCtrl* list = List();
    for (int r = 0; list != nullptr && r < list->GetItemCount(); ++r) {
        if (selectedOnly && (list->GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) == 0) continue;
        if (const auto* item = reinterpret_cast<const TOKEN_ITEM_SPD_DATA*>(list->GetItemData(r))) out.push_back(*item);
    }
    return out;
}

void CCombinationListPage::OnSelectAll() {
    CListCtrl* list = List();
    if (list == nullptr) return;
    list->SetFocus();
    for (int r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    Enable(IDC_CL_SET_TO_MW, true);
    Enable(IDC_CL_CLEAR_ALL, true);
}

void CCombinationListPage::OnClearAll() {
    CListCtrl* list = List();
    if (list == nullptr) return;
    // The mask limits the change to the selected bit, so the focused row keeps its focus.
    for (int r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, LVIS_SELECTED);
    Enable(IDC_CL_SET_TO_MW, false);
}

// Recounts the selection instead of tracking it. Clear All is only ever switched on here, not off.
void CCombinationListPage::OnSelectionChanged() {
    CListCtrl* list = List();
    const bool any = list != nullptr && list->GetSelectedCount() > 0;
    Enable(IDC_CL_SET_TO_MW, any);
    if (any) Enable(IDC_CL_CLEAR_ALL, true);
}

std::string CCombinationListPage::Field(int id, size_t limit) const {
    std::string text;
    GetDlgItemText(id, text);
    return text.substr(0, limit);
}

// A blank field gives -1, the same value the listings pass for any expiry. Otherwise the date is
// turned into seconds and given the expiry time of day, so that it can be compared with the stored
// expiries.
int32_t CCombinationListPage::ExpiryOf(int id) const {
    const std::string date = Field(id, 11);
    if (date.empty()) return -1;
    return CUtility::AddExpiryTimeOfDay(
        CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, date.c_str(), nullptr, nullptr, nullptr, nullptr));
}

// ---- spread combinations ----

CSpreadCombinationList::CSpreadCombinationList()
    : CCombinationListPage(IDD_SPREAD_COMBINATIONS, kDialogSlot, IDC_CL_SPREAD_LIST,
                           {{"Instrument", kClColumnWidth},
                            {"Symbol", kClColumnWidth},
                            {"Symbol", kClColumnWidth},
                            {"ExpiryDate1", kClColumnWidth},
                            {"ExpiryDate2", kClColumnWidth}}) {}

BOOL CSpreadCombinationList::OnInitDialog() {
    // The base call comes first; the default match type is then checked, so that a selection can
    // be posted without a further choice.
    CCombinationListPage::OnInitDialog();
    CheckDlgButton(IDC_CL_NORMAL, BST_CHECKED);
    return TRUE;
}

std::vector<int> CSpreadCombinationList::FieldIds() const {
    return {IDC_CL_SYMBOL1, IDC_CL_SYMBOL2, IDC_CL_EXPIRY1, IDC_CL_EXPIRY2};
}

// The cells must follow the column order given in the constructor, since AppendRow places them by
// position.
void CSpreadCombinationList::AddRows(const LdbSpreadContractList& records) {
    for (const auto& r : records)
        AppendRow({ClText(r->cLeg1InstrumentName, sizeof r->cLeg1InstrumentName),
                   ClText(r->cLeg1Symbol, sizeof r->cLeg1Symbol), ClText(r->cLeg2Symbol, sizeof r->cLeg2Symbol),
                   ClDate(r->lLeg1ExpiryDate), ClDate(r->lLeg2ExpiryDate)},
                  r->lToken1, r->lToken2);
}

void CSpreadCombinationList::ListAll() {
    LdbSpreadContractList records;
    gApp.m_pDB->GetSpreadCombinations("", "", "", -1, -1, records);
    AddRows(records);
}

// Futures choose by both symbols; an option's second leg is its first's symbol, so Symbol2 is
// not asked.
void CSpreadCombinationList::ListBySelection(int instrumentCode) {
    const std::string instrument = Field(IDC_CL_INSTRUMENT, 6);
    const std::string symbol1 = Field(IDC_CL_SYMBOL1, 10);
    // Code 1001 leaves the second symbol out, while 1000 and below read it from the field.
    const std::string symbol2 = instrumentCode > 1000 ? std::string() : Field(IDC_CL_SYMBOL2, 10);
    LdbSpreadContractList records;
    gApp.m_pDB->GetSpreadCombinations(instrument.c_str(), symbol1.c_str(), symbol2.c_str(), ExpiryOf(IDC_CL_EXPIRY1),
                                      ExpiryOf(IDC_CL_EXPIRY2), records);
    AddRows(records);
}

// Each selected row once for every match type checked, in that order; the watch gets a copy.
void CSpreadCombinationList::OnSetToMarketWatch() {
    std::vector<int32_t> types;
    // Type 1 is the box IDC_CL_NORMAL, and types 2 and 3 are the next two ids, so the three ids
    // must stay consecutive. The boxes are tested first, so the message appears even when no row
    // is selected or no watch is open.
    for (int32_t type : {1, 2, 3})
        if (IsDlgButtonChecked(IDC_CL_NORMAL + type - 1) == BST_CHECKED) types.push_back(type);
    if (types.empty()) {
        ::MessageBox(GetSafeHwnd(), "Select atleast one Match Type.", "ZORT-CO", MB_OK);
        return;
    }
    const HWND watch = FirstVisibleMarketWatch();
    if (watch == nullptr) return;
    std::vector<TOKEN_ITEM_SPD_DATA> items;
    for (const TOKEN_ITEM_SPD_DATA& row : Items(true))
        for (int32_t type : types) items.push_back({row.lToken1, row.lToken2, type});
    if (items.empty()) return;
    CMarketWatch::PostListItems(watch, WM_MW_ADD_SPREADS, items.data(), items.size(), kMwAddAfterLastRow);
}

// ---- currency combinations ----

CCrossCurrencyList::CCrossCurrencyList()
    : CCombinationListPage(IDD_CURRENCY_COMBINATIONS, kDialogSlot, IDC_CL_CURRENCY_LIST,
                           {{"Instrument", 150}, {"Symbol", 150}, {"ExpiryDate1", 160}, {"ExpiryDate2", 160}}) {
    m_bExitCloses = true;
}

std::vector<int> CCrossCurrencyList::FieldIds() const { return {IDC_CL_SYMBOL1, IDC_CL_EXPIRY1, IDC_CL_EXPIRY2}; }

void CCrossCurrencyList::AddRows(const LdbCrossCurrencyList& records) {
    for (const auto& r : records)
        AppendRow({ClText(r->cLeg1InstrumentName, sizeof r->cLeg1InstrumentName),
                   ClText(r->cDescription, sizeof r->cDescription), ClDate(r->lLeg1ExpiryDate),
                   ClDate(r->lLeg2ExpiryDate)},
                  r->lLeg1Token, r->lLeg2Token);
}

void CCrossCurrencyList::ListAll() {
    LdbCrossCurrencyList records;
    gApp.m_pDB->GetCrossCurrencyCombinations("", "", -1, -1, records);
    AddRows(records);
}

// By the instrument's kind: a cash-like one by its symbol at any expiry, futures and options by
// the fields given, any other by the instrument alone (at any expiry).
void CCrossCurrencyList::ListBySelection(int instrumentCode) {
    // Code 500 searches by symbol and both dates; 150 by symbol with both expiries at -1; 1000,
    // and -1 for no choice, by the instrument name alone.
    const std::string instrument = Field(IDC_CL_INSTRUMENT, 6);
    const bool dated = instrumentCode > 200 && instrumentCode != 1000;
    const bool withSymbol = instrumentCode >= 0 && instrumentCode != 1000;
    const std::string symbol = withSymbol ? Field(IDC_CL_SYMBOL1, 10) : std::string();
    LdbCrossCurrencyList records;
    gApp.m_pDB->GetCrossCurrencyCombinations(instrument.c_str(), symbol.c_str(), dated ? ExpiryOf(IDC_CL_EXPIRY1) : -1,
                                             dated ? ExpiryOf(IDC_CL_EXPIRY2) : -1, records);
    AddRows(records);
}

void CCrossCurrencyList::OnSetToMarketWatch() {
    const HWND watch = FirstVisibleMarketWatch();
    if (watch == nullptr) return;
    // This compiles only because the two item names are the same type. The third member goes out
    // as the 0 that AppendRow stored, since this page has no match types.
    const std::vector<TOKEN_ITEM_CROSSCURRENCY_DATA> items = Items(true);
    if (items.empty()) return;
    CMarketWatch::PostListItems(watch, WM_MW_ADD_CROSS_CURRENCY, items.data(), items.size(), kMwAddAfterLastRow);
}
