// What a thread's message queue holds, for tests that must know an event has reached a thread
// before they let it run (the queues themselves are platform/messages.cpp's).
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

namespace platform {

// Sends from other threads waiting for the thread to answer them: a notice another thread sends
// has reached the thread and has not been taken yet.
size_t SendsWaiting(DWORD threadId);

}  // namespace platform
