/*
 * Edits one asset's volatility and foreign rate as texts. Run copies the caller's texts into a
 * modal dialog and copies them back only on IDOK. While the user types, OnCommand sends each
 * edit's changes to its own filter: the volatility is rebuilt as a whole text, the foreign rate is
 * corrected around the caret. m_bFiltering keeps a filter's own write from starting it again. OnOK
 * makes the final checks before the dialog may close.
 */
#include "calculators/modifyvolintrate.h"

#include <algorithm>
#include <cstdlib>

#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/resources.h"

using namespace resources;

namespace {

// Three integer digits, the point and four decimals, as in 123.4567; the foreign rate's 5 is two,
// the point and two, as in 12.34.
constexpr int kVolatilityLimit = 8;
constexpr int kForeignRateLimit = 5;
constexpr size_t kMaxIntegerDigits = 3;
constexpr size_t kMaxDecimals = 4;
// What the checks read of each edit.
constexpr size_t kCheckedLength = 31;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One pass of the shape rule: the first character that breaks it, and the text rebuilt there.
std::string RebuildOnce(const std::string& text) {
    const size_t n = text.size();
    size_t point = std::string::npos;
    size_t integerDigits = 0;
    size_t i = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c == '.') {
            // A point breaks the shape when it is the second one or has more than four characters
            // behind it: in 1.23456 the scan stops at the point itself.
            if (point != std::string::npos || n - i - 1 > kMaxDecimals) break;
            point = i;
        } else if (!IsDigit(c) || (point == std::string::npos && ++integerDigits > kMaxIntegerDigits)) {
            break;
        }
    }
    if (i == n) return text;
    const size_t firstPoint = text.find('.');
    // Before the point just the offending character goes: 12a.5 becomes 12.5 and 1234.5 becomes
    // 123.5.
    if (firstPoint == std::string::npos || firstPoint > i) return text.substr(0, i) + text.substr(i + 1);
    // From the point on, the decimals still free are taken from the digits that follow.
    std::string out = text.substr(0, i);
    // When the scan stopped at the first point, that point is still wanted and only its tail is
    // too long: 1.23456 becomes 1.2345.
    if (i == firstPoint) out += '.';
    // Cannot wrap below zero, because a point accepted by the scan has at most four characters
    // behind it. For 12.3x4 out is 12.3, three places are free, and the 4 is taken to give 12.34.
    size_t free = kMaxDecimals - (out.size() - firstPoint - 1);
    for (size_t k = i + 1; k < n && free > 0; ++k) {
        if (!IsDigit(text[k])) continue;
        out += text[k];
        --free;
    }
    return out;
}

}  // namespace

std::string FilteredVolatilityText(const std::string& text) {
    // A pasted text may break the shape more than once; every pass shortens it.
    std::string current = text;
    // 12345 needs two passes, first to 1235 and then to 123. The loop ends when a pass returns its
    // input.
    for (std::string next = RebuildOnce(current); next != current; next = RebuildOnce(current)) current = next;
    return current;
}

CModifyVolIntRate::CModifyVolIntRate(CWidgetWnd* owner) : CDialog(IDD_MODIFY_VOL_INT_RATE, owner) {}

void CModifyVolIntRate::Install() { CVolForIntRate::SetEditor(&CModifyVolIntRate::Run); }

INT_PTR CModifyVolIntRate::Run(CWidgetWnd* owner, VOL_INT_RATE_EDIT& edit) {
    CModifyVolIntRate dialog(owner);
    dialog.strAssetName = edit.strAssetName;
    dialog.strVolatility = edit.strVolatility;
    dialog.strForeignRate = edit.strForeignRate;
    const INT_PTR result = dialog.DoModal();
    // On any other result the caller's texts stay as they were.
    if (result == IDOK) {
        edit.strVolatility = dialog.strVolatility;
        edit.strForeignRate = dialog.strForeignRate;
    }
    return result;
}

BOOL CModifyVolIntRate::OnInitDialog() {
    if (auto* rate = dynamic_cast<CEdit*>(GetDlgItem(IDC_MVIR_FOREIGN_RATE))) rate->LimitText(kForeignRateLimit);
    if (auto* volatility = dynamic_cast<CEdit*>(GetDlgItem(IDC_MVIR_VOLATILITY)))
        volatility->LimitText(kVolatilityLimit);
    // The name has no entry in DoDataExchange, so it is written by hand; it is for display and
    // gets disabled below.
    SetDlgItemText(IDC_MVIR_ASSET_NAME, strAssetName);
    CDialog::OnInitDialog();
    if (CWidgetWnd* name = GetDlgItem(IDC_MVIR_ASSET_NAME)) name->EnableWindow(FALSE);
    return TRUE;
}

void CModifyVolIntRate::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, IDC_MVIR_VOLATILITY, strVolatility);
    DDX_Text(dx, IDC_MVIR_FOREIGN_RATE, strForeignRate);
}

BOOL CModifyVolIntRate::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // While a filter writes its text back, the resulting change goes to the base class instead.
    if (HIWORD(wParam) == EN_CHANGE && !m_bFiltering) {
        if (id == IDC_MVIR_VOLATILITY) {
            FilterVolatilityText();
            return TRUE;
        }
        if (id == IDC_MVIR_FOREIGN_RATE) {
            FilterForeignRateText();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CModifyVolIntRate::FilterVolatilityText() {
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_MVIR_VOLATILITY));
    if (edit == nullptr) return;
    const std::string text = edit->GetWindowTextString();
    const std::string filtered = FilteredVolatilityText(text);
    // Leaving a valid text unwritten also leaves the caret in place, so digits can be typed in the
    // middle. A rewrite moves it to the end.
    if (filtered == text) return;
    m_bFiltering = true;
    edit->SetWindowText(filtered);
    edit->SetSel(static_cast<int>(filtered.size()), static_cast<int>(filtered.size()));
    m_bFiltering = false;
}

void CModifyVolIntRate::FilterForeignRateText() {
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_MVIR_FOREIGN_RATE));
    if (edit == nullptr) return;
    std::string text = edit->GetWindowTextString();
    int p = 0;
    int end = 0;
    // The character just typed is the one before the caret, at p - 1; the selection's end is not
    // used.
    edit->GetSel(p, end);
    m_bFiltering = true;
    const auto writeBack = [&] {
        edit->SetWindowText(text);
        edit->SetSel(p, p);
    };
    if (p > 0 && p <= static_cast<int>(text.size())) {
        const auto at = static_cast<size_t>(p - 1);
        const char c = text[at];
        const size_t point = text.find('.');
        // A point stays only as the text's one point: a second one typed before the first would
        // leave a text whose number stops at the second point.
        const bool onlyPoint = c == '.' && point == at && text.find('.', at + 1) == std::string::npos;
        // With the point at index 1 in 1.234, the 4 at index 4 is a third decimal and is erased,
        // giving 1.23.
        const bool thirdDecimal = IsDigit(c) && point != std::string::npos && at >= point + 3;
        if (!onlyPoint && (!IsDigit(c) || thirdDecimal)) {
            text.erase(at, 1);
            writeBack();
        }
    }
    // Searched again because the erase above may have moved or removed the point.
    const size_t point = text.find('.');
    // Without a point the last character goes, 123 to 12. With one, the integer part loses the
    // digit before its last: 123.45 has its point at 3, index 1 is erased, and 13.45 remains.
    if (point == std::string::npos && text.size() > 2) {
        text.pop_back();
        writeBack();
    } else if (point != std::string::npos && point > 2) {
        text.erase(point - 2, 1);
        writeBack();
    }
    m_bFiltering = false;
}

void CModifyVolIntRate::OnOK() {
    std::string volatility;
    std::string rate;
    // Read straight from the controls, because the members must still hold the starting texts for
    // the comparison below.
    GetDlgItemText(IDC_MVIR_VOLATILITY, volatility);
    GetDlgItemText(IDC_MVIR_FOREIGN_RATE, rate);
    volatility.resize(std::min(volatility.size(), kCheckedLength));
    rate.resize(std::min(rate.size(), kCheckedLength));
    const char* refusal = nullptr;
    // The first failing check decides the message. Texts are compared, not numbers, so 5.0 in
    // place of 5 counts as a change. The zero checks also refuse a lone point, which atof reads as
    // 0.
    if (volatility == strVolatility && rate == strForeignRate) refusal = "Values have not changed.";
    else if (rate.empty()) refusal = "Enter Foreign Interest Rate";
    else if (volatility.empty()) refusal = "Enter Volatility";
    else if (std::atof(volatility.c_str()) == 0) refusal = "Volatility cannot be zero";
    else if (std::atof(rate.c_str()) == 0) refusal = "Foreign Interest Rate cannot be zero";
    if (refusal != nullptr) {
        AfxMessageBox(refusal, MB_OK);
        return;
    }
    CDialog::OnOK();
}
