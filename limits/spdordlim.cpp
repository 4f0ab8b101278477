/*
 * Edits four optional limits, a buy and a sell price difference, a quantity and an order value,
 * and keeps them in a settings file with a backup copy. Each limit has a tick box that makes it
 * active, and one table ties box, edit and prompt together for loading and saving alike. The two
 * price edits are filtered as the user types, with one flag per edit to skip the change the filter
 * itself causes. Set writes the file first and the backup after it; closing the page by OK or
 * Cancel refreshes the backup again.
 */
#include "limits/spdordlim.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/utility.h"
#include "limits/ordprclimitsview.h"
#include "platform/controls.h"
#include "resources/resources.h"
#include "session/usersettings.h"

namespace {

using namespace resources;

constexpr int kSolDecimals = 2;
constexpr int kSolIntegerPart = 7;

// One part of the record: its box, its edit, and the text that asks for a value.
struct SOL_PART {
    int check;
    int edit;
    const char* missing;
};
// The order is fixed: buy, sell, quantity, value. OnInitDialog and OnSet index their flags and
// texts by the same positions.
constexpr SOL_PART kSolParts[] = {
    {IDC_SOL_BUY_ON, IDC_SOL_BUY, "Enter BSP Value"},
    {IDC_SOL_SELL_ON, IDC_SOL_SELL, "Enter SSP Value"},
    {IDC_SOL_QUANTITY_ON, IDC_SOL_QUANTITY, "Enter Quantity"},
    {IDC_SOL_VALUE_ON, IDC_SOL_VALUE, "Enter Spread Order Value limit"},
};

}  // namespace

CSpdOrdLim::CSpdOrdLim() : CPropertyPage(IDD_SPD_ORD_LIM) {}

std::string CSpdOrdLim::GetLimitFilePath() { return usersettings::PriceDiffFilePath(); }

BOOL CSpdOrdLim::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // Nine digits reach at most 999999999, which fits the 32-bit quantity OnSet stores.
    if (auto* quantity = dynamic_cast<CEdit*>(GetDlgItem(IDC_SOL_QUANTITY))) quantity->LimitText(9);
    usersettings::PRICE_DIFF_LIMITS limits;
    if (usersettings::ReadPriceDiffLimits(&limits)) {
        char text[64];
        const int16_t flags[4] = {limits.nActive[0], limits.nActive[1], limits.nQuantityActive, limits.nValueActive};
        for (int i = 0; i < 4; ++i) {
            // An inactive limit is left blank and unticked, even if the file holds a number for
            // it.
            if (flags[i] != 1) continue;
            const SOL_PART& part = kSolParts[i];
            CheckDlgButton(part.check, BST_CHECKED);
            if (i < 2) {
                SetDlgItemText(part.edit, FormatLimitPrice(limits.dLimit[i], kSolDecimals));
            } else if (i == 2) {
                std::snprintf(text, sizeof text, "%d", static_cast<int>(limits.lQuantity));
                SetDlgItemText(part.edit, text);
            } else {
                std::snprintf(text, sizeof text, "%.2f", limits.dOrderValue);
                SetDlgItemText(part.edit, text);
            }
        }
    }
    // Filling the edits above raises change notices too. Clearing the flags last makes sure the
    // first real keystroke is checked.
    m_bIgnoreBuy = false;
    m_bIgnoreSell = false;
    return TRUE;
}

BOOL CSpdOrdLim::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == EN_CHANGE && id == IDC_SOL_BUY) {
        FilterTyped(id, m_bIgnoreBuy);
        return TRUE;
    }
    if (code == EN_CHANGE && id == IDC_SOL_SELL) {
        FilterTyped(id, m_bIgnoreSell);
        return TRUE;
    }
    if (code == EN_UPDATE && id == IDC_SOL_VALUE) {
        CUtility::RestrictDecimalInput(dynamic_cast<CEdit*>(GetDlgItem(id)), kSolIntegerPart, kSolDecimals);
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_SOL_SET) {
        OnSet();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// Judges a character that is already part of the text, so the counts include it. In 12.345 the 5
// makes three decimals and is refused; in 12345678 the eighth digit is refused. A minus is
// accepted only once and only in front, and a second point is refused.
bool CSpdOrdLim::IsValidPriceDiffChar(char c, const std::string& text) {
    if (c == '\b' || c == '\r') return true;
    if ((c < '0' || c > '9') && c != '.' && c != '-') return false;
    if (c == '-') {
        const size_t minus = text.find('-');
        if (minus != 0 || text.find('-', minus + 1) != std::string::npos) return false;
    }
    const size_t point = text.find('.');
    if (point != std::string::npos && text.find('.', point + 1) != std::string::npos) return false;
    if (point != std::string::npos && text.size() - point - 1 > static_cast<size_t>(kSolDecimals)) return false;
    size_t integerPart = point == std::string::npos ? text.size() : point;
    if (c == '-' && integerPart > 0) --integerPart;
    return integerPart <= static_cast<size_t>(kSolIntegerPart);
}

// Looks only at the character before the caret and removes it if it does not fit. In 12a3 with the
// caret after the a, position 2 is erased, leaving 123 with the caret after the 2.
void CSpdOrdLim::FilterTyped(int editId, bool& ignore) {
    // The change our own correction caused.
    if (ignore) {
        ignore = false;
        return;
    }
    auto* edit = dynamic_cast<CEdit*>(GetDlgItem(editId));
    if (edit == nullptr) return;
    std::string text;
    GetDlgItemText(editId, text);
    int start = 0;
    int end = 0;
    edit->GetSel(start, end);
    // With the caret at the very front, or with no text, there is no typed character to judge.
    if (text.empty() || start <= 0 || start > static_cast<int>(text.size())) return;
    const size_t at = static_cast<size_t>(start - 1);
    if (IsValidPriceDiffChar(text[at], text)) return;
    text.erase(at, 1);
    // Must be set before the text is replaced, because the replacement raises EN_CHANGE at once
    // and that nested call clears the flag.
    ignore = true;
    SetDlgItemText(editId, text);
    edit->SetSel(start - 1, start - 1);
}

// Checks the ticked parts in table order and stops at the first empty one, before anything is
// written. An unticked part is still saved with its number but with flag 0, and an empty text is
// saved as 0.
void CSpdOrdLim::OnSet() {
    std::string texts[4];
    for (int i = 0; i < 4; ++i) GetDlgItemText(kSolParts[i].edit, texts[i]);
    usersettings::PRICE_DIFF_LIMITS limits;
    bool anySet = false;
    int16_t flags[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (IsDlgButtonChecked(kSolParts[i].check) != BST_CHECKED) continue;
        if (texts[i].empty()) {
            SetDlgItemText(IDC_SOL_STATUS, kSolParts[i].missing);
            return;
        }
        flags[i] = 1;
        anySet = true;
    }
    limits.dLimit[0] = std::atof(texts[0].c_str());
    limits.dLimit[1] = std::atof(texts[1].c_str());
    limits.lQuantity = static_cast<int32_t>(std::atol(texts[2].c_str()));
    limits.dOrderValue = std::atof(texts[3].c_str());
    limits.nActive[0] = flags[0];
    limits.nActive[1] = flags[1];
    limits.nQuantityActive = flags[2];
    limits.nValueActive = flags[3];
    // A failed write keeps the old file, and the dealer is told so.
    if (!usersettings::WritePriceDiffLimits(limits)) {
        SetDlgItemText(IDC_SOL_STATUS, "Failed to write to file.");
        return;
    }
    // The copy follows at once: a crash before OK must not bring older limits back at the next logon.
    if (!SaveBackupCopy()) {
        SetDlgItemText(IDC_SOL_STATUS, "Failed to write to file.");
        return;
    }
    // With no box ticked the file is still written, which switches all four limits off; the status
    // is then blanked.
    SetDlgItemText(IDC_SOL_STATUS, anySet ? "Limits Updated." : "");
}

bool CSpdOrdLim::SaveBackupCopy() { return usersettings::SavePriceDiffBackup(); }

// The backup's result is ignored, so a failed copy does not keep the page open.
void CSpdOrdLim::OnOK() {
    SaveBackupCopy();
    CPropertyPage::OnOK();
}

// Cancel does not take back limits already stored by Set, so the backup is refreshed here as well.
void CSpdOrdLim::OnCancel() {
    CPropertyPage::OnCancel();
    SaveBackupCopy();
}
