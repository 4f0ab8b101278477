// Keys as the terminal's windows know them: virtual-key codes, the key-message flags word and the
// key-state table, made from Qt's key events by one mapping.
//
// The flags word is what a key handler receives as nFlags (the high word of the key message's
// lParam): the scan code of the US keyboard in bits 0-7, bit 8 for an extended key (right Ctrl and
// Alt, the arrow and editing block, keypad Enter and "/"), bit 13 when Alt is held, bit 14 when the
// key was already down (auto-repeat or release), bit 15 on release. So the main Enter key is 0x1C
// and the keypad Enter 0x11C, as the order windows tell them apart.
#pragma once

#include <string>

#include "platform/wintypes.h"

class QKeyEvent;

inline constexpr UINT VK_LBUTTON = 0x01;
inline constexpr UINT VK_RBUTTON = 0x02;
inline constexpr UINT VK_CANCEL = 0x03;
inline constexpr UINT VK_MBUTTON = 0x04;
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_CLEAR = 0x0C;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_SNAPSHOT = 0x2C;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their own codes.
inline constexpr UINT VK_LWIN = 0x5B;
inline constexpr UINT VK_RWIN = 0x5C;
inline constexpr UINT VK_APPS = 0x5D;
inline constexpr UINT VK_NUMPAD0 = 0x60;
inline constexpr UINT VK_NUMPAD9 = 0x69;
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SEPARATOR = 0x6C;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_F24 = 0x87;
inline constexpr UINT VK_NUMLOCK = 0x90;
inline constexpr UINT VK_SCROLL = 0x91;
inline constexpr UINT VK_LSHIFT = 0xA0;
inline constexpr UINT VK_RSHIFT = 0xA1;
inline constexpr UINT VK_LCONTROL = 0xA2;
inline constexpr UINT VK_RCONTROL = 0xA3;
inline constexpr UINT VK_LMENU = 0xA4;
inline constexpr UINT VK_RMENU = 0xA5;
inline constexpr UINT VK_OEM_1 = 0xBA;       // ;:
inline constexpr UINT VK_OEM_PLUS = 0xBB;    // =+
inline constexpr UINT VK_OEM_COMMA = 0xBC;   // ,<
inline constexpr UINT VK_OEM_MINUS = 0xBD;   // -_
inline constexpr UINT VK_OEM_PERIOD = 0xBE;  // .>
inline constexpr UINT VK_OEM_2 = 0xBF;       // /?
inline constexpr UINT VK_OEM_3 = 0xC0;       // `~
inline constexpr UINT VK_OEM_4 = 0xDB;       // [{
inline constexpr UINT VK_OEM_5 = 0xDC;       // \|
inline constexpr UINT VK_OEM_6 = 0xDD;       // ]}
inline constexpr UINT VK_OEM_7 = 0xDE;       // '"

// Bits of the flags word.
inline constexpr UINT KF_EXTENDED = 0x0100;
inline constexpr UINT KF_ALTDOWN = 0x2000;
inline constexpr UINT KF_REPEAT = 0x4000;
inline constexpr UINT KF_UP = 0x8000;

// One key event as the key messages carry it.
struct KeyStroke {
    UINT vk = 0;        // 0: a key the terminal has no code for
    UINT flags = 0;     // the flags word above
    UINT repeat = 1;
    bool sys = false;   // Alt held without Ctrl: WM_SYSKEYDOWN / WM_SYSCHAR
    std::string chars;  // the characters the key types (Latin-1), as WM_CHAR would carry them
    LPARAM LParam() const { return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(repeat), static_cast<WORD>(flags))); }
};

// The one mapping from a Qt key event (press or release) to the terminal's key.
KeyStroke TranslateKeyEvent(const QKeyEvent& event);

// The state of a key at the message being handled: negative while down, bit 0 the toggle (Caps
// Lock, Num Lock). VK_SHIFT, VK_CONTROL and VK_MENU are down when either side is.
SHORT GetKeyState(int vk);

namespace platform {

// Records the key's transition in the key-state table; the window layer calls it for every key
// event before the key's handlers run, and for every mouse event (buttons and held modifiers).
void NoteKeyEvent(const QKeyEvent& event);
void NoteMouseState(unsigned qtButtons, unsigned qtModifiers);
// The MK_ flags of the mouse buttons and of Shift and Ctrl held: a mouse message's wParam, and a
// drop target's key state.
UINT MouseKeyFlags(unsigned qtButtons, unsigned qtModifiers);
// All keys up (test isolation).
void ResetKeyState();

// A Qt key event for a key message that code sends to a window (a forwarded Tab, a typed
// character): the Qt key and text such a key would have.
int QtKeyForVirtualKey(UINT vk, UINT flags);

}  // namespace platform
