// The host's side of the collateral limits: the member's codes (5302 -> 5303), one code's limits
// (5304 -> 5305), a new set limit (5718 -> 5719) and every code's set limit (5318 -> 5319s), for a
// corporate manager of a member whose category keeps collateral (2, 3 or 4).
#include <algorithm>
#include <cstring>
#include <string>

#include "core/wire.h"
#include "net/tcpvalidator.h"
#include "testhost/testhost.h"
#include "wire/collaterallimits.h"
#include "wire/orderlimits.h"

namespace testhost {

namespace {

constexpr int16_t kClhCorpManager = 4;
constexpr int16_t kClhErrorNotAllowed = 16001;
constexpr int16_t kClhErrorNoCode = 16041;
// Also the length of every refusal, whichever of the four requests it answers, since refuse passes
// it for the list and the view too.
constexpr int16_t kClhLength = static_cast<int16_t>(sizeof(COLLATERAL_LIMIT_BODY));

// Reads a fixed-width text field: cut at the first NUL, then stripped of trailing spaces, so "AB"
// padded to the width with either gives "AB". A field of spaces gives an empty string, as does a
// message too short to hold the field.
std::string ClhText(const Bytes& m, size_t at, size_t width) {
    if (m.size() < at + width) return {};
    std::string s(reinterpret_cast<const char*>(m.data() + at), width);
    s = s.substr(0, s.find('\0'));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

}  // namespace

// Replaces the member's whole list. perMessage is raised to at least 1 because the view loop
// advances by it: with 0 and a non-empty list the loop would never end.
void CTestHost::SetCollateralCodes(const std::string& memberId, const std::vector<CollateralCode>& codes,
                                   int perMessage) {
    std::lock_guard guard(m_lock);
    m_collateral[memberId] = codes;
    m_nCollateralPerMessage = std::max(1, perMessage);
}

// Returns a copy, so the caller keeps nothing that needs the lock. An unknown member and an
// unknown code both give a default record.
CTestHost::CollateralCode CTestHost::GetCollateralCode(const std::string& memberId, const std::string& code) const {
    std::lock_guard guard(m_lock);
    auto member = m_collateral.find(memberId);
    if (member == m_collateral.end()) return {};
    for (const CollateralCode& c : member->second)
        if (c.code == code) return c;
    return {};
}

// Holds for one answered view: its first message states this count in place of the true one. A
// negative value means no override.
void CTestHost::ScriptCollateralViewCount(int16_t claimed) {
    std::lock_guard guard(m_lock);
    m_nCollateralViewClaim = claimed;
}

// Keeps one error per request code; a second call for the same code replaces the first.
void CTestHost::ScriptCollateralError(int16_t requestCode, int16_t error, const std::string& text) {
    std::lock_guard guard(m_lock);
    m_collateralErrors[requestCode] = {error, text};
}

// False means the message is not one of these four requests and nothing was sent; true means an
// answer went out, refusals included. It takes no lock itself, so the caller must hold m_lock.
bool CTestHost::AnswerCollateralLocked(const Bytes& request) {
    if (request.size() < static_cast<size_t>(kHostHeaderLength)) return false;
    const auto code = static_cast<int16_t>(ReadBE16(request.data() + 10));
    if (code != TC_COLLATERAL_LIST_REQ && code != TC_COLLATERAL_LIMIT_REQ && code != TC_COLLATERAL_LIMIT_SET_REQ &&
        code != TC_COLLATERAL_VIEW_REQ)
        return false;
    const auto answerCode = static_cast<int16_t>(code + 1);
    // The view request is not read for a member id; it is answered for the signed-on user's own
    // member.
    const std::string member = code == TC_COLLATERAL_VIEW_REQ ? std::string() : ClhText(request, 40, 5);
    auto refuse = [&](int16_t error, const std::string& text) {
        Bytes m = BuildErrorAnswer(answerCode, kClhLength, error, text);
        // The refusal repeats the member id as it was sent, cut short if the request ends before
        // its five bytes do.
        if (code != TC_COLLATERAL_VIEW_REQ)
            std::memcpy(m.data() + 40, request.data() + 40, std::min<size_t>(request.size() - 40, 5));
        SendLogonAnswerLocked(std::move(m), false);
        return true;
    };
    const auto signedOn = m_logonUsers.find(m_nSignedOnUser);
    if (m_nSignedOnUser == 0 || signedOn == m_logonUsers.end()) return refuse(kClhErrorNotAllowed, "User not signed on.");
    const LogonUser& asker = signedOn->second;
    const int16_t category = asker.signOn.memberCategory;
    if (asker.userType != kClhCorpManager || (category != 2 && category != 3 && category != 4))
        return refuse(kClhErrorNotAllowed, "Not authorised for collateral limits.");
    // Checked before the scripted error, so a request refused here or above leaves that error
    // waiting for the next one.
    if (code != TC_COLLATERAL_VIEW_REQ && member != asker.memberId) return refuse(kClhErrorNoCode, "Invalid member id.");
    if (auto scripted = m_collateralErrors.find(code); scripted != m_collateralErrors.end()) {
        // Copied before the erase, which would leave a reference into the map dangling.
        const auto error = scripted->second;
        m_collateralErrors.erase(scripted);
        return refuse(error.first, error.second);
    }
    // A reference, so that a set request changes the kept record. A member without codes gets an
    // empty list here, not a refusal.
    std::vector<CollateralCode>& codes = m_collateral[asker.memberId];
    if (code == TC_COLLATERAL_LIST_REQ) {
        Bytes m = BuildHostMessage(answerCode, static_cast<int16_t>(kCollateralListFirstAt + kCollateralCodeWidth * codes.size()));
        WriteBE16(m.data() + kCollateralListCountAt, static_cast<uint16_t>(codes.size()));
        for (size_t i = 0; i < codes.size(); ++i)
            std::memcpy(m.data() + kCollateralListFirstAt + kCollateralCodeWidth * i, codes[i].code.data(),
                        std::min(codes[i].code.size(), kCollateralCodeWidth));
        if (m.size() <= static_cast<size_t>(kMaxFrameBody)) {
            SendLogonAnswerLocked(std::move(m), false);
            return true;
        }
        // A long list goes packed: no plain frame holds 80 codes.
        StampSequenceLocked(m);
        // This path writes its own frame, so the sequence is stamped above, before the message is
        // packed into the group.
        WriteFrameLocked(BuildPackedGroup({m}, 0), FrameFault::None);
        return true;
    }
    if (code == TC_COLLATERAL_VIEW_REQ) {
        // The records in the host's order; the terminal sorts them.
        size_t sent = 0;
        // Runs at least once, so an empty list still gets one message, with no records and 'F'.
        // Five codes at two per message go as 2, 2 and 1, marked N, N and F.
        do {
            const size_t n = std::min(codes.size() - sent, static_cast<size_t>(m_nCollateralPerMessage));
            Bytes m = BuildHostMessage(answerCode,
                                       static_cast<int16_t>(kCollateralViewFirstAt + sizeof(COLL_LIMIT_VIEW_REC) * n));
            m[kCollateralViewLastAt] = sent + n >= codes.size() ? 'F' : 'N';
            // Only the stated count changes; the message length and the records still follow n.
            const int claimed = sent == 0 && m_nCollateralViewClaim >= 0 ? m_nCollateralViewClaim : static_cast<int>(n);
            WriteBE16(m.data() + kCollateralViewCountAt, static_cast<uint16_t>(claimed));
            for (size_t i = 0; i < n; ++i) {
                const CollateralCode& c = codes[sent + i];
                uint8_t* r = m.data() + kCollateralViewFirstAt + sizeof(COLL_LIMIT_VIEW_REC) * i;
                WriteLimitDouble(r, c.set);
                // Blanks the code and the name in one go, as the two fields lie side by side, 12
                // and 25 bytes.
                std::memset(r + offsetof(COLL_LIMIT_VIEW_REC, cCode), ' ', 12 + 25);
                std::memcpy(r + offsetof(COLL_LIMIT_VIEW_REC, cCode), c.code.data(), std::min<size_t>(c.code.size(), 12));
                std::memcpy(r + offsetof(COLL_LIMIT_VIEW_REC, cName), c.name.data(), std::min<size_t>(c.name.size(), 25));
            }
            SendLogonAnswerLocked(std::move(m), false);
            sent += n;
        } while (sent < codes.size());
        // Reached only when a view was answered, so a refused one leaves the claimed count in
        // place.
        m_nCollateralViewClaim = -1;
        return true;
    }
    // Must come before the fields are read at their offsets; a longer request is accepted.
    if (request.size() < sizeof(COLLATERAL_LIMIT_BODY)) return refuse(kClhErrorNoCode, "Invalid message length.");
    const std::string wanted = ClhText(request, offsetof(COLLATERAL_LIMIT_BODY, cCode), kCollateralCodeWidth);
    auto it = std::find_if(codes.begin(), codes.end(), [&](const CollateralCode& c) { return c.code == wanted; });
    if (it == codes.end()) return refuse(kClhErrorNoCode, "Invalid TM or participant code.");
    // The answer below is built from the kept record, so a set request gets its new limit back
    // with the used limit unchanged.
    if (code == TC_COLLATERAL_LIMIT_SET_REQ)
        it->set = ReadLimitDouble(request.data() + offsetof(COLLATERAL_LIMIT_BODY, dSetLimit));
    Bytes m = BuildHostMessage(answerCode, kClhLength);
    std::memcpy(m.data() + 40, request.data() + 40, 5);
    // One byte more than is ever copied, so the last one stays a space.
    std::memset(m.data() + offsetof(COLLATERAL_LIMIT_BODY, cCode), ' ', 13);
    std::memcpy(m.data() + offsetof(COLLATERAL_LIMIT_BODY, cCode), it->code.data(), std::min<size_t>(it->code.size(), 12));
    WriteLimitDouble(m.data() + offsetof(COLLATERAL_LIMIT_BODY, dSetLimit), it->set);
    WriteLimitDouble(m.data() + offsetof(COLLATERAL_LIMIT_BODY, dUsedLimit), it->used);
    std::memset(m.data() + offsetof(COLLATERAL_LIMIT_BODY, cName), ' ', 32);
    std::memcpy(m.data() + offsetof(COLLATERAL_LIMIT_BODY, cName), it->name.data(), std::min<size_t>(it->name.size(), 25));
    WriteBE32(m.data() + offsetof(COLLATERAL_LIMIT_BODY, lUserId), static_cast<uint32_t>(asker.userId));
    m[offsetof(COLLATERAL_LIMIT_BODY, cKind)] = static_cast<uint8_t>(it->kind);
    SendLogonAnswerLocked(std::move(m), false);
    return true;
}

}  // namespace testhost
