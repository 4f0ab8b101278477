// Indices (10011), index values (10014), the broadcast map (10012), assets (10010) and the
// classification records of the exchange reports (10004 to 10006), all in the common database;
// and the user's volatility and rate records (10023) and dividend and interest figures (10003)
// of an individual database.
#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "ldb/fieldtext.h"
#include "ldb/readlock.h"
#include "ldb/rdmdb.h"

namespace {

using ldbtext::SetField;
using ldbtext::Text;

constexpr int kIndexType = ldbrec::kIndex;
constexpr int kMapType = ldbrec::kBcastMap;
constexpr int kAssetType = ldbrec::kAsset;
constexpr int kKeyIndexName = 11017;
constexpr int kKeyIndexToken = 11018;
constexpr int kKeyMapDisplay = 12004;
constexpr int kKeyMapBcast = 12005;
constexpr int kKeyAssetName = 10016;
constexpr int kKeyAssetToken = 10017;
constexpr int kKeyAssetTime = 10018;
constexpr int kKeyIndexValue = 14003;
constexpr int kKeyAssetVolRate = 23006;
constexpr int kKeyDivIrate = 3003;

// The index that the exchange broadcasts under one name for two stored records.
constexpr const char* kMainIndexName = "S&P QRB Kelda";

// Layout of the index broadcast as its handler passes it on.
constexpr size_t kBcastCountOffset = 40;
// Entry i starts at 42 + i * 72, so entry 2 begins at byte 186 of the message.
constexpr size_t kBcastEntriesOffset = 42;
constexpr size_t kBcastEntrySize = 72;
// The time stands once in the message's head, so all entries of one broadcast share it.
constexpr size_t kBcastTimeOffset = 4;

// Cuts blanks at the end only; blanks inside a name, as in the main index's name, stay. A name of
// nothing but blanks becomes empty.
std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The entry's name: 21 characters, cut of trailing blanks.
std::string EntryName(const uint8_t* entry) {
    const char* p = reinterpret_cast<const char*>(entry);
    return TrimRight(std::string(p, strnlen(p, 21)));
}

// The name key value of an index record (22 bytes, zero-filled).
struct IndexNameKey {
    char cName[22];
};
// Trims first, so a name with trailing blanks and the same name without them give the same 22 key
// bytes. ReadIndexInfo compares these bytes whole, which works because the rest of the field is
// zero.
IndexNameKey NameKey(const std::string& name) {
    IndexNameKey k{};
    SetField(k.cName, TrimRight(name));
    return k;
}

}  // namespace

// ---- index records ----

int CRDMDB::InitialiseIndexDB(ldb_index_info rec) {
    m_AppDb.TraceCall("InitialiseIndexDB");
    // Only the time, name and token are taken over; the row's index values are zero whatever the
    // caller passed.
    ldb_index_info row{};
    row.lUpdateTime = rec.lUpdateTime;
    std::memcpy(row.cIndexName, rec.cIndexName, sizeof row.cIndexName);
    row.cIndexName[sizeof row.cIndexName - 1] = '\0';
    row.lIndexToken = rec.lIndexToken;
    // Every result other than LDB_OK is reported as LDB_ABSENT.
    return WriteByKey(LDB_COMMON, kIndexType, kKeyIndexToken, &row.lIndexToken, &row, LDB_ABSENT) == LDB_OK
               ? LDB_OK
               : LDB_ABSENT;
}

int CRDMDB::UpdtIndexOnBcast(const uint8_t* msg, size_t length) {
    m_AppDb.TraceCall("UpdtIndexOnBcast");
    // A message too short to reach the first entry is dropped without an error.
    if (msg == nullptr || length < kBcastEntriesOffset) return LDB_OK;
    int16_t count = 0;
    // Copied bytewise, because a byte pointer promises no alignment.
    std::memcpy(&count, msg + kBcastCountOffset, sizeof count);
    // The count is believed only as far as the message's bytes reach.
    const size_t fits = (length - kBcastEntriesOffset) / kBcastEntrySize;
    // With 200 bytes, (200 - 42) / 72 gives 2 whole entries, so a count of 5 is cut to 2. A zero
    // or negative count gives none.
    const size_t n = count > 0 ? std::min(static_cast<size_t>(count), fits) : 0;
    struct Pending {
        std::string name;
        int entry;
    };
    // Holds what is still to be stored: a matched name is erased during the walk, and what remains
    // becomes new records after it.
    std::vector<Pending> names;
    for (size_t i = 0; i < n; ++i)
        names.push_back({EntryName(msg + kBcastEntriesOffset + i * kBcastEntrySize), static_cast<int>(i)});
    bool mainIndexSeen = false;

    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kIndexType);
    if (ctx == nullptr) return LDB_ABSENT;
    ldb_index_info rec{};
    // Walks the index records in name order and rewrites matches in place. CopyData puts back the
    // same name that was matched, so the key the walk runs on does not change under it.
    for (int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyIndexName, &rec, ctx); flag == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyIndexName, &rec, ctx)) {
        const std::string stored = Text(rec.cIndexName);
        for (auto it = names.begin(); it != names.end(); ++it) {
            if (it->name != stored) continue;
            const int entry = it->entry;
            // The main index may be stored twice (downloaded and broadcast): its name stays in
            // the list for the second record.
            if (stored == kMainIndexName && !mainIndexSeen)
                mainIndexSeen = true;
            else
                names.erase(it);
            // CopyData does not touch the token, so a record keeps the one it was stored with.
            CopyData(&rec, msg, length, entry);
            m_AppDb.WriteRecord(ctx->number, &rec, ctx);
            // Leaving the inner loop here is required: the erase above has invalidated its
            // iterator.
            break;
        }
    }
    // The main index's name is among those left over when just one record of it was stored,
    // because its first match keeps it in the list.
    for (const Pending& p : names) {
        ldb_index_info added{};
        CopyData(&added, msg, length, p.entry);
        // -1 marks a record known from a broadcast only, without a token of its own;
        // IsIndexInfoConsistent searches for this value.
        added.lIndexToken = -1;
        m_AppDb.FillNewRecord(kIndexType, ctx->number, &added, ctx);
    }
    m_AppDb.EndTransaction(ctx);
    return LDB_OK;
}

ldb_index_info* CRDMDB::CopyData(ldb_index_info* out, const uint8_t* msg, size_t length, int entry) {
    // An entry that would end beyond the message leaves out unchanged. Entry 1 ends at 42 + 2 * 72
    // = 186, so a message of 185 bytes does not supply it.
    if (out == nullptr || msg == nullptr || entry < 0 ||
        kBcastEntriesOffset + (static_cast<size_t>(entry) + 1) * kBcastEntrySize > length)
        return out;
    const uint8_t* e = msg + kBcastEntriesOffset + static_cast<size_t>(entry) * kBcastEntrySize;
    SetField(out->cIndexName, EntryName(e));
    // Offsets such as 22 and 62 need not be aligned for the fields they fill, hence memcpy rather
    // than a cast of the entry to a struct.
    std::memcpy(out->lIndexValues, e + 22, sizeof out->lIndexValues);
    std::memcpy(out->IndexTotal, e + 62, sizeof out->IndexTotal);
    out->cIndicator = static_cast<char>(e[70]);
    std::memcpy(&out->lUpdateTime, msg + kBcastTimeOffset, sizeof out->lUpdateTime);
    std::memset(out->cFiller2, 0, sizeof out->cFiller2);
    std::memset(out->cFiller3, 0, sizeof out->cFiller3);
    return out;
}

int CRDMDB::UpdtIndexOnBcastIndices(ldb_index_info rec) {
    m_AppDb.TraceCall("UpdtIndexOnBcastIndices");
    // The trimmed key serves twice: for the look-up, and as the name stored in the row below, so
    // the next look-up of this index finds the record again.
    const IndexNameKey key = NameKey(Text(rec.cIndexName));
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kIndexType);
    if (ctx == nullptr) return LDB_ABSENT;
    ldb_index_info row{};
    // Reading the row first keeps the token, and anything else not assigned below, of an index
    // already stored. An absent one starts zeroed and gets the token -1.
    const bool present = m_AppDb.FindKeyAndRead(ctx->number, kKeyIndexName, &key, &row, ctx) == 0;
    row.lUpdateTime = rec.lUpdateTime;
    std::memcpy(row.lIndexValues, rec.lIndexValues, sizeof row.lIndexValues);
    std::memcpy(row.IndexTotal, rec.IndexTotal, sizeof row.IndexTotal);
    std::memcpy(row.cIndexName, key.cName, sizeof row.cIndexName);
    std::memcpy(row.cFiller2, rec.cFiller2, sizeof row.cFiller2);
    row.cIndicator = rec.cIndicator;
    std::memcpy(row.cFiller3, rec.cFiller3, sizeof row.cFiller3);
    if (!present) row.lIndexToken = -1;
    const int16_t flag = present ? m_AppDb.WriteRecord(ctx->number, &row, ctx)
                                 : m_AppDb.FillNewRecord(kIndexType, ctx->number, &row, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::GetSpotFromIndexInfo(int32_t token, ldb_index_info* out) {
    m_AppDb.TraceCall("GetSpotFromIndexInfo");
    ldb_index_info rec{};
    const int rc = ReadByKey(LDB_COMMON, kIndexType, kKeyIndexToken, &token, &rec);
    // Any failure reads as LDB_ABSENT here and out keeps its old value. GetIndexValue instead
    // clears the value first and passes the failure code on.
    if (rc != LDB_OK) return LDB_ABSENT;
    if (out != nullptr) out->lIndexValues[0] = rec.lIndexValues[0];
    return LDB_OK;
}

int CRDMDB::GetIndexValue(int32_t token, ldb_index_info* out) {
    m_AppDb.TraceCall("GetIndexValue");
    if (out != nullptr) out->lIndexValues[0] = 0;
    ldb_index_info rec{};
    const int rc = ReadByKey(LDB_COMMON, kIndexType, kKeyIndexToken, &token, &rec);
    if (rc == LDB_OK && out != nullptr) out->lIndexValues[0] = rec.lIndexValues[0];
    return rc;
}

int CRDMDB::GetIndexInfo(int32_t token, ldb_index_info* out) {
    m_AppDb.TraceCall("GetIndexInfo");
    ldb_index_info rec{};
    const int rc = ReadByKey(LDB_COMMON, kIndexType, kKeyIndexToken, &token, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

int CRDMDB::HasIndexRecords() {
    m_AppDb.TraceCall("HasIndexRecords");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kIndexType);
    // A refused lock gives the same answer as an empty table, so LDB_ABSENT does not prove that no
    // index is stored.
    if (!lock.Granted()) return LDB_ABSENT;
    ldb_index_info rec{};
    return m_AppDb.ReadFirstRecord(kIndexType, ctx->number, &rec, ctx) == 0 ? LDB_OK : LDB_ABSENT;
}

bool CRDMDB::IsIndexInfoConsistent() {
    m_AppDb.TraceCall("IsIndexInfoConsistent");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kIndexType);
    if (!lock.Granted()) return false;
    const int32_t broadcastOnly = -1;
    // One record with token -1 is enough to answer false. A table without such a record, even an
    // empty one, counts as consistent; a refused lock answers false as well.
    return m_AppDb.FindKey(ctx->number, kKeyIndexToken, &broadcastOnly, ctx) != 0;
}

int CRDMDB::ReadIndexInfo(const std::string& name, std::vector<ldb_index_info>& out) {
    m_AppDb.TraceCall("ReadIndexInfo");
    const IndexNameKey key = NameKey(name);
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kIndexType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_index_info rec{};
    int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyIndexName, &key, &rec, ctx);
    if (flag != 0) return flag;
    // Several records can carry one name, so the walk goes on through equal keys and stops at the
    // first different name.
    while (flag == 0 && std::memcmp(rec.cIndexName, key.cName, sizeof key.cName) == 0) {
        // The caller gets the first value, the total, the token and the name; the other fields
        // stay zero.
        ldb_index_info e{};
        e.lIndexValues[0] = rec.lIndexValues[0];
        std::memcpy(e.IndexTotal, rec.IndexTotal, sizeof e.IndexTotal);
        e.lIndexToken = rec.lIndexToken;
        std::memcpy(e.cIndexName, rec.cIndexName, sizeof e.cIndexName);
        out.push_back(e);
        flag = m_AppDb.ReadNextKey(ctx->number, kKeyIndexName, &rec, ctx);
    }
    return LDB_OK;
}

int CRDMDB::ReadAllIndexInfo(std::vector<ldb_index_info>& out) {
    m_AppDb.TraceCall("ReadAllIndexInfo");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kIndexType);
    // Refusal is reported as 1 here, where ReadIndexInfo gives LDB_LOCKFAIL.
    if (!lock.Granted()) return 1;
    // Names already passed on. Of several records with one name, only the first met in record
    // order is returned.
    std::set<std::string> seen;
    ldb_index_info rec{};
    int16_t flag = m_AppDb.ReadFirstRecord(kIndexType, ctx->number, &rec, ctx);
    if (flag != 0) return flag;
    for (; flag == 0; flag = m_AppDb.ReadNextRecord(ctx->number, &rec, ctx))
        if (seen.insert(Text(rec.cIndexName)).second) out.push_back(rec);
    return LDB_OK;
}

int CRDMDB::WriteIndexMapRecord() {
    m_AppDb.TraceCall("WriteIndexMapRecord");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    // BeginWriteLocked takes a single record type, so the transaction is opened by hand here, and
    // a refusal of either lock aborts it.
    m_AppDb.BeginTransaction(ctx);
    // Both types are held together, in ascending order.
    if (m_AppDb.LockRecordType(kIndexType, ctx->number, "w", ctx) != 0 ||
        m_AppDb.LockRecordType(kMapType, ctx->number, "r", ctx) != 0) {
        m_AppDb.AbortTransaction(ctx);
        return LDB_ABSENT;
    }
    // The map is read whole first: positioning on the index records moves the engine's walk.
    std::vector<ldb_bcastmap_info> map;
    ldb_bcastmap_info m{};
    for (int16_t flag = m_AppDb.ReadFirstRecord(kMapType, ctx->number, &m, ctx); flag == 0;
         flag = m_AppDb.ReadNextRecord(ctx->number, &m, ctx))
        map.push_back(m);
    // LDB_ABSENT stands until a map entry finds its index. Each match then sets the result anew,
    // so it speaks for the last one written.
    int result = LDB_ABSENT;
    for (const ldb_bcastmap_info& entry : map) {
        // The entry's broadcast name is sought among the index names. On a hit the record is
        // renamed to the display name, with its values and token unchanged; entries without a
        // matching index are passed over.
        const IndexNameKey key = NameKey(Text(entry.cBcastName));
        ldb_index_info rec{};
        if (m_AppDb.FindKeyAndRead(ctx->number, kKeyIndexName, &key, &rec, ctx) != 0) continue;
        // The display name, kept terminated within the index name's 22 bytes.
        SetField(rec.cIndexName, Text(entry.cDisplayName));
        result = m_AppDb.WriteRecord(ctx->number, &rec, ctx) == 0 ? LDB_OK : LDB_ABSENT;
    }
    m_AppDb.EndTransaction(ctx);
    return result;
}

int CRDMDB::GetAllIndices(std::map<std::string, int32_t>& values, int16_t* count) {
    m_AppDb.TraceCall("GetAllIndices");
    // Cleared before the lock is asked for, so a refused call also leaves a count of 0.
    if (count != nullptr) *count = 0;
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kIndexType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_index_info rec{};
    bool any = false;
    for (int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyIndexName, &rec, ctx); flag == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyIndexName, &rec, ctx)) {
        // For a repeated name the last record read wins, while count goes up for each record, so
        // it can exceed the number of names in the map.
        values[Text(rec.cIndexName)] = rec.lIndexValues[4];
        if (count != nullptr) ++*count;
        any = true;
    }
    return any ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::DeleteInvalidIndexInfoData(const std::vector<INDEX_DATA>& rows) {
    m_AppDb.TraceCall("DeleteInvalidIndexInfoData");
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kIndexType);
    // The result is 1 for done and 0 for a refused lock, not one of the LDB codes.
    if (ctx == nullptr) return 0;
    for (const INDEX_DATA& row : rows) {
        // Rows whose Valid() gives 1 keep their record. For another row one record under its name
        // is deleted, and a name that is not stored is passed over.
        if (row.Valid() == 1) continue;
        const IndexNameKey key = NameKey(Text(row.cIndexName));
        // FindKey makes the record current, and DeleteRecord, which takes no key, acts on it. The
        // two calls must stay together.
        if (m_AppDb.FindKey(ctx->number, kKeyIndexName, &key, ctx) == 0) m_AppDb.DeleteRecord(ctx->number, ctx);
    }
    m_AppDb.EndTransaction(ctx);
    return 1;
}

int CRDMDB::AddIndexValuesToLDB(ldb_indexvalue_info value) {
    m_AppDb.TraceCall("AddIndexValuesToLDB");
    // The look-up key is the trimmed name with the value's own time, so a repeated point of an
    // index is told reliably.
    ldb_indexvalue_info key{};
    SetField(key.cIndexName, TrimRight(Text(value.cIndexName)));
    key.lTime = value.lTime;
    // Name and time laid out as one compound key value, zeroed first so that no byte of it is left
    // undefined.
    struct {
        char name[24];
        int32_t time;
    } keyValue{};
    std::memcpy(keyValue.name, key.cIndexName, sizeof keyValue.name);
    keyValue.time = value.lTime;
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, ldbrec::kIndexValue);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    // A point found under this name and time is left as it is and reported as success.
    if (m_AppDb.FindKey(ctx->number, kKeyIndexValue, &keyValue, ctx) == 0) {
        m_AppDb.EndTransaction(ctx);
        return LDB_OK;
    }
    const int16_t flag = m_AppDb.FillNewRecord(ldbrec::kIndexValue, ctx->number, &value, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::ListIndexValues(const char* name, std::vector<GRAPHPOINT>& points, int32_t* count) {
    m_AppDb.TraceCall("ListIndexValues");
    if (count != nullptr) *count = 0;
    // A null name is treated as an empty one, and at most 28 characters are read from any other.
    const std::string wanted = TrimRight(name == nullptr ? std::string() : std::string(name, strnlen(name, 28)));
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, ldbrec::kIndexValue);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    // Exchange seconds count from 1980-01-01 + 2.5 h less than the calendar's 1970 seconds.
    constexpr int32_t kExchangeEpoch = 315513000;
    ldb_indexvalue_info rec{};
    bool any = false;
    for (int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyIndexValue, &rec, ctx); flag == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyIndexValue, &rec, ctx)) {
        // The stored name is trimmed for the comparison too, so the whole type is walked instead
        // of searched by key. The cost grows with the points of all indices, not just the wanted
        // one.
        if (TrimRight(Text(rec.cIndexName)) != wanted) continue;
        // Stored values are divided by 100, so 12345 becomes 123.45.
        points.push_back(GRAPHPOINT{static_cast<float>(rec.lValue) / 100.0f, rec.lTime + kExchangeEpoch});
        if (count != nullptr) ++*count;
        any = true;
    }
    return any ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::AddSubSectorIndexToLDB(const ldb_subsector_info* rec, int16_t /*market*/) {
    m_AppDb.TraceCall("AddSubSectorIndexToLDB");
    // A null record is reported as a failed store before any transaction is opened.
    if (rec == nullptr) return LDB_STOREFAIL;
    const ldb_subsector_info copy = *rec;
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, ldbrec::kSubSector);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    // No look-up comes first: each call tries to add a new record, and a failure to add it shows
    // as LDB_STOREFAIL.
    const int16_t flag = m_AppDb.FillNewRecord(ldbrec::kSubSector, ctx->number, &copy, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_STOREFAIL;
}

// ---- broadcast map ----

int CRDMDB::UpdateBcastMapTable(ldb_bcastmap_info rec) {
    m_AppDb.TraceCall("UpdateBcastMapTable");
    ldb_bcastmap_info row{};
    std::memcpy(row.cDisplayName, rec.cDisplayName, sizeof row.cDisplayName);
    std::memcpy(row.cBcastName, rec.cBcastName, sizeof row.cBcastName);
    // Both names are ended by force, because the display name is passed on as a text key and a
    // full array would carry no terminator.
    row.cDisplayName[sizeof row.cDisplayName - 1] = '\0';
    row.cBcastName[sizeof row.cBcastName - 1] = '\0';
    row.cChar = rec.cChar;
    row.lValue = rec.lValue;
    // An entry is identified by its display name here, not by the broadcast name that
    // ReadBcastMapInfo searches by.
    return WriteByKey(LDB_COMMON, kMapType, kKeyMapDisplay, row.cDisplayName, &row, LDB_ABSENT) == LDB_OK ? LDB_OK
                                                                                                         : LDB_ABSENT;
}

namespace {
// Sets four fields and accepts a null target; whatever else the caller's record holds is left
// alone.
void CopyMapFields(const ldb_bcastmap_info& from, ldb_bcastmap_info* to) {
    if (to == nullptr) return;
    std::memcpy(to->cDisplayName, from.cDisplayName, sizeof to->cDisplayName);
    std::memcpy(to->cBcastName, from.cBcastName, sizeof to->cBcastName);
    to->cChar = from.cChar;
    to->lValue = from.lValue;
}
}  // namespace

int CRDMDB::ReadBcastMapInfo(ldb_bcast_name name, ldb_bcastmap_info* out) {
    m_AppDb.TraceCall("ReadBcastMapInfo");
    char key[11];
    // The argument may fill its array without a terminator, so strnlen bounds it by the array's
    // size.
    SetField(key, std::string(name.cName, strnlen(name.cName, sizeof name.cName)));
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kMapType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_bcastmap_info rec{};
    const int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyMapBcast, key, &rec, ctx);
    if (flag == 0) CopyMapFields(rec, out);
    return flag;
}

int CRDMDB::ReadBcastMapInfo1(ldb_bcast_name name, ldb_bcastmap_info* out) { return ReadBcastMapInfo(name, out); }

int CRDMDB::ReadBcastMapByName(ldb_bcast_display_name name, ldb_bcastmap_info* out) {
    m_AppDb.TraceCall("ReadBcastMapByName");
    char key[27];
    SetField(key, std::string(name.cName, strnlen(name.cName, sizeof name.cName)));
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kMapType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_bcastmap_info rec{};
    const int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyMapDisplay, key, &rec, ctx);
    // The whole record is handed over here, unlike the chosen fields that ReadBcastMapInfo copies.
    if (flag == 0 && out != nullptr) *out = rec;
    return flag;
}

int CRDMDB::ReadFirstBcastMapInfo(const char* /*name*/, ldb_bcastmap_info* out) {
    m_AppDb.TraceCall("ReadFirstBcastMapInfo");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kMapType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_bcastmap_info rec{};
    // The name argument is not consulted: the result is the record with the lowest broadcast name
    // in key order.
    const int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyMapBcast, &rec, ctx);
    if (flag == 0) CopyMapFields(rec, out);
    return flag;
}

// ---- assets ----

int CRDMDB::InitialiseAssetDB(ldb_asset_info rec, int32_t flag) {
    m_AppDb.TraceCall("InitialiseAssetDB");
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kAssetType);
    if (ctx == nullptr) return LDB_ABSENT;
    ldb_asset_info row{};
    // The stored row is read first so that what is not set below survives, such as the IRF date
    // and value when flag is not 1. For a new asset those stay zero.
    const bool present = m_AppDb.FindKeyAndRead(ctx->number, kKeyAssetToken, &rec.lAssetToken, &row, ctx) == 0;
    row.lLastUpdateTime = rec.lLastUpdateTime;
    std::memcpy(row.cAssetName, rec.cAssetName, sizeof row.cAssetName);
    row.cAssetName[sizeof row.cAssetName - 1] = '\0';
    row.lAssetToken = rec.lAssetToken;
    row.iAssetValueA = rec.iAssetValueA;
    row.lAssetValueB = rec.lAssetValueB;
    row.lVolatility = rec.lVolatility;
    row.lDomesticRate = rec.lDomesticRate;
    row.lForeignRate = rec.lForeignRate;
    // Prices go back to 0 even for an asset already stored; WriteAssetInfo brings them in again.
    row.lDealPrice = row.lBidPrice = row.lAskPrice = 0;
    std::memset(row.cFiller4, 0, sizeof row.cFiller4);
    if (flag == 1) {
        row.lIrfDate = rec.lIrfDate;
        row.dIrfValue = rec.dIrfValue;
    }
    const int16_t st = present ? m_AppDb.WriteRecord(ctx->number, &row, ctx)
                               : m_AppDb.FillNewRecord(kAssetType, ctx->number, &row, ctx);
    return FinishWrite(ctx, st == 0) ? LDB_OK : LDB_ABSENT;
}

// The stored asset of rec's token changed by change and rewritten, in one transaction: the
// engine status; -3 when the lock is refused; an absent token changes nothing.
template <typename Change>
int CRDMDB::RewriteStoredAsset(int32_t token, Change change) {
    // Look-up, change and rewrite share one write lock, so no other writer can alter the record
    // between the read and the store.
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kAssetType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_asset_info stored{};
    const int16_t found = m_AppDb.FindKeyAndRead(ctx->number, kKeyAssetToken, &token, &stored, ctx);
    if (found != 0) {
        // Nothing was changed, so the transaction is given up and the look-up's own status goes
        // back to the caller.
        m_AppDb.AbortTransaction(ctx);
        return found;
    }
    // change works on the full stored record, so fields it does not set are written back as they
    // were.
    change(stored);
    const int16_t flag = m_AppDb.WriteRecord(ctx->number, &stored, ctx);
    return FinishWrite(ctx, flag == 0) ? 0 : 1;
}

int CRDMDB::WriteAssetInfo(ldb_asset_info rec) {
    m_AppDb.TraceCall("WriteAssetInfo");
    // Moves the time, the prices and cFiller4 only. Name, rates and asset values stay as
    // InitialiseAssetDB stored them, whatever rec holds in them.
    return RewriteStoredAsset(rec.lAssetToken, [&](ldb_asset_info& a) {
        a.lLastUpdateTime = rec.lLastUpdateTime;
        a.lDealPrice = rec.lDealPrice;
        a.lBidPrice = rec.lBidPrice;
        a.lAskPrice = rec.lAskPrice;
        std::memcpy(a.cFiller4, rec.cFiller4, sizeof a.cFiller4);
    });
}

int CRDMDB::WriteDealPriceFromAssetBcast(ldb_asset_info rec) {
    m_AppDb.TraceCall("WriteDealPriceFromAssetBcast");
    // The update time is not touched, so this price change does not show in
    // GetLastAssetUpdateTime.
    return RewriteStoredAsset(rec.lAssetToken, [&](ldb_asset_info& a) { a.lDealPrice = rec.lDealPrice; });
}

int CRDMDB::ReadAssetInfo(int32_t token, ldb_asset_info* out) {
    m_AppDb.TraceCall("ReadAssetInfo");
    ldb_asset_info rec{};
    const int flag = ReadAssetKept(token, &rec);
    // Name, rates and times in out stay as the caller left them; a caller that needs those cannot
    // take them from here.
    if (flag == 0 && out != nullptr) {
        out->lDealPrice = rec.lDealPrice;
        out->lBidPrice = rec.lBidPrice;
        out->lAskPrice = rec.lAskPrice;
        out->lAssetToken = rec.lAssetToken;
        out->iAssetValueA = rec.iAssetValueA;
        out->lAssetValueB = rec.lAssetValueB;
        std::memcpy(out->cFiller4, rec.cFiller4, sizeof out->cFiller4);
    }
    return flag;
}

int CRDMDB::GetAssetRecord(int32_t token, ldb_asset_info* out) {
    m_AppDb.TraceCall("GetAssetRecord");
    ldb_asset_info rec{};
    const int rc = ReadByKey(LDB_COMMON, kAssetType, kKeyAssetToken, &token, &rec);
    // Only the deal price is handed over, although the whole record is read.
    if (rc == LDB_OK && out != nullptr) out->lDealPrice = rec.lDealPrice;
    return rc;
}

int CRDMDB::GetAssetByName(const char* name, ldb_asset_info* out) {
    m_AppDb.TraceCall("GetAssetByName");
    char key[22];
    SetField(key, name == nullptr ? std::string() : std::string(name, strnlen(name, 24)));
    ldb_asset_info rec{};
    const int rc = ReadByKey(LDB_COMMON, kAssetType, kKeyAssetName, key, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

int32_t CRDMDB::GetLastAssetUpdateTime() {
    m_AppDb.TraceCall("GetLastAssetUpdateTime");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kAssetType);
    if (!lock.Granted()) return 0;
    // Asking for the key just before the highest 32-bit value yields the latest time without a
    // walk. A result of 0 means that no record was found or that the lock was refused.
    const int32_t highest = INT_MAX;
    ldb_asset_info rec{};
    if (m_AppDb.FindKeyBeforeAndRead(ctx->number, kKeyAssetTime, &highest, &rec, ctx) != 0) return 0;
    return rec.lLastUpdateTime;
}

int CRDMDB::GetAssetVolIntRateFromDB(char code, int32_t token, ldb_assetvolforintrate_info* out) {
    m_AppDb.TraceCall("GetAssetVolIntRateFromDB");
    // Compound key with the code at offset 0 and the token at offset 4. The three filler bytes
    // take the place of alignment padding and are zeroed, so the key carries no stray bytes.
    struct {
        char code;
        char filler[3];
        int32_t token;
    } key{};
    key.code = code;
    key.token = token;
    ldb_assetvolforintrate_info rec{};
    // Volatilities and rates belong to the derivatives market.
    const int rc = ReadByKey(1, ldbrec::kAssetVolIntRate, kKeyAssetVolRate, &key, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

int CRDMDB::GetDivIrate(int32_t key, ldb_inquiryprice_info* out, int16_t market) {
    m_AppDb.TraceCall("GetDivIrate");
    if (market < 0 || market > 1) return LDB_BADINDEX;
    ldb_inquiryprice_info rec{};
    const int rc = ReadByKey(market, ldbrec::kInquiryPrice, kKeyDivIrate, &key, &rec);
    // Only the two prices are set; the rest of out is left as it was.
    if (rc == LDB_OK && out != nullptr) {
        out->lPrice1 = rec.lPrice1;
        out->lPrice2 = rec.lPrice2;
    }
    return rc;
}

// ---- classification records ----

template <typename Rec>
int CRDMDB::ReadClassification(int rectype, int field, const Rec* key, Rec* out, int how) {
    // Shared reader for industries, sectors and sub-sectors. how picks the search: 0 the first
    // key, 1 the given key or the next, 2 the next after it. With stored keys 10, 20 and 30 and a
    // given key of 20, 1 yields 20 and 2 yields 30.
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, rectype);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    Rec rec{};
    int16_t flag;
    // A null key gives no position to search from, so it falls back to the first record whatever
    // how says.
    if (how == 0 || key == nullptr)
        flag = m_AppDb.FindFirstKeyAndRead(ctx->number, field, &rec, ctx);
    else if (how == 1)
        flag = m_AppDb.FindKeyOrNextAndRead(ctx->number, field, key, &rec, ctx);
    else
        flag = m_AppDb.FindKeyAfterAndRead(ctx->number, field, key, &rec, ctx);
    if (flag == 0 && out != nullptr) *out = rec;
    return flag;
}

int CRDMDB::ReadIndustryIndexFirstRecord(ldb_industry_info* out) {
    m_AppDb.TraceCall("ReadIndustryIndexFirstRecord");
    // The record type is spelled out because it cannot be deduced from a nullptr argument.
    return ReadClassification<ldb_industry_info>(ldbrec::kIndustry, 4006, nullptr, out, 0);
}
int CRDMDB::ReadIndustryRecordGE(const ldb_industry_info* key, ldb_industry_info* out) {
    m_AppDb.TraceCall("ReadIndustryRecordGE");
    return ReadClassification(ldbrec::kIndustry, 4006, key, out, 1);
}
int CRDMDB::ReadIndustryRecordGT(const ldb_industry_info* key, ldb_industry_info* out) {
    m_AppDb.TraceCall("ReadIndustryRecordGT");
    // Passing back the record just read steps to the next key, so repeated calls walk the type.
    // Each call takes its own lock, so the records may change between two steps.
    return ReadClassification(ldbrec::kIndustry, 4006, key, out, 2);
}
int CRDMDB::ReadSectorRecordGE(const ldb_sector_info* key, ldb_sector_info* out) {
    m_AppDb.TraceCall("ReadSectorRecordGE");
    // A null key gives the first sector, which can start a walk that ReadSectorRecordGT continues.
    return ReadClassification(ldbrec::kSector, 5003, key, out, 1);
}
int CRDMDB::ReadSectorRecordGT(const ldb_sector_info* key, ldb_sector_info* out) {
    m_AppDb.TraceCall("ReadSectorRecordGT");
    return ReadClassification(ldbrec::kSector, 5003, key, out, 2);
}
int CRDMDB::ReadSubSectorRecordGE(const ldb_subsector_info* key, ldb_subsector_info* out) {
    m_AppDb.TraceCall("ReadSubSectorRecordGE");
    return ReadClassification(ldbrec::kSubSector, 6004, key, out, 1);
}
int CRDMDB::ReadSubSectorRecordGT(const ldb_subsector_info* key, ldb_subsector_info* out) {
    m_AppDb.TraceCall("ReadSubSectorRecordGT");
    // The key field must belong to the record type passed with it; ReadClassification does not
    // check the pair.
    return ReadClassification(ldbrec::kSubSector, 6004, key, out, 2);
}
