// The logon sequence: requests 2300, 2310/1870, 1600, 1110, 5326, 5133 and the answers of the
// logon. The local-database download's handlers are in logonhelperfo_download.cpp.
#include "logon/logonhelper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "logon/idletimeout.h"
#include "logon/ldbdownload.h"
#include "net/netmessages.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mainframe.h"
#include "wire/logoncipher.h"
#include "wire/logonsettings.h"

namespace {

constexpr int kHeader = kHostHeaderLength;
constexpr int kSignOnLength = 280;     // on the wire, after padding
constexpr int kSignOnPlain = 278;      // before enciphering
constexpr int kAlternateLength = 278;
constexpr int kSystemInfoLength = 218;
constexpr int kLocalAddressWidth = 14;
// The text of an error answer starts here.
constexpr int kErrorTextOffset = 54;
constexpr int kErrorTextMax = 128;
// Broadcast channel windows sit in the channel slots after the two interactive ones.
constexpr int kBroadcastSlots[] = {2, 3};

// Header fields lie in the machine's own byte order, while the fields of the body are read with
// ReadBE16 and its kin. The memcpy lets the offset be unaligned.
int16_t HeaderField16(const uint8_t* msg, int offset) {
    int16_t v;
    std::memcpy(&v, msg + offset, 2);
    return v;
}

int32_t HeaderField32(const uint8_t* msg, int offset) {
    int32_t v;
    std::memcpy(&v, msg + offset, 4);
    return v;
}

// Writes the code at 10 and the total length, header included, at 38, both in host order. The
// other header bytes stay as the caller left them, so the buffer must be cleared first.
void PutHeader(uint8_t* request, int16_t code, int16_t length, bool blanks) {
    if (blanks) {
        request[8] = ' ';
        request[9] = ' ';
    }
    std::memcpy(request + 10, &code, 2);
    std::memcpy(request + 38, &length, 2);
}

// Text blank-padded to its width (cut to it).
void PutText(uint8_t* at, const char* text, int width) {
    std::memset(at, ' ', static_cast<size_t>(width));
    // A null text gives a field of blanks, and the copy carries no terminator into the request.
    const size_t n = text ? std::min(std::strlen(text), static_cast<size_t>(width)) : 0;
    if (n) std::memcpy(at, text, n);
}

// A fixed-width text of the message, up to its first NUL, trailing blanks cut.
std::string TextAt(const uint8_t* msg, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(msg + offset);
    size_t n = 0;
    while (n < static_cast<size_t>(width) && p[n] != '\0') ++n;
    while (n > 0 && p[n - 1] == ' ') --n;
    return std::string(p, n);
}

// Messages are at most a frame long; anything larger is read as the largest.
int ClampLength(size_t size) { return static_cast<int>(std::min<size_t>(size, 65535)); }

// Reads leading digits as atol does: null, empty or non-numeric text gives 0, so a mistyped id
// goes out as 0 and is not refused here.
int32_t NumberValue(const char* text) { return text ? static_cast<int32_t>(std::atol(text)) : 0; }

CMarketSession& Session() { return gApp.m_MarketSession[kLogonMarketFO]; }

HWND MainFrame() { return gApp.GetWindowHandle(WT_MAIN_FRAME, 0); }

// Posted, not sent, so the handler that asks for the reset returns before the frame acts on it.
// Without a main frame nothing happens.
void PostSignOffReset() {
    if (HWND frame = MainFrame()) ::PostMessage(frame, WM_SIGN_OFF_RESET, 0, 0);
}

std::string LocalAddress() {
    return gApp.m_Config[kLogonMarketFO].GetField("LocalAddress");
}

}  // namespace

// ---- CLogonHelper: the base ----

CLogonHelper::CLogonHelper() = default;

CLogonHelper::~CLogonHelper() { WipeSecret(m_strDealerId.data(), m_strDealerId.size()); }

// The base steps answer 1, meaning "went on", and store nothing; CLogonHelperFO overrides each of
// them.
int CLogonHelper::OnHostResponse(uint8_t*, size_t) { return 1; }
int CLogonHelper::On2301SignOnResponse(uint8_t*, size_t) { return 1; }
int CLogonHelper::OnSystemInformation(uint8_t*, size_t) { return 1; }
void CLogonHelper::StoreSystemInformation(const uint8_t*, size_t) {}
int CLogonHelper::OnMarketStatusChange(uint8_t*, size_t) { return 1; }
void CLogonHelper::StoreSignOnAnswer(const uint8_t*, size_t) {}
int CLogonHelper::SendSystemInfoRequest() { return 1; }
uint32_t CLogonHelper::ComputeAddressCheck(const char*) { return 0; }

std::string CLogonHelper::FirstSentence(const char* text) {
    if (text == nullptr) return std::string();
    // The limit of 78 also bounds the reading, so a longer text need not be terminated within it.
    // The dot itself is dropped: "Refused. Call us" gives "Refused" and one blank.
    const size_t n = strnlen(text, 78);
    const char* dot = static_cast<const char*>(std::memchr(text, '.', n));
    if (dot == nullptr) return std::string(text, n);
    return std::string(text, static_cast<size_t>(dot - text)) + " ";
}

// Entry i is the remainder of the single byte i after eight shift steps with the reflected CRC-32
// polynomial. Entry 128, for example, shifts down to 1 in seven steps, and the eighth makes it
// 0xEDB88320.
void CLogonHelper::BuildCrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        m_CrcTable[i] = c;
    }
}

// Needs the table built beforehand. The start value is used as given and the result is not
// inverted, so one call's result can start the next; a length of 0 returns the start value.
uint32_t CLogonHelper::UpdateCrc(int length, uint32_t start, const uint8_t* bytes) const {
    uint32_t value = start;
    for (int i = 0; i < length; ++i) value = (value >> 8) ^ m_CrcTable[(value ^ bytes[i]) & 0xFF];
    return value;
}

void CLogonHelper::ClearStatusText() {
    m_strStatusText.clear();
    m_bStatusText = 0;
}

// The flag is separate from the text: after an empty text is set, GetStatusText returns an empty
// string and not null.
void CLogonHelper::SetStatusText(const std::string& text) {
    m_strStatusText = text;
    m_bStatusText = 1;
}

std::string CLogonHelper::HostErrorText(const uint8_t* msg, size_t size) {
    // The width is cut to what arrived: a message of 100 bytes leaves 46 characters from offset
    // 54, and one of 54 bytes or fewer gives an empty text.
    const int width = std::min(kErrorTextMax, ClampLength(size) - kErrorTextOffset);
    return width > 0 ? TextAt(msg, kErrorTextOffset, width) : std::string();
}

// Reads the code at offset 12 unchecked, so the caller must already know that a whole header is
// there.
void CLogonHelper::KeepHostError(const uint8_t* msg, size_t size) {
    m_nErrorCode = HeaderField16(msg, 12);
    SetStatusText(HostErrorText(msg, size));
}

void CLogonHelper::KeepCommunicationsFailure() {
    // A non-zero code makes HasError report the failure, just as a code from the host would.
    m_nErrorCode = -1;
    SetStatusText(kTextCommunicationsFailed);
}

// ---- CLogonHelperFO: requests ----

CLogonHelperFO::CLogonHelperFO() {
    BuildCrcTable();
    // This flag lives in the application object and outlasts the helper, so each new helper starts
    // with it cleared.
    gApp.m_bLdbRestoreTried = 0;
}

CLogonHelperFO::~CLogonHelperFO() = default;

// A result of 1 says that the request was handed to the channel window, not that the host received
// it. A market without a channel window gives 0.
int CLogonHelperFO::PostRequest(const uint8_t* request, int length) {
    HWND channel = gApp.GetChannelWindowHandle(kLogonMarketFO);
    if (channel == nullptr) return 0;
    return gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, request, static_cast<WORD>(length)) ? 1 : 0;
}

// Builds the plain request, wipes the credentials, enciphers everything after the header and posts
// the clear header with the enciphered body. The answer comes later as 2301.
int CLogonHelperFO::SendSignOn(const char* userId, const char* memberId, char* password, char* newPassword) {
    CMarketSession& session = Session();
    uint8_t request[kSignOnLength] = {};
    PutHeader(request, 2300, kSignOnLength, true);
    WriteBE32(request + 40, static_cast<uint32_t>(NumberValue(userId)));
    // The password goes as typed: a typed prefix of the default initial password is not
    // completed to the whole of it (the host then refuses it, as it would any wrong password).
    char typed[kLogonPasswordBuffer] = {};
    // At most eight characters are taken, and the zeroed ninth byte keeps the copy terminated for
    // PutText.
    if (password) std::memcpy(typed, password, strnlen(password, kLogonPasswordBuffer - 1));
    PutText(request + 52, typed, 8);
    char fresh[kLogonPasswordBuffer] = {};
    if (newPassword) std::memcpy(fresh, newPassword, strnlen(newPassword, kLogonPasswordBuffer - 1));
    PutText(request + 68, fresh, 8);
    std::memset(request + 76, ' ', 26);
    PutText(request + 106, memberId, 5);
    WriteBE32(request + 114, static_cast<uint32_t>(gApp.m_TerminalVersion.ToNumber()));
    std::memset(request + 123, ' ', 50);
    request[173] = ' ';
    PutText(request + 184, LocalAddress().c_str(), kLocalAddressWidth);
    std::memset(request + 205, ' ', 25);
    // Keeps up to nine characters of the member as typed, although the request carries only five.
    session.m_strTypedMember = memberId ? std::string(memberId, strnlen(memberId, 9)) : std::string();
    WipeSecret(typed, sizeof typed);
    WipeSecret(fresh, sizeof fresh);
    // The full nine bytes are overwritten whatever the text's length, so the caller must pass
    // whole buffers. This comes before enciphering and posting, so a failure there still leaves
    // the caller's buffers wiped.
    if (password) WipeSecret(password, kLogonPasswordBuffer);
    if (newPassword) WipeSecret(newPassword, kLogonPasswordBuffer);

    char key[kLogonKeyBuffer] = {};
    BuildLogonKeyB(key);
    uint8_t body[kSignOnLength - kHeader];
    // Goes in as the room in body and comes back as the enciphered length, which is checked below.
    int bodyLength = sizeof body;
    int pad = 0;
    const int status = EncipherLogonBlock(request + kHeader, kSignOnLength - kHeader, body, &bodyLength, &pad, key);
    WipeSecret(key, sizeof key);
    int posted = 0;
    // The header already announces 280 bytes, so a body of another size would contradict it and is
    // not posted.
    if (status == kCipherOk && bodyLength == kSignOnLength - kHeader) {
        uint8_t wire[kSignOnLength];
        // The header stays in clear because it carries the code and length; only the body is
        // replaced by its enciphered form.
        std::memcpy(wire, request, kHeader);
        std::memcpy(wire + kHeader, body, static_cast<size_t>(bodyLength));
        posted = PostRequest(wire, kSignOnLength);
    }
    // This buffer still holds the password in plain form, so it is cleared whether or not the post
    // succeeded.
    WipeSecret(request, sizeof request);
    // On1111LogonComplete reads this flag again to find out whether the sign-on still stands when
    // the logon completes.
    session.m_bSignOnPending = posted ? 1 : 0;
    static_assert(kSignOnPlain + 2 == kSignOnLength);
    return posted;
}

int CLogonHelperFO::SendSignOnAlternate(int reportFlag, const char* dealerId) {
    // Kept beyond the call because On2311AlternateResponse takes the dealer's number from this
    // text and not from the answer.
    m_strDealerId = dealerId ? dealerId : "";
    uint8_t request[kAlternateLength] = {};
    PutHeader(request, reportFlag ? 1870 : 2310, kAlternateLength, false);
    WriteBE32(request + 40, static_cast<uint32_t>(NumberValue(m_strDealerId.c_str())));
    std::memset(request + 106, ' ', 5);
    WriteBE32(request + 114, static_cast<uint32_t>(gApp.m_TerminalVersion.ToNumber()));
    PutText(request + 184, LocalAddress().c_str(), kLocalAddressWidth);
    // The report connection has its own window and posts with 2 in place of 0. This branch leaves
    // m_bSignOnPending alone, since that flag belongs to the interactive sign-on.
    if (reportFlag) {
        HWND report = gApp.GetReportWindowHandle(kLogonMarketFO);
        return report && gApp.m_Utility.PostToWindow(report, WM_SEND_TO_HOST, 2, request, kAlternateLength) ? 1 : 0;
    }
    const int posted = PostRequest(request, kAlternateLength);
    Session().m_bSignOnPending = posted ? 1 : 0;
    return posted;
}

// The sum starts from the log time that StoreSignOnAnswer saved, so a 2301 must have been stored
// first. For an empty or null text the result is that log time itself.
uint32_t CLogonHelperFO::ComputeAddressCheck(const char* text) {
    BuildCrcTable();
    const size_t n = text ? std::strlen(text) : 0;
    return UpdateCrc(static_cast<int>(n), static_cast<uint32_t>(Session().m_lSignOnLogTime),
                     reinterpret_cast<const uint8_t*>(text ? text : ""));
}

int CLogonHelperFO::SendSystemInfoRequest() {
    uint8_t request[kSystemInfoLength];
    // The body starts as blanks for its text fields, so each numeric field has to be set
    // explicitly: four blanks left in a 32-bit field would read as 538976288.
    std::memset(request, ' ', sizeof request);
    std::memset(request, 0, kHeader);
    const std::string address = LocalAddress();
    const int32_t check = static_cast<int32_t>(ComputeAddressCheck(address.c_str()));
    // The check goes into header bytes 4 to 7, which PutHeader does not touch, so calling it
    // afterwards does no harm.
    std::memcpy(request + 4, &check, 4);
    PutHeader(request, 1600, kSystemInfoLength, false);
    // Byte 9 carries 'P' in this request, which is why PutHeader was told not to write its two
    // blanks.
    request[8] = ' ';
    request[9] = 'P';
    WriteBE32(request + 40, 0);
    WriteBE32(request + 86, 0);
    WriteBE16(request + 96, 0);
    WriteBE32(request + 98, static_cast<uint32_t>(gApp.m_AppVersion.ToNumber()));
    WriteBE32(request + 102, 0);
    WriteBE16(request + 158, 0);
    std::memset(request + 160, 0, 8);
    std::memset(request + 184, 0, 2);
    WriteBE16(request + 186, 0);
    int32_t portfolioTime = 0;
    // With no database open, or when the lookup fails, the time sent is 0, even if the call had
    // already written something to the variable.
    if (gApp.m_pDB && gApp.m_pDB->GetPortfUpdateTime(&portfolioTime, kLogonMarketFO) != 0) portfolioTime = 0;
    WriteBE32(request + 214, static_cast<uint32_t>(portfolioTime));
    return PostRequest(request, kSystemInfoLength);
}

// The request is a bare header; the code alone carries its meaning.
int CLogonHelperFO::SendLogonComplete() {
    uint8_t request[kHeader] = {};
    PutHeader(request, 1110, kHeader, true);
    return PostRequest(request, kHeader);
}

int CLogonHelperFO::Send5326Request() {
    uint8_t request[50] = {};
    PutHeader(request, 5326, sizeof request, true);
    WriteBE32(request + 40, static_cast<uint32_t>(Session().m_nUserId));
    return PostRequest(request, sizeof request);
}

int CLogonHelperFO::Send5133Request() {
    CMarketSession& session = Session();
    // For a control user the dealer's id replaces the user id for good, not just for this request.
    // On5134OrderLimits compares its answer with m_nUserId, so the dealer's limits are then
    // accepted. The control user's own id remains in m_nLogonUserId.
    if (IsControlUserType(static_cast<int16_t>(session.m_nLogonType))) session.m_nUserId = session.m_nDealerId;
    uint8_t request[50] = {};
    PutHeader(request, 5133, sizeof request, true);
    PutText(request + 40, session.m_strMember.c_str(), 5);
    WriteBE32(request + 46, static_cast<uint32_t>(session.m_nUserId));
    return PostRequest(request, sizeof request);
}

// ---- CLogonHelperFO: answers ----

int CLogonHelperFO::OnHostResponse(uint8_t* msg, size_t size) {
    // Cleared before the checks, so the code and text left after the call belong to this message
    // and not to an earlier one.
    ClearStatusText();
    m_nErrorCode = 0;
    int length = ClampLength(size);
    if (msg == nullptr || length < kHeader) return 0;
    // A message is read only within what it says it holds and what arrived.
    const int declared = HeaderField16(msg, 38);
    if (declared < kHeader || declared > length) {
        // A download record refused here is one the download lost.
        if (m_pDownload && ldbdownload::IsDownloadCode(HeaderField16(msg, 10)))
            m_pDownload->CountLost("length " + std::to_string(declared) + " of " + std::to_string(length) + " received");
        return 0;
    }
    // Handlers see the declared length: if 300 bytes arrive and the header says 280, the last 20
    // are ignored.
    length = declared;
    const size_t n = static_cast<size_t>(length);
    switch (HeaderField16(msg, 10)) {
    case 2301: return On2301SignOnResponse(msg, n);
    case 2311: return On2311AlternateResponse(msg, n);
    case 1601:
    case 7206:
    case 7321: return OnSystemInformation(msg, n);
    case 7304:
    case 7305:
    case 7306:
    case 7307:
    case 7308:
    case 7309:
    case 7320:
    case 7324:
    case 7325:
    case 7326:
    case 7340:
    case 7341: return OnLdbDownloadMessage(msg, n);
    case 7203: return On7203LimitEntries(msg, n);
    case 1111: return On1111LogonComplete(msg, n);
    case 5134: return On5134OrderLimits(msg, n);
    case 5327: return On5327List(msg, n);
    case 4502:
    case 4505:
    case 4506:
    case 4507:
    case 4508:
    case 4509:
    case 4510:
        // Give-up and order-status answers are routed to the order interface's windows, not to
        // the logon window; one that comes here anyway is taken and left to them.
        return 1;
    case 6503: return 1;
    // An unknown code gives 0 with the error code still 0, so a result of 0 is not by itself a
    // reported error.
    default: return 0;
    }
}

int CLogonHelperFO::On2301SignOnResponse(uint8_t* msg, size_t size) {
    const int length = ClampLength(size);
    const int16_t error = HeaderField16(msg, 12);
    // The bytes to drop are those beyond the expected plain length: an answer of 280 bytes gives
    // 2, and a short one of 184 bytes with error 16004 also gives 2.
    const int drop = length - (error == kErrorShortSignOnAnswer ? 182 : kSignOnPlain);
    uint8_t copy[kHeader + kLogonDecipherMax] = {};
    const int bodyLength = length - kHeader;
    int plain = bodyLength;
    // Starts as a failure, so a body too large for the buffer, which skips the deciphering, ends
    // as a communications failure.
    int status = kDecipherEmpty;
    if (bodyLength <= kLogonDecipherMax) {
        std::memcpy(copy, msg, static_cast<size_t>(length));
        char key[kLogonKeyBuffer] = {};
        uint8_t field[8];
        // The key is built from eight bytes of the received header, so this must happen before the
        // start of the message is zeroed below.
        std::memcpy(field, msg + 22, 8);
        BuildLogonKeyA(key, field);
        status = DecipherLogonBlock(copy + kHeader, &plain, drop, key);
        WipeSecret(key, sizeof key);
    }
    // The received message keeps none of the answer's identity once it is read.
    std::memset(msg, 0, static_cast<size_t>(std::min(length, 76)));
    int result = 0;
    // From here on the deciphered length counts, not the received one, since padding has been
    // dropped.
    const int plainLength = kHeader + plain;
    if (status != kCipherOk) {
        // An answer that cannot be read is a failure, never a logon with whatever the buffer holds.
        KeepCommunicationsFailure();
    } else if (error != 0) {
        KeepHostError(copy, plainLength);
    } else if (plainLength < 230) {
        KeepCommunicationsFailure();
    } else {
        // StoreSignOnAnswer reads nothing from bytes 52 to 67, so they are cleared before the
        // answer is passed on.
        std::memset(copy + 52, 0, 16);
        // Must come before the type is tested, because the type is read back from the session this
        // call fills.
        StoreSignOnAnswer(copy, plainLength);
        const int16_t type = Session().m_nUserType;
        if (type == 0 || type == kUserTypeInquiry || type == kUserTypeCorpManager || type == kUserTypeBranchManager) {
            result = ContinueAfterSignOn();
        } else if (IsControlUserType(type)) {
            CMarketSession& session = Session();
            // Keeps the control user's own type and id apart: the 2311 answer overwrites
            // m_nUserType, and Send5133Request later overwrites m_nUserId.
            session.m_nLogonType = type;
            session.m_nLogonUserId = session.m_nUserId;
            if (gApp.OpenIndividualDatabase(kLogonMarketFO) && gApp.m_pDB) gApp.m_pDB->InitializeIdvDb(kLogonMarketFO);
            // A 0 without an error code: the sequence stops here until SendSignOnAlternate names a
            // dealer.
            result = 0;
        } else {
            // Other user types are accepted, but no database is opened and no 1600 is sent for
            // them here.
            result = 1;
        }
    }
    WipeSecret(copy, sizeof copy);
    return result;
}

void CLogonHelperFO::StoreSignOnAnswer(const uint8_t* msg, size_t size) {
    const int length = ClampLength(size);
    // The last field read is the member name, 25 bytes from offset 205, which ends at 230.
    if (length < 230) return;
    CMarketSession& session = Session();
    // The permission bits are read from the first byte of the word as it lies.
    for (int k = 0; k < 4; ++k) session.m_nMarketTypeAllowed[k] = (msg[200] & (0x80 >> k)) ? 1 : 0;
    session.m_cSignOnStatus = static_cast<char>(msg[198]);
    session.m_nUserCategory = static_cast<int16_t>(ReadBE16(msg + 202));
    session.m_cSignOnFlag = static_cast<char>(msg[204]);
    // Unlike the body's numbers this one is in host order. It also becomes the start value of
    // ComputeAddressCheck, so request 1600 depends on it.
    session.m_lSignOnLogTime = HeaderField32(msg, 4);
    // The offset is exchange time minus local time in seconds: a local clock 5 seconds behind
    // gives 5.
    session.SetDisplayOffset(static_cast<int64_t>(session.m_lSignOnLogTime) + kExchangeEpochOffset -
                             platform::NowSeconds());
    // The clock is set only when no market is active yet, so this logon does not move the time
    // under one already running.
    if (gApp.CountActiveMarkets() == 0) gApp.m_Clock.SetExchangeTime(session.m_lSignOnLogTime);
    const int32_t user = static_cast<int32_t>(ReadBE32(msg + 40));
    session.m_nUserId = user;
    // Both ids start equal; a later 2311 replaces only the acting one.
    session.m_nActingUserId = user;
    session.m_strMember = TextAt(msg, 106, 6);
    session.UpdateShared([&](MARKET_SHARED& shared) {
        shared.nTraderId = user;
        shared.strBrokerId = session.m_strMember;
        shared.nBranchNumber = static_cast<int16_t>(ReadBE16(msg + 112));
        shared.strUserName = TextAt(msg, 76, 26);
    });
    session.m_nBatch1EndTime = static_cast<int32_t>(ReadBE32(msg + 118));
    session.m_cIndexFlag = static_cast<char>(msg[199]);
    session.m_nStartSequence = ReadBE64(msg + 176);
    session.m_nUserType = static_cast<int16_t>(ReadBE16(msg + 174));
    session.m_strMemberName = TextAt(msg, 205, 25);
}

// Both databases must open before 1600 goes out. A failed open returns 0 with no error code or
// text set here, while a failed post leaves the communications error.
int CLogonHelperFO::ContinueAfterSignOn() {
    if (!gApp.OpenCommonDatabaseAllThreads(kLogonMarketFO)) return 0;
    if (!gApp.OpenIndividualDatabaseAllThreads(kLogonMarketFO)) return 0;
    if (SendSystemInfoRequest()) return 1;
    KeepCommunicationsFailure();
    return 0;
}

int CLogonHelperFO::On2311AlternateResponse(uint8_t* msg, size_t size) {
    const int length = ClampLength(size);
    if (HeaderField16(msg, 12) != 0) {
        KeepHostError(msg, length);
        return 0;
    }
    // Byte 204, the sign-on flag, is the last one read.
    if (length < 205) {
        KeepCommunicationsFailure();
        return 0;
    }
    CMarketSession& session = Session();
    // m_nUserId still holds the control user's id after this; Send5133Request is what switches it
    // to the dealer.
    session.m_nActingUserId = static_cast<int32_t>(ReadBE32(msg + 40));
    session.m_bOnBehalf = 1;
    session.m_nDealerId = NumberValue(m_strDealerId.c_str());
    session.m_nUserType = static_cast<int16_t>(ReadBE16(msg + 174));
    session.m_strMember = TextAt(msg, 106, 5);
    session.UpdateShared([&](MARKET_SHARED& shared) {
        shared.nBranchNumber = static_cast<int16_t>(ReadBE16(msg + 112));
        shared.strUserName = TextAt(msg, 76, 26);
        shared.strBrokerId = session.m_strMember;
    });
    const int16_t category = static_cast<int16_t>(ReadBE16(msg + 202));
    // Category 4 is stored as 2 on this path; other categories are kept as received, as a 2301
    // keeps them all.
    session.m_nUserCategory = category == 4 ? 2 : category;
    session.m_cSignOnFlag = static_cast<char>(msg[204]);
    return ContinueAfterSignOn();
}

// Checks null and length itself because it does not pass through OnHostResponse, which also means
// an older error code or text is not cleared first.
int CLogonHelperFO::OnReportLogonAnswer(uint8_t* msg, size_t size) {
    const int length = ClampLength(size);
    if (msg == nullptr || length < kHeader) return 0;
    if (HeaderField16(msg, 12) != 0) {
        KeepHostError(msg, length);
        return 0;
    }
    if (length < 176) return 0;
    Session().m_nUserType = static_cast<int16_t>(ReadBE16(msg + 174));
    // A control type gives 0 though the host reported no error; the other types give 1.
    return IsControlUserType(Session().m_nUserType) ? 0 : 1;
}

int CLogonHelperFO::OnSystemInformation(uint8_t* msg, size_t size) {
    const int length = ClampLength(size);
    if (HeaderField16(msg, 12) != 0) {
        KeepHostError(msg, length);
        return 0;
    }
    const int16_t code = HeaderField16(msg, 10);
    // Branches off before the length test because a status change needs only 64 bytes, while the
    // system information needs 106.
    if (code == 7321) return OnMarketStatusChange(msg, length);
    if (length < 106) {
        KeepCommunicationsFailure();
        return 0;
    }
    StoreSystemInformation(msg, length);
    // A 7206 only refreshes the stored values; the database steps below belong to the 1601 of a
    // logon.
    if (code == 7206) return 1;
    Session().m_cSystemChar = static_cast<char>(msg[64]);
    // Has to run after the status words are stored, which it reads, and before the 7300 request,
    // which depends on the m_bFullDownload it sets.
    UpdateSecurityStatus();
    if (gApp.m_pDB && !gApp.m_pDB->IsIndexInfoConsistent()) gApp.m_bIndexRefresh = {1, 1};
    if (SendLdbUpdateRequest()) return 1;
    KeepCommunicationsFailure();
    return 0;
}

void CLogonHelperFO::StoreSystemInformation(const uint8_t* msg, size_t size) {
    const int length = ClampLength(size);
    if (length < 106) return;
    CMarketSession& session = Session();
    // Four status words fill bytes 40 to 47 and the eight additional ones bytes 48 to 63.
    for (int k = 0; k < 4; ++k) session.m_nMarketStatus[k] = static_cast<int16_t>(ReadBE16(msg + 40 + 2 * k));
    for (int k = 0; k < 8; ++k) session.m_nAdditionalStatus[k] = static_cast<int16_t>(ReadBE16(msg + 48 + 2 * k));
    // Order entry reads the status words before the first market status message.
    session.SetStatusWords(session.m_nMarketStatus, session.m_nAdditionalStatus);
    session.m_nSystemValueF = static_cast<int16_t>(ReadBE16(msg + 100));
    session.m_lSystemValueA = static_cast<int32_t>(ReadBE32(msg + 66));
    for (int k = 0; k < 9; ++k) session.m_nSystemParams[k] = static_cast<int16_t>(ReadBE16(msg + 70 + 2 * k));
    session.m_lSystemValueB = static_cast<int32_t>(ReadBE32(msg + 88));
    session.m_lSystemValueC = static_cast<int32_t>(ReadBE32(msg + 92));
    session.m_nSystemValueD = static_cast<int16_t>(ReadBE16(msg + 96));
    session.m_lSystemValueE = static_cast<int32_t>(ReadBE32(msg + 102));
    const uint8_t flags = msg[98];
    session.m_nFlagBit1 = (flags & 0x02) ? 1 : 0;
    const bool a = (flags & 0x04) != 0;
    const bool b = (flags & 0x08) != 0;
    // Two bits make one character: flags of 0x0C give '3', 0x08 gives '2', 0x04 gives '1' and
    // neither gives '0'.
    session.m_cEligibility = a && b ? '3' : b ? '2' : a ? '1' : '0';
    // Tests bits 0x10, 0x20, 0x40 and 0x80 in turn; the last of them also sets the net position
    // flag below.
    for (int k = 0; k < 4; ++k) session.m_nMarketFlags[k] = (flags & (0x10 << k)) ? 1 : 0;
    session.m_nHostNetPositionFlag = (flags & 0x80) ? 1 : 0;
    session.m_nOpenCloseAllowed = (msg[99] & 0x01) ? 1 : 0;
    session.m_nCoverAllowed = (msg[99] & 0x02) ? 1 : 0;
    // The third parameter, at offset 74, is multiplied by 1000, so 5 becomes 5000.
    session.m_nRefreshInterval = static_cast<int32_t>(session.m_nSystemParams[2]) * 1000;
    // Offset 86 is also the ninth parameter stored above; here it is passed on as an unsigned
    // word.
    session.m_nLockInterval = ChooseIdleTimeOut(kLogonMarketFO, ReadBE16(msg + 86));
    // A 7206 ends here, so a refresh leaves the stream settings of the 1601 as they are.
    if (HeaderField16(msg, 10) != 1601) return;
    // The stream digit of the message download; a blank: one stream, asked without a digit.
    const char alpha = static_cast<char>(msg[8]);
    const bool streams = alpha != ' ';
    // '3' gives 3 streams; a blank or a character outside '1' to '9' gives 1. Whether a digit is
    // sent depends on the blank alone.
    session.m_nAlphaValue = alpha >= '1' && alpha <= '9' ? static_cast<int16_t>(alpha - '0') : 1;
    session.m_nMessageStreams = session.m_nAlphaValue;
    gApp.m_nMessageDownload = streams ? 1 : 0;
}

void CLogonHelperFO::UpdateSecurityStatus() {
    SetStatusText(kTextUpdatingSecurityStatus);
    // The statuses of the tradable contracts follow the first market status word; a master that
    // has no contract to take them asks for a full download.
    const int result = gApp.m_pDB ? gApp.m_pDB->ResetMarketStatuses(Session().m_nMarketStatus[0], 0, 1001, -1) : 1;
    // Written on each update, so a result of 0 withdraws an earlier wish for a full download. With
    // no database open the result counts as 1 and the full download is asked for.
    m_bFullDownload = result != 0 ? 1 : 0;
}

int CLogonHelperFO::OnMarketStatusChange(uint8_t* msg, size_t size) {
    const int length = ClampLength(size);
    if (length < 64) {
        KeepCommunicationsFailure();
        return 0;
    }
    CMarketSession& session = Session();
    int16_t words[12];
    for (int k = 0; k < 12; ++k) words[k] = static_cast<int16_t>(ReadBE16(msg + 40 + 2 * k));
    // The eight additional words are stored before the comparison, so they are taken over even
    // when the first four have not changed.
    std::copy(words + 4, words + 12, session.m_nAdditionalStatus);
    // Must compare before the new words are copied in. A message repeating the four stored words
    // ends the logon: the user is told, and once the box is closed the frame is asked to reset.
    if (std::equal(words, words + 4, session.m_nMarketStatus)) {
        AfxMessageBox(kTextMarketStatusChanging, MB_OK | MB_ICONERROR);
        PostSignOffReset();
        return 0;
    }
    // The session has to hold the new words before UpdateSecurityStatus, which takes the first of
    // them from there.
    std::copy(words, words + 4, session.m_nMarketStatus);
    session.SetStatusWords(session.m_nMarketStatus, session.m_nAdditionalStatus);
    UpdateSecurityStatus();
    return 1;
}

int CLogonHelperFO::On1111LogonComplete(uint8_t* msg, size_t size) {
    const int length = ClampLength(size);
    if (HeaderField16(msg, 12) != 0) {
        KeepHostError(msg, length);
        PostSignOffReset();
        return 0;
    }
    CMarketSession& session = Session();
    const int announced = length >= 42 ? static_cast<int16_t>(ReadBE16(msg + 40)) : 0;
    // The count is limited by what is announced, what fits and the table's size: 5 announced in
    // 108 bytes gives 3 entries of 22. A negative or missing count becomes 0.
    const int count = std::clamp(std::min(announced, (length - 42) / 22), 0, kMaxLimitEntries);
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = msg + 42 + 22 * i;
        LIMIT_ENTRY& entry = session.m_Limits[i];
        entry.nId = static_cast<int16_t>(ReadBE16(e));
        const std::string name = TextAt(e, 2, 15);
        // Zeroing first keeps the tail of a longer earlier name from showing behind a shorter new
        // one.
        std::memset(entry.szName, 0, sizeof entry.szName);
        std::memcpy(entry.szName, name.data(), name.size());
        // Whole-number division drops the last two digits: 12345 becomes 123.
        entry.lValue = static_cast<int32_t>(ReadBE32(e + 18)) / 100;
    }
    gApp.m_nMarket = kLogonMarketFO;
    // Sent, not posted, so the frame has finished its work before the next step; m_nMarket is set
    // beforehand so that it is already current then.
    if (HWND frame = MainFrame()) ::SendMessage(frame, WM_LOGON_COMPLETE, kLogonMarketFO, 0);
    // The frame's build asks and waits: a link lost meanwhile signed the market off and gave the
    // logon window back. Nothing more goes: a request now would dial a new connection and go
    // there unsigned, and the broadcast circuits would open for nobody.
    if (!session.m_bSignOnPending) return 0;
    // The result is not looked at: the logon counts as complete even if this list could not be
    // requested.
    Send5326Request();
    for (int slot : kBroadcastSlots) {
        if (HWND channel = gApp.GetChannelWindowHandle(slot)) ::PostMessage(channel, WM_LOGON_COMPLETE, 0, 0);
    }
    if (HWND frame = MainFrame()) ::PostMessage(frame, WM_LOGON_RELAY, kLogonRelayComplete, 0);
    return 1;
}

// Updates the table that 1111 filled, matching entries by position. These records are 20 bytes
// long and carry no id, so nId keeps its earlier value.
int CLogonHelperFO::On7203LimitEntries(uint8_t* msg, size_t size) {
    const int length = ClampLength(size);
    if (length < 42) return 0;
    CMarketSession& session = Session();
    const int announced = static_cast<int16_t>(ReadBE16(msg + 40));
    // With 82 bytes received at most two entries are read, whatever number is announced.
    const int count = std::clamp(std::min(announced, (length - 42) / 20), 0, kMaxLimitEntries);
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = msg + 42 + 20 * i;
        LIMIT_ENTRY& entry = session.m_Limits[i];
        const std::string name = TextAt(e, 0, 15);
        std::memset(entry.szName, 0, sizeof entry.szName);
        std::memcpy(entry.szName, name.data(), name.size());
        entry.lValue = static_cast<int32_t>(ReadBE32(e + 16)) / 100;
    }
    // Gives 0 after a successful update too; the error code, cleared by OnHostResponse, stays 0.
    return 0;
}

// Answers 1 on each path, so a short message or one for another user is passed over without
// stopping anything.
int CLogonHelperFO::On5134OrderLimits(uint8_t* msg, size_t size) {
    const int length = ClampLength(size);
    if (length < 66) return 1;
    CMarketSession& session = Session();
    if (static_cast<int32_t>(ReadBE32(msg + 46)) != session.m_nUserId) return 1;
    const uint64_t used = ReadBE64(msg + 50);
    const uint64_t limit = ReadBE64(msg + 58);
    session.UpdateShared([&](MARKET_SHARED& shared) {
        // ReadBE64 only puts the bytes in host order. The bits are then copied unchanged, with no
        // numeric conversion, so the wire must carry the field's own representation.
        std::memcpy(&shared.dOrderQuantityLimit, &used, 8);
        std::memcpy(&shared.dOrderValueLimit, &limit, 8);
    });
    return 1;
}

int CLogonHelperFO::On5327List(uint8_t* msg, size_t size) {
    const int length = ClampLength(size);
    if (HeaderField16(msg, 12) != 0 || length < 42) return 0;
    const int announced = static_cast<int16_t>(ReadBE16(msg + 40));
    // Each entry takes 6 bytes, of which the first 4 are read: 60 bytes hold three entries.
    const int count = std::clamp(std::min(announced, (length - 42) / 6), 0, 32767);
    // Works on a copy and hands the whole list back at the end. Received days are added behind the
    // existing ones, without sorting or removing duplicates here.
    std::vector<int32_t> days = gApp.GetWorkingDays();
    for (int i = 0; i < count; ++i) days.push_back(static_cast<int32_t>(ReadBE32(msg + 42 + 6 * i)));
    gApp.SetWorkingDays(std::move(days), true);
    return 0;
}
