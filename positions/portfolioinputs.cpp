// The scenario builder's add-contract and position-input dialogs.
#include "positions/portfolioinputs.h"

#include <cstdio>
#include <cstring>

#include "controls/contractfields.h"
#include "controls/gedit.h"
#include "ldb/rdmdb.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "positions/portfolioparts.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace {

// Turns what is typed in two small dialogs into contract and position data for the scenario
// builder. The add-contract dialog gathers five identifying texts, looks them up in the database
// and closes only when a token is found, leaving the contract in its public members in stored
// form. The position-input dialog starts from a copy of one row, shows seven figures in restricted
// edits, and fills a separate output row once the blank-field checks pass. In both, the caller may
// read the results only after IDOK. Prices are shown with the symbol's own number of decimals,
// which this helper formats.
std::string FixedText(double value, int decimals) {
    std::string format;
    BuildFloatFormat(format, -1, decimals, FALSE);
    char text[48] = {};
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

}  // namespace

// ---- add contract ----

CPortfolioMonitorAddContSB::CPortfolioMonitorAddContSB(CWidgetWnd* parent)
    : CDialogTemplate(resources::IDD_PORTFOLIO_ADD_CONTRACT, parent) {}

BOOL CPortfolioMonitorAddContSB::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    FillInstrumentCombo(controls::CSF_FUTURES | controls::CSF_OPTIONS);
    EnableContractFields();
    LimitContractFields();
    if (auto* symbol = dynamic_cast<CEdit*>(GetDlgItem(controls::IDC_CS_SYMBOL))) symbol->SetLimitText(10);
    if (auto* strike = dynamic_cast<CEdit*>(GetDlgItem(controls::IDC_CS_STRIKE))) strike->SetLimitText(10);
    OnSelChangeInstrument();
    FillOptionTypeCombo(controls::CSF_OPTIONS);
    return TRUE;
}

BOOL CPortfolioMonitorAddContSB::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == 1237 && HIWORD(wParam) == BN_CLICKED) {
        OnAdd();
        return TRUE;
    }
    // The base class handles the change first, because the test below reads whether the option
    // type box is enabled, and that must already reflect the newly chosen instrument.
    const BOOL done = CDialogTemplate::OnCommand(wParam, lParam);
    // An option instrument offers "CE" and "PE", "CE" chosen; a future none.
    if (LOWORD(wParam) == controls::IDC_CS_INSTRUMENT && HIWORD(wParam) == CBN_SELCHANGE) {
        auto* option = dynamic_cast<CComboBox*>(GetDlgItem(controls::IDC_CS_OPTION_TYPE));
        if (option != nullptr && option->IsWindowEnabled()) FillOptionTypeCombo(controls::CSF_OPTIONS);
        else if (option != nullptr) option->ResetContent();
    }
    return done;
}

int32_t CPortfolioMonitorAddContSB::LookupContractToken(const std::string& instrument, const std::string& symbol,
                                                        const std::string& expiry, const std::string& optionType,
                                                        const std::string& strike, ldb_security_info* sec) {
    if (gApp.m_pDB == nullptr) return -1;
    // The key uses the database's conventions for absent parts: -1 for no expiry or strike and
    // "XX" for no option type. A future therefore gets strike -1 and type "XX", while an option
    // with strike "4500" gets 450000, the price in hundredths.
    ldb_contract_key key{};
    pmparts::CopyText(key.cInstrumentName, instrument);
    pmparts::CopyText(key.cSymbol, symbol);
    std::memcpy(key.cSeries, "XX", 2);
    key.lExpiryDate = expiry.empty() ? -1 : pmparts::ExpirySeconds(expiry);
    key.lStrikePrice = strike.empty() || strike == "-1" ? -1 : CPortfolioPositionBuilder::TextToHundredths(strike);
    pmparts::CopyText(key.cOptionType, optionType.empty() ? std::string("XX") : optionType);
    int32_t token = 0;
    if (gApp.m_pDB->GetSecurityToken(key, &token) != LDB_OK) return -1;
    ldb_security_info found{};
    // Details are fetched only after the token was found, and they reach the caller only if it
    // passed a place for them.
    gApp.m_pDB->GetSecurityStatus(&key, &found);
    if (sec != nullptr) *sec = found;
    return token;
}

void CPortfolioMonitorAddContSB::OnAdd() {
    // Zero marks no contract, so a failed attempt cannot leave an earlier token behind; the caller
    // ignores the dialog when this is 0.
    m_lToken = 0;
    m_strInstrument = GetUpperText(controls::IDC_CS_INSTRUMENT);
    m_strSymbol = GetUpperText(controls::IDC_CS_SYMBOL);
    m_strExpiry = GetUpperText(controls::IDC_CS_EXPIRY);
    m_strStrike = pmparts::Trim(GetUpperText(controls::IDC_CS_STRIKE));
    m_strOptionType = GetUpperText(controls::IDC_CS_OPTION_TYPE);
    ldb_security_info sec{};
    const int32_t token = LookupContractToken(m_strInstrument, m_strSymbol, m_strExpiry, m_strOptionType, m_strStrike, &sec);
    // The dialog stays open after a failed lookup, so the user can correct the fields and try
    // again.
    if (token == -1) {
        AfxMessageBox("Invalid Contract", MB_OK);
        return;
    }
    m_lToken = token;
    // From here the members hold the database's form instead of the typed one: a typed strike of
    // "4500" becomes "450000", and a blank strike becomes whatever number the record carries.
    m_strStrike = std::to_string(sec.lStrikePrice);
    m_strOptionType = pmparts::Field(sec.cOptionType, sizeof sec.cOptionType);
    m_strExpiry = pmparts::DateText(sec.lExpiryDate);
    EndDialog(IDOK);
}

// ---- position input ----

CPortfolioMonitorInputDlg::CPortfolioMonitorInputDlg(const ST_NET_POS_DATA& row, CWidgetWnd* parent)
    : CDialog(resources::IDD_PORTFOLIO_INPUT, parent), m_input(row) {}

CPortfolioMonitorInputDlg::~CPortfolioMonitorInputDlg() = default;

int CPortfolioMonitorInputDlg::GetInstrumentCode(const std::string& name) {
    if (name.empty() || gApp.m_pDB == nullptr) return -1;
    ldb_instrument_info info{};
    // The name must pass validation before its number is read; failure of either call gives -1,
    // the same answer as an empty name.
    if (gApp.m_pDB->ValidateInstrument(name, &info) != 0) return -1;
    return gApp.m_pDB->GetInstrumentInfo(name.c_str(), &info) == 0 ? info.iInstrumentNumber : -1;
}

BOOL CPortfolioMonitorInputDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Makes Enter press button 1035, the one OnCommand answers by checking and accepting the
    // figures.
    SetDefID(1035);
    const int decimals = gApp.m_Utility.GetSymbolPrecision(m_input.strSymbol);
    struct Field {
        int id;
        int mode;
        int limit;
        int integers, fraction;  // decimal edits only
    };
    // Each entry gives control id, edit mode, character limit, then whole and fractional digits.
    // Volatility (1217) has four decimals whatever the symbol; the prices use the symbol's
    // precision.
    const Field fields[] = {{1213, GEM_DIGITS, 9, 0, 0},          {1214, GEM_DECIMAL, 10, 7, decimals},
                            {1215, GEM_DIGITS, 9, 0, 0},          {1216, GEM_DECIMAL, 10, 7, decimals},
                            {1219, GEM_DECIMAL, 10, 7, decimals}, {1217, GEM_DECIMAL, 8, 3, 4},
                            {1218, GEM_DIGITS, 3, 0, 0}};
    for (const Field& f : fields) {
        auto edit = std::make_unique<CGEdit>(f.mode);
        // An edit that cannot be attached is dropped here and its control left as it was; the
        // attached ones are owned by m_edits and live as long as the dialog.
        if (!edit->SubclassDlgItem(static_cast<UINT>(f.id), this)) continue;
        edit->EnablePaste(FALSE);
        edit->SetLimitText(f.limit);
        if (f.mode == GEM_DECIMAL) edit->EnableDecimalPart()->SetDecimalDigits(f.integers, f.fraction);
        m_edits.push_back(std::move(edit));
    }
    SetDlgItemText(1213, std::to_string(m_input.lBuyQty));
    SetDlgItemText(1214, FixedText(m_input.dBuyAvgPrice, decimals));
    SetDlgItemText(1215, std::to_string(m_input.lSellQty));
    SetDlgItemText(1216, FixedText(m_input.dSellAvgPrice, decimals));
    SetDlgItemText(1219, FixedText(m_input.dLastTradedPrice, decimals));
    SetDlgItemText(1217, FixedText(m_input.dImpliedVolatility, 4));
    SetDlgItemText(1218, std::to_string(m_input.iDaysToExpiry));
    // Codes up to 1000 are treated as futures. The test also catches -1, so an instrument that is
    // not found has its volatility field emptied and disabled too.
    if (GetInstrumentCode(m_input.strInstrument) <= 1000) {
        // A future has no volatility to enter.
        SetDlgItemText(1217, "");
        if (CWidgetWnd* iv = GetDlgItem(1217)) iv->EnableWindow(FALSE);
    }
    return TRUE;
}

BOOL CPortfolioMonitorInputDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == 1035 && HIWORD(wParam) == BN_CLICKED) {
        CheckAndAccept();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPortfolioMonitorInputDlg::CheckAndAccept() {
    auto text = [&](int id) {
        std::string t;
        GetDlgItemText(id, t);
        return pmparts::Trim(t);
    };
    const std::string buyQty = text(1213), buyAvg = text(1214), sellQty = text(1215), sellAvg = text(1216);
    const std::string ltp = text(1219), iv = text(1217), days = text(1218);
    // Every condition is evaluated at once, but only the first failing one is reported, in field
    // order. LTP and IV may both be blank but not both filled: a row opened with both showing
    // needs one cleared before it is accepted.
    const struct {
        bool failed;
        const char* message;
    } checks[] = {
        {buyQty.empty(), "Buy Qty field cannot be blank."},
        {buyAvg.empty(), "Buy Avg. Price field cannot be blank."},
        {sellQty.empty(), "Sell Qty field cannot be blank."},
        {sellAvg.empty(), "Sell Avg. Price field cannot be blank."},
        {!ltp.empty() && !iv.empty(), "Either LTP or IV field should be blank."},
        {days.empty(), "Days to expiry field cannot be blank."},
    };
    for (const auto& c : checks)
        if (c.failed) {
            SetDlgItemText(1105, c.message);
            return;
        }
    m_output.lBuyQty = std::atoi(buyQty.c_str());
    m_output.dBuyAvgPrice = std::atof(buyAvg.c_str());
    m_output.lSellQty = std::atoi(sellQty.c_str());
    m_output.dSellAvgPrice = std::atof(sellAvg.c_str());
    // A blank price or volatility is passed on as 0, which the scenario code reads as not entered.
    m_output.dLastTradedPrice = ltp.empty() ? 0 : std::atof(ltp.c_str());
    m_output.dImpliedVolatility = iv.empty() ? 0 : std::atof(iv.c_str());
    // The edit takes at most three digits, so the largest value, 999, fits the 16-bit field.
    m_output.iDaysToExpiry = static_cast<int16_t>(std::atoi(days.c_str()));
    EndDialog(IDOK);
}
