// The order status records: the cell texts, the local reads, request 1030 and its answer 1031,
// and the spread legs' trade quantities.
#include "orderstatus/orderstatus.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/lookupkeys.h"
#include "ldb/razevurodb.h"
#include "net/netmessages.h"
#include "session/appsession.h"

namespace {

namespace osw = order_status_wire;

// Values of iOrderTradeStatus that mark what has happened to an order.
constexpr int16_t kOsRecordModified = 2;
constexpr int16_t kOsRecordCancelled = 5;
constexpr int16_t kOsRecordRejected = 6;

// Record fields have a fixed width and may lack a terminating zero, so reading stops at the width.
std::string OsFixedText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

std::string OsTrimmed(const char* field, size_t width) {
    std::string text = OsFixedText(field, width);
    CUtility::TrimRightString(text);
    return text;
}

// The bound is 100 bytes with the terminating zero, whatever buffer the caller passes, so the text
// functions here expect a buffer of that size.
void OsPut(char* text, const char* value) { std::snprintf(text, 100, "%s", value); }

// The kinds listed as fills by LoadTradeActivities. Kind 13, a cancelled trade, is kept apart
// because the walk must pass over it and not end there.
bool OsIsTradeKind(int16_t kind) { return kind == 11 || kind == 12 || kind == 17 || kind == 18; }
constexpr int16_t kOsTradeCancelledKind = 13;

// Numbers in the host's message body are big-endian; both readers take a byte offset and do not
// check it, so the length must be tested beforehand.
int32_t OsBe32(const uint8_t* m, size_t at) { return static_cast<int32_t>(ReadBE32(m + at)); }
int16_t OsBe16(const uint8_t* m, size_t at) { return static_cast<int16_t>(ReadBE16(m + at)); }

// Instrument, symbol, expiry, strike and option type from one record into another.
template <class To, class From>
void OsCopyContract(To& to, const From& from) {
    // The sizes are those of the target, so the source fields must be at least as wide.
    std::memcpy(to.cInstrumentName, from.cInstrumentName, sizeof to.cInstrumentName);
    std::memcpy(to.cSymbol, from.cSymbol, sizeof to.cSymbol);
    to.lExpiryDate = from.lExpiryDate;
    to.lStrikePrice = from.lStrikePrice;
    std::memcpy(to.cOptionType, from.cOptionType, sizeof to.cOptionType);
}

// The activity-log key of a row: where a backward walk goes on from.
ldb_order_key_activity OsActivityKey(const ldb_order_info& r) {
    // Built from the row last read, so that handing it back to GetLTOrder continues from that row
    // and does not start again at the first one.
    ldb_order_key_activity key{};
    OsCopyContract(key, r);
    std::memcpy(key.cSeries, r.cSeries, sizeof key.cSeries);
    key.iCALevel = r.iCALevel;
    key.iMarketType = r.iMarketType;
    key.dOrderNumber = r.dOrderNumber;
    key.lLastModified = r.lLastModified;
    key.iOrderTradeStatus = r.iOrderTradeStatus;
    key.lFillNumber = r.lFillNumber;
    return key;
}

// The "CO" market session's broker id, trailing blanks cut.
std::string OsOwnBroker() {
    // Empty when there is no session. The id is cut to five characters before the blanks go, as
    // the host's field is five wide: "AB   " becomes "AB".
    std::string id = SessionExists() ? gApp.m_MarketSession[1].GetShared().strBrokerId : std::string();
    id = id.substr(0, 5);
    CUtility::TrimRightString(id);
    return id;
}

}  // namespace

// ---- COrderStatus ----

int COrderStatus::SymbolPrecision(const char* symbol, size_t width) {
    // Two decimals are the fallback, both without a session and when the lookup gives a negative
    // result.
    if (!SessionExists()) return 2;
    const int p = gApp.m_Utility.GetSymbolPrecision(OsFixedText(symbol, width));
    return p >= 0 ? p : 2;
}

// A logon type of 1 or 2 takes precedence over the session's user type. An unknown market or a
// missing session gives 0, and the range is tested before the session array is indexed.
int16_t COrderStatus::SessionUserType(int market) {
    if (!SessionExists() || market < 0 || market > 1) return 0;
    const CMarketSession& s = gApp.m_MarketSession[static_cast<size_t>(market)];
    return s.m_nLogonType == 1 || s.m_nLogonType == 2 ? static_cast<int16_t>(s.m_nLogonType) : s.m_nUserType;
}

void COrderStatus::SetStatusRecord(const ORDER_STATUS_RECORD& record) { m_Record = record; }

// Looks up the precision anew each time, since the record may have been replaced by one with
// another symbol.
void COrderStatus::FormatPriceOf(int32_t price, char* text) {
    m_nPrecision = SymbolPrecision(m_Record.row.cSymbol, sizeof m_Record.row.cSymbol);
    CUtility::FormatPriceField(price, text, m_nPrecision, m_Record.nMarketIndex);
}

void COrderStatus::GetStrikePriceText(char* text) {
    m_nPrecision = SymbolPrecision(m_Record.row.cSymbol, sizeof m_Record.row.cSymbol);
    std::string format;
    BuildFloatFormat(format, -1, m_nPrecision, TRUE);
    // The strike is held in hundredths: 125050 is passed on as 1250.5 and printed with the
    // symbol's precision.
    std::snprintf(text, 100, format.c_str(), m_Record.row.lStrikePrice / 100.0);
}

// Order numbers are whole numbers held in a double, so no decimals are printed; short ones are
// padded with blanks on the left to 16 characters.
void COrderStatus::GetOrderNumberText(char* text) { std::snprintf(text, 100, "%16.0f", m_Record.row.dOrderNumber); }

void COrderStatus::GetBuySellText(char* text) { OsPut(text, m_Record.row.iBuySell == 1 ? "Buy" : "Sell"); }

void COrderStatus::GetOpenCloseText(char* text) {
    const char c = m_Record.row.cOpenClose;
    OsPut(text, c == 'O' ? "OPEN" : c == 'C' ? "CLOSE" : "");
}

void COrderStatus::GetOrderPriceText(char* text) {
    const ldb_order_info& r = m_Record.row;
    m_nPrecision = SymbolPrecision(r.cSymbol, sizeof r.cSymbol);
    // A buy's price is held with its sign reversed, so -12500 shows as 12500. INT32_MIN is left
    // alone because its negation would overflow. The ATO test uses the turned value, so a buy held
    // as -INT32_MAX also reads "ATO".
    const int32_t price = r.iBuySell == 1 && r.lPrice != INT32_MIN ? -r.lPrice : r.lPrice;
    if (r.cTermsCharC == '1' || price == INT32_MAX) OsPut(text, "ATO");
    else if (r.cTermsCharC == '2') OsPut(text, "Market");
    else FormatPriceOf(price, text);
}

void COrderStatus::GetDisclosedQtyText(char* text) {
    if (m_Record.row.lDisclosedVol != 0) CUtility::FormatAmountInt(m_Record.row.lDisclosedVol, text);
}

void COrderStatus::GetOrderTermsText(char* text) {
    // All-or-none is tested first, so an order that also has a minimum fill shows "AON" alone.
    OsPut(text, m_Record.row.cTermsCharA == '1' ? "AON" : m_Record.row.lMinFillQty != 0 ? "MF" : "");
}

void COrderStatus::GetMinFillQtyText(char* text) {
    if (m_Record.row.lMinFillQty != 0) CUtility::FormatAmountInt(m_Record.row.lMinFillQty, text);
    else text[0] = '\0';
}

void COrderStatus::GetTriggerPriceText(char* text) {
    const ldb_order_info& r = m_Record.row;
    if (r.lTriggerPrice == 0) {
        text[0] = '\0';
        return;
    }
    // Follows the same sign rule as the order price, with the same guard against overflow.
    FormatPriceOf(r.iBuySell == 1 && r.lTriggerPrice != INT32_MIN ? -r.lTriggerPrice : r.lTriggerPrice, text);
}

void COrderStatus::GetValidityText(char* text) {
    switch (m_Record.row.cTermsCharB) {
    case '0': OsPut(text, "DAY"); break;
    case '1': OsPut(text, "IOC"); break;
    case '2': OsPut(text, "GTC"); break;
    // Whatever is not '0', '1' or '2' counts as good till date, including the zero left in an
    // answer that carries no duration flag.
    default: OsPut(text, "GTD"); break;
    }
}

void COrderStatus::GetGoodTillDateText(char* text) {
    const char v = m_Record.row.cTermsCharB;
    // These three durations have no date, and the function returns without writing to the buffer.
    if (v == '0' || v == '1' || v == '2') return;
    char date[16] = {};
    CUtility::FormatDateTime(m_Record.row.lGoodTillDate, date, nullptr);
    OsPut(text, date);
}

void COrderStatus::GetQtyTradedTodayText(char* text) { CUtility::FormatAmountInt(m_Record.row.lVolFilledToday, text); }

void COrderStatus::GetOutstandingBalanceText(char* text) {
    // A cancelled order has nothing outstanding, even if its row still carries a remaining volume.
    CUtility::FormatAmountInt(m_Record.row.iOrderTradeStatus == kOsRecordCancelled ? 0 : m_Record.row.lTotalVolRemaining,
                              text);
}

int COrderStatus::ReadSpreadOrderRow(double orderNumber, int market, SPREAD_STATUS_RECORD* record) {
    if (record == nullptr || !SessionExists() || gApp.m_pDB == nullptr) return 0;
    ldb_spd_order_key key{};
    key.dOrderNumber = orderNumber;
    // Asks for the row that has the latest status, as an order can have several rows under its
    // number.
    key.iLatestStatus = 1;
    ldb_spd_order_info row{};
    if (gApp.m_pDB->GetOrderInfo_SPD(key, &row, static_cast<int16_t>(market)) != 0) return 0;
    // The caller's record is written after a successful read, so a failed one leaves it as it was.
    // Just the row is replaced; its other fields are the caller's to set.
    record->row = row;
    return 1;
}

int COrderStatus::ReadOrderRow(double orderNumber, int market, ORDER_STATUS_RECORD* record) {
    if (record == nullptr || !SessionExists() || gApp.m_pDB == nullptr) return 0;
    // The second key value is 1 here, while the trade walk in LoadTradeActivities starts from 2.
    const ldb_order_key_a key{orderNumber, 1, 0, 0};
    ldb_order_info row{};
    if (gApp.m_pDB->GetOrderInfo(key, &row, static_cast<int16_t>(market)) != 0) return 0;
    record->row = row;
    return 1;
}

void COrderStatus::GetPriceText(int32_t price, char* text) { FormatPriceOf(price, text); }

void COrderStatus::GetColOrderTypeText(char* text) const {
    OsPut(text, CUtility::GetBocColText(m_Record.row.iAddlFlags, " ").c_str());
}

// ---- COrderStatusFO ----

void COrderStatusFO::GetProClientText(char* text) {
    const ldb_order_info& r = m_Record.row;
    // Decides in three steps. Type 1 is a client. An order of another broker is "PRO". For an own
    // order the account decides: with own id "AB12", account "AB12" gives "PRO" and account "C77"
    // gives "CLI".
    const std::string own = OsOwnBroker();
    const bool ownOrder = OsTrimmed(r.cBrokerId, 5) == own;
    if (r.iProClient == 1) OsPut(text, "CLI");
    else if (!ownOrder) OsPut(text, "PRO");
    else OsPut(text, OsTrimmed(r.cAccountNumber, 10) == own ? "PRO" : "CLI");
}

void COrderStatusFO::GetIndicatorTexts(char* mod, char* cxl, char* trd, char* rej) {
    // The four buffers must exist, as they are cleared without a test. The trade mark stays empty
    // here; LoadTradeActivities sets it.
    mod[0] = cxl[0] = trd[0] = rej[0] = '\0';
    const int16_t kind = m_Record.row.iOrderTradeStatus;
    // A row that is itself a modification needs no lookup. For other rows the database fills the
    // marks from the order's history, and a null pointer skips the first mark.
    if (kind == kOsRecordModified) OsPut(mod, "MOD");
    else if (SessionExists() && gApp.m_pDB != nullptr)
        gApp.m_pDB->GetOSInd(m_Record.row.dOrderNumber, nullptr, mod, cxl, 0, rej, 1);
    // Set after the lookup, so the row's own status shows whatever the database returned.
    if (kind == kOsRecordCancelled) OsPut(cxl, "CXL");
    if (kind == kOsRecordRejected) OsPut(rej, "REJ");
}

void COrderStatusFO::LoadTradeActivities(std::vector<ORDER_STATUS_ACTIVITY_REC>& activities, char* trd) {
    trd[0] = '\0';
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    const double number = m_Record.row.dOrderNumber;
    // Zero time and fill number put the key ahead of the order's trades, so the first read gives
    // the first of them. Each row's time and fill number then move the key on.
    ldb_order_key_a key{number, 2, 0, 0};
    ldb_order_info row{};
    bool collected = false;
    bool tradedFlag = false;
    while (gApp.m_pDB->GetGTOrder(key, &row, 1) == 0) {
        tradedFlag = row.cTradedOrder != '\0';
        if (row.dOrderNumber != number) break;
        // A cancelled trade keeps its trade's place in the key: it is passed over, not shown, and
        // the order's later trades still follow it.
        if (row.iOrderTradeStatus == kOsTradeCancelledKind) {
            // The key must advance before the loop continues, or the next read would return this
            // same row again without end.
            key.lActivityTime = row.lActivityTime;
            key.lFillNumber = row.lFillNumber;
            continue;
        }
        // The first row of another kind ends the list.
        if (!OsIsTradeKind(row.iOrderTradeStatus)) break;
        ORDER_STATUS_ACTIVITY_REC a{};
        a.lFillNumber = row.lFillNumber;
        a.lFillQty = row.lFillQty;
        a.lFillPrice = row.lFillPrice;
        a.lActivityTime = row.lActivityTime;
        std::memcpy(a.cText, row.cOpBrokerId, 4);
        activities.push_back(a);
        collected = true;
        key.lActivityTime = row.lActivityTime;
        key.lFillNumber = row.lFillNumber;
    }
    // The mark stands in for details that could not be listed: it appears when no trade was
    // collected though the row read says the order traded.
    if (!collected && tradedFlag) OsPut(trd, "TRD");
}

int COrderStatusFO::CanRequestStatus(int market, UINT* errorId) {
    // The market range is tested before the session array is indexed. The error id is written on
    // refusal alone, and a null pointer is accepted.
    if (SessionExists() && market >= 0 && market <= 1 && gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() != 0)
        return 1;
    if (errorId != nullptr) *errorId = kOrderStatusLogIntoCo;
    return 0;
}

std::vector<uint8_t> COrderStatusFO::BuildStatusRequest(double orderNumber, char kind) {
    // Starts as zeros, so fields not set below and the unused end of a short broker id go out as
    // zero bytes.
    std::vector<uint8_t> m(osw::kRequestLength, 0);
    m[8] = ' ';
    m[9] = ' ';
    const int16_t code = TC_ORDER_STATUS_REQ;
    const int16_t length = static_cast<int16_t>(osw::kRequestLength);
    // Code and length go into the header in the machine's own byte order, unlike the body, whose
    // numbers are written big-endian.
    std::memcpy(m.data() + 10, &code, 2);
    std::memcpy(m.data() + 38, &length, 2);
    if (SessionExists()) {
        const CMarketSession& s = gApp.m_MarketSession[1];
        WriteBE16(m.data() + osw::kUserType, static_cast<uint16_t>(SessionUserType(1)));
        const std::string broker = s.GetShared().strBrokerId;
        // At most five bytes are copied, so a longer id cannot run into the next field.
        std::memcpy(m.data() + osw::kBrokerId, broker.data(), std::min<size_t>(broker.size(), 5));
        // The host's format has the user id in 16 bits.
        WriteBE16(m.data() + osw::kUserId, static_cast<uint16_t>(s.m_nUserId.Load()));
    }
    // The order number travels as the eight bytes of its double, high half first: 1.0 is sent as
    // 3FF00000 followed by 00000000.
    const uint64_t bits = std::bit_cast<uint64_t>(orderNumber);
    WriteBE32(m.data() + osw::kOrderNumber, static_cast<uint32_t>(bits >> 32));
    WriteBE32(m.data() + osw::kOrderNumber + 4, static_cast<uint32_t>(bits));
    m[osw::kRequestKind] = static_cast<uint8_t>(kind);
    return m;
}

int COrderStatusFO::SendStatusRequest(std::vector<ORDER_STATUS_ACTIVITY_REC>&, double orderNumber, char kind) {
    if (!SessionExists()) return 0;
    const std::vector<uint8_t> m = BuildStatusRequest(orderNumber, kind);
    // A result of 1 means the message was posted to the channel window, not that the host has
    // answered.
    return gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(1), WM_SEND_TO_HOST, 0, m.data(),
                                       static_cast<WORD>(m.size()))
               ? 1
               : 0;
}

int COrderStatusFO::AnswerTradeCount(const uint8_t* msg, size_t length) {
    // The fixed part must be there before the count in it can be read. A negative count is refused
    // before it is turned into a size, where it would become huge. The result -1 is distinct from
    // 0, a valid answer without trades.
    if (msg == nullptr || length < osw::kFirstTrade) return -1;
    const int n = OsBe16(msg, osw::kTradeCount);
    if (n < 0 || length < osw::kFirstTrade + osw::kTradeLength * static_cast<size_t>(n)) return -1;
    return n;
}

int COrderStatusFO::CheckStatusAnswer(const uint8_t* msg, size_t length) {
    if (msg == nullptr || length < sizeof(HOST_MSG_HEADER)) return -1;
    HOST_MSG_HEADER header{};
    std::memcpy(&header, msg, sizeof header);
    // Gives 0 for a host error, -1 for an unusable message and 1 for a stored record. The error is
    // tested before the trade part, so an error answer too short to hold trades is still reported
    // as one.
    if (header.nErrorCode != 0) return 0;
    if (AnswerTradeCount(msg, length) < 0) {
        CUtility::LogApplicationError("Order status answer dropped: " + std::to_string(length) +
                                      " bytes are fewer than its trades need");
        return -1;
    }
    // Built apart and stored at the end, so a refused answer leaves the previous record in place.
    ORDER_STATUS_RECORD record{};
    record.nUserType = SessionUserType(1);
    record.nMarketIndex = 1;
    ldb_order_info& r = record.row;
    r.iBookType = OsBe16(msg, osw::kBookType);
    const int32_t token = OsBe32(msg, osw::kToken);
    ldb_security_info sec{};
    // The answer names the contract by token. If the lookup fails the contract fields stay empty,
    // but the order's other values are still taken.
    if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->GetSecInfo(token, &sec) == 0) {
        OsCopyContract(r, sec);
        std::memcpy(r.cSeries, sec.cSeries, sizeof r.cSeries);
    }
    r.lPrice = OsBe32(msg, osw::kPrice);
    r.lTriggerPrice = OsBe32(msg, osw::kTrigger);
    r.lMinFillQty = OsBe32(msg, osw::kMinFill);
    r.lGoodTillDate = OsBe32(msg, osw::kGoodTill);
    r.lVolFilledToday = OsBe32(msg, osw::kFilledToday);
    const uint8_t flags = msg[osw::kTermsFlags];
    if (flags & osw::kBitAllOrNone) r.cTermsCharA = '1';
    // One duration is taken, in this order, if several bits are set. With none of them the field
    // stays zero, which GetValidityText shows as "GTD".
    if (flags & osw::kBitIoc) r.cTermsCharB = '1';
    else if (flags & osw::kBitDay) r.cTermsCharB = '0';
    else if (flags & osw::kBitGtc) r.cTermsCharB = '2';
    if (flags & osw::kBitBookFlag) r.iTermsFlag = 1;
    // The side comes as a digit character: '1' becomes 1. Anything that is not a digit becomes 0.
    r.iBuySell = static_cast<int16_t>(msg[osw::kSide] >= '0' && msg[osw::kSide] <= '9' ? msg[osw::kSide] - '0' : 0);
    r.cOpenClose = static_cast<char>(msg[osw::kOpenClose]);
    std::memcpy(r.cAccountNumber, msg + osw::kAccount, 10);
    r.lDisclosedVol = OsBe32(msg, osw::kCarriedValue);
    r.lVolume = OsBe32(msg, osw::kVolume);
    r.lTotalVolRemaining = OsBe32(msg, osw::kRemaining);
    r.iProClient = OsBe16(msg, osw::kProClient);
    std::memcpy(r.cParticipant, msg + osw::kParticipant, 12);
    r.cCoverUncover = ' ';
    // The host answers only for the member's own orders, and its answer names no member: without
    // the member's id every order would read as another member's in the pro/client text.
    const std::string own = OsOwnBroker();
    // One byte is held back so that the zeroed field keeps its terminator.
    std::memcpy(r.cBrokerId, own.data(), std::min(own.size(), sizeof r.cBrokerId - 1));
    m_Record = record;
    return 1;
}

void COrderStatusFO::AddAnswerActivities(const uint8_t* msg, size_t length,
                                         std::vector<ORDER_STATUS_ACTIVITY_REC>& activities) {
    // A malformed message gives -1, so the loop does not run and nothing is added. Otherwise the
    // trades are appended behind those already in the list.
    const int n = AnswerTradeCount(msg, length);
    for (int i = 0; i < n; ++i) {
        // Trades follow each other at a fixed stride from kFirstTrade. The count was checked
        // against the length, so the reads below stay inside the message.
        const uint8_t* t = msg + osw::kFirstTrade + osw::kTradeLength * static_cast<size_t>(i);
        ORDER_STATUS_ACTIVITY_REC a{};
        a.lFillNumber = OsBe32(t, 0);
        a.lFillQty = OsBe32(t, 4);
        a.lFillPrice = OsBe32(t, 8);
        std::memcpy(a.cContinuation, t + 12, 8);
        a.lActivityTime = OsBe32(t, 20);
        std::memcpy(a.cText, t + 24, 5);
        activities.push_back(a);
    }
}

// ---- CMultiLegOrderStatus ----

int CMultiLegOrderStatus::CanRequestStatus(int market, UINT* errorId) {
    // Uses the same session test as the single orders, through a temporary object, so both kinds
    // are refused under the same conditions.
    COrderStatusFO fo;
    return fo.CanRequestStatus(market, errorId);
}

void CMultiLegOrderStatus::LoadLegTrades(std::vector<LEG_TRD>& legs, ldb_spd_order_info& row) {
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    const ldb_order_key_a key{row.dOrderNumber, 2, 0, 0};
    // Names the row that FillLegQuantities may write to while the scan runs. It is cleared
    // afterwards, so a later call cannot write through a pointer to a row that no longer exists.
    m_pScanned = &row;
    gApp.m_pDB->GetSpdTradeData(legs, &row, key, this, 1);
    m_pScanned = nullptr;
}

int CMultiLegOrderStatus::TradeMatchesLeg(int leg, const ldb_order_info& t, const ldb_spd_order_info& order,
                                          int mode) const {
    // Legs count from 0. Mode 1 compares instrument, symbol, expiry and side; mode 0 also needs
    // the option type, strike and iCALevel to match. Any other mode matches nothing.
    const SPD_LEG l = GetSpreadLeg(order, leg);
    const bool common = std::strncmp(t.cInstrumentName, l.cInstrumentName, sizeof l.cInstrumentName) == 0 &&
                        std::strncmp(t.cSymbol, l.cSymbol, sizeof l.cSymbol) == 0 &&
                        t.lExpiryDate == l.lExpiryDate && t.iBuySell == l.iBuySell;
    if (mode == 1) return common ? 1 : 0;
    if (mode != 0) return 0;
    return common && std::strncmp(t.cOptionType, l.cOptionType, sizeof l.cOptionType) == 0 &&
                   t.lStrikePrice == l.lStrikePrice && t.iCALevel == l.iCALevel
               ? 1
               : 0;
}

int CMultiLegOrderStatus::TradeMatchesLeg1(const ldb_order_info& trade, const ldb_spd_order_info& order, int mode) {
    return TradeMatchesLeg(0, trade, order, mode);
}

int CMultiLegOrderStatus::TradeMatchesLeg2(const ldb_order_info& trade, const ldb_spd_order_info& order, int mode) {
    return TradeMatchesLeg(1, trade, order, mode);
}

void CMultiLegOrderStatus::AccumulateEarlierLegQty(const ldb_order_info& trade, int32_t* total) {
    if (total == nullptr || !SessionExists() || gApp.m_pDB == nullptr) return;
    ldb_order_key_activity key = OsActivityKey(trade);
    ldb_order_info row{};
    // Backwards from the trade until the first fill of that number (kind 11) or the walk's end.
    bool met = false;
    // The step limit keeps the walk finite. Reaching it, or running out of rows, leaves the total
    // unchanged.
    for (int steps = 0; steps < 100000 && !met; ++steps) {
        if (gApp.m_pDB->GetLTOrder(key, &row, 1) != 0) return;
        met = row.iOrderTradeStatus == 11 && row.lFillNumber == trade.lFillNumber;
        key = OsActivityKey(row);
    }
    // A fill number alone does not identify the trade, so contract and order number must agree
    // too. The quantity is added to the caller's total, which the caller has to initialise.
    if (met && std::strncmp(row.cInstrumentName, trade.cInstrumentName, sizeof row.cInstrumentName) == 0 &&
        std::strncmp(row.cSymbol, trade.cSymbol, sizeof row.cSymbol) == 0 &&
        std::strncmp(row.cOptionType, trade.cOptionType, sizeof row.cOptionType) == 0 &&
        row.lExpiryDate == trade.lExpiryDate && row.lStrikePrice == trade.lStrikePrice &&
        row.iCALevel == trade.iCALevel && row.dOrderNumber == trade.dOrderNumber)
        *total += row.lFillQty;
}

void CMultiLegOrderStatus::FillLegQuantities(int leg, std::vector<LEG_TRD>& legs, const ldb_spd_order_info& order,
                                             int32_t traded, int32_t earlier, int32_t totalEarlier) {
    while (legs.size() < static_cast<size_t>(leg + 1)) legs.push_back(LEG_TRD{});
    // A negative traded quantity means there is nothing to fill in, but the leg's entry has
    // already been created for the caller to read.
    if (traded < 0) return;
    LEG_TRD& e = legs[static_cast<size_t>(leg)];
    SPD_LEG mine = GetSpreadLeg(order, leg);
    // Read before anything is stored: the order may be the very row that storeQuantity changes.
    const int32_t d = mine.lQuantities[3];
    const int32_t s = GetSpreadLeg(order, 0).lQuantities[2];
    auto storeQuantity = [&](int32_t value) {
        // Written back to the row the scan reads, which the spread window shows after it.
        if (m_pScanned == &order) {
            SPD_LEG changed = GetSpreadLeg(*m_pScanned, leg);
            changed.lQuantities[3] = value;
            SetSpreadLeg(*m_pScanned, leg, changed);
        }
    };
    // For the first two legs of order type 1 the base is the first leg's quantity. With base 100,
    // earlier 60 for both sums and traded 20, the stored value and total are 160. The outstanding
    // quantity is 40 for an open latest row and 140 otherwise.
    if (leg < 2 && order.iOrderType == 1) {
        storeQuantity(s + earlier);
        e.lLegTotal = s + totalEarlier;
        e.lLegTraded = traded;
        const bool openOwnRow = (order.iOrderTradeStatus >= 1 && order.iOrderTradeStatus <= 4) ||
                                order.iOrderTradeStatus == 7;
        e.lLegOutstanding = openOwnRow && order.iLatestStatus == 1 ? earlier - traded : s + earlier - traded;
        return;
    }
    // Other legs count down their own quantity: 500 with 200 traded gives total 500, outstanding
    // 300 and 300 stored. The stored value is the start of the next call on the same scanned row.
    e.lLegTotal = d;
    e.lLegTraded = traded;
    e.lLegOutstanding = d - traded;
    storeQuantity(d - traded);
}

void CMultiLegOrderStatus::FillLeg1Quantities(std::vector<LEG_TRD>& legs, const ldb_spd_order_info& order,
                                              int32_t traded, int32_t earlier) {
    // The first leg's total and its outstanding quantity rest on the same earlier sum.
    FillLegQuantities(0, legs, order, traded, earlier, earlier);
}

void CMultiLegOrderStatus::FillLeg2Quantities(std::vector<LEG_TRD>& legs, const ldb_spd_order_info& order,
                                              int32_t traded, int32_t earlier, int32_t leg1Earlier) {
    // The second leg's total takes the first leg's earlier sum, while its outstanding quantity
    // takes its own.
    FillLegQuantities(1, legs, order, traded, earlier, leg1Earlier);
}

void CMultiLegOrderStatus::FillLeg3Quantities(std::vector<LEG_TRD>& legs, const ldb_spd_order_info& order,
                                              int32_t traded, int32_t earlier) {
    while (legs.size() < 3) legs.push_back(LEG_TRD{});
    if (GetSpreadLeg(order, 2).cInstrumentName[0] == '\0') {
        legs[2].lLegTraded = legs[2].lLegOutstanding = legs[2].lLegTotal = 0;
    }
    // Leg index 2 does not enter the branch for the first two legs, so both earlier sums have no
    // effect here.
    FillLegQuantities(2, legs, order, traded, earlier, earlier);
}

void CMultiLegOrderStatus::GetLegDetails(int leg, const ldb_spd_order_info& row, LEG_DETAIL* detail) {
    // A null target or a leg outside 0 to 2 is ignored, and the caller's detail keeps its
    // contents.
    if (detail == nullptr || leg < 0 || leg > 2) return;
    const SPD_LEG l = GetSpreadLeg(row, leg);
    LEG_DETAIL d{};
    OsCopyContract(d, l);
    d.iCALevel = l.iCALevel;
    for (int i = 0; i < 4; ++i) d.lValues[i] = l.lQuantities[i];
    d.lPrice = l.lPrice;
    d.lValueE = l.lMinFill;
    d.lValueF = l.lTrigger;
    d.iBuySell = l.iBuySell;
    d.cFlags[0] = l.cOpenClose;
    d.cFlags[1] = l.cCoverUncover;
    d.cFlags[2] = l.cGiveUp;
    d.cFlags[3] = l.cOrderType;
    *detail = d;
}

void CMultiLegOrderStatus::GetLegPriceText(int mode, int leg, const ldb_spd_order_info& row, char* text) {
    const SPD_LEG first = GetSpreadLeg(row, 0);
    // The first leg's symbol sets the precision for the spread price and for the price of
    // whichever leg is asked for.
    m_nPrecision = SymbolPrecision(first.cSymbol, sizeof first.cSymbol);
    if (mode == 1) {
        // When the first leg sells and the second buys, the sign of the spread price is turned:
        // -150 is formatted as 150.
        const bool negate = first.iBuySell == 2 && GetSpreadLeg(row, 1).iBuySell == 1;
        CUtility::FormatPriceField(negate ? -row.lSpreadPrice : row.lSpreadPrice, text, m_nPrecision, 1);
        return;
    }
    // A leg outside 0 to 2 counts as price 0 and so reads "MARKET", like a leg without a price.
    const int32_t price = leg >= 0 && leg <= 2 ? GetSpreadLeg(row, leg).lPrice : 0;
    if (price == 0) {
        OsPut(text, "MARKET");
        return;
    }
    // Leg prices are shown without their sign, so -12500 and 12500 read alike.
    CUtility::FormatPriceField(price < 0 ? -price : price, text, m_nPrecision, 1);
}
