// Reading the fields of the host's order, trade and spread messages (body in wire order) as the
// records and message lines show them: fixed-width texts, the order flag word, price and date
// texts. Shared by the inquiry answers' fills and the message lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/utility.h"

namespace hostfields {

// Up to width characters of a text field, to its terminator; a control character becomes a
// blank, so that a host text never starts a line or a column of its own.
inline std::string Text(const uint8_t* msg, size_t at, size_t width) {
    const char* p = reinterpret_cast<const char*>(msg + at);
    std::string text(p, strnlen(p, width));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

// Bytes 164 and 165 as one little-endian number: the host never turns the flag word.
inline uint16_t OrderFlags(const uint8_t* msg) { return static_cast<uint16_t>(msg[164] | (msg[165] << 8)); }

// Hundredths as a price right-aligned in 7 characters with the given decimals.
inline std::string PriceText(int32_t hundredths, int decimals) {
    char text[32] = {};
    CUtility::FormatPrice(static_cast<double>(hundredths), text, decimals, 1);
    return text;
}

// Exchange seconds as "DDMMMYYYY".
inline std::string DateText(int32_t seconds) {
    char date[16] = {};
    CUtility::FormatDateTime(seconds, date, nullptr);
    return date;
}

}  // namespace hostfields
