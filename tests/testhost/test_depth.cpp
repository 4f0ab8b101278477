// The test host's depth answers: 1020 and 1010 laid out as the terminal sends them, 1021 and 1011
// read off the socket at the offsets the terminal reads; and the 6013 a test asks for.
#include <gtest/gtest.h>

#include "testhost/marketdata.h"
#include "tests/testhost/host_exchange.h"

using namespace testhost;
using namespace hosttest;

namespace {

std::string SymbolOf(int32_t token) {
    HostMarket market = BuildHostMarket(MarketSpec{});
    const ContractLine* c = market.FindContract(token);
    return c ? c->symbol : std::string();
}

// A 1010 or 1020 as the terminal builds it: the symbol's first two letters at 8-9 (or those given).
Bytes DepthRequest(int16_t code, int32_t token, int16_t book, const std::string& letters = {}) {
    Bytes r = BuildHostMessage(code, kDepthRequestLength);
    const std::string at8 = letters.empty() ? SymbolOf(token).substr(0, 2) : letters;
    r[8] = static_cast<uint8_t>(at8[0]);
    r[9] = static_cast<uint8_t>(at8[1]);
    WriteBE32(r.data() + 40, static_cast<uint32_t>(token));
    WriteBE16(r.data() + 44, static_cast<uint16_t>(book));
    return r;
}

// The one answer a request gets (an empty message when none came).
Bytes Ask(Exchange& x, const Bytes& request) {
    const size_t before = x.client->messages.size();
    EXPECT_TRUE(x.client->Send(request));
    EXPECT_TRUE(x.client->ReadCount(before + 1));
    x.client->Drain(100);
    EXPECT_EQ(x.client->messages.size(), before + 1) << "one answer";
    return x.client->messages.size() > before ? x.client->messages[before] : Bytes{};
}

double DoubleAt(const Bytes& m, size_t at) { return NumberAt(m, at); }

// The other member's trade at 100.50 (close 100.00) and a book round it: six buy prices (the
// sixth beyond the picture), two orders at the best; five sell prices and one more.
void FillBook(Exchange& x) {
    x.Other(Buy(50, 10050));
    x.Other(Sell(50, 10050));
    x.Other(Buy(50, 10000));
    x.Other(Buy(100, 10000));
    for (int32_t price : {9995, 9990, 9985, 9980, 9975}) x.Other(Buy(50, price));
    for (int32_t price : {10100, 10105, 10110, 10115, 10120, 10125}) x.Other(Sell(100, price));
}

}  // namespace

TEST(HostDepth, MarketByPriceAnswersTheBooksFiveLevelsTradeAndTotals) {
    Exchange x;
    ASSERT_TRUE(x.started);
    FillBook(x);
    const Bytes a = Ask(x, DepthRequest(kCodeMbpRequest, kToken, 1));
    ASSERT_EQ(a.size(), static_cast<size_t>(kMbpAnswerLength));
    EXPECT_EQ(I16At(a, 10), kCodeMbpAnswer);
    EXPECT_EQ(I16At(a, 12), 0);
    EXPECT_EQ(I16At(a, 38), kMbpAnswerLength);
    // The trade block.
    EXPECT_EQ(I32At(a, 40), kToken);
    EXPECT_EQ(I16At(a, 44), 1);
    EXPECT_EQ(I32At(a, 48), 50);      // volume
    EXPECT_EQ(I32At(a, 52), 10050);   // last price
    EXPECT_EQ(a[56], '+');            // above the close
    EXPECT_EQ(I32At(a, 58), 10000);   // the close as the change value
    // Five levels a side, best first: quantity, price, orders.
    struct Level {
        int32_t quantity, price;
        int16_t orders;
    };
    const Level expected[10] = {{150, 10000, 2}, {50, 9995, 1},   {50, 9990, 1},   {50, 9985, 1},   {50, 9980, 1},
                                {100, 10100, 1}, {100, 10105, 1}, {100, 10110, 1}, {100, 10115, 1}, {100, 10120, 1}};
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const size_t at = 74 + 12 * i;
        EXPECT_EQ(I32At(a, at), expected[i].quantity);
        EXPECT_EQ(I32At(a, at + 4), expected[i].price);
        EXPECT_EQ(I16At(a, at + 8), expected[i].orders);
    }
    // The totals count every resting order, those beyond the picture too; high and low of the day.
    EXPECT_EQ(DoubleAt(a, 194), 400.0);
    EXPECT_EQ(DoubleAt(a, 202), 600.0);
    EXPECT_EQ(I32At(a, 212), 10050);
    EXPECT_EQ(I32At(a, 216), 10050);
    EXPECT_TRUE(x.host.OrderFaults().empty());
}

TEST(HostDepth, MarketByOrderAnswersTheTenBestOrdersWithTheirTerms) {
    Exchange x;
    ASSERT_TRUE(x.started);
    x.SendAndRead(Buy(50, 10000), 2);  // the dealer's own, first at the best price
    x.Other(SpecialTerms(Buy(100, 9990), orderreq::kFlagAllOrNone));
    x.Other(SpecialTerms(Buy(100, 9995), 0, 50));
    x.Other(Buy(50, 10000));
    for (int32_t price : {10125, 10120, 10115, 10110, 10105, 10100}) x.Other(Sell(100, price));
    const Bytes a = Ask(x, DepthRequest(kCodeMboRequest, kToken, 1));
    ASSERT_EQ(a.size(), static_cast<size_t>(kMboAnswerLength));
    EXPECT_EQ(I16At(a, 10), kCodeMboAnswer);
    EXPECT_EQ(I32At(a, 40), kToken);
    EXPECT_EQ(I16At(a, 44), 1);
    struct Entry {
        int32_t trader, quantity, price;
        uint8_t terms;
        int32_t minFill;
    };
    // Best price first, then time; the terms' first byte: 0x40 all-or-none, 0x80 minimum fill.
    const Entry expected[10] = {{kDealer, 50, 10000, 0, 0},       {kOtherUser, 50, 10000, 0, 0},
                                {kOtherUser, 100, 9995, 0x80, 50}, {kOtherUser, 100, 9990, 0x40, 0},
                                {0, 0, 0, 0, 0},                   {kOtherUser, 100, 10100, 0, 0},
                                {kOtherUser, 100, 10105, 0, 0},    {kOtherUser, 100, 10110, 0, 0},
                                {kOtherUser, 100, 10115, 0, 0},    {kOtherUser, 100, 10120, 0, 0}};
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const size_t at = 96 + 18 * i;
        EXPECT_EQ(I32At(a, at), expected[i].trader);
        EXPECT_EQ(I32At(a, at + 4), expected[i].quantity);
        EXPECT_EQ(I32At(a, at + 8), expected[i].price);
        EXPECT_EQ(a[at + 12], expected[i].terms);
        EXPECT_EQ(a[at + 13], 0);
        EXPECT_EQ(I32At(a, at + 14), expected[i].minFill);
    }
    EXPECT_EQ(DoubleAt(a, 276), 300.0);
    EXPECT_EQ(DoubleAt(a, 284), 600.0);
    EXPECT_EQ(I32At(a, 294), 0);  // nothing traded
    EXPECT_EQ(I32At(a, 298), 0);
}

TEST(HostDepth, UnknownTokensAndEmptyBooksGetTheErrorAndTheHostsText) {
    Exchange x;
    ASSERT_TRUE(x.started);
    struct Case {
        int16_t code;
        int32_t token;
        int16_t error;
        int16_t answer, length;
        const char* text;
    };
    const Case cases[] = {
        {kCodeMbpRequest, 4242, kErrorUnknownToken, kCodeMbpAnswer, kMbpAnswerLength, kDepthTextUnknownToken},
        {kCodeMboRequest, 4242, kErrorUnknownToken, kCodeMboAnswer, kMboAnswerLength, kDepthTextUnknownToken},
        {kCodeMbpRequest, kTokenOption, kErrorNoDepth, kCodeMbpAnswer, kMbpAnswerLength, kDepthTextNoDepth},
        {kCodeMboRequest, kTokenOption, kErrorNoDepth, kCodeMboAnswer, kMboAnswerLength, kDepthTextNoDepth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.token);
        const Bytes a = Ask(x, DepthRequest(c.code, c.token, 1, "AB"));
        ASSERT_EQ(a.size(), static_cast<size_t>(c.length));
        EXPECT_EQ(I16At(a, 10), c.answer);
        EXPECT_EQ(I16At(a, 12), c.error);
        EXPECT_EQ(I32At(a, 40), c.token);
        EXPECT_EQ(RawText(a, 54, static_cast<size_t>(c.length) - 54), c.text);
    }
    // A request of the wrong length is not answered; the fault names it.
    const size_t before = x.client->messages.size();
    ASSERT_TRUE(x.client->Send(BuildHostMessage(kCodeMbpRequest, kDepthRequestLength + 2)));
    x.client->Drain(300);
    EXPECT_EQ(x.client->messages.size(), before);
    const std::vector<std::string> faults = x.host.OrderFaults();
    ASSERT_EQ(faults.size(), 3u) << "the known option's two requests carried \"AB\"";
    EXPECT_EQ(faults[2], "depth request 1020: length 50, not 48");
}

TEST(HostDepth, HeaderBytesOtherThanTheSymbolsFirstLettersAreFaults) {
    Exchange x;
    ASSERT_TRUE(x.started);
    x.Other(Buy(50, 10000));
    const std::string symbol = SymbolOf(kToken);
    ASSERT_GE(symbol.size(), 2u);
    struct Case {
        std::string letters;
        bool fault;
    };
    const Case cases[] = {{symbol.substr(0, 2), false}, {"XY", true}, {symbol.substr(1, 2), true}};
    for (const Case& c : cases) {
        for (int16_t code : {kCodeMbpRequest, kCodeMboRequest}) {
            SCOPED_TRACE(testing::Message() << code << " \"" << c.letters << "\"");
            const size_t faults = x.host.OrderFaults().size();
            const Bytes a = Ask(x, DepthRequest(code, kToken, 1, c.letters));
            // Answered either way.
            EXPECT_EQ(I16At(a, 12), 0);
            const std::vector<std::string> now = x.host.OrderFaults();
            ASSERT_EQ(now.size(), faults + (c.fault ? 1 : 0));
            if (c.fault)
                EXPECT_EQ(now.back(), "depth request " + std::to_string(code) + ": token 1001: header bytes 8-9 \"" +
                                          c.letters + "\" are not the symbol's \"" + symbol.substr(0, 2) + "\"");
        }
    }
}

TEST(HostDepth, ASecurityOpenGoesOnTheInteractiveConnection) {
    Exchange x;
    ASSERT_TRUE(x.started);
    const size_t before = x.client->messages.size();
    ASSERT_TRUE(x.host.SendSecurityOpen(kToken, 10025));
    ASSERT_TRUE(x.client->ReadCount(before + 1));
    const Bytes& m = x.client->messages[before];
    ASSERT_EQ(m.size(), static_cast<size_t>(kSecurityOpenLength));
    EXPECT_EQ(I16At(m, 10), kCodeSecurityOpen);
    EXPECT_GT(I32At(m, 4), 0);
    EXPECT_EQ(I32At(m, 52), kToken);
    EXPECT_EQ(I32At(m, 56), 10025);
}
