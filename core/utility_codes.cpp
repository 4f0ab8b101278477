// Trading codes: book, market and order types, their letters and abbreviations, status texts,
// instrument groups and contract texts.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/utility.h"
#include "session/appsession.h"

int CUtility::GetBookTypeOfName(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> guard(m_mapLock);
    const auto it = m_mapBookTypeNames.find(name);
    return it == m_mapBookTypeNames.end() ? 0 : it->second;
}

int CUtility::GetMarketTypeOfBook(int bookType) {
    switch (bookType) {
    case 0: case 1: case 2: case 3: case 4: return 1;
    case 5: return 2;
    case 6: return 3;
    case 7: return 4;
    default: return 0;
    }
}

namespace {
constexpr const char* kMarketTypeLetters[] = {"N", "O", "D", "A", "S", "T", "C"};
}

std::string CUtility::GetMarketTypeLetter(int marketType) {
    if (marketType < 1 || marketType > 7) return {};
    return kMarketTypeLetters[marketType - 1];
}

int CUtility::GetMarketTypeFromLetter(const std::string& letter) {
    for (int i = 0; i < 7; ++i)
        if (letter == kMarketTypeLetters[i]) return i + 1;
    return -1;
}

int CUtility::GetBookTypeFromMarketText(const std::string& text) {
    if (text == "ALL" || text == "L") return 9;
    if (text == "NORMAL" || text == "N") return 1;
    if (text == "ODDLOT" || text == "O") return 5;
    if (text == "RETDEBT" || text == "D") return 6;
    if (text == "AUCTION" || text == "A") return 7;
    return -1;
}

void CUtility::GetOrderTypeAbbreviation(int bookType, int flag, char* buffer) {
    if (!buffer) return;
    const char* text = nullptr;
    switch (bookType) {
    case 1: text = "RL"; break;
    case 2: text = "ST"; break;
    case 3: text = (flag == 1) ? "MT" : "SL"; break;
    case 4: text = "NT"; break;
    case 5: text = "OL"; break;
    case 6: text = "RD"; break;
    case 7: text = "AU"; break;
    default: return;
    }
    std::memcpy(buffer, text, 3);
}

void CUtility::GetBookTypeAbbreviation(int bookType, char* buffer) {
    if (!buffer) return;
    const char* text = nullptr;
    switch (bookType) {
    case 1: text = "RL"; break;
    case 2: text = "ST"; break;
    case 5: text = "OL"; break;
    case 6: text = "RD"; break;
    case 7: text = "AU"; break;
    default:
        // Any other code keeps at most what the buffer already held in its first 4 characters.
        if (std::strlen(buffer) > 4) buffer[4] = '\0';
        return;
    }
    std::memcpy(buffer, text, 3);
}

char CUtility::TypeCodeToLetter(int code) {
    switch (code) {
    case 1: case 2: return 'P';
    case 3: return 'C';
    case 4: return 'S';
    case 5: return 'M';
    case 6: return 'F';
    case 7: return 'X';
    default: return ' ';
    }
}

std::string CUtility::GetNorDirPvrText(int code) {
    switch (code) {
    case 1: return "NOR";
    case 2: return "DIR";
    case 3: return "PVR";
    default: return {};
    }
}

int CUtility::GetNorDirPvrCode(const std::string& text) {
    if (text == "NOR") return 1;
    if (text == "DIR") return 2;
    if (text == "PVR") return 3;
    return 0;
}

void CUtility::GetFilterLetter(char* buffer, int code, int mode) {
    if (!buffer) return;
    const char* text = "";
    if (mode == 1) {
        switch (code) {
        case 1: text = "P"; break;
        case 2: text = "O"; break;
        case 3: text = "S"; break;
        case 4: text = "X"; break;
        default: break;
        }
    } else if (mode == 0) {
        switch (code) {
        case 1: case 4: text = "P"; break;
        case 3: text = "S"; break;
        default: break;
        }
    }
    std::snprintf(buffer, 14, "%.13s", text);
}

std::string CUtility::GetBocColText(int16_t code, const std::string& text) {
    switch (code) {
    case 0: return text;
    case 1: return "COL";
    case 2: return "BOC";
    case 3: return "BOC-COL";
    default: return {};
    }
}

std::string CUtility::GetUploadStatusText(int code) {
    static const char* const kTexts[] = {
        "",
        "Failed to load file.",
        "Failed to write to file.",
        "Failed to set timer.",
        "Upload process finished. See file for details.",
        "Upload process stopped. See file for details.",
        "Request sent to host.",
        "Waiting for response.",
        "lines processed.",
        "Loading file.",
        "Writing file.",
        "Please wait.",
        "Feature not available for this market.",
        "Upload process finished. Failed to write to file.",
        "Bulk uploading not allowed.",
        "Filename not specified.",
        "Only .txt or .csv are allowed to upload.",
        "Only .txt or .doc are allowed to upload.",
        "Only .txt are allowed to upload.",
        "Only .csv are allowed to upload.",
    };
    if (code < 1 || code >= static_cast<int>(std::size(kTexts))) return {};
    return kTexts[code];
}

int CUtility::IsUnlistedInstrumentName(const std::string& name) {
    static const char* const kNames[] = {"INSTRA", "INSTRB", "INSTRC", "INSTRD", "INSTRE", "INSTRF", "INSTRG"};
    for (const char* n : kNames)
        if (name == n) return 0;
    return 1;
}

int16_t CUtility::LookupInstrumentNumber(const std::string& instrumentName) {
    if (!SessionExists()) return -1;
    const auto& index = gApp.m_InstrumentIndex;
    const auto it = index.find(instrumentName);
    return it == index.end() ? int16_t(-1) : it->second;
}

std::string CUtility::BuildContractText(const std::string& instrument, const std::string& symbol, int32_t expiry,
                                        int32_t strike, const std::string& optionType) const {
    char date[16] = {};
    FormatDateTime(expiry, date, nullptr);
    const size_t len = std::strlen(date);
    std::string text = instrument + symbol + (len > 7 ? std::string(date + len - 7) : std::string(date));
    if (instrument.compare(0, 3, "FUT") != 0) {
        std::string format;
        BuildFloatFormat(format, 7, GetSymbolPrecision(symbol), FALSE);
        char buf[400];
        std::snprintf(buf, sizeof buf, format.c_str(), strike / 100.0);
        text += buf;
        text += optionType;
    }
    return text;
}

int CUtility::FormatInstrumentAndSymbol(const char* area, char* out) {
    if (!out) return 0;
    int pos = 0;
    if (area) {
        for (int i = 0; i < 6 && area[i] != ' ' && area[i] != '\0'; ++i) out[pos++] = area[i];
        out[pos++] = ' ';
        for (int i = 6; i < 16 && area[i] != ' ' && area[i] != '\0'; ++i) out[pos++] = area[i];
    }
    while (pos < 17) out[pos++] = ' ';
    out[pos] = '\0';
    return pos;
}

std::string CUtility::LookupSymbolText(const std::string& symbol) const {
    if (symbol.empty()) return {};
    std::lock_guard<std::recursive_mutex> guard(m_mapLock);
    const auto it = m_mapSymbolExpiry.find(symbol);
    return it == m_mapSymbolExpiry.end() ? std::string() : it->second;
}
