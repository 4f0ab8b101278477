/*
 * Keeps alerts on disk as plain record images, decodes market-by-price messages into host-order
 * records and tests one alert against one record. A message goes through ReadMbpRecords, and a
 * record from it goes with an alert to ConditionText, whose empty answer means no hit;
 * ContractText and SeverityLook supply the rest of the pop-up. Nothing is remembered between
 * calls, so the alerts and the matching of tokens and markets stay with the caller.
 */
#include "messages/alert.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/utility.h"
#include "core/wire.h"

namespace alerts {

const char* const kAlertTypeTexts[kAlertTypeCount] = {
    "LTP >= Trigger Price",
    "LTP >= % of Trigger Price",
    "LTP <= Trigger Price",
    "LTP <= % of Trigger Price",
    "Traded Quantity >= Trigger Quantity",
    "Traded Quantity >= % of Trigger Quantity",
};
const char* const kSeverityTexts[3] = {"HIGH", "MEDIUM", "LOW"};

namespace {

constexpr int kMbpCountOffset = 40;
constexpr int kMbpRecordsOffset = 42;
// Full record sizes, used as the stride from one record to the next; the decoder reads just the
// first 14 bytes of the smaller record and the first 16 of the larger.
constexpr int kMbpRecordSizeCM = 192;
constexpr int kMbpRecordSizeFO = 214;

}  // namespace

std::string FieldText(const char* field, size_t size) {
    // A field filled to its last byte has no NUL, so the search for one is bounded by the field's
    // size.
    std::string s(field, strnlen(field, size));
    CUtility::TrimRightString(s);
    return s;
}

int AlertMarket(const ALERT& alert, int fileMarket) {
    // Stored 1 and 2 mean market 0 and 1; 0 or a stray value falls back to the file's market.
    if (alert.lMarketPlusOne == 1 || alert.lMarketPlusOne == 2) return alert.lMarketPlusOne - 1;
    return fileMarket;
}

// A market other than 1 is stored as market 0, so the result is not mistaken for an old record's
// 0.
void SetAlertMarket(ALERT& alert, int market) { alert.lMarketPlusOne = market == 1 ? 2 : 1; }

int32_t PriceToHundredths(double price) {
    const double h = std::round(price * 100.0);
    // Written as a negated range test so that NaN fails it too. Such values give 0, since
    // converting a double outside the int32 range is undefined.
    if (!(h > -2147483648.0 && h < 2147483647.0)) return 0;
    return static_cast<int32_t>(h);
}

bool ReadAlertFile(const std::string& localPath, std::vector<ALERT>& out, bool* missing) {
    // Emptied before the open, so a failed read leaves no alerts of an earlier call. An existing
    // empty file answers true with no alerts.
    out.clear();
    if (missing) *missing = false;
    std::ifstream in(localPath, std::ios::binary);
    if (!in) {
        std::error_code ec;
        if (missing) *missing = !std::filesystem::exists(localPath, ec);
        return false;
    }
    while (out.size() < static_cast<size_t>(kMaxAlerts)) {
        ALERT a;
        // The bytes land directly in the struct, which works because the header pins its size and
        // offsets. Field values are not range-checked here.
        in.read(reinterpret_cast<char*>(&a), sizeof a);
        // A piece shorter than a record (a write cut short) is not taken as an alert.
        if (in.gcount() != static_cast<std::streamsize>(sizeof a)) break;
        out.push_back(a);
    }
    return true;
}

bool WriteAlertFile(const std::string& localPath, const std::vector<ALERT>& alerts) {
    if (localPath.empty()) return false;
    std::ofstream outFile(localPath, std::ios::binary | std::ios::trunc);
    if (!outFile) return false;
    for (const ALERT& a : alerts) {
        // Padding is cleared in a copy, as the caller's alerts are const; equal alerts thus give
        // equal bytes in the file.
        ALERT image = a;
        std::memset(image.cPad1, 0, sizeof image.cPad1);
        std::memset(image.cPad2, 0, sizeof image.cPad2);
        std::memset(image.cPad3, 0, sizeof image.cPad3);
        std::memset(image.cPad4, 0, sizeof image.cPad4);
        outFile.write(reinterpret_cast<const char*>(&image), sizeof image);
    }
    // Buffered bytes are pushed out here so that a failed write shows in the stream state returned
    // next.
    outFile.flush();
    return static_cast<bool>(outFile);
}

std::vector<MBP_RECORD> ReadMbpRecords(const uint8_t* msg, int length, int market) {
    std::vector<MBP_RECORD> out;
    if (msg == nullptr || (market != 0 && market != 1) || length < kMbpRecordsOffset) return out;
    // The count is signed: a negative one runs the loop zero times.
    const int count = static_cast<int16_t>(ReadBE16(msg + kMbpCountOffset));
    const int size = market == 0 ? kMbpRecordSizeCM : kMbpRecordSizeFO;
    for (int r = 0; r < count; ++r) {
        const int at = kMbpRecordsOffset + r * size;
        // With market 0 and length 300 the first record ends at 234 and is taken; the second would
        // end at 426, so reading stops.
        if (at + size > length) break;
        const uint8_t* p = msg + at;
        MBP_RECORD rec;
        if (market == 0) {
            // The token is two bytes here and four in market 1, which moves the fields after it by
            // two.
            rec.lToken = static_cast<int16_t>(ReadBE16(p));
            rec.iMarketType = static_cast<int16_t>(ReadBE16(p + 2));
            rec.lTradedQuantity = static_cast<int32_t>(ReadBE32(p + 6));
            rec.lLastTradedPrice = static_cast<int32_t>(ReadBE32(p + 10));
        } else {
            rec.lToken = static_cast<int32_t>(ReadBE32(p));
            rec.iMarketType = static_cast<int16_t>(ReadBE16(p + 4));
            rec.lTradedQuantity = static_cast<int32_t>(ReadBE32(p + 8));
            rec.lLastTradedPrice = static_cast<int32_t>(ReadBE32(p + 12));
        }
        out.push_back(rec);
    }
    return out;
}

std::string ContractText(const ldb_security_info& sec, const ALERT& alert) {
    const std::string instrument = FieldText(sec.cInstrumentName, sizeof sec.cInstrumentName);
    std::string text = CUtility::GetMarketTypeLetter(alert.iMarketType) + " " + instrument + " " +
                       FieldText(sec.cSymbol, sizeof sec.cSymbol) + " ";
    if (IsCashToken(alert.lToken)) return text + FieldText(sec.cSeries, sizeof sec.cSeries);
    char date[10] = {};
    CUtility::FormatDateTime(sec.lExpiryDate, date, nullptr);
    text += date;
    // A strike of 12550 is written as 125.50, padded to seven places; instruments starting with
    // FUT have none.
    if (instrument.compare(0, 3, "FUT") != 0) text += FormatText(" %7.2f ", sec.lStrikePrice / 100.0);
    const std::string option = FieldText(sec.cOptionType, sizeof sec.cOptionType);
    if (option != "XX") text += option;
    return text;
}

std::string ConditionText(const ALERT& alert, const MBP_RECORD& record) {
    const double ltp = record.lLastTradedPrice / 100.0;
    const double trigger = alert.lTriggerValue / 100.0;
    // Still in the trigger's own unit: 50 % of a trigger of 20000 (200.00) is 10000, compared
    // directly with the raw price or quantity. The divided values above serve the texts alone.
    // Token, market type and the enabled flag are not tested here.
    const double share = alert.dPercentage / 100.0 * alert.lTriggerValue;
    const bool cash = IsCashToken(alert.lToken);
    switch (alert.iAlertType) {
    case kAlertLtpAtOrAbove:
        // Equality counts as a hit, although the text says "exceeded".
        if (record.lLastTradedPrice < alert.lTriggerValue) return {};
        return cash ? FormatText("\n\nLTP (%.2f) exceeded Trigger Price (%.2f)", ltp, trigger)
                    : FormatText("\n\nLTP (%7.2f) exceeded Trigger Price (%7.2f)", ltp, trigger);
    case kAlertLtpPercentAbove:
        // The negated comparison turns a NaN percentage into no hit.
        if (!(record.lLastTradedPrice >= share)) return {};
        return cash ? FormatText("\n\nLTP (%.2f) exceeded %.2f%% of Trigger Price (%.2f)", ltp, alert.dPercentage, trigger)
                    : FormatText("\n\nLTP (%7.2f) exceeded %.2f%% of Trigger Price (%7.2f)", ltp, alert.dPercentage,
                             trigger);
    case kAlertLtpAtOrBelow:
        if (record.lLastTradedPrice > alert.lTriggerValue) return {};
        return cash ? FormatText("\n\nLTP (%.2f) fell below Trigger Price (%.2f)", ltp, trigger)
                    : FormatText("\n\nLTP (%7.2f) fell below Trigger Price (%7.2f)", ltp, trigger);
    case kAlertLtpPercentBelow:
        if (!(record.lLastTradedPrice <= share)) return {};
        return cash ? FormatText("\n\nLTP (%.2f) fell below %.2f%% of Trigger Price (%.2f)", ltp, alert.dPercentage,
                             trigger)
                    : FormatText("\n\nLTP (%7.2f) fell below %.2f%% of Trigger Price (%7.2f)", ltp, alert.dPercentage,
                             trigger);
    case kAlertQtyAtOrAbove:
        if (record.lTradedQuantity < alert.lTriggerValue) return {};
        return FormatText("\n\nTraded Quantity (%ld) exceeded Trigger Quantity (%ld)", static_cast<long>(record.lTradedQuantity),
                      static_cast<long>(alert.lTriggerValue));
    case kAlertQtyPercent:
        if (!(record.lTradedQuantity >= share)) return {};
        return FormatText("\n\nTraded Quantity (%ld) exceeded %.2f%% of Trigger Quantity (%ld)",
                      static_cast<long>(record.lTradedQuantity), alert.dPercentage,
                      static_cast<long>(alert.lTriggerValue));
    default:
        return {};
    }
}

SEVERITY_LOOK SeverityLook(int severity) {
    // COLORREF holds blue, green, red from the high byte down: severity 0 is yellow on red, 1 cyan
    // on blue, 2 yellow on green. An unknown severity still gets a look, while SeverityText leaves
    // it blank.
    switch (severity) {
    case 0: return {0x0000FFFF, 0x000000FF, "\\Sound\\high.wav"};
    case 1: return {0x00FFFF00, 0x00FF0000, "\\Sound\\medium.wav"};
    case 2: return {0x0000FFFF, 0x001E9B00, "\\Sound\\low.wav"};
    default: return {0x0000FF00, 0x0000FFFF, "\\Sound\\low.wav"};
    }
}

std::string SeverityText(int severity) {
    return severity >= 0 && severity < 3 ? kSeverityTexts[severity] : std::string();
}

}  // namespace alerts
