// The rest of the security master (10002) and the instrument master (10000): contract-key and
// symbol look-ups, the multi-token read, the writers of the logon download and of the broadcasts
// (statuses, eligibility, ticker bits, multipliers), the symbol maps and expiry lists; and the
// download writers of the participant and spread-contract masters with the spread legs that
// follow their securities.
#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/readlock.h"
#include "ldb/rdmdb.h"
#include "session/appsession.h"

namespace {

using ldbtext::CopyField;
using ldbtext::SetField;
using ldbtext::Text;

constexpr int kSecurityType = ldbrec::kSecurity;
constexpr int kInstrumentType = ldbrec::kInstrument;
constexpr int kSpreadType = ldbrec::kSpreadContract;
constexpr int kParticipantType = ldbrec::kParticipant;
constexpr int kKeyToken = 2064;
constexpr int kKeyContract = 2066;
constexpr int kKeyAsset = 2067;
constexpr int kKeySymbolSeries = 2069;
constexpr int kKeyInstrumentName = 7;
constexpr int kKeyInstrumentCode = 8;
constexpr int kKeySpreadTokens = 18031;
constexpr int kKeySpreadLeg2 = 18035;
constexpr int kKeyParticipant = 3006;
// Upper bound on look-ups in one ReadMultipleSec call, the first token included. It also stops a
// request array that holds no zero token from keeping the read lock for too long.
constexpr int kMaxRequests = 499;

// The contract key built field by field: every byte the fields do not fill is zero.
ldb_contract_key CleanKey(const ldb_contract_key& given, bool withLevel) {
    ldb_contract_key k{};
    CopyField(k.cInstrumentName, given.cInstrumentName);
    CopyField(k.cSymbol, given.cSymbol);
    CopyField(k.cSeries, given.cSeries);
    k.lExpiryDate = given.lExpiryDate;
    k.lStrikePrice = given.lStrikePrice;
    CopyField(k.cOptionType, given.cOptionType);
    // Without the level the key carries zero there, so a caller that passes false searches from
    // level 0 whatever level it was given.
    if (withLevel) k.iCALevel = given.iCALevel;
    return k;
}

// A contract new to the master: its kind, and its asset's multiplier and precision.
void NewContractFields(ldb_security_info& s, const ldb_asset_info& asset) {
    // This is only the starting value for a new contract. WriteSecInfo later overwrites it with
    // the bits of a broadcast, and GetTickerSelection hands it out.
    s.iRecordKind = 15;
    s.lPriceMultiplier = asset.lAssetValueB;
    s.iPricePrecision = asset.iAssetValueA;
}

// Passed as the raw key bytes for kKeySymbolSeries, so field order and sizes are part of the
// look-up. Both members are char arrays, which leaves no padding. Callers start from a zeroed
// struct so that the bytes after a short symbol such as "ABC" are zero.
struct SymbolSeriesKey {
    char cSymbol[11];
    char cSeries[3];
};

}  // namespace

// ---- look-ups ----

int CRDMDB::LDBSecurityStatusInfo(ldb_contract_key key, ldb_security_info* out) {
    m_AppDb.TraceCall("LDBSecurityStatusInfo");
    // The output is cleared before the search, so after a failed look-up the caller sees zeros and
    // not an earlier contract. ReadSecurityInfoByInstru works the other way and leaves the output
    // untouched on failure.
    if (out != nullptr) *out = ldb_security_info{};
    const ldb_contract_key k = CleanKey(key, true);
    ldb_security_info s{};
    const int rc = ReadSecurityByKey(kKeyContract, &k, &s, true);
    if (rc != LDB_OK) return rc;
    // A successful read is not taken as proof of a match: the record found is compared with the
    // key, and a different contract counts as absent.
    if (!IsSameContract(&k, &s)) return LDB_ABSENT;
    if (out != nullptr) *out = s;
    return LDB_OK;
}

int CRDMDB::ReadSecurityInfoByInstru(ldb_contract_key key, ldb_security_info* out) {
    m_AppDb.TraceCall("ReadSecurityInfoByInstru");
    const ldb_contract_key k = CleanKey(key, true);
    ldb_security_info s{};
    const int rc = ReadSecurityByKey(kKeyContract, &k, &s, false);
    // A failed lock is passed on as it is, so the caller can tell it from a missing contract.
    // Every other failure becomes 1.
    if (rc == LDB_LOCKFAIL) return rc;
    if (rc != LDB_OK) return 1;
    if (out != nullptr) *out = s;
    return LDB_OK;
}

// Searches with level 0 and takes the record at that key or the next one in key order. Only the
// token, symbol and record kind are written to the output; its other fields keep what the caller
// had in them.
int CRDMDB::SecInfoExists(ldb_contract_key key, ldb_security_info* out) {
    m_AppDb.TraceCall("SecInfoExists");
    const ldb_contract_key k = CleanKey(key, false);
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kSecurityType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_security_info s{};
    if (m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyContract, &k, &s, ctx) != 0) return 1;
    if (out != nullptr) {
        out->lToken = s.lToken;
        CopyField(out->cSymbol, s.cSymbol);
        out->iRecordKind = s.iRecordKind;
    }
    return LDB_OK;
}

int CRDMDB::GetTokenNo(const char* symbol, const char* series, int32_t* token) {
    m_AppDb.TraceCall("GetTokenNo");
    SymbolSeriesKey key{};
    // strnlen bounds the copy by the key field, so a longer text is cut to 11 symbol bytes and 3
    // series bytes. A null text leaves its part of the key zero.
    if (symbol != nullptr) std::memcpy(key.cSymbol, symbol, strnlen(symbol, sizeof key.cSymbol));
    if (series != nullptr) std::memcpy(key.cSeries, series, strnlen(series, sizeof key.cSeries));
    ldb_security_info s{};
    const int rc = ReadSecurityByKey(kKeySymbolSeries, &key, &s, false);
    // The token is set to 0 on failure, so the caller never keeps an old value. Unlike
    // ReadSecurityInfoByInstru, a failed lock is reported here as LDB_ABSENT too.
    if (token != nullptr) *token = rc == LDB_OK ? s.lToken : 0;
    return rc == LDB_OK ? LDB_OK : LDB_ABSENT;
}

// Answers 1 or 0 and not an LDB code: 1 means that the symbol has a record in series XX. A failed
// lock also gives 0. At most 10 symbol bytes are copied, which keeps the eleventh key byte zero.
int CRDMDB::GetSecurityRecordB(const char* symbol) {
    m_AppDb.TraceCall("GetSecurityRecordB");
    SymbolSeriesKey key{};
    if (symbol != nullptr) std::memcpy(key.cSymbol, symbol, strnlen(symbol, 10));
    std::memcpy(key.cSeries, "XX", 2);
    ldb_security_info s{};
    return ReadSecurityByKey(kKeySymbolSeries, &key, &s, false) == LDB_OK ? 1 : 0;
}

// Steps on from the position held in the database context, since no token is passed in. An earlier
// look-up on the token key has to have set that position, and other reads on the same context can
// move it. Returns 1 at the end of the keys.
int CRDMDB::ReadNextSecurityInfoByToken(ldb_security_info* out) {
    m_AppDb.TraceCall("ReadNextSecurityInfoByToken");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kSecurityType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_security_info s{};
    if (m_AppDb.ReadNextKey(ctx->number, kKeyToken, &s, ctx) != 0) return 1;
    if (out != nullptr) *out = s;
    return LDB_OK;
}

// Looks up firstToken and then each requested token under one read lock, adding an entry for each
// one found. With firstToken 5 and requests 7, 0 it looks up 5, 7 and 0, lists the first two if
// they exist, and returns the status of the look-up of 0. The result is therefore the status of
// the last look-up, not a summary, and the caller judges by the list.
int CRDMDB::ReadMultipleSec(int32_t firstToken, LdbSecurityList& out, const ldb_token_request* requests,
                            size_t count) {
    m_AppDb.TraceCall("ReadMultipleSec");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kSecurityType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    int32_t token = firstToken;
    int status = 0;
    for (size_t i = 0;; ++i) {
        ldb_security_info s{};
        status = m_AppDb.FindKeyAndRead(ctx->number, kKeyToken, &token, &s, ctx);
        if (token == 0) break;  // the run's end: its look-up is not listed
        // A token that is not in the master is passed over without an entry, so the list can be
        // shorter than the requests and its positions need not match theirs.
        if (status == 0) {
            auto e = std::make_unique<ldb_security_info>();
            CopyField(e->cInstrumentName, s.cInstrumentName);
            CopyField(e->cSymbol, s.cSymbol);
            CopyField(e->cSeries, s.cSeries);
            e->lExpiryDate = s.lExpiryDate;
            e->lStrikePrice = s.lStrikePrice;
            CopyField(e->cOptionType, s.cOptionType);
            e->dMasterFileDecimalD = s.dMasterFileDecimalD;
            out.push_back(std::move(e));
        }
        // At i = 498 the 499th look-up has been made and the run stops with -6. Entries added so
        // far stay in the list.
        if (static_cast<int>(i) + 1 >= kMaxRequests) return -6;
        // The caller's array ends the run where it ends.
        if (requests == nullptr || i >= count) break;
        token = requests[i].lToken;
    }
    return status;
}

// Returns the record kind of the token, or 0 when the record cannot be read. A stored kind of 0
// looks the same to the caller.
int16_t CRDMDB::GetTickerSelection(int32_t token) {
    m_AppDb.TraceCall("GetTickerSelection");
    ldb_security_info s{};
    return ReadSecurityRecord(token, &s, true) == LDB_OK ? s.iRecordKind : 0;
}

int CRDMDB::HasSecurityRecordsA() { return HasSecurityRecordsB(LDB_COMMON); }

int CRDMDB::HasSecurityRecordsB(int16_t index) {
    m_AppDb.TraceCall("HasSecurityRecordsB");
    return HasFirstRecord(index, kSecurityType);
}

int CRDMDB::HasInstrumentRecords() {
    m_AppDb.TraceCall("HasInstrumentRecords");
    return HasFirstRecord(LDB_COMMON, kInstrumentType);
}

int CRDMDB::HasFirstRecord(int16_t index, int rectype) {
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, rectype);
    // A lock that is not granted gives the same answer as an empty master, so LDB_ABSENT does not
    // prove that there are no records.
    if (!lock.Granted()) return LDB_ABSENT;
    std::vector<uint8_t> rec(512);
    return m_AppDb.ReadFirstRecord(rectype, ctx->number, rec.data(), ctx) == 0 ? LDB_OK : LDB_ABSENT;
}

// Walks the securities in token order and puts symbols below the threshold in one map and the rest
// in the other. Expiry dates are gathered from the upper part only. The maps are filled even
// without a session; the expiry lists belong to gApp and are built only when one exists.
int CRDMDB::LoadSymbolMapsAndExpiries(std::map<std::string, std::string>& lower,
                                      std::map<std::string, std::string>& upper, int32_t threshold) {
    m_AppDb.TraceCall("LoadSymbolMapsAndExpiries");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    std::vector<int32_t> expiries;
    // Each step asks for the first token after this one, so the walk needs no cursor to survive
    // the release of the lock. Starting at -1 makes token 0 the lowest that can be found.
    int32_t after = -1;
    bool any = false;
    for (;;) {
        // One step at a time under the read lock, so writers are not held for the whole walk.
        ldb_security_info s{};
        int16_t flag;
        {
            CReadLock lock(m_AppDb, ctx, kSecurityType);
            // If the lock is refused midway, the walk ends and the rest of the method goes on with
            // what was read up to then. Only a walk that read nothing returns LDB_ABSENT.
            if (!lock.Granted()) break;
            flag = m_AppDb.FindKeyAfterAndRead(ctx->number, kKeyToken, &after, &s, ctx);
        }
        if (flag != 0) break;
        any = true;
        after = s.lToken;
        const std::string symbol = Text(s.cSymbol);
        if (s.lToken < threshold) {
            lower[symbol] = symbol;
        } else {
            upper[symbol] = symbol;
            // Dates of zero or less mean no expiry for these lists and are left out. Contracts
            // share dates, so each date is kept once.
            if (s.lExpiryDate > 0 && std::find(expiries.begin(), expiries.end(), s.lExpiryDate) == expiries.end())
                expiries.push_back(s.lExpiryDate);
        }
    }
    if (!any) return LDB_ABSENT;
    std::sort(expiries.begin(), expiries.end());
    if (!SessionExists()) return LDB_OK;
    gApp.AssignExpiryColours(expiries);

    // The first list starts with the distinct month texts of the spread contracts, followed by the
    // expiry dates. The dates list holds the expiry dates alone, so with 3 month texts, entry 0 of
    // the dates belongs to entry 3 of the first list.
    std::vector<std::string> first, later;
    std::vector<int32_t> dates;
    {
        CReadLock lock(m_AppDb, ctx, kSpreadType);
        ldb_spdcontract_info sp{};
        // A refused lock starts the loop with 1, so it does not run and the list holds expiry
        // dates only.
        for (int16_t f = lock.Granted() ? m_AppDb.ReadFirstRecord(kSpreadType, ctx->number, &sp, ctx) : 1; f == 0;
             f = m_AppDb.ReadNextRecord(ctx->number, &sp, ctx)) {
            const std::string months = Text(sp.cMonthsText);
            if (std::find(first.begin(), first.end(), months) == first.end()) first.push_back(months);
        }
    }
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    constexpr int32_t kDay = 86400, kHalfPastTwo = 14 * 3600 + 30 * 60;
    for (int32_t e : expiries) {
        char text[16] = {};
        CUtility::FormatDateTime(e, text, nullptr);
        first.push_back(text);
        // Both sides are cut to midnight and get the same 14:30, so the test compares whole days
        // and today's expiry is not later. With e = 200000 the left side is 172800 + 52200 =
        // 225000. A today of 100000 gives 138600 and the date is listed; a today of 180000 gives
        // 225000 as well and it is not.
        if (e - e % kDay + kHalfPastTwo > today - today % kDay + kHalfPastTwo) later.push_back(text);
        // The seconds are taken back from the formatted text, so they agree with the text that the
        // list shows and not necessarily with the time of day in the record.
        dates.push_back(CUtility::ExpiryTextToSeconds(text));
    }
    gApp.m_ExpiryList = std::move(first);
    gApp.m_LaterExpiryList = std::move(later);
    // The list is the masters' dates, ascending: a second load replaces the first.
    gApp.m_ExpiryDates = std::move(dates);
    return LDB_OK;
}

// ---- instruments ----

int CRDMDB::ReadMultipleInstrument(LdbInstrumentList& out) {
    m_AppDb.TraceCall("ReadMultipleInstrument");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kInstrumentType);
    if (!lock.Granted()) return 0;
    ldb_instrument_info r{};
    int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyInstrumentName, &r, ctx);
    if (flag != 0) return 3;
    std::string last;
    bool first = true;
    for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, kKeyInstrumentName, &r, ctx)) {
        const std::string name = Text(r.cInstrumentName);
        // The walk is in name order, so equal names are neighbours and comparing with the last one
        // is enough. The first flag lets an empty name through when it comes first, since last is
        // empty at that point too.
        if (!first && name == last) continue;
        first = false;
        last = name;
        auto e = std::make_unique<ldb_instrument_info>();
        CopyField(e->cInstrumentName, r.cInstrumentName);
        e->iInstrumentNumber = r.iInstrumentNumber;
        out.push_back(std::move(e));
    }
    return flag;
}

int CRDMDB::ValidateInstrument(std::string name, ldb_instrument_info* out) {
    m_AppDb.TraceCall("ValidateInstrument");
    ldb_instrument_info r{};
    if (ReadInstrumentKept(name.c_str(), &r) != LDB_OK) return LDB_ABSENT;
    // Four fields are copied and the rest of the caller's record is left as it was. When the name
    // is not found, nothing is written.
    if (out != nullptr) {
        out->iInstrumentNumber = r.iInstrumentNumber;
        CopyField(out->cInstrumentName, r.cInstrumentName);
        CopyField(out->cInstrumentDesc, r.cInstrumentDesc);
        out->lLastUpdateTime = r.lLastUpdateTime;
    }
    return LDB_OK;
}

// Adds, replaces or deletes the instrument with the code of the download. Deleting a code that is
// not stored changes nothing and counts as success, so a repeated delete does no harm.
int CRDMDB::WriteInstrumentRecord(const ldb_instrument_download* rec) {
    m_AppDb.TraceCall("WriteInstrumentRecord");
    if (rec == nullptr) return LDB_ABSENT;
    ldb_instrument_info row{};
    row.lLastUpdateTime = rec->lValue;
    row.iInstrumentNumber = rec->iCode;
    std::memcpy(row.cInstrumentName, rec->cName, sizeof row.cInstrumentName);
    // The copy takes the full width of the field, so a name that fills it has no end mark. The
    // last byte is given up for one, because Text reads this field below.
    row.cInstrumentName[sizeof row.cInstrumentName - 1] = '\0';
    std::memcpy(row.cInstrumentDesc, rec->cDescription, sizeof row.cInstrumentDesc);
    row.cInstrumentDesc[sizeof row.cInstrumentDesc - 1] = '\0';
    const bool remove = rec->lDeleteFlag != 0;
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kInstrumentType);
    if (ctx == nullptr) return LDB_ABSENT;
    // FindKey also makes the record current: the delete or write below names no record and acts on
    // the one found here.
    const bool present = m_AppDb.FindKey(ctx->number, kKeyInstrumentCode, &row.iInstrumentNumber, ctx) == 0;
    int16_t flag = 0;
    if (present)
        flag = remove ? m_AppDb.DeleteRecord(ctx->number, ctx) : m_AppDb.WriteRecord(ctx->number, &row, ctx);
    else if (!remove)
        flag = m_AppDb.FillNewRecord(kInstrumentType, ctx->number, &row, ctx);
    if (!FinishWrite(ctx, flag == 0)) return LDB_ABSENT;
    // The index changes only after the write has been finished, so it does not run ahead of the
    // master. A removed instrument stays in the index with -1 instead of being erased. Deleting an
    // absent one leaves the index alone.
    if (SessionExists() && (present || !remove))
        gApp.m_InstrumentIndex[Text(row.cInstrumentName)] = remove ? int16_t{-1} : row.iInstrumentNumber;
    return LDB_OK;
}

// ---- writers of the download and the broadcasts ----

int CRDMDB::WriteSecurityRecord(const ldb_security_download* download) {
    m_AppDb.TraceCall("WriteSecurityRecord");
    if (download == nullptr) return LDB_ABSENT;
    ldb_security_info next = download->rec;
    const int32_t deleteFlag = download->lDeleteFlag;
    ldb_asset_info asset{};
    bool assetKnown = false;
    if (deleteFlag == 0) {
        // Only the asset's multiplier and precision are taken: it is read before the writer's
        // transaction begins.
        assetKnown = ReadAssetInfo(next.lAssetToken, &asset) == 0;
    }
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kSecurityType);
    if (ctx == nullptr) return LDB_ABSENT;
    // A contract the master may take is added at once (a download into empty masters adds every
    // one); the stored record is looked for only when a unique key of it is already held.
    int16_t added = 2;
    if (deleteFlag == 0 && assetKnown) {
        ldb_security_info fresh = next;
        NewContractFields(fresh, asset);
        added = m_AppDb.FillNewUniqueRecord(kSecurityType, ctx->number, &fresh, ctx);
        if (added != 2) next = fresh;
    }
    ldb_security_info stored{};
    const bool present =
        added == 2 && m_AppDb.FindKeyAndRead(ctx->number, kKeyToken, &next.lToken, &stored, ctx) == 0;
    // The download does not decide these three fields for a stored contract. Multiplier and
    // precision come from the asset and are changed by UpdateSecurityRecord, so taking the
    // download's values would undo that.
    if (present) {
        next.lPriceMultiplier = stored.lPriceMultiplier;
        next.iPricePrecision = stored.iPricePrecision;
        CopyField(next.cMasterFileTextC, stored.cMasterFileTextC);
    }
    // Decided before the write but acted on after it. Spread legs hold copies of the lot, the tick
    // size and lMasterFileNumberC, so a change in one of them, eligibility '0' or a delete flag of
    // 1 has to reach them. Tokens below 1001 are not followed.
    const bool legsFollow = present && next.lToken >= 1001 &&
                            (next.MarketTypes[0].cEligibility == '0' ||
                             next.lMasterFileNumberC != stored.lMasterFileNumberC || next.lRegularLot != stored.lRegularLot ||
                             next.lTickSize != stored.lTickSize || deleteFlag == 1);
    int16_t flag = added == 2 ? 0 : added;
    bool created = added == 0;
    if (present) {
        // A stored contract is deleted by the delete flag and also by any level other than 0, even
        // when the flag is 0.
        flag = deleteFlag != 0 || next.iCALevel != 0 ? m_AppDb.DeleteRecord(ctx->number, ctx)
                                                     : m_AppDb.WriteRecord(ctx->number, &next, ctx);
    } else if (added == 2 && deleteFlag == 0 && assetKnown) {
        // Another unique key holds the contract's value: the add fails as it did above.
        NewContractFields(next, asset);
        flag = m_AppDb.FillNewRecord(kSecurityType, ctx->number, &next, ctx);
        created = flag == 0;
    }
    if (!FinishWrite(ctx, flag == 0)) return LDB_ABSENT;
    // Without its asset the contract has no multiplier or precision: the caller must know it was
    // left out, or the download counts it as stored.
    if (!present && deleteFlag == 0 && !assetKnown) return LDB_NOASSET;
    // Only a new contract enters the session's maps. One lock covers all five, so a reader that
    // takes it sees them together, and it also guards the use of m_strContractText as a work
    // buffer in this block.
    if (created && SessionExists()) {
        CUtility& u = gApp.m_Utility;
        std::lock_guard<std::recursive_mutex> guard(u.m_mapLock);
        const std::string symbol = CUtility::SymbolMapKey(Text(next.cSymbol));
        u.m_mapTokenPrec[next.lToken] = next.iPricePrecision;
        u.m_mapSymbolPrec[symbol] = next.iPricePrecision;
        const MULTPREC m{next.lPriceMultiplier, next.iPricePrecision, next.lTickSize, next.lRegularLot};
        u.m_mapTokenMultPrec[next.lToken] = m;
        u.m_mapSymbolMultPrec[symbol] = m;
        // The symbol's precision is the one just kept for it.
        CUtility::BuildContractTextInto(m_strContractText, Text(next.cInstrumentName), Text(next.cSymbol),
                                        next.lExpiryDate, next.lStrikePrice, Text(next.cOptionType),
                                        next.iPricePrecision);
        u.m_mapContractToken[m_strContractText] = next.lToken;
    }
    // UpdateSpreadLegs opens a write transaction of its own, so this one has to be finished first.
    // Its result carries no failure, and the security counts as written whatever happens to the
    // spreads.
    if (legsFollow) UpdateSpreadLegs(&stored, &next, deleteFlag);
    return LDB_OK;
}

// Carries a changed security into each spread that has it as a leg, or deletes those spreads when
// the flag is 1. The return value is 1 on every path, a refused lock and a failed write included.
int CRDMDB::UpdateSpreadLegs(const ldb_security_info* stored, const ldb_security_info* next, int32_t deleteFlag) {
    m_AppDb.TraceCall("UpdateSpreadLegs");
    if (stored == nullptr || next == nullptr) return 1;
    const int32_t token = stored->lToken;
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kSpreadType);
    if (ctx == nullptr) return 1;
    auto follow = [&](ldb_spdcontract_info& sp, int32_t* values) -> int16_t {
        if (deleteFlag == 1) return m_AppDb.DeleteRecord(ctx->number, ctx);
        sp.cMarketType1Flag = next->MarketTypes[0].cEligibility;
        // The order lot, lMasterFileNumberC, tick size is the layout of the leg arrays.
        // FillSpreadLegValues fills them in the same order, and the two have to change together.
        values[0] = next->lRegularLot;
        values[1] = next->lMasterFileNumberC;
        values[2] = next->lTickSize;
        return m_AppDb.WriteRecord(ctx->number, &sp, ctx);
    };
    // Every pair of the token: first as leg 1, then as leg 2. The pairs are collected before
    // they change, so no change moves the walk.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    ldb_spdcontract_info sp{};
    // The lowest possible second token makes the search land on the first pair of this leg 1. For
    // token 1500 the walk might take 1500/1600 and 1500/1700 and stop at 1600/1700, where leg 1
    // differs.
    const int32_t from[2] = {token, INT32_MIN};
    for (int16_t f = m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeySpreadTokens, from, &sp, ctx);
         f == 0 && sp.lToken1 == token; f = m_AppDb.ReadNextKey(ctx->number, kKeySpreadTokens, &sp, ctx))
        pairs.emplace_back(sp.lToken1, sp.lToken2);
    for (int16_t f = m_AppDb.FindKeyAndRead(ctx->number, kKeySpreadLeg2, &token, &sp, ctx);
         f == 0 && sp.lToken2 == token; f = m_AppDb.ReadNextKey(ctx->number, kKeySpreadLeg2, &sp, ctx))
        if (sp.lToken1 != token) pairs.emplace_back(sp.lToken1, sp.lToken2);
    bool ok = true;
    for (const auto& [t1, t2] : pairs) {
        const int32_t key[2] = {t1, t2};
        if (m_AppDb.FindKeyAndRead(ctx->number, kKeySpreadTokens, key, &sp, ctx) != 0) continue;
        // The update stands before "&& ok", so it runs for the remaining pairs even after one has
        // failed. One failure is enough to make ok false for FinishWrite.
        ok = follow(sp, t1 == token ? sp.lLeg1Values : sp.lLeg2Values) == 0 && ok;
    }
    FinishWrite(ctx, ok);
    return 1;
}

// Fills the leg values from the security master and returns 1 only when both legs were found. A
// missing leg keeps the values it had, so the record may be half filled on 0;
// WriteSpreadContractRecord therefore passes a copy.
int CRDMDB::FillSpreadLegValues(ldb_spdcontract_info* rec) {
    m_AppDb.TraceCall("FillSpreadLegValues");
    if (rec == nullptr) return 0;
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kSecurityType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    int found = 0;
    for (int leg = 0; leg < 2; ++leg) {
        int32_t token = leg == 0 ? rec->lToken1 : rec->lToken2;
        ldb_security_info s{};
        if (m_AppDb.FindKeyAndRead(ctx->number, kKeyToken, &token, &s, ctx) != 0) continue;
        int32_t* v = leg == 0 ? rec->lLeg1Values : rec->lLeg2Values;
        v[0] = s.lRegularLot;
        v[1] = s.lMasterFileNumberC;
        v[2] = s.lTickSize;
        ++found;
    }
    return found == 2 ? 1 : 0;
}

// Gives every contract of an asset a new multiplier and precision in one transaction. The tokens
// are collected first and each record is read again by token, so that the write acts on that
// record and does not disturb the walk. An asset with no contracts gives LDB_OK.
int CRDMDB::UpdateSecurityRecord(int32_t assetToken, int32_t multiplier, int16_t precision) {
    m_AppDb.TraceCall("UpdateSecurityRecord");
    if (assetToken <= 0) return -1;
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kSecurityType);
    if (ctx == nullptr) return LDB_ABSENT;
    std::vector<int32_t> tokens;
    ldb_security_info s{};
    for (int16_t f = m_AppDb.FindKeyAndRead(ctx->number, kKeyAsset, &assetToken, &s, ctx);
         f == 0 && s.lAssetToken == assetToken; f = m_AppDb.ReadNextKey(ctx->number, kKeyAsset, &s, ctx))
        tokens.push_back(s.lToken);
    bool ok = true;
    for (int32_t t : tokens) {
        if (m_AppDb.FindKeyAndRead(ctx->number, kKeyToken, &t, &s, ctx) != 0) continue;
        s.lPriceMultiplier = multiplier;
        s.iPricePrecision = precision;
        ok = m_AppDb.WriteRecord(ctx->number, &s, ctx) == 0 && ok;
    }
    return FinishWrite(ctx, ok) ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::UpdateSecurityEligibility(const std::vector<ldb_eligibility_entry>& entries) {
    m_AppDb.TraceCall("UpdateSecurityEligibility");
    int last = LDB_OK;
    for (const ldb_eligibility_entry& e : entries) {
        // Each entry has its own transaction, so entries already stored stay stored when a later
        // one fails or the lock is refused. An empty list returns LDB_OK.
        DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kSecurityType);
        if (ctx == nullptr) return LDB_LOCKFAIL;
        ldb_security_info s{};
        int32_t token = e.lToken;
        const int16_t found = m_AppDb.FindKeyAndRead(ctx->number, kKeyToken, &token, &s, ctx);
        int16_t flag = found;
        if (found == 0) {
            for (int i = 0; i < 4; ++i) s.MarketTypes[i].iStatus = e.iStatus[i];
            flag = m_AppDb.WriteRecord(ctx->number, &s, ctx);
        }
        // A token the master does not hold is passed over (its flag is the answer when it is the
        // last); a status that was not stored stops the list with -4.
        const bool stored = FinishWrite(ctx, flag == 0);
        if (found == 0 && !stored) return LDB_STOREFAIL;
        last = flag;
    }
    return last;
}

int CRDMDB::CopyMarketStatuses(const ldb_security_info* block) {
    m_AppDb.TraceCall("CopyMarketStatuses");
    if (block == nullptr) return LDB_ABSENT;
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kSecurityType);
    if (ctx == nullptr) return LDB_ABSENT;
    ldb_security_info s{};
    int32_t token = block->lToken;
    int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyToken, &token, &s, ctx);
    if (flag == 0) {
        // The positions shift by one: stored statuses 0, 1 and 2 come from block entries 1, 2 and
        // 3. The block's entry 0 is not used and stored status 3 is not changed.
        for (int i = 0; i < 3; ++i) s.MarketTypes[i].iStatus = block->MarketTypes[i + 1].iStatus;
        flag = m_AppDb.WriteRecord(ctx->number, &s, ctx);
    }
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_ABSENT;
}

// Sets the first market status of a range of contracts, chosen by the selector. It returns 1 in
// every case, so the caller learns nothing of a refused lock or a failed write.
int CRDMDB::SetNormalMarketStatus(int16_t status, int selector) {
    m_AppDb.TraceCall("SetNormalMarketStatus");
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kSecurityType);
    if (ctx == nullptr) return 1;
    std::vector<int32_t> tokens;
    ldb_security_info s{};
    if (selector == 0) {
        const int32_t from = 0;
        bool first = true;
        for (int16_t f = m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyToken, &from, &s, ctx); f == 0;
             f = m_AppDb.ReadNextKey(ctx->number, kKeyToken, &s, ctx)) {
            // The first record found is taken whatever its token; after it, the walk stops at the
            // first token of 1 or more.
            if (!first && s.lToken >= 1) break;
            tokens.push_back(s.lToken);
            first = false;
        }
    } else {
        // Any other selector covers all tokens from 1001 upward, the same bound that
        // WriteSecurityRecord uses for spread legs.
        const int32_t from = 1001;
        for (int16_t f = m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyToken, &from, &s, ctx); f == 0;
             f = m_AppDb.ReadNextKey(ctx->number, kKeyToken, &s, ctx))
            tokens.push_back(s.lToken);
    }
    bool ok = true;
    for (int32_t t : tokens) {
        if (m_AppDb.FindKeyAndRead(ctx->number, kKeyToken, &t, &s, ctx) != 0) continue;
        s.MarketTypes[0].iStatus = status;
        ok = m_AppDb.WriteRecord(ctx->number, &s, ctx) == 0 && ok;
    }
    FinishWrite(ctx, ok);
    return 1;
}

int CRDMDB::ResetMarketStatuses(int selector, int /*ignored*/, int32_t firstToken, int32_t endToken) {
    m_AppDb.TraceCall("ResetMarketStatuses");
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kSecurityType);
    if (ctx == nullptr) return LDB_ABSENT;
    std::vector<int32_t> tokens;
    ldb_security_info s{};
    int16_t f = m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyToken, &firstToken, &s, ctx);
    if (f != 0) {
        // Nothing has been written at this point, so the transaction is simply ended; leaving
        // without that would keep it open.
        m_AppDb.EndTransaction(ctx);
        return LDB_ABSENT;
    }
    // endToken is exclusive, and -1 means no upper bound: 1001 to 2000 covers tokens 1001 to 1999.
    // A range that holds no tokens, though a higher one exists, changes nothing and returns
    // LDB_OK.
    for (; f == 0 && (endToken == -1 || s.lToken < endToken); f = m_AppDb.ReadNextKey(ctx->number, kKeyToken, &s, ctx))
        tokens.push_back(s.lToken);
    const int16_t first = selector ? 2 : 1;
    bool ok = true;
    for (int32_t t : tokens) {
        if (m_AppDb.FindKeyAndRead(ctx->number, kKeyToken, &t, &s, ctx) != 0) continue;
        int16_t target = first;
        if (selector && s.MarketTypes[0].iStatus == 3) target = 3;  // kept at 3
        // Records already in the target state are not written again. With the selector set,
        // statuses 3, 2, 2, 2 are skipped, 3, 1, 2, 2 become 3, 2, 2, 2, and 1, 2, 2, 2 become 2,
        // 2, 2, 2. Without it, the first status becomes 1 even from 3.
        if (s.MarketTypes[0].iStatus == target && s.MarketTypes[1].iStatus == 2 && s.MarketTypes[2].iStatus == 2 &&
            s.MarketTypes[3].iStatus == 2)
            continue;
        s.MarketTypes[0].iStatus = target;
        for (int i = 1; i < 4; ++i) s.MarketTypes[i].iStatus = 2;
        ok = m_AppDb.WriteRecord(ctx->number, &s, ctx) == 0 && ok;
    }
    // A reset that did not land leaves statuses the logon cannot trust: it says so, and the logon
    // asks for the full download.
    return FinishWrite(ctx, ok) ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::WriteSecInfo(int32_t token, int /*ignored*/, const uint8_t* entry) {
    m_AppDb.TraceCall("WriteSecInfo");
    if (entry == nullptr) return LDB_ABSENT;
    int16_t bits;
    // The value is in bytes 4 and 5, so the entry must hold at least 6 bytes. memcpy is used
    // because the address need not be aligned for a 16-bit read; the bytes are taken in the
    // machine's own order.
    std::memcpy(&bits, entry + 4, sizeof bits);
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kSecurityType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_security_info s{};
    int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyToken, &token, &s, ctx);
    if (flag != 0) {
        // An unknown token leaves nothing to store, so the transaction is aborted and the caller
        // gets the look-up's own flag.
        m_AppDb.AbortTransaction(ctx);
        return flag;
    }
    s.iRecordKind = bits;
    flag = m_AppDb.WriteRecord(ctx->number, &s, ctx);
    return FinishWriteStatus(ctx, flag);
}

// ---- participants and spread contracts of the download ----

int CRDMDB::WriteParticipantRecord(const ldb_participant_download* rec) {
    m_AppDb.TraceCall("WriteParticipantRecord");
    if (rec == nullptr) return LDB_ABSENT;
    struct {
        int32_t market;
        char id[13];
    } key{};
    // The record is searched by the key fields of the download, while the row takes its code and
    // segment from cId and lMarket. The two sets are separate, so a stored participant can be
    // found under its key and rewritten with other values.
    key.market = rec->lKeyMarket;
    std::memcpy(key.id, rec->cKeyId, sizeof key.id);
    key.id[sizeof key.id - 1] = '\0';
    ldb_participant_info row{};
    std::memcpy(row.cParticipantCode, rec->cId, sizeof row.cParticipantCode);
    row.cParticipantCode[sizeof row.cParticipantCode - 1] = '\0';
    std::memcpy(row.cParticipantName, rec->cName, sizeof row.cParticipantName);
    row.cParticipantName[sizeof row.cParticipantName - 1] = '\0';
    row.cParticipantStatus = rec->cStatus;
    row.lLastUpdateTime = rec->lTime;
    row.cParticipantFlag = rec->cByte;
    row.lSegmentNumber = rec->lMarket;
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kParticipantType);
    if (ctx == nullptr) return LDB_ABSENT;
    const bool present = m_AppDb.FindKey(ctx->number, kKeyParticipant, &key, ctx) == 0;
    int16_t flag = 0;
    if (present)
        flag = rec->lDeleteFlag != 0 ? m_AppDb.DeleteRecord(ctx->number, ctx) : m_AppDb.WriteRecord(ctx->number, &row, ctx);
    else if (rec->lDeleteFlag == 0)
        flag = m_AppDb.FillNewRecord(kParticipantType, ctx->number, &row, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_ABSENT;
}

// Returns LDB_OK only when at least one participant is stored. LDB_ABSENT covers both a refused
// lock, where nothing is touched, and an empty master, whose file is then emptied anew.
int CRDMDB::ResetParticipantFilesIfEmpty() {
    m_AppDb.TraceCall("ResetParticipantFilesIfEmpty");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    m_AppDb.BeginTransaction(ctx);
    if (m_AppDb.LockCommonRecordTypes(ctx) != 0) {
        m_AppDb.AbortTransaction(ctx);
        return LDB_ABSENT;
    }
    ldb_participant_info p{};
    const bool any = m_AppDb.ReadFirstRecord(kParticipantType, ctx->number, &p, ctx) == 0;
    // The read is over, so the transaction and its locks end here, before EmptyCommonFile is
    // called.
    m_AppDb.EndTransaction(ctx);
    if (any) return LDB_OK;
    EmptyCommonFile(kParticipantType, 5);
    return LDB_ABSENT;
}

int CRDMDB::WriteSpreadContractRecord(const ldb_spdcontract_download* download) {
    m_AppDb.TraceCall("WriteSpreadContractRecord");
    if (download == nullptr) return LDB_ABSENT;
    ldb_spdcontract_info next = download->rec;
    const bool remove = download->lDeleteFlag != 0;
    // The legs are read before the spread master's lock, in ascending record-type order.
    ldb_spdcontract_info withLegs = next;
    const bool legsKnown = FillSpreadLegValues(&withLegs) == 1;
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kSpreadType);
    if (ctx == nullptr) return LDB_ABSENT;
    const int32_t key[2] = {next.lToken1, next.lToken2};
    ldb_spdcontract_info stored{};
    const bool present = m_AppDb.FindKeyAndRead(ctx->number, kKeySpreadTokens, key, &stored, ctx) == 0;
    int16_t flag = 0;
    if (present) {
        // A stored spread keeps its own leg values, which UpdateSpreadLegs maintains, along with
        // its download value and month text. The download's versions of these fields are dropped.
        next.lDownloadValue = stored.lDownloadValue;
        std::memcpy(next.lLeg1Values, stored.lLeg1Values, sizeof next.lLeg1Values);
        std::memcpy(next.lLeg2Values, stored.lLeg2Values, sizeof next.lLeg2Values);
        CopyField(next.cMonthsText, stored.cMonthsText);
        flag = remove ? m_AppDb.DeleteRecord(ctx->number, ctx) : m_AppDb.WriteRecord(ctx->number, &next, ctx);
    } else if (!remove) {
        // A new spread needs both legs in the security master. If one is missing, the spread is
        // logged and left out, yet the result is LDB_OK, so the caller does not see it as a
        // failure.
        if (!legsKnown) {
            m_AppDb.EndTransaction(ctx);
            CUtility::LogApplicationError("Token in spread contract not found in contract master");
            return LDB_OK;
        }
        next = withLegs;
        next.lDownloadValue = 1000;
        // The month text is made once, from the two expiry dates, and kept by later downloads.
        // LoadSymbolMapsAndExpiries puts these texts at the head of the expiry list.
        SetField(next.cMonthsText, CUtility::GetSpreadMonthsText(next.lLeg1ExpiryDate, next.lLeg2ExpiryDate));
        flag = m_AppDb.FillNewRecord(kSpreadType, ctx->number, &next, ctx);
    }
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_ABSENT;
}
