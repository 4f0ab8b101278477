// Clocks the terminal reads: a steady millisecond tick, the PC's local time and the calendar
// seconds. Tests can replace all three with a fake clock that moves only when told.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

// Milliseconds from a steady clock (not moved by changes of the wall clock), wrapping at 2^32.
DWORD GetTickCount();
// The PC's local date and time, with milliseconds.
void GetLocalTime(SYSTEMTIME* out);

namespace platform {

// Calendar seconds since 1970-01-01 00:00:00 UTC.
int64_t NowSeconds();

struct FakeClock {
    DWORD tickCount = 0;
    SYSTEMTIME localTime{};  // wDayOfWeek is recomputed from the date
    int64_t seconds = 0;     // calendar seconds; sub-seconds follow localTime.wMilliseconds
};

// From now on every thread reads the fake clock instead of the real ones.
void SetFakeClock(const FakeClock& clock);
// Moves the three fake clocks forward together, then runs the calling thread's window timers the
// tick passed (platform::RunFakeClockTimers); nothing when no fake clock is set.
void AdvanceFakeClock(DWORD ms);
void ClearFakeClock();
bool FakeClockActive();

}  // namespace platform
