// What the watch's own files share about its rows: the column ids, the bits of a row's kind
// attribute and the market a token belongs to.
#pragma once

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/fixedtext.h"
#include "session/appsession.h"

namespace mwcells {

// A value as a cell showing that many decimals shows it (printf's "%.*f" within 63 characters),
// read back as atof reads it. to_chars and from_chars give the same digits and value without
// printf's machinery: a busy watch compares many cells so.
inline double ShownValue(double value, int decimals) {
    char text[64];
    if (double shown = 0; ShortFixedText(value, decimals, text, &shown) != 0) return shown;
    const auto [end, ec] = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, decimals);
    double shown = 0;
    if (ec == std::errc{} && std::from_chars(text, end, shown).ec == std::errc{}) return shown;
    std::snprintf(text, sizeof text, "%.*f", decimals, value);  // cut where printf cuts it
    return std::atof(text);
}

enum Column : int {
    kColInstrument = 0, kColSymbol, kColExpiry, kColStrike, kColOptionType, kColCA, kColMatchType, kColValueDate,
    kColUpdate, kColBuyVolume, kColBuyYield, kColBuyPrice, kColSellPrice, kColSellYield, kColSellVolume, kColLtp,
    kColLtpYield, kColUserBuy, kColUserSell, kColSpread, kColMoney, kColTradedQty, kColLtpIndicator,
    kColPercentChange, kColPriceChange, kColContractOI, kColUnderlyingOI, kColHigh, kColLow, kColCC, kColIV,
    kColDelta, kColRho = 35,
};

// Attribute 1: bits 0-3 the market kind, 4-7 the security status, 8-11 the in-period flag, 31 added here.
constexpr int kKindMask = 0xF;
constexpr int kStatusShift = 4;
constexpr int kInPeriodShift = 8;
constexpr uint32_t kAddedHere = 0x80000000u;
constexpr int kContractKind = 1;
constexpr int kSpreadKind = 5;
constexpr int kAssetKind = 6;
constexpr int kPairKind = 7;
// The market-data codes the watch applies.
constexpr int16_t TC_MARKET_WATCH_RESP = 1131;
// The spread book (7211) body as far as the watch reads it: the last difference at 156.
constexpr size_t kSpreadBookRead = 160;

// A token above this belongs to the derivatives market.
constexpr int32_t kLastCmToken = 1000;
// Instrument type numbers: below the first no dates; from the second on strikes and options.
constexpr int kFirstDatedType = 101;
constexpr int kFirstOptionType = 1001;

// Hundredths of a decimal text, further decimals cut off, held to 32 bits; a text read through a
// double would lose a hundredth now and then (0.29 x 100 is 28.999...).
inline int32_t HundredthsOf(const std::string& text) {
    long long whole = 0;
    int decimals = 0, fraction = 0;
    bool point = false, negative = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' && i == 0) {
            negative = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (!point) whole = std::min(whole * 10 + (c - '0'), 100000000LL);
            else if (decimals < 2) fraction = fraction * 10 + (c - '0'), ++decimals;
        } else {
            break;
        }
    }
    while (decimals++ < 2) fraction *= 10;
    const long long value = negative ? -(whole * 100 + fraction) : whole * 100 + fraction;
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// A text into a fixed field as snprintf's "%s" puts it (cut to fit, ended by a zero byte, the rest
// left as it was), without the formatter: a contract's fields are copied so on every imported row.
inline void PutText(char* out, size_t size, std::string_view text) {
    if (size == 0) return;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

inline int MarketOfToken(int32_t token) { return token > kLastCmToken ? 1 : 0; }
inline bool IsLoggedOn(int market) {
    return gApp.m_MarketSession[static_cast<size_t>(market & 1)].m_bActive.Load() != 0;
}

}  // namespace mwcells
