// The rest of the stored market picture: reads of the market information by book, the year high
// and low (10007) and open interest (10009) that the market watch keeps, the capital-market
// picture of a report (individual 10017), and the auction status of a system message.
#include <cstring>
#include <string>
#include <vector>

#include "ldb/rdmdb.h"
#include "ldb/readlock.h"

namespace {

constexpr int kKeyMarketBook = 1046;
constexpr int kKeyMarketToken = 1047;
constexpr int kKeyYearHighLow = 7004;
constexpr int kKeyOpenInterest = 9009;
constexpr int kKeyCmMarket = 17008;
constexpr int kKeySecuritySymbol = 2072;
constexpr int16_t kAuctionBook = 7;

// System message 6581: the symbol, the auction number (wire order) and the new status.
constexpr size_t kMsgSymbol = 50;
// The key buffer of UpdateAuctionMktStatus has 11 bytes, one more than this, for the terminator;
// the two must change together.
constexpr size_t kMsgSymbolLength = 10;
constexpr size_t kMsgAuction = 72;
constexpr size_t kMsgStatus = 74;

}  // namespace

int CRDMDB::GetMarketInfoFieldB(int32_t token, int32_t* out) {
    m_AppDb.TraceCall("GetMarketInfoFieldB");
    return GetMarketInfoValue(token, out);
}

// Reads the database directly instead of the copies kept by ReadMarketKept. Every failure, a
// refused lock included, is told as LDB_ABSENT, and only the last traded price of out is set.
int CRDMDB::GetSpotFromMktInfo(int32_t token, ldb_market_info* out) {
    m_AppDb.TraceCall("GetSpotFromMktInfo");
    ldb_market_info rec{};
    if (ReadByKey(LDB_COMMON, ldbrec::kMarketInfo, kKeyMarketToken, &token, &rec) != LDB_OK) return LDB_ABSENT;
    if (out != nullptr) out->LastTradedPrice = rec.LastTradedPrice;
    return LDB_OK;
}

// The record is in the database of index, not in the common one. With a null out the call only
// tells whether the token has a record.
int CRDMDB::ReadCMMktInfoByToken(const int32_t* token, ldb_cmmarket_info* out, int16_t index) {
    m_AppDb.TraceCall("ReadCMMktInfoByToken");
    if (token == nullptr) return LDB_ABSENT;
    ldb_cmmarket_info rec{};
    const int rc = ReadByKey(index, ldbrec::kCmMarket, kKeyCmMarket, token, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

int CRDMDB::ReadCMMktInfoByToken(CM_MARKET_QUERY query) {
    return ReadCMMktInfoByToken(&query.lToken, query.pOut, query.nIndex);
}

// The record of rec's token is found again inside the write: the rewrite never lands on whatever
// record another read of this thread left current.
int CRDMDB::UpdateCMMktInfo(const ldb_cmmarket_info* rec, int16_t index) {
    m_AppDb.TraceCall("UpdateCMMktInfo");
    if (rec == nullptr) return LDB_ABSENT;
    // The search key and the stored record both come from this one copy, so a change of rec while
    // the lock is awaited cannot separate them.
    const ldb_cmmarket_info copy = *rec;
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kCmMarket);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    if (m_AppDb.FindKey(ctx->number, kKeyCmMarket, &copy.lToken, ctx) != 0) {
        // An update never adds a record: an unknown token ends the transaction with nothing
        // changed.
        m_AppDb.EndTransaction(ctx);
        return LDB_ABSENT;
    }
    return FinishWrite(ctx, m_AppDb.WriteRecord(ctx->number, &copy, ctx) == 0) ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::GetYearHighLow(int32_t token, ldb_yearhilo_info* out) {
    m_AppDb.TraceCall("GetYearHighLow");
    ldb_yearhilo_info rec{};
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kYearHighLow, kKeyYearHighLow, &token, &rec);
    // Only the two prices are handed over; the other fields of out, the token among them, stay the
    // caller's.
    if (rc == LDB_OK && out != nullptr) {
        out->lYearHigh = rec.lYearHigh;
        out->lYearLow = rec.lYearLow;
    }
    return rc;
}

// Changes the record of the token or creates it when there is none. A refused lock and a failed
// store are both told as LDB_ABSENT.
int CRDMDB::UpdateYearHighLowData(int32_t token, const ldb_yearhilo_info* rec) {
    m_AppDb.TraceCall("UpdateYearHighLowData");
    if (rec == nullptr) return LDB_ABSENT;
    const ldb_yearhilo_info given = *rec;
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, ldbrec::kYearHighLow);
    if (ctx == nullptr) return LDB_ABSENT;
    ldb_yearhilo_info stored{};
    const bool present = m_AppDb.FindKeyAndRead(ctx->number, kKeyYearHighLow, &token, &stored, ctx) == 0;
    // stored holds either the record just read or zeros, so the fields not set here keep their old
    // values in a rewrite and are zero in a new record.
    stored.lToken = token;
    stored.lYearHigh = given.lYearHigh;
    stored.lYearLow = given.lYearLow;
    const int16_t flag = present ? m_AppDb.WriteRecord(ctx->number, &stored, ctx)
                                 : m_AppDb.FillNewRecord(ldbrec::kYearHighLow, ctx->number, &stored, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::GetOpenInterest(int32_t token, ldb_openinterest_info* out) {
    m_AppDb.TraceCall("GetOpenInterest");
    ldb_openinterest_info rec{};
    // A refused lock is told, not answered with the caller's record as it was.
    const int rc = ReadByKey(LDB_COMMON, ldbrec::kOpenInterest, kKeyOpenInterest, &token, &rec);
    // Everything from lValue8 to the end is copied; what lies before it in out is left as the
    // caller had it.
    if (rc == LDB_OK && out != nullptr)
        std::memcpy(reinterpret_cast<uint8_t*>(out) + offsetof(ldb_openinterest_info, lValue8),
                    reinterpret_cast<const uint8_t*>(&rec) + offsetof(ldb_openinterest_info, lValue8),
                    sizeof rec - offsetof(ldb_openinterest_info, lValue8));
    return rc;
}

// An existing record changes only in its open interest and, when dayRange is set, the day's high
// and low; a new one is built field by field. The search uses the argument token but a new record
// takes rec's, so both must be the same.
int CRDMDB::UpdateOpenInterest(int32_t token, const ldb_openinterest_info* rec, int dayRange) {
    m_AppDb.TraceCall("UpdateOpenInterest");
    if (rec == nullptr) return LDB_ABSENT;
    const ldb_openinterest_info given = *rec;
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, ldbrec::kOpenInterest);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_openinterest_info stored{};
    int16_t flag;
    if (m_AppDb.FindKeyAndRead(ctx->number, kKeyOpenInterest, &token, &stored, ctx) == 0) {
        stored.lOpenInterest = given.lOpenInterest;
        if (dayRange) {
            stored.lDayHighOI = given.lDayHighOI;
            stored.lDayLowOI = given.lDayLowOI;
        }
        flag = m_AppDb.WriteRecord(ctx->number, &stored, ctx);
    } else {
        ldb_openinterest_info made{};
        made.lToken = given.lToken;
        // made starts as zeros, so the text is padded with NULs and nothing behind the end of the
        // given text is stored.
        std::memcpy(made.cText, given.cText, strnlen(given.cText, sizeof given.cText));
        made.lValue8 = given.lValue8;
        made.lValue12 = given.lValue12;
        made.lOpenInterest = given.lOpenInterest;
        if (dayRange) {
            made.lDayHighOI = given.lDayHighOI;
            made.lDayLowOI = given.lDayLowOI;
        }
        // A new record starts with -1 here whatever rec holds. Later updates do not touch the
        // field.
        made.lRest[0] = -1;
        made.lRest[1] = given.lRest[1];
        flag = m_AppDb.FillNewRecord(ldbrec::kOpenInterest, ctx->number, &made, ctx);
    }
    return FinishWriteStatus(ctx, flag);
}

// The message names its security by symbol: the auction book of that auction number is changed
// for every contract of the symbol that has one, under the market information's write lock.
int CRDMDB::UpdateAuctionMktStatus(const uint8_t* msg, size_t msgLen) {
    m_AppDb.TraceCall("UpdateAuctionMktStatus");
    if (msg == nullptr || msgLen <= kMsgStatus) return LDB_ABSENT;
    // The text may fill all ten bytes without a terminator, so its length is bounded; trailing
    // spaces are then dropped to match the stored form.
    std::string symbol(reinterpret_cast<const char*>(msg + kMsgSymbol),
                       strnlen(reinterpret_cast<const char*>(msg + kMsgSymbol), kMsgSymbolLength));
    while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
    if (symbol.empty()) return LDB_ABSENT;
    // The high byte comes first: bytes 1 and 44 give 1 * 256 + 44 = 300.
    const int16_t auction = static_cast<int16_t>((msg[kMsgAuction] << 8) | msg[kMsgAuction + 1]);
    const char status = static_cast<char>(msg[kMsgStatus]);

    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, ldbrec::kMarketInfo);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    // The contracts are read in the same transaction, so their lock is taken in it too. When it is
    // refused, the write lock already held must be given up before returning.
    if (m_AppDb.LockRecordType(ldbrec::kSecurity, ctx->number, "r", ctx) != 0) {
        m_AppDb.AbortTransaction(ctx);
        return LDB_LOCKFAIL;
    }
    char key[11] = {};
    std::memcpy(key, symbol.data(), symbol.size());
    // The tokens are collected before any book is changed, so the walk along the symbol key is not
    // mixed with the searches and writes of the second loop.
    std::vector<int32_t> tokens;
    ldb_security_info sec{};
    // The comparison includes the terminator, so ABC does not match ABCD and the walk stops at the
    // first record of another symbol.
    for (int16_t f = m_AppDb.FindKeyAndRead(ctx->number, kKeySecuritySymbol, key, &sec, ctx);
         f == 0 && std::strncmp(sec.cSymbol, key, sizeof key) == 0;
         f = m_AppDb.ReadNextKey(ctx->number, kKeySecuritySymbol, &sec, ctx))
        tokens.push_back(sec.lToken);
    bool found = false;
    bool stored = true;
    for (int32_t token : tokens) {
        ldb_market_info_idx_mkttkbkau book{};
        book.lToken = token;
        book.iMarketType = kAuctionBook;
        book.iAuctionNumber = auction;
        ldb_market_info rec{};
        // A contract without a book for this auction is normal and is passed over. Only when no
        // contract has one is the result LDB_ABSENT.
        if (m_AppDb.FindKeyAndRead(ctx->number, kKeyMarketBook, &book, &rec, ctx) != 0) continue;
        rec.cSideLetter = status;
        found = true;
        if (m_AppDb.WriteRecord(ctx->number, &rec, ctx) != 0) {
            // The first failed write ends the loop, and the whole write is then finished as
            // failed, not just this book.
            stored = false;
            break;
        }
    }
    if (!found) {
        m_AppDb.EndTransaction(ctx);
        return LDB_ABSENT;
    }
    return FinishWrite(ctx, stored) ? LDB_OK : LDB_STOREFAIL;
}
