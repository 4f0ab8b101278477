#include "ldb/rdmappdatabase.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <type_traits>

#include "core/applog.h"
#include "ldb/catalogue.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

// In ascending record type, the one order in which every task takes the locks it holds together.
const int kCommonLockList[22] = {10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10009, 10010,
                                 10011, 10012, 10013, 10014, 10015, 10016, 10017, 10018, 10019, 10020, 10021};
const int kIndividualLockList[27] = {10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008,
                                     10009, 10010, 10011, 10012, 10013, 10014, 10015, 10016, 10017,
                                     10018, 10019, 10020, 10021, 10022, 10023, 10024, 10025, 10026};

namespace {

std::atomic<int32_t> gTransactionCounter{0};
std::atomic<int> gLockSliceMs{5000};
std::atomic<int> gLockWarnMs{30000};
thread_local std::string tLastTransactionId;

// The calling thread's write batches and commit groups: at most one per database it works on at
// a time. In a group, each transaction (or batch) begun inside it is a part of the group's one
// SQL transaction that ends on its own; the group commits them all at its end.
struct WriteBatch {
    DB_TASK* task = nullptr;
    int16_t dbn = 0;
    bool failed = false;
    bool group = false;
    int depth = 0;        // group: transactions and batches open inside it
    bool atomic = false;  // group: the outermost of them is a batch, taken back whole
    uint64_t number = 0;
};
std::atomic<uint64_t> gBatchNumbers{0};
thread_local WriteBatch tBatches[2];

WriteBatch* BatchOf(const DB_CONTEXT* ctx) {
    if (ctx == nullptr || ctx->task == nullptr) return nullptr;
    for (WriteBatch& b : tBatches)
        if (b.task == ctx->task && b.dbn == ctx->number) return &b;
    return nullptr;
}

std::mutex gTfsMutex;
TFS_HANDLE gTfsHandle = nullptr;

void ReportTfs(const char* format, int status) {
    char text[256];
    std::snprintf(text, sizeof text, format, d_errorname(status), d_errorstr(status));
    AfxMessageBox(text, MB_OK);
}

}  // namespace

void CRDMAppDatabase::RDMErrHandler(int /*code*/, char* text) { LogRDMError(text); }

void CRDMAppDatabase::LogRDMError(const char* text) { AppendApplicationLog(text ? text : ""); }

std::string CRDMAppDatabase::LastTransactionId() { return tLastTransactionId; }

void CRDMAppDatabase::ResetTransactionCounter() { gTransactionCounter = 0; }

void CRDMAppDatabase::SetLockWaitLimits(int sliceMs, int warnAfterMs) {
    gLockSliceMs = sliceMs;
    gLockWarnMs = warnAfterMs;
}

int16_t CRDMAppDatabase::OpenTask(DB_TASK** task) {
    int st = d_opentask(task);
    if (st == DB_OKAY) {
        d_set_dberr(&CRDMAppDatabase::RDMErrHandler, *task);
        d_set_lockwait(gLockSliceMs, *task);
    }
    return Flag(st);
}

int16_t CRDMAppDatabase::Open(const char* name, const char* mode, DB_CONTEXT* ctx) {
    if (ctx == nullptr || name == nullptr) return 1;
    return Flag(d_open(name, mode, &ldb::SchemaForDatabase(name), ctx->task));
}

int16_t CRDMAppDatabase::CloseDatabaseNumber(int16_t dbn, DB_CONTEXT* ctx) {
    return Flag(d_iclose(dbn, ctx ? ctx->task : nullptr));
}

int16_t CRDMAppDatabase::CloseTask(DB_CONTEXT* ctx) {
    // A batch still open on the task ends with it, uncommitted.
    if (WriteBatch* b = BatchOf(ctx)) *b = WriteBatch{};
    return Flag(d_closetask(ctx ? ctx->task : nullptr));
}

bool CRDMAppDatabase::InBatch(const DB_CONTEXT* ctx) const { return BatchOf(ctx) != nullptr; }

uint64_t CRDMAppDatabase::WholeBatchNumber(const DB_CONTEXT* ctx) const {
    const WriteBatch* b = BatchOf(ctx);
    return b != nullptr && !b->group ? b->number : 0;
}

namespace {
// A transaction or batch begun inside a group: the outermost opens a part of the group's
// transaction, those inside it only count.
int16_t OpenPart(WriteBatch& b, bool atomic) {
    if (b.depth++ > 0) return 0;
    b.atomic = atomic;
    b.failed = false;
    if (d_trmark(b.task, b.dbn) == DB_OKAY) return 0;
    b.depth = 0;
    return 1;
}
// The end of one: the outermost keeps its part, or takes it back when an abort was asked for
// inside it (1 then).
int16_t ClosePart(WriteBatch& b) {
    if (b.depth == 0) return 1;
    if (--b.depth > 0) return 0;
    const bool keep = !b.failed;
    b.failed = false;
    return d_trunmark(keep ? 1 : 0, b.task, b.dbn) == DB_OKAY && keep ? 0 : 1;
}
}  // namespace

int16_t CRDMAppDatabase::BeginTransaction(DB_CONTEXT* ctx) {
    if (WriteBatch* b = BatchOf(ctx)) return b->group ? OpenPart(*b, false) : 0;
    char id[32];
    std::snprintf(id, sizeof id, "txn# %ld", static_cast<long>(++gTransactionCounter));
    tLastTransactionId = id;
    return Flag(d_trbegin(id, ctx ? ctx->task : nullptr, ctx ? ctx->number : 0));
}

int16_t CRDMAppDatabase::EndTransaction(DB_CONTEXT* ctx) {
    if (WriteBatch* b = BatchOf(ctx)) return b->group ? ClosePart(*b) : 0;
    return Flag(d_trend(ctx ? ctx->task : nullptr, ctx ? ctx->number : 0));
}

int16_t CRDMAppDatabase::AbortTransaction(DB_CONTEXT* ctx) {
    // Within a batch the writes before the abort cannot be taken back alone: the whole batch is.
    if (WriteBatch* b = BatchOf(ctx)) {
        b->failed = true;
        // In a group, a transaction's abort takes back its own part at once; inside a batch's part
        // the batch is taken back at its end.
        if (b->group && b->depth == 1 && !b->atomic) ClosePart(*b);
        else if (b->group && b->depth > 1) --b->depth;
        return 0;
    }
    return Flag(d_trabort(ctx ? ctx->task : nullptr, ctx ? ctx->number : 0));
}

namespace {

// Asks the engine again for as long as it answers "busy" (a lock, or the database's one writer
// held by another task): each request blocks for one wait slice. A wait that lasts far too long
// is put in the application log once and then still waited for, so that nothing is lost to a
// busy database.
template <typename Call, typename Describe>
int WaitWhileBusy(Call call, Describe describe) {
    auto start = std::chrono::steady_clock::now();
    bool reported = false;
    int st;
    while ((st = call()) == DB_UNAVAIL) {
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (!reported && waited.count() >= gLockWarnMs) {
            CRDMAppDatabase::LogRDMError(describe(static_cast<long long>(waited.count())).c_str());
            reported = true;
        }
    }
    return st;
}

const char* NameOf(const DB_CONTEXT* ctx) { return ctx ? ctx->name : ""; }

// A write that waits for the writer: the text names the operation and the database. What is the
// operation's name, or what makes it, called only when a wait is reported.
template <typename What, typename Call>
int16_t WaitForWriter(const What& what, const DB_CONTEXT* ctx, Call call) {
    return WaitWhileBusy(call, [&](long long ms) {
               std::string name;
               if constexpr (std::is_invocable_v<What>) name = what();
               else name = what;
               char text[200];
               std::snprintf(text, sizeof text, "%s in %s still waiting for the database writer after %lld ms",
                             name.c_str(), NameOf(ctx), ms);
               return std::string(text);
           }) == DB_OKAY
               ? 0
               : 1;
}

auto NewRecordOf(int rectype) {
    return [rectype] { return "New record of type " + std::to_string(rectype); };
}

}  // namespace

int16_t CRDMAppDatabase::BeginBatch(DB_CONTEXT* ctx, bool common) {
    // Within a group the batch is a part of it, begun outside any transaction of the group.
    if (WriteBatch* b = BatchOf(ctx)) return b->group && b->depth == 0 ? OpenPart(*b, true) : 1;
    return BeginWhole(ctx, common, false);
}

int16_t CRDMAppDatabase::BeginGroup(DB_CONTEXT* ctx, bool common) {
    if (BatchOf(ctx) != nullptr) return 1;
    return BeginWhole(ctx, common, true);
}

int16_t CRDMAppDatabase::EndGroup(DB_CONTEXT* ctx) {
    WriteBatch* b = BatchOf(ctx);
    if (b == nullptr || !b->group) return 1;
    // A part still open (the group is ended from inside a store) stays open with the group.
    if (b->depth > 0) return 2;
    *b = WriteBatch{};
    return EndTransaction(ctx);
}

bool CRDMAppDatabase::InGroup(const DB_CONTEXT* ctx) const {
    const WriteBatch* b = BatchOf(ctx);
    return b != nullptr && b->group;
}

int16_t CRDMAppDatabase::BeginWhole(DB_CONTEXT* ctx, bool common, bool group) {
    if (ctx == nullptr || ctx->task == nullptr) return 1;
    WriteBatch* slot = nullptr;
    for (WriteBatch& b : tBatches)
        if (b.task == nullptr) slot = &b;
    if (slot == nullptr) return 1;
    if (BeginTransaction(ctx) != 0) return 1;
    if ((common ? LockCommonRecordTypes(ctx) : LockIndividualRecordTypes(ctx)) != 0) {
        AbortTransaction(ctx);
        return 1;
    }
    // The batch writes: its reads share the write transaction's snapshot from the start.
    if (WaitForWriter("Write batch", ctx, [&] { return d_trwrite(ctx->task, ctx->number); }) != 0) {
        AbortTransaction(ctx);
        return 1;
    }
    *slot = WriteBatch{ctx->task, ctx->number, false};
    slot->group = group;
    slot->number = ++gBatchNumbers;
    return 0;
}

int16_t CRDMAppDatabase::EndBatch(DB_CONTEXT* ctx) {
    WriteBatch* b = BatchOf(ctx);
    if (b == nullptr) return 1;
    if (b->group) return b->depth == 1 && b->atomic ? ClosePart(*b) : 1;
    const bool failed = b->failed;
    *b = WriteBatch{};
    if (failed) {
        AbortTransaction(ctx);
        return 1;
    }
    return EndTransaction(ctx);
}

int16_t CRDMAppDatabase::LockRecordType(int rectype, int16_t dbn, const char* mode, DB_CONTEXT* ctx) {
    if (BatchOf(ctx) != nullptr) return 0;  // the batch holds every type
    DB_TASK* task = ctx ? ctx->task : nullptr;
    // Most locks are granted at once: the wait, and its clock, begin only where one is not.
    int st = d_reclocknow(rectype, mode, task, dbn);
    if (st != DB_UNAVAIL) return Flag(st);
    st = WaitWhileBusy([&] { return d_reclock(rectype, mode, task, dbn); },
                       [&](long long ms) {
                           char text[160];
                           std::snprintf(text, sizeof text,
                                         "Lock \"%s\" on record type %d of %s still waiting after %lld ms",
                                         mode ? mode : "", rectype, NameOf(ctx), ms);
                           return std::string(text);
                       });
    return Flag(st);
}

uint64_t CRDMAppDatabase::RecordTypeStamp(int rectype, DB_CONTEXT* ctx) {
    uint64_t stamp = 0;
    if (ctx == nullptr || d_rectypestamp(rectype, &stamp, ctx->task, ctx->number) != DB_OKAY) return 0;
    return stamp;
}

int16_t CRDMAppDatabase::RecordTypeWriteMark(int rectype, DbWriteMark* mark, DB_CONTEXT* ctx) {
    if (ctx == nullptr) return 1;
    return Flag(d_rectypemark(rectype, mark, ctx->task, ctx->number));
}

int16_t CRDMAppDatabase::RecordsWrittenBetween(int rectype, const DbWriteMark& from, const DbWriteMark& to,
                                               std::vector<int64_t>* ids, DB_CONTEXT* ctx) {
    if (ctx == nullptr) return 1;
    const int status = d_rectypewritten(rectype, from, to, ids, ctx->task, ctx->number);
    return status == DB_OKAY ? 0 : status == DB_NOTFOUND ? 2 : 1;
}

int16_t CRDMAppDatabase::CurrentRecordId(int16_t dbn, int64_t* id, DB_CONTEXT* ctx) {
    return Flag(d_crid(id, ctx ? ctx->task : nullptr, dbn));
}

int16_t CRDMAppDatabase::ReadRecordById(int rectype, int16_t dbn, int64_t id, void* rec, DB_CONTEXT* ctx) {
    const int status = d_readbyid(rectype, id, rec, ctx ? ctx->task : nullptr, dbn);
    return status == DB_OKAY ? 0 : status == DB_NOTFOUND ? 2 : 1;
}

int16_t CRDMAppDatabase::FreeRecordType(int rectype, int16_t dbn, DB_CONTEXT* ctx) {
    if (BatchOf(ctx) != nullptr) return 0;
    return Flag(d_recfree(rectype, ctx ? ctx->task : nullptr, dbn));
}

int16_t CRDMAppDatabase::ReadMark(const char* name, std::string* value, DB_CONTEXT* ctx) {
    if (ctx == nullptr) return 1;
    const int status = d_markread(name, value, ctx->task, ctx->number);
    return status == DB_OKAY ? 0 : status == DB_NOTFOUND ? 2 : 1;
}

int16_t CRDMAppDatabase::WriteMark(const char* name, const std::string& value, DB_CONTEXT* ctx) {
    if (ctx == nullptr) return 1;
    if (WaitForWriter("Mark", ctx, [&] { return d_trwrite(ctx->task, ctx->number); }) != 0) return 1;
    return d_markwrite(name, value, ctx->task, ctx->number) == DB_OKAY ? 0 : 1;
}

int16_t CRDMAppDatabase::FillNewRecord(int rectype, int16_t dbn, const void* rec, DB_CONTEXT* ctx) {
    return WaitForWriter(NewRecordOf(rectype), ctx,
                         [&] { return d_fillnew(rectype, rec, ctx ? ctx->task : nullptr, dbn); });
}

int16_t CRDMAppDatabase::FillNewUniqueRecord(int rectype, int16_t dbn, const void* rec, DB_CONTEXT* ctx) {
    int status = DB_OKAY;
    const int16_t flag = WaitForWriter(NewRecordOf(rectype), ctx, [&] {
        return status = d_fillnew(rectype, rec, ctx ? ctx->task : nullptr, dbn);
    });
    return status == DB_DUPLICATE ? 2 : flag;
}

int16_t CRDMAppDatabase::WriteRecord(int16_t dbn, const void* rec, DB_CONTEXT* ctx) {
    return WaitForWriter("Record rewrite", ctx, [&] { return d_recwrite(rec, ctx ? ctx->task : nullptr, dbn); });
}

int16_t CRDMAppDatabase::DeleteRecord(int16_t dbn, DB_CONTEXT* ctx) {
    return WaitForWriter("Record delete", ctx, [&] { return d_delete(ctx ? ctx->task : nullptr, dbn); });
}

int16_t CRDMAppDatabase::ReadRecord(int16_t dbn, void* rec, DB_CONTEXT* ctx) {
    return Flag(d_recread(rec, ctx ? ctx->task : nullptr, dbn));
}

int16_t CRDMAppDatabase::FindKey(int16_t dbn, int field, const void* key, DB_CONTEXT* ctx) {
    return Flag(d_keyfind(field, key, ctx ? ctx->task : nullptr, dbn));
}

int16_t CRDMAppDatabase::FindFirstKey(int16_t dbn, int field, DB_CONTEXT* ctx) {
    return Flag(d_keyfrst(field, ctx ? ctx->task : nullptr, dbn));
}

int16_t CRDMAppDatabase::FindLastKey(int16_t dbn, int field, DB_CONTEXT* ctx) {
    return Flag(d_keylast(field, ctx ? ctx->task : nullptr, dbn));
}

int16_t CRDMAppDatabase::FindNextKey(int16_t dbn, int field, DB_CONTEXT* ctx) {
    return Flag(d_keynext(field, ctx ? ctx->task : nullptr, dbn));
}

int16_t CRDMAppDatabase::ReadIfFound(int status, int16_t dbn, void* rec, DB_CONTEXT* ctx) {
    if (status == DB_OKAY) status = d_recread(rec, ctx ? ctx->task : nullptr, dbn);
    return Flag(status);
}

static DB_TASK* TaskOf(DB_CONTEXT* ctx) { return ctx ? ctx->task : nullptr; }

int16_t CRDMAppDatabase::FindKeyAndRead(int16_t dbn, int field, const void* key, void* rec, DB_CONTEXT* ctx) {
    return ReadIfFound(d_keyfind(field, key, TaskOf(ctx), dbn), dbn, rec, ctx);
}

int16_t CRDMAppDatabase::FindFirstKeyAndRead(int16_t dbn, int field, void* rec, DB_CONTEXT* ctx) {
    return ReadIfFound(d_keyfrst(field, TaskOf(ctx), dbn), dbn, rec, ctx);
}

int16_t CRDMAppDatabase::FindLastKeyAndRead(int16_t dbn, int field, void* rec, DB_CONTEXT* ctx) {
    return ReadIfFound(d_keylast(field, TaskOf(ctx), dbn), dbn, rec, ctx);
}

// The seeks read the records from the key on in one statement, with the walk's next ones.
int16_t CRDMAppDatabase::FindKeyOrNextAndRead(int16_t dbn, int field, const void* key, void* rec,
                                              DB_CONTEXT* ctx) {
    int st = d_keyseek(field, key, 0, TaskOf(ctx), dbn);
    if (st == DB_OKAY) st = d_keynext(field, TaskOf(ctx), dbn);
    return ReadIfFound(st, dbn, rec, ctx);
}

int16_t CRDMAppDatabase::FindKeyAfterAndRead(int16_t dbn, int field, const void* key, void* rec,
                                             DB_CONTEXT* ctx) {
    int st = d_keyseek(field, key, 1, TaskOf(ctx), dbn);
    if (st == DB_OKAY) st = d_keynext(field, TaskOf(ctx), dbn);
    return ReadIfFound(st, dbn, rec, ctx);
}

int16_t CRDMAppDatabase::FindKeyOrPrevAndRead(int16_t dbn, int field, const void* key, void* rec,
                                              DB_CONTEXT* ctx) {
    return ReadIfFound(d_keyfindorprev(field, key, TaskOf(ctx), dbn), dbn, rec, ctx);
}

int16_t CRDMAppDatabase::FindKeyBeforeAndRead(int16_t dbn, int field, const void* key, void* rec,
                                              DB_CONTEXT* ctx) {
    int st = d_keyseek(field, key, 0, TaskOf(ctx), dbn);
    if (st == DB_OKAY) st = d_keyprev(field, TaskOf(ctx), dbn);
    return ReadIfFound(st, dbn, rec, ctx);
}

int16_t CRDMAppDatabase::ReadFirstRecord(int rectype, int16_t dbn, void* rec, DB_CONTEXT* ctx) {
    return ReadIfFound(d_recfrst(rectype, TaskOf(ctx), dbn), dbn, rec, ctx);
}

int16_t CRDMAppDatabase::ReadFirstRecordOrNone(int rectype, int16_t dbn, void* rec, DB_CONTEXT* ctx) {
    const int status = d_recfrst(rectype, TaskOf(ctx), dbn);
    return status == DB_NOTFOUND ? 2 : ReadIfFound(status, dbn, rec, ctx);
}

int16_t CRDMAppDatabase::ReadNextRecord(int16_t dbn, void* rec, DB_CONTEXT* ctx) {
    return ReadIfFound(d_recnext(TaskOf(ctx), dbn), dbn, rec, ctx);
}

int16_t CRDMAppDatabase::ReadNextKey(int16_t dbn, int field, void* rec, DB_CONTEXT* ctx) {
    return ReadIfFound(d_keynext(field, TaskOf(ctx), dbn), dbn, rec, ctx);
}

int16_t CRDMAppDatabase::ReadPrevKey(int16_t dbn, int field, void* rec, DB_CONTEXT* ctx) {
    return ReadIfFound(d_keyprev(field, TaskOf(ctx), dbn), dbn, rec, ctx);
}

int16_t CRDMAppDatabase::ReadKeyOrEnd(int16_t dbn, int field, bool first, void* rec, DB_CONTEXT* ctx) {
    const int status = first ? d_keyfrst(field, TaskOf(ctx), dbn) : d_keynext(field, TaskOf(ctx), dbn);
    return status == DB_NOTFOUND ? 2 : ReadIfFound(status, dbn, rec, ctx);
}

int16_t CRDMAppDatabase::FindKeyOrNextOrEnd(int16_t dbn, int field, const void* key, void* rec, DB_CONTEXT* ctx) {
    int st = d_keyseek(field, key, 0, TaskOf(ctx), dbn);
    if (st == DB_OKAY) st = d_keynext(field, TaskOf(ctx), dbn);
    return st == DB_NOTFOUND ? 2 : ReadIfFound(st, dbn, rec, ctx);
}

int16_t CRDMAppDatabase::Initialize(int16_t dbn, DB_CONTEXT* ctx) {
    return WaitForWriter("Emptying the database", ctx, [&] { return d_initialize(ctx ? ctx->task : nullptr, dbn); });
}

int16_t CRDMAppDatabase::InitializeFile(int16_t fileno, int16_t dbn, DB_CONTEXT* ctx) {
    char what[48];
    std::snprintf(what, sizeof what, "Emptying file %d", fileno);
    return WaitForWriter(what, ctx, [&] { return d_initfile(fileno, ctx ? ctx->task : nullptr, dbn); });
}

// All or nothing: when one lock fails, the types already taken are freed again, so that a caller
// that sees the failure holds none of them.
int16_t CRDMAppDatabase::LockList(const int* types, int count, DB_CONTEXT* ctx) {
    for (int i = 0; i < count; ++i) {
        if (LockRecordType(types[i], 0, "w", ctx) == 0) continue;
        for (int j = i - 1; j >= 0; --j) FreeRecordType(types[j], 0, ctx);
        return 1;
    }
    return 0;
}

// Every type is freed even when one release fails; any failure is reported.
int16_t CRDMAppDatabase::FreeList(const int* types, int count, DB_CONTEXT* ctx) {
    int16_t flag = 0;
    for (int i = 0; i < count; ++i) flag |= FreeRecordType(types[i], 0, ctx);
    return flag;
}

int16_t CRDMAppDatabase::LockCommonRecordTypes(DB_CONTEXT* ctx) { return LockList(kCommonLockList, 22, ctx); }
int16_t CRDMAppDatabase::LockIndividualRecordTypes(DB_CONTEXT* ctx) {
    return LockList(kIndividualLockList, 27, ctx);
}
int16_t CRDMAppDatabase::FreeCommonRecordTypes(DB_CONTEXT* ctx) { return FreeList(kCommonLockList, 22, ctx); }
int16_t CRDMAppDatabase::FreeIndividualRecordTypes(DB_CONTEXT* ctx) {
    return FreeList(kIndividualLockList, 27, ctx);
}

int16_t CRDMAppDatabase::InitTFS(const char* root) {
    TFS_PARAMS params{};
    params.port = 21553;
    auto mapped = platform::MapPath(root ? root : "");
    int st = DB_EBADARG;
    if (mapped) {
        std::lock_guard<std::mutex> g(gTfsMutex);
        st = d_tfsinitEx(mapped->c_str(), &params, &gTfsHandle, 0);
    }
    if (st != DB_OKAY) ReportTfs("Error-Initializing TFS (%s - %s ) \n", st);
    return static_cast<int16_t>(st);
}

int16_t CRDMAppDatabase::TermTFS() {
    int st;
    {
        std::lock_guard<std::mutex> g(gTfsMutex);
        st = d_tfsterm(gTfsHandle);
        if (st == DB_OKAY) gTfsHandle = nullptr;
    }
    if (st != DB_OKAY) ReportTfs("Error-Terminating TFS (%s - %s ) \n", st);
    return static_cast<int16_t>(st);
}
