// The portfolio monitor's positions as the builder makes them from the trades the test host made
// and the dispatcher stored, with costs stored for their instruments: quantities, values, costs,
// mark to market and profit or loss to the paisa.
#include <cmath>

#include "tests/positions/portfolio_fixture.h"

namespace {

using portfoliotest::CostRecord;
using portfoliotest::PortfolioTest;

// What a row must hold, computed by hand.
struct Expected {
    std::string key;
    int32_t buyQty, sellQty, netQty;
    double buyValue, sellValue, buyAvg, sellAvg, cost, netValue, ltp, mtm, pl;
    int32_t token;
};

void ExpectRow(const PmPositionMap& map, const Expected& e) {
    SCOPED_TRACE(e.key);
    auto it = map.find(e.key);
    ASSERT_NE(it, map.end());
    const ST_NET_POS_DATA& r = it->second;
    EXPECT_EQ(r.lBuyQty, e.buyQty);
    EXPECT_EQ(r.lSellQty, e.sellQty);
    EXPECT_EQ(r.lNetQty, e.netQty);
    // To the paisa: values are sums of hundredths, costs products of them.
    EXPECT_NEAR(r.dBuyValue, e.buyValue, 0.0049);
    EXPECT_NEAR(r.dSellValue, e.sellValue, 0.0049);
    EXPECT_NEAR(r.dBuyAvgPrice, e.buyAvg, 0.0049);
    EXPECT_NEAR(r.dSellAvgPrice, e.sellAvg, 0.0049);
    EXPECT_NEAR(r.dTransactionCost, e.cost, 0.0049);
    EXPECT_NEAR(r.dNetValue, e.netValue, 0.0049);
    EXPECT_NEAR(r.dLastTradedPrice, e.ltp, 0.0049);
    EXPECT_NEAR(r.dMarkToMarket, e.mtm, 0.0049);
    EXPECT_NEAR(r.dProfitLoss, e.pl, 0.0049);
    EXPECT_EQ(r.lToken, e.token);
}

// A long position in profit, a client's short one in loss, one bought and sold out flat, and a
// carried position of a contract the master lacks; proprietary and client costs; the last price
// from the contract's stored price. The same rows after the terminal is shut down and the dealer
// logs on again, the download bringing the trades back.
TEST_F(PortfolioTest, TheDaysRowsToThePaisaAndAgainAfterTheDownload) {
    const std::vector<testhost::ContractLine> f = Futures(4);
    ASSERT_EQ(f.size(), 4u);
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(OpenMarketFeed());
    for (const testhost::ContractLine& c : f) {
        MULTPREC mp{};
        gApp.m_Utility.GetSymbolMultPrec(c.symbol, &mp);
        ASSERT_EQ(mp.lMultiplier, 100) << c.symbol;
    }
    // Total percentages of FUTIDX: pro buy 0.01, pro sell 0.02, client buy 0.03, client sell 0.04;
    // FUTSTK costs ten times as much.
    ASSERT_NO_FATAL_FAILURE(StoreCosts({CostRecord("FUTIDX", 0.01, 0.02, 0.03, 0.04),
                                        CostRecord("FUTSTK", 0.1, 0.2, 0.3, 0.4)}));
    auto pct = [](const testhost::ContractLine& c, int group) {
        static const double idx[4] = {0.01, 0.02, 0.03, 0.04};
        return idx[group] * (c.instrument == "FUTIDX" ? 1 : 10) / 100;
    };
    DealerTrades(f[0], 1, 100, 10000, {"", 25, 2});         // long 100 at 100.00
    DealerTrades(f[1], 2, 50, 10000, {"CLIENT1", 25, 1});   // a client short 50 at 100.00
    DealerTrades(f[2], 1, 50, 10000, {"", 25, 2});          // bought 50 at 100.00
    DealerTrades(f[2], 2, 50, 10050, {"", 25, 2});          // and sold at 100.50
    ASSERT_FALSE(HasFatalFailure());
    // The market moves on: f[0] last at 101.00, f[1] at 102.00, f[2] at 100.50.
    MarketTrades(f[0], 50, 10100);
    MarketTrades(f[1], 50, 10200);
    MarketTrades(f[2], 50, 10050);
    ASSERT_FALSE(HasFatalFailure());
    // Carried positions: f[3] sold 20 for 2 lakhs, and 10 of a contract the master lacks bought
    // for 0.5 lakhs.
    const int16_t branch = static_cast<int16_t>(gApp.m_MarketSession[1].GetShared().nBranchNumber);
    auto carried = [&](const std::string& symbol, int32_t expiry, int32_t bought, double boughtLakhs, int32_t sold,
                       double soldLakhs) {
        ldb_netpos_info r{};
        std::snprintf(r.cInstrumentName, sizeof r.cInstrumentName, "%s", f[3].instrument.c_str());
        std::snprintf(r.cSymbol, sizeof r.cSymbol, "%s", symbol.c_str());
        r.lExpiryDate = expiry;
        r.lStrikePrice = -1;
        std::snprintf(r.cOptionType, sizeof r.cOptionType, "XX");
        r.lBuyQty = bought;
        r.dBuyValue = boughtLakhs;
        r.lSellQty = sold;
        r.dSellValue = soldLakhs;
        r.lUserId = 25;
        r.iBranch = branch;
        r.iValue = 2;
        return r;
    };
    ASSERT_EQ(gApp.m_pDB->WriteNetPosition({carried(f[3].symbol, f[3].expiry, 0, 0, 20, 2.0),
                                            carried("NOSUCH", f[3].expiry, 10, 0.5, 0, 0)}),
              0);

    const double c0 = 1000000.00 * pct(f[0], 0), c1 = 500000.00 * pct(f[1], 3),
                 c2 = 500000.00 * pct(f[2], 0) + 502500.00 * pct(f[2], 1), c3 = 200000.00 * pct(f[3], 1);
    const std::vector<Expected> expected = {
        // 100 x 100.00 x 100 = 1,000,000.00 bought; marked at 101.00: 1,010,000.00, in profit.
        {KeyOf(f[0]), 100, 0, 100, 1000000.00, 0, 100.00, 0, c0, -1000000.00 - c0, 101.00, 1010000.00,
         10000.00 - c0, f[0].token},
        // 500,000.00 sold for a client; marked at 102.00: -510,000.00, a loss.
        {KeyOf(f[1]), 0, 50, -50, 0, 500000.00, 0, 100.00, c1, 500000.00 - c1, 102.00, -510000.00, -10000.00 - c1,
         f[1].token},
        // 500,000.00 bought and 502,500.00 sold: flat, the difference less both costs.
        {KeyOf(f[2]), 50, 50, 0, 500000.00, 502500.00, 100.00, 100.50, c2, 2500.00 - c2, 100.50, 0, 2500.00 - c2,
         f[2].token},
        // Carried: 200,000.00 sold; no trade, so the master's stored price (100.00) marks it.
        {KeyOf(f[3]), 0, 20, -20, 0, 200000.00, 0, 100.00, c3, 200000.00 - c3, 100.00, -200000.00, -c3, f[3].token},
    };
    const std::string lacking = CPortfolioPositionBuilder::PositionKey(f[3].instrument, "NOSUCH", DateOf(f[3].expiry), "-1", "XX");
    auto check = [&] {
        CPortfolioPositionBuilder builder;
        PmPositionMap map;
        builder.LoadPositions(Filter(kPmAll), map, kPmBlackScholes, 0, "SPOT", 1);
        ASSERT_EQ(map.size(), 5u);
        for (const Expected& e : expected) ExpectRow(map, e);
        // No token, no price, no mark to market: the profit or loss is the net value after costs.
        const ST_NET_POS_DATA& none = map.at(lacking);
        EXPECT_EQ(none.lToken, 0);
        EXPECT_EQ(none.lBuyQty, 10);
        EXPECT_NEAR(none.dBuyValue, 50000.00, 0.0049);
        EXPECT_NEAR(none.dTransactionCost, 50000.00 * pct(f[3], 0), 0.0049);
        EXPECT_EQ(none.dLastTradedPrice, 0.0);
        EXPECT_EQ(none.dMarkToMarket, 0.0);
        EXPECT_NEAR(none.dProfitLoss, none.dNetValue, 1e-9);
        EXPECT_NEAR(none.dProfitLoss, -50000.00 - 50000.00 * pct(f[3], 0), 0.0049);
        // The day's view alone leaves the carried positions out; the proprietary one the client's.
        PmPositionMap today, pro, clients;
        builder.LoadPositions(Filter(kPmAll), today, kPmBlackScholes, 0, "SPOT", 0);
        EXPECT_EQ(today.size(), 3u);
        EXPECT_EQ(today.count(lacking), 0u);
        builder.LoadPositions(Filter(kPmProprietary), pro, kPmBlackScholes, 0, "SPOT", 0);
        EXPECT_EQ(pro.size(), 2u);
        EXPECT_EQ(pro.count(KeyOf(f[1])), 0u);
        builder.LoadPositions(Filter(kPmClients, "CLIENT1"), clients, kPmBlackScholes, 0, "SPOT", 0);
        ASSERT_EQ(clients.size(), 1u);
        ExpectRow(clients, expected[1]);
        clients.clear();
        builder.LoadPositions(Filter(kPmClients, "CLIENT2"), clients, kPmBlackScholes, 0, "SPOT", 0);
        EXPECT_TRUE(clients.empty());
        // Another dealer's carried positions are not this one's.
        ST_PM_FILTER other = Filter(kPmAll);
        other.nUserId = 26;
        PmPositionMap others;
        builder.AddCumulativePositions(other, others);
        EXPECT_TRUE(others.empty());
    };
    {
        SCOPED_TRACE("first logon");
        check();
    }
    // A new logon starts with no market picture: the host's next trades bring it back.
    LoseMessageRecordsAndLogOnAgain();
    ASSERT_FALSE(HasFatalFailure());
    MarketTrades(f[0], 50, 10100);
    MarketTrades(f[1], 50, 10200);
    MarketTrades(f[2], 50, 10050);
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE("after the download");
    check();
}

TEST(PortfolioRows, KeysSortAsTextAndTypedRatesRoundToTheNearestHundredth) {
    // Day first: 01JAN2025 before 28DEC2024.
    PmPositionMap map;
    map[CPortfolioPositionBuilder::PositionKey("FUTIDX", "ALPHA", "28DEC2024", "-1", "XX")];
    map[CPortfolioPositionBuilder::PositionKey("FUTIDX", "ALPHA", "01JAN2025", "-1", "XX")];
    EXPECT_EQ(map.begin()->first, "FUTIDXALPHA01JAN2025-1XX");
    struct Case {
        const char* text;
        int32_t hundredths;
    } cases[] = {{"7.5", 750}, {"1234.57", 123457}, {"0.29", 29}, {"", 0}, {"12.345", 1235}};
    for (const Case& c : cases) EXPECT_EQ(CPortfolioPositionBuilder::TextToHundredths(c.text), c.hundredths) << c.text;
    ST_NET_POS_DATA row;
    row.strSymbol = "ALPHA";
    row.lBuyQty = 5;
    row.dDelta = 0.5;
    row.ClearNumbers();
    EXPECT_EQ(row.strSymbol, "ALPHA");
    EXPECT_EQ(row.lBuyQty, 0);
    EXPECT_EQ(row.dDelta, 0.0);
}

}  // namespace
