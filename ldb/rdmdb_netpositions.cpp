// The net positions the user uploads: open net positions by token and account, and the
// cumulative set, which each upload replaces as a whole.
#include <cstring>
#include <vector>

#include "ldb/rdmdb.h"

namespace {

constexpr int16_t kNetPosMarket = 1;
constexpr int kKeyOpenNetPos = 13008;
constexpr int16_t kNetPosDataFile = 100;
constexpr int16_t kNetPosKeyFile = 101;

}  // namespace

int CRDMDB::UpdateNetPos(OPNP_UPDATE update) {
    m_AppDb.TraceCall("UpdateNetPos");
    const int rc = WriteByKey(update.nMarket, ldbrec::kOpenNetPos, kKeyOpenNetPos, update.Key, &update.rec,
                              LDB_ABSENT);
    return rc == LDB_OK ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::InitializeCummulativeNetPosInfo() {
    m_AppDb.TraceCall("InitializeCummulativeNetPosInfo");
    DB_CONTEXT* ctx = GetDBContext(kNetPosMarket);
    m_AppDb.BeginTransaction(ctx);
    const int16_t lock = m_AppDb.LockIndividualRecordTypes(ctx);
    if (lock != 0) {
        m_AppDb.AbortTransaction(ctx);
        return lock;
    }
    m_AppDb.InitializeFile(kNetPosDataFile, ctx->number, ctx);
    m_AppDb.InitializeFile(kNetPosKeyFile, ctx->number, ctx);
    return m_AppDb.EndTransaction(ctx);
}

// The old set is removed and the new one stored in one transaction: a refused lock or a failed
// store leaves the previous positions, never an empty or half-written set.
int CRDMDB::WriteNetPosition(const std::vector<ldb_netpos_info>& positions) {
    m_AppDb.TraceCall("WriteNetPosition");
    DB_CONTEXT* ctx = GetDBContext(kNetPosMarket);
    m_AppDb.BeginTransaction(ctx);
    const int16_t lock = m_AppDb.LockRecordType(ldbrec::kNetPos, ctx->number, "w", ctx);
    if (lock != 0) {
        m_AppDb.AbortTransaction(ctx);
        return lock;
    }
    ldb_netpos_info rec{};
    while (m_AppDb.ReadFirstRecord(ldbrec::kNetPos, ctx->number, &rec, ctx) == 0) {
        const int16_t f = m_AppDb.DeleteRecord(ctx->number, ctx);
        if (f != 0) {
            m_AppDb.AbortTransaction(ctx);
            return f;
        }
    }
    for (const ldb_netpos_info& position : positions) {
        std::memcpy(&rec, &position, sizeof rec);
        const int16_t f = m_AppDb.FillNewRecord(ldbrec::kNetPos, ctx->number, &rec, ctx);
        if (f != 0) {
            m_AppDb.AbortTransaction(ctx);
            return f;
        }
    }
    return m_AppDb.EndTransaction(ctx);
}
