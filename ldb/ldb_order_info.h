// Order and trade rows of the individual database (record types 10008 and 10009) and auction
// rows (10022). The layouts are part of the database file format.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes 0..291, shared by order rows and auction rows.
#define LDB_ORDER_ROW_FIELDS \
    int16_t iOrderTradeStatus;       \
    int16_t iLatestStatus;           \
    char cReserved4[4];              \
    double dOrderNumber;             \
    char cInstrumentName[7];         \
    char cSymbol[11];                \
    char cSeries[3];                 \
    char cPad37[3];                  \
    int32_t lExpiryDate;             \
    int32_t lStrikePrice;            \
    char cOptionType[3];             \
    char cPad51[1];                  \
    int16_t iCALevel;                \
    char cPad54[2];                  \
    int32_t lDisclosedVol;           \
    int32_t lDisclosedVolRemaining;  \
    int32_t lTotalVolRemaining;      \
    int32_t lVolume;                 \
    int32_t lPrice;                  \
    int32_t lTriggerPrice;           \
    int32_t lGoodTillDate;           \
    int32_t lMinFillQty;             \
    char cBrokerId[6];               \
    int16_t iTermsFlag;              \
    int16_t iBuySell;                \
    int16_t iProClient;              \
    char cAccountNumber[11];         \
    char cPad111[1];                 \
    char cTermsYN;                   \
    char cPad113[1];                 \
    int16_t iBookType;               \
    int16_t iMarketType;             \
    char cPad118[2];                 \
    int32_t lEntryDateTime;          \
    int32_t lLastModified;           \
    char cOERemarks[26];             \
    char cOpenClose;                 \
    char cParticipant[13];           \
    char cFirstBodyByte;             \
    char cPad169[1];                 \
    int16_t iAuxKeyField;            \
    int16_t iSettlementPeriod;       \
    char cCoverUncover;              \
    char cExtraFlag;                 \
    int32_t lFillNumber;             \
    int32_t lFillQty;                \
    int32_t lFillPrice;              \
    char cActivity[3];               \
    char cPad191[1];                 \
    int32_t lActivityTime;           \
    char cPad196[4];                 \
    double dOpOrderNumber;           \
    char cOpBrokerId[6];             \
    char cTradedOrder;  /* '1' once a trade filled part of the order */ \
    char cPad215[10];                \
    char cBuyParticipant[13];        \
    char cSellParticipant[13];       \
    char cPad251[1];                 \
    int32_t lVolFilledToday;         \
    char cTermsCharA;                \
    char cTermsCharB;                \
    char cTermsCharC;                \
    char cPad259[1];                 \
    int16_t iUsrBranchNo;            \
    char cPad262[2];                 \
    int32_t lRejectMark;  /* the sort price of market 0 rows */ \
    int32_t iTraderNum;              \
    /* the host's number of the message that made the row, in its stream; 0 when not known */ \
    uint64_t lHostSequence;          \
    int16_t iHostStream;             \
    char cPad282[2];                 \
    int32_t lFirstEntryTime;         \
    int16_t iTradeIndicator;         \
    int16_t iAddlFlags;

// An order or trade row: the 292 shared bytes, 11 of cPAN, 1 of padding and 8 of host stamp make
// 312. A change of any field's size or place would make rows already stored read wrongly.
struct ldb_order_info {
    // Pasted in by macro because a nested struct would be rounded up to 296 bytes for its 8-byte
    // members, which would push cPAN off 292.
    LDB_ORDER_ROW_FIELDS
    char cPAN[11];
    // 292 + 11 ends at 303 and the int32_t array needs a multiple of 4, so the gap is spelled out
    // as a member.
    char cPad303[1];
    // Take the low word as unsigned when joining the two: the words -1 and 0 mean 4294967295, not
    // -1.
    int32_t lHostStamp[2];  // low word first
};
// 312 is a multiple of 8, as the doubles require, so no hidden bytes follow the last field and
// rows in an array lie end to end.
static_assert(sizeof(ldb_order_info) == 312);
// Two 16-bit fields and four reserved bytes bring the double to its 8-byte boundary.
static_assert(offsetof(ldb_order_info, dOrderNumber) == 8);
static_assert(offsetof(ldb_order_info, cInstrumentName) == 16);
// Character arrays need no alignment, so the name's 7 bytes are followed directly at 16 + 7 = 23.
static_assert(offsetof(ldb_order_info, cSymbol) == 23);
static_assert(offsetof(ldb_order_info, cSeries) == 34);
// The series ends at 37 and three bytes of padding lead to 40. Padding members carry their own
// offset in their names, so a moved field means renaming them.
static_assert(offsetof(ldb_order_info, lExpiryDate) == 40);
static_assert(offsetof(ldb_order_info, lStrikePrice) == 44);
static_assert(offsetof(ldb_order_info, cOptionType) == 48);
static_assert(offsetof(ldb_order_info, iCALevel) == 52);
static_assert(offsetof(ldb_order_info, lDisclosedVol) == 56);
// The two fields at 60 and 64 have no check of their own. Both are 4 bytes wide, so exchanging
// them would still compile; keep their order by hand.
static_assert(offsetof(ldb_order_info, lVolume) == 68);
static_assert(offsetof(ldb_order_info, lPrice) == 72);
static_assert(offsetof(ldb_order_info, lTriggerPrice) == 76);
static_assert(offsetof(ldb_order_info, lGoodTillDate) == 80);
static_assert(offsetof(ldb_order_info, lMinFillQty) == 84);
static_assert(offsetof(ldb_order_info, cBrokerId) == 88);
static_assert(offsetof(ldb_order_info, iTermsFlag) == 94);
static_assert(offsetof(ldb_order_info, iBuySell) == 96);
static_assert(offsetof(ldb_order_info, iProClient) == 98);
static_assert(offsetof(ldb_order_info, cAccountNumber) == 100);
// 100 + 11 + 1 byte of padding.
static_assert(offsetof(ldb_order_info, cTermsYN) == 112);
static_assert(offsetof(ldb_order_info, iBookType) == 114);
static_assert(offsetof(ldb_order_info, iMarketType) == 116);
// The market type ends at 118, and two bytes of padding align the time to 4.
static_assert(offsetof(ldb_order_info, lEntryDateTime) == 120);
static_assert(offsetof(ldb_order_info, lLastModified) == 124);
static_assert(offsetof(ldb_order_info, cOERemarks) == 128);
static_assert(offsetof(ldb_order_info, cOpenClose) == 154);
static_assert(offsetof(ldb_order_info, cParticipant) == 155);
static_assert(offsetof(ldb_order_info, cFirstBodyByte) == 168);
// An odd run of characters, 26 + 1 + 13 + 1 from 128, ends at 169; one byte of padding makes this
// 16-bit field even.
static_assert(offsetof(ldb_order_info, iAuxKeyField) == 170);
static_assert(offsetof(ldb_order_info, iSettlementPeriod) == 172);
static_assert(offsetof(ldb_order_info, cCoverUncover) == 174);
static_assert(offsetof(ldb_order_info, cExtraFlag) == 175);
static_assert(offsetof(ldb_order_info, lFillNumber) == 176);
static_assert(offsetof(ldb_order_info, lFillQty) == 180);
static_assert(offsetof(ldb_order_info, lFillPrice) == 184);
static_assert(offsetof(ldb_order_info, cActivity) == 188);
static_assert(offsetof(ldb_order_info, lActivityTime) == 192);
// The activity time ends at 196, and the four padding bytes after it give the second double its
// multiple of 8.
static_assert(offsetof(ldb_order_info, dOpOrderNumber) == 200);
static_assert(offsetof(ldb_order_info, cOpBrokerId) == 208);
// 208 + 6 + 1 + 10 = 225; cTradedOrder sits between at 214, without a check of its own.
static_assert(offsetof(ldb_order_info, cBuyParticipant) == 225);
static_assert(offsetof(ldb_order_info, cSellParticipant) == 238);
static_assert(offsetof(ldb_order_info, lVolFilledToday) == 252);
static_assert(offsetof(ldb_order_info, cTermsCharA) == 256);
static_assert(offsetof(ldb_order_info, cTermsCharC) == 258);
static_assert(offsetof(ldb_order_info, iUsrBranchNo) == 260);
static_assert(offsetof(ldb_order_info, lRejectMark) == 264);
static_assert(offsetof(ldb_order_info, iTraderNum) == 268);
// 264 plus two 4-byte fields gives 272, already a multiple of 8, so no padding is needed.
static_assert(offsetof(ldb_order_info, lHostSequence) == 272);
static_assert(offsetof(ldb_order_info, iHostStream) == 280);
static_assert(offsetof(ldb_order_info, lFirstEntryTime) == 284);
static_assert(offsetof(ldb_order_info, iTradeIndicator) == 288);
static_assert(offsetof(ldb_order_info, iAddlFlags) == 290);
// The shared part ends at 290 + 2 = 292. A field added to the macro would move this one and the
// tail of the auction row as well.
static_assert(offsetof(ldb_order_info, cPAN) == 292);
static_assert(offsetof(ldb_order_info, lHostStamp) == 304);

// Auction row: bytes 0..291 laid out as ldb_order_info (series "GS", expiry -1, iAuxKeyField the
// auction number), then padding: no PAN, no host stamp.
struct ldb_auction_order_info {
    // The same macro gives both row types equal offsets for the shared fields, so a change made
    // for orders also changes the stored auction rows.
    LDB_ORDER_ROW_FIELDS
    char cPad292[4];
};
// 292 rounded up to a multiple of 8. The row is 16 bytes shorter than an order row, so reading it
// as ldb_order_info would run past its end.
static_assert(sizeof(ldb_auction_order_info) == 296);
// A few offsets are enough here, since the macro's fields are checked one by one on the order row.
static_assert(offsetof(ldb_auction_order_info, iAuxKeyField) == 170);
static_assert(offsetof(ldb_auction_order_info, lFirstEntryTime) == 284);
static_assert(offsetof(ldb_auction_order_info, iAddlFlags) == 290);
