// The host's trade records turned into the local trade rows of the regular and auction books, and
// a trade's fill taken off the order row it fills. The message is the dispatch's copy (header in
// host order, body in wire order) and is only read here.
#include <algorithm>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "session/marketsession.h"
#include "net/fomessage_fields.h"
#include "orders/othosthelperfo.h"
#include "session/appsession.h"

namespace {

constexpr int16_t kMarketFO = 1;
constexpr int16_t kKindOrder = 1;
constexpr int16_t kKindTrade = 2;
constexpr int16_t kStatusEntered = 1;
constexpr int16_t kStatusModified = 2;
constexpr int16_t kStatusOpen = 3;
constexpr int16_t kStatusTraded = 4;

// Terms word bits (never turned by the host).
constexpr uint16_t kAllOrNone = 0x0001;
constexpr uint16_t kIoc = 0x0002;
constexpr uint16_t kGtc = 0x0004;
constexpr uint16_t kDay = 0x0008;
constexpr uint16_t kMarketIfTouched = 0x0010;

// Trade record fields.
namespace trade {
constexpr size_t kOrderNumber = 40;
constexpr size_t kBrokerId = 48;
constexpr size_t kUserId = 54;
constexpr size_t kAccount = 58;
constexpr size_t kSide = 68;
constexpr size_t kVolume = 70;
constexpr size_t kDisclosed = 74;
constexpr size_t kRemaining = 78;
constexpr size_t kDisclosedRemaining = 82;
constexpr size_t kPrice = 86;
constexpr size_t kFlags = 90;
constexpr size_t kGoodTill = 92;
constexpr size_t kFillNumber = 96;
constexpr size_t kFillQty = 100;
constexpr size_t kFillPrice = 104;
constexpr size_t kFilledToday = 108;
constexpr size_t kActivity = 112;
constexpr size_t kActivityTime = 114;
constexpr size_t kCounterOrder = 118;
constexpr size_t kCounterBroker = 126;
constexpr size_t kInstrument = 136;
constexpr size_t kSymbol = 142;
constexpr size_t kExpiry = 152;
constexpr size_t kStrike = 156;
constexpr size_t kOptionType = 160;
constexpr size_t kCALevel = 162;
constexpr size_t kOpenClose = 164;
constexpr size_t kBookDigit = 166;
constexpr size_t kParticipant = 182;
constexpr size_t kGiveUp = 208;
constexpr size_t kPan = 210;
constexpr size_t kHostReference = 236;
}  // namespace trade

// A text field into a row field one byte wider, trailing blanks cut.
template <size_t N>
void PutText(char (&to)[N], const uint8_t* msg, size_t at, size_t width) {
    std::memset(to, 0, N);
    std::memcpy(to, msg + at, std::min(width, N - 1));
    CUtility::TrimRight(to);
}

uint16_t Terms(const uint8_t* msg) { return static_cast<uint16_t>(msg[trade::kFlags] | (msg[trade::kFlags + 1] << 8)); }

char Duration(uint16_t terms) {
    if (terms & kDay) return '0';
    if (terms & kIoc) return '1';
    if (terms & kGtc) return '2';
    return '3';
}

bool IsAdministrator() { return gApp.m_MarketSession[kMarketFO].m_nUserType == kUserTypeAdmin; }

// The fields both books' rows take alike (bytes 0..291 share one layout).
template <typename Row>
void FillCommonFields(const uint8_t* msg, Row* row, int16_t code) {
    std::memset(row, 0, sizeof *row);
    std::strcpy(row->cSeries, "XX");
    row->lExpiryDate = -1;
    row->lStrikePrice = -1;
    std::strcpy(row->cOptionType, "XX");

    row->lDisclosedVol = WireI32(msg, trade::kDisclosed);
    row->lDisclosedVolRemaining = WireI32(msg, trade::kDisclosedRemaining);
    row->lTotalVolRemaining = WireI32(msg, trade::kRemaining);
    row->lVolume = WireI32(msg, trade::kVolume);
    row->lPrice = WireI32(msg, trade::kPrice);  // a trade row keeps the price as sent
    row->iBuySell = WireI16(msg, trade::kSide);
    PutText(row->cAccountNumber, msg, trade::kAccount, 10);
    row->lVolFilledToday = WireI32(msg, trade::kFilledToday);

    const uint16_t terms = Terms(msg);
    row->cTermsCharA = (terms & kAllOrNone) ? '1' : '\0';
    row->cTermsCharB = Duration(terms);
    row->iTermsFlag = (terms & kMarketIfTouched) ? 1 : 0;

    PutText(row->cBrokerId, msg, trade::kBrokerId, 5);
    row->iTraderNum = WireI32(msg, trade::kUserId);
    row->dOrderNumber = WireDouble(msg, trade::kOrderNumber);

    row->iBookType = static_cast<int16_t>(msg[trade::kBookDigit] - '0');
    row->iMarketType = CUtility::BookTypeToMarketType(row->iBookType);

    PutText(row->cInstrumentName, msg, trade::kInstrument, 6);
    PutText(row->cSymbol, msg, trade::kSymbol, 10);
    row->lStrikePrice = WireI32(msg, trade::kStrike);
    PutText(row->cOptionType, msg, trade::kOptionType, 2);
    row->iCALevel = WireI16(msg, trade::kCALevel);

    row->lFillNumber = WireI32(msg, trade::kFillNumber);
    row->lFillQty = WireI32(msg, trade::kFillQty);
    row->lFillPrice = WireI32(msg, trade::kFillPrice);
    row->lActivityTime = WireI32(msg, trade::kActivityTime);
    row->lLastModified = row->lActivityTime;

    row->cOpenClose = static_cast<char>(msg[trade::kOpenClose]);
    row->cExtraFlag = static_cast<char>(msg[trade::kGiveUp]);
    row->cCoverUncover = 'U';
    PutText(row->cParticipant, msg, trade::kParticipant, 12);
    PutText(row->cOpBrokerId, msg, trade::kCounterBroker, 5);
    if (code == 2282) std::strcpy(row->cActivity, "TC");
    else if (code == 2287) std::strcpy(row->cActivity, "TM");
    else PutText(row->cActivity, msg, trade::kActivity, 2);
    row->dOpOrderNumber = WireDouble(msg, trade::kCounterOrder);
    row->iUsrBranchNo = COTHostHelperFO::TradeBranch(msg);
}

// What the stored order (or, for 2287, the stored trade) adds to the trade row.
template <typename Row>
void TakeFromStored(const Row& stored, Row* row, int16_t code) {
    row->lFirstEntryTime = IsAdministrator() ? 0 : stored.lFirstEntryTime;
    row->iSettlementPeriod = stored.iSettlementPeriod;
    row->iProClient = stored.iProClient;
    std::memcpy(row->cOERemarks, stored.cOERemarks, sizeof row->cOERemarks);
    row->lTriggerPrice = stored.lTriggerPrice;
    row->cFirstBodyByte = stored.cFirstBodyByte;
    if (code != 2222) row->lActivityTime = stored.lActivityTime;
}

ldb_order_key_a StoredKey(const uint8_t* msg, int16_t code) {
    ldb_order_key_a key{};
    key.dOrderNumber = WireDouble(msg, trade::kOrderNumber);
    key.iLatestStatus = kKindOrder;
    if (code == 2287) {
        key.iLatestStatus = kKindTrade;
        key.lActivityTime = WireI32(msg, trade::kActivityTime);
        key.lFillNumber = WireI32(msg, trade::kFillNumber);
    }
    return key;
}

// The disclosed remainder refilled after it ran out: to the remaining quantity when less is left
// than the disclosed volume (which then shrinks with it), else to the disclosed volume.
template <typename Row>
void RefillDisclosed(Row* order) {
    if (order->lTotalVolRemaining < order->lDisclosedVol) {
        order->lDisclosedVol = order->lTotalVolRemaining;
        order->lDisclosedVolRemaining = order->lTotalVolRemaining;
    } else {
        order->lDisclosedVolRemaining = order->lDisclosedVol;
    }
}

// The fill taken off the order; false (nothing changed) for an order no longer open (cancelled,
// refused, fully traded) or a fill larger than an undisclosed order's remaining quantity.
template <typename Row>
bool TakeFill(int32_t fill, int32_t activityTime, Row* order, bool lowerDisclosed) {
    const int16_t state = order->iOrderTradeStatus;
    if (state != kStatusEntered && state != kStatusModified && state != kStatusOpen) return false;
    if (order->lDisclosedVol == 0 && fill > order->lTotalVolRemaining) return false;
    order->lLastModified = activityTime;
    order->lVolFilledToday += fill;
    if (order->lDisclosedVol == 0) {
        order->lTotalVolRemaining -= fill;
        if (order->lMinFillQty > order->lTotalVolRemaining) order->lMinFillQty = order->lTotalVolRemaining;
    } else {
        order->lTotalVolRemaining -= fill;
        order->lDisclosedVolRemaining -= fill;
        if (order->lDisclosedVolRemaining <= 0) RefillDisclosed(order);
        if (lowerDisclosed && order->lDisclosedVol > order->lTotalVolRemaining)
            order->lDisclosedVol = order->lTotalVolRemaining;
        if (order->lMinFillQty > 0 && order->cTermsCharA == '0') {
            if (order->lMinFillQty > order->lTotalVolRemaining) {
                order->lMinFillQty = order->lTotalVolRemaining;
                order->lDisclosedVol = order->lTotalVolRemaining;
                order->lDisclosedVolRemaining = order->lTotalVolRemaining;
            } else if (order->lMinFillQty > order->lDisclosedVolRemaining) {
                RefillDisclosed(order);
            }
        }
    }
    order->iOrderTradeStatus = order->lTotalVolRemaining > 0 ? kStatusOpen : kStatusTraded;
    order->iLatestStatus = kKindOrder;
    order->cTradedOrder = '1';
    return true;
}

}  // namespace

int16_t COTHostHelperFO::TradeBranch(const uint8_t* msg) {
    if (!IsAdministrator()) return gApp.m_MarketSession[kMarketFO].GetShared().nBranchNumber;
    int16_t bytes[7];
    for (int i = 0; i < 7; ++i) bytes[i] = msg[30 + i];
    return DecodeBranchBytes(bytes, 6);
}

void COTHostHelperFO::ConvertTradeRecord(const uint8_t* msg, ldb_order_info* row) {
    const int16_t code = HostI16(msg, 10);
    FillCommonFields(msg, row, code);
    row->lExpiryDate = WireI32(msg, trade::kExpiry);
    row->lGoodTillDate = WireI32(msg, trade::kGoodTill);
    std::memcpy(row->cPAN, msg + trade::kPan, 10);  // blanks kept
    const uint64_t reference = ReadBE64(msg + trade::kHostReference);
    std::memcpy(row->lHostStamp, &reference, sizeof reference);

    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return;
    const ldb_order_key_a key = StoredKey(msg, code);
    ldb_order_info stored{};
    const int read = code == 2287 ? db->ReadTrdInfoLE(key, &stored, kMarketFO)
                                  : db->ReadOrderTradeIndexA(key, &stored, kMarketFO);
    if (read == LDB_OK) {
        TakeFromStored(stored, row, code);
        return;
    }
    if (code == 2287) return;
    // A leg of a spread order: the spread row stands in for the order (it has no trigger price and
    // no participant type).
    ldb_spd_order_key spreadKey{};
    spreadKey.dOrderNumber = key.dOrderNumber;
    spreadKey.iLatestStatus = kKindOrder;
    ldb_spd_order_info spread{};
    if (db->ReadSpdOrderTradeIndexA(&spreadKey, &spread, kMarketFO) != LDB_OK) return;
    row->lFirstEntryTime = IsAdministrator() ? 0 : spread.lLastModified;
    row->iSettlementPeriod = spread.iSettlementPeriod;
    row->iProClient = spread.iProClient;
    std::memset(row->cOERemarks, 0, sizeof row->cOERemarks);
    std::memcpy(row->cOERemarks, spread.cRemarks, sizeof spread.cRemarks);
}

void COTHostHelperFO::ConvertAuctionTradeRecord(const uint8_t* msg, ldb_auction_order_info* row) {
    const int16_t code = HostI16(msg, 10);
    FillCommonFields(msg, row, code);
    std::strcpy(row->cSeries, "GS");
    row->iAuxKeyField = static_cast<int16_t>(WireI32(msg, trade::kGoodTill) & 0xFFFF);

    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return;
    const ldb_order_key_a key = StoredKey(msg, code);
    ldb_auction_order_info stored{};
    const int read = code == 2287 ? db->ReadAuctionTrdInfoLE(key, &stored, kMarketFO)
                                  : db->ReadAuctionOrderTradeIndexA(key, &stored, kMarketFO);
    if (read == LDB_OK) TakeFromStored(stored, row, code);
}

int COTHostHelperFO::ApplyFillToOrderRow(const ldb_order_info& trade, ldb_order_info* order) {
    if (!TakeFill(trade.lFillQty, trade.lActivityTime, order, true)) return kRowNotStored;
    std::memcpy(order->lHostStamp, trade.lHostStamp, sizeof order->lHostStamp);
    CRazeVuroDB* db = gApp.m_pDB;
    return db != nullptr ? db->AddOrdConOutLDB(order, kMarketFO, 0) : kRowNotStored;
}

int COTHostHelperFO::ApplyAuctionFillToOrderRow(ldb_auction_order_info* trade, ldb_auction_order_info* order) {
    if (!TakeFill(trade->lFillQty, trade->lActivityTime, order, false)) return kRowNotStored;
    trade->iAuxKeyField = order->iAuxKeyField;
    CRazeVuroDB* db = gApp.m_pDB;
    return db != nullptr ? db->AddAuctionOrdConOutLDB(order, kMarketFO, 0) : kRowNotStored;
}
