// Case-insensitive comparison of names (settings keys, file names), as the Windows-era code
// expects: the names keep their case, but lookups ignore it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The case-folded form of a UTF-8 text; ASCII fast path, full Unicode folding otherwise.
// Bytes that are not valid UTF-8 are kept as they are.
std::string FoldCase(std::string_view utf8);

inline bool EqualsNoCase(std::string_view a, std::string_view b) { return FoldCase(a) == FoldCase(b); }

}  // namespace platform
