/*
 * Runs a modeless dialog that takes a futures contract's price, yield or cost of carry as typed
 * and works out the other two. Install hooks it to a menu command, and the session's dialog slot
 * keeps it to one at a time. Fields are filled by hand or by a contract that arrives as a window
 * message and is completed from the local database. Calculating looks up the contract, then checks
 * blanks, date formats and date order, and only then builds the terms object that does the
 * arithmetic. The price is the pivot: a typed yield or carry is first turned into a price.
 */
#include "calculators/priceyieldcalc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>

#include "calculators/priceyieldterms.h"
#include "controls/contractfields.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "marketwatch/marketwatch.h"
#include "orderentry/otinitiator.h"
#include "orders/ordertext.h"
#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/messages.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

using namespace resources;

namespace {

// The one instrument the dialog offers; FillFromContract drops a request for another.
constexpr const char* kInstrument = "FUTIRC";
// OnCalculate reads the position in the list, not the text: 1 is daily, 2 continuous, anything
// else simple. Keep the order in step with it.
constexpr const char* kMethods[] = {"Simple Interest", "Daily Compounding", "Continuous Compounding"};

// A code without a text, kNoError among them, gives an empty string, which clears the status line
// when shown.
const char* MessageOf(int code) {
    switch (code) {
    case CPriceYieldCalc::kBlank: return "Field can not be blank.";
    case CPriceYieldCalc::kNotADate: return "Not a valid date.";
    case CPriceYieldCalc::kSettlementExpiryNotAfterExpiry:
        return "Settlement Expiry Date should not be less than equal to Expiry Date.";
    case CPriceYieldCalc::kSettlementExpiryNotBeforeMaturity:
        return "Settlement Expiry Date should be less than Maturity Date.";
    case CPriceYieldCalc::kMaturityBeforeToday: return "Maturity Date should not be less than Current Date.";
    case CPriceYieldCalc::kMaturityNotAfterExpiry: return "Maturity Date should be greater than Expiry Date.";
    case CPriceYieldCalc::kTradeNotBeforeMaturity: return "Trade Date should be less than Maturity Date.";
    case CPriceYieldCalc::kTradeAfterExpiry: return "Trade Date should be less than equal to Expiry Date.";
    case CPriceYieldCalc::kSettlementNotBeforeMaturity: return "Settlement Date should be less than Maturity Date.";
    case CPriceYieldCalc::kSettlementNotAfterTrade:
        return "Settlement Date should not be less than equal to Trade Date.";
    case CPriceYieldCalc::kNoContract: return "Not a valid contract.";
    case CPriceYieldCalc::kSettlementNotBeforeSettlementExpiry:
        return "Settlement Date should be less than Settlement Expiry Date.";
    default: return "";
    }
}

// The digits each number field keeps as it is typed: integer part, decimals.
struct DecimalField {
    int id, integers, decimals;
};
// These limits act on typing only. Results go through ShowNumber and may be longer, such as a
// price with four decimals.
constexpr DecimalField kDecimalFields[] = {
    {IDC_PYC_UNDERLYING_PRICE, 7, 2}, {IDC_PYC_COUPON, 2, 2}, {IDC_PYC_PRICE, 7, 2},
    {IDC_PYC_YIELD, 3, 4},            {IDC_PYC_CARRY, 2, 4},
};

// Takes the array itself, so a plain pointer will not compile here. The trimming lets
// FillFromContract test for a blank field with empty().
template <size_t N>
std::string Field(const char (&field)[N]) {
    return ordertext::Trimmed(ordertext::Text(field));
}

// Gives dates a form that can be compared with < and ==; the year, month and day variables are
// needed by the call and then dropped.
int32_t DateSeconds(const std::string& date) {
    int16_t y = 0, m = 0, d = 0;
    return CUtility::DateTimeTextToSeconds(&y, &m, &d, date.c_str(), nullptr, nullptr, nullptr, nullptr);
}

// The format must take exactly one double. A result over 63 characters is cut, not overrun.
std::string Fixed(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// The security of instrument, symbol and expiry text ("DDMMMYYYY") as futures keep them.
bool FindFutures(const std::string& instrument, const std::string& symbol, const std::string& expiry,
                 const std::string& strike, const std::string& optionType, ldb_security_info* security) {
    // Without a session or a database the contract counts as not found, so callers need no
    // separate check.
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    if (db == nullptr) return false;
    ldb_contract_key key{};
    ordertext::Put(key.cInstrumentName, instrument);
    ordertext::Put(key.cSymbol, symbol);
    ordertext::Put(key.cSeries, "XX");
    // The field holds a date alone, while the key's expiry carries a time of day, so it is added
    // before the lookup.
    key.lExpiryDate = CUtility::AddExpiryTimeOfDay(DateSeconds(expiry));
    // Both an empty strike and the text "-1" mean no strike, and the key holds that as -1.
    // FindContract relies on this by passing empty texts.
    if (strike.empty() || strike == "-1") {
        key.lStrikePrice = -1;
    } else {
        // The conversion changes its argument in place, so it works on a copy of the caller's
        // text.
        std::string digits = strike;
        CUtility::PriceTextToDigits(digits);
        key.lStrikePrice = static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
    }
    ordertext::Put(key.cOptionType, optionType.empty() ? std::string("XX") : optionType);
    key.iCALevel = -1;
    return db->GetSecurityByContract(key, security, 0) == 0;
}

}  // namespace

CPriceYieldCalc::CPriceYieldCalc(CWidgetWnd* parent) : CDialog(IDD_PRICE_YIELD_CALC, parent) {
    for (CGEdit& edit : m_DateEdits) edit.m_calendarDialog = 1;
}

CPriceYieldCalc::~CPriceYieldCalc() {
    if (SessionExists()) gApp.ClearDialog(this);
}

// The dialog is created on the heap without a parent and owns itself from then on: Close arranges
// its deletion. Answering true when one is already open marks the command as handled.
void CPriceYieldCalc::Install() {
    VEVARORADEre::SetCommandTarget(ID_PRICE_YIELD_CALCULATOR, [](CWnd*, int) {
        // One at a time: while it is open the command does nothing.
        if (Open() != nullptr) return true;
        auto* dialog = new CPriceYieldCalc(nullptr);
        if (!dialog->Create(IDD_PRICE_YIELD_CALC, nullptr)) {
            // OnInitDialog may already have put the dialog in its slot, so the slot is cleared
            // before the object goes; otherwise Open would return a dangling pointer.
            if (SessionExists()) gApp.ClearDialog(dialog);
            delete dialog;
            return false;
        }
        dialog->ShowWindow(SW_SHOWNORMAL);
        return true;
    });
}

// Null without a session, with an empty slot, or when the slot holds a dialog of another class.
CPriceYieldCalc* CPriceYieldCalc::Open() {
    return SessionExists() ? dynamic_cast<CPriceYieldCalc*>(gApp.GetDialog(kDialogSlot)) : nullptr;
}

BOOL CPriceYieldCalc::OnInitDialog() {
    CDialog::OnInitDialog();
    if (SessionExists()) gApp.SetDialog(kDialogSlot, this, this);
    if (auto* instrument = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PYC_INSTRUMENT))) {
        instrument->ResetContent();
        instrument->AddString(kInstrument);
        instrument->SetCurSel(0);
    }
    if (m_SymbolEdit.SubclassDlgItem(IDC_PYC_SYMBOL, this)) {
        m_SymbolEdit.LimitText(10);
        m_SymbolEdit.EnableAutoComplete(1);
        // This combo is created without WS_VISIBLE and serves only as the word list for the
        // symbol's auto-completion. The member owns it, so it outlives this method while the edit
        // refers to it.
        m_pSymbols.reset(new CComboBox);
        if (m_pSymbols->Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 0, 10, 10}, this, 0xFFFF)) {
            controls::FillSymbolList(*m_pSymbols, 1);
            m_SymbolEdit.SetAutoCompleteCombo(m_pSymbols.get());
        }
    }
    // Paired by index with m_DateEdits, whose size drives the loop: a date edit added there needs
    // its id here.
    const int dates[] = {IDC_PYC_EXPIRY, IDC_PYC_MATURITY, IDC_PYC_TRADE_DATE, IDC_PYC_SETTLEMENT_DATE,
                         IDC_PYC_SETTLEMENT_EXPIRY};
    for (size_t i = 0; i < m_DateEdits.size(); ++i) {
        if (!m_DateEdits[i].SubclassDlgItem(static_cast<UINT>(dates[i]), this)) continue;
        m_DateEdits[i].SetNotifyAllKeys(0);
        m_DateEdits[i].SetInputMode(GEM_DATE);
    }
    if (auto* methods = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PYC_METHOD))) {
        for (const char* m : kMethods) methods->AddString(m);
        methods->SetCurSel(0);
    }
    CheckRadioButton(IDC_PYC_SOLVE_PRICE, IDC_PYC_SOLVE_YIELD, IDC_PYC_SOLVE_PRICE);
    CheckDlgButton(IDC_PYC_SOLVE_CARRY, BST_UNCHECKED);
    SolveFor(IDC_PYC_SOLVE_PRICE);
    RequestSelectedContract();
    return TRUE;
}

// Asks the first visible market watch for its contract and stops there. Nothing is read from the
// call itself: a contract reaches the dialog as WM_OPEN_WINDOW, handled in WindowProc. With no
// visible watch the fields stay as they are.
void CPriceYieldCalc::RequestSelectedContract() {
    if (!SessionExists()) return;
    for (int slot = 0; slot < kMaxWindowSlots; ++slot) {
        CWnd* watch = gApp.GetWindow(WT_MARKET_WATCH, slot);
        if (watch == nullptr || !CUtility::IsVisibleWindow(watch)) continue;
        watch->SendMessage(WM_ORDER_FROM_WATCH, 0, 0);
        return;
    }
}

// The chosen button marks the value the dealer types, not the one computed. With the price button,
// the price field opens while yield and carry are disabled and later filled by OnCalculate.
// Validate skips disabled fields, so the enabling here also decides which of the three must not be
// blank. Old values in all three are emptied.
void CPriceYieldCalc::SolveFor(int radio) {
    const std::pair<int, int> fields[] = {
        {IDC_PYC_SOLVE_PRICE, IDC_PYC_PRICE}, {IDC_PYC_SOLVE_YIELD, IDC_PYC_YIELD}, {IDC_PYC_SOLVE_CARRY, IDC_PYC_CARRY}};
    for (const auto& [button, field] : fields) {
        CheckDlgButton(button, button == radio ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemText(field, "");
        if (CWidgetWnd* edit = GetDlgItem(field)) edit->EnableWindow(button == radio);
    }
}

std::string CPriceYieldCalc::Text(int id) const {
    std::string text;
    GetDlgItemText(id, text);
    return text;
}

void CPriceYieldCalc::ShowNumber(int id, const std::string& text) {
    // The typing filter is for the dealer's keys: a result keeps all its decimals.
    m_bWriting = true;
    // The edit sends EN_UPDATE before this call returns, so the flag has to be up around it;
    // without it OnCommand would apply the typing limits to the result.
    SetDlgItemText(id, text);
    m_bWriting = false;
}

// Text that does not begin with a number reads as 0.
double CPriceYieldCalc::Number(int id) const { return std::strtod(Text(id).c_str(), nullptr); }

// Enter calculates and leaves the dialog open, because the base class's OnOK is not called.
void CPriceYieldCalc::OnOK() { OnCalculate(); }

void CPriceYieldCalc::OnCancel() { Close(); }

// The flag stops a second pass if destroying the window leads back here. The slot is emptied first
// so that Open no longer finds a dialog on its way out. Deletion waits until idle because this
// usually runs inside one of the dialog's own message handlers.
void CPriceYieldCalc::Close() {
    if (m_bClosing) return;
    m_bClosing = true;
    if (SessionExists()) gApp.ClearDialog(this);
    DestroyWindow();
    if (SessionExists()) gApp.m_Utility.FocusDefaultWindow();
    platform::DeleteWhenIdle(this);
}

BOOL CPriceYieldCalc::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (code == EN_UPDATE) {
        if (m_bWriting) return TRUE;
        for (const DecimalField& f : kDecimalFields)
            if (f.id == id)
                if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id)))
                    CUtility::RestrictDecimalInput(edit, f.integers, f.decimals);
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_PYC_CALCULATE: OnCalculate(); return TRUE;
        case IDC_PYC_SOLVE_PRICE:
        case IDC_PYC_SOLVE_YIELD:
        case IDC_PYC_SOLVE_CARRY: SolveFor(id); return TRUE;
        case IDCANCEL: OnCancel(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Tab is caught before the dialog moves the focus, so GetFocus still gives the field being left.
// The following date is overwritten even if it was typed, and emptied when the first is empty. The
// key is then passed on so that the focus moves as usual.
BOOL CPriceYieldCalc::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
        // Leaving a date that another follows fills that one with the next working day.
        const std::pair<int, int> follows[] = {{IDC_PYC_EXPIRY, IDC_PYC_SETTLEMENT_EXPIRY},
                                               {IDC_PYC_TRADE_DATE, IDC_PYC_SETTLEMENT_DATE}};
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        for (const auto& [from, to] : follows) {
            if (focus == nullptr || focus != GetDlgItem(from)) continue;
            const std::string date = Text(from);
            SetDlgItemText(to, date.empty() ? std::string() : CUtility::GetNextWorkingDay(date.c_str()));
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CPriceYieldCalc::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_OPEN_WINDOW) {
        const void* data = nullptr;
        // Only a successful lock is followed by a release, and the request is read completely in
        // between; the pointer must not be kept beyond ReleaseMessage.
        if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return 1;
        FillFromContract(*static_cast<const ORDER_ACTION_REQUEST*>(data));
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

// Fills the page in stages: symbol and dates from the request, then maturity and coupon by the
// asset token, then the underlying's price. When the lookup fails, the symbol and expiry already
// written stay and the later fields keep their earlier contents.
void CPriceYieldCalc::FillFromContract(const ORDER_ACTION_REQUEST& request) {
    const std::string symbol = Field(request.cSymbol);
    const std::string expiry = Field(request.cExpiryDate);
    const std::string instrument = Field(request.cInstrument);
    if (strcasecmp(symbol.c_str(), "SYMBOL") == 0 || expiry.empty() || instrument.empty()) {
        GotoDlgCtrl(GetDlgItem(IDC_PYC_INSTRUMENT));
        return;
    }
    if (strcasecmp(instrument.c_str(), kInstrument) != 0) return;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PYC_INSTRUMENT))) {
        const int at = combo->FindStringExact(-1, kInstrument);
        combo->SetCurSel(at < 0 ? 0 : at);
    }
    SetDlgItemText(IDC_PYC_SYMBOL, symbol);
    SetDlgItemText(IDC_PYC_EXPIRY, expiry);
    SetDlgItemText(IDC_PYC_SETTLEMENT_EXPIRY, CUtility::GetNextWorkingDay(expiry.c_str()));
    ldb_security_info security{};
    if (!FindFutures(kInstrument, symbol, expiry, Field(request.cStrikePrice),
                     Field(request.cOptionType), &security)) {
        m_nError = kNoContract;
        ShowValidationMessage();
        return;
    }
    const int32_t asset = security.lAssetToken;
    {
        const auto irf = gApp.m_IrfTexts.find(asset);
        if (irf != gApp.m_IrfTexts.end()) {
            SetDlgItemText(IDC_PYC_MATURITY, irf->second.strDate);
            // The stored coupon is in hundredths: 725 is shown as 7.25.
            ShowNumber(IDC_PYC_COUPON, Fixed("%.2lf", irf->second.dValue / 100));
        }
    }
    double price = 0;
    CRazeVuroDB* db = gApp.m_pDB;
    // Tokens 1 to 1001 are read from the asset records, others from the market records. Both
    // prices are in hundredths, so 9825 becomes 98.25 and is shown as 98.2500. If neither read
    // succeeds, 0.0000 is shown.
    if (db != nullptr && asset >= 1 && asset <= 1001) {
        ldb_asset_info a{};
        if (db->GetAssetInfoFromDB(asset, &a) == 0) price = a.lDealPrice / 100.0;
    } else if (db != nullptr) {
        ldb_market_info m{};
        if (db->GetMarketInfo(asset, &m) == 0) price = m.LastTradedPrice / 100.0;
    }
    ShowNumber(IDC_PYC_UNDERLYING_PRICE, Fixed("%3.4lf", price));
    GotoDlgCtrl(GetDlgItem(IDC_PYC_MATURITY));
}

// Only whether the contract exists matters here; the record found is dropped. The empty strike and
// option type become -1 and "XX" in the key.
bool CPriceYieldCalc::FindContract() const {
    ldb_security_info security{};
    std::string instrument;
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PYC_INSTRUMENT)))
        if (combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), instrument);
    return FindFutures(instrument, Text(IDC_PYC_SYMBOL), Text(IDC_PYC_EXPIRY), "", "", &security);
}

// Returns the first failure and records its field for the focus. Symbol and expiry are not in
// these lists because OnCalculate has already looked the contract up by them.
int CPriceYieldCalc::Validate() {
    const int blankChecked[] = {IDC_PYC_SETTLEMENT_EXPIRY, IDC_PYC_MATURITY, IDC_PYC_TRADE_DATE,
                                IDC_PYC_SETTLEMENT_DATE,   IDC_PYC_UNDERLYING_PRICE, IDC_PYC_COUPON,
                                IDC_PYC_PRICE,             IDC_PYC_YIELD,     IDC_PYC_CARRY};
    for (int id : blankChecked) {
        CWidgetWnd* field = GetDlgItem(id);
        if (field == nullptr || !field->IsWindowEnabled() || !Text(id).empty()) continue;
        m_nFocusOnError = id;
        return kBlank;
    }
    for (int id : {IDC_PYC_SETTLEMENT_EXPIRY, IDC_PYC_MATURITY, IDC_PYC_TRADE_DATE, IDC_PYC_SETTLEMENT_DATE}) {
        // The call's answer is all that is used: 0 means a valid date. The normalized text is
        // dropped and the field stays as typed.
        char normal[16] = {};
        if (CUtility::NormalizeDateText(Text(id).c_str(), normal, 1) != 0) continue;
        m_nFocusOnError = id;
        return kNotADate;
    }
    return ValidateDates();
}

// Passing means trade <= expiry < settlement expiry < maturity, and trade < settlement <
// settlement expiry. For example, trade on the 10th, settlement on the 11th, expiry on the 26th
// and settlement expiry on the 27th pass with a maturity in a later year. An expiry and settlement
// expiry on the same day fail the first check.
int CPriceYieldCalc::ValidateDates() {
    const int32_t expiry = DateSeconds(Text(IDC_PYC_EXPIRY));
    const int32_t settlementExpiry = DateSeconds(Text(IDC_PYC_SETTLEMENT_EXPIRY));
    const int32_t maturity = DateSeconds(Text(IDC_PYC_MATURITY));
    const int32_t trade = DateSeconds(Text(IDC_PYC_TRADE_DATE));
    const int32_t settlement = DateSeconds(Text(IDC_PYC_SETTLEMENT_DATE));
    // Today goes through text and back so that it has the same form as the typed dates, without
    // the time of day. A maturity dated today therefore still passes.
    char todayText[32] = {};
    CUtility::SecondsToDateText(0, todayText);
    const int32_t today = DateSeconds(todayText);
    const struct {
        bool failed;
        int code, focus;
    } checks[] = {
        {settlementExpiry <= expiry, kSettlementExpiryNotAfterExpiry, IDC_PYC_SETTLEMENT_EXPIRY},
        {settlementExpiry >= maturity, kSettlementExpiryNotBeforeMaturity, IDC_PYC_SETTLEMENT_EXPIRY},
        {maturity < today, kMaturityBeforeToday, IDC_PYC_MATURITY},
        {expiry >= maturity, kMaturityNotAfterExpiry, IDC_PYC_MATURITY},
        {trade >= maturity, kTradeNotBeforeMaturity, IDC_PYC_TRADE_DATE},
        {trade > expiry, kTradeAfterExpiry, IDC_PYC_TRADE_DATE},
        {settlement >= maturity, kSettlementNotBeforeMaturity, IDC_PYC_SETTLEMENT_DATE},
        {settlement <= trade, kSettlementNotAfterTrade, IDC_PYC_SETTLEMENT_DATE},
        // The carry runs from the settlement to the settlement expiry: without days it has no rate.
        {settlement >= settlementExpiry, kSettlementNotBeforeSettlementExpiry, IDC_PYC_SETTLEMENT_DATE},
    };
    // Several checks can fail at once; the table's order decides which message the dealer sees.
    for (const auto& c : checks) {
        if (!c.failed) continue;
        m_nFocusOnError = c.focus;
        return c.code;
    }
    return kNoError;
}

// Runs after success too, when it clears the old message. An unknown contract has no field
// recorded, so the focus stays where it is.
void CPriceYieldCalc::ShowValidationMessage() {
    SetDlgItemText(IDC_PYC_STATUS, MessageOf(m_nError));
    if (m_nError != kNoError && m_nError != kNoContract && m_nFocusOnError != 0)
        GotoDlgCtrl(GetDlgItem(m_nFocusOnError));
}

void CPriceYieldCalc::OnCalculate() {
    // An earlier run or FillFromContract may have left an error behind, so both members start
    // afresh.
    m_nError = kNoError;
    m_nFocusOnError = 0;
    if (!FindContract()) m_nError = kNoContract;
    if (m_nError == kNoError) m_nError = Validate();
    ShowValidationMessage();
    if (m_nError != kNoError) return;

    PRICE_YIELD_TERMS t;
    t.expiry = Text(IDC_PYC_EXPIRY);
    t.settlementExpiry = Text(IDC_PYC_SETTLEMENT_EXPIRY);
    t.maturity = Text(IDC_PYC_MATURITY);
    t.settlement = Text(IDC_PYC_SETTLEMENT_DATE);
    t.coupon = Number(IDC_PYC_COUPON);
    t.underlyingPrice = Number(IDC_PYC_UNDERLYING_PRICE);
    int method = 0;
    if (auto* methods = dynamic_cast<CComboBox*>(GetDlgItem(IDC_PYC_METHOD))) method = methods->GetCurSel();
    // No selection gives -1 and falls to simple interest. The trade date is not among the terms;
    // it is only checked in Validate.
    t.method = method == 1 ? CarryCostMethod::Daily : method == 2 ? CarryCostMethod::Continuous : CarryCostMethod::Simple;
    const CPriceYieldTerms terms(t);

    ShowNumber(IDC_PYC_UNDERLYING_YIELD, Fixed("%3.4lf", terms.UnderlyingYield()));
    // Holds the typed price when the price button is chosen; otherwise one of the branches below
    // replaces it before it is used.
    double price = Number(IDC_PYC_PRICE);
    if (IsDlgButtonChecked(IDC_PYC_SOLVE_YIELD)) {
        price = terms.PriceFromYield(Number(IDC_PYC_YIELD));
        ShowNumber(IDC_PYC_PRICE, Fixed("%3.4lf", price));
    } else if (IsDlgButtonChecked(IDC_PYC_SOLVE_CARRY)) {
        price = terms.PriceFromCarryCost(Number(IDC_PYC_CARRY));
        ShowNumber(IDC_PYC_PRICE, Fixed("%3.4lf", price));
    }
    // The typed field is left alone, so the dealer's own digits remain. The other values come from
    // the unrounded price, not from the four decimals shown: with a typed carry, the price is
    // worked out first and the yield from that price.
    if (!IsDlgButtonChecked(IDC_PYC_SOLVE_YIELD))
        ShowNumber(IDC_PYC_YIELD, Fixed("%3.4lf", terms.YieldOfFuturesPrice(price)));
    if (!IsDlgButtonChecked(IDC_PYC_SOLVE_CARRY))
        ShowNumber(IDC_PYC_CARRY, Fixed("%2.4lf", terms.CarryCost(price)));
}
