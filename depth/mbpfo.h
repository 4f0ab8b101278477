// CMBPFO: the market-by-price inquiry helper (inquiry kinds 1 and 11). It answers from the depth
// the inquiry store keeps, or asks the host with a 1020 on market 1's interactive channel, and
// hands the answer to a market-by-price window (type 5) or a treasury-bill window (type 74).
//
// A local answer is encoded into the wire form of 1021, so the window decodes one form.
#pragma once

#include <cstdint>

#include "depth/depthrecords.h"
#include "depth/mbp.h"
#include "inquiry/primaryinquiry.h"

class CMBPFO : public CPrimaryInquiry {
public:
    CMBPFO() = default;
    ~CMBPFO() override = default;
    // Enters the helper into the common inquiry window's table (kinds 1 and 11).
    static void Register();

    int HandleAnswer(const uint8_t*, int, int32_t) override { return 1; }
    int ReservedSlot(INQUIRY_CONTRACT) override { return 1; }
    int StartSpreadInquiry(const INQUIRY_CONTRACT*, int, int16_t*) override { return 1; }
    int StartInquiry(INQUIRY_CONTRACT contract, int32_t* answeredLocally) override;
    void StoreAnswer(const uint8_t* msg, int length) override;
    int ShowResult() override;

    // The stored depth of a book, as the host would send it; false when the store has none.
    static bool ReadLocalAnswer(const DEPTH_REQUEST_KEY& key, uint8_t* out);

    const MBP_UNDERLYING& Underlying() const { return m_Underlying; }

private:
    bool TryLocal();

    INQUIRY_CONTRACT m_Contract{};
    DEPTH_REQUEST_KEY m_Key{};
    MBP_UNDERLYING m_Underlying;
    uint8_t m_Answer[sizeof(MBP_ANSWER)] = {};
    int m_bAnswerReady = 0;
};
