// The host's side of the user order value limits: a user's limits (5128 -> 5129) and their
// modification (5730 -> 5731) from one table per member, branch and user, with the used values
// taken from the user's orders and trades in the books; the host's own change 5720 on request.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "core/wire.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "testhost/orderdesk.h"
#include "testhost/testhost.h"
#include "wire/userlimits.h"

namespace testhost {

namespace {

// Holds order values within limits set per user and per branch, split by futures or options and by
// buy or sell. Both kinds of limit sit in one table, the branch's under user id 0. Used values are
// not stored: order checks, limit queries and changes each count them afresh from the order books
// through UsedValuesLocked. Methods ending in Locked expect m_lock to be held already; the public
// ones take it themselves.
constexpr int16_t kOvlCorpManager = 4;
constexpr int16_t kOvlBranchManager = 5;
constexpr int16_t kOvlLength = static_cast<int16_t>(sizeof(USER_LIMIT_INFO));
constexpr size_t kOvlFutures = offsetof(USER_LIMIT_INFO, Futures);
constexpr size_t kOvlOptions = offsetof(USER_LIMIT_INFO, Options);

constexpr int16_t kOvlErrorNotManager = 16001;
constexpr int16_t kOvlErrorMember = 16041;
constexpr int16_t kOvlErrorBranch = 16054;
constexpr int16_t kOvlErrorNoSuchUser = 16273;
constexpr int16_t kOvlErrorBelowUsed = 16489;
constexpr int16_t kOvlErrorAboveBranch = 16490;

// An id that fills all five bytes has no NUL, so find returns npos and the whole field is kept.
// The message must reach past the field, which AnswerUserLimitsLocked checks by size before it
// calls this.
std::string OvlMember(const Bytes& m) {
    std::string s(reinterpret_cast<const char*>(m.data() + offsetof(USER_LIMIT_INFO, cMemberId)), 5);
    return s.substr(0, s.find('\0'));
}

// Doubles travel as their bit pattern in big-endian order, so the bytes are turned as an integer
// and only then taken as a double.
double OvlDouble(const Bytes& m, size_t at) { return std::bit_cast<double>(ReadBE64(m.data() + at)); }

void OvlPutDouble(Bytes& m, size_t at, double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    WriteBE32(m.data() + at, static_cast<uint32_t>(bits >> 32));
    WriteBE32(m.data() + at + 4, static_cast<uint32_t>(bits));
}

// Byte offset of one double: entry 3 lies 24 bytes into its segment's block. Callers add the side,
// 0 for buy and 1 for sell, to the entry of a buy field, so each sell field has to follow its buy
// field directly.
size_t OvlEntry(int segment, int entry) {
    return (segment == 0 ? kOvlFutures : kOvlOptions) + 8 * static_cast<size_t>(entry);
}

}  // namespace

// User id 0 sets the limits of the whole branch. The entry is replaced whole and not checked
// against used values or the branch, unlike a change that arrives as a message.
void CTestHost::SetOrderValueLimits(const std::string& memberId, int16_t branch, int32_t userId,
                                    const OrderValueLimits& limits) {
    std::lock_guard guard(m_lock);
    m_orderValueLimits[{memberId, branch, userId}] = limits;
}

// Looks up with find, so asking about a user without an entry gives default limits and does not
// create one. A new entry would make LimitsRefusalLocked start counting for him.
CTestHost::OrderValueLimits CTestHost::GetOrderValueLimits(const std::string& memberId, int16_t branch,
                                                           int32_t userId) const {
    std::lock_guard guard(m_lock);
    auto it = m_orderValueLimits.find({memberId, branch, userId});
    return it == m_orderValueLimits.end() ? OrderValueLimits{} : it->second;
}

// Arms one refusal for a modification. It is spent by the first one that passes the sign-on,
// member, user and branch checks; error 0 disarms it.
void CTestHost::ScriptUserLimitsError(int16_t error, const std::string& text) {
    std::lock_guard guard(m_lock);
    m_userLimitsError = {error, text};
}

// Holds back answers to modifications only, refusals included; queries are still answered. Letting
// go sends the gathered answers in the order they were made.
void CTestHost::HoldUserLimitsAnswers(bool hold) {
    std::lock_guard guard(m_lock);
    m_bHoldLimitAnswers = hold;
    if (hold) return;
    std::vector<Bytes> held;
    held.swap(m_heldLimitAnswers);
    for (Bytes& m : held) SendLogonAnswerLocked(std::move(m), false);
}

size_t CTestHost::HeldUserLimitsAnswers() const {
    std::lock_guard guard(m_lock);
    return m_heldLimitAnswers.size();
}

// A memberId given here changes only the member field of the message; limits and used values are
// still looked up under the user's own member. Returns false for a user without a logon entry.
bool CTestHost::SendUserLimitsUpdate(int32_t userId, const std::string& memberId) {
    Bytes m;
    {
        std::lock_guard guard(m_lock);
        auto it = m_logonUsers.find(userId);
        if (it == m_logonUsers.end()) return false;
        m = BuildUserLimitsLocked(TC_USER_LIMITS_UPDATE, it->second, memberId.empty() ? it->second.memberId : memberId);
    }
    return SendHostMessage(m);
}

void CTestHost::UsedValuesLocked(const LogonUser& user, double used[2][2], double branchUsed[2][2]) const {
    // Used values per segment and side: the open remainder and the traded quantity at their prices.
    // -1: nothing used on that side, which the terminal shows as an empty field.
    for (int segment = 0; segment < 2; ++segment)
        for (int side = 0; side < 2; ++side) used[segment][side] = branchUsed[segment][side] = -1;
    // The first value on a side replaces the -1 mark instead of adding to it: a remainder worth
    // 3000 gives 3000, not 2999, and a trade worth 2000 then makes it 5000.
    auto add = [](double& total, double value) { total = (total < 0 ? 0 : total) + value; };
    auto segmentOf = [this](int32_t token) { return SegmentOfLocked(token); };
    // Goes by the logon entries, so orders of an id without one count for no branch.
    auto inBranch = [&](int32_t id) {
        auto it = m_logonUsers.find(id);
        return it != m_logonUsers.end() && it->second.memberId == user.memberId && it->second.branch == user.branch;
    };
    const COrderBooks& books = BooksLocked();
    for (const LiveOrder& o : books.LiveOrders(HostNow())) {
        const BookEntry& e = o.entry;
        // The cast comes before the product, so it is formed in double: a price of 5000000 by 1000
        // is 5000000000, more than 32 bits hold.
        const double value = static_cast<double>(e.price) * e.remaining;
        const int side = e.side == 2 ? 1 : 0;
        if (e.userId == user.userId) add(used[segmentOf(e.token)][side], value);
        if (inBranch(e.userId)) add(branchUsed[segmentOf(e.token)][side], value);
    }
    // The two sides of a trade are counted separately, so a trade between two users of one branch
    // adds its value to the branch's buy side and to its sell side.
    for (const HostTrade& t : books.TradeLog()) {
        const double value = static_cast<double>(t.price) * t.quantity;
        if (t.buyUser == user.userId) add(used[segmentOf(t.token)][0], value);
        if (t.sellUser == user.userId) add(used[segmentOf(t.token)][1], value);
        if (inBranch(t.buyUser)) add(branchUsed[segmentOf(t.token)][0], value);
        if (inBranch(t.sellUser)) add(branchUsed[segmentOf(t.token)][1], value);
    }
}

// Gives the index into the segment arrays: 1 for an instrument that starts with OPT, such as
// OPTIDX, else 0. Without a market or a contract for the token the result is 0 as well.
int CTestHost::SegmentOfLocked(int32_t token) const {
    const ContractLine* c = m_pMarket ? m_pMarket->FindContract(token) : nullptr;
    return c != nullptr && c->instrument.rfind("OPT", 0) == 0 ? 1 : 0;
}

// Returns the error to refuse an order with, or 0 when these limits do not object. Short requests,
// codes other than 2000 and unknown users also give 0, so 0 alone does not mean that the order is
// valid.
int16_t CTestHost::LimitsRefusalLocked(int32_t userId, const Bytes& request) const {
    namespace o = host_order;
    if (request.size() < o::kVolume + 4 || static_cast<int16_t>(ReadBE16(request.data() + 10)) != 2000) return 0;
    const auto it = m_logonUsers.find(userId);
    if (it == m_logonUsers.end()) return 0;
    const LogonUser& user = it->second;
    const int side = static_cast<int16_t>(ReadBE16(request.data() + o::kBuySell)) == 2 ? 1 : 0;
    const int segment = SegmentOfLocked(static_cast<int32_t>(ReadBE32(request.data() + o::kFirstBodyByte + 14)));
    const double quantity = static_cast<int32_t>(ReadBE32(request.data() + o::kVolume));
    const double value = static_cast<double>(static_cast<int32_t>(ReadBE32(request.data() + o::kPrice))) * quantity;
    // The user's order limits, where they were set: one order's quantity and value.
    if (const auto limits = m_orderLimits.find({user.memberId, user.userId, false}); limits != m_orderLimits.end()) {
        // Zero means not set in these two limits. Quantity is compared first, so an order beyond
        // both is refused for its quantity; one exactly at a limit passes.
        if (limits->second.quantity > 0 && quantity > limits->second.quantity) return kErrorOrderQuantityLimit;
        if (limits->second.value > 0 && value > limits->second.value) return kErrorOrderValueLimit;
    }
    // The user's and his branch's order value limits: what is used on the side with this order.
    // Counting what is used walks every live order, so it is left out where no such limit is set.
    if (m_orderValueLimits.find({user.memberId, user.branch, user.userId}) == m_orderValueLimits.end() &&
        m_orderValueLimits.find({user.memberId, user.branch, 0}) == m_orderValueLimits.end())
        return 0;
    double used[2][2];
    double branchUsed[2][2];
    UsedValuesLocked(user, used, branchUsed);
    // Numbers the pairs: 0 futures buy, 1 futures sell, 2 options buy, 3 options sell. It is added
    // to a base error, so each base needs four codes in a row.
    const int entry = 2 * segment + side;
    auto beyond = [&](int32_t id, const double usedOnSide) {
        const auto set = m_orderValueLimits.find({user.memberId, user.branch, id});
        if (set == m_orderValueLimits.end()) return false;
        const double limit = set->second.limit[segment][side];
        // With a limit of 10000 and 7000 used, an order worth 3000 passes and one worth 3001 is
        // refused. The -1 mark counts as zero used, and only kLimitUnlimited lifts the check.
        return limit != kLimitUnlimited && std::max(usedOnSide, 0.0) + value > limit;
    };
    if (beyond(user.userId, used[segment][side])) return static_cast<int16_t>(kErrorUserValueLimit + entry);
    if (beyond(0, branchUsed[segment][side])) return static_cast<int16_t>(kErrorBranchValueLimit + entry);
    return 0;
}

Bytes CTestHost::BuildUserLimitsLocked(int16_t code, const LogonUser& user, const std::string& memberId) {
    double used[2][2];
    double branchUsed[2][2];
    UsedValuesLocked(user, used, branchUsed);
    // Stands in for a missing entry. The lambda returns a reference to it, so it has to live as
    // long as own and branch do.
    const OrderValueLimits none;
    auto find = [&](int32_t id) -> const OrderValueLimits& {
        auto it = m_orderValueLimits.find({user.memberId, user.branch, id});
        return it == m_orderValueLimits.end() ? none : it->second;
    };
    const OrderValueLimits& own = find(user.userId);
    const OrderValueLimits& branch = find(0);

    Bytes m = BuildHostMessage(code, kOvlLength);
    // Copies no more than the field's width; a text that fills it has no closing NUL.
    std::memcpy(m.data() + offsetof(USER_LIMIT_INFO, cMemberId), memberId.data(), std::min<size_t>(memberId.size(), 5));
    WriteBE16(m.data() + offsetof(USER_LIMIT_INFO, nBranchId), static_cast<uint16_t>(user.branch));
    std::memcpy(m.data() + offsetof(USER_LIMIT_INFO, cUserName), user.userName.data(),
                std::min<size_t>(user.userName.size(), 25));
    WriteBE32(m.data() + offsetof(USER_LIMIT_INFO, lUserId), static_cast<uint32_t>(user.userId));
    for (int segment = 0; segment < 2; ++segment)
        for (int side = 0; side < 2; ++side) {
            OvlPutDouble(m, OvlEntry(segment, kBranchBuyLimit + side), branch.limit[segment][side]);
            OvlPutDouble(m, OvlEntry(segment, kBranchUsedBuy + side), branchUsed[segment][side]);
            OvlPutDouble(m, OvlEntry(segment, kUserBuyLimit + side), own.limit[segment][side]);
            OvlPutDouble(m, OvlEntry(segment, kUserUsedBuy + side), used[segment][side]);
        }
    return m;
}

// Returns false for a message that is no limits request and leaves it to the caller; a refusal
// returns true, since it has been answered. The first check that fails picks the error, so their
// order decides what the terminal sees.
bool CTestHost::AnswerUserLimitsLocked(const Bytes& request) {
    if (request.size() < static_cast<size_t>(kHostHeaderLength)) return false;
    const auto code = static_cast<int16_t>(ReadBE16(request.data() + 10));
    if (code != TC_USER_LIMITS_REQ && code != TC_USER_LIMITS_MODIFY_REQ) return false;
    const int16_t answerCode = code == TC_USER_LIMITS_REQ ? TC_USER_LIMITS_RESP : TC_USER_LIMITS_MODIFY_RESP;
    const std::string member = request.size() >= sizeof(USER_LIMIT_INFO) ? OvlMember(request) : std::string();
    auto answer = [&](Bytes m) {
        if (code == TC_USER_LIMITS_MODIFY_REQ && m_bHoldLimitAnswers)
            m_heldLimitAnswers.push_back(std::move(m));
        else
            SendLogonAnswerLocked(std::move(m), false);
    };
    auto refuse = [&](int16_t error, const std::string& text) {
        Bytes m = BuildErrorAnswer(answerCode, kOvlLength, error, text);
        std::memcpy(m.data() + offsetof(USER_LIMIT_INFO, cMemberId), member.data(), std::min<size_t>(member.size(), 5));
        answer(std::move(m));
        return true;
    };
    if (request.size() < sizeof(USER_LIMIT_INFO)) return refuse(kOvlErrorMember, "Invalid message length.");
    const auto signedOn = m_logonUsers.find(m_nSignedOnUser);
    if (m_nSignedOnUser == 0 || signedOn == m_logonUsers.end())
        return refuse(kOvlErrorNotManager, "User not signed on.");
    const LogonUser& asker = signedOn->second;
    if (member != asker.memberId) return refuse(kOvlErrorMember, "Invalid member id.");
    const auto userId = static_cast<int32_t>(ReadBE32(request.data() + offsetof(USER_LIMIT_INFO, lUserId)));
    // A user of another member is refused in the same way as an unknown id.
    auto target = m_logonUsers.find(userId);
    if (target == m_logonUsers.end() || target->second.memberId != asker.memberId)
        return refuse(kOvlErrorNoSuchUser, "Invalid user id.");
    LogonUser& user = target->second;
    const bool manager = asker.userType == kOvlCorpManager || asker.userType == kOvlBranchManager;
    if (code == TC_USER_LIMITS_REQ) {
        // A dealer sees his own limits only.
        if (!manager && userId != asker.userId) return refuse(kOvlErrorNotManager, "Not authorised to view limits.");
        if (asker.userType == kOvlBranchManager && user.branch != asker.branch)
            return refuse(kOvlErrorBranch, "User does not belong to the branch.");
        SendLogonAnswerLocked(BuildUserLimitsLocked(TC_USER_LIMITS_RESP, user, member), false);
        return true;
    }
    if (!manager) return refuse(kOvlErrorNotManager, "Not authorised to modify limits.");
    const auto branch = static_cast<int16_t>(ReadBE16(request.data() + offsetof(USER_LIMIT_INFO, nBranchId)));
    // The branch in the request must be the target user's own, whichever manager asks; a branch
    // manager must belong to it too.
    if (branch != user.branch || (asker.userType == kOvlBranchManager && user.branch != asker.branch))
        return refuse(kOvlErrorBranch, "User does not belong to the branch.");
    if (m_userLimitsError.first != 0) {
        const auto scripted = m_userLimitsError;
        m_userLimitsError = {0, {}};
        return refuse(scripted.first, scripted.second);
    }
    // The checks against what the host knows, not against what the request carries back.
    const Bytes current = BuildUserLimitsLocked(TC_USER_LIMITS_RESP, user, member);
    OrderValueLimits wanted;
    for (int segment = 0; segment < 2; ++segment)
        for (int side = 0; side < 2; ++side) {
            // With 500 used and a branch limit of 1000, a limit of 400 is refused as below the
            // used value, 500 to 1000 are taken, and 1001 or unlimited is refused as above the
            // branch.
            const double limit = OvlDouble(request, OvlEntry(segment, kUserBuyLimit + side));
            const double usedValue = OvlDouble(current, OvlEntry(segment, kUserUsedBuy + side));
            const double branchLimit = OvlDouble(current, OvlEntry(segment, kBranchBuyLimit + side));
            if (limit != kLimitUnlimited && limit < 0) return refuse(kOvlErrorBelowUsed, "Invalid limit value.");
            if (limit != kLimitUnlimited && usedValue > 0 && limit < usedValue)
                return refuse(kOvlErrorBelowUsed, "User limit is below the used value.");
            if (branchLimit != kLimitUnlimited && (limit == kLimitUnlimited || limit > branchLimit))
                return refuse(kOvlErrorAboveBranch, "User limit exceeds the branch limit.");
            wanted.limit[segment][side] = limit;
        }
    // Stored only after all four entries have passed, so a refusal midway leaves the old limits
    // whole. The answer is built after this and therefore carries the new ones.
    m_orderValueLimits[{user.memberId, user.branch, user.userId}] = wanted;
    answer(BuildUserLimitsLocked(TC_USER_LIMITS_MODIFY_RESP, user, member));
    return true;
}

}  // namespace testhost
