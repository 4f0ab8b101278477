// Exercise and position-liquidation requests, give-up trades, open net positions (client and
// pro) and the cumulative net positions of a market's individual database, with the two reads
// the positions windows make of other families: a contract's trades and its security.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/rdmdb.h"
#include "ldb/readlock.h"

namespace {

constexpr int16_t kPositionMarket = 1;
constexpr int kKeyExPLNumber = 11021;

// The number's record of that kind (only its latest state when latestOnly), read into row.
bool FindExPlRow(CRDMAppDatabase& db, DB_CONTEXT* ctx, double number, char kind, bool latestOnly,
                 ldb_expl_info* row) {
    int16_t flag = db.FindKeyAndRead(ctx->number, kKeyExPLNumber, &number, row, ctx);
    for (; flag == 0 && row->dExPLNumber == number; flag = db.ReadNextKey(ctx->number, kKeyExPLNumber, row, ctx))
        if (row->cKind == kind && (!latestOnly || row->iLatest == 1)) return true;
    return false;
}
// A state heard again (a download after a kill replays the host's answers) is among the
// request's states already: the same host message where both know it, else the same terms at the
// same times.
bool SameExPlState(const ldb_expl_info& a, const ldb_expl_info& b) {
    if (a.lHostSequence != 0 && b.lHostSequence != 0)
        return a.lHostSequence == b.lHostSequence && a.cHostStream == b.cHostStream;
    return a.iState == b.iState && a.lRequestTime == b.lRequestTime && a.lLogTime == b.lLogTime &&
           a.lQuantity == b.lQuantity && a.iExerciseChoice == b.iExerciseChoice && a.iOwner == b.iOwner &&
           std::memcmp(a.cAccount, b.cAccount, sizeof a.cAccount) == 0 &&
           std::memcmp(a.cParticipant, b.cParticipant, sizeof a.cParticipant) == 0 &&
           std::memcmp(a.cRemarks, b.cRemarks, sizeof a.cRemarks) == 0;
}
bool HoldsExPlState(CRDMAppDatabase& db, DB_CONTEXT* ctx, const ldb_expl_info& next) {
    ldb_expl_info row{};
    double number = next.dExPLNumber;
    int16_t flag = db.FindKeyAndRead(ctx->number, kKeyExPLNumber, &number, &row, ctx);
    for (; flag == 0 && row.dExPLNumber == number; flag = db.ReadNextKey(ctx->number, kKeyExPLNumber, &row, ctx))
        if (row.cKind == next.cKind && SameExPlState(row, next)) return true;
    return false;
}
constexpr int kKeyExPLAllProCli = 11022;
constexpr int kKeyExPLAllPro = 11023;
constexpr int kKeyExPLAccount = 11024;
constexpr int kKeyGiveUp = 12022;
constexpr int kKeyGiveUpListing = 12023;
constexpr int kKeyOpenNetPos = 13008;
constexpr int kKeyProOpenNetPos = 18008;
constexpr int kKeyOrderContract = 8068;
constexpr int kKeySecurityContract = 2066;
// What the list walks answer when they found nothing at their start.
constexpr int kNothingAtStart = 9;

// Key 12022: order number, fill number and a third part as the give-up windows pass it.
struct GiveUpKey {
    double dOrderNumber;
    int32_t lFillNumber;
    int32_t lThird;
};
static_assert(sizeof(GiveUpKey) == 16);

// Key 13008: token and account.
struct OpenNetPosKey {
    int32_t lToken;
    char cAccount[12];
};
static_assert(sizeof(OpenNetPosKey) == 16);

// Key 18008: token, owner and pro/client.
struct ProOpenNetPosKey {
    int32_t lToken;
    char cOwnerId[14];
    int16_t iProClient;
};
static_assert(sizeof(ProOpenNetPosKey) == 20);

// Every record of a type in stored order, appended: the number read; -1 when the lock is refused.
template <typename Rec>
int AppendStored(CRDMAppDatabase& app, DB_CONTEXT* ctx, int rectype, std::vector<Rec>& out) {
    CReadLock lock(app, ctx, rectype);
    if (!lock.Granted()) return -1;
    int count = 0;
    Rec rec{};
    for (int16_t flag = app.ReadFirstRecord(rectype, ctx->number, &rec, ctx); flag == 0;
         flag = app.ReadNextRecord(ctx->number, &rec, ctx), ++count)
        out.push_back(rec);
    return count;
}

// Every record of a key from its first entry (key null) or from the key value or the next
// greater one, appended: the number read; -1 when the lock is refused.
template <typename Rec>
int AppendByKey(CRDMAppDatabase& app, DB_CONTEXT* ctx, int rectype, int field, const void* key, std::vector<Rec>& out) {
    CReadLock lock(app, ctx, rectype);
    if (!lock.Granted()) return -1;
    int count = 0;
    Rec rec{};
    int16_t flag = key == nullptr ? app.FindFirstKeyAndRead(ctx->number, field, &rec, ctx)
                                  : app.FindKeyOrNextAndRead(ctx->number, field, key, &rec, ctx);
    for (; flag == 0; flag = app.ReadNextKey(ctx->number, field, &rec, ctx), ++count) out.push_back(rec);
    return count;
}

// The list walks of the open positions: 9 when nothing was found at the start, -2 once the walk
// has ended, -3 when the lock is refused.
int ListResult(int count) { return count < 0 ? LDB_LOCKFAIL : count == 0 ? kNothingAtStart : LDB_ABSENT; }

}  // namespace

// ---- exercise and position liquidation ----

int CRDMDB::AddExPlRec(ldb_expl_info rec, int16_t index) {
    m_AppDb.TraceCall("AddExPlRec");
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kExPL);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    return FinishWrite(ctx, m_AppDb.FillNewRecord(ldbrec::kExPL, ctx->number, &rec, ctx) == 0) ? LDB_OK
                                                                                                 : LDB_STOREFAIL;
}

int CRDMDB::GetExPLOnExplNo(double number, ldb_expl_info* out, int16_t index) {
    m_AppDb.TraceCall("GetExPLOnExplNo");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kExPL);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_expl_info rec{};
    const int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyExPLNumber, &number, &rec, ctx);
    if (flag == 0 && out != nullptr) *out = rec;
    return flag;
}

// From the key value to the end of the key, each record handed to the window's row call-back:
// 0; the read's flag when the value is absent; -3 when the lock is refused.
template <typename Add>
static int WalkExPl(CRDMAppDatabase& app, DB_CONTEXT* ctx, int field, const uint8_t* key, Add add) {
    CReadLock lock(app, ctx, ldbrec::kExPL);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_expl_info rec{};
    int16_t flag = app.FindKeyAndRead(ctx->number, field, key, &rec, ctx);
    if (flag != 0) return flag;
    for (; flag == 0; flag = app.ReadNextKey(ctx->number, field, &rec, ctx)) add(rec);
    return LDB_OK;
}

int CRDMDB::GetExPlAccNo(EXPL_QUERY q) {
    m_AppDb.TraceCall("GetExPlAccNo");
    return WalkExPl(m_AppDb, GetDBContext(q.nMarket), kKeyExPLAccount, q.Key, [&](const ldb_expl_info& rec) {
        if (q.pWindow != nullptr) q.pWindow->AddRowByAccount(rec);
    });
}

int CRDMDB::GetExPlAllPro(EXPL_QUERY q) {
    m_AppDb.TraceCall("GetExPlAllPro");
    return WalkExPl(m_AppDb, GetDBContext(q.nMarket), kKeyExPLAllPro, q.Key, [&](const ldb_expl_info& rec) {
        if (q.pWindow != nullptr) q.pWindow->AddRowAllPro(rec);
    });
}

int CRDMDB::GetExPlAllProCli(EXPL_QUERY q) {
    m_AppDb.TraceCall("GetExPlAllProCli");
    return WalkExPl(m_AppDb, GetDBContext(q.nMarket), kKeyExPLAllProCli, q.Key, [&](const ldb_expl_info& rec) {
        if (q.pWindow != nullptr) q.pWindow->AddRowAllProCli(rec);
    });
}

int CRDMDB::GetExPlRecords(EXPL_NUMBER_QUERY q) {
    m_AppDb.TraceCall("GetExPlRecords");
    DB_CONTEXT* ctx = GetDBContext(kPositionMarket);
    CReadLock lock(m_AppDb, ctx, ldbrec::kExPL);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_expl_info rec{};
    int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyExPLNumber, &q.dExPLNumber, &rec, ctx);
    if (flag != 0) return flag;
    const int took = q.pWindow != nullptr ? q.pWindow->AddRowByExPlNumber(rec, true) : 0;
    if (q.pAnswer != nullptr) *q.pAnswer = took != 0 ? 1 : -1;
    if (q.bFirstOnly) return LDB_OK;
    while ((flag = m_AppDb.ReadNextKey(ctx->number, kKeyExPLNumber, &rec, ctx)) == 0)
        if (q.pWindow != nullptr) q.pWindow->AddRowByExPlNumber(rec, false);
    return LDB_OK;
}

int CRDMDB::GetExPlInfo(std::vector<ldb_expl_info>& out) {
    m_AppDb.TraceCall("GetExPlInfo");
    return AppendStored(m_AppDb, GetDBContext(kPositionMarket), ldbrec::kExPL, out) > 0 ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::GetAllExPlNum(std::vector<double>& out, int16_t index) {
    m_AppDb.TraceCall("GetAllExPlNum");
    std::vector<ldb_expl_info> all;
    AppendByKey(m_AppDb, GetDBContext(index), ldbrec::kExPL, kKeyExPLNumber, nullptr, all);
    bool appended = false;
    for (const ldb_expl_info& rec : all) {
        // The 16-bit latest flag alone: a 32-bit read took in the kind letter at 10 too, so a
        // request of 'E' or 'P' was never listed.
        if (rec.iLatest != 1) continue;
        out.push_back(rec.dExPLNumber);
        appended = true;
    }
    return appended ? LDB_OK : LDB_ABSENT;
}

// ---- give-up trades ----

int CRDMDB::AddGiveUpInfoLDB(int16_t index, const ldb_gvup_info* rec) {
    m_AppDb.TraceCall("AddGiveUpInfoLDB");
    if (rec == nullptr) return 1;
    return AddRowInTransaction(index, ldbrec::kGiveUp, rec);
}

int CRDMDB::GetGiveupStruct(double orderNumber, int32_t fillNumber, int32_t third, ldb_gvup_info* out, double value,
                            int32_t value32, int16_t index) {
    m_AppDb.TraceCall("GetGiveupStruct");
    DB_CONTEXT* ctx = GetDBContext(index);
    m_AppDb.BeginTransaction(ctx);
    const int16_t lock = m_AppDb.LockRecordType(ldbrec::kGiveUp, ctx->number, "w", ctx);
    if (lock != 0) {
        m_AppDb.AbortTransaction(ctx);
        // A refused lock read nothing: not the "no such give-up" of a missing record.
        return LDB_LOCKFAIL;
    }
    const GiveUpKey key{orderNumber, fillNumber, third};
    ldb_gvup_info rec{};
    const int16_t found = m_AppDb.FindKeyAndRead(ctx->number, kKeyGiveUp, &key, &rec, ctx);
    int result = found == 0 ? 0 : 1;
    bool stored = true;
    if (found == 0 && rec.cFrom4510 == 'Y') {
        // The key still finds a give-up the exchange cancelled: it is gone, and never claimed.
        result = 1;
    } else if (found == 0 && rec.dOrderNumber == value && rec.lFillNumber == value32) {
        if (rec.cState != 'P') {
            // Only the caller's copy says "not taken"; the stored record stays as it is.
            rec.cTakenFlag = 0;
        } else if (rec.cTakenFlag != 0) {
            result = 2;
        } else {
            rec.cTakenFlag = 1;
            stored = m_AppDb.WriteRecord(ctx->number, &rec, ctx) == 0;
        }
    }
    if (found == 0 && out != nullptr) *out = rec;
    // A claim that could not be stored is not a claim.
    if (!FinishWrite(ctx, stored)) return LDB_STOREFAIL;
    return result;
}

int CRDMDB::GetGvUpInfo(std::vector<ldb_gvup_info>& out, int16_t index) {
    m_AppDb.TraceCall("GetGvUpInfo");
    return AppendStored(m_AppDb, GetDBContext(index), ldbrec::kGiveUp, out) < 0 ? LDB_LOCKFAIL : LDB_ABSENT;
}

int CRDMDB::GetMultipleGvUpInfo(std::vector<ldb_gvup_info>& out, int16_t index) {
    m_AppDb.TraceCall("GetMultipleGvUpInfo");
    const int n = AppendByKey(m_AppDb, GetDBContext(index), ldbrec::kGiveUp, kKeyGiveUp, nullptr, out);
    return n < 0 ? LDB_LOCKFAIL : n > 0 ? LDB_OK : LDB_ABSENT;
}

// ---- open net positions ----

int CRDMDB::GetOpNpInfo(OPNP_QUERY q) {
    m_AppDb.TraceCall("GetOpNpInfo");
    OpenNetPosKey key{};
    key.lToken = q.lToken;
    std::memcpy(key.cAccount, q.cAccount, sizeof key.cAccount);
    ldb_opnp_info rec{};
    const int rc = ReadByKey(q.nMarket, ldbrec::kOpenNetPos, kKeyOpenNetPos, &key, &rec);
    if (rc == LDB_OK && q.pOut != nullptr) *q.pOut = rec;
    return rc;
}

int CRDMDB::GetOpNpDetails(OPNP_QUERY q) {
    m_AppDb.TraceCall("GetOpNpDetails");
    OpenNetPosKey key{};
    key.lToken = q.lToken;
    std::memcpy(key.cAccount, q.cAccount, sizeof key.cAccount);
    std::vector<ldb_opnp_info> scratch;
    std::vector<ldb_opnp_info>& out = q.pResults != nullptr ? *q.pResults : scratch;
    return ListResult(AppendByKey(m_AppDb, GetDBContext(q.nMarket), ldbrec::kOpenNetPos, kKeyOpenNetPos, &key, out));
}

int CRDMDB::GetMultipleOpNpInfo(std::vector<ldb_opnp_info>& out, int16_t index) {
    m_AppDb.TraceCall("GetMultipleOpNpInfo");
    return ListResult(AppendByKey(m_AppDb, GetDBContext(index), ldbrec::kOpenNetPos, kKeyOpenNetPos, nullptr, out));
}

int CRDMDB::GetMultipleProOpNpInfo(std::vector<ldb_opnp_pro_info>& out, int16_t index) {
    m_AppDb.TraceCall("GetMultipleProOpNpInfo");
    return ListResult(
        AppendByKey(m_AppDb, GetDBContext(index), ldbrec::kProOpenNetPos, kKeyProOpenNetPos, nullptr, out));
}

int CRDMDB::GetOpNpProDetails(OPNP_PRO_QUERY q) {
    m_AppDb.TraceCall("GetOpNpProDetails");
    ProOpenNetPosKey key{};
    key.lToken = q.lToken;
    std::memcpy(key.cOwnerId, q.cOwnerId, sizeof key.cOwnerId);
    key.iProClient = q.iProClient;
    std::vector<ldb_opnp_pro_info> scratch;
    std::vector<ldb_opnp_pro_info>& out = q.pResults != nullptr ? *q.pResults : scratch;
    return ListResult(
        AppendByKey(m_AppDb, GetDBContext(q.nMarket), ldbrec::kProOpenNetPos, kKeyProOpenNetPos, &key, out));
}

int CRDMDB::GetOpNpInSeq(std::vector<ldb_opnp_pro_info>& out, int16_t index) {
    m_AppDb.TraceCall("GetOpNpInSeq");
    return ListResult(AppendStored(m_AppDb, GetDBContext(index), ldbrec::kProOpenNetPos, out));
}

// ---- cumulative net positions ----

void CRDMDB::GetAllCummulativeNetPositionData(std::map<std::string, ldb_netpos_info>& out) {
    m_AppDb.TraceCall("GetAllCummulativeNetPositionData");
    std::vector<ldb_netpos_info> all;
    AppendStored(m_AppDb, GetDBContext(kPositionMarket), ldbrec::kNetPos, all);
    for (const ldb_netpos_info& rec : all) {
        char date[16] = {};
        CUtility::SecondsToDateText(rec.lExpiryDate, date);
        char key[128] = {};
        std::snprintf(key, sizeof key, "%s%s%s%ld%s%d%s%s", ldbtext::Text(rec.cInstrumentName).c_str(),
                      ldbtext::Text(rec.cSymbol).c_str(), date, static_cast<long>(rec.lStrikePrice),
                      ldbtext::Text(rec.cOptionType).c_str(), rec.iValue, ldbtext::Text(rec.cAccount).c_str(),
                      ldbtext::Text(rec.cParticipant).c_str());
        // The first record of a text wins.
        out.emplace(key, rec);
    }
}

void CRDMDB::GetAllCummulativeNetPositionData(std::vector<ldb_netpos_info>& out) {
    m_AppDb.TraceCall("GetAllCummulativeNetPositionData");
    AppendStored(m_AppDb, GetDBContext(kPositionMarket), ldbrec::kNetPos, out);
}

// ---- a contract's trades and security ----

int CRDMDB::GetNetPosDetails(ldb_order_key_g key, std::vector<ldb_order_info>& out, int16_t index) {
    m_AppDb.TraceCall("GetNetPosDetails");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kOrder);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_order_info row{};
    for (int16_t flag = m_AppDb.FindKeyAfterAndRead(ctx->number, kKeyOrderContract, &key, &row, ctx); flag == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyOrderContract, &row, ctx))
        out.push_back(row);
    return LDB_ABSENT;
}

int CRDMDB::GetSecurityForNetPos(ldb_contract_key key, ldb_security_info* out) {
    m_AppDb.TraceCall("GetSecurityForNetPos");
    ldb_security_info rec{};
    const int rc = ReadSecurityByKey(kKeySecurityContract, &key, &rec, true);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

// ---- rewrites and listings of the exercise and give-up windows ----

int CRDMDB::RewriteExPlRec(ldb_expl_info rec, int16_t index) {
    m_AppDb.TraceCall("RewriteExPlRec");
    // The row the caller has just read on this thread is the one rewritten.
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kExPL);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    return FinishWrite(ctx, m_AppDb.WriteRecord(ctx->number, &rec, ctx) == 0) ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::SupersedeExPlRec(const ldb_expl_info& next, int16_t index) {
    m_AppDb.TraceCall("SupersedeExPlRec");
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kExPL);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    if (HoldsExPlState(m_AppDb, ctx, next)) {
        m_AppDb.EndTransaction(ctx);
        return LDB_EXISTS;
    }
    // Key 11021 holds the number alone: the current state is found among the number's records.
    ldb_expl_info row{};
    if (!FindExPlRow(m_AppDb, ctx, next.dExPLNumber, next.cKind, true, &row)) {
        m_AppDb.EndTransaction(ctx);
        return LDB_ABSENT;
    }
    row.iLatest = 0;
    const bool stored = m_AppDb.WriteRecord(ctx->number, &row, ctx) == 0 &&
                        m_AppDb.FillNewRecord(ldbrec::kExPL, ctx->number, &next, ctx) == 0;
    return FinishWrite(ctx, stored) ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::AddFirstExPlRec(const ldb_expl_info& first, int16_t index) {
    m_AppDb.TraceCall("AddFirstExPlRec");
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kExPL);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_expl_info row{};
    if (FindExPlRow(m_AppDb, ctx, first.dExPLNumber, first.cKind, false, &row)) {
        m_AppDb.EndTransaction(ctx);
        return LDB_EXISTS;
    }
    const ldb_expl_info copy = first;
    return FinishWrite(ctx, m_AppDb.FillNewRecord(ldbrec::kExPL, ctx->number, &copy, ctx) == 0) ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::ReadGiveUpInfo(int16_t index, ldb_gvup_key key, ldb_gvup_info* out) {
    m_AppDb.TraceCall("ReadGiveUpInfo");
    ldb_gvup_info rec{};
    const int rc = ReadByKey(index, ldbrec::kGiveUp, kKeyGiveUp, &key, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

int CRDMDB::RewriteGiveUpInfoLDB(int16_t index, ldb_gvup_key key, const ldb_gvup_info* rec) {
    m_AppDb.TraceCall("RewriteGiveUpInfoLDB");
    if (rec == nullptr) return LDB_ABSENT;
    const ldb_gvup_info row = *rec;
    DB_CONTEXT* ctx = GetDBContext(index);
    m_AppDb.BeginTransaction(ctx);
    const int16_t lock = m_AppDb.LockRecordType(ldbrec::kGiveUp, ctx->number, "w", ctx);
    if (lock != 0) {
        m_AppDb.AbortTransaction(ctx);
        return lock;
    }
    int16_t flag = m_AppDb.FindKey(ctx->number, kKeyGiveUp, &key, ctx);
    if (flag == 0) flag = m_AppDb.WriteRecord(ctx->number, &row, ctx);
    if (flag != 0) {
        m_AppDb.AbortTransaction(ctx);
        return flag;
    }
    return m_AppDb.EndTransaction(ctx);
}

int CRDMDB::ReadMultipleGvUpInfo(std::vector<ldb_gvup_info>& out, int16_t index) {
    m_AppDb.TraceCall("ReadMultipleGvUpInfo");
    out.clear();
    const int n = AppendByKey(m_AppDb, GetDBContext(index), ldbrec::kGiveUp, kKeyGiveUpListing, nullptr, out);
    return n < 0 ? LDB_LOCKFAIL : LDB_ABSENT;
}
