/*
 * Runs the dialog in which alerts are edited, listed and saved. The vector m_alerts and the list
 * rows run in parallel, row i showing alert i; m_current is the alert being edited and the list's
 * selection mark names the row to work on, so SelectAlert sets both together. Buttons arrive in
 * OnCommand, AddAlert or OnDelete changes vector and row, and StoreAlerts rewrites the file. A
 * row's item data holds its pop-up, which has to be released before the row goes. Install must
 * have registered the factory before Open can create the dialog.
 */
#include "messages/alertconfigdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "messages/popupmessage.h"
#include "net/netmessages.h"
#include "net/threadwnd.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

using namespace resources;
using namespace controls;

namespace {

constexpr int kStatusSuspended = 3;

// Columns of the alert list: header and width in pixels.
struct Column {
    const char* header;
    int width;
};
// The order is also the index into texts in FillAlertListRow; a column moved here has to be moved
// there as well.
constexpr Column kColumns[] = {
    {"Market Type", 18}, {"Instrument", 55},    {"Symbol", 90},         {"Series", 30},
    {"Expiry Date", 75}, {"Strike Price", 60},  {"Option Type", 30},    {"Enabled", 20},
    {"Alert Type", 120}, {"Percentage", 40},    {"Trigger Value", 60},  {"Severity Level", 60},
    {"Warning Sound", 20}, {"One Time", 20},    {"Auto-close After (secs.)", 35},
};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

// Copies text into a fixed field: cut when longer, NUL-ended when shorter.
template <size_t N>
void CopyKeyText(char (&field)[N], const std::string& text) {
    // Clearing the whole field first makes the bytes after a short text zero. A text of N
    // characters or more leaves no NUL, so readers must bound the field as FieldText does.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

const char* YesNo(int32_t flag) { return flag ? "Y" : "N"; }

// A price in hundredths as the dialog shows it: "%.2f" for cash contracts, %7.2f for derivatives.
std::string PriceText(int32_t hundredths, int32_t token) {
    const double v = hundredths / 100.0;
    return alerts::IsCashToken(token) ? alerts::FormatText("%.2f", v) : alerts::FormatText("%7.2f", v);
}

std::string TriggerText(const ALERT& a) {
    // A stored 12550 shows as "12550" for a quantity type, but as 125.50 for a price type.
    if (alerts::IsQuantityType(a.iAlertType)) return alerts::FormatText("%.0f", static_cast<double>(a.lTriggerValue));
    return PriceText(a.lTriggerValue, a.lToken);
}

bool ReadSecurity(int32_t token, ldb_security_info* sec) {
    // The session is tested before gApp is touched. No session, no database and an unknown token
    // give the same false, so callers treat the contract as unknown in each case.
    return SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->GetSecurityByToken(token, sec) == LDB_OK;
}

// The name a market-type code selects in the market-type list.
std::string MarketTypeName(int code) {
    // A code not listed, such as the -1 of an alert without a market type, gives an empty name, on
    // which ShowContract clears the combo.
    switch (code) {
    case 1: return CUtility::LoadStringText(61538);
    case 5: return CUtility::LoadStringText(61539);
    case 6: return CUtility::LoadStringText(61540);
    case 7: return CUtility::LoadStringText(61541);
    case 9: return CUtility::LoadStringText(61537);
    default: return {};
    }
}

}  // namespace

namespace alerts {

std::string FilterDecimalTyping(const std::string& text, int caret, int decimals, bool pointAllowed) {
    // Just the character left of the caret is judged, as the one last typed; with the caret at the
    // start there is none.
    if (caret <= 0 || caret > static_cast<int>(text.size())) return text;
    const char c = text[static_cast<size_t>(caret - 1)];
    const size_t point = text.find('.');
    bool keep = false;
    if (c >= '0' && c <= '9') {
        // With 2 decimals, "12.345" and the caret at the end there are three digits after the
        // point, so the 5 is taken out and "12.34" remains. Digits before the point do not count
        // towards the limit.
        keep = point == std::string::npos || static_cast<int>(text.size() - point - 1) <= decimals;
    } else if (c == '.') {
        // The typed point itself guarantees that the first search succeeded, so a second find from
        // there reveals a duplicate. Characters other than digits and the point, a minus sign
        // included, are refused.
        keep = pointAllowed && text.find('.', point + 1) == std::string::npos;
    }
    if (keep) return text;
    std::string out = text;
    out.erase(static_cast<size_t>(caret - 1), 1);
    return out;
}

}  // namespace alerts

CAlertConfigDlg::CAlertConfigDlg(CWidgetWnd* parent) : CDialogTemplate(IDD_ALERT_CONFIG, parent) {
    m_alertTypeTexts.assign(std::begin(alerts::kAlertTypeTexts), std::end(alerts::kAlertTypeTexts));
    m_severityTexts.assign(std::begin(alerts::kSeverityTexts), std::end(alerts::kSeverityTexts));
}

CAlertConfigDlg::~CAlertConfigDlg() {
    // Done here because a virtual call from the base destructor would no longer reach this class's
    // OnDestroy, which releases the pop-ups and the session entries.
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL CAlertConfigDlg::Create(CWidgetWnd* parent) {
    // Without a given parent the session's main frame becomes the parent, as for the dialog made
    // by the factory in Install.
    if (parent == nullptr && SessionExists()) parent = dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame);
    return CDialog::Create(IDD_ALERT_CONFIG, parent);
}

void CAlertConfigDlg::DoDataExchange(CDataExchange*) {
    // Nothing is bound: the symbol and expiry fields stay plain edits.
}

// Null both when the item does not exist and when it is of another class, hence the null tests in
// the callers.
CListCtrl* CAlertConfigDlg::List() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_ALERT_LIST)); }

void CAlertConfigDlg::SetMessageLine(const std::string& text) { SetDlgItemText(IDC_ALERT_MESSAGE, text); }

std::string CAlertConfigDlg::GetMessageLine() const {
    std::string text;
    GetDlgItemText(IDC_ALERT_MESSAGE, text);
    return text;
}

CPopupMessage* CAlertConfigDlg::GetPopup(int row) const {
    CListCtrl* list = List();
    // Null stands for a row out of range as well as for a row without a pop-up, whose item data is
    // 0.
    if (list == nullptr || row < 0 || row >= list->GetItemCount()) return nullptr;
    return reinterpret_cast<CPopupMessage*>(list->GetItemData(row));
}

void CAlertConfigDlg::DeleteRowPopup(int row) {
    CListCtrl* list = List();
    // A pop-up found implies a list, so list needs no test of its own. The item data is cleared
    // before the pop-up is handed over for deletion, so that GetPopup cannot return a pointer that
    // is about to die.
    if (CPopupMessage* popup = GetPopup(row)) {
        list->SetItemData(row, 0);
        platform::DeleteWhenIdle(popup);
    }
}

void CAlertConfigDlg::EnableItem(int id, bool enable) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(enable ? TRUE : FALSE);
}

bool CAlertConfigDlg::IsChecked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

int CAlertConfigDlg::SelectedItemData(int comboId) const {
    auto* c = dynamic_cast<CComboBox*>(GetDlgItem(comboId));
    // No selection answers 0, which is also the code of the first alert type and of the highest
    // severity.
    if (c == nullptr || c->GetCurSel() < 0) return 0;
    return static_cast<int>(c->GetItemData(c->GetCurSel()));
}

int CAlertConfigDlg::CountEnabled() const {
    return static_cast<int>(std::count_if(m_alerts.begin(), m_alerts.end(), [](const ALERT& a) { return a.bEnabled != 0; }));
}

// A missing session counts as market 0, like a market number other than 1.
int CAlertConfigDlg::CurrentMarket() const { return SessionExists() && gApp.m_nMarket.load() == 1 ? 1 : 0; }

void CAlertConfigDlg::HighlightRow(int row) {
    CListCtrl* list = List();
    if (list == nullptr || row < 0 || row >= list->GetItemCount()) return;
    // A state change makes a list control send LVN_ITEMCHANGED, and OnListItemChanged then selects
    // the marked row. Callers therefore move the mark with SelectAlert first, or the highlight and
    // the shown alert would differ.
    list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list->EnsureVisible(row, FALSE);
}

std::string CAlertConfigDlg::GetAlertFilePath(int kind, int market, const std::string& name) {
    // The two parts are joined as they are, so the name has to bring its own leading separator.
    return CUtility::GetPath(static_cast<int16_t>(market), static_cast<int16_t>(kind)) + name;
}

BOOL CAlertConfigDlg::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    if (SessionExists()) {
        gApp.SetDialog(kAlertDialogKind, this, this);
        // The outcome is kept so that OnDestroy unregisters just what was registered.
        m_registered = gApp.RegisterWindow(WT_ALERT_CONFIG, this) >= 0;
    }
    EnableContractFields();
    // The combos come before the list, because loading the list shows alert 0 in them and would
    // find no entries to select. The final OnEnableClicked sets the fields' state when there was
    // no alert to show.
    InitCombos();
    InitAlertList();
    OnEnableClicked();
    return TRUE;
}

void CAlertConfigDlg::InitCombos() {
    FillMarketTypeCombo(CSF_NO_SELECTION, 0x1e);
    FillInstrumentCombo(CSF_NO_SELECTION | CSF_ALL | CSF_CASH | CSF_FUTURES | CSF_OPTIONS);
    FillOptionTypeCombo(CSF_NO_SELECTION);
    // Texts at positions 0, 1, ..., each with its position as item data, the first selected.
    auto fill = [this](int id, const std::vector<std::string>& texts) {
        auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id));
        if (combo == nullptr) return;
        combo->ResetContent();
        for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
            // Position and item data have to agree: SelectedItemData reads the data into an alert,
            // while ShowAlertInFields selects by position. InsertString keeps the given place even
            // in a sorted combo, which AddString would not.
            const int at = combo->InsertString(i, texts[static_cast<size_t>(i)]);
            if (at >= 0) combo->SetItemData(at, static_cast<DWORD_PTR>(i));
        }
        combo->SetCurSel(0);
    };
    fill(IDC_ALERT_TYPE, m_alertTypeTexts);
    fill(IDC_ALERT_SEVERITY, m_severityTexts);
    LimitContractFields();
}

void CAlertConfigDlg::InitAlertList() {
    CListCtrl* list = List();
    if (list == nullptr) return;
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    for (int c = 0; c < kColumnCount; ++c) list->InsertColumn(c, kColumns[c].header, LVCFMT_LEFT, kColumns[c].width);
    // A false answer also covers a user who has no alert file yet; the dialog then starts with an
    // empty list.
    if (!LoadAlerts(true)) {
        m_alerts.clear();
        list->DeleteAllItems();
    }
    if (!m_alerts.empty()) {
        SelectAlert(0);
        HighlightRow(0);
    }
    EnableItem(IDC_ALERT_PREVIOUS, list->GetSelectionMark() > 0);
    EnableItem(IDC_ALERT_NEXT, list->GetItemCount() > 0);
}

bool CAlertConfigDlg::LoadAlerts(bool fillList) {
    // Noted with the load, since a record without a market of its own belongs to the market whose
    // folder it was read from.
    m_fileMarket = CurrentMarket();
    const std::string path = CUtility::ToLocalPath(GetAlertFilePath(3, m_fileMarket, "\\Alerts.dat"));
    std::vector<ALERT> records;
    bool missing = false;
    if (!alerts::ReadAlertFile(path, records, &missing)) {
        // A missing file is ordinary and passes without a message; a file that exists but does not
        // open is reported.
        if (!missing) SetMessageLine("Error: Couldn't open file for reading!");
        return false;
    }
    int enabledCount = 0;
    for (ALERT& record : records) {
        // Once ten records have loaded as enabled the later ones come in switched off: of twelve
        // enabled alerts the last two are disabled. This happens in memory, and the file changes
        // at the next StoreAlerts.
        if (enabledCount >= kMaxEnabledAlerts) {
            record.bEnabled = 0;
            SetMessageLine("Maximum enabled alerts reached. Other alerts will load as disabled.");
        }
        // Appends, so the vector has to be empty when the load starts.
        m_alerts.push_back(record);
        if (record.bEnabled) ++enabledCount;
        if (fillList) FillAlertListRow(record, true);
    }
    UpdateAlertCounts(enabledCount);
    return true;
}

bool CAlertConfigDlg::StoreAlerts() {
    const std::string path = CUtility::ToLocalPath(GetAlertFilePath(3, CurrentMarket(), "\\Alerts.dat"));
    // The whole vector is written in row order. On failure the change stays in memory and the
    // counts line keeps its previous text.
    if (!alerts::WriteAlertFile(path, m_alerts)) {
        SetMessageLine("Error: Couldn't open file for writing!");
        return false;
    }
    UpdateAlertCounts(CountEnabled());
    return true;
}

void CAlertConfigDlg::UpdateAlertCounts(int enabledCount) {
    // Enabled alerts first, then the total, as in "3 / 17".
    SetDlgItemText(IDC_ALERT_COUNTS, alerts::FormatText("%d / %d", enabledCount, static_cast<int>(m_alerts.size())));
}

bool CAlertConfigDlg::ValidateContract(int16_t& marketType, int32_t& token) {
    // Written before the contract is looked up, so the caller's market type changes even when the
    // answer is false; the token is set once the contract was found.
    marketType = static_cast<int16_t>(CAppSession::GetMarketTypeCode(GetUpperText(IDC_CS_MARKET_TYPE)));
    ldb_contract_key key{};
    std::string text;
    GetDlgItemText(IDC_CS_INSTRUMENT, text);
    CopyKeyText(key.cInstrumentName, text);
    GetDlgItemText(IDC_CS_SYMBOL, text);
    CopyKeyText(key.cSymbol, text);
    const int t = GetSelectedInstrumentType();
    // The branches rely on the order of the type codes: cash up to kLastCashCode, futures up to
    // kLastFuturesCode, options above. Key parts that do not apply get a fixed filler, -1 for
    // numbers and "XX" for texts, instead of what the fields happen to hold.
    if (t <= kLastCashCode) {
        GetDlgItemText(IDC_CS_SERIES, text);
        CopyKeyText(key.cSeries, text);
        key.lExpiryDate = -1;
        key.lStrikePrice = -1;
        CopyKeyText(key.cOptionType, "XX");
    } else {
        CopyKeyText(key.cSeries, "XX");
        GetDlgItemText(IDC_CS_EXPIRY, text);
        key.lExpiryDate = CUtility::AddExpiryTimeOfDay(
            CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, text.c_str(), nullptr, nullptr, nullptr, nullptr));
        key.lStrikePrice = -1;
        CopyKeyText(key.cOptionType, "XX");
        if (t > kLastFuturesCode) {
            GetDlgItemText(IDC_CS_STRIKE, text);
            // atol stops at a decimal point and would read "125.50" as 125, whereas strikes are
            // kept in hundredths; the text is therefore reduced to digits first.
            CUtility::PriceTextToDigits(text);
            key.lStrikePrice = static_cast<int32_t>(std::atol(text.c_str()));
            GetDlgItemText(IDC_CS_OPTION_TYPE, text);
            CopyKeyText(key.cOptionType, text);
        }
    }
    ldb_security_info sec{};
    if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->GetSecurityByContract(key, &sec, 0) != LDB_OK) {
        SetMessageLine("Error: Invalid Security!");
        return false;
    }
    token = sec.lToken;
    // Cash contracts are accepted as found; the suspended status is looked at for derivatives.
    if (alerts::IsCashToken(token)) return true;
    if (sec.MarketTypes[0].iStatus == kStatusSuspended) {
        SetMessageLine("Error: Suspended Contract!");
        return false;
    }
    return true;
}

bool CAlertConfigDlg::AddAlert(bool add) {
    // The limit matters where the vector would grow: on an add, or on a save without a current
    // alert, which appends. Replacing an alert is possible even with fifty of them.
    if ((add || m_current < 0) && m_alerts.size() >= static_cast<size_t>(kMaxAlerts)) {
        SetMessageLine("Error: Maximum Alerts Limit Exceeded. Aborting.");
        return false;
    }
    ALERT alert;
    if (!ValidateContract(alert.iMarketType, alert.lToken)) return false;
    alert.bEnabled = IsChecked(IDC_ALERT_ENABLE) ? 1 : 0;
    if (alert.bEnabled && m_alerts.size() >= static_cast<size_t>(kMaxEnabledAlerts) &&
        CountEnabled() >= kMaxEnabledAlerts) {
        // Setting the box from code raises no click, so the handler is called directly to disable
        // the dependent fields.
        CheckDlgButton(IDC_ALERT_ENABLE, BST_UNCHECKED);
        OnEnableClicked();
        SetMessageLine(alerts::FormatText(add ? "Error: Can add maximum %d enabled alerts. Aborting."
                                  : "Error: Can enable maximum %d alerts. Aborting.",
                              kMaxEnabledAlerts));
        return false;
    }
    std::string text;
    alert.iAlertType = static_cast<int16_t>(SelectedItemData(IDC_ALERT_TYPE));
    GetDlgItemText(IDC_ALERT_PERCENT, text);
    alert.dPercentage = std::atof(text.c_str());
    GetDlgItemText(IDC_ALERT_TRIGGER, text);
    // The same field is read in two units: "125" is 125 pieces for a quantity type and 12500
    // hundredths for a price type.
    if (alerts::IsQuantityType(alert.iAlertType)) alert.lTriggerValue = static_cast<int32_t>(std::atol(text.c_str()));
    else alert.lTriggerValue = alerts::PriceToHundredths(std::atof(text.c_str()));
    alert.iSeverity = static_cast<int16_t>(SelectedItemData(IDC_ALERT_SEVERITY));
    alert.bWarningSound = IsChecked(IDC_ALERT_SOUND) ? 1 : 0;
    alert.bOneTime = IsChecked(IDC_ALERT_ONE_TIME) ? 1 : 0;
    GetDlgItemText(IDC_ALERT_AUTO_CLOSE_SECONDS, text);
    // Seconds are kept in 16 bits; more than that is as long as can be kept.
    alert.iAutoCloseSeconds = static_cast<int16_t>(std::clamp(std::atol(text.c_str()), 0L, 32767L));
    alerts::SetAlertMarket(alert, CurrentMarket());

    CListCtrl* list = List();
    const bool current = m_current >= 0 && m_current < static_cast<int>(m_alerts.size());
    // Save overwrites the current alert and rewrites the marked row, which SelectAlert made the
    // same one.
    if (!add && current) {
        m_alerts[static_cast<size_t>(m_current)] = alert;
        FillAlertListRow(alert, false);
    } else if (add && current && list != nullptr) {
        // The new alert goes in front of the current one: with 2 current it becomes alert 2 and
        // the old one alert 3. The row is inserted at the mark so that the rows shift in the same
        // way.
        m_alerts.insert(m_alerts.begin() + m_current, alert);
        const int mark = std::max(0, list->GetSelectionMark());
        const int row = list->InsertItem(mark, "");
        if (row >= 0) {
            list->SetItemData(row, 0);
            // The mark has to be on the new row before FillAlertListRow is called without insert,
            // since that writes into the marked row.
            list->SetSelectionMark(row);
        }
        FillAlertListRow(alert, false);
    } else {
        m_alerts.push_back(alert);
        FillAlertListRow(alert, true);
    }
    // The alert stays in the vector and the list even if the file cannot be written. The message
    // here replaces the one StoreAlerts has just set.
    if (!StoreAlerts()) {
        SetMessageLine("Error: Couldn't store alerts to file!");
        return false;
    }
    return true;
}

bool CAlertConfigDlg::FillAlertListRow(const ALERT& alert, bool insert) {
    CListCtrl* list = List();
    if (list == nullptr) return false;
    ldb_security_info sec{};
    // For an unknown contract the contract columns stay blank and the answer is false, yet the
    // alert's own settings are still written to the row.
    const bool known = ReadSecurity(alert.lToken, &sec);
    int row = -1;
    if (insert) {
        // A row is made even for a contract the database no longer has, so that row i stays alert i.
        row = list->InsertItem(list->GetItemCount(), "");
        if (row < 0) return false;
        // Marks the row as having no pop-up; GetPopup takes anything else for a pointer.
        list->SetItemData(row, 0);
        list->SetSelectionMark(row);
    } else {
        // Without insert the marked row is rewritten, so the caller has to have set the mark.
        row = list->GetSelectionMark();
        if (row < 0 || row >= list->GetItemCount()) return false;
    }
    std::string texts[kColumnCount];
    texts[0] = CUtility::GetMarketTypeLetter(alert.iMarketType);
    if (known) {
        const bool cash = alerts::IsCashToken(alert.lToken);
        const std::string instrument = alerts::FieldText(sec.cInstrumentName, sizeof sec.cInstrumentName);
        texts[1] = instrument;
        texts[2] = alerts::FieldText(sec.cSymbol, sizeof sec.cSymbol);
        if (cash) {
            texts[3] = alerts::FieldText(sec.cSeries, sizeof sec.cSeries);
        } else {
            char date[10] = {};
            CUtility::FormatDateTime(sec.lExpiryDate, date, nullptr);
            texts[4] = date;
            if (instrument.compare(0, 3, "FUT") != 0) texts[5] = alerts::FormatText("%7.2f", sec.lStrikePrice / 100.0);
            const std::string option = alerts::FieldText(sec.cOptionType, sizeof sec.cOptionType);
            if (option != "XX") texts[6] = option;
        }
    }
    texts[7] = YesNo(alert.bEnabled);
    // The type may come from a file, so it is checked before it indexes the texts; an unknown one
    // leaves the cell blank.
    if (alert.iAlertType >= 0 && alert.iAlertType < static_cast<int>(m_alertTypeTexts.size()))
        texts[8] = m_alertTypeTexts[static_cast<size_t>(alert.iAlertType)];
    if (alert.dPercentage != 0) texts[9] = alerts::FormatText("%.2f", alert.dPercentage);
    texts[10] = TriggerText(alert);
    texts[11] = alerts::SeverityText(alert.iSeverity);
    texts[12] = YesNo(alert.bWarningSound);
    texts[13] = YesNo(alert.bOneTime);
    if (alert.iAutoCloseSeconds != 0) texts[14] = alerts::FormatText("%d", alert.iAutoCloseSeconds);
    // Empty texts are written too; otherwise a future saved over an option would keep the old
    // strike in its row.
    for (int c = 0; c < kColumnCount; ++c) list->SetItemText(row, c, texts[c]);
    if (!known) {
        SetMessageLine("Error: Invalid Security!");
        return false;
    }
    return true;
}

void CAlertConfigDlg::SelectAlert(int index) {
    CListCtrl* list = List();
    if (list == nullptr) return;
    list->SetSelectionMark(index);
    const int rows = list->GetItemCount();
    // In a list of five, row 0 enables Next alone and row 4 Previous alone; a single row disables
    // both.
    EnableItem(IDC_ALERT_PREVIOUS, index > 0 && rows > 1);
    EnableItem(IDC_ALERT_NEXT, index < rows - 1 && rows > 1);
    // An index outside the vector moves the mark but leaves m_current and the fields as they were.
    if (index >= 0 && index < static_cast<int>(m_alerts.size())) {
        m_current = index;
        ShowAlertInFields(m_alerts[static_cast<size_t>(index)]);
    }
}

void CAlertConfigDlg::ShowAlertInFields(const ALERT& alert) {
    // For an unknown contract the alert's own fields keep their former contents.
    if (!ShowContract(alert.iMarketType, alert.lToken)) return;
    CheckDlgButton(IDC_ALERT_ENABLE, alert.bEnabled ? BST_CHECKED : BST_UNCHECKED);
    if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_ALERT_TYPE))) types->SetCurSel(alert.iAlertType);
    SetDlgItemText(IDC_ALERT_PERCENT, alert.dPercentage != 0 ? alerts::FormatText("%.2f", alert.dPercentage) : std::string());
    SetDlgItemText(IDC_ALERT_TRIGGER, TriggerText(alert));
    if (auto* severities = dynamic_cast<CComboBox*>(GetDlgItem(IDC_ALERT_SEVERITY)))
        severities->SetCurSel(alert.iSeverity);
    CheckDlgButton(IDC_ALERT_SOUND, alert.bWarningSound ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ALERT_ONE_TIME, alert.bOneTime ? BST_CHECKED : BST_UNCHECKED);
    // An alert without auto-close writes "0" here for a moment; with the box unchecked, the
    // OnEnableClicked below leads to OnAutoCloseClicked, which empties the field.
    SetDlgItemText(IDC_ALERT_AUTO_CLOSE_SECONDS, alerts::FormatText("%d", alert.iAutoCloseSeconds));
    CheckDlgButton(IDC_ALERT_AUTO_CLOSE, alert.iAutoCloseSeconds != 0 ? BST_CHECKED : BST_UNCHECKED);
    // Comes last because it works from the boxes and combos set above, and selecting from code
    // sends no notification. It also rereads the percentage from m_current, which SelectAlert has
    // therefore set before.
    OnEnableClicked();
}

bool CAlertConfigDlg::ShowContract(int16_t marketType, int32_t token) {
    auto* marketTypes = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CS_MARKET_TYPE));
    auto* instruments = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CS_INSTRUMENT));
    auto* options = dynamic_cast<CComboBox*>(GetDlgItem(IDC_CS_OPTION_TYPE));
    ldb_security_info sec{};
    if (!ReadSecurity(token, &sec)) {
        // The contract fields are cleared so that they do not go on showing the previous alert's
        // contract.
        for (CComboBox* c : {marketTypes, instruments, options})
            if (c != nullptr) c->SetCurSel(-1);
        for (int id : {IDC_CS_SYMBOL, IDC_CS_SERIES, IDC_CS_EXPIRY, IDC_CS_STRIKE}) SetDlgItemText(id, "");
        SetMessageLine("Error: Invalid Security!");
        return false;
    }
    if (marketTypes != nullptr) {
        const std::string name = MarketTypeName(marketType);
        // Neither an unknown code nor a name the combo lacks may leave the previous market type
        // selected.
        if (name.empty() || marketTypes->SelectString(-1, name) < 0) marketTypes->SetCurSel(-1);
    }
    const std::string instrument = alerts::FieldText(sec.cInstrumentName, sizeof sec.cInstrumentName);
    if (instruments != nullptr) instruments->SetCurSel(instruments->FindStringExact(-1, instrument));
    // Selecting from code sends no CBN_SELCHANGE, so the contract fields are adjusted by this call
    // once the instrument is set.
    EnableContractFields();
    SetDlgItemText(IDC_CS_SYMBOL, alerts::FieldText(sec.cSymbol, sizeof sec.cSymbol));
    if (alerts::IsCashToken(token)) {
        SetDlgItemText(IDC_CS_SERIES, alerts::FieldText(sec.cSeries, sizeof sec.cSeries));
        SetDlgItemText(IDC_CS_EXPIRY, "");
        SetDlgItemText(IDC_CS_STRIKE, "");
        if (options != nullptr) options->SetCurSel(-1);
    } else {
        SetDlgItemText(IDC_CS_SERIES, "");
        char date[10] = {};
        CUtility::FormatDateTime(sec.lExpiryDate, date, nullptr);
        SetDlgItemText(IDC_CS_EXPIRY, date);
        if (instrument.compare(0, 3, "FUT") != 0)
            SetDlgItemText(IDC_CS_STRIKE, alerts::FormatText("%7.2f", sec.lStrikePrice / 100.0));
        if (options != nullptr) {
            const int at = options->FindStringExact(-1, alerts::FieldText(sec.cOptionType, sizeof sec.cOptionType));
            options->SetCurSel(at);
        }
    }
    return true;
}

void CAlertConfigDlg::OnEnableClicked() {
    const bool on = IsChecked(IDC_ALERT_ENABLE);
    // The loop switches the whole group, and the two calls after it disable the seconds and
    // percentage fields again where they do not apply. They test whether the auto-close box and
    // the type combo are enabled, so they have to follow the loop.
    for (int id : {IDC_ALERT_TYPE, IDC_ALERT_PERCENT, IDC_ALERT_TRIGGER, IDC_ALERT_SEVERITY, IDC_ALERT_SOUND,
                   IDC_ALERT_ONE_TIME, IDC_ALERT_AUTO_CLOSE, IDC_ALERT_AUTO_CLOSE_SECONDS})
        EnableItem(id, on);
    OnAutoCloseClicked();
    OnSelChangeAlertType();
}

void CAlertConfigDlg::OnAutoCloseClicked() {
    CWidgetWnd* autoClose = GetDlgItem(IDC_ALERT_AUTO_CLOSE);
    const bool checked = IsChecked(IDC_ALERT_AUTO_CLOSE);
    EnableItem(IDC_ALERT_AUTO_CLOSE_SECONDS, autoClose != nullptr && autoClose->IsWindowEnabled() && checked);
    // An empty field is read by AddAlert as 0 seconds, the value for a pop-up that stays until
    // closed.
    if (!checked) SetDlgItemText(IDC_ALERT_AUTO_CLOSE_SECONDS, "");
}

void CAlertConfigDlg::OnSelChangeAlertType() {
    CWidgetWnd* types = GetDlgItem(IDC_ALERT_TYPE);
    const int type = SelectedItemData(IDC_ALERT_TYPE);
    const bool percentage = alerts::IsPercentageType(type);
    EnableItem(IDC_ALERT_PERCENT, types != nullptr && types->IsWindowEnabled() && percentage);
    // Types without a percentage are thus saved with 0. For a percentage type the current alert's
    // stored value comes back, replacing what was typed; without a current alert the text is left
    // alone.
    if (!percentage) {
        SetDlgItemText(IDC_ALERT_PERCENT, "");
    } else if (m_current >= 0 && m_current < static_cast<int>(m_alerts.size())) {
        SetDlgItemText(IDC_ALERT_PERCENT, alerts::FormatText("%.2f", m_alerts[static_cast<size_t>(m_current)].dPercentage));
    }
}

void CAlertConfigDlg::OnSave() {
    SetMessageLine("");
    // The answer is not needed: AddAlert has already put its reason for a refusal in the message
    // line.
    AddAlert(false);
}

void CAlertConfigDlg::OnAdd() {
    SetMessageLine("");
    CListCtrl* list = List();
    if (list == nullptr) return;
    // Both are taken before AddAlert, which moves the mark and lengthens the vector.
    const int s = list->GetSelectionMark();
    const int n = static_cast<int>(m_alerts.size());
    AddAlert(true);
    EnableItem(IDC_ALERT_PREVIOUS, s > 0);
    if (n == s + 1) {
        EnableItem(IDC_ALERT_NEXT, false);
        list->SetSelectionMark(list->GetItemCount() - 1);
    } else {
        EnableItem(IDC_ALERT_NEXT, true);
    }
}

void CAlertConfigDlg::OnDelete() {
    SetMessageLine("");
    CListCtrl* list = List();
    if (list == nullptr) return;
    const int s = list->GetSelectionMark();
    if (s < 0 || s >= list->GetItemCount()) {
        SetMessageLine("Please select the alert to delete!");
        return;
    }
    // Brings m_current to the marked row, so that the alert erased below is the one whose row is
    // deleted.
    SelectAlert(s);
    if (m_current >= 0 && m_current < static_cast<int>(m_alerts.size()))
        m_alerts.erase(m_alerts.begin() + m_current);
    // Before DeleteItem, because the pointer to the pop-up is kept in the row and would be lost
    // with it.
    DeleteRowPopup(s);
    list->DeleteItem(s);
    int position = s;
    // The row above takes over: after deleting row 3, row 2 is selected. After deleting row 0 the
    // row that moved up into its place is selected, if there is one.
    if (s > 0) {
        SelectAlert(s - 1);
        position = s - 1;
    }
    if (position == 0) {
        if (list->GetItemCount() > 0) SelectAlert(0);
        EnableItem(IDC_ALERT_PREVIOUS, false);
    }
    EnableItem(IDC_ALERT_NEXT, position < list->GetItemCount() - 1);
    if (m_alerts.empty()) {
        // Without a current alert the next save appends a new one.
        m_current = -1;
        list->SetSelectionMark(-1);
    } else {
        HighlightRow(position);
    }
    if (!StoreAlerts()) AfxMessageBox("Couldn't store alerts file!", MB_OK);
}

void CAlertConfigDlg::OnPrevious() {
    SetMessageLine("");
    CListCtrl* list = List();
    if (list == nullptr) return;
    const int s = list->GetSelectionMark();
    // Neither the first row nor a mark of -1 has a row before it.
    if (s > 0) {
        SelectAlert(s - 1);
        HighlightRow(s - 1);
    }
}

void CAlertConfigDlg::OnNext() {
    SetMessageLine("");
    CListCtrl* list = List();
    if (list == nullptr) return;
    const int s = list->GetSelectionMark();
    // With no row marked the mark is -1, so Next goes to row 0; in an empty list -1 is not below
    // -1 and nothing happens.
    if (s < list->GetItemCount() - 1) {
        SelectAlert(s + 1);
        HighlightRow(s + 1);
    }
}

void CAlertConfigDlg::OnListClick(int item) {
    CListCtrl* list = List();
    if (list == nullptr) return;
    // A click beside the rows reports item -1. Dropping the current alert makes the next save
    // append instead of overwriting.
    if (item < 0) {
        m_current = -1;
        list->SetSelectionMark(-1);
        return;
    }
    SelectAlert(item);
}

void CAlertConfigDlg::OnListItemChanged() {
    CListCtrl* list = List();
    // Covers selection changes made without a click, such as by keyboard. A mark of -1 is ignored,
    // so that the deselection in OnListClick is not undone.
    if (list != nullptr && list->GetSelectionMark() >= 0) SelectAlert(list->GetSelectionMark());
}

namespace {
// Puts back the text after a refused character, with the caret where it was.
void ApplyTyping(CWidgetWnd* item, int decimals, bool pointAllowed) {
    auto* edit = dynamic_cast<CEdit*>(item);
    if (edit == nullptr) return;
    const std::string text = edit->GetWindowTextString();
    int p = 0, end = 0;
    edit->GetSel(p, end);
    // A caret at the start has no typed character before it. Text set from code leaves the caret
    // there, so values put in by ShowAlertInFields and the SetWindowText below pass unfiltered,
    // which also ends the repeated notification.
    if (p == 0) return;
    const std::string kept = alerts::FilterDecimalTyping(text, p, decimals, pointAllowed);
    if (kept == text) return;
    edit->SetWindowText(kept);
    const int caret = std::min(p, static_cast<int>(kept.size()));
    edit->SetSel(caret, caret);
}
}  // namespace

void CAlertConfigDlg::OnUpdatePercentage() { ApplyTyping(GetDlgItem(IDC_ALERT_PERCENT), 2, true); }

void CAlertConfigDlg::OnUpdateTriggerValue() {
    // Quantities take digits alone; the decimal limit comes into play for price types, where a
    // point is allowed.
    ApplyTyping(GetDlgItem(IDC_ALERT_TRIGGER), m_priceDecimals, !alerts::IsQuantityType(SelectedItemData(IDC_ALERT_TYPE)));
}

BOOL CAlertConfigDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // IDOK is the save button here and leaves the dialog open. Ids not handled go on to the base
    // class.
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_ALERT_ENABLE: OnEnableClicked(); return TRUE;
        case IDC_ALERT_AUTO_CLOSE: OnAutoCloseClicked(); return TRUE;
        case IDOK: OnSave(); return TRUE;
        case IDC_ALERT_PREVIOUS: OnPrevious(); return TRUE;
        case IDC_ALERT_NEXT: OnNext(); return TRUE;
        case IDC_ALERT_DELETE: OnDelete(); return TRUE;
        case IDC_ALERT_ADD: OnAdd(); return TRUE;
        default: break;
        }
    }
    if (code == CBN_SELCHANGE && id == IDC_ALERT_TYPE) {
        OnSelChangeAlertType();
        return TRUE;
    }
    // EN_UPDATE comes before the edit redraws itself, so a refused character is removed before it
    // is seen; EN_CHANGE would come after the drawing.
    if (code == EN_UPDATE && id == IDC_ALERT_PERCENT) {
        OnUpdatePercentage();
        return TRUE;
    }
    if (code == EN_UPDATE && id == IDC_ALERT_TRIGGER) {
        OnUpdateTriggerValue();
        return TRUE;
    }
    return CDialogTemplate::OnCommand(wParam, lParam);
}

BOOL CAlertConfigDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && hdr->idFrom == static_cast<UINT_PTR>(IDC_ALERT_LIST)) {
        // The code is tested before the cast, since it decides which structure lParam points to.
        if (hdr->code == NM_CLICK) {
            OnListClick(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
            if (result) *result = 0;
            return TRUE;
        }
        if (hdr->code == LVN_ITEMCHANGED) {
            OnListItemChanged();
            if (result) *result = 0;
            return TRUE;
        }
    }
    return CDialogTemplate::OnNotify(wParam, lParam, result);
}

BOOL CAlertConfigDlg::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Broadcasts are answered here and not passed on; OnBroadcast's answer becomes the message
    // result.
    if (msg == WM_HOST_DATA) {
        const LRESULT r = OnBroadcast(wParam, lParam);
        if (result) *result = r;
        return TRUE;
    }
    return CDialogTemplate::OnWndMsg(msg, wParam, lParam, result);
}

LRESULT CAlertConfigDlg::OnNcHitTest(CPoint screenPoint) {
    // The base class is asked first and just its client-area answer is changed, so borders and
    // title bar keep working with the keys held. HTCAPTION makes the system move the window as if
    // by its title.
    const LRESULT hit = CDialogTemplate::OnNcHitTest(screenPoint);
    // With Ctrl and Shift held the dialog is dragged by any free spot.
    if (hit == HTCLIENT && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) < 0) return HTCAPTION;
    return hit;
}

// Hiding instead of destroying keeps the window and its loaded alerts, so messages still reach it
// and Open can show it again.
void CAlertConfigDlg::OnCancel() { ShowWindow(SW_HIDE); }

void CAlertConfigDlg::OnDestroy() {
    // The pop-ups are released while the list still exists, as their pointers are stored nowhere
    // else than in its rows.
    if (CListCtrl* list = List()) {
        for (int row = 0; row < list->GetItemCount(); ++row) DeleteRowPopup(row);
    }
    m_alerts.clear();
    CDialogTemplate::OnDestroy();
    if (SessionExists()) {
        gApp.ClearDialog(this);
        // The flag is cleared afterwards so that a second pass would not unregister again.
        if (m_registered) gApp.UnregisterWindow(WT_ALERT_CONFIG, this);
        m_registered = false;
    }
}

void CAlertConfigDlg::Install() {
    CThreadWnd::RegisterDialogFactory(kAlertDialogKind, [](HWND) {
        auto* dlg = new CAlertConfigDlg(nullptr);
        if (!dlg->Create()) {
            // OnInitDialog may already have entered the pointer in the session, so it is withdrawn
            // before the object is deleted. A dialog that was created is left alive and is found
            // again through gApp.
            gApp.ClearDialog(dlg);
            delete dlg;
        }
    });
}

void CAlertConfigDlg::Open() {
    if (!SessionExists()) return;
    if (!gApp.SnapshotDialog(kAlertDialogKind).bKept) {
        const HWND thread = gApp.GetThreadWindow(3);
        // SendMessage returns after the receiving thread has handled the request, so the dialog
        // can be looked up straight away. The factory runs on that thread, which therefore owns
        // the window.
        if (IsWindow(thread)) ::SendMessage(thread, WM_THREAD_CREATE_HANDLER, kAlertDialogKind, 0);
    }
    auto* dlg = dynamic_cast<CAlertConfigDlg*>(gApp.GetDialog(kAlertDialogKind));
    // Reached without a dialog when there was no thread window or its creation failed; nothing is
    // shown then.
    if (dlg == nullptr || dlg->GetSafeHwnd() == nullptr) return;
    dlg->CenterWindow();
    dlg->ShowWindow(SW_SHOW);
}
