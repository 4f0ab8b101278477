// Qt key events as the windows see them: virtual-key codes, the flags word, typed characters and
// the key-state table.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <string>

#include "platform/keys.h"

namespace {

// X11 keysyms. Qt reports both Ctrl keys as Key_Control, so only the native virtual key in the
// event separates left from right.
constexpr quint32 kXkControlL = 0xffe3;
constexpr quint32 kXkControlR = 0xffe4;
constexpr quint32 kXkShiftR = 0xffe2;

// One row of the table: name labels a failure, type through autoRepeat build the Qt event, and vk
// through sys are the expected translation.
struct KeyCase {
    const char* name;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers mods;
    quint32 keysym;
    const char* text;
    bool autoRepeat;
    UINT vk;
    // High word of a Win32 key message's lParam: scan code in the low byte, 0x100 for an extended
    // key, 0x2000 for Alt held, 0x4000 for already down, 0x8000 for a release. The repeated Down
    // is 0x4000 + 0x100 + 0x50 = 0x4150; a released A is 0xC000 + 0x1E = 0xC01E.
    UINT flags;
    // Characters the key types, which can differ from the event's text: Delete's 0x7f is dropped,
    // a release types nothing, and Ctrl+V gives 0x16 even when Qt supplies no text ('V' is 0x56,
    // less 0x40).
    const char* chars;
    // True for Alt without Ctrl. Ctrl+Alt+S keeps the Alt bit in its flags but is an ordinary key.
    bool sys;
};

// Many rows come in pairs that differ in one input, mostly the keypad modifier. It works both ways
// on the extended bit: the keypad's Enter and / have it and their main twins do not, while Page Up
// has it on the main block and lacks it on the keypad.
const KeyCase kCases[] = {
    {"main Enter", QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 0, "\r", false, VK_RETURN, 0x1C, "\r", false},
    {"keypad Enter", QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, 0, "\r", false, VK_RETURN, 0x11C, "\r", false},
    {"right Ctrl", QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, kXkControlR, "", false, VK_CONTROL, 0x11D, "", false},
    {"left Ctrl", QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, kXkControlL, "", false, VK_CONTROL, 0x1D, "", false},
    {"right Shift", QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, kXkShiftR, "", false, VK_SHIFT, 0x36, "", false},
    {"Page Up", QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier, 0, "", false, VK_PRIOR, 0x149, "", false},
    {"keypad Page Up", QEvent::KeyPress, Qt::Key_PageUp, Qt::KeypadModifier, 0, "", false, VK_PRIOR, 0x49, "", false},
    {"Up", QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, 0, "", false, VK_UP, 0x148, "", false},
    {"Down repeated", QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, 0, "", true, VK_DOWN, 0x4150, "", false},
    {"Delete types nothing", QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, 0, "\x7f", false, VK_DELETE, 0x153, "", false},
    {"keypad /", QEvent::KeyPress, Qt::Key_Slash, Qt::KeypadModifier, 0, "/", false, VK_DIVIDE, 0x135, "/", false},
    {"main /", QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier, 0, "/", false, VK_OEM_2, 0x35, "/", false},
    {"keypad *", QEvent::KeyPress, Qt::Key_Asterisk, Qt::KeypadModifier, 0, "*", false, VK_MULTIPLY, 0x37, "*", false},
    {"keypad -", QEvent::KeyPress, Qt::Key_Minus, Qt::KeypadModifier, 0, "-", false, VK_SUBTRACT, 0x4A, "-", false},
    {"main -", QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, 0, "-", false, VK_OEM_MINUS, 0x0C, "-", false},
    {"keypad .", QEvent::KeyPress, Qt::Key_Period, Qt::KeypadModifier, 0, ".", false, VK_DECIMAL, 0x53, ".", false},
    {"keypad 5", QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, 0, "5", false, VK_NUMPAD0 + 5, 0x4C, "5", false},
    {"main 5", QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, 0, "5", false, '5', 0x06, "5", false},
    {"letter", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 0, "a", false, 'A', 0x1E, "a", false},
    {"shifted letter", QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, 0, "A", false, 'A', 0x1E, "A", false},
    {"shifted digit", QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 0, "!", false, '1', 0x02, "!", false},
    {"Ctrl+V", QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, 0, "\x16", false, 'V', 0x2F, "\x16", false},
    {"Ctrl+V without text", QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, 0, "", false, 'V', 0x2F, "\x16", false},
    {"Alt+S", QEvent::KeyPress, Qt::Key_S, Qt::AltModifier, 0, "s", false, 'S', 0x201F, "s", true},
    {"Ctrl+Alt+S is no system key", QEvent::KeyPress, Qt::Key_S, Qt::AltModifier | Qt::ControlModifier, 0, "", false, 'S', 0x201F, "", false},
    {"Escape", QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 0, "\x1b", false, VK_ESCAPE, 0x01, "\x1b", false},
    {"Tab", QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, 0, "\t", false, VK_TAB, 0x0F, "\t", false},
    {"Shift+Tab", QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier, 0, "", false, VK_TAB, 0x0F, "\t", false},
    {"Backspace", QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, 0, "\b", false, VK_BACK, 0x0E, "\b", false},
    {"F7", QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier, 0, "", false, VK_F1 + 6, 0x41, "", false},
    {"release of a letter", QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 0, "a", false, 'A', 0xC01E, "", false},
    {"release of keypad Enter", QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier, 0, "\r", false, VK_RETURN, 0xC11C, "", false},
};

TEST(KeyMapping, QtKeyEventsBecomeVirtualKeysFlagsAndCharacters) {
    for (const KeyCase& c : kCases) {
        // The native scan code and native modifiers are passed as 0, so the scan codes expected in
        // flags have to be derived from the Qt key, its modifiers and the keysym.
        QKeyEvent e(c.type, c.key, c.mods, 0, c.keysym, 0, QString::fromLatin1(c.text), c.autoRepeat);
        const KeyStroke k = TranslateKeyEvent(e);
        EXPECT_EQ(c.vk, k.vk) << c.name;
        EXPECT_EQ(c.flags, k.flags) << c.name;
        EXPECT_EQ(std::string(c.chars), k.chars) << c.name;
        EXPECT_EQ(c.sys, k.sys) << c.name;
        // Holds for the auto-repeated row too: a repeat shows in the 0x4000 flag, not in a higher
        // count.
        EXPECT_EQ(1u, k.repeat) << c.name;
        // Repeat count in the low word, flags in the high word: keypad Enter with flags 0x11C
        // gives 0x011C0001.
        EXPECT_EQ(static_cast<LPARAM>(MAKELONG(1, c.flags)), k.LParam()) << c.name;
    }
}

// Feeds one event into the key-state table, which keeps its contents between calls; each test
// therefore resets it before its first event.
void Note(QEvent::Type type, int key, Qt::KeyboardModifiers mods, quint32 keysym) {
    QKeyEvent e(type, key, mods, 0, keysym, 0);
    platform::NoteKeyEvent(e);
}

TEST(KeyState, RightAndLeftCtrlAreToldApart) {
    platform::ResetKeyState();
    Note(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, kXkControlR);
    // GetKeyState sets the top bit of its signed 16-bit result while a key is down, so negative
    // means down and zero or more means up.
    EXPECT_LT(GetKeyState(VK_RCONTROL), 0);
    EXPECT_GE(GetKeyState(VK_LCONTROL), 0);
    // The plain Ctrl code is down while either side is, even though the press event itself carried
    // no Ctrl modifier.
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);

    Note(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, kXkControlL);
    EXPECT_LT(GetKeyState(VK_LCONTROL), 0);
    // Releasing the right one leaves Ctrl down through the left one.
    Note(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, kXkControlR);
    EXPECT_GE(GetKeyState(VK_RCONTROL), 0);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    // This release still carries ControlModifier, as Qt may report it, yet Ctrl must end up
    // released: the event's own key takes precedence over its modifiers.
    Note(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, kXkControlL);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_LCONTROL), 0);
}

TEST(KeyState, ModifiersHeldSinceBeforeAreTakenFromTheEvent) {
    platform::ResetKeyState();
    // Shift went down while another window had the keyboard: a later key shows it held.
    Note(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, 0);
    // No Shift press was ever noted, so this state can only come from the modifiers of the A
    // event.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState('A'), 0);
    // And a key without Shift shows it released.
    Note(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState('A'), 0);
    // Alt from a mouse event's modifiers.
    platform::NoteMouseState(Qt::LeftButton, Qt::AltModifier);
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    // An event without buttons or modifiers must clear the Alt that the previous mouse event set,
    // or it would stay down with no key release to end it.
    platform::NoteMouseState(Qt::NoButton, Qt::NoModifier);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    // Leaves no key down for tests that run later in the same process.
    platform::ResetKeyState();
}

TEST(KeyState, LockKeysToggle) {
    platform::ResetKeyState();
    Note(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier, 0);
    Note(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier, 0);
    // Bit 0 is the toggle state, separate from the down bit. A full press and release flips it
    // once, so it reads 1 after the first pair and 0 after the second.
    EXPECT_EQ(1, GetKeyState(VK_CAPITAL) & 1);
    Note(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier, 0);
    Note(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier, 0);
    EXPECT_EQ(0, GetKeyState(VK_CAPITAL) & 1);
    // Virtual-key codes run from 0 to 255; the values just outside either end must read as 0 and
    // not index past the table.
    EXPECT_EQ(0, GetKeyState(-1));
    EXPECT_EQ(0, GetKeyState(256));
}

}  // namespace
