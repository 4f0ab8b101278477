/*
 * Filters what a user types into an edit according to an input mode, and reports keys, focus
 * changes and double clicks to its owner. A key passes OnKeyDown first, where a mode may rewrite
 * the text or swallow the key, and its character then passes OnChar, where Accepts decides whether
 * Default puts it in. State runs from the first step to the second: m_acceptNext cancels a
 * Backspace already carried out. In checked number mode the text and selection saved at key down
 * are what CheckNumberText returns to when the change proves bad.
 */
#include "controls/gedit.h"

#include <algorithm>
#include <memory>

#include "controls/notifypost.h"
#include "core/utility.h"
#include "platform/keys.h"

namespace {

bool IsDigitChar(UINT ch) { return CUtility::IsDigit(static_cast<int>(ch)) != 0; }
bool IsAlphaChar(UINT ch) { return CUtility::IsAlpha(static_cast<int>(ch)) != 0; }
// Backspace, Tab and Enter: the characters most modes let through.
bool IsControlChar(UINT ch) { return ch == 8 || ch == 9 || ch == 13; }

bool IsPlainDecimal(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }) &&
           std::count(text.begin(), text.end(), '.') <= 1;
}

}  // namespace

CGEdit::CGEdit(int mode, int autoComplete, int listSubMode)
    : m_mode(mode), m_listSubMode(listSubMode), m_autoComplete(autoComplete) {}

CGEdit::CGEdit(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id, DWORD modeWord,
               int allKeys, int autoComplete, int listSubMode)
    : m_listSubMode(listSubMode), m_allKeys(allKeys), m_autoComplete(autoComplete) {
    CreateFromModeWord(text, style, rect, parent, id, modeWord);
}

CGEdit::CGEdit(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id, DWORD modeWord, int autoComplete,
               int listSubMode)
    : m_listSubMode(listSubMode), m_autoComplete(autoComplete) {
    CreateFromModeWord({}, style, rect, parent, id, modeWord);
}

CGEdit::~CGEdit() { CloseCalendarPopup(); }

BOOL CGEdit::CreateFromModeWord(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id,
                                DWORD modeWord) {
    // The low 16 bits are the mode, and the top bit leaves out horizontal scrolling.
    m_mode = static_cast<int>(modeWord & 0xFFFF);
    DWORD full = style | WS_CHILD;
    if (!(modeWord & 0x80000000u)) full |= ES_AUTOHSCROLL;
    if (!Create(full, rect, parent, id)) return FALSE;
    // Just the first line is shown; in list mode the whole text, lines included, then supplies the
    // items.
    SetWindowText(text.substr(0, text.find('\n')));
    if (m_mode == GEM_ITEMLIST) FillItemsFromText(text);
    return TRUE;
}

CGEdit* CGEdit::SetInputMode(int mode) {
    m_mode = mode;
    return this;
}

CGEdit* CGEdit::SetDecimalDigits(int integerDigits, int decimalDigits) {
    m_integerDigits = integerDigits;
    m_decimalDigits = decimalDigits;
    return this;
}

CGEdit* CGEdit::SetSignAllowed(bool allowed) {
    m_signAllowed = allowed;
    return this;
}

CGEdit* CGEdit::EnableDecimalPart() {
    m_decimalPart = 1;
    return this;
}

CGEdit* CGEdit::ResetTextLimit() {
    // -1 means not known yet: the next decimal check works the limit out again, and until then
    // OnSetFocus restores none.
    m_baseLimit = -1;
    return this;
}

CGEdit* CGEdit::EnablePaste(BOOL enable) {
    m_paste = enable ? 1 : 0;
    return this;
}

CGEdit* CGEdit::SetIgnoreEnable(BOOL ignore) {
    m_ignoreEnable = ignore ? 1 : 0;
    return this;
}

int CGEdit::SetNotifyAllKeys(int value) {
    m_allKeys = value;
    return 1;
}

int CGEdit::SetFocusNotify(int value) {
    m_focusValue = value;
    return 1;
}

int CGEdit::SetKillFocusNotify(int value) {
    const int old = m_killFocusValue;
    m_killFocusValue = value;
    return old;
}

int CGEdit::SetDblClkNotify(BOOL notify) {
    const int old = m_dblClk;
    m_dblClk = notify;
    return old;
}

int CGEdit::EnableCalendarTracking(BOOL enable) {
    m_calendarTracking = enable;
    return 1;
}

// Cuts surplus digits without rounding: with 3 and 2 digits allowed, 12345.678 becomes 123.67.
// TRUE says the text is a plain decimal, changed or not.
BOOL CGEdit::FormatDecimalText() {
    if (m_mode != GEM_DECIMAL || m_integerDigits <= 0 || m_decimalDigits <= 0) return FALSE;
    const std::string text = Text();
    if (text.empty() || !IsPlainDecimal(text)) return FALSE;
    const size_t p = text.find('.');
    std::string integer = text.substr(0, p);
    std::string decimals = p == std::string::npos ? std::string() : text.substr(p + 1);
    bool cut = false;
    if (static_cast<int>(integer.size()) > m_integerDigits) {
        integer.resize(static_cast<size_t>(m_integerDigits));
        cut = true;
    }
    if (static_cast<int>(decimals.size()) > m_decimalDigits) {
        decimals.resize(static_cast<size_t>(m_decimalDigits));
        cut = true;
    }
    if (cut) SetWindowText(p == std::string::npos ? integer : integer + "." + decimals);
    return TRUE;
}

// ---- notifications ----

HWND CGEdit::OwnerHandle() const {
    CWidgetWnd* owner = GetOwner();
    return owner ? owner->GetSafeHwnd() : nullptr;
}

void CGEdit::FillRecord(UINT code, UINT keyFlags, int data) {
    m_note.hdr.hwndFrom = GetSafeHwnd();
    m_note.hdr.idFrom = GetDlgCtrlID();
    m_note.hdr.code = code;
    m_note.keyFlags = keyFlags;
    m_note.data = data;
}

void CGEdit::PostNotify(UINT code, UINT keyFlags, int data) {
    FillRecord(code, keyFlags, data);
    if (OwnerHandle() == nullptr || GetSafeHwnd() == nullptr) return;
    controls::PostNotifyCopy(this, m_note, static_cast<WPARAM>(m_note.hdr.idFrom));
}

LRESULT CGEdit::SendNotify(UINT code, UINT keyFlags, int data) {
    FillRecord(code, keyFlags, data);
    const HWND owner = OwnerHandle();
    if (owner == nullptr) return 0;
    // The owner gets the address of m_note itself and answers before this returns; a notification
    // raised meanwhile overwrites the record.
    return ::SendMessage(owner, WM_NOTIFY, GetDlgCtrlID(), reinterpret_cast<LPARAM>(&m_note));
}

LRESULT CGEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (controls::DeliverNotifyCopy(this, msg, wParam, lParam)) return 0;
    return CEdit::WindowProc(msg, wParam, lParam);
}

// ---- keys ----

void CGEdit::HandleKeyDown(UINT vk, UINT repeat, UINT flags) { SendMessage(WM_KEYDOWN, vk, MAKELONG(repeat, flags)); }

void CGEdit::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    (void)repeat;
    if (m_allKeys != 0) PostNotify(nChar, flags, m_allKeys);
    if (m_autoComplete != 0 && m_listCompletion == 0) {
        // Such an edit's keys only drive the completion: they never reach the control.
        ComboComplete(nChar, false);
        return;
    }
    if (!ModeKeyDown(m_mode, nChar, flags)) return;
    // With m_allKeys set the key was already reported above, so this avoids a second notification.
    if (m_allKeys == 0 && (nChar == VK_TAB || nChar == VK_RETURN || nChar == VK_ESCAPE)) PostNotify(nChar, flags, 0);
    Default();
}

bool CGEdit::ModeKeyDown(int mode, UINT vk, UINT flags) {
    switch (mode) {
    case GEM_DECIMAL: DecimalPointKeys(vk, m_integerDigits); break;
    case GEM_PRICE: DecimalPointKeys(vk, 7); break;
    case GEM_CHECKED_NUMBER: CheckedNumberKeyDown(vk); break;
    case GEM_DATE: DateKeys(vk); break;
    case GEM_ITEMLIST:
        // The sub mode's key handling runs for its effect on the text; its result is not used, and
        // Backspace and Delete are swallowed after it.
        if (m_listSubMode == GEM_DECIMAL || m_listSubMode == GEM_DATE || m_listSubMode == GEM_PRICE)
            ModeKeyDown(m_listSubMode, vk, flags);
        if (vk == VK_BACK || vk == VK_DELETE) return false;
        if (vk == VK_UP || vk == VK_DOWN) {
            StepList(vk);
            // OnKeyDown returns early on false, so the arrows are reported here unless m_allKeys
            // has already done it.
            if (m_allKeys == 0) PostNotify(vk, flags, 0);
            return false;
        }
        break;
    default: break;
    }
    return true;
}

// Handles the removal of the point itself, since joining both halves can give too many integer
// digits: 1234567.89 in price mode becomes 123456789 and is cut to 1234567.
void CGEdit::DecimalPointKeys(UINT vk, int integerDigits) {
    if (!m_decimalPart || (vk != VK_BACK && vk != VK_DELETE)) return;
    const std::string text = Text();
    const size_t point = text.find('.');
    if (point == std::string::npos) return;
    const int p = static_cast<int>(point);
    const int n = static_cast<int>(text.size());
    int s = 0, e = 0;
    Selection(s, e);
    const bool whole = e > s && e - s == n;
    auto join = [&] {
        std::string joined = text.substr(0, point) + text.substr(point + 1);
        if (static_cast<int>(joined.size()) > integerDigits) joined.resize(static_cast<size_t>(std::max(0, integerDigits)));
        SetWindowText(joined);
    };
    // Applies with the caret just behind the point and decimals after it; a trailing point, as in
    // "12.", is left to the ordinary Backspace.
    if (vk == VK_BACK && !whole && s == p + 1 && p != n - 1) {
        m_acceptNext = 0;  // the Backspace character that follows has done its work
        join();
    } else if (vk == VK_DELETE && s == p) {
        join();
    }
}

// Runs before the key reaches the control, so what is saved is the state to return to. Where a
// sign is allowed, the numeric pad's minus is placed here: it replaces a fully selected text or
// goes in front at caret 0.
void CGEdit::CheckedNumberKeyDown(UINT vk) {
    m_lastGoodText = Text();
    if (vk == VK_SUBTRACT && m_signAllowed) {
        int s = 0, e = 0;
        Selection(s, e);
        const int n = static_cast<int>(m_lastGoodText.size());
        if (e > s && e - s == n) {
            SetWindowText("-");
        } else if (s == 0 && e == 0) {
            SetWindowText("-" + m_lastGoodText);
            SetSel(1, 1);
        }
    }
    Selection(m_savedSelStart, m_savedSelEnd);
}

void CGEdit::CheckNumberText() {
    // SetWindowText below raises EN_CHANGE and would come back here; m_checking stops that.
    // Negative digit counts switch the check off.
    if (m_integerDigits < 0 || m_decimalDigits < 0 || m_checking) return;
    std::string text = Text();
    const BOOL sign = m_signAllowed ? TRUE : FALSE;
    if (CUtility::SanitizeNumberText(text, m_integerDigits, m_decimalDigits, sign, 1)) return;
    m_checking = true;
    std::string last = m_lastGoodText;
    // The saved text is tested as well, because a text set by the program may itself be bad; then
    // the edit is emptied.
    if (CUtility::SanitizeNumberText(last, m_integerDigits, m_decimalDigits, sign, 1)) {
        SetWindowText(m_lastGoodText);
        SetSel(m_savedSelStart, m_savedSelEnd);
    } else {
        SetWindowText("");
    }
    m_checking = false;
}

BOOL CGEdit::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && m_mode == GEM_CHECKED_NUMBER) CheckNumberText();
    return CEdit::OnChildNotify(msg, wParam, lParam, result);
}

// ---- characters ----

void CGEdit::SetLimit(int limit) {
    // Stored before the early return, because SignedDecimalAccepts counts with it even when the
    // widget needs no change.
    m_currentLimit = limit;
    if (GetLimitText() == limit) return;
    // The widget forgets its selection when its limit changes; the character about to go in
    // replaces what the user selected.
    int s = 0, e = 0;
    Selection(s, e);
    LimitText(limit);
    SetSel(s, e);
}

void CGEdit::OnChar(UINT nChar, UINT repeat, UINT flags) {
    (void)repeat;
    (void)flags;
    // A point and Backspace go on to the mode filter. With combo completion the character must be
    // in the text before the completion looks at it.
    if (m_autoComplete != 0 && nChar != '.' && nChar != 8) {
        if (m_listCompletion != 0) {
            ListComplete(nChar);
        } else {
            Default();
            ComboComplete(nChar, true);
        }
        return;
    }
    if (m_paste == 0 && nChar == 22) return;
    if (Accepts(m_mode, nChar)) Default();
}

// Call it once per character: besides answering, some modes change the limit, the text or the
// caret.
bool CGEdit::Accepts(int mode, UINT ch) {
    switch (mode) {
    case GEM_DIGITS: return IsDigitChar(ch) || IsControlChar(ch);
    case GEM_DECIMAL: return DecimalAccepts(ch, false);
    case GEM_ALNUM: return IsDigitChar(ch) || IsAlphaChar(ch) || IsControlChar(ch);
    case GEM_DATE: return DateAccepts(ch);
    case GEM_TIME: return TimeAccepts(ch);
    case GEM_ITEMLIST:
        switch (m_listSubMode) {
        case GEM_DIGITS: case GEM_DECIMAL: case GEM_ALNUM: case GEM_DATE: case GEM_TIME:
        case GEM_SIGNED_DECIMAL: case GEM_PRICE: case GEM_TEXT:
            return Accepts(m_listSubMode, ch);
        // Other sub modes, the list mode itself included, refuse everything, which also ends the
        // recursion.
        default: return false;
        }
    case GEM_SIGNED: {
        int s = 0, e = 0;
        Selection(s, e);
        if (ch == '+' || ch == '-') return s == 0;
        return IsDigitChar(ch) || IsControlChar(ch);
    }
    case GEM_SIGNED_DECIMAL: return SignedDecimalAccepts(ch);
    case GEM_PRICE: return DecimalAccepts(ch, true);
    default: return true;
    }
}

bool CGEdit::DecimalAccepts(UINT ch, bool fixed) {
    const int I = fixed ? 7 : m_integerDigits;
    const int D = fixed ? 2 : m_decimalDigits;
    const int L = I + D + 1;
    if (m_baseLimit < 0) m_baseLimit = m_currentLimit = L;
    if (m_acceptNext == 0) {
        m_acceptNext = 1;
        return false;
    }
    const bool digit = IsDigitChar(ch);
    // Of the control characters only Backspace passes here.
    if (!digit && ch != '.') return ch == 8;
    const std::string text = Text();
    const int n = text.find_first_not_of("0123456789.") == std::string::npos ? static_cast<int>(text.size()) : 0;
    int s = 0, e = 0;
    Selection(s, e);
    const bool whole = e > s && e - s == n;
    // At the limit the widget itself refuses the character or replaces the selection with it.
    if (!fixed && n == GetLimitText()) return true;
    if (n >= L) return false;
    const size_t point = text.find('.');
    if (point == std::string::npos) {
        if (!whole) {
            if (digit && n >= I) return false;
            // Digits right of the caret would become decimals: a point at 2 in 12345 leaves three,
            // too many when D is 2.
            if (ch == '.' && n - s > D) return false;
        }
    } else {
        const int p = static_cast<int>(point);
        if (ch == '.' && !whole) return false;
        // Decimals are full: 1.23 has n 4 and p 1, so n - p is 3, above a D of 2.
        if (s > p && n - p > D) return false;
        if (s <= p && p >= I) return false;
    }
    SetLimit(L);
    return true;
}

bool CGEdit::SignedDecimalAccepts(UINT ch) {
    if (!m_decimalPart) return true;
    const std::string text = Text();
    const int n = static_cast<int>(text.size());
    int s = 0, e = 0;
    Selection(s, e);
    if (m_baseLimit < 0) m_baseLimit = m_currentLimit = GetLimitText();
    // Room for the point and two decimals: 1234 has 4 characters, so the limit becomes 7 for
    // 1234.56.
    if (ch == '.') SetLimit(n + 3);
    if ((ch == '+' || ch == '-') && s == 0) return true;
    if (!IsDigitChar(ch) && ch != '.' && !IsControlChar(ch)) return false;
    const bool hasPoint = text.find('.') != std::string::npos;
    const bool whole = n > 0 && e > s && e - s == n;
    if (ch == '.' && hasPoint && !whole) return false;
    if (n > m_currentLimit) return false;
    const int M = m_currentLimit + (text.find('-') != std::string::npos ? 1 : 0);
    // The last three places are kept for the point and two decimals: with a limit of 10 a digit at
    // caret 7 is refused, or at 8 when the text has a minus.
    if (ch != '.' && !IsControlChar(ch) && s == M - 3 && !hasPoint) return false;
    return true;
}

bool CGEdit::DateAccepts(UINT ch) {
    const bool digit = IsDigitChar(ch), alpha = IsAlphaChar(ch), control = IsControlChar(ch);
    if (!digit && !alpha && !control) return false;
    const int n = GetWindowTextLength();
    int s = 0, e = 0;
    Selection(s, e);
    const bool selection = e > s;
    // The caret picks the part: day, month or year. Backspace obeys the same length tests, so in a
    // full 05JAN2024 without a selection it passes at carets 5 to 9 alone.
    if (s <= 1) return (n <= 2 || selection) && (digit || control);
    if (s <= 4) return (n <= 4 || selection) && (alpha || control);
    if (s <= 9) {
        if (!((n >= 5 && n <= 9) || selection)) return false;
        if (digit && n == 9 && !selection) return false;
        return digit || control;
    }
    return false;
}

bool CGEdit::TimeAccepts(UINT ch) {
    if (!IsDigitChar(ch) && !IsControlChar(ch)) return false;
    std::string text = Text();
    const int n = static_cast<int>(text.size());
    int s = 0, e = 0;
    Selection(s, e);
    // HH:MM is a placeholder and may be typed over although it has five characters.
    if (text != "HH:MM" && n >= 5 && ch != 8) return false;
    // Backspace, Tab and Enter have codes below the digits, so these comparisons let them by.
    if (s == 0 && ch > '2') return false;
    if (s == 1 && !text.empty() && text[0] == '2' && ch > '3') return false;
    if (s == 2) {
        if (ch > '5') return false;
        if (ch != 8) {
            // The colon goes in ahead of the first minute digit: 12 becomes "12:", and Default
            // then adds 3 to make 12:3.
            SetWindowText(text + ":");
            SetSel(3, 3);
        }
    }
    // Takes the colon out with the minute digit: 12:3 becomes 123 with the caret at 3, and the
    // Backspace then leaves 12.
    if (s == 4 && ch == 8) {
        text.erase(std::remove(text.begin(), text.end(), ':'), text.end());
        SetWindowText(text);
        SetSel(3, 3);
    }
    return true;
}

// ---- focus, mouse, menu, enable ----

void CGEdit::OnSetFocus(CWidgetWnd* oldWnd) {
    CEdit::OnSetFocus(oldWnd);
    SetSel(0, -1);
    // Undoes the limit a typed point has changed; SetLimit keeps the selection just made.
    if (m_baseLimit >= 0) SetLimit(m_baseLimit);
    if (m_focusValue != 0) PostNotify(GEN_SETFOCUS, 0, m_focusValue);
}

void CGEdit::OnKillFocus(CWidgetWnd* newWnd) {
    CloseCalendarPopup();
    if (m_killFocusValue != 0) PostNotify(GEN_KILLFOCUS, 0, m_killFocusValue);
    CEdit::OnKillFocus(newWnd);
}

void CGEdit::OnLButtonDblClk(UINT flags, CPoint point) {
    if (m_dblClk) SendNotify(GEN_DBLCLK, flags, 1);
    CEdit::OnLButtonDblClk(flags, point);
}

void CGEdit::OnContextMenu(CWidgetWnd* wnd, CPoint screenPoint) {
    // The edit's menu offers Paste, so it is withheld along with Ctrl+V.
    if (m_paste) CEdit::OnContextMenu(wnd, screenPoint);
}

void CGEdit::OnEnable(BOOL enable) {
    if (!m_ignoreEnable) CEdit::OnEnable(enable);
}
