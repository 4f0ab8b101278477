// The portfolio monitor's list columns are scaled by the screen's width: this suite runs on one
// known screen, and a test that needs another runs its program again on it.
#include "tests/common/pinned_screen.h"

namespace {
const PinnedScreen kPositionsScreen("zortco-positions-screen-");
}  // namespace
