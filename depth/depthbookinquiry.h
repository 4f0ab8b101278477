// What the market-by-order and market-by-price helpers share: the contract and request key of the
// one inquiry, the answer they keep (N bytes of the host's wire form) and the flag that lets the
// display run once per answer. The spread forms are not theirs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "wire/depthrecords.h"
#include "inquiry/primaryinquiry.h"

template <size_t N>
class CDepthBookInquiry : public CPrimaryInquiry {
public:
    int HandleAnswer(const uint8_t*, int, int32_t) override { return 1; }
    int ReservedSlot(INQUIRY_CONTRACT) override { return 1; }
    int StartSpreadInquiry(const INQUIRY_CONTRACT*, int, int16_t*) override { return 1; }
    void StoreAnswer(const uint8_t* msg, int length) override {
        std::memset(m_Answer, 0, sizeof m_Answer);
        if (msg != nullptr && length > 0) std::memcpy(m_Answer, msg, std::min(static_cast<size_t>(length), N));
    }

protected:
    INQUIRY_CONTRACT m_Contract{};
    DEPTH_REQUEST_KEY m_Key{};
    uint8_t m_Answer[N] = {};
    int m_bAnswerReady = 0;
};
