/*
 * Holds a menu as a tree of items that own their pop-ups, apart from Qt. The tree is filled from a
 * template or item by item, and only once the menu is marked as created. TrackPopupMenu builds a
 * throwaway QMenu from it, or hands a flat list to the hook if one is set, and then returns the
 * chosen command or posts it to the owner. Lookups take an index or a command id, depending on
 * MF_BYPOSITION. The hook is the only state shared between menus, and the mutex guards it.
 */
#include "platform/menu.h"

#include <QAction>
#include <QMenu>

#include <mutex>

#include "platform/msgbox.h"
#include "platform/qtext.h"
#include "platform/widgetwnd.h"

namespace {

std::mutex gMutex;
std::function<UINT(const platform::PopupMenuRequest&)> gHook;

// Goes depth first, a pop-up just before its own items, so the order and depth are enough to
// rebuild the tree: File (0), Open (1), Exit (1), Help (0). A pop-up has no command, hence the id
// -1.
void Flatten(const CMenu& menu, int depth, std::vector<platform::PopupMenuItem>& out) {
    for (const CMenu::Item& it : menu.Items()) {
        out.push_back({it.text, it.popup ? static_cast<UINT>(-1) : it.id, it.flags, depth});
        if (it.popup) Flatten(*it.popup, depth + 1, out);
    }
}

// One enabled item with this id anywhere in the tree is enough, even if a grey one shares the id.
bool Offered(const CMenu& menu, UINT id) {
    for (const CMenu::Item& it : menu.Items()) {
        if (it.popup) {
            if (Offered(*it.popup, id)) return true;
        } else if (it.id == id && !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))) {
            return true;
        }
    }
    return false;
}

// The menu as Qt shows it; a chosen action carries its command id.
void Fill(QMenu* q, const CMenu& menu) {
    for (const CMenu::Item& it : menu.Items()) {
        if (it.flags & MF_SEPARATOR) {
            q->addSeparator();
            continue;
        }
        const QString text = platform::ToQt(it.text);  // "\t" puts the shortcut text in its column
        if (it.popup) {
            // The submenu belongs to q and is destroyed with it.
            QMenu* sub = q->addMenu(text);
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            Fill(sub, *it.popup);
            continue;
        }
        QAction* a = q->addAction(text);
        a->setData(it.id);
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        if (it.flags & MF_CHECKED) {
            // A QAction shows a check mark only when it is checkable. A click may toggle this
            // action, but nothing is written back: the item's MF_CHECKED changes only through the
            // CMenu calls.
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
}

void FromTemplate(CMenu& menu, const std::vector<MenuItemTemplate>& items) {
    for (const MenuItemTemplate& t : items) {
        if (t.flags & MF_POPUP) {
            CMenu sub;
            sub.CreatePopupMenu();
            // The submenu must be complete before it is appended: AppendMenu stores a clone, so
            // items added to sub later would not reach the menu, and sub itself ends with this
            // iteration.
            FromTemplate(sub, t.items);
            menu.AppendMenu(t.flags, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), t.text);
        } else {
            menu.AppendMenu(t.flags, t.id, t.text);
        }
    }
}

}  // namespace

namespace platform {

void SetPopupMenuHook(std::function<UINT(const PopupMenuRequest&)> hook) {
    std::lock_guard lock(gMutex);
    // An empty function takes the hook away, and menus are shown through Qt again.
    gHook = std::move(hook);
}

}  // namespace platform

CMenu::CMenu() = default;
CMenu::~CMenu() = default;

// A deep copy, field by field, because an item owns its pop-up and cannot simply be copied. Later
// changes to either tree do not show in the other.
std::unique_ptr<CMenu> CMenu::Clone() const {
    auto copy = std::make_unique<CMenu>();
    copy->m_created = m_created;
    for (const Item& it : m_items) {
        Item c;
        c.text = it.text;
        c.id = it.id;
        c.flags = it.flags;
        if (it.popup) c.popup = it.popup->Clone();
        copy->m_items.push_back(std::move(c));
    }
    return copy;
}

BOOL CMenu::CreatePopupMenu() {
    // A menu is created once; a second call fails until DestroyMenu has run.
    if (m_created) return FALSE;
    m_created = true;
    return TRUE;
}

BOOL CMenu::CreateMenu() { return CreatePopupMenu(); }

BOOL CMenu::LoadMenu(UINT id) {
    const MenuTemplate* t = platform::LoadMenuTemplate(id);
    return t ? LoadMenuIndirect(*t) : FALSE;
}

BOOL CMenu::LoadMenuIndirect(const MenuTemplate& tmpl) {
    if (m_created) return FALSE;
    // Set before the items are added, since InsertMenu refuses a menu that is not created.
    m_created = true;
    FromTemplate(*this, tmpl.items);
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
    if (!m_created) return FALSE;
    // Frees the nested pop-ups too, so pointers obtained from GetSubMenu are no longer valid.
    m_items.clear();
    m_created = false;
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, const std::string& text) {
    // The index one past the last item makes this an insertion at the end.
    return InsertMenu(static_cast<UINT>(m_items.size()), flags | MF_BYPOSITION, idOrPopup, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const std::string& text) {
    if (!m_created) return FALSE;
    Item it;
    it.text = text;
    // MF_BYPOSITION only says how to read position and is not a property of the item, so it is not
    // stored.
    it.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP) {
        // The menu keeps its own copy of the pop-up: the caller's object may go out of scope.
        if (idOrPopup == 0) return FALSE;
        // The number is taken to be the address of a CMenu, which must be alive during this call.
        it.popup = reinterpret_cast<const CMenu*>(idOrPopup)->Clone();
    } else {
        it.id = static_cast<UINT>(idOrPopup);
    }
    size_t at = m_items.size();
    if (flags & MF_BYPOSITION) {
        // An index past the end is clamped: 10 in a menu of three items appends.
        at = std::min<size_t>(position, m_items.size());
    } else {
        // Here position is a command id, and the new item goes before the item that has it on this
        // level; if there is none, it goes to the end.
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (!m_items[i].popup && m_items[i].id == position) {
                at = i;
                break;
            }
        }
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(it));
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const std::string& text) {
    // Without MF_BYPOSITION the item may also lie inside a nested pop-up.
    Item* it = Find(position, flags);
    if (it == nullptr) return FALSE;
    it->text = text;
    it->flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP) {
        if (idOrPopup == 0) return FALSE;
        it->popup = reinterpret_cast<const CMenu*>(idOrPopup)->Clone();
    } else {
        it->id = static_cast<UINT>(idOrPopup);
    }
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags) {
    for (size_t i = 0; i < m_items.size(); ++i) {
        const bool match = (flags & MF_BYPOSITION) ? i == position : (!m_items[i].popup && m_items[i].id == position);
        if (match) {
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            return TRUE;
        }
    }
    // Pop-ups are searched only after this whole level, and only by id: an index refers to this
    // menu alone. The first match ends the search, so one call removes at most one item.
    for (Item& it : m_items) {
        if (it.popup && !(flags & MF_BYPOSITION) && it.popup->RemoveMenu(position, flags)) return TRUE;
    }
    return FALSE;
}

CMenu::Item* CMenu::Find(UINT idOrPosition, UINT flags) {
    if (flags & MF_BYPOSITION) return idOrPosition < m_items.size() ? &m_items[idOrPosition] : nullptr;
    for (Item& it : m_items) {
        // A pop-up can be found only by its index; by id the search goes into it instead. The
        // pointer returned is good only until the items change.
        if (it.popup) {
            if (Item* inner = it.popup->Find(idOrPosition, flags)) return inner;
        } else if (it.id == idOrPosition && !(it.flags & MF_SEPARATOR)) {
            return &it;
        }
    }
    return nullptr;
}

const CMenu::Item* CMenu::Find(UINT idOrPosition, UINT flags) const {
    // The cast is sound because the other Find changes nothing, and the result is const again.
    return const_cast<CMenu*>(this)->Find(idOrPosition, flags);
}

UINT CMenu::EnableMenuItem(UINT idOrPosition, UINT flags) {
    Item* it = Find(idOrPosition, flags);
    // -1 stands for not found, since 0 is a valid old state: enabled.
    if (it == nullptr) return static_cast<UINT>(-1);
    const UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so flags with neither of them enables the item.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CMenu::CheckMenuItem(UINT idOrPosition, UINT flags) {
    Item* it = Find(idOrPosition, flags);
    if (it == nullptr) return static_cast<UINT>(-1);
    const UINT old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

UINT CMenu::GetMenuState(UINT idOrPosition, UINT flags) const {
    const Item* it = Find(idOrPosition, flags);
    if (it == nullptr) return static_cast<UINT>(-1);
    UINT s = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
    // A pop-up's item count goes above the low byte: three items add 0x300.
    if (it->popup) s |= static_cast<UINT>(it->popup->GetMenuItemCount()) << 8;
    return s;
}

int CMenu::GetMenuItemCount() const { return m_created ? static_cast<int>(m_items.size()) : -1; }

UINT CMenu::GetMenuItemID(int position) const {
    if (position < 0 || position >= static_cast<int>(m_items.size())) return static_cast<UINT>(-1);
    const Item& it = m_items[static_cast<size_t>(position)];
    // A pop-up gives -1, like a bad index, while a separator gives 0.
    if (it.popup) return static_cast<UINT>(-1);
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

int CMenu::GetMenuString(UINT idOrPosition, std::string& text, UINT flags) const {
    const Item* it = Find(idOrPosition, flags);
    text = it ? it->text : std::string();
    return static_cast<int>(text.size());
}

CMenu* CMenu::GetSubMenu(int position) const {
    if (position < 0 || position >= static_cast<int>(m_items.size())) return nullptr;
    // The pop-up stays owned by this menu; the result is null for an item that is not a pop-up.
    return m_items[static_cast<size_t>(position)].popup.get();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWidgetWnd* owner, const RECT*) {
    if (!m_created) return FALSE;
    std::function<UINT(const platform::PopupMenuRequest&)> hook;
    {
        // The hook is copied under the lock and called after it is released, so a hook may itself
        // call SetPopupMenuHook without a deadlock.
        std::lock_guard lock(gMutex);
        hook = gHook;
    }
    UINT chosen = 0;
    if (hook) {
        platform::PopupMenuRequest req{{}, x, y, flags};
        Flatten(*this, 0, req.items);
        chosen = hook(req);
        if (chosen != 0 && !Offered(*this, chosen)) chosen = 0;  // a grey or unknown item is no choice
    } else {
        // The lambda uses locals by reference and chosen is read right after it, so this relies on
        // the call returning only when the lambda has finished.
        platform::RunOnGuiThread([&] {
            QMenu menu(owner && owner->GetSafeWidget() ? owner->GetSafeWidget() : nullptr);
            Fill(&menu, *this);
            QPoint at(x, y);
            // The size is known only once the menu is filled. With x = 500 and a width of 200,
            // right alignment puts the left edge at 300 and centring at 400.
            const QSize size = menu.sizeHint();
            if (flags & TPM_RIGHTALIGN) at.rx() -= size.width();
            else if (flags & TPM_CENTERALIGN) at.rx() -= size.width() / 2;
            if (flags & TPM_BOTTOMALIGN) at.ry() -= size.height();
            else if (flags & TPM_VCENTERALIGN) at.ry() -= size.height() / 2;
            // Blocks until the menu closes; a menu dismissed without a choice gives null, and
            // chosen stays 0.
            if (QAction* a = menu.exec(at)) chosen = a->data().toUInt();
        });
    }
    // The caller gets the command id itself, or 0 for no choice, and nothing is posted to the
    // owner.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen == 0) return FALSE;
    // The command reaches the owner after the menu has gone, as a menu's does.
    if (owner && !(flags & TPM_NONOTIFY)) owner->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    // TRUE means that something was chosen, even when there is no owner or TPM_NONOTIFY kept the
    // message back.
    return TRUE;
}
