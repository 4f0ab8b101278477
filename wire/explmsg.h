// The exercise and position liquidation message that the host and the terminal exchange.
#pragma once

#include <cstddef>

// EXPL_REQUEST_MSG: requests 4000, 4005, 4008 and their six answers. The header follows the host
// header; every number of the body is big-endian, texts are blank-padded without terminator.
namespace explmsg {
inline constexpr size_t kLength = 160;
inline constexpr size_t kLogTime = 4;
inline constexpr size_t kSymbolPrefix = 8;
inline constexpr size_t kCode = 10;
inline constexpr size_t kError = 12;
inline constexpr size_t kStreamDigit = 37;
inline constexpr size_t kHeaderLength = 38;
inline constexpr size_t kReason = 40;
inline constexpr size_t kToken = 42;
inline constexpr size_t kInstrument = 46;   // 6
inline constexpr size_t kSymbol = 52;       // 10
inline constexpr size_t kExpiry = 62;
inline constexpr size_t kStrike = 66;
inline constexpr size_t kOptionType = 70;   // 2
inline constexpr size_t kContractWord = 72;
inline constexpr size_t kKind = 74;
inline constexpr size_t kNumber = 76;       // double
inline constexpr size_t kMarketType = 84;
inline constexpr size_t kAccount = 86;      // 10
inline constexpr size_t kQuantity = 96;
inline constexpr size_t kOwner = 100;
inline constexpr size_t kChoice = 102;
inline constexpr size_t kRequestTime = 104;
inline constexpr size_t kBranch = 108;
inline constexpr size_t kUser = 110;
inline constexpr size_t kTMId = 112;        // 5
inline constexpr size_t kRemarks = 117;     // 30
inline constexpr size_t kParticipant = 147; // 12
}  // namespace explmsg
