// The multi-leg status record as the spread order status window calls it: dealer 25's two-leg
// spread and three-leg order traded at the test host, read back from the local database through
// ReadSpreadOrderRow, and their trades assigned to legs by the spread trade scan's call-backs.
#include <cstring>

#include "orders/othosthelperfo.h"
#include "tests/orders/spread_leg.h"
#include "tests/orderstatus/ost_fixture.h"

namespace osttest {
namespace {

// Each test logs the dealer on, rests opposing orders at the host, sends a multi-leg order through
// Traded, then reads the stored row back by the returned number and checks leg trades, quantities
// and price texts. Traded works by watching the host's message list grow past a count taken
// beforehand, then waiting for the database to catch up. It gives 0 when no confirmation comes, so
// a test asserts a positive number before reading anything.
class MultiLegStatus : public OstFixture {
protected:
    // Rescans the host's whole message list on each call, so a growing size shows an arrival and
    // back() is the latest match.
    std::vector<testhost::Bytes> Confirmations(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == 25 && m.Code() == code) out.push_back(m.msg);
        return out;
    }
    // Dealer 25's order of kind (1 spread, 3 three legs) confirmed with code; its number once its
    // trades (tradesExpected of them) are in the local database.
    double Traded(MULTI_LEG_ORDER o, int16_t confirmation, size_t tradesExpected) {
        // The order was passed by value, so the mark and account set here do not reach the
        // caller's copy.
        o.cClientMark = 1;
        std::strcpy(o.cAccount, "CLISP1");
        // Both counts must precede the send: taken later, they could already include the new
        // messages and the waits below would run out.
        const size_t before = Confirmations(confirmation).size();
        const size_t trades = Confirmations(2222).size();
        EXPECT_EQ(COTHostHelperFO::Get()->SendSpreadOrder(&o), 1);
        EXPECT_TRUE(PumpUntil([&] { return Confirmations(confirmation).size() > before; })) << [&] {
            std::string why;
            for (const std::string& f : host.OrderFaults()) why += f + "; ";
            return why;
        }();
        // EXPECT_TRUE does not stop the function, and back() on an empty list would be undefined.
        if (Confirmations(confirmation).size() <= before) return 0;
        // The order number is a double sent as eight big-endian bytes at offset 98; bit_cast keeps
        // the bit pattern where a numeric cast would change it.
        const double number = std::bit_cast<double>(ReadBE64(Confirmations(confirmation).back().data() + 98));
        // A trade message at the host does not mean its row is stored, hence a second wait, on the
        // database.
        EXPECT_TRUE(PumpUntil([&] { return Confirmations(2222).size() >= trades + tradesExpected; }));
        EXPECT_TRUE(PumpUntil([&] { return StoredTrades(number) >= tradesExpected; })) << StoredTrades(number);
        return number;
    }
    static size_t StoredTrades(double number) { return spreadtest::StoredTrades(number); }
};

TEST_F(MultiLegStatus, ASpreadsTwoLegsTradeOncePerRowAndTheEmptyThirdLegIsZero) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    // Another member's spread sells the pair at any difference: the dealer's buy trades whole.
    host.RestSpread(futures[0].token, futures[1].token, 2, 50, -100000);
    MULTI_LEG_ORDER o{};
    o.lSpreadKind = 1;
    o.Legs[0] = spreadtest::HostLeg(futures[0], 1, 50, 100);
    o.Legs[1] = spreadtest::HostLeg(futures[1], 2, 50, 0);
    const double number = Traded(o, 2124, 2);
    ASSERT_GT(number, 0);

    CMultiLegOrderStatus status;
    UINT error = 0;
    EXPECT_EQ(status.CanRequestStatus(1, &error), 1);
    SPREAD_STATUS_RECORD record{};
    ASSERT_EQ(status.ReadSpreadOrderRow(number, 1, &record), 1);
    EXPECT_EQ(record.row.dOrderNumber, number);
    std::vector<LEG_TRD> legs;
    status.LoadLegTrades(legs, record.row);
    // Must be an ASSERT, since legs[2] is read below.
    ASSERT_EQ(legs.size(), 3u) << "two trades, then the third leg's element";
    EXPECT_STREQ(legs[0].cLegName, "LEG1");
    EXPECT_STREQ(legs[1].cLegName, "LEG2");
    EXPECT_EQ(legs[0].lFillQty, 50);
    EXPECT_EQ(legs[1].lFillQty, 50);
    struct Quantities {
        int32_t traded, outstanding, total;
        bool operator==(const Quantities&) const = default;
    };
    auto of = [&](int k) { return Quantities{legs[k].lLegTraded, legs[k].lLegOutstanding, legs[k].lLegTotal}; };
    EXPECT_EQ(of(0), (Quantities{50, 0, 50}));
    EXPECT_EQ(of(1), (Quantities{50, 0, 50}));
    EXPECT_EQ(of(2), (Quantities{0, 0, 0})) << "the empty third leg";

    LEG_DETAIL detail{};
    // Legs count from 0 in these calls, so 1 is the second leg, the one sold.
    status.GetLegDetails(1, record.row, &detail);
    EXPECT_STREQ(detail.cSymbol, futures[1].symbol.c_str());
    EXPECT_EQ(detail.iBuySell, 2);
    char text[100] = {};
    status.GetLegPriceText(0, 1, record.row, text);
    EXPECT_STREQ(text, "MARKET") << "leg 2 has no price of its own";
    status.GetLegPriceText(0, 5, record.row, text);
    EXPECT_STREQ(text, "MARKET") << "no such leg";
    char difference[100] = {};
    // First argument 1 asks for the spread's difference, where 0 asked for a single leg's price.
    status.GetLegPriceText(1, 0, record.row, difference);
    char expected[100] = {};
    // Formatted from the record's own price, so the comparison tests the sign and layout, not the
    // amount.
    CUtility::FormatPriceField(record.row.lSpreadPrice, expected, 2, 1);
    EXPECT_STREQ(difference, expected) << "leg 1 buys: as it stands";
}

TEST_F(MultiLegStatus, TheDifferenceIsNegatedWhenLegOneSellsAndLegTwoBuys) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    host.RestSpread(futures[0].token, futures[1].token, 1, 50, 100000);
    MULTI_LEG_ORDER o{};
    o.lSpreadKind = 1;
    o.Legs[0] = spreadtest::HostLeg(futures[0], 2, 50, 100);
    o.Legs[1] = spreadtest::HostLeg(futures[1], 1, 50, 0);
    const double number = Traded(o, 2124, 2);
    ASSERT_GT(number, 0);
    CMultiLegOrderStatus status;
    SPREAD_STATUS_RECORD record{};
    ASSERT_EQ(status.ReadSpreadOrderRow(number, 1, &record), 1);
    // With a zero price the negated and plain texts would match, and the test would prove nothing.
    ASSERT_NE(record.row.lSpreadPrice, 0);
    char difference[100] = {};
    status.GetLegPriceText(1, 0, record.row, difference);
    char expected[100] = {};
    CUtility::FormatPriceField(-record.row.lSpreadPrice, expected, 2, 1);
    EXPECT_STREQ(difference, expected);
}

TEST_F(MultiLegStatus, AThreeLegOrderFillsEveryLegAndEachLegHasItsQuantities) {
    ASSERT_NO_FATAL_FAILURE(LogOnDealer());
    std::vector<testhost::ContractLine> legs3;
    for (const testhost::ContractLine& c : market.contracts)
        if (c.instrument == "FUTIDX" && legs3.size() < 3) legs3.push_back(c);
    // Fewer than three index futures would put legs3[2] out of range below.
    ASSERT_EQ(legs3.size(), 3u);
    // Sellers on each leg's book at the leg's price.
    for (const testhost::ContractLine& c : legs3) HostOrder(c, 2, 10000, 100);
    MULTI_LEG_ORDER o{};
    o.lSpreadKind = 3;
    // HostLeg takes quantity before price, the reverse of HostOrder above: 100 at 10000.
    for (int k = 0; k < 3; ++k) o.Legs[k] = spreadtest::HostLeg(legs3[static_cast<size_t>(k)], 1, 100, 10000);
    const double number = Traded(o, 2126, 3);
    ASSERT_GT(number, 0);
    CMultiLegOrderStatus status;
    SPREAD_STATUS_RECORD record{};
    ASSERT_EQ(status.ReadSpreadOrderRow(number, 1, &record), 1);
    std::vector<LEG_TRD> legs;
    status.LoadLegTrades(legs, record.row);
    // Here all three elements are trades, unlike the two-leg spread, whose third is an empty leg.
    ASSERT_EQ(legs.size(), 3u);
    EXPECT_STREQ(legs[0].cLegName, "LEG1");
    EXPECT_STREQ(legs[1].cLegName, "LEG2");
    EXPECT_STREQ(legs[2].cLegName, "LEG3");
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(legs[static_cast<size_t>(k)].lLegTraded, 100);
        EXPECT_EQ(legs[static_cast<size_t>(k)].lLegOutstanding, 0);
        EXPECT_EQ(legs[static_cast<size_t>(k)].lLegTotal, 100);
    }
    char text[100] = {};
    status.GetLegPriceText(0, 2, record.row, text);
    // The price 10000 carries two implied decimals, so it reads 100.00 once padding is trimmed.
    EXPECT_EQ(Trim(text), "100.00");
}

}  // namespace
}  // namespace osttest
