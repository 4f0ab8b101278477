// The market watch's frame and columns are laid out by the screen size: this suite runs on one
// known screen.
#include "tests/common/pinned_screen.h"

namespace {
const PinnedScreen kMarketWatchScreen("zortco-mw-screen-");
}  // namespace
