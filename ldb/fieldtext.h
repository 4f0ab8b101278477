// Fixed-width NUL-padded text fields of the stored records and key values: read up to the NUL
// (never past the width), compare, copy and fill.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace ldbtext {

template <size_t N>
std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

template <size_t N, size_t M>
bool SameText(const char (&a)[N], const char (&b)[M]) {
    return Text(a) == Text(b);
}

// A criterion matches when it is a prefix of the field.
template <size_t N, size_t M>
bool StartsWith(const char (&field)[N], const char (&criterion)[M]) {
    const std::string c = Text(criterion);
    return Text(field).compare(0, c.size(), c) == 0;
}

template <size_t N>
bool BeginsWith(const char (&field)[N], const char* prefix) {
    return Text(field).compare(0, std::strlen(prefix), prefix) == 0;
}

template <size_t N>
void CopyField(char (&to)[N], const char (&from)[N]) {
    std::memcpy(to, from, N);
}

// The text over the whole width, zero-filled; cut to leave room for the terminator.
template <size_t N>
void SetField(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    if (text != nullptr) std::memcpy(field, text, strnlen(text, N - 1));
}

template <size_t N>
void SetField(char (&field)[N], const std::string& text) {
    SetField(field, text.c_str());
}

}  // namespace ldbtext
