// The wire readers fed mutated and truncated host messages: each reads only the bytes it is
// given (exact-size copies, so the sanitizer build catches a read past them), refuses what is
// too short and keeps its texts within their fields.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/ldb_order_info.h"
#include "tests/common/mutations.h"

namespace {

using robust::Bytes;
using robust::Exact;

// An order message as the transport leaves it: header in the PC's order, body big-endian.
Bytes OrderMessage(int16_t code, size_t length) {
    Bytes m(length, 0);
    std::memcpy(m.data() + 10, &code, 2);
    // The letters hold no zero byte, so a text cut from the body has no terminator of its own and
    // only the reader's limit ends it. The fill begins with 'O' at byte 40 (40 % 26 = 14) and runs
    // before the fixed fields below are set, since it would overwrite one lying in the body.
    for (size_t i = 40; i < length; ++i) m[i] = static_cast<uint8_t>('A' + i % 26);
    m[host_order::kBookType] = 0;
    m[host_order::kBookType + 1] = 4;  // both broker fields read
    m[host_order::kTermsByte0] = 0;
    return m;
}

// The row is filled without a single zero byte, so a text field left as it came from here has no
// terminator.
int LatestRowStub(double, void* row, bool auction, int) {
    std::memset(row, 0x5A, auction ? 292 : sizeof(ldb_order_info));
    return 0;
}

// The latest-order reader is a static hook shared by the whole process, so it is removed after
// each test; otherwise the stub would go on serving tests outside this fixture.
class WireRobustness : public ::testing::Test {
protected:
    void SetUp() override { CUtility::SetLatestOrderReader(&LatestRowStub); }
    void TearDown() override { CUtility::SetLatestOrderReader(nullptr); }
};

// Texts cut from the message end inside their fields.
void ExpectTextsBounded(const ldb_order_info& row) {
    // strnlen stops at the field's size, so a missing terminator yields that size as the length
    // instead of a read into the next field.
    EXPECT_LE(strnlen(row.cSymbol, sizeof row.cSymbol), 10u);
    EXPECT_LE(strnlen(row.cInstrumentName, sizeof row.cInstrumentName), 6u);
    EXPECT_LE(strnlen(row.cOERemarks, sizeof row.cOERemarks), 24u);
    EXPECT_LE(strnlen(row.cParticipant, sizeof row.cParticipant), 12u);
    EXPECT_LE(strnlen(row.cAccountNumber, sizeof row.cAccountNumber), 10u);
}

}  // namespace

TEST_F(WireRobustness, OrderRowsAreFilledOnlyFromMessagesLongEnough) {
    std::mt19937 rng(1101);
    int cases = 0;
    for (int16_t code : {TC_ORDER_CONFIRMED, TC_ORDER_CANCELLED, int16_t{2074}}) {
        for (size_t seedLen : {host_order::kRegularLength, size_t{300}}) {
            cases += robust::ForEachMutation(OrderMessage(code, seedLen), {}, rng, 400, [&](const Bytes& b) {
                Exact in(b);
                for (int market : {0, 1}) {
                    ldb_order_info row{};
                    const bool ok = CUtility::FillContractFromWire(in.data.get(), in.size, &row, market);
                    // Length alone decides: a message with mutated contents must still be accepted
                    // when it is long enough, and kRegularLength itself is enough.
                    EXPECT_EQ(ok, in.size >= host_order::kRegularLength);
                    if (ok) {
                        ExpectTextsBounded(row);
                    }
                    ldb_auction_order_info gs{};
                    const int flags = CUtility::FillGsContractFromWire(in.data.get(), in.size, &gs, market);
                    // -1 is kept for messages that are too short; any other answer must be a
                    // combination of the two lowest bits.
                    if (in.size < host_order::kAuctionLength) {
                        EXPECT_EQ(flags, -1);
                    } else {
                        EXPECT_TRUE(flags >= 0 && flags <= 3) << flags;
                    }
                }
            });
        }
    }
    ldb_order_info row{};
    EXPECT_FALSE(CUtility::FillContractFromWire(nullptr, 400, &row, 1));
    // Fails when the mutation helper ran the lambda too seldom for the checks above to mean much.
    EXPECT_GT(cases, 1000);
}

TEST_F(WireRobustness, HostErrorTextStaysWithinTheMessageAndItsField) {
    std::mt19937 rng(1102);
    Bytes seed(220, 0);
    // Points at bytes 0, 9, 18 and so on give the cut something to stop at; the letters between
    // them leave the seed without a terminator.
    for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(i % 9 == 0 ? '.' : 'a' + i % 26);
    const int cases = robust::ForEachMutation(seed, {}, rng, 1000, [&](const Bytes& b) {
        Exact in(b);
        for (int market : {-1, 0, 1, 2}) {
            for (BOOL cut : {FALSE, TRUE}) {
                // The buffer has room for the longest text and its terminator and no more.
                // make_unique zeroes it, so if nothing is written it reads as an empty text.
                auto out = std::make_unique<char[]>(kHostErrorTextLength + 1);
                CUtility::GetHostErrorText(in.data.get(), out.get(), market, cut, in.size);
                const size_t len = std::strlen(out.get());
                EXPECT_LE(len, kHostErrorTextLength);
                if (market == 0 || market == 1) {
                    const size_t off = kHostErrorTextOffset[market];
                    // The size is compared first because in.size - off is unsigned and would wrap
                    // to a huge limit for a message that ends before the text starts.
                    EXPECT_LE(len, in.size > off ? in.size - off : 0);
                    if (cut && len > 0) {
                        EXPECT_EQ(out[len - 1], '.');
                    }
                } else {
                    EXPECT_EQ(len, 0u);
                }
            }
        }
    });
    EXPECT_GT(cases, 1000);
}

TEST_F(WireRobustness, IndexBroadcastSwapTouchesOnlyTheGivenBytes) {
    for (size_t n = 0; n <= 90; ++n) {
        Bytes b(n, 0x11);
        // Each byte holds its own index, so a moved byte shows where it came from. With n = 42 the
        // field at 4 is swapped and byte 4 becomes 7, while the field at 40 has only two bytes and
        // stays 40, 41.
        for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
        Exact in(b);
        CUtility::SwapIndexBroadcast(in.data.get(), in.size);
        // A field that does not fit whole is left as it came.
        for (size_t off : {4, 40, 44, 48, 52, 72}) {
            if (off + 4 > n) {
                for (size_t i = off; i < std::min(n, off + 4); ++i) EXPECT_EQ(in.data[i], b[i]);
            } else {
                EXPECT_EQ(in.data[off], b[off + 3]);
            }
        }
    }
    CUtility::SwapIndexBroadcast(nullptr, 100);
}

TEST_F(WireRobustness, PackedTextsAreReadOnlyFromTheAvailableBytes) {
    CUtility util;
    std::mt19937 rng(1103);
    std::string texts[3] = {"ALPHA", "", "GAMMA-DELTA"};
    Bytes seed(static_cast<size_t>(util.GetPackedStringsLength(texts, 3)));
    // Both functions must agree on the packed size, or the mutations below would start from a seed
    // that is not a valid packing.
    ASSERT_EQ(util.PackStrings(texts, reinterpret_cast<char*>(seed.data()), 3, seed.size()), static_cast<int>(seed.size()));
    const int cases = robust::ForEachMutation(seed, {}, rng, 2000, [&](const Bytes& b) {
        Exact in(b);
        // The counts ask for none, fewer than packed, exactly what is packed, far more, and a
        // negative number. The largest is 40, which is why out has 40 elements.
        for (SHORT count : {SHORT{0}, SHORT{1}, SHORT{3}, SHORT{40}, SHORT{-5}}) {
            std::vector<std::string> out(40);
            const int used = util.UnpackStrings(out.data(), reinterpret_cast<const char*>(in.data.get()), count, in.size);
            EXPECT_GE(used, 0);
            EXPECT_LE(static_cast<size_t>(used), in.size);
            size_t total = 0;
            for (const auto& t : out) total += t.size();
            // Asking for 40 texts must not produce more characters than the buffer has bytes.
            EXPECT_LE(total, in.size);
        }
    });
    EXPECT_GT(cases, 1000);
}
