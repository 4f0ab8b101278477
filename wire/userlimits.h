// The user order value limits as they travel to and from the host: the user list of the member
// (5126/5127), one user's limits (5128/5129) and their modification (5730/5731, and the host's own
// change 5720). The limits page's helper and the test host both build and read them from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/wire.h"

inline constexpr int16_t TC_MEMBER_USERS_REQ = 5126;
inline constexpr int16_t TC_MEMBER_USERS_RESP = 5127;
inline constexpr int16_t TC_USER_LIMITS_REQ = 5128;
inline constexpr int16_t TC_USER_LIMITS_RESP = 5129;
inline constexpr int16_t TC_USER_LIMITS_MODIFY_REQ = 5730;
inline constexpr int16_t TC_USER_LIMITS_MODIFY_RESP = 5731;
inline constexpr int16_t TC_USER_LIMITS_UPDATE = 5720;

// Amounts are lakhs of rupees times this; -1 is unlimited (a limit) or not given (a used value).
inline constexpr double kLimitUnitsPerLakh = 10000000.0;
inline constexpr double kLimitUnlimited = -1.0;

// The entries of one segment's limits, in memory and wire order.
enum SegmentLimit : int {
    kBranchBuyLimit = 0,
    kBranchSellLimit,
    kBranchUsedBuy,
    kBranchUsedSell,
    kUserBuyLimit,
    kUserSellLimit,
    kUserUsedBuy,
    kUserUsedSell,
    kSegmentLimitCount
};

struct SEGMENT_LIMITS {
    double dValue[kSegmentLimitCount];
};
static_assert(sizeof(SEGMENT_LIMITS) == 64);

#pragma pack(push, 1)
// The whole message of 5128, 5129, 5730, 5731 and 5720; numbers big-endian on the wire.
struct USER_LIMIT_INFO {
    HOST_MSG_HEADER Header;
    char cMemberId[5];        // zero-padded
    char cFiller1;
    int16_t nBranchId;
    char cUserName[25];       // zero-padded in requests
    char cFiller2;
    int32_t lUserId;
    char cFiller3[2];
    SEGMENT_LIMITS Futures;
    SEGMENT_LIMITS Options;
};
#pragma pack(pop)
static_assert(sizeof(USER_LIMIT_INFO) == 208);
static_assert(offsetof(USER_LIMIT_INFO, cMemberId) == 40);
static_assert(offsetof(USER_LIMIT_INFO, nBranchId) == 46);
static_assert(offsetof(USER_LIMIT_INFO, cUserName) == 48);
static_assert(offsetof(USER_LIMIT_INFO, lUserId) == 74);
static_assert(offsetof(USER_LIMIT_INFO, Futures) == 80);
static_assert(offsetof(USER_LIMIT_INFO, Options) == 144);

// The most user ids a 5127 may carry; a longer list is refused.
inline constexpr int kMaxUserListIds = 100;
