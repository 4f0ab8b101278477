#include "backup/onlinebackup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "core/systime.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/appsession.h"

// Result codes of CreateBackup:
//   0        a temporary file had content and every copy was made
//   1        the per-user database cannot be opened (the boxes were shown)
//   44..48   Order, Trade, Spread, Exercise, Position Liquidation: temporary file unreadable, or
//            the run stopped after that category was empty, or nothing had content (the last
//            empty one)
//   49       the target disk's free space is not larger than the temporary files together
//   50..54   a temporary file cannot be opened for copying
//   55..59   a target cannot be written (or its name is not a plain file name)
//   60, 61   no category selected (61: the "CO" session's user type is 3)
//   62       Order or Trade without any side choice
//   63       Exercise without either request choice

namespace fs = std::filesystem;

namespace {

// Files, lines, checks and copies go in this order.
constexpr int kBackupFileOrder[kBackupCategoryCount] = {kBackupOrder, kBackupTrade, kBackupSpread, kBackupExercise,
                                                        kBackupLiquidation};

int BackupReadCode(int category) {
    switch (category) {
    case kBackupTrade: return 45;
    case kBackupOrder: return 44;
    case kBackupSpread: return 46;
    case kBackupExercise: return 47;
    default: return 48;
    }
}
int BackupOpenCode(int category) { return BackupReadCode(category) + 6; }
int BackupWriteCode(int category) { return BackupReadCode(category) + 11; }

const char* BackupEmptyMessage(int category) {
    switch (category) {
    case kBackupTrade: return "No trade satisfies given parameters. Not creating backup for trades.";
    case kBackupOrder: return "No order satisfies given parameters. Not creating backup for orders.";
    case kBackupSpread: return "No spread satisfies given parameters. Not creating backup for spread.";
    case kBackupExercise: return "No exercise satisfies given parameters. Not creating backup for exercise.";
    default:
        return "No position liquidation satisfies given parameters. Not creating backup for position liquidation.";
    }
}

constexpr const char* kBackupDatabaseError = "Error while opening  Individual database";

std::mutex gBackupHookLock;
CFOOnlineBackup::FreeSpaceFn gBackupFreeSpace;
CFOOnlineBackup::ContractReadFn gBackupContractRead;
CFOOnlineBackup::TargetWrittenFn gBackupTargetWritten;

std::optional<uint64_t> BackupFreeBytes(const std::string& folder) {
    {
        std::lock_guard<std::mutex> lock(gBackupHookLock);
        if (gBackupFreeSpace) return gBackupFreeSpace(folder);
    }
    struct statvfs st {};
    if (folder.empty() || ::statvfs(folder.c_str(), &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

// A target's name joins the chosen folder as one plain name: it never names another folder.
bool IsPlainBackupName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

std::string JoinBackupPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char separator = BackupPathSeparator(folder);
    if (folder.back() == separator) return folder + name;
    return folder + separator + name;
}

std::string ReadWholeFile(const std::string& path, bool* ok) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *ok = false;
        return bytes;
    }
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
    *ok = got == 0;
    ::close(fd);
    return bytes;
}

// A target's new content, written whole beside it before any target is replaced.
struct BackupAside {
    int category;
    std::string target;
    std::string fresh;
};

// Writes content into fresh, flushed; the file holds clients' accounts: readable by the user only.
// false (nothing left at fresh) when it cannot be written whole.
bool WriteBackupAside(const std::string& fresh, const std::string& content) {
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool written = platform::WriteAllBytes(fd, content) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    std::error_code ec;
    if (!written) fs::remove(fresh, ec);
    return written;
}

// Renames every new file over its target, the targets of one run together: a rename that fails
// puts back the targets renamed before it (from links to their old files), so the targets either
// all hold the run or are all as they were. The category that failed, or -1.
int ReplaceBackupTargets(const std::vector<BackupAside>& asides) {
    CFOOnlineBackup::TargetWrittenFn told;
    {
        std::lock_guard<std::mutex> lock(gBackupHookLock);
        told = gBackupTargetWritten;
    }
    if (told)
        for (const BackupAside& a : asides) told(a.target);
    std::error_code ec;
    const auto dropFresh = [&] {
        for (const BackupAside& a : asides) fs::remove(a.fresh, ec);
    };
    // Each old target kept under a second name until every new one is in place.
    std::vector<bool> kept(asides.size(), false);
    for (size_t i = 0; i < asides.size(); ++i) {
        const std::string old = asides[i].target + ".old";
        fs::remove(old, ec);
        if (::link(asides[i].target.c_str(), old.c_str()) == 0) {
            kept[i] = true;
        } else if (errno != ENOENT) {
            for (size_t j = 0; j < i; ++j) fs::remove(asides[j].target + ".old", ec);
            dropFresh();
            return asides[i].category;
        }
    }
    for (size_t i = 0; i < asides.size(); ++i) {
        if (::rename(asides[i].fresh.c_str(), asides[i].target.c_str()) == 0) continue;
        for (size_t j = 0; j < i; ++j) {
            const std::string old = asides[j].target + ".old";
            if (kept[j]) ::rename(old.c_str(), asides[j].target.c_str());
            else fs::remove(asides[j].target, ec);
        }
        for (size_t j = i; j < asides.size(); ++j) fs::remove(asides[j].target + ".old", ec);
        dropFresh();
        return asides[i].category;
    }
    for (const BackupAside& a : asides) fs::remove(a.target + ".old", ec);
    // The renames themselves reach the disk before the run counts as done.
    for (const BackupAside& a : asides)
        if (!platform::SyncPath(fs::path(a.target).parent_path(), true))
            CUtility::LogApplicationError("Online backup: the folder of " + a.target + " could not be flushed");
    return -1;
}

}  // namespace

// ---- the base ----

int CMktOnlineBackup::FolderExists(const std::string& path) {
    std::string folder = path;
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    const std::string local = CUtility::UserFilePath(folder);
    std::error_code ec;
    return !local.empty() && fs::is_directory(local, ec) ? 1 : 0;
}

int CMktOnlineBackup::EnsureIndividualDatabase() {
    // The run reads the "CO" rows alone: their database open on the main thread (at logon, or by
    // the dialog for the user typed there while logged off) is all it needs.
    if (gApp.m_bIndividualDbOpen[0][kBackupMarket].load() != 0) return 1;
    const int market = gApp.m_MarketSession[kBackupMarket].m_bActive.Load() != 0 ? kBackupMarket : 0;
    if (!gApp.OpenIndividualDatabase(market)) {
        AfxMessageBox(kBackupDatabaseError, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

int CMktOnlineBackup::MatchBookType(const ldb_order_info& row, int marketType, int bookType) {
    if (marketType != 0 && row.iMarketType != marketType + 1) return 0;
    if (bookType != 0 && row.iBookType != bookType) return 0;
    return 1;
}

std::string& CMktOnlineBackup::MakeBlanks(std::string& out, int n) {
    out.assign(n > 0 ? static_cast<size_t>(n) : 0, ' ');
    return out;
}

// ---- the "CO" writer ----

CFOOnlineBackup::CFOOnlineBackup() : m_strDataRoot(CUtility::GetPath(1, 0) + "\\") {}

CFOOnlineBackup::~CFOOnlineBackup() = default;

void CFOOnlineBackup::SetFreeSpaceForTests(FreeSpaceFn fn) {
    std::lock_guard<std::mutex> lock(gBackupHookLock);
    gBackupFreeSpace = std::move(fn);
}

void CFOOnlineBackup::SetTargetWrittenForTests(TargetWrittenFn fn) {
    std::lock_guard<std::mutex> lock(gBackupHookLock);
    gBackupTargetWritten = std::move(fn);
}

void CFOOnlineBackup::SetContractReadForTests(ContractReadFn fn) {
    std::lock_guard<std::mutex> lock(gBackupHookLock);
    gBackupContractRead = std::move(fn);
}

int CFOOnlineBackup::ReadContract(const ldb_contract_key* key, int32_t token, ldb_security_info* out) const {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return -1;
    {
        std::lock_guard<std::mutex> lock(gBackupHookLock);
        if (gBackupContractRead) {
            std::string symbol;
            if (key != nullptr) symbol = BackupText(key->cSymbol);
            else if (ldb_security_info known{}; db->GetSecurityData(token, &known) == 0) symbol = BackupText(known.cSymbol);
            if (const std::optional<int> forced = gBackupContractRead(symbol)) return *forced;
        }
    }
    return key != nullptr ? db->GetSecurityByContract(*key, out, 0) : db->GetSecurityData(token, out);
}

int CFOOnlineBackup::ContractNameOf(const ldb_contract_key& key, std::string* name) {
    const std::string bytes(reinterpret_cast<const char*>(&key), sizeof key);
    if (const auto found = m_ContractNames.find(bytes); found != m_ContractNames.end()) {
        *name = found->second;
        return 0;
    }
    ldb_security_info security{};
    if (const int result = ReadContract(&key, 0, &security); result != 0) return result;
    *name = BackupText(security.cSecurityName).substr(0, 25);
    m_ContractNames.emplace(bytes, *name);
    return 0;
}

int CFOOnlineBackup::GetOrderTradeMode() {
    const bool order = m_Category[kBackupOrder].nSelected != 0;
    const bool trade = m_Category[kBackupTrade].nSelected != 0;
    if (order && trade) return 3;
    if (order) return 1;
    if (trade) return 2;
    return 0;
}

int CFOOnlineBackup::GetExPLMode() const {
    const bool exercise = m_Category[kBackupExercise].nSelected != 0;
    const bool liquidation = m_Category[kBackupLiquidation].nSelected != 0;
    if (exercise && liquidation) return 6;
    if (exercise) return 4;
    if (liquidation) return 5;
    return 0;
}

int CFOOnlineBackup::IsAnyCategorySelected() {
    return std::any_of(m_Category.begin(), m_Category.end(), [](const BACKUP_CATEGORY& c) { return c.nSelected != 0; })
               ? 1
               : 0;
}

int CFOOnlineBackup::IsOrderTradeChoiceGiven() const {
    for (int category : {kBackupTrade, kBackupOrder}) {
        const BACKUP_CATEGORY& c = m_Category[static_cast<size_t>(category)];
        if (c.nSelected != 0 && c.nOpenBuy == 0 && c.nOpenSell == 0 && c.nCloseBuy == 0 && c.nCloseSell == 0) return 0;
    }
    return 1;
}

int CFOOnlineBackup::IsExerciseChoiceGiven() const {
    const BACKUP_CATEGORY& c = m_Category[kBackupExercise];
    return c.nSelected != 0 && c.nOptionA == 0 && c.nOptionB == 0 ? 0 : 1;
}

bool CFOOnlineBackup::TakesPart(int category) const {
    switch (category) {
    case kBackupOrder: return m_nOrderTradeMode == 1 || m_nOrderTradeMode == 3;
    case kBackupTrade: return m_nOrderTradeMode == 2 || m_nOrderTradeMode == 3;
    case kBackupSpread: return m_bSpread != 0;
    case kBackupExercise: return m_nExPLMode == 4 || m_nExPLMode == 6;
    case kBackupLiquidation: return m_nExPLMode == 5 || m_nExPLMode == 6;
    default: return false;
    }
}

std::string CFOOnlineBackup::AppendDateToFileName(const std::string& name, const std::string& folder) const {
    // The exchange's date on the application clock.
    const std::time_t wall = static_cast<std::time_t>(gApp.m_Clock.ComputeExchangeTime() + kExchangeZoneOffset);
    std::tm day{};
    gmtime_r(&wall, &day);
    char date[32] = "_";
    FormatTimeInCLocale(date + 1, sizeof date - 1, "%d%b%Y", &day);
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    std::string dated = name;
    if (const size_t at = upper.find(".TXT"); at != std::string::npos) dated.insert(at, date);
    else dated += std::string(date) + ".TXT";
    return folder.empty() ? dated : folder + "\\" + dated;
}

std::string CFOOnlineBackup::TargetFileName(int category) const {
    std::string name = m_Category[static_cast<size_t>(category)].strFileName;
    if (name.empty()) name = BackupDefaultFileName(category);
    return m_bAppendDate != 0 ? AppendDateToFileName(name, "") : name;
}

std::string CFOOnlineBackup::TargetFolder() const { return m_strFolder.empty() ? m_strDataRoot : m_strFolder; }

std::string CFOOnlineBackup::TargetPath(int category) const {
    return JoinBackupPath(TargetFolder(), TargetFileName(category));
}

std::string CFOOnlineBackup::TemporaryPath(int category) const {
    return CUtility::ToLocalPath(m_strDataRoot + "Temp" + BackupDefaultFileName(category));
}

int CFOOnlineBackup::FirstUnsafeTargetName() const {
    for (int category : kBackupFileOrder)
        if (TakesPart(category) && !IsPlainBackupName(TargetFileName(category))) return category;
    return -1;
}

int CFOOnlineBackup::CheckTargetFile(int category, std::string& path, const BACKUP_CATEGORIES& categories) {
    if (category < 0 || category >= kBackupCategoryCount) return 2;
    m_strFolder = path;
    m_Category = categories;
    const std::string name = TargetFileName(category);
    const std::string folder = TargetFolder();
    path = JoinBackupPath(folder, name);
    if (!IsPlainBackupName(name)) return 123;
    std::string bare = folder;
    if (bare.size() > 1 && (bare.back() == '\\' || bare.back() == '/')) bare.pop_back();
    const std::string localFolder = CUtility::UserFilePath(bare);
    std::error_code ec;
    if (localFolder.empty() || !fs::is_directory(localFolder, ec)) return 3;
    return fs::exists(fs::path(localFolder) / name, ec) ? 0 : 2;
}

int CFOOnlineBackup::CreateBackup(int, int, const BACKUP_CATEGORIES& categories, BACKUP_CRITERIA* criteria,
                                  char marketType) {
    m_cMarketType = marketType;
    m_Category = categories;
    m_pCriteria = criteria;
    if (!IsAnyCategorySelected()) return gApp.m_MarketSession[kBackupMarket].m_nUserType == kUserTypeInquiry ? 61 : 60;
    m_nOrderTradeMode = GetOrderTradeMode();
    m_nExPLMode = GetExPLMode();
    m_bSpread = m_Category[kBackupSpread].nSelected;
    if (m_nOrderTradeMode != 0 && !IsOrderTradeChoiceGiven()) return 62;
    if (m_nExPLMode != 0 && !IsExerciseChoiceGiven()) return 63;
    // A name that would leave the chosen folder is refused before any file is touched.
    if (const int unsafe = FirstUnsafeTargetName(); unsafe >= 0) return BackupWriteCode(unsafe);
    if (!EnsureIndividualDatabase()) {
        AfxMessageBox(kBackupDatabaseError, MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    SelectRecords();
    return CopyToTarget();
}

bool CFOOnlineBackup::PrepareCategoryFile(int category) {
    const std::string path = TemporaryPath(category);
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void CFOOnlineBackup::AppendLines(int category, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    const std::string path = TemporaryPath(category);
    const int fd =
        path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    std::string bytes;
    for (const std::string& line : lines) bytes += line;
    bool written = fd >= 0 && platform::WriteAllBytes(fd, bytes);
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (!written) {
        m_bSelectFailed = 1;
        CUtility::LogApplicationError("Online backup: the temporary file " + path + " could not be written");
    }
}

void CFOOnlineBackup::FlushOrderTradeLines() {
    AppendLines(kBackupOrder, m_arrOrderLines);
    AppendLines(kBackupTrade, m_arrTradeLines);
}

void CFOOnlineBackup::FlushSpreadLines() { AppendLines(kBackupSpread, m_arrSpreadLines); }

void CFOOnlineBackup::FlushExPLLines() { AppendLines(kBackupExercise, m_arrExPLLines); }

int CFOOnlineBackup::CopyToTarget() {
    // A failed exercise selection is reported as the exercise category's, never as a backup taken.
    int result = m_bExPLFailed != 0 ? BackupReadCode(kBackupExercise) : 0;
    bool content = false;
    uint64_t total = 0;
    // First pass: the temporary files measured; an empty one may end the run.
    for (int category : kBackupFileOrder) {
        if (!TakesPart(category)) continue;
        const std::string path = TemporaryPath(category);
        struct stat st {};
        const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return BackupReadCode(category);
        const bool measured = ::fstat(fd, &st) == 0;
        ::close(fd);
        if (!measured) return BackupReadCode(category);
        total += static_cast<uint64_t>(st.st_size);
        if (st.st_size > 0) {
            content = true;
            continue;
        }
        result = BackupReadCode(category);
        if (m_bScheduledRun == 0) AfxMessageBox(BackupEmptyMessage(category), MB_OK | MB_ICONERROR);
        const bool nothingElse =
            (category == kBackupOrder && m_nOrderTradeMode == 1 && m_nExPLMode == 0) ||
            (category == kBackupTrade && m_nOrderTradeMode == 2 && m_nExPLMode == 0) || category == kBackupSpread ||
            (category == kBackupExercise && m_nExPLMode == 4 && m_nOrderTradeMode == 0) ||
            (category == kBackupLiquidation && m_nExPLMode == 5 && m_nOrderTradeMode == 0);
        if (nothingElse) {
            // Nothing of the window to write: it is taken all the same, unless a selection failed.
            m_bWindowTaken = m_bSelectFailed == 0 && m_bExPLFailed == 0 ? 1 : 0;
            return result;
        }
    }
    // Second pass: the disk of the target folder must hold more than all of it.
    std::string folder = TargetFolder();
    if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    const std::optional<uint64_t> free = BackupFreeBytes(CUtility::UserFilePath(folder));
    if (!free || total >= *free) return 49;
    // Third pass: each target's new content written whole beside it (a timer run's keeps its old
    // lines first), then all of them put in place together.
    std::vector<BackupAside> asides;
    std::error_code ec;
    const auto fail = [&](int code) {
        for (const BackupAside& a : asides) fs::remove(a.fresh, ec);
        return code;
    };
    const bool extending = m_bScheduledRun != 0 && m_bStartTargets == 0;
    BackupWrittenLines taken;
    for (int category : kBackupFileOrder) {
        if (!TakesPart(category)) continue;
        bool read = false;
        const std::string path = TemporaryPath(category);
        const std::string lines = path.empty() ? std::string() : ReadWholeFile(path, &read);
        if (!read) return fail(BackupOpenCode(category));
        const std::string target = CUtility::UserFilePath(TargetPath(category));
        if (target.empty()) return fail(BackupWriteCode(category));
        std::string next;
        if (extending) {
            bool ok = true;
            if (fs::exists(target, ec)) next = ReadWholeFile(target, &ok);
            if (!ok) return fail(BackupWriteCode(category));
        }
        const std::set<std::string>* held =
            m_pWritten != nullptr && extending ? &(*m_pWritten)[static_cast<size_t>(category)] : nullptr;
        if (m_pWritten == nullptr) {
            next += lines;  // nothing skipped and nothing kept for a next run: no need to split
        } else {
            for (size_t at = 0; at < lines.size();) {
                const size_t end = std::min(lines.find('\n', at), lines.size() - 1) + 1;
                std::string line = lines.substr(at, end - at);
                at = end;
                if (held != nullptr && held->count(line) != 0) continue;
                next += line;
                taken[static_cast<size_t>(category)].insert(std::move(line));
            }
        }
        const std::string fresh = target + ".new";
        if (!WriteBackupAside(fresh, next)) return fail(BackupWriteCode(category));
        asides.push_back({category, target, fresh});
    }
    if (const int failed = ReplaceBackupTargets(asides); failed >= 0) return BackupWriteCode(failed);
    m_bWindowTaken = m_bSelectFailed == 0 && m_bExPLFailed == 0 ? 1 : 0;
    if (m_pWritten != nullptr) {
        for (const BackupAside& a : asides) {
            std::set<std::string>& held = (*m_pWritten)[static_cast<size_t>(a.category)];
            if (!extending) held.clear();
            held.merge(taken[static_cast<size_t>(a.category)]);
        }
    }
    return content ? 0 : result;
}
