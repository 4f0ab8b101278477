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
    // Totals: every resting quantity of the side, beyond the picture too.
    EXPECT_EQ(Cell(w, kMbpBuyTotalsGrid, 0, 1), "400");
    EXPECT_EQ(Cell(w, kMbpSellTotalsGrid, 0, 0), "600");
    EXPECT_EQ(w->Grid(kMbpBuyTotalsGrid)->GetItemText(0, 0), "    ***");
    EXPECT_EQ(w->Grid(kMbpSellTotalsGrid)->GetItemText(0, 1), "  ***");
    EXPECT_TRUE(host.OrderFaults().empty());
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
