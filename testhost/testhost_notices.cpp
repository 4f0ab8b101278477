// The host's notices that tests ask for: a system cancellation, the negotiated and freeze notices
// of an order, the collateral limit, the outage, give-ups and participant trade notices.
#include <algorithm>

#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

using namespace fields;

namespace {

Bytes Stamped(int16_t code, int16_t length, int16_t error = 0) {
    Bytes m = BuildHostMessage(code, length, error);
    Put32(m, 4, HostNow());
    return m;
}

}  // namespace

bool CTestHost::CancelBySystem(double orderNumber, int16_t error) {
    std::lock_guard guard(m_lock);
    if (m_nSignedOnUser == 0) return false;
    std::vector<OrderMessage> out;
    if (!BooksLocked().CancelOrder(orderNumber, HostNow(), &out)) return false;
    for (OrderMessage& m : out) {
        Put16(m.msg, 10, 9002);
        Put16(m.msg, 12, error);
    }
    SendOrderMessagesLocked(out);
    return true;
}

bool CTestHost::SendOrderNotice(double orderNumber, int16_t code, char modifier) {
    std::lock_guard guard(m_lock);
    if (m_nSignedOnUser == 0) return false;
    std::optional<LiveOrder> order = BooksLocked().OrderRecord(orderNumber, code, HostNow());
    if (!order) return false;
    order->record[46] = static_cast<uint8_t>(modifier);
    std::vector<OrderMessage> out{{order->entry.userId, order->record}};
    SendOrderMessagesLocked(out);
    return true;
}

bool CTestHost::SendPriceUpdate(double orderNumber, int32_t price, bool bit40) {
    std::lock_guard guard(m_lock);
    if (m_nSignedOnUser == 0) return false;
    std::optional<LiveOrder> order = BooksLocked().ChangePrice(orderNumber, price, HostNow());
    if (!order) return false;
    if (bit40)
        order->record[host_order::kTermsByte0] |= 0x40;
    else
        order->record[host_order::kTermsByte0] &= static_cast<uint8_t>(~0x40);
    std::vector<OrderMessage> out{{order->entry.userId, order->record}};
    SendOrderMessagesLocked(out);
    return true;
}

bool CTestHost::SendConfirmationAgain(double orderNumber, int32_t quantity) {
    std::lock_guard guard(m_lock);
    if (m_nSignedOnUser == 0) return false;
    const OrderDesk& desk = OrderDeskLocked();
    const auto kept = std::find_if(desk.messages.rbegin(), desk.messages.rend(), [&](const OrderMessage& m) {
        return m.Code() == 2073 && m.msg.size() >= host_order::kTotalVolRemaining + 8 &&
               GetDouble(m.msg, host_order::kOrderNumber) == orderNumber;
    });
    if (kept == desk.messages.rend()) return false;
    OrderMessage again = *kept;
    Put32(again.msg, 4, HostNow());
    Put32(again.msg, host_order::kTotalVolRemaining, quantity);
    Put32(again.msg, host_order::kVolume, quantity);
    std::vector<OrderMessage> out{again};
    SendOrderMessagesLocked(out);
    return true;
}

bool CTestHost::SendCollateralLimit(const std::string& member, double value, int16_t error) {
    std::lock_guard guard(m_lock);
    if (m_nSignedOnUser == 0) return false;
    Bytes m = Stamped(5719, 66, error);
    PutText(m, 45, member, 12);
    PutDouble(m, 58, value);
    std::vector<OrderMessage> out{{m_nSignedOnUser, m}};
    SendOrderMessagesLocked(out);
    return true;
}

bool CTestHost::SendOutage(int16_t state) {
    std::lock_guard guard(m_lock);
    if (m_nSignedOnUser == 0) return false;
    Bytes m = BuildOutageNotice(state);
    Put32(m, 4, HostNow());
    std::vector<OrderMessage> out{{m_nSignedOnUser, m}};
    SendOrderMessagesLocked(out);
    return true;
}

bool CTestHost::SendGiveUp(const GiveUpSpec& spec) {
    std::lock_guard guard(m_lock);
    return SendGiveUpLocked(spec);
}

bool CTestHost::SendGiveUpOfFill(int16_t code, int32_t fillNumber, const std::string& participant) {
    std::lock_guard guard(m_lock);
    if (m_nSignedOnUser == 0) return false;
    const OrderDesk& desk = OrderDeskLocked();
    const auto trade = std::find_if(desk.messages.rbegin(), desk.messages.rend(), [&](const OrderMessage& m) {
        return m.userId == m_nSignedOnUser && m.Code() == 2222 && I32(m.msg, host_trade::kFillNumber) == fillNumber;
    });
    if (trade == desk.messages.rend() || !desk.market) return false;
    const Bytes& t = trade->msg;
    const auto text = [&t](size_t at, size_t n) {
        std::string s(reinterpret_cast<const char*>(t.data() + at), n);
        s.erase(s.find_last_not_of(std::string(" \0", 2)) + 1);
        return s;
    };
    GiveUpSpec spec;
    spec.code = code;
    for (const ContractLine& c : desk.market->contracts)
        if (c.instrument == text(host_trade::kInstrument, 6) && c.symbol == text(host_trade::kSymbol, 10) &&
            c.expiry == I32(t, host_trade::kExpiry) && c.strike == I32(t, host_trade::kStrike) &&
            c.optionType == text(host_trade::kOptionType, 2))
            spec.token = c.token;
    spec.orderNumber = GetDouble(t, host_trade::kOrderNumber);
    spec.tradeNumber = fillNumber;
    spec.quantity = I32(t, host_trade::kFillQty);
    spec.price = I32(t, host_trade::kFillPrice);
    spec.brokerId = text(host_trade::kCounterBroker, 5);
    spec.side = I16(t, host_trade::kSide);
    spec.book = static_cast<int16_t>(t[host_trade::kBookDigit] - '0');
    spec.tradeTime = I32(t, host_trade::kActivityTime);
    spec.openClose = static_cast<char>(t[host_trade::kOpenClose]);
    spec.cover = static_cast<char>(t[host_trade::kCoverUncover]);
    spec.participant = participant;
    return SendGiveUpLocked(spec);
}

bool CTestHost::SendGiveUpLocked(const GiveUpSpec& spec) {
    if (m_nSignedOnUser == 0) return false;
    const OrderDesk& desk = OrderDeskLocked();
    const ContractLine* contract = nullptr;
    if (desk.market)
        for (const ContractLine& c : desk.market->contracts)
            if (c.token == spec.token) contract = &c;
    if (contract == nullptr) return false;
    Bytes m = Stamped(spec.code, kGiveUpLength);
    PutDouble(m, 42, spec.orderNumber);
    Put32(m, 50, spec.tradeNumber);
    PutText(m, 54, contract->instrument, 6);
    PutText(m, 60, contract->symbol, 10);
    Put32(m, 70, contract->expiry);
    Put32(m, 74, contract->strike);
    PutText(m, 78, contract->optionType, 2);
    Put16(m, 80, contract->caLevel);
    Put32(m, 82, spec.quantity);
    Put32(m, 86, spec.price);
    PutText(m, 90, spec.brokerId, 5);
    Put16(m, 96, spec.side);
    Put16(m, 98, spec.book);
    Put32(m, 100, spec.tradeTime != 0 ? spec.tradeTime : HostNow());
    m[104] = 'A';
    m[105] = static_cast<uint8_t>(spec.openClose);
    m[106] = static_cast<uint8_t>(spec.cover);
    PutText(m, 107, spec.participant, 12);
    m[119] = 'N';
    m[120] = 'N';
    std::vector<OrderMessage> out{{m_nSignedOnUser, m}};
    SendOrderMessagesLocked(out);
    return true;
}

bool CTestHost::SendParticipantNotice(int16_t code, int32_t fillNumber, const std::string& participant) {
    std::lock_guard guard(m_lock);
    if (m_nSignedOnUser == 0) return false;
    const OrderDesk& desk = OrderDeskLocked();
    const auto trade = std::find_if(desk.messages.rbegin(), desk.messages.rend(), [&](const OrderMessage& m) {
        return m.userId == m_nSignedOnUser && m.Code() == 2222 && I32(m.msg, host_trade::kFillNumber) == fillNumber;
    });
    if (trade == desk.messages.rend()) return false;
    Bytes m = trade->msg;
    Put16(m, 10, code);
    Put32(m, 4, HostNow());
    PutText(m, host_trade::kParticipant, participant, 12);
    if (code == 4510) PutText(m, 194, participant, 12);
    std::vector<OrderMessage> out{{m_nSignedOnUser, m}};
    SendOrderMessagesLocked(out);
    return true;
}

}  // namespace testhost
