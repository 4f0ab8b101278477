// Menus: items with command ids, texts ('&' mnemonics, "\t" before the shortcut text), grey and
// check states, and pop-ups. A pop-up menu tracked at a point shows on the GUI thread; the
// chosen command is posted to the owner as WM_COMMAND (or returned with TPM_RETURNCMD). A test
// hook chooses the item instead of a user.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/resource.h"

class CWidgetWnd;
class CMenu;
using HMENU = CMenu*;

inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL CreatePopupMenu();
    BOOL CreateMenu();
    // The menu of a menu resource (its items and pop-ups).
    BOOL LoadMenu(UINT id);
    BOOL LoadMenuIndirect(const MenuTemplate& tmpl);
    BOOL DestroyMenu();
    bool IsCreated() const { return m_created; }
    // The menu as a pop-up to append to another (MF_POPUP); the other menu keeps a copy.
    HMENU GetSafeHmenu() const { return m_created ? const_cast<CMenu*>(this) : nullptr; }
    std::unique_ptr<CMenu> Clone() const;

    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const std::string& text = {});
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const std::string& text = {});
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const std::string& text = {});
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags) { return RemoveMenu(position, flags); }
    // The state before (MF_GRAYED / MF_CHECKED bits), or (UINT)-1 when there is no such item.
    UINT EnableMenuItem(UINT idOrPosition, UINT flags);
    UINT CheckMenuItem(UINT idOrPosition, UINT flags);
    UINT GetMenuState(UINT idOrPosition, UINT flags) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;  // (UINT)-1 for a pop-up, 0 for a separator
    int GetMenuString(UINT idOrPosition, std::string& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;

    // Shows the pop-up with its corner at the screen point; see the header's note for what
    // becomes of the choice. FALSE (or 0) when nothing was chosen.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWidgetWnd* owner, const RECT* unused = nullptr);

    struct Item {
        std::string text;
        UINT id = 0;
        UINT flags = 0;
        std::unique_ptr<CMenu> popup;
    };
    const std::vector<Item>& Items() const { return m_items; }

private:
    Item* Find(UINT idOrPosition, UINT flags);
    const Item* Find(UINT idOrPosition, UINT flags) const;
    bool m_created = false;
    std::vector<Item> m_items;
};

namespace platform {

// What a tracked pop-up offers: every item, pop-ups' items after their pop-up, one level deeper.
struct PopupMenuItem {
    std::string text;
    UINT id;
    UINT flags;
    int depth;
};
struct PopupMenuRequest {
    std::vector<PopupMenuItem> items;
    int x;
    int y;
    UINT flags;
};
// The hook answers the chosen command id, 0 for none (a grey item's id is not taken).
void SetPopupMenuHook(std::function<UINT(const PopupMenuRequest&)> hook);

}  // namespace platform
