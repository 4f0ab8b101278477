// The snapshot's files: the two dated CSV files of changed market-by-price values, the pass that
// writes them at each tick, and the dealer's security list file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>

#include "backup/backupcriteria.h"
#include "backup/dbsnapshot.h"
#include "backup/dbsnapshot_text.h"
#include "core/utility.h"
#include "core/wire.h"
#include "inquiry/waitcursor.h"
#include "ldb/fieldtext.h"
#include "ldb/masterkeys.h"
#include "ldb/masterreadkeys.h"
#include "ldb/razevurodb.h"
#include "platform/casefold.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "resources/resources.h"
#include "session/appsession.h"

using namespace resources;
using namespace snapshottext;

namespace {

// These 32 columns must stay in step with the capital-market line WriteSnapshotRecords builds:
// four leading texts, seven head values, price and quantity for ten depth levels, then the
// corporate action.
constexpr const char* kCMHeader =
    "TimeOfLogging,Symbol,Series,BookType,VolTradedToday,LastTradeQty,HighPrice,LowPrice,LastTradedPrice,"
    "ClosingPrice,OpenPrice,BuyPrice1,BuyQty1,BuyPrice2,BuyQty2,BuyPrice3,BuyQty3,BuyPrice4,BuyQty4,BuyPrice5,"
    "BuyQty5,SellPrice1,SellQty1,SellPrice2,SellQty2,SellPrice3,SellQty3,SellPrice4,SellQty4,SellPrice5,"
    "SellQty5,Corp-Action\n";
// The 37 columns are shared by contract lines and asset lines. An asset has no value for most of
// them and fills those with XX, so a column added here must be added to both kinds of line.
constexpr const char* kCOHeader =
    "TimeOfLogging,Instrument,Symbol,ExpiryDate,StrikePrice,OptionType,CALevel,Book Type,VolTradedToday,"
    "LastTradeQty,HighPrice,LowPrice,LastTradedPrice,ClosingPrice,OpenPrice,BuyPrice1,BuyQty1,BuyPrice2,BuyQty2,"
    "BuyPrice3,BuyQty3,BuyPrice4,BuyQty4,BuyPrice5,BuyQty5,SellPrice1,SellQty1,SellPrice2,SellQty2,SellPrice3,"
    "SellQty3,SellPrice4,SellQty4,SellPrice5,SellQty5,CorporateAction,Current OI\n";
constexpr const char* kListHeader = "Market, Instrument, Symbol, Series, Expiry Date, Strike Price, Option Type, Name\n";
// Checksums are compared between passes of one run, so each must start from the same seed.
constexpr uint32_t kChecksumSeed = 123456;

// A printf of doubles and longs into a string (the formats are built at run time).
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Also makes the formats themselves: a doubled percent sign comes out single, ready for the second
// printing. The return value of vsnprintf is the length it wanted, not what fitted, hence the cut:
// 300 wanted gives the 255 characters the buffer holds.
std::string Printf(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer - 1)));
}

// The compiler cannot check a format built at run time. It must ask for two longs and then five
// doubles, in that order, as both heads in WriteSnapshotRecords do.
std::string PrintfRuntime(const std::string& format, long a, long b, double c, double d, double e, double f, double g) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format.c_str(), a, b, c, d, e, f, g);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer - 1)));
}

std::string PrintfLevel(const std::string& format, double price, long quantity) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format.c_str(), price, quantity);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer - 1)));
}

std::string PrintfValue(const std::string& format, double value) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(std::min<int>(n, sizeof buffer - 1)));
}

// The bytes are copied out because a depth entry need not be aligned for an int32_t. On a
// little-endian machine the bytes 00 00 01 2C give 300.
int32_t NetworkInt(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    CUtility::SwapBytes(&v, 4);
    return v;
}

// Taken over the printed values, not the record, so a change too small to show in the text counts
// as none. The time of logging must stay out of the text, or each pass would find every line
// changed.
uint32_t Checksum(const std::string& values, const uint32_t table[256]) {
    return CUtility::UpdateCrc32(static_cast<int>(values.size()), kChecksumSeed, values.data(), table);
}

// Splits a list line into its first seven fields and the rest.
std::vector<std::string> ListFields(const std::string& line) {
    // The result has eight entries however short the line is, so the caller may index it
    // unchecked: "A,B" gives A, B and six empty strings. Commas after the seventh stay in the last
    // entry, which keeps a name containing commas whole.
    std::vector<std::string> out;
    size_t at = 0;
    for (int i = 0; i < 7; ++i) {
        const size_t comma = line.find(',', at);
        if (comma == std::string::npos) {
            out.push_back(line.substr(at));
            at = line.size();
            continue;
        }
        out.push_back(line.substr(at, comma - at));
        at = comma + 1;
    }
    out.push_back(at <= line.size() ? line.substr(at) : std::string());
    return out;
}

bool IsXX(const std::string& field) { return platform::EqualsNoCase(field, "XX"); }

// Being local to the function, the hook is built at first use. It stays empty unless a test sets
// it, so the pass checks it before calling.
std::function<void()>& LinesMadeHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

// ---- one snapshot file ----

// A snapshot file open for the run: CR LF lines, an advisory lock that keeps a second writer out,
// and the lines of a pass written in one go at its end.
class CDBSnapShot::SnapshotFile {
public:
    // Lines still pending are written on the way out, because Close flushes first.
    ~SnapshotFile() { Close(); }
    // Opens (creating) the file; emptied with overwrite, else its whole lines are kept. false when
    // it cannot be opened or another writer holds it.
    bool Open(const std::string& path, bool overwrite) {
        // The file is not truncated here, since that would empty a file another writer holds;
        // truncation waits for the lock. Read access is for CutPartialLine, and close-on-exec
        // keeps a child process from inheriting the descriptor and the lock with it.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) return false;
        // The lock is tried without waiting, as a wait would freeze the user-interface thread. It
        // lasts until the descriptor is closed.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            Close();
            return false;
        }
        if (overwrite) {
            if (::ftruncate(m_fd, 0) != 0) return Fail();
        } else if (!CutPartialLine()) {
            return Fail();
        }
        // The seek also puts the write position at the end, which matters because the file is not
        // opened in append mode.
        m_end = ::lseek(m_fd, 0, SEEK_END);
        return m_end >= 0 || Fail();
    }
    // Decides whether the column header is due. A file kept from an earlier run has a size above
    // zero and gets no second header.
    bool Empty() const { return m_end == 0 && m_pending.empty(); }
    void Add(const std::string& line) {
        for (char c : line) {
            if (c == '\n') m_pending += '\r';
            m_pending += c;
        }
    }
    // Writes what the pass added; false when the disk refused it (the file then ends on a whole line).
    bool Flush() {
        // A write may take part of the data: if 60 of 100 bytes go out, the next turn sends the
        // other 40.
        size_t done = 0;
        while (done < m_pending.size()) {
            const ssize_t n = ::write(m_fd, m_pending.data() + done, m_pending.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // Zero counts as a failure too, or the loop could turn forever. The file goes back to
            // m_end, the end of the last complete pass. Truncating does not move the write
            // position, so without the seek a later write would leave a gap of zero bytes.
            if (n <= 0) {
                if (::ftruncate(m_fd, m_end) == 0) ::lseek(m_fd, m_end, SEEK_SET);
                m_pending.clear();
                return false;
            }
            done += static_cast<size_t>(n);
        }
        // The end moves only once the whole pass is written, so a failed flush has a true point to
        // return to.
        m_end += static_cast<off_t>(done);
        m_pending.clear();
        return true;
    }
    // The descriptor is reset to -1, so a second call, such as the destructor's after a failed
    // Open, does nothing.
    void Close() {
        if (m_fd >= 0) {
            Flush();
            ::close(m_fd);
        }
        m_fd = -1;
    }

private:
    bool Fail() {
        Close();
        return false;
    }
    // A pass cut short by a killed terminal can leave a last line without its CR LF: it goes.
    bool CutPartialLine() {
        // Reads backwards in blocks until it meets the last newline. With 10000 bytes and that
        // newline at offset 9989, the first block starts at 5904, keep becomes 9990 and the last
        // ten bytes go. With no newline at all keep stays 0, the file is emptied, and the header
        // is then due again.
        const off_t size = ::lseek(m_fd, 0, SEEK_END);
        if (size <= 0) return size == 0;
        off_t keep = 0;
        char buffer[4096];
        for (off_t at = size; at > 0 && keep == 0;) {
            const off_t from = std::max<off_t>(0, at - static_cast<off_t>(sizeof buffer));
            const ssize_t n = ::pread(m_fd, buffer, static_cast<size_t>(at - from), from);
            // A short read gives up rather than cut the file at a point found from incomplete
            // data.
            if (n != at - from) return false;
            for (ssize_t i = n - 1; i >= 0 && keep == 0; --i)
                if (buffer[i] == '\n') keep = from + i + 1;
            at = from;
        }
        return keep == size || ::ftruncate(m_fd, keep) == 0;
    }

    int m_fd = -1;
    // The size of the file up to its last complete flush.
    off_t m_end = 0;
    // Lines added but not yet written, already with their CR LF.
    std::string m_pending;
};

void CDBSnapShot::SetLinesMadeForTests(std::function<void()> hook) { LinesMadeHook() = std::move(hook); }

// ---- maps ----

int CDBSnapShot::BookTypeFromMarketLetter(const std::string& letter) {
    // Indexed by market index, so it must stay the inverse of MarketIndexFromBookType: index 2
    // gives book 6, and book 6 gives index 2.
    static const int kBooks[] = {1, 5, 6};
    const int market = MarketIndexFromLetter(letter);
    return market < 0 ? -1 : kBooks[market];
}

// The match is exact, case included. LoadSecurityFile relies on the -1 to pass over blank lines
// and lines with an unknown market.
int CDBSnapShot::MarketIndexFromLetter(const std::string& letter) {
    for (int i = 0; i < 3; ++i)
        if (letter == MarketLetter(i)) return i;
    return -1;
}

int CDBSnapShot::MarketIndexFromBookType(int bookType) {
    switch (bookType) {
    case 1: return 0;
    case 5: return 1;
    case 6: return 2;
    default: return -1;
    }
}

// The category picks the file, the decimals and the shape of the line. Category 0 goes to the
// capital-market file and the other two to the second one, so 1000 and 1001 share a file though
// their categories differ.
int CDBSnapShot::GetTokenCategory(long token) {
    if (token <= 0) return 0;
    return token <= 1000 ? 2 : 1;
}

// The master's texts are read once per token and book, then reused for each line of the run. A
// token the master does not know still gets an entry, with empty texts, so it is not looked up
// again at each pass. An existing entry is replaced, which clears bWritten and makes the next
// values count as new.
sec_file_info CDBSnapShot::MakeSecFileInfo(long token, short bookType) {
    sec_file_info e;
    e.nBookType = bookType;
    ldb_security_info sec{};
    if (gApp.m_pDB != nullptr && gApp.m_pDB->GetSecurityByToken(static_cast<int32_t>(token), &sec) == 0) {
        const ContractTexts t = ContractTextsOf(sec);
        ldbtext::SetField(e.cInstrumentName, t.instrument);
        e.strSymbol = t.symbol;
        ldbtext::SetField(e.cSeries, t.series);
        ldbtext::SetField(e.cExpiryDate, t.expiry);
        ldbtext::SetField(e.cStrikePrice, t.strike);
        ldbtext::SetField(e.cOptionType, t.optionType);
        e.nCALevel = sec.iCALevel;
    }
    m_mapSecFileInfo[{token, bookType}] = e;
    return e;
}

// ---- files ----

int CDBSnapShot::OpenSnapshotFiles(int type) {
    // Reached from WriteLine when a line finds its file not open. Type 1 is the capital-market
    // file and type 2 the other one. The date in the name is that of the moment of opening.
    if (type != 1 && type != 2) return 0;
    m_bOverwrite = Checked(IDC_SNAP_OVERWRITE) ? 1 : 0;
    std::string folder = Text(type == 1 ? IDC_SNAP_CM_PATH : IDC_SNAP_CO_PATH);
    // The test for an empty folder comes first because back() must not be called on an empty
    // string.
    if (folder.empty() || folder.back() != BackupPathSeparator(folder)) folder += BackupPathSeparator(folder);
    const std::string path = folder + (type == 1 ? "FCM_MBPData_" : "CD_MBPData_") + ClockDateText() + ".csv";
    auto file = std::make_unique<SnapshotFile>();
    // The member is assigned only after a successful open, so a failure leaves the run's files and
    // flags as they were.
    if (!file->Open(CUtility::UserFilePath(path), m_bOverwrite != 0)) {
        AfxMessageBox(type == 1 ? "Unable to open CM snapshot file" : "Unable to open F&O snapshot file", MB_OK);
        return 0;
    }
    // The header waits in memory with the first lines and reaches the disk in the same flush.
    if (file->Empty()) file->Add(type == 1 ? kCMHeader : kCOHeader);
    if (type == 1) {
        m_strCMPath = path;
        m_fileCM = std::move(file);
        m_bCMFileOpen = 1;
    } else {
        m_strCOPath = path;
        m_fileCO = std::move(file);
        m_bCOFileOpen = 1;
    }
    return 1;
}

bool CDBSnapShot::WriteLine(int type, const std::string& line, bool* failed) {
    // OpenSnapshotFiles sets this same flag through the member, so later lines of the run go
    // straight to Add. A true result means the line is queued, not that it is on disk.
    int& open = type == 1 ? m_bCMFileOpen : m_bCOFileOpen;
    if (open == 0 && OpenSnapshotFiles(type) == 0) {
        *failed = true;
        return false;
    }
    (type == 1 ? m_fileCM : m_fileCO)->Add(line);
    return true;
}

void CDBSnapShot::CloseSnapshotFiles() {
    // Destroying the objects writes what is pending and releases the locks. The flags must fall
    // together with the pointers, because WriteLine trusts a flag before it uses its pointer.
    m_fileCM.reset();
    m_fileCO.reset();
    m_bCMFileOpen = m_bCOFileOpen = 0;
}

int CDBSnapShot::WriteSnapshotRecords() {
    // The message box of a failed open runs its own message loop, in which the interval timer can
    // fire again. Such a nested call returns at once, as the outer pass is still working on the
    // entries and the files.
    if (m_bInPass) return 1;
    m_bInPass = true;
    // One reading of the clock serves the whole pass, so its lines and the status text carry the
    // same time.
    const int64_t now = ClockNow();
    // A pass falling exactly on the end time is still taken; the run ends at the first one after
    // it.
    if (now > m_tmEnd) {
        StopSnapshot();
        SetStatusText("End Time Reached");
        m_bInPass = false;
        return 0;
    }
    const std::string time = ClockTimeText(now);
    // The stamps' own clock: a store in the second the values are compared may bring new ones.
    const int32_t stampNow = static_cast<int32_t>(gApp.m_Clock.GetCurrentTime() & 0xFFFFFFFF);
    LdbMarketInfoList records;
    std::vector<std::unique_ptr<ldb_asset_info>> assets;
    if (gApp.m_pDB != nullptr) {
        gApp.m_pDB->ListMarketInfo(records, m_arrMarketKeys, m_bSelectedOnly);
        gApp.m_pDB->GetAssetRecordsByToken(assets, m_arrAssetKeys, m_bSelectedOnly);
    }
    bool failed = false;
    // A cheap test made before any text is built. Values stamped 100 and compared at clock 100 are
    // compared again at the next pass, because 100 is not below 100. Once compared at 105 they are
    // skipped until the stamp changes.
    const auto unchangedStamp = [](const sec_file_info& e, int32_t stamp) {
        return e.bWritten && stamp == e.lLastUpdate && e.lLastUpdate < e.lCheckedAt;
    };
    for (const auto& r : records) {
        if (r->iMarketType != 1 && r->iMarketType != 5 && r->iMarketType != 6) continue;
        auto found = m_mapSecFileInfo.find({r->lToken, r->iMarketType});
        if (found == m_mapSecFileInfo.end()) {
            // The returned copy is dropped and the entry looked up again, because the pass must
            // update the one in the map. References into a std::map survive later insertions.
            MakeSecFileInfo(r->lToken, r->iMarketType);
            found = m_mapSecFileInfo.find({r->lToken, r->iMarketType});
        }
        sec_file_info& e = found->second;
        if (unchangedStamp(e, r->lStoreTime)) continue;
        const int category = GetTokenCategory(r->lToken);
        // The decimals build a format: kept to what a price can have.
        const int decimals = category == 0 ? 2 : std::clamp(gApp.m_Utility.GetTokenPrecision(r->lToken), 0, 8);
        // Both forms ask for the same arguments, as PrintfRuntime needs. With four decimals the
        // inner printing turns the second form into two %ld followed by five %.4f.
        const std::string head = category == 0 ? std::string("%ld,%ld,%.2f,%.2f,%.2f,%.2f,%.2f")
                                               : Printf("%%ld,%%ld,%%.%df,%%.%df,%%.%df,%%.%df,%%.%df", decimals,
                                                        decimals, decimals, decimals, decimals);
        const std::string level = category == 0 ? std::string(",%.2f,%ld") : Printf(",%%.%df,%%ld", decimals);
        // Prices are kept in hundredths: 12345 prints as 123.45 with two decimals.
        std::string values = PrintfRuntime(head, r->VolTradedToday, r->LastTradeQty, r->HighPrice / 100.0,
                                           r->LowPrice / 100.0, r->LastTradedPrice / 100.0, r->ClosingPrice / 100.0,
                                           r->OpenPrice / 100.0);
        // An entry holds the quantity in its first four bytes and the price in the next four, both
        // in network order, while the line gives the price first.
        for (const auto& entry : r->Depth)
            values += PrintfLevel(level, NetworkInt(entry + 4) / 100.0, NetworkInt(entry));
        const int32_t checksum = static_cast<int32_t>(Checksum(values, m_crcTable));
        // Without the bWritten test, a new entry's checksum of 0 could be taken for a real earlier
        // line.
        const bool same = e.bWritten && checksum == e.lChecksum;
        // Stamp and clock are noted even when the values turn out the same, so that the next pass
        // can skip the record by its stamp alone.
        e.lLastUpdate = r->lStoreTime;
        e.lCheckedAt = stampNow;
        if (same) continue;
        std::string line;
        if (category == 0) {
            line = time + "," + e.strSymbol + "," + e.cSeries + "," + std::to_string(r->iMarketType) + ",";
        } else {
            line = time + "," + e.cInstrumentName + "," + e.strSymbol + "," + e.cExpiryDate + "," +
                   (e.cStrikePrice[0] != 0 ? e.cStrikePrice : "XX") + "," +
                   (e.cOptionType[0] != 0 ? e.cOptionType : "XX") + "," + std::to_string(e.nCALevel) + "," +
                   std::to_string(r->iMarketType) + ",";
        }
        line += values + "," + e.cCorpAction;
        // Read only for a line that is going to be written. The open interest is not part of the
        // checksum, so a change in it alone makes no line.
        if (category == 1) {
            ldb_openinterest_info oi{};
            const bool has = gApp.m_pDB->GetOpenInterestRecord(r->lToken, &oi) == 0;
            line += Printf(",%ld", has ? static_cast<long>(oi.lOpenInterest) : 0L);
        }
        line += "\n";
        // Clearing bWritten undoes the stamp noted above, so these values are not taken as already
        // logged. Leaving the loop keeps the message box from coming up again for each further
        // record.
        if (!WriteLine(category == 0 ? 1 : 2, line, &failed)) {
            e.bWritten = false;
            break;
        }
        e.lChecksum = checksum;
        e.bWritten = true;
    }
    for (const auto& a : assets) {
        if (a->lAssetToken == -1) continue;  // the default interest rate's holder, no asset
        auto found = m_mapSecFileInfo.find({a->lAssetToken, 0});
        if (found == m_mapSecFileInfo.end()) {
            // An asset's texts come from its own record, so the entry is made here and not by
            // MakeSecFileInfo, which asks the security master.
            sec_file_info e;
            ldbtext::SetField(e.cInstrumentName, "ASSET");
            e.strSymbol = ldbtext::Text(a->cAssetName);
            found = m_mapSecFileInfo.emplace(std::make_pair(static_cast<long>(a->lAssetToken), int16_t{0}), e).first;
        }
        sec_file_info& e = found->second;
        if (unchangedStamp(e, a->lLastUpdateTime)) continue;
        const AssetPrices p = AssetPricesOf(*a);
        std::string format;
        BuildFloatFormat(format, -1, p.decimals, FALSE);
        // Fourteen columns, from LastTradedPrice to SellPrice1. An asset has the last, closing,
        // buy and sell prices; the XX between them stand for the opening price and for the nine
        // columns from BuyQty1 to BuyQty5.
        const std::string values = PrintfValue(format, p.last / 100.0) + "," + PrintfValue(format, p.close / 100.0) +
                                   ",XX," + PrintfValue(format, p.buy / 100.0) + ",XX,XX,XX,XX,XX,XX,XX,XX,XX," +
                                   PrintfValue(format, p.sell / 100.0);
        const int32_t checksum = static_cast<int32_t>(Checksum(values, m_crcTable));
        const bool same = e.bWritten && checksum == e.lChecksum;
        e.lLastUpdate = a->lLastUpdateTime;
        e.lCheckedAt = stampNow;
        if (same) continue;
        // Three texts, nine XX, the fourteen columns of values and eleven XX make the 37 columns
        // of kCOHeader.
        const std::string line = time + ",ASSET," + e.strSymbol + ",XX,XX,XX,XX,XX,XX,XX,XX,XX," + values +
                                 ",XX,XX,XX,XX,XX,XX,XX,XX,XX,XX,XX\n";
        if (!WriteLine(2, line, &failed)) {
            e.bWritten = false;
            break;
        }
        e.lChecksum = checksum;
        e.bWritten = true;
    }
    if (LinesMadeHook()) LinesMadeHook()();
    // The lines of the pass reach the files at its end, whole.
    bool lost = false;
    // Each file is flushed whatever happened to the other, so a failure of one does not hold back
    // the lines of the second.
    if (m_fileCM && !m_fileCM->Flush()) lost = true;
    if (m_fileCO && !m_fileCO->Flush()) lost = true;
    m_bInPass = false;
    // Lines queued before a failure have been flushed by now; only then is the run stopped.
    if (failed || lost) {
        StopSnapshot();
        return 0;
    }
    SetStatusText("Last Snapshot Taken at " + ClockLocaleTimeText(now));
    return 1;
}

// ---- the security list file ----

int CDBSnapShot::SaveSecurityFile() {
    const std::string name = Text(IDC_SNAP_SECURITY_FILE);
    CListCtrl* list = List(IDC_SNAP_SELECTED);
    CInquiryWaitCursor wait;
    const std::string path = CUtility::UserFilePath(name);
    if (path.empty()) return 0;
    // The list is replaced whole (written aside, flushed, renamed over), under the lock the
    // snapshot files take: a second writer is kept out, and a full disk leaves the old list.
    struct stat st {};
    // Must come before the open, which creates the file: afterwards it could no longer be told
    // whether there had been a list.
    const bool existed = ::lstat(path.c_str(), &st) == 0;
    // With O_NOFOLLOW the open fails on a symbolic link, so a list is not saved through one.
    const int held = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (held < 0) return 0;
    if (::flock(held, LOCK_EX | LOCK_NB) != 0) {
        ::close(held);
        return 0;
    }
    std::string text = kListHeader;
    const int rows = list != nullptr ? list->GetItemCount() : 0;
    // An empty column is saved as XX, which LoadSecurityFile turns back into an empty one. The
    // market column is written as it stands.
    for (int r = 0; r < rows; ++r) {
        std::string line = list->GetItemText(r, 0);
        for (int c = 1; c < 8; ++c) {
            const std::string column = list->GetItemText(r, c);
            line += "," + (column.empty() ? std::string("XX") : column);
        }
        text += line + "\n";
    }
    std::string bytes;
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    // The lock is held until the replacement is over, and the descriptor is closed only after it.
    const bool saved = platform::ReplaceFileWhole(path, bytes, 0644);
    if (!saved && !existed) ::unlink(path.c_str());  // no empty list left where there was none
    ::close(held);
    return saved ? rows : 0;
}

// The file holds texts and no tokens, so each row is looked up again in the database and dropped
// if it is no longer found. The list is cleared first, so a missing file leaves it empty. The
// result is the number of rows now in the list.
int CDBSnapShot::LoadSecurityFile(const std::string& fileName) {
    CInquiryWaitCursor wait;
    SetStatusText("Loading Security File ....");
    ClearList(IDC_SNAP_SELECTED);
    CListCtrl* list = List(IDC_SNAP_SELECTED);
    std::ifstream in(CUtility::UserFilePath(fileName), std::ios::binary);
    if (!in) {
        SetStatusText("Security file not found");
    } else {
        std::string line;
        std::getline(in, line);  // the header
        std::vector<INDEX_TOKEN_ENTRY> indices;
        // The index and asset tables are read at the first row that needs them. The flag is set
        // even when the reading brought nothing, so it is tried once per load.
        bool indicesRead = false;
        std::map<int32_t, std::string> assets;
        int16_t assetCount = 0;
        bool assetsRead = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::vector<std::string> f = ListFields(line);
            if (MarketIndexFromLetter(f[0]) < 0) continue;
            int32_t token = 0;
            bool found = false;
            if (f[1] == "ASSET") {
                // An asset row as the list saves it: found again by its name.
                if (!assetsRead && gApp.m_pDB != nullptr) gApp.m_pDB->ListAssetRecords(assets, &assetCount);
                assetsRead = true;
                for (const auto& [assetToken, name] : assets) {
                    if (platform::EqualsNoCase(name, f[2])) {
                        token = assetToken;
                        found = true;
                        break;
                    }
                }
            } else if (platform::EqualsNoCase(f[1], "INDEX")) {
                if (!indicesRead && gApp.m_pDB != nullptr) gApp.m_pDB->GetAllIndexTokens(indices);
                indicesRead = true;
                for (const INDEX_TOKEN_ENTRY& index : indices) {
                    ldb_bcast_name key{};
                    // The two name fields may differ in size, so the shorter one bounds the copy
                    // and the last byte is set to end the text.
                    std::memcpy(key.cName, index.cName, std::min(sizeof key.cName, sizeof index.cName));
                    key.cName[sizeof key.cName - 1] = 0;
                    ldb_bcastmap_info map{};
                    if (gApp.m_pDB->ReadBcastMapInfo(key, &map) != 0) continue;
                    if (platform::EqualsNoCase(ldbtext::Text(map.cDisplayName), f[2]) ||
                        platform::EqualsNoCase(ldbtext::Text(map.cBcastName), f[2])) {
                        token = index.lToken;
                        found = true;
                        break;
                    }
                }
            } else if (gApp.m_pDB != nullptr) {
                // The file is the dealer's own: each field is cut to its key's width.
                ldb_contract_key key{};
                ldbtext::SetField(key.cInstrumentName, f[1].substr(0, 6));
                ldbtext::SetField(key.cSymbol, f[2].substr(0, 10));
                ldbtext::SetField(key.cSeries, f[3].substr(0, 2));
                // XX means the contract has no such value, and the key says so with -1, as the
                // search by instrument does.
                key.lExpiryDate = IsXX(f[4]) ? -1 : ExpiryTextToKey(f[4]);
                key.lStrikePrice = IsXX(f[5]) ? -1 : StrikeTextToKey(f[5]);
                ldbtext::SetField(key.cOptionType, f[6].substr(0, 2));
                key.iCALevel = 0;
                found = gApp.m_pDB->GetSecurityToken(key, &token) == 0;
            }
            // A token gets one row, so of several lines leading to the same token the first is
            // kept.
            if (!found || ListHasToken(IDC_SNAP_SELECTED, token)) continue;
            std::vector<std::string> columns(f.begin(), f.end());
            // Starts at 1 because column 0 is the market letter, which has no XX form.
            for (size_t c = 1; c < columns.size(); ++c)
                if (columns[c] == "XX") columns[c].clear();
            AppendRow(IDC_SNAP_SELECTED, columns, token);
        }
        SetStatusText("Security File Loaded");
    }
    const bool rows = list != nullptr && list->GetItemCount() > 0;
    Enable(IDC_SNAP_REMOVE, rows && m_bSelectedOnly != 0);
    Enable(IDC_SNAP_REMOVE_ALL, rows && m_bSelectedOnly != 0);
    return list != nullptr ? list->GetItemCount() : 0;
}
