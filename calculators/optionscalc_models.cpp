#include <cmath>

#include "calculators/optionscalc.h"

namespace {

bool PricedAsPut(const std::string& type) { return !type.empty() && type[0] == 'P'; }

// Nothing is priced without a volatility, an underlying price or time left.
OPTION_MODEL_VALUES Price(bool futures, double v, double rate, double u, int32_t strike, double t,
                          const std::string& type) {
    if (v == 0 || u == 0 || !(t > 0)) return OPTION_MODEL_VALUES{};
    const double k = strike / 100.0;
    const double r = rate / 100.0;
    const double sqt = std::sqrt(t);
    double d1;
    if (futures)
        d1 = (std::log(u / k) + (v * v / 2) * t) / (v * sqt);
    else  // a strike of 0 is taken at the money rather than dividing by it
        d1 = k == 0 ? 0.0 : (std::log(u / k) + (v * v / 2 + r) * t) / (v * sqt);
    // Deep in the money both N() are 1 and the density 0: the formulas give the limit themselves.
    return CUtility::PriceFromD1(futures, v, r, u, k, t, d1, PricedAsPut(type));
}

}  // namespace

OPTION_MODEL_VALUES COptionsCalc::PriceBlackScholes(double volatility, double rate, double underlying, int32_t strike,
                                                    double years, const std::string& optionType) {
    return Price(false, volatility, rate, underlying, strike, years, optionType);
}

OPTION_MODEL_VALUES COptionsCalc::PriceBlack76(double volatility, double rate, double underlying, int32_t strike,
                                               double years, const std::string& optionType) {
    return Price(true, volatility, rate, underlying, strike, years, optionType);
}
