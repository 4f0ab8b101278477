/*
 * Checks the platform clock twice: against the system's own time calls, and with a fake installed.
 * The fake replaces the tick count, the local time and the seconds since 1970 together, for every
 * thread, until it is cleared. It is process-wide state, so the guard type clears it even when a
 * test leaves early, and the real-clock test first asserts that none is active.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

struct FakeClockGuard {
    ~FakeClockGuard() { platform::ClearFakeClock(); }
};

TEST(Clock, RealClocksAgreeWithTheSystem) {
    ASSERT_FALSE(platform::FakeClockActive());
    const DWORD t0 = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const DWORD elapsed = GetTickCount() - t0;  // unsigned difference survives the wrap
    EXPECT_GE(elapsed, 29u);
    EXPECT_LT(elapsed, 10000u);

    const time_t before = ::time(nullptr);
    SYSTEMTIME st{};
    GetLocalTime(&st);
    const int64_t now = platform::NowSeconds();
    const time_t after = ::time(nullptr);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(st.wYear, local.tm_year + 1900);
    EXPECT_EQ(st.wMonth, local.tm_mon + 1);
    EXPECT_EQ(st.wDayOfWeek, local.tm_wday);
    EXPECT_LT(st.wMilliseconds, 1000);
    EXPECT_LT(st.wHour, 24);
}

TEST(Clock, FakeClockFixesAllThreeAndAdvancesThemTogether) {
    FakeClockGuard guard;
    platform::FakeClock fake;
    fake.tickCount = 0xFFFFFF00u;  // close to the wrap
    // The weekday is given as 0, yet it reads back as 4, because it is worked out from the date.
    fake.localTime = {2026, 12, 0, 31, 23, 59, 59, 900};
    fake.seconds = 1798741799;  // 2026-12-31 18:29:59 UTC, the same instant at UTC+05:30
    platform::SetFakeClock(fake);
    EXPECT_TRUE(platform::FakeClockActive());

    EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
    SYSTEMTIME st{};
    GetLocalTime(&st);
    EXPECT_EQ(st.wYear, 2026);
    EXPECT_EQ(st.wDayOfWeek, 4);  // a Thursday
    EXPECT_EQ(st.wMilliseconds, 900);
    EXPECT_EQ(platform::NowSeconds(), 1798741799);

    // Readable from any thread.
    DWORD fromThread = 0;
    std::thread([&] { fromThread = GetTickCount(); }).join();
    EXPECT_EQ(fromThread, 0xFFFFFF00u);

    // Ticks: 0xFFFFFF00 is 256 short of the wrap, so 350 leaves 94, or 0x5E. Time: 900 + 350 ms is
    // 1250, so one second carries and 250 ms remain.
    platform::AdvanceFakeClock(350);  // over midnight, a new year, and the tick wrap
    EXPECT_EQ(GetTickCount(), 0x0000005Eu);
    GetLocalTime(&st);
    EXPECT_EQ(st.wYear, 2027);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wDayOfWeek, 5);
    EXPECT_EQ(st.wHour, 0);
    EXPECT_EQ(st.wMinute, 0);
    EXPECT_EQ(st.wSecond, 0);
    EXPECT_EQ(st.wMilliseconds, 250);
    EXPECT_EQ(platform::NowSeconds(), 1798741800);

    platform::ClearFakeClock();
    EXPECT_GT(platform::NowSeconds(), 1700000000);
    EXPECT_NE(platform::NowSeconds(), 1798741800);
}

}  // namespace
