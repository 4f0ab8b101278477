// The pick-a-client dialog as the dealer answers it: open() brings it up (Ctrl+Down in an account
// field), the dialog becomes the active window, the opener's field is read while it is up, and one
// of its buttons is clicked.
#pragma once

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <string>

#include "limits/clientdetails.h"
#include "platform/messages.h"
#include "tests/common/modal_dialog.h"

namespace modaltest {

// True when the dialog came up; whilePicking gets fieldText() as it read with the dialog up.
inline bool PickClient(const std::function<void()>& open, const std::function<std::string()>& fieldText, int button,
                       std::string* whilePicking) {
    return WithModalDialog<CClientDetails>(open, [&](CClientDetails& d) {
        QApplication::setActiveWindow(d.GetSafeWidget());
        platform::PumpMessages();
        *whilePicking = fieldText();
        CWidgetWnd* b = d.GetDlgItem(button);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b->GetSafeWidget(), Qt::LeftButton);
        platform::PumpMessages();
    });
}

}  // namespace modaltest
