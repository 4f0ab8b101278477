/*
 * Builds requests for the chart service and gathers the blocks of its reply. A caller makes a
 * request from a token or a descriptor, calls ChartRecords::Begin with the same kind, then passes
 * the blocks to TakeChartBlock, whose outcome tells whether to go on. The received count is the
 * write position carried from block to block, so Begin has to come before each new reply.
 */
#include "wire/chartprotocol.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kChartMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string ChartTrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The strike with seven decimals, zeros put in front until three digits precede the point.
std::string ChartStrikePart(const std::string& strike) {
    char text[64] = {};
    // "45.5" prints as "45.5000000" and leaves as "045.5000000"; text without a number counts as 0
    // and gives "000.0000000".
    std::snprintf(text, sizeof text, "%7.7f", std::strtod(strike.c_str(), nullptr));
    std::string s = text;
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    const size_t point = s.find('.');
    size_t digits = point == std::string::npos ? s.size() : point;
    while (digits < 3) {
        s.insert(s.begin(), '0');
        ++digits;
    }
    return s;
}

}  // namespace

std::string BuildChartDescriptor(const std::string& instrument, const std::string& symbol, const std::string& expiry,
                                 int instrumentNumber, const std::string& strike, const std::string& optionType) {
    // The length test also protects the substr for the year below, whose start would wrap round on
    // fewer than four characters.
    if (instrumentNumber <= 200 || expiry.size() < 7) return {};
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (expiry.compare(0, 3, kChartMonths[m]) == 0) month = m + 1;
    if (month == 0) return {};
    std::string d = instrument.substr(0, 6);
    std::string sym = ChartTrimRight(symbol);
    // Pads only: a symbol longer than 10 stays whole and lengthens the descriptor.
    sym.resize(std::max<size_t>(sym.size(), 10), ' ');
    d += sym;
    // The month is always two digits: "MAR2025" adds "03" and then "2025".
    d += static_cast<char>('0' + month / 10);
    d += static_cast<char>('0' + month % 10);
    d += expiry.substr(expiry.size() - 4);
    if (instrumentNumber <= 1000) return d + "000.0000000  00";
    return d + ChartStrikePart(strike) + optionType.substr(0, 2) + "00";
}

CHART_REQUEST MakeDayChartRequest(int32_t token) {
    CHART_REQUEST r;
    std::memset(&r, 0, sizeof r);
    r.nRequestType = kChartIntraday;
    r.lToken = token;
    return r;
}

bool MakeHistoricalChartRequest(const std::string& descriptor, CHART_REQUEST* request) {
    // Exactly 38 characters are accepted and fill the field without a terminating NUL; on refusal
    // the request is left untouched.
    if (descriptor.size() > kChartDescriptorField) return false;
    std::memset(request, 0, sizeof *request);
    request->nRequestType = kChartHistorical;
    std::memcpy(request->cContract, descriptor.data(), descriptor.size());
    return true;
}

void ChartRecords::Begin(int16_t requestKind) {
    // Clearing first matters because assign below fills just one array, and the other would keep
    // the previous reply's records.
    Clear();
    kind = requestKind;
    if (kind == kChartIntraday) day.assign(kDayArrayStep, DAY_ALL_VALUES{});
    else if (kind == kChartHistorical) hist.assign(kHistArrayStep, HIST_ALL_VALUES{});
}

void ChartRecords::Clear() {
    kind = 0;
    day.clear();
    hist.clear();
    received = 0;
}

namespace {

// Copies count records of Record from the block at the received count, growing by step.
template <typename Record>
bool StoreChartRecords(const CHART_REPLY_BLOCK& block, int count, std::vector<Record>& array, size_t step, int& received) {
    for (int i = 0; i < count; ++i) {
        // Tested before each write, so the records stored up to the limit stay in the array when
        // this fails.
        if (received >= kMaxChartRecords) return false;
        const auto at = static_cast<size_t>(received);
        // The 2501st day record grows the array from 2500 to 5000 entries. Size therefore runs
        // ahead of the data, and received tells how many entries are real.
        if (at >= array.size()) array.resize(array.size() + step);
        std::memcpy(&array[at], block.records + static_cast<size_t>(i) * sizeof(Record), sizeof(Record));
        ++received;
    }
    return true;
}

}  // namespace

ChartBlockOutcome TakeChartBlock(const CHART_REPLY_BLOCK& block, ChartRecords& records) {
    const int count = block.nRecordCount;
    // Records of the other kind than asked are no records for this reply.
    const bool ofTheRequest = block.nRequestType == records.kind &&
                              (block.nRequestType == kChartIntraday || block.nRequestType == kChartHistorical);
    bool kept = true;
    if (ofTheRequest && block.nRequestType == kChartIntraday) {
        // Checked before any copy: 30 records of 32 bytes take 960 of the block's 966.
        if (count < 0 || count > kMaxDayRecordsPerBlock) return ChartBlockOutcome::Dropped;
        kept = StoreChartRecords(block, count, records.day, kDayArrayStep, records.received);
    } else if (ofTheRequest) {
        if (count < 0 || count > kMaxHistRecordsPerBlock) return ChartBlockOutcome::Dropped;
        kept = StoreChartRecords(block, count, records.hist, kHistArrayStep, records.received);
    }
    if (!kept) return ChartBlockOutcome::TooMany;
    // Unlike the last-block status, this one is honoured from a block of any kind, after its
    // records were stored.
    if (block.cReplyStatus == kChartNoRecords) return ChartBlockOutcome::NoRecords;
    if (block.cReplyStatus == kChartLastBlock && ofTheRequest) return ChartBlockOutcome::Last;
    return ChartBlockOutcome::More;
}
