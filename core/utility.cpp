/*
 * Prepares the name tables of the local database files with their backup names, the table of book
 * type names, and a lookup of one number in the securities database. The constructor fills the
 * tables in a fixed order, each backup table being derived from its file table. The lookup goes
 * through the running session's database and gives 0 when there is none.
 */
#include "core/utility.h"

#include <initializer_list>
#include <iterator>

#include "ldb/razevurodb.h"
#include "session/appsession.h"

namespace {

const char* const kCommonFiles[] = {
    "ComRiziDOZA.dbd", "ldbhilo.dat", "ldbhilo.ka", "ldbmkt.dat", "ldbmkt.ke", "ldbmkt.kf", "ldboi.dat",
    "ldboi.ko", "ldbonoff.dat", "ldbpar.dat", "ldbpar.ks", "ldbpar.kt", "ldbpar.ku", "ldbrpt1.dat",
    "ldbrpt1.kx", "ldbrpt2.dat", "ldbrpt2.ky", "ldbrpt3.dat", "ldbrpt3.kz", "ldbsec.dat", "ldbsec.kep",
    "ldbsec.kp", "ldbsec.kq", "ldbsec.kr", "ldbsec.ku", "ldbsec.kv", "ldbSpMkt.dat", "ldbSpMkt.kt",
    "ldbstatus.dat", "ldbindex.dat", "ldbind.ki", "ldbind.kj", "ldbind.kk", "ldbind.kl", "ldbbcmp.dat",
    "ldbind.kb", "ldbind.kc", "ldbseccompname.kt", "ldbasset.dat", "ldbasset.kp", "ldbasset.kq",
    "ldbasset.kr", "ldbsym.kt", "ldbspdcontractinfo.dat", "ldbspdconttok.kt", "ldbspdcontcomptok.ku",
    "ldbspdconcomExpDate.kw", "ldbspdconttok2.kt", "ldbccilmkt.dat", "ldbccilmkt.ka"};
// Keeps the list in step with m_nCommonFileCount, which the constructor sets to 50; change both
// together.
static_assert(std::size(kCommonFiles) == 50);

// "ldbxxx" -> "Bakxxx"; the dictionary file has its own backup name.
std::string BackupName(const std::string& name) {
    // "ldbmkt.dat" becomes "Bakmkt.dat". A name with neither form comes back unchanged, so a table
    // entry without the prefix would have a backup name equal to its own.
    if (name == "ComRiziDOZA.dbd") return "ComRiziDOZA.bak";
    if (name.rfind("ldb", 0) == 0) return "Bak" + name.substr(3);
    return name;
}

std::vector<std::string> Table(std::initializer_list<const char*> names) {
    return {names.begin(), names.end()};
}

// Keeps the order, so entry i of the result is the backup of entry i of names.
std::vector<std::string> BackupTable(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& n : names) out.push_back(BackupName(n));
    return out;
}

}  // namespace

CUtility::CUtility() {
    m_bOrderWindowWait = 0;
    m_nSendCredit[0] = 0;
    m_nSendCredit[1] = 0;
    m_pszCommonFiles.assign(std::begin(kCommonFiles), std::end(kCommonFiles));
    m_pszCommonBackupFiles = BackupTable(m_pszCommonFiles);
    m_pszPortfolioFiles = Table({"ldbportf.dat", "ldbportf.kp", "ldbportf.kq", "ldbportf.kr"});
    m_pszPortfolioFiles2 = m_pszPortfolioFiles;
    // The index and combination files are also in the common list; the instrument and portfolio
    // files are not.
    m_pszIndexFiles = Table({"ldbindex.dat", "ldbind.ki", "ldbind.kj", "ldbind.kk", "ldbind.kl"});
    m_pszIndexBackupFiles = BackupTable(m_pszIndexFiles);
    m_pszInstrumentFiles = Table({"ldbinstr.dat", "ldbinstr.ki", "ldbinstr.kj", "ldbinstr.kl"});
    m_pszInstrumentBackupFiles = BackupTable(m_pszInstrumentFiles);
    m_pszCombinationFiles = Table({"ldbbcmp.dat", "ldbind.kb", "ldbind.kc"});
    m_pszCombinationBackupFiles = BackupTable(m_pszCombinationFiles);
    m_nCommonFileCount = 50;
    InitBookTypeNames();
}

CUtility::~CUtility() = default;

void CUtility::InitBookTypeNames() {
    std::lock_guard<std::recursive_mutex> guard(m_mapLock);
    // "Stop Loss" and "SL/MIT" share code 3, so a code does not lead back to a single name.
    m_mapBookTypeNames = {{"ALL", 0},         {"Regular Lot", 1}, {"Special Terms", 2}, {"Stop Loss", 3},
                          {"SL/MIT", 3},      {"Negotiated", 4},  {"Odd Lot", 5},       {"Retail Debt", 6},
                          {"Auction", 7}};
}

int32_t CUtility::GetDatabaseValue(const char* symbol, int32_t expiry, const char* instrument) {
    // The session is tested first, so gApp's database pointer is read only while a session exists.
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    int32_t out[2] = {0, 0};
    // A result other than 0 counts as a failed lookup. The caller gets 0 then, which looks the
    // same as a stored 0.
    if (db == nullptr || db->GetSecurityBySymbolInstrument(symbol, expiry, instrument, out) != 0) return 0;
    return out[0];
}
