// The options calculator's two models against values worked out by hand from the closed forms
// with the exact normal distribution (the contracts are invented; the first of each model is the
// textbook example whose prices are published: 4.76 and 0.81, and 1.12 for both sides), and the
// edges where the formulas stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "calculators/optionscalc.h"

namespace {

using Model = OPTION_MODEL_VALUES (*)(double, double, double, int32_t, double, const std::string&);

std::array<double, 6> Outputs(const OPTION_MODEL_VALUES& g) {
    return {g.delta, g.gamma, g.theta, g.vega, g.rho, g.price};
}

// The polynomial's error is below 1e-7 in N(), scaled by K x T in rho.
void ExpectValues(const OPTION_MODEL_VALUES& got, const std::array<double, 6>& want, const std::string& what) {
    const char* names[] = {"delta", "gamma", "theta", "vega", "rho", "price"};
    const auto values = Outputs(got);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(values[i], want[i], 2e-5 * std::max(1.0, std::fabs(want[i]))) << what << " " << names[i];
}

void ExpectAllZero(const OPTION_MODEL_VALUES& got, const std::string& what) {
    for (double v : Outputs(got)) EXPECT_EQ(v, 0.0) << what;
}

double ExactN(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

}  // namespace

TEST(OptionModels, PricesAndGreeksMatchTheClosedFormsWorkedByHand) {
    struct Case {
        Model model;
        const char* name;
        double volatility, rate, underlying;
        int32_t strike;
        double years;
        const char* type;
        std::array<double, 6> want;  // delta, gamma, theta, vega, rho, price
    };
    const Case cases[] = {
        {COptionsCalc::PriceBlackScholes, "BS 42/40", 0.2, 10, 42, 4000, 0.5, "CE",
         {0.779131, 0.049963, -4.559092, 8.813415, 13.982046, 4.759422}},
        {COptionsCalc::PriceBlackScholes, "BS 42/40", 0.2, 10, 42, 4000, 0.5, "PE",
         {-0.220869, 0.049963, -0.754174, 8.813415, -5.042543, 0.808599}},
        {COptionsCalc::PriceBlackScholes, "BS 100/110", 0.3, 5, 100, 11000, 1.0, "CE",
         {0.499588, 0.013298, -7.981065, 39.894207, 39.938674, 10.020078}},
        {COptionsCalc::PriceBlackScholes, "BS 100/110", 0.3, 5, 100, 11000, 1.0, "PE",
         {-0.500412, 0.013298, -2.749303, 39.894207, -64.696562, 14.655314}},
        {COptionsCalc::PriceBlack76, "B76 20/20", 0.25, 9, 20, 2000, 1.0 / 3, "CE",
         {0.528766, 0.137838, -1.722978, 4.594608, 3.141559, 1.116641}},
        {COptionsCalc::PriceBlack76, "B76 20/20", 0.25, 9, 20, 2000, 1.0 / 3, "PE",
         {-0.471234, 0.137838, -1.722978, 4.594608, -3.525108, 1.116641}},
        {COptionsCalc::PriceBlack76, "B76 1500/1400", 0.35, 8, 1500, 140000, 0.25, "CE",
         {0.685006, 0.001353, -186.498019, 266.425741, 217.168439, 155.690742}},
        {COptionsCalc::PriceBlack76, "B76 1500/1400", 0.35, 8, 1500, 140000, 0.25, "PE",
         {-0.314994, 0.001353, -186.498019, 266.425741, -132.831561, 57.670875}},
    };
    for (const Case& c : cases)
        ExpectValues(c.model(c.volatility, c.rate, c.underlying, c.strike, c.years, c.type), c.want,
                     std::string(c.name) + " " + c.type);
}

TEST(OptionModels, NoVolatilityNoUnderlyingOrNoTimeLeftGivesZeros) {
    struct Case {
        double volatility, underlying, years;
    };
    const Case cases[] = {{0, 100, 0.5}, {0.2, 0, 0.5}, {0.2, 100, 0}, {0.2, 100, -0.1}};
    for (Model model : {COptionsCalc::PriceBlackScholes, COptionsCalc::PriceBlack76})
        for (const Case& c : cases)
            for (const char* type : {"CE", "PE"})
                ExpectAllZero(model(c.volatility, 10, c.underlying, 10000, c.years, type),
                              std::string(type) + " v=" + std::to_string(c.volatility) +
                                  " u=" + std::to_string(c.underlying) + " t=" + std::to_string(c.years));
}

TEST(OptionModels, TheTypesFirstLetterChoosesPutOrCall) {
    const auto ce = COptionsCalc::PriceBlackScholes(0.2, 10, 42, 4000, 0.5, "CE");
    const auto pe = COptionsCalc::PriceBlackScholes(0.2, 10, 42, 4000, 0.5, "PE");
    EXPECT_EQ(Outputs(COptionsCalc::PriceBlackScholes(0.2, 10, 42, 4000, 0.5, "CA")), Outputs(ce));
    EXPECT_EQ(Outputs(COptionsCalc::PriceBlackScholes(0.2, 10, 42, 4000, 0.5, "PA")), Outputs(pe));
    EXPECT_EQ(Outputs(COptionsCalc::PriceBlack76(0.25, 9, 20, 2000, 1.0 / 3, "PA")),
              Outputs(COptionsCalc::PriceBlack76(0.25, 9, 20, 2000, 1.0 / 3, "PE")));
}

TEST(OptionModels, BlackScholesWithAStrikeOfZeroIsPricedAtTheMoney) {
    // d1 = 0, d2 = -s x sqrt(T): the call is worth S / 2 and has no rho.
    const auto g = COptionsCalc::PriceBlackScholes(0.2, 10, 42, 0, 0.5, "CE");
    EXPECT_NEAR(g.price, 21.0, 1e-6);
    EXPECT_NEAR(g.delta, 0.5, 1e-6);
    EXPECT_EQ(g.rho, 0.0);
    EXPECT_NEAR(g.vega, std::sqrt(0.5) * 42 * std::exp(0.0) / std::sqrt(2 * M_PI), 1e-6);
}

TEST(OptionModels, UnderBlack76TheRateDiscountsThePriceAlone) {
    const double years = 0.75;
    for (const char* type : {"CE", "PE"}) {
        const auto at0 = COptionsCalc::PriceBlack76(0.3, 0, 250, 24000, years, type);
        const auto at10 = COptionsCalc::PriceBlack76(0.3, 10, 250, 24000, years, type);
        EXPECT_EQ(at10.delta, at0.delta) << type;
        EXPECT_EQ(at10.gamma, at0.gamma) << type;
        EXPECT_EQ(at10.theta, at0.theta) << type;
        EXPECT_EQ(at10.vega, at0.vega) << type;
        EXPECT_EQ(at10.rho, at0.rho) << type;
        EXPECT_NEAR(at10.price, at0.price * std::exp(-0.1 * years), 1e-9) << type;
    }
}

// Deep in the money (d1 and d2 both above 6) the call is worth its discounted intrinsic value
// with a delta of 1, rather than nothing; the put there is worth nothing.
TEST(OptionModels, ACallDeepInTheMoneyIsPricedAtItsLimit) {
    const double d = std::exp(-0.1 * 0.5);
    ExpectValues(COptionsCalc::PriceBlackScholes(0.2, 10, 1000, 10000, 0.5, "CE"),
                 {1, 0, -0.1 * 100 * d, 0, 100 * 0.5 * d, 1000 - d * 100}, "BS deep call");
    ExpectAllZero(COptionsCalc::PriceBlackScholes(0.2, 10, 1000, 10000, 0.5, "PE"), "BS deep put");
    ExpectValues(COptionsCalc::PriceBlack76(0.2, 10, 1000, 10000, 0.5, "CE"), {1, 0, 0, 0, 100 * 0.5, d * 900},
                 "B76 deep call");
    ExpectAllZero(COptionsCalc::PriceBlack76(0.2, 10, 1000, 10000, 0.5, "PE"), "B76 deep put");
}

// d1 above 6 with d2 below it: N(d1) is 1 and the density 0, so gamma and vega vanish and theta
// keeps its rate term alone (none under Black 76).
TEST(OptionModels, AboveTheCutOffOnlyForD1TheDensityTermsVanish) {
    const double v = 2, t = 36, r = 0.1, k = 100;  // d1 = 6.3, d2 = -5.7
    const auto bs = COptionsCalc::PriceBlackScholes(v, 10, 100, 10000, t, "CE");
    const double d2 = 6.3 - 12;
    EXPECT_EQ(bs.delta, 1.0);
    EXPECT_EQ(bs.gamma, 0.0);
    EXPECT_EQ(bs.vega, 0.0);
    // The polynomial's relative error this far out in the tail is a few tenths of a percent.
    const double theta = -r * k * std::exp(-r * t) * ExactN(d2);
    EXPECT_LT(bs.theta, 0.0);
    EXPECT_NEAR(bs.theta, theta, 1e-2 * std::fabs(theta));

    const auto b76 = COptionsCalc::PriceBlack76(3.1, 10, 100, 10000, 16, "CE");  // d1 = 6.2, d2 = -6.2
    ExpectValues(b76, {1, 0, 0, 0, 0, std::exp(-0.1 * 16) * 100}, "B76 d1 above, d2 below the cut-off");
}
