/*
 * Converts between price text and numbers using integer arithmetic for reading and fixed-point
 * formatting for writing. Reading collects digits, then pads to two decimals; writing in
 * hundredths divides by 100 and shares the unit formatter.
 */
#include "orders/pricetext.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <strings.h>

bool IsMarketPriceText(const std::string& text) { return strcasecmp(text.c_str(), "MARKET") == 0; }

int64_t PriceTextToHundredths(const std::string& text) {
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    int64_t value = 0;
    int decimals = -1;  // digits after the point; -1 while none was seen
    // The negative limit is -kMost, not the type's minimum, so both limits have the same
    // magnitude.
    auto saturated = [negative] { return negative ? -kMost : kMost; };
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') break;
        // Tested before multiplying: at this bound value * 10 + 9 still fits, whatever the next
        // digit is.
        if (value > (kMost - 9) / 10) return saturated();
        value = value * 10 + (c - '0');
        if (decimals >= 0) ++decimals;
    }
    // Pads missing decimals only: "12" becomes 1200 and "12.5" becomes 1250, while "12.345" stays
    // 12345.
    for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) {
        if (value > kMost / 10) return saturated();
        value *= 10;
    }
    return negative ? -value : value;
}

std::string FormatPriceUnits(double units, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 6) decimals = 6;
    // to_chars rounds exactly as printf does, without its formatting machinery; a value too long
    // for the buffer keeps printf's cut.
    char text[64];
    // One byte is held back so that the length limit equals snprintf's 63 characters plus
    // terminator.
    if (const auto [end, ec] = std::to_chars(text, text + sizeof text - 1, units, std::chars_format::fixed, decimals);
        ec == std::errc{})
        return std::string(text, end);
    std::snprintf(text, sizeof text, "%.*f", decimals, units);
    return text;
}

std::string HundredthsToPriceText(int64_t hundredths, int decimals) {
    return FormatPriceUnits(static_cast<double>(hundredths) / 100.0, decimals);
}
