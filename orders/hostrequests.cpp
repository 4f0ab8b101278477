// The requests to the host beside the ordinary order requests: the order, trade and auction
// inquiries, the quick-cancel preview and the quick cancellation by criteria, the spread and
// multi-leg request, and the change bits of a trade modification.
//
// An inquiry is posted to the channel as it is: without send credit the channel holds it and
// sends it when credit comes. Only the spread request, numbered as the order requests are, goes
// through StampAndPost and its pending queue.
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/fieldtext.h"
#include "orders/order.h"
#include "orders/ordertext.h"
#include "orders/othosthelperfo.h"
#include "platform/messages.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "wire/orderrequest.h"

using ordertext::Text;

namespace {

using namespace orderreq;

constexpr int kMarketFO = 1;
// The order window's WM_QUICK_CANCEL_SENT.
constexpr UINT kQuickCancelSent = WM_USER + 266;

constexpr int16_t kOrderInquiryLength = 58;
constexpr int16_t kTradeInquiryLength = 54;
constexpr int16_t kPreviewLength = 106;
constexpr int16_t kAuctionDetailsLength = 44;
constexpr uint16_t kSpreadLength = 480;

// The placeholders a quick-cancellation selection may hold instead of a value.
constexpr UINT kIdsSymbolField = 61691;      // "SYMBOL"
constexpr UINT kIdsInstrumentField = 61701;  // "INSTR"
constexpr UINT kIdsExpiryField = 61702;      // "EXPIRY"
constexpr UINT kIdsDateField = 61647;        // "DDMMMYYYY", what the order window and kill switches leave
constexpr UINT kIdsStrikeField = 61703;      // "STRIKE"
constexpr UINT kIdsOptionField = 61704;      // "OP"
constexpr const char* kNoAccount = "ACCOUNT";

constexpr int16_t kUserCorporateManager = 4;
constexpr int16_t kUserBranchManager = 5;
constexpr int16_t kProOrder = 1;
constexpr int16_t kClientOrder = 2;

// The numbers of the 480-byte request that go big-endian: {offset, width}.
struct NumberField {
    int at;
    int16_t width;
};
constexpr NumberField kSpreadNumbers[] = {
    {54, 4},  {74, 4},  {78, 4},  {84, 2},  {96, 2},  {98, 8},  {116, 2}, {118, 2}, {120, 4}, {124, 4},
    {128, 4}, {132, 4}, {136, 4}, {140, 4}, {152, 4}, {156, 4}, {160, 4}, {166, 2}, {168, 4}, {214, 2},
    {216, 2}, {250, 4}, {254, 2}, {256, 8}, {316, 4}, {320, 4}, {340, 4}, {344, 4}, {350, 2}, {358, 2},
    {360, 2}, {362, 4}, {366, 4}, {370, 4}, {374, 4}, {382, 4}, {390, 4}, {400, 4}, {420, 4}, {424, 4},
    {430, 2}, {438, 2}, {440, 2}, {442, 4}, {446, 4}, {450, 4}, {454, 4}, {462, 4}, {470, 4},
};
static_assert(std::size(kSpreadNumbers) == 49);

void SwapSpreadOrderRequest(uint8_t* msg) {
    for (const NumberField& f : kSpreadNumbers) CUtility::SwapBytes(msg + f.at, f.width);
}

const CMarketSession& Session() { return gApp.m_MarketSession[kMarketFO]; }

bool Post(const uint8_t* request, uint16_t length) {
    return gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kMarketFO), WM_SEND_TO_HOST, 0, request, length) != 0;
}

void PutBroker(uint8_t* msg, int at, const std::string& broker) { PutBlankPadded(msg, at, 5, broker.c_str(), broker.size()); }

// A number text read as the host's field reads it: its leading decimal digits (none: 0).
int32_t LeadingNumber(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

// The strike of a selection: hundredths of the price text, or for a futures instrument the text
// read as a whole number (its decimals dropped).
int32_t StrikeValue(const ORDER_INFO& s) {
    std::string strike = Text(s.cStrikePrice);
    if (!ldbtext::BeginsWith(s.cInstrumentName, "FUT")) CUtility::PriceTextToDigits(strike);
    return LeadingNumber(strike);
}

int32_t ExpiryValue(const ORDER_INFO& s) {
    return s.iBookType == kBookAuction ? -1 : CUtility::ExpiryTextToSeconds(Text(s.cExpiryDate).c_str());
}

// The book on the wire: 1 to 8 as they are, 10 (market if touched) as 3 with a marker of its own.
int16_t WireBook(int16_t book) {
    int16_t sent = 0;
    COTHostHelperFO::SetBookTypeIfValid(book == kBookMarketIfTouched ? kBookStopLoss : book, &sent);
    return sent;
}

int16_t WireProClient(int16_t kind) { return kind == kProOrder ? 2 : kind == kClientOrder ? 1 : 3; }

// Branch and user a quick cancellation covers. The dealer's form names them only as far as the
// user type reaches: a corporate manager any branch and user, a branch manager any user of the
// own branch, anyone else only the own orders.
void PutScope(uint8_t* r, int branchAt, int userAt, const ORDER_INFO& s) {
    const CMarketSession& session = Session();
    const int16_t type = session.m_nUserType;
    const int16_t branch = type == kUserCorporateManager ? static_cast<int16_t>(LeadingNumber(Text(s.cBranchId)))
                                                         : session.GetShared().nBranchNumber;
    const int32_t user = type == kUserCorporateManager || type == kUserBranchManager ? LeadingNumber(Text(s.cTraderId))
                                                                                     : session.m_nUserId.Load();
    WriteBE16(r + branchAt, static_cast<uint16_t>(branch));
    WriteBE32(r + userAt, static_cast<uint32_t>(user));
}

// The client account of a quick cancellation (ten characters, blank when none is chosen). The
// form leaves no alternative account, so the texts that select it select none.
std::string SelectionAccount(const ORDER_INFO& s, bool alsoCli) {
    const std::string chosen = Text(s.cSelectionAccount);
    if (chosen == kNoAccount || (alsoCli && chosen == "CLI")) return std::string(10, ' ');
    std::string field = chosen.substr(0, 10);
    field.resize(10, ' ');
    return field;
}

// The first order window when it is there and shows itself (asked directly: the builders run on
// the interface thread, the window's own).
HWND ShownOrderWindow() {
    WINDOW_SNAPSHOT order;
    if (!gApp.SnapshotWindow(WT_ORDER_WINDOW, 0, &order) || !IsWindow(order.hWnd)) return nullptr;
    if (order.nThreadId != GetCurrentThreadId()) return order.view.cVisible != 0 ? order.hWnd : nullptr;
    CWnd* wnd = gApp.GetWindow(WT_ORDER_WINDOW, order.nSlot);
    auto* frame = dynamic_cast<ISessionFrame*>(wnd);
    return wnd != nullptr && (frame == nullptr || frame->IsFrameVisible()) ? order.hWnd : nullptr;
}

// The field holds its placeholder: the caption compared over the caption's length. A caption the
// string table lacks matches nothing: a value is never taken for a wildcard.
bool IsPlaceholder(const char* text, const std::string& caption) {
    return !caption.empty() && std::strncmp(text, caption.c_str(), caption.size()) == 0;
}

}  // namespace

// ---- inquiries ----

int COTHostHelperFO::SendOrderInquiry(double orderNumber, int kind) {
    if (kind != 1 && kind != 2) {
        CUtility::LogApplicationError("Order inquiry of kind " + std::to_string(kind) + " not sent");
        return kInquiryNotPosted;
    }
    const int16_t code = kind == 2 ? 1710 : 1720;
    const CMarketSession& session = Session();
    const MARKET_SHARED shared = session.GetShared();
    uint8_t r[kOrderInquiryLength] = {};
    WriteHeader(r, code, kOrderInquiryLength, nullptr, 0);
    WriteBE16(r + 40, static_cast<uint16_t>(session.m_nUserType));
    PutBroker(r, 42, shared.strBrokerId);
    r[47] = 0;
    WriteBE16(r + 48, static_cast<uint16_t>(shared.nBranchNumber));
    PutHostDouble(r, 50, orderNumber);
    CUtility::SwapBytes(r + 50, 8);
    if (!Post(r, kOrderInquiryLength)) return kInquiryNotPosted;
    m_Inquiries.Add(code, orderNumber);
    return kInquiryPosted;
}

int COTHostHelperFO::SendTradeInquiry(int32_t tradeNumber) {
    const CMarketSession& session = Session();
    const MARKET_SHARED shared = session.GetShared();
    uint8_t r[kTradeInquiryLength] = {};
    WriteHeader(r, 1700, kTradeInquiryLength, nullptr, 0);
    WriteBE32(r + 40, static_cast<uint32_t>(tradeNumber));
    WriteBE16(r + 44, static_cast<uint16_t>(session.m_nUserType));
    PutBroker(r, 46, shared.strBrokerId);
    r[51] = 0;
    WriteBE16(r + 52, static_cast<uint16_t>(shared.nBranchNumber));
    if (!Post(r, kTradeInquiryLength)) return 3;
    m_Inquiries.Add(1700, tradeNumber);
    return 0;
}

int COTHostHelperFO::SendAuctionDetailsRequest(const char* symbol, int16_t auctionNumber, int side) {
    uint8_t r[kAuctionDetailsLength] = {};
    WriteHeader(r, 1740, kAuctionDetailsLength, symbol, symbol != nullptr ? 2 : 0);
    WriteBE16(r + 40, static_cast<uint16_t>(auctionNumber));
    WriteBE16(r + 42, static_cast<uint16_t>(side == 1 || side == 2 ? side : 0));
    if (!Post(r, kAuctionDetailsLength)) return 0;
    m_Inquiries.Add(1740, auctionNumber);
    return 1;
}

// ---- quick cancellation ----

bool COTHostHelperFO::IsQuickCancelPreviewOutstanding() const { return gApp.m_nQuickCxlPreview.load() != 0; }

int COTHostHelperFO::SendQuickCancelPreview(const ORDER_INFO& s) {
    gApp.m_nQuickCxlPreview.store(1);
    const CMarketSession& session = Session();
    const MARKET_SHARED shared = session.GetShared();
    uint8_t r[kPreviewLength] = {};
    WriteHeader(r, 1730, kPreviewLength, s.cSymbol, sizeof s.cSymbol);
    WriteBE16(r + 40, static_cast<uint16_t>(session.m_nUserType));
    WriteBE32(r + 42, static_cast<uint32_t>(s.lToken));
    PutBlankPadded(r, 46, 6, s.cInstrumentName, sizeof s.cInstrumentName);
    PutBlankPadded(r, 52, 10, s.cSymbol, sizeof s.cSymbol);
    WriteBE32(r + 62, static_cast<uint32_t>(ExpiryValue(s)));
    WriteBE32(r + 66, static_cast<uint32_t>(StrikeValue(s)));
    PutBlankPadded(r, 70, 2, s.cOptionType, sizeof s.cOptionType);
    WriteBE16(r + 72, static_cast<uint16_t>(s.iCALevel));
    if (s.iBuySell >= 1 && s.iBuySell <= 3) r[74] = static_cast<uint8_t>('0' + s.iBuySell);
    if (s.cOpenClose >= '0' && s.cOpenClose <= '2') r[75] = static_cast<uint8_t>(s.cOpenClose);
    WriteBE16(r + 76, static_cast<uint16_t>(WireBook(s.iBookType)));
    WriteBE16(r + 78, s.iBookType == kBookMarketIfTouched ? 1 : 0);
    PutBroker(r, 80, shared.strBrokerId);
    r[85] = 0;
    PutScope(r, 86, 88, s);
    if (s.iProClient == kClientOrder) std::memcpy(r + 92, SelectionAccount(s, false).data(), 10);
    WriteBE16(r + 102, static_cast<uint16_t>(WireProClient(s.iProClient)));
    return Post(r, kPreviewLength) ? 1 : 0;
}

int COTHostHelperFO::SendQuickCancelRequest(const ORDER_INFO& s) {
    gApp.m_nQuickCxlPreview.store(0);
    const CMarketSession& session = Session();
    const MARKET_SHARED shared = session.GetShared();
    uint8_t r[kLength] = {};
    WriteHeader(r, 2060, kLength, s.cSymbol, sizeof s.cSymbol);

    // The contract: a field left at its placeholder goes as a wildcard (blanks, or 0).
    std::memset(r + kSymbol, ' ', 10);
    std::memset(r + kInstrument, ' ', 6);
    std::memset(r + kOptionType, ' ', 2);
    if (!IsPlaceholder(s.cSymbol, LoadString(kIdsSymbolField))) PutBlankPadded(r, kSymbol, 10, s.cSymbol, sizeof s.cSymbol);
    if (!IsPlaceholder(s.cInstrumentName, LoadString(kIdsInstrumentField)))
        PutBlankPadded(r, kInstrument, 6, s.cInstrumentName, sizeof s.cInstrumentName);
    // The date field's own placeholder is no date either: sent as the wildcard, not as a made-up
    // expiry that would select nothing.
    if (!IsPlaceholder(s.cExpiryDate, LoadString(kIdsExpiryField)) && !IsPlaceholder(s.cExpiryDate, LoadString(kIdsDateField)))
        WriteBE32(r + kExpiry, static_cast<uint32_t>(ExpiryValue(s)));
    if (!IsPlaceholder(s.cStrikePrice, LoadString(kIdsStrikeField))) WriteBE32(r + kStrike, static_cast<uint32_t>(StrikeValue(s)));
    if (!IsPlaceholder(s.cOptionType, LoadString(kIdsOptionField)))
        PutBlankPadded(r, kOptionType, 2, s.cOptionType, sizeof s.cOptionType);

    WriteBE32(r + kToken, static_cast<uint32_t>(s.lToken));
    if (s.iBookType == kBookMarketIfTouched) r[kFlags] = static_cast<uint8_t>(kFlagMarketIfTouched);
    WriteBE16(r + kBook, static_cast<uint16_t>(WireBook(s.iBookType)));
    WriteBE16(r + kBuySell, static_cast<uint16_t>(s.iBuySell));
    r[kOpenClose] = s.cOpenClose == '0' ? 'A' : s.cOpenClose == '1' ? 'O' : s.cOpenClose == '2' ? 'C' : 0;
    PutScope(r, kBranch, kTrader, s);
    // The account: a client's as chosen; for the own account the member's id.
    std::memset(r + kAccount, ' ', 10);
    if (s.iProClient == kClientOrder) std::memcpy(r + kAccount, SelectionAccount(s, true).data(), 10);
    else if (s.iProClient == kProOrder) PutBlankPadded(r, kAccount, 10, shared.strBrokerId.c_str(), 5);
    PutBroker(r, kBroker, shared.strBrokerId);
    r[40] = ' ';
    r[46] = ' ';
    std::memset(r + kCounterParty, ' ', 5);
    std::memset(r + kRemarks, ' ', 24);
    std::memset(r + kParticipant, ' ', 12);
    WriteBE16(r + kProClient, static_cast<uint16_t>(WireProClient(s.iProClient)));
    if (s.iOrderTypeFlags == 1) r[kTypeBits] = 0x08;

    // The order window hears of it before it goes (its handler runs now, not later).
    if (HWND order = ShownOrderWindow()) ::SendMessage(order, kQuickCancelSent, 0, 0);
    return Post(r, kLength) ? 1 : 0;
}

// ---- spread and multi-leg orders ----

int COTHostHelperFO::SendSpreadOrder(MULTI_LEG_ORDER* order) {
    uint8_t r[kSpreadLength] = {};
    if (BuildSpreadOrderRequest(order, r) != 0) {
        CUtility::LogApplicationError("Spread order request not sent: no request for its action and kind");
        return 0;
    }
    SwapSpreadOrderRequest(r);
    if (gApp.m_nStpDefault == 1) r[kTypeBits] |= kBitSelfTrade;
    else r[kTypeBits] &= static_cast<uint8_t>(~kBitSelfTrade);
    return StampAndPost(r, kSpreadLength, ChannelQueuesWithoutCredit());
}

// ---- trade modifications ----

void COTHostHelperFO::RecordTradeChangeFlags(const ORDER_INFO& current, const ORDER_INFO& changed) {
    auto differ = [](const auto& a, const auto& b) { return Text(a) != Text(b); };
    const bool first = current.iTradeSide == 1 || current.iTradeSide == 3;
    const bool second = current.iTradeSide == 2 || current.iTradeSide == 3;
    uint8_t bits = 0;
    if (first) {
        if (differ(current.cAccountNumber, changed.cAccountNumber)) bits |= 0x01;
        if (differ(current.cTradeParticipant1, changed.cTradeParticipant1)) bits |= 0x04;
        if (current.cOpenClose != changed.cOpenClose) bits |= 0x10;
        if (current.cCoverUncover != changed.cCoverUncover) bits |= 0x40;
    }
    if (second) {
        if (differ(current.cOpAccountNumber, changed.cOpAccountNumber)) bits |= 0x02;
        if (differ(current.cTradeParticipant2, changed.cTradeParticipant2)) bits |= 0x08;
        if (current.cTradeChar1 != changed.cTradeChar1) bits |= 0x20;
        if (current.cTradeChar2 != changed.cTradeChar2) bits |= 0x80;
    }
    gApp.m_TradeChangeMap.Set(current.lTradeNumber, bits);
}

// ---- trade cancellation and modification ----

namespace {

constexpr uint16_t kTradeRequestLength = 234;
constexpr int16_t kTradeCancelCode = 5440;
constexpr int16_t kTradeModifyCode = 5445;

// The 234 bytes of a trade request from the (modified) trade. Without expiry the contract key is
// the wildcard one and nothing goes after 153.
void BuildTradeRequest(const ORDER_INFO& t, int16_t code, bool fullKey, uint8_t* r) {
    std::memset(r, 0, kTradeRequestLength);
    PutHost16(r, 10, code);
    PutHost16(r, 38, static_cast<int16_t>(kTradeRequestLength));
    // Six characters fill the field with no terminator.
    std::memcpy(r + 44, t.cInstrumentName, strnlen(t.cInstrumentName, 6));
    PutBlankPadded(r, 50, 10, t.cSymbol, sizeof t.cSymbol);
    if (fullKey) {
        WriteBE32(r + 60, static_cast<uint32_t>(CUtility::ExpiryTextToSeconds(Text(t.cExpiryDate).c_str())));
        WriteBE32(r + 64, static_cast<uint32_t>(StrikeValue(t)));
        std::memcpy(r + 68, t.cOptionType, strnlen(t.cOptionType, 2));
    } else {
        WriteBE32(r + 60, 0xFFFFFFFFu);
        WriteBE32(r + 64, 0xFFFFFFFFu);
        std::memcpy(r + 68, "XX", 2);
    }
    WriteBE32(r + 72, static_cast<uint32_t>(t.lTradeNumber));
    WriteBE32(r + 76, static_cast<uint32_t>(t.lTradeQuantity));
    WriteBE32(r + 80, static_cast<uint32_t>(t.lTradePrice));
    r[84] = static_cast<uint8_t>(t.cOrderKind);
    r[85] = static_cast<uint8_t>(t.cOpenClose);
    PutBroker(r, 90, Text(t.cTradeText1));
    PutBroker(r, 95, Text(t.cTradeText2));
    WriteBE32(r + 100, static_cast<uint32_t>(LeadingNumber(Text(t.cTraderId))));
    if (t.iTradeSide >= 1 && t.iTradeSide <= 3) r[104] = static_cast<uint8_t>('0' + t.iTradeSide);
    r[105] = static_cast<uint8_t>(t.cTradeChar1);
    PutBlankPadded(r, 106, 10, t.cAccountNumber, sizeof t.cAccountNumber);
    PutBlankPadded(r, 116, 10, t.cOpAccountNumber, sizeof t.cOpAccountNumber);
    PutBlankPadded(r, 126, 12, t.cTradeParticipant1, sizeof t.cTradeParticipant1);
    PutBlankPadded(r, 138, 12, t.cTradeParticipant2, sizeof t.cTradeParticipant2);
    r[150] = static_cast<uint8_t>(t.cCoverUncover);
    r[151] = static_cast<uint8_t>(t.cTradeChar2);
    if (fullKey) {
        PutBlankPadded(r, 154, 10, t.cTradePan1, sizeof t.cTradePan1);
        PutBlankPadded(r, 164, 10, t.cTradePan2, sizeof t.cTradePan2);
        std::memset(r + 174, ' ', 60);
    }
}

}  // namespace

int COTHostHelperFO::PostTradeCancel(const ORDER_INFO& trade, bool fullKey) {
    uint8_t r[kTradeRequestLength];
    BuildTradeRequest(trade, kTradeCancelCode, fullKey, r);
    return Post(r, kTradeRequestLength) ? 1 : 0;
}

int COTHostHelperFO::PostTradeModification(const ORDER_INFO& modified, const ORDER_INFO& asItWas, bool fullKey) {
    uint8_t r[kTradeRequestLength];
    BuildTradeRequest(modified, kTradeModifyCode, fullKey, r);
    WriteBE32(r + 86, static_cast<uint32_t>(LeadingNumber(Text(modified.cQuantity))));
    // The answers read which fields changed from the marks, so they are there before the request goes.
    RecordTradeChangeFlags(asItWas, modified);
    return Post(r, kTradeRequestLength) ? 1 : 0;
}

int COTHostHelperFO::SendTradeCxlRequest(ORDER_INFO trade) { return PostTradeCancel(trade, true); }
int COTHostHelperFO::SendTradeCxlRequestNoExpiry(ORDER_INFO trade) { return PostTradeCancel(trade, false); }
int COTHostHelperFO::SendTradeModRequest(ORDER_INFO modified, ORDER_INFO asItWas) {
    return PostTradeModification(modified, asItWas, true);
}
int COTHostHelperFO::SendTradeModRequestNoExpiry(ORDER_INFO modified, ORDER_INFO asItWas) {
    return PostTradeModification(modified, asItWas, false);
}
