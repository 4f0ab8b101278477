// Keys pressed where the dealer's keyboard is. Qt gives a key to the keyboard grabber, else the
// open popup, else the focus widget, else the active window; a test that sends its key straight to
// a widget of its choosing skips that choice and hides a key lost on its way. Each press checks
// that the keyboard is in the window the test expects and fails the test loudly when it is not.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/messages.h"
#include "tests/common/pump_until.h"

namespace dealerkeys {

// X keysyms of the two Ctrl keys (the native key Qt reports) and their scan codes.
inline constexpr quint32 kXkControlL = 0xffe3;
inline constexpr quint32 kXkControlR = 0xffe4;
inline constexpr quint32 kScanControlL = 37;
inline constexpr quint32 kScanControlR = 105;

// The widget Qt delivers a key to now; nullptr when nothing has the keyboard.
inline QWidget* KeyboardWidget() {
    if (QWidget* grabber = QWidget::keyboardGrabber()) return grabber;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    return QApplication::activeWindow();
}

inline std::string Describe(const QWidget* w) {
    if (w == nullptr) return "nothing";
    std::string s = w->metaObject()->className();
    if (!w->objectName().isEmpty()) s += " '" + w->objectName().toStdString() + "'";
    return s;
}

// Offscreen there is no window manager: a dialog that closed (or never took the activation it
// was shown with) leaves no window, or a hidden one, active, where the desk's window manager gives
// the keyboard back to the application's window under it.
inline void ActivateAsTheWindowManagerWould(const QWidget* window) {
    const QWidget* active = QApplication::activeWindow();
    QWidget* top = window->window();
    // A window manager gives a modal box the keyboard when it shows; under load the offscreen
    // platform can leave it with the window behind.
    const bool modalBehind = top == QApplication::activeModalWidget() && active != top;
    if ((active != nullptr && active->isVisible() && !modalBehind) || QWidget::keyboardGrabber() != nullptr ||
        QApplication::activePopupWidget() != nullptr)
        return;
    if (!top->isVisible()) return;
    QApplication::setActiveWindow(top);
    platform::PumpMessages();
}

// The keyboard's widget when it is `window` or inside it; else the test fails and nullptr.
inline QWidget* KeyboardIn(const QWidget* window) {
    if (window == nullptr) {
        ADD_FAILURE() << "a key for a window that is not there";
        return nullptr;
    }
    const auto inWindow = [window](const QWidget* w) { return w != nullptr && (w == window || window->isAncestorOf(w)); };
    // A box the program shows for a moment (a transport's wait) holds the keyboard meanwhile: the
    // dealer waits for it to go, as the test does.
    PumpUntil([&] {
        ActivateAsTheWindowManagerWould(window);
        return inWindow(KeyboardWidget());
    });
    QWidget* target = KeyboardWidget();
    if (!inWindow(target)) {
        ADD_FAILURE() << "the keyboard is at " << Describe(target)
                      << (target != nullptr && !target->window()->isVisible() ? " in a hidden window" : "")
                      << " (window " << Describe(target != nullptr ? target->window() : nullptr) << "), not in "
                      << Describe(window)
                      << (!window->isEnabled() ? " (disabled)" : "") << (!window->isVisible() ? " (hidden)" : "")
                      << ": the dealer's key would not reach it";
        return nullptr;
    }
    return target;
}

// One key event delivered as Qt delivers the window system's: shortcuts first, then the widget
// and, while nobody takes it, its parents.
inline void Deliver(QWidget* to, QKeyEvent& e) {
    QSpontaneKeyEvent::setSpontaneous(&e);
    if (e.type() == QEvent::KeyPress &&
        qt_sendShortcutOverrideEvent(to, e.timestamp(), e.key(), e.modifiers(), e.text(), e.isAutoRepeat()))
        return;
    QApplication::instance()->notify(to, &e);
}

// A key pressed and let go in `window`; the release goes where the keyboard is by then (the press
// may have moved the focus or closed the window). False (and a failure) when the keyboard is
// elsewhere.
inline bool Press(const QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = KeyboardIn(window);
    if (target == nullptr) return false;
    QTest::keyPress(target, key, modifiers);
    platform::PumpMessages();
    if (QWidget* now = KeyboardWidget()) QTest::keyRelease(now, key, modifiers);
    platform::PumpMessages();
    return true;
}

// Tab, or Shift+Tab, pressed where the keyboard is in `window`; the release goes where the focus
// went. `settle` runs after each half: the window moves the focus from a posted notification.
inline bool PressTab(const QWidget* window, bool backwards, const std::function<void()>& settle) {
    QWidget* w = KeyboardIn(window);
    if (w == nullptr) return false;
    if (backwards) {
        QTest::keyPress(w, Qt::Key_Backtab, Qt::ShiftModifier);
        settle();
        QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Backtab,
                          Qt::ShiftModifier);
    } else {
        QTest::keyClick(w, Qt::Key_Tab);
    }
    settle();
    return true;
}

// Text typed in `window`, a key at a time.
inline bool Type(const QWidget* window, const QString& text) {
    for (QChar c : text) {
        QWidget* target = KeyboardIn(window);
        if (target == nullptr) return false;
        QTest::keyClicks(target, QString(c));
        platform::PumpMessages();
    }
    return true;
}

// A Ctrl key (kXkControlL or kXkControlR) held in `window` while `held` runs, then let go, as the
// dealer's hand holds it while the window reads it.
inline bool PressCtrl(const QWidget* window, quint32 nativeKey, const std::function<void()>& held = {}) {
    QWidget* target = KeyboardIn(window);
    if (target == nullptr) return false;
    const quint32 scan = nativeKey == kXkControlR ? kScanControlR : kScanControlL;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, scan, nativeKey, 0);
    Deliver(target, press);
    platform::PumpMessages();
    if (held) held();
    if (QWidget* now = KeyboardWidget()) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, scan, nativeKey, 0);
        Deliver(now, release);
    }
    platform::PumpMessages();
    return true;
}

}  // namespace dealerkeys
