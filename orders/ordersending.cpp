// Sending an order: the builder of its book, slices below the freeze quantity, PAN look-ups in the
// client master, the auction number and its inquiry, the protection band price, host replies.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "ldb/securityfields.h"
#include "ldb/storekeys.h"
#include "orders/order.h"
#include "orders/ordertext.h"
#include "orders/othosthelperfo.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "session/appsession.h"

using ordertext::QuantityValue;
using ordertext::Text;

namespace {

constexpr int kMarketCO = 1;
constexpr int32_t kFieldQuantity = 8;
constexpr int32_t kFieldAccount = 12;
constexpr int32_t kFieldAuctionNumber = 25;
constexpr int32_t kIdsQuantityMissing = 10039;
constexpr int32_t kIdsAboveFreeze = 61689;
constexpr int32_t kIdsNoAuctionNumber = 65328;
constexpr int32_t kIdsNoPan = 65422;
constexpr UINT kIdsSliceQuestion = 65430;
constexpr int kPanWidth = 10;

COTHostHelperFO* Helper() { return COTHostHelperFO::Get(); }

// The client of the account (blanks cut) in the client master of the own broker; false when
// none matches. A refused read finds no client (it is logged).
bool FindClient(const std::string& typed, ldb_client_info* found) {
    // The cut is made on a copy, because typed is the caller's const text.
    std::string account = typed;
    CUtility::TrimRightString(account);
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr || account.empty()) return false;
    ldb_client_info client{};
    const int status = db->ReadClientOfAccount(account, kMarketCO, &client);
    if (status == LDB_LOCKFAIL) CUtility::LogApplicationError("Client master not read for the PAN of " + account);
    // Other failures return false without a log line, and found keeps what the caller had in it.
    if (status != LDB_OK) return false;
    *found = client;
    return true;
}

std::string PanOf(const ldb_client_info& client) { return std::string(client.cPAN, strnlen(client.cPAN, kPanWidth)); }

}  // namespace

// ---- slices ----

int COrderFO::GetSliceCount() {
    // Counts slices of one less than the freeze quantity. With a freeze of 1001 the slice is 1000:
    // 2500 makes 3, 2000 makes 2, 1000 makes 1, and 999 is below one slice and gives 0.
    const int64_t q = QuantityValue(Text(m_Order.cQuantity));
    if (q == 0) return Refuse(kIdsQuantityMissing, kFieldQuantity);
    const int64_t f = secfield::FreezeQuantity(m_Security);
    const int64_t s = f - 1;
    // 0 means no slicing. A freeze of 0 or 1 must leave before the division, since a freeze of 1
    // makes s zero.
    if (f == 0 || f == 1 || q < s) return 0;
    return static_cast<int>(q % s == 0 ? q / s : q / s + 1);
}

int COrderFO::ConfirmFreezeQtySlicing() {
    const int64_t q = QuantityValue(Text(m_Order.cQuantity));
    char text[256];
    // The loaded string is the format itself, so it must take two ints: the order's quantity
    // first, then the slice size.
    std::snprintf(text, sizeof text, LoadString(kIdsSliceQuestion).c_str(), static_cast<int>(q),
                  static_cast<int>(secfield::FreezeQuantity(m_Security) - 1));
    CWnd* frame = gApp.m_pMainFrame;
    const int answer = MessageBox(frame ? frame->GetSafeHwnd() : nullptr, text, "",
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    // The refusal sets the error that makes SendSlices send nothing.
    if (answer != IDYES) return Refuse(kIdsAboveFreeze, kFieldQuantity);
    return 1;
}

// Sends m_Order up to count times, rewriting nothing but its quantity: 2500 with slices of 1000
// and a count of 3 goes as 1000, 1000 and 500. The count must come from the same quantity and
// freeze as in GetSliceCount, or a remainder stays unsent.
int COrderFO::SendSlices(int count) {
    m_nSlicesSent = 0;
    if (m_nErrorId != -1) return 0;
    COTHostHelperFO* helper = Helper();
    const int64_t s = secfield::FreezeQuantity(m_Security) - 1;
    // Read before the loop, which overwrites the field it comes from.
    int64_t left = QuantityValue(Text(m_Order.cQuantity));
    for (int i = 0; i < count && helper != nullptr && s > 0; ++i) {
        const int64_t slice = left >= s ? s : left;
        left -= slice;
        const std::string text = std::to_string(slice);
        // The copy below adds no terminator; without the clearing, 500 written over 1000 would
        // read 5000.
        std::memset(m_Order.cQuantity, 0, sizeof m_Order.cQuantity);
        std::memcpy(m_Order.cQuantity, text.data(), std::min(text.size(), sizeof m_Order.cQuantity - 1));
        // A slice that did not go stops the rest: the dealer is told how many went.
        if (helper->SendOrderRequest(&m_Order, &m_OrigOrder) == 0) break;
        ++m_nSlicesSent;
    }
    if (m_nSlicesSent < count)
        CUtility::LogApplicationError("Order slicing stopped: " + std::to_string(m_nSlicesSent) + " of " +
                                      std::to_string(count) + " slices sent");
    // Cleared after a partial send too, so the rest cannot go out from this object until an order
    // is set again.
    m_Order = ORDER_INFO{};
    return m_nSlicesSent;
}

// ---- sending ----

int COrderFO::SendOrder() {
    // An error left by the validation blocks the sending and keeps m_Order; past this point
    // m_Order is emptied whether or not the helper sent it.
    if (m_nErrorId != -1) return 0;
    COTHostHelperFO* helper = Helper();
    int result = 0;
    if (m_Order.iBookType == kBookAuction) {
        // The Book7 builder is given m_OrigOrder, so the order is copied there and any fetched
        // order it held is lost.
        m_OrigOrder = m_Order;
        result = helper != nullptr ? helper->SendOrderRequestForBook7(&m_OrigOrder) : 0;
    } else {
        result = helper != nullptr ? helper->SendOrderRequest(&m_Order, &m_OrigOrder) : 0;
    }
    m_Order = ORDER_INFO{};
    return result;
}

int COrderFO::SendThroughAuctionBuilder() {
    if (m_nErrorId != -1) return 0;
    COTHostHelperFO* helper = Helper();
    m_OrigOrder = m_Order;
    const int result = helper != nullptr ? helper->SendOrderRequestForBook7(&m_OrigOrder) : 0;
    m_Order = ORDER_INFO{};
    return result;
}

int COrderFO::SendNewOrder(std::string brokerId) {
    if (m_nErrorId != -1) return 0;
    COTHostHelperFO* helper = Helper();
    const int result = helper != nullptr ? helper->SendRegularLotOrder(&m_Order, brokerId.c_str()) : 0;
    m_Order = ORDER_INFO{};
    return result;
}

// ---- PAN ----

int COrderFO::CheckPanOfAccount(const char* account, const char*) {
    // The answer runs opposite to the other checks: 1 is a missing PAN, 0 a PAN found. An unknown
    // client and one with an empty PAN are refused alike.
    ldb_client_info client{};
    if (account != nullptr && FindClient(account, &client) && !PanOf(client).empty()) return 0;
    Refuse(kIdsNoPan, kFieldAccount);
    return 1;
}

int COrderFO::CheckAccountPan(ORDER_INFO order) { return CheckPanOfAccount(Text(order.cAccountNumber).c_str(), nullptr); }

std::string COrderFO::GetClientPan(const char* account, const char*) { return account == nullptr ? std::string() : ClientPanOfAccount(account); }

std::string ClientPanOfAccount(const std::string& account) {
    ldb_client_info client{};
    if (!FindClient(account, &client)) return {};
    return PanOf(client);
}

bool FindClientOfAccount(const std::string& account, ldb_client_info* found) { return FindClient(account, found); }

void COrderFO::SetRecordWithClientPan(ORDER_INFO order) {
    // An account without a client leaves the PAN empty instead of keeping one the record came
    // with.
    std::memset(order.cPan, 0, sizeof order.cPan);
    ldb_client_info client{};
    if (FindClient(Text(order.cAccountNumber), &client)) {
        const std::string pan = PanOf(client);
        std::memcpy(order.cPan, pan.data(), std::min(pan.size(), sizeof order.cPan - 1));
    }
    m_Order = order;
}

// ---- auctions ----

int COrderFO::ValidateAuctionNumber(const char* auctionNumber) {
    // Read as the window reads a number: its leading digits; none, or 0, is no auction number.
    long value = 0;
    // The bound is tested before the multiplication, so value ends at 999999999 at most and fits a
    // 32-bit long. 12A reads as 12 and passes; A12 and a null text give 0 and are refused.
    for (const char* p = auctionNumber; p != nullptr && *p >= '0' && *p <= '9' && value < 100000000; ++p)
        value = value * 10 + (*p - '0');
    if (value == 0) return Refuse(kIdsNoAuctionNumber, kFieldAuctionNumber);
    return 1;
}

int COrderFO::SendRequest1740(const char* text, int16_t auctionNumber, int side) {
    COTHostHelperFO* helper = Helper();
    return helper != nullptr && helper->SendAuctionDetailsRequest(text, auctionNumber, side) == 1 ? 1 : 0;
}

// ---- the protection band ----

double COrderFO::ComputePriceFromPercentBand(int basePrice, int tickSize, const char* side) {
    const double p = gApp.m_dMppValue[kMarketCO];
    // Anything but the exact text BUY, a null side included, takes the lower edge of the band.
    const bool buy = side != nullptr && std::strcmp(side, "BUY") == 0;
    const double band = buy ? 1.0 + p / 100.0 : 1.0 - p / 100.0;
    // The cast drops the fraction. A base of 10050 with 25 percent and a tick of 5 gives 12562 for
    // BUY, raised to 12565 and returned as 125.65; the other side gives 7537, raised to 7540 and
    // returned as 75.4.
    int64_t v = static_cast<int64_t>(static_cast<double>(basePrice) * band);
    // Raised to the next multiple of the tick; a tick of 0 leaves the price as it is.
    if (tickSize > 0 && v % tickSize != 0) v += tickSize - v % tickSize;
    return static_cast<double>(v) / 100.0;
}

// ---- host replies ----

int COrderFO::HandleHostReply(const uint8_t* msg, ORDER_INFO* rec, MULTILEG_ORDER_REC* aux, int* code,
                              std::string& text) {
    text.clear();
    COTHostHelperFO* helper = Helper();
    // Stays 0 when there is no helper, so code is still written and the inquiry test below fails.
    int reported = 0;
    const int result = helper != nullptr ? helper->ClassifyHostReply(msg, rec, aux, &reported, text) : 0;
    if (code != nullptr) *code = reported;
    // The answers to the order inquiries hold the order to modify or cancel; a refused or
    // unmatched answer filled nothing.
    if ((reported == 1711 || reported == 1721) && result == 1 && rec != nullptr) m_OrigOrder = *rec;
    return result;
}

int COrderFO::OnHostReply(const uint8_t* msg, ORDER_INFO* rec, int* code, std::string& text) {
    MULTILEG_ORDER_REC scratch{};
    return HandleHostReply(msg, rec, &scratch, code, text);
}
