/*
 * Names the user types and copies, clears and checks one market's session record. Assignment does
 * the field-by-field work, and both the copy constructor and Reset go through it, so its list of
 * fields decides what a copy carries and what a reset clears. The password is kept as a check
 * value with a flag beside it; the two setters fill both, and MatchesPassword reads both.
 */
#include "logon/marketsession.h"

#include <algorithm>
#include <iterator>

// A type without a case of its own is also shown as DEALER, so the result is never null.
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

CMarketSession::CMarketSession(const CMarketSession& other) { *this = other; }

// A new field must be added to this list. One left out keeps its default in a copy-constructed
// record, and after Reset it still holds the previous user's value, because Reset assigns a fresh
// record through here.
CMarketSession& CMarketSession::operator=(const CMarketSession& other) {
    // Without this test std::copy would be given the same array as source and target, which it
    // does not allow.
    if (this == &other) return *this;
    std::copy(std::begin(other.m_nMarketTypeAllowed), std::end(other.m_nMarketTypeAllowed), m_nMarketTypeAllowed);
    m_cSignOnStatus = other.m_cSignOnStatus;
    m_nUserCategory = other.m_nUserCategory;
    m_cSignOnFlag = other.m_cSignOnFlag;
    m_lSignOnLogTime = other.m_lSignOnLogTime;
    m_nUserId = other.m_nUserId;
    m_nActingUserId = other.m_nActingUserId;
    m_nBranchNumber = other.m_nBranchNumber;
    m_nBatch1EndTime = other.m_nBatch1EndTime;
    m_cIndexFlag = other.m_cIndexFlag;
    m_nStartSequence = other.m_nStartSequence;
    m_strUserName = other.m_strUserName;
    m_nUserType = other.m_nUserType;
    m_dOrderValueUsed = other.m_dOrderValueUsed;
    m_dOrderValueLimit = other.m_dOrderValueLimit;
    m_strMember = other.m_strMember;
    m_strBrokerId = other.m_strBrokerId;
    m_bOnBehalf = other.m_bOnBehalf;
    m_strMemberName = other.m_strMemberName;
    m_nOptionFlag = other.m_nOptionFlag;
    std::copy(std::begin(other.m_nAdditionalStatus), std::end(other.m_nAdditionalStatus), m_nAdditionalStatus);
    m_nSystemValueF = other.m_nSystemValueF;
    std::copy(std::begin(other.m_nMarketStatus), std::end(other.m_nMarketStatus), m_nMarketStatus);
    m_lSystemValueA = other.m_lSystemValueA;
    std::copy(std::begin(other.m_nSystemParams), std::end(other.m_nSystemParams), m_nSystemParams);
    m_lSystemValueB = other.m_lSystemValueB;
    m_lSystemValueC = other.m_lSystemValueC;
    m_nSystemValueD = other.m_nSystemValueD;
    m_nFlagBit1 = other.m_nFlagBit1;
    m_lSystemValueE = other.m_lSystemValueE;
    m_cEligibility = other.m_cEligibility;
    m_cSystemChar = other.m_cSystemChar;
    m_nAlphaValue = other.m_nAlphaValue;
    std::copy(std::begin(other.m_nMarketFlags), std::end(other.m_nMarketFlags), m_nMarketFlags);
    m_nRefreshInterval = other.m_nRefreshInterval;
    m_nLockInterval = other.m_nLockInterval;
    m_bSignOnPending = other.m_bSignOnPending;
    m_bActive = other.m_bActive;
    m_nLogonType = other.m_nLogonType;
    m_nLogonUserId = other.m_nLogonUserId;
    m_nDealerId = other.m_nDealerId;
    m_strTypedMember = other.m_strTypedMember;
    m_bMessageServerFlag = other.m_bMessageServerFlag;
    std::copy(std::begin(other.m_Limits), std::end(other.m_Limits), m_Limits);
    m_dMarketValue = other.m_dMarketValue;
    m_nMessageStreams = other.m_nMessageStreams;
    m_bDownloadComplete = other.m_bDownloadComplete;
    m_nTraderId = other.m_nTraderId;
    m_cUserStatus = other.m_cUserStatus;
    std::copy(std::begin(other.m_nNormalStatus), std::end(other.m_nNormalStatus), m_nNormalStatus);
    std::copy(std::begin(other.m_nExStatus), std::end(other.m_nExStatus), m_nExStatus);
    std::copy(std::begin(other.m_nPlStatus), std::end(other.m_nPlStatus), m_nPlStatus);
    // The offset goes through its accessors, not the field, so Reset also puts back the offset of
    // a fresh record.
    SetDisplayOffset(other.GetDisplayOffset());
    // Value and flag are copied together; a flag without its value would make MatchesPassword
    // compare against the wrong check.
    m_PasswordCheck = other.m_PasswordCheck;
    m_bPasswordCheck = other.m_bPasswordCheck;
    return *this;
}

void CMarketSession::Reset() {
    *this = CMarketSession();
    // The logged-off values of what a logon must fill before any reader trusts it.
    for (int16_t& flag : m_nMarketFlags) flag = -1;
    // Must follow the assignment above, which would overwrite the -1 with a fresh record's value.
    m_nRefreshInterval = -1;
}

// Stores only what MakePasswordCheck derives, not the typed text. A second call replaces the
// earlier check.
void CMarketSession::SetPasswordCheck(const char* password, size_t maxLength) {
    m_PasswordCheck = MakePasswordCheck(password, maxLength);
    m_bPasswordCheck = 1;
}

// For a caller that already holds a check value and has no password text to derive it from.
void CMarketSession::SetPasswordCheckValue(const PASSWORD_CHECK& check) {
    m_PasswordCheck = check;
    m_bPasswordCheck = 1;
}

// The flag is tested first, so while it is 0 every password is refused, whatever m_PasswordCheck
// holds.
bool CMarketSession::MatchesPassword(const char* password, size_t maxLength) const {
    return m_bPasswordCheck != 0 && PasswordMatchesCheck(m_PasswordCheck, password, maxLength);
}
