// Texts in the fixed character fields of the order records: written cut to the field with a
// terminator, read up to the terminator or the field's end (a field may be filled to its last
// byte, as the request's ten-character account is, and is then never read past).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace ordertext {

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

// The same, for a field that may be filled to its last byte without a terminator.
template <size_t N>
void PutWhole(char (&field)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

template <size_t N>
std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

}  // namespace ordertext
