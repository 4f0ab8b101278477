// The 316-byte order request: the 40-byte header and the 276-byte body that every single-leg order,
// modification and cancellation carries to the host, and that the spread and multi-leg request
// (480 bytes) begins with. The host's order response has the same layout.
//
// The builders write the body's numbers in host order and turn them all at the end with
// SwapOrderRequestNumbers, so that the spread request, which adds its legs, is filled the same
// way and turned by its sender. Header code and length stay in host order: the channel turns the
// header when it sends. The flag word at 164 is written in the machine's order and never turned:
// its low byte is byte 164. Byte 48 is written big-endian by the builder itself, and the request
// number at 220 by the sender (COTHostHelperFO::StampAndPost).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

struct ORDER_INFO;

namespace orderreq {

inline constexpr int kLength = 316;

// Offsets from the start of the message.
inline constexpr int kInitiator = 40;
inline constexpr int kAuctionStart = 42;
inline constexpr int kAuctionEnd = 44;
inline constexpr int kOfflineFlag = 48;
inline constexpr int kToken = 54;
inline constexpr int kInstrument = 58;    // 6
inline constexpr int kSymbol = 64;        // 10
inline constexpr int kExpiry = 74;
inline constexpr int kStrike = 78;
inline constexpr int kOptionType = 82;    // 2
inline constexpr int kCALevel = 84;
inline constexpr int kCounterParty = 86;  // 5
inline constexpr int kSignOnFlag = 94;
inline constexpr int kOrderType = 96;
inline constexpr int kOrderNumber = 98;   // 8: a double
inline constexpr int kAccount = 106;      // 10
inline constexpr int kBook = 116;
inline constexpr int kBuySell = 118;
inline constexpr int kDisclosed = 120;
inline constexpr int kDisclosedLeft = 124;
inline constexpr int kVolumeLeft = 128;
inline constexpr int kVolume = 132;
inline constexpr int kFilledToday = 136;
inline constexpr int kPrice = 140;
inline constexpr int kTrigger = 144;
inline constexpr int kGoodTill = 148;
inline constexpr int kEntryTime = 152;
inline constexpr int kMinFill = 156;
inline constexpr int kLastModified = 160;
inline constexpr int kFlags = 164;        // 2, machine order
inline constexpr int kBranch = 166;
inline constexpr int kTrader = 168;
inline constexpr int kBroker = 172;       // 5
inline constexpr int kRemarks = 177;      // 24
inline constexpr int kOpenClose = 201;
inline constexpr int kParticipant = 202;  // 12
inline constexpr int kProClient = 214;
inline constexpr int kSystemWord = 216;
inline constexpr int kTypeBits = 218;
inline constexpr int kMarkP = 219;
inline constexpr int kSequence = 220;
inline constexpr int kPan = 240;          // 10
inline constexpr int kExtraValue = 250;
inline constexpr int kExtraFlag = 254;
inline constexpr int kHostEcho = 256;     // 8
inline constexpr int kTrailer = 264;      // 52 blanks
inline constexpr int kTrailerWidth = 52;

// Bits of the flag word at 164.
inline constexpr uint16_t kFlagAllOrNone = 0x0001;
inline constexpr uint16_t kFlagIoc = 0x0002;
inline constexpr uint16_t kFlagGtc = 0x0004;
inline constexpr uint16_t kFlagDay = 0x0008;
inline constexpr uint16_t kFlagMarketIfTouched = 0x0010;
inline constexpr uint16_t kFlagStopLoss = 0x0020;
inline constexpr uint16_t kFlagMarket = 0x0040;
inline constexpr uint16_t kFlagAtOpen = 0x0080;
inline constexpr uint16_t kFlagHostOrder = 0x0100;
inline constexpr uint16_t kFlagModify = 0x1000;
inline constexpr uint16_t kFlagMinFill = 0x8000;

// Bits of byte 218.
inline constexpr uint8_t kBitBookOrCancelA = 0x02;
inline constexpr uint8_t kBitBookOrCancelB = 0x01;
inline constexpr uint8_t kBitSelfTrade = 0x10;

// The header: zero, then code and length in host order and the first two characters of the
// symbol at 8-9 (a blank at 9 for a one-character symbol, two blanks for none).
void WriteHeader(uint8_t* msg, int16_t code, int16_t length, const char* symbol, size_t symbolSize);
// A number in host order at an offset (SwapOrderRequestNumbers turns it).
inline void PutHost16(uint8_t* msg, int at, int16_t value) { std::memcpy(msg + at, &value, sizeof value); }
inline void PutHost32(uint8_t* msg, int at, int32_t value) { std::memcpy(msg + at, &value, sizeof value); }
inline void PutHostDouble(uint8_t* msg, int at, double value) { std::memcpy(msg + at, &value, sizeof value); }
// The flag word in the machine's order: never turned.
inline void PutFlags(uint8_t* msg, int at, uint16_t flags) {
    msg[at] = static_cast<uint8_t>(flags & 0xFF);
    msg[at + 1] = static_cast<uint8_t>(flags >> 8);
}
// width blanks, then up to width characters of the text (it ends at its NUL or at textSize).
void PutBlankPadded(uint8_t* msg, int at, int width, const char* text, size_t textSize);
// Turns every number of the 316 bytes between host and network order, except the header's (the
// channel turns them), byte 48, the flag word and the request number.
void SwapOrderRequestNumbers(uint8_t* msg);

// What tells the host's answer to an order request (or to a spread request, which begins with the
// same fields) as that request's: the token, account, side and volume, as the bytes that went
// (wire order). The answer echoes them.
struct ANSWER_KEY {
    std::array<uint8_t, 20> bytes{};
    bool operator==(const ANSWER_KEY&) const = default;
};
inline constexpr int kAnswerKeyEnd = kVolume + 4;  // bytes a message needs for its key
// msg holds at least kAnswerKeyEnd bytes.
inline ANSWER_KEY AnswerKeyOf(const uint8_t* msg) {
    constexpr std::pair<int, int> kFields[] = {{kToken, 4}, {kAccount, 10}, {kBuySell, 2}, {kVolume, 4}};
    ANSWER_KEY key;
    uint8_t* at = key.bytes.data();
    for (const auto& [offset, width] : kFields) {
        std::memcpy(at, msg + offset, static_cast<size_t>(width));
        at += width;
    }
    return key;
}

}  // namespace orderreq
