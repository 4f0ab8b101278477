// A dialog's fields used as the dealer uses them: a list's entry chosen with the arrow keys, an
// edit emptied and typed into a key at a time.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <string>

#include "platform/messages.h"
#include "platform/widgetwnd.h"
#include "tests/common/dealer_keys.h"

namespace dialogfields {

// The list's entry chosen with the Up and Down keys.
inline void Choose(CWidgetWnd& d, int id, const std::string& entry) {
    auto* combo = qobject_cast<QComboBox*>(d.GetDlgItem(id)->GetSafeWidget());
    ASSERT_NE(combo, nullptr) << id;
    combo->setFocus();
    for (int i = 0; i <= combo->count() && combo->currentText().toStdString() != entry; ++i) {
        QTest::keyClick(combo, Qt::Key_Up);
        platform::PumpMessages();
    }
    for (int i = 0; i <= combo->count() && combo->currentText().toStdString() != entry; ++i) {
        QTest::keyClick(combo, Qt::Key_Down);
        platform::PumpMessages();
    }
    ASSERT_EQ(combo->currentText().toStdString(), entry);
}

// Typed into an edit after emptying it.
inline void TypeInto(CWidgetWnd& d, int id, const std::string& text) {
    auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(id)->GetSafeWidget());
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    platform::PumpMessages();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    platform::PumpMessages();
    if (!text.empty()) { ASSERT_TRUE(dealerkeys::Type(d.GetSafeWidget(), QString::fromStdString(text))); }
}

}  // namespace dialogfields
