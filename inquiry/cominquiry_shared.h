// What the common inquiry window's two source files share: the texts both show and the reading
// of a fixed-width text field.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/wintypes.h"

namespace cominq {

constexpr UINT kStrFunctionNotAvailable = 61220;
constexpr UINT kStrDataNotAvailable = 61231;

// A NUL-padded field's text, never read past its width.
inline std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

}  // namespace cominq
