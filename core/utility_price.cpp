// Prices, precision and rounding: display texts, scaling by multiplier, tick and plain rounding,
// and the precision and multiplier maps filled at logon.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "core/clamp32.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "session/appsession.h"

namespace {

constexpr int kOverflowTextLength = 3;

void WriteOverflow(char* buffer) { std::memcpy(buffer, "***", kOverflowTextLength + 1); }

// The widest field and the most decimals a fixed text takes; beyond them it does not fit.
constexpr int kFixedMaxWidth = 48;
constexpr int kFixedMaxDecimals = 40;
// Above this a value's decimals are no longer exact to six places in a double.
constexpr double kFixedExactUnits = 1e9;

// Digits of units, a point and the hundredths padded with zeros to decimals, right-aligned in
// width: what "%*.*f" prints of an exact value. decimals < 2 only when hundredths is 0.
int FixedDigits(bool negative, uint64_t units, unsigned hundredths, int width, int decimals, char* out) {
    char body[CUtility::kFixedTextSize];
    char* end = body + sizeof body;
    char* p = end;
    if (decimals > 0) {
        p -= decimals;
        std::memset(p, '0', static_cast<size_t>(decimals));
        p[0] = static_cast<char>('0' + hundredths / 10);
        if (decimals > 1) p[1] = static_cast<char>('0' + hundredths % 10);
        *--p = '.';
    }
    do {
        *--p = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
    if (negative) *--p = '-';
    const int length = static_cast<int>(end - p);
    const int pad = width > length ? width - length : 0;
    std::memset(out, ' ', static_cast<size_t>(pad));
    std::memcpy(out + pad, p, static_cast<size_t>(length));
    out[pad + length] = '\0';
    return pad + length;
}

// printf's reading of a field: decimals -1 (any negative) is six, a negative width none. A field
// wider or finer than the buffer holds leaves out empty.
bool FixedFieldFits(int& width, int& decimals, char* out) {
    if (decimals < 0) decimals = 6;
    if (width < 0) width = 0;
    if (width <= kFixedMaxWidth && decimals <= kFixedMaxDecimals) return true;
    out[0] = '\0';
    return false;
}

// Prints value as "%*.*f" unless it lies above limit, or its text would be longer than the text
// of the limit itself (a large negative value), which would not fit the caller's field.
void FormatBounded(char* buffer, int width, int decimals, double value, double limit) {
    if (!(value <= limit)) {  // also NaN
        WriteOverflow(buffer);
        return;
    }
    char text[CUtility::kFixedTextSize];
    char widest[CUtility::kFixedTextSize];
    const int n = CUtility::FormatFixed(value, width, decimals, text);
    const int w = CUtility::FormatFixed(limit, width, decimals, widest);
    if (n < 0 || n > w) {
        WriteOverflow(buffer);
        return;
    }
    std::memcpy(buffer, text, static_cast<size_t>(n) + 1);
}

// Truncation toward zero of a double into a 64-bit integer, saturating.
int64_t TruncateToInt64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

double RoundHalfAwayTo2(double v) {
    v += (v < 0) ? -0.005 : 0.005;
    return static_cast<double>(TruncateToInt64(v * 100.0)) / 100.0;
}

// Price of an interest-rate futures quote quoted as an index: 0.25 x quote + 75.
double IndexQuoteToPrice(double quote) { return 0.25 * quote + 75.0; }

}  // namespace

// ---- display texts ----

int CUtility::FormatHundredths(int64_t hundredths, int width, int decimals, char* out) {
    if (!FixedFieldFits(width, decimals, out)) return -1;
    const bool negative = hundredths < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
    const auto cents = static_cast<unsigned>(magnitude % 100);
    if (decimals >= 2 || cents == 0) return FixedDigits(negative, magnitude / 100, cents, width, decimals, out);
    // Rounding to fewer decimals: printf's rounding of the double, ties and all.
    return std::snprintf(out, kFixedTextSize, "%*.*f", width, decimals, static_cast<double>(hundredths) / 100.0);
}

int CUtility::FormatFixed(double value, int width, int decimals, char* out) {
    if (!FixedFieldFits(width, decimals, out)) return -1;
    // Exact when the double is the nearest one to a count of hundredths (a whole value always) and
    // small enough that printf's further decimals are zeros; -0 keeps its sign through printf.
    if (std::fabs(value) < kFixedExactUnits && !(value == 0 && std::signbit(value)) && decimals <= 6) {
        const double scaled = std::nearbyint(value * 100.0);
        const auto count = static_cast<int64_t>(scaled);
        if (static_cast<double>(count) / 100.0 == value && (decimals >= 2 || count % 100 == 0))
            return FormatHundredths(count, width, decimals, out);
    }
    const int n = std::snprintf(out, kFixedTextSize, "%*.*f", width, decimals, value);
    if (n < 0 || n >= kFixedTextSize) {
        out[0] = '\0';
        return -1;
    }
    return n;
}

void CUtility::FormatPrice(double price, char* buffer, int decimals, int16_t mode) {
    if (!buffer) return;
    const double value = price / 100.0;
    if (mode == 0)
        FormatBounded(buffer, 10, 2, value, 999999.99);
    else if (mode == 1)
        FormatBounded(buffer, 7, decimals, value, 9999999.99);
}

void CUtility::FormatPriceField(int32_t price, char* buffer, int decimals, int16_t mode) {
    FormatPrice(static_cast<double>(price), buffer, decimals, mode);
}

void CUtility::FormatPrice8(double price, char* buffer) {
    if (!buffer) return;
    FormatBounded(buffer, 8, 2, price / 100.0, 999999.99);
}

void CUtility::FormatAmount(double amount, char* buffer) {
    if (!buffer) return;
    FormatBounded(buffer, 9, 0, amount, 999999999.0);
}

// ---- scaling and rounding ----

double CUtility::ScalePrice(double multiplier, int32_t price, const char* instrument, int flag) {
    double value = price / 100.0;
    if (instrument && std::strncmp(instrument, "FUTIRT", 6) == 0) value = RoundTo4Decimals(IndexQuoteToPrice(value));
    value *= multiplier;
    if (flag) value /= 100000.0;
    return RoundHalfAwayTo2(value);
}

double CUtility::ScaleByMultiplier(double multiplier, int32_t price, int flag) {
    double value = price / 100.0 * multiplier;
    if (flag) value /= 100000.0;
    return RoundHalfAwayTo2(value);
}

void CUtility::GetPriceDivisor(int /*unused*/, double* divisor) {
    if (divisor) *divisor = 100.0;
}

double CUtility::RoundToTickSize(double price, int32_t tickSize) {
    // Count the price in millionths through its "%f" text, as the fixed-width digit fields do.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%f", price);
    std::string digits = buf;
    PriceTextToDigits(digits);
    return static_cast<double>(RoundToTickMultiple(std::strtoll(digits.c_str(), nullptr, 10), tickSize)) / 1000000.0;
}

double CUtility::RoundToTickHundredths(double price, int32_t tickSize) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.2f", price);
    std::string digits = buf;
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    return static_cast<double>(RoundToTickMultiple(std::strtoll(digits.c_str(), nullptr, 10), tickSize)) / 100.0;
}

int32_t CUtility::PriceToTenThousandths(double value) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.4f", value);
    std::string digits = buf;
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    // A value beyond the 32-bit range stops at its end instead of wrapping.
    return clamp32::ToInt32(static_cast<int64_t>(std::strtoll(digits.c_str(), nullptr, 10)));
}

int64_t CUtility::RoundToTickMultiple(int64_t count, int32_t tick) {
    if (tick <= 0) return count;
    const int64_t r = count % tick;
    if (r == 0) return count;
    // Half a tick is taken as a float, so exactly half a tick rounds up.
    return count - r + (static_cast<float>(r) >= static_cast<float>(tick) / 2.0f ? tick : 0);
}

double CUtility::RoundToDecimals(double value, int decimals) {
    const double a = std::pow(10.0, decimals);
    const double magnitude = IntegerPartOf((std::fabs(value) + 0.5 / a) * a) / a;
    return value < 0 ? -magnitude : magnitude;
}

int32_t CUtility::ToHundredths(double value) {
    const double hundredths = std::round(value * 100.0);
    if (!(hundredths >= static_cast<double>(INT32_MIN))) return INT32_MIN;
    if (hundredths > static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(hundredths);
}

double CUtility::RoundTo4Decimals(double value) {
    const double m = std::fabs(value) * 10000.0;
    const double i = std::trunc(m);
    const double r = (m - i >= 0.5) ? (i + 1.0) / 10000.0 : i / 10000.0;
    return value < 0 ? -r : r;
}

void CUtility::MultiplyAndRound(double a, double b, int32_t* result) {
    if (!result) return;
    const double p = a * b;
    if (std::isnan(p)) {
        *result = 0;
        return;
    }
    double c = std::trunc(p);
    if (p - c >= 0.5)
        c += 1.0;
    else if (c - p >= 0.5)
        c -= 1.0;
    if (c > std::numeric_limits<int32_t>::max()) c = std::numeric_limits<int32_t>::max();
    if (c < std::numeric_limits<int32_t>::min()) c = std::numeric_limits<int32_t>::min();
    *result = static_cast<int32_t>(c);
}

void CUtility::PriceTextToDigits(std::string& text) {
    if (text.empty()) return;
    const size_t point = text.find('.');
    if (point == std::string::npos) {
        if (text.size() < 9) text += "00";
        return;
    }
    if (text[0] == '-') {
        if (point < 8) text.insert(1, 8 - point, '0');
        std::erase(text, '.');
        if (text.size() < 10) text.append(10 - text.size(), '0');
    } else {
        if (point < 7) text.insert(0, 7 - point, '0');
        std::erase(text, '.');
        if (text.size() < 9) text.append(9 - text.size(), '0');
    }
}

void CUtility::ClearPriceForMarketTypeC(int marketType, int32_t* price) {
    if (marketType == 7 && price) *price = 0;
}

void CUtility::CutAfterLastPoint(std::string& name) {
    if (name.size() > 128) name.resize(128);
    const size_t point = name.rfind('.');
    if (point == std::string::npos)
        name.clear();
    else
        name.resize(point + 1);
}

// ---- precision and multiplier lookups ----

std::string CUtility::SymbolMapKey(const std::string& symbol) {
    std::string key = symbol.substr(0, std::min<size_t>(symbol.size(), 10));
    const size_t nul = key.find('\0');
    if (nul != std::string::npos) key.resize(nul);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

int CUtility::GetTokenPrecision(int32_t token) const {
    if (token <= 0) return 2;
    std::lock_guard<std::recursive_mutex> guard(m_mapLock);
    const auto it = m_mapTokenPrec.find(token);
    return it == m_mapTokenPrec.end() ? 2 : it->second;
}

int CUtility::GetSymbolPrecision(const std::string& symbol) const {
    const std::string key = SymbolMapKey(symbol);
    std::lock_guard<std::recursive_mutex> guard(m_mapLock);
    const auto it = m_mapSymbolPrec.find(key);
    return it == m_mapSymbolPrec.end() ? 2 : it->second;
}

void CUtility::GetTokenMultPrec(int32_t token, MULTPREC* out) const {
    if (!out) return;
    out->lMultiplier = 1000;
    out->lPrecision = 2;
    if (token <= 0) return;
    std::lock_guard<std::recursive_mutex> guard(m_mapLock);
    const auto it = m_mapTokenMultPrec.find(token);
    if (it != m_mapTokenMultPrec.end()) *out = it->second;
}

void CUtility::GetSymbolMultPrec(const std::string& symbol, MULTPREC* out) const {
    if (!out) return;
    out->lMultiplier = 1000;
    out->lPrecision = 2;
    const std::string key = SymbolMapKey(symbol);
    std::lock_guard<std::recursive_mutex> guard(m_mapLock);
    const auto it = m_mapSymbolMultPrec.find(key);
    if (it != m_mapSymbolMultPrec.end()) *out = it->second;
}

std::string CUtility::GetTokenZeroes(int32_t token) const {
    return std::string(static_cast<size_t>(std::max(0, GetTokenPrecision(token))), '0');
}

std::string CUtility::GetSymbolZeroes(const std::string& symbol) const {
    return std::string(static_cast<size_t>(std::max(0, GetSymbolPrecision(symbol))), '0');
}

// ---- maps filled at logon ----

namespace {

// Every security record, or none when no database object is there yet.
std::vector<ldb_security_info> AllSecurities() {
    std::vector<ldb_security_info> records;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->ReadAllSecurityRecords(records);
    return records;
}

std::string SymbolOf(const ldb_security_info& s) { return std::string(s.cSymbol, strnlen(s.cSymbol, 10)); }

}  // namespace

void CUtility::LoadSecurityMaps() {
    const std::vector<ldb_security_info> records = AllSecurities();
    std::lock_guard<std::recursive_mutex> guard(m_mapLock);
    for (const ldb_security_info& s : records) {
        const std::string symbol = SymbolOf(s);
        m_mapTokenPrec[s.lToken] = s.iPricePrecision;
        m_mapSymbolPrec[symbol] = s.iPricePrecision;
        char date[16] = {};
        FormatDateTime(s.lExpiryDate, date, nullptr);
        m_mapSymbolExpiry[symbol] = date;
    }
}

void CUtility::LoadMultPrecMaps() {
    const std::vector<ldb_security_info> records = AllSecurities();
    std::lock_guard<std::recursive_mutex> guard(m_mapLock);
    for (const ldb_security_info& s : records) {
        const MULTPREC m{s.lPriceMultiplier, s.iPricePrecision, s.lTickSize, s.lRegularLot};
        m_mapTokenMultPrec[s.lToken] = m;
        m_mapSymbolMultPrec[SymbolOf(s)] = m;
    }
}

void CUtility::LoadIrfData() {
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    std::vector<ldb_asset_info> assets;
    gApp.m_pDB->GetIRFDataFromAssetInfo(assets);
    std::lock_guard<std::recursive_mutex> guard(m_mapLock);
    for (const ldb_asset_info& a : assets) {
        char date[16] = {};
        FormatDateTimeText(a.lIrfDate, date, nullptr, FALSE);
        gApp.m_IrfTexts[a.lAssetToken] = IRF_DATA{date, a.dIrfValue};
    }
}

double CUtility::GetDefaultInterestRate() {
    // A missing record leaves the zeroed one: a rate of 0.
    ldb_asset_info a{};
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetAssetInfoFromDB(-1, &a);
    return a.lForeignRate / 100.0;
}
