/*
 * Keeps the market report files on disk, forms the short texts of their lines, and purges, copies
 * and prints them. CReportFile holds one stream with its lock and remembers a failed write until
 * Close reports it; OpenReportFile, WriteLine and CopyReportFile are built on it. For printing,
 * AskPrintReports goes through the section file names and the present, finished and intact flags,
 * which have to be set before the call, and passes what may be printed to PrintReportFile. That
 * makes the print copy first and then sends the copy's text to the printer helper. The sector
 * index functions work on the database in gApp.m_pDB instead and do nothing when it is null.
 */
#include "reports/report.h"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "platform/casefold.h"
#include "platform/msgbox.h"
#include "printing/printhelper.h"
#include "printing/printselector.h"
#include "session/appsession.h"
#include "reports/reportfolder.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace fs = std::filesystem;

namespace {

// Cuts the text to the buffer and ends it with a NUL: with size 4, "ABCDEF" becomes "ABC". A size
// of 0 writes nothing, as there is no room even for the NUL.
void CopyText(char* out, size_t size, const std::string& text) {
    if (size == 0) return;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Folds errno into the few causes the error messages show. EWOULDBLOCK is what a non-blocking
// flock gives when another holder has the lock, so it counts as a sharing violation, for which
// OpenReportFile has its own "File in use!" text.
int CauseOfErrno(int error) {
    switch (error) {
    case ENOENT: return kFileCauseNotFound;
    case ENOTDIR: case ENAMETOOLONG: return kFileCauseBadPath;
    case EMFILE: case ENFILE: return kFileCauseTooManyOpen;
    case EACCES: case EPERM: case EROFS: case EISDIR: return kFileCauseAccessDenied;
    case EWOULDBLOCK: case ETXTBSY: case EBUSY: return kFileCauseSharingViolation;
    case ENOSPC: case EDQUOT: return kFileCauseDiskFull;
    default: return kFileCauseGeneric;
    }
}

// Days since the most recent day with that day and month on or before today: a report file's
// "ddmm" read against the date of today, so that January's files are newer than December's.
int AgeOfDayMonth(int day, int month, int todayDay, int todayMonth) {
    // Days before each month in a year of 28-day February, so 29 February counts the same as 1
    // March. Both months index this table and must be 1 to 12.
    static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int then = kBefore[month - 1] + day;
    const int now = kBefore[todayMonth - 1] + todayDay;
    // On 5 January (5) a file of 30 December (364) is 5 + 365 - 364 = 6 days old, and one of 2
    // January is 3. A date after today is taken as last year's.
    return then <= now ? now - then : now + 365 - then;
}

}  // namespace

// ---- files ----

int CReportFile::Open(const std::string& path, int mode) {
    // An earlier file is closed before anything is checked, so after any failure below the object
    // is closed, not still on the old file.
    Close();
    const bool create = mode == kReportModeCreateRead || mode == kReportModeCreateRead3 || mode == kReportModeCreateWrite;
    const bool write = mode == kReportModeWrite || mode == kReportModeCreateWrite;
    if (mode < 0 || mode > 4 || path.empty()) return kFileCauseBadPath;
    // Opened without truncating first: a file another writer holds is reported in use, not emptied.
    std::FILE* fp = std::fopen(path.c_str(), create ? "a+b" : write ? "r+b" : "rb");
    if (fp == nullptr) return CauseOfErrno(errno);
    // Plain reading takes no lock and so works while a writer holds the file. The create modes
    // meant for reading do take it, because they empty the file.
    if (write || create) {
        if (::flock(fileno(fp), LOCK_EX | LOCK_NB) != 0) {
            const int cause = CauseOfErrno(errno);
            std::fclose(fp);
            return cause;
        }
    }
    // Truncating comes after the lock is held; the other way round would empty a file that another
    // writer is still filling.
    if (create && (::ftruncate(fileno(fp), 0) != 0)) {
        const int cause = CauseOfErrno(errno);
        std::fclose(fp);
        return cause;
    }
    // "a+b" appends; a created file is written from its start, which after truncating is the end.
    m_fp = fp;
    // The members are set once nothing can fail any more. Close leaves the path in place, so
    // Path() goes on naming the last file opened with success.
    m_strPath = path;
    m_bWriting = write || create;
    m_bFailed = false;
    return 0;
}

// A file that is not open counts as closed well. The stream is given up whatever fails, and
// closing it also lets go of the lock.
bool CReportFile::Close() {
    if (m_fp == nullptr) return true;
    bool ok = !m_bFailed;
    // The earlier result stands last in the chain, so that flush and sync are still tried after a
    // failed write and as much as possible reaches the disk. The same order in the next step makes
    // fclose run in every case.
    if (m_bWriting) ok = std::fflush(m_fp) == 0 && ::fsync(fileno(m_fp)) == 0 && ok;
    ok = std::fclose(m_fp) == 0 && ok;
    m_fp = nullptr;
    m_bWriting = false;
    m_bFailed = false;
    return ok;
}

bool CReportFile::Write(const void* data, size_t length) {
    if (m_fp == nullptr) return false;
    if (length == 0) return true;
    const bool ok = std::fwrite(data, 1, length, m_fp) == length;
    // Kept so that a caller may ignore the result of single writes and still learn of the loss
    // from Close.
    if (!ok) m_bFailed = true;
    return ok;
}

// Hands the buffered bytes to the system without the sync that Close does, so they can be read
// through another stream but may not yet be on the disk.
bool CReportFile::Flush() { return m_fp != nullptr && std::fflush(m_fp) == 0; }

// When the file is not open or the seek fails, out keeps its old content; after a read error it
// holds the part read so far, so the result has to be checked before out is used.
bool CReportFile::ReadAll(std::string& out) {
    if (m_fp == nullptr) return false;
    if (std::fseek(m_fp, 0, SEEK_SET) != 0) return false;
    out.clear();
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, m_fp)) > 0) out.append(buffer, n);
    return std::ferror(m_fp) == 0;
}

// For "a/b/c/x.txt" it makes sure of "a" first, then "a/b", then "a/b/c". A failure at "a" is not
// reported on the spot, but shows when "a/b" cannot be made.
bool CreateReportFolders(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    const fs::path grandparent = parent.parent_path();
    std::error_code ec;
    // The drive a path names is there, as a drive is: its folder is made when missing.
    if (!grandparent.parent_path().empty() && !fs::is_directory(grandparent.parent_path(), ec))
        fs::create_directories(grandparent.parent_path(), ec);
    for (const fs::path& folder : {grandparent, parent}) {
        // A bare file name or a short relative path has empty parents; there is nothing to make
        // for them.
        if (folder.empty() || fs::is_directory(folder, ec)) continue;
        // The second look covers a folder that another process made between the check and the
        // creation: it exists now, which is all that is needed.
        if (!fs::create_directory(folder, ec) && !fs::is_directory(folder, ec)) return false;
    }
    return true;
}

// Exactly width bytes are read, so text must have that many. The result has the same length, which
// keeps the columns after it in place; bytes from 0x80 up pass unchanged.
std::string ReportText(const char* text, size_t width) {
    std::string out(text, width);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return out;
}

// Starts from a blank line of end characters and overwrites it in place, so its length stays
// fixed. With end 10, "ABCDEF" at 7 is cut to "ABC", and a comma at 9 then makes the tail "AB,".
// Positions must not be negative, and each comma must lie below end.
std::string FixedDataLine(const std::vector<std::pair<int, std::string>>& fields, const std::vector<int>& commas,
                          int end) {
    std::string line(static_cast<size_t>(end), ' ');
    for (const auto& [at, text] : fields)
        if (at < end)
            line.replace(static_cast<size_t>(at), std::min<size_t>(text.size(), static_cast<size_t>(end - at)),
                         text.substr(0, static_cast<size_t>(end - at)));
    // The commas go in after all fields, so a text too long for its column is cut there and cannot
    // push a separator away.
    for (int c : commas) line[static_cast<size_t>(c)] = ',';
    return line + "\n";
}

std::string TrimmedRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

// Walks three nested levels, calling line() for an industry before its sectors and for a sector
// before its sub-sectors. Any non-zero result of a database read ends the level it belongs to.
void ForEachSectorIndexLine(const std::function<void(const std::vector<std::pair<int, std::string>>&)>& line) {
    if (gApp.m_pDB == nullptr) return;
    // Stored values are hundredths: 12345 gives "    123.45", right-aligned in 10 characters.
    auto value = [](int32_t v) {
        char text[32];
        std::snprintf(text, sizeof text, "%10.2f", v / 100.0);
        return std::string(text);
    };
    // strnlen stops at the field's size, so a name that fills its field without a NUL is not read
    // past its end.
    auto name = [](const char* text, size_t size) { return ReportText(text, strnlen(text, size)); };
    ldb_industry_info industry{};
    if (gApp.m_pDB->ReadIndustryIndexFirstRecord(&industry) != 0) return;
    for (;;) {
        std::vector<std::pair<int, std::string>> texts{{8, name(industry.cIndustryName, sizeof industry.cIndustryName)}};
        for (int i = 0; i < 4; ++i) {
            int32_t v = 0;
            // Copied byte by byte because the values lie in a plain byte area, where an int32_t
            // need not be aligned.
            std::memcpy(&v, industry.cRest + 4 * i, 4);
            texts.emplace_back(40 + 10 * i, value(v));
        }
        line(texts);
        ldb_sector_info sectorKey{};
        // The key carries just the industry name, the rest being zero, so the search starts at the
        // front of that industry's sectors. The strncmp in the loop ends the walk at the first
        // sector of another industry.
        std::memcpy(sectorKey.cIndustryName, industry.cIndustryName, sizeof sectorKey.cIndustryName);
        ldb_sector_info sector{};
        for (int rc = gApp.m_pDB->ReadSectorRecordGE(&sectorKey, &sector);
             rc == 0 && std::strncmp(sector.cIndustryName, industry.cIndustryName, sizeof sector.cIndustryName) == 0;
             rc = gApp.m_pDB->ReadSectorRecordGT(&sectorKey, &sector)) {
            // The record just read becomes the key of the next "greater than" read; without this
            // step the loop would get the same sector again.
            sectorKey = sector;
            int32_t v = 0;
            std::memcpy(&v, sector.cRest, 4);
            line({{15, name(sector.cSectorName, sizeof sector.cSectorName)}, {70, value(v)}});
            // Same pattern one level down, with two names in the key. Both are compared in the
            // loop, since sectors of different industries may share a name.
            ldb_subsector_info subKey{};
            std::memcpy(subKey.cIndustryName, sector.cIndustryName, sizeof subKey.cIndustryName);
            std::memcpy(subKey.cSectorName, sector.cSectorName, sizeof subKey.cSectorName);
            ldb_subsector_info sub{};
            for (int r = gApp.m_pDB->ReadSubSectorRecordGE(&subKey, &sub);
                 r == 0 && std::strncmp(sub.cIndustryName, sector.cIndustryName, sizeof sub.cIndustryName) == 0 &&
                 std::strncmp(sub.cSectorName, sector.cSectorName, sizeof sub.cSectorName) == 0;
                 r = gApp.m_pDB->ReadSubSectorRecordGT(&subKey, &sub)) {
                subKey = sub;
                line({{20, name(sub.cSubSectorName, sizeof sub.cSubSectorName)}, {70, value(sub.lValue)}});
            }
        }
        ldb_industry_info next{};
        if (gApp.m_pDB->ReadIndustryRecordGT(&industry, &next) != 0) break;
        industry = next;
    }
}

// Trims the names so that they match however the caller padded them, and adds one record. False
// also when there is no database.
bool StoreSubSectorValue(const std::string& industry, const std::string& sector, const std::string& sub,
                         int32_t value) {
    if (gApp.m_pDB == nullptr) return false;
    ldb_subsector_info rec{};
    const std::string names[] = {TrimmedRight(industry), TrimmedRight(sector), TrimmedRight(sub)};
    char* fields[] = {rec.cIndustryName, rec.cSectorName, rec.cSubSectorName};
    // At most 21 bytes of each name are taken. The record was zeroed, so a shorter name is filled
    // up with NULs.
    for (int i = 0; i < 3; ++i) std::memcpy(fields[i], names[i].data(), std::min<size_t>(names[i].size(), 21));
    rec.lValue = value;
    return gApp.m_pDB->AddSubSectorIndexToLDB(&rec, 1) == 0;
}

// Section and flag numbers differ: the order log is section 1 but flag 2, trades are section 2 but
// flag 1. A caller must test for -1 before indexing m_bIntact with the result.
int IntactFlagOfCode(int code) {
    switch (code) {
    case 1821: return kIntactOpenOrders;
    case 1827: return kIntactTrades;
    case 1824: return kIntactOrderLog;
    case 1992: return kIntactSpreadOrderLog;
    case 1993: return kIntactSpreadTrades;
    default: return -1;
    }
}

// ---- the object ----

CReport::CReport(int16_t market) : m_nMarket(market), m_pPrinter(std::make_unique<COTPrintHelper>()) {}

// Defined here because the header only declares COTPrintHelper, and the unique_ptr needs the whole
// type to delete it.
CReport::~CReport() = default;

// An index outside 0 to 2 reads as 0, and SetFlag ignores it.
int CReport::GetFlag(int index) const { return index >= 0 && index <= 2 ? m_nFlags[index] : 0; }

void CReport::SetFlag(int index, int value) {
    if (index >= 0 && index <= 2) m_nFlags[index] = value;
}

bool CReport::OpenPrinter(const char* port) {
    if (!m_pPrinter) return false;
    if (port == nullptr) return m_pPrinter->OpenDefaultPrinter(nullptr);
    // An output file stays inside the run-time folder.
    const std::string file = CUtility::ToLocalPath(port);
    return !file.empty() && m_pPrinter->OpenDefaultPrinter(file.c_str());
}

// The title is padded to 31 characters so that what follows it on the line keeps its column. An
// unknown code, a spread code (1992, 1993) on a market other than 1, or a missing resource gives
// 31 blanks.
void CReport::GetReportTitle(char* out, size_t size, int code) const {
    UINT id = 0;
    switch (code) {
    case 1821: id = 61835; break;
    case 1824: id = 61836; break;
    case 1827: id = 61912; break;
    case 1833: case 1062: id = 61837; break;
    case 1836: id = 61838; break;
    case 1862: id = 65346; break;
    case 1992: id = m_nMarket == 1 ? 61931 : 0; break;
    case 1993: id = m_nMarket == 1 ? 61932 : 0; break;
    default: break;
    }
    const char* title = id != 0 ? resources::FindString(id) : nullptr;
    char text[64];
    std::snprintf(text, sizeof text, "%-*s", 31, title != nullptr ? title : "");
    CopyText(out, size, text);
}

void CReport::GetMarketTypeText(char* out, size_t size, int type) const {
    const char* text = "";
    switch (type) {
    case 1: text = "NORMAL MARKET"; break;
    case 2: text = "ODDLOT MARKET"; break;
    case 3: text = m_nMarket == 0 ? "RETDEBT MARKET" : "SPOT MARKET"; break;
    case 4: text = "AUCTION MARKET"; break;
    default: break;
    }
    CopyText(out, std::min<size_t>(size, 21), text);
}

std::string CReport::LoadText(UINT id) {
    const char* s = resources::FindString(id);
    return s != nullptr ? s : "";
}

std::string CReport::DateText(int32_t time) {
    char date[16] = {};
    CUtility::FormatDateTimeText(time, date, nullptr, TRUE);
    return date;
}

// Unlike ReportText it ends at the first NUL and leaves control characters as they are. All width
// bytes are read before the cut, so they must be readable.
std::string CReport::FixedText(const uint8_t* at, size_t width) {
    std::string s(reinterpret_cast<const char*>(at), width);
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

const char* CReport::UserTypeLetter(int userType) {
    switch (userType) {
    case 4: return "C";
    case 5: return "B";
    case 0: return "D";
    default: return "";
    }
}

void CReport::GetSideText(char* out, size_t size, int side) { CopyText(out, size, side == 1 ? "B" : "S"); }

// Turns paise into rupees with two decimals and prints "***" above a limit that depends on the
// market. In market 0, 99999999 gives "999999.99" and 100000000 gives "***"; elsewhere the limit
// is the largest int32_t, and small amounts are padded to 7 characters, so 5 gives "   0.05".
// There is no lower limit for negative amounts.
void CReport::FormatAmount64(int64_t paise, char* out, size_t size) const {
    const double value = static_cast<double>(paise) / 100.0;
    char text[64];
    if (m_nMarket == 0) {
        if (paise > 99999999) std::snprintf(text, sizeof text, "***");
        else std::snprintf(text, sizeof text, "%.2f", value);
    } else {
        if (paise > 2147483647LL) std::snprintf(text, sizeof text, "***");
        else std::snprintf(text, sizeof text, "%7.2f", value);
    }
    CopyText(out, size, text);
}

// An int32_t cannot pass the limit used outside market 0, so there this form never gives "***".
void CReport::FormatAmount(int32_t paise, char* out, size_t size) const { FormatAmount64(paise, out, size); }

void CReport::GetClientTypeText(char* out, size_t size, int type) {
    CopyText(out, size, type == 1 ? "CLI" : type == 2 ? "PRO" : "");
}

void CReport::GetOrderActionText(char* out, size_t size, int code) {
    const char* text = code == 3 ? "OCXL" : code == 4 ? "OMOD" : code == 8 ? "SYS CXL" : "";
    CopyText(out, std::min<size_t>(size, 14), text);
}

void CReport::GetTradeActionText(char* out, size_t size, int code) {
    CopyText(out, size, code == 5 ? "TMOD" : code == 6 ? "TCXL" : "");
}

void CReport::GetBookTypeName(char* out, size_t size, int type, int market) {
    const char* text = "";
    switch (type) {
    case 1: text = "NORMAL_MARKET"; break;
    case 2: text = "OL"; break;
    case 3: text = market == 0 ? "RETDEBT MARKET" : "SPOT MARKET"; break;
    case 4: text = "AU"; break;
    default: break;
    }
    // At most 13 characters and the NUL are written, however large the caller's buffer is.
    CopyText(out, std::min<size_t>(size, 14), text);
}

void CReport::GetBookTypeCode(char* out, size_t size, int type) {
    std::string text = type == 1 ? "NORMAL_MARKET" : type == 2 ? "OL" : type == 3 ? "RD" : type == 4 ? "AU" : "";
    // The column has room for three characters: type 1 is longer and shows as "***", while types 2
    // to 4 keep their two letters.
    if (text.size() >= 4) text = "***";
    CopyText(out, size, text);
}

// Leaves one blank of a run at the end: "AB" with three blanks and length 5 becomes "AB" with one.
// length must be the text's true length, as the trimming starts from it.
void CReport::TrimTrailingBlanks(int length, char* text) {
    while (length > 2 && text[length - 1] == ' ' && text[length - 2] == ' ') text[--length] = '\0';
}

// A name without a dot, or another code, is left as it is.
void CReport::SetNoteFileExtension(std::string& name, int code) {
    const char* ext = code == 1821 ? "NOD" : code == 1824 ? "NLD" : code == 1827 ? "NTT" : nullptr;
    const size_t dot = name.rfind('.');
    if (ext == nullptr || dot == std::string::npos) return;
    name = name.substr(0, dot + 1) + ext;
}

bool CReport::OpenReportFile(CReportFile& file, const std::string& path, int mode) {
    const bool create = mode == kReportModeCreateRead || mode == kReportModeCreateRead3 || mode == kReportModeCreateWrite;
    // Closed before the folders are made, so that the object does not stay on its old file when
    // that step fails.
    if (mode == kReportModeCreateWrite) file.Close();
    // This failure returns without a message box; those below belong to the opening itself.
    if (create && !CreateReportFolders(path)) return false;
    const int cause = file.Open(path, mode);
    if (cause == 0) return true;
    std::string text;
    if (mode == kReportModeRead) text = "File Open Error for Reading : " + std::to_string(cause);
    else if (mode == kReportModeCreateWrite && cause == kFileCauseSharingViolation) text = "File Creation Error : File in use!";
    else text = "File Creation Error : " + std::to_string(cause);
    ::MessageBox(nullptr, text, "File Error", MB_OK);
    return false;
}

// Builds the whole output first and writes it in one call. "a\nb\r\n" becomes "a\r\nb\r\n": a line
// feed that already has its carriage return gets no second one, provided both are in the same
// text.
bool CReport::WriteLine(CReportFile& file, const std::string& text) {
    if (!file.IsOpen()) return false;
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return file.Write(out.data(), out.size());
}

bool CReport::WriteBytes(CReportFile& file, const void* data, size_t length) { return file.Write(data, length); }

// Reads the source whole into memory before the destination side is touched, so a source that
// cannot be read changes nothing.
bool CReport::CopyReportFile(const std::string& destination, const std::string& source) {
    if (destination.empty() || source.empty()) return false;
    CReportFile from;
    std::string bytes;
    if (from.Open(source, kReportModeRead) != 0 || !from.ReadAll(bytes) || !from.Close()) return false;
    const std::string aside = destination + ".new";
    CReportFile to;
    bool ok = to.Open(aside, kReportModeCreateWrite) == 0 && to.Write(bytes.data(), bytes.size());
    // Close comes first in the expression so that it runs even after a failed write. Its flush and
    // sync must succeed before the rename, or a cut file could replace a good one.
    ok = to.Close() && ok;
    std::error_code ec;
    if (ok) fs::rename(aside, destination, ec);
    if (!ok || ec) {
        fs::remove(aside, ec);
        return false;
    }
    return true;
}

std::string CReport::GetReportFolder() const { return ReportFolderText(m_nMarket); }

std::string CReport::ReportPath(const std::string& name) const { return ReportFolderPath(m_nMarket, name); }

// ---- purge ----

void CReport::PurgeOldReports(int code, int userType) {
    // Interactive reports have separate extensions for user types 4 and 5; for other users no pair
    // is chosen and nothing is purged. The statistics and index codes do not depend on the user.
    const bool corporate = userType == 4;
    const bool branch = userType == 5;
    std::pair<const char*, const char*> pair{nullptr, nullptr};
    switch (code) {
    case 1062: case 1833: pair = {"MS", "MD"}; break;
    case 1836: pair = {"IN", "ID"}; break;
    case 1862: pair = {"SMS", "SMD"}; break;
    case 1821: if (corporate) pair = {"COO", "COD"}; else if (branch) pair = {"BOO", "BOD"}; break;
    case 1824: if (corporate) pair = {"COL", "CLD"}; else if (branch) pair = {"BOL", "BLD"}; break;
    case 1827: if (corporate) pair = {"CTD", "CTT"}; else if (branch) pair = {"BTD", "BTT"}; break;
    case 1992:
        if (m_nMarket == 1 && corporate) pair = {"CSPL", "CSLD"};
        else if (m_nMarket == 1 && branch) pair = {"BSPL", "BSLD"};
        break;
    case 1993:
        if (m_nMarket == 1 && corporate) pair = {"CSPT", "CSTT"};
        else if (m_nMarket == 1 && branch) pair = {"BSPT", "BSTT"};
        break;
    default: break;
    }
    if (pair.first == nullptr) return;
    // The two extensions are counted separately, so one call deletes at most one file of each.
    PurgeOldestReportFile(pair.first);
    PurgeOldestReportFile(pair.second);
}

// Picks the file with the greatest age by the date in its name, not by its time stamp, which a
// copy would change. Returns 1 on every path, so the result does not tell whether a file was
// deleted.
int CReport::PurgeOldestReportFile(const std::string& extension) {
    const std::string folder = ReportPath("");
    if (folder.empty()) return 1;
    int32_t today = 0;
    int year = 0, yy = 0, todayMonth = 0, todayDay = 0, h = 0, mi = 0, s = 0, z = 0;
    if (!CUtility::GetTodaySeconds(&today)) return 1;
    CUtility::SplitExchangeSeconds(today, &year, &yy, &todayMonth, &todayDay, &h, &mi, &s, &z);
    // Files named "ddmm..." with the extension (case as the folder has it); the date in the name
    // says when the report was made.
    std::vector<std::pair<int, fs::path>> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        const size_t dot = name.rfind('.');
        // The dot must have at least four characters before it, since the next steps read name[0]
        // to name[3] as the date.
        if (dot == std::string::npos || dot < 4 || !platform::EqualsNoCase(name.substr(dot + 1), extension)) continue;
        if (!std::all_of(name.begin(), name.begin() + 4, [](char c) { return c >= '0' && c <= '9'; })) continue;
        const int day = (name[0] - '0') * 10 + (name[1] - '0');
        const int month = (name[2] - '0') * 10 + (name[3] - '0');
        // The month must be in range before AgeOfDayMonth uses it as a table index. The day is
        // checked only against 31, whatever the month.
        if (month < 1 || month > 12 || day < 1 || day > 31) continue;
        files.emplace_back(AgeOfDayMonth(day, month, todayDay, todayMonth), entry.path());
    }
    // With 8 files one goes and 7 stay, leaving room for the next report. A folder that holds more
    // shrinks by one file a call.
    if (files.size() < 8) return 1;
    const auto oldest = std::max_element(files.begin(), files.end(),
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
    fs::remove(oldest->second, ec);
    return 1;
}

// ---- printing ----

std::string CReport::ReprintCopyName(const std::string& name, const char* extension) {
    const size_t dot = name.rfind('.');
    // The name needs eight characters before the extension to have a place for "Trpt". With "A01",
    // "0501ABCD1234.TXT" becomes "0501Trpt1234.A01": the first four and the last four characters
    // stay.
    if (dot == std::string::npos || dot < 8) return name;
    return name.substr(0, dot - 8) + "Trpt" + name.substr(dot - 4, 4) + "." + extension;
}

// Makes the copies first, whether or not printing is enabled, then reads the print copy back and
// sends it to the printer as raw bytes. The section is checked first because it indexes the
// titles.
void CReport::PrintReportFile(const std::string& fileName, int section) {
    static const char* const kTitles[kSectionCount] = {
        "OPEN ORDERS REPORT", "ORDER LOG REPORT",        "TRADES DONE TODAY REPORT",        "MARKET STATISTICS REPORT",
        "MARKET INDEX REPORT", "SPREAD ORDER LOG REPORT", "SPREAD TRADES DONE TODAY REPORT", "SPRD MARKET STATISTICS REPORT"};
    if (section < 0 || section >= kSectionCount || fileName.empty()) return;
    const fs::path file(fileName);
    const std::string name = file.filename().string();
    const size_t firstDot = name.find('.');
    // Cut at the first dot, not the last, so "x.y.txt" in section 0 gives "x.pr1".
    const std::string stem = name.substr(0, firstDot);
    const fs::path printCopy = file.parent_path() / (stem + ".pr" + std::to_string(section + 1));
    // The reprint copy: the four characters 8 places before the extension become "Trpt".
    static const std::map<int, const char*> kReprint = {
        {kSectionOpenOrders, "A01"}, {kSectionOrderLog, "A02"}, {kSectionTrades, "A03"},
        {kSectionSpreadOrderLog, "A06"}, {kSectionSpreadTrades, "A07"}};
    std::string reprintName = name;
    const auto reprint = kReprint.find(section);
    const bool hasReprint = reprint != kReprint.end() && (m_nMarket == 1 || section <= kSectionTrades);
    if (hasReprint) {
        reprintName = ReprintCopyName(name, reprint->second);
        // Market 1 makes the reprint copy here. A name too short to change comes back equal, and
        // the file is then not copied onto itself.
        if (m_nMarket == 1 && reprintName != name) CopyReportFile((file.parent_path() / reprintName).string(), fileName);
    }
    // In market 0 an interactive section is printed from its reprint copy, which is not made here
    // and so must already stand beside the report. Everything else is printed from the report
    // itself.
    const std::string printSource =
        m_nMarket == 0 && hasReprint ? (file.parent_path() / reprintName).string() : fileName;
    CopyReportFile(printCopy.string(), printSource);
    if (!m_bPrintEnabled) return;
    CReportFile copy;
    if (!OpenReportFile(copy, printCopy.string(), kReportModeRead)) return;
    std::string text;
    if (!copy.ReadAll(text)) return;
    // Statistics and index reports, and all reports of other markets, go to the printer just as
    // the file holds them.
    if (m_nMarket == 0 && section != kSectionStatistics && section != kSectionIndices) {
        // A carriage return only where a line feed has none.
        std::string out;
        out.reserve(text.size() + text.size() / 40);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
            out += text[i];
        }
        text.swap(out);
        // What follows the end line is blanked, from 45 characters after its first "*" on: an
        // amount of "***" before it blanks nothing, and the line ends stay.
        const size_t end = text.rfind("******   END OF");
        for (size_t i = end == std::string::npos ? text.size() : end + 45; i < text.size(); ++i)
            if (text[i] != '\r' && text[i] != '\n' && text[i] != '\f') text[i] = ' ';
    }
    if (m_pPrinter)
        m_pPrinter->PrintRawBuffer({kTitles[section], std::string()}, 1, static_cast<uint32_t>(text.size()), text.data());
    copy.Close();
}

// A kind other than 1 counts as broadcast. When settings are stored, the selector is not shown and
// m_nSaveChoice keeps its earlier value. market indexes gApp.m_Config and must be valid for it.
void CReport::AskPrintQuestion(int kind, int market, const std::string& user, CPrintSelector& selector) {
    const int k = kind == 1 ? 1 : 0;
    CConfig& config = gApp.m_Config[static_cast<size_t>(market)];
    const int flag = k == 1 ? 2 : 3;  // IntRptPrint, BstRptPrint
    if (config.ReadUserSettings(user, market) == 1) {
        m_bPrintEnabled = config.m_nUserFlags[flag];
        return;
    }
    selector.m_strPrompt = k == 1 ? kInteractiveReportsPrompt : kBroadcastReportsPrompt;
    selector.DoModal();
    m_bPrintEnabled = selector.GetPrintAnswer();
    m_nSaveChoice = selector.GetSaveChoice();
    // Put into the configuration before the write below, which is not given the answer itself.
    // Without "Save" it stays in memory only.
    config.m_nUserFlags[flag] = m_bPrintEnabled;
    if (m_nSaveChoice) config.WriteUserSettings(user, market);
}

void CReport::ResetDownloadState() {
    // Only the interactive answer is dropped; the broadcast one, m_bDecided[0], outlasts the
    // download.
    m_bDecided[1] = 0;
    for (int& s : m_bSectionUnfinished) s = 0;
}

// The table pairs each section with its intact flag because the two are numbered in different
// orders. A section is named when either of them speaks against it, even if no file was begun for
// it.
std::vector<std::string> CReport::UnfinishedInteractiveSections() const {
    static const struct {
        int section;
        int intact;
        const char* name;
    } kInteractive[] = {{kSectionOpenOrders, kIntactOpenOrders, "Open Orders"},
                        {kSectionOrderLog, kIntactOrderLog, "Order Log"},
                        {kSectionTrades, kIntactTrades, "Trades"},
                        {kSectionSpreadOrderLog, kIntactSpreadOrderLog, "Spread Order Log"},
                        {kSectionSpreadTrades, kIntactSpreadTrades, "Spread Trades"}};
    std::vector<std::string> names;
    for (const auto& s : kInteractive) {
        // The spread sections exist in market 1 only; elsewhere their flags must not put them on
        // the list.
        if (m_nMarket != 1 && s.section >= kSectionSpreadOrderLog) continue;
        if (m_bSectionUnfinished[s.section] || m_bIntact[s.intact] != 1) names.push_back(s.name);
    }
    return names;
}

// A section's file name doubles as its mark for "waiting to be printed": it is cleared once dealt
// with, so a second call does not print the section again. Broadcast reports go out without a
// question, interactive ones ask when their intact flag is not 1.
void CReport::AskPrintReports(int kind) {
    if (kind == 0) {
        for (int section = kSectionStatistics; section <= kSectionSpreadStatistics; ++section) {
            if (m_strSectionFile[section].empty()) continue;
            const std::string* print = section == kSectionStatistics ? &m_strStatisticsPrintFile
                                       : section == kSectionIndices && m_nMarket == 0 ? &m_strIndicesPrintFile
                                       : section == kSectionSpreadStatistics ? &m_strSpreadStatisticsPrintFile
                                                                             : nullptr;
            // Sections without a print file here, the two spread interactive ones and the indices
            // outside market 0, are passed over with their file names kept.
            if (print == nullptr) continue;
            PrintReportFile(*print, section);
            m_strSectionFile[section].clear();
        }
        return;
    }
    struct Ask {
        int section;
        int intact;
        const char* what;
        const char* contact;
    };
    static const char* const kShort = "\n            -- Contact Support";
    static const char* const kLong = "\n                   -- Contact Support";
    // The order of this list is the order of printing and of the questions: trades first, then the
    // order log, then open orders, with the spread reports last.
    const std::vector<Ask> order = {
        {kSectionTrades, kIntactTrades, "\n Trades Done Today Report Not Complete", kLong},
        {kSectionOrderLog, kIntactOrderLog, "\n Order Log Report Not Complete", kShort},
        {kSectionOpenOrders, kIntactOpenOrders, "\n Open Order Report Not Complete", kShort},
        {kSectionSpreadTrades, kIntactSpreadTrades, "\n Spread Trades Done Today Report Not Complete", kLong},
        {kSectionSpreadOrderLog, kIntactSpreadOrderLog, "\n Spread Order Log Report Not Complete", kShort},
    };
    for (const Ask& ask : order) {
        if (m_nMarket != 1 && ask.section >= kSectionSpreadOrderLog) continue;
        const int s = ask.section;
        // A section still being received is skipped with its name and present flag untouched, so a
        // later call can print it once it is finished.
        if (m_strSectionFile[s].empty() || !m_bSectionPresent[s] || !m_bSectionFinished[s]) continue;
        bool print = m_bIntact[ask.intact] == 1;
        if (!print) {
            const std::string text = std::string(ask.what) + ask.contact + "\n\n\n Continue Printing Anyway ?";
            print = ::MessageBox(nullptr, text, "Report Status", MB_YESNO | MB_ICONQUESTION) == IDYES;
        }
        if (print) PrintReportFile(m_strSectionFile[s], s);
        // Cleared after a "No" as well, so the user is asked once for a report and not at each
        // later call.
        m_strSectionFile[s].clear();
        m_bSectionPresent[s] = 0;
    }
}
