// What the watch's own files share about its rows: the column ids, the bits of a row's kind
// attribute and the market a token belongs to.
#pragma once

#include <cstdint>

#include "session/appsession.h"

namespace mwcells {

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

// A token above this belongs to the derivatives market.
constexpr int32_t kLastCmToken = 1000;

inline int MarketOfToken(int32_t token) { return token > kLastCmToken ? 1 : 0; }
inline bool IsLoggedOn(int market) {
    return gApp.m_MarketSession[static_cast<size_t>(market & 1)].m_bActive.Load() != 0;
}

}  // namespace mwcells
