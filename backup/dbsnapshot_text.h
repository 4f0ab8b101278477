// What the snapshot's files and lists share: the market letters, a contract's texts as its rows
// and lines show them, an asset's four prices, and the application clock's texts.
#pragma once

#include <cstdint>
#include <string>

#include "ldb/records.h"
#include "platform/wintypes.h"

namespace snapshottext {

// "N", "O" or "D" for markets 0, 1 and 2 (empty outside).
std::string MarketLetter(int market);

// A contract's texts: series and option type empty for "XX", no expiry empty, no strike price
// for a future (or a contract without one).
struct ContractTexts {
    std::string instrument, symbol, series, expiry, strike, optionType, name;
};
ContractTexts ContractTextsOf(const ldb_security_info& sec);

// An asset record's prices in hundredths as its store keeps them, and its decimals.
struct AssetPrices {
    int32_t last = 0, close = 0, buy = 0, sell = 0;
    int decimals = 2;
};
AssetPrices AssetPricesOf(const ldb_asset_info& asset);

// A "DDMMMYYYY" expiry as a contract key holds it (at the expiry time of day); a price text in
// hundredths. -1 for a text that is neither.
int32_t ExpiryTextToKey(const std::string& text);
int32_t StrikeTextToKey(const std::string& text);

// The application clock (calendar seconds) and its texts on the exchange's wall clock.
int64_t ClockNow();
std::string ClockDateText();                   // "%d%b%Y"
std::string ClockTimeText(int64_t now);        // "%H:%M:%S"
std::string ClockLocaleTimeText(int64_t now);  // the locale's time
// The exchange's wall clock as the pickers show it, and back.
SYSTEMTIME WallTime(int64_t seconds);
int64_t SecondsOfWall(const SYSTEMTIME& wall);

}  // namespace snapshottext
