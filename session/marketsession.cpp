/*
 * Names user types and changes one market's session record: its return to logged off, its password
 * check and its status words. The check value and its flag are set together, and MatchesPassword
 * fails until that has happened.
 */
#include "session/marketsession.h"

const char* UserTypeName(int16_t userType) {
    switch (userType) {
    case kUserTypeControl0: return "CONTROL0";
    case kUserTypeControl1: return "CONTROL1";
    case kUserTypeInquiry: return "INQUIRY";
    case kUserTypeCorpManager: return "CORP MGR";
    case kUserTypeBranchManager: return "BR MGR";
    case kUserTypeAdmin: return "ADMIN";
    default: return "DEALER";
    }
}

// Assigning a fresh object restores each declared default, such as -1 for the order limits, and
// replaces the shared part under its own lock.
void CMarketSession::Reset() {
    *this = CMarketSession();
    // The logged-off values of what a logon must fill before any reader trusts it.
    for (int16_t& flag : m_nMarketFlags) flag = -1;
    m_nRefreshInterval = -1;
}

void CMarketSession::SetPasswordCheck(const char* password, size_t maxLength) {
    m_PasswordCheck = MakePasswordCheck(password, maxLength);
    m_bPasswordCheck = 1;
}

void CMarketSession::SetPasswordCheckValue(const PASSWORD_CHECK& check) {
    m_PasswordCheck = check;
    m_bPasswordCheck = 1;
}

bool CMarketSession::MatchesPassword(const char* password, size_t maxLength) const {
    return m_bPasswordCheck != 0 && PasswordMatchesCheck(m_PasswordCheck, password, maxLength);
}

void CMarketSession::SetStatusWords(const int16_t (&market)[4], const int16_t (&additional)[8]) {
    // A single update under the lock keeps readers from seeing old and new words mixed. Type 2
    // takes market[1], additional[1] and additional[5].
    UpdateShared([&](MARKET_SHARED& shared) {
        for (int t = 1; t <= 4; ++t) {
            shared.nNormalStatus[t] = market[t - 1];
            shared.nExStatus[t] = additional[t - 1];
            shared.nPlStatus[t] = additional[t + 3];
        }
    });
}
