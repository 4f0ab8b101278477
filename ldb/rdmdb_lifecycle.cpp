// The databases' life cycle: what is emptied at logon and when, the user status record that
// remembers the trading day of the stored individual data, the copying of old files back from
// the backup folder, the bulk writers of a rebuild and the sequence record.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "core/applog.h"
#include "core/passwordcheck.h"
#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "ldb/readlock.h"
#include "platform/msgbox.h"
#include "session/appregistry.h"
#include "session/appsession.h"

namespace {

constexpr int kStatusType = ldbrec::kUserStatus;
constexpr int kKeyIntSeq = 21003;
constexpr size_t kPasswordLength = 8;

void EmptyFiles(CRDMAppDatabase& app, DB_CONTEXT* ctx, std::initializer_list<int> files) {
    for (int f : files) app.InitializeFile(static_cast<int16_t>(f), ctx->number, ctx);
}

// The day's files of the individual database; what is not listed (message filter, portfolios,
// short descriptors, watch composition, order defaults, limits, volatility and rates) is the
// user's settings and survives a change of trading day.
constexpr std::initializer_list<int> kDayFiles = {
    9,  56, 57, 58, 59, 60, 61, 62, 63, 64, 0,  24, 25, 26, 27, 28, 29, 3,  34, 6,  40, 7,  41, 42, 8,  43, 44, 45,
    46, 47, 51, 48, 50, 49, 52, 53, 54, 55, 100, 101, 22, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 10, 65, 66, 67,
    68, 69, 11, 70, 71, 72, 12, 73, 74, 75, 13, 77, 78, 17, 82, 18, 83, 84, 19, 85, 20, 86, 21, 87};

// The common database's day files, emptied by the first market to log on.
constexpr std::initializer_list<int> kCommonDayFiles = {20, 66, 11, 35, 36, 4, 27, 9, 34, 2, 24, 16, 53};

// Every individual (or common) record type write-locked in a transaction, then the files
// emptied and committed: 0, or -2 when the locks were refused (transaction aborted).
int EmptyFilesInTransaction(CRDMAppDatabase& app, DB_CONTEXT* ctx, bool common, std::initializer_list<int> files) {
    app.BeginTransaction(ctx);
    const int16_t lock = common ? app.LockCommonRecordTypes(ctx) : app.LockIndividualRecordTypes(ctx);
    if (lock != 0) {
        app.AbortTransaction(ctx);
        return LDB_ABSENT;
    }
    EmptyFiles(app, ctx, files);
    app.EndTransaction(ctx);
    return LDB_OK;
}

// The same without a transaction: locked, emptied, freed. The flag of the refused lock, else
// of freeing.
int16_t EmptyFilesLocked(CRDMAppDatabase& app, DB_CONTEXT* ctx, bool common, std::initializer_list<int> files) {
    const int16_t lock = common ? app.LockCommonRecordTypes(ctx) : app.LockIndividualRecordTypes(ctx);
    if (lock == 0) EmptyFiles(app, ctx, files);
    // Freed also after a refusal, so that none of the types taken before it stays held.
    const int16_t freed = common ? app.FreeCommonRecordTypes(ctx) : app.FreeIndividualRecordTypes(ctx);
    return lock != 0 ? lock : freed;
}

std::string Hex(const uint8_t* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

PASSWORD_CHECK StoredCheck(const ldb_user_status_info& rec) {
    PASSWORD_CHECK check{};
    std::memcpy(check.salt, rec.PasswordSalt, sizeof check.salt);
    std::memcpy(check.digest, rec.cPassword + 1, sizeof check.digest);
    return check;
}

bool HasPasswordCheck(const ldb_user_status_info& rec) { return rec.cPassword[0] == kUserPasswordHashed; }

}  // namespace

void CRDMDB::SetPasswordCheck(ldb_user_status_info& rec, const char* password) {
    const PASSWORD_CHECK check = MakePasswordCheck(password, kPasswordLength);
    std::memcpy(rec.PasswordSalt, check.salt, sizeof rec.PasswordSalt);
    std::memset(rec.cPassword, 0, sizeof rec.cPassword);
    rec.cPassword[0] = kUserPasswordHashed;
    std::memcpy(rec.cPassword + 1, check.digest, sizeof check.digest);
}

void CRDMDB::CopyPasswordCheck(ldb_user_status_info& to, const ldb_user_status_info& from) {
    std::memcpy(to.PasswordSalt, from.PasswordSalt, sizeof to.PasswordSalt);
    std::memcpy(to.cPassword, from.cPassword, sizeof to.cPassword);
}

int CRDMDB::InitializeAtLogon(int16_t index) {
    m_AppDb.TraceCall("InitializeAtLogon");
    EmptyFiles(m_AppDb, GetDBContext(index), kDayFiles);
    return LDB_OK;
}

int CRDMDB::InitializeIdvDb(int16_t index) {
    m_AppDb.TraceCall("InitializeIdvDb");
    DB_CONTEXT* ctx = GetDBContext(index);
    const int16_t lock = m_AppDb.LockIndividualRecordTypes(ctx);
    if (lock == 0) m_AppDb.Initialize(ctx->number, ctx);
    const int16_t freed = m_AppDb.FreeIndividualRecordTypes(ctx);
    return lock != 0 ? lock : freed;
}

int CRDMDB::InitializeIdvFile(int fileNo, int action, int16_t index, int lockAll, int rectype) {
    m_AppDb.TraceCall("InitializeIdvFile");
    DB_CONTEXT* ctx = GetDBContext(index);
    m_AppDb.BeginTransaction(ctx);
    if (action != 1) {
        const int16_t aborted = m_AppDb.AbortTransaction(ctx);
        return action == 2 ? -1 : aborted;
    }
    int16_t lock = 0;
    if (lockAll) lock = m_AppDb.LockIndividualRecordTypes(ctx);
    else if (rectype >= 0) lock = m_AppDb.LockRecordType(rectype, ctx->number, "w", ctx);
    // A refused lock is reported as such, not as the abort that follows it.
    if (lock != 0) {
        m_AppDb.AbortTransaction(ctx);
        return lock;
    }
    if (m_AppDb.InitializeFile(static_cast<int16_t>(fileNo), ctx->number, ctx) != 0) {
        m_AppDb.AbortTransaction(ctx);
        return 1;
    }
    return m_AppDb.EndTransaction(ctx);
}

int CRDMDB::InitializeWatchInfoFiles(int16_t index) {
    m_AppDb.TraceCall("InitializeWatchInfoFiles");
    return EmptyFilesInTransaction(m_AppDb, GetDBContext(index), false, {6, 40});
}

int CRDMDB::InitializeMessageFiles(int16_t market) {
    m_AppDb.TraceCall("InitializeMessageFiles");
    return EmptyFilesInTransaction(m_AppDb, GetDBContext(market), false, {0, 24, 25, 26, 27, 28, 29});
}

int CRDMDB::InitializeIndexData() {
    m_AppDb.TraceCall("InitializeIndexData");
    return EmptyFilesLocked(m_AppDb, GetDBContext(LDB_COMMON), true, {12, 37, 38, 39, 40}) == 0 ? 1 : 0;
}

int CRDMDB::InitializeRptLDB() {
    m_AppDb.TraceCall("InitializeRptLDB");
    return EmptyFilesLocked(m_AppDb, GetDBContext(LDB_COMMON), true, {6, 31});
}

int CRDMDB::InitializeCommonFile9() {
    m_AppDb.TraceCall("InitializeCommonFile9");
    return EmptyFilesInTransaction(m_AppDb, GetDBContext(LDB_COMMON), true, {9, 34});
}

int CRDMDB::InitializeCommonFile11() {
    m_AppDb.TraceCall("InitializeCommonFile11");
    return EmptyFilesLocked(m_AppDb, GetDBContext(LDB_COMMON), true, {11, 35, 36}) == 0 ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::InitializeCommonFile13() {
    m_AppDb.TraceCall("InitializeCommonFile13");
    return EmptyFilesInTransaction(m_AppDb, GetDBContext(LDB_COMMON), true, {13, 50});
}

int CRDMDB::InitializeCommonFile20() {
    m_AppDb.TraceCall("InitializeCommonFile20");
    return EmptyFilesLocked(m_AppDb, GetDBContext(LDB_COMMON), true, {20, 66}) == 0 ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::Batch1EndTime(int32_t storedStamp, int32_t currentEndTime, int16_t index) {
    m_AppDb.TraceCall("Batch1EndTime");
    DB_CONTEXT* individual = GetDBContext(index);
    DB_CONTEXT* common = GetDBContext(LDB_COMMON);
    ldb_user_status_info status{};

    // The first market to log on starts the common database's day afresh.
    m_AppDb.BeginTransaction(common);
    if ((!SessionExists() || gApp.CountActiveMarkets() == 0) && m_AppDb.LockCommonRecordTypes(common) == 0)
        EmptyFiles(m_AppDb, common, kCommonDayFiles);
    m_AppDb.EndTransaction(common);

    if (storedStamp == currentEndTime) return 0;

    m_AppDb.BeginTransaction(individual);
    if (m_AppDb.LockIndividualRecordTypes(individual) != 0) {
        m_AppDb.AbortTransaction(individual);
    } else {
        // The new day's status record keeps the stored password's check value.
        ldb_user_status_info stored{};
        if (m_AppDb.ReadFirstRecord(kStatusType, individual->number, &stored, individual) == 0)
            CopyPasswordCheck(status, stored);
        InitializeAtLogon(index);
        CAppRegistry().WriteUserValue("SwitchOver Flag", "False", index);
        if (SessionExists()) gApp.m_bSwitchOver = 0;
        m_AppDb.EndTransaction(individual);

        // The files were emptied, so the status record is a new one.
        m_AppDb.BeginTransaction(individual);
        if (m_AppDb.LockRecordType(kStatusType, individual->number, "w", individual) == 0) {
            status.cStatus = 'Y';
            status.lStamp = currentEndTime;
            status.iReinitialise = 1;
            FinishWrite(individual, m_AppDb.FillNewRecord(kStatusType, individual->number, &status, individual) == 0);
        } else {
            m_AppDb.AbortTransaction(individual);
        }
    }

    // The volatility and interest-rate settings belong to one batch-1 end time.
    std::string stored;
    CAppRegistry().ReadUserValue("Batch1EndTime", stored, 1);
    if (std::strtol(stored.c_str(), nullptr, 10) != currentEndTime) {
        m_AppDb.BeginTransaction(individual);
        if (m_AppDb.LockIndividualRecordTypes(individual) == 0) {
            m_AppDb.InitializeFile(23, individual->number, individual);
            m_AppDb.EndTransaction(individual);
        } else {
            m_AppDb.AbortTransaction(individual);
        }
    }
    return 1;
}

int CRDMDB::GetStatusRecordTime(ldb_user_status_info* out, int16_t index) {
    m_AppDb.TraceCall("GetStatusRecordTime");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kStatusType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_user_status_info rec{};
    if (m_AppDb.ReadFirstRecord(kStatusType, ctx->number, &rec, ctx) != 0) return LDB_ABSENT;
    if (out != nullptr) {
        out->lStamp = rec.lStamp;
        out->iReinitialise = rec.iReinitialise;
    }
    return LDB_OK;
}

// Reads the status record under the write lock, lets change edit it and rewrites it, in one
// transaction: 0; -2 when the lock is refused, there is no record or the rewrite fails.
template <typename Change>
int CRDMDB::RewriteStatusRecord(int16_t index, Change change) {
    DB_CONTEXT* ctx = BeginWriteLocked(index, kStatusType);
    if (ctx == nullptr) return LDB_ABSENT;
    ldb_user_status_info rec{};
    if (m_AppDb.ReadFirstRecord(kStatusType, ctx->number, &rec, ctx) != 0) {
        m_AppDb.EndTransaction(ctx);
        return LDB_ABSENT;
    }
    change(rec);
    return FinishWrite(ctx, m_AppDb.WriteRecord(ctx->number, &rec, ctx) == 0) ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::StoreLdbDownloadStatus(int32_t time, int16_t index) {
    m_AppDb.TraceCall("StoreLdbDownloadStatus");
    DB_CONTEXT* ctx = BeginWriteLocked(index, kStatusType);
    if (ctx == nullptr) return LDB_ABSENT;
    ldb_user_status_info rec{};
    if (m_AppDb.ReadFirstRecord(kStatusType, ctx->number, &rec, ctx) == 0) {
        rec.lStamp = time;
        // The download is complete: the next logon need not empty the files (InitializeUserStatus).
        rec.iReinitialise = 0;
        return FinishWrite(ctx, m_AppDb.WriteRecord(ctx->number, &rec, ctx) == 0) ? LDB_OK : LDB_ABSENT;
    }
    rec = {};
    rec.lStamp = time;
    FinishWrite(ctx, m_AppDb.FillNewRecord(kStatusType, ctx->number, &rec, ctx) == 0);
    return LDB_ABSENT;
}

int CRDMDB::BeginWriteBatch(int16_t index) {
    m_AppDb.TraceCall("BeginWriteBatch");
    DB_CONTEXT* ctx = GetDBContext(index);
    return m_AppDb.BeginBatch(ctx, index == LDB_COMMON) == 0 ? LDB_OK : LDB_LOCKFAIL;
}

int CRDMDB::EndWriteBatch(int16_t index) {
    m_AppDb.TraceCall("EndWriteBatch");
    return m_AppDb.EndBatch(GetDBContext(index)) == 0 ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::BeginCommitGroup(int16_t index) {
    m_AppDb.TraceCall("BeginCommitGroup");
    return m_AppDb.BeginGroup(GetDBContext(index), index == LDB_COMMON) == 0 ? LDB_OK : LDB_LOCKFAIL;
}

int CRDMDB::EndCommitGroup(int16_t index) {
    m_AppDb.TraceCall("EndCommitGroup");
    switch (m_AppDb.EndGroup(GetDBContext(index))) {
    case 0: return LDB_OK;
    case 2: return 1;
    default: return LDB_STOREFAIL;
    }
}

bool CRDMDB::InCommitGroup(int16_t index) { return m_AppDb.InGroup(GetDBContext(index)); }

int CRDMDB::UpdateUserStatus(ldb_user_status_info status, int16_t index) {
    m_AppDb.TraceCall("UpdateUserStatus");
    return RewriteStatusRecord(index, [&](ldb_user_status_info& rec) {
        rec.cStatus = status.cStatus;
        rec.lStamp = status.lStamp;
    });
}

int CRDMDB::SetReinitialiseIndicator(int16_t value, int16_t index) {
    m_AppDb.TraceCall("SetReinitialiseIndicator");
    return RewriteStatusRecord(index, [&](ldb_user_status_info& rec) { rec.iReinitialise = value; });
}

int CRDMDB::ReadUserPassword(std::string& out, int16_t index) {
    m_AppDb.TraceCall("ReadUserPassword");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kStatusType);
    if (!lock.Granted()) return LDB_ABSENT;
    ldb_user_status_info rec{};
    if (m_AppDb.ReadFirstRecord(kStatusType, ctx->number, &rec, ctx) != 0) return LDB_ABSENT;
    out.clear();
    if (HasPasswordCheck(rec)) {
        const PASSWORD_CHECK check = StoredCheck(rec);
        out = Hex(check.salt, sizeof check.salt) + Hex(check.digest, sizeof check.digest);
    }
    return LDB_OK;
}

int CRDMDB::UpdateUserPassword(const char* password, int16_t index) {
    m_AppDb.TraceCall("UpdateUserPassword");
    // The slow digest is made before the lock is taken.
    ldb_user_status_info fresh{};
    SetPasswordCheck(fresh, password);
    return RewriteStatusRecord(index, [&](ldb_user_status_info& rec) {
        std::memcpy(rec.PasswordSalt, fresh.PasswordSalt, sizeof rec.PasswordSalt);
        std::memcpy(rec.cPassword, fresh.cPassword, sizeof rec.cPassword);
    });
}

int CRDMDB::CheckUserPassword(const char* password, int16_t index) {
    m_AppDb.TraceCall("CheckUserPassword");
    ldb_user_status_info rec{};
    {
        DB_CONTEXT* ctx = GetDBContext(index);
        CReadLock lock(m_AppDb, ctx, kStatusType);
        if (!lock.Granted()) return LDB_ABSENT;
        if (m_AppDb.ReadFirstRecord(kStatusType, ctx->number, &rec, ctx) != 0) return LDB_ABSENT;
    }
    if (!HasPasswordCheck(rec)) return LDB_ABSENT;
    return PasswordMatchesCheck(StoredCheck(rec), password, kPasswordLength) ? 0 : 1;
}

// The copy-back of old files is left out: the engine keeps every record in the database file,
// and the per-record names beside it are empty, so a copy restored nothing. Worse, it took the
// backup's client file away, which is the mark by which the opening's rebuild carries the
// clients over. The records of these sets come back for real through that rebuild
// (CUtility::RebuildClientInfoFiles, RebuildUserDatabase), which reads the backup's database.
int CRDMDB::RestoreOldClientMasterFromFile(int16_t /*market*/) {
    m_AppDb.TraceCall("RestoreOldClientMasterFromFile");
    return 1;
}

int CRDMDB::RestoreOldPortfFromFile(int16_t /*market*/) {
    m_AppDb.TraceCall("RestoreOldPortfFromFile");
    return 1;
}

int CRDMDB::RestoreOldSDFromFile(int16_t /*market*/) {
    m_AppDb.TraceCall("RestoreOldSDFromFile");
    return 1;
}

int CRDMDB::RestoreOldOEDFromFile(int16_t /*market*/) {
    m_AppDb.TraceCall("RestoreOldOEDFromFile");
    return 1;
}

// Every record in one transaction under the write lock: the commit's flag; the refused lock's
// flag; 1 when a store failed (nothing stored); 0 when there was nothing to store.
template <typename Rec>
int CRDMDB::StoreAllRecords(int16_t index, int rectype, const std::vector<Rec>& records) {
    DB_CONTEXT* ctx = GetDBContext(index);
    m_AppDb.BeginTransaction(ctx);
    const int16_t lock = m_AppDb.LockRecordType(rectype, ctx->number, "w", ctx);
    if (lock != 0 || records.empty()) {
        m_AppDb.AbortTransaction(ctx);
        return lock;
    }
    for (const Rec& rec : records) {
        const Rec copy = rec;
        if (m_AppDb.FillNewRecord(rectype, ctx->number, &copy, ctx) != 0) {
            m_AppDb.AbortTransaction(ctx);
            return 1;
        }
    }
    return m_AppDb.EndTransaction(ctx);
}

int CRDMDB::RestoreClients(const std::vector<ldb_client_info>& records) {
    m_AppDb.TraceCall("RestoreClients");
    return StoreAllRecords(LDB_COMMON, ldbrec::kClient, records);
}

int CRDMDB::RestoreTransactionCost(const std::vector<ldb_transaction_cost_inst>& records, int16_t index) {
    m_AppDb.TraceCall("RestoreTransactionCost");
    return StoreAllRecords(index, ldbrec::kTransactionCost, records);
}

int CRDMDB::RestoreDebClients(const std::vector<ldb_debarredcli_info>& records) {
    m_AppDb.TraceCall("RestoreDebClients");
    return StoreAllRecords(LDB_COMMON, ldbrec::kDebarredClient, records);
}

int CRDMDB::RestoreOrderDefaults(ldb_orderdefaults_info rec, int16_t index) {
    m_AppDb.TraceCall("RestoreOrderDefaults");
    std::memset(rec.cText2, 0, sizeof rec.cText2);
    return StoreAllRecords(index, ldbrec::kOrderDefaults, std::vector<ldb_orderdefaults_info>{rec});
}

int CRDMDB::RestoreShortDescriptors(const std::vector<ldb_shortdescriptor_info>& records, int16_t index) {
    m_AppDb.TraceCall("RestoreShortDescriptors");
    return StoreAllRecords(index, ldbrec::kShortDescriptor, records);
}

// Creates the sequence record, or overwrites the one there, on the context's current lock:
// the store's flag.
static int16_t WriteIntSeq(CRDMAppDatabase& app, DB_CONTEXT* ctx, const ldb_intseq_info& rec) {
    if (app.FindFirstKey(ctx->number, kKeyIntSeq, ctx) != 0) return app.FillNewRecord(ldbrec::kIntSeq, ctx->number, &rec, ctx);
    return app.WriteRecord(ctx->number, &rec, ctx);
}

int CRDMDB::SetIntSeq(int32_t first, int32_t second, int16_t index) {
    m_AppDb.TraceCall("SetIntSeq");
    const ldb_intseq_info rec{first, second};
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kIntSeq);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    return FinishWrite(ctx, WriteIntSeq(m_AppDb, ctx, rec) == 0) ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::SetIntSeq(int32_t first, int32_t second, int16_t index, int lockFlag) {
    m_AppDb.TraceCall("SetIntSeq");
    const ldb_intseq_info rec{first, second};
    DB_CONTEXT* ctx = GetDBContext(index);
    if (lockFlag && m_AppDb.LockRecordType(ldbrec::kIntSeq, ctx->number, "x", ctx) != 0) return LDB_ABSENT;
    const int16_t flag = WriteIntSeq(m_AppDb, ctx, rec);
    if (lockFlag) m_AppDb.FreeRecordType(ldbrec::kIntSeq, ctx->number, ctx);
    return flag == 0 ? LDB_OK : LDB_ABSENT;
}

void CRDMDB::WriteErrorLinesToLog() {
    m_AppDb.TraceCall("WriteErrorLinesToLog");
    std::FILE* f = std::fopen(ApplicationLogPath().c_str(), "a+");
    if (f == nullptr) {
        AfxMessageBox("Error opening Application Log File.", MB_OK);
        return;
    }
    const int count = 5;
    const int pos = m_nErrorLinePos >= 0 && m_nErrorLinePos < count ? m_nErrorLinePos : 0;
    for (int i = 0; i < count; ++i) {
        const char* line = m_szErrorLines[(pos + i) % count];
        if (line[0] != '\0') std::fprintf(f, "\n%.*s", static_cast<int>(sizeof m_szErrorLines[0]), line);
    }
    std::fclose(f);
}

void CRDMDB::ReinitialiseCommonDB(int mode, int16_t market) {
    m_AppDb.TraceCall("ReinitialiseCommonDB");
    if (mode != 1 && mode != 2) return;
    // Mode 2 opens this thread's common database first; the open sets the session's flag.
    if (mode == 2 && (!SessionExists() || gApp.OpenCommonDatabase(market) != 1)) return;
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    m_AppDb.BeginTransaction(ctx);
    if (m_AppDb.LockCommonRecordTypes(ctx) != 0) {
        m_AppDb.AbortTransaction(ctx);
        return;
    }
    FinishWrite(ctx, m_AppDb.Initialize(ctx->number, ctx) == 0);
    DB_CONTEXT* marker = BeginWriteLocked(LDB_COMMON, ldbrec::kCommonFlag);
    if (marker == nullptr) return;
    const ldb_common_flag_info flag{1};
    FinishWrite(marker, m_AppDb.FillNewRecord(ldbrec::kCommonFlag, marker->number, &flag, marker) == 0);
}

int CRDMDB::MarkCommonDBRestored() {
    m_AppDb.TraceCall("MarkCommonDBRestored");
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, ldbrec::kCommonFlag);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_common_flag_info flag{};
    if (m_AppDb.ReadFirstRecord(ldbrec::kCommonFlag, ctx->number, &flag, ctx) != 0) {
        m_AppDb.EndTransaction(ctx);
        return LDB_ABSENT;
    }
    flag.lFlag = 1;
    return FinishWrite(ctx, m_AppDb.WriteRecord(ctx->number, &flag, ctx) == 0) ? LDB_OK : LDB_STOREFAIL;
}

// The marker and the emptying are one transaction under every common lock: the tables are never
// left un-emptied behind a marker that says they were.
int CRDMDB::ClearIndexAndCcilOnce() {
    m_AppDb.TraceCall("ClearIndexAndCcilOnce");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    m_AppDb.BeginTransaction(ctx);
    const int16_t lock = m_AppDb.LockCommonRecordTypes(ctx);
    if (lock != 0) {
        m_AppDb.AbortTransaction(ctx);
        return lock;
    }
    ldb_common_marker_info marker{};
    const bool present = m_AppDb.ReadFirstRecord(ldbrec::kCommonMarker, ctx->number, &marker, ctx) == 0;
    if (present && marker.iMarker != 0) return m_AppDb.EndTransaction(ctx);
    marker.iMarker = 1;
    const int16_t flag = present ? m_AppDb.WriteRecord(ctx->number, &marker, ctx)
                                 : m_AppDb.FillNewRecord(ldbrec::kCommonMarker, ctx->number, &marker, ctx);
    if (flag != 0) {
        m_AppDb.AbortTransaction(ctx);
        return flag;
    }
    EmptyFiles(m_AppDb, ctx, {11, 35, 36, 20, 66});
    return m_AppDb.EndTransaction(ctx);
}

int CRDMDB::SetCommonResetMarker(int16_t value) {
    m_AppDb.TraceCall("SetCommonResetMarker");
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, ldbrec::kCommonMarker);
    if (ctx == nullptr) return LDB_ABSENT;
    ldb_common_marker_info marker{};
    const bool present = m_AppDb.ReadFirstRecord(ldbrec::kCommonMarker, ctx->number, &marker, ctx) == 0;
    if (!present) marker = ldb_common_marker_info{};
    marker.iMarker = value;
    const int16_t flag = present ? m_AppDb.WriteRecord(ctx->number, &marker, ctx)
                                 : m_AppDb.FillNewRecord(ldbrec::kCommonMarker, ctx->number, &marker, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_ABSENT;
}
