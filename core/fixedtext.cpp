#include "core/fixedtext.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>

namespace {

// "%.*f" of a number of up to eight decimals whose digits fit in 40 bits: v * 10^precision, computed
// within 2^-13 of the exact product, rounds to the nearest whole n unless it lies near a tie, and
// printf prints n's digits; atof reads that text as n / 10^precision, both exact in a double. Done
// here without the general formatter (a busy watch writes many prices). Zero, ties and anything
// longer are left to the general formatter.
std::optional<int64_t> ShortDecimal(double v, int precision) {
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (precision < 1 || precision >= static_cast<int>(std::size(kScale))) return std::nullopt;
    const double x = v * kScale[precision];
    if (!(std::fabs(x) < 0x1p40)) return std::nullopt;
    const double n = std::nearbyint(x);
    if (n == 0 || std::fabs(x - n) > 0.499) return std::nullopt;
    return static_cast<int64_t>(n);
}

double ShortDecimalNumber(int64_t n, int precision) {
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    return static_cast<double>(n) / kScale[precision];
}

// n over 10^precision printed with precision decimals, as "%.*f" prints it.
size_t ShortDecimalText(int64_t n, int precision, char* out) {
    static constexpr uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    char* p = out;
    if (n < 0) *p++ = '-';
    const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    p = std::to_chars(p, p + 24, magnitude / kPowers[precision]).ptr;
    *p++ = '.';
    uint64_t fraction = magnitude % kPowers[precision];
    for (int d = precision - 1; d >= 0; --d) {
        p[d] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return static_cast<size_t>(p + precision - out);
}

}  // namespace

size_t ShortFixedText(double value, int decimals, char* out, double* shown) {
    const std::optional<int64_t> n = ShortDecimal(value, decimals);
    if (!n) return 0;
    *shown = ShortDecimalNumber(*n, decimals);
    return ShortDecimalText(*n, decimals, out);
}
