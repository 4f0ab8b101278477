// The order entry window's price modes and yields of the interest-rate futures: the three
// captions of a "FUTIRT" form (quote, yield, value price of the 91-day bill) and the yield field
// of a "FUTIRD" or "FUTIRC" form. Missing data shows the caption; nothing is reported.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "orderentry/orderwindow.h"
#include "orders/ordertext.h"
#include "session/appsession.h"

namespace {

// The four captions double as the "no value" display: a figure that can't be worked out is
// replaced by its caption. The first three go to labels, the fourth into the yield edit field.
constexpr const char* kQuoteCaption = "QUOTE PRC";
constexpr const char* kYieldCaption = "  YIELD ";
constexpr const char* kValueCaption = "VAL PRC";
constexpr const char* kYieldFieldCaption = "YIELD";

// A form without the label passes null here and the text is dropped.
void SetText(CWidgetWnd* c, const std::string& text) {
    if (c) c->SetWindowText(text);
}

std::string Fixed4(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4lf", value);
    return text;
}

// The price text of the form: the two parts joined, at most 11 characters.
std::string JoinedPrice(const COrderWindow& w) {
    std::string joined;
    CUtility::JoinAtPoint(w.FieldText(FLD_PRICE), w.FieldText(FLD_PRICEDEC), joined);
    return joined.substr(0, 11);
}

}  // namespace

// Builds the key used to look up the form's contract, shared by the tick size and the yield field.
// A key left with neither strike nor option type gets strike -1 and type "XX"; if either is
// present, both stay as they are.
ldb_contract_key COrderWindow::YieldContractKey() const {
    ldb_contract_key key = FormContractKey("XX", CUtility::ExpiryTextToSeconds(FieldText(FLD_EXPIRY).c_str()), nullptr);
    if (key.lStrikePrice == 0 && key.cOptionType[0] == '\0') {
        key.lStrikePrice = -1;
        ordertext::Put(key.cOptionType, "XX");
    }
    return key;
}

// Returns 0 when the contract isn't found, which CheckQuotePrice must rule out before dividing by
// it.
int COrderWindow::GetContractTickSize() const {
    ldb_security_info security{};
    return FindContract(YieldContractKey(), &security) ? security.lTickSize : 0;
}

// Returns 1 for a usable price, 2 when both price parts are zero, 3 for a "QP" price of 100 or
// more, and 4 when there is no tick size or a "QP" price is off the tick. With tick 25, digits
// 972525 leave remainder 0 and pass, while 972510 leave 10 and give 4.
int COrderWindow::CheckQuotePrice() const {
    if (std::atof(FieldText(FLD_PRICE).c_str()) == 0.0 && std::atof(FieldText(FLD_PRICEDEC).c_str()) == 0.0) return 2;
    std::string price = JoinedPrice(*this);
    if (m_strPriceMode == "QP" && std::atof(price.c_str()) >= 100.0) return 3;
    const int tick = GetContractTickSize();
    // Rewrites the text in place, so the range test above has to read it first.
    CUtility::PriceTextToDigits(price);
    if (tick == 0) return 4;
    if (m_strPriceMode == "QP" && std::strtol(price.c_str(), nullptr, 10) % tick != 0) return 4;
    return 1;
}

// The typed price goes under its own mode's label and the other two figures are derived from it.
// The quote argument is used only in "YD" and "VP" modes, and only while m_bQuoteKnown is set; any
// other mode text leaves the labels unchanged.
void COrderWindow::RefreshPriceModeLabels(double quote) {
    CWidgetWnd* quoteLabel = GetLabel(LBL_QUOTEPRC);
    CWidgetWnd* yieldLabel = GetLabel(LBL_YIELD);
    CWidgetWnd* valueLabel = GetLabel(LBL_VALPRC);
    if (CheckQuotePrice() != 1) {
        SetText(quoteLabel, kQuoteCaption);
        SetText(yieldLabel, kYieldCaption);
        SetText(valueLabel, kValueCaption);
        return;
    }
    const std::string price = JoinedPrice(*this);
    const double x = std::atof(price.c_str());
    const int tick = GetContractTickSize();
    std::string format;
    BuildFloatFormat(format, 7, SessionExists() ? gApp.m_Utility.GetSymbolPrecision(FieldText(FLD_SYMBOL)) : 2, FALSE);
    const auto quoteText = [&](double q) {
        char text[64];
        std::snprintf(text, sizeof text, format.c_str(), q);
        return std::string(text).substr(0, 12);
    };
    const std::string mode = FieldText(FLD_PRICEMODE);
    if (mode == "QP") {
        SetText(quoteLabel, price);
        // Rounding comes before the test, so a yield of 0.00004 becomes 0 and shows the caption
        // instead of "0.0000".
        const double y = CUtility::RoundTo4Decimals(CUtility::TBillQuoteToYield(x));
        SetText(yieldLabel, y > 0 ? Fixed4(y) : kYieldCaption);
        const double v = CUtility::RoundTo4Decimals(CUtility::TBillQuoteToPrice(x));
        // The bounds are exclusive and apply to the rounded value: 99.99996 becomes 100 and shows
        // the caption.
        SetText(valueLabel, v > 0 && v < 100 ? Fixed4(v) : kValueCaption);
    } else if (mode == "YD") {
        SetText(yieldLabel, price);
        if (m_bQuoteKnown) {
            SetText(quoteLabel, quoteText(quote));
        } else {
            const double q = CUtility::RoundToTickHundredths(CUtility::TBillYieldToQuote(x), tick);
            SetText(quoteLabel, q > 0 && q < 100 ? quoteText(q) : kQuoteCaption);
        }
        const double v = CUtility::RoundTo4Decimals(CUtility::TBillYieldToPrice(x));
        SetText(valueLabel, v > 0 && v < 100 ? Fixed4(v) : kValueCaption);
    } else if (mode == "VP") {
        SetText(valueLabel, price);
        if (m_bQuoteKnown) {
            SetText(quoteLabel, quoteText(quote));
        } else {
            const double q0 = CUtility::TBillPriceToQuote(x);
            const double q = CUtility::RoundToTickHundredths(q0, tick);
            // The lower bound is tested on the unrounded quote, so a small positive one that
            // rounds down to 0 is still shown; the upper bound is tested both before and after
            // rounding.
            SetText(quoteLabel, q0 > 0 && q0 < 100 && q < 100 ? quoteText(q) : kQuoteCaption);
        }
        const double y = CUtility::RoundTo4Decimals(CUtility::TBillPriceToYield(x));
        SetText(yieldLabel, y > 0 ? Fixed4(y) : kYieldCaption);
    }
}

void COrderWindow::RefreshYield() {
    std::string joined;
    CUtility::JoinAtPoint(FieldText(FLD_PRICE), FieldText(FLD_PRICEDEC), joined);
    // An untouched price placeholder leaves the yield field as it is.
    if (joined == "000.0000000") return;
    ldb_security_info security{};
    if (!SessionExists() || !FindContract(YieldContractKey(), &security)) {
        SetFieldText(FLD_YIELD, kYieldFieldCaption);
        return;
    }
    // The price as the table keys it: no leading zero of the seven-digit placeholder, and the
    // contract's decimals when it has at most two.
    std::string integerPart = FieldText(FLD_PRICE);
    std::string decimals = FieldText(FLD_PRICEDEC);
    if (integerPart.size() == 7 && integerPart[0] == '0') integerPart.erase(0, 1);
    const int precision = security.iPricePrecision;
    // Cuts or pads to the contract's decimals: with precision 2, "2500000" becomes "25" and "5"
    // becomes "50". The table is searched by text, so the digits must match its keys.
    if (precision >= 0 && precision <= 2) decimals.resize(static_cast<size_t>(precision), '0');
    std::string price;
    CUtility::JoinAtPoint(integerPart, decimals, price);
    const double x = std::atof(price.c_str());

    // Only "FUTIRC" with a nonzero price goes on to the bond calculation; everything else is
    // looked up in the table.
    if (FieldText(FLD_INSTRUMENT) != "FUTIRC" || x == 0.0) {
        std::string yield;
        SetFieldText(FLD_YIELD, gApp.m_PriceYieldTable.Lookup(price, &yield) ? yield : kYieldFieldCaption);
        return;
    }
    // The bond yield of the contract's underlying, from its coupon data.
    char today[16] = {};
    CUtility::SecondsToDateText(0, today);
    const std::string settlement = CUtility::GetNextWorkingDay(today);
    char maturityText[16] = {};
    CUtility::FormatDateTime(security.lMaturityDate, maturityText, nullptr);
    const std::string maturity = CUtility::GetNextWorkingDay(maturityText);
    IRF_DATA irf;
    {
        // The record is copied out under the lock, so the calculation below runs without holding
        // it.
        std::lock_guard<std::recursive_mutex> guard(gApp.m_Utility.m_mapLock);
        const auto it = gApp.m_IrfTexts.find(security.lAssetToken);
        if (it == gApp.m_IrfTexts.end()) {
            SetFieldText(FLD_YIELD, kYieldFieldCaption);
            return;
        }
        irf = it->second;
    }
    const std::string coupon = CUtility::GetCouponDateNear(irf.strDate.c_str(), settlement.c_str());
    std::vector<int32_t> dates;
    CUtility::BuildCouponDates(coupon.c_str(), irf.strDate.c_str(), dates);
    // The stored value is a percentage and is passed as a fraction: 7.5 becomes 0.075. The
    // settlement day enters only through the coupon date chosen above.
    const double yield = CUtility::GetBondYield(irf.dValue / 100.0, x, maturity.c_str(), coupon.c_str(), dates, 0);
    SetFieldText(FLD_YIELD, Fixed4(yield));
}
