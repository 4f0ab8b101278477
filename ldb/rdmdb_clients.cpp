// The client master (10016) and the debarred clients (10019) of the common database, filtered by
// the member id of the asking market's session, and the SUOQL rows (10019, 10020) of a market's
// individual database. Searches compare fields byte by byte in the engine's key order; no
// search text reaches the engine other than as a key value.
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "ldb/readlock.h"
#include "session/appsession.h"

namespace {

constexpr int kClientType = ldbrec::kClient;
constexpr int kDebarredType = ldbrec::kDebarredClient;
// The account key orders the master by account alone and serves the prefix search and the list of
// all members' clients. The member key takes the account together with the member id, so look-ups
// of one particular client go through it.
constexpr int kKeyClientAccount = 16006;
constexpr int kKeyClientMember = 16007;
// Three ways into the debarred records: by account for the prefix search, by account, member id
// and symbol for one exact record, and by account and member id for whatever symbols the client is
// debarred in.
constexpr int kKeyDebarredAccount = 19007;
constexpr int kKeyDebarredSymbol = 19008;
constexpr int kKeyDebarredMember = 19009;
constexpr int kSuoqlType = ldbrec::kSuoql;
constexpr int kSuoqlTimeType = ldbrec::kSuoqlTime;
constexpr int kKeySuoql = 19005;

// The text of a fixed field, up to its NUL.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Only blanks are cut, and only at the end. A text of nothing but blanks becomes empty.
std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The field begins with the whole prefix (an empty prefix matches every field).
bool StartsWith(const char* field, size_t fieldSize, const std::string& prefix) {
    // A field shorter than the prefix does not match: "AB" against the prefix "ABC" compares
    // unequal, while "ABCD" against it compares equal.
    return Text(field, fieldSize).compare(0, prefix.size(), prefix) == 0;
}

// A text that does not fit is cut to N - 1 characters, so the field always ends in a NUL: 12
// characters into a field of 11 leave the first 10.
template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    // The whole field is zeroed first, so equal texts give equal bytes. The look-ups that use a
    // key's raw bytes as the name of a kept answer depend on this.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

// The member id of a market's session, as the records carry it.
std::string SessionMember(int market) {
    // Without a session, or for a market other than 0 and 1, the member id is empty. The filters
    // that compare for equality then take only records whose own member id is empty.
    if (!SessionExists() || market < 0 || market > 1) return std::string();
    return TrimRight(gApp.m_MarketSession[static_cast<size_t>(market)].m_strMember);
}

// Falls back to market 0 without a session, where SessionMember gives an empty member id anyway.
int CurrentMarket() { return SessionExists() ? gApp.m_nMarket.load() : 0; }

// Builds the key value for both masters. Callers that leave the symbol out get an all-NUL symbol
// field, as the client keys and the debarred key without a symbol use it.
ldb_client_key ClientKey(const char* account, size_t accountSize, const char* member, size_t memberSize,
                         const char* symbol = "", size_t symbolSize = 0) {
    // Each text is read only up to its NUL or its given size and then laid into a zeroed field, so
    // stray bytes after a caller's terminator cannot make the look-up miss.
    ldb_client_key key{};
    CopyText(key.cAccountNumber, Text(account, accountSize));
    CopyText(key.cMemberId, Text(member, memberSize));
    CopyText(key.cSymbol, Text(symbol, symbolSize));
    return key;
}

bool SameDetails(const char* name1, const char* part1, const char* pan1, const char* name2, const char* part2,
                 const char* pan2) {
    // The texts are compared only up to their NUL, so different leftover bytes behind the
    // terminator do not count as a change.
    return Text(name1, 26) == Text(name2, 26) && Text(part1, 13) == Text(part2, 13) &&
           Text(pan1, 13) == Text(pan2, 13);
}

// The SUOQL row's symbol as key and record carry it: up to 11 characters, trailing blanks cut.
void SuoqlSymbol(char (&out)[12], const char* symbol, size_t size) {
    // The target of 12 takes at most 11 characters and the NUL. The source need not be terminated,
    // because size bounds the read: the host's entries pass 10.
    CopyText(out, TrimRight(Text(symbol, size)));
}

}  // namespace

// ---- clients ----

// The search of both masters: from the first account not below the account prefix to the end of
// the key, every record whose fields begin with the criteria's prefixes, of the criteria's
// market's member, that keep() also takes. 0; -2 nothing from the account on; -3 lock refused
// (a failure, never an empty result).
template <typename Rec, typename Criteria, typename Keep>
static int SearchMaster(CRDMAppDatabase& app, DB_CONTEXT* ctx, int rectype, int field, const Criteria& criteria,
                        std::vector<Rec>* out, Keep keep) {
    // The lock is held until the function returns, so the whole walk sees one state of the master.
    // The context is used only after the lock is granted.
    CReadLock lock(app, ctx, rectype);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    // The start holds at most 10 characters, so a longer account criterion is cut for the
    // positioning. The loop therefore tests two prefixes: the cut one decides when to stop, the
    // full one decides what is taken.
    char start[11] = {};
    CopyText(start, Text(criteria.cAccount, sizeof criteria.cAccount));
    Rec rec{};
    int16_t flag = app.FindKeyOrNextAndRead(ctx->number, field, start, &rec, ctx);
    // LDB_ABSENT means only that there is no entry at or after the start. A search that finds a
    // position but no matching record still returns LDB_OK, with nothing appended.
    if (flag != 0) return LDB_ABSENT;
    const std::string from = Text(start, sizeof start);
    const std::string account = Text(criteria.cAccount, sizeof criteria.cAccount);
    const std::string name = Text(criteria.cName, sizeof criteria.cName);
    // Taken once before the walk, so all records are measured against the same member even if the
    // session changes meanwhile.
    const std::string member = SessionMember(criteria.nMarket);
    for (; flag == 0; flag = app.ReadNextKey(ctx->number, field, &rec, ctx)) {
        // The key is the account's text: the accounts that begin with the start follow it
        // together, so the first that does not ends the search instead of a walk to the
        // master's end (one account looked up among thousands of clients).
        if (!StartsWith(rec.cAccountNumber, sizeof rec.cAccountNumber, from)) break;
        // keep() stands last and so sees only records that passed the other tests. It gets the
        // record by reference and may alter it before it is appended.
        if (!StartsWith(rec.cAccountNumber, sizeof rec.cAccountNumber, account) ||
            !StartsWith(rec.cName, sizeof rec.cName, name) ||
            !StartsWith(rec.cParticipant, sizeof rec.cParticipant, criteria.strParticipant) ||
            !StartsWith(rec.cPAN, sizeof rec.cPAN, criteria.strPAN) ||
            Text(rec.cMemberId, sizeof rec.cMemberId) != member || !keep(rec))
            continue;
        if (out != nullptr) out->push_back(rec);
    }
    return LDB_OK;
}

// Answers from a kept search when the master has not changed since, otherwise walks it through
// SearchMaster. Results are added to the end of the caller's list, which is not cleared first.
int CRDMDB::SearchClientDB(CLIENT_SEARCH criteria) {
    m_AppDb.TraceCall("SearchClientDB");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    // The stamp is taken before the read. Taken afterwards, it could already belong to a later
    // change, and the older result would then be kept as if it were current.
    const uint64_t stamp = ctx != nullptr ? m_AppDb.RecordTypeStamp(kClientType, ctx) : 0;
    std::string kept;
    // The NUL after each part keeps the borders apart: account "AB" with no name and account "A"
    // with name "B" would otherwise give the same text. The member id is part of it because the
    // same criteria find other clients for another member.
    for (const std::string& part :
         {Text(criteria.cAccount, sizeof criteria.cAccount), Text(criteria.cName, sizeof criteria.cName),
          criteria.strParticipant, criteria.strPAN, SessionMember(criteria.nMarket)})
        kept.append(part).push_back('\0');
    KeptClients known;
    if (m_KeptClientSearches.Find(stamp, kept, &known)) {
        // A hit gives the same records and the same return code as the search that was kept,
        // without taking the read lock.
        if (criteria.pResults != nullptr)
            criteria.pResults->insert(criteria.pResults->end(), known.found.begin(), known.found.end());
        return known.rc;
    }
    // The records go into known.found and not straight into the caller's list, which may already
    // hold others that must not be kept with this search.
    known.rc = SearchMaster(m_AppDb, ctx, kClientType, kKeyClientAccount, criteria, &known.found,
                            [](ldb_client_info& rec) {
                                // The padding is cleared before the record is copied, so neither
                                // the caller nor the kept result carries the stored record's
                                // leftover bytes.
                                std::memset(rec.cPadding, 0, sizeof rec.cPadding);
                                return true;
                            });
    if (criteria.pResults != nullptr)
        criteria.pResults->insert(criteria.pResults->end(), known.found.begin(), known.found.end());
    // A refused lock is a passing state and is not kept, or it would be repeated until the master
    // next changes. A result above the size limit is still returned in full, but the next equal
    // search walks again.
    if ((known.rc == LDB_OK || known.rc == LDB_ABSENT) && known.found.size() <= kMostClientsKept)
        m_KeptClientSearches.Keep(stamp, kept, known);
    return known.rc;
}

// The record of key rewritten with the changed details: account, participant, name, member id,
// PAN, the int32 and what extra() copies. -5 when name, participant, PAN and same() are as stored;
// -2 absent; lockResult when the lock is refused; -4 when the write fails.
template <typename Rec, typename Same, typename Extra>
int CRDMDB::ModifyMasterRecord(int rectype, int field, const ldb_client_key& key, const Rec& changed, int lockResult,
                               Same same, Extra extra) {
    // A null context means there is nothing to end. From here on every way out closes the
    // transaction, through EndTransaction when nothing was written and through FinishWrite after a
    // write.
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, rectype);
    if (ctx == nullptr) return lockResult;
    Rec rec{};
    if (m_AppDb.FindKeyAndRead(ctx->number, field, &key, &rec, ctx) != 0) {
        m_AppDb.EndTransaction(ctx);
        return LDB_ABSENT;
    }
    // lValue is not part of the comparison: a request that differs from the stored record in
    // nothing but lValue returns LDB_EXISTS and writes nothing.
    if (SameDetails(rec.cName, rec.cParticipant, rec.cPAN, changed.cName, changed.cParticipant, changed.cPAN) &&
        same(rec)) {
        m_AppDb.EndTransaction(ctx);
        return LDB_EXISTS;
    }
    // The changes are laid over the record just read, so whatever is not copied here keeps its
    // stored value.
    std::memcpy(rec.cAccountNumber, changed.cAccountNumber, sizeof rec.cAccountNumber);
    std::memcpy(rec.cParticipant, changed.cParticipant, sizeof rec.cParticipant);
    std::memcpy(rec.cName, changed.cName, sizeof rec.cName);
    std::memcpy(rec.cMemberId, changed.cMemberId, sizeof rec.cMemberId);
    std::memcpy(rec.cPAN, changed.cPAN, sizeof rec.cPAN);
    rec.lValue = changed.lValue;
    // Runs after the common fields and before the write, so what it sets is stored in the same
    // write. The debarred master uses it for its symbol.
    extra(rec);
    // The write names no key: it goes to the record that FindKeyAndRead positioned on, so no other
    // find may come in between.
    return FinishWrite(ctx, m_AppDb.WriteRecord(ctx->number, &rec, ctx) == 0) ? LDB_OK : LDB_STOREFAIL;
}

int CRDMDB::ModifyClientDB(ldb_client_info changed) {
    m_AppDb.TraceCall("ModifyClientDB");
    // The key is built from the changed record itself. Account and member id therefore choose the
    // record and cannot be changed this way; a pair that is not stored gives LDB_ABSENT.
    const ldb_client_key key = ClientKey(changed.cAccountNumber, sizeof changed.cAccountNumber, changed.cMemberId,
                                         sizeof changed.cMemberId);
    // A refused lock tells the caller that nothing was changed.
    return ModifyMasterRecord(kClientType, kKeyClientMember, key, changed, LDB_LOCKFAIL,
                              [](const ldb_client_info&) { return true; }, [](ldb_client_info&) {});
}

int CRDMDB::GetClientRecord(ldb_client_info client) {
    m_AppDb.TraceCall("GetClientRecord");
    const ldb_client_key key =
        ClientKey(client.cAccountNumber, sizeof client.cAccountNumber, client.cMemberId, sizeof client.cMemberId);
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kClientType);
    // 0 is neither of the two answers: a client found gives LDB_EXISTS and a missing one
    // LDB_ABSENT, so a caller can tell a refused lock from both.
    if (!lock.Granted()) return 0;
    return m_AppDb.FindKey(ctx->number, kKeyClientMember, &key, ctx) == 0 ? LDB_EXISTS : LDB_ABSENT;
}

// Tries three sources in turn: the whole master kept in memory, the answer kept for this one
// account, and the database. The member id comes from the session of the given market, so the same
// account can give different answers for the two markets.
int CRDMDB::ReadClientOfAccount(const std::string& account, int16_t market, ldb_client_info* out) {
    m_AppDb.TraceCall("ReadClientOfAccount");
    ldb_client_key key{};
    // A longer text is no account of the master, not the account it would be cut to.
    if (account.empty() || account.size() >= sizeof key.cAccountNumber) return LDB_ABSENT;
    CopyText(key.cAccountNumber, account);
    CopyText(key.cMemberId, SessionMember(market));
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    const uint64_t stamp = ctx != nullptr ? m_AppDb.RecordTypeStamp(kClientType, ctx) : 0;
    // With stamp 0 a write is open and nothing kept can be matched to the table's state, so the
    // look-up goes on without the whole master.
    if (stamp != 0) {
        const int whole = ReadClientOfWholeMaster(stamp, key, out);
        // -1 means that the whole master cannot answer and the single look-up goes on. Everything
        // else is final, including LDB_LOCKFAIL.
        if (whole != -1) return whole;
    }
    // The key's bytes can serve as the name of the kept answer because the key starts zeroed and
    // CopyText zeroes what follows each text.
    const std::string kept(reinterpret_cast<const char*>(&key), sizeof key);
    KeptLookup<ldb_client_info> known;
    if (!m_KeptClients.Find(stamp, kept, &known)) {
        CReadLock lock(m_AppDb, ctx, kClientType);
        if (!lock.Granted()) return LDB_LOCKFAIL;
        // Absence is kept just like a record, so asking again for an unknown account costs no read
        // until the master changes. A refused lock has already returned above and is not kept.
        known.rc = m_AppDb.FindKeyAndRead(ctx->number, kKeyClientMember, &key, &known.rec, ctx) == 0 ? LDB_OK : LDB_ABSENT;
        std::memset(known.rec.cPadding, 0, sizeof known.rec.cPadding);
        m_KeptClients.Keep(stamp, kept, known);
    }
    // The caller's record is written only when the client was found; otherwise it stays as it was.
    if (known.rc == LDB_OK && out != nullptr) *out = known.rec;
    return known.rc;
}

// Keeps the complete client master in memory for one stamp, so that many different accounts are
// answered without a read each. Returns -1 when it has no answer and the caller must look the
// account up alone.
int CRDMDB::ReadClientOfWholeMaster(uint64_t stamp, const ldb_client_key& key, ldb_client_info* out) {
    static const DbKeyDesc* const desc = ldb::FindKeyDesc(ldb::CommonSchema(), kKeyClientMember);
    if (desc == nullptr) return -1;
    // Encoded the same way as the keys the walk stores. The map is searched by this encoded form,
    // so both sides must use the same key description.
    const std::string wanted = dbengine::EncodeKeyFromValue(*desc, &key);
    ClientMaster& master = m_ClientMaster;
    // Reads the shared master, so it may be called only with master.lock held, as both calls below
    // do.
    auto answer = [&]() {
        // A master too large to keep is marked as not whole. An account missing from it then says
        // nothing, so the answer is -1 and not LDB_ABSENT.
        if (!master.whole) return -1;
        const auto it = master.byKey.find(wanted);
        if (it == master.byKey.end()) return LDB_ABSENT;
        if (out != nullptr) *out = it->second;
        return LDB_OK;
    };
    {
        std::lock_guard<std::mutex> g(master.lock);
        if (master.stamp == stamp) return answer();
        // The first account asked for since the master changed is read alone (and kept alone),
        // so an order after each change of the master costs no walk of it; another one walks.
        if (master.askedAt != stamp || master.asked == wanted) {
            master.askedAt = stamp;
            master.asked = wanted;
            return -1;
        }
    }
    // Read outside the kept master's lock: other threads' look-ups answer from what is kept.
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    // Filled without master.lock and exchanged at the end, so other threads never see a half-read
    // master.
    std::unordered_map<std::string, ldb_client_info> fresh;
    bool whole = true;
    {
        CReadLock lock(m_AppDb, ctx, kClientType);
        if (!lock.Granted()) return LDB_LOCKFAIL;
        ldb_client_info rec{};
        int16_t flag = m_AppDb.ReadKeyOrEnd(ctx->number, kKeyClientMember, true, &rec, ctx);
        for (; flag == 0; flag = m_AppDb.ReadKeyOrEnd(ctx->number, kKeyClientMember, false, &rec, ctx)) {
            // Tested before adding, so a master of exactly kMostClientsWhole records still counts
            // as whole and only one more gives up. The break leaves flag at 0, which keeps this
            // case apart from a failed step.
            if (fresh.size() == kMostClientsWhole) {
                whole = false;
                break;
            }
            std::memset(rec.cPadding, 0, sizeof rec.cPadding);
            fresh.emplace(dbengine::EncodeKeyFromRecord(*desc, &rec), rec);
        }
        // A failed step leaves the master unknown, not its later accounts absent.
        if (flag == 1) return -1;
    }
    // Another thread may have walked at the same time; the later one simply replaces the earlier.
    // The stamp stored is the one taken before the walk, so a change since then makes the next
    // look-up miss.
    std::lock_guard<std::mutex> g(master.lock);
    master.stamp = stamp;
    master.whole = whole;
    // The stamp is stored even for a master that is too large. Later look-ups under it then get -1
    // at once instead of repeating the walk.
    if (!whole) fresh.clear();
    // The old map leaves in fresh, which is destroyed after the lock guard because it was declared
    // earlier. Freeing a large map therefore does not hold up other look-ups.
    master.byKey.swap(fresh);
    return answer();
}

int CRDMDB::ReadClientInfo(CLIENT_MEMBER_QUERY query) {
    m_AppDb.TraceCall("ReadClientInfo");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kClientType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_client_info rec{};
    for (int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, kKeyClientMember, &rec, ctx); flag == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyClientMember, &rec, ctx)) {
        // The record's member id is the start of the given text (an empty one always is).
        const std::string member = Text(rec.cMemberId, sizeof rec.cMemberId);
        // The direction is the reverse of the other prefix tests: the given text "12345" takes
        // records of member "123" and "12345", but not of "123456".
        if (query.strMemberId.compare(0, member.size(), member) != 0) continue;
        if (query.pResults == nullptr) continue;
        // Only the four fields copied here are filled. The member id and lValue stay zero in the
        // result although the stored record has them.
        ldb_client_info out{};
        std::memcpy(out.cAccountNumber, rec.cAccountNumber, sizeof out.cAccountNumber);
        std::memcpy(out.cName, rec.cName, sizeof out.cName);
        std::memcpy(out.cParticipant, rec.cParticipant, sizeof out.cParticipant);
        std::memcpy(out.cPAN, rec.cPAN, sizeof out.cPAN);
        query.pResults->push_back(out);
    }
    return LDB_OK;
}

// Walks a client key from its first entry and appends the records keep() takes with account,
// name, participant, member id and (withValue) the int32: 7 when the master is empty, -2 after
// the walk, 0 when the lock is refused.
template <typename Keep>
static int WalkClients(CRDMAppDatabase& app, DB_CONTEXT* ctx, int field, std::vector<ldb_client_info>& out,
                       bool withValue, Keep keep) {
    // The return codes need care: 0 is the refused lock and not a success, while LDB_ABSENT is the
    // normal end of a walk, whether or not keep() took anything.
    CReadLock lock(app, ctx, kClientType);
    if (!lock.Granted()) return 0;
    ldb_client_info rec{};
    int16_t flag = app.FindFirstKeyAndRead(ctx->number, field, &rec, ctx);
    if (flag != 0) return 7;
    for (; flag == 0; flag = app.ReadNextKey(ctx->number, field, &rec, ctx)) {
        if (!keep(rec)) continue;
        // Starts from zero, so the PAN, and lValue unless asked for, are empty in what the caller
        // receives.
        ldb_client_info copy{};
        std::memcpy(copy.cAccountNumber, rec.cAccountNumber, sizeof copy.cAccountNumber);
        std::memcpy(copy.cName, rec.cName, sizeof copy.cName);
        std::memcpy(copy.cParticipant, rec.cParticipant, sizeof copy.cParticipant);
        std::memcpy(copy.cMemberId, rec.cMemberId, sizeof copy.cMemberId);
        if (withValue) copy.lValue = rec.lValue;
        out.push_back(copy);
    }
    return LDB_ABSENT;
}

int CRDMDB::ReadAllClientInfo(std::vector<ldb_client_info>& out) {
    m_AppDb.TraceCall("ReadAllClientInfo");
    // The current market's member id is read before the lock is taken and then holds for the whole
    // walk.
    const std::string member = SessionMember(CurrentMarket());
    return WalkClients(m_AppDb, GetDBContext(LDB_COMMON), kKeyClientMember, out, false,
                       [&](const ldb_client_info& rec) { return Text(rec.cMemberId, sizeof rec.cMemberId) == member; });
}

int CRDMDB::ReadMultipleClient(std::vector<ldb_client_info>& out) {
    m_AppDb.TraceCall("ReadMultipleClient");
    // Takes the clients of every member, in account order and with lValue, where ReadAllClientInfo
    // gives only the session member's clients without it.
    return WalkClients(m_AppDb, GetDBContext(LDB_COMMON), kKeyClientAccount, out, true,
                       [](const ldb_client_info&) { return true; });
}

// ---- debarred clients ----

int CRDMDB::SearchDebarredClientDB(DEBARRED_SEARCH criteria) {
    m_AppDb.TraceCall("SearchDebarredClientDB");
    const std::string symbol = Text(criteria.cSymbol, sizeof criteria.cSymbol);
    // The shared search gets the symbol as an additional test; an empty symbol takes records of
    // every symbol. Unlike the client search, nothing is kept, so each call walks the master.
    return SearchMaster(m_AppDb, GetDBContext(LDB_COMMON), kDebarredType, kKeyDebarredAccount, criteria,
                        criteria.pResults, [&](const ldb_debarredcli_info& rec) {
                            return StartsWith(rec.cSymbol, sizeof rec.cSymbol, symbol);
                        });
}

int CRDMDB::ModifyDebarredClientDB(ldb_debarredcli_info changed) {
    m_AppDb.TraceCall("ModifyDebarredClientDB");
    const ldb_client_key key = ClientKey(changed.cAccountNumber, sizeof changed.cAccountNumber, changed.cMemberId,
                                         sizeof changed.cMemberId, changed.cSymbol, sizeof changed.cSymbol);
    // LDB_ABSENT is returned for a refused lock as well as for a missing record, so here the two
    // cannot be told apart, unlike in ModifyClientDB.
    return ModifyMasterRecord(
        kDebarredType, kKeyDebarredSymbol, key, changed, LDB_ABSENT,
        [&](const ldb_debarredcli_info& rec) {
            return Text(rec.cSymbol, sizeof rec.cSymbol) == Text(changed.cSymbol, sizeof changed.cSymbol);
        },
        [&](ldb_debarredcli_info& rec) { std::memcpy(rec.cSymbol, changed.cSymbol, sizeof rec.cSymbol); });
}

// Gives all debarred records of one account and member the same name, participant, PAN and lValue,
// whatever their symbol, in one transaction. The given symbol is not used.
int CRDMDB::SearchDebarredClientDBModOp(DEBARRED_CHANGE change) {
    m_AppDb.TraceCall("SearchDebarredClientDBModOp");
    const ldb_debarredcli_info& given = change.rec;
    const ldb_client_key key =
        ClientKey(given.cAccountNumber, sizeof given.cAccountNumber, given.cMemberId, sizeof given.cMemberId);
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kDebarredType);
    if (ctx == nullptr) return LDB_ABSENT;
    ldb_debarredcli_info rec{};
    int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyDebarredMember, &key, &rec, ctx);
    if (flag != 0) {
        m_AppDb.EndTransaction(ctx);
        return LDB_ABSENT;
    }
    // Only the first record found is compared. When its details are as given, the call ends with
    // LDB_EXISTS before any record is written.
    if (SameDetails(rec.cName, rec.cParticipant, rec.cPAN, given.cName, given.cParticipant, given.cPAN)) {
        m_AppDb.EndTransaction(ctx);
        return LDB_EXISTS;
    }
    const std::string account = Text(given.cAccountNumber, sizeof given.cAccountNumber);
    const std::string member = Text(given.cMemberId, sizeof given.cMemberId);
    bool stored = true;
    // A failed write ends the loop through stored, and FinishWrite then gets false for the whole
    // set.
    for (; flag == 0 && stored; flag = m_AppDb.ReadNextKey(ctx->number, kKeyDebarredMember, &rec, ctx)) {
        if (Text(rec.cAccountNumber, sizeof rec.cAccountNumber) != account ||
            Text(rec.cMemberId, sizeof rec.cMemberId) != member)
            continue;
        // The account is not copied and the member id has just been found equal as text, so the
        // rewritten record keeps its place in the key being walked.
        std::memcpy(rec.cName, given.cName, sizeof rec.cName);
        std::memcpy(rec.cParticipant, given.cParticipant, sizeof rec.cParticipant);
        std::memcpy(rec.cPAN, given.cPAN, sizeof rec.cPAN);
        std::memcpy(rec.cMemberId, given.cMemberId, sizeof rec.cMemberId);
        rec.lValue = given.lValue;
        stored = m_AppDb.WriteRecord(ctx->number, &rec, ctx) == 0;
        if (stored && change.pResults != nullptr) change.pResults->push_back(rec);
    }
    // One symbol's record left unchanged would leave the account with two names.
    if (!FinishWrite(ctx, stored)) {
        // The records appended so far were not stored, so the caller must not see them. The list
        // is emptied completely, including anything it held before the call.
        if (change.pResults != nullptr) change.pResults->clear();
        return LDB_STOREFAIL;
    }
    return LDB_OK;
}

int CRDMDB::GetDebarredClient(ldb_client_key key) {
    m_AppDb.TraceCall("GetDebarredClient");
    ldb_client_key k{};
    // The account is taken as given, while member id and symbol lose their trailing blanks. The
    // cleaned key is used both for the kept answer and for the find, so differently padded
    // requests share one entry.
    CopyText(k.cAccountNumber, Text(key.cAccountNumber, sizeof key.cAccountNumber));
    CopyText(k.cMemberId, TrimRight(Text(key.cMemberId, sizeof key.cMemberId)));
    CopyText(k.cSymbol, TrimRight(Text(key.cSymbol, sizeof key.cSymbol)));
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    const uint64_t stamp = ctx != nullptr ? m_AppDb.RecordTypeStamp(kDebarredType, ctx) : 0;
    const std::string kept(reinterpret_cast<const char*>(&k), sizeof k);
    // LDB_EXISTS means debarred and LDB_ABSENT means not debarred. Both are kept, so repeated
    // checks of the same client and symbol need no lock until the table changes.
    if (int known = 0; m_KeptDebarred.Find(stamp, kept, &known)) return known;
    CReadLock lock(m_AppDb, ctx, kDebarredType);
    // Not knowing is not "not debarred".
    if (!lock.Granted()) return LDB_LOCKFAIL;
    const int found = m_AppDb.FindKey(ctx->number, kKeyDebarredSymbol, &k, ctx) == 0 ? LDB_EXISTS : LDB_ABSENT;
    m_KeptDebarred.Keep(stamp, kept, found);
    return found;
}

int CRDMDB::SearchDebarredClientOnAccount(const char* account, const char* memberId, ldb_debarredcli_info* out) {
    m_AppDb.TraceCall("SearchDebarredClientOnAccount");
    ldb_client_key key{};
    CopyText(key.cAccountNumber, TrimRight(account != nullptr ? account : ""));
    CopyText(key.cMemberId, TrimRight(memberId != nullptr ? memberId : ""));
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kDebarredType);
    // Not knowing is not "not debarred": a refused lock or a failed read says so.
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_debarredcli_info rec{};
    // Find and read are separate calls so that their failures stay distinct: no key means not
    // debarred, whereas a key whose record cannot be read means not known.
    if (m_AppDb.FindKey(ctx->number, kKeyDebarredMember, &key, ctx) != 0) return LDB_ABSENT;
    if (m_AppDb.ReadRecord(ctx->number, &rec, ctx) != 0) return LDB_LOCKFAIL;
    if (out != nullptr) {
        // Only name, participant and PAN are filled. The other fields of the caller's record keep
        // what they held.
        std::memcpy(out->cName, rec.cName, sizeof out->cName);
        std::memcpy(out->cParticipant, rec.cParticipant, sizeof out->cParticipant);
        std::memcpy(out->cPAN, rec.cPAN, sizeof out->cPAN);
    }
    return LDB_EXISTS;
}

int CRDMDB::IsDebarredCliDBEmpty() {
    m_AppDb.TraceCall("IsDebarredCliDBEmpty");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kDebarredType);
    // A refused lock answers as "not empty", so a caller is not told that there are no debarred
    // clients when the table could not be read.
    if (!lock.Granted()) return 0;
    ldb_debarredcli_info rec{};
    return m_AppDb.ReadFirstRecord(kDebarredType, ctx->number, &rec, ctx) != 0 ? 1 : 0;
}

// ---- SUOQL ----

// One SUOQL row by a positioning read: the read's flag, -3 when the lock is refused; the 28
// bytes are copied only when read.
template <typename Position>
static int ReadSuoql(CRDMAppDatabase& app, DB_CONTEXT* ctx, ldb_suoql_info* out, Position position) {
    // The positioning read is run only once the lock is granted. The callers' lambdas use the
    // context's number, so they must not be called earlier.
    CReadLock lock(app, ctx, kSuoqlType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_suoql_info rec{};
    const int16_t flag = position(rec);
    if (flag == 0 && out != nullptr) *out = rec;
    return flag;
}

int CRDMDB::ReadSUOQLFirstRecord(ldb_suoql_info* out, int16_t index) {
    m_AppDb.TraceCall("ReadSUOQLFirstRecord");
    DB_CONTEXT* ctx = GetDBContext(index);
    return ReadSuoql(m_AppDb, ctx, out,
                     [&](ldb_suoql_info& rec) { return m_AppDb.FindFirstKeyAndRead(ctx->number, kKeySuoql, &rec, ctx); });
}

int CRDMDB::ReadSUOQLRecordEQ(const char* symbol, ldb_suoql_info* out, int16_t index) {
    m_AppDb.TraceCall("ReadSUOQLRecordEQ");
    char key[12];
    // A null symbol becomes an empty key. The limit of 11 does not read beyond the empty literal,
    // because the text ends at its NUL.
    SuoqlSymbol(key, symbol != nullptr ? symbol : "", 11);
    DB_CONTEXT* ctx = GetDBContext(index);
    return ReadSuoql(m_AppDb, ctx, out,
                     [&](ldb_suoql_info& rec) { return m_AppDb.FindKeyAndRead(ctx->number, kKeySuoql, key, &rec, ctx); });
}

int CRDMDB::ReadSUOQLRecordGT(const char* symbol, ldb_suoql_info* out, int16_t index) {
    m_AppDb.TraceCall("ReadSUOQLRecordGT");
    char key[12];
    SuoqlSymbol(key, symbol != nullptr ? symbol : "", 11);
    DB_CONTEXT* ctx = GetDBContext(index);
    return ReadSuoql(m_AppDb, ctx, out, [&](ldb_suoql_info& rec) {
        // Together with ReadSUOQLFirstRecord this steps through the rows without a position held
        // between calls: pass the symbol of the row just read to get the one after it.
        return m_AppDb.FindKeyAfterAndRead(ctx->number, kKeySuoql, key, &rec, ctx);
    });
}

int CRDMDB::RewriteSUOQLLDB(int16_t index, const char* symbol, const ldb_suoql_info* rec) {
    m_AppDb.TraceCall("RewriteSUOQLLDB");
    if (rec == nullptr) return 1;
    char key[12];
    SuoqlSymbol(key, symbol != nullptr ? symbol : "", 11);
    const ldb_suoql_info copy = *rec;
    DB_CONTEXT* ctx = GetDBContext(index);
    m_AppDb.BeginTransaction(ctx);
    // Here the engine's own lock flag is returned and not LDB_LOCKFAIL. The transaction is already
    // open, so it must be aborted first.
    const int16_t lock = m_AppDb.LockRecordType(kSuoqlType, ctx->number, "w", ctx);
    if (lock != 0) {
        m_AppDb.AbortTransaction(ctx);
        return lock;
    }
    // The row is only rewritten, never made: a symbol that is not found leaves flag non-zero,
    // nothing is written and the call returns 1.
    int16_t flag = m_AppDb.FindKey(ctx->number, kKeySuoql, key, ctx);
    if (flag == 0) flag = m_AppDb.WriteRecord(ctx->number, &copy, ctx);
    return FinishWrite(ctx, flag == 0) ? 0 : 1;
}

// One SUOQL row of a host answer, under the caller's write lock: created, overwritten, or
// removed for the action 'Y'. The store's flag.
static int16_t ApplySuoqlRow(CRDMAppDatabase& app, DB_CONTEXT* ctx, const ldb_suoql_info& row, char action) {
    // The find also sets the current record that the delete or the rewrite then acts on. The row's
    // symbol must already be in the form SuoqlSymbol gives, since it is used directly as the key
    // value.
    const bool present = app.FindKey(ctx->number, kKeySuoql, row.cSymbol, ctx) == 0;
    // Removing a row that is not there counts as success, so a removal delivered twice does not
    // fail the whole message.
    if (action == 'Y') return present ? app.DeleteRecord(ctx->number, ctx) : 0;
    return present ? app.WriteRecord(ctx->number, &row, ctx) : app.FillNewRecord(kSuoqlType, ctx->number, &row, ctx);
}

// The time record set to the pair at timePair (two int32 as the host gives them), made when
// absent: 0 rewritten, -2 made, the flag of a refused lock or failed store.
int CRDMDB::StoreSuoqlTimes(int16_t index, const uint8_t* timePair) {
    ldb_suoqltime_info times{};
    // Copied bytewise because the pair lies at some offset in a message buffer and need not be
    // aligned for an int32. The byte order is taken as it comes.
    std::memcpy(&times.lLow, timePair, 4);
    std::memcpy(&times.lHigh, timePair + 4, 4);
    DB_CONTEXT* ctx = GetDBContext(index);
    const int16_t begun = m_AppDb.BeginTransaction(ctx);
    if (begun != 0) return begun;
    const int16_t lock = m_AppDb.LockRecordType(kSuoqlTimeType, ctx->number, "w", ctx);
    if (lock != 0) {
        m_AppDb.AbortTransaction(ctx);
        return lock;
    }
    ldb_suoqltime_info stored{};
    // The first record is taken as the time record. The read also positions on it, so the
    // following write replaces it and does not add a second.
    const bool present = m_AppDb.ReadFirstRecord(kSuoqlTimeType, ctx->number, &stored, ctx) == 0;
    const int16_t flag = present ? m_AppDb.WriteRecord(ctx->number, &times, ctx)
                                 : m_AppDb.FillNewRecord(kSuoqlTimeType, ctx->number, &times, ctx);
    if (!FinishWrite(ctx, flag == 0)) return 1;
    return present ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::UpdateSUOQLFromMessage(const uint8_t* msg, size_t length, int16_t index) {
    m_AppDb.TraceCall("UpdateSUOQLFromMessage");
    constexpr size_t kEntries = 64, kEntrySize = 28;
    // 64 bytes is the length before the first entry; the count and the time pair both lie inside
    // it, so this one test covers reading them.
    if (msg == nullptr || length < kEntries) return 1;
    int16_t count = 0;
    std::memcpy(&count, msg + 52, sizeof count);
    // Never more entries than the message holds.
    const size_t fit = (length - kEntries) / kEntrySize;
    // A message of 158 bytes has 94 after the header and so room for 3 whole entries: a count of 5
    // gives 3, a count of 2 gives 2 and a negative count gives 0.
    const size_t n = count < 0 ? 0 : static_cast<size_t>(count) < fit ? static_cast<size_t>(count) : fit;

    DB_CONTEXT* ctx = BeginWriteLocked(index, kSuoqlType);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    bool stored = true;
    for (size_t i = 0; i < n && stored; ++i) {
        const uint8_t* entry = msg + kEntries + i * kEntrySize;
        ldb_suoql_info row{};
        // An entry cannot be copied as a whole: its symbol takes 10 bytes with the values right
        // behind it, while the record's symbol field has 12. The action is the byte at offset 26.
        SuoqlSymbol(row.cSymbol, reinterpret_cast<const char*>(entry), 10);
        std::memcpy(row.lValues, entry + 10, sizeof row.lValues);
        stored = ApplySuoqlRow(m_AppDb, ctx, row, static_cast<char>(entry[26])) == 0;
    }
    // All rows stand or fall together. The times follow in a transaction of their own and only
    // after the rows, so a failed update leaves the old times in place.
    if (!FinishWrite(ctx, stored)) return 1;
    // The result of the time record is passed on unchanged, so LDB_ABSENT here means that the rows
    // were stored and the time record was newly made.
    return StoreSuoqlTimes(index, msg + 44);
}

int CRDMDB::UpdateSUOQLLDBOnResponse(const ldb_suoql_info* rec, const char* symbol, const uint8_t* answer,
                                     size_t length, int16_t index) {
    m_AppDb.TraceCall("UpdateSUOQLLDBOnResponse");
    // 88 bytes cover everything read from the answer: the action at offset 79 and the time pair of
    // 8 bytes from offset 80.
    if (rec == nullptr || answer == nullptr || length < 88) return 1;
    ldb_suoql_info row = *rec;
    // The symbol argument replaces the one in the record, so the row is found and stored under the
    // same cleaned text.
    SuoqlSymbol(row.cSymbol, symbol != nullptr ? symbol : "", 11);
    DB_CONTEXT* ctx = BeginWriteLocked(index, kSuoqlType);
    if (ctx == nullptr) return 1;
    if (!FinishWrite(ctx, ApplySuoqlRow(m_AppDb, ctx, row, static_cast<char>(answer[79])) == 0)) return 1;
    const int times = StoreSuoqlTimes(index, answer + 80);
    // A time record made for the first time is a success for this caller, so LDB_ABSENT becomes 0.
    // Other codes pass through.
    return times == LDB_ABSENT ? 0 : times;
}

// ---- client and debarred-client entries ----

namespace {

// Copies field by field: bytes after a text's terminator are not carried over. The debarred
// record has the client's fields and its symbol.
template <typename Rec>
Rec CleanMaster(const Rec& in) {
    Rec out{};
    CopyText(out.cAccountNumber, Text(in.cAccountNumber, sizeof in.cAccountNumber));
    CopyText(out.cName, Text(in.cName, sizeof in.cName));
    CopyText(out.cParticipant, Text(in.cParticipant, sizeof in.cParticipant));
    CopyText(out.cMemberId, Text(in.cMemberId, sizeof in.cMemberId));
    out.lValue = in.lValue;
    CopyText(out.cPAN, Text(in.cPAN, sizeof in.cPAN));
    // The condition must be decided at compile time: the client record does not get this statement
    // at all, so it needs no symbol field.
    if constexpr (std::is_same_v<Rec, ldb_debarredcli_info>) CopyText(out.cSymbol, Text(in.cSymbol, sizeof in.cSymbol));
    return out;
}

}  // namespace

// Transaction, lock "w", find: absent -3 (as a refused lock), else delete; -2 when the delete failed.
static int DeleteMasterRecord(CRDMAppDatabase& app, DB_CONTEXT* ctx, int field, const void* key) {
    // The caller has already begun the transaction and taken the lock; null says that this failed
    // and nothing is left to end.
    if (ctx == nullptr) return LDB_LOCKFAIL;
    if (app.FindKey(ctx->number, field, key, ctx) != 0) {
        app.EndTransaction(ctx);
        return LDB_LOCKFAIL;
    }
    // A failed delete is aborted, while a record that was not found only ends the transaction,
    // since nothing was changed.
    if (app.DeleteRecord(ctx->number, ctx) != 0) {
        app.AbortTransaction(ctx);
        return LDB_ABSENT;
    }
    return app.EndTransaction(ctx) == 0 ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::AddClient(ldb_client_info rec) {
    m_AppDb.TraceCall("AddClient");
    const ldb_client_info clean = CleanMaster(rec);
    // Built from the cleaned copy, so the key that is checked and the record that is stored carry
    // the same texts.
    const ldb_client_key key =
        ClientKey(clean.cAccountNumber, sizeof clean.cAccountNumber, clean.cMemberId, sizeof clean.cMemberId);
    return AddUnique(LDB_COMMON, kClientType, kKeyClientMember, &key, &clean, LDB_ABSENT);
}

int CRDMDB::DeleteClient(ldb_client_info rec) {
    m_AppDb.TraceCall("DeleteClient");
    // Only account and member id choose the record; the other fields of the argument are not
    // compared with what is stored.
    const ldb_client_key key =
        ClientKey(rec.cAccountNumber, sizeof rec.cAccountNumber, rec.cMemberId, sizeof rec.cMemberId);
    return DeleteMasterRecord(m_AppDb, BeginWriteLocked(LDB_COMMON, kClientType), kKeyClientMember, &key);
}

int CRDMDB::GetClientAccInfo(CLIENT_ACC_QUERY query) {
    m_AppDb.TraceCall("GetClientAccInfo");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kClientType);
    if (!lock.Granted()) return LDB_ABSENT;
    const std::string code = Text(query.cAccount, sizeof query.cAccount);
    const std::string queryMember = Text(query.cMemberId, sizeof query.cMemberId);
    const std::string sessionMember = SessionMember(query.nMarket);
    ldb_client_key start{};
    CopyText(start.cAccountNumber, code);
    CopyText(start.cMemberId, queryMember);
    bool appended = false;
    ldb_client_info rec{};
    for (int16_t flag = m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyClientMember, &start, &rec, ctx); flag == 0;
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyClientMember, &rec, ctx)) {
        const std::string member = Text(rec.cMemberId, sizeof rec.cMemberId);
        // Three tests must hold: the record's member id begins the query's member id, the account
        // begins with the given code, and the member id equals that of the session of the query's
        // market.
        if (queryMember.compare(0, member.size(), member) != 0 ||
            !StartsWith(rec.cAccountNumber, sizeof rec.cAccountNumber, code) || member != sessionMember)
            continue;
        ldb_client_info out{};
        CopyText(out.cAccountNumber, Text(rec.cAccountNumber, sizeof rec.cAccountNumber));
        CopyText(out.cName, Text(rec.cName, sizeof rec.cName));
        CopyText(out.cParticipant, Text(rec.cParticipant, sizeof rec.cParticipant));
        if (query.pResults != nullptr) query.pResults->push_back(out);
        // Set even when the caller passes no list, so the call can also serve as a plain test
        // whether such an account exists.
        appended = true;
    }
    return appended ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::AddDebarredClient(ldb_debarredcli_info rec) {
    m_AppDb.TraceCall("AddDebarredClient");
    const ldb_debarredcli_info clean = CleanMaster(rec);
    const ldb_client_key key = ClientKey(clean.cAccountNumber, sizeof clean.cAccountNumber, clean.cMemberId,
                                         sizeof clean.cMemberId, clean.cSymbol, sizeof clean.cSymbol);
    return AddUnique(LDB_COMMON, kDebarredType, kKeyDebarredSymbol, &key, &clean, LDB_ABSENT);
}

int CRDMDB::DeleteDebarredClient(ldb_debarredcli_info rec) {
    m_AppDb.TraceCall("DeleteDebarredClient");
    // The symbol is part of the key, so one call removes the debarring for one symbol and leaves
    // the client's records for other symbols.
    const ldb_client_key key = ClientKey(rec.cAccountNumber, sizeof rec.cAccountNumber, rec.cMemberId,
                                         sizeof rec.cMemberId, rec.cSymbol, sizeof rec.cSymbol);
    return DeleteMasterRecord(m_AppDb, BeginWriteLocked(LDB_COMMON, kDebarredType), kKeyDebarredSymbol, &key);
}

int CRDMDB::GetClientInfo(DEBARRED_QUERY query) {
    m_AppDb.TraceCall("GetClientInfo");
    ldb_client_key key{};
    // Looks in the debarred clients, not in the client master. Account and symbol lose trailing
    // blanks before the look-up, while the member id is used as given.
    CopyText(key.cAccountNumber, TrimRight(Text(query.cAccount, sizeof query.cAccount)));
    CopyText(key.cMemberId, Text(query.cMemberId, sizeof query.cMemberId));
    CopyText(key.cSymbol, TrimRight(Text(query.cSymbol, sizeof query.cSymbol)));
    ldb_debarredcli_info rec{};
    const int rc = ReadByKey(LDB_COMMON, kDebarredType, kKeyDebarredSymbol, &key, &rec);
    // The caller's record is written only on success and through CleanMaster, so no bytes behind a
    // text's terminator reach it.
    if (rc == LDB_OK && query.pOut != nullptr) *query.pOut = CleanMaster(rec);
    return rc;
}
