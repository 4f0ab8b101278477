#include <gtest/gtest.h>

#include <cstdint>

#include "marketwatch/mwbursttable.h"

namespace {

// The watch's look at a burst from its end: a key seen in this burst is found with its value,
// also after the table grew in the middle of the burst; nothing of the last burst is found.
TEST(MwBurstTable, ABurstFindsItsOwnKeysOnlyAcrossGrowth) {
    CMwBurstTable<int> table;
    for (int burst = 0; burst < 3; ++burst) {
        SCOPED_TRACE(burst);
        table.Begin();
        const int keys = burst == 1 ? 5000 : 40;  // the busy burst grows the table
        for (int k = 0; k < keys; ++k) {
            // Keys that differ only in their high half (a code and a book over a token).
            const uint64_t key = (static_cast<uint64_t>(k % 7) << 48) | static_cast<uint32_t>(k * 3 + burst);
            EXPECT_EQ(table.Find(key), nullptr) << k;
            table.At(key) = k + 1;
        }
        for (int k = 0; k < keys; ++k) {
            const uint64_t key = (static_cast<uint64_t>(k % 7) << 48) | static_cast<uint32_t>(k * 3 + burst);
            ASSERT_NE(table.Find(key), nullptr) << k;
            EXPECT_EQ(*table.Find(key), k + 1);
        }
        // A key of the last burst starts again from a fresh value.
        const uint64_t kept = 0xFFFF000000000000ull;
        EXPECT_EQ(table.Find(kept), nullptr);
        table.At(kept) += 2;
        EXPECT_EQ(*table.Find(kept), 2);
    }
}

}  // namespace
