// The test host's market inquiry (1000 answered by 1001) and snap quote (1120 answered by 1121),
// read off the socket at the offsets the terminal reads.
#include <gtest/gtest.h>

#include "testhost/marketdata.h"
#include "testhost/hostmarket.h"
#include "tests/testhost/host_exchange.h"

using namespace testhost;
using namespace hosttest;

namespace {

// The symbol's first two letters at 8-9, unless others are given.
Bytes MiRequest(int16_t code, int32_t token, std::string letters = {}, int16_t marketType = 1) {
    if (letters.empty()) {
        HostMarket market = BuildHostMarket(MarketSpec{});
        const ContractLine* c = market.FindContract(token);
        letters = c != nullptr ? c->symbol.substr(0, 2) : "  ";
    }
    Bytes r = BuildHostMessage(code, 46);
    r[8] = static_cast<uint8_t>(letters[0]);
    r[9] = static_cast<uint8_t>(letters[1]);
    WriteBE32(r.data() + 40, static_cast<uint32_t>(token));
    WriteBE16(r.data() + 44, static_cast<uint16_t>(marketType));
    return r;
}

// The one answer of code to the request.
Bytes MiAsk(Exchange& x, const Bytes& request, int16_t code) {
    const size_t before = x.client->messages.size();
    EXPECT_TRUE(x.client->Send(request));
    x.client->ReadUntil(
        [&] {
            for (size_t i = before; i < x.client->messages.size(); ++i)
                if (I16At(x.client->messages[i], 10) == code) return true;
            return false;
        },
        3000);
    for (size_t i = before; i < x.client->messages.size(); ++i)
        if (I16At(x.client->messages[i], 10) == code) return x.client->messages[i];
    return {};
}

// The books, a trade and an open interest of the future, and what only a test sets.
void MiTradeTheFuture(Exchange& x) {
    x.Other(Buy(50, 10000));
    x.Other(Buy(100, 10000));
    x.Other(Sell(50, 10100));
    x.host.RecordTrade(kToken, 10050, 25);
    x.host.RecordTrade(kToken, 9950, 50);
    x.host.SetOpenInterest(kToken, 4000);
    x.host.SetOpenInterest(kToken, 4500);
    x.host.EditMarketData(kToken, 1, [](TokenMarketData& d) {
        d.close = 9900;
        d.openInterestClose = 3800;
    });
}

}  // namespace

TEST(HostMarketInquiry, AnswersTheTokensStateAtItsOffsets) {
    Exchange x;
    ASSERT_TRUE(x.started);
    MiTradeTheFuture(x);
    const Bytes a = MiAsk(x, MiRequest(1000, kToken), 1001);
    ASSERT_EQ(a.size(), 144u);
    EXPECT_EQ(I16At(a, 12), 0);
    EXPECT_EQ(I16At(a, 38), 144);
    EXPECT_EQ(I32At(a, 40), kToken);
    EXPECT_EQ(I16At(a, 46), 2);
    EXPECT_EQ(I32At(a, 48), 75);      // traded
    EXPECT_EQ(I32At(a, 52), 9950);    // last
    EXPECT_EQ(a[56], '+');
    EXPECT_EQ(I32At(a, 60), 50);      // last quantity
    EXPECT_NE(I32At(a, 64), 0);       // its time
    EXPECT_EQ(I32At(a, 68), 9900);    // close
    EXPECT_EQ(I32At(a, 72), 10050);   // open
    EXPECT_EQ(I32At(a, 76), 10050);   // high
    EXPECT_EQ(I32At(a, 80), 9950);    // low
    EXPECT_EQ(I32At(a, 84), 10050);   // life-time high
    EXPECT_EQ(I32At(a, 88), 9950);    // life-time low
    EXPECT_EQ(I32At(a, 92), 2);       // orders at the best buy
    EXPECT_EQ(I32At(a, 96), 10000);
    EXPECT_EQ(I32At(a, 100), 150);
    EXPECT_EQ(I32At(a, 108), 10100);
    EXPECT_EQ(I32At(a, 112), 50);
    // Opening, closing, current, day high, day low, life-time high and low.
    const int32_t oi[7] = {4000, 3800, 4500, 4500, 4000, 4500, 4000};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(I32At(a, 116 + 4 * i), oi[i]) << i;
    EXPECT_TRUE(x.host.OrderFaults().empty()) << x.host.OrderFaults().front();

    // A token never traded: -1 where the host keeps nothing.
    const Bytes quiet = MiAsk(x, MiRequest(1000, kTokenOption), 1001);
    ASSERT_EQ(quiet.size(), 144u);
    for (size_t at : {84u, 88u, 116u, 120u, 136u, 140u}) EXPECT_EQ(I32At(quiet, at), -1) << at;
}

TEST(HostMarketInquiry, SnapQuoteOfTheCOForm) {
    Exchange x;
    ASSERT_TRUE(x.started);
    MiTradeTheFuture(x);
    x.host.EditMarketData(kToken, 1, [](TokenMarketData& d) { d.marked = true; });
    const Bytes a = MiAsk(x, MiRequest(1120, kToken), 1121);
    ASSERT_EQ(a.size(), 78u);
    EXPECT_EQ(I16At(a, 38), 78);
    EXPECT_EQ(I32At(a, 40), kToken);
    EXPECT_EQ(I16At(a, 46), 2);
    EXPECT_EQ(a[48], 0x80 | 0x20);  // above the close, marked
    EXPECT_EQ(I32At(a, 50), 150);
    EXPECT_EQ(I32At(a, 54), 10000);
    EXPECT_EQ(I32At(a, 58), 50);
    EXPECT_EQ(I32At(a, 62), 10100);
    EXPECT_EQ(I32At(a, 66), 9950);
    EXPECT_EQ(I32At(a, 74), 4500);
    x.host.EditMarketData(kToken, 1, [](TokenMarketData& d) {
        d.status = 3;
        d.marked = false;
        d.close = 10000;
    });
    const Bytes suspended = MiAsk(x, MiRequest(1120, kToken), 1121);
    ASSERT_EQ(suspended.size(), 78u);
    EXPECT_EQ(I16At(suspended, 46), 3);
    EXPECT_EQ(suspended[48], 0x40);
}

TEST(HostMarketInquiry, UnknownTokensAndWrongFormsAreRefused) {
    Exchange x;
    ASSERT_TRUE(x.started);
    const Bytes inquiry = MiAsk(x, MiRequest(1000, 999999), 1001);
    EXPECT_EQ(I16At(inquiry, 12), kErrorUnknownToken);
    ASSERT_EQ(inquiry.size(), 54u + kHostErrorTextLength);
    EXPECT_EQ(RawText(inquiry, 54, kHostErrorTextLength), kDepthTextUnknownToken);
    const Bytes quote = MiAsk(x, MiRequest(1120, 999999), 1121);
    EXPECT_EQ(I16At(quote, 12), kErrorUnknownToken);
    ASSERT_EQ(quote.size(), 54u + 81u);
    std::string text(kDepthTextUnknownToken);
    text.resize(81, ' ');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(quote.data() + 54), 81), text) << "blank-padded";
    EXPECT_TRUE(x.host.OrderFaults().empty());

    // The CM form of 1120, a wrong market type and wrong symbol letters are faults.
    Bytes cm = BuildHostMessage(1120, 44);
    WriteBE16(cm.data() + 40, static_cast<uint16_t>(kToken));
    ASSERT_TRUE(x.client->Send(cm));
    ASSERT_TRUE(x.client->Send(MiRequest(1000, kToken, "", 9)));
    ASSERT_TRUE(x.client->Send(MiRequest(1120, kToken, "ZZ")));
    x.client->Drain(300);
    const std::vector<std::string> faults = x.host.OrderFaults();
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_NE(faults[0].find("length 44"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("market type 9"), std::string::npos) << faults[1];
    EXPECT_NE(faults[2].find("bytes 8-9"), std::string::npos) << faults[2];
}
