// Order validation: the check sequence of each book type. The first check that fails leaves its
// message id and field and ends the validation; a passed one sets the price kind and the
// confirmation state. Every check reads the derivatives market's session (market 1).
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "ldb/securityfields.h"
#include "ldb/storekeys.h"
#include "orders/order.h"
#include "orders/ordertext.h"
#include "session/appsession.h"

namespace {

using ordertext::QuantityValue;
using ordertext::ReadQuantityText;
using ordertext::SameIgnoringCase;
using ordertext::Text;
using ordertext::Trimmed;

constexpr int kMarketCO = 1;

using orderrec::kClient;
using orderrec::kOwnAccount;
using orderrec::kTermsAon;
using orderrec::kTermsMinFill;
using orderrec::kValidityGoodTillDate;
using orderrec::kValidityGoodTillDays;
using orderrec::kValidityGtc;
using orderrec::kValidityIoc;
constexpr int16_t kStatusPostclose = 4;

// Fields of the form the messages point at.
constexpr int32_t kFieldMarket = 1;
constexpr int32_t kFieldQuantity = 8;
constexpr int32_t kFieldAccount = 12;
constexpr int32_t kFieldGoodTillDate = 15;
constexpr int32_t kFieldGoodTillDays = 16;
constexpr int32_t kFieldDisclosed = 18;
constexpr int32_t kFieldParticipant = 19;
constexpr int32_t kFieldMinFill = 21;
constexpr int32_t kFieldCpid = 24;
constexpr int32_t kFieldAuctionNumber = 25;
constexpr int32_t kFieldTerms = 26;
constexpr int32_t kFieldDebarred = 62;
constexpr int32_t kIdsDebarredClient = 65320;
constexpr int32_t kIdsDebarredUnreadable = 65321;
constexpr int32_t kFieldUnchanged = 72;

CMarketSession& SessionCO() { return gApp.m_MarketSession[kMarketCO]; }

bool IsDisclosedEmptyForm(const std::string& text) { return SameIgnoringCase(text, kNoDisclosed); }

std::string OwnBrokerId() { return Trimmed(SessionCO().GetShared().strBrokerId); }

// Runs the steps in order; 0 at the first refusal.
int RunSteps(std::initializer_list<std::function<int()>> steps) {
    // A step may rely on the ones before it: CheckQuantity reads m_Security, which is cleared
    // before the run, so the contract step has to stand ahead of it. The first refusal's id and
    // field stay, as no later step runs.
    for (const auto& step : steps)
        if (!step()) return 0;
    return 1;
}

}  // namespace

namespace {
// "Order Number does not exist in the book.", on the order number.
constexpr int32_t kIdsOrderNotInBook = 61709;
constexpr int32_t kFieldOrderNotInBook = 76;
}  // namespace

// Takes the record by value, so the changes to order below stay out of the caller's copy. Refusals
// up to the unchanged test leave m_Order as it was; after that m_Order holds the new record even
// when a book's step refuses it, and m_nErrorId tells whether it may be sent.
int COrderFO::ValidateOrder(ORDER_INFO order) {
    // Wipes the outcome of an earlier validation; an error id other than -1 would stop the send
    // methods.
    m_nConfirmState = kConfirmNone;
    m_nErrorField = 0;
    m_nErrorId = -1;
    try {
        // Every road that validates refuses an inquiry user alike (the multi-leg road too).
        if (SessionCO().m_nUserType == kUserTypeInquiry) return Refuse(8600, kFieldMarket);
        if (order.nAction == kActionModify || order.nAction == kActionCancel) {
            // A change names its order (the form's, or the fetched one it is compared with):
            // number 0 is none, and the host must never be asked to change it.
            if (order.dOrderNumber == 0 && m_OrigOrder.dOrderNumber == 0)
                return Refuse(kIdsOrderNotInBook, kFieldOrderNotInBook);
            if (order.iProClient == kOwnAccount) {
                const std::string own = SessionCO().GetShared().strBrokerId;
                // Done before the unchanged test, so the fetched record already has the broker id
                // as its account when the two are compared.
                std::memset(m_OrigOrder.cAccountNumber, 0, sizeof m_OrigOrder.cAccountNumber);
                std::memcpy(m_OrigOrder.cAccountNumber, own.data(),
                            std::min(own.size(), sizeof m_OrigOrder.cAccountNumber - 1));
            }
            // A cancel keeps this kind, since it returns before the steps; for a modification
            // SetOrderKind works it out again from the price.
            order.cOrderKind = m_OrigOrder.cOrderKind;
        }
        if (order.nAction == kActionModify && IsOrderUnchanged(&order)) return Refuse(61744, kFieldUnchanged);
        m_Order = order;
        // A cancel skips the contract, quantity, price and client checks; m_Security and
        // m_nMarketType keep what they held before.
        if (order.nAction == kActionCancel) return 1;
        m_Security = ldb_security_info{};
        // Picks the eligibility that CheckMemberEligibility tests, so it must be set before the
        // steps run; the auction book changes it to 4.
        m_nMarketType = 1;
        // The steps read m_Order when they run, not here, and RunSteps finishes them before this
        // method returns, so the captures by reference stay valid.
        auto member = [this] { return CheckMemberEligibility(kMarketCO); };
        auto contract = [this] { return CheckContract(); };
        auto quantity = [this] { return CheckQuantity(); };
        auto price = [this] { return CheckPrice(); };
        auto postcloseValidity = [this] { return CheckPostcloseValidity(); };
        auto goodTillDate = [this] { return CheckGoodTillDate(); };
        auto goodTillDays = [this] { return CheckGoodTillDays(); };
        auto disclosed = [this] { return CheckDisclosedQuantity(); };
        auto accountAndParticipant = [this] { return CheckAccountAndParticipant(); };
        auto participant = [this] { return CheckParticipant(kMarketCO); };
        // Every time, not only when the list held clients at logon: it may be filled since.
        auto debarred = [this] { return m_Order.iProClient == kClient ? CheckDebarredClient() : 1; };
        auto disclosedValue = [this] { return QuantityValue(Text(m_Order.cDisclosedVol)); };
        auto minFillValue = [this] { return QuantityValue(Text(m_Order.cMinFillQty)); };
        auto iocWithoutDisclosed = [&] {
            return m_Order.iValidity == kValidityIoc && disclosedValue() != 0 ? Refuse(10074, kFieldDisclosed) : 1;
        };
        auto postclose = [this] {
            return SessionCO().NormalMarketStatus() == kStatusPostclose ? Refuse(10058, kFieldMarket) : 1;
        };
        // Last in each book's list: the kind and the confirmation state are set for an order that
        // passed everything else.
        auto finish = [this] {
            SetOrderKind();
            SetConfirmState();
            return 1;
        };
        switch (m_Order.iBookType) {
        case kBookRegularLot:
            return RunSteps({member, contract, quantity, price, postcloseValidity, goodTillDate, goodTillDays,
                             disclosed, accountAndParticipant, participant, debarred,
                             [this] {
                                 return m_Order.iTermsFlag == kTermsAon || m_Order.iTermsFlag == kTermsMinFill
                                            ? Refuse(10073, kFieldTerms)
                                            : 1;
                             },
                             iocWithoutDisclosed, [this] { return ConfirmReferencePrice(); }, finish});
        case kBookSpecialTerms:
            return RunSteps({member, contract, quantity, price, postcloseValidity, goodTillDate, goodTillDays,
                             disclosed, [this] { return CheckMinimumFill(); }, [this] { return CheckAonEligibility(); },
                             accountAndParticipant, participant, debarred,
                             [&] {
                                 // An all-or-none order may carry neither a disclosed nor a
                                 // minimum fill quantity; with both, the disclosed one is
                                 // reported.
                                 if (m_Order.iTermsFlag != kTermsAon) return 1;
                                 if (disclosedValue() != 0) return Refuse(10074, kFieldDisclosed);
                                 return minFillValue() != 0 ? Refuse(10075, kFieldMinFill) : 1;
                             },
                             iocWithoutDisclosed, finish});
        case kBookStopLoss:
        case kBookMarketIfTouched:
            // Set before the steps so the trigger checks can already see it; it stays in m_Order
            // when one of them refuses.
            m_Order.iStopLossKind = m_Order.iBookType == kBookStopLoss ? 4 : 3;
            return RunSteps({postclose, member, contract, quantity, price, postcloseValidity, goodTillDate,
                             goodTillDays, [this] { return CheckTriggerPrice(); },
                             [this] { return CheckTriggerAgainstLimit(); },
                             [this] { return CheckMinimumFillQuantity(); }, accountAndParticipant, participant,
                             debarred, [&] { return disclosedValue() != 0 ? Refuse(10074, kFieldDisclosed) : 1; },
                             [&] {
                                 return m_Order.iTermsFlag == kTermsAon && minFillValue() != 0
                                            ? Refuse(10075, kFieldMinFill)
                                            : 1;
                             },
                             finish});
        case kBookNegotiated:
            return RunSteps({member, contract,
                             [this] {
                                 return secfield::Status(m_Security, secfield::kNormal) != 2 ? Refuse(10059, kFieldMarket)
                                                                                             : 1;
                             },
                             quantity, price, [this] { return CheckPriceNotZero(); },
                             [this] {
                                 return SameIgnoringCase(Trimmed(Text(m_Order.cOpBrokerId)), kNoCounterParty)
                                            ? Refuse(10021, kFieldCpid)
                                            : 1;
                             },
                             accountAndParticipant, participant, debarred, finish});
        case kBookAuction:
            // Set before the member step, which then tests market 4 instead of 1 and refuses an
            // ineligible member with 10004.
            m_nMarketType = 4;
            return RunSteps({member, [this] { return CheckAuctionContract(); }, quantity,
                             [this] { return CheckAuctionPrice(); },
                             [this] {
                                 // An empty number is no number entered.
                                 const std::string number = Text(m_Order.cAuctionNumber);
                                 // Every character must be a digit, so 12A is refused here, while
                                 // COrderFO::ValidateAuctionNumber reads its leading 12 and passes
                                 // it.
                                 for (char c : number)
                                     if (c < '0' || c > '9') return Refuse(10023, kFieldAuctionNumber);
                                 return number.empty() ? Refuse(10023, kFieldAuctionNumber) : 1;
                             },
                             [this] {
                                 return SessionCO().AuctionMarketStatus() != 1 ? Refuse(10024, kFieldMarket) : 1;
                             },
                             accountAndParticipant, participant,
                             [&] { return m_Order.nAction == kActionModify ? 1 : debarred(); }, finish});
        default:
            return Refuse(10070, kFieldMarket);
        }
    } catch (...) {
        // Turns an exception from a step into a refusal, so callers get an error id instead of a
        // throw.
        return Refuse(10071, kFieldMarket);
    }
}

// A shorter road for regular lot orders: it skips the member, validity, disclosed, participant and
// debarred checks, and checks the price with CheckPriceForCloseOut. m_Order is replaced before the
// book type is tested, so a refused record is still in it.
int COrderFO::SetAndValidateOrderRecord(ORDER_INFO order) {
    m_nConfirmState = kConfirmNone;
    m_nErrorField = 0;
    m_nErrorId = -1;
    try {
        if (SessionCO().m_nUserType == kUserTypeInquiry) return Refuse(8600, kFieldMarket);
        m_Order = order;
        m_Security = ldb_security_info{};
        m_nMarketType = 1;
        if (m_Order.iBookType != kBookRegularLot) return Refuse(10070, kFieldMarket);
        return RunSteps({[this] { return CheckContract(); }, [this] { return CheckQuantity(); },
                         [this] { return CheckPriceForCloseOut(); }, [this] { return ConfirmReferencePrice(); },
                         [this] { return CheckAccountEntered(); },
                         [this] {
                             SetOrderKind();
                             SetConfirmState();
                             return 1;
                         }});
    } catch (...) {
        return Refuse(10071, kFieldMarket);
    }
}

// For a call outside the sequences: it clears the old error first, which CheckParticipant leaves
// to its caller. m_Order must already hold the participant.
int COrder::ValidateParticipant(int market) {
    m_nErrorField = 0;
    m_nErrorId = -1;
    return CheckParticipant(market);
}

int COrder::CheckParticipant(int market) {
    const std::string participant = Trimmed(Text(m_Order.cParticipant));
    // The own broker passes without a look-up, so it needs neither the database nor a participant
    // record.
    if (SameIgnoringCase(participant, OwnBrokerId())) return 1;
    const int32_t refusal = LookUpParticipant(market, participant);
    return refusal != 0 ? Refuse(refusal, kFieldParticipant) : 1;
}

// Returns the message id instead of calling Refuse, and 0 for a participant found with a status
// other than S. A missing database reads the same as an unknown participant.
int32_t COrder::LookUpParticipant(int market, const std::string& participant) {
    ldb_participant_info info{};
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr || db->GetParticpantInfo(market, participant.c_str(), &info) != LDB_OK) return 10007;
    return info.cParticipantStatus == 'S' ? 10008 : 0;
}

int COrderFO::CheckMemberEligibility(int market) {
    const CMarketSession& session = gApp.m_MarketSession[market == 0 ? 0 : 1];
    if (session.m_bActive.Load() == 0) return Refuse(10072, kFieldMarket);
    const int16_t memberClass = session.MemberClass();
    // Classes 1 and 2 pass without the status and eligibility tests below.
    if (memberClass == 1 || memberClass == 2) return 1;
    const char status = session.MemberStatus();
    if (status != 'A' && status != 'C' && status != 'V') return Refuse(10000, kFieldMarket);
    // Indexed by m_nMarketType, with entry 0 as filler; the ids for types 2 and 3 are not in
    // numeric order, so keep their places.
    static constexpr int32_t kIneligible[5] = {0, 10001, 10003, 10002, 10004};
    // Keeps the index within the table; a type outside 1 to 4 passes without an eligibility test.
    if (m_nMarketType < 1 || m_nMarketType > 4) return 1;
    return session.MarketEligibility(m_nMarketType) == 0 ? Refuse(kIneligible[m_nMarketType], kFieldMarket) : 1;
}

// The contract's regular lot, or the market's when the contract has none.
static int64_t LotOf(const ldb_security_info& security) {
    // 0 comes back when neither has a lot, so callers test for it before using it as a divisor.
    const int32_t lot = secfield::RegularLot(security);
    return lot != 0 ? lot : SessionCO().DefaultRegularLot();
}

// Multiples are counted from the minimum lot, not from 0. With a minimum of 50 and a lot of 25, 75
// passes (25 % 25 is 0), 80 is refused (30 % 25 is 5) and 40 is already below the minimum.
int COrderFO::CheckQuantity() {
    int64_t q = 0;
    if (!ReadQuantityText(Text(m_Order.cQuantity), &q)) return Refuse(10038, kFieldQuantity);
    if (q == 0) return Refuse(10039, kFieldQuantity);
    const int64_t minimum = secfield::MinimumLot(m_Security);
    const int64_t lot = LotOf(m_Security);
    if (q < minimum) return Refuse(10063, kFieldQuantity);
    // A lot of 0 (the contract's and the market's) has no multiples to test.
    if (lot != 0 && (q - minimum) % lot != 0) return Refuse(10040, kFieldQuantity);
    if (static_cast<double>(q) > secfield::IssuedCapital(m_Security)) return Refuse(10041, kFieldQuantity);
    return 1;
}

int COrderFO::CheckPostcloseValidity() {
    const int16_t v = m_Order.iValidity;
    if (SessionCO().NormalMarketStatus() != kStatusPostclose) return 1;
    return v == kValidityGtc || v == kValidityGoodTillDate || v == kValidityGoodTillDays ? Refuse(10064, kFieldMarket)
                                                                                         : 1;
}

int COrderFO::CheckGoodTillDate() {
    if (m_Order.iValidity != kValidityGoodTillDate) return 1;
    const std::string text = Text(m_Order.cGoodTillDate);
    // The empty form gets its own message, apart from a text that cannot be read as a date.
    if (text == kNoDate) return Refuse(10009, kFieldGoodTillDate);
    char date[16] = {};
    if (CUtility::NormalizeDateText(text.c_str(), date, 1) == 0) return Refuse(10010, kFieldGoodTillDate);
    int32_t today = 0;
    if (CUtility::GetTodaySeconds(&today) == 0) return Refuse(10011, kFieldGoodTillDate);
    const int32_t day =
        CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, date, nullptr, nullptr, nullptr, nullptr);
    if (day <= today) return Refuse(10011, kFieldGoodTillDate);
    // Whole days by integer division: a difference of 259200 seconds is 3 days and passes a
    // maximum of 3; a part day is dropped.
    if ((day - today) / 86400 > SessionCO().MaxGoodTillDays()) return Refuse(10012, kFieldGoodTillDate);
    return 1;
}

int COrderFO::CheckGoodTillDays() {
    if (m_Order.iValidity != kValidityGoodTillDays) return 1;
    const std::string text = Text(m_Order.cGoodTillDays);
    if (text.empty()) return Refuse(10013, kFieldGoodTillDays);
    // Tested ahead of ReadQuantityText, which would refuse the minus sign with 10013. The field
    // passed is the one already set, 0 after ValidateOrder's reset.
    if (text == "-1") return Refuse(10012, m_nErrorField);
    int64_t days = 0;
    if (!ReadQuantityText(text, &days) || days <= 1) return Refuse(10013, kFieldGoodTillDays);
    return days > SessionCO().MaxGoodTillDays() ? Refuse(10012, kFieldGoodTillDays) : 1;
}

int COrderFO::CheckDisclosedQuantity() {
    const std::string text = Text(m_Order.cDisclosedVol);
    if (IsDisclosedEmptyForm(text)) return 1;
    int64_t dq = 0;
    if (!ReadQuantityText(text, &dq)) return Refuse(10047, kFieldDisclosed);
    const int64_t q = QuantityValue(Text(m_Order.cQuantity));
    const int64_t minimum = secfield::MinimumLot(m_Security);
    const int64_t lot = LotOf(m_Security);
    const bool aon = m_Order.iTermsFlag == kTermsAon;
    const bool regularOrTerms = m_Order.iBookType == kBookRegularLot || m_Order.iBookType == kBookSpecialTerms;
    // The lot tests skip IOC and all-or-none orders; later steps of both these books refuse such
    // an order when it discloses a quantity.
    if (regularOrTerms && m_Order.iValidity != kValidityIoc && !aon && dq != 0) {
        if (dq < minimum) return Refuse(10065, kFieldDisclosed);
        if (dq > q || (lot != 0 && (dq - minimum) % lot != 0)) return Refuse(10048, kFieldDisclosed);
    }
    if (dq != 0 && !aon) {
        // Adding 0.5 before the cast rounds to the nearest whole: 25 percent of 150 is 37.5, so
        // least is 38 and a disclosed 37 is refused.
        const int64_t least = static_cast<int64_t>(SessionCO().DisclosedQtyPercent() / 100.0 * static_cast<double>(q) + 0.5);
        if (dq < least) return Refuse(10049, kFieldDisclosed);
    }
    return 1;
}

// '1' or '3' allow minimum fill, '2' or '3' all-or-none.
static bool AllowsMinFill(char c) { return c == '1' || c == '3'; }
static bool AllowsAon(char c) { return c == '2' || c == '3'; }

int COrderFO::CheckMinimumFill() {
    if (m_Order.iTermsFlag != kTermsMinFill) return 1;
    int64_t mf = 0;
    if (!ReadQuantityText(Text(m_Order.cMinFillQty), &mf)) return Refuse(10052, kFieldMinFill);
    // Market and contract must both allow it: a session code of '3' with a contract code of '2' is
    // refused.
    if (!AllowsMinFill(SessionCO().TermsEligibility()) || !AllowsMinFill(secfield::TermsEligibility(m_Security)))
        return Refuse(10053, kFieldTerms);
    if (mf == 0) return Refuse(10054, kFieldMinFill);
    const int64_t lot = LotOf(m_Security);
    if (lot != 0 && (mf - secfield::MinimumLot(m_Security)) % lot != 0) return Refuse(10055, kFieldMinFill);
    if (mf > QuantityValue(Text(m_Order.cQuantity))) return Refuse(10056, kFieldMinFill);
    const int64_t dq = QuantityValue(Text(m_Order.cDisclosedVol));
    // With a minimum fill of 100, a disclosed 50 is refused and 100 passes; 0 means nothing is
    // disclosed and is not compared.
    return dq != 0 && dq < mf ? Refuse(10057, kFieldMinFill) : 1;
}

// The looser form, run for the stop-loss and market-if-touched books: it does not look at the
// terms eligibility, and a text that is not 1 to 9 digits counts as 0 and passes.
int COrderFO::CheckMinimumFillQuantity() {
    if (m_Order.iTermsFlag == kTermsAon) return 1;
    const int64_t mf = QuantityValue(Text(m_Order.cMinFillQty));
    if (mf > QuantityValue(Text(m_Order.cQuantity))) return Refuse(10056, kFieldMinFill);
    // No minimum fill entered is no minimum fill to be a multiple of the lot.
    const int64_t lot = LotOf(m_Security);
    if (mf != 0 && lot != 0 && (mf - secfield::MinimumLot(m_Security)) % lot != 0) return Refuse(10055, kFieldMinFill);
    return 1;
}

int COrderFO::CheckAonEligibility() {
    if (m_Order.iTermsFlag != kTermsAon) return 1;
    return AllowsAon(SessionCO().TermsEligibility()) && AllowsAon(secfield::TermsEligibility(m_Security))
               ? 1
               : Refuse(10014, kFieldTerms);
}

// Own-account orders must name the own broker as participant; client orders must name an account
// that is not the own broker id. Other values of iProClient pass. The comparisons cut blanks and
// ignore case, so a padded broker id is still caught.
int COrderFO::CheckAccountAndParticipant() {
    const std::string own = OwnBrokerId();
    if (m_Order.iProClient == kOwnAccount)
        return SameIgnoringCase(Trimmed(Text(m_Order.cParticipant)), own) ? 1 : Refuse(10066, kFieldParticipant);
    if (m_Order.iProClient != kClient) return 1;
    // Returns plain 0 because the called check has already left its id and field.
    if (!CheckAccountEntered()) return 0;
    return SameIgnoringCase(Trimmed(Text(m_Order.cAccountNumber)), own) ? Refuse(10046, kFieldAccount) : 1;
}

int COrderFO::CheckAccountEntered() {
    if (m_Order.iProClient != kClient) return 1;
    const std::string account = Text(m_Order.cAccountNumber);
    // The empty test comes first because front() needs a character. The text is not trimmed, so a
    // leading blank is refused rather than cut.
    if (account.empty() || account == kNoAccount || account.front() == ' ') return Refuse(10045, kFieldAccount);
    return 1;
}

// Asks up to twice with the same account and member, first for the symbol ALL, then for the
// order's own symbol; a hit on either refuses.
int COrderFO::CheckDebarredClient() {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return 1;
    ldb_client_key key{};
    const std::string account = Trimmed(Text(m_Order.cAccountNumber));
    const std::string own = SessionCO().GetShared().strBrokerId;
    std::memcpy(key.cAccountNumber, account.data(), std::min(account.size(), sizeof key.cAccountNumber - 1));
    std::memcpy(key.cMemberId, own.data(), std::min(own.size(), sizeof key.cMemberId - 1));
    // Not knowing is not "not debarred": a refused read refuses the order.
    auto check = [&](const std::string& symbol) {
        // The key is reused; without the clearing a two-letter symbol would keep the last L of
        // ALL.
        std::memset(key.cSymbol, 0, sizeof key.cSymbol);
        std::memcpy(key.cSymbol, symbol.data(), std::min(symbol.size(), sizeof key.cSymbol - 1));
        const int answer = db->GetDebarredClient(key);
        if (answer == LDB_EXISTS) return Refuse(kIdsDebarredClient, kFieldDebarred);
        if (answer != LDB_ABSENT) return Refuse(kIdsDebarredUnreadable, kFieldDebarred);
        return 1;
    };
    // The second look-up is skipped once the first refuses, so the first message stands.
    return check("ALL") != 0 && check(Trimmed(Text(m_Order.cSymbol))) != 0 ? 1 : 0;
}

// Replaces the kind ValidateOrder took from the fetched order: M for a price field holding the
// market price text in any letter case, L for everything else.
void COrderFO::SetOrderKind() { m_Order.cOrderKind = SameIgnoringCase(Text(m_Order.cPrice), kMarketPrice) ? 'M' : 'L'; }

// With a confirm quantity of 500 and a freeze of 1000, 499 gives kConfirmNone, 500 to 999
// kConfirmExplicit, and 1000 and up kConfirmFreeze. With a freeze of 0 neither test can hold, so
// even a quantity above the confirm one ends as kConfirmNone.
void COrderFO::SetConfirmState() {
    const int64_t q = QuantityValue(Text(m_Order.cQuantity));
    const int64_t confirm = secfield::ConfirmQuantity(m_Security);
    const int64_t freeze = secfield::FreezeQuantity(m_Security);
    if (confirm <= q && q < freeze)
        m_nConfirmState = kConfirmExplicit;
    else if (freeze != 0 && q >= freeze)
        m_nConfirmState = kConfirmFreeze;
    else
        m_nConfirmState = kConfirmNone;
}
