// The user's volatility and interest-rate records (10023 of market 1's individual database),
// which start from the exchange's values and afterwards change only by the user's hand, and the
// exchange's broadcast values kept in the common asset records (10010).
#include <cstring>

#include "ldb/rdmdb.h"

namespace {

// The user's records live in the derivatives market's database, whatever the caller's market.
constexpr int16_t kVolMarket = 1;
constexpr int kKeyAssetVolRate = 23006;
constexpr int kKeyAssetToken = 10017;

// Key 23006: the asset kind, then the token.
struct AssetVolKey {
    char cAssetKind;
    char cPad[3];
    int32_t lAssetToken;
};
static_assert(sizeof(AssetVolKey) == 8);

AssetVolKey VolKey(char kind, int32_t token) {
    AssetVolKey key{};
    key.cAssetKind = kind;
    key.lAssetToken = token;
    return key;
}

char MarkerOfKind(char kind) {
    if (kind == '1') return 'B';
    if (kind == '2' || kind == '3' || kind == '5') return 'E';
    return ' ';
}

}  // namespace

int CRDMDB::InitAssetVolIntRateDB(int32_t volatility, int32_t domesticRate, int32_t foreignRate, char kind,
                                  int32_t token) {
    m_AppDb.TraceCall("InitAssetVolIntRateDB");
    DB_CONTEXT* ctx = BeginWriteLocked(kVolMarket, ldbrec::kAssetVolIntRate);
    if (ctx == nullptr) return LDB_ABSENT;
    const AssetVolKey key = VolKey(kind, token);
    // A record already there may hold the user's own values: it is never overwritten here.
    if (m_AppDb.FindKey(ctx->number, kKeyAssetVolRate, &key, ctx) == 0) {
        m_AppDb.EndTransaction(ctx);
        return LDB_OK;
    }
    ldb_assetvolforintrate_info rec{};
    rec.cAssetKind = kind;
    rec.cMarker = MarkerOfKind(kind);
    rec.lAssetToken = token;
    rec.lVolatility = volatility;
    rec.lValues[0] = domesticRate;
    rec.lValues[1] = foreignRate;
    const int16_t flag = m_AppDb.FillNewRecord(ldbrec::kAssetVolIntRate, ctx->number, &rec, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::WriteUserAssetVolIntRateDB(int32_t volatility, int32_t domesticRate, int32_t foreignRate, char kind,
                                       int32_t token, char marker) {
    m_AppDb.TraceCall("WriteUserAssetVolIntRateDB");
    DB_CONTEXT* ctx = BeginWriteLocked(kVolMarket, ldbrec::kAssetVolIntRate);
    if (ctx == nullptr) return LDB_ABSENT;
    const AssetVolKey key = VolKey(kind, token);
    ldb_assetvolforintrate_info rec{};
    if (m_AppDb.FindKeyAndRead(ctx->number, kKeyAssetVolRate, &key, &rec, ctx) != 0) {
        m_AppDb.EndTransaction(ctx);
        return LDB_ABSENT;
    }
    rec.cAssetKind = kind;
    rec.lAssetToken = token;
    rec.lVolatility = volatility;
    rec.lValues[0] = domesticRate;
    rec.cMarker = marker;
    if (kind == '3' && marker == 'U') rec.lValues[1] = foreignRate;
    const int16_t flag = m_AppDb.WriteRecord(ctx->number, &rec, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::UpdtAssetDBOnVolDomForIntRateBcast(ldb_asset_info rec) {
    m_AppDb.TraceCall("UpdtAssetDBOnVolDomForIntRateBcast");
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, ldbrec::kAsset);
    // A refused lock is told, not taken for a broadcast that changed nothing.
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_asset_info stored{};
    if (m_AppDb.FindKeyAndRead(ctx->number, kKeyAssetToken, &rec.lAssetToken, &stored, ctx) != 0) {
        m_AppDb.EndTransaction(ctx);
        return LDB_OK;
    }
    stored.lVolatility = rec.lVolatility;
    stored.lDomesticRate = rec.lDomesticRate;
    stored.lForeignRate = rec.lForeignRate;
    const int16_t flag = m_AppDb.WriteRecord(ctx->number, &stored, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_ABSENT;
}
