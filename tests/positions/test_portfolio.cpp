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

namespace {

// The valuation of one row given its inputs: each model's rates, the expiry day's two times, and
// what the core's formulas are handed. The expected figures are the core's own for the inputs the
// row must give it.
TEST(PortfolioOptionRisk, EachModelIsGivenItsRatesAndTimes) {
    auto option = [](const char* type, double years, double ltp) {
        ST_NET_POS_DATA r;
        r.strInstrument = "OPTCUR";
        r.strSymbol = "ALPHA";
        r.strStrike = "10000";  // 100.00
        r.strOptionType = type;
        r.dYearsToExpiry = years;
        r.dLastTradedPrice = ltp;
        return r;
    };
    struct Figures {
        double sigma = 0, delta = 0, gamma = 0, theta = 0, vega = 0, rho = 0, price = 0;
    };
    auto blackScholes = [](const char* type, double r, double tPrice, double t, double ltp) {
        Figures f;
        f.sigma = std::string(type) == "CE" ? CUtility::GetCallImpliedVolatility(100, 100, r, tPrice, ltp)
                                            : CUtility::GetPutImpliedVolatility(100, 100, r, tPrice, ltp);
        CUtility::GetOptionGreeks(f.sigma, r, 100, 10000, t, type, &f.delta, &f.gamma, &f.theta, &f.vega, &f.rho, &f.price);
        return f;
    };
    auto garman = [](const char* type, double rd, double rf, double t, double ltp) {
        Figures f;
        const bool call = std::string(type) == "CE";
        f.sigma = call ? CUtility::GetCurrencyCallImpliedVolatility(100, 100, rd, rf, t, ltp)
                       : CUtility::GetCurrencyPutImpliedVolatility(100, 100, rd, rf, t, ltp);
        if (call)
            CUtility::GetCurrencyCallGreeks(100, 100, rd, rf, t, f.sigma, &f.delta, &f.gamma, &f.theta, &f.vega, &f.rho, &f.price);
        else
            CUtility::GetCurrencyPutGreeks(100, 100, rd, rf, t, f.sigma, &f.delta, &f.gamma, &f.theta, &f.vega, &f.rho, &f.price);
        return f;
    };
    struct Case {
        const char* name;
        ST_NET_POS_DATA row;
        int16_t model;
        int32_t domestic, asset;
        Figures expected;
        bool priced;  // the search finds a volatility
    };
    const double day = 1.0 / 365;
    const Case cases[] = {
        {"Black & Scholes takes the rates' difference", option("CE", 0.25, 5.0), kPmBlackScholes, 750, 250,
         blackScholes("CE", 0.05, 0.25, 0.25, 5.0), true},
        {"equal rates give r = 0", option("PE", 0.25, 4.0), kPmBlackScholes, 750, 750,
         blackScholes("PE", 0.0, 0.25, 0.25, 4.0), true},
        {"the expiry day: time 0 for the search, one day for the rest", option("CE", 0.0, 1.0), kPmBlackScholes, 750, 250,
         blackScholes("CE", 0.05, 0.0, day, 1.0), false},
        {"Garman Kohlhagen takes both rates", option("PE", 0.25, 4.0), kPmGarmanKohlhagen, 750, 250,
         garman("PE", 0.075, 0.025, 0.25, 4.0), true},
        {"Garman Kohlhagen without a domestic rate gives zeros", option("CE", 0.25, 5.0), kPmGarmanKohlhagen, 0, 250,
         Figures{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ST_NET_POS_DATA row = c.row;
        CPortfolioPositionBuilder::ComputeGreeksFromPrice(row, c.model, 100.0, c.domestic, c.asset);
        EXPECT_DOUBLE_EQ(row.dImpliedVolatility, c.expected.sigma * 100);
        EXPECT_EQ(row.dImpliedVolatility > 0, c.priced);
        EXPECT_DOUBLE_EQ(row.dDelta, c.expected.delta);
        EXPECT_DOUBLE_EQ(row.dGamma, c.expected.gamma);
        EXPECT_DOUBLE_EQ(row.dTheta, c.expected.theta);
        EXPECT_DOUBLE_EQ(row.dVega, c.expected.vega);
        EXPECT_DOUBLE_EQ(row.dRho, c.expected.rho);
        // The computed price is not kept: the last price stays.
        EXPECT_EQ(row.dLastTradedPrice, c.row.dLastTradedPrice);
    }
    // On the expiry day the sensitivities still come: one day is left to them.
    ST_NET_POS_DATA expiring = option("CE", 0.0, 1.0);
    expiring.dImpliedVolatility = 20;
    CPortfolioPositionBuilder::ComputeGreeksFromVolatility(expiring, kPmBlackScholes, 100.0, 750, 250);
    Figures atDay;
    CUtility::GetOptionGreeks(0.2, 0.075, 100, 10000, day, "CE", &atDay.delta, &atDay.gamma, &atDay.theta, &atDay.vega,
                              &atDay.rho, &atDay.price);
    EXPECT_GT(expiring.dDelta, 0.0);
    EXPECT_DOUBLE_EQ(expiring.dDelta, atDay.delta);
    // The scenario keeps the volatility as entered and takes the model's price.
    EXPECT_EQ(expiring.dImpliedVolatility, 20);
    EXPECT_DOUBLE_EQ(expiring.dLastTradedPrice, atDay.price);

    // A futures row gets no option figures.
    ST_NET_POS_DATA future = option("XX", 0.25, 100.0);
    future.strInstrument = "FUTCUR";
    future.strStrike = "-1";
    CPortfolioPositionBuilder::ComputeGreeksFromPrice(future, kPmBlackScholes, 100.0, 750, 250);
    CPortfolioPositionBuilder::ComputeGreeksFromVolatility(future, kPmBlackScholes, 100.0, 750, 250);
    EXPECT_EQ(future.dImpliedVolatility, 0.0);
    EXPECT_EQ(future.dDelta, 0.0);
    EXPECT_EQ(future.dLastTradedPrice, 100.0);
}

// Days to expiry are the year fraction times 365, truncated: three days show as 2.
TEST(PortfolioOptionRisk, DaysToExpiryAreTruncatedNotRounded) {
    int32_t today = 0;
    ASSERT_EQ(CUtility::GetTodaySeconds(&today), 1);
    struct Case {
        int days;
        int16_t shown;
    } cases[] = {{0, 0}, {3, 2}, {4, 4}, {101, 100}, {100, 100}};
    CPortfolioPositionBuilder builder;
    for (const Case& c : cases) {
        char date[16] = {};
        CUtility::SecondsToDateText(today + c.days * 86400, date);
        ST_NET_POS_DATA row;
        row.strInstrument = "FUTCUR";
        row.strExpiry = date;
        builder.ComputeOptionRisk(row, kPmBlackScholes, 750, "SPOT");
        EXPECT_EQ(row.iDaysToExpiry, c.shown) << c.days;
        EXPECT_DOUBLE_EQ(row.dYearsToExpiry, c.days * 86400 / 31536000.0) << c.days;
        EXPECT_EQ(row.dDelta, 0.0);
    }
}

}  // namespace
