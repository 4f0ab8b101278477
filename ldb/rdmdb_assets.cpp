// Asset records (record type 10010 of the common database): the reads that the price helpers
// need, the default interest rate and the interest-rate-futures data of every asset.
#include "ldb/readlock.h"
#include "ldb/rdmdb.h"

namespace {
constexpr int kAssetType = ldbrec::kAsset;
constexpr int kKeyAssetToken = 10017;
}  // namespace

int CRDMDB::GetAssetInfoFromDB(int32_t assetToken, ldb_asset_info* rec) {
    m_AppDb.TraceCall("GetAssetInfoFromDB");
    ldb_asset_info tmp{};
    const int rc = ReadByKey(LDB_COMMON, kAssetType, kKeyAssetToken, &assetToken, &tmp);
    if (rc == LDB_OK && rec != nullptr) *rec = tmp;
    return rc;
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
