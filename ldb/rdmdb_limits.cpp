// The user's order defaults, order-entry limits, price limits and transaction costs, the
// user-status word that the logon reads before its download, and the reads of the SUOQL rows and
// of a contract's order-entry limit for the order checks.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/rdmdb.h"
#include "ldb/readlock.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

namespace {

// Neither GetOrdEntLim nor FetchEntryLimit takes an index, so both work on database context 1.
// GetContractOrderLimit reads the same order-entry limit records, but in the context its caller
// names.
constexpr int16_t kLimitMarket = 1;
constexpr int kKeyOrderEntryLimit = 15013;
constexpr int kKeyPriceLimit = 16008;
constexpr int kKeyTransactionCost = 25017;
constexpr int kKeySuoql = 19005;

using ldbtext::Text;

// A query text that asks for nothing in particular: empty or blank.
template <size_t N>
bool NotGiven(const char (&field)[N]) {
    // Spaces count as blank here, but a tab or any other character makes the field a given value
    // and switches its filter on.
    const std::string t = Text(field);
    return t.find_first_not_of(' ') == std::string::npos;
}

// Leading blanks stay, so the text keeps its position in the field; an all-blank text becomes
// empty.
std::string Trimmed(std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

}  // namespace

// ---- order defaults ----

int CRDMDB::GetOrderDefaults(ORDER_DEFAULTS* out, int16_t index) {
    m_AppDb.TraceCall("GetOrderDefaults");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kOrderDefaults);
    if (!lock.Granted()) return LDB_ABSENT;
    ldb_orderdefaults_info rec{};
    if (m_AppDb.ReadFirstRecord(ldbrec::kOrderDefaults, ctx->number, &rec, ctx) != 0) return LDB_ABSENT;
    // With a null out the call still tells whether a defaults record exists. Only out->rec is
    // filled; the market in out stays as the caller set it.
    if (out != nullptr) {
        ldbtext::SetField(out->rec.cText3, Text(rec.cText3));
        ldbtext::SetField(out->rec.cText2, Text(rec.cText2));
        ldbtext::SetField(out->rec.cText1, Text(rec.cText1));
        std::memcpy(out->rec.iValues, rec.iValues, sizeof rec.iValues);
    }
    return LDB_OK;
}

// The market inside the given defaults picks the context. The current record is read first under
// the write lock, the four given fields are laid over it, and it is then rewritten or created.
int CRDMDB::WriteOrderDefaults(ORDER_DEFAULTS given) {
    m_AppDb.TraceCall("WriteOrderDefaults");
    DB_CONTEXT* ctx = BeginWriteLocked(given.iMarket, ldbrec::kOrderDefaults);
    if (ctx == nullptr) return LDB_ABSENT;
    ldb_orderdefaults_info rec{};
    // At most one record: a second write rewrites the first.
    const bool exists = m_AppDb.ReadFirstRecord(ldbrec::kOrderDefaults, ctx->number, &rec, ctx) == 0;
    // rec already holds the stored record if there was one, so whatever is not assigned here keeps
    // its stored value. For a new record those parts are zero.
    ldbtext::SetField(rec.cText1, Text(given.rec.cText1));
    ldbtext::SetField(rec.cText2, Text(given.rec.cText2));
    std::memcpy(rec.iValues, given.rec.iValues, sizeof rec.iValues);
    ldbtext::SetField(rec.cText3, Text(given.rec.cText3));
    // WriteRecord is given no key or record type: it rewrites the record that ReadFirstRecord made
    // current. No other read may come between the two.
    const int16_t flag = exists ? m_AppDb.WriteRecord(ctx->number, &rec, ctx)
                                : m_AppDb.FillNewRecord(ldbrec::kOrderDefaults, ctx->number, &rec, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_ABSENT;
}

// ---- order-entry limits, price limits, transaction costs ----

int CRDMDB::GetOrdEntLim(ORD_ENT_LIM_QUERY query) {
    m_AppDb.TraceCall("GetOrdEntLim");
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    // The purge test below is a strict less-than, so a limit whose expiry equals this cut-off is
    // still kept and can still be listed.
    const int32_t cutOff = CUtility::AddExpiryTimeOfDay(today);
    const std::string instrument = Trimmed(Text(query.cInstrumentName));
    const std::string symbol = Trimmed(Text(query.cSymbol));
    const bool anyExpiry = NotGiven(query.cExpiryText);
    const int32_t expiry = anyExpiry ? 0 : CUtility::ExpiryTextToSeconds(Text(query.cExpiryText).c_str());
    const bool anyStrike = NotGiven(query.cStrikeText);
    std::string digits = Trimmed(Text(query.cStrikeText));
    CUtility::PriceTextToDigits(digits);
    // strtol gives 0 for a text without digits. A real strike of 0 and a blank field would look
    // alike, which is why anyStrike is kept apart from the number.
    const int32_t strike = anyStrike ? 0 : static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
    const std::string option = Trimmed(Text(query.cOptionType));
    // "ALL" fills the 3-byte field without a terminator.
    const bool anyOption = option.empty() || option.compare(0, 2, "AL") == 0;

    // A listing would need no more than a read lock. The write lock is there because the walk may
    // delete records.
    DB_CONTEXT* ctx = BeginWriteLocked(kLimitMarket, ldbrec::kOrderEntryLimit);
    if (ctx == nullptr) return 0;
    ldb_ord_ent_lim rec{};
    bool stored = true;
    for (int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyOrderEntryLimit, &rec, ctx); flag == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyOrderEntryLimit, &rec, ctx)) {
        // Reading the limits also purges those whose contract has expired.
        if (rec.lExpiryDate < cutOff) {
            // The purge comes before the filters, so an expired limit is deleted even when the
            // query asks for another instrument. The walk then goes on to the next key; a failed
            // delete ends it and FinishWrite is told so.
            stored = m_AppDb.DeleteRecord(ctx->number, ctx) == 0;
            if (!stored) break;
            continue;
        }
        // The instrument name is the one filter that cannot be left open: an empty name matches
        // only records with an empty name. The filters after it are passed over when the query
        // leaves them blank.
        if (Text(rec.cInstrumentName) != instrument) continue;
        if (!symbol.empty() && Text(rec.cSymbol) != symbol) continue;
        if (!anyExpiry && rec.lExpiryDate != expiry) continue;
        if (!anyStrike && rec.lStrikePrice != strike) continue;
        if (!anyOption && Text(rec.cOptionType) != option) continue;
        // A null pResults turns the call into a plain purge.
        if (query.pResults != nullptr) query.pResults->push_back(rec);
    }
    FinishWrite(ctx, stored);
    // The result 1 means that the write lock was obtained and the walk was made. It is 1 as well
    // when no limit matched.
    return 1;
}

int CRDMDB::AddTransactionCostToDB(const ldb_transaction_cost_inst* rec, int16_t index) {
    m_AppDb.TraceCall("AddTransactionCostToDB");
    if (rec == nullptr) return LDB_ABSENT;
    char key[7] = {};
    // All seven bytes go into the key, including those behind a terminator, so a name has to be
    // zero-padded in the same way when it is written and when it is looked up.
    std::memcpy(key, rec->cInstrumentName, sizeof key);
    return WriteByKey(index, ldbrec::kTransactionCost, kKeyTransactionCost, key, rec, LDB_ABSENT);
}

int CRDMDB::ReadTransactionCostFromDB(ldb_transaction_cost_inst* rec, int16_t index) {
    m_AppDb.TraceCall("ReadTransactionCostFromDB");
    // rec serves both ways: its instrument name is the search key on entry, and the whole record
    // is replaced only after a successful read. On failure the caller's record is unchanged.
    if (rec == nullptr) return LDB_ABSENT;
    char key[7] = {};
    std::memcpy(key, rec->cInstrumentName, sizeof key);
    ldb_transaction_cost_inst stored{};
    const int rc = ReadByKey(index, ldbrec::kTransactionCost, kKeyTransactionCost, key, &stored);
    if (rc == LDB_OK) *rec = stored;
    return rc;
}

int CRDMDB::ReadTransactionCostFromDBFirstRecord(ldb_transaction_cost_inst* out, int16_t index, int cls) {
    m_AppDb.TraceCall("ReadTransactionCostFromDBFirstRecord");
    if (cls != 0 && cls != 1) return LDB_ABSENT;
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kTransactionCost);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_transaction_cost_inst rec{};
    for (int16_t flag = m_AppDb.ReadFirstRecord(ldbrec::kTransactionCost, ctx->number, &rec, ctx); flag == 0;
         flag = m_AppDb.ReadNextRecord(ctx->number, &rec, ctx)) {
        const int code = GetInstrumentCode(Text(rec.cInstrumentName).c_str());
        // Class 1 takes codes above 1000 and class 0 takes 201 to 1000. So 1000 belongs to class
        // 0, 1001 to class 1, and 200 to neither. The first match in record order wins.
        if (cls == 1 ? code > 1000 : code > 200 && code < 1001) {
            if (out != nullptr) *out = rec;
            return LDB_OK;
        }
    }
    return LDB_ABSENT;
}

int CRDMDB::UpdateTransactionCostTableForNewInstruments(int16_t market) {
    m_AppDb.TraceCall("UpdateTransactionCostTableForNewInstruments");
    LdbInstrumentList instruments;
    GetAllInstruments(instruments);
    for (const auto& instrument : instruments) {
        ldb_transaction_cost_inst probe{};
        ldbtext::SetField(probe.cInstrumentName, Text(instrument->cInstrumentName));
        // Only a definite absence goes on to create a record. A record that was found, or a read
        // that failed for another reason, leaves the instrument alone, so existing costs are not
        // overwritten.
        if (ReadTransactionCostFromDB(&probe, market) != LDB_ABSENT) continue;
        const int code = GetInstrumentCode(Text(instrument->cInstrumentName).c_str());
        // The bounds must agree with those in ReadTransactionCostFromDBFirstRecord, or an
        // instrument would inherit the costs of the wrong class. A code of 200 or less has no
        // class and gets no record.
        const int cls = code > 1000 ? 1 : code > 200 ? 0 : -1;
        if (cls < 0) continue;
        ldb_transaction_cost_inst copy{};
        if (ReadTransactionCostFromDBFirstRecord(&copy, market, cls) != LDB_OK) continue;
        // The first record of the same class serves as a template: everything but the name is
        // inherited. If the class has no record yet, there is nothing to copy and the instrument
        // is passed over.
        ldbtext::SetField(copy.cInstrumentName, Text(instrument->cInstrumentName));
        AddTransactionCostToDB(&copy, market);
    }
    return LDB_OK;
}

int CRDMDB::FetchEntryLimit(ldb_pricelimit_info* out, const char* key8) {
    m_AppDb.TraceCall("FetchEntryLimit");
    if (key8 == nullptr) return LDB_ABSENT;
    char key[8] = {};
    // Exactly eight bytes are read whatever they contain, so key8 must point to a full eight-byte
    // field and not to a shorter string.
    std::memcpy(key, key8, sizeof key);
    ldb_pricelimit_info rec{};
    const int rc = ReadByKey(kLimitMarket, ldbrec::kPriceLimit, kKeyPriceLimit, key, &rec);
    // Each failure comes back as LDB_ABSENT, so the caller cannot tell a missing price limit from
    // a read that did not take place.
    if (rc != LDB_OK) return LDB_ABSENT;
    if (out != nullptr) *out = rec;
    return LDB_OK;
}

// ---- user status at logon ----

// The status word at offset 16 says that the individual data may be incomplete: it is 1 from
// the moment a logon asks for its download until the download has been stored
// (StoreLdbDownloadStatus clears it). A logon that finds it still 1 empties the day's files so
// that the download starts from nothing; one after a completed download keeps them.
int CRDMDB::InitializeUserStatus(int16_t index) {
    m_AppDb.TraceCall("InitializeUserStatus");
    DB_CONTEXT* ctx = GetDBContext(index);
    // The individual database is opened on demand when a session exists. The task is tested again
    // afterwards because the opening may have failed.
    if (ctx->task == nullptr && SessionExists()) gApp.OpenIndividualDatabase(index);
    if (ctx->task == nullptr) {
        MessageBox(nullptr, "Error while opening  Individual database", "ZORT-CO", MB_ICONERROR);
        return 0;
    }
    m_AppDb.BeginTransaction(ctx);
    if (m_AppDb.LockIndividualRecordTypes(ctx) != 0) {
        // When the locks are refused the status word stays as it was, but the database is still
        // closed and reopened below and the call returns 1.
        m_AppDb.AbortTransaction(ctx);
    } else {
        ldb_user_status_info rec{};
        if (m_AppDb.ReadFirstRecord(ldbrec::kUserStatus, ctx->number, &rec, ctx) != 0) {
            // No status record exists yet, so one is created with the word set. Nothing is emptied
            // on this path.
            rec = {};
            rec.iReinitialise = 1;
            FinishWrite(ctx, m_AppDb.FillNewRecord(ldbrec::kUserStatus, ctx->number, &rec, ctx) == 0);
        } else if (rec.iReinitialise == 1) {
            // The emptying and the fresh record are one transaction: a failure leaves the word 1,
            // so the next logon tries again.
            InitializeAtLogon(index);
            ldb_user_status_info fresh{};
            fresh.iReinitialise = 1;
            // rec was read before the files were emptied, so the password check data can be
            // carried from it into the new record.
            CopyPasswordCheck(fresh, rec);
            FinishWrite(ctx, m_AppDb.FillNewRecord(ldbrec::kUserStatus, ctx->number, &fresh, ctx) == 0);
        } else {
            // The previous download was completed. The day's files stay, and only the word is set
            // again for the download about to start.
            rec.iReinitialise = 1;
            FinishWrite(ctx, m_AppDb.WriteRecord(ctx->number, &rec, ctx) == 0);
        }
    }
    // The thread starts the download on freshly opened files.
    char name[sizeof ctx->name + 1] = {};
    // Name and number are copied out before CloseDatabase because OpenDatabase needs them
    // afterwards. The extra zero byte terminates a name that fills its whole field.
    std::memcpy(name, ctx->name, sizeof ctx->name);
    const int dbn = ctx->number;
    CloseDatabase(index);
    OpenDatabase(nullptr, nullptr, dbn, name, "s", nullptr, nullptr, index);
    return 1;
}

// ---- SUOQL rows and the order-entry limit of a contract ----

int CRDMDB::CheckSymbolInSUOQLLDB(const char* symbol, int16_t index) {
    m_AppDb.TraceCall("CheckSymbolInSUOQLLDB");
    ldb_suoql_key key{};
    // The key is zeroed first and the copy is bounded by the field, so a short symbol is
    // zero-padded and one that fills the field has no terminator.
    if (symbol != nullptr) std::memcpy(key.cSymbol, symbol, strnlen(symbol, sizeof key.cSymbol));
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kSuoql);
    // A refused lock is "don't know", never "absent".
    if (!lock.Granted()) return LDB_LOCKFAIL;
    // The answer is inverted against a usual yes or no: 0 means the symbol is there, 1 means it is
    // not.
    return m_AppDb.FindKey(ctx->number, kKeySuoql, &key, ctx) == 0 ? 0 : 1;
}

int CRDMDB::GetSUOQLRecord(ldb_suoql_key symbol, uint8_t* out28, int16_t index) {
    m_AppDb.TraceCall("GetSUOQLRecord");
    ldb_suoql_info rec{};
    const int rc = ReadByKey(index, ldbrec::kSuoql, kKeySuoql, &symbol, &rec);
    // The raw record is copied, so the buffer must hold the full size of ldb_suoql_info. It is
    // untouched unless the read succeeds.
    if (rc == LDB_OK && out28 != nullptr) std::memcpy(out28, &rec, sizeof rec);
    return rc;
}

int CRDMDB::GetSUOQLTimes(int32_t* out2, int16_t index) {
    m_AppDb.TraceCall("GetSUOQLTimes");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kSuoqlTime);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_suoqltime_info rec{};
    if (m_AppDb.ReadFirstRecord(ldbrec::kSuoqlTime, ctx->number, &rec, ctx) != 0) return LDB_ABSENT;
    if (out2 != nullptr) {
        // The caller must supply room for two values, the low one first. They come from the first
        // record of the type.
        out2[0] = rec.lLow;
        out2[1] = rec.lHigh;
    }
    return LDB_OK;
}

int CRDMDB::GetContractOrderLimit(ldb_ord_ent_lim_key key, ldb_ord_ent_lim* out, int16_t index) {
    m_AppDb.TraceCall("GetContractOrderLimit");
    DB_CONTEXT* ctx = GetDBContext(index);
    // The stamp is taken before the record is read. If it moves between the two steps, newer data
    // is filed under the older stamp; the other order could file old data under the new stamp.
    const uint64_t stamp = ctx != nullptr ? m_AppDb.RecordTypeStamp(ldbrec::kOrderEntryLimit, ctx) : 0;
    // The raw bytes of the key, together with the index, identify a kept answer. Callers must fill
    // unused bytes alike, or the same contract gets separate entries.
    const std::pair<int16_t, std::string> kept{index, std::string(reinterpret_cast<const char*>(&key), sizeof key)};
    KeptLimit known;
    if (!m_KeptLimits.Find(stamp, kept, &known)) {
        known.rc = ReadByKey(index, ldbrec::kOrderEntryLimit, kKeyOrderEntryLimit, &key, &known.rec);
        // A refused lock is not kept: the next order asks again.
        if (known.rc == LDB_OK || known.rc == LDB_ABSENT) m_KeptLimits.Keep(stamp, kept, known);
    }
    if (known.rc == LDB_OK && out != nullptr) *out = known.rec;
    return known.rc;
}

int CRDMDB::GetContractOrderLimitValues(ldb_ord_ent_lim_key key, ldb_ord_ent_lim* out, int16_t index) {
    m_AppDb.TraceCall("GetContractOrderLimitValues");
    ldb_ord_ent_lim rec{};
    const int rc = ReadByKey(index, ldbrec::kOrderEntryLimit, kKeyOrderEntryLimit, &key, &rec);
    // Only the limit values are copied; the contract fields in out stay as the caller left them.
    // This read goes to the database each time and does not use m_KeptLimits.
    if (rc == LDB_OK && out != nullptr) std::memcpy(out->lLimits, rec.lLimits, sizeof rec.lLimits);
    return rc;
}
