// Finding an order to modify or cancel: the user's order book, then the auction book, then the
// spread book of the local database, and the host when none holds it. A found order refills the
// record (and becomes the original order a modification is compared with), unless a rule refuses
// the action: a traded, cancelled or foreign order, an auction modification, the initiator's
// cancellation of its auction.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/storekeys.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "orders/pricetext.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "session/appsession.h"

using ldbtext::BeginsWith;
using ldbtext::SetField;
using ldbtext::Text;

namespace {

constexpr int kMarketCO = 1;

// What a lookup reports.
constexpr int kFound = 0;
constexpr int kFoundInAuctionBook = 3;
constexpr int kNotFound = 68;
constexpr int kFoundInSpreadBook = 70;
constexpr int kRefused = 102;
constexpr int kNotInSpreadBookLocally = -1;

// Row statuses that refuse an action.
constexpr int16_t kStatusFullyTraded = 4;
constexpr int16_t kStatusCancelled = 5;
constexpr int16_t kStatusNotInBook = 6;

constexpr int32_t kIdsAuctionInitiator = 61705;
constexpr int32_t kIdsFullyTraded = 61706;
constexpr int32_t kIdsAlreadyCancelled = 61707;
constexpr int32_t kIdsOtherMemberCancel = 61708;
constexpr int32_t kIdsNotInBook = 61709;
constexpr int32_t kIdsAuctionModification = 61710;
constexpr int32_t kIdsOtherMemberModify = 61743;
constexpr int32_t kIdsRetrieving = 61686;
constexpr int32_t kIdsCommunications = 61722;

constexpr int32_t kFieldFullyTraded = 74;
constexpr int32_t kFieldCancelled = 75;
constexpr int32_t kFieldNotInBook = 76;
constexpr int32_t kFieldAuctionModification = 77;
constexpr int32_t kFieldOtherMemberCancel = 78;
constexpr int32_t kFieldAuctionInitiator = 79;
constexpr int32_t kFieldOtherMemberModify = 80;
constexpr int32_t kFieldNotFound = 68;
constexpr int32_t kFieldAsked = 71;
constexpr int32_t kFieldNotAsked = 103;

// The member type whose dealers act only on the orders of their own broker id.
constexpr int16_t kMemberTypeOwnOrdersOnly = 4;

const CMarketSession& CoSession() { return gApp.m_MarketSession[kMarketCO]; }

double OrderNumberOf(const char* text) { return text != nullptr ? std::strtod(text, nullptr) : 0.0; }

// A refusal of an action on a stored order: message, field and what the lookup reports;
// id 0 when none applies.
struct Refusal {
    int32_t id = 0;
    int32_t field = 0;
    int code = 0;
};
Refusal StatusRefusal(int16_t status) {
    switch (status) {
    case kStatusFullyTraded: return {kIdsFullyTraded, kFieldFullyTraded, kFound};
    case kStatusCancelled: return {kIdsAlreadyCancelled, kFieldCancelled, kFound};
    case kStatusNotInBook: return {kIdsNotInBook, kFieldNotInBook, kFound};
    default: return {};
    }
}

bool IsStatusRefusal(int32_t id) { return id == kIdsFullyTraded || id == kIdsAlreadyCancelled || id == kIdsNotInBook; }

// A member of the restricted type acts only on orders entered under its own broker id: the row's
// id, blanks cut, must match the own id over the row id's length.
template <class Row>
bool IsOtherMembersOrder(const Row& row) {
    if (CoSession().MemberType() != kMemberTypeOwnOrdersOnly) return false;
    std::string rowBroker = Text(row.cBrokerId);
    CUtility::TrimRightString(rowBroker);
    std::string own = CoSession().m_strMember;
    CUtility::TrimRightString(own);
    return own.compare(0, rowBroker.size(), rowBroker) != 0;
}

template <size_t N>
void SetNumberText(char (&field)[N], long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    SetField(field, text);
}

// The record refilled from a stored order or auction order (auction rows carry no PAN, host
// reference or extra values; an auction strike is "-1" or left empty).
template <class Row>
void FillFromRow(const Row& row, ORDER_INFO* rec, bool auction) {
    rec->iBuySell = row.iBuySell == 2 ? 2 : 1;
    std::memcpy(rec->cInstrumentName, row.cInstrumentName, sizeof rec->cInstrumentName);
    std::memcpy(rec->cSymbol, row.cSymbol, sizeof rec->cSymbol);
    char date[16] = {};
    CUtility::FormatDateTime(row.lExpiryDate, date, nullptr);
    std::string expiry = date;
    std::erase(expiry, ' ');
    SetField(rec->cExpiryDate, expiry);
    const int decimals = gApp.m_Utility.GetSymbolPrecision(Text(row.cSymbol));
    if (row.lStrikePrice < 0 && (auction || BeginsWith(row.cInstrumentName, "FUT")))
        SetField(rec->cStrikePrice, "-1");
    else if (auction)
        SetField(rec->cStrikePrice, "");
    else
        SetField(rec->cStrikePrice, HundredthsToPriceText(row.lStrikePrice, decimals));
    SetField(rec->cOptionType, Text(row.cOptionType));
    rec->iCALevel = row.iCALevel;

    // Buy prices are kept negated in the rows.
    const int32_t stored = row.lPrice;
    const int64_t price = rec->iBuySell == 1 ? -int64_t{stored} : int64_t{stored};
    const bool marketMark = row.cTermsCharC == '2' || stored == INT32_MAX || stored == INT32_MIN + 1 ||
                            (auction && (stored == 0 || stored == -1));
    if (row.cTermsCharC == '1') {
        rec->cOrderKind = 'A';
        SetField(rec->cPrice, "Market");
    } else if (marketMark) {
        rec->cOrderKind = 'M';
        SetField(rec->cPrice, "Market");
        if (!auction && row.iBookType != kBookStopLoss) SetField(rec->cPrice, HundredthsToPriceText(price, decimals));
    } else {
        rec->cOrderKind = 'L';
        SetField(rec->cPrice, HundredthsToPriceText(price, decimals));
    }
    SetNumberText(rec->cQuantity, row.lTotalVolRemaining);
    SetNumberText(rec->cVolume, row.lVolume);

    if (Text(row.cBrokerId) == Text(row.cAccountNumber)) {
        rec->iProClient = 1;
    } else {
        rec->iProClient = 2;
        SetField(rec->cAccountNumber, Text(row.cAccountNumber));
    }

    switch (row.cTermsCharB) {
    case '0': rec->iValidity = 1; break;
    case '1': rec->iValidity = 2; break;
    case '2': rec->iValidity = 3; break;
    default:
        if (row.lGoodTillDate > 999) {
            rec->iValidity = 4;
            char tillDate[16] = {};
            CUtility::FormatDateTime(row.lGoodTillDate, tillDate, nullptr);
            SetField(rec->cGoodTillDate, tillDate);
        } else {
            rec->iValidity = 5;
            SetNumberText(rec->cGoodTillDays, row.lGoodTillDate);
        }
        break;
    }

    int16_t book = row.iBookType;
    if (book == kBookStopLoss) rec->iStopLossKind = 4;
    if (row.iTermsFlag == 1) {
        rec->iStopLossKind = 3;
        if (book == kBookStopLoss) book = kBookMarketIfTouched;
    }
    if (row.iBookType == kBookNegotiated) {
        std::string counterParty = Text(row.cOpBrokerId);
        CUtility::TrimRightString(counterParty);
        SetField(rec->cOpBrokerId, counterParty);
    }
    if (row.iBookType == kBookSpecialTerms || row.iBookType == kBookStopLoss) {
        if (row.cTermsCharA == '1') {
            rec->iTermsFlag = 1;
        } else if (row.cTermsCharA == '0') {
            rec->iTermsFlag = 2;
            SetNumberText(rec->cMinFillQty, row.lMinFillQty);
        } else if (row.iBookType == kBookStopLoss) {
            SetField(rec->cMinFillQty, "Min Fill");
        }
    }
    if (row.lDisclosedVol != 0)
        SetNumberText(rec->cDisclosedVol, row.lDisclosedVol);
    else
        SetField(rec->cDisclosedVol, "Disclosed");
    const int64_t trigger = rec->iBuySell == 1 ? -int64_t{row.lTriggerPrice} : int64_t{row.lTriggerPrice};
    if (auction && trigger == 0)
        SetField(rec->cTriggerPrice, "TrgPrice");
    else
        SetField(rec->cTriggerPrice, HundredthsToPriceText(trigger, decimals));

    const std::string remarks = Text(row.cOERemarks);
    SetField(rec->cOERemarks, remarks.empty() ? std::string("Remarks") : remarks);
    SetField(rec->cParticipant, Text(row.cParticipant));
    rec->cOpenClose = row.cOpenClose;
    rec->cCoverUncover = row.cCoverUncover;

    if (row.iBookType != kBookRetailDebt) rec->iBookType = book;
    rec->iAuctionField = row.iSettlementPeriod;
    rec->cInitiatorFlag = row.cFirstBodyByte;
    const CMarketSession& session = CoSession();
    char period[8] = {};
    CUtility::SecondsToMinSecText(session.AuctionPeriod(0), period);
    SetField(rec->cAuctionStartTime, period);
    CUtility::SecondsToMinSecText(session.AuctionPeriod(1), period);
    SetField(rec->cAuctionEndTime, period);

    rec->lEntryDateTime = row.lEntryDateTime;
    rec->lLastModified = row.lLastModified;
    rec->lVolFilledToday = row.lVolFilledToday;
    SetNumberText(rec->cTraderId, row.iTraderNum);
    SetNumberText(rec->cBranchId, row.iUsrBranchNo);
    rec->iHostOrderFlag = row.cTermsYN == 'Y' ? 1 : 0;
    rec->iOrderTypeFlags = row.iAddlFlags;
}

void FillOrderBookExtras(const ldb_order_info& row, ORDER_INFO* rec) {
    std::memcpy(rec->cPan, row.cPAN, sizeof rec->cPan);
    rec->cPan[sizeof rec->cPan - 1] = '\0';
    // The host's reference of the order goes back with a modification or cancellation.
    std::memcpy(rec->cHostEcho, row.lHostStamp, sizeof rec->cHostEcho);
}


// The refusal of an action on another broker's order for a member of the restricted type, with
// one beep; {0, 0} when the order may be touched.
template <class Row>
Refusal OtherMemberRefusal(const Row& row, int16_t action) {
    if (!IsOtherMembersOrder(row)) return {};
    MessageBeep(MB_OK);
    return action == kActionModify ? Refusal{kIdsOtherMemberModify, kFieldOtherMemberModify, kRefused}
                                   : Refusal{kIdsOtherMemberCancel, kFieldOtherMemberCancel, kRefused};
}

// The refusals every stored order or auction order is tried for: its status, then its broker.
template <class Row>
Refusal RowRefusal(const Row& row, int16_t action) {
    if (const Refusal status = StatusRefusal(row.iOrderTradeStatus); status.id != 0) return status;
    return OtherMemberRefusal(row, action);
}

// The token of a row's contract from the security master (0 when it is not there).
template <class Row>
int32_t TokenOfRow(const Row& row, const char* series, int16_t level) {
    ldb_contract_key key{};
    std::memcpy(key.cInstrumentName, row.cInstrumentName, sizeof key.cInstrumentName);
    std::memcpy(key.cSymbol, row.cSymbol, sizeof key.cSymbol);
    std::strncpy(key.cSeries, series, sizeof key.cSeries - 1);
    key.lExpiryDate = row.lExpiryDate;
    key.lStrikePrice = row.lStrikePrice;
    std::memcpy(key.cOptionType, row.cOptionType, sizeof key.cOptionType);
    key.iCALevel = level;
    int32_t token = 0;
    CRazeVuroDB* db = gApp.m_pDB;
    if (db != nullptr) db->GetSecurityToken(key, &token);
    return token;
}

// The multi-leg window's record refilled from a stored spread order. The spread kind follows the
// first leg's side (kind 0 sells the first leg and buys the second, kind 1 the other way round);
// the price difference is kept negated for kind 0.
void FillFromSpreadRow(const ldb_spd_order_info& row, MULTILEG_ORDER_REC* spread) {
    *spread = MULTILEG_ORDER_REC{};
    const SPD_LEG first = GetSpreadLeg(row, 0);
    const int kind = first.iBuySell == 1 ? 1 : 0;
    spread->lSpreadKind = kind;
    for (int i = 0; i < 2; ++i) {
        const SPD_LEG leg = GetSpreadLeg(row, i);
        MULTILEG_WINDOW_LEG& out = spread->Legs[i];
        SetField(out.cInstrumentName, Text(leg.cInstrumentName));
        SetField(out.cSymbol, Text(leg.cSymbol));
        out.lExpiryDate = leg.lExpiryDate;
        out.lStrikePrice = leg.lStrikePrice;
        SetField(out.cOptionType, Text(leg.cOptionType));
        out.lQuantity = leg.lQuantities[2];
        out.cMarks[0] = leg.cOpenClose;
        out.cMarks[1] = leg.cCoverUncover;
    }
    spread->Legs[0].lBuySell = kind == 0 ? 2 : 1;
    spread->Legs[1].lBuySell = kind == 0 ? 1 : 2;
    const int64_t difference = kind == 0 && row.lSpreadPrice != 0 ? -int64_t{row.lSpreadPrice} : row.lSpreadPrice;
    SetField(spread->Legs[0].cPrice,
             HundredthsToPriceText(difference, gApp.m_Utility.GetSymbolPrecision(Text(first.cSymbol))));
    const SPD_LEG third = GetSpreadLeg(row, 2);
    spread->Legs[2].cMarks[0] = third.cOpenClose;
    spread->Legs[2].cMarks[1] = third.cCoverUncover;
    spread->lAonMark = row.cTermsCharA == '1' ? 1 : 0;
    spread->lIocMark = 0;
    spread->lClientMark = row.iProClient;
    if (row.iProClient != 2) SetField(spread->cAccount, Text(row.cAccountNumber));
    SetField(spread->cPan, Text(row.cPAN));
    SetField(spread->cParticipant, Text(row.cParticipant));
    SetField(spread->cRemarks, Text(row.cRemarks));
    spread->dOrderNumber = row.dOrderNumber;
    spread->lEntryDateTime = row.lEntryDateTime;
    spread->lLastModified = row.lLastModified;
    spread->lVolFilledToday = first.lQuantities[4];
    spread->iHostFlagMark = row.cTermsYN == 'Y' ? 1 : 0;
    // The host's reference of the order goes back with a modification or cancellation.
    std::memcpy(spread->lHostEcho, row.lHostStamp, sizeof spread->lHostEcho);
}

}  // namespace

// ---- the books ----

int COrderFO::FetchFromOrderBook(ORDER_INFO* rec) {
    CRazeVuroDB* db = gApp.m_pDB;
    ldb_order_info row{};
    const ldb_order_key_a key{rec->dOrderNumber, 1, 0, 0};
    // A read the database refuses counts as absent.
    if (db == nullptr || db->ReadOrderTradeIndexA(key, &row, kMarketCO) != 0 || row.iBookType == kBookAuction)
        return kNotFound;
    if (const Refusal refusal = RowRefusal(row, rec->nAction); refusal.id != 0) {
        Refuse(refusal.id, refusal.field);
        return refusal.code;
    }
    FillFromRow(row, rec, false);
    FillOrderBookExtras(row, rec);
    if (rec->nAction == kActionCancel) rec->lToken = TokenOfRow(row, "XX", rec->iCALevel);
    m_Order = *rec;
    Refuse(0, 0);
    return kFound;
}

int COrderFO::FetchFromAuctionBook(ORDER_INFO* rec) { return FetchFromAuctionBook(rec, true); }

int COrderFO::FetchFromAuctionBook(ORDER_INFO* rec, bool refuseModification) {
    CRazeVuroDB* db = gApp.m_pDB;
    ldb_auction_order_info row{};
    const ldb_order_key_a key{rec->dOrderNumber, 1, 0, 0};
    if (db == nullptr || db->ReadAuctionOrderTradeIndexA(key, &row, kMarketCO) != 0) return kNotFound;
    if (const Refusal refusal = RowRefusal(row, rec->nAction); refusal.id != 0) {
        Refuse(refusal.id, refusal.field);
        return refusal.code;
    }
    if (rec->nAction == kActionCancel && row.cFirstBodyByte == 'I') {
        Refuse(kIdsAuctionInitiator, kFieldAuctionInitiator);
        return kRefused;
    }
    if (refuseModification && rec->nAction == kActionModify && row.iBookType == kBookAuction) {
        Refuse(kIdsAuctionModification, kFieldAuctionModification);
        return kFound;
    }
    FillFromRow(row, rec, true);
    if (rec->nAction == kActionCancel) rec->lToken = TokenOfRow(row, Text(row.cSeries).c_str(), rec->iCALevel);
    char number[16];
    std::snprintf(number, sizeof number, "%d", row.iAuxKeyField);
    SetField(rec->cAuctionNumber, number);
    m_Order = *rec;
    Refuse(0, 0);
    return kFound;
}

int COrderFO::FetchFromSpreadBook(double orderNumber, int kind, MULTILEG_ORDER_REC* spread, int askHost) {
    CRazeVuroDB* db = gApp.m_pDB;
    ldb_spd_order_info row{};
    const ldb_spd_order_key key{orderNumber, 1, {}, 0};
    if (db != nullptr && db->ReadSpdOrderTradeIndexA(&key, &row, kMarketCO) == 0 && row.iBookType != kBookAuction) {
        if (const Refusal status = StatusRefusal(row.iOrderTradeStatus); status.id != 0) {
            Refuse(status.id, status.field);
            return kRefused;
        }
        if (spread != nullptr) FillFromSpreadRow(row, spread);
        Refuse(0, 0);
        return kFound;
    }
    if (gApp.m_bHostLookupBar != 0) return kNotInSpreadBookLocally;
    if (askHost != 0 && CoSession().m_nUserType == 0) {
        Refuse(kIdsNotInBook, kFieldNotFound);
        return kNotFound;
    }
    return AskHostForOrder(orderNumber, kind);
}

// ---- the operations of the order windows ----

int COrderFO::FetchOrderForAction(const char* orderNumber, ORDER_INFO* rec, MULTILEG_ORDER_REC* spread) {
    if (rec == nullptr) return kNotFound;
    rec->dOrderNumber = OrderNumberOf(orderNumber);
    int code = FetchFromOrderBook(rec);
    if (code == kFound) {
        m_OrigOrder = *rec;
        return IsStatusRefusal(m_nErrorId) ? m_nErrorId : kFound;
    }
    // An order refused for its broker is not looked for in the other books.
    if (code == kRefused) return code;
    code = FetchFromAuctionBook(rec);
    if (code == kFound)
        return IsStatusRefusal(m_nErrorId) || m_nErrorId == kIdsAuctionModification ? m_nErrorId : kFound;
    if (code == kRefused) return code;
    const int kind = rec->nAction == kActionModify ? 2 : rec->nAction == kActionCancel ? 1 : -1;
    code = FetchFromSpreadBook(rec->dOrderNumber, kind, spread, 1);
    return code == kFound ? kFoundInSpreadBook : code;
}

int COrderFO::FetchRegularOrder(const char* orderNumber, ORDER_INFO* rec) {
    if (rec == nullptr) return kNotFound;
    rec->dOrderNumber = OrderNumberOf(orderNumber);
    const int code = FetchFromOrderBook(rec);
    if (code == kNotFound) Refuse(kIdsNotInBook, kFieldNotFound);
    if (code != kFound) return code;
    m_OrigOrder = *rec;
    return IsStatusRefusal(m_nErrorId) ? m_nErrorId : 1;
}

int COrderFO::FetchAuctionOrder(const char* orderNumber, ORDER_INFO* rec) {
    if (rec == nullptr) return 0;
    rec->dOrderNumber = OrderNumberOf(orderNumber);
    const int code = FetchFromAuctionBook(rec);
    if (code == kNotFound) Refuse(kIdsNotInBook, kFieldNotFound);
    if (code != kFound || m_nErrorId != 0) return 0;
    m_OrigOrder = *rec;
    return 1;
}

int COrderFO::FetchAuctionOrderOrAskHost(const char* orderNumber, ORDER_INFO* rec) {
    if (rec == nullptr) return kNotFound;
    rec->dOrderNumber = OrderNumberOf(orderNumber);
    const int code = FetchFromAuctionBook(rec, false);
    if (code == kFound) return m_nErrorId == 0 ? kFoundInAuctionBook : 0;
    if (code != kNotFound) return code;
    if (CoSession().m_nUserType == 0) {
        Refuse(kIdsNotInBook, kFieldNotFound);
        return kNotFound;
    }
    // The inquiry of a cancellation (1720): asked 2, not asked 1.
    return AskHostForOrder(rec->dOrderNumber, 1) == kInquiryPosted ? 2 : 1;
}

bool COrderFO::FetchOrderByNumberText(const char* orderNumber, MULTILEG_ORDER_REC* spread) {
    return FetchFromSpreadBook(OrderNumberOf(orderNumber), 1, spread, 1) == kFound;
}

// Asks the host for an order held in no local book; the answer (1711 or 1721) refills the record
// through the host reply. 71 with "Retrieving...", or 103 when the inquiry could not be posted.
int COrderFO::AskHostForOrder(double orderNumber, int kind) {
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    if (helper != nullptr && helper->SendOrderInquiry(orderNumber, kind) == kInquiryPosted) {
        Refuse(kIdsRetrieving, kFieldAsked);
        return kInquiryPosted;
    }
    Refuse(kIdsCommunications, kFieldNotAsked);
    return kInquiryNotPosted;
}

// ---- a modification against the original order ----

int COrderFO::IsOrderUnchanged(const ORDER_INFO* next) {
    if (next == nullptr) return 0;
    const ORDER_INFO& was = m_OrigOrder;
    auto number = [](const auto& field) { return std::atol(Text(field).c_str()); };
    auto price = [](const auto& field) { return PriceTextToHundredths(Text(field)); };
    // Texts compared over the length of one of them, as the form fields are.
    auto sameOver = [](const char* a, const char* b, size_t n) { return std::strncmp(a, b, n) == 0; };
    const bool withoutAon = next->iTermsFlag != 1;
    const int16_t book = next->iBookType;
    if (book != was.iBookType) return 0;
    if (number(next->cQuantity) != number(was.cQuantity)) return 0;
    if (price(next->cPrice) != price(was.cPrice)) return 0;
    if ((book == kBookRegularLot || (book == kBookSpecialTerms && withoutAon)) &&
        number(next->cDisclosedVol) != number(was.cDisclosedVol))
        return 0;
    if (!sameOver(next->cOpBrokerId, was.cOpBrokerId, strnlen(was.cOpBrokerId, sizeof was.cOpBrokerId))) return 0;
    if ((book == kBookStopLoss || book == kBookMarketIfTouched || (book == kBookSpecialTerms && withoutAon)) &&
        number(next->cMinFillQty) != number(was.cMinFillQty))
        return 0;
    if (price(next->cTriggerPrice) != price(was.cTriggerPrice)) return 0;
    if (!sameOver(next->cGoodTillDate, was.cGoodTillDate, strnlen(next->cGoodTillDate, sizeof next->cGoodTillDate)))
        return 0;
    if (!sameOver(next->cGoodTillDays, was.cGoodTillDays, strnlen(next->cGoodTillDays, sizeof next->cGoodTillDays)))
        return 0;
    if (next->iValidity != was.iValidity) return 0;
    if (!sameOver(next->cParticipant, was.cParticipant, strnlen(next->cParticipant, sizeof next->cParticipant)))
        return 0;
    // Remarks still holding the form's caption, or none (the modification form empties and hides
    // the field), are no change, whatever the order had.
    const std::string remarks = Text(next->cOERemarks);
    if (!remarks.empty() && remarks != "REMARKS" && !sameOver(next->cOERemarks, was.cOERemarks, 25)) return 0;
    if (next->cOpenClose != was.cOpenClose) return 0;
    if (next->iProClient != was.iProClient) return 0;
    if (std::strncmp(next->cAccountNumber, was.cAccountNumber, sizeof was.cAccountNumber) != 0) return 0;
    if (next->iStopLossKind != was.iStopLossKind) return 0;
    if (next->iTermsFlag != was.iTermsFlag) return 0;
    if (next->cOrderKind != was.cOrderKind) return 0;
    if (next->cCoverUncover != was.cCoverUncover) return 0;
    if (next->iOrderTypeFlags != was.iOrderTypeFlags) return 0;
    return 1;
}
