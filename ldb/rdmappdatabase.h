// The thin layer between the database object and the database engine: every engine status is
// reduced to a 16-bit flag (0 success, 1 anything else), lock requests are asked again until
// granted, transactions are labelled "txn# n", and engine errors go to the application log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbengine.h"

// One thread's handle on one database: its engine task, the name it was opened under and the
// database number within the task (always 0).
struct DB_CONTEXT {
    DB_TASK* task = nullptr;
    char name[16] = {};
    int16_t number = 0;
};

class CRDMAppDatabase {
public:
    CRDMAppDatabase() = default;
    virtual ~CRDMAppDatabase() = default;
    CRDMAppDatabase(const CRDMAppDatabase&) = delete;
    CRDMAppDatabase& operator=(const CRDMAppDatabase&) = delete;

    // The engine's error callback: one application-log entry with the engine's text.
    static void RDMErrHandler(int code, char* text);
    static void LogRDMError(const char* text);

    int16_t OpenTask(DB_TASK** task);
    int16_t Open(const char* name, const char* mode, DB_CONTEXT* ctx);
    int16_t CloseDatabaseNumber(int16_t dbn, DB_CONTEXT* ctx);
    int16_t CloseTask(DB_CONTEXT* ctx);

    int16_t BeginTransaction(DB_CONTEXT* ctx);
    int16_t EndTransaction(DB_CONTEXT* ctx);
    int16_t AbortTransaction(DB_CONTEXT* ctx);

    // A write batch of the calling thread on the context's database: one transaction with every
    // record type of the database (common: true, the 22 common types; else the 27 individual
    // ones) write-locked. Until EndBatch, the transactions, locks and releases asked for on that
    // context join it; an abort asked for marks the batch failed. 0 when begun.
    int16_t BeginBatch(DB_CONTEXT* ctx, bool common);
    // Ends the batch: commits it, or rolls all of it back when an abort was asked for in it. 0
    // when committed.
    int16_t EndBatch(DB_CONTEXT* ctx);
    bool InBatch(const DB_CONTEXT* ctx) const;
    // A number of the calling thread's open write batch on ctx's database, never given to another
    // batch; 0 outside a batch and in a commit group (whose parts can be taken back alone). A
    // batch holds every record type's lock and the writer from its start to its end.
    uint64_t WholeBatchNumber(const DB_CONTEXT* ctx) const;
    // A commit group of the calling thread on the context's database: the record types locked as
    // for a batch, and one SQL transaction that the writers called until EndGroup join, each
    // transaction (or batch) of theirs a part of it that keeps or takes back its own writes as it
    // would alone; only their durability waits for the group's end. 0 when begun.
    int16_t BeginGroup(DB_CONTEXT* ctx, bool common);
    // Commits the group: 0 when committed; 2, the group left open, while a part is open in it
    // (asked from inside a store); 1 when none was open or the commit failed.
    int16_t EndGroup(DB_CONTEXT* ctx);
    bool InGroup(const DB_CONTEXT* ctx) const;

    // The stamp of the record type's committed records (d_rectypestamp): 0 while a write of it is
    // open, a lock of it exclusive or the stamp unknown.
    uint64_t RecordTypeStamp(int rectype, DB_CONTEXT* ctx);
    // Where the record type's list of written records stands (d_rectypemark), and the ids written
    // between two marks: 0 done, 2 when the list no longer reaches back, 1 an engine error.
    int16_t RecordTypeWriteMark(int rectype, DbWriteMark* mark, DB_CONTEXT* ctx);
    int16_t RecordsWrittenBetween(int rectype, const DbWriteMark& from, const DbWriteMark& to,
                                  std::vector<int64_t>* ids, DB_CONTEXT* ctx);
    // The current record's id; the record of that id read and made current (2 when it is gone).
    int16_t CurrentRecordId(int16_t dbn, int64_t* id, DB_CONTEXT* ctx);
    int16_t ReadRecordById(int rectype, int16_t dbn, int64_t id, void* rec, DB_CONTEXT* ctx);
    // Waits until the lock is granted (an engine error ends the wait). Types held together are
    // taken in ascending order, and within a transaction before its first write.
    int16_t LockRecordType(int rectype, int16_t dbn, const char* mode, DB_CONTEXT* ctx);
    int16_t FreeRecordType(int rectype, int16_t dbn, DB_CONTEXT* ctx);

    // A mark of the database's own (d_markread): 0 read, 2 none, 1 an engine error.
    int16_t ReadMark(const char* name, std::string* value, DB_CONTEXT* ctx);
    // The mark written inside the context's open transaction, committed or taken back with it
    // (its writer taken first, waiting as a write does). 0 when written.
    int16_t WriteMark(const char* name, const std::string& value, DB_CONTEXT* ctx);

    // The writes wait, as a lock does, while another task holds the database's writer.
    int16_t FillNewRecord(int rectype, int16_t dbn, const void* rec, DB_CONTEXT* ctx);
    // The same, but 2 when a unique key of the record already holds its value: nothing is
    // written and the current record stays, so the caller finds the stored one only then.
    int16_t FillNewUniqueRecord(int rectype, int16_t dbn, const void* rec, DB_CONTEXT* ctx);
    int16_t WriteRecord(int16_t dbn, const void* rec, DB_CONTEXT* ctx);
    int16_t DeleteRecord(int16_t dbn, DB_CONTEXT* ctx);
    int16_t ReadRecord(int16_t dbn, void* rec, DB_CONTEXT* ctx);

    int16_t FindKey(int16_t dbn, int field, const void* key, DB_CONTEXT* ctx);
    int16_t FindFirstKey(int16_t dbn, int field, DB_CONTEXT* ctx);
    int16_t FindLastKey(int16_t dbn, int field, DB_CONTEXT* ctx);
    int16_t FindNextKey(int16_t dbn, int field, DB_CONTEXT* ctx);
    int16_t FindKeyAndRead(int16_t dbn, int field, const void* key, void* rec, DB_CONTEXT* ctx);
    int16_t FindFirstKeyAndRead(int16_t dbn, int field, void* rec, DB_CONTEXT* ctx);
    int16_t FindLastKeyAndRead(int16_t dbn, int field, void* rec, DB_CONTEXT* ctx);
    int16_t FindKeyOrNextAndRead(int16_t dbn, int field, const void* key, void* rec, DB_CONTEXT* ctx);
    int16_t FindKeyAfterAndRead(int16_t dbn, int field, const void* key, void* rec, DB_CONTEXT* ctx);
    int16_t FindKeyOrPrevAndRead(int16_t dbn, int field, const void* key, void* rec, DB_CONTEXT* ctx);
    int16_t FindKeyBeforeAndRead(int16_t dbn, int field, const void* key, void* rec, DB_CONTEXT* ctx);
    int16_t ReadFirstRecord(int rectype, int16_t dbn, void* rec, DB_CONTEXT* ctx);
    // The same, but 2 when the record type holds no record, so a failed read is not taken for none.
    int16_t ReadFirstRecordOrNone(int rectype, int16_t dbn, void* rec, DB_CONTEXT* ctx);
    int16_t ReadNextRecord(int16_t dbn, void* rec, DB_CONTEXT* ctx);
    int16_t ReadNextKey(int16_t dbn, int field, void* rec, DB_CONTEXT* ctx);
    int16_t ReadPrevKey(int16_t dbn, int field, void* rec, DB_CONTEXT* ctx);
    // A step of a key's walk that tells its end from a failed read: 0 the next record (the first
    // when first), 2 past the last one, 1 a failure.
    int16_t ReadKeyOrEnd(int16_t dbn, int field, bool first, void* rec, DB_CONTEXT* ctx);
    // FindKeyOrNextAndRead that answers 2 where no key follows (ReadKeyOrEnd's end).
    int16_t FindKeyOrNextOrEnd(int16_t dbn, int field, const void* key, void* rec, DB_CONTEXT* ctx);

    int16_t Initialize(int16_t dbn, DB_CONTEXT* ctx);
    int16_t InitializeFile(int16_t fileno, int16_t dbn, DB_CONTEXT* ctx);

    // The whole-database lists: 22 common and 27 individual record types, mode "w". A lock
    // that fails frees the types already taken and the result is 1; a release that fails makes
    // the result 1 after every type was released.
    int16_t LockCommonRecordTypes(DB_CONTEXT* ctx);
    int16_t LockIndividualRecordTypes(DB_CONTEXT* ctx);
    int16_t FreeCommonRecordTypes(DB_CONTEXT* ctx);
    int16_t FreeIndividualRecordTypes(DB_CONTEXT* ctx);

    // The file server: sets and releases the database root (a Windows path such as
    // "E:\RIZIDOZA-KWL\", mapped onto the data folder). Results are the engine status.
    int16_t InitTFS(const char* root);
    int16_t TermTFS();

    // Each database operation names itself here; nothing is done with the name.
    void TraceCall(const char* /*name*/) {}

    // The id given to the calling thread's last transaction ("txn# n"), and a fresh start of
    // the count as at process start (tests).
    static std::string LastTransactionId();
    static void ResetTransactionCounter();
    // How long one engine wait for a lock or for the database's writer lasts, and after how long
    // a still-waiting request is written to the application log (tests shorten both).
    static void SetLockWaitLimits(int sliceMs, int warnAfterMs);

private:
    static int16_t Flag(int status) { return status == DB_OKAY ? 0 : 1; }
    // The flag of a positioning call, or of the read that follows it when it succeeded.
    static int16_t ReadIfFound(int status, int16_t dbn, void* rec, DB_CONTEXT* ctx);
    int16_t LockList(const int* types, int count, DB_CONTEXT* ctx);
    int16_t FreeList(const int* types, int count, DB_CONTEXT* ctx);
    // A batch, or a group, begun: its transaction, every record type locked, the writer taken.
    int16_t BeginWhole(DB_CONTEXT* ctx, bool common, bool group);
};

// The record-type lists that the whole-database operations lock and release, in that order
// (ascending record type).
extern const int kCommonLockList[22];
extern const int kIndividualLockList[27];
