// Short descriptors (10004 of a market's individual database): a user's private names of
// contracts, read by text, by market type and token, by token and by prefix, and written with
// the shared list of descriptor names kept in step.
#include <cstring>
#include <string>

#include "ldb/fieldtext.h"
#include "ldb/readlock.h"
#include "ldb/rdmdb.h"

namespace {

using ldbtext::SetField;
using ldbtext::Text;

constexpr int kDescriptorType = ldbrec::kShortDescriptor;
constexpr int kKeyText = 4003;
constexpr int kKeyToken = 4004;
constexpr int kKeyTypeToken = 4005;
// Results of the descriptor operations.
constexpr int kSdNone = 5;
// A store that replaced an existing name returns this instead of LDB_OK, so a caller of
// AddOrRewriteSecDes must count both values as success.
constexpr int kSdRewritten = 6;

// Key value handed to the engine as raw bytes: market type at offset 0, two bytes of filler, token
// at offset 4. The filler is a named member so that zeroing the struct clears it too and no stray
// padding bytes enter the key.
struct TypeTokenKey {
    int16_t iMarketType;
    char cFiller[2];
    int32_t lToken;
};
static_assert(sizeof(TypeTokenKey) == 8);

TypeTokenKey MakeKey(int16_t marketType, int32_t token) {
    TypeTokenKey k{};
    k.iMarketType = marketType;
    k.lToken = token;
    return k;
}

// Descriptors are kept per individual database, 0 or 1. The public operations test this before
// they ask for a context and answer LDB_BADINDEX otherwise.
bool IsMarket(int16_t market) { return market == 0 || market == 1; }

}  // namespace

// Keeps the bare pointer, so the list has to stay alive for as long as it is set. Null turns the
// upkeep off: the writers test it before use.
void CRDMDB::SetDescriptorList(IDescriptorList* list) { m_pDescriptorList = list; }

// A descriptor entry (token, descriptor, market type) by a key of type 10004: 0, -2, -3.
int CRDMDB::ReadEntry(int16_t market, int field, const void* key, ldb_sd_entry* out) {
    ldb_shortdescriptor_info rec{};
    const int rc = ReadByKey(market, kDescriptorType, field, key, &rec);
    // out is filled only on success, so after a failure it still holds what the caller put there.
    // A null out turns the call into a test for existence.
    if (rc == LDB_OK && out != nullptr) {
        out->lToken = rec.lToken;
        std::memcpy(out->cDescriptor, rec.cDescriptor, sizeof out->cDescriptor);
        out->iMarketType = rec.iMarketType;
    }
    return rc;
}

int CRDMDB::GetShortDescription(ldb_descriptor_text text, ldb_shortdescriptor_info* out, int16_t market) {
    m_AppDb.TraceCall("GetShortDescription");
    if (!IsMarket(market)) return LDB_BADINDEX;
    char key[16];
    SetField(key, std::string(text.cText, strnlen(text.cText, sizeof text.cText)));
    ldb_shortdescriptor_info rec{};
    const int rc = ReadByKey(market, kDescriptorType, kKeyText, key, &rec);
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

int CRDMDB::GetShortDescriptionB(int16_t marketType, int32_t token, ldb_sd_entry* out, int16_t market) {
    m_AppDb.TraceCall("GetShortDescriptionB");
    if (!IsMarket(market)) return LDB_BADINDEX;
    const TypeTokenKey key = MakeKey(marketType, token);
    return ReadEntry(market, kKeyTypeToken, &key, out);
}

int CRDMDB::GetShortDescriptionByToken(int32_t token, ldb_sd_entry* out, int16_t market) {
    m_AppDb.TraceCall("GetShortDescriptionByToken");
    if (!IsMarket(market)) return LDB_BADINDEX;
    return ReadEntry(market, kKeyToken, &token, out);
}

int CRDMDB::GetSDInfo(ldb_descriptor_text prefix, std::vector<ldb_sd_entry>& out, int16_t market) {
    m_AppDb.TraceCall("GetSDInfo");
    if (!IsMarket(market)) return LDB_BADINDEX;
    const std::string wanted(prefix.cText, strnlen(prefix.cText, sizeof prefix.cText));
    char key[16];
    SetField(key, wanted);
    DB_CONTEXT* ctx = GetDBContext(market);
    CReadLock lock(m_AppDb, ctx, kDescriptorType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_shortdescriptor_info rec{};
    // Starts at the first text equal to or after the prefix and walks on in key order. With prefix
    // AB and texts AA, AB1, ABC and B, the search lands on AB1, takes ABC next and stops at B.
    int16_t flag = m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyText, key, &rec, ctx);
    if (flag != 0) return kSdNone;
    bool any = false;
    for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, kKeyText, &rec, ctx)) {
        // Compares only the prefix's length of the stored text; a stored text shorter than the
        // prefix does not match. Matches are appended, so what out already held stays.
        if (Text(rec.cDescriptor).compare(0, wanted.size(), wanted) == 0) {
            out.push_back(rec);
            any = true;
            continue;
        }
        // Texts are in key order: past the prefix's run nothing more can match.
        if (any) break;
        if (m_AppDb.FindKey(ctx->number, kKeyText, key, ctx) != 0) return kSdNone;
    }
    return any ? LDB_OK : kSdNone;
}

int CRDMDB::GetMultipleSDName(const LdbSecurityList& securities, std::vector<std::string>& names, int16_t marketType,
                              int16_t market) {
    m_AppDb.TraceCall("GetMultipleSDName");
    if (!IsMarket(market)) return LDB_BADINDEX;
    DB_CONTEXT* ctx = GetDBContext(market);
    CReadLock lock(m_AppDb, ctx, kDescriptorType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    int result = LDB_ABSENT;
    for (const auto& s : securities) {
        // A null entry adds no name, so names lines up with the non-null securities only.
        if (!s) continue;
        const TypeTokenKey key = MakeKey(marketType, s->lToken);
        ldb_shortdescriptor_info rec{};
        const bool found = m_AppDb.FindKeyAndRead(ctx->number, kKeyTypeToken, &key, &rec, ctx) == 0;
        names.push_back(found ? Text(rec.cDescriptor) : std::string());
        // Overwritten for each security: the returned value speaks for the last one looked up. A
        // security without a descriptor shows as an empty string in names.
        result = found ? LDB_OK : LDB_ABSENT;
    }
    return result;
}

int CRDMDB::GetAllSD(LdbSecurityList& securities, std::vector<ldb_sd_entry>& descriptors, int16_t market) {
    m_AppDb.TraceCall("GetAllSD");
    if (!IsMarket(market)) return LDB_BADINDEX;
    DB_CONTEXT* ctx = GetDBContext(market);
    CReadLock lock(m_AppDb, ctx, kDescriptorType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_shortdescriptor_info rec{};
    int16_t flag = m_AppDb.ReadFirstRecord(kDescriptorType, ctx->number, &rec, ctx);
    if (flag != 0) return kSdNone;
    // The first text marks the start of the walk. Meeting it again ends the loop, so a walk that
    // comes round to the beginning does not run on for ever.
    const std::string first = Text(rec.cDescriptor);
    DB_CONTEXT* common = GetDBContext(LDB_COMMON);
    CReadLock securityLock(m_AppDb, common, ldbrec::kSecurity);
    if (!securityLock.Granted()) return LDB_LOCKFAIL;
    bool started = false;
    for (; flag == 0; flag = m_AppDb.ReadNextRecord(ctx->number, &rec, ctx)) {
        if (started && Text(rec.cDescriptor) == first) break;
        started = true;
        ldb_security_info s{};
        // A descriptor whose security cannot be read is left out of both lists. Entries are pushed
        // in pairs, so equal positions belong together if both lists had the same length before
        // the call.
        if (ReadSecurityRecord(rec.lToken, &s, false) != LDB_OK) continue;
        auto e = std::make_unique<ldb_security_info>();
        e->lToken = s.lToken;
        e->lExpiryDate = s.lExpiryDate;
        e->lStrikePrice = s.lStrikePrice;
        std::memcpy(e->cInstrumentName, s.cInstrumentName, sizeof e->cInstrumentName);
        std::memcpy(e->cSymbol, s.cSymbol, sizeof e->cSymbol);
        std::memcpy(e->cSeries, s.cSeries, sizeof e->cSeries);
        std::memcpy(e->cOptionType, s.cOptionType, sizeof e->cOptionType);
        securities.push_back(std::move(e));
        ldb_sd_entry d{};
        std::memcpy(d.cDescriptor, rec.cDescriptor, sizeof d.cDescriptor);
        d.iMarketType = rec.iMarketType;
        d.lToken = rec.lToken;
        descriptors.push_back(d);
    }
    // Whatever ended the loop is the result: a nonzero engine status when the records ran out, 0
    // when the first text came round.
    return flag;
}

int CRDMDB::AddOrRewriteSecDes(int16_t marketType, int32_t token, const char* text, int16_t market) {
    m_AppDb.TraceCall("AddOrRewriteSecDes");
    if (!IsMarket(market)) return LDB_BADINDEX;
    const TypeTokenKey key = MakeKey(marketType, token);
    ldb_shortdescriptor_info next{};
    next.lToken = token;
    SetField(next.cDescriptor, text);
    next.iMarketType = marketType;
    DB_CONTEXT* ctx = BeginWriteLocked(market, kDescriptorType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_shortdescriptor_info stored{};
    // The old record is read before it is overwritten, because its text is needed afterwards to
    // take the old name out of the shared list. The look-up also positions the engine for
    // WriteRecord, which takes no key.
    const bool present = m_AppDb.FindKeyAndRead(ctx->number, kKeyTypeToken, &key, &stored, ctx) == 0;
    const int16_t flag = present ? m_AppDb.WriteRecord(ctx->number, &next, ctx)
                                 : m_AppDb.FillNewRecord(kDescriptorType, ctx->number, &next, ctx);
    // A failed store is reported, and the shared list follows only what the database holds.
    if (!FinishWrite(ctx, flag == 0)) return LDB_STOREFAIL;
    // The list follows every stored name, a new one too: no caller has to remember it.
    if (m_pDescriptorList != nullptr) {
        // Removal comes before the addition: when a name is rewritten with the same text, the
        // other order could take out the entry just added.
        if (present) m_pDescriptorList->RemoveDescriptor(Text(stored.cDescriptor));
        m_pDescriptorList->AddDescriptor(Text(next.cDescriptor));
    }
    return present ? kSdRewritten : LDB_OK;
}

int CRDMDB::DeleteLDBSecDes(int16_t marketType, int32_t token, int16_t market) {
    m_AppDb.TraceCall("DeleteLDBSecDes");
    if (!IsMarket(market)) return LDB_BADINDEX;
    const TypeTokenKey key = MakeKey(marketType, token);
    DB_CONTEXT* ctx = BeginWriteLocked(market, kDescriptorType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    ldb_shortdescriptor_info stored{};
    if (m_AppDb.FindKeyAndRead(ctx->number, kKeyTypeToken, &key, &stored, ctx) != 0) {
        m_AppDb.EndTransaction(ctx);
        return kSdNone;
    }
    const int16_t flag = m_AppDb.DeleteRecord(ctx->number, ctx);
    if (!FinishWrite(ctx, flag == 0)) return LDB_STOREFAIL;
    // stored still holds the text read before the deletion; the list drops it only once the store
    // has succeeded.
    if (m_pDescriptorList != nullptr) m_pDescriptorList->RemoveDescriptor(Text(stored.cDescriptor));
    return LDB_OK;
}
