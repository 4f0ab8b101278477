// The spread, two-leg and three-leg order slip: its record, filled from the host's multi-leg order
// message (body in network order) or a local spread order row, and the texts both formats print.
#pragma once

#include <cstdint>
#include <string>

struct OT_SPREAD_LEG {
    char cInstrumentName[7];
    char cSymbol[11];
    int32_t lExpiryDate;
    int32_t lStrikePrice;  // negative: no strike
    char cOptionType[3];
    int32_t lVolume;
    int32_t lPrice;
    int16_t iBuySell;
    char cOpenClose;
    char cCoverUncover;
    uint16_t iOrderTerms;
};

struct OT_SPREAD_SLIP_INFO {
    double dOrderNumber;
    int16_t nTranscode;
    char cBrokerId[6];
    int16_t iProClient;
    char cAccountNumber[11];
    char cParticipant[13];
    char cOERemarks[25];
    int32_t lPriceDiff;
    int16_t iBookType;
    int32_t lOrderTime;
    OT_SPREAD_LEG Leg[3];
    uint16_t iBocCol;
};

namespace spreadslip {

// The order terms bits the slips read.
inline constexpr uint16_t kAon = 0x0001, kDay = 0x0008, kMit = 0x0010, kMarket = 0x0040, kAtOpen = 0x0080;

enum class Family { None, Spread, TwoLeg, ThreeLeg };
Family FamilyOf(int16_t code);
std::string TitleOf(const OT_SPREAD_SLIP_INFO& slip);
// Whether a local row's status prints a slip (1, 2, 5, 6), and the code of the status and spread
// kind (0 for a kind outside 1 to 3).
bool RowStatusPrints(int16_t status);
int16_t CodeOfRow(int16_t status, int16_t kind);

// The fillings: the record zeroed, then set from the source. FillFromRow is false (nothing
// filled) for a status that prints nothing.
void FillFromMessage(const uint8_t* msg, OT_SPREAD_SLIP_INFO* slip);
bool FillFromRow(const uint8_t* row, OT_SPREAD_SLIP_INFO* slip);

}  // namespace spreadslip
