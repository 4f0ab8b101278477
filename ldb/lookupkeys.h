// Key values and result lists of the order, security, contract and instrument lookups of the
// database object, beside the stored records they address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ldb/records.h"

// Activity-log key of the order rows (8066), 64 bytes.
struct ldb_order_key_activity {
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
    char cOptionType[3];
    int16_t iCALevel;
    int16_t iMarketType;
    double dOrderNumber;
    int32_t lLastModified;
    int16_t iOrderTradeStatus;
    int32_t lFillNumber;
};
static_assert(sizeof(ldb_order_key_activity) == 64);
static_assert(offsetof(ldb_order_key_activity, lExpiryDate) == 24);
static_assert(offsetof(ldb_order_key_activity, iCALevel) == 36);
static_assert(offsetof(ldb_order_key_activity, iMarketType) == 38);
static_assert(offsetof(ldb_order_key_activity, dOrderNumber) == 40);
static_assert(offsetof(ldb_order_key_activity, lLastModified) == 48);
static_assert(offsetof(ldb_order_key_activity, iOrderTradeStatus) == 52);
static_assert(offsetof(ldb_order_key_activity, lFillNumber) == 56);

// Symbol and series of the security master (key 2069), 16 bytes.
struct ldb_symbol_series_key {
    char cSymbol[11];
    char cSeries[3];
    char cFiller[2];
};
static_assert(sizeof(ldb_symbol_series_key) == 16);

// Symbol, expiry and instrument of the security master (key 2073), 24 bytes.
struct ldb_symbol_expiry_key {
    char cSymbol[11];
    char cFiller1;
    int32_t lExpiryDate;
    char cInstrumentName[7];
    char cFiller2;
};
static_assert(sizeof(ldb_symbol_expiry_key) == 24);
static_assert(offsetof(ldb_symbol_expiry_key, lExpiryDate) == 12);
static_assert(offsetof(ldb_symbol_expiry_key, cInstrumentName) == 16);

// The start of a security name (key 2071): up to 26 characters in a 28-byte field.
struct ldb_security_name_prefix {
    char cName[28];
};

// Overload tags: the selection without the strike filter, the tradable contracts only, and the
// long output set of the security data by token.
struct LdbNoStrike {};
struct LdbTradableOnly {};
struct LdbLongForm {};

// Lists that the selections fill; the entries belong to the caller.
using LdbSecurityList = std::vector<std::unique_ptr<ldb_security_info>>;
using LdbOrderList = std::vector<std::unique_ptr<ldb_order_info>>;
using LdbInstrumentList = std::vector<std::unique_ptr<ldb_instrument_info>>;
using LdbPortfolioList = std::vector<std::unique_ptr<ldb_portf_info>>;
