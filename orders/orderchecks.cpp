// Contract and price checks of the order validation: the contract record is read into the object
// here, and every later check reads the contract's lots, tick, band and quantities from it.
// Prices are compared in hundredths; each refusal leaves its message id and the form field.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "ldb/userkeys.h"
#include "ldb/securityfields.h"
#include "orders/order.h"
#include "orders/pricetext.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"

using ldbtext::BeginsWith;
using ldbtext::SetField;
using ldbtext::Text;

namespace {

// Two lookups fill m_Security: CheckContract for derivative tokens, CheckAuctionContract for
// tokens below 1001. One of them has to pass before the tick and trader limit checks run, because
// those read the tick, precision and key fields from that record. The lookups also write the token
// and CA level back into m_Order, where IsPriceText and ConfirmReferencePrice pick them up. The
// int checks return 1 for a pass and otherwise hand a message id and a form field to Refuse.
// ConfirmReferencePrice differs from the rest in that it may stop to ask the user.
constexpr int kMarketCO = 1;
// Splits the token range between the two contract lookups: 1001 and above passes CheckContract,
// 1000 and below passes CheckAuctionContract.
constexpr int32_t kFirstDerivativeToken = 1001;
constexpr int64_t kFaceValueHundredths = 10000;  // an "FUTIRT" price is quoted below 100.00

// Message ids of these checks.
constexpr int32_t kIdsInvalidContract = 10060;
constexpr int32_t kIdsTokenAgainstBook = 10061;
constexpr int32_t kIdsNotInNormalMarket = 10027;
constexpr int32_t kIdsSuspendedNormal = 10028;
constexpr int32_t kIdsNotInAuctionMarket = 10033;
constexpr int32_t kIdsSuspendedAuction = 10034;
constexpr int32_t kIdsMaturityOver = 10035;
constexpr int32_t kIdsNotAdmitted = 10036;
constexpr int32_t kIdsExpelled = 10037;
constexpr int32_t kIdsTriggerMandatory = 10015;
constexpr int32_t kIdsTickMultiple = 10016;
constexpr int32_t kIdsPriceMissing = 10020;
constexpr int32_t kIdsLimitBelowTrigger = 10050;
constexpr int32_t kIdsLimitAboveTrigger = 10051;
constexpr int32_t kIdsTraderLimit = 10062;
constexpr int32_t kIdsMaximumPrice = 65291;
constexpr int32_t kIdsFaceValue = 65386;
constexpr int32_t kIdsMarketBookOrCancel = 65413;
constexpr UINT kIdsReferenceQuestion = 512;
constexpr int32_t kIdsAwayFromReference = 513;

// Form fields of the refusals.
constexpr int32_t kFieldMarket = 1;
constexpr int32_t kFieldInstrument = 2;
constexpr int32_t kFieldSymbol = 3;
constexpr int32_t kFieldExpiry = 5;
constexpr int32_t kFieldStrike = 6;
constexpr int32_t kFieldPrice = 9;
constexpr int32_t kFieldPriceEntry = 10;
constexpr int32_t kFieldTrigger = 22;
constexpr int32_t kFieldTriggerAgainstLimit = 23;

const CMarketSession& CoSession() { return gApp.m_MarketSession[kMarketCO]; }

// Both ends are included. CheckContract treats numbers from 1001 up as needing a strike price, so
// the two ranges meet without overlapping.
bool IsFuturesInstrumentNumber(int16_t number) { return number >= 201 && number <= 1000; }

template <size_t N>
bool IsEmpty(const char (&text)[N]) {
    return text[0] == '\0';
}


// Clears the whole field before copying, so no old bytes stay behind the text in a lookup key. At
// most N - 1 characters are copied, which keeps a terminating zero; longer text is cut.
template <size_t N>
void CopyKeyText(char (&to)[N], const char* from) {
    std::memset(to, 0, N);
    std::memcpy(to, from, strnlen(from, N - 1));
}

// The three characters of an option type, as the key holds them.
template <size_t N>
void CopyOptionType(char (&to)[3], const char (&from)[N]) {
    // All three bytes may be used, so a full three-character type has no terminating zero and must
    // not be read as a C string. Shorter types are padded with zeros.
    std::memset(to, 0, sizeof to);
    std::memcpy(to, from, strnlen(from, sizeof to));
}

// A book-or-cancel order cannot be a market order.
bool IsBookOrCancel(int16_t flags) { return flags == 2 || flags == 3; }

// The contract's tick in hundredths, or the market's when the contract has none.
int32_t TickOf(const ldb_security_info& contract) {
    return secfield::TickSize(contract) != 0 ? secfield::TickSize(contract) : CoSession().DefaultTickSize();
}

// An auction price: digits, at most one point with digits after it, and no more decimals than the
// auction security allows.
bool IsAuctionPriceText(const std::string& text, int precision) {
    // -1 means no point seen yet, and from the point on the variable counts digits. "125" ends at
    // -1 and passes, "12.5" ends at 1, and "12." ends at 0 and is refused. A leading point, a
    // second point or a minus sign falls through to the digit test and fails there.
    if (text.empty() || text.size() > 11) return false;
    int decimals = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '.' && decimals < 0 && i > 0) {
            decimals = 0;
            continue;
        }
        if (!CUtility::IsDigit(text[i])) return false;
        if (decimals >= 0) ++decimals;
    }
    return decimals != 0 && decimals <= precision;
}

}  // namespace

// ---- the contract ----

int COrderFO::CheckContract() {
    // Completes the order's key fields, looks the contract up and then tests whether it may trade
    // today. The order is changed along the way: series, and for futures strike and option type,
    // are overwritten even if a later step refuses.
    ORDER_INFO& o = m_Order;
    if (IsEmpty(o.cInstrumentName)) return Refuse(kIdsInvalidContract, kFieldInstrument);
    if (IsEmpty(o.cSymbol)) return Refuse(kIdsInvalidContract, kFieldSymbol);
    if (IsEmpty(o.cExpiryDate)) return Refuse(kIdsInvalidContract, kFieldExpiry);
    const int16_t instrumentNumber = CUtility::GetInstrumentNumber(o.cInstrumentName);
    m_nCheckedInstrument = instrumentNumber;
    // The strike is demanded only for numbers from 1001 up. An unknown instrument, number -1,
    // passes this line and is refused just below.
    if (instrumentNumber >= 1001 && IsEmpty(o.cStrikePrice)) return Refuse(kIdsInvalidContract, kFieldStrike);
    SetField(o.cSeries, "XX");
    // An instrument missing from the master reads as number -1.
    if (instrumentNumber < 0) return Refuse(kIdsInvalidContract, kFieldInstrument);
    // Futures get a fixed strike and option type whatever the form held. IsPriceText later
    // recognises exactly this "-1" strike to build the same futures key, so the two places must
    // change together.
    if (IsFuturesInstrumentNumber(instrumentNumber)) {
        SetField(o.cStrikePrice, "-1");
        SetField(o.cOptionType, "XX");
    }
    ldb_contract_key key{};
    CopyKeyText(key.cInstrumentName, o.cInstrumentName);
    CopyKeyText(key.cSymbol, o.cSymbol);
    CopyKeyText(key.cSeries, "XX");
    key.lExpiryDate = CUtility::ExpiryTextToSeconds(Text(o.cExpiryDate).c_str());
    // The key holds the strike in hundredths: "250.50" becomes 25050. Names beginning with "FUT"
    // use -1 instead.
    key.lStrikePrice = BeginsWith(o.cInstrumentName, "FUT") ? -1
                                                            : static_cast<int32_t>(PriceTextToHundredths(Text(o.cStrikePrice)));
    CopyOptionType(key.cOptionType, o.cOptionType);
    key.iCALevel = -1;
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr || db->GetSecurityByContract(key, &m_Security, -1) != 0)
        return Refuse(kIdsInvalidContract, kFieldInstrument);
    if (m_Security.lToken < kFirstDerivativeToken) return Refuse(kIdsTokenAgainstBook, kFieldSymbol);
    // The lookup was made with level -1; the level of the record found is kept in the order
    // because IsPriceText needs it for the key of a contract with a strike. Both values are set
    // before the market tests, so an order refused below still carries them.
    o.iCALevel = m_Security.iCALevel;
    o.lToken = m_Security.lToken;
    if (secfield::Eligibility(m_Security, secfield::kNormal) == '0') return Refuse(kIdsNotInNormalMarket, kFieldMarket);
    if (secfield::Status(m_Security, secfield::kNormal) == 3) return Refuse(kIdsSuspendedNormal, kFieldMarket);

    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    const int32_t maturity = secfield::IssueMaturityDate(m_Security);
    // A maturity of 0 means no date is set. A maturity equal to today's value already refuses,
    // while an admission date equal to it passes.
    if (maturity != 0 && maturity <= today) return Refuse(kIdsMaturityOver, kFieldSymbol);
    if (secfield::AdmissionDate(m_Security) > today) return Refuse(kIdsNotAdmitted, kFieldSymbol);
    const int32_t expulsion = secfield::ExpulsionDate(m_Security);
    const int32_t readmission = secfield::ReadmissionDate(m_Security);
    if (expulsion != 0 && (readmission != 0 ? readmission > today : expulsion <= today))
        return Refuse(kIdsExpelled, kFieldSymbol);
    return 1;
}

// The auction counterpart of CheckContract: expiry and strike are not asked for and go into the
// key as -1, and the series is taken from the order as entered instead of being forced to "XX". No
// maturity or admission dates are tested here.
int COrderFO::CheckAuctionContract() {
    ORDER_INFO& o = m_Order;
    if (IsEmpty(o.cInstrumentName)) return Refuse(kIdsInvalidContract, kFieldInstrument);
    if (IsEmpty(o.cSymbol)) return Refuse(kIdsInvalidContract, kFieldSymbol);
    if (CUtility::GetInstrumentNumber(o.cInstrumentName) < 0) return Refuse(kIdsInvalidContract, kFieldInstrument);
    ldb_contract_key key{};
    CopyKeyText(key.cInstrumentName, o.cInstrumentName);
    CopyKeyText(key.cSymbol, o.cSymbol);
    CopyKeyText(key.cSeries, o.cSeries);
    key.lExpiryDate = -1;
    key.lStrikePrice = -1;
    CopyOptionType(key.cOptionType, o.cOptionType);
    key.iCALevel = -1;
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr || db->GetSecurityByContract(key, &m_Security, -1) != 0)
        return Refuse(kIdsInvalidContract, kFieldInstrument);
    // The reverse of the token test in CheckContract: a derivative token found through this key is
    // refused, so a contract cannot enter through the wrong book.
    if (m_Security.lToken >= kFirstDerivativeToken) return Refuse(kIdsTokenAgainstBook, kFieldSymbol);
    o.iCALevel = m_Security.iCALevel;
    o.lToken = m_Security.lToken;
    if (secfield::Eligibility(m_Security, secfield::kAuction) == '0') return Refuse(kIdsNotInAuctionMarket, kFieldMarket);
    if (secfield::Status(m_Security, secfield::kAuction) == 3) return Refuse(kIdsSuspendedAuction, kFieldMarket);
    return 1;
}

// ---- prices ----

int COrderFO::IsPriceText(const char* field) {
    // Texts of the record's price fields: never read past their width.
    const std::string text(field, strnlen(field, 12));
    // The field is read up to 12 characters, so a length of 12 means the text is too long or
    // unterminated, and it is refused.
    if (text.empty() || text.size() > 11) return 0;
    const size_t point = text.find('.');
    const size_t whole = point != std::string::npos ? point : text.size();
    // A minus sign is let through in first position only. The result says that the text is well
    // formed, not that the price is positive; CheckPrice and CheckPriceForCloseOut test the sign
    // themselves.
    for (size_t i = 0; i < whole; ++i)
        if (!(CUtility::IsDigit(text[i]) || (text[i] == '-' && i == 0))) return 0;
    int decimals = 0;
    // A point needs at least one digit after it, and a second point fails the digit test. "101.25"
    // leaves decimals at 2, while a text without a point leaves it at 0.
    if (point != std::string::npos) {
        if (point + 1 == text.size()) return 0;
        for (size_t i = point + 1; i < text.size(); ++i, ++decimals)
            if (!CUtility::IsDigit(text[i])) return 0;
    }
    // The decimals the contract's prices may have.
    ldb_contract_key key{};
    // The key is rebuilt from the order, so the series, strike and CA level that CheckContract
    // wrote must already be there.
    CopyKeyText(key.cInstrumentName, m_Order.cInstrumentName);
    CopyKeyText(key.cSymbol, m_Order.cSymbol);
    CopyKeyText(key.cSeries, m_Order.cSeries);
    key.lExpiryDate = CUtility::ExpiryTextToSeconds(Text(m_Order.cExpiryDate).c_str());
    if (Text(m_Order.cStrikePrice) == "-1" && BeginsWith(m_Order.cInstrumentName, "FUT")) {
        key.lStrikePrice = -1;
        key.iCALevel = -1;
        CopyKeyText(key.cOptionType, "XX");
    } else {
        key.lStrikePrice = static_cast<int32_t>(PriceTextToHundredths(Text(m_Order.cStrikePrice)));
        key.iCALevel = m_Order.iCALevel;
        CopyOptionType(key.cOptionType, m_Order.cOptionType);
    }
    // The record goes into a local, so m_Security stays as the contract check left it. A failed
    // lookup counts as a bad price text, and the caller chooses the message.
    ldb_security_info security{};
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr || db->GetSecurityByContract(key, &security, -1) != 0) return 0;
    return decimals <= secfield::Precision(security) ? 1 : 0;
}

// Checks the limit price from cheap text tests to the trader's limit. The text is validated before
// its converted value is trusted, and a market price leaves early because it has no value to
// compare.
int COrderFO::CheckPrice() {
    const ORDER_INFO& o = m_Order;
    const bool triggered = o.iBookType == kBookStopLoss || o.iBookType == kBookMarketIfTouched;
    // For the two trigger books a market price or the text "0000000" means there is no limit
    // price, so none of the limit tests apply. In other books seven zeros go on and are refused as
    // a price of 0.
    if (triggered && (IsMarketPriceText(Text(o.cPrice)) || Text(o.cPrice) == "0000000")) return 1;
    if (IsMarketPriceText(Text(o.cPrice))) {
        if (o.iBookType == kBookRegularLot && IsBookOrCancel(o.iOrderTypeFlags))
            return Refuse(kIdsMarketBookOrCancel, kFieldPrice);
        return 1;
    }
    if (!IsPriceText(o.cPrice)) return Refuse(kIdsPriceMissing, kFieldPrice);
    const int64_t price = PriceTextToHundredths(Text(o.cPrice));
    // A limit price of nothing or below is no price: the host would refuse it, or worse.
    if (price <= 0) return Refuse(kIdsPriceMissing, kFieldPriceEntry);
    if (Text(o.cInstrumentName) == "FUTIRT" && price >= kFaceValueHundredths)
        return Refuse(kIdsFaceValue, kFieldPriceEntry);
    if (price > kLargestPriceHundredths) return Refuse(kIdsMaximumPrice, kFieldPriceEntry);
    // A price is on the tick when rounding leaves it unchanged. With a tick of 5, 10005 stays as
    // it is, while 10003 moves and is refused.
    if (CUtility::RoundToTickMultiple(price, TickOf(m_Security)) != price)
        return Refuse(kIdsTickMultiple, kFieldPrice);
    if (!WithinTraderLimit(m_Security, m_Order.iBuySell, price)) return Refuse(kIdsTraderLimit, kFieldPrice);
    return 1;
}

// Like CheckPrice but without the book rules, the face value test and the trader's limit, so a
// close-out is not held back by that limit.
int COrderFO::CheckPriceForCloseOut() {
    const ORDER_INFO& o = m_Order;
    if (IsMarketPriceText(Text(o.cPrice))) return 1;
    if (!IsPriceText(o.cPrice)) return Refuse(kIdsPriceMissing, kFieldPriceEntry);
    const int64_t price = PriceTextToHundredths(Text(o.cPrice));
    if (price <= 0) return Refuse(kIdsPriceMissing, kFieldPriceEntry);
    if (price > kLargestPriceHundredths) return Refuse(kIdsMaximumPrice, kFieldPriceEntry);
    if (CUtility::RoundToTickMultiple(price, TickOf(m_Security)) != price)
        return Refuse(kIdsTickMultiple, kFieldPriceEntry);
    return 1;
}

int COrderFO::CheckAuctionPrice() {
    const ORDER_INFO& o = m_Order;
    const int64_t price = PriceTextToHundredths(Text(o.cPrice));
    // A market price reads as 0: an auction order needs a price.
    if (price == 0) return Refuse(kIdsPriceMissing, kFieldPriceEntry);
    // This digit test also stops negative prices, since the zero test above lets them by and a
    // minus sign is not accepted here.
    if (!IsAuctionPriceText(Text(o.cPrice), secfield::Precision(m_Security))) return Refuse(kIdsPriceMissing, kFieldPrice);
    if (price > kLargestPriceHundredths) return Refuse(kIdsMaximumPrice, kFieldPriceEntry);
    if (CUtility::RoundToTickMultiple(price, TickOf(m_Security)) != price)
        return Refuse(kIdsTickMultiple, kFieldPrice);
    if (!WithinTraderLimit(m_Security, m_Order.iBuySell, price)) return Refuse(kIdsTraderLimit, kFieldPrice);
    return 1;
}

// Tests the trigger by itself; its relation to the limit price is left to
// CheckTriggerAgainstLimit. The tick comes from m_Security, so the contract must have been read
// first.
int COrderFO::CheckTriggerPrice() {
    const ORDER_INFO& o = m_Order;
    const int64_t trigger = PriceTextToHundredths(Text(o.cTriggerPrice));
    if (Text(o.cInstrumentName) == "FUTIRT" && trigger >= kFaceValueHundredths)
        return Refuse(kIdsFaceValue, kFieldTriggerAgainstLimit);
    if (!IsPriceText(o.cTriggerPrice)) return Refuse(kIdsTriggerMandatory, kFieldTrigger);
    if (trigger > kLargestPriceHundredths) return Refuse(kIdsMaximumPrice, kFieldTriggerAgainstLimit);
    if (CUtility::RoundToTickMultiple(trigger, TickOf(m_Security)) != trigger)
        return Refuse(kIdsTickMultiple, kFieldTrigger);
    return 1;
}

// Compares trigger and limit by book and side; equal prices pass, and other books are not
// compared. A stop-loss buy needs its limit at or above the trigger: trigger 10050 with limit
// 10000 is refused, with limit 10100 it passes. Market-if-touched turns both directions around.
int COrderFO::CheckTriggerAgainstLimit() {
    const ORDER_INFO& o = m_Order;
    const int64_t price = PriceTextToHundredths(Text(o.cPrice));  // a market price reads 0
    const int64_t trigger = PriceTextToHundredths(Text(o.cTriggerPrice));
    const bool buy = o.iBuySell == 1;
    if (o.iBookType == kBookStopLoss) {
        // Without this exit a stop-loss buy at market would always fail for a positive trigger,
        // since the trigger would lie above a limit of 0.
        if (price == 0) return 1;
        if (buy && trigger > price) return Refuse(kIdsLimitAboveTrigger, kFieldTriggerAgainstLimit);
        if (!buy && price > trigger) return Refuse(kIdsLimitBelowTrigger, kFieldTriggerAgainstLimit);
    } else if (o.iBookType == kBookMarketIfTouched) {
        if (buy && price > trigger) return Refuse(kIdsLimitBelowTrigger, kFieldTriggerAgainstLimit);
        if (!buy && trigger > price) return Refuse(kIdsLimitAboveTrigger, kFieldTriggerAgainstLimit);
    }
    return 1;
}

// Refuses market prices too, because their text converts to 0.
int COrderFO::CheckPriceNotZero() {
    if (PriceTextToHundredths(Text(m_Order.cPrice)) == 0) return Refuse(kIdsPriceMissing, kFieldPriceEntry);
    return 1;
}

// ---- the trader's limits ----

// The limit holds whatever the contract's band says (a band of 0/0 does not lift it); the band is
// the host's to enforce.
bool COrderFO::WithinTraderLimit(const ldb_security_info& contract, int buySell, int64_t price) {
    // The key is taken from the contract record rather than the form, so it has the strike and
    // expiry as the database stores them.
    ldb_ord_ent_lim_key key{};
    CopyKeyText(key.cInstrumentName, contract.cInstrumentName);
    CopyKeyText(key.cSymbol, contract.cSymbol);
    key.lExpiryDate = contract.lExpiryDate;
    key.lStrikePrice = contract.lStrikePrice;
    CopyOptionType(key.cOptionType, contract.cOptionType);
    ldb_ord_ent_lim limit{};
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return true;
    // No row is no limit; a row that cannot be read may hold one, and not knowing refuses.
    const int read = db->GetContractOrderLimit(key, &limit, kMarketCO);
    if (read == LDB_ABSENT) return true;
    if (read != LDB_OK) return false;
    // Element 4 switches the row on, and any value but 1 leaves the price unlimited. Elements 0
    // and 1 are the low and high for buying, 2 and 3 for selling, compared directly with
    // hundredths. Both ends are allowed: with 9000 and 11000, a price of 11000 passes and 11001
    // does not.
    if (limit.lLimits[4] != 1) return true;
    const bool buy = buySell == 1;
    const int64_t low = buy ? limit.lLimits[0] : limit.lLimits[2];
    const int64_t high = buy ? limit.lLimits[1] : limit.lLimits[3];
    return price >= low && price <= high;
}

// ---- the reference price ----

int32_t COrderFO::GetReferencePrice(int32_t token) {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return 0;
    ldb_market_info market{};
    // The last trade wins; with no market record or no trade yet, the base price of the security
    // stands in. A result of 0 tells ConfirmReferencePrice that there is nothing to compare with.
    if (db->GetMarketInfo(token, &market) == 0 && market.LastTradedPrice != 0) return market.LastTradedPrice;
    ldb_security_info security{};
    if (db->GetSecurityByToken(token, &security) == 0) return secfield::BasePrice(security);
    return 0;
}

// Asks the user to confirm a price far on the unfavourable side of the reference: high for a buy,
// low for a sell. It can open a modal box, so the call may wait for an answer.
int COrderFO::ConfirmReferencePrice() {
    const ORDER_INFO& o = m_Order;
    const int64_t price = PriceTextToHundredths(Text(o.cPrice));
    // A modification asks again only when it changes the book or the price.
    if (o.nAction == kActionModify && o.iBookType == m_OrigOrder.iBookType &&
        price == PriceTextToHundredths(Text(m_OrigOrder.cPrice)))
        return 1;
    if (IsMarketPriceText(Text(o.cPrice))) return 1;
    const int32_t reference = GetReferencePrice(o.lToken);
    if (reference == 0) return 1;
    const double r = reference / 100.0;
    const bool buy = o.iBuySell == 1;
    double limit = 0;
    if (!ReferencePriceLimit(Text(o.cInstrumentName), r, buy, &limit)) return 1;
    const int decimals = gApp.m_Utility.GetSymbolPrecision(Text(o.cSymbol));
    // The bound goes through the symbol's price text and back, so it is compared at the decimals
    // the user sees. For a future with reference 10000 the buy bound is 101.00, or 10100: 10099
    // passes silently and 10100 asks.
    const int64_t bound = PriceTextToHundredths(FormatPriceUnits(limit, decimals));
    if (buy ? price < bound : price > bound) return 1;
    // No is the default button, so pressing Enter without reading refuses the order.
    if (AfxMessageBox(ReferencePriceQuestion(r, decimals), MB_YESNO | MB_DEFBUTTON2) == IDYES) return 1;
    return Refuse(kIdsAwayFromReference, kFieldPriceEntry);
}

// Works in whole price units, not hundredths. False means that no bound applies, and *limit is
// then left unwritten.
bool COrderFO::ReferencePriceLimit(const std::string& instrument, double reference, bool buy, double* limit) {
    const double r = reference;
    const auto begins = [&](const char* prefix) { return instrument.rfind(prefix, 0) == 0; };
    if (begins("FUT")) {
        *limit = buy ? r * 1.01 : r * 0.99;
        return true;
    }
    if (!begins("OPTBLN") && !begins("OPTBAS")) return false;
    if (r < 0.05) return false;
    // The fixed 20 and the 40 percent meet at 50, where both give 70 for a buy and 30 for a sell,
    // so the bound does not jump. For a sell with a reference under 20 the limit is negative, for
    // example -5 at 15, and no positive price falls below it.
    if (r <= 50)
        *limit = buy ? r + 20 : r - 20;
    else
        *limit = buy ? r * 1.4 : r * 0.6;
    return true;
}

std::string COrderFO::ReferencePriceQuestion(double reference, int decimals) {
    std::string question = LoadString(kIdsReferenceQuestion);
    // Only the first "%s" is replaced, as plain text and not through a format call, so other
    // percent signs in the resource do no harm. Without a placeholder the question is shown
    // unchanged.
    if (const size_t at = question.find("%s"); at != std::string::npos)
        question.replace(at, 2, FormatPriceUnits(reference, decimals));
    return question;
}
