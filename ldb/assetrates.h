// The interest rates of the asset and settings records as the option tools read them. The asset
// record's fields at 60 and 64 carry the names of the rate broadcast; the logon's download keeps an
// asset's own (foreign) rate at 60 and the exchange's domestic rate at 64 of the record of token
// -1. A 10023 record holds the custom foreign rate at 12 (kind '4') and the custom domestic rate
// at 16 (kind '3').
#pragma once

#include <cstdint>

#include "ldb/records.h"

inline int32_t AssetForeignRate(const ldb_asset_info& a) { return a.lDomesticRate; }
inline int32_t ExchangeDomesticRate(const ldb_asset_info& a) { return a.lForeignRate; }
inline int32_t CustomForeignRate(const ldb_assetvolforintrate_info& r) { return r.lValues[0]; }
inline int32_t CustomDomesticRate(const ldb_assetvolforintrate_info& r) { return r.lValues[1]; }
