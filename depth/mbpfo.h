// CMBPFO: the market-by-price inquiry helper (inquiry kinds 1 and 11). It answers from the depth
// the inquiry store keeps, or asks the host with a 1020 on market 1's interactive channel, and
// hands the answer to a market-by-price window (type 5) or a treasury-bill window (type 74).
//
// A local answer is encoded into the wire form of 1021, so the window decodes one form.
#pragma once

#include <cstdint>

#include "wire/depthrecords.h"
#include "depth/mbp.h"
#include "depth/depthbookinquiry.h"
#include "inquiry/primaryinquiry.h"

class CMBPFO : public CDepthBookInquiry<sizeof(MBP_ANSWER)> {
public:
    CMBPFO() = default;
    ~CMBPFO() override = default;
    // Enters the helper into the common inquiry window's table (kinds 1 and 11).
    static void Register();

    int StartInquiry(INQUIRY_CONTRACT contract, int32_t* answeredLocally) override;
    int ShowResult() override;

    // The stored depth of a book, as the host would send it; false when the store has none.
    static bool ReadLocalAnswer(const DEPTH_REQUEST_KEY& key, uint8_t* out);

    const MBP_UNDERLYING& Underlying() const { return m_Underlying; }

private:
    bool TryLocal();

    MBP_UNDERLYING m_Underlying;
};
