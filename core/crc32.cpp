// Reflected CRC-32 (polynomial 0xEDB88320) with a caller-owned table.
#include "core/utility.h"

void CUtility::BuildCrc32Table(uint32_t table[256]) {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t v = i;
        for (int k = 0; k < 8; ++k) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
        table[i] = v;
    }
}

// Neither the start value nor the result is inverted here, so data can be fed in pieces by passing
// each result back as value; n of 0 returns value unchanged.
uint32_t CUtility::UpdateCrc32(int n, uint32_t value, const void* data, const uint32_t table[256]) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (int i = 0; i < n; ++i) value = (value >> 8) ^ table[(p[i] ^ value) & 0xFF];
    return value;
}
