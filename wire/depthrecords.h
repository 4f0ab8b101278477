// The depth records: the order and price books the host sends as answers (1011, 1021, 1023)
// and broadcasts (7200, 7208, 7211, 7214), and the requests that ask for them (1010, 1020).
//
// The upper-case structs are the wire layouts, offsets pinned. Wire numbers are big-endian; a
// received message is never converted in place (a broadcast node is shared by every window it
// reached and is read-only, and an answer converted twice is another book). Instead each form
// has one decoder from the received bytes and length into a host-order record of namespace
// depth (naturally aligned, so a reader may take any field by reference): every number
// converted once, levels and order entries included; single characters, the record flags words
// and the unused fourth field of a market-1 price level are kept as sent.
// The key of each form decodes on its own, so a reader matches its contract before the rest.
//
// One 7200 layout per market in every reader: 410 bytes on market 0, 430 on market 1.
// A form shorter than its layout, or a 7208 whose count claims more records than its length
// holds, is refused whole (and logged); nothing of it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/wire.h"
#include "ldb/records.h"

inline constexpr int16_t TC_MBO_REQ = 1010;
inline constexpr int16_t TC_MBO_RESP = 1011;
inline constexpr int16_t TC_MBP_REQ = 1020;
inline constexpr int16_t TC_MBP_RESP = 1021;
inline constexpr int16_t TC_SPREAD_MBP_REQ = 1022;
inline constexpr int16_t TC_SPREAD_MBP_RESP = 1023;
inline constexpr int16_t TC_MARKET_DEPTH_BCAST = 7200;
inline constexpr int16_t TC_MBP_BCAST = 7208;
inline constexpr int16_t TC_SPREAD_MBP_BCAST = 7211;
inline constexpr int16_t TC_ASSET_MBP_BCAST = 7214;

#pragma pack(push, 1)

// What a depth reader matches a book by, and the key of a 1010 or 1020 request.
struct DEPTH_REQUEST_KEY {
    int32_t lToken;
    int16_t nBookType;
    int16_t nAuctionNumber;
};

struct DEPTH_TRADE_INFO {
    int32_t lToken;
    int16_t nBookType;
    int16_t nStatus;                 // kept by the inquiry store only
    int32_t lVolumeTradedToday;
    int32_t lLastTradedPrice;
    char cNetChangeIndicator;
    char cFiller;
    int32_t lChangeValue;
    int32_t lTradeField1;            // read by no depth window
    int32_t lTradeField2;            // read by no depth window
    int32_t lAverageTradePrice;
};

struct DEPTH_AUCTION_INFO {
    int16_t nAuctionNumber;
    int16_t nAuctionStatus;
    int16_t nInitiatorType;          // 1 buyer, else seller
    int32_t lInitiatorPrice;
    int32_t lInitiatorQuantity;
    int32_t lAuctionPrice;
    int32_t lAuctionQuantity;
};

struct MBO_ORDER_ENTRY {
    int32_t lTraderId;
    int32_t lQuantity;
    int32_t lPrice;
    uint8_t OrderTerms[2];           // flags word: first byte bit 6 all-or-none, bit 7 minimum fill
    int32_t lMinFillQuantity;
};

struct MBP_LEVEL {
    int32_t lQuantity;
    int32_t lPrice;
    int16_t nOrders;
};

struct MBP_LEVEL_FO {
    int32_t lQuantity;
    int32_t lPrice;
    int16_t nOrders;
    uint8_t Unused[2];               // read by nobody, kept as sent
};

struct DEPTH_REQUEST {               // 1010 and 1020
    HOST_MSG_HEADER Header;
    DEPTH_REQUEST_KEY Key;
};

struct MBO_ANSWER {                  // 1011
    HOST_MSG_HEADER Header;
    DEPTH_TRADE_INFO Trade;
    DEPTH_AUCTION_INFO Auction;
    MBO_ORDER_ENTRY Orders[10];      // 0..4 buy, 5..9 sell
    double dTotalBuyQuantity;
    double dTotalSellQuantity;
    uint8_t Flags[2];                // record flags word
    int32_t lHighestPrice;
    int32_t lLowestPrice;
};

struct MBP_ANSWER {                  // 1021, market 1
    HOST_MSG_HEADER Header;
    DEPTH_TRADE_INFO Trade;
    MBP_LEVEL_FO Levels[10];         // 0..4 buy, 5..9 sell
    double dTotalBuyQuantity;
    double dTotalSellQuantity;
    uint8_t Flags[2];
    int32_t lHighestPrice;
    int32_t lLowestPrice;
};

// 7200: one contract's order book and price book; the price levels and the trailer sit by market.
struct DEPTH_BROADCAST_CM {          // market 0, 410 bytes
    HOST_MSG_HEADER Header;
    DEPTH_TRADE_INFO Trade;
    DEPTH_AUCTION_INFO Auction;
    MBO_ORDER_ENTRY Orders[10];
    MBP_LEVEL Levels[10];
    double dTotalBuyQuantity;
    double dTotalSellQuantity;
    uint8_t Flags[2];
    int32_t lPriceField1;            // read by no depth window
    int32_t lPriceField2;            // read by no depth window
    int32_t lHighestPrice;
    int32_t lLowestPrice;
};

struct DEPTH_BROADCAST {             // market 1, 430 bytes
    HOST_MSG_HEADER Header;
    DEPTH_TRADE_INFO Trade;
    DEPTH_AUCTION_INFO Auction;
    MBO_ORDER_ENTRY Orders[10];
    MBP_LEVEL_FO Levels[10];
    double dTotalBuyQuantity;
    double dTotalSellQuantity;
    uint8_t Flags[2];
    int32_t lPriceField1;
    int32_t lPriceField2;
    int32_t lHighestPrice;
    int32_t lLowestPrice;
};

// 7208: a 16-bit count at 40, then the records from 42.
struct MBP_RECORD_CM {               // market 0, 192 bytes
    int16_t nToken;
    int16_t nBookType;
    int16_t nStatus;
    int32_t lVolumeTradedToday;
    int32_t lLastTradedPrice;
    char cNetChangeIndicator;
    char cFiller;
    int32_t lChangeValue;
    int32_t lTradeField1;
    int32_t lTradeField2;
    int32_t lAverageTradePrice;
    DEPTH_AUCTION_INFO Auction;
    MBP_LEVEL Levels[10];
    int16_t nBuyTotalFlag;           // 1: the total buy quantity is shown with a leading "*"
    int16_t nSellTotalFlag;
    double dTotalBuyQuantity;
    double dTotalSellQuantity;
    uint8_t Flags[2];
    int32_t lPriceField1;
    int32_t lPriceField2;
    int32_t lHighestPrice;
    int32_t lLowestPrice;
};

struct MBP_RECORD_FO {               // market 1, 214 bytes
    DEPTH_TRADE_INFO Trade;
    DEPTH_AUCTION_INFO Auction;
    MBP_LEVEL_FO Levels[10];
    int16_t nBuyTotalFlag;
    int16_t nSellTotalFlag;
    double dTotalBuyQuantity;
    double dTotalSellQuantity;
    uint8_t Flags[2];
    int32_t lPriceField1;
    int32_t lPriceField2;
    int32_t lHighestPrice;
    int32_t lLowestPrice;
};

struct SPREAD_MBP_LEVEL {
    int16_t nOrders;
    int32_t lQuantity;
    int32_t lPriceDifference;
};

struct SPREAD_MBP_MESSAGE {          // 1023 and 7211, 204 bytes
    HOST_MSG_HEADER Header;
    int32_t lToken1;
    int32_t lToken2;
    int16_t nSpreadField1;
    int16_t nSpreadField2;
    int32_t lSpreadField3;
    int32_t lTotalTradedQuantity;
    double dSpreadValue;
    SPREAD_MBP_LEVEL Buy[5];
    SPREAD_MBP_LEVEL Sell[5];
    double dTotalBuyQuantity;
    double dTotalSellQuantity;
    int32_t lOpenPriceDifference;
    int32_t lHighPriceDifference;
    int32_t lLowPriceDifference;
    int32_t lLastTradedPriceDifference;
    int32_t lSpreadField4;
};

struct ASSET_MBP_LEVEL {
    int32_t lOrders;
    int32_t lPrice;                  // -1 is shown as "ATO"
    int32_t lYield;
    int64_t llQuantity;
};

struct ASSET_MBP_MESSAGE {           // 7214; the readers use these 254 bytes
    HOST_MSG_HEADER Header;
    int32_t lToken;
    char cUnread[10];
    ASSET_MBP_LEVEL Buy[5];
    ASSET_MBP_LEVEL Sell[5];
};

#pragma pack(pop)

// The spread market record of a token pair in host order, as the spread window shows it and the
// local database keeps it.
struct SPREAD_MBP_DATA {
    struct Row {
        int16_t nOrders;
        int32_t lQuantity;
        int32_t lPriceDifference;
    };
    int32_t lToken1;
    int32_t lToken2;
    int16_t nSpreadField1;
    int16_t nSpreadField2;
    int32_t lSpreadField3;
    int32_t lTotalTradedQuantity;
    double dSpreadValue;
    Row Buy[5];
    Row Sell[5];
    double dTotalBuyQuantity;
    double dTotalSellQuantity;
    int32_t lSpreadField4;
    int32_t lOpenPriceDifference;
    int32_t lHighPriceDifference;
    int32_t lLowPriceDifference;
    int32_t lLastTradedPriceDifference;
};

static_assert(sizeof(DEPTH_REQUEST_KEY) == 8);
static_assert(sizeof(DEPTH_REQUEST) == 48);
static_assert(offsetof(DEPTH_REQUEST, Key) == 40);

static_assert(sizeof(DEPTH_TRADE_INFO) == 34);
static_assert(offsetof(DEPTH_TRADE_INFO, nBookType) == 4);
static_assert(offsetof(DEPTH_TRADE_INFO, nStatus) == 6);
static_assert(offsetof(DEPTH_TRADE_INFO, lVolumeTradedToday) == 8);
static_assert(offsetof(DEPTH_TRADE_INFO, lLastTradedPrice) == 12);
static_assert(offsetof(DEPTH_TRADE_INFO, cNetChangeIndicator) == 16);
static_assert(offsetof(DEPTH_TRADE_INFO, lChangeValue) == 18);
static_assert(offsetof(DEPTH_TRADE_INFO, lTradeField1) == 22);
static_assert(offsetof(DEPTH_TRADE_INFO, lTradeField2) == 26);
static_assert(offsetof(DEPTH_TRADE_INFO, lAverageTradePrice) == 30);

static_assert(sizeof(DEPTH_AUCTION_INFO) == 22);
static_assert(offsetof(DEPTH_AUCTION_INFO, nAuctionStatus) == 2);
static_assert(offsetof(DEPTH_AUCTION_INFO, nInitiatorType) == 4);
static_assert(offsetof(DEPTH_AUCTION_INFO, lInitiatorPrice) == 6);
static_assert(offsetof(DEPTH_AUCTION_INFO, lInitiatorQuantity) == 10);
static_assert(offsetof(DEPTH_AUCTION_INFO, lAuctionPrice) == 14);
static_assert(offsetof(DEPTH_AUCTION_INFO, lAuctionQuantity) == 18);

static_assert(sizeof(MBO_ORDER_ENTRY) == 18);
static_assert(offsetof(MBO_ORDER_ENTRY, OrderTerms) == 12);
static_assert(offsetof(MBO_ORDER_ENTRY, lMinFillQuantity) == 14);
static_assert(sizeof(MBP_LEVEL) == 10);
static_assert(sizeof(MBP_LEVEL_FO) == 12);
static_assert(offsetof(MBP_LEVEL_FO, nOrders) == 8);

static_assert(sizeof(MBO_ANSWER) == 302);
static_assert(offsetof(MBO_ANSWER, Trade) == 40);
static_assert(offsetof(MBO_ANSWER, Auction) == 74);
static_assert(offsetof(MBO_ANSWER, Orders) == 96);
static_assert(offsetof(MBO_ANSWER, dTotalBuyQuantity) == 276);
static_assert(offsetof(MBO_ANSWER, dTotalSellQuantity) == 284);
static_assert(offsetof(MBO_ANSWER, Flags) == 292);
static_assert(offsetof(MBO_ANSWER, lHighestPrice) == 294);
static_assert(offsetof(MBO_ANSWER, lLowestPrice) == 298);

static_assert(sizeof(MBP_ANSWER) == 220);
static_assert(offsetof(MBP_ANSWER, Levels) == 74);
static_assert(offsetof(MBP_ANSWER, dTotalBuyQuantity) == 194);
static_assert(offsetof(MBP_ANSWER, dTotalSellQuantity) == 202);
static_assert(offsetof(MBP_ANSWER, Flags) == 210);
static_assert(offsetof(MBP_ANSWER, lHighestPrice) == 212);
static_assert(offsetof(MBP_ANSWER, lLowestPrice) == 216);

static_assert(sizeof(DEPTH_BROADCAST_CM) == 410);
static_assert(offsetof(DEPTH_BROADCAST_CM, Auction) == 74);
static_assert(offsetof(DEPTH_BROADCAST_CM, Orders) == 96);
static_assert(offsetof(DEPTH_BROADCAST_CM, Levels) == 276);
static_assert(offsetof(DEPTH_BROADCAST_CM, dTotalBuyQuantity) == 376);
static_assert(offsetof(DEPTH_BROADCAST_CM, dTotalSellQuantity) == 384);
static_assert(offsetof(DEPTH_BROADCAST_CM, Flags) == 392);
static_assert(offsetof(DEPTH_BROADCAST_CM, lPriceField1) == 394);
static_assert(offsetof(DEPTH_BROADCAST_CM, lPriceField2) == 398);
static_assert(offsetof(DEPTH_BROADCAST_CM, lHighestPrice) == 402);
static_assert(offsetof(DEPTH_BROADCAST_CM, lLowestPrice) == 406);

static_assert(sizeof(DEPTH_BROADCAST) == 430);
static_assert(offsetof(DEPTH_BROADCAST, Levels) == 276);
static_assert(offsetof(DEPTH_BROADCAST, dTotalBuyQuantity) == 396);
static_assert(offsetof(DEPTH_BROADCAST, dTotalSellQuantity) == 404);
static_assert(offsetof(DEPTH_BROADCAST, Flags) == 412);
static_assert(offsetof(DEPTH_BROADCAST, lPriceField1) == 414);
static_assert(offsetof(DEPTH_BROADCAST, lPriceField2) == 418);
static_assert(offsetof(DEPTH_BROADCAST, lHighestPrice) == 422);
static_assert(offsetof(DEPTH_BROADCAST, lLowestPrice) == 426);

static_assert(sizeof(MBP_RECORD_CM) == 192);
static_assert(offsetof(MBP_RECORD_CM, nBookType) == 2);
static_assert(offsetof(MBP_RECORD_CM, lVolumeTradedToday) == 6);
static_assert(offsetof(MBP_RECORD_CM, cNetChangeIndicator) == 14);
static_assert(offsetof(MBP_RECORD_CM, lChangeValue) == 16);
static_assert(offsetof(MBP_RECORD_CM, lAverageTradePrice) == 28);
static_assert(offsetof(MBP_RECORD_CM, Auction) == 32);
static_assert(offsetof(MBP_RECORD_CM, Levels) == 54);
static_assert(offsetof(MBP_RECORD_CM, nBuyTotalFlag) == 154);
static_assert(offsetof(MBP_RECORD_CM, nSellTotalFlag) == 156);
static_assert(offsetof(MBP_RECORD_CM, dTotalBuyQuantity) == 158);
static_assert(offsetof(MBP_RECORD_CM, dTotalSellQuantity) == 166);
static_assert(offsetof(MBP_RECORD_CM, Flags) == 174);
static_assert(offsetof(MBP_RECORD_CM, lPriceField1) == 176);
static_assert(offsetof(MBP_RECORD_CM, lHighestPrice) == 184);
static_assert(offsetof(MBP_RECORD_CM, lLowestPrice) == 188);

static_assert(sizeof(MBP_RECORD_FO) == 214);
static_assert(offsetof(MBP_RECORD_FO, Auction) == 34);
static_assert(offsetof(MBP_RECORD_FO, Levels) == 56);
static_assert(offsetof(MBP_RECORD_FO, nBuyTotalFlag) == 176);
static_assert(offsetof(MBP_RECORD_FO, nSellTotalFlag) == 178);
static_assert(offsetof(MBP_RECORD_FO, dTotalBuyQuantity) == 180);
static_assert(offsetof(MBP_RECORD_FO, dTotalSellQuantity) == 188);
static_assert(offsetof(MBP_RECORD_FO, Flags) == 196);
static_assert(offsetof(MBP_RECORD_FO, lPriceField1) == 198);
static_assert(offsetof(MBP_RECORD_FO, lPriceField2) == 202);
static_assert(offsetof(MBP_RECORD_FO, lHighestPrice) == 206);
static_assert(offsetof(MBP_RECORD_FO, lLowestPrice) == 210);

static_assert(sizeof(SPREAD_MBP_LEVEL) == 10);
static_assert(sizeof(SPREAD_MBP_MESSAGE) == 204);
static_assert(offsetof(SPREAD_MBP_MESSAGE, lToken2) == 44);
static_assert(offsetof(SPREAD_MBP_MESSAGE, nSpreadField2) == 50);
static_assert(offsetof(SPREAD_MBP_MESSAGE, lSpreadField3) == 52);
static_assert(offsetof(SPREAD_MBP_MESSAGE, lTotalTradedQuantity) == 56);
static_assert(offsetof(SPREAD_MBP_MESSAGE, dSpreadValue) == 60);
static_assert(offsetof(SPREAD_MBP_MESSAGE, Buy) == 68);
static_assert(offsetof(SPREAD_MBP_MESSAGE, Sell) == 118);
static_assert(offsetof(SPREAD_MBP_MESSAGE, dTotalBuyQuantity) == 168);
static_assert(offsetof(SPREAD_MBP_MESSAGE, dTotalSellQuantity) == 176);
static_assert(offsetof(SPREAD_MBP_MESSAGE, lOpenPriceDifference) == 184);
static_assert(offsetof(SPREAD_MBP_MESSAGE, lHighPriceDifference) == 188);
static_assert(offsetof(SPREAD_MBP_MESSAGE, lLowPriceDifference) == 192);
static_assert(offsetof(SPREAD_MBP_MESSAGE, lLastTradedPriceDifference) == 196);
static_assert(offsetof(SPREAD_MBP_MESSAGE, lSpreadField4) == 200);

static_assert(sizeof(ASSET_MBP_LEVEL) == 20);
static_assert(offsetof(ASSET_MBP_LEVEL, llQuantity) == 12);
static_assert(sizeof(ASSET_MBP_MESSAGE) == 254);
static_assert(offsetof(ASSET_MBP_MESSAGE, Buy) == 54);
static_assert(offsetof(ASSET_MBP_MESSAGE, Sell) == 154);

// The local database keeps the spread record in this layout (the inquiry store writes it).
static_assert(sizeof(SPREAD_MBP_DATA) == sizeof(ldb_spdmarket_info));
static_assert(offsetof(SPREAD_MBP_DATA, lTotalTradedQuantity) == 16);
static_assert(offsetof(SPREAD_MBP_DATA, dSpreadValue) == 24);
static_assert(offsetof(SPREAD_MBP_DATA, Buy) == 32);
static_assert(offsetof(SPREAD_MBP_DATA, Sell) == 92);
static_assert(offsetof(SPREAD_MBP_DATA, dTotalBuyQuantity) == 152);
static_assert(offsetof(SPREAD_MBP_DATA, lSpreadField4) == 168);
static_assert(offsetof(SPREAD_MBP_DATA, lOpenPriceDifference) == 172);
static_assert(offsetof(SPREAD_MBP_DATA, lLastTradedPriceDifference) == 184);

// ---- host-order records: what the decoders give, naturally aligned for their readers ----
namespace depth {

struct TradeInfo {
    int32_t lToken = 0;
    int16_t nBookType = 0;
    int16_t nStatus = 0;
    int32_t lVolumeTradedToday = 0;
    int32_t lLastTradedPrice = 0;
    char cNetChangeIndicator = 0;    // as sent
    char cFiller = 0;                // as sent
    int32_t lChangeValue = 0;
    int32_t lTradeField1 = 0;
    int32_t lTradeField2 = 0;
    int32_t lAverageTradePrice = 0;
};

struct AuctionInfo {
    int16_t nAuctionNumber = 0;
    int16_t nAuctionStatus = 0;
    int16_t nInitiatorType = 0;
    int32_t lInitiatorPrice = 0;
    int32_t lInitiatorQuantity = 0;
    int32_t lAuctionPrice = 0;
    int32_t lAuctionQuantity = 0;
};

struct OrderEntry {
    int32_t lTraderId = 0;
    int32_t lQuantity = 0;
    int32_t lPrice = 0;
    uint8_t OrderTerms[2] = {};      // as sent
    int32_t lMinFillQuantity = 0;
};

struct Level {
    int32_t lQuantity = 0;
    int32_t lPrice = 0;
    int16_t nOrders = 0;
    uint8_t Unused[2] = {};          // market 1's fourth field as sent; 0 on market 0
};

// Totals, the record flags word as sent, the two unread prices (broadcasts only), high and low.
struct Trailer {
    double dTotalBuyQuantity = 0;
    double dTotalSellQuantity = 0;
    uint8_t Flags[2] = {};
    int32_t lPriceField1 = 0;
    int32_t lPriceField2 = 0;
    int32_t lHighestPrice = 0;
    int32_t lLowestPrice = 0;
};

// A 1011, or the order book of a 7200.
struct MboBook : Trailer {
    HOST_MSG_HEADER Header{};
    TradeInfo Trade;
    AuctionInfo Auction;
    OrderEntry Orders[10];           // 0..4 buy, 5..9 sell
};

// A 1021, or the price book of a 7200.
struct MbpBook : Trailer {
    HOST_MSG_HEADER Header{};
    TradeInfo Trade;
    Level Levels[10];                // 0..4 buy, 5..9 sell
};

// One record of a 7208 of either market (a market-0 token widened).
struct MbpRecord : Trailer {
    TradeInfo Trade;
    AuctionInfo Auction;
    Level Levels[10];
    int16_t nBuyTotalFlag = 0;       // 1: the total buy quantity is shown with a leading "*"
    int16_t nSellTotalFlag = 0;
};

struct SpreadLevel {
    int16_t nOrders = 0;
    int32_t lQuantity = 0;
    int32_t lPriceDifference = 0;
};

// A 1023 or 7211.
struct SpreadBook {
    HOST_MSG_HEADER Header{};
    int32_t lToken1 = 0;
    int32_t lToken2 = 0;
    int16_t nSpreadField1 = 0;
    int16_t nSpreadField2 = 0;
    int32_t lSpreadField3 = 0;
    int32_t lTotalTradedQuantity = 0;
    double dSpreadValue = 0;
    SpreadLevel Buy[5];
    SpreadLevel Sell[5];
    double dTotalBuyQuantity = 0;
    double dTotalSellQuantity = 0;
    int32_t lOpenPriceDifference = 0;
    int32_t lHighPriceDifference = 0;
    int32_t lLowPriceDifference = 0;
    int32_t lLastTradedPriceDifference = 0;
    int32_t lSpreadField4 = 0;
};

struct AssetLevel {
    int32_t lOrders = 0;
    int32_t lPrice = 0;
    int32_t lYield = 0;
    int64_t llQuantity = 0;
};

// A 7214.
struct AssetBook {
    HOST_MSG_HEADER Header{};
    int32_t lToken = 0;
    char cUnread[10] = {};
    AssetLevel Buy[5];
    AssetLevel Sell[5];
};

}  // namespace depth

// ---- keys, decodable before the rest ----
// The key of a 1011, 1021 or 7200 (its auction number 0 for a 1021, which has no auction block);
// false when the message is not one of them or is shorter than its market's layout.
bool DecodeDepthKey(const uint8_t* msg, int length, int market, DEPTH_REQUEST_KEY& key);
// The key of record index of a 7208 of the market (auction number from the record's auction
// block); false when the record is not there or the message's count over-claims.
bool DecodeMbpRecordKey(const uint8_t* msg, int length, int market, int index, DEPTH_REQUEST_KEY& key);
// The two leg tokens of a 1023 or 7211, as sent (leg 1 first); false when it is short.
bool DecodeSpreadMbpTokens(const uint8_t* msg, int length, int32_t& token1, int32_t& token2);

// ---- decoders; each leaves msg as it was ----
// A 1011 answer, or the order book of a 7200 of the market, in host order.
bool SwapMboRecord(const uint8_t* msg, int length, int market, depth::MboBook& out);
// A 1021 answer, or the price book of a 7200 of the market, in host order.
bool SwapMbpRecord(const uint8_t* msg, int length, int market, depth::MbpBook& out);
// A 7208 of market 0 or 1: every record into out in host order. The number of records; 0 with out empty for a count of 0 or
// less, a message shorter than its count claims (logged) or shorter than the count field.
int SwapMbpRecordsCM(const uint8_t* msg, int length, std::vector<depth::MbpRecord>& out);
int SwapMbpRecordsFO(const uint8_t* msg, int length, std::vector<depth::MbpRecord>& out);
// The form of the market: CM for 0, FO for 1.
int SwapMbpRecords(const uint8_t* msg, int length, int market, std::vector<depth::MbpRecord>& out);
// A 1023 or 7211, every number, into out in host order.
bool SwapSpdMbpRecord(const uint8_t* msg, int length, depth::SpreadBook& out);
// A 7214 into out in host order.
bool SwapAssetMbpRecord(const uint8_t* msg, int length, depth::AssetBook& out);

// ---- encoders: a host-order book into the wire form its decoder reads ----
// A local answer is handed to its window in the form the host sends, so that every reader decodes
// one form: the header copied as it is (received headers are in host order), the body big-endian.
// out holds sizeof(MBP_ANSWER) or sizeof(MBO_ANSWER) bytes.
void EncodeMbpAnswer(const depth::MbpBook& book, uint8_t* out);
void EncodeMboAnswer(const depth::MboBook& book, uint8_t* out);

// The spread record of a decoded spread message; negateBuy nonzero stores the buy price
// differences negated (the spread window's 1023), never the sell ones.
void ConvertSpreadMbp(const depth::SpreadBook& msg, SPREAD_MBP_DATA& out, int negateBuy);
// True when the record's tokens are the two legs' tokens, in either order.
bool SpreadPairMatches(const SPREAD_MBP_DATA& data, int32_t leg1Token, int32_t leg2Token);

// Installs what depth gives the layers below it: the UI helper's reader of market-0 7208 keys.
void InstallDepthHooks();
