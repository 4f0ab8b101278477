// The portfolio monitor's option figures: which underlying price, rates and time each row's
// valuation is given. The formulas are the core utilities'.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "positions/portfoliobuilder.h"
#include "positions/portfolioparts.h"
#include "session/appsession.h"

namespace {

// One calendar day on the 365-day year that ComputeOptionRisk also uses to turn years into days.
// TermsOf puts it in place of a time of exactly zero.
constexpr double kPmOneDay = 1.0 / 365.0;

// The search may match at position 0 alone, so this tests a prefix without scanning the rest of
// the text.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string TodayText() {
    char date[16] = {};
    CUtility::SecondsToDateText(0, date);
    return date;
}

struct PmGreeks {
    double delta = 0, gamma = 0, theta = 0, vega = 0, rho = 0, price = 0;
};

// The sensitivities (and model price) of one option; zeros where the formulas refuse.
PmGreeks Greeks(int16_t model, const std::string& optionType, double sigma, double s, double k, int32_t strike,
                double t, double domestic, double foreign, double blackScholesRate) {
    // The result starts at zero, so a model or option type not handled below gives zero
    // sensitivities and a zero price.
    PmGreeks g;
    if (model == kPmBlackScholes) {
        CUtility::GetOptionGreeks(sigma, blackScholesRate, s, strike, t, optionType, &g.delta, &g.gamma, &g.theta,
                                  &g.vega, &g.rho, &g.price);
    } else if (model == kPmGarmanKohlhagen) {
        if (optionType == "CE")
            CUtility::GetCurrencyCallGreeks(s, k, domestic, foreign, t, sigma, &g.delta, &g.gamma, &g.theta, &g.vega,
                                            &g.rho, &g.price);
        else if (optionType == "PE")
            CUtility::GetCurrencyPutGreeks(s, k, domestic, foreign, t, sigma, &g.delta, &g.gamma, &g.theta, &g.vega,
                                           &g.rho, &g.price);
    }
    // Every figure is checked by itself: one that comes out infinite or not a number becomes 0
    // while the others keep their values.
    for (double* v : {&g.delta, &g.gamma, &g.theta, &g.vega, &g.rho, &g.price})
        if (!std::isfinite(*v)) *v = 0;
    return g;
}

// A row's strike in rupees (K) and as the integer paise the Black & Scholes sensitivities take,
// and the time the sensitivities use: one day on the expiry day.
struct PmTerms {
    double k;
    int32_t strike;
    double t;
};

// Takes the strike text as paise: "15000" gives k = 150.0 and strike = 15000. An empty or
// non-numeric text reads as 0. Just an exact zero time is replaced; the row's own dYearsToExpiry
// stays 0, which the volatility search relies on.
PmTerms TermsOf(const ST_NET_POS_DATA& row) {
    const double x = std::atof(row.strStrike.c_str());
    return {x / 100.0, static_cast<int32_t>(x), row.dYearsToExpiry == 0.0 ? kPmOneDay : row.dYearsToExpiry};
}

// Leaves g.price out on purpose: ComputeGreeksFromPrice must keep the market price in the row,
// while ComputeGreeksFromVolatility stores the model price itself.
void PutGreeks(ST_NET_POS_DATA& row, const PmGreeks& g) {
    row.dDelta = g.delta;
    row.dGamma = g.gamma;
    row.dVega = g.vega;
    row.dTheta = g.theta;
    row.dRho = g.rho;
}

}  // namespace

// Sets the time to expiry for futures and options alike, then values options alone. The order
// matters: GetUnderlyingPrice may fill in a missing underlying token, and LoadAssetRates needs
// that token to find the asset's own rate.
void CPortfolioPositionBuilder::ComputeOptionRisk(ST_NET_POS_DATA& row, int16_t model, int32_t domesticRate,
                                                  const std::string& underlying) {
    row.dYearsToExpiry = CUtility::GetYearsBetween(TodayText().c_str(), row.strExpiry.c_str());
    // Must come before the conversion to days below, since converting a value that is not a number
    // to an integer is undefined.
    if (!std::isfinite(row.dYearsToExpiry)) row.dYearsToExpiry = 0;
    // Truncated toward zero, never rounded.
    row.iDaysToExpiry = static_cast<int16_t>(row.dYearsToExpiry * 365.0);
    // Other instruments leave here with their day count set and their option figures untouched.
    if (row.strInstrument.compare(0, 3, "OPT") != 0) return;
    const double s = GetUnderlyingPrice(row, underlying);
    // Cleared first because LoadAssetRates returns without writing when there is no database;
    // otherwise this row would be valued with the rate left by an earlier one.
    m_lAssetRate = 0;
    LoadAssetRates(row.lUnderlyingToken);
    ComputeGreeksFromPrice(row, model, s, domesticRate, m_lAssetRate);
}

// Returns the price in rupees, from the asset record for "SPOT" and otherwise from a futures
// contract whose expiry date is the text in underlying. The result is 0.0 without a database or
// when the asset or contract is not found.
double CPortfolioPositionBuilder::GetUnderlyingPrice(ST_NET_POS_DATA& row, const std::string& underlying) {
    if (gApp.m_pDB == nullptr) return 0.0;
    // A token found here is kept in the row, so later calls skip the search. When the contract is
    // not found the token stays 0.
    if (row.lUnderlyingToken == 0) {
        ldb_security_info sec{};
        if (FindContractToken(row.strInstrument, row.strSymbol, row.strExpiry, row.strOptionType, row.strStrike, &sec) == 0)
            row.lUnderlyingToken = sec.lAssetToken;
    }
    // The asset's deal price is in paise: 1234500 becomes 12345.0.
    if (underlying == "SPOT") {
        ldb_asset_info asset{};
        return gApp.m_pDB->ReadAssetInfo(row.lUnderlyingToken, &asset) == 0 ? asset.lDealPrice / 100.0 : 0.0;
    }
    // The futures contract of the same underlying expiring on the chosen date.
    std::string futures = row.strInstrument;
    // Both texts have three letters, so the replacement keeps the length and the search can go on
    // three places further. "OPTCUR" becomes "FUTCUR".
    for (size_t at = futures.find("OPT"); at != std::string::npos; at = futures.find("OPT", at + 3))
        futures.replace(at, 3, "FUT");
    ldb_security_info sec{};
    // A futures contract is looked up with option type "XX" and strike "-1", the same pair the
    // open-position upload puts in its key.
    if (FindContractToken(futures, row.strSymbol, underlying, "XX", "-1", &sec) != 0) return 0.0;
    return GetLastTradedPrice(sec.lToken);
}

// Fills m_lAssetVolatility and m_lAssetRate for one underlying. The records '2' and '5', read
// under token 0, hold a marker that picks the source; record '4' holds the underlying's own
// figures.
void CPortfolioPositionBuilder::LoadAssetRates(int32_t underlyingToken) {
    if (gApp.m_pDB == nullptr) return;
    ldb_assetvolforintrate_info volatilitySource{}, rateSource{}, own{};
    gApp.m_pDB->GetAssetVolIntRateFromDB('2', 0, &volatilitySource);
    gApp.m_pDB->GetAssetVolIntRateFromDB('5', 0, &rateSource);
    gApp.m_pDB->GetAssetVolIntRateFromDB('4', underlyingToken, &own);
    ldb_asset_info master{};
    gApp.m_pDB->GetAssetInfoFromDB(underlyingToken, &master);
    // Volatility and rate are chosen independently: with marker 'U' in the first record alone, the
    // volatility comes from the underlying's own record and the rate still from the asset master.
    m_lAssetVolatility = volatilitySource.cMarker == 'U' ? own.lVolatility : master.lVolatility;
    m_lAssetRate = rateSource.cMarker == 'U' ? own.lValues[1] : master.lForeignRate;
}

// Works from market price to sensitivities in two steps: it searches the volatility at which the
// model gives the row's last traded price, then feeds that volatility to Greeks. Futures are left
// unchanged.
void CPortfolioPositionBuilder::ComputeGreeksFromPrice(ST_NET_POS_DATA& row, int16_t model, double s,
                                                       int32_t domesticRate, int32_t assetRate) {
    if (StartsWith(row.strInstrument, "FUT")) return;
    const auto [k, strike, t] = TermsOf(row);
    const double p = row.dLastTradedPrice;
    // On the expiry day the volatility is searched at time 0 and the sensitivities use one day.
    const double tPrice = row.dYearsToExpiry;
    // Stays 0 when neither model nor option type matches below.
    double sigma = 0;
    // Rates are in hundredths of a percent. A domestic rate of 650 and an asset rate of 150 give r
    // = 0.05, rd = 0.065 and rf = 0.015. Black & Scholes gets the difference, Garman-Kohlhagen the
    // two rates apart.
    const double r = (domesticRate - assetRate) / 10000.0;
    const double rd = domesticRate / 10000.0, rf = assetRate / 10000.0;
    if (model == kPmBlackScholes) {
        if (row.strOptionType == "CE") sigma = CUtility::GetCallImpliedVolatility(s, k, r, tPrice, p);
        else if (row.strOptionType == "PE") sigma = CUtility::GetPutImpliedVolatility(s, k, r, tPrice, p);
    } else if (model == kPmGarmanKohlhagen) {
        if (row.strOptionType == "CE") sigma = CUtility::GetCurrencyCallImpliedVolatility(s, k, rd, rf, tPrice, p);
        else if (row.strOptionType == "PE") sigma = CUtility::GetCurrencyPutImpliedVolatility(s, k, rd, rf, tPrice, p);
    }
    // A failed search counts as zero volatility, so that neither the row nor the sensitivities
    // receive a value that is not a number.
    if (!std::isfinite(sigma)) sigma = 0;
    // Kept in the row as a percentage, 0.12 as 12.0; ComputeGreeksFromVolatility divides by 100
    // again.
    row.dImpliedVolatility = sigma * 100.0;
    PutGreeks(row, Greeks(model, row.strOptionType, sigma, s, k, strike, t, rd, rf, r));
}

// The reverse of ComputeGreeksFromPrice: the row's volatility is the input and the model price
// overwrites dLastTradedPrice. RecomputeScenarioRow marks to market at that field, so it has to
// run afterwards to use the new price.
void CPortfolioPositionBuilder::ComputeGreeksFromVolatility(ST_NET_POS_DATA& row, int16_t model, double s,
                                                            int32_t domesticRate, int32_t assetRate) {
    if (StartsWith(row.strInstrument, "FUT")) return;
    const auto [k, strike, t] = TermsOf(row);
    const double sigma = row.dImpliedVolatility / 100.0;
    // The scenario's Black & Scholes takes the domestic rate alone.
    const PmGreeks g = Greeks(model, row.strOptionType, sigma, s, k, strike, t, domesticRate / 10000.0,
                              assetRate / 10000.0, domesticRate / 10000.0);
    row.dLastTradedPrice = g.price;
    PutGreeks(row, g);
}

// Rebuilds the money figures from the row's quantities, average prices and last price. Buying 2 at
// 50 and selling 1 at 55 with multiplier 1000 and cost 10 gives a net value of 55000 - 100000 - 10
// = -45010. At a last price of 60 the open 1 is worth 60000, so the profit is 14990.
void CPortfolioPositionBuilder::RecomputeScenarioRow(ST_NET_POS_DATA& row, int /*participant*/, int costGroup) {
    MULTPREC mp{};
    gApp.m_Utility.GetSymbolMultPrec(row.strSymbol, &mp);
    // Held as a double so the products below are computed in floating point and cannot overflow an
    // integer.
    const double multiplier = mp.lMultiplier;
    row.dBuyValue = row.lBuyQty * multiplier * row.dBuyAvgPrice;
    row.dSellValue = row.lSellQty * multiplier * row.dSellAvgPrice;
    ReadTransactionCost(row.strInstrument.c_str());
    // Group 1 takes cost percentages 0 (buy) and 1 (sell), group 2 takes 2 and 3. With another
    // group the row keeps the cost it came with.
    if (costGroup == 1)
        row.dTransactionCost = row.dBuyValue * CostPercent(0) / 100.0 + row.dSellValue * CostPercent(1) / 100.0;
    else if (costGroup == 2)
        row.dTransactionCost = row.dBuyValue * CostPercent(2) / 100.0 + row.dSellValue * CostPercent(3) / 100.0;
    // The cost is already inside dNetValue, so dProfitLoss must not subtract it again.
    row.lNetQty = row.lBuyQty - row.lSellQty;
    row.dNetValue = row.dSellValue - row.dBuyValue - row.dTransactionCost;
    row.dMarkToMarket = row.lNetQty * row.dLastTradedPrice * multiplier;
    row.dProfitLoss = row.dMarkToMarket + row.dNetValue;
}
