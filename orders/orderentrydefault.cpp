/*
 * Runs a modal dialog that edits, for one market at a time, the values a new order starts with and
 * several order-entry options of the session. Opening it picks a market and fills the controls
 * from the stored record, the session in gApp and the registry, then sets which fields are usable.
 * Saving reads the controls back, checks them step by step, and updates the session, the database
 * record and the registry values. A failed check ends the save with a status text and the focus on
 * the field concerned. Both ways out of the dialog also write the stored record to a backup file.
 */
#include "orders/orderentrydefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "ldb/userkeys.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "winbase/app.h"

using namespace resources;

namespace {

// These two numbers also index the session arrays in gApp and are passed as the market to the
// database and registry calls, so they cannot be renumbered alone.
constexpr int kMarketCM = 0;
constexpr int kMarketCO = 1;
// The three quantity modes are the values kept in iValues[0] of the stored record; changing one
// would change the meaning of records already saved.
constexpr int16_t kQtyRegularLot = 0;
constexpr int16_t kQtyMarketWatch = 1;
constexpr int16_t kQtyDefault = 2;
constexpr int kClientIndex = 1;  // "CLI" in the pro/client list
constexpr const char* kNoAccountText = "ACCOUNT";
constexpr const char* kRegularLotText = "REG LOT";
// This word is exactly ten characters, so it fits the PAN field's limit, but its underscore fails
// IsPan. OnSave therefore compares it separately, and FilterText has to let the underscore
// through.
constexpr const char* kPanExempt = "PAN_EXEMPT";
constexpr size_t kRemarksWidth = 24;
constexpr int kUserDataFolder = 7;

// The order matters: the record keeps the list position plus one. "AUCTION" at position 3 is
// stored as 4 and selected again as 4 - 1 = 3, so new entries belong at the end.
const char* const kMarketTypesCM[] = {"NORMAL", "ODDLOT", "RETDBT", "AUCTION", "ALL"};

// The fields the Enable/Disable choice switches; the market list and the session-wide options
// (self-trade prevention, PRO PAN, order slicing) stay usable either way.
const int kDefaultFields[] = {IDC_OED_KEEP_ACCOUNT,  IDC_OED_KEEP_PARTICIPANT, IDC_OED_COL_ORDER,
                              IDC_OED_ACCOUNT_WARNING, IDC_OED_MARKET_TYPE,    IDC_OED_PRO_CLIENT,
                              IDC_OED_ACCOUNT,       IDC_OED_QTY_MKT_WATCH,    IDC_OED_QTY_REG_LOT,
                              IDC_OED_QTY_DEFAULT,   IDC_OED_QTY_DEFAULT_EDIT, IDC_OED_CURRENCY_CHECK,
                              IDC_OED_CURRENCY_QTY};

// An empty text is not a number here, so callers need no separate test for it. The cast to
// unsigned char is required because isdigit is undefined for negative char values.
bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Digits only and a value of at least 1.
bool IsQuantity(const std::string& s) { return AllDigits(s) && s.find_first_not_of('0') != std::string::npos; }

// Checks the form only, ten letters or digits in any arrangement; the positions of letters and
// digits are not tested.
bool IsPan(const std::string& s) {
    if (s.size() != 10) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Cuts trailing blanks only. For "AB  " the last other character is at 1, so erasing starts at 2
// and leaves "AB"; a text of blanks alone finds none and becomes empty.
std::string TrimRight(std::string s) {
    const size_t end = s.find_last_not_of(' ');
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

// The record's text fields have a fixed width and may fill it without a closing zero. strnlen
// stops at the width, so the copy never reads into the next field.
std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

// Texts are compared up to their closing zero, so leftover bytes behind it do not make two records
// differ. The numbers are compared as raw memory over the whole array.
bool SameRecord(const ldb_orderdefaults_info& a, const ldb_orderdefaults_info& b) {
    return Field(a.cText1, sizeof a.cText1) == Field(b.cText1, sizeof b.cText1) &&
           Field(a.cText2, sizeof a.cText2) == Field(b.cText2, sizeof b.cText2) &&
           std::memcmp(a.iValues, b.iValues, sizeof a.iValues) == 0 &&
           Field(a.cText3, sizeof a.cText3) == Field(b.cText3, sizeof b.cText3);
}

// The market's stored record; false when there is none.
bool StoredRecord(int market, ldb_orderdefaults_info* out) {
    // The read goes into a local first, so the caller's record keeps its earlier content when
    // there is no database or no record.
    ORDER_DEFAULTS read{};
    if (gApp.m_pDB == nullptr || gApp.m_pDB->GetOrderDefaults(&read, static_cast<int16_t>(market)) != LDB_OK) return false;
    *out = read.rec;
    return true;
}

}  // namespace

COrderEntryDefault::COrderEntryDefault(CWidgetWnd* parent) : CDialog(IDD_ORDER_ENTRY_DEFAULT, parent) {}

void COrderEntryDefault::Install() {
    VEVARORADEre::SetCommandTarget(ID_ORDER_ENTRY_DEFAULT, [](CWnd* parent, int) {
        // A parent of another type gives a null pointer from the cast, which the constructor
        // accepts as no parent. The dialog lives on the stack, and DoModal holds this call until
        // it is closed.
        COrderEntryDefault dialog(dynamic_cast<CWidgetWnd*>(parent));
        return dialog.DoModal() != -1;
    });
}

bool COrderEntryDefault::Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

void COrderEntryDefault::Enable(int id, bool on) {
    // An id without a control is silently skipped, so callers can pass ids without testing each
    // one.
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

void COrderEntryDefault::Show(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

std::string COrderEntryDefault::ItemText(int id) const {
    std::string text;
    GetDlgItemText(id, text);
    return text;
}

BOOL COrderEntryDefault::OnInitDialog() {
    CDialog::OnInitDialog();
    // Nine digits keep a quantity at 999999999 or less, which fits a 32-bit signed integer.
    if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(IDC_OED_QTY_DEFAULT_EDIT))) e->SetLimitText(9);
    if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(IDC_OED_CURRENCY_QTY))) e->SetLimitText(9);
    // The same width is applied again when OnSave cuts the remarks, so the control and the record
    // agree.
    if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(IDC_OED_REMARKS))) e->SetLimitText(static_cast<int>(kRemarksWidth));
    if (auto* e = dynamic_cast<CEdit*>(GetDlgItem(IDC_OED_PAN))) e->SetLimitText(10);
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OED_ACCOUNT))) c->LimitText(10);

    // The markets whose sessions are active; with both, the session's current one.
    const bool cm = gApp.m_MarketSession[kMarketCM].m_bActive.Load() != 0;
    const bool co = gApp.m_MarketSession[kMarketCO].m_bActive.Load() != 0;
    // With one active market that one is taken, and with none the choice falls to CO. The list
    // below offers only active markets, so it can be empty while m_nMarket still holds a valid
    // index.
    m_nMarket = cm && co ? (gApp.m_nLogonMarket == kMarketCM ? kMarketCM : kMarketCO) : cm ? kMarketCM : kMarketCO;
    if (auto* markets = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OED_MARKET))) {
        if (cm) markets->AddString("CM");
        if (co) markets->AddString("CO");
        markets->SelectString(-1, m_nMarket == kMarketCM ? "CM" : "CO");
    }
    // Must follow the choice of m_nMarket, since everything it loads is looked up by that market.
    FillForMarket();
    return TRUE;
}

// Reloads the controls for m_nMarket, at opening and after each change of market. Edits in the
// refilled fields that were not saved are lost. Lists are built first, because the stored
// positions can only be selected once the entries exist.
void COrderEntryDefault::FillForMarket() {
    const int m = m_nMarket;
    const size_t mi = static_cast<size_t>(m);
    if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OED_MARKET_TYPE))) {
        // The list is emptied first because this method runs again on each change of market and
        // would otherwise add the entries twice.
        types->ResetContent();
        if (m == kMarketCM)
            for (const char* t : kMarketTypesCM) types->AddString(t);
        else
            types->AddString("NORMAL");
        types->SetCurSel(0);
    }
    auto* proClient = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OED_PRO_CLIENT));
    if (proClient != nullptr) {
        proClient->ResetContent();
        proClient->AddString("PRO");
        proClient->AddString("CLI");
        proClient->SetCurSel(0);
    }
    if (m == kMarketCO) SetDlgItemText(IDC_OED_REMARKS, "");
    auto* accounts = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OED_ACCOUNT));
    if (accounts != nullptr) {
        accounts->ResetContent();
        // The placeholder is entry 0, ahead of the database's clients, and stands for no
        // particular account. It stays in the list even when the clients cannot be read.
        accounts->AddString(kNoAccountText);
        std::vector<ldb_client_info> clients;
        if (gApp.m_pDB != nullptr && gApp.m_pDB->ReadAllClientInfo(clients) == LDB_OK)
            for (const ldb_client_info& c : clients) accounts->AddString(Field(c.cAccountNumber, sizeof c.cAccountNumber));
        accounts->SetCurSel(0);
    }

    ldb_orderdefaults_info stored{};
    const bool has = StoredRecord(m, &stored);
    bool client = false;
    // Regular lot is the fallback, used when there is no record or when its mode is not one of
    // those picked out below.
    int quantityRadio = IDC_OED_QTY_REG_LOT;
    if (has) {
        // The record counts from 1 and the list from 0. The same shift applies to the pro/client
        // value: a stored 2 selects position 1, "CLI".
        if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OED_MARKET_TYPE))) types->SetCurSel(stored.iValues[1] - 1);
        if (proClient != nullptr) proClient->SetCurSel(stored.iValues[2] - 1);
        client = stored.iValues[2] == kClientIndex + 1;
        if (client && accounts != nullptr) {
            const std::string account = Field(stored.cText3, sizeof stored.cText3);
            // An empty stored account selects the placeholder at 0, mirroring OnSave, which leaves
            // the field empty for it. An account no longer in the client list gives a negative
            // position and is put in as text, so it stays visible.
            const int at = account.empty() ? 0 : accounts->FindStringExact(-1, account);
            if (at >= 0) accounts->SetCurSel(at);
            else SetDlgItemText(IDC_OED_ACCOUNT, account);
        }
        if (stored.iValues[0] == kQtyMarketWatch) quantityRadio = IDC_OED_QTY_MKT_WATCH;
        else if (m == kMarketCO && stored.iValues[0] == kQtyDefault) {
            quantityRadio = IDC_OED_QTY_DEFAULT;
            SetDlgItemText(IDC_OED_QTY_DEFAULT_EDIT, Field(stored.cText1, sizeof stored.cText1));
        }
    }
    // The account matters only for client orders, so its label and field appear together with that
    // choice. OnProClientChanged repeats this when the user switches.
    Show(IDC_OED_ACCOUNT_LABEL, client);
    Show(IDC_OED_ACCOUNT, client);
    // The three radios' ids are not a range of their own: each is set by itself.
    for (int id : {IDC_OED_QTY_MKT_WATCH, IDC_OED_QTY_REG_LOT, IDC_OED_QTY_DEFAULT})
        CheckDlgButton(id, id == quantityRadio ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_OED_PAN, gApp.m_strProPan);

    const CLIENT_DETAIL& detail = gApp.m_ClientDetail[mi];
    // CheckRadioButton clears the whole id range between its first two arguments, so the ids of
    // each pair must enclose nothing but their own group.
    CheckRadioButton(IDC_OED_ENABLE, IDC_OED_DISABLE, gApp.m_nOrderEntryDefault[mi] == 1 ? IDC_OED_ENABLE : IDC_OED_DISABLE);
    CheckDlgButton(IDC_OED_ACCOUNT_WARNING, gApp.m_nOrderEntryDefault2[mi] == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_OED_KEEP_ACCOUNT, detail.a == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_OED_KEEP_PARTICIPANT, detail.b == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_OED_COL_ORDER, gApp.m_nColDefault == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_OED_SLICING, detail.m_bOrderSlicing == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(IDC_OED_STP_PASSIVE, IDC_OED_STP_ACTIVE, gApp.m_nStpDefault == 1 ? IDC_OED_STP_ACTIVE : IDC_OED_STP_PASSIVE);

    // The currency combination's quantity: the stored value's text after its first colon.
    if (gApp.m_nCrossCurrency == 0) {
        std::string value;
        // Read only while the session's flag is 0, so a combination already switched on in the
        // session is not overwritten from the registry.
        CAppRegistry().ReadUserValue("Cross Currency Value", value, static_cast<int16_t>(m));
        const size_t colon = value.find(':');
        // The part before the colon must be digits for the value to be taken. "1:25" has its colon
        // at 1, "1" passes, and "25" becomes the quantity; "0:" gives an empty quantity, which
        // leaves the box below unticked.
        if (colon != std::string::npos && AllDigits(value.substr(0, colon))) {
            gApp.m_strCrossCurrency = value.substr(colon + 1);
        } else if (value.empty()) {
            gApp.m_nCrossCurrency = 0;
            gApp.m_strCrossCurrency.clear();
        }
    }
    CheckDlgButton(IDC_OED_CURRENCY_CHECK, gApp.m_strCrossCurrency.empty() ? BST_UNCHECKED : BST_CHECKED);
    SetDlgItemText(IDC_OED_CURRENCY_QTY, gApp.m_strCrossCurrency);
    SetDlgItemText(IDC_OED_STATUS, "");
    // Has to come last: it derives what is usable from the boxes and radios set above.
    ApplyEnabling();
}

// Starts from everything disabled and then opens fields one by one, so a field left out below
// stays closed whatever state it had before. It reads the controls, not the session, and can be
// called again after any click.
void COrderEntryDefault::ApplyEnabling() {
    for (int id : kDefaultFields) Enable(id, false);
    Enable(IDC_OED_REMARKS, false);
    if (!Checked(IDC_OED_ENABLE)) return;
    const bool keepAccount = Checked(IDC_OED_KEEP_ACCOUNT);
    Enable(IDC_OED_KEEP_ACCOUNT, true);
    // Keeping the participant is offered only together with keeping the account. The pro/client
    // choice and the account field go the opposite way and close while the account is kept.
    Enable(IDC_OED_KEEP_PARTICIPANT, keepAccount);
    Enable(IDC_OED_COL_ORDER, true);
    Enable(IDC_OED_ACCOUNT_WARNING, true);
    Enable(IDC_OED_MARKET_TYPE, true);
    Enable(IDC_OED_PRO_CLIENT, !keepAccount);
    Enable(IDC_OED_ACCOUNT, !keepAccount);
    // The market watch quantity can be chosen only in the CO market.
    Enable(IDC_OED_QTY_MKT_WATCH, m_nMarket == kMarketCO);
    Enable(IDC_OED_QTY_REG_LOT, true);
    Enable(IDC_OED_QTY_DEFAULT, true);
    Enable(IDC_OED_QTY_DEFAULT_EDIT, Checked(IDC_OED_QTY_DEFAULT));
    Enable(IDC_OED_CURRENCY_CHECK, true);
    Enable(IDC_OED_CURRENCY_QTY, Checked(IDC_OED_CURRENCY_CHECK));
}

void COrderEntryDefault::OnProClientChanged() {
    auto* proClient = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OED_PRO_CLIENT));
    const bool client = proClient != nullptr && proClient->GetCurSel() == kClientIndex;
    Show(IDC_OED_ACCOUNT_LABEL, client);
    Show(IDC_OED_ACCOUNT, client);
}

void COrderEntryDefault::OnQuantityModeChanged() {
    // Both conditions are needed: the edit field belongs to the default quantity mode, and it must
    // stay closed while the defaults are disabled.
    Enable(IDC_OED_QTY_DEFAULT_EDIT, Checked(IDC_OED_ENABLE) && Checked(IDC_OED_QTY_DEFAULT));
}

// Works for an edit field and a combo box alike: the cast that does not fit gives null and is
// skipped. For the PAN, "AB-12_C" becomes "AB12_C"; without alsoUnderscore it would become
// "AB12C".
void COrderEntryDefault::FilterText(int id, bool alsoUnderscore) {
    const std::string text = ItemText(id);
    std::string kept;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)) || (alsoUnderscore && c == '_')) kept += c;
    // Nothing was removed, so the text and the caret are left alone. This also ends the cycle if
    // setting the cleaned text raises another change notification, since the second pass finds
    // nothing to remove.
    if (kept == text) return;
    SetDlgItemText(id, kept);
    // Replacing the text would lose the typing position, so the caret is put at the end.
    const int end = static_cast<int>(kept.size());
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) edit->SetSel(end, end);
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id))) combo->SetEditSel(end, end);
    MessageBeep(MB_OK);
}

BOOL COrderEntryDefault::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word carries the control's id and the high word its notification. Notifications of
    // the ids below count as handled even when no action follows; other ids go to the base class.
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_OED_SAVE:
        if (code == BN_CLICKED) OnSave();
        return TRUE;
    case IDC_OED_EXIT:
        if (code == BN_CLICKED) OnExit();
        return TRUE;
    case IDC_OED_MARKET:
        if (code == CBN_SELCHANGE) {
            m_nMarket = ItemText(IDC_OED_MARKET) == "CM" ? kMarketCM : kMarketCO;
            // The whole form is reloaded, because lists, record, options and usable fields all
            // depend on the market.
            FillForMarket();
        }
        return TRUE;
    case IDC_OED_ENABLE:
    case IDC_OED_DISABLE:
    case IDC_OED_KEEP_ACCOUNT:
        // These three controls decide which other fields are open, so each click works out the
        // whole set again.
        if (code == BN_CLICKED) ApplyEnabling();
        return TRUE;
    case IDC_OED_PRO_CLIENT:
        if (code == CBN_SELCHANGE) OnProClientChanged();
        return TRUE;
    case IDC_OED_MARKET_TYPE:
        if (code == CBN_SELCHANGE) SetDlgItemText(IDC_OED_STATUS, "");
        return TRUE;
    case IDC_OED_QTY_MKT_WATCH:
    case IDC_OED_QTY_REG_LOT:
    case IDC_OED_QTY_DEFAULT:
        if (code == BN_CLICKED) OnQuantityModeChanged();
        return TRUE;
    case IDC_OED_CURRENCY_CHECK:
        if (code == BN_CLICKED) Enable(IDC_OED_CURRENCY_QTY, Checked(IDC_OED_CURRENCY_CHECK));
        return TRUE;
    case IDC_OED_ACCOUNT:
        if (code == CBN_EDITCHANGE) FilterText(IDC_OED_ACCOUNT, false);
        return TRUE;
    case IDC_OED_PAN:
        if (code == EN_CHANGE) FilterText(IDC_OED_PAN, true);
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

void COrderEntryDefault::Refuse(const char* text, int focusId) {
    // Returns nothing, which lets OnSave write "return Refuse(...)" and leave at the failed check
    // in one statement.
    SetDlgItemText(IDC_OED_STATUS, text);
    if (CWidgetWnd* w = GetDlgItem(focusId)) GotoDlgCtrl(w);
}

void COrderEntryDefault::OnSave() {
    const int m = m_nMarket;
    const size_t mi = static_cast<size_t>(m);
    const bool enable = Checked(IDC_OED_ENABLE);
    // Every session value the registry keeps counts: a save that changes only one of them still
    // stores it.
    bool changed = false;
    // Writes straight into the session field it is given and notes a difference. The flag is what
    // later separates a real save from "No changes to save", so a field that must be stored should
    // pass through here or set the flag itself.
    auto update = [&changed](int32_t& field, int32_t value) {
        if (field == value) return;
        field = value;
        changed = true;
    };

    // 1. The currency combination's quantity.
    if (enable) {
        std::string quantity;
        if (Checked(IDC_OED_CURRENCY_CHECK)) {
            quantity = ItemText(IDC_OED_CURRENCY_QTY);
            if (quantity.empty()) return Refuse(kOedEnterCurrencyQty, IDC_OED_CURRENCY_QTY);
            // "0" and "000" consist of digits but are refused, because at least one digit other
            // than zero is required.
            if (!IsQuantity(quantity)) return Refuse(kOedInvalidCurrencyQty, IDC_OED_CURRENCY_QTY);
        }
        // The flag follows from the text: an unticked box leaves quantity empty and gives 0, an
        // accepted quantity gives 1.
        update(gApp.m_nCrossCurrency, quantity.empty() ? 0 : 1);
        if (gApp.m_strCrossCurrency != quantity) {
            gApp.m_strCrossCurrency = quantity;
            changed = true;
        }
    } else {
        update(gApp.m_nCrossCurrency, 0);
        update(gApp.m_nColDefault, 0);
    }

    // 2. The session's options.
    CLIENT_DETAIL& detail = gApp.m_ClientDetail[mi];
    update(detail.m_bOrderSlicing, Checked(IDC_OED_SLICING) ? 1 : 0);
    update(gApp.m_nStpDefault, Checked(IDC_OED_STP_ACTIVE) ? 1 : 0);
    update(gApp.m_nOrderEntryDefault2[mi], Checked(IDC_OED_ACCOUNT_WARNING) ? 1 : 0);
    update(detail.a, Checked(IDC_OED_KEEP_ACCOUNT) ? 1 : 0);
    update(detail.b, Checked(IDC_OED_KEEP_PARTICIPANT) ? 1 : 0);

    // 3. The PRO PAN.
    const std::string pan = ItemText(IDC_OED_PAN);
    // Three forms are accepted: empty, the exemption word, or ten letters and digits. An empty
    // field therefore clears the PAN.
    if (!pan.empty() && pan != kPanExempt && !IsPan(pan)) return Refuse(kOedInvalidPan, IDC_OED_PAN);
    if (gApp.m_strProPan != pan) {
        gApp.m_strProPan = pan;
        changed = true;
    }

    if (!enable) {
        // 5. The defaults switched off.
        const bool wasOn = gApp.m_nOrderEntryDefault[mi] == 1;
        // Only the session's copy is emptied. The database record is left as it is, so switching
        // the defaults on again later can pick it up.
        if (wasOn) gApp.m_OrderDefaults[mi] = ldb_orderdefaults_info{};
        SetDlgItemText(IDC_OED_STATUS, wasOn || changed ? kOedStored : kOedNoChanges);
        gApp.m_nOrderEntryDefault[mi] = 0;
        gApp.m_bOrderDefaultsBook = 0;
        // Switching off has no record to write, so the registry is updated here, even when the
        // status reports no changes.
        WriteRegistryValues();
        return;
    }

    // 4. The defaults in use: the record.
    ldb_orderdefaults_info stored{};
    const bool has = StoredRecord(m, &stored);
    // Switching on counts as a change by itself, so the registry gets the new state even if the
    // record equals the stored one.
    if (gApp.m_nOrderEntryDefault[mi] != 1) {
        gApp.m_OrderDefaults[mi] = has ? stored : ldb_orderdefaults_info{};
        gApp.m_nOrderEntryDefault[mi] = 1;
        changed = true;
    }
    ldb_orderdefaults_info rec{};
    int16_t mode = kQtyRegularLot;
    // This text stays in cText1 for both the regular lot and the market watch mode; iValues[0]
    // tells the two apart. Only the default mode replaces it with a typed quantity, such as "50".
    std::string quantity = kRegularLotText;
    if (Checked(IDC_OED_QTY_MKT_WATCH)) {
        mode = kQtyMarketWatch;
    } else if (Checked(IDC_OED_QTY_DEFAULT)) {
        mode = kQtyDefault;
        quantity = ItemText(IDC_OED_QTY_DEFAULT_EDIT);
        if (quantity.empty()) return Refuse(kOedEnterDefaultQty, IDC_OED_QTY_DEFAULT_EDIT);
        if (!IsQuantity(quantity)) return Refuse(kOedInvalidDefaultQty, IDC_OED_QTY_DEFAULT_EDIT);
    }
    gApp.m_bOrderDefaultsBook = mode == kQtyDefault ? 1 : 0;
    ldbtext::SetField(rec.cText1, quantity);
    // Trailing blanks go first and the cut to 24 characters follows, so blanks at the end do not
    // use up the width.
    ldbtext::SetField(rec.cText2, TrimRight(ItemText(IDC_OED_REMARKS)).substr(0, kRemarksWidth));
    auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OED_MARKET_TYPE));
    auto* proClient = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OED_PRO_CLIENT));
    const int proClientIndex = proClient != nullptr ? proClient->GetCurSel() : 0;
    rec.iValues[0] = mode;
    // Positions are stored counting from 1, as FillForMarket expects: "NORMAL" at 0 is written as
    // 1, "CLI" at 1 as 2.
    rec.iValues[1] = static_cast<int16_t>((types != nullptr ? types->GetCurSel() : 0) + 1);
    rec.iValues[2] = static_cast<int16_t>(proClientIndex + 1);
    // For a pro order cText3 stays empty, whatever the hidden account field still contains. A
    // client order may also go without an account, when the field is blank or shows the
    // placeholder.
    if (proClientIndex == kClientIndex) {
        const std::string account = TrimRight(ItemText(IDC_OED_ACCOUNT));
        if (!account.empty() && account != kNoAccountText) {
            ldb_client_info client{};
            ldbtext::SetField(client.cAccountNumber, account);
            // The lookup is given the account together with the broker id of the market's session.
            // Any answer other than LDB_EXISTS, or no database, refuses the save.
            ldbtext::SetField(client.cMemberId, gApp.m_MarketSession[mi].GetShared().strBrokerId);
            if (gApp.m_pDB == nullptr || gApp.m_pDB->GetClientRecord(client) != LDB_EXISTS)
                return Refuse(kOedUnknownClient, IDC_OED_ACCOUNT);
            ldbtext::SetField(rec.cText3, account);
        }
    }
    // Stands before the comparison below so that a change of this option alone still leads to a
    // save.
    update(gApp.m_nColDefault, Checked(IDC_OED_COL_ORDER) ? 1 : 0);
    // Skipping the write takes all three: a record exists, it equals the new one, and no session
    // value changed. A first save with no stored record is therefore always written.
    if (has && SameRecord(stored, rec) && !changed) {
        SetDlgItemText(IDC_OED_STATUS, kOedNoChanges);
        return;
    }
    ORDER_DEFAULTS write{};
    write.rec = rec;
    write.iMarket = static_cast<int16_t>(m);
    // The database comes first. If it refuses the record, the method leaves with a log entry,
    // before the registry values, the stored message and the session's copy of the new record.
    if (gApp.m_pDB == nullptr || gApp.m_pDB->WriteOrderDefaults(write) != LDB_OK) {
        CUtility::LogApplicationError("Order entry defaults of market " + std::to_string(m) + " could not be stored");
        return;
    }
    WriteRegistryValues();
    SetDlgItemText(IDC_OED_STATUS, kOedStored);
    gApp.m_OrderDefaults[mi] = rec;
}

// Writes the session's current values under the market shown in the dialog. The first group is
// written every time, the last three values only when they differ from the registry. OnSave must
// have updated gApp before calling this.
void COrderEntryDefault::WriteRegistryValues() {
    const int16_t m = static_cast<int16_t>(m_nMarket);
    const size_t mi = static_cast<size_t>(m_nMarket);
    const CLIENT_DETAIL& detail = gApp.m_ClientDetail[mi];
    CAppRegistry reg;
    char text[128];
    // Two numbers joined by a semicolon: defaults on and the warning off give "1;0".
    std::snprintf(text, sizeof text, "%d;%d", gApp.m_nOrderEntryDefault[mi], gApp.m_nOrderEntryDefault2[mi]);
    reg.WriteUserValue("Order Entry Default", text, m);
    std::snprintf(text, sizeof text, "%d;%s;%d;%d;%s", detail.a, Field(detail.t1, sizeof detail.t1).c_str(), detail.c,
                  detail.b, Field(detail.t2, sizeof detail.t2).c_str());
    reg.WriteUserValue("Client Detail", text, m);
    // The form FillForMarket splits at its first colon: flag 1 and quantity 25 are written as
    // "1:25".
    reg.WriteUserValue("Cross Currency Value",
                       (std::to_string(gApp.m_nCrossCurrency) + ":" + gApp.m_strCrossCurrency).c_str(), m);
    reg.WriteUserValue("COL Default Value", std::to_string(gApp.m_nColDefault).c_str(), m);

    // Only a changed option is written, and each change leaves one line in the log.
    auto changedFrom = [&reg, m](const char* name, const std::string& value) {
        std::string stored;
        reg.ReadUserValue(name, stored, m);
        if (stored == value) return false;
        reg.WriteUserValue(name, value.c_str(), m);
        return true;
    };
    if (changedFrom("STP Default Value", std::to_string(gApp.m_nStpDefault))) {
        std::snprintf(text, sizeof text, "%s %s", "Self Trade Prevention Option has been set to ",
                      gApp.m_nStpDefault == 1 ? "'Cancel Active Order'." : "'Cancel Passive Order'.");
        CUtility::LogSelfTradePrevention(text);
    }
    changedFrom("PRO PAN Value", gApp.m_strProPan);
    changedFrom("User Level Order Slicing Value", std::to_string(detail.m_bOrderSlicing));
}

// The user number is part of the name, so users sharing a folder get separate files: user 12 gets
// "defaultord12.dat". The market is used as an array index and must be 0 or 1.
std::string COrderEntryDefault::BackupPath(int market) {
    const int32_t user = gApp.m_MarketSession[static_cast<size_t>(market)].m_nUserId.Load();
    return CUtility::GetPath(static_cast<int16_t>(market), kUserDataFolder) + "\\defaultord" + std::to_string(user) + ".dat";
}

void COrderEntryDefault::WriteBackup() {
    // The file holds the client account: readable by the user alone.
    const std::string path = CUtility::ToLocalPath(BackupPath(m_nMarket));
    // An existing file is emptied on opening, so with no stored record the backup ends up empty.
    // An empty path counts as a failed opening.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The mode given to open applies only when the file is created. Setting it again on the
    // descriptor also narrows a file that already existed with wider rights, before any data goes
    // in.
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        if (fd >= 0) ::close(fd);
        // EndDialog has already been called when this runs, so the message belongs to the parent
        // window and not to the closing dialog.
        CWidgetWnd* owner = m_parentWnd;
        MessageBox(owner != nullptr ? owner->GetSafeHwnd() : nullptr, kOedBackupFailed, "Error ", MB_OK | MB_ICONWARNING);
        return;
    }
    ldb_orderdefaults_info stored{};
    // The backup takes the record from the database, so edits in the controls that were not saved
    // do not reach it.
    if (StoredRecord(m_nMarket, &stored)) {
        // Written as a text file is: each line feed as carriage return and line feed.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&stored);
        std::vector<uint8_t> out;
        for (size_t i = 0; i < sizeof stored; ++i) {
            // This applies to each byte of the record, numbers included. The bytes 41 0A 00 become
            // 41 0D 0A 00, so the file can be longer than the record and a reader must undo the
            // step before using fixed positions.
            if (bytes[i] == 0x0A) out.push_back(0x0D);
            out.push_back(bytes[i]);
        }
        size_t done = 0;
        while (done < out.size()) {
            // write may accept fewer bytes than asked, so the loop continues from where it
            // stopped. An error or a count of zero ends it, and the shortfall is logged below.
            const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        if (done < out.size())
            CUtility::LogApplicationError("Order entry default backup " + path + " could not be written whole");
    }
    ::close(fd);
}

void COrderEntryDefault::OnExit() {
    // Leaves without saving: whatever was not stored through Save is dropped, and the backup
    // reflects the last stored record.
    EndDialog(IDC_OED_EXIT);
    WriteBackup();
}

void COrderEntryDefault::OnCancel() {
    EndDialog(IDCANCEL);
    WriteBackup();
}

// Enter is no way out: only Exit and Cancel leave, and both write the backup.
void COrderEntryDefault::OnOK() {}
