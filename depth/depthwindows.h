// What the depth inquiry helpers call on the market-by-order window (type 12) and the spread
// market-by-price window (type 8). The windows implement these; the helpers find them in the
// window table and reach them through these interfaces only.
#pragma once

#include <cstdint>
#include <string>

#include "wire/depthrecords.h"
#include "inquiry/primaryinquiry.h"

class IMboWindow {
public:
    virtual ~IMboWindow() = default;
    virtual void SetToken(int32_t token) = 0;
    virtual void SetBookType(int16_t bookType) = 0;
    virtual void SetAuctionNumber(int16_t auctionNumber) = 0;
    // The contract as the inquiry selected it, and whether the answer that follows is in wire order.
    virtual void SetRequestKey(const INQUIRY_CONTRACT& contract, int32_t answerInWireOrder) = 0;
    // The time the title shows, exchange seconds (0: now).
    virtual void SetTitleTime(int32_t seconds) = 0;
};

class ISpreadMbpWindow {
public:
    virtual ~ISpreadMbpWindow() = default;
    // The two legs, leg 1 first.
    virtual void SetSelection(const INQUIRY_CONTRACT& leg1, const INQUIRY_CONTRACT& leg2) = 0;
    virtual void ClearSpreadData() = 0;
    virtual void SetSpreadData(const SPREAD_MBP_DATA& data) = 0;
    // The status line's text; flag 1 shows it as a notice.
    virtual void SetStatusText(const std::string& text, int flag) = 0;
};
