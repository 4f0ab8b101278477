// The user's working settings that a completed logon loads into the session object: the order and
// option flags, the per-market order-entry settings, the online backup's options, the MPP value
// and the price-difference file. Every value is a user value of the market's user; a missing value
// reads as an empty one. A value that does not parse takes the setting's default, never a fault.
//
// The Parse* functions are the parsing rules alone (no settings store), so each rule is testable
// on its own; the Load* functions read the store and fill the session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "session/backupsettings.h"

struct CLIENT_DETAIL;

namespace usersettings {

// The value's leading decimal number as atoi reads it (0 when there is none), held to 32 bits.
int32_t DecimalValue(const std::string& text);
// The value's leading floating-point number (0.0 when there is none or it is not finite).
double RealValue(const std::string& text);

// "OrderConfirmation", "OrderPriceFocus", "ImpVolatility", "OptionGreeks": "0" is 0, empty or "1"
// is 1, anything else leaves the previous setting.
int32_t ParseOnOffFlag(const std::string& value, int32_t previous);
// "MarketWatchPriceFont": empty or "1" is 1, anything else 0.
int32_t ParsePriceFontFlag(const std::string& value);
// "DisablePrimary", "DefaultFromMW": empty is 1, anything else its decimal value.
int32_t ParseNumberDefaultOne(const std::string& value);
// "Order Entry Default": the first character is the first flag; a value of exactly three
// characters gives the second flag from its third (otherwise the second is left as it was).
void ParseOrderEntryDefault(const std::string& value, int32_t* first, int32_t* second);
// "Client Detail" ("%d;%s;%d;%d;%s"): clears the record (the slicing flag too), then fills it.
void ParseClientDetail(const std::string& value, CLIENT_DETAIL* detail);
// "User Level Order Slicing Value": 1 only for "1".
int32_t ParseSlicingFlag(const std::string& value);
// "Cross Currency Value" ("flag:text"): without a ':' the flag is 0 and the text empty.
void ParseCrossCurrency(const std::string& value, int32_t* flag, std::string* text);

// The online backup's options before they are read: texts empty, numbers 0, no period, minutes 1.
void ResetBackupSettings(ONLINE_BACKUP_OPTIONS* options);
// The six values, each cut at ';' in the order of its format (the last field runs to the end);
// an empty value leaves its part as it was.
void ParseBackupContract(const std::string& value, ONLINE_BACKUP_OPTIONS* options);     // "%s;%s;%s;%s;%s;%s;%s"
void ParseBackupSaveOptions(const std::string& value, ONLINE_BACKUP_OPTIONS* options);  // "%s;%d;%d;%d;%s;%d;%s"
void ParseBackupTrade(const std::string& value, BACKUP_CATEGORY_OPTIONS* trade);   // "%d;%d;%d;%d;%d;%lf;%lf;%s;%d;%d;%s"
void ParseBackupOrder(const std::string& value, BACKUP_CATEGORY_OPTIONS* order);   // "%d;%d;%d;%d;%d;%lf;%lf;%s"
void ParseBackupSpread(const std::string& value, BACKUP_CATEGORY_OPTIONS* spread); // "%d;%lf;%lf;%s"
// The same values written, in the same formats.
std::string FormatBackupContract(const ONLINE_BACKUP_OPTIONS& options);
std::string FormatBackupSaveOptions(const ONLINE_BACKUP_OPTIONS& options);
std::string FormatBackupTrade(const BACKUP_CATEGORY_OPTIONS& trade);
std::string FormatBackupOrder(const BACKUP_CATEGORY_OPTIONS& order);
std::string FormatBackupSpread(const BACKUP_CATEGORY_OPTIONS& spread);

// The largest market price protection percent a dealer can set.
inline constexpr double kLargestMppPercent = 99.99;

// The MPP file's first line as a number: 0.0 for a missing file or an empty or unreadable line,
// and for a percent outside 0 to kLargestMppPercent, which no dealer could have set.
double ReadMppFile(const std::string& windowsPath);

// ---- loading into the session (main thread, at logon) ----

// The order and option flags of the logon market: "DisablePrimary", "OrderConfirmation",
// "OrderPriceFocus", "ImpVolatility", "OptionGreeks", "DefaultFromMW".
void LoadOrderOptionSettings(int market);

// The per-market order-entry settings of the market: "Order Entry Default", "Client Detail", the
// order defaults with "Cross Currency Value" and "COL Default Value", "User Level Order Slicing
// Value", "STP Default Value" and "PRO PAN Value". When "STP Default Value" is missing, the user is
// asked over the main frame whether to change it, and openDefaults opens the order-entry default
// dialog on Yes; without openDefaults (the dialog does not exist) the box only says the default.
void LoadOrderEntrySettings(int market, const std::function<void()>& openDefaults = {});

// Resets, then reads the online backup's six values of the market's user.
void LoadBackupSettings(int market);
// Writes the six values under the market's user: "OnlBkpCategory", "OnlBkpTrade", "OnlBkpOrder",
// "OnlBkpSpread", "OnlBkpContract", "OnlBkpSaveOptions".
void SaveBackupSettings(const ONLINE_BACKUP_OPTIONS& options, int market);

// The MPP value of market 1 from the user's folder.
void LoadMppValue();
// The market's MPP file of its user: "\\MPP" + user id + ".dat" in the user's folder.
std::string MppFilePath(int market);
// The percent written "%f" without a line break (beside the file, then renamed over it) and made
// the market's MPP value; false, with file and value unchanged, when the file cannot be written.
bool SaveMppValue(int market, double percent);

// The spread price-difference limits of market 1's user, kept in two files: the limits file in
// the user's database folder, which the order entry reads, and its copy in the Windows folder,
// which a logon copies back over the limits file (so a lost database folder keeps the limits).
// Both are the 48-byte record below, little-endian, readable by the user only.
struct PRICE_DIFF_LIMITS {
    double dLimit[2] = {};        // buy (kind-0) and sell (kind-1) spreads' differences, in units
    int32_t lQuantity = 0;
    int32_t lReserved1 = 0;
    double dOrderValue = 0;       // in lakhs
    int16_t nActive[2] = {};      // 1: the buy, sell difference limit is on
    int16_t nQuantityActive = 0;
    int16_t nValueActive = 0;
    char cReserved2[8] = {};
};
static_assert(sizeof(PRICE_DIFF_LIMITS) == 48);
static_assert(offsetof(PRICE_DIFF_LIMITS, dLimit) == 0);
static_assert(offsetof(PRICE_DIFF_LIMITS, lQuantity) == 16);
static_assert(offsetof(PRICE_DIFF_LIMITS, dOrderValue) == 24);
static_assert(offsetof(PRICE_DIFF_LIMITS, nActive) == 32);
static_assert(offsetof(PRICE_DIFF_LIMITS, nQuantityActive) == 36);
static_assert(offsetof(PRICE_DIFF_LIMITS, nValueActive) == 38);

// The limits file as the terminal names it: the database folder, "Pricediff", the user id, ".dat".
std::string PriceDiffFilePath();

// Copies the first 48 bytes of the copy in the Windows folder over the limits file. 1 copied,
// 0 no copy (the limits file is left), -1 a short copy or a failed write (the limits file is left
// as it was and the application log says why).
int CopyPriceDiffFile();

// Reads the limits file in binary: its bytes are numbers, so a 0x1A or a CR LF in them is data.
// Bytes a short file lacks read as zero (no limit active). False when there is no file.
bool ReadPriceDiffLimits(PRICE_DIFF_LIMITS* out);

// Writes the record as the limits file, beside it and renamed over it: false leaves the old file.
bool WritePriceDiffLimits(const PRICE_DIFF_LIMITS& limits);

// The limits file's 48 bytes (zero-filled behind a short file) written as the Windows folder's
// copy, beside it and renamed. False when there is no limits file or the write failed; a copy
// that could not be refreshed is removed, so that the next logon keeps the limits file.
bool SavePriceDiffBackup();

}  // namespace usersettings
