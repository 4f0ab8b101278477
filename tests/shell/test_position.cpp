// The frame layout helper's bands: tickers at the top, the message window at the bottom, the full
// message window cut into whole rows.
#include <gtest/gtest.h>

#include "session/windowtypes.h"
#include "winbase/position.h"

namespace {

TEST(FrameLayout, FullMessageWindowOnA768PixelScreen) {
    // 768-pixel screen, 20-pixel caption, no toolbar, no menu, both tickers.
    const RECT client{0, 0, 1024, 700};
    const CPosition::FULL_MESSAGE_PLACE p = CPosition::PlaceFullMessage(768, 20, 0, 0, 2, client);
    EXPECT_EQ(p.frame.top, 46);                  // 23 per visible ticker
    EXPECT_EQ(p.frame.bottom - p.frame.top, 666);  // A 712 - U 46
    EXPECT_EQ(p.rows, 39);
    EXPECT_EQ(p.list.bottom, 663);
    EXPECT_EQ(p.list.right, 989);                // 1024 - 34.5, truncated
    EXPECT_EQ(p.frame.left, 0);
    EXPECT_EQ(p.frame.right, 1024);
}

TEST(FrameLayout, FullMessageWindowMakesRoomForToolbarMenuAndTickers) {
    const RECT client{0, 0, 800, 500};
    // Toolbar 26 and menu 19 take height but not the top position.
    const CPosition::FULL_MESSAGE_PLACE p = CPosition::PlaceFullMessage(600, 23, 26, 19, 1, client);
    EXPECT_EQ(p.frame.top, 23);
    EXPECT_EQ(p.frame.bottom - p.frame.top, (600 - 23 - 36) - (26 + 19 + 23));
    EXPECT_EQ(p.rows, 473 / 17);
    // A screen too small for any row gives no rows and no height.
    const CPosition::FULL_MESSAGE_PLACE none = CPosition::PlaceFullMessage(80, 23, 0, 0, 2, client);
    EXPECT_EQ(none.rows, 0);
    EXPECT_EQ(none.frame.bottom, none.frame.top);
}

TEST(FrameLayout, TickersShareTheTopBandCoTickerFirst) {
    const RECT client{0, 0, 1024, 700};
    EXPECT_EQ(CPosition::PlaceTicker(WT_FO_TICKER, true, client).top, 0);
    EXPECT_EQ(CPosition::PlaceTicker(WT_CM_TICKER, true, client).top, 23);
    EXPECT_EQ(CPosition::PlaceTicker(WT_CM_TICKER, false, client).top, 0);
    EXPECT_EQ(CPosition::PlaceTicker(WT_CM_TICKER, false, client).bottom, 23);
    EXPECT_EQ(CPosition::PlaceTicker(WT_FO_TICKER, true, client).right, 1024);
}

TEST(FrameLayout, MessageWindowSitsOnTheToolbar) {
    const RECT client{0, 0, 1024, 700};
    const RECT r = CPosition::PlaceMessageWindow(36, 28, client);
    EXPECT_EQ(r.top, 700 - 36 - 28);
    EXPECT_EQ(r.bottom - r.top, 36);
    EXPECT_EQ(CPosition::PlaceMessageWindow(196, 0, client).top, 700 - 196);
}

}  // namespace
