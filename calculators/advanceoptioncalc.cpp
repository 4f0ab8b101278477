/*
 * Runs a modeless option calculator: contracts found by symbol go into one list, and ticking one
 * adds a result row with premium, implied volatility and Greeks. A tick, an edited value or a
 * recalculation reaches CalculateRow, which picks Black-Scholes or Garman-Kohlhagen by the radio
 * button, gathers the inputs through ReadPricingInputs and writes the cells through
 * WriteResultRow. Both lists carry the contract's token as item data, which ties a result row to
 * its contract. The list cells also serve as storage, since a recalculation parses its inputs back
 * out of the result row. Rates and volatility sit in lDomesticRate, lForeignRate and lVolatility,
 * so they must be loaded before a row is calculated. Closing merely hides the window, and a
 * reopening recalculates the kept results before it refills the contract list.
 */
#include "calculators/advanceoptioncalc.h"

#include "calculators/advanceoptioncalcinput.h"
#include "calculators/calctext.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "controls/contractfields.h"
#include "core/utility.h"
#include "ldb/assetrates.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "winbase/app.h"

using namespace resources;

namespace {

using calctext::ToUnits;
using calctext::Trimmed;

constexpr const char* kSymbolRequired = "Symbol input is required.";
constexpr const char* kNoContracts = "No contracts found for the given symbol";

constexpr int kCalcSymbolLimit = 10;
constexpr int kNumberLimit = 10;
constexpr int kRateLimit = 5;

// Column 0 has no heading because it holds the tick box. The code addresses columns 1 to 5 by
// plain number and the last two by the constants below, so a new column has to go at the end or
// those numbers must change with it.
constexpr struct {
    const char* heading;
    int width;
} kContractColumns[] = {{"", 20},           {"Instrument", 65},   {"Symbol", 60},  {"Expiry", 75},
                        {"Strike Price", 70}, {"Option Type", 70}, {"Premium", 65}, {"Implied Volatility", 65}};
// Keep this in step with the kRes enum below: a cell is written by its enum value, and the saved
// file pairs heading c with cell c.
constexpr struct {
    const char* heading;
    int width;
} kResultColumns[] = {{"Symbol", 57},         {"Expiry", 73},           {"Strike Price", 63}, {"Option Type", 33},
                      {"Spot Price", 64},     {"Premium", 63},          {"Implied Volatility", 60},
                      {"Delta", 62},          {"Gamma", 62},            {"Theta", 62},        {"Vega", 62},
                      {"Rho", 62},            {"Valuation Date", 70},   {"Foreign Int Rate", 70},
                      {"Domestic Int Rate", 70}, {"Calculated", 70}};
constexpr int kColumnPremium = 6;
constexpr int kColumnVolatility = 7;
// Results list columns.
enum : int {
    kResSymbol = 0, kResExpiry, kResStrike, kResType, kResSpot, kResPremium, kResVolatility, kResDelta, kResGamma,
    kResTheta, kResVega, kResRho, kResValuationDate, kResForeignRate, kResDomesticRate, kResCalculated
};
constexpr const char* kIncompleteDate = "Enter Complete Valuation Date in DDMMMYYYY format";
constexpr const char* kInvalidDate = "Enter Valid Valuation Date";
// Longest piece of a contract row's premium or volatility cell that is used: "123.456789" is read
// as "123.45678".
constexpr size_t kGivenValueLength = 9;
// The function keys have consecutive virtual key codes, so F1 plus 3 is F4.
constexpr UINT kKeyF4 = VK_F1 + 3;
constexpr const char* kNotWritten = "Failed to write to file.";

// Null when there is no session, so callers test the result before they use it.
CRazeVuroDB* CalculatorDatabase() { return SessionExists() ? gApp.m_pDB : nullptr; }

// The expiry date of a "DDMMMYYYY" text at the exchange's expiry time; -1 for an empty text.
int32_t ExpiryDateOfText(const std::string& text) {
    if (text.empty()) return -1;
    int16_t y = 0, m = 0, d = 0;
    return CUtility::AddExpiryTimeOfDay(
        CUtility::DateTimeTextToSeconds(&y, &m, &d, text.c_str(), nullptr, nullptr, nullptr, nullptr));
}


// A typed volatility in percent as a fraction, four decimals of the percent kept as typed and
// the rest cut on the text: "12.34567" is exactly 0.123456.
double VolatilityOfText(const std::string& text) {
    // Working on digits instead of a parsed double avoids rounding. For "15.5" the whole part is
    // 15 and the decimals "5" are padded to "5000", so 15 * 10000 + 5000 = 155000, and divided by
    // 1000000 that gives 0.155. A text without a point gets "0000", and an empty text gives 0.
    const std::string t = Trimmed(text);
    const size_t point = t.find('.');
    const int64_t whole = std::atoll(t.substr(0, point).c_str());
    std::string decimals = point == std::string::npos ? std::string() : t.substr(point + 1);
    size_t digits = 0;
    while (digits < decimals.size() && digits < 4 && decimals[digits] >= '0' && decimals[digits] <= '9') ++digits;
    decimals = decimals.substr(0, digits) + std::string(4 - digits, '0');
    return static_cast<double>(whole * 10000 + std::atoll(decimals.c_str())) / 1000000.0;
}

// Decides by the first letter alone; a type that is empty or starts with another letter is priced
// as a call.
bool IsPutType(const std::string& type) { return !type.empty() && type[0] == 'P'; }

}  // namespace

// What one calculation works with; prices in units, rates and volatility as fractions.
struct CAdvanceOptionCalc::PricingInputs {
    // When false the premium is the given value and sigma is searched for. Whichever of the two is
    // not given gets filled in by the row calculation.
    bool premiumMode = true;  // a volatility given, the premium computed
    std::string type;
    int decimals = 2;
    // The strike is kept twice: GetOptionGreeks takes these hundredths, while the volatility
    // searches and the currency functions take k, so 12350 here goes with 123.50 there.
    int32_t strikeHundredths = 0;
    // t is the time to expiry in years and goes to the Greeks as it is; tSearch is the same time
    // except that a zero is replaced, and goes to the volatility search.
    double s = 0, k = 0, t = 0, tSearch = 0, premium = 0, sigma = 0;
    double delta = 0, gamma = 0, theta = 0, vega = 0, rho = 0;
    std::string valuationDate;
};

CAdvanceOptionCalc::CAdvanceOptionCalc() : CDialogTemplate(IDD_ADVANCE_OPTION_CALC, nullptr) {}

// Takes the dialog out of the session's registry, where OnInitDialog put it, so that Open() cannot
// return a deleted object.
CAdvanceOptionCalc::~CAdvanceOptionCalc() {
    if (SessionExists()) gApp.ClearDialog(this);
}

// Ties the menu command to a single dialog instance. The first use creates it, and OnInitDialog
// does the prefilling; later uses find it through Open() and ask it to refresh itself.
void CAdvanceOptionCalc::Install() {
    VEVARORADEre::SetCommandTarget(ID_ADVANCED_OPTION_CALCULATOR, [](CWnd*, int) {
        CAdvanceOptionCalc* dialog = Open();
        if (dialog == nullptr) {
            dialog = new CAdvanceOptionCalc();
            if (!dialog->Create(IDD_ADVANCE_OPTION_CALC, nullptr)) {
                // OnInitDialog may already have registered the dialog before creation failed, so
                // the slot is cleared before the object goes.
                gApp.ClearDialog(dialog);
                delete dialog;
                return false;
            }
        } else {
            // Posted and not called, so the refresh runs from the message loop after the window
            // has been shown and raised below.
            dialog->PostMessage(WM_REOPEN_CALCULATOR, 0, 0);
        }
        dialog->ShowWindow(SW_SHOWNORMAL);
        dialog->BringWindowToTop();
        return true;
    });
}

// The cast gives null for an empty slot as well as for a dialog of another type, and Install takes
// null to mean that a new dialog is needed.
CAdvanceOptionCalc* CAdvanceOptionCalc::Open() {
    return SessionExists() ? dynamic_cast<CAdvanceOptionCalc*>(gApp.GetDialog(kDialogSlot)) : nullptr;
}

CListCtrl* CAdvanceOptionCalc::Contracts() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_AOC_CONTRACTS)); }

CListCtrl* CAdvanceOptionCalc::Results() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_AOC_RESULTS)); }

// The order matters: combos, list columns, radio buttons and the expiry choice must be ready
// before PrefillFromSelectedContract, which selects in the combos, inserts a row and reads the
// radio buttons and the expiry to find rates and price.
BOOL CAdvanceOptionCalc::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    if (SessionExists()) gApp.SetDialog(kDialogSlot, this, this);
    FillInstrumentCombo(controls::CSF_OPTIONS);
    FillOptionTypeCombo();
    // The symbol completes from the session's derivatives symbols; the expiry takes a date.
    EnableContractFields();
    m_SymbolEdit.EnableAutoComplete(TRUE);
    m_SymbolEdit.LimitText(kCalcSymbolLimit);
    m_ExpiryEdit.SetInputMode(GEM_DATE);
    for (CGEdit* number : {&m_StrikeEdit, &m_PriceEdit, &m_ForeignRateEdit, &m_DomesticRateEdit})
        number->SetInputMode(GEM_DECIMAL)->EnableDecimalPart();
    m_StrikeEdit.LimitText(kNumberLimit);
    m_PriceEdit.LimitText(kNumberLimit);
    m_ForeignRateEdit.LimitText(kRateLimit);
    m_DomesticRateEdit.LimitText(kRateLimit);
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
    // Black-Scholes and the futures price are the starting choices. The foreign rate edit is
    // disabled to match, and SwitchModel keeps it in step from then on.
    CheckRadioButton(IDC_AOC_BLACK_SCHOLES, IDC_AOC_GARMAN_KOHLHAGEN, IDC_AOC_BLACK_SCHOLES);
    CheckRadioButton(IDC_AOC_FUTURE_EXPIRY, IDC_AOC_SPOT_PRICE, IDC_AOC_FUTURE_EXPIRY);
    if (CWidgetWnd* foreign = GetDlgItem(IDC_AOC_FOREIGN_RATE)) foreign->EnableWindow(FALSE);
    PrefillFromSelectedContract();
    char today[16] = {};
    CUtility::SecondsToDateText(0, today);
    SetDlgItemText(IDC_AOC_VALUATION_DATE, today);
    // The prefill placed the focus.
    return FALSE;
}

void CAdvanceOptionCalc::DoDataExchange(CDataExchange* dx) {
    CDialogTemplate::DoDataExchange(dx);
    DDX_Control(dx, IDC_AOC_STRIKE, m_StrikeEdit);
    DDX_Control(dx, IDC_AOC_UNDERLYING_PRICE, m_PriceEdit);
    DDX_Control(dx, IDC_AOC_FOREIGN_RATE, m_ForeignRateEdit);
    DDX_Control(dx, IDC_AOC_DOMESTIC_RATE, m_DomesticRateEdit);
}

// Called when one of the four number edits gets the focus, because the decimals of strike and
// price depend on the symbol, which may have changed since the last visit. Rates take two decimals
// whatever the symbol.
void CAdvanceOptionCalc::SetNumberDigits(int id) {
    if (id == IDC_AOC_FOREIGN_RATE || id == IDC_AOC_DOMESTIC_RATE) {
        (id == IDC_AOC_FOREIGN_RATE ? m_ForeignRateEdit : m_DomesticRateEdit).SetDecimalDigits(5, 2);
        return;
    }
    const int decimals = gApp.m_Utility.GetSymbolPrecision(GetUpperText(IDC_AOC_SYMBOL));
    (id == IDC_AOC_STRIKE ? m_StrikeEdit : m_PriceEdit).SetDecimalDigits(7, decimals);
}

// Rebuilds the list and goes back to "ALL", so a change of instrument drops the type chosen
// before.
void CAdvanceOptionCalc::FillOptionTypeCombo() {
    auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_AOC_OPTION_TYPE));
    if (types == nullptr) return;
    types->ResetContent();
    for (const char* t : {"ALL", "CE", "PE"}) types->AddString(t);
    types->SetCurSel(0);
}

// Starts the dialog from the contract the user has selected elsewhere: from the option chain when
// that is active, otherwise from the session's selection. It inserts at row 0 without emptying the
// contract list, so the caller must hand it an empty one, as OnReopen does.
void CAdvanceOptionCalc::PrefillFromSelectedContract() {
    for (int id : {IDC_AOC_SYMBOL, IDC_AOC_EXPIRY, IDC_AOC_STRIKE}) SetDlgItemText(id, "");
    auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_AOC_OPTION_TYPE));
    auto* instruments = dynamic_cast<CComboBox*>(GetDlgItem(IDC_AOC_INSTRUMENT));
    if (types != nullptr) types->SetCurSel(0);
    CONTRACT_SELECTION rec{};
    if (SessionExists() && gApp.IsOptionChainActive() == 1) {
        // A failed read may leave the record partly filled, so it is blanked; the empty instrument
        // name then takes the early return below.
        if (controls::ReadOptionChainContract(&rec) != 1) rec = CONTRACT_SELECTION{};
    } else if (SessionExists()) {
        gApp.m_Utility.GetSelectedContract(&rec);
    }
    const std::string instrument = ldbtext::Text(rec.cInstrumentName);
    // Futures and contracts without an instrument cannot be priced here. The fields stay blank, no
    // rates are loaded, and the focus goes to the instrument combo so that the user can search.
    if (instrument.empty() || CUtility::LookupInstrumentNumber(instrument) <= controls::kLastFuturesCode) {
        if (instruments != nullptr) {
            instruments->SetCurSel(0);
            GotoDlgCtrl(instruments);
        }
        return;
    }
    const std::string symbol = ldbtext::Text(rec.cSymbol);
    const std::string expiry = ldbtext::Text(rec.cExpiryDate);
    const std::string strike = Trimmed(ldbtext::Text(rec.cStrikePrice));
    const std::string type = ldbtext::Text(rec.cOptionType);
    SetDlgItemText(IDC_AOC_SYMBOL, symbol);
    SetDlgItemText(IDC_AOC_EXPIRY, expiry);
    SetDlgItemText(IDC_AOC_STRIKE, strike);
    if (instruments != nullptr) instruments->SelectString(-1, instrument);
    if (types != nullptr) types->SelectString(-1, type);
    // The selected contract as row 0, unticked, with its asset's rates.
    LoadAssetRates(AssetOfSymbol(symbol));
    LoadDomesticRate();
    FillEmptyRateEdits();
    if (CListCtrl* list = Contracts()) {
        list->InsertItem(0, "");
        const std::string texts[] = {instrument, symbol, expiry, strike, type};
        for (int c = 0; c < 5; ++c) list->SetItemText(0, c + 1, texts[c]);
        // lVolatility is percent times 10000: 155000 shows as 15.5000, which VolatilityOfText
        // later reads back as the fraction 0.155.
        list->SetItemText(0, kColumnVolatility, calctext::Fixed(lVolatility / 10000.0, 4));
        ldb_contract_key key{};
        ldbtext::SetField(key.cInstrumentName, instrument);
        ldbtext::SetField(key.cSymbol, symbol);
        ldbtext::SetField(key.cSeries, "XX");
        ldbtext::SetField(key.cOptionType, type);
        key.lStrikePrice = ToUnits(strike, 100.0);
        key.lExpiryDate = ExpiryDateOfText(expiry);
        int32_t token = 0;
        CRazeVuroDB* db = CalculatorDatabase();
        // The row gets its token only when the contract is found. The token is what links the row
        // to a result and what ReadPricingInputs looks the contract up by.
        if (db != nullptr && db->GetSecurityToken(key, &token) == 0 && token > 0)
            list->SetItemData(0, static_cast<DWORD_PTR>(static_cast<uint32_t>(token)));
        list->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
        list->SetFocus();
    }
    // Comes last because it reads the symbol and instrument set above.
    RefreshUnderlyingPrice();
}

// Puts the price of the chosen source into the underlying price edit: the last traded price of the
// matching futures contract, or the asset's own deal price. When the source yields nothing the
// edit keeps its text, including a price the user typed.
void CAdvanceOptionCalc::RefreshUnderlyingPrice() {
    CRazeVuroDB* db = CalculatorDatabase();
    if (db == nullptr) return;
    const std::string symbol = GetUpperText(IDC_AOC_SYMBOL);
    int32_t price = 0;
    bool found = false;
    if (IsDlgButtonChecked(IDC_AOC_FUTURE_EXPIRY)) {
        std::string expiry;
        GetDlgItemText(IDC_AOC_EXPIRY_LIST, expiry);
        if (expiry.empty()) return;
        // The futures of the same symbol and expiry, under "FU" for "OP" (OPTSTK -> FUTSTK):
        // the options instrument itself names no futures contract.
        CONTRACT_SELECTION futures{};
        ldbtext::SetField(futures.cInstrumentName, GetUpperText(IDC_AOC_INSTRUMENT));
        ldbtext::SetField(futures.cSymbol, symbol);
        ldbtext::SetField(futures.cExpiryDate, expiry.substr(0, 9));
        int32_t token = 0;
        ldb_market_info market{};
        if (CUtility::LookupFuturesOfOption(futures, &token) && token > 0 && db->GetMarketInfo(token, &market) == 0) {
            price = market.LastTradedPrice;
            found = true;
        }
    } else {
        ldb_asset_info asset{};
        // The name lookup supplies the token, and the second read fills the same record by that
        // token; the price is taken only if both succeed.
        if (!symbol.empty() && db->GetAssetByName(symbol.c_str(), &asset) == 0 &&
            db->ReadAssetInfo(asset.lAssetToken, &asset) == 0) {
            price = asset.lDealPrice;
            found = true;
        }
    }
    if (!found) return;
    // Prices are stored in hundredths, so 123450 becomes 1234.50 for a symbol with two decimals.
    // Four decimals are used when no symbol is typed.
    const int decimals = symbol.empty() ? 4 : gApp.m_Utility.GetSymbolPrecision(symbol);
    SetDlgItemText(IDC_AOC_UNDERLYING_PRICE, Trimmed(calctext::Fixed(price / 100.0, decimals)));
}

// The user's own rate wins when record '3' is marked 'U'; otherwise the exchange's rate from asset
// record -1 applies, or 0 if that cannot be read. It overwrites lDomesticRate, so a typed rate
// must be read in again afterwards.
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

// Sets volatility and foreign rate, with the source of each chosen separately: record '2' decides
// for the volatility and record '5' for the foreign rate. Marked 'U', the value comes from the
// asset's own record '4'; otherwise it comes from the asset itself.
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
    // A custom source without a record for this asset gives 0; it does not fall back to the
    // asset's own volatility. The foreign rate below follows the same rule.
    if (haveVolatilitySource && volatilitySource.cMarker == 'U') lVolatility = haveOwn ? own.lVolatility : 0;
    else lVolatility = haveAsset ? asset.lVolatility : 0;
    if (haveForeignSource && foreignSource.cMarker == 'U') lForeignRate = haveOwn ? CustomForeignRate(own) : 0;
    else lForeignRate = haveAsset ? AssetForeignRate(asset) : 0;
}

// Shows the loaded rates without touching what the user typed; ResetRateEdits is the variant that
// overwrites. Rates are held in hundredths of a percent, so 650 shows as 6.50. The foreign rate is
// filled in under Garman-Kohlhagen alone, since its edit is disabled otherwise.
void CAdvanceOptionCalc::FillEmptyRateEdits() {
    std::string text;
    // Without the width-7 blanks: the edits take 5 characters, also from the program.
    if (IsDlgButtonChecked(IDC_AOC_GARMAN_KOHLHAGEN)) {
        GetDlgItemText(IDC_AOC_FOREIGN_RATE, text);
        if (text.empty()) SetDlgItemText(IDC_AOC_FOREIGN_RATE, Trimmed(calctext::Fixed(lForeignRate / 100.0, 2)));
    }
    GetDlgItemText(IDC_AOC_DOMESTIC_RATE, text);
    if (text.empty()) SetDlgItemText(IDC_AOC_DOMESTIC_RATE, Trimmed(calctext::Fixed(lDomesticRate / 100.0, 2)));
}

// Lets typed rates override the loaded ones, which is why it normally follows the two load calls.
// A text that converts to 0 changes nothing, so the loaded rate stays in force.
void CAdvanceOptionCalc::ReadRateEdits() {
    std::string text;
    GetDlgItemText(IDC_AOC_DOMESTIC_RATE, text);
    if (const int32_t domestic = ToUnits(text, 100.0); domestic != 0) lDomesticRate = domestic;
    GetDlgItemText(IDC_AOC_FOREIGN_RATE, text);
    if (const int32_t foreign = ToUnits(text, 100.0); foreign != 0) lForeignRate = foreign;
}

// Returns 0 when there is no database, no symbol or no asset of that name.
int32_t CAdvanceOptionCalc::AssetOfSymbol(const std::string& symbol) const {
    CRazeVuroDB* db = CalculatorDatabase();
    ldb_asset_info asset{};
    if (db == nullptr || symbol.empty() || db->GetAssetByName(symbol.c_str(), &asset) != 0) return 0;
    return asset.lAssetToken;
}

// Refuses a text shorter than nine characters as incomplete and one that cannot be normalized as
// invalid, then tells the user and moves the focus to the field. The normalized text is dropped
// here; ReadPricingInputs makes its own.
bool CAdvanceOptionCalc::ValidateValuationDate() {
    std::string text;
    GetDlgItemText(IDC_AOC_VALUATION_DATE, text);
    char normal[16] = {};
    const char* refusal = nullptr;
    if (text.size() < 9) refusal = kIncompleteDate;
    else if (CUtility::NormalizeDateText(text.c_str(), normal, 1) == 0) refusal = kInvalidDate;
    if (refusal == nullptr) return true;
    AfxMessageBox(refusal, MB_OK);
    GotoDlgCtrl(GetDlgItem(IDC_AOC_VALUATION_DATE));
    return false;
}

// Looks a result up by token, because the two lists have different rows in a different order.
// Tokens are stored through uint32_t and must be read back through the same casts, so that the
// sign is not extended into the wider item data.
int CAdvanceOptionCalc::FindResultRow(int32_t token) const {
    CListCtrl* results = Results();
    if (results == nullptr) return -1;
    for (int r = 0; r < results->GetItemCount(); ++r)
        if (static_cast<int32_t>(static_cast<uint32_t>(results->GetItemData(r))) == token) return r;
    return -1;
}

// Runs on any change of a contract row, a mere move of the selection included, so it reads the
// tick afresh and must be harmless when repeated: a ticked row updates its existing result, and an
// unticked one removes a result that may already be gone.
void CAdvanceOptionCalc::OnContractChanged(int row) {
    CListCtrl* list = Contracts();
    CListCtrl* results = Results();
    if (list == nullptr || results == nullptr || row < 0 || row >= list->GetItemCount()) return;
    const auto token = static_cast<int32_t>(static_cast<uint32_t>(list->GetItemData(row)));
    if (!list->GetCheck(row)) {
        // Filling the list reports unticked rows too. The two flags keep such notices from
        // deleting results kept from before a search or a reopening.
        if (bSearching == 0 && bFirstCheckDone == 1) RemoveResultRow(token);
        return;
    }
    // The first tick after opening or reopening clears the results kept from the earlier use. This
    // happens before the date check, so they go even when the date is then refused.
    if (bFirstCheckDone == 0) {
        bFirstCheckDone = 1;
        results->DeleteAllItems();
    }
    if (!ValidateValuationDate()) {
        // Taking the tick back raises this notice again, which then goes through the unticked
        // branch and removes the contract's result if there is one.
        list->SetCheck(row, FALSE);
        return;
    }
    LoadDomesticRate();
    LoadAssetRates(AssetOfSymbol(GetUpperText(IDC_AOC_SYMBOL)));
    ReadRateEdits();
    AddOrUpdateResultRow(row);
}

// Opens the input strip over the contract list for the selected row and stores the value it
// returns. A row that is not ticked just keeps the new value until it is ticked.
void CAdvanceOptionCalc::ModifyContractRow() {
    CListCtrl* list = Contracts();
    if (list == nullptr) return;
    const int row = list->GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    CAdvanceOptionCalcInput::Contract contract{list->GetItemText(row, 1), list->GetItemText(row, 2),
                                               list->GetItemText(row, 3), list->GetItemText(row, 4),
                                               list->GetItemText(row, 5)};
    const std::string premium = list->GetItemText(row, kColumnPremium);
    const std::string volatility = list->GetItemText(row, kColumnVolatility);
    // Kind 0 is a premium, 1 a volatility and -1 neither; with both cells filled the premium is
    // offered.
    const int kind = !premium.empty() ? 0 : !volatility.empty() ? 1 : -1;
    const std::string value = kind == 0 ? premium : kind == 1 ? volatility : std::string();
    RECT client{};
    list->GetClientRect(&client);
    list->ClientToScreen(&client);
    CAdvanceOptionCalcInput strip(std::move(contract), client, kind, value, this);
    if (strip.DoModal() != IDOK || strip.nResultKind < 0 || strip.nResultKind > 1) return;
    // The row may have gone while the strip was open (a reopening empties the list).
    if (row >= list->GetItemCount()) return;
    // Both cells are emptied first so that one given value remains. If both stayed filled,
    // ReadPricingInputs would take the volatility as given and ignore a newly entered premium.
    list->SetItemText(row, kColumnPremium, "");
    list->SetItemText(row, kColumnVolatility, "");
    list->SetItemText(row, strip.nResultKind == 0 ? kColumnPremium : kColumnVolatility, strip.strResultValue);
    if (!list->GetCheck(row) || !ValidateValuationDate()) return;
    LoadDomesticRate();
    LoadAssetRates(AssetOfSymbol(Trimmed(list->GetItemText(row, 2))));
    ReadRateEdits();
    AddOrUpdateResultRow(row);
}

// Finds the asset by the symbol in the first result row. Recalculations load that asset's rates
// once and use them for the whole list, whatever symbols the other rows have.
bool CAdvanceOptionCalc::FirstResultAsset(int32_t* assetToken) const {
    CListCtrl* results = Results();
    CRazeVuroDB* db = CalculatorDatabase();
    if (results == nullptr || db == nullptr || results->GetItemCount() == 0) return false;
    const std::string symbol = Trimmed(results->GetItemText(0, kResSymbol));
    ldb_asset_info asset{};
    if (symbol.empty() || db->GetAssetByName(symbol.c_str(), &asset) != 0) return false;
    *assetToken = asset.lAssetToken;
    return true;
}

// Passing -1 as the contract row makes ReadPricingInputs take the given value from the result row
// itself, so results whose contract has left the list can still be computed. Callers must have
// checked that the results list exists.
void CAdvanceOptionCalc::RecalculateResults() {
    CListCtrl* results = Results();
    for (int r = 0; r < results->GetItemCount(); ++r)
        CalculateRow(static_cast<int32_t>(static_cast<uint32_t>(results->GetItemData(r))), r, -1);
}

void CAdvanceOptionCalc::Recalculate() {
    CListCtrl* results = Results();
    if (results == nullptr || results->GetItemCount() == 0) return;
    LoadDomesticRate();
    ReadRateEdits();
    int32_t asset = 0;
    if (!FirstResultAsset(&asset)) return;
    // After the edits: the domestic rate typed applies, the foreign rate is the stored one.
    LoadAssetRates(asset);
    RecalculateResults();
}

// Clears and locks the foreign rate edit for Black-Scholes or unlocks it for Garman-Kohlhagen,
// then computes the existing results under the new model.
void CAdvanceOptionCalc::SwitchModel(bool blackScholes) {
    if (CWidgetWnd* foreign = GetDlgItem(IDC_AOC_FOREIGN_RATE)) {
        if (blackScholes) SetDlgItemText(IDC_AOC_FOREIGN_RATE, "");
        foreign->EnableWindow(blackScholes ? FALSE : TRUE);
    }
    CListCtrl* results = Results();
    if (results == nullptr || results->GetItemCount() == 0) return;
    LoadDomesticRate();
    int32_t asset = 0;
    if (!FirstResultAsset(&asset)) return;
    LoadAssetRates(asset);
    // Read after both loads, unlike in Recalculate, so a foreign rate standing in the edit
    // replaces the stored one. For Black-Scholes the edit was just cleared, and the stored rate
    // stays.
    ReadRateEdits();
    RecalculateResults();
}

void CAdvanceOptionCalc::ResetRateEdits() {
    if (IsDlgButtonChecked(IDC_AOC_GARMAN_KOHLHAGEN))
        SetDlgItemText(IDC_AOC_FOREIGN_RATE, Trimmed(calctext::Fixed(lForeignRate / 100.0, 2)));
    SetDlgItemText(IDC_AOC_DOMESTIC_RATE, Trimmed(calctext::Fixed(lDomesticRate / 100.0, 2)));
}

// Drops the typed rates in favour of the stored ones for the symbol in the edit. The results are
// left as they are until the next calculation.
void CAdvanceOptionCalc::ResetRates() {
    const std::string symbol = GetUpperText(IDC_AOC_SYMBOL);
    if (symbol.empty()) return;
    LoadAssetRates(AssetOfSymbol(symbol));
    LoadDomesticRate();
    ResetRateEdits();
}

// Builds the whole text in memory before touching the disk and returns false on failure, leaving
// the message to SaveResults. An empty results list still gives a file with the header line.
bool CAdvanceOptionCalc::WriteResultsFile(const std::string& path) {
    CListCtrl* results = Results();
    if (results == nullptr) return false;
    // The header in the columns' own order, whatever order the dealer dragged them into.
    std::string text;
    for (size_t c = 0; c < std::size(kResultColumns); ++c) {
        if (c > 0) text += ",";
        text += kResultColumns[c].heading;
    }
    text += "\r\n";
    for (int r = 0; r < results->GetItemCount(); ++r) {
        for (size_t c = 0; c < std::size(kResultColumns); ++c) {
            if (c > 0) text += ",";
            text += results->GetItemText(r, static_cast<int>(c));
        }
        text += "\r\n";
    }
    // Written beside the target and renamed over it: a failed write leaves any earlier file.
    namespace fs = std::filesystem;
    const fs::path target(path);
    fs::path work = target;
    work += ".writing";
    {
        // Binary mode keeps the "\r\n" written above from being translated again.
        std::ofstream out(work, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closed explicitly before the test, because buffered data may reach the disk only now; a
        // full disk would otherwise go unnoticed and the rename would replace a good file with a
        // cut one.
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(work, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(work, target, ec);
    if (ec) {
        fs::remove(work, ec);
        return false;
    }
    return true;
}

void CAdvanceOptionCalc::SaveResults() {
    const std::string name =
        std::string("IVGreekValues_") + (IsDlgButtonChecked(IDC_AOC_BLACK_SCHOLES) ? "BS" : "GK");
    CFileDialog dialog(FALSE, "csv", name.c_str(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                       "Comma Separated Values (*.csv)|*.csv|Plain Text (*.txt)|*.txt||", this);
    if (dialog.DoModal() != IDOK) return;
    if (!WriteResultsFile(dialog.GetPathName())) AfxMessageBox(kNotWritten, MB_OK | MB_ICONEXCLAMATION);
}

// Ticks and calculates the whole contract list. The old results are cleared first, so a refused
// date leaves the results list empty.
void CAdvanceOptionCalc::SelectAll() {
    CListCtrl* list = Contracts();
    CListCtrl* results = Results();
    if (list == nullptr || results == nullptr || list->GetItemCount() == 0) return;
    results->DeleteAllItems();
    if (!ValidateValuationDate()) return;
    LoadDomesticRate();
    LoadAssetRates(AssetOfSymbol(GetUpperText(IDC_AOC_SYMBOL)));
    ReadRateEdits();
    // Must be set before the loop. Otherwise the first tick made there would clear the results,
    // dropping rows already calculated directly.
    bFirstCheckDone = 1;
    for (int r = 0; r < list->GetItemCount(); ++r) {
        // The tick's own notice calculates a row not yet ticked; a ticked one is calculated here.
        if (list->GetCheck(r)) AddOrUpdateResultRow(r);
        else list->SetCheck(r, TRUE);
    }
}

// Removes each result explicitly as well as unticking, because the untick notice does nothing
// before the first tick and none need come for a row that was not ticked. Removing twice is
// harmless, and results of contracts no longer listed stay.
void CAdvanceOptionCalc::ClearAll() {
    CListCtrl* list = Contracts();
    if (list == nullptr) return;
    for (int r = 0; r < list->GetItemCount(); ++r) {
        list->SetCheck(r, FALSE);
        RemoveResultRow(static_cast<int32_t>(static_cast<uint32_t>(list->GetItemData(r))));
    }
}

// Keeps one result row per token: a known contract is recalculated in place, a new one is appended
// with its identifying cells first. If the calculation finds no inputs, the new row stays with
// just those cells.
void CAdvanceOptionCalc::AddOrUpdateResultRow(int contractRow) {
    CListCtrl* list = Contracts();
    CListCtrl* results = Results();
    if (list == nullptr || results == nullptr) return;
    const auto token = static_cast<int32_t>(static_cast<uint32_t>(list->GetItemData(contractRow)));
    int row = FindResultRow(token);
    if (row < 0) {
        row = results->GetItemCount();
        results->InsertItem(row, list->GetItemText(contractRow, 2).substr(0, kCalcSymbolLimit));
        results->SetItemText(row, kResExpiry, list->GetItemText(contractRow, 3));
        results->SetItemText(row, kResStrike, list->GetItemText(contractRow, 4));
        results->SetItemText(row, kResType, list->GetItemText(contractRow, 5).substr(0, 2));
        results->SetItemData(row, static_cast<DWORD_PTR>(static_cast<uint32_t>(token)));
    }
    CalculateRow(token, row, contractRow);
}

void CAdvanceOptionCalc::RemoveResultRow(int32_t token) {
    const int row = FindResultRow(token);
    // A row number of 0 or more means FindResultRow had a list to search, so Results() is not null
    // here.
    if (row >= 0) Results()->DeleteItem(row);
}

void CAdvanceOptionCalc::CalculateRow(int32_t token, int resultRow, int contractRow) {
    if (IsDlgButtonChecked(IDC_AOC_BLACK_SCHOLES)) CalculateBlackScholesRow(token, resultRow, contractRow);
    else CalculateGarmanKohlhagenRow(token, resultRow, contractRow);
}

// Collects what both models need, and returns false before any result cell is changed if a
// control, the database, the contract or a given value is missing. A contractRow of 0 or more
// takes the given value from the contract list; -1 takes it from the result row, where
// WriteResultRow left it.
bool CAdvanceOptionCalc::ReadPricingInputs(int32_t token, int resultRow, int contractRow, PricingInputs& in) {
    CListCtrl* list = Contracts();
    CListCtrl* results = Results();
    CRazeVuroDB* db = CalculatorDatabase();
    if (list == nullptr || results == nullptr || db == nullptr) return false;
    std::string premiumText;
    std::string volatilityText;
    if (contractRow >= 0) {
        premiumText = Trimmed(list->GetItemText(contractRow, kColumnPremium).substr(0, kGivenValueLength));
        volatilityText = Trimmed(list->GetItemText(contractRow, kColumnVolatility).substr(0, kGivenValueLength));
        if (premiumText.empty() && volatilityText.empty()) return false;
        // A volatility wins when both cells are filled: with premium 12.5 and volatility 20 the
        // premium is computed anew from the 20 percent.
        in.premiumMode = premiumText.empty() || !volatilityText.empty();
    } else {
        std::string mode = results->GetItemText(resultRow, kResCalculated);
        for (char& c : mode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The "Calculated" cell remembers which value was the output last time, so the other one
        // is taken as the input again.
        in.premiumMode = mode == "PREMIUM";
        premiumText = Trimmed(results->GetItemText(resultRow, kResPremium));
        volatilityText = Trimmed(results->GetItemText(resultRow, kResVolatility));
    }
    ldb_security_info security{};
    // The short form leaves the expiry out.
    if (db->GetSecurityDataFromToken(token, &security, LdbLongForm{}) != 0) return false;
    in.type = ldbtext::Text(security.cOptionType);
    in.decimals = gApp.m_Utility.GetSymbolPrecision(ldbtext::Text(security.cSymbol));
    std::string priceText;
    GetDlgItemText(IDC_AOC_UNDERLYING_PRICE, priceText);
    in.s = std::atof(priceText.c_str());
    // An empty, zero or unreadable price edit falls back to the asset's deal price, which is
    // stored in hundredths. If that is not available either, the spot price stays 0.
    if (in.s == 0) {
        ldb_asset_info asset{};
        const int32_t assetToken = security.lAssetToken;
        if (assetToken >= 1 && assetToken <= 1001 && db->GetAssetInfoFromDB(assetToken, &asset) == 0)
            in.s = asset.lDealPrice / 100.0;
    }
    in.strikeHundredths = security.lStrikePrice;
    in.k = security.lStrikePrice / 100.0;
    GetDlgItemText(IDC_AOC_VALUATION_DATE, in.valuationDate);
    char valuation[16] = {};
    CUtility::NormalizeDateText(in.valuationDate.c_str(), valuation, 1);
    char expiry[16] = {};
    CUtility::SecondsToDateText(security.lExpiryDate, expiry);
    in.t = CUtility::GetYearsBetween(valuation, expiry);
    // On the expiry day the time is 0, and the volatility search is given one day, 1/365 of a
    // year, in its place.
    in.tSearch = in.t == 0 ? 1.0 / 365 : in.t;
    in.premium = in.premiumMode ? 0 : std::atof(premiumText.c_str());
    // A given premium of 0 is replaced by the contract's last traded price; if there is no market
    // record it stays 0.
    if (!in.premiumMode && in.premium == 0) {
        ldb_market_info market{};
        if (db->GetMarketInfo(token, &market) == 0) in.premium = market.LastTradedPrice / 100.0;
    }
    if (in.premiumMode) in.sigma = VolatilityOfText(volatilityText);
    return true;
}

// Uses a single net rate, domestic less foreign: 650 and 200 give 450, a fraction of 0.045. With a
// premium given, the implied volatility is searched first, and the Greeks are then taken at that
// volatility.
void CAdvanceOptionCalc::CalculateBlackScholesRow(int32_t token, int resultRow, int contractRow) {
    PricingInputs in;
    if (!ReadPricingInputs(token, resultRow, contractRow, in)) return;
    const double r = (lDomesticRate - lForeignRate) / 10000.0;
    const bool put = IsPutType(in.type);
    if (!in.premiumMode)
        in.sigma = put ? CUtility::GetPutImpliedVolatility(in.s, in.k, r, in.tSearch, in.premium)
                       : CUtility::GetCallImpliedVolatility(in.s, in.k, r, in.tSearch, in.premium);
    double price = 0;
    // The model reads the type by its first letter, as the search above does.
    CUtility::GetOptionGreeks(in.sigma, r, in.s, in.strikeHundredths, in.t, put ? "PE" : "CE", &in.delta, &in.gamma,
                              &in.theta, &in.vega, &in.rho, &price);
    // With a premium given, the model's price is discarded, so the row goes on showing the premium
    // it was given.
    if (in.premiumMode) in.premium = price;
    WriteResultRow(resultRow, in, true);
}

// Same steps as the Black-Scholes variant, but the two rates go to the currency functions
// separately: 650 and 200 become 0.065 and 0.02.
void CAdvanceOptionCalc::CalculateGarmanKohlhagenRow(int32_t token, int resultRow, int contractRow) {
    PricingInputs in;
    if (!ReadPricingInputs(token, resultRow, contractRow, in)) return;
    const double rd = lDomesticRate / 10000.0;
    const double rf = lForeignRate / 10000.0;
    const bool put = IsPutType(in.type);
    if (!in.premiumMode)
        in.sigma = put ? CUtility::GetCurrencyPutImpliedVolatility(in.s, in.k, rd, rf, in.tSearch, in.premium)
                       : CUtility::GetCurrencyCallImpliedVolatility(in.s, in.k, rd, rf, in.tSearch, in.premium);
    double price = 0;
    if (put)
        CUtility::GetCurrencyPutGreeks(in.s, in.k, rd, rf, in.t, in.sigma, &in.delta, &in.gamma, &in.theta, &in.vega,
                                       &in.rho, &price);
    else
        CUtility::GetCurrencyCallGreeks(in.s, in.k, rd, rf, in.t, in.sigma, &in.delta, &in.gamma, &in.theta, &in.vega,
                                        &in.rho, &price);
    if (in.premiumMode) in.premium = price;
    WriteResultRow(resultRow, in, false);
}

// Writes more than a display: premium, volatility and the "Calculated" cell are what a later
// recalculation reads back, so their format has to stay readable by ReadPricingInputs. A sigma of
// 0.155 is written as 15.5000.
void CAdvanceOptionCalc::WriteResultRow(int resultRow, const PricingInputs& in, bool blackScholes) {
    CListCtrl* results = Results();
    results->SetItemText(resultRow, kResSpot, calctext::Fixed(in.s, in.decimals));
    results->SetItemText(resultRow, kResPremium, calctext::Fixed(in.premium, in.decimals));
    results->SetItemText(resultRow, kResVolatility, calctext::Fixed(in.sigma * 100, 4));
    const double greeks[] = {in.delta, in.gamma, in.theta, in.vega, in.rho};
    // Relies on delta, gamma, theta, vega and rho standing next to each other in the column enum,
    // in the order of this array.
    for (int i = 0; i < 5; ++i) results->SetItemText(resultRow, kResDelta + i, calctext::Fixed(greeks[i], 4));
    results->SetItemText(resultRow, kResValuationDate, in.valuationDate);
    // Black-Scholes shows no foreign rate, though its rate is the domestic less the foreign.
    results->SetItemText(resultRow, kResForeignRate,
                         blackScholes ? std::string("0.0") : calctext::Fixed(lForeignRate / 100.0, 2));
    results->SetItemText(resultRow, kResDomesticRate, calctext::Fixed(lDomesticRate / 100.0, 2));
    results->SetItemText(resultRow, kResCalculated, kOptionValueKinds[in.premiumMode ? 0 : 1]);
}

// Replaces the contract list with the contracts of the typed symbol. Results already calculated
// are kept, and bFirstCheckDone is not reset, so contracts of several searches can gather in one
// results list.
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
    // Held until the list is filled, so that the change notices of new, unticked rows do not
    // remove results with the same tokens.
    bSearching = 1;
    // Must come before FillContractList, which writes lVolatility into the rows as their starting
    // volatility.
    LoadAssetRates(asset.lAssetToken);
    LoadDomesticRate();
    FillEmptyRateEdits();
    FillContractList();
    bSearching = 0;
    RefreshUnderlyingPrice();
}

// Selects contracts by a key made from the edits, then filters what the database returns. No early
// return may come between the two cursor changes, or the wait cursor would stay.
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
    // An empty strike becomes -1, as an empty expiry does above; a typed 123.5 becomes 12350.
    key.lStrikePrice = strike.empty() ? -1 : ToUnits(strike, 100.0);
    const std::string type = GetUpperText(IDC_AOC_OPTION_TYPE);
    // The key takes two characters: "CE" and "PE" go in whole, "ALL" goes in as "AL", and an empty
    // type becomes two blanks.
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
        list->SetItemText(row, 4, calctext::Fixed(s->lStrikePrice / 100.0, decimals));
        list->SetItemText(row, 5, ldbtext::Text(s->cOptionType));
        list->SetItemText(row, kColumnVolatility, calctext::Fixed(lVolatility / 10000.0, 4));
        list->SetItemData(row, static_cast<DWORD_PTR>(static_cast<uint32_t>(s->lToken)));
        // Counted only for inserted rows, so skipped records leave no gaps in the row numbers.
        ++row;
    }
    if (row > 0) list->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    list->SetFocus();
    CUtility::SetCursorShape(IDC_ARROW);
}

// The window and its lists live on while hidden, which is how the results are still there at a
// reopening.
void CAdvanceOptionCalc::Hide() { ShowWindow(SW_HIDE); }

// Left empty so that the Enter key does not close the dialog.
void CAdvanceOptionCalc::OnOK() {}

void CAdvanceOptionCalc::OnCancel() { Hide(); }

// Recalculate comes first because the prefill afterwards clears the symbol, expiry and strike and
// may replace the underlying price.
void CAdvanceOptionCalc::OnReopen() {
    GotoDlgCtrl(&m_SymbolEdit);
    // The results kept while hidden are computed again with today's inputs; they stay until
    // the next first tick.
    Recalculate();
    // Reset before the list is emptied and refilled, so that notices from those changes cannot
    // remove the results just recalculated.
    bFirstCheckDone = 0;
    if (CListCtrl* list = Contracts()) list->DeleteAllItems();
    PrefillFromSelectedContract();
}

// Routes the dialog's controls to their methods. Handled commands return TRUE and do not reach the
// base class; unknown buttons fall through the checks below and end there.
BOOL CAdvanceOptionCalc::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (id) {
        case IDC_AOC_SEARCH: SearchContracts(); return TRUE;
        case IDC_AOC_EXIT: Hide(); return TRUE;
        case IDC_AOC_SELECT_ALL: SelectAll(); return TRUE;
        case IDC_AOC_CLEAR_ALL: ClearAll(); return TRUE;
        case IDC_AOC_MODIFY: ModifyContractRow(); return TRUE;
        case IDC_AOC_REFRESH: RefreshUnderlyingPrice(); return TRUE;
        case IDC_AOC_RECALCULATE: Recalculate(); return TRUE;
        case IDC_AOC_RESET: ResetRates(); return TRUE;
        case IDC_AOC_SAVE: SaveResults(); return TRUE;
        case IDC_AOC_BLACK_SCHOLES: SwitchModel(true); return TRUE;
        case IDC_AOC_GARMAN_KOHLHAGEN: SwitchModel(false); return TRUE;
        case IDC_AOC_FUTURE_EXPIRY:
            // After a spell on the spot price the expiry list has no selection, so the refresh
            // below finds no expiry and leaves the price alone until one is chosen.
            if (CWidgetWnd* expiries = GetDlgItem(IDC_AOC_EXPIRY_LIST)) expiries->EnableWindow(TRUE);
            RefreshUnderlyingPrice();
            return TRUE;
        case IDC_AOC_SPOT_PRICE:
            if (auto* expiries = dynamic_cast<CComboBox*>(GetDlgItem(IDC_AOC_EXPIRY_LIST))) {
                expiries->SetCurSel(-1);
                expiries->EnableWindow(FALSE);
            }
            RefreshUnderlyingPrice();
            return TRUE;
        default: break;
        }
    }
    if (HIWORD(wParam) == EN_SETFOCUS &&
        (id == IDC_AOC_STRIKE || id == IDC_AOC_UNDERLYING_PRICE || id == IDC_AOC_FOREIGN_RATE ||
         id == IDC_AOC_DOMESTIC_RATE)) {
        SetNumberDigits(id);
        return TRUE;
    }
    // The valuation date keeps the "DDMMMYYYY" shape as it is typed (the base's expiry filter
    // works on the focused edit, so the text the program sets is left alone).
    if (id == IDC_AOC_VALUATION_DATE && HIWORD(wParam) == EN_UPDATE) {
        CWidgetWnd* date = GetDlgItem(id);
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        if (date != nullptr && focus != nullptr && focus->GetSafeHwnd() == date->GetSafeHwnd()) OnUpdateExpiryDate();
        return TRUE;
    }
    if (id == IDC_AOC_EXPIRY_LIST && HIWORD(wParam) == CBN_SELCHANGE) {
        RefreshUnderlyingPrice();
        return TRUE;
    }
    if (id == IDC_AOC_INSTRUMENT && HIWORD(wParam) == CBN_SELCHANGE) {
        FillOptionTypeCombo();
        return TRUE;
    }
    return CDialogTemplate::OnCommand(wParam, lParam);
}

// Watches the contract list for two things: a changed item, which may be a tick, and F4, which
// opens the input strip. The item index can be -1 when a change covers all rows, and
// OnContractChanged ignores that.
BOOL CAdvanceOptionCalc::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && static_cast<int>(wParam) == IDC_AOC_CONTRACTS && header->code == LVN_ITEMCHANGED) {
        OnContractChanged(reinterpret_cast<const NMLISTVIEW*>(lParam)->iItem);
        return TRUE;
    }
    if (header != nullptr && static_cast<int>(wParam) == IDC_AOC_CONTRACTS && header->code == LVN_KEYDOWN &&
        reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == kKeyF4) {
        ModifyContractRow();
        return TRUE;
    }
    return CDialogTemplate::OnNotify(wParam, lParam, result);
}

// Receives the message Install posts when the command is used while the dialog already exists.
BOOL CAdvanceOptionCalc::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_REOPEN_CALCULATOR) {
        OnReopen();
        if (result != nullptr) *result = 0;
        return TRUE;
    }
    return CDialogTemplate::OnWndMsg(msg, wParam, lParam, result);
}
