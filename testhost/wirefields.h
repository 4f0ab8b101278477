// Reading and writing the fields of host messages where they lie: numbers big-endian, texts
// blank-padded. Shared by the host's order side (books, inquiries, spread orders).
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "core/wire.h"
#include "testhost/testhost.h"

namespace testhost::fields {

inline int16_t I16(const Bytes& m, size_t at) { return static_cast<int16_t>(ReadBE16(m.data() + at)); }
inline int32_t I32(const Bytes& m, size_t at) { return static_cast<int32_t>(ReadBE32(m.data() + at)); }
inline void Put16(Bytes& m, size_t at, int v) { WriteBE16(m.data() + at, static_cast<uint16_t>(v)); }
inline void Put32(Bytes& m, size_t at, int32_t v) { WriteBE32(m.data() + at, static_cast<uint32_t>(v)); }
inline void Put64(Bytes& m, size_t at, uint64_t v) {
    WriteBE32(m.data() + at, static_cast<uint32_t>(v >> 32));
    WriteBE32(m.data() + at + 4, static_cast<uint32_t>(v));
}
inline void PutDouble(Bytes& m, size_t at, double v) { Put64(m, at, std::bit_cast<uint64_t>(v)); }
inline double GetDouble(const Bytes& m, size_t at) { return std::bit_cast<double>(ReadBE64(m.data() + at)); }
// The order flags word: low byte first, never turned.
inline uint16_t FlagsAt(const Bytes& m, size_t at) { return static_cast<uint16_t>(m[at] | (m[at + 1] << 8)); }
inline void PutText(Bytes& m, size_t at, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) m[at + i] = static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
}
// A fixed-width text up to its first NUL, trailing blanks cut.
inline std::string TextAt(const Bytes& m, size_t at, size_t width) {
    std::string s(reinterpret_cast<const char*>(m.data() + at), width);
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace testhost::fields
