/*
 * Turns Qt key events into virtual-key codes, flags words and typed characters, and keeps the
 * table of key states that GetKeyState reads. MapKey is the common step: TranslateKeyEvent builds
 * a KeyStroke from its result without touching the table, and NoteKeyEvent uses the same result to
 * update it. The table is shared by the whole process; each entry is atomic, but an update of
 * several entries is not one atomic step. An event has to be noted before its handlers run, or
 * they read the state from before it. QtKeyForVirtualKey goes the other way, from a virtual-key
 * code to a Qt key.
 */
#include "platform/keys.h"

#include <QKeyEvent>

#include <array>
#include <atomic>

#include "platform/winuser.h"

namespace {

// X keysyms that tell the sides and the keypad apart (Qt passes them as the native virtual key).
constexpr quint32 kXkShiftR = 0xffe2;
constexpr quint32 kXkControlR = 0xffe4;
constexpr quint32 kXkAltR = 0xffea;
constexpr quint32 kXkAltGr = 0xfe03;
constexpr quint32 kXkKpFirst = 0xff80;
constexpr quint32 kXkKpLast = 0xffbd;
// X keycodes of the right-hand modifiers, for events that carry no keysym.
constexpr quint32 kXcControlR = 105;
constexpr quint32 kXcAltR = 108;
constexpr quint32 kXcShiftR = 62;

// Scan codes of the US keyboard (set 1) by virtual-key code; 0 where a key has none.
constexpr std::array<BYTE, 256> MakeScanCodes() {
    // The braces zero the table, so a code that is not assigned below reads as 0, which means no
    // scan code.
    std::array<BYTE, 256> s{};
    // Some codes are shared on purpose: Pause and Num Lock both have 0x45, and only the extended
    // bit that MapKey gives Num Lock tells them apart.
    s[VK_BACK] = 0x0E; s[VK_TAB] = 0x0F; s[VK_RETURN] = 0x1C; s[VK_SHIFT] = 0x2A;
    s[VK_CONTROL] = 0x1D; s[VK_MENU] = 0x38; s[VK_PAUSE] = 0x45; s[VK_CAPITAL] = 0x3A;
    s[VK_ESCAPE] = 0x01; s[VK_SPACE] = 0x39; s[VK_PRIOR] = 0x49; s[VK_NEXT] = 0x51;
    s[VK_END] = 0x4F; s[VK_HOME] = 0x47; s[VK_LEFT] = 0x4B; s[VK_UP] = 0x48;
    s[VK_RIGHT] = 0x4D; s[VK_DOWN] = 0x50; s[VK_SNAPSHOT] = 0x37; s[VK_INSERT] = 0x52;
    s[VK_DELETE] = 0x53; s[VK_CLEAR] = 0x4C;
    // Indexed by digit value, not by place on the keyboard: the row starts at 1 (0x02) and ends
    // with 0 (0x0B), so 0 comes first here.
    const BYTE digits[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
    for (int i = 0; i < 10; ++i) s['0' + i] = digits[i];
    // In alphabetical order, so the scan codes jump about: 'C' is index 2 and gets 0x2E.
    const BYTE letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                              0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) s['A' + i] = letters[i];
    s[VK_LWIN] = 0x5B; s[VK_RWIN] = 0x5C; s[VK_APPS] = 0x5D;
    // The keypad digits share scan codes with the navigation keys: VK_NUMPAD7 and VK_HOME are both
    // 0x47. The virtual-key code and the extended bit keep them apart.
    const BYTE pad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    for (int i = 0; i < 10; ++i) s[VK_NUMPAD0 + i] = pad[i];
    s[VK_MULTIPLY] = 0x37; s[VK_ADD] = 0x4E; s[VK_SUBTRACT] = 0x4A; s[VK_DECIMAL] = 0x53;
    // The same code as the main block's slash (VK_OEM_2); MapKey marks the keypad's slash as
    // extended.
    s[VK_DIVIDE] = 0x35;
    const BYTE fkeys[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
    for (int i = 0; i < 12; ++i) s[VK_F1 + i] = fkeys[i];
    s[VK_NUMLOCK] = 0x45; s[VK_SCROLL] = 0x46;
    s[VK_LSHIFT] = 0x2A; s[VK_RSHIFT] = 0x36; s[VK_LCONTROL] = 0x1D; s[VK_RCONTROL] = 0x1D;
    s[VK_LMENU] = 0x38; s[VK_RMENU] = 0x38;
    s[VK_OEM_1] = 0x27; s[VK_OEM_PLUS] = 0x0D; s[VK_OEM_COMMA] = 0x33; s[VK_OEM_MINUS] = 0x0C;
    s[VK_OEM_PERIOD] = 0x34; s[VK_OEM_2] = 0x35; s[VK_OEM_3] = 0x29; s[VK_OEM_4] = 0x1A;
    s[VK_OEM_5] = 0x2B; s[VK_OEM_6] = 0x1B; s[VK_OEM_7] = 0x28;
    return s;
}
constexpr std::array<BYTE, 256> kScanCodes = MakeScanCodes();

// Either sign is enough: Qt's keypad modifier, or a keysym within the keypad range, both ends
// included.
bool IsKeypad(const QKeyEvent& e) {
    const quint32 sym = e.nativeVirtualKey();
    return (e.modifiers() & Qt::KeypadModifier) || (sym >= kXkKpFirst && sym <= kXkKpLast);
}

// The punctuation keys of the main block, shifted or not, by their US-keyboard key.
UINT OemKey(int key) {
    // Qt names a key by the symbol it produced, so the shifted and unshifted symbols must lead to
    // one code: ';' and ':' both give VK_OEM_1, and Shift+1, which arrives as '!', gives '1'. The
    // result 0 means that no code is known.
    switch (key) {
    case Qt::Key_Semicolon: case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal: case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma: case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Minus: case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period: case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash: case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash: case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return VK_OEM_7;
    // Shifted digits of the US keyboard.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
    }
}

// What MapKey finds out about a key. A vk of 0 means the key has no code here; extended becomes
// KF_EXTENDED in the flags word, and for Ctrl and Alt it also marks the right-hand key.
struct Mapped {
    UINT vk;
    bool extended;
};

Mapped MapKey(const QKeyEvent& e) {
    const int key = e.key();
    const bool keypad = IsKeypad(e);
    const quint32 sym = e.nativeVirtualKey();
    const quint32 code = e.nativeScanCode();
    // The keypad goes first because its keys carry the same Qt codes as the main block and the
    // editing keys. Checked later, keypad 7 would become '7' instead of VK_NUMPAD7 (0x60 + 7 =
    // 0x67), and its Home would come out extended.
    if (keypad) {
        switch (key) {
        case Qt::Key_0: case Qt::Key_1: case Qt::Key_2: case Qt::Key_3: case Qt::Key_4:
        case Qt::Key_5: case Qt::Key_6: case Qt::Key_7: case Qt::Key_8: case Qt::Key_9:
            return {VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0), false};
        case Qt::Key_Asterisk: return {VK_MULTIPLY, false};
        case Qt::Key_Plus: return {VK_ADD, false};
        case Qt::Key_Minus: return {VK_SUBTRACT, false};
        // With Num Lock on the key gives a period or comma and is VK_DECIMAL; with it off Qt
        // reports Delete, and the missing extended bit separates it from the editing block's
        // Delete.
        case Qt::Key_Period: case Qt::Key_Comma: case Qt::Key_Delete: return {key == Qt::Key_Delete ? VK_DELETE : VK_DECIMAL, false};
        case Qt::Key_Slash: return {VK_DIVIDE, true};
        case Qt::Key_Enter: case Qt::Key_Return: return {VK_RETURN, true};
        // Num Lock off: the keypad's own navigation keys are not extended.
        case Qt::Key_Home: return {VK_HOME, false};
        case Qt::Key_End: return {VK_END, false};
        case Qt::Key_PageUp: return {VK_PRIOR, false};
        case Qt::Key_PageDown: return {VK_NEXT, false};
        case Qt::Key_Left: return {VK_LEFT, false};
        case Qt::Key_Right: return {VK_RIGHT, false};
        case Qt::Key_Up: return {VK_UP, false};
        case Qt::Key_Down: return {VK_DOWN, false};
        case Qt::Key_Insert: return {VK_INSERT, false};
        case Qt::Key_Clear: return {VK_CLEAR, false};
        // A keypad key not listed here falls through to the general mapping: a keypad '=' ends up
        // as VK_OEM_PLUS.
        default: break;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return {static_cast<UINT>('A' + (key - Qt::Key_A)), false};
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return {static_cast<UINT>('0' + (key - Qt::Key_0)), false};
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return {VK_F1 + static_cast<UINT>(key - Qt::Key_F1), false};
    switch (key) {
    case Qt::Key_Escape: return {VK_ESCAPE, false};
    // Qt reports Shift+Tab as Backtab; it is the same key, and Shift is known from the modifiers.
    case Qt::Key_Tab: case Qt::Key_Backtab: return {VK_TAB, false};
    case Qt::Key_Backspace: return {VK_BACK, false};
    case Qt::Key_Return: return {VK_RETURN, false};
    case Qt::Key_Enter: return {VK_RETURN, true};  // the keypad's Enter, also without its modifier
    case Qt::Key_Insert: return {VK_INSERT, true};
    case Qt::Key_Delete: return {VK_DELETE, true};
    case Qt::Key_Pause: return {VK_PAUSE, false};
    case Qt::Key_Print: return {VK_SNAPSHOT, true};
    case Qt::Key_Clear: return {VK_CLEAR, false};
    case Qt::Key_Home: return {VK_HOME, true};
    case Qt::Key_End: return {VK_END, true};
    case Qt::Key_Left: return {VK_LEFT, true};
    case Qt::Key_Up: return {VK_UP, true};
    case Qt::Key_Right: return {VK_RIGHT, true};
    case Qt::Key_Down: return {VK_DOWN, true};
    case Qt::Key_PageUp: return {VK_PRIOR, true};
    case Qt::Key_PageDown: return {VK_NEXT, true};
    case Qt::Key_Space: return {VK_SPACE, false};
    case Qt::Key_Shift: return {VK_SHIFT, false};
    // The keysym decides the side; the keycode counts only when the event has no keysym, so a
    // known left-hand keysym is not overruled.
    case Qt::Key_Control: return {VK_CONTROL, sym == kXkControlR || (sym == 0 && code == kXcControlR)};
    case Qt::Key_Alt: case Qt::Key_AltGr:
        return {VK_MENU, key == Qt::Key_AltGr || sym == kXkAltR || sym == kXkAltGr || (sym == 0 && code == kXcAltR)};
    case Qt::Key_Meta: case Qt::Key_Super_L: return {VK_LWIN, true};
    case Qt::Key_Super_R: return {VK_RWIN, true};
    case Qt::Key_Menu: return {VK_APPS, true};
    case Qt::Key_CapsLock: return {VK_CAPITAL, false};
    case Qt::Key_NumLock: return {VK_NUMLOCK, true};
    case Qt::Key_ScrollLock: return {VK_SCROLL, false};
    case Qt::Key_Help: return {VK_HELP, false};
    default: break;
    }
    // Whatever remains is punctuation or a shifted digit; for anything else OemKey returns 0 and
    // the key has no code.
    return {OemKey(key), false};
}

// The characters a key types, as the keyboard translation makes them (control characters for
// Ctrl with a letter; none for Delete and the other keys that type nothing).
std::string CharsFor(const QKeyEvent& e, UINT vk) {
    const Qt::KeyboardModifiers mods = e.modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    // These keys have fixed characters, so the event's text is not consulted. Ctrl changes two of
    // them: Ctrl+Tab types nothing and Ctrl+Enter types 0x0A instead of 0x0D.
    switch (vk) {
    case VK_BACK: return std::string(1, '\x08');
    case VK_TAB: return ctrl ? std::string() : std::string(1, '\x09');
    case VK_RETURN: return std::string(1, ctrl ? '\x0A' : '\x0D');
    case VK_ESCAPE: return std::string(1, '\x1B');
    default: break;
    }
    // Only Ctrl without Alt makes control characters. Ctrl+Alt goes on to the event's text, so
    // that characters typed with that combination still come through.
    if (ctrl && !alt) {
        // Letters become 1 to 26: Ctrl+C is 0x43 - 0x41 + 1 = 3.
        if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk - 'A' + 1));
        if (vk == VK_OEM_4) return std::string(1, '\x1B');
        if (vk == VK_OEM_5) return std::string(1, '\x1C');
        if (vk == VK_OEM_6) return std::string(1, '\x1D');
        return {};
    }
    std::string out;
    for (QChar c : e.text()) {
        const ushort u = c.unicode();
        // Keeps what fits in one Latin-1 byte and is neither below 0x20 nor 0x7F: U+00E9 becomes
        // the byte 0xE9, while the euro sign, U+20AC, is dropped.
        if (u >= 0x20 && u != 0x7F && u <= 0xFF) out.push_back(static_cast<char>(u));
    }
    return out;
}

// Bit 7 down, bit 0 toggled.
std::array<std::atomic<uint8_t>, 256> gKeyState{};

// Changes bit 7 alone, so the toggle in bit 0 survives. There is no range check: vk must be below
// 256, as all the codes used here are.
void SetDown(UINT vk, bool down) {
    if (down) gKeyState[vk] |= 0x80;
    else gKeyState[vk] &= static_cast<uint8_t>(~0x80);
}

bool Down(UINT vk) { return (gKeyState[vk] & 0x80) != 0; }

// Brings one modifier pair in line with what the event says is held.
void SyncModifier(bool held, UINT generic, UINT left, UINT right) {
    // With the modifier not held, both sides and the generic code are cleared, which makes up for
    // a release that never reached us. When it is held and a side is already marked, nothing
    // changes, so a known right-hand key is not turned into a left-hand one.
    if (!held) {
        SetDown(generic, false);
        SetDown(left, false);
        SetDown(right, false);
    } else if (!Down(left) && !Down(right)) {
        SetDown(left, true);  // held since before we saw it: the side is unknown
        SetDown(generic, true);
    }
}

}  // namespace

KeyStroke TranslateKeyEvent(const QKeyEvent& e) {
    KeyStroke k;
    const Mapped m = MapKey(e);
    k.vk = m.vk;
    const bool release = e.type() == QEvent::KeyRelease;
    const Qt::KeyboardModifiers mods = e.modifiers();
    // Starts with the scan code in the low byte, and the lines below add the state bits. Pressing
    // Alt+A gives 0x1E | 0x2000 = 0x201E; releasing the keypad's slash gives 0x35 | 0x100 | 0xC000
    // = 0xC135.
    k.flags = kScanCodes[m.vk & 0xFF];
    if (m.vk == VK_SHIFT) {
        // The two Shift keys differ by scan code and not by the extended bit. NoteKeyEvent reads
        // this low byte back to learn the side, so 0x36 must stay in step with the test there.
        const bool right = e.nativeVirtualKey() == kXkShiftR || (e.nativeVirtualKey() == 0 && e.nativeScanCode() == kXcShiftR);
        k.flags = right ? 0x36 : 0x2A;
    }
    if (m.extended) k.flags |= KF_EXTENDED;
    // A press of Alt counts as Alt held even if the event's modifiers do not list it yet; on its
    // release only the modifiers decide.
    const bool alt = (mods & Qt::AltModifier) || (m.vk == VK_MENU && !release);
    if (alt) k.flags |= KF_ALTDOWN;
    // A released key was down before, so a release carries both bits; a press carries KF_REPEAT
    // only when it is an auto-repeat.
    if (release) k.flags |= KF_REPEAT | KF_UP;
    else if (e.isAutoRepeat()) k.flags |= KF_REPEAT;
    k.repeat = 1;
    k.sys = alt && !(mods & Qt::ControlModifier);
    // Characters come with presses only, auto-repeats included; a release or a key without a code
    // leaves chars empty.
    if (!release && m.vk != 0) k.chars = CharsFor(e, m.vk);
    return k;
}

SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    const uint8_t s = gKeyState[vk];
    // 0xFF80 sets the sign bit of the 16-bit result: a key that is down gives -128, or -127 with
    // its toggle on, and one that is up gives 0 or 1.
    return static_cast<SHORT>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

namespace platform {

void NoteKeyEvent(const QKeyEvent& e) {
    const Mapped m = MapKey(e);
    const Qt::KeyboardModifiers mods = e.modifiers();
    // The modifier that is itself moving is left out of the sync: its own press or release is
    // recorded further down, where the side is known. The syncs come before the test for vk 0, so
    // even a key without a code corrects the modifiers.
    if (m.vk != VK_SHIFT) SyncModifier(mods & Qt::ShiftModifier, VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    if (m.vk != VK_CONTROL) SyncModifier(mods & Qt::ControlModifier, VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    if (m.vk != VK_MENU) SyncModifier(mods & Qt::AltModifier, VK_MENU, VK_LMENU, VK_RMENU);
    if (m.vk == 0) return;
    const bool down = e.type() == QEvent::KeyPress;
    // Only the first press flips the toggle; auto-repeat would flip it again and again. Caps Lock
    // starting from 0x00 goes to 0x81 when pressed, 0x01 when released and 0x80 at the next press.
    if (down && !e.isAutoRepeat()) gKeyState[m.vk] ^= 0x01;
    SetDown(m.vk, down);
    UINT left = 0, right = 0;
    if (m.vk == VK_SHIFT) {
        left = VK_LSHIFT;
        right = VK_RSHIFT;
    } else if (m.vk == VK_CONTROL) {
        left = VK_LCONTROL;
        right = VK_RCONTROL;
    } else if (m.vk == VK_MENU) {
        left = VK_LMENU;
        right = VK_RMENU;
    }
    if (left != 0) {
        // Ctrl and Alt tell their side by the extended bit, Shift by its scan code.
        const bool isRight = m.vk == VK_SHIFT ? (TranslateKeyEvent(e).flags & 0xFF) == 0x36 : m.extended;
        SetDown(isRight ? right : left, down);
        // The generic code stays down while the other side is.
        SetDown(m.vk, Down(left) || Down(right));
    }
}

void NoteMouseState(unsigned qtButtons, unsigned qtModifiers) {
    // Buttons are copied as they are now, not as transitions, so a button's toggle bit is not
    // changed here.
    SetDown(VK_LBUTTON, qtButtons & Qt::LeftButton);
    SetDown(VK_RBUTTON, qtButtons & Qt::RightButton);
    SetDown(VK_MBUTTON, qtButtons & Qt::MiddleButton);
    SyncModifier(qtModifiers & Qt::ShiftModifier, VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    SyncModifier(qtModifiers & Qt::ControlModifier, VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    SyncModifier(qtModifiers & Qt::AltModifier, VK_MENU, VK_LMENU, VK_RMENU);
}

UINT MouseKeyFlags(unsigned qtButtons, unsigned qtModifiers) {
    UINT f = 0;
    if (qtButtons & Qt::LeftButton) f |= MK_LBUTTON;
    if (qtButtons & Qt::RightButton) f |= MK_RBUTTON;
    if (qtButtons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (qtModifiers & Qt::ShiftModifier) f |= MK_SHIFT;
    if (qtModifiers & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

void ResetKeyState() {
    // Clears the toggles too, so Caps Lock and Num Lock read as off afterwards.
    for (auto& s : gKeyState) s = 0;
}

int QtKeyForVirtualKey(UINT vk, UINT flags) {
    // Only Enter uses this bit. Otherwise keypad and main keys come out alike: VK_NUMPAD7 and '7'
    // both give Qt::Key_7, so the way back through MapKey need not give the same code.
    const bool extended = flags & KF_EXTENDED;
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + static_cast<int>(vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return extended ? Qt::Key_Enter : Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: case VK_OEM_MINUS: return Qt::Key_Minus;
    case VK_DECIMAL: case VK_OEM_PERIOD: return Qt::Key_Period;
    case VK_DIVIDE: case VK_OEM_2: return Qt::Key_Slash;
    case VK_OEM_COMMA: return Qt::Key_Comma;
    case VK_OEM_PLUS: return Qt::Key_Equal;
    default: return Qt::Key_unknown;
    }
}

}  // namespace platform
