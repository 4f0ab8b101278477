// The store's rows: the start sequence, the composition lines of the database, the portfolio
// file, and the watches' save, clear and reload requests.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "session/marketsession.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/mktwatchdbhandler.h"
#include "platform/msgbox.h"
#include "session/appregistry.h"
#include "session/appsession.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxRow = 500;
constexpr int kAssetKind = 6;
// The composition's files (5, 38, 39) and the snapshots' (6, 40) in the individual database.
constexpr int kCompositionFiles[] = {5, 38, 39};

bool IsTwoLeg(int kind) { return kind == 5 || kind == 7; }

// The key of (watch, row): the watch number in the low half.
int32_t LineId(int watch, int row) {
    return static_cast<int32_t>((static_cast<uint32_t>(row & 0xFFFF) << 16) | static_cast<uint32_t>(watch & 0xFFFF));
}

MW_COMPOSITION Line(int watch, int row, int32_t token, int kind, int32_t second = 0, int32_t quote = 0) {
    MW_COMPOSITION line{};
    line.iLine1 = static_cast<int16_t>(watch);
    line.iLine2 = static_cast<int16_t>(row);
    line.lToken = token;
    line.iBookType = static_cast<int16_t>(kind);
    line.lFurther = second;
    line.lFurther2 = quote;
    return line;
}

// Watches of the list, open or closed, with their numbers and row counts.
struct ListEntry {
    int number;
    int rows;
};
std::vector<ListEntry> DefinedWatches(const MW_WATCH_LIST& list) {
    std::vector<ListEntry> out;
    const int n = list.Count();
    for (int i = 0; i < n && i < 5; ++i)
        out.push_back({list.entries[static_cast<size_t>(i)][0], list.entries[static_cast<size_t>(i)][1]});
    return out;
}

// The portfolio file's version from its header line: 100 or the current one, 0 for a header
// that is none of ours (or no line at all).
int ReadFileVersion(std::istream& in) {
    std::string header;
    if (!std::getline(in, header)) return 0;
    const size_t tab = header.find('\t');
    if (tab == std::string::npos || header.substr(0, tab) != CMktWatchDBHandler::kFileHeader) return 0;
    const int version = std::atoi(header.c_str() + tab + 1);
    return version == 100 || version == CMktWatchDBHandler::kFileVersion ? version : 0;
}

// Six whole numbers separated by TAB; false for anything else.
bool ParseLine(const std::string& text, long (&values)[6]) {
    const char* p = text.c_str();
    for (int i = 0; i < 6; ++i) {
        char* end = nullptr;
        errno = 0;
        values[i] = std::strtol(p, &end, 10);
        if (end == p || errno == ERANGE || values[i] < INT32_MIN || values[i] > INT32_MAX) return false;
        p = end;
        if (i < 5) {
            if (*p != '\t') return false;
            ++p;
        }
    }
    while (*p == '\r' || *p == '\n' || *p == ' ') ++p;
    return *p == '\0';
}

// The contract a line names exists in the local database (the asset line loses its second token).
bool ContractExists(CRazeVuroDB& db, MW_COMPOSITION& line) {
    switch (line.iBookType) {
    case 5: {
        ldb_spdcontract_info spread{};
        return db.GetSpdContractInfo(line.lToken, line.lFurther, &spread) == LDB_OK;
    }
    case 6: {
        ldb_asset_info asset{};
        line.lFurther = 0;
        return db.GetAssetInfoFromDB(line.lToken, &asset) == LDB_OK;
    }
    case 7: {
        ldb_crosscurrency_info pair{};
        return db.GetCrossCurrencyContractInfo(line.lToken, line.lFurther, &pair) == LDB_OK;
    }
    default: {
        // Kinds 1 to 4 are contracts of the security master.
        ldb_security_info security{};
        return db.GetSecurityByToken(line.lToken, &security) == LDB_OK;
    }
    }
}

// Replaces path with text whole: written beside it and renamed over it, so a failed write leaves
// the previous file as it was. The file is read-only before and after; writable only meanwhile.
bool ReplaceReadOnlyFile(const fs::path& path, const std::string& text) {
    std::error_code ec;
    if (fs::exists(path, ec)) ::chmod(path.c_str(), 0644);
    const fs::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, ec);
            if (fs::exists(path, ec)) ::chmod(path.c_str(), 0444);
            return false;
        }
    }
    ::chmod(temporary.c_str(), 0444);
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        if (fs::exists(path, ec)) ::chmod(path.c_str(), 0444);
        return false;
    }
    return true;
}

}  // namespace

std::string CMktWatchDBHandler::PortfolioFilePath(int market) {
    const int m = market == 1 ? 1 : 0;
    const std::string name = "MW-" + CUtility::GetUserIdText(m) + CAppSession::GetMarketName(m) + ".dat";
    return CUtility::ToLocalPath(CUtility::GetPath(static_cast<int16_t>(m), 13) + "\\" + name);
}

// ---- start ----

void CMktWatchDBHandler::StartSequence() {
    const int market = CurrentMarket();
    // The list is the interface thread's (which waits for this creation): loaded there, and
    // copied here.
    int loaded = 0;
    if (!platform::RunOnGuiThread([&] {
            loaded = CAppRegistry().LoadPaneInfo(market);
            m_List = CUtility::CopyMarketWatchList();
        }))
        loaded = CAppRegistry().LoadPaneInfo(market, m_List);
    const bool listed = loaded == 1;
    // Logon kinds 1 and 2 (a CONTROL user naming a dealer) never keep the stored copy.
    const int32_t kind = gApp.m_MarketSession[static_cast<size_t>(market)].m_nLogonType;
    if (gApp.m_pDB != nullptr && !(listed && kind != 1 && kind != 2 && IsCompositionConsistent(market))) {
        EmptyComposition(market);
        gApp.m_pDB->InitializeWatchInfoFiles(static_cast<int16_t>(market));
        if (listed) RestoreFromFile(market);
        WriteBlankComposition(market);
    }
    // The temporary watch file marks contents changed since the last log-off; the store's
    // creation ends that mark.
    CMarketWatch::DeleteTempWatchFile(market);
}

bool CMktWatchDBHandler::IsCompositionConsistent(int market) {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return true;
    const auto index = static_cast<int16_t>(market);
    const std::vector<ListEntry> watches = DefinedWatches(m_List);
    if (watches.empty()) return false;
    // A read refused is not known to be inconsistent: the stored rows are kept rather than
    // rebuilt from the file.
    const auto unknown = [] {
        CUtility::LogApplicationError("Market-watch store: composition not readable; kept as stored");
        return true;
    };
    const int empty = db->IsCompEmpty(nullptr, index);
    if (empty == LDB_LOCKFAIL) return unknown();
    if (empty != LDB_OK) return false;
    for (const ListEntry& watch : watches) {
        if (watch.rows < 0 || watch.rows > kMaxRow) return false;
        for (int row = 0; row < watch.rows; ++row) {
            MW_COMPOSITION line{};
            const int read =
                db->GetWatchRecord(static_cast<int16_t>(watch.number), static_cast<int16_t>(row), &line, index);
            if (read == LDB_LOCKFAIL) return unknown();
            if (read != LDB_OK || line.lToken == 0 || line.iBookType == -1 || line.iBookType == kAssetKind) continue;
            ldb_watch_info snap{};
            const int found = db->GetTokenMarketRecord(line.lToken, line.iBookType, line.lFurther, &snap, index);
            if (found == LDB_LOCKFAIL) return unknown();
            if (found != LDB_OK) return false;
        }
    }
    return true;
}

void CMktWatchDBHandler::EmptyComposition(int market) {
    for (int file : kCompositionFiles)
        gApp.m_pDB->InitializeIdvFile(file, 1, static_cast<int16_t>(market), 0, ldbrec::kWatchComposition);
}

void CMktWatchDBHandler::WriteBlankComposition(int market) {
    CRazeVuroDB* db = gApp.m_pDB;
    const auto index = static_cast<int16_t>(market);
    const std::vector<ListEntry> watches = DefinedWatches(m_List);
    const bool batched = db->BeginWriteBatch(index) == LDB_OK;
    for (int i = 0; i < kEntriesPerWatch; ++i) db->AddWatchPlaceholderRow(0, index);
    const size_t positions = std::max<size_t>(2, watches.size());
    for (size_t p = 0; p < positions; ++p) {
        int taken = 0;
        if (p < watches.size()) {
            const ListEntry& watch = watches[p];
            taken = std::clamp(watch.rows, 0, kEntriesPerWatch);
            for (int row = 0; row < taken; ++row) db->AddWatchCompLine(Line(watch.number, row, -1, 0), index, 0);
        }
        for (int free = taken; free < kEntriesPerWatch; ++free) db->AddWatchCompLine(Line(-1, 0, -1, 0), index, 1);
    }
    if (batched && db->EndWriteBatch(index) != LDB_OK)
        CUtility::LogApplicationError("Market-watch store: blank composition not stored");
}

int CMktWatchDBHandler::RestoreFromFile(int market) {
    CRazeVuroDB* db = gApp.m_pDB;
    const std::string path = PortfolioFilePath(market);
    if (db == nullptr || path.empty()) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    const int version = ReadFileVersion(in);
    if (version == 0) return 0;
    const auto index = static_cast<int16_t>(market);
    int added = 0;
    std::string text;
    while (std::getline(in, text)) {
        long v[6];
        if (!ParseLine(text, v)) continue;
        // Watch, row and kind are 16-bit in the line: a larger number is a bad line, not another value.
        const long* shortFields = version == 100 ? &v[1] : &v[0];
        if (std::any_of(shortFields, shortFields + 3, [](long x) { return x < INT16_MIN || x > INT16_MAX; })) continue;
        MW_COMPOSITION line{};
        if (version == 100) {
            // An ignored value first; the second token only for spreads, which quote "NOR".
            line = Line(static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int32_t>(v[4]),
                        static_cast<int>(v[3]), static_cast<int32_t>(v[5]));
            if (line.iBookType != 5) line.lFurther = 0;
            line.lFurther2 = line.iBookType == 5 ? 1 : 0;
        } else {
            line = Line(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int32_t>(v[3]),
                        static_cast<int>(v[2]), static_cast<int32_t>(v[4]), static_cast<int32_t>(v[5]));
        }
        CUtility::MW_ROW_RECORD check{line.iLine1, line.iLine2, line.lToken, line.iBookType, line.lFurther, line.lFurther2};
        if (!CUtility::IsValidMarketWatchEntry(&check, m_List.Count())) continue;
        if (!ContractExists(*db, line)) continue;
        if (db->AddWatchCompLine(line, index, 0) == LDB_OK) ++added;
    }
    return added;
}

int CMktWatchDBHandler::WritePortfolioFile(int market) {
    CRazeVuroDB* db = gApp.m_pDB;
    const std::string path = PortfolioFilePath(market);
    if (db == nullptr || path.empty()) return 0;
    const auto index = static_cast<int16_t>(market);
    const auto unreadable = [&] {
        // A composition this thread cannot read (its database closed or locked) never replaces
        // the file with an empty one.
        CUtility::LogApplicationError("Market-watch store: composition not readable; portfolio file " + path +
                                      " kept");
        return 0;
    };
    if (db->IsCompEmpty(nullptr, index) == LDB_LOCKFAIL) return unreadable();
    std::string text = std::string(kFileHeader) + "\t" + std::to_string(kFileVersion) + "\n";
    char line[96];
    for (const ListEntry& watch : DefinedWatches(m_List)) {
        // A closed watch's number is negative: none of its rows is found, so none is written.
        for (int row = 0; row < std::min(watch.rows, kMaxRow); ++row) {
            MW_COMPOSITION rec{};
            const int read =
                db->GetWatchRecord(static_cast<int16_t>(watch.number), static_cast<int16_t>(row), &rec, index);
            if (read == LDB_LOCKFAIL) return unreadable();
            if (read != LDB_OK) continue;
            if (rec.lToken <= 0 || rec.iBookType <= 0) continue;
            const bool twoLeg = IsTwoLeg(rec.iBookType);
            std::snprintf(line, sizeof line, "%d\t%d\t%d\t%d\t%d\t%d\n", rec.iLine1, rec.iLine2, rec.iBookType, rec.lToken,
                          twoLeg ? rec.lFurther : 0, twoLeg ? rec.lFurther2 : 0);
            text += line;
        }
    }
    std::error_code ec;
    const fs::path file(path);
    fs::create_directories(file.parent_path(), ec);
    if (!ReplaceReadOnlyFile(file, text)) {
        CUtility::LogApplicationError("Market-watch store: portfolio file " + path + " not written");
        return 0;
    }
    return 1;
}

// ---- the watches' requests ----

bool CMktWatchDBHandler::StandsAsSaved(int market, int watch, const MW_SAVED_ROWS& rows, bool withSnapshot) const {
    CRazeVuroDB* db = gApp.m_pDB;
    const auto same = [](const MW_SAVED_ROW& a, const MW_SAVED_ROW& b) {
        return a.lToken == b.lToken && a.lKindWord == b.lKindWord && a.lSecondKey == b.lSecondKey &&
               a.lQuoteMode == b.lQuoteMode && a.cells == b.cells;
    };
    for (const StoodSave& saved : m_StoodSaves) {
        if (saved.market != market || saved.watch != watch) continue;
        // A save that wrote lines alone says nothing of the snapshots.
        if (withSnapshot && !saved.withSnapshot) return false;
        const auto index = static_cast<int16_t>(market);
        if (db == nullptr || db->RecordTypeStamp(ldbrec::kWatchComposition, index) != saved.linesStamp ||
            db->RecordTypeStamp(ldbrec::kWatchInfo, index) != saved.snapshotsStamp)
            return false;
        return rows.nFirst == saved.rows.nFirst &&
               std::equal(rows.rows.begin(), rows.rows.end(), saved.rows.rows.begin(), saved.rows.rows.end(), same);
    }
    return false;
}

void CMktWatchDBHandler::ForgetStoodSave(int market, int watch) {
    std::erase_if(m_StoodSaves, [&](const StoodSave& s) { return s.market == market && s.watch == watch; });
}

LRESULT CMktWatchDBHandler::OnStoreRow(WPARAM wParam, LPARAM lParam) {
    CUtility& util = gApp.m_Utility;
    const void* data = nullptr;
    const int capacity = GetPoolNodeCapacity(reinterpret_cast<const POOL_NODE*>(lParam));
    const size_t length = std::min<size_t>(HIWORD(wParam), static_cast<size_t>(std::max(capacity, 0)));
    if (util.LockMessage(lParam, &data, 1) && data != nullptr && length >= sizeof(MW_COMPOSITION) &&
        gApp.m_pDB != nullptr) {
        MW_COMPOSITION line{};
        std::memcpy(&line, data, sizeof line);
        if (!IsTwoLeg(line.iBookType)) line.lFurther = line.lFurther2 = 0;
        int16_t status = 0;
        gApp.m_pDB->WriteWatchCompLine(LineId(line.iLine1, line.iLine2), line, &status,
                                       static_cast<int16_t>(CurrentMarket()), 1);
    }
    util.ReleaseMessage(lParam, 1);
    return 1;
}

bool CMktWatchDBHandler::SaveRows(const MW_SAVE_REQUEST& request, const MW_SAVED_ROWS* rows) {
    CRazeVuroDB* db = gApp.m_pDB;
    // The watch changed the list itself; this is the copy it leaves.
    m_List = request.list;
    if (db == nullptr) {
        CUtility::LogApplicationError("Market-watch store: rows of watch " + std::to_string(request.nWatch) +
                                      " not saved: no local database");
        return false;
    }
    const int market = request.nMarket == 1 ? 1 : 0;
    const auto index = static_cast<int16_t>(market);
    const int watch = request.nWatch;
    if (request.bReload) {
        // The changes since the file was written go: the market's rows come back from its own file.
        // A file that is there but not readable as ours (damaged, a folder) gives nothing back:
        // the stored rows stay rather than being emptied for it.
        const std::string path = PortfolioFilePath(market);
        std::error_code ec;
        if (!path.empty() && fs::exists(path, ec)) {
            std::ifstream in(path, std::ios::binary);
            if (ReadFileVersion(in) == 0) {
                CUtility::LogApplicationError("Market-watch store: portfolio file " + path +
                                              " is not readable; the stored rows are kept");
                return false;
            }
        }
        EmptyComposition(market);
        RestoreFromFile(market);
        return true;
    }
    if (request.bClear) {
        ForgetStoodSave(market, watch);
        for (int row = std::max(request.nFirstRow, 0); row < request.nClearRows; ++row) {
            int16_t status = 0;
            db->WriteWatchCompLine(LineId(watch, row), Line(-1, row, 0, -1), &status, index, 0);
        }
        return true;
    }
    bool stored = true;
    const bool withSnapshot = request.bClosing || request.bSaveFile;
    if (rows != nullptr && !StandsAsSaved(market, watch, *rows, withSnapshot)) {
        ForgetStoodSave(market, watch);
        // One transaction for the watch's lines and snapshots.
        const bool batched = db->BeginWriteBatch(index) == LDB_OK;
        bool allStood = batched;
        int p = rows->nFirst;
        for (const MW_SAVED_ROW& row : rows->rows) {
            const int kind = row.Kind();
            MW_COMPOSITION line = row.lToken != 0
                                      ? Line(watch, p, row.lToken, kind, IsTwoLeg(kind) ? row.lSecondKey : 0,
                                             IsTwoLeg(kind) ? row.lQuoteMode : 0)
                                      : Line(watch, p, 0, -1);
            if (withSnapshot && row.lToken != 0 && kind != kAssetKind) {
                const ldb_watch_info snap = SnapshotFromRow(row);
                if (db->WriteWatchRow(row.lToken, static_cast<int16_t>(kind), snap.lFurther, &snap, index, 1) != LDB_OK)
                    allStood = false;
            }
            // Left as it is when the line's write could not begin.
            int16_t status = -1;
            db->WriteWatchCompLine(LineId(watch, p), line, &status, index, 1);
            if (status != 0) allStood = false;
            ++p;
        }
        // Read under the batch's locks, before it ends: a stamp is 0 while a write of its table is
        // open, so two stamps here say that no row was written, every one standing as stored.
        const uint64_t linesStamp = allStood ? db->RecordTypeStamp(ldbrec::kWatchComposition, index) : 0;
        const uint64_t snapshotsStamp = allStood ? db->RecordTypeStamp(ldbrec::kWatchInfo, index) : 0;
        if (batched && db->EndWriteBatch(index) != LDB_OK) {
            CUtility::LogApplicationError("Market-watch store: rows of watch " + std::to_string(watch) + " not stored");
            stored = false;
        } else if (linesStamp != 0 && snapshotsStamp != 0) {
            m_StoodSaves.push_back(StoodSave{market, watch, withSnapshot, linesStamp, snapshotsStamp, *rows});
        }
    }
    if (request.bSaveFile && market != CurrentMarket()) WritePortfolioFile(market);
    CAppRegistry().SavePaneInfo(market, m_List);
    return stored;
}
