// Temporary orders (10009: a copy of every order and trade row, taken during logon), the unique
// sequence number of the order requests (10026) and the open-interest value of a token.
#include "ldb/rdmdb.h"
#include "ldb/readlock.h"

namespace {
constexpr int kOrderType = ldbrec::kOrder;
constexpr int kTempType = ldbrec::kTempOrder;
constexpr int kSeqType = ldbrec::kUniqueSeq;
constexpr int kKeyOpenInterest = 9009;
}  // namespace

// The individual record types are locked before a file is touched, and the free call runs on the
// refused path as well as after the work. LDB_ABSENT therefore means that no file was initialised.
int CRDMDB::InitializeTmpOrdInfo(int16_t index) {
    m_AppDb.TraceCall("InitializeTmpOrdInfo");
    DB_CONTEXT* ctx = GetDBContext(index);
    if (m_AppDb.LockIndividualRecordTypes(ctx) != 0) {
        m_AppDb.FreeIndividualRecordTypes(ctx);
        return LDB_ABSENT;
    }
    // These are file numbers, not record type numbers such as 10009. Nothing from these calls
    // enters the result, so LDB_OK says that the locks were granted.
    for (int16_t file : {9, 56, 57, 58, 59, 60, 61, 62, 63, 64}) m_AppDb.InitializeFile(file, ctx->number, ctx);
    m_AppDb.FreeIndividualRecordTypes(ctx);
    return LDB_OK;
}

// Both locks and every new row belong to one transaction. The method adds rows and removes none,
// so rows already in the temporary type stay beside the new copies.
int CRDMDB::UpdateTmpOrdInfo(int16_t index) {
    m_AppDb.TraceCall("UpdateTmpOrdInfo");
    DB_CONTEXT* ctx = GetDBContext(index);
    m_AppDb.BeginTransaction(ctx);
    if (m_AppDb.LockRecordType(kOrderType, ctx->number, "r", ctx) != 0 ||
        m_AppDb.LockRecordType(kTempType, ctx->number, "w", ctx) != 0) {
        m_AppDb.AbortTransaction(ctx);
        return LDB_ABSENT;
    }
    ldb_order_info row{};
    for (int16_t flag = m_AppDb.ReadFirstRecord(kOrderType, ctx->number, &row, ctx); flag == 0;
         flag = m_AppDb.ReadNextRecord(ctx->number, &row, ctx)) {
        // A row that cannot be copied leaves no partial copy behind: the copy is one whole.
        if (m_AppDb.FillNewRecord(kTempType, ctx->number, &row, ctx) != 0) {
            m_AppDb.AbortTransaction(ctx);
            return LDB_STOREFAIL;
        }
    }
    return m_AppDb.EndTransaction(ctx) == 0 ? LDB_OK : LDB_STOREFAIL;
}

// A missing record (flag 2) is told apart from a failed read, so a caller can start a sequence on
// LDB_ABSENT without mistaking an error for it. The output is written on LDB_OK alone, and a null
// pointer turns the call into a check for presence.
int CRDMDB::GetUniqueSeqNo(int32_t* out, int16_t index) {
    m_AppDb.TraceCall("GetUniqueSeqNo");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kSeqType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_uniqueseq_info rec{};
    const int16_t flag = m_AppDb.ReadFirstRecordOrNone(kSeqType, ctx->number, &rec, ctx);
    if (flag == 2) return LDB_ABSENT;
    if (flag != 0) return LDB_READFAIL;
    if (out != nullptr) *out = rec.lValue;
    return LDB_OK;
}

int CRDMDB::StoreUniqueSeqNo(int32_t sequence, int16_t index) {
    m_AppDb.TraceCall("StoreUniqueSeqNo");
    DB_CONTEXT* ctx = BeginWriteLocked(index, kSeqType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_uniqueseq_info rec{};
    // The read does more than test for presence: it makes the record current, and WriteRecord
    // below names neither a type nor a key. With no record, the first store creates it.
    const bool present = m_AppDb.ReadFirstRecord(kSeqType, ctx->number, &rec, ctx) == 0;
    rec.lValue = sequence;
    const int16_t flag = present ? m_AppDb.WriteRecord(ctx->number, &rec, ctx)
                                 : m_AppDb.FillNewRecord(kSeqType, ctx->number, &rec, ctx);
    return FinishWrite(ctx, flag == 0) ? 0 : 1;
}

// Adds a record without looking for a present one, unlike StoreUniqueSeqNo, so it belongs on an
// empty record type; GetUniqueSeqNo reads just the first record.
int CRDMDB::RestoreUniqueSeqNo(const ldb_uniqueseq_info* rec, int16_t index) {
    m_AppDb.TraceCall("RestoreUniqueSeqNo");
    if (rec == nullptr) return 1;
    const ldb_uniqueseq_info copy = *rec;
    DB_CONTEXT* ctx = BeginWriteLocked(index, kSeqType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    return FinishWrite(ctx, m_AppDb.FillNewRecord(kSeqType, ctx->number, &copy, ctx) == 0) ? 0 : 1;
}

int CRDMDB::UpdateOpenInterestValue(int32_t token, const ldb_openinterest_info* source, int16_t* status) {
    m_AppDb.TraceCall("UpdateOpenInterestValue");
    if (source == nullptr) return 1;
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, ldbrec::kOpenInterest);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_openinterest_info rec{};
    int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyOpenInterest, &token, &rec, ctx);
    if (flag != 0) {
        rec = *source;
        // The token argument wins over the one inside the source, so the new record is found again
        // under the key just searched.
        rec.lToken = token;
        rec.lRest[0] = -1;
        flag = m_AppDb.FillNewRecord(ldbrec::kOpenInterest, ctx->number, &rec, ctx);
    } else {
        // For a stored token just this value changes; the other figures in the source are ignored.
        rec.lValue8 = source->lValue8;
        flag = m_AppDb.WriteRecord(ctx->number, &rec, ctx);
    }
    const int result = FinishWrite(ctx, flag == 0) ? 0 : 1;
    // Reached after the write alone: a null source or a refused lock returns earlier and leaves
    // the caller's status as it was.
    if (status != nullptr) *status = static_cast<int16_t>(result);
    return result;
}
