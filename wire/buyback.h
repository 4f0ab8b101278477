// The CM market's buy-back records as they travel from the host: the request (1300), its answers
// of up to six records each (1301) and the broadcast that keeps them current (7211). The buy-back
// window and the test host both read and write them from here.
#pragma once

#include <cstdint>

inline constexpr int16_t TC_BUY_BACK_REQ = 1300;
inline constexpr int16_t TC_BUY_BACK_RESP = 1301;
inline constexpr int16_t TC_BUY_BACK_BCAST = 7211;
inline constexpr int kBuyBackRequestLength = 502;
// One record on the wire (big-endian numbers, blank-padded texts).
inline constexpr int kBuyBackWireLength = 62;
// The answer: six record slots of 76 bytes, the count so far at 456, 'T' at 458 on the last.
inline constexpr int kBuyBackSlotLength = 76;
inline constexpr int kBuyBackSlots = 6;
inline constexpr int kBuyBackCountOffset = 456;
inline constexpr int kBuyBackLastOffset = 458;
