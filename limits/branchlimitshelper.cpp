/*
 * Builds the CO market's branch limit requests and decodes their answers. Each request starts in
 * BuildAdminRequest, gets the member and its own fields at offsets taken from BRANCH_LIMITS_BODY,
 * and leaves through PostAdminRequest. ReadBranchLimits keeps an answer in the held members and
 * SendBranchLimits sends those back, so a read has to come first. Uploaded limits use the same set
 * request but come from the caller's record and leave the held ones alone.
 */
#include "limits/branchlimitshelper.h"

#include <algorithm>
#include <cstring>

#include "core/utility.h"
#include "limits/ordlim.h"
#include "logon/useradmindialog.h"
#include "session/appsession.h"

namespace {

constexpr int kBrCoMarket = 1;
constexpr int16_t kBrLimitsLength = static_cast<int16_t>(sizeof(BRANCH_LIMITS_BODY));
constexpr size_t kBrMemberAt = offsetof(BRANCH_LIMITS_BODY, cMemberId);
constexpr size_t kBrNameAt = offsetof(BRANCH_LIMITS_BODY, cBranchName);
constexpr size_t kBrBranchAt = offsetof(BRANCH_LIMITS_BODY, nBranchId);
constexpr size_t kBrFuturesAt = offsetof(BRANCH_LIMITS_BODY, dFutures);
constexpr size_t kBrOptionsAt = offsetof(BRANCH_LIMITS_BODY, dOptions);

const std::string& BrMember() { return gApp.m_MarketSession[kBrCoMarket].m_strMember; }

// The member's characters at 40, the rest of its five bytes as the buffer had them.
void BrPutMember(uint8_t* msg, const char* member, size_t length) {
    // The member fills bytes 40 to 44; without the cut to five a sixth character would land in
    // byte 45.
    std::memcpy(msg + kBrMemberAt, member, std::min<size_t>(length, 5));
}

// Each amount takes eight bytes, so entry 3 is written at at + 24.
void BrPutAmounts(uint8_t* msg, size_t at, const double* amounts) {
    for (int i = 0; i < kBrEntryCount; ++i) WriteLimitDouble(msg + at + 8 * static_cast<size_t>(i), amounts[i]);
}

}  // namespace

// The member sits at the same offset as in the limits message, so the same constant and
// BrPutMember serve here.
int CBranchLimitsHelperFO::RequestBranchList() {
    uint8_t request[kBranchListLength];
    BuildAdminRequest(request, TC_BRANCH_LIST_REQ, kBranchListLength);
    // Blanks first, then the member's characters; byte 45 stays 0.
    std::memset(request + kBrMemberAt, ' ', 5);
    BrPutMember(request, BrMember().data(), BrMember().size());
    return PostAdminRequest(kBrCoMarket, request, kBranchListLength) ? 1 : 0;
}

// The list is emptied first, so a result of 0 leaves no old branches behind. A count of 0 is a
// valid answer and returns 1 with an empty list.
int CBranchLimitsHelperFO::ReadBranchList(const uint8_t* msg, size_t length, std::vector<int>* branches) {
    branches->clear();
    if (msg == nullptr || length < kBranchListCountAt + 2) return 0;
    const int count = static_cast<int16_t>(ReadBE16(msg + kBranchListCountAt));
    // Negative counts must be refused before the cast below, which would turn them into huge
    // sizes.
    if (count < 0 || count >= kMaxBranchListCount) return 0;
    // A count beyond the bytes received is a broken answer: nothing of it is taken.
    if (kBranchListFirstAt + 2 * static_cast<size_t>(count) > length) return 0;
    // Two bytes per branch: a count of 3 reads the six bytes from kBranchListFirstAt on.
    for (int i = 0; i < count; ++i)
        branches->push_back(static_cast<int16_t>(ReadBE16(msg + kBranchListFirstAt + 2 * static_cast<size_t>(i))));
    return 1;
}

int CBranchLimitsHelperFO::RequestBranchLimits(int32_t branch) {
    uint8_t request[kBrLimitsLength];
    BuildAdminRequest(request, TC_BRANCH_LIMITS_REQ, kBrLimitsLength);
    BrPutMember(request, BrMember().data(), BrMember().size());
    // Only the low 16 bits of the branch travel.
    WriteBE16(request + kBrBranchAt, static_cast<uint16_t>(branch));
    return PostAdminRequest(kBrCoMarket, request, kBrLimitsLength) ? 1 : 0;
}

// The length and member checks come before the first write, so a refused message leaves the held
// limits whole.
int CBranchLimitsHelperFO::ReadBranchLimits(const uint8_t* msg, size_t length) {
    if (msg == nullptr || length < sizeof(BRANCH_LIMITS_BODY)) return 0;
    // Zero-filled, so a member of three characters matches only when two zero bytes follow it in
    // the message.
    char own[5] = {};
    std::memcpy(own, BrMember().data(), std::min<size_t>(BrMember().size(), 5));
    if (std::memcmp(msg + kBrMemberAt, own, 5) != 0) return 0;
    m_nBranchId = static_cast<int16_t>(ReadBE16(msg + kBrBranchAt));
    std::memset(m_cBranchName, 0, sizeof m_cBranchName);
    // Takes 25 of the 26 bytes; the last stays 0 and ends the text.
    std::memcpy(m_cBranchName, msg + kBrNameAt, 25);
    for (int i = 0; i < kBrEntryCount; ++i) {
        m_dFutures[i] = ReadLimitDouble(msg + kBrFuturesAt + 8 * static_cast<size_t>(i));
        m_dOptions[i] = ReadLimitDouble(msg + kBrOptionsAt + 8 * static_cast<size_t>(i));
    }
    return 1;
}

void CBranchLimitsHelperFO::ReadErrorText(const uint8_t* msg, size_t length) {
    // Cleared first, so a null message leaves an empty text and not the previous error.
    m_strErrorText.clear();
    if (msg != nullptr) CUtility::GetHostErrorTextString(msg, m_strErrorText, kBrCoMarket, TRUE, length);
}

// Sends whatever the members hold at the call; OnModify puts the wanted limits there just before
// and takes them out afterwards.
int CBranchLimitsHelperFO::SendBranchLimits() {
    uint8_t request[kBrLimitsLength];
    BuildAdminRequest(request, TC_BRANCH_LIMITS_SET_REQ, kBrLimitsLength);
    BrPutMember(request, BrMember().data(), BrMember().size());
    std::memcpy(request + kBrNameAt, m_cBranchName, strnlen(m_cBranchName, 25));
    WriteBE16(request + kBrBranchAt, static_cast<uint16_t>(m_nBranchId));
    // The used amounts go back as received; only the set limits were edited.
    BrPutAmounts(request, kBrFuturesAt, m_dFutures);
    BrPutAmounts(request, kBrOptionsAt, m_dOptions);
    return PostAdminRequest(kBrCoMarket, request, kBrLimitsLength) ? 1 : 0;
}

// Only the four set limits are written; the name and the used amounts stay as BuildAdminRequest
// left them.
int CBranchLimitsHelperFO::SendUploadedLimits(const BRANCH_LIMIT_UPLOAD& upload) {
    uint8_t request[kBrLimitsLength];
    BuildAdminRequest(request, TC_BRANCH_LIMITS_SET_REQ, kBrLimitsLength);
    // The field has no terminator when all five bytes are used, hence the bounded length.
    BrPutMember(request, upload.cMemberId, strnlen(upload.cMemberId, 5));
    WriteBE16(request + kBrBranchAt, static_cast<uint16_t>(upload.lBranchId));
    WriteLimitDouble(request + kBrFuturesAt + 8 * kBrBuySet, upload.dFuturesBuy);
    WriteLimitDouble(request + kBrFuturesAt + 8 * kBrSellSet, upload.dFuturesSell);
    WriteLimitDouble(request + kBrOptionsAt + 8 * kBrBuySet, upload.dOptionsBuy);
    WriteLimitDouble(request + kBrOptionsAt + 8 * kBrSellSet, upload.dOptionsSell);
    return PostAdminRequest(kBrCoMarket, request, kBrLimitsLength) ? 1 : 0;
}
