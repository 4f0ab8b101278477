// The spread and multi-leg request (480 bytes): the first 316 bytes as the order request, with the
// first leg and the order's common fields, then the price difference at 316 and one 80-byte block
// for each of the second and third legs. The builder fills a zeroed buffer in host order; the
// spread sending turns the numbers, adds the self-trade prevention bit and the number, and posts.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ldb/fieldtext.h"
#include "orders/order.h"
#include "orders/orderrequestlayout.h"
#include "orders/othosthelperfo.h"
#include "orders/pricetext.h"
#include "session/appsession.h"

using ldbtext::BeginsWith;
using ldbtext::Text;

namespace orderrequest {

void PutHost16(uint8_t* msg, size_t at, int16_t value) { std::memcpy(msg + at, &value, sizeof value); }

void PutHost32(uint8_t* msg, size_t at, int32_t value) { std::memcpy(msg + at, &value, sizeof value); }

void PutFlagWord(uint8_t* msg, size_t at, uint16_t word) {
    msg[at] = static_cast<uint8_t>(word & 0xFF);
    msg[at + 1] = static_cast<uint8_t>(word >> 8);
}

void PutPadded(uint8_t* msg, size_t at, const std::string& text, size_t width) {
    std::memset(msg + at, ' ', width);
    std::memcpy(msg + at, text.data(), std::min(text.size(), width));
}

void PutContractBlock(uint8_t* msg, size_t at, const REQUEST_CONTRACT& c) {
    PutHost32(msg, at + kBlockToken, c.token);
    PutPadded(msg, at + kBlockInstrument, c.instrument, 6);
    PutPadded(msg, at + kBlockSymbol, c.symbol, 10);
    PutHost32(msg, at + kBlockExpiry, c.expiry);
    PutHost32(msg, at + kBlockStrike, c.strike);
    PutPadded(msg, at + kBlockOptionType, c.optionType, 2);
    PutHost16(msg, at + kBlockLevel, c.level);
    std::memset(msg + at + kBlockBlanks, ' ', 5);
}

void FillOrderRequestCommon(uint8_t* msg, int16_t code, int16_t length, const REQUEST_CONTRACT& first,
                            int16_t systemInfoWord, bool offlineSending) {
    const std::string two = (first.symbol + "  ").substr(0, 2);
    std::memcpy(msg + kSymbolChars, two.data(), 2);
    PutHost16(msg, kCode, code);
    PutHost16(msg, kLength, length);
    // The one field the sending does not turn: written in network order here.
    msg[kOfflineFlag] = 0;
    msg[kOfflineFlag + 1] = offlineSending ? 1 : 0;
    PutContractBlock(msg, kContractBlock, first);
    PutHost16(msg, kSystemInfoWord, systemInfoWord);
    msg[kRequestMark] = 'P';
    std::memset(msg + kTrailingBlanks, ' ', kOrderRequestLength - kTrailingBlanks);
}

}  // namespace orderrequest

namespace {

using namespace orderrequest;

// Leg blocks of the second and third legs, and the offsets within them.
constexpr size_t kLegBlock[3] = {0, 320, 400};
constexpr size_t kSpreadPrice = 316;
constexpr size_t kLegOrderType = 38;
constexpr size_t kLegBuySell = 40;
constexpr size_t kLegTotalVolumeRemaining = 50;
constexpr size_t kLegVolume = 54;
constexpr size_t kLegPrice = 62;
constexpr size_t kLegMinimumFill = 70;
constexpr size_t kLegFlags = 74;
constexpr size_t kLegOpenClose = 76;
constexpr size_t kLegOrderTypeBits = 77;
constexpr size_t kLegRequestMark = 78;
static_assert(kLegBlock[1] + kLegFlags == 394 && kLegBlock[2] + kLegFlags == 474);

// Flag bits of a leg (as in the order request).
constexpr uint16_t kFlagAon = 0x0001;
constexpr uint16_t kFlagIoc = 0x0002;
constexpr uint16_t kFlagDay = 0x0008;
constexpr uint16_t kFlagMarket = 0x0040;
constexpr uint16_t kFlagHost = 0x0100;
constexpr uint16_t kFlagCancel = 0x1000;

constexpr int32_t kActionNewOrder = 0;
constexpr int32_t kActionModifyOrder = 1;
constexpr int32_t kActionCancelOrder = 2;

// The code of an action and kind; 0 for none (nothing is built).
int16_t CodeOf(int32_t action, int32_t kind) {
    switch (action) {
    case kActionNewOrder:
        if (kind == 0 || kind == 1) return 2100;
        if (kind == 2) return 2102;
        if (kind == 3) return 2104;
        return 0;
    case kActionModifyOrder: return 2106;
    case kActionCancelOrder: return 2118;
    default: return 0;
    }
}

bool IsMarketLeg(const MULTI_LEG_ORDER_LEG& leg) { return IsMarketPriceText(Text(leg.Entry.cPrice)); }

REQUEST_CONTRACT ContractOf(const MULTI_LEG_ORDER_LEG& leg) {
    REQUEST_CONTRACT c;
    c.token = leg.lToken;
    c.instrument = Text(leg.Entry.cInstrumentName);
    c.symbol = Text(leg.Entry.cSymbol);
    c.expiry = leg.Entry.lExpiryDate;
    // A future without a strike goes as "XX" and -1.
    const bool future = leg.Entry.lStrikePrice == -1 && BeginsWith(leg.Entry.cInstrumentName, "FUT");
    c.optionType = future ? "XX" : Text(leg.Entry.cOptionType).substr(0, 2);
    c.strike = future ? -1 : leg.Entry.lStrikePrice;
    c.level = static_cast<int16_t>(leg.lCALevel);
    return c;
}

}  // namespace

int COTHostHelperFO::BuildSpreadOrderRequest(const MULTI_LEG_ORDER* order, uint8_t* msg) {
    if (order == nullptr || msg == nullptr) return -1;
    const MULTI_LEG_ORDER& o = *order;
    const int16_t code = CodeOf(o.lAction, o.lSpreadKind);
    if (code == 0) return -1;
    const CMarketSession& session = gApp.m_MarketSession[1];
    const MARKET_SHARED shared = session.GetShared();
    const bool spread = o.lSpreadKind == 0 || o.lSpreadKind == 1;
    const bool modify = o.lAction == kActionModifyOrder;
    const bool fetched = o.lAction == kActionModifyOrder || o.lAction == kActionCancelOrder;
    // The record's client mark 1 is a client; 0, and a stored order's 2, own account.
    const bool client = o.cClientMark == 1;
    const MULTI_LEG_ORDER_LEG* legs = o.Legs;

    FillOrderRequestCommon(msg, code, static_cast<int16_t>(kSpreadRequestLength), ContractOf(legs[0]),
                           session.SystemInfoWord(), OfflineSendingFlag().load() != 0);

    uint16_t flags = 0;
    if (o.iHostFlagMark == 1) flags |= kFlagHost;
    flags |= spread && o.lIocMark == 0 ? kFlagDay : kFlagIoc;
    if (o.lAonMark != 0) flags |= kFlagAon;
    if (o.lAction == kActionCancelOrder) flags |= kFlagCancel;
    const uint8_t orderTypeBits = spread && (o.iOrderFlagWord & 1) != 0 ? 0x02 : 0x00;

    // The first leg and the order.
    PutHost16(msg, kOrderType, IsMarketLeg(legs[0]) ? 2 : 0);
    if (fetched) {
        std::memcpy(msg + kOrderNumber, &o.dOrderNumber, sizeof o.dOrderNumber);
        PutHost32(msg, kVolumeFilledToday, o.lVolFilledToday);
        PutHost32(msg, kEntryDateTime, o.lEntryDateTime);
        PutHost32(msg, kLastModified, o.lLastModified);
        std::memcpy(msg + kHostEcho, o.lHostEcho, sizeof o.lHostEcho);
    }
    PutPadded(msg, kAccount, client ? Text(o.cAccount) : shared.strBrokerId, 10);
    PutHost16(msg, kBook, 1);
    PutHost16(msg, kBuySell, static_cast<int16_t>(legs[0].Entry.lBuySell));
    PutHost32(msg, kTotalVolumeRemaining, legs[0].Entry.lQuantity);
    PutHost32(msg, kVolume, legs[0].Entry.lQuantity);
    PutHost32(msg, kPrice, spread ? 0 : legs[0].lPrice);
    PutHost32(msg, kMinimumFill, o.lAonMark != 0 ? legs[0].Entry.lQuantity : 0);
    PutFlagWord(msg, kFlags, flags | (IsMarketLeg(legs[0]) ? kFlagMarket : 0));
    if (o.lTraderId != 0) {
        PutHost16(msg, kBranch, o.iBranchId);
        PutHost32(msg, kTrader, o.lTraderId);
    } else {
        PutHost16(msg, kBranch, shared.nBranchNumber);
        PutHost32(msg, kTrader, session.m_nUserId.Load());
    }
    PutPadded(msg, kBrokerId, shared.strBrokerId, 5);
    const std::string remarks = Text(o.cRemarks);
    PutPadded(msg, kRemarks, strcasecmp(remarks.c_str(), kNoRemarks) == 0 ? std::string() : remarks, 24);
    msg[kOpenClose] = 'O';
    PutPadded(msg, kParticipant, client ? Text(o.cParticipant) : shared.strBrokerId, 12);
    PutHost16(msg, kProClient, client ? 1 : 2);
    msg[kOrderTypeBits] = orderTypeBits;
    std::memset(msg + kPan, ' ', 10);
    if (o.cPan[0] != '\0') std::memcpy(msg + kPan, o.cPan, std::min<size_t>(strnlen(o.cPan, sizeof o.cPan), 10));
    if (o.lExtraValue != 0) PutHost32(msg, kExtraValue, o.lExtraValue);
    if (o.iExtraFlag != 0) PutHost16(msg, kExtraFlag, o.iExtraFlag);
    PutHost32(msg, kSpreadPrice, spread ? legs[0].lPrice : 0);

    // The second and third legs.
    for (int leg = 1; leg <= 2; ++leg) {
        const MULTI_LEG_ORDER_LEG& l = legs[leg];
        const size_t at = kLegBlock[leg];
        PutContractBlock(msg, at, ContractOf(l));
        PutHost16(msg, at + kLegOrderType, IsMarketLeg(l) ? 2 : 0);
        PutHost16(msg, at + kLegBuySell, static_cast<int16_t>(l.Entry.lBuySell));
        // A modification carries the first leg's quantity as the second leg's volume and no
        // other leg volume.
        const int32_t volume = modify ? (leg == 1 ? legs[0].Entry.lQuantity : 0) : l.Entry.lQuantity;
        PutHost32(msg, at + kLegTotalVolumeRemaining, modify ? 0 : l.Entry.lQuantity);
        PutHost32(msg, at + kLegVolume, volume);
        PutHost32(msg, at + kLegPrice, spread ? 0 : l.lPrice);
        PutHost32(msg, at + kLegMinimumFill, o.lAonMark != 0 ? volume : 0);
        PutFlagWord(msg, at + kLegFlags, flags | (IsMarketLeg(l) ? kFlagMarket : 0));
        msg[at + kLegOpenClose] = 'O';
        msg[at + kLegOrderTypeBits] = orderTypeBits;
        msg[at + kLegRequestMark] = 'P';
    }
    return 0;
}
