// Price and quantity alerts: the alert record, which is also its 48-byte image in "Alerts.dat",
// the file's reader and writer, and the test of one alert against one market-by-price record
// (7208) with the texts and colours of its pop-up. No window here: the alert dialog
// (messages/alertconfigdlg.h) owns the alerts and raises them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ldb/records.h"
#include "platform/wintypes.h"

// One configured alert, as kept in memory and written to the file (little-endian, padding zero).
struct ALERT {
    int16_t iMarketType = -1;  // market-type code; -1 when none was chosen (never matches)
    char cPad1[2] = {};
    int32_t lToken = 0;
    int32_t bEnabled = 0;
    int16_t iAlertType = 0;  // kAlertLtpAtOrAbove .. kAlertQtyPercent
    char cPad2[2] = {};
    double dPercentage = 0;  // percentage types: 5 means 5 %
    int32_t lTriggerValue = 0;  // price types: hundredths; quantity types: the quantity
    int16_t iSeverity = 0;      // 0 HIGH, 1 MEDIUM, 2 LOW
    char cPad3[2] = {};
    int32_t bWarningSound = 0;
    int32_t bOneTime = 0;
    int16_t iAutoCloseSeconds = 0;  // 0: the pop-up stays until closed
    char cPad4[2] = {};
    // The market the alert was defined on, plus one, so that it fires only on that market's
    // broadcast; 0 in files written before the market was kept: such an alert belongs to the
    // market whose user folder the file was read from.
    int32_t lMarketPlusOne = 0;
};
static_assert(sizeof(ALERT) == 48);
static_assert(offsetof(ALERT, lToken) == 4);
static_assert(offsetof(ALERT, bEnabled) == 8);
static_assert(offsetof(ALERT, iAlertType) == 12);
static_assert(offsetof(ALERT, dPercentage) == 16);
static_assert(offsetof(ALERT, lTriggerValue) == 24);
static_assert(offsetof(ALERT, iSeverity) == 28);
static_assert(offsetof(ALERT, bWarningSound) == 32);
static_assert(offsetof(ALERT, bOneTime) == 36);
static_assert(offsetof(ALERT, iAutoCloseSeconds) == 40);
static_assert(offsetof(ALERT, lMarketPlusOne) == 44);

inline constexpr int kAlertLtpAtOrAbove = 0;
inline constexpr int kAlertLtpPercentAbove = 1;
inline constexpr int kAlertLtpAtOrBelow = 2;
inline constexpr int kAlertLtpPercentBelow = 3;
inline constexpr int kAlertQtyAtOrAbove = 4;
inline constexpr int kAlertQtyPercent = 5;
inline constexpr int kAlertTypeCount = 6;

inline constexpr int kMaxAlerts = 50;
inline constexpr int kMaxEnabledAlerts = 10;
inline constexpr size_t kAlertRecordSize = sizeof(ALERT);

namespace alerts {

// The texts of the alert types (combo order = type) and of the severities.
extern const char* const kAlertTypeTexts[kAlertTypeCount];
extern const char* const kSeverityTexts[3];

inline bool IsPercentageType(int type) { return type % 2 == 1; }
inline bool IsQuantityType(int type) { return type > kAlertLtpPercentBelow; }
// Contracts with a token up to 1000 are cash contracts, the others derivatives.
inline bool IsCashToken(int32_t token) { return token <= 1000; }

// printf into a string (the texts here are short).
template <typename... Args>
std::string FormatText(const char* format, Args... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}
// A fixed text field of a record, cut at its NUL and its trailing blanks.
std::string FieldText(const char* field, size_t size);

// The alert's market (0 or 1); fileMarket for an alert of an older file.
int AlertMarket(const ALERT& alert, int fileMarket);
void SetAlertMarket(ALERT& alert, int market);

// A typed trigger price in hundredths, rounded to the nearest (2.01 gives 201, not 200).
int32_t PriceToHundredths(double price);

// Reads at most kMaxAlerts whole records; a trailing piece shorter than a record is no record.
// Answers whether the file could be opened; missing is set when it does not exist.
bool ReadAlertFile(const std::string& localPath, std::vector<ALERT>& out, bool* missing);
// Writes every alert, replacing the file; false when it cannot be written.
bool WriteAlertFile(const std::string& localPath, const std::vector<ALERT>& alerts);

// One record of a market-by-price broadcast as the alerts read it, in host order.
struct MBP_RECORD {
    int32_t lToken = 0;
    int16_t iMarketType = 0;
    int32_t lTradedQuantity = 0;
    int32_t lLastTradedPrice = 0;  // hundredths
};
// The records of a 7208 of market 0 (192-byte records, 16-bit token) or 1 (214 bytes): only those
// the message holds whole within length; nothing for another market.
std::vector<MBP_RECORD> ReadMbpRecords(const uint8_t* msg, int length, int market);

// The contract part of an alert's text, from its security record.
std::string ContractText(const ldb_security_info& sec, const ALERT& alert);
// When the alert's condition holds for the record, its condition text; else empty.
std::string ConditionText(const ALERT& alert, const MBP_RECORD& record);

// Colours (COLORREF) and sound name of a severity.
struct SEVERITY_LOOK {
    COLORREF crText;
    COLORREF crBack;
    const char* sound;  // relative to the data folder
};
SEVERITY_LOOK SeverityLook(int severity);
// The severity's text, empty for an unknown one.
std::string SeverityText(int severity);

}  // namespace alerts
