// Records of the database engine: creation, rewrite, deletion, reading, stored-order walks and
// emptying record types.
#include <algorithm>
#include <cstring>

#include "platform/dbengine_internal.h"

using namespace dbengine::detail;

namespace {

// RunWrite steps the statement and clears its bindings before the buffers are used again.
void BindKeys(sqlite3_stmt* stmt, RecStmts& r, const void* rec, int firstParam) {
    const DbRecordDesc& desc = *r.desc;
    r.keyBuffers.resize(desc.keys.size());
    for (size_t i = 0; i < desc.keys.size(); ++i) {
        if (!dbengine::RecordHoldsKey(desc.keys[i], rec)) {
            sqlite3_bind_null(stmt, firstParam + int(i));
            continue;
        }
        std::string& key = r.keyBuffers[i];
        dbengine::EncodeKeyFromRecordInto(desc.keys[i], rec, key);
        sqlite3_bind_blob(stmt, firstParam + int(i), key.data(), int(key.size()), SQLITE_STATIC);
    }
}

OpenDb* CurrentDb(DB_TASK* task, int dbn, int& st, RecStmts*& r) {
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return nullptr;
    if (db->curId == 0) {
        st = Fail(task, DB_ENOCURR);
        return nullptr;
    }
    r = GetRec(db, db->curType, st);
    return r ? db : nullptr;
}

int ClearType(OpenDb* db, int type) {
    int st;
    RecStmts* r = GetRec(db, type, st);
    if (r == nullptr) return st;
    st = RunWrite(db, type, r->clear);
    if (st != DB_OKAY) return st;
    if (db->curType == type) db->curId = 0;
    db->recPos.erase(type);
    for (const DbKeyDesc& k : r->desc->keys) db->keyPos.erase(k.field);
    return DB_OKAY;
}

int StepWalk(OpenDb* db, RecStmts* r, sqlite3_stmt* stmt, int type) {
    int rc = sqlite3_step(stmt);
    int64_t id = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    (void)r;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return SqlFail(db, "walk");
    db->walkType = type;
    if (rc == SQLITE_DONE) {
        db->recPos.erase(type);
        return DB_NOTFOUND;
    }
    db->recPos[type] = id;
    db->curType = type;
    db->curId = id;
    return DB_OKAY;
}

}  // namespace

int d_fillnew(int rectype, const void* rec, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (rec == nullptr) return Fail(task, DB_EBADARG, "record buffer");
    RecStmts* r = GetRec(db, rectype, st);
    if (r == nullptr) return st;
    sqlite3_bind_blob(r->insert, 1, rec, r->desc->size, SQLITE_STATIC);
    BindKeys(r->insert, *r, rec, 2);
    int64_t id = 0;
    st = RunWrite(db, rectype, r->insert, &id);
    if (st == DB_OKAY) {
        db->curType = rectype;
        db->curId = id;
    }
    return st;
}

int d_recwrite(const void* rec, DB_TASK* task, int dbn) {
    int st;
    RecStmts* r = nullptr;
    OpenDb* db = CurrentDb(task, dbn, st, r);
    if (db == nullptr) return st;
    if (rec == nullptr) return Fail(task, DB_EBADARG, "record buffer");
    sqlite3_bind_blob(r->update, 1, rec, r->desc->size, SQLITE_STATIC);
    BindKeys(r->update, *r, rec, 2);
    sqlite3_bind_int64(r->update, int(r->desc->keys.size()) + 2, db->curId);
    st = RunWrite(db, r->desc->type, r->update);
    if (st == DB_OKAY && sqlite3_changes(db->conn) == 0) {
        db->curId = 0;
        return Fail(task, DB_ENOCURR, "current record is gone");
    }
    return st;
}

int d_delete(DB_TASK* task, int dbn) {
    int st;
    RecStmts* r = nullptr;
    OpenDb* db = CurrentDb(task, dbn, st, r);
    if (db == nullptr) return st;
    sqlite3_bind_int64(r->remove, 1, db->curId);
    st = RunWrite(db, r->desc->type, r->remove);
    if (st == DB_OKAY) {
        bool gone = sqlite3_changes(db->conn) > 0;
        db->curId = 0;
        if (!gone) return Fail(task, DB_ENOCURR, "current record is gone");
    }
    return st;
}

int d_recread(void* rec, DB_TASK* task, int dbn) {
    int st;
    RecStmts* r = nullptr;
    OpenDb* db = CurrentDb(task, dbn, st, r);
    if (db == nullptr) return st;
    if (rec == nullptr) return Fail(task, DB_EBADARG, "record buffer");
    const OpenDb::Fetched& f = db->fetched;
    if (f.id != 0 && f.id == db->curId && f.type == db->curType && f.stamp == TypeStamp(db, f.type)) {
        std::memset(rec, 0, static_cast<size_t>(r->desc->size));
        std::memcpy(rec, f.data.data(), std::min(f.data.size(), static_cast<size_t>(r->desc->size)));
        return DB_OKAY;
    }
    sqlite3_bind_int64(r->read, 1, db->curId);
    int rc = sqlite3_step(r->read);
    if (rc == SQLITE_ROW) {
        int n = sqlite3_column_bytes(r->read, 0);
        std::memset(rec, 0, static_cast<size_t>(r->desc->size));
        std::memcpy(rec, sqlite3_column_blob(r->read, 0), static_cast<size_t>(std::min(n, r->desc->size)));
    }
    sqlite3_reset(r->read);
    if (rc == SQLITE_ROW) return DB_OKAY;
    if (rc == SQLITE_DONE) return Fail(task, DB_ENOCURR, "current record is gone");
    return SqlFail(db, "read");
}

int d_recfrst(int rectype, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    RecStmts* r = GetRec(db, rectype, st);
    if (r == nullptr) return st;
    return StepWalk(db, r, r->first, rectype);
}

int d_recnext(DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (db->walkType == 0) return Fail(task, DB_ENOCURR, "no record walk");
    int type = db->walkType;
    RecStmts* r = GetRec(db, type, st);
    if (r == nullptr) return st;
    auto it = db->recPos.find(type);
    if (it == db->recPos.end()) return StepWalk(db, r, r->first, type);
    sqlite3_bind_int64(r->next, 1, it->second);
    return StepWalk(db, r, r->next, type);
}

int d_initialize(DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (db->inTrans) {
        for (const DbRecordDesc& rec : db->schema->records)
            if ((st = ClearType(db, rec.type)) != DB_OKAY) return st;
        return DB_OKAY;
    }
    // All or nothing, without touching the task's locks as a transaction's end would.
    if ((st = BeginSql(db)) != DB_OKAY) return st;
    for (const DbRecordDesc& rec : db->schema->records)
        if ((st = ClearType(db, rec.type)) != DB_OKAY) break;
    int end = FinishSql(db, st == DB_OKAY);
    return st != DB_OKAY ? st : end;
}

int d_initfile(int fileno, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    for (const DbFileDesc& f : db->schema->files)
        if (f.number == fileno) return ClearType(db, f.recordType);
    return Fail(task, DB_EBADFILE, "file " + std::to_string(fileno));
}
