// The give-up trade slip: its record, filled from the host's give-up message (body in network
// order, the book in host order) or a local give-up row.
#pragma once

#include <cstdint>
#include <string>

struct OT_GIVEUP_SLIP_INFO {
    int16_t nTranscode;
    char cInstrumentName[7];
    char cSymbol[11];
    int32_t lExpiryDate;
    int32_t lStrikePrice;  // negative: no strike
    char cOptionType[3];
    double dOrderNumber;
    int32_t lTradeNumber;
    int32_t lVolume;
    int32_t lPrice;
    int16_t iBuySell;
    char cAccountNumber[11];  // left empty
    int16_t iBookType;
    int32_t lGiveUpTime;
    char cOERemarks[26];  // left empty
    char cGiveUpParticipant[13];
    char cOpenClose;
    char cCoverUncover;
};

namespace giveupslip {

// 4502 and 4506 approve, 4505 and 4507 reject; another code has no title.
std::string TitleOf(int16_t code);
void FillFromMessage(const uint8_t* msg, OT_GIVEUP_SLIP_INFO* slip);  // 122 bytes
void FillFromRow(const uint8_t* row, OT_GIVEUP_SLIP_INFO* slip);      // 88 bytes

}  // namespace giveupslip
