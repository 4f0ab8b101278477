// The host's order status inquiry: 1030 answered by 1031 from the books' last record of the order
// (live, traded in full or cancelled) and its trades from the trade log. An order of another
// member, or a number the host never confirmed, is refused with the host's text at 54.
#include <algorithm>

#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace o = host_order;

namespace {

constexpr size_t kStatusRequestLength = 70;
constexpr size_t kStatusFirstTrade = 120;
constexpr size_t kStatusTradeLength = 30;
constexpr int16_t kStatusErrorLength = 54 + static_cast<int16_t>(kHostErrorTextLength);
// The most trades one answer carries (its length must fit the header's 16 bits).
constexpr size_t kStatusMostTrades = 1000;

}  // namespace

bool CTestHost::AnswerOrderStatusLocked(const Bytes& request) {
    if (request.size() < 12 || fields::I16(request, 10) != 1030) return false;
    const int32_t asker = m_nSignedOnUser;
    if (asker == 0) {
        OrderFaultLocked("request 1030: no user is signed on");
        return false;
    }
    if (request.size() != kStatusRequestLength) {
        OrderFaultLocked("request 1030 of user " + std::to_string(asker) + ": length " + std::to_string(request.size()) +
                         ", not 70");
        return false;
    }
    OrderDesk& desk = OrderDeskLocked();
    const int32_t now = HostNow();
    std::vector<OrderMessage> out;
    auto refuse = [&](int16_t error, const std::string& text) {
        Bytes m = BuildErrorAnswer(1031, kStatusErrorLength, error, text);
        fields::Put32(m, 4, now);
        out.push_back({asker, std::move(m)});
        SendOrderMessagesLocked(out);
        return true;
    };
    OrderRefusal script;
    if (desk.TakeScript(1030, &script)) return refuse(script.error, script.text.empty() ? kRefusalTextDefault : script.text);

    const auto known = m_logonUsers.find(asker);
    const std::string member = known != m_logonUsers.end() ? known->second.memberId : std::string();
    const double number = fields::GetDouble(request, 50);
    int16_t finished = 0;
    const std::optional<LiveOrder> order = desk.books.LastRecord(number, now, &finished);
    if (!order || member.empty() || fields::TextAt(order->record, o::kBrokerId, 5) != member)
        return refuse(kInquiryErrorNotFound, kInquiryTextOrderNotFound);

    const Bytes& r = order->record;
    std::vector<HostTrade> trades;
    for (const HostTrade& t : desk.books.TradeLog())
        if (t.buyOrder == number || t.sellOrder == number) trades.push_back(t);
    if (trades.size() > kStatusMostTrades) trades.resize(kStatusMostTrades);
    const size_t length = kStatusFirstTrade + kStatusTradeLength * trades.size();
    Bytes m = BuildHostMessage(1031, static_cast<int16_t>(length));
    fields::Put32(m, 4, now);
    const bool buy = order->entry.side == 1;
    // The host's entries hold a buy order's prices negated.
    auto sided = [buy](int32_t price) { return buy ? -price : price; };
    fields::Put16(m, 42, order->entry.book);
    fields::Put32(m, 44, fields::I32(r, o::kFirstBodyByte + 14));
    fields::Put32(m, 48, order->entry.market ? 0 : sided(fields::I32(r, o::kPrice)));
    fields::Put32(m, 52, sided(fields::I32(r, o::kTriggerPrice)));
    fields::Put32(m, 56, fields::I32(r, o::kMinFillQty));
    fields::Put32(m, 60, fields::I32(r, o::kGoodTillDate));
    fields::Put32(m, 64, fields::I32(r, o::kVolFilledToday));
    // The terms word's low bits: all-or-none, IOC, GTC, DAY, market-if-touched.
    m[68] = static_cast<uint8_t>(fields::FlagsAt(r, o::kTermsByte0) & 0x1F);
    m[78] = static_cast<uint8_t>(buy ? '1' : '2');
    m[79] = r[o::kOpenClose];
    std::copy_n(r.begin() + o::kAccountNumber, 10, m.begin() + 80);
    fields::Put32(m, 90, fields::I32(r, o::kDisclosedVol));
    fields::Put32(m, 94, fields::I32(r, o::kVolume));
    fields::Put32(m, 98, finished == 2 ? 0 : fields::I32(r, o::kTotalVolRemaining));
    fields::Put16(m, 102, fields::I16(r, o::kProClient));
    std::copy_n(r.begin() + o::kParticipant, 12, m.begin() + 104);
    fields::Put16(m, 118, static_cast<int>(trades.size()));
    for (size_t i = 0; i < trades.size(); ++i) {
        const size_t at = kStatusFirstTrade + kStatusTradeLength * i;
        fields::Put32(m, at, trades[i].fillNumber);
        fields::Put32(m, at + 4, trades[i].quantity);
        fields::Put32(m, at + 8, trades[i].price);
        fields::Put64(m, at + 12, static_cast<uint64_t>(trades[i].fillNumber));
        fields::Put32(m, at + 20, trades[i].time);
        fields::PutText(m, at + 24, buy ? "BUY" : "SELL", 5);
    }
    out.push_back({asker, std::move(m)});
    SendOrderMessagesLocked(out);
    return true;
}

}  // namespace testhost
