// Where a theme puts a child frame: the stored rectangle rescaled to the current screen, the
// default rectangle of each window type, and the fitting that replaces a rectangle lying wholly
// off the main frame (or, under the reset condition, puts the default in its place).
#pragma once

#include "platform/wintypes.h"

namespace themelayout {

// The stored rectangle of a freshly loaded block, rescaled by the ratios of the current screen to
// the one the theme was saved on (by window type; products truncated).
RECT ScaleRect(int type, RECT rect, float xRatio, float yRatio);

// What the default rectangles are computed from.
struct FIT_INPUT {
    int sw = 800;
    int sh = 600;
    float xf = 1.0f;  // screen width / 800
    float yf = 1.0f;  // screen height / 600
    int cap = 23;     // caption height
    RECT mainWindow{};    // the main frame's window rectangle
    RECT mainClient{};    // the main frame's client rectangle in screen coordinates
    int frameClientTop = 0;  // screen y of this frame's client origin
    int standardView = 1;
    int previousView = 1;
    int resetView = 0;
    bool layoutReset = false;
    int entry = 0;  // the frame's entry among its type's windows (market by price)
    RECT savedMarketWatch{};
    RECT savedAssetWindow{};
    RECT savedOptionChain{};
};

// The type's default rectangle (empty for a type without one).
RECT DefaultRect(int type, const FIT_INPUT& in);

// Fits the stored rectangle: under the reset condition the default (or the saved rectangle) takes
// its place, moved down when the previous arrangement is in use; a rectangle that lies wholly off
// the reference rectangle is replaced by the default.
void FitRect(int type, const FIT_INPUT& in, const RECT& reference, RECT* stored);

}  // namespace themelayout
