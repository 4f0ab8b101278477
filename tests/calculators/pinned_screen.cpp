// The market watch fixture this suite logs on with lays out its frames by the screen size: this
// suite runs on one known screen.
#include "tests/common/pinned_screen.h"

namespace {
const PinnedScreen kCalculatorsScreen("zortco-calc-screen-");
}  // namespace
