// Market information and depth records of the common database (10001), the CCIL depth (10020),
// and the writers that keep them, the spread market (10013) and the asset prices current from
// the broadcasts.
#include <cstddef>
#include <cstring>

#include "ldb/rdmdb.h"
#include "ldb/readlock.h"

namespace {
constexpr int kMarketType = ldbrec::kMarketInfo;
// This key is made of token, market type and auction number, so it picks out one book of a token.
// The token key below takes the token alone and is used where no book is named.
constexpr int kKeyMarketBook = 1046;
constexpr int kKeyMarketToken = 1047;
constexpr int kKeySecurityToken = 2064;
constexpr int kKeyAssetToken = 10017;
constexpr int kKeySpreadPair = 13023;
constexpr int kKeyCcilToken = 20008;
constexpr size_t kAuctionStatusOffset = 74;  // of a 6581

// Splits the packed argument into the two halves of the book key: the low 16 bits are the market
// type, the high 16 bits the auction number. For example 327687 (5 * 65536 + 7) gives type 7 and
// auction 5, and a plain 1 gives type 1 and auction 0. The shift is done unsigned so that a set
// top bit does not smear into the result.
ldb_market_info_idx_mkttkbkau BookKey(int32_t token, int32_t marketAuction) {
    ldb_market_info_idx_mkttkbkau key{};
    key.lToken = token;
    key.iMarketType = static_cast<int16_t>(marketAuction & 0xFFFF);
    key.iAuctionNumber = static_cast<int16_t>((static_cast<uint32_t>(marketAuction) >> 16) & 0xFFFF);
    return key;
}

// The number of bytes written is the size of the argument's type, so the type of the record's
// field decides the layout of the answer: changing a field's width would overwrite the next field
// or leave a gap.
template <typename T>
void Put(uint8_t* out, size_t offset, T value) {
    // The copy goes through memcpy because many of the offsets, such as 58 and 66, are not aligned
    // for a four-byte store.
    std::memcpy(out + offset, &value, sizeof value);
}

// Copies a NUL-terminated text of the record without running past its area.
void CopyBoundedText(uint8_t* dst, const uint8_t* src, size_t length) {
    // A text that fills its whole area is copied without a terminator, and with a shorter one the
    // bytes of dst after the new NUL stay as they were. Readers of the area must therefore stop at
    // the NUL or at the length, whichever comes first.
    const size_t n = strnlen(reinterpret_cast<const char*>(src), length);
    std::memcpy(dst, src, n);
    if (n < length) dst[n] = 0;
}
}  // namespace

// Reads a record by token through the copies kept in memory and goes to the database only when no
// copy matches the table's present stamp. out is written only on LDB_OK, so a caller's record
// survives every other result.
int CRDMDB::ReadMarketKept(int32_t token, ldb_market_info* out) {
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    // 0 while a write of the table is open (read then, keep nothing).
    const uint64_t stamp = ctx != nullptr ? m_AppDb.RecordTypeStamp(kMarketType, ctx) : 0;
    // The stamp was taken before this lookup and the read below. Taking it after the read could
    // file an old record under the stamp of a newer table.
    KeptMarket known;
    if (!m_KeptMarkets.Find(stamp, token, &known)) {
        known.rc = ReadByKey(LDB_COMMON, kMarketType, kKeyMarketToken, &token, &known.rec);
        // An absent token is kept as well, so repeated questions about it do not reach the
        // database. Other results, such as a refused lock, are passing states and are not kept:
        // the next call tries again.
        if (known.rc == LDB_OK || known.rc == LDB_ABSENT) m_KeptMarkets.Keep(stamp, token, known);
    }
    if (known.rc == LDB_OK) *out = known.rec;
    return known.rc;
}

// A missing record and a null rec both give LDB_ABSENT; rec is changed only on success.
int CRDMDB::GetMarketInfoByToken(int32_t token, ldb_market_info* rec) {
    m_AppDb.TraceCall("GetMarketInfoByToken");
    if (rec == nullptr) return LDB_ABSENT;
    ldb_market_info tmp{};
    const int rc = ReadMarketKept(token, &tmp);
    if (rc == LDB_OK) *rec = tmp;
    return rc;
}

// Refreshes the caller's record from the stored one while three of its fields keep the caller's
// values. The result is LDB_OK, LDB_LOCKFAIL or 1, where 1 stands for every other failure and for
// a null rec; in all failures rec is untouched.
int CRDMDB::GetMarketInfo(int32_t token, ldb_market_info* rec) {
    m_AppDb.TraceCall("GetMarketInfo");
    if (rec == nullptr) return 1;
    ldb_market_info s{};
    const int rc = ReadMarketKept(token, &s);
    if (rc == LDB_LOCKFAIL) return LDB_LOCKFAIL;
    if (rc != LDB_OK) return 1;
    // Every field at its own offset, but the auction number, market value B and the store time.
    const int16_t auction = rec->iAuctionNumber;
    const int32_t valueB = rec->lMarketValueB;
    const int32_t stored = rec->lStoreTime;
    auto* out = reinterpret_cast<uint8_t*>(rec);
    const auto* in = reinterpret_cast<const uint8_t*>(&s);
    // The record is copied in four pieces, from front to back, because the two text areas need the
    // bounded copy and the parts around them a plain one. A field moved across cCleared1, Depth or
    // cCleared2 changes which kind of copy it gets.
    std::memcpy(out, in, offsetof(ldb_market_info, cCleared1));
    // The bytes from 82 and 465 are texts; they never run into the depth or the store time.
    CopyBoundedText(out + offsetof(ldb_market_info, cCleared1), in + offsetof(ldb_market_info, cCleared1),
                    offsetof(ldb_market_info, Depth) - offsetof(ldb_market_info, cCleared1));
    std::memcpy(out + offsetof(ldb_market_info, Depth), in + offsetof(ldb_market_info, Depth),
                offsetof(ldb_market_info, cCleared2) - offsetof(ldb_market_info, Depth));
    CopyBoundedText(out + offsetof(ldb_market_info, cCleared2), in + offsetof(ldb_market_info, cCleared2),
                    sizeof s.cCleared2);
    // The auction number lies in a part that may just have been overwritten, so the saved values
    // go back last, after all the copies.
    rec->iAuctionNumber = auction;
    rec->lMarketValueB = valueB;
    rec->lStoreTime = stored;
    return LDB_OK;
}

int CRDMDB::GetMarketInfoRecordB(int32_t token, int32_t marketAuction, ldb_market_info* out) {
    m_AppDb.TraceCall("GetMarketInfoRecordB");
    return GetMarketInfoRecord(BookKey(token, marketAuction), out);
}

// price may be null; the return code then only tells whether the token has a record. On failure
// the price is left as the caller had it.
int CRDMDB::GetMarketInfoValue(int32_t token, int32_t* price) {
    m_AppDb.TraceCall("GetMarketInfoValue");
    ldb_market_info s{};
    const int rc = ReadMarketKept(token, &s);
    if (rc == LDB_OK && price != nullptr) *price = s.LastTradedPrice;
    return rc;
}

int CRDMDB::GetMBOInfo(int32_t token, int32_t marketAuction, ldb_market_info* rec) {
    m_AppDb.TraceCall("GetMBOInfo");
    if (rec == nullptr) return LDB_ABSENT;
    // These areas are cleared before the read, so they are zero even when no book is found; the
    // rest of rec then still holds the caller's values. On success the whole record is replaced
    // and the clearing has no effect.
    std::memset(rec->cCleared1, 0, sizeof rec->cCleared1);
    std::memset(rec->cCleared2, 0, 2);
    for (auto& entry : rec->OrderEntries) std::memset(entry + 4, 0, 2);
    const ldb_market_info_idx_mkttkbkau key = BookKey(token, marketAuction);
    ldb_market_info tmp{};
    const int rc = ReadByKey(LDB_COMMON, kMarketType, kKeyMarketBook, &key, &tmp);
    if (rc == LDB_OK) *rec = tmp;
    return rc;
}

// Lays the fields of one book into the caller's answer at fixed offsets from 40 on. Bytes below 40
// belong to the caller and are not touched, nor are 210 and 211, between the totals and the high
// price. The buffer must reach past the low price at 216. Nothing is written unless the book was
// read.
int CRDMDB::GetMBPInfoFO(int32_t token, int32_t marketAuction, uint8_t* answer) {
    m_AppDb.TraceCall("GetMBPInfoFO");
    if (answer == nullptr) return LDB_ABSENT;
    const ldb_market_info_idx_mkttkbkau key = BookKey(token, marketAuction);
    ldb_market_info s{};
    const int rc = ReadByKey(LDB_COMMON, kMarketType, kKeyMarketBook, &key, &s);
    if (rc != LDB_OK) return rc;
    Put(answer, 40, s.lToken);
    Put(answer, 44, s.iMarketType);
    Put(answer, 46, s.iTradingStatus);
    Put(answer, 48, s.VolTradedToday);
    Put(answer, 52, s.LastTradedPrice);
    Put(answer, 56, s.cNetChangeIndicator);
    Put(answer, 58, s.lNetChange);
    Put(answer, 62, s.LastTradeQty);
    Put(answer, 66, s.lLastTradeTime);
    Put(answer, 70, s.lAverageTradePrice);
    std::memcpy(answer + 74, s.Depth, sizeof s.Depth);
    std::memcpy(answer + 194, s.TotalBuyQty, 8);
    std::memcpy(answer + 202, s.TotalSellQty, 8);
    Put(answer, 212, s.HighPrice);
    Put(answer, 216, s.LowPrice);
    return LDB_OK;
}

// Same source as GetMBPInfoFO but another layout, with the two side flags added between the depth
// and the totals. Bytes 192 and 193 are not written.
int CRDMDB::GetMBPInfoCM(int32_t token, int32_t marketAuction, uint8_t* answer) {
    m_AppDb.TraceCall("GetMBPInfoCM");
    if (answer == nullptr) return LDB_ABSENT;
    const ldb_market_info_idx_mkttkbkau key = BookKey(token, marketAuction);
    ldb_market_info s{};
    const int rc = ReadByKey(LDB_COMMON, kMarketType, kKeyMarketBook, &key, &s);
    if (rc != LDB_OK) return rc;
    // The token takes two bytes here instead of four, so each field from the market type to the
    // depth sits two bytes earlier than in GetMBPInfoFO: the type at 42 instead of 44, the depth
    // at 72 instead of 74.
    Put(answer, 40, static_cast<int16_t>(s.lToken));
    Put(answer, 42, s.iMarketType);
    Put(answer, 44, s.iTradingStatus);
    Put(answer, 46, s.VolTradedToday);
    Put(answer, 50, s.LastTradedPrice);
    Put(answer, 54, s.cNetChangeIndicator);
    Put(answer, 56, s.lNetChange);
    Put(answer, 60, s.LastTradeQty);
    Put(answer, 64, s.lLastTradeTime);
    Put(answer, 68, s.lAverageTradePrice);
    // Exactly 100 bytes fit: the depth ends at 172, where the buy side flag begins.
    std::memcpy(answer + 72, s.Depth, 100);
    Put(answer, 172, s.iBuySideFlag);
    Put(answer, 174, s.iSellSideFlag);
    std::memcpy(answer + 176, s.TotalBuyQty, 8);
    std::memcpy(answer + 184, s.TotalSellQty, 8);
    Put(answer, 194, s.HighPrice);
    Put(answer, 198, s.LowPrice);
    return LDB_OK;
}

// With listFlag set the named books are read one by one; without it keys is ignored and the whole
// table is walked in book order. Records are added to out, which is not emptied first.
int CRDMDB::ListMarketInfo(LdbMarketInfoList& out, const LdbMarketKeyList& keys, int listFlag) {
    m_AppDb.TraceCall("ListMarketInfo");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kMarketType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_market_info rec{};
    if (listFlag) {
        for (const auto& key : keys) {
            // A key without a record is skipped and the result is still LDB_OK, so out can be
            // shorter than keys and must not be matched to it by position. In the full walk below,
            // by contrast, an empty table gives LDB_ABSENT.
            if (m_AppDb.FindKeyAndRead(ctx->number, kKeyMarketBook, &key, &rec, ctx) == 0)
                out.push_back(std::make_unique<ldb_market_info>(rec));
        }
        return LDB_OK;
    }
    bool any = false;
    for (int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyMarketBook, &rec, ctx); flag == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyMarketBook, &rec, ctx)) {
        out.push_back(std::make_unique<ldb_market_info>(rec));
        any = true;
    }
    return any ? LDB_OK : LDB_ABSENT;
}

// Goes from a security to its asset token and from there to the asset's book of market type 1,
// auction 0. Only four fields of out are ever set.
int CRDMDB::GetAssetTokenWithLTP(int32_t token, ldb_market_info* out) {
    m_AppDb.TraceCall("GetAssetTokenWithLTP");
    if (out == nullptr) return LDB_ABSENT;
    ldb_security_info sec{};
    const int rc = ReadSecurityRecord(token, &sec, true);
    if (rc != LDB_OK) return rc;
    const ldb_market_info_idx_mkttkbkau key = BookKey(sec.lAssetToken, 1);
    ldb_market_info s{};
    const int mrc = ReadByKey(LDB_COMMON, kMarketType, kKeyMarketBook, &key, &s);
    if (mrc == LDB_LOCKFAIL) return LDB_LOCKFAIL;
    if (mrc == LDB_OK) {
        out->lToken = s.lToken;
        out->iMarketType = s.iMarketType;
        out->iBcastAuctionNumber = s.iBcastAuctionNumber;
        out->LastTradedPrice = s.LastTradedPrice;
    } else {
        // Without a book the answer is still LDB_OK, with the asset token and default book values.
        // LastTradedPrice is not written here, so the caller must set it beforehand to recognise
        // this case.
        out->lToken = sec.lAssetToken;
        out->iMarketType = 1;
        out->iBcastAuctionNumber = 0;
    }
    return LDB_OK;
}

int CRDMDB::GetCCILMBPInfo(int32_t assetToken, uint8_t* answer) {
    m_AppDb.TraceCall("GetCCILMBPInfo");
    if (answer == nullptr) return LDB_ABSENT;
    ldb_ccilmarket_info s{};
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kCcilMarket, kKeyCcilToken, &assetToken, &s);
    if (rc != LDB_OK) return rc;
    Put(answer, 40, s.lToken);
    std::memcpy(answer + 44, s.cText10, 10);
    for (int i = 0; i < 10; ++i) {
        // Each stored entry gives five four-byte values; its bytes 12 to 15 are passed over. The
        // answer packs them into rows of 20 bytes from 54 on: value 3 of row 3 comes from bytes 16
        // to 19 of the entry and goes to 54 + 60 + 12 = 126. Ten rows end at 254.
        static constexpr int kFrom[5] = {0, 4, 8, 16, 20};
        for (int v = 0; v < 5; ++v) std::memcpy(answer + 54 + 20 * i + 4 * v, s.DepthEntries[i] + kFrom[v], 4);
    }
    std::memcpy(answer + 256, s.cText6, 6);
    return LDB_OK;
}

// ---- writers of the broadcasts' pictures ----

int CRDMDB::IsSecurityValid(int32_t token) { return IsSecurityValid(token, 0); }

// Mode 1 looks only for the key, mode 0 also has to read the record, and any other mode gives -1
// without a search.
int CRDMDB::IsSecurityValid(int32_t token, int mode) {
    m_AppDb.TraceCall("IsSecurityValid");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    if (mode == 1) return m_AppDb.FindKey(ctx->number, kKeySecurityToken, &token, ctx) == 0 ? LDB_OK : LDB_ABSENT;
    if (mode != 0) return -1;
    ldb_security_info sec{};
    return m_AppDb.FindKeyAndRead(ctx->number, kKeySecurityToken, &token, &sec, ctx) == 0 ? LDB_OK : LDB_ABSENT;
}

// Builds the new record from rec and fills in from the stored one what the broadcast does not
// carry. It neither begins nor ends a transaction: the caller must hold the write lock of the
// market information and decide about the commit from the result.
int CRDMDB::MergeMarketInfo(DB_CONTEXT* ctx, int32_t token, int32_t marketAuction, const ldb_market_info* rec,
                            bool keepOrders, bool keepDepth) {
    const ldb_market_info_idx_mkttkbkau key = BookKey(token, marketAuction);
    ldb_market_info merged = *rec;
    // The key fields come from the arguments, not from rec, so the record is stored under the book
    // that was searched for.
    merged.lToken = key.lToken;
    merged.iMarketType = key.iMarketType;
    merged.iAuctionNumber = key.iAuctionNumber;
    merged.cSecondIndicator = ' ';
    std::memset(merged.cCleared1, 0, sizeof merged.cCleared1);
    std::memset(merged.cCleared2, 0, sizeof merged.cCleared2);
    ldb_market_info stored{};
    const bool present = m_AppDb.FindKeyAndRead(ctx->number, kKeyMarketBook, &key, &stored, ctx) == 0;
    // The values that no broadcast carries keep what is stored (nothing, in a new record); the
    // broadcast's auction number is the one of the book's first picture.
    merged.lMarketValueA = stored.lMarketValueA;
    merged.lMarketValueB = stored.lMarketValueB;
    merged.cFinalIndicator = stored.cFinalIndicator;
    // The keep flags apply only to an existing record. A new one takes both order entries and
    // depth from rec, as there is no stored side to preserve.
    if (!present) return m_AppDb.FillNewRecord(kMarketType, ctx->number, &merged, ctx) == 0 ? LDB_OK : LDB_STOREFAIL;
    merged.iBcastAuctionNumber = stored.iBcastAuctionNumber;
    // Each broadcast carries one side of the picture; the other side stays as stored.
    if (keepOrders) std::memcpy(merged.OrderEntries, stored.OrderEntries, sizeof merged.OrderEntries);
    // The side flags and the store time describe the depth and must stay with it; otherwise an
    // order update would put a new time on an old depth.
    if (keepDepth) {
        std::memcpy(merged.Depth, stored.Depth, sizeof merged.Depth);
        merged.iBuySideFlag = stored.iBuySideFlag;
        merged.iSellSideFlag = stored.iSellSideFlag;
        merged.lStoreTime = stored.lStoreTime;
    }
    // This rewrites the record that the search above left current, so no other search of the table
    // may be placed between them.
    return m_AppDb.WriteRecord(ctx->number, &merged, ctx) == 0 ? LDB_OK : LDB_STOREFAIL;
}

// Stores a picture whose depth is new; the order entries stay as stored. With ownLock zero the
// caller has already opened the write and must finish it; otherwise the method opens and finishes
// its own.
int CRDMDB::UpdateMktInfo(int32_t token, int32_t marketAuction, const ldb_market_info* rec, int ownLock) {
    m_AppDb.TraceCall("UpdateMktInfo");
    if (rec == nullptr) return LDB_STOREFAIL;
    if (!ownLock) return MergeMarketInfo(GetDBContext(LDB_COMMON), token, marketAuction, rec, true, false);
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kMarketType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    const int rc = MergeMarketInfo(ctx, token, marketAuction, rec, true, false);
    // A failed merge keeps its own code. LDB_STOREFAIL is given when the merge succeeded but the
    // write could not be finished.
    return FinishWrite(ctx, rc == LDB_OK) ? LDB_OK : (rc == LDB_OK ? LDB_STOREFAIL : rc);
}

// The counterpart of UpdateMktInfo: the order entries are new, while depth, side flags and store
// time stay as stored. It always opens its own write, so it is not for use inside another one.
int CRDMDB::UpdateMktInfoOnMBOUpdt(int32_t token, int32_t marketAuction, const ldb_market_info* rec) {
    m_AppDb.TraceCall("UpdateMktInfoOnMBOUpdt");
    if (rec == nullptr) return LDB_STOREFAIL;
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kMarketType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    const int rc = MergeMarketInfo(ctx, token, marketAuction, rec, false, true);
    return FinishWrite(ctx, rc == LDB_OK) ? LDB_OK : (rc == LDB_OK ? LDB_STOREFAIL : rc);
}

int CRDMDB::UpdateMktInfoAuctionStatus(int32_t token, int32_t marketAuction, const uint8_t* msg, size_t msgLen) {
    m_AppDb.TraceCall("UpdateMktInfoAuctionStatus");
    // The new status is the byte at 74 (the category text of the broadcast starts at 75); in the
    // auction book it goes to the status character at 62, where other books keep the type letter.
    static_assert(offsetof(ldb_market_info, cTypeCodeLetter) == 62);
    // The length must be at least 75 for the byte at 74 to exist.
    if (msg == nullptr || msgLen <= kAuctionStatusOffset) return LDB_ABSENT;
    const ldb_market_info_idx_mkttkbkau key = BookKey(token, marketAuction);
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kMarketType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_market_info stored{};
    // A book that is not stored is not created: the result stays LDB_ABSENT and the write is
    // finished without a change.
    int rc = LDB_ABSENT;
    if (m_AppDb.FindKeyAndRead(ctx->number, kKeyMarketBook, &key, &stored, ctx) == 0) {
        stored.cTypeCodeLetter = static_cast<char>(msg[kAuctionStatusOffset]);
        rc = m_AppDb.WriteRecord(ctx->number, &stored, ctx) == 0 ? LDB_OK : LDB_STOREFAIL;
    }
    return FinishWrite(ctx, rc == LDB_OK) ? LDB_OK : (rc == LDB_OK ? LDB_STOREFAIL : rc);
}

int CRDMDB::UpdateSecurityInfo(int32_t token, int16_t marketType, int16_t value) {
    m_AppDb.TraceCall("UpdateSecurityInfo");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    // Inside the caller's transaction: its end releases the lock.
    if (m_AppDb.LockRecordType(ldbrec::kSecurity, ctx->number, "w", ctx) != 0) return LDB_LOCKFAIL;
    ldb_security_info sec{};
    if (m_AppDb.FindKeyAndRead(ctx->number, kKeySecurityToken, &token, &sec, ctx) != 0) return LDB_ABSENT;
    // Market types 1 to 4 share the first status word; 5, 6 and 7 have the next three.
    const int slot = marketType >= 1 && marketType <= 4 ? 0 : (marketType >= 5 && marketType <= 7 ? marketType - 4 : -1);
    // A market type outside 1 to 7 has no status word and counts as done. The token is looked up
    // first, so an unknown one gives LDB_ABSENT whatever the type.
    if (slot < 0) return LDB_OK;
    // An equal value needs no write, so a repeated status message costs only the lock and the
    // read.
    if (sec.MarketTypes[slot].iStatus == value) return LDB_OK;
    sec.MarketTypes[slot].iStatus = value;
    return m_AppDb.WriteRecord(ctx->number, &sec, ctx) == 0 ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::UpdateSpdMktInfo(int32_t token1, int32_t token2, const ldb_spdmarket_info* rec) {
    m_AppDb.TraceCall("UpdateSpdMktInfo");
    if (rec == nullptr) return LDB_STOREFAIL;
    const int32_t key[2] = {token1, token2};
    const int32_t swapped[2] = {token2, token1};
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, ldbrec::kSpreadMarket);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    // A pair is one record whichever leg comes first.
    const bool present = m_AppDb.FindKey(ctx->number, kKeySpreadPair, key, ctx) == 0 ||
                         m_AppDb.FindKey(ctx->number, kKeySpreadPair, swapped, ctx) == 0;
    // The second search runs only when the first fails, so the record found in either order is the
    // current one that is rewritten. The whole of rec is stored, including its own order of the
    // legs.
    const int16_t flag = present ? m_AppDb.WriteRecord(ctx->number, rec, ctx)
                                 : m_AppDb.FillNewRecord(ldbrec::kSpreadMarket, ctx->number, rec, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_STOREFAIL;
}

// Of rec only the token and the two prices are used.
int CRDMDB::WriteBidAskPriceFromCCILMBP(ldb_asset_info rec) {
    m_AppDb.TraceCall("WriteBidAskPriceFromCCILMBP");
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, ldbrec::kAsset);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    // Only the two prices change: the rest is the record as stored now, not as the caller read
    // it before taking the lock (another thread may have rewritten it meanwhile).
    ldb_asset_info stored{};
    if (m_AppDb.FindKeyAndRead(ctx->number, kKeyAssetToken, &rec.lAssetToken, &stored, ctx) != 0) {
        // Nothing has been changed yet, so the transaction is simply ended; after a failed write
        // below it is aborted.
        m_AppDb.EndTransaction(ctx);
        return LDB_ABSENT;
    }
    stored.lBidPrice = rec.lBidPrice;
    stored.lAskPrice = rec.lAskPrice;
    if (m_AppDb.WriteRecord(ctx->number, &stored, ctx) != 0) {
        m_AppDb.AbortTransaction(ctx);
        return LDB_STOREFAIL;
    }
    return m_AppDb.EndTransaction(ctx) == 0 ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::UpdateCCILMktInfo(int32_t token, const ldb_ccilmarket_info* rec) {
    m_AppDb.TraceCall("UpdateCCILMktInfo");
    if (rec == nullptr) return LDB_STOREFAIL;
    return WriteByKey(LDB_COMMON, ldbrec::kCcilMarket, kKeyCcilToken, &token, rec, LDB_STOREFAIL);
}
