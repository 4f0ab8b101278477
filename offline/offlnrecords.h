// The line records of the offline order files and the rows the list page shows for them. A file
// line is plain 8-bit text: every field at a fixed column, left-aligned, blank-padded, a comma after
// each field but the last, CR LF at the end. The last two fields are the result columns that a
// sending run fills in the result copy; in memory they stay blank.
#pragma once

#include <cstddef>
#include <cstdint>

// One column of a fixed-column line: its first byte and its width.
struct OfflnColumn {
    int offset;
    int width;
};

// A regular order line: 232 bytes, one single-contract order.
struct OFF_LINE_ORDER_FO {
    char cLead[13];          // "1" and blanks
    char cComma13;
    char cOpenClose;         // "O" / "C"
    char cComma15;
    char cCoverUncover;      // "U" / "V"
    char cComma17;
    char cBook[2];           // "1" RL, "2" ST, "3" SL (with cMit "1": MT)
    char cComma20;
    char cMit;               // "1" for the MT book
    char cComma22;
    char cSide[2];           // "1" buy, "2" sell
    char cComma25;
    char cInstrument[6];
    char cComma32;
    char cSymbol[10];
    char cComma43;
    char cExpiry[10];        // "DDMMMYYYY"
    char cComma54;
    char cStrike[11];        // blank for futures
    char cComma66;
    char cOptionType[2];     // blank for futures
    char cComma69;
    char cDuration[2];       // "1" DAY, "2" GTC, "3" GTDAYS, "4" GTD, "5" IOC
    char cComma72;
    char cGoodTill[11];      // date (GTD) or days (GTDAYS)
    char cComma84;
    char cTerms[2];          // "1" MF, "2" AON
    char cComma87;
    char cMinFill[9];
    char cComma97;
    char cPrice[13];         // "MKT" for a market order
    char cComma111;
    char cTrigger[13];
    char cComma125;
    char cQuantity[9];
    char cComma135;
    char cDisclosed[9];
    char cComma145;
    char cParticipant[12];   // blank: the member's own id
    char cComma158;
    char cProClient[2];      // "1" PRO, "2" CLI
    char cComma161;
    char cAccount[10];
    char cComma172;
    char cRemarks[24];
    char cComma197;
    char cOrderType[2];      // "1" a COL order
    char cComma200;
    char cOrderNumber[16];   // result: the host's order number
    char cComma217;
    char cErrorCode[12];     // result: "ERR #" and a local code, or the host's code
    char cCrLf[2];
};

// The columns in file order; the loader reads them up to the order-type flag.
inline constexpr OfflnColumn kOrderLineColumns[] = {
    {0, 13},  {14, 1},  {16, 1},  {18, 2},  {21, 1},   {23, 2},   {26, 6},   {33, 10},  {44, 10},
    {55, 11}, {67, 2},  {70, 2},  {73, 11}, {85, 2},   {88, 9},   {98, 13},  {112, 13}, {126, 9},
    {136, 9}, {146, 12}, {159, 2}, {162, 10}, {173, 24}, {198, 2}, {201, 16}, {218, 12}};
inline constexpr int kOrderLineLength = 232;
inline constexpr int kOrderLineInputFields = 24;  // through the order-type flag

static_assert(sizeof(OFF_LINE_ORDER_FO) == kOrderLineLength);
static_assert(offsetof(OFF_LINE_ORDER_FO, cOpenClose) == 14);
static_assert(offsetof(OFF_LINE_ORDER_FO, cCoverUncover) == 16);
static_assert(offsetof(OFF_LINE_ORDER_FO, cBook) == 18);
static_assert(offsetof(OFF_LINE_ORDER_FO, cMit) == 21);
static_assert(offsetof(OFF_LINE_ORDER_FO, cSide) == 23);
static_assert(offsetof(OFF_LINE_ORDER_FO, cInstrument) == 26);
static_assert(offsetof(OFF_LINE_ORDER_FO, cSymbol) == 33);
static_assert(offsetof(OFF_LINE_ORDER_FO, cExpiry) == 44);
static_assert(offsetof(OFF_LINE_ORDER_FO, cStrike) == 55);
static_assert(offsetof(OFF_LINE_ORDER_FO, cOptionType) == 67);
static_assert(offsetof(OFF_LINE_ORDER_FO, cDuration) == 70);
static_assert(offsetof(OFF_LINE_ORDER_FO, cGoodTill) == 73);
static_assert(offsetof(OFF_LINE_ORDER_FO, cTerms) == 85);
static_assert(offsetof(OFF_LINE_ORDER_FO, cMinFill) == 88);
static_assert(offsetof(OFF_LINE_ORDER_FO, cPrice) == 98);
static_assert(offsetof(OFF_LINE_ORDER_FO, cTrigger) == 112);
static_assert(offsetof(OFF_LINE_ORDER_FO, cQuantity) == 126);
static_assert(offsetof(OFF_LINE_ORDER_FO, cDisclosed) == 136);
static_assert(offsetof(OFF_LINE_ORDER_FO, cParticipant) == 146);
static_assert(offsetof(OFF_LINE_ORDER_FO, cProClient) == 159);
static_assert(offsetof(OFF_LINE_ORDER_FO, cAccount) == 162);
static_assert(offsetof(OFF_LINE_ORDER_FO, cRemarks) == 173);
static_assert(offsetof(OFF_LINE_ORDER_FO, cOrderType) == 198);
static_assert(offsetof(OFF_LINE_ORDER_FO, cOrderNumber) == 201);
static_assert(offsetof(OFF_LINE_ORDER_FO, cErrorCode) == 218);
static_assert(offsetof(OFF_LINE_ORDER_FO, cCrLf) == 230);

// A spread order line: 262 bytes, one two-leg spread order.
struct SPD_OFF_LINE_ORDER {
    char cLead[13];
    char cComma13;
    char cDuration[2];       // "1" day, "5" IOC
    char cComma16;
    char cTerms[2];          // always "1"
    char cComma19;
    char cOpenClose1;
    char cComma21;
    char cCoverUncover1;
    char cComma23;
    char cSide1[2];
    char cComma26;
    char cInstrument1[6];
    char cComma33;
    char cSymbol1[10];
    char cComma44;
    char cExpiry1[10];
    char cComma55;
    char cStrike1[10];       // must stay blank
    char cComma66;
    char cOptionType1[2];    // must stay blank
    char cComma69;
    char cPrice1[10];        // must stay blank
    char cComma80;
    char cQuantity1[9];      // the spread quantity
    char cComma90;
    char cOpenClose2;
    char cComma92;
    char cCoverUncover2;
    char cComma94;
    char cSide2[2];
    char cComma97;
    char cInstrument2[6];
    char cComma104;
    char cSymbol2[10];
    char cComma115;
    char cExpiry2[10];
    char cComma126;
    char cStrike2[10];
    char cComma137;
    char cOptionType2[2];
    char cComma140;
    char cPrice2[10];
    char cComma151;
    char cQuantity2[9];      // must stay blank
    char cComma161;
    char cPriceDiff[13];
    char cComma175;
    char cProClient[2];      // "1" PRO, "2" CLI
    char cComma178;
    char cAccount[10];
    char cComma189;
    char cParticipant[12];
    char cComma202;
    char cRemarks[24];
    char cComma227;
    char cOrderType[2];
    char cComma230;
    char cOrderNumber[16];
    char cComma247;
    char cErrorCode[12];
    char cCrLf[2];
};

inline constexpr OfflnColumn kSpreadLineColumns[] = {
    {0, 13},   {14, 2},   {17, 2},   {20, 1},  {22, 1},   {24, 2},   {27, 6},   {34, 10},  {45, 10},
    {56, 10},  {67, 2},   {70, 10},  {81, 9},  {91, 1},   {93, 1},   {95, 2},   {98, 6},   {105, 10},
    {116, 10}, {127, 10}, {138, 2},  {141, 10}, {152, 9}, {162, 13}, {176, 2},  {179, 10}, {190, 12},
    {203, 24}, {228, 2},  {231, 16}, {248, 12}};
inline constexpr int kSpreadLineLength = 262;
inline constexpr int kSpreadLineInputFields = 29;

static_assert(sizeof(SPD_OFF_LINE_ORDER) == kSpreadLineLength);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cDuration) == 14);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cTerms) == 17);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cOpenClose1) == 20);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cCoverUncover1) == 22);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cSide1) == 24);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cInstrument1) == 27);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cSymbol1) == 34);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cExpiry1) == 45);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cStrike1) == 56);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cOptionType1) == 67);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cPrice1) == 70);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cQuantity1) == 81);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cOpenClose2) == 91);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cCoverUncover2) == 93);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cSide2) == 95);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cInstrument2) == 98);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cSymbol2) == 105);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cExpiry2) == 116);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cStrike2) == 127);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cOptionType2) == 138);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cPrice2) == 141);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cQuantity2) == 152);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cPriceDiff) == 162);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cProClient) == 176);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cAccount) == 179);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cParticipant) == 190);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cRemarks) == 203);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cOrderType) == 228);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cOrderNumber) == 231);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cErrorCode) == 248);
static_assert(offsetof(SPD_OFF_LINE_ORDER, cCrLf) == 260);

// The list page's row of a regular line: NUL-terminated texts, zero-filled before use.
struct OFFLN_DISPLAY {
    int16_t nReserved1;
    char cInstrument[7];
    char cSymbol[22];
    char cSeries[3];          // left empty
    char cExpiry[12];
    char cStrike[11];
    char cOptionType[3];
    int32_t lReserved2;
    int32_t lSide;            // 1 buy, 2 sell
    char cQuantity[10];
    char cPrice[13];          // "MKT" for a market order
    char cRemarks[25];
    int32_t lReserved3;
    int32_t lLineIndex;       // position in the helper's list, from 0
    char cAccount[12];        // client lines only
};
static_assert(offsetof(OFFLN_DISPLAY, cInstrument) == 2);
static_assert(offsetof(OFFLN_DISPLAY, cSymbol) == 9);
static_assert(offsetof(OFFLN_DISPLAY, cSeries) == 31);
static_assert(offsetof(OFFLN_DISPLAY, cExpiry) == 34);
static_assert(offsetof(OFFLN_DISPLAY, cStrike) == 46);
static_assert(offsetof(OFFLN_DISPLAY, cOptionType) == 57);
static_assert(offsetof(OFFLN_DISPLAY, lReserved2) == 60);
static_assert(offsetof(OFFLN_DISPLAY, lSide) == 64);
static_assert(offsetof(OFFLN_DISPLAY, cQuantity) == 68);
static_assert(offsetof(OFFLN_DISPLAY, cPrice) == 78);
static_assert(offsetof(OFFLN_DISPLAY, cRemarks) == 91);
static_assert(offsetof(OFFLN_DISPLAY, lReserved3) == 116);
static_assert(offsetof(OFFLN_DISPLAY, lLineIndex) == 120);
static_assert(offsetof(OFFLN_DISPLAY, cAccount) == 124);
static_assert(sizeof(OFFLN_DISPLAY) == 136);

// The list page's row of a spread line.
struct SPD_OFFLN_DISPLAY {
    char cInstrument1[7];
    char cSymbol1[11];
    char cSymbol2[11];
    char cExpiry1[12];
    char cExpiry2[15];
    int32_t lSpreadKind;      // 0 "BSP": leg 1 sells, leg 2 buys; 1 "SSP"
    char cQuantity1[10];
    char cPriceDiff[12];
    char cRemark[26];         // the load's "ERR #" mark, or blanks
    int32_t lLineIndex;
    char cAccount[12];
};
static_assert(offsetof(SPD_OFFLN_DISPLAY, cSymbol1) == 7);
static_assert(offsetof(SPD_OFFLN_DISPLAY, cSymbol2) == 18);
static_assert(offsetof(SPD_OFFLN_DISPLAY, cExpiry1) == 29);
static_assert(offsetof(SPD_OFFLN_DISPLAY, cExpiry2) == 41);
static_assert(offsetof(SPD_OFFLN_DISPLAY, lSpreadKind) == 56);
static_assert(offsetof(SPD_OFFLN_DISPLAY, cQuantity1) == 60);
static_assert(offsetof(SPD_OFFLN_DISPLAY, cPriceDiff) == 70);
static_assert(offsetof(SPD_OFFLN_DISPLAY, cRemark) == 82);
static_assert(offsetof(SPD_OFFLN_DISPLAY, lLineIndex) == 108);
static_assert(offsetof(SPD_OFFLN_DISPLAY, cAccount) == 112);
static_assert(sizeof(SPD_OFFLN_DISPLAY) == 124);

// A close-out order line: 177 bytes, one order for a client of another member. Every field has
// a width of two or more, so a hand-written line's fields are read between commas.
struct CLOSEOUT_OFF_LINE_ORDER_FO {
    char cLead[13];
    char cComma13;
    char cBook[2];           // "1" RL (only that is sent)
    char cComma16;
    char cBrokerId[5];       // the other member
    char cComma22;
    char cAccount[10];       // blank for a PRO order
    char cComma33;
    char cPan[10];
    char cComma44;
    char cSide[2];           // "1" buy, "2" sell
    char cComma47;
    char cInstrument[6];
    char cComma54;
    char cSymbol[10];
    char cComma65;
    char cExpiry[10];
    char cComma76;
    char cStrike[10];        // blank for futures
    char cComma87;
    char cOptionType[2];     // blank for futures
    char cComma90;
    char cQuantity[9];
    char cComma100;
    char cPrice[10];         // "MKT" for a market order
    char cComma111;
    char cDuration[2];       // "5" IOC (only that is sent)
    char cComma114;
    char cProClient[2];      // "1" PRO, "2" CLI
    char cComma117;
    char cCol[2];            // "1" set, "2" not set
    char cComma120;
    char cRemarks[24];
    char cComma145;
    char cOrderNumber[16];   // result: the host's order number
    char cComma162;
    char cErrorCode[12];     // result: "ERR #" and a local code, or the host's code
    char cCrLf[2];
};

inline constexpr OfflnColumn kCloseoutLineColumns[] = {
    {0, 13},  {14, 2},  {17, 5},  {23, 10}, {34, 10},  {45, 2},   {48, 6},  {55, 10}, {66, 10}, {77, 10},
    {88, 2},  {91, 9},  {101, 10}, {112, 2}, {115, 2}, {118, 2},  {121, 24}, {146, 16}, {163, 12}};
inline constexpr int kCloseoutLineLength = 177;
inline constexpr int kCloseoutLineInputFields = 17;  // through the remarks

static_assert(sizeof(CLOSEOUT_OFF_LINE_ORDER_FO) == kCloseoutLineLength);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cBook) == 14);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cBrokerId) == 17);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cAccount) == 23);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cPan) == 34);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cSide) == 45);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cInstrument) == 48);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cSymbol) == 55);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cExpiry) == 66);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cStrike) == 77);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cOptionType) == 88);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cQuantity) == 91);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cPrice) == 101);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cDuration) == 112);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cProClient) == 115);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cCol) == 118);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cRemarks) == 121);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cOrderNumber) == 146);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cErrorCode) == 163);
static_assert(offsetof(CLOSEOUT_OFF_LINE_ORDER_FO, cCrLf) == 175);

// The list page's row of a close-out line.
struct CLOSEOUT_OFFLN_DISPLAY {
    char cInstrument[7];
    char cSymbol[11];
    char cSeries[3];          // left empty
    char cExpiry[11];
    char cStrike[11];
    char cOptionType[3];
    int32_t lSide;            // 1 buy, 2 sell
    char cQuantity[10];
    char cPrice[13];          // "MKT" for a market order
    char cRemarks[25];
    int32_t lLineIndex;       // position in the helper's list, from 0
    char cAccount[11];        // client lines only
    char cBrokerId[6];
    char cPan[11];
};
