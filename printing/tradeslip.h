// The trade confirmation slip: its record, filled from a host trade message (body in network
// order), a local trade row or the CM market's trade records, and the texts its formatters print.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace slipframe {
class CTabularSlip;
}

struct ldb_order_info;

struct OT_TRADE_SLIP_INFO {
    int16_t nTranscode;
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    int32_t lExpiryDate;
    int32_t lStrikePrice;  // negative: no strike
    char cOptionType[3];
    double dOrderNumber;
    int32_t lTradeNumber;
    int32_t lVolume;
    int32_t lPrice;
    int16_t iBuySell;
    char cAccountNumber[11];
    int16_t iBookType;
    int32_t lOrderTime;
    int32_t lTradeTime;
    char cOERemarks[26];
    char cParticipant[13];
    char cOpBrokerId[6];
    int16_t iProClient;
    char cOpenClose;
    int32_t lUserId;
    int16_t iBranchId;
    char cCoverUncover;
};

namespace tradeslip {

// 4508 to 4510: a participant trade (no look-up, fewer fields).
bool IsParticipantTrade(int16_t code);
// The code of a local trade row's status (11 to 16); 0 for another status.
int16_t CodeOfRowStatus(int16_t status);
std::string TitleOf(int16_t code, bool cm);
// The tabular caption of the trade time: "TRADE MOD TIME", "TRADE CXL TIME" or "TRADE TIME".
UINT TradeTimeCaption(int16_t code);

// The fillings: the record zeroed, then set from the source. The CO trade message's order time,
// pro/client and remarks come from the order's stored row (orderRow; null: none found, or a
// participant trade). The CM records take what they lack from a stored row (zeroed: none).
void FillFromTrade(const uint8_t* msg, const uint8_t* orderRow, bool spreadRow, OT_TRADE_SLIP_INFO* slip);
void FillFromRow(const ldb_order_info& row, OT_TRADE_SLIP_INFO* slip);
void FillFromCMRow(const ldb_order_info& row, OT_TRADE_SLIP_INFO* slip);
void FillFromCMTrade(const uint8_t* msg, const ldb_order_info& row, OT_TRADE_SLIP_INFO* slip);
void FillFromCMSideTrade(const uint8_t* msg, const ldb_order_info& row, OT_TRADE_SLIP_INFO* slip);

// The CO slips' security values: precision p and multiplier m (2 and 1000 for a symbol the local
// database does not hold), read from the common database on the calling thread.
struct SecurityValues {
    int precision = 2;
    int32_t multiplier = 1000;
};
SecurityValues ReadSecurityValues(const char* symbol);

// A CO contract's texts: the expiry (empty for book 7), the strike (none when negative), price and
// strike in "%7.<p>f", and the amount price × quantity × m rounded to two decimals.
struct ContractTexts {
    std::string expiry, strike, price, amount;
    bool hasStrike = false;
};
ContractTexts ContractTextsOf(const SecurityValues& v, const char* instrument, int16_t book, int32_t expiry,
                              int32_t strike, int32_t price, int32_t quantity);

// The CO tabular slips' heading: line 1 kept empty, the title on line 2, today's date on line 4
// and the order number on line 6.
void PrintTabularHeading(slipframe::CTabularSlip& page, const std::string& title, const std::string& today,
                         const std::string& orderNumber);
// The CO tabular slips' shared rows: the contract's captions on line and values below (strike and
// option type only when printed), "Status (Open/Close)" and "Status (Covered/Uncovered)" on their
// lines, and the deal's captions ("BUY/SELL" ... "MKT") on dealLine with their values two below.
struct TabularDealLines {
    int contract, symbolColumn, openClose, cover, deal;
};
void PrintTabularDeal(slipframe::CTabularSlip& page, const TabularDealLines& at, const char* instrument,
                      const char* symbol, const char* optionType, const ContractTexts& c, char openClose, char cover,
                      int16_t side, int32_t volume, int16_t book);

// The CM market letter of a book type: "N" for 1 to 4, "L", "D", "A"; empty outside 1 to 7.
std::string CMMarketLetter(int16_t book);
// The CM value: quantity × price / 100 formed in 64 bits, as "%.2f".
std::string CMValue(int32_t quantity, int32_t price);

}  // namespace tradeslip
