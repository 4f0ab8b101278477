// How the order model reads and writes the texts of its records: a fixed field as a string (a
// copied-in record may lack the NUL, and a field may be filled to its last byte, as the request's
// ten-character account is, and is then never read past), comparisons without regard to case, and
// quantity texts that may hold their empty form.
#pragma once

#include <strings.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace ordertext {

template <size_t N>
std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Written cut to the field with a terminator.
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

// Without the blanks (character 32) at either end.
inline std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    return text;
}

inline bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// 1 to 9 digits; its value.
inline bool ReadQuantityText(const std::string& text, int64_t* value) {
    if (text.empty() || text.size() > 9) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// The value of a quantity field that may hold its empty form: 0 unless it is 1 to 9 digits.
inline int64_t QuantityValue(const std::string& text) {
    int64_t v = 0;
    return ReadQuantityText(text, &v) ? v : 0;
}

}  // namespace ordertext
