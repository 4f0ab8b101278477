// Helpers that work on the edits of dialogs: the decimal-input check after each keystroke and
// the date edits' placeholder and symbol expiry text.
#include <string>

#include "core/utility.h"
#include "platform/controls.h"

namespace {

// Undoes a keystroke that would break the digit limits of a decimal number, and fills a date edit
// with its placeholder or with the text looked up for a symbol. The decimal check runs on the text
// as it stands after the keystroke and finds the typed character through the caret. The two date
// helpers work together: a symbol without text resets the target edit to the placeholder.
constexpr UINT kDatePlaceholderId = 61647;

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void CUtility::RestrictDecimalInput(CEdit* edit, int maxIntegerDigits, int maxDecimals) {
    if (edit == nullptr || edit->GetSafeHwnd() == nullptr) return;
    std::string text = edit->GetWindowTextString();
    int p = 0, end = 0;
    edit->GetSel(p, end);
    if (p <= 0 || text.empty() || p > static_cast<int>(text.size())) return;
    // The typed character is the one just before the caret, so a caret at 0 leaves nothing to
    // judge.
    const char c = text[static_cast<size_t>(p - 1)];
    const size_t point = text.find('.');
    const int q = point == std::string::npos ? -1 : static_cast<int>(point);
    const int decimals = q < 0 ? 0 : static_cast<int>(text.size()) - q - 1;
    bool undo = !IsDigitChar(c) && c != '.' && c != '\0';
    // find returns the first point, so a point typed after it is a second one and is undone.
    if (!undo && q >= 0 && q + 1 < p && (decimals > maxDecimals || (c == '.' && p - 1 != q))) undo = true;
    if (!undo) {
        const int integerLength = q < 0 ? static_cast<int>(text.size()) : q;
        // One digit too many is taken as this keystroke and undone; without a point, a larger
        // excess clears the edit. With a limit of 3, "1234" loses the typed digit and "12345" is
        // emptied.
        if (integerLength == maxIntegerDigits + 1) {
            undo = true;
        } else if ((q < 0 && static_cast<int>(text.size()) > maxIntegerDigits) || (q >= 0 && decimals > maxDecimals)) {
            edit->SetWindowText("");
            return;
        }
    }
    if (!undo) return;
    text.erase(static_cast<size_t>(p - 1), 1);
    edit->SetWindowText(text);
    edit->SetSel(p, p);
}

int CUtility::ResetDateEdit(CWidgetWnd* edit) {
    auto* e = dynamic_cast<CEdit*>(edit);
    if (e == nullptr || e->GetSafeHwnd() == nullptr) return -1;
    e->SetWindowText(LoadStringText(kDatePlaceholderId));
    return 0;
}

int CUtility::ShowSymbolTextInEdit(CWidgetWnd* source, CWidgetWnd* target) const {
    auto* from = dynamic_cast<CEdit*>(source);
    auto* to = dynamic_cast<CEdit*>(target);
    if (from == nullptr || to == nullptr || from->GetSafeHwnd() == nullptr || to->GetSafeHwnd() == nullptr) return -1;
    const std::string symbol = from->GetWindowTextString();
    const std::string expiry = symbol.empty() ? std::string() : LookupSymbolText(symbol);
    if (expiry.empty()) {
        ResetDateEdit(to);
        return -1;
    }
    to->SetWindowText(expiry);
    return 0;
}
