// The host's side of the order and spread limits: the queries 5133 and 5254 answered with 5134
// and 5255, the changes 5732 and 5771 answered with 5733 and 5772, from one table per member and
// user, within the asker's scope.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/wire.h"
#include "testhost/testhost.h"
#include "wire/orderlimits.h"

namespace testhost {

namespace {

constexpr int16_t kOlhCorpManager = 4;
constexpr int16_t kOlhBranchManager = 5;
// The first error is for an asker whose type does not permit the request, the second for a user or
// member that does not fit the sign-on. The second also answers a set request that is too short.
constexpr int16_t kOlhErrorNotAvailable = 16052;
constexpr int16_t kOlhErrorUnknownUser = 16001;

// Cuts the five-byte field at the first NUL and then drops trailing spaces, so both kinds of
// padding give the same key for m_orderLimits: "AB" with three spaces and "AB" with three NULs
// both become "AB". The caller checks the size first.
std::string OlhMember(const Bytes& m) {
    std::string s(reinterpret_cast<const char*>(m.data() + kOrdLimMemberAt), 5);
    s = s.substr(0, s.find('\0'));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A request too short to hold a user gives 0.
int32_t OlhUser(const Bytes& m) {
    return m.size() >= kOrdLimUserAt + 4 ? static_cast<int32_t>(ReadBE32(m.data() + kOrdLimUserAt)) : 0;
}

// A member longer than five bytes is cut, and a shorter one leaves the rest of the field as the
// message was built.
void OlhPutBody(Bytes& m, const std::string& member, int32_t userId, double quantity, double value) {
    std::memcpy(m.data() + kOrdLimMemberAt, member.data(), std::min<size_t>(member.size(), 5));
    WriteBE32(m.data() + kOrdLimUserAt, static_cast<uint32_t>(userId));
    WriteLimitDouble(m.data() + kOrdLimQuantityAt, quantity);
    WriteLimitDouble(m.data() + kOrdLimValueAt, value);
}

}  // namespace

// Order and spread limits of one user are separate entries, told apart by the last part of the
// key.
void CTestHost::SetOrderLimits(const std::string& memberId, int32_t userId, bool spread, const OrderLimits& limits) {
    std::lock_guard guard(m_lock);
    m_orderLimits[{memberId, userId, spread}] = limits;
}

CTestHost::OrderLimits CTestHost::GetOrderLimits(const std::string& memberId, int32_t userId, bool spread) const {
    std::lock_guard guard(m_lock);
    auto it = m_orderLimits.find({memberId, userId, spread});
    return it == m_orderLimits.end() ? OrderLimits{} : it->second;
}

// The count starts from now: after two sets, nth = 1 scripts the error for the third.
void CTestHost::ScriptOrderLimitsError(int nth, int16_t error) {
    std::lock_guard guard(m_lock);
    m_orderLimitsErrors[m_nOrderLimitsSets + nth] = error;
}

// Each call counts as one set, with or without an error, and a scripted error is used up when it
// is met.
int16_t CTestHost::TakeOrderLimitsErrorLocked() {
    ++m_nOrderLimitsSets;
    auto scripted = m_orderLimitsErrors.find(m_nOrderLimitsSets);
    if (scripted == m_orderLimitsErrors.end()) return 0;
    const int16_t error = scripted->second;
    m_orderLimitsErrors.erase(scripted);
    return error;
}

// Returns false only for messages that are not limit requests, so a refused request still counts
// as answered.
bool CTestHost::AnswerOrderLimitsLocked(const Bytes& request) {
    if (request.size() < static_cast<size_t>(kHostHeaderLength)) return false;
    const auto code = static_cast<int16_t>(ReadBE16(request.data() + 10));
    bool spread = false;
    bool set = false;
    // Handled apart because its answer has another layout, with a text, and other rules on who may
    // ask.
    if (code == TC_ORDER_LIMITS_SET_CM_REQ) return AnswerCmOrderLimitsLocked(request);
    switch (code) {
    case TC_ORDER_LIMITS_QUERY_REQ: break;
    case TC_SPREAD_LIMITS_QUERY_REQ: spread = true; break;
    case TC_ORDER_LIMITS_SET_REQ: set = true; break;
    case TC_SPREAD_LIMITS_SET_REQ: spread = set = true; break;
    default: return false;
    }
    const auto answerCode = static_cast<int16_t>(code == TC_ORDER_LIMITS_QUERY_REQ    ? TC_ORDER_LIMITS_QUERY_RESP
                                                 : code == TC_SPREAD_LIMITS_QUERY_REQ ? TC_SPREAD_LIMITS_QUERY_RESP
                                                 : code == TC_ORDER_LIMITS_SET_REQ    ? TC_ORDER_LIMITS_SET_RESP
                                                                                      : TC_SPREAD_LIMITS_SET_RESP);
    const std::string member = request.size() >= kOrdLimUserAt ? OlhMember(request) : std::string();
    const int32_t userId = OlhUser(request);
    // Every outcome leaves through here, so a refusal also names the member and user of the
    // request. Only answers to changes can be held; queries are answered at once.
    auto answer = [&](int16_t error, const OrderLimits& limits) {
        Bytes m = BuildHostMessage(answerCode, kOrdLimSetLength, error);
        OlhPutBody(m, member, userId, limits.quantity, limits.value);
        if (set && m_bHoldLimitAnswers)
            m_heldLimitAnswers.push_back(std::move(m));
        else
            SendLogonAnswerLocked(std::move(m), false);
        return true;
    };
    // Refusals past the user checks carry the limits in force, which shows the asker that nothing
    // was changed.
    const auto stored = [&]() {
        auto it = m_orderLimits.find({member, userId, spread});
        return it == m_orderLimits.end() ? OrderLimits{} : it->second;
    };
    const auto signedOn = m_logonUsers.find(m_nSignedOnUser);
    if (m_nSignedOnUser == 0 || signedOn == m_logonUsers.end()) return answer(kOlhErrorUnknownUser, OrderLimits{});
    const LogonUser& asker = signedOn->second;
    const auto target = m_logonUsers.find(userId);
    // The target must exist, belong to the member named in the request, and that member must be
    // the asker's own. No type of user reaches into another member.
    if (target == m_logonUsers.end() || target->second.memberId != member || member != asker.memberId)
        return answer(kOlhErrorUnknownUser, OrderLimits{});
    const LogonUser& user = target->second;
    const bool own = userId == asker.userId;
    // Anyone reads his own (the logon asks for them); the rest by the asker's type.
    bool allowed = !set && own;
    // A corporate manager may read and change all users of the member. A branch manager may do so
    // for others of the same branch, but for himself only the reading allowed above remains,
    // because of the !own test.
    if (asker.userType == kOlhCorpManager) allowed = true;
    else if (asker.userType == kOlhBranchManager) allowed = allowed || (user.branch == asker.branch && !own);
    if (!allowed) return answer(kOlhErrorNotAvailable, stored());
    if (!set) return answer(0, stored());
    // Taken only after the rights are checked, so a change refused for scope does not use up a
    // scripted error.
    if (const int16_t error = TakeOrderLimitsErrorLocked(); error != 0) return answer(error, stored());
    if (request.size() < static_cast<size_t>(kOrdLimSetLength)) return answer(kOlhErrorUnknownUser, stored());
    OrderLimits wanted;
    wanted.quantity = ReadLimitDouble(request.data() + kOrdLimQuantityAt);
    wanted.value = ReadLimitDouble(request.data() + kOrdLimValueAt);
    m_orderLimits[{member, userId, spread}] = wanted;
    return answer(0, wanted);
}

// The CM market's own limits: 5721 sets the signed-on user's order limits and is answered with
// 5722, a refusal carrying its text at 52.
bool CTestHost::AnswerCmOrderLimitsLocked(const Bytes& request) {
    const std::string member = request.size() >= kOrdLimUserAt ? OlhMember(request) : std::string();
    const int32_t userId = OlhUser(request);
    // Unlike the other limit answers, this one is sent at once even while limit answers are held.
    auto answer = [&](int16_t error, const std::string& text, const OrderLimits& limits) {
        Bytes m = BuildHostMessage(TC_ORDER_LIMITS_SET_CM_RESP, kOrdLimSetCmLength + kOrdLimCmTextLength, error);
        // A refusal carries text in place of member, user and limits, cut to the space the message
        // has for it.
        if (error != 0)
            std::memcpy(m.data() + kOrdLimCmTextAt, text.data(), std::min(text.size(), kOrdLimCmTextLength));
        else
            OlhPutBody(m, member, userId, limits.quantity, limits.value);
        SendLogonAnswerLocked(std::move(m), false);
        return true;
    };
    if (request.size() < static_cast<size_t>(kOrdLimSetLength)) return answer(kOlhErrorUnknownUser, "Invalid message length.", {});
    // A user may set only his own limits here, and there is no exception for managers.
    if (m_nSignedOnUser == 0 || userId != m_nSignedOnUser)
        return answer(kOlhErrorUnknownUser, "Invalid User. Only your own limits. Try", {});
    // The count of sets is shared with 5732 and 5771, so a scripted error falls on whichever comes
    // nth.
    if (const int16_t error = TakeOrderLimitsErrorLocked(); error != 0)
        return answer(error, "The limit is refused. Ask the exchange", {});
    OrderLimits wanted;
    wanted.quantity = ReadLimitDouble(request.data() + kOrdLimQuantityAt);
    wanted.value = ReadLimitDouble(request.data() + kOrdLimValueAt);
    // Stored in the same entry as the order limits, so a later 5133 query for this member and user
    // reads these values.
    m_orderLimits[{member, userId, false}] = wanted;
    return answer(0, {}, wanted);
}

}  // namespace testhost
