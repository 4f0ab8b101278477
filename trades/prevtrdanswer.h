// The host's previous-trades answers as bytes: 1061 (a page of a contract's trades with its totals
// and market data, in the derivatives or the capital-market record format) and 1141 (the market
// data alone). The channel has turned the header to host order; the body is in wire order. Bytes
// in, records out: nothing here touches a window, so the parsers are tested on
// bytes alone. Every read stays inside the message as delivered: the record count is cut to the
// records present, and the error text to the message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "trades/prevtrdmodel.h"

namespace prevtrd_answer {

// 1061: the header's fields, then n records from offset 94.
inline constexpr size_t kStatus = 42;
inline constexpr size_t kLastQty = 44;
inline constexpr size_t kLastTime = 48;
inline constexpr size_t kTotalQty = 52;
inline constexpr size_t kLastPrice = 56;
inline constexpr size_t kBuyQty = 60;
inline constexpr size_t kBuyValue = 64;
inline constexpr size_t kSellQty = 72;
inline constexpr size_t kSellValue = 76;
inline constexpr size_t kBuyCount = 84;
inline constexpr size_t kSellCount = 88;
inline constexpr size_t kRecordCount = 92;
inline constexpr size_t kRecords = 94;
inline constexpr size_t kRecordLengthFO = 68;
inline constexpr size_t kRecordLengthCM = 42;
// The error text of an answer with an error code, by channel market.
inline constexpr size_t kErrorTextCM = 52;
inline constexpr size_t kErrorTextFO = 54;
inline constexpr size_t kErrorTextLength = 128;
// 1141: 60 bytes on the capital market's channel, 62 on the derivatives channel.
inline constexpr size_t kStatsLengthCM = 60;
inline constexpr size_t kStatsLengthFO = 62;

}  // namespace prevtrd_answer

// A parsed 1061: the totals (values in rupees), the statistics, up to four rows of one format.
struct PRVTRD_ANSWER {
    PRVTRD_TOTALS totals{};
    PRVTRD_STATS stats{};     // price, quantity, time and total quantity; token and type 0
    int16_t nStatus = 0;
    int16_t nRows = 0;        // records taken (0..4)
    PRVTRD_ROW_FO fo[4]{};
    PRVTRD_ROW_CM cm[4]{};
};

// The derivatives format; the broker id goes into every row, and the average prices are divided by
// the contract's multiplier. False for a message too short for its fixed part (nothing is taken
// then). A count below 0 is 0; above 4 or the records present, cut.
bool PrevTrdParseFO(const uint8_t* msg, size_t length, const char* brokerId, double multiplier, PRVTRD_ANSWER* out);
// The capital-market format (42-byte records); the two trade counts are taken even without rows.
bool PrevTrdParseCM(const uint8_t* msg, size_t length, PRVTRD_ANSWER* out);
// 1141 of a channel market (0 or 1): false for another market, an error code or a short message.
bool PrevTrdParseStats(const uint8_t* msg, size_t length, int market, int32_t* token, PRVTRD_STATS* out);
// The header's transaction code (offset 10) and error code (offset 12), in host order as the channel
// delivers the header; 0 for a message shorter than the header.
int16_t PrevTrdTransactionCode(const uint8_t* msg, size_t length);
int16_t PrevTrdErrorCode(const uint8_t* msg, size_t length);
// The host's text of an error answer up to its first "." (kept), at most 128 bytes and within the
// message, as plain text (no control characters).
std::string PrevTrdErrorText(const uint8_t* msg, size_t length, int market);
// A value rounded to hundredths: 0.005 added, or, with awayFromZero, subtracted from a negative one.
double PrevTrdRoundHundredths(double value, bool awayFromZero);
// "HH:MM" of exchange seconds; empty below 1.
std::string PrevTrdTimeHHMM(int32_t seconds);
