// Keys as the dealer presses them on whatever has the keyboard focus (an editor of the watch, its
// grid), each followed by the messages they cause.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <string>

#include "platform/messages.h"
#include "tests/common/dealer_keys.h"

namespace mwtest {

inline QWidget* FocusedWidget() { return QApplication::focusWidget(); }

// A key where the keyboard is: in `in` when given (it must have the keyboard), else in whatever
// window has it; a key that would reach nothing fails the test.
inline void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, QWidget* in = nullptr) {
    if (in == nullptr) {
        QWidget* at = dealerkeys::KeyboardWidget();
        if (at == nullptr) {
            ADD_FAILURE() << "nothing has the keyboard";
            return;
        }
        in = at->window();
    }
    dealerkeys::Press(in, static_cast<Qt::Key>(key), mods);
}

// Letters, digits and '.' typed one by one where the keyboard is.
inline void TypeText(const std::string& text) {
    QWidget* at = dealerkeys::KeyboardWidget();
    if (at == nullptr) {
        ADD_FAILURE() << "nothing has the keyboard";
        return;
    }
    dealerkeys::Type(at->window(), QString::fromStdString(text));
}

// A double click as the dealer makes it: a click, then the double click, at the same point.
inline void DoubleClickAt(QWidget* view, QPoint at) {
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    platform::PumpMessages();
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at);
    platform::PumpMessages();
}

}  // namespace mwtest
