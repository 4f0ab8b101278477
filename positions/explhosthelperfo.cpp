// Requests, answer lines, stored states and texts of the exercise and position-liquidation family.
#include "positions/explhosthelperfo.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "net/fomessage_fields.h"
#include "net/message.h"
#include "platform/resource.h"
#include "printing/exerciseslip.h"
#include "session/appsession.h"
#include "session/marketsession.h"
#include "wire/orderrequest.h"

namespace {

// Builds the exercise and liquidation requests and inquiries, posts them to the host channel's
// window, and turns the answers into message-window lines, stored states and page texts. A request
// is noted on a shared, locked list before it is posted; its confirmation or rejection takes the
// note off, and a confirmed one carries the note's mark into the stored record. Message-window
// lines run through Format to Store, the sheet's answers through HandleAnswer. Inquiry answers go
// from there to the row readers, whose row count and paging keys decide whether the next page is
// asked for.
constexpr int kExPlHostMarket = 1;
using namespace explmsg;

// The fields of an answer as the formatters read them.
struct ExPlAnswer {
    int16_t code = 0;
    int16_t error = 0;
    int32_t logTime = 0;
    int16_t reason = 0;
    int32_t token = 0;
    std::string instrument, symbol, optionType;
    int32_t expiry = 0;
    // In hundredths. Zero or less means there is no strike to show; a futures request carries -1.
    int32_t strike = 0;
    int16_t kind = 0;
    double number = 0;
    int16_t marketType = 0;
    int32_t quantity = 0;
    // The host message's code, 2 PRO or 1 CLI, which is the reverse of the entry record's.
    int16_t owner = 0;
    int16_t choice = 0;
    int32_t requestTime = 0;
    int16_t branch = 0;
    int16_t user = 0;
    // Raw fixed-width texts (blank-padded, cut at a NUL): the line shows some of them whole.
    std::string tm, account, remarks, participant;
};

// strnlen stops at the width, so a field filled to its end without a NUL stays within bounds. In a
// six-byte field, "AB" and a NUL gives two characters, while "AB" and four blanks gives all six.
std::string ExPlRaw(const uint8_t* msg, size_t at, size_t width) {
    const char* p = reinterpret_cast<const char*>(msg + at);
    return std::string(p, strnlen(p, width));
}

// Leading blanks stay; a text of nothing but blanks becomes empty.
std::string ExPlTrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The code, error and log time lie in the header and use the Host readers; the body uses the Wire
// readers, so a field must keep to its own group. The length is not checked here: the caller must
// hold at least kLength bytes.
ExPlAnswer ReadExPlAnswer(const uint8_t* msg) {
    ExPlAnswer a;
    a.code = HostI16(msg, kCode);
    a.error = HostI16(msg, kError);
    a.logTime = HostI32(msg, kLogTime);
    a.reason = WireI16(msg, kReason);
    a.token = WireI32(msg, kToken);
    a.instrument = ExPlTrim(ExPlRaw(msg, kInstrument, 6));
    a.symbol = ExPlTrim(ExPlRaw(msg, kSymbol, 10));
    a.optionType = ExPlTrim(ExPlRaw(msg, kOptionType, 2));
    a.expiry = WireI32(msg, kExpiry);
    a.strike = WireI32(msg, kStrike);
    a.kind = WireI16(msg, kKind);
    a.number = WireDouble(msg, kNumber);
    a.marketType = WireI16(msg, kMarketType);
    a.quantity = WireI32(msg, kQuantity);
    a.owner = WireI16(msg, kOwner);
    a.choice = WireI16(msg, kChoice);
    a.requestTime = WireI32(msg, kRequestTime);
    a.branch = WireI16(msg, kBranch);
    a.user = WireI16(msg, kUser);
    // These four stay untrimmed because Format tests their first character for a blank. Places
    // that compare or store them trim them first.
    a.tm = ExPlRaw(msg, kTMId, 5);
    a.account = ExPlRaw(msg, kAccount, 10);
    a.remarks = ExPlRaw(msg, kRemarks, 30);
    a.participant = ExPlRaw(msg, kParticipant, 12);
    return a;
}

// Cut to five characters, the width of the TM id field, and trimmed so that it compares with other
// trimmed ids.
std::string OwnMemberId() {
    std::string id = gApp.m_MarketSession[kExPlHostMarket].GetShared().strBrokerId;
    return ExPlTrim(id.substr(0, std::min<size_t>(id.size(), 5)));
}

// The first five characters of a text against the own member id (blank-padded to five).
bool FirstFiveAreOwn(const std::string& text) {
    // Both sides are brought to exactly five characters, so "123" equals "123" with two blanks,
    // and "12345ABC" counts as own for the member id "12345".
    std::string own = OwnMemberId();
    own.resize(5, ' ');
    std::string five = text.substr(0, std::min<size_t>(text.size(), 5));
    five.resize(5, ' ');
    return five == own;
}

// text made to end in exactly one blank.
std::string OneTrailingBlank(const std::string& text) {
    // Room for the text, one added blank and the closing NUL.
    std::vector<char> buffer(text.size() + 2, '\0');
    std::memcpy(buffer.data(), text.data(), text.size());
    CUtility::SetTrailingBlanks(buffer.data(), 1);
    return std::string(buffer.data());
}

// Opens an error text according to the reason: 5 with error 9551 gives "Security Market Closed".
// Any other reason gives an empty opening.
std::string ExPlQualifier(int16_t reason) {
    switch (reason) {
    case 2: return "Exercise ";
    case 3: return "Pos. Liq. ";
    case 5: return "Security";
    case 6: return "Broker";
    default: return "";
    }
}

// The same reason number reads differently here than in ExPlQualifier: 2 is the clearing member
// here and "Exercise " there. The capital form is for the message window, the small one for the
// sheet's text.
std::string ByWhom(int16_t reason, bool capital) {
    if (reason == 1) return capital ? "Exchange" : "exchange";
    if (reason == 2) return capital ? "Clearing Member" : "clearing member";
    return capital ? "Trader" : "trader";
}

// ---- the clearing-member mark of each request sent ----

struct SentExPl {
    int16_t family;  // the request code
    int32_t token;
    int16_t kind;
    int32_t quantity;
    // The wire code, taken from the finished message, so it compares directly with an answer's
    // owner.
    int16_t owner;
    std::string account;
    std::string tm;
    double number;
    // The outcome of the member id comparison in SendRequest; Store turns it into the record's CM
    // flag.
    bool mark;
};

// The lock must be held for every read or change of the vector.
struct SentExPlList {
    std::mutex lock;
    std::vector<SentExPl> sent;
};

SentExPlList& SentRequests() {
    // One list for all helper objects, so the helper that formats an answer finds a request that
    // another one sent.
    static SentExPlList list;
    return list;
}

// Leads an answer back to the request code noted at sending: 4007 gives 4005. Everything unlisted
// becomes 4008, so only answer codes of this family may come in.
int16_t FamilyOf(int16_t answerCode) {
    if (answerCode == 4001 || answerCode == 4002) return 4000;
    if (answerCode == 4006 || answerCode == 4007) return 4005;
    return 4008;
}

// The mark of the request this confirmation or rejection answers, taken off the list; false for
// an answer to a request entered elsewhere.
bool TakeSentMark(const ExPlAnswer& a) {
    SentExPlList& list = SentRequests();
    std::lock_guard guard(list.lock);
    const int16_t family = FamilyOf(a.code);
    // SendRequest notes these two trimmed; the answer's must be trimmed as well or padded ids
    // would never match.
    const std::string account = ExPlTrim(a.account);
    const std::string tm = ExPlTrim(a.tm);
    // The search runs from the oldest note, so of two identical requests the one sent first is
    // taken first.
    auto it = std::find_if(list.sent.begin(), list.sent.end(), [&](const SentExPl& s) {
        // A new entry goes out without a number and its answer brings the one the host gave, so
        // the number is compared only for changes and cancels. There the double comes back
        // unchanged and exact equality holds.
        return s.family == family && s.token == a.token && s.kind == a.kind && s.quantity == a.quantity &&
               s.owner == a.owner && s.account == account && s.tm == tm && (family == 4000 || s.number == a.number);
    });
    if (it == list.sent.end()) return false;
    const bool mark = it->mark;
    // One note serves one answer. A replay of the answer finds nothing and gets false, unless an
    // identical request is still waiting.
    list.sent.erase(it);
    return mark;
}

std::unique_ptr<CExPlHostHelper> MakeExPlHostHelperFO() { return std::make_unique<CExPlHostHelperFO>(); }

// Trims, then copies at most N - 1 characters over zeros, so the array is always terminated: an
// eleven-byte array takes ten characters.
template <size_t N>
void CopyCut(char (&to)[N], const std::string& from) {
    const std::string cut = ExPlTrim(from);
    std::memset(to, 0, N);
    std::memcpy(to, cut.data(), std::min(N - 1, cut.size()));
}

}  // namespace

void CExPlHostHelperFO::Install() { InstallExPlHostHelperMaker(MakeExPlHostHelperFO); }

// ---- requests ----

bool CExPlHostHelperFO::BuildRequest(const EXPL_ENTRY_DATA& rec, int32_t code, int32_t offlineToken,
                                     uint8_t (&r)[kLength]) {
    // Other codes are refused before the buffer is touched; SendRequest then returns 0 with
    // nothing noted or posted.
    if (code != 4000 && code != 4005 && code != 4008) return false;
    // Bytes that no line below fills go out as zeros.
    std::memset(r, 0, sizeof r);
    orderreq::WriteHeader(r, static_cast<int16_t>(code), static_cast<int16_t>(kLength), rec.cSymbol, sizeof rec.cSymbol);
    // A new request has no earlier time; a change or cancel names the listed request's time.
    WriteBE32(r + kRequestTime, static_cast<uint32_t>(code == 4000 ? 0 : rec.lRequestTime));
    // The double goes out as its eight bytes, high half first. The number 1 has the bits
    // 3FF0000000000000, so 3FF00000 is written first and then zero.
    const uint64_t bits = std::bit_cast<uint64_t>(rec.dExPLNumber);
    WriteBE32(r + kNumber, static_cast<uint32_t>(bits >> 32));
    WriteBE32(r + kNumber + 4, static_cast<uint32_t>(bits));
    // Futures have no strike and send -1. Otherwise the text becomes a whole number of hundredths:
    // the contract check has already put it so, while an offline record holds a price text that is
    // first reduced to digits.
    int32_t strike = -1;
    if (std::strncmp(rec.cInstrument, "FUT", 3) != 0) {
        std::string text(rec.cStrike, strnlen(rec.cStrike, sizeof rec.cStrike));
        if (offlineToken != 0) CUtility::PriceTextToDigits(text);
        strike = std::atoi(text.c_str());
    }
    WriteBE32(r + kStrike, static_cast<uint32_t>(strike));
    // The copy leaves at least one zero at the end, so the conversion gets a terminated text even
    // when the record's array is full.
    char expiry[sizeof rec.cExpiry] = {};
    std::memcpy(expiry, rec.cExpiry, strnlen(rec.cExpiry, sizeof rec.cExpiry - 1));
    WriteBE32(r + kExpiry, static_cast<uint32_t>(CUtility::ExpiryTextToSeconds(expiry)));
    // A nonzero offlineToken is both the token to send and the sign that the record brings its own
    // contract word. With zero, both come from m_Contract, which must then hold the chosen
    // contract before the call.
    WriteBE16(r + kContractWord, static_cast<uint16_t>(offlineToken != 0 ? rec.iContractWord : m_Contract.iCALevel));
    WriteBE32(r + kToken, static_cast<uint32_t>(offlineToken != 0 ? offlineToken : m_Contract.lToken));
    WriteBE32(r + kQuantity, static_cast<uint32_t>(rec.lQuantity));
    WriteBE16(r + kKind, static_cast<uint16_t>(rec.iKind));
    WriteBE16(r + kMarketType, static_cast<uint16_t>(rec.iMarketType));
    WriteBE16(r + kChoice, static_cast<uint16_t>(rec.iExerciseChoice));
    // The text is bounded by its array before atoi reads it; an empty branch or user goes out as
    // 0.
    WriteBE16(r + kBranch, static_cast<uint16_t>(std::atoi(std::string(rec.cBranch, strnlen(rec.cBranch, sizeof rec.cBranch)).c_str())));
    WriteBE16(r + kUser, static_cast<uint16_t>(std::atoi(std::string(rec.cUserId, strnlen(rec.cUserId, sizeof rec.cUserId)).c_str())));
    orderreq::PutBlankPadded(r, kTMId, 5, rec.cTMId, sizeof rec.cTMId);
    // The entry code passes through the enum because the two codings are reversed: entry 1 is Pro
    // and goes out as 2. Every other entry code counts as client and goes out as 1.
    const ExPlOwner owner = OwnerFromEntryCode(rec.iOwner);
    WriteBE16(r + kOwner, static_cast<uint16_t>(WireOwnerCode(owner)));
    // A proprietary request has no client account, so the TM id fills the account field, whatever
    // the record's account holds.
    if (owner == ExPlOwner::Pro)
        orderreq::PutBlankPadded(r, kAccount, 10, rec.cTMId, sizeof rec.cTMId);
    else
        orderreq::PutBlankPadded(r, kAccount, 10, rec.cAccount, sizeof rec.cAccount);
    orderreq::PutBlankPadded(r, kSymbol, 10, rec.cSymbol, sizeof rec.cSymbol);
    orderreq::PutBlankPadded(r, kInstrument, 6, rec.cInstrument, sizeof rec.cInstrument);
    orderreq::PutBlankPadded(r, kOptionType, 2, rec.cOptionType, sizeof rec.cOptionType);
    orderreq::PutBlankPadded(r, kParticipant, 12, rec.cParticipant, sizeof rec.cParticipant);
    return true;
}

// Returns 1 when the message was posted to the channel window, which says nothing yet about the
// host's answer, and 0 when it was not built or not posted.
int CExPlHostHelperFO::SendRequest(const EXPL_ENTRY_DATA& rec, int32_t code, int32_t offlineToken) {
    uint8_t r[kLength];
    if (!BuildRequest(rec, code, offlineToken, r)) return 0;
    const std::string tm = ExPlTrim(ExPlRaw(r, kTMId, 5));
    const bool mark = CUtility::CompareTrimmedCodes(tm.c_str(), OwnMemberId().c_str()) != 0;
    // The note is filled from the built message where the record differs from it: the token may
    // come from m_Contract, the owner is recoded and a proprietary account is the TM id. An answer
    // is matched on these values as sent.
    SentExPl sent{static_cast<int16_t>(code), static_cast<int32_t>(ReadBE32(r + kToken)), rec.iKind, rec.lQuantity,
                  static_cast<int16_t>(ReadBE16(r + kOwner)), ExPlTrim(ExPlRaw(r, kAccount, 10)), tm, rec.dExPLNumber, mark};
    {
        // Noted before posting, so that even a very quick answer finds its request on the list.
        SentExPlList& list = SentRequests();
        std::lock_guard guard(list.lock);
        list.sent.push_back(sent);
    }
    if (gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kExPlHostMarket), WM_SEND_TO_HOST, 0, r,
                                    static_cast<WORD>(kLength)) != 0)
        return 1;
    SentExPlList& list = SentRequests();
    std::lock_guard guard(list.lock);
    list.sent.pop_back();
    return 0;
}

// ---- message-window lines ----

void CExPlHostHelperFO::FormatEntryRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) { Format(msg, rec, line, 4001); }
void CExPlHostHelperFO::FormatEntryConfirmation(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) { Format(msg, rec, line, 4002); }
void CExPlHostHelperFO::FormatModifyRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) { Format(msg, rec, line, 4006); }
void CExPlHostHelperFO::FormatModifyConfirmation(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) { Format(msg, rec, line, 4007); }
void CExPlHostHelperFO::FormatCancelRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) { Format(msg, rec, line, 4009); }
void CExPlHostHelperFO::FormatCancelConfirmation(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) { Format(msg, rec, line, 4010); }

// Wording and storing follow the code passed in, while TakeSentMark goes by the code inside the
// message, so the two must agree. The text starts at the given line and takes two lines, or three
// for a rejection.
void CExPlHostHelperFO::Format(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, int16_t code) {
    const ExPlAnswer a = ReadExPlAnswer(msg);
    std::memset(rec->cCategory, 0, sizeof rec->cCategory);
    std::memcpy(rec->cCategory, a.kind == kExPlKindExercise ? "EX" : "PL", 2);
    CopyCut(rec->cSymbol, a.symbol);
    CopyCut(rec->cBrokerId, a.tm);
    CopyCut(rec->cInstrument, a.instrument);
    rec->lExpiryDate = a.expiry;
    // A contract without a strike leaves the record's strike and option type as they were.
    if (a.strike > 0) {
        rec->lStrikePrice = a.strike;
        CopyCut(rec->cOptionType, a.optionType);
    }
    rec->iLineCount = 2;
    rec->lMessageTime = a.logTime;

    // The contract text, after the dispatcher's opening.
    std::string first;
    // The last letter stands directly before the number added below: request 1234 for 50 reads
    // "Exercise E1234   50 ".
    if (a.kind == kExPlKindExercise)
        first = std::string(a.choice == 1 ? "Exercise" : "Don't Exercise") + " E";
    else
        first = "PL P";
    char number[64];
    std::snprintf(number, sizeof number, "%.0f   %d ", a.number, a.quantity);
    first += number;
    first += a.instrument + " " + a.symbol + " ";
    char date[16] = {};
    CUtility::FormatDateTime(a.expiry, date, nullptr);
    first += std::string(date) + " ";
    if (a.strike > 0) {
        std::string format;
        // The decimals follow the symbol's precision: with two, a strike of 125050 is shown as
        // 1250.50.
        BuildFloatFormat(format, 7, gApp.m_Utility.GetSymbolPrecision(a.symbol), FALSE);
        char strike[48];
        std::snprintf(strike, sizeof strike, format.c_str(), a.strike / 100.0);
        first += std::string(strike) + " " + a.optionType + " ";
    }
    // The id may have been cut at a NUL, so it is padded back to five characters to keep the
    // line's columns.
    std::string tm = a.tm;
    tm.resize(5, ' ');
    first += "N market For " + tm + " ";
    AppendLine(rec, line, first);

    std::string second = "\t\t";
    const int16_t memberType = gApp.m_MarketSession[kExPlHostMarket].MemberType();
    const bool ownRequest = FirstFiveAreOwn(a.tm) || FirstFiveAreOwn(a.participant);
    // Member types 1 and 2 see the user of any request; types 3 and 4 see it only when the TM or
    // the participant is their own member id.
    if (memberType == 1 || memberType == 2 || ((memberType == 3 || memberType == 4) && ownRequest)) {
        char user[32];
        std::snprintf(user, sizeof user, "Usr %d   ", a.user);
        second += user;
        // The branch needs the user shown first, is left out when 0, and is withheld from member
        // type 3.
        if (a.branch != 0 && (memberType == 1 || memberType == 2 || memberType == 4)) {
            char branch[32];
            std::snprintf(branch, sizeof branch, "Br %d  ", a.branch);
            second += branch;
        }
    }
    const std::optional<ExPlOwner> owner = OwnerFromWireCode(a.owner);
    // An account that is empty, starts with a blank or starts with "CLI" adds nothing to the words
    // "For CLI " and is left out.
    const bool accountShown = !a.account.empty() && a.account[0] != ' ' && a.account.compare(0, 3, "CLI") != 0;
    if (owner == ExPlOwner::Client) {
        second += "For CLI ";
        if (accountShown) second += OneTrailingBlank(a.account);
    }
    if (!FirstFiveAreOwn(a.participant)) second += "For Participant " + OneTrailingBlank(a.participant) + " ";
    if (owner == ExPlOwner::Pro) {
        second += "For PRO  ";
        if (a.account.compare(0, 3, "CLI") != 0) second += OneTrailingBlank(a.account);
    }
    // A blank first character counts as no remarks.
    if (!a.remarks.empty() && a.remarks[0] != ' ') second += "Re:" + OneTrailingBlank(a.remarks);

    const bool confirmation = code == 4002 || code == 4007 || code == 4010;
    // Only the confirming codes can report a rejection; an error in a "requested" answer changes
    // nothing in these lines.
    if (confirmation && a.error != 0) {
        second += "request rejected";
        AppendLine(rec, line + 1, second);
        AppendLine(rec, line + 2, "\t" + GetRejectionText(a.error, a.reason));
        // The rejection's text is the third line: counted, so that the window shows it.
        rec->iLineCount = 3;
        // A rejected request is not stored, so its note is removed here. Left on the list, it
        // could be taken for a later request with the same values.
        TakeSentMark(a);
        return;
    }
    switch (code) {
    case 4001: second += "REQUESTED"; break;
    case 4006: second += "Modify Requested"; break;
    case 4009: second += "CANCEL REQUESTED "; break;
    // Reason 1 means that the exchange made the entry itself.
    case 4002: second += a.reason == 1 ? "Entered by Exchange" : "CONFIRMED"; break;
    case 4007: second += "Modified by " + ByWhom(a.reason, true); break;
    case 4010: second += "Cancelled by " + ByWhom(a.reason, true); break;
    default: break;
    }
    AppendLine(rec, line + 1, second);
    // Only accepted confirmations are stored. Store takes the note off the list itself, so it must
    // not be taken here as well.
    if (confirmation) Store(msg, code);
}

// ---- stored states ----

void CExPlHostHelperFO::Store(const uint8_t* msg, int16_t code) {
    // The message is read again because Store also needs header bytes that the answer record does
    // not hold.
    const ExPlAnswer a = ReadExPlAnswer(msg);
    ldb_expl_info s{};
    s.dExPLNumber = a.number;
    s.iLatest = 1;
    s.cKind = a.kind == kExPlKindExercise ? 'E' : 'P';
    s.lRequestTime = a.requestTime;
    s.lLogTime = a.logTime;
    s.lQuantity = a.quantity;
    s.lToken = a.token;
    // 1 entered, 2 modified, 3 cancelled.
    s.iState = code == 4002 ? 1 : code == 4007 ? 2 : 3;
    s.iMarketType = a.marketType;
    s.iOwner = a.owner;
    s.iBranchId = a.branch;
    s.iExerciseChoice = a.choice;
    // This comes before the database test, so the note leaves the list even when nothing can be
    // stored. A request sent from elsewhere has no note and gets '0'.
    if (TakeSentMark(a))
        std::memcpy(s.cCMFlag, "CM", 2);
    else
        s.cCMFlag[0] = '0';
    CopyCut(s.cParticipant, a.participant);
    CopyCut(s.cAccount, a.account);
    CopyCut(s.cTMId, a.tm);
    CopyCut(s.cRemarks, a.remarks);
    s.iUserId = a.user;
    // The host's number of this message in its stream: a replay of it carries the same.
    const int digit = static_cast<signed char>(msg[37]) % 10;
    // The last decimal digit of the byte: 37 gives 7. A negative byte leaves a negative remainder
    // and counts as 0.
    s.cHostStream = static_cast<char>(digit < 0 ? 0 : digit);
    // The sequence takes eight bytes in the message; the record keeps the lower 32 bits.
    s.lHostSequence = static_cast<uint32_t>(ReadBE64(msg + 22));
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return;
    // A failed store shows nothing: the lines stand, the log says what was lost. An entry heard
    // again (a replay after a kill or a download) finds its request held and adds nothing.
    const int rc = code == 4002 ? db->AddFirstExPlRec(s, kExPlHostMarket) : db->SupersedeExPlRec(s, kExPlHostMarket);
    // LDB_ABSENT and LDB_EXISTS are ordinary outcomes and are not logged: a change can arrive for
    // a request that is not held here, and an entry can arrive twice.
    if (rc != 0 && rc != LDB_ABSENT && rc != LDB_EXISTS) {
        char number[32];
        std::snprintf(number, sizeof number, "%.0f", a.number);
        CUtility::LogApplicationError("Exercise request " + std::string(number) + " of answer " + std::to_string(code) +
                                      " not stored (" + std::to_string(rc) + ")");
    }
}

// ---- texts ----

std::string CExPlHostHelperFO::GetRejectionText(int16_t error, int16_t reason) {
    // Built for every error, though only some of the texts begin with it.
    const std::string q = ExPlQualifier(reason);
    switch (error) {
    case 9551: return q + " Market Closed";
    case 16041: return "Broker Not Found";
    case 16042: return "User Not Found";
    case 16049: return LoadString(10028);
    case 16273: return q + " Not Found";
    case 16328: return "Quantity is not a multiple of regular lot.";
    case 16329: return "Broker Not Permitted";
    case 16346: return "The Request cannot be modified.";
    case 16372: return "Order Entry Not Allowed as User is of Inquiry type.";
    // Reason 30 has a wording of its own because ExPlQualifier has no opening for it.
    case 16500: return reason == 30 ? std::string("Exercise Not allowed ") : q + "Not allowed ";
    case 16501: return "Invalid EX/PL char ";
    case 16513: return "Do not exercise facility is not allowed.";
    case 16518: return "TM Id/CM Id Link not found";
    case 16521: return "TM cannot enter for other Brokers";
    case 16522: return "TM Id must be entered";
    case 16523: return "User not a Corp Mgr";
    case 16532: return "Participant/CM Id Link not found";
    case 16533: return "Enter either TM or participant";
    case 16541: return "Invalid participant";
    case 16556: return "Quantity Less Than Minimum Lot Size.";
    // An error without a text still shows its number: 16999 reads "Program Error 16999".
    default: return "Program Error " + std::to_string(error);
    }
}

// Besides returning the text, this frees controls on the entry page and sets m_nFocus for the next
// input. It must therefore be called for a refusal that the page is to show, not merely to look up
// a text.
std::string CExPlHostHelperFO::GetAnswerErrorText(int16_t error, int16_t reason) {
    const std::string q = ExPlQualifier(reason);
    // Both helpers do nothing without a sheet, so the texts can also be had when no page is open.
    auto enableEntry = [this] {
        if (m_pSheet != nullptr) m_pSheet->EnableControlRange(explctl::kQuantity, explctl::kRemarks, true);
    };
    auto account = [this](bool enable) {
        if (m_pSheet != nullptr) m_pSheet->EnableControlRange(explctl::kAccount, explctl::kAccount, enable);
    };
    // What the entry page changes for a refusal; the texts it shares with the message window's.
    switch (error) {
    case 16328:
        // The cases that end in break only change the page; their text comes from the shared list
        // below.
        enableEntry();
        account(proprietaryRecord);
        break;
    case 16532:
        if (m_pSheet != nullptr) m_pSheet->EnableControlRange(explctl::kPro, explctl::kPro, false);
        enableEntry();
        account(proprietaryRecord);
        m_nFocus = explctl::kParticipant;
        break;
    case 16533:
        enableEntry();
        if (proprietaryRecord) m_nFocus = explctl::kParticipant;
        account(proprietaryRecord);
        break;
    case 16596:
        // This refusal has its own text and returns at once, so the shared list does not hold it.
        m_nFocus = explctl::kParticipant;
        enableEntry();
        return "Only a Clearing Member can put an Ex/Pl for a Participant.";
    case 16049: return "Contract is suspended.";
    case 16285: return "Broker is not active.";
    case 16344: return "The Request cannot be Cancelled.";
    // Unlike the message window's text, this one makes no exception for reason 30.
    case 16500: return q + "Not allowed ";
    case 16554:
    case 16555: return "Broker not permitted for this Contract.";
    case 16619: return q + "Pure Clearing Member cannot place Ex/Pl requests for himself";
    case 16620: return "Clearing Member not allowed to place EX/PL requests for his TM";
    case 16621: return q + " request entered by TM cant be mod/cxl by Clearing Member";
    default: break;
    }
    // Errors worded the same on the page and in the message window. An error with a different page
    // text needs its own case above, which returns before this list is searched.
    static constexpr int16_t kShared[] = {9551,  16041, 16042, 16273, 16328, 16329, 16346, 16501,
                                          16513, 16518, 16521, 16522, 16523, 16532, 16533, 16541};
    if (std::find(std::begin(kShared), std::end(kShared), error) != std::end(kShared)) return GetRejectionText(error, reason);
    return "Program Error " + std::to_string(error);
}

// For a caller without a selection record.
int CExPlHostHelperFO::HandleAnswer(const uint8_t* answer, size_t length, std::string* text) {
    return HandleAnswer(answer, length, nullptr, text);
}

int CExPlHostHelperFO::HandleAnswer(const uint8_t* answer, size_t length, EXPL_ENTRY_DATA* sel, std::string* text) {
    if (answer != nullptr && length >= 40) {
        // Inquiry replies are sorted out first because they have their own layouts and lengths,
        // which the kLength test below does not fit. Forty bytes are enough to read the code.
        const int16_t code = HostI16(answer, kCode);
        if (code == TC_EXPL_ACTIVITY_REPLY || code == TC_EXPL_OUTSTANDING_REPLY)
            return HandleInquiryAnswer(answer, length, sel, text);
    }
    std::string out;
    if (answer == nullptr || length < kLength) {
        // A missing or short answer counts as a failure: no text, and the cursor is given back so
        // that the sheet is not left waiting.
        if (text != nullptr) text->clear();
        RestoreSheetCursor();
        return 0;
    }
    const ExPlAnswer a = ReadExPlAnswer(answer);
    // Done before the outcome is looked at, so the accepted and the refused path both end the
    // wait.
    RestoreSheetCursor();
    if (a.error != 0) {
        // An error under any other code gives an empty text, still with the result 0.
        if (a.code == 4002 || a.code == 4007 || a.code == 4010) out = GetAnswerErrorText(a.error, a.reason);
        if (text != nullptr) *text = out;
        return 0;
    }
    char number[64];
    // Kind, letter and number make the opening, for example "Exercise Number E1234 confirmed".
    std::snprintf(number, sizeof number, "%.0f", a.number);
    out = std::string(a.kind == kExPlKindExercise ? "Exercise Number E" : "PL Number P") + number;
    switch (a.code) {
    case 4001: out += " requested"; break;
    case 4002: out += a.reason == 1 ? " entered by exchange" : " confirmed"; break;
    case 4006: out += " modify requested"; break;
    case 4007: out += " modified by " + ByWhom(a.reason, false); break;
    case 4009: out += " cancel requested"; break;
    case 4010: out += " cancelled by " + ByWhom(a.reason, false); break;
    // An unknown code without an error clears the text but still returns 1.
    default: out.clear(); break;
    }
    if (text != nullptr) *text = out;
    return 1;
}

void CExPlHostHelperFO::RestoreSheetCursor() {
    // The helper also works without a sheet, and then there is no cursor to restore.
    if (m_pStatusSheet != nullptr) m_pStatusSheet->RestoreCursor();
}

// ---- the status page's inquiries ----

namespace {

// The inquiry's id fields, shared by 1782 and 1784 (at their own offsets).
void PutExPlInquiryIds(uint8_t* r, size_t at, const EXPL_ENTRY_DATA& sel) {
    // Fills 28 bytes from at: CM id 5, TM id 5, branch 2, user 4, account 10 and owner filter 2.
    // Both inquiries put the direction right behind them, at 48 + 28 = 76 and 84 + 28 = 112.
    const CMarketSession& session = gApp.m_MarketSession[kExPlHostMarket];
    // The CM id goes only for a corporate manager of a member that is not a plain trading member.
    if (session.MemberType() != 1 && session.m_nUserType == kUserTypeCorpManager)
        orderreq::PutBlankPadded(r, static_cast<int>(at), 5, sel.cCMId, sizeof sel.cCMId);
    else
        std::memset(r + at, ' ', 5);
    orderreq::PutBlankPadded(r, static_cast<int>(at + 5), 5, sel.cTMId, sizeof sel.cTMId);
    WriteBE16(r + at + 10, static_cast<uint16_t>(std::atoi(std::string(sel.cBranch, strnlen(sel.cBranch, sizeof sel.cBranch)).c_str())));
    // The user takes four bytes here, against two in a request.
    WriteBE32(r + at + 12, static_cast<uint32_t>(std::atoi(std::string(sel.cUserId, strnlen(sel.cUserId, sizeof sel.cUserId)).c_str())));
    orderreq::PutBlankPadded(r, static_cast<int>(at + 16), 10, sel.cAccount, sizeof sel.cAccount);
    // The page's choice is recoded for the host: 3, one account, goes out as filter 4, and 4, all,
    // as 1.
    WriteBE16(r + at + 26, static_cast<uint16_t>(InquiryOwnerFilter(sel.iOwner)));
}

void PutExPlInquiryHeader(uint8_t* r, int16_t code, int16_t length) {
    // Header values are copied in the machine's own byte order, as the Host readers expect them;
    // the body is written big-endian.
    std::memcpy(r + kCode, &code, sizeof code);
    std::memcpy(r + kHeaderLength, &length, sizeof length);
}

// Every other letter goes out as 'F'. PagingKey gives 0 for those same letters, so the two lists
// must be changed together.
char ExPlDirectionSent(char direction) {
    return direction == 'D' || direction == 'E' || direction == 'H' || direction == 'U' ? direction : 'F';
}

}  // namespace

int32_t CExPlHostHelperFO::PagingKey(char direction) const {
    // The keys are row times of the page last read: 'D' and 'E' go on from its last row, 'H' and
    // 'U' from its first. Any other direction starts without a key.
    if (direction == 'D' || direction == 'E') return m_lLastKey;
    if (direction == 'H' || direction == 'U') return m_lFirstKey;
    return 0;
}

void CExPlHostHelperFO::BuildActivityLogInquiry(const EXPL_ENTRY_DATA& sel, uint8_t (&r)[kExPlActivityInqLength]) const {
    std::memset(r, 0, sizeof r);
    PutExPlInquiryHeader(r, TC_EXPL_ACTIVITY_INQ, static_cast<int16_t>(sizeof r));
    WriteBE32(r + 40, static_cast<uint32_t>(sel.lToken));
    WriteBE16(r + 44, static_cast<uint16_t>(sel.iKind));
    WriteBE16(r + 46, 1);
    PutExPlInquiryIds(r, 48, sel);
    r[76] = static_cast<uint8_t>(ExPlDirectionSent(sel.cDirection));
    // The key belongs to the direction sent just before it, and is 0 for a fresh inquiry.
    WriteBE32(r + 78, static_cast<uint32_t>(PagingKey(sel.cDirection)));
}

void CExPlHostHelperFO::BuildOutstandingInquiry(const EXPL_ENTRY_DATA& sel,
                                                uint8_t (&r)[kExPlOutstandingInqLength]) const {
    std::memset(r, 0, sizeof r);
    // The body starts as blanks, so the instrument and option type that a search by number leaves
    // out go as blank texts. The numeric fields are all written below, zeros included.
    std::memset(r + 40, ' ', sizeof r - 40);
    PutExPlInquiryHeader(r, TC_EXPL_OUTSTANDING_INQ, static_cast<int16_t>(sizeof r));
    // A request number replaces the contract: the token, expiry, strike and contract word then go
    // as 0, and the answer tells the contract. Without a number, m_Contract must hold the chosen
    // contract.
    const bool byNumber = sel.dExPLNumber != 0;
    WriteBE32(r + 40, static_cast<uint32_t>(byNumber ? 0 : m_Contract.lToken));
    if (!byNumber) {
        orderreq::PutBlankPadded(r, 44, 6, sel.cInstrument, sizeof sel.cInstrument);
        orderreq::PutBlankPadded(r, 68, 2, sel.cOptionType, sizeof sel.cOptionType);
    }
    orderreq::PutBlankPadded(r, 50, 10, sel.cSymbol, sizeof sel.cSymbol);
    WriteBE32(r + 60, static_cast<uint32_t>(byNumber ? 0 : m_Contract.lExpiryDate));
    WriteBE32(r + 64, static_cast<uint32_t>(byNumber ? 0 : m_Contract.lStrikePrice));
    WriteBE16(r + 70, static_cast<uint16_t>(byNumber ? 0 : sel.iContractWord));
    // A search by contract sends eight zero bytes here, the bits of 0.0.
    const uint64_t bits = std::bit_cast<uint64_t>(byNumber ? sel.dExPLNumber : 0.0);
    WriteBE32(r + 72, static_cast<uint32_t>(bits >> 32));
    WriteBE32(r + 76, static_cast<uint32_t>(bits));
    WriteBE16(r + 80, static_cast<uint16_t>(sel.iKind));
    WriteBE16(r + 82, 1);
    PutExPlInquiryIds(r, 84, sel);
    r[112] = static_cast<uint8_t>(ExPlDirectionSent(sel.cDirection));
    r[113] = 0;
    WriteBE32(r + 114, static_cast<uint32_t>(PagingKey(sel.cDirection)));
}

int CExPlHostHelperFO::SendActivityLogInquiry(const EXPL_ENTRY_DATA& sel) {
    uint8_t r[kExPlActivityInqLength];
    BuildActivityLogInquiry(sel, r);
    const int sent = gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kExPlHostMarket), WM_SEND_TO_HOST, 0, r,
                                                 static_cast<WORD>(sizeof r)) != 0;
    // Pending only when the inquiry was really posted. HandleInquiryAnswer asks for a further page
    // only while this is set.
    m_bInquiryPending = sent != 0;
    return sent;
}

int CExPlHostHelperFO::SendOutstandingInquiry(const EXPL_ENTRY_DATA& sel) {
    uint8_t r[kExPlOutstandingInqLength];
    BuildOutstandingInquiry(sel, r);
    const int sent = gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kExPlHostMarket), WM_SEND_TO_HOST, 0, r,
                                                 static_cast<WORD>(sizeof r)) != 0;
    // As for the activity log, a failed post leaves no paging under way.
    m_bInquiryPending = sent != 0;
    return sent;
}

int CExPlHostHelperFO::HandleInquiryAnswer(const uint8_t* answer, size_t length, EXPL_ENTRY_DATA* sel,
                                           std::string* text) {
    EXPL_ENTRY_DATA unused{};
    // A caller without a selection gets a blank record to write into. The next page's inquiry is
    // built from this record, so a caller that wants paging must pass its own.
    EXPL_ENTRY_DATA& selection = sel != nullptr ? *sel : unused;
    const int16_t code = HostI16(answer, kCode);
    std::string out;
    // An error answer ends the paging: asking again would bring the same error.
    if (HostI16(answer, kError) != 0) {
        CUtility::GetHostErrorTextString(answer, out, kExPlHostMarket, FALSE, length);
        m_bInquiryPending = false;
        RestoreSheetCursor();
        if (text != nullptr) *text = out;
        return 0;
    }
    // Kept before the row reader overwrites m_lLastKey; the test for progress below needs both
    // values.
    const int32_t lastBefore = m_lLastKey;
    // Read before the direction is set to 'D' below: it tells whether this answer is itself a
    // following page.
    const bool following = selection.cDirection == 'D';
    const bool read = code == TC_EXPL_ACTIVITY_REPLY ? OnActivityLogAnswer(answer, length, selection, &out)
                                                     : OnOutstandingAnswer(answer, length, selection, &out);
    // A page whose count or length does not fit adds no rows and ends the paging. The result is
    // still 1, with an empty text.
    if (!read) {
        CUtility::LogApplicationError("Exercise inquiry answer " + std::to_string(code) + " of " +
                                      std::to_string(length) + " bytes dropped");
        m_bInquiryPending = false;
    }
    // The next page while pages come full enough, and only when the key moves on (a host that
    // repeats a page would otherwise be asked for it forever).
    const bool advanced = !following || m_lLastKey > lastBefore;
    // A following page that ends at 140 after one that ended at 100 leads to another inquiry; one
    // that ends at 100 again stops. The first page has nothing to be compared with, and a page of
    // fewer than two rows is the last.
    if (m_bInquiryPending && m_nRows >= 2 && advanced) {
        // Written into the caller's record, so that the next answer is recognised as a following
        // page.
        selection.cDirection = 'D';
        const int sent = code == TC_EXPL_ACTIVITY_REPLY ? SendActivityLogInquiry(selection)
                                                        : SendOutstandingInquiry(selection);
        // The wait cursor stays on while the next page is out. If that could not be posted, no
        // answer will come to end the wait, so it ends here.
        if (sent == 0) RestoreSheetCursor();
    } else {
        m_bInquiryPending = false;
        RestoreSheetCursor();
    }
    if (text != nullptr) *text = out;
    return 1;
}

namespace {

template <size_t N>
void CopyExPlText(char (&to)[N], const uint8_t* from, size_t width) {
    const std::string cut = ExPlTrim(ExPlRaw(from, 0, width));
    std::memset(to, 0, N);
    std::memcpy(to, cut.data(), std::min(N - 1, cut.size()));
}

}  // namespace

bool CExPlHostHelperFO::OnActivityLogAnswer(const uint8_t* a, size_t length, EXPL_ENTRY_DATA& sel, std::string* text) {
    // Rows of 58 bytes start at 56, so an answer with three rows needs 56 + 174 = 230 bytes.
    constexpr size_t kRows = 56, kRow = 58;
    const int16_t rows = WireI16(a, 52);
    if (rows < 0 || rows > kExPlPageRows || length < kRows + kRow * static_cast<size_t>(rows)) return false;
    m_nRows = rows;
    if (rows == 0) {
        *text = sel.cDirection == 'D' ? "Activity Log Records " : "No Activity on this contract.";
        // An empty page is the end of the list, whether it is the first page or a following one.
        m_bInquiryPending = false;
        return true;
    }
    // A single row marks the last page, because a further one is asked for only after two or more.
    if (rows == 1) *text = "Activity Log Records ";
    // The kind stands once in the answer's head and holds for all its rows; anything but
    // liquidation is taken as exercise.
    const char kind = WireI16(a, 54) == kExPlKindLiquidation ? 'P' : 'E';
    for (int i = 0; i < rows; ++i) {
        const uint8_t* r = a + kRows + kRow * static_cast<size_t>(i);
        EXPL_DISPLAY_ROW row;
        row.cKind = kind;
        row.dExPLNumber = WireDouble(r, 6);
        row.iExerciseChoice = WireI16(r, 14);
        row.lQuantity = WireI32(r, 16);
        row.iState = WireI16(r, 20);
        row.iOwner = WireI16(r, 22);
        CopyExPlText(row.cAccount, r + 24, 10);
        CopyExPlText(row.cParticipant, r + 34, 12);
        CopyExPlText(row.cRowTMId, r + 46, 5);
        // This id comes from the answer's head, the one above from the row itself.
        CopyExPlText(row.cAnswerTMId, a + 46, 5);
        row.lTime = WireI32(r, 52);
        // Only this one bit of the row's word is used; the others are passed over.
        if ((WireI16(r, 56) & 0x80) != 0) row.iFlags |= kExPlRowFirstEntry;
        std::snprintf(row.cUser, sizeof row.cUser, "%d", WireI32(r, 0));
        // The first and last row times become the keys for paging back and forth. They are set
        // even when no sheet takes the rows.
        if (i == 0) m_lFirstKey = row.lTime;
        m_lLastKey = row.lTime;
        if (m_pStatusSheet != nullptr) m_pStatusSheet->AddDisplayRow(row);
    }
    return true;
}

bool CExPlHostHelperFO::OnOutstandingAnswer(const uint8_t* a, size_t length, EXPL_ENTRY_DATA& sel, std::string* text) {
    // The page has a fixed size: 84 + 5 * 86 = 514, so the total always stands behind the room for
    // five rows, however many are filled.
    constexpr size_t kRows = 84, kRow = 86, kTotal = 514;
    // The total's eight bytes must be there too, which makes 522 bytes the shortest answer
    // accepted.
    if (length < kTotal + 8) return false;
    const int16_t rows = WireI16(a, 80);
    if (rows < 0 || rows > kExPlPageRows) return false;
    const double total = WireDouble(a, kTotal);
    const char* none = "No Outstanding Requests on this Contract ";
    m_nRows = rows;
    if (rows == 0) {
        // An empty page after earlier ones ends a list already shown, so the status line gives the
        // total kept from those pages. An empty first page has nothing to sum up.
        if (sel.cDirection == 'D' && sel.lActivityLog == 0 && m_dTotal != 0) {
            char line[64];
            std::snprintf(line, sizeof line, "Total Quantity : %.0f", m_dTotal);
            m_strStatus = line;
            *text = total != 0 ? "All Outstanding Records " : none;
        } else {
            *text = none;
        }
        m_bInquiryPending = false;
        return true;
    }
    if (total == 0 && sel.lActivityLog == 0) {
        // Rows that add up to nothing list nothing, and the same page would come again.
        *text = none;
        // Clearing this stops HandleInquiryAnswer from asking again, though m_nRows may be two or
        // more.
        m_bInquiryPending = false;
        return true;
    }
    // Only a single row will do, since the contract fields in the answer's head then belong to the
    // request that was searched for.
    if (rows == 1 && sel.dExPLNumber != 0) {
        // A search by number learns its contract from the answer.
        CopyExPlText(sel.cInstrument, a + 44, 6);
        CopyExPlText(sel.cSymbol, a + 50, 10);
        CopyExPlText(sel.cOptionType, a + 68, 2);
        std::string format;
        BuildFloatFormat(format, 0, gApp.m_Utility.GetSymbolPrecision(sel.cSymbol), FALSE);
        // The strike arrives in hundredths and is written here as a price text: 125050 becomes
        // 1250.50 at two decimals. The format comes from the symbol, so the symbol must be copied
        // first.
        std::snprintf(sel.cStrike, sizeof sel.cStrike, format.c_str(), WireI32(a, 64) / 100.0);
        CUtility::FormatDateTime(WireI32(a, 60), sel.cExpiry, nullptr);
    }
    const char kind = WireI16(a, 82) == kExPlKindLiquidation ? 'P' : 'E';
    for (int i = 0; i < rows; ++i) {
        const uint8_t* r = a + kRows + kRow * static_cast<size_t>(i);
        EXPL_DISPLAY_ROW row;
        row.cKind = kind;
        std::snprintf(row.cUser, sizeof row.cUser, "%d", WireI32(r, 0));
        // The branch is a number in the row and a text in the display record, cut to fit its
        // array.
        const std::string branch = std::to_string(WireI16(r, 4));
        std::memcpy(row.cBranch, branch.data(), std::min(sizeof row.cBranch - 1, branch.size()));
        CopyExPlText(row.cRowTMId, r + 8, 5);
        CopyExPlText(row.cAccount, r + 13, 10);
        row.iOwner = WireI16(r, 24);
        row.dExPLNumber = WireDouble(r, 26);
        row.iExerciseChoice = WireI16(r, 34);
        row.lQuantity = WireI32(r, 36);
        row.lTime = WireI32(r, 40);
        CopyExPlText(row.cRemarks, r + 44, 30);
        CopyExPlText(row.cParticipant, r + 74, 12);
        CopyExPlText(row.cAnswerTMId, a + 74, 5);
        // Taken from the row time, as in the activity log, so PagingKey serves both inquiries.
        if (i == 0) m_lFirstKey = row.lTime;
        m_lLastKey = row.lTime;
        if (m_pStatusSheet != nullptr) m_pStatusSheet->AddDisplayRow(row);
    }
    // Kept for a following page that comes empty and must still show the sum.
    if (sel.lActivityLog == 0) m_dTotal = total;
    // The last page, recognised by its single row, shows the total that came with it.
    if (rows == 1 && total != 0) {
        char line[64];
        std::snprintf(line, sizeof line, "Total Quantity : %.0f", total);
        m_strStatus = line;
        *text = "All Outstanding Records ";
    }
    // After the rows and after a search by number has filled in the contract, so the page shows
    // the completed selection.
    if (m_pStatusSheet != nullptr) m_pStatusSheet->ShowStatusContract(sel);
    return true;
}

// ---- the slip printer's record ----

void CExPlHostHelperFO::BuildExPlConfirmation(const ldb_expl_info& s, uint8_t (&out)[kLength]) {
    // The slip printer's own code lays out the record; the buffer must have the full length of a
    // host message.
    exerciseslip::BuildConfirmation(s, out);
}
