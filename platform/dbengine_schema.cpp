// Tables, key columns and statements of the database engine.
//
// Each record type is a table r<type>(id, data, k<field>...): id gives the stored order, data is
// the record buffer as the caller passed it, and every key field is a column of order-preserving
// bytes with an index. Table and column names come only from the schema's numbers; every value
// travels as a bound parameter.
#include <set>
#include <sstream>

#include "platform/dbengine_internal.h"

namespace dbengine::detail {
namespace {

// These names are stored in the database: type 12 is table r12 and field 3 is column k3. A
// different scheme would no longer find existing tables.
std::string Table(int type) { return "r" + std::to_string(type); }
std::string Column(int field) { return "k" + std::to_string(field); }

// Runs SQL that has no parameters and returns no rows, and turns a failure into DB_EIO with the
// statement text in the detail.
class Exec {
public:
    explicit Exec(OpenDb* db) : db_(db) {}
    int operator()(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_->conn, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string detail = sql + ": " + (err ? err : "");
            // SQLite allocates the message, so it must be given back with sqlite3_free, which
            // accepts null.
            sqlite3_free(err);
            return Fail(db_->task, DB_EIO, detail);
        }
        return DB_OKAY;
    }

private:
    OpenDb* db_;
};

// Reads one text value; empty when absent.
std::string MetaValue(OpenDb* db, const std::string& name) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db->conn, "SELECT value FROM zortco_meta WHERE name = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    // Finalizing a null statement does nothing, so this line also serves the case where the
    // prepare failed.
    sqlite3_finalize(st);
    return out;
}

// Stores or overwrites one value; the primary key on name is what makes the insert replace the old
// row.
int SetMeta(OpenDb* db, const std::string& name, const std::string& value) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db->conn, "INSERT OR REPLACE INTO zortco_meta(name, value) VALUES(?1, ?2)", -1, &st,
                           nullptr) != SQLITE_OK)
        return SqlFail(db, "meta");
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? DB_OKAY : SqlFail(db, "meta");
}

// Brings one record type's table to the schema: new key columns, recomputed key values,
// indexes rebuilt. Runs only when the record's description changed since it was stored.
int UpgradeRecord(OpenDb* db, const DbRecordDesc& rec) {
    // Every step runs inside the transaction opened by PrepareSchema, so a failure at any point
    // takes the earlier steps back too.
    Exec exec(db);
    std::string t = Table(rec.type);
    int st = exec("CREATE TABLE IF NOT EXISTS " + t + "(id INTEGER PRIMARY KEY, data BLOB NOT NULL)");
    if (st != DB_OKAY) return st;

    // Existing columns are listed because ADD COLUMN fails on a name already present. Columns of
    // keys no longer in the schema are left in the table.
    std::set<std::string> columns;
    std::vector<std::string> indexes;
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db->conn, ("PRAGMA table_info(" + t + ")").c_str(), -1, &q, nullptr);
    while (q && sqlite3_step(q) == SQLITE_ROW) columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(q, 1)));
    sqlite3_finalize(q);
    sqlite3_prepare_v2(db->conn, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1", -1, &q,
                       nullptr);
    sqlite3_bind_text(q, 1, t.c_str(), -1, SQLITE_TRANSIENT);
    while (q && sqlite3_step(q) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        // Names beginning with sqlite_ belong to SQLite's own indexes, which cannot be dropped.
        if (name.rfind("sqlite_", 0) != 0) indexes.push_back(name);
    }
    sqlite3_finalize(q);
    // Dropped only after the query is finalized, as SQLite refuses to drop an index while a
    // statement is reading. Having no indexes during the update also keeps a unique key from
    // failing on values that are only half recomputed.
    for (const std::string& ix : indexes)
        if ((st = exec("DROP INDEX " + ix)) != DB_OKAY) return st;
    for (const DbKeyDesc& k : rec.keys)
        if (!columns.count(Column(k.field)))
            if ((st = exec("ALTER TABLE " + t + " ADD COLUMN " + Column(k.field) + " BLOB")) != DB_OKAY) return st;

    if (!rec.keys.empty()) {
        // The data stays as it is, so the keys start at ?1. For type 1 with keys 3 and 5 this
        // gives UPDATE r1 SET k3 = ?1, k5 = ?2 WHERE id = ?3.
        std::string sql = "UPDATE " + t + " SET ";
        for (size_t i = 0; i < rec.keys.size(); ++i)
            sql += (i ? ", " : "") + Column(rec.keys[i].field) + " = ?" + std::to_string(i + 1);
        sql += " WHERE id = ?" + std::to_string(rec.keys.size() + 1);
        sqlite3_stmt* upd = nullptr;
        sqlite3_stmt* sel = nullptr;
        if (sqlite3_prepare_v2(db->conn, sql.c_str(), -1, &upd, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db->conn, ("SELECT id, data FROM " + t).c_str(), -1, &sel, nullptr) != SQLITE_OK) {
            sqlite3_finalize(upd);
            sqlite3_finalize(sel);
            return SqlFail(db, "upgrade");
        }
        st = DB_OKAY;
        // Rows are updated while the select is still running. Only key columns change and never
        // the id, so a row does not move in the scan.
        while (st == DB_OKAY && sqlite3_step(sel) == SQLITE_ROW) {
            // Key offsets apply to the described size, so a record of another size cannot be
            // encoded and the upgrade stops.
            if (sqlite3_column_bytes(sel, 1) != rec.size) {
                st = Fail(db->task, DB_ESCHEMA, t + ": stored record size differs");
                break;
            }
            const void* data = sqlite3_column_blob(sel, 1);
            std::vector<std::string> encoded;
            for (size_t i = 0; i < rec.keys.size(); ++i) {
                if (!RecordHoldsKey(rec.keys[i], data)) {
                    sqlite3_bind_null(upd, int(i + 1));
                    continue;
                }
                encoded.push_back(EncodeKeyFromRecord(rec.keys[i], data));
                // SQLite takes its own copy here, because a later push_back may move the strings
                // already in encoded.
                sqlite3_bind_blob(upd, int(i + 1), encoded.back().data(), int(encoded.back().size()),
                                  SQLITE_TRANSIENT);
            }
            sqlite3_bind_int64(upd, int(rec.keys.size() + 1), sqlite3_column_int64(sel, 0));
            if (sqlite3_step(upd) != SQLITE_DONE) st = SqlFail(db, "upgrade");
            // Bindings need no clearing, since every parameter is bound again for the next row.
            sqlite3_reset(upd);
        }
        sqlite3_finalize(upd);
        sqlite3_finalize(sel);
        if (st != DB_OKAY) return st;
    }
    for (const DbKeyDesc& k : rec.keys) {
        // A unique rule new to a stored table: of records stored before it that share a value,
        // the newest keeps it; the older ones keep their data and lose only this key.
        if (k.unique && k.when.recOffset >= 0) {
            // Of ids 4, 9 and 12 with the same value, 12 keeps it and the other two get NULL. Only
            // keys with a condition are treated this way; for an unconditional unique key,
            // duplicates make the index creation below fail.
            const std::string c = Column(k.field);
            st = exec("UPDATE " + t + " SET " + c + " = NULL WHERE " + c + " IS NOT NULL AND id NOT IN (SELECT MAX(id) FROM " +
                      t + " WHERE " + c + " IS NOT NULL GROUP BY " + c + ")");
            if (st != DB_OKAY) return st;
        }
        std::string ix = "i" + std::to_string(k.field) + "_" + std::to_string(rec.type);
        st = exec(std::string(k.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + ix + " ON " + t + "(" +
                  Column(k.field) + ")");
        // Replaces the general error from exec with one that names the table and the key.
        if (st != DB_OKAY) return Fail(db->task, DB_ESCHEMA, t + ": key " + std::to_string(k.field));
    }
    // The fingerprint is written last, so it is stored only when the table really matches the
    // description, and later openings can skip this type.
    return SetMeta(db, "rec:" + std::to_string(rec.type), Fingerprint(rec));
}

// Checks that the database belongs to this kind of schema, then upgrades the record types that
// differ. It expects the caller to hold a write transaction.
int DoPrepareSchema(OpenDb* db) {
    Exec exec(db);
    int st = exec("CREATE TABLE IF NOT EXISTS zortco_meta(name TEXT PRIMARY KEY, value TEXT NOT NULL)");
    if (st != DB_OKAY) return st;
    std::string kind = MetaValue(db, "kind");
    // An empty kind means none has been recorded yet, so the schema's own is stored; from then on
    // a schema of another kind is refused before any record table is touched.
    if (kind.empty()) {
        if ((st = SetMeta(db, "kind", db->schema->kind)) != DB_OKAY) return st;
    } else if (kind != db->schema->kind) {
        return Fail(db->task, DB_ESCHEMA, "database of kind " + kind + ", expected " + db->schema->kind);
    }
    for (const DbRecordDesc& rec : db->schema->records) {
        // For an unchanged type this comparison is all the work done, so an ordinary opening does
        // not read the records.
        if (MetaValue(db, "rec:" + std::to_string(rec.type)) == Fingerprint(rec)) continue;
        if ((st = UpgradeRecord(db, rec)) != DB_OKAY) return st;
    }
    return DB_OKAY;
}

}  // namespace

std::string TableName(int type) { return Table(type); }

// Describes the size, keys, conditions and key parts as text, for example: size 40; key 3 unique
// (0,0,8,1). The text is compared with the stored one, so a change to its format makes every
// record type upgrade once.
std::string Fingerprint(const DbRecordDesc& rec) {
    std::ostringstream os;
    os << "size " << rec.size;
    for (const DbKeyDesc& k : rec.keys) {
        os << "; key " << k.field << (k.unique ? " unique" : "");
        // A negative offset means the key has no condition, so nothing is written for it.
        if (k.when.recOffset >= 0) os << " when " << k.when.recOffset << "=" << k.when.value;
        for (const DbKeyPart& p : k.parts)
            os << " (" << p.recOffset << "," << p.valOffset << "," << p.size << "," << int(p.type) << ")";
    }
    return os.str();
}

// The pointer leads into the schema itself, so the schema must outlive whoever keeps it, as the
// cached statements do.
const DbRecordDesc* FindRecord(const DbSchema* schema, int type) {
    for (const DbRecordDesc& r : schema->records)
        if (r.type == type) return &r;
    return nullptr;
}

// The persistent flag tells SQLite that the statement will be kept and reused for long, which
// suits the cached statements prepared here.
int Prepare(OpenDb* db, const std::string& sql, sqlite3_stmt** stmt) {
    if (sqlite3_prepare_v3(db->conn, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK)
        return SqlFail(db, sql.c_str());
    return DB_OKAY;
}

// Brings the tables to the schema once per shared database. The mutex guards only the prepared
// pointer and is not held during the work; the writer's turn keeps others out meanwhile.
int PrepareSchema(OpenDb* db) {
    SharedDb& s = *db->shared;
    {
        std::lock_guard<std::mutex> g(s.m);
        // Compares the address of the schema, not its content: another schema object is checked
        // against the tables again even if it is equal.
        if (s.prepared == db->schema) return DB_OKAY;
    }
    // Opening waits for a busy database as long as it takes, as a lock does.
    int st;
    while ((st = AcquireWriter(db)) == DB_UNAVAIL) {
    }
    if (st != DB_OKAY) return st;
    {
        std::lock_guard<std::mutex> g(s.m);
        // Checked a second time, because another opener may have finished the same work while this
        // one waited for its turn.
        if (s.prepared == db->schema) {
            ReleaseWriter(db);
            return DB_OKAY;
        }
    }
    int rc;
    // BEGIN IMMEDIATE takes the write lock at the start, so a busy database shows up here, where
    // waiting is simple, and not halfway through the upgrade.
    while ((rc = sqlite3_exec(db->conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) == SQLITE_BUSY) {
    }
    st = rc == SQLITE_OK ? DB_OKAY : SqlFail(db, "begin");
    if (st == DB_OKAY) {
        st = DoPrepareSchema(db);
        if (st == DB_OKAY && sqlite3_exec(db->conn, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            st = SqlFail(db, "commit");
        // Tables and fingerprints go back together. As prepared is not set after an error, the
        // next opening tries again.
        if (st != DB_OKAY) sqlite3_exec(db->conn, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (st == DB_OKAY) {
        std::lock_guard<std::mutex> g(s.m);
        s.prepared = db->schema;
    }
    ReleaseWriter(db);
    return st;
}

// Returns the type's statements, preparing them at first use and keeping them in db->recs. On
// failure it returns null and status holds the reason.
RecStmts* GetRec(OpenDb* db, int type, int& status) {
    auto it = db->recs.find(type);
    if (it != db->recs.end()) {
        status = DB_OKAY;
        return &it->second;
    }
    const DbRecordDesc* desc = FindRecord(db->schema, type);
    if (desc == nullptr) {
        status = Fail(db->task, DB_EBADREC, "record type " + std::to_string(type));
        return nullptr;
    }
    RecStmts r;
    r.desc = desc;
    std::string t = Table(type);
    // Data is ?1 and key i is ?(i + 2), the numbering BindKeys is called with. With keys 3 and 5
    // the update sets data = ?1, k3 = ?2, k5 = ?3 and finds the record by ?4.
    std::string cols = "data", params = "?1", sets = "data = ?1";
    for (size_t i = 0; i < desc->keys.size(); ++i) {
        std::string c = Column(desc->keys[i].field), p = "?" + std::to_string(i + 2);
        cols += ", " + c;
        params += ", " + p;
        sets += ", " + c + " = " + p;
    }
    // A rewrite sets only the changed key columns, named by a mask of 64 bits.
    if (desc->keys.size() > 64) {
        status = Fail(db->task, DB_ESCHEMA, t + ": more than 64 keys");
        return nullptr;
    }
    std::string idParam = "?" + std::to_string(desc->keys.size() + 2);
    status = DB_OKAY;
    for (auto [sql, out] : std::initializer_list<std::pair<std::string, sqlite3_stmt**>>{
             {"INSERT INTO " + t + "(" + cols + ") VALUES(" + params + ")", &r.insert},
             {"UPDATE " + t + " SET " + sets + " WHERE id = " + idParam, &r.update},
             {"DELETE FROM " + t + " WHERE id = ?1", &r.remove},
             {"SELECT data FROM " + t + " WHERE id = ?1", &r.read},
             {"SELECT id FROM " + t + " ORDER BY id LIMIT 1", &r.first},
             {"SELECT id FROM " + t + " WHERE id > ?1 ORDER BY id LIMIT 1", &r.next},
             {"DELETE FROM " + t, &r.clear},
             {"SELECT " + cols + " FROM " + t + " WHERE id = ?1", &r.readWithKeys}}) {
        // After the first failure the rest are skipped, so status keeps the error that came first.
        if (status == DB_OKAY) status = Prepare(db, sql, out);
    }
    auto& slot = db->recs[type];
    slot = r;
    if (status != DB_OKAY) return nullptr;
    return &slot;
}

// Gives the update for one set of changed keys, prepared once per mask. Mask 5 over keys 3, 4 and
// 5 sets data = ?1, k3 = ?2 and k5 = ?3, with the id as ?4.
sqlite3_stmt* UpdateOf(OpenDb* db, RecStmts& r, uint64_t changed, int& status) {
    status = DB_OKAY;
    // A reference to the map's entry, so Prepare writes straight into the cache. A failed prepare
    // leaves null there and the next call tries again.
    sqlite3_stmt*& stmt = r.updateOf[changed];
    if (stmt != nullptr) return stmt;
    std::string sql = "UPDATE " + Table(r.desc->type) + " SET data = ?1";
    int param = 2;
    for (size_t i = 0; i < r.desc->keys.size(); ++i)
        if (changed >> i & 1) sql += ", " + Column(r.desc->keys[i].field) + " = ?" + std::to_string(param++);
    sql += " WHERE id = ?" + std::to_string(param);
    status = Prepare(db, sql, &stmt);
    return stmt;
}

// Like the plain insert but with the id given: id is ?1, data ?2 and key i is ?(i + 3). It is
// prepared only when first needed, which is when a deleted record is put back.
sqlite3_stmt* InsertWithId(OpenDb* db, RecStmts& r, int& status) {
    status = DB_OKAY;
    if (r.insertWithId != nullptr) return r.insertWithId;
    std::string cols = "id, data", params = "?1, ?2";
    for (size_t i = 0; i < r.desc->keys.size(); ++i) {
        cols += ", " + Column(r.desc->keys[i].field);
        params += ", ?" + std::to_string(i + 3);
    }
    status = Prepare(db, "INSERT INTO " + Table(r.desc->type) + "(" + cols + ") VALUES(" + params + ")", &r.insertWithId);
    return r.insertWithId;
}

// Returns the statements for searching and walking by one key field, prepared at first use. They
// are filed by field number alone, so a field number must not be shared between record types.
KeyStmts* GetKey(OpenDb* db, int field, int& status) {
    auto it = db->keys.find(field);
    if (it != db->keys.end()) {
        status = DB_OKAY;
        return &it->second;
    }
    const DbKeyDesc* desc = nullptr;
    int type = 0;
    for (const DbRecordDesc& r : db->schema->records)
        for (const DbKeyDesc& k : r.keys)
            if (k.field == field) {
                desc = &k;
                type = r.type;
            }
    if (desc == nullptr) {
        status = Fail(db->task, DB_EBADFIELD, "key field " + std::to_string(field));
        return nullptr;
    }
    KeyStmts k;
    k.desc = desc;
    std::string t = Table(type), c = Column(field);
    status = DB_OKAY;
    // A walk's page: the position's later duplicates (by id, through the index), then the greater
    // keys; the arms are read in turn and the outer limit stops the second once the first gave
    // enough. (A row-value comparison on the key and the id would not seek by the id.)
    auto pageFrom = [&](const std::string& same, const char* other, const char* order) {
        return "SELECT * FROM (SELECT id, " + c + ", data FROM " + t + " WHERE " + c + " = ?1 AND id " + same +
               " ORDER BY id " + order + " LIMIT ?3) UNION ALL SELECT * FROM (SELECT id, " + c + ", data FROM " +
               t + " WHERE " + c + " " + other + " ?1 ORDER BY " + c + " " + order + ", id " + order +
               " LIMIT ?3) LIMIT ?3";
    };
    auto page = [&](const char* same, const char* other, const char* order) {
        return pageFrom(std::string(same) + " ?2", other, order);
    };
    // From past a value's first record: one seek from the value on, that record (found once, in the
    // index alone) left out by its id before its data is read; with none at the value, none is.
    const std::string pageNextPast = "SELECT id, " + c + ", data FROM " + t + " WHERE " + c +
                                     " >= ?1 AND id IS NOT (SELECT id FROM " + t + " WHERE " + c +
                                     " = ?1 ORDER BY id LIMIT 1) ORDER BY " + c + ", id LIMIT ?3";
    // NULL keys sort before all values in SQLite, so first and last exclude them explicitly; the
    // comparisons in the other statements never match NULL. findOrPrev prefers the lowest id with
    // the exact value and otherwise takes the highest id of the nearest smaller value: with keys
    // 10 and 20, looking for 15 gives 10.
    for (auto [sql, out] : std::initializer_list<std::pair<std::string, sqlite3_stmt**>>{
             {"SELECT id, " + c + ", data FROM " + t + " WHERE " + c + " = ?1 ORDER BY id LIMIT 1", &k.find},
             {"SELECT id, " + c + ", data FROM " + t + " WHERE " + c + " IS NOT NULL ORDER BY " + c + ", id LIMIT 1",
              &k.first},
             {"SELECT id, " + c + ", data FROM " + t + " WHERE " + c + " IS NOT NULL ORDER BY " + c +
                  " DESC, id DESC LIMIT 1",
              &k.last},
             {"SELECT * FROM (SELECT id, " + c + ", data FROM " + t + " WHERE " + c +
                  " = ?1 ORDER BY id LIMIT 1) UNION ALL SELECT * FROM (SELECT id, " + c + ", data FROM " + t +
                  " WHERE " + c + " < ?1 ORDER BY " + c + " DESC, id DESC LIMIT 1) LIMIT 1",
              &k.findOrPrev},
             {page(">", ">", "ASC"), &k.pageNext},
             {pageNextPast, &k.pageNextPast},
             {page("<", "<", "DESC"), &k.pagePrev}}) {
        if (status == DB_OKAY) status = Prepare(db, sql, out);
    }
    db->keyOwner[field] = type;
    auto& slot = db->keys[field];
    slot = k;
    if (status != DB_OKAY) return nullptr;
    return &slot;
}

}  // namespace dbengine::detail
