// Key encoding and key navigation of the database engine.
//
// A key is encoded so that comparing the bytes (as SQLite compares blobs) gives the key order:
// signed integers and floating numbers compare as numbers, texts up to their NUL with a shorter
// text before a longer one, and compound keys part by part. Duplicates follow their record id,
// which is the order of insertion.
#include <cstring>

#include "platform/dbengine_internal.h"

namespace dbengine {
namespace {

void AppendBigEndian(std::string& out, uint64_t v, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint64_t LoadLittleEndian(const unsigned char* p, int size) {
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void EncodePart(std::string& out, const DbKeyPart& part, const unsigned char* src) {
    static const unsigned char kZero[64] = {};
    if (src == nullptr) {
        if (part.type == DbKeyType::Text) {
            out.push_back('\0');
            return;
        }
        src = kZero;
    }
    switch (part.type) {
    case DbKeyType::Int: {
        uint64_t v = LoadLittleEndian(src, part.size);
        AppendBigEndian(out, v ^ (uint64_t(1) << (8 * part.size - 1)), part.size);
        break;
    }
    case DbKeyType::UInt:
        AppendBigEndian(out, LoadLittleEndian(src, part.size), part.size);
        break;
    case DbKeyType::AbsInt: {
        uint64_t v = LoadLittleEndian(src, part.size);
        uint64_t sign = uint64_t(1) << (8 * part.size - 1);
        if (v & sign) v = (~v + 1) & (part.size == 8 ? ~uint64_t(0) : (sign << 1) - 1);
        AppendBigEndian(out, v, part.size);
        break;
    }
    case DbKeyType::Double:
    case DbKeyType::Float: {
        int size = part.type == DbKeyType::Double ? 8 : 4;
        uint64_t bits = LoadLittleEndian(src, size);
        uint64_t sign = uint64_t(1) << (8 * size - 1);
        uint64_t mask = size == 8 ? ~uint64_t(0) : 0xFFFFFFFFu;
        bits = (bits & sign) ? (~bits & mask) : (bits | sign);
        AppendBigEndian(out, bits, size);
        break;
    }
    case DbKeyType::Text: {
        size_t n = strnlen(reinterpret_cast<const char*>(src), static_cast<size_t>(part.size));
        out.append(reinterpret_cast<const char*>(src), n);
        out.push_back('\0');
        break;
    }
    case DbKeyType::Bytes:
        out.append(reinterpret_cast<const char*>(src), static_cast<size_t>(part.size));
        break;
    }
}

}  // namespace

std::string EncodeKeyFromRecord(const DbKeyDesc& key, const void* rec) {
    std::string out;
    EncodeKeyFromRecordInto(key, rec, out);
    return out;
}

void EncodeKeyFromRecordInto(const DbKeyDesc& key, const void* rec, std::string& out) {
    out.clear();
    const auto* base = static_cast<const unsigned char*>(rec);
    for (const DbKeyPart& p : key.parts) EncodePart(out, p, p.recOffset < 0 ? nullptr : base + p.recOffset);
}

bool RecordHoldsKey(const DbKeyDesc& key, const void* rec) {
    if (key.when.recOffset < 0) return true;
    int16_t v = 0;
    std::memcpy(&v, static_cast<const unsigned char*>(rec) + key.when.recOffset, sizeof v);
    return v == key.when.value;
}

std::string EncodeKeyFromValue(const DbKeyDesc& key, const void* value) {
    std::string out;
    const auto* base = static_cast<const unsigned char*>(value);
    for (const DbKeyPart& p : key.parts) EncodePart(out, p, base + p.valOffset);
    return out;
}

}  // namespace dbengine

using namespace dbengine::detail;

namespace {

enum class Step { Find, First, Last, Next, Prev };

// Runs one positioning statement; on a row, moves the key position and the current record. A
// statement that reads the record too (the find) keeps it for the next read while its type's
// stamp stays where it was before the statement.
int Position(OpenDb* db, KeyStmts* k, int field, sqlite3_stmt* stmt, int& found) {
    found = 0;
    const bool fetches = sqlite3_column_count(stmt) > 2;
    const int type = db->keyOwner[field];
    db->fetched.id = 0;
    const uint64_t stamp = fetches ? TypeStamp(db, type) : 0;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        KeyPos& pos = db->keyPos[field];
        pos.valid = true;
        pos.id = sqlite3_column_int64(stmt, 0);
        pos.key.assign(static_cast<const char*>(sqlite3_column_blob(stmt, 1)),
                       static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
        db->curId = pos.id;
        db->curType = type;
        found = 1;
        if (fetches && stamp != 0) {
            db->fetched.id = pos.id;
            db->fetched.type = type;
            db->fetched.stamp = stamp;
            db->fetched.data.assign(static_cast<const char*>(sqlite3_column_blob(stmt, 2)),
                                    static_cast<size_t>(sqlite3_column_bytes(stmt, 2)));
        }
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    (void)k;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return DB_OKAY;
    return SqlFail(db, "key");
}

int Navigate(DB_TASK* task, int dbn, int field, Step step, const void* keyval) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    KeyStmts* k = GetKey(db, field, st);
    if (k == nullptr) return st;
    int found = 0;
    KeyPos& pos = db->keyPos[field];
    switch (step) {
    case Step::Find: {
        if (keyval == nullptr) return Fail(task, DB_EBADARG, "key value");
        std::string key = dbengine::EncodeKeyFromValue(*k->desc, keyval);
        sqlite3_bind_blob(k->find, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        if ((st = Position(db, k, field, k->find, found)) != DB_OKAY) return st;
        if (!found) {
            // Between keys: the next key is the first greater, the previous the last smaller.
            KeyPos& p = db->keyPos[field];
            p.valid = true;
            p.key = key;
            p.id = 0;
        }
        break;
    }
    case Step::First:
        if ((st = Position(db, k, field, k->first, found)) != DB_OKAY) return st;
        break;
    case Step::Last:
        if ((st = Position(db, k, field, k->last, found)) != DB_OKAY) return st;
        break;
    case Step::Next:
    case Step::Prev: {
        bool next = step == Step::Next;
        if (!pos.valid) {
            if ((st = Position(db, k, field, next ? k->first : k->last, found)) != DB_OKAY) return st;
            break;
        }
        std::string key = pos.key;
        int64_t id = pos.id;
        sqlite3_stmt* same = next ? k->nextSame : k->prevSame;
        sqlite3_bind_blob(same, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        // Duplicates of the position's value first; a "between" position has id 0.
        sqlite3_bind_int64(same, 2, id);
        if ((st = Position(db, k, field, same, found)) != DB_OKAY) return st;
        if (!found) {
            sqlite3_stmt* other = next ? k->nextGreater : k->prevLess;
            sqlite3_bind_blob(other, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
            if ((st = Position(db, k, field, other, found)) != DB_OKAY) return st;
        }
        // Past the end: the key has no position, so a further step starts from the other end.
        if (!found) db->keyPos[field].valid = false;
        break;
    }
    }
    return found ? DB_OKAY : DB_NOTFOUND;
}

}  // namespace

int d_keyfind(int field, const void* keyval, DB_TASK* task, int dbn) {
    return Navigate(task, dbn, field, Step::Find, keyval);
}
int d_keyfrst(int field, DB_TASK* task, int dbn) { return Navigate(task, dbn, field, Step::First, nullptr); }
int d_keylast(int field, DB_TASK* task, int dbn) { return Navigate(task, dbn, field, Step::Last, nullptr); }
int d_keynext(int field, DB_TASK* task, int dbn) { return Navigate(task, dbn, field, Step::Next, nullptr); }
int d_keyprev(int field, DB_TASK* task, int dbn) { return Navigate(task, dbn, field, Step::Prev, nullptr); }
