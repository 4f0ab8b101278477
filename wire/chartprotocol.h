// The chart data service's records: one 58-byte request per chart, answered by a stream of
// 1024-byte reply blocks of intraday or daily points. Unlike the host's messages every number is
// little-endian, the PC's own order, and nothing is swapped. Bytes in, bytes out: no socket here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little, "the chart records are read in place");

#pragma pack(push, 1)
struct CHART_REQUEST {
    int16_t nRequestType;  // kChartIntraday or kChartHistorical
    int32_t lToken;        // intraday: the contract's token (0 when the map has none)
    char reserved[14];
    char cContract[38];    // historical: the descriptor, NUL-terminated when shorter
};
struct CHART_REPLY_BLOCK {
    int16_t nRequestType;  // the kind of the records; another value carries none
    uint8_t unread1[4];
    int16_t nRecordCount;
    uint8_t unread2[3];
    uint8_t cReplyStatus;  // kChartLastBlock, kChartNoRecords, else more follow
    uint8_t unread3[46];
    uint8_t records[966];
};
struct DAY_ALL_VALUES {
    int32_t lTime;  // exchange seconds since 1980-01-01
    int32_t lLastTradedPrice;
    int32_t lVolume;
    int32_t lBidPrice;
    int32_t lAskPrice;
    int32_t lOpenInterest;
    int32_t lBidQty;  // 0: no bid
    int32_t lAskQty;  // 0: no ask
};
struct HIST_ALL_VALUES {
    int32_t lOpen;
    int32_t lClose;
    int32_t lHigh;
    int32_t lLow;
    int32_t lTime;    // the day, exchange seconds
    int32_t lVolume;  // 0: no trading that day
    int32_t lOpenInterest;
};
#pragma pack(pop)

static_assert(sizeof(CHART_REQUEST) == 58);
static_assert(offsetof(CHART_REQUEST, lToken) == 2);
static_assert(offsetof(CHART_REQUEST, cContract) == 20);
static_assert(sizeof(CHART_REPLY_BLOCK) == 1024);
static_assert(offsetof(CHART_REPLY_BLOCK, nRecordCount) == 6);
static_assert(offsetof(CHART_REPLY_BLOCK, cReplyStatus) == 11);
static_assert(offsetof(CHART_REPLY_BLOCK, records) == 58);
static_assert(sizeof(DAY_ALL_VALUES) == 32);
static_assert(offsetof(DAY_ALL_VALUES, lOpenInterest) == 20);
static_assert(offsetof(DAY_ALL_VALUES, lAskQty) == 28);
static_assert(sizeof(HIST_ALL_VALUES) == 28);
static_assert(offsetof(HIST_ALL_VALUES, lTime) == 16);
static_assert(offsetof(HIST_ALL_VALUES, lOpenInterest) == 24);

inline constexpr int16_t kChartIntraday = 7;
inline constexpr int16_t kChartHistorical = 6;
inline constexpr uint8_t kChartLastBlock = 1;
inline constexpr uint8_t kChartNoRecords = 2;
inline constexpr int kChartBlockSize = 1024;
inline constexpr int kChartRecordsOffset = 58;
inline constexpr int kMaxDayRecordsPerBlock = 30;
inline constexpr int kMaxHistRecordsPerBlock = 34;
inline constexpr size_t kChartDescriptorField = 38;
// The arrays start with this many entries and grow by as many.
inline constexpr size_t kDayArrayStep = 2500;
inline constexpr size_t kHistArrayStep = 250;
// The most records one reply may hand the window: a busy contract trades a few tens of thousands
// of times a day; a service that goes on past this is cut off rather than filling the memory.
inline constexpr int kMaxChartRecords = 200000;

// The historical descriptor: instrument, symbol padded to 10, "MM" and "YYYY" of the expiry
// "MMMYYYY", then "000.0000000  00" for a future (201 to 1000) or the strike with seven decimals
// (at least three digits before the point), the option type and "00" for an option (1001 and
// above); empty for 200 and below or an expiry whose month is not known. May be longer than the
// 38-byte field: the caller refuses it.
std::string BuildChartDescriptor(const std::string& instrument, const std::string& symbol, const std::string& expiry,
                                 int instrumentNumber, const std::string& strike, const std::string& optionType);

CHART_REQUEST MakeDayChartRequest(int32_t token);
// False when the descriptor does not fit the field (nothing is cut).
bool MakeHistoricalChartRequest(const std::string& descriptor, CHART_REQUEST* request);

// The records of one reply, stored by received count into arrays that start pre-sized.
struct ChartRecords {
    int16_t kind = 0;  // of the request
    std::vector<DAY_ALL_VALUES> day;
    std::vector<HIST_ALL_VALUES> hist;
    int received = 0;

    // Empties both arrays and sizes the one of kind with its first step of zeroed entries.
    void Begin(int16_t requestKind);
    void Clear();
};

// What one whole block did to the reply in progress.
enum class ChartBlockOutcome {
    More,       // records stored (a block of another kind than asked: none); more blocks follow
    Last,       // status 1 of a block of the kind asked: the reply is complete
    NoRecords,  // status 2
    Dropped,    // a count that does not fit the block: the block is ignored whole
    TooMany,    // the reply passed kMaxChartRecords: the rest is not taken
};
// Stores the block's records at the received count. A count below 0 or above what fits is
// dropped whole, status too, without reading a record: the reply goes on or times out.
ChartBlockOutcome TakeChartBlock(const CHART_REPLY_BLOCK& block, ChartRecords& records);
