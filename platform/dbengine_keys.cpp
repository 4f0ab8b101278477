// Key encoding and key navigation of the database engine.
//
// A key is encoded so that comparing the bytes (as SQLite compares blobs) gives the key order:
// signed integers and floating numbers compare as numbers, texts up to their NUL with a shorter
// text before a longer one, and compound keys part by part. Duplicates follow their record id,
// which is the order of insertion.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/dbengine_internal.h"

namespace dbengine {
namespace {

// Numbers are 1 to 8 bytes, little-endian in the records and big-endian in the keys; the usual
// sizes are copied whole.
template <int N>
char* StoreTop(char* p, uint64_t be) {
    std::memcpy(p, &be, N);
    return p + N;
}

char* StoreBigEndian(char* p, uint64_t v, int size) {
    if constexpr (std::endian::native == std::endian::little) {
        const uint64_t be = __builtin_bswap64(v << (64 - 8 * size));
        switch (size) {
        case 2: return StoreTop<2>(p, be);
        case 4: return StoreTop<4>(p, be);
        case 8: return StoreTop<8>(p, be);
        default: break;
        }
    }
    for (int i = size - 1; i >= 0; --i) *p++ = static_cast<char>((v >> (8 * i)) & 0xFF);
    return p;
}

template <typename T>
uint64_t Load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint64_t LoadLittleEndian(const unsigned char* p, int size) {
    if constexpr (std::endian::native == std::endian::little) {
        switch (size) {
        case 2: return Load<uint16_t>(p);
        case 4: return Load<uint32_t>(p);
        case 8: return Load<uint64_t>(p);
        default: break;
        }
    }
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// The most bytes a part's encoding takes: its size (8 for a number of any size) and a text's end.
size_t Room(const DbKeyDesc& key) {
    size_t room = 0;
    for (const DbKeyPart& p : key.parts) room += static_cast<size_t>(std::max(p.size, 8)) + 1;
    return room;
}

// Writes one part's encoding at p, which has Room for it; returns its end. Every write of a key
// encodes all its keys, so the bytes go straight into the buffer, not one append at a time.
char* EncodePart(char* p, const DbKeyPart& part, const unsigned char* src) {
    static const unsigned char kZero[64] = {};
    if (src == nullptr) {
        if (part.type == DbKeyType::Text) {
            *p++ = '\0';
            return p;
        }
        src = kZero;
    }
    switch (part.type) {
    case DbKeyType::Int: {
        uint64_t v = LoadLittleEndian(src, part.size);
        return StoreBigEndian(p, v ^ (uint64_t(1) << (8 * part.size - 1)), part.size);
    }
    case DbKeyType::UInt: return StoreBigEndian(p, LoadLittleEndian(src, part.size), part.size);
    case DbKeyType::AbsInt: {
        uint64_t v = LoadLittleEndian(src, part.size);
        uint64_t sign = uint64_t(1) << (8 * part.size - 1);
        if (v & sign) v = (~v + 1) & (part.size == 8 ? ~uint64_t(0) : (sign << 1) - 1);
        return StoreBigEndian(p, v, part.size);
    }
    case DbKeyType::Double:
    case DbKeyType::Float: {
        int size = part.type == DbKeyType::Double ? 8 : 4;
        uint64_t bits = LoadLittleEndian(src, size);
        uint64_t sign = uint64_t(1) << (8 * size - 1);
        uint64_t mask = size == 8 ? ~uint64_t(0) : 0xFFFFFFFFu;
        bits = (bits & sign) ? (~bits & mask) : (bits | sign);
        return StoreBigEndian(p, bits, size);
    }
    case DbKeyType::Text: {
        size_t n = strnlen(reinterpret_cast<const char*>(src), static_cast<size_t>(part.size));
        std::memcpy(p, src, n);
        p += n;
        *p++ = '\0';
        return p;
    }
    case DbKeyType::Bytes:
        std::memcpy(p, src, static_cast<size_t>(part.size));
        return p + part.size;
    }
    return p;
}

// The key's encoding from a record (value false) or from a key value into out, whose buffer is
// kept for the next.
void EncodeInto(const DbKeyDesc& key, const unsigned char* base, bool value, std::string& out) {
    out.resize(Room(key));
    char* const start = out.data();
    char* p = start;
    for (const DbKeyPart& part : key.parts) {
        const int offset = value ? part.valOffset : part.recOffset;
        p = EncodePart(p, part, offset < 0 ? nullptr : base + offset);
    }
    out.resize(static_cast<size_t>(p - start));
}

}  // namespace

std::string EncodeKeyFromRecord(const DbKeyDesc& key, const void* rec) {
    std::string out;
    EncodeKeyFromRecordInto(key, rec, out);
    return out;
}

void EncodeKeyFromRecordInto(const DbKeyDesc& key, const void* rec, std::string& out) {
    EncodeInto(key, static_cast<const unsigned char*>(rec), false, out);
}

bool RecordHoldsKey(const DbKeyDesc& key, const void* rec) {
    if (key.when.recOffset < 0) return true;
    int16_t v = 0;
    std::memcpy(&v, static_cast<const unsigned char*>(rec) + key.when.recOffset, sizeof v);
    return v == key.when.value;
}

std::string EncodeKeyFromValue(const DbKeyDesc& key, const void* value) {
    std::string out;
    EncodeInto(key, static_cast<const unsigned char*>(value), true, out);
    return out;
}

}  // namespace dbengine

using namespace dbengine::detail;

namespace {

enum class Step { Find, FindOrPrev, Seek, SeekPast, First, Last, Next, Prev };

// The record at a key position made current, and kept for the next read while what it was read
// under holds.
void Arrive(OpenDb* db, int field, int type, int64_t id, const void* key, size_t keySize, const void* data,
            size_t dataSize, const Snapshot& seen) {
    KeyPos& pos = db->keyPos[field];
    pos.valid = true;
    pos.id = id;
    pos.pastFirst = false;
    pos.key.assign(static_cast<const char*>(key), keySize);
    db->curId = id;
    db->curType = type;
    db->fetched.id = 0;
    if (seen.stamp == 0 && !seen.own) return;
    db->fetched.id = id;
    db->fetched.type = type;
    db->fetched.seen = seen;
    db->fetched.data.assign(static_cast<const char*>(data), dataSize);
}

// Runs one positioning statement that reads the record with its key; on a row, moves the key
// position and the current record there.
int Position(OpenDb* db, int field, sqlite3_stmt* stmt, int& found) {
    found = 0;
    const int type = db->keyOwner[field];
    db->fetched.id = 0;
    const Snapshot seen = TakeSnapshot(db, type);
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        Arrive(db, field, type, sqlite3_column_int64(stmt, 0), sqlite3_column_blob(stmt, 1),
               static_cast<size_t>(sqlite3_column_bytes(stmt, 1)), sqlite3_column_blob(stmt, 2),
               static_cast<size_t>(sqlite3_column_bytes(stmt, 2)), seen);
        found = 1;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return DB_OKAY;
    return SqlFail(db, "key");
}

// A walk reads ahead: the first step after a position reads a few records, each further read twice
// as many, up to this.
constexpr int kFirstSpan = 4;
constexpr int kLongestSpan = 128;

// One step of a walk from a valid key position: the next read-ahead record when the walk goes on
// from the last one handed out and what they were read under holds, else a new read-ahead.
int WalkStep(OpenDb* db, KeyStmts* k, int field, bool next, int& found) {
    found = 0;
    const int type = db->keyOwner[field];
    KeyPos& pos = db->keyPos[field];
    ReadAhead& a = k->ahead;
    const bool goesOn = a.forward == next && a.next > 0 && a.next <= a.count && a.rows[a.next - 1].id == pos.id &&
                        pos.id != 0 && StillCurrent(db, a.seen, type);
    if (!goesOn || a.next == a.count) {
        if (goesOn && a.complete) {
            pos.valid = false;
            db->fetched.id = 0;
            return DB_OKAY;
        }
        const bool skip = next && pos.pastFirst;
        a.span = goesOn ? std::min(a.span * 2, kLongestSpan) : kFirstSpan;
        a.forward = next;
        a.count = a.next = 0;
        a.seen = TakeSnapshot(db, type);
        // Past a value's first record: the statement passes over it (pos.id is 0 there).
        sqlite3_stmt* page = skip ? k->pageNextPast : next ? k->pageNext : k->pagePrev;
        sqlite3_bind_blob(page, 1, pos.key.data(), int(pos.key.size()), SQLITE_STATIC);
        // Duplicates of the position's value first; a "between" position has id 0.
        sqlite3_bind_int64(page, 2, pos.id);
        sqlite3_bind_int(page, 3, a.span);
        int rc;
        while ((rc = sqlite3_step(page)) == SQLITE_ROW) {
            if (a.rows.size() == a.count) a.rows.emplace_back();
            ReadAhead::Row& row = a.rows[a.count++];
            row.id = sqlite3_column_int64(page, 0);
            row.key.assign(static_cast<const char*>(sqlite3_column_blob(page, 1)),
                           static_cast<size_t>(sqlite3_column_bytes(page, 1)));
            row.data.assign(static_cast<const char*>(sqlite3_column_blob(page, 2)),
                            static_cast<size_t>(sqlite3_column_bytes(page, 2)));
        }
        sqlite3_reset(page);
        sqlite3_clear_bindings(page);
        if (rc != SQLITE_DONE) {
            a.count = 0;
            return SqlFail(db, "key");
        }
        a.complete = a.count < static_cast<size_t>(a.span);
        if (a.count == 0) {
            // Past the end: the key has no position, so a further step starts from the other end.
            pos.valid = false;
            db->fetched.id = 0;
            return DB_OKAY;
        }
    }
    const ReadAhead::Row& row = a.rows[a.next++];
    Arrive(db, field, type, row.id, row.key.data(), row.key.size(), row.data.data(), row.data.size(), a.seen);
    found = 1;
    return DB_OKAY;
}

int Navigate(DB_TASK* task, int dbn, int field, Step step, const void* keyval) {
    int st;
    OpenDb* db = GetDb(task, dbn, st);
    if (db == nullptr) return st;
    KeyStmts* k = GetKey(db, field, st);
    if (k == nullptr) return st;
    int found = 0;
    switch (step) {
    case Step::Find: {
        if (keyval == nullptr) return Fail(task, DB_EBADARG, "key value");
        std::string key = dbengine::EncodeKeyFromValue(*k->desc, keyval);
        sqlite3_bind_blob(k->find, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if ((st = Position(db, field, k->find, found)) != DB_OKAY) return st;
        if (!found) {
            // Between keys: the next key is the first greater, the previous the last smaller.
            KeyPos& p = db->keyPos[field];
            p.valid = true;
            p.key = std::move(key);
            p.id = 0;
            p.pastFirst = false;
        }
        break;
    }
    case Step::FindOrPrev: {
        if (keyval == nullptr) return Fail(task, DB_EBADARG, "key value");
        const std::string key = dbengine::EncodeKeyFromValue(*k->desc, keyval);
        sqlite3_bind_blob(k->findOrPrev, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if ((st = Position(db, field, k->findOrPrev, found)) != DB_OKAY) return st;
        if (!found) {
            // Nothing at or before the value: the find's "between" position, past the start.
            KeyPos& p = db->keyPos[field];
            p.valid = false;
        }
        break;
    }
    case Step::Seek:
    case Step::SeekPast: {
        if (keyval == nullptr) return Fail(task, DB_EBADARG, "key value");
        KeyPos& p = db->keyPos[field];
        p.valid = true;
        p.key = dbengine::EncodeKeyFromValue(*k->desc, keyval);
        p.id = 0;
        p.pastFirst = step == Step::SeekPast;
        return DB_OKAY;
    }
    case Step::First:
        if ((st = Position(db, field, k->first, found)) != DB_OKAY) return st;
        break;
    case Step::Last:
        if ((st = Position(db, field, k->last, found)) != DB_OKAY) return st;
        break;
    case Step::Next:
    case Step::Prev: {
        const bool next = step == Step::Next;
        if (!db->keyPos[field].valid) {
            if ((st = Position(db, field, next ? k->first : k->last, found)) != DB_OKAY) return st;
            break;
        }
        if ((st = WalkStep(db, k, field, next, found)) != DB_OKAY) return st;
        break;
    }
    }
    return found ? DB_OKAY : DB_NOTFOUND;
}

}  // namespace

int d_keyfind(int field, const void* keyval, DB_TASK* task, int dbn) {
    return Navigate(task, dbn, field, Step::Find, keyval);
}
int d_keyfindorprev(int field, const void* keyval, DB_TASK* task, int dbn) {
    return Navigate(task, dbn, field, Step::FindOrPrev, keyval);
}
int d_keyseek(int field, const void* keyval, int past, DB_TASK* task, int dbn) {
    return Navigate(task, dbn, field, past != 0 ? Step::SeekPast : Step::Seek, keyval);
}
int d_keyfrst(int field, DB_TASK* task, int dbn) { return Navigate(task, dbn, field, Step::First, nullptr); }
int d_keylast(int field, DB_TASK* task, int dbn) { return Navigate(task, dbn, field, Step::Last, nullptr); }
int d_keynext(int field, DB_TASK* task, int dbn) { return Navigate(task, dbn, field, Step::Next, nullptr); }
int d_keyprev(int field, DB_TASK* task, int dbn) { return Navigate(task, dbn, field, Step::Prev, nullptr); }
