// Option pricing: the cumulative normal, the four models' prices, the implied-volatility
// searches and the greeks. Every search is bounded, and every refusal is a result of 0, so a
// window can show any row without a guard of its own.
#include <cmath>
#include <cstring>
#include <numeric>

#include "core/clamp32.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "session/appsession.h"

namespace {

constexpr double kTwoPi = 6.283185308;
// Past six standard deviations the tail of the normal distribution is about 1e-9, so NormalCdf and
// CdfGreeks return exactly 0 or 1 there instead of evaluating the polynomial.
constexpr double kCutOff = 6.0;

// The polynomial of Abramowitz and Stegun 26.2.17 with the density value z at u.
double CdfPolynomial(double u, double z) {
    // The polynomial holds for one side of zero, hence the absolute value here and the mirrored
    // return below. At u = 0, k is 1, the bracket sums to 1.2533, and times z = 0.39894 it gives
    // 0.5.
    const double k = 1.0 / (1.0 + 0.2316419 * std::fabs(u));
    const double c =
        1.0 - z * k * (0.31938153 + k * (-0.356563782 + k * (1.781477937 + k * (-1.821255978 + k * 1.330274429))));
    return u >= 0 ? c : 1.0 - c;
}

// With the exact density and without the cut-off (the Newton search).
double CdfExact(double u) { return CdfPolynomial(u, CUtility::NormalDensity(u)); }

// With the exact density and the cut-off (the greeks).
double CdfGreeks(double u) {
    if (u > kCutOff) return 1.0;
    if (u < -kCutOff) return 0.0;
    return CdfExact(u);
}

// The bisection shared by the eight searches: bracket from 0.3 upwards by doubling, then at most
// 100 halvings from 1e-5.
template <typename Price>
double Bisect(double target, Price price) {
    // price must rise with volatility, or the bracket means nothing. The ceiling is tried at 0.3,
    // 0.6, 1.2 and so on until it prices at or above the target; after 35 doublings it passes 1e10
    // and the search gives up with 0. A price that is not a number ends this loop at once and
    // falls through the halvings to 0.
    double hi = 0.3;
    while (price(hi) < target) {
        hi *= 2.0;
        if (hi > 1e10) return 0.0;
    }
    // The floor stays above zero because the pricing functions divide by v. It is not tested
    // against the target: when even the lowest volatility prices too high, the halvings close in
    // on it without a match.
    double lo = 0.00001;
    for (int round = 0; round < 100; ++round) {
        const double mid = (lo + hi) / 2.0;
        const double diff = price(mid) - target;
        // The tolerance applies to the price, not to the volatility. Where the price hardly moves
        // with v, a wide range of volatilities meets it and the first midpoint inside that range
        // is returned.
        if (std::fabs(diff) < 0.00001) return mid;
        if (diff < 0)
            lo = mid;
        else
            hi = mid;
    }
    return 0.0;
}

// An empty type, or one with another first letter, is priced as a call.
bool IsPut(const std::string& type) { return !type.empty() && type[0] == 'P'; }

// The spot model's greeks (r a fraction); all zero when refused or when d1 and d2 both lie above
// the cut-off.
OPTION_MODEL_VALUES ComputeSpotGreeks(double v, double r, double s, int32_t strike, double t, const std::string& type) {
    OPTION_MODEL_VALUES g{};
    // The strike comes in hundredths of the unit of s: 12550 means 125.50.
    const double k = strike / 100.0;
    if (v == 0 || s == 0 || t <= 0) return g;
    const double sqt = std::sqrt(t);
    const double d1 = (std::log(s / k) + (v * v / 2 + r) * t) / (sqt * v);
    // The opposite extreme is not refused: with d1 and d2 both below -6 the cumulative values
    // become 0, so a call prices at 0 and a put at the discounted strike less s.
    if (d1 > kCutOff && d1 - v * sqt > kCutOff) return g;
    return CUtility::PriceFromD1(false, v, r, s, k, t, d1, IsPut(type));
}
// Returns 1 with the values written, or 0 when refused. The two refusals differ: an input that is
// not positive leaves the outputs untouched, while the cut-off sets them to 0. Null output
// pointers are skipped.
int CurrencyGreeks(bool put, double s, double k, double rd, double rf, double t, double v, double* delta,
                   double* gamma, double* theta, double* vega, double* rho, double* price) {
    if (s <= 0 || k <= 0 || rd <= 0 || rf <= 0 || t <= 0 || v <= 0) return 0;
    double* outs[] = {delta, gamma, theta, vega, rho, price};
    // Turns yearly compounded rates into continuous ones for the discount factors: rd = 0.10 gives
    // 0.0953, and exp(-0.0953 * t) equals 1.10 to the power -t. d1 below uses rd and rf
    // unconverted, as the currency price functions do.
    const double rdc = std::log(1 + rd), rfc = std::log(1 + rf);
    const double sqt = std::sqrt(t);
    const double d1 = (std::log(s / k) + (rd - rf + v * v / 2) * t) / (v * sqt);
    const double d2 = d1 - v * sqt;
    if (d1 > kCutOff && d2 > kCutOff) {
        for (double* o : outs)
            if (o != nullptr) *o = 0.0;
        return 0;
    }
    const double phi1 = CUtility::NormalDensity(d1);
    const double df = std::exp(-rfc * t), dd = std::exp(-rdc * t);
    const double n = CUtility::NormalCdf(d1), n2 = CUtility::NormalCdf(d2);
    // The order must match outs: delta, gamma, theta, vega, rho, price. The loop below pairs the
    // two arrays by index alone, so a new entry needs a place in both and a new loop bound.
    const double values[] = {
        put ? df * (n - 1) : df * n,
        df * phi1 / (s * v * sqt),
        put ? -df * s * v * phi1 / (2 * sqt) + rdc * k * dd * CUtility::NormalCdf(-d2) -
                  rfc * s * df * CUtility::NormalCdf(-d1)
            : -df * s * v * phi1 / (2 * sqt) - rdc * k * dd * n2 + rfc * s * df * n,
        df * s * phi1 * sqt,
        put ? -k * t * dd * CUtility::NormalCdf(-d2) : k * t * dd * n2,
        put ? dd * k * CUtility::NormalCdf(-d2) - df * s * CUtility::NormalCdf(-d1) : df * s * n - dd * k * n2,
    };
    for (int i = 0; i < 6; ++i)
        if (outs[i] != nullptr) *outs[i] = values[i];
    return 1;
}

}  // namespace

double CUtility::NormalCdf(double u) {
    if (u > kCutOff) return 1.0;
    if (u < -kCutOff) return 0.0;
    // Works with a density constant rounded to seven digits, where CdfExact divides by the square
    // root of kTwoPi. The price functions and their bisections rest on this one, the greeks of the
    // spot model and the Newton search on the other, so last digits can differ between them.
    return CdfPolynomial(u, 0.3989423 * std::exp(-u * u / 2));
}

double CUtility::NormalDensity(double u) { return std::exp(-u * u / 2) / std::sqrt(kTwoPi); }

// Peaks at 0.39899 where NormalDensity peaks at 0.39894. The normal model's prices use it, and so
// do the volatilities searched from them; changing the constant moves both.
double CUtility::NormalDensityApprox(double u) { return 0.39899 * std::exp(-u * u / 2); }

// Needs s / k, v and t above zero and tests none of them; the implied-volatility functions do so
// before calling. With s = k = 100, r = 0, v = 0.2 and t = 1, d1 is 0.1, d2 is -0.1 and the price
// is 100 * (0.5398 - 0.4602), about 7.97.
double CUtility::GetCallPrice(double s, double k, double r, double v, double t) {
    const double sqt = std::sqrt(t);
    const double d1 = (std::log(s / k) + r * t) / (v * sqt) + 0.5 * v * sqt;
    const double d2 = d1 - v * sqt;
    return s * NormalCdf(d1) - k * std::exp(-r * t) * NormalCdf(d2);
}

double CUtility::GetPutPrice(double s, double k, double r, double v, double t) {
    const double sqt = std::sqrt(t);
    const double d1 = (std::log(s / k) + r * t) / (v * sqt) + 0.5 * v * sqt;
    const double d2 = d1 - v * sqt;
    // Takes the cumulative normal at -d1 and -d2, which equals one minus its value at d1 and d2.
    // Call less put therefore comes to s less the discounted strike, and a change to one formula
    // must keep that relation with the other.
    return k * std::exp(-r * t) * NormalCdf(-d2) - s * NormalCdf(-d1);
}

double CUtility::GetFuturesCallPrice(double f, double k, double r, double v, double t) {
    const double sqt = std::sqrt(t);
    // No rate enters d1, since a futures price already carries the cost of holding; r only
    // discounts the whole payoff on return.
    const double d1 = (std::log(f / k) + v * v * t / 2) / (v * sqt);
    const double d2 = d1 - v * sqt;
    return std::exp(-r * t) * (f * NormalCdf(d1) - k * NormalCdf(d2));
}

double CUtility::GetFuturesPutPrice(double f, double k, double r, double v, double t) {
    const double sqt = std::sqrt(t);
    const double d1 = (std::log(f / k) + v * v * t / 2) / (v * sqt);
    const double d2 = d1 - v * sqt;
    return std::exp(-r * t) * (k * NormalCdf(-d2) - f * NormalCdf(-d1));
}

// The discount factors take the rates as continuous ones; d1 takes them as given.
double CUtility::GetCurrencyCallPrice(double s, double k, double rd, double rf, double v, double t) {
    const double sqt = std::sqrt(t);
    const double d1 = (std::log(s / k) + (rd - rf + v * v / 2) * t) / (v * sqt);
    const double d2 = d1 - v * sqt;
    // exp(-log(1 + rf) * t) is 1 / (1 + rf) to the power t: rf = 0.05 over t = 2 gives 0.907. The
    // foreign rate discounts s, the domestic one the strike.
    return std::exp(-std::log(1 + rf) * t) * s * NormalCdf(d1) - std::exp(-std::log(1 + rd) * t) * k * NormalCdf(d2);
}

double CUtility::GetCurrencyPutPrice(double s, double k, double rd, double rf, double v, double t) {
    const double sqt = std::sqrt(t);
    const double d1 = (std::log(s / k) + (rd - rf + v * v / 2) * t) / (v * sqt);
    const double d2 = d1 - v * sqt;
    return std::exp(-std::log(1 + rd) * t) * k * NormalCdf(-d2) - std::exp(-std::log(1 + rf) * t) * s * NormalCdf(-d1);
}

double CUtility::GetNormalCallPrice(double s, double k, double r, double v, double t) {
    // Here v is a volatility in price units, not a fraction of s: v = 20 and t = 0.25 give sd =
    // 10. With s = k = 100 and r = 0, d is 0, the first two terms cancel and the price is 10 *
    // 0.39899, about 3.99.
    const double sd = v * std::sqrt(t);
    const double d = (s - k) / sd;
    return s * NormalCdf(d) - std::exp(-r * t) * k * NormalCdf(d) + sd * NormalDensityApprox(d);
}

double CUtility::GetNormalPutPrice(double s, double k, double r, double v, double t) {
    const double sd = v * std::sqrt(t);
    const double d = (s - k) / sd;
    return std::exp(-r * t) * k * NormalCdf(-d) - s * NormalCdf(-d) + sd * NormalDensityApprox(d);
}

double CUtility::GetCallImpliedVolatility(double s, double k, double r, double t, double price) {
    if (s <= 0 || k <= 0 || t <= 0 || price <= 0) return 0.0;
    // No volatility prices a call below s less the discounted strike, so such a target is refused
    // before searching, with one percent of slack. With s = 110, k = 100 and r = 0 the value is
    // 10: a price of 9.80 is refused here, while 9.95 passes and ends as 0 in Bisect, finding no
    // match.
    if (price < 0.99 * (s - std::exp(-r * t) * k)) return 0.0;
    return Bisect(price, [&](double v) { return GetCallPrice(s, k, r, v, t); });
}

double CUtility::GetPutImpliedVolatility(double s, double k, double r, double t, double price) {
    if (s <= 0 || k <= 0 || t <= 0 || price <= 0) return 0.0;
    if (price < 0.99 * (std::exp(-r * t) * k - s)) return 0.0;
    return Bisect(price, [&](double v) { return GetPutPrice(s, k, r, v, t); });
}

double CUtility::GetFuturesCallImpliedVolatility(double f, double k, double r, double t, double price) {
    if (f <= 0 || k <= 0 || t <= 0 || price <= 0) return 0.0;
    if (price < 0.99 * (f - std::exp(-r * t) * k)) return 0.0;
    return Bisect(price, [&](double v) { return GetFuturesCallPrice(f, k, r, v, t); });
}

double CUtility::GetFuturesPutImpliedVolatility(double f, double k, double r, double t, double price) {
    if (f <= 0 || k <= 0 || t <= 0 || price <= 0) return 0.0;
    if (price < 0.99 * (std::exp(-r * t) * k - f)) return 0.0;
    return Bisect(price, [&](double v) { return GetFuturesPutPrice(f, k, r, v, t); });
}

double CUtility::GetCurrencyCallImpliedVolatility(double s, double k, double rd, double rf, double t, double price) {
    if (s <= 0 || k <= 0 || rd <= 0 || rf <= 0 || t <= 0 || price <= 0) return 0.0;
    if (price < 0.99 * (std::exp(-rf * t) * s - std::exp(-rd * t) * k)) return 0.0;
    return Bisect(price, [&](double v) { return GetCurrencyCallPrice(s, k, rd, rf, v, t); });
}

double CUtility::GetCurrencyPutImpliedVolatility(double s, double k, double rd, double rf, double t, double price) {
    if (s <= 0 || k <= 0 || rd <= 0 || rf <= 0 || t <= 0 || price <= 0) return 0.0;
    if (price < 0.99 * (std::exp(-rd * t) * k - std::exp(-rf * t) * s)) return 0.0;
    return Bisect(price, [&](double v) { return GetCurrencyPutPrice(s, k, rd, rf, v, t); });
}

double CUtility::GetNormalCallImpliedVolatility(double s, double k, double r, double t, double price) {
    // k is not tested as in the other models: this one takes no logarithm of s / k, so a zero or
    // negative strike can be priced.
    if (s <= 0 || t <= 0 || price <= 0) return 0.0;
    if (price < 0.99 * (s - std::exp(-r * t) * k)) return 0.0;
    return Bisect(price, [&](double v) { return GetNormalCallPrice(s, k, r, v, t); });
}

double CUtility::GetNormalPutImpliedVolatility(double s, double k, double r, double t, double price) {
    if (s <= 0 || t <= 0 || price <= 0) return 0.0;
    if (price < 0.99 * (std::exp(-r * t) * k - s)) return 0.0;
    return Bisect(price, [&](double v) { return GetNormalPutPrice(s, k, r, v, t); });
}

double CUtility::GetImpliedVolatilityByNewton(double price, double ratePercent, double s, int32_t strike, double t,
                                              const std::string& optionType) {
    if (price == 0 || t <= 0) return 0.0;
    const double r = ratePercent / 100.0;
    const double k = strike / 100.0;
    const double sqt = std::sqrt(t);
    const bool put = IsPut(optionType);
    // Newton's method may run off from a poor start, so it is tried from 0.5, 1.0 and on to 4.5,
    // with at most 26 evaluations each.
    for (int start = 1; start <= 9; ++start) {
        double v = 0.5 * start;
        for (int evaluation = 0; evaluation < 26; ++evaluation) {
            const double d1 = (std::log(s / k) + (v * v / 2 + r) * t) / (sqt * v);
            const double d2 = d1 - v * sqt;
            const double phi1 = NormalDensity(d1);
            // Far from the money the density underflows to 0, and the step below would divide by
            // it; the next start is tried instead.
            if (phi1 == 0) break;
            const double model = put ? k * std::exp(-r * t) * (1 - CdfExact(d2)) - s * (1 - CdfExact(d1))
                                     : s * CdfExact(d1) - k * std::exp(-r * t) * CdfExact(d2);
            const double diff = price - model;
            if (std::fabs(diff) < 0.00001) return v;
            // The step is the price error over vega. For s = k = 100, r = 0, t = 1 and a price of
            // 7.97, the start 0.5 models 19.74 with a vega of 38.67, so v drops by about 0.30 to
            // near 0.20.
            v += diff / (s * sqt * phi1);
        }
    }
    return 0.0;
}

void CUtility::GetOptionGreeks(double v, double r, double s, int32_t strike, double t, const std::string& optionType,
                               double* delta, double* gamma, double* theta, double* vega, double* rho, double* price) {
    // A refused input comes back zero-filled, so the six outputs are written on every call and
    // none may be null, unlike in CurrencyGreeks.
    const OPTION_MODEL_VALUES g = ComputeSpotGreeks(v, r, s, strike, t, optionType);
    *delta = g.delta;
    *gamma = g.gamma;
    *theta = g.theta;
    *vega = g.vega;
    *rho = g.rho;
    *price = g.price;
}

void CUtility::GetMarketWatchGreeks(double v, double r, double s, int32_t strike, double t,
                                    const std::string& optionType, double* delta, double* gamma, double* theta,
                                    double* vega, double* rho) {
    // Takes the price this caller has no use for, because GetOptionGreeks writes through every
    // pointer.
    double price = 0;
    GetOptionGreeks(v, r, s, strike, t, optionType, delta, gamma, theta, vega, rho, &price);
}

int CUtility::GetCurrencyCallGreeks(double s, double k, double rd, double rf, double t, double v, double* delta,
                                    double* gamma, double* theta, double* vega, double* rho, double* price) {
    // t comes before v here, while GetCurrencyCallPrice takes v first; both are doubles, so a swap
    // compiles unnoticed.
    return CurrencyGreeks(false, s, k, rd, rf, t, v, delta, gamma, theta, vega, rho, price);
}

int CUtility::GetCurrencyPutGreeks(double s, double k, double rd, double rf, double t, double v, double* delta,
                                   double* gamma, double* theta, double* vega, double* rho, double* price) {
    return CurrencyGreeks(true, s, k, rd, rf, t, v, delta, gamma, theta, vega, rho, price);
}

bool CUtility::GetContractLastPrice(int32_t token, int16_t book, int32_t* price) {
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    if (db == nullptr || price == nullptr) return false;
    ldb_market_info_idx_mkttkbkau key{token, 1, 0};
    ldb_market_info info{};
    // A result of 0 means found. The snapshot is only asked when this record is missing, and
    // *price stays as it was when both fail.
    if (db->GetMarketInfoRecord(key, &info) == 0) {
        *price = info.LastTradedPrice;
        return true;
    }
    ldb_watch_info snapshot{};
    if (db->GetTokenMarketRecord(token, book, 0, &snapshot, 1) == 0) {
        // Reads the price as the bytes at offset 64 of the record, so a change to the layout of
        // ldb_watch_info ahead of that point changes what is read here.
        std::memcpy(price, reinterpret_cast<const uint8_t*>(&snapshot) + 64, sizeof *price);
        return true;
    }
    return false;
}

namespace {

bool LookUpTokenPrice(int32_t token, double* price) {
    int32_t p = 0;
    // On failure *price keeps the caller's value, so a price that was not positive stays so and
    // the searches refuse it.
    if (!CUtility::GetContractLastPrice(token, 1, &p)) return false;
    *price = p;
    return true;
}

}  // namespace

double CUtility::GetContractImpliedVolatility(IMPVOL_INFO* info) {
    if (info == nullptr) return 0.0;
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    if (db == nullptr) return 0.0;
    ldb_security_info sec{};
    double t = 0.0;
    // For an unknown token t stays 0, which each search below refuses, so the result is 0.
    if (db->GetSecurityByToken(info->lToken, &sec) == 0) {
        char date[16] = {};
        SecondsToDateText(sec.lMaturityDate, date);
        t = GetYearsToDate(date);
    }
    // A positive price from the caller is kept; otherwise the index value is tried first, then the
    // last trade. The price found is written back into info, where the caller sees it.
    if (info->dUnderlyingPrice <= 0) {
        ldb_index_info index{};
        if (sec.lAssetToken >= 1 && db->GetIndexValueByToken(sec.lAssetToken, &index) == 0)
            info->dUnderlyingPrice = index.lIndexValues[0];
        else
            LookUpTokenPrice(sec.lAssetToken, &info->dUnderlyingPrice);
    }
    if (info->dOptionPrice <= 0) LookUpTokenPrice(info->lToken, &info->dOptionPrice);
    const double r = GetDefaultInterestRate() / 100.0;
    info->dFuturesPrice = 0;
    if (std::strncmp(sec.cInstrumentName, "OPT", 3) == 0) {
        int32_t futuresToken = sec.lAssetToken;
        // An option on a future names that future as its asset. For the others the matching future
        // is looked up by symbol, expiry and instrument name, made by overwriting two letters:
        // OPTIDX becomes FUTIDX.
        if (std::strncmp(sec.cInstrumentName, "OPTFUT", 6) != 0) {
            char futures[8] = {};
            std::memcpy(futures, sec.cInstrumentName, sizeof sec.cInstrumentName);
            futures[0] = 'F';
            futures[1] = 'U';
            char symbol[12] = {};
            std::memcpy(symbol, sec.cSymbol, sizeof sec.cSymbol);
            futuresToken = gApp.m_Utility.GetDatabaseValue(symbol, sec.lExpiryDate, futures);
        }
        int32_t futuresPrice = 0;
        // When no price is found dFuturesPrice stays 0, and the futures searches then return 0.
        if (db->GetMarketInfoValue(futuresToken, &futuresPrice) == 0) info->dFuturesPrice = futuresPrice;
    }
    // Any type other than these two is searched as a put, whereas IsPut treats unknown types as
    // calls.
    const bool call = std::strncmp(sec.cOptionType, "CE", 2) == 0 || std::strncmp(sec.cOptionType, "CA", 2) == 0;
    const double k = sec.lStrikePrice / 100.0;
    const double price = info->dOptionPrice / 100.0;
    double v = 0.0;
    // Prices in info are in hundredths and the two rates in percent, hence the divisions. Any
    // model letter but B and G takes the futures branch.
    if (info->cModel == 'B') {
        const double s = info->dUnderlyingPrice / 100.0;
        v = call ? GetCallImpliedVolatility(s, k, r, t, price) : GetPutImpliedVolatility(s, k, r, t, price);
    } else if (info->cModel == 'G') {
        const double s = info->dUnderlyingPrice / 100.0;
        const double rd = info->lDomesticRate / 100.0, rf = info->lForeignRate / 100.0;
        v = call ? GetCurrencyCallImpliedVolatility(s, k, rd, rf, t, price)
                 : GetCurrencyPutImpliedVolatility(s, k, rd, rf, t, price);
    } else {
        const double f = info->dFuturesPrice / 100.0;
        v = call ? GetFuturesCallImpliedVolatility(f, k, r, t, price)
                 : GetFuturesPutImpliedVolatility(f, k, r, t, price);
    }
    // The searches return a fraction; the caller gets percent, 0.25 becoming 25.
    return v * 100.0;
}

int32_t CUtility::LeastCommonMultiple(int32_t a, int32_t b) {
    if (a < 1 || b < 1) return 0;
    // In 64 bits: the product of two 32-bit values always fits, the multiple may not.
    const int64_t divisor = std::gcd(static_cast<int64_t>(a), static_cast<int64_t>(b));
    // Divides before multiplying: 4 and 6 share 2, so 4 / 2 * 6 = 12. The value is narrowed only
    // at the end.
    return clamp32::ToInt32(static_cast<int64_t>(a) / divisor * b);
}

double CUtility::RaiseToPower(double base, int32_t exponent) {
    return exponent == 2 ? base * base : std::pow(base, static_cast<double>(exponent));
}

OPTION_MODEL_VALUES CUtility::PriceFromD1(bool futures, double v, double r, double u, double k, double t, double d1,
                                          bool put) {
    OPTION_MODEL_VALUES g{};
    const double sqt = std::sqrt(t);
    const double d2 = d1 - v * sqt;
    const double n1 = CdfGreeks(d1);
    const double n2 = CdfGreeks(d2);
    // Zero beyond the cut-off, so gamma and vega vanish where the cumulative values are already
    // flat at 0 or 1.
    const double phi1 = std::fabs(d1) > kCutOff ? 0.0 : CUtility::NormalDensity(d1);
    const double disc = std::exp(-r * t);
    // Under the futures model the rate discounts the price alone.
    const double rg = futures ? 0.0 : r;
    // dg and rg shape theta and rho, du the price. With r = 0.05 and t = 1, disc is 0.951: the
    // spot call is u * n1 - 0.951 * k * n2, the futures call 0.951 * (u * n1 - k * n2).
    const double dg = futures ? 1.0 : disc;
    const double du = futures ? disc : 1.0;
    g.gamma = phi1 / (u * v * sqt);
    g.vega = sqt * u * phi1;
    if (put) {
        g.delta = n1 - 1;
        g.theta = -u * v * phi1 / (2 * sqt) + rg * k * dg * (1 - n2);
        g.rho = -k * t * dg * (1 - n2);
        g.price = disc * k * (1 - n2) - du * u * (1 - n1);
    } else {
        g.delta = n1;
        g.theta = -u * v * phi1 / (2 * sqt) - rg * k * dg * n2;
        g.rho = k * t * dg * n2;
        g.price = du * u * n1 - disc * k * n2;
    }
    return g;
}
