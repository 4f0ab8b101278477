// The net-position inquiry 1771 and its 1772 pages, from the trade messages the books kept for
// each user and a table of carried positions a test fills.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "testhost/orderdesk.h"
#include "testhost/testhost.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace {

constexpr size_t kNpRequestLength = 80;
constexpr int16_t kNpUserCorpManager = 4;
constexpr int16_t kNpUserBranchManager = 5;
constexpr int16_t kNpErrorBranchManager = 16567;
constexpr const char* kNpTextBranchManager = "Branch Manager can not view Net Position of Corporate Manager.";
constexpr int16_t kNpErrorAnswerLength = 54 + 64;

// Removes blanks and zero bytes from the end only, so that a padded wire field compares equal to
// the same text stored without padding.
std::string NpTrimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

}  // namespace

// Quantities and values are signed, bought minus sold. lastPage is what a repeated page is served
// from, and held keeps finished answers that have not yet been given a sequence.
struct CTestHost::NetPosDesk {
    struct Total {
        int32_t quantity = 0;
        double value = 0;
    };
    std::vector<CarriedPosition> carried;
    int pageSize = 10;
    bool repeatPage = false;
    std::vector<std::pair<int32_t, Total>> lastPage;
    std::vector<Bytes> requests;
    std::vector<std::string> faults;
    bool hold = false;
    std::vector<Bytes> held;
};

void CTestHost::NetPosDeskDeleter::operator()(NetPosDesk* desk) const { delete desk; }

// Creates the desk on first use, also from the const getters, so reading the requests before any
// has come gives an empty list.
CTestHost::NetPosDesk& CTestHost::NetPosDeskLocked() const {
    if (!m_pNetPosDesk) m_pNetPosDesk.reset(new NetPosDesk);
    return *m_pNetPosDesk;
}

void CTestHost::AddCarriedPosition(const CarriedPosition& position) {
    std::lock_guard guard(m_lock);
    NetPosDeskLocked().carried.push_back(position);
}

// At least one record per page; with 0 no page could hold a token and the terminal would never get
// past the first.
void CTestHost::SetNetPositionPageSize(int records) {
    std::lock_guard guard(m_lock);
    NetPosDeskLocked().pageSize = std::max(1, records);
}

// While on, a request that continues after a token gets the previous page again instead of the
// next one.
void CTestHost::SetNetPositionRepeatPage(bool repeat) {
    std::lock_guard guard(m_lock);
    NetPosDeskLocked().repeatPage = repeat;
}

// Switching off sends what was held, in the order it was answered. Sequences are stamped here and
// not when the answer was built, so that they follow the order on the wire when other messages
// went out meanwhile.
void CTestHost::HoldNetPositionAnswers(bool on) {
    std::lock_guard guard(m_lock);
    NetPosDesk& desk = NetPosDeskLocked();
    desk.hold = on;
    if (on) return;
    for (Bytes& answer : desk.held) {
        StampSequenceLocked(answer);
        WriteFrameLocked(answer, FrameFault::None);
    }
    desk.held.clear();
}

// Holds every 1771 received, also those that were malformed or refused, since they are kept before
// any check.
std::vector<Bytes> CTestHost::NetPositionRequests() const {
    std::lock_guard guard(m_lock);
    return NetPosDeskLocked().requests;
}

std::vector<std::string> CTestHost::NetPositionFaults() const {
    std::lock_guard guard(m_lock);
    return NetPosDeskLocked().faults;
}

// True means the message was a 1771, not that an answer was sent: a wrong length or a missing
// sign-on is recorded as a fault and gets no reply. Requests outside the asker's rights get an
// error answer, and the rest get one 1772 page.
bool CTestHost::AnswerNetPositionLocked(const Bytes& request) {
    using fields::I16;
    using fields::I32;
    if (request.size() < 40 || I16(request, 10) != 1771) return false;
    NetPosDesk& desk = NetPosDeskLocked();
    desk.requests.push_back(request);
    // Wakes waiters as soon as the request is recorded, before it is checked or answered.
    m_cv.notify_all();
    // Both the bytes received and the length field in the header must say 80; past this point the
    // fixed offsets below can be read.
    if (request.size() != kNpRequestLength || I16(request, 38) != static_cast<int16_t>(kNpRequestLength)) {
        desk.faults.push_back("net position request of " + std::to_string(request.size()) + " bytes");
        return true;
    }
    if (m_nSignedOnUser == 0) {
        desk.faults.push_back("net position request before a sign-on");
        return true;
    }
    const std::string trader = NpTrimmed(fields::TextAt(request, 45, 5));
    const int16_t branch = I16(request, 52);
    const int32_t user = I32(request, 54);
    // The paging key: the page starts with the first token above it, and 0 asks for the first
    // page.
    const int32_t after = I32(request, 58);
    const std::string group = NpTrimmed(fields::TextAt(request, 63, 3));
    const bool cumulative = request[67] == 'Y';
    const std::string participant = NpTrimmed(fields::TextAt(request, 68, 12));
    // Unexpected letters are noted as a fault, but the request is still served; anything but 'Y'
    // in byte 67 counts as not cumulative.
    if (request[62] != 'A' || request[66] != 'D' || (request[67] != 'N' && request[67] != 'Y'))
        desk.faults.push_back("net position request with letters " + std::string(1, static_cast<char>(request[62])) +
                              static_cast<char>(request[66]) + static_cast<char>(request[67]));

    // Held answers are stored without a sequence, because HoldNetPositionAnswers stamps them when
    // they go out.
    auto send = [&](Bytes m) {
        if (desk.hold) {
            desk.held.push_back(std::move(m));
            return;
        }
        StampSequenceLocked(m);
        WriteFrameLocked(m, FrameFault::None);
    };
    auto refuse = [&](int16_t error, const std::string& text) {
        send(BuildErrorAnswer(1772, kNpErrorAnswerLength, error, text));
    };
    // The asker's rights.
    const auto asker = m_logonUsers.find(m_nSignedOnUser);
    // The member named in the request must be the asker's own, whatever the asker's type.
    if (asker == m_logonUsers.end() || trader != NpTrimmed(asker->second.memberId)) {
        refuse(kQuickCancelErrorScope, kQuickCancelTextScope);
        return true;
    }
    const LogonUser& u = asker->second;
    // Checked ahead of the general scope, which a branch manager asking within the own branch
    // would pass; this case has its own error code and text.
    if (u.userType == kNpUserBranchManager && user != 0) {
        auto named = m_logonUsers.find(user);
        if (named != m_logonUsers.end() && named->second.userType == kNpUserCorpManager) {
            refuse(kNpErrorBranchManager, kNpTextBranchManager);
            return true;
        }
    }
    // A corporate manager may ask for any branch and user, a branch manager for any user of the
    // own branch, and everyone else only for exactly their own branch and user number.
    const bool inScope = u.userType == kNpUserCorpManager ||
                         (u.userType == kNpUserBranchManager && branch == u.branch) ||
                         (branch == u.branch && user == u.userId);
    if (!inScope) {
        refuse(kQuickCancelErrorScope, kQuickCancelTextScope);
        return true;
    }

    std::vector<std::pair<int32_t, NetPosDesk::Total>> page;
    // The first page is built afresh even with repeating on, so there is a page to repeat.
    if (desk.repeatPage && after != 0) {
        page = desk.lastPage;
    } else {
        // Each side's trade message once: the member's, narrowed as asked.
        std::map<int32_t, NetPosDesk::Total> totals;
        // Keyed by user, fill and side: a repeated message for the same fill is counted once,
        // while a user who is on both sides of a fill still gets both the buy and the sell.
        std::set<std::tuple<int32_t, int32_t, int16_t>> seen;
        namespace t = host_trade;
        for (const OrderMessage& m : OrderDeskLocked().messages) {
            // The participant field is the furthest one checked for, so a message too short to
            // hold its 12 bytes is left out.
            if (m.Code() != 2222 || m.msg.size() < t::kParticipant + 12) continue;
            const int32_t side = I16(m.msg, t::kSide);
            const int32_t fill = I32(m.msg, t::kFillNumber);
            if (!seen.insert({m.userId, fill, static_cast<int16_t>(side)}).second) continue;
            const std::string member = NpTrimmed(fields::TextAt(m.msg, t::kBrokerId, 5));
            if (member != trader) continue;
            auto owner = m_logonUsers.find(m.userId);
            const int16_t ownerBranch = owner != m_logonUsers.end() ? owner->second.branch : int16_t{0};
            // The branch comes from the trade owner's logon entry, 0 if there is none. A 0 in the
            // request's branch or user means no narrowing by it.
            if (branch != 0 && ownerBranch != branch) continue;
            if (user != 0 && m.userId != user) continue;
            const std::string account = NpTrimmed(fields::TextAt(m.msg, t::kAccount, 10));
            // An account that is empty or begins with the member code counts as the member's own:
            // for member "ABC", "ABC01" is own and "C123" is a client's. A group other than PRO or
            // CLI lets both through.
            const bool pro = account.empty() || account.rfind(member, 0) == 0;
            if ((group == "PRO" && !pro) || (group == "CLI" && pro)) continue;
            if (!participant.empty() && NpTrimmed(fields::TextAt(m.msg, t::kParticipant, 12)) != participant) continue;
            const std::string instrument = NpTrimmed(fields::TextAt(m.msg, t::kInstrument, 6));
            const std::string symbol = NpTrimmed(fields::TextAt(m.msg, t::kSymbol, 10));
            const int32_t expiry = I32(m.msg, t::kExpiry);
            const int32_t strike = I32(m.msg, t::kStrike);
            const std::string optionType = NpTrimmed(fields::TextAt(m.msg, t::kOptionType, 2));
            const ContractLine* contract = nullptr;
            // The trade message is matched to a token by its contract terms. Expiries are compared
            // as whole days, so a different time of day does not matter, and strike and option
            // type are ignored for instruments beginning with FUT. The first match wins; without
            // one the trade is left out.
            if (m_pMarket)
                for (const ContractLine& c : m_pMarket->contracts)
                    if (c.token >= 1001 && c.instrument == instrument && c.symbol == symbol &&
                        c.expiry / 86400 == expiry / 86400 && (instrument.rfind("FUT", 0) == 0 || (c.strike == strike && c.optionType == optionType))) {
                        contract = &c;
                        break;
                    }
            if (contract == nullptr) continue;
            const int32_t quantity = I32(m.msg, t::kFillQty);
            // Hundredths of a rupee: price in hundredths x quantity x the multiplier the terminal keeps.
            const double value = static_cast<double>(I32(m.msg, t::kFillPrice)) * quantity * m_pMarket->MultiplierOf(*contract);
            NetPosDesk::Total& total = totals[contract->token];
            // Side 1 adds and the other side subtracts: 100 bought and 40 sold leave 60. A token
            // netted to 0 keeps its entry, whose value is then the difference between what was
            // paid and received.
            total.quantity += side == 1 ? quantity : -quantity;
            total.value += side == 1 ? value : -value;
        }
        // Carried positions join only a cumulative request, added to the day's total of the same
        // token or starting one of their own.
        if (cumulative)
            for (const CarriedPosition& c : desk.carried) {
                if (c.member != trader || (branch != 0 && c.branch != branch) || (user != 0 && c.userId != user)) continue;
                NetPosDesk::Total& total = totals[c.token];
                total.quantity += c.quantity;
                total.value += c.value;
            }
        // The map runs in ascending token order, which is what makes the last token of one page a
        // valid start for the next. With tokens 1001 to 1012 and ten to a page, after 0 gives 1001
        // to 1010 and after 1010 gives the last two.
        for (const auto& [token, total] : totals) {
            if (token <= after) continue;
            if (static_cast<int>(page.size()) >= desk.pageSize) break;
            page.emplace_back(token, total);
        }
    }
    // Kept for every page served, so a repeat returns the latest one; repeating stores the same
    // page again.
    desk.lastPage = page;
    // A 40-byte header, the two-byte count and 16 bytes a record: ten records make 202 bytes. An
    // empty page is still sent, as 42 bytes with a count of 0.
    Bytes m = BuildHostMessage(1772, static_cast<int16_t>(40 + 2 + 16 * page.size()));
    fields::Put16(m, 40, static_cast<int>(page.size()));
    for (size_t i = 0; i < page.size(); ++i) {
        // Token, quantity and an eight-byte value fill the 16 bytes, so records start at 42, 58,
        // 74 and so on.
        const size_t at = 42 + 16 * i;
        fields::Put32(m, at, page[i].first);
        fields::Put32(m, at + 4, page[i].second.quantity);
        fields::PutDouble(m, at + 8, page[i].second.value);
    }
    send(std::move(m));
    return true;
}

}  // namespace testhost
