// The logged-on terminal of the offline sheet's tests is laid out on the market watch suite's
// pinned screen.
#include "tests/marketwatch/pinned_screen.cpp"  // NOLINT(bugprone-suspicious-include)
