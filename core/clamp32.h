// Narrowing to the 32-bit fields of records and wire layouts. Prices, limits and their
// differences are worked out in 64 bits (or as doubles) and brought back here: a result beyond
// the field's range stops at its end instead of wrapping, and a NaN becomes 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace clamp32 {

inline constexpr int32_t ToInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Truncated toward zero, as a cast would, within the range.
inline int32_t ToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

inline constexpr int32_t Difference(int32_t a, int32_t b) { return ToInt32(static_cast<int64_t>(a) - b); }
inline constexpr int32_t Negated(int32_t a) { return ToInt32(-static_cast<int64_t>(a)); }

}  // namespace clamp32
