// Orders of a logged-on dealer against the test host's books: the real logon, the order helper's
// real requests on the real interactive channel, and the host's answers where the terminal
// receives them, routed by transaction code to the message server's thread handler (a recording
// stand-in of type 27). The other side of a trade is another member's order placed on the host.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include <QElapsedTimer>

#include "net/netmessages.h"
#include "orders/order.h"
#include "session/windowtypes.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "tests/orders/order_host_fixture.h"

using namespace orderstest;
using testhost::Bytes;

namespace {

constexpr int32_t kOtherUser = 7;

class OrderMatchingEndToEnd : public OrderHostTest {
protected:
    void SetUp() override {
        OrderHostTest::SetUp();
        if (HasFatalFailure()) return;
        // The host checks orders against the contracts the terminal loaded.
        testhost::HostMarket market;
        market.contracts = m_market.contracts;
        host.SetMarket(market);
        ASSERT_EQ(gApp.RegisterWindow(WT_MESSAGE_SERVER_THREAD_HANDLER, &server), 0);
    }
    void TearDown() override {
        gApp.UnregisterWindow(WT_MESSAGE_SERVER_THREAD_HANDLER, &server);
        OrderHostTest::TearDown();
    }

    // Through the order helper, as the order model hands it a validated order.
    static int Send(const ORDER_INFO& order, const ORDER_INFO* fetched = nullptr) {
        return Helper().SendOrderRequest(&order, fetched);
    }
    ORDER_INFO Limit(int16_t side, int32_t quantity, const char* price) const {
        ORDER_INFO o = FuturesOrder();
        o.iBuySell = side;
        Put(o.cQuantity, std::to_string(quantity));
        Put(o.cPrice, price);
        return o;
    }
    // A modification or cancellation of an order the host confirmed, as the lookup fetches it.
    static ORDER_INFO FetchedFrom(const Bytes& confirmed) {
        ORDER_INFO old{};
        old.dOrderNumber = Number(confirmed, 98);
        old.lEntryDateTime = static_cast<int32_t>(ReadBE32(confirmed.data() + 152));
        old.lLastModified = static_cast<int32_t>(ReadBE32(confirmed.data() + 160));
        std::strcpy(old.cBranchId, "1");
        std::strcpy(old.cTraderId, "25");
        return old;
    }
    double Other(int16_t side, int32_t volume, int32_t price, const char* broker = "M0002") {
        testhost::OrderSpec s;
        s.token = Futures().token;
        s.side = side;
        s.volume = volume;
        s.price = price;
        s.userId = kOtherUser;
        s.brokerId = broker;
        return host.PlaceOrder(s);
    }

    // The order and trade answers the terminal received, in order (header in host order).
    std::vector<Bytes> Answers() const {
        std::vector<Bytes> out;
        for (const RecordedMsg& r : server.received)
            if (r.msg == WM_HOST_DATA && r.data.size() >= 40) out.emplace_back(r.data.begin(), r.data.end());
        return out;
    }
    std::vector<int16_t> Codes(size_t from = 0) const {
        std::vector<int16_t> codes;
        const auto all = Answers();
        for (size_t i = from; i < all.size(); ++i) codes.push_back(HostField16(all[i].data(), 10));
        return codes;
    }
    // Waits for n answers in all, and a moment more for any that should not come.
    bool WaitForAnswers(size_t n) {
        const bool got = PumpUntil([&] { return Answers().size() >= n; });
        QElapsedTimer t;
        t.start();
        PumpUntil([&] { return t.elapsed() > 150; });
        return got;
    }
    Bytes Last(int16_t code) const {
        const auto all = Answers();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (HostField16(it->data(), 10) == code) return *it;
        ADD_FAILURE() << "no " << code;
        return Bytes(316, 0);
    }
    static double Number(const Bytes& m, size_t at) { return std::bit_cast<double>(ReadBE64(m.data() + at)); }
    static int32_t I32(const Bytes& m, size_t at) { return static_cast<int32_t>(ReadBE32(m.data() + at)); }

    CRecordingWnd server;
};

}  // namespace

TEST_F(OrderMatchingEndToEnd, ACrossingBuyIsEchoedConfirmedAndTradedAndBothOfTheDealersSidesHearOfIt) {
    ASSERT_EQ(Send(Limit(2, 100, "100.00")), 1);
    ASSERT_TRUE(WaitForAnswers(2));
    EXPECT_EQ(Codes(), (std::vector<int16_t>{2001, 2073}));
    const double sell = Number(Last(2073), 98);

    ASSERT_EQ(Send(Limit(1, 100, "100.05")), 1);
    ASSERT_TRUE(WaitForAnswers(6));
    EXPECT_EQ(Codes(2), (std::vector<int16_t>{2001, 2073, 2222, 2222}));
    const auto answers = Answers();
    const double buy = Number(answers[3], 98);
    EXPECT_GT(I32(answers[3], 152), 0);  // entry time
    // Each side's record names its own order and the other as the counter order.
    EXPECT_EQ(Number(answers[4], 40), buy);
    EXPECT_EQ(Number(answers[4], 118), sell);
    EXPECT_EQ(Number(answers[5], 40), sell);
    EXPECT_EQ(Number(answers[5], 118), buy);
    EXPECT_EQ(I32(answers[4], 100), 100);
    EXPECT_EQ(I32(answers[4], 104), 10000);  // at the resting order's price
    EXPECT_EQ(HostField16(answers[4].data(), 38), 296);
    EXPECT_TRUE(host.OrderFaults().empty());
}

TEST_F(OrderMatchingEndToEnd, APartialFillRestsAndTwoOrdersAtOnePriceTradeInTimeOrder) {
    const double first = Other(2, 50, 10000);
    Other(2, 50, 10000, "M0003");
    ASSERT_EQ(Send(Limit(1, 50, "100.00")), 1);
    ASSERT_TRUE(WaitForAnswers(3));
    EXPECT_EQ(Codes(), (std::vector<int16_t>{2001, 2073, 2222}));
    EXPECT_EQ(Number(Last(2222), 118), first);

    // 150 against the 50 left: the rest rests.
    ASSERT_EQ(Send(Limit(1, 150, "100.00")), 1);
    ASSERT_TRUE(WaitForAnswers(6));
    EXPECT_EQ(Codes(3), (std::vector<int16_t>{2001, 2073, 2222}));
    EXPECT_EQ(I32(Last(2222), 78), 100);  // remaining after the trade
    const auto book = host.BookOrders(Futures().token);
    ASSERT_EQ(book.size(), 1u);
    EXPECT_EQ(book[0].userId, 25);
    EXPECT_EQ(book[0].remaining, 100);
}

TEST_F(OrderMatchingEndToEnd, TheUnfilledRestOfAnIocOrderIsCancelled) {
    Other(2, 50, 10000);
    ORDER_INFO ioc = Limit(1, 100, "100.00");
    ioc.iValidity = 2;
    ASSERT_EQ(Send(ioc), 1);
    ASSERT_TRUE(WaitForAnswers(4));
    EXPECT_EQ(Codes(), (std::vector<int16_t>{2001, 2073, 2222, 2075}));
    const Bytes cancelled = Last(2075);
    EXPECT_EQ(I32(cancelled, 128), 50);   // the rest that went
    EXPECT_EQ(I32(cancelled, 132), 100);  // of the volume
    EXPECT_EQ(cancelled[164] & 0x02, 0x02);
    EXPECT_TRUE(host.BookOrders(Futures().token).empty());
}

TEST_F(OrderMatchingEndToEnd, ARestingOrderIsModifiedAndCancelledAndATradedOneCannotBe) {
    ASSERT_EQ(Send(Limit(1, 100, "99.50")), 1);
    ASSERT_TRUE(WaitForAnswers(2));
    const ORDER_INFO fetched = FetchedFrom(Last(2073));

    ORDER_INFO change = Limit(1, 150, "99.75");
    change.nAction = 3;
    ASSERT_EQ(Send(change, &fetched), 1);
    ASSERT_TRUE(WaitForAnswers(4));
    EXPECT_EQ(Codes(2), (std::vector<int16_t>{2041, 2074}));
    EXPECT_EQ(Number(Last(2074), 98), fetched.dOrderNumber);
    EXPECT_EQ(I32(Last(2074), 140), 9975);
    EXPECT_EQ(I32(Last(2074), 128), 150);

    // Cancelled from the order as modified: a cancellation made from an older state is refused.
    const ORDER_INFO modified = FetchedFrom(Last(2074));
    ORDER_INFO cancel = Limit(1, 150, "99.75");
    cancel.nAction = 4;
    ASSERT_EQ(Send(cancel, &modified), 1);
    ASSERT_TRUE(WaitForAnswers(6));
    EXPECT_EQ(Codes(4), (std::vector<int16_t>{2071, 2075}));
    EXPECT_EQ(I32(Last(2075), 128), 150);
    EXPECT_TRUE(host.BookOrders(Futures().token).empty());

    // Traded in full, then cancelled: refused.
    Other(2, 100, 10000);
    ASSERT_EQ(Send(Limit(1, 100, "100.00")), 1);
    ASSERT_TRUE(WaitForAnswers(9));
    const ORDER_INFO traded = FetchedFrom(Last(2073));
    ASSERT_EQ(Send(cancel, &traded), 1);
    ASSERT_TRUE(WaitForAnswers(11));
    EXPECT_EQ(Codes(9), (std::vector<int16_t>{2071, 2072}));
    EXPECT_EQ(HostField16(Last(2072).data(), 12), 16344);  // "The Order cannot be cancelled."
    EXPECT_TRUE(host.OrderFaults().empty());
}

TEST_F(OrderMatchingEndToEnd, AStopLossOrderTriggersWhenTheLastPriceReachesIt) {
    Other(2, 50, 10100);
    ORDER_INFO stop = Limit(1, 50, "101.00");
    stop.iBookType = 3;
    stop.iStopLossKind = 4;
    Put(stop.cTriggerPrice, "100.50");
    ASSERT_EQ(Send(stop), 1);
    ASSERT_TRUE(WaitForAnswers(2));
    EXPECT_EQ(Codes(), (std::vector<int16_t>{2081, 2073}));
    const double number = Number(Last(2073), 98);

    // Two other members trade at the trigger.
    Other(2, 50, 10050, "M0003");
    Other(1, 50, 10050);
    ASSERT_TRUE(WaitForAnswers(4));
    EXPECT_EQ(Codes(2), (std::vector<int16_t>{2212, 2222}));
    const Bytes trigger = Last(2212);
    EXPECT_EQ(Number(trigger, 40), number);
    EXPECT_EQ(trigger[166], '3');
    EXPECT_EQ(I32(Last(2222), 104), 10100);
}

TEST_F(OrderMatchingEndToEnd, AFrozenOrderIsApprovedThenConfirmed) {
    const int32_t freeze = Futures().freezeQuantity;
    ASSERT_GT(freeze, 0);
    const int32_t quantity = (freeze / Futures().regularLot + 1) * Futures().regularLot;
    ASSERT_EQ(Send(Limit(1, quantity, "100.00")), 1);
    ASSERT_TRUE(WaitForAnswers(2));
    EXPECT_EQ(Codes(), (std::vector<int16_t>{2001, 2170}));
    ASSERT_TRUE(host.ApproveFreeze(Number(Last(2170), 98)));
    ASSERT_TRUE(WaitForAnswers(4));
    EXPECT_EQ(Codes(2), (std::vector<int16_t>{2171, 2073}));
    EXPECT_EQ(host.BookOrders(Futures().token).at(0).remaining, quantity);
}
