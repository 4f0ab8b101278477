// The order log and the market watch the logon opens lay out their frames by the screen size:
// this suite runs on one known screen.
#include "tests/common/pinned_screen.h"

namespace {
const PinnedScreen kEndToEndScreen("zortco-e2e-screen-");
}  // namespace
