// Option analytics and yields on thread 5: implied volatility and greeks of option rows, the
// cost of carry of futures rows, the yields of interest-rate futures and assets, worked out once
// per broadcast under the rate settings of the local database.
#include <cstring>
#include <mutex>
#include <string>

#include "core/utility.h"
#include "ldb/assetrates.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "marketwatch/mktwatchthrdhndlr.h"
#include "session/appsession.h"

namespace {

std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::string DateText(int32_t seconds) {
    char text[16] = {};
    CUtility::SecondsToDateText(seconds, text);
    return text;
}

// Exchange seconds of a date text on the 360-day calendar of the bond arithmetic.
int32_t Seconds360(const std::string& date) {
    int16_t y = 0, m = 0, d = 0;
    return CUtility::DateTimeTextToSeconds360(&y, &m, &d, date.c_str(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int32_t CMktWatchThrdHndlr::Today() const {
    if (m_nBurstToday != 0) return m_nBurstToday;
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    return today;
}

double CMktWatchThrdHndlr::YearsToExpiry(int32_t expiry) {
    // Seconds 0 name today's date (SecondsToDateText), which moves: never kept.
    if (expiry == 0) return CUtility::GetYearsToDate(DateText(0).c_str());
    auto [at, added] = m_ExpiryDays.try_emplace(expiry, 0);
    if (added) {
        int16_t y = 0, m = 0, d = 0;
        at->second = CUtility::DateTimeTextToSeconds(&y, &m, &d, DateText(expiry).c_str(), nullptr, nullptr, nullptr, nullptr);
    }
    constexpr double kYearSeconds = 31536000;  // 365 days, as GetYearsToDate counts
    return static_cast<double>(int64_t{at->second} - Today()) / kYearSeconds;
}

void CMktWatchThrdHndlr::LoadRateSettings() {
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    // Before the local database is open there is nothing to load: the first broadcast loads it.
    if (db == nullptr) return;
    m_bRatesLoaded = true;
    m_mapForeignRate.clear();
    ldb_assetvolforintrate_info rec{};
    m_chPricingModel = db->GetAssetVolIntRateFromDB('1', 0, &rec) == 0 ? rec.cMarker : 0;
    rec = {};
    if (db->GetAssetVolIntRateFromDB('5', 0, &rec) == 0 && rec.cMarker == 'E') {
        std::vector<ldb_asset_info> assets;
        db->GetAllAssets(assets);
        for (const ldb_asset_info& a : assets) m_mapForeignRate[a.lAssetToken] = AssetForeignRate(a);
    } else {
        std::vector<ldb_assetvolforintrate_info> custom;
        db->GetAllAssetVolIntRates(custom);
        for (const ldb_assetvolforintrate_info& c : custom) m_mapForeignRate[c.lAssetToken] = CustomForeignRate(c);
    }
    rec = {};
    if (db->GetAssetVolIntRateFromDB('3', 0, &rec) == 0 && rec.cMarker == 'U') {
        m_lDomesticRate = CustomDomesticRate(rec);
    } else {
        ldb_asset_info exchange{};
        m_lDomesticRate = db->GetAssetInfoFromDB(-1, &exchange) == 0 ? ExchangeDomesticRate(exchange) : 0;
    }
}

int CMktWatchThrdHndlr::ComputeAnalytics(int32_t pToken, MW_SUBSCRIPTION& p, int32_t qToken, MW_SUBSCRIPTION& q,
                                         MW_OPTION_GREEKS* out) {
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    if (db == nullptr || out == nullptr) return 0;
    if (!m_bRatesLoaded) LoadRateSettings();
    *out = MW_OPTION_GREEKS{};
    // 1. Years to expiry: the contract's expiry date (the security summary carries the issue's
    // maturity, which a derivative does not have).
    double t = 0;
    ldb_security_info sec{};
    const bool known = db->GetSecurityByToken(pToken, &sec) == 0;
    if (known) t = YearsToExpiry(sec.lExpiryDate);
    const double tOption = t == 0 ? 1.0 / 365 : t;
    // 2. The underlying's price from its asset record, else the last one broadcast. An asset
    // record without a price (none broadcast for it yet) does not wipe the broadcast one.
    ldb_asset_info asset{};
    if (db->ReadAssetInfo(qToken, &asset) == 0 && asset.lDealPrice > 0) q.lLastPrice = asset.lDealPrice;
    // 3. The contract's price, when no broadcast gave one yet.
    if (p.lLastPrice == 0) {
        int32_t price = 0;
        if (CUtility::GetContractLastPrice(pToken, static_cast<int16_t>(p.iMarketKind), &price)) p.lLastPrice = price;
    }
    const std::string optionType = Text(p.szOptionType, sizeof p.szOptionType);
    // 4. A futures contract (or an underlying): the cost of carry, none on its expiry day.
    if (optionType.empty() || optionType == "XX") {
        if (q.lLastPrice == 0 || p.lLastPrice == 0 || t == 0) return 0;
        out->dImpliedVolatility = CUtility::ComputeCarryRate(0, q.lLastPrice, p.lLastPrice, t);
        return 1;
    }
    // 5. An option.
    const int market = gApp.m_nDefaultMarket == 0 ? 0 : 1;
    if (gApp.m_MarketSession[market].m_lSystemValueE / 100 < 0 || p.lLastPrice <= 0) return 0;
    const auto foreign = m_mapForeignRate.find(qToken);
    const int32_t f = foreign == m_mapForeignRate.end() ? 0 : foreign->second;
    const double r = (static_cast<double>(m_lDomesticRate) - f) / 10000.0;
    double futures = 0;
    if (known && std::strncmp(sec.cInstrumentName, "OPT", 3) == 0) {
        int32_t futuresToken = sec.lAssetToken;
        if (std::strncmp(sec.cInstrumentName, "OPTFUT", 6) != 0) {
            std::string instrument = Text(sec.cInstrumentName, sizeof sec.cInstrumentName);
            instrument.replace(0, 2, "FU");
            const std::string symbol = Text(sec.cSymbol, sizeof sec.cSymbol);
            futuresToken = gApp.m_Utility.GetDatabaseValue(symbol.c_str(), sec.lExpiryDate, instrument.c_str());
        }
        int32_t price = 0;
        if (futuresToken != 0 && db->GetMarketInfoValue(futuresToken, &price) == 0) futures = price;
    }
    const bool impliedOn = gApp.m_bImpVolatility != 0;
    const bool greeksOn = gApp.m_bOptionGreeks != 0;
    const bool call = optionType == "CE";
    const std::string side = call ? "CE" : "PE";
    const double price = p.lLastPrice / 100.0;
    const double k = p.lStrike / 100.0;
    const double s = q.lLastPrice / 100.0;
    const double rd = m_lDomesticRate / 10000.0, rf = f / 10000.0;
    double sigma = 0;
    if (impliedOn || greeksOn) {
        if (p.lStrike <= 0)
            sigma = call ? CUtility::GetNormalCallImpliedVolatility(s, k, r, tOption, price)
                         : CUtility::GetNormalPutImpliedVolatility(s, k, r, tOption, price);
        else if (m_chPricingModel == 'B')
            sigma = call ? CUtility::GetCallImpliedVolatility(s, k, r, tOption, price)
                         : CUtility::GetPutImpliedVolatility(s, k, r, tOption, price);
        else if (m_chPricingModel == 'G')
            sigma = call ? CUtility::GetCurrencyCallImpliedVolatility(s, k, rd, rf, tOption, price)
                         : CUtility::GetCurrencyPutImpliedVolatility(s, k, rd, rf, tOption, price);
        else
            sigma = call ? CUtility::GetFuturesCallImpliedVolatility(futures / 100.0, k, r, tOption, price)
                         : CUtility::GetFuturesPutImpliedVolatility(futures / 100.0, k, r, tOption, price);
        out->dImpliedVolatility = sigma * 100.0;
    }
    if (greeksOn) {
        MW_OPTION_GREEKS& g = *out;
        if (m_chPricingModel == 'B') {
            CUtility::GetMarketWatchGreeks(sigma, r, s, p.lStrike, tOption, side, &g.dDelta, &g.dGamma, &g.dTheta,
                                           &g.dVega, &g.dRho);
        } else if (m_chPricingModel == 'G') {
            double unused = 0;
            if (call)
                CUtility::GetCurrencyCallGreeks(s, k, rd, rf, tOption, sigma, &g.dDelta, &g.dGamma, &g.dTheta, &g.dVega,
                                                &g.dRho, &unused);
            else
                CUtility::GetCurrencyPutGreeks(s, k, rd, rf, tOption, sigma, &g.dDelta, &g.dGamma, &g.dTheta, &g.dVega,
                                               &g.dRho, &unused);
        } else {
            CUtility::GetMarketWatchGreeks(sigma, 0, futures / 100.0, p.lStrike, tOption, side, &g.dDelta, &g.dGamma,
                                           &g.dTheta, &g.dVega, &g.dRho);
        }
    }
    // The volatility was worked out for the greeks only.
    if (!impliedOn) out->dImpliedVolatility = 0;
    return 1;
}

void CMktWatchThrdHndlr::AddAnalyticsAgainstUnderlying(int32_t token, MW_SUBSCRIPTION& p, CMWThrdHndResult& row) {
    MW_SUBSCRIPTION* q = FindEntry(p.lUnderlyingToken, p.iMarketKind);
    if (q == nullptr) return;
    MW_OPTION_GREEKS greeks;
    if (ComputeAnalytics(token, p, p.lUnderlyingToken, *q, &greeks)) row.mapAnalytics[token] = greeks;
}

void CMktWatchThrdHndlr::AddDependentsAnalytics(int32_t token, MW_SUBSCRIPTION& q, CMWThrdHndResult& row) {
    // Copied: the list does not change while a broadcast is handled, but the entries it names
    // are written to. The copy keeps its room from row to row.
    m_Dependents.assign(q.arrDependents.begin(), q.arrDependents.end());
    for (int32_t dependent : m_Dependents) {
        MW_SUBSCRIPTION* p = FindEntry(dependent, q.iMarketKind);
        if (p == nullptr) continue;
        MW_OPTION_GREEKS greeks;
        if (ComputeAnalytics(dependent, *p, token, q, &greeks)) row.mapAnalytics[dependent] = greeks;
    }
}

double CMktWatchThrdHndlr::YieldOf(int32_t asset, double price, const std::string& settlement) const {
    IRF_DATA irf;
    {
        std::lock_guard<std::recursive_mutex> guard(gApp.m_Utility.m_mapLock);
        const auto it = gApp.m_IrfTexts.find(asset);
        if (it == gApp.m_IrfTexts.end()) return 0;
        irf = it->second;
    }
    if (irf.strDate.empty()) return 0;
    // Nothing is left to discount of a bond that has matured by the settlement.
    if (Seconds360(irf.strDate) <= Seconds360(settlement)) return 0;
    // The accrued interest runs from the coupon before the settlement, and only the coupons after
    // it are still paid: both belong to the settlement date.
    const std::string coupon = CUtility::GetCouponDateNear(irf.strDate.c_str(), settlement.c_str());
    std::vector<int32_t> dates;
    CUtility::BuildCouponDates(coupon.c_str(), irf.strDate.c_str(), dates);
    return CUtility::GetBondYield(irf.dValue / 100.0, price, settlement.c_str(), coupon.c_str(), dates, 0);
}

void CMktWatchThrdHndlr::ComputeIrfYield(int32_t token, const MW_SUBSCRIPTION& p, CMWThrdHndResult& row) {
    if (std::strncmp(p.szInstrument, "FUTIRC", 6) != 0 || p.lLastPrice == 0) return;
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    if (db == nullptr) return;
    ldb_security_info sec{};
    if (db->GetSecurityByToken(token, &sec) != 0) return;
    // The future delivers the bond on the next working day after its expiry.
    const std::string settlement = CUtility::GetNextWorkingDay(DateText(sec.lExpiryDate).c_str());
    row.dYield = YieldOf(p.lUnderlyingToken, p.lLastPrice / 100.0, settlement);
}

void CMktWatchThrdHndlr::ComputeAssetYield(int32_t asset, int32_t value, CMWThrdHndResult& row) {
    if (value == 0) return;
    row.dYield = YieldOf(asset, value / 100.0, CUtility::GetNextWorkingDay(DateText(Today()).c_str()));
}
