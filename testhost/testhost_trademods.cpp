// The host's answers to the trade cancellation (5440) and modification (5445) requests: the echo,
// then the exchange's decision as notices and results built from the user's trade record.
#include <string>

#include "core/wire.h"
#include "testhost/orderbook.h"
#include "testhost/orderdesk.h"
#include "testhost/testhost.h"

namespace testhost {

namespace {

constexpr int16_t kCancelRequest = 5440;
constexpr int16_t kModifyRequest = 5445;
constexpr size_t kRequestLength = 234;

// The request's fields (the trade requests' layout).
namespace request {
constexpr size_t kTradeNumber = 72;
constexpr size_t kNewQuantity = 86;
constexpr size_t kSideDigit = 104;
constexpr size_t kBuyOpenClose = 85;
constexpr size_t kSellOpenClose = 105;
constexpr size_t kBuyAccount = 106;
constexpr size_t kSellAccount = 116;
constexpr size_t kBuyParticipant = 126;
constexpr size_t kSellParticipant = 138;
constexpr size_t kBuyCover = 150;
constexpr size_t kSellCover = 151;
constexpr size_t kBuyPan = 154;
constexpr size_t kSellPan = 164;
}  // namespace request

// A blank-padded field without its trailing blanks and NULs.
std::string Field(const Bytes& m, size_t at, size_t width) {
    std::string s(reinterpret_cast<const char*>(m.data() + at), width);
    const size_t end = s.find_last_not_of(std::string(" \0", 2));
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// A position or cover character that says something (a blank or NUL keeps the trade's).
char Mark(const Bytes& m, size_t at) { return m[at] == ' ' ? 0 : static_cast<char>(m[at]); }

}  // namespace

bool CTestHost::AnswerTradeRequestLocked(const Bytes& req) {
    const int16_t code = static_cast<int16_t>(ReadBE16(req.data() + 10));
    if (code != kCancelRequest && code != kModifyRequest) return false;
    const int32_t user = m_nSignedOnUser;
    const std::string what = "trade request " + std::to_string(code) + " of user " + std::to_string(user) + ": ";
    if (user == 0) {
        OrderFaultLocked(what + "no user is signed on");
        return false;
    }
    if (req.size() != kRequestLength) {
        OrderFaultLocked(what + "length " + std::to_string(req.size()) + ", not " + std::to_string(kRequestLength));
        return false;
    }
    const bool modify = code == kModifyRequest;
    const char asking = static_cast<char>(req[request::kSideDigit]);
    TradeNotice n;
    n.fillNumber = static_cast<int32_t>(ReadBE32(req.data() + request::kTradeNumber));
    n.side = asking == '1' ? 1 : asking == '2' ? 2 : 0;
    n.requestingSide = asking;
    const bool both = asking == '3';
    OrderRefusal script;
    const bool refused = OrderDeskLocked().TakeScript(code, &script);

    // The echo first: one side asking gets the one layout, both the other.
    n.code = modify ? (both ? 5447 : 5446) : (both ? 5442 : 5441);
    if (modify) {
        n.newQuantity = static_cast<int32_t>(ReadBE32(req.data() + request::kNewQuantity));
        const bool buyer = asking == '1' || both;
        const bool seller = asking == '2' || both;
        if (buyer) {
            n.buyAccount = Field(req, request::kBuyAccount, 10);
            n.buyParticipant = Field(req, request::kBuyParticipant, 12);
            n.buyOpenClose = Mark(req, request::kBuyOpenClose);
            n.buyCover = Mark(req, request::kBuyCover);
        }
        if (seller) {
            n.sellAccount = Field(req, request::kSellAccount, 10);
            n.sellParticipant = Field(req, request::kSellParticipant, 12);
            n.sellOpenClose = Mark(req, request::kSellOpenClose);
            n.sellCover = Mark(req, request::kSellCover);
        }
        n.pan = Field(req, asking == '2' ? request::kSellPan : request::kBuyPan, 10);
    }
    if (!SendTradeNoticeLocked(n)) {
        // No such trade of the user: the request comes back refused.
        Bytes echo = req;
        WriteBE16(echo.data() + 10, static_cast<uint16_t>(n.code));
        WriteBE16(echo.data() + 12, static_cast<uint16_t>(kInquiryErrorNotFound));
        WriteBE32(echo.data() + 4, static_cast<uint32_t>(HostNow()));
        std::vector<OrderMessage> messages{{user, std::move(echo)}};
        SendOrderMessagesLocked(messages);
        return true;
    }
    if (refused) {
        n.code = modify ? 2288 : 2286;
        n.error = script.error;
        SendTradeNoticeLocked(n);
        return true;
    }
    n.code = modify ? 5566 : 5561;
    SendTradeNoticeLocked(n);
    n.code = modify ? 2287 : 2282;
    SendTradeNoticeLocked(n);
    return true;
}

}  // namespace testhost
