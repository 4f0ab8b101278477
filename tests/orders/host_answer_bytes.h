// Fields of a host message as a test writes them: numbers big-endian, texts blank-padded, the
// order flag word little-endian as the host keeps it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/wire.h"

namespace orderstest {

inline void PutBe16(std::vector<uint8_t>& m, size_t at, int16_t v) { WriteBE16(m.data() + at, static_cast<uint16_t>(v)); }
inline void PutBe32(std::vector<uint8_t>& m, size_t at, int32_t v) { WriteBE32(m.data() + at, static_cast<uint32_t>(v)); }
inline void PutText(std::vector<uint8_t>& m, size_t at, size_t width, const std::string& text) {
    std::memset(m.data() + at, ' ', width);
    std::memcpy(m.data() + at, text.data(), std::min(width, text.size()));
}
inline void PutFlags(std::vector<uint8_t>& m, uint16_t flags) {
    m[164] = static_cast<uint8_t>(flags & 0xFF);
    m[165] = static_cast<uint8_t>(flags >> 8);
}

}  // namespace orderstest
