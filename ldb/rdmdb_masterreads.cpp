// Small reads of the exchange's masters and market pictures for the inquiry windows, the
// calculators and the market watch: each under the read lock of its record type, released
// before the return.
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/rdmdb.h"
#include "ldb/readlock.h"

namespace {

// The number picks the key a read searches by, and the value handed over with it must have that
// key's layout byte for byte: 1046 goes with ldb_market_info_idx_mkttkbkau, 13023 with two 32-bit
// tokens. Changing a number without changing the key value built for it would search by the wrong
// bytes.
constexpr int kKeyMarketBook = 1046;
constexpr int kKeyIndexToken = 11018;
constexpr int kKeyWatchInfo = 6041;
constexpr int kKeySpreadPair = 13023;

// Key 6041: token, book type, and the further number of books 5 and 7 (0 for the others).
struct WatchInfoKey {
    int32_t lToken;
    int16_t iBookType;
    // Named padding, so that key{} zeroes it with the other members and no leftover bytes enter
    // the search.
    char cPad[2];
    int32_t lFurther;
};
// The key is passed by address with no length, so its size must be right by itself: 4 + 2 + 2 + 4
// = 12. A widened member stops the build here instead of shifting the further number.
static_assert(sizeof(WatchInfoKey) == 12);

}  // namespace

// The read goes into a local record that is copied out only on LDB_OK, so a failed read leaves the
// caller's record as it was. A null out is allowed and turns the call into a test of whether the
// record is there. GetTokenMarketRecord, GetSpdMarketInfo and GetWatchRecord follow the same
// pattern.
int CRDMDB::GetMarketInfoRecord(ldb_market_info_idx_mkttkbkau key, ldb_market_info* out) {
    m_AppDb.TraceCall("GetMarketInfoRecord");
    ldb_market_info rec{};
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kMarketInfo, kKeyMarketBook, &key, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

// Fills lIndexValues[0] alone; the rest of the caller's record keeps its old content and must not
// be taken for a complete index record.
int CRDMDB::GetIndexValueByToken(int32_t token, ldb_index_info* out) {
    m_AppDb.TraceCall("GetIndexValueByToken");
    ldb_index_info rec{};
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kIndex, kKeyIndexToken, &token, &rec);
    if (rc == LDB_OK && out != nullptr) out->lIndexValues[0] = rec.lIndexValues[0];
    return rc;
}

// The index picks the database to read from, where the two reads above are fixed to LDB_COMMON.
int CRDMDB::GetTokenMarketRecord(int32_t token, int16_t bookType, int32_t further, ldb_watch_info* out,
                                 int16_t index) {
    m_AppDb.TraceCall("GetTokenMarketRecord");
    WatchInfoKey key{};
    key.lToken = token;
    key.iBookType = bookType;
    // For book 1 with a further number of 9 the key gets 0, because a 9 there would miss the
    // record kept under 0. Callers may therefore pass whatever they hold for the other books.
    key.lFurther = bookType == 5 || bookType == 7 ? further : 0;
    ldb_watch_info rec{};
    const int rc = ReadByKey(index, ldbrec::kWatchInfo, kKeyWatchInfo, &key, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

int CRDMDB::GetSpdMarketInfo(int32_t token1, int32_t token2, ldb_spdmarket_info* out) {
    m_AppDb.TraceCall("GetSpdMarketInfo");
    // The pair is searched in the order given: tokens 100 and 200 make a different key from 200
    // and 100, and there is no second try with the legs swapped.
    const int32_t key[2] = {token1, token2};
    ldb_spdmarket_info rec{};
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kSpreadMarket, kKeySpreadPair, key, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

// ---- further master reads ----

namespace {

constexpr int kKeySecurityToken = 2064;
constexpr int kKeySecurityAssetExpiry = 2068;
constexpr int kKeySecurityContract = 2066;
constexpr int kKeyAssetName = 10016;
constexpr int kKeyAssetToken = 10017;
constexpr int kKeyIndexName = 11017;
constexpr int kKeyIndexTime = 11019;
constexpr int kKeyIndexValue = 14003;
constexpr int kKeyInstrumentNumber = 8;
constexpr int kKeyOpenInterest = 9009;
constexpr int kKeyWatch = 5006;
constexpr int kKeyCrossCurrencyContract = 21017;
constexpr int kKeySpreadContract = 18033;

// Key 21017: leg 1's instrument, symbol, expiry and strike.
struct CrossCurrencyKey {
    char cInstrumentName[7];
    char cSymbol[11];
    char cPad[2];
    int32_t lExpiryDate;
    int32_t lStrikePrice;
};
// 7 + 11 + 2 + 4 + 4 = 28: the pad brings the 18 bytes of text to 20, so the expiry starts on a
// multiple of four with no hidden gap.
static_assert(sizeof(CrossCurrencyKey) == 28);

// Key 18033: leg 1's instrument and symbol, leg 2's symbol, the two legs' expiries.
struct SpreadContractKey {
    char cInstrumentName[7];
    char cSymbol[11];
    char cSymbol2[11];
    char cPad[3];
    int32_t lValue1;
    int32_t lValue2;
};
// The texts take 29 bytes and the pad 3, which puts the first expiry at offset 32 and the end at
// 40.
static_assert(sizeof(SpreadContractKey) == 40);

// Key 5006: the watch number and the second number.
struct WatchKey {
    int16_t iNumber;
    int16_t iSecond;
};

// The contract lists take every entry only for "ALL" (or a beginning of it) or no instrument.
bool TakesEveryEntry(const char* instrument, size_t size) {
    // Bounded by the array's size, since a name that fills the whole field need not end in a zero
    // byte.
    const std::string name(instrument, strnlen(instrument, size));
    // "AL" matches the first two characters of "ALL" and takes everything; "ALLX" is longer than
    // "ALL" and does not, nor does "FUT".
    return name.empty() || std::string("ALL").compare(0, name.size(), name) == 0;
}

// Takes at most N - 1 characters and zeroes the rest, so the result ends in a zero byte even when
// the source field has none. With N = 7 and a full 11-byte source, 6 characters are copied. The
// zeroed tail matters for the keys built with it, whose arrays are searched as raw bytes.
template <size_t N>
void CopyName(char (&to)[N], const char* from, size_t size) {
    std::memset(to, 0, N);
    std::memcpy(to, from, strnlen(from, size < N - 1 ? size : N - 1));
}

}  // namespace

// Returns 0 when the record is added, LDB_LOCKFAIL when the write could not begin, and 1 both for
// a null record and for a failed write.
int CRDMDB::AddCMMktInfoRecord(const ldb_cmmarket_info* rec, int16_t index) {
    m_AppDb.TraceCall("AddCMMktInfoRecord");
    if (rec == nullptr) return 1;
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kCmMarket);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    const int16_t flag = m_AppDb.FillNewRecord(ldbrec::kCmMarket, ctx->number, rec, ctx);
    // Once BeginWriteLocked has given a context, FinishWrite must follow whatever the outcome; its
    // second argument says whether the record went in, and its own failure counts as a failed add.
    return FinishWrite(ctx, flag == 0) ? 0 : 1;
}

// Answers with a result code, not a truth value: LDB_OK, which is 0, means there is at least one
// record. A refused lock looks the same as an empty table.
int CRDMDB::HasBroadcastMapRecords() {
    m_AppDb.TraceCall("HasBroadcastMapRecords");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, ldbrec::kBcastMap);
    if (!lock.Granted()) return LDB_ABSENT;
    ldb_bcastmap_info rec{};
    return m_AppDb.ReadFirstRecord(ldbrec::kBcastMap, ctx->number, &rec, ctx) == 0 ? LDB_OK : LDB_ABSENT;
}

// Returns 1 when both legs were found and 0 when the block is null or a leg is missing, so a
// positive result is the success here, unlike in the reads that return LDB_OK. Both legs are read
// under one lock and so belong to the same state of the master.
int CRDMDB::GetSpreadLegSecurityValues(SPREAD_LEG_VALUES* block) {
    m_AppDb.TraceCall("GetSpreadLegSecurityValues");
    if (block == nullptr) return 0;
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, ldbrec::kSecurity);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    for (int leg = 0; leg < 2; ++leg) {
        ldb_security_info sec{};
        // A missing second leg ends the call after the first leg's three values are already in the
        // block, so the block is usable only when the result is 1.
        if (m_AppDb.FindKeyAndRead(ctx->number, kKeySecurityToken, &block->lTokens[leg], &sec, ctx) != 0) return 0;
        // Three values per leg, side by side: leg 0 fills places 0 to 2, leg 1 places 3 to 5.
        block->lValues[3 * leg] = sec.lRegularLot;
        block->lValues[3 * leg + 1] = sec.lMasterFileNumberC;
        block->lValues[3 * leg + 2] = sec.lTickSize;
    }
    return 1;
}

// Adds to the caller's map without clearing it. The count is of records read, not of map entries:
// two records with the same token raise it by 2 but leave one entry, the name of the later one. It
// is not written when the lock is refused.
int CRDMDB::ListAssetRecords(std::map<int32_t, std::string>& out, int16_t* count) {
    m_AppDb.TraceCall("ListAssetRecords");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, ldbrec::kAsset);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    int16_t n = 0;
    ldb_asset_info rec{};
    for (int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyAssetName, &rec, ctx); flag == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyAssetName, &rec, ctx)) {
        // A token of -1 marks a record that the asset lists GetAllAssets and GetAssetsByName leave
        // out as well.
        if (rec.lAssetToken == -1) continue;
        out[rec.lAssetToken] = ldbtext::Text(rec.cAssetName);
        ++n;
    }
    if (count != nullptr) *count = n;
    return n > 0 ? LDB_OK : LDB_ABSENT;
}

// Appends in token order and does not clear the list first; LDB_ABSENT tells that this call added
// nothing, even if the list already held entries.
int CRDMDB::GetAllAssets(std::vector<ldb_asset_info>& out) {
    m_AppDb.TraceCall("GetAllAssets");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, ldbrec::kAsset);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    bool any = false;
    ldb_asset_info rec{};
    for (int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyAssetToken, &rec, ctx); flag == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyAssetToken, &rec, ctx)) {
        if (rec.lAssetToken == -1) continue;
        out.push_back(rec);
        any = true;
    }
    return any ? LDB_OK : LDB_ABSENT;
}

// The query is passed by value, but its pResults points to the caller's vector. That vector is
// emptied before the lock is asked for, so after a refusal it is empty rather than stale. A
// selector other than 0 or 1 reads nothing and gives LDB_ABSENT.
int CRDMDB::GetAssetsByName(ASSET_NAME_QUERY q) {
    m_AppDb.TraceCall("GetAssetsByName");
    if (q.pResults == nullptr) return LDB_ABSENT;
    q.pResults->clear();
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, ldbrec::kAsset);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_asset_info rec{};
    if (q.iSelector == 1) {
        char prefix[22] = {};
        CopyName(prefix, q.cPrefix, sizeof q.cPrefix);
        const std::string p(prefix, strnlen(prefix, sizeof prefix));
        // Starts at the first name not below the prefix and stops at the first name that does not
        // begin with it, which is enough because the walk is in name order. An empty prefix
        // matches each name and so walks the whole key.
        for (int16_t flag = m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyAssetName, prefix, &rec, ctx);
             flag == 0 && ldbtext::Text(rec.cAssetName).compare(0, p.size(), p) == 0;
             flag = m_AppDb.ReadNextKey(ctx->number, kKeyAssetName, &rec, ctx))
            if (rec.lAssetToken != -1) q.pResults->push_back(rec);
    } else if (q.iSelector == 0) {
        // Selector 0 takes the records in the table's own order, not by name.
        for (int16_t flag = m_AppDb.ReadFirstRecord(ldbrec::kAsset, ctx->number, &rec, ctx); flag == 0;
             flag = m_AppDb.ReadNextRecord(ctx->number, &rec, ctx))
            if (rec.lAssetToken != -1) q.pResults->push_back(rec);
    }
    return q.pResults->empty() ? LDB_ABSENT : LDB_OK;
}

// The records of a token key, of the listed tokens or (all) every one in key order, each a new
// copy that keep() takes: 0 when one was read, -2 otherwise, -3 when the lock is refused.
template <typename Rec, typename Keep>
static int RecordsByToken(CRDMAppDatabase& app, DB_CONTEXT* ctx, int rectype, int field,
                          std::vector<std::unique_ptr<Rec>>& out, const std::vector<int32_t>& tokens, bool selected,
                          Keep keep) {
    CReadLock lock(app, ctx, rectype);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    bool read = false;
    Rec rec{};
    if (selected) {
        // Tokens that are not found are passed over, a token listed twice gives two copies, and an
        // empty list gives LDB_ABSENT.
        for (int32_t token : tokens) {
            if (app.FindKeyAndRead(ctx->number, field, &token, &rec, ctx) != 0) continue;
            // Set before keep() is asked, so LDB_OK with nothing added means that records exist
            // but all were turned down.
            read = true;
            if (keep(rec)) out.push_back(std::make_unique<Rec>(rec));
        }
    } else {
        for (int16_t flag = app.FindFirstKeyAndRead(ctx->number, field, &rec, ctx); flag == 0;
             flag = app.ReadNextKey(ctx->number, field, &rec, ctx)) {
            read = true;
            if (keep(rec)) out.push_back(std::make_unique<Rec>(rec));
        }
    }
    return read ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::GetAssetRecordsByToken(std::vector<std::unique_ptr<ldb_asset_info>>& out,
                                   const std::vector<int32_t>& tokens, int selectedOnly) {
    m_AppDb.TraceCall("GetAssetRecordsByToken");
    return RecordsByToken(m_AppDb, GetDBContext(LDB_COMMON), ldbrec::kAsset, kKeyAssetToken, out, tokens,
                          selectedOnly != 0, [](const ldb_asset_info&) { return true; });
}

// An empty accepts function takes every index. The function is called while the read lock on the
// index records is held, so it should be short.
int CRDMDB::GetIndexRecordsByToken(std::vector<std::unique_ptr<ldb_index_info>>& out,
                                   const std::vector<int32_t>& tokens, int selectedOnly,
                                   const std::function<bool(const char*)>& accepts) {
    m_AppDb.TraceCall("GetIndexRecordsByToken");
    return RecordsByToken(m_AppDb, GetDBContext(LDB_COMMON), ldbrec::kIndex, kKeyIndexToken, out, tokens,
                          selectedOnly != 0, [&](const ldb_index_info& rec) {
                              const std::string name = ldbtext::Text(rec.cIndexName);
                              return !accepts || accepts(name.c_str());
                          });
}

int CRDMDB::GetAllIndexTokens(std::vector<INDEX_TOKEN_ENTRY>& out) {
    m_AppDb.TraceCall("GetAllIndexTokens");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, ldbrec::kIndex);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    // Also guards the first comparison: last starts out empty, so without it a first record with
    // an empty name would be dropped as a repeat.
    bool read = false;
    std::string last;
    ldb_index_info rec{};
    for (int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyIndexName, &rec, ctx); flag == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyIndexName, &rec, ctx)) {
        const std::string name = ldbtext::Text(rec.cIndexName);
        // In name order the records of one name are adjacent: each name once.
        if (read && name == last) continue;
        read = true;
        last = name;
        INDEX_TOKEN_ENTRY e{};
        CopyName(e.cName, rec.cIndexName, sizeof rec.cIndexName);
        // Where a name has several records, this is the token of the first one in key order.
        e.lToken = rec.lIndexToken;
        out.push_back(e);
    }
    return read ? LDB_OK : LDB_ABSENT;
}

// The last entry of the time key holds the latest time, so one read replaces a walk over the
// indices. 0 stands both for no record and for a refused lock.
int32_t CRDMDB::GetLastIndexUpdateTime() {
    m_AppDb.TraceCall("GetLastIndexUpdateTime");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, ldbrec::kIndex);
    if (!lock.Granted()) return 0;
    ldb_index_info rec{};
    return m_AppDb.FindLastKeyAndRead(ctx->number, kKeyIndexTime, &rec, ctx) == 0 ? rec.lUpdateTime : 0;
}

int CRDMDB::GetLastIndexValueRecord(INDEX_VALUE_ENTRY* out) {
    m_AppDb.TraceCall("GetLastIndexValueRecord");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, ldbrec::kIndexValue);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_indexvalue_info rec{};
    if (m_AppDb.FindLastKeyAndRead(ctx->number, kKeyIndexValue, &rec, ctx) != 0) return LDB_ABSENT;
    // Only on success, and only these three members, are written; a null out leaves a plain test
    // for a last value.
    if (out != nullptr) {
        CopyName(out->cName, rec.cIndexName, sizeof rec.cIndexName);
        out->lValue = rec.lValue;
        out->lTime = rec.lTime;
    }
    return LDB_OK;
}

int CRDMDB::GetAllAssetVolIntRates(std::vector<ldb_assetvolforintrate_info>& out) {
    m_AppDb.TraceCall("GetAllAssetVolIntRates");
    out.clear();
    // These rates are read from database 1, not from LDB_COMMON as most of the reads around it.
    DB_CONTEXT* ctx = GetDBContext(1);
    CReadLock lock(m_AppDb, ctx, ldbrec::kAssetVolIntRate);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_assetvolforintrate_info rec{};
    for (int16_t flag = m_AppDb.ReadFirstRecord(ldbrec::kAssetVolIntRate, ctx->number, &rec, ctx); flag == 0;
         flag = m_AppDb.ReadNextRecord(ctx->number, &rec, ctx))
        if (rec.lAssetToken != 0) out.push_back(rec);
    return out.empty() ? LDB_ABSENT : LDB_OK;
}

// Appends to the list without clearing it. A refused lock gives LDB_ABSENT, so the caller cannot
// tell it from an empty table.
int CRDMDB::GetAllShortDescriptors(std::vector<SHORT_DESCRIPTOR_ENTRY>& out, int16_t index) {
    m_AppDb.TraceCall("GetAllShortDescriptors");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kShortDescriptor);
    if (!lock.Granted()) return LDB_ABSENT;
    bool read = false;
    ldb_shortdescriptor_info rec{};
    for (int16_t flag = m_AppDb.ReadFirstRecord(ldbrec::kShortDescriptor, ctx->number, &rec, ctx); flag == 0;
         flag = m_AppDb.ReadNextRecord(ctx->number, &rec, ctx)) {
        SHORT_DESCRIPTOR_ENTRY e{};
        e.lToken = rec.lToken;
        CopyName(e.cText, rec.cDescriptor, sizeof rec.cDescriptor);
        out.push_back(e);
        read = true;
    }
    return read ? LDB_OK : LDB_ABSENT;
}

// From the key value (or the next greater) to the end of the key; every entry when take.
template <typename Rec, typename Key>
static int ContractList(CRDMAppDatabase& app, DB_CONTEXT* ctx, int rectype, int field, const Key& key, bool take,
                        std::vector<Rec>* out) {
    CReadLock lock(app, ctx, rectype);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    Rec rec{};
    int16_t flag = app.FindKeyOrNextAndRead(ctx->number, field, &key, &rec, ctx);
    // Nothing at or after the key value is the one case of LDB_ABSENT besides a refused lock's own
    // code.
    if (flag != 0) return LDB_ABSENT;
    // Without take the loop does not run, and LDB_OK then says only that some entry lies at or
    // after the key. With take no entry is tested against the query: the key value sets where the
    // walk starts, not where it ends.
    for (; flag == 0 && take; flag = app.ReadNextKey(ctx->number, field, &rec, ctx))
        if (out != nullptr) out->push_back(rec);
    return LDB_OK;
}

int CRDMDB::GetCrossCurrencyContractList(CROSS_CURRENCY_LIST_QUERY q) {
    m_AppDb.TraceCall("GetCrossCurrencyContractList");
    CrossCurrencyKey key{};
    CopyName(key.cInstrumentName, q.cInstrumentName, sizeof q.cInstrumentName);
    CopyName(key.cSymbol, q.cSymbol, sizeof q.cSymbol);
    // A 0 from the caller means no expiry or strike given and is searched as -1, which sorts
    // before the positive dates and prices.
    key.lExpiryDate = q.lExpiryDate == 0 ? -1 : q.lExpiryDate;
    key.lStrikePrice = q.lStrikePrice == 0 ? -1 : q.lStrikePrice;
    return ContractList(m_AppDb, GetDBContext(LDB_COMMON), ldbrec::kCrossCurrency, kKeyCrossCurrencyContract, key,
                        TakesEveryEntry(q.cInstrumentName, sizeof q.cInstrumentName), q.pResults);
}

int CRDMDB::GetSpreadContractList(SPREAD_CONTRACT_LIST_QUERY q) {
    m_AppDb.TraceCall("GetSpreadContractList");
    SpreadContractKey key{};
    CopyName(key.cInstrumentName, q.cInstrumentName, sizeof q.cInstrumentName);
    CopyName(key.cSymbol, q.cSymbol, sizeof q.cSymbol);
    CopyName(key.cSymbol2, q.cSymbol2, sizeof q.cSymbol2);
    // The same rule as in GetCrossCurrencyContractList: 0 becomes -1, for each leg's expiry by
    // itself.
    key.lValue1 = q.lValue1 == 0 ? -1 : q.lValue1;
    key.lValue2 = q.lValue2 == 0 ? -1 : q.lValue2;
    return ContractList(m_AppDb, GetDBContext(LDB_COMMON), ldbrec::kSpreadContract, kKeySpreadContract, key,
                        TakesEveryEntry(q.cInstrumentName, sizeof q.cInstrumentName), q.pResults);
}

int CRDMDB::GetCumExIndicator(int32_t token, char* out8) {
    m_AppDb.TraceCall("GetCumExIndicator");
    ldb_security_info sec{};
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kSecurity, kKeySecurityToken, &token, &sec);
    if (rc != LDB_OK || out8 == nullptr) return rc;
    std::memset(out8, ' ', 4);
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    if (sec.lExDate == 0 || today > sec.lExDate) return LDB_OK;
    // A today below lExDate gives 'C' and an equal one 'X'; a later one has returned on the line
    // before, as has a security with no ex-date.
    const char lead = today < sec.lExDate ? 'C' : 'X';
    const char dividend = sec.cInterestDividendFlag, rights = sec.cRightsBonusFlag;
    // Flag '3' gives '*' only before the ex-date. On the ex-date itself it gives no kind, and the
    // first pair of characters is not set.
    const char kind = dividend == '1' ? 'I' : dividend == '2' ? 'D' : dividend == '3' && lead == 'C' ? '*' : 0;
    if (kind != 0) {
        out8[0] = lead;
        out8[1] = kind;
    }
    // Flag '3' passes this test and the next: before the ex-date it puts "CR" at places 3 and 4
    // and "CB" at 6 and 7.
    if (rights == '1' || rights == '3') {
        out8[3] = lead;
        out8[4] = 'R';
    }
    if (rights == '2' || rights == '3') {
        out8[6] = lead;
        out8[7] = 'B';
    }
    return LDB_OK;
}

// Writes the instrument name and the face value into the caller's record and leaves its other
// members alone.
int CRDMDB::GetSecurityNameAndFaceValue(int32_t token, ldb_security_info* out) {
    m_AppDb.TraceCall("GetSecurityNameAndFaceValue");
    ldb_security_info sec{};
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kSecurity, kKeySecurityToken, &token, &sec);
    if (rc == LDB_OK && out != nullptr) {
        std::memcpy(out->cInstrumentName, sec.cInstrumentName, sizeof out->cInstrumentName);
        out->lFaceValue = sec.lFaceValue;
    }
    return rc;
}

int CRDMDB::GetSecurityTokenB(int32_t assetToken, int32_t expiry, int /*ignored*/, int32_t* out) {
    m_AppDb.TraceCall("GetSecurityTokenB");
    const int32_t key[2] = {assetToken, expiry};
    ldb_security_info sec{};
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kSecurity, kKeySecurityAssetExpiry, key, &sec);
    if (rc == LDB_OK && out != nullptr) *out = sec.lToken;
    return rc;
}

// Appends one new, mostly empty record per security in contract order: only the token, expiry,
// strike and record kind are filled. A caller that needs more must read the record by its token.
int CRDMDB::GetMultipleSecRecord(LdbSecurityList& out, int stopFlag) {
    m_AppDb.TraceCall("GetMultipleSecRecord");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, ldbrec::kSecurity);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    if (stopFlag != 0) return LDB_ABSENT;
    ldb_security_info sec{};
    int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeySecurityContract, &sec, ctx);
    if (flag != 0) return LDB_ABSENT;
    for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, kKeySecurityContract, &sec, ctx)) {
        auto e = std::make_unique<ldb_security_info>();
        e->lToken = sec.lToken;
        e->lExpiryDate = sec.lExpiryDate;
        e->lStrikePrice = sec.lStrikePrice;
        e->iRecordKind = sec.iRecordKind;
        out.push_back(std::move(e));
    }
    return LDB_OK;
}

int CRDMDB::GetInstrumentByNumber(int16_t number, ldb_instrument_info* out) {
    m_AppDb.TraceCall("GetInstrumentByNumber");
    ldb_instrument_info rec{};
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kInstrument, kKeyInstrumentNumber, &number, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

// Returns the instrument's number, or -1 for any failure, a refused lock included. A null name is
// looked up as an empty one.
int CRDMDB::GetInstrumentCode(const char* name) {
    m_AppDb.TraceCall("GetInstrumentCode");
    char text[8] = {};
    // At most 7 characters go into the 8 zeroed bytes, so the text stays terminated however long
    // the name is.
    if (name != nullptr) std::memcpy(text, name, strnlen(name, 7));
    ldb_instrument_info rec{};
    return GetInstrumentInfo(text, &rec) == LDB_OK ? rec.iInstrumentNumber : -1;
}

// Copies the first 4 bytes of depth levels 0 and 5 and nothing else, and turns each failure, a
// refused lock too, into LDB_ABSENT.
int CRDMDB::GetBestTraderid(ldb_market_info_idx_mkttkbkau key, ldb_market_info* out) {
    m_AppDb.TraceCall("GetBestTraderid");
    ldb_market_info rec{};
    if (ReadByKey(LDB_COMMON, ldbrec::kMarketInfo, kKeyMarketBook, &key, &rec) != LDB_OK) return LDB_ABSENT;
    if (out != nullptr) {
        std::memcpy(out->Depth[0], rec.Depth[0], 4);
        std::memcpy(out->Depth[5], rec.Depth[5], 4);
    }
    return LDB_OK;
}

int CRDMDB::GetPrvTrdStatusInfo(const ldb_market_info_idx_mkttkbkau* key, ldb_market_info* out) {
    m_AppDb.TraceCall("GetPrvTrdStatusInfo");
    if (key == nullptr) return LDB_ABSENT;
    // The token's kept picture answers every page of the previous trades between broadcasts: a
    // token without one has none of any book, and the kept one is the book's when its book and
    // auction are the key's (the key is unique).
    ldb_market_info rec{};
    const int kept = ReadMarketKept(key->lToken, &rec);
    if (kept == LDB_ABSENT) return LDB_ABSENT;
    // A kept picture of another book or auction is no answer, and neither is a kept read that
    // failed otherwise than by absence; both go on to the read by the full key.
    if (kept == LDB_OK && rec.iMarketType == key->iMarketType && rec.iAuctionNumber == key->iAuctionNumber) {
        if (out != nullptr) *out = rec;
        return LDB_OK;
    }
    // The kept read may have left another book's picture here, so the record is emptied before it
    // is used again.
    rec = ldb_market_info{};
    if (ReadByKey(LDB_COMMON, ldbrec::kMarketInfo, kKeyMarketBook, key, &rec) != LDB_OK) return LDB_ABSENT;
    if (out != nullptr) *out = rec;
    return LDB_OK;
}

int CRDMDB::GetOpenInterestRecord(int32_t token, ldb_openinterest_info* out) {
    m_AppDb.TraceCall("GetOpenInterestRecord");
    ldb_openinterest_info rec{};
    // A refused lock is told as such, not as a record of zeros.
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kOpenInterest, kKeyOpenInterest, &token, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

int CRDMDB::GetWatchRecord(int16_t number, int16_t second, ldb_watch_composition* out, int16_t index) {
    m_AppDb.TraceCall("GetWatchRecord");
    const WatchKey key{number, second};
    ldb_watch_composition rec{};
    const int rc = ReadByKey(index, ldbrec::kWatchComposition, kKeyWatch, &key, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

int CRDMDB::GetWatchRecords(int16_t number, int16_t second, std::vector<ldb_watch_composition>& out, int16_t index,
                            int maxCount) {
    m_AppDb.TraceCall("GetWatchRecords");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kWatchComposition);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    const WatchKey key{number, second};
    ldb_watch_composition rec{};
    int16_t flag = m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyWatch, &key, &rec, ctx);
    if (flag != 0) return LDB_ABSENT;
    int taken = 0;
    // With number 3, second 2 and entries (3,2), (3,5), (4,1), the first two are taken and (4,1)
    // ends the walk. If the first entry found already has another number, nothing is added and the
    // result is still LDB_OK.
    for (; flag == 0 && rec.iLine1 == number && taken < maxCount;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyWatch, &rec, ctx), ++taken) {
        // Built member by member from zero: lFurther is passed on for books 5 and 7 only and
        // lFurther2 for book 5 only, so other books show 0 whatever the record holds.
        ldb_watch_composition e{};
        e.iLine1 = rec.iLine1;
        e.iLine2 = rec.iLine2;
        e.lToken = rec.lToken;
        e.iBookType = rec.iBookType;
        if (rec.iBookType == 5 || rec.iBookType == 7) e.lFurther = rec.lFurther;
        if (rec.iBookType == 5) e.lFurther2 = rec.lFurther2;
        out.push_back(e);
    }
    return LDB_OK;
}

int CRDMDB::GetTokenMarketRecords(std::vector<ldb_watch_info>& out, int16_t index, size_t most) {
    m_AppDb.TraceCall("GetTokenMarketRecords");
    out.clear();
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kWatchInfo);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    // By key, so that of equal keys the first comes first, as the point read finds it.
    ldb_watch_info rec{};
    int16_t flag = m_AppDb.ReadKeyOrEnd(ctx->number, kKeyWatchInfo, true, &rec, ctx);
    for (; flag == 0; flag = m_AppDb.ReadKeyOrEnd(ctx->number, kKeyWatchInfo, false, &rec, ctx)) {
        // Tested with one more record in hand, so 1 means the list was cut short. With most = 2,
        // two records end in LDB_OK and a third gives 1 with two in the list.
        if (out.size() == most) return 1;
        out.push_back(rec);
    }
    // Flag 2 is the regular end of the key; any other nonzero flag is a failed read, after which
    // the partial list is dropped so that it cannot pass for a complete one.
    if (flag == 2) return LDB_OK;
    out.clear();
    return LDB_READFAIL;
}

template <typename Rec>
int CRDMDB::ReadRecordsFromToken(int rectype, int field, int32_t from, size_t most, std::vector<Rec>& out,
                                 uint64_t* stamp) {
    out.clear();
    *stamp = 0;
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    // Tested here because the stamp is taken through the context before there is a lock to ask.
    if (ctx == nullptr) return LDB_READFAIL;
    // The stamp before the walk: a write that ends during it moves the stamp past this one.
    const uint64_t before = m_AppDb.RecordTypeStamp(rectype, ctx);
    CReadLock lock(m_AppDb, ctx, rectype);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    // The least key of the token: its further parts at their least.
    int32_t key[3] = {from, INT32_MIN, INT32_MIN};
    // Key 1046 continues with two 16-bit numbers. INT32_MIN read as two of them would be 0 and
    // -32768 on a little-endian machine, and the search would then start after entries whose first
    // number is negative.
    if (field == kKeyMarketBook) {
        const int16_t least[2] = {INT16_MIN, INT16_MIN};
        std::memcpy(&key[1], least, sizeof least);
    }
    Rec rec{};
    int16_t flag = m_AppDb.FindKeyOrNextOrEnd(ctx->number, field, key, &rec, ctx);
    for (; flag == 0; flag = m_AppDb.ReadKeyOrEnd(ctx->number, field, false, &rec, ctx)) {
        // A full list is still a good one, so it gets the stamp too; 1 tells the caller that more
        // records follow. On a failed read the stamp stays 0.
        if (out.size() == most) {
            *stamp = before;
            return 1;
        }
        out.push_back(rec);
    }
    if (flag == 2) {
        *stamp = before;
        return LDB_OK;
    }
    out.clear();
    return LDB_READFAIL;
}

int CRDMDB::GetOpenInterestRecordsFrom(int32_t from, size_t most, std::vector<ldb_openinterest_info>& out,
                                       uint64_t* stamp) {
    m_AppDb.TraceCall("GetOpenInterestRecordsFrom");
    return ReadRecordsFromToken(ldbrec::kOpenInterest, kKeyOpenInterest, from, most, out, stamp);
}

int CRDMDB::GetMarketInfoRecordsFrom(int32_t from, size_t most, std::vector<ldb_market_info>& out, uint64_t* stamp) {
    m_AppDb.TraceCall("GetMarketInfoRecordsFrom");
    return ReadRecordsFromToken(ldbrec::kMarketInfo, kKeyMarketBook, from, most, out, stamp);
}

uint64_t CRDMDB::CommonRecordTypeStamp(int rectype) { return RecordTypeStamp(rectype, LDB_COMMON); }

// Gives 0 when the database has no context, the same value that GetParticpantInfo treats as
// nothing to rely on.
uint64_t CRDMDB::RecordTypeStamp(int rectype, int16_t index) {
    DB_CONTEXT* ctx = GetDBContext(index);
    return ctx != nullptr ? m_AppDb.RecordTypeStamp(rectype, ctx) : 0;
}
