// The kinds of resources windows load by id: dialog templates, menus, accelerator tables and
// strings. The tables themselves live in resources/, which installs itself as the source at
// start-up; the layer only looks them up.
#pragma once

#include <string>
#include <vector>

#include "platform/winuser.h"

class QFont;

// One control of a dialog template: its class ("Button", "Edit", "Static", "ComboBox", ...), id
// (-1 for a static nobody addresses), text, style as the template gives it (WS_CHILD is implied)
// and place in dialog units. A combo or list box may carry its first items.
struct DialogControl {
    std::string className;
    int id = -1;
    std::string text;
    DWORD style = 0;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    DWORD exStyle = 0;
    std::vector<std::string> items;
};

// A dialog template: caption, style, font and size in dialog units, and its controls in tab order.
struct DialogTemplate {
    UINT id = 0;
    std::string caption;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string fontFace;  // empty: the system font
    int fontPoints = 8;
    short x = 0;
    short y = 0;
    short cx = 0;
    short cy = 0;
    std::vector<DialogControl> controls;
};

// Menu item flags.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

struct MenuItemTemplate {
    std::string text;  // '&' marks the mnemonic; "\t" separates the shortcut text
    UINT id = 0;
    UINT flags = MF_STRING;
    std::vector<MenuItemTemplate> items;  // MF_POPUP
};

struct MenuTemplate {
    UINT id = 0;
    std::vector<MenuItemTemplate> items;
};

// Accelerator entry flags.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;  // a virtual-key code with FVIRTKEY, else a character
    WORD cmd;
};

struct AcceleratorTable {
    UINT id = 0;
    std::vector<ACCEL> entries;
};

namespace platform {

// Where the layer finds resources by id.
class IResourceSource {
public:
    virtual ~IResourceSource() = default;
    virtual const DialogTemplate* FindDialog(UINT id) const = 0;
    virtual const MenuTemplate* FindMenu(UINT id) const = 0;
    virtual const AcceleratorTable* FindAccelerators(UINT id) const = 0;
    // Null when the table has no such string.
    virtual const char* FindString(UINT id) const = 0;
};

// The source stays the caller's; null removes it.
void SetResourceSource(const IResourceSource* source);
const IResourceSource* ResourceSource();

const DialogTemplate* FindDialogTemplate(UINT id);
const MenuTemplate* LoadMenuTemplate(UINT id);
const AcceleratorTable* LoadAccelerators(UINT id);

// The dialog font of a template (the system font when it names none) and its base units.
QFont DialogFont(const DialogTemplate& tmpl);
SIZE DialogBaseUnitsOf(const DialogTemplate& tmpl);
// A template rectangle (x, y, cx, cy in dialog units) in pixels.
RECT DialogRectToPixels(const DialogTemplate& tmpl, short x, short y, short cx, short cy);

// TRUE when msg is a key of the table: the command goes to target as WM_COMMAND with 1 in the
// high word of wParam, as an accelerator's does.
BOOL TranslateAccelerator(HWND target, const AcceleratorTable* table, const MSG* msg);

}  // namespace platform

// The string of a string table; empty when there is none.
std::string LoadString(UINT id);
// Copies it into buffer (cut to max - 1 characters); its length, 0 when there is none.
int LoadString(UINT id, char* buffer, int max);
