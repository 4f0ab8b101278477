#include "trades/multipletradecxl.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "orders/orderrequest.h"
#include "orders/ordertext.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

using ordertext::Text;
using orderreq::PutBlankPadded;
using orderreq::PutHost16;
using resources::IDD_MULTIPLE_TRADE_CXL;

namespace {

constexpr int kMarketCO = 1;

int32_t NumberOf(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

// The records hold "-1" for a futures strike: it travels as it is. An option's price text becomes
// its hundredths through the fixed-width digits.
int32_t RequestStrike(const ORDER_INFO& r) {
    std::string strike = Text(r.cStrikePrice);
    if (strike == "-1" || std::strncmp(r.cInstrumentName, "FUT", 3) == 0) return NumberOf(strike);
    CUtility::PriceTextToDigits(strike);
    return NumberOf(strike);
}

// Blanks, then the text when the side is the dealer's.
template <size_t N>
void PutSideText(uint8_t* r, int at, int width, bool dealersSide, const char (&field)[N]) {
    PutBlankPadded(r, at, width, dealersSide ? field : "", dealersSide ? N : 0);
}

}  // namespace

void BuildMultipleTradeRequest(uint8_t* request, int16_t code, const ORDER_INFO& record) {
    std::memset(request, 0, kMultiTradeRequestLength);
    PutHost16(request, 10, code);
    PutHost16(request, 38, static_cast<int16_t>(kMultiTradeRequestLength));
    const int16_t side = record.iTradeSide;
    const bool buy = side == 1;
    const bool sell = side == 2;
    uint8_t* r = request;
    std::memcpy(r + 44, record.cInstrumentName, strnlen(record.cInstrumentName, 6));
    PutBlankPadded(r, 50, 10, record.cSymbol, sizeof record.cSymbol);
    WriteBE32(r + 60, static_cast<uint32_t>(CUtility::ExpiryTextToSeconds(Text(record.cExpiryDate).c_str())));
    WriteBE32(r + 64, static_cast<uint32_t>(RequestStrike(record)));
    std::memcpy(r + 68, record.cOptionType, strnlen(record.cOptionType, 2));
    WriteBE32(r + 72, static_cast<uint32_t>(record.lTradeNumber));
    WriteBE32(r + 76, static_cast<uint32_t>(record.lTradeQuantity));
    WriteBE32(r + 80, static_cast<uint32_t>(record.lTradePrice));
    r[84] = static_cast<uint8_t>(record.cOrderKind);
    r[85] = buy ? 'O' : ' ';
    const int32_t newVolume = code == kMultiTradeModifyCode ? NumberOf(Text(record.cQuantity)) : 0;
    WriteBE32(r + 86, static_cast<uint32_t>(newVolume));
    PutSideText(r, 90, 5, buy, record.cTradeText1);
    PutSideText(r, 95, 5, sell, record.cTradeText2);
    const int32_t user = SessionExists() ? gApp.m_MarketSession[kMarketCO].m_nUserId.Load() : 0;
    WriteBE32(r + 100, static_cast<uint32_t>(user));
    r[104] = buy ? '1' : sell ? '2' : ' ';
    r[105] = sell ? 'O' : ' ';
    PutSideText(r, 106, 10, buy, record.cAccountNumber);
    PutSideText(r, 116, 10, sell, record.cOpAccountNumber);
    PutBlankPadded(r, 126, 12, record.cTradeParticipant1, sizeof record.cTradeParticipant1);
    PutBlankPadded(r, 138, 12, record.cTradeParticipant2, sizeof record.cTradeParticipant2);
    PutBlankPadded(r, 154, 10, record.cTradePan1, sizeof record.cTradePan1);
    PutBlankPadded(r, 164, 10, record.cTradePan2, sizeof record.cTradePan2);
}

CMultipleTradeCxl::CMultipleTradeCxl(CWidgetWnd* parent) : CDialog(IDD_MULTIPLE_TRADE_CXL, parent) {}

CMultipleTradeCxl::~CMultipleTradeCxl() {
    LeaveWindowTable();
    m_PendingQueue.DeleteList();
}

BOOL CMultipleTradeCxl::OnInitDialog() {
    CDialog::OnInitDialog();
    // The channel's credit grants and other windows' contracts find the dialog through the table.
    if (!m_bEntered && SessionExists()) m_bEntered = gApp.RegisterWindow(WT_MULTIPLE_TRADE_CANCEL, this) >= 0;
    return TRUE;
}

void CMultipleTradeCxl::LeaveWindowTable() {
    if (!m_bEntered) return;
    if (SessionExists()) gApp.UnregisterWindow(WT_MULTIPLE_TRADE_CANCEL, this);
    m_bEntered = false;
}

void CMultipleTradeCxl::OnDestroy() {
    LeaveWindowTable();
    // What has not gone yet must not go after the dealer closed the dialog.
    m_PendingQueue.DeleteList();
    CDialog::OnDestroy();
}

LRESULT CMultipleTradeCxl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SEND_CREDIT) return OnSendCredit(wParam, lParam);
    return CDialog::WindowProc(msg, wParam, lParam);
}

void CMultipleTradeCxl::FillTradeRequestBody(uint8_t* request, ORDER_INFO record) {
    uint8_t whole[kMultiTradeRequestLength];
    BuildMultipleTradeRequest(whole, kMultiTradeCancelCode, record);
    std::memcpy(request + kHostHeaderLength, whole + kHostHeaderLength, kMultiTradeRequestLength - kHostHeaderLength);
}

int CMultipleTradeCxl::SendTradeCancelRequest(ORDER_INFO record) {
    uint8_t request[kMultiTradeRequestLength];
    BuildMultipleTradeRequest(request, kMultiTradeCancelCode, record);
    return SendOrQueue(request);
}

int CMultipleTradeCxl::SendTradeModifyRequest(ORDER_INFO record) {
    uint8_t request[kMultiTradeRequestLength];
    BuildMultipleTradeRequest(request, kMultiTradeModifyCode, record);
    return SendOrQueue(request);
}

int CMultipleTradeCxl::SendOrQueue(const uint8_t* request) {
    if (!SessionExists()) return 0;
    CUtility& util = gApp.m_Utility;
    const HWND channel = gApp.GetChannelWindowHandle(kMarketCO);
    CHANNEL_INFO info;
    if (gApp.FindChannel(channel, &info) && info.bTcp) {
        const int before = m_PendingQueue.GetCount();
        // Once one waits every later one waits behind it, so a batch leaves in list order.
        if (!util.CheckSendCredit(request, &m_PendingQueue, kMultiTradeRequestLength, kMarketCO, TRUE))
            return m_PendingQueue.GetCount() > before ? 1 : 0;
    }
    return util.PostToWindow(channel, WM_SEND_TO_HOST, 0, request, kMultiTradeRequestLength) ? 1 : 0;
}

LRESULT CMultipleTradeCxl::OnSendCredit(WPARAM, LPARAM) {
    if (SessionExists()) gApp.m_Utility.SendPendingRequests(&m_PendingQueue, kMarketCO);
    return 1;
}
