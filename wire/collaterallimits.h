// The collateral limits of the member's trading member and participant codes as they travel to
// and from the host: the code list (5302/5303), one code's set, used and remaining limit
// (5304/5305), a new set limit (5718/5719) and the list of every code's set limit (5318/5319).
// The collateral pages and the test host both build and read them from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/wire.h"

inline constexpr int16_t TC_COLLATERAL_LIST_REQ = 5302;
inline constexpr int16_t TC_COLLATERAL_LIST_RESP = 5303;
inline constexpr int16_t TC_COLLATERAL_LIMIT_REQ = 5304;
inline constexpr int16_t TC_COLLATERAL_LIMIT_RESP = 5305;
inline constexpr int16_t TC_COLLATERAL_LIMIT_SET_REQ = 5718;
inline constexpr int16_t TC_COLLATERAL_LIMIT_SET_RESP = 5719;
inline constexpr int16_t TC_COLLATERAL_VIEW_REQ = 5318;
inline constexpr int16_t TC_COLLATERAL_VIEW_RESP = 5319;

inline constexpr int16_t kCollateralListLength = 46;
inline constexpr int16_t kCollateralViewLength = 414;
inline constexpr size_t kCollateralListCountAt = 42;
inline constexpr size_t kCollateralListFirstAt = 49;
inline constexpr size_t kCollateralCodeWidth = 12;
// A code list longer than this is refused.
inline constexpr int kMaxCollateralCodes = 80;
// The used limit of a code to which it does not apply.
inline constexpr double kCollateralNotApplicable = -10.0;

#pragma pack(push, 1)
// The whole message of 5304, 5305, 5718 and 5719; numbers big-endian on the wire.
struct COLLATERAL_LIMIT_BODY {
    HOST_MSG_HEADER Header;
    char cMemberId[5];
    char cCode[13];           // 12 characters used
    double dSetLimit;         // -1 unlimited
    double dUsedLimit;        // -10 not applicable
    char cName[32];           // 25 characters used
    int32_t lFiller;
    int32_t lUserId;
    char cKind;               // 'T' trading member, 'P' participant
    char cFiller;
};
// One record of a 5319.
struct COLL_LIMIT_VIEW_REC {
    double dSetLimit;
    char cFiller1[21];
    char cCode[12];
    char cName[25];
    char cFiller2[8];
};
#pragma pack(pop)
static_assert(sizeof(COLLATERAL_LIMIT_BODY) == 116);
static_assert(offsetof(COLLATERAL_LIMIT_BODY, cCode) == 45);
static_assert(offsetof(COLLATERAL_LIMIT_BODY, dSetLimit) == 58);
static_assert(offsetof(COLLATERAL_LIMIT_BODY, dUsedLimit) == 66);
static_assert(offsetof(COLLATERAL_LIMIT_BODY, cName) == 74);
static_assert(offsetof(COLLATERAL_LIMIT_BODY, lFiller) == 106);
static_assert(offsetof(COLLATERAL_LIMIT_BODY, lUserId) == 110);
static_assert(offsetof(COLLATERAL_LIMIT_BODY, cKind) == 114);
static_assert(sizeof(COLL_LIMIT_VIEW_REC) == 74);
static_assert(offsetof(COLL_LIMIT_VIEW_REC, cCode) == 29);
static_assert(offsetof(COLL_LIMIT_VIEW_REC, cName) == 41);
inline constexpr size_t kCollateralViewLastAt = 40;   // 'F' in the last 5319
inline constexpr size_t kCollateralViewCountAt = 42;
inline constexpr size_t kCollateralViewFirstAt = 44;
