// Record-type locks of the database engine: shared ("r") and exclusive ("w", "x") locks that
// the tasks of the process hold on a database's record types. A request that cannot be granted
// waits on a condition variable (never polling) for at most the task's lock wait and then
// answers DB_UNAVAIL, so that the caller decides whether to ask again.
#include <chrono>
#include <cstring>

#include "platform/dbengine_internal.h"

namespace dbengine::detail {
namespace {

bool IsExclusive(char mode) { return mode == 'w' || mode == 'x'; }

bool Grantable(const SharedDb::LockState& ls, const OpenDb* db, char mode) {
    auto mine = ls.holders.find(db);
    bool held = mine != ls.holders.end();
    if (held && (IsExclusive(mine->second) || !IsExclusive(mode))) return true;
    for (const auto& [owner, m] : ls.holders) {
        if (owner == db) continue;
        if (IsExclusive(mode) || IsExclusive(m)) return false;
    }
    // Waiting writers go first, so that a stream of readers cannot starve them.
    if (!IsExclusive(mode) && !held && ls.exclusiveWaiters > 0) return false;
    return true;
}

void Grant(SharedDb::LockState& ls, const OpenDb* db, char mode) {
    auto it = ls.holders.find(db);
    if (it == ls.holders.end())
        ls.holders[db] = mode;
    else if (IsExclusive(mode))
        it->second = mode;
}

}  // namespace

int LockType(OpenDb* db, int rectype, char mode) {
    if (FindRecord(db->schema, rectype) == nullptr)
        return Fail(db->task, DB_EBADREC, "record type " + std::to_string(rectype));
    SharedDb& s = *db->shared;
    std::unique_lock<std::mutex> lk(s.m);
    SharedDb::LockState& ls = s.locks[rectype];
    if (Grantable(ls, db, mode)) {
        Grant(ls, db, mode);
        return DB_OKAY;
    }
    bool exclusive = IsExclusive(mode);
    if (exclusive) ++ls.exclusiveWaiters;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(db->task->lockWaitMs);
    bool granted = s.cv.wait_until(lk, deadline, [&] { return Grantable(ls, db, mode); });
    if (exclusive) --ls.exclusiveWaiters;
    if (granted) Grant(ls, db, mode);
    if (exclusive) {
        lk.unlock();
        s.cv.notify_all();  // readers held back by this writer may go on
    }
    return granted ? DB_OKAY : DB_UNAVAIL;
}

int FreeType(OpenDb* db, int rectype) {
    if (FindRecord(db->schema, rectype) == nullptr)
        return Fail(db->task, DB_EBADREC, "record type " + std::to_string(rectype));
    SharedDb& s = *db->shared;
    {
        std::lock_guard<std::mutex> g(s.m);
        auto lt = s.locks.find(rectype);
        if (lt == s.locks.end()) return DB_OKAY;
        auto it = lt->second.holders.find(db);
        if (it == lt->second.holders.end()) return DB_OKAY;
        // An exclusive lock guards the transaction's writes until it ends.
        if (db->inTrans && IsExclusive(it->second)) {
            db->deferredFree.push_back(rectype);
            return DB_OKAY;
        }
        lt->second.holders.erase(it);
    }
    s.cv.notify_all();
    return DB_OKAY;
}

void ReleaseAllLocks(OpenDb* db) {
    SharedDb& s = *db->shared;
    {
        std::lock_guard<std::mutex> g(s.m);
        for (auto& [type, ls] : s.locks) ls.holders.erase(db);
    }
    s.cv.notify_all();
}

}  // namespace dbengine::detail

using namespace dbengine::detail;

int d_reclock(int rectype, const char* lockmode, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (lockmode == nullptr || std::strlen(lockmode) != 1 || std::strchr("rwx", lockmode[0]) == nullptr)
        return Fail(task, DB_EBADMODE, lockmode ? lockmode : "(null)");
    return LockType(db, rectype, lockmode[0]);
}

int d_recfree(int rectype, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    return FreeType(db, rectype);
}
