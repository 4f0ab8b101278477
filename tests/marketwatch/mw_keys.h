// Keys as the dealer presses them on whatever has the keyboard focus (an editor of the watch, its
// grid), each followed by the messages they cause.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <string>

#include "platform/messages.h"

namespace mwtest {

inline QWidget* FocusedWidget() { return QApplication::focusWidget(); }

inline void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* to = nullptr) {
    QWidget* w = to != nullptr ? to : FocusedWidget();
    if (w == nullptr) return;
    QTest::keyClick(w, static_cast<Qt::Key>(key), mods);
    platform::PumpMessages();
}

// Letters, digits and '.' typed one by one.
inline void TypeText(const std::string& text) {
    for (char c : text) {
        QWidget* w = FocusedWidget();
        if (w == nullptr) return;
        QTest::keyClicks(w, QString(QChar(c)));
        platform::PumpMessages();
    }
}

}  // namespace mwtest
