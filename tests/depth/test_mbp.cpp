// The market-by-price inquiry and window against the real test host: the 1020 on the wire, the
// 1021 shown, the store's answer in its place, the windows taken and reused, and the live book.
#include "tests/depth/mbp_fixture.h"

using namespace mbptest;

using MbpInquiry = MbpFixture;

// F6 over an unstored contract: one 1020 laid out as the host reads it, and the window shows the
// host's book, its panel and totals; the carrying cost cannot be had without a spot ("    ***").
TEST_F(MbpInquiry, F6AsksTheHostAndTheWindowShowsItsAnswer) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    FillBook();
    // The day so far: a last trade at 110.00 against a close of 100.00.
    host.EditMarketData(kFuture, 1, [](testhost::TokenMarketData& d) {
        d.close = 10000;
        d.lastPrice = 11000;
        d.volume = 75;
    });
    host.ClearReceived();
    F6(0);
    ASSERT_TRUE(PumpUntil([&] { return Shown(Mbp(0)) && !Cell(Mbp(0), kMbpBuyGrid, 0, 2).empty(); }));
    const std::vector<testhost::Bytes> requests = DepthRequests();
    ASSERT_EQ(requests.size(), 1u);
    const testhost::Bytes& r = requests[0];
    ASSERT_EQ(r.size(), 48u);
    testhost::HostMarket hostMarket = testhost::BuildHostMarket(spec);
    const testhost::ContractLine* c = hostMarket.FindContract(kFuture);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::string(r.begin() + 8, r.begin() + 10), c->symbol.substr(0, 2)) << "the symbol's first letters";
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 40)), kFuture);
    EXPECT_EQ(ReadBE16(r.data() + 44), 1) << "Regular Lot";
    EXPECT_EQ(ReadBE16(r.data() + 46), 0);
    for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(r[i], 0) << "zeroed header byte " << i;

    CMBP* w = Mbp(0);
    EXPECT_FALSE(Shown(Mbp(1)));
    EXPECT_EQ(w->GetTokenFilter(), kFuture);
    EXPECT_EQ(w->GetBookTypeFilter(), 1);
    EXPECT_EQ(Ladder(w, kMbpBuyGrid),
              (std::vector<std::string>{"2/150/100.00", "1/50/99.95", "1/50/99.90", "1/50/99.85", "1/50/99.80"}));
    EXPECT_EQ(Ladder(w, kMbpSellGrid),
              (std::vector<std::string>{"1/100/101.00", "1/100/101.05", "1/100/101.10", "1/100/101.15", "1/100/101.20"}));
    EXPECT_EQ(Cell(w, kMbpTitleGrid, 0, 2), c->instrument);
    EXPECT_EQ(Cell(w, kMbpTitleGrid, 0, 3), c->symbol);
    EXPECT_EQ(Cell(w, kMbpContractGrid, 0, 2), "") << "a future shows no strike";
    EXPECT_EQ(Cell(w, kMbpContractGrid, 0, 4), "RL");
    EXPECT_EQ(Cell(w, kMbpPricesGrid, 0, 3), "110.00");
    EXPECT_EQ(Cell(w, kMbpStatsGrid, 0, 1), "10.00") << "(110.00 - 100.00) / 100.00";
    EXPECT_EQ(Cell(w, kMbpStatsGrid, 0, 3), "75");
    EXPECT_EQ(Cell(w, kMbpPricesGrid, 0, 0), "P") << "the status the security master gave the contract";
    // Totals: every resting quantity of the side, beyond the picture too.
    EXPECT_EQ(Cell(w, kMbpBuyTotalsGrid, 0, 1), "400");
    EXPECT_EQ(Cell(w, kMbpSellTotalsGrid, 0, 0), "600");
    EXPECT_EQ(w->Grid(kMbpBuyTotalsGrid)->GetItemText(0, 0), "    ***");
    EXPECT_EQ(w->Grid(kMbpSellTotalsGrid)->GetItemText(0, 1), "  ***");
    EXPECT_TRUE(host.OrderFaults().empty());
}

// While the host has not answered, Enter again in the inquiry, and F6 again with Enter, send
// nothing more, and the one answer shows the asked contract's book; Escape in the inquiry ends the
// wait, its late answer opens no window, and the next Enter asks again.
TEST_F(MbpInquiry, OneRequestAtATimeAndEscapeEndsTheWait) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    gApp.m_bDisablePrimary = 0;
    FillBook();
    Rest(kSecondFuture, 1, 50, 9000);
    host.ClearReceived();
    host.HoldDepthAnswers(true);
    auto ask = [&](int position) {
        F6(position);
        ASSERT_TRUE(PumpUntil([&] { return Inquiry()->GetFrame()->IsWindowVisible(); }));
        KeyIn(Qt::Key_Return);
    };
    ASSERT_NO_FATAL_FAILURE(ask(0));
    ASSERT_TRUE(PumpUntil([&] { return DepthRequests().size() == 1; }));
    ASSERT_EQ(Inquiry()->IsRequestPending(), 1);
    KeyIn(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(ask(0));
    shelltest::Settle(200);
    EXPECT_EQ(DepthRequests().size(), 1u) << "the request goes once";
    host.HoldDepthAnswers(false);
    ASSERT_TRUE(PumpUntil([&] { return Shown(Mbp(0)) && !Cell(Mbp(0), kMbpBuyGrid, 0, 2).empty(); }));
    EXPECT_EQ(Mbp(0)->GetTokenFilter(), kFuture);
    EXPECT_EQ(Ladder(Mbp(0), kMbpBuyGrid).front(), "2/150/100.00");
    shelltest::Settle(200);
    EXPECT_FALSE(Shown(Mbp(1)));
    EXPECT_EQ(Inquiry()->IsRequestPending(), 0);

    // Escape during the wait: the late answer shows nothing.
    host.HoldDepthAnswers(true);
    ASSERT_NO_FATAL_FAILURE(ask(2));
    ASSERT_TRUE(PumpUntil([&] { return DepthRequests().size() == 2; }));
    KeyIn(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([&] { return !Inquiry()->GetFrame()->IsWindowVisible(); }));
    EXPECT_EQ(Inquiry()->IsRequestPending(), 0);
    host.HoldDepthAnswers(false);
    shelltest::Settle(200);
    EXPECT_FALSE(Shown(Mbp(1))) << "the late answer opens no window";
    EXPECT_EQ(Mbp(0)->GetTokenFilter(), kFuture);
    ASSERT_NO_FATAL_FAILURE(ask(2));
    ASSERT_TRUE(PumpUntil([&] { return DepthRequests().size() == 3; }));
    ASSERT_TRUE(PumpUntil([&] { return Shown(Mbp(1)) && Mbp(1)->GetTokenFilter() == kSecondFuture; }));
}

// With both windows busy, inquiries reuse the first, the second, the first.
TEST_F(MbpInquiry, BusyWindowsAreReusedInTurn) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    Rest(kFuture, 1, 50, 10000);
    Rest(kSecondFuture, 1, 50, 9000);
    Rest(kThirdFuture, 1, 50, 8000);
    const int32_t tokens[4] = {kFuture, kCall, kSecondFuture, kThirdFuture};  // watch rows 0 to 3
    auto inquire = [&](int position) {
        const size_t before = DepthRequests().size();
        F6(position);
        ASSERT_TRUE(PumpUntil([&] { return DepthRequests().size() == before + 1; }));
        const int32_t token = tokens[position];
        ASSERT_TRUE(PumpUntil([&] {
            for (int slot : {0, 1})
                if (Shown(Mbp(slot)) && Mbp(slot)->GetTokenFilter() == token && !Cell(Mbp(slot), kMbpBuyGrid, 0, 2).empty())
                    return true;
            return false;
        }));
    };
    ASSERT_NO_FATAL_FAILURE(inquire(0));
    ASSERT_NO_FATAL_FAILURE(inquire(2));
    EXPECT_EQ(Mbp(0)->GetTokenFilter(), kFuture) << "a free window first";
    EXPECT_EQ(Mbp(1)->GetTokenFilter(), kSecondFuture);
    // Both busy: each inquiry names the contract neither shows, and takes a busy window in turn.
    std::vector<int> taken;
    for (int step = 0; step < 3; ++step) {
        int position = 0;
        while (position == 1 || Mbp(0)->GetTokenFilter() == tokens[position] || Mbp(1)->GetTokenFilter() == tokens[position])
            ++position;
        ASSERT_NO_FATAL_FAILURE(inquire(position));
        taken.push_back(Mbp(0)->GetTokenFilter() == tokens[position] ? 0 : 1);
    }
    EXPECT_NE(taken[0], taken[1]);
    EXPECT_EQ(taken[0], taken[2]);
}

// The store's depth answers in the host's place: once the contract's 7208 has been stored, F6 sends
// nothing and the window shows the stored book.
TEST_F(MbpInquiry, AStoredBookIsShownWithoutAskingTheHost) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    host.SetMarketDataFeed(true);
    FillBook();
    // The inquiry store has the last picture once the market-watch row shows its best buy.
    ASSERT_TRUE(PumpUntil([&] {
        uint8_t answer[sizeof(MBP_ANSWER)];
        DEPTH_REQUEST_KEY key{kFuture, 1, 0};
        return CMBPFO::ReadLocalAnswer(key, answer) && ReadBE32(answer + 74 + 12 * 9 + 4) == 10120;
    }));
    host.ClearReceived();
    F6(0);
    ASSERT_TRUE(PumpUntil([&] { return Shown(Mbp(0)) && Cell(Mbp(0), kMbpBuyGrid, 0, 2) == "100.00"; }));
    EXPECT_EQ(Ladder(Mbp(0), kMbpBuyGrid),
              (std::vector<std::string>{"2/150/100.00", "1/50/99.95", "1/50/99.90", "1/50/99.85", "1/50/99.80"}));
    EXPECT_EQ(Ladder(Mbp(0), kMbpSellGrid),
              (std::vector<std::string>{"1/100/101.00", "1/100/101.05", "1/100/101.10", "1/100/101.15", "1/100/101.20"}));
    shelltest::Settle(200);
    EXPECT_TRUE(DepthRequests().empty()) << "answered from the store";
}

namespace {

// What a cell's change mark shows: "up" (increment colours), "down", or "plain".
std::string MarkOf(CMBP* w, UINT id, int row, int column) {
    CGridCtrl* g = w->Grid(id);
    if (!g->IsItemMarked(row, column)) return "plain";
    const COLORREF bk = g->GetItemMarkBkColor(row, column);
    if (bk == w->Colours().c[2]) return "up";
    if (bk == w->Colours().c[3]) return "down";
    return "plain";
}

}  // namespace

// The window follows its book from the broadcasts: a level moved by an order is marked by its
// direction, a first value is not, and the marks go after five ticks of the window's timer.
TEST_F(MbpInquiry, TheWindowFollowsTheBroadcastBookAndItsMarksDecay) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    FillBook();
    F6(0);
    CMBP* w = Mbp(0);
    ASSERT_TRUE(PumpUntil([&] { return Shown(w) && Cell(w, kMbpBuyGrid, 0, 2) == "100.00"; }));
    EXPECT_EQ(MarkOf(w, kMbpBuyGrid, 0, 2), "plain") << "a first value is not marked";
    host.SetMarketDataFeed(true);
    Rest(kFuture, 1, 50, 10005);  // a better bid
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMbpBuyGrid, 0, 2) == "100.05"; }));
    EXPECT_EQ(Ladder(w, kMbpBuyGrid),
              (std::vector<std::string>{"1/50/100.05", "2/150/100.00", "1/50/99.95", "1/50/99.90", "1/50/99.85"}));
    EXPECT_EQ(MarkOf(w, kMbpBuyGrid, 0, 2), "up") << "100.00 -> 100.05";
    EXPECT_EQ(MarkOf(w, kMbpBuyGrid, 4, 2), "up") << "99.80 -> 99.85";
    EXPECT_EQ(MarkOf(w, kMbpSellGrid, 0, 0), "plain") << "an offer that stayed";
    Rest(kFuture, 2, 100, 10095);  // a better offer
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMbpSellGrid, 0, 0) == "100.95"; }));
    EXPECT_EQ(MarkOf(w, kMbpSellGrid, 0, 0), "up") << "a falling offer is the better move";
    EXPECT_EQ(MarkOf(w, kMbpBuyGrid, 0, 2), "plain") << "redrawn unchanged";
    // Five ticks of timer 1700 (1.5 s each) and the marks are gone.
    ASSERT_TRUE(PumpUntil([&] { return !w->Grid(kMbpSellGrid)->IsItemMarked(0, 0); }));
    EXPECT_EQ(w->Grid(kMbpSellGrid)->GetMarkedCellCount() + w->Grid(kMbpBuyGrid)->GetMarkedCellCount(), 0u);
    EXPECT_EQ(Cell(w, kMbpBuyGrid, 0, 2), "100.05");
}

// Pictures the host broadcasts, one table: the window takes its own book's records, in order, and
// nothing else.
TEST_F(MbpInquiry, BroadcastPicturesOfTheBook) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    FillBook();
    F6(0);
    CMBP* w = Mbp(0);
    ASSERT_TRUE(PumpUntil([&] { return Shown(w) && Cell(w, kMbpBuyGrid, 0, 2) == "100.00"; }));
    auto picture = [&](int32_t token, int16_t book, int32_t bestBuy) {
        testhost::TokenMarketData d = host.MarketData(kFuture);
        d.token = token;
        d.book = book;
        d.buy[0].price = bestBuy;
        return d;
    };
    auto send = [&](const std::vector<testhost::TokenMarketData>& records) {
        const int routed = broadcast.Routed();
        ASSERT_TRUE(broadcast.Post(kStreamCO, testhost::BuildMarketByPrice(records, testhost::FeedLayout::CO, 0)));
        ASSERT_TRUE(PumpUntil([&] { return broadcast.Routed() > routed; }));
        shelltest::Settle(150);
    };
    struct Case {
        const char* what;
        std::vector<testhost::TokenMarketData> records;
        const char* bestBuy;  // what the window shows after it
        const char* mark = "";  // and the mark of that cell, when given
    };
    testhost::TokenMarketData emptySell = picture(kFuture, 1, 10010);
    for (auto& l : emptySell.sell) l = {};
    const Case cases[] = {
        {"its own record", {picture(kFuture, 1, 10001)}, "100.01", "up"},
        {"another book of the contract", {picture(kFuture, 5, 10002)}, "100.01"},
        {"another contract", {picture(kSecondFuture, 1, 10003)}, "100.01"},
        {"record 0 and record 2 its own: both, the later last",
         {picture(kFuture, 1, 10004), picture(kSecondFuture, 1, 10005), picture(kFuture, 1, 10006)},
         "100.06"},
        {"record 1 its own", {picture(kSecondFuture, 1, 10007), picture(kFuture, 1, 10008)}, "100.08"},
        {"a lower bid", {picture(kFuture, 1, 10002)}, "100.02", "down"},
        {"record 2 alone its own", {picture(kSecondFuture, 1, 1), picture(kThirdFuture, 1, 1), picture(kFuture, 1, 10009)},
         "100.02"},
        {"an at-the-open bid", {picture(kFuture, 1, -1)}, "ATO"},
        {"an empty sell side", {emptySell}, "100.10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(send(c.records));
        EXPECT_EQ(Cell(w, kMbpBuyGrid, 0, 2), c.bestBuy);
        if (*c.mark) {
            EXPECT_EQ(MarkOf(w, kMbpBuyGrid, 0, 2), c.mark);
        }
    }
    // The at-the-open level was drawn in the plain entry 3; the empty side is blank.
    EXPECT_EQ(Ladder(w, kMbpSellGrid), std::vector<std::string>{});
    // A count of 0 changes nothing.
    ASSERT_NO_FATAL_FAILURE(send({}));
    EXPECT_EQ(Cell(w, kMbpBuyGrid, 0, 2), "100.10");
}

// A busy book: 2,000 pictures in datagrams of four, sent faster than the window draws them, with
// another contract's and another book's pictures among them (the last datagram ends with one). The
// window is left showing the last picture of its own book, whole: ladders, last price, volume.
TEST_F(MbpInquiry, ABurstOfPicturesLeavesTheWindowWithTheLastPictureOfItsBook) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    CMBP* w = OpenBook();
    ASSERT_TRUE(Shown(w));
    constexpr int kPictures = 2000;
    constexpr int kPerDatagram = 4;  // five varied levels a side pack less well than one
    const auto ownPicture = [&](int i) {
        testhost::TokenMarketData d = host.MarketData(kFuture);
        d.token = kFuture;
        d.book = 1;
        const int32_t best = 9000 + (i * 37) % 400 * 5;
        for (int l = 0; l < testhost::kDepth; ++l) {
            d.buy[l] = {10 + (i + l) % 91, best - 5 * l, static_cast<int16_t>(1 + (i + l) % 4)};
            d.sell[l] = {20 + (i + l) % 53, best + 5 + 5 * l, static_cast<int16_t>(1 + (i + 2 * l) % 3)};
        }
        d.lastPrice = best + 5;
        d.volume = 1000 + i;
        return d;
    };
    const auto otherPicture = [&](int i) {
        testhost::TokenMarketData d = ownPicture(i + 7);
        if (i % 2 == 0) d.token = kSecondFuture;
        else d.book = 5;
        return d;
    };
    // Every third message another book's or contract's, the very last one among them.
    const auto isOther = [](int k) { return k % 3 == 2 || k == kPictures - 1; };
    std::vector<testhost::Bytes> datagrams;
    int lastOwn = -1;
    for (int i = 0; i < kPictures; i += kPerDatagram) {
        std::vector<testhost::Bytes> msgs;
        for (int k = i; k < i + kPerDatagram; ++k) {
            if (!isOther(k)) lastOwn = k;
            msgs.push_back(testhost::BuildMarketByPrice({isOther(k) ? otherPicture(k) : ownPicture(k)},
                                                        testhost::FeedLayout::CO, k));
        }
        datagrams.push_back(testhost::BuildDatagram(kStreamCO, msgs, true));
        ASSERT_LE(datagrams.back().size(), 1024u) << "longer than the terminal reads";
    }
    // 32 datagrams at a time, as much as the channel's receive buffer surely holds; the window's
    // pictures pile up meanwhile and are taken as bursts.
    const int routedBefore = broadcast.Routed();
    for (size_t at = 0; at < datagrams.size(); at += 32) {
        for (size_t d = at; d < std::min(datagrams.size(), at + 32); ++d) ASSERT_TRUE(host.SendDatagram(datagrams[d]));
        const int expected = routedBefore + static_cast<int>(std::min(datagrams.size(), at + 32)) * kPerDatagram;
        ASSERT_TRUE(PumpUntil([&] { return broadcast.Routed() >= expected; }, 120000)) << broadcast.Routed() - routedBefore;
    }
    const testhost::TokenMarketData last = ownPicture(lastOwn);
    const auto price = [](int32_t hundredths) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", hundredths / 100.0);
        return std::string(text);
    };
    std::vector<std::string> buy, sell;
    for (int l = 0; l < testhost::kDepth; ++l) {
        buy.push_back(std::to_string(last.buy[l].orders) + "/" + std::to_string(last.buy[l].quantity) + "/" +
                      price(last.buy[l].price));
        sell.push_back(std::to_string(last.sell[l].orders) + "/" + std::to_string(last.sell[l].quantity) + "/" +
                       price(last.sell[l].price));
    }
    ASSERT_TRUE(PumpUntil([&] { return Ladder(w, kMbpBuyGrid) == buy; }, 120000));
    EXPECT_EQ(Ladder(w, kMbpSellGrid), sell);
    EXPECT_EQ(Cell(w, kMbpPricesGrid, 0, 3), price(last.lastPrice));
    EXPECT_EQ(Cell(w, kMbpStatsGrid, 0, 3), std::to_string(last.volume));
}

// The percentage change against the close, to the hundredth of a per cent as the host's figures
// give it exactly; a picture that leaves it unchanged leaves it unmarked.
TEST_F(MbpInquiry, AnUnchangedPercentageChangeIsNotMarked) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    CMBP* w = OpenBook();
    ASSERT_NE(w, nullptr);
    auto send = [&](int32_t last) {
        testhost::TokenMarketData d = host.MarketData(kFuture);
        d.close = 10000;
        d.lastPrice = last;
        const int routed = broadcast.Routed();
        ASSERT_TRUE(broadcast.Post(kStreamCO, testhost::BuildMarketByPrice({d}, testhost::FeedLayout::CO, 0)));
        ASSERT_TRUE(PumpUntil([&] { return broadcast.Routed() > routed; }));
        shelltest::Settle(150);
    };
    const struct {
        int32_t last;
        const char* shown;
    } cases[] = {{10029, "0.29"}, {10058, "0.58"}, {9971, "-0.29"}, {10100, "1.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ASSERT_NO_FATAL_FAILURE(send(c.last));
        EXPECT_EQ(Cell(w, kMbpStatsGrid, 0, 1), c.shown) << "(last - 100.00) / 100.00 x 100";
        ASSERT_NO_FATAL_FAILURE(send(c.last));
        EXPECT_EQ(MarkOf(w, kMbpStatsGrid, 0, 1), "plain") << "the same figure again";
    }
}

// A market-0 7200 of the window's contract is drawn by the market-0 routines: the traded value is
// quantity x average price in lakhs, with no multiplier; the same picture again marks no price
// (70.10 read back from its cell is 70.10, not 70.09).
TEST_F(MbpInquiry, AMarketZeroPictureFollowsItsOwnForm) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    Rest(kFuture, 1, 50, 7010);
    Rest(kFuture, 2, 50, 7035);
    host.EditMarketData(kFuture, 1, [](testhost::TokenMarketData& d) {
        d.volume = 40000;
        d.averagePrice = 10025;
        d.lastPrice = 10025;
    });
    F6(0);
    CMBP* w = Mbp(0);
    ASSERT_TRUE(PumpUntil([&] { return Shown(w) && Cell(w, kMbpBuyGrid, 0, 2) == "70.10"; }));
    auto picture = [&] {
        const int routed = broadcast.Routed();
        ASSERT_TRUE(host.BroadcastOrderDepth(kFuture, 1, 0, 0));
        ASSERT_TRUE(PumpUntil([&] { return broadcast.Routed() > routed; }));
        shelltest::Settle(150);
    };
    ASSERT_NO_FATAL_FAILURE(picture());
    EXPECT_EQ(Cell(w, kMbpStatsGrid, 0, 4), "40.10") << "40000 x 100.25 / 100000";
    EXPECT_EQ(MarkOf(w, kMbpBuyGrid, 0, 2), "plain");
    EXPECT_EQ(MarkOf(w, kMbpSellGrid, 0, 0), "plain");
    ASSERT_NO_FATAL_FAILURE(picture());
    EXPECT_EQ(Cell(w, kMbpStatsGrid, 0, 4), "40.10");
    EXPECT_EQ(MarkOf(w, kMbpStatsGrid, 0, 4), "plain");
    EXPECT_EQ(MarkOf(w, kMbpBuyGrid, 0, 2), "plain");
    EXPECT_EQ(Cell(w, kMbpBuyGrid, 0, 2), "70.10");
}

// 6013 opens the contract's status; a 7340 record (a token ending in 7) changes it.
TEST_F(MbpInquiry, SecurityOpenAndStatusRecordsSetTheTradingStatus) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    Rest(kThirdFuture, 1, 50, 8000);
    F6(3);
    CMBP* w = Mbp(0);
    ASSERT_TRUE(PumpUntil([&] { return Shown(w) && Cell(w, kMbpBuyGrid, 0, 2) == "80.00"; }));
    ASSERT_TRUE(host.BroadcastSecurityStatus(kThirdFuture, {3, 3, 3, 3}));
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMbpPricesGrid, 0, 0) == "S"; }));
    ASSERT_TRUE(host.SendSecurityOpen(kThirdFuture, 8000));
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMbpPricesGrid, 0, 0) == "O"; }));
}

// The market opens on a 6013 from pre-open: the next depth update keeps "O" and does not put back
// the "P" the security master held at the inquiry.
TEST_F(MbpInquiry, TheOpenStatusOutlivesTheNextDepthUpdate) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    Rest(kThirdFuture, 1, 50, 8000);
    F6(3);
    CMBP* w = Mbp(0);
    ASSERT_TRUE(PumpUntil([&] { return Shown(w) && Cell(w, kMbpBuyGrid, 0, 2) == "80.00"; }));
    ASSERT_EQ(Cell(w, kMbpPricesGrid, 0, 0), "P");
    ASSERT_TRUE(host.SendSecurityOpen(kThirdFuture, 8000));
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMbpPricesGrid, 0, 0) == "O"; }));
    host.SetMarketDataFeed(true);
    Rest(kThirdFuture, 1, 50, 8005);
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMbpBuyGrid, 0, 2) == "80.05"; }));
    EXPECT_EQ(Cell(w, kMbpPricesGrid, 0, 0), "O");
}

// The host refuses an inquiry while both windows show a book: the common inquiry window that asked
// shows the host's text; the windows the routing also hands the 1021 to pop no box.
TEST_F(MbpInquiry, ARefusedAnswerIsShownOnlyByTheInquiryThatAsked) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    Rest(kFuture, 1, 50, 10000);
    Rest(kSecondFuture, 1, 50, 9000);
    F6(0);
    ASSERT_TRUE(PumpUntil([&] { return Shown(Mbp(0)) && Cell(Mbp(0), kMbpBuyGrid, 0, 2) == "100.00"; }));
    F6(2);
    ASSERT_TRUE(PumpUntil([&] { return Shown(Mbp(1)) && Cell(Mbp(1), kMbpBuyGrid, 0, 2) == "90.00"; }));
    platform::ClearMessageBoxRecords();
    F6(1);  // the call: no orders, no trade
    ASSERT_TRUE(PumpUntil([&] { return Inquiry()->GetStatusText() == testhost::kDepthTextNoDepth; }));
    shelltest::Settle(200);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Cell(Mbp(0), kMbpBuyGrid, 0, 2), "100.00");
    EXPECT_EQ(Cell(Mbp(1), kMbpBuyGrid, 0, 2), "90.00");
}

// A Retail Debt inquiry that reuses a window which showed a Regular Lot book shows the Retail Debt
// book: the book filter is the inquiry's at every hand-over.
TEST_F(MbpInquiry, ARetailDebtInquiryOnAReusedWindowShowsItsBook) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    Rest(kFuture, 1, 50, 10000);
    Rest(kFuture, 1, 50, 9000, 6);
    Rest(kSecondFuture, 1, 50, 8000);
    F6(0);
    ASSERT_TRUE(PumpUntil([&] { return Shown(Mbp(0)) && Cell(Mbp(0), kMbpBuyGrid, 0, 2) == "100.00"; }));
    F6(2);
    ASSERT_TRUE(PumpUntil([&] { return Shown(Mbp(1)) && Cell(Mbp(1), kMbpBuyGrid, 0, 2) == "80.00"; }));
    // The inquiry window, prefilled from the row, with the Retail Debt book.
    gApp.m_bDisablePrimary = 0;
    F6(0);
    ASSERT_TRUE(PumpUntil([&] { return Inquiry()->GetFrame()->IsWindowVisible(); }));
    ASSERT_NO_FATAL_FAILURE(StepTo(IC_BOOKTYPE, "Retail Debt"));
    KeyIn(Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] {
        for (int slot : {0, 1})
            if (Mbp(slot)->GetBookTypeFilter() == 6 && Cell(Mbp(slot), kMbpBuyGrid, 0, 2) == "90.00") return true;
        return false;
    }));
    for (int slot : {0, 1})
        if (Mbp(slot)->GetBookTypeFilter() == 6) {
            EXPECT_EQ(Cell(Mbp(slot), kMbpContractGrid, 0, 4), "RD");
        }
}

// The underlying's value comes from the asset board's forward of the host's 7213: the future's own
// asset moves the cell, another asset does not.
TEST_F(MbpInquiry, TheUnderlyingFollowsTheAssetBoardsForwardOfTheIndex) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    ASSERT_NE(gApp.GetWindow(WT_INDEX_WINDOW, 0), nullptr) << "the logon made the asset board";
    CMBP* w = OpenBook();
    ASSERT_NE(w, nullptr);
    auto index = [&](int32_t asset, int32_t spot) {
        testhost::IndexValue v;
        v.token = asset;
        v.buy = spot - 5;
        v.sell = spot + 5;
        v.value = spot;
        v.close = 12000;
        const int routed = broadcast.Routed();
        ASSERT_TRUE(host.BroadcastIndex(v));
        ASSERT_TRUE(PumpUntil([&] { return broadcast.Routed() > routed; }));
        platform::PumpMessages();
    };
    ASSERT_NO_FATAL_FAILURE(index(1, 12345));
    EXPECT_TRUE(PumpUntil([&] { return Cell(w, kMbpPricesGrid, 0, 4) == "123.45"; })) << Cell(w, kMbpPricesGrid, 0, 4);
    ASSERT_NO_FATAL_FAILURE(index(2, 9999));
    shelltest::Settle(50);
    EXPECT_EQ(Cell(w, kMbpPricesGrid, 0, 4), "123.45") << "another asset's index";
    ASSERT_NO_FATAL_FAILURE(index(1, 12010));
    EXPECT_TRUE(PumpUntil([&] { return Cell(w, kMbpPricesGrid, 0, 4) == "120.10"; })) << Cell(w, kMbpPricesGrid, 0, 4);
}

// The host's feed: a trade at 110.00 against a close of 100.00 shows 10.00 per cent, and a fall
// below the close a negative change.
TEST_F(MbpInquiry, ThePercentageChangeFollowsTheFeedsTrades) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    host.EditMarketData(kFuture, 1, [](testhost::TokenMarketData& d) { d.close = 10000; });
    CMBP* w = OpenBook();
    ASSERT_NE(w, nullptr);
    host.SetMarketDataFeed(true);
    const struct {
        int32_t price;
        const char* last;
        const char* change;
    } trades[] = {{11000, "110.00", "10.00"}, {9950, "99.50", "-0.50"}};
    for (const auto& t : trades) {
        host.RecordTrade(kFuture, t.price, 5);
        EXPECT_TRUE(PumpUntil([&] { return Cell(w, kMbpPricesGrid, 0, 3) == t.last; })) << Cell(w, kMbpPricesGrid, 0, 3);
        EXPECT_EQ(Cell(w, kMbpStatsGrid, 0, 1), t.change) << t.last;
    }
}
