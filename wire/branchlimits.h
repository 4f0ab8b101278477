// The branch order value limits as they travel to and from the host: the member's branch list
// (5122/5123), one branch's limits (5124/5125) and their change (5716/5717). The branch limits
// page's helper and the test host both build and read them from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/wire.h"

inline constexpr int16_t TC_BRANCH_LIST_REQ = 5122;
inline constexpr int16_t TC_BRANCH_LIST_RESP = 5123;
inline constexpr int16_t TC_BRANCH_LIMITS_REQ = 5124;
inline constexpr int16_t TC_BRANCH_LIMITS_RESP = 5125;
inline constexpr int16_t TC_BRANCH_LIMITS_SET_REQ = 5716;
inline constexpr int16_t TC_BRANCH_LIMITS_SET_RESP = 5717;

inline constexpr int16_t kBranchListLength = 46;
// A branch list of this many branches or more is refused.
inline constexpr int kMaxBranchListCount = 100;
inline constexpr size_t kBranchListCountAt = 40;
inline constexpr size_t kBranchListFirstAt = 48;

// The set and used amounts of one segment, in wire order.
enum BranchLimitEntry : int { kBrBuySet = 0, kBrSellSet, kBrBuyUsed, kBrSellUsed, kBrEntryCount };

#pragma pack(push, 1)
// The whole message of 5124, 5125, 5716 and 5717; numbers big-endian on the wire.
struct BRANCH_LIMITS_BODY {
    HOST_MSG_HEADER Header;
    char cMemberId[5];
    char cBranchName[25];
    int16_t nBranchId;
    double dFutures[kBrEntryCount];
    double dOptions[kBrEntryCount];
};
#pragma pack(pop)
static_assert(sizeof(BRANCH_LIMITS_BODY) == 136);
static_assert(offsetof(BRANCH_LIMITS_BODY, cMemberId) == 40);
static_assert(offsetof(BRANCH_LIMITS_BODY, cBranchName) == 45);
static_assert(offsetof(BRANCH_LIMITS_BODY, nBranchId) == 70);
static_assert(offsetof(BRANCH_LIMITS_BODY, dFutures) == 72);
static_assert(offsetof(BRANCH_LIMITS_BODY, dOptions) == 104);
