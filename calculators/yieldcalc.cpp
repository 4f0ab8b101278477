#include "calculators/yieldcalc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/utility.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "winbase/app.h"

using namespace resources;

namespace {

constexpr const char* kInputs[] = {"Quote Price", "Futures Discount Yield", "Valuation Price", "Yield"};
constexpr int kFieldOf[] = {IDC_YC_QUOTE, IDC_YC_DISCOUNT, IDC_YC_VALUATION, IDC_YC_YIELD};
constexpr int32_t kTickMillionths = 25000;  // 0.025

std::string TwoDecimals(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Quote and discount yield move in ticks: their text, or empty when none can be shown.
std::string TickText(double v, bool belowFaceValue) {
    if (!(v > 0)) return {};
    const double rounded = CUtility::RoundToTickSize(v, kTickMillionths);
    if (rounded == 0 || (belowFaceValue && rounded >= 100)) return {};
    return TwoDecimals(rounded);
}

}  // namespace

CYieldCalculator::CYieldCalculator(CWidgetWnd* parent) : CDialog(IDD_YIELD_CALC, parent) {}

CYieldCalculator::~CYieldCalculator() {
    if (SessionExists()) gApp.ClearDialog(this);
}

void CYieldCalculator::Install() {
    VEVARORADEre::SetCommandTarget(ID_YIELD_CALCULATOR, [](CWnd*, int) {
        if (Open() != nullptr) return true;
        auto* dialog = new CYieldCalculator(nullptr);
        if (!dialog->Create(IDD_YIELD_CALC, nullptr)) {
            if (SessionExists()) gApp.ClearDialog(dialog);
            delete dialog;
            return false;
        }
        dialog->ShowWindow(SW_SHOWNORMAL);
        return true;
    });
}

CYieldCalculator* CYieldCalculator::Open() {
    return SessionExists() ? dynamic_cast<CYieldCalculator*>(gApp.GetDialog(kDialogSlot)) : nullptr;
}

std::string CYieldCalculator::ValidateInput(const std::string& text, int input) {
    if (text.empty()) return "Field cannot be left blank";
    const double v = std::strtod(text.c_str(), nullptr);
    if (v == 0) return "Invalid Price";
    if ((input == kQuote || input == kValuationPrice) && v >= 100) return "Price cannot be greater than Face Value";
    if ((input == kQuote || input == kDiscountYield) && std::llround(v * 1000000) % kTickMillionths != 0)
        return "Value should be a multiple of tick size";
    return {};
}

BOOL CYieldCalculator::OnInitDialog() {
    CDialog::OnInitDialog();
    if (SessionExists()) gApp.SetDialog(kDialogSlot, this, this);
    for (size_t i = 0; i < m_Fields.size(); ++i) {
        if (!m_Fields[i].SubclassDlgItem(static_cast<UINT>(kFieldOf[i]), this)) continue;
        m_Fields[i].EnablePaste(0);
        m_Fields[i].SetIgnoreEnable(1);
    }
    if (auto* inputs = dynamic_cast<CComboBox*>(GetDlgItem(IDC_YC_INPUT))) {
        for (const char* i : kInputs) inputs->AddString(i);
        inputs->SetCurSel(kQuote);
    }
    OnSelectInputField();
    CenterWindow();
    return TRUE;
}

HBRUSH CYieldCalculator::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    if (dc != nullptr && wnd != nullptr && dynamic_cast<CEdit*>(wnd) != nullptr && !wnd->IsWindowEnabled()) {
        const COLORREF grey = RGB(235, 233, 220);
        dc->SetTextColor(RGB(0, 0, 0));
        dc->SetBkColor(grey);
        if (!m_pDisabledBrush) m_pDisabledBrush = std::make_unique<CBrush>(grey);
        return *m_pDisabledBrush;
    }
    return CDialog::OnCtlColor(dc, wnd, nCtlColor);
}

void CYieldCalculator::OnSelectInputField() {
    auto* inputs = dynamic_cast<CComboBox*>(GetDlgItem(IDC_YC_INPUT));
    const int chosen = inputs != nullptr ? inputs->GetCurSel() : -1;
    if (chosen < kQuote || chosen > kYield) return;
    for (int id : kFieldOf) ShowNumber(id, "");
    SetDlgItemText(IDC_YC_STATUS, "");
    m_nInput = chosen;
    for (int i = 0; i < 4; ++i)
        if (CWidgetWnd* edit = GetDlgItem(kFieldOf[i])) edit->EnableWindow(i == chosen);
    if (CWidgetWnd* calculate = GetDlgItem(IDC_YC_CALCULATE)) calculate->EnableWindow(TRUE);
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(kFieldOf[chosen]))) edit->SetSel(0, -1);
}

void CYieldCalculator::ShowNumber(int id, const std::string& text) {
    // The typing filter is for the dealer's keys, not for the results.
    m_bWriting = true;
    SetDlgItemText(id, text);
    m_bWriting = false;
}

void CYieldCalculator::OnCalculate() {
    SetDlgItemText(IDC_YC_STATUS, "");
    GotoDlgCtrl(GetDlgItem(IDC_YC_CALCULATE));
    const int field = kFieldOf[m_nInput];
    std::string text;
    GetDlgItemText(field, text);
    const std::string refusal = ValidateInput(text, m_nInput);
    if (!refusal.empty()) {
        SetDlgItemText(IDC_YC_STATUS, refusal);
        GotoDlgCtrl(GetDlgItem(field));
        return;
    }
    const double x = std::strtod(text.c_str(), nullptr);
    double v = 0, d = 0, q = 0, y = 0;
    switch (m_nInput) {
    case kQuote:
        q = x;
        v = CUtility::TBillQuoteToPrice(x);
        d = CUtility::TBillPriceToDiscount(x);
        y = CUtility::TBillQuoteToYield(x);
        break;
    case kDiscountYield:
        d = x;
        v = CUtility::TBillDiscountQuoteToPrice(x);
        q = CUtility::TBillDiscountToPrice(x);
        y = CUtility::TBillDiscountQuoteToYield(x);
        break;
    case kValuationPrice:
        v = x;
        d = CUtility::TBillPriceToDiscountQuote(x);
        q = CUtility::TBillPriceToQuote(x);
        y = CUtility::TBillPriceToYield(x);
        break;
    default:
        y = x;
        v = CUtility::TBillYieldToPrice(x);
        d = CUtility::TBillYieldToDiscountQuote(x);
        q = CUtility::TBillYieldToQuote(x);
        break;
    }
    const std::string valuation = TwoDecimals(CUtility::RoundTo4Decimals(v));
    const double shown = std::strtod(valuation.c_str(), nullptr);
    ShowNumber(IDC_YC_VALUATION, shown > 0 && shown < 100 ? valuation : std::string());
    const double yield = CUtility::RoundTo4Decimals(y);
    ShowNumber(IDC_YC_YIELD, yield > 0 ? TwoDecimals(yield) : std::string());
    ShowNumber(IDC_YC_QUOTE, TickText(q, true));
    ShowNumber(IDC_YC_DISCOUNT, TickText(d, false));
    GotoDlgCtrl(GetDlgItem(IDC_YC_INPUT));
}

void CYieldCalculator::OnReset() {
    if (auto* inputs = dynamic_cast<CComboBox*>(GetDlgItem(IDC_YC_INPUT))) inputs->SetCurSel(kQuote);
    OnSelectInputField();
    GotoDlgCtrl(GetDlgItem(IDC_YC_INPUT));
}

void CYieldCalculator::OnOK() { OnCalculate(); }

void CYieldCalculator::OnCancel() {
    if (m_bClosing) return;
    m_bClosing = true;
    if (SessionExists()) gApp.ClearDialog(this);
    DestroyWindow();
    platform::DeleteWhenIdle(this);
}

BOOL CYieldCalculator::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (id == IDC_YC_INPUT && code == CBN_SELCHANGE) {
        OnSelectInputField();
        return TRUE;
    }
    if (code == EN_CHANGE && !m_bWriting && id == kFieldOf[m_nInput]) {
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) CUtility::RestrictDecimalInput(edit, 7, 2);
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_YC_CALCULATE: OnCalculate(); return TRUE;
        case IDC_YC_RESET: OnReset(); return TRUE;
        case IDCANCEL: OnCancel(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}
