// The order and trade store: point reads, per-thread paging and rewrites of the order and trade
// rows (10008) and of the auction rows (10022), which share their layout and key members, and
// the updates of order rows on a stop-loss trigger, after the close and on a participant change.
// Every state of an order is a row: a current row has row kind 1, a trade 2, a superseded row 0.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/clamp32.h"
#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "ldb/readlock.h"

namespace {

// The record type and key fields of a row family.
template <typename Row>
struct Family;
// Both specialisations name the same members, so one template body serves either family, and a row
// type without a specialisation fails to compile where Family is used. ReadFamilyRow and
// ReadOpenOrders take the record type and field as arguments instead, which is how spread rows,
// having no Family, can use them.
template <>
struct Family<ldb_order_info> {
    static constexpr int kType = ldbrec::kOrder, kKeyA = 8065, kTrade = 8067, kKeyG = 8068, kFill = 8070,
                         kKeyL = 8072;
};
// Each key field is the order family's number plus 13998, for example 8065 + 13998 = 22063 for key
// A and 8072 + 13998 = 22070 for key L.
template <>
struct Family<ldb_auction_order_info> {
    static constexpr int kType = ldbrec::kAuctionOrder, kKeyA = 22063, kTrade = 22065, kKeyG = 22066, kFill = 22068,
                         kKeyL = 22070;
};

// Stands outside Family because only GetTradesData uses it, and only for order rows.
constexpr int kKeyProClient = 8075;
// As a signed 32-bit number this is -2147483647, one above the smallest. ParticipantChanged writes
// it to the buy side's lRejectMark.
constexpr int32_t kBuySortMark = static_cast<int32_t>(0x80000001u);

// Decides both which orders ReadOpenOrders lists and which ones UpdateOrderLDBForPostClose
// cancels, so a state added here changes both.
bool IsOpenState(int16_t state) { return state == 1 || state == 2 || state == 3; }

// The field always ends in a zero byte: text of N characters or more is cut to N - 1. With N = 4,
// "ABCD" is stored as "ABC".
template <size_t N>
void SetMarker(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    std::memcpy(field, text, std::strlen(text) < N ? std::strlen(text) : N - 1);
}

// The comparisons are bounded by the field sizes, so a text that fills its field without a
// terminator is still compared correctly, and bytes after a terminator do not count. Every part
// must match, down to iCALevel.
template <typename Row>
bool SameContract(const Row& a, const Row& b) {
    return std::strncmp(a.cInstrumentName, b.cInstrumentName, sizeof a.cInstrumentName) == 0 &&
           std::strncmp(a.cSymbol, b.cSymbol, sizeof a.cSymbol) == 0 &&
           std::strncmp(a.cSeries, b.cSeries, sizeof a.cSeries) == 0 && a.lExpiryDate == b.lExpiryDate &&
           a.lStrikePrice == b.lStrikePrice && std::strncmp(a.cOptionType, b.cOptionType, sizeof a.cOptionType) == 0 &&
           a.iCALevel == b.iCALevel;
}

}  // namespace

// ---- shared walks of the two row families ----

template <typename Row>
int16_t CRDMDB::PositionAndRead(DB_CONTEXT* ctx, int field, const void* key, Row* out, OrderRead how) {
    // The first five cases find their place by the key value. Next and Prev go on from the
    // position that an earlier read of this thread left in the same key and ignore the key
    // argument, which may then be null.
    switch (how) {
    case OrderRead::Exact: return m_AppDb.FindKeyAndRead(ctx->number, field, key, out, ctx);
    case OrderRead::OrNext: return m_AppDb.FindKeyOrNextAndRead(ctx->number, field, key, out, ctx);
    case OrderRead::OrPrev: return m_AppDb.FindKeyOrPrevAndRead(ctx->number, field, key, out, ctx);
    case OrderRead::After: return m_AppDb.FindKeyAfterAndRead(ctx->number, field, key, out, ctx);
    case OrderRead::Before: return m_AppDb.FindKeyBeforeAndRead(ctx->number, field, key, out, ctx);
    case OrderRead::Next: return m_AppDb.ReadNextKey(ctx->number, field, out, ctx);
    case OrderRead::Prev: return m_AppDb.ReadPrevKey(ctx->number, field, out, ctx);
    }
    // Reached only with a value outside the enumeration; callers take a nonzero result as no row
    // read.
    return 1;
}

// The common point read of order, auction and spread rows. Every nonzero result of the positioning
// is reported as LDB_ABSENT, so the caller learns that no row was read but not why.
template <typename Row>
int CRDMDB::ReadFamilyRow(int16_t index, int rectype, int field, const void* key, Row* row, OrderRead how,
                          bool lock) {
    if (row == nullptr) return LDB_ABSENT;
    DB_CONTEXT* ctx = GetDBContext(index);
    // lock decides whether the guard is to take the read lock here. The key G reads pass false,
    // and ReadOrderTradeIndexB lets its caller choose.
    CReadLock held(m_AppDb, ctx, rectype, lock);
    if (!held.Granted()) return LDB_LOCKFAIL;
    // The read goes into a temporary so that the caller's row changes only on success. Callers
    // that page with their last row still have it when the step finds nothing.
    Row tmp{};
    if (PositionAndRead(ctx, field, key, &tmp, how) != 0) return LDB_ABSENT;
    *row = tmp;
    return LDB_OK;
}

// The template body is visible only in this file. These instantiations give other files something
// to link to, such as ReadOrderRow in rdmdb_orders.cpp; a further row type used from elsewhere
// needs its own line here.
template int CRDMDB::ReadFamilyRow(int16_t, int, int, const void*, ldb_order_info*, OrderRead, bool);
template int CRDMDB::ReadFamilyRow(int16_t, int, int, const void*, ldb_auction_order_info*, OrderRead, bool);
template int CRDMDB::ReadFamilyRow(int16_t, int, int, const void*, ldb_spd_order_info*, OrderRead, bool);

// A whole row overwritten: with ownTransaction, found by key in a transaction of its own under
// the write lock (nothing is written unless the write succeeds); without, the task's current
// row under the caller's lock. 0, -4, or lockResult when the lock is refused.
template <typename Row>
int CRDMDB::RewriteFamilyRow(int16_t index, int field, const void* key, const Row* row, bool ownTransaction,
                             int lockResult) {
    if (row == nullptr) return LDB_STOREFAIL;
    const Row copy = *row;
    // The key is not used on this path. The caller must have made the right row current just
    // before, because WriteRecord overwrites whichever row is current.
    if (!ownTransaction) {
        DB_CONTEXT* ctx = GetDBContext(index);
        return m_AppDb.WriteRecord(ctx->number, &copy, ctx) == 0 ? LDB_OK : LDB_STOREFAIL;
    }
    DB_CONTEXT* ctx = BeginWriteLocked(index, Family<Row>::kType);
    // lockResult lets each public method keep its own code for a refused lock: 1 for some,
    // LDB_STOREFAIL for others.
    if (ctx == nullptr) return lockResult;
    // The write follows only when the key was found. A missing row and a failed write both reach
    // FinishWrite as failure and give LDB_STOREFAIL.
    int16_t flag = m_AppDb.FindKey(ctx->number, field, key, ctx);
    if (flag == 0) flag = m_AppDb.WriteRecord(ctx->number, &copy, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_STOREFAIL;
}

// Walks key A back from the key to the row that matches it: 0 matched, -2 nothing at or before
// the key, 1 when the walk ran out; row holds the last row read.
template <typename Row, typename Match>
int CRDMDB::WalkBackToMatch(int16_t index, const ldb_order_key_a& key, Row* row, Match match) {
    if (row == nullptr) return LDB_ABSENT;
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, Family<Row>::kType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    // This read goes straight into the caller's row, so unlike ReadFamilyRow the method may change
    // row even when it ends without a match.
    int16_t flag = m_AppDb.FindKeyOrPrevAndRead(ctx->number, Family<Row>::kKeyA, &key, row, ctx);
    if (flag != 0) return LDB_ABSENT;
    while (flag == 0 && !match(*row)) {
        // Each step back reads into prev first. When the walk runs out, row still holds the last
        // row that was really read.
        Row prev{};
        flag = m_AppDb.ReadPrevKey(ctx->number, Family<Row>::kKeyA, &prev, ctx);
        if (flag == 0) *row = prev;
    }
    return flag;
}

// The first row of a fill (from {fill, 2, 0} on) and the next row of the same fill and row kind
// on the other side.
template <typename Row>
int CRDMDB::ReadFillPair(int16_t index, int32_t fillNumber, Row* first, Row* second, int* found) {
    // Cleared before the lock, so that found is 0 on every early return as well.
    if (found != nullptr) *found = 0;
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, Family<Row>::kType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_order_key_fill key{};
    // lActivityTime stays 0, so the search starts at the beginning of the fill's rows of kind 2,
    // not at one particular time.
    key.lFillNumber = fillNumber;
    key.iLatestStatus = 2;
    Row r1{};
    if (m_AppDb.FindKeyOrNextAndRead(ctx->number, Family<Row>::kFill, &key, &r1, ctx) != 0) return LDB_ABSENT;
    if (first != nullptr) *first = r1;
    Row r{};
    while (m_AppDb.ReadNextKey(ctx->number, Family<Row>::kFill, &r, ctx) == 0) {
        // The fill's latest rows lie together in the key's order: the first row of another fill
        // or state ends them, so a one-sided trade is not answered by reading every later trade.
        if (r.lFillNumber != r1.lFillNumber || r.iLatestStatus != r1.iLatestStatus) break;
        // A further row of the same side is passed over. With sides 1, 1, 2 in key order, first is
        // the first row and second the third. A fill with only one side still gives LDB_OK; found
        // staying 0 is the sign of it.
        if (r.iBuySell != r1.iBuySell) {
            if (second != nullptr) *second = r;
            if (found != nullptr) *found = 1;
            break;
        }
    }
    return LDB_OK;
}

// Adds to whatever totals already holds and does not reset it, so calls for several keys or
// markets can build one sum. A refused lock returns the engine's own code, not LDB_LOCKFAIL.
template <typename Row>
int CRDMDB::AddTradeTotals(const ldb_order_key_g* key, Row* row, ITradeTotals* totals, int16_t index) {
    DB_CONTEXT* ctx = GetDBContext(index);
    const int16_t lock = m_AppDb.LockRecordType(Family<Row>::kType, ctx->number, "r", ctx);
    if (lock != 0) return lock;
    Row local{};
    // A row passed in serves as the scan's buffer: afterwards it holds the last row read, which
    // need not be one that was counted.
    Row& r = row != nullptr ? *row : local;
    ldb_order_key_g value{};
    // The scan starts only at a row that has exactly this key. Without such a row, or with a null
    // key, the loop body does not run and the totals stay as they were.
    if (key != nullptr) value = *key;
    // The scan goes on past the contract to the end of the key: the totals decide what counts, and
    // where nothing more can.
    for (int16_t flag = key != nullptr ? m_AppDb.FindKeyAndRead(ctx->number, Family<Row>::kKeyG, &value, &r, ctx) : 1;
         flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, Family<Row>::kKeyG, &r, ctx)) {
        // The stop is tested before the count, so the first row past the range is not added.
        // CountsRow then skips single rows inside the range without ending the scan.
        if (totals != nullptr && !totals->LaterRowsMayCount(value, r)) break;
        if (totals == nullptr || !totals->CountsRow(value, r)) continue;
        // Side 1 is a buy and 2 a sell; a row with another side adds to neither.
        TRADE_SIDE_TOTALS* side = r.iBuySell == 1 ? &totals->m_Buy : r.iBuySell == 2 ? &totals->m_Sell : nullptr;
        if (side != nullptr) side->Add(r.lFillQty, r.lFillPrice);
    }
    // The result is that of the release, so a failed release is reported although the totals have
    // already been added up.
    return m_AppDb.FreeRecordType(Family<Row>::kType, ctx->number, ctx);
}

namespace {

// Which side of the kept totals a row adds to.
TRADE_SIDE_TOTALS* KeptSide(KEPT_TRADE_TOTALS& kept, int16_t side) {
    return side == 1 ? &kept.buy : side == 2 ? &kept.sell : nullptr;
}

// Remembers what the row added under its id, so that DropRow can take back exactly that after the
// stored row has changed or gone. An id already kept must be dropped first, or its old share would
// stay in the sum while its record is overwritten.
void KeepRow(KEPT_TRADE_TOTALS& kept, int64_t id, int16_t side, int32_t quantity, int32_t price) {
    TRADE_SIDE_TOTALS* totals = KeptSide(kept, side);
    if (totals == nullptr) return;
    totals->Add(quantity, price);
    kept.rows[id] = KEPT_TRADE_TOTALS::Counted{side, quantity, price};
}

// Uses the remembered side, quantity and price, not the row's present ones. If row 7 was counted
// as a buy of 50 and is now 80, 50 is taken off and KeepRow then adds 80, leaving 80. An id that
// was not counted changes nothing.
void DropRow(KEPT_TRADE_TOTALS& kept, int64_t id) {
    const auto it = kept.rows.find(id);
    if (it == kept.rows.end()) return;
    // KeptSide cannot be null here, because KeepRow stores no row whose side is other than 1 or 2.
    KeptSide(kept, it->second.side)->Add(it->second.quantity, it->second.price, -1);
    kept.rows.erase(it);
}

}  // namespace

// The count of AddTradeTotals, kept: a row counts when the walk from the key's first row would
// reach it (key G at or after the key, before the first row past every row that may count) and
// totals counts it. A later call reads again only the rows written since, each by its id: what it
// added before is taken back and what it adds now put in, so the totals stay what a walk gives.
// Whether the key's first row is still there follows from the same rows: the ids of the rows at
// the key itself are kept, and only a written row can join or leave them.
template <typename Row>
int CRDMDB::KeepTradeTotals(const ldb_order_key_g& key, ITradeTotals* totals, KEPT_TRADE_TOTALS* kept,
                            int16_t index) {
    constexpr int kType = Family<Row>::kType, kKeyG = Family<Row>::kKeyG;
    DB_CONTEXT* ctx = GetDBContext(index);
    // The description of key G is needed to compare rows with the key outside a walk. If neither
    // schema has it, marked below is false and every call makes the full count.
    const DbKeyDesc* desc = ldb::FindKeyDesc(ldb::IndividualSchema(), kKeyG);
    if (desc == nullptr) desc = ldb::FindKeyDesc(ldb::CommonSchema(), kKeyG);
    // Taken before the reads: a row written after it is listed after it and read again next time.
    DbWriteMark now{};
    const bool marked = desc != nullptr && m_AppDb.RecordTypeWriteMark(kType, &now, ctx) == 0;
    const int16_t lock = m_AppDb.LockRecordType(kType, ctx->number, "r", ctx);
    if (lock != 0) {
        // After a refused lock the kept count is given up, so the next call starts with a full
        // walk. totals is left untouched.
        kept->Forget();
        return lock;
    }
    const ldb_order_key_g value = key;
    // The key's encoding, worked out when a row is read: most counts read none.
    std::string from;
    // An empty string means not yet encoded, so the work is done at most once however often this
    // is called.
    const auto encodeFrom = [&] {
        if (from.empty() && desc != nullptr) from = dbengine::EncodeKeyFromValue(*desc, &value);
    };
    std::string rowKey;
    Row r{};
    bool current = false;
    std::vector<int64_t> written;
    // The short way needs a valid earlier count, a mark for now and the list of rows written
    // between the two marks. If one of them is lacking, current stays false and the full walk
    // below runs.
    if (kept->valid && marked && m_AppDb.RecordsWrittenBetween(kType, kept->mark, now, &written, ctx) == 0) {
        current = true;
        // A row written several times between the marks would be listed as often. One read by id
        // gives its latest state, so further passes over the same id would only repeat the work.
        std::sort(written.begin(), written.end());
        written.erase(std::unique(written.begin(), written.end()), written.end());
        for (size_t i = 0; current && i < written.size(); ++i) {
            const int64_t id = written[i];
            // The old share goes first and without condition: a row since deleted, or moved to
            // another contract, must lose it although nothing is added in its place. The same
            // holds for its entry among the anchors.
            DropRow(*kept, id);
            kept->anchors.erase(id);
            const int16_t read = m_AppDb.ReadRecordById(kType, ctx->number, id, &r, ctx);
            // A read result of 1 gives up the short way and leads to the full walk. Other nonzero
            // results only leave the row out, as does a row that has no entry in key G.
            if (read == 1) current = false;
            if (read != 0 || !dbengine::RecordHoldsKey(*desc, &r)) continue;
            encodeFrom();
            dbengine::EncodeKeyFromRecordInto(*desc, &r, rowKey);
            // Encoded keys compare as plain strings in key order: equal means that the row lies at
            // the key itself, smaller that it lies before the start of the count.
            if (rowKey == from) kept->anchors.insert(id);
            // These tests stand in for the walk: it must have had a row to start from, the row
            // must not lie before the key, the range must not have ended by this row, and the
            // totals must want it. A change to the rule in the walk below has to be made here too,
            // or the two ways give different sums.
            if (!kept->anchored || rowKey < from || !totals->LaterRowsMayCount(value, r) ||
                !totals->CountsRow(value, r))
                continue;
            KeepRow(*kept, id, r.iBuySell, r.lFillQty, r.lFillPrice);
        }
        // The first row came or went: the count begins elsewhere, so it is made again.
        if (kept->anchors.empty() == kept->anchored) current = false;
    }
    if (!current) {
        // Clears the sums and remembered rows, which the loop above may have changed in part.
        // Without this the walk would add onto them.
        kept->Forget();
        // Becomes false as soon as one row's id cannot be had; the sums then still serve this call
        // but cannot be carried to the next.
        bool named = true;
        bool atKey = desc != nullptr;
        encodeFrom();
        // Once false it stays false, because each step combines it with its earlier value. Later
        // rows can then no longer count, even if LaterRowsMayCount would accept one.
        bool counting = true;
        int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyG, &value, &r, ctx);
        // Records whether the count had a start at all. With no row at the key the sums are empty,
        // and they stay so until such a row is written.
        kept->anchored = flag == 0;
        for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, kKeyG, &r, ctx)) {
            if (atKey) {
                // Rows at the key come first; once one is past it, every later one is.
                dbengine::EncodeKeyFromRecordInto(*desc, &r, rowKey);
                atKey = rowKey == from;
            }
            counting = counting && totals->LaterRowsMayCount(value, r);
            // The walk goes on through all rows at the key even after counting has ended, since
            // each of them must be known as an anchor. With three rows at the key and counting
            // over at the second, the second and third are still entered as anchors but add
            // nothing.
            if (!counting && !atKey) break;
            const bool counts = counting && totals->CountsRow(value, r);
            if (!atKey && !counts) continue;
            int64_t id = 0;
            named = named && m_AppDb.CurrentRecordId(ctx->number, &id, ctx) == 0;
            if (atKey && named) kept->anchors.insert(id);
            if (counts)
                KeepRow(*kept, named ? id : -static_cast<int64_t>(kept->rows.size()) - 1, r.iBuySell, r.lFillQty,
                        r.lFillPrice);
        }
        // Totals over a write still open are not kept: the open write was not listed for this.
        kept->valid = marked && now.stamp != 0 && named;
    }
    // Both ways end here: the sums now cover what was written up to now, and the next call asks
    // only for rows written after it.
    kept->mark = now;
    // The sides are assigned, not added to, so whatever totals held before is replaced.
    // AddTradeTotals does the opposite.
    totals->m_Buy = kept->buy;
    totals->m_Sell = kept->sell;
    const int16_t freed = m_AppDb.FreeRecordType(kType, ctx->number, ctx);
    if (freed != 0) kept->Forget();
    return freed;
}

// kept is not checked against the key, the family, the market or the counting rule it was built
// with. The caller must therefore use one kept object for one such combination; with another key,
// the sums of the first would be carried on.
int CRDMDB::KeepTotalRecordsFromDB(const ldb_order_key_g* key, ITradeTotals* totals, KEPT_TRADE_TOTALS* kept,
                                   bool auction, int16_t index) {
    m_AppDb.TraceCall("KeepTotalRecordsFromDB");
    // All three are needed and are tested before a lock is taken, since KeepTradeTotals uses them
    // without a test.
    if (key == nullptr || totals == nullptr || kept == nullptr) return 1;
    return auction ? KeepTradeTotals<ldb_auction_order_info>(*key, totals, kept, index)
                   : KeepTradeTotals<ldb_order_info>(*key, totals, kept, index);
}

// The next row in key G after this thread's position, when it is of row's contract: in a
// transaction under the write lock; 0 with the row, -2 at the end of the contract.
template <typename Row>
int CRDMDB::ReadNextOfContract(Row* row, int16_t index) {
    if (row == nullptr) return LDB_ABSENT;
    // A refused lock gives LDB_ABSENT as well, so the caller cannot tell it from the end of the
    // contract.
    DB_CONTEXT* ctx = BeginWriteLocked(index, Family<Row>::kType);
    if (ctx == nullptr) return LDB_ABSENT;
    Row next{};
    // row is both input and output: it names the contract and is replaced only by a row of the
    // same one. At the end it keeps the contract's last row, although the position in the key may
    // already have moved on to the next contract.
    if (m_AppDb.ReadNextKey(ctx->number, Family<Row>::kKeyG, &next, ctx) != 0 || !SameContract(*row, next)) {
        m_AppDb.AbortTransaction(ctx);
        return LDB_ABSENT;
    }
    *row = next;
    m_AppDb.EndTransaction(ctx);
    return LDB_OK;
}

// From a key onwards, every current row of an open order as a new row that carries only its
// order number and state: 0, or -2 when nothing is at or after the key. A refused lock appends
// nothing.
template <typename Row>
int CRDMDB::ReadOpenOrders(int16_t index, int rectype, int field, const void* key,
                           std::vector<std::unique_ptr<Row>>& rows) {
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, rectype);
    // A refused lock is told: the outage would otherwise cancel nothing and say nothing.
    if (!lock.Granted()) return LDB_LOCKFAIL;
    // With no key there is nothing to start from: the result is LDB_OK and rows is unchanged.
    if (key == nullptr) return LDB_OK;
    Row row{};
    int16_t flag = m_AppDb.FindKeyOrNextAndRead(ctx->number, field, key, &row, ctx);
    if (flag != 0) return LDB_ABSENT;
    for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, field, &row, ctx)) {
        // Superseded rows, trades and closed orders are passed over, and the walk goes on to the
        // end of the key. If only such rows follow, the result is LDB_OK with nothing appended;
        // LDB_ABSENT means that there was no row at all from the key on.
        if (row.iLatestStatus != 1 || !IsOpenState(row.iOrderTradeStatus)) continue;
        // make_unique sets the new row to zero, so apart from the two fields copied here, nothing
        // in it should be read as the order's data.
        auto open = std::make_unique<Row>();
        open->dOrderNumber = row.dOrderNumber;
        open->iOrderTradeStatus = row.iOrderTradeStatus;
        rows.push_back(std::move(open));
    }
    return LDB_OK;
}

// For spread rows read from another file. The version for order rows is instantiated by
// ReadOrderTradeIndexForRTO below.
template int CRDMDB::ReadOpenOrders(int16_t, int, int, const void*, LdbSpreadOrderList&);

// ---- order and trade rows ----

int CRDMDB::ReadOrderTradeIndexB(const ldb_order_key_a* key, ldb_order_info* row, int16_t index, int lockFlag) {
    m_AppDb.TraceCall("ReadOrderTradeIndexB");
    if (key == nullptr) return LDB_ABSENT;
    // With lockFlag 0 no read lock is asked for, which suits a caller that already holds one on
    // the order rows.
    return ReadFamilyRow(index, Family<ldb_order_info>::kType, Family<ldb_order_info>::kKeyA, key, row,
                         OrderRead::Exact, lockFlag != 0);
}

// A missing row is 1 here and in ReadOrderTradeIndexFillNo, while a refused lock keeps its code.
// ReadTrdInfoLE does the reverse, so the codes of these reads must not be mixed.
int CRDMDB::ReadOrderTradeIndexL(int16_t index, ldb_order_key_l key, ldb_order_info* row) {
    m_AppDb.TraceCall("ReadOrderTradeIndexL");
    const int rc = ReadFamilyRow(index, ldbrec::kOrder, Family<ldb_order_info>::kKeyL, &key, row, OrderRead::Exact, true);
    return rc == LDB_ABSENT ? 1 : rc;
}

int CRDMDB::ReadOrderTradeIndexFillNo(const ldb_order_key_fill* key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("ReadOrderTradeIndexFillNo");
    if (key == nullptr) return 1;
    const int rc = ReadFamilyRow(index, ldbrec::kOrder, Family<ldb_order_info>::kFill, key, row, OrderRead::Exact, true);
    return rc == LDB_ABSENT ? 1 : rc;
}

// Asks for no lock of its own. It sets the position in key G from which ReadOrderTradeNxtIndexG
// and ReadOrderTrade go on, so it comes first in such a walk.
int CRDMDB::ReadOrderTradeIndexG(const ldb_order_key_g* key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("ReadOrderTradeIndexG");
    if (key == nullptr) return LDB_ABSENT;
    return ReadFamilyRow(index, ldbrec::kOrder, Family<ldb_order_info>::kKeyG, key, row, OrderRead::Exact, false);
}

// The null key is allowed because a Next step does not look at it. The step is not bound to a
// contract: the next row may belong to another one, which ReadOrderTrade would refuse.
int CRDMDB::ReadOrderTradeNxtIndexG(const void* /*ignored*/, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("ReadOrderTradeNxtIndexG");
    return ReadFamilyRow(index, ldbrec::kOrder, Family<ldb_order_info>::kKeyG, nullptr, row, OrderRead::Next, false);
}

// A trade-key page step: -2 also when the lock is refused.
template <typename Row>
int CRDMDB::TradeKeyStep(const void* key, Row* row, int16_t index, OrderRead how) {
    // Next and Prev need no key, since they start from this thread's position; the other ways of
    // reading cannot do without one.
    if (key == nullptr && how != OrderRead::Next && how != OrderRead::Prev) return LDB_ABSENT;
    ldb_order_key_trade value{};
    if (key != nullptr) value = *static_cast<const ldb_order_key_trade*>(key);
    const int rc = ReadFamilyRow(index, Family<Row>::kType, Family<Row>::kTrade, &value, row, how, true);
    return rc == LDB_OK ? LDB_OK : LDB_ABSENT;
}

// This read or GetTradeLT sets the position in the trade key that GetTradeNext and GetTradePrev
// move from, so a page begins with one of these two.
int CRDMDB::GetTradeGT(const ldb_order_key_trade* key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetTradeGT");
    return TradeKeyStep(key, row, index, OrderRead::After);
}

int CRDMDB::GetTradeLT(const ldb_order_key_trade* key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetTradeLT");
    return TradeKeyStep(key, row, index, OrderRead::Before);
}

int CRDMDB::GetTradeNext(const void* /*ignored*/, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetTradeNext");
    return TradeKeyStep(nullptr, row, index, OrderRead::Next);
}

int CRDMDB::GetTradePrev(const void* /*ignored*/, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetTradePrev");
    return TradeKeyStep(nullptr, row, index, OrderRead::Prev);
}

// A refused lock becomes 1 while a missing row stays LDB_ABSENT. The row may lie before the key,
// so the caller must check which order it got.
int CRDMDB::ReadTrdInfoLE(ldb_order_key_a key, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("ReadTrdInfoLE");
    const int rc = ReadFamilyRow(index, ldbrec::kOrder, Family<ldb_order_info>::kKeyA, &key, row, OrderRead::OrPrev, true);
    return rc == LDB_LOCKFAIL ? 1 : rc;
}

// Starts at the key, or just before it, and goes back until fill number, row kind and order number
// all agree. The order numbers are doubles and are compared through CompareDecimals rather than
// with ==.
int CRDMDB::ReadTradeIndexB(int16_t index, ldb_order_key_a key, ldb_order_info* row) {
    m_AppDb.TraceCall("ReadTradeIndexB");
    return WalkBackToMatch(index, key, row, [&](const ldb_order_info& r) {
        return r.lFillNumber == key.lFillNumber && r.iLatestStatus == key.iLatestStatus &&
               CUtility::CompareDecimals(key.dOrderNumber, r.dOrderNumber) == 0;
    });
}

int CRDMDB::ReadTrdIdxFillNo(int16_t index, int32_t fillNumber, ldb_order_info* first, ldb_order_info* second,
                             int* found) {
    m_AppDb.TraceCall("ReadTrdIdxFillNo");
    return ReadFillPair(index, fillNumber, first, second, found);
}

int CRDMDB::ReadOrderTradeIndexForRTO(const ldb_order_key_a* key, LdbOrderList& rows, int16_t index) {
    m_AppDb.TraceCall("ReadOrderTradeIndexForRTO");
    return ReadOpenOrders(index, ldbrec::kOrder, Family<ldb_order_info>::kKeyA, key, rows);
}

// Collects the trades of one iProClient value in market 1, for one account or, with an empty
// account number, for all of them. key.iLatestStatus has to be 2: the walk stays within the key's
// row kind, and rows of any other kind are not taken.
int CRDMDB::GetTradesData(ldb_order_key_proclient key, std::vector<ldb_order_info>& rows) {
    m_AppDb.TraceCall("GetTradesData");
    DB_CONTEXT* ctx = GetDBContext(1);
    const int16_t lock = m_AppDb.LockRecordType(ldbrec::kOrder, ctx->number, "r", ctx);
    if (lock != 0) return lock;
    key.cFiller = 0;
    // strnlen is used because an account number may fill its field without a terminator.
    const size_t accountLength = strnlen(key.cAccountNumber, sizeof key.cAccountNumber);
    ldb_order_info row{};
    for (int16_t flag = m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyProClient, &key, &row, ctx); flag == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyProClient, &row, ctx)) {
        // Rows with the same row kind and iProClient lie together in this key, so the first that
        // differs ends the walk. When an account is given, the first row of another account ends
        // it as well.
        if (row.iLatestStatus != key.iLatestStatus || row.iProClient != key.iProClient) break;
        if (accountLength != 0 &&
            std::strncmp(row.cAccountNumber, key.cAccountNumber, sizeof row.cAccountNumber) != 0)
            break;
        const int16_t state = row.iOrderTradeStatus;
        // States that are not wanted are skipped, not taken as an end, since trades in other
        // states may lie between the wanted ones.
        if ((state != 11 && state != 12 && state != 18) || row.iLatestStatus != 2) continue;
        // The participant is changed in a copy for the caller; the stored row stays as it is.
        ldb_order_info copy = row;
        // A trade given up keeps its own broker as the participant listed.
        if (copy.cExtraFlag == 'P' || copy.cExtraFlag == 'R') {
            // The copy below is as long as cBrokerId, so cParticipant must be at least that long.
            // Clearing it first removes what is left of a longer old name.
            std::memset(copy.cParticipant, 0, sizeof copy.cParticipant);
            std::memcpy(copy.cParticipant, copy.cBrokerId, sizeof copy.cBrokerId);
        }
        rows.push_back(copy);
    }
    return m_AppDb.FreeRecordType(ldbrec::kOrder, ctx->number, ctx);
}

int CRDMDB::GetTotalRecordsFromDB(const ldb_order_key_g* key, ldb_order_info* row, ITradeTotals* totals,
                                  int16_t index) {
    m_AppDb.TraceCall("GetTotalRecordsFromDB");
    return AddTradeTotals(key, row, totals, index);
}

int CRDMDB::RewriteOrdTrdLDB_Ptr_sIndexB(const ldb_order_key_a* key, const ldb_order_info* row, int16_t index,
                                         int ownTransaction) {
    m_AppDb.TraceCall("RewriteOrdTrdLDB_Ptr_sIndexB");
    // A null key is refused only when the row has to be found. Without an own transaction the
    // current row is overwritten and the key is not looked at.
    if (ownTransaction && key == nullptr) return LDB_STOREFAIL;
    return RewriteFamilyRow(index, Family<ldb_order_info>::kKeyA, key, row, ownTransaction != 0, LDB_STOREFAIL);
}

// Here a refused lock gives 1. The overload with ownTransaction gives LDB_STOREFAIL for it, the
// same as for a failed write.
int CRDMDB::RewriteOrdTrdLDB(ldb_order_key_a key, const ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("RewriteOrdTrdLDB");
    return RewriteFamilyRow(index, Family<ldb_order_info>::kKeyA, &key, row, true, 1);
}

int CRDMDB::RewriteOrdTrdLDB(ldb_order_key_a key, const ldb_order_info* row, int16_t index, int ownTransaction) {
    m_AppDb.TraceCall("RewriteOrdTrdLDB");
    return RewriteFamilyRow(index, Family<ldb_order_info>::kKeyA, &key, row, ownTransaction != 0, LDB_STOREFAIL);
}

// Finds the row by key L instead of key A and folds every failure, a null row included, into 1.
int CRDMDB::RewriteOrderInfoLDB(int16_t index, ldb_order_key_l key, const ldb_order_info* row) {
    m_AppDb.TraceCall("RewriteOrderInfoLDB");
    return RewriteFamilyRow(index, Family<ldb_order_info>::kKeyL, &key, row, true, 1) == LDB_OK ? 0 : 1;
}

// Sets a new price on one order row in place, without adding a row for a new state. A null key, a
// refused lock, a missing row and a failed write all give LDB_ABSENT.
int CRDMDB::UpdateLDBIndexBRec(const ldb_order_key_a* key, int transactionCode, int32_t price, int16_t index) {
    m_AppDb.TraceCall("UpdateLDBIndexBRec");
    if (key == nullptr) return LDB_ABSENT;
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kOrder);
    if (ctx == nullptr) return LDB_ABSENT;
    ldb_order_info row{};
    if (m_AppDb.FindKeyAndRead(ctx->number, Family<ldb_order_info>::kKeyA, key, &row, ctx) != 0) {
        m_AppDb.EndTransaction(ctx);
        return LDB_ABSENT;
    }
    // For these two codes no field changes, but the row is still written back and the result still
    // depends on that write.
    if (transactionCode != 2042 && transactionCode != 2072) {
        // For a price of 1500, index 0 sets both lRejectMark and lPrice to 1500; another index
        // sets only lPrice.
        if (index == 0) row.lRejectMark = price;
        row.lPrice = price;
        if (row.cTermsCharC == '2') row.cTermsCharC = '0';
    }
    return FinishWrite(ctx, m_AppDb.WriteRecord(ctx->number, &row, ctx) == 0) ? LDB_OK : LDB_ABSENT;
}

// Applies a stop notice to the order row: the row is deleted, or its book type, times and marks
// are updated in place. Another market than 0 or 1 is left alone and answered with 0.
int CRDMDB::UpdateOnStopNotfnLDB(STOP_NOTIFICATION notice) {
    m_AppDb.TraceCall("UpdateOnStopNotfnLDB");
    if (notice.nMarket != 0 && notice.nMarket != 1) return 0;
    const int16_t market = static_cast<int16_t>(notice.nMarket);
    DB_CONTEXT* ctx = GetDBContext(market);
    m_AppDb.BeginTransaction(ctx);
    const int16_t lock = m_AppDb.LockRecordType(ldbrec::kOrder, ctx->number, "w", ctx);
    if (lock != 0) {
        m_AppDb.AbortTransaction(ctx);
        return lock;
    }
    ldb_order_info row{};
    const int16_t found = m_AppDb.FindKeyAndRead(ctx->number, Family<ldb_order_info>::kKeyA, &notice.key, &row, ctx);
    // Nothing has been written yet, so the transaction is simply ended, and the engine's code
    // tells the caller that the row was not read.
    if (found != 0) {
        m_AppDb.EndTransaction(ctx);
        return found;
    }
    int16_t flag;
    if (notice.bDelete) {
        // Deletes the current row, which is the one that FindKeyAndRead has just read.
        flag = m_AppDb.DeleteRecord(ctx->number, ctx);
    } else {
        // In market 0 a buy at 2500 is marked -2500 and a sell 2500, so in ascending order the
        // higher buy and the lower sell come first. Negated is used because a plain minus
        // overflows for the smallest 32-bit value.
        if (market == 0) row.lRejectMark = row.iBuySell == 1 ? clamp32::Negated(notice.lPrice) : notice.lPrice;
        row.iBookType = notice.iBookType;
        row.lLastModified = notice.lLastModified;
        row.lEntryDateTime = notice.lEntryDateTime;
        row.lFirstEntryTime = notice.lEntryDateTime;
        // Only market 1 takes the host stamp. The length is that of the row's field, so the
        // notice's field must be at least as long.
        if (market == 1) std::memcpy(row.lHostStamp, notice.lHostStamp, sizeof row.lHostStamp);
        flag = m_AppDb.WriteRecord(ctx->number, &row, ctx);
    }
    return FinishWrite(ctx, flag == 0) ? 0 : 1;
}

// Cancels every open order of market 1 after the close in one transaction, so a failure also
// undoes the orders already cancelled in this run.
int CRDMDB::UpdateOrderLDBForPostClose(POST_CLOSE_NOTICE notice) {
    m_AppDb.TraceCall("UpdateOrderLDBForPostClose");
    constexpr int kFill = Family<ldb_order_info>::kFill;
    DB_CONTEXT* ctx = GetDBContext(1);
    m_AppDb.BeginTransaction(ctx);
    const int16_t lock = m_AppDb.LockRecordType(ldbrec::kOrder, ctx->number, "w", ctx);
    if (lock != 0) {
        m_AppDb.AbortTransaction(ctx);
        return lock;
    }
    // Every current order row has fill number 0 and activity time 0.
    ldb_order_key_fill current{};
    current.iLatestStatus = 1;
    ldb_order_info row{};
    int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kFill, &current, &row, ctx);
    // The number of the first current order, which the loop uses to notice that it has come round
    // to the cancellations it stored itself.
    const double stopMark = row.dOrderNumber;
    bool stored = true;
    while (flag == 0 && stored) {
        // The row kind is tested as well because ReadNextKey can run past the rows of the key {0,
        // 1, 0} into others.
        if (IsOpenState(row.iOrderTradeStatus) && row.iLatestStatus == 1) {
            // row keeps its state but becomes superseded, and the copy made after that is set back
            // to current. An order in state 2 ends as two rows: state 2 with row kind 0, and state
            // 5 with row kind 1.
            row.iLatestStatus = 0;
            ldb_order_info cancelled = row;
            cancelled.iLatestStatus = 1;
            cancelled.iOrderTradeStatus = 5;
            cancelled.lLastModified = notice.lCancelTime;
            SetMarker(cancelled.cActivity, "OC");
            // The superseded row and its cancellation are stored together or not at all.
            stored = m_AppDb.WriteRecord(ctx->number, &row, ctx) == 0 &&
                     m_AppDb.FillNewRecord(ldbrec::kOrder, ctx->number, &cancelled, ctx) == 0;
            // The row kind is part of this key, so the write has moved the row away from the place
            // being walked. The search therefore starts again from the key; the row just cancelled
            // is no longer open and is not cancelled twice.
            flag = m_AppDb.FindKeyAndRead(ctx->number, kFill, &current, &row, ctx);
            continue;
        }
        flag = m_AppDb.ReadNextKey(ctx->number, kFill, &row, ctx);
        // The first order's cancellation has the same key as the orders still being walked, so it
        // can turn up in the walk. Meeting it ends the loop instead of reading through the other
        // cancellations stored here.
        if (flag == 0 && row.dOrderNumber == stopMark && row.iOrderTradeStatus == 5) break;
    }
    if (!stored) {
        m_AppDb.AbortTransaction(ctx);
        return 1;
    }
    return m_AppDb.EndTransaction(ctx);
}

// A trade row's new state after a participant change: row kind 2, state 12, marker "TM".
static ldb_order_info ParticipantChanged(ldb_order_info row, const char* buy, const char* sell) {
    // Both names are cleared first, so a null argument leaves its field empty instead of keeping
    // the old name.
    std::memset(row.cBuyParticipant, 0, sizeof row.cBuyParticipant);
    std::memset(row.cSellParticipant, 0, sizeof row.cSellParticipant);
    // At most 12 bytes are copied and no terminator is added, so a name of 12 characters may end
    // without one, depending on the field's length.
    if (buy != nullptr) std::memcpy(row.cBuyParticipant, buy, strnlen(buy, 12));
    if (sell != nullptr) std::memcpy(row.cSellParticipant, sell, strnlen(sell, 12));
    row.iLatestStatus = 2;
    row.iOrderTradeStatus = 12;
    // A buy row gets the large negative mark, a sell row 0.
    row.lRejectMark = row.iBuySell == 1 ? kBuySortMark : 0;
    SetMarker(row.cActivity, "TM");
    return row;
}

// Gives a trade new participants by superseding its rows and adding new ones in state 12, all in
// one transaction. For a fill with both sides, two rows go to row kind 0 and two new rows of kind
// 2 are stored.
int CRDMDB::ReadTrdInfoOnPcptMod(int16_t index, int32_t fillNumber, int16_t latestStatus, int32_t activityTime,
                                 const char* buyParticipant, const char* sellParticipant) {
    m_AppDb.TraceCall("ReadTrdInfoOnPcptMod");
    constexpr int kFill = Family<ldb_order_info>::kFill;
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kOrder);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_order_key_fill key{};
    key.lFillNumber = fillNumber;
    key.iLatestStatus = latestStatus;
    key.lActivityTime = activityTime;
    ldb_order_info r1{};
    if (m_AppDb.FindKeyOrNextAndRead(ctx->number, kFill, &key, &r1, ctx) != 0) {
        m_AppDb.AbortTransaction(ctx);
        return LDB_ABSENT;
    }
    // r1 itself stays unchanged, since the loop compares with it and its new row is built from it
    // at the end. The superseded copy has to be written now, while r1 is still the current row.
    ldb_order_info superseded = r1;
    superseded.iLatestStatus = 0;
    bool stored = m_AppDb.WriteRecord(ctx->number, &superseded, ctx) == 0;
    ldb_order_info r2{};
    while (stored && m_AppDb.ReadNextKey(ctx->number, kFill, &r2, ctx) == 0) {
        // Rows of the same side, of other fills and of other row kinds are passed over. The first
        // row that remains is the other side, and the loop ends after it.
        if (r2.lFillNumber != r1.lFillNumber || r2.iBuySell == r1.iBuySell || r2.iLatestStatus != 2) continue;
        superseded = r2;
        superseded.iLatestStatus = 0;
        const ldb_order_info changed = ParticipantChanged(r2, buyParticipant, sellParticipant);
        stored = m_AppDb.WriteRecord(ctx->number, &superseded, ctx) == 0 &&
                 m_AppDb.FillNewRecord(ldbrec::kOrder, ctx->number, &changed, ctx) == 0;
        break;
    }
    // Done whether or not the other side was found, so a fill with one side also gets its new row.
    const ldb_order_info changed = ParticipantChanged(r1, buyParticipant, sellParticipant);
    stored = stored && m_AppDb.FillNewRecord(ldbrec::kOrder, ctx->number, &changed, ctx) == 0;
    return FinishWrite(ctx, stored) ? LDB_OK : LDB_STOREFAIL;
}

// Completes the two sides of a fill from each other in two separate transactions. If r1 is a buy
// with buyer A and the other row a sell with seller B, the first step gives the sell row buyer A
// and the second gives the buy row seller B. status becomes 3 when the other side was found and is
// 0 otherwise.
int CRDMDB::UpdateTrdIdxFillNoLastTrdStatus(int32_t fillNumber, int16_t* status, ldb_order_info* row,
                                            int16_t index) {
    m_AppDb.TraceCall("UpdateTrdIdxFillNoLastTrdStatus");
    constexpr int kFill = Family<ldb_order_info>::kFill;
    int16_t local = 0;
    // state refers to the caller's variable or, when status is null, to a local one, so the code
    // below needs no further test.
    int16_t& state = status != nullptr ? *status : local;
    state = 0;
    ldb_order_info r1{};
    DB_CONTEXT* ctx = GetDBContext(index);
    {
        // The block gives the read lock back before the write lock is asked for. The position in
        // the key is kept, and the walk below goes on from it.
        CReadLock lock(m_AppDb, ctx, ldbrec::kOrder);
        if (!lock.Granted()) return LDB_LOCKFAIL;
        ldb_order_key_fill key{};
        key.lFillNumber = fillNumber;
        key.iLatestStatus = 2;
        const int16_t flag = m_AppDb.FindKeyOrNextAndRead(ctx->number, kFill, &key, &r1, ctx);
        if (flag != 0) return flag;
    }
    // The caller gets the first row already here; it is replaced by the completed one only if the
    // second step stores it.
    if (row != nullptr) *row = r1;

    // The other side gets this side's participant.
    if (BeginWriteLocked(index, ldbrec::kOrder) == nullptr) return LDB_LOCKFAIL;
    ldb_order_info r2{};
    bool stored = true;
    // Only the first matching row is changed. The rows are overwritten in place, with no
    // superseded row left behind as in ReadTrdInfoOnPcptMod.
    while (m_AppDb.ReadNextKey(ctx->number, kFill, &r2, ctx) == 0) {
        if (r2.lFillNumber != r1.lFillNumber || r2.iLatestStatus != r1.iLatestStatus || r2.iBuySell == r1.iBuySell)
            continue;
        state = 3;
        if (r1.iBuySell == 1) std::memcpy(r2.cBuyParticipant, r1.cBuyParticipant, sizeof r2.cBuyParticipant);
        else std::memcpy(r2.cSellParticipant, r1.cSellParticipant, sizeof r2.cSellParticipant);
        stored = m_AppDb.WriteRecord(ctx->number, &r2, ctx) == 0;
        break;
    }
    // The first step is finished here. A refused lock or a failed write in the second no longer
    // undoes it, and status already says 3.
    if (!FinishWrite(ctx, stored)) return 1;
    if (state != 3) return 0;

    // And the side before it gets the other side's participant.
    if (BeginWriteLocked(index, ldbrec::kOrder) == nullptr) return LDB_LOCKFAIL;
    ldb_order_info r3{};
    // Goes back from r2, now the current position, to a row of the same fill and row kind on the
    // opposite side.
    while (m_AppDb.ReadPrevKey(ctx->number, kFill, &r3, ctx) == 0) {
        if (r3.lFillNumber != r2.lFillNumber || r3.iLatestStatus != r2.iLatestStatus || r3.iBuySell == r2.iBuySell)
            continue;
        if (r3.iBuySell == 2) std::memcpy(r3.cBuyParticipant, r2.cBuyParticipant, sizeof r3.cBuyParticipant);
        else std::memcpy(r3.cSellParticipant, r2.cSellParticipant, sizeof r3.cSellParticipant);
        stored = m_AppDb.WriteRecord(ctx->number, &r3, ctx) == 0;
        if (stored && row != nullptr) *row = r3;
        break;
    }
    return FinishWrite(ctx, stored) ? 0 : 1;
}

int CRDMDB::UpdateTrdIdxFillNoPair(int32_t fillNumber, int16_t* status, ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("UpdateTrdIdxFillNoPair");
    return UpdateTrdIdxFillNoLastTrdStatus(fillNumber, status, row, index);
}

// Steps through one contract in key G. The position must have been set in that key before, for
// example with ReadOrderTradeIndexG, and the row from that read is passed in to name the contract.
int CRDMDB::ReadOrderTrade(ldb_order_info* row, int16_t index) {
    m_AppDb.TraceCall("ReadOrderTrade");
    return ReadNextOfContract(row, index);
}

// ---- auction rows ----

int CRDMDB::ReadAuctionOrderTradeByKeyA(ldb_order_key_a key, ldb_auction_order_info* row, int16_t index) {
    m_AppDb.TraceCall("ReadAuctionOrderTradeByKeyA");
    return ReadFamilyRow(index, ldbrec::kAuctionOrder, Family<ldb_auction_order_info>::kKeyA, &key, row,
                         OrderRead::Exact, true);
}

int CRDMDB::ReadAuctionOrderTradeIndexB(const ldb_order_key_a* key, ldb_auction_order_info* row, int16_t index,
                                        int lockFlag) {
    m_AppDb.TraceCall("ReadAuctionOrderTradeIndexB");
    if (key == nullptr) return LDB_ABSENT;
    return ReadFamilyRow(index, ldbrec::kAuctionOrder, Family<ldb_auction_order_info>::kKeyA, key, row,
                         OrderRead::Exact, lockFlag != 0);
}

int CRDMDB::ReadAuctionOrderTradeIndexL(int16_t index, ldb_order_key_l key, ldb_auction_order_info* row) {
    m_AppDb.TraceCall("ReadAuctionOrderTradeIndexL");
    const int rc = ReadFamilyRow(index, ldbrec::kAuctionOrder, Family<ldb_auction_order_info>::kKeyL, &key, row,
                                 OrderRead::Exact, true);
    return rc == LDB_ABSENT ? 1 : rc;
}

// The type of row chooses the family: this overload sets the position in the auction rows' key G,
// from which the auction overload of ReadOrderTrade goes on.
int CRDMDB::ReadOrderTradeIndexG(const ldb_order_key_g* key, ldb_auction_order_info* row, int16_t index) {
    m_AppDb.TraceCall("ReadOrderTradeIndexG");
    if (key == nullptr) return LDB_ABSENT;
    return ReadFamilyRow(index, ldbrec::kAuctionOrder, Family<ldb_auction_order_info>::kKeyG, key, row,
                         OrderRead::Exact, false);
}

int CRDMDB::GetTradeGT(const ldb_order_key_trade* key, ldb_auction_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetTradeGT");
    return TradeKeyStep(key, row, index, OrderRead::After);
}

int CRDMDB::GetTradeLT(const ldb_order_key_trade* key, ldb_auction_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetTradeLT");
    return TradeKeyStep(key, row, index, OrderRead::Before);
}

int CRDMDB::GetTradeNext(const void* /*ignored*/, ldb_auction_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetTradeNext");
    return TradeKeyStep(nullptr, row, index, OrderRead::Next);
}

int CRDMDB::GetTradePrev(const void* /*ignored*/, ldb_auction_order_info* row, int16_t index) {
    m_AppDb.TraceCall("GetTradePrev");
    return TradeKeyStep(nullptr, row, index, OrderRead::Prev);
}

int CRDMDB::ReadAuctionTrdInfoLE(ldb_order_key_a key, ldb_auction_order_info* row, int16_t index) {
    m_AppDb.TraceCall("ReadAuctionTrdInfoLE");
    const int rc = ReadFamilyRow(index, ldbrec::kAuctionOrder, Family<ldb_auction_order_info>::kKeyA, &key, row,
                                 OrderRead::OrPrev, true);
    // The codes are those of ReadTrdInfoLE: 1 for a refused lock, LDB_ABSENT when there is no row
    // at or before the key.
    return rc == LDB_LOCKFAIL ? 1 : rc;
}

int CRDMDB::ReadAuctionTradeIndexB(int16_t index, ldb_order_key_a key, ldb_auction_order_info* row) {
    m_AppDb.TraceCall("ReadAuctionTradeIndexB");
    // Only the fill number has to agree. Unlike ReadTradeIndexB, the row found may have another
    // order number or row kind than the key.
    return WalkBackToMatch(index, key, row,
                           [&](const ldb_auction_order_info& r) { return r.lFillNumber == key.lFillNumber; });
}

int CRDMDB::ReadTrdIdxFillNoAuction(int16_t index, int32_t fillNumber, ldb_auction_order_info* first,
                                    ldb_auction_order_info* second, int* found) {
    m_AppDb.TraceCall("ReadTrdIdxFillNoAuction");
    return ReadFillPair(index, fillNumber, first, second, found);
}

int CRDMDB::GetTotalRecordsFromDB(const ldb_order_key_g* key, ldb_auction_order_info* row, ITradeTotals* totals,
                                  int16_t index) {
    m_AppDb.TraceCall("GetTotalRecordsFromDB");
    return AddTradeTotals(key, row, totals, index);
}

// Has a transaction of its own and gives 1 for a refused lock. The overload with ownTransaction
// gives LDB_STOREFAIL for it and can also overwrite the current row.
int CRDMDB::RewriteAuctionOrdTrdLDB(const ldb_order_key_a* key, const ldb_auction_order_info* row, int16_t index) {
    m_AppDb.TraceCall("RewriteAuctionOrdTrdLDB");
    if (key == nullptr) return LDB_STOREFAIL;
    return RewriteFamilyRow(index, Family<ldb_auction_order_info>::kKeyA, key, row, true, 1);
}

int CRDMDB::RewriteAuctionOrdTrdLDB(const ldb_order_key_a* key, const ldb_auction_order_info* row, int16_t index,
                                    int ownTransaction) {
    m_AppDb.TraceCall("RewriteAuctionOrdTrdLDB");
    // As with the order rows, the key may be null only when the current row is to be overwritten.
    if (ownTransaction && key == nullptr) return LDB_STOREFAIL;
    return RewriteFamilyRow(index, Family<ldb_auction_order_info>::kKeyA, key, row, ownTransaction != 0,
                            LDB_STOREFAIL);
}

int CRDMDB::RewriteAuctionOrderInfoLDB(int16_t index, ldb_order_key_l key, const ldb_auction_order_info* row) {
    m_AppDb.TraceCall("RewriteAuctionOrderInfoLDB");
    // Only 0 and 1 come back, so a refused lock, a missing row and a failed write look the same to
    // the caller.
    return RewriteFamilyRow(index, Family<ldb_auction_order_info>::kKeyL, &key, row, true, 1) == LDB_OK ? 0 : 1;
}

int CRDMDB::ReadOrderTrade(ldb_auction_order_info* row, int16_t index) {
    m_AppDb.TraceCall("ReadOrderTrade");
    return ReadNextOfContract(row, index);
}
