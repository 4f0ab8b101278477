// The region of the WM_PAINT being handled: the rectangles Qt gathered from every invalidation
// since the window's last paint (their bounds are the paint rectangle of CPaintDC). A window that
// draws only what changed paints these.
#pragma once

#include <vector>

#include "platform/geometry.h"

namespace platform {

// Empty outside a paint.
const std::vector<RECT>& CurrentPaintRegion();

}  // namespace platform
