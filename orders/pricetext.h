// Price texts of the order record as the checks and lookups read them: hundredths of the currency
// unit, "MARKET" in any case for the market price.
#pragma once

#include <cstdint>
#include <string>

// The largest price a request can carry, in hundredths (21474836.47).
inline constexpr int64_t kLargestPriceHundredths = 2147483647;

// True when the text is the market price ("MARKET", any case).
bool IsMarketPriceText(const std::string& text);
// The text's digits without the point read as one integer, with at least two decimals: hundredths
// for a price of up to two decimals (a whole number of any length included). Reading stops at
// the first character that is no digit, so the market price reads 0; the value saturates rather
// than wraps.
int64_t PriceTextToHundredths(const std::string& text);
// A price in units, or in hundredths, as a text with the given number of decimals (0 to 6).
std::string FormatPriceUnits(double units, int decimals);
std::string HundredthsToPriceText(int64_t hundredths, int decimals);
