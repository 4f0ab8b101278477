// The depth records on raw bytes: every form built at the offsets the host sends, decoded into
// host order without touching the received bytes; malformed forms refused whole.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "wire/depthrecords.h"
#include "platform/paths.h"
#include "tests/common/app_log.h"
#include "tests/common/mutations.h"
#include "tests/common/temp_home.h"

namespace {

using robust::Bytes;

// Writes a 16-bit value high byte first. The value is made unsigned before the shift so that a
// negative one keeps its bit pattern. The index is unchecked here and in the writers below, so the
// message must already have its full length.
void BE16(Bytes& m, size_t at, int16_t v) {
    m[at] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    m[at + 1] = static_cast<uint8_t>(v);
}
// For i = 0 the shift is 24, so the high byte goes first: 70000 becomes 00 01 11 70 and -250
// becomes FF FF FF 06.
void BE32(Bytes& m, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (24 - 8 * i));
}
void BE64(Bytes& m, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) m[at + i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}
// The host sends a double as its eight bytes in big-endian order, so the bits are taken as an
// integer and written like one.
void BEDouble(Bytes& m, size_t at, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    BE64(m, at, bits);
}
// A received message: the transport has already turned the header round.
Bytes Message(int16_t code, size_t length) {
    // The code at byte 10 and the length at byte 38 are copied in host order, unlike the body,
    // which the builders write big-endian from byte 40. Everything not written later stays zero.
    Bytes m(length, 0);
    std::memcpy(m.data() + 10, &code, 2);
    const int16_t len = static_cast<int16_t>(length);
    std::memcpy(m.data() + 38, &len, 2);
    return m;
}

// The trade block at its start (34 bytes; token 32-bit).
void PutTrade(Bytes& m, size_t at, int32_t token, int16_t book) {
    // Ends at offset 34, where the next block starts. ExpectTrade holds the same constants, so the
    // two must change together.
    BE32(m, at, token);
    BE16(m, at + 4, book);
    BE16(m, at + 6, 2);         // status
    BE32(m, at + 8, 70000);     // volume
    BE32(m, at + 12, 123450);   // last traded price
    m[at + 16] = '+';
    m[at + 17] = 0xA5;          // filler, kept as sent
    BE32(m, at + 18, -250);     // change value
    BE32(m, at + 22, 31);
    BE32(m, at + 26, 32);
    BE32(m, at + 30, 123000);   // average trade price
}
// Writes the 22-byte auction block: three 16-bit fields, then four 32-bit ones. The four prices
// and quantities differ so that a mix-up between neighbours shows in ExpectAuction.
void PutAuction(Bytes& m, size_t at, int16_t number) {
    BE16(m, at, number);
    BE16(m, at + 2, 3);
    BE16(m, at + 4, 1);
    BE32(m, at + 6, 5001);
    BE32(m, at + 10, 5002);
    BE32(m, at + 14, 5003);
    BE32(m, at + 18, 5004);
}
// Ten entries of 18 bytes, 180 in all. The values grow with the index, so an entry read at a wrong
// stride does not match ExpectOrders.
void PutOrders(Bytes& m, size_t at) {
    for (int i = 0; i < 10; ++i) {
        const size_t e = at + 18 * static_cast<size_t>(i);
        BE32(m, e, 900 + i);
        BE32(m, e + 4, 10 * (i + 1));
        BE32(m, e + 8, 120000 + i);
        m[e + 12] = i == 0 ? 0x80 : 0x40;  // terms, kept as sent
        m[e + 13] = 0x01;
        BE32(m, e + 14, 7 + i);
    }
}
// The stride is 12 on market 1 and 10 on market 0. The first ten bytes of a level are the same in
// both; only the longer one has the extra two, so ten levels take 120 or 100 bytes.
void PutLevels(Bytes& m, size_t at, size_t stride) {
    for (int i = 0; i < 10; ++i) {
        const size_t l = at + stride * static_cast<size_t>(i);
        BE32(m, l, 100 + i);
        BE32(m, l + 4, 2000 + i);
        BE16(m, l + 8, static_cast<int16_t>(i + 1));
        if (stride == 12) {
            m[l + 10] = 0x12;  // the unused fourth field, kept as sent
            m[l + 11] = 0x34;
        }
    }
}
// Totals, flags word, [two unread prices], high, low.
void PutTrailer(Bytes& m, size_t at, bool unreadPrices) {
    // The block is 26 bytes long, or 34 with the two unread prices, which push the high and low on
    // by eight.
    BEDouble(m, at, 1500.0);
    BEDouble(m, at + 8, 2500.0);
    m[at + 16] = 0xC0;
    m[at + 17] = 0x30;
    size_t p = at + 18;
    if (unreadPrices) {
        BE32(m, p, 41);
        BE32(m, p + 4, 42);
        p += 8;
    }
    BE32(m, p, 130000);
    BE32(m, p + 4, 110000);
}

// The blocks follow without gaps: 40 + 34 = 74, + 22 = 96, + 180 = 276, + 26 = 302.
Bytes Mbo1011() {
    Bytes m = Message(1011, 302);
    PutTrade(m, 40, 1001, 7);
    PutAuction(m, 74, 12);
    PutOrders(m, 96);
    PutTrailer(m, 276, false);
    return m;
}
// This form has no auction block, so the levels start right after the trade at 74 and end at 194;
// the short trailer brings it to 220.
Bytes Mbp1021() {
    Bytes m = Message(1021, 220);
    PutTrade(m, 40, 1001, 1);
    PutLevels(m, 74, 12);
    PutTrailer(m, 194, false);
    return m;
}
// One message carries both the orders and the levels. The markets agree up to byte 276 and then
// part by the level stride: 276 + 120 + 34 = 430 for market 1, 276 + 100 + 34 = 410 for market 0.
Bytes Depth7200(int market) {
    Bytes m = Message(7200, market == 1 ? 430 : 410);
    PutTrade(m, 40, 1001, 7);
    PutAuction(m, 74, 12);
    PutOrders(m, 96);
    PutLevels(m, 276, market == 1 ? 12 : 10);
    PutTrailer(m, market == 1 ? 396 : 376, true);
    return m;
}
// Means "send the true number of records". It lies outside the 16-bit range of the count field, so
// it cannot collide with a count a test wants to send, -1 included.
constexpr int kRecordCount = 1 << 20;
// A 7208 of the market with the given records (token, book type); count may claim another number.
Bytes Mbp7208(int market, const std::vector<std::pair<int32_t, int16_t>>& records, int count = kRecordCount) {
    // Records start at 42, after the header and the 16-bit count. The message is sized by the
    // records present, not by the claimed count, which is how a false count is made.
    const size_t size = market == 1 ? 214 : 192;
    Bytes m = Message(7208, 42 + size * records.size());
    BE16(m, 40, static_cast<int16_t>(count == kRecordCount ? static_cast<int>(records.size()) : count));
    for (size_t n = 0; n < records.size(); ++n) {
        const size_t r = 42 + size * n;
        // Record offsets on market 1: trade 0, auction 34, levels 56, the two total flags 176 and
        // 178, trailer 180, end 214.
        if (market == 1) {
            PutTrade(m, r, records[n].first, records[n].second);
            PutAuction(m, r + 34, 12);
            PutLevels(m, r + 56, 12);
            BE16(m, r + 176, 1);
            BE16(m, r + 178, 0);
            PutTrailer(m, r + 180, true);
        } else {
            // Market 0 sends the token in 16 bits, so PutTrade cannot be used: each later trade
            // field lies two bytes earlier and the block is 32 bytes long. A token here must fit
            // an int16_t.
            BE16(m, r, static_cast<int16_t>(records[n].first));
            BE16(m, r + 2, records[n].second);
            BE16(m, r + 4, 2);
            BE32(m, r + 6, 70000);
            BE32(m, r + 10, 123450);
            m[r + 14] = '+';
            m[r + 15] = 0xA5;
            BE32(m, r + 16, -250);
            BE32(m, r + 20, 31);
            BE32(m, r + 24, 32);
            BE32(m, r + 28, 123000);
            PutAuction(m, r + 32, 12);
            // The ten-byte levels run from 54 to 154, then come the two flags and the 34-byte
            // trailer from 158, ending at 192.
            PutLevels(m, r + 54, 10);
            BE16(m, r + 154, 1);
            BE16(m, r + 156, 0);
            PutTrailer(m, r + 158, true);
        }
    }
    return m;
}
// Codes 1023 and 7211 share this layout: five buy levels from 68, five sell levels from 118,
// totals from 168, the price differences after them, end at 204.
Bytes Spread(int16_t code) {
    Bytes m = Message(code, 204);
    BE32(m, 40, 2001);
    BE32(m, 44, 2002);
    BE16(m, 48, 5);
    BE16(m, 50, 6);
    BE32(m, 52, 7);
    BE32(m, 56, 4400);  // TTQ
    BEDouble(m, 60, 9.5);
    for (int i = 0; i < 5; ++i) {
        // A spread level has the order count first, then quantity and price difference, unlike the
        // levels of PutLevels, where the count comes last.
        BE16(m, 68 + 10 * static_cast<size_t>(i), static_cast<int16_t>(i + 1));
        BE32(m, 70 + 10 * static_cast<size_t>(i), 100 * (i + 1));
        BE32(m, 74 + 10 * static_cast<size_t>(i), 25 + i);
        BE16(m, 118 + 10 * static_cast<size_t>(i), static_cast<int16_t>(i + 11));
        BE32(m, 120 + 10 * static_cast<size_t>(i), 200 * (i + 1));
        // The sell differences are sent negative, so a converter that negated both sides would be
        // caught by a positive result.
        BE32(m, 124 + 10 * static_cast<size_t>(i), -(35 + i));
    }
    BEDouble(m, 168, 777.0);
    BEDouble(m, 176, 888.0);
    BE32(m, 184, 11);
    BE32(m, 188, 12);
    BE32(m, 192, -13);
    BE32(m, 196, 14);
    BE32(m, 200, 15);
    return m;
}
// Ten 20-byte levels from byte 54 up to 254, five for each side. Order counts are 32-bit here and
// quantities 64-bit.
Bytes Asset7214() {
    Bytes m = Message(7214, 254);
    BE32(m, 40, 3001);
    m[44] = 'Q';
    for (int i = 0; i < 10; ++i) {
        const size_t l = 54 + 20 * static_cast<size_t>(i);
        BE32(m, l, i + 1);
        // The first price is -1 to check that the field is decoded as signed.
        BE32(m, l + 4, i == 0 ? -1 : 9000 + i);
        BE32(m, l + 8, 600 + i);
        // Quantities start at 5000000000, above the 32-bit limit of 4294967295, so a reader that
        // takes only four bytes fails.
        BE64(m, l + 12, 5000000000ull + static_cast<uint64_t>(i));
    }
    return m;
}

// Serves the 34-byte trade block and the shorter one of market 0 alike, since both decode into the
// same structure. Only the token and book type vary between messages.
void ExpectTrade(const depth::TradeInfo& t, int32_t token, int16_t book) {
    EXPECT_EQ(t.lToken, token);
    EXPECT_EQ(t.nBookType, book);
    EXPECT_EQ(t.nStatus, 2);
    EXPECT_EQ(t.lVolumeTradedToday, 70000);
    EXPECT_EQ(t.lLastTradedPrice, 123450);
    EXPECT_EQ(t.cNetChangeIndicator, '+');
    EXPECT_EQ(static_cast<uint8_t>(t.cFiller), 0xA5);
    EXPECT_EQ(t.lChangeValue, -250);
    EXPECT_EQ(t.lTradeField1, 31);
    EXPECT_EQ(t.lTradeField2, 32);
    EXPECT_EQ(t.lAverageTradePrice, 123000);
}
void ExpectAuction(const depth::AuctionInfo& a) {
    EXPECT_EQ(a.nAuctionNumber, 12);
    EXPECT_EQ(a.nAuctionStatus, 3);
    EXPECT_EQ(a.nInitiatorType, 1);
    EXPECT_EQ(a.lInitiatorPrice, 5001);
    EXPECT_EQ(a.lInitiatorQuantity, 5002);
    EXPECT_EQ(a.lAuctionPrice, 5003);
    EXPECT_EQ(a.lAuctionQuantity, 5004);
}
// The parameter is a reference to an array of exactly ten entries, so a change of the structure's
// size stops the build instead of leaving entries unchecked.
void ExpectOrders(const depth::OrderEntry (&orders)[10]) {
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(orders[i].lTraderId, 900 + i);
        EXPECT_EQ(orders[i].lQuantity, 10 * (i + 1));
        EXPECT_EQ(orders[i].lPrice, 120000 + i);
        EXPECT_EQ(orders[i].OrderTerms[0], i == 0 ? 0x80 : 0x40);
        EXPECT_EQ(orders[i].OrderTerms[1], 0x01);
        EXPECT_EQ(orders[i].lMinFillQuantity, 7 + i);
    }
}
// The ten-byte levels of market 0 have no fourth field, and the decoded one must then be zero
// rather than bytes of the next level.
void ExpectLevels(const depth::Level (&levels)[10], bool fourthField) {
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(levels[i].lQuantity, 100 + i);
        EXPECT_EQ(levels[i].lPrice, 2000 + i);
        EXPECT_EQ(levels[i].nOrders, i + 1);
        EXPECT_EQ(levels[i].Unused[0], fourthField ? 0x12 : 0);
        EXPECT_EQ(levels[i].Unused[1], fourthField ? 0x34 : 0);
    }
}
// A template because the order book, the price book and the broadcast record are separate types
// with the same trailer names. The two unread prices are not checked here, as only the broadcast
// record is asked for them.
template <typename T>
void ExpectTrailer(const T& r) {
    EXPECT_EQ(r.dTotalBuyQuantity, 1500.0);
    EXPECT_EQ(r.dTotalSellQuantity, 2500.0);
    EXPECT_EQ(r.Flags[0], 0xC0);  // the flags word as sent
    EXPECT_EQ(r.Flags[1], 0x30);
    EXPECT_EQ(r.lHighestPrice, 130000);
    EXPECT_EQ(r.lLowestPrice, 110000);
}

// The temporary home is a member, so it is constructed before SetUp creates the folders and lasts
// until the test body has ended.
class DepthRecords : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::EnsureFolders()); }
    TempHome home;  // the application log of the refusals
};

}  // namespace

// Each form is decoded from a read-only copy of its bytes: the key first, then the whole record,
// every field at the host's offsets; the bytes afterwards are those received.
TEST_F(DepthRecords, EveryFormDecodesAtTheHostsOffsetsAndLeavesTheBytesAsReceived) {
    // The check gets only a pointer and a length, as the decoders do. The lambdas return nothing,
    // which the fatal ASSERT macros require.
    struct Form {
        const char* name;
        Bytes bytes;
        std::function<void(const uint8_t*, int)> check;
    };
    const std::vector<Form> forms = {
        {"1011", Mbo1011(),
         [](const uint8_t* m, int n) {
             DEPTH_REQUEST_KEY key{};
             ASSERT_TRUE(DecodeDepthKey(m, n, 1, key));
             EXPECT_EQ(key.lToken, 1001);
             EXPECT_EQ(key.nBookType, 7);
             EXPECT_EQ(key.nAuctionNumber, 12);
             depth::MboBook a{};
             ASSERT_TRUE(SwapMboRecord(m, n, 1, a));
             EXPECT_EQ(a.Header.nTransactionCode, 1011);
             ExpectTrade(a.Trade, 1001, 7);
             ExpectAuction(a.Auction);
             ExpectOrders(a.Orders);
             ExpectTrailer(a);
         }},
        {"1021", Mbp1021(),
         [](const uint8_t* m, int n) {
             DEPTH_REQUEST_KEY key{};
             ASSERT_TRUE(DecodeDepthKey(m, n, 1, key));
             EXPECT_EQ(key.lToken, 1001);
             EXPECT_EQ(key.nBookType, 1);
             // A 1021 has no auction block, so its key carries auction number 0; the 1011 above
             // takes its number from byte 74.
             EXPECT_EQ(key.nAuctionNumber, 0);
             depth::MbpBook a{};
             ASSERT_TRUE(SwapMbpRecord(m, n, 1, a));
             ExpectTrade(a.Trade, 1001, 1);
             ExpectLevels(a.Levels, true);
             ExpectTrailer(a);
         }},
        {"7200 of market 0, 410 bytes", Depth7200(0),
         [](const uint8_t* m, int n) {
             DEPTH_REQUEST_KEY key{};
             ASSERT_TRUE(DecodeDepthKey(m, n, 0, key));
             EXPECT_EQ(key.nAuctionNumber, 12);
             depth::MboBook mbo{};
             // The same 410 bytes go through both readers: the order reader must skip the levels
             // to reach the trailer at 376, and the price reader must skip the auction and the
             // orders to reach the levels at 276.
             ASSERT_TRUE(SwapMboRecord(m, n, 0, mbo));
             EXPECT_EQ(mbo.Header.nTransactionCode, 7200);
             ExpectTrade(mbo.Trade, 1001, 7);
             ExpectAuction(mbo.Auction);
             ExpectOrders(mbo.Orders);
             ExpectTrailer(mbo);
             depth::MbpBook mbp{};
             ASSERT_TRUE(SwapMbpRecord(m, n, 0, mbp));
             ExpectTrade(mbp.Trade, 1001, 7);
             ExpectLevels(mbp.Levels, false);
             ExpectTrailer(mbp);
         }},
        {"7200 of market 1, 430 bytes", Depth7200(1),
         [](const uint8_t* m, int n) {
             // Both readers take the trailer at the 430-byte offsets.
             depth::MboBook mbo{};
             ASSERT_TRUE(SwapMboRecord(m, n, 1, mbo));
             ExpectOrders(mbo.Orders);
             ExpectTrailer(mbo);
             depth::MbpBook mbp{};
             ASSERT_TRUE(SwapMbpRecord(m, n, 1, mbp));
             ExpectLevels(mbp.Levels, true);
             ExpectTrailer(mbp);
             // The 410-byte market-0 form of the same message is refused, not misread.
             EXPECT_FALSE(SwapMbpRecord(m, 410, 1, mbp));
         }},
        {"7208 of market 0, 192-byte records", Mbp7208(0, {{11, 1}, {12, 5}}),
         [](const uint8_t* m, int n) {
             DEPTH_REQUEST_KEY key{};
             // Index 1 is the second record, at 42 + 192 = 234, so the key reader has to use the
             // record size of the market.
             ASSERT_TRUE(DecodeMbpRecordKey(m, n, 0, 1, key));
             EXPECT_EQ(key.lToken, 12);
             EXPECT_EQ(key.nBookType, 5);
             EXPECT_EQ(key.nAuctionNumber, 12);
             std::vector<depth::MbpRecord> records;
             ASSERT_EQ(SwapMbpRecordsCM(m, n, records), 2);
             // Fatal, because the lines below index both records.
             ASSERT_EQ(records.size(), 2u);
             ExpectTrade(records[0].Trade, 11, 1);
             ExpectTrade(records[1].Trade, 12, 5);
             for (const depth::MbpRecord& r : records) {
                 ExpectAuction(r.Auction);
                 ExpectLevels(r.Levels, false);
                 EXPECT_EQ(r.nBuyTotalFlag, 1);
                 EXPECT_EQ(r.nSellTotalFlag, 0);
                 EXPECT_EQ(r.lPriceField1, 41);
                 EXPECT_EQ(r.lPriceField2, 42);
                 ExpectTrailer(r);
             }
         }},
        {"7208 of market 1, 214-byte records", Mbp7208(1, {{1001, 1}, {1002, 7}}),
         [](const uint8_t* m, int n) {
             DEPTH_REQUEST_KEY key{};
             ASSERT_TRUE(DecodeMbpRecordKey(m, n, 1, 1, key));
             EXPECT_EQ(key.lToken, 1002);
             EXPECT_EQ(key.nBookType, 7);
             std::vector<depth::MbpRecord> records;
             ASSERT_EQ(SwapMbpRecords(m, n, 1, records), 2);
             ExpectTrade(records[1].Trade, 1002, 7);
             ExpectAuction(records[1].Auction);
             ExpectLevels(records[1].Levels, true);
             EXPECT_EQ(records[1].nBuyTotalFlag, 1);
             ExpectTrailer(records[1]);
         }},
        {"1023, buy differences negated", Spread(1023),
         [](const uint8_t* m, int n) {
             depth::SpreadBook s{};
             ASSERT_TRUE(SwapSpdMbpRecord(m, n, s));
             SPREAD_MBP_DATA d{};
             // The last argument 1 turns the sign of the buy differences: 25 on the wire becomes
             // -25. The sell side arrives as -35 and stays so.
             ConvertSpreadMbp(s, d, 1);
             EXPECT_EQ(d.lToken1, 2001);
             EXPECT_EQ(d.lToken2, 2002);
             EXPECT_EQ(d.nSpreadField1, 5);
             EXPECT_EQ(d.nSpreadField2, 6);
             EXPECT_EQ(d.lSpreadField3, 7);
             EXPECT_EQ(d.lTotalTradedQuantity, 4400);
             EXPECT_EQ(d.dSpreadValue, 9.5);
             for (int i = 0; i < 5; ++i) {
                 EXPECT_EQ(d.Buy[i].nOrders, i + 1);
                 EXPECT_EQ(d.Buy[i].lQuantity, 100 * (i + 1));
                 EXPECT_EQ(d.Buy[i].lPriceDifference, -(25 + i));
                 EXPECT_EQ(d.Sell[i].nOrders, i + 11);
                 EXPECT_EQ(d.Sell[i].lQuantity, 200 * (i + 1));
                 EXPECT_EQ(d.Sell[i].lPriceDifference, -(35 + i));  // never negated
             }
             EXPECT_EQ(d.dTotalBuyQuantity, 777.0);
             EXPECT_EQ(d.dTotalSellQuantity, 888.0);
             EXPECT_EQ(d.lOpenPriceDifference, 11);
             EXPECT_EQ(d.lHighPriceDifference, 12);
             EXPECT_EQ(d.lLowPriceDifference, -13);
             EXPECT_EQ(d.lLastTradedPriceDifference, 14);
             EXPECT_EQ(d.lSpreadField4, 15);
         }},
        {"7211, not negated", Spread(7211),
         [](const uint8_t* m, int n) {
             int32_t t1 = 0, t2 = 0;
             // The two tokens can be read without decoding the whole record, and must agree with
             // those the full decoder gives for this layout.
             ASSERT_TRUE(DecodeSpreadMbpTokens(m, n, t1, t2));
             EXPECT_EQ(t1, 2001);
             EXPECT_EQ(t2, 2002);
             depth::SpreadBook s{};
             ASSERT_TRUE(SwapSpdMbpRecord(m, n, s));
             SPREAD_MBP_DATA d{};
             // With 0 the buy differences keep the sign they were sent with.
             ConvertSpreadMbp(s, d, 0);
             for (int i = 0; i < 5; ++i) EXPECT_EQ(d.Buy[i].lPriceDifference, 25 + i);
             EXPECT_EQ(d.Sell[0].lPriceDifference, -35);
         }},
        {"7214", Asset7214(),
         [](const uint8_t* m, int n) {
             depth::AssetBook a{};
             ASSERT_TRUE(SwapAssetMbpRecord(m, n, a));
             EXPECT_EQ(a.lToken, 3001);
             EXPECT_EQ(a.cUnread[0], 'Q');
             for (int i = 0; i < 5; ++i) {
                 EXPECT_EQ(a.Buy[i].lOrders, i + 1);
                 EXPECT_EQ(a.Buy[i].lPrice, i == 0 ? -1 : 9000 + i);
                 EXPECT_EQ(a.Buy[i].lYield, 600 + i);
                 EXPECT_EQ(a.Buy[i].llQuantity, 5000000000ll + i);
                 // The sell side is the second half of the ten wire levels, so Sell[0] is the
                 // sixth, with order count 6 and quantity 5000000005.
                 EXPECT_EQ(a.Sell[i].lOrders, i + 6);
                 EXPECT_EQ(a.Sell[i].llQuantity, 5000000005ll + i);
             }
         }},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        const robust::Exact received(f.bytes);
        // A failed ASSERT inside a check leaves only that lambda, so the byte comparison below and
        // the remaining forms still run.
        f.check(received.data.get(), static_cast<int>(received.size));
        EXPECT_EQ(std::memcmp(received.data.get(), f.bytes.data(), f.bytes.size()), 0);
    }
}

// A 7208 of either market decodes every record its count names; a count its length cannot hold
// drops the whole message, logged, and gives no key either.
TEST_F(DepthRecords, MarketByPriceBroadcastCountsAreCheckedAgainstTheLength) {
    struct Case {
        int market;
        int records;   // records present
        int count;     // count sent
        int expected;  // records decoded
    };
    // A count below the records present is accepted and decodes just that many (2 present, 1
    // claimed). A negative count, or one too large, gives nothing: on market 0 two records make
    // 426 bytes, but three need 618.
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 2, 2, 2}, {1, 2, 2, 2},    {0, 2, 3, 0},
                          {1, 2, 3, 0}, {1, 5, 5, 5}, {1, 1, -1, 0}, {1, 2, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "market " << c.market << " records " << c.records << " count " << c.count);
        std::vector<std::pair<int32_t, int16_t>> recs;
        for (int i = 0; i < c.records; ++i) recs.push_back({1001 + i, 1});
        const Bytes m = Mbp7208(c.market, recs, c.count);
        // The vector starts with one stale element, so a refused message or a count of zero must
        // empty it to pass the size check.
        std::vector<depth::MbpRecord> out(1);
        EXPECT_EQ(SwapMbpRecords(m.data(), static_cast<int>(m.size()), c.market, out), c.expected);
        EXPECT_EQ(out.size(), static_cast<size_t>(c.expected));
        for (int i = 0; i < c.expected; ++i) EXPECT_EQ(out[static_cast<size_t>(i)].Trade.lToken, 1001 + i);
        DEPTH_REQUEST_KEY key{};
        // Record 0 has a key exactly when at least one record was decoded; an honest count of zero
        // gives none.
        EXPECT_EQ(DecodeMbpRecordKey(m.data(), static_cast<int>(m.size()), c.market, 0, key), c.expected > 0);
    }
    // The 470 bytes are the market 1 case with two records: 42 + 2 * 214. Three records would need
    // 684.
    EXPECT_NE(ApplicationLogText().find("Market by price broadcast of 470 bytes claims 3 records; dropped"),
              std::string::npos);
}

// A form shorter than its layout (a market-1 7200 in the 410-byte form included) is refused; a
// message of another code is not taken for a depth form.
TEST_F(DepthRecords, ShortOrForeignFormsAreRefused) {
    depth::MboBook mbo{};
    depth::MbpBook mbp{};
    depth::SpreadBook spread{};
    depth::AssetBook asset{};
    DEPTH_REQUEST_KEY key{};
    const Bytes mbo1011 = Mbo1011(), mbp1021 = Mbp1021(), d0 = Depth7200(0), d1 = Depth7200(1);
    const Bytes s = Spread(1023), a = Asset7214();
    const auto n = [](const Bytes& b) { return static_cast<int>(b.size()); };
    // One byte short of the full layout is the closest length that must still be refused.
    EXPECT_FALSE(SwapMboRecord(mbo1011.data(), n(mbo1011) - 1, 1, mbo));
    EXPECT_FALSE(SwapMbpRecord(mbp1021.data(), n(mbp1021) - 1, 1, mbp));
    EXPECT_FALSE(SwapMboRecord(d0.data(), n(d0) - 1, 0, mbo));
    EXPECT_FALSE(SwapMboRecord(d0.data(), n(d0), 1, mbo));  // 410 bytes on market 1
    EXPECT_FALSE(SwapMbpRecord(d1.data(), n(d1) - 1, 1, mbp));
    // The key lies well within the 410 bytes, yet it is refused as well: the key reader holds a
    // message to the full length of its market's form.
    EXPECT_FALSE(DecodeDepthKey(d0.data(), n(d0), 1, key));
    EXPECT_FALSE(SwapSpdMbpRecord(s.data(), n(s) - 1, spread));
    EXPECT_FALSE(SwapAssetMbpRecord(a.data(), n(a) - 1, asset));
    // A 1021 is not a market-by-order form, nor a 1011 a market-by-price one.
    EXPECT_FALSE(SwapMboRecord(mbp1021.data(), n(mbp1021), 1, mbo));
    // The 1011 is longer than a market-by-price answer (302 bytes against 220), so it is the code
    // that must cause this refusal, not the length.
    EXPECT_FALSE(SwapMbpRecord(mbo1011.data(), n(mbo1011), 1, mbp));
    EXPECT_FALSE(DecodeDepthKey(s.data(), n(s), 1, key));
}

// Truncations, lying counts and flipped bytes of every form: decoded or refused, never read
// past the received bytes (the sanitizer watches each exact-size copy).
TEST_F(DepthRecords, HostileBytesAreDecodedOrRefusedWithinTheirLength) {
    // The fixed seed makes each run use the same mutations, so a failure can be repeated.
    std::mt19937 rng(15101);
    // The offset and width match what Message writes for the code. The count of a 7208 is the
    // first field after the header, at byte 40.
    const robust::Field code{10, 2, false};
    const robust::Field count{40};
    struct Seed {
        Bytes bytes;
        std::vector<robust::Field> fields;
    };
    const Seed seeds[] = {{Mbo1011(), {code}},   {Mbp1021(), {code}},   {Depth7200(0), {code}},
                          {Depth7200(1), {code}}, {Mbp7208(0, {{11, 1}, {12, 1}}), {count}},
                          {Mbp7208(1, {{1001, 1}}), {count}}, {Spread(7211), {}}, {Asset7214(), {}}};
    int cases = 0;
    for (const Seed& seed : seeds) {
        cases += robust::ForEachMutation(seed.bytes, seed.fields, rng, 60, [](const Bytes& b) {
            const robust::Exact e(b);
            const uint8_t* m = e.data.get();
            const int n = static_cast<int>(e.size);
            DEPTH_REQUEST_KEY key{};
            depth::MboBook mbo{};
            depth::MbpBook mbp{};
            std::vector<depth::MbpRecord> records;
            depth::SpreadBook spread{};
            depth::AssetBook asset{};
            int32_t t1 = 0, t2 = 0;
            // Each mutated message goes to all the decoders under both markets, whatever form it
            // came from. Most results are ignored, since either answer is acceptable as long as
            // the reads stay inside the copy.
            for (int market : {0, 1}) {
                DecodeDepthKey(m, n, market, key);
                // The seeds hold at most two records, so index 2 also asks for a record past the
                // end of an unchanged message.
                for (int i = 0; i < 3; ++i) DecodeMbpRecordKey(m, n, market, i, key);
                SwapMboRecord(m, n, market, mbo);
                SwapMbpRecord(m, n, market, mbp);
                const int got = SwapMbpRecords(m, n, market, records);
                // The returned number and the vector must agree on refusals too. The vector is
                // reused for the second market, so records left over from the first would show
                // here.
                EXPECT_EQ(static_cast<size_t>(got), records.size());
            }
            DecodeSpreadMbpTokens(m, n, t1, t2);
            SwapSpdMbpRecord(m, n, spread);
            SwapAssetMbpRecord(m, n, asset);
        });
    }
    // Guards against the mutations yielding so few cases that the test would pass without trying
    // much.
    EXPECT_GT(cases, 2000);
}

TEST_F(DepthRecords, ASpreadRecordMatchesItsLegsInEitherOrder) {
    SPREAD_MBP_DATA d{};
    d.lToken1 = 2001;
    d.lToken2 = 2002;
    EXPECT_TRUE(SpreadPairMatches(d, 2001, 2002));
    EXPECT_TRUE(SpreadPairMatches(d, 2002, 2001));
    // Token 2001 is one of the legs, but given twice it is no match: both legs must be named, not
    // just tokens that occur in the pair.
    EXPECT_FALSE(SpreadPairMatches(d, 2001, 2001));
    EXPECT_FALSE(SpreadPairMatches(d, 2001, 2003));
}
