#include "session/zpversion.h"

#include <climits>
#include <cstdlib>

int32_t CZPVersion::ToNumber() const {
    const std::string text = GetText();
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Six characters never leave the 32-bit range; longer texts are held at its ends.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}
