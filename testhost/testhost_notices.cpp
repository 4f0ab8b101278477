// The host's notices that tests ask for: a system cancellation, the negotiated and freeze notices
// of an order, the collateral limit, the outage, give-ups and participant trade notices.
#include <algorithm>
#include <cstring>
#include <optional>

#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

using namespace fields;

namespace {

// The time is written over bytes 4 to 7 after the build, so the caller only has to fill in the
// body. The length must cover the last offset the caller writes, since the Put calls that follow
// address fixed positions in the message.
Bytes Stamped(int16_t code, int16_t length, int16_t error = 0) {
    Bytes m = BuildHostMessage(code, length, error);
    Put32(m, 4, HostNow());
    return m;
}

}  // namespace

// Cancels the order in the books first and then rewrites what the books produced, so a
// cancellation that CancelOrder refuses sends nothing and returns false. Unlike the other notices
// here, it does not ask for a signed-on user before acting.
bool CTestHost::CancelBySystem(double orderNumber, int16_t error) {
    std::lock_guard guard(m_lock);
    std::vector<OrderMessage> out;
    if (!BooksLocked().CancelOrder(orderNumber, HostNow(), &out)) return false;
    for (OrderMessage& m : out) {
        // Bytes 10 and 12 hold the message code and the error. The books' own code is replaced in
        // each message of the cancellation, so the member sees 9002 with the caller's reason
        // instead of an answer to a request of its own.
        Put16(m.msg, 10, 9002);
        Put16(m.msg, 12, error);
    }
    SendOrderMessagesLocked(out);
    return true;
}

// The books make the record of the order under the given code, and only the byte at 46 is changed
// afterwards. The notice goes to the user of the order, who need not be the one signed on; the
// signed-on check only makes sure there is a session.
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

// The book takes the new price before the notice is made, so the record sent already reflects the
// change. A false return after the signed-on check means that ChangePrice gave no order back.
bool CTestHost::SendPriceUpdate(double orderNumber, int32_t price, bool bit40) {
    std::lock_guard guard(m_lock);
    if (m_nSignedOnUser == 0) return false;
    std::optional<LiveOrder> order = BooksLocked().ChangePrice(orderNumber, price, HostNow());
    if (!order) return false;
    // Only bit 0x40 of the terms byte is touched, and the other flags stay as the book set them.
    // With a byte of 0x41, clearing gives 0x01 and setting leaves 0x41.
    if (bit40)
        order->record[host_order::kTermsByte0] |= 0x40;
    else
        order->record[host_order::kTermsByte0] &= static_cast<uint8_t>(~0x40);
    std::vector<OrderMessage> out{{order->entry.userId, order->record}};
    SendOrderMessagesLocked(out);
    return true;
}

// Repeats the last 2073 sent for an order with another quantity, without going through the books:
// the order itself keeps its volumes. It therefore works only if such a confirmation is among the
// desk's messages.
bool CTestHost::SendConfirmationAgain(double orderNumber, int32_t quantity) {
    std::lock_guard guard(m_lock);
    if (m_nSignedOnUser == 0) return false;
    const OrderDesk& desk = OrderDeskLocked();
    // The search runs from the newest message back, so the latest confirmation is found when the
    // order has several. The code and size tests come before the order number is read, which keeps
    // short messages from being read past their end.
    const auto kept = std::find_if(desk.messages.rbegin(), desk.messages.rend(), [&](const OrderMessage& m) {
        return m.Code() == 2073 && m.msg.size() >= host_order::kTotalVolRemaining + 8 &&
               GetDouble(m.msg, host_order::kOrderNumber) == orderNumber;
    });
    if (kept == desk.messages.rend()) return false;
    // The change is made on a copy because the desk's list is the record of what was sent. The
    // copy also carries the user the confirmation first went to.
    OrderMessage again = *kept;
    Put32(again.msg, 4, HostNow());
    Put32(again.msg, host_order::kTotalVolRemaining, quantity);
    Put32(again.msg, host_order::kVolume, quantity);
    std::vector<OrderMessage> out{again};
    SendOrderMessagesLocked(out);
    return true;
}

// The member text fills bytes 45 to 56 and the value bytes 58 to 65, which ends exactly at the
// length of 66. A new field would need a larger length.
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
    // This notice does not come from Stamped, so its time is written here.
    Put32(m, 4, HostNow());
    std::vector<OrderMessage> out{{m_nSignedOnUser, m}};
    SendOrderMessagesLocked(out);
    return true;
}

bool CTestHost::SendGiveUp(const GiveUpSpec& spec) {
    std::lock_guard guard(m_lock);
    return SendGiveUpLocked(spec);
}

// One lock covers both the lookup of the fill and the send, which is why the Locked variants are
// called. It returns false when there is no such fill for the signed-on user, or when its contract
// is not in the market's list.
bool CTestHost::SendGiveUpOfFill(int16_t code, int32_t fillNumber, const std::string& participant) {
    std::lock_guard guard(m_lock);
    std::optional<GiveUpSpec> spec = GiveUpOfFillLocked(code, fillNumber, participant);
    return spec && SendGiveUpLocked(*spec);
}

// Rebuilds the data of a give-up from the 2222 trade message already sent to the signed-on user,
// so a test has to name only the fill number. Fills of other users are not found even if the
// number matches. The const_cast is there because OrderDeskLocked is not const.
std::optional<GiveUpSpec> CTestHost::GiveUpOfFillLocked(int16_t code, int32_t fillNumber,
                                                        const std::string& participant) const {
    if (m_nSignedOnUser == 0) return std::nullopt;
    const OrderDesk& desk = const_cast<CTestHost*>(this)->OrderDeskLocked();
    const auto trade = std::find_if(desk.messages.rbegin(), desk.messages.rend(), [&](const OrderMessage& m) {
        return m.userId == m_nSignedOnUser && m.Code() == 2222 && I32(m.msg, host_trade::kFillNumber) == fillNumber;
    });
    if (trade == desk.messages.rend() || !desk.market) return std::nullopt;
    const Bytes& t = trade->msg;
    // Text fields are padded, so trailing spaces and NULs are cut before comparing. The set of two
    // characters needs its explicit length, as the literal would otherwise end at the NUL. For
    // "AB" followed by four pad bytes the last kept index is 1 and erase(2) leaves "AB"; for a
    // field of padding alone npos + 1 wraps to 0 and the result is empty.
    const auto text = [&t](size_t at, size_t n) {
        std::string s(reinterpret_cast<const char*>(t.data() + at), n);
        s.erase(s.find_last_not_of(std::string(" \0", 2)) + 1);
        return s;
    };
    GiveUpSpec spec;
    spec.code = code;
    // The trade message names its contract by five fields and not by token, so all five must match
    // a contract line to find the token. Without a match the token keeps its initial value, and it
    // is GiveUpMessageLocked that then decides whether the token is known.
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
    // The trade carries the book as an ASCII digit while the give-up carries a number, so '1'
    // becomes 1.
    spec.book = static_cast<int16_t>(t[host_trade::kBookDigit] - '0');
    spec.tradeTime = I32(t, host_trade::kActivityTime);
    spec.openClose = static_cast<char>(t[host_trade::kOpenClose]);
    spec.cover = static_cast<char>(t[host_trade::kCoverUncover]);
    spec.participant = participant;
    return spec;
}

// The give-up always goes to the user signed on now, whatever order the spec names. Nothing is
// entered in m_giveUps here, so a give-up sent this way cannot be answered with success unless
// SendParticipantNotice has also kept it.
bool CTestHost::SendGiveUpLocked(const GiveUpSpec& spec) {
    if (m_nSignedOnUser == 0) return false;
    std::optional<Bytes> m = GiveUpMessageLocked(spec);
    if (!m) return false;
    std::vector<OrderMessage> out{{m_nSignedOnUser, *m}};
    SendOrderMessagesLocked(out);
    return true;
}

// Builds the message without sending it, because SendParticipantNotice also needs it as the record
// it keeps for a later approval.
std::optional<Bytes> CTestHost::GiveUpMessageLocked(const GiveUpSpec& spec) const {
    const OrderDesk& desk = const_cast<CTestHost*>(this)->OrderDeskLocked();
    const ContractLine* contract = nullptr;
    if (desk.market)
        for (const ContractLine& c : desk.market->contracts)
            if (c.token == spec.token) contract = &c;
    // The message describes the contract by its fields, taken from the market's line, so an
    // unknown token leaves nothing to fill them with.
    if (contract == nullptr) return std::nullopt;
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
    // A trade time of zero in the spec stands for the present moment.
    Put32(m, 100, spec.tradeTime != 0 ? spec.tradeTime : HostNow());
    m[104] = 'A';
    m[105] = static_cast<uint8_t>(spec.openClose);
    m[106] = static_cast<uint8_t>(spec.cover);
    PutText(m, 107, spec.participant, 12);
    // The give-up's state after the answer, as the answers to the member's own requests carry it.
    m[119] = spec.code == 4502 ? 'A' : spec.code == 4505 ? 'R' : 'N';
    m[120] = 'N';
    return m;
}

// Turns the trade message of a fill into a notice with another code. 4508 also opens a pending
// give-up in m_giveUps and 4510 cancels it; with other codes the notice is sent and the list stays
// as it is.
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
    // The give-up's state as the member sees it: pending until answered.
    if (code == 4508 || code == 4510) m[host_trade::kGiveUp] = 'P';
    // The member keeps a given-up trade pending until it answers; 4510 withdraws it.
    if (code == 4508 || code == 4510) {
        // Order number and fill number together identify a give-up, and AnswerGiveUpLocked looks
        // for the same pair. The order number is compared as an exact double, which works because
        // both sides are copies of the same value.
        const double order = GetDouble(trade->msg, host_trade::kOrderNumber);
        const auto kept = std::find_if(m_giveUps.begin(), m_giveUps.end(), [&](const HostGiveUp& g) {
            return g.orderNumber == order && g.tradeNumber == fillNumber;
        });
        if (code == 4510) {
            // The state becomes 'C' even if the give-up was answered before. When none is kept,
            // the notice still goes out.
            if (kept != m_giveUps.end()) kept->state = 'C';
        } else if (std::optional<GiveUpSpec> spec = GiveUpOfFillLocked(4502, fillNumber, participant)) {
            // The record is built under 4502, the code of an approval, because approve-all sends
            // it back as its answer. If the contract is not found nothing is kept, though the
            // notice is sent all the same.
            if (std::optional<Bytes> record = GiveUpMessageLocked(*spec)) {
                const auto user = m_logonUsers.find(m_nSignedOnUser);
                HostGiveUp g{user != m_logonUsers.end() ? user->second.memberId : std::string(), order, fillNumber,
                             'P', *record};
                // A second 4508 for the same trade replaces the entry, which makes an answered or
                // cancelled give-up pending again and avoids a duplicate that later searches would
                // not reach.
                if (kept != m_giveUps.end()) *kept = g;
                else m_giveUps.push_back(g);
            }
        }
    }
    std::vector<OrderMessage> out{{m_nSignedOnUser, m}};
    SendOrderMessagesLocked(out);
    return true;
}

// ---- the member's answers to give-ups ----

namespace {

constexpr int16_t kGiveUpApprove = 4500;
constexpr int16_t kGiveUpReject = 4503;
constexpr int16_t kGiveUpApproveAll = 4513;
constexpr int16_t kApproveAllLength = 46;
constexpr int16_t kGiveUpErrorLength = 290;
constexpr int16_t kCorporateManagerType = 4;

// 4511: the refusal of a give-up answer, the trade and order numbers as 8-byte integers.
Bytes GiveUpRefusal(int32_t trade, double order, const std::string& text) {
    Bytes m = Stamped(4511, kGiveUpErrorLength);
    // The numbers pass through a signed 64-bit integer first, so a negative one keeps its sign
    // bits; converting a negative double straight to an unsigned type is undefined.
    Put64(m, 14, static_cast<uint64_t>(static_cast<int64_t>(trade)));
    Put64(m, 30, static_cast<uint64_t>(static_cast<int64_t>(order)));
    // The text starts at 50, so 240 bytes fill the message to its length of 290. Longer text is
    // cut, and the count at 48 tells how many bytes are text.
    const size_t n = std::min<size_t>(text.size(), 240);
    Put16(m, 48, static_cast<int16_t>(n));
    std::memcpy(m.data() + 50, text.data(), n);
    return m;
}

}  // namespace

// The return value says whether the request was a give-up answer, not whether it succeeded. A
// refused or faulty one also returns true, so false is left for short messages and other codes.
bool CTestHost::AnswerGiveUpLocked(const Bytes& req) {
    if (req.size() < 12) return false;
    const int16_t code = I16(req, 10);
    if (code != kGiveUpApprove && code != kGiveUpReject && code != kGiveUpApproveAll) return false;
    const int32_t user = m_nSignedOnUser;
    const std::string what = "give-up request " + std::to_string(code) + " of user " + std::to_string(user) + ": ";
    const size_t length = code == kGiveUpApproveAll ? kApproveAllLength : kGiveUpLength;
    // Without a user or with the wrong length the request is noted as a fault and gets no reply.
    // It is not kept among the give-up requests either.
    if (user == 0 || req.size() != length) {
        OrderFaultLocked(what + (user == 0 ? "no user is signed on" : "length " + std::to_string(req.size())));
        return true;
    }
    // Kept before the asker's rights are checked, so GiveUpRequests also shows the requests that
    // are refused below.
    m_giveUpRequests.push_back(req);
    const auto asker = m_logonUsers.find(user);
    const std::string member = asker != m_logonUsers.end() ? asker->second.memberId : std::string();
    const bool manager = asker != m_logonUsers.end() && asker->second.userType == kCorporateManagerType;
    std::vector<OrderMessage> out;
    // An approve-all request has 46 bytes, which is too short for the order number at 42 to 49 and
    // the trade number at 50. Both are zero for it.
    const double order = code == kGiveUpApproveAll ? 0 : GetDouble(req, 42);
    const int32_t trade = code == kGiveUpApproveAll ? 0 : I32(req, 50);
    if (!manager) {
        out.push_back({user, GiveUpRefusal(trade, order, "Only the corporate manager may answer give up trades")});
    } else if (code == kGiveUpApproveAll) {
        // Each pending give-up of the asker's member gets its own 4502, made from the kept record.
        // Entries that are answered, cancelled or of another member are passed over.
        for (HostGiveUp& g : m_giveUps) {
            if (g.member != member || g.state != 'P') continue;
            g.state = 'A';
            Bytes m = g.record;
            m[104] = 'N';  // the flag the member's record keeps
            Put16(m, 10, 4502);
            Put32(m, 4, HostNow());
            Put32(m, 100, HostNow());
            m[119] = 'A';
            out.push_back({user, m});
        }
        // The list is empty only when nothing was pending, and the refusal makes sure the request
        // still gets a reply.
        if (out.empty()) out.push_back({user, GiveUpRefusal(0, 0, "No pending give up trades")});
    } else {
        // The member is part of the search, so a give-up of another member is reported as not
        // found.
        const auto g = std::find_if(m_giveUps.begin(), m_giveUps.end(), [&](const HostGiveUp& x) {
            return x.member == member && x.orderNumber == order && x.tradeNumber == trade;
        });
        // The end test comes first because the state can be read only from a found entry. Only 'P'
        // may be answered, so a second answer to the same give-up is refused.
        if (g == m_giveUps.end() || g->state != 'P') {
            out.push_back({user, GiveUpRefusal(trade, order, g == m_giveUps.end() ? "Give up trade not found"
                                                              : g->state == 'C' ? "Give up trade cancelled"
                                                                                : "Give up trade already answered")});
        } else {
            const bool approve = code == kGiveUpApprove;
            g->state = approve ? 'A' : 'R';
            // The answer is the member's own request with a new code, error, times and state, so
            // the other fields return as they were sent.
            Bytes m = req;
            Put16(m, 10, approve ? 4502 : 4505);
            Put16(m, 12, 0);
            Put32(m, 4, HostNow());
            Put32(m, 100, HostNow());
            m[119] = static_cast<uint8_t>(g->state);
            out.push_back({user, m});
        }
    }
    SendOrderMessagesLocked(out);
    return true;
}

std::vector<Bytes> CTestHost::GiveUpRequests() const {
    std::lock_guard guard(m_lock);
    return m_giveUpRequests;
}

// Returns 0 when no give-up is kept for the pair, which differs from the letters the host itself
// sets.
char CTestHost::GiveUpState(double orderNumber, int32_t tradeNumber) const {
    std::lock_guard guard(m_lock);
    for (const HostGiveUp& g : m_giveUps)
        if (g.orderNumber == orderNumber && g.tradeNumber == tradeNumber) return g.state;
    return 0;
}

// Changes the kept state alone and sends nothing to the member. Setting 'P' lets the give-up be
// answered once more.
bool CTestHost::SetGiveUpState(double orderNumber, int32_t tradeNumber, char state) {
    std::lock_guard guard(m_lock);
    for (HostGiveUp& g : m_giveUps) {
        if (g.orderNumber != orderNumber || g.tradeNumber != tradeNumber) continue;
        g.state = state;
        return true;
    }
    return false;
}

}  // namespace testhost
