// The instrument master (record type 10000) and the cross-currency contracts (10021) of the
// common database.
#include <climits>
#include <cstring>
#include <string>

#include "ldb/fieldtext.h"
#include "ldb/readlock.h"
#include "ldb/rdmdb.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

namespace {
using ldbtext::SetField;
constexpr int kInstrumentType = ldbrec::kInstrument;
constexpr int kCrossCurrencyType = ldbrec::kCrossCurrency;
constexpr int kKeyInstrumentName = 7;
constexpr int kKeyInstrumentTime = 9;
constexpr int kKeyLegTokens = 21015;
constexpr int kKeyLegNames = 21018;
}  // namespace

// Answers from the kept lookups when they hold this name under the current stamp, and otherwise
// reads the database by name. out is written only on LDB_OK, so the caller's record stays as it
// was on any other result.
int CRDMDB::ReadInstrumentKept(const char* name, ldb_instrument_info* out) {
    char key[8];
    SetField(key, name);
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    // The stamp is taken before the read, so an answer is never kept under a stamp younger than
    // the read that produced it.
    const uint64_t stamp = ctx != nullptr ? m_AppDb.RecordTypeStamp(kInstrumentType, ctx) : 0;
    const std::string kept(key, strnlen(key, sizeof key));
    KeptLookup<ldb_instrument_info> known;
    if (!m_KeptInstruments.Find(stamp, kept, &known)) {
        known.rc = ReadByKey(LDB_COMMON, kInstrumentType, kKeyInstrumentName, key, &known.rec);
        // Absence is kept as well as a found record, which spares repeated reads for an unknown
        // name. Other results are not kept, so the next call tries the database again.
        if (known.rc == LDB_OK || known.rc == LDB_ABSENT) m_KeptInstruments.Keep(stamp, kept, known);
    }
    if (known.rc == LDB_OK) *out = known.rec;
    return known.rc;
}

// An unknown name gives 1 here, not LDB_ABSENT. rec may be null when only the result matters.
int CRDMDB::GetInstrumentInfo(const char* name, ldb_instrument_info* rec) {
    m_AppDb.TraceCall("GetInstrumentInfo");
    ldb_instrument_info tmp{};
    const int rc = ReadInstrumentKept(name, &tmp);
    if (rc == LDB_ABSENT) return 1;
    if (rc == LDB_OK && rec != nullptr) *rec = tmp;
    return rc;
}

// Appends to out without clearing it, and fills only the number and name of each entry. The result
// is LDB_ABSENT once at least one instrument was appended, and 0 after the message box when there
// was none.
int CRDMDB::GetAllInstruments(LdbInstrumentList& out) {
    m_AppDb.TraceCall("GetAllInstruments");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    bool any = false;
    {
        CReadLock lock(m_AppDb, ctx, kInstrumentType);
        if (!lock.Granted()) return LDB_LOCKFAIL;
        const char empty[8] = {};
        ldb_instrument_info r{};
        int16_t flag = m_AppDb.FindKeyAfterAndRead(ctx->number, kKeyInstrumentName, empty, &r, ctx);
        while (flag == 0) {
            auto e = std::make_unique<ldb_instrument_info>();
            e->iInstrumentNumber = r.iInstrumentNumber;
            std::memcpy(e->cInstrumentName, r.cInstrumentName, sizeof r.cInstrumentName);
            out.push_back(std::move(e));
            any = true;
            flag = m_AppDb.ReadNextKey(ctx->number, kKeyInstrumentName, &r, ctx);
        }
    }
    if (any) return LDB_ABSENT;
    // The lock is freed before the box, so that other threads are not held while it waits.
    MessageBox(nullptr, "No instruments in LDB", "LDB Error", MB_OK);
    return 0;
}

// Adds to the session's index or overwrites entries there; names no longer in the database are not
// removed. Without a session nothing is filled and the result is still 0, while 1 means the lock
// was refused.
int CRDMDB::FillAllInstrumentMap() {
    m_AppDb.TraceCall("FillAllInstrumentMap");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kInstrumentType);
    if (!lock.Granted()) return 1;
    if (!SessionExists()) return 0;
    auto& index = gApp.m_InstrumentIndex;
    ldb_instrument_info r{};
    int16_t flag = m_AppDb.ReadFirstRecord(kInstrumentType, ctx->number, &r, ctx);
    while (flag == 0) {
        // The length is bounded by the field, as a name may fill it with no terminating zero.
        index[std::string(r.cInstrumentName, strnlen(r.cInstrumentName, sizeof r.cInstrumentName))] =
            r.iInstrumentNumber;
        flag = m_AppDb.ReadNextRecord(ctx->number, &r, ctx);
    }
    return 0;
}

// Seeks backwards from INT_MAX on the time key, so one read finds the latest: with times 100 and
// 250 stored it gives 250. A refused lock and a failed search both give 0.
int32_t CRDMDB::GetLastInstrumentUpdateTime() {
    m_AppDb.TraceCall("GetLastInstrumentUpdateTime");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kInstrumentType);
    if (!lock.Granted()) return 0;
    const int32_t highest = INT_MAX;
    ldb_instrument_info r{};
    if (m_AppDb.FindKeyBeforeAndRead(ctx->number, kKeyInstrumentTime, &highest, &r, ctx) != 0) return 0;
    return r.lLastUpdateTime;
}

// Shared by both contract lookups. Absence becomes -1 here, unlike the 1 of GetInstrumentInfo, and
// rec is left alone unless the read succeeds.
int CRDMDB::ReadCrossCurrency(int field, const void* key, ldb_crosscurrency_info* rec) {
    ldb_crosscurrency_info tmp{};
    const int rc = ReadByKey(LDB_COMMON, kCrossCurrencyType, field, key, &tmp);
    if (rc == LDB_ABSENT) return -1;
    if (rc == LDB_OK && rec != nullptr) *rec = tmp;
    return rc;
}

int CRDMDB::GetCrossCurrencyContractInfo(const char* instrument, const char* symbol, const char* months,
                                         ldb_crosscurrency_info* rec) {
    m_AppDb.TraceCall("GetCrossCurrencyContractInfo");
    struct {
        char cInstrumentName[7];
        char cSymbol[11];
        char cMonthsText[16];
    } key;
    // The key is passed as raw bytes, so its parts must lie without padding: 7 + 11 + 16 = 34.
    static_assert(sizeof key == 34);
    SetField(key.cInstrumentName, instrument);
    SetField(key.cSymbol, symbol);
    SetField(key.cMonthsText, months);
    return ReadCrossCurrency(kKeyLegNames, &key, rec);
}

int CRDMDB::GetCrossCurrencyContractInfo(int32_t leg1Token, int32_t leg2Token, ldb_crosscurrency_info* rec) {
    m_AppDb.TraceCall("GetCrossCurrencyContractInfo");
    // The tokens are used in the order given, so legs 5 and 9 make a different key from 9 and 5.
    const int32_t key[2] = {leg1Token, leg2Token};
    return ReadCrossCurrency(kKeyLegTokens, key, rec);
}
