// A host message for the handlers' tests, built as the message server's thread handler hands it
// on: header in host order, body in wire order, zero-padded to the handlers' buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/wire.h"
#include "net/othosthelper.h"

struct HostMessage {
    explicit HostMessage(int16_t code, int16_t length = 400, int16_t error = 0) : bytes(kHostMessageBuffer, 0), length(length) {
        std::memcpy(bytes.data() + 10, &code, 2);
        std::memcpy(bytes.data() + 12, &error, 2);
        std::memcpy(bytes.data() + 38, &length, 2);
        const int32_t logTime = 3600 * 10 + 60 * 15 + 30;  // 10:15:30
        std::memcpy(bytes.data() + 4, &logTime, 4);
        bytes[37] = 3;  // stream 3
    }
    HostMessage& Wire16(size_t at, int16_t v) {
        WriteBE16(bytes.data() + at, static_cast<uint16_t>(v));
        return *this;
    }
    HostMessage& Wire32(size_t at, int32_t v) {
        WriteBE32(bytes.data() + at, static_cast<uint32_t>(v));
        return *this;
    }
    HostMessage& WireDouble(size_t at, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (56 - 8 * i));
        return *this;
    }
    HostMessage& Text(size_t at, const std::string& text) {
        std::memcpy(bytes.data() + at, text.data(), text.size());
        return *this;
    }
    HostMessage& Byte(size_t at, uint8_t v) {
        bytes[at] = v;
        return *this;
    }
    std::vector<uint8_t> bytes;
    int16_t length;
};
