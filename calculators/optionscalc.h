// The options calculator page's two closed-form models of a European option: Black-Scholes on
// the underlying's spot price and Black 76 on a futures price. The page prices one contract at a
// time with the model its buttons chose; the values are shown as computed (theta per year, vega
// and rho per unit of volatility and of rate).
#pragma once

#include <cstdint>
#include <string>

#include "core/utility.h"

class COptionsCalc {
public:
    // rate: the carry rate in percent; underlying: spot or futures price; strike in hundredths;
    // years to expiry; a type beginning "P" is a put, any other a call. No volatility, no
    // underlying price or no time left gives all zeros. A call so deep in the money that d1 and
    // d2 both pass 6 is priced at its limit (discounted intrinsic value, delta 1); a put there
    // is worth 0.
    static OPTION_MODEL_VALUES PriceBlackScholes(double volatility, double rate, double underlying, int32_t strike,
                                                 double years, const std::string& optionType);
    // The rate discounts only the price: theta and rho are those of a rate of 0.
    static OPTION_MODEL_VALUES PriceBlack76(double volatility, double rate, double underlying, int32_t strike,
                                            double years, const std::string& optionType);
};
