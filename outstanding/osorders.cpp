// The outstanding-orders model's shared part: the first page's checks and source, the paging
// entry, and the host inquiry 1040/1041 that control and inquiry users page through.
#include "outstanding/osorders.h"

#include <bit>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "session/appsession.h"

namespace {

constexpr int16_t kOsTypeDealer = 0;
constexpr int16_t kOsTypeInquiry = 3;
constexpr int16_t kOsTypeCorporate = 4;
constexpr int16_t kOsTypeBranch = 5;
// Shown in place of a page when an answer cannot be read.
constexpr const char* kOsUnreadableAnswer = "Outstanding orders answer could not be read.";

// The fields of the answer's body are big-endian. The code and error words of the header are not
// read through these helpers but copied in the machine's own order.
int16_t OsBe16(const uint8_t* m, size_t at) { return static_cast<int16_t>(ReadBE16(m + at)); }
int32_t OsBe32(const uint8_t* m, size_t at) { return static_cast<int32_t>(ReadBE32(m + at)); }

// A field of the request written and turned to network order in place.
void OsPutSwapped(uint8_t* m, size_t at, const void* value, int16_t size) {
    // Only the copy in the message is swapped, so members such as m_lToken can be passed directly
    // and keep their value.
    std::memcpy(m + at, value, static_cast<size_t>(size));
    CUtility::SwapBytes(m + at, size);
}

// The fixed-width fields may fill their whole width without a closing null, so the length is
// bounded by the width.
std::string OsText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

bool OsIsPlaceholder(const INQUIRY_CONTRACT& c) {
    // Either text is what an untouched entry field shows; one of the two is enough to refuse the
    // selection.
    return OsText(c.cSymbol, sizeof c.cSymbol) == "SYMBOL" || OsText(c.cExpiryDate, sizeof c.cExpiryDate) == "DDMMMYYYY";
}

}  // namespace

// Copies the user's identity and rights out of the market session. Load chooses between the host
// and the local database by these copies, so a later change in the session has no effect until
// they are taken again.
void COSOrders::TakeSession() {
    const CMarketSession& s = gApp.m_MarketSession[1];
    m_lUserId = s.m_nUserId.Load();
    m_nBranchId = s.GetShared().nBranchNumber;
    m_nUserType = s.m_nUserType;
    m_nControl = s.m_nLogonType;
    m_nSpecialTerms = s.m_nSpecialTermsFlag;
}

// Turns the date text into the seconds used as the contract key: midnight of the day first, then
// the expiry's time of day. FindContract compares the whole value, so the date alone would not
// match.
int32_t COSOrders::ExpiryOf(const INQUIRY_CONTRACT& c) {
    const std::string date = OsText(c.cExpiryDate, sizeof c.cExpiryDate);
    int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const int32_t midnight =
        CUtility::DateTimeTextToSeconds(&year, &month, &day, date.c_str(), &hour, &minute, &second, nullptr);
    return CUtility::AddExpiryTimeOfDay(midnight);
}

// Gives the strike in hundredths, or -1 for a future, an empty text or "-1". "4.35" gives units 4
// and cents 35, hence 435.
int32_t COSOrders::StrikeOf(const INQUIRY_CONTRACT& c) {
    if (std::strncmp(c.cInstrumentName, "FUT", 3) == 0) return -1;
    // Exact hundredths: 4.35 is 435, which value x 1000 / 10 in floating point makes 434.
    const std::string text = OsText(c.cStrikePrice, sizeof c.cStrikePrice);
    // "-1" is the header's "no strike".
    if (text == "-1" || text.empty()) return -1;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    long long units = 0;
    // The cap keeps a long run of digits from overflowing units while the loop still consumes all
    // of them, so that the decimal point is found after it.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) units = std::min(units * 10 + (text[i] - '0'), 100000000LL);
    int cents = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        // Exactly two places are taken: a missing digit counts as 0 and further ones are ignored,
        // so "4.3" gives 430 and "4.357" gives 435.
        for (int k = 0; k < 2; ++k, ++i) cents = cents * 10 + (i < text.size() && text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0);
    }
    const long long value = units * 100 + cents;
    return static_cast<int32_t>(negative ? -value : value);
}

// Checks the selection, then gets the first page from the local source or asks the host for it. A
// return of 1 means that the page is filled or, with kOsWaitForHost in result, that the request is
// on its way and ReadHostReply will fill the page. A return of 0 puts the reason in result, except
// for null arguments, which leave it untouched.
int COSOrders::Load(OUTSTANDING_FILTER* filter, int* result, OUTSTANDING_PAGE* page) {
    if (filter == nullptr || filter->pContract == nullptr || result == nullptr || page == nullptr) return 0;
    // Cleared before the checks, so that a refused selection does not leave the previous totals on
    // show.
    page->dTotalBuy = 0;
    page->dTotalSell = 0;
    if (OsIsPlaceholder(*filter->pContract)) {
        *result = kOsNotValidContract;
        return 0;
    }
    // The pointer is kept, not a copy: Page and SendHostRequest read the filter through it later,
    // so the caller's object must live as long as paging goes on.
    m_pFilter = filter;
    m_nBookType = gApp.m_Utility.GetBookTypeOfName(OsText(Selection().cBookTypeName, sizeof Selection().cBookTypeName));
    if (IsCapitalMarket())
        m_nAuctionNumber = static_cast<int16_t>(
            std::atoi(OsText(Selection().cAuctionNumber, sizeof Selection().cAuctionNumber).c_str()));

    // A blank symbol asks for all contracts, which is allowed only for the user's own branch and
    // user id.
    m_bAllContracts = Selection().cSymbol[0] == '\0' || Selection().cSymbol[0] == ' ';
    if (m_bAllContracts) {
        if (filter->iBranchId != m_nBranchId || filter->lUserId != m_lUserId) {
            *result = kOsAllNotAllowed;
            return 0;
        }
    } else {
        ldb_security_info s{};
        // Besides checking the contract, a successful search sets m_lToken and m_nContractCode,
        // which the later steps rely on.
        if (!FindContract(&s)) {
            *result = kOsNotValidContract;
            return 0;
        }
        if (!IsCapitalMarket() && s.lToken < 1001) {
            *result = kOsTokenNotValid;
            return 0;
        }
    }

    // Settles where the pages come from. Types 1 to 3 always ask the host. A dealer does so only
    // with a nonzero logon type, a branch user also for another user's orders, and a corporate
    // user for another branch or user as well. Page follows the same flag, so the whole inquiry
    // stays with one source.
    switch (m_nUserType) {
    case kOsTypeDealer: m_bHostMode = m_nControl != 0; break;
    case kOsTypeCorporate:
        m_bHostMode = m_nControl != 0 || filter->iBranchId != m_nBranchId || filter->lUserId != m_lUserId;
        break;
    case kOsTypeBranch: m_bHostMode = m_nControl != 0 || filter->lUserId != m_lUserId; break;
    case 1:
    case 2:
    case kOsTypeInquiry: m_bHostMode = true; break;
    default: break;
    }

    const bool hostUser = m_nUserType >= 1 && m_nUserType <= kOsTypeInquiry;
    const bool localUser =
        m_nUserType == kOsTypeDealer || m_nUserType == kOsTypeCorporate || m_nUserType == kOsTypeBranch;
    if (hostUser || (localUser && m_bHostMode)) {
        // All books at once (book type 0) can be asked of the host only for the user's own orders.
        if (filter->lUserId != m_lUserId && m_nBookType == 0) {
            *result = kOsAllBooksOwnOnly;
            return 0;
        }
        // The host inquiry names a single token, and FindContract fails for all contracts, so a
        // blank symbol is turned away here even though it passed the ownership check.
        if (!FindContract(nullptr)) {
            *result = kOsNotValidContract;
            return 0;
        }
        SendHostRequest(0, result);
        return *result == kOsWaitForHost ? 1 : 0;
    }
    if (localUser) StartLocal(result);
    // The local source has filled m_Page by now, or left it as it was; the caller's page is
    // written from that state.
    CopyPage(page);
    return 1;
}

// Moves by one key press within the inquiry begun by Load. A filter passed in replaces the kept
// one even if the key turns out not to be a paging key; a null filter goes on with the kept one.
void COSOrders::Page(int key, OUTSTANDING_PAGE* page, int* changed, int* result, OUTSTANDING_FILTER* filter) {
    if (filter != nullptr) m_pFilter = filter;
    if (key != kOsKeyPageUp && key != kOsKeyPageDown && key != kOsKeyEnd && key != kOsKeyHome) return;
    if (m_pFilter == nullptr || page == nullptr || changed == nullptr || result == nullptr) return;
    // With the host as source only the request goes out here. Neither page nor changed is touched;
    // the new rows come through ReadHostReply.
    if (m_bHostMode) {
        SendHostRequest(key, result);
        return;
    }
    switch (key) {
    case kOsKeyPageUp: PreviousPage(key, page, changed, result); break;
    case kOsKeyPageDown: NextPage(key, page, changed, result); break;
    case kOsKeyEnd: LastPage(key, page, changed, result); break;
    default: FirstPage(key, page, changed, result); break;
    }
}

// Looks the selection up in the local database and, when found, records its token and
// corporate-action level. On failure both keep their former values, so callers must not go on
// after false.
bool COSOrders::FindContract(ldb_security_info* out) {
    if (m_bAllContracts || gApp.m_pDB == nullptr) return false;
    const INQUIRY_CONTRACT& c = Selection();
    ldb_contract_key k{};
    std::memcpy(k.cInstrumentName, c.cInstrumentName, 6);
    std::memcpy(k.cSymbol, c.cSymbol, 10);
    // In the capital market series, expiry and strike do not come from the user's choice alone:
    // the series is fixed to "GS" and the expiry to -1.
    std::memcpy(k.cSeries, IsCapitalMarket() ? "GS" : c.cSeries, 2);
    k.lExpiryDate = IsCapitalMarket() ? -1 : ExpiryOf(c);
    k.lStrikePrice = StrikeOf(c);
    std::memcpy(k.cOptionType, c.cOptionType, 2);
    // The market code: the contract's latest corporate-action level is found at or before it.
    k.iCALevel = 99;
    ldb_security_info s{};
    if (gApp.m_pDB->LDBSecurityStatusInfo(k, &s) != 0) return false;
    m_nContractCode = s.iCALevel;
    m_lToken = s.lToken;
    if (out != nullptr) *out = s;
    return true;
}

// ---- pages ----

void COSOrders::CopySide(OUTSTANDING_PAGE* page, int side) const {
    RECORD_DATA* rows = side == 1 ? page->Buy : page->Sell;
    (side == 1 ? page->iBuyCount : page->iSellCount) = m_Page.count[side];
    // All rows are copied, not only the counted ones, so rows of an earlier page do not linger in
    // the caller's page behind a shorter one.
    for (int i = 0; i < kOsRowsPerSide; ++i) rows[i] = m_Page.rows[side][i];
}

void COSOrders::WriteTotals(OUTSTANDING_PAGE* page) const {
    page->dTotalBuy = m_Page.total[1];
    page->dTotalSell = m_Page.total[2];
}

void COSOrders::CopyPage(OUTSTANDING_PAGE* page) const {
    BuildTitle(page->cTitle);
    CopySide(page, 1);
    CopySide(page, 2);
    WriteTotals(page);
    page->lMarketIndex = 1;
}

// Keeps each status together with its letter, so the two cannot drift apart; status must have four
// entries.
void COSOrders::SetStatuses(const int16_t status[4]) {
    for (int i = 0; i < 4; ++i) {
        m_Page.status[i] = status[i];
        CUtility::GetFilterLetter(m_Page.letter[i], status[i], 1);
    }
}

// The result stays within 0 to 3, the index range that SetStatuses fills.
int COSOrders::MarketTypeSlot() const {
    if (m_nBookType == 5) return 1;
    if (m_nBookType == 6) return 2;
    if (m_nBookType == 7) return 3;
    return 0;
}

// The words are tried before the figures. A stop-loss order never reads "ATO" or "Market", and its
// figure is the trigger. For a capital-market buy, the price INT32_MAX stands for at-the-open,
// which ReadHostReply relies on. m_nPrecision must be set before this is called.
void COSOrders::SetPriceText(RECORD_DATA& r, int side) const {
    const bool stopLoss = r.iBookType == 3;
    const char* word = nullptr;
    if (r.iBookType == 7 && r.lPrice == 0) {
        word = "ATA";
    } else if (!IsCapitalMarket()) {
        // At-the-open orders read "ATO" as the order status shows them.
        if (r.cPriceType == '1' && !stopLoss) word = "ATO";
    } else if (!stopLoss && (r.cPriceType == '1' || r.lPrice == (side == 1 ? INT32_MAX : 0))) {
        word = "ATO";
    } else if (!stopLoss && r.cPriceType == '2' && r.lPrice == 0) {
        word = "Market";
    }
    if (word != nullptr) {
        std::snprintf(r.cPriceText, sizeof r.cPriceText, "%s", word);
        return;
    }
    char text[32] = {};
    CUtility::FormatPriceField(stopLoss ? r.lTriggerPrice : r.lPrice, text, m_nPrecision, 1);
    // At most 12 characters ("***" stands for a price too wide).
    const size_t n = strnlen(text, sizeof r.cPriceText - 1);
    std::memcpy(r.cPriceText, text, n);
    r.cPriceText[n] = '\0';
}

// ---- the host inquiry ----

void COSOrders::SendHostRequest(int key, int* result) {
    char direction = ' ';
    switch (key) {
    case 0: break;
    case kOsKeyPageDown:
    case kOsKeyPageUp:
        direction = key == kOsKeyPageDown ? 'D' : 'U';
        // A step up or down leaves the end or the top, so End and Home may be sent again.
        m_nHostEnd = 0;
        m_nHostHome = 0;
        break;
    case kOsKeyEnd:
        // A second End in a row is answered here without troubling the host; Home works the same
        // way with its own flag.
        if (m_nHostEnd != 0) {
            *result = kOsEndOfList;
            return;
        }
        direction = 'E';
        break;
    case kOsKeyHome:
        if (m_nHostHome != 0) {
            *result = kOsFirstPage;
            return;
        }
        direction = 'H';
        break;
    default: return;
    }

    uint8_t* m = m_Request;
    // The buffer is reused for every request, and the cursor fields are not always written, so old
    // values have to be wiped first.
    std::memset(m, 0, sizeof m_Request);
    const int16_t code = 1040;
    const int16_t length = static_cast<int16_t>(sizeof m_Request);
    std::memcpy(m + 10, &code, 2);
    std::memcpy(m + 38, &length, 2);
    const OUTSTANDING_FILTER& f = *m_pFilter;
    OsPutSwapped(m, os_wire::kUserType, &m_nUserType, 2);
    OsPutSwapped(m, os_wire::kToken, &m_lToken, 4);
    // The book travels as one digit character; a type outside 0 to 7 is sent as '0'.
    m[os_wire::kBookDigit] = static_cast<uint8_t>('0' + (m_nBookType >= 0 && m_nBookType <= 7 ? m_nBookType : 0));
    m[os_wire::kOpenClose] = static_cast<uint8_t>(f.cOpenClose);
    std::memcpy(m + os_wire::kMemberId, f.cMemberId, 5);
    OsPutSwapped(m, os_wire::kBranchId, &f.iBranchId, 2);
    OsPutSwapped(m, os_wire::kUserId, &f.lUserId, 4);
    // Null characters in the account become blanks, so the ten-character field goes out padded.
    for (size_t i = 0; i < 10; ++i) m[os_wire::kAccount + i] = f.cAccount[i] == '\0' ? ' ' : static_cast<uint8_t>(f.cAccount[i]);
    std::memcpy(m + os_wire::kMemberIdAgain, f.cMemberId, 5);
    const int16_t auction = static_cast<int16_t>(
        std::atoi(OsText(Selection().cAuctionNumber, sizeof Selection().cAuctionNumber).c_str()));
    OsPutSwapped(m, os_wire::kAuctionNumber, &auction, 2);
    if (direction == 'D' || direction == 'U') {
        // For D and U each side sends the row from which the host is to go on: the last row shown
        // for D, the first for U. Buys and sells have separate cursors, buys in the first place
        // and sells in the second, since the two lists run out at different points.
        for (int side = 1; side <= 2; ++side) {
            const int16_t count = m_Page.count[side];
            const RECORD_DATA* row = nullptr;
            if (count > 0) row = direction == 'D' ? &m_Page.rows[side][count - 1] : &m_Page.rows[side][0];
            else if (m_bHostRemembered[side]) row = direction == 'D' ? &m_HostLast[side] : &m_HostFirst[side];
            // A side that has not shown a row yet leaves its cursor at zeros.
            if (row == nullptr) continue;
            int32_t price = row->iBookType == 3 ? row->lTriggerPrice : row->lPrice;
            // The host's buy prices are negative while the rows hold them positive, so the sign is
            // turned back: a buy at 12550 is sent as -12550. ReadHostReply makes the opposite
            // change.
            if (side == 1) price = -price;
            const size_t k = static_cast<size_t>(side - 1);
            OsPutSwapped(m, os_wire::kCursorPrice + 4 * k, &price, 4);
            OsPutSwapped(m, os_wire::kCursorTag + 2 * k, &row->iSortTag, 2);
            OsPutSwapped(m, os_wire::kCursorTime + 4 * k, &row->lTimeStamp, 4);
            OsPutSwapped(m, os_wire::kCursorNumber + 8 * k, &row->dOrderNumber, 8);
        }
    }
    m[os_wire::kDirection] = static_cast<uint8_t>(direction);

    if (!gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(1), WM_SEND_TO_HOST, 0, m_Request,
                                     static_cast<WORD>(sizeof m_Request))) {
        *result = kOsNotSent;
        return;
    }
    // The flags change only after the post has succeeded; otherwise a failed End would block the
    // next try.
    if (direction == 'E') {
        m_nHostEnd = 1;
        m_nHostHome = 0;
    } else if (direction == 'H') {
        m_nHostHome = 1;
        m_nHostEnd = 0;
    }
    // Kept for ReadHostReply, which needs it to tell what an empty answer means.
    m_cDirection = direction;
    *result = kOsWaitForHost;
}

// Checks an answer to the inquiry and makes it the current page; returns 1 only when page has been
// filled. On 0, errorText holds the message for a refusal or an unreadable answer, while an answer
// of another kind or contract changes neither errorText nor result. The caller's errorText needs
// room for kHostErrorTextLength + 1 characters.
int COSOrders::ReadHostReply(const void* data, size_t length, int* result, OUTSTANDING_PAGE* page, char* errorText) {
    if (data == nullptr || result == nullptr || page == nullptr || errorText == nullptr) return 0;
    const auto* m = static_cast<const uint8_t*>(data);
    auto unreadable = [&](const std::string& why) {
        CUtility::LogApplicationError("Outstanding orders answer dropped: " + why);
        std::snprintf(errorText, kHostErrorTextLength + 1, "%s", kOsUnreadableAnswer);
        *result = kOsWaitForHost;
        return 0;
    };
    // The code and error words lie within the header, so its length is checked before either is
    // read.
    if (length < sizeof(HOST_MSG_HEADER)) return unreadable("length " + std::to_string(length));
    int16_t code = 0, error = 0;
    std::memcpy(&code, m + 10, 2);
    std::memcpy(&error, m + 12, 2);
    if (code != 1041) return 0;
    // An answer to an earlier request for another contract (the dealer asked again before it came)
    // is not this request's: the request goes on waiting for its own. A refusal without a token
    // cannot be told apart and is taken.
    auto otherContract = [&] {
        const int32_t token = OsBe32(m, os_wire::kAnswerToken);
        if (token == m_lToken || (error != 0 && token == 0)) return false;
        CUtility::LogApplicationError("Outstanding orders answer for token " + std::to_string(token) +
                                      " dropped: the request asked for " + std::to_string(m_lToken));
        return true;
    };
    // A refusal may be shorter than a full answer, so its token is read only if the message
    // reaches that far.
    if (error != 0 && length >= os_wire::kAnswerToken + 4 && otherContract()) return 0;
    if (error != 0) {
        CUtility::GetHostErrorText(m, errorText, 1, TRUE, length);
        // A text without a full stop is shown whole rather than as nothing.
        if (errorText[0] == '\0') CUtility::GetHostErrorText(m, errorText, 1, FALSE, length);
        *result = kOsWaitForHost;
        return 0;
    }
    if (length < os_wire::kAnswerLength) return unreadable("length " + std::to_string(length));
    const int16_t buys = OsBe16(m, os_wire::kBuyCount);
    const int16_t sells = OsBe16(m, os_wire::kSellCount);
    // The counts come from the message and index fixed arrays below, so they are checked before
    // anything is stored.
    if (buys < 0 || buys > kOsRowsPerSide || sells < 0 || sells > kOsRowsPerSide)
        return unreadable("counts " + std::to_string(buys) + " and " + std::to_string(sells));
    if (otherContract()) return 0;

    // Set ahead of the rows, as SetPriceText formats each price with it.
    m_nPrecision = gApp.m_Utility.GetTokenPrecision(OsBe32(m, os_wire::kAnswerToken));
    // The old page is dropped only once every check has passed, so a refused or foreign answer
    // leaves the shown rows and their cursors intact.
    m_Page = PageState{};
    m_Page.count[1] = buys;
    m_Page.count[2] = sells;
    int16_t status[4];
    for (size_t i = 0; i < 4; ++i) status[i] = OsBe16(m, os_wire::kStatuses + 2 * i);
    SetStatuses(status);
    for (int side = 1; side <= 2; ++side) {
        const size_t base = side == 1 ? os_wire::kBuyEntries : os_wire::kSellEntries;
        for (int i = 0; i < m_Page.count[side]; ++i) {
            const uint8_t* e = m + base + os_wire::kEntryLength * static_cast<size_t>(i);
            RECORD_DATA& r = m_Page.rows[side][i];
            r.lUserId = OsBe32(e, os_wire::kEntryUser);
            const char digit = static_cast<char>(e[os_wire::kEntryBook]);
            r.iBookType = static_cast<int16_t>(digit >= '0' && digit <= '9' ? digit - '0' : 0);
            CUtility::GetOrderTypeAbbreviation(r.iBookType, 0, r.cBookTypeText);
            // Cuts the abbreviation to two characters.
            r.cBookTypeText[2] = '\0';
            r.cOpenClose = static_cast<char>(e[os_wire::kEntryOpenClose]);
            std::memcpy(r.cAccountNumber, e + os_wire::kEntryAccount, 10);
            int32_t price = OsBe32(e, os_wire::kEntryPrice);
            // Buy prices arrive negated. INT32_MIN has no positive counterpart in 32 bits and
            // negating it would overflow, so it becomes INT32_MAX, which SetPriceText shows as
            // "ATO" for a capital-market buy outside the stop-loss book.
            if (side == 1) price = price == INT32_MIN ? INT32_MAX : -price;
            (r.iBookType == 3 ? r.lTriggerPrice : r.lPrice) = price;
            r.iSortTag = OsBe16(e, os_wire::kEntryTag);
            r.lTimeStamp = OsBe32(e, os_wire::kEntryTime);
            // The number is a double sent as eight big-endian bytes: they are put in order as an
            // integer, then its bits are taken as the double.
            r.dOrderNumber = std::bit_cast<double>(ReadBE64(e + os_wire::kEntryNumber));
            r.lQuantity = OsBe32(e, os_wire::kEntryQuantity);
            r.cCoverUncover = 'U';
            SetPriceText(r, side);
        }
        const int16_t n = m_Page.count[side];
        if (n >= 1 && n <= 3) {
            // Remembered apart from m_Page, which the next answer replaces, so that
            // SendHostRequest still has a cursor for a side that comes back empty.
            m_HostFirst[side] = m_Page.rows[side][0];
            m_HostLast[side] = m_Page.rows[side][n - 1];
            m_bHostRemembered[side] = true;
        }
    }
    m_Page.total[1] = std::bit_cast<double>(ReadBE64(m + os_wire::kTotalBuy));
    m_Page.total[2] = std::bit_cast<double>(ReadBE64(m + os_wire::kTotalSell));

    // Nothing further in the direction asked. The caller's page is not written and goes on showing
    // its rows, while m_Page is now empty; the next step therefore starts from the remembered
    // rows. An empty answer to a first request, End or Home is instead shown as an empty page.
    if (buys == 0 && sells == 0 && (m_cDirection == 'U' || m_cDirection == 'D')) {
        *result = m_cDirection == 'U' ? kOsFirstPage : kOsEndOfList;
        return 0;
    }
    CopyPage(page);
    *result = 0;
    return 1;
}
