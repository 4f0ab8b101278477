// The user-interface helper thread handler (worker thread 5): passes depth broadcasts on only to
// the visible depth windows that show the contract concerned. A depth window (market by price,
// by aggregate, CCIL, T-bill, index) tells what it shows by publishing its WINDOW_VIEW in the
// window table (CAppSession::PublishWindowView) whenever that changes; the helper reads only that.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/messages.h"
#include "session/appsession.h"

// The token and market type of one market-by-price record.
struct MBP_MATCH_KEY {
    int32_t token = 0;
    int16_t marketType = 0;
};

class CUIHelperThdHdlr : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnHostData(WPARAM wParam, LPARAM lParam);

    // Reads the keys of the first two records of a market-0 market-by-price broadcast of len
    // bytes, leaving it as it is; returns how many it read. Installed by the depth code, whose
    // windows decode both markets' broadcasts alike; without it market-0 depth broadcasts reach
    // only the market-watch handler.
    using MbpKeyReaderCM = std::function<int(const uint8_t* msg, int len, MBP_MATCH_KEY keys[2])>;
    static void SetMbpKeyReaderCM(MbpKeyReaderCM reader);

private:
    // The windows the helper forwards to, as the window table last showed them: taken again only
    // when a window came or went or published its view, so that a broadcast costs no lock and no
    // copy of the table. The depth windows are kept in a flat table by token.
    struct Forward {
        int type = 0;
        WINDOW_VIEW view;
        platform::PostTarget target;
    };
    void RefreshForwards();
    uint32_t m_nTableSeen = 0, m_nViewsSeen = 0;
    bool m_bForwardsTaken = false;
    platform::PostTarget m_handler;
    std::vector<Forward> m_byToken;  // by token; of one token, in the order the broadcast takes them
    std::vector<Forward> m_indexWindows;
};
