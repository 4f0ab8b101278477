// Trade cancellation (5440) and modification (5445) requests of dealer 25's trade at the test host:
// the bytes the host receives, in both contract key forms, from the order helper's builders; and the
// host's answers when it approves and when it refuses, taken by the trade handlers.
#include <gtest/gtest.h>

#include <string>

#include "tests/orders/trade_fixture.h"

using namespace orderstest;
using testhost::Bytes;

namespace {

class TradeRequestTest : public TradeHostTest {
protected:
    void SetUp() override {
        TradeHostTest::SetUp();
        if (HasFatalFailure()) return;
        trade = Trade(100, "CLIENT1");
        fill = Be32(trade, 96);
        host.ClearReceived();
    }

    // The trade as the trade window fills it from the dealer's trade: the buyer is the dealer,
    // the seller user 7 of M0002.
    ORDER_INFO TradeRecord(int16_t action) const {
        ORDER_INFO t = FuturesOrder();
        t.nAction = action;
        t.lTradeNumber = fill;
        t.lTradeQuantity = 100;
        t.lTradePrice = 10000;
        t.iTradeSide = 1;
        Put(t.cTradeText1, "M0001");
        Put(t.cTradeText2, "M0002");
        Put(t.cAccountNumber, "CLIENT1");
        Put(t.cOpAccountNumber, "OTHER01");
        Put(t.cTradeParticipant1, "");
        Put(t.cTradeParticipant2, "");
        Put(t.cTraderId, "25");
        Put(t.cTradePan1, "ABCDE1234F");
        t.cOpenClose = 'O';
        t.cCoverUncover = 'U';
        t.cTradeChar1 = 'C';
        t.cTradeChar2 = 'V';
        return t;
    }

    // The request the action names, as the trade record hands it to the helper.
    static int Send(const ORDER_INFO& t, const ORDER_INFO& asItWas, bool fullKey) {
        COTHostHelperFO* helper = COTHostHelperFO::Get();
        if (t.nAction == 2) return fullKey ? helper->SendTradeCxlRequest(t) : helper->SendTradeCxlRequestNoExpiry(t);
        return fullKey ? helper->SendTradeModRequest(t, asItWas) : helper->SendTradeModRequestNoExpiry(t, asItWas);
    }

    // The trade requests the host has received so far.
    std::vector<Bytes> TradeRequests() const {
        std::vector<Bytes> out;
        for (const auto& f : host.Received())
            if (f.Code() == 5440 || f.Code() == 5445) out.push_back(f.body);
        return out;
    }
    // The codes the host sent dealer 25 since `from` of its order messages.
    std::vector<int16_t> CodesSince(size_t from) const {
        std::vector<int16_t> codes;
        const auto all = host.OrderMessages();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].userId == 25) codes.push_back(all[i].Code());
        return codes;
    }

    Bytes trade;
    int32_t fill = 0;
};

}  // namespace

// Every field at its offset, in the four forms: full and wildcard key, cancellation and
// modification.
TEST_F(TradeRequestTest, BothRequestsInBothKeyFormsAtTheirRawOffsets) {
    struct Case {
        const char* name;
        int16_t action;  // 2 cancel, 1 modify
        bool fullKey;
    } cases[] = {{"cancellation", 2, true},
                 {"cancellation without expiry", 2, false},
                 {"modification", 1, true},
                 {"modification without expiry", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.ClearReceived();
        ORDER_INFO asItWas = TradeRecord(c.action);
        ORDER_INFO t = asItWas;
        Put(t.cQuantity, "60");
        Put(t.cInstrumentName, "OPTSTK");  // six characters: no terminator
        Put(t.cSymbol, "Q");
        Put(t.cStrikePrice, "1234.50");
        Put(t.cOptionType, "CE");
        ASSERT_EQ(Send(t, asItWas, c.fullKey), 1);
        ASSERT_TRUE(PumpUntil([&] { return !TradeRequests().empty(); }));
        const Bytes r = TradeRequests().front();
        ASSERT_EQ(r.size(), 234u);
        const bool modify = c.action == 1;

        EXPECT_EQ(Be16(r, 10), modify ? 5445 : 5440);
        EXPECT_EQ(Be16(r, 38), 234);
        EXPECT_EQ(Bytes(r.begin(), r.begin() + 10), Bytes(10, 0));  // no symbol in the header
        EXPECT_EQ(Be16(r, 12), 0);
        EXPECT_EQ(Be32(r, 40), 0);
        EXPECT_EQ(Chars(r, 44, 6), "OPTSTK");
        EXPECT_EQ(Chars(r, 50, 10), "Q         ");
        if (c.fullKey) {
            EXPECT_EQ(Be32(r, 60), CUtility::ExpiryTextToSeconds(t.cExpiryDate));
            EXPECT_EQ(Be32(r, 64), 123450);
            EXPECT_EQ(Chars(r, 68, 2), "CE");
        } else {
            EXPECT_EQ(ReadBE32(r.data() + 60), 0xFFFFFFFFu);
            EXPECT_EQ(ReadBE32(r.data() + 64), 0xFFFFFFFFu);
            EXPECT_EQ(Chars(r, 68, 2), "XX");
        }
        EXPECT_EQ(Be16(r, 70), 0);
        EXPECT_EQ(Be32(r, 72), fill);
        EXPECT_EQ(Be32(r, 76), 100);  // the trade's own quantity
        EXPECT_EQ(Be32(r, 80), 10000);
        EXPECT_EQ(r[84], 'L');
        EXPECT_EQ(r[85], 'O');
        EXPECT_EQ(Be32(r, 86), modify ? 60 : 0);
        EXPECT_EQ(Chars(r, 90, 10), "M0001M0002");
        EXPECT_EQ(Be32(r, 100), 25);
        EXPECT_EQ(r[104], '1');
        EXPECT_EQ(r[105], 'C');
        EXPECT_EQ(Chars(r, 106, 20), "CLIENT1   OTHER01   ");
        EXPECT_EQ(Chars(r, 126, 24), std::string(24, ' '));
        EXPECT_EQ(r[150], 'U');
        EXPECT_EQ(r[151], 'V');
        EXPECT_EQ(Be16(r, 152), 0);
        if (c.fullKey) {
            // A PAN beginning with NUL goes as blanks.
            EXPECT_EQ(Chars(r, 154, 20), "ABCDE1234F          ");
            EXPECT_EQ(Chars(r, 174, 60), std::string(60, ' '));
        } else {
            EXPECT_EQ(Bytes(r.begin() + 154, r.end()), Bytes(80, 0));
        }
    }
}

// A modification records which fields of the asking sides it changes, under the trade number,
// before it goes.
TEST_F(TradeRequestTest, AModificationRecordsItsMarksBeforeItGoes) {
    ORDER_INFO asItWas = TradeRecord(1);
    asItWas.iTradeSide = 3;
    ORDER_INFO t = asItWas;
    Put(t.cAccountNumber, "CLIENT2");  // 0x01
    t.cTradeChar2 = 'U';               // 0x80
    ASSERT_EQ(Send(t, asItWas, false), 1);
    uint8_t marks = 0;
    ASSERT_TRUE(gApp.m_TradeChangeMap.Take(fill, &marks));
    EXPECT_EQ(marks, 0x81);
    // A cancellation after it is the host's second request; it records no marks.
    t.nAction = 2;
    ASSERT_EQ(Send(t, asItWas, true), 1);
    EXPECT_FALSE(gApp.m_TradeChangeMap.Lookup(fill, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return TradeRequests().size() >= 2; }));
    const std::vector<Bytes> sent = TradeRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Be16(sent[0], 10), 5445);
    EXPECT_EQ(Be16(sent[1], 10), 5440);
}

// The host's answers: approved, the echo, the notice and the result; refused, the echo and the
// refusal. Each reaches its trade handler: the row writer has the results, the modification's
// echo takes the marks the request left, and the refusal's line carries the host's reason.
TEST_F(TradeRequestTest, TheHostApprovesOrRefusesAndTheHandlersTakeItsAnswers) {
    struct Case {
        const char* name;
        int16_t action;
        int16_t side;
        bool refuse;
        std::vector<int16_t> codes;
    } cases[] = {
        {"cancellation by both, refused", 2, 3, true, {5442, 2286}},
        {"modification by the buyer, approved", 1, 1, false, {5446, 5566, 2287}},
        {"modification by both, refused", 1, 3, true, {5447, 2288}},
        // Last: once cancelled, the trade takes no other request.
        {"cancellation by the buyer, approved", 2, 1, false, {5441, 5561, 2282}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refuse) host.ScriptOrderRefusal(c.action == 1 ? 5445 : 5440, {c.action == 1 ? int16_t{16690} : int16_t{0}});
        ORDER_INFO asItWas = TradeRecord(c.action);
        asItWas.iTradeSide = c.side;
        ORDER_INFO t = asItWas;
        Put(t.cQuantity, "40");
        Put(t.cAccountNumber, "CLIENT2");
        const size_t from = host.OrderMessages().size();
        ASSERT_EQ(Send(t, asItWas, true), 1);
        ASSERT_TRUE(PumpUntil([&] { return CodesSince(from).size() >= c.codes.size(); }));
        EXPECT_EQ(CodesSince(from), c.codes);

        const auto all = host.OrderMessages();
        std::vector<Bytes> answers;
        for (size_t i = from; i < all.size(); ++i) answers.push_back(all[i].msg);
        for (const Bytes& a : answers) EXPECT_EQ(Be32(a, a.size() == 234 ? 72 : 96), fill);
        const Bytes& last = answers.back();
        storeCalls.clear();
        for (const Bytes& a : answers) Dispatch(a);
        ASSERT_EQ(storeCalls.size(), 1u);
        EXPECT_EQ(storeCalls[0].code, c.codes.back());
        if (c.action == 1) {
            // The echo read the marks the request recorded.
            EXPECT_FALSE(gApp.m_TradeChangeMap.Lookup(fill, nullptr));
            if (!c.refuse) {
                EXPECT_EQ(Be32(answers[1], 86), 40);    // 5566's new quantity
                EXPECT_EQ(Be32(last, 168), 40);         // 2287's
                EXPECT_EQ(Chars(last, 58, 10), "CLIENT2   ");
                EXPECT_EQ(Chars(last, 172, 10), "CLIENT1   ");
            } else {
                EXPECT_EQ(Be16(last, 12), 16690);
                const std::string reason = LookupHostText(processor->GetErrorTexts(), 16690);
                EXPECT_EQ(Dispatch(last).Line(1), "\t\t" + reason);
            }
        } else if (c.refuse) {
            EXPECT_EQ(Dispatch(last).Line(1).find("Trade CXL request rejected.  by the Exchange."), 2u + 5u);
        }
    }
    // A trade the dealer does not have comes back refused in its echo.
    ORDER_INFO unknown = TradeRecord(2);
    unknown.lTradeNumber = fill + 1000;
    const size_t from = host.OrderMessages().size();
    ASSERT_EQ(Send(unknown, unknown, true), 1);
    ASSERT_TRUE(PumpUntil([&] { return !CodesSince(from).empty(); }));
    const Bytes echo = host.OrderMessages()[from].msg;
    EXPECT_EQ(Be16(echo, 10), 5441);
    EXPECT_EQ(Be16(echo, 12), testhost::kInquiryErrorNotFound);
    EXPECT_TRUE(host.OrderFaults().empty());
}
