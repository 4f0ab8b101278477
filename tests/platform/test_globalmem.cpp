/*
 * Exercises the global memory blocks through their whole life: a handle is allocated, locked to
 * get a pointer, unlocked and freed, and the count of live blocks must then be back where it
 * began. Handles that name no live block must be refused by each call in that call's own way,
 * without a crash. The last test runs the same cycle on four threads at once, since the table of
 * blocks is shared by the process.
 */
#include "platform/globalmem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(GlobalMem, LockCountsAndZeroFill) {
    // The count covers the whole process, so it is compared with its value at the start, not with
    // zero.
    const size_t before = platform::GlobalBlockCount();
    HGLOBAL h = GlobalAlloc(GHND, 516);
    ASSERT_NE(h, nullptr);
    // Lists keep the next block's handle in a 32-bit field.
    EXPECT_LE(reinterpret_cast<uintptr_t>(h), uintptr_t{0xFFFFFFFF});
    EXPECT_EQ(GlobalSize(h), 516u);
    EXPECT_EQ(GlobalFlags(h), 0u);

    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < 516; ++i) ASSERT_EQ(p[i], 0) << i;
    std::memset(p, 0xAB, 516);
    EXPECT_EQ(GlobalLock(h), p);  // blocks do not move
    // The lock count sits in the low bits of the flags: two locks give 2, and each unlock that
    // finds a lock takes one off.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_NE(GlobalUnlock(h), FALSE);  // still locked once
    EXPECT_EQ(GlobalUnlock(h), FALSE);  // now unlocked
    EXPECT_EQ(GlobalUnlock(h), FALSE);  // nothing to unlock
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(platform::GlobalBlockCount(), before);
}

TEST(GlobalMem, StaleAndBogusHandlesAreRefused) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(GlobalLock(h), nullptr);
    // Freed while locked, as the lists may do: it is gone all the same.
    EXPECT_EQ(GlobalFree(h), nullptr);

    int local = 0;
    // In turn: a freed handle, null, a small number, a stack address, the largest 32-bit value and
    // all bits set. On a 64-bit build the last does not fit in 32 bits, so a lookup that cut it
    // short would confuse it with the one before.
    const HGLOBAL bad[] = {h, nullptr, reinterpret_cast<HGLOBAL>(1), reinterpret_cast<HGLOBAL>(&local),
                           reinterpret_cast<HGLOBAL>(uintptr_t{0xFFFFFFFF}), reinterpret_cast<HGLOBAL>(~uintptr_t{0})};
    for (HGLOBAL b : bad) {
        EXPECT_EQ(GlobalLock(b), nullptr);
        EXPECT_EQ(GlobalUnlock(b), FALSE);
        EXPECT_EQ(GlobalSize(b), 0u);
        EXPECT_EQ(GlobalFlags(b), GMEM_INVALID_HANDLE);
        // Free returns null on success and the handle itself on failure.
        EXPECT_EQ(GlobalFree(b), b);
    }

    // A freed handle is not handed out again soon.
    std::set<HGLOBAL> seen{h};
    std::vector<HGLOBAL> live;
    for (int i = 0; i < 1000; ++i) {
        HGLOBAL n = GlobalAlloc(GHND, 8);
        // The insert fails on a repeat. Each block is freed before the next is allocated, so an
        // allocator that reused the newest free handle would fail on the second turn.
        EXPECT_TRUE(seen.insert(n).second);
        GlobalFree(n);
    }
}

TEST(GlobalMem, EmptyBlockIsDiscarded) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_NE(GlobalFlags(h) & GMEM_DISCARDED, 0u);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMem, ThreadsAllocateLockAndFreeTogether) {
    const size_t before = platform::GlobalBlockCount();
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is copied because the loop changes it; the fault counter can be a
        // reference because the threads are joined before it goes away.
        threads.emplace_back([&faults, t] {
            std::vector<HGLOBAL> mine;
            for (int i = 0; i < 2000; ++i) {
                HGLOBAL h = GlobalAlloc(GHND, 16);
                auto* p = static_cast<int*>(GlobalLock(h));
                if (p == nullptr) {
                    ++faults;
                    continue;
                }
                // Each block gets its own value, since i stays below 100000: thread 2 at i = 5
                // writes 200005. A block shared by two threads would show the wrong number when
                // read back.
                p[0] = t * 100000 + i;
                GlobalUnlock(h);
                mine.push_back(h);
            }
            // Freeing starts only after a thread has made all its blocks, so thousands are live
            // together.
            for (size_t i = 0; i < mine.size(); ++i) {
                auto* p = static_cast<int*>(GlobalLock(mine[i]));
                if (p == nullptr || p[0] != t * 100000 + static_cast<int>(i)) ++faults;
                GlobalUnlock(mine[i]);
                if (GlobalFree(mine[i]) != nullptr) ++faults;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(platform::GlobalBlockCount(), before);
}

}  // namespace
