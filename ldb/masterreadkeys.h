// Queries and list entries of the small reads of the exchange's masters that the inquiry, asset,
// index and calculator windows make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ldb/records.h"

// A pair of contracts' securities: regular lot, master-file number C and tick size of each.
struct SPREAD_LEG_VALUES {
    int32_t lTokens[2];
    int32_t lValues[6];
};

// Assets whose name begins with a prefix (selector 1), all of them (0), or none (other).
struct ASSET_NAME_QUERY {
    char cPrefix[24];
    std::vector<ldb_asset_info>* pResults;
    int16_t iSelector;
};

// One index name with its token.
struct INDEX_TOKEN_ENTRY {
    char cName[24];
    int32_t lToken;
};
static_assert(sizeof(INDEX_TOKEN_ENTRY) == 28);

// The latest index value: the index's name and the record's numbers at 24 and 28.
struct INDEX_VALUE_ENTRY {
    char cName[24];
    int32_t lValue;
    int32_t lTime;
};

// One short descriptor: its token and text.
struct SHORT_DESCRIPTOR_ENTRY {
    int32_t lToken;
    char cText[20];
};
static_assert(sizeof(SHORT_DESCRIPTOR_ENTRY) == 24);

// The cross-currency contracts from a contract on (an expiry or strike of 0 means -1).
struct CROSS_CURRENCY_LIST_QUERY {
    char cInstrumentName[7];
    char cSymbol[11];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    std::vector<ldb_crosscurrency_info>* pResults;
};

// The spread contracts from a pair on (values of 0 mean -1).
struct SPREAD_CONTRACT_LIST_QUERY {
    char cInstrumentName[7];
    char cSymbol[11];
    char cSymbol2[11];
    int32_t lValue1;
    int32_t lValue2;
    std::vector<ldb_spdcontract_info>* pResults;
};
