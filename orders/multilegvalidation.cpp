// The multi-leg and spread order checks: each leg as the window commits it, the whole order, and
// the common fields before the order goes to the helper's spread request. A leg's contract is read
// into the leg (token, lots, tick, band, quantities), and the later checks read the leg alone.
// Prices are hundredths; a spread's one price (the price difference) is its first leg's.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/securityfields.h"
#include "orders/order.h"
#include "orders/ordertext.h"
#include "orders/othosthelperfo.h"
#include "orders/pricetext.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "session/usersettings.h"

using ldbtext::BeginsWith;
using ldbtext::SetField;
using ldbtext::Text;
using ordertext::SameIgnoringCase;
using ordertext::Trimmed;

namespace {

// Checks two- and three-leg orders step by step in m_MultiLeg and hands a passed one to the
// helper. Each leg entry point copies the window's entries, rereads the contracts of the order's
// legs, then runs the pair, price, limit and quantity checks on the committed leg; the first
// refusal ends the sequence and leaves an error id and field. ValidateMultiLegAtLeg1 must come
// first, because it alone clears the record and sets the action. The final send copies just the
// common fields, so legs, kind and action are those the leg steps left behind.
constexpr int kMarketCO = 1;
constexpr int32_t kFirstDerivativeToken = 1001;

// Spread kinds and actions of the multi-leg record.
constexpr int32_t kKindSpread = 0;
constexpr int32_t kKindSpreadOther = 1;
constexpr int32_t kKindThreeLeg = 3;
constexpr int32_t kMultiLegNew = 0;
// The window's order modes as the host's echoes settle them: 1 cancels the order (2106), 2 modifies
// it (2118). A cancellation may go out on a suspended contract; a price difference is checked
// when the price can change.
constexpr int32_t kMultiLegCancel = 1;
constexpr int32_t kMultiLegModify = 2;
constexpr int32_t kClientMark = 1;

// Message ids.
constexpr int32_t kIdsInquiryUser = 8600;
constexpr int32_t kIdsParticipantInvalid = 10007;
constexpr int32_t kIdsParticipantInactive = 10008;
constexpr int32_t kIdsAonNotAllowed = 10014;
constexpr int32_t kIdsTickMultiple = 10016;
constexpr int32_t kIdsPriceMissing = 10020;
constexpr int32_t kIdsSuspendedNormal = 10028;
constexpr int32_t kIdsLotMultiple = 10040;
constexpr int32_t kIdsOwnMemberAccount = 10046;
constexpr int32_t kIdsInvalidContract = 10060;
constexpr int32_t kIdsTraderLimit = 10062;
constexpr int32_t kIdsBelowMinimumLot = 10063;
constexpr int32_t kIdsAccountMissing = 10067;
constexpr int32_t kIdsAwayFromReference = 513;
constexpr int32_t kIdsNoData = 61231;
constexpr int32_t kIdsSameContract = 61687;
constexpr int32_t kIdsExpiryOrder = 61688;
constexpr int32_t kIdsAboveFreeze = 61689;
constexpr int32_t kIdsPriceDiffLimit = 61690;
constexpr int32_t kIdsNotSent = 61722;
constexpr int32_t kIdsUnchanged = 61744;
constexpr int32_t kIdsMaximumPrice = 65291;
constexpr int32_t kIdsPriceNotValid = 65316;
constexpr int32_t kIdsLeg1NotInNormal = 65317;
constexpr int32_t kIdsLeg2NotInNormal = 65318;
constexpr int32_t kIdsCombinationNotEligible = 65354;
constexpr int32_t kIdsBeyondDaysRange = 65355;

// Error fields (L: the leg, 0 to 2).
constexpr int32_t kFieldCombination = 2;
constexpr int32_t kFieldPrice = 10;
constexpr int32_t kFieldInquiryUser = 28;
constexpr int32_t kFieldExpiryOrder = 29;
constexpr int32_t kFieldContract = 30;      // + L
constexpr int32_t kFieldSuspended = 33;     // + L
constexpr int32_t kFieldNotValid = 36;      // + L
constexpr int32_t kFieldSame12 = 39;
constexpr int32_t kFieldSame23 = 40;
constexpr int32_t kFieldSame13 = 41;
constexpr int32_t kFieldLegPrice = 42;      // + L
constexpr int32_t kFieldTick = 45;          // + L
constexpr int32_t kFieldTraderLimit = 48;   // + L
constexpr int32_t kFieldPriceDiffLimit = 51;
constexpr int32_t kFieldMinimumLot = 52;    // + L
constexpr int32_t kFieldRegularLot = 55;    // + L
constexpr int32_t kFieldFreeze = 58;        // + L
constexpr int32_t kFieldAccount = 61;
constexpr int32_t kFieldOwnMember = 62;
constexpr int32_t kFieldParticipantInvalid = 63;
constexpr int32_t kFieldParticipantInactive = 64;
constexpr int32_t kFieldAon = 65;           // + L
constexpr int32_t kFieldUnchanged = 72;
constexpr int32_t kFieldOrderNotInBook = 76;
constexpr int32_t kIdsOrderNotInBook = 61709;  // "Order Number does not exist in the book."

CMarketSession& SessionCO() { return gApp.m_MarketSession[kMarketCO]; }

bool IsInquiryUser() { return SessionCO().m_nUserType == kUserTypeInquiry; }

// Kinds 0 and 1 keep one price and one quantity, both in the first leg; other kinds are checked
// leg by leg. Much of the branching below rests on this split.
bool IsSpreadKind(int32_t kind) { return kind == kKindSpread || kind == kKindSpreadOther; }

// A leg's price as the window holds it: an optional sign (a spread's difference), digits and at
// most two decimals, so that the number read is hundredths (a third decimal would read ten times the price).
bool IsLegPriceText(const std::string& text) {
    // The empty test must come before text[0] is compared; an empty text then falls through the
    // loop and fails on its digit count.
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    int digits = 0;
    int decimals = -1;
    for (; i < text.size(); ++i) {
        // A second point no longer meets this condition, so it reaches the digit test below and is
        // refused.
        if (text[i] == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (text[i] < '0' || text[i] > '9') return false;
        ++digits;
        // The count is -1 before the point and 0 at it, so "1.25" ends at 2 and passes, while
        // "1.253" reaches 3 and is refused.
        if (decimals >= 0 && ++decimals > 2) return false;
    }
    // "-", "." and "-." hold no digit and fail here; ".5" and "5." pass.
    return digits > 0;
}

// An interest-rate future leg's quote comes from the window with four decimals ("97.5000"): zeros
// past the second decimal say nothing and are dropped, so that the text reads as hundredths.
std::string WithoutZeroDecimalsPastTwo(std::string text) {
    // "97.5000" has its point at 2, so zeros go while the length exceeds 5, leaving "97.50".
    // "97.5025" ends in a 5 and stays whole, and IsLegPriceText then refuses it for its decimals.
    const size_t point = text.find('.');
    if (point == std::string::npos) return text;
    while (text.size() > point + 3 && text.back() == '0') text.pop_back();
    return text;
}

// A tick or lot of 0 of its own: the market's, as for single orders; 0 there too skips the test.
int64_t TickOrDefault(int32_t own) { return own != 0 ? own : SessionCO().DefaultTickSize(); }
int64_t LotOrDefault(int32_t own) { return own != 0 ? own : SessionCO().DefaultRegularLot(); }

// Builds the key for a leg whose token is still 0. The key starts zeroed, and the option type is
// cut to its first two characters because the window's field has room for more.
ldb_contract_key KeyOfLeg(const MULTILEG_WINDOW_LEG& leg) {
    ldb_contract_key key{};
    SetField(key.cInstrumentName, Text(leg.cInstrumentName));
    SetField(key.cSymbol, Text(leg.cSymbol));
    SetField(key.cSeries, "XX");
    key.lExpiryDate = leg.lExpiryDate;
    key.lStrikePrice = leg.lStrikePrice;
    SetField(key.cOptionType, Text(leg.cOptionType).substr(0, 2));
    key.iCALevel = -1;
    return key;
}

}  // namespace

// Refuse itself answers 0, which means passed in the multi-leg checks, so the field number is
// returned instead. It must therefore be non-zero; a refusal without a field has to return
// something else, as the failed send does.
int COrderFO::RefuseField(int32_t errorId, int32_t field) {
    Refuse(errorId, field);
    return field;
}

int COrderFO::LegCount() const { return m_MultiLeg.lSpreadKind == kKindThreeLeg ? 3 : 2; }

// The comparison covers the whole entry, price and quantity included. Changing just the price
// therefore also drops the token, tick, lots and checked price, and CheckLegContract has to fill
// the leg again before any other check reads it.
void COrderFO::CopyWindowLeg(const MULTILEG_ORDER_REC* window, int leg) {
    MULTI_LEG_ORDER_LEG& to = m_MultiLeg.Legs[leg];
    // A token read for another contract must not stay with a changed entry.
    if (std::memcmp(&to.Entry, &window->Legs[leg], sizeof to.Entry) != 0) to = MULTI_LEG_ORDER_LEG{};
    to.Entry = window->Legs[leg];
}

// ---- per leg ----

int COrderFO::CheckLegContract(int leg, bool prefill) {
    MULTI_LEG_ORDER_LEG& l = m_MultiLeg.Legs[leg];
    ldb_security_info contract{};
    CRazeVuroDB* db = gApp.m_pDB;
    const int found = db == nullptr                ? -1
                      : l.lToken != 0              ? db->GetSecurityByToken(l.lToken, &contract)
                                                   : db->GetSecurityByContract(KeyOfLeg(l.Entry), &contract, -1);
    if (found != 0) return RefuseField(kIdsNoData, kFieldContract + leg);
    // While legs are being loaded, the spread kind decides whether a suspended contract is let
    // through; at a commit the action decides, and just a cancellation passes.
    const bool skipSuspension = prefill ? m_MultiLeg.lSpreadKind == kKindSpreadOther : m_MultiLeg.lAction == kMultiLegCancel;
    if (!skipSuspension && secfield::Status(contract, secfield::kNormal) == 3)
        return RefuseField(kIdsSuspendedNormal, kFieldSuspended + leg);
    if (contract.lToken < kFirstDerivativeToken) return RefuseField(kIdsInvalidContract, kFieldNotValid + leg);
    // The leg is written only after all refusals above, so a refused contract leaves the leg's
    // earlier values untouched.
    l.lToken = contract.lToken;
    l.lCALevel = contract.iCALevel;
    l.lTickSize = secfield::TickSize(contract);
    l.lRegularLot = secfield::RegularLot(contract);
    l.lMinimumLot = secfield::MinimumLot(contract);
    l.lConfirmQty = secfield::ConfirmQuantity(contract);
    l.lFreezeQty = secfield::FreezeQuantity(contract);
    l.lLowPrice = secfield::LowPriceBand(contract);
    l.lHighPrice = secfield::HighPriceBand(contract);
    l.cAonEligibility = secfield::TermsEligibility(contract);
    return 0;
}

// Spreads are compared by expiry: the second leg may expire with the first or later, not earlier.
// Combinations are compared by token, so CheckLegContract must have filled the legs first. Each
// equal pair has its own error field: 39 for legs 1 and 2, 41 for 1 and 3, 40 for 2 and 3.
int COrderFO::CheckLegExpiryOrder() {
    const MULTI_LEG_ORDER_LEG* legs = m_MultiLeg.Legs;
    if (IsSpreadKind(m_MultiLeg.lSpreadKind)) {
        return legs[1].Entry.lExpiryDate < legs[0].Entry.lExpiryDate ? RefuseField(kIdsExpiryOrder, kFieldExpiryOrder)
                                                                       : 0;
    }
    if (legs[0].lToken == legs[1].lToken) return RefuseField(kIdsSameContract, kFieldSame12);
    if (LegCount() < 3) return 0;
    if (legs[0].lToken == legs[2].lToken) return RefuseField(kIdsSameContract, kFieldSame13);
    if (legs[1].lToken == legs[2].lToken) return RefuseField(kIdsSameContract, kFieldSame23);
    return 0;
}

int COrderFO::CheckLegPrice(int leg) {
    // A spread has one price: its first leg's.
    if (IsSpreadKind(m_MultiLeg.lSpreadKind) && leg != 0) return 0;
    MULTI_LEG_ORDER_LEG& l = m_MultiLeg.Legs[leg];
    // Cleared first so that a refused text leaves no older price behind; a market price keeps this
    // 0 and passes without a tick test.
    l.lPrice = 0;
    const std::string text = WithoutZeroDecimalsPastTwo(Text(l.Entry.cPrice));
    if (text.empty() || text == kNoPrice || text == "PRICE DIFF") return RefuseField(kIdsPriceMissing, kFieldLegPrice + leg);
    if (IsMarketPriceText(text)) return 0;
    if (!IsLegPriceText(text)) return RefuseField(kIdsPriceMissing, kFieldLegPrice + leg);
    // Only a spread's price difference has a sign; a combination leg's price below 0 is no price.
    if (text[0] == '-' && !IsSpreadKind(m_MultiLeg.lSpreadKind)) return RefuseField(kIdsPriceNotValid, kFieldLegPrice + leg);
    // Read as 64 bits and held against the limit on both sides before the narrowing to 32 bits
    // below.
    const int64_t price = PriceTextToHundredths(text);
    if (price > kLargestPriceHundredths || price < -kLargestPriceHundredths)
        return RefuseField(kIdsMaximumPrice, kFieldLegPrice + leg);
    l.lPrice = static_cast<int32_t>(price);
    const int64_t tick = TickOrDefault(l.lTickSize);
    // The sign does not disturb the test, since only a remainder of 0 passes. With a tick of 5,
    // "-1.25" is -125 and passes, while "-1.27" is -127, leaves -2 and is refused.
    if (tick != 0 && price % tick != 0) return RefuseField(kIdsTickMultiple, kFieldTick + leg);
    return 0;
}

// Reads the token and lPrice from the leg, so CheckLegContract and CheckLegPrice must have passed
// before it. Spreads and market prices are not held against the trader's limits.
int COrderFO::CheckLegPriceLimit(int leg) {
    if (IsSpreadKind(m_MultiLeg.lSpreadKind)) return 0;
    const MULTI_LEG_ORDER_LEG& l = m_MultiLeg.Legs[leg];
    if (IsMarketPriceText(Text(l.Entry.cPrice))) return 0;
    // An active limit holds whatever the contract's band (as for single orders).
    ldb_security_info contract{};
    CRazeVuroDB* db = gApp.m_pDB;
    // A contract that cannot be read passes here, because ValidateCommittedLeg runs
    // CheckLegContract first and that step refuses a leg without a contract.
    if (db == nullptr || db->GetSecurityByToken(l.lToken, &contract) != 0) return 0;
    return WithinTraderLimit(contract, l.Entry.lBuySell, l.lPrice) ? 0 : RefuseField(kIdsTraderLimit, kFieldTraderLimit + leg);
}

// Asks the dealer to confirm a price far from the reference price. Only new combination orders
// with a limit price get this far; with no reference price, or an instrument that never asks, the
// leg passes in silence.
int COrderFO::CheckLegReferencePrice(int leg) {
    if (m_MultiLeg.lAction != kMultiLegNew || IsSpreadKind(m_MultiLeg.lSpreadKind)) return 0;
    const MULTI_LEG_ORDER_LEG& l = m_MultiLeg.Legs[leg];
    if (IsMarketPriceText(Text(l.Entry.cPrice))) return 0;
    const int32_t reference = GetReferencePrice(l.lToken);
    if (reference == 0) return 0;
    const double r = reference / 100.0;
    const bool buy = l.Entry.lBuySell == 1;
    double limit = 0;
    if (!ReferencePriceLimit(Text(l.Entry.cInstrumentName), r, buy, &limit)) return 0;
    const int decimals = BeginsWith(l.Entry.cInstrumentName, "FUT") ? 4 : 2;
    // The limit's text keeps its decimals: both sides are compared in that unit, not the
    // limit's ten-thousandths against the price's hundredths.
    const int64_t bound = PriceTextToHundredths(FormatPriceUnits(limit, decimals));
    // For a futures leg at 97.50, lPrice is 9750 and becomes 975000, the unit in which a limit
    // text of "97.5000" is read. Without the factor of 100 a buy would nearly always look far
    // below the limit and a sell far above it.
    const int64_t price = static_cast<int64_t>(l.lPrice) * (decimals == 4 ? 100 : 1);
    // A buy strictly below the limit or a sell strictly above it needs no question; a price
    // exactly at the limit is asked about.
    if (buy ? price < bound : price > bound) return 0;
    // No is the default button, so pressing Enter straight away refuses the price.
    if (AfxMessageBox(ReferencePriceQuestion(r, decimals), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        return 0;
    return RefuseField(kIdsAwayFromReference, kFieldLegPrice + leg);
}

// Accepts the minimum lot plus whole regular lots, below the freeze quantity. With a minimum of 50
// and a lot of 25, 75 passes, 60 leaves 10 and is refused, and 40 is below the minimum.
int COrderFO::CheckLegQuantity(int leg) {
    // A spread has one quantity: its first leg's.
    if (IsSpreadKind(m_MultiLeg.lSpreadKind)) leg = 0;
    const MULTI_LEG_ORDER_LEG& l = m_MultiLeg.Legs[leg];
    const int64_t quantity = l.Entry.lQuantity;
    // This test also keeps the subtraction in the lot test from going negative.
    if (quantity < l.lMinimumLot) return RefuseField(kIdsBelowMinimumLot, kFieldMinimumLot + leg);
    const int64_t lot = LotOrDefault(l.lRegularLot);
    if (lot != 0 && (quantity - l.lMinimumLot) % lot != 0) return RefuseField(kIdsLotMultiple, kFieldRegularLot + leg);
    // A freeze quantity of 0 is none.
    if (l.lFreezeQty > 0 && quantity >= l.lFreezeQty) return RefuseField(kIdsAboveFreeze, kFieldFreeze + leg);
    return 0;
}

// Reads the eligibility CheckLegContract stored; a leg whose contract was not read holds a zero
// byte and is refused.
int COrderFO::CheckLegAonAllowed(int leg) {
    const char c = m_MultiLeg.Legs[leg].cAonEligibility;
    return c == '2' || c == '3' ? 0 : RefuseField(kIdsAonNotAllowed, kFieldAon + leg);
}

// ---- the sequences ----

int COrderFO::LoadMultiLegLegs(const MULTILEG_ORDER_REC* window, int lastLeg) {
    m_nErrorId = -1;
    m_nErrorField = 0;
    if (IsInquiryUser()) return RefuseField(kIdsInquiryUser, kFieldInquiryUser);
    if (window == nullptr) return RefuseField(10071, 1);
    // Clamped to 0 to 2, the bounds of the Legs array in both records.
    if (lastLeg < 0) lastLeg = 0;
    if (lastLeg > 2) lastLeg = 2;
    m_MultiLeg.lSpreadKind = window->lSpreadKind;
    for (int leg = 0; leg <= lastLeg; ++leg) {
        CopyWindowLeg(window, leg);
        if (const int field = CheckLegContract(leg, true)) return field;
    }
    // With a single leg loaded there is no pair to compare.
    return lastLeg != 0 ? CheckLegExpiryOrder() : 0;
}

// Checks the contracts of every leg and their order, but price, limits and quantity of the
// committed leg alone. The price of a leg committed earlier stays in the record as long as its
// entry is unchanged.
int COrderFO::ValidateCommittedLeg(int leg) {
    for (int l = 0; l < LegCount(); ++l)
        if (const int field = CheckLegContract(l, false)) return field;
    if (const int field = CheckLegExpiryOrder()) return field;
    if (leg == 0) {
        const std::string price = Text(m_MultiLeg.Legs[0].Entry.cPrice);
        // These first-leg tests come before CheckLegPrice so that the refusal carries the general
        // price field 10; CheckLegPrice would report 42, and would call "." a missing price. A
        // market text reads as 0 here and goes on.
        if (std::atof(price.c_str()) > kLargestPriceHundredths / 100.0) return RefuseField(kIdsMaximumPrice, kFieldPrice);
        if (price == "." || price == "-.") return RefuseField(kIdsPriceNotValid, kFieldPrice);
    }
    const bool combination = !IsSpreadKind(m_MultiLeg.lSpreadKind);
    // The order of the next steps matters: CheckLegPrice sets lPrice, which the limit and
    // reference checks then read.
    if (leg == 0 || combination)
        if (const int field = CheckLegPrice(leg)) return field;
    if (const int field = CheckLegPriceLimit(leg)) return field;
    if (combination)
        if (const int field = CheckLegReferencePrice(leg)) return field;
    return CheckLegQuantity(leg);
}

int COrderFO::ValidateMultiLegAtLeg1(const MULTILEG_ORDER_REC* window) {
    m_nErrorId = -1;
    m_nErrorField = 0;
    if (IsInquiryUser()) return RefuseField(kIdsInquiryUser, kFieldInquiryUser);
    if (window == nullptr) return RefuseField(10071, 1);
    // Starting afresh drops the tokens and checked prices of all legs, so after the first leg is
    // committed again the later legs need their own commit to get a price.
    m_MultiLeg = MULTI_LEG_ORDER{};
    // The kind must be set before the loop, because LegCount reads it.
    m_MultiLeg.lSpreadKind = window->lSpreadKind;
    m_MultiLeg.lAction = window->lAction;
    for (int leg = 0; leg < LegCount(); ++leg) CopyWindowLeg(window, leg);
    return ValidateCommittedLeg(0);
}

// Kind and action stay as the first leg's commit set them. The third entry is copied along because
// a three-leg order has all its contracts checked at this step; a two-leg order ignores it.
int COrderFO::ValidateMultiLegAtLeg2(const MULTILEG_ORDER_REC* window) {
    m_nErrorId = -1;
    m_nErrorField = 0;
    if (IsInquiryUser()) return RefuseField(kIdsInquiryUser, kFieldInquiryUser);
    if (window == nullptr) return RefuseField(10071, 1);
    CopyWindowLeg(window, 1);
    CopyWindowLeg(window, 2);
    return ValidateCommittedLeg(1);
}

// Takes over the third entry alone; the first two remain as their own commits left them.
int COrderFO::ValidateMultiLegAtLeg3(const MULTILEG_ORDER_REC* window) {
    m_nErrorId = -1;
    m_nErrorField = 0;
    if (IsInquiryUser()) return RefuseField(kIdsInquiryUser, kFieldInquiryUser);
    if (window == nullptr) return RefuseField(10071, 1);
    CopyWindowLeg(window, 2);
    return ValidateCommittedLeg(2);
}

// Clears the error first, so a changed order, or a missing record, answers 0 with no refusal
// stored. Texts are compared as typed: "97.5" against "97.50" counts as a change.
int COrderFO::IsModificationUnchanged(const MULTILEG_ORDER_REC* fetched, const MULTILEG_ORDER_REC* current) {
    m_nErrorId = -1;
    m_nErrorField = 0;
    if (fetched == nullptr || current == nullptr) return 0;
    const MULTILEG_WINDOW_LEG* a = fetched->Legs;
    const MULTILEG_WINDOW_LEG* b = current->Legs;
    // A stored order says 2 for own account, the window 0.
    const bool ownBoth = fetched->lClientMark == 2 && current->lClientMark == 0;
    // If one record is the client's and the other own account, neither flag is set and the order
    // counts as changed. Account and participant are compared for client orders alone.
    const bool clientBoth = fetched->lClientMark == kClientMark && current->lClientMark == kClientMark;
    const bool same = fetched->lIocMark == current->lIocMark && fetched->lAonMark == current->lAonMark &&
                      fetched->iOrderFlagWord == current->iOrderFlagWord &&
                      std::memcmp(a[0].cMarks, b[0].cMarks, sizeof a[0].cMarks) == 0 &&
                      std::memcmp(a[1].cMarks, b[1].cMarks, sizeof a[1].cMarks) == 0 &&
                      Text(a[0].cPrice) == Text(b[0].cPrice) && a[0].lQuantity == b[0].lQuantity &&
                      Text(fetched->cRemarks) == Text(current->cRemarks) && (ownBoth || clientBoth) &&
                      (!clientBoth || (Text(fetched->cAccount) == Text(current->cAccount) &&
                                       Text(fetched->cParticipant) == Text(current->cParticipant)));
    if (!same) return 0;
    Refuse(kIdsUnchanged, kFieldUnchanged);
    return 1;
}

// Answers the error id, not the field. Refuse returns 0, so the comma expressions below store the
// refusal and then yield the id. A contract that is not found passes, and any leg value other than
// 1 is reported as the second leg.
int COrderFO::CheckLegAllowedInNormalMarket(const ldb_contract_key& key, int leg) {
    ldb_security_info contract{};
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr || db->GetSecurityByContract(key, &contract, -1) != 0) return 0;
    if (secfield::Eligibility(contract, secfield::kNormal) != '0') return 0;
    if (leg == 1) return Refuse(kIdsLeg1NotInNormal, kFieldContract), kIdsLeg1NotInNormal;
    return Refuse(kIdsLeg2NotInNormal, kFieldContract + 1), kIdsLeg2NotInNormal;
}

// The range is the spread contract's band of the day, kept in hundredths at 100 and 104.
int COrderFO::CheckSpreadPriceDiffRange(const ldb_spdcontract_info* spread, double priceDiff, int skip) {
    if (spread == nullptr) return 0;
    // Eligibility is tested before the range, so a combination that may not be traded is reported
    // as such whatever its price. A set skip passes over both tests.
    if (skip == 0 && spread->cMarketType1Flag == '0')
        return Refuse(kIdsCombinationNotEligible, kFieldCombination), kIdsCombinationNotEligible;
    if (skip != 0) return 0;
    // The difference arrives in units while the band is in hundredths: stored values of -250 and
    // 400 admit -2.50 to 4.00, both ends included.
    const double low = spread->lValues[3] / 100.0;
    const double high = spread->lValues[4] / 100.0;
    if (priceDiff >= low && priceDiff <= high) return 0;
    return Refuse(kIdsBeyondDaysRange, kFieldPrice), kIdsBeyondDaysRange;
}

// Needs the lPrice that CheckLegPrice left in the first leg. Limits that cannot be read or are not
// active let the order pass.
int COrderFO::CheckSpreadPriceDiffLimit() {
    const int32_t kind = m_MultiLeg.lSpreadKind;
    // Also keeps the index into the limit arrays at 0 or 1.
    if (!IsSpreadKind(kind)) return 0;
    usersettings::PRICE_DIFF_LIMITS limits;
    if (!usersettings::ReadPriceDiffLimits(&limits) || limits.nActive[kind] != 1) return 0;
    // Units to the nearest hundredth: 2.01 is stored as 2.00999..., and cut it would be 2.00.
    // Compared as doubles so that no file value overflows.
    const double limit = std::round(limits.dLimit[kind] * 100);
    const double price = m_MultiLeg.Legs[0].lPrice;
    // The limit is a ceiling for kind 0 and a floor for kind 1, and a price equal to it passes.
    // With a limit of 2.01, or 201, kind 0 refuses 202 and kind 1 refuses 200.
    const bool beyond = kind == kKindSpread ? price > limit : price < limit;
    return beyond ? RefuseField(kIdsPriceDiffLimit, kFieldPriceDiffLimit) : 0;
}

// Copies what belongs to the order as a whole; legs, kind and action are left alone. The window
// pointer is used unchecked, so the caller must have ruled out null.
void COrderFO::CopyMultiLegCommonFields(const MULTILEG_ORDER_REC* window) {
    MULTI_LEG_ORDER& m = m_MultiLeg;
    SetField(m.cAccount, Text(window->cAccount));
    // The PAN is padded with blanks to ten characters and ended with a zero byte: one of four
    // characters gets six blanks, and a longer one is cut at ten.
    std::memset(m.cPan, ' ', sizeof m.cPan - 1);
    m.cPan[sizeof m.cPan - 1] = '\0';
    const std::string pan = Text(window->cPan);
    std::memcpy(m.cPan, pan.data(), std::min(pan.size(), sizeof m.cPan - 1));
    SetField(m.cParticipant, Text(window->cParticipant));
    // The record knows client (1) and own account (0); a stored order's 2 is own account too.
    m.cClientMark = window->lClientMark == kClientMark ? 1 : 0;
    m.lExtraValue = window->lExtraValue;
    m.iExtraFlag = window->iExtraFlag;
    SetField(m.cRemarks, Text(window->cRemarks));
    m.lAonMark = window->lAonMark;
    m.lIocMark = window->lIocMark;
    m.dOrderNumber = window->dOrderNumber;
    m.lEntryDateTime = window->lEntryDateTime;
    m.lLastModified = window->lLastModified;
    m.lVolFilledToday = window->lVolFilledToday;
    m.iHostFlagMark = window->iHostFlagMark;
    m.iOrderFlagWord = window->iOrderFlagWord;
    m.lHostEcho[0] = window->lHostEcho[0];
    m.lHostEcho[1] = window->lHostEcho[1];
    // A stored order keeps the trader and branch it was entered under; with trader id 0 both come
    // from the session. They are set as a pair so that one order never mixes the two sources.
    if (window->lTraderId != 0) {
        m.lTraderId = window->lTraderId;
        m.iBranchId = window->iBranchId;
    } else {
        const MARKET_SHARED shared = SessionCO().GetShared();
        m.lTraderId = SessionCO().m_nUserId.Load();
        m.iBranchId = shared.nBranchNumber;
    }
}

// Runs the checks that concern the whole order and then sends it. Prices and quantities are not
// checked again, so the leg steps must have passed for the same entries.
int COrderFO::ValidateAndSendMultiLegOrder(const MULTILEG_ORDER_REC* window) {
    m_nErrorId = -1;
    m_nErrorField = 0;
    if (IsInquiryUser()) return RefuseField(kIdsInquiryUser, kFieldInquiryUser);
    if (window == nullptr) return RefuseField(10071, 1);
    // A change names its order: number 0 is none, and the host must never be asked to change it.
    if ((window->lAction == kMultiLegModify || window->lAction == kMultiLegCancel) && window->dOrderNumber == 0)
        return RefuseField(kIdsOrderNotInBook, kFieldOrderNotInBook);
    CopyMultiLegCommonFields(window);
    // An own-account order skips the account and participant checks. For a client order the
    // account must be entered and must not be the own broker id.
    if (m_MultiLeg.cClientMark == kClientMark) {
        const std::string account = Trimmed(Text(m_MultiLeg.cAccount));
        if (account.empty() || account == kNoAccount) return RefuseField(kIdsAccountMissing, kFieldAccount);
        const std::string own = Trimmed(SessionCO().GetShared().strBrokerId);
        if (SameIgnoringCase(account, own)) return RefuseField(kIdsOwnMemberAccount, kFieldOwnMember);
        const std::string participant = Trimmed(Text(m_MultiLeg.cParticipant));
        // The own broker id as participant passes without a look-up in the participant master.
        if (!SameIgnoringCase(participant, own)) {
            const int32_t refusal = LookUpParticipant(kMarketCO, participant);
            if (refusal == kIdsParticipantInvalid) return RefuseField(refusal, kFieldParticipantInvalid);
            if (refusal == kIdsParticipantInactive) return RefuseField(refusal, kFieldParticipantInactive);
        }
    }
    if (m_MultiLeg.lAonMark != 0)
        for (int leg = 0; leg < LegCount(); ++leg)
            if (const int field = CheckLegAonAllowed(leg)) return field;
    const int32_t action = m_MultiLeg.lAction;
    // A cancellation is not held against the user's price-difference limits, since it sets no new
    // price.
    if (IsSpreadKind(m_MultiLeg.lSpreadKind) && (action == kMultiLegNew || action == kMultiLegModify))
        if (const int field = CheckSpreadPriceDiffLimit()) return field;
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    if (helper == nullptr || helper->SendSpreadOrder(&m_MultiLeg) == 0) {
        // The refusal has no form field, and returning field 0 would read as passed, so the error
        // id is returned here instead.
        Refuse(kIdsNotSent, 0);
        return kIdsNotSent;
    }
    return 0;
}
