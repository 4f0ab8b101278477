// The market data the host broadcasts and the refresh answer it gives: a token's picture (its
// best five levels each side, last trade, the day's range and open interest) and the messages
// that carry it, in the layouts of both markets. Builders only: what the host keeps and when it
// sends is testhost_marketdata.cpp. Numbers go big-endian; the indicator word's flags lie in its
// first byte (0x80 a rise, 0x40 a fall), as the terminal reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testhost/testhost.h"

namespace testhost {

// The broadcast streams of the two markets, as a terminal's default settings read them.
inline constexpr uint8_t kStreamIdCM = 4;
inline constexpr uint8_t kStreamIdCO = 8;

inline constexpr int16_t kCodeQuote = 7200;           // one record
inline constexpr int16_t kCodeMarketWatch = 7201;     // count at body 0
inline constexpr int16_t kCodeTicker = 7202;          // count at body 0
inline constexpr int16_t kCodeMarketByPrice = 7208;   // count at body 0
inline constexpr int16_t kCodeOpenInterest = 7130;    // count at header 12
inline constexpr int16_t kCodeIndex = 7213;           // one record
inline constexpr int16_t kCodeAssetData = 7214;       // one record, CO only
inline constexpr int16_t kCodeRefreshRequest = 1130;  // 44 bytes (CM) or 46 (CO)
inline constexpr int16_t kCodeRefreshAnswer = 1131;   // 78 bytes
inline constexpr int16_t kRefreshAnswerLength = 78;
// The answer's header error code for a token the host does not know.
inline constexpr int16_t kErrorUnknownToken = 16012;
// The depth requests and answers (testhost_depth.cpp).
inline constexpr int16_t kCodeMboRequest = 1010;
inline constexpr int16_t kCodeMboAnswer = 1011;
inline constexpr int16_t kCodeMbpRequest = 1020;
inline constexpr int16_t kCodeMbpAnswer = 1021;
inline constexpr int16_t kCodeSpreadDepthRequest = 1022;
inline constexpr int16_t kCodeSpreadDepthAnswer = 1023;
inline constexpr int16_t kDepthRequestLength = 48;
inline constexpr int16_t kSpreadDepthRequestLength = 112;
inline constexpr int16_t kMboAnswerLength = 302;
inline constexpr int16_t kMbpAnswerLength = 220;
inline constexpr int16_t kSpreadDepthAnswerLength = 204;
inline constexpr int16_t kCodeSecurityOpen = 6013;
inline constexpr int16_t kSecurityOpenLength = 60;
// A depth answer's header error code for a book with no orders and no trade today.
inline constexpr int16_t kErrorNoDepth = 16273;
inline constexpr const char* kDepthTextUnknownToken = "Security not found. Please check the contract.";
// The aggregate views: contracts the host does not aggregate (options), a book thinner than five
// levels a side, or a target no level reaches.
inline constexpr int16_t kErrorNotAggregated = 17036;
inline constexpr int16_t kErrorInsufficientRecords = 17037;
inline constexpr const char* kAggregateTextNotAggregated = "Aggregates are not kept for this contract.";
inline constexpr int16_t kCodeAggregateQtyBroadcast = 7215;
inline constexpr int16_t kCodeAggregateValueBroadcast = 7216;
inline constexpr const char* kDepthTextNoDepth = "No orders in the book for this contract.";

// Record sizes of the layouts.
inline constexpr size_t kMbpRecordCO = 214;
inline constexpr size_t kMbpRecordCM = 192;
inline constexpr size_t kWatchRecordCO = 86;
inline constexpr size_t kWatchRecordCM = 80;
inline constexpr size_t kWatchBlock = 26;
inline constexpr size_t kTickerEntryCO = 26;
inline constexpr size_t kTickerEntryCM = 16;
inline constexpr size_t kOpenInterestRecord = 8;
inline constexpr int16_t kQuoteLengthCO = 430;
inline constexpr int16_t kQuoteLengthCM = 410;
inline constexpr int kDepth = 5;
// Bodies of the one-record messages: 7213 up to its close at 32, 7214 up to its sell yield at 122.
inline constexpr size_t kIndexBody = 36;
inline constexpr size_t kAssetDataBody = 214;

struct DepthLevel {
    int32_t quantity = 0;
    int32_t price = 0;
    int16_t orders = 0;
};

// What the host knows of one token in one market kind.
struct TokenMarketData {
    int32_t token = 0;
    int16_t book = 1;     // the book type the pictures carry (1 regular lot, 5 odd lot, ...)
    int16_t kind = 1;     // the market kind of the refresh answer and the ticker
    int16_t status = 2;   // the security status (2 open, 3 suspended)
    int32_t lastPrice = 0;
    int32_t lastQuantity = 0;
    int32_t lastTime = 0;  // exchange seconds
    int32_t volume = 0;    // traded today
    int32_t averagePrice = 0;
    int32_t open = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t close = 0;     // yesterday's
    int32_t openInterest = 0;
    int32_t openInterestHigh = 0;  // the day's
    int32_t openInterestLow = 0;
    int32_t trades = 0;        // today's
    double tradedValue = 0;    // today's, the sum of price x quantity in hundredths
    DepthLevel buy[kDepth];   // best first
    DepthLevel sell[kDepth];
    // What the host keeps from its start on; -1 while it has none. The market inquiry carries them.
    int32_t lifeHigh = -1;               // prices
    int32_t lifeLow = -1;
    int32_t openInterestOpen = -1;       // the day's first open interest
    int32_t openInterestClose = -1;      // yesterday's, which only a test sets
    int32_t openInterestLifeHigh = -1;
    int32_t openInterestLifeLow = -1;
    // The snap quote's indicator mark (bit 0x20 of its indicator byte).
    bool marked = false;
    // Applies a trade: last price and quantity, volume, the day's open, high and low, and the
    // life-time range.
    void Trade(int32_t price, int32_t quantity, int32_t time);
    // A new open interest, the day's range of it and its life-time range.
    void SetOpenInterest(int32_t value);
    // The indicator's first byte: 0x80 when the last price is above the close, 0x40 below.
    uint8_t IndicatorByte() const;
    // The net change indicator of the trade blocks: '+' above the close, '-' below, ' ' when
    // unchanged or not traded.
    char ChangeIndicator() const;
    // (last - close) / |close| in hundredths of a per cent, truncated; 0 without a close or a trade.
    int32_t PercentChangeHundredths() const;
};

// An underlying's index broadcast: its token (1 to 1000), best buy and sell, value (the last
// price), yesterday's close (hundredths) and instrument name (6 characters, "UNDIRD" ...).
struct IndexValue {
    int32_t token = 0;
    int32_t buy = 0;
    int32_t sell = 0;
    int32_t value = 0;
    int32_t close = 0;
    std::string name = "INDEX";
};

// An interest-rate asset's quotes: prices in hundredths, yields as the host sends them.
// One price level of an asset's book (7214): orders, price and yield (hundredths), quantity in units.
struct AssetLevelQuote {
    int32_t orders = 0;
    int32_t price = 0;
    int32_t yield = 0;
    int64_t quantity = 0;
};

// An asset's prices and yields: the best level's price and yield, and five levels a side (a best
// level without a price or yield of its own takes the best fields).
struct AssetQuote {
    int32_t token = 0;
    int32_t buyPrice = 0;
    int32_t buyYield = 0;
    int32_t sellPrice = 0;
    int32_t sellYield = 0;
    AssetLevelQuote buy[5];
    AssetLevelQuote sell[5];
};

// The messages (header numbers in network order, log time at 4 = now).
// 7213: token 0, buy 4, sell 8, value 12, name 26, close 32.
Bytes BuildIndex(const IndexValue& index, int32_t now);
// 7214: token 0, five buy levels from 14 and five sell levels from 114, 20 bytes each (orders,
// price, yield, 64-bit quantity): the best buy price at 18, its yield at 22, the best sell's at 118, 122.
Bytes BuildAssetData(const AssetQuote& quote, int32_t now);
Bytes BuildMarketByPrice(const std::vector<TokenMarketData>& records, FeedLayout layout, int32_t now);
// One 7201 record per token, in the order of first appearance: each of its records (kinds 1 to 3)
// fills the block of its kind, the others stay empty; open interest from the token's first.
Bytes BuildMarketWatch(const std::vector<TokenMarketData>& records, FeedLayout layout, int32_t now);
Bytes BuildQuote(const TokenMarketData& record, FeedLayout layout, int32_t now);
Bytes BuildTicker(const std::vector<TokenMarketData>& records, FeedLayout layout, int32_t now);
Bytes BuildOpenInterest(const std::vector<TokenMarketData>& records, int32_t now);
// The refresh answer of a token; with an error, the token and kind echoed and nothing else.
Bytes BuildRefreshAnswer(const TokenMarketData& record, int16_t error = 0);
// The refresh request as the terminal sends it (44 bytes for CM, 46 for CO).
Bytes BuildRefreshRequest(int32_t token, int16_t kind, FeedLayout layout);
// The token and kind of a refresh request; false when it is neither form.
bool ParseRefreshRequest(const Bytes& request, int32_t* token, int16_t* kind);

// The market-watch traffic for benchmarks: eight messages to a datagram over tokens (seq picks
// which), six market-by-price pictures (one record each, two levels a side) and two market-watch
// messages of two tokens each; prices and quantities vary with seq. CO layout, LZO-packed, at most
// 1 KiB (a busy feed's datagram).
Bytes BuildMarketWatchMixDatagram(const std::vector<int32_t>& tokens, uint8_t streamId, int seq);
// The option chain's traffic for benchmarks: eight messages to a datagram over tokens (seq picks
// which), five market-by-price pictures, two market-watch messages of two tokens each and a ticker
// message of two trades; the same prices as the market watch's mix.
Bytes BuildOptionChainMixDatagram(const std::vector<int32_t>& tokens, uint8_t streamId, int seq);

}  // namespace testhost
