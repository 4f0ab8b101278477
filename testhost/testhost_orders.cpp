// The host's side of the order requests: each one checked where its fields lie, then answered
// from the order books (orderbook.h); the books' messages go to the terminal when they concern
// the user signed on there, and every user's are kept for that user's message-area download.
#include <algorithm>
#include <chrono>

#include "core/wire.h"
#include "platform/clock.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "testhost/orderdesk.h"
#include "testhost/testhost.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace {

constexpr size_t kMarkerAt = 219;    // 'P'
constexpr size_t kSequenceAt = 220;  // the terminal's request number, rising per user, gaps taken
constexpr int16_t kInquiryUser = 3;
constexpr int16_t kCorporateManager = 4;
constexpr int16_t kErrInquiryUser = 16372;
constexpr size_t kFaultLimit = 1000;
constexpr uint8_t kStpBit = 0x10;  // byte 218: the self-trade prevention option

// The book each new-order code belongs to; 0 for modifications and cancellations (any book).
bool IsOrderCode(int16_t code, int16_t* book) {
    switch (code) {
    case 2000: *book = 1; return true;
    case 2020: *book = 2; return true;
    case 2080: *book = 3; return true;
    case 2006: *book = 4; return true;
    case 2010: *book = 5; return true;
    case 2004: *book = 7; return true;
    case 2040:
    case 2070: *book = 0; return true;
    default: return false;
    }
}

}  // namespace

void CTestHost::OrderDeskDeleter::operator()(OrderDesk* desk) const { delete desk; }

CTestHost::OrderDesk& CTestHost::OrderDeskLocked() const {
    if (!m_pOrderDesk) {
        m_pOrderDesk.reset(new OrderDesk);
        m_pOrderDesk->books.SetRefusalCheck([this](int32_t userId, const Bytes* request) -> int16_t {
            auto it = m_logonUsers.find(userId);
            if (it != m_logonUsers.end() && it->second.userType == kInquiryUser) return kErrInquiryUser;
            if (request == nullptr) return 0;
            if (const int16_t closeout = CloseoutRefusalLocked(userId, *request)) return closeout;
            return LimitsRefusalLocked(userId, *request);
        });
    }
    OrderDesk& desk = *m_pOrderDesk;
    if (desk.market != m_pMarket) {
        desk.market = m_pMarket;
        desk.books.SetContracts(m_pMarket ? m_pMarket->contracts : std::vector<ContractLine>{});
    }
    return desk;
}

int16_t CTestHost::CloseoutRefusalLocked(int32_t userId, const Bytes& request) const {
    if (request.size() < host_order::kBrokerId + 5 || static_cast<int16_t>(ReadBE16(request.data() + 10)) != 2000)
        return 0;
    if (std::all_of(request.begin(), request.begin() + 4, [](uint8_t b) { return b == 0; })) return 0;
    const auto user = m_logonUsers.find(userId);
    if (user == m_logonUsers.end() || user->second.userType != kCorporateManager ||
        (user->second.signOn.memberCategory != 3 && user->second.signOn.memberCategory != 4))
        return kCloseoutErrorNotManager;
    const std::string broker = fields::TextAt(request, host_order::kBrokerId, 5);
    if (broker.empty() || broker == user->second.memberId) return kCloseoutErrorBroker;
    if (m_extraMembers.count(broker) != 0) return 0;
    for (const auto& [id, u] : m_logonUsers)
        if (u.memberId == broker) return 0;
    return kCloseoutErrorBroker;
}

void CTestHost::AddMember(const std::string& memberId) {
    std::lock_guard guard(m_lock);
    m_extraMembers.insert(memberId);
}

COrderBooks& CTestHost::BooksLocked() const { return OrderDeskLocked().books; }

void CTestHost::SendOrderMessagesLocked(std::vector<OrderMessage>& messages) {
    OrderDesk& desk = OrderDeskLocked();
    for (OrderMessage& m : messages) {
        if (m.userId != 0) {
            // Kept for the user's message-area download, and in the desk's list, with the
            // sequence it has live: a replay of it carries the same.
            StampSequenceLocked(m.msg);
            if (m.userId == m_nSignedOnUser && m_conn != -1) {
                WriteFrameLocked(m.msg, FrameFault::None);
                CountOfflineRunAnswerLocked(m.msg);
            }
            m_userMessages[m.userId].push_back(m.msg);
        }
        desk.messages.push_back(std::move(m));
    }
    messages.clear();
    RecordMovementLocked(0, {});  // the day of the market movement answers takes the books' news now
    BroadcastBookChangesLocked();
    m_cv.notify_all();
}

bool CTestHost::AnswerOrderLocked(const Bytes& request) {
    const int16_t code = static_cast<int16_t>(ReadBE16(request.data() + 10));
    int16_t book = 0;
    if (!IsOrderCode(code, &book)) return false;
    OrderDesk& desk = OrderDeskLocked();
    const int32_t user = m_nSignedOnUser;
    auto fault = [&](const std::string& what) {
        OrderFaultLocked("order request " + std::to_string(code) + " of user " + std::to_string(user) + ": " + what);
    };
    if (user == 0) {
        fault("no user is signed on");
        return false;
    }
    if (request.size() != static_cast<size_t>(orderreq::kLength)) {
        fault("length " + std::to_string(request.size()) + ", not " + std::to_string(orderreq::kLength));
        return false;
    }
    const int16_t sentBook = static_cast<int16_t>(ReadBE16(request.data() + host_order::kBookType));
    if (book != 0 ? sentBook != book : (sentBook < 1 || sentBook > 7 || sentBook == 6)) {
        fault("book " + std::to_string(sentBook) + " does not go with the code");
        return false;
    }
    if (request[kMarkerAt] != 'P') {
        fault("byte 219 is not 'P'");
        return false;
    }
    // Recorded, and the request still answered: the books do not depend on the number.
    CheckRequestNumberLocked(request, user);
    std::vector<OrderMessage> out;
    desk.books.TakeRequest(request, user, HostNow(), &out);
    SendOrderMessagesLocked(out);
    return true;
}

void CTestHost::OrderFaultLocked(const std::string& line) {
    OrderDesk& desk = OrderDeskLocked();
    if (desk.faults.size() < kFaultLimit) desk.faults.push_back(line);
    if (m_logWriter) m_logWriter(line);
    m_cv.notify_all();
}

void CTestHost::CheckRequestNumberLocked(const Bytes& request, int32_t user) {
    OrderDesk& desk = OrderDeskLocked();
    const std::string what =
        "order request " + std::to_string(ReadBE16(request.data() + 10)) + " of user " + std::to_string(user) + ": ";
    const int32_t sequence = static_cast<int32_t>(ReadBE32(request.data() + kSequenceAt));
    auto [it, first] = desk.lastSequence.emplace(user, sequence);
    if (!first) {
        if (sequence == it->second) OrderFaultLocked(what + "number " + std::to_string(sequence) + " repeated");
        else if (sequence < it->second)
            OrderFaultLocked(what + "number " + std::to_string(sequence) + " after " + std::to_string(it->second));
        it->second = std::max(it->second, sequence);
    }
    if (auto stp = desk.expectedStp.find(user); stp != desk.expectedStp.end()) {
        const bool set = (request[host_order::kAddlFlags] & kStpBit) != 0;
        if (set != stp->second)
            OrderFaultLocked(what + "self-trade prevention bit " + (set ? "set" : "clear") + ", not " +
                             (stp->second ? "set" : "clear"));
    }
}

void CTestHost::ExpectSelfTradePrevention(int32_t userId, bool set) {
    std::lock_guard guard(m_lock);
    OrderDeskLocked().expectedStp[userId] = set;
}

std::vector<std::string> CTestHost::OrderFaults() const {
    std::lock_guard guard(m_lock);
    return OrderDeskLocked().faults;
}

std::vector<OrderMessage> CTestHost::OrderMessages() const {
    std::lock_guard guard(m_lock);
    return OrderDeskLocked().messages;
}

bool CTestHost::WaitForOrderMessages(size_t n, int timeoutMs) const {
    std::unique_lock lock(m_lock);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return OrderDeskLocked().messages.size() >= n; });
}

double CTestHost::PlaceOrder(const OrderSpec& spec) {
    std::lock_guard guard(m_lock);
    std::vector<OrderMessage> out;
    const double number = OrderDeskLocked().books.Place(spec, HostNow(), &out);
    SendOrderMessagesLocked(out);
    return number;
}

bool CTestHost::ApproveFreeze(double orderNumber) {
    std::lock_guard guard(m_lock);
    std::vector<OrderMessage> out;
    const bool done = OrderDeskLocked().books.ApproveFreeze(orderNumber, HostNow(), &out);
    SendOrderMessagesLocked(out);
    return done;
}

int CTestHost::CloseAuction(int32_t token, int16_t number) {
    std::lock_guard guard(m_lock);
    std::vector<OrderMessage> out;
    const int trades = OrderDeskLocked().books.CloseAuction(token, number, HostNow(), &out);
    SendOrderMessagesLocked(out);
    return trades;
}

bool CTestHost::RejectFreeze(double orderNumber) {
    std::lock_guard guard(m_lock);
    std::vector<OrderMessage> out;
    const bool done = OrderDeskLocked().books.RejectFreeze(orderNumber, HostNow(), &out);
    SendOrderMessagesLocked(out);
    return done;
}

void CTestHost::SetFreezeHandling(FreezeHandling handling) {
    std::lock_guard guard(m_lock);
    OrderDeskLocked().books.SetFreezeHandling(handling);
}

void CTestHost::SetNextFillNumber(int32_t number) {
    std::lock_guard guard(m_lock);
    OrderDeskLocked().books.SetNextFillNumber(number);
}

void CTestHost::ScriptOrderRefusal(int16_t requestCode, const OrderRefusal& refusal) {
    std::lock_guard guard(m_lock);
    int16_t book = 0;
    if (IsOrderCode(requestCode, &book)) OrderDeskLocked().books.ScriptRefusal(requestCode, refusal);
    else if (refusal.count != 0) OrderDeskLocked().scripts[requestCode].push_back(refusal);
}

void CTestHost::SetRestingDepth(int depth) {
    std::lock_guard guard(m_lock);
    std::vector<OrderMessage> out;
    OrderDeskLocked().books.SetRestingDepth(depth, HostNow(), &out);
    SendOrderMessagesLocked(out);
}

void CTestHost::EndTradingDay(int32_t nextDay) {
    std::lock_guard guard(m_lock);
    std::vector<OrderMessage> out;
    OrderDeskLocked().books.EndDay(nextDay, HostNow(), &out);
    SendOrderMessagesLocked(out);
}

std::vector<BookEntry> CTestHost::BookOrders(int32_t token) const {
    std::lock_guard guard(m_lock);
    return OrderDeskLocked().books.Orders(token);
}

std::vector<HostTrade> CTestHost::Trades() const {
    std::lock_guard guard(m_lock);
    return OrderDeskLocked().books.Trades();
}

}  // namespace testhost
