// The host's side of the logon: the user table and the answers 2301, 2311, 1601, 1111, 5327 and
// 5134. The sign-on request and its answer travel enciphered, as the terminal's logon cipher
// builds them; the host checks passwords against salted check values only.
#include <algorithm>
#include <cstring>

#include "core/wire.h"
#include "platform/clock.h"
#include "testhost/testhost.h"
#include "wire/logoncipher.h"

namespace testhost {

namespace {

// Offsets in this code count from the start of the message, header included. The enciphered part
// of a sign-on message begins at kHeader, so the header itself travels in the clear.
constexpr int kHeader = kHostHeaderLength;
// This is also the exact size a 2300 request must have, and the cipher works on this length less
// kHeader.
constexpr int kSignOnLength = 280;
constexpr int kShortAnswerLength = 184;  // an answer with error 16004
constexpr int kAlternateAnswerLength = 230;
constexpr int kSystemInfoAnswerLength = 108;
constexpr int kReportLength = 278;  // the report request 1900 and its answer 1901
// The batch time the host reports (request 7300 and the download trailer pass it back).
constexpr int32_t kBatchTime = 1000;
// Holidays of the next-working-day rule (exchange seconds of 25DEC2026 and 26JAN2027).
constexpr int32_t kHolidays[] = {1482624000, 1485388800};

// Reads bytes 10 and 11 without a length check, so AnswerLogonLocked tests the request's size
// before it calls this.
int16_t Code(const Bytes& m) { return static_cast<int16_t>(ReadBE16(m.data() + 10)); }

// Fills the whole field: longer text is cut at width, shorter text is padded with fill, and no
// terminator is written. The caller must see to it that at + width lies inside the message.
void PutText(Bytes& m, size_t at, const std::string& text, size_t width, char fill = ' ') {
    for (size_t i = 0; i < width; ++i) m[at + i] = static_cast<uint8_t>(i < text.size() ? text[i] : fill);
}

// Reads a fixed-width field that may end in a NUL, in spaces or in both. The NUL cut comes first,
// so bytes behind it are dropped and the spaces before it can then be trimmed: "AB", two spaces, a
// NUL and "xyz" give "AB". Leading spaces stay.
std::string TextAt(const Bytes& m, size_t at, size_t width) {
    std::string s(reinterpret_cast<const char*>(m.data() + at), width);
    // Without a NUL, find returns npos and substr keeps the full width.
    s = s.substr(0, s.find('\0'));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

int32_t ExchangeNow() { return static_cast<int32_t>(platform::NowSeconds() - kExchangeEpochOffset); }

// The reflected CRC-32 of the text started from a value, no final inversion: the terminal's
// address check.
uint32_t AddressCheck(const std::string& text, uint32_t start) {
    // Starting from a given value ties the check to both text and start: case 1600 passes the
    // logon time, so the same address gives another check after a later logon. An empty text
    // returns start unchanged.
    uint32_t value = start;
    for (unsigned char c : text) {
        uint32_t e = (value ^ c) & 0xFF;
        // Eight shifts work out, for one byte, the entry that a table-driven CRC-32 would look up.
        for (int k = 0; k < 8; ++k) e = (e & 1) ? (e >> 1) ^ 0xEDB88320u : e >> 1;
        value = (value >> 8) ^ e;
    }
    return value;
}

// A logon's user, member and password against the table: 0, or the refusal's code and text.
int16_t CheckLogonUser(const std::map<int32_t, LogonUser>& users, int32_t userId, const std::string& member,
                       const std::string& password, const char** text) {
    // The tests run in a fixed order and the first failure decides the answer. A wrong member gets
    // the same refusal as an unknown user, and a locked user is refused as locked even with a
    // wrong password. The text pointer is set only on a refusal, so callers read it only when the
    // result is not 0.
    auto it = users.find(userId);
    if (it == users.end() || it->second.memberId != member) {
        *text = kLogonTextUnknownUser;
        return kLogonErrorUnknownUser;
    }
    if (it->second.locked) {
        *text = kLogonTextLockedUser;
        return kLogonErrorLockedUser;
    }
    // The length 8 must agree with the one given to MakePasswordCheck and with the width of the
    // password field in the requests.
    if (!PasswordMatchesCheck(it->second.password, password.c_str(), 8)) {
        *text = kLogonTextWrongPassword;
        return kLogonErrorWrongPassword;
    }
    return 0;
}


}  // namespace

// The list is built on the first call and lives to the end of the program, so the returned
// reference stays valid. These are seeds with plain passwords; AddLogonUser turns a password into
// a check value for the live table.
const std::vector<LogonUserSeed>& DefaultLogonUsers() {
    static const std::vector<LogonUserSeed> users = {
        {20, "Corp@020", 4, "M0001", 1, "CORP MANAGER TWENTY", false},
        {25, "Deal@025", 0, "M0001", 1, "DEALER TWENTY FIVE", false},
        {26, "Deal@026", 0, "M0001", 2, "DEALER TWENTY SIX", false},
        {30, "Ctrl@030", 1, "M0001", 1, "CONTROL THIRTY", false},
        {40, "Lock@040", 0, "M0001", 1, "LOCKED FORTY", true},
    };
    return users;
}

// Prints the seeds, not the host's live table, so users added, locked or given a new password at
// run time do not show here.
std::string DescribeLogonUsers() {
    static const char* const kTypes[] = {"DEALER", "CONTROL0", "CONTROL1", "INQUIRY", "CORP MGR", "BR MGR", "ADMIN"};
    std::string out = "Users (member id, user id, password, type, branch):\n";
    for (const LogonUserSeed& u : DefaultLogonUsers()) {
        // The range test guards the index into kTypes: type 4 prints as CORP MGR, while a negative
        // type or one above 6 prints as DEALER.
        const char* type = u.userType >= 0 && u.userType <= 6 ? kTypes[u.userType] : "DEALER";
        out += std::string("  ") + u.memberId + "  " + std::to_string(u.userId) + "  " + u.password + "  " + type +
               "  branch " + std::to_string(u.branch) + (u.locked ? "  (locked)" : "") + "\n";
    }
    return out;
}

// Builds the answer in the clear; SendLogonAnswerLocked enciphers it afterwards. The caller has
// already checked the user, and nothing here looks at the lock or the password.
Bytes BuildSignOnAnswer(const LogonUser& user, const SignOnValues& values, int32_t now) {
    Bytes answer = BuildHostMessage(2301, kSignOnLength);
    // Must be the same time the caller keeps in m_nLogonTime, because the check of request 1600 is
    // computed from that value.
    WriteBE32(answer.data() + 4, static_cast<uint32_t>(now));
    WriteBE32(answer.data() + 40, static_cast<uint32_t>(user.userId));
    PutText(answer, 76, user.userName, 26);
    PutText(answer, 106, user.memberId, 5);
    WriteBE16(answer.data() + 112, static_cast<uint16_t>(user.branch));
    WriteBE32(answer.data() + 118, static_cast<uint32_t>(kBatchTime));
    WriteBE16(answer.data() + 174, static_cast<uint16_t>(user.userType));
    answer[198] = static_cast<uint8_t>(values.memberStatus);
    answer[199] = 'N';
    answer[200] = values.eligibility;
    WriteBE16(answer.data() + 202, static_cast<uint16_t>(values.memberCategory));
    answer[204] = 'Y';
    PutText(answer, 205, user.memberName, 25);
    return answer;
}

// Lays the values out at fixed offsets and changes no host state. The portfolio indicator is
// expected to be filled in already, which case 1600 does on its own copy.
Bytes BuildSystemInfoAnswer(const SystemInfoValues& values, uint16_t idleTimeOut) {
    Bytes answer = BuildHostMessage(1601, kSystemInfoAnswerLength);
    answer[8] = ' ';  // one message stream
    answer[9] = ' ';
    // Four 16-bit statuses at offsets 40, 42, 44 and 46.
    for (int k = 0; k < 4; ++k) WriteBE16(answer.data() + 40 + 2 * k, static_cast<uint16_t>(values.marketStatus[k]));
    answer[64] = static_cast<uint8_t>(values.portfolioIndicator);
    // Good-till days, disclosed percentage, refresh, three settlement and two auction periods, idle lock.
    const int16_t params[9] = {values.maxGoodTillDays,      values.disclosedPercent,     values.refreshSeconds,
                               values.settlementPeriods[0], values.settlementPeriods[1], values.settlementPeriods[2],
                               values.auctionPeriods[0],    values.auctionPeriods[1],    static_cast<int16_t>(idleTimeOut)};
    // The nine values fill offsets 70 to 87, right up to the lot at 88; the idle time-out is the
    // last, at 86. Its trip through int16_t keeps the bits: 40000 becomes -25536 in the array and
    // is written as 40000 again.
    for (int k = 0; k < 9; ++k) WriteBE16(answer.data() + 70 + 2 * k, static_cast<uint16_t>(params[k]));
    WriteBE32(answer.data() + 88, static_cast<uint32_t>(values.defaultLot));
    WriteBE32(answer.data() + 92, static_cast<uint32_t>(values.defaultTick));
    answer[98] = values.flags;
    // This field lies before the nine parameters, at 66 to 69, though it is written after them;
    // the order of the writes does not matter as the fields do not overlap.
    WriteBE32(answer.data() + 66, static_cast<uint32_t>(values.fallbackQuantity));
    answer[99] = values.changeFlags;
    WriteBE32(answer.data() + 102, 1000);
    return answer;
}

// The values are read when the next 1600 is answered. The portfolio indicator given here is
// replaced in that answer by the one PortfolioIndicatorLocked returns.
void CTestHost::SetSystemInfo(const SystemInfoValues& values) {
    std::lock_guard guard(m_lock);
    m_SystemInfo = values;
}

// Changes what the user's next 2301 carries. An unknown user id is ignored and creates no entry.
void CTestHost::SetSignOnValues(int32_t userId, const SignOnValues& values) {
    std::lock_guard guard(m_lock);
    auto it = m_logonUsers.find(userId);
    if (it != m_logonUsers.end()) it->second.signOn = values;
}

// Adds a user or replaces the one with the same id as a whole, so sign-on values set earlier by
// SetSignOnValues are lost and must be set again.
void CTestHost::AddLogonUser(int32_t userId, const std::string& password, int16_t userType,
                             const std::string& memberId, int16_t branch, const std::string& userName, bool locked) {
    LogonUser user;
    user.userId = userId;
    user.memberId = memberId;
    user.memberName = "MEMBER " + memberId;
    user.userName = userName;
    user.branch = branch;
    user.userType = userType;
    user.locked = locked;
    user.status = locked ? 'D' : 'I';
    // Only this check value goes into the table, not the password. It is made before the lock is
    // taken, so the host's other work need not wait for it.
    user.password = MakePasswordCheck(password.c_str(), 8);
    std::lock_guard guard(m_lock);
    m_logonUsers[userId] = user;
}

// Affects later logons and dealer requests. A user who is already signed on stays so, since
// m_nSignedOnUser is not touched; an unknown id is ignored.
void CTestHost::SetUserLocked(int32_t userId, bool locked) {
    std::lock_guard guard(m_lock);
    if (auto it = m_logonUsers.find(userId); it != m_logonUsers.end()) it->second.locked = locked;
}

bool CTestHost::HasLogonUser(int32_t userId) const {
    std::lock_guard guard(m_lock);
    return m_logonUsers.count(userId) != 0;
}

// Counts the 1900 requests that reached the user check, refused ones included; those refused by a
// script or too short are not counted.
int CTestHost::ReportLogons() const {
    std::lock_guard guard(m_lock);
    return m_nReportLogons;
}

// Zero means nobody is signed on; the requests that need a sign-on test for it.
int32_t CTestHost::SignedOnUser() const {
    std::lock_guard guard(m_lock);
    return m_nSignedOnUser;
}

// Sets the number alone, without looking it up in the user table. The logon time and address stay
// as they were, and request 1600 is still checked against those.
void CTestHost::SetSignedOnUser(int32_t userId) {
    std::lock_guard guard(m_lock);
    m_nSignedOnUser = userId;
}

// Scripts queue up per request code and each serves one request, in the order given. Once a code's
// queue is empty, its requests get their ordinary answers again.
void CTestHost::ScriptLogonAnswer(int16_t requestCode, const LogonAnswerScript& script) {
    std::lock_guard guard(m_lock);
    m_logonScripts[requestCode].push_back(script);
}

// Releases held answers in the order they were made and returns how many there were. They are kept
// in the clear and without a sequence number, so each is stamped and enciphered now, and goes to
// the connection m_nLogonReplyXotFd names at this moment.
int CTestHost::SendHeldLogonAnswers() {
    std::lock_guard guard(m_lock);
    std::vector<std::pair<Bytes, bool>> held;
    // Emptying the member first keeps the loop off a vector that SendLogonAnswerLocked may append
    // to.
    held.swap(m_heldAnswers);
    for (auto& [msg, encipher] : held) SendLogonAnswerLocked(std::move(msg), encipher);
    return static_cast<int>(held.size());
}

void CTestHost::SetSystemIdleTimeOut(uint16_t seconds) {
    std::lock_guard guard(m_lock);
    m_nIdleTimeOut = seconds;
}

// Removes the script it hands out, so the caller must use it or it is gone. A used-up queue stays
// in the map, hence the test for empty besides the one for not found.
bool CTestHost::TakeLogonScriptLocked(int16_t code, LogonAnswerScript* script) {
    auto it = m_logonScripts.find(code);
    if (it == m_logonScripts.end() || it->second.empty()) return false;
    *script = it->second.front();
    it->second.pop_front();
    return true;
}

// The one way out for the answers built here. The order is hold, stamp, encipher, send: a held
// answer stops before it uses up a sequence number, and enciphering comes last because it makes
// the body unreadable.
void CTestHost::SendLogonAnswerLocked(Bytes msg, bool encipher) {
    if (m_bHoldAnswers) {
        m_heldAnswers.emplace_back(std::move(msg), encipher);
        return;
    }
    StampSequenceLocked(msg);
    if (encipher) {
        char key[kLogonKeyBuffer] = {};
        // Key A is made from the message's own bytes at 22, so it must be built from the stamped
        // message that is about to go out.
        BuildLogonKeyA(key, msg.data() + 22);
        const int length = static_cast<int>(msg.size()) - kHeader;
        // The cipher writes to a buffer as long as the body, which is then copied back over it, so
        // the message keeps its length.
        Bytes body(static_cast<size_t>(length));
        int out = length;
        int pad = 0;
        EncipherLogonBlock(msg.data() + kHeader, length, body.data(), &out, &pad, key);
        WipeSecret(key, sizeof key);
        std::copy(body.begin(), body.end(), msg.begin() + kHeader);
    }
    // A descriptor of 0 or more names an XOT connection to answer on. If that connection no longer
    // exists the answer is dropped; it does not fall through to the ordinary one.
    if (m_nLogonReplyXotFd >= 0) {
        if (XotConnection* c = FindXotLocked(m_nLogonReplyXotFd)) SendXotDataLocked(*c, msg);
        return;
    }
    WriteFrameLocked(msg, FrameFault::None);
}

// Returns false when the message is too short or is no logon request, and true once it is taken,
// even if no answer is sent. A script waiting for the code is used up here, before the request's
// contents are looked at.
bool CTestHost::AnswerLogonLocked(const Bytes& request) {
    if (request.size() < static_cast<size_t>(kHeader)) return false;
    const int16_t code = Code(request);
    switch (code) {
    case 2300: case 2310: case 1600: case 1110: case 5326: case 5133: case 1900: break;
    default: return false;
    }
    LogonAnswerScript script;
    if (!TakeLogonScriptLocked(code, &script)) return AnswerLogonRequestLocked(request);
    // Passed to SendLogonAnswerLocked through the member, as the ordinary answers are sent from
    // deep inside the switch. It must be cleared at the end, or later answers would be held too.
    m_bHoldAnswers = script.hold;
    // A script without an error leaves the ordinary answer as it is and decides only whether it is
    // held.
    if (script.error == 0) {
        AnswerLogonRequestLocked(request);
    } else {
        // A refusal as the host sends it: the sign-on answer enciphered, the text at 54.
        const int16_t length = code == 2300 ? kSignOnLength : code == 1900 ? kReportLength : 100;
        // The answer code is the request code plus one, so 5326 is refused with a 5327 of 100
        // bytes and 2300 with a 2301 of 280.
        Bytes answer = BuildErrorAnswer(static_cast<int16_t>(code + 1), length, script.error, script.text.c_str());
        WriteBE32(answer.data() + 4, static_cast<uint32_t>(ExchangeNow()));
        // A scripted refusal must leave the same state as a real one, with nobody signed on.
        if (code == 2300) m_nSignedOnUser = 0;
        SendLogonAnswerLocked(answer, code == 2300);
    }
    m_bHoldAnswers = false;
    return true;
}

// Carries out one request on the host's state, with the lock held by the caller. A malformed
// request is taken in silence: the result is true but no answer goes out.
bool CTestHost::AnswerLogonRequestLocked(const Bytes& request) {
    switch (Code(request)) {
    case 2300: {
        if (request.size() != static_cast<size_t>(kSignOnLength)) return true;
        // The cipher works in place and the request is const, so a copy is deciphered.
        Bytes plain = request;
        int length = kSignOnLength - kHeader;
        char key[kLogonKeyBuffer] = {};
        // Unlike key A, key B is built without any bytes of the message.
        BuildLogonKeyB(key);
        const int status = DecipherLogonBlock(plain.data() + kHeader, &length, 0, key);
        WipeSecret(key, sizeof key);
        if (status != kCipherOk) return true;
        const int32_t userId = static_cast<int32_t>(ReadBE32(plain.data() + 40));
        std::string password = TextAt(plain, 52, 8);
        std::string fresh = TextAt(plain, 68, 8);
        const std::string member = TextAt(plain, 106, 5);
        const std::string address = TextAt(plain, 184, 14);
        // The clear text is wiped as soon as its fields are copied out. The two password strings
        // live on until the check is done and are wiped there.
        WipeSecret(plain.data(), plain.size());
        // Looked up before the check and used after it: a result of 0 proves that the user exists,
        // so the iterator may be followed then and not otherwise.
        auto it = m_logonUsers.find(userId);
        const char* text = nullptr;
        const int16_t error = CheckLogonUser(m_logonUsers, userId, member, password, &text);
        // A filled new-password field changes the password, but only after the old one was
        // accepted; a blank field keeps it.
        if (error == 0 && !fresh.empty()) it->second.password = MakePasswordCheck(fresh.c_str(), 8);
        WipeSecret(password.data(), password.size());
        WipeSecret(fresh.data(), fresh.size());
        const int32_t now = ExchangeNow();
        if (error != 0) {
            // A refused sign-on leaves nobody signed on on the connection.
            m_nSignedOnUser = 0;
            // A wrong password gets the short form of 184 bytes, the other refusals the full 280.
            const int16_t len = error == kLogonErrorWrongPassword ? kShortAnswerLength : kSignOnLength;
            Bytes answer = BuildErrorAnswer(2301, len, error, text);
            WriteBE32(answer.data() + 4, static_cast<uint32_t>(now));
            SendLogonAnswerLocked(answer, true);
            return true;
        }
        const LogonUser& user = it->second;
        m_nSignedOnUser = userId;
        it->second.status = 'A';
        // The time and address kept here are what request 1600 is checked against, and the same
        // time goes out in the answer. Reading the clock a second time could make the two differ.
        m_nLogonTime = now;
        m_strLocalAddress = address;
        SendLogonAnswerLocked(BuildSignOnAnswer(user, user.signOn, static_cast<int32_t>(now)), true);
        return true;
    }
    // A control user asks for one of his member's dealers. With the default users, 30 may name 25
    // or 26, but not 40, who is locked. The signed-on user stays the control user.
    case 2310: {
        if (request.size() < 44) return true;
        const int32_t dealer = static_cast<int32_t>(ReadBE32(request.data() + 40));
        auto control = m_logonUsers.find(m_nSignedOnUser);
        auto it = m_logonUsers.find(dealer);
        const bool fromControl = control != m_logonUsers.end() &&
                                 (control->second.userType == 1 || control->second.userType == 2);
        // The order of the tests matters: the first two make sure both iterators point at users
        // before the later ones follow them.
        if (!fromControl || it == m_logonUsers.end() || it->second.memberId != control->second.memberId ||
            it->second.userType == 1 || it->second.userType == 2 || it->second.locked) {
            SendLogonAnswerLocked(BuildErrorAnswer(2311, kAlternateAnswerLength, kLogonErrorNotADealer,
                                              kLogonTextNotADealer),
                                  false);
            return true;
        }
        const LogonUser& user = it->second;
        Bytes answer = BuildHostMessage(2311, kAlternateAnswerLength);
        WriteBE32(answer.data() + 4, static_cast<uint32_t>(ExchangeNow()));
        WriteBE32(answer.data() + 40, static_cast<uint32_t>(dealer));
        PutText(answer, 76, user.userName, 26);
        PutText(answer, 106, user.memberId, 5);
        WriteBE16(answer.data() + 112, static_cast<uint16_t>(user.branch));
        WriteBE16(answer.data() + 174, static_cast<uint16_t>(user.userType));
        WriteBE16(answer.data() + 202, 1);
        answer[204] = 'Y';
        SendLogonAnswerLocked(answer, false);
        return true;
    }
    // Here bytes 4 to 7 of the request hold the address check, where the host's answers carry a
    // time.
    case 1600: {
        const uint32_t check = ReadBE32(request.data() + 4);
        if (m_nSignedOnUser == 0 ||
            check != AddressCheck(m_strLocalAddress, static_cast<uint32_t>(m_nLogonTime))) {
            SendLogonAnswerLocked(BuildErrorAnswer(1601, kSystemInfoAnswerLength, kLogonErrorAddressCheck,
                                              kLogonTextAddressCheck),
                                  false);
            return true;
        }
        // Works on a copy, so the indicator of the moment does not overwrite the configured
        // values.
        SystemInfoValues values = m_SystemInfo;
        values.portfolioIndicator = PortfolioIndicatorLocked();
        SendLogonAnswerLocked(BuildSystemInfoAnswer(values, m_nIdleTimeOut), false);
        return true;
    }
    case 1110: {
        if (m_nSignedOnUser == 0) {
            SendLogonAnswerLocked(BuildErrorAnswer(1111, 100, kLogonErrorUnknownUser, kLogonTextUnknownUser), false);
            return true;
        }
        const char* const names[] = {"ORDER VALUE", "QUANTITY"};
        const int32_t amounts[] = {5000000, 1000000};
        // Two records of 22 bytes follow the count, from 42 and from 64, which makes 86 bytes. In
        // each, the number is at 0, the name at 2 and the amount at 18.
        Bytes answer = BuildHostMessage(1111, 42 + 2 * 22);
        WriteBE16(answer.data() + 40, 2);
        for (int i = 0; i < 2; ++i) {
            uint8_t* e = answer.data() + 42 + 22 * i;
            WriteBE16(e, static_cast<uint16_t>(i + 1));
            PutText(answer, static_cast<size_t>(42 + 22 * i + 2), names[i], 15);
            WriteBE32(e + 18, static_cast<uint32_t>(amounts[i]));
        }
        SendLogonAnswerLocked(answer, false);
        return true;
    }
    case 1900: {
        // The report connection's logon: the password comes as the request carries it.
        if (request.size() < static_cast<size_t>(kReportLength)) return true;
        // The password is read straight from the request, as this logon is not enciphered. A
        // longer request is accepted as well, unlike a 2300, which must match its size exactly.
        const int32_t userId = static_cast<int32_t>(ReadBE32(request.data() + 40));
        std::string password = TextAt(request, 52, 8);
        const std::string member = TextAt(request, 106, 5);
        auto it = m_logonUsers.find(userId);
        const char* text = nullptr;
        const int16_t error = CheckLogonUser(m_logonUsers, userId, member, password, &text);
        WipeSecret(password.data(), password.size());
        // Counted before the result is looked at, so ReportLogons includes refused attempts. The
        // signed-on user is left alone either way.
        ++m_nReportLogons;
        if (error != 0) {
            SendLogonAnswerLocked(BuildErrorAnswer(1901, kReportLength, error, text), false);
            return true;
        }
        Bytes answer = BuildHostMessage(1901, kReportLength);
        WriteBE32(answer.data() + 4, static_cast<uint32_t>(ExchangeNow()));
        WriteBE32(answer.data() + 40, static_cast<uint32_t>(userId));
        PutText(answer, 76, it->second.userName, 26);
        PutText(answer, 106, it->second.memberId, 5);
        WriteBE16(answer.data() + 174, static_cast<uint16_t>(it->second.userType));
        m_bReportAccepted = true;
        SendLogonAnswerLocked(answer, false);
        return true;
    }
    case 5326: {
        if (m_nSignedOnUser == 0) {
            SendLogonAnswerLocked(BuildErrorAnswer(5327, 100, kLogonErrorUnknownUser, kLogonTextUnknownUser), false);
            return true;
        }
        // Each holiday takes six bytes, of which the date fills the first four: two holidays lie
        // at 42 and 48 and make a message of 54 bytes.
        Bytes answer = BuildHostMessage(5327, static_cast<int16_t>(42 + 6 * std::size(kHolidays)));
        WriteBE16(answer.data() + 40, static_cast<uint16_t>(std::size(kHolidays)));
        for (size_t i = 0; i < std::size(kHolidays); ++i)
            WriteBE32(answer.data() + 42 + 6 * i, static_cast<uint32_t>(kHolidays[i]));
        SendLogonAnswerLocked(answer, false);
        return true;
    }
    case 5133: {
        // A request below 50 bytes is dropped before the sign-on is tested, so it gets no refusal
        // either.
        if (request.size() < 50) return true;
        if (m_nSignedOnUser == 0) {
            SendLogonAnswerLocked(BuildErrorAnswer(5134, 100, kLogonErrorUnknownUser, kLogonTextUnknownUser), false);
            return true;
        }
        // The user's limits as the order limits table holds them (testhost_orderlimits.cpp).
        return AnswerOrderLimitsLocked(request);
    }
    default: return false;
    }
}

}  // namespace testhost
