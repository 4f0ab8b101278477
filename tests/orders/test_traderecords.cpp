// The host's trade records turned into trade rows of both books, and a trade's fill taken off the
// order row it fills. The records are the test host's own, for dealer 25's trades.
#include <gtest/gtest.h>

#include <cstring>

#include "ldb/razevurodb.h"
#include "tests/orders/trade_fixture.h"

using namespace orderstest;
using testhost::Bytes;

namespace {

// The two helpers let a test compare a converted row with the raw message it came from: Convert
// makes the row, and Double reads the number expected in it.
class TradeRecordsTest : public TradeHostTest {
protected:
    // The eight bytes are read big-endian as an integer and its bits copied into the double, so
    // the number is reinterpreted and not converted. No length is checked: the message must hold
    // eight bytes from the offset.
    static double Double(const Bytes& m, size_t at) {
        const uint64_t bits = ReadBE64(m.data() + at);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    ldb_order_info Convert(const Bytes& raw) {
        std::vector<uint8_t> m = HandlerCopy(raw);
        const std::vector<uint8_t> before = m;
        ldb_order_info row{};
        // A field the converter skips would show up as 0x5A bytes, so the tests' checks for 0 and
        // for empty text prove that it wrote them.
        std::memset(&row, 0x5A, sizeof row);  // the converter zeroes what it does not set
        Helper().ConvertTradeRecord(m.data(), &row);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a row.
        EXPECT_EQ(m, before) << "the converter changed the message";
        return row;
    }
};

}  // namespace

TEST_F(TradeRecordsTest, ATradeRowOfTheRegularBooksFromTheHostsRecord) {
    const Bytes t = Trade();
    const ldb_order_info row = Convert(t);
    // Both sides come from the same eight bytes, so exact equality of doubles is right here.
    EXPECT_EQ(row.dOrderNumber, Double(t, 40));
    EXPECT_STREQ(row.cSeries, "XX");
    EXPECT_STREQ(row.cInstrumentName, Futures().instrument.c_str());
    EXPECT_STREQ(row.cSymbol, Futures().symbol.c_str());
    EXPECT_EQ(row.lExpiryDate, Futures().expiry);
    EXPECT_STREQ(row.cOptionType, "XX");
    EXPECT_EQ(row.lPrice, 10000);  // a buy: trade rows keep the price as sent
    EXPECT_EQ(row.iBuySell, 1);
    EXPECT_EQ(row.lVolume, 100);
    EXPECT_EQ(row.lTotalVolRemaining, 0);
    EXPECT_STREQ(row.cAccountNumber, "CLIENT1");
    EXPECT_STREQ(row.cBrokerId, "M0001");
    EXPECT_EQ(row.iTraderNum, 25);
    EXPECT_EQ(row.iBookType, 1);
    EXPECT_EQ(row.iMarketType, 1);
    EXPECT_EQ(row.lFillNumber, Be32(t, 96));
    EXPECT_EQ(row.lFillQty, 100);
    EXPECT_EQ(row.lFillPrice, 10000);
    // One time in the message, at offset 114, gives both the activity time and the last
    // modification; the entry time stays 0.
    EXPECT_EQ(row.lActivityTime, Be32(t, 114));
    EXPECT_EQ(row.lLastModified, Be32(t, 114));
    EXPECT_EQ(row.lEntryDateTime, 0);
    EXPECT_STREQ(row.cActivity, "TR");
    EXPECT_STREQ(row.cOpBrokerId, "M0002");
    EXPECT_EQ(row.dOpOrderNumber, Double(t, 118));
    EXPECT_EQ(row.cOpenClose, 'O');
    EXPECT_EQ(row.cCoverUncover, 'U');
    EXPECT_EQ(row.cTermsCharA, '\0');
    EXPECT_EQ(row.cTermsCharB, '0');  // DAY
    EXPECT_EQ(row.iUsrBranchNo, gApp.m_MarketSession[1].GetShared().nBranchNumber);
    const uint64_t reference = ReadBE64(t.data() + 236);
    // The message holds the stamp big-endian; the row holds it as a 64-bit number in the machine's
    // own byte order, hence the comparison with the value read and not with the message bytes.
    EXPECT_EQ(0, std::memcmp(row.lHostStamp, &reference, 8));
    // No stored order: what it would add stays 0.
    EXPECT_EQ(row.iSettlementPeriod, 0);
    EXPECT_EQ(row.lFirstEntryTime, 0);
}

TEST_F(TradeRecordsTest, TheActivityOfEachResultAndTheAuctionBooksRow) {
    const Bytes t = Trade();
    struct Case {
        int16_t code;
        const char* activity;
    } cases[] = {{2286, "TR"}, {2287, "TM"}, {2288, "TR"}, {2282, "TC"}};  // the cancellation last: it ends the trade
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        testhost::TradeNotice n;
        n.code = c.code;
        // The notice names the trade made above by its fill number, so all four results concern
        // one trade.
        n.fillNumber = Be32(t, 96);
        // This must hold before back() below, which is undefined on an empty list.
        ASSERT_TRUE(host.SendTradeNotice(n));
        EXPECT_STREQ(Convert(OwnMessages(c.code).back()).cActivity, c.activity);
    }

    // The auction book: series "GS", no expiry, the auction number from 92, no PAN.
    Bytes auction = t;
    auction[166] = '7';
    // The high half is 3 and the low half 0x000C; the row is expected to carry 12, so the high
    // half must not leak into the auction number.
    WriteBE32(auction.data() + 92, 0x0003000C);
    // With a PAN in the message, the zero bytes checked at cPad292 show that it is not carried
    // into the row.
    std::memcpy(auction.data() + 210, "ABCDE1234F", 10);
    std::vector<uint8_t> m = HandlerCopy(auction);
    ldb_auction_order_info row{};
    Helper().ConvertAuctionTradeRecord(m.data(), &row);
    EXPECT_STREQ(row.cSeries, "GS");
    EXPECT_EQ(row.lExpiryDate, -1);
    EXPECT_EQ(row.iAuxKeyField, 12);
    EXPECT_EQ(row.lGoodTillDate, 0);
    EXPECT_EQ(row.iBookType, 7);
    EXPECT_EQ(row.iMarketType, 4);
    EXPECT_EQ(row.lFillQty, 100);
    const char none[4] = {};
    EXPECT_EQ(0, std::memcmp(row.cPad292, none, 4));
}

TEST_F(TradeRecordsTest, TheStoredOrderAddsItsTermsAndAnAdministratorSeesTheTradesBranch) {
    // The dealer's resting order, stored as its confirmation converts it.
    ORDER_INFO sell = FuturesOrder();
    sell.iBuySell = 2;
    ASSERT_EQ(Helper().SendOrderRequest(&sell, nullptr), 1);
    ASSERT_TRUE(PumpUntil([&] { return !OwnMessages(2073).empty(); }));
    std::vector<uint8_t> confirmed = HandlerCopy(OwnMessages(2073).back());
    ldb_order_info order{};
    ASSERT_TRUE(CUtility::FillContractFromWire(confirmed.data(), 316, &order));
    // These values are set on the stored row and not sent to the host, so finding them in the
    // trade row shows that they came from the store. The row must be added before the trade is
    // converted.
    order.iLatestStatus = 1;
    order.iSettlementPeriod = 3;
    order.lFirstEntryTime = 4321;
    std::strcpy(order.cOERemarks, "HEDGE ONE");
    order.lTriggerPrice = 9900;
    ASSERT_EQ(gApp.m_pDB->AddOrderTradeRecord(&order, 1), 0);

    ASSERT_GT(Other(1), 0);
    // Messages arrive asynchronously; waiting for the trade keeps back() off an empty list.
    ASSERT_TRUE(PumpUntil([&] { return !OwnMessages(2222).empty(); }));
    Bytes t = OwnMessages(2222).back();

    ldb_order_info row = Convert(t);
    EXPECT_STREQ(row.cOERemarks, "HEDGE ONE");
    EXPECT_EQ(row.iSettlementPeriod, 3);
    EXPECT_EQ(row.iProClient, order.iProClient);
    EXPECT_EQ(row.lFirstEntryTime, 4321);
    EXPECT_EQ(row.lTriggerPrice, 9900);
    EXPECT_EQ(row.lPrice, 10000);

    BeAdministrator();
    // Bytes 35 and 36 are the branch, big-endian: 0x0007 is 7. For an administrator the row takes
    // it from the message, where the dealer's row has the session's branch. The stored order's
    // first entry time, 4321 above, is then no longer added.
    t[35] = 0x00;
    t[36] = 0x07;
    row = Convert(t);
    EXPECT_EQ(row.iUsrBranchNo, 7);
    EXPECT_EQ(row.lFirstEntryTime, 0);
}

TEST_F(TradeRecordsTest, AFillIsTakenOffTheOrderByTheDisclosedQuantityRules) {
    // The quantities of an order row before or after a fill. In the cases with a minimum fill aon
    // is '0', and it goes into cTermsCharA.
    struct Order {
        int32_t disclosed, disclosedRemaining, remaining, minFill;
        char aon;
    };
    // A fill comes off both remainders. With 20 disclosed of 30, a fill of 15 leaves 15 in all and
    // 5 disclosed, and the disclosed volume drops to 15. When the disclosed rest is used up, or
    // falls below the minimum fill, it is renewed: 20 less 5 is 15, under a minimum of 18, so it
    // returns to 20. A minimum of 90 with 75 left becomes 75 and lifts the disclosed volume to 75
    // too.
    struct Case {
        const char* name;
        Order before;
        int32_t fill;
        bool auction;
        Order after;
        // 3 while some quantity remains, 4 once nothing does. A fill of 60 on 50 remaining gives
        // 0, and the row must stay as it was.
        int16_t status;  // 0: not stored
    } cases[] = {
        {"disclosed 20 of 100, filled 25", {20, 20, 100, 0, 0}, 25, false, {20, 20, 75, 0, 0}, 3},
        {"undisclosed, filled in full", {0, 0, 100, 0, 0}, 100, false, {0, 0, 0, 0, 0}, 4},
        {"undisclosed, the minimum fill lowered", {0, 0, 100, 80, '0'}, 30, false, {0, 0, 70, 70, '0'}, 3},
        {"undisclosed, a fill larger than what remains", {0, 0, 50, 0, 0}, 60, false, {0, 0, 50, 0, 0}, 0},
        {"disclosed above what remains", {20, 20, 30, 0, 0}, 15, false, {15, 5, 15, 0, 0}, 3},
        {"disclosed, the minimum fill above what remains", {20, 20, 100, 90, '0'}, 25, false, {75, 75, 75, 75, '0'}, 3},
        {"disclosed, the minimum fill above the disclosed rest", {20, 20, 100, 18, '0'}, 5, false, {20, 20, 95, 18, '0'}, 3},
        {"auction: the disclosed volume is not lowered", {20, 20, 30, 0, 0}, 15, true, {20, 5, 15, 0, 0}, 3},
        {"disclosed, filled in full", {20, 20, 20, 0, 0}, 20, false, {0, 0, 0, 0, 0}, 4},
    };
    // A double holds whole numbers of this size exactly, so adding 1 gives a different order
    // number each time.
    double number = 1000000000000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case its own order: the store keeps one latest row per order.
        number += 1;
        // Generic, because the regular and the auction rows are separate types with the same field
        // names.
        auto fillIn = [&](auto& o) {
            o.dOrderNumber = number;
            o.iLatestStatus = 1;
            o.iOrderTradeStatus = 1;
            o.lDisclosedVol = c.before.disclosed;
            o.lDisclosedVolRemaining = c.before.disclosedRemaining;
            o.lTotalVolRemaining = c.before.remaining;
            o.lMinFillQty = c.before.minFill;
            o.cTermsCharA = c.before.aon;
            // A start other than 0 shows that the fill is added and not assigned: 7 and a fill of
            // 25 give 32.
            o.lVolFilledToday = 7;
            o.iAuxKeyField = 9;
        };
        // The row is taken by reference on purpose: the call that changes it is the other
        // argument, and a copy could be made before that call ran.
        auto expect = [&](const auto& o, int status) {
            const bool stored = c.status != 0;
            EXPECT_EQ(status, stored ? 0 : kRowNotStored);
            EXPECT_EQ(o.lDisclosedVol, c.after.disclosed);
            EXPECT_EQ(o.lDisclosedVolRemaining, c.after.disclosedRemaining);
            EXPECT_EQ(o.lTotalVolRemaining, c.after.remaining);
            EXPECT_EQ(o.lMinFillQty, c.after.minFill);
            EXPECT_EQ(o.lVolFilledToday, stored ? 7 + c.fill : 7);
            EXPECT_EQ(o.iOrderTradeStatus, stored ? c.status : 1);
            // 5555 is the trade's activity time, which a stored fill stamps on the order; a
            // refused one leaves the 0 it started with.
            EXPECT_EQ(o.lLastModified, stored ? 5555 : 0);
            EXPECT_EQ(o.cTradedOrder, stored ? '1' : '\0');
        };
        if (c.auction) {
            ldb_auction_order_info order{}, trade{};
            fillIn(order);
            trade.lFillQty = c.fill;
            trade.lActivityTime = 5555;
            expect(order, Helper().ApplyAuctionFillToOrderRow(&trade, &order));
            // The trade began with 0 here, so the 9 was copied back from the order: the auction
            // call also writes to the trade, which is why it takes a pointer.
            EXPECT_EQ(trade.iAuxKeyField, 9);
        } else {
            ldb_order_info order{}, trade{};
            fillIn(order);
            trade.lFillQty = c.fill;
            trade.lActivityTime = 5555;
            trade.lHostStamp[0] = 77;
            expect(order, Helper().ApplyFillToOrderRow(trade, &order));
            // The order takes over the trade's host stamp when the fill is stored; a refused fill
            // leaves it 0.
            EXPECT_EQ(order.lHostStamp[0], c.status != 0 ? 77 : 0);
        }
    }
}
