// The spread price-difference limits file as the terminal writes it, byte by byte at its offsets
// (written out here, not from the terminal's record, so that a moved field shows).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

inline std::string PriceDiffRecordBytes(double buy, double sell, int16_t buyOn, int16_t sellOn) {
    std::string bytes(48, '\0');
    std::memcpy(&bytes[0], &buy, 8);
    std::memcpy(&bytes[8], &sell, 8);
    std::memcpy(&bytes[32], &buyOn, 2);
    std::memcpy(&bytes[34], &sellOn, 2);
    return bytes;
}
