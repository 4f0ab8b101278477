// Bulk listings of the order and trade rows (10008) and auction rows (10022): the order and
// trade logs, trades of a contract, latest trades, order and fill numbers, the previous-trades
// and activity pages, the order-state test and the order numbers of an account.
#include <cctype>
#include <cstring>
#include <string>

#include "ldb/rdmdb.h"
#include "ldb/readlock.h"
#include "session/appsession.h"

namespace {
// Order and auction rows have their own key numbers for the same purpose. A record type and the
// key field used with it must come from the same set, as the callers of the shared templates below
// take care to do.
constexpr int kOrderType = ldbrec::kOrder;
constexpr int kAuctionType = ldbrec::kAuctionOrder;
constexpr int kKeyOrderNumber = 8065;
constexpr int kKeyAuctionNumber = 22063;
constexpr int kKeyActivity = 8066;
constexpr int kKeyPrevTrade = 8067;
constexpr int kKeyAuctionPrevTrade = 22065;
constexpr int kKeyContract = 8068;
constexpr int kKeyStopLoss = 8069;
constexpr int kKeyFill = 8070;
constexpr int kKeyAuctionFill = 22068;
constexpr int kKeyKind = 8073;
constexpr int kKeyAccount = 8074;
constexpr int kKeyLatestTrade = 8076;
constexpr int kKeySpreadNumber = 10089;

// The statuses that the trade listings count as a trade. The listings by account use the wider
// test below, which also admits 17.
bool IsTradeStatus(int16_t status) { return status == 11 || status == 12 || status == 18; }
bool IsAccountTradeStatus(int16_t status) { return IsTradeStatus(status) || status == 17; }

std::string Trimmed(const char* text, size_t size) {
    // strnlen keeps the read inside a fixed field that is full and so has no terminator.
    std::string s(text, strnlen(text, size));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool TextEquals(const char* a, size_t na, const char* b, size_t nb) {
    // Comparison stops at the terminator or at the field size, so leftover bytes behind a
    // terminator do not make equal texts differ. Trailing blanks do count.
    return std::string(a, strnlen(a, na)) == std::string(b, strnlen(b, nb));
}

bool TextEqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast matters: tolower is undefined for negative values, which a plain char above 127
        // can have.
        const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb)) return false;
    }
    return true;
}

// Walks a key from a first read on, handing each row to fn until fn answers false.
template <typename Db, typename Row, typename Fn>
void WalkFrom(Db& app, DB_CONTEXT* ctx, int field, int16_t flag, Row& row, Fn fn) {
    // flag is the result of the caller's first read, so a failed find means that fn is never
    // called. Each read overwrites row, so fn must copy what it wants to keep. Any non-zero flag
    // ends the walk, and callers are not told whether it was the end of the key or an error.
    for (; flag == 0; flag = app.ReadNextKey(ctx->number, field, &row, ctx))
        if (!fn(row)) break;
}
}  // namespace

int CRDMDB::GetDisplayRecordsForOutOrdVList(std::vector<ldb_order_info>& rows) {
    m_AppDb.TraceCall("GetDisplayRecordsForOutOrdVList");
    DB_CONTEXT* ctx = GetDBContext(1);
    // A refused lock is a failure, whatever the release of the lock not taken answers.
    if (m_AppDb.LockRecordType(kOrderType, ctx->number, "r", ctx) != 0) return 1;
    // The search starts at the first row with status 1 or the next one above it. The key is
    // ordered by this status, so the first row with another value ends the walk.
    const int16_t kind = 1;
    ldb_order_info row{};
    WalkFrom(m_AppDb, ctx, kKeyKind, m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyKind, &kind, &row, ctx), row,
             [&](const ldb_order_info& r) {
                 if (r.iLatestStatus != 1) return false;
                 // Rows in trade status 4, 5 or 6 are left out but do not end the walk, since
                 // further rows of the same kind may follow.
                 if (r.iOrderTradeStatus != 4 && r.iOrderTradeStatus != 5 && r.iOrderTradeStatus != 6)
                     rows.push_back(r);
                 return true;
             });
    // The result is that of the release, so 0 means the listing ran, even when it added no row.
    return m_AppDb.FreeRecordType(kOrderType, ctx->number, ctx);
}

int CRDMDB::GetDisplayRecordsForPrvTrdVList(std::vector<ldb_order_info>& rows) {
    m_AppDb.TraceCall("GetDisplayRecordsForPrvTrdVList");
    const std::string member = GetAppSession().m_MarketSession[1].m_strMember;
    // At most five characters of the session's member are used, trimmed like the broker id of each
    // row, so padding on either side does not matter.
    const std::string broker = Trimmed(member.c_str(), 5);
    DB_CONTEXT* ctx = GetDBContext(1);
    // A refused lock is a failure, whatever the release of the lock not taken answers.
    if (m_AppDb.LockRecordType(kOrderType, ctx->number, "r", ctx) != 0) return 1;
    const int16_t kind = 2;
    ldb_order_info row{};
    WalkFrom(m_AppDb, ctx, kKeyKind, m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyKind, &kind, &row, ctx), row,
             [&](const ldb_order_info& r) {
                 if (r.iLatestStatus != 2) return false;
                 // Status 13 is left out, and so are the trades of other brokers. Both are skipped
                 // without ending the walk over the rows of status 2.
                 if (r.iOrderTradeStatus != 13 && Trimmed(r.cBrokerId, sizeof r.cBrokerId) == broker) rows.push_back(r);
                 return true;
             });
    return m_AppDb.FreeRecordType(kOrderType, ctx->number, ctx);
}

int CRDMDB::GetAllTradesData(std::vector<ldb_order_info>& rows) {
    m_AppDb.TraceCall("GetAllTradesData");
    DB_CONTEXT* ctx = GetDBContext(1);
    const int16_t lockFlag = m_AppDb.LockRecordType(kOrderType, ctx->number, "r", ctx);
    if (lockFlag != 0) return lockFlag;
    ldb_order_info row{};
    // This is a scan over all order records without a key, so the trades come in record order, not
    // sorted by time or number.
    for (int16_t flag = m_AppDb.ReadFirstRecord(kOrderType, ctx->number, &row, ctx); flag == 0;
         flag = m_AppDb.ReadNextRecord(ctx->number, &row, ctx)) {
        if (row.iLatestStatus != 2 || !IsTradeStatus(row.iOrderTradeStatus)) continue;
        // The change below is made on a copy, which leaves the read buffer and the database as
        // they are.
        ldb_order_info copy = row;
        if (copy.cExtraFlag == 'P' || copy.cExtraFlag == 'R') {
            // For flags P and R the participant is replaced by the broker id. Clearing the field
            // first keeps the tail of a longer participant from showing behind a shorter broker
            // id.
            std::memset(copy.cParticipant, 0, sizeof copy.cParticipant);
            std::memcpy(copy.cParticipant, copy.cBrokerId, sizeof copy.cBrokerId);
        }
        rows.push_back(copy);
    }
    return m_AppDb.FreeRecordType(kOrderType, ctx->number, ctx);
}

int CRDMDB::GetAllLatestTrdes(ldb_order_key_latest_trade start, std::vector<ldb_order_info>& rows, int16_t index) {
    m_AppDb.TraceCall("GetAllLatestTrdes");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kOrderType);
    if (!lock.Granted()) return LDB_ABSENT;
    bool any = false;
    ldb_order_info row{};
    // The walk begins at the start key, or at the next one after it, and runs to the end of the
    // key. Rows with another latest status are skipped and do not stop it.
    WalkFrom(m_AppDb, ctx, kKeyLatestTrade,
             m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyLatestTrade, &start, &row, ctx), row,
             [&](const ldb_order_info& r) {
                 const int16_t s = r.iOrderTradeStatus;
                 // Statuses 13 to 16 are left out. any records whether this call added a row,
                 // which the size of rows alone would not tell if the caller passed a filled list.
                 if (r.iLatestStatus == 2 && s != 13 && s != 14 && s != 15 && s != 16) {
                     rows.push_back(r);
                     any = true;
                 }
                 return true;
             });
    return any ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::GetAllTradesOfContract(const ldb_order_key_g* key, std::vector<ldb_order_info>& rows) {
    m_AppDb.TraceCall("GetAllTradesOfContract");
    if (key == nullptr) return LDB_ABSENT;
    // The key is built field by field in a zeroed struct, so no undefined filler bytes from the
    // caller's key reach the search.
    ldb_order_key_g k{};
    std::memcpy(k.cInstrumentName, key->cInstrumentName, sizeof k.cInstrumentName);
    std::memcpy(k.cSymbol, key->cSymbol, sizeof k.cSymbol);
    std::memcpy(k.cSeries, key->cSeries, sizeof k.cSeries);
    k.lExpiryDate = key->lExpiryDate;
    k.lStrikePrice = key->lStrikePrice;
    std::memcpy(k.cOptionType, key->cOptionType, sizeof k.cOptionType);
    k.iCALevel = key->iCALevel;
    k.iMarketType = key->iMarketType;
    k.iLatestStatus = key->iLatestStatus;
    DB_CONTEXT* ctx = GetDBContext(1);
    const int16_t lockFlag = m_AppDb.LockRecordType(kOrderType, ctx->number, "r", ctx);
    if (lockFlag != 0) return lockFlag;
    ldb_order_info row{};
    int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyContract, &k, &row, ctx);
    bool first = true;
    // Only a request for latest status 2 in market type 1 lists all rows of the contract. For
    // others just the first row found is considered: with status 1, say, the loop ends at the
    // second row.
    const bool goOn = k.iLatestStatus == 2 && k.iMarketType == 1;
    for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, kKeyContract, &row, ctx)) {
        // The first row came from an exact key search and needs no comparison. Later rows come in
        // key order, so the first one with a different contract ends the list.
        if (!first) {
            const bool same = TextEquals(row.cInstrumentName, 7, k.cInstrumentName, 7) &&
                              TextEquals(row.cSymbol, 11, k.cSymbol, 11) && TextEquals(row.cSeries, 3, k.cSeries, 3) &&
                              TextEquals(row.cOptionType, 3, k.cOptionType, 3) &&
                              row.lStrikePrice == k.lStrikePrice && row.lExpiryDate == k.lExpiryDate;
            if (!same || !goOn) break;
        }
        first = false;
        if (IsTradeStatus(row.iOrderTradeStatus)) rows.push_back(row);
    }
    return m_AppDb.FreeRecordType(kOrderType, ctx->number, ctx);
}

int CRDMDB::GetAllRowsFromFillNo(const ldb_order_key_fill* key, std::vector<ldb_order_info>& rows, int16_t index) {
    m_AppDb.TraceCall("GetAllRowsFromFillNo");
    // Only index 0 is served. Any other index is handed back as the result, before the key is
    // looked at and with rows untouched.
    if (index != 0) return index;
    if (key == nullptr) return LDB_ABSENT;
    ldb_order_key_fill k{};
    k.lFillNumber = key->lFillNumber;
    k.iLatestStatus = key->iLatestStatus;
    k.lActivityTime = key->lActivityTime;
    DB_CONTEXT* ctx = GetDBContext(0);
    CReadLock lock(m_AppDb, ctx, kOrderType);
    if (!lock.Granted()) return LDB_ABSENT;
    // The list may already hold rows, so success is judged by growth and not by whether it is
    // empty.
    const size_t before = rows.size();
    ldb_order_info row{};
    // There is no upper bound: the key gives the place to start, and every row from there to the
    // end of the fill key is added, those of later fill numbers included.
    WalkFrom(m_AppDb, ctx, kKeyFill, m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyFill, &k, &row, ctx), row,
             [&](const ldb_order_info& r) {
                 rows.push_back(r);
                 return true;
             });
    return rows.size() > before ? LDB_OK : LDB_ABSENT;
}

namespace {
// The trade rows of key's trade number, from {trade number, 2, 0} on, each handed to fn until it
// answers false. LDB_OK when any was found.
template <typename Fn>
int WalkTradeNumber(CRDMAppDatabase& app, DB_CONTEXT* ctx, const ldb_order_key_fill* key, Fn fn) {
    if (key == nullptr) return LDB_ABSENT;
    CReadLock lock(app, ctx, kOrderType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    // Only the trade number of the caller's key is used. Status 2 and time 0 place the search
    // before the trade's earliest row, whatever the caller left in the other fields.
    ldb_order_key_fill k{key->lFillNumber, 2, 0};
    ldb_order_info row{};
    bool any = false;
    WalkFrom(app, ctx, kKeyFill, app.FindKeyOrNextAndRead(ctx->number, kKeyFill, &k, &row, ctx), row,
             [&](const ldb_order_info& r) {
                 // Rows of one trade number and status lie next to each other in this key, so the
                 // first row that differs in either ends the walk.
                 if (r.lFillNumber != key->lFillNumber || r.iLatestStatus != 2) return false;
                 // This is set before fn is asked, so a callback that stops at the first row, as
                 // in ReadTradeRowByTradeNo, still yields LDB_OK.
                 any = true;
                 return fn(r);
             });
    return any ? LDB_OK : LDB_ABSENT;
}
}  // namespace

int CRDMDB::ReadTradeRowByTradeNo(const ldb_order_key_fill* key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("ReadTradeRowByTradeNo");
    // The row is checked here because the callback writes through it; the key is checked inside
    // WalkTradeNumber. When nothing is found the caller's row is left alone.
    if (row == nullptr) return LDB_ABSENT;
    return WalkTradeNumber(m_AppDb, GetDBContext(index), key, [&](const ldb_order_info& r) {
        *row = r;
        return false;
    });
}

int CRDMDB::ReadTradeRowsByTradeNo(const ldb_order_key_fill* key, std::vector<ldb_order_info>& rows, int16_t index) {
    m_AppDb.TraceCall("ReadTradeRowsByTradeNo");
    return WalkTradeNumber(m_AppDb, GetDBContext(index), key, [&](const ldb_order_info& r) {
        // Rows are added behind those already in the list, in key order, so the rows of one trade
        // come sorted by activity time.
        rows.push_back(r);
        return true;
    });
}

int CRDMDB::FillModifiedTradeAccounts(std::vector<ldb_order_info>& rows) {
    m_AppDb.TraceCall("FillModifiedTradeAccounts");
    DB_CONTEXT* ctx = GetDBContext(1);
    // One lock covers the whole list, so all elements are filled in from the same state of the
    // order rows.
    const int16_t lockFlag = m_AppDb.LockRecordType(kOrderType, ctx->number, "r", ctx);
    if (lockFlag != 0) return lockFlag;
    for (ldb_order_info& element : rows) {
        // The search is exact: latest status 2, trade status 17 and the fill number of the
        // element. An element with fill number 500 is looked up as {2, 17, 500}.
        ldb_order_key_latest_trade key{2, 17, element.lFillNumber};
        ldb_order_info row{};
        // A trade without such a row keeps the account it came with.
        if (m_AppDb.FindKeyAndRead(ctx->number, kKeyLatestTrade, &key, &row, ctx) != 0) continue;
        // Only the account number and iProClient are taken over; price, quantity, status and the
        // rest of the element stay as they were.
        std::memcpy(element.cAccountNumber, row.cAccountNumber, sizeof element.cAccountNumber);
        element.iProClient = row.iProClient;
    }
    return m_AppDb.FreeRecordType(kOrderType, ctx->number, ctx);
}

namespace {
// Order numbers (selector 1) or distinct fill numbers (selector 2) of order or auction rows.
template <typename Db, typename Row>
int CollectNumbers(Db& app, DB_CONTEXT* ctx, int rectype, int numberKey, int fillKey, int selector,
                   std::vector<double>& numbers, bool skipZero) {
    CReadLock lock(app, ctx, rectype);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    const size_t before = numbers.size();
    Row row{};
    // A selector other than 1 or 2 reads nothing and ends as LDB_ABSENT, since the list has not
    // grown.
    if (selector == 1) {
        int16_t flag = app.FindFirstKeyAndRead(ctx->number, numberKey, &row, ctx);
        WalkFrom(app, ctx, numberKey, flag, row, [&](const Row& r) {
            // The walk covers the whole number key and picks the rows with latest status 1.
            // skipZero drops rows whose order number is 0; the auction listing asks for this and
            // the order listing does not.
            if (r.iLatestStatus == 1 && !(skipZero && r.dOrderNumber == 0)) numbers.push_back(r.dOrderNumber);
            return true;
        });
    } else if (selector == 2) {
        // Starting at fill number 1 leaves out rows that carry fill number 0.
        const ldb_order_key_fill start{1, 2, 0};
        bool have = false;
        int32_t last = 0;
        WalkFrom(app, ctx, fillKey, app.FindKeyOrNextAndRead(ctx->number, fillKey, &start, &row, ctx), row,
                 [&](const Row& r) {
                     // The key is sorted by fill number, so equal numbers are neighbours and
                     // comparing with the last one is enough: 7, 7, 9 gives 7 and 9. have lets the
                     // first row through whatever its number is. A 32-bit number fits a double
                     // exactly.
                     if (!have || r.lFillNumber != last) numbers.push_back(r.lFillNumber);
                     have = true;
                     last = r.lFillNumber;
                     return true;
                 });
    }
    return numbers.size() > before ? LDB_OK : LDB_ABSENT;
}
}  // namespace

int CRDMDB::GetAllOrderNumbers(std::vector<double>& numbers, int selector, int16_t index) {
    m_AppDb.TraceCall("GetAllOrderNumbers");
    DB_CONTEXT* ctx = GetDBContext(index);
    // Spread orders live in a record type of their own with their own key, so they are walked here
    // and not by CollectNumbers. Only rows with latest status 1 give a number.
    if (selector == -1) {
        CReadLock lock(m_AppDb, ctx, ldbrec::kSpreadOrder);
        if (!lock.Granted()) return LDB_LOCKFAIL;
        const size_t before = numbers.size();
        ldb_spd_order_info row{};
        int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeySpreadNumber, &row, ctx);
        WalkFrom(m_AppDb, ctx, kKeySpreadNumber, flag, row, [&](const ldb_spd_order_info& r) {
            if (r.iLatestStatus == 1) numbers.push_back(r.dOrderNumber);
            return true;
        });
        return numbers.size() > before ? LDB_OK : LDB_ABSENT;
    }
    // Unknown selectors are turned away before any lock is taken.
    if (selector != 1 && selector != 2) return LDB_ABSENT;
    return CollectNumbers<CRDMAppDatabase, ldb_order_info>(m_AppDb, ctx, kOrderType, kKeyOrderNumber, kKeyFill,
                                                           selector, numbers, false);
}

int CRDMDB::GetAllAuctionOrderNumbers(std::vector<double>& numbers, int selector, int16_t index) {
    m_AppDb.TraceCall("GetAllAuctionOrderNumbers");
    return CollectNumbers<CRDMAppDatabase, ldb_auction_order_info>(m_AppDb, GetDBContext(index), kAuctionType,
                                                                   kKeyAuctionNumber, kKeyAuctionFill, selector,
                                                                   numbers, true);
}

template <typename Row>
int CRDMDB::PrevTradePageWalk(int rectype, int field, int mode, Row* row, IPrevTradeModel* model, int16_t index) {
    DB_CONTEXT* ctx = GetDBContext(index);
    const int16_t lockFlag = m_AppDb.LockRecordType(rectype, ctx->number, "r", ctx);
    if (lockFlag != 0) return lockFlag;
    Row local{};
    // When the caller passes a row it serves as the read buffer, so afterwards it holds whatever
    // was read last, even if the model did not take that row.
    Row& r = row != nullptr ? *row : local;
    if (model != nullptr) {
        // Modes 1 and 4 page backward, and mode 5 asks the model for its direction. Any other mode
        // goes forward. The direction is fixed for the whole call, repositioning included.
        const bool backward = mode == 1 || mode == 4 || (mode == 5 && !model->Mode5Forward());
        bool position = true;
        int16_t flag = 0;
        // The model owns the page: reading stops once it holds four rows, and nothing is read if
        // it is already full on entry. flag must be 0 to go on.
        while (flag == 0 && model->RowCount() < 4) {
            if (position) {
                // The key is fetched anew at each positioning, because the model may have changed
                // it before answering 3.
                ldb_order_key_prevtrade key = model->KeyValue();
                // Bytes no key component covers are given defined values.
                std::memset(key.cFiller1, 0, sizeof key.cFiller1);
                key.cFiller2 = 0;
                std::memset(key.cFiller3, 0, sizeof key.cFiller3);
                flag = backward ? m_AppDb.FindKeyBeforeAndRead(ctx->number, field, &key, &r, ctx)
                                : m_AppDb.FindKeyAfterAndRead(ctx->number, field, &key, &r, ctx);
                // From here on the walk steps from row to row along the key until the model asks
                // for a new position.
                position = false;
            } else {
                flag = backward ? m_AppDb.ReadPrevKey(ctx->number, field, &r, ctx)
                                : m_AppDb.ReadNextKey(ctx->number, field, &r, ctx);
            }
            // The model is asked about each row and also when a read fails. An answer of 1 stops
            // the walk. Any answer other than 1 or 3 goes on after a row, but ends the loop after
            // a failed read because flag is not 0.
            const int answer = flag == 0 ? model->OnRow(r, mode, 0) : model->OnEnd(mode, rectype == kAuctionType);
            if (answer == 1) break;
            if (answer == 3) {
                position = true;
                // A request to reposition may come from OnEnd, when flag is not 0. Without this
                // reset the loop would end before the new key is tried.
                flag = 0;
            }
        }
    }
    // With a null model the call only takes and releases the lock.
    return m_AppDb.FreeRecordType(rectype, ctx->number, ctx);
}

int CRDMDB::GetDisplayRecordsFromDB(int mode, ldb_order_info* row, IPrevTradeModel* model, int16_t index) {
    m_AppDb.TraceCall("GetDisplayRecordsFromDB");
    // The type of the row pointer picks the overload, and with it the record type and its matching
    // key. A caller who passes no row must therefore pass a typed null pointer.
    return PrevTradePageWalk(kOrderType, kKeyPrevTrade, mode, row, model, index);
}

int CRDMDB::GetDisplayRecordsFromDB(int mode, ldb_auction_order_info* row, IPrevTradeModel* model, int16_t index) {
    m_AppDb.TraceCall("GetDisplayRecordsFromDB");
    // The same walk on auction rows. The model learns of the difference through the second
    // argument of OnEnd, which is true for this record type.
    return PrevTradePageWalk(kAuctionType, kKeyAuctionPrevTrade, mode, row, model, index);
}

int CRDMDB::GetActivityRecord(ldb_order_key_activity key, int forward, int16_t index, IActivityLogHelper* helper) {
    m_AppDb.TraceCall("GetActivityRecord");
    DB_CONTEXT* ctx = GetDBContext(index);
    if (m_AppDb.LockRecordType(kOrderType, ctx->number, "r", ctx) != 0) {
        // The count is reset so that the helper does not go on showing the number from an earlier
        // page.
        if (helper != nullptr) helper->m_nRowsTaken = 0;
        return LDB_ABSENT;
    }
    int taken = 0;
    if (helper != nullptr) {
        ldb_order_info row{};
        int16_t flag = forward ? m_AppDb.FindKeyAfterAndRead(ctx->number, kKeyActivity, &key, &row, ctx)
                               : m_AppDb.FindKeyBeforeAndRead(ctx->number, kKeyActivity, &key, &row, ctx);
        // A page takes at most four rows. Rows that the helper declines do not count, so more than
        // four may be read to fill it.
        while (flag == 0 && taken < 4) {
            const int answer = helper->TakeRow(key, row);
            // The helper answers 2 to end the page and 1 when it took the row. Any other answer
            // skips the row and reads on.
            if (answer == 2) break;
            if (answer == 1) {
                ++taken;
                // The position follows the rows taken, in the direction of the walk: from 10,
                // three rows taken backward leave it at 7.
                helper->m_nPosition += forward ? 1 : -1;
            }
            flag = forward ? m_AppDb.ReadNextKey(ctx->number, kKeyActivity, &row, ctx)
                           : m_AppDb.ReadPrevKey(ctx->number, kKeyActivity, &row, ctx);
        }
        helper->m_nRowsTaken = taken;
    }
    m_AppDb.FreeRecordType(kOrderType, ctx->number, ctx);
    // An empty page is LDB_OK as well; how many rows came is told by m_nRowsTaken.
    return LDB_OK;
}

int CRDMDB::GetOSInd(double orderNumber, const uint8_t* rest16, char* modText, char* cxlText, int /*ignored*/,
                     char* rejText, int16_t index) {
    m_AppDb.TraceCall("GetOSInd");
    ldb_order_key_a key{};
    key.dOrderNumber = orderNumber;
    if (rest16 != nullptr) {
        // The buffer holds a two-byte status at offset 0 and four-byte values at offsets 4 and 8;
        // bytes 2 and 3 are not used. memcpy is needed because the byte pointer may not be aligned
        // for these types. A null buffer leaves these key parts 0.
        std::memcpy(&key.iLatestStatus, rest16, 2);
        std::memcpy(&key.lActivityTime, rest16 + 4, 4);
        std::memcpy(&key.lFillNumber, rest16 + 8, 4);
    }
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kOrderType);
    if (!lock.Granted()) return LDB_ABSENT;
    ldb_order_info row{};
    // The search is exact and only sets the starting point: the status of the row found here is
    // not examined, only those of the rows after it.
    int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyOrderNumber, &key, &row, ctx);
    while (flag == 0 && row.dOrderNumber == orderNumber) {
        const int32_t time = row.lActivityTime;
        flag = m_AppDb.ReadNextKey(ctx->number, kKeyOrderNumber, &row, ctx);
        // Later rows count as long as they belong to the same order and their time does not fall.
        // Equal times pass, so several events within one time value are still seen.
        if (flag != 0 || row.lActivityTime < time || row.dOrderNumber != orderNumber) break;
        const char* text = nullptr;
        char* out = nullptr;
        // The first following row in status 2, 5 or 6 decides. If the order continues with
        // statuses 3 and then 5, the first is passed over and the second writes CXL.
        switch (row.iOrderTradeStatus) {
        case 2: text = "MOD", out = modText; break;
        case 5: text = "CXL", out = cxlText; break;
        case 6: text = "REJ", out = rejText; break;
        default: break;
        }
        if (text == nullptr) continue;
        // Four bytes are copied, the terminator included, so each buffer needs room for four. A
        // null buffer is skipped, but the search still ends here. The other buffers are not
        // cleared.
        if (out != nullptr) std::memcpy(out, text, 4);
        break;
    }
    // The result reflects the last read. Reaching a row of another order also gives LDB_OK, so
    // that value alone does not mean a marker was written.
    return flag == 0 ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::GetOrderNoFormAccCPCode(ldb_order_key_account key, std::map<double, double>& numbers) {
    m_AppDb.TraceCall("GetOrderNoFormAccCPCode");
    ldb_order_key_account k{};
    k.iLatestStatus = key.iLatestStatus;
    std::memcpy(k.cAccountNumber, key.cAccountNumber, sizeof k.cAccountNumber);
    std::memcpy(k.cParticipant, key.cParticipant, sizeof k.cParticipant);
    DB_CONTEXT* ctx = GetDBContext(1);
    CReadLock lock(m_AppDb, ctx, kOrderType);
    if (!lock.Granted()) return 1;
    // An empty account or participant acts as a wildcard. The texts are taken from the key copy,
    // bounded by the field size.
    const std::string account(k.cAccountNumber, strnlen(k.cAccountNumber, sizeof k.cAccountNumber));
    const std::string participant(k.cParticipant, strnlen(k.cParticipant, sizeof k.cParticipant));
    ldb_order_info row{};
    // The key fields only set where the walk starts. It then runs to the end of the key and tests
    // each row, because a wildcard part leaves the matches scattered.
    WalkFrom(m_AppDb, ctx, kKeyAccount, m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyAccount, &k, &row, ctx), row,
             [&](const ldb_order_info& r) {
                 const bool acc = account.empty() || TextEquals(r.cAccountNumber, 11, account.c_str(), account.size());
                 const bool par =
                     participant.empty() || TextEquals(r.cParticipant, 13, participant.c_str(), participant.size());
                 // The map is used as a set: an order with several fills appears once, and the
                 // value 1.0 carries no further information. Entries that the caller already had
                 // stay.
                 if (acc && par && IsAccountTradeStatus(r.iOrderTradeStatus)) numbers[r.dOrderNumber] = 1.0;
                 return true;
             });
    return LDB_OK;
}

int CRDMDB::GetOrderNoFormAccCPCode(ORDER_CONTRACT_REQUEST request, std::map<double, double>& numbers) {
    m_AppDb.TraceCall("GetOrderNoFormAccCPCode");
    ldb_order_key_stoploss k{};
    // The helper's start values come first and the request's fields are laid over them, so a key
    // field that is not copied below keeps the helper's value.
    FillIndexForStopLossBookFO(&k, nullptr);
    const ldb_order_key_stoploss& q = request.key;
    std::memcpy(k.cInstrumentName, q.cInstrumentName, 7);
    std::memcpy(k.cSymbol, q.cSymbol, 11);
    std::memcpy(k.cSeries, q.cSeries, 3);
    k.lExpiryDate = q.lExpiryDate;
    k.lStrikePrice = q.lStrikePrice;
    std::memcpy(k.cOptionType, q.cOptionType, 3);
    k.iCALevel = q.iCALevel;
    k.iBookType = q.iBookType;
    k.iLatestStatus = q.iLatestStatus;
    k.lPrice = q.lPrice;
    k.lLastModified = q.lLastModified;
    k.dOrderNumber = q.dOrderNumber;
    k.iAuxKeyField = q.iAuxKeyField;
    DB_CONTEXT* ctx = GetDBContext(1);
    CReadLock lock(m_AppDb, ctx, kOrderType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    const std::string symbol = Trimmed(k.cSymbol, sizeof k.cSymbol);
    const std::string option(k.cOptionType, strnlen(k.cOptionType, sizeof k.cOptionType));
    ldb_order_info row{};
    // The key only sets the starting point and rows ahead of it are not seen. Rows that do not
    // match are skipped without ending the walk, since the comparison below is looser than the key
    // order.
    WalkFrom(m_AppDb, ctx, kKeyStopLoss, m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyStopLoss, &k, &row, ctx), row,
             [&](const ldb_order_info& r) {
                 // The row must be a trade with latest status 2, whatever latest status the
                 // request put into the key; that one only affects where the walk starts.
                 if (r.iLatestStatus != 2 || !IsAccountTradeStatus(r.iOrderTradeStatus)) return true;
                 const std::string rowOption(r.cOptionType, strnlen(r.cOptionType, sizeof r.cOptionType));
                 const bool match =
                     TextEquals(r.cInstrumentName, 7, k.cInstrumentName, 7) &&
                     TextEqualsNoCase(Trimmed(r.cSymbol, sizeof r.cSymbol), symbol) &&
                     r.lExpiryDate == k.lExpiryDate &&
                     (r.lStrikePrice == k.lStrikePrice || (r.lStrikePrice == -1 && k.lStrikePrice == 0)) &&
                     (TextEqualsNoCase(rowOption, option) || (rowOption == "XX" && option.empty())) &&
                     (request.strAccount.empty() ||
                      TextEquals(r.cAccountNumber, 11, request.strAccount.c_str(), request.strAccount.size())) &&
                     (request.strParticipant.empty() ||
                      TextEquals(r.cParticipant, 13, request.strParticipant.c_str(), request.strParticipant.size()));
                 if (match) numbers[r.dOrderNumber] = 1.0;
                 return true;
             });
    // The request may bring a second map, which receives all entries of numbers, earlier ones
    // included. insert keeps entries that are already there. The pointer test avoids inserting a
    // map into itself.
    if (request.pMap != nullptr && request.pMap != &numbers) request.pMap->insert(numbers.begin(), numbers.end());
    return LDB_OK;
}
