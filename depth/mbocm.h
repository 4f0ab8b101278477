// CMBOCM: the market-by-order inquiry helper (inquiry kind 0). It answers from the inquiry store
// for an auction book, or while no market-0 7208 has been stored since start-up, else asks the
// host with a 1010; the answer goes to a market-by-order window (type 12) in the host's wire form.
#pragma once

#include <cstdint>

#include "depth/depthrecords.h"
#include "inquiry/primaryinquiry.h"

class CMBOCM : public CPrimaryInquiry {
public:
    static void Register();

    int HandleAnswer(const uint8_t*, int, int32_t) override { return 1; }
    int ReservedSlot(INQUIRY_CONTRACT) override { return 1; }
    int StartSpreadInquiry(const INQUIRY_CONTRACT*, int, int16_t*) override { return 1; }
    int StartInquiry(INQUIRY_CONTRACT contract, int32_t* answeredLocally) override;
    void StoreAnswer(const uint8_t* msg, int length) override;
    int ShowResult() override;

    // The stored order book of a key as the host would send it; false when the store has none.
    static bool ReadLocalAnswer(const DEPTH_REQUEST_KEY& key, uint8_t* out);

private:
    INQUIRY_CONTRACT m_Contract{};
    DEPTH_REQUEST_KEY m_Key{};
    uint8_t m_Answer[sizeof(MBO_ANSWER)] = {};
    int m_bAnswerReady = 0;
};
