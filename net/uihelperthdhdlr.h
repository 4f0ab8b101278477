// The user-interface helper thread handler (worker thread 5): passes depth broadcasts on only to
// the visible depth windows that show the contract concerned.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/messages.h"

// What a depth window (market by price, by aggregate, CCIL, T-bill, index) shows, read by the
// helper without locks.
class IDepthWindowInfo {
public:
    virtual ~IDepthWindowInfo() = default;
    virtual int32_t GetDepthToken() const = 0;
    virtual int16_t GetDepthMarketType() const = 0;
    // The kind of a market-by-aggregate window (1, 2 or 3); 0 for others.
    virtual int GetDepthKind() const { return 0; }
    virtual bool IsDepthVisible() const = 0;
};

// The token and market type of one market-by-price record.
struct MBP_MATCH_KEY {
    int32_t token = 0;
    int16_t marketType = 0;
};

class CUIHelperThdHdlr : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnHostData(WPARAM wParam, LPARAM lParam);

    // Converts a market-0 market-by-price broadcast of len bytes to host order and gives the
    // keys of its first two records; returns how many records it has. Installed by the depth
    // code; without it market-0 depth broadcasts reach only the market-watch handler.
    using MbpSwapperCM = std::function<int(uint8_t* msg, int len, MBP_MATCH_KEY keys[2])>;
    static void SetMbpSwapperCM(MbpSwapperCM swapper);
};
