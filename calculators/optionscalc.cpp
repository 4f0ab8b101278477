/*
 * Prices options on a dialog page, either one fully named contract or each security that matches a
 * partly filled form. Calculate drives the work: it validates the fields, reads them into members,
 * fills the blanks from the database, solves the volatility if none was typed, prices with
 * Black-Scholes on the spot or Black-76 on the future, and appends a row of texts to m_Rows. The
 * steps pass their values through members, so their order is fixed. The values list draws from
 * m_Rows on demand, the contract list follows its scrolling, and the saved report is built from
 * the same rows.
 */
#include "calculators/optionscalc.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "ldb/assetrates.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace resources;

namespace {

constexpr const char* kPageBothGiven = "Both Premium and Volatility should not be entered";
constexpr const char* kPageSymbolRequired = "Symbol input is required";
constexpr const char* kPageNotAContract = "Not a valid contract";
constexpr const char* kPageSuspended = "Contract is suspended in the normal market.";
constexpr const char* kPageNoContracts = "No contracts found for the given symbol";
constexpr const char* kPageNotOpened = "Error opening file";
// The order must match the column numbers that OnGetDispInfo turns into row texts.
constexpr const char* kPageValueHeadings[COptionsCalc::kValueColumns] = {
    "Spot Price", "Interest Rate", "Imp Volatility", "Option Price", "Delta",
    "Gamma",      "Theta",         "Vega",           "Rho",          "Future Price"};
// About 0.00274 years. It replaces a zero time to expiry when the volatility is solved.
constexpr double kPageOneDay = 1.0 / 365;
// Underlying tokens from 1 to this value are priced from asset records, others from the market
// record of a contract.
constexpr int32_t kPageLastAssetToken = 1000;
constexpr int32_t kPageFirstOptionToken = 1001;
constexpr int16_t kPageSuspendedStatus = 3;

// The digits each number field keeps as it is typed: integer part, decimals.
struct PageDecimalField {
    int id, integers, decimals;
};
// With 3 and 2 a volatility or rate can reach 999.99; with 7 and 2 a price can reach 9999999.99.
constexpr PageDecimalField kPageDecimalFields[] = {{IDC_OC_SPOT, 7, 2},       {IDC_OC_PREMIUM, 7, 2}, {IDC_OC_FUTURE, 7, 2},
                                           {IDC_OC_VOLATILITY, 3, 2}, {IDC_OC_RATE, 3, 2}};

// Null without a session, so callers test the result before using it.
CRazeVuroDB* PageDb() { return SessionExists() ? gApp.m_pDB : nullptr; }

std::string PageFormat(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The symbol's price: p decimals right-aligned in at least 7 characters.
std::string PageWide(const std::string& symbol, double value) {
    std::string format;
    // Without a session there is no symbol data to ask, and two decimals are used.
    BuildFloatFormat(format, 7, SessionExists() ? gApp.m_Utility.GetSymbolPrecision(symbol) : 2, TRUE);
    return PageFormat(format.c_str(), value);
}

std::string PageDateText(int32_t seconds) {
    char text[16] = {};
    CUtility::SecondsToDateText(seconds, text);
    return text;
}

// The page holds a date only. The expiry's time of day is added so that the result can serve as
// lExpiryDate in a contract key.
int32_t PageExpirySeconds(const std::string& date) {
    int16_t y = 0, m = 0, d = 0;
    return CUtility::AddExpiryTimeOfDay(
        CUtility::DateTimeTextToSeconds(&y, &m, &d, date.c_str(), nullptr, nullptr, nullptr, nullptr));
}

// A typed strike in hundredths, to the nearest: 2.01 is 201.
int32_t PageStrikeHundredths(const std::string& text) { return CUtility::ToHundredths(std::strtod(text.c_str(), nullptr)); }

bool IsAllTypes(const std::string& type) { return strcasecmp(type.c_str(), "ALL") == 0; }

// Any other type is treated as a put by the volatility solver.
bool IsPageCall(const std::string& type) { return type == "CE" || type == "CA"; }

std::string PageCut(const std::string& text, size_t most) { return text.substr(0, std::min(text.size(), most)); }

}  // namespace

COptionsCalc::COptionsCalc() : CPropPageTemplate(IDD_OPTIONS_CALC, 0) { m_SymbolEdit.EnableAutoComplete(1); }

COptionsCalc::~COptionsCalc() = default;

// Null when the control is missing or is not a list, so callers check before use.
CListCtrl* COptionsCalc::Values() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_OC_VALUES)); }
CListCtrl* COptionsCalc::Contracts() const { return dynamic_cast<CListCtrl*>(GetDlgItem(IDC_OC_CONTRACTS)); }

std::string COptionsCalc::Text(int id) const {
    std::string text;
    GetDlgItemText(id, text);
    return text;
}

// Setting the text raises EN_CHANGE. The flag keeps OnCommand from running its typing filter on
// values the page writes itself.
void COptionsCalc::SetText(int id, const std::string& text) {
    m_bWriting = true;
    SetDlgItemText(id, text);
    m_bWriting = false;
}

void COptionsCalc::SetStatus(const std::string& text) { SetText(IDC_OC_STATUS, text); }

// WriteReport reads this field back, so a report carries the time last written here and not the
// moment of saving.
void COptionsCalc::ShowTime() {
    char time[16] = {};
    CUtility::SecondsToTimeText(0, time);
    SetText(IDC_OC_TIME, time);
}

bool COptionsCalc::BlackScholesChecked() const { return IsDlgButtonChecked(IDC_OC_BLACK_SCHOLES) == BST_CHECKED; }
bool COptionsCalc::Black76Checked() const { return IsDlgButtonChecked(IDC_OC_BLACK76) == BST_CHECKED; }

BOOL COptionsCalc::OnInitDialog() {
    CPropPageTemplate::OnInitDialog();
    // The controls keep only the font's handle, so the font is a member that outlives this call;
    // OnClose deletes it.
    m_ListFont.CreateFont(13, 0, 0, 0, FW_MEDIUM, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, FF_SWISS, nullptr);
    if (CListCtrl* contracts = Contracts()) {
        contracts->SetFont(&m_ListFont);
        contracts->InsertColumn(0, "         Contract Details", LVCFMT_CENTER, 155);
        // A disabled header keeps the user from dragging the single column to another width.
        if (CHeaderCtrl* header = contracts->GetHeaderCtrl()) header->EnableWindow(FALSE);
    }
    if (CListCtrl* values = Values()) {
        values->SetFont(&m_ListFont);
        values->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        for (int c = 0; c < kValueColumns; ++c) values->InsertColumn(c, kPageValueHeadings[c], LVCFMT_CENTER, 75);
    }
    ShowTime();
    FillInstrumentCombo(controls::CSF_OPTIONS);
    FillOptionTypeCombo(controls::CSF_OPTIONS);
    // Links the symbol edit to the contracts' symbols, as a change of instrument does.
    EnableContractFields();
    LimitContractFields();
    // Starting at ALL lets a symbol alone list its contracts of both types.
    if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OC_OPTION_TYPE))) types->SelectString(-1, "ALL");
    return TRUE;
}

BOOL COptionsCalc::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // Only typing gets here, not text set by the page. The number fields are trimmed to their
    // digits, and the message still goes on to the base class afterwards.
    if (code == EN_CHANGE && !m_bWriting) {
        for (const PageDecimalField& f : kPageDecimalFields)
            if (f.id == id)
                if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) {
                    // The filter's own correction changes the text again.
                    m_bWriting = true;
                    CUtility::RestrictDecimalInput(edit, f.integers, f.decimals);
                    m_bWriting = false;
                }
    }
    if (code == BN_CLICKED && id == IDC_OC_BLACK_SCHOLES) {
        OnModelClicked(true);
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_OC_BLACK76) {
        OnModelClicked(false);
        return TRUE;
    }
    return CPropPageTemplate::OnCommand(wParam, lParam);
}

BOOL COptionsCalc::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // The casts below depend on the code, so the sender is checked first. Codes not handled here
    // go on to the base class.
    if (hdr != nullptr && static_cast<int>(hdr->idFrom) == IDC_OC_VALUES) {
        bool handled = true;
        switch (hdr->code) {
        case LVN_GETDISPINFO: OnGetDispInfo(reinterpret_cast<NMLVDISPINFO*>(lParam)); break;
        case LVN_ODCACHEHINT: OnCacheHint(); break;
        case NM_CLICK: OnListClick(); break;
        case LVN_KEYDOWN: OnListKeyDown(reinterpret_cast<const NMLVKEYDOWN*>(lParam)); break;
        default: handled = false; break;
        }
        if (handled) {
            if (result != nullptr) *result = 0;
            return TRUE;
        }
    }
    return CPropPageTemplate::OnNotify(wParam, lParam, result);
}

// The page lives inside a sheet, so closing destroys the parent, and the page goes with it. Font
// and rows are released first.
void COptionsCalc::OnClose() {
    m_ListFont.DeleteObject();
    m_Rows.clear();
    if (CWidgetWnd* sheet = GetParent()) sheet->DestroyWindow();
}

// Each model prices from its own underlying, so only that field stays open for typing: spot for
// Black-Scholes, future for Black-76. The results are then worked out again.
void COptionsCalc::OnModelClicked(bool blackScholes) {
    if (CWidgetWnd* spot = GetDlgItem(IDC_OC_SPOT)) spot->EnableWindow(blackScholes);
    if (CWidgetWnd* future = GetDlgItem(IDC_OC_FUTURE)) future->EnableWindow(!blackScholes);
    Calculate();
}

// The rows go first. If the list asks for a text in between, OnGetDispInfo finds the index out of
// range and does nothing. The values list also needs its count set to zero, because it keeps no
// items of its own.
void COptionsCalc::EmptyRows() {
    m_Rows.clear();
    if (CListCtrl* contracts = Contracts()) contracts->DeleteAllItems();
    if (CListCtrl* values = Values()) {
        values->DeleteAllItems();
        values->SetItemCount(0);
    }
}

// The search runs from the top of the combo and takes the first entry that starts with the prefix.
void COptionsCalc::SelectByPrefix(int comboId, const std::string& prefix) {
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(comboId))) combo->SelectString(-1, prefix);
}

// Loads a contract into the page and fills in spot, rate and future, but prices nothing; that
// waits for Calculate.
int COptionsCalc::SetContract(const CONTRACT_SELECTION& contract) {
    for (int id : {IDC_OC_SPOT, IDC_OC_PREMIUM, IDC_OC_VOLATILITY, IDC_OC_RATE}) SetText(id, "");
    const std::string symbol = ldbtext::Text(contract.cSymbol);
    SetText(IDC_OC_SYMBOL, symbol);
    SetText(IDC_OC_EXPIRY, ldbtext::Text(contract.cExpiryDate));
    SetText(IDC_OC_STRIKE, ldbtext::Text(contract.cStrikePrice));
    SetStatus("");
    SetText(IDC_OC_FUTURE, "");
    EmptyRows();
    SelectByPrefix(IDC_OC_OPTION_TYPE, ldbtext::Text(contract.cOptionType));
    SelectByPrefix(IDC_OC_INSTRUMENT, ldbtext::Text(contract.cInstrumentName));
    ShowTime();
    LimitContractFields();
    std::string spot;
    CUtility::GetTokenOfContractTexts(&contract, spot);
    SetText(IDC_OC_SPOT, spot);
    // A rate used earlier on this page takes precedence over the default.
    const double rate = m_dRememberedRate > 0 ? m_dRememberedRate : CUtility::GetDefaultInterestRate();
    SetText(IDC_OC_RATE, PageFormat("%0.2f", rate));
    int32_t futures = 0, price = 0;
    CRazeVuroDB* db = PageDb();
    // Market prices are in hundredths, so 12345 is shown as 123.45. If no future or price is found
    // the field gets "0.00", which GatherMarketInputs later treats like an empty field.
    if (CUtility::LookupFuturesOfOption(contract, &futures) && futures > 0 && db != nullptr &&
        db->GetMarketInfoValue(futures, &price) == 0 && price != 0)
        SetText(IDC_OC_FUTURE, PageWide(symbol, price / 100.0));
    else
        SetText(IDC_OC_FUTURE, "0.00");
    return 1;
}

// Unlike SetContract this leaves the future empty and puts both combos back to their first entry.
// The remembered rate survives the reset.
int COptionsCalc::ResetPage() {
    for (int id : {IDC_OC_SPOT, IDC_OC_PREMIUM, IDC_OC_VOLATILITY, IDC_OC_FUTURE}) SetText(id, "");
    if (m_dRememberedRate > 0)
        SetText(IDC_OC_RATE, PageFormat("%0.2f", m_dRememberedRate));
    else
        SetText(IDC_OC_RATE, PageFormat("%7.2f", static_cast<float>(CUtility::GetDefaultInterestRate())));
    for (int id : {IDC_OC_SYMBOL, IDC_OC_EXPIRY, IDC_OC_STRIKE}) SetText(id, "");
    SetStatus("");
    EmptyRows();
    for (int id : {IDC_OC_OPTION_TYPE, IDC_OC_INSTRUMENT})
        if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(id))) combo->SetCurSel(0);
    ShowTime();
    LimitContractFields();
    return 1;
}

void COptionsCalc::Calculate() {
    // Premium and volatility are each worked out from the other, so only one may be given. The
    // test comes before the resets below, so the previous results stay on the page when it fails.
    if (!Text(IDC_OC_PREMIUM).empty() && !Text(IDC_OC_VOLATILITY).empty()) {
        SetStatus(kPageBothGiven);
        return;
    }
    // ReadPageFields skips empty fields, so whatever is not cleared here would carry over from the
    // last run. m_dVolatility needs no clearing: it is either typed or solved before it is used.
    m_dPremium = m_dInterestRate = m_dSpot = 0;
    m_lStrike = 0;
    m_dYears = m_dYearsForVolatility = m_dFuture = 0;
    // New results count as unsaved, so the next SaveAs starts in the default folder again.
    m_bSavedOnce = 0;
    m_nTopRow = -1;
    EmptyRows();
    SetStatus("");
    if (!ValidateContractFields()) return;
    ReadPageFields();
    // Kept across calculations, and also the rate that the result rows show.
    if (m_dInterestRate != 0) m_dRememberedRate = m_dInterestRate;
    const bool blackScholes = BlackScholesChecked();
    CRazeVuroDB* db = PageDb();
    // Strike, expiry and a single type name one contract, whose token CheckContract has already
    // stored. If one of them is open, the matching securities are listed and priced in turn.
    if (!m_Contract.strike.empty() && !m_Contract.expiry.empty() && !IsAllTypes(m_Contract.optionType)) {
        GatherMarketInputs();
        const double u = blackScholes ? m_dSpot : m_dFuture;
        // A typed volatility is kept as it is; otherwise it is solved from the premium that
        // GatherMarketInputs has just settled.
        if (Text(IDC_OC_VOLATILITY).empty()) m_dVolatility = ImpliedVolatility(m_Contract.optionType, u);
        PriceWithModel(blackScholes, u, m_Contract.optionType);
        AddResultRow(m_Contract.expiry, m_Contract.optionType);
        // A new row can change what is visible without moving the top row. Forgetting the top
        // makes the next FillContractColumn refill the column instead of returning early.
        m_nTopRow = -1;
    } else if (db != nullptr) {
        ldb_contract_key key{};
        ldbtext::SetField(key.cInstrumentName, m_Contract.instrument);
        ldbtext::SetField(key.cSymbol, m_Contract.symbol);
        const bool expiryGiven = !m_Contract.expiry.empty();
        const bool strikeGiven = !m_Contract.strike.empty();
        key.lExpiryDate = expiryGiven ? PageExpirySeconds(m_Contract.expiry) : 0;
        key.lStrikePrice = strikeGiven ? PageStrikeHundredths(m_Contract.strike) : 0;
        ldbtext::SetField(key.cOptionType, m_Contract.optionType);
        LdbSecurityList securities;
        // The last two arguments tell whether expiry and strike narrow the search, so the zeros
        // put in the key for missing values go together with a 0 here.
        if (db->ListSecuritiesByContract(key, securities, expiryGiven ? 1 : 0, strikeGiven ? 1 : 0) != 0 ||
            securities.empty()) {
            SetStatus(kPageNoContracts);
            GotoDlgCtrl(GetDlgItem(IDC_OC_SYMBOL));
            return;
        }
        for (const auto& security : securities) {
            // The helpers read the contract from members, so expiry and token are set before
            // GatherMarketInputs runs for this security.
            m_Contract.expiry = PageDateText(security->lExpiryDate);
            m_lToken = security->lToken;
            const std::string type = ldbtext::Text(security->cOptionType);
            GatherMarketInputs();
            const double u = blackScholes ? m_dSpot : m_dFuture;
            if (Text(IDC_OC_VOLATILITY).empty()) m_dVolatility = ImpliedVolatility(type, u);
            PriceWithModel(blackScholes, u, type);
            AddResultRow(m_Contract.expiry, type);
            m_nTopRow = -1;
        }
    }
    CListCtrl* values = Values();
    if (values == nullptr) return;
    // The first visible row is selected and described in the status line. With no rows,
    // ShowSelectedRow finds the index out of range and leaves the status alone.
    const int top = values->GetTopIndex();
    values->SetItemState(top, LVIS_SELECTED, LVIS_SELECTED);
    if (top != -1) {
        values->SetFocus();
        ShowSelectedRow(top, values->GetItemCount());
    }
}

// Only the symbol is required. A contract is looked up here just when expiry, strike and a single
// type are all given; a looser form passes and is resolved by the search in Calculate.
bool COptionsCalc::ValidateContractFields() {
    if (Text(IDC_OC_SYMBOL).empty()) {
        SetStatus(kPageSymbolRequired);
        GotoDlgCtrl(GetDlgItem(IDC_OC_SYMBOL));
        return false;
    }
    if (!Text(IDC_OC_EXPIRY).empty() && !Text(IDC_OC_STRIKE).empty() && !IsAllTypes(Text(IDC_OC_OPTION_TYPE)))
        return CheckContract();
    return true;
}

// Besides validating, this stores the token that GatherMarketInputs prices from, so the
// single-contract path depends on it having run.
bool COptionsCalc::CheckContract() {
    ldb_contract_key key{};
    ldbtext::SetField(key.cInstrumentName, PageCut(Text(IDC_OC_INSTRUMENT), 6));
    ldbtext::SetField(key.cSymbol, PageCut(Text(IDC_OC_SYMBOL), 10));
    ldbtext::SetField(key.cSeries, "XX");
    key.lExpiryDate = PageExpirySeconds(Text(IDC_OC_EXPIRY));
    key.lStrikePrice = PageStrikeHundredths(Text(IDC_OC_STRIKE));
    ldbtext::SetField(key.cOptionType, PageCut(Text(IDC_OC_OPTION_TYPE), 2));
    key.iCALevel = 0;
    ldb_security_info security{};
    CRazeVuroDB* db = PageDb();
    if (db == nullptr || db->GetSecurityByContract(key, &security, -1) != 0) {
        SetStatus(kPageNotAContract);
        return false;
    }
    if (security.lToken < kPageFirstOptionToken) return true;
    // Entry 0 is the market that decides here; a suspension in the other entries is not looked at.
    if (security.MarketTypes[0].iStatus == kPageSuspendedStatus) {
        SetStatus(kPageSuspended);
        return false;
    }
    m_lToken = security.lToken;
    return true;
}

void COptionsCalc::ReadPageFields() {
    m_Contract.instrument = PageCut(Text(IDC_OC_INSTRUMENT), 6);
    m_Contract.symbol = PageCut(Text(IDC_OC_SYMBOL), 10);
    m_Contract.expiry = PageCut(Text(IDC_OC_EXPIRY), 11);
    m_Contract.strike = PageCut(Text(IDC_OC_STRIKE), 10);
    // Three characters keep "ALL" whole for the test in Calculate, while CheckContract cuts the
    // type to two for its key.
    m_Contract.optionType = PageCut(Text(IDC_OC_OPTION_TYPE), 3);
    // Volatility is typed in percent and kept as a fraction, so 25 becomes 0.25. The interest rate
    // stays in percent and is converted only where a formula needs it.
    const struct {
        int id;
        double* value;
        double scale;
    } numbers[] = {{IDC_OC_SPOT, &m_dSpot, 1},
                   {IDC_OC_FUTURE, &m_dFuture, 1},
                   {IDC_OC_PREMIUM, &m_dPremium, 1},
                   {IDC_OC_VOLATILITY, &m_dVolatility, 100},
                   {IDC_OC_RATE, &m_dInterestRate, 1}};
    for (const auto& n : numbers) {
        const std::string text = Text(n.id);
        // An empty field leaves its member alone, so it keeps the zero set by Calculate and can be
        // filled from the market. Text that is not a number reads as 0.
        if (!text.empty()) *n.value = std::strtod(text.c_str(), nullptr) / n.scale;
    }
}

// Completes the inputs for the contract in m_lToken. What was typed has priority, and the database
// fills the blanks. Without a database the summary stays all zero and the prices fall back to 0.
void COptionsCalc::GatherMarketInputs() {
    CRazeVuroDB* db = PageDb();
    ldb_security_info summary{};
    if (db != nullptr) db->GetSecuritySummaryByToken(m_lToken, &summary);
    // The summary's expiry is the record's maturity date (byte 76).
    m_dYears = CUtility::GetYearsToDate(PageDateText(summary.lMaturityDate).c_str());
    // The solver gets at least one day. m_dYears itself stays 0 on expiry, which makes
    // AddResultRow show the contract as not priced.
    m_dYearsForVolatility = m_dYears == 0 ? kPageOneDay : m_dYears;
    ReadUnderlyingRates(summary.lAssetToken);
    // The units are hundredths of a percent, so 525 is 5.25 percent.
    m_dForeignRate = m_lForeignRateUnits / 100.0;
    const std::string future = Text(IDC_OC_FUTURE);
    if (future.empty() || future == "0.00") LookupFuturePrice();
    if (Text(IDC_OC_SPOT).empty()) {
        // Cleared for each contract, so a failed lookup cannot leave the spot of the one priced
        // before it.
        m_dSpot = 0;
        if (summary.lAssetToken >= 1 && summary.lAssetToken <= kPageLastAssetToken) {
            ldb_asset_info asset{};
            if (db != nullptr && db->GetAssetRecord(summary.lAssetToken, &asset) == 0) m_dSpot = asset.lDealPrice / 100.0;
        } else {
            ldb_market_info market{};
            if (db != nullptr && db->GetMarketInfo(summary.lAssetToken, &market) == 0)
                m_dSpot = market.LastTradedPrice / 100.0;
        }
    }
    // The strike comes from the contract's record, in hundredths. The typed strike only helps to
    // find the contract.
    m_lStrike = summary.lStrikePrice;
    // The order is the typed rate, then the remembered one, then the default, which is remembered
    // in turn. A typed 0 is respected, because the field is then not empty.
    if (!(m_dInterestRate > 0) && Text(IDC_OC_RATE).empty()) {
        m_dInterestRate = CUtility::GetDefaultInterestRate();
        if (m_dRememberedRate != 0)
            m_dInterestRate = m_dRememberedRate;
        else
            m_dRememberedRate = m_dInterestRate;
    }
    // The last traded price stands in for the premium only when neither was typed. With a typed
    // volatility the price is to be computed, so no premium is fetched.
    if (Text(IDC_OC_PREMIUM).empty() && Text(IDC_OC_VOLATILITY).empty()) {
        ldb_market_info market{};
        m_dPremium = db != nullptr && db->GetMarketInfo(m_lToken, &market) == 0 ? market.LastTradedPrice / 100.0 : 0;
    }
    // Still in percent: a rate of 7.00 and a foreign rate of 5.25 give 1.75. It must follow the
    // choice of the rate above.
    m_dCarryRate = m_dInterestRate - m_dForeignRate;
}

void COptionsCalc::LookupFuturePrice() {
    // The futures of the contract being priced: its instrument, symbol and expiry.
    CONTRACT_SELECTION contract{};
    ldbtext::SetField(contract.cMarketLetter, "N");
    ldbtext::SetField(contract.cInstrumentName, m_Contract.instrument);
    ldbtext::SetField(contract.cSymbol, m_Contract.symbol);
    ldbtext::SetField(contract.cSeries, "XX");
    ldbtext::SetField(contract.cExpiryDate, m_Contract.expiry);
    ldbtext::SetField(contract.cStrikePrice, m_Contract.strike);
    ldbtext::SetField(contract.cOptionType, m_Contract.optionType);
    int32_t futures = 0, price = 0;
    CRazeVuroDB* db = PageDb();
    // m_dFuture is written only when both the contract and its price are found; 2512350 becomes
    // 25123.50.
    if (CUtility::LookupFuturesOfOption(contract, &futures) && futures > 0 && db != nullptr &&
        db->GetMarketInfoValue(futures, &price) == 0)
        m_dFuture = price / 100.0;
}

void COptionsCalc::ReadUnderlyingRates(int32_t underlying) {
    // Cleared before the database test, so without a database the foreign rate is zero and the
    // carry rate equals the interest rate.
    m_lForeignRateUnits = 0;
    CRazeVuroDB* db = PageDb();
    if (db == nullptr) return;
    ldb_assetvolforintrate_info source{}, own{};
    ldb_asset_info asset{};
    db->GetAssetVolIntRateFromDB('5', 0, &source);
    db->GetAssetVolIntRateFromDB('4', underlying, &own);
    db->GetAssetInfoFromDB(underlying, &asset);
    // The marker of the general record picks the source: 'U' takes the rate from the underlying's
    // own record, anything else from the asset. The records start zeroed, so if the general one
    // cannot be read the asset's rate is used.
    m_lForeignRateUnits = source.cMarker == 'U' ? CustomForeignRate(own) : AssetForeignRate(asset);
}

// Converts to the solver's units: a strike of 250000 becomes 2500, and a rate of 1.75 percent
// becomes 0.0175. The model is read from the button, so u must be the spot or future chosen by
// that same button.
double COptionsCalc::ImpliedVolatility(const std::string& optionType, double u) const {
    const double k = m_lStrike / 100.0, r = m_dCarryRate / 100.0, t = m_dYearsForVolatility;
    if (BlackScholesChecked())
        return IsPageCall(optionType) ? CUtility::GetCallImpliedVolatility(u, k, r, t, m_dPremium)
                                  : CUtility::GetPutImpliedVolatility(u, k, r, t, m_dPremium);
    return IsPageCall(optionType) ? CUtility::GetFuturesCallImpliedVolatility(u, k, r, t, m_dPremium)
                              : CUtility::GetFuturesPutImpliedVolatility(u, k, r, t, m_dPremium);
}

// Strike and rate are handed over as stored, in hundredths and percent, unlike in
// ImpliedVolatility. The time is the real m_dYears, without the one-day minimum.
void COptionsCalc::PriceWithModel(bool blackScholes, double u, const std::string& optionType) {
    m_Outputs = blackScholes ? PriceBlackScholes(m_dVolatility, m_dCarryRate, u, m_lStrike, m_dYears, optionType)
                             : PriceBlack76(m_dVolatility, m_dCarryRate, u, m_lStrike, m_dYears, optionType);
}

// Cuts and does not round: "12.3456" becomes "12.34". Text without a point is returned whole.
std::string COptionsCalc::CutToTwoDecimals(const std::string& text) {
    const size_t point = text.find('.');
    return point == std::string::npos ? text : text.substr(0, std::min(text.size(), point + 3));
}

// Turns the current members into one row of texts, so the pricing for this contract must be
// finished. A result of 0 means the list did not take the new count; the row stays in m_Rows all
// the same.
int COptionsCalc::AddResultRow(const std::string& expiry, const std::string& optionType) {
    const std::string& symbol = m_Contract.symbol;
    const int p = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(symbol) : 2;
    CalDispData row;
    std::string* t = row.texts;
    t[kInstrument] = m_Contract.instrument;
    t[kSymbol] = symbol;
    t[kExpiry] = expiry;
    char strike[48];
    std::snprintf(strike, sizeof strike, "%.*f", p, m_lStrike / 100.0);
    t[kStrike] = strike;
    t[kOptionType] = optionType;
    t[kSpot] = PageWide(symbol, m_dSpot);
    t[kRate] = CutToTwoDecimals(PageFormat("%f", m_dRememberedRate));
    // Adding 0.005 makes the cut round to the nearest: 0.23456 gives 23.456, then 23.461, shown as
    // 23.46 and not 23.45.
    t[kVolatility] = m_dVolatility == 0 ? "***" : CutToTwoDecimals(PageFormat("%f", m_dVolatility * 100 + 0.005));
    // Without a volatility or time left the model's outputs are not shown: the price column falls
    // back to the premium and the Greeks to "***".
    const bool priced = m_dVolatility != 0 && m_dYears > 0;
    t[kOptionPrice] = PageWide(symbol, priced ? m_Outputs.price : m_dPremium);
    const double greeks[] = {m_Outputs.delta, m_Outputs.gamma, m_Outputs.theta, m_Outputs.vega, m_Outputs.rho};
    // The text indexes from kDelta onward must stay consecutive and in the order of the array
    // above.
    for (int g = 0; g < 5; ++g)
        t[kDelta + g] = priced ? PageFormat("%5.4f", CUtility::RoundTo4Decimals(greeks[g])) : std::string("***");
    t[kYears] = PageFormat("%f", m_dYears);
    t[kFuture] = PageWide(symbol, m_dFuture);
    const int before = static_cast<int>(m_Rows.size());
    // The row is stored before the count grows, because the list may ask for the new row's text as
    // soon as it knows of it.
    m_Rows.push_back(std::move(row));
    CListCtrl* values = Values();
    // An owner-data list holds no items of its own: its count is the rows'.
    if (values == nullptr || !values->SetItemCount(before + 1)) return 0;
    return 1;
}

// The list calls this for each cell it draws. Requests without a text buffer or for a row that no
// longer exists are ignored.
void COptionsCalc::OnGetDispInfo(NMLVDISPINFO* info) {
    if (info == nullptr || !(info->item.mask & LVIF_TEXT) || info->item.pszText == nullptr) return;
    const int item = info->item.iItem;
    if (item < 0 || item >= static_cast<int>(m_Rows.size())) return;
    const CalDispData& row = m_Rows[static_cast<size_t>(item)];
    const int column = info->item.iSubItem;
    std::string text;
    // Columns 1 to 8 are consecutive texts from kRate, so column 4 is kRate + 3. The two
    // underlying prices sit at the ends, and the one the checked model does not use shows 0.00.
    if (column == 0)
        text = BlackScholesChecked() ? row.texts[kSpot] : "0.00";
    else if (column >= 1 && column <= 8)
        text = row.texts[kRate + column - 1];
    else if (column == 9)
        text = Black76Checked() ? row.texts[kFuture] : "0.00";
    else
        return;
    // One character is kept for the terminator: a buffer of 260 takes 259. The lower bound of 1
    // keeps the unsigned subtraction from wrapping when the size is zero or negative.
    const size_t room = static_cast<size_t>(std::max(info->item.cchTextMax, 1)) - 1;
    std::memcpy(info->item.pszText, text.c_str(), std::min(text.size(), room));
    info->item.pszText[std::min(text.size(), room)] = '\0';
}

// Nothing is cached here. The hint arrives when the list's visible range changes, which makes it
// the signal to bring the contract column to the same rows.
void COptionsCalc::OnCacheHint() {
    CListCtrl* values = Values();
    if (values != nullptr && values->GetItemCount() > 0) FillContractColumn(values->GetTopIndex());
}

void COptionsCalc::FillContractColumn(int top) {
    // Hints can repeat for the same position, and the column is rebuilt only when the top row has
    // moved or was reset to -1.
    if (top == m_nTopRow) return;
    m_nTopRow = top;
    CListCtrl* contracts = Contracts();
    if (contracts == nullptr) return;
    contracts->DeleteAllItems();
    // Stops at the last row when fewer than kContractRows remain below the top, so the column may
    // be partly empty.
    for (int i = 0; i < kContractRows && top + i < static_cast<int>(m_Rows.size()); ++i) {
        const CalDispData& row = m_Rows[static_cast<size_t>(top + i)];
        char text[96];
        std::snprintf(text, sizeof text, "  %s  %10s  %-3s", row.texts[kExpiry].c_str(), row.texts[kStrike].c_str(),
                      row.texts[kOptionType].c_str());
        LVITEM item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = i;
        item.iImage = i;
        item.pszText = text;
        contracts->InsertItem(&item);
    }
}

void COptionsCalc::ShowSelectedRow(int index, int count) {
    // The callers rely on this test: a list without selection passes -1, and a key at either end
    // passes a row before the first or after the last. The status text then stays as it was.
    if (index < 0 || count < 0 || index >= static_cast<int>(m_Rows.size())) return;
    const CalDispData& row = m_Rows[static_cast<size_t>(index)];
    char counter[64];
    // The index counts from zero, so index 0 of 12 reads "(1 of 12 Contracts )".
    std::snprintf(counter, sizeof counter, "(%d of %d Contracts )", index + 1, count);
    SetStatus("Selected Contract:  " + row.texts[kInstrument] + "  " + row.texts[kSymbol] + "  " + row.texts[kExpiry] +
              "  " + row.texts[kStrike] + "  " + row.texts[kOptionType] + "  " + counter);
}

void COptionsCalc::OnListClick() {
    CListCtrl* values = Values();
    if (values == nullptr) return;
    ShowSelectedRow(values->GetNextItem(-1, LVNI_SELECTED), values->GetItemCount());
}

// The message comes before the list moves its selection, so the row the key will lead to is worked
// out here from the old one.
void COptionsCalc::OnListKeyDown(const NMLVKEYDOWN* key) {
    CListCtrl* values = Values();
    if (key == nullptr || values == nullptr) return;
    const int s = values->GetNextItem(-1, LVNI_SELECTED);
    if (s < 0) return;
    const int t = values->GetTopIndex(), n = values->GetItemCount();
    int row;
    switch (key->wVKey) {
    case VK_UP: row = s - 1; break;
    case VK_DOWN: row = s + 1; break;
    // Page Up goes to the top visible row, or five rows up when already there. With the top at 10,
    // row 12 goes to 10 and row 10 to 5, never below 0.
    case VK_PRIOR: row = std::max(s > t ? t : s - 5, 0); break;
    // Page Down mirrors this with a page of five: with the top at 10, row 12 goes to 15 and row 15
    // to 20, held at the last row.
    case VK_NEXT: row = s < t + 5 ? t + 5 : s + 5; row = row >= n ? n - 1 : row; break;
    default: return;
    }
    ShowSelectedRow(row, n);
}

void COptionsCalc::SaveAs() {
    std::string folder;
    // The default folder is offered only for the first save after a calculation; later the folder
    // stays empty and the choice is left to the dialog. Creating the folder reports through ec, so
    // a failure does not throw.
    if (!m_bSavedOnce) {
        folder = CUtility::ToLocalPath(CUtility::GetPath(1, 3));
        std::error_code ec;
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    }
    const std::string name =
        std::string("Calculations_opt") + (BlackScholesChecked() ? "_Blackscholes" : "_Black76") + ".txt";
    CFileDialog dialog(FALSE, "txt", name.c_str(), OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                       "Text Files(*.TXT)|*.txt|Word Files(*.DOC)|*.doc|All files(*.*)|*.*||", this);
    dialog.m_ofn.lpstrInitialDir = folder;
    if (dialog.DoModal() != IDOK) return;
    // Mode "w" empties an existing file; the dialog's overwrite prompt has asked for that
    // beforehand.
    std::FILE* file = std::fopen(dialog.GetPathName().c_str(), "w");
    if (file == nullptr) {
        SetStatus(kPageNotOpened);
        return;
    }
    WriteReport(file);
    m_bSavedOnce = 1;
    std::fclose(file);
}

// The caller opens and closes the file. The date is today's, while the time is the text on the
// page.
void COptionsCalc::WriteReport(std::FILE* file) const {
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    const std::string text = ReportText(PageDateText(today), PageCut(Text(IDC_OC_TIME), 9));
    std::fwrite(text.data(), 1, text.size(), file);
}

// Built from the stored row texts alone, so it repeats the computed values and prices nothing.
// Spot and future are both printed whichever model is checked, unlike in the list.
std::string COptionsCalc::ReportText(const std::string& today, const std::string& time) const {
    const std::string dashes(59, '-');
    const std::string closing(43, '-');
    std::string out = "\t\t\tOPTIONS DATA\n" + dashes + "\n";
    out += "\t Data As Of\t Date: " + today + "\tTime: " + time + "\n" + dashes + "\n";
    auto line = [&out](const char* label, const std::string& value) { out += std::string(label) + value + "\n"; };
    for (const CalDispData& row : m_Rows) {
        const std::string* t = row.texts;
        line("\tInstrument Name\t: ", t[kInstrument]);
        line("\tSymbol\t\t: ", t[kSymbol]);
        line("\tExpiry Date\t: ", t[kExpiry]);
        line("\tStrike Price\t: ", t[kStrike]);
        line("\tOption Type\t: ", t[kOptionType]);
        line("\tSpot Price\t: ", t[kSpot]);
        line("\tInterest Rate\t: ", t[kRate]);
        line("\tFuture Price\t: ", t[kFuture]);
        // The test for a priced row is repeated from the texts: "***" reads as 0, so a row without
        // volatility counts as not priced. The years have no column in the list, but are stored in
        // the row for this test.
        const double volatility = std::strtod(t[kVolatility].c_str(), nullptr);
        const double years = std::strtod(t[kYears].c_str(), nullptr);
        const bool priced = volatility != 0 && years > 0;
        line("\tImp Volatility\t: ", volatility != 0 ? t[kVolatility] : std::string("***"));
        line("\tOption Price\t: ", t[kOptionPrice]);
        const char* greeks[] = {"\tDelta\t\t: ", "\tGamma\t\t: ", "\tTheta\t\t: ", "\tVega\t\t: ", "\tRho\t\t: "};
        for (int g = 0; g < 5; ++g) line(greeks[g], priced ? t[kDelta + g] : std::string("***"));
        out += dashes + "\n";
    }
    out += "\n\t\t\t" + closing + "\n\t\t\t\tEnd of Report" + "\n\t\t\t" + closing;
    return out;
}
