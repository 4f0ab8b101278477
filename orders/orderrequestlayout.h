// The first 316 bytes that the order request (316 bytes) and the spread and multi-leg request
// (480 bytes) share, with the offsets both builders write. A builder writes numbers in host order
// (the sending turns the body's numbers to network order, the transport the header's), except the
// offline flag at 48, written in network order, and the flag words (164, and 394 and 474 of the
// spread request), written low byte first and never turned.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orderrequest {

inline constexpr size_t kOrderRequestLength = 316;
inline constexpr size_t kSpreadRequestLength = 480;

// Header.
inline constexpr size_t kSymbolChars = 8;   // the first two characters of the (first leg's) symbol
inline constexpr size_t kCode = 10;
inline constexpr size_t kLength = 38;
// Body of the first 316 bytes.
inline constexpr size_t kOfflineFlag = 48;
inline constexpr size_t kContractBlock = 54;  // the first leg's contract block
inline constexpr size_t kOrderType = 96;
inline constexpr size_t kOrderNumber = 98;
inline constexpr size_t kAccount = 106;
inline constexpr size_t kBook = 116;
inline constexpr size_t kBuySell = 118;
inline constexpr size_t kTotalVolumeRemaining = 128;
inline constexpr size_t kVolume = 132;
inline constexpr size_t kVolumeFilledToday = 136;
inline constexpr size_t kPrice = 140;
inline constexpr size_t kEntryDateTime = 152;
inline constexpr size_t kMinimumFill = 156;
inline constexpr size_t kLastModified = 160;
inline constexpr size_t kFlags = 164;
inline constexpr size_t kBranch = 166;
inline constexpr size_t kTrader = 168;
inline constexpr size_t kBrokerId = 172;
inline constexpr size_t kRemarks = 177;
inline constexpr size_t kOpenClose = 201;
inline constexpr size_t kParticipant = 202;
inline constexpr size_t kProClient = 214;
inline constexpr size_t kSystemInfoWord = 216;
inline constexpr size_t kOrderTypeBits = 218;
inline constexpr size_t kRequestMark = 219;  // 'P'
inline constexpr size_t kSequence = 220;
inline constexpr size_t kPan = 240;
inline constexpr size_t kExtraValue = 250;
inline constexpr size_t kExtraFlag = 254;
inline constexpr size_t kHostEcho = 256;
inline constexpr size_t kTrailingBlanks = 264;

// A contract block: token, instrument (6), symbol (10), expiry, strike, option type (2), level,
// five blanks; at 54 in the first 316 bytes, at 320 and 400 in the spread request's leg blocks.
inline constexpr size_t kBlockToken = 0;
inline constexpr size_t kBlockInstrument = 4;
inline constexpr size_t kBlockSymbol = 10;
inline constexpr size_t kBlockExpiry = 20;
inline constexpr size_t kBlockStrike = 24;
inline constexpr size_t kBlockOptionType = 28;
inline constexpr size_t kBlockLevel = 30;
inline constexpr size_t kBlockBlanks = 32;
static_assert(kContractBlock + kBlockBlanks == 86);

struct REQUEST_CONTRACT {
    int32_t token = 0;
    std::string instrument;
    std::string symbol;
    int32_t expiry = 0;
    int32_t strike = 0;
    std::string optionType;  // "XX" for none
    int16_t level = 0;
};

// Set by the offline order list while it sends its orders: every order and spread request then
// carries 1 at 48.
inline std::atomic<int32_t>& OfflineSendingFlag() {
    static std::atomic<int32_t> flag{0};
    return flag;
}

void PutHost16(uint8_t* msg, size_t at, int16_t value);
void PutHost32(uint8_t* msg, size_t at, int32_t value);
// A flag word, low byte first.
void PutFlagWord(uint8_t* msg, size_t at, uint16_t word);
// Text blank-padded (and cut) to width.
void PutPadded(uint8_t* msg, size_t at, const std::string& text, size_t width);
void PutContractBlock(uint8_t* msg, size_t at, const REQUEST_CONTRACT& contract);

// What both requests write alike into their first 316 bytes (zeroed by the caller): bytes 8-9 (a
// blank after a one-character symbol), code, length, the offline flag (1 while offline sending),
// the first leg's contract block, the system-information word at 216, 'P' at 219 and the blanks at
// 264 to 315. Bytes alone: the builder hands in the session's values.
void FillOrderRequestCommon(uint8_t* msg, int16_t code, int16_t length, const REQUEST_CONTRACT& first,
                            int16_t systemInfoWord, bool offlineSending);

}  // namespace orderrequest
