/*
 * Moves a user's settings between stored text and the session object gApp. The Load functions
 * fetch named values per market through CAppRegistry and hand them to small parsers, which decide
 * what a missing or odd text means; the Format functions write backup options in the field order
 * their parsers expect. The margin percent and the price-difference limits live in files instead,
 * and both are replaced through ReplaceUserFile, so an old file survives a failed write. Several
 * parsers leave fields alone on empty text, so their callers must reset the target first.
 */
#include "session/usersettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/applog.h"
#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/appregistry.h"
#include "session/appsession.h"

namespace fs = std::filesystem;

namespace usersettings {

namespace {

// Bytes of the price-difference file that the order entry reads.
constexpr size_t kPriceDiffBytes = 48;

// The fields of a ';'-separated value in the order of its format: the first count - 1 fields up
// to each ';', the last one the whole remainder (';' included). Missing fields are empty.
std::vector<std::string> Fields(const std::string& value, size_t count) {
    std::vector<std::string> out;
    size_t start = 0;
    // Stops with one field still to fill, so the last one can keep its separators: with count 3,
    // a;b;c;d gives a, b and c;d, while a alone gives a and two empty fields.
    while (out.size() + 1 < count) {
        const size_t semi = value.find(';', start);
        if (semi == std::string::npos) break;
        out.push_back(value.substr(start, semi - start));
        start = semi + 1;
    }
    out.push_back(start <= value.size() ? value.substr(start) : std::string());
    out.resize(count);
    return out;
}

// Lets a missing field keep the value that the structure already holds.
template <size_t N>
void CopyIfNotEmpty(char (&field)[N], const std::string& text) {
    if (!text.empty()) ldbtext::SetField(field, text);
}

std::string UserValue(CAppRegistry& reg, const char* name, int market) {
    std::string value;  // a failed read leaves it empty: missing and empty are one
    reg.ReadUserValue(name, value, static_cast<int16_t>(market));
    return value;
}

}  // namespace

// Reads leading digits and ignores what follows, so 12abc gives 12 and empty text gives 0. Values
// outside 32 bits are held at the limit: 3000000000 becomes 2147483647.
int32_t DecimalValue(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// strtod also accepts inf and nan and overflows on texts such as 1e999; all of these become 0 so
// that no such value enters later arithmetic.
double RealValue(const std::string& text) {
    const double v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// A missing value means on. Text other than 0 or 1 is not understood and keeps the setting as it
// was.
int32_t ParseOnOffFlag(const std::string& value, int32_t previous) {
    if (value == "0") return 0;
    if (value.empty() || value == "1") return 1;
    return previous;
}

// Unlike ParseOnOffFlag, unknown text such as 2 means off here.
int32_t ParsePriceFontFlag(const std::string& value) { return value.empty() || value == "1" ? 1 : 0; }

// Only a missing value gives 1; text without a number gives 0.
int32_t ParseNumberDefaultOne(const std::string& value) { return value.empty() ? 1 : DecimalValue(value); }

// The value is two single digits around a separator: 1;2 gives first 1 and second 2. Any length
// other than 3 leaves second untouched, while first is set even from empty text, to 0.
void ParseOrderEntryDefault(const std::string& value, int32_t* first, int32_t* second) {
    if (first) *first = DecimalValue(value.substr(0, 1));
    if (second && value.size() == 3) *second = DecimalValue(value.substr(2, 1));
}

// Resets the whole structure before filling it, including members that are not part of this value,
// such as m_bOrderSlicing. The text 5;;2;1;x gives a = 5, c = 2, b = 1 and t2 = x, and t1 keeps
// its default.
void ParseClientDetail(const std::string& value, CLIENT_DETAIL* detail) {
    if (detail == nullptr) return;
    *detail = CLIENT_DETAIL{};
    const std::vector<std::string> f = Fields(value, 5);
    detail->a = DecimalValue(f[0]);
    CopyIfNotEmpty(detail->t1, f[1]);
    detail->c = f[2] == "1" ? 1 : f[2] == "2" ? 2 : 0;
    detail->b = f[3] == "1" ? 1 : 0;
    CopyIfNotEmpty(detail->t2, f[4]);
}

int32_t ParseSlicingFlag(const std::string& value) { return value == "1" ? 1 : 0; }

// Splits at the first colon, so 1:A:B gives flag 1 and text A:B. Without a colon both outputs are
// cleared; a number other than 1 before it gives flag 0 but still delivers the text.
void ParseCrossCurrency(const std::string& value, int32_t* flag, std::string* text) {
    const size_t colon = value.find(':');
    if (colon == std::string::npos) {
        if (flag) *flag = 0;
        if (text) text->clear();
        return;
    }
    if (flag) *flag = DecimalValue(value.substr(0, colon)) == 1 ? 1 : 0;
    if (text) *text = value.substr(colon + 1);
}

void ResetBackupSettings(ONLINE_BACKUP_OPTIONS* options) {
    if (options != nullptr) *options = ONLINE_BACKUP_OPTIONS{};
}

// Empty fields after the first keep what o holds, so o must have been reset if old values are not
// to show through.
void ParseBackupContract(const std::string& value, ONLINE_BACKUP_OPTIONS* o) {
    if (o == nullptr || value.empty()) return;
    const std::vector<std::string> f = Fields(value, 7);
    ldbtext::SetField(o->cMarketType, f[0]);  // the first one even when empty
    CopyIfNotEmpty(o->cInstrument, f[1]);
    CopyIfNotEmpty(o->cSymbol, f[2]);
    CopyIfNotEmpty(o->cSeries, f[3]);
    CopyIfNotEmpty(o->cExpiryDate, f[4]);
    CopyIfNotEmpty(o->cStrikePrice, f[5]);
    CopyIfNotEmpty(o->cOptionType, f[6]);
}

void ParseBackupSaveOptions(const std::string& value, ONLINE_BACKUP_OPTIONS* o) {
    if (o == nullptr) return;
    if (value.empty()) {
        // Even without a stored value the period gets a usable minute count; the other members
        // stay as the caller reset them.
        o->nPeriodMinutes = 1;
        return;
    }
    const std::vector<std::string> f = Fields(value, 7);
    ldbtext::SetField(o->cClient, f[0]);
    o->nPeriodic = DecimalValue(f[1]);
    // Not part of the stored text: it records that a value was found.
    o->bPeriodSet = 1;
    o->nPeriodHours = DecimalValue(f[2]);
    // Only a missing field becomes 1; a stored 0 stays 0.
    o->nPeriodMinutes = f[3].empty() ? 1 : DecimalValue(f[3]);
    ldbtext::SetField(o->cBookType, f[4]);
    o->nAppendDate = DecimalValue(f[5]);
    // Last in the format, so a folder name containing ';' comes back whole.
    o->strFolder = f[6];
}

namespace {

// The five flags and the two numbers that open the Trade and Order values.
void ParseCategoryHead(const std::vector<std::string>& f, BACKUP_CATEGORY_OPTIONS* c) {
    c->nSelected = DecimalValue(f[0]);
    c->nOpenBuy = DecimalValue(f[1]);
    c->nCloseBuy = DecimalValue(f[2]);
    c->nOpenSell = DecimalValue(f[3]);
    c->nCloseSell = DecimalValue(f[4]);
    c->dStartNo = RealValue(f[5]);
    c->dEndNo = RealValue(f[6]);
}

// A number as "%lf" writes it (six decimals).
std::string Real(double value) {
    // The longest double needs a sign, 309 digits, a point, 6 decimals and the terminator, 318
    // bytes in all, so the text is never cut.
    char text[400];
    std::snprintf(text, sizeof text, "%lf", value);
    return text;
}

std::string CategoryHead(const BACKUP_CATEGORY_OPTIONS& c) {
    std::string text;
    // The order must match ParseCategoryHead. Flags 1, 1, 0, 0, 1 with numbers 1 and 50 become
    // 1;1;0;0;1;1.000000;50.000000, without a separator at the end.
    for (int32_t flag : {c.nSelected, c.nOpenBuy, c.nCloseBuy, c.nOpenSell, c.nCloseSell}) text += std::to_string(flag) + ";";
    return text + Real(c.dStartNo) + ";" + Real(c.dEndNo);
}

}  // namespace

// Seven head fields, then the file name, two numbers and the participant. An empty value changes
// nothing, but within a stored value an empty field does overwrite the old text or number.
void ParseBackupTrade(const std::string& value, BACKUP_CATEGORY_OPTIONS* t) {
    if (t == nullptr || value.empty()) return;
    const std::vector<std::string> f = Fields(value, 11);
    ParseCategoryHead(f, t);
    ldbtext::SetField(t->cFileName, f[7]);
    t->nOptionA = DecimalValue(f[8]);
    t->nOptionB = DecimalValue(f[9]);
    ldbtext::SetField(t->cParticipant, f[10]);
}

// Shares the seven head fields with the trade value; the file name comes last and takes the whole
// remainder.
void ParseBackupOrder(const std::string& value, BACKUP_CATEGORY_OPTIONS* o) {
    if (o == nullptr || value.empty()) return;
    const std::vector<std::string> f = Fields(value, 8);
    ParseCategoryHead(f, o);
    ldbtext::SetField(o->cFileName, f[7]);
}

// A shorter form without the four buy and sell flags, so ParseCategoryHead does not fit it.
void ParseBackupSpread(const std::string& value, BACKUP_CATEGORY_OPTIONS* s) {
    if (s == nullptr || value.empty()) return;
    const std::vector<std::string> f = Fields(value, 4);
    s->nSelected = DecimalValue(f[0]);
    s->dStartNo = RealValue(f[1]);
    s->dEndNo = RealValue(f[2]);
    ldbtext::SetField(s->cFileName, f[3]);
}

// Same field order as ParseBackupContract. The character arrays are joined as C strings, so each
// must be terminated.
std::string FormatBackupContract(const ONLINE_BACKUP_OPTIONS& o) {
    return std::string(o.cMarketType) + ";" + o.cInstrument + ";" + o.cSymbol + ";" + o.cSeries + ";" + o.cExpiryDate +
           ";" + o.cStrikePrice + ";" + o.cOptionType;
}

// A field added here must take the same position in ParseBackupSaveOptions, and the folder must
// remain last.
std::string FormatBackupSaveOptions(const ONLINE_BACKUP_OPTIONS& o) {
    return std::string(o.cClient) + ";" + std::to_string(o.nPeriodic) + ";" + std::to_string(o.nPeriodHours) + ";" +
           std::to_string(o.nPeriodMinutes) + ";" + o.cBookType + ";" + std::to_string(o.nAppendDate) + ";" +
           o.strFolder;
}

std::string FormatBackupTrade(const BACKUP_CATEGORY_OPTIONS& t) {
    return CategoryHead(t) + ";" + t.cFileName + ";" + std::to_string(t.nOptionA) + ";" + std::to_string(t.nOptionB) +
           ";" + t.cParticipant;
}

std::string FormatBackupOrder(const BACKUP_CATEGORY_OPTIONS& o) { return CategoryHead(o) + ";" + o.cFileName; }

std::string FormatBackupSpread(const BACKUP_CATEGORY_OPTIONS& s) {
    return std::to_string(s.nSelected) + ";" + Real(s.dStartNo) + ";" + Real(s.dEndNo) + ";" + s.cFileName;
}

// Uses the first line only. A result of 0 stands alike for no file, an unreadable one, a number
// outside the accepted range and a stored 0.
double ReadMppFile(const std::string& windowsPath) {
    const std::string local = CUtility::ToLocalPath(windowsPath);
    if (local.empty()) return 0.0;
    std::ifstream in(local);
    std::string line;
    if (!in || !std::getline(in, line)) return 0.0;
    // A band price is the base times the percent: a damaged file's huge value would overflow it.
    const double percent = RealValue(line);
    return percent >= 0.0 && percent <= kLargestMppPercent ? percent : 0.0;
}

// ---- loading ----

void LoadOrderOptionSettings(int market) {
    CAppRegistry reg;
    gApp.m_bDisablePrimary = ParseNumberDefaultOne(UserValue(reg, "DisablePrimary", market));
    // The current setting is passed in as the fallback, so an unknown text leaves the session
    // unchanged.
    gApp.m_bOrderConfirmation = ParseOnOffFlag(UserValue(reg, "OrderConfirmation", market), gApp.m_bOrderConfirmation);
    gApp.m_bOrderPriceFocus = ParseOnOffFlag(UserValue(reg, "OrderPriceFocus", market), gApp.m_bOrderPriceFocus);
    gApp.m_bImpVolatility = ParseOnOffFlag(UserValue(reg, "ImpVolatility", market), gApp.m_bImpVolatility);
    gApp.m_bOptionGreeks = ParseOnOffFlag(UserValue(reg, "OptionGreeks", market), gApp.m_bOptionGreeks);
    gApp.m_bDefaultFromMW = ParseNumberDefaultOne(UserValue(reg, "DefaultFromMW", market));
}

namespace {

// Depends on m_nOrderEntryDefault for this market, so ParseOrderEntryDefault must have run before.
// With that switch not 1, the defaults are turned off and the database is not asked.
void LoadOrderDefaults(CAppRegistry& reg, int market) {
    const size_t m = static_cast<size_t>(market);
    ldb_orderdefaults_info& block = gApp.m_OrderDefaults[m];
    block = ldb_orderdefaults_info{};
    if (gApp.m_nOrderEntryDefault[m] != 1) {
        gApp.m_bOrderDefaultsBook = 0;
        gApp.m_nCrossCurrency = 0;
        gApp.m_nColDefault = 0;
        return;
    }
    // Read into a local record and copied only on success, so a failed read cannot leave a partly
    // filled block in the session.
    ORDER_DEFAULTS read{};
    // No record (or no database) leaves the block zeroed rather than another logon's defaults.
    if (gApp.m_pDB != nullptr && gApp.m_pDB->GetOrderDefaults(&read, static_cast<int16_t>(market)) == 0)
        block = read.rec;
    if (block.iValues[0] == 2) gApp.m_bOrderDefaultsBook = 1;
    int32_t flag = 0;
    ParseCrossCurrency(UserValue(reg, "Cross Currency Value", market), &flag, &gApp.m_strCrossCurrency);
    gApp.m_nCrossCurrency = flag;
    if (const std::string col = UserValue(reg, "COL Default Value", market); !col.empty())
        gApp.m_nColDefault = DecimalValue(col);
}

// A stored value is taken over without a word. Otherwise 0 is set and stored, the user is told,
// and the log entry is written only if the value is still 0 afterwards.
void LoadSelfTradePrevention(CAppRegistry& reg, int market, const std::function<void()>& openDefaults) {
    const int16_t m = static_cast<int16_t>(market);
    if (const std::string stp = UserValue(reg, "STP Default Value", market); !stp.empty()) {
        gApp.m_nStpDefault = DecimalValue(stp);
        return;
    }
    gApp.m_nStpDefault = 0;
    // Stored before the box opens, so the default is already on record while the user is being
    // asked.
    reg.WriteUserValue("STP Default Value", "0", m);
    CWnd* frame = gApp.m_pMainFrame;
    HWND owner = frame ? frame->GetSafeHwnd() : nullptr;
    if (openDefaults) {
        const int answer = MessageBox(owner,
                                      "Self Trade Prevention Option is set to 'Cancel Passive Order' by default. \n"
                                      "Do you want to change it?",
                                      "Self Trade Prevention Option", MB_YESNO);
        if (answer == IDYES) openDefaults();
    } else {
        // No dialog could change it now: the box says what holds instead of offering a change.
        MessageBox(owner, "Self Trade Prevention Option is set to 'Cancel Passive Order' by default.",
                   "Self Trade Prevention Option", MB_OK);
    }
    // Tests what openDefaults left in the session, so that callback has to return only after the
    // user has finished choosing.
    if (gApp.m_nStpDefault != 0) return;
    char text[160];
    std::snprintf(text, sizeof text, "%s %s", "Self Trade Prevention Option has been set to ",
                  "'Cancel Passive Order'.");
    CUtility::LogSelfTradePrevention(text);
    std::snprintf(text, sizeof text, "%d", gApp.m_nStpDefault);
    reg.WriteUserValue("STP Default Value", text, m);
}

}  // namespace

// The market indexes two-element session settings, so other numbers are turned away. The steps
// depend on each other: the entry default decides whether order defaults are loaded, and the
// client detail is reset before slicing is set. The call can wait on a message box.
void LoadOrderEntrySettings(int market, const std::function<void()>& openDefaults) {
    if (market != 0 && market != 1) return;
    const size_t m = static_cast<size_t>(market);
    CAppRegistry reg;
    ParseOrderEntryDefault(UserValue(reg, "Order Entry Default", market), &gApp.m_nOrderEntryDefault[m],
                           &gApp.m_nOrderEntryDefault2[m]);
    ParseClientDetail(UserValue(reg, "Client Detail", market), &gApp.m_ClientDetail[m]);
    LoadOrderDefaults(reg, market);
    // Must come after ParseClientDetail, which resets the structure holding this flag.
    gApp.m_ClientDetail[m].m_bOrderSlicing = ParseSlicingFlag(UserValue(reg, "User Level Order Slicing Value", market));
    LoadSelfTradePrevention(reg, market, openDefaults);
    gApp.m_strProPan = UserValue(reg, "PRO PAN Value", market);
    if (gApp.m_strProPan.empty()) reg.WriteUserValue("PRO PAN Value", "", static_cast<int16_t>(market));
}

void LoadBackupSettings(int market) {
    ONLINE_BACKUP_OPTIONS& s = gApp.m_BackupSettings;
    // The parsers skip missing values, so without this reset the options of an earlier load would
    // remain.
    ResetBackupSettings(&s);
    CAppRegistry reg;
    ParseBackupContract(UserValue(reg, "OnlBkpContract", market), &s);
    ParseBackupSaveOptions(UserValue(reg, "OnlBkpSaveOptions", market), &s);
    s.nCategory = DecimalValue(UserValue(reg, "OnlBkpCategory", market));
    ParseBackupTrade(UserValue(reg, "OnlBkpTrade", market), &s.trade);
    ParseBackupOrder(UserValue(reg, "OnlBkpOrder", market), &s.order);
    ParseBackupSpread(UserValue(reg, "OnlBkpSpread", market), &s.spread);
}

// Writes the six values that LoadBackupSettings reads, under the same names. They are separate
// writes, so one that fails does not hold back the others.
void SaveBackupSettings(const ONLINE_BACKUP_OPTIONS& s, int market) {
    CAppRegistry reg;
    const auto m = static_cast<int16_t>(market);
    // A failed write is not reported: the options are kept for the session all the same.
    reg.WriteUserValue("OnlBkpCategory", std::to_string(s.nCategory).c_str(), m);
    reg.WriteUserValue("OnlBkpTrade", FormatBackupTrade(s.trade).c_str(), m);
    reg.WriteUserValue("OnlBkpOrder", FormatBackupOrder(s.order).c_str(), m);
    reg.WriteUserValue("OnlBkpSpread", FormatBackupSpread(s.spread).c_str(), m);
    reg.WriteUserValue("OnlBkpContract", FormatBackupContract(s).c_str(), m);
    reg.WriteUserValue("OnlBkpSaveOptions", FormatBackupSaveOptions(s).c_str(), m);
}

// Declared ahead because SaveMppValue needs it before its definition; what is the name used in log
// lines.
static bool ReplaceUserFile(const std::string& windowsPath, const void* bytes, size_t size, const char* what);

// Any market other than 0 counts as 1. The user number goes in without padding: user 123 gives a
// name ending in \MPP123.dat.
std::string MppFilePath(int market) {
    const int m = market == 0 ? 0 : 1;
    char name[64];
    std::snprintf(name, sizeof name, "%s%d%s", "\\MPP", static_cast<int>(gApp.m_MarketSession[static_cast<size_t>(m)].m_nUserId),
                  ".dat");
    return CUtility::GetPath(m, 3) + name;
}

void LoadMppValue() { gApp.m_dMppValue[1] = ReadMppFile(MppFilePath(1)); }

// The session value changes only once the file is in place, so the two agree after a failure. The
// percent should lie between 0 and kLargestMppPercent, since ReadMppFile turns anything else into
// 0.
bool SaveMppValue(int market, double percent) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", percent);
    if (!ReplaceUserFile(MppFilePath(market), text, std::strlen(text), "MPP file")) return false;
    gApp.m_dMppValue[market == 0 ? 0 : 1] = percent;
    return true;
}

// The limits file in use. For the user text 123 it is Pricediff123.dat, and its copy in the
// Windows directory is Pricediff123CO.dat.
std::string PriceDiffFilePath() {
    return CUtility::GetPath(1, 7) + "\\Pricediff" + CUtility::GetUserIdText(1) + ".dat";
}

static std::string PriceDiffBackupPath() {
    return platform::WindowsDirectory() + "\\Pricediff" + CUtility::GetUserIdText(1) + "CO.dat";
}

// The 48 bytes written beside target, readable by the user only, and renamed over it: a failed
// write keeps the file as it was.
// The file written beside itself (0600, no link followed) and renamed over it: a failed write
// leaves the old file whole and is logged.
static bool ReplaceUserFile(const std::string& windowsPath, const void* bytes, size_t size, const char* what) {
    const std::string target = CUtility::ToLocalPath(windowsPath);
    if (target.empty()) return false;
    std::error_code ec;
    // An error here is not tested, because opening the file in a missing folder fails just below.
    fs::create_directories(fs::path(target).parent_path(), ec);
    // In the same folder as the target, so the rename stays within one file system and replaces
    // the old file in one step.
    const std::string temporary = target + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    // The mode given to open applies only to a new file, so fchmod also covers a leftover one. A
    // short write counts as failure, and fsync comes before the rename so that the final name does
    // not get ahead of its data.
    bool written = fd >= 0 && ::fchmod(fd, 0600) == 0 && ::write(fd, bytes, size) == static_cast<ssize_t>(size) &&
                   ::fsync(fd) == 0;
    // Closing can still report a write error, and then the old file must stay.
    if (fd >= 0 && ::close(fd) != 0) written = false;
    if (written) fs::rename(temporary, target, ec);
    if (!written || ec) {
        fs::remove(temporary, ec);
        AppendApplicationLog(std::string(what) + " " + target + " could not be written");
        return false;
    }
    // In place: a folder that cannot be flushed is only logged.
    if (!platform::SyncPath(fs::path(target).parent_path(), true))
        AppendApplicationLog(std::string(what) + " " + target + ": its folder could not be flushed");
    return true;
}

// The array reference fixes the size at compile time: a buffer of another length does not compile.
static bool ReplacePriceDiffFile(const std::string& windowsPath, const unsigned char (&bytes)[kPriceDiffBytes]) {
    return ReplaceUserFile(windowsPath, bytes, sizeof bytes, "Price difference file");
}

// The first 48 bytes of a file, zero-filled behind a short one; the count read, -1 without a file.
static int ReadPriceDiffBytes(const std::string& windowsPath, unsigned char (&bytes)[kPriceDiffBytes]) {
    std::memset(bytes, 0, sizeof bytes);
    const std::string path = CUtility::ToLocalPath(windowsPath);
    if (path.empty()) return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    // The count lets callers differ on short files: CopyPriceDiffFile refuses them, while
    // ReadPriceDiffLimits accepts the zero-filled rest.
    return static_cast<int>(in.gcount());
}

// Brings the copy back over the limits file. Returns 1 when copied, 0 when there is no readable
// copy, and -1 when the copy is short or the write failed.
int CopyPriceDiffFile() {
    unsigned char bytes[kPriceDiffBytes];
    const int read = ReadPriceDiffBytes(PriceDiffBackupPath(), bytes);
    if (read < 0) return 0;
    // Copying a short file would replace the missing limits with zeros.
    if (read < static_cast<int>(kPriceDiffBytes)) {
        AppendApplicationLog("Price difference file " + CUtility::ToLocalPath(PriceDiffBackupPath()) +
                             " holds fewer than 48 bytes; not copied");
        return -1;
    }
    return ReplacePriceDiffFile(PriceDiffFilePath(), bytes) ? 1 : -1;
}

// On failure out holds default limits, not its earlier contents, unless it is null.
bool ReadPriceDiffLimits(PRICE_DIFF_LIMITS* out) {
    if (out == nullptr) return false;
    *out = PRICE_DIFF_LIMITS{};
    unsigned char bytes[kPriceDiffBytes];
    if (ReadPriceDiffBytes(PriceDiffFilePath(), bytes) < 0) return false;
    std::memcpy(out, bytes, sizeof bytes);
    return true;
}

bool WritePriceDiffLimits(const PRICE_DIFF_LIMITS& limits) {
    unsigned char bytes[kPriceDiffBytes];
    // The file is the structure's first 48 bytes as they lie in memory, so changing the order or
    // size of its members changes the file format.
    std::memcpy(bytes, &limits, sizeof bytes);
    return ReplacePriceDiffFile(PriceDiffFilePath(), bytes);
}

bool SavePriceDiffBackup() {
    unsigned char bytes[kPriceDiffBytes];
    if (ReadPriceDiffBytes(PriceDiffFilePath(), bytes) < 0) return false;
    if (ReplacePriceDiffFile(PriceDiffBackupPath(), bytes)) return true;
    // A copy older than the limits file would be brought back over it at the next logon: without
    // a copy the logon keeps the limits file as it is.
    const std::string stale = CUtility::ToLocalPath(PriceDiffBackupPath());
    std::error_code ec;
    // The folder is flushed only after an actual removal, so that the old copy does not return
    // after a crash.
    if (!stale.empty() && fs::remove(stale, ec)) platform::SyncPath(fs::path(stale).parent_path(), true);
    return false;
}

}  // namespace usersettings
