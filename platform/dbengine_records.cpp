// Records of the database engine: creation, rewrite, deletion, reading, stored-order walks and
// emptying record types.
#include <algorithm>
#include <cstring>

#include "platform/dbengine_internal.h"

using namespace dbengine::detail;

namespace {

// RunWrite steps the statement and clears its bindings before the buffers are used again.
void BindKeys(sqlite3_stmt* stmt, RecStmts& r, const void* rec, int firstParam) {
    // Key i goes to parameter firstParam + i. Callers pass 2 where only the record data comes
    // first, and 3 for the insert that binds id and data before the keys.
    const DbRecordDesc& desc = *r.desc;
    // The buffers are sized once before the loop, because the binds below keep pointers into these
    // strings and a later resize could move them.
    r.keyBuffers.resize(desc.keys.size());
    for (size_t i = 0; i < desc.keys.size(); ++i) {
        // A key the record does not hold is stored as NULL. A unique index in SQLite accepts many
        // NULLs, so such records never collide with each other.
        if (!dbengine::RecordHoldsKey(desc.keys[i], rec)) {
            sqlite3_bind_null(stmt, firstParam + int(i));
            continue;
        }
        std::string& key = r.keyBuffers[i];
        dbengine::EncodeKeyFromRecordInto(desc.keys[i], rec, key);
        // SQLITE_STATIC makes SQLite use the buffer in place, so the key must stay unchanged until
        // the statement has been stepped.
        sqlite3_bind_blob(stmt, firstParam + int(i), key.data(), int(key.size()), SQLITE_STATIC);
    }
}

// Gives the database and, through r, the statements of the current record's type. On failure it
// returns null and st holds the status to hand back, so callers test only the pointer.
OpenDb* CurrentDb(DB_TASK* task, int dbn, int& st, RecStmts*& r) {
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return nullptr;
    // An id of 0 stands for no current record; the functions below reset curId to 0 when that
    // record disappears.
    if (db->curId == 0) {
        st = Fail(task, DB_ENOCURR);
        return nullptr;
    }
    r = GetRec(db, db->curType, st);
    return r ? db : nullptr;
}

// The task's database and the type's statements, for a call that is given a record buffer.
OpenDb* RecordDb(DB_TASK* task, int dbn, int rectype, const void* rec, int& st, RecStmts*& r) {
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return nullptr;
    if (rec == nullptr) {
        st = Fail(task, DB_EBADARG, "record buffer");
        return nullptr;
    }
    r = GetRec(db, rectype, st);
    return r ? db : nullptr;
}

// A write of an open part: what undoes it goes on the part's list.
bool InPart(const OpenDb* db) { return !db->parts.empty(); }

// Deletes all records of a type and forgets what pointed at them. Inside a part the rows are
// copied first, so that UndoWrites can insert them again under their old ids.
int ClearType(OpenDb* db, int type) {
    int st;
    RecStmts* r = GetRec(db, type, st);
    if (r == nullptr) return st;
    // Collected apart from the undo list and added only after the delete succeeded, so a failed
    // clear leaves no entries for records that are still stored.
    std::vector<OpenDb::Undo> cleared;
    if (InPart(db)) {
        // Rare: a part that empties a type keeps every record of it.
        sqlite3_stmt* all = nullptr;
        if (sqlite3_prepare_v2(db->conn, ("SELECT id, data FROM " + TableName(type)).c_str(), -1, &all,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(all);
            return SqlFail(db, "clear");
        }
        int rc;
        while ((rc = sqlite3_step(all)) == SQLITE_ROW)
            cleared.push_back({OpenDb::Undo::Deleted, type, sqlite3_column_int64(all, 0),
                               std::string(static_cast<const char*>(sqlite3_column_blob(all, 1)),
                                           static_cast<size_t>(sqlite3_column_bytes(all, 1)))});
        sqlite3_finalize(all);
        // Any other end of the loop means the copy is incomplete; clearing now would lose records
        // that the part could not bring back.
        if (rc != SQLITE_DONE) return SqlFail(db, "clear");
    }
    st = RunWrite(db, type, r->clear, 0);
    if (st != DB_OKAY) return st;
    for (OpenDb::Undo& u : cleared) db->undo.push_back(std::move(u));
    // Only a current record of this type is dropped; one of another type stays current.
    if (db->curType == type) db->curId = 0;
    db->recPos.erase(type);
    // Key positions are filed by field number, so each key of the type is erased separately.
    for (const DbKeyDesc& k : r->desc->keys) db->keyPos.erase(k.field);
    return DB_OKAY;
}

// Runs a walk statement the caller has already bound and makes the record found the current one.
// With ids 3 and 7, the first step gives 3, the next binds 3 and gives 7, and the one after binds
// 7 and ends with DB_NOTFOUND.
int StepWalk(OpenDb* db, RecStmts* r, sqlite3_stmt* stmt, int type) {
    int rc = sqlite3_step(stmt);
    int64_t id = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    // The id is taken out above, since column values are no longer valid after a reset. Resetting
    // before any return leaves the statement ready for its next use.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    (void)r;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return SqlFail(db, "walk");
    // Set at the end of a walk too. With the position erased below, d_recnext after DB_NOTFOUND
    // starts again at the first record instead of failing.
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

// Stores the buffer as a new record and makes it current. The caller's buffer must hold at least
// the type's full size, as that many bytes are bound whatever the record contains.
int d_fillnew(int rectype, const void* rec, DB_TASK* task, int dbn) {
    int st;
    RecStmts* r = nullptr;
    OpenDb* db = RecordDb(task, dbn, rectype, rec, st, r);
    if (db == nullptr) return st;
    sqlite3_bind_blob(r->insert, 1, rec, r->desc->size, SQLITE_STATIC);
    BindKeys(r->insert, *r, rec, 2);
    int64_t id = 0;
    st = RunWrite(db, rectype, r->insert, -1, &id);
    // The current record moves only on success; after a failed insert the previous one is still
    // current.
    if (st == DB_OKAY) {
        db->curType = rectype;
        db->curId = id;
        // An added record needs no saved data, because taking it back is a delete by id.
        if (InPart(db)) db->undo.push_back({OpenDb::Undo::Added, rectype, id, {}});
    }
    return st;
}

namespace {

// The stored record of the current id, read inside the write transaction (begun here when it was
// not yet): the key columns that rec (when given) changes in *changed, and the record as it was
// in *before (when given). DB_NOTFOUND when the record is gone.
int ReadStored(OpenDb* db, RecStmts& r, const void* rec, uint64_t* changed, std::string* before) {
    if (!db->sqlOpen) {
        const int st = BeginSql(db);
        if (st != DB_OKAY) return st;
    }
    sqlite3_stmt* read = r.readWithKeys;
    // Column 0 of this statement is the data and column i + 1 is key i, the order in which GetRec
    // lists them.
    sqlite3_bind_int64(read, 1, db->curId);
    const int rc = sqlite3_step(read);
    if (rc == SQLITE_ROW && rec != nullptr) {
        const DbRecordDesc& desc = *r.desc;
        r.keyBuffers.resize(desc.keys.size());
        *changed = 0;
        for (size_t i = 0; i < desc.keys.size(); ++i) {
            const int column = int(i) + 1;
            const bool held = dbengine::RecordHoldsKey(desc.keys[i], rec);
            const bool stored = sqlite3_column_type(read, column) != SQLITE_NULL;
            // Two absent keys count as equal and need no byte comparison; a key that appears or
            // disappears counts as changed.
            bool same = held == stored;
            if (held) {
                // The encoded keys stay in keyBuffers after the return, and d_recwrite binds the
                // changed ones from there without encoding them again.
                std::string& key = r.keyBuffers[i];
                dbengine::EncodeKeyFromRecordInto(desc.keys[i], rec, key);
                // The test of same comes first, so a stored NULL never reaches memcmp, and the
                // length test keeps the comparison within both buffers.
                same = same && static_cast<size_t>(sqlite3_column_bytes(read, column)) == key.size() &&
                       std::memcmp(sqlite3_column_blob(read, column), key.data(), key.size()) == 0;
            }
            // Bit i stands for key i of the description: changes in keys 0 and 2 give the mask 5.
            if (!same) *changed |= uint64_t{1} << i;
        }
    }
    if (rc == SQLITE_ROW && before != nullptr)
        before->assign(static_cast<const char*>(sqlite3_column_blob(read, 0)),
                       static_cast<size_t>(sqlite3_column_bytes(read, 0)));
    // The reset comes after the copy, as the column's blob pointer ends with it.
    sqlite3_reset(read);
    if (rc == SQLITE_ROW) return DB_OKAY;
    return rc == SQLITE_DONE ? DB_NOTFOUND : SqlFail(db, "read");
}

}  // namespace

// Replaces the current record's data and keys. Outside a transaction one statement sets
// everything; inside one, the stored keys are compared first and only the changed columns are
// written.
int d_recwrite(const void* rec, DB_TASK* task, int dbn) {
    int st;
    RecStmts* r = nullptr;
    OpenDb* db = CurrentDb(task, dbn, st, r);
    if (db == nullptr) return st;
    if (rec == nullptr) return Fail(task, DB_EBADARG, "record buffer");
    const int type = r->desc->type;
    if (!db->inTrans) {
        // On its own, the stored keys read first could change before the write: every key is set.
        sqlite3_bind_blob(r->update, 1, rec, r->desc->size, SQLITE_STATIC);
        BindKeys(r->update, *r, rec, 2);
        // The id follows the data and all keys: with 3 keys the data is ?1, the keys are ?2 to ?4
        // and the id is ?5.
        sqlite3_bind_int64(r->update, int(r->desc->keys.size()) + 2, db->curId);
        st = RunWrite(db, type, r->update, db->curId);
        // An update that matches no row still succeeds in SQL, so the change count is what shows
        // that the record no longer exists.
        if (st == DB_OKAY && sqlite3_changes(db->conn) == 0) {
            db->curId = 0;
            return Fail(task, DB_ENOCURR, "current record is gone");
        }
        return st;
    }
    // In a transaction the stored record cannot change under it: only the indexes of the keys
    // that change are touched (a superseded order row moves in most, a printed mark in none).
    uint64_t changed = 0;
    std::string before;
    // The old data is copied only inside a part, where it may be needed for undoing.
    st = ReadStored(db, *r, rec, &changed, InPart(db) ? &before : nullptr);
    if (st == DB_NOTFOUND) {
        db->curId = 0;
        return Fail(task, DB_ENOCURR, "current record is gone");
    }
    if (st != DB_OKAY) return st;
    // A mask of 0 is valid and gives a statement that sets the data alone.
    sqlite3_stmt* update = UpdateOf(db, *r, changed, st);
    if (update == nullptr) return st;
    sqlite3_bind_blob(update, 1, rec, r->desc->size, SQLITE_STATIC);
    // param moves on only for changed keys, matching the numbering in UpdateOf. For mask 5 over
    // three keys, key 0 is ?2, key 2 is ?3 and the id is ?4.
    int param = 2;
    for (size_t i = 0; i < r->desc->keys.size(); ++i) {
        if ((changed >> i & 1) == 0) continue;
        if (dbengine::RecordHoldsKey(r->desc->keys[i], rec))
            sqlite3_bind_blob(update, param, r->keyBuffers[i].data(), int(r->keyBuffers[i].size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(update, param);
        ++param;
    }
    sqlite3_bind_int64(update, param, db->curId);
    st = RunWrite(db, type, update, db->curId);
    if (st == DB_OKAY && InPart(db)) db->undo.push_back({OpenDb::Undo::Rewritten, type, db->curId, std::move(before)});
    return st;
}

// Deletes the current record and leaves none current. Inside a part the data is read beforehand,
// because after the delete nothing could supply it for the undo entry.
int d_delete(DB_TASK* task, int dbn) {
    int st;
    RecStmts* r = nullptr;
    OpenDb* db = CurrentDb(task, dbn, st, r);
    if (db == nullptr) return st;
    std::string before;
    if (InPart(db)) {
        st = ReadStored(db, *r, nullptr, nullptr, &before);
        if (st == DB_NOTFOUND) {
            db->curId = 0;
            return Fail(task, DB_ENOCURR, "current record is gone");
        }
        if (st != DB_OKAY) return st;
    }
    // Kept in a local because curId is cleared before the undo entry is written.
    const int64_t id = db->curId;
    sqlite3_bind_int64(r->remove, 1, id);
    st = RunWrite(db, r->desc->type, r->remove, id);
    if (st == DB_OKAY) {
        bool gone = sqlite3_changes(db->conn) > 0;
        db->curId = 0;
        // Returning here keeps a record that was not there off the undo list; otherwise undoing
        // would insert one this delete never removed.
        if (!gone) return Fail(task, DB_ENOCURR, "current record is gone");
        if (InPart(db)) db->undo.push_back({OpenDb::Undo::Deleted, r->desc->type, id, std::move(before)});
    }
    return st;
}

// Copies the current record into the caller's buffer, from the fetched copy when it is the same
// record and StillCurrent accepts it, otherwise from the table.
int d_recread(void* rec, DB_TASK* task, int dbn) {
    int st;
    RecStmts* r = nullptr;
    OpenDb* db = CurrentDb(task, dbn, st, r);
    if (db == nullptr) return st;
    if (rec == nullptr) return Fail(task, DB_EBADARG, "record buffer");
    const OpenDb::Fetched& f = db->fetched;
    if (f.id != 0 && f.id == db->curId && f.type == db->curType && StillCurrent(db, f.seen, f.type)) {
        // The buffer is zeroed first and the copy is limited to the type's size. With a size of
        // 100 and 80 stored bytes, the last 20 bytes are zero; longer data is cut at 100.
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

// Hands out the current id without looking in the table, so it does not tell whether the record
// still exists.
int d_crid(int64_t* id, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    if (id == nullptr) return Fail(task, DB_EBADARG, "id");
    if (db->curId == 0) return Fail(task, DB_ENOCURR);
    *id = db->curId;
    return DB_OKAY;
}

// Reads a record by type and id and makes it current on success. The walk position of the type is
// not moved.
int d_readbyid(int rectype, int64_t id, void* rec, DB_TASK* task, int dbn) {
    int st;
    RecStmts* r = nullptr;
    OpenDb* db = RecordDb(task, dbn, rectype, rec, st, r);
    if (db == nullptr) return st;
    sqlite3_bind_int64(r->read, 1, id);
    const int rc = sqlite3_step(r->read);
    if (rc == SQLITE_ROW) {
        const int n = sqlite3_column_bytes(r->read, 0);
        std::memset(rec, 0, static_cast<size_t>(r->desc->size));
        std::memcpy(rec, sqlite3_column_blob(r->read, 0), static_cast<size_t>(std::min(n, r->desc->size)));
    }
    sqlite3_reset(r->read);
    if (rc == SQLITE_ROW) {
        db->curType = rectype;
        db->curId = id;
        return DB_OKAY;
    }
    if (rc != SQLITE_DONE) return SqlFail(db, "read");
    // If the missing record was the current one, nothing is current any more; any other current
    // record is kept.
    if (db->curType == rectype && db->curId == id) db->curId = 0;
    return DB_NOTFOUND;
}

int d_recfrst(int rectype, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    RecStmts* r = GetRec(db, rectype, st);
    if (r == nullptr) return st;
    return StepWalk(db, r, r->first, rectype);
}

// Continues the latest walk from the position kept for its type, not from the current record, so
// reading or adding records in between does not divert it.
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
    // The statement looks for ids greater than the position, so the walk goes on even if the
    // record at that position has been deleted.
    sqlite3_bind_int64(r->next, 1, it->second);
    return StepWalk(db, r, r->next, type);
}

int d_initialize(DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    // The caller's transaction is already open, so an error returns at once and leaves the types
    // cleared so far for that transaction to settle.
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
    // The error that stopped the clearing takes precedence over the result of ending the
    // transaction.
    return st != DB_OKAY ? st : end;
}

// Empties the record type that the schema assigns to the file number.
int d_initfile(int fileno, DB_TASK* task, int dbn) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    for (const DbFileDesc& f : db->schema->files)
        if (f.number == fileno) return ClearType(db, f.recordType);
    return Fail(task, DB_EBADFILE, "file " + std::to_string(fileno));
}

// Takes back writes, newest first, until the undo list is down to from entries. The order matters:
// for a record added, rewritten and then deleted, it is inserted again, gets its old data back and
// is finally removed.
int dbengine::detail::UndoWrites(OpenDb* db, size_t from) {
    // A failed write can end the whole SQL transaction: then there is nothing left to undo, and
    // what is written now would be committed on its own.
    if (sqlite3_get_autocommit(db->conn) != 0) return Fail(db->task, DB_EIO, "take back: the transaction is gone");
    int st = DB_OKAY;
    while (st == DB_OKAY && db->undo.size() > from) {
        const OpenDb::Undo& u = db->undo.back();
        RecStmts* r = GetRec(db, u.type, st);
        if (r == nullptr) break;
        // Bound at the type's size, as every write stores it.
        std::string data = u.data;
        if (u.kind != OpenDb::Undo::Added) data.resize(static_cast<size_t>(r->desc->size));
        switch (u.kind) {
        case OpenDb::Undo::Added:
            sqlite3_bind_int64(r->remove, 1, u.id);
            st = RunWrite(db, u.type, r->remove, u.id);
            break;
        case OpenDb::Undo::Rewritten:
            // Uses the update that sets every key, because the entry holds only the old data and
            // not which keys had changed.
            sqlite3_bind_blob(r->update, 1, data.data(), r->desc->size, SQLITE_STATIC);
            BindKeys(r->update, *r, data.data(), 2);
            sqlite3_bind_int64(r->update, int(r->desc->keys.size()) + 2, u.id);
            st = RunWrite(db, u.type, r->update, u.id);
            break;
        case OpenDb::Undo::Deleted: {
            // The record returns under its old id, which keeps its place in the stored order and
            // lets older undo entries still find it.
            sqlite3_stmt* insert = InsertWithId(db, *r, st);
            if (insert == nullptr) break;
            sqlite3_bind_int64(insert, 1, u.id);
            sqlite3_bind_blob(insert, 2, data.data(), r->desc->size, SQLITE_STATIC);
            BindKeys(insert, *r, data.data(), 3);
            st = RunWrite(db, u.type, insert, u.id);
            break;
        }
        }
        db->undo.pop_back();
    }
    // After an error the entries not yet taken back are dropped, so the list never stays longer
    // than from.
    if (st != DB_OKAY) db->undo.resize(std::min(db->undo.size(), from));
    return st;
}
