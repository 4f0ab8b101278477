// The arithmetic of the future price and yield calculator for a futures contract on a coupon
// bond: the bond's coupon schedule from the settlement and maturity dates, and the three ways of
// solving for the futures price, its yield or the carry cost under one of three compounding
// methods. Money per 100 of face value, rates in percent per year, dates "DDMMMYYYY". Kept apart
// from the dialog so that its numbers can be checked on their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class CarryCostMethod { Simple, Daily, Continuous };

struct PRICE_YIELD_TERMS {
    std::string expiry;            // contract expiry E
    std::string settlementExpiry;  // X
    std::string maturity;          // the bond's maturity
    std::string settlement;        // the underlying's settlement date S
    double coupon = 0;             // percent per year, paid half-yearly
    double underlyingPrice = 0;    // clean price U
    CarryCostMethod method = CarryCostMethod::Simple;
};

class CPriceYieldTerms {
public:
    // The settlement expiry must lie after the settlement date (n > 0): the dialog checks that first.
    explicit CPriceYieldTerms(const PRICE_YIELD_TERMS& terms);

    // Growth of 1 at rate r over n days by the chosen method.
    static double Growth(CarryCostMethod method, double rate, int32_t days);

    const std::string& LastCouponDate() const { return m_strLastCoupon; }
    const std::vector<int32_t>& CouponDates() const { return m_couponDates; }

    double UnderlyingYield() const;
    double YieldOfFuturesPrice(double price) const;
    double CarryCost(double futuresPrice) const;
    double PriceFromCarryCost(double carryCost) const;
    double PriceFromYield(double yield) const;

private:
    double Accrued(const std::string& from, const std::string& to) const;

    PRICE_YIELD_TERMS m_terms;
    std::string m_strLastCoupon;
    std::vector<int32_t> m_couponDates;  // 360-day seconds after the last coupon, the maturity last
    double m_dDirtyPrice = 0;            // P
    double m_dAccruedAtExpiry = 0;       // A
    double m_dCoupon = 0;                // C: paid before the settlement expiry, else 0
    int32_t m_lCouponDays = 0;           // m
    int32_t m_lHoldingDays = 0;          // n
};
