// The activity log helper: the start, the request 1050 and its pages, the answer 1051, and the
// local pages read through the database's activity key.
#include "orderstatus/activityloghelper.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/utility.h"
#include "core/wire.h"
#include "session/appsession.h"

namespace {

namespace alw = actlog_wire;

// Index of the market session that this helper reads user details from, posts requests through and
// names in database scans.
constexpr int16_t kMarketCO = 1;

// The filter's fields are fixed-width and may be filled to the last byte with no NUL, so the
// length is bounded by the width. An empty field gives an empty string.
std::string ActText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Text longer than N - 1 is cut, and clearing the whole field first means the result always ends
// in a NUL, with zeros after it.
template <size_t N>
void ActPut(char (&to)[N], const std::string& text) {
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

bool SameNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Writes the eight bytes of the double with the high half first, whatever the byte order of this
// machine: 1.0 has the bits 3FF0000000000000 and goes out as 3F F0 followed by six zero bytes.
void PutBEDouble(uint8_t* p, double value) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    WriteBE32(p, static_cast<uint32_t>(bits >> 32));
    WriteBE32(p + 4, static_cast<uint32_t>(bits));
}

int32_t BE32(const uint8_t* p) { return static_cast<int32_t>(ReadBE32(p)); }
int16_t BE16(const uint8_t* p) { return static_cast<int16_t>(ReadBE16(p)); }

// Compares exactly two characters, since a code need not end in a NUL. A blank code counts as an
// order.
bool IsOrderActivity(const char* code) {
    return std::memcmp(code, "OM", 2) == 0 || std::memcmp(code, "OC", 2) == 0 || std::memcmp(code, "  ", 2) == 0;
}
// The one-letter codes are matched with their trailing blank, so "B" followed by any other
// character is not taken for a trade.
bool IsTradeActivity(const char* code) {
    return std::memcmp(code, "B ", 2) == 0 || std::memcmp(code, "S ", 2) == 0 || std::memcmp(code, "TM", 2) == 0 ||
           std::memcmp(code, "TC", 2) == 0;
}

// INT32_MIN has no positive counterpart in 32 bits and negating it would overflow, so it becomes
// INT32_MAX.
int32_t Negated(int32_t v) { return v == INT32_MIN ? INT32_MAX : -v; }

}  // namespace

// ---- the start ----

ldb_contract_key CActivityLogHelperFO::ContractKeyOf(const ACTIVITY_LOG_FILTER& f) {
    // Starts from an empty key, so a field not set below stays zero.
    ldb_contract_key key{};
    ActPut(key.cInstrumentName, ActText(f.cInstrumentName, sizeof f.cInstrumentName));
    ActPut(key.cSymbol, ActText(f.cSymbol, sizeof f.cSymbol));
    ActPut(key.cSeries, "XX");
    const std::string expiry = ActText(f.cExpiryDate, sizeof f.cExpiryDate);
    int16_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    key.lExpiryDate =
        CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(&y, &m, &d, expiry.c_str(), &h, &mi, &s, nullptr));
    key.iCALevel = -1;
    const std::string strike = ActText(f.cStrikePrice, sizeof f.cStrikePrice);
    const std::string instrument = ActText(f.cInstrumentName, sizeof f.cInstrumentName);
    // The rfind from position 0 is a prefix test. A future carries no strike or option type, so it
    // is looked up with -1 and "XX" in place of them.
    if (strike == "-1" && instrument.rfind("FUT", 0) == 0) {
        key.lStrikePrice = -1;
        ActPut(key.cOptionType, "XX");
    } else {
        // The header writes the strike right-aligned (" 100.00"): a leading blank would stop
        // the digits at once and no option would be found.
        std::string digits = strike;
        // For a text of blanks only, find_first_not_of gives npos and the erase empties the
        // string.
        digits.erase(0, digits.find_first_not_of(' '));
        CUtility::PriceTextToDigits(digits);
        key.lStrikePrice = static_cast<int32_t>(std::atol(digits.c_str()));
        ActPut(key.cOptionType, ActText(f.cOptionType, sizeof f.cOptionType));
    }
    return key;
}

// Returns 1 when the log is read from the local database and 0 when the host must be asked. Types
// above 5 read locally; types 0, 4 and 5 do so only with a logon type of 0 to 2, type 5 also
// needing the user's own id and type 4 both the own id and the own branch. The rest ask the host.
// For example, type 4 with logon type 2 asking for another user's log gets 0.
int CActivityLogHelperFO::ReadsLocally(const ACTIVITY_LOG_FILTER& f) {
    if (!SessionExists()) return 1;
    const CMarketSession& s = gApp.m_MarketSession[kMarketCO];
    const int type = s.m_nUserType;
    const bool rights = s.m_nLogonType >= 0 && s.m_nLogonType <= 2;
    const std::string user = ActText(f.cUserId, sizeof f.cUserId);
    const std::string branch = ActText(f.cBranch, sizeof f.cBranch);
    // Compared as text, so the filter must spell the number as to_string does: "007" does not
    // equal user 7.
    const bool ownUser = user == std::to_string(s.m_nUserId.Load());
    const bool ownBranch = branch == std::to_string(s.GetShared().nBranchNumber);
    if (type > 5) return 1;
    if (type == 0) return rights ? 1 : 0;
    if (type == 4) return rights && ownBranch && ownUser ? 1 : 0;
    if (type == 5) return rights && ownUser ? 1 : 0;
    return 0;
}

// Sets up the filter, security, book and position, then gets the first page. A local page is
// filled by the time this returns; a host page is only requested here, and its rows arrive through
// OnAnswer. The order matters, since both ways read m_Security, m_nBookType and m_cPosition.
int CActivityLogHelperFO::Start(const ACTIVITY_LOG_FILTER& filter) {
    // 1.
    m_Filter = filter;
    // 2-3.
    const ldb_contract_key key = ContractKeyOf(m_Filter);
    // The session and database tests come first because the lookup goes through the database
    // pointer. A nonzero result from the lookup means there is no security to go on with.
    if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->GetSecurityByContract(key, &m_Security, 0) != 0)
        return kActNoSecurity;
    if (m_Security.lToken < 1001) return kActBadToken;
    // 4.
    m_bLocalRead = ReadsLocally(m_Filter);
    // 5.
    const std::string book = ActText(m_Filter.cBookLetter, sizeof m_Filter.cBookLetter);
    // An unknown letter gives -1, which BuildRequest sends as FFFF and the local scan uses as its
    // market type.
    m_nBookType = SameNoCase(book, "N") ? 1 : SameNoCase(book, "O") ? 2 : SameNoCase(book, "D") ? 3 : SameNoCase(book, "A") ? 4 : -1;
    const std::string position = ActText(m_Filter.cPosition, sizeof m_Filter.cPosition);
    // Anything other than OPEN or CLOSE becomes 'A', which MatchLocalRecord treats as no position
    // filter.
    m_cPosition = SameNoCase(position, "OPEN") ? 'O' : SameNoCase(position, "CLOSE") ? 'C' : 'A';
    // 6-7.
    if (m_bLocalRead) {
        // The result is ignored because ReadLocalPage returns -1 on every path. An empty log shows
        // as a row count of 0 instead.
        ReadLocalPage(kActPageFirst);
        return 0;
    }
    BuildRequest();
    return RequestPage(kActPageFirst) == kActNotSent ? kActNotSent : 0;
}

// ---- the host ----

void CActivityLogHelperFO::BuildRequest() {
    // Builds the request once per start. It stays in m_Request, and RequestPage changes only the
    // page letter and the continuation fields before each post, so everything else holds for every
    // page.
    uint8_t* m = m_Request;
    std::memset(m, 0, sizeof m_Request);
    HOST_MSG_HEADER header{};
    header.nTransactionCode = alw::kRequestCode;
    header.nMessageLength = static_cast<int16_t>(alw::kRequestLength);
    // The header is copied as the struct lies in memory, while the numbers after it are written
    // big-endian.
    std::memcpy(m, &header, sizeof header);
    WriteBE32(m + alw::kToken, static_cast<uint32_t>(m_Security.lToken));
    WriteBE16(m + alw::kBookType, static_cast<uint16_t>(m_nBookType));
    const std::string member = ActText(m_Filter.cMemberCode, sizeof m_Filter.cMemberCode);
    // Member is five characters padded with blanks and without a NUL: "AB1" goes out as "AB1" and
    // two blanks, and a longer code is cut.
    std::memset(m + alw::kMember, ' ', 5);
    std::memcpy(m + alw::kMember, member.data(), std::min<size_t>(member.size(), 5));
    // A text that is not a number is sent as 0 here, and likewise for the user below.
    WriteBE16(m + alw::kBranch, static_cast<uint16_t>(std::atoi(ActText(m_Filter.cBranch, sizeof m_Filter.cBranch).c_str())));
    WriteBE32(m + alw::kUser, static_cast<uint32_t>(std::atoi(ActText(m_Filter.cUserId, sizeof m_Filter.cUserId).c_str())));
    // The account: "PRO" names the member's own orders by the member code; the bytes after the
    // text's NUL are zeros.
    std::string account = ActText(m_Filter.cFor, sizeof m_Filter.cFor);
    // The trailing blanks come off the member code so that zeros, not blanks, follow it in the
    // account field.
    if (SameNoCase(account, "PRO")) {
        account = member;
        while (!account.empty() && account.back() == ' ') account.pop_back();
    }
    // No account is sent as ten blanks, unlike a short one, which is followed by the zeros left by
    // the memset. An account of ten characters fills the field with no NUL.
    if (account.empty()) std::memset(m + alw::kAccount, ' ', 10);
    else std::memcpy(m + alw::kAccount, account.data(), std::min<size_t>(account.size(), 10));
    const int type = SessionExists() ? gApp.m_MarketSession[kMarketCO].m_nUserType : 0;
    // The type must fit one digit: 4 is sent as '4', and 12 would be held to '9'.
    m[alw::kUserType] = static_cast<uint8_t>('0' + std::clamp(type, 0, 9));
    m[alw::kPosition] = static_cast<uint8_t>(m_cPosition);
    // A new log has no row to continue from, so the number is zero and the key blank until
    // RequestPage fills them from a shown row.
    PutBEDouble(m + alw::kContinuationNumber, 0.0);
    std::memset(m + alw::kContinuationKey, ' ', 8);
}

// Only one request may be outstanding. A call made while one is pending returns 0 without posting
// anything, and OnAnswer opens the way again.
int CActivityLogHelperFO::RequestPage(int kind) {
    if (m_bRequestPending) return 0;
    uint8_t* m = m_Request;
    const ACTIVITY_ROW* from = nullptr;
    switch (kind) {
    case kActPagePrevious:
        m[alw::kPageLetter] = 'U';
        // Paging back continues from the first row shown and paging on from the last one. With
        // three rows shown, the next page continues from index 2. With none shown there is no row
        // to continue from.
        if (m_nRowCount > 0) from = &m_Rows[0];
        break;
    case kActPageNext:
        m[alw::kPageLetter] = 'D';
        if (m_nRowCount > 0) from = &m_Rows[std::min(m_nRowCount, alw::kRowsPerPage) - 1];
        break;
    case kActPageFirst: m[alw::kPageLetter] = 'H'; break;
    case kActPageLast: m[alw::kPageLetter] = 'E'; break;
    default: return 0;
    }
    if (from != nullptr) {
        // The order number and the eight continuation bytes are a pair and must come from the same
        // row. The bytes are returned exactly as ConvertHostRecord stored them.
        PutBEDouble(m + alw::kContinuationNumber, from->dOrderNumber);
        std::memcpy(m + alw::kContinuationKey, from->cContinuation, 8);
    }
    if (!SessionExists() || !gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kMarketCO), WM_SEND_TO_HOST, 0, m,
                                                        static_cast<WORD>(sizeof m_Request)))
        return kActNotSent;
    // Set only after the post succeeded, so a failed post leaves the helper free to try again.
    // OnAnswer needs the page kind to tell an empty log from the end of paging.
    m_bRequestPending = 1;
    m_nRequestedPage = kind;
    return 0;
}

// Unpacks one host record by byte offset, big-endian except for the flags. The caller must have
// checked that the whole record was received and must pass a fresh row, because fields that do not
// apply to the activity are left untouched.
void CActivityLogHelperFO::ConvertHostRecord(const uint8_t* r, ACTIVITY_ROW* row) {
    row->lUserId = BE32(r);
    std::memcpy(row->cParticipant, r + 4, 12);
    row->cOpenClose = static_cast<char>(r[17]);
    row->cCoverUncover = static_cast<char>(r[18]);
    row->dOrderNumber = std::bit_cast<double>(ReadBE64(r + 20));
    row->iBuySell = BE16(r + 28);
    row->lQuantity = BE32(r + 30);
    const int32_t price = BE32(r + 34);
    // The flags word travels as the host's machine wrote it: little-endian.
    const uint16_t flags = static_cast<uint16_t>(r[38] | (r[39] << 8));
    row->lTradeNumber = BE32(r + 56);
    std::memcpy(row->cActivity, r + 60, 2);
    // The host sends two characters without a NUL, so the terminator is added here.
    row->cActivity[2] = '\0';
    row->lActivityTime = BE32(r + 62);
    std::memcpy(row->cContinuation, r + 66, 8);
    const bool buy = row->iBuySell == 1;
    if (IsOrderActivity(row->cActivity)) {
        // Bit 0x40 is tested first and wins when both bits are set.
        row->cPriceType = (flags & 0x40) ? '2' : (flags & 0x80) ? '1' : ' ';
        // Buy prices are held negative and sell prices positive: a buy at 12550 becomes -12550.
        row->lPrice = buy && price != 0 ? Negated(price) : price;
        row->lGoodTillDate = BE32(r + 40);
        row->lDisclosedQty = BE32(r + 44);
        row->lMinFillQty = BE32(r + 48);
        const int32_t trigger = BE32(r + 52);
        row->lTriggerPrice = buy ? Negated(trigger) : trigger;
        // Each of IOC, DAY and GTC, in that order, clears the other two: GTC wins over DAY, DAY
        // over IOC.
        uint16_t duration = 0;
        // Flags 800A, for example, have the bits for IOC, DAY and minimum fill: the duration ends
        // as DAY, and kActMinFill is added to it below.
        if (flags & 0x2) duration = kActIoc;
        if (flags & 0x8) duration = kActDay;
        if (flags & 0x4) duration = kActGtc;
        row->iFlags = duration;
        // All-or-none and minimum fill are added to the duration rather than replacing it, as
        // either can go with any duration.
        if (flags & 0x1) row->iFlags |= kActAllOrNone;
        if (flags & 0x8000) row->iFlags |= kActMinFill;
    } else if (IsTradeActivity(row->cActivity)) {
        // A trade has no price type, duration or trigger here, so those stay as in the fresh row.
        // A code that is neither order nor trade also leaves the price unset.
        row->lPrice = buy ? Negated(price) : price;
        row->cPriceType = ' ';
    }
}

// Returns 0 when the page was taken or there was nothing further, and 1 with m_strErrorText set on
// failure. The pending mark is cleared before any check, so that even a bad answer lets the next
// request go out.
int CActivityLogHelperFO::OnAnswer(const uint8_t* msg, size_t length) {
    m_bRequestPending = 0;
    if (msg == nullptr || length < sizeof(HOST_MSG_HEADER)) {
        m_strErrorText = "Invalid answer from the host";
        return 1;
    }
    int16_t error = 0;
    std::memcpy(&error, msg + 12, 2);
    if (error != 0) {
        // One byte more than the longest text, all zeros, so an untouched buffer reads as an empty
        // string.
        char text[kHostErrorTextLength + 1] = {};
        CUtility::GetHostErrorText(msg, text, 1, TRUE, length);
        // A text without a full stop is shown whole rather than as nothing.
        if (text[0] == '\0') CUtility::GetHostErrorText(msg, text, 1, FALSE, length);
        m_strErrorText = text;
        return 1;
    }
    // The count must fit the page and the bytes received: a larger one would write past the rows.
    const int16_t count = length >= alw::kRecords ? BE16(msg + alw::kCount) : -1;
    // A count of -1 stands for an answer too short to hold one. The negative test comes before the
    // cast to size_t, which would turn a negative count into a huge number. A rejected answer
    // leaves the rows shown as they were.
    if (count < 0 || count > alw::kRowsPerPage || alw::kRecords + alw::kRecordLength * static_cast<size_t>(count) > length) {
        CUtility::LogApplicationError("Activity log answer dropped: count " + std::to_string(count) + " in " +
                                      std::to_string(length) + " bytes");
        m_strErrorText = "Invalid answer from the host";
        return 1;
    }
    // Nothing before the first page or after the last: the page shown stays, so the next key
    // pages on from it.
    m_bNoFurtherPage = count == 0 && m_nRowCount > 0 &&
                       (m_nRequestedPage == kActPagePrevious || m_nRequestedPage == kActPageNext);
    if (m_bNoFurtherPage) return 0;
    for (int i = 0; i < count; ++i) {
        m_nFillCursor = i;
        // Each row is reset first, so that a trade does not keep the trigger or flags of an order
        // shown there before.
        m_Rows[i] = ACTIVITY_ROW{};
        ConvertHostRecord(msg + alw::kRecords + alw::kRecordLength * static_cast<size_t>(i), &m_Rows[i]);
    }
    // An empty answer to a first or last page request arrives here with 0 and empties the list.
    m_nRowCount = count;
    return 0;
}

// ---- the local database ----

int CActivityLogHelperFO::Scan(ldb_order_key_activity key, int forward) {
    // The caller sets m_nFillCursor to the first row to fill before calling. The position starts
    // there, and TakeRow copies it back for every record. Without a session or database the result
    // is 0, the same as finding no records.
    m_nPosition = m_nFillCursor;
    m_nRowsTaken = 0;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetActivityRecord(key, forward, kMarketCO, this);
    return m_nRowsTaken;
}

// Fills m_Rows from the database. The contract and book in the key bound the scan, and the
// remaining fields say where it starts, so paging only changes those fields, the direction and the
// first row to fill.
int CActivityLogHelperFO::ReadLocalPage(int kind) {
    ldb_order_key_activity key{};
    std::memcpy(key.cInstrumentName, m_Security.cInstrumentName, sizeof key.cInstrumentName);
    std::memcpy(key.cSymbol, m_Security.cSymbol, sizeof key.cSymbol);
    ActPut(key.cSeries, "XX");
    key.lExpiryDate = m_Security.lExpiryDate;
    key.lStrikePrice = m_Security.lStrikePrice;
    std::memcpy(key.cOptionType, m_Security.cOptionType, sizeof key.cOptionType);
    key.iCALevel = m_Security.iCALevel;
    key.iMarketType = static_cast<int16_t>(m_nBookType);
    // Makes a shown row the starting point of the scan. All four fields are needed, since one
    // order can have several records with the same order number. They come from
    // ConvertLocalRecord, which stores the record kind for this use.
    auto from = [&key](const ACTIVITY_ROW& r) {
        key.dOrderNumber = r.dOrderNumber;
        key.lLastModified = r.lActivityTime;
        key.iOrderTradeStatus = r.iRecordKind;
        key.lFillNumber = r.lTradeNumber;
    };
    int matched = 0;
    m_bNoFurtherPage = 0;
    switch (kind) {
    case kActPageFirst:
        m_nFillCursor = 0;
        matched = Scan(key, 1);
        m_nRowCount = matched;
        break;
    case kActPagePrevious: {
        // A negative index means no page with rows has been read yet, so there is nothing to page
        // from.
        if (m_nFirstRow < 0) return -1;
        m_nFillCursor = 3;
        from(m_Rows[m_nFirstRow]);
        ACTIVITY_ROW kept[alw::kRowsPerPage];
        // The scan writes straight into m_Rows, so the page shown is copied first in order to be
        // put back if nothing is found.
        std::memcpy(kept, m_Rows, sizeof kept);
        matched = Scan(key, 0);
        // Fewer than a page before this one: the first page.
        if (matched >= 1 && matched <= 3) return ReadLocalPage(kActPageFirst);
        // Nothing before: the page shown stays.
        if (matched == 0) {
            std::memcpy(m_Rows, kept, sizeof kept);
            m_bNoFurtherPage = 1;
            return -1;
        }
        m_nRowCount = matched;
        break;
    }
    case kActPageNext: {
        if (m_nLastRow < 0) return -1;
        m_nFillCursor = 0;
        from(m_Rows[m_nLastRow]);
        ACTIVITY_ROW kept[alw::kRowsPerPage];
        std::memcpy(kept, m_Rows, sizeof kept);
        matched = Scan(key, 1);
        // Nothing after: the page shown stays.
        if (matched == 0) {
            std::memcpy(m_Rows, kept, sizeof kept);
            m_bNoFurtherPage = 1;
            return -1;
        }
        m_nRowCount = matched;
        break;
    }
    case kActPageLast: {
        m_nFillCursor = 3;
        // A key placed beyond the records of this contract and book, so that a backward scan meets
        // the last one first.
        key.dOrderNumber = 1e16;
        key.lLastModified = 2147483647;
        key.iOrderTradeStatus = 16;
        key.lFillNumber = 2147483647;
        // With three matches, rows 1 to 3 move onto rows 0 to 2. The two ranges overlap, which
        // memmove allows and memcpy does not.
        matched = Scan(key, 0);
        // A backward scan fills from row 3 down: a short page moves to the start.
        if (matched > 0 && matched < alw::kRowsPerPage)
            std::memmove(&m_Rows[0], &m_Rows[alw::kRowsPerPage - matched], sizeof(ACTIVITY_ROW) * static_cast<size_t>(matched));
        m_nRowCount = matched;
        break;
    }
    default: return -1;
    }
    // The ends of the page move only when rows were found. By now the rows start at index 0 in
    // both directions, so three rows give 0 and 2.
    if (matched > 0) {
        m_nFirstRow = 0;
        m_nLastRow = m_nRowCount - 1;
    }
    return -1;
}

int CActivityLogHelperFO::TakeRow(ldb_order_key_activity key, ldb_order_info row) {
    // The cursor must be set before matching, because MatchLocalRecord uses it to pick the row to
    // fill.
    m_nFillCursor = m_nPosition;
    return MatchLocalRecord(row, key);
}

// Decides on one record: 1 means it was converted into the row at the cursor, 2 that the scan has
// left the contract or book, and 3 that the record is passed over and takes up no row.
int CActivityLogHelperFO::MatchLocalRecord(const ldb_order_info& r, const ldb_order_key_activity& key) {
    // 1. Past the contract and book: the scan is over.
    if (std::strncmp(r.cInstrumentName, key.cInstrumentName, sizeof key.cInstrumentName) != 0 ||
        std::strncmp(r.cSymbol, key.cSymbol, sizeof key.cSymbol) != 0 ||
        std::strncmp(r.cSeries, key.cSeries, sizeof key.cSeries) != 0 || r.lExpiryDate != key.lExpiryDate ||
        r.lStrikePrice != key.lStrikePrice || std::strncmp(r.cOptionType, key.cOptionType, sizeof key.cOptionType) != 0 ||
        r.iMarketType != key.iMarketType)
        return 2;
    // 2.
    switch (r.iOrderTradeStatus) {
    // These kinds of record are left out of the log whatever the filter says.
    case 3: case 6: case 7: case 8: case 14: case 15: case 16: return 3;
    // Kind 4 is shown unless its latest status is 1.
    case 4:
        if (r.iLatestStatus == 1) return 3;
        break;
    default: break;
    }
    // 3-4.
    if (r.iMarketType != m_nBookType) return 3;
    if (m_cPosition != 'A' && r.cOpenClose != m_cPosition) return 3;
    // 5.
    const std::string forText = ActText(m_Filter.cFor, sizeof m_Filter.cFor);
    // The two group names test iProClient and "ALL" takes everything; any other text must equal
    // the account number exactly. An empty text therefore matches only records without an account.
    bool match = false;
    if (forText == "PRO") match = r.iProClient == 2;
    else if (forText == "ALL CLIENT") match = r.iProClient == 1;
    else if (forText == "ALL") match = true;
    else match = ActText(r.cAccountNumber, sizeof r.cAccountNumber) == forText;
    // The cursor test guards m_Rows against a record that comes after the page is full, whether
    // the scan runs past the last row or, going backward, below row 0.
    if (!match || m_nFillCursor < 0 || m_nFillCursor >= alw::kRowsPerPage) return 3;
    // 6.
    ConvertLocalRecord(r, &m_Rows[m_nFillCursor]);
    return 1;
}

void CActivityLogHelperFO::ConvertLocalRecord(const ldb_order_info& r, ACTIVITY_ROW* row) {
    *row = ACTIVITY_ROW{};
    row->lUserId = r.iTraderNum;
    std::memcpy(row->cParticipant, r.cParticipant, sizeof row->cParticipant);
    row->dOrderNumber = r.dOrderNumber;
    row->cOpenClose = r.cOpenClose;
    row->cCoverUncover = r.cCoverUncover;
    row->iBuySell = r.iBuySell;
    row->iProClient = r.iProClient;
    row->lTradeNumber = r.lFillNumber;
    std::memcpy(row->cActivity, r.cActivity, 2);
    row->lActivityTime = r.lLastModified;
    // Kept with the order number, time and fill number so that ReadLocalPage can start the next
    // scan from this row.
    row->iRecordKind = r.iOrderTradeStatus;
    row->iBookCode = r.iAddlFlags;
    const bool buy = r.iBuySell == 1;
    switch (r.iOrderTradeStatus) {
    case 1: case 2: case 4: case 5: {
        row->lQuantity = r.lTotalVolRemaining;
        // Uses the same sign rule as the host rows: negative for a buy, with zero left as zero.
        row->lPrice = buy && r.lPrice != 0 ? Negated(r.lPrice) : r.lPrice;
        row->cPriceType = r.cTermsCharC == '1' || r.cTermsCharC == '2' ? r.cTermsCharC : ' ';
        const char validity = r.cTermsCharB;
        // '3' stands for an order valid until a date: it gets no duration flag, and the line below
        // fills in the date, which is 0 for every other validity.
        row->iFlags = validity == '1' ? kActIoc : validity == '0' ? kActDay : validity == '2' ? kActGtc : 0;
        row->lGoodTillDate = validity == '3' ? r.lGoodTillDate : 0;
        // The disclosed quantity where the order has one.
        row->lDisclosedQty = r.lDisclosedVol != 0 ? r.lDisclosedVolRemaining : 0;
        if (r.cTermsCharA == '1') row->iFlags |= kActAllOrNone;
        // The flag is set only with a nonzero quantity, so the two always agree.
        if (r.lMinFillQty != 0) {
            row->lMinFillQty = r.lMinFillQty;
            row->iFlags |= kActMinFill;
        }
        row->lTriggerPrice = buy ? Negated(r.lTriggerPrice) : r.lTriggerPrice;
        row->iOrderType = r.iBookType;
        break;
    }
    case 11: case 12: case 13: case 17: case 18:
        // A trade shows what was filled, not what is left of the order: a fill of 40 on an order
        // for 100 shows 40.
        row->lQuantity = r.lFillQty;
        row->lPrice = r.lFillPrice;
        // A trade row keeps the trade record's own code ("TR"); the log names a trade by its side,
        // as the host's log does, so that it shows as a trade with its number.
        if (!IsTradeActivity(row->cActivity)) std::memcpy(row->cActivity, buy ? "B " : "S ", 2);
        break;
    default: break;
    }
}
