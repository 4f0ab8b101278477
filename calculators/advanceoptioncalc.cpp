#include "calculators/advanceoptioncalc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/assetrates.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "shell/app.h"

using namespace resources;

namespace {

constexpr const char* kSymbolRequired = "Symbol input is required.";
constexpr const char* kNoContracts = "No contracts found for the given symbol";

constexpr int kCalcSymbolLimit = 10;
constexpr int kNumberLimit = 10;
constexpr int kRateLimit = 5;

constexpr struct {
    const char* heading;
    int width;
} kContractColumns[] = {{"", 20},           {"Instrument", 65},   {"Symbol", 60},  {"Expiry", 75},
                        {"Strike Price", 70}, {"Option Type", 70}, {"Premium", 65}, {"Implied Volatility", 65}};
constexpr struct {
    const char* heading;
    int width;
} kResultColumns[] = {{"Symbol", 57},         {"Expiry", 73},           {"Strike Price", 63}, {"Option Type", 33},
                      {"Spot Price", 64},     {"Premium", 63},          {"Implied Volatility", 60},
                      {"Delta", 62},          {"Gamma", 62},            {"Theta", 62},        {"Vega", 62},
                      {"Rho", 62},            {"Valuation Date", 70},   {"Foreign Int Rate", 70},
                      {"Domestic Int Rate", 70}, {"Calculated", 70}};
constexpr int kColumnVolatility = 7;

CRazeVuroDB* CalculatorDatabase() { return SessionExists() ? gApp.m_pDB : nullptr; }

// The expiry date of a "DDMMMYYYY" text at the exchange's expiry time; -1 for an empty text.
int32_t ExpiryDateOfText(const std::string& text) {
    if (text.empty()) return -1;
    int16_t y = 0, m = 0, d = 0;
    return CUtility::AddExpiryTimeOfDay(
        CUtility::DateTimeTextToSeconds(&y, &m, &d, text.c_str(), nullptr, nullptr, nullptr, nullptr));
}

// A typed number in hundredths, rounded to the nearest: 2.01 is 201, not 200.
int32_t TypedHundredths(const std::string& text) { return static_cast<int32_t>(std::llround(std::atof(text.c_str()) * 100)); }

}  // namespace

CAdvanceOptionCalc::CAdvanceOptionCalc() : CDialogTemplate(IDD_ADVANCE_OPTION_CALC, nullptr) {}

CAdvanceOptionCalc::~CAdvanceOptionCalc() {
    if (SessionExists()) gApp.ClearDialog(this);
}

void CAdvanceOptionCalc::Install() {
    VEVARORADEre::SetCommandTarget(ID_ADVANCED_OPTION_CALCULATOR, [](CWnd*, int) {
        CAdvanceOptionCalc* dialog = Open();
        if (dialog == nullptr) {
            dialog = new CAdvanceOptionCalc();
            if (!dialog->Create(IDD_ADVANCE_OPTION_CALC, nullptr)) {
                gApp.ClearDialog(dialog);
                delete dialog;
                return false;
            }
        } else {
            dialog->PostMessage(WM_REOPEN_CALCULATOR, 0, 0);
        }
        dialog->ShowWindow(SW_SHOWNORMAL);
        dialog->BringWindowToTop();
        return true;
    });
}

CAdvanceOptionCalc* CAdvanceOptionCalc::Open() {
    return SessionExists() ? dynamic_cast<CAdvanceOptionCalc*>(gApp.GetDialog(kDialogSlot)) : nullptr;
}

CListCtrl* CAdvanceOptionCalc::Contracts() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_AOC_CONTRACTS)); }

CListCtrl* CAdvanceOptionCalc::Results() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_AOC_RESULTS)); }

std::string CAdvanceOptionCalc::Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%7.*f", decimals, value);
    return text;
}

BOOL CAdvanceOptionCalc::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    if (SessionExists()) gApp.SetDialog(kDialogSlot, this, this);
    FillInstrumentCombo(controls::CSF_OPTIONS);
    FillOptionTypeCombo();
    m_SymbolEdit.LimitText(kCalcSymbolLimit);
    if (auto* strike = dynamic_cast<CEdit*>(GetDlgItem(IDC_AOC_STRIKE))) strike->LimitText(kNumberLimit);
    if (auto* price = dynamic_cast<CEdit*>(GetDlgItem(IDC_AOC_UNDERLYING_PRICE))) price->LimitText(kNumberLimit);
    for (int id : {IDC_AOC_FOREIGN_RATE, IDC_AOC_DOMESTIC_RATE})
        if (auto* rate = dynamic_cast<CEdit*>(GetDlgItem(id))) rate->LimitText(kRateLimit);
    if (CListCtrl* list = Contracts()) {
        list->SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        int column = 0;
        for (const auto& c : kContractColumns) list->InsertColumn(column++, c.heading, LVCFMT_LEFT, c.width);
    }
    if (CListCtrl* list = Results()) {
        list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        int column = 0;
        for (const auto& c : kResultColumns) list->InsertColumn(column++, c.heading, LVCFMT_LEFT, c.width);
    }
    if (auto* expiries = dynamic_cast<CComboBox*>(GetDlgItem(IDC_AOC_EXPIRY_LIST))) {
        if (SessionExists())
            for (const std::string& e : gApp.m_LaterExpiryList) expiries->AddString(e);
        expiries->SetCurSel(0);
    }
    CheckRadioButton(IDC_AOC_BLACK_SCHOLES, IDC_AOC_GARMAN_KOHLHAGEN, IDC_AOC_BLACK_SCHOLES);
    CheckRadioButton(IDC_AOC_FUTURE_EXPIRY, IDC_AOC_SPOT_PRICE, IDC_AOC_FUTURE_EXPIRY);
    if (CWidgetWnd* foreign = GetDlgItem(IDC_AOC_FOREIGN_RATE)) foreign->EnableWindow(FALSE);
    char today[16] = {};
    CUtility::SecondsToDateText(0, today);
    SetDlgItemText(IDC_AOC_VALUATION_DATE, today);
    return TRUE;
}

void CAdvanceOptionCalc::FillOptionTypeCombo() {
    auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_AOC_OPTION_TYPE));
    if (types == nullptr) return;
    types->ResetContent();
    for (const char* t : {"ALL", "CE", "PE"}) types->AddString(t);
    types->SetCurSel(0);
}

void CAdvanceOptionCalc::LoadDomesticRate() {
    CRazeVuroDB* db = CalculatorDatabase();
    if (db == nullptr) return;
    ldb_assetvolforintrate_info own{};
    if (db->GetAssetVolIntRateFromDB('3', 0, &own) == 0 && own.cMarker == 'U') {
        lDomesticRate = CustomDomesticRate(own);
        return;
    }
    ldb_asset_info exchange{};
    lDomesticRate = db->GetAssetInfoFromDB(-1, &exchange) == 0 ? ExchangeDomesticRate(exchange) : 0;
}

void CAdvanceOptionCalc::LoadAssetRates(int32_t assetToken) {
    lVolatility = 0;
    lForeignRate = 0;
    CRazeVuroDB* db = CalculatorDatabase();
    if (db == nullptr) return;
    ldb_assetvolforintrate_info volatilitySource{}, foreignSource{}, own{};
    ldb_asset_info asset{};
    const bool haveVolatilitySource = db->GetAssetVolIntRateFromDB('2', 0, &volatilitySource) == 0;
    const bool haveForeignSource = db->GetAssetVolIntRateFromDB('5', 0, &foreignSource) == 0;
    const bool haveOwn = db->GetAssetVolIntRateFromDB('4', assetToken, &own) == 0;
    const bool haveAsset = db->GetAssetInfoFromDB(assetToken, &asset) == 0;
    if (haveVolatilitySource && volatilitySource.cMarker == 'U') lVolatility = haveOwn ? own.lVolatility : 0;
    else lVolatility = haveAsset ? asset.lVolatility : 0;
    if (haveForeignSource && foreignSource.cMarker == 'U') lForeignRate = haveOwn ? CustomForeignRate(own) : 0;
    else lForeignRate = haveAsset ? AssetForeignRate(asset) : 0;
}

void CAdvanceOptionCalc::FillEmptyRateEdits() {
    std::string text;
    if (IsDlgButtonChecked(IDC_AOC_GARMAN_KOHLHAGEN)) {
        GetDlgItemText(IDC_AOC_FOREIGN_RATE, text);
        if (text.empty()) SetDlgItemText(IDC_AOC_FOREIGN_RATE, Fixed(lForeignRate / 100.0, 2));
    }
    GetDlgItemText(IDC_AOC_DOMESTIC_RATE, text);
    if (text.empty()) SetDlgItemText(IDC_AOC_DOMESTIC_RATE, Fixed(lDomesticRate / 100.0, 2));
}

void CAdvanceOptionCalc::SearchContracts() {
    CListCtrl* list = Contracts();
    if (list == nullptr) return;
    list->DeleteAllItems();
    std::string symbol = GetUpperText(IDC_AOC_SYMBOL);
    symbol.resize(std::min<size_t>(symbol.size(), kCalcSymbolLimit));
    if (symbol.empty()) {
        AfxMessageBox(kSymbolRequired, MB_OK);
        GotoDlgCtrl(&m_SymbolEdit);
        return;
    }
    CRazeVuroDB* db = CalculatorDatabase();
    ldb_asset_info asset{};
    if (db == nullptr || db->GetAssetByName(symbol.c_str(), &asset) != 0) {
        AfxMessageBox(kNoContracts, MB_OK);
        GotoDlgCtrl(&m_SymbolEdit);
        return;
    }
    bSearching = 1;
    LoadAssetRates(asset.lAssetToken);
    LoadDomesticRate();
    FillEmptyRateEdits();
    FillContractList();
    bSearching = 0;
}

void CAdvanceOptionCalc::FillContractList() {
    CListCtrl* list = Contracts();
    CRazeVuroDB* db = CalculatorDatabase();
    if (list == nullptr || db == nullptr) return;
    CUtility::SetCursorShape(IDC_WAIT);
    const std::string symbol = GetUpperText(IDC_AOC_SYMBOL);
    // Typed texts go into the key's fields only: they select, they never make a query.
    ldb_contract_key key{};
    ldbtext::SetField(key.cInstrumentName, GetUpperText(IDC_AOC_INSTRUMENT));
    ldbtext::SetField(key.cSymbol, symbol);
    ldbtext::SetField(key.cSeries, "XX");
    key.lExpiryDate = ExpiryDateOfText(GetUpperText(IDC_AOC_EXPIRY));
    const std::string strike = GetUpperText(IDC_AOC_STRIKE);
    key.lStrikePrice = strike.empty() ? -1 : TypedHundredths(strike);
    const std::string type = GetUpperText(IDC_AOC_OPTION_TYPE);
    ldbtext::SetField(key.cOptionType, type.empty() ? std::string("  ") : type.substr(0, 2));
    LdbSecurityList found;
    db->GetMultipleSecBySelection(key, found);
    const int decimals = gApp.m_Utility.GetSymbolPrecision(symbol);
    int row = 0;
    for (const auto& s : found) {
        if (s == nullptr) continue;
        if (s->lToken >= 1 && s->lToken <= 1000) continue;         // asset records
        if (s->MarketTypes[0].cEligibility == '0') continue;        // not traded in the normal market
        if (ldbtext::Text(s->cSymbol) != symbol) continue;                 // the selection matches by prefix
        char expiry[16] = {};
        char time[16] = {};
        CUtility::FormatDateTime(s->lExpiryDate, expiry, time);
        list->InsertItem(row, "");
        list->SetItemText(row, 1, ldbtext::Text(s->cInstrumentName));
        list->SetItemText(row, 2, ldbtext::Text(s->cSymbol));
        list->SetItemText(row, 3, expiry);
        list->SetItemText(row, 4, Fixed(s->lStrikePrice / 100.0, decimals));
        list->SetItemText(row, 5, ldbtext::Text(s->cOptionType));
        list->SetItemText(row, kColumnVolatility, Fixed(lVolatility / 10000.0, 4));
        list->SetItemData(row, static_cast<DWORD_PTR>(static_cast<uint32_t>(s->lToken)));
        ++row;
    }
    if (row > 0) list->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    list->SetFocus();
    CUtility::SetCursorShape(IDC_ARROW);
}

void CAdvanceOptionCalc::Hide() { ShowWindow(SW_HIDE); }

void CAdvanceOptionCalc::OnOK() {}

void CAdvanceOptionCalc::OnCancel() { Hide(); }

void CAdvanceOptionCalc::OnReopen() {
    GotoDlgCtrl(&m_SymbolEdit);
    bFirstCheckDone = 0;
    if (CListCtrl* list = Contracts()) list->DeleteAllItems();
}

BOOL CAdvanceOptionCalc::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (id) {
        case IDC_AOC_SEARCH: SearchContracts(); return TRUE;
        case IDC_AOC_EXIT: Hide(); return TRUE;
        default: break;
        }
    }
    if (id == IDC_AOC_INSTRUMENT && HIWORD(wParam) == CBN_SELCHANGE) {
        FillOptionTypeCombo();
        return TRUE;
    }
    return CDialogTemplate::OnCommand(wParam, lParam);
}

BOOL CAdvanceOptionCalc::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_REOPEN_CALCULATOR) {
        OnReopen();
        if (result != nullptr) *result = 0;
        return TRUE;
    }
    return CDialogTemplate::OnWndMsg(msg, wParam, lParam, result);
}
