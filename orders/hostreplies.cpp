// The auction inquiry 1740; its answer 1741 is sorted with the other direct replies
// (replyclassify.cpp).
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

constexpr int kMarketFO = 1;
constexpr int16_t kInquiryLength = 44;
constexpr int16_t kAuctionInquiry = 1740;

}  // namespace

int COTHostHelperFO::SendAuctionInquiry(const char* text, int16_t auctionNumber, int16_t side) {
    uint8_t request[kInquiryLength];
    orderreq::WriteHeader(request, kAuctionInquiry, kInquiryLength, text, text != nullptr ? 2 : 0);
    WriteBE16(request + 40, static_cast<uint16_t>(auctionNumber));
    WriteBE16(request + 42, static_cast<uint16_t>(side == 1 || side == 2 ? side : 0));
    return gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kMarketFO), WM_SEND_TO_HOST, 0, request,
                                       kInquiryLength)
               ? 1
               : 0;
}
