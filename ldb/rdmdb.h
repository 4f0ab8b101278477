// The local database object: one per process, shared by every thread. Each thread reaches the
// engine through its own context records (one per database), so that threads are separated by
// their engine tasks and coordinated only by record-type locks and transactions.
#pragma once

#include <cstdint>

#include "ldb/razevurodb.h"
#include "ldb/rdmappdatabase.h"
#include "ldb/records.h"

// Database indexes.
inline constexpr int16_t LDB_COMMON = -1;
inline constexpr int16_t LDB_OWN = -2;  // a caller's own database with its own context

// Result codes of the database object's operations.
inline constexpr int LDB_OK = 0;
inline constexpr int LDB_ABSENT = -2;      // absent, or the engine failed to read or store it
inline constexpr int LDB_LOCKFAIL = -3;    // a read or write lock could not be taken
inline constexpr int LDB_STOREFAIL = -4;   // a record could not be stored
inline constexpr int LDB_EXISTS = -5;      // an add found the key already present
inline constexpr int LDB_BADINDEX = -44;   // a database index other than -1, 0 or 1

class CRDMDB : public CRazeVuroDB {
public:
    explicit CRDMDB(void* app = nullptr);
    ~CRDMDB() override = default;

    // The calling thread's context of the database index (-1 common, 0/1 individual; -2 a
    // spare context for a caller's own database).
    DB_CONTEXT* GetDBContext(int16_t index);

    int OpenDatabase(const char* path1, const char* path2, int dbn, const char* name, const char* mode,
                     const char* taskName, const char* path3, int16_t index, DB_CONTEXT* ctx = nullptr) override;
    int CloseDatabase(int16_t index, DB_CONTEXT* ctx = nullptr) override;
    int16_t BeginTransaction(int16_t index) override;
    int16_t AbortTransaction(int16_t index) override;
    int16_t EndTransaction(int16_t index) override;
    int16_t InitTFS(const char* root) override;
    int16_t TermTFS() override;
    int LDBRecLock(int rectype, const char* mode, int16_t index) override;
    int LDBRecFree(int rectype, int16_t index) override;

    CRDMAppDatabase& AppDatabase() { return m_AppDb; }


protected:
    // The shared read and write patterns that the record families build on. Each returns the
    // result codes above.
    // Read lock "r", exact find, read, free.
    int ReadByKey(int16_t index, int rectype, int field, const void* key, void* rec);
    // Begins a transaction and takes the write lock; null (transaction aborted) when refused.
    DB_CONTEXT* BeginWriteLocked(int16_t index, int rectype);
    // Transaction, lock "w", find by key: -5 when present, else create; commit.
    int AddUnique(int16_t index, int rectype, int field, const void* key, const void* rec, int storeFail);
    // Transaction, lock "w", find by key: rewrite when present, else create; commit.
    int WriteByKey(int16_t index, int rectype, int field, const void* key, const void* rec, int storeFail);

    CRDMAppDatabase m_AppDb;
    void* m_pApp;

};
