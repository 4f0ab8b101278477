// Stored records of the local databases, in the stored layout (little-endian numbers,
// NUL-terminated texts). Record types are per database: 10002 of the common database and
// 10002 of an individual database are different records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ldb/ldb_order_info.h"

// ---- Record type numbers ---------------------------------------------------------------------
namespace ldbrec {
// Common database.
inline constexpr int kInstrument = 10000;
inline constexpr int kMarketInfo = 10001;
inline constexpr int kSecurity = 10002;
inline constexpr int kParticipant = 10003;
inline constexpr int kIndustry = 10004;
inline constexpr int kSector = 10005;
inline constexpr int kSubSector = 10006;
inline constexpr int kYearHighLow = 10007;
inline constexpr int kCommonFlag = 10008;
// The same number as kTempOrder below. UpdateOpenInterestValue passes this one with LDB_COMMON and
// UpdateTmpOrdInfo passes the other with a user's context, so the constant has to match the
// database of the context; the compiler cannot notice a mix-up, as both are plain ints.
inline constexpr int kOpenInterest = 10009;
inline constexpr int kAsset = 10010;
inline constexpr int kIndex = 10011;
inline constexpr int kBcastMap = 10012;
inline constexpr int kSpreadMarket = 10013;
inline constexpr int kIndexValue = 10014;
inline constexpr int kCommonMarker = 10015;
inline constexpr int kClient = 10016;
inline constexpr int kBuyBack = 10017;
inline constexpr int kSpreadContract = 10018;
inline constexpr int kDebarredClient = 10019;
inline constexpr int kCcilMarket = 10020;
inline constexpr int kCrossCurrency = 10021;
// Individual database.
inline constexpr int kMessage = 10000;
inline constexpr int kMessageFilter = 10001;
inline constexpr int kPortfolio = 10002;
inline constexpr int kInquiryPrice = 10003;
inline constexpr int kShortDescriptor = 10004;
inline constexpr int kWatchComposition = 10005;
inline constexpr int kWatchInfo = 10006;
inline constexpr int kUserStatus = 10007;
inline constexpr int kOrder = 10008;
// Rows of this type have the layout of kOrder, which lets UpdateTmpOrdInfo read an order and store
// its copy through one ldb_order_info buffer.
inline constexpr int kTempOrder = 10009;
inline constexpr int kSpreadOrder = 10010;
inline constexpr int kExPL = 10011;
inline constexpr int kGiveUp = 10012;
inline constexpr int kOpenNetPos = 10013;
inline constexpr int kOrderDefaults = 10014;
inline constexpr int kOrderEntryLimit = 10015;
inline constexpr int kPriceLimit = 10016;
inline constexpr int kCmMarket = 10017;
inline constexpr int kProOpenNetPos = 10018;
inline constexpr int kSuoql = 10019;
inline constexpr int kSuoqlTime = 10020;
inline constexpr int kIntSeq = 10021;
inline constexpr int kAuctionOrder = 10022;
inline constexpr int kAssetVolIntRate = 10023;
inline constexpr int kNetPos = 10024;
inline constexpr int kTransactionCost = 10025;
inline constexpr int kUniqueSeq = 10026;
}  // namespace ldbrec

// ---- Common database -------------------------------------------------------------------------

struct ldb_instrument_info {            // 10000
    // Offset 0, followed by the number at 4. The named filler at 6 brings the name to 8, and the
    // one at the end rounds 42 bytes up to 44, a multiple of the 4-byte alignment.
    int32_t lLastUpdateTime;            // key 9
    int16_t iInstrumentNumber;          // key 8
    char cFiller1[2];
    char cInstrumentName[8];            // key 7
    char cInstrumentDesc[26];
    char cFiller2[2];
};
// Records go to and from the database as raw bytes through a pointer to the struct, so a changed
// size or offset would misread what is already stored. The assertions turn such a change into a
// build error; a new field has to come out of filler bytes, not be added at the end.
static_assert(sizeof(ldb_instrument_info) == 44);
static_assert(offsetof(ldb_instrument_info, cInstrumentName) == 8);
static_assert(offsetof(ldb_instrument_info, cInstrumentDesc) == 16);

// Same fields in the same order as the first 8 bytes of ldb_market_info, so the two must change
// together. The market watch uses another key, 1047, to which it passes a bare token.
struct ldb_market_info_idx_mkttkbkau {  // key 1046 value
    int32_t lToken;
    int16_t iMarketType;
    int16_t iAuctionNumber;
};
static_assert(sizeof(ldb_market_info_idx_mkttkbkau) == 8);

// The widest member is 4 bytes, so the struct is aligned to 4. The 8-byte totals further down are
// byte arrays and do not raise that.
struct ldb_market_info {                // 10001
    int32_t lToken;
    int16_t iMarketType;
    int16_t iAuctionNumber;
    int32_t VolTradedToday;
    // When the record is that of an underlying, WriteWatchRowWithMarketData takes this as the spot
    // price: it is compared with the row's strike, and the carry is worked out from it only when
    // it is above 0.
    int32_t LastTradedPrice;
    int16_t iTradingStatus;
    char cNetChangeIndicator;
    char cSecondIndicator;
    int32_t lNetChange;
    int32_t LastTradeQty;
    int32_t lLastTradeTime;
    int32_t lAverageTradePrice;
    // The watch subtracts this from the row's last traded price to fill offset 104 of the row. A
    // last price of 10550 against a close of 10400 gives 150; the subtraction goes through
    // clamp32::Difference instead of a plain minus.
    int32_t ClosingPrice;
    int32_t OpenPrice;
    int32_t HighPrice;
    int32_t LowPrice;
    int32_t lMarketValueA;
    int32_t lMarketValueB;
    int16_t iBcastAuctionNumber;
    char cTypeCodeLetter;
    char cSideLetter;
    int32_t lMarketValuesFtoI[4];
    char cStatusCode;
    char cSignChar;
    char cCleared1[2];
    // Ten entries of 24 raw bytes: entry n starts at 84 + 24n, so entry 1 is at 108 and entry 9 at
    // 300, ending at 324 where Depth begins. Bytes carry no alignment, so copy wider numbers out
    // with memcpy instead of casting the address.
    uint8_t OrderEntries[10][24];
    // Ten entries of 12 bytes, entry n at 324 + 12n; the last starts at 432 and ends at 444, right
    // before iBuySideFlag.
    uint8_t Depth[10][12];
    int16_t iBuySideFlag;
    int16_t iSellSideFlag;
    uint8_t TotalBuyQty[8];
    uint8_t TotalSellQty[8];
    char cFinalIndicator;
    char cCleared2[3];
    int32_t lStoreTime;
};
static_assert(sizeof(ldb_market_info) == 472);
static_assert(offsetof(ldb_market_info, lMarketValuesFtoI) == 64);
static_assert(offsetof(ldb_market_info, OrderEntries) == 84);
static_assert(offsetof(ldb_market_info, Depth) == 324);
static_assert(offsetof(ldb_market_info, iBuySideFlag) == 444);
static_assert(offsetof(ldb_market_info, TotalBuyQty) == 448);
static_assert(offsetof(ldb_market_info, cFinalIndicator) == 464);
static_assert(offsetof(ldb_market_info, lStoreTime) == 468);

// Four bytes with no hidden padding, because cNul fills the gap before the 16-bit status. The four
// pairs of a security therefore take exactly 52 to 67 of its record.
struct ldb_market_type_pair {
    char cEligibility;
    char cNul;
    int16_t iStatus;
};

struct ldb_security_info {              // 10002
    // Unique, so a lookup by token gives at most one security. The tokens of market, open-interest
    // and watch records are separate fields that the struct does not tie to this one.
    int32_t lToken;                     // key 2064 (unique)
    // Leads from a contract to its underlying: the watch reads this token and then looks up the
    // market record stored under it. Its key is not marked unique, since several contracts can
    // share one underlying.
    int32_t lAssetToken;                // key 2067
    // Four texts follow each other without filler: 7 + 11 + 3 + 3 = 24 bytes from offset 8, which
    // ends at 32, just where the 4-byte expiry needs to start. Changing one width moves every
    // number after it. Each width includes the terminator, so a 7-byte name holds 6 characters.
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    // Sits at offset 29, where a watch row keeps its option type. Name, symbol and series have
    // equal offsets in both records, but this field does not correspond, so the watch copies the
    // texts one by one and takes cOptionType from offset 40.
    char cSeries2[3];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cOptionType[3];
    char cOptionFiller;
    // Copied by the watch into offset 6 of its row, the field called iValue6 there.
    int16_t iCALevel;
    char cTwoLetterCode[2];
    char cUnlisted1[2];
    int16_t iRate;
    ldb_market_type_pair MarketTypes[4];
    char cUnlisted2[4];
    int32_t lIPDate;
    int32_t lMaturityDate;
    int32_t lInitialMargin;
    int32_t lMasterFileNumberC;
    int32_t lRegularLot;
    int32_t lTickSize;
    // The one 8-byte number here. It has to stay on a multiple of 8 (96), and it makes the whole
    // record's size a multiple of 8: the fields end at 293 and cFiller2 brings them to 296.
    double dMasterFileDecimalD;
    int32_t lMasterFileNumberE;
    int32_t lMasterFileNumberF;
    int32_t lMasterFileNumberG;
    int32_t lWindowStartDate;
    int32_t lWindowEndDate;
    int32_t lRecordDate;
    int32_t lNoDeliveryStart;
    int32_t lNoDeliveryEnd;
    int32_t lPriceRange[2];
    int32_t lExDate;
    int32_t lBookClosureStart;
    int32_t lBookClosureEnd;
    int32_t lLastUpdateTime;            // key 2065
    int32_t lMasterFileNumberI;
    int32_t lFinalExerciseDate;
    int16_t iRecordKind;
    char cFiller1[2];
    int32_t lMasterFileNumberJ;
    char cPriceRangeText[13];
    // Starts at the odd offset 189, which is fine for characters. From the price range text at 176
    // up to lFaceValue at 272 the record holds characters alone, 96 bytes in all, so the widths in
    // this stretch must keep that sum.
    char cSecurityName[26];             // key 2071
    char cCAFlag1;
    char cInterestDividendFlag;
    char cRightsBonusFlag;
    char cCAFlag4;
    char cSpecification[26];
    char cStyleLetter;
    char cYesNoFlags[3];
    char cMasterFileChar;
    char cCorporateAdjusted;
    char cMasterFileTextA[11];
    char cMasterFileTextB[10];
    int32_t lFaceValue;
    int32_t lPriceMultiplier;
    int16_t iPricePrecision;
    char cMasterFileTextC[11];
    char cFiller2[3];
};
static_assert(sizeof(ldb_security_info) == 296);
static_assert(offsetof(ldb_security_info, cInstrumentName) == 8);
static_assert(offsetof(ldb_security_info, cSymbol) == 15);
static_assert(offsetof(ldb_security_info, cSeries) == 26);
static_assert(offsetof(ldb_security_info, lExpiryDate) == 32);
static_assert(offsetof(ldb_security_info, lStrikePrice) == 36);
static_assert(offsetof(ldb_security_info, cOptionType) == 40);
static_assert(offsetof(ldb_security_info, iCALevel) == 44);
static_assert(offsetof(ldb_security_info, iRate) == 50);
static_assert(offsetof(ldb_security_info, MarketTypes) == 52);
static_assert(offsetof(ldb_security_info, lIPDate) == 72);
static_assert(offsetof(ldb_security_info, lMaturityDate) == 76);
static_assert(offsetof(ldb_security_info, lRegularLot) == 88);
static_assert(offsetof(ldb_security_info, lTickSize) == 92);
static_assert(offsetof(ldb_security_info, dMasterFileDecimalD) == 96);
static_assert(offsetof(ldb_security_info, lMasterFileNumberE) == 104);
static_assert(offsetof(ldb_security_info, lWindowStartDate) == 116);
static_assert(offsetof(ldb_security_info, lPriceRange) == 136);
static_assert(offsetof(ldb_security_info, lLastUpdateTime) == 156);
static_assert(offsetof(ldb_security_info, lFinalExerciseDate) == 164);
static_assert(offsetof(ldb_security_info, iRecordKind) == 168);
static_assert(offsetof(ldb_security_info, lMasterFileNumberJ) == 172);
static_assert(offsetof(ldb_security_info, cPriceRangeText) == 176);
static_assert(offsetof(ldb_security_info, cSecurityName) == 189);
static_assert(offsetof(ldb_security_info, cCAFlag1) == 215);
static_assert(offsetof(ldb_security_info, cSpecification) == 219);
static_assert(offsetof(ldb_security_info, cStyleLetter) == 245);
static_assert(offsetof(ldb_security_info, cYesNoFlags) == 246);
static_assert(offsetof(ldb_security_info, cCorporateAdjusted) == 250);
static_assert(offsetof(ldb_security_info, cMasterFileTextA) == 251);
static_assert(offsetof(ldb_security_info, cMasterFileTextB) == 262);
static_assert(offsetof(ldb_security_info, lFaceValue) == 272);
static_assert(offsetof(ldb_security_info, lPriceMultiplier) == 276);
static_assert(offsetof(ldb_security_info, iPricePrecision) == 280);
static_assert(offsetof(ldb_security_info, cFiller2) == 293);

// Contract key of the security master (key 2066), also the value passed by the lookups.
struct ldb_contract_key {
    // Each field stands 8 bytes lower than in ldb_security_info: symbol 7 against 15, expiry 24
    // against 32, corporate-action level 36 against 44. The key thus mirrors bytes 8 to 47 of the
    // security record, fillers apart.
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    // Lies where the security record has cSeries2, and cFiller3 lies where it has cTwoLetterCode.
    // A block copy of the 40 bytes would carry those values into the fillers, so fill a key field
    // by field from a zeroed struct.
    char cFiller1[3];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cOptionType[3];
    char cFiller2;
    int16_t iCALevel;
    char cFiller3[2];
};
static_assert(sizeof(ldb_contract_key) == 40);
static_assert(offsetof(ldb_contract_key, lExpiryDate) == 24);
static_assert(offsetof(ldb_contract_key, cOptionType) == 32);
static_assert(offsetof(ldb_contract_key, iCALevel) == 36);

// The two texts and the status take 13 + 26 + 1 = 40 bytes, so the update time is aligned without
// a filler. The flag after it needs three filler bytes to bring the segment number to 48.
struct ldb_participant_info {           // 10003
    char cParticipantCode[13];
    char cParticipantName[26];
    char cParticipantStatus;
    int32_t lLastUpdateTime;
    char cParticipantFlag;
    char cFiller[3];
    int32_t lSegmentNumber;
};
static_assert(sizeof(ldb_participant_info) == 52);
static_assert(offsetof(ldb_participant_info, cParticipantStatus) == 39);
static_assert(offsetof(ldb_participant_info, lLastUpdateTime) == 40);
static_assert(offsetof(ldb_participant_info, cParticipantFlag) == 44);
static_assert(offsetof(ldb_participant_info, lSegmentNumber) == 48);

struct ldb_industry_info {              // 10004
    char cIndustryName[22];
    char cRest[22];
};
static_assert(sizeof(ldb_industry_info) == 44);

// Repeats the industry's name in front of its own, so a sector is tied to its industry by text and
// not by a number. Renaming an industry means changing its sector and sub-sector rows too.
struct ldb_sector_info {                // 10005
    char cIndustryName[22];
    char cSectorName[22];
    char cRest[8];
};
static_assert(sizeof(ldb_sector_info) == 52);

// Its first 44 bytes have the layout of a sector row: industry name, then sector name. Three names
// of 22 make 66, and the filler brings lValue to 68.
struct ldb_subsector_info {             // 10006
    char cIndustryName[22];
    char cSectorName[22];
    char cSubSectorName[22];
    char cFiller[2];
    int32_t lValue;
};
static_assert(sizeof(ldb_subsector_info) == 72);
static_assert(offsetof(ldb_subsector_info, lValue) == 68);

struct ldb_yearhilo_info {              // 10007
    int32_t lToken;
    // Holds the place of a stored word: without it the high would move from 8 to 4 and the low
    // from 12 to 8, and existing records would be misread.
    int32_t lUnused;
    int32_t lYearHigh;
    int32_t lYearLow;
};
static_assert(sizeof(ldb_yearhilo_info) == 16);

struct ldb_common_flag_info {           // 10008
    int32_t lFlag;
};
static_assert(sizeof(ldb_common_flag_info) == 4);

// UpdateOpenInterestValue stores a whole source record for a new token, but in an existing one it
// replaces lValue8 and leaves the rest, lOpenInterest and the day's high and low included.
struct ldb_openinterest_info {          // 10009
    int32_t lToken;
    char cText[4];
    // The digits in this name and the next are the byte offsets, 8 and 12. The same holds for
    // iValue8 and iValue10 of the spread market and for iValue6 of a watch row, but not for the
    // texts of ldb_ccilmarket_info.
    int32_t lValue8;
    int32_t lValue12;
    int32_t lOpenInterest;
    int32_t lDayHighOI;
    int32_t lDayLowOI;
    // UpdateOpenInterestValue sets the first word to -1 in each record it creates, whatever the
    // source holds there, and leaves it alone when it updates one.
    int32_t lRest[2];
};
static_assert(sizeof(ldb_openinterest_info) == 36);
static_assert(offsetof(ldb_openinterest_info, lOpenInterest) == 16);

struct ldb_asset_info_idx_assettoken {  // key 10017 value
    int32_t lAssetToken;
};

// Four numbers and a 2-byte filler put the name at 18, its 22 bytes end at 40, and another filler
// brings the token to 44.
struct ldb_asset_info {                 // 10010
    int32_t lLastUpdateTime;            // key 10018
    int32_t lDealPrice;
    int32_t lBidPrice;
    int32_t lAskPrice;
    char cFiller1[2];
    char cAssetName[22];                // key 10016
    char cFiller2[4];
    int32_t lAssetToken;                // key 10017 (unique)
    int16_t iAssetValueA;
    char cFiller3[2];
    int32_t lAssetValueB;
    int32_t lVolatility;
    int32_t lDomesticRate;
    int32_t lForeignRate;
    // Alignment does not call for these bytes, as the next number would fit at 68. They belong to
    // the stored layout and must stay for lIrfDate to be at 72. The filler after that date is
    // different: it brings the double from 76 to 80.
    char cFiller4[4];
    int32_t lIrfDate;
    char cFiller5[4];
    double dIrfValue;
};
static_assert(sizeof(ldb_asset_info) == 88);
static_assert(offsetof(ldb_asset_info, cAssetName) == 18);
static_assert(offsetof(ldb_asset_info, lAssetToken) == 44);
static_assert(offsetof(ldb_asset_info, iAssetValueA) == 48);
static_assert(offsetof(ldb_asset_info, lAssetValueB) == 52);
static_assert(offsetof(ldb_asset_info, lForeignRate) == 64);
static_assert(offsetof(ldb_asset_info, lIrfDate) == 72);
static_assert(offsetof(ldb_asset_info, dIrfValue) == 80);

struct ldb_index_info_idx_indtoken {    // key 11018 value
    int32_t lIndexToken;
};

// The update time and ten values end at 44, and a filler puts the 8-byte total at 48. The total is
// a byte array, so read it with memcpy; the struct itself is aligned to 4.
struct ldb_index_info {                 // 10011
    int32_t lUpdateTime;
    int32_t lIndexValues[10];
    char cFiller1[4];
    uint8_t IndexTotal[8];
    int32_t lIndexToken;                // key 11018
    char cFiller2[2];
    char cIndexName[22];                // key 11017
    char cIndicator;
    char cFiller3[3];
};
static_assert(sizeof(ldb_index_info) == 88);
static_assert(offsetof(ldb_index_info, IndexTotal) == 48);
static_assert(offsetof(ldb_index_info, lIndexToken) == 56);
static_assert(offsetof(ldb_index_info, cIndexName) == 62);
static_assert(offsetof(ldb_index_info, cIndicator) == 84);

// Each of the two names has its own key, so a row can be found from either side. The names take 27
// + 11 = 38 bytes; cChar and one padding byte bring lValue to 40.
struct ldb_bcastmap_info {              // 10012
    char cDisplayName[27];              // key 12004
    char cBcastName[11];                // key 12005
    char cChar;
    char cPadding;
    int32_t lValue;
};
static_assert(sizeof(ldb_bcastmap_info) == 44);
static_assert(offsetof(ldb_bcastmap_info, cBcastName) == 27);
static_assert(offsetof(ldb_bcastmap_info, lValue) == 40);

struct ldb_spdmarket_info {             // 10013
    // The key is the pair in this order. Tokens 5 and 9 make a different key value from 9 and 5,
    // so look a spread up with its legs in the order in which they were stored.
    int32_t lToken1;                    // key 13023 (with lToken2)
    int32_t lToken2;
    int16_t iValue8;
    int16_t iValue10;
    int32_t lRest[45];
};
static_assert(sizeof(ldb_spdmarket_info) == 192);
static_assert(offsetof(ldb_spdmarket_info, lRest) == 12);

// The key joins the name at 0 with the time at 28, and lValue lies between them. A key value
// therefore has to be put together from two places and is not one stretch of the record. The name
// is 24 bytes here but 22 in ldb_index_info.
struct ldb_indexvalue_info {            // 10014
    char cIndexName[24];                // key 14003 (with lTime)
    int32_t lValue;
    int32_t lTime;
};
static_assert(sizeof(ldb_indexvalue_info) == 32);

struct ldb_common_marker_info {         // 10015
    int16_t iMarker;
    char cFiller[2];
    int32_t lValue4;
    int32_t lValue8;
};
static_assert(sizeof(ldb_common_marker_info) == 12);

// Four texts of 11, 26, 13 and 6 bytes add up to 56, so lValue is aligned without filler. Account
// numbers have a key of their own and another joined with the member id, for when the account
// alone is not enough.
struct ldb_client_info {                // 10016
    char cAccountNumber[11];            // key 16006; key 16007 with cMemberId
    char cName[26];
    char cParticipant[13];
    char cMemberId[6];
    int32_t lValue;
    char cPAN[13];
    char cPadding[3];
};
static_assert(sizeof(ldb_client_info) == 76);
static_assert(offsetof(ldb_client_info, cName) == 11);
static_assert(offsetof(ldb_client_info, cParticipant) == 37);
static_assert(offsetof(ldb_client_info, cMemberId) == 50);
static_assert(offsetof(ldb_client_info, lValue) == 56);
static_assert(offsetof(ldb_client_info, cPAN) == 60);

// Number, symbol and series take 2 + 11 + 3 = 16 bytes, which puts the first double on a multiple
// of 8. Three prices then end at 36, and cPadding1 moves the second double to 40.
struct ldb_buyback_info {               // 10017
    int16_t iBuyBackNo;                 // key 17013
    char cSymbol[11];
    char cSeries[3];
    double dVolumeToday;
    int32_t lHighPriceToday;
    int32_t lLowPriceToday;
    int32_t lWtAvgPriceToday;
    char cPadding1[4];
    double dPrevVolume;
    int32_t lPrevHighPrice;
    int32_t lPrevLowPrice;
    int32_t lPrevWtAvgPrice;
    int32_t lStartDate;
    int32_t lEndDate;
    char cPadding2[4];
};
static_assert(sizeof(ldb_buyback_info) == 72);
static_assert(offsetof(ldb_buyback_info, dVolumeToday) == 16);
static_assert(offsetof(ldb_buyback_info, dPrevVolume) == 40);
static_assert(offsetof(ldb_buyback_info, lEndDate) == 64);

// The two legs are not laid out alike. Leg 1's texts start at 12 and its expiry comes 24 bytes
// later at 36; leg 2's texts start at 50 and its expiry comes 22 bytes later at 72, with one
// filler byte instead of three. One leg cannot be copied over the other as a block.
struct ldb_spdcontract_info {           // 10018
    int32_t lToken1;                    // key 18031 (with lToken2)
    int32_t lToken2;                    // key 18035
    int32_t lDownloadValue;
    char cLeg1InstrumentName[7];
    char cLeg1Symbol[11];
    char cLeg1Series[3];
    char cFiller1[3];
    int32_t lLeg1ExpiryDate;
    int32_t lLeg1StrikePrice;
    char cLeg1OptionType[3];
    char cFiller2;
    int16_t iLeg1CALevel;
    char cLeg2InstrumentName[7];
    char cLeg2Symbol[11];
    char cLeg2Series[3];
    char cFiller3;
    int32_t lLeg2ExpiryDate;
    int32_t lLeg2StrikePrice;
    char cLeg2OptionType[3];
    char cFiller4;
    int16_t iLeg2CALevel;
    char cFiller5[2];
    int32_t lValues[5];
    int32_t lLeg1Values[3];
    int32_t lLeg2Values[3];
    char cMarketType1Flag;
    char cDeleteFlag;
    char cMonthsText[18];
};
static_assert(sizeof(ldb_spdcontract_info) == 152);
static_assert(offsetof(ldb_spdcontract_info, cLeg1InstrumentName) == 12);
static_assert(offsetof(ldb_spdcontract_info, cLeg1Symbol) == 19);
static_assert(offsetof(ldb_spdcontract_info, cLeg1Series) == 30);
static_assert(offsetof(ldb_spdcontract_info, lLeg1ExpiryDate) == 36);
static_assert(offsetof(ldb_spdcontract_info, cLeg1OptionType) == 44);
static_assert(offsetof(ldb_spdcontract_info, iLeg1CALevel) == 48);
static_assert(offsetof(ldb_spdcontract_info, cLeg2InstrumentName) == 50);
static_assert(offsetof(ldb_spdcontract_info, cLeg2Symbol) == 57);
static_assert(offsetof(ldb_spdcontract_info, cLeg2Series) == 68);
static_assert(offsetof(ldb_spdcontract_info, lLeg2ExpiryDate) == 72);
static_assert(offsetof(ldb_spdcontract_info, cLeg2OptionType) == 80);
static_assert(offsetof(ldb_spdcontract_info, iLeg2CALevel) == 84);
static_assert(offsetof(ldb_spdcontract_info, lValues) == 88);
static_assert(offsetof(ldb_spdcontract_info, lLeg1Values) == 108);
static_assert(offsetof(ldb_spdcontract_info, lLeg2Values) == 120);
static_assert(offsetof(ldb_spdcontract_info, cMarketType1Flag) == 132);
static_assert(offsetof(ldb_spdcontract_info, cMonthsText) == 134);

// The first 73 bytes match ldb_client_info field by field, from the account number to the PAN.
// After that this record has a symbol where the client record has three padding bytes, so the two
// cannot stand in for each other as a whole.
struct ldb_debarredcli_info {           // 10019
    char cAccountNumber[11];            // keys 19007, 19008, 19009
    char cName[26];
    char cParticipant[13];
    char cMemberId[6];
    int32_t lValue;
    char cPAN[13];
    char cSymbol[11];
};
static_assert(sizeof(ldb_debarredcli_info) == 84);
static_assert(offsetof(ldb_debarredcli_info, cPAN) == 60);
static_assert(offsetof(ldb_debarredcli_info, cSymbol) == 73);

struct ldb_ccilmarket_info {            // 10020
    int32_t lToken;                     // key 20008
    // The 6 and 10 in these names are the lengths without the terminator, not offsets: the fields
    // start at 4 and 11.
    char cText6[7];
    char cText10[11];
    char cUnused[18];
    uint8_t DepthEntries[10][24];
};
static_assert(sizeof(ldb_ccilmarket_info) == 280);
static_assert(offsetof(ldb_ccilmarket_info, cText10) == 11);
static_assert(offsetof(ldb_ccilmarket_info, DepthEntries) == 40);

// The legs differ from those of ldb_spdcontract_info: there is no series and no corporate-action
// level. Leg 2's texts begin at the odd offset 43, straight after leg 1's option type, and the
// filler of 3 brings its expiry to 64.
struct ldb_crosscurrency_info {         // 10021
    int32_t lLeg1Token;                 // key 21015 (with lLeg2Token)
    int32_t lLeg2Token;
    char cFiller1[4];
    char cLeg1InstrumentName[7];        // keys 21017, 21018
    char cLeg1Symbol[11];
    char cFiller2[2];
    int32_t lLeg1ExpiryDate;
    int32_t lLeg1StrikePrice;
    char cLeg1OptionType[3];
    char cLeg2InstrumentName[7];
    char cLeg2Symbol[11];
    char cFiller3[3];
    int32_t lLeg2ExpiryDate;
    int32_t lLeg2StrikePrice;
    char cLeg2OptionType[3];
    char cMonthsText[16];
    char cDescription[13];
};
static_assert(sizeof(ldb_crosscurrency_info) == 104);
static_assert(offsetof(ldb_crosscurrency_info, cLeg1InstrumentName) == 12);
static_assert(offsetof(ldb_crosscurrency_info, cLeg1Symbol) == 19);
static_assert(offsetof(ldb_crosscurrency_info, lLeg1ExpiryDate) == 32);
static_assert(offsetof(ldb_crosscurrency_info, cLeg1OptionType) == 40);
static_assert(offsetof(ldb_crosscurrency_info, cLeg2InstrumentName) == 43);
static_assert(offsetof(ldb_crosscurrency_info, cLeg2Symbol) == 50);
static_assert(offsetof(ldb_crosscurrency_info, lLeg2ExpiryDate) == 64);
static_assert(offsetof(ldb_crosscurrency_info, cLeg2OptionType) == 72);
static_assert(offsetof(ldb_crosscurrency_info, cMonthsText) == 75);
static_assert(offsetof(ldb_crosscurrency_info, cDescription) == 91);

// ---- Individual database ---------------------------------------------------------------------

struct MESSAGE_AREA_RECORD {            // 10000
    int32_t lMessageTime;               // key 24
    // Two 32-bit words because an 8-byte integer could not stand at offset 4. Words {5, 1} mean
    // 4294967296 + 5 = 4294967301. Cast the low word to unsigned before joining them, or one with
    // its top bit set is sign-extended over the high word.
    int32_t lSequence[2];               // low word, high word; key 27, part of key 29
    char cCategory[4];                  // up to 3 capital letters
    char cSymbol[11];
    char cSeries[3];
    char cBrokerId[6];
    uint16_t uTransactionCode;          // key 25
    int16_t iLineCount;
    // Line n starts at 40 + 151n, so the fourth is at 493. The 604 bytes end at 644, and one
    // filler byte then leads to the instrument at 645. The array has room for four lines, which
    // bounds what iLineCount may say.
    char cLines[4][151];                // each at most 150 characters and a NUL
    char cFiller1;
    char cInstrument[7];
    char cFiller2[4];
    int32_t lExpiryDate;
    // A stored 1250050 stands for a strike of 12500.50.
    int32_t lStrikePrice;               // hundredths
    char cOptionType[3];
    char cFiller3[19];
    int16_t iMarketIndex;
    // First part of key 29: the message's stream; -1 for a text the terminal raised itself.
    int16_t iStream;
    char cUnused[2];
};
static_assert(sizeof(MESSAGE_AREA_RECORD) == 692);
static_assert(offsetof(MESSAGE_AREA_RECORD, cCategory) == 12);
static_assert(offsetof(MESSAGE_AREA_RECORD, cSymbol) == 16);
static_assert(offsetof(MESSAGE_AREA_RECORD, cSeries) == 27);
static_assert(offsetof(MESSAGE_AREA_RECORD, cBrokerId) == 30);
static_assert(offsetof(MESSAGE_AREA_RECORD, uTransactionCode) == 36);
static_assert(offsetof(MESSAGE_AREA_RECORD, iLineCount) == 38);
static_assert(offsetof(MESSAGE_AREA_RECORD, cLines) == 40);
static_assert(offsetof(MESSAGE_AREA_RECORD, cInstrument) == 645);
static_assert(offsetof(MESSAGE_AREA_RECORD, lExpiryDate) == 656);
static_assert(offsetof(MESSAGE_AREA_RECORD, lStrikePrice) == 660);
static_assert(offsetof(MESSAGE_AREA_RECORD, cOptionType) == 664);
static_assert(offsetof(MESSAGE_AREA_RECORD, iMarketIndex) == 686);
static_assert(offsetof(MESSAGE_AREA_RECORD, iStream) == 688);

struct ldb_msgfilter_info {             // 10001 (kept for the file set; no operation uses it)
    char cData[32];
};

struct ldb_portf_info {                 // 10002
    // The name is repeated on each row, beside one token. Key 2007 finds rows by the name alone
    // and key 2006 finds a name together with a token.
    char cPortfolioName[11];            // key 2007; key 2006 with lToken
    char cKind;                         // 'E': defined by the exchange
    int32_t lToken;
    int16_t iValue;
    char cText[2];
    int32_t lUpdateTime;                // key 2008
};
static_assert(sizeof(ldb_portf_info) == 24);
static_assert(offsetof(ldb_portf_info, lToken) == 12);
static_assert(offsetof(ldb_portf_info, lUpdateTime) == 20);

struct ldb_inquiryprice_info {          // 10003
    int32_t lToken;                     // key 3003
    int32_t lPrice1;
    int32_t lPrice2;
};
static_assert(sizeof(ldb_inquiryprice_info) == 12);

struct ldb_shortdescriptor_info {       // 10004
    int32_t lToken;                     // key 4004
    char cDescriptor[16];               // key 4003
    int16_t iMarketType;                // key 4005 with lToken
    char cFiller[2];
};
static_assert(sizeof(ldb_shortdescriptor_info) == 24);
static_assert(offsetof(ldb_shortdescriptor_info, iMarketType) == 20);

struct ldb_watch_composition {          // 10005
    // WriteWatchCompLine takes this from the low 16 bits of its line id and iLine2 from the high
    // 16: id 0x00020005 is iLine1 5 and iLine2 2. The pair {-1, 0} marks a placeholder, so a real
    // line must not use it.
    int16_t iLine1;                     // key 5006 (with iLine2)
    int16_t iLine2;
    int32_t lToken;
    int16_t iBookType;
    // Named instead of left to the compiler because WriteWatchCompLine compares whole lines with
    // memcmp. StoredLine starts from a zeroed struct, so these bytes are equal in equal lines;
    // stray values here would cause needless writes.
    char cZero[2];
    // Filled for books 5 and 7. StoredLine leaves this and lFurther2 at 0 for other books, so
    // whatever a caller passes there does not make two equal lines differ.
    int32_t lFurther;
    int32_t lFurther2;
};
static_assert(sizeof(ldb_watch_composition) == 20);

// The named fields cover all 184 bytes, which the memcmp in WriteWatchRow relies on when it
// decides whether a row has changed. A new field with a gap around it would break that test.
struct ldb_watch_info {                 // 10006
    int32_t lToken;                     // key 6041 with iBookType and lFurther
    int16_t iBookType;
    int16_t iValue6;
    // The watch code addresses these bytes by offset from the start of the record, not of this
    // array: offset 8 is cData[0] and offset 120, the carry, is cData[112]. That carry is a double
    // in a struct aligned to 4, so it is moved with memcpy.
    char cData[152];
    // Part of the key, so it must be 0 for books other than 5 and 7. RowKey zeroes it in the
    // searched key and TakeIdentity in the stored row; if one of them did not, the row would not
    // be found again.
    int32_t lFurther;
    // TakeIdentity clears the first 16 bytes and fills them from the given row for books 5 and 7.
    // The last 4 keep what was stored.
    char cRest[20];
};
static_assert(sizeof(ldb_watch_info) == 184);
static_assert(offsetof(ldb_watch_info, lFurther) == 160);

struct ldb_user_status_info {           // 10007
    uint8_t PasswordSalt[8];            // salt of the password's check value (zero: none set)
    char cStatus;                       // 'Y' new trading day, 'N' after the host's state message
    char cZero1[3];
    int32_t lStamp;                     // the batch-1 end time of the stored day
    int16_t iReinitialise;
    char cZero2;
    // The password as last set, never in clear: kUserPasswordHashed, then the first 8 bytes of
    // its salted digest (core/passwordcheck.h).
    char cPassword[9];
};
// Stands in the first byte of cPassword. With the 8 digest bytes it fills all 9, leaving no room
// for a terminator, and a digest may contain zero bytes, so compare the field by length and not as
// a string.
inline constexpr char kUserPasswordHashed = '\x01';
static_assert(sizeof(ldb_user_status_info) == 28);
static_assert(offsetof(ldb_user_status_info, lStamp) == 12);
static_assert(offsetof(ldb_user_status_info, iReinitialise) == 16);
static_assert(offsetof(ldb_user_status_info, cPassword) == 19);

// ldb_order_info (10008, and 10009 for temporary orders): ldb/ldb_order_info.h.

// Key values of record type 10008 (natural alignment); the auction keys use the same values.
struct ldb_order_key_a {                // 8065 / 22063
    // The members take 18 bytes, but alignment adds two after iLatestStatus and four at the end,
    // as the double makes the size a multiple of 8: 20 becomes 24. These gaps have no names,
    // unlike the fillers of the stored records.
    double dOrderNumber;
    int16_t iLatestStatus;
    int32_t lActivityTime;
    int32_t lFillNumber;
};
static_assert(sizeof(ldb_order_key_a) == 24);

struct ldb_order_key_contract {         // 8064 / 22062
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    // This word sits between the texts and the expiry, which moves the expiry to 28 and the strike
    // to 32. In ldb_contract_key they are at 24 and 28, so that struct cannot be copied into this
    // one as a block.
    int32_t lZero;
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cOptionType[3];
    int16_t iCALevel;
    int16_t iLatestStatus;
    int32_t lPrice;
    int32_t lLastModified;
    int16_t iAuxKeyField;
    int16_t iBookType;
};
static_assert(sizeof(ldb_order_key_contract) == 56);
static_assert(offsetof(ldb_order_key_contract, lZero) == 24);
static_assert(offsetof(ldb_order_key_contract, iCALevel) == 40);
static_assert(offsetof(ldb_order_key_contract, lPrice) == 44);
static_assert(offsetof(ldb_order_key_contract, iBookType) == 54);

// Without the zero word of ldb_order_key_contract, expiry, strike, option type and level fall at
// 24, 28, 32 and 36, as in ldb_contract_key. Two unnamed bytes at the end round 42 up to 44.
struct ldb_order_key_g {                // 8068 / 22066
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cOptionType[3];
    int16_t iCALevel;
    int16_t iMarketType;
    int16_t iLatestStatus;
};
static_assert(sizeof(ldb_order_key_g) == 44);
static_assert(offsetof(ldb_order_key_g, iLatestStatus) == 40);

struct ldb_order_key_fill {             // 8070 / 22068
    int32_t lFillNumber;
    int16_t iLatestStatus;
    int32_t lActivityTime;
};
static_assert(sizeof(ldb_order_key_fill) == 12);

// Begins like ldb_order_key_fill, but the side directly follows the status and fills the two bytes
// that are a gap there, so this key has no padding.
struct ldb_order_key_l {                // 8072 / 22070
    int32_t lFillNumber;
    int16_t iLatestStatus;
    int16_t iBuySell;
};
static_assert(sizeof(ldb_order_key_l) == 8);

struct ldb_spd_order_info {             // 10010
    int16_t iOrderTradeStatus;
    int16_t iLatestStatus;
    uint32_t lHostSequence;             // the host message that made the row: its sequence (low
                                        // 32 bits; 0 when not known) and its stream
    double dOrderNumber;
    int16_t iOrderType;
    // An index into this array is the record offset less 18, so the legs begin at 0, 82 and 166.
    // Their spans of 82, 84 and 76 bytes differ, so there is no fixed step from leg to leg; use
    // kSpdLegOffset. The first leg starts at 18, which is not a multiple of 4, so copy its numbers
    // out with memcpy.
    uint8_t Legs[242];                  // three legs at 18, 100 and 184 (record offsets)
    int32_t lSpreadPrice;               // 260
    char cActivity[3];
    // Belongs with lHostSequence: a message is identified by its stream and sequence together, so
    // set or clear the two as a pair.
    char cHostStream;
    char cPadding1[4];
    char cBrokerId[6];
    int16_t iBranchNo;
    int16_t iProClient;
    char cAccountNumber[11];
    char cParticipant[13];
    char cTermsYN;
    char cPadding2;
    int16_t iBookType;
    int16_t iMarketType;
    int32_t lEntryDateTime;
    int32_t lLastModified;
    char cRemarks[25];
    char cPadding3;
    int16_t iSettlementPeriod;
    char cTermsCharA;
    char cTermsCharB;
    char cPadding4[2];
    int32_t lFirstEntryTime;
    char cAddlFlag;
    char cPadding5;
    char cPAN[11];
    char cPadding6[7];
    int32_t lHostStamp[2];
};
static_assert(sizeof(ldb_spd_order_info) == 384);
static_assert(offsetof(ldb_spd_order_info, lHostSequence) == 4);
static_assert(offsetof(ldb_spd_order_info, iOrderType) == 16);
static_assert(offsetof(ldb_spd_order_info, cHostStream) == 267);
static_assert(offsetof(ldb_spd_order_info, lSpreadPrice) == 260);
static_assert(offsetof(ldb_spd_order_info, cActivity) == 264);
static_assert(offsetof(ldb_spd_order_info, cBrokerId) == 272);
static_assert(offsetof(ldb_spd_order_info, iBranchNo) == 278);
static_assert(offsetof(ldb_spd_order_info, iProClient) == 280);
static_assert(offsetof(ldb_spd_order_info, cAccountNumber) == 282);
static_assert(offsetof(ldb_spd_order_info, cParticipant) == 293);
static_assert(offsetof(ldb_spd_order_info, cTermsYN) == 306);
static_assert(offsetof(ldb_spd_order_info, iBookType) == 308);
static_assert(offsetof(ldb_spd_order_info, lEntryDateTime) == 312);
static_assert(offsetof(ldb_spd_order_info, lLastModified) == 316);
static_assert(offsetof(ldb_spd_order_info, cRemarks) == 320);
static_assert(offsetof(ldb_spd_order_info, iSettlementPeriod) == 346);
static_assert(offsetof(ldb_spd_order_info, cTermsCharA) == 348);
static_assert(offsetof(ldb_spd_order_info, lFirstEntryTime) == 352);
static_assert(offsetof(ldb_spd_order_info, cAddlFlag) == 356);
static_assert(offsetof(ldb_spd_order_info, cPAN) == 358);
static_assert(offsetof(ldb_spd_order_info, lHostStamp) == 376);

// Record offsets of a spread row's legs (each leg as the order row's contract fields).
inline constexpr int kSpdLegOffset[3] = {18, 100, 184};

// One stored state of an exercise or position-liquidation request; the current state of a
// request is its one record with latest flag 1.
struct ldb_expl_info {                  // 10011
    double dExPLNumber;                 // key 11021
    // A request leaves several records under one number, so a search by that number has to check
    // this flag as well. Storing a new state means setting the former one to 0, or the request
    // would have two current states.
    int16_t iLatest;                    // 1 current, 0 superseded
    char cKind;                         // 'E' exercise, 'P' position liquidation
    char cHostStream;                   // the stream of the host message that made the state
    int32_t lRequestTime;
    int32_t lLogTime;
    int32_t lQuantity;
    int32_t lToken;
    int16_t iState;                     // 1 entered, 2 modified, 3 cancelled
    int16_t iMarketType;
    // The codes agree with iValue of ldb_netpos_info, where 1 is also client and 2 proprietary.
    int16_t iOwner;                     // 2 PRO, 1 CLI
    int16_t iBranchId;
    int16_t iFiller2;
    int16_t iExerciseChoice;            // 1 exercise, 2 do not exercise
    // "CM" fills both bytes and leaves no terminator, whereas "0" is followed by one. Compare at
    // most two bytes; a string function would run on into cParticipant.
    char cCMFlag[2];                    // "CM" or "0"
    char cParticipant[13];
    char cAccount[11];
    char cTMId[6];
    char cRemarks[31];
    char cFiller3[3];
    int16_t iUserId;
    uint32_t lHostSequence;             // that message's sequence (low 32 bits); 0 when not known
};
static_assert(sizeof(ldb_expl_info) == 112);
static_assert(offsetof(ldb_expl_info, cHostStream) == 11);
static_assert(offsetof(ldb_expl_info, lHostSequence) == 108);
static_assert(offsetof(ldb_expl_info, iLatest) == 8);
static_assert(offsetof(ldb_expl_info, cKind) == 10);
static_assert(offsetof(ldb_expl_info, lRequestTime) == 12);
static_assert(offsetof(ldb_expl_info, lLogTime) == 16);
static_assert(offsetof(ldb_expl_info, lQuantity) == 20);
static_assert(offsetof(ldb_expl_info, lToken) == 24);
static_assert(offsetof(ldb_expl_info, iState) == 28);
static_assert(offsetof(ldb_expl_info, iMarketType) == 30);
static_assert(offsetof(ldb_expl_info, iOwner) == 32);
static_assert(offsetof(ldb_expl_info, iBranchId) == 34);
static_assert(offsetof(ldb_expl_info, iExerciseChoice) == 38);
static_assert(offsetof(ldb_expl_info, cCMFlag) == 40);
static_assert(offsetof(ldb_expl_info, cParticipant) == 42);
static_assert(offsetof(ldb_expl_info, cAccount) == 55);
static_assert(offsetof(ldb_expl_info, cTMId) == 66);
static_assert(offsetof(ldb_expl_info, cRemarks) == 72);
static_assert(offsetof(ldb_expl_info, iUserId) == 106);

struct ldb_gvup_info {                  // 10012
    // An order can be filled in parts, so the order number alone does not name a row. The three
    // parts of the key stand at 0, 8 and 68, so a key value has to be gathered field by field.
    double dOrderNumber;                // key 12022 with lFillNumber and cFlag
    int32_t lFillNumber;
    char cInstrumentName[7];
    char cSymbol[11];
    char cPadding1[2];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cOptionType[3];
    char cTakenFlag;
    int16_t iCALevel;
    int16_t iBuySell;
    int32_t lFillQty;
    int32_t lFillPrice;
    char cBrokerId[6];
    int16_t iCode;
    int32_t lActivityTime;
    char cFlag;
    char cHostChar;
    char cCoverUncover;
    char cParticipant[13];
    char cState;
    char cFrom4510;
    char cPadding2[2];
};
static_assert(sizeof(ldb_gvup_info) == 88);
static_assert(offsetof(ldb_gvup_info, cInstrumentName) == 12);
static_assert(offsetof(ldb_gvup_info, lExpiryDate) == 32);
static_assert(offsetof(ldb_gvup_info, cTakenFlag) == 43);
static_assert(offsetof(ldb_gvup_info, iBuySell) == 46);
static_assert(offsetof(ldb_gvup_info, cBrokerId) == 56);
static_assert(offsetof(ldb_gvup_info, lActivityTime) == 64);
static_assert(offsetof(ldb_gvup_info, cFlag) == 68);
static_assert(offsetof(ldb_gvup_info, cParticipant) == 71);
static_assert(offsetof(ldb_gvup_info, cState) == 84);

struct ldb_opnp_info {                  // 10013
    // The key takes the token first and the account second, the reverse of their order in the
    // record (40 and 0).
    char cAccount[12];                  // key 13008 after lToken
    int32_t lNumbers[4];
    char cZero1[4];
    double dValue;
    int32_t lToken;
    char cZero2[4];
};
static_assert(sizeof(ldb_opnp_info) == 48);
static_assert(offsetof(ldb_opnp_info, dValue) == 32);
static_assert(offsetof(ldb_opnp_info, lToken) == 40);

// The widest member is a 16-bit number, so a size of 54 is valid although it is no multiple of 4.
// The padding byte after the two texts moves iValues from 35 to 36.
struct ldb_orderdefaults_info {         // 10014
    char cText1[10];
    char cText2[25];
    char cPadding;
    int16_t iValues[3];
    char cText3[11];
    char cRest;
};
static_assert(sizeof(ldb_orderdefaults_info) == 54);
static_assert(offsetof(ldb_orderdefaults_info, iValues) == 36);
static_assert(offsetof(ldb_orderdefaults_info, cText3) == 42);

struct ldb_ord_ent_lim {                // 10015
    char cInstrumentName[7];            // key 15013 with the contract fields
    char cSymbol[11];
    // Takes the place of the series: bytes 18 to 23 are series and filler in ldb_contract_key.
    // Expiry, strike and option type then have the same offsets in both, but limits are kept
    // without regard to a series.
    char cPadding1[6];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cOptionType[3];
    char cPadding2;
    int32_t lBasePrice;
    // Lowest buy, highest buy, lowest sell, highest sell, then the check-limit flag (16-bit).
    int32_t lLimits[5];
};
static_assert(sizeof(ldb_ord_ent_lim) == 60);
static_assert(offsetof(ldb_ord_ent_lim, lBasePrice) == 36);
static_assert(offsetof(ldb_ord_ent_lim, lExpiryDate) == 24);
static_assert(offsetof(ldb_ord_ent_lim, cOptionType) == 32);
static_assert(offsetof(ldb_ord_ent_lim, lLimits) == 40);

struct ldb_pricelimit_info {            // 10016
    char cInstrumentName[7];            // key 16007; key 16008 with cSide
    char cSide;                         // 'O', 'B' or 'S'
    // Decides how both limits are read. With 'N' an lUpper of 1050 is 10.50 percent; with 'Y' it
    // is a price. Changing this letter without converting the limits changes their meaning.
    char cLimitType;                    // 'Y' absolute prices, 'N' percentages x 100
    char cPadding1[3];
    int32_t lLower;
    int32_t lUpper;
    int16_t iCheckLimit;
    // Marking a row as last set requires taking the mark off the row that had it, or two rows
    // would claim it.
    char cLastSet;                      // 'Y' on the one row the user set last
    char cPadding2;
};
static_assert(sizeof(ldb_pricelimit_info) == 24);
static_assert(offsetof(ldb_pricelimit_info, lLower) == 12);
static_assert(offsetof(ldb_pricelimit_info, iCheckLimit) == 20);

struct ldb_cmmarket_info {              // 10017
    int32_t lToken;                     // key 17008
    // Plain bytes here; ldb_cmmarket_fields gives them their meaning. An offset in that struct is
    // 4 less than in the record, so the expiry at 4 there is at 8 here.
    uint8_t Rest[40];                   // ldb_cmmarket_fields
};
static_assert(sizeof(ldb_cmmarket_info) == 44);
// What the report object keeps in a capital-market record after its token: the underlying's
// closing price (hundredths) first, as the exercise status reads it, then the security it names.
struct ldb_cmmarket_fields {
    int32_t lClosingPrice;
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    char cFiller[7];
};
// Ties the two views together. The members of ldb_cmmarket_fields add up to 12 + 21 + 7 = 40, so a
// new field there has to be taken out of cFiller.
static_assert(sizeof(ldb_cmmarket_fields) == sizeof(ldb_cmmarket_info::Rest));

struct ldb_opnp_pro_info {              // 10018
    // With iProClient this makes 16 bytes, so the quantities are aligned. The key starts with
    // lToken from offset 56 and then comes back to these fields, so it is not a prefix of the
    // record.
    char cOwnerId[14];                  // key 18008 after lToken, with iProClient
    int16_t iProClient;
    int32_t lBoughtQty;
    int32_t lSoldQty;
    char cBoughtValue[16];
    char cSoldValue[16];
    int32_t lToken;                     // key 18008
    uint8_t Rest[16];
};
static_assert(sizeof(ldb_opnp_pro_info) == 76);
static_assert(offsetof(ldb_opnp_pro_info, iProClient) == 14);
static_assert(offsetof(ldb_opnp_pro_info, lToken) == 56);

struct ldb_suoql_info {                 // 10019
    char cSymbol[12];                   // key 19005
    int32_t lValues[4];
};
static_assert(sizeof(ldb_suoql_info) == 28);

struct ldb_suoqltime_info {             // 10020
    int32_t lLow;
    int32_t lHigh;
};
static_assert(sizeof(ldb_suoqltime_info) == 8);

struct ldb_intseq_info {                // 10021
    int32_t lFirst;                     // key 21003 with lSecond
    int32_t lSecond;
};
static_assert(sizeof(ldb_intseq_info) == 8);

// ldb_auction_order_info (10022): ldb/ldb_order_info.h.

struct ldb_assetvolforintrate_info {    // 10023
    // Part of the key beside the token, so one token can have separate figures under different
    // kinds, and a lookup has to give both.
    char cAssetKind;                    // key 23006 with lAssetToken
    char cMarker;
    char cZero[2];
    int32_t lAssetToken;
    int32_t lVolatility;
    int32_t lValues[2];
};
static_assert(sizeof(ldb_assetvolforintrate_info) == 20);

struct ldb_netpos_info {                // 10024
    char cInstrumentName[7];
    char cSymbol[11];
    char cPadding1[2];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cOptionType[3];
    char cPadding2;
    int32_t lBuyQty;
    char cPadding3[4];
    // A lakh is 100,000, so a value of 250,000 is held as 2.5. The padding before it brings the
    // double from 36 to 40; cPadding4 does the same for the sell value, from 52 to 56.
    double dBuyValue;                   // lakhs
    int32_t lSellQty;
    char cPadding4[4];
    double dSellValue;                  // lakhs
    int32_t lUserId;
    int16_t iBranch;
    int16_t iValue;                     // pro/client: 1 client, 2 proprietary
    char cAccount[11];
    char cParticipant[13];
};
static_assert(sizeof(ldb_netpos_info) == 96);
static_assert(offsetof(ldb_netpos_info, lExpiryDate) == 20);
static_assert(offsetof(ldb_netpos_info, cOptionType) == 28);
static_assert(offsetof(ldb_netpos_info, lBuyQty) == 32);
static_assert(offsetof(ldb_netpos_info, dBuyValue) == 40);
static_assert(offsetof(ldb_netpos_info, lSellQty) == 48);
static_assert(offsetof(ldb_netpos_info, dSellValue) == 56);
static_assert(offsetof(ldb_netpos_info, lUserId) == 64);
static_assert(offsetof(ldb_netpos_info, iBranch) == 68);
static_assert(offsetof(ldb_netpos_info, iValue) == 70);
static_assert(offsetof(ldb_netpos_info, cAccount) == 72);
static_assert(offsetof(ldb_netpos_info, cParticipant) == 83);

struct ldb_transaction_cost_inst {      // 10025
    char cInstrumentName[7];            // key 25017
    // Starts at the odd offset 7, directly after the name. Since the struct holds bytes alone it
    // has no alignment, so numbers inside must be copied out with memcpy.
    uint8_t Costs[129];
};
static_assert(sizeof(ldb_transaction_cost_inst) == 136);

// Has no key: GetUniqueSeqNo reads the first record and StoreUniqueSeqNo overwrites it, so the
// type is meant to hold a single one.
struct ldb_uniqueseq_info {             // 10026
    int32_t lValue;
};
static_assert(sizeof(ldb_uniqueseq_info) == 4);
