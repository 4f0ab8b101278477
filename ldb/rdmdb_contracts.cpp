// Contract lookups and security selections over the security master (record type 10002 of the
// common database): tokens by contract key, symbol and series lookups, and the lists built
// from partly filled criteria.
#include <cstring>
#include <string>

#include "ldb/fieldtext.h"
#include "ldb/readlock.h"
#include "ldb/rdmdb.h"

namespace {

using namespace ldbtext;

constexpr int kSecurityType = ldbrec::kSecurity;
// Each key field goes with one shape of search key: 2066 takes an ldb_contract_key, 2069 an
// ldb_symbol_series_key, 2071 a name text and 2073 an ldb_symbol_expiry_key. The database call
// gets the key as a bare pointer, so the compiler does not catch a mismatched pair.
constexpr int kKeyContract = 2066;
constexpr int kKeySymbolSeries = 2069;
constexpr int kKeyName = 2071;
constexpr int kKeySymbolExpiry = 2073;

// The fields every selection copies; the contract-key forms add three more.
std::unique_ptr<ldb_security_info> SelectionCopy(const ldb_security_info& s, bool extras) {
    // The entry starts value-initialised, so a member not copied below keeps its default instead
    // of the record's value. A caller that needs another field in the lists has to have it added
    // here.
    auto e = std::make_unique<ldb_security_info>();
    e->iRecordKind = s.iRecordKind;
    e->lToken = s.lToken;
    CopyField(e->cInstrumentName, s.cInstrumentName);
    CopyField(e->cOptionType, s.cOptionType);
    CopyField(e->cSeries, s.cSeries);
    CopyField(e->cSymbol, s.cSymbol);
    e->lExpiryDate = s.lExpiryDate;
    e->lStrikePrice = s.lStrikePrice;
    CopyField(e->cSecurityName, s.cSecurityName);
    e->lMaturityDate = s.lMaturityDate;
    e->lAssetToken = s.lAssetToken;
    e->iCALevel = s.iCALevel;
    for (int i = 0; i < 4; ++i) e->MarketTypes[i].cEligibility = s.MarketTypes[i].cEligibility;
    if (extras) {
        std::memcpy(e->cTwoLetterCode, s.cTwoLetterCode, sizeof e->cTwoLetterCode);
        e->lWindowStartDate = s.lWindowStartDate;
        e->lWindowEndDate = s.lWindowEndDate;
    }
    return e;
}

// Substitutions of the selections: an expiry of 0 means any, and so does a strike of 0 of a
// futures instrument (the strike only when the strike filter is used).
void Substitute(ldb_contract_key& c, bool strike) {
    // -1 is the value PassesFilters treats as any. With the strike filter on, a FUT key with
    // expiry 0 and strike 0 becomes -1 and -1, while a key of another instrument keeps strike 0
    // and then matches only records whose strike is 0.
    if (c.lExpiryDate == 0) c.lExpiryDate = -1;
    if (strike && c.lStrikePrice == 0 && BeginsWith(c.cInstrumentName, "FUT")) c.lStrikePrice = -1;
}

// All tests must pass. The series test is waived when the criterion begins with XX, and the option
// type test when it begins with a space, AL or XX. The strike flag must be the one given to
// Substitute, since the -1 set there has a meaning only if the strike is tested here.
bool PassesFilters(const ldb_security_info& s, const ldb_contract_key& c, bool strike) {
    if (!StartsWith(s.cInstrumentName, c.cInstrumentName)) return false;
    if (!StartsWith(s.cSymbol, c.cSymbol)) return false;
    if (!StartsWith(s.cSeries, c.cSeries) && !BeginsWith(c.cSeries, "XX")) return false;
    if (!StartsWith(s.cOptionType, c.cOptionType) && c.cOptionType[0] != ' ' && !BeginsWith(c.cOptionType, "AL") &&
        !BeginsWith(c.cOptionType, "XX"))
        return false;
    if (c.lExpiryDate != -1 && c.lExpiryDate != s.lExpiryDate) return false;
    if (strike && c.lStrikePrice != -1 && c.lStrikePrice != s.lStrikePrice) return false;
    return true;
}

// Unlike IsSameContract this leaves the series out, so two records that differ only in series
// count as one contract.
bool SameContractOfListing(const ldb_security_info& a, const ldb_security_info& b) {
    return SameText(a.cInstrumentName, b.cInstrumentName) && SameText(a.cSymbol, b.cSymbol) &&
           a.lExpiryDate == b.lExpiryDate && a.lStrikePrice == b.lStrikePrice && SameText(a.cOptionType, b.cOptionType);
}

}  // namespace

// Expiry and strike are compared literally: 0 and -1 are not wildcards here as they are in the
// selections. A null on either side gives 0.
int CRDMDB::IsSameContract(const ldb_contract_key* key, const ldb_security_info* rec) {
    if (key == nullptr || rec == nullptr) return 0;
    return SameText(key->cInstrumentName, rec->cInstrumentName) && SameText(key->cSymbol, rec->cSymbol) &&
                   SameText(key->cSeries, rec->cSeries) && key->lExpiryDate == rec->lExpiryDate &&
                   key->lStrikePrice == rec->lStrikePrice && SameText(key->cOptionType, rec->cOptionType)
               ? 1
               : 0;
}

// One security by a key read into a temporary: 0, -2, -3.
int CRDMDB::ReadSecurityByKey(int field, const void* key, ldb_security_info* out, bool orPrevious, size_t keySize) {
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    // Keeping answers is opt-in: with keySize 0 the stamp stays 0 and the lookup goes to the
    // database. The stamp is taken before the record is read, so a change in between files the
    // newer answer under the older stamp; taken afterwards, it could file an old answer under a
    // new stamp.
    const uint64_t stamp = keySize > 0 && ctx != nullptr ? m_AppDb.RecordTypeStamp(kSecurityType, ctx) : 0;
    std::string kept;
    KeptLookup<ldb_security_info> known;
    if (stamp != 0) {
        // The kept key is the field number, the search mode and the raw key bytes, for example
        // "2066=" or "2066<" followed by the contract key. The mode has to be part of it because
        // the same bytes can lead to different records in an exact and an or-previous search.
        kept = std::to_string(field) + (orPrevious ? '<' : '=');
        kept.append(static_cast<const char*>(key), keySize);
        // A kept answer returns without taking the read lock. Absent results are kept too, and for
        // those the caller's record stays untouched.
        if (m_KeptSecurityKeys.Find(stamp, kept, &known)) {
            if (known.rc == LDB_OK) *out = known.rec;
            return known.rc;
        }
    }
    CReadLock lock(m_AppDb, ctx, kSecurityType);
    // Leaving before Keep means a refused lock is not remembered, so the next call tries the
    // database again.
    if (!lock.Granted()) return LDB_LOCKFAIL;
    const int16_t flag = orPrevious ? m_AppDb.FindKeyOrPrevAndRead(ctx->number, field, key, &known.rec, ctx)
                                    : m_AppDb.FindKeyAndRead(ctx->number, field, key, &known.rec, ctx);
    // Any nonzero flag from the database is reported as absent.
    known.rc = flag == 0 ? LDB_OK : LDB_ABSENT;
    m_KeptSecurityKeys.Keep(stamp, kept, known);
    if (known.rc == LDB_OK) *out = known.rec;
    return known.rc;
}

// The token is set to 0 when the contract is absent, but left as it was when the lock is refused.
// Passing the key size lets ReadSecurityByKey keep the answer.
int CRDMDB::GetSecurityToken(ldb_contract_key key, int32_t* token) {
    m_AppDb.TraceCall("GetSecurityToken");
    ldb_security_info s{};
    const int rc = ReadSecurityByKey(kKeyContract, &key, &s, false, sizeof key);
    if (rc == LDB_LOCKFAIL) return rc;
    if (token != nullptr) *token = rc == LDB_OK ? s.lToken : 0;
    return rc;
}

// Treats the output as GetSecurityToken does, but passes no key size, so each call reads the
// database.
int CRDMDB::GetSecurityMaturityDate(ldb_contract_key key, int32_t* date) {
    m_AppDb.TraceCall("GetSecurityMaturityDate");
    ldb_security_info s{};
    const int rc = ReadSecurityByKey(kKeyContract, &key, &s, false);
    if (rc == LDB_LOCKFAIL) return rc;
    if (date != nullptr) *date = rc == LDB_OK ? s.lMaturityDate : 0;
    return rc;
}

// The search accepts the previous key, so LDB_OK may come with the record of a neighbouring
// contract. A caller that needs the exact one has to compare the result, as IsSameContract does.
int CRDMDB::GetSecurityStatus(const ldb_contract_key* key, ldb_security_info* rec) {
    m_AppDb.TraceCall("GetSecurityStatus");
    if (key == nullptr) return LDB_ABSENT;
    ldb_security_info s{};
    // Kept under the securities' stamp: a page of previous trades asks for its contract's status
    // on every page, and the master is rarely written.
    const int rc = ReadSecurityByKey(kKeyContract, key, &s, true, sizeof *key);
    if (rc == LDB_OK && rec != nullptr) *rec = s;
    return rc;
}

int CRDMDB::GetSecurityBySymbolInstrument(const char* symbol, int32_t expiry, const char* instrument, int32_t* out) {
    m_AppDb.TraceCall("GetSecurityBySymbolInstrument");
    ldb_symbol_expiry_key key{};
    // The key is zeroed and at most size minus one bytes are copied, so the text stays terminated
    // and the bytes after it are zero. A longer symbol is cut; a null one leaves the field empty.
    if (symbol != nullptr) std::memcpy(key.cSymbol, symbol, strnlen(symbol, sizeof key.cSymbol - 1));
    key.lExpiryDate = expiry;
    if (instrument != nullptr)
        std::memcpy(key.cInstrumentName, instrument, strnlen(instrument, sizeof key.cInstrumentName - 1));
    ldb_security_info s{};
    const int rc = ReadSecurityByKey(kKeySymbolExpiry, &key, &s, false);
    // The caller's array must have room for two values, the token and then the asset token.
    // Neither is written unless the record was found.
    if (rc == LDB_OK && out != nullptr) {
        out[0] = s.lToken;
        out[1] = s.lAssetToken;
    }
    return rc;
}

int CRDMDB::GetCMSecurityInfo(ldb_symbol_series_key key, ldb_security_info* rec) {
    m_AppDb.TraceCall("GetCMSecurityInfo");
    ldb_security_info s{};
    const int rc = ReadSecurityByKey(kKeySymbolSeries, &key, &s, false);
    if (rc == LDB_OK && rec != nullptr) *rec = s;
    return rc;
}

int CRDMDB::GetInstrument(ldb_symbol_series_key key, char* instrument) {
    m_AppDb.TraceCall("GetInstrument");
    ldb_security_info s{};
    const int rc = ReadSecurityByKey(kKeySymbolSeries, &key, &s, false);
    // The full width of the field is copied, whatever the text length, so the caller's buffer must
    // be at least as large as cInstrumentName.
    if (rc == LDB_OK && instrument != nullptr) std::memcpy(instrument, s.cInstrumentName, sizeof s.cInstrumentName);
    return rc;
}

// Returns 0 when the symbol is found with a token up to 1000, -1 when the record found has another
// symbol or a higher token, and 1 when the lock is refused or no key lies at or after the one
// given.
int CRDMDB::CheckSymbolInLDB(ldb_symbol_series_key key) {
    m_AppDb.TraceCall("CheckSymbolInLDB");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kSecurityType);
    if (!lock.Granted()) return 1;
    ldb_security_info s{};
    // The search may land on a later series, and only the symbol is compared afterwards, so the
    // answer can come from another series of the same symbol. Token 1000 gives 0, token 1001 gives
    // -1.
    if (m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeySymbolSeries, &key, &s, ctx) != 0) return 1;
    return SameText(s.cSymbol, key.cSymbol) && s.lToken <= 1000 ? 0 : -1;
}

int CRDMDB::SelectByContract(ldb_contract_key criteria, LdbSecurityList& out, bool strike) {
    Substitute(criteria, strike);
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kSecurityType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_security_info s{};
    // Reading starts at the first key at or after the criteria and runs to the end of the index,
    // because records that pass the filters need not be adjacent. LDB_ABSENT means there was no
    // key to start from; a walk in which nothing passes still returns LDB_OK.
    if (m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyContract, &criteria, &s, ctx) != 0) return LDB_ABSENT;
    do {
        if (PassesFilters(s, criteria, strike)) out.push_back(SelectionCopy(s, true));
    } while (m_AppDb.ReadNextKey(ctx->number, kKeyContract, &s, ctx) == 0);
    return LDB_OK;
}

int CRDMDB::GetMultipleSecBySelection(ldb_contract_key criteria, LdbSecurityList& out) {
    m_AppDb.TraceCall("GetMultipleSecBySelection");
    return SelectByContract(criteria, out, true);
}

// The tag argument only picks this overload. The strike is neither substituted nor tested, so
// contracts of every strike can pass.
int CRDMDB::GetMultipleSecBySelection(ldb_contract_key criteria, LdbSecurityList& out, LdbNoStrike) {
    m_AppDb.TraceCall("GetMultipleSecBySelection");
    return SelectByContract(criteria, out, false);
}

int CRDMDB::GetMultipleSecBySelection(ldb_security_name_prefix prefix, ldb_contract_key criteria,
                                      LdbSecurityList& out) {
    m_AppDb.TraceCall("GetMultipleSecBySelection");
    // The prefix is a by-value copy, so forcing the terminator protects the text calls below from
    // a completely filled field without changing the caller's data.
    prefix.cName[sizeof prefix.cName - 1] = '\0';
    const std::string start = Text(prefix.cName);
    Substitute(criteria, true);
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kSecurityType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_security_info s{};
    if (m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyName, prefix.cName, &s, ctx) != 0) return LDB_ABSENT;
    do {
        // Names are read in key order, so those sharing the prefix are adjacent and the first one
        // without it ends the walk. With start "AB", "ABC" goes on to the filters and "AC" stops
        // the loop.
        if (Text(s.cSecurityName).compare(0, start.size(), start) != 0) break;
        if (PassesFilters(s, criteria, true)) out.push_back(SelectionCopy(s, false));
    } while (m_AppDb.ReadNextKey(ctx->number, kKeyName, &s, ctx) == 0);
    return LDB_OK;
}

int CRDMDB::ListAllSecurities(LdbSecurityList& out, bool tradableOnly) {
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kSecurityType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_security_info s{};
    if (m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyContract, &s, ctx) == 0) {
        do {
            // The tradable list drops tokens 1 to 1000. Token 1001 is kept, and so are 0 and
            // negative tokens.
            if (!tradableOnly || s.lToken >= 1001 || s.lToken < 1) out.push_back(SelectionCopy(s, false));
        } while (m_AppDb.ReadNextKey(ctx->number, kKeyContract, &s, ctx) == 0);
    }
    // An empty master also gives 1, so only the list shows whether anything was added.
    return 1;
}

// The criteria do not narrow the result; the parameter only selects the overload, and the whole
// master is listed.
int CRDMDB::GetMultipleSecurity(ldb_contract_key /*criteria*/, LdbSecurityList& out) {
    m_AppDb.TraceCall("GetMultipleSecurity");
    return ListAllSecurities(out, false);
}

int CRDMDB::GetMultipleSecurity(ldb_contract_key /*criteria*/, LdbSecurityList& out, LdbTradableOnly) {
    m_AppDb.TraceCall("GetMultipleSecurity");
    return ListAllSecurities(out, true);
}

// Walks the name key like the prefix form of GetMultipleSecBySelection, but takes every record
// with the prefix. If the first name found lacks the prefix, the result is LDB_OK with nothing
// added.
int CRDMDB::GetMultipleSecurity(ldb_security_name_prefix prefix, LdbSecurityList& out) {
    m_AppDb.TraceCall("GetMultipleSecurity");
    prefix.cName[sizeof prefix.cName - 1] = '\0';
    const std::string start = Text(prefix.cName);
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kSecurityType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_security_info s{};
    if (m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyName, prefix.cName, &s, ctx) != 0) return LDB_ABSENT;
    do {
        if (Text(s.cSecurityName).compare(0, start.size(), start) != 0) break;
        out.push_back(SelectionCopy(s, false));
    } while (m_AppDb.ReadNextKey(ctx->number, kKeyName, &s, ctx) == 0);
    return LDB_OK;
}

int CRDMDB::ListSecuritiesByContract(ldb_contract_key key, LdbSecurityList& out, int expiryFlag, int strikeFlag) {
    m_AppDb.TraceCall("ListSecuritiesByContract");
    // The series is not copied from the caller's key and is not compared below, so contracts are
    // listed whatever their series.
    ldb_contract_key search{};
    CopyField(search.cInstrumentName, key.cInstrumentName);
    CopyField(search.cSymbol, key.cSymbol);
    search.lExpiryDate = key.lExpiryDate;
    search.lStrikePrice = key.lStrikePrice;
    CopyField(search.cOptionType, key.cOptionType);
    // "ALL" fills the whole 3-byte field, without a terminator.
    const bool allTypes = BeginsWith(search.cOptionType, "AL");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kSecurityType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_security_info previous{};
    ldb_security_info s{};
    bool taken = false;
    int16_t flag = m_AppDb.FindKeyAfterAndRead(ctx->number, kKeyContract, &search, &s, ctx);
    while (flag == 0) {
        // A record that repeats the contract of the one skipped just before it, series aside, ends
        // the walk. Since previous is blanked after each taken record, a repeat of a taken
        // contract does not stop it.
        if (SameContractOfListing(s, previous)) break;
        // Instrument and symbol must match in full, and records with strike -1 are left out. A
        // zero flag waives its comparison: with expiryFlag 0, strikeFlag 1 and strike 50000, every
        // expiry at strike 50000 qualifies, subject to the option type.
        const bool take = SameText(s.cInstrumentName, search.cInstrumentName) && SameText(s.cSymbol, search.cSymbol) &&
                          s.lStrikePrice != -1 && (!expiryFlag || s.lExpiryDate == search.lExpiryDate) &&
                          (!strikeFlag || s.lStrikePrice == search.lStrikePrice) &&
                          (allTypes || SameText(s.cOptionType, search.cOptionType));
        if (take) {
            auto e = std::make_unique<ldb_security_info>();
            e->lToken = s.lToken;
            CopyField(e->cInstrumentName, s.cInstrumentName);
            CopyField(e->cSymbol, s.cSymbol);
            CopyField(e->cOptionType, s.cOptionType);
            e->lExpiryDate = s.lExpiryDate;
            e->lStrikePrice = s.lStrikePrice;
            out.push_back(std::move(e));
            taken = true;
            search.lExpiryDate = s.lExpiryDate;
            search.lStrikePrice = s.lStrikePrice;
            search.iCALevel = 0;
            previous = ldb_security_info{};
        } else {
            previous = s;
        }
        flag = m_AppDb.ReadNextKey(ctx->number, kKeyContract, &s, ctx);
    }
    // The result depends on what this call added, not on the size of the list, which may already
    // hold entries from the caller.
    return taken ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::GetMultipleSecByPorf(const char* portfolioKey, LdbSecurityList& out, const std::string& name,
                                 LdbPortfolioList& entries, int16_t market) {
    m_AppDb.TraceCall("GetMultipleSecByPorf");
    constexpr int kPortfolioType = ldbrec::kPortfolio;
    constexpr int kKeyPortfolioName = 2007;
    constexpr int kKeyToken = 2064;
    // Portfolio entries come from the given market's database and securities from the common one,
    // so two contexts and two read locks are needed, both held for the whole walk.
    DB_CONTEXT* own = GetDBContext(market);
    CReadLock portfolios(m_AppDb, own, kPortfolioType);
    if (!portfolios.Granted()) return LDB_LOCKFAIL;
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock securities(m_AppDb, ctx, kSecurityType);
    if (!securities.Granted()) return LDB_LOCKFAIL;
    char key[12] = {};
    // At most 11 bytes are copied into the zeroed 12-byte key, so it stays terminated; a
    // 15-character key is searched by its first 11.
    if (portfolioKey != nullptr) std::memcpy(key, portfolioKey, strnlen(portfolioKey, sizeof key - 1));
    ldb_portf_info entry{};
    int16_t flag = m_AppDb.FindKeyAndRead(own->number, kKeyPortfolioName, key, &entry, own);
    // The key only positions the walk, while name decides which entries belong to it. If the first
    // entry found has another name, nothing is added.
    while (flag == 0 && Text(entry.cPortfolioName) == name) {
        ldb_security_info s{};
        int32_t token = entry.lToken;
        // An entry whose token has no security is skipped in both lists, so the securities and
        // entries added here stay paired by position.
        if (m_AppDb.FindKeyAndRead(ctx->number, kKeyToken, &token, &s, ctx) == 0) {
            auto e = std::make_unique<ldb_security_info>();
            e->iRecordKind = s.iRecordKind;
            e->lToken = s.lToken;
            e->lExpiryDate = s.lExpiryDate;
            e->lStrikePrice = s.lStrikePrice;
            CopyField(e->cInstrumentName, s.cInstrumentName);
            CopyField(e->cSymbol, s.cSymbol);
            CopyField(e->cSeries, s.cSeries);
            CopyField(e->cOptionType, s.cOptionType);
            CopyField(e->cSecurityName, s.cSecurityName);
            e->dMasterFileDecimalD = s.dMasterFileDecimalD;
            e->lRegularLot = s.lRegularLot;
            out.push_back(std::move(e));
            auto p = std::make_unique<ldb_portf_info>();
            // Only iValue is carried over from the portfolio entry; its other members keep their
            // defaults.
            p->iValue = entry.iValue;
            entries.push_back(std::move(p));
        }
        flag = m_AppDb.ReadNextKey(own->number, kKeyPortfolioName, &entry, own);
    }
    // 1 means the walk stopped at an entry with another name. Otherwise the database's own flag is
    // returned, from a failed first search or from the read that found no further key, and in the
    // latter case the lists may already hold entries.
    return flag == 0 ? 1 : flag;
}
