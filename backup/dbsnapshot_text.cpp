/*
 * Turns stored contract and asset records into the texts and prices that rows and lines show, and
 * typed expiry and strike texts back into contract key values. The clock functions share one
 * convention: times travel as calendar seconds, and kExchangeZoneOffset is added just before a
 * time is split into fields and subtracted when fields become seconds again.
 */
#include "backup/dbsnapshot_text.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "backup/backupcriteria.h"
#include "core/systime.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/fieldtext.h"
#include "session/appsession.h"

namespace snapshottext {

std::string MarketLetter(int market) {
    // The letters are consecutive string resources, so market 2 loads 61545; a market outside the
    // range must not reach a neighbouring string.
    if (market < 0 || market > 2) return {};
    return BackupString(61543 + static_cast<UINT>(market));
}

ContractTexts ContractTextsOf(const ldb_security_info& sec) {
    ContractTexts t;
    t.instrument = ldbtext::Text(sec.cInstrumentName);
    t.symbol = ldbtext::Text(sec.cSymbol);
    t.series = ldbtext::Text(sec.cSeries);
    if (t.series == "XX") t.series.clear();
    if (sec.lExpiryDate > 0) {
        char date[16] = {};
        CUtility::FormatDateTime(sec.lExpiryDate, date, nullptr);
        t.expiry = date;
    }
    // Only the start of the instrument is compared, so every name beginning with FUT goes without
    // a strike.
    if (t.instrument.rfind("FUT", 0) != 0 && sec.lStrikePrice != -1) {
        std::string format;
        // The precision is looked up by symbol, so t.symbol must be filled before this step.
        BuildFloatFormat(format, -1, gApp.m_Utility.GetSymbolPrecision(t.symbol), TRUE);
        char strike[32] = {};
        std::snprintf(strike, sizeof strike, format.c_str(), sec.lStrikePrice / 100.0);
        t.strike = strike;
    }
    t.optionType = ldbtext::Text(sec.cOptionType);
    if (t.optionType == "XX") t.optionType.clear();
    t.name = ldbtext::Text(sec.cSecurityName);
    return t;
}

AssetPrices AssetPricesOf(const ldb_asset_info& asset) {
    // The store keeps the best sell at 8 and the best buy at 12, the close after the rates.
    AssetPrices p;
    p.last = asset.lDealPrice;
    p.sell = asset.lBidPrice;
    p.buy = asset.lAskPrice;
    std::memcpy(&p.close, asset.cFiller4, sizeof p.close);
    // Accepts 0 to 8 decimals; a stored 9 or -1 falls back to 2.
    p.decimals = asset.iAssetValueA >= 0 && asset.iAssetValueA <= 8 ? asset.iAssetValueA : 2;
    return p;
}

int32_t ExpiryTextToKey(const std::string& text) {
    if (text.size() != 9) return -1;
    int16_t y = 0, m = 0, d = 0;
    const int32_t seconds = CUtility::DateTimeTextToSeconds(&y, &m, &d, text.c_str(), nullptr, nullptr, nullptr, nullptr);
    // Zero counts as failure too, so -1 is returned before the time of day could turn it into a
    // plausible key.
    return seconds <= 0 ? -1 : CUtility::AddExpiryTimeOfDay(seconds);
}

int32_t StrikeTextToKey(const std::string& text) {
    std::string digits = text;
    while (!digits.empty() && digits.front() == ' ') digits.erase(digits.begin());
    // Only leading blanks were dropped: " 125.50" passes, while "125.50 " gives -1.
    if (digits.empty() || digits.find_first_not_of("0123456789.-") != std::string::npos) return -1;
    CUtility::PriceTextToDigits(digits);
    return static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
}

int64_t ClockNow() { return gApp.m_Clock.ComputeExchangeTime(); }

namespace {
std::string Format(int64_t seconds, const char* format) {
    // Shifting first lets gmtime_r yield exchange time whatever zone the machine is set to.
    const time_t wall = static_cast<time_t>(seconds + kExchangeZoneOffset);
    struct tm tmv {};
    if (!gmtime_r(&wall, &tmv)) return {};
    char out[32] = {};
    FormatTimeInCLocale(out, sizeof out, format, &tmv);
    return out;
}
}  // namespace

std::string ClockDateText() { return Format(ClockNow(), "%d%b%Y"); }
std::string ClockTimeText(int64_t now) { return Format(now, "%H:%M:%S"); }
std::string ClockLocaleTimeText(int64_t now) { return Format(now, "%X"); }

SYSTEMTIME WallTime(int64_t seconds) {
    const time_t wall = static_cast<time_t>(seconds + kExchangeZoneOffset);
    struct tm tmv {};
    gmtime_r(&wall, &tmv);
    SYSTEMTIME t{};
    // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    t.wYear = static_cast<WORD>(tmv.tm_year + 1900);
    t.wMonth = static_cast<WORD>(tmv.tm_mon + 1);
    t.wDay = static_cast<WORD>(tmv.tm_mday);
    t.wDayOfWeek = static_cast<WORD>(tmv.tm_wday);
    t.wHour = static_cast<WORD>(tmv.tm_hour);
    t.wMinute = static_cast<WORD>(tmv.tm_min);
    t.wSecond = static_cast<WORD>(tmv.tm_sec);
    return t;
}

// Inverse of WallTime to the second; weekday and milliseconds are ignored, and timegm carries
// out-of-range fields over, so 31 April becomes 1 May.
int64_t SecondsOfWall(const SYSTEMTIME& wall) {
    struct tm tmv {};
    tmv.tm_year = wall.wYear - 1900;
    tmv.tm_mon = wall.wMonth - 1;
    tmv.tm_mday = wall.wDay;
    tmv.tm_hour = wall.wHour;
    tmv.tm_min = wall.wMinute;
    tmv.tm_sec = wall.wSecond;
    return static_cast<int64_t>(timegm(&tmv)) - kExchangeZoneOffset;
}

}  // namespace snapshottext
