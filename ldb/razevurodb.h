// The database object's abstract interface. The operations of the record families are added
// here, in the interface's order, as their families are built.
#pragma once

#include <cstdint>

struct DB_CONTEXT;

class CRazeVuroDB {
public:
    virtual ~CRazeVuroDB() = default;

    virtual int OpenDatabase(const char* path1, const char* path2, int dbn, const char* name, const char* mode,
                             const char* taskName, const char* path3, int16_t index, DB_CONTEXT* ctx = nullptr) = 0;
    virtual int CloseDatabase(int16_t index, DB_CONTEXT* ctx = nullptr) = 0;
    virtual int16_t BeginTransaction(int16_t index) = 0;
    virtual int16_t AbortTransaction(int16_t index) = 0;
    virtual int16_t EndTransaction(int16_t index) = 0;
    virtual int16_t InitTFS(const char* root) = 0;
    virtual int16_t TermTFS() = 0;
    virtual int LDBRecLock(int rectype, const char* mode, int16_t index) = 0;
    virtual int LDBRecFree(int rectype, int16_t index) = 0;

};
