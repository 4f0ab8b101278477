// The online backup's options as the session keeps them between logons. The backup dialog writes
// them as six user values and the logon reads them back; both go through usersettings' format
// and parse functions, so the two sides share this one layout and one set of formats.
#pragma once

#include <cstdint>
#include <string>

// One category the dialog's list offers (Trade, Order, Spread).
struct BACKUP_CATEGORY_OPTIONS {
    int32_t nSelected = 0;
    int32_t nOpenBuy = 0;
    int32_t nCloseBuy = 0;
    int32_t nOpenSell = 0;
    int32_t nCloseSell = 0;
    double dStartNo = 0;
    double dEndNo = 0;
    int32_t nOptionA = 0;  // Trade: give up
    int32_t nOptionB = 0;  // Trade: confirm
    char cFileName[257] = {};
    char cParticipant[13] = {};
};

struct ONLINE_BACKUP_OPTIONS {
    // "OnlBkpContract"
    char cMarketType[8] = {};
    char cInstrument[7] = {};
    char cSymbol[11] = {};
    char cSeries[3] = {};
    char cExpiryDate[12] = {};
    char cStrikePrice[11] = {};
    char cOptionType[4] = {};
    // "OnlBkpSaveOptions"
    char cClient[12] = {};
    int32_t nPeriodic = 0;
    int32_t bPeriodSet = 0;  // a saved period was read; without one the dialog uses 00:01
    int32_t nPeriodHours = 0;
    int32_t nPeriodMinutes = 1;
    char cBookType[16] = {};
    int32_t nAppendDate = 0;
    std::string strFolder;
    // "OnlBkpCategory", "OnlBkpTrade", "OnlBkpOrder", "OnlBkpSpread"
    int32_t nCategory = 0;
    BACKUP_CATEGORY_OPTIONS trade;
    BACKUP_CATEGORY_OPTIONS order;
    BACKUP_CATEGORY_OPTIONS spread;
};
