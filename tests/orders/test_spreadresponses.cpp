// The host's answers to spread and combination orders as the terminal keeps and shows them: the
// test host's own answers to orders the dealer sends, through the real channel and dispatch to
// the order helper, the rows in a recording store that keeps them in the local database, and the
// lines in the real message window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ldb/rdmdb.h"
#include "tests/common/app_log.h"
#include "tests/orders/spread_fixture.h"
#include "wire/orderrequest.h"

using namespace spreadtest;
using orderstest::OrderAppFixture;

namespace {

class SpreadAnswersTest : public SpreadAppTest {
protected:
    // The contract words of a leg as the spread lines give them: open/close, cover, the contract
    // text padded to 17, its expiry.
    std::string LegText(int nth) const {
        const testhost::ContractLine& c = futures[static_cast<size_t>(nth)];
        std::string name = c.instrument + " " + c.symbol;
        name.resize(17, ' ');
        return "O U " + name + "  ";
    }
    std::string Expiry(int nth) const {
        char date[16] = {};
        CUtility::FormatDateTime(futures[static_cast<size_t>(nth)].expiry, date, nullptr);
        return date;
    }
    // Another member's resting order on a future.
    double Other(int nth, int16_t side, int32_t volume, int32_t price) {
        testhost::OrderSpec s;
        s.token = futures[static_cast<size_t>(nth)].token;
        s.side = side;
        s.volume = volume;
        s.price = price;
        s.userId = 7;
        s.brokerId = "M0002";
        return host.PlaceOrder(s);
    }
    // Resends the host's last message of code to the dealer, changed by edit.
    void Resend(int16_t code, const std::function<void(Bytes&)>& edit) {
        Bytes m = Own(code).back();
        edit(m);
        ASSERT_TRUE(host.SendHostMessage(m));
    }
};

// The lines of each answer, pinned as the composers build them from the host's own messages.
TEST_F(SpreadAnswersTest, LinesOfSpreadAndCombinationAnswersFromTheHost) {
    const double spread = Send(Spread(1, 100, 5), 2124);
    ASSERT_NE(spread, 0);
    const std::string n = NumberText(spread);
    const std::string first = "Buy " + LegText(0) + Expiry(0) + "  N   AND   Sell  " + LegText(1);
    const std::string second = "\t\t" + Expiry(1) + "  N Qty 100  PD at 0.05 DAY  For 25   M0001 For CLI PC PARTICIPANT ";
    const std::string third = "\t\tRe:SPREAD NOTE SellSpread ORDER " + n + "   ";
    ASSERT_TRUE(PumpUntil([&] { return !Record("CONFIRMED", 1).empty(); }));
    EXPECT_EQ(Record(first, 3), (std::vector<std::string>{first, second, third + "CONFIRMED\t"}))
        << ::testing::PrintToString(ShownLines());
    // The request's echo: no " AND " between its legs.
    const std::string echoed = "Buy " + LegText(0) + Expiry(0) + "  N    Sell  " + LegText(1);
    EXPECT_EQ(Record(echoed, 3), (std::vector<std::string>{echoed, second, third + "REQUESTED\t"}));

    // The exchange cancels it for a voluntary close-out.
    ASSERT_TRUE(host.CancelSpreadBySystem(spread, 16795));
    ASSERT_TRUE(PumpUntil([&] { return !Record("Voluntary Closeout", 1).empty(); })) << ::testing::PrintToString(ShownLines());
    EXPECT_TRUE(Shows(third + "Order Cancelled due to Voluntary Closeout.\t")) << ::testing::PrintToString(ShownLines());

    // A 2L order finds nothing to fill its legs: confirmed, then cancelled whole on one line.
    const double twoLegs = Send(Combination({{1, 10000}, {2, 10050}}, 100), 2131);
    ASSERT_NE(twoLegs, 0);
    const std::string head = "COMBINATION 2L  ORDER " + NumberText(twoLegs) + "  ";
    ASSERT_TRUE(PumpUntil([&] { return !Record(head + "Order Cancelled By Trader.", 1).empty(); }))
        << ::testing::PrintToString(ShownLines());
    const std::string legs = "Buy " + LegText(0) + Expiry(0) + "  N   Qty 100  at 100.00  Sell  " + LegText(1);
    EXPECT_EQ(Record(legs, 3),
              (std::vector<std::string>{legs, "\t\t" + Expiry(1) + "  N Qty 100   at 100.50 IOC  For 25   M0001 For CLI PC PARTICIPANT ",
                                        "\t\tRe:SPREAD NOTE " + head + "CONFIRMED\t"}))
        << ::testing::PrintToString(ShownLines());

    // A 3L order: " AND " before its third leg, whose quantity and price open the third line, and
    // four lines in all; cancelled whole on one line.
    const double threeLegs = Send(Combination({{1, 10000}, {2, 10050}, {1, 10100}}, 100), 2132);
    ASSERT_NE(threeLegs, 0);
    const std::string head3 = "COMBINATION 3L  ORDER " + NumberText(threeLegs) + "  ";
    ASSERT_TRUE(PumpUntil([&] { return !Record(head3 + "Order Cancelled By Trader.", 1).empty(); }))
        << ::testing::PrintToString(ShownLines());
    const std::vector<std::string> expected3 = {
        "Buy " + LegText(0) + Expiry(0) + "  N   Qty 100  at 100.00  Sell  " + LegText(1),
        "\t\t" + Expiry(1) + "  N Qty 100   at 100.50 AND  Buy " + LegText(2) + Expiry(2) + "  N  ",
        "\t\t Qty 100  at 101.00 IOC  For 25   M0001 For CLI PC PARTICIPANT ", "\t\tRe:SPREAD NOTE " + head3 + "CONFIRMED\t"};
    const std::vector<std::string> shown = ShownLines();
    const auto second3 = std::find(shown.begin(), shown.end(), expected3[1]);
    ASSERT_TRUE(second3 != shown.end() && second3 != shown.begin() && shown.end() - second3 >= 3) << ::testing::PrintToString(shown);
    std::vector<std::string> record3(second3 - 1, second3 + 3);
    record3[0] = record3[0].substr(18);
    EXPECT_EQ(record3, expected3);

    // A spread the exchange will not take: its reason from the code maps.
    // A client's PAN goes into the line and nowhere else.
    host.ScriptOrderRefusal(2100, {16607, 0, 1});
    MULTI_LEG_ORDER withPan = Spread(2, 100, 5);
    std::strcpy(withPan.cAccount, "AB1234");
    std::strcpy(withPan.cPan, "ABCDE1234F");
    const double refused = Send(withPan, 2154);
    ASSERT_NE(refused, 0);
    ASSERT_TRUE(PumpUntil([&] { return !Record("BuySpread ORDER " + NumberText(refused) + "   CAN request rejected - ", 1).empty(); }))
        << ::testing::PrintToString(ShownLines());
    EXPECT_TRUE(Shows("\t\t" + Expiry(1) + "  N Qty 100  PD at 0.05 DAY  For 25   M0001 For CLI AB1234 PAN ABCDE1234F PC PARTICIPANT "))
        << ::testing::PrintToString(ShownLines());
    EXPECT_EQ(ApplicationLogText().find("ABCDE1234F"), std::string::npos);
}

TEST_F(SpreadAnswersTest, CancellationNotesOfSpreadsAndCombinations) {
    // 60 of an IOC spread of 100 trade against a resting spread; the rest is cancelled.
    const double resting = Send(Spread(2, 60, 5), 2124);
    ASSERT_NE(resting, 0);
    const double ioc = Send(Spread(1, 100, 5, 0, 1, true), 2130);
    ASSERT_NE(ioc, 0);
    ASSERT_TRUE(PumpUntil([&] { return !Record("Remaining Quantity 40 Cancelled by System.\t", 1).empty(); }))
        << ::testing::PrintToString(ShownLines());
    EXPECT_TRUE(host.SpreadOrderNumbers().empty());
    // The system's notes: "Order Cancelled by System - " keeps its blank, the note goes on the next
    // line, and the record's line count makes room for it.
    struct Note {
        const char* name;
        int16_t code;
        int16_t error;
        std::string endsLine;
        std::string nextLine;  // shown only when the line count makes room for it
    } notes[] = {
        {"self trade on a spread", 2130, 17071, "Order Cancelled by System - ", "\t\tThe Order could have resulted in self trade\t"},
        {"algorithm disabled on a 2L", 2131, 16736, "  ORDER " + NumberText(ioc) + "  Order Cancelled by System - ",
         "\t\tOrder cancelled as Algo ID is disabled by the Exchange\tOrder Cancelled By Trader."},
        {"LPP on a 2L", 2131, 17070, "  ORDER " + NumberText(ioc) + "  Order Cancelled by System - ",
         "\t\tOrder price is beyond LPP limit.\t"},
    };
    for (const Note& note : notes) {
        SCOPED_TRACE(note.name);
        Resend(2130, [&](Bytes& m) {
            WriteBE16(m.data() + 10, static_cast<uint16_t>(note.code));
            WriteBE16(m.data() + 12, static_cast<uint16_t>(note.error));
            m[164] = orderreq::kFlagDay;
        });
        ASSERT_TRUE(PumpUntil([&] { return Shows(note.nextLine); })) << ::testing::PrintToString(ShownLines());
        const std::vector<std::string> lines = ShownLines();
        const auto next = std::find(lines.begin(), lines.end(), note.nextLine);
        ASSERT_NE(next, lines.begin());
        const std::string& before = *(next - 1);
        EXPECT_EQ(before.substr(before.size() - std::min(before.size(), note.endsLine.size())), note.endsLine);
    }
    // A combination's cancellation is one line, and the count says so.
    const size_t before = CallsOf(2131).size();
    const double twoLegs = Send(Combination({{1, 10000}, {2, 10050}}, 100), 2131);
    ASSERT_TRUE(PumpUntil([&] { return CallsOf(2131).size() > before; }));
    const RowCall cancelled = CallsOf(2131).back();
    EXPECT_EQ(cancelled.what, "spread " + std::to_string(static_cast<int>(SpreadRowKind::Cancelled)));
    EXPECT_EQ(cancelled.spread.dOrderNumber, twoLegs);
    EXPECT_EQ(cancelled.spread.iOrderType, 2);
}

// The words of each spread answer, exact to the blank and tab: the host's confirmation of a spread
// the dealer sent, resent on the channel as the host would send each other answer (a number of its
// own per case, so each record is found by its head).
TEST_F(SpreadAnswersTest, WordsOfEachSpreadAnswerFromTheExchangesCodes) {
    ASSERT_NE(Send(Spread(1, 100, 5), 2124), 0);
    const Bytes base = Own(2124).back();
    const std::string legsAnd = "Buy " + LegText(0) + Expiry(0) + "  N   AND   Sell  " + LegText(1);
    const std::string legs = "Buy " + LegText(0) + Expiry(0) + "  N    Sell  " + LegText(1);
    auto terms = [&](const std::string& validity, const std::string& client) {
        return "\t\t" + Expiry(1) + "  N Qty 100  PD at 0.05 " + validity + "  For 25   M0001 " + client + "PC PARTICIPANT ";
    };
    const std::string cli = "For CLI ";
    auto flags = [](Bytes& m, uint16_t f) {
        m[164] = static_cast<uint8_t>(f & 0xFF);
        m[165] = static_cast<uint8_t>(f >> 8);
    };
    auto text = [](Bytes& m, size_t at, const std::string& t, size_t width) {
        std::string padded = t;
        padded.resize(width, ' ');
        std::memcpy(m.data() + at, padded.data(), width);
    };
    struct Case {
        const char* name;
        int16_t code;
        int16_t error;
        int16_t reason;
        std::function<void(Bytes&)> edit;
        std::vector<std::string> lines;  // from the first; the head line's start is "<head>"
    };
    const std::string head = "<head>";
    const Case cases[] = {
        {"good for five days", 2124, 0, 0,
         [&](Bytes& m) { flags(m, 0), WriteBE32(m.data() + 148, 5); },
         {legsAnd, terms("GTD  5 DAYS", cli), head + "CONFIRMED\t"}},
        {"good for one day", 2124, 0, 0,
         [&](Bytes& m) { flags(m, 0), WriteBE32(m.data() + 148, 1); },
         {legsAnd, terms("GTD  1 DAY", cli), head + "CONFIRMED\t"}},
        {"good till a date", 2124, 0, 0,
         [&](Bytes& m) { flags(m, 0), WriteBE32(m.data() + 148, static_cast<uint32_t>(futures[0].expiry)); },
         {legsAnd, terms("GTD " + Expiry(0), cli), head + "CONFIRMED\t"}},
        {"the member's own account under its broker id: no client words", 2124, 0, 0,
         [&](Bytes& m) { WriteBE16(m.data() + 214, 0), text(m, 106, "M0001", 10); },
         {legsAnd, terms("DAY", ""), head + "CONFIRMED\t"}},
        {"an own account of another id", 2124, 0, 0,
         [&](Bytes& m) { WriteBE16(m.data() + 214, 0), text(m, 106, "AB1234", 10); },
         {legsAnd, terms("DAY", "For CLI AB1234 "), head + "CONFIRMED\t"}},
        {"a modification's echo", 2119, 0, 0, [](Bytes&) {}, {legs, terms("DAY", cli), head + "CFO REQUESTED\t"}},
        {"a cancellation refused: the contract's market", 2127, 16387, 0, [](Bytes&) {},
         {legs, terms("DAY", cli), head + "CAN request rejected - Contract not allowed to trade in NORMAL Market "}},
        {"a modification refused: no reason beside an invalid symbol", 2133, 16012, 9, [](Bytes&) {},
         {legs, terms("DAY", cli), head + "CFO request rejected - Invalid Symbol/Series. "}},
        {"an order refused: the reason, then the error", 2154, 17177, 9, [](Bytes&) {},
         {legs, terms("DAY", cli), head + "CAN request rejected - PARTICIPANT Invalid PAN Id. "}},
        {"an order refused for its algorithm: no map text", 2154, 16735, 9, [](Bytes&) {},
         {legs, terms("DAY", cli), head + "CAN request rejected - Order rejected as Algo ID disabled by the Exchange "}},
        {"an order refused for the rate: no reason, no market", 2154, 16418, 9, [](Bytes&) {},
         {legs, terms("DAY", cli), head + "CAN request rejected - Rate Exceeded. "}},
        {"an IOC spread cancelled whole by the system", 2130, 16388, 0,
         [&](Bytes& m) { flags(m, orderreq::kFlagIoc); },
         {legs, terms("IOC", cli), head + "Order Cancelled by System.\t"}},
        {"the algorithm disabled: four lines, the exchange's cancellation", 2130, 16736, 0,
         [](Bytes& m) { m[46] = 'C'; },
         {legs, terms("DAY", cli), head + "Order Cancelled by System - ",
          "\t\tOrder cancelled as Algo ID is disabled by the Exchange\tOrder Cancelled by Exchange.\t"}},
        {"modified by the exchange: no full stop", 2136, 0, 0, [](Bytes& m) { m[46] = 'C'; },
         {legs, terms("DAY", cli), head + "Order Modified By Exchange\t"}},
        {"modified by the trader", 2136, 0, 0, [](Bytes&) {},
         {legs, terms("DAY", cli), head + "Order Modified by Trader.\t"}},
    };
    double number = WireDouble(base.data(), 98) + 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        number += 1;
        Bytes m = base;
        c.edit(m);
        WriteBE16(m.data() + 10, static_cast<uint16_t>(c.code));
        WriteBE16(m.data() + 12, static_cast<uint16_t>(c.error));
        WriteBE16(m.data() + 48, static_cast<uint16_t>(c.reason));
        uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        for (int i = 0; i < 8; ++i) m[98 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        ASSERT_TRUE(host.SendHostMessage(m));
        const std::string headText = "\t\tRe:SPREAD NOTE SellSpread ORDER " + NumberText(number) + "   ";
        std::vector<std::string> shown;
        ASSERT_TRUE(PumpUntil([&] {
            const std::vector<std::string> lines = ShownLines();
            const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(headText, 0) == 0; });
            if (at == lines.end() || at - lines.begin() < 2 || lines.end() - at < static_cast<long>(c.lines.size()) - 2) return false;
            shown.assign(at - 2, at - 2 + static_cast<long>(c.lines.size()));
            return true;
        })) << ::testing::PrintToString(ShownLines());
        shown[0] = shown[0].size() > 18 ? shown[0].substr(18) : std::string();
        std::vector<std::string> expected = c.lines;
        expected[2].replace(0, head.size(), headText);
        EXPECT_EQ(shown, expected);
    }
}

// What the spread rows keep of the host's answers: each case a host answer as sent, or changed
// where the host never sends the case, resent on the channel.
TEST_F(SpreadAnswersTest, SpreadAnswersBecomeTheLocalSpreadRow) {
    const double sellFirst = Send(Spread(2, 100, 5), 2124);
    ASSERT_NE(sellFirst, 0);
    ASSERT_TRUE(PumpUntil([&] { return CallsOf(2124).size() == 1; }));
    const Bytes confirmed = Own(2124).back();
    const int32_t entered = static_cast<int32_t>(ReadBE32(confirmed.data() + 152));
    struct Case {
        const char* name;
        int16_t code;
        std::function<void(Bytes&)> edit;
        std::function<void(const ldb_spd_order_info&)> check;
    };
    const Case cases[] = {
        {"a confirmation as sent: one leg pair, the buy second leg's difference negated, times from the message", 2124,
         [](Bytes&) {},
         [&](const ldb_spd_order_info& r) {
             EXPECT_EQ(r.iOrderType, 1);
             EXPECT_EQ(r.lSpreadPrice, -5);
             EXPECT_EQ(r.lEntryDateTime, entered);
             EXPECT_EQ(r.lFirstEntryTime, entered);
             EXPECT_EQ(r.cTermsCharB, '0');
             EXPECT_EQ(GetSpreadLeg(r, 1).iBuySell, 1);
             EXPECT_EQ(GetSpreadLeg(r, 1).lQuantities[2], 100);
             EXPECT_STREQ(r.cAccountNumber, "CLIAB12");
             EXPECT_EQ(r.iProClient, 1);
         }},
        {"IOC and DAY both set: IOC", 2124, [](Bytes& m) { m[164] |= orderreq::kFlagIoc; },
         [](const ldb_spd_order_info& r) { EXPECT_EQ(r.cTermsCharB, '1'); }},
        {"a second leg that sells keeps the difference as it is", 2124,
         [](Bytes& m) { WriteBE16(m.data() + 360, 2); },
         [](const ldb_spd_order_info& r) { EXPECT_EQ(r.lSpreadPrice, 5); }},
        {"a 2L confirmation: two legs", 2125, [](Bytes& m) { WriteBE16(m.data() + 10, 2125); },
         [](const ldb_spd_order_info& r) { EXPECT_EQ(r.iOrderType, 2); }},
        {"a 2L cancellation takes both times from the stored row", 2131,
         [](Bytes& m) {
             WriteBE16(m.data() + 10, 2131);
             WriteBE32(m.data() + 152, 7);
         },
         [&](const ldb_spd_order_info& r) {
             EXPECT_EQ(r.iOrderType, 2);
             EXPECT_EQ(r.lEntryDateTime, entered);
             EXPECT_EQ(r.lFirstEntryTime, entered);
         }},
        {"a modification keeps the stored entry and takes the message's time", 2136,
         [](Bytes& m) {
             WriteBE16(m.data() + 10, 2136);
             WriteBE32(m.data() + 152, 7);
         },
         [&](const ldb_spd_order_info& r) {
             EXPECT_EQ(r.lEntryDateTime, entered);
             EXPECT_EQ(r.lFirstEntryTime, 7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = CallsOf(c.code).size();
        Bytes m = confirmed;
        c.edit(m);
        ASSERT_TRUE(host.SendHostMessage(m));
        ASSERT_TRUE(PumpUntil([&] { return CallsOf(c.code).size() > before; }));
        c.check(CallsOf(c.code).back().spread);
    }
}

// A 2L order fills both legs against other members' orders; each trade comes off its leg, the
// row is written once per trade, and the second leg's fill leaves nothing: status 4.
TEST_F(SpreadAnswersTest, TradesComeOffTheirLegsAndAFullyTradedCombinationHasStatusFour) {
    ASSERT_NE(Other(0, 2, 100, 10000), 0);
    ASSERT_NE(Other(1, 1, 100, 10050), 0);
    const size_t tradesBefore = Own(2222).size();
    const double number = Send(Combination({{1, 10000}, {2, 10050}}, 100), 2125);
    ASSERT_NE(number, 0);
    ASSERT_TRUE(PumpUntil([&] { return Own(2222).size() == tradesBefore + 2; }));
    std::vector<RowCall> fills;
    ASSERT_TRUE(PumpUntil([&] {
        fills.clear();
        for (const RowCall& c : CSpreadRowStore::Calls())
            if (c.what == "trade" && WireDouble(c.message.data(), 40) == number) fills.push_back(c);
        return fills.size() == 2;
    }));
    for (const RowCall& f : fills) {
        EXPECT_EQ(f.fillStatus, 0);
        EXPECT_EQ(f.legCount, 2);
    }
    const ldb_spd_order_info row = StoredSpread(number);
    EXPECT_EQ(row.iOrderTradeStatus, 4);
    EXPECT_EQ(GetSpreadLeg(row, 0).lQuantities[2], 0);
    EXPECT_EQ(GetSpreadLeg(row, 1).lQuantities[2], 0);
    // The second leg's fill number is the last one, the first leg's is cleared.
    EXPECT_EQ(GetSpreadLeg(row, 0).lLastFillNumber, -1);
    EXPECT_EQ(GetSpreadLeg(row, 1).lLastFillNumber, static_cast<int32_t>(ReadBE32(Own(2222).back().data() + 96)));
    EXPECT_EQ(GetSpreadLeg(row, 1).lLastFillQty, 100);
}

// A trade of a spread order whose contract is none of its legs: the stored row stays as it was,
// no superseded row is left without its successor, and the spread rows are free to write.
TEST_F(SpreadAnswersTest, AFillThatFindsNoLegChangesNothingAndHoldsNoLock) {
    ASSERT_NE(Other(0, 2, 100, 10000), 0);
    ASSERT_NE(Other(1, 1, 100, 10050), 0);
    const size_t tradesBefore = Own(2222).size();
    const double number = Send(Combination({{1, 10000}, {2, 10050}}, 100), 2125);
    ASSERT_TRUE(PumpUntil([&] { return Own(2222).size() == tradesBefore + 2; }));
    ASSERT_TRUE(PumpUntil([&] {
        const ldb_spd_order_info r = StoredSpread(number);
        return r.iOrderTradeStatus == 4;
    }));
    const ldb_spd_order_info before = StoredSpread(number);
    // The first leg's trade again, on a contract of no leg (another expiry), under a new fill.
    Bytes trade = Own(2222)[tradesBefore];
    WriteBE32(trade.data() + 152, futures[0].expiry + 86400);
    WriteBE32(trade.data() + 96, 99999);
    ASSERT_TRUE(host.SendHostMessage(trade));
    ASSERT_TRUE(PumpUntil([&] { return !TradeCallOf(99999).what.empty(); }));
    EXPECT_EQ(TradeCallOf(99999).fillStatus, kRowNotStored);
    const ldb_spd_order_info after = StoredSpread(number);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(gApp.m_pDB->LDBRecLock(ldbrec::kSpreadOrder, "w", 1), 0);
    EXPECT_EQ(gApp.m_pDB->LDBRecFree(ldbrec::kSpreadOrder, 1), 0);
}

// The spread outstanding-orders window hears of cancellations of its own leg pair only; the
// multi-leg window gets a copy of a spread refused for entry.
TEST_F(SpreadAnswersTest, TheSpreadWindowHearsOfItsOwnLegsAndTheMultiLegWindowOfARefusal) {
    OpenStandIns();
    if (HasFatalFailure()) return;
    details->legs = {futures[0].token, futures[1].token};
    auto cancel = [&](double number, int first, int second) {
        MULTI_LEG_ORDER o = Spread(1, 100, 5, first, second);
        o.lAction = 1;
        o.dOrderNumber = number;
        return Send(o, 2130);
    };
    const double own = Send(Spread(1, 100, 5, 0, 1), 2124);
    const double other = Send(Spread(1, 100, 5, 0, 2), 2124);
    ASSERT_EQ(cancel(other, 0, 2), other);
    ASSERT_EQ(cancel(own, 0, 1), own);
    ASSERT_TRUE(PumpUntil([&] { return !details->notices.empty(); }));
    platform::PumpMessages();
    EXPECT_EQ(details->notices, (std::vector<std::pair<int, double>>{{2130, own}}));
    // Both rows were marked cancelled all the same.
    EXPECT_EQ(CallsOf(2130).size(), 2u);
    // A refused cancellation of its leg pair is its notice too (the order is gone at the host).
    MULTI_LEG_ORDER again = Spread(1, 100, 5, 0, 1);
    again.lAction = 1;
    again.dOrderNumber = own;
    ASSERT_EQ(Send(again, 2127), own);
    ASSERT_TRUE(PumpUntil([&] { return details->notices.size() == 2; }));
    EXPECT_EQ(details->notices.back(), (std::pair<int, double>{2127, own}));

    host.ScriptOrderRefusal(2100, {16607, 0, 1});
    const double refused = Send(Spread(1, 100, 5), 2154);
    ASSERT_TRUE(PumpUntil([&] { return !multiLeg->received.empty(); }));
    ASSERT_EQ(multiLeg->received.size(), 1u);
    EXPECT_EQ(multiLeg->received[0].first, 2154);
    const Bytes sent = Own(2154).back();
    ASSERT_EQ(multiLeg->received[0].second.size(), 480u);
    EXPECT_EQ(Bytes(multiLeg->received[0].second.begin() + 40, multiLeg->received[0].second.end()),
              Bytes(sent.begin() + 40, sent.begin() + 480));
    EXPECT_EQ(WireDouble(multiLeg->received[0].second.data(), 98), refused);
    // The row of the refusal went first, then the line.
    const std::vector<RowCall> rows = CallsOf(2154);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].what, "spread " + std::to_string(static_cast<int>(SpreadRowKind::Rejected)));
    ASSERT_TRUE(PumpUntil([&] { return !Record("CAN request rejected - ", 1).empty(); }));
}

}  // namespace
