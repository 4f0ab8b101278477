/*
 * Scales, defaults and fits window rectangles as plain arithmetic on the arguments, without
 * calling on a window. ScaleRect picks by type which edges stretch and which only move.
 * DefaultRect works out a type's fallback place from the sizes and ratios in FIT_INPUT, and
 * FitRect uses it to decide whether the stored rectangle, a saved one or the default wins.
 */
#include "winbase/themelayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace themelayout {

namespace {

// A product truncated to LONG; one beyond LONG's range (a rectangle near 2^31 scaled up) is held
// at its end instead of being converted out of range.
LONG T(double v) {
    // NaN is caught first because clamp would let it through, and converting it to LONG is
    // undefined.
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<LONG>::min();
    constexpr double hi = std::numeric_limits<LONG>::max();
    return static_cast<LONG>(std::clamp(v, lo, hi));
}

// A sum or difference of LONGs, worked out in 64 bits and held within LONG.
LONG Clamped(int64_t v) {
    return static_cast<LONG>(
        std::clamp<int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool In(int type, std::initializer_list<int> ids) {
    for (int id : ids)
        if (id == type) return true;
    return false;
}

}  // namespace

RECT ScaleRect(int type, RECT r, float xRatio, float yRatio) {
    // Type 6 goes on even when empty, because its branch only moves the rectangle and keeps its
    // width.
    if (type != 6 && IsEmpty(r)) return r;
    const double xr = xRatio;
    const double yr = yRatio;
    if (In(type, {1, 7, 10, 77})) {
        r.right = T(r.right * xr);
        r.bottom = T(r.bottom * yr);
    } else if (In(type, {2, 3})) {
        r.right = T(r.right * xr);
    } else if (In(type, {5, 8, 9, 11, 12, 20, 21, 22, 28, 29, 30, 31, 33, 34, 37, 38, 39, 40, 41, 48, 68, 73, 74})) {
        // The height is kept: top is scaled and bottom follows it. With yRatio 1.5, top 100 and
        // bottom 180 become 150 and 230.
        const int64_t height = int64_t{r.bottom} - r.top;
        r.right = T(r.right * xr);
        r.top = T(r.top * yr);
        r.bottom = Clamped(r.top + height);
    } else if (type == 6) {
        // The width is kept and the window follows its right edge. With xRatio 2, left 578 and
        // right 800 become 1378 and 1600.
        const int64_t width = int64_t{r.right} - r.left;
        r.right = T(r.right * xr);
        r.left = Clamped(r.right - width);
    }
    return r;
}

RECT DefaultRect(int type, const FIT_INPUT& in) {
    const double sw = in.sw;
    const double sh = in.sh;
    const double xf = in.xf;
    const double yf = in.yf;
    auto R = [](double l, double t, double r, double b) { return RECT{T(l), T(t), T(r), T(b)}; };
    switch (type) {
    case 1: {
        RECT r = in.mainWindow;
        r.left -= 2;
        r.right -= 2;
        r.top += 70;
        r.bottom += 70;
        return r;
    }
    case 2:
    case 3: return R(0, 72, sw, 95);
    case 4: {
        RECT r = in.mainClient;
        r.top = r.bottom - 36;
        return r;
    }
    case 5:
        // Entry 0 takes the left half of the screen, any other entry the right half, at the same
        // height.
        if (in.entry == 0) return R(0, 159 * yf, sw / 2, 159 * yf + 208);
        return R(sw / 2, 159 * yf, sw, 159 * yf + 208);
    case 6: return R(578, 110, 800, 136);
    case 7: return R(1, 20, 802 * xf, (sh - 31 - 188 * yf) - in.frameClientTop);
    // Subtracting frameClientTop turns the bottom from a screen position into one inside the
    // frame: sh 600, yf 1 and frameClientTop 100 give 281.
    case 8: return R(0, 114, 650 * xf, 294);
    case 9: return R(0, 170 * yf, sw, 170 * yf + 130);
    case 10: return R(0, 0, sw, sh - in.cap - 36);
    case 11: return R(0, 133 * yf, sw, 133 * yf + 170);
    case 12: return R(0, 100 * yf, sw, 100 * yf + 208);
    case 20:
    case 22: return R(0, 325 * yf, sw, 325 * yf + 67);
    case 21: return R(3, 295 * yf, sw + 3, 325 * yf + 67);
    // These rows take the horizontal scale for their vertical positions.
    case 28: return R(0, 203 * xf, sw, 203 * xf + 155);
    case 29: return R(0, 340 * xf, sw, 340 * xf + 161);
    case 30: return R(2, 286, sw - 18, 310);
    case 33: return R(0, 193 * xf, sw, 201 * xf + 155);
    case 34: return R(0, 306 * xf, sw, 306 * xf + 155);
    case 37:
    case 38: return R(0, 210 * yf, sw, 210 * yf + 145);
    case 39: return R(0, 80 * yf, sw, 240 * yf + 5);
    case 40: return R(0, 190 * xf, sw, 190 * xf + 208);
    case 41: return R(0, 180 * yf, sw, 180 * yf + 205);
    case 68: return R(0, 159 * yf, sw / 2 + 200, 159 * yf + 155);
    case 73: return R(0, 125 * yf, sw, 125 * yf + 255);
    case 74: return R(0, 159 * yf, sw / 2 + 400, 159 * yf + 238);
    case 77: {
        RECT r = in.savedOptionChain;
        r.bottom -= in.frameClientTop;
        return r;
    }
    default: return RECT{0, 0, 0, 0};
    }
}

// The steps run in order, and the off-frame test comes last, so it also judges a default that was
// just shifted or a saved rectangle that was just restored. When it fires, the plain unshifted
// default is what remains.
void FitRect(int type, const FIT_INPUT& in, const RECT& reference, RECT* stored) {
    if (stored == nullptr) return;
    const RECT d = DefaultRect(type, in);
    const bool viewsDiffer = in.standardView != in.previousView || in.resetView == 1;
    const bool reset = viewsDiffer || in.layoutReset;
    const bool previous = in.standardView == 0;
    // The shift grows with the screen height and is truncated: 191 at yf 1, 382 at yf 2.
    const LONG drop = T(191 * static_cast<double>(in.yf));
    auto shift = [&] {
        if (!previous) return;
        stored->top += drop;
        stored->bottom += drop;
    };
    if (reset) {
        if (In(type, {5, 9, 20, 21, 22, 28, 33, 68, 73, 74})) {
            *stored = d;
            shift();
        } else if (type == 7) {
            *stored = in.savedMarketWatch;
            // Only the bottom moves here, so the window grows taller instead of sliding down.
            if (previous) stored->bottom += drop;
        } else if (type == 77) {
            *stored = in.savedOptionChain;
            shift();
        }
    }
    // Type 6 does not react to layoutReset alone; it needs differing views or resetView 1.
    if (type == 6 && viewsDiffer) *stored = in.savedAssetWindow;
    // Touching edges count as off: a stored left of 800 against a reference right of 800 is
    // replaced.
    const bool off = stored->top >= reference.bottom || reference.left >= stored->right ||
                     stored->left >= reference.right || reference.top >= stored->bottom;
    if (off) *stored = d;
}

}  // namespace themelayout
