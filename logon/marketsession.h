// The session record of one market: who is logged on and how.
#pragma once

#include <cstdint>
#include <string>

class CMarketSession {
public:
    // Back to the state before a logon.
    void Reset();

    int32_t m_nUserId = 0;
    int16_t m_nUserType = 0;       // 6 is ADMIN
    int16_t m_nUserCategory = 0;   // 3 selects permission rows 2 and 3
    std::string m_strMember;
    int32_t m_bActive = 0;         // set while the market is logged on
    int32_t m_nLogonType = 0;      // 1 or 2: the settings are read from the logon user's key
    int32_t m_nLogonUserId = 0;
    int32_t m_bMessageServerFlag = 0;
    int64_t m_nDisplayOffset = 0;  // exchange time less the PC's time, set at sign-on
};
