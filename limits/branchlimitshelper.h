// The branch order value limits as they travel to and from the host: the member's branch list
// (5122/5123), one branch's limits (5124/5125) and their change (5716/5717). The branch limits
// page never builds a message itself; it holds one helper, which knows the layouts and keeps the
// limits of the branch last answered. Only the CO market has an implementation: the host offers
// no branch-limit request for the CM market.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wire/branchlimits.h"

// One upload line, checked and converted (in memory only).
struct BRANCH_LIMIT_UPLOAD {
    char cMemberId[5];        // not terminated
    int32_t lBranchId;        // 1 to 999
    double dFuturesBuy;       // -1 unlimited, else lakhs x 10,000,000
    double dFuturesSell;
    double dOptionsBuy;
    double dOptionsSell;
};

class CBranchLimitsHelper {
public:
    CBranchLimitsHelper() = default;
    CBranchLimitsHelper(const CBranchLimitsHelper&) = delete;
    CBranchLimitsHelper& operator=(const CBranchLimitsHelper&) = delete;

    // Asks for one branch's limits (5124); 1 when posted.
    virtual int RequestBranchLimits(int32_t branch) = 0;
    // Sends the held limits (5716): the branch, its name and all eight amounts as held; 1 when posted.
    virtual int SendBranchLimits() = 0;
    // A 5125 or 5717 of length bytes: 1 when it is the logged-on member's and was read into the
    // held limits; 0 (nothing read) for another member or a short message.
    virtual int ReadBranchLimits(const uint8_t* msg, size_t length) = 0;
    // A 5123: its branch numbers, read within length; 1, or 0 (branches empty) when the count is
    // kMaxBranchListCount or more, negative, or names more branches than the message holds.
    virtual int ReadBranchList(const uint8_t* msg, size_t length, std::vector<int>* branches) = 0;
    // Keeps the host's text of an error answer, cut behind its last full stop.
    virtual void ReadErrorText(const uint8_t* msg, size_t length) = 0;
    // Asks for the member's branches (5122); 1 when posted.
    virtual int RequestBranchList() = 0;
    virtual ~CBranchLimitsHelper() = default;
    // Sends one upload line's limits (5716); 1 when posted.
    virtual int SendUploadedLimits(const BRANCH_LIMIT_UPLOAD& upload) = 0;

    int32_t m_nBranchId = 0;
    char m_cBranchName[26] = {};
    std::string m_strErrorText;
    double m_dFutures[kBrEntryCount] = {};  // buy set, sell set, buy used, sell used
    double m_dOptions[kBrEntryCount] = {};
    double m_dCapital[kBrEntryCount] = {};  // the CM variant's; no implementation fills it
};

// The CO market's helper: requests to the CO interactive channel, the CO session's member.
class CBranchLimitsHelperFO : public CBranchLimitsHelper {
public:
    int RequestBranchLimits(int32_t branch) override;
    int SendBranchLimits() override;
    int ReadBranchLimits(const uint8_t* msg, size_t length) override;
    int ReadBranchList(const uint8_t* msg, size_t length, std::vector<int>* branches) override;
    void ReadErrorText(const uint8_t* msg, size_t length) override;
    int RequestBranchList() override;
    int SendUploadedLimits(const BRANCH_LIMIT_UPLOAD& upload) override;
};
