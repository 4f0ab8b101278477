// The user's portfolios (record type 10002 of an individual database, one record per security
// of a portfolio), kept by the security-list windows and by the host's portfolio answer, and the
// records beside them: the market-inquiry prices and the short-descriptor checks.
#include <strings.h>

#include <cstring>
#include <set>
#include <string>

#include "core/wire.h"
#include "ldb/fieldtext.h"
#include "ldb/rdmdb.h"
#include "ldb/readlock.h"

namespace {

constexpr int kPortfolioType = ldbrec::kPortfolio;
// Searched with an ldb_portf_key, which holds the name and the token together, so it points at one
// security within one portfolio.
constexpr int kKeyPortfolioEntry = 2006;
// Records read along this key come in name order, so the securities of one portfolio stand next to
// each other. The loops that stop at the first different name depend on that.
constexpr int kKeyPortfolioName = 2007;
constexpr int kKeyPortfolioTime = 2008;
constexpr int kKeyInquiryPrice = 3003;
constexpr int kKeyDescriptorText = 4003;
constexpr int kKeyDescriptorToken = 4005;
constexpr int kKeySecurityToken = 2064;
// A portfolio listing stops after this many securities.
constexpr size_t kMaxListed = 499;
constexpr int kListFull = -6;
// Returned where a name is not found by the delete and the listings; PortfolioExists answers
// LDB_ABSENT for the same case.
constexpr int kNoPortfolio = 4;
// Ten bytes of name, four of token, four of time and one removal flag make 19; the twentieth byte
// is not read.
constexpr size_t kAnswerEntrySize = 20;

using ldbtext::Text;

// The name key (2007): 11 bytes, NUL-padded.
struct PortfolioName {
    char cName[11];
};

// Copies at most ten characters, so the eleventh byte stays NUL: "GROWTHFUND2025" becomes the key
// "GROWTHFUND". A null name gives a key of zeros, the same as an empty name.
PortfolioName NameKey(const char* name) {
    PortfolioName key{};
    if (name != nullptr) std::memcpy(key.cName, name, strnlen(name, sizeof key.cName - 1));
    return key;
}

// Only ListMembers compares this way. Deleting, replacing and counting compare the names exactly,
// so a spelling that differs in case is another portfolio to them.
bool SameNameIgnoringCase(const ldb_portf_info& rec, const PortfolioName& key) {
    return strcasecmp(Text(rec.cPortfolioName).c_str(), Text(key.cName).c_str()) == 0;
}

// A list element of the portfolio lists: name, origin, token, value and time.
ldb_portf_info Element(const ldb_portf_info& rec, bool withValue) {
    // Starting from zeros matters: cText is not copied and so goes out empty, and without
    // withValue the element carries iValue 0 whatever the record holds.
    ldb_portf_info e{};
    std::memcpy(e.cPortfolioName, rec.cPortfolioName, sizeof e.cPortfolioName);
    e.cKind = rec.cKind;
    e.lToken = rec.lToken;
    if (withValue) e.iValue = rec.iValue;
    e.lUpdateTime = rec.lUpdateTime;
    return e;
}

// A portfolio record as it is stored: under the name given, the spare bytes cleared.
ldb_portf_info StoredRecord(const std::string& name, const ldb_portf_info& rec) {
    // cText is left out of the copies below, so it is stored as zeros whatever the given record
    // has there.
    ldb_portf_info made{};
    ldbtext::SetField(made.cPortfolioName, name);
    made.cKind = rec.cKind;
    made.lToken = rec.lToken;
    made.iValue = rec.iValue;
    made.lUpdateTime = rec.lUpdateTime;
    return made;
}

// Key 4005: the 16-bit value and the token.
struct DescriptorTokenKey {
    // The padding is a named member so that key{} clears it too; the key is handed over by
    // address, and stray bytes would otherwise go with it.
    int16_t iMarketType;
    char cPad[2];
    int32_t lToken;
};
static_assert(sizeof(DescriptorTokenKey) == 8);

}  // namespace

// ---- the user's portfolios ----

int CRDMDB::AddPortfRecord(ldb_portf_info* rec, int16_t index) {
    m_AppDb.TraceCall("AddPortfRecord");
    // Checked before the transaction starts, so there is nothing to undo on this path.
    if (rec == nullptr) return LDB_STOREFAIL;
    // This clears the field in the caller's own record, not just in the stored copy.
    std::memset(rec->cText, 0, sizeof rec->cText);
    ldb_portf_info stored = StoredRecord(Text(rec->cPortfolioName), *rec);
    DB_CONTEXT* ctx = BeginWriteLocked(index, kPortfolioType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    // The comparison tells FinishWrite whether the record was stored. A failed insert and a failed
    // finish both come back as LDB_STOREFAIL.
    return FinishWrite(ctx, m_AppDb.FillNewRecord(kPortfolioType, ctx->number, &stored, ctx) == 0) ? LDB_OK
                                                                                                   : LDB_STOREFAIL;
}

// Finds the first record of the name and deletes along the name key until another name or the end
// turns up, all in one transaction. The name is cut to ten characters first, as in every lookup by
// NameKey.
int CRDMDB::DeleteLDBPortfRecord(const char* name, int16_t index) {
    m_AppDb.TraceCall("DeleteLDBPortfRecord");
    const PortfolioName key = NameKey(name);
    DB_CONTEXT* ctx = BeginWriteLocked(index, kPortfolioType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_portf_info rec{};
    int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyPortfolioName, &key, &rec, ctx);
    // Nothing has been changed yet, so the transaction is simply ended and the caller learns that
    // the name is absent.
    if (flag != 0) {
        m_AppDb.EndTransaction(ctx);
        return kNoPortfolio;
    }
    bool stored = true;
    // The loop steps on from the record just deleted, so ReadNextKey must follow directly; another
    // lookup on the same context in between could move the position.
    while (flag == 0 && Text(rec.cPortfolioName) == Text(key.cName)) {
        if (m_AppDb.DeleteRecord(ctx->number, ctx) != 0) {
            stored = false;
            break;
        }
        flag = m_AppDb.ReadNextKey(ctx->number, kKeyPortfolioName, &rec, ctx);
    }
    // Half a portfolio is never left behind.
    if (!FinishWrite(ctx, stored)) return LDB_STOREFAIL;
    // Both values mean the portfolio was deleted: 0 when a record of another name follows, 1 when
    // no further record could be read. Callers must not take 1 for a failure.
    return flag == 0 ? 0 : 1;
}

// Deletes and inserts run in one transaction, so a failure at any step is reported to FinishWrite
// for the whole exchange set. An empty vector just removes the old portfolios.
int CRDMDB::ReplaceExchangePortfolios(const std::vector<ldb_portf_info>& exchange, int16_t index) {
    m_AppDb.TraceCall("ReplaceExchangePortfolios");
    DB_CONTEXT* ctx = BeginWriteLocked(index, kPortfolioType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    // Whole portfolios go: every record of a name that has a record of the exchange's origin.
    std::set<std::string> names;
    // The names are collected in a pass of their own because the 'E' record may come late. If
    // GROWTH has a record of another kind first and an 'E' record second, a single pass would
    // already have gone past the first one.
    ldb_portf_info rec{};
    for (int16_t f = m_AppDb.ReadFirstRecord(kPortfolioType, ctx->number, &rec, ctx); f == 0;
         f = m_AppDb.ReadNextRecord(ctx->number, &rec, ctx))
        if (rec.cKind == 'E') names.insert(Text(rec.cPortfolioName));
    bool stored = true;
    for (int16_t f = m_AppDb.ReadFirstRecord(kPortfolioType, ctx->number, &rec, ctx); stored && f == 0;
         f = m_AppDb.ReadNextRecord(ctx->number, &rec, ctx))
        if (names.count(Text(rec.cPortfolioName)) != 0) stored = m_AppDb.DeleteRecord(ctx->number, ctx) == 0;
    for (size_t i = 0; stored && i < exchange.size(); ++i) {
        // The kind is taken from each given record and not forced to 'E'. A record given with
        // another kind is not found by the next call's first pass unless its name also has an 'E'
        // record.
        ldb_portf_info made = StoredRecord(Text(exchange[i].cPortfolioName), exchange[i]);
        stored = m_AppDb.FillNewRecord(kPortfolioType, ctx->number, &made, ctx) == 0;
    }
    return FinishWrite(ctx, stored) ? LDB_OK : LDB_STOREFAIL;
}

// Gives the first record in name order, whole and with its cText, where ReadPortfolioInfo passes
// on only the list fields. With a null out it just tells whether a record exists.
int CRDMDB::GetPortfolioInfo(ldb_portf_info* out, int16_t index) {
    m_AppDb.TraceCall("GetPortfolioInfo");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kPortfolioType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_portf_info rec{};
    if (m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyPortfolioName, &rec, ctx) != 0) return LDB_ABSENT;
    if (out != nullptr) *out = rec;
    return LDB_OK;
}

int CRDMDB::GetMultiplePortf(LdbPortfolioList& out, int16_t startFlag, int16_t index) {
    m_AppDb.TraceCall("GetMultiplePortf");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kPortfolioType);
    if (!lock.Granted()) return startFlag;
    // One call lists the whole table, so there is nothing to continue: a nonzero startFlag adds no
    // elements and returns 0.
    if (startFlag != 0) return 0;
    // Every listing starts at the first record in name order.
    ldb_portf_info rec{};
    int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyPortfolioName, &rec, ctx);
    for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, kKeyPortfolioName, &rec, ctx))
        out.push_back(std::make_unique<ldb_portf_info>(Element(rec, false)));
    // The loop ends only on a nonzero flag, so a finished listing, even of an empty table, returns
    // nonzero. Passing that flag back as startFlag then gives 0. The list has one element per
    // security, so names repeat.
    return flag;
}

int CRDMDB::GetPortfUpdateTime(int32_t* out, int16_t index) {
    m_AppDb.TraceCall("GetPortfUpdateTime");
    // Set before the lock is tried, so the caller reads 0 after a refused lock or when no exchange
    // record exists.
    if (out != nullptr) *out = 0;
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kPortfolioType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_portf_info rec{};
    // The largest 32-bit value: searching for it or the nearest key before it lands on the latest
    // time in the table.
    const int32_t greatest = 2147483647;
    for (int16_t flag = m_AppDb.FindKeyOrPrevAndRead(ctx->number, kKeyPortfolioTime, &greatest, &rec, ctx);
         flag == 0; flag = m_AppDb.ReadPrevKey(ctx->number, kKeyPortfolioTime, &rec, ctx)) {
        // The walk goes from late to early, so the first 'E' record has the exchange's latest
        // time. With 300 of another kind, then 'E' at 200 and 'E' at 100, the answer is 200.
        if (rec.cKind != 'E') continue;
        if (out != nullptr) *out = rec.lUpdateTime;
        return LDB_OK;
    }
    return LDB_ABSENT;
}

// Applies the host's answer entry by entry within one transaction: an entry either adds a security
// to a portfolio or removes one. The smaller of count and the bytes present sets the limit: count
// 3 with 50 bytes handles two entries, since the third would need 60.
int CRDMDB::OnPortfResponce(int16_t count, const uint8_t* entries, size_t length, int16_t index) {
    m_AppDb.TraceCall("OnPortfResponce");
    DB_CONTEXT* ctx = BeginWriteLocked(index, kPortfolioType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_portf_info probe{};
    // Read once, before any entry is applied. If the table is empty at that moment, the removal
    // entries are skipped without a search.
    const bool hasRecords = m_AppDb.ReadFirstRecord(kPortfolioType, ctx->number, &probe, ctx) == 0;
    bool stored = true;
    // The count is believed only as far as the entries' bytes go.
    for (size_t n = 0; stored && entries != nullptr && count > 0 && n < static_cast<size_t>(count) &&
                       (n + 1) * kAnswerEntrySize <= length;
         ++n) {
        const uint8_t* e = entries + n * kAnswerEntrySize;
        char name[11] = {};
        std::memcpy(name, e, 10);
        // Strips blanks and NULs from the end only, so "TECH" followed by six blanks becomes
        // "TECH" while a blank inside a name stays. Without this the name would not match keys
        // padded with NULs.
        for (int i = 9; i >= 0 && (name[i] == ' ' || name[i] == 0); --i) name[i] = 0;
        const int32_t token = static_cast<int32_t>(ReadBE32(e + 10));
        const int32_t value = static_cast<int32_t>(ReadBE32(e + 14));
        // Only 'Y' asks for removal; any other byte makes the entry an addition.
        if (e[18] != 'Y') {
            ldb_portf_info rec{};
            std::memcpy(rec.cPortfolioName, name, sizeof rec.cPortfolioName);
            rec.cKind = 'E';
            rec.lToken = token;
            // The entry brings no value for this field, so it is always 1; the number read from
            // offset 14 is stored as the update time below.
            rec.iValue = 1;
            rec.lUpdateTime = value;
            stored = m_AppDb.FillNewRecord(kPortfolioType, ctx->number, &rec, ctx) == 0;
            continue;
        }
        // A removal only removes: no other entry takes the removed entry's value.
        if (!hasRecords) continue;
        ldb_portf_key key{};
        std::memcpy(key.cPortfolioName, name, sizeof name);
        key.lToken = token;
        // A security that is not found is no error: the entry is passed over and stored stays
        // true.
        if (m_AppDb.FindKey(ctx->number, kKeyPortfolioEntry, &key, ctx) == 0)
            stored = m_AppDb.DeleteRecord(ctx->number, ctx) == 0;
    }
    return FinishWrite(ctx, stored) ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::PortfolioExists(const char* name, ldb_portf_info* out, int16_t index) {
    m_AppDb.TraceCall("PortfolioExists");
    const PortfolioName key = NameKey(name);
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kPortfolioType);
    // Not knowing is not "it exists".
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_portf_info rec{};
    if (m_AppDb.FindKeyAndRead(ctx->number, kKeyPortfolioName, &key, &rec, ctx) != 0) {
        // An absent name clears the caller's record, whereas a refused lock leaves it as it was.
        if (out != nullptr) *out = ldb_portf_info{};
        return LDB_ABSENT;
    }
    if (out != nullptr) *out = Element(rec, true);
    return LDB_OK;
}

int CRDMDB::GetTotalPortfSecurities(const char* name, LdbPortfolioList& out, int16_t index) {
    m_AppDb.TraceCall("GetTotalPortfSecurities");
    const PortfolioName key = NameKey(name);
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kPortfolioType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_portf_info rec{};
    int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyPortfolioName, &key, &rec, ctx);
    if (flag != 0) return kNoPortfolio;
    for (; flag == 0 && Text(rec.cPortfolioName) == Text(key.cName);
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyPortfolioName, &rec, ctx)) {
        // The elements carry the name alone, since the caller needs how many there are: the list
        // grows by one for each security.
        auto e = std::make_unique<ldb_portf_info>();
        std::memcpy(e->cPortfolioName, rec.cPortfolioName, sizeof e->cPortfolioName);
        out.push_back(std::move(e));
    }
    // As with the delete, 0 means another portfolio follows and nonzero that the key ran out; the
    // list is complete either way.
    return flag;
}

// The members of a portfolio from the exact name on, while the names agree without regard to
// case: -6 once 499 are listed, 4 when the name is absent, 0 when another portfolio follows, -2
// when the table ended, -3 when the lock is refused.
static int ListMembers(CRDMAppDatabase& app, DB_CONTEXT* ctx, const PortfolioName& key, LdbPortfolioList& out) {
    CReadLock lock(app, ctx, kPortfolioType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_portf_info rec{};
    int16_t flag = app.FindKeyAndRead(ctx->number, kKeyPortfolioName, &key, &rec, ctx);
    if (flag != 0) return kNoPortfolio;
    for (; flag == 0 && SameNameIgnoringCase(rec, key);
         flag = app.ReadNextKey(ctx->number, kKeyPortfolioName, &rec, ctx)) {
        out.push_back(std::make_unique<ldb_portf_info>(Element(rec, true)));
        // Tested after the element is added, so a portfolio of exactly 499 also returns kListFull.
        // The size includes whatever the caller's list already held on entry.
        if (out.size() >= kMaxListed) return kListFull;
    }
    return flag == 0 ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::ReadMultiplePortf(const char* name, LdbPortfolioList& out, int16_t index) {
    m_AppDb.TraceCall("ReadMultiplePortf");
    // The same listing as ReadPortfolioMembers; only the parameter order differs.
    return ListMembers(m_AppDb, GetDBContext(index), NameKey(name), out);
}

int CRDMDB::ReadPortfolioMembers(const char* name, int16_t index, LdbPortfolioList& out) {
    m_AppDb.TraceCall("ReadPortfolioMembers");
    return ListMembers(m_AppDb, GetDBContext(index), NameKey(name), out);
}

int CRDMDB::ReadAllExchPortfsFull(LdbPortfolioList& out, int16_t index) {
    m_AppDb.TraceCall("ReadAllExchPortfsFull");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kPortfolioType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_portf_info rec{};
    int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyPortfolioTime, &rec, ctx);
    // Refers to records of any kind: a table with only user portfolios gets past this and ends
    // with an empty list and LDB_ABSENT.
    if (flag != 0) return kNoPortfolio;
    for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, kKeyPortfolioTime, &rec, ctx))
        if (rec.cKind == 'E') out.push_back(std::make_unique<ldb_portf_info>(rec));
    // The usual end of a complete walk, whether or not elements were added; callers must look at
    // the list, not at this code, to see if anything was found.
    return LDB_ABSENT;
}

int CRDMDB::ReadPortFolioRecord(const ldb_portf_key* key, ldb_portf_info* out, int16_t index) {
    m_AppDb.TraceCall("ReadPortFolioRecord");
    if (key == nullptr) return 1;
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kPortfolioType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_portf_info rec{};
    const int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyPortfolioEntry, key, &rec, ctx);
    // On a miss out keeps its old contents, and the database's own status is returned unchanged.
    if (flag == 0 && out != nullptr) *out = rec;
    return flag;
}

int CRDMDB::ReadPortfolioInfo1(ldb_portf_info* out, const char* name, int16_t index) {
    m_AppDb.TraceCall("ReadPortfolioInfo1");
    const PortfolioName key = NameKey(name);
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kPortfolioType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_portf_info rec{};
    const int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyPortfolioName, &key, &rec, ctx);
    // Unlike PortfolioExists, a miss does not clear out; the caller must check the result before
    // using it.
    if (flag == 0 && out != nullptr) *out = Element(rec, true);
    return flag;
}

int CRDMDB::ReadPortfolioInfo(ldb_portf_info* out, int16_t index) {
    m_AppDb.TraceCall("ReadPortfolioInfo");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kPortfolioType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_portf_info rec{};
    const int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyPortfolioName, &rec, ctx);
    if (flag == 0 && out != nullptr) *out = Element(rec, true);
    return flag;
}

int CRDMDB::ReadPortfolioList(int16_t index, LdbPortfolioList& out) {
    m_AppDb.TraceCall("ReadPortfolioList");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kPortfolioType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_portf_info rec{};
    int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyPortfolioName, &rec, ctx);
    if (flag != 0) return kNoPortfolio;
    std::string last;
    // Needed because last starts empty: without it a portfolio with an empty name at the head of
    // the table would be taken for a repeat.
    bool first = true;
    for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, kKeyPortfolioName, &rec, ctx)) {
        const std::string name = Text(rec.cPortfolioName);
        // Comparing with the previous name is enough to drop repeats, as equal names are adjacent
        // in this order.
        if (!first && name == last) continue;
        first = false;
        last = name;
        auto e = std::make_unique<ldb_portf_info>();
        std::memcpy(e->cPortfolioName, rec.cPortfolioName, sizeof e->cPortfolioName);
        // The kind comes from the first record of the name; later records of the same portfolio
        // are not looked at.
        e->cKind = rec.cKind;
        out.push_back(std::move(e));
    }
    // Also returned after a full list, as in ReadAllExchPortfsFull; an empty table gives
    // kNoPortfolio instead.
    return LDB_ABSENT;
}

// Only adds: existing records of the same names are not removed first, as ReplaceUserPortfolio
// does. Results are 0 for stored and 1 for failed, not the LDB codes.
int CRDMDB::WritePortfolioRecords(const std::vector<ldb_portf_info>& records, int16_t index) {
    m_AppDb.TraceCall("WritePortfolioRecords");
    if (records.empty()) return 0;
    DB_CONTEXT* ctx = GetDBContext(index);
    m_AppDb.BeginTransaction(ctx);
    if (m_AppDb.LockRecordType(kPortfolioType, ctx->number, "w", ctx) != 0) {
        // The transaction was opened before the lock was asked for, so a refusal has to close it
        // here.
        m_AppDb.AbortTransaction(ctx);
        return 1;
    }
    bool stored = true;
    for (const ldb_portf_info& rec : records) {
        // The exchange's portfolios of market 1 come with its answer, not from the list.
        if (index == 1 && rec.cKind == 'E') continue;
        // The record is stored as given, without StoredRecord, so its cText bytes go in as they
        // are.
        if (m_AppDb.FillNewRecord(kPortfolioType, ctx->number, &rec, ctx) != 0) {
            stored = false;
            break;
        }
    }
    return FinishWrite(ctx, stored) ? 0 : 1;
}

// Deletes the records of the exact name, then inserts the given ones in the same transaction. An
// absent name is simply created, and an empty vector leaves the portfolio deleted.
int CRDMDB::ReplaceUserPortfolio(const char* name, const std::vector<ldb_portf_info>& records, int16_t index) {
    m_AppDb.TraceCall("ReplaceUserPortfolio");
    const PortfolioName key = NameKey(name);
    DB_CONTEXT* ctx = BeginWriteLocked(index, kPortfolioType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    bool stored = true;
    ldb_portf_info rec{};
    for (int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyPortfolioName, &key, &rec, ctx);
         stored && flag == 0 && Text(rec.cPortfolioName) == Text(key.cName);
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyPortfolioName, &rec, ctx))
        stored = m_AppDb.DeleteRecord(ctx->number, ctx) == 0;
    for (size_t i = 0; stored && i < records.size(); ++i) {
        // Every record goes under the key's name, whatever name it carries itself, so the new set
        // cannot scatter over several portfolios.
        ldb_portf_info made = StoredRecord(Text(key.cName), records[i]);
        stored = m_AppDb.FillNewRecord(kPortfolioType, ctx->number, &made, ctx) == 0;
    }
    // Either the new portfolio or the old one, never half of each.
    return FinishWrite(ctx, stored) ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::RemoveTokenFromPortfolios(int32_t token, int16_t index) {
    m_AppDb.TraceCall("RemoveTokenFromPortfolios");
    DB_CONTEXT* ctx = BeginWriteLocked(index, kPortfolioType);
    if (ctx == nullptr) return LDB_ABSENT;
    bool stored = true;
    ldb_portf_info rec{};
    // Walks all records in stored order because no key used here starts with the token. Finding
    // none still counts as success.
    for (int16_t flag = m_AppDb.ReadFirstRecord(kPortfolioType, ctx->number, &rec, ctx); stored && flag == 0;
         flag = m_AppDb.ReadNextRecord(ctx->number, &rec, ctx))
        if (rec.lToken == token) stored = m_AppDb.DeleteRecord(ctx->number, ctx) == 0;
    return FinishWrite(ctx, stored) ? LDB_OK : LDB_ABSENT;
}

// ---- market-inquiry prices ----

int CRDMDB::WriteInquiryPriceRecord(int32_t token, int32_t price1, int32_t price2, int16_t index) {
    m_AppDb.TraceCall("WriteInquiryPriceRecord");
    // Filled by position, so the order of the members in ldb_inquiryprice_info must stay token,
    // first price, second price.
    const ldb_inquiryprice_info rec{token, price1, price2};
    // A refused lock is a failed write (1), not a stored price.
    return WriteByKey(index, ldbrec::kInquiryPrice, kKeyInquiryPrice, &token, &rec, 1) == LDB_OK ? 0 : 1;
}

// ---- short descriptors ----

int CRDMDB::CheckShortDescriptor(ldb_shortdescriptor_info given, int16_t index) {
    m_AppDb.TraceCall("CheckShortDescriptor");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kShortDescriptor);
    // Not knowing whether a text is taken is not "free".
    if (!lock.Granted()) return LDB_LOCKFAIL;
    char text[16] = {};
    // The field may be full with no closing NUL, so the length is bounded by its size; the zeroed
    // buffer pads the rest of the key.
    std::memcpy(text, given.cDescriptor, strnlen(given.cDescriptor, sizeof given.cDescriptor));
    ldb_shortdescriptor_info holder{};
    // Here LDB_ABSENT is the good news: no record holds this text.
    if (m_AppDb.FindKeyAndRead(ctx->number, kKeyDescriptorText, text, &holder, ctx) != 0) return LDB_ABSENT;
    DescriptorTokenKey key{};
    key.iMarketType = given.iMarketType;
    key.lToken = given.lToken;
    ldb_shortdescriptor_info own{};
    const bool hasOwn = m_AppDb.FindKeyAndRead(ctx->number, kKeyDescriptorToken, &key, &own, ctx) == 0;
    // The text counts as taken only if its holder has another token and the given token does not
    // already have the same text. If token 7 holds "ABC", token 9 with "XYZ" gets 5, while token
    // 7, or token 9 already stored with "ABC", gets LDB_OK.
    if (holder.lToken != given.lToken && (!hasOwn || Text(own.cDescriptor) != Text(text))) return 5;
    return LDB_OK;
}

// Walks the descriptors of one database and deletes those whose token has no security in the
// common database.
int CRDMDB::RemoveOrphanShortDescriptors(int16_t index) {
    m_AppDb.TraceCall("RemoveOrphanShortDescriptors");
    DB_CONTEXT* ctx = BeginWriteLocked(index, ldbrec::kShortDescriptor);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_shortdescriptor_info rec{};
    int16_t flag = m_AppDb.ReadFirstRecord(ldbrec::kShortDescriptor, ctx->number, &rec, ctx);
    if (flag != 0) {
        m_AppDb.EndTransaction(ctx);
        return LDB_ABSENT;
    }
    DB_CONTEXT* common = GetDBContext(LDB_COMMON);
    // Held until the function returns, so the securities stay locked for reading during the whole
    // scan and while the deletions are finished.
    CReadLock securities(m_AppDb, common, ldbrec::kSecurity);
    if (!securities.Granted()) {
        // No descriptor has been deleted yet; without the securities every one of them would look
        // like an orphan.
        m_AppDb.AbortTransaction(ctx);
        return LDB_LOCKFAIL;
    }
    bool stored = true;
    for (; stored && flag == 0; flag = m_AppDb.ReadNextRecord(ctx->number, &rec, ctx)) {
        if (m_AppDb.FindKey(common->number, kKeySecurityToken, &rec.lToken, common) == 0) continue;
        stored = m_AppDb.DeleteRecord(ctx->number, ctx) == 0;
    }
    if (!FinishWrite(ctx, stored)) return LDB_STOREFAIL;
    // After a complete scan this is the nonzero status that ended the loop, so success here is not
    // 0.
    return flag;
}
