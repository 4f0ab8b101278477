// The stored market snapshot of a contract (record 10006) as the watches read it and the store
// writes it, declared once with its offsets pinned.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ldb/records.h"
#include "platform/messages.h"

// The stored market snapshot of one contract in one market kind (record 10006): what a row
// shows before broadcasts reach it. Prices in hundredths.
struct MW_MARKET_SNAPSHOT {
    int32_t lToken;
    int16_t nMarketKind;
    int16_t nValue6;
    char cInstrument[7];
    char cSymbol[11];
    char cFiller26[3];
    char cOptionType[3];
    char cFiller32[4];
    int32_t lStrike;
    int16_t nRowCode;
    char cIndicator1;
    char cIndicator2;
    char cLastPriceIndicator;
    char cFiller45[3];
    int32_t lBuyVolume;
    int32_t lBuyPrice;
    int32_t lSellVolume;
    int32_t lSellPrice;
    int32_t lLastPrice;
    int32_t lFiller68;
    int32_t lOpenInterest;
    int32_t lTradedQty;
    int32_t lFiller80;
    int16_t nPercentChange;  // hundredths of a percent
    int16_t nMoneyIndicator;
    char cFiller88[8];
    int32_t lHighPrice;
    int32_t lLowPrice;
    int32_t lPriceChange;
    char cFiller108[36];
    int32_t lCostOfCarry;  // hundredths
    int32_t lFiller148;
    int32_t lSpread;
    int32_t lFiller156;
    int32_t lSecondToken;
    char cContract[16];
    int32_t lFiller180;
};
static_assert(sizeof(MW_MARKET_SNAPSHOT) == sizeof(ldb_watch_info));
static_assert(offsetof(MW_MARKET_SNAPSHOT, cInstrument) == 8 && offsetof(MW_MARKET_SNAPSHOT, cSymbol) == 15);
static_assert(offsetof(MW_MARKET_SNAPSHOT, cOptionType) == 29 && offsetof(MW_MARKET_SNAPSHOT, lStrike) == 36);
static_assert(offsetof(MW_MARKET_SNAPSHOT, nRowCode) == 40 && offsetof(MW_MARKET_SNAPSHOT, cLastPriceIndicator) == 44);
static_assert(offsetof(MW_MARKET_SNAPSHOT, lBuyVolume) == 48 && offsetof(MW_MARKET_SNAPSHOT, lLastPrice) == 64);
static_assert(offsetof(MW_MARKET_SNAPSHOT, lOpenInterest) == 72 && offsetof(MW_MARKET_SNAPSHOT, lTradedQty) == 76);
static_assert(offsetof(MW_MARKET_SNAPSHOT, nPercentChange) == 84 && offsetof(MW_MARKET_SNAPSHOT, nMoneyIndicator) == 86);
static_assert(offsetof(MW_MARKET_SNAPSHOT, lHighPrice) == 96 && offsetof(MW_MARKET_SNAPSHOT, lPriceChange) == 104);
static_assert(offsetof(MW_MARKET_SNAPSHOT, lCostOfCarry) == 144 && offsetof(MW_MARKET_SNAPSHOT, lSpread) == 152);
static_assert(offsetof(MW_MARKET_SNAPSHOT, lSecondToken) == 160 && offsetof(MW_MARKET_SNAPSHOT, cContract) == 164);
