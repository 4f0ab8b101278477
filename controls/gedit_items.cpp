// CGEdit's item list (one item shown at a time, stepped with Up and Down, completed from typed
// text) and its completion from a linked combo box.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "controls/gedit.h"
#include "platform/keys.h"

namespace {

std::string ShownPart(const std::string& stored) { return stored.substr(0, stored.find('\n')); }

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// In item-list mode "A\nB\n" gives three items, A, B and an empty one, numbered 1 to 3, with none
// current. A text without a newline becomes the one current item.
void CGEdit::FillItemsFromText(const std::string& text) {
    m_items.clear();
    m_current = -1;
    if (text.empty()) return;  // nothing to list
    if (text.find('\n') == std::string::npos) {
        AddItem(text, 1);
        m_current = 0;
        return;
    }
    unsigned number = 1;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        AddItem(text.substr(start, end == std::string::npos ? std::string::npos : end - start), number++);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

BOOL CGEdit::AddItem(const std::string& text, unsigned number) {
    if (m_mode != GEM_ITEMLIST) return FALSE;
    std::string stored = text + "\n" + std::to_string(number);
    if (GetStyle() & ES_UPPERCASE) stored = Upper(stored);
    m_items.push_back(std::move(stored));
    return TRUE;
}

std::string CGEdit::GetItemText(int i) const {
    if (i < 0 || i >= GetItemCount()) return {};
    return ShownPart(m_items[static_cast<size_t>(i)]);
}

void CGEdit::ShowItem(int index) {
    m_current = index;
    SetWindowText(GetItemText(index));
}

// The search covers the number too: "5" finds an item stored as "A\n15", and an empty text finds
// the first item. The second pass runs only after the add, so at most one item is added.
BOOL CGEdit::SelectListItem(const std::string& text, unsigned number, BOOL add) {
    if (m_mode != GEM_ITEMLIST) return FALSE;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < GetItemCount(); ++i) {
            if (m_items[static_cast<size_t>(i)].find(text) != std::string::npos) {
                ShowItem(i);
                return TRUE;
            }
        }
        if (!add || pass == 1) break;
        AddItem(text, number);
    }
    return FALSE;
}

BOOL CGEdit::RemoveListItem(const std::string& text) {
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [&text](const std::string& s) { return s.find(text) != std::string::npos; });
    if (it == m_items.end()) return FALSE;
    // Keeps m_current on the same item. With item 2 current, removing item 0 makes it 1. When the
    // current item itself goes, the one that moved into its place is shown, or the first if it was
    // the last.
    const int removed = static_cast<int>(it - m_items.begin());
    m_items.erase(it);
    if (removed == m_current) {
        if (m_items.empty()) {
            m_current = -1;  // its text stays shown
        } else {
            ShowItem(removed < GetItemCount() ? removed : 0);
        }
    } else if (removed < m_current) {
        --m_current;
    }
    return TRUE;
}

void CGEdit::ClearItems() {
    m_items.clear();
    m_current = -1;
    SetWindowText("");
}

int32_t CGEdit::GetSelectedItemData() const {
    if (m_current < 0) return 0;
    const std::string& stored = m_items[static_cast<size_t>(m_current)];
    const size_t nl = stored.find('\n');
    if (nl == std::string::npos) return 0;
    // Numbers are stored unsigned, so a negative one given to ItemListAdd survives: -1 is stored
    // as 4294967295, which strtoul reads whole and the cast turns back into -1.
    return static_cast<int32_t>(std::strtoul(stored.c_str() + nl + 1, nullptr, 10));
}

CGEdit* CGEdit::SetListWrap(BOOL wrap) {
    if (m_mode == GEM_ITEMLIST) m_wrap = wrap ? 1 : 0;
    return this;
}

BOOL CGEdit::EnableListCompletion(BOOL enable) {
    if (m_mode != GEM_ITEMLIST) return FALSE;
    m_listCompletion = enable ? 1 : 0;
    return TRUE;
}

int CGEdit::EnableAutoComplete(BOOL enable) {
    m_autoComplete = enable ? 1 : 0;
    return 1;
}

CGEdit* CGEdit::SetAutoCompleteCombo(CComboBox* combo) {
    m_combo = combo != nullptr ? combo->GetSafeHwnd() : nullptr;
    // The index belongs to the items of the combo linked before.
    m_comboIndex = -1;
    return this;
}

int CGEdit::ItemListAdd(const std::string& text, int number) { return AddItem(text, static_cast<unsigned>(number)); }

int CGEdit::ItemListSelect(const std::string& text, int number, int add) {
    return SelectListItem(text, static_cast<unsigned>(number), add);
}

void CGEdit::ItemListClear() { ClearItems(); }

void CGEdit::ItemListWrap(int flag) { SetListWrap(flag); }

void CGEdit::ItemListInputMode(int mode) { SetInputMode(mode); }

CComboBox* CGEdit::LinkedCombo() const {
    if (m_combo == nullptr) return nullptr;
    return dynamic_cast<CComboBox*>(CWidgetWnd::FromHandle(m_combo));
}

// ---- stepping and completion ----

void CGEdit::StepList(UINT vk) {
    // The selection is read first because ShowItem replaces the text and with it the selection.
    int s = 0, e = 0;
    Selection(s, e);
    const int count = GetItemCount();
    if (Text().empty()) {
        if (count > 0) ShowItem(0);
    } else if (m_current >= 0) {
        if (vk == VK_UP) {
            if (m_current > 0) ShowItem(m_current - 1);
            else if (m_wrap) ShowItem(count - 1);
        } else {
            if (m_current + 1 < count) ShowItem(m_current + 1);
            else if (m_wrap) ShowItem(0);
        }
    } else {
        // Text that belongs to no item is cleared, so the next Up or Down finds an empty edit and
        // shows the first item.
        SetWindowText("");
    }
    // With list completion the caret's place is kept and the rest selected, so typing on replaces
    // only the tail.
    if (m_listCompletion) SetSel(s, -1);
    else SetSel(0, -1);
}

void CGEdit::ListComplete(UINT ch) {
    if (ch == 13 || ch == 9) return;
    int s = 0, e = 0;
    Selection(s, e);
    // The typed character is not in the text yet, so it is added to what stands before the
    // selection. With "ABC", the selection starting at 1 and "d" typed, the prefix is "AD".
    const std::string prefix = Upper(Text().substr(0, static_cast<size_t>(s)) + static_cast<char>(ch));
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_items[static_cast<size_t>(i)].compare(0, prefix.size(), prefix) == 0) {
            ShowItem(i);
            // Leaves the typed part alone and selects the completed tail: for "AD" and the item
            // "ADX", only the X is selected and the next character replaces it.
            SetSel(s + 1, -1);
            return;
        }
    }
    SetSel(s, -1);
}

void CGEdit::ComboComplete(UINT code, bool isChar) {
    CComboBox* combo = LinkedCombo();
    if (combo == nullptr) return;
    int s = 0, e = 0;
    Selection(s, e);
    std::string text = Text();
    const int n = static_cast<int>(text.size());
    // FindString looks for items that begin with the text, starting after the given index and
    // wrapping round; -1 searches from the top.
    if (m_comboIndex < 0) m_comboIndex = combo->FindString(-1, text);
    // Shows whatever text holds at the time of the call, so the callers put the item's text into
    // it first.
    auto show = [&](int selStart) {
        SetWindowText(text);
        SetSel(selStart, -1);
    };
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const auto completeTyped = [&] {
        if (!isChar || code == 13 || code == 9) return;
        // Starting one before the current index lets the current item match again while it still
        // fits the typed text. Index 0 gives -1, a search from the top.
        const int idx = combo->FindString(m_comboIndex == -1 ? -1 : m_comboIndex - 1, text);
        if (idx >= 0 && combo->GetCount() > 0) {
            combo->GetLBText(idx, text);
            // n is the length before completion, so the added tail is selected.
            show(n);
            m_comboIndex = idx;
        }
    };
    if (code == VK_UP) {
        if (shift) {
            completeTyped();
        } else if (m_comboIndex > 0 && !text.empty()) {
            --m_comboIndex;
            combo->GetLBText(m_comboIndex, text);
            show(s);
        }
    } else if (code == VK_DOWN) {
        const int idx = combo->FindString(m_comboIndex, text);
        // Once an item's full text is shown, a search for it could return the same item or a
        // longer one beginning alike. Text unchanged since the last completion therefore steps to
        // the next item by index, as long as there is one.
        if (idx == -1 || (text == m_lastCompleted && m_comboIndex + 1 < combo->GetCount())) {
            ++m_comboIndex;
        } else {
            m_comboIndex = idx;
        }
        std::string item;
        // An item that cannot be read, or is empty, leaves the text as it was.
        if (combo->GetLBText(m_comboIndex, item) > 0) text = item;
        show(s);
    } else {
        completeTyped();
    }
    m_lastCompleted = text;
}
