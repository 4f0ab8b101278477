// Record-type locks of the database engine: shared ("r") and exclusive ("w", "x") locks that
// the tasks of the process hold on a database's record types. A request that cannot be granted
// waits on a condition variable (never polling) for at most the task's lock wait and then
// answers DB_UNAVAIL, so that the caller decides whether to ask again.
//
// Callers ask again without limit, so the lock order is what keeps them free of deadlocks: the
// record types a task holds together are taken in ascending order, and the writer slot after
// them (a transaction takes no lock after its first write); across databases, a thread that
// holds a lock in a database of a higher rank takes none in one of a lower rank (the schema's
// lockRank). Debug builds assert all three.
#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dbengine_internal.h"

namespace dbengine::detail {
namespace {

bool IsExclusive(char mode) { return mode == 'w' || mode == 'x'; }

bool Grantable(const SharedDb::LockState& ls, const OpenDb* db, char mode) {
    const char* mine = ls.ModeOf(db);
    const bool held = mine != nullptr;
    if (held && (IsExclusive(*mine) || !IsExclusive(mode))) return true;
    for (const auto& [owner, m] : ls.holders) {
        if (owner == db) continue;
        if (IsExclusive(mode) || IsExclusive(m)) return false;
    }
    // Waiting writers go first, so that a stream of readers cannot starve them.
    if (!IsExclusive(mode) && !held && ls.exclusiveWaiters > 0) return false;
    return true;
}

// The mode db holds on a type (0: none). Called under the shared mutex.
char HeldMode(SharedDb& s, const OpenDb* db, int rectype) {
    auto lt = s.locks.find(rectype);
    if (lt == s.locks.end()) return 0;
    const char* held = lt->second.ModeOf(db);
    return held == nullptr ? 0 : *held;
}

void Grant(SharedDb::LockState& ls, OpenDb* db, int rectype, char mode) {
    char* held = ls.ModeOf(db);
    const char before = held == nullptr ? 0 : *held;
    char after = before;
    if (before == 0) {
        ls.holders.emplace_back(db, mode);
        after = mode;
    } else if (IsExclusive(mode)) {
        *held = after = mode;
    }
    if (db->inTrans && before != after) db->transPrior.emplace(rectype, before);
}

// True when a request keeps the lock order. Called under the shared mutex.
[[maybe_unused]] bool KeepsLockOrder(SharedDb& s, const OpenDb* db, int rectype, char mode) {
    const char held = HeldMode(s, db, rectype);
    if (held != 0 && (IsExclusive(held) || !IsExclusive(mode))) return true;  // nothing new is taken
    if (db->sqlOpen) return false;                                            // after the first write
    for (const auto& [type, ls] : s.locks)
        if (type > rectype && ls.ModeOf(db) != nullptr) return false;       // below a held type
    return true;
}

#ifndef NDEBUG
// The databases this thread has taken locks in: a holder is named by its address only, never
// followed, so a database closed on another thread leaves no dangling access here.
struct Touched {
    std::weak_ptr<SharedDb> shared;
    const OpenDb* holder;
    int rank;
};
thread_local std::vector<Touched> tTouched;

bool HoldsAny(SharedDb& s, const OpenDb* holder) {
    std::lock_guard<std::mutex> g(s.m);
    for (const auto& [type, ls] : s.locks)
        if (ls.ModeOf(holder) != nullptr) return true;
    return false;
}

// True when this thread holds no lock in a database of a higher rank than db's. Called before
// db's own mutex is taken.
bool KeepsDatabaseOrder(OpenDb* db) {
    const int rank = db->schema->lockRank;
    bool ok = true;
    bool known = false;
    for (auto it = tTouched.begin(); it != tTouched.end();) {
        if (it->holder == db) {
            known = true;
            ++it;
            continue;
        }
        std::shared_ptr<SharedDb> other = it->shared.lock();
        if (!other || !HoldsAny(*other, it->holder)) {
            it = tTouched.erase(it);
            continue;
        }
        if (it->rank > rank) ok = false;
        ++it;
    }
    if (!known) tTouched.push_back({db->shared, db, rank});
    return ok;
}
#endif

}  // namespace

int LockType(OpenDb* db, int rectype, char mode, bool wait) {
    if (FindRecord(db->schema, rectype) == nullptr)
        return Fail(db->task, DB_EBADREC, "record type " + std::to_string(rectype));
    assert(KeepsDatabaseOrder(db) && "a thread locks databases in ascending lock rank (individual before common)");
    SharedDb& s = *db->shared;
    std::unique_lock<std::mutex> lk(s.m);
    assert(KeepsLockOrder(s, db, rectype, mode) &&
           "record types are locked in ascending order, and before a transaction's first write");
    SharedDb::LockState& ls = s.locks[rectype];
    if (Grantable(ls, db, mode)) {
        Grant(ls, db, rectype, mode);
        return DB_OKAY;
    }
    if (!wait) return DB_UNAVAIL;
    bool exclusive = IsExclusive(mode);
    if (exclusive) ++ls.exclusiveWaiters;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(db->task->lockWaitMs);
    bool granted = s.cv.wait_until(lk, deadline, [&] { return Grantable(ls, db, mode); });
    if (exclusive) --ls.exclusiveWaiters;
    if (granted) Grant(ls, db, rectype, mode);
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
        const char* held = lt->second.ModeOf(db);
        if (held == nullptr) return DB_OKAY;
        // An exclusive lock guards the transaction's writes until it ends.
        if (db->inTrans && IsExclusive(*held)) {
            db->deferredFree.push_back(rectype);
            return DB_OKAY;
        }
        lt->second.Drop(db);
    }
    s.cv.notify_all();
    return DB_OKAY;
}

void ReleaseAllLocks(OpenDb* db) {
    SharedDb& s = *db->shared;
    {
        std::lock_guard<std::mutex> g(s.m);
        for (auto& [type, ls] : s.locks) ls.Drop(db);
    }
    db->transPrior.clear();
    db->deferredFree.clear();
    s.cv.notify_all();
}

void ReleaseTransactionLocks(OpenDb* db) {
    SharedDb& s = *db->shared;
    {
        std::lock_guard<std::mutex> g(s.m);
        auto drop = [&](int type) {
            auto lt = s.locks.find(type);
            if (lt != s.locks.end()) lt->second.Drop(db);
        };
        for (int type : db->deferredFree) drop(type);
        for (const auto& [type, prior] : db->transPrior) {
            if (std::find(db->deferredFree.begin(), db->deferredFree.end(), type) != db->deferredFree.end())
                continue;
            if (prior == 0) {
                drop(type);
            } else {
                auto lt = s.locks.find(type);
                char* held = lt != s.locks.end() ? lt->second.ModeOf(db) : nullptr;
                if (held != nullptr) *held = prior;
            }
        }
    }
    db->transPrior.clear();
    db->deferredFree.clear();
    s.cv.notify_all();
}

}  // namespace dbengine::detail

using namespace dbengine::detail;

namespace {

int RecLock(int rectype, const char* lockmode, DB_TASK* task, int dbn, bool wait) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (lockmode == nullptr || std::strlen(lockmode) != 1 || std::strchr("rwx", lockmode[0]) == nullptr)
        return Fail(task, DB_EBADMODE, lockmode ? lockmode : "(null)");
    return LockType(db, rectype, lockmode[0], wait);
}

}  // namespace

int d_reclock(int rectype, const char* lockmode, DB_TASK* task, int dbn) {
    return RecLock(rectype, lockmode, task, dbn, true);
}

int d_reclocknow(int rectype, const char* lockmode, DB_TASK* task, int dbn) {
    return RecLock(rectype, lockmode, task, dbn, false);
}

int d_recfree(int rectype, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    return FreeType(db, rectype);
}
