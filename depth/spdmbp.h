// CSpdMBP: the spread market-by-price inquiry helper (inquiry kind 3). It gives the spread window
// (type 8) the two legs and the stored spread record, or tells it none is stored and asks the host
// with a 1022, whose 1023 goes to the spread window itself.
#pragma once

#include <cstdint>

#include "wire/depthrecords.h"
#include "inquiry/primaryinquiry.h"

class CWnd;

class CSpdMBP : public CPrimaryInquiry {
public:
    static void Register();

    int HandleAnswer(const uint8_t* msg, int length, int32_t value) override;
    int ReservedSlot(INQUIRY_CONTRACT) override { return 0; }
    int StartSpreadInquiry(const INQUIRY_CONTRACT* legs, int size, int16_t* status) override;
    int StartInquiry(INQUIRY_CONTRACT, int32_t*) override { return 0; }
    void StoreAnswer(const uint8_t*, int) override {}
    int ShowResult() override { return 0; }

    // The 112-byte 1022 of two legs: header code and length in host order, the CO user id and each
    // leg big-endian (strike -1 and option type "XX" for a leg whose strike text is "-1").
    static void BuildRequest(const INQUIRY_CONTRACT& leg1, const INQUIRY_CONTRACT& leg2, int32_t userId, uint8_t* out);

private:
    // The first spread window, made when there is none; a free one, else the first.
    CWnd* TakeWindow(bool freeOnly);

    INQUIRY_CONTRACT m_Legs[2]{};
    SPREAD_MBP_DATA m_Data{};
};
