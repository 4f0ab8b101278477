// An order record's entry as the derivatives report reads it, and the comma-separated data line of
// the report's data files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t kOrderEntrySize = 166;
inline constexpr size_t kSpreadOrderEntrySize = 200;

// One leg's contract and its open/close and cover flags as sent.
struct ReportOrderLeg {
    std::string instrument;  // 6
    std::string symbol;      // 10
    int32_t expiry = 0;
    int32_t strike = 0;      // -1: none
    std::string optionType;  // 2, "XX": none
    uint8_t openClose = ' ';
    uint8_t cover = ' ';

    std::string ExpiryText() const;
    // "-0.01" for a contract without a strike.
    std::string StrikeText() const;
    // "OPEN", "CLOSE" or "" for neither.
    std::string OpenCloseText() const;
    std::string CoverText() const;
};

// The entry's fields in host order; its texts with control bytes blanked.
struct ReportOrderEntry {
    ReportOrderLeg leg[2];
    int16_t bookType = 0;
    double orderNumber = 0;
    int32_t volume = 0;
    int32_t balance = 0;
    int32_t disclosed = 0;
    int32_t disclosedRemaining = 0;
    int32_t price = 0;
    int32_t trigger = 0;
    int32_t minFill = 0;
    int32_t goodTill = 0;
    std::string account;      // 10
    std::string remarks;      // 24
    std::string participant;  // 12
    int32_t entryTime = 0;
    std::string userText;     // 26
    int32_t userId = 0;
    int16_t buySell = 0;
    int16_t activity = 0;
    int16_t proClient = 0;
    int32_t modifiedBy = 0;
    uint8_t modifierFlags = 0;
    uint8_t terms[2] = {};    // as they stand on the wire
    int32_t priceDifference = 0;
};

// The entry at `entry` (166 bytes, 200 for a spread order).
ReportOrderEntry ReadOrderEntry(const uint8_t* entry, bool spread);

// A data file's line: each field copied at the current position, the position moved on by the
// field's width and a "," put there; a longer text is cut by the "," that follows it.
class ReportDataLine {
public:
    void Field(const std::string& text, size_t width);
    // A field left blank together with its ",".
    void Blank(size_t width);
    // A field as wide as its text.
    void Own(const std::string& text);
    // The last field (no ",") and the line end: the whole line.
    std::string Last(const std::string& text);

private:
    void Put(const std::string& text);
    std::string m_Buffer;
    size_t m_nAt = 0;
};
