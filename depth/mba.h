// CMBA: the market-by-aggregate computation the aggregate window embeds. It builds and sends the
// six view requests (1020, 1680, 1682, 1684, 1686, 1688) for one contract, and folds every answer
// and broadcast of those views (1021, 7208, 1681/1683, 7215/7216, 1685/1687/1689) into a table of
// five display rows: per level and side the cumulative quantity, its value, the weighted average
// price and the impact cost of that price against the mid price.
//
// Views 2 to 6 come ready made from the host; view 1 is aggregated here from the ten levels of the
// market-by-price record. Every message is decoded from its own bytes into a host-order record
// (the depth readers' rule): nothing is converted in place.
#pragma once

#include <cstddef>
#include <cstdint>

// What the window hands over with each request.
struct MBA_REQUEST_PARAMS {
    int32_t lToken = 0;
    char cSymbol[12] = {};        // its first two letters go into header bytes 8 and 9
    int16_t nSide = 1;            // 1 buy, 2 sell (views 4 to 6)
    double dUserValue = 0;        // hundredths (view 4)
    int32_t lUserQuantity = 0;    // view 5
    int32_t lUserWap = 0;         // hundredths (view 6)
    int32_t lMultiplier = 1;      // of the contract; only the cumulative value uses it
};

// One display row (five per table).
struct MBA_ROW {
    int32_t lBuyQuantity = 0;     // of the level (1021/7208 only)
    int32_t lBuyWap = 0;          // hundredths
    double dBuyValue = 0;         // whole units
    int32_t lBuyImpact = 0;       // percent x 10000
    int32_t lBuyCumQuantity = 0;  // the buy side is shown while above 0
    int32_t lBuyPrice = 0;        // hundredths
    int16_t nSide = 0;            // 1 buy written last, 2 sell
    int32_t lMidPrice = 0;        // row 0 only
    int32_t lSellQuantity = 0;
    int32_t lSellCumQuantity = 0;
    int32_t lSellWap = 0;
    double dSellValue = 0;
    int32_t lSellImpact = 0;
    int32_t lSellPrice = 0;
    char cBuyPriceText[13] = {};  // blank-filled, no terminator of its own
    char cSellPriceText[13] = {};
};

// ---- the host's aggregate forms, decoded ----
inline constexpr int16_t TC_MBA_STD_QTY_REQ = 1680;
inline constexpr int16_t TC_MBA_STD_QTY_RESP = 1681;
inline constexpr int16_t TC_MBA_STD_VALUE_REQ = 1682;
inline constexpr int16_t TC_MBA_STD_VALUE_RESP = 1683;
inline constexpr int16_t TC_MBA_USER_QTY_REQ = 1684;
inline constexpr int16_t TC_MBA_USER_QTY_RESP = 1685;
inline constexpr int16_t TC_MBA_USER_VALUE_REQ = 1686;
inline constexpr int16_t TC_MBA_USER_VALUE_RESP = 1687;
inline constexpr int16_t TC_MBA_USER_WAP_REQ = 1688;
inline constexpr int16_t TC_MBA_USER_WAP_RESP = 1689;
inline constexpr int16_t TC_MBA_STD_QTY_BCAST = 7215;
inline constexpr int16_t TC_MBA_STD_VALUE_BCAST = 7216;

inline constexpr size_t kMbaStdRequestLength = 46;
inline constexpr size_t kMbaUserRequestLength = 64;
inline constexpr size_t kMbaLevelsAnswerLength = 300;
inline constexpr size_t kMbaLevelsBroadcastLength = 298;
inline constexpr size_t kMbaSingleAnswerLength = 72;

namespace depth {

// One side of one level (MBA_SIDE_AGGREGATE, 24 bytes on the wire).
struct MbaSide {
    int32_t lCumQuantity = 0;     // 0 or less ends the side
    int32_t lWap = 0;
    double dCumValue = 0;         // hundredths
    int32_t lImpact = 0;
    int32_t lPrice = 0;
};

// A 1681/1683 (300 bytes) or 7215/7216 (298 bytes, the same fields two bytes earlier from 44 on).
struct MbaLevels {
    int32_t lToken = 0;
    int16_t nCount = 0;           // as sent; at most five are read
    int32_t lTrailing[3] = {};    // the third is the host's mid price
    MbaSide Buy[5];
    MbaSide Sell[5];
};

// A 1685/1687/1689 (72 bytes).
struct MbaSingle {
    int32_t lToken = 0;
    int16_t nSide = 0;            // 1 buy, anything else sell
    MbaSide Aggregate;
};

}  // namespace depth

// false when the message is shorter than its form (logged); msg is left as it was.
bool DecodeMbaLevels(const uint8_t* msg, int length, bool broadcast, depth::MbaLevels& out);
bool DecodeMbaSingle(const uint8_t* msg, int length, depth::MbaSingle& out);

class CMBA {
public:
    CMBA() = default;
    virtual ~CMBA() = default;

    // Makes the contract current (its token, book type 1) and sends the request of the view (1 to
    // 6) to market 1's interactive window. Whether the request was posted: a refused post is the
    // caller's to show, not an answer to wait for.
    bool SendRequest(const MBA_REQUEST_PARAMS& params, int type);
    // The request of a view as it goes on the wire (header in host order, body big-endian); its
    // length, 0 for an unknown view. out holds at least 64 bytes.
    size_t BuildRequest(int type, uint8_t* out) const;

    // Folds a delivered message into rows (five, zeroed by the caller): 0 applied (or not an
    // aggregate form), -1 for another contract (rows untouched).
    int ApplyMessage(const uint8_t* msg, int length, int market, MBA_ROW* rows);

    // The current request is forgotten: nothing delivered matches until the next one.
    void Reset() {
        m_lToken = -1;
        m_nBookType = -1;
    }
    int32_t GetToken() const { return m_lToken; }
    int16_t GetBookType() const { return m_nBookType; }
    int GetBuyRows() const { return m_nBuyRows; }
    int GetSellRows() const { return m_nSellRows; }
    void SetPrecision(int decimals) { m_nPrecision = decimals; }
    int GetPrecision() const { return m_nPrecision; }

    // ---- the arithmetic ----
    // A value in hundredths as whole units, half up.
    static double RoundToUnits(double hundredths);
    // The mid price of a best buy and best sell (hundredths), to the contract's decimals.
    static int32_t MidPrice(int32_t bestBuy, int32_t bestSell, int decimals);
    // Of the current table, rows 0..row of a side (1 buy, 2 sell): the value in hundredths, and the
    // weighted average price in hundredths to the contract's decimals.
    double CumulativeValue(int row, int side) const;
    int32_t WeightedAveragePrice(int row, int side) const;
    // The WAP of rows 0 to row of a side in price units, unrounded (0 without quantity).
    double ExactWeightedAverage(int row, int side) const;
    void ComputeImpactCosts();

private:
    int ParseMbpLevels(const int32_t (&quantity)[10], const int32_t (&price)[10]);
    int ParseLevels(const depth::MbaLevels& levels);
    int ParseSingle(const depth::MbaSingle& single);
    void PutPriceText(char (&text)[13], int32_t price) const;
    void PutAggregate(MBA_ROW& row, int16_t side, const depth::MbaSide& aggregate) const;

    MBA_REQUEST_PARAMS m_Params;
    int16_t m_nBookType = -1;
    int32_t m_lToken = -1;
    int m_nBuyRows = 0;
    int m_nSellRows = 0;
    int m_nPrecision = 2;
    MBA_ROW* m_pRows = nullptr;
};
