// The host's side of the user administration: user lists, status and password reset, user
// resets of both markets, details and unlock, all from and into the logon's user table, so that a
// reset password or an unlocked user really changes the next logon.
#include <algorithm>
#include <cstring>

#include "core/wire.h"
#include "testhost/testhost.h"
#include "wire/logoncipher.h"

namespace testhost {

namespace {

constexpr int kHeader = kHostHeaderLength;
constexpr int kStatusAnswerLength = 58;
constexpr int kDetailsAnswerLength = 322;
constexpr int kAddressWidth = 18;
// The 15 addresses of 18 bytes start at 46 in the details answer and end at 46 + 270 = 316,
// exactly where the echo number is written. Changing either constant means moving the fields
// behind them.
constexpr int kAddressCount = 15;

constexpr int16_t kBranchManager = 5;

constexpr int16_t kErrorNotManager = 16001;
constexpr int16_t kErrorResubmit = 16017;
constexpr int16_t kErrorActiveUser = 16063;
constexpr int16_t kErrorNoSuchUser = 16273;
constexpr int16_t kErrorInvalidDealer = 16148;
constexpr int16_t kErrorAlreadyResetCM = 16562;
constexpr int16_t kErrorNotAuthorisedCM = 16563;
constexpr int16_t kErrorAlreadyResetCO = 16683;
constexpr int16_t kErrorNotAuthorisedCO = 16684;
constexpr int16_t kErrorAlreadyUnlocked = 16810;

// Needs at least 12 bytes; AnswerUserAdminLocked checks for a full header before calling it.
int16_t Code(const Bytes& m) { return static_cast<int16_t>(ReadBE16(m.data() + 10)); }

std::string TextAt(const Bytes& m, size_t at, size_t width) {
    // The text ends at the first NUL, and then its trailing blanks go: "AB", two blanks, a NUL and
    // leftovers give "AB".
    std::string s(reinterpret_cast<const char*>(m.data() + at), width);
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void PutText(Bytes& m, size_t at, const std::string& text, size_t width) {
    // Writes exactly width bytes: a longer text is cut, a shorter one padded with blanks.
    for (size_t i = 0; i < width; ++i) m[at + i] = static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
}

// An answer naming a user at 40: 32 bits wide, or 16 for the CM market's reset.
Bytes UserAnswer(int16_t code, int16_t length, int16_t error, int32_t userId, bool wide = true) {
    // The length must leave room for the number: 44 for the wide form, 42 for the narrow one,
    // which keeps only the low 16 bits of the id.
    Bytes m = BuildHostMessage(code, length, error);
    if (wide)
        WriteBE32(m.data() + 40, static_cast<uint32_t>(userId));
    else
        WriteBE16(m.data() + 40, static_cast<uint16_t>(userId));
    return m;
}

}  // namespace

void CTestHost::SetUserStatus(int32_t userId, char status) {
    std::lock_guard guard(m_lock);
    // An unknown user is ignored, not created.
    if (auto it = m_logonUsers.find(userId); it != m_logonUsers.end()) it->second.status = status;
}

char CTestHost::UserStatus(int32_t userId) const {
    std::lock_guard guard(m_lock);
    auto it = m_logonUsers.find(userId);
    // A zero character tells an unknown user from one with a status.
    return it == m_logonUsers.end() ? char{0} : it->second.status;
}

bool CTestHost::IsUserLocked(int32_t userId) const {
    std::lock_guard guard(m_lock);
    auto it = m_logonUsers.find(userId);
    // False also covers an unknown user.
    return it != m_logonUsers.end() && it->second.locked;
}

void CTestHost::SetUserAddresses(int32_t userId, const std::vector<std::string>& addresses) {
    std::lock_guard guard(m_lock);
    if (auto it = m_logonUsers.find(userId); it != m_logonUsers.end()) it->second.addresses = addresses;
}

// Answers one administration request from the logon's user table and changes the table where the
// request asks for it. False means the request is not of this kind; true means it was dealt with,
// which includes requests too short for their code, dropped without an answer. The caller holds
// m_lock.
bool CTestHost::AnswerUserAdminLocked(const Bytes& request) {
    if (request.size() < static_cast<size_t>(kHeader)) return false;
    const int16_t code = Code(request);
    // Foreign codes leave here before any user is looked up. A new code has to be added both to
    // this list and to the switch below.
    switch (code) {
    case 5135: case 5126: case 5116: case 5322: case 5740: case 5584: case 5723: case 5118: case 5427: break;
    case 5277: case 5298: case 5738: case 5744: break;
    default: return false;
    }
    auto reply = [this](const Bytes& m) { SendLogonAnswerLocked(m, false); };
    const auto signedOn = m_logonUsers.find(m_nSignedOnUser);
    // Null when nobody is signed on or the user is not in the table. Code below may use manager
    // only after may() has returned true.
    const LogonUser* manager = m_nSignedOnUser != 0 && signedOn != m_logonUsers.end() ? &signedOn->second : nullptr;
    // Whether the signed-on user has one of the types; nobody may without a sign-on.
    auto may = [manager](std::initializer_list<int16_t> types) {
        return manager != nullptr && std::find(types.begin(), types.end(), manager->userType) != types.end();
    };
    const bool branchManager = manager != nullptr && manager->userType == kBranchManager;
    // The target of a request: a user of the manager's member (and branch, for a branch
    // manager), else null.
    auto target = [&](int32_t userId) -> LogonUser* {
        // A user of another member, or of another branch for a branch manager, gives null just
        // like a missing one, so the answers built on it do not tell these cases apart.
        auto it = m_logonUsers.find(userId);
        if (it == m_logonUsers.end() || manager == nullptr || it->second.memberId != manager->memberId) return nullptr;
        if (branchManager && it->second.branch != manager->branch) return nullptr;
        return &it->second;
    };
    // Requests too short for a 32-bit id at 40 get 0. The 5723 request has a 16-bit id and reads
    // its own.
    const int32_t id = request.size() >= 44 ? static_cast<int32_t>(ReadBE32(request.data() + 40)) : 0;

    switch (code) {
    case 5135:
    case 5126:
    case 5116: {
        // The answer code is the request's plus one, for example 5136 for 5135.
        const int16_t answerCode = static_cast<int16_t>(code + 1);
        if (request.size() < 48) return true;
        const std::string member = TextAt(request, 40, 5);
        const int16_t branch = static_cast<int16_t>(ReadBE16(request.data() + 46));
        const bool allowed = code == 5126 ? may({4, 5}) : may({4});
        // Testing allowed first guarantees a non-null manager for the rest of the line. A branch
        // manager must name the own branch, so asking with branch 0 for all branches is refused
        // unless that is the own number.
        if (!allowed || manager->memberId != member || (branchManager && branch != manager->branch)) {
            reply(BuildHostMessage(answerCode, 48, kErrorNotManager));
            return true;
        }
        std::vector<int32_t> ids;
        for (const auto& [userId, user] : m_logonUsers)
            if (user.memberId == member && (branch == 0 || user.branch == branch)) ids.push_back(userId);
        // The ids start at 48 with 4 bytes each, so three users make a message of 60 bytes. The
        // count goes to 40.
        Bytes m = BuildHostMessage(answerCode, static_cast<int16_t>(48 + 4 * ids.size()));
        WriteBE16(m.data() + 40, static_cast<uint16_t>(ids.size()));
        for (size_t i = 0; i < ids.size(); ++i) WriteBE32(m.data() + 48 + 4 * i, static_cast<uint32_t>(ids[i]));
        reply(m);
        return true;
    }
    case 5322: {
        LogonUser* user = target(id);
        if (!may({4}) || user == nullptr) {
            reply(UserAnswer(5323, kStatusAnswerLength, may({4}) ? kErrorNoSuchUser : kErrorNotManager, id));
            return true;
        }
        // Each status or details answer issues a new number, which a later 5740 or 5427 must
        // return. Both answers store it in the same field, so asking for one makes the number from
        // the other stale.
        user->echo = ++m_nAdminEcho;
        Bytes m = UserAnswer(5323, kStatusAnswerLength, 0, id);
        m[44] = static_cast<uint8_t>(user->status);
        WriteBE32(m.data() + 54, user->echo);
        reply(m);
        return true;
    }
    case 5740: {
        if (request.size() < 58) return true;
        LogonUser* user = target(id);
        int16_t error = 0;
        // The order of the checks is what makes them work: user is dereferenced only after the
        // null test. An active user has to be reset first, and a stored echo of 0 means none is
        // outstanding, so sending 0 never matches.
        if (!may({4})) error = kErrorNotManager;
        else if (user == nullptr) error = kErrorNoSuchUser;
        else if (user->status == 'A') error = kErrorActiveUser;
        else if (ReadBE32(request.data() + 54) != user->echo || user->echo == 0) error = kErrorResubmit;
        if (error == 0) {
            // The new password comes in clear, as the host's format has it; only its check value
            // is kept.
            std::string password = TextAt(request, 45, 8);
            user->password = MakePasswordCheck(password.c_str(), 8);
            // Clears the local clear-text copy as soon as the check value is made.
            WipeSecret(password.data(), password.size());
            user->status = 'I';
            // Clearing the echo makes it good for one change. A second 5740 with the same number
            // is answered with kErrorResubmit until a new one is issued.
            user->echo = 0;
        }
        reply(BuildHostMessage(5741, kHeader, error));
        return true;
    }
    case 5584:
    case 5723: {
        const bool co = code == 5584;
        // Both resets share this code; only the width of the id, the answer's code and length, and
        // the error numbers differ.
        const int32_t userId = co ? id : static_cast<int16_t>(ReadBE16(request.data() + 40));
        const int16_t answerCode = co ? 5585 : 5724;
        const int16_t length = co ? 44 : 42;
        LogonUser* user = target(userId);
        int16_t error = 0;
        // Only a user with status 'A' can be reset, so repeating the request gives the "already
        // reset" error of its market.
        if (!may({4, 5})) error = co ? kErrorNotAuthorisedCO : kErrorNotAuthorisedCM;
        else if (user == nullptr) error = kErrorInvalidDealer;
        else if (user->status != 'A') error = co ? kErrorAlreadyResetCO : kErrorAlreadyResetCM;
        if (error == 0) user->status = 'I';
        reply(UserAnswer(answerCode, length, error, userId, co));
        return true;
    }
    case 5118: {
        LogonUser* user = target(id);
        if (!may({4}) || user == nullptr) {
            reply(UserAnswer(5119, kDetailsAnswerLength, may({4}) ? kErrorNoSuchUser : kErrorNotManager, id));
            return true;
        }
        user->echo = ++m_nAdminEcho;
        Bytes m = UserAnswer(5119, kDetailsAnswerLength, 0, id);
        for (int i = 0; i < kAddressCount; ++i) {
            const size_t k = static_cast<size_t>(i);
            // Unused places are filled with blanks, and addresses beyond the fifteenth are not
            // sent.
            PutText(m, 46 + kAddressWidth * k, k < user->addresses.size() ? user->addresses[k] : "", kAddressWidth);
        }
        WriteBE32(m.data() + 316, user->echo);
        m[320] = user->locked ? 'Y' : 'N';
        reply(m);
        return true;
    }
    case 5427: {
        if (request.size() < 114) return true;
        LogonUser* user = target(id);
        int16_t error = 0;
        // As with the password reset, the echo must be the last one issued and not 0. It stands at
        // 80 in this request.
        if (!may({4})) error = kErrorNotManager;
        else if (user == nullptr) error = kErrorNoSuchUser;
        else if (!user->locked) error = kErrorAlreadyUnlocked;
        else if (ReadBE32(request.data() + 80) != user->echo || user->echo == 0) error = kErrorResubmit;
        if (error == 0) {
            user->locked = false;
            user->echo = 0;
        }
        // Success is a bare header without the user's id; a refusal is 44 bytes long and names the
        // user.
        reply(error == 0 ? BuildHostMessage(5428, kHeader) : UserAnswer(5428, 44, error, id));
        return true;
    }
    case 5277:
    case 5298:
    case 5738:
    case 5744: {
        if (request.size() < 44) return true;
        // Two codes query and two change. The pair 5298 and 5744 works on col; the other pair
        // works on tradeCancel when header bytes 8 and 9 are "TX", else on tradeModify.
        const bool col = code == 5298 || code == 5744;
        const bool change = code == 5738 || code == 5744;
        const bool cancel = !col && request[8] == 'T' && request[9] == 'X';
        const int16_t answerCode = static_cast<int16_t>(code + 1);
        // This lookup bypasses target() so that a user of another member gets the authorisation
        // error and a missing one kErrorNoSuchUser. The branch is not compared here.
        LogonUser* user = m_logonUsers.count(id) != 0 ? &m_logonUsers[id] : nullptr;
        int16_t error = 0;
        if (!may({4}) || (user != nullptr && user->memberId != manager->memberId)) error = kErrorNotAuthorisedCO;
        else if (user == nullptr) error = kErrorNoSuchUser;
        // Choosing the flag and its stamp once lets query and change share the code below. Both
        // pointers are null only when user is null, and error is then non-zero, so they are not
        // dereferenced.
        bool* state = user == nullptr ? nullptr : col ? &user->col : cancel ? &user->tradeCancel : &user->tradeModify;
        uint32_t* stamp = user == nullptr ? nullptr : col ? &user->colStamp : cancel ? &user->tradeCancelStamp : &user->tradeModifyStamp;
        if (error == 0 && change) {
            if (request.size() < 52) return true;
            const bool wanted = col ? request[44] == '1' : request[44] == 'Y';
            // The stamp must be the current one. If it is 3, a change sent with 3 makes it 4, and
            // a second change still carrying 3 is refused as stale. A request for the value
            // already set gets 16070 and leaves the stamp alone.
            if (ReadBE32(request.data() + 46) != *stamp) error = kErrorStaleTradeStamp;
            else if (wanted == *state) error = 16070;
            else {
                *state = wanted;
                *stamp += 1;
            }
        }
        // Only a query's answer has room for the stamp at 46, so a change's answer does not report
        // the raised one.
        Bytes m = BuildHostMessage(answerCode, change ? 46 : 50, error);
        m[8] = request[8];
        m[9] = request[9];
        WriteBE32(m.data() + 40, static_cast<uint32_t>(id));
        if (error == 0) {
            // Read after the change, so the answer shows the new value.
            m[44] = static_cast<uint8_t>(col ? (*state ? '1' : '0') : (*state ? 'Y' : 'N'));
            if (!change) WriteBE32(m.data() + 46, *stamp);
        }
        reply(m);
        return true;
    }
    default: return false;
    }
}

void CTestHost::SetUserTradePermission(int32_t userId, char kind, bool allowed) {
    std::lock_guard guard(m_lock);
    auto it = m_logonUsers.find(userId);
    if (it == m_logonUsers.end()) return;
    // Kind 'C' selects col, 'X' tradeCancel and anything else tradeModify. The stamp rises even
    // when the value stays the same, so a change request prepared with the earlier stamp becomes
    // stale.
    LogonUser& u = it->second;
    (kind == 'C' ? u.col : kind == 'X' ? u.tradeCancel : u.tradeModify) = allowed;
    (kind == 'C' ? u.colStamp : kind == 'X' ? u.tradeCancelStamp : u.tradeModifyStamp) += 1;
}

bool CTestHost::UserTradePermission(int32_t userId, char kind) const {
    std::lock_guard guard(m_lock);
    auto it = m_logonUsers.find(userId);
    // An unknown user has no permission, whatever the kind.
    if (it == m_logonUsers.end()) return false;
    return kind == 'C' ? it->second.col : kind == 'X' ? it->second.tradeCancel : it->second.tradeModify;
}

}  // namespace testhost
