// The market-by-aggregate computation on the host's bytes: the levels of a market-by-price answer
// and broadcast aggregated here (passed-over and ending levels, the mid price, WAPs, values and
// impact costs), and the host's level and single answers read at their offsets.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "core/wire.h"
#include "depth/mba.h"
#include "platform/paths.h"
#include "tests/common/temp_home.h"

namespace {

constexpr int32_t kToken = 4711;

// Prices are in hundredths, so 10000 stands for 100.00.
struct Level {
    int32_t quantity, price;
};

// The buffer starts zeroed, so a field that a builder does not write reads as 0. The header is
// copied as the struct lies in memory, while the body fields go through the WriteBE helpers. The
// length must fit an int16_t: with 42 + 214 bytes per record, that allows up to 152 broadcast
// records.
std::vector<uint8_t> Header(int16_t code, size_t length) {
    std::vector<uint8_t> m(length, 0);
    HOST_MSG_HEADER h{};
    h.nTransactionCode = code;
    h.nMessageLength = static_cast<int16_t>(length);
    std::memcpy(m.data(), &h, sizeof h);
    return m;
}

// There are ten slots of 12 bytes from at: buy levels in slots 0 to 4, sell levels from slot 5,
// which is at + 60. Callers must pass at most five levels a side, since a sixth buy level would
// land in the first sell slot. A slot left out stays 0, which is how a missing level looks to the
// reader.
void PutLevels(std::vector<uint8_t>& m, size_t at, const std::vector<Level>& buy, const std::vector<Level>& sell) {
    for (size_t i = 0; i < buy.size(); ++i) {
        WriteBE32(m.data() + at + 12 * i, static_cast<uint32_t>(buy[i].quantity));
        WriteBE32(m.data() + at + 12 * i + 4, static_cast<uint32_t>(buy[i].price));
    }
    for (size_t i = 0; i < sell.size(); ++i) {
        WriteBE32(m.data() + at + 12 * (5 + i), static_cast<uint32_t>(sell[i].quantity));
        WriteBE32(m.data() + at + 12 * (5 + i) + 4, static_cast<uint32_t>(sell[i].price));
    }
}

// A 1021 of the token's regular book.
std::vector<uint8_t> MbpAnswer(int32_t token, const std::vector<Level>& buy, const std::vector<Level>& sell) {
    std::vector<uint8_t> m = Header(1021, 220);
    WriteBE32(m.data() + 40, static_cast<uint32_t>(token));
    WriteBE16(m.data() + 44, 1);
    PutLevels(m, 74, buy, sell);
    return m;
}

// A 7208 of 214-byte records, one per token, each with the same levels.
std::vector<uint8_t> MbpBroadcast(const std::vector<int32_t>& tokens, const std::vector<Level>& buy,
                                  const std::vector<Level>& sell) {
    std::vector<uint8_t> m = Header(7208, 42 + 214 * tokens.size());
    WriteBE16(m.data() + 40, static_cast<uint16_t>(tokens.size()));
    for (size_t r = 0; r < tokens.size(); ++r) {
        // Records start at 42, 256 and 470 for the first three tokens, and the levels begin 56
        // bytes into each.
        const size_t at = 42 + 214 * r;
        WriteBE32(m.data() + at, static_cast<uint32_t>(tokens[r]));
        WriteBE16(m.data() + at + 4, 1);
        PutLevels(m, at + 56, buy, sell);
    }
    return m;
}

// Writes the high half of the bit pattern first, so the eight bytes form one big-endian double
// like the integers around it.
void PutDouble(uint8_t* p, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    WriteBE32(p, static_cast<uint32_t>(bits >> 32));
    WriteBE32(p + 4, static_cast<uint32_t>(bits));
}

// One side of a row as the host sends it, 24 bytes long: cum at 0, wap at 4, value at 8, impact at
// 16 and price at 20. The value is in hundredths too, so 1499000.0 is read back as 14990.
struct Side {
    int32_t cum, wap;
    double value;
    int32_t impact, price;
};

// A 1681 (or, broadcast, a 7215: two bytes earlier from 44 on).
std::vector<uint8_t> LevelsMessage(bool broadcast, int32_t token, int16_t count, int32_t mid, const std::vector<Side>& buy,
                                   const std::vector<Side>& sell) {
    std::vector<uint8_t> m = Header(broadcast ? 7215 : 1681, broadcast ? 298 : 300);
    // The shift moves the count from 46 to 44, the mid price from 56 to 54 and the first entry
    // from 60 to 58. The token at 40 stays in place in both forms.
    const size_t shift = broadcast ? 2 : 0;
    WriteBE32(m.data() + 40, static_cast<uint32_t>(token));
    WriteBE16(m.data() + 46 - shift, static_cast<uint16_t>(count));
    WriteBE32(m.data() + 56 - shift, static_cast<uint32_t>(mid));
    auto put = [&](size_t at, const Side& s) {
        WriteBE32(m.data() + at, static_cast<uint32_t>(s.cum));
        WriteBE32(m.data() + at + 4, static_cast<uint32_t>(s.wap));
        PutDouble(m.data() + at + 8, s.value);
        WriteBE32(m.data() + at + 16, static_cast<uint32_t>(s.impact));
        WriteBE32(m.data() + at + 20, static_cast<uint32_t>(s.price));
    };
    // Buy and sell entries alternate, 48 bytes a row: row 1 has its buy side at 108 and its sell
    // side at 132 in the 1681. Five rows fill the message exactly, 60 + 5 * 48 = 300.
    for (size_t i = 0; i < buy.size(); ++i) put(60 - shift + 48 * i, buy[i]);
    for (size_t i = 0; i < sell.size(); ++i) put(60 - shift + 48 * i + 24, sell[i]);
    return m;
}

// The computation made current for the token (the post itself has nowhere to go here).
CMBA Current(int32_t token, int32_t multiplier = 1) {
    CMBA mba;
    MBA_REQUEST_PARAMS p;
    p.lToken = token;
    p.lMultiplier = multiplier;
    // ApplyMessage takes messages for the token of the last request, so without this call the
    // tests' messages would be refused.
    mba.SendRequest(p, 1);
    mba.SetPrecision(2);
    return mba;
}

}  // namespace

TEST(MbaComputation, BestFivePricesAggregatedFromTheLevels) {
    struct CASE {
        const char* what;
        std::vector<Level> buy, sell;
        int buyRows, sellRows;
        int32_t mid;
        int row;  // the row checked below
        int32_t buyCum, buyWap, buyImpact;
        double buyValue;
    };
    // Impacts are in ten-thousandths of a percent. In the third case the WAP is (10 * 9995 + 10 *
    // 9905) / 20 = 9950, the value 20 * 99.50 = 1990, and the cost 50 / 10000 = 0.5000 %, stored
    // as 5000. In the passed-over case the mid price falls back to the sell price 10100, so the
    // cost is 200 / 10100 = 1.9802 %, stored as 19802. In the rounding case 39993 / 4 is 9998.25,
    // and the value 399.93 becomes 400.
    const CASE cases[] = {
        {"best 100.00 and 100.10 give the mid 100.05: 0.05 / 100.05 is 0.0500 %", {{10, 10000}}, {{10, 10010}}, 1, 1,
         10005, 0, 10, 10000, 500, 1000},
        {"no sell level: the mid is the best buy", {{10, 10000}}, {}, 1, 0, 10000, 0, 10, 10000, 0, 1000},
        {"a WAP of 99.50 against a mid of 100.00 costs 0.5000 %", {{10, 9995}, {10, 9905}}, {{10, 10005}}, 2, 1, 10000, 1,
         20, 9950, 5000, 1990},
        {"a buy level of 0 is passed over: its row stays empty, the best buy 0",
         {{0, 9990}, {50, 9900}}, {{50, 10100}}, 1, 1, 10100, 1, 50, 9900, 19802, 4950},
        {"the cost is of the WAP before it is rounded: 99.9825 against 100.00 is 0.0175 %, not the 0.0200 % of 99.98",
         {{3, 9999}, {1, 9996}}, {{10, 10001}}, 2, 1, 10000, 1, 4, 9998, 175, 400},
        {"a sell level of 0 ends the side", {{50, 10000}}, {{50, 10100}, {0, 10200}, {50, 10300}}, 1, 1, 10050, 0, 50,
         10000, 4975, 5000},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        CMBA mba = Current(kToken);
        MBA_ROW rows[5] = {};
        const std::vector<uint8_t> m = MbpAnswer(kToken, c.buy, c.sell);
        ASSERT_EQ(mba.ApplyMessage(m.data(), static_cast<int>(m.size()), 1, rows), 0);
        // The count is of levels taken, not of the last row used: with the first buy level passed
        // over it is 1, although the data sits in row 1.
        EXPECT_EQ(mba.GetBuyRows(), c.buyRows);
        EXPECT_EQ(mba.GetSellRows(), c.sellRows);
        EXPECT_EQ(rows[0].lMidPrice, c.mid);
        EXPECT_EQ(rows[c.row].lBuyCumQuantity, c.buyCum);
        EXPECT_EQ(rows[c.row].lBuyWap, c.buyWap);
        EXPECT_EQ(rows[c.row].lBuyImpact, c.buyImpact);
        EXPECT_EQ(rows[c.row].dBuyValue, c.buyValue);
        // When row 1 is the one checked, row 0 must hold the first level alone, or 0 if that level
        // was passed over. This shows that quantities accumulate downwards.
        if (c.row == 1) { EXPECT_EQ(rows[0].lBuyCumQuantity, c.buy[0].quantity > 0 ? c.buy[0].quantity : 0); }
    }
}

TEST(MbaComputation, TheArithmetic) {
    // Hundredths become whole units with halves rounded up: 1000.49 gives 1000 and 1000.50 gives
    // 1001.
    EXPECT_EQ(CMBA::RoundToUnits(100049), 1000);
    EXPECT_EQ(CMBA::RoundToUnits(100050), 1001);
    EXPECT_EQ(CMBA::MidPrice(10000, 10010, 2), 10005);
    EXPECT_EQ(CMBA::MidPrice(10000, 0, 2), 10000);
    EXPECT_EQ(CMBA::MidPrice(0, 10010, 2), 10010);
    EXPECT_EQ(CMBA::MidPrice(0, 0, 2), 0);
    EXPECT_EQ(CMBA::MidPrice(201, 202, 2), 202) << "2.015 to the nearest hundredth";
    // A mid price of 0 costs nothing.
    CMBA mba = Current(kToken);
    MBA_ROW rows[5] = {};
    // With both sides empty the mid price, which is the divisor of the impact, is 0, so the
    // computation has to avoid the division.
    const std::vector<uint8_t> m = MbpAnswer(kToken, {}, {});
    ASSERT_EQ(mba.ApplyMessage(m.data(), static_cast<int>(m.size()), 1, rows), 0);
    EXPECT_EQ(rows[0].lMidPrice, 0);
    EXPECT_EQ(rows[0].lBuyImpact, 0);
    // Ten at 100.00 with a multiplier of 10: 10000 whole units.
    CMBA scaled = Current(kToken, 10);
    MBA_ROW scaledRows[5] = {};
    const std::vector<uint8_t> one = MbpAnswer(kToken, {{10, 10000}}, {});
    ASSERT_EQ(scaled.ApplyMessage(one.data(), static_cast<int>(one.size()), 1, scaledRows), 0);
    EXPECT_EQ(scaledRows[0].dBuyValue, 10000);
    EXPECT_EQ(scaledRows[0].lBuyWap, 10000) << "the multiplier does not enter the WAP";
}

TEST(MbaComputation, ABroadcastIsTakenFromTheFirstTwoRecordsOnly) {
    MBA_ROW rows[5] = {};
    CMBA mba = Current(kToken);
    // The token is in the second record, the last one that is looked at.
    const std::vector<uint8_t> second = MbpBroadcast({1, kToken}, {{50, 10000}}, {});
    ASSERT_EQ(mba.ApplyMessage(second.data(), static_cast<int>(second.size()), 1, rows), 0);
    EXPECT_EQ(rows[0].lBuyCumQuantity, 50);
    // A fresh array, so that a refused message writing anything into the rows would show.
    MBA_ROW untouched[5] = {};
    const std::vector<uint8_t> third = MbpBroadcast({1, 2, kToken}, {{50, 10000}}, {});
    EXPECT_EQ(mba.ApplyMessage(third.data(), static_cast<int>(third.size()), 1, untouched), -1);
    EXPECT_EQ(untouched[0].lBuyCumQuantity, 0);
    const std::vector<uint8_t> other = MbpAnswer(kToken + 1, {{50, 10000}}, {});
    EXPECT_EQ(mba.ApplyMessage(other.data(), static_cast<int>(other.size()), 1, untouched), -1);
    // The same bytes were accepted above, so the -1 that follows comes from the reset alone.
    mba.Reset();
    EXPECT_EQ(mba.ApplyMessage(second.data(), static_cast<int>(second.size()), 1, untouched), -1) << "forgotten";
}

TEST(MbaComputation, TheHostsLevelAndSingleAnswers) {
    TempHome home;  // the application log of the short form's refusal
    ASSERT_TRUE(platform::EnsureFolders());
    // The third member is the value in hundredths: 500000.0 is 50 * 100.00. The second entry is
    // cumulative, 150 at a WAP of 99.93, and its own level price is 99.90.
    const Side s1{50, 10000, 500000.0, 499, 10000}, s2{150, 9993, 1499000.0, 1199, 9990}, none{0, 0, 0, 0, 0};
    struct CASE {
        const char* what;
        bool broadcast;
        int16_t count;
        std::vector<Side> buy;
        int buyRows;
    };
    // The count is only an upper limit. It is capped at five rows, it is obeyed even when a filled
    // entry follows a count of 0, and a zero quantity stops the side before the count is reached:
    // two rows in the last case, although the count is 5 and later entries are filled.
    const CASE cases[] = {
        {"a count of 7 fills at most five rows", false, 7, {s1, s2, s2, s2, s2}, 5},
        {"the broadcast form, two bytes earlier", true, 2, {s1, s2}, 2},
        {"a count of 0 fills none", false, 0, {s1}, 0},
        {"a negative count fills none", false, -3, {s1}, 0},
        {"the third entry of 0 ends the side", false, 5, {s1, s2, none, s2, s2}, 2},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        CMBA mba = Current(kToken);
        MBA_ROW rows[5] = {};
        const std::vector<uint8_t> m = LevelsMessage(c.broadcast, kToken, c.count, 10005, c.buy, {});
        ASSERT_EQ(mba.ApplyMessage(m.data(), static_cast<int>(m.size()), 1, rows), 0);
        EXPECT_EQ(mba.GetBuyRows(), c.buyRows);
        EXPECT_EQ(rows[0].lMidPrice, 10005) << "the host's mid price as it is";
        if (c.buyRows > 1) {
            EXPECT_EQ(rows[1].lBuyCumQuantity, 150);
            EXPECT_EQ(rows[1].lBuyWap, 9993);
            EXPECT_EQ(rows[1].dBuyValue, 14990);
            EXPECT_EQ(rows[1].lBuyImpact, 1199);
            // The text is right-aligned in seven characters, with the two decimals set by
            // SetPrecision.
            EXPECT_EQ(std::string(rows[1].cBuyPriceText, 7), "  99.90");
        }
    }
    // A single answer of side 2 fills only the sell side of row 0.
    CMBA mba = Current(kToken);
    MBA_ROW rows[5] = {};
    // One entry instead of five rows: side at 46, quantity at 48, value at 52, WAP at 60, impact
    // at 64 and price at 68, which ends at 72.
    std::vector<uint8_t> m = Header(1685, 72);
    WriteBE32(m.data() + 40, kToken);
    WriteBE16(m.data() + 46, 2);
    WriteBE32(m.data() + 48, 250);
    PutDouble(m.data() + 52, 2504500.0);
    WriteBE32(m.data() + 60, 10018);
    WriteBE32(m.data() + 64, 1299);
    WriteBE32(m.data() + 68, 10020);
    ASSERT_EQ(mba.ApplyMessage(m.data(), static_cast<int>(m.size()), 1, rows), 0);
    EXPECT_EQ(mba.GetBuyRows(), 0);
    EXPECT_EQ(mba.GetSellRows(), 1);
    EXPECT_EQ(rows[0].nSide, 2);
    EXPECT_EQ(rows[0].lSellCumQuantity, 250);
    EXPECT_EQ(rows[0].dSellValue, 25045);
    EXPECT_EQ(rows[0].lSellWap, 10018);
    EXPECT_EQ(rows[0].lSellImpact, 1299);
    EXPECT_EQ(rows[0].lSellPrice, 10020);
    EXPECT_EQ(rows[0].lBuyCumQuantity, 0);
    // Short forms are dropped whole.
    MBA_ROW untouched[5] = {};
    // Only the length passed is short; the bytes are those accepted above. The return is 0 here as
    // well, so it cannot tell a dropped message from a taken one. The sell row count going from 1
    // to 0 does.
    EXPECT_EQ(mba.ApplyMessage(m.data(), 71, 1, untouched), 0);
    EXPECT_EQ(mba.GetSellRows(), 0);
}

// The requests as the host reads them: zeroed, the symbol's letters at 8-9, the body big-endian.
TEST(MbaComputation, TheRequestsBytes) {
    CMBA mba;
    MBA_REQUEST_PARAMS p;
    p.lToken = kToken;
    std::strcpy(p.cSymbol, "ALPHA");
    p.nSide = 2;
    p.lUserQuantity = 150;
    p.dUserValue = 500500.0;
    p.lUserWap = 9990;
    // BuildRequest works from the parameters kept by this call. One request is enough for building
    // all six types below, whichever type was sent.
    mba.SendRequest(p, 6);
    uint8_t r[64];
    struct CASE {
        int type;
        int16_t code;
        size_t length;
    };
    for (const CASE& c : {CASE{1, 1020, 48}, CASE{2, 1680, 46}, CASE{3, 1682, 46}, CASE{4, 1686, 64}, CASE{5, 1684, 64},
                          CASE{6, 1688, 64}}) {
        SCOPED_TRACE(c.code);
        // The filler makes a byte that BuildRequest leaves unwritten differ from the zeros
        // expected below.
        std::memset(r, 0xEE, sizeof r);
        ASSERT_EQ(mba.BuildRequest(c.type, r), c.length);
        HOST_MSG_HEADER h{};
        std::memcpy(&h, r, sizeof h);
        EXPECT_EQ(h.nTransactionCode, c.code);
        EXPECT_EQ(h.nMessageLength, static_cast<int16_t>(c.length));
        EXPECT_EQ(r[8], 'A');
        EXPECT_EQ(r[9], 'L');
        for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 12u, 13u}) EXPECT_EQ(r[i], 0) << i;
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(r + 40)), kToken);
        EXPECT_EQ(ReadBE16(r + 44), 1);
        // The shorter forms end before the user's inputs, so the bytes from 48 on still hold the
        // filler.
        if (c.length != 64) continue;
        EXPECT_EQ(ReadBE16(r + 46), 2);
        // All three inputs are set above, yet each long form carries just its own and leaves the
        // other two at 0: the quantity in 1684, the value in 1686 and the WAP in 1688.
        EXPECT_EQ(ReadBE32(r + 48), c.code == 1684 ? 150u : 0u);
        EXPECT_EQ(std::bit_cast<double>(ReadBE64(r + 52)), c.code == 1686 ? 500500.0 : 0.0);
        EXPECT_EQ(ReadBE32(r + 60), c.code == 1688 ? 9990u : 0u);
    }
    // An unknown type yields a length of 0, which a caller can test before sending.
    EXPECT_EQ(mba.BuildRequest(7, r), 0u);
}
