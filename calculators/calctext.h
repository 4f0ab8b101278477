// The option tools' numbers as texts: shown with width 7 (short values keep leading blanks, in
// saved files too), read back without the blanks, typed percents turned into stored units.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace calctext {

// Width 7 with the given decimals.
inline std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%7.*f", decimals, value);
    return text;
}

inline std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A typed number as an integer in the given units, to the nearest unit: 0.29 is 29 hundredths,
// not the 28 that dropping the fraction of 28.999... would give; 0 beyond 32 bits.
inline int32_t ToUnits(const std::string& text, double units) {
    const double value = std::strtod(text.c_str(), nullptr) * units;
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) return 0;
    return static_cast<int32_t>(std::llround(value));
}

}  // namespace calctext
