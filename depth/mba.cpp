/*
 * Turns the chosen view of one contract into request bytes and the host's messages into display
 * rows. SendRequest stores the parameters and makes their token current, then BuildRequest lays
 * out the message for posting. On delivery ApplyMessage points m_pRows at the caller's rows,
 * decodes by transaction code and hands a host-order record to the parser of its form; a token
 * other than the current one is turned away. The arithmetic methods read their input back from
 * m_pRows, so they need ApplyMessage to have run and the caller's array to be still alive.
 */
#include "depth/mba.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "wire/depthrecords.h"
#include "depth/depthrequests.h"

namespace {

constexpr size_t kLevelsTokenAt = 40;
constexpr size_t kLevelsAnswerCountAt = 46;     // the broadcast's sits two bytes earlier
// The five levels close the message exactly: 60 + 5 x 48 = 300 for an answer, 58 + 5 x 48 = 298
// for a broadcast.
constexpr size_t kLevelsAnswerEntriesAt = 60;
constexpr size_t kLevelsBroadcastShift = 2;
constexpr size_t kLevelEntryLength = 48;
constexpr size_t kSideLength = 24;

double ReadBEDouble(const uint8_t* p) { return std::bit_cast<double>(ReadBE64(p)); }
int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadBE32(p)); }

void WriteBEDouble(uint8_t* p, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    WriteBE32(p, static_cast<uint32_t>(bits >> 32));
    WriteBE32(p + 4, static_cast<uint32_t>(bits));
}

// The sign is tested before the cast, because a length of -1 as size_t would be huge and pass the
// comparison.
bool HoldsMba(const uint8_t* msg, int length, size_t need, const char* what) {
    if (msg != nullptr && length >= 0 && static_cast<size_t>(length) >= need) return true;
    CUtility::LogApplicationError(std::string("Short ") + what + " of " + std::to_string(length) + " bytes dropped");
    return false;
}

depth::MbaSide ReadSide(const uint8_t* p) {
    depth::MbaSide s;
    s.lCumQuantity = ReadI32(p);
    s.lWap = ReadI32(p + 4);
    s.dCumValue = ReadBEDouble(p + 8);
    s.lImpact = ReadI32(p + 16);
    s.lPrice = ReadI32(p + 20);
    return s;
}

int16_t MbaCode(const uint8_t* msg) {
    HOST_MSG_HEADER h;
    std::memcpy(&h, msg, sizeof h);
    return h.nTransactionCode;
}

}  // namespace

bool DecodeMbaLevels(const uint8_t* msg, int length, bool broadcast, depth::MbaLevels& out) {
    const size_t need = broadcast ? kMbaLevelsBroadcastLength : kMbaLevelsAnswerLength;
    if (!HoldsMba(msg, length, need, "market by aggregate levels")) return false;
    const size_t shift = broadcast ? kLevelsBroadcastShift : 0;
    out = depth::MbaLevels{};
    out.lToken = ReadI32(msg + kLevelsTokenAt);
    out.nCount = static_cast<int16_t>(ReadBE16(msg + kLevelsAnswerCountAt - shift));
    // The three numbers sit between the count and the levels: at 48, 52 and 56 in an answer, at
    // 46, 50 and 54 in a broadcast.
    for (size_t k = 0; k < 3; ++k) out.lTrailing[k] = ReadI32(msg + kLevelsAnswerCountAt + 2 + 4 * k - shift);
    for (size_t i = 0; i < 5; ++i) {
        const uint8_t* entry = msg + kLevelsAnswerEntriesAt - shift + kLevelEntryLength * i;
        out.Buy[i] = ReadSide(entry);
        out.Sell[i] = ReadSide(entry + kSideLength);
    }
    return true;
}

bool DecodeMbaSingle(const uint8_t* msg, int length, depth::MbaSingle& out) {
    if (!HoldsMba(msg, length, kMbaSingleAnswerLength, "market by aggregate answer")) return false;
    out = depth::MbaSingle{};
    out.lToken = ReadI32(msg + 40);
    out.nSide = static_cast<int16_t>(ReadBE16(msg + 46));
    // This form sends the value before the WAP, the reverse of a level's side, so ReadSide cannot
    // read it.
    out.Aggregate.lCumQuantity = ReadI32(msg + 48);
    out.Aggregate.dCumValue = ReadBEDouble(msg + 52);
    out.Aggregate.lWap = ReadI32(msg + 60);
    out.Aggregate.lImpact = ReadI32(msg + 64);
    out.Aggregate.lPrice = ReadI32(msg + 68);
    return true;
}

// ---- requests ----

size_t CMBA::BuildRequest(int type, uint8_t* out) const {
    if (type == 1) {
        INQUIRY_CONTRACT contract{};
        std::memcpy(contract.cSymbol, m_Params.cSymbol, sizeof contract.cSymbol - 1);
        DEPTH_REQUEST_KEY key{};
        key.lToken = m_Params.lToken;
        key.nBookType = 1;
        BuildDepthRequest(TC_MBP_REQ, contract, key, out);
        return sizeof(DEPTH_REQUEST);
    }
    // Indexed by type - 2. Types 4 and 5 run against the code numbers: type 4 is the value request
    // 1686 and type 5 the quantity request 1684.
    static constexpr int16_t kCodes[] = {TC_MBA_STD_QTY_REQ, TC_MBA_STD_VALUE_REQ, TC_MBA_USER_VALUE_REQ,
                                         TC_MBA_USER_QTY_REQ, TC_MBA_USER_WAP_REQ};
    if (type < 2 || type > 6) return 0;
    const int16_t code = kCodes[type - 2];
    const size_t length = type <= 3 ? kMbaStdRequestLength : kMbaUserRequestLength;
    std::memset(out, 0, length);
    HOST_MSG_HEADER header{};
    header.nTransactionCode = code;
    header.nMessageLength = static_cast<int16_t>(length);
    std::memcpy(out, &header, sizeof header);
    out[8] = static_cast<uint8_t>(m_Params.cSymbol[0]);
    out[9] = m_Params.cSymbol[0] != 0 ? static_cast<uint8_t>(m_Params.cSymbol[1]) : 0;
    WriteBE32(out + 40, static_cast<uint32_t>(m_Params.lToken));
    WriteBE16(out + 44, 1);
    if (type <= 3) return length;
    WriteBE16(out + 46, static_cast<uint16_t>(m_Params.nSide));
    // The three targets have places of their own, at 48, 52 to 59 and 60. The two that the view
    // does not use stay zero from the memset.
    if (code == TC_MBA_USER_QTY_REQ) WriteBE32(out + 48, static_cast<uint32_t>(m_Params.lUserQuantity));
    if (code == TC_MBA_USER_VALUE_REQ) WriteBEDouble(out + 52, m_Params.dUserValue);
    if (code == TC_MBA_USER_WAP_REQ) WriteBE32(out + 60, static_cast<uint32_t>(m_Params.lUserWap));
    return length;
}

// The token becomes current before the bytes are posted, so an answer finds it in place. It stays
// current when the post fails; the caller then calls Reset to forget it.
bool CMBA::SendRequest(const MBA_REQUEST_PARAMS& params, int type) {
    m_Params = params;
    m_lToken = params.lToken;
    m_nBookType = 1;
    uint8_t request[kMbaUserRequestLength];
    const size_t length = BuildRequest(type, request);
    return length != 0 && PostDepthRequest(request, length);
}

// ---- arithmetic ----

double CMBA::RoundToUnits(double hundredths) {
    // The cast cuts towards zero, so adding 50 first rounds half up for values from 0: 1250 gives
    // 13 and 1249 gives 12.
    return static_cast<double>(static_cast<int64_t>((hundredths + 50) / 100));
}

// Bids of 10000 and offers of 10010 give 100.05, returned as 10005. With one side missing the
// other side's price stands for the mid, and with neither the result is 0.
int32_t CMBA::MidPrice(int32_t bestBuy, int32_t bestSell, int decimals) {
    if (bestBuy > 0 && bestSell > 0)
        return CUtility::ToHundredths(CUtility::RoundToDecimals((bestBuy / 100.0 + bestSell / 100.0) / 2, decimals));
    return bestBuy > 0 ? bestBuy : bestSell;
}

// Prices are taken to whole units for the sum, which is then scaled back: 10 at 2500 hundredths
// with multiplier 1 is 250 units, returned as 25000.
double CMBA::CumulativeValue(int row, int side) const {
    double sum = 0;
    for (int j = 0; j <= row; ++j) {
        const MBA_ROW& r = m_pRows[j];
        const double quantity = side == 1 ? r.lBuyQuantity : r.lSellQuantity;
        const double price = side == 1 ? r.lBuyPrice : r.lSellPrice;
        sum += quantity * m_Params.lMultiplier * (price / 100);
    }
    return 100 * sum;
}

double CMBA::ExactWeightedAverage(int row, int side) const {
    // Hundredths added up whole: quantity x price in hundredths is exact.
    double sum = 0;
    // Rows 0 to row must already hold their quantity, price and cumulative quantity. With 10 at
    // 10000 and 30 at 10100 the sum is 403000, and divided by 40 and by 100 it gives 100.75.
    for (int j = 0; j <= row; ++j) {
        const MBA_ROW& r = m_pRows[j];
        sum += side == 1 ? static_cast<double>(r.lBuyQuantity) * r.lBuyPrice
                         : static_cast<double>(r.lSellQuantity) * r.lSellPrice;
    }
    const int32_t cumulative = side == 1 ? m_pRows[row].lBuyCumQuantity : m_pRows[row].lSellCumQuantity;
    return cumulative <= 0 ? 0 : sum / cumulative / 100;
}

int32_t CMBA::WeightedAveragePrice(int row, int side) const {
    const double wap = ExactWeightedAverage(row, side);
    if (wap == 0) return 0;
    return CUtility::ToHundredths(CUtility::RoundToDecimals(wap, m_nPrecision));
}

void CMBA::ComputeImpactCosts() {
    const double mid = m_pRows[0].lMidPrice / 100.0;
    for (int i = 0; i < 5; ++i) {
        MBA_ROW& r = m_pRows[i];
        // Without a mid price there is nothing to divide by, so the costs are set to zero.
        if (mid == 0) {
            r.lBuyImpact = r.lSellImpact = 0;
            continue;
        }
        // |WAP - mid| / mid in percent x 10000, from the WAP before it is rounded to the paisa and
        // itself rounded to the nearest: rounding the WAP first and then truncating the cost gave
        // 0.0069 % where the book costs 0.0075 %.
        auto impact = [mid](double wap) {
            // For a mid of 100 and a WAP of 100.75 this is 0.75 x 1000000 / 100 = 7500, which the
            // window shows as 0.7500.
            return static_cast<int32_t>(std::llround(std::fabs(wap - mid) * 1000000 / mid));
        };
        if (r.lBuyWap > 0) r.lBuyImpact = impact(ExactWeightedAverage(i, 1));
        if (r.lSellWap > 0) r.lSellImpact = impact(ExactWeightedAverage(i, 2));
    }
}

void CMBA::PutPriceText(char (&text)[13], int32_t price) const {
    char buffer[32] = {};
    CUtility::FormatPrice(static_cast<double>(price), buffer, m_nPrecision, 1);
    // Blank-filled, the formatted text written over it with its terminator when that fits.
    std::memset(text, ' ', sizeof text);
    // A text of 13 characters or more is cut to fill the field without a terminator, so readers
    // must bound it with strnlen, as the window does.
    std::memcpy(text, buffer, std::min(sizeof text, strnlen(buffer, sizeof buffer) + 1));
}

// ---- messages ----

int CMBA::ApplyMessage(const uint8_t* msg, int length, int /*market*/, MBA_ROW* rows) {
    // The counts restart before the first test, so they describe this message alone. A short or
    // unknown message returns 0 with both counts zero; a message for another contract returns -1.
    m_nBuyRows = m_nSellRows = 0;
    m_pRows = rows;
    if (msg == nullptr || length < kHostHeaderLength) return 0;
    int applied = 1;
    switch (MbaCode(msg)) {
    case TC_MBP_RESP: {
        depth::MbpBook book;
        if (!SwapMbpRecord(msg, length, 1, book)) return 0;
        if (book.Trade.lToken != m_lToken || book.Trade.nBookType != m_nBookType) return -1;
        int32_t quantity[10], price[10];
        for (int i = 0; i < 10; ++i) {
            // The answer passes over a buy level of 0 only; a negative one counts as empty too.
            quantity[i] = book.Levels[i].lQuantity;
            price[i] = book.Levels[i].lPrice;
        }
        applied = ParseMbpLevels(quantity, price);
        break;
    }
    case TC_MBP_BCAST: {
        std::vector<depth::MbpRecord> records;
        const int count = SwapMbpRecordsFO(msg, length, records);
        // Points into records, which therefore has to stay unchanged until the levels are copied
        // below. The count is tested before records[0] and records[1] are touched.
        const depth::MbpRecord* match = nullptr;
        auto matches = [&](const depth::MbpRecord& r) {
            return r.Trade.lToken == m_lToken && r.Trade.nBookType == m_nBookType;
        };
        if (count >= 1 && matches(records[0])) match = &records[0];
        else if (count >= 2 && matches(records[1])) match = &records[1];
        if (match == nullptr) return -1;
        int32_t quantity[10], price[10];
        for (int i = 0; i < 10; ++i) {
            quantity[i] = match->Levels[i].lQuantity;
            price[i] = match->Levels[i].lPrice;
        }
        applied = ParseMbpLevels(quantity, price);
        break;
    }
    case TC_MBA_STD_QTY_RESP:
    case TC_MBA_STD_VALUE_RESP:
    case TC_MBA_STD_QTY_BCAST:
    case TC_MBA_STD_VALUE_BCAST: {
        const int16_t code = MbaCode(msg);
        depth::MbaLevels levels;
        if (!DecodeMbaLevels(msg, length, code == TC_MBA_STD_QTY_BCAST || code == TC_MBA_STD_VALUE_BCAST, levels))
            return 0;
        applied = ParseLevels(levels);
        break;
    }
    case TC_MBA_USER_QTY_RESP:
    case TC_MBA_USER_VALUE_RESP:
    case TC_MBA_USER_WAP_RESP: {
        depth::MbaSingle single;
        if (!DecodeMbaSingle(msg, length, single)) return 0;
        applied = ParseSingle(single);
        break;
    }
    default: return 0;
    }
    return applied ? 0 : -1;
}

int CMBA::ParseMbpLevels(const int32_t (&quantity)[10], const int32_t (&price)[10]) {
    int32_t bestBuy = 0, bestSell = 0;
    for (int i = 0; i < 5; ++i) {
        // A buy level without quantity is passed over; the rows keep their level's place.
        if (quantity[i] <= 0) continue;
        // The order within a level matters: cumulative quantity and price go into the row first,
        // because WeightedAveragePrice and CumulativeValue read them back from m_pRows.
        MBA_ROW& r = m_pRows[i];
        r.nSide = 1;
        r.lBuyQuantity = quantity[i];
        PutPriceText(r.cBuyPriceText, price[i]);
        r.lBuyCumQuantity = (i == 0 ? 0 : m_pRows[i - 1].lBuyCumQuantity) + quantity[i];
        // Level 0 alone gives the side's best price. If it has no quantity, bestBuy stays 0 and
        // MidPrice falls back on the sell side.
        if (i == 0) bestBuy = price[i];
        r.lBuyPrice = price[i];
        r.lBuyWap = WeightedAveragePrice(i, 1);
        r.dBuyValue = RoundToUnits(CumulativeValue(i, 1));
        ++m_nBuyRows;
    }
    for (int i = 0; i < 5; ++i) {
        // The first sell level without quantity ends the side.
        if (quantity[5 + i] <= 0) break;
        MBA_ROW& r = m_pRows[i];
        r.nSide = 2;
        r.lSellQuantity = quantity[5 + i];
        PutPriceText(r.cSellPriceText, price[5 + i]);
        r.lSellCumQuantity = (i == 0 ? 0 : m_pRows[i - 1].lSellCumQuantity) + quantity[5 + i];
        if (i == 0) bestSell = price[5 + i];
        r.lSellPrice = price[5 + i];
        r.lSellWap = WeightedAveragePrice(i, 2);
        r.dSellValue = RoundToUnits(CumulativeValue(i, 2));
        ++m_nSellRows;
    }
    // The mid price goes in before the costs, which ComputeImpactCosts measures against row 0.
    m_pRows[0].lMidPrice = MidPrice(bestBuy, bestSell, m_nPrecision);
    ComputeImpactCosts();
    return 1;
}

int CMBA::ParseLevels(const depth::MbaLevels& levels) {
    if (levels.lToken != m_lToken) return 0;
    // The count comes from the message, so it is held to the five entries of the arrays: 9 becomes
    // 5 and -1 becomes 0.
    const int n = std::clamp<int>(levels.nCount, 0, 5);
    for (int16_t side = 1; side <= 2; ++side) {
        for (int i = 0; i < n; ++i) {
            const depth::MbaSide& s = side == 1 ? levels.Buy[i] : levels.Sell[i];
            // Stops this side only, so the buy and sell row counts can differ.
            if (s.lCumQuantity <= 0) break;
            PutAggregate(m_pRows[i], side, s);
            ++(side == 1 ? m_nBuyRows : m_nSellRows);
        }
    }
    // These views bring their mid price and impact costs from the host, so ComputeImpactCosts is
    // not run.
    m_pRows[0].lMidPrice = levels.lTrailing[2];
    return 1;
}

int CMBA::ParseSingle(const depth::MbaSingle& single) {
    if (single.lToken != m_lToken) return 0;
    MBA_ROW& r = m_pRows[0];
    // The row is emptied first, so that the side the host did not send reads as zero quantity.
    r = MBA_ROW{};
    const int16_t side = single.nSide == 1 ? 1 : 2;
    PutAggregate(r, side, single.Aggregate);
    (side == 1 ? r.lBuyPrice : r.lSellPrice) = single.Aggregate.lPrice;
    (side == 1 ? m_nBuyRows : m_nSellRows) = single.Aggregate.lCumQuantity > 0 ? 1 : 0;
    return 1;
}

// One side of a host aggregate into a row: the value as whole units, the price as its text.
void CMBA::PutAggregate(MBA_ROW& r, int16_t side, const depth::MbaSide& a) const {
    // The level quantity and price fields are not written here; ParseSingle adds the price itself.
    // When both sides go into one row, nSide keeps the later one, sell.
    r.nSide = side;
    if (side == 1) {
        PutPriceText(r.cBuyPriceText, a.lPrice);
        r.lBuyCumQuantity = a.lCumQuantity;
        r.dBuyValue = RoundToUnits(a.dCumValue);
        r.lBuyImpact = a.lImpact;
        r.lBuyWap = a.lWap;
    } else {
        PutPriceText(r.cSellPriceText, a.lPrice);
        r.lSellCumQuantity = a.lCumQuantity;
        r.dSellValue = RoundToUnits(a.dCumValue);
        r.lSellImpact = a.lImpact;
        r.lSellWap = a.lWap;
    }
}
