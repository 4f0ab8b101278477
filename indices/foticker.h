// CFOTicker: the "CO" market's ticker (window type 3). Each record of a ticker broadcast (7202)
// for a contract the dealer chose for the ticker becomes an item: the contract, the market
// letter, the quantity and the price.
#pragma once

#include <cstdint>
#include <string>

#include "indices/ticker.h"

struct ldb_security_info;

class CFOTicker : public CGTicker {
public:
    static void Register();

    CFOTicker();
    ~CFOTicker() override;

    void SetFrameState() override;

    // One 26-byte record, big-endian as received; called on the ticker thread handler's thread
    // while it holds the securities' read lock. Items only while the bar shows.
    static void AddTickerEntry(CTickerQueue& queue, const uint8_t* record);
    // The item's text for a record and its contract.
    static std::string FormatItem(const ldb_security_info& contract, int16_t marketType, int32_t quantity,
                                  int32_t price);

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    int OnHostData(WPARAM wParam, LPARAM lParam);
};
