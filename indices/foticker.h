// CFOTicker: the "CO" market's ticker (window type 3). Each record of a ticker broadcast (7202)
// for a contract the dealer chose for the ticker becomes an item: the contract, the market
// letter, the quantity and the price.
#pragma once

#include <cstdint>
#include <memory>

#include "indices/ticker.h"
#include "net/tickerthrdhndlr.h"

class CFOTicker : public CGTicker {
public:
    static void Register();

    CFOTicker();
    ~CFOTicker() override;

    void SetFrameState() override;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    int OnHostData(WPARAM wParam, LPARAM lParam);

    // What the ticker thread handler gives the records of its broadcasts (26 bytes each,
    // big-endian as received), published while the window lives.
    std::shared_ptr<ITickerEntrySink> m_sink;
};
