// The helper object, its traded-quantity totals and the small helpers its handlers share.
#include "orders/othosthelperfo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "orders/localrowstore.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

// The same number indexes the session array, picks the send lock and is passed to the database
// reads, so session, lock and rows all belong to one market.
constexpr int kMarketFO = 1;
// Book types a cancel-by-criteria request may carry (8: all books).
constexpr int16_t kFirstBook = 1;
constexpr int16_t kLastBook = 8;

COTHostHelper* MakeOTHostHelperFO() { return new COTHostHelperFO(); }

template <size_t N>
void CopyText(char (&to)[N], const char* from, size_t fromSize) {
    // The smaller of the two sizes bounds the copy, and no terminator is added. When the source is
    // shorter, the rest of the target keeps what it held, which is why callers start from a zeroed
    // key.
    std::memcpy(to, from, std::min(N, fromSize));
}

}  // namespace

// The store receives this object while it is still being constructed: m_Inquiries is declared
// after m_pStore and does not exist yet, so a store's constructor must not touch it.
COTHostHelperFO::COTHostHelperFO() : m_pStore(std::make_unique<CLocalRowStore>(*this)) { m_TradedQty.reserve(17); }

COTHostHelperFO::~COTHostHelperFO() = default;

void COTHostHelperFO::Install() { InstallOTHostHelperMaker(MakeOTHostHelperFO); }

COTHostHelperFO* COTHostHelperFO::Get() { return dynamic_cast<COTHostHelperFO*>(GetOTHostHelperFO()); }

// ---- traded quantities ----

bool COTHostHelperFO::KeepsNoTradedQuantities() { return gApp.m_MarketSession[kMarketFO].m_nUserCategory == 3; }

namespace {

// Serves both row types through their equally named fields. Token 0 stands for no open database as
// well as for a failed lookup, so callers must treat it as "no token".
template <typename Row>
int32_t TokenOfContract(const Row& row) {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return 0;
    ldb_contract_key key{};
    CopyText(key.cInstrumentName, row.cInstrumentName, sizeof row.cInstrumentName);
    CopyText(key.cSymbol, row.cSymbol, sizeof row.cSymbol);
    CopyText(key.cSeries, row.cSeries, sizeof row.cSeries);
    key.lExpiryDate = row.lExpiryDate;
    key.lStrikePrice = row.lStrikePrice;
    CopyText(key.cOptionType, row.cOptionType, sizeof row.cOptionType);
    key.iCALevel = row.iCALevel;
    int32_t token = 0;
    return db->GetSecurityToken(key, &token) == 0 ? token : 0;
}

// A latest trade row that counts: not cancelled nor a refusal.
template <typename Row>
bool CountsAsTraded(const Row& row) {
    const int16_t kind = row.iOrderTradeStatus;
    // Kinds 13 to 16 are left out whatever their status: 12 and 17 still count, provided the
    // latest status is 2.
    return row.iLatestStatus == 2 && (kind < 13 || kind > 16);
}

}  // namespace

int32_t COTHostHelperFO::TradedToken(const ldb_order_info& row) { return TokenOfContract(row); }
int32_t COTHostHelperFO::TradedToken(const ldb_auction_order_info& row) { return TokenOfContract(row); }

// The lock is held for the whole rebuild, so a lookup waits and does not see half-built totals. It
// is not recursive, so nothing in here may call UpdateTradedQuantities. The map is cleared before
// the database is checked: without a database the totals end up empty, not stale.
void COTHostHelperFO::LoadTradeQuantities() {
    if (KeepsNoTradedQuantities()) return;
    std::lock_guard guard(m_TradedLock);
    m_TradedQty.clear();
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return;
    auto add = [&](const auto& row) {
        const int32_t token = TradedToken(row);
        if (token == 0) return;  // not in the security master
        // An existing entry is kept and added to: buys of 50 and then 25 on one token give dBought
        // 75.
        TRDQTYDATA& totals = m_TradedQty.try_emplace(token, TRDQTYDATA{}).first->second;
        if (row.iBuySell == 1) totals.dBought += row.lFillQty;
        else totals.dSold += row.lFillQty;
    };
    std::vector<ldb_order_info> trades;
    // The two books are read independently: if one read fails, its trades are left out and the
    // other book's are still added.
    if (db->GetAllLatestTrdes({2, 0, 0}, trades, kMarketFO) == 0)
        for (const ldb_order_info& row : trades) add(row);
    // The auction book's trades count as the live totals count them.
    LdbAuctionOrderList auction;
    if (db->GetAuctionOrderTradeInfo(auction, kMarketFO) == 0)
        for (const auto& row : auction)
            if (row != nullptr && CountsAsTraded(*row)) add(*row);
}

// The caller's buffer must hold a whole TRDQTYDATA. On a 0 answer it is not written, so it keeps
// its earlier content.
int COTHostHelperFO::LookupTradedQty(int32_t token, void* out) {
    if (KeepsNoTradedQuantities() || out == nullptr) return 0;
    std::lock_guard guard(m_TradedLock);
    const auto it = m_TradedQty.find(token);
    if (it == m_TradedQty.end()) return 0;
    std::memcpy(out, &it->second, sizeof(TRDQTYDATA));
    return 1;
}

// The arguments are changes, not totals. A token seen for the first time starts from zero, so a
// cancellation of 50 bought arriving first leaves dBought at -50.
void COTHostHelperFO::UpdateTradedQuantities(int32_t token, double bought, double sold) {
    if (KeepsNoTradedQuantities()) return;
    TRDQTY_UPDATE update{};
    {
        std::lock_guard guard(m_TradedLock);
        TRDQTYDATA& totals = m_TradedQty.try_emplace(token, TRDQTYDATA{}).first->second;
        totals.dBought += bought;
        totals.dSold += sold;
        // The totals are copied while the lock is held, so both figures belong to the same change;
        // the windows are then posted to without the lock.
        update = {token, totals.dBought, totals.dSold};
    }
    // Each watch gets its own copy; a watch that went meanwhile is passed over.
    WINDOW_SNAPSHOT watches[kMaxWindowSlots];
    const int count = gApp.SnapshotWindows(WT_MARKET_WATCH, watches, kMaxWindowSlots);
    for (int i = 0; i < count; ++i) {
        if (!IsWindow(watches[i].hWnd)) continue;
        gApp.m_Utility.PostToWindow(watches[i].hWnd, WM_TRADED_QTY_UPDATE, 0, &update, sizeof update);
    }
}

// ---- shared helpers ----

std::string COTHostHelperFO::GetResponseErrorText(const uint8_t* msg, int selector, size_t length) {
    std::string text;
    if (selector != 0 && selector != 1) return text;
    CUtility::GetHostErrorTextString(msg, text, selector, TRUE, length);
    return text;
}

void COTHostHelperFO::SetBookTypeIfValid(int16_t type, int16_t* out) {
    if (out != nullptr && type >= kFirstBook && type <= kLastBook) *out = type;
}

int COTHostHelperFO::CheckDuplicateTradeRow(const ldb_order_info& row) {
    CRazeVuroDB* db = gApp.m_pDB;
    // The refusal status keeps a missing database apart from 0, which would tell the caller that
    // no such trade is stored.
    if (db == nullptr) return LDB_LOCKFAIL;
    return db->CheckForDuplicateTrade({row.lFillNumber, 2, row.iBuySell}, kMarketFO);
}

int COTHostHelperFO::CheckDuplicateTradeRow(const ldb_auction_order_info& row) {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return LDB_LOCKFAIL;
    ldb_auction_order_info found{};
    const int rc = db->ReadAuctionOrderTradeIndexL(kMarketFO, {row.lFillNumber, 2, row.iBuySell}, &found);
    return rc == 0 ? 1 : rc == 1 ? 0 : rc;  // the read answers 0 found, 1 absent
}

int COTHostHelperFO::ClearPendingQueue() {
    // Numbering and queueing run under this same lock, so no request can join the queue between
    // the count and the deletion.
    std::lock_guard guard(gApp.m_Utility.SendLock(kMarketFO));
    const int dropped = m_PendingQueue.GetCount();
    if (dropped > 0) m_PendingQueue.DeleteList();
    return dropped;
}

BOOL COTHostHelperFO::DrainPendingQueue() {
    // Without a session nothing is sent and the answer is 0, the same as for a failed post.
    return SessionExists() ? gApp.m_Utility.SendPendingRequests(&m_PendingQueue, 1) : 0;
}

// Elements 1 to count are read and element 0 is skipped, so the array needs count + 1 elements.
// With count 6, values[6] = 0x2C gives 12 + 2 * 16 = 44 and values[5] = 0x01 adds 256, making 300.
int16_t COTHostHelperFO::DecodeBranchBytes(const int16_t* values, int count) {
    // Hexadecimal digits of the values, last value least significant, two per value; each power
    // of 16 is cut to 16 bits, so only the last two values count.
    uint16_t sum = 0;
    int position = 0;
    for (int i = count; i >= 1; --i) {
        const int value = values[i] & 0xFF;
        for (int half = 0; half < 2; ++half, ++position) {
            const int digit = (value >> (4 * half)) & 0xF;
            // From the fifth digit on the power is set to 0 instead of shifted: with six values
            // the position reaches 11, and a shift by 44 would be undefined for an int.
            const int power = position < 4 ? 1 << (4 * position) : 0;
            sum = static_cast<uint16_t>(sum + digit * power);
        }
    }
    // Sums from 0x8000 up come out negative; 0xFFFF becomes -1.
    return static_cast<int16_t>(sum);
}

// ---- local rows ----

void COTHostHelperFO::SetRowStore(std::unique_ptr<IOrderRowStore> store) {
    m_pStore = store != nullptr ? std::move(store) : std::make_unique<CLocalRowStore>(*this);
}

namespace {

// The database refused the row: the message that brought it must come again with the next
// download, so its record is not stored (MessageRowLost). Any other status is final.
int TellIfLost(int status) {
    if (status == LDB_LOCKFAIL || status == LDB_STOREFAIL) MessageRowLost();
    return status;
}

}  // namespace

int COTHostHelperFO::StoreOrderRow(OrderRowKind kind, const uint8_t* msg) {
    return TellIfLost(m_pStore->StoreOrderRow(kind, msg));
}

int COTHostHelperFO::StoreTradeRow(TradeRowKind kind, bool auction, const uint8_t* msg) {
    STORED_TRADE traded;
    const int status = TellIfLost(m_pStore->StoreTradeRow(kind, auction, msg, &traded));
    // The totals move only after the row is stored, so a trade that was refused and comes again is
    // not counted for the failed attempt. A zero token or no change in either quantity posts
    // nothing.
    if (status == 0 && traded.lToken != 0 && (traded.dBought != 0 || traded.dSold != 0))
        UpdateTradedQuantities(traded.lToken, traded.dBought, traded.dSold);
    return status;
}

int COTHostHelperFO::StoreSpreadRow(SpreadRowKind kind, const uint8_t* msg) {
    return TellIfLost(m_pStore->StoreSpreadRow(kind, msg));
}

int COTHostHelperFO::CancelAllOutstandingRows(bool spreads, const uint8_t* notice) {
    // The store's status is returned without passing through TellIfLost, so a refusal does not
    // call MessageRowLost from here.
    return m_pStore->CancelAllOutstandingRows(spreads, notice);
}
