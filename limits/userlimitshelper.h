// The user order value limits as they travel to and from the host: the user list of the member
// (5126/5127), one user's limits (5128/5129) and their modification (5730/5731, and the host's own
// change 5720). The limits page and its upload never build a message themselves; they hold one
// helper, which knows the layouts and keeps the one record the page shows. The interface is
// market-neutral; only the CO market has an implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wire/userlimits.h"

// One line of a limits upload, checked and converted (in memory only).
struct USER_LIMIT_UPLOAD {
    char cMemberId[5];
    int32_t lBranchId;        // the request carries its low 16 bits
    int32_t lUserId;
    double dFuturesBuy;       // -1 unlimited, else lakhs x 10,000,000
    double dFuturesSell;
    double dOptionsBuy;
    double dOptionsSell;
};
static_assert(sizeof(USER_LIMIT_UPLOAD) == 48);

// The limits of one user as the last answer gave them.
struct USER_LIMITS_RECORD {
    int32_t lUserId = 0;
    char cUserName[26] = {};
    int32_t lBranchId = 0;
    SEGMENT_LIMITS Futures{};
    SEGMENT_LIMITS Options{};
    double dCapitalMarket[kSegmentLimitCount] = {};  // no CM implementation fills it
};

class CUserLimitsHelper {
public:
    CUserLimitsHelper() = default;
    CUserLimitsHelper(const CUserLimitsHelper&) = delete;
    CUserLimitsHelper& operator=(const CUserLimitsHelper&) = delete;

    // An answer (5129, 5731 or 5720) of length bytes, header in host order: 1 when taken into the
    // record, 0 when it names another member or is too short (the record is left as it was).
    virtual int ParseUserLimits(const uint8_t* msg, size_t length) = 0;
    // Asks for one user's limits (5128); 1 when posted.
    virtual int RequestUserLimits(int32_t userId) = 0;
    // A 5127: its ids, read within length, into ids; 1, or 0 (ids empty) when the count is above
    // kMaxUserListIds or below 0.
    virtual int ParseUserList(const uint8_t* msg, size_t length, std::vector<int32_t>* ids) = 0;
    // Asks for the member's users (5126); 1 when posted, else 0.
    virtual int RequestUserList() = 0;
    virtual ~CUserLimitsHelper() = default;
    // Keeps the host's text of an error answer, cut behind its last full stop (empty without one).
    virtual void SetErrorText(const uint8_t* msg, size_t length) = 0;
    // Sends the record as it stands (5730); 1 when posted.
    virtual int SendModifiedLimits() = 0;
    // Sends one upload line's limits (5730); 1 when posted.
    virtual int SendUploadedLimits(USER_LIMIT_UPLOAD upload) = 0;

    USER_LIMITS_RECORD& Record() { return m_Record; }
    const USER_LIMITS_RECORD& Record() const { return m_Record; }
    const std::string& ErrorText() const { return m_strErrorText; }

protected:
    USER_LIMITS_RECORD m_Record;
    std::string m_strErrorText;
};

// The CO market's helper: requests to the CO interactive channel, the CO session's member.
class CUserLimitsHelperFO : public CUserLimitsHelper {
public:
    int ParseUserLimits(const uint8_t* msg, size_t length) override;
    int RequestUserLimits(int32_t userId) override;
    int ParseUserList(const uint8_t* msg, size_t length, std::vector<int32_t>* ids) override;
    int RequestUserList() override;
    void SetErrorText(const uint8_t* msg, size_t length) override;
    int SendModifiedLimits() override;
    int SendUploadedLimits(USER_LIMIT_UPLOAD upload) override;
};
