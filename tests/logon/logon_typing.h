// The logon window as the dealer uses it: keys typed into one of its fields ("\r" is Enter,
// "\x1b" Escape), each followed by the messages they cause.
#pragma once

#include <QString>
#include <QTest>

#include <string>

#include "logon/logonwnd.h"
#include "platform/messages.h"

namespace logontest {

inline void TypeIntoLogon(CLogon* logon, int slot, const std::string& keys) {
    QWidget* w = logon->GetControl(slot)->GetSafeWidget();
    for (char c : keys) {
        if (c == '\r') QTest::keyClick(w, Qt::Key_Return);
        else if (c == '\x1b') QTest::keyClick(w, Qt::Key_Escape);
        else QTest::keyClicks(w, QString(QChar(c)));
    }
    platform::PumpMessages();
}

}  // namespace logontest
