// Order rows from host order messages read the earlier state from the local database.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "tests/ldb/master_fixture.h"

namespace {

// Writes v highest byte first, so 999 (0x3E7) becomes 00 00 03 E7; m must already reach past off +
// 3.
void Put32(std::vector<uint8_t>& m, size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) m[off + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

std::vector<uint8_t> Message(int16_t code, double orderNumber, int32_t entryTime) {
    // Spaces fill the body, so a numeric field not set below reads as 0x20 bytes, not as zero.
    std::vector<uint8_t> m(host_order::kRegularLength, ' ');
    std::memset(m.data(), 0, kHostHeaderLength);
    std::memcpy(&m[10], &code, 2);  // the header is in the PC's order
    // The double's bits go through an integer so they can be shifted out highest byte first.
    uint64_t bits;
    std::memcpy(&bits, &orderNumber, 8);
    for (int i = 0; i < 8; ++i) m[host_order::kOrderNumber + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Put32(m, host_order::kEntryDateTime, static_cast<uint32_t>(entryTime));
    m[host_order::kBookType] = 0;
    m[host_order::kBookType + 1] = 1;
    m[host_order::kBuySell] = 0;
    m[host_order::kBuySell + 1] = 2;
    return m;
}

}  // namespace

using WireOrderDbTest = MasterDbTest;

TEST_F(WireOrderDbTest, LaterStatesTakeEntryTimesFromTheLatestRow) {
    // The two stored times differ from each other and from the message's 999, so each expected
    // value shows its source.
    ldb_order_info stored{};
    stored.iOrderTradeStatus = 1;
    stored.iLatestStatus = 1;
    stored.dOrderNumber = 4242.0;
    stored.lEntryDateTime = 111;
    stored.lFirstEntryTime = 222;
    ASSERT_EQ(m_db.AddOrderTradeRecord(&stored, kMarket), LDB_OK);

    // A cancel takes both stored times, 2074 keeps the stored entry time but takes 999 as the
    // first, and a confirmation takes 999 for both.
    const struct {
        int16_t code;
        double order;
        int32_t entry, first;
    } cases[] = {
        {TC_ORDER_CANCELLED, 4242.0, 111, 222},
        {2074, 4242.0, 111, 999},
        {TC_ORDER_CONFIRMED, 4242.0, 999, 999},
        {TC_ORDER_CANCELLED, 77.0, 0, 0},  // no stored row: the caller's zeros stay
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> msg = Message(c.code, c.order, 999);
        // Zeroed afresh for each case, since the last one expects zeros.
        ldb_order_info row{};
        ASSERT_TRUE(CUtility::FillContractFromWire(msg.data(), msg.size(), &row, kMarket));
        EXPECT_EQ(row.lEntryDateTime, c.entry) << c.code << ' ' << c.order;
        EXPECT_EQ(row.lFirstEntryTime, c.first) << c.code << ' ' << c.order;
    }
}
