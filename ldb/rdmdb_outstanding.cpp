// Outstanding-order pages, totals and the contract jump: walks over market 1's order rows
// (10008) and auction rows (10022) of one contract, row by row decided by the model.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/rdmdb.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

namespace {
// Context number handed to GetDBContext by the page walks, totals, jumps and two of the three
// single-row reads; GetCMLDBOORecords takes context 0 instead.
constexpr int16_t kMarket = 1;
constexpr int kKeyOrderContract = 8064;
constexpr int kKeyOrderStopLoss = 8069;
constexpr int kKeyAuctionContract = 22062;
constexpr int kKeyAuctionStopLoss = 22067;
constexpr int kKeyOrderCM = 8071;
// Selector value that moves a walk from the contract key to the stop-loss key; any other selector
// stays on the contract key.
constexpr int kStopLossSelector = 3;
constexpr const char* kLockText = "Error while locking record in Outstanding Orders";

// The option type of the first contract jump, kept for the later ones.
char g_jumpOptionType[3] = {};

// The read lock of a walk; false after the refusal is shown in a box.
bool ReadLockOrShow(CRDMAppDatabase& app, DB_CONTEXT* ctx, int rectype, const char* caption) {
    // LockRecordType answers 0 when the lock is granted. From then on the caller owns the lock and
    // has to call FreeRecordType on each way out.
    if (app.LockRecordType(rectype, ctx->number, "r", ctx) == 0) return true;
    MessageBox(nullptr, kLockText, caption, MB_ICONERROR);
    return false;
}

// The filter as the walk uses it: the bytes no key component covers are made zero.
ldb_order_key_contract CleanFilter(const ldb_order_key_contract* filter) {
    ldb_order_key_contract f{};
    // A null filter becomes an all-zero key, so callers can use the result without a null check of
    // their own.
    if (filter == nullptr) return f;
    std::memcpy(f.cInstrumentName, filter->cInstrumentName, sizeof f.cInstrumentName);
    std::memcpy(f.cSymbol, filter->cSymbol, sizeof f.cSymbol);
    std::memcpy(f.cSeries, filter->cSeries, sizeof f.cSeries);
    f.lExpiryDate = filter->lExpiryDate;
    f.lStrikePrice = filter->lStrikePrice;
    std::memcpy(f.cOptionType, filter->cOptionType, sizeof f.cOptionType);
    f.iCALevel = filter->iCALevel;
    f.iLatestStatus = filter->iLatestStatus;
    f.lPrice = filter->lPrice;
    f.lLastModified = filter->lLastModified;
    f.iAuxKeyField = filter->iAuxKeyField;
    f.iBookType = filter->iBookType;
    return f;
}

// Actions 1 to 3 walk up the index and 4 and 5 walk down. Any other value is neither, and both the
// page walk and the single-row read answer it with LDB_ABSENT.
bool Forward(int action) { return action >= 1 && action <= 3; }
bool Backward(int action) { return action == 4 || action == 5; }

// Prices are stored in hundredths: 12345 becomes "123.45" and 5 becomes "0.05". Instruments
// starting with FUT print the stored integer unchanged.
std::string StrikeText(int32_t strike, const char* instrument) {
    char text[16] = {};
    if (std::strncmp(instrument, "FUT", 3) == 0) {
        std::snprintf(text, sizeof text, "%d", strike);
    } else {
        // The point before the last two digits, also for values of fewer than three digits.
        const long long v = strike;
        // The sign is printed on its own because integer division would lose it: -5 / 100 is 0,
        // yet the text must be "-0.05". The widening to long long keeps the absolute value of the
        // lowest int32_t representable.
        std::snprintf(text, sizeof text, "%s%lld.%02lld", v < 0 ? "-" : "", std::llabs(v) / 100, std::llabs(v) % 100);
    }
    return text;
}
}  // namespace

// Turns a contract filter into a stop-loss key. The order number and iAuxKeyField stay zero;
// OutstandingPageWalk sets them afterwards when it continues from a known row. A null filter
// leaves the whole key zero, including the series.
void CRDMDB::FillIndexForStopLossBookFO(ldb_order_key_stoploss* key, const ldb_order_key_contract* filter) {
    if (key == nullptr) return;
    std::memset(key, 0, sizeof *key);
    if (filter == nullptr) return;
    std::memcpy(key->cInstrumentName, filter->cInstrumentName, 7);
    std::memcpy(key->cSymbol, filter->cSymbol, 11);
    std::memcpy(key->cOptionType, filter->cOptionType, 3);
    key->lExpiryDate = filter->lExpiryDate;
    key->lStrikePrice = filter->lStrikePrice;
    key->iCALevel = filter->iCALevel;
    key->iBookType = filter->iBookType;
    key->iLatestStatus = filter->iLatestStatus;
    key->lLastModified = filter->lLastModified;
    key->lPrice = filter->lPrice;
    // The series is fixed to "XX" whatever the filter holds, and the third byte copied is the
    // terminator.
    std::memcpy(key->cSeries, "XX", 3);
}

// Reads one page: it positions on the chosen key, steps through rows in the action's direction and
// lets the model accept, skip or stop. firstRows and lastRows are indexed by side, 1 or 2, so they
// need at least three elements, while sideFlags is indexed by side - 1.
template <typename Row>
int CRDMDB::OutstandingPageWalk(int rectype, int plainKey, int stopKey, int action,
                                const ldb_order_key_contract* filter, void* displayRows, int pageSize, int side,
                                IOSOrdersModel* model, Row* firstRows, Row* lastRows, int selector,
                                const int32_t* sideFlags, const char* caption) {
    DB_CONTEXT* ctx = GetDBContext(kMarket);
    Row row{};
    const ldb_order_key_contract f = CleanFilter(filter);
    ldb_order_key_stoploss stop{};
    const void* key = &f;
    int field = plainKey;
    const bool sideOk = (side == 1 || side == 2) && firstRows != nullptr && lastRows != nullptr;
    if (selector == kStopLossSelector) {
        FillIndexForStopLossBookFO(&stop, &f);
        // Action 3 continues from the last row of the previous page and action 4 from its first
        // row; other actions keep order number zero. This has to follow
        // FillIndexForStopLossBookFO, which clears the key. The time part still comes from the
        // filter, not from the boundary row.
        const Row* boundary = !sideOk ? nullptr : action == 3 ? &lastRows[side] : action == 4 ? &firstRows[side] : nullptr;
        if (boundary != nullptr) {
            stop.dOrderNumber = boundary->dOrderNumber;
            stop.iAuxKeyField = boundary->iAuxKeyField;
        }
        key = &stop;
        field = stopKey;
    }
    // The lock is taken before the arguments are checked, so a refused lock is reported even for a
    // bad request. Both returns below release it.
    if (!ReadLockOrShow(m_AppDb, ctx, rectype, caption)) return LDB_LOCKFAIL;
    if (pageSize <= 0 || model == nullptr || !sideOk || (!Forward(action) && !Backward(action))) {
        m_AppDb.FreeRecordType(rectype, ctx->number, ctx);
        // An empty page size counts as success even when the model or side is also invalid; other
        // bad arguments give LDB_ABSENT.
        return pageSize <= 0 ? LDB_OK : LDB_ABSENT;
    }
    const bool forward = Forward(action);
    int16_t flag = forward ? m_AppDb.FindKeyAfterAndRead(ctx->number, field, key, &row, ctx)
                           : m_AppDb.FindKeyBeforeAndRead(ctx->number, field, key, &row, ctx);
    // The backward search may land among rows sharing the filter's time, so the position is
    // corrected by order number. Example: the boundary is order 50 and the search lands on 30 of
    // the same time, followed by 40 and 50. The loop moves up to 50 and stops there, because 50 >
    // 50 is false.
    if (action == 4 && flag == 0) {
        // Rows of the boundary's time that sort before it by order number belong to this page.
        const int32_t keyTime = f.lLastModified;
        const Row& first = firstRows[side];
        bool atEnd = false;
        while (row.lLastModified == keyTime && first.dOrderNumber > row.dOrderNumber) {
            // The next row goes into its own buffer so that row still holds the last good record
            // when the read fails at the end of the index.
            Row nextRow{};
            if (m_AppDb.ReadNextKey(ctx->number, field, &nextRow, ctx) != 0) {
                atEnd = true;
                break;
            }
            row = nextRow;
        }
        // A zero side flag steps back once more, so in the example the page starts at 40. With a
        // non-zero flag or no flags at all it starts at 50 itself.
        if (row.lLastModified == keyTime && sideFlags != nullptr && sideFlags[side - 1] == 0) {
            // Past the last row the key has no position: find the current row again first.
            if (atEnd) m_AppDb.ReadPrevKey(ctx->number, field, &row, ctx);
            // This result replaces flag, so when no row comes before the boundary the loop below
            // does not run and the page stays empty.
            flag = m_AppDb.ReadPrevKey(ctx->number, field, &row, ctx);
        } else if (atEnd) {
            m_AppDb.ReadPrevKey(ctx->number, field, &row, ctx);
        }
    }
    int added = 0;
    while (flag == 0 && added < pageSize) {
        int stopFlag = 0;
        // Model verdict and stopFlag are independent: a row can be accepted and also end the walk,
        // which is why the stop is tested after the row has been added.
        if (model->MatchOrderRowByType(f, row, side, &stopFlag, action)) {
            model->AddRecordData(row, side, displayRows);
            // Boundaries are kept in walk order, so on a backward page firstRows holds the row
            // nearest the starting position. If no row matches, both arrays keep what the previous
            // page left in them.
            if (added == 0) firstRows[side] = row;
            lastRows[side] = row;
            ++added;
        }
        if (stopFlag) break;
        // The read also happens after the row that fills the page, which lets flag tell whether
        // the index goes on.
        flag = forward ? m_AppDb.ReadNextKey(ctx->number, field, &row, ctx)
                       : m_AppDb.ReadPrevKey(ctx->number, field, &row, ctx);
    }
    m_AppDb.FreeRecordType(rectype, ctx->number, ctx);
    // LDB_ABSENT means the index ran out, not that the page is empty: with pageSize 10 and the
    // tenth match being the last record, ten rows are delivered and LDB_ABSENT is returned. A stop
    // by the model leaves flag at 0 and gives LDB_OK, even with no row added.
    return flag == 0 ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::GetAllFOLDBOORecords(int action, const ldb_order_key_contract* filter, void* displayRows, int pageSize,
                                 int side, IOSOrdersModel* model, ldb_order_info* firstRows,
                                 ldb_order_info* lastRows, int selector, int /*ignored*/, const int32_t* sideFlags) {
    m_AppDb.TraceCall("GetAllFOLDBOORecords");
    // The row type is deduced from firstRows and lastRows, so order rows and auction rows share
    // one walk.
    return OutstandingPageWalk(ldbrec::kOrder, kKeyOrderContract, kKeyOrderStopLoss, action, filter, displayRows,
                               pageSize, side, model, firstRows, lastRows, selector, sideFlags, "ZORT-CO");
}

int CRDMDB::GetAllCMLDBOORecords(int action, const ldb_order_key_contract* filter, void* displayRows, int pageSize,
                                 int side, IOSOrdersModel* model, ldb_auction_order_info* firstRows,
                                 ldb_auction_order_info* lastRows, int selector, int /*ignored*/,
                                 const int32_t* sideFlags) {
    m_AppDb.TraceCall("GetAllCMLDBOORecords");
    return OutstandingPageWalk(ldbrec::kAuctionOrder, kKeyAuctionContract, kKeyAuctionStopLoss, action, filter,
                               displayRows, pageSize, side, model, firstRows, lastRows, selector, sideFlags,
                               "ZORT-CO");
}

// Sums the remaining volume of the rows the model matches to the contract, using the same key
// choice as the page walk but always going forward from the filter's position.
template <typename Row>
int CRDMDB::OutstandingTotals(int rectype, int plainKey, int stopKey, const ldb_order_key_contract* filter,
                              double* totals, int selector, IOSOrdersModel* model, const char* caption) {
    DB_CONTEXT* ctx = GetDBContext(kMarket);
    const ldb_order_key_contract f = CleanFilter(filter);
    ldb_order_key_stoploss stop{};
    const void* key = &f;
    int field = plainKey;
    if (selector == kStopLossSelector) {
        FillIndexForStopLossBookFO(&stop, &f);
        key = &stop;
        field = stopKey;
    }
    if (!ReadLockOrShow(m_AppDb, ctx, rectype, caption)) return LDB_LOCKFAIL;
    Row row{};
    // Without totals or a model nothing is read, and the result is still LDB_OK.
    if (totals != nullptr && model != nullptr) {
        for (int16_t flag = m_AppDb.FindKeyAfterAndRead(ctx->number, field, key, &row, ctx); flag == 0;
             flag = m_AppDb.ReadNextKey(ctx->number, field, &row, ctx)) {
            int stopFlag = 0;
            if (model->MatchOrderRowToContract(f, row, &stopFlag)) {
                // Volumes are added to what totals already holds, so the caller must zero both
                // elements first. Rows with iBuySell 1 go to totals[0] and 2 to totals[1]; other
                // values count in neither. Starting from zero, buys of 100 and 50 and a sell of 30
                // give 150 and 30.
                if (row.iBuySell == 1) totals[0] += row.lTotalVolRemaining;
                else if (row.iBuySell == 2) totals[1] += row.lTotalVolRemaining;
            } else if (stopFlag) {
                // The stop flag counts only on a row that did not match; a matched row is summed
                // and the walk goes on. Running off the end of the index is the other normal
                // finish.
                break;
            }
        }
    }
    m_AppDb.FreeRecordType(rectype, ctx->number, ctx);
    return LDB_OK;
}

int CRDMDB::GetFOOOTotals(const ldb_order_key_contract* filter, double* totals, int selector, IOSOrdersModel* model) {
    m_AppDb.TraceCall("GetFOOOTotals");
    // The row type is named explicitly because no parameter of OutstandingTotals carries it.
    return OutstandingTotals<ldb_order_info>(ldbrec::kOrder, kKeyOrderContract, kKeyOrderStopLoss, filter, totals,
                                             selector, model, "ZORT-CO");
}

int CRDMDB::GetCMOOTotals(const ldb_order_key_contract* filter, double* totals, int selector, IOSOrdersModel* model) {
    m_AppDb.TraceCall("GetCMOOTotals");
    return OutstandingTotals<ldb_auction_order_info>(ldbrec::kAuctionOrder, kKeyAuctionContract, kKeyAuctionStopLoss,
                                                     filter, totals, selector, model, "RazeVuro");
}

namespace {

// The option type of the first order-book jump, kept for the later ones (the auction jump keeps
// its own).
char g_orderJumpOptionType[3] = {};

// Chosen by direction alone, so GetNewSecurityCM can give the same answer without walking at all.
int JumpMessageId(int direction) { return direction == 1 ? 65090 : direction == 2 ? 65088 : 61235; }

// The walk of the contract jumps, under the read lock already taken: the first row from first(),
// then row by row in the jump's direction while the model skips it. describe() fills the contract
// text of a row found (the text is cleared and its common fields set first); when none is found a
// message id is stored. The lock is freed; 0 or -1.
template <typename Row, typename First, typename Describe>
int JumpToContract(CRDMAppDatabase& app, DB_CONTEXT* ctx, int rectype, int field, const OS_JUMP_REQUEST& request,
                   const ldb_order_key_contract& filter, const char* optionType, First first, Describe describe) {
    // Any direction other than 2 walks forward.
    const bool back = request.nDirection == 2;
    Row row{};
    // A row is only reported once one was read: the cleared buffer is no contract.
    int16_t flag = first(&row);
    // A non-zero answer from the model means the row is skipped. The loop ends with flag 0 on a
    // wanted row, or with another value once the rows run out.
    while (flag == 0 && request.pModel != nullptr && request.pModel->IsOrderRowFilteredOut(filter, row, optionType) != 0)
        flag = back ? app.ReadPrevKey(ctx->number, field, &row, ctx) : app.ReadNextKey(ctx->number, field, &row, ctx);
    // Without a model no row can be judged, so the jump counts as not found even if first() read
    // one.
    const bool found = flag == 0 && request.pModel != nullptr;
    if (found && request.pContractText != nullptr) {
        OS_CONTRACT_TEXT& t = *request.pContractText;
        std::memset(&t, 0, sizeof t);
        std::memcpy(t.cInstrumentName, row.cInstrumentName, sizeof t.cInstrumentName);
        // The row's bytes may fill the field to its last position, so the terminator is forced;
        // the same is done for the symbol.
        t.cInstrumentName[sizeof t.cInstrumentName - 1] = 0;
        std::memcpy(t.cSymbol, row.cSymbol, sizeof t.cSymbol);
        t.cSymbol[sizeof t.cSymbol - 1] = 0;
        std::memcpy(t.cOptionType, row.cOptionType, sizeof t.cOptionType);
        std::snprintf(t.cCALevelText, sizeof t.cCALevelText, "%d", row.iCALevel);
        // Runs after the common fields are set because both describe functions read
        // t.cInstrumentName to choose the strike format.
        describe(row, t);
    }
    if (!found && request.pMessageId != nullptr) *request.pMessageId = JumpMessageId(request.nDirection);
    app.FreeRecordType(rectype, ctx->number, ctx);
    // A failed search gives -1 rather than LDB_ABSENT, and a refused lock is reported earlier by
    // the callers as LDB_LOCKFAIL.
    return found ? LDB_OK : -1;
}

void SetExpiryText(OS_CONTRACT_TEXT& t, int32_t expiry) {
    char date[16] = {};
    CUtility::SecondsToDateText(expiry, date);
    ldbtext::SetField(t.cExpiryText, date);
}

}  // namespace

// Jumps over auction rows. On the contract key the walk starts at the first or last record of the
// index and leaves it to the model to compare with the filter; on the stop-loss key it starts from
// the filter's position.
int CRDMDB::GetNewSecurityCMAuction(OS_JUMP_REQUEST request) {
    m_AppDb.TraceCall("GetNewSecurityCMAuction");
    const ldb_order_key_contract f = CleanFilter(&request.filter);
    // Direction 1 stores the filter's option type, and other directions reuse the stored one
    // whatever their own filter says. The value outlives the call and is stored before the lock,
    // so it changes even when the lock is refused.
    if (request.nDirection == 1) std::memcpy(g_jumpOptionType, f.cOptionType, 3);
    DB_CONTEXT* ctx = GetDBContext(kMarket);
    constexpr int rectype = ldbrec::kAuctionOrder;
    if (!ReadLockOrShow(m_AppDb, ctx, rectype, "ZORT-CO")) return LDB_LOCKFAIL;
    const bool stopLoss = request.nBookTypeSelector == kStopLossSelector;
    const bool back = request.nDirection == 2;
    ldb_order_key_stoploss stop{};
    FillIndexForStopLossBookFO(&stop, &f);
    const int field = stopLoss ? kKeyAuctionStopLoss : kKeyAuctionContract;
    return JumpToContract<ldb_auction_order_info>(
        m_AppDb, ctx, rectype, field, request, f, g_jumpOptionType,
        [&](ldb_auction_order_info* row) {
            if (stopLoss)
                return back ? m_AppDb.FindKeyBeforeAndRead(ctx->number, field, &stop, row, ctx)
                            : m_AppDb.FindKeyAfterAndRead(ctx->number, field, &stop, row, ctx);
            return back ? m_AppDb.FindLastKeyAndRead(ctx->number, field, row, ctx)
                        : m_AppDb.FindFirstKeyAndRead(ctx->number, field, row, ctx);
        },
        [&](const ldb_auction_order_info& row, OS_CONTRACT_TEXT& t) {
            t.cMark = stopLoss ? 0 : 'A';
            std::memcpy(t.cSeries, stopLoss ? "XX" : "GS", 3);
            // On the contract key the expiry text stays empty, since JumpToContract cleared the
            // whole structure.
            if (stopLoss) SetExpiryText(t, row.lExpiryDate);
            ldbtext::SetField(t.cStrikeText, StrikeText(row.lStrikePrice, t.cInstrumentName));
        });
}

int CRDMDB::GetNewSecurityFO(OS_JUMP_REQUEST request) {
    m_AppDb.TraceCall("GetNewSecurityFO");
    const ldb_order_key_contract f = CleanFilter(&request.filter);
    // Kept apart from the auction jump's value, so alternating between the two kinds of jump does
    // not mix their option types.
    if (request.nDirection == 1) std::memcpy(g_orderJumpOptionType, f.cOptionType, 3);
    DB_CONTEXT* ctx = GetDBContext(kMarket);
    constexpr int rectype = ldbrec::kOrder;
    if (!ReadLockOrShow(m_AppDb, ctx, rectype, "ZORT-CO")) return LDB_LOCKFAIL;
    const bool stopLoss = request.nBookTypeSelector == kStopLossSelector;
    const bool back = request.nDirection == 2;
    ldb_order_key_stoploss stop{};
    FillIndexForStopLossBookFO(&stop, &f);
    const int field = stopLoss ? kKeyOrderStopLoss : kKeyOrderContract;
    // Both keys are locals captured by reference in the lambdas, which is valid because
    // JumpToContract calls them before it returns.
    const void* key = stopLoss ? static_cast<const void*>(&stop) : static_cast<const void*>(&f);
    return JumpToContract<ldb_order_info>(
        m_AppDb, ctx, rectype, field, request, f, g_orderJumpOptionType,
        // The walk starts from the filter's own position.
        [&](ldb_order_info* row) {
            return back ? m_AppDb.FindKeyBeforeAndRead(ctx->number, field, key, row, ctx)
                        : m_AppDb.FindKeyAfterAndRead(ctx->number, field, key, row, ctx);
        },
        [&](const ldb_order_info& row, OS_CONTRACT_TEXT& t) {
            std::memcpy(t.cSeries, "XX", 3);
            SetExpiryText(t, row.lExpiryDate);
            char strike[32] = {};
            if (std::strncmp(t.cInstrumentName, "FUT", 3) == 0) {
                std::snprintf(strike, sizeof strike, "%d", row.lStrikePrice);
            } else {
                std::string format;
                // The precision lookup goes through gApp, so it is made only when a session
                // exists; otherwise two decimals are used.
                const int precision = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(t.cSymbol) : 2;
                BuildFloatFormat(format, -1, precision, TRUE);
                // The stored hundredths are scaled first: 12345 is passed as 123.45, and the
                // symbol's precision decides how many decimals are shown.
                std::snprintf(strike, sizeof strike, format.c_str(), row.lStrikePrice / 100.0);
            }
            ldbtext::SetField(t.cStrikeText, strike);
        });
}

int CRDMDB::GetNewSecurityCM(OS_JUMP_REQUEST request) {
    m_AppDb.TraceCall("GetNewSecurityCM");
    // Nothing calls it: it answers as if no contract were found.
    if (request.pMessageId != nullptr) *request.pMessageId = JumpMessageId(request.nDirection);
    // No lock was taken here, so there is none to free.
    return -1;
}

namespace {
// Reads the one row the key search lands on, with no model to judge it. A null key or an unknown
// action searches nothing and gives LDB_ABSENT, though the lock is still taken and released.
template <typename Db, typename Key>
int SingleOrderRow(Db& app, DB_CONTEXT* ctx, int field, int action, const Key* key, ldb_order_info* row,
                   const char* caption) {
    if (!ReadLockOrShow(app, ctx, ldbrec::kOrder, caption)) return LDB_LOCKFAIL;
    ldb_order_info tmp{};
    int16_t flag = 1;
    if (key != nullptr && Backward(action)) flag = app.FindKeyBeforeAndRead(ctx->number, field, key, &tmp, ctx);
    else if (key != nullptr && Forward(action)) flag = app.FindKeyAfterAndRead(ctx->number, field, key, &tmp, ctx);
    // Clearing after a failed search means the caller receives a zeroed row, never leftovers of a
    // read. A refused lock returns earlier and leaves the caller's row untouched.
    if (flag != 0) tmp = ldb_order_info{};
    if (row != nullptr) *row = tmp;
    app.FreeRecordType(ldbrec::kOrder, ctx->number, ctx);
    return flag == 0 ? LDB_OK : LDB_ABSENT;
}
}  // namespace

int CRDMDB::GetFOLDBOORecords(int action, const ldb_order_key_contract* key, ldb_order_info* row) {
    m_AppDb.TraceCall("GetFOLDBOORecords");
    const ldb_order_key_contract f = CleanFilter(key);
    // The null is passed on explicitly because CleanFilter would turn it into a zero key, and the
    // search would then run from that position instead of reporting LDB_ABSENT.
    return SingleOrderRow(m_AppDb, GetDBContext(kMarket), kKeyOrderContract, action, key ? &f : nullptr, row,
                          "ZORT-CO");
}

int CRDMDB::GetFOLDBOORecords(int action, const ldb_order_key_stoploss* key, ldb_order_info* row) {
    m_AppDb.TraceCall("GetFOLDBOORecords");
    // The stop-loss key reaches the search as the caller built it; of the two overloads only the
    // contract one goes through CleanFilter.
    return SingleOrderRow(m_AppDb, GetDBContext(kMarket), kKeyOrderStopLoss, action, key, row, "ZORT-CO");
}

int CRDMDB::GetCMLDBOORecords(int action, const ldb_order_key_cm* key, ldb_order_info* row) {
    m_AppDb.TraceCall("GetCMLDBOORecords");
    // The rows are still of the order type, but lock, search and release all use the number of
    // context 0.
    return SingleOrderRow(m_AppDb, GetDBContext(0), kKeyOrderCM, action, key, row, "RazeVuro");
}
