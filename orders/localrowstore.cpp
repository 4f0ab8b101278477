// The local order rows of single, auction-book and spread orders, the give-up rows, and the
// outage's cancellation of every outstanding order. Each event adds a row; where it replaces the
// order's latest row, the database's combined stores demote that row and add the new one in one
// transaction, so an order is never left with two latest rows or none.
#include "orders/localrowstore.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/ldb_order_info.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "ldb/storekeys.h"
#include "net/fomessage_fields.h"
#include "net/othosthelper.h"
#include "orders/othosthelperfo.h"
#include "orders/outstandingview.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/widgetwnd.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

// Row kinds.
constexpr int16_t kKindConfirmed = 1;
constexpr int16_t kKindModified = 2;
constexpr int16_t kKindTraded = 3;  // partly traded
constexpr int16_t kKindCancelled = 5;
constexpr int16_t kKindRejected = 6;
constexpr int16_t kKindGiveUpApproved = 17;
constexpr int16_t kKindGiveUpRefused = 18;
// Latest flags: an order's newest row, a superseded row, a trade's newest row.
constexpr int16_t kLatest = 1;
constexpr int16_t kSuperseded = 0;
constexpr int16_t kLatestTrade = 2;
// The side marker of a buy row.
constexpr int32_t kBuyMarker = static_cast<int32_t>(0x80000001u);
constexpr int16_t kBookRegularLot = 1;
// The auction cancellations that close the earlier row as cancelled.
constexpr int16_t kAuctionClosedErrors[] = {16480, 16481};

// Offsets of the responses.
constexpr size_t kOrderUserAt = 168;
constexpr size_t kEntryTimeAt = 152;
constexpr size_t kLastModifiedAt = 160;
constexpr size_t kGiveUpOrderAt = 42;
constexpr size_t kGiveUpFillAt = 50;
constexpr size_t kGiveUpSideAt = 96;
constexpr size_t kGiveUpTimeAt = 100;
constexpr size_t kGiveUpParticipantAt = 107;
constexpr size_t kGiveUpCopy = 122;
constexpr size_t kStatusOrderAt = 40;
constexpr size_t kStatusFillAt = 96;

const CMarketSession& Session() { return gApp.m_MarketSession[CLocalRowStore::kIndex]; }

template <typename Row>
void SetState(Row& row, const char* text) {
    std::memset(row.cActivity, 0, sizeof row.cActivity);
    std::memcpy(row.cActivity, text, std::strlen(text));
}

// The earlier rows are found by {order number, 1, 0, 0}.
ldb_order_key_a LatestKey(double orderNumber) {
    ldb_order_key_a key{};
    key.dOrderNumber = orderNumber;
    key.iLatestStatus = kLatest;
    return key;
}

ldb_spd_order_key LatestSpreadKey(double orderNumber) {
    ldb_spd_order_key key{};
    key.dOrderNumber = orderNumber;
    key.iLatestStatus = kLatest;
    return key;
}

template <typename Row>
void StampSession(Row& row, bool branch, bool user) {
    if (branch) row.iUsrBranchNo = Session().GetShared().nBranchNumber;
    if (user) row.iTraderNum = Session().m_nUserId.Load();
}

template <typename Row>
void MarkSide(Row& row) {
    row.lRejectMark = row.iBuySell == 1 ? kBuyMarker : 0;
}

// The host numbers the messages of each stream, and a message heard again (a download after a
// kill replays what was stored before it) carries the number it had the first time: each row
// keeps the number of the message that made it.
struct HostMessageMark {
    int16_t stream = 0;
    uint64_t sequence = 0;  // 0: the message carries none
};

HostMessageMark MarkOf(const uint8_t* msg) {
    const int digit = static_cast<signed char>(msg[37]) % 10;
    return {static_cast<int16_t>(digit < 0 ? 0 : digit), ReadBE64(msg + 22)};
}

template <typename Row>
void StampMessage(Row& row, HostMessageMark mark) {
    row.lHostSequence = mark.sequence;
    row.iHostStream = mark.stream;
}

// A spread row has room for the sequence's low 32 bits: enough to tell the messages of one order.
void StampMessage(ldb_spd_order_info& row, HostMessageMark mark) {
    row.lHostSequence = static_cast<uint32_t>(mark.sequence);
    row.cHostStream = static_cast<char>(mark.stream);
}

// Two rows of one order that say the same: where a row or the message has no number (a row
// stored before rows kept it), the row its replay would make. Two genuine changes within one
// host second may leave the same terms (100, 101, 100, 101): only their numbers tell them apart.
// Order rows and auction rows share these fields.
template <typename Row>
bool SameState(const Row& a, const Row& b) {
    return a.iOrderTradeStatus == b.iOrderTradeStatus && a.lLastModified == b.lLastModified && a.lPrice == b.lPrice &&
           a.lVolume == b.lVolume && a.lTotalVolRemaining == b.lTotalVolRemaining &&
           a.lDisclosedVol == b.lDisclosedVol && a.lTriggerPrice == b.lTriggerPrice && a.iBookType == b.iBookType &&
           a.iBuySell == b.iBuySell && std::memcmp(a.cActivity, b.cActivity, sizeof a.cActivity) == 0;
}

template <typename Row>
bool SameMessage(const Row& a, const Row& b) {
    if (a.lHostSequence != 0 && b.lHostSequence != 0)
        return a.lHostSequence == b.lHostSequence && a.iHostStream == b.iHostStream;
    return SameState(a, b);
}

// The same for spread rows, whose legs carry the terms.
bool SameMessage(const ldb_spd_order_info& a, const ldb_spd_order_info& b) {
    if (a.lHostSequence != 0 && b.lHostSequence != 0)
        return a.lHostSequence == b.lHostSequence && a.cHostStream == b.cHostStream;
    return a.iOrderTradeStatus == b.iOrderTradeStatus && a.lLastModified == b.lLastModified &&
           a.lSpreadPrice == b.lSpreadPrice && a.iBookType == b.iBookType && a.iOrderType == b.iOrderType &&
           std::memcmp(a.Legs, b.Legs, sizeof a.Legs) == 0 && std::memcmp(a.cActivity, b.cActivity, sizeof a.cActivity) == 0;
}

// A message heard again finds its row in the order's history.
template <typename Row>
bool HeardBefore(const std::vector<Row>& history, const Row& next) {
    return std::any_of(history.begin(), history.end(), [&](const Row& r) { return SameMessage(r, next); });
}

bool ClosesAuctionOrder(int16_t error) {
    for (int16_t closing : kAuctionClosedErrors)
        if (error == closing) return true;
    return false;
}

template <size_t N>
void CopyTrimmed(char (&to)[N], const uint8_t* from, size_t width) {
    std::string text(reinterpret_cast<const char*>(from), strnlen(reinterpret_cast<const char*>(from), width));
    CUtility::TrimRightString(text);
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

// A zero-terminated text into a zeroed field, cut to fit.
template <size_t N>
void PutText(char (&to)[N], const char* from) {
    std::memcpy(to, from, strnlen(from, N - 1));
}

ldb_contract_key ContractKey(const char* instrument, const char* symbol, const char* series, int32_t expiry,
                             int32_t strike, const char* option, int16_t level) {
    ldb_contract_key key{};
    PutText(key.cInstrumentName, instrument);
    PutText(key.cSymbol, symbol);
    PutText(key.cSeries, series);
    key.lExpiryDate = expiry;
    key.lStrikePrice = strike;
    PutText(key.cOptionType, option);
    key.iCALevel = level;
    return key;
}

int32_t TokenOf(const ldb_contract_key& key) {
    CRazeVuroDB* db = CLocalRowStore::Database();
    int32_t token = 0;
    if (db == nullptr || db->GetSecurityToken(key, &token) != 0) return 0;
    return token;
}

// A spread leg's token; a futures leg has no option type of its own and is looked up with "XX".
int32_t LegToken(const ldb_spd_order_info& row, int leg) {
    const SPD_LEG l = GetSpreadLeg(row, leg);
    const char* option = l.cOptionType[0] != '\0' ? l.cOptionType : "XX";
    return TokenOf(ContractKey(l.cInstrumentName, l.cSymbol, "XX", l.lExpiryDate, l.lStrikePrice, option, l.iCALevel));
}

// What the outstanding-order windows want to hear of, read once on their own thread at the start
// of an outage; each cancelled row is then posted by handle.
struct OutstandingListeners {
    HWND list = nullptr;          // type 65, once it has loaded its list
    HWND inquiry = nullptr;       // type 28, shown with its results
    int32_t inquiryFilter = 0;    // 0: every contract
    HWND spreads = nullptr;       // type 31, shown
    std::vector<int32_t> spreadLegs;

    static OutstandingListeners Take() {
        OutstandingListeners out;
        auto first = [](int type) {
            WINDOW_SNAPSHOT windows[kMaxWindowSlots];
            return gApp.SnapshotWindows(type, windows, kMaxWindowSlots) > 0 ? windows[0].hWnd : nullptr;
        };
        const HWND list = first(WT_OUTSTANDING_ORDERS_LIST);
        const HWND inquiry = first(WT_OUTSTANDING_ORDERS_INQUIRY);
        const HWND spreads = first(WT_SPREAD_OUTSTANDING_DETAILS);
        if (list == nullptr && inquiry == nullptr && spreads == nullptr) return out;
        platform::RunOnGuiThread([&] {
            if (list != nullptr && gApp.m_bOutstandingListReady != 0) out.list = list;
            auto view = [](HWND window, CWidgetWnd** shown) -> IOutstandingOrdersView* {
                *shown = window != nullptr ? dynamic_cast<CWidgetWnd*>(platform::FromHandle(window)) : nullptr;
                if (*shown == nullptr || !(*shown)->IsWindowVisible()) return nullptr;
                return dynamic_cast<IOutstandingOrdersView*>(*shown);
            };
            CWidgetWnd* shown = nullptr;
            if (IOutstandingOrdersView* v = view(inquiry, &shown); v != nullptr && v->GetViewState() == kOutstandingViewResults) {
                out.inquiry = inquiry;
                out.inquiryFilter = v->GetFilterToken();
            }
            if (IOutstandingOrdersView* v = view(spreads, &shown); v != nullptr) {
                out.spreads = spreads;
                out.spreadLegs = v->GetLegTokens();
            }
        });
        return out;
    }

    static void Post(HWND window, WORD lowWord, double orderNumber) {
        gApp.m_Utility.PostToWindow(window, WM_ORDER_ROW_CHANGED, lowWord, &orderNumber, sizeof orderNumber);
    }
    void TellOrder(double orderNumber, int32_t token) const {
        if (list != nullptr) Post(list, 0, orderNumber);
        if (inquiry != nullptr && (inquiryFilter == 0 || inquiryFilter == token)) Post(inquiry, 0, orderNumber);
    }
    void TellSpread(const ldb_spd_order_info& row, WORD code) const {
        if (list != nullptr) Post(list, 0, row.dOrderNumber);
        if (spreads != nullptr && spreadLegs.size() >= 2 && spreadLegs[0] == LegToken(row, 0) &&
            spreadLegs[1] == LegToken(row, 1))
            Post(spreads, code, row.dOrderNumber);
    }
};

}  // namespace

// ---- shared ----

CRazeVuroDB* CLocalRowStore::Database() { return gApp.m_pDB; }

bool CLocalRowStore::StoresOrderOf(const uint8_t* msg) {
    const int16_t category = Session().m_nUserCategory;
    return WireI32(msg, kOrderUserAt) == Session().m_nUserId.Load() || category == 3 || category == 4;
}

int32_t CLocalRowStore::ContractToken(const ldb_order_info& row) { return COTHostHelperFO::TradedToken(row); }

// ---- single and auction-book orders ----

int CLocalRowStore::StoreOrderRow(OrderRowKind kind, const uint8_t* msg) {
    CRazeVuroDB* db = Database();
    if (db == nullptr || msg == nullptr) return kRowNotStored;
    return kind >= OrderRowKind::AuctionBlank ? StoreAuctionRow(kind, msg, *db) : StoreRegularRow(kind, msg, *db);
}

int CLocalRowStore::StoreRegularRow(OrderRowKind kind, const uint8_t* msg, CRazeVuroDB& db) {
    ldb_order_info row{};
    if (!CUtility::FillContractFromWire(msg, kHostMessageBuffer, &row, kIndex)) return kRowNotStored;
    const HostMessageMark mark = MarkOf(msg);
    StampMessage(row, mark);
    const double number = row.dOrderNumber;
    // Rows that must follow an earlier row of the order: it is read first, and without it nothing
    // is stored.
    ldb_order_info earlier{};
    auto readEarlier = [&] { return db.ReadOrderTradeIndexA(LatestKey(number), &earlier, kIndex); };
    // A message heard again finds its row in the order's history and stores nothing more.
    std::vector<ldb_order_info> history;
    if (const int read = db.ReadOrderHistory(number, history, kIndex); read != LDB_OK && read != LDB_ABSENT) return read;
    auto heardBefore = [&](const ldb_order_info& next) { return HeardBefore(history, next); };
    switch (kind) {
    case OrderRowKind::Confirmed:
        // A confirmation of an order already held is a replay: its later rows stand.
        if (!history.empty()) return LDB_OK;
        row.iOrderTradeStatus = kKindConfirmed;
        row.iLatestStatus = kLatest;
        SetState(row, "  ");
        StampSession(row, true, false);
        return db.AddOrderTradeRecord(&row, kIndex);
    case OrderRowKind::Modified:
        if (!StoresOrderOf(msg)) return kRowNotStored;
        row.iOrderTradeStatus = kKindModified;
        row.iLatestStatus = kLatest;
        SetState(row, "OM");
        StampSession(row, true, true);
        if (heardBefore(row)) return LDB_OK;
        return db.RecordNewOrderState(&row, kIndex);
    case OrderRowKind::Cancelled:
    case OrderRowKind::SystemCancelled:
        if (kind == OrderRowKind::Cancelled && !StoresOrderOf(msg)) return kRowNotStored;
        row.iOrderTradeStatus = kKindCancelled;
        row.iLatestStatus = kLatest;
        SetState(row, "OC");
        StampSession(row, true, false);
        if (heardBefore(row)) return LDB_OK;
        return db.RecordNewOrderState(&row, kIndex);
    case OrderRowKind::CancelRejected:
    case OrderRowKind::Rejected: {
        if (!StoresOrderOf(msg)) return kRowNotStored;
        if (const int read = readEarlier(); read != LDB_OK) return read;
        // A refusal leaves the order as it was: its row is added beside the latest one.
        row.iOrderTradeStatus = kKindRejected;
        StampSession(row, kind == OrderRowKind::Rejected, true);
        if (heardBefore(row)) return LDB_OK;
        return db.AddOrderTradeRecord(&row, kIndex);
    }
    case OrderRowKind::QuickCancel:
        // The store demotes an entered or traded earlier row (to kind 6 for the error that closes
        // the order) and adds this one in one transaction. It leaves a row of another kind (a
        // modification's) the latest: that one is superseded as any other, so that the order
        // keeps one latest row.
        row.iOrderTradeStatus = kKindRejected;
        row.iLatestStatus = kLatest;
        if (heardBefore(row)) return LDB_OK;
        if (readEarlier() == LDB_OK && earlier.iOrderTradeStatus != kKindConfirmed && earlier.iOrderTradeStatus != kKindTraded)
            return db.RecordNewOrderState(&row, kIndex);
        return db.AddTradeRecordUpdatingOrder(&row, number, kLatest, 0, 0, 0, HostI16(msg, 12), kIndex);
    case OrderRowKind::RejectedRequest:
    case OrderRowKind::SentToRegularLot: {
        // Both copy the earlier row; an order held nowhere locally has nothing to copy.
        if (const int read = readEarlier(); read != LDB_OK) return read;
        ldb_order_info next = earlier;
        next.iLatestStatus = kLatest;
        StampMessage(next, mark);
        if (kind == OrderRowKind::RejectedRequest) {
            next.iOrderTradeStatus = kKindRejected;
            MarkSide(next);
        } else {
            next.iBookType = kBookRegularLot;
            next.lEntryDateTime = WireI32(msg, kEntryTimeAt);
            next.lFirstEntryTime = WireI32(msg, kEntryTimeAt);
            next.lLastModified = WireI32(msg, kLastModifiedAt);
        }
        // The copy may say what the row it copies says: without the message's number, only an
        // earlier copy (now superseded, or leaving its own source superseded) shows a replay.
        if (std::any_of(history.begin(), history.end(), [&](const ldb_order_info& r) {
                if (r.lHostSequence != 0 && next.lHostSequence != 0) return SameMessage(r, next);
                return r.iLatestStatus != kLatest && SameState(r, next);
            }))
            return LDB_OK;
        return db.RecordNewOrderState(&next, kIndex);
    }
    default:
        return kRowNotStored;
    }
}

int CLocalRowStore::StoreAuctionRow(OrderRowKind kind, const uint8_t* msg, CRazeVuroDB& db) {
    ldb_auction_order_info row{};
    if (CUtility::FillGsContractFromWire(msg, kHostMessageBuffer, &row, kIndex) < 0) return kRowNotStored;
    StampMessage(row, MarkOf(msg));
    const double number = row.dOrderNumber;
    const int16_t error = HostI16(msg, 12);
    // As the regular rows: a message heard again adds nothing.
    std::vector<ldb_auction_order_info> history;
    if (const int read = db.ReadAuctionOrderHistory(number, history, kIndex); read != LDB_OK && read != LDB_ABSENT)
        return read;
    switch (kind) {
    case OrderRowKind::AuctionBlank:
        if (!history.empty()) return LDB_OK;
        row.iOrderTradeStatus = kKindConfirmed;
        row.iLatestStatus = kLatest;
        SetState(row, "  ");
        StampSession(row, true, true);
        return db.AddAuctionOrderTradeRecord(&row, kIndex);
    case OrderRowKind::AuctionCancelled:
    case OrderRowKind::AuctionSystemCancelled:
        if (kind == OrderRowKind::AuctionCancelled && !StoresOrderOf(msg)) return kRowNotStored;
        row.iOrderTradeStatus = kKindCancelled;
        row.iLatestStatus = kLatest;
        SetState(row, "OC");
        StampSession(row, true, kind == OrderRowKind::AuctionCancelled);
        if (HeardBefore(history, row)) return LDB_OK;
        return db.RecordNewAuctionOrderState(&row, kIndex);
    case OrderRowKind::AuctionCancelRejected: {
        if (!StoresOrderOf(msg)) return kRowNotStored;
        ldb_auction_order_info earlier{};
        if (const int read = db.ReadAuctionOrderTradeIndexA(LatestKey(number), &earlier, kIndex); read != LDB_OK)
            return read;
        row.iOrderTradeStatus = kKindRejected;
        StampSession(row, false, true);
        if (HeardBefore(history, row)) return LDB_OK;
        return db.AddAuctionOrderTradeRecord(&row, kIndex);
    }
    case OrderRowKind::Auction2231:
        row.iOrderTradeStatus = kKindRejected;
        row.iLatestStatus = kLatest;
        StampSession(row, false, true);
        if (HeardBefore(history, row)) return LDB_OK;
        return db.AddAuctionTradeRecordUpdatingOrder(&row, number, kLatest, 0, 0, 0, error, kIndex);
    case OrderRowKind::Auction2077:
    case OrderRowKind::Auction2078: {
        if (!StoresOrderOf(msg)) return kRowNotStored;
        // What becomes of the earlier row: the errors that close the auction order leave it
        // cancelled with nothing left; any other only supersedes it. The earlier row stays the
        // latest only where the new row is not (2078): an order never has two latest rows.
        const bool closed = ClosesAuctionOrder(error);
        ldb_auction_order_info source{};
        source.iLatestStatus = closed && kind == OrderRowKind::Auction2078 ? kLatest : kSuperseded;
        if (closed) source.iOrderTradeStatus = kKindCancelled;
        if (kind == OrderRowKind::Auction2077) {
            row.iOrderTradeStatus = kKindCancelled;
            row.iLatestStatus = kLatest;
        } else {
            row.iOrderTradeStatus = closed ? kKindCancelled : kKindRejected;
        }
        MarkSide(row);
        if (HeardBefore(history, row)) return LDB_OK;
        return kind == OrderRowKind::Auction2077
                   ? db.UpdateAuctionOrderAndAddTrade(&row, &source, number, kLatest, 0, 0, 0, closed, kIndex)
                   : db.UpdateAuctionOrderAndAddTradeB(&row, &source, number, kLatest, 0, 0, 0, closed, kIndex);
    }
    default:
        return kRowNotStored;
    }
}

// ---- spread and combination orders ----

int CLocalRowStore::StoreSpreadRow(SpreadRowKind kind, const uint8_t* msg) {
    CRazeVuroDB* db = Database();
    if (db == nullptr || msg == nullptr) return kRowNotStored;
    ldb_spd_order_info row{};
    m_Helper.ConvertSpreadOrderRecord(msg, &row);
    StampMessage(row, MarkOf(msg));
    ldb_spd_order_info earlier{};
    const ldb_spd_order_key key = LatestSpreadKey(row.dOrderNumber);
    // As the regular rows: a message heard again adds nothing.
    std::vector<ldb_spd_order_info> history;
    if (const int read = db->ReadSpreadOrderHistory(row.dOrderNumber, history, kIndex); read != LDB_OK && read != LDB_ABSENT)
        return read;
    switch (kind) {
    case SpreadRowKind::Confirmed:
        if (!history.empty()) return LDB_OK;
        row.iOrderTradeStatus = kKindConfirmed;
        row.iLatestStatus = kLatest;
        SetState(row, "  ");
        return db->AddSpdOrderTradeRecord(&row, kIndex);
    case SpreadRowKind::Modified:
        row.iOrderTradeStatus = kKindModified;
        row.iLatestStatus = kLatest;
        if (HeardBefore(history, row)) return LDB_OK;
        return db->RecordNewSpreadOrderState(&row, kIndex);
    case SpreadRowKind::Cancelled:
    case SpreadRowKind::SystemCancelled:
        row.iOrderTradeStatus = kKindCancelled;
        row.iLatestStatus = kLatest;
        SetState(row, "OC");
        if (kind == SpreadRowKind::SystemCancelled) row.iOrderType = 1;  // 9004 is a spread's
        if (HeardBefore(history, row)) return LDB_OK;
        return db->RecordNewSpreadOrderState(&row, kIndex);
    case SpreadRowKind::Rejected:
        // A refused entry supersedes the order's row only where one was confirmed.
        row.iOrderTradeStatus = kKindRejected;
        row.iLatestStatus = kLatest;
        if (HeardBefore(history, row)) return LDB_OK;
        if (db->ReadSpdOrderTradeIndexA(&key, &earlier, kIndex) == LDB_OK && earlier.iOrderTradeStatus == kKindConfirmed)
            return db->RecordNewSpreadOrderState(&row, kIndex);
        return db->AddSpdOrderTradeRecord(&row, kIndex);
    case SpreadRowKind::ModRejected:
        if (const int read = db->ReadSpdOrderTradeIndexA(&key, &earlier, kIndex); read != LDB_OK) return read;
        row.iOrderTradeStatus = kKindRejected;
        row.iLatestStatus = kSuperseded;
        if (HeardBefore(history, row)) return LDB_OK;
        return db->AddSpdOrderTradeRecord(&row, kIndex);
    }
    return kRowNotStored;
}

// ---- give-ups ----

int CLocalRowStore::UpdateGiveUpRows(GiveUpRowKind kind, const uint8_t* msg) {
    CRazeVuroDB* db = Database();
    if (db == nullptr || msg == nullptr) return kRowNotStored;
    const int16_t code = HostI16(msg, 10);
    switch (kind) {
    case GiveUpRowKind::RowA:
    case GiveUpRowKind::RowB:
        if (code == 4506 || code == 4507) return UpdateGiveUpTradeRows(kind == GiveUpRowKind::RowA, msg, *db);
        if (code != 4502 && code != 4505) return kRowNotStored;
        [[fallthrough]];
    case GiveUpRowKind::Prices: {
        // The pending give-up row of the trade, refilled from the answer, or (a price update)
        // released for another claim.
        ldb_gvup_key key{};
        key.dOrderNumber = WireDouble(msg, kGiveUpOrderAt);
        key.lFillNumber = WireI32(msg, kGiveUpFillAt);
        key.cFlag = 'N';
        ldb_gvup_info row{};
        if (const int read = db->ReadGiveUpInfo(kIndex, key, &row); read != LDB_OK) return read;
        if (kind == GiveUpRowKind::Prices) {
            if (row.cTakenFlag == 1) row.cTakenFlag = 0;
        } else {
            m_Helper.ConvertGiveUpRecord(msg, &row);
        }
        CUtility::ClearPriceForMarketTypeC(row.iCode, &row.lFillPrice);
        return db->RewriteGiveUpInfoLDB(kIndex, key, &row);
    }
    case GiveUpRowKind::For4508: {
        ldb_gvup_info row{};
        m_Helper.ConvertGiveUpStatusRecord(msg, &row);
        CUtility::ClearPriceForMarketTypeC(row.iCode, &row.lFillPrice);
        return db->AddGiveUpInfoLDB(kIndex, &row);
    }
    case GiveUpRowKind::For4509: {
        ldb_gvup_key key{};
        key.dOrderNumber = WireDouble(msg, kStatusOrderAt);
        key.lFillNumber = WireI32(msg, kStatusFillAt);
        key.cFlag = 'N';
        ldb_gvup_info row{};
        if (const int read = db->ReadGiveUpInfo(kIndex, key, &row); read != LDB_OK) return read;
        m_Helper.ConvertGiveUpStatusRecord(msg, &row);
        CUtility::ClearPriceForMarketTypeC(row.iCode, &row.lFillPrice);
        return db->RewriteGiveUpInfoLDB(kIndex, key, &row);
    }
    }
    return kRowNotStored;
}

// 4506 (given up: kind 17, 'A') and 4507 (refused: kind 18, 'R') supersede the trade's row of that
// side and add the new one. The earlier row is demoted first; when the new row cannot be added,
// it is put back, so that the trade keeps exactly one latest row.
int CLocalRowStore::UpdateGiveUpTradeRows(bool auction, const uint8_t* msg, CRazeVuroDB& db) {
    uint8_t copy[kGiveUpCopy] = {};
    std::memcpy(copy, msg, kGiveUpCopy);
    char participant[13] = {};
    CopyTrimmed(participant, copy + kGiveUpParticipantAt, 12);
    const bool givenUp = HostI16(msg, 10) == 4506;

    ldb_order_key_l key{};
    key.lFillNumber = WireI32(copy, kGiveUpFillAt);
    key.iLatestStatus = kLatestTrade;
    key.iBuySell = WireI16(copy, kGiveUpSideAt);
    const int16_t outcome = givenUp ? kKindGiveUpApproved : kKindGiveUpRefused;
    const int32_t heardAt = WireI32(copy, kGiveUpTimeAt);
    auto apply = [&](auto& row, auto read, auto rewrite, auto add, auto restore, auto history) -> int {
        if ((db.*read)(kIndex, key, &row) != 0) return LDB_ABSENT;
        // A replayed outcome (a download after a kill) finds its row among the fill's: no new row.
        std::vector<std::remove_reference_t<decltype(row)>> rows;
        if (const int heard = (db.*history)(row.dOrderNumber, rows, kIndex); heard != LDB_OK && heard != LDB_ABSENT)
            return heard;
        for (const auto& r : rows)
            if (r.lFillNumber == row.lFillNumber && r.iBuySell == row.iBuySell && r.iOrderTradeStatus == outcome &&
                r.lLastModified == heardAt)
                return LDB_OK;
        auto earlier = row;
        earlier.iLatestStatus = kSuperseded;
        if (const int rewritten = (db.*rewrite)(kIndex, key, &earlier); rewritten != LDB_OK) return rewritten;
        auto next = row;
        next.iOrderTradeStatus = outcome;
        next.iLatestStatus = kLatestTrade;
        next.cExtraFlag = givenUp ? 'A' : 'R';
        next.lLastModified = heardAt;
        std::memset(next.cParticipant, 0, sizeof next.cParticipant);
        std::memcpy(next.cParticipant, participant, sizeof next.cParticipant - 1);
        const int added = (db.*add)(kIndex, 0, 0, &next);
        if (added == LDB_OK) return LDB_OK;
        ldb_order_key_a demoted{};
        demoted.dOrderNumber = row.dOrderNumber;
        demoted.iLatestStatus = kSuperseded;
        demoted.lActivityTime = row.lActivityTime;
        demoted.lFillNumber = row.lFillNumber;
        restore(demoted, row);
        return added != 0 ? added : kRowNotStored;
    };
    if (auction) {
        ldb_auction_order_info row{};
        return apply(row, &CRazeVuroDB::ReadAuctionOrderTradeIndexL, &CRazeVuroDB::RewriteAuctionOrderInfoLDB,
                     &CRazeVuroDB::AddAuctionOrderInfoLDB,
                     [&](const ldb_order_key_a& k, const ldb_auction_order_info& r) { db.RewriteAuctionOrdTrdLDB(&k, &r, kIndex); },
                     &CRazeVuroDB::ReadAuctionOrderHistory);
    }
    ldb_order_info row{};
    return apply(row, &CRazeVuroDB::ReadOrderTradeIndexL, &CRazeVuroDB::RewriteOrderInfoLDB, &CRazeVuroDB::AddOrderInfoLDB,
                 [&](const ldb_order_key_a& k, const ldb_order_info& r) { db.RewriteOrdTrdLDB(k, &r, kIndex); },
                 &CRazeVuroDB::ReadOrderHistory);
}

// ---- the outage ----

int CLocalRowStore::CancelAllOutstandingRows(bool spreads, const uint8_t* notice) {
    CRazeVuroDB* db = Database();
    if (db == nullptr || notice == nullptr) return kRowNotStored;
    return spreads ? CancelOutstandingSpreadRows(notice, *db) : CancelOutstandingOrderRows(notice, *db);
}

namespace {

// Every outstanding order gets a cancelled row dated with the notice's log time, all of them in
// one transaction: one commit however many orders were open, and the host's messages behind the
// notice wait for no more than that. A row that cannot be stored takes the whole reset back
// (logged); the windows hear of the rows once they are committed.
template <typename Row, typename List, typename Read, typename Store, typename Tell>
int CancelOutstanding(CRazeVuroDB& db, const uint8_t* notice, const char* what, List list, Read read, Store store,
                      Tell tell) {
    auto fail = [&](const char* why) {
        CUtility::LogApplicationError(std::string("The outstanding ") + what + " rows could not be " + why +
                                      " at the outage: none marked cancelled");
        return kRowNotStored;
    };
    std::vector<double> numbers;
    if (const int listed = list(numbers); listed != LDB_OK && listed != LDB_ABSENT) return fail("read");
    if (numbers.empty()) return LDB_OK;
    // Asked before the batch: the windows' thread may be waiting for the database meanwhile.
    const OutstandingListeners listeners = OutstandingListeners::Take();
    if (db.BeginWriteBatch(CLocalRowStore::kIndex) != LDB_OK) return fail("locked");
    std::vector<Row> cancelled;
    for (double number : numbers) {
        Row row{};
        // An order whose latest row is gone since the list was read has nothing to cancel.
        if (read(number, &row) != LDB_OK) continue;
        row.iOrderTradeStatus = kKindCancelled;
        row.iLatestStatus = kLatest;
        SetState(row, "OC");
        row.lLastModified = HostI32(notice, 4);
        if (store(row) != LDB_OK) break;  // the batch is taken back at its end
        cancelled.push_back(row);
    }
    if (db.EndWriteBatch(CLocalRowStore::kIndex) != LDB_OK) return fail("stored");
    for (const Row& row : cancelled) tell(listeners, row);
    return LDB_OK;
}

}  // namespace

int CLocalRowStore::CancelOutstandingOrderRows(const uint8_t* notice, CRazeVuroDB& db) {
    return CancelOutstanding<ldb_order_info>(
        db, notice, "order",
        [&](std::vector<double>& numbers) {
            const ldb_order_key_a from{};
            LdbOrderList open;
            const int read = db.ReadOrderTradeIndexForRTO(&from, open, kIndex);
            for (const auto& listed : open) numbers.push_back(listed->dOrderNumber);
            return read;
        },
        [&](double number, ldb_order_info* row) { return db.ReadOrderTradeIndexA(LatestKey(number), row, kIndex); },
        [&](const ldb_order_info& row) { return db.RecordNewOrderState(&row, kIndex); },
        [](const OutstandingListeners& listeners, const ldb_order_info& row) {
            listeners.TellOrder(row.dOrderNumber, ContractToken(row));
        });
}

int CLocalRowStore::CancelOutstandingSpreadRows(const uint8_t* notice, CRazeVuroDB& db) {
    const WORD code = static_cast<WORD>(HostI16(notice, 10));
    return CancelOutstanding<ldb_spd_order_info>(
        db, notice, "spread",
        [&](std::vector<double>& numbers) {
            const ldb_spd_order_key from{};
            LdbSpreadOrderList open;
            const int read = db.ReadSpdOrderTradeIndexForRTO(&from, open, kIndex);
            for (const auto& listed : open) numbers.push_back(listed->dOrderNumber);
            return read;
        },
        [&](double number, ldb_spd_order_info* row) {
            const ldb_spd_order_key key = LatestSpreadKey(number);
            return db.ReadSpdOrderTradeIndexA(&key, row, kIndex);
        },
        [&](const ldb_spd_order_info& row) { return db.RecordNewSpreadOrderState(&row, kIndex); },
        [code](const OutstandingListeners& listeners, const ldb_spd_order_info& row) { listeners.TellSpread(row, code); });
}
