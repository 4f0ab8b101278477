// The host's side of the branch order value limits: the member's branches (5122 -> 5123), one
// branch's set and used amounts (5124 -> 5125) and the change of its set limits (5716 -> 5717).
// The set limits are the branch entries of the order value limits table that the user limits
// also read.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/wire.h"
#include "testhost/testhost.h"
#include "wire/branchlimits.h"
#include "wire/orderlimits.h"

namespace testhost {

namespace {

// Both kinds of manager may see the branches; only the corporate manager may change the limits.
constexpr int16_t kBlhCorpManager = 4;
constexpr int16_t kBlhBranchManager = 5;
// The answers about one branch and all refusals have this fixed length, also a refused list; only
// a granted list varies with the number of branches.
constexpr int16_t kBlhLength = static_cast<int16_t>(sizeof(BRANCH_LIMITS_BODY));
constexpr int16_t kBlhErrorNotManager = 16001;
constexpr int16_t kBlhErrorMember = 16041;
constexpr int16_t kBlhErrorBranch = 16054;

// The five-byte field is cut at the first NUL and then loses its trailing blanks, so "AB   "
// becomes "AB" and compares equal to the stored id. In a field of blanks alone nothing is found,
// the position plus one wraps to 0 and the whole string is erased. A message too short for the
// field gives an empty id.
std::string BlhMember(const Bytes& m) {
    if (m.size() < offsetof(BRANCH_LIMITS_BODY, cMemberId) + 5) return {};
    std::string s(reinterpret_cast<const char*>(m.data() + offsetof(BRANCH_LIMITS_BODY, cMemberId)), 5);
    s = s.substr(0, s.find('\0'));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The amounts of a segment are consecutive eight-byte doubles. Callers add the side to the buy
// entry, so the sell amount has to follow the buy amount directly.
size_t BlhAt(int segment, int entry) {
    return (segment == 0 ? offsetof(BRANCH_LIMITS_BODY, dFutures) : offsetof(BRANCH_LIMITS_BODY, dOptions)) +
           8 * static_cast<size_t>(entry);
}

}  // namespace

void CTestHost::AddBranches(const std::string& memberId, const std::vector<int16_t>& branches) {
    std::lock_guard guard(m_lock);
    auto& extra = m_extraBranches[memberId];
    // Repeated calls add to the list, and duplicates may go in; BranchesLocked removes them.
    extra.insert(extra.end(), branches.begin(), branches.end());
}

void CTestHost::SetBranchName(const std::string& memberId, int16_t branch, const std::string& name) {
    std::lock_guard guard(m_lock);
    m_branchNames[{memberId, branch}] = name;
}

void CTestHost::SetBranchUsed(const std::string& memberId, int16_t branch, const OrderValueLimits& used) {
    std::lock_guard guard(m_lock);
    m_branchUsed[{memberId, branch}] = used;
}

void CTestHost::ScriptBranchLimitsError(int nth, int16_t error, const std::string& text) {
    std::lock_guard guard(m_lock);
    // The count starts from now: after two sets, nth 1 is stored under 3 and meets the next one.
    // AnswerBranchLimitsLocked raises the counter before it looks, so nth 0 would name a set that
    // is already past.
    m_branchLimitsErrors[m_nBranchLimitsSets + nth] = {error, text};
}

void CTestHost::ScriptBranchListCount(int16_t claimed) {
    std::lock_guard guard(m_lock);
    // A claim of 0 or more replaces the count in the next list answer; a negative one leaves the
    // true count.
    m_nBranchListClaim = claimed;
}

size_t CTestHost::BranchCount(const std::string& memberId) const {
    std::lock_guard guard(m_lock);
    return BranchesLocked(memberId).size();
}

bool CTestHost::SendBranchLimitsAnswer(const std::string& memberId, int16_t branch) {
    Bytes m;
    {
        // The lock covers only the building of the message and is released before SendHostMessage
        // is called.
        std::lock_guard guard(m_lock);
        m = BuildBranchLimitsLocked(TC_BRANCH_LIMITS_SET_RESP, memberId, branch);
    }
    return SendHostMessage(m);
}

// A member's branches are those of its users together with the added ones. Users at branches 3, 1
// and 3 and an added 2 give 1, 2, 3. A user with branch 0 adds nothing.
std::vector<int16_t> CTestHost::BranchesLocked(const std::string& memberId) const {
    std::vector<int16_t> out;
    for (const auto& [id, user] : m_logonUsers)
        if (user.memberId == memberId && user.branch > 0) out.push_back(user.branch);
    if (auto it = m_extraBranches.find(memberId); it != m_extraBranches.end())
        out.insert(out.end(), it->second.begin(), it->second.end());
    // Sorting comes first because unique drops only neighbouring equals; it also fixes the order
    // in which the list answer shows the branches.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Used both for the inquiry and for the echo after a change; the code is the only difference
// between the two.
Bytes CTestHost::BuildBranchLimitsLocked(int16_t code, const std::string& memberId, int16_t branch) {
    Bytes m = BuildHostMessage(code, kBlhLength);
    std::memcpy(m.data() + offsetof(BRANCH_LIMITS_BODY, cMemberId), memberId.data(),
                std::min<size_t>(memberId.size(), 5));
    auto named = m_branchNames.find({memberId, branch});
    const std::string name = named != m_branchNames.end() ? named->second : "BRANCH " + std::to_string(branch);
    // The name field is blanked first, so a name shorter than 25 is padded with blanks and a
    // longer one is cut.
    std::memset(m.data() + offsetof(BRANCH_LIMITS_BODY, cBranchName), ' ', 25);
    std::memcpy(m.data() + offsetof(BRANCH_LIMITS_BODY, cBranchName), name.data(), std::min<size_t>(name.size(), 25));
    WriteBE16(m.data() + offsetof(BRANCH_LIMITS_BODY, nBranchId), static_cast<uint16_t>(branch));
    // The third part of the key is 0 for the branch itself. It must match the key the set request
    // writes, or a change would not show up here.
    const auto set = m_orderValueLimits.find({memberId, branch, 0});
    // A branch without stored limits or used amounts is answered from this default entry; the
    // lookups do not create entries in the tables.
    const OrderValueLimits none;
    const OrderValueLimits& limits = set != m_orderValueLimits.end() ? set->second : none;
    const auto usedIt = m_branchUsed.find({memberId, branch});
    const OrderValueLimits& used = usedIt != m_branchUsed.end() ? usedIt->second : none;
    for (int segment = 0; segment < 2; ++segment)
        for (int side = 0; side < 2; ++side) {
            WriteLimitDouble(m.data() + BlhAt(segment, kBrBuySet + side), limits.limit[segment][side]);
            WriteLimitDouble(m.data() + BlhAt(segment, kBrBuyUsed + side), used.limit[segment][side]);
        }
    return m;
}

// The checks run from the general to the special: signed on, own member, manager, then for one
// branch its length and existence, and for a change the corporate manager. The first that fails
// decides the error. False means only that the message is not a branch request.
bool CTestHost::AnswerBranchLimitsLocked(const Bytes& request) {
    if (request.size() < static_cast<size_t>(kHostHeaderLength)) return false;
    const auto code = static_cast<int16_t>(ReadBE16(request.data() + 10));
    int16_t answerCode = 0;
    switch (code) {
    case TC_BRANCH_LIST_REQ: answerCode = TC_BRANCH_LIST_RESP; break;
    case TC_BRANCH_LIMITS_REQ: answerCode = TC_BRANCH_LIMITS_RESP; break;
    case TC_BRANCH_LIMITS_SET_REQ: answerCode = TC_BRANCH_LIMITS_SET_RESP; break;
    default: return false;
    }
    const std::string member = BlhMember(request);
    auto send = [&](Bytes m) {
        // Only answers to a change can be held back, and that includes its refusals, because
        // refuse goes through send too.
        if (code == TC_BRANCH_LIMITS_SET_REQ && m_bHoldLimitAnswers)
            m_heldLimitAnswers.push_back(std::move(m));
        else
            SendLogonAnswerLocked(std::move(m), false);
        return true;
    };
    auto refuse = [&](int16_t error, const std::string& text) {
        Bytes m = BuildErrorAnswer(answerCode, kBlhLength, error, text);
        // The refusal repeats the member id as it was read from the request, even when that id is
        // the reason for refusing.
        std::memcpy(m.data() + offsetof(BRANCH_LIMITS_BODY, cMemberId), member.data(), std::min<size_t>(member.size(), 5));
        return send(std::move(m));
    };
    const auto signedOn = m_logonUsers.find(m_nSignedOnUser);
    if (m_nSignedOnUser == 0 || signedOn == m_logonUsers.end()) return refuse(kBlhErrorNotManager, "User not signed on.");
    const LogonUser& asker = signedOn->second;
    // The member is compared before the user type, so a dealer who asks about another member is
    // told of the member and not of his rights.
    if (member != asker.memberId) return refuse(kBlhErrorMember, "Invalid member id.");
    const bool manager = asker.userType == kBlhCorpManager || asker.userType == kBlhBranchManager;
    if (!manager) return refuse(kBlhErrorNotManager, "Not authorised to view branch limits.");
    const std::vector<int16_t> branches = BranchesLocked(member);
    if (code == TC_BRANCH_LIST_REQ) {
        const size_t n = branches.size();
        // Two bytes for each branch follow the count, so the message is as long as the true list.
        Bytes m = BuildHostMessage(answerCode, static_cast<int16_t>(kBranchListFirstAt + 2 * n));
        // A scripted claim changes the count field alone; the length and the branch numbers stay
        // true. It is used for one list and then reset to -1.
        const int16_t claimed = m_nBranchListClaim >= 0 ? static_cast<int16_t>(m_nBranchListClaim)
                                                        : static_cast<int16_t>(n);
        m_nBranchListClaim = -1;
        WriteBE16(m.data() + kBranchListCountAt, static_cast<uint16_t>(claimed));
        for (size_t i = 0; i < n; ++i)
            WriteBE16(m.data() + kBranchListFirstAt + 2 * i, static_cast<uint16_t>(branches[i]));
        return send(std::move(m));
    }
    // The list needs only the member id, so the full body is demanded just for the two requests
    // that name a branch.
    if (request.size() < sizeof(BRANCH_LIMITS_BODY)) return refuse(kBlhErrorBranch, "Invalid message length.");
    const auto branch = static_cast<int16_t>(ReadBE16(request.data() + offsetof(BRANCH_LIMITS_BODY, nBranchId)));
    if (std::find(branches.begin(), branches.end(), branch) == branches.end())
        return refuse(kBlhErrorBranch, "Invalid branch id.");
    if (code == TC_BRANCH_LIMITS_REQ) return send(BuildBranchLimitsLocked(TC_BRANCH_LIMITS_RESP, member, branch));
    if (asker.userType != kBlhCorpManager) return refuse(kBlhErrorNotManager, "Not authorised to set branch limits.");
    // Only a change that has passed every check is counted, so refused attempts do not use up the
    // nth of a scripted error.
    ++m_nBranchLimitsSets;
    if (auto scripted = m_branchLimitsErrors.find(m_nBranchLimitsSets); scripted != m_branchLimitsErrors.end()) {
        const auto error = scripted->second;
        // The entry goes before the refusal, and the return leaves the stored limits as they were.
        m_branchLimitsErrors.erase(scripted);
        return refuse(error.first, error.second);
    }
    // A branch's first change creates its entry. Only the set amounts are taken from the request;
    // used amounts in it are ignored, and the echo below shows those the host keeps.
    OrderValueLimits& limits = m_orderValueLimits[{member, branch, 0}];
    for (int segment = 0; segment < 2; ++segment)
        for (int side = 0; side < 2; ++side)
            limits.limit[segment][side] = ReadLimitDouble(request.data() + BlhAt(segment, kBrBuySet + side));
    return send(BuildBranchLimitsLocked(TC_BRANCH_LIMITS_SET_RESP, member, branch));
}

}  // namespace testhost
