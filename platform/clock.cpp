/*
 * Serves the tick count, the local time and the calendar seconds, either from the system clocks or
 * from one shared fake state. Readers test the atomic flag before taking the mutex, so normal
 * running needs no lock, and test it again inside, as the fake clock may have been cleared in
 * between. Setting the fake clock fills in its values before it raises the flag. Advancing it
 * moves the three values together and then runs timers outside the lock.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <atomic>

#include "platform/messages.h"

namespace {

struct FakeState {
    std::mutex mutex;
    std::atomic<bool> active{false};
    DWORD tick = 0;
    int64_t localMs = 0;  // local wall time as milliseconds of a UTC-less day count
    int64_t epochMs = 0;
};

// Built on first use, so a clock read during static initialisation elsewhere still finds it ready.
FakeState& fake() {
    static FakeState s;
    return s;
}

// Days counted from 1970-01-01: 1970-01-02 gives 1, and earlier dates give negative numbers.
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    using namespace std::chrono;
    return sys_days(year{y} / month{m} / day{d}).time_since_epoch().count();
}

void FillFromLocalMs(int64_t localMs, SYSTEMTIME* out) {
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds{localMs}};
    // Rounding down keeps times before 1970 right: -1 ms falls on day -1 and leaves 23:59:59.999
    // as the time of day.
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    out->wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
    out->wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
    out->wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
    out->wDayOfWeek = static_cast<WORD>(weekday{day}.c_encoding());
    out->wHour = static_cast<WORD>(hms.hours().count());
    out->wMinute = static_cast<WORD>(hms.minutes().count());
    out->wSecond = static_cast<WORD>(hms.seconds().count());
    out->wMilliseconds = static_cast<WORD>(hms.subseconds().count());
}

}  // namespace

DWORD GetTickCount() {
    FakeState& f = fake();
    if (f.active.load(std::memory_order_acquire)) {
        std::lock_guard lock(f.mutex);
        if (f.active.load(std::memory_order_relaxed)) return f.tick;
    }
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // Dropping the upper bits makes the wrap at 2^32: 4294967301 ms reads as 5.
    return static_cast<DWORD>(ms);
}

void GetLocalTime(SYSTEMTIME* out) {
    if (out == nullptr) return;
    FakeState& f = fake();
    if (f.active.load(std::memory_order_acquire)) {
        std::lock_guard lock(f.mutex);
        if (f.active.load(std::memory_order_relaxed)) {
            FillFromLocalMs(f.localMs, out);
            return;
        }
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The broken-down time of one second, kept by the thread: every frame sent is stamped, and
    // the zone's conversion costs more than the rest of the stamp.
    thread_local time_t lastSecs = -1;
    thread_local tm local{};
    const time_t secs = ts.tv_sec;
    if (secs != lastSecs) {
        localtime_r(&secs, &local);
        lastSecs = secs;
    }
    out->wYear = static_cast<WORD>(local.tm_year + 1900);
    out->wMonth = static_cast<WORD>(local.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    out->wDay = static_cast<WORD>(local.tm_mday);
    out->wHour = static_cast<WORD>(local.tm_hour);
    out->wMinute = static_cast<WORD>(local.tm_min);
    // A leap second shows as :59 rather than :60, as the Win32 structure has no room for it.
    out->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
    // Taken from the fresh reading, not the kept breakdown, so the milliseconds move on within a
    // second.
    out->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}

namespace platform {

int64_t NowSeconds() {
    FakeState& f = fake();
    if (f.active.load(std::memory_order_acquire)) {
        std::lock_guard lock(f.mutex);
        if (f.active.load(std::memory_order_relaxed)) {
            const int64_t ms = f.epochMs;
            // Rounds towards the earlier second: -1 ms gives -((1 + 999) / 1000) = -1, where plain
            // division would give 0.
            return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        }
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
}

void SetFakeClock(const FakeClock& clock) {
    FakeState& f = fake();
    std::lock_guard lock(f.mutex);
    const SYSTEMTIME& lt = clock.localTime;
    const int64_t day = DaysFromCivil(lt.wYear, lt.wMonth, lt.wDay);
    f.tick = clock.tickCount;
    // For 1970-01-02 00:01:02.003 this is 86400000 + 62000 + 3 = 86462003.
    f.localMs = day * 86400000 + (int64_t{lt.wHour} * 3600 + lt.wMinute * 60 + lt.wSecond) * 1000 + lt.wMilliseconds;
    // Calendar second 10 with 250 in wMilliseconds gives 10250, so both clocks change second at
    // the same step of AdvanceFakeClock.
    f.epochMs = clock.seconds * 1000 + lt.wMilliseconds % 1000;
    f.active.store(true, std::memory_order_release);
}

void AdvanceFakeClock(DWORD ms) {
    {
        FakeState& f = fake();
        std::lock_guard lock(f.mutex);
        if (!f.active.load(std::memory_order_relaxed)) return;
        f.tick += ms;
        f.localMs += ms;
        f.epochMs += ms;
    }
    // The inner block has released the mutex by now; timer code that reads a clock locks it again.
    RunFakeClockTimers();
}

void ClearFakeClock() {
    FakeState& f = fake();
    std::lock_guard lock(f.mutex);
    f.active.store(false, std::memory_order_release);
}

bool FakeClockActive() { return fake().active.load(std::memory_order_acquire); }

}  // namespace platform
