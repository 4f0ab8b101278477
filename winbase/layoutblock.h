// The layout block of an MDI child frame: 60 bytes the theme files store raw (followed by the
// frame's title), filled by the view's frame-state operation and by theme capture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

#pragma pack(push, 1)
struct LAYOUT_BLOCK {
    // Screen coordinates, with the toolbar and menu heights added back when they were hidden at capture.
    RECT rcWindow;
    int32_t nMinTrackWidth;
    int32_t nMinTrackHeight;
    int32_t nMaxTrackWidth;
    int32_t nMaxTrackHeight;
    uint8_t unused1[11];
    uint8_t cMoveRule;     // 0, 1, 2
    uint8_t cSizingRule;   // 0 none, 1 width only, 2 height only, other: free
    uint8_t cZOrderLevel;  // 255 none
    uint8_t cVisibility;   // 0 normal, 1 kept shown, 2 never shown by the frame, 3 pinned
    uint8_t cTabState;     // 0 hidden, 1 shown (captured), 2 never shown, 3 never hidden
    uint8_t cViewFlag;     // set by some views, not read
    uint8_t unused2[2];
    uint8_t cCaptionState;  // 0 none, 1 shown (captured), 2 never toggled and off, 3 kept on
    int32_t nPaneOption;    // set by the view, saved, not read
    uint8_t cMaxTitle;      // longest pane title a rename accepts (0: the edit's 50)
    uint8_t cSelectedTab;   // 255 none
    uint8_t unused3[2];
};
#pragma pack(pop)
static_assert(sizeof(LAYOUT_BLOCK) == 60);
static_assert(offsetof(LAYOUT_BLOCK, nMinTrackWidth) == 16);
static_assert(offsetof(LAYOUT_BLOCK, nMaxTrackHeight) == 28);
static_assert(offsetof(LAYOUT_BLOCK, cMoveRule) == 43);
static_assert(offsetof(LAYOUT_BLOCK, cSizingRule) == 44);
static_assert(offsetof(LAYOUT_BLOCK, cZOrderLevel) == 45);
static_assert(offsetof(LAYOUT_BLOCK, cVisibility) == 46);
static_assert(offsetof(LAYOUT_BLOCK, cTabState) == 47);
static_assert(offsetof(LAYOUT_BLOCK, cViewFlag) == 48);
static_assert(offsetof(LAYOUT_BLOCK, cCaptionState) == 51);
static_assert(offsetof(LAYOUT_BLOCK, nPaneOption) == 52);
static_assert(offsetof(LAYOUT_BLOCK, cMaxTitle) == 56);
static_assert(offsetof(LAYOUT_BLOCK, cSelectedTab) == 57);

// A new frame's block: everything 0 but the states a frame starts in (never shown by the frame,
// no z-order level, no selected tab).
inline LAYOUT_BLOCK DefaultLayoutBlock() {
    LAYOUT_BLOCK b{};
    b.cZOrderLevel = 255;
    b.cVisibility = 2;
    b.cSelectedTab = 255;
    return b;
}
