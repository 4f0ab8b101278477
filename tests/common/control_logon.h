// The CONTROL user 30 of member M0001 logging on by keystrokes on behalf of dealer 25: user id,
// member and password with Enter, then the dealer's id in the field the logon window enables for
// a CONTROL user.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "logon/logonwnd.h"
#include "session/appsession.h"
#include "tests/common/pump_until.h"

namespace controllogon {

// type(field, keys) types into the logon window's field as the suite's fixture types ("\r" is
// Enter). Returns once the session is logged on; a fatal failure when it is not.
template <typename TypeFn>
void LogOnControlUser(CLogon* logon, TypeFn type) {
    type(kLogonUserIdField, std::string("30"));
    type(kLogonMemberIdField, std::string("m0001"));
    type(kLogonPasswordField, std::string("Ctrl@030"));
    type(kLogonPasswordField, std::string("\r"));
    ASSERT_TRUE(PumpUntil([&] { return logon->IsFieldEnabled(kLogonDealerIdField); }));
    type(kLogonDealerIdField, std::string("25\r"));
    ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn == 1; })) << logon->GetStatusText();
}

}  // namespace controllogon
