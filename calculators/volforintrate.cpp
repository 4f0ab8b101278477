/*
 * Lets the user choose the option model and whether exchange or custom volatility and rates apply,
 * and edit custom values per asset. Records are told apart by a kind character: '1' the model, '2'
 * the volatility source, '3' the domestic rate, '4' an asset's own values, '5' the foreign rate
 * source. OnModify stores an asset's values at once through SaveAssetValues, whereas the buttons
 * and the domestic rate are stored by SaveSettings when the user agrees on closing. Both write
 * through StoreSetting and then post a reload to the market watch handler.
 */
#include "calculators/volforintrate.h"

#include "calculators/calctext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/utility.h"
#include "ldb/assetrates.h"
#include "ldb/masterreadkeys.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "marketwatch/mktwatchthrdhndlr.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

using namespace resources;

namespace {

using calctext::Fixed;
using calctext::ToUnits;
using calctext::Trimmed;

constexpr const char* kNoRecord = "No record Found";
constexpr const char* kSelectItem = "Please Select an item to modify";
constexpr const char* kNoItem = "There is no item to modify";
constexpr const char* kSaveQuestion = "Do You Want To Save the Settings";
// A refused lock or a failed write is told, never taken for "nothing there" or "stored".
constexpr const char* kAssetsBusy = "Assets could not be read, try again";
constexpr const char* kNotStored = "The values could not be saved";
constexpr const char* kSettingsNotStored = "The Settings could not be saved";

constexpr int kAssetNameLimit = 10;
constexpr int kDomesticRateLimit = 5;

constexpr struct {
    const char* heading;
    int width;
} kColumns[] = {{"Asset Name", 65},        {"Exch Volatility", 70},  {"Exch ForIntRate", 70},
                {"Custom Volatility", 70}, {"Custom ForIntRate", 70}};
constexpr int kColumnName = 0;
constexpr int kColumnCustomVolatility = 3;
constexpr int kColumnCustomRate = 4;

// A function-local static is built on first use, so an editor can be installed during start-up
// whatever the order in which other globals are constructed.
VolIntRateEditor& EditorSlot() {
    static VolIntRateEditor editor;
    return editor;
}

CRazeVuroDB* RatesDatabase() { return SessionExists() ? gApp.m_pDB : nullptr; }


// The letter of a global choice; the logon's default when its record is missing.
char LetterOf(char kind) {
    ldb_assetvolforintrate_info rec{};
    CRazeVuroDB* db = RatesDatabase();
    // A missing database, a missing record and a failed read all end in the default: 'B' for the
    // model, 'E' (exchange) for the sources.
    if (db != nullptr && db->GetAssetVolIntRateFromDB(kind, 0, &rec) == 0) return rec.cMarker;
    return kind == '1' ? 'B' : 'E';
}

int32_t ExchangeDomestic() {
    ldb_asset_info exchange{};
    CRazeVuroDB* db = RatesDatabase();
    // The exchange's own rate is read under token -1. A result of 0 may mean a rate of zero or a
    // record that could not be read.
    return db != nullptr && db->GetAssetInfoFromDB(-1, &exchange) == 0 ? ExchangeDomesticRate(exchange) : 0;
}

// The stored custom domestic rate; the exchange's when the record is missing (what the logon
// would make it).
int32_t StoredCustomDomestic() {
    ldb_assetvolforintrate_info rec{};
    CRazeVuroDB* db = RatesDatabase();
    if (db != nullptr && db->GetAssetVolIntRateFromDB('3', 0, &rec) == 0) return CustomDomesticRate(rec);
    return ExchangeDomestic();
}

// Writes one 10023 record, made first when it is missing (the write changes existing records only).
bool StoreSetting(char kind, int32_t token, char letter, int32_t volatility, int32_t foreign, int32_t domestic) {
    CRazeVuroDB* db = RatesDatabase();
    if (db == nullptr) return false;
    ldb_assetvolforintrate_info existing{};
    // Only LDB_ABSENT leads to a new record; after any other failed read the write below is still
    // tried and its answer decides. The new record is made without the letter, so the write is
    // needed in that case too.
    if (db->GetAssetVolIntRateFromDB(kind, token, &existing) == LDB_ABSENT &&
        db->InitAssetVolIntRateDB(volatility, foreign, domestic, kind, token) != 0)
        return false;
    return db->WriteUserAssetVolIntRateDB(volatility, foreign, domestic, kind, token, letter) == 0;
}

}  // namespace

void NotifyVolIntRatesChanged() {
    if (!SessionExists()) return;
    // Posted, not sent: the caller does not wait for the reload, so the new values must be in the
    // database before this is called.
    if (HWND handler = gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0))
        ::PostMessage(handler, WM_MW_RELOAD_RATES, 0, 0);
}

CVolForIntRate::CVolForIntRate(CWidgetWnd* parent) : CDialog(IDD_VOL_INT_RATE, parent) {}

CVolForIntRate::~CVolForIntRate() {
    // Covers a dialog deleted without passing through Close, so that the slot never keeps a
    // pointer to a dead object.
    if (SessionExists()) gApp.ClearDialog(this);
}

void CVolForIntRate::Install() {
    VEVARORADEre::SetCommandTarget(ID_VOLATILITY_AND_RATES, [](CWnd*, int) {
        CVolForIntRate* dialog = Open();
        if (dialog == nullptr) {
            dialog = new CVolForIntRate(nullptr);
            if (!dialog->Create(IDD_VOL_INT_RATE, nullptr)) {
                // OnInitDialog may already have put the dialog in its slot, so the slot is emptied
                // before the delete.
                gApp.ClearDialog(dialog);
                delete dialog;
                return false;
            }
        }
        dialog->ShowWindow(SW_SHOWNORMAL);
        dialog->BringWindowToTop();
        return true;
    });
}

CVolForIntRate* CVolForIntRate::Open() {
    // The cast also gives null when the slot holds a dialog of another class.
    return SessionExists() ? dynamic_cast<CVolForIntRate*>(gApp.GetDialog(kDialogSlot)) : nullptr;
}

void CVolForIntRate::SetEditor(VolIntRateEditor editor) { EditorSlot() = std::move(editor); }

bool CVolForIntRate::HasEditor() { return static_cast<bool>(EditorSlot()); }

CListCtrl* CVolForIntRate::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_VIR_LIST)); }

BOOL CVolForIntRate::OnInitDialog() {
    CDialog::OnInitDialog();
    if (SessionExists()) gApp.SetDialog(kDialogSlot, this, this);
    if (auto* rate = dynamic_cast<CEdit*>(GetDlgItem(IDC_VIR_DOMESTIC_RATE))) rate->LimitText(kDomesticRateLimit);
    if (CListCtrl* list = List()) {
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_GRIDLINES);
        int column = 0;
        for (const auto& c : kColumns) list->InsertColumn(column++, c.heading, LVCFMT_LEFT, c.width);
    }
    if (auto* name = dynamic_cast<CEdit*>(GetDlgItem(IDC_VIR_ASSET_NAME))) name->LimitText(kAssetNameLimit);
    // A letter other than 'B' or 'G' shows as Black 76, for which SaveSettings writes 'K'. For the
    // sources below, anything but 'E' counts as custom, written as 'U'.
    const char model = LetterOf('1');
    CheckOneOf({IDC_VIR_BLACK_SCHOLES, IDC_VIR_GARMAN_KOHLHAGEN, IDC_VIR_BLACK76},
               model == 'B' ? IDC_VIR_BLACK_SCHOLES : model == 'G' ? IDC_VIR_GARMAN_KOHLHAGEN : IDC_VIR_BLACK76);
    CheckOneOf({IDC_VIR_VOL_EXCHANGE, IDC_VIR_VOL_CUSTOM},
               LetterOf('2') == 'E' ? IDC_VIR_VOL_EXCHANGE : IDC_VIR_VOL_CUSTOM);
    CheckOneOf({IDC_VIR_FOREIGN_EXCHANGE, IDC_VIR_FOREIGN_CUSTOM},
               LetterOf('5') == 'E' ? IDC_VIR_FOREIGN_EXCHANGE : IDC_VIR_FOREIGN_CUSTOM);
    // Checking a button from code sends no BN_CLICKED, so the rate and its enabled state are set
    // here as well as in the click handlers.
    if (LetterOf('3') == 'E') {
        CheckOneOf({IDC_VIR_DOMESTIC_EXCHANGE, IDC_VIR_DOMESTIC_CUSTOM}, IDC_VIR_DOMESTIC_EXCHANGE);
        ShowDomesticRate(ExchangeDomestic(), false);
    } else {
        CheckOneOf({IDC_VIR_DOMESTIC_EXCHANGE, IDC_VIR_DOMESTIC_CUSTOM}, IDC_VIR_DOMESTIC_CUSTOM);
        ShowDomesticRate(StoredCustomDomestic(), true);
    }
    // Without the asset editor there is nothing to modify with.
    if (CWidgetWnd* modify = GetDlgItem(IDC_VIR_MODIFY)) modify->EnableWindow(HasEditor() ? TRUE : FALSE);
    // LoadAssetList takes this field as its search text, so it is emptied first to open with the
    // unfiltered list.
    SetDlgItemText(IDC_VIR_ASSET_NAME, "");
    LoadAssetList();
    // LoadAssetList may have given the list the focus; returning TRUE would let the dialog manager
    // move it to the first control.
    return FALSE;
}

void CVolForIntRate::CheckOneOf(std::initializer_list<int> group, int chosen) {
    // The groups' ids interleave: a range check would clear the other groups' buttons.
    for (int id : group) CheckDlgButton(id, id == chosen ? BST_CHECKED : BST_UNCHECKED);
}

// The rate is held in hundredths of a percent: 675 shows as 6.75.
void CVolForIntRate::ShowDomesticRate(int32_t hundredths, bool editable) {
    // Without the blanks that pad it to width 7: the field takes five characters.
    SetDlgItemText(IDC_VIR_DOMESTIC_RATE, Trimmed(Fixed(hundredths / 100.0, 2)));
    if (CWidgetWnd* rate = GetDlgItem(IDC_VIR_DOMESTIC_RATE)) rate->EnableWindow(editable ? TRUE : FALSE);
}

void CVolForIntRate::LoadAssetList() {
    CListCtrl* list = List();
    if (list == nullptr) return;
    list->DeleteAllItems();
    std::string search;
    GetDlgItemText(IDC_VIR_ASSET_NAME, search);
    std::vector<ldb_asset_info> assets;
    ASSET_NAME_QUERY query{};
    // One byte is held back, and the query starts zeroed, so a long search text is cut but stays
    // terminated.
    std::strncpy(query.cPrefix, search.c_str(), sizeof query.cPrefix - 1);
    query.pResults = &assets;
    query.iSelector = search.empty() ? 0 : 1;
    CRazeVuroDB* db = RatesDatabase();
    const int found = db != nullptr ? db->GetAssetsByName(query) : LDB_ABSENT;
    // A refused lock gets its own message, and the list stays empty. Other failures go on with
    // whatever was returned, normally nothing, and end in "No record Found". Without a database
    // the vector is empty, so the loop never touches the null pointer.
    if (found == LDB_LOCKFAIL) {
        AfxMessageBox(kAssetsBusy, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    int row = 0;
    for (const ldb_asset_info& a : assets) {
        ldb_assetvolforintrate_info own{};
        // An asset without a custom record shows zeros; the reset also drops anything a failed
        // read left behind.
        if (db->GetAssetVolIntRateFromDB('4', a.lAssetToken, &own) != 0) own = {};
        // The name is a fixed-size field that may lack a terminator, so its length is bounded.
        const int at = list->InsertItem(row, std::string(a.cAssetName, strnlen(a.cAssetName, kAssetNameLimit)));
        if (at < 0) continue;
        // Volatility is stored in ten-thousandths and rates in hundredths: 125000 shows as 12.5000
        // and 650 as 6.50.
        list->SetItemText(at, 1, Fixed(a.lVolatility / 10000.0, 4));
        list->SetItemText(at, 2, Fixed(AssetForeignRate(a) / 100.0, 2));
        list->SetItemText(at, kColumnCustomVolatility, Fixed(own.lVolatility / 10000.0, 4));
        list->SetItemText(at, kColumnCustomRate, Fixed(CustomForeignRate(own) / 100.0, 2));
        // Going through uint32_t keeps a negative token from being sign-extended to 64 bits;
        // SaveAssetValues reverses the casts.
        list->SetItemData(at, static_cast<DWORD_PTR>(static_cast<uint32_t>(a.lAssetToken)));
        ++row;
    }
    if (row > 0) {
        // The first row gets the focus mark but is not selected, so OnModify still asks for a
        // selection until the user picks a row.
        list->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
        list->SetFocus();
    } else {
        AfxMessageBox(kNoRecord, MB_OK);
    }
}

// The caller must have checked that the list exists and that the row is valid. The custom values
// are handed over, not the exchange's.
void CVolForIntRate::CopyRowToEditor(int row, VOL_INT_RATE_EDIT& edit) const {
    CListCtrl* list = List();
    // The editor takes the numbers without the blanks that pad them to the column width.
    edit.strAssetName = Trimmed(list->GetItemText(row, kColumnName));
    edit.strVolatility = Trimmed(list->GetItemText(row, kColumnCustomVolatility));
    edit.strForeignRate = Trimmed(list->GetItemText(row, kColumnCustomRate));
}

void CVolForIntRate::OnModify() {
    CListCtrl* list = List();
    if (list == nullptr || !HasEditor()) return;
    const int row = list->GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        AfxMessageBox(list->GetItemCount() > 0 ? kSelectItem : kNoItem, MB_OK);
        return;
    }
    VOL_INT_RATE_EDIT edit;
    CopyRowToEditor(row, edit);
    // A copy: the editor may be installed again while it runs.
    const VolIntRateEditor editor = EditorSlot();
    // The editor must hand the asset name back unchanged: it is compared with the row below, and a
    // different name drops the values without a message.
    if (editor(this, edit) != IDOK) return;
    // The list may have been searched again while the editor ran: the row must still be the asset.
    if (row >= list->GetItemCount() || Trimmed(list->GetItemText(row, kColumnName)) != edit.strAssetName) return;
    if (!SaveAssetValues(row, edit)) AfxMessageBox(kNotStored, MB_OK | MB_ICONEXCLAMATION);
}

bool CVolForIntRate::SaveAssetValues(int row, const VOL_INT_RATE_EDIT& edit) {
    CListCtrl* list = List();
    const auto token = static_cast<int32_t>(static_cast<uint32_t>(list->GetItemData(row)));
    const int32_t volatility = ToUnits(edit.strVolatility, 10000.0);
    const int32_t rate = ToUnits(edit.strForeignRate, 100.0);
    // The database comes first, so the list never shows values that were not stored. Kind '4'
    // carries neither a choice letter nor a domestic rate, hence the blank and the 0.
    if (!StoreSetting('4', token, ' ', volatility, rate, 0)) {
        CUtility::LogApplicationError("volatility and rates: the values of asset " + std::to_string(token) +
                                      " were not stored");
        return false;
    }
    NotifyVolIntRatesChanged();
    list->SetItemText(row, kColumnName, edit.strAssetName);
    // Formatted again from the stored units rather than from the typed text, so 12.5 appears as
    // 12.5000 like the loaded rows.
    list->SetItemText(row, kColumnCustomVolatility, Fixed(volatility / 10000.0, 4));
    list->SetItemText(row, kColumnCustomRate, Fixed(rate / 100.0, 2));
    return true;
}

void CVolForIntRate::OnExchangeDomesticRate() { ShowDomesticRate(ExchangeDomestic(), false); }

// Reads the stored rate again: a rate typed but not saved is lost when the user switches to the
// exchange's and back.
void CVolForIntRate::OnCustomDomesticRate() { ShowDomesticRate(StoredCustomDomestic(), true); }

void CVolForIntRate::OnDomesticRateChanged() {
    // At most two integer digits and two decimals: the keystroke that breaks that is undone.
    CUtility::RestrictDecimalInput(dynamic_cast<CEdit*>(GetDlgItem(IDC_VIR_DOMESTIC_RATE)), 2, 2);
}

bool CVolForIntRate::SaveSettings() {
    const char model = IsDlgButtonChecked(IDC_VIR_BLACK_SCHOLES)      ? 'B'
                       : IsDlgButtonChecked(IDC_VIR_GARMAN_KOHLHAGEN) ? 'G'
                                                                      : 'K';
    bool stored = StoreSetting('1', 0, model, 0, 0, 0);
    // The call stands before "&& stored" on purpose: the other way round, one failure would
    // short-circuit the remaining writes. As it is, each setting is tried and a single failure
    // still makes the result false.
    stored = StoreSetting('2', 0, IsDlgButtonChecked(IDC_VIR_VOL_EXCHANGE) ? 'E' : 'U', 0, 0, 0) && stored;
    stored = StoreSetting('5', 0, IsDlgButtonChecked(IDC_VIR_FOREIGN_EXCHANGE) ? 'E' : 'U', 0, 0, 0) && stored;
    if (IsDlgButtonChecked(IDC_VIR_DOMESTIC_EXCHANGE)) {
        // The custom rate stays stored for a later "Custom Defined".
        stored = StoreSetting('3', 0, 'E', 0, 0, StoredCustomDomestic()) && stored;
    } else {
        std::string text;
        GetDlgItemText(IDC_VIR_DOMESTIC_RATE, text);
        // The typed percentage goes back to hundredths, the unit ShowDomesticRate takes: 6.75
        // becomes 675.
        stored = StoreSetting('3', 0, 'U', 0, 0, ToUnits(text, 100.0)) && stored;
    }
    // Sent even after a failure, because some of the settings may have been stored.
    NotifyVolIntRatesChanged();
    return stored;
}

void CVolForIntRate::OnOK() {
    // Enter runs the default button, "&Search".
    LoadAssetList();
}

void CVolForIntRate::OnCancel() {
    // The question below runs its own message loop, in which a second close request can arrive;
    // the flag keeps it from asking again and closing twice. It is never reset, since each path
    // from here ends in Close.
    if (m_bClosing) return;
    m_bClosing = true;
    const int answer = AfxMessageBox(kSaveQuestion, MB_YESNO | MB_ICONQUESTION);
    // A failed save is reported, but the dialog closes all the same and the choices on it are
    // gone.
    if (answer == IDYES && !SaveSettings()) AfxMessageBox(kSettingsNotStored, MB_OK | MB_ICONEXCLAMATION);
    Close();
}

void CVolForIntRate::Close() {
    // The slot is emptied before the window goes, so Open cannot hand out a dialog that is being
    // destroyed. The object itself must outlive this call, because the handler that led here is
    // still running on it.
    if (SessionExists()) gApp.ClearDialog(this);
    DestroyWindow();
    // Gone once the message that closed it has run its course.
    platform::DeleteWhenIdle(this);
}

BOOL CVolForIntRate::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (id == IDC_VIR_DOMESTIC_RATE) {
        if (code == EN_UPDATE) OnDomesticRateChanged();
        // Every notification of this field ends here, so the base class sees none of them.
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_VIR_SEARCH: LoadAssetList(); return TRUE;
        case IDC_VIR_MODIFY: OnModify(); return TRUE;
        case IDC_VIR_DOMESTIC_EXCHANGE: OnExchangeDomesticRate(); return TRUE;
        case IDC_VIR_DOMESTIC_CUSTOM: OnCustomDomesticRate(); return TRUE;
        // The exit button takes the same way as cancelling, so it also asks whether to save.
        case IDC_VIR_EXIT: OnCancel(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CVolForIntRate::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && static_cast<int>(wParam) == IDC_VIR_LIST && header->code == NM_DBLCLK) {
        // OnModify works on the selected row, not on the one named in the notification; with
        // nothing selected it shows its message instead.
        OnModify();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}
