// The session record of one market: who is logged on, what the host allowed at sign-on, the
// market status words and system values of the system information, the clock offset to the
// exchange, and the flags of a logon under way or complete. The session object keeps two, index 0
// "CM" and 1 "CO"; the logon sequence fills the "CO" record on the user-interface thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <string>

#include "core/copyableatomic.h"
#include "core/passwordcheck.h"

// User types of the record (what the main frame's title shows for each).
inline constexpr int16_t kUserTypeControl0 = 1;
inline constexpr int16_t kUserTypeControl1 = 2;
inline constexpr int16_t kUserTypeInquiry = 3;
inline constexpr int16_t kUserTypeCorpManager = 4;
inline constexpr int16_t kUserTypeBranchManager = 5;
inline constexpr int16_t kUserTypeAdmin = 6;
// "CONTROL0", "CONTROL1", "INQUIRY", "CORP MGR", "BR MGR", "ADMIN"; "DEALER" for any other type.
const char* UserTypeName(int16_t userType);
// A CONTROL0 or CONTROL1 user, who names a dealer before the logon goes on.
inline bool IsControlUserType(int16_t userType) {
    return userType == kUserTypeControl0 || userType == kUserTypeControl1;
}

// Most limit entries the record keeps; a longer list in an answer is cut to this.
inline constexpr int kMaxLimitEntries = 20;

struct LIMIT_ENTRY {
    int16_t nId = 0;
    char szName[21] = {};
    int32_t lValue = 0;  // the host's amount divided by 100
};

// What the host-message handlers on the message server's thread read and write while the logon,
// a log-off or a lost connection change the record on theirs. The record keeps it behind its own
// lock and hands out copies, so a text being replaced is never read.
struct MARKET_SHARED {
    std::string strUserName;   // at most 26 characters
    std::string strBrokerId;   // the member id as the message handlers compare it
    int32_t nTraderId = 0;     // the id the terminal's requests carry in their first header bytes
    int16_t nBranchNumber = 0;
    char cUserStatus = 'A';    // 'A' active, 'D' deactivated
    // The user's own order limits (quantity, and value in hundredths) from the 5134 answer at logon
    // and from a 5733 or 5722 for him; -1 while unset (no limit).
    double dOrderQuantityLimit = -1;
    double dOrderValueLimit = -1;
    // Status words per market type 1..4 (index 0 unused): normal, exercise ("EX") and position
    // liquidation ("PL") markets. The logon fills them from the system information; the market
    // status messages change them.
    int16_t nNormalStatus[5] = {};
    int16_t nExStatus[5] = {};
    int16_t nPlStatus[5] = {};
};

// MARKET_SHARED behind a lock; copying the holder copies the value.
class CLockedMarketShared {
public:
    CLockedMarketShared() = default;
    CLockedMarketShared(const CLockedMarketShared& other) : m_value(other.Get()) {}
    CLockedMarketShared& operator=(const CLockedMarketShared& other) {
        if (this == &other) return *this;
        MARKET_SHARED value = other.Get();
        std::lock_guard guard(m_lock);
        m_value = std::move(value);
        return *this;
    }
    MARKET_SHARED Get() const {
        std::lock_guard guard(m_lock);
        return m_value;
    }
    template <typename Change>
    void Update(Change&& change) {
        std::lock_guard guard(m_lock);
        change(m_value);
    }

private:
    mutable std::mutex m_lock;
    MARKET_SHARED m_value;
};

class CMarketSession {
public:
    CMarketSession() = default;
    virtual ~CMarketSession() = default;
    CMarketSession(const CMarketSession&) = default;
    CMarketSession& operator=(const CMarketSession&) = default;

    // Back to the logged-off state: flags, identity, permissions, status words, system values,
    // limits, password check and clock offset cleared; the market flags and refresh interval -1.
    void Reset();

    // The exchange clock offset (exchange time less the PC's time, seconds): written by the logon
    // on the user-interface thread, read by date texts on any thread.
    int64_t GetDisplayOffset() const { return m_nDisplayOffset.Load(); }
    void SetDisplayOffset(int64_t seconds) { m_nDisplayOffset.Store(seconds); }

    // The check value of the password of the last successful logon (a salted slow digest, never
    // the text), and the constant-time test of an entered password against it; false while none
    // is kept.
    void SetPasswordCheck(const char* password, size_t maxLength);
    void SetPasswordCheckValue(const PASSWORD_CHECK& check);
    bool MatchesPassword(const char* password, size_t maxLength) const;
    bool HasPasswordCheck() const { return m_bPasswordCheck != 0; }

    // What the handlers share with the logon: a copy taken under the lock, and a change made
    // under it (the change must not call back into the record).
    MARKET_SHARED GetShared() const { return m_Shared.Get(); }
    template <typename Change>
    void UpdateShared(Change&& change) {
        m_Shared.Update(std::forward<Change>(change));
    }
    // The market status words of the system information (types 1..4 at 40..46, then the eight
    // further words) as the handlers' normal, EX and PL status words.
    void SetStatusWords(const int16_t (&market)[4], const int16_t (&additional)[8]);

    // ---- identity and permissions of the sign-on answer ----
    int16_t m_nMarketTypeAllowed[4] = {};  // entry k: the user may trade in market type k + 1
    char m_cSignOnStatus = 0;
    int16_t m_nUserCategory = 0;           // the member category; 3 selects permission rows 2 and 3
    char m_cSignOnFlag = 0;
    int32_t m_lSignOnLogTime = 0;          // exchange seconds of the accepted sign-on answer
    // For a CONTROL user replaced by the dealer id before 5133; read on the message server's thread.
    CCopyableAtomic<int32_t> m_nUserId{0};
    int32_t m_nActingUserId = 0;           // the user id, or the dealer's after an alternative logon
    int32_t m_nBatch1EndTime = 0;          // the batch time of the sign-on answer
    char m_cIndexFlag = 0;
    // The message sequence the message download starts from (read by the message server's thread).
    CCopyableAtomic<uint64_t> m_nStartSequence{0};
    int16_t m_nUserType = 0;               // 6 is ADMIN
    std::string m_strMember;               // the member id, 5 characters
    int32_t m_bOnBehalf = 0;               // set by an accepted alternative logon
    // The trading member's name (up to 25 characters) the caption shows.
    std::string m_strMemberName;

    // ---- system information ----
    // Bit 0x80 of the system information flags: a manager's net position is asked of the host.
    int16_t m_nHostNetPositionFlag = 0;
    int16_t m_nAdditionalStatus[8] = {};   // returned unchanged in request 7300
    int16_t m_nSystemValueF = 0;
    int16_t m_nMarketStatus[4] = {};       // market types 1..4; returned in request 7300
    int32_t m_lSystemValueA = 0;
    int16_t m_nSystemParams[9] = {};       // the ninth is the host's idle time-out in seconds
    int32_t m_lSystemValueB = 0;
    int32_t m_lSystemValueC = 0;
    int16_t m_nSystemValueD = 0;
    int16_t m_nFlagBit1 = 0;
    // Read by the market-watch thread for every option broadcast.
    CCopyableAtomic<int32_t> m_lSystemValueE{0};
    char m_cEligibility = '0';
    char m_cSystemChar = 0;
    int16_t m_nAlphaValue = 0;
    int16_t m_nMarketFlags[4] = {-1, -1, -1, -1};
    // Byte 99 of the system information: 0x01 the dealer may change an order's open/close letter,
    // 0x02 its cover/uncover letter.
    int16_t m_nOpenCloseAllowed = 0;
    int16_t m_nCoverAllowed = 0;
    // The third system parameter in milliseconds (kept 32 bits wide: 16 would wrap above 32 s).
    int32_t m_nRefreshInterval = -1;
    // 1: the outstanding orders' regular lot also lists special-terms orders. No logon answer sets
    // it yet (the system information's field for it is not known), so it stays 0.
    int16_t m_nSpecialTermsFlag = 0;
    // How long a snap quote's row stays shown, in seconds. No logon answer is known to carry it.
    int16_t m_nQuoteDisplayTime = 10;

    // ---- the order rules' values by name: the one mapping over what the logon stores ----
    // Sign-on. The member class is the CONTROL user type (1, 2) a dealer was named for, 0
    // otherwise; 1 and 2 skip the member checks.
    int16_t MemberClass() const { return static_cast<int16_t>(m_nLogonType); }
    // 'A', 'C' and 'V' may trade.
    char MemberStatus() const { return m_cSignOnStatus; }
    // The member category of offset 202, which the shell's permission rows read as the member
    // type too: 3 keeps no traded quantities (the host user type 3), 4 restricts modifications
    // and cancellations to the own broker's orders.
    int16_t MemberType() const { return m_nUserCategory; }
    // 1 when the user may trade in market type 1 (normal) .. 4 (auction); 0 otherwise.
    int16_t MarketEligibility(int marketType) const {
        return marketType >= 1 && marketType <= 4 ? m_nMarketTypeAllowed[marketType - 1] : 0;
    }
    // Non-zero after an alternative (on-behalf) sign-on: the requests then carry no broker id and
    // branch of their own.
    int16_t SignOnModeWord() const { return m_bOnBehalf != 0 ? 1 : 0; }
    // System information.
    int16_t SystemInfoWord() const { return m_nSystemValueF; }
    int16_t MaxGoodTillDays() const { return m_nSystemParams[0]; }
    int16_t DisclosedQtyPercent() const { return m_nSystemParams[1]; }
    // Auction periods 0 and 1 in seconds.
    int16_t AuctionPeriod(int k) const { return k == 0 || k == 1 ? m_nSystemParams[6 + k] : 0; }
    // The three settlement periods, in order.
    int16_t SettlementPeriod(int k) const { return k >= 0 && k < 3 ? m_nSystemParams[3 + k] : 0; }
    // The order quantity an order takes when no lot is known: the 32-bit value at 66.
    int32_t FallbackOrderQuantity() const { return m_lSystemValueA; }
    int32_t DefaultRegularLot() const { return m_lSystemValueB; }
    int32_t DefaultTickSize() const { return m_lSystemValueC; }  // hundredths
    // '1' minimum fill, '2' all-or-none, '3' both, '0' neither.
    char TermsEligibility() const { return m_cEligibility; }
    // The status words as the market status messages keep them: 1 open, 4 postclose (normal).
    int16_t NormalMarketStatus() const { return GetShared().nNormalStatus[1]; }
    int16_t OddLotMarketStatus() const { return GetShared().nNormalStatus[2]; }
    int16_t AuctionMarketStatus() const { return GetShared().nNormalStatus[4]; }
    int16_t NormalMarketOpen() const { return NormalMarketStatus() == 1 ? 1 : 0; }

    // ---- flags of the logon ----
    // Seconds without input before the automatic lock; 0 never locks.
    int16_t m_nLockInterval = 0;
    // Set while a sign-on waits for its answer.
    int32_t m_bSignOnPending = 0;
    // Set while the market is logged on: written on the user-interface thread (and by a log-off
    // on a channel's thread), read by the channels and the message server on theirs.
    CCopyableAtomic<int32_t> m_bActive{0};
    // 1 or 2: a CONTROL user signed on and names a dealer; the settings are then read from the
    // logon user's key (m_nLogonUserId, the CONTROL user's own id).
    int32_t m_nLogonType = 0;
    int32_t m_nLogonUserId = 0;
    int32_t m_nDealerId = 0;       // the dealer named for an alternative logon
    std::string m_strTypedMember;  // the member id text as the sign-on request carried it
    int32_t m_bMessageServerFlag = 0;
    LIMIT_ENTRY m_Limits[kMaxLimitEntries] = {};
    double m_dMarketValue = 0.0;

    // ---- what the host-message handlers read and write (filled at logon) ----
    // 1 when the system information leaves the stream byte blank.
    CCopyableAtomic<int16_t> m_nMessageStreams{1};
    // The message-area download of this market has ended: set by the message server's thread at
    // the end of the stream, read there, on the user-interface thread and by a log-off.
    CCopyableAtomic<int32_t> m_bDownloadComplete{0};

private:
    CLockedMarketShared m_Shared;
    CCopyableAtomic<int64_t> m_nDisplayOffset{0};
    PASSWORD_CHECK m_PasswordCheck{};
    int32_t m_bPasswordCheck = 0;
};
