// The order confirmation slip: its record, filled from a host confirmation (body in network order)
// or a local order row, and the texts its four formatters print.
#pragma once

#include <cstdint>
#include <string>

struct ldb_order_info;

struct OT_ORDER_SLIP_INFO {
    int16_t nTranscode;
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    int32_t lExpiryDate;
    int32_t lStrikePrice;  // negative: no strike
    char cOptionType[3];
    double dOrderNumber;
    int32_t lDisclosedVol;
    int32_t lVolume;
    int32_t lPrice;
    int32_t lTriggerPrice;
    int32_t lGoodTillDate;  // days up to 999, else a date
    int32_t lMinFillQty;
    int16_t iBuySell;
    char cAccountNumber[11];
    int16_t iBookType;
    int32_t lOrderTime;
    char cOERemarks[26];
    char cParticipant[13];
    uint16_t iOrderTermsCM;
    uint16_t iOrderTermsCO;
    int16_t iAuctionNumber;
    char cAuctionParticipantType;
    int16_t iSettlementPeriod;
    char cOpBrokerId[6];
    char cBrokerId[6];
    int16_t iProClient;
    char cOpenClose;
    char cCoverUncover;
    uint16_t iBocCol;
};

// The terms bits of the two markets.
struct OrderTermBits {
    uint16_t mf, aon, ioc, gtc, day, mit, stopLoss, mkt, ato;
};
inline constexpr OrderTermBits kTermsCM{0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0000, 0x0020, 0x0040, 0x0080};
inline constexpr OrderTermBits kTermsCO{0x8000, 0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080};

namespace orderslip {

// The fillings: the record zeroed, then set from the source.
void FillFromCMConfirmation(const uint8_t* msg, OT_ORDER_SLIP_INFO* slip);  // 212 bytes
void FillFromConfirmation(const uint8_t* msg, OT_ORDER_SLIP_INFO* slip);    // 316 bytes
void FillFromCMRow(const ldb_order_info& row, OT_ORDER_SLIP_INFO* slip);
void FillFromRow(const ldb_order_info& row, OT_ORDER_SLIP_INFO* slip);

// The slip's texts for one market (co: the CO market).
struct OrderSlipTexts {
    std::string title, side, book, price, trigger, duration, disclosed, minFill, quantity, orderNumber;
    std::string counterParty, auctionNumber, participantType, settlement;
    std::string expiry, strike, openClose, cover, orderType, orderTime, printDate;
    bool aon = false;
    bool hasStrike = false;
};
OrderSlipTexts TextsOf(const OT_ORDER_SLIP_INFO& slip, bool co);
std::string TitleOf(int16_t transcode);

}  // namespace orderslip
