/*
 * Turns limit requests into message bytes and host answers into the record the page shows. Each
 * request is built in a local buffer, header first through BuildAdminRequest, then the body with
 * its numbers big-endian, and leaves through PostLimitRequest. ParseUserLimits fills m_Record and
 * SendModifiedLimits sends whatever m_Record holds, so a caller must put the wanted limits there
 * first. SendUploadedLimits works from its argument alone and leaves the shown record as it is.
 */
#include "limits/userlimitshelper.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/utility.h"
#include "logon/useradmindialog.h"
#include "session/appsession.h"

namespace {

constexpr int kCoMarket = 1;
constexpr int16_t kUserListLength = 48;
constexpr int16_t kUserLimitLength = static_cast<int16_t>(sizeof(USER_LIMIT_INFO));
// Offsets within a user list answer: a 16-bit count at 40, then 4-byte ids from 48 on.
constexpr size_t kListCountAt = 40;
constexpr size_t kListFirstIdAt = 48;

// Sends the double's bit pattern, high half first, so -1 travels as BF F0 followed by six zero
// bytes. LimitDouble is the inverse; the two must change together.
void PutLimitDouble(uint8_t* p, double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    WriteBE32(p, static_cast<uint32_t>(bits >> 32));
    WriteBE32(p + 4, static_cast<uint32_t>(bits));
}

double LimitDouble(const uint8_t* p) { return std::bit_cast<double>(ReadBE64(p)); }

// The CO session's member id as the limit messages carry it: 5 characters, zero-padded.
void PutMemberZeroPadded(uint8_t* msg, const char* member, size_t length) {
    // Cleared first so that a short member leaves no old bytes behind it: \"AB1\" becomes 41 42 31
    // 00 00.
    std::memset(msg + offsetof(USER_LIMIT_INFO, cMemberId), 0, 5);
    std::memcpy(msg + offsetof(USER_LIMIT_INFO, cMemberId), member, std::min<size_t>(length, 5));
}

void PutSessionMember(uint8_t* msg) {
    const std::string& member = gApp.m_MarketSession[kCoMarket].m_strMember;
    PutMemberZeroPadded(msg, member.data(), member.size());
}

// Entry i lies 8 * i bytes into the segment, so the order of dValue is the order on the wire;
// entry 3 starts at byte 24.
void PutSegment(uint8_t* msg, size_t at, const SEGMENT_LIMITS& limits) {
    for (int i = 0; i < kSegmentLimitCount; ++i) PutLimitDouble(msg + at + 8 * static_cast<size_t>(i), limits.dValue[i]);
}

void ReadSegment(const uint8_t* msg, size_t at, SEGMENT_LIMITS* limits) {
    for (int i = 0; i < kSegmentLimitCount; ++i) limits->dValue[i] = LimitDouble(msg + at + 8 * static_cast<size_t>(i));
}

int PostLimitRequest(const uint8_t* request, int16_t length) {
    return PostAdminRequest(kCoMarket, request, length) ? 1 : 0;
}

}  // namespace

int CUserLimitsHelperFO::RequestUserList() {
    uint8_t request[kUserListLength];
    BuildAdminRequest(request, TC_MEMBER_USERS_REQ, kUserListLength);
    // Blank-padded member and, for a branch manager, his branch: the host lists that branch only.
    PutMemberUsersBody(request, kCoMarket, true);
    return PostLimitRequest(request, kUserListLength);
}

int CUserLimitsHelperFO::ParseUserList(const uint8_t* msg, size_t length, std::vector<int32_t>* ids) {
    ids->clear();
    if (msg == nullptr || length < kListCountAt + 2) return 0;
    // Read as signed, so a count of FFFF becomes -1 and is refused by the next test.
    const int count = static_cast<int16_t>(ReadBE16(msg + kListCountAt));
    if (count < 0 || count > kMaxUserListIds) return 0;
    // Only the ids that arrived: a count larger than the message never reads past it.
    const size_t present = length > kListFirstIdAt ? (length - kListFirstIdAt) / 4 : 0;
    // With a length of 58 and a count of 5, (58 - 48) / 4 gives 2 whole ids; the last 2 bytes are
    // ignored. The test for a length above 48 also keeps the unsigned subtraction from wrapping.
    const size_t n = std::min(static_cast<size_t>(count), present);
    for (size_t i = 0; i < n; ++i) ids->push_back(static_cast<int32_t>(ReadBE32(msg + kListFirstIdAt + 4 * i)));
    return 1;
}

int CUserLimitsHelperFO::RequestUserLimits(int32_t userId) {
    uint8_t request[kUserLimitLength];
    BuildAdminRequest(request, TC_USER_LIMITS_REQ, kUserLimitLength);
    PutSessionMember(request);
    WriteBE32(request + offsetof(USER_LIMIT_INFO, lUserId), static_cast<uint32_t>(userId));
    return PostLimitRequest(request, kUserLimitLength);
}

int CUserLimitsHelperFO::ParseUserLimits(const uint8_t* msg, size_t length) {
    if (msg == nullptr || length < sizeof(USER_LIMIT_INFO)) return 0;
    // Another member's limits (a broadcast 5720 reaches every page) change nothing here.
    uint8_t own[sizeof(USER_LIMIT_INFO)] = {};
    // Writing the session's member into a scratch message gives it the same place and zero padding
    // as in an answer, so 5 bytes can be compared directly. This stands before the first write to
    // m_Record.
    PutSessionMember(own);
    const size_t memberAt = offsetof(USER_LIMIT_INFO, cMemberId);
    if (std::memcmp(msg + memberAt, own + memberAt, 5) != 0) return 0;
    m_Record.lBranchId = static_cast<int16_t>(ReadBE16(msg + offsetof(USER_LIMIT_INFO, nBranchId)));
    m_Record.lUserId = static_cast<int32_t>(ReadBE32(msg + offsetof(USER_LIMIT_INFO, lUserId)));
    // The field has 26 bytes and the name at most 25, so the cleared last byte always ends the
    // text.
    std::memset(m_Record.cUserName, 0, sizeof m_Record.cUserName);
    std::memcpy(m_Record.cUserName, msg + offsetof(USER_LIMIT_INFO, cUserName), 25);
    ReadSegment(msg, offsetof(USER_LIMIT_INFO, Futures), &m_Record.Futures);
    ReadSegment(msg, offsetof(USER_LIMIT_INFO, Options), &m_Record.Options);
    return 1;
}

void CUserLimitsHelperFO::SetErrorText(const uint8_t* msg, size_t length) {
    // Without a message the old text is dropped, so an earlier error is not shown again.
    if (msg == nullptr) {
        m_strErrorText.clear();
        return;
    }
    CUtility::GetHostErrorTextString(msg, m_strErrorText, kCoMarket, TRUE, length);
}

int CUserLimitsHelperFO::SendModifiedLimits() {
    uint8_t request[kUserLimitLength];
    BuildAdminRequest(request, TC_USER_LIMITS_MODIFY_REQ, kUserLimitLength);
    PutSessionMember(request);
    WriteBE16(request + offsetof(USER_LIMIT_INFO, nBranchId), static_cast<uint16_t>(m_Record.lBranchId));
    const size_t nameLength = strnlen(m_Record.cUserName, 25);
    std::memcpy(request + offsetof(USER_LIMIT_INFO, cUserName), m_Record.cUserName, nameLength);
    WriteBE32(request + offsetof(USER_LIMIT_INFO, lUserId), static_cast<uint32_t>(m_Record.lUserId));
    // Branch limits and used values go back as they came; only the user's limits were edited.
    PutSegment(request, offsetof(USER_LIMIT_INFO, Futures), m_Record.Futures);
    PutSegment(request, offsetof(USER_LIMIT_INFO, Options), m_Record.Options);
    return PostLimitRequest(request, kUserLimitLength);
}

// Puts the member, branch, user and the user's own four limits; no name, branch limits or used
// values are set here, unlike in SendModifiedLimits, because an upload line has none.
int CUserLimitsHelperFO::SendUploadedLimits(USER_LIMIT_UPLOAD upload) {
    uint8_t request[kUserLimitLength];
    BuildAdminRequest(request, TC_USER_LIMITS_MODIFY_REQ, kUserLimitLength);
    // A full 5-character member has no terminator, so the length is searched within 5 bytes.
    PutMemberZeroPadded(request, upload.cMemberId, strnlen(upload.cMemberId, 5));
    WriteBE16(request + offsetof(USER_LIMIT_INFO, nBranchId), static_cast<uint16_t>(upload.lBranchId));
    WriteBE32(request + offsetof(USER_LIMIT_INFO, lUserId), static_cast<uint32_t>(upload.lUserId));
    const size_t futures = offsetof(USER_LIMIT_INFO, Futures);
    const size_t options = offsetof(USER_LIMIT_INFO, Options);
    PutLimitDouble(request + futures + 8 * kUserBuyLimit, upload.dFuturesBuy);
    PutLimitDouble(request + futures + 8 * kUserSellLimit, upload.dFuturesSell);
    PutLimitDouble(request + options + 8 * kUserBuyLimit, upload.dOptionsBuy);
    PutLimitDouble(request + options + 8 * kUserSellLimit, upload.dOptionsSell);
    return PostLimitRequest(request, kUserLimitLength);
}
