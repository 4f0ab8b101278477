/*
 * Runs portfolio reads and replacements against the session's database object, and swaps the
 * calling thread's individual database for another user's and back. OpenCurrentDatabase belongs
 * first, since it fixes the market number that the later calls pass on. Opening another user's
 * database closes the current one, so CloseUserDatabase has to follow a successful
 * OpenUserDatabase before the current user's data is read again.
 */
#include "session/portfoliostore.h"

#include <charconv>

#include "ldb/rdmdb.h"
#include "session/appsession.h"

namespace {

CRazeVuroDB* Database() { return SessionExists() ? gApp.m_pDB : nullptr; }

// The id of a folder named "User" and digits; false when the digits are no 32-bit id.
bool UserIdOf(const std::string& name, int32_t* id) {
    if (name.size() <= 4 || name.compare(0, 4, "User") != 0) return false;
    const char* first = name.data() + 4;
    const char* last = name.data() + name.size();
    // The whole rest must be consumed: User12 gives 12, while User12a stops early, User-5 is
    // negative and User3000000000 overflows, so these are refused.
    const auto [end, ec] = std::from_chars(first, last, *id);
    return ec == std::errc() && end == last && *id >= 0;
}

// A list read through read(list) copied out; a refused lock is said as such.
template <typename Read>
int ReadList(std::vector<ldb_portf_info>& out, Read read) {
    if (Database() == nullptr) return LDB_ABSENT;
    LdbPortfolioList list;
    // Only a refused lock stops here; after other results the list is still copied, appended to
    // what out already holds.
    if (read(*Database(), list) == LDB_LOCKFAIL) return LDB_LOCKFAIL;
    for (const auto& p : list)
        if (p) out.push_back(*p);
    return LDB_OK;
}

}  // namespace

int CPortfolioStore::OpenCurrentDatabase() {
    if (!SessionExists() || Database() == nullptr) return 1;
    m_nMarket = static_cast<int16_t>(gApp.m_nMarket.load() == 0 ? 0 : 1);
    return gApp.OpenIndividualDatabase(m_nMarket) == 1 ? 0 : 1;
}

int CPortfolioStore::ReadAllExchPortfsFull(std::vector<ldb_portf_info>& out) {
    return ReadList(out, [this](CRazeVuroDB& db, LdbPortfolioList& list) {
        return db.ReadAllExchPortfsFull(list, m_nMarket);
    });
}

int CPortfolioStore::OpenUserDatabase(const std::string& /*folder*/, const std::string& name) {
    int32_t id = 0;
    if (!SessionExists() || !UserIdOf(name, &id)) return 1;
    // The current database is closed before the other one opens, so a failed opening has to go
    // through ReopenCurrent.
    if (gApp.CloseThreadDatabase(m_nMarket) != 1) return 1;
    if (gApp.OpenUserDatabase(m_nMarket, id) == 1) return 0;
    ReopenCurrent();
    return 1;
}

int CPortfolioStore::ReplaceExchangePortfolios(const std::vector<ldb_portf_info>& exchange) {
    CRazeVuroDB* db = Database();
    return db == nullptr ? LDB_ABSENT : db->ReplaceExchangePortfolios(exchange, m_nMarket);
}

void CPortfolioStore::CloseUserDatabase() {
    if (!SessionExists()) return;
    gApp.CloseThreadDatabase(m_nMarket);
    ReopenCurrent();
}

void CPortfolioStore::ReopenCurrent() { gApp.OpenIndividualDatabaseAt(nullptr, m_nMarket); }

void CPortfolioStore::Install() {
    static CPortfolioStore store;
    CUploadLDB::SetPortfolioStore(&store);
}
