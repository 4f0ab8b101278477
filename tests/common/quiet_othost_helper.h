// An order interface for tests of the message path that need none: every host answer it would
// turn into a text is ignored.
#pragma once

#include "net/othosthelper.h"

class CQuietOTHostHelper : public COTHostHelper {
public:
    void SetPricePrecision(int) override {}
#define IGNORE_PLAIN(name) \
    void name(uint8_t*, MESSAGE_AREA_RECORD*, int) override {}
#define IGNORE_BOTH(name) \
    void name(uint8_t*, MESSAGE_AREA_RECORD*, int, const HostTextMap&, const HostTextMap&) override {}
#define IGNORE_ONE(name) \
    void name(uint8_t*, MESSAGE_AREA_RECORD*, int, const HostTextMap&) override {}
    OTHOST_PLAIN_OPS(IGNORE_PLAIN)
    OTHOST_BOTH_MAP_OPS(IGNORE_BOTH)
    OTHOST_KEYWORD_OPS(IGNORE_ONE)
    OTHOST_ERROR_OPS(IGNORE_ONE)
#undef IGNORE_PLAIN
#undef IGNORE_BOTH
#undef IGNORE_ONE
    int On2222TradeConfirmed(uint8_t*, MESSAGE_AREA_RECORD*, int) override { return 1; }
    int On2222AuctionTradeConfirmed(uint8_t*, MESSAGE_AREA_RECORD*, int) override { return 1; }
    void FillStopNotificationRecord(uint8_t*) override {}
    int LookupTradedQty(int32_t, void*) override { return 0; }
    void LoadTradeQuantities() override {}
};
