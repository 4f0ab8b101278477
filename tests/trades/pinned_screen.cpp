// The market watch fixture that the multiple-trade dialog's watch test logs on with lays out its
// frames by the screen size: this suite runs on one known screen.
#include "tests/common/pinned_screen.h"

namespace {
const PinnedScreen kTradesScreen("zortco-trades-screen-");
}  // namespace
