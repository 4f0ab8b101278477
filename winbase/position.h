// CPosition: places the windows the main frame keeps docked in fixed bands of its client area:
// the two ticker bars across the top, the message window across the bottom, and the full message
// window, whose height is cut into whole rows of the list it shows. It has no data of its own.
#pragma once

#include "platform/wintypes.h"

class CPosition {
public:
    CPosition() = default;
    virtual ~CPosition() = default;

    // Lays out one window type: 2, 3, 4 or 10; any other value does nothing.
    void Arrange(int type);
    // 0 the CM ticker, 1 the CO ticker: its entry 0 exists and is visible.
    BOOL IsTickerVisible(int which);
    // The main toolbar is a window, visible and not floating.
    BOOL IsToolbarDocked();
    BOOL IsMenuShown();

    // ---- the geometry, apart from the windows ----
    static constexpr int kTickerHeight = 23;
    static constexpr int kFullMessageRowHeight = 17;
    struct FULL_MESSAGE_PLACE {
        RECT frame;  // x, y, right edge, bottom edge in the frame's client
        int rows;    // whole rows that fit
        RECT list;   // the list control inside the view
    };
    // toolbarHeight and menuHeight are 0 when the toolbar is not docked or the menu not shown.
    static FULL_MESSAGE_PLACE PlaceFullMessage(int screenHeight, int captionHeight, int toolbarHeight, int menuHeight,
                                               int visibleTickers, const RECT& client);
    // The CM ticker goes below the CO ticker when that one is visible.
    static RECT PlaceTicker(int type, bool coTickerVisible, const RECT& client);
    // client: the frame's client area, the docked toolbar's band included; the result is in the
    // coordinates of the MDI area below that band.
    static RECT PlaceMessageWindow(int layoutHeight, int toolbarHeight, const RECT& client);
};
