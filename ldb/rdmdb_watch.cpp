// The market watch's lines in a user's individual database: which security stands on which line
// (10005) and a row of display values per security and book (10006). An empty line of a window
// is a placeholder, taken over by the next line or row written.
#include <cmath>
#include <cstring>

#include "core/clamp32.h"
#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "ldb/readlock.h"

namespace {

constexpr int kKeyWatchLine = 5006;
constexpr int kKeyWatchRow = 6041;
constexpr int kKeyMarketToken = 1047;

struct WatchLineKey {
    int16_t iLine1;
    int16_t iLine2;
};
static_assert(sizeof(WatchLineKey) == 4);

// Key 6041: token, book type, and the further number of books 5 and 7 (0 for the others).
struct WatchRowKey {
    int32_t lToken;
    int16_t iBookType;
    char cPad[2];
    int32_t lFurther;
};
static_assert(sizeof(WatchRowKey) == 12);

bool HasFurther(int16_t bookType) { return bookType == 5 || bookType == 7; }

WatchRowKey RowKey(int32_t token, int16_t bookType, int32_t further) {
    WatchRowKey key{};
    key.lToken = token;
    key.iBookType = bookType;
    key.lFurther = HasFurther(bookType) ? further : 0;
    return key;
}

// A composition line as stored: the further values only for books 5 and 7.
ldb_watch_composition StoredLine(const ldb_watch_composition& rec) {
    ldb_watch_composition line{};
    line.iLine1 = rec.iLine1;
    line.iLine2 = rec.iLine2;
    line.lToken = rec.lToken;
    line.iBookType = rec.iBookType;
    if (HasFurther(rec.iBookType)) {
        line.lFurther = rec.lFurther;
        line.lFurther2 = rec.lFurther2;
    }
    return line;
}

constexpr WatchLineKey kPlaceholderLine{-1, 0};
const WatchRowKey kPlaceholderRow = RowKey(0, -1, 0);

// The write batch of this thread found to hold no placeholder row (0: none known). While the
// batch lives no other task writes, so only a placeholder this thread writes makes one.
thread_local uint64_t tNoPlaceholderIn = 0;

bool IsPlaceholderKey(int32_t token, int16_t bookType, int32_t further) {
    const WatchRowKey key = RowKey(token, bookType, further);
    return std::memcmp(&key, &kPlaceholderRow, sizeof key) == 0;
}

// Row bytes by offset, as the market-watch windows lay them out.
uint8_t* Bytes(ldb_watch_info& r) { return reinterpret_cast<uint8_t*>(&r); }
const uint8_t* Bytes(const ldb_watch_info& r) { return reinterpret_cast<const uint8_t*>(&r); }

void CopyAt(ldb_watch_info& to, const ldb_watch_info& from, size_t offset, size_t size) {
    std::memcpy(Bytes(to) + offset, Bytes(from) + offset, size);
}

// A text field of the row copied up to its terminator, never past its width.
void CopyTextAt(ldb_watch_info& to, const uint8_t* from, size_t offset, size_t width) {
    std::memset(Bytes(to) + offset, 0, width);
    std::memcpy(Bytes(to) + offset, from, strnlen(reinterpret_cast<const char*>(from), width - 1));
}

template <typename T>
T Get(const ldb_watch_info& r, size_t offset) {
    T v;
    std::memcpy(&v, Bytes(r) + offset, sizeof v);
    return v;
}

template <typename T>
void Put(ldb_watch_info& r, size_t offset, T v) {
    std::memcpy(Bytes(r) + offset, &v, sizeof v);
}

// The texts of the row: instrument, symbol, series and option type.
constexpr size_t kTexts[4][2] = {{8, 7}, {15, 11}, {26, 3}, {29, 3}};

// Token, book type and, for books 5 and 7, the further number and its 16-byte text.
void TakeIdentity(ldb_watch_info& out, int32_t token, int16_t bookType, int32_t further, const ldb_watch_info& row) {
    out.lToken = token;
    out.iBookType = bookType;
    out.lFurther = HasFurther(bookType) ? further : 0;
    std::memset(out.cRest, 0, 16);
    if (HasFurther(bookType)) std::memcpy(out.cRest, row.cRest, 16);
}

ldb_watch_info PlaceholderRow() {
    ldb_watch_info p{};
    p.iBookType = -1;
    const size_t stars[4] = {6, 10, 2, 2};
    for (int i = 0; i < 4; ++i) std::memset(Bytes(p) + kTexts[i][0], '*', stars[i]);
    std::memset(Bytes(p) + 42, ' ', 3);
    return p;
}

}  // namespace

int CRDMDB::IsCompEmpty(ldb_watch_composition* out, int16_t index) {
    m_AppDb.TraceCall("IsCompEmpty");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kWatchComposition);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_watch_composition rec{};
    if (m_AppDb.ReadFirstRecord(ldbrec::kWatchComposition, ctx->number, &rec, ctx) != 0) return LDB_ABSENT;
    if (out != nullptr) *out = rec;
    return LDB_OK;
}

int CRDMDB::AddWatchCompLine(ldb_watch_composition rec, int16_t index, int duplicates) {
    m_AppDb.TraceCall("AddWatchCompLine");
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kWatchComposition);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    const WatchLineKey key{rec.iLine1, rec.iLine2};
    if (!duplicates && m_AppDb.FindKey(ctx->number, kKeyWatchLine, &key, ctx) == 0) {
        m_AppDb.EndTransaction(ctx);
        return LDB_EXISTS;
    }
    const ldb_watch_composition made = StoredLine(rec);
    const int16_t flag = m_AppDb.FillNewRecord(ldbrec::kWatchComposition, ctx->number, &made, ctx);
    return FinishWriteStatus(ctx, flag);
}

int CRDMDB::WriteWatchCompLine(int32_t lineId, ldb_watch_composition rec, int16_t* status, int16_t index,
                               int create) {
    m_AppDb.TraceCall("WriteWatchCompLine");
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kWatchComposition);
    if (ctx == nullptr) return 1;
    const WatchLineKey key{static_cast<int16_t>(lineId & 0xFFFF),
                           static_cast<int16_t>((static_cast<uint32_t>(lineId) >> 16) & 0xFFFF)};
    ldb_watch_composition stored{};
    const bool own = m_AppDb.FindKeyAndRead(ctx->number, kKeyWatchLine, &key, &stored, ctx) == 0;
    const bool found = own || m_AppDb.FindKey(ctx->number, kKeyWatchLine, &kPlaceholderLine, ctx) == 0;
    if (!found && !create) {
        m_AppDb.EndTransaction(ctx);
        return 1;
    }
    const ldb_watch_composition line = StoredLine(rec);
    // Every save of a watch writes all its lines; one that stands as it is written stays.
    const bool same = own && std::memcmp(&stored, &line, sizeof line) == 0;
    const int16_t flag = same    ? 0
                         : found ? m_AppDb.WriteRecord(ctx->number, &line, ctx)
                                 : m_AppDb.FillNewRecord(ldbrec::kWatchComposition, ctx->number, &line, ctx);
    if (status != nullptr) *status = static_cast<int16_t>(FinishWriteStatus(ctx, flag));
    return 1;
}

// The row of (token, book, further), else the placeholder, positioned and read into out: true
// when one of them is there. A batch's rows look for the placeholder until it has none (a save
// of hundreds of new rows read twice for each).
bool CRDMDB::FindWatchRow(DB_CONTEXT* ctx, int32_t token, int16_t bookType, int32_t further, ldb_watch_info* out) {
    const WatchRowKey key = RowKey(token, bookType, further);
    if (m_AppDb.FindKeyAndRead(ctx->number, kKeyWatchRow, &key, out, ctx) == 0) return true;
    const uint64_t batch = m_AppDb.WholeBatchNumber(ctx);
    if (batch != 0 && batch == tNoPlaceholderIn) return false;
    if (m_AppDb.FindKeyAndRead(ctx->number, kKeyWatchRow, &kPlaceholderRow, out, ctx) == 0) return true;
    if (batch != 0) tNoPlaceholderIn = batch;
    return false;
}

int CRDMDB::WriteWatchRow(int32_t token, int16_t bookType, int32_t further, const ldb_watch_info* row,
                          int16_t index, int create) {
    m_AppDb.TraceCall("WriteWatchRow");
    if (row == nullptr) return LDB_ABSENT;
    const ldb_watch_info given = *row;
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kWatchInfo);
    if (ctx == nullptr) return LDB_ABSENT;
    ldb_watch_info out{};
    const bool found = FindWatchRow(ctx, token, bookType, further, &out);
    if (!found && !create) {
        m_AppDb.EndTransaction(ctx);
        return LDB_ABSENT;
    }
    const ldb_watch_info stored = out;
    TakeIdentity(out, token, bookType, further, given);
    CopyAt(out, given, 6, 2);
    CopyAt(out, given, 42, 4);
    for (const auto& t : kTexts) CopyTextAt(out, Bytes(given) + t[0], t[0], t[1]);
    CopyAt(out, given, 32, 10);    // 32, 36 and 40
    CopyAt(out, given, 48, 60);    // 48 to 104
    CopyAt(out, given, 112, 36);   // 112, 120, 128, 136 and 144
    // The word at 148 holds the implied volatility the watch saves with an option's row; the
    // market-data writer leaves it as stored.
    CopyAt(out, given, 148, 4);
    if (IsPlaceholderKey(token, bookType, further)) tNoPlaceholderIn = 0;
    // A reload saves every row it filled: a row that stands as it would be written stays.
    const bool same = found && std::memcmp(&stored, &out, sizeof out) == 0;
    const int16_t flag = same    ? 0
                         : found ? m_AppDb.WriteRecord(ctx->number, &out, ctx)
                                 : m_AppDb.FillNewRecord(ldbrec::kWatchInfo, ctx->number, &out, ctx);
    return FinishWriteStatus(ctx, flag);
}

int CRDMDB::WriteWatchRowWithMarketData(int32_t token, int16_t bookType, int32_t further, const ldb_watch_info* row,
                                        int16_t* status, int16_t index, int fromSecurity, int create) {
    m_AppDb.TraceCall("WriteWatchRowWithMarketData");
    if (row == nullptr || status == nullptr) return LDB_ABSENT;
    const ldb_watch_info given = *row;
    // What the common database gives is read before the row's write begins.
    ldb_watch_info values{};
    if (fromSecurity) {
        ldb_security_info sec{};
        if (ReadSecurityRecord(token, &sec, true) == LDB_OK) {
            CopyTextAt(values, reinterpret_cast<const uint8_t*>(sec.cInstrumentName), 8, 7);
            CopyTextAt(values, reinterpret_cast<const uint8_t*>(sec.cSymbol), 15, 11);
            CopyTextAt(values, reinterpret_cast<const uint8_t*>(sec.cSeries), 26, 3);
            CopyTextAt(values, reinterpret_cast<const uint8_t*>(sec.cOptionType), 29, 3);
            Put<int16_t>(values, 6, sec.iCALevel);
            Put<int32_t>(values, 32, sec.lExpiryDate);
        }
    } else {
        CopyAt(values, given, 42, 4);
        for (const auto& t : kTexts) CopyTextAt(values, Bytes(given) + t[0], t[0], t[1]);
        CopyAt(values, given, 6, 2);
        CopyAt(values, given, 40, 2);
        for (size_t at : {32, 36, 48, 52, 60, 64, 68, 72}) CopyAt(values, given, at, 4);
        ldb_market_info mi{};
        if (ReadByKey(LDB_COMMON, ldbrec::kMarketInfo, kKeyMarketToken, &token, &mi) == LDB_OK) {
            const int32_t lastTraded = Get<int32_t>(given, 64);
            Put<int32_t>(values, 76, mi.LastTradeQty);
            Put<int32_t>(values, 80, mi.VolTradedToday);
            Put<int32_t>(values, 96, mi.HighPrice);
            Put<int32_t>(values, 100, mi.LowPrice);
            Put<int32_t>(values, 104, clamp32::Difference(lastTraded, mi.ClosingPrice));
        }
        // 84 and 88 stay 0: what they would show is not settled.
        // The strike against the underlying's price, and the carry to the expiry.
        ldb_security_info strike{};
        ldb_market_info underlying{};
        if (GetAssetTokenWithStrike(token, &strike) == LDB_OK &&
            ReadByKey(LDB_COMMON, ldbrec::kMarketInfo, kKeyMarketToken, &strike.lAssetToken, &underlying) == LDB_OK) {
            const int32_t spot = underlying.LastTradedPrice;
            const int32_t rowStrike = Get<int32_t>(given, 36);
            const bool put = std::strncmp(reinterpret_cast<const char*>(Bytes(given) + 29), "PA", 3) == 0;
            const int16_t indicator = rowStrike > spot ? (put ? 1 : 3) : rowStrike < spot ? 3 : (put ? 3 : 1);
            Put<int16_t>(values, 86, indicator);
            char date[32] = {};
            const int32_t lastTraded = Get<int32_t>(given, 64);
            if (spot > 0 && lastTraded > 0 && CUtility::SecondsToDateText(Get<int32_t>(given, 32), date)) {
                const double years = CUtility::GetYearsToDate(date);
                const double carry = years > 0 ? CUtility::ComputeCarryRate(0, spot, lastTraded, years) : 0.0;
                if (std::isfinite(carry)) Put<double>(values, 120, std::trunc(carry * 100) / 100);
            }
        }
    }

    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kWatchInfo);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_watch_info out{};
    const bool found = FindWatchRow(ctx, token, bookType, further, &out);
    if (!found && !create) {
        m_AppDb.EndTransaction(ctx);
        return *status;
    }
    TakeIdentity(out, token, bookType, further, given);
    if (IsPlaceholderKey(token, bookType, further)) tNoPlaceholderIn = 0;
    if (fromSecurity) {
        for (const auto& t : kTexts) CopyAt(out, values, t[0], t[1]);
        CopyAt(out, values, 6, 2);
        CopyAt(out, values, 32, 4);
    } else {
        CopyAt(out, values, 6, 2);
        CopyAt(out, values, 8, 40);    // texts, 32, 36, 40 and 42 to 45
        CopyAt(out, values, 48, 60);   // 48 to 104 with the derived values
        CopyAt(out, values, 120, 8);
        CopyAt(out, values, 136, 8);
    }
    const int16_t flag = found ? m_AppDb.WriteRecord(ctx->number, &out, ctx)
                               : m_AppDb.FillNewRecord(ldbrec::kWatchInfo, ctx->number, &out, ctx);
    *status = static_cast<int16_t>(FinishWriteStatus(ctx, flag));
    return *status;
}

int CRDMDB::AddWatchPlaceholderRow(int /*unused*/, int16_t index) {
    m_AppDb.TraceCall("AddWatchPlaceholderRow");
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kWatchInfo);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    const ldb_watch_info placeholder = PlaceholderRow();
    tNoPlaceholderIn = 0;
    const int16_t flag = m_AppDb.FillNewRecord(ldbrec::kWatchInfo, ctx->number, &placeholder, ctx);
    return FinishWriteStatus(ctx, flag);
}
