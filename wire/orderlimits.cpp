/*
 * Carries a limit amount as the bit pattern of its double, eight bytes with the high word first.
 */
#include "wire/orderlimits.h"

#include <bit>

#include "core/wire.h"

double ReadLimitDouble(const uint8_t* at) { return std::bit_cast<double>(ReadBE64(at)); }

void WriteLimitDouble(uint8_t* at, double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    WriteBE32(at, static_cast<uint32_t>(bits >> 32));
    WriteBE32(at + 4, static_cast<uint32_t>(bits));
}
