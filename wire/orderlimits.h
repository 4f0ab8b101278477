// The order and spread order limits as they travel to and from the host: the query of one user's
// limits (5133/5134, 5254/5255) and their change in the CO market (5732/5733, 5771/5772) and the
// CM market (5721/5722). The limits page and the test host both build and read them from here.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int16_t TC_ORDER_LIMITS_QUERY_REQ = 5133;
inline constexpr int16_t TC_ORDER_LIMITS_QUERY_RESP = 5134;
inline constexpr int16_t TC_SPREAD_LIMITS_QUERY_REQ = 5254;
inline constexpr int16_t TC_SPREAD_LIMITS_QUERY_RESP = 5255;
inline constexpr int16_t TC_ORDER_LIMITS_SET_REQ = 5732;
inline constexpr int16_t TC_ORDER_LIMITS_SET_RESP = 5733;
inline constexpr int16_t TC_SPREAD_LIMITS_SET_REQ = 5771;
inline constexpr int16_t TC_SPREAD_LIMITS_SET_RESP = 5772;
inline constexpr int16_t TC_ORDER_LIMITS_SET_CM_REQ = 5721;
inline constexpr int16_t TC_ORDER_LIMITS_SET_CM_RESP = 5722;

// The limit body behind the header of 5732, 5771, 5721 and their answers, and of 5134 and 5255.
inline constexpr size_t kOrdLimMemberAt = 40;
inline constexpr size_t kOrdLimUserAt = 46;
inline constexpr size_t kOrdLimQuantityAt = 50;
inline constexpr size_t kOrdLimValueAt = 58;
inline constexpr int16_t kOrdLimSetLength = 66;
inline constexpr int16_t kOrdLimSetCmLength = 68;
inline constexpr int16_t kOrdLimQueryLength = 50;
inline constexpr int16_t kSpdLimQueryLength = 66;
// The CM answer's refusal text.
inline constexpr size_t kOrdLimCmTextAt = 52;
inline constexpr size_t kOrdLimCmTextLength = 128;

// The limit body's two amounts, read big-endian.
double ReadLimitDouble(const uint8_t* at);
void WriteLimitDouble(uint8_t* at, double value);
