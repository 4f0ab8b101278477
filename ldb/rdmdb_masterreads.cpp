// Small reads of the exchange's masters and market pictures for the inquiry windows, the
// calculators and the market watch: each under the read lock of its record type, released
// before the return.
#include <cstring>

#include "ldb/rdmdb.h"
#include "ldb/readlock.h"

namespace {

constexpr int kKeyMarketBook = 1046;
constexpr int kKeyIndexToken = 11018;
constexpr int kKeyWatchInfo = 6041;
constexpr int kKeySpreadPair = 13023;

// Key 6041: token, book type, and the further number of books 5 and 7 (0 for the others).
struct WatchInfoKey {
    int32_t lToken;
    int16_t iBookType;
    char cPad[2];
    int32_t lFurther;
};
static_assert(sizeof(WatchInfoKey) == 12);

}  // namespace

int CRDMDB::GetMarketInfoRecord(ldb_market_info_idx_mkttkbkau key, ldb_market_info* out) {
    m_AppDb.TraceCall("GetMarketInfoRecord");
    ldb_market_info rec{};
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kMarketInfo, kKeyMarketBook, &key, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

int CRDMDB::GetIndexValueByToken(int32_t token, ldb_index_info* out) {
    m_AppDb.TraceCall("GetIndexValueByToken");
    ldb_index_info rec{};
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kIndex, kKeyIndexToken, &token, &rec);
    if (rc == LDB_OK && out != nullptr) out->lIndexValues[0] = rec.lIndexValues[0];
    return rc;
}

int CRDMDB::GetTokenMarketRecord(int32_t token, int16_t bookType, int32_t further, ldb_watch_info* out,
                                 int16_t index) {
    m_AppDb.TraceCall("GetTokenMarketRecord");
    WatchInfoKey key{};
    key.lToken = token;
    key.iBookType = bookType;
    key.lFurther = bookType == 5 || bookType == 7 ? further : 0;
    ldb_watch_info rec{};
    const int rc = ReadByKey(index, ldbrec::kWatchInfo, kKeyWatchInfo, &key, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

int CRDMDB::GetSpdMarketInfo(int32_t token1, int32_t token2, ldb_spdmarket_info* out) {
    m_AppDb.TraceCall("GetSpdMarketInfo");
    const int32_t key[2] = {token1, token2};
    ldb_spdmarket_info rec{};
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kSpreadMarket, kKeySpreadPair, key, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}
