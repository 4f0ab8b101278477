// The test host's answers to trade cancellation and modification requests (5440, 5445), read off
// the socket as the terminal reads them.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "tests/testhost/host_exchange.h"

using namespace testhost;
using namespace hosttest;

namespace {

constexpr int32_t kInquiryUser = 41;  // type 3 of M0001, added by the test

// A trade request of the buyer's side for one fill, as the terminal frames it.
Bytes TradeRequest(int16_t code, int32_t fill) {
    Bytes r = BuildHostMessage(code, 234);
    WriteBE32(r.data() + 72, static_cast<uint32_t>(fill));
    WriteBE32(r.data() + 76, 50);
    WriteBE32(r.data() + 86, code == 5445 ? 50 : 0);
    r[104] = '1';
    return r;
}

// An inquiry user may not cancel or change a trade of his member: each request comes back as its
// echo with the refusal, and nothing is cancelled or changed.
TEST(HostTradeRequests, AnInquiryUsersRequestsAreRefused) {
    Exchange x(kInquiryUser, [](CTestHost& host) {
        host.AddLogonUser(kInquiryUser, "Inqu@041", 3, "M0001", 1, "INQUIRY USER");
    });
    ASSERT_TRUE(x.started);
    // A trade of his member's dealer (the host takes no order of an inquiry user).
    OrderSpec own = Buy(50, 10000);
    own.userId = kDealer;
    own.brokerId = "M0001";
    ASSERT_GT(x.host.PlaceOrder(own), 0);
    x.Other(Sell(50, 10000));
    const auto trades = x.host.Trades();
    ASSERT_EQ(trades.size(), 1u);
    x.client->Drain(100);
    const struct {
        int16_t code;
        int16_t echo;
    } cases[] = {{5440, 5441}, {5445, 5446}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const size_t from = x.client->messages.size();
        x.SendRawAndRead(TradeRequest(c.code, trades[0].fillNumber), 1);
        ASSERT_EQ(x.CodesFrom(from), std::vector<int16_t>{c.echo});
        EXPECT_EQ(I16At(x.client->messages[from], 12), kErrorTradeModDisabled);
        EXPECT_EQ(I32At(x.client->messages[from], 72), trades[0].fillNumber);
    }
}

// The book refuses what it cannot do: a new quantity above the traded one, a request alike to one
// it approved, and anything for a trade it holds cancelled (a scripted 2287 included). Each
// refusal is the request's echo with the error; the one approval goes through.
TEST(HostTradeRequests, TheBookRefusesMoreThanTradedARepeatAndACancelledTrade) {
    Exchange x;
    ASSERT_TRUE(x.started);
    OrderSpec own = Buy(50, 10000);
    own.userId = kDealer;
    own.brokerId = "M0001";
    ASSERT_GT(x.host.PlaceOrder(own), 0);
    x.Other(Sell(50, 10000));
    const auto trades = x.host.Trades();
    ASSERT_EQ(trades.size(), 1u);
    const int32_t fill = trades[0].fillNumber;
    x.client->Drain(100);
    const auto modify = [&](int32_t quantity) {
        Bytes r = TradeRequest(5445, fill);
        WriteBE32(r.data() + 86, static_cast<uint32_t>(quantity));
        return r;
    };
    const struct {
        const char* name;
        Bytes request;
        std::vector<int16_t> codes;
        int16_t error;  // of the first answer
    } cases[] = {
        {"above the traded quantity", modify(60), {5446}, kErrorTradeQuantity},
        {"down to 40", modify(40), {5446, 5566, 2287}, 0},
        {"the same again", modify(40), {5446}, kErrorTradeRequestRepeated},
        {"above the quantity it was changed to", modify(45), {5446}, kErrorTradeQuantity},
        {"the cancellation", TradeRequest(5440, fill), {5441, 5561, 2282}, 0},
        {"a cancellation of the cancelled trade", TradeRequest(5440, fill), {5441}, kErrorTradeCancelled},
        {"a modification of the cancelled trade", modify(30), {5446}, kErrorTradeCancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t from = x.client->messages.size();
        x.SendRawAndRead(c.request, c.codes.size());
        ASSERT_EQ(x.CodesFrom(from), c.codes);
        EXPECT_EQ(I16At(x.client->messages[from], 12), c.error);
        EXPECT_EQ(I32At(x.client->messages[from], 72), fill);
    }
    // The exchange's own word cannot revive it either.
    TradeNotice revive;
    revive.code = 2287;
    revive.fillNumber = fill;
    EXPECT_FALSE(x.host.SendTradeNotice(revive));
    TradeNotice approve;
    approve.code = 5566;
    approve.fillNumber = fill;
    EXPECT_FALSE(x.host.SendTradeNotice(approve));
}

// A member's dealer who is not its corporate manager may not answer a give-up: his approval comes
// back as 4511 with the trade and order numbers and that reason, before any look for the give-up.
TEST(HostTradeRequests, OnlyTheCorporateManagerAnswersAGiveUp) {
    Exchange x;
    ASSERT_TRUE(x.started);
    OrderSpec own = Buy(50, 10000);
    own.userId = kDealer;
    own.brokerId = "M0001";
    const double order = x.host.PlaceOrder(own);
    ASSERT_GT(order, 0);
    x.Other(Sell(50, 10000));
    const auto trades = x.host.Trades();
    ASSERT_EQ(trades.size(), 1u);
    ASSERT_TRUE(x.host.SendParticipantNotice(4508, trades[0].fillNumber, "M0002"));
    x.client->Drain(100);
    Bytes approve = BuildHostMessage(4500, 122);
    WriteBE64(approve.data() + 42, std::bit_cast<uint64_t>(order));
    WriteBE32(approve.data() + 50, static_cast<uint32_t>(trades[0].fillNumber));
    const size_t from = x.client->messages.size();
    x.SendRawAndRead(approve, 1);
    ASSERT_EQ(x.CodesFrom(from), std::vector<int16_t>{4511});
    const Bytes& refusal = x.client->messages[from];
    ASSERT_EQ(refusal.size(), 290u);
    EXPECT_EQ(static_cast<int64_t>(ReadBE64(refusal.data() + 14)), trades[0].fillNumber);
    EXPECT_EQ(static_cast<double>(static_cast<int64_t>(ReadBE64(refusal.data() + 30))), order);
    const std::string reason = "Only the corporate manager may answer give up trades";
    EXPECT_EQ(I16At(refusal, 48), static_cast<int16_t>(reason.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(refusal.data() + 50), reason.size()), reason);
}

}  // namespace
