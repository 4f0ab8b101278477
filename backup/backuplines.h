// The pieces every backup line is made of: fields joined by ",", padded to their widths, never
// cut; numbers, prices and dates in the lines' own formats.
#pragma once

#include <cstdio>
#include <string>

#include "backup/onlinebackup.h"
#include "core/utility.h"
#include "ldb/records.h"
#include "session/appsession.h"
#include <cstring>

namespace backuplines {

// Fields joined by ","; a field never loses characters to its width.
class CBackupLine {
public:
    CBackupLine& Bare(const std::string& value) {
        m_text += value;
        m_text += ',';
        return *this;
    }
    CBackupLine& Left(const std::string& value, int width) {
        std::string blanks;
        return Bare(value + CMktOnlineBackup::MakeBlanks(blanks, width - static_cast<int>(value.size())));
    }
    CBackupLine& Right(const std::string& value, int width) {
        std::string blanks;
        return Bare(CMktOnlineBackup::MakeBlanks(blanks, width - static_cast<int>(value.size())) + value);
    }
    // The last field: no comma after it.
    std::string End() {
        if (!m_text.empty() && m_text.back() == ',') m_text.pop_back();
        return m_text + "\n";
    }

private:
    std::string m_text;
};

inline std::string BackupNumber(long long value) { return std::to_string(value); }

// No logon has completed: the terminal awaits one (the logon window stays built while a session
// runs, so its flag cannot tell).
inline bool BackupAwaitingLogon() { return gApp.m_bLoggedOn == 0; }

inline std::string BackupOrderNumber(double number) {
    char text[64];
    std::snprintf(text, sizeof text, "%16.0f", number);
    return text;
}

inline std::string BackupPrice(double value, int width, int decimals, bool force7) {
    std::string format;
    BuildFloatFormat(format, width, decimals, force7 ? TRUE : FALSE);
    char text[400];
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

inline std::string BackupDate(int32_t seconds) {
    char date[16] = {};
    CUtility::FormatDateTime(seconds, date, nullptr);
    return date;
}

// "Nil" for 0, else "DD MMM YYYY HH:MM:SS".
inline std::string BackupDateTimeOrNil(int32_t seconds) {
    if (seconds == 0) return "Nil";
    char date[16] = {};
    char time[16] = {};
    CUtility::FormatDateTimeShort(seconds, date, time, TRUE);
    return std::string(date) + " " + time;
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
