// A record-type read lock ("r") of one thread's context, freed on every path out of the scope.
#pragma once

#include "ldb/rdmappdatabase.h"

class CReadLock {
public:
    // take false: the caller already holds the lock; nothing is taken or freed here.
    CReadLock(CRDMAppDatabase& db, DB_CONTEXT* ctx, int rectype, bool take = true)
        : m_db(db), m_ctx(ctx), m_type(rectype), m_held(false), m_ok(true) {
        if (take) {
            m_ok = m_db.LockRecordType(rectype, ctx->number, "r", ctx) == 0;
            m_held = m_ok;
        }
    }
    ~CReadLock() {
        if (m_held) m_db.FreeRecordType(m_type, m_ctx->number, m_ctx);
    }
    CReadLock(const CReadLock&) = delete;
    CReadLock& operator=(const CReadLock&) = delete;

    bool Granted() const { return m_ok; }

private:
    CRDMAppDatabase& m_db;
    DB_CONTEXT* m_ctx;
    int m_type;
    bool m_held;
    bool m_ok;
};
