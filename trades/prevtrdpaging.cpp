// The previous-trades paging: StartInquiry, the page scan's call-backs, the four page operations and
// the walk from contract to contract, for both markets.
//
// The store orders a contract's trade rows by side, trade time and fill number. A scan positions on
// the model's key and reads on while the rows are of the key's contract and side; a row past them
// (or the end of the store) is the end of the key range, where the mode's end call-back either
// turns to the other side and seeks again (3) or ends the scan. Forward pages fill rows 0..3, pages
// read backwards fill from row 3 upwards and are moved to the top when short.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "platform/sound.h"
#include "session/appsession.h"
#include "session/marketsession.h"
#include "trades/prevtrdmodel.h"

namespace {

// The highest time and fill number a key can hold. A backward scan starts from it, so that no row
// of the side lies beyond its starting point.
constexpr int32_t kPrevTrdLast = INT32_MAX;

// Copies a field without its outer blanks. strnlen bounds the read, so a field that fills its
// width without a NUL is still read correctly; a field of blanks gives an empty string.
std::string PrevTrdPageCut(const char* text, size_t width) {
    std::string s(text, strnlen(text, width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t lead = 0;
    while (lead < s.size() && s[lead] == ' ') ++lead;
    return s.substr(lead);
}

// Zeroes the whole field before copying and copies at most width - 1 characters, so the result is
// NUL-terminated and longer text is cut. The text is a string of its own, so it may have been cut
// from the same field. The width must be at least 1.
void PrevTrdPageSet(char* field, size_t width, const std::string& text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

// A field within its width, to its first NUL, without its outer blanks; no copy: the page scan
// compares every row it reads.
std::string_view PrevTrdPageView(const char* text, size_t width) {
    std::string_view s(text, strnlen(text, width));
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// Bytes after the first NUL do not count in either compare, and "AB" equals "AB " through the
// trimmed views.
bool PrevTrdPageSame(const char* a, const char* b, size_t width) {
    // The same bytes are the same field, blanks and all: most rows a page reads are of its own
    // contract, so the trimmed compare is left to the fields that differ.
    return std::strncmp(a, b, width) == 0 || PrevTrdPageView(a, width) == PrevTrdPageView(b, width);
}

// Type 0 is one that the inquiry serves from the local store, so a missing session answers -1 and
// cannot be taken for it.
int16_t PrevTrdUserType() { return SessionExists() ? gApp.m_MarketSession[1].m_nUserType : -1; }
// A value other than 0 bars inquiries over all contracts (message 61231), and 1 or 2 also sends
// the page operations to the host. Without a session it is 0, which does neither.
int16_t PrevTrdControl() { return SessionExists() ? gApp.m_MarketSession[1].MemberClass() : 0; }

// Strike hundredths as rupees with the symbol's decimals.
std::string PrevTrdStrikeText(int32_t strike, const std::string& symbol) {
    // A negative strike is written as plain "-1", without decimals.
    if (strike < 0) return "-1";
    // Two decimals are assumed while no session exists, since the precision is asked of the
    // application object.
    const int decimals = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(symbol) : 2;
    std::string format;
    BuildFloatFormat(format, -1, decimals, FALSE);
    char text[32];
    // The division restores rupees: 12345 with two decimals becomes 123.45.
    std::snprintf(text, sizeof text, format.c_str(), strike / 100.0);
    return text;
}

}  // namespace

// The placeholder "SYMBOL" counts as no symbol, just as a blank field does.
bool CPrevTrdEngine::HasSymbol() const {
    const std::string s = PrevTrdPageCut(Selection().cSymbol, sizeof Selection().cSymbol);
    return !s.empty() && s != "SYMBOL";
}

// Blank, the placeholder "DDMMMYYYY" and "-1" each count as no expiry.
bool CPrevTrdEngine::HasExpiry() const {
    const std::string s = PrevTrdPageCut(Selection().cExpiryDate, sizeof Selection().cExpiryDate);
    return !s.empty() && s != "DDMMMYYYY" && s != "-1";
}

// Compares with the page key, not with the selection, so the key must be built before a scan or a
// seek asks this. The corporate action level is left out here; PageRecord checks it separately.
bool CPrevTrdEngine::IsSameContract(const ldb_order_info& rec) const {
    const ldb_order_key_trade& k = Key();
    if (!PrevTrdPageSame(rec.cInstrumentName, k.cInstrumentName, 7) || !PrevTrdPageSame(rec.cSymbol, k.cSymbol, 11))
        return false;
    if (IsCapitalMarket()) return PrevTrdPageSame(rec.cSeries, k.cSeries, 3);
    return rec.lExpiryDate == k.lExpiryDate && rec.lStrikePrice == k.lStrikePrice &&
           PrevTrdPageSame(rec.cOptionType, k.cOptionType, 3);
}

// The page scan asks only of rows it found of the contract.
bool CPrevTrdEngine::IsPageTrade(const ldb_order_info& rec) const {
    if (IsCapitalMarket()) {
        // Auction number 0 sets no limit; any other number keeps that auction's rows alone.
        const int16_t auction = AuctionNumber();
        if (auction != 0 && rec.iAuxKeyField != auction) return false;
    }
    // The status is compared with a literal 2 and not with the key's, because the start and the
    // first page scan with 0 in the key's iLatestStatus.
    if (rec.iMarketType != Key().iMarketType || rec.iLatestStatus != 2) return false;
    const int16_t status = rec.iOrderTradeStatus;
    if (status != 11 && status != 17 && status != 18 && status != 12) return false;
    // Both time limits are exclusive and 0 switches a limit off: with a start of 1000 and an end
    // of 2000, trades from 1001 to 1999 stay.
    if (m_Filter.lStartTime != 0 && rec.lLastModified <= m_Filter.lStartTime) return false;
    if (m_Filter.lEndTime != 0 && rec.lLastModified >= m_Filter.lEndTime) return false;
    return true;
}

// ---- the page scan ----

int CPrevTrdEngine::Scan(int mode) {
    // The model passes itself as the receiver of the rows, and the type of the row buffer picks
    // the market's overload. Modes used here: 0 start, 1 count the trades before the page, 2 next
    // page, 3 first page, 4 last page, 5 previous page. Without a session or a database the scan
    // reports absent and the model's rows stay as the caller left them.
    if (!SessionExists() || gApp.m_pDB == nullptr) return LDB_ABSENT;
    if (IsCapitalMarket()) {
        ldb_auction_order_info row{};
        return gApp.m_pDB->GetDisplayRecordsFromDB(mode, &row, this, 1);
    }
    ldb_order_info row{};
    return gApp.m_pDB->GetDisplayRecordsFromDB(mode, &row, this, 1);
}

namespace {

// A read of the market's store; an auction row comes back in the order row's layout.
template <typename Read>
int PrevTrdRead(bool auction, ldb_order_info* rec, Read read) {
    // A missing session or database looks to the callers like a row that was not found, so they
    // need no check of their own.
    if (!SessionExists() || gApp.m_pDB == nullptr) return LDB_ABSENT;
    if (!auction) return read(rec);
    ldb_auction_order_info row{};
    const int rc = read(&row);
    // The caller's record is written only when the read succeeded; after a failed auction read it
    // keeps its former content.
    if (rc == LDB_OK) *rec = CPrimaryOTInq::OrderRowOf(row);
    return rc;
}

}  // namespace

// The generic lambda is called with either row type, so one body serves both markets' overloads.
int CPrevTrdEngine::ReadGT(const ldb_order_key_trade& key, ldb_order_info* rec) {
    return PrevTrdRead(IsCapitalMarket(), rec, [&](auto* r) { return gApp.m_pDB->GetTradeGT(&key, r, 1); });
}

int CPrevTrdEngine::ReadLT(const ldb_order_key_trade& key, ldb_order_info* rec) {
    return PrevTrdRead(IsCapitalMarket(), rec, [&](auto* r) { return gApp.m_pDB->GetTradeLT(&key, r, 1); });
}

// No key is given: the walk calls this after ReadBoundary, to go on from the row that was found
// there.
int CPrevTrdEngine::ReadNext(ldb_order_info* rec) {
    return PrevTrdRead(IsCapitalMarket(), rec, [&](auto* r) { return gApp.m_pDB->GetTradeNext(nullptr, r, 1); });
}

int CPrevTrdEngine::ReadPrev(ldb_order_info* rec) {
    return PrevTrdRead(IsCapitalMarket(), rec, [&](auto* r) { return gApp.m_pDB->GetTradePrev(nullptr, r, 1); });
}

// The reading direction is no argument. MoveToAdjacentContract sets the model's direction flags
// just before the call and puts them back after it.
int CPrevTrdEngine::ReadBoundary(const ldb_order_key_trade& key, ldb_order_info* rec) {
    if (!IsCapitalMarket()) return ReadBoundaryTradeFO(key, rec);
    ldb_auction_order_info row{};
    const int rc = ReadBoundaryTradeCM(key, &row);
    if (rc == LDB_OK) *rec = OrderRowOf(row);
    return rc;
}

// Judges one row for the page scan. The order of the tests matters: the key range comes first,
// because a row outside it must reach the end call-back even when its user or status would have
// dropped it.
int CPrevTrdEngine::PageRecord(const ldb_order_info& rec, int mode, int countOnly) {
    const ldb_order_key_trade& k = Key();
    // A row of another contract or side ends the key range.
    const bool inRange = IsSameContract(rec) && rec.iCALevel == k.iCALevel && rec.iBuySell == k.iBuySell;
    // The end call-back may change the key's side, time and fill number, so its result is returned
    // at once and the row is not tested against the changed key.
    if (!inRange) return OnEnd(mode, IsCapitalMarket());
    const int32_t user = RequestUser();
    // User 0 asks for the trades of all users; the broker must match in either case, over five
    // characters.
    if ((user != 0 && user != rec.iTraderNum) || !PrevTrdPageSame(m_Filter.cBrokerId, rec.cBrokerId, 5)) return 2;
    if (!IsPageTrade(rec)) return 0;
    // Mode 1 counts whatever countOnly says. ShowPreviousPage relies on this: its first scan must
    // leave the displayed rows alone.
    AcceptTrade(rec, mode == 1 ? 1 : countOnly, mode);
    return 2;
}

// The last filters before a trade counts. 'A' in the open/close or the cover/uncover field lets
// both kinds through.
void CPrevTrdEngine::AcceptTrade(const ldb_order_info& rec, int countOnly, int /*mode*/) {
    if (!PassesAccount(rec)) return;
    if (m_Filter.cOpenClose != 'A' && m_Filter.cOpenClose != rec.cOpenClose) return;
    if (m_Filter.cCoverUncover != 'A' && m_Filter.cCoverUncover != rec.cCoverUncover) return;
    // A count raises m_nRows alone; the side counters and the rows stay as they were.
    if (countOnly) {
        ++m_nRows;
        return;
    }
    CountRowSide(rec);
    AddRow(rec);
}

void CPrevTrdEngine::CountRowSide(const ldb_order_info& rec) {
    ++m_nRows;
    // Side 1 is a buy and any other value counts as a sell, the same split that
    // RecomputeBoundaryKeys makes.
    if (rec.iBuySell == 1) ++m_nBuyRows;
    else ++m_nSellRows;
}

void CPrevTrdEngine::AddRow(const ldb_order_info& rec) {
    // On a next page the old rows stay until the first new trade arrives, and only then are
    // cleared.
    if (m_bForward && m_nFillIndex == 0) ClearRows();
    // Keeps the write inside the four rows: after a full page the index stands at 4 when filling
    // down the page and at -1 when filling up.
    if (m_nFillIndex < 0 || m_nFillIndex > 3) return;
    PRVTRD_ROW_FO& r = m_FORows[m_nFillIndex];
    // Clearing the row first leaves HostRowKey zero, since a local trade has no host key.
    std::memset(&r, 0, sizeof r);
    r.dOrderNumber = rec.dOrderNumber;
    r.iBuySell = rec.iBuySell;
    r.cOpenClose = rec.cOpenClose;
    r.cCoverUncover = rec.cCoverUncover;
    r.iSecondWord = rec.iProClient;
    std::memcpy(r.cParticipant, rec.cParticipant, sizeof r.cParticipant);
    r.cGiveupFlag = rec.cExtraFlag;
    std::memcpy(r.cAccount, rec.cAccountNumber, sizeof r.cAccount);
    r.lFillNumber = rec.lFillNumber;
    r.lFillQty = rec.lFillQty;
    r.lFillPrice = rec.lFillPrice;
    r.lTradeTime = rec.lLastModified;
    PrevTrdPageSet(r.cBrokerId, sizeof r.cBrokerId, PrevTrdPageCut(rec.cBrokerId, 5));
    r.lUserId = rec.iTraderNum;
    r.iBranch = rec.iUsrBranchNo;
    r.nValid = 1;
    r.lUserId2 = rec.iTraderNum;
    // Backward reads deliver the latest trade first, so they fill rows 3, 2, 1, 0 and the page
    // still shows the trades in ascending order. A stale m_bLast or m_bBackward would turn the
    // fill around, which is why the page operations set these flags before they scan.
    m_nFillIndex = static_cast<int16_t>(m_nFillIndex + (m_bLast || m_bBackward ? -1 : 1));
}

// Works out the eight boundary values from the rows alone, so it holds however the page was
// filled. Rows stand in list order: the first valid row of a side gives its first key, and each
// later one overwrites its last key. Rows of buy 10, buy 12, sell 5 and an empty one give buy
// times 10 and 12, and 5 for both sell times.
void CPrevTrdEngine::RecomputeBoundaryKeys() {
    m_nFirstBuyTime = m_nFirstBuyNo = m_nLastBuyTime = m_nLastBuyNo = 0;
    m_nFirstSellTime = m_nFirstSellNo = 0;
    // A page without sells leaves the last sell at the highest key, while the other boundary
    // values fall back to 0.
    m_nLastSellTime = m_nLastSellNo = kPrevTrdLast;
    bool sell = false;
    bool buy = false;
    for (const PRVTRD_ROW_FO& r : m_FORows) {
        if (!r.nValid) continue;
        if (r.iBuySell == 1) {
            if (!buy) m_nFirstBuyTime = r.lTradeTime, m_nFirstBuyNo = r.lFillNumber;
            m_nLastBuyTime = r.lTradeTime, m_nLastBuyNo = r.lFillNumber;
            buy = true;
        } else {
            if (!sell) m_nFirstSellTime = r.lTradeTime, m_nFirstSellNo = r.lFillNumber;
            m_nLastSellTime = r.lTradeTime, m_nLastSellNo = r.lFillNumber;
            sell = true;
        }
    }
}

// Recomputes the keys of both sides, not the last sell alone.
void CPrevTrdEngine::SetLastSellFromPage() { RecomputeBoundaryKeys(); }

// Forward scans turn from the buys to the sells; backward scans from the sells to the buys.
int CPrevTrdEngine::ScanEndStart() {
    ldb_order_key_trade& k = Key();
    // Side 2 is the last one of a forward scan, so the second range end stops it. A scan thus
    // covers at most two ranges: the buys, then the sells.
    if (k.iBuySell != 1) return 1;
    k.iBuySell = 2;
    // The sells begin at the start time again. Without the reset the seek would go on from the
    // time and fill number of the buys and miss earlier sells.
    k.lLastModified = m_Filter.lStartTime;
    k.lFillNumber = 0;
    return 3;
}

int CPrevTrdEngine::ScanEndFirst() { return ScanEndStart(); }
int CPrevTrdEngine::ScanEndNext() { return ScanEndStart(); }

// The mirror of ScanEndStart: when the sells run out it moves to the highest key of the buys, so
// that reading goes on backwards from the last buy.
int CPrevTrdEngine::ScanEndLast() {
    ldb_order_key_trade& k = Key();
    if (k.iBuySell != 2) return 1;
    k.iBuySell = 1;
    k.lLastModified = kPrevTrdLast;
    k.lFillNumber = kPrevTrdLast;
    return 3;
}

// The count runs backwards from the page's first row, so it turns from the sells to the buys as
// the last page does.
int CPrevTrdEngine::ScanEndMode1() { return ScanEndLast(); }

// Mode 5 serves both kinds of previous page. ShowPreviousPage sets m_bReadForward when the page is
// read from the top of the list, and leaves it off when it is read backwards.
int CPrevTrdEngine::ScanEndMode5() { return m_bReadForward ? ScanEndStart() : ScanEndLast(); }

// ---- StartInquiry ----

int CPrevTrdEngine::StartInquiry(PREVTRD_FILTER filter, int /*flag*/) {
    // The walk calls this method again for each contract it finds, so the filter is replaced and
    // the message cleared on each pass.
    m_Filter = filter;
    m_nMessageId = 0;
    // Until a local scan is about to run again, PageRoad refuses to page; a failed check therefore
    // cannot leave the page operations working on an old key.
    m_bStarted = 0;
    // The times: a start needs an end, both before now, the start first.
    if (m_Filter.lStartTime != 0) {
        char date[16] = {};
        char time[16] = {};
        CUtility::SecondsToDateText(0, date);
        CUtility::SecondsToTimeText(0, time);
        time[5] = '\0';
        int16_t y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
        // The current moment is rebuilt from its date and time texts, the time cut to five
        // characters before it is parsed.
        const int32_t now = CUtility::DateTimeTextToSeconds(&y, &mo, &d, date, &h, &mi, &se, time);
        if (m_Filter.lEndTime == 0) {
            SetMessage(65271);
            return 0;
        }
        if (m_Filter.lStartTime > now) {
            SetMessage(65278);
            return 0;
        }
        // An end equal to the start passes here, and IsPageTrade then keeps no trade, as both
        // limits are exclusive.
        if (m_Filter.lEndTime < m_Filter.lStartTime) {
            SetMessage(65095);
            return 0;
        }
    } else if (m_Filter.lEndTime != 0) {
        // An end time without a start time is refused.
        SetMessage(65289);
        return 0;
    }
    if (IsCapitalMarket()) return StartInquiryCM();

    // The text is built before the all-contracts case below, which cuts it at position 9 again.
    BuildContractText();
    FillTradesRequestFilter();
    INQUIRY_CONTRACT& sel = Selection();
    // Neither symbol nor expiry means all contracts. The flag stays set when the walk starts the
    // inquiry again with a contract filled in; that is how the paging later knows it may move on
    // to the next contract.
    if (m_bAllContracts != 1 && !HasSymbol() && !HasExpiry()) {
        m_bAllContracts = 1;
        std::memset(m_FOKey.cSymbol, 0, sizeof m_FOKey.cSymbol);
        std::memset(sel.cSymbol, 0, sizeof sel.cSymbol);
        std::memset(m_ContractText + 9, ' ', 10);
        // The symbol part of the text begins at position 9, so a NUL there leaves only what stands
        // before it.
        m_ContractText[9] = '\0';
        std::memset(sel.cExpiryDate, 0, sizeof sel.cExpiryDate);
    }
    const int16_t userType = PrevTrdUserType();
    // These user types are answered by the host alone: no key is built and no local scan runs.
    if (IsControlUserType(userType)) {
        m_bReadForward = 1;
        SendTradesRequest();
    } else if (userType == 0 || userType == kUserTypeCorpManager || userType == kUserTypeBranchManager ||
               userType == kUserTypeAdmin) {
        const bool needsHost = NeedsHost(userType);
        ldb_security_info security{};
        if (m_bAllContracts != 1) {
            // An unknown contract ends the inquiry before any request or scan.
            if (LookUpSelection(&security) != LDB_OK) {
                SetMessage(10060);
                m_SavedFirstRow = m_FORows[0];
                return 1;
            }
            // The level is kept as text in the selection, because BuildPageKey reads it back from
            // there and does not look the contract up again.
            const std::string level = std::to_string(security.iCALevel);
            PrevTrdPageSet(sel.cCorpActionLevel, sizeof sel.cCorpActionLevel, level.substr(0, 2));
            if (security.lToken < 1001) {
                SetMessage(10061);
                m_SavedFirstRow = m_FORows[0];
                return 1;
            }
        }
        // An inquiry over all contracts runs locally whatever NeedsHost answered. On 0 the walk
        // has taken over, and the StartInquiry it ran for a found contract has saved the first row
        // itself, so this pass leaves without saving.
        if (LocalStart(m_bAllContracts == 1 ? false : needsHost, userType, security) == 0) return 0;
    }
    // Remembers the top of the list; ShowPreviousPage compares the current first row with it to
    // see that there is no earlier page.
    m_SavedFirstRow = m_FORows[0];
    return 1;
}

// Steps of the local part after the contract was found: 1 go on to the end, 0 handed to the walk.
int CPrevTrdEngine::LocalStart(bool needsHost, int16_t userType, const ldb_security_info& security) {
    if (!needsHost) {
        // A nonzero member class may not ask for all contracts; HostPart applies the same rule to
        // the page operations.
        if (PrevTrdControl() != 0 && m_bAllContracts == 1) {
            SetMessage(61231);
            return 1;
        }
        // Some account text has to be entered, and a field of blanks counts as none.
        if (PrevTrdPageCut(m_Filter.cAccount, sizeof m_Filter.cAccount).empty()) {
            SetMessage(65099);
            return 1;
        }
        if (HasSymbol() || userType != 0 || m_bAllContracts == 1) {
            BuildKeyFromSelection(security);
        } else {
            // A dealer who gave an expiry but no symbol: from the lowest symbol on.
            BuildKeyFromSelection(ldb_security_info{});
            // The lone "A" is a seek position. m_bSeekFirstContract and m_bAllSymbols make the
            // first and last page operations look for the contract to show.
            PrevTrdPageSet(Key().cSymbol, sizeof Key().cSymbol, "A");
            m_bSeekFirstContract = 1;
            m_bAllSymbols = 1;
        }
        // These fields must be set after BuildKeyFromSelection, which clears the whole key.
        Key().iMarketType = static_cast<int16_t>(MarketType());
        Key().iLatestStatus = 0;
        Key().lLastModified = m_Filter.lStartTime;
        Key().lFillNumber = 0;
        // Without a symbol there is no contract to scan. The walk picks the first one, writes it
        // into the selection and calls StartInquiry again; that pass finds a symbol and takes the
        // scan below, which ends the recursion.
        if (!HasSymbol()) {
            std::memset(Selection().cSymbol, 0, sizeof Selection().cSymbol);
            m_bReadForward = 1;
            MoveToAdjacentContract(1);
            return 0;
        }
        // A start begins with the buys; ScanEndStart moves on to the sells.
        Key().iBuySell = 1;
        m_nRows = m_nBuyRows = m_nSellRows = m_nFillIndex = 0;
        ClearRows();
        m_bStarted = 1;
        // The steps after the scan depend on it: the boundary keys come from the rows it filled,
        // and the contract status from the last record it read.
        Scan(0);
        SetLastSellFromPage();
        ComputeTotals();
        LoadContractStatus(m_LastRead);
        // The host is asked in addition only when the store does not cover the user, a single
        // contract was asked for and no trade was found.
        if (LocalStoreCovers() || m_bAllContracts == 1 || m_nRows > 0) return 1;
    }
    m_bReadForward = 1;
    SendTradesRequest();
    return 1;
}

int CPrevTrdEngine::StartInquiryCM() {
    INQUIRY_CONTRACT& sel = Selection();
    // The time checks have passed by now. The text has to be built first, because the
    // all-contracts case cuts it at the symbol and the series.
    BuildContractText();
    FillTradesRequestFilter();
    // An auction's trades are asked by its number: without one nothing is read or sent.
    if (MarketType() == 4 && AuctionNumber() == 0) {
        SetMessage(10023);
        return 0;
    }
    const std::string symbol = std::string(sel.cSymbol, strnlen(sel.cSymbol, sizeof sel.cSymbol));
    // Emptiness is tested on the uncut text, so a symbol of blanks does not switch to all
    // contracts here.
    if (m_bAllContracts != 1 && (symbol.empty() || PrevTrdPageCut(sel.cSymbol, sizeof sel.cSymbol) == "SYMBOL")) {
        m_bAllContracts = 1;
        std::memset(m_CMKey.cSymbol, 0, sizeof m_CMKey.cSymbol);
        std::memset(m_CMKey.cSeries, 0, sizeof m_CMKey.cSeries);
        std::memset(sel.cSymbol, 0, sizeof sel.cSymbol);
        std::memset(sel.cSeries, 0, sizeof sel.cSeries);
        // The symbol begins at position 9 of the text and the series at 31; a NUL at each empties
        // both parts.
        m_ContractText[9] = '\0';
        m_ContractText[31] = '\0';
    }
    const int16_t userType = PrevTrdUserType();
    if (IsControlUserType(userType)) {
        m_bReadForward = 1;
        SendTradesRequest();
        m_SavedFirstRow = m_FORows[0];
        return 1;
    }
    // Any other user type gets neither a scan nor a request.
    if (userType != 0 && userType != kUserTypeCorpManager && userType != kUserTypeBranchManager &&
        userType != kUserTypeAdmin) {
        m_SavedFirstRow = m_FORows[0];
        return 1;
    }
    const bool needsHost = m_bAllContracts == 1 ? false : NeedsHost(userType);
    ldb_security_info security{};
    // The lookup comes before the host branch, so an unknown contract is not sent to the host
    // either.
    if (m_bAllContracts != 1 && LookUpSelection(&security) != LDB_OK) {
        SetMessage(10060);
        m_SavedFirstRow = m_FORows[0];
        return 1;
    }
    if (needsHost) {
        m_bReadForward = 1;
        SendTradesRequest();
        m_SavedFirstRow = m_FORows[0];
        return 1;
    }
    const PrevTrdSessionIds ids = SessionIds();
    // All contracts can be asked only for the session's own branch and user, because the walk that
    // serves such an inquiry refuses anyone else.
    if (m_bAllContracts == 1 && (RequestBranch() != ids.branch || RequestUser() != ids.user)) {
        SetMessage(57603);
        return 1;
    }
    if (PrevTrdControl() != 0 && m_bAllContracts == 1) {
        SetMessage(61231);
        return 1;
    }
    if (PrevTrdPageCut(m_Filter.cAccount, sizeof m_Filter.cAccount).empty()) {
        SetMessage(65099);
        return 1;
    }
    // Clears the key, so the auction number, market type, status, time and fill number have to
    // follow it.
    BuildKeyFromSelection(security);
    if (MarketType() == 4) {
        if (AuctionNumber() == 0) {
            SetMessage(10023);
            return 0;
        }
        // BuildPageKey carries this number over from key to key, so later pages stay with the same
        // auction.
        m_CMKey.iAuxKeyField = AuctionNumber();
    } else {
        m_CMKey.iAuxKeyField = 0;
    }
    m_CMKey.iMarketType = static_cast<int16_t>(MarketType());
    m_CMKey.iLatestStatus = 0;
    m_CMKey.lLastModified = m_Filter.lStartTime;
    m_CMKey.lFillNumber = 0;
    // With neither symbol nor series the walk picks the first contract and starts the inquiry
    // again with it; the result 0 tells that this pass did no scan of its own.
    if (sel.cSymbol[0] == '\0' && sel.cSeries[0] == '\0') {
        PrevTrdPageSet(sel.cSymbol, sizeof sel.cSymbol, " ");
        PrevTrdPageSet(sel.cSeries, sizeof sel.cSeries, " ");
        m_bReadForward = 1;
        MoveToAdjacentContract(1);
        return 0;
    }
    m_CMKey.iBuySell = 1;
    m_nRows = m_nBuyRows = m_nSellRows = m_nFillIndex = 0;
    ClearRows();
    m_bStarted = 1;
    // Unlike the derivatives start, an empty result here is not followed by a request to the host.
    Scan(0);
    SetLastSellFromPage();
    ComputeTotals();
    LoadContractStatus(m_LastRead);
    m_SavedFirstRow = m_FORows[0];
    return 1;
}

// Branch and user of the session, both 0 while no session exists. The capital market's start and
// the walk compare the request with them.
CPrevTrdEngine::PrevTrdSessionIds CPrevTrdEngine::SessionIds() {
    PrevTrdSessionIds ids;
    if (!SessionExists()) return ids;
    const CMarketSession& s = gApp.m_MarketSession[1];
    ids.branch = s.GetShared().nBranchNumber;
    ids.user = s.m_nUserId.Load();
    return ids;
}

// Builds the contract part of the key from nothing. The side, time, fill number, market type and
// status come out as 0, and the caller sets what its scan needs.
void CPrevTrdEngine::BuildKeyFromSelection(const ldb_security_info& security) {
    ldb_order_key_trade& k = Key();
    std::memset(&k, 0, sizeof k);
    const INQUIRY_CONTRACT& s = Selection();
    const ldb_contract_key c = SelectionSecurityKey();
    std::memcpy(k.cSymbol, c.cSymbol, sizeof k.cSymbol);
    std::memcpy(k.cOptionType, c.cOptionType, sizeof k.cOptionType);
    std::memcpy(k.cSeries, c.cSeries, sizeof k.cSeries);
    k.lExpiryDate = c.lExpiryDate;
    k.lStrikePrice = c.lStrikePrice;
    if (IsCapitalMarket()) {
        // The instrument is the security master's for the symbol and series.
        ldb_symbol_series_key sk{};
        std::memcpy(sk.cSymbol, c.cSymbol, sizeof sk.cSymbol);
        std::memcpy(sk.cSeries, c.cSeries, sizeof sk.cSeries);
        char instrument[7] = {};
        // When the master has no instrument for the pair, the one from the selection is used, so
        // the key is not left without a name.
        if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->GetInstrument(sk, instrument) == LDB_OK)
            std::memcpy(k.cInstrumentName, instrument, sizeof k.cInstrumentName);
        else
            std::memcpy(k.cInstrumentName, c.cInstrumentName, sizeof k.cInstrumentName);
        k.iCALevel = 0;
    } else {
        std::memcpy(k.cInstrumentName, c.cInstrumentName, sizeof k.cInstrumentName);
        // An inquiry over all contracts skips the lookup and has no security record to take the
        // level from; it uses the text that SetContractFromCandidate wrote into the selection.
        k.iCALevel = m_bAllContracts == 1
                         ? static_cast<int16_t>(std::atoi(PrevTrdPageCut(s.cCorpActionLevel, 3).c_str()))
                         : security.iCALevel;
    }
    m_bReadForward = 1;
}

// Rebuilds the key before a page operation, since the last scan may have moved its side and
// position. Side, time and fill number are left at 0 for the caller to set.
void CPrevTrdEngine::BuildPageKey() {
    ldb_order_key_trade& k = Key();
    // The auction number is not part of the selection's key, so it is saved before the key is
    // cleared.
    const int32_t auction = k.iAuxKeyField;
    const ldb_contract_key c = SelectionSecurityKey();
    std::memset(&k, 0, sizeof k);
    std::memcpy(k.cInstrumentName, c.cInstrumentName, sizeof k.cInstrumentName);
    if (IsCapitalMarket()) {
        ldb_symbol_series_key sk{};
        std::memcpy(sk.cSymbol, c.cSymbol, sizeof sk.cSymbol);
        std::memcpy(sk.cSeries, c.cSeries, sizeof sk.cSeries);
        char instrument[7] = {};
        // If the lookup fails, the instrument copied from the selection above stays in the key.
        if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->GetInstrument(sk, instrument) == LDB_OK)
            std::memcpy(k.cInstrumentName, instrument, sizeof k.cInstrumentName);
        k.iAuxKeyField = static_cast<int16_t>(auction);
    } else {
        k.iCALevel = static_cast<int16_t>(std::atoi(PrevTrdPageCut(Selection().cCorpActionLevel, 3).c_str()));
    }
    std::memcpy(k.cSymbol, c.cSymbol, sizeof k.cSymbol);
    std::memcpy(k.cSeries, c.cSeries, sizeof k.cSeries);
    std::memcpy(k.cOptionType, c.cOptionType, sizeof k.cOptionType);
    k.lExpiryDate = c.lExpiryDate;
    k.lStrikePrice = c.lStrikePrice;
    k.iMarketType = static_cast<int16_t>(MarketType());
    k.iLatestStatus = 2;
}

// ---- the page operations ----

// -1: the local part runs; otherwise the operation's result (the host part ran, or the keys beep).
int CPrevTrdEngine::PageRoad(int direction, bool* needsHost) {
    // Decides who answers a page operation. Directions are 1 previous, 2 next, 3 first and 4 last.
    const int16_t userType = PrevTrdUserType();
    *needsHost = false;
    if (userType == kUserTypeInquiry) {
        MessageBeep(MB_OK);
        return 0;
    }
    if (IsControlUserType(userType)) {
        *needsHost = true;
        return HostPart(direction, true);
    }
    if (userType != 0 && userType != kUserTypeCorpManager && userType != kUserTypeBranchManager &&
        userType != kUserTypeAdmin)
        return 0;
    // Member classes 1 and 2 go to the host part even for all contracts, where HostPart answers
    // with message 61231 instead of a request.
    const int16_t control = PrevTrdControl();
    *needsHost = (m_bAllContracts != 1 && NeedsHost(userType)) || control == 1 || control == 2;
    if (*needsHost) return HostPart(direction, true);
    if (!m_bStarted) return 0;  // no contract was started: nothing to page
    return -1;
}

int CPrevTrdEngine::HostPart(int direction, bool needsHost) {
    if (PrevTrdControl() != 0 && m_bAllContracts == 1) {
        SetMessage(61231);
    } else {
        SendPageRequest(direction);
    }
    // 0 tells that the host alone answers and the rows are unchanged; 1 tells that a local page is
    // ready and the request only follows it.
    return needsHost ? 0 : 1;
}

int CPrevTrdEngine::ShowFirstPage() {
    bool needsHost = false;
    const int road = PageRoad(3, &needsHost);
    if (road >= 0) return road;
    // The direction flags are set before the scan because AddRow reads them; with m_bLast and
    // m_bBackward off it fills from row 0.
    m_bFirst = 1;
    m_bBackward = m_bAtTop = m_bForward = m_bLast = m_bAtEnd = m_bReadForward = 0;
    BuildPageKey();
    if (m_bAllSymbols) {
        PrevTrdPageSet(Key().cSymbol, sizeof Key().cSymbol, "A");
        m_bSeekFirstContract = 1;
    }
    ldb_order_key_trade& k = Key();
    k.lLastModified = m_Filter.lStartTime;
    k.lFillNumber = 0;
    // Overrides the 2 that BuildPageKey set, so that the scan begins with the same status as the
    // one of StartInquiry.
    k.iLatestStatus = 0;
    k.iBuySell = 1;
    m_nRows = m_nBuyRows = m_nSellRows = m_nFillIndex = 0;
    if (m_bSeekFirstContract) {
        ldb_order_info rec{};
        // Moves the key and the selection to the first contract after the seek position. If
        // nothing follows, both keep what they had.
        if (ReadGT(k, &rec) == LDB_OK) SetKeyContractFromRecord(k, rec);
        k.iBuySell = 1;
        k.lLastModified = 0;
        k.lFillNumber = 0;
        m_bReadForward = 1;
        m_bSeekFirstContract = 0;
    }
    ClearRows();
    Scan(3);
    return FinishLocalPage(3);
}

int CPrevTrdEngine::ShowLastPage() {
    bool needsHost = false;
    const int16_t userType = PrevTrdUserType();
    // A short local page already shows the whole list (a host's page says nothing of the rest).
    const bool local = userType != kUserTypeInquiry && !IsControlUserType(userType) && PrevTrdControl() != 1 &&
                       PrevTrdControl() != 2 && (m_bAllContracts == 1 || !NeedsHost(userType));
    if (local && m_bStarted && m_nRows < 4) {
        // The page stays as it is, but the totals and statistics are refreshed, since new trades
        // may have come in.
        ComputeTotals();
        LoadContractStatus(m_LastRead);
        return 0;
    }
    const int road = PageRoad(4, &needsHost);
    if (road >= 0) return road;
    // m_bLast makes AddRow fill from row 3 upwards.
    m_bLast = 1;
    m_bFirst = m_bBackward = m_bAtTop = m_bForward = m_bAtEnd = m_bReadForward = 0;
    BuildPageKey();
    ldb_order_key_trade& k = Key();
    if (m_bAllSymbols) {
        // The counterpart of the "A" on the first page: reading back from "Z" finds the last
        // contract below it.
        PrevTrdPageSet(k.cSymbol, sizeof k.cSymbol, "Z");
        ldb_order_info rec{};
        m_bReadForward = 0;
        if (ReadLT(k, &rec) == LDB_OK) SetKeyContractFromRecord(k, rec);
        m_bLast = 1;
    }
    // Starts behind the last sell and reads back. With nine buys and two sells the sells land in
    // rows 2 and 3, then ScanEndLast turns to the buys and the last two of them fill rows 0 and 1.
    k.iBuySell = 2;
    k.lLastModified = kPrevTrdLast;
    k.lFillNumber = kPrevTrdLast;
    m_nFillIndex = 3;
    m_nRows = m_nBuyRows = m_nSellRows = 0;
    ClearRows();
    Scan(4);
    MoveShortPageUp();
    return FinishLocalPage(4);
}

// A page read backwards fills from row 3 up: a short one moves to the top.
void CPrevTrdEngine::MoveShortPageUp() {
    // An empty or a full page needs no move.
    const int n = m_nRows;
    if (n <= 0 || n >= 4) return;
    PRVTRD_ROW_FO moved[4] = {};
    // With two trades, rows 2 and 3 go to 0 and 1, and the other two become zero rows, which
    // nValid marks as empty. ShowNextPage needs this, as it takes row m_nRows - 1 for the last
    // trade.
    for (int i = 0; i < n; ++i) moved[i] = m_FORows[4 - n + i];
    std::memcpy(m_FORows, moved, sizeof m_FORows);
}

int CPrevTrdEngine::ShowNextPage() {
    bool needsHost = false;
    const int road = PageRoad(2, &needsHost);
    if (road >= 0) return road;
    m_bForward = 1;
    m_bBackward = m_bAtTop = m_bFirst = m_bAtEnd = m_bReadForward = 0;
    // The count and the rows are kept because the scan resets or overwrites them, and an empty
    // result has to bring the old page back.
    const int16_t rows = m_nRows;
    const PRVTRD_ROW_FO kept[4] = {m_FORows[0], m_FORows[1], m_FORows[2], m_FORows[3]};
    BuildPageKey();
    ldb_order_key_trade& k = Key();
    if (rows == 0 || m_FORows[rows - 1].nValid == 0) {
        // An empty page: from the top of the list (the start time, when one is set).
        k.iBuySell = 1;
        k.lLastModified = m_Filter.lStartTime;
        k.lFillNumber = 0;
    } else {
        // The next page goes on from the last displayed trade, on that trade's side; the end
        // call-back then turns to the sells if the buys run out.
        const PRVTRD_ROW_FO& last = m_FORows[rows - 1];
        k.iBuySell = last.iBuySell;
        k.lLastModified = last.lTradeTime;
        k.lFillNumber = last.lFillNumber;
    }
    // Must be off before the scan: after a last page it is still set and would make AddRow fill
    // the wrong way.
    m_bLast = 0;
    m_nRows = m_nBuyRows = m_nSellRows = m_nFillIndex = 0;
    Scan(2);
    // Nothing follows in this contract. The old page is restored first, so it is still shown if no
    // other contract follows either.
    if (m_nRows == 0) {
        m_nRows = rows;
        std::memcpy(m_FORows, kept, sizeof m_FORows);
        if (m_bAllSymbols && SeekAdjacentContractOnEmptyPage(1) != 1) return 1;
        if (m_bAllContracts == 1) {
            m_bForward = 1;
            // 0 means that the walk found another contract and has already started an inquiry on
            // it, so the first page of that contract is in place.
            if (MoveToAdjacentContract(3) == 0) return 1;
        }
        SetMessage(61235);
        m_bForward = 0;
        m_bLast = 1;
        return 0;
    }
    // A short page is the end of the list only for a single contract; with all contracts another
    // one may still follow.
    if (m_nRows < 4 && m_bAllContracts == 0) m_bAtEnd = 1;
    return FinishLocalPage(2);
}

int CPrevTrdEngine::ShowPreviousPage() {
    bool needsHost = false;
    const int road = PageRoad(1, &needsHost);
    if (road >= 0) return road;
    // The page is at the top when its first trade is the one saved at the start. Order number,
    // fill number and side are compared together, since one order can have several fills.
    if (m_FORows[0].dOrderNumber == m_SavedFirstRow.dOrderNumber &&
        m_FORows[0].lFillNumber == m_SavedFirstRow.lFillNumber && m_FORows[0].iBuySell == m_SavedFirstRow.iBuySell) {
        if (m_bAllContracts == 1) {
            m_bBackward = 1;
            // At the top of one contract the list goes on with the contract before it, if the walk
            // finds one.
            if (MoveToAdjacentContract(2) == 0) return 1;
        }
        m_bAtTop = 1;
        m_bBackward = m_bFirst = 0;
        m_bReadForward = 1;
        SetMessage(65088);
        return 0;
    }
    m_bBackward = 1;
    m_bAtTop = m_bForward = m_bFirst = m_bAtEnd = m_bReadForward = m_bLast = 0;
    BuildPageKey();
    ldb_order_key_trade& k = Key();
    // A copy is needed: the position is set from it twice, and ClearRows empties the page before
    // the second scan.
    const PRVTRD_ROW_FO first = m_FORows[0];
    auto atFirstRow = [&] {
        if (first.nValid) {
            k.iBuySell = first.iBuySell;
            k.lLastModified = first.lTradeTime;
            k.lFillNumber = first.lFillNumber;
        } else {
            // With no valid first row the count starts behind the last sell, so it covers the
            // whole list.
            k.iBuySell = 2;
            k.lLastModified = kPrevTrdLast;
            k.lFillNumber = kPrevTrdLast;
        }
    };
    // Count (up to 4) the trades before the page.
    atFirstRow();
    m_nRows = m_nSellRows = m_nBuyRows = 0;
    // Counting first decides how the page is read. With ten trades and rows 5 to 8 shown, four are
    // counted and trades 1 to 4 are read backwards. With rows 3 to 6 shown only two are counted,
    // so the page is read from the top and shows 1 to 4 as a full page.
    Scan(1);
    const int16_t before = m_nRows;
    if (before == 0 && m_bAllSymbols && SeekAdjacentContractOnEmptyPage(1) != 1) return 1;
    if (before >= 4) {
        m_nFillIndex = 3;
        // The key is set again because the counting scan may have turned it to the buys in its end
        // call-back.
        atFirstRow();
        m_bBackward = 1;
    } else {
        // Fewer than a page before it: the previous page is the first.
        m_bReadForward = 1;
        k.iBuySell = 1;
        k.lLastModified = m_Filter.lStartTime;
        k.lFillNumber = 0;
        m_nFillIndex = 0;
        // Reading from the top fills from row 0, and AddRow does so only while m_bBackward is off.
        m_bBackward = 0;
    }
    m_nRows = m_nSellRows = m_nBuyRows = 0;
    ClearRows();
    Scan(5);
    // A page read forward already begins at row 0.
    if (!m_bReadForward) MoveShortPageUp();
    return FinishLocalPage(1);
}

// After a local page: its keys, the contract's text, totals and statistics; then the host, unless
// the local store covers the user (a capital-market page never goes on to the host).
int CPrevTrdEngine::FinishLocalPage(int direction) {
    // Runs last in each local page operation, when the rows have their final places; the boundary
    // keys are taken from those.
    RecomputeBoundaryKeys();
    BuildContractText();
    ComputeTotals();
    LoadContractStatus(m_LastRead);
    if (LocalStoreCovers() || IsCapitalMarket()) return 1;
    // The local page is shown in any case, so HostPart is told that the host was not required and
    // answers 1.
    return HostPart(direction, false);
}

// ---- the walk from contract to contract ----

int CPrevTrdEngine::MoveToAdjacentContract(int direction) {
    // Finds a neighbouring contract with trades and starts the inquiry on it. Direction 1 finds
    // the first contract of an inquiry, 2 the one before, 3 the one after. It returns 0 when one
    // was started and -1 when none was, so callers can show their own end message.
    const PrevTrdSessionIds ids = SessionIds();
    if (RequestBranch() != ids.branch || RequestUser() != ids.user) {
        m_bBackward = m_bForward = m_bFirst = 0;
        m_nMessageId = IsCapitalMarket() ? 57603 : 61231;
        return -1;
    }
    INQUIRY_CONTRACT& sel = Selection();
    // Taken only at the start: SetContractFromCandidate later replaces the selection's option type
    // with that of the contract found, and the user's choice would be lost.
    if (direction == 1) m_strWalkOptionType = PrevTrdPageCut(sel.cOptionType, 3);
    const bool anyOption = m_strWalkOptionType == "AL";
    const ldb_contract_key c = SelectionSecurityKey();
    const int marketType = MarketType();
    const int16_t auction = AuctionNumber();
    ldb_order_info candidates[2] = {};
    bool found[2] = {false, false};
    int16_t level = 0;
    // Buys and sells are searched apart, because a contract may have trades on one side only. Each
    // side gives at most one candidate, and the nearer of the two is chosen below.
    for (int side = 1; side <= 2; ++side) {
        ldb_order_key_trade key{};
        std::memcpy(key.cInstrumentName, c.cInstrumentName, sizeof key.cInstrumentName);
        std::memcpy(key.cSymbol, c.cSymbol, sizeof key.cSymbol);
        if (IsCapitalMarket()) {
            PrevTrdPageSet(key.cSeries, sizeof key.cSeries, "GS");
            PrevTrdPageSet(key.cOptionType, sizeof key.cOptionType, "XX");
            key.lExpiryDate = -1;
            key.lStrikePrice = -1;
        } else {
            std::memcpy(key.cSeries, c.cSeries, sizeof key.cSeries);
            std::memcpy(key.cOptionType, c.cOptionType, sizeof key.cOptionType);
            key.lExpiryDate = c.lExpiryDate;
            key.lStrikePrice = c.lStrikePrice;
            key.iCALevel = level;
        }
        key.iMarketType = static_cast<int16_t>(marketType);
        if (direction == 2) {
            key.iLatestStatus = 2;
            // Side 3 lies behind the sells, so a backward read starts after both sides of the
            // current contract.
            key.iBuySell = 3;
        } else {
            key.iLatestStatus = direction == 1 ? 2 : 3;
            // The side below the one searched: 0 for the buys and 1 for the sells.
            key.iBuySell = static_cast<int16_t>(side - 1);
            key.lLastModified = direction == 1 ? 0 : kPrevTrdLast;
            key.lFillNumber = direction == 1 ? 0 : kPrevTrdLast;
        }
        // The first read goes the walk's way.
        const int32_t forwardFlags[3] = {m_bForward, m_bBackward, m_bReadForward};
        m_bForward = direction != 2 ? 1 : 0;
        m_bBackward = direction == 2 ? 1 : 0;
        m_bReadForward = 0;
        ldb_order_info rec{};
        int rc = ReadBoundary(key, &rec);
        // The flags were only borrowed to give ReadBoundary its direction, and the caller's values
        // return before any row is judged.
        m_bForward = forwardFlags[0];
        m_bBackward = forwardFlags[1];
        m_bReadForward = forwardFlags[2];
        // Reads on past unsuitable rows and stops at the first one that qualifies, so the
        // candidate is the nearest in store order.
        for (; rc == LDB_OK; rc = direction == 2 ? ReadPrev(&rec) : ReadNext(&rec)) {
            // Rows without a symbol must not be chosen: the inquiry started with one would find no
            // symbol and enter the walk again.
            if (rec.iBuySell != side || PrevTrdPageCut(rec.cSymbol, 11).empty()) continue;
            if (!PrevTrdPageSame(rec.cInstrumentName, key.cInstrumentName, 7)) continue;
            if (rec.iLatestStatus != 2 || rec.iMarketType != marketType) continue;
            if (rec.iOrderTradeStatus != 11 && rec.iOrderTradeStatus != 12) continue;
            if (m_Filter.lStartTime != 0 && rec.lLastModified > m_Filter.lStartTime) continue;
            if (IsCapitalMarket()) {
                // Rows of the current contract are passed over, since the walk has to leave it.
                if (PrevTrdPageSame(rec.cSymbol, key.cSymbol, 11) && PrevTrdPageSame(rec.cSeries, sel.cSeries, 3)) continue;
                if (auction != 0 && rec.iAuxKeyField != auction) continue;
            } else {
                // "AL" accepts any option type; otherwise the type chosen at the start holds for
                // the whole walk.
                if (!anyOption && !PrevTrdPageSame(rec.cOptionType, m_strWalkOptionType.c_str(), 3)) continue;
                const bool own = PrevTrdPageSame(rec.cSymbol, key.cSymbol, 11) && rec.lExpiryDate == key.lExpiryDate &&
                                 rec.lStrikePrice == key.lStrikePrice &&
                                 PrevTrdPageSame(rec.cOptionType, key.cOptionType, 3);
                if (own) continue;
            }
            candidates[side - 1] = rec;
            found[side - 1] = true;
            if (side == 1) level = rec.iCALevel;
            break;
        }
    }
    // The selection has not been touched yet, so the current contract stays in place. Only a start
    // sets a message here, as the page operations set their own.
    if (!found[0] && !found[1]) {
        m_bBackward = m_bForward = m_bFirst = 0;
        if (direction == 3) m_bLast = 1;
        if (direction == 1) SetMessage(IsCapitalMarket() ? 65329 : 65097);
        return -1;
    }
    // Orders contracts by symbol, then by series in the capital market, or by expiry, strike and
    // option type in derivatives.
    auto less = [this](const ldb_order_info& a, const ldb_order_info& b) {
        const int symbol = PrevTrdPageCut(a.cSymbol, 11).compare(PrevTrdPageCut(b.cSymbol, 11));
        if (symbol != 0) return symbol < 0;
        if (IsCapitalMarket()) return PrevTrdPageCut(a.cSeries, 3) < PrevTrdPageCut(b.cSeries, 3);
        if (a.lExpiryDate != b.lExpiryDate) return a.lExpiryDate < b.lExpiryDate;
        if (a.lStrikePrice != b.lStrikePrice) return a.lStrikePrice < b.lStrikePrice;
        return PrevTrdPageCut(a.cOptionType, 3) < PrevTrdPageCut(b.cOptionType, 3);
    };
    const ldb_order_info* chosen = nullptr;
    // Forward takes the lower candidate and backward the higher, so that no contract is skipped.
    // With "AA" among the buys and "BB" among the sells, a forward walk goes to "AA" first and a
    // backward walk to "BB". When both are the same contract either will do.
    if (!found[0]) chosen = &candidates[1];
    else if (!found[1]) chosen = &candidates[0];
    else if (direction == 2) chosen = less(candidates[0], candidates[1]) ? &candidates[1] : &candidates[0];
    else chosen = less(candidates[1], candidates[0]) ? &candidates[1] : &candidates[0];
    // Has to come before the lookup and StartInquiry, which both work from the selection.
    SetContractFromCandidate(*chosen);

    ldb_security_info security{};
    // A contract that cannot be looked up leaves token 0 in the statistics key and request, not
    // the token of the contract before.
    const int32_t token = LookUpSelection(&security) == LDB_OK ? security.lToken : 0;
    m_StatsKey.lToken = token;
    m_StatsKey.iAuctionNumber = marketType == 4 ? auction : 0;
    std::memcpy(m_StatsRequest + prevtrd_wire::kToken, &token, 4);

    // The new contract is shown from its first trade, so AddRow must fill from row 0; a leftover
    // backward or last flag would prevent that.
    m_bBackward = m_bForward = m_bLast = 0;
    const PREVTRD_FILTER again = m_Filter;
    // Its result is not used: the 0 returned below says that a contract was found, not that its
    // page has trades.
    StartInquiry(again, 1);
    m_bBackward = m_bForward = m_bFirst = 0;
    return 0;
}

// Writes the chosen contract into the selection as text, the form that the lookups and the key
// builders read.
void CPrevTrdEngine::SetContractFromCandidate(const ldb_order_info& rec) {
    INQUIRY_CONTRACT& sel = Selection();
    const std::string symbol = PrevTrdPageCut(rec.cSymbol, 11);
    PrevTrdPageSet(sel.cSymbol, sizeof sel.cSymbol, symbol);
    // The symbol part is 22 wide, from position 9 up to 31, where the series begins.
    std::memset(m_ContractText + 9, ' ', 22);
    std::memcpy(m_ContractText + 9, symbol.c_str(), symbol.size() + 1);
    if (IsCapitalMarket()) {
        const std::string series = PrevTrdPageCut(rec.cSeries, 3);
        PrevTrdPageSet(sel.cSeries, sizeof sel.cSeries, series);
        std::memcpy(m_ContractText + 31, series.c_str(), series.size() + 1);
        PrevTrdPageSet(m_CMKey.cSymbol, sizeof m_CMKey.cSymbol, symbol);
        PrevTrdPageSet(m_CMKey.cSeries, sizeof m_CMKey.cSeries, series);
        return;
    }
    PrevTrdPageSet(sel.cOptionType, sizeof sel.cOptionType, PrevTrdPageCut(rec.cOptionType, 3));
    char expiry[16] = {};
    // An expiry of 0 or less gives an empty text, which HasExpiry takes as none.
    if (rec.lExpiryDate > 0) CUtility::SecondsToDateText(rec.lExpiryDate, expiry);
    PrevTrdPageSet(sel.cExpiryDate, sizeof sel.cExpiryDate, expiry);
    const std::string strike = PrevTrdStrikeText(rec.lStrikePrice, symbol);
    PrevTrdPageSet(sel.cStrikePrice, sizeof sel.cStrikePrice, strike);
    // BuildKeyFromSelection reads the level back from this text when all contracts are asked, as
    // no security record is at hand then.
    PrevTrdPageSet(sel.cCorpActionLevel, sizeof sel.cCorpActionLevel, std::to_string(rec.iCALevel).substr(0, 2));
    BuildContractText();
}

// Looks for a row of another contract after the key, with the time set back to 0. On 2 the key and
// the selection have moved to that contract; on 1 nothing else was found and the contract is
// unchanged.
int CPrevTrdEngine::SeekAdjacentContractOnEmptyPage(int /*direction*/) {
    ldb_order_key_trade& k = Key();
    k.lLastModified = 0;
    k.iLatestStatus = 0;
    ldb_order_info rec{};
    if (ReadGT(k, &rec) == LDB_OK && !IsSameContract(rec)) {
        SetKeyContractFromRecord(k, rec);
        k.iCALevel = 0;
        return 2;
    }
    return 1;
}

// Changes the selection and the key together. If only the key moved, the next BuildPageKey would
// return to the old contract, as it works from the selection.
void CPrevTrdEngine::SetKeyContractFromRecord(ldb_order_key_trade& key, const ldb_order_info& rec) {
    INQUIRY_CONTRACT& sel = Selection();
    PrevTrdPageSet(sel.cSymbol, sizeof sel.cSymbol, PrevTrdPageCut(rec.cSymbol, 11));
    PrevTrdPageSet(sel.cInstrumentName, sizeof sel.cInstrumentName, PrevTrdPageCut(rec.cInstrumentName, 7));
    PrevTrdPageSet(sel.cOptionType, sizeof sel.cOptionType, PrevTrdPageCut(rec.cOptionType, 3));
    char expiry[16] = {};
    if (rec.lExpiryDate > 0) CUtility::SecondsToDateText(rec.lExpiryDate, expiry);
    PrevTrdPageSet(sel.cExpiryDate, sizeof sel.cExpiryDate, expiry);
    PrevTrdPageSet(sel.cStrikePrice, sizeof sel.cStrikePrice,
                   PrevTrdStrikeText(rec.lStrikePrice, PrevTrdPageCut(rec.cSymbol, 11)));
    std::memcpy(key.cInstrumentName, rec.cInstrumentName, sizeof key.cInstrumentName);
    std::memcpy(key.cSymbol, rec.cSymbol, sizeof key.cSymbol);
    std::memcpy(key.cOptionType, rec.cOptionType, sizeof key.cOptionType);
    key.lStrikePrice = rec.lStrikePrice;
    // The expiry goes through its text and back so that the key holds the value which the
    // selection's text gives when it is parsed. Without a text the record's own value is used.
    key.lExpiryDate = expiry[0] != '\0' ? CUtility::ExpiryTextToSeconds(expiry) : rec.lExpiryDate;
    key.iCALevel = rec.iCALevel;
}

// ---- the models ----

CFOPrevTrd::CFOPrevTrd() {
    std::memset(m_TradesRequest, 0, sizeof m_TradesRequest);
    m_nSecurityStatus = 0;
}

// The derivatives model does its work here; its capital-market twin answers 1, the code with which
// the end call-backs end a scan.
int CFOPrevTrd::OnPageRecordFO(const ldb_order_info& rec, int mode, int countOnly) {
    return PageRecord(rec, mode, countOnly);
}

CCMPrevTrd::CCMPrevTrd() { std::memset(m_TradesRequest, 0, sizeof m_TradesRequest); }

// The record arrives in the order row's layout, so the common page scan needs no capital-market
// version.
int CCMPrevTrd::OnPageRecordCM(const ldb_order_info& rec, int mode, int countOnly) {
    return PageRecord(rec, mode, countOnly);
}
