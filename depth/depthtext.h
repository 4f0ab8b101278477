// The fixed-width text fields the depth windows read from and write into their records and order
// requests: NUL-terminated within their field, or filling it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

// The field's text up to its NUL or its width.
inline std::string DepthText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// The text into the field, cut to leave its NUL.
template <size_t N>
void DepthPut(char (&to)[N], const std::string& text) {
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

// A cell's text without its leading blanks.
inline std::string DepthTrimLeft(const std::string& text) {
    const size_t at = text.find_first_not_of(' ');
    return at == std::string::npos ? std::string() : text.substr(at);
}
