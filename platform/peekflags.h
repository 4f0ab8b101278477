// The kinds of message a peek handles, as PeekMessage's removeFlags name them (none named: every
// kind). A peek that names posts without sends leaves the messages other threads sent to this one
// waiting: a handler holding locks looks at its posts without running another thread's request
// under them.
#pragma once

#include "platform/wintypes.h"

inline constexpr UINT PM_QS_POSTMESSAGE = 0x00980000;
inline constexpr UINT PM_QS_SENDMESSAGE = 0x00400000;
