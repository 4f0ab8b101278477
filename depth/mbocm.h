// CMBOCM: the market-by-order inquiry helper (inquiry kind 0). It answers from the inquiry store
// for an auction book, or while no market-0 7208 has been stored since start-up, else asks the
// host with a 1010; the answer goes to a market-by-order window (type 12) in the host's wire form.
#pragma once

#include <cstdint>

#include "wire/depthrecords.h"
#include "depth/depthbookinquiry.h"
#include "inquiry/primaryinquiry.h"

class CMBOCM : public CDepthBookInquiry<sizeof(MBO_ANSWER)> {
public:
    static void Register();

    int StartInquiry(INQUIRY_CONTRACT contract, int32_t* answeredLocally) override;
    int ShowResult() override;

    // The stored order book of a key as the host would send it; false when the store has none.
    static bool ReadLocalAnswer(const DEPTH_REQUEST_KEY& key, uint8_t* out);
};
