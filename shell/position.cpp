/*
 * Computes where the strips of the main window go, without moving a window: tickers at the top,
 * the full message window below them, the message window at the bottom above the toolbar's height.
 */
#include "shell/position.h"

#include "session/windowtypes.h"

CPosition::FULL_MESSAGE_PLACE CPosition::PlaceFullMessage(int screenHeight, int captionHeight, int toolbarHeight,
                                                          int menuHeight, int visibleTickers, const RECT& client) {
    FULL_MESSAGE_PLACE place{};
    const int available = screenHeight - captionHeight - 36;
    const int top = kTickerHeight * visibleTickers;
    const int height = available - (toolbarHeight + menuHeight + top);
    // Whole rows only; a screen too small gives 0 rows, not a negative count.
    place.rows = height > 0 ? height / kFullMessageRowHeight : 0;
    place.frame = RECT{client.left, top, client.left + client.right, top + (height > 0 ? height : 0)};
    // The cast cuts the fraction: a width of 1000 gives 965.
    const int listWidth = static_cast<int>(static_cast<double>(client.right) - 34.5);
    place.list = RECT{0, 0, listWidth, place.rows * kFullMessageRowHeight};
    return place;
}

RECT CPosition::PlaceTicker(int type, bool coTickerVisible, const RECT& client) {
    const int y = type == WT_CM_TICKER && coTickerVisible ? kTickerHeight : 0;
    return RECT{client.left, y, client.left + client.right, y + kTickerHeight};
}

RECT CPosition::PlaceMessageWindow(int layoutHeight, int toolbarHeight, const RECT& client) {
    // Bottom 700, layout height 196 and toolbar 30 give 474 to 670.
    const int y = client.bottom - layoutHeight - toolbarHeight;
    return RECT{client.left, y, client.left + client.right, y + layoutHeight};
}
