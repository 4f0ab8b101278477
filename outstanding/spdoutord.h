// The spread outstanding orders: the inquiry helper of kind 5 and the wire forms of the spread
// order details inquiry 1240/1241.
//
// The common inquiry window makes CSpdOutOrd with the two legs the dealer typed and drops it after
// one start. The helper does no host traffic: it finds or makes the one spread outstanding orders
// window (type 31), hands it the legs and asks it to show itself; the window asks the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/wire.h"
#include "inquiry/primaryinquiry.h"

inline constexpr int16_t TC_SPREAD_ORDER_DETAILS_REQ = 1240;
inline constexpr int16_t TC_SPREAD_ORDER_DETAILS_RESP = 1241;

#pragma pack(push, 1)
// Request 1240: the header in host order (the channel swaps it), the body in wire order.
struct SPREAD_ORDER_DETAILS_REQ {
    HOST_MSG_HEADER header;
    int16_t nUserType;        // the "CO" session's user type
    int16_t nReserved1;
    int32_t lLeg1Token;       // -1 when the leg is no longer stored
    int32_t lLeg2Token;
    int16_t nReserved2;
    char cMemberId[6];        // blank-padded to 5, then a 0 byte
    int16_t nBranchId;
    int32_t lUserId;
    int16_t nAccountNumber;   // the account text's leading number, 0 when none
    char cAccount[10];        // blank-padded, no terminator
};

// One order of answer 1241, in wire order.
struct SPREAD_ORDER_DETAILS_ENTRY {
    int32_t lUserId;
    int16_t nBuySell;         // 1 buy spread, anything else sell
    char cLeg1OpenClose;
    char cLeg2OpenClose;
    char cUnused[2];
    double dOrderNumber;
    int32_t lPriceDifference; // hundredths, negated when leg 2 buys
    int32_t lQuantity;
    char cAccount[10];        // not terminated
    char cParticipant[12];    // not terminated
};
#pragma pack(pop)
static_assert(sizeof(SPREAD_ORDER_DETAILS_REQ) == 78);
static_assert(offsetof(SPREAD_ORDER_DETAILS_REQ, nUserType) == 40);
static_assert(offsetof(SPREAD_ORDER_DETAILS_REQ, nReserved1) == 42);
static_assert(offsetof(SPREAD_ORDER_DETAILS_REQ, lLeg1Token) == 44);
static_assert(offsetof(SPREAD_ORDER_DETAILS_REQ, lLeg2Token) == 48);
static_assert(offsetof(SPREAD_ORDER_DETAILS_REQ, nReserved2) == 52);
static_assert(offsetof(SPREAD_ORDER_DETAILS_REQ, cMemberId) == 54);
static_assert(offsetof(SPREAD_ORDER_DETAILS_REQ, nBranchId) == 60);
static_assert(offsetof(SPREAD_ORDER_DETAILS_REQ, lUserId) == 62);
static_assert(offsetof(SPREAD_ORDER_DETAILS_REQ, nAccountNumber) == 66);
static_assert(offsetof(SPREAD_ORDER_DETAILS_REQ, cAccount) == 68);
static_assert(sizeof(SPREAD_ORDER_DETAILS_ENTRY) == 48);
static_assert(offsetof(SPREAD_ORDER_DETAILS_ENTRY, nBuySell) == 4);
static_assert(offsetof(SPREAD_ORDER_DETAILS_ENTRY, cLeg1OpenClose) == 6);
static_assert(offsetof(SPREAD_ORDER_DETAILS_ENTRY, cLeg2OpenClose) == 7);
static_assert(offsetof(SPREAD_ORDER_DETAILS_ENTRY, cUnused) == 8);
static_assert(offsetof(SPREAD_ORDER_DETAILS_ENTRY, dOrderNumber) == 10);
static_assert(offsetof(SPREAD_ORDER_DETAILS_ENTRY, lPriceDifference) == 18);
static_assert(offsetof(SPREAD_ORDER_DETAILS_ENTRY, lQuantity) == 22);
static_assert(offsetof(SPREAD_ORDER_DETAILS_ENTRY, cAccount) == 26);
static_assert(offsetof(SPREAD_ORDER_DETAILS_ENTRY, cParticipant) == 36);

// Answer 1241, read where the bytes lie: an accepted packet carries the count, the last-packet mark
// and the entries; an error answer (header error code nonzero) the reason and a text in place of them.
namespace spread_details_answer {
inline constexpr size_t kReason = 40;       // 16-bit, error answers only
inline constexpr size_t kEntryCount = 48;   // 16-bit
inline constexpr size_t kLastPacket = 50;   // 16-bit, 1 on the last packet
inline constexpr size_t kFirstEntry = 52;
inline constexpr size_t kErrorText = 54;    // error answers only
inline constexpr size_t kErrorTextLength = 128;  // NUL-terminated within it, or cut there
}  // namespace spread_details_answer

class CSpdOutOrd : public CSpreadWindowInquiry {
public:
    // Hands the two legs (size 188) to the one spread outstanding orders window, made when there
    // is none, and posts it WM_OPEN_WINDOW; 0 after "No more spread outstanding order tasks can be
    // started.".
    int StartSpreadInquiry(const INQUIRY_CONTRACT* legs, int size, int16_t* status) override;

private:
    INQUIRY_CONTRACT m_Legs[2]{};
};
