// The depth records: the order and price books the host sends as answers (1011, 1021, 1023)
// and broadcasts (7200, 7208, 7211, 7214), and the requests that ask for them (1010, 1020).
// Wire numbers are big-endian; nothing here converts a message in place (a broadcast node is
// shared and read-only): the decoders read the received bytes into host-order records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/wire.h"

inline constexpr int16_t TC_MBO_REQ = 1010;
inline constexpr int16_t TC_MBO_RESP = 1011;
inline constexpr int16_t TC_MBP_REQ = 1020;
inline constexpr int16_t TC_MBP_RESP = 1021;

// The key of a market-by-order or market-by-price request, in host order when filled.
#pragma pack(push, 1)
struct DEPTH_REQUEST_KEY {
    int32_t lToken;
    int16_t nBookType;
    int16_t nAuctionNumber;
};
#pragma pack(pop)
static_assert(sizeof(DEPTH_REQUEST_KEY) == 8);

// The 1010 and 1020 requests (one layout, 48 bytes).
struct DEPTH_REQUEST {
    HOST_MSG_HEADER Header;
    DEPTH_REQUEST_KEY Key;
};
static_assert(sizeof(DEPTH_REQUEST) == 48);
static_assert(offsetof(DEPTH_REQUEST, Key) == 40);
