// Readers of host-message fields for the message handlers: the header in host order, the body in
// wire order. The handlers work on a zero-padded copy, so a fixed offset within the copy is safe.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/wire.h"

inline int16_t HostI16(const uint8_t* msg, size_t at) {
    int16_t v;
    std::memcpy(&v, msg + at, 2);
    return v;
}
inline int32_t HostI32(const uint8_t* msg, size_t at) {
    int32_t v;
    std::memcpy(&v, msg + at, 4);
    return v;
}
inline int16_t WireI16(const uint8_t* msg, size_t at) { return static_cast<int16_t>(ReadBE16(msg + at)); }
inline int32_t WireI32(const uint8_t* msg, size_t at) { return static_cast<int32_t>(ReadBE32(msg + at)); }
inline double WireDouble(const uint8_t* msg, size_t at) {
    const uint64_t bits = ReadBE64(msg + at);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// String resources of the message lines.
inline constexpr unsigned kIdsMachine = 61478;             // "M/C :"
inline constexpr unsigned kIdsInvalidCode = 61477;         // "Invalid transaction code found during format "
inline constexpr unsigned kIdsBranchLimitBase = 15105;     // four branch limit texts
inline constexpr unsigned kIdsUserLimitBase = 15123;       // four user limit texts
