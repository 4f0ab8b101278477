// CGEdit: the terminal's single-line edit. It filters typed characters by an input mode, key by
// key and caret position by caret position (a refused character is dropped without a sound), and
// reports Tab, Enter, Esc, focus changes and double-clicks to its owner in a CTRLNOTIFY.
//
// Notifications that are posted reach the owner as a copy of the record taken when they were
// posted: the owner may read them after the edit has refilled its record or gone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ctrlnotify.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "winbase/controlfactory.h"

// Input modes.
enum : int {
    GEM_FREE = 0,
    GEM_DIGITS = 1,
    GEM_DECIMAL = 2,
    GEM_ALNUM = 3,
    GEM_DATE = 4,
    GEM_TIME = 5,
    GEM_ITEMLIST = 6,
    GEM_SIGNED = 7,
    GEM_SIGNED_DECIMAL = 8,
    GEM_PRICE = 9,
    GEM_TEXT = 10,
    GEM_CHECKED_NUMBER = 11,
};

// The in-place calendar's control id.
inline constexpr UINT GEDIT_CALENDAR_ID = 1005;

// Notification codes besides the keys themselves (9, 13, 27, 38, 40 and any key with all-keys on).
inline constexpr UINT GEN_SETFOCUS = 7;
inline constexpr UINT GEN_KILLFOCUS = 8;
inline constexpr UINT GEN_DBLCLK = 0x101;

class CGEdit : public CEdit, public IItemListEdit {
public:
    explicit CGEdit(int mode = GEM_FREE, int autoComplete = 0, int listSubMode = -1);
    // Creates the window. The mode word's low 16 bits are the input mode; bit 31 leaves out
    // ES_AUTOHSCROLL. The text shows its first line ('\n' separates lines).
    CGEdit(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id, DWORD modeWord,
           int allKeys = 0, int autoComplete = 0, int listSubMode = -1);
    CGEdit(DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id, DWORD modeWord, int autoComplete = 0,
           int listSubMode = -1);
    ~CGEdit() override;

    CGEdit* SetInputMode(int mode);
    int GetInputMode() const { return m_mode; }
    int GetListSubMode() const { return m_listSubMode; }
    CGEdit* SetDecimalDigits(int integerDigits, int decimalDigits);
    // A checked number takes a leading minus unless told not to (a price has no sign).
    CGEdit* SetSignAllowed(bool allowed);
    CGEdit* EnableDecimalPart();
    CGEdit* ResetTextLimit();
    BOOL FormatDecimalText();
    CGEdit* EnablePaste(BOOL enable);
    CGEdit* SetIgnoreEnable(BOOL ignore);
    int SetNotifyAllKeys(int value);
    int SetFocusNotify(int value);
    int SetKillFocusNotify(int value);
    int SetDblClkNotify(BOOL notify);
    int GetDblClkNotify() const { return m_dblClk; }
    int EnableCalendarTracking(BOOL enable);
    int GetCalendarTracking() const { return m_calendarTracking; }

    // ---- item lists and completion ----
    // Item-list mode only: appends the item (upper-cased under ES_UPPERCASE); FALSE in other modes.
    BOOL AddItem(const std::string& text, unsigned number);
    // Item-list mode: the first item whose stored form ("text\nnumber") contains text becomes
    // current and is shown; when none does and add is set, it is added and looked for once more.
    BOOL SelectListItem(const std::string& text, unsigned number, BOOL add);
    BOOL RemoveListItem(const std::string& text);
    void ClearItems();
    // The current item's number; 0 when no item is current.
    int32_t GetSelectedItemData() const;
    CGEdit* SetListWrap(BOOL wrap);
    BOOL EnableListCompletion(BOOL enable);
    int EnableAutoComplete(BOOL enable);
    // Links a combo box (not owned) whose items complete typed text.
    CGEdit* SetAutoCompleteCombo(CComboBox* combo);
    // The item-list operations of the view (CMDIChildView::AddEditItem and its kin).
    int ItemListAdd(const std::string& text, int number) override;
    int ItemListSelect(const std::string& text, int number, int add) override;
    void ItemListClear() override;
    void ItemListWrap(int flag) override;
    void ItemListInputMode(int mode) override;
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // The shown part of item i; empty when there is no such item.
    std::string GetItemText(int i) const;
    // The current item's index, -1 for none.
    int GetCurrentItem() const { return m_current; }

    // ---- calendar ----
    // The date (exchange seconds) from which the Left and Right keys step through the expiry list.
    int32_t GetCalendarDate() const { return m_calendarDate; }
    void SetCalendarDate(int32_t date) { m_calendarDate = date; }
    // The in-place calendar while it is open, else null.
    CMonthCalCtrl* GetCalendarPopup() const { return m_popup.get(); }
    // Runs the key-down processing as if the key had been pressed (owners that catch keys forward them).
    void HandleKeyDown(UINT vk, UINT repeat, UINT flags);
    // The edit's own record, as last filled.
    const CTRLNOTIFY& GetNotifyRecord() const { return m_note; }

    // 1: the Down key in date mode opens the calendar dialog instead of the pop-up.
    int m_calendarDialog = 0;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnChar(UINT nChar, UINT repeat, UINT flags) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnKillFocus(CWidgetWnd* newWnd) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnContextMenu(CWidgetWnd* wnd, CPoint screenPoint) override;
    void OnEnable(BOOL enable) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnDestroy() override;

private:
    BOOL CreateFromModeWord(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, UINT id,
                            DWORD modeWord);
    // Mode processing of a key-down; false ends the key's processing there.
    bool ModeKeyDown(int mode, UINT vk, UINT flags);
    void DecimalPointKeys(UINT vk, int integerDigits);
    void CheckedNumberKeyDown(UINT vk);
    void CheckNumberText();
    // Gives the control a new text limit and records it as the current one.
    void SetLimit(int limit);
    // Whether the mode lets the character reach the control; some rules edit the text first.
    bool Accepts(int mode, UINT ch);
    bool DecimalAccepts(UINT ch, bool fixed);
    bool SignedDecimalAccepts(UINT ch);
    bool DateAccepts(UINT ch);
    bool TimeAccepts(UINT ch);
    // Item lists (gedit_items.cpp).
    void FillItemsFromText(const std::string& text);
    void ShowItem(int index);
    void StepList(UINT vk);
    void ListComplete(UINT ch);
    void ComboComplete(UINT code, bool isChar);
    CComboBox* LinkedCombo() const;
    // Calendar (gedit_calendar.cpp).
    void DateKeys(UINT vk);
    void OpenCalendarPopup();
    void CloseCalendarPopup();
    void SendCalendarNotify(UINT code, int32_t date);
    // Fills the record and posts a copy of it to the owner.
    void PostNotify(UINT code, UINT keyFlags, int data);
    LRESULT SendNotify(UINT code, UINT keyFlags, int data);
    void FillRecord(UINT code, UINT keyFlags, int data);
    HWND OwnerHandle() const;
    std::string Text() const { return GetWindowTextString(); }
    void Selection(int& start, int& end) const { CEdit::GetSel(start, end); }

    int m_focusValue = 0;
    int m_killFocusValue = 0;
    int m_listCompletion = 0;
    int m_ignoreEnable = 0;
    int m_mode = GEM_FREE;
    int m_listSubMode = -1;
    int m_paste = 1;
    int m_calendarTracking = 1;
    int m_wrap = 0;
    int32_t m_calendarDate = 0;
    // Items as stored: the shown text, '\n', the number in decimal.
    std::vector<std::string> m_items;
    int m_current = -1;
    std::unique_ptr<CMonthCalCtrl, platform::WindowDeleter> m_popup;
    // The linked combo by handle, so that a combo gone meanwhile is simply not there.
    HWND m_combo = nullptr;
    int m_comboIndex = -1;
    std::string m_lastCompleted;
    CTRLNOTIFY m_note{};
    int m_allKeys = 0;
    int m_dblClk = 0;
    int m_autoComplete = 0;
    int m_decimalPart = 0;
    int m_currentLimit = -1;
    int m_baseLimit = -1;
    int m_acceptNext = 1;
    int m_integerDigits = 7;
    int m_decimalDigits = 2;
    bool m_signAllowed = true;
    std::string m_lastGoodText;
    int m_savedSelStart = 0;
    int m_savedSelEnd = 0;
    bool m_checking = false;
};
