/*
 * Takes one contract's value in a strip laid over the bottom of a list. The constructor works out
 * the strip's rectangle, OnInitDialog fills the labels, the value and the kind list, and a focus
 * on the edit sets its digits from the kind chosen by then. Accepting leaves the kind and the text
 * in public members before the dialog ends with IDOK, so they can be read once it has closed.
 */
#include "calculators/advanceoptioncalcinput.h"

#include <utility>

#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace resources;

namespace {

constexpr int kValueLimit = 10;
constexpr int kPremiumIntegerDigits = 6;
constexpr int kVolatilityIntegerDigits = 3;
constexpr int kVolatilityDecimals = 4;

}  // namespace

CAdvanceOptionCalcInput::CAdvanceOptionCalcInput(Contract contract, const RECT& listScreenRect, int valueKind,
                                                 std::string value, CWidgetWnd* parent)
    : CDialog(IDD_OPTION_VALUE_INPUT, parent),
      m_contract(std::move(contract)),
      m_nValueKind(valueKind),
      m_value(std::move(value)),
      m_ValueEdit(GEM_DECIMAL) {
    // Left, right and bottom stay those of the list; a list bottom of 400 gives a top of 375.
    rcPlacement = listScreenRect;
    rcPlacement.top = listScreenRect.bottom - kOptionValueStripHeight;
}

void CAdvanceOptionCalcInput::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDC_OVI_VALUE, m_ValueEdit); }

BOOL CAdvanceOptionCalcInput::OnInitDialog() {
    CDialog::OnInitDialog();
    MoveWindow(&rcPlacement);
    // Runs parallel to ids below: the text at position i belongs to the control at position i, so
    // the two arrays must change together.
    const std::string* texts[] = {&m_contract.instrument, &m_contract.symbol, &m_contract.expiry, &m_contract.strike,
                                  &m_contract.optionType};
    bool complete = true;
    for (const std::string* t : texts) complete = complete && !t->empty();
    // A contract with a missing field keeps the labels and offers no value.
    if (complete) {
        m_ValueEdit.SetWindowText(m_value);
        const int ids[] = {IDC_OVI_INSTRUMENT, IDC_OVI_SYMBOL, IDC_OVI_EXPIRY, IDC_OVI_STRIKE, IDC_OVI_OPTION_TYPE};
        for (size_t i = 0; i < std::size(ids); ++i) SetDlgItemText(ids[i], *texts[i]);
    }
    FillValueKindCombo();
    SetDefID(IDC_OVI_ACCEPT);
    m_ValueEdit.SetInputMode(GEM_DECIMAL)->EnableDecimalPart();
    m_ValueEdit.LimitText(kValueLimit);
    // The dialog manager's default focus: the first tab stop, the kind list.
    return TRUE;
}

void CAdvanceOptionCalcInput::FillValueKindCombo() {
    auto* kinds = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OVI_KIND));
    if (kinds == nullptr) return;
    kinds->ResetContent();
    // SetValueDigits and AcceptValue read the selected index as the kind, so the texts go in by
    // array order.
    for (const char* kind : kOptionValueKinds) kinds->AddString(kind);
    // A kind outside the table, such as -1 or 2, leaves the list with nothing selected.
    const bool known = m_nValueKind >= 0 && m_nValueKind < static_cast<int>(kOptionValueKinds.size());
    kinds->SetCurSel(known ? m_nValueKind : -1);
}

void CAdvanceOptionCalcInput::SetValueDigits() {
    const auto* kinds = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OVI_KIND));
    // A premium takes its decimals from the symbol's precision. Volatility, no selection and a
    // missing list all fall to three integer digits and four decimals.
    if (kinds != nullptr && kinds->GetCurSel() == 0)
        m_ValueEdit.SetDecimalDigits(kPremiumIntegerDigits, gApp.m_Utility.GetSymbolPrecision(m_contract.symbol));
    else
        m_ValueEdit.SetDecimalDigits(kVolatilityIntegerDigits, kVolatilityDecimals);
}

void CAdvanceOptionCalcInput::AcceptValue() {
    const auto* kinds = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OVI_KIND));
    nResultKind = kinds != nullptr ? kinds->GetCurSel() : -1;
    strResultValue = m_ValueEdit.GetWindowTextString();
    // The kind has already been stored here, so a refused value must set it back to -1 while the
    // strip stays open.
    if (strResultValue.empty()) {
        nResultKind = -1;
        GotoDlgCtrl(&m_ValueEdit);
        return;
    }
    EndDialog(IDOK);
}

void CAdvanceOptionCalcInput::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
    // The window's frame is known only once it is shown: placed again, it covers the rectangle
    // with its frame, not its inside.
    if (show) MoveWindow(&rcPlacement);
}

BOOL CAdvanceOptionCalcInput::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    // The kind may have changed while the focus was in the list, so the digits are worked out
    // again before typing starts.
    if (id == IDC_OVI_VALUE && code == EN_SETFOCUS) {
        SetValueDigits();
        return TRUE;
    }
    // BN_CLICKED is 0, the code an Enter command carries too, so the button and the key both
    // accept. Other notifications from these ids end here without effect.
    if (id == IDC_OVI_ACCEPT || id == IDOK) {
        if (code == BN_CLICKED) AcceptValue();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
