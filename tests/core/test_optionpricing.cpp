// Option pricing: the cumulative normal, the four models against the formulas computed here with
// the exact normal distribution, the greeks against finite differences of the prices, the
// implied-volatility searches and their refusals, and the contract helper over a local database.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "tests/ldb/master_fixture.h"

namespace {

// The identity N(x) = erfc(-x/√2)/2 keeps precision in the lower tail, where 1 - N(-x) would lose
// digits. At x = 0, erfc(0) = 1 gives 0.5.
double N(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double Density(double x) { return std::exp(-x * x / 2) / std::sqrt(2 * M_PI); }

// The four models as the prices are defined, with the exact normal distribution.
double SpotCall(double s, double k, double r, double v, double t) {
    // Needs s, k, v and t above 0 because of the logarithm and the division. For 42, 40, 0.1, 0.2,
    // 0.5: ln 1.05 = 0.0488 plus 0.12 * 0.5 = 0.06 gives 0.1088; divided by 0.1414 that is d1 =
    // 0.769, and d2 = 0.628.
    const double d1 = (std::log(s / k) + (r + v * v / 2) * t) / (v * std::sqrt(t)), d2 = d1 - v * std::sqrt(t);
    return s * N(d1) - k * std::exp(-r * t) * N(d2);
}
double FuturesPut(double f, double k, double r, double v, double t) {
    // A futures price carries no drift, so r is absent from d1 and only discounts the result. At
    // the money d1 is v√t/2: with v 0.25 and four months, 0.072.
    const double d1 = (std::log(f / k) + v * v * t / 2) / (v * std::sqrt(t)), d2 = d1 - v * std::sqrt(t);
    return std::exp(-r * t) * (k * N(-d2) - f * N(-d1));
}
double CurrencyCall(double s, double k, double rd, double rf, double v, double t) {
    // The rates enter d1 as they are, but the discounting uses ln(1 + rate), which makes the
    // factor (1 + rate)^-t. For rd = 0.065 and t = 0.75 it is about 0.9539.
    const double d1 = (std::log(s / k) + (rd - rf + v * v / 2) * t) / (v * std::sqrt(t)), d2 = d1 - v * std::sqrt(t);
    return std::exp(-std::log(1 + rf) * t) * s * N(d1) - std::exp(-std::log(1 + rd) * t) * k * N(d2);
}
double NormalPut(double s, double k, double r, double v, double t) {
    // v is an absolute deviation in price units, so d is a plain distance over sd and no logarithm
    // is taken. For 100, 102, v 8, half a year: sd = 5.657 and d = -0.354.
    const double sd = v * std::sqrt(t), d = (s - k) / sd;
    // The rounded constant 0.39899 is kept instead of 1/√(2π) = 0.398942. With sd = 5.657 the
    // exact one would move the price by about 0.00025, far more than the 1e-5 the comparison
    // allows.
    return std::exp(-r * t) * k * N(-d) - s * N(-d) + sd * 0.39899 * std::exp(-d * d / 2);
}

}  // namespace

TEST(OptionPricing, CumulativeNormalAndItsCutOffs) {
    EXPECT_NEAR(0.5, CUtility::NormalCdf(0), 1e-7);
    EXPECT_LT(CUtility::NormalCdf(6.0), 1.0);  // exactly 6 is still computed
    EXPECT_GT(CUtility::NormalCdf(-6.0), 0.0);
    // Beyond 6 on either side the result is exactly 1 or 0, hence the exact comparisons; the two
    // checks at 6 itself show that the limit is exclusive.
    EXPECT_EQ(1.0, CUtility::NormalCdf(6.0000001));
    EXPECT_EQ(0.0, CUtility::NormalCdf(-6.0000001));
    for (double u : {-3.0, -1.2, -0.1, 0.4, 1.0, 2.5})
        EXPECT_NEAR(N(u), CUtility::NormalCdf(u), 2e-7) << u;
    EXPECT_NEAR(Density(0.7), CUtility::NormalDensity(0.7), 1e-9);
    // -0.245 is -0.7²/2. At 0.7 the two density functions differ by about 4e-5, so these narrow
    // tolerances would show it if one were swapped for the other.
    EXPECT_NEAR(0.39899 * std::exp(-0.245), CUtility::NormalDensityApprox(0.7), 1e-12);
}

TEST(OptionPricing, EachModelPricesItsExample) {
    // The textbook stock option: S 42, K 40, r 10 %, v 20 %, half a year: call 4.76, put 0.81.
    EXPECT_NEAR(4.7594, CUtility::GetCallPrice(42, 40, 0.1, 0.2, 0.5), 1e-4);
    EXPECT_NEAR(0.8086, CUtility::GetPutPrice(42, 40, 0.1, 0.2, 0.5), 1e-4);
    // The textbook figures carry four decimals; this compares the same call with the formula under
    // the exact normal distribution, ten times closer.
    EXPECT_NEAR(SpotCall(42, 40, 0.1, 0.2, 0.5), CUtility::GetCallPrice(42, 40, 0.1, 0.2, 0.5), 1e-5);
    // The futures option at the money: F = K = 20, r 9 %, v 25 %, four months: 1.12 both sides.
    EXPECT_NEAR(1.1166, CUtility::GetFuturesPutPrice(20, 20, 0.09, 0.25, 4.0 / 12), 1e-4);
    // Call minus put is e^(-rt)(F - K), which is 0 when F = K, so both sides must agree almost to
    // the last digit.
    EXPECT_NEAR(CUtility::GetFuturesPutPrice(20, 20, 0.09, 0.25, 4.0 / 12),
                CUtility::GetFuturesCallPrice(20, 20, 0.09, 0.25, 4.0 / 12), 1e-9);
    EXPECT_NEAR(FuturesPut(21, 20, 0.09, 0.25, 0.5), CUtility::GetFuturesPutPrice(21, 20, 0.09, 0.25, 0.5), 1e-5);
    // The currency option discounts with the continuous forms of the rates.
    EXPECT_NEAR(CurrencyCall(1.6, 1.6, 0.08, 0.11, 0.2, 4.0 / 12),
                CUtility::GetCurrencyCallPrice(1.6, 1.6, 0.08, 0.11, 0.2, 4.0 / 12), 1e-6);
    // Put-call parity of the currency model with those discount factors.
    const double t = 0.75, s = 75.0, k = 74.0, rd = 0.065, rf = 0.02;
    // The volatility cancels out of this difference. With these inputs the right side is 73.894 -
    // 70.586, about 3.31, so a wrong discount factor on either leg shows up here.
    EXPECT_NEAR(CUtility::GetCurrencyCallPrice(s, k, rd, rf, 0.1, t) - CUtility::GetCurrencyPutPrice(s, k, rd, rf, 0.1, t),
                std::exp(-std::log(1 + rf) * t) * s - std::exp(-std::log(1 + rd) * t) * k, 1e-6);
    // The normal model, with v in price units.
    EXPECT_NEAR(NormalPut(100, 102, 0.05, 8, 0.5), CUtility::GetNormalPutPrice(100, 102, 0.05, 8, 0.5), 1e-5);
    EXPECT_GT(CUtility::GetNormalCallPrice(100, 100, 0.05, 8, 0.5), 0.0);
}

TEST(OptionPricing, SpotGreeksAreTheDerivativesOfThePrice) {
    // h is the step of the central differences: their error shrinks with h², while a much smaller
    // step would let rounding in the prices dominate.
    const double s = 42, v = 0.2, r = 0.1, t = 0.5, h = 1e-4;
    // The greeks take the strike as an integer in hundredths: 4000 is the 40 that the price
    // functions below receive as a double.
    const int32_t strike = 4000;
    for (const char* type : {"CE", "PE", ""}) {
        SCOPED_TRACE(type);
        // An empty type has the terminating NUL as its first character, so it is checked against
        // call prices: anything but a put is expected to count as a call.
        const bool put = type[0] == 'P';
        // The lambda takes volatility before rate, the order GetOptionGreeks uses, and swaps them
        // for the price functions, which want the rate first.
        auto price = [&](double S, double V, double R, double T) {
            return put ? CUtility::GetPutPrice(S, 40, R, V, T) : CUtility::GetCallPrice(S, 40, R, V, T);
        };
        double delta = 0, gamma = 0, theta = 0, vega = 0, rho = 0, p = 0;
        CUtility::GetOptionGreeks(v, r, s, strike, t, type, &delta, &gamma, &theta, &vega, &rho, &p);
        EXPECT_NEAR(price(s, v, r, t), p, 1e-5);
        EXPECT_NEAR((price(s + h, v, r, t) - price(s - h, v, r, t)) / (2 * h), delta, 1e-4);
        // The second difference divides by the step squared, and 1e-4 here is 0.01², not h. With h
        // as the step the divisor would be 1e-8 and would magnify the rounding in the prices.
        EXPECT_NEAR((price(s + 0.01, v, r, t) - 2 * price(s, v, r, t) + price(s - 0.01, v, r, t)) / 1e-4, gamma, 1e-3);
        // Vega and rho are per 1.00 of volatility or rate, not per percentage point: no factor of
        // 100 is applied to either difference.
        EXPECT_NEAR((price(s, v + h, r, t) - price(s, v - h, r, t)) / (2 * h), vega, 1e-3);
        EXPECT_NEAR((price(s, v, r + h, t) - price(s, v, r - h, t)) / (2 * h), rho, 1e-3);
        // Theta per year of calendar time: the price loses it as the expiry comes nearer.
        EXPECT_NEAR(-(price(s, v, r, t + h) - price(s, v, r, t - h)) / (2 * h), theta, 1e-3);
        // The market-watch variant returns the five greeks without the price. Exact equality of
        // the first and last output requires the same arithmetic in both functions, not merely
        // close results.
        double mw[5] = {};
        CUtility::GetMarketWatchGreeks(v, r, s, strike, t, type, &mw[0], &mw[1], &mw[2], &mw[3], &mw[4]);
        EXPECT_EQ(delta, mw[0]);
        EXPECT_EQ(rho, mw[4]);
    }
    // Deep in the money (d1 and d2 above 6): every output 0, delta too; refused inputs likewise.
    double g[6] = {9, 9, 9, 9, 9, 9};
    // Spot 400 against strike 40 gives d1 = (ln 10 + 0.06) / 0.1414, about 16.7, and d2 about
    // 16.6. The array starts at 9 so that an output left unwritten would be noticed.
    CUtility::GetOptionGreeks(0.2, 0.1, 400, 4000, 0.5, "CE", &g[0], &g[1], &g[2], &g[3], &g[4], &g[5]);
    for (double x : g) EXPECT_EQ(0.0, x);
    // The call above has set the array to 0, so it is filled again; otherwise the refusal for a
    // time of 0 would pass without writing anything.
    std::fill(g, g + 6, 9.0);
    CUtility::GetOptionGreeks(0.2, 0.1, 42, 4000, 0, "CE", &g[0], &g[1], &g[2], &g[3], &g[4], &g[5]);
    for (double x : g) EXPECT_EQ(0.0, x);
}

TEST(OptionPricing, CurrencyGreeksFollowTheirFormulasAndRefuseNonPositiveInputs) {
    const double s = 75, k = 74, rd = 0.065, rf = 0.02, t = 0.75, v = 0.1;
    double c[6] = {}, p[6] = {};
    // Here the time comes before the volatility, whereas GetCurrencyCallPrice takes the volatility
    // first. Both are doubles, so a swap would compile without complaint.
    ASSERT_EQ(1, CUtility::GetCurrencyCallGreeks(s, k, rd, rf, t, v, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5]));
    ASSERT_EQ(1, CUtility::GetCurrencyPutGreeks(s, k, rd, rf, t, v, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]));
    const double d1 = (std::log(s / k) + (rd - rf + v * v / 2) * t) / (v * std::sqrt(t));
    const double df = std::exp(-std::log(1 + rf) * t);
    EXPECT_NEAR(df * N(d1), c[0], 1e-6);
    // The put's delta is the call's minus the foreign discount factor, which makes it negative;
    // both follow from put-call parity.
    EXPECT_NEAR(df * (N(d1) - 1), p[0], 1e-6);
    EXPECT_NEAR(df * Density(d1) / (s * v * std::sqrt(t)), c[1], 1e-9);
    // Call minus put is linear in the spot and free of the volatility, so gamma and vega agree for
    // both sides. The comparison is exact.
    EXPECT_EQ(c[1], p[1]);
    EXPECT_EQ(c[3], p[3]);
    EXPECT_NEAR(CUtility::GetCurrencyCallPrice(s, k, rd, rf, v, t), c[5], 1e-9);
    EXPECT_NEAR(CUtility::GetCurrencyPutPrice(s, k, rd, rf, v, t), p[5], 1e-9);
    // A foreign rate of 0 is refused and the outputs stay as they were.
    double kept[6] = {7, 7, 7, 7, 7, 7};
    // Unlike GetOptionGreeks, which zeroes its outputs on refusal, this function reports 0 and
    // writes nothing, so a caller has to look at the return value.
    EXPECT_EQ(0, CUtility::GetCurrencyCallGreeks(s, k, rd, 0, t, v, &kept[0], &kept[1], &kept[2], &kept[3], &kept[4],
                                                 &kept[5]));
    for (double x : kept) EXPECT_EQ(7.0, x);
}

TEST(OptionPricing, EverySearchFindsTheVolatilityThatMadeThePrice) {
    // Each check is a round trip: price a contract at a known volatility, then search for it from
    // that price. 0.2534 is no round number that a starting guess would hit by chance.
    const double v = 0.2534, t = 0.4, r = 0.065;
    EXPECT_NEAR(v, CUtility::GetCallImpliedVolatility(100, 105, r, t, CUtility::GetCallPrice(100, 105, r, v, t)), 1e-4);
    EXPECT_NEAR(v, CUtility::GetPutImpliedVolatility(100, 105, r, t, CUtility::GetPutPrice(100, 105, r, v, t)), 1e-4);
    EXPECT_NEAR(v, CUtility::GetFuturesCallImpliedVolatility(
                       100, 95, r, t, CUtility::GetFuturesCallPrice(100, 95, r, v, t)), 1e-4);
    EXPECT_NEAR(v, CUtility::GetFuturesPutImpliedVolatility(
                       100, 95, r, t, CUtility::GetFuturesPutPrice(100, 95, r, v, t)), 1e-4);
    EXPECT_NEAR(v, CUtility::GetCurrencyCallImpliedVolatility(
                       75, 74, r, 0.02, t, CUtility::GetCurrencyCallPrice(75, 74, r, 0.02, v, t)), 1e-4);
    EXPECT_NEAR(v, CUtility::GetCurrencyPutImpliedVolatility(
                       75, 76, r, 0.02, t, CUtility::GetCurrencyPutPrice(75, 76, r, 0.02, v, t)), 1e-4);
    // The normal model's volatility is in price units, so the expected answer is 12.0 and the
    // tolerance is wider than for the fractional volatilities above.
    EXPECT_NEAR(12.0, CUtility::GetNormalCallImpliedVolatility(
                          100, 100, r, t, CUtility::GetNormalCallPrice(100, 100, r, 12.0, t)), 1e-3);
    EXPECT_NEAR(12.0, CUtility::GetNormalPutImpliedVolatility(
                          100, 100, r, t, CUtility::GetNormalPutPrice(100, 100, r, 12.0, t)), 1e-3);
    // The Newton search takes the option price first, the rate in percent (6.5 for 0.065) and the
    // strike in hundredths (10500 for 105), but the spot as a plain price.
    EXPECT_NEAR(v, CUtility::GetImpliedVolatilityByNewton(CUtility::GetCallPrice(100, 105, r, v, t), 6.5, 100, 10500, t,
                                                          "CE"), 1e-4);
    EXPECT_NEAR(v, CUtility::GetImpliedVolatilityByNewton(CUtility::GetPutPrice(100, 105, r, v, t), 6.5, 100, 10500, t,
                                                          "PE"), 1e-4);
}

TEST(OptionPricing, SearchesRefuseWhatNoVolatilityExplains) {
    const double s = 120, k = 100, r = 0.1, t = 0.5;
    // The lowest value a call can have: 120 - 100 * e^-0.05 = 24.88. The two prices tried below it
    // are 24.38 and 24.75, on either side of the point where the search refuses at once.
    const double intrinsic = s - std::exp(-r * t) * k;
    EXPECT_EQ(0.0, CUtility::GetCallImpliedVolatility(s, k, r, t, 0.98 * intrinsic));
    // Not refused, but below every model price: the bisection runs out.
    EXPECT_EQ(0.0, CUtility::GetCallImpliedVolatility(s, k, r, t, 0.995 * intrinsic));
    // Dearer than the underlying itself: the bracket passes 1e10.
    EXPECT_EQ(0.0, CUtility::GetCallImpliedVolatility(s, k, r, t, 1.5 * s));
    EXPECT_EQ(0.0, CUtility::GetPutImpliedVolatility(s, k, r, 0, 5));
    // A foreign rate of 0 is refused here just as in the currency greeks.
    EXPECT_EQ(0.0, CUtility::GetCurrencyCallImpliedVolatility(s, k, r, 0, t, 5));
    EXPECT_EQ(0.0, CUtility::GetImpliedVolatilityByNewton(0, 6.5, s, 10000, t, "CE"));
    EXPECT_EQ(0.0, CUtility::GetImpliedVolatilityByNewton(5, 6.5, s, 10000, 0, "CE"));
    EXPECT_EQ(12, CUtility::LeastCommonMultiple(4, 6));
    EXPECT_EQ(7, CUtility::LeastCommonMultiple(7, 7));
    // A multiple beyond the 32-bit range stops at its end.
    EXPECT_EQ(INT32_MAX, CUtility::LeastCommonMultiple(INT32_MAX, INT32_MAX - 1));
    // 2147483646 is even, so it is already the multiple of itself and 2. The plain product would
    // exceed 32 bits, yet the result fits and must not be cut off.
    EXPECT_EQ(INT32_MAX - 1, CUtility::LeastCommonMultiple(INT32_MAX - 1, 2));
}

namespace {

// Fills the local database with an option and a futures contract of one symbol and expiry plus the
// default rate, so the contract helper can look up whatever a test leaves out.
class ContractVolatilityTest : public MasterDbTest {
protected:
    static constexpr int32_t kOption = 5001;
    static constexpr int32_t kFutures = 5002;

    void SetUp() override {
        MasterDbTest::SetUp();
        // About half a year ahead.
        char today[16] = {};
        CUtility::SecondsToDateText(0, today);
        int16_t y = 0, m = 0, d = 0;
        m_expiry = CUtility::DateTimeTextToSeconds(&y, &m, &d, today, nullptr, nullptr, nullptr, nullptr) + 180 * 86400;
        char expiry[16] = {};
        CUtility::SecondsToDateText(m_expiry, expiry);
        // The tests make their prices with this time, so it has to match the one the helper
        // derives from the contract. One day's difference in 180 would move a volatility of 25 by
        // about 0.07, beyond the 0.005 allowed.
        m_years = CUtility::GetYearsToDate(expiry);
        ldb_security_info option = Security(kOption, "OPTIDX", "NIVRA", m_expiry, 1050000, "CE");
        option.lAssetToken = 0;
        AddSecurity(option);
        AddSecurity(Security(kFutures, "FUTIDX", "NIVRA", m_expiry, -1, "XX"));
        // The default rate: 6.5 % in the asset record of token -1.
        ldb_asset_info rate{};
        rate.lAssetToken = -1;
        // Hundredths of a percent: 650 / 10000 = 0.065, the r with which the tests make their
        // prices.
        rate.lForeignRate = 650;
        Add(LDB_COMMON, ldbrec::kAsset, &rate);
    }

    // Prices in the market record are integers in hundredths, so 1010000 stands for 10100.00.
    void AddLastPrice(int32_t token, int32_t price) {
        ldb_market_info m{};
        m.lToken = token;
        m.iMarketType = 1;
        m.LastTradedPrice = price;
        Add(LDB_COMMON, ldbrec::kMarketInfo, &m);
    }

    int32_t m_expiry = 0;
    double m_years = 0;
};

}  // namespace

TEST_F(ContractVolatilityTest, SpotModelGivesThePercentOfTheVolatilityThatMadeThePrice) {
    const double r = 0.065;
    IMPVOL_INFO info{};
    info.lToken = kOption;
    info.dUnderlyingPrice = 1000000;  // 10000.00
    info.dOptionPrice = 100 * CUtility::GetCallPrice(10000, 10500, r, 0.2534, m_years);
    info.cModel = 'B';
    // The result is in percent, not a fraction: 0.2534 comes back as 25.34.
    EXPECT_NEAR(25.34, CUtility::GetContractImpliedVolatility(&info), 0.005);
}

TEST_F(ContractVolatilityTest, FuturesModelLooksUpTheFuturesOfTheSameSymbolAndExpiryAndTheOptionPrice) {
    const double r = 0.065;
    AddLastPrice(kFutures, 1010000);
    // The stored price is rounded to a whole hundredth, which shifts the implied volatility a
    // little; the tolerance below is therefore ten times that of the spot test.
    AddLastPrice(kOption, static_cast<int32_t>(std::lround(100 * CUtility::GetFuturesCallPrice(10100, 10500, r, 0.3, m_years))));
    // Both prices stay 0, which makes the helper fetch them from the market records; it writes
    // what it found back into info, as the checks below show.
    IMPVOL_INFO info{};
    info.lToken = kOption;
    info.cModel = 'F';
    EXPECT_NEAR(30.0, CUtility::GetContractImpliedVolatility(&info), 0.05);
    EXPECT_EQ(1010000.0, info.dFuturesPrice);
    EXPECT_GT(info.dOptionPrice, 0.0);
    // An unknown contract has no time to expiry: every search refuses.
    IMPVOL_INFO unknown{};
    unknown.lToken = 9999;
    unknown.dUnderlyingPrice = 1000000;
    unknown.dOptionPrice = 50000;
    unknown.cModel = 'B';
    EXPECT_EQ(0.0, CUtility::GetContractImpliedVolatility(&unknown));
}
