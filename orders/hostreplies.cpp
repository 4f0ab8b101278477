// The classifier of the host's direct replies to the order window, as far as the auction
// inquiry's answer 1741 goes; the other replies are logged until their
// handlers are built.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "net/fomessage_fields.h"
#include "orders/order.h"
#include "orders/orderrequest.h"
#include "orders/othosthelperfo.h"
#include "platform/messages.h"
#include "session/appsession.h"

namespace {

constexpr int16_t kAuctionAnswer = 1741;
constexpr int16_t kQuickCancelAction = 6;

template <size_t N>
void PutCut(char (&field)[N], const uint8_t* from, size_t width) {
    std::string text(reinterpret_cast<const char*>(from), strnlen(reinterpret_cast<const char*>(from), width));
    CUtility::TrimRightString(text);
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The order record from the answer 1741 (body still in wire order): the auction's contract and
// its periods, the side of the firm in it, and the market price.
void FillFromAuctionAnswer(const uint8_t* msg, ORDER_INFO* rec) {
    PutCut(rec->cSymbol, msg + 44, 10);
    PutCut(rec->cSeries, msg + 54, 2);
    std::snprintf(rec->cAuctionNumber, sizeof rec->cAuctionNumber, "%d", WireI16(msg, 40));
    rec->iAuctionField = WireI16(msg, 56);
    CUtility::SecondsToMinSecText(WireI16(msg, 58), rec->cAuctionStartTime);
    CUtility::SecondsToMinSecText(WireI16(msg, 60), rec->cAuctionEndTime);
    const int16_t own = rec->iBuySell == 1 ? 1 : 2;
    rec->cInitiatorFlag = WireI16(msg, 42) == own ? 'C' : 'S';
    std::snprintf(rec->cPrice, sizeof rec->cPrice, "%s", kMarketPrice);
}

}  // namespace

int COTHostHelperFO::ClassifyHostReply(const uint8_t* msg, ORDER_INFO* record, void*, int* code, std::string& text) {
    if (msg == nullptr) return 0;
    const int16_t transaction = HostI16(msg, 10);
    const int16_t error = HostI16(msg, 12);
    if (code != nullptr) *code = transaction;
    // A refused auction order is explained by the host's own text, whatever the code.
    if (record != nullptr && record->nAction != kActionModify && record->nAction != kActionCancel &&
        record->nAction != kQuickCancelAction && (record->iBuySell == 1 || record->iBuySell == 2) &&
        record->iBookType == kBookAuction && error != 0) {
        text = GetResponseErrorText(msg, 1);
        return 0;
    }
    if (transaction == kAuctionAnswer) {
        if (record != nullptr) FillFromAuctionAnswer(msg, record);
        return 1;
    }
    CUtility::LogApplicationError("Host reply not classified yet: transaction " + std::to_string(transaction));
    return 0;
}
