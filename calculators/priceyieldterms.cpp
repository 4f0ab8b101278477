/*
 * Carries a coupon bond from its settlement to the futures settlement expiry and solves for price,
 * yield or carry cost. The constructor works out the shared terms once: coupon schedule, dirty
 * price, accrued interest at the settlement expiry, a coupon received on the way and the day
 * counts. The const methods then start from those terms. Carry counts calendar days on a 365-day
 * year, while accrued interest and discounting use a 360-day year, so the two day counts must not
 * be mixed.
 */
#include "calculators/priceyieldterms.h"

#include <cmath>

#include "core/utility.h"

namespace {

int32_t Seconds(const std::string& date) {
    int16_t y = 0, m = 0, d = 0;
    return CUtility::DateTimeTextToSeconds(&y, &m, &d, date.c_str(), nullptr, nullptr, nullptr, nullptr);
}

int32_t Seconds360(const std::string& date) {
    int16_t y = 0, m = 0, d = 0;
    return CUtility::DateTimeTextToSeconds360(&y, &m, &d, date.c_str(), nullptr, nullptr, nullptr, nullptr);
}

int32_t DaysBetween(const std::string& a, const std::string& b) { return (Seconds(b) - Seconds(a)) / 86400; }
int32_t Days360Between(const std::string& a, const std::string& b) {
    return (Seconds360(b) - Seconds360(a)) / 86400;
}

}  // namespace

CPriceYieldTerms::CPriceYieldTerms(const PRICE_YIELD_TERMS& terms) : m_terms(terms) {
    const double c = terms.coupon;
    m_strLastCoupon = CUtility::GetCouponDateNear(terms.maturity.c_str(), terms.settlement.c_str());
    CUtility::BuildCouponDates(m_strLastCoupon.c_str(), terms.maturity.c_str(), m_couponDates);
    std::string next = m_strLastCoupon;
    int16_t y = 0, m = 0, d = 0;
    CUtility::AddSixMonthsToDateText(next, &y, &m, &d);
    m_dDirtyPrice = terms.underlyingPrice + Accrued(m_strLastCoupon, terms.settlement);
    if (Seconds(next) > Seconds(terms.expiry)) {
        // No coupon is paid before expiry.
        m_dAccruedAtExpiry = Accrued(m_strLastCoupon, terms.settlementExpiry);
    } else {
        // With a coupon paid on the way, accrual restarts at that coupon, the first date of the
        // schedule, which therefore must not be empty. Coupon 8 and 45 days since then give 45 * 8
        // / 360 = 1.
        m_dAccruedAtExpiry =
            static_cast<double>((Seconds360(terms.settlementExpiry) - m_couponDates.front()) / 86400) * c / 360;
        m_dCoupon = c / 2;
        m_lCouponDays = DaysBetween(next, terms.settlementExpiry);
    }
    m_lHoldingDays = DaysBetween(terms.settlement, terms.settlementExpiry);
}

double CPriceYieldTerms::Growth(CarryCostMethod method, double rate, int32_t days) {
    switch (method) {
        case CarryCostMethod::Daily: return std::pow(1 + rate / 36500, days) - 1;
        case CarryCostMethod::Continuous: return std::exp(rate * days / 36500) - 1;
        case CarryCostMethod::Simple: break;
    }
    // Rates are in percent, hence 36500: rate 5 over 73 days grows by 0.01.
    return rate * days / 36500;
}

double CPriceYieldTerms::Accrued(const std::string& from, const std::string& to) const {
    return Days360Between(from, to) * m_terms.coupon / 360;
}

double CPriceYieldTerms::UnderlyingYield() const {
    return CUtility::GetBondYield(m_terms.coupon, m_terms.underlyingPrice, m_terms.settlement.c_str(),
                                  m_strLastCoupon.c_str(), m_couponDates, 0);
}

double CPriceYieldTerms::YieldOfFuturesPrice(double price) const {
    return CUtility::GetBondYield(m_terms.coupon, price, m_terms.settlementExpiry.c_str(), m_strLastCoupon.c_str(),
                                  m_couponDates, 0);
}

double CPriceYieldTerms::CarryCost(double futuresPrice) const {
    const double p = m_dDirtyPrice, c = m_dCoupon;
    const int32_t n = m_lHoldingDays, m = m_lCouponDays;
    const double dirty = futuresPrice + m_dAccruedAtExpiry;
    const double r0 = (dirty + c - p) / (n * p - m * c) * 36500;
    // No carry: both growths are 0 and the ratio's limit is r0 itself (0/0 showed "nan").
    const double growth = Growth(m_terms.method, r0, n) * p - Growth(m_terms.method, r0, m) * c;
    if (r0 == 0 || growth == 0) return r0;
    // r0 is the simple rate, and for Simple this ratio is 1. The other methods get one
    // proportional correction: p 100, no coupon or accrual, futures price 101 and 73 days give r0
    // = 5, continuous growth of 1.00502 and a result of about 4.975.
    return r0 * (dirty - (p - c)) / growth;
}

double CPriceYieldTerms::PriceFromCarryCost(double carryCost) const {
    const double p = m_dDirtyPrice, c = m_dCoupon;
    return p + Growth(m_terms.method, carryCost, m_lHoldingDays) * p - c -
           Growth(m_terms.method, carryCost, m_lCouponDays) * c - m_dAccruedAtExpiry;
}

double CPriceYieldTerms::PriceFromYield(double yield) const {
    const int32_t from = Seconds360(m_terms.settlementExpiry);
    const double cf = 100 * m_terms.coupon / 200;
    double pv = 0;
    for (size_t k = 0; k < m_couponDates.size(); ++k) {
        // Years on the 360-day basis; 2 * t below counts half-year periods. A coupon of 8 pays 4
        // per period and 104 on the last date.
        const double t = (m_couponDates[k] - from) / 86400.0 / 360;
        const double flow = k + 1 == m_couponDates.size() ? cf + 100 : cf;
        pv += flow / std::pow(1 + yield / 200, 2 * t);
    }
    return pv - Accrued(m_strLastCoupon, m_terms.settlementExpiry);
}
