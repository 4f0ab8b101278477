// The market watch fixture the window's tests log on with lays out its frames by the screen size:
// this suite runs on one known screen.
#include "tests/common/pinned_screen.h"

namespace {
const PinnedScreen kOrderStatusScreen("zortco-orderstatus-screen-");
}  // namespace
