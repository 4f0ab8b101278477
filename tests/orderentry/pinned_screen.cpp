// The order window is laid out on the market watch suite's pinned screen (800 x 600): the layout
// unit is the screen width / 800, so the form's expectations hold on that one known screen.
#include "tests/marketwatch/pinned_screen.cpp"  // NOLINT(bugprone-suspicious-include)
