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
    // The trading member's name (up to 25 characters) the caption shows.
    std::string m_strMemberName;
    // Seconds without input before the automatic lock; 0 never locks.
    int16_t m_nLockInterval = 0;
    // Set while a sign-on waits for its answer.
    int32_t m_bSignOnPending = 0;
    int32_t m_nBatch1EndTime = 0;
    int32_t m_bActive = 0;         // set while the market is logged on
    int32_t m_nLogonType = 0;      // 1 or 2: the settings are read from the logon user's key
    int32_t m_nLogonUserId = 0;
    int32_t m_bMessageServerFlag = 0;
    int64_t m_nDisplayOffset = 0;  // exchange time less the PC's time, set at sign-on

    // ---- what the host-message handlers read and write (filled at logon) ----
    uint64_t m_nStartSequence = 0;     // message-download start sequence
    int16_t m_nMessageStreams = 1;     // 1 when the system information leaves the stream byte blank
    int32_t m_bDownloadComplete = 0;   // the message-area download of this market has ended
    int32_t m_nTraderId = 0;           // the id the terminal's requests carry in their first header bytes
    std::string m_strUserName;         // at most 26 characters
    std::string m_strBrokerId;         // 5 characters
    int16_t m_nBranchNumber = 0;
    char m_cUserStatus = 'A';          // 'A' active, 'D' deactivated
    double m_dOrderValueUsed = -1;     // order-value limit pair; -1 while unset
    double m_dOrderValueLimit = -1;
    // Status words per market type 1..4 (index 0 unused): normal, exercise ("EX") and position
    // liquidation ("PL") markets.
    int16_t m_nNormalStatus[5] = {};
    int16_t m_nExStatus[5] = {};
    int16_t m_nPlStatus[5] = {};
};
