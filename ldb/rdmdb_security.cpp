// The security master (record type 10002 of the common database): lookups by token, partial
// reads, the symbol precision, the corporate-action indicator and the last update time.
#include <climits>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/readlock.h"
#include "ldb/rdmdb.h"

namespace {

using ldbtext::CopyField;

// Serves security rows from the common database and keeps the outcomes of lookups in memory. The
// token readers go through ReadSecurityRecord, which asks m_KeptSecurities first, under the stamp
// of the record type, and otherwise reads the row under a read lock and keeps what it found. The
// partial readers have it fill a local row, then CopyPart moves a chosen set of fields into the
// caller's buffer. GetSecurityByContract follows the same pattern with m_KeptContracts, while the
// update time and the full listing walk the database itself. Some methods turn LDB_ABSENT into a
// code of their own, so results must be read per method.
constexpr int kSecurityType = ldbrec::kSecurity;
// Each key number goes with one form of key value: an int32_t for the token and the update time,
// an ldb_contract_key for the contract, and an 11-byte zero-padded text for the symbol.
constexpr int kKeyToken = 2064;
constexpr int kKeyUpdateTime = 2065;
constexpr int kKeyContract = 2066;
constexpr int kKeySymbol = 2072;

// Writes these seven fields and leaves the rest of out as it was, so several partial readers can
// share it and add their own fields.
void CopyContractFields(ldb_security_info* out, const ldb_security_info& s) {
    out->lToken = s.lToken;
    CopyField(out->cInstrumentName, s.cInstrumentName);
    CopyField(out->cSymbol, s.cSymbol);
    CopyField(out->cSeries, s.cSeries);
    out->lExpiryDate = s.lExpiryDate;
    out->lStrikePrice = s.lStrikePrice;
    CopyField(out->cOptionType, s.cOptionType);
}

void CopySummary(ldb_security_info& r, const ldb_security_info& s) {
    r.lAssetToken = s.lAssetToken;
    r.lStrikePrice = s.lStrikePrice;
    r.lMaturityDate = s.lMaturityDate;
}

// A partial reader: copies its fields of the security read into rec. The read's result; -2
// without a buffer.
template <class Copy>
int CopyPart(int rc, const ldb_security_info& s, ldb_security_info* rec, Copy copy) {
    // A failed read comes before the buffer check, so a lock failure is reported as such even when
    // rec is null.
    if (rc != LDB_OK) return rc;
    if (rec == nullptr) return LDB_ABSENT;
    copy(*rec, s);
    return LDB_OK;
}

}  // namespace

// Fills out only on LDB_OK; on any other result the caller's buffer is untouched. A lookup
// answered from the kept outcomes takes no lock, whatever the lock argument says.
int CRDMDB::ReadSecurityRecord(int32_t token, ldb_security_info* out, bool lock) {
    if (out == nullptr) return LDB_ABSENT;
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    // The stamp is taken before the row is read. A change in between then leaves a newer row filed
    // under the older stamp; the other order could file an old row under the new stamp.
    const uint64_t stamp = ctx != nullptr ? m_AppDb.RecordTypeStamp(kSecurityType, ctx) : 0;
    KeptLookup<ldb_security_info> known;
    if (!m_KeptSecurities.Find(stamp, token, &known)) {
        CReadLock guard(m_AppDb, ctx, kSecurityType, lock);
        // Returns before Keep, so a lock failure is not remembered and the next call tries again.
        if (!guard.Granted()) return LDB_LOCKFAIL;
        known.rc = m_AppDb.FindKeyAndRead(ctx->number, kKeyToken, &token, &known.rec, ctx) == 0 ? LDB_OK : LDB_ABSENT;
        // A token that was not found is kept too, so repeated questions about an unknown token
        // need not search the database under the same stamp.
        m_KeptSecurities.Keep(stamp, token, known);
    }
    if (known.rc == LDB_OK) *out = known.rec;
    return known.rc;
}

int CRDMDB::GetSecurityByToken(int32_t token, ldb_security_info* rec) {
    m_AppDb.TraceCall("GetSecurityByToken");
    return ReadSecurityRecord(token, rec, true);
}

// Same read as GetSecurityByToken, but an absent row, or a null rec, gives -1; a lock failure
// passes through unchanged.
int CRDMDB::GetContractInfo(int32_t token, ldb_security_info* rec) {
    m_AppDb.TraceCall("GetContractInfo");
    const int rc = ReadSecurityRecord(token, rec, true);
    return rc == LDB_ABSENT ? -1 : rc;
}

// An absent row and a null rec both come back as 1 here, while a lock failure keeps its own code.
int CRDMDB::GetSecInfo(int32_t token, ldb_security_info* rec) {
    m_AppDb.TraceCall("GetSecInfo");
    const auto copy = [](ldb_security_info& r, const ldb_security_info& s) {
        CopyContractFields(&r, s);
        r.iRecordKind = s.iRecordKind;
        CopyField(r.cMasterFileTextC, s.cMasterFileTextC);
        r.lIPDate = s.lIPDate;
    };
    ldb_security_info found{};
    // CopyPart takes found by reference, so it sees the row that ReadSecurityRecord filled in, in
    // whatever order the arguments are evaluated.
    const int rc = CopyPart(ReadSecurityRecord(token, &found, true), found, rec, copy);
    return rc == LDB_ABSENT ? 1 : rc;
}

// A lock of 0 asks ReadSecurityRecord to read without taking the read lock itself. Results are
// mapped as in GetSecInfo, but the price precision is copied in place of the master file text and
// lIPDate.
int CRDMDB::GetSecInfobLock(int32_t token, ldb_security_info* rec, int lock) {
    m_AppDb.TraceCall("GetSecInfobLock");
    const auto copy = [](ldb_security_info& r, const ldb_security_info& s) {
        CopyContractFields(&r, s);
        r.iRecordKind = s.iRecordKind;
        r.iPricePrecision = s.iPricePrecision;
    };
    ldb_security_info found{};
    const int rc = CopyPart(ReadSecurityRecord(token, &found, lock != 0), found, rec, copy);
    return rc == LDB_ABSENT ? 1 : rc;
}

// The same stamp that ReadSecurityRecord files its rows under; 0 stands for no database context.
uint64_t CRDMDB::SecurityRowsStamp() {
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    return ctx != nullptr ? m_AppDb.RecordTypeStamp(kSecurityType, ctx) : 0;
}

// Passes LDB_ABSENT on as it is, unlike GetSecInfo, which turns it into 1.
int CRDMDB::GetSecurityFieldsByToken(int32_t token, ldb_security_info* rec) {
    m_AppDb.TraceCall("GetSecurityFieldsByToken");
    ldb_security_info found{};
    return CopyPart(ReadSecurityRecord(token, &found, true), found, rec,
                    [](ldb_security_info& r, const ldb_security_info& s) { CopyContractFields(&r, s); });
}

int CRDMDB::GetSecuritySummaryByToken(int32_t token, ldb_security_info* rec) {
    m_AppDb.TraceCall("GetSecuritySummaryByToken");
    ldb_security_info found{};
    return CopyPart(ReadSecurityRecord(token, &found, true), found, rec, CopySummary);
}

int CRDMDB::GetSecurityData(int32_t token, ldb_security_info* rec) {
    m_AppDb.TraceCall("GetSecurityData");
    const auto copy = [](ldb_security_info& r, const ldb_security_info& s) {
        CopyField(r.cInstrumentName, s.cInstrumentName);
        CopyField(r.cSymbol, s.cSymbol);
        CopyField(r.cSeries, s.cSeries);
        CopyField(r.cOptionType, s.cOptionType);
        r.lExpiryDate = s.lExpiryDate;
        r.lStrikePrice = s.lStrikePrice;
        CopyField(r.cSecurityName, s.cSecurityName);
        // Copies just the status of the first four market entries; their other members stay as the
        // caller had them.
        for (int i = 0; i < 4; ++i) r.MarketTypes[i].iStatus = s.MarketTypes[i].iStatus;
    };
    ldb_security_info found{};
    return CopyPart(ReadSecurityRecord(token, &found, true), found, rec, copy);
}

int CRDMDB::GetSecurityDataFromToken(int32_t token, ldb_security_info* rec) {
    m_AppDb.TraceCall("GetSecurityDataFromToken");
    const auto copy = [](ldb_security_info& r, const ldb_security_info& s) {
        CopySummary(r, s);
        CopyField(r.cOptionType, s.cOptionType);
        CopyField(r.cSymbol, s.cSymbol);
    };
    ldb_security_info found{};
    return CopyPart(ReadSecurityRecord(token, &found, true), found, rec, copy);
}

// The unnamed LdbLongForm argument serves only to select this overload, which adds the token, the
// expiry date and the instrument name to the fields of the shorter one.
int CRDMDB::GetSecurityDataFromToken(int32_t token, ldb_security_info* rec, LdbLongForm) {
    m_AppDb.TraceCall("GetSecurityDataFromToken");
    const auto copy = [](ldb_security_info& r, const ldb_security_info& s) {
        CopySummary(r, s);
        CopyField(r.cOptionType, s.cOptionType);
        CopyField(r.cSymbol, s.cSymbol);
        r.lToken = s.lToken;
        r.lExpiryDate = s.lExpiryDate;
        CopyField(r.cInstrumentName, s.cInstrumentName);
    };
    ldb_security_info found{};
    return CopyPart(ReadSecurityRecord(token, &found, true), found, rec, copy);
}

int CRDMDB::GetAssetTokenWithStrike(int32_t token, ldb_security_info* rec) {
    m_AppDb.TraceCall("GetAssetTokenWithStrike");
    const auto copy = [](ldb_security_info& r, const ldb_security_info& s) {
        r.lAssetToken = s.lAssetToken;
        r.lStrikePrice = s.lStrikePrice;
    };
    ldb_security_info found{};
    return CopyPart(ReadSecurityRecord(token, &found, true), found, rec, copy);
}

// Returns the precision itself and not a result code, so a failed lookup cannot be told from a
// symbol whose precision is 2.
int CRDMDB::GetSymbolPrecision(std::string symbol, ldb_security_info* rec) {
    m_AppDb.TraceCall("GetSymbolPrecision");
    if (rec == nullptr) return 2;
    char key[11] = {};
    const std::string text = CUtility::SymbolMapKey(symbol);
    // Copies at most 10 characters, so the last byte of the zeroed key stays a terminator; a
    // longer text is cut.
    std::memcpy(key, text.data(), std::min(text.size(), sizeof key - 1));
    ldb_security_info tmp{};
    if (ReadSecurityByKey(kKeySymbol, key, &tmp, false, sizeof key) == LDB_OK) {
        *rec = tmp;
    } else {
        // Only these two fields get defaults; the rest of rec keeps its earlier content, whereas a
        // successful read replaces the whole record.
        rec->iPricePrecision = 2;
        rec->lPriceMultiplier = 1000;
    }
    return rec->iPricePrecision;
}

// Writes exactly four characters and no terminator, so the buffer needs room for four. A failed
// read leaves it untouched; otherwise it is blanked first and stays blank when there is nothing to
// show.
int CRDMDB::GetCorporateActionIndicator(int32_t token, char* indicator) {
    m_AppDb.TraceCall("GetCorporateActionIndicator");
    ldb_security_info s{};
    const int rc = ReadSecurityRecord(token, &s, true);
    if (rc != LDB_OK) return rc;
    if (indicator == nullptr) return LDB_OK;
    std::memset(indicator, ' ', 4);
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    char first = 0;
    // 'C' stands before the ex-date and 'X' on the day itself; once the date has passed, or when
    // it is 0, the indicator stays blank.
    if (s.lExDate != 0 && today < s.lExDate) first = 'C';
    else if (s.lExDate != 0 && today == s.lExDate) first = 'X';
    if (first == 0) return LDB_OK;
    char second = ' ';
    switch (s.cInterestDividendFlag) {
    case '1': second = 'I'; break;
    case '2': second = 'D'; break;
    case '3': second = '*'; break;
    default: break;
    }
    // A rights or bonus flag on top of an interest or dividend flag turns the letter into '*'. For
    // example, flags '2' and '1' give 'D' and then '*', while ' ' and '2' give 'B'.
    switch (s.cRightsBonusFlag) {
    case '1': second = (second == ' ') ? 'R' : '*'; break;
    case '2': second = (second == ' ') ? 'B' : '*'; break;
    case '3': second = '*'; break;
    default: break;
    }
    // Without either flag the first letter is dropped as well, even if the ex-date lies ahead.
    if (second != ' ') {
        indicator[0] = first;
        indicator[1] = second;
    }
    return LDB_OK;
}

// Returns 0 for a refused lock, an empty table and no match alike.
int32_t CRDMDB::GetLastSecurityUpdateTime(int16_t mode) {
    m_AppDb.TraceCall("GetLastSecurityUpdateTime");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kSecurityType);
    if (!lock.Granted()) return 0;
    const int32_t highest = INT_MAX;
    ldb_security_info s{};
    if (m_AppDb.FindKeyBeforeAndRead(ctx->number, kKeyUpdateTime, &highest, &s, ctx) != 0) return 0;
    // Mode 1 looks at the most recently updated row alone and takes its time if the token is 1001
    // or higher.
    if (mode == 1) return s.lToken >= 1001 ? s.lLastUpdateTime : 0;
    // Mode 0 looks for the latest change of an underlying asset; any other mode finds none.
    do {
        if (mode == 0 && s.lToken < 1001) return s.lLastUpdateTime;
    } while (m_AppDb.ReadPrevKey(ctx->number, kKeyUpdateTime, &s, ctx) == 0);
    return 0;
}

// Returns the number of rows, so a refused lock looks the same as an empty table. The read lock is
// held for the whole walk.
int CRDMDB::ReadAllSecurityRecords(std::vector<ldb_security_info>& records) {
    m_AppDb.TraceCall("ReadAllSecurityRecords");
    records.clear();
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kSecurityType);
    if (!lock.Granted()) return 0;
    ldb_security_info s{};
    int16_t flag = m_AppDb.ReadFirstRecord(kSecurityType, ctx->number, &s, ctx);
    while (flag == 0) {
        records.push_back(s);
        flag = m_AppDb.ReadNextRecord(ctx->number, &s, ctx);
    }
    return static_cast<int>(records.size());
}

// With a null rec the result still tells whether the contract exists.
int CRDMDB::GetSecurityByContract(ldb_contract_key key, ldb_security_info* rec, int32_t /*unused*/) {
    m_AppDb.TraceCall("GetSecurityByContract");
    // The greatest level of the contract at or below the asked one; any level outside 0..99
    // asks for the greatest there is.
    if (key.iCALevel < 0 || key.iCALevel > 99) key.iCALevel = 99;
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    const uint64_t stamp = ctx != nullptr ? m_AppDb.RecordTypeStamp(kSecurityType, ctx) : 0;
    // The raw bytes of the key serve as the lookup text, taken after the level is adjusted, so
    // levels -1 and 100 share the entry of 99. Filler bytes count too: keys that differ only there
    // are kept apart.
    const std::string kept(reinterpret_cast<const char*>(&key), sizeof key);
    KeptLookup<ldb_security_info> known;
    if (!m_KeptContracts.Find(stamp, kept, &known)) {
        CReadLock lock(m_AppDb, ctx, kSecurityType);
        if (!lock.Granted()) return LDB_LOCKFAIL;
        // The search may land on the row before the asked key, which can belong to another
        // contract, so IsSameContract has to confirm it. With levels 0 and 2 stored, asking for 3
        // finds 2.
        known.rc = m_AppDb.FindKeyOrPrevAndRead(ctx->number, kKeyContract, &key, &known.rec, ctx) == 0 &&
                           IsSameContract(&key, &known.rec)
                       ? LDB_OK
                       : LDB_ABSENT;
        m_KeptContracts.Keep(stamp, kept, known);
    }
    if (known.rc == LDB_OK && rec != nullptr) *rec = known.rec;
    return known.rc;
}
