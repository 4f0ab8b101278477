// Trading codes: book, market and order types, their letters and abbreviations, status texts,
// instrument groups and contract texts.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "session/appsession.h"

// An unknown name gives 0. GetMarketTypeOfBook takes 0 as a book of market type 1, so test for 0
// before passing the answer on.
int CUtility::GetBookTypeOfName(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> guard(m_mapLock);
    const auto it = m_mapBookTypeNames.find(name);
    return it == m_mapBookTypeNames.end() ? 0 : it->second;
}

// Books 0 to 4 share market type 1; 5, 6 and 7 have types 2, 3 and 4. Here 0 means no market.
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
// The position is the code less one: "N" is market type 1 and "C" is 7. Reordering changes both
// lookups below.
constexpr const char* kMarketTypeLetters[] = {"N", "O", "D", "A", "S", "T", "C"};
}

std::string CUtility::GetMarketTypeLetter(int marketType) {
    if (marketType < 1 || marketType > 7) return {};
    return kMarketTypeLetters[marketType - 1];
}

// Inverse of GetMarketTypeLetter, except that an unknown letter gives -1 and not 0. The match is
// exact, so lower case is not found.
int CUtility::GetMarketTypeFromLetter(const std::string& letter) {
    for (int i = 0; i < 7; ++i)
        if (letter == kMarketTypeLetters[i]) return i + 1;
    return -1;
}

// Answers book types, not market types: "O" gives 5 here but 2 from GetMarketTypeFromLetter. The 9
// for all markets is no book that GetMarketTypeOfBook knows.
int CUtility::GetBookTypeFromMarketText(const std::string& text) {
    if (text == "ALL" || text == "L") return 9;
    if (text == "NORMAL" || text == "N") return 1;
    if (text == "ODDLOT" || text == "O") return 5;
    if (text == "RETDEBT" || text == "D") return 6;
    if (text == "AUCTION" || text == "A") return 7;
    return -1;
}

namespace {
// The two letters of the book types that order types and book types name alike; null for others.
const char* BookTypeLetters(int bookType) {
    // Books 3 and 4 are left out on purpose: GetOrderTypeAbbreviation names them itself, while
    // GetBookTypeAbbreviation treats them like any unknown code.
    switch (bookType) {
    case 1: return "RL";
    case 2: return "ST";
    case 5: return "OL";
    case 6: return "RD";
    case 7: return "AU";
    default: return nullptr;
    }
}
}  // namespace

// Book 3 depends on the flag: 1 gives "MT", anything else "SL". For an unknown book the buffer is
// left as it was, so the caller should set it beforehand.
void CUtility::GetOrderTypeAbbreviation(int bookType, int flag, char* buffer) {
    if (!buffer) return;
    const char* text = bookType == 3 ? (flag == 1 ? "MT" : "SL") : bookType == 4 ? "NT" : BookTypeLetters(bookType);
    if (text == nullptr) return;
    // Three bytes are the two letters and the ending zero, so the buffer needs room for at least
    // 3.
    std::memcpy(buffer, text, 3);
}

// The buffer must already hold a zero-terminated text, because for codes without letters its
// length is measured and the text cut.
void CUtility::GetBookTypeAbbreviation(int bookType, char* buffer) {
    if (!buffer) return;
    const char* text = BookTypeLetters(bookType);
    if (text == nullptr) {
        // Any other code keeps at most what the buffer already held in its first 4 characters.
        if (std::strlen(buffer) > 4) buffer[4] = '\0';
        return;
    }
    std::memcpy(buffer, text, 3);
}

// Codes 1 and 2 share 'P', so a letter cannot be turned back into its code. Unknown codes give a
// blank, not a zero character.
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

// Inverse of GetNorDirPvrText; 0 stands for any other text, and that method turns 0 into an empty
// text.
int CUtility::GetNorDirPvrCode(const std::string& text) {
    if (text == "NOR") return 1;
    if (text == "DIR") return 2;
    if (text == "PVR") return 3;
    return 0;
}

// The same code can differ by mode: 4 is "X" in mode 1 but "P" in mode 0, and 2 has a letter in
// mode 1 alone. Other modes and codes give an empty text.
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
    // Written on every path past the null check, so old contents do not survive an unknown code.
    // The bound expects a buffer of 14 bytes.
    std::snprintf(buffer, 14, "%.13s", text);
}

// Code 0 hands back the caller's own text; 3 is the combination of 1 and 2.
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
    // The code is the index, so new texts belong at the end; inserting one shifts the meaning of
    // the codes after it. The empty first entry keeps code 1 at index 1.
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
    // Valid codes run from 1 to 19. The size is cast to int so that the comparison stays signed.
    if (code < 1 || code >= static_cast<int>(std::size(kTexts))) return {};
    return kTexts[code];
}

// The sense is inverted: a name in the list answers 0, every other name, the empty one included,
// answers 1.
int CUtility::IsUnlistedInstrumentName(const std::string& name) {
    static const char* const kNames[] = {"INSTRA", "INSTRB", "INSTRC", "INSTRD", "INSTRE", "INSTRF", "INSTRG"};
    for (const char* n : kNames)
        if (name == n) return 0;
    return 1;
}

// Answers from the index held in memory, where GetInstrumentNumber reads the database. No session
// and an unknown name both give -1.
int16_t CUtility::LookupInstrumentNumber(const std::string& instrumentName) {
    if (!SessionExists()) return -1;
    const auto& index = gApp.m_InstrumentIndex;
    const auto it = index.find(instrumentName);
    return it == index.end() ? int16_t(-1) : it->second;
}

std::string CUtility::BuildContractText(const std::string& instrument, const std::string& symbol, int32_t expiry,
                                        int32_t strike, const std::string& optionType) const {
    // A futures text ends before the strike, so the precision lookup is skipped and the 2 is not
    // used.
    return BuildContractText(instrument, symbol, expiry, strike, optionType,
                             instrument.compare(0, 3, "FUT") != 0 ? GetSymbolPrecision(symbol) : 2);
}

std::string CUtility::BuildContractText(std::string_view instrument, std::string_view symbol, int32_t expiry,
                                        int32_t strike, std::string_view optionType, int precision) {
    std::string text;
    BuildContractTextInto(text, instrument, symbol, expiry, strike, optionType, precision);
    return text;
}

// Builds instrument, symbol, month and year, then for all but futures the strike and option type.
// LoadContractTokenMap uses the text as its key, so any change in padding or rounding makes
// lookups miss. The caller's string is refilled, which lets a loop reuse its memory.
void CUtility::BuildContractTextInto(std::string& text, std::string_view instrument, std::string_view symbol,
                                     int32_t expiry, int32_t strike, std::string_view optionType, int precision) {
    // Built once per contract of a download (a hundred thousand at a busy exchange): the date's
    // and the strike's texts are put together here rather than through printf.
    int year, yy, month, day, hour, minute, second, zero;
    SplitExchangeSeconds(expiry, &year, &yy, &month, &day, &hour, &minute, &second, &zero);
    text.clear();
    // The 24 covers the 7 characters of month and year and leaves 17 for the strike.
    text.reserve(instrument.size() + symbol.size() + 24 + optionType.size());
    text.append(instrument).append(symbol);
    // The last seven characters of the expiry's "DDMMMYYYY": the month and the year (1980-2116).
    char digits[16];
    const auto [yearEnd, yearError] = std::to_chars(digits, digits + sizeof digits, year);
    // to_chars writes no ending zero, so the length comes from the end pointer. A failed
    // conversion counts as length 0 and is padded to "0000" below.
    const size_t yearLength = yearError == std::errc{} ? static_cast<size_t>(yearEnd - digits) : 0;
    text.append(MonthAbbrevText(month));
    if (yearLength < 4) text.append(4 - yearLength, '0');
    text.append(digits, yearLength);
    if (instrument.substr(0, 3) == "FUT") return;
    // printf's "%7.Nf" of the strike: to_chars rounds as printf does. A precision printf reads
    // otherwise ("%7f" for -1) keeps printf.
    char strikeText[400];
    // Strikes are stored in hundredths: 150000 becomes 1500.00.
    const double value = strike / 100.0;
    // A 32-bit strike has at most 8 digits before the point, so with a sign, the point and 300
    // decimals it still fits the 400 characters.
    if (precision >= 0 && precision <= 300) {
        if (const auto [end, ec] = std::to_chars(strikeText, strikeText + sizeof strikeText, value,
                                                 std::chars_format::fixed, precision);
            ec == std::errc{}) {
            const size_t length = static_cast<size_t>(end - strikeText);
            // Padded on the left to 7 characters as printf's width does: "50.00" gets two blanks,
            // while "1500.00" gets none.
            if (length < 7) text.append(7 - length, ' ');
            text.append(strikeText, length);
            text.append(optionType);
            return;
        }
    }
    // Taken for a precision below 0 or above 300, or when to_chars failed. snprintf cuts the text
    // to the buffer instead of running past it.
    std::string format;
    BuildFloatFormat(format, 7, precision, FALSE);
    std::snprintf(strikeText, sizeof strikeText, format.c_str(), value);
    text.append(strikeText);
    text.append(optionType);
}

// Turns a 6-character instrument and a 10-character symbol lying side by side into "instrument
// symbol", padded with blanks to 17. "FUTIDXABC" becomes "FUTIDX ABC" and 7 blanks. Out needs 18
// bytes, and area must be a full 16-byte field, since the symbol is read from offset 6 even when
// the instrument ends earlier.
int CUtility::FormatInstrumentAndSymbol(const char* area, char* out) {
    if (!out) return 0;
    int pos = 0;
    if (area) {
        // A shorter instrument stops at its first blank, so the symbol then follows closer: "FUT
        // ABC" gives "FUT ABC".
        for (int i = 0; i < 6 && area[i] != ' ' && area[i] != '\0'; ++i) out[pos++] = area[i];
        out[pos++] = ' ';
        for (int i = 6; i < 16 && area[i] != ' ' && area[i] != '\0'; ++i) out[pos++] = area[i];
    }
    while (pos < 17) out[pos++] = ' ';
    out[pos] = '\0';
    return pos;
}

// The text is copied while the lock is held, so the caller's copy is unaffected by later changes
// to the map. Empty means unknown.
std::string CUtility::LookupSymbolText(const std::string& symbol) const {
    if (symbol.empty()) return {};
    std::lock_guard<std::recursive_mutex> guard(m_mapLock);
    const auto it = m_mapSymbolExpiry.find(symbol);
    return it == m_mapSymbolExpiry.end() ? std::string() : it->second;
}

// ---- instruments and contracts in the local database ----

namespace {

// The session is tested before gApp.m_pDB is read. The result can be null, so each caller has to
// check it.
CRazeVuroDB* Database() { return SessionExists() ? gApp.m_pDB : nullptr; }

using ldbtext::SetField;

// The expiry of a contract text: 14:30 of the day of a "DDMMMYYYY" text.
int32_t ExpiryOfDateText(const char* date) {
    return CUtility::AddExpiryTimeOfDay(
        CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, date, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace

int16_t CUtility::GetInstrumentNumber(const char* instrumentName) {
    CRazeVuroDB* db = Database();
    if (db == nullptr || instrumentName == nullptr) return -1;
    ldb_instrument_info info{};
    if (db->GetInstrumentInfo(instrumentName, &info) != 0) return -1;
    return info.iInstrumentNumber;
}

// An instrument that cannot be found has number -1 and therefore answers 0, the same as a low
// number.
int CUtility::IsInstrumentNumberAbove200(const std::string& instrumentName) {
    return GetInstrumentNumber(instrumentName.c_str()) >= 201 ? 1 : 0;
}

// Groups by number: up to 200 is 10010, 201 to 1000 is 10011, from 1001 on 10012. Failure has its
// own code, 10014, so it cannot be mistaken for a group.
int16_t CUtility::GetInstrumentGroupCode(const std::string& instrumentName) {
    CRazeVuroDB* db = Database();
    ldb_instrument_info info{};
    if (db == nullptr || db->GetInstrumentInfo(instrumentName.c_str(), &info) != 0) return 10014;
    if (info.iInstrumentNumber <= 200) return 10010;
    if (info.iInstrumentNumber <= 1000) return 10011;
    return 10012;
}

void CUtility::LoadContractTokenMap() {
    CRazeVuroDB* db = Database();
    if (db == nullptr) return;
    std::vector<ldb_security_info> records;
    // The records are read before the lock is taken, so other users of the maps do not wait for
    // the database.
    db->ReadAllSecurityRecords(records);
    std::lock_guard<std::recursive_mutex> guard(m_mapLock);
    for (const ldb_security_info& s : records) {
        const std::string text = BuildContractText(ldbtext::Text(s.cInstrumentName), ldbtext::Text(s.cSymbol),
                                                   s.lExpiryDate, s.lStrikePrice, ldbtext::Text(s.cOptionType));
        // Entries are added or replaced and the map is not cleared first. When two records give
        // the same text, the token of the later one stays.
        if (!text.empty()) m_mapContractToken[text] = s.lToken;
    }
}

// Builds the database key from display texts and looks the contract up. Answers 1 and fills
// security when it is found; otherwise 0 with security untouched. A null security just tests for
// existence.
int CUtility::ParseContractFields(const std::string& instrument, const std::string& symbol, const std::string& expiry,
                                  const std::string& strike, const std::string& optionType,
                                  ldb_security_info* security) {
    CRazeVuroDB* db = Database();
    if (db == nullptr) return 0;
    ldb_contract_key key{};
    SetField(key.cInstrumentName, instrument);
    SetField(key.cSymbol, symbol);
    SetField(key.cSeries, "XX");
    key.lExpiryDate = ExpiryTextToSeconds(expiry.c_str());
    // Numbers below 1001 have no strike or option type, and the key must carry -1 and "XX" in
    // their place to match. An unknown instrument, number -1, also goes this way.
    if (GetInstrumentNumber(key.cInstrumentName) < 1001) {
        key.lStrikePrice = -1;
        SetField(key.cOptionType, "XX");
        key.iCALevel = -1;
    } else {
        double value = 0.0;
        ParseDouble(strike.c_str(), &value);
        // Back to the stored hundredths: "1500.50" becomes 150050.
        key.lStrikePrice = static_cast<int32_t>(IntegerPartOf(value * 100.0));
        SetField(key.cOptionType, optionType);
        key.iCALevel = 0;
    }
    ldb_security_info found{};
    if (db->GetSecurityByContract(key, &found, 0) != 0) return 0;
    if (security != nullptr) *security = found;
    return 1;
}

// The width is 7 in every case. The precision comes from the contract's record, and is 2 when
// there is no database or no such contract. Either output may be null.
void CUtility::GetContractPriceFormat(const std::string& symbol, const std::string& instrument,
                                      const std::string& expiry, int* width, int* precision) {
    if (width) *width = 7;
    int result = 2;
    if (CRazeVuroDB* db = Database()) {
        ldb_contract_key key{};
        SetField(key.cInstrumentName, instrument);
        SetField(key.cSymbol, symbol);
        SetField(key.cSeries, "XX");
        key.lExpiryDate = ExpiryTextToSeconds(expiry.c_str());
        // The key is that of a contract without strike and option type, as in the first branch of
        // ParseContractFields.
        key.lStrikePrice = -1;
        SetField(key.cOptionType, "XX");
        key.iCALevel = -1;
        ldb_security_info found{};
        if (db->GetSecurityByContract(key, &found, 0) == 0) result = found.iPricePrecision;
    }
    if (precision) *precision = result;
}

// Takes the contract by value because it ends the texts and rewrites the instrument name in its
// own copy. The two kinds of option report a miss differently, as the branches below show.
int CUtility::LookupFuturesOfOption(CONTRACT_SELECTION contract, int32_t* token) {
    // A field filled to its last byte has no ending zero, so one is forced before any string
    // function reads it.
    contract.cInstrumentName[sizeof contract.cInstrumentName - 1] = '\0';
    contract.cSymbol[sizeof contract.cSymbol - 1] = '\0';
    contract.cExpiryDate[sizeof contract.cExpiryDate - 1] = '\0';
    contract.cStrikePrice[sizeof contract.cStrikePrice - 1] = '\0';
    contract.cOptionType[sizeof contract.cOptionType - 1] = '\0';
    CRazeVuroDB* db = Database();
    const int32_t expiry = ExpiryOfDateText(contract.cExpiryDate);
    // Here the option's own record names its futures through the asset token. A miss answers 0 and
    // leaves token unchanged.
    if (std::strcmp(contract.cInstrumentName, "OPTFUT") == 0) {
        ldb_contract_key key{};
        SetField(key.cInstrumentName, contract.cInstrumentName);
        SetField(key.cSymbol, contract.cSymbol);
        SetField(key.cSeries, "XX");
        key.lExpiryDate = expiry;
        std::string digits = contract.cStrikePrice;
        PriceTextToDigits(digits);
        key.lStrikePrice = static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
        SetField(key.cOptionType, contract.cOptionType);
        key.iCALevel = -1;
        ldb_security_info found{};
        if (db == nullptr || db->GetSecurityByContract(key, &found, 0) != 0) return 0;
        if (token) *token = found.lAssetToken;
        return 1;
    }
    // The futures of an option on anything else carries the same name with "FU" for "OP".
    if (std::strncmp(contract.cInstrumentName, "OPT", 3) == 0) {
        contract.cInstrumentName[0] = 'F';
        contract.cInstrumentName[1] = 'U';
    }
    // On this path a miss still answers 1, with token set to 0, so callers must test the token and
    // not just the answer.
    int32_t out[2] = {0, 0};
    int32_t result = 0;
    if (db != nullptr &&
        db->GetSecurityBySymbolInstrument(contract.cSymbol, expiry, contract.cInstrumentName, out) == 0)
        result = out[0];
    if (token) *token = result;
    return 1;
}

// Goes from contract to token, from token to its asset, and from the asset to its price text.
// Every early return leaves text as it was, so the caller decides what stands there when no price
// is found.
void CUtility::GetUnderlyingSpotText(const CONTRACT_SELECTION& contract, std::string& text) {
    CRazeVuroDB* db = Database();
    if (db == nullptr) return;
    CONTRACT_SELECTION c = contract;
    c.cInstrumentName[sizeof c.cInstrumentName - 1] = '\0';
    c.cSymbol[sizeof c.cSymbol - 1] = '\0';
    c.cExpiryDate[sizeof c.cExpiryDate - 1] = '\0';
    c.cStrikePrice[sizeof c.cStrikePrice - 1] = '\0';
    c.cOptionType[sizeof c.cOptionType - 1] = '\0';
    ldb_contract_key key{};
    SetField(key.cInstrumentName, c.cInstrumentName);
    SetField(key.cSymbol, c.cSymbol);
    SetField(key.cSeries, "XX");
    key.lExpiryDate = ExpiryOfDateText(c.cExpiryDate);
    SetField(key.cOptionType, c.cOptionType);
    key.iCALevel = 0;
    // This number decides how the token is found: from 1001 by the exact contract with its strike,
    // from 201 to 1000 by selection. Anything lower, or unknown, ends without a text.
    const int16_t number = LookupInstrumentNumber(c.cInstrumentName);
    int32_t token = 0;
    if (number >= 1001) {
        double strike = 0.0;
        ParseDouble(c.cStrikePrice, &strike);
        key.lStrikePrice = IntegerPartOf(strike * 100.0);
        ldb_security_info s{};
        // Besides a failed read, a token below 1001 or a status of 3 in the first market entry
        // also stops the search.
        if (db->GetSecurityByContract(key, &s, 0) != 0 || s.lToken < 1001 || s.MarketTypes[0].iStatus == 3) return;
        token = s.lToken;
    } else if (number >= 201) {
        key.lStrikePrice = -1;
        LdbSecurityList list;
        db->GetMultipleSecBySelection(key, list);
        if (list.empty()) return;
        // The selection may match several contracts; the first one is enough here to reach the
        // asset.
        token = list.front()->lToken;
    } else {
        return;
    }
    ldb_security_info summary{};
    if (db->GetSecuritySummaryByToken(token, &summary) != 0) return;
    // Only asset tokens from 1 to 1000 are looked up as assets; an underlying numbered outside
    // that range gives no text.
    if (summary.lAssetToken < 1 || summary.lAssetToken > 1000) return;
    ldb_asset_info asset{};
    if (db->GetAssetInfoFromDB(summary.lAssetToken, &asset) != 0) return;
    std::string format;
    BuildFloatFormat(format, -1, asset.iAssetValueA, FALSE);
    char buf[400];
    // The price is stored in hundredths, and the number of decimals comes from the asset's record:
    // 2150050 with 2 decimals shows 21500.50.
    std::snprintf(buf, sizeof buf, format.c_str(), asset.lDealPrice / 100.0);
    text = buf;
}

// ---- two-leg display texts ----

namespace {

// Trailing blanks of a record's text go, as for every text read from the exchange.
template <size_t N>
std::string LegField(const char (&field)[N]) {
    // Without the trimming, a blank-padded "XX" would not equal the "XX" that FillLeg tests for
    // and would show up as a series or option type.
    std::string t = ldbtext::Text(field);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

void FillLeg(LEG_TEXTS& leg, const std::string& instrument, const std::string& symbol, const std::string& series,
             int32_t expiry, int32_t strike, const std::string& optionType) {
    // Cleared first, so the fields skipped below for "XX" are empty and do not keep texts of an
    // earlier contract.
    leg = LEG_TEXTS{};
    ldbtext::SetField(leg.cInstrumentName, instrument.c_str());
    ldbtext::SetField(leg.cSymbol, symbol.c_str());
    if (series != "XX") ldbtext::SetField(leg.cSeries, series.c_str());
    char date[16] = {};
    CUtility::FormatDateTimeText(expiry, date, nullptr, FALSE);
    ldbtext::SetField(leg.cExpiryDate, date);
    // The strike is written along with a real option type and not otherwise, which keeps the
    // placeholder strike of a futures leg off the display.
    if (!optionType.empty() && optionType != "XX") {
        ldbtext::SetField(leg.cOptionType, optionType.c_str());
        // The strike appears as the stored whole number, not divided by 100 as in
        // BuildContractTextInto: 150000 stays "150000".
        ldbtext::SetField(leg.cStrikePrice, std::to_string(strike).c_str());
    }
}

void FillMarketLetter(SPREAD_LEG_TEXTS* out) {
    std::memset(out->cMarketLetter, 0, sizeof out->cMarketLetter);
    // The letter is that of market type 1, "N", whatever the contract.
    ldbtext::SetField(out->cMarketLetter, CUtility::GetMarketTypeLetter(1).c_str());
}

}  // namespace

// Fills both legs and the market letter from one spread record; a null out is ignored.
void CUtility::FillSpreadLegTexts(const ldb_spdcontract_info& c, SPREAD_LEG_TEXTS* out) {
    if (out == nullptr) return;
    FillLeg(out->Legs[0], LegField(c.cLeg1InstrumentName), LegField(c.cLeg1Symbol), LegField(c.cLeg1Series),
            c.lLeg1ExpiryDate, c.lLeg1StrikePrice, LegField(c.cLeg1OptionType));
    FillLeg(out->Legs[1], LegField(c.cLeg2InstrumentName), LegField(c.cLeg2Symbol), LegField(c.cLeg2Series),
            c.lLeg2ExpiryDate, c.lLeg2StrikePrice, LegField(c.cLeg2OptionType));
    FillMarketLetter(out);
}

void CUtility::FillSpreadLegTextsB(const ldb_crosscurrency_info& c, SPREAD_LEG_TEXTS* out) {
    if (out == nullptr) return;
    // This record's series is passed as "XX", which FillLeg leaves blank, so both kinds of record
    // share the same layout.
    FillLeg(out->Legs[0], LegField(c.cLeg1InstrumentName), LegField(c.cLeg1Symbol), "XX", c.lLeg1ExpiryDate,
            c.lLeg1StrikePrice, LegField(c.cLeg1OptionType));
    FillLeg(out->Legs[1], LegField(c.cLeg2InstrumentName), LegField(c.cLeg2Symbol), "XX", c.lLeg2ExpiryDate,
            c.lLeg2StrikePrice, LegField(c.cLeg2OptionType));
    FillMarketLetter(out);
}
