// The depth requests the inquiry helpers send on market 1's interactive channel, and the one rule
// they share: a request goes only while the CO session is active.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/depthrecords.h"
#include "inquiry/primaryinquiry.h"

// A 1010 or 1020 of 48 bytes: header code and length in host order, bytes 8 and 9 the first two
// letters of the symbol, the key big-endian; everything else zero.
void BuildDepthRequest(int16_t code, const INQUIRY_CONTRACT& contract, const DEPTH_REQUEST_KEY& key, uint8_t* out);
// True while the CO session is active; otherwise shows 61260 and is false.
bool DepthRequestsAllowed();
// Posts the request to market 1's interactive window; false when it could not be posted.
bool PostDepthRequest(const uint8_t* request, size_t length);
