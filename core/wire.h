// The 40-byte header in front of every host message and the wire's fixed constants.
// Every multi-byte number on the wire is big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

// Big-endian readers and writers of wire fields, for code that reads the bytes where they lie.
inline uint16_t ReadBE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t ReadBE32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline uint64_t ReadBE64(const uint8_t* p) {
    return (static_cast<uint64_t>(ReadBE32(p)) << 32) | ReadBE32(p + 4);
}
inline void WriteBE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void WriteBE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
inline void WriteBE64(uint8_t* p, uint64_t v) {
    WriteBE32(p, static_cast<uint32_t>(v >> 32));
    WriteBE32(p + 4, static_cast<uint32_t>(v));
}
// Little-endian, for the files the terminal writes for itself (colour schemes).
inline uint32_t ReadLE32(const uint8_t* p) {
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

struct HOST_MSG_HEADER {
    int32_t lReserved;         // zero in requests; never converted
    int32_t lLogTime;          // exchange seconds of the message
    char cAlphaChar[2];        // two blanks in every request
    int16_t nTransactionCode;
    int16_t nErrorCode;        // 0 accepted, else the host's error number
    char cTimeStamp1[8];       // send stamp: 16-bit hour, minute, second, hundredths
    char cTimeStamp2[8];
    char cTimeStamp3[8];
    int16_t nMessageLength;    // whole message, header included
};
static_assert(sizeof(HOST_MSG_HEADER) == 40);
static_assert(offsetof(HOST_MSG_HEADER, lReserved) == 0);
static_assert(offsetof(HOST_MSG_HEADER, lLogTime) == 4);
static_assert(offsetof(HOST_MSG_HEADER, cAlphaChar) == 8);
static_assert(offsetof(HOST_MSG_HEADER, nTransactionCode) == 10);
static_assert(offsetof(HOST_MSG_HEADER, nErrorCode) == 12);
static_assert(offsetof(HOST_MSG_HEADER, cTimeStamp1) == 14);
static_assert(offsetof(HOST_MSG_HEADER, cTimeStamp2) == 22);
static_assert(offsetof(HOST_MSG_HEADER, cTimeStamp3) == 30);
static_assert(offsetof(HOST_MSG_HEADER, nMessageLength) == 38);

inline constexpr int kHostHeaderLength = 40;

// Exchange seconds count from 1980-01-01 00:00 at UTC+05:30.
inline constexpr int64_t kExchangeEpochOffset = 315513000;  // calendar time - exchange seconds
inline constexpr int64_t kExchangeZoneOffset = 19800;       // UTC+05:30 in seconds

// Transaction codes named by the core helpers.
inline constexpr int16_t TC_ORDER_ENTRY_REQ = 2000;
inline constexpr int16_t TC_ORDER_CONFIRMED = 2073;
inline constexpr int16_t TC_ORDER_CANCELLED = 2075;
inline constexpr int16_t TC_ORDER_CONFIRMED_2231 = 2231;
inline constexpr int16_t TC_SIGN_ON_REQ = 2300;
inline constexpr int16_t TC_INDEX_BCAST = 7213;
inline constexpr int16_t TC_PACKED_GROUP = 7777;
inline constexpr int16_t TC_ORDER_CANCELLED_BY_SYSTEM = 9002;
inline constexpr int16_t TC_SEND_CREDIT = 15000;

// Host order message: offsets (header included) that the order-row conversion reads.
namespace host_order {
inline constexpr size_t kFirstBodyByte = 40;
inline constexpr size_t kInstrumentName = 58;   // 6 characters
inline constexpr size_t kSymbol = 64;           // 10 characters
inline constexpr size_t kExpiryDate = 74;
inline constexpr size_t kStrikePrice = 78;
inline constexpr size_t kOptionType = 82;       // 2 characters
inline constexpr size_t kCALevel = 84;          // 16 bits
inline constexpr size_t kOpBrokerId = 86;       // 5 characters, book type 4
inline constexpr size_t kOrderNumber = 98;      // 8 bytes
inline constexpr size_t kAccountNumber = 106;   // 10 characters
inline constexpr size_t kBookType = 116;        // 16 bits
inline constexpr size_t kBuySell = 118;         // 16 bits
inline constexpr size_t kDisclosedVol = 120;
inline constexpr size_t kDisclosedVolRemaining = 124;
inline constexpr size_t kTotalVolRemaining = 128;
inline constexpr size_t kVolume = 132;
inline constexpr size_t kVolFilledToday = 136;
inline constexpr size_t kPrice = 140;
inline constexpr size_t kTriggerPrice = 144;
inline constexpr size_t kGoodTillDate = 148;
inline constexpr size_t kEntryDateTime = 152;
inline constexpr size_t kMinFillQty = 156;
inline constexpr size_t kLastModified = 160;
inline constexpr size_t kTermsByte0 = 164;
inline constexpr size_t kTermsByte1 = 165;
inline constexpr size_t kBranchNo = 166;        // 16 bits
inline constexpr size_t kTraderNum = 168;
inline constexpr size_t kBrokerId = 172;        // 5 characters
inline constexpr size_t kRemarks = 177;         // 24 characters
inline constexpr size_t kOpenClose = 201;
inline constexpr size_t kParticipant = 202;     // 12 characters
inline constexpr size_t kProClient = 214;       // 16 bits
inline constexpr size_t kSettlementPeriod = 216; // 16 bits
inline constexpr size_t kAddlFlags = 218;
inline constexpr size_t kExtraFlag = 219;
inline constexpr size_t kPAN = 240;             // 10 characters
inline constexpr size_t kHostStamp = 256;       // 8 bytes
// Bytes an order message must hold: regular orders read up to the host stamp, auction orders
// up to the extra flag byte.
inline constexpr size_t kRegularLength = 264;
inline constexpr size_t kAuctionLength = 220;
}  // namespace host_order

// The host's error text of a response: 128 characters at 52 (market 0) or 54 (market 1).
inline constexpr size_t kHostErrorTextOffset[2] = {52, 54};
inline constexpr size_t kHostErrorTextLength = 128;
