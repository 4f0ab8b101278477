// The spread and multi-leg request (480 bytes): the first 316 bytes as the order request, with the
// first leg and the order's common fields, then the price difference at 316 and one 80-byte block
// for each of the second and third legs. The builder fills a zeroed buffer in host order; the
// spread sending turns the numbers, adds the self-trade prevention bit and the number, and posts.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/wire.h"
#include "ldb/fieldtext.h"
#include "orders/order.h"
#include "orders/ordertext.h"
#include "orders/othosthelperfo.h"
#include "orders/pricetext.h"
#include "session/appsession.h"
#include "wire/orderrequest.h"

using ldbtext::BeginsWith;
using ldbtext::Text;
using ordertext::SameIgnoringCase;

namespace {

using namespace orderreq;

constexpr int kSpreadLength = 480;
constexpr int kSpreadPrice = 316;
// A contract block: token, instrument (6), symbol (10), expiry, strike, option type (2), level,
// five blanks: the first leg's at 54, the second and third legs' at the start of their blocks.
constexpr int kLegBlock[3] = {kToken, 320, 400};
constexpr int kBlockInstrument = kInstrument - kToken;
constexpr int kBlockSymbol = kSymbol - kToken;
constexpr int kBlockExpiry = kExpiry - kToken;
constexpr int kBlockStrike = kStrike - kToken;
constexpr int kBlockOptionType = kOptionType - kToken;
constexpr int kBlockLevel = kCALevel - kToken;
constexpr int kBlockBlanks = kCounterParty - kToken;
// The rest of the second and third legs' blocks.
constexpr int kLegOrderType = 38;
constexpr int kLegBuySell = 40;
constexpr int kLegVolumeLeft = 50;
constexpr int kLegVolume = 54;
constexpr int kLegPrice = 62;
constexpr int kLegMinFill = 70;
constexpr int kLegFlags = 74;
constexpr int kLegOpenClose = 76;
constexpr int kLegTypeBits = 77;
constexpr int kLegMarkP = 78;
static_assert(kLegBlock[1] + kLegFlags == 394 && kLegBlock[2] + kLegFlags == 474);

// The multi-leg window's order modes: 1 cancels the order (2106), 2 modifies it (2118), as the
// host's echoes of the two say.
constexpr int32_t kActionNewOrder = 0;
constexpr int32_t kActionCancelOrder = 1;
constexpr int32_t kActionModifyOrder = 2;

// The code of an action and kind; 0 for none (nothing is built).
int16_t CodeOf(int32_t action, int32_t kind) {
    switch (action) {
    case kActionNewOrder:
        if (kind == 0 || kind == 1) return 2100;
        if (kind == 2) return 2102;
        if (kind == 3) return 2104;
        return 0;
    case kActionCancelOrder: return 2106;
    case kActionModifyOrder: return 2118;
    default: return 0;
    }
}

bool IsMarketLeg(const MULTI_LEG_ORDER_LEG& leg) { return IsMarketPriceText(Text(leg.Entry.cPrice)); }

// A leg's contract block at at.
void PutContractBlock(uint8_t* msg, int at, const MULTI_LEG_ORDER_LEG& leg) {
    const MULTILEG_WINDOW_LEG& e = leg.Entry;
    PutHost32(msg, at, leg.lToken);
    PutBlankPadded(msg, at + kBlockInstrument, 6, e.cInstrumentName, sizeof e.cInstrumentName);
    PutBlankPadded(msg, at + kBlockSymbol, 10, e.cSymbol, sizeof e.cSymbol);
    PutHost32(msg, at + kBlockExpiry, e.lExpiryDate);
    // A future without a strike goes as "XX" and -1.
    const bool future = e.lStrikePrice == -1 && BeginsWith(e.cInstrumentName, "FUT");
    PutHost32(msg, at + kBlockStrike, future ? -1 : e.lStrikePrice);
    if (future)
        PutBlankPadded(msg, at + kBlockOptionType, 2, "XX", 3);
    else
        PutBlankPadded(msg, at + kBlockOptionType, 2, e.cOptionType, sizeof e.cOptionType);
    PutHost16(msg, at + kBlockLevel, static_cast<int16_t>(leg.lCALevel));
    std::memset(msg + at + kBlockBlanks, ' ', 5);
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

    WriteHeader(msg, code, kSpreadLength, legs[0].Entry.cSymbol, sizeof legs[0].Entry.cSymbol);
    // Byte 48 is the one number written in network order here (the sending does not turn it).
    WriteBE16(msg + kOfflineFlag, IsOfflineSending() ? 1 : 0);
    PutContractBlock(msg, kToken, legs[0]);

    uint16_t flags = 0;
    if (o.iHostFlagMark == 1) flags |= kFlagHostOrder;
    flags |= spread && o.lIocMark == 0 ? kFlagDay : kFlagIoc;
    if (o.lAonMark != 0) flags |= kFlagAllOrNone;
    if (modify) flags |= kFlagModify;
    const uint8_t typeBits = spread && (o.iOrderFlagWord & 1) != 0 ? kBitBookOrCancelA : 0;

    // The first leg and the order.
    PutHost16(msg, kOrderType, IsMarketLeg(legs[0]) ? 2 : 0);
    if (fetched) {
        PutHostDouble(msg, kOrderNumber, o.dOrderNumber);
        PutHost32(msg, kFilledToday, o.lVolFilledToday);
        PutHost32(msg, kEntryTime, o.lEntryDateTime);
        PutHost32(msg, kLastModified, o.lLastModified);
        std::memcpy(msg + kHostEcho, o.lHostEcho, sizeof o.lHostEcho);
    }
    const std::string account = client ? Text(o.cAccount) : shared.strBrokerId;
    PutBlankPadded(msg, kAccount, 10, account.c_str(), account.size());
    PutHost16(msg, kBook, 1);
    PutHost16(msg, kBuySell, static_cast<int16_t>(legs[0].Entry.lBuySell));
    PutHost32(msg, kVolumeLeft, legs[0].Entry.lQuantity);
    PutHost32(msg, kVolume, legs[0].Entry.lQuantity);
    PutHost32(msg, kPrice, spread ? 0 : legs[0].lPrice);
    PutHost32(msg, kMinFill, o.lAonMark != 0 ? legs[0].Entry.lQuantity : 0);
    PutFlags(msg, kFlags, flags | (IsMarketLeg(legs[0]) ? kFlagMarket : 0));
    if (o.lTraderId != 0) {
        PutHost16(msg, kBranch, o.iBranchId);
        PutHost32(msg, kTrader, o.lTraderId);
    } else {
        PutHost16(msg, kBranch, shared.nBranchNumber);
        PutHost32(msg, kTrader, session.m_nUserId.Load());
    }
    PutBlankPadded(msg, kBroker, 5, shared.strBrokerId.c_str(), shared.strBrokerId.size());
    const std::string remarks = Text(o.cRemarks);
    const bool noRemarks = SameIgnoringCase(remarks, kNoRemarks);
    PutBlankPadded(msg, kRemarks, 24, noRemarks ? "" : remarks.c_str(), noRemarks ? 0 : remarks.size());
    msg[kOpenClose] = 'O';
    const std::string participant = client ? Text(o.cParticipant) : shared.strBrokerId;
    PutBlankPadded(msg, kParticipant, 12, participant.c_str(), participant.size());
    PutHost16(msg, kProClient, client ? 1 : 2);
    PutHost16(msg, kSystemWord, session.SystemInfoWord());
    msg[kTypeBits] = typeBits;
    msg[kMarkP] = 'P';
    PutBlankPadded(msg, kPan, 10, o.cPan, sizeof o.cPan);
    if (o.lExtraValue != 0) PutHost32(msg, kExtraValue, o.lExtraValue);
    if (o.iExtraFlag != 0) PutHost16(msg, kExtraFlag, o.iExtraFlag);
    std::memset(msg + kTrailer, ' ', kTrailerWidth);
    PutHost32(msg, kSpreadPrice, spread ? legs[0].lPrice : 0);

    // The second and third legs.
    for (int leg = 1; leg <= 2; ++leg) {
        const MULTI_LEG_ORDER_LEG& l = legs[leg];
        const int at = kLegBlock[leg];
        PutContractBlock(msg, at, l);
        PutHost16(msg, at + kLegOrderType, IsMarketLeg(l) ? 2 : 0);
        PutHost16(msg, at + kLegBuySell, static_cast<int16_t>(l.Entry.lBuySell));
        // A modification carries the first leg's quantity as the second leg's volume and no
        // other leg volume.
        const int32_t volume = modify ? (leg == 1 ? legs[0].Entry.lQuantity : 0) : l.Entry.lQuantity;
        PutHost32(msg, at + kLegVolumeLeft, modify ? 0 : l.Entry.lQuantity);
        PutHost32(msg, at + kLegVolume, volume);
        PutHost32(msg, at + kLegPrice, spread ? 0 : l.lPrice);
        PutHost32(msg, at + kLegMinFill, o.lAonMark != 0 ? volume : 0);
        PutFlags(msg, at + kLegFlags, flags | (IsMarketLeg(l) ? kFlagMarket : 0));
        msg[at + kLegOpenClose] = 'O';
        msg[at + kLegTypeBits] = typeBits;
        msg[at + kLegMarkP] = 'P';
    }
    return 0;
}
