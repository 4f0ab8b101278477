// The pieces every backup line is made of: fields joined by ",", padded to their widths, never
// cut; numbers, prices and dates in the lines' own formats.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "backup/onlinebackup.h"
#include "core/utility.h"
#include "ldb/records.h"
#include "session/appsession.h"

namespace backuplines {

// Fields joined by ","; a field never loses characters to its width. A line is built in one
// string: a backup writes tens of thousands of them.
class CBackupLine {
public:
    CBackupLine() { m_text.reserve(kLineReserve); }
    CBackupLine& Bare(std::string_view value) {
        m_text.append(value);
        m_text += ',';
        return *this;
    }
    CBackupLine& Left(std::string_view value, int width) {
        m_text.append(value);
        Blanks(width - static_cast<int>(value.size()));
        m_text += ',';
        return *this;
    }
    CBackupLine& Right(std::string_view value, int width) {
        Blanks(width - static_cast<int>(value.size()));
        return Bare(value);
    }
    // The last field: no comma after it.
    std::string End() {
        if (!m_text.empty() && m_text.back() == ',') m_text.pop_back();
        m_text += '\n';
        return std::move(m_text);
    }

private:
    static constexpr size_t kLineReserve = 512;  // the longest line, an order's, is about 330
    void Blanks(int n) {
        if (n > 0) m_text.append(static_cast<size_t>(n), ' ');
    }
    std::string m_text;
};

inline std::string BackupNumber(long long value) { return std::to_string(value); }

// No logon has completed: the terminal awaits one (the logon window stays built while a session
// runs, so its flag cannot tell).
inline bool BackupAwaitingLogon() { return gApp.m_bLoggedOn == 0; }

// "%16.0f": a whole number's digits as an integer's (an order number is one), else to_chars,
// which gives printf's digits.
inline std::string BackupOrderNumber(double number) {
    char text[400];
    constexpr double kWholeExact = 9007199254740992.0;  // 2^53: every whole double below is exact
    const bool whole = std::fabs(number) < kWholeExact && number == std::trunc(number) &&
                       !(number == 0 && std::signbit(number));
    const auto [end, ec] = whole ? std::to_chars(text, text + sizeof text, static_cast<int64_t>(number))
                                 : std::to_chars(text, text + sizeof text, number, std::chars_format::fixed, 0);
    if (ec != std::errc{}) {
        std::snprintf(text, sizeof text, "%16.0f", number);
        return text;
    }
    const size_t length = static_cast<size_t>(end - text);
    std::string out(length < 16 ? 16 - length : 0, ' ');
    return out.append(text, length);
}

// The lines' "%W.Df" (width 7 when force7; -1 decimals is printf's 6).
inline std::string BackupPrice(double value, int width, int decimals, bool force7) {
    char text[400];
    if (CUtility::FormatFixed(value, force7 ? 7 : width, decimals, text) >= 0) return text;
    std::string format;
    BuildFloatFormat(format, width, decimals, force7 ? TRUE : FALSE);
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

// Two digits of a value under 100, as "%02d" writes it.
inline char* BackupTwoDigits(char* out, int value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

// "DDMMMYYYY" of exchange seconds, as CUtility::FormatDateTime writes the date.
inline std::string BackupDate(int32_t seconds) {
    int year, yy, month, day, hour, minute, second, zero;
    CUtility::SplitExchangeSeconds(seconds, &year, &yy, &month, &day, &hour, &minute, &second, &zero);
    if (year < 1000 || year > 9999) {
        char date[16] = {};
        CUtility::FormatDateTime(seconds, date, nullptr);
        return date;
    }
    char text[9];
    char* p = BackupTwoDigits(text, day);
    std::memcpy(p, CUtility::MonthAbbrevText(month), 3);
    std::to_chars(p + 3, p + 7, year);
    return std::string(text, sizeof text);
}

// "Nil" for 0, else "DD MMM YYYY HH:MM:SS".
inline std::string BackupDateTimeOrNil(int32_t seconds) {
    if (seconds == 0) return "Nil";
    int year, yy, month, day, hour, minute, second, zero;
    CUtility::SplitExchangeSeconds(seconds, &year, &yy, &month, &day, &hour, &minute, &second, &zero);
    if (year < 1000 || year > 9999) {
        char date[16] = {};
        char time[16] = {};
        CUtility::FormatDateTimeShort(seconds, date, time, TRUE);
        return std::string(date) + " " + time;
    }
    char text[20];
    char* p = BackupTwoDigits(text, day);
    *p++ = ' ';
    std::memcpy(p, CUtility::MonthAbbrevText(month), 3);
    p[3] = ' ';
    p = std::to_chars(p + 4, p + 8, year).ptr;
    *p++ = ' ';
    p = BackupTwoDigits(p, hour);
    *p++ = ':';
    p = BackupTwoDigits(p, minute);
    *p++ = ':';
    BackupTwoDigits(p, second);
    return std::string(text, sizeof text);
}

inline std::string NilWhenEmpty(const std::string& text) { return text.empty() ? "Nil" : text; }

// A code written as a character: a NUL becomes a blank, so no line carries a NUL byte.
inline std::string BackupChar(char c) { return std::string(1, c == '\0' ? ' ' : c); }

// "RL ", "ST ", "MT "/"SL ", "NT ", and for the auction market "AU "; "" for other books.
inline std::string BackupBookName(int book, int mitType, bool auction) {
    switch (book) {
    case 1: return "RL ";
    case 2: return "ST ";
    case 3: return mitType == 1 ? "MT " : "SL ";
    case 4: return "NT ";
    case 7: return auction ? "AU " : "";
    default: return "";
    }
}

inline bool BackupIsFuture(const std::string& instrument) { return instrument.compare(0, 3, "FUT") == 0; }

// A contract's key in the master: a future has strike -1 and option type "XX"; level 99.
inline ldb_contract_key BackupContractKey(const std::string& instrument, const std::string& symbol,
                                          const char* series, int32_t expiry, int32_t strike,
                                          const std::string& optionType, bool future) {
    ldb_contract_key key{};
    SetBackupText(key.cInstrumentName, instrument);
    SetBackupText(key.cSymbol, symbol);
    SetBackupText(key.cSeries, series);
    key.lExpiryDate = expiry;
    key.lStrikePrice = future ? -1 : strike;
    SetBackupText(key.cOptionType, future ? std::string("XX") : optionType);
    key.iCALevel = 99;
    return key;
}

}  // namespace backuplines
