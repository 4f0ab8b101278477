/*
 * Turns host trade answers into PRVTRD_ANSWER and PRVTRD_STATS records, and holds the small
 * rounding and time-text helpers that go with them. Each page parser resets its output, checks the
 * fixed length, takes the statistics, bounds the record count, then copies rows and at last the
 * totals. The big-endian readers check no bounds themselves, so a length test has to come before
 * them. Header codes are the exception to wire order and are copied as they stand. No state is
 * kept between calls.
 */
#include "trades/prevtrdanswer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"

namespace a = prevtrd_answer;

namespace {

int32_t PrevTrdI32(const uint8_t* msg, size_t at) { return static_cast<int32_t>(ReadBE32(msg + at)); }
int16_t PrevTrdI16(const uint8_t* msg, size_t at) { return static_cast<int16_t>(ReadBE16(msg + at)); }
double PrevTrdF64(const uint8_t* msg, size_t at) { return std::bit_cast<double>(ReadBE64(msg + at)); }

// The records a message holds of those its count names: never below 0, above 4 or past its end.
int16_t PrevTrdRecordsPresent(const uint8_t* msg, size_t length, size_t recordLength) {
    const int16_t named = PrevTrdI16(msg, a::kRecordCount);
    if (named <= 0) return 0;
    // The caller must have checked that length reaches kRecords, or this unsigned subtraction
    // wraps. A 240-byte derivatives message has 146 bytes after offset 94, which is two whole
    // 68-byte records; the 10 left over are ignored, even if the count names four.
    const size_t present = (length - a::kRecords) / recordLength;
    return static_cast<int16_t>(std::min<size_t>({static_cast<size_t>(named), present, 4}));
}

// The statistics and the totals' counts and amounts both formats carry at the same places.
void PrevTrdTakeFixedPart(const uint8_t* msg, PRVTRD_ANSWER* out) {
    out->nStatus = PrevTrdI16(msg, a::kStatus);
    out->stats.lLastTradedQty = PrevTrdI32(msg, a::kLastQty);
    out->stats.lLastTradedTime = PrevTrdI32(msg, a::kLastTime);
    out->stats.lTotalTradedQty = PrevTrdI32(msg, a::kTotalQty);
    out->stats.lLastTradedPrice = PrevTrdI32(msg, a::kLastPrice);
}

// Amounts arrive in hundredths and are stored divided by 100. With a buy value of 1000000, a
// quantity of 50 and a multiplier of 2, the value is 10000 and the average 10000 / 50 / 2 = 100.
void PrevTrdTakeTotals(const uint8_t* msg, double multiplier, PRVTRD_TOTALS* t) {
    t->nBuyCount = PrevTrdI32(msg, a::kBuyCount);
    t->nBuyQty = PrevTrdI32(msg, a::kBuyQty);
    t->dBuyValue = PrevTrdF64(msg, a::kBuyValue) / 100.0;
    t->nSellCount = PrevTrdI32(msg, a::kSellCount);
    t->nSellQty = PrevTrdI32(msg, a::kSellQty);
    t->dSellValue = PrevTrdF64(msg, a::kSellValue) / 100.0;
    // A multiplier of 0 counts as 1, and a side without quantity gets average 0, so neither
    // division is by zero.
    const double m = multiplier != 0 ? multiplier : 1.0;
    t->dBuyAverage = t->nBuyQty != 0 ? t->dBuyValue / t->nBuyQty / m : 0;
    t->dSellAverage = t->nSellQty != 0 ? t->dSellValue / t->nSellQty / m : 0;
}

std::string PrevTrdTrimRight(const char* text, size_t width) {
    std::string s(text, strnlen(text, width));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

template <size_t N>
void PrevTrdPutText(char (&to)[N], const std::string& text) {
    // Zeroing first and copying at most N - 1 bytes leaves a terminating NUL even when the text is
    // too long and gets cut.
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

bool PrevTrdParseFO(const uint8_t* msg, size_t length, const char* brokerId, double multiplier, PRVTRD_ANSWER* out) {
    *out = PRVTRD_ANSWER{};
    if (msg == nullptr || length < a::kRecords) return false;
    PrevTrdTakeFixedPart(msg, out);
    out->nRows = PrevTrdRecordsPresent(msg, length, a::kRecordLengthFO);
    // A page without records still succeeds with its status and statistics, but its totals stay at
    // the zeros of the reset.
    if (out->nRows == 0) return true;
    const std::string broker = brokerId != nullptr ? PrevTrdTrimRight(brokerId, 6) : std::string();
    for (int i = 0; i < out->nRows; ++i) {
        const uint8_t* r = msg + a::kRecords + a::kRecordLengthFO * static_cast<size_t>(i);
        PRVTRD_ROW_FO& row = out->fo[i];
        row.dOrderNumber = PrevTrdF64(r, 0);
        // The side is an ASCII digit in this format, so '1' becomes 1; the capital-market format
        // sends a binary 16-bit number instead.
        row.iBuySell = static_cast<int16_t>(r[8] - '0');
        row.cOpenClose = static_cast<char>(r[9]);
        // This value is set here and not read from the record.
        row.cCoverUncover = 'U';
        row.lFillNumber = PrevTrdI32(r, 10);
        row.lFillQty = PrevTrdI32(r, 14);
        row.lFillPrice = PrevTrdI32(r, 18);
        row.lTradeTime = PrevTrdI32(r, 22);
        std::memcpy(row.HostRowKey, r + 26, sizeof row.HostRowKey);
        row.cGiveupFlag = static_cast<char>(r[40]);
        PrevTrdPutText(row.cParticipant, PrevTrdTrimRight(reinterpret_cast<const char*>(r + 42), 12));
        // The account is copied as raw bytes with no terminator added, so whoever reads it must
        // bound the read by the field's size.
        std::memcpy(row.cAccount, r + 54, sizeof row.cAccount);
        row.lUserId2 = PrevTrdI32(r, 64);
        PrevTrdPutText(row.cBrokerId, broker);
        row.nValid = 1;
    }
    PrevTrdTakeTotals(msg, multiplier, &out->totals);
    return true;
}

bool PrevTrdParseCM(const uint8_t* msg, size_t length, PRVTRD_ANSWER* out) {
    *out = PRVTRD_ANSWER{};
    if (msg == nullptr || length < a::kRecords) return false;
    PrevTrdTakeFixedPart(msg, out);
    out->nRows = PrevTrdRecordsPresent(msg, length, a::kRecordLengthCM);
    if (out->nRows == 0) {
        out->totals.nBuyCount = PrevTrdI32(msg, a::kBuyCount);
        out->totals.nSellCount = PrevTrdI32(msg, a::kSellCount);
        return true;
    }
    for (int i = 0; i < out->nRows; ++i) {
        const uint8_t* r = msg + a::kRecords + a::kRecordLengthCM * static_cast<size_t>(i);
        PRVTRD_ROW_CM& row = out->cm[i];
        row.dOrderNumber = PrevTrdF64(r, 0);
        row.iBuySell = PrevTrdI16(r, 8);
        row.iProClient = PrevTrdI16(r, 10);
        row.lTradeNumber = PrevTrdI32(r, 12);
        row.lTradeQty = PrevTrdI32(r, 16);
        row.lTradePrice = PrevTrdI32(r, 20);
        row.lTradeTime = PrevTrdI32(r, 24);
        std::memcpy(row.HostRowKey, r + 28, sizeof row.HostRowKey);
        row.nValid = 1;
    }
    // This format has no contract multiplier, so 1.0 makes the averages plain value divided by
    // quantity.
    PrevTrdTakeTotals(msg, 1.0, &out->totals);
    return true;
}

bool PrevTrdParseStats(const uint8_t* msg, size_t length, int market, int32_t* token, PRVTRD_STATS* out) {
    if (msg == nullptr || (market != 0 && market != 1)) return false;
    const size_t need = market == 0 ? a::kStatsLengthCM : a::kStatsLengthFO;
    if (length < need || PrevTrdErrorCode(msg, length) != 0) return false;
    // The token at offset 40 is 16 bits wide for market 0 and 32 bits for market 1, and the
    // statistics start at 44 or 46. Their four 32-bit fields end exactly at 60 or 62, the lengths
    // required above.
    const size_t first = market == 0 ? 44 : 46;
    *token = market == 0 ? PrevTrdI16(msg, 40) : PrevTrdI32(msg, 40);
    std::memset(out, 0, sizeof *out);
    out->lLastTradedPrice = PrevTrdI32(msg, first);
    out->lLastTradedQty = PrevTrdI32(msg, first + 4);
    out->lLastTradedTime = PrevTrdI32(msg, first + 8);
    out->lTotalTradedQty = PrevTrdI32(msg, first + 12);
    return true;
}

int16_t PrevTrdErrorCode(const uint8_t* msg, size_t length) {
    if (msg == nullptr || length < 40) return 0;
    int16_t code = 0;
    // A plain copy in native order, since the header has already been turned; ReadBE16 would swap
    // it a second time. The copy also avoids an unaligned read.
    std::memcpy(&code, msg + 12, sizeof code);
    return code;
}

int16_t PrevTrdTransactionCode(const uint8_t* msg, size_t length) {
    if (msg == nullptr || length < 40) return 0;
    int16_t code = 0;
    std::memcpy(&code, msg + 10, sizeof code);
    return code;
}

std::string PrevTrdErrorText(const uint8_t* msg, size_t length, int market) {
    const size_t at = market == 0 ? a::kErrorTextCM : a::kErrorTextFO;
    if (msg == nullptr || length <= at) return {};
    const char* text = reinterpret_cast<const char*>(msg + at);
    // The length is limited both by the field's 128 bytes and by what is left of the message, so a
    // text without a NUL cannot lead the read past the end.
    std::string s(text, strnlen(text, std::min(a::kErrorTextLength, length - at)));
    if (const size_t point = s.find('.'); point != std::string::npos) s.resize(point + 1);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

double PrevTrdRoundHundredths(double value, bool awayFromZero) {
    // 1.236 becomes 1.241 and is cut to 1.24. For -1.236 the flag gives -1.241 and so -1.24, while
    // without it -1.231 is cut to -1.23.
    const double shifted = value < 0 && awayFromZero ? value - 0.005 : value + 0.005;
    return std::trunc(shifted * 100.0) / 100.0;
}

std::string PrevTrdTimeHHMM(int32_t seconds) {
    if (seconds < 1) return {};
    char text[16] = {};
    CUtility::SecondsToTimeText(seconds, text);
    const size_t n = strnlen(text, sizeof text);
    // Dropping the last three characters removes the seconds, so "09:15:30" gives "09:15"; a text
    // shorter than three gives an empty one.
    return std::string(text, n >= 3 ? n - 3 : 0);
}
