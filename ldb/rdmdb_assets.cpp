// Asset records (record type 10010 of the common database): the reads that the price helpers
// need, the default interest rate and the interest-rate-futures data of every asset.
#include "ldb/readlock.h"
#include "ldb/rdmdb.h"

namespace {
constexpr int kAssetType = ldbrec::kAsset;
constexpr int kKeyAssetToken = 10017;
}  // namespace

int CRDMDB::ReadAssetKept(int32_t token, ldb_asset_info* out) {
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    // 0 while a write of the table is open (read then, keep nothing).
    const uint64_t stamp = ctx != nullptr ? m_AppDb.RecordTypeStamp(kAssetType, ctx) : 0;
    if (m_KeptAssets.Find(stamp, token, out)) return 0;
    CReadLock lock(m_AppDb, ctx, kAssetType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_asset_info rec{};
    const int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyAssetToken, &token, &rec, ctx);
    if (flag != 0) return flag;
    *out = rec;
    m_KeptAssets.Keep(stamp, token, rec);
    return 0;
}

int CRDMDB::GetAssetInfoFromDB(int32_t assetToken, ldb_asset_info* rec) {
    m_AppDb.TraceCall("GetAssetInfoFromDB");
    ldb_asset_info tmp{};
    const int rc = ReadAssetKept(assetToken, &tmp);
    if (rc == LDB_LOCKFAIL) return rc;
    if (rc != 0) return LDB_ABSENT;
    if (rec != nullptr) *rec = tmp;
    return LDB_OK;
}

int CRDMDB::GetIRFDataFromAssetInfo(std::vector<ldb_asset_info>& assets) {
    m_AppDb.TraceCall("GetIRFDataFromAssetInfo");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kAssetType);
    if (!lock.Granted()) return 0;
    int count = 0;
    ldb_asset_info a{};
    int16_t flag = m_AppDb.ReadFirstRecord(kAssetType, ctx->number, &a, ctx);
    while (flag == 0) {
        assets.push_back(a);
        ++count;
        flag = m_AppDb.ReadNextRecord(ctx->number, &a, ctx);
    }
    return count;
}
