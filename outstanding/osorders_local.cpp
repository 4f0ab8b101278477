// The outstanding-orders model's local paging: the dealer's own order rows read four a side in
// the order of the order index (buy prices stored negated, so both sides run best first), the
// row tests the database calls back, and the walk from one contract to the next.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "core/utility.h"
#include "outstanding/osorders.h"
#include "session/appsession.h"

namespace {

// One above the smallest int32_t, so the value can still be negated without overflow. As a start
// price it lies below any negated buy price that can occur, for instance -10050 for a buy at
// 100.50.
constexpr int32_t kOsLowestPrice = -2147483647;
constexpr int32_t kOsHighest = 2147483647;

// A fixed text field of the selection against a NUL-terminated row field.
bool OsSameText(const char* a, const char* b, size_t width) {
    // strncmp stops at a shared terminator, so bytes after the text do not matter, and a field
    // filled to its full width needs no terminator.
    return std::strncmp(a, b, width) == 0;
}

// Clears the whole target first, so no stale bytes stay behind a short text. The width must not
// exceed N; with width equal to N a full field ends without a terminator.
template <size_t N>
void OsCopyText(char (&to)[N], const char* from, size_t width) {
    std::memset(to, 0, N);
    std::memcpy(to, from, std::min(width, strnlen(from, width)));
}

}  // namespace

// ---- keys and walks ----

template <typename Row>
ldb_order_key_contract COSOrdersLocal<Row>::ContractKey() const {
    // Reads the selection afresh on each call, so after MoveToContract has rewritten it the next
    // key is already that of the new contract.
    const INQUIRY_CONTRACT& c = Selection();
    ldb_order_key_contract k{};
    OsCopyText(k.cInstrumentName, c.cInstrumentName, 6);
    OsCopyText(k.cSymbol, c.cSymbol, 10);
    // Three bytes are two letters and the terminator.
    std::memcpy(k.cSeries, IsCapitalMarket() ? "GS" : "XX", 3);
    // Capital-market rows carry -1 as their expiry, the same value SameContract tests for.
    k.lExpiryDate = IsCapitalMarket() ? -1 : ExpiryOf(c);
    k.lStrikePrice = StrikeOf(c);
    OsCopyText(k.cOptionType, c.cOptionType, 2);
    k.iCALevel = m_nContractCode;
    // Status group 1 is the default. ReadLastRows raises it to 2 and MoveToContract to 3 where the
    // walk has to start behind the rows of group 1.
    k.iLatestStatus = 1;
    k.iBookType = static_cast<int16_t>(m_nBookType);
    if (IsCapitalMarket() && m_nBookType == 7) k.iAuxKeyField = m_nAuctionNumber;
    return k;
}

template <typename Row>
void COSOrdersLocal<Row>::Walk(int mode, const ldb_order_key_contract& key, std::vector<RECORD_DATA>& rows,
                               int side) {
    if (gApp.m_pDB == nullptr) return;
    // The database call below is handed m_First and m_Last to update, so the old edge of the page
    // is copied beforehand. MatchOrderRowByType compares rows with this copy in modes 3 and 4 to
    // keep rows already shown from appearing twice.
    m_Boundary = mode == 4 ? m_First[side] : m_Last[side];
    if constexpr (std::is_same_v<Row, ldb_auction_order_info>)
        gApp.m_pDB->GetAllCMLDBOORecords(mode, &key, &rows, kOsRowsPerSide, side, this, m_First, m_Last, m_nBookType,
                                         0, m_lEnd);
    else
        gApp.m_pDB->GetAllFOLDBOORecords(mode, &key, &rows, kOsRowsPerSide, side, this, m_First, m_Last, m_nBookType,
                                         0, m_lEnd);
    // The cursors keep the trigger positive, as the rows shown do.
    if (side == 1) {
        // A buy trigger stored as -10050 becomes 10050 here. The test on the sign keeps a cursor
        // that is already positive from being turned back. The row's own book is tested, not the
        // filter's, because a listing of all books holds stop-loss rows too.
        if (m_First[1].iBookType == 3 && m_First[1].lTriggerPrice < 0) m_First[1].lTriggerPrice = -m_First[1].lTriggerPrice;
        if (m_Last[1].iBookType == 3 && m_Last[1].lTriggerPrice < 0) m_Last[1].lTriggerPrice = -m_Last[1].lTriggerPrice;
    }
}

template <typename Row>
void COSOrdersLocal<Row>::ReadFirstRows(std::vector<RECORD_DATA>& rows, int side) {
    ldb_order_key_contract key = ContractKey();
    // Below every buy (stored negated) in both variants: from 0 the auction rows' buys were never
    // read. The stop-loss index orders by the trigger's size, so it starts at 0.
    key.lPrice = m_nBookType == 3 ? 0 : kOsLowestPrice;
    // Mode 2 walks forward from the key. Only the first-page flag is set afterwards; the end flag
    // is left to the callers, which know how many rows they kept.
    Walk(2, key, rows, side);
    m_lFirstPage[side - 1] = 1;
}

template <typename Row>
void COSOrdersLocal<Row>::ReadLastRows(std::vector<RECORD_DATA>& rows, int side) {
    ldb_order_key_contract key = ContractKey();
    // In the stop-loss index the status group comes before the trigger: both sides lie below 2.
    key.iLatestStatus = static_cast<int16_t>(side == 2 || m_nBookType == 3 ? 2 : 1);
    // The backward walk has to start behind the last wanted book. Books end at 7, so 8 lies behind
    // them all; book 1 with special terms also takes in book 2, see BookPasses, so it starts at 3.
    if (m_nBookType == 0) key.iBookType = 8;
    else if (m_nBookType == 1 && m_nSpecialTerms == 1) key.iBookType = 3;
    std::vector<RECORD_DATA> found;
    // Mode 5 delivers the rows last first, which is why they go to a vector of their own and not
    // straight to the caller's.
    Walk(5, key, found, side);
    // The walk met the last displayed row first, so its two cursors are the wrong way round for
    // the page. Without the swap the next Page Up would continue from the bottom row instead of
    // the top one.
    if (!found.empty()) std::swap(m_First[side], m_Last[side]);
    // Turns the rows into display order: 9, 8, 7, 6 as found are appended as 6, 7, 8, 9.
    rows.insert(rows.end(), found.rbegin(), found.rend());
    m_lEnd[side - 1] = 1;
}

template <typename Row>
void COSOrdersLocal<Row>::ReadNextRows(std::vector<RECORD_DATA>& rows, int side) {
    // A reference into the cursor array that Walk hands to the database, so the key must be
    // completely filled from it before Walk is called.
    const Row& last = m_Last[side];
    ldb_order_key_contract key = ContractKey();
    key.lPrice = SortPrice(last);
    key.lLastModified = last.lLastModified;
    key.iAuxKeyField = last.iAuxKeyField;
    // With all books listed the key continues in the book of the last row shown. Otherwise
    // ContractKey has already set the one book asked for.
    if (m_nBookType == 0) key.iBookType = last.iBookType;
    // The caller's vector may already hold rows, so only those added by this walk are counted.
    const size_t before = rows.size();
    Walk(3, key, rows, side);
    // A short read means the side has run out. A read of exactly four does not set the flag here,
    // even when no further row follows.
    if (rows.size() - before < static_cast<size_t>(kOsRowsPerSide)) m_lEnd[side - 1] = 1;
}

template <typename Row>
void COSOrdersLocal<Row>::ReadPreviousRows(std::vector<RECORD_DATA>& rows, int side) {
    // A copy, unlike in ReadNextRows, of the top row of the page; the cursor itself is replaced by
    // the walk.
    const Row first = m_First[side];
    ldb_order_key_contract key = ContractKey();
    key.lPrice = SortPrice(first);
    key.lLastModified = first.lLastModified;
    key.iAuxKeyField = first.iAuxKeyField;
    if (m_nBookType == 0) key.iBookType = first.iBookType;
    std::vector<RECORD_DATA> found;
    Walk(4, key, found, side);
    // As in ReadLastRows, a backward walk leaves the cursors in reverse order.
    if (!found.empty()) std::swap(m_First[side], m_Last[side]);
    if (found.size() >= static_cast<size_t>(kOsRowsPerSide)) {
        rows.insert(rows.end(), found.rbegin(), found.rend());
        return;
    }
    // Fewer than four rows before the page means the walk reached the side's start.
    m_lFirstPage[side - 1] = 1;
    // Nothing is appended, which PreviousPage takes as the sign to leave the side's displayed rows
    // alone.
    if (found.empty()) return;
    // Near the start of the book: the first four rows, read on from just before the first.
    Row before = m_First[side];
    // Each sort field is lowered by one so that the forward read begins before the first row and
    // includes it. Example: with six orders and 3 to 6 on the page, the walk finds 2 and 1;
    // reading on from just before 1 gives a full page 1 to 4 instead of a page of two.
    before.lLastModified -= 1;
    (m_nBookType == 3 ? before.lTriggerPrice : before.lPrice) -= 1;
    if (m_nBookType == 0) before.iBookType = static_cast<int16_t>(before.iBookType - 1);
    before.iAuxKeyField = static_cast<int16_t>(before.iAuxKeyField - 1);
    // ReadNextRows takes both its key and, through Walk, its boundary from m_Last. The lowered
    // price also keeps the duplicate test in MatchOrderRowByType from matching the first row,
    // whose order number is unchanged.
    m_Last[side] = before;
    ReadNextRows(rows, side);
}

// ---- the database's call-backs ----

template <typename Row>
bool COSOrdersLocal<Row>::SameContract(const ldb_order_key_contract& key, const Row& row) const {
    // All parts of the contract are compared, the strike too, since a mismatch makes
    // MatchOrderRowByType end the walk.
    if (!OsSameText(row.cSymbol, key.cSymbol, sizeof key.cSymbol) ||
        !OsSameText(row.cInstrumentName, key.cInstrumentName, sizeof key.cInstrumentName) ||
        !OsSameText(row.cOptionType, key.cOptionType, sizeof key.cOptionType) || row.lStrikePrice != key.lStrikePrice)
        return false;
    return IsCapitalMarket() ? row.lExpiryDate == -1 : row.lExpiryDate == key.lExpiryDate;
}

template <typename Row>
bool COSOrdersLocal<Row>::BookPasses(int16_t book) const {
    // Book 0 is the choice of all books. With special terms set, book 1 shows the rows of books 1
    // and 2 together; any other choice is an exact match.
    if (m_nBookType == 0) return true;
    if (m_nBookType == 1 && m_nSpecialTerms == 1) return book == 1 || book == 2;
    return book == m_nBookType;
}

template <typename Row>
bool COSOrdersLocal<Row>::AccountAndPositionPass(const Row& row) const {
    const OUTSTANDING_FILTER& f = *m_pFilter;
    const std::string account(f.cAccount, strnlen(f.cAccount, sizeof f.cAccount));
    // "ALL CLIENT" leaves out the orders under the member's own code. The code is padded with
    // blanks in the filter, so "AB   " is cut to "AB" before it is compared with the row's
    // account.
    if (account == "ALL CLIENT") {
        std::string member(f.cMemberId, strnlen(f.cMemberId, 5));
        while (!member.empty() && member.back() == ' ') member.pop_back();
        if (std::string(row.cAccountNumber, strnlen(row.cAccountNumber, sizeof row.cAccountNumber)) == member)
            return false;
    } else if (account != "ALL") {
        if (std::strncmp(row.cAccountNumber, f.cAccount, 11) != 0) return false;
    }
    // '1' becomes 'O' and '2' becomes 'C'; any other choice gives 0 and skips the test.
    const char wanted = f.cOpenClose == '1' ? 'O' : f.cOpenClose == '2' ? 'C' : 0;
    if (wanted != 0 && row.cOpenClose != wanted) return false;
    return f.iOrderType == 0 || f.iOrderType == row.iAddlFlags;
}

template <typename Row>
int COSOrdersLocal<Row>::MatchOrderRowByType(const ldb_order_key_contract& key, const Row& row, int side, int* stop,
                                             int mode) {
    // Rows of one contract lie together in the index, so the first foreign row ends the walk. The
    // tests below return 0 without setting stop, which skips one row and lets the walk go on.
    if (!SameContract(key, row)) {
        if (stop != nullptr) *stop = 1;
        return 0;
    }
    if (row.iOrderTradeStatus < 1 || row.iOrderTradeStatus > 3 || row.iLatestStatus == 0 || row.iBuySell != side ||
        !BookPasses(row.iBookType))
        return 0;
    if (!AccountAndPositionPass(row)) return 0;
    // Rows at or before the side's last row in the index's order are on the page already; a
    // later order at the same price and second is not.
    if (mode == 3 && IndexPrice(row) == IndexPrice(m_Boundary) && row.lLastModified == m_Boundary.lLastModified &&
        row.iAuxKeyField == m_Boundary.iAuxKeyField && row.iBookType == m_Boundary.iBookType &&
        row.dOrderNumber <= m_Boundary.dOrderNumber)
        return 0;
    // Backward from the page's first row: the walk starts on that row while the side's end flag
    // is set, and it is on the page already.
    if (mode == 4 && row.dOrderNumber == m_Boundary.dOrderNumber) return 0;
    // Applies to all capital-market books, not just the auction book: the row's auxiliary key has
    // to equal the session's auction number.
    if (IsCapitalMarket() && row.iAuxKeyField != m_nAuctionNumber) return 0;
    return 1;
}

template <typename Row>
void COSOrdersLocal<Row>::AddRecordData(const Row& row, int side, void* list) {
    if (list == nullptr) return;
    m_nPrecision = gApp.m_Utility.GetSymbolPrecision(std::string(row.cSymbol, strnlen(row.cSymbol, sizeof row.cSymbol)));
    RECORD_DATA r{};
    // The user comes from the session, not from the row, because the local rows are the dealer's
    // own.
    r.lUserId = m_lUserId;
    r.iBookType = row.iBookType;
    r.iMitFlag = row.iTermsFlag;
    std::memcpy(r.cAccountNumber, row.cAccountNumber, sizeof r.cAccountNumber);
    // The account is copied as raw bytes, so the last one is forced to a terminator.
    r.cAccountNumber[10] = '\0';
    r.dOrderNumber = row.dOrderNumber;
    r.lQuantity = row.lTotalVolRemaining;
    r.lTimeStamp = row.lLastModified;
    r.iSortTag = row.iAuxKeyField;
    // Buy rows hold price and trigger negated; the stored row itself is never changed.
    if (side == 1) {
        // A buy stored at -10050 is shown as 10050, and 0, an order without a price, stays 0.
        r.lPrice = row.lPrice == 0 ? 0 : -row.lPrice;
        if (row.iBookType == 3) r.lTriggerPrice = -row.lTriggerPrice;
    } else if (row.iBookType == 3) {
        r.lTriggerPrice = row.lTriggerPrice;
    } else {
        r.lPrice = row.lPrice;
    }
    CUtility::GetOrderTypeAbbreviation(row.iBookType, row.iTermsFlag, r.cBookTypeText);
    r.cBookTypeText[2] = '\0';
    r.cPriceType = row.cTermsCharC == '1' || row.cTermsCharC == '2' ? row.cTermsCharC : '0';
    // Must follow the price, book and price type assignments, since the text is derived from the
    // filled row.
    SetPriceText(r, side);
    r.cOpenClose = row.cOpenClose;
    r.cCoverUncover = row.cCoverUncover;
    // The untyped pointer is the vector that Walk passed to the database; anything else passed as
    // the list would break this cast.
    static_cast<std::vector<RECORD_DATA>*>(list)->push_back(r);
}

template <typename Row>
int COSOrdersLocal<Row>::MatchOrderRowToContract(const ldb_order_key_contract& key, const Row& row, int* stop) {
    // Differs from MatchOrderRowByType in that there is no side to match: an order on either side
    // is enough to make the contract worth showing.
    bool same = OsSameText(row.cSymbol, key.cSymbol, sizeof key.cSymbol) &&
                OsSameText(row.cInstrumentName, key.cInstrumentName, sizeof key.cInstrumentName) &&
                OsSameText(row.cOptionType, key.cOptionType, sizeof key.cOptionType) &&
                (IsCapitalMarket() ? row.lExpiryDate == -1 : row.lExpiryDate == key.lExpiryDate);
    // The strike is left out of the comparison for instruments whose name begins with "FUT".
    if (std::strncmp(key.cInstrumentName, "FUT", 3) != 0) same = same && row.lStrikePrice == key.lStrikePrice;
    if (!same) {
        if (stop != nullptr) *stop = 1;
        return 0;
    }
    if (row.iOrderTradeStatus < 1 || row.iOrderTradeStatus > 3 || row.iLatestStatus == 0 || !BookPasses(row.iBookType))
        return 0;
    if (!AccountAndPositionPass(row)) return 0;
    if (IsCapitalMarket() && row.iAuxKeyField != m_nAuctionNumber) return 0;
    return 1;
}

template <typename Row>
int COSOrdersLocal<Row>::IsOrderRowFilteredOut(const ldb_order_key_contract& key, const Row& row,
                                               const char* optionType) {
    // The sense is the reverse of the two match functions: 1 refuses the row and 0 accepts it.
    if (row.iLatestStatus != 1) return 1;
    if (!OsSameText(row.cInstrumentName, key.cInstrumentName, sizeof key.cInstrumentName)) return 1;
    // A null option type, or one beginning with "AL", accepts rows of any option type.
    if (optionType != nullptr && std::strncmp(optionType, "AL", 2) != 0 &&
        std::strncmp(row.cOptionType, optionType, 2) != 0)
        return 1;
    // A row of the key's own contract is refused, so an accepted row belongs to a different
    // contract.
    if (row.lExpiryDate == key.lExpiryDate && OsSameText(row.cOptionType, key.cOptionType, sizeof key.cOptionType) &&
        row.lStrikePrice == key.lStrikePrice && OsSameText(row.cSymbol, key.cSymbol, sizeof key.cSymbol))
        return 1;
    if (row.iOrderTradeStatus < 1 || row.iOrderTradeStatus > 3) return 1;
    if (!BookPasses(row.iBookType)) return 1;
    const OUTSTANDING_FILTER& f = *m_pFilter;
    // Comparing four characters includes the terminator, so "ALL CLIENT" does not pass as "ALL"
    // and needs its own test.
    if (std::strncmp(f.cAccount, "ALL", 4) != 0 && std::strncmp(f.cAccount, "ALL CLIENT", 10) != 0 &&
        std::strncmp(row.cAccountNumber, f.cAccount, 11) != 0)
        return 1;
    const char wanted = f.cOpenClose == '1' ? 'O' : f.cOpenClose == '2' ? 'C' : 0;
    if (wanted != 0 && row.cOpenClose != wanted) return 1;
    if (IsCapitalMarket() && row.iAuxKeyField != m_nAuctionNumber) return 1;
    return 0;
}

// ---- pages ----

template <typename Row>
void COSOrdersLocal<Row>::ComputeTotals() {
    // Cleared before the database is looked at, so without a database the page shows zero totals
    // and not those of an earlier page.
    m_Page.total[1] = 0;
    m_Page.total[2] = 0;
    if (gApp.m_pDB == nullptr) return;
    ldb_order_key_contract key = ContractKey();
    key.iCALevel = 0;
    // The same starting point as in ReadFirstRows, so the sum covers the side from its best order
    // and not just the page shown.
    key.lPrice = m_nBookType == 3 ? 0 : kOsLowestPrice;
    key.iAuxKeyField = IsCapitalMarket() ? m_nAuctionNumber : 0;
    // Depends on the counts of the current page, so the rows have to be stored in m_Page before
    // this is called. With all books, four buys and two sells give 1; four buys and no sells give
    // 0.
    if (m_nBookType == 0) key.iBookType = m_Page.count[1] > 0 && m_Page.count[2] > 0 ? 1 : 0;
    double totals[2] = {0, 0};
    if constexpr (std::is_same_v<Row, ldb_auction_order_info>)
        gApp.m_pDB->GetCMOOTotals(&key, totals, m_nBookType, this);
    else
        gApp.m_pDB->GetFOOOTotals(&key, totals, m_nBookType, this);
    // The database fills buy at 0 and sell at 1, while the page state is indexed by side, 1 and 2.
    m_Page.total[1] = totals[0];
    m_Page.total[2] = totals[1];
}

template <typename Row>
void COSOrdersLocal<Row>::LoadLocalPage() {
    // The contract walk exists only for local rows, so a listing of all contracts drops host mode.
    if (m_bAllContracts) m_bHostMode = false;
    for (int side = 1; side <= 2; ++side) {
        std::vector<RECORD_DATA> rows;
        ReadFirstRows(rows, side);
        m_Page.count[side] = static_cast<int16_t>(std::min<size_t>(rows.size(), kOsRowsPerSide));
        // Unused slots are blanked so that no order of the previous page or contract remains in
        // them.
        for (int i = 0; i < kOsRowsPerSide; ++i) m_Page.rows[side][i] = i < m_Page.count[side] ? rows[static_cast<size_t>(i)] : RECORD_DATA{};
        // Overrides whatever the walk left in the flag. With four buys and two sells the flags
        // become 0 and 1, and NextPage then reads on for the buys only.
        m_lEnd[side - 1] = m_Page.count[side] < kOsRowsPerSide ? 1 : 0;
    }
    // Follows the row reads, and the totals follow both, because ComputeTotals uses the counts
    // stored above.
    ReadStatuses();
    ComputeTotals();
}

template <typename Row>
void COSOrdersLocal<Row>::StartLocal(int* result) {
    if (m_bAllContracts) {
        m_bHostMode = false;
        // Has to come before the page is loaded, as it rewrites the selection from which the keys
        // are built. Its return value is not tested: a failure leaves its message in result and
        // the selection unchanged.
        MoveToContract(1, result);
    }
    LoadLocalPage();
}

template <typename Row>
int COSOrdersLocal<Row>::MoveToContract(int mode, int* result) {
    if (gApp.m_pDB == nullptr) return -1;
    ldb_order_key_contract key = ContractKey();
    // To move forward, the key is placed behind the current contract's rows with a high status
    // group, price and time. The first and previous moves start from the lowest price instead.
    if (mode == 3) {
        key.iLatestStatus = 3;
        key.lPrice = kOsHighest;
        key.lLastModified = kOsHighest;
    } else {
        key.lPrice = kOsLowestPrice;
    }
    OS_CONTRACT_TEXT text{};
    int32_t message = 0;
    // The request points at the local text and message, so it is valid for the duration of the
    // call only.
    const OS_JUMP_REQUEST request{mode, key, &text, m_nBookType, &message, this};
    int rc = 0;
    if constexpr (std::is_same_v<Row, ldb_auction_order_info>) rc = gApp.m_pDB->GetNewSecurityCMAuction(request);
    else rc = gApp.m_pDB->GetNewSecurityFO(request);
    if (rc != 0) {
        // A failure without a message leaves the caller's default in place; NextPage and
        // PreviousPage preset theirs for this.
        if (message != 0 && result != nullptr) *result = message;
        return rc;
    }
    // The selection is touched only after success, so a failed move leaves the window on the
    // contract it was showing.
    INQUIRY_CONTRACT& c = *m_pFilter->pContract;
    std::memcpy(c.cInstrumentName, text.cInstrumentName, sizeof c.cInstrumentName);
    std::memcpy(c.cSymbol, text.cSymbol, sizeof c.cSymbol);
    std::memcpy(c.cSeries, text.cSeries, sizeof c.cSeries);
    std::memcpy(c.cExpiryDate, text.cExpiryText, sizeof c.cExpiryDate);
    std::memcpy(c.cStrikePrice, text.cStrikeText, sizeof c.cStrikePrice);
    std::memcpy(c.cOptionType, text.cOptionType, sizeof c.cOptionType);
    // The new contract's code and token, for its keys and its statuses.
    FindSelectedContract(nullptr);
    // The token was just refreshed by the lookup above, which also renews the contract code that
    // ContractKey puts into later keys.
    c.lToken = m_lToken;
    return 0;
}

template <typename Row>
void COSOrdersLocal<Row>::ReplaceSide(OUTSTANDING_PAGE* page, int side, const std::vector<RECORD_DATA>& rows) {
    m_Page.count[side] = static_cast<int16_t>(std::min<size_t>(rows.size(), kOsRowsPerSide));
    for (int i = 0; i < kOsRowsPerSide; ++i)
        m_Page.rows[side][i] = i < m_Page.count[side] ? rows[static_cast<size_t>(i)] : RECORD_DATA{};
    // Copies this side only, so the caller's page keeps the other side as it was.
    CopySide(page, side);
}

template <typename Row>
void COSOrdersLocal<Row>::ReadBothSides(OUTSTANDING_PAGE* page, RowRead read) {
    for (int side = 1; side <= 2; ++side) {
        // A new vector for each side, because the read functions append.
        std::vector<RECORD_DATA> rows;
        (this->*read)(rows, side);
        ReplaceSide(page, side, rows);
    }
}

template <typename Row>
bool COSOrdersLocal<Row>::FindSelectedContract(ldb_security_info* out) {
    // With all contracts the selection holds the contract the walk moved to.
    const bool all = m_bAllContracts;
    // FindContract always fails while the all-contracts flag is set, so the flag is lowered for
    // the lookup and then put back.
    m_bAllContracts = false;
    const bool found = FindContract(out);
    m_bAllContracts = all;
    return found;
}

template <typename Row>
void COSOrdersLocal<Row>::ReadStatuses() {
    // A record that cannot be read keeps the statuses as they were.
    ldb_security_info s{};
    if (!FindSelectedContract(&s)) return;
    int16_t status[4];
    for (int i = 0; i < 4; ++i) status[i] = s.MarketTypes[i].iStatus;
    SetStatuses(status);
}

template <typename Row>
void COSOrdersLocal<Row>::NextPage(int /*key*/, OUTSTANDING_PAGE* page, int* changed, int* result) {
    // A new contract is sought only when both sides are exhausted; while one still has rows,
    // paging stays within the contract.
    if (m_lEnd[0] != 0 && m_lEnd[1] != 0) {
        if (!m_bAllContracts) {
            *result = kOsEndOfList;
        } else {
            *changed = 1;
            int message = kOsEndOfList;
            if (MoveToContract(3, &message) != 0) {
                *result = message;
            } else {
                LoadLocalPage();
                CopyPage(page);
                m_lFirstPage[0] = m_lFirstPage[1] = 1;
            }
        }
    } else {
        for (int side = 1; side <= 2; ++side) {
            // A finished side keeps its last rows on the page while the other moves on. With six
            // buys and two sells, the second page shows buys 5 and 6 beside the same two sells.
            if (m_lEnd[side - 1] != 0) continue;
            std::vector<RECORD_DATA> rows;
            ReadNextRows(rows, side);
            ReplaceSide(page, side, rows);
        }
        // Cleared for both sides, also for one that did not move. PreviousPage copes with that, as
        // a read that finds nothing leaves the rows alone and sets the flag again.
        m_lFirstPage[0] = m_lFirstPage[1] = 0;
    }
    // Runs on all paths, also when only a message is returned, so the totals follow orders that
    // changed meanwhile.
    ComputeTotals();
    WriteTotals(page);
}

template <typename Row>
void COSOrdersLocal<Row>::PreviousPage(int /*key*/, OUTSTANDING_PAGE* page, int* changed, int* result) {
    if (m_lFirstPage[0] != 0 && m_lFirstPage[1] != 0) {
        if (!m_bAllContracts) {
            *result = kOsFirstPage;
        } else {
            *changed = 1;
            int message = kOsFirstPage;
            if (MoveToContract(2, &message) != 0) {
                *result = message;
            } else {
                // Paging back enters the previous contract at its end, so that Page Up mirrors
                // Page Down across contracts.
                ReadBothSides(page, &COSOrdersLocal::ReadLastRows);
                // A side with fewer than four rows is shown in full and so is at its start as well
                // as its end.
                for (int side = 1; side <= 2; ++side)
                    m_lFirstPage[side - 1] = m_Page.count[side] < kOsRowsPerSide ? 1 : 0;
                ReadStatuses();
                ComputeTotals();
                // The rows are on the caller's page already; the full copy brings the new
                // contract's other details along.
                CopyPage(page);
                m_lEnd[0] = m_lEnd[1] = 1;
            }
        }
    } else {
        // A side with nothing before its page is at its start: it keeps the rows it shows.
        bool brought = false;
        for (int side = 1; side <= 2; ++side) {
            if (m_lFirstPage[side - 1] != 0) continue;
            std::vector<RECORD_DATA> rows;
            ReadPreviousRows(rows, side);
            if (rows.empty()) continue;
            ReplaceSide(page, side, rows);
            brought = true;
        }
        // With all contracts no message is given when nothing came: both first-page flags are set
        // by now, so the next Page Up moves to the previous contract.
        if (!m_bAllContracts && !brought) *result = kOsFirstPage;
        else m_lEnd[0] = m_lEnd[1] = 0;
    }
    ComputeTotals();
    WriteTotals(page);
}

template <typename Row>
void COSOrdersLocal<Row>::LastPage(int /*key*/, OUTSTANDING_PAGE* page, int* /*changed*/, int* result) {
    // Stays within the current contract, also when all contracts are listed; the same holds for
    // FirstPage.
    if (m_lEnd[0] != 0 && m_lEnd[1] != 0) {
        *result = kOsEndOfList;
    } else {
        ReadBothSides(page, &COSOrdersLocal::ReadLastRows);
        m_lEnd[0] = m_lEnd[1] = 1;
        // Cleared without checking whether a side fits on one page; a following Page Up finds
        // nothing before such a side and sets its flag.
        m_lFirstPage[0] = m_lFirstPage[1] = 0;
    }
    ComputeTotals();
    WriteTotals(page);
}

template <typename Row>
void COSOrdersLocal<Row>::FirstPage(int /*key*/, OUTSTANDING_PAGE* page, int* /*changed*/, int* result) {
    if (m_lFirstPage[0] != 0 && m_lFirstPage[1] != 0) {
        *result = kOsFirstPage;
    } else {
        ReadBothSides(page, &COSOrdersLocal::ReadFirstRows);
        m_lFirstPage[0] = m_lFirstPage[1] = 1;
        m_lEnd[0] = m_lEnd[1] = 0;
    }
    ComputeTotals();
    WriteTotals(page);
}

// The member definitions are in this source file, so other files can link only against the row
// types named here. A further row type needs its own line.
template class COSOrdersLocal<ldb_order_info>;
template class COSOrdersLocal<ldb_auction_order_info>;

// ---- titles ----

namespace {

void OsAppend(std::string& s, const char* field, size_t width) {
    // The length is bounded because a full field may lack a terminator. The tab is added even
    // after an empty field, which keeps the columns in place.
    s.append(field, strnlen(field, width));
    s += '\t';
}

}  // namespace

void COSOrdersFO::BuildTitle(char* title) const {
    static const int kMarketCodeOfBook[8] = {1, 1, 1, 1, 1, 2, 3, -1};
    // A book outside 0 to 7 falls back to entry 0 and cannot read past the table.
    const int book = m_nBookType >= 0 && m_nBookType <= 7 ? m_nBookType : 0;
    std::string s = CAppSession::GetMarketTypeName(kMarketCodeOfBook[book]);
    s += '\t';
    s += m_Page.letter[MarketTypeSlot()];
    s += '\t';
    // The title can be asked for before a filter is set, and Selection dereferences both pointers.
    if (m_pFilter != nullptr && m_pFilter->pContract != nullptr) {
        const INQUIRY_CONTRACT& c = Selection();
        OsAppend(s, c.cInstrumentName, sizeof c.cInstrumentName);
        OsAppend(s, c.cSymbol, sizeof c.cSymbol);
        OsAppend(s, c.cExpiryDate, sizeof c.cExpiryDate);
        // Strike and option type are added only from index 1001 on, so the header has five fields
        // below it and seven from there.
        if (CUtility::GetSymbolIndex(std::string(c.cInstrumentName, strnlen(c.cInstrumentName, 7))) >= 1001) {
            OsAppend(s, c.cStrikePrice, sizeof c.cStrikePrice);
            OsAppend(s, c.cOptionType, sizeof c.cOptionType);
        }
    }
    // The size is taken from the page's member because title is a bare pointer; the caller's
    // buffer must be that large. A longer text is cut at 99 characters.
    std::snprintf(title, sizeof(OUTSTANDING_PAGE::cTitle), "%s", s.c_str());
}

void COSOrdersCM::BuildTitle(char* title) const {
    // These names bring their own tab and another is added below, so "Spot" is followed by an
    // empty column before the status letter.
    static const char* const kBookNames[8] = {"", "Normal\t", "Normal\t", "Normal\t", "Normal\t", "OddLot\t", "Spot\t",
                                              "AUCTION\t"};
    const int book = m_nBookType >= 0 && m_nBookType <= 7 ? m_nBookType : 0;
    std::string s = kBookNames[book];
    s += '\t';
    s += m_Page.letter[MarketTypeSlot()];
    s += '\t';
    if (m_pFilter != nullptr && m_pFilter->pContract != nullptr) {
        const INQUIRY_CONTRACT& c = Selection();
        OsAppend(s, c.cInstrumentName, sizeof c.cInstrumentName);
        OsAppend(s, c.cSymbol, sizeof c.cSymbol);
    }
    // A fixed text, the same series that ContractKey uses for these books; no expiry is shown
    // since they have none.
    s += "GS\t";
    std::snprintf(title, sizeof(OUTSTANDING_PAGE::cTitle), "%s", s.c_str());
}
