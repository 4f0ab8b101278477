/*
 * Lists contracts and edits, for one market type at a time, the bit in each contract's ticker
 * flags that selects it. Rows come from the whole list, a search by contract fields or a
 * portfolio, and each of these paths ends in AddRow, which keeps a record per row in m_Rows and
 * hangs its address on the list item. The list and m_Rows must therefore be emptied together.
 * m_nPortfolio remembers which kind of listing is shown, and SaveSelection depends on it to find a
 * row's bit. Selections stay in the dialog until SaveSelection writes them to the database.
 */
#include "indices/tickerselector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QFont>

#include "core/utility.h"
#include "inquiry/waitcursor.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "platform/controls.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "winbase/app.h"

using namespace resources;

namespace {

constexpr const char* kTsAll = "ALL";
constexpr const char* kTsPleaseWait = "   Please Wait  ...";
constexpr const char* kTsNoRecords = "No records found.";
constexpr const char* kTsUpdating = "------Updating----------";
// A refused lock is not "nothing found", and a write that did not land is said once all rows
// were tried.
constexpr const char* kTsBusy = "Contracts are in use elsewhere, try again";
// Used as a printf format: its one %d takes the int count of failed rows.
constexpr const char* kTsNotSaved = "The selection of %d contract(s) could not be saved";

constexpr int kTsDialogFont = 6;
// The four letters have consecutive string ids in market type order, so type t is at 61543 + t -
// 1; type 4 (AUCTION) is 61546. LetterBit and ListPortfolioContracts both rely on this order.
constexpr int kTsFirstLetter = 61543;  // "N", "O", "D", "A"

struct TsColumn {
    const char* title;
    int width;
};
// The order fixes the column numbers that AddRow writes to. Column 0 holds the market letter,
// which SaveSelection reads back to find the bit of a portfolio row.
constexpr TsColumn kTsColumns[] = {{"Mkt", 15},    {"Instru", 60}, {"Symbol", 90}, {"Ser", 30},
                                   {"Expiry", 80}, {"Strike", 55}, {"Opt ", 40},   {"Name", 190}};

// Not owned: points at the dialog while it is open, from OnInitDialog until its destructor.
CTickerSelector* g_pOpenSelector = nullptr;

// Database fields may fill their array without a terminating zero, so the length is bounded by the
// field's size.
std::string TsText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Zeroes the whole field, then copies at most size bytes. A text of exactly size bytes leaves no
// terminator, which is why callers pass sizeof - 1 on zeroed buffers: a ten-character portfolio
// name in key[11] still ends in a zero.
void TsPut(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size));
}

// Null without a session; callers check it before each use.
CRazeVuroDB* Db() { return SessionExists() ? gApp.m_pDB : nullptr; }

// Falls back to market 1 when no session exists.
int16_t CurrentMarket() { return static_cast<int16_t>(SessionExists() ? gApp.m_nMarket.load() : 1); }

}  // namespace

CTickerSelector::CTickerSelector(CWidgetWnd* parent) : CDialogTemplate(IDD_TICKER_SELECTION, parent) {}

// Clears the pointer only if it is this dialog's own, so destroying a selector that was never
// opened leaves the open one registered.
CTickerSelector::~CTickerSelector() {
    if (g_pOpenSelector == this) g_pOpenSelector = nullptr;
}

void CTickerSelector::Install() {
    VEVARORADEre::SetCommandTarget(ID_TICKER_SELECTION, [](CWnd*, int) {
        // A second command while the dialog is open counts as handled and opens nothing, so two
        // selectors never edit the same flags side by side through this command.
        if (g_pOpenSelector != nullptr) return true;
        // Modal and without a parent, as the command runs it.
        CTickerSelector dialog(nullptr);
        // DoModal gives -1 when the dialog could not be made; any other result, Cancel included,
        // means the command ran.
        return dialog.DoModal() != -1;
    });
}

CTickerSelector* CTickerSelector::Open() { return g_pOpenSelector; }

// The bits do not follow the type numbers (type 1 is bit 4, type 3 is bit 1), so a type must never
// be used as a mask or shift directly. A result of 0 marks a type that has no ticker bit.
int16_t CTickerSelector::MarketTypeBit(int marketType) {
    switch (marketType) {
    case 1: return 4;
    case 2: return 2;
    case 3: return 1;
    case 4: return 8;
    default: return 0;
    }
}

// Compares with the same resource strings the rows were labelled with, so the way from type to
// letter and back holds whatever the resources say, as long as the four letters differ.
int16_t CTickerSelector::LetterBit(const std::string& letter) {
    for (int type = 1; type <= 4; ++type)
        if (letter == LoadString(static_cast<UINT>(kTsFirstLetter + type - 1))) return MarketTypeBit(type);
    return 0;
}

// The category decides which key fields SearchContracts fills: 1 takes the series, 2 the expiry
// date, 3 expiry, strike and option type, and 4 nothing but the instrument name.
int CTickerSelector::GetInstrumentCategory(int instrumentType) {
    if (instrumentType >= 0 && instrumentType <= 200) return 1;
    if (instrumentType > 200 && instrumentType < 1000) return 2;
    if (instrumentType > 1000) return 3;
    return 4;
}

int32_t CTickerSelector::StrikeHundredths(const std::string& text) {
    // The same -1 that SearchContracts puts in the key for categories without a strike. A text
    // that is not a number is read as 0, not as -1.
    if (text.empty()) return -1;
    // To the nearest hundredth: 2.01 is 201, not the 200 that truncating its double gives.
    return static_cast<int32_t>(std::llround(std::strtod(text.c_str(), nullptr) * 100.0));
}

CListCtrl* CTickerSelector::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_TS_LIST)); }

void CTickerSelector::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

// These three act on listed rows. Search and Exit are switched separately, because they stay
// useful with an empty list.
void CTickerSelector::EnableListButtons(bool on) {
    for (int id : {IDC_TS_SELECT_ALL, IDC_TS_CLEAR_ALL, IDC_TS_SAVE}) Enable(id, on);
}

void CTickerSelector::SetStatus(const std::string& text) { SetDlgItemText(IDC_TS_STATUS, text); }

// Upper-cased and cut to the width of the key field it is meant for, so a longer entry is
// shortened rather than refused.
std::string CTickerSelector::Text(int id, size_t limit) const {
    std::string text = GetUpperText(id);
    if (text.size() > limit) text.resize(limit);
    return text;
}

// ---- opening ----

BOOL CTickerSelector::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    g_pOpenSelector = this;
    SetColumns();
    if (QFont* font = SessionExists() ? gApp.m_pFont[kTsDialogFont] : nullptr)
        for (int id : {1034, 1047, 1040, 1041, 1042, 1043, 1044, IDC_TS_PORTFOLIO})
            if (CWidgetWnd* w = GetDlgItem(id)) w->SetFont(*font);
    // The contract fields start closed; choosing an instrument type opens the ones it needs,
    // through the base class's command handling.
    for (int id : {1040, 1041, 1042, 1043, 1044}) Enable(id, false);
    ClearRows();
    LimitContractFields();
    if (auto* market = dynamic_cast<CComboBox*>(GetDlgItem(1034))) {
        market->ResetContent();
        market->AddString(LoadString(61538));
        market->SetCurSel(0);
    }
    // Kept in step with the combo selection made above: index 0 is market type 1, whose bit is 4.
    m_nMarketIndex = 0;
    m_nMarketBit = MarketTypeBit(1);
    if (auto* option = dynamic_cast<CComboBox*>(GetDlgItem(1044))) {
        option->ResetContent();
        for (const char* o : {"ALL", "CA", "CE", "PA", "PE"}) option->AddString(o);
        // No option type is preselected; a search that needs one then sends two blanks in its
        // place.
        option->SetCurSel(-1);
    }
    FillInstrumentCombo(controls::CSF_ALL | controls::CSF_FUTURES | controls::CSF_OPTIONS);
    EnableListButtons(false);
    FillPortfolioCombo();
    return TRUE;
}

void CTickerSelector::SetColumns() {
    CListCtrl* list = List();
    // Without the list control there is nothing to set up. Existing columns are removed first, so
    // a repeated call does not double them.
    if (list == nullptr) return;
    while (list->GetColumnCount() > 0) list->DeleteColumn(0);
    for (int i = 0; i < static_cast<int>(std::size(kTsColumns)); ++i)
        list->InsertColumn(i, kTsColumns[i].title, LVCFMT_LEFT, kTsColumns[i].width);
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
}

// The distinct names of the current market's portfolios, in key order.
void CTickerSelector::FillPortfolioCombo() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TS_PORTFOLIO));
    if (combo == nullptr) return;
    combo->ResetContent();
    LdbPortfolioList names;
    if (CRazeVuroDB* db = Db()) db->ReadPortfolioList(CurrentMarket(), names);
    // The name field is ten bytes and may be full, so it is read with a bound.
    for (const auto& p : names) combo->AddString(TsText(p->cPortfolioName, 10));
    combo->SetCurSel(-1);
    // Refilling the combo also drops the choice, so that m_nPortfolio cannot refer to an entry of
    // the former list.
    m_nPortfolio = -1;
}

// ---- commands ----

void CTickerSelector::OnCancel() {
    // The rows go while the list control still exists, so that no item is left holding the address
    // of a freed record.
    ClearRows();
    EndDialog(IDCANCEL);
}

void CTickerSelector::OnExit() { OnCancel(); }

// The order around the base call matters. For a new instrument type the old texts and rows go
// first and the base then opens the fields; for the market the base runs first and the rows are
// dropped afterwards. The buttons and the portfolio combo are handled here entirely and do not
// reach the base.
BOOL CTickerSelector::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_TS_SEARCH: OnSearch(); return TRUE;
        case IDC_TS_SAVE: OnSave(); return TRUE;
        case IDC_TS_SELECT_ALL: OnSelectAll(); return TRUE;
        case IDC_TS_CLEAR_ALL: OnClearAll(); return TRUE;
        case IDC_TS_EXIT: OnExit(); return TRUE;
        default: break;
        }
    }
    if (id == IDC_TS_PORTFOLIO && code == CBN_SELCHANGE) {
        OnSelChangePortfolio();
        return TRUE;
    }
    // Entering a contract field already discards the listing, before anything is typed, so that
    // rows found with the old values cannot be saved under the new ones.
    if ((id == 1040 || id == 1041 || id == 1042 || id == 1043) && code == EN_SETFOCUS) OnContractFieldFocus();
    if (id == 1047 && code == CBN_SELCHANGE) {
        // The texts go before the base opens the fields of the new instrument type.
        for (int field : {1040, 1041, 1042, 1043}) SetDlgItemText(field, "");
        OnInstrumentChanged();
    }
    const BOOL handled = CDialogTemplate::OnCommand(wParam, lParam);
    if (id == 1034 && code == CBN_SELCHANGE) OnSelChangeMarket();
    return handled;
}

void CTickerSelector::OnSelChangeMarket() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(1034));
    ClearRows();
    ClearPortfolioChoice();
    Enable(IDC_TS_SEARCH, true);
    EnableListButtons(true);
    // An empty selection counts as the first market, so the index is never negative.
    m_nMarketIndex = combo != nullptr ? std::max(combo->GetCurSel(), 0) : 0;
    static constexpr int16_t kBits[] = {4, 2, 1, 8};
    // Index i stands for market type i + 1, so the table repeats MarketTypeBit for types 1 to 4:
    // index 2 gives bit 1. An index beyond the table falls back to bit 4.
    m_nMarketBit = m_nMarketIndex < 4 ? kBits[m_nMarketIndex] : int16_t{4};
    SetStatus("");
}

void CTickerSelector::OnInstrumentChanged() {
    ClearRows();
    ClearPortfolioChoice();
    Enable(IDC_TS_SEARCH, true);
    EnableListButtons(false);
    SetStatus("");
}

void CTickerSelector::OnContractFieldFocus() {
    ClearRows();
    EnableListButtons(false);
    Enable(IDC_TS_SEARCH, true);
    ClearPortfolioChoice();
}

// Choosing a portfolio lists its contracts at once, so Search is switched off until a field, the
// instrument type or the market is touched. The choice is stored in m_nPortfolio before the rows
// are added, and it makes SaveSelection take each row's bit from its letter.
void CTickerSelector::OnSelChangePortfolio() {
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TS_PORTFOLIO));
    Enable(IDC_TS_SEARCH, false);
    EnableListButtons(true);
    ClearRows();
    m_nPortfolio = combo != nullptr ? combo->GetCurSel() : -1;
    if (m_nPortfolio < 0 || combo == nullptr) return;
    std::string name;
    combo->GetLBText(m_nPortfolio, name);
    char key[11] = {};
    TsPut(key, sizeof key - 1, name);
    ldb_portf_info found{};
    CRazeVuroDB* db = Db();
    // Only the result matters here; the record read into found is not used.
    if (db != nullptr && db->PortfolioExists(key, &found, CurrentMarket()) == LDB_OK) ListPortfolioContracts(name);
}

// Resetting m_nPortfolio is the part that counts: from here on SaveSelection treats the rows as a
// search result and uses m_nMarketBit for all of them.
void CTickerSelector::ClearPortfolioChoice() {
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TS_PORTFOLIO))) combo->SetCurSel(-1);
    m_nPortfolio = -1;
}

// ---- the rows ----

void CTickerSelector::ClearRows() {
    // The list goes first, since its items hold raw addresses of the records that m_Rows frees
    // next.
    if (CListCtrl* list = List()) list->DeleteAllItems();
    m_Rows.clear();
}

// The record stays owned by m_Rows and is valid until the next ClearRows. Null for a row outside
// the list.
TICKER_SEL_ROW* CTickerSelector::Row(int row) const {
    CListCtrl* list = List();
    if (list == nullptr || row < 0 || row >= list->GetItemCount()) return nullptr;
    return reinterpret_cast<TICKER_SEL_ROW*>(list->GetItemData(row));
}

void CTickerSelector::AddRow(const ldb_security_info& s, const char* letter, int16_t bit) {
    CListCtrl* list = List();
    if (list == nullptr) return;
    // Each record has its own allocation, so its address stays the same when m_Rows grows; the
    // list item keeps that address.
    auto data = std::make_unique<TICKER_SEL_ROW>();
    data->lToken = s.lToken;
    data->nTickerFlags = s.iRecordKind;
    const std::string instrument = TsText(s.cInstrumentName, sizeof s.cInstrumentName);
    const std::string symbol = TsText(s.cSymbol, sizeof s.cSymbol);
    const std::string series = TsText(s.cSeries, sizeof s.cSeries);
    const std::string option = TsText(s.cOptionType, sizeof s.cOptionType);
    std::string expiry;
    // An expiry of -1 means the contract has none, and the column stays blank.
    if (s.lExpiryDate != -1) {
        char date[16] = {};
        CUtility::FormatDateTime(s.lExpiryDate, date, nullptr);
        expiry = TsText(date, sizeof date);
    }
    std::string strike;
    // Any instrument whose name starts with FUT gets no strike. Others are stored in hundredths
    // and shown with the symbol's own decimals, two if these are unknown: 12550 with two decimals
    // becomes " 125.50", seven characters wide.
    if (instrument.rfind("FUT", 0) != 0) {
        int decimals = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(symbol) : 2;
        if (decimals < 0) decimals = 2;
        char text[32];
        std::snprintf(text, sizeof text, "%7.*f", decimals, s.lStrikePrice / 100.0);
        strike = text;
    }
    const int row = list->InsertItem(list->GetItemCount(), letter);
    // Nothing refers to the record yet, so it is simply freed with data.
    if (row < 0) return;
    list->SetItemText(row, 1, instrument);
    list->SetItemText(row, 2, symbol);
    list->SetItemText(row, 3, series == "XX" ? "" : series);
    list->SetItemText(row, 4, expiry);
    list->SetItemText(row, 5, strike);
    list->SetItemText(row, 6, option == "XX" ? "" : option);
    list->SetItemText(row, 7, TsText(s.cSecurityName, sizeof s.cSecurityName));
    list->SetItemData(row, reinterpret_cast<DWORD_PTR>(data.get()));
    // The row starts selected if the contract already has this market type's bit: flags 6 with bit
    // 4 are selected, flags 2 are not. Saving without a change therefore keeps the stored choice.
    if ((data->nTickerFlags & bit) != 0) list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    m_Rows.push_back(std::move(data));
}

void CTickerSelector::OnSelectAll() {
    CListCtrl* list = List();
    if (list == nullptr) return;
    list->SetFocus();
    for (int r = 0; r < list->GetItemCount(); ++r) {
        list->SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
        // The record follows the selection at once; bits of other market types are kept, so flags
        // 2 with bit 4 become 6.
        if (TICKER_SEL_ROW* data = Row(r)) data->nTickerFlags = static_cast<int16_t>(data->nTickerFlags | m_nMarketBit);
    }
}

void CTickerSelector::OnClearAll() {
    CListCtrl* list = List();
    if (list == nullptr) return;
    list->SetFocus();
    // The reverse of OnSelectAll: only the current bit goes, so flags 6 with bit 4 become 2.
    for (int r = 0; r < list->GetItemCount(); ++r) {
        list->SetItemState(r, 0, LVIS_SELECTED);
        if (TICKER_SEL_ROW* data = Row(r))
            data->nTickerFlags = static_cast<int16_t>(data->nTickerFlags & ~m_nMarketBit);
    }
}

// ---- search ----

void CTickerSelector::OnSearch() {
    SetStatus("");
    // Must come before the listing: with a portfolio still noted, saving would take the bits from
    // the letters instead of the chosen market.
    ClearPortfolioChoice();
    if (Text(1047, 6) == kTsAll) ListAllContracts();
    else SearchContracts();
    CListCtrl* list = List();
    const bool rows = list != nullptr && list->GetItemCount() > 0;
    // An empty result leaves Select All, Clear All and Save off.
    EnableListButtons(rows);
    if (rows) Enable(IDC_TS_EXIT, true);
}

void CTickerSelector::ListAllContracts() {
    CListCtrl* list = List();
    CRazeVuroDB* db = Db();
    if (list == nullptr || db == nullptr) return;
    SetStatus(kTsPleaseWait);
    CInquiryWaitCursor wait;
    // Redrawing is held back while the rows are inserted, as the full list can be long; it must be
    // switched on again on every way out below.
    list->SendMessage(WM_SETREDRAW, FALSE, 0);
    ClearRows();
    LdbSecurityList securities;
    const ldb_contract_key all{};
    const bool refused = db->GetMultipleSecurity(all, securities) == LDB_LOCKFAIL;
    for (const auto& s : securities) {
        // Contracts with tokens 1 to 1000 are left out of the full list.
        if (s->lToken >= 1 && s->lToken <= 1000) continue;
        // The full list is shown under market type 1, with its letter and bit 4, whatever type the
        // contracts otherwise carry.
        AddRow(*s, LoadString(kTsFirstLetter).c_str(), MarketTypeBit(1));
    }
    list->SendMessage(WM_SETREDRAW, TRUE, 0);
    list->SetFocus();
    SetStatus(refused ? kTsBusy : "");
    // An empty list is reported as "nothing found" only if the database was not locked.
    if (!refused && list->GetItemCount() == 0) SetStatus(kTsNoRecords);
}

void CTickerSelector::SearchContracts() {
    CListCtrl* list = List();
    CRazeVuroDB* db = Db();
    if (list == nullptr || db == nullptr) return;
    SetStatus(kTsPleaseWait);
    CInquiryWaitCursor wait;
    ClearRows();
    // The typed texts reach the database only as key fields.
    const int category = GetInstrumentCategory(GetSelectedInstrumentType());
    // Starts zeroed, so category 4 sends just the instrument name and leaves the other fields at
    // zero. For the other categories a field that does not apply gets a fixed filler: "XX" for
    // series and option type, -1 for expiry and strike.
    ldb_contract_key key{};
    TsPut(key.cInstrumentName, sizeof key.cInstrumentName - 1, Text(1047, 6));
    if (category != 4) {
        TsPut(key.cSymbol, sizeof key.cSymbol - 1, Text(1040, 10));
        if (category == 1) TsPut(key.cSeries, sizeof key.cSeries - 1, Text(1041, 2));
        else TsPut(key.cSeries, sizeof key.cSeries - 1, "XX");
        const std::string expiry = Text(1042, 10);
        key.lExpiryDate = category == 1 || expiry.empty()
                              ? -1
                              : CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(
                                    nullptr, nullptr, nullptr, expiry.c_str(), nullptr, nullptr, nullptr, nullptr));
        key.lStrikePrice = category == 3 ? StrikeHundredths(Text(1043, 10)) : -1;
        if (category == 3) {
            const std::string option = Text(1044, 2);
            // An empty option type is sent as two blanks, which differs from the "XX" used for
            // contracts without one.
            TsPut(key.cOptionType, sizeof key.cOptionType - 1, option.empty() ? "  " : option);
        } else {
            TsPut(key.cOptionType, sizeof key.cOptionType - 1, "XX");
        }
    }
    LdbSecurityList securities;
    const int rc = db->GetMultipleSecBySelection(key, securities);
    list->SendMessage(WM_SETREDRAW, FALSE, 0);
    if (rc == LDB_OK) {
        const std::string letter = LoadString(static_cast<UINT>(kTsFirstLetter + m_nMarketIndex));
        for (const auto& s : securities) AddRow(*s, letter.c_str(), m_nMarketBit);
    }
    list->SendMessage(WM_SETREDRAW, TRUE, 0);
    list->SetFocus();
    SetStatus(rc == LDB_LOCKFAIL ? kTsBusy : "");
    // Any result other than a refused lock ends here with an empty list and is shown as no
    // records.
    if (rc != LDB_LOCKFAIL && list->GetItemCount() == 0) SetStatus(kTsNoRecords);
}

// Each contract of the portfolio under its entry's market type; an entry of another type has no row.
void CTickerSelector::ListPortfolioContracts(const std::string& name) {
    CRazeVuroDB* db = Db();
    if (db == nullptr) return;
    ClearRows();
    char key[11] = {};
    TsPut(key, sizeof key - 1, name);
    LdbSecurityList securities;
    LdbPortfolioList entries;
    if (db->GetMultipleSecByPorf(key, securities, name, entries, CurrentMarket()) == LDB_LOCKFAIL) {
        SetStatus(kTsBusy);
        return;
    }
    // The two lists run in parallel: entry i gives the market type of security i. Should one be
    // shorter, the surplus of the other is ignored.
    for (size_t i = 0; i < securities.size() && i < entries.size(); ++i) {
        const int type = entries[i]->iValue;
        const int16_t bit = MarketTypeBit(type);
        if (bit == 0) continue;
        // An entry of type 3 gets the third letter and bit 1. That letter is later the only trace
        // of the type on the row, as the record keeps just token and flags.
        AddRow(*securities[i], LoadString(static_cast<UINT>(kTsFirstLetter + type - 1)).c_str(), bit);
    }
}

// ---- save ----

void CTickerSelector::OnSave() { SaveSelection(); }

// Writes each row's record with the bit set or cleared by the row's selection. Every row is
// written, changed or not. A failing row is counted and the loop goes on, so one locked contract
// does not hold back the others.
void CTickerSelector::SaveSelection() {
    CListCtrl* list = List();
    CRazeVuroDB* db = Db();
    if (list == nullptr || db == nullptr) return;
    SetStatus(kTsUpdating);
    int failed = 0;
    {
        CInquiryWaitCursor wait;
        const bool portfolio = m_nPortfolio >= 0;
        for (int r = 0; r < list->GetItemCount(); ++r) {
            TICKER_SEL_ROW* data = Row(r);
            if (data == nullptr) continue;
            int16_t bit = m_nMarketBit;
            int16_t flags = data->nTickerFlags;
            if (portfolio) {
                // Another market type's bit may have changed since the rows were listed.
                bit = LetterBit(list->GetItemText(r, 0));
                // The flags are read again just before writing. This also covers a contract listed
                // under two market types: the second row sees the bit its first row has just
                // written and does not undo it.
                ldb_security_info s{};
                if (db->GetSecInfo(data->lToken, &s) != LDB_OK) {
                    ++failed;
                    continue;
                }
                flags = s.iRecordKind;
            }
            const bool selected = (list->GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) != 0;
            // Only this row's bit changes: flags 1 with bit 4 become 5 when selected, and flags 6
            // become 2 when not.
            flags = static_cast<int16_t>(selected ? (flags | bit) : (flags & ~bit));
            // Kept on the row too, because the record itself is what gets written, and a later
            // save of a search result starts from these flags.
            data->nTickerFlags = flags;
            if (db->WriteSecInfo(data->lToken, 0, reinterpret_cast<const uint8_t*>(data)) != LDB_OK) ++failed;
        }
    }
    SetStatus("");
    if (failed > 0) {
        char text[96];
        std::snprintf(text, sizeof text, kTsNotSaved, failed);
        SetStatus(text);
    }
}
