// The spread (multi-leg) order rows (10010): point reads and rewrites by order number, the
// outstanding and activity listings of a leg pair, and the trades of a multi-leg order gathered
// per leg from the order and trade rows (10008).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ldb/rdmdb.h"
#include "ldb/readlock.h"

namespace {

// Reads and rewrites spread rows, lists them by leg pair or status, and sums up the trades of a
// multi-leg order. The legs are reached through byte offsets by GetSpreadLeg and SetSpreadLeg,
// which must agree with each other and with the row layout. The listings walk an index under a
// read lock and filter each row, with SameLegPair deciding whether it belongs to the asked legs.
// GetSpdTradeData turns to the order rows instead, lets the caller's status object assign each
// trade to a leg, and then hands it the totals.
constexpr int kSpreadType = ldbrec::kSpreadOrder;
constexpr int kKeyLegPair = 10088;
constexpr int kKeyNumber = 10089;
constexpr int kKeyStatus = 10090;
constexpr int kKeyA = 8065;

// Where the legs sit in the row: legs 2 and 3 have their numbers two bytes further on than leg 1.
// Each leg: instrument 0, symbol 7, then expiry 18, strike 22, option type 26, CA level 30, five
// volumes 34, price 54, minimum fill 58, trigger 62, side 66, open/close 68, cover/uncover 69,
// give-up flag 70, price kind 71, last fill number 74 and quantity 78 (all + the shift).
constexpr int kLegBase[3] = {18, 100, 184};
// The shift keeps the numbers on four-byte boundaries: the expiry of leg 1 is at 18 + 18 = 36,
// that of leg 2 at 100 + 18 + 2 = 120 and that of leg 3 at 184 + 18 + 2 = 204. The instrument and
// symbol come before the gap and are not shifted.
constexpr int kLegShift[3] = {0, 2, 2};

const uint8_t* Bytes(const ldb_spd_order_info& row) { return reinterpret_cast<const uint8_t*>(&row); }
uint8_t* Bytes(ldb_spd_order_info& row) { return reinterpret_cast<uint8_t*>(&row); }

bool IsOpenState(int16_t state) { return state == 1 || state == 2 || state == 3; }

// Stops at the first zero byte or at the field's full size, so a field filled to its last byte
// without a terminator is still read within bounds.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Instrument, symbol, expiry, strike and option type of a leg equal the key's.
bool SameLeg(const SPD_LEG& leg, const char* instrument, const char* symbol, int32_t expiry, int32_t strike,
             const char* option) {
    // Texts are compared up to their terminator, so leftover bytes behind it do not matter. The CA
    // level is not part of the comparison.
    return Text(leg.cInstrumentName, 7) == Text(instrument, 7) && Text(leg.cSymbol, 11) == Text(symbol, 11) &&
           leg.lExpiryDate == expiry && leg.lStrikePrice == strike && Text(leg.cOptionType, 3) == Text(option, 3);
}

// Looks at the first two legs only; rows that differ just in the third leg count as the same pair.
bool SameLegPair(const ldb_spd_order_info& row, const ldb_spd_key_legpair& key) {
    return SameLeg(GetSpreadLeg(row, 0), key.cLeg1Instrument, key.cLeg1Symbol, key.lLeg1Expiry, key.lLeg1Strike,
                   key.cLeg1OptionType) &&
           SameLeg(GetSpreadLeg(row, 1), key.cLeg2Instrument, key.cLeg2Symbol, key.lLeg2Expiry, key.lLeg2Strike,
                   key.cLeg2OptionType);
}

}  // namespace

// Legs are numbered from 0. An index outside 0 to 2 gives an all-zero leg instead of an error.
SPD_LEG GetSpreadLeg(const ldb_spd_order_info& row, int leg) {
    SPD_LEG out{};
    if (leg < 0 || leg > 2) return out;
    const uint8_t* p = Bytes(row) + kLegBase[leg];
    const int d = kLegShift[leg];
    std::memcpy(out.cInstrumentName, p, 7);
    std::memcpy(out.cSymbol, p + 7, 11);
    std::memcpy(&out.lExpiryDate, p + 18 + d, 4);
    std::memcpy(&out.lStrikePrice, p + 22 + d, 4);
    std::memcpy(out.cOptionType, p + 26 + d, 3);
    std::memcpy(&out.iCALevel, p + 30 + d, 2);
    // Twenty bytes are the five four-byte volumes, copied in one go.
    std::memcpy(out.lQuantities, p + 34 + d, 20);
    std::memcpy(&out.lPrice, p + 54 + d, 4);
    std::memcpy(&out.lMinFill, p + 58 + d, 4);
    std::memcpy(&out.lTrigger, p + 62 + d, 4);
    std::memcpy(&out.iBuySell, p + 66 + d, 2);
    out.cOpenClose = static_cast<char>(p[68 + d]);
    out.cCoverUncover = static_cast<char>(p[69 + d]);
    out.cGiveUp = static_cast<char>(p[70 + d]);
    out.cOrderType = static_cast<char>(p[71 + d]);
    // For legs 1 and 2 the last fill closes the block: 18 + 78 + 4 = 100 and 100 + 80 + 4 = 184,
    // which are the bases of the legs that follow. For leg 3 both fields stay 0.
    if (leg < 2) {
        std::memcpy(&out.lLastFillNumber, p + 74 + d, 4);
        std::memcpy(&out.lLastFillQty, p + 78 + d, 4);
    }
    return out;
}

// The mirror of GetSpreadLeg: a changed offset must be changed in both. An index outside 0 to 2
// does nothing. Bytes between the fields, such as the one after the option type, keep their value,
// so a leg can be read, altered and put back without disturbing the rest of the row.
void SetSpreadLeg(ldb_spd_order_info& row, int leg, const SPD_LEG& value) {
    if (leg < 0 || leg > 2) return;
    uint8_t* p = Bytes(row) + kLegBase[leg];
    const int d = kLegShift[leg];
    std::memcpy(p, value.cInstrumentName, 7);
    std::memcpy(p + 7, value.cSymbol, 11);
    std::memcpy(p + 18 + d, &value.lExpiryDate, 4);
    std::memcpy(p + 22 + d, &value.lStrikePrice, 4);
    std::memcpy(p + 26 + d, value.cOptionType, 3);
    std::memcpy(p + 30 + d, &value.iCALevel, 2);
    std::memcpy(p + 34 + d, value.lQuantities, 20);
    std::memcpy(p + 54 + d, &value.lPrice, 4);
    std::memcpy(p + 58 + d, &value.lMinFill, 4);
    std::memcpy(p + 62 + d, &value.lTrigger, 4);
    std::memcpy(p + 66 + d, &value.iBuySell, 2);
    p[68 + d] = static_cast<uint8_t>(value.cOpenClose);
    p[69 + d] = static_cast<uint8_t>(value.cCoverUncover);
    p[70 + d] = static_cast<uint8_t>(value.cGiveUp);
    p[71 + d] = static_cast<uint8_t>(value.cOrderType);
    // The third leg has no last-fill fields: the price difference follows it.
    if (leg < 2) {
        std::memcpy(p + 74 + d, &value.lLastFillNumber, 4);
        std::memcpy(p + 78 + d, &value.lLastFillQty, 4);
    }
}

std::string SpreadAccount(const ldb_spd_order_info& row) { return Text(row.cAccountNumber, sizeof row.cAccountNumber); }
std::string SpreadBrokerId(const ldb_spd_order_info& row) { return Text(row.cBrokerId, sizeof row.cBrokerId); }

int CRDMDB::ReadSpdOrderTradeIndexA(const ldb_spd_order_key* key, ldb_spd_order_info* row, int16_t index) {
    m_AppDb.TraceCall("ReadSpdOrderTradeIndexA");
    if (key == nullptr) return LDB_ABSENT;
    return ReadFamilyRow(index, kSpreadType, kKeyNumber, key, row, OrderRead::Exact, true);
}

// Like ReadSpdOrderTradeIndexA, but with a lockFlag of 0 the read is made without its own lock,
// for a caller that already holds one.
int CRDMDB::ReadSpdOrderTradeIndexB(const ldb_spd_order_key* key, ldb_spd_order_info* row, int16_t index,
                                    int lockFlag) {
    m_AppDb.TraceCall("ReadSpdOrderTradeIndexB");
    if (key == nullptr) return LDB_ABSENT;
    return ReadFamilyRow(index, kSpreadType, kKeyNumber, key, row, OrderRead::Exact, lockFlag != 0);
}

int CRDMDB::ReadSpdOrderTradeIndexForRTO(const ldb_spd_order_key* key, LdbSpreadOrderList& rows, int16_t index) {
    m_AppDb.TraceCall("ReadSpdOrderTradeIndexForRTO");
    return ReadOpenOrders(index, kSpreadType, kKeyNumber, key, rows);
}

int CRDMDB::RewriteSpdOrderTradeIndexA(const ldb_spd_order_key* key, const ldb_spd_order_info* row, int16_t index) {
    m_AppDb.TraceCall("RewriteSpdOrderTradeIndexA");
    return RewriteSpdOrdTrdLDB(key, row, index, 1);
}

// With ownTransaction set, finds the row by key and overwrites it within one locked transaction.
// Without it, the key is ignored and the context's current record is overwritten, so the caller
// must have positioned the context on the right row and must see to the lock and the transaction.
int CRDMDB::RewriteSpdOrdTrdLDB(const ldb_spd_order_key* key, const ldb_spd_order_info* row, int16_t index,
                                int ownTransaction) {
    m_AppDb.TraceCall("RewriteSpdOrdTrdLDB");
    if (row == nullptr || (ownTransaction && key == nullptr)) return LDB_STOREFAIL;
    const ldb_spd_order_info copy = *row;
    if (!ownTransaction) {
        DB_CONTEXT* ctx = GetDBContext(index);
        return m_AppDb.WriteRecord(ctx->number, &copy, ctx) == 0 ? LDB_OK : LDB_STOREFAIL;
    }
    ldb_spd_order_key value = *key;
    // Clears the filler in a local copy, so stray bytes in the caller's key cannot affect the
    // search.
    std::memset(value.cFiller, 0, sizeof value.cFiller);
    DB_CONTEXT* ctx = BeginWriteLocked(index, kSpreadType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    int16_t flag = m_AppDb.FindKey(ctx->number, kKeyNumber, &value, ctx);
    // WriteRecord acts on the record FindKey has just made current, so it must not run when the
    // search failed.
    if (flag == 0) flag = m_AppDb.WriteRecord(ctx->number, &copy, ctx);
    // FinishWrite gets the joint outcome, so a key that was not found and a failed write both end
    // in LDB_STOREFAIL.
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::GetSpreadInfo(LdbSpreadOrderList& rows) {
    m_AppDb.TraceCall("GetSpreadInfo");
    return ReadAllRows(1, kSpreadType, rows);
}

// Appends to rows without clearing it, and returns LDB_OK even if no row qualifies.
int CRDMDB::GetSpdDisplayRecordsForOutOrdVList(std::vector<ldb_spd_order_info>& rows) {
    m_AppDb.TraceCall("GetSpdDisplayRecordsForOutOrdVList");
    DB_CONTEXT* ctx = GetDBContext(1);
    CReadLock lock(m_AppDb, ctx, kSpreadType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_spd_order_key start{};
    // An order number of -1 sorts ahead of all rows numbered 0 or higher, so the walk starts at
    // the front of the index.
    start.dOrderNumber = -1.0;
    start.iLatestStatus = 1;
    ldb_spd_order_info row{};
    for (int16_t flag = m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyNumber, &start, &row, ctx); flag == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyNumber, &row, ctx)) {
        const int16_t state = row.iOrderTradeStatus;
        // Shuts out states 4, 5 and 6 rather than asking IsOpenState, so a state outside 1 to 3,
        // such as 7, would pass here but not in LDBReadSpdOrd.
        if (row.iLatestStatus == 1 && row.iOrderType == 1 && state != 4 && state != 5 && state != 6)
            rows.push_back(row);
    }
    return LDB_OK;
}

int CRDMDB::GetSpdActivityLog(ldb_spd_key_legpair key, LdbSpreadOrderList& rows) {
    m_AppDb.TraceCall("GetSpdActivityLog");
    rows.clear();
    DB_CONTEXT* ctx = GetDBContext(1);
    CReadLock lock(m_AppDb, ctx, kSpreadType);
    if (!lock.Granted()) return LDB_ABSENT;
    ldb_spd_order_info row{};
    // Rows of one leg pair lie together in this key, so the walk can stop at the first row with
    // other legs.
    for (int16_t flag = m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyLegPair, &key, &row, ctx);
         flag == 0 && SameLegPair(row, key); flag = m_AppDb.ReadNextKey(ctx->number, kKeyLegPair, &row, ctx)) {
        // Skips the row but not the walk: the loop still steps on to the next one.
        if (row.iOrderType != 1 || row.iOrderTradeStatus < 1 || row.iOrderTradeStatus > 5) continue;
        rows.push_back(std::make_unique<ldb_spd_order_info>(row));
    }
    return rows.empty() ? LDB_ABSENT : LDB_OK;
}

// Returns the flag that ended the scan, which is nonzero even when rows were found, so the caller
// has to look at rows itself. Matches are appended to what the list already holds.
int CRDMDB::LDBReadSpdOrd(ldb_spd_key_status key, std::vector<ldb_spd_order_info>& rows,
                          const SPD_CLIENT_FILTER* filter, int16_t index, int side) {
    m_AppDb.TraceCall("LDBReadSpdOrd");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kSpreadType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    // No filter means all accounts.
    const std::string selector = filter != nullptr ? Text(filter->cSelector, sizeof filter->cSelector) : "ALL";
    const std::string account = filter != nullptr ? Text(filter->cAccount, sizeof filter->cAccount) : "";
    ldb_spd_order_info row{};
    int16_t flag = m_AppDb.FindKeyAfterAndRead(ctx->number, kKeyStatus, &key, &row, ctx);
    // The scan reads on past the leg pair to the end of the key.
    for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, kKeyStatus, &row, ctx)) {
        if (!SameLegPair(row, key.legs)) continue;
        const std::string rowAccount = SpreadAccount(row);
        // "ALL CLIENT" takes rows whose account differs from the broker's id: account "C1" under
        // broker "B7" passes, account "B7" does not. Any other selector asks for the exact
        // account, unless it is "ALL".
        const bool client = selector == "ALL CLIENT" ? rowAccount != SpreadBrokerId(row)
                                                     : rowAccount == account || selector == "ALL";
        if (!client) continue;
        // The side is compared with the second leg, not the first.
        if (IsOpenState(row.iOrderTradeStatus) && row.iLatestStatus != 0 && row.iOrderType == 1 &&
            GetSpreadLeg(row, 1).iBuySell == side)
            rows.push_back(row);
    }
    return flag;
}

// Appends one entry per trade to legs and lets the status object work out the quantities. The key
// must lead to the order's first row with latest status 2, since a first row of another status
// ends the walk at once.
int CRDMDB::GetSpdTradeData(std::vector<LEG_TRD>& legs, const ldb_spd_order_info* order, ldb_order_key_a key,
                            IMultiLegOrderStatus* status, int16_t index) {
    m_AppDb.TraceCall("GetSpdTradeData");
    if (order == nullptr || status == nullptr) return LDB_ABSENT;
    int32_t traded[3] = {0, 0, 0};
    int32_t earlier[3] = {0, 0, 0};
    bool found = false;
    const bool futures = std::strncmp(GetSpreadLeg(*order, 0).cInstrumentName, "FUT", 3) == 0;
    const int mode = futures ? 1 : 0;
    DB_CONTEXT* ctx = GetDBContext(index);
    {
        // The status object's call-backs read on this thread while the trades' read lock is held.
        CReadLock lock(m_AppDb, ctx, ldbrec::kOrder);
        ldb_order_info row{};
        // A refused lock is treated like an empty walk: the totals stay 0, the Fill calls still
        // run and the result is LDB_ABSENT.
        int16_t flag = lock.Granted() ? m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyA, &key, &row, ctx) : 1;
        for (; flag == 0 && row.dOrderNumber == key.dOrderNumber && row.iLatestStatus == 2;
             flag = m_AppDb.ReadNextKey(ctx->number, kKeyA, &row, ctx)) {
            LEG_TRD entry{};
            entry.lFillNumber = row.lFillNumber;
            // A trade that matches neither leg 1 nor leg 2 is counted to leg 3 without a test of
            // its own.
            const int leg = status->TradeMatchesLeg1(row, *order, mode)   ? 0
                            : status->TradeMatchesLeg2(row, *order, mode) ? 1
                                                                          : 2;
            traded[leg] += row.lFillQty;
            // For instruments other than futures the third leg is left out, so earlier[2] stays 0.
            if (leg < 2 || futures) {
                if (row.iOrderTradeStatus == 11) earlier[leg] += row.lFillQty;
                else status->AccumulateEarlierLegQty(row, &earlier[leg]);
            }
            std::snprintf(entry.cLegName, sizeof entry.cLegName, "LEG%d", leg + 1);
            // A cancelled trade is listed but no longer traded.
            if (std::strncmp(row.cActivity, "TC", 2) == 0) traded[leg] -= row.lFillQty;
            entry.lFillQty = row.lFillQty;
            entry.lFillPrice = row.lFillPrice;
            entry.lActivityTime = row.lActivityTime;
            std::memcpy(entry.cActivity, row.cActivity, strnlen(row.cActivity, sizeof row.cActivity));
            legs.push_back(entry);
            found = true;
        }
    }
    // Runs after the block has ended, so the read lock is already released. Leg 2 also receives
    // leg 1's earlier quantity, so the walk must be complete before the first of these calls.
    status->FillLeg1Quantities(legs, *order, traded[0], earlier[0]);
    status->FillLeg2Quantities(legs, *order, traded[1], earlier[1], earlier[0]);
    status->FillLeg3Quantities(legs, *order, traded[2], earlier[2]);
    return found ? LDB_OK : LDB_ABSENT;
}
