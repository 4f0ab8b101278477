// A dialog's controls as a test drives them: a button clicked with the mouse, a control's text.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <string>

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "platform/widgetwnd.h"
#include "tests/common/dealer_keys.h"

namespace dialogtest {

inline QWidget* Widget(const CWidgetWnd* dialog, int id) {
    CWidgetWnd* control = dialog != nullptr ? dialog->GetDlgItem(id) : nullptr;
    return control != nullptr ? control->GetSafeWidget() : nullptr;
}

// A left click in the middle of the button, and what it started run.
inline void Click(const CWidgetWnd* dialog, int id) {
    auto* b = qobject_cast<QAbstractButton*>(Widget(dialog, id));
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    platform::PumpMessages();
}

// The edit emptied and text typed into it, as the dealer selects and retypes.
inline void Retype(const CWidgetWnd* dialog, int id, const std::string& text) {
    auto* edit = qobject_cast<QLineEdit*>(Widget(dialog, id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    platform::PumpMessages();
    if (!text.empty()) {
        ASSERT_TRUE(dealerkeys::Type(dialog->GetSafeWidget(), QString::fromStdString(text)));
    }
    platform::PumpMessages();
}

inline std::string Text(const CWidgetWnd* dialog, int id) {
    std::string text;
    dialog->GetDlgItemText(id, text);
    return text;
}

// A combo's entry chosen with the Down and Up keys, as the dealer does.
inline void Choose(const CWidgetWnd* dialog, int id, const std::string& entry) {
    auto* combo = qobject_cast<QComboBox*>(Widget(dialog, id));
    ASSERT_NE(combo, nullptr) << id;
    combo->setFocus();
    for (int i = 0; i < combo->count() && combo->currentText().toStdString() != entry; ++i) {
        QTest::keyClick(combo, Qt::Key_Up);
        platform::PumpMessages();
    }
    for (int i = 0; i < combo->count() && combo->currentText().toStdString() != entry; ++i) {
        QTest::keyClick(combo, Qt::Key_Down);
        platform::PumpMessages();
    }
    ASSERT_EQ(combo->currentText().toStdString(), entry);
}

// A click on a row of a list view (scrolled to first, as the dealer scrolls to a row below the fold).
inline void ClickRow(const CWidgetWnd* dialog, int listId, int row, Qt::KeyboardModifiers modifiers = {}) {
    auto* v = qobject_cast<QTreeView*>(Widget(dialog, listId));
    ASSERT_NE(v, nullptr) << listId;
    v->scrollTo(v->model()->index(row, 0));
    const QRect r = v->visualRect(v->model()->index(row, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, modifiers, r.center());
    platform::PumpMessages();
}

}  // namespace dialogtest
