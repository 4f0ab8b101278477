/*
 * Saves the arrangement of the open MDI child windows as a theme file and puts it back from one.
 * Writing collects frame records, window records and records for closed market watches, sums the
 * body into a checksum and replaces the file whole. Reading parses every byte before a record
 * reaches a window. Themes are found by the name stored inside the file, not by the file's own
 * name, with the theme folder searched before the user's. The theme in force is held in gApp, and
 * sign-off saving compares the windows with its checksum. Install must run before a log-off can
 * save through here.
 */
#include "config/theme.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/utility.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"
#include "winbase/mainframe.h"

namespace fs = std::filesystem;

namespace {

// Fills both nType and nNumber of a frame record. No window record can be mistaken for one, since
// ApplyRecords drops negative types.
constexpr int kFrameRecord = -1;
// The largest value an int16_t length field can hold; it bounds record data, frame titles and
// theme names.
constexpr int kMaxRecordLength = 32767;

// An empty path becomes "no path", which readers treat as a missing file. ApplyStartupTheme relies
// on this to ask for the default layout.
std::optional<fs::path> Local(const std::string& windowsPath) {
    if (windowsPath.empty()) return std::nullopt;
    return platform::MapPath(windowsPath);
}

int CurrentMarket() { return gApp.m_nMarket.load() == 1 ? 1 : 0; }

// The folder part of a Windows path: the text before its last backslash.
std::string FolderOf(const std::string& path) {
    const size_t at = path.find_last_of('\\');
    // A path without a backslash has no folder, and WriteThemeFile takes the empty result as a
    // failure.
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string FileNameOf(const std::string& path) {
    const size_t at = path.find_last_of('\\');
    return at == std::string::npos ? path : path.substr(at + 1);
}

// Makes one folder level; 0 when it exists afterwards (made now or before), else the error.
int MakeFolder(const std::string& windowsPath) {
    auto local = Local(windowsPath);
    if (!local) return EINVAL;
    // Only the last level is made, so a missing parent comes back as an error. Mode 0700 keeps the
    // folder to its owner.
    if (::mkdir(local->c_str(), 0700) == 0) return 0;
    // Kept at once, because the directory test below may change errno.
    const int err = errno;
    std::error_code ec;
    // mkdir also reports EEXIST when a plain file has the name, so the kind of entry must be
    // checked.
    if (err == EEXIST) return fs::is_directory(*local, ec) ? 0 : ENOTDIR;
    return err;
}

bool HasThemeExtension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // The lambda takes unsigned char because tolower is undefined for negative values, which plain
    // char gives for bytes above 0x7F.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".thm";
}

// The file names of "*.thm" in a folder, in name order; none when the folder cannot be read. A
// name holding a backslash (possible here, never on the terminal's own drives) would read as a
// path, so it is left out.
std::vector<std::string> ThemeFilesIn(const std::string& folder) {
    std::vector<std::string> out;
    auto local = Local(folder);
    if (!local) return out;
    std::error_code ec;
    // The error_code form turns an unreadable folder into an empty list instead of an exception.
    fs::directory_iterator it(*local, ec);
    if (ec) return out;
    for (const fs::directory_entry& entry : it) {
        if (entry.is_directory(ec)) continue;
        const std::string name = entry.path().filename().string();
        if (!HasThemeExtension(name) || name.find('\\') != std::string::npos) continue;
        out.push_back(name);
    }
    // Directory order is unspecified. Sorting makes "the first theme of that name" the same file
    // on each search.
    std::sort(out.begin(), out.end());
    return out;
}

// The number and name of a theme file without checking the rest; false when it cannot be read.
bool ReadThemeTitle(const std::string& windowsPath, int* number, std::string* name) {
    // A file with a good title but a damaged body still passes here and is listed; the damage
    // shows only when ReadThemeFile parses it.
    auto local = Local(windowsPath);
    if (!local) return false;
    std::ifstream in(*local, std::ios::binary);
    if (!in) return false;
    THEME_FILE_HEADER header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
    // A negative length would turn into a huge size in the cast below. The outputs are set only
    // after the whole name has been read.
    if (header.nNameLength < 0) return false;
    std::string text(static_cast<size_t>(header.nNameLength), '\0');
    if (header.nNameLength > 0 && !in.read(text.data(), header.nNameLength)) return false;
    *number = header.nNumber;
    *name = std::move(text);
    return true;
}

// The difference decides what the user sees: kMissing leads to the default layout, kDamaged to an
// error message and no change.
enum class ReadResult { kMissing, kRead, kDamaged };

// An empty path, a folder and a file that cannot be opened all count as missing. An empty file
// counts as read, and Parse then rejects it as shorter than a header.
ReadResult ReadWholeFile(const std::string& windowsPath, std::vector<uint8_t>* bytes, std::string* error) {
    auto local = Local(windowsPath);
    if (!local) return ReadResult::kMissing;
    std::error_code ec;
    if (fs::is_directory(*local, ec)) return ReadResult::kMissing;
    std::ifstream in(*local, std::ios::binary);
    if (!in) return ReadResult::kMissing;
    in.seekg(0, std::ios::end);
    // The size is taken first so that it can be held against the limit before memory is allocated.
    // tellg gives -1 on failure, hence the test for a negative value.
    const std::streamoff size = in.tellg();
    if (size < 0) {
        *error = "the file cannot be read";
        return ReadResult::kDamaged;
    }
    if (static_cast<uint64_t>(size) > kMaxThemeFileSize) {
        *error = "the file is too large to be a theme";
        return ReadResult::kDamaged;
    }
    in.seekg(0, std::ios::beg);
    bytes->assign(static_cast<size_t>(size), 0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes->data()), size)) {
        *error = "the file cannot be read";
        return ReadResult::kDamaged;
    }
    return ReadResult::kRead;
}

// Replaces the file whole: a reader never sees half of it.
bool WriteWholeFile(const std::string& windowsPath, const std::vector<uint8_t>& bytes) {
    auto local = Local(windowsPath);
    if (!local) return false;
    // The temporary file lies beside the target so that the rename stays on one file system and
    // swaps the file in one step. Its name ends in ".thm.new", so a leftover is not listed as a
    // theme.
    const fs::path temp = local->string() + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out a late write error, such as a full disk, while the old file is still
        // untouched.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    // Runs after the inner block has closed the stream, so the file is complete when it takes the
    // target's name.
    fs::rename(temp, *local, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Copies the value's bytes as they lie in memory, so T must be a plain number or a packed struct
// without pointers.
template <typename T>
void Append(std::vector<uint8_t>& out, const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

void AppendRecord(std::vector<uint8_t>& body, int type, int number, int32_t frameKey, const uint8_t* data, size_t length) {
    // The record itself stays, with length 0. On reading, ApplyRecords then hands the view a null
    // state, as it does for defaults.
    if (length > static_cast<size_t>(kMaxRecordLength)) length = 0;  // cannot be told in 16 bits: left out
    THEME_RECORD_HEADER h{};
    h.nType = static_cast<int16_t>(type);
    h.nNumber = static_cast<int16_t>(number);
    h.lFrameKey = frameKey;
    h.nLength = static_cast<int16_t>(length);
    Append(body, h);
    if (length > 0 && data != nullptr) body.insert(body.end(), data, data + length);
}

bool IsMdiType(int type) { return gApp.GetWindowListed(type, 0) == 1; }

// The view of a themed window of this thread that takes part: alive, a child view, of an MDI type.
CMDIChildView* ThemedView(int type, int slot) {
    if (!IsMdiType(type)) return nullptr;
    // The cast gives null both for an empty slot and for a window of another class, so one test
    // covers both.
    auto* view = dynamic_cast<CMDIChildView*>(gApp.GetWindow(type, slot));
    if (view == nullptr || view->GetSafeHwnd() == nullptr) return nullptr;
    return view;
}

// A view without a frame gets -1, the key CollectThemeFrames leaves out, so its record never
// points at a collected frame.
int32_t FrameKeyOf(CMDIChildView* view) {
    CMDIChild* frame = view->GetFrame();
    return frame != nullptr ? frame->GetThemeId() : -1;
}

// 0 stands for "not a market watch", null included. ApplyThemeToNewMarketWatch takes it as nothing
// to apply.
int MarketWatchNumber(CWnd* wnd) {
    auto* watch = dynamic_cast<IMarketWatchView*>(wnd);
    return watch != nullptr ? watch->GetMarketWatchNumber() : 0;
}

// Called after each frame layout that is applied, so that a live logon progress window ends up
// above the frames.
void BringLogonStatusToTop() {
    if (auto* status = dynamic_cast<CWidgetWnd*>(gApp.GetDialog(kKeptLogonProgress))) {
        if (status->GetSafeHwnd() != nullptr) status->BringWindowToTop();
    }
}

// The reason must be a clause without a full stop, because the sentence built here adds one.
void ReportDamaged(const std::string& path, const std::string& reason) {
    const std::string text = "The theme file \"" + FileNameOf(path) + "\" is damaged and was not applied: " + reason + ".";
    CUtility::LogApplicationError(text);
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}


// 0 whole, 1 damaged, 2 version refused.
enum class ParseResult { kWhole, kDamaged, kRefused };

// Checks run from the outside in: sizes, checksum, version, then records. A damaged file is
// therefore reported as damaged even when its version is too high. The output is assigned only at
// the very end, so a failure leaves it as it was.
ParseResult Parse(const std::vector<uint8_t>& bytes, THEME_FILE* out, std::string* error) {
    if (bytes.size() < sizeof(THEME_FILE_HEADER)) {
        *error = "it is shorter than a theme header";
        return ParseResult::kDamaged;
    }
    THEME_FILE_HEADER header{};
    // Copied out rather than cast, since bytes in a vector need not be aligned for the struct.
    std::memcpy(&header, bytes.data(), sizeof header);
    const size_t nameStart = sizeof header;
    // The subtraction cannot wrap because the size was tested above. A 20-byte file has 8 bytes
    // after its header: a name length of 8 leaves an empty body, 9 is damaged.
    if (header.nNameLength < 0 || static_cast<size_t>(header.nNameLength) > bytes.size() - nameStart) {
        *error = "its name runs past the end of the file";
        return ParseResult::kDamaged;
    }
    const size_t bodyStart = nameStart + static_cast<size_t>(header.nNameLength);
    const uint8_t* body = bytes.data() + bodyStart;
    const size_t bodyLength = bytes.size() - bodyStart;
    int32_t computed = 0;
    // Only the body is summed, so two themes with the same layout but different names or numbers
    // have equal checksums.
    if (!CTheme::VerifyChecksum(body, bodyLength, header.lChecksum, header.nStart, &computed)) {
        *error = "its checksum does not match its contents";
        return ParseResult::kDamaged;
    }
    // Version 2000 is still read and 2001 is refused. The error text stays empty here;
    // ParseThemeFile fills in its own.
    if (header.nVersion >= kFirstRefusedThemeVersion) return ParseResult::kRefused;
    THEME_FILE file;
    file.header = header;
    file.name.assign(reinterpret_cast<const char*>(bytes.data() + nameStart), static_cast<size_t>(header.nNameLength));
    size_t at = 0;
    // Each pass uses up at least the 10 header bytes, so the loop ends, and the offset never
    // passes bodyLength. In a 25-byte body, a record with 5 data bytes moves it to 15 and an empty
    // record then moves it to 25.
    while (at < bodyLength) {
        if (bodyLength - at < sizeof(THEME_RECORD_HEADER)) {
            *error = "its last record is cut short";
            return ParseResult::kDamaged;
        }
        THEME_RECORD_HEADER h{};
        std::memcpy(&h, body + at, sizeof h);
        at += sizeof h;
        if (h.nLength < 0 || static_cast<size_t>(h.nLength) > bodyLength - at) {
            *error = "a record runs past the end of the file";
            return ParseResult::kDamaged;
        }
        // Both fields must be -1. A record of type -1 with another number is kept here, but
        // ApplyRecords skips it.
        const bool frame = h.nType == kFrameRecord && h.nNumber == kFrameRecord;
        // The layout block is copied whole below, so at least its 60 bytes must be there; the
        // title after it may be missing.
        if (frame && static_cast<size_t>(h.nLength) < sizeof(FRAME_THEME_STATE)) {
            *error = "a frame record is shorter than a frame's state";
            return ParseResult::kDamaged;
        }
        if (frame) {
            FRAME_THEME_STATE state{};
            std::memcpy(&state, body + at, sizeof state);
            const RECT& r = state.rcWindow;
            for (const LONG v : {r.left, r.top, r.right, r.bottom}) {
                // The limit itself is allowed on both sides: 100000 passes, 100001 refuses the
                // whole file, not just this frame.
                if (v < -kMaxThemeCoordinate || v > kMaxThemeCoordinate) {
                    *error = "a frame's rectangle lies beyond any screen";
                    return ParseResult::kDamaged;
                }
            }
        }
        THEME_RECORD record;
        record.nType = h.nType;
        record.nNumber = h.nNumber;
        record.lFrameKey = h.lFrameKey;
        record.data.assign(body + at, body + at + h.nLength);
        at += static_cast<size_t>(h.nLength);
        file.records.push_back(std::move(record));
    }
    *out = std::move(file);
    return ParseResult::kWhole;
}

}  // namespace

CTheme::CTheme() = default;
CTheme::~CTheme() = default;

// A type added here joins saving, frame collection and the defaults at once. It must not stand in
// UnthemedTypes as well, whose windows CloseUnthemedWindows destroys.
const std::vector<int>& CTheme::ThemedTypes() {
    static const std::vector<int> types = {
        WT_LOGON,        WT_PREVIOUS_TRADES_INQUIRY, WT_OUTSTANDING_ORDERS_INQUIRY, WT_INDEX_WINDOW, WT_COMMON_INQUIRY,
        WT_CM_TICKER,    WT_FO_TICKER,               WT_MBP,                        WT_ORDER_WINDOW, WT_MULTI_LEG_ORDER,
        WT_TRADE_WINDOW, WT_FULL_MESSAGE,            WT_MESSAGE_WINDOW,             WT_MARKET_WATCH, WT_CCIL_MBP,
        WT_MBA,          WT_TBILL_MBP};
    return types;
}

const std::vector<int>& CTheme::UnthemedTypes() {
    static const std::vector<int> types = {
        WT_AUCTION_INQUIRY, WT_SPREAD_MBP_DETAILS, WT_MARKET_INQUIRY, WT_MBO, WT_SNAP_QUOTE, WT_SPREAD_OUTSTANDING_DETAILS,
        WT_ACTIVITY_LOG_INQUIRY, WT_ORDER_STATUS, WT_SPREAD_ORDER_STATUS, WT_SPREAD_ACTIVITY_LOG, WT_OPTION_CHAIN};
    return types;
}

// ---- folders and names ----

std::string CTheme::GetThemeFolder() {
    // gApp's default market is read only when a session exists; otherwise market 0 serves, so the
    // folder can be asked for without a session.
    return CUtility::GetPath(static_cast<int16_t>(SessionExists() ? gApp.m_nDefaultMarket.load() : 0), 11);
}

std::string CTheme::GetMarketUserThemeFolder(int market) {
    // The user id comes from the market asked for, while the parent folder follows the default
    // market. Id "42" gives "User42CO" for market 1 and "User42CM" for any other value.
    const int m = market == 1 ? 1 : 0;
    return GetThemeFolder() + "\\" + "User" + CUtility::GetUserIdText(m) + (m == 1 ? "CO" : "CM");
}

std::string CTheme::GetUserThemeBaseName() { return GetMarketUserThemeFolder(CurrentMarket()); }

std::string CTheme::GetModifiedThemeFileName(int market, int temporary) {
    const int m = market == 1 ? 1 : 0;
    // One lasting and one temporary name exist per user and market, so a new save replaces the
    // previous one. Id "42" in market 1 gives "Theme_42_1.thm" and "Theme_42_1-Temporary.thm".
    return "Theme_" + CUtility::GetUserIdText(m) + "_" + std::to_string(m) + (temporary ? kTemporaryThemeSuffix : ".thm");
}

bool CTheme::IsSafeThemeName(const std::string& name) {
    // An empty name would make the file ".thm", which no list shows.
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        // Without the unsigned value, bytes from 0x80 up would be negative where char is signed
        // and be rejected as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

std::string CTheme::GetUserThemeFilePath(const std::string& name) {
    // Callers must test for the empty result: ReadThemeFile takes an empty path as a missing file
    // and, with apply 1, resets the windows to their defaults.
    if (!IsSafeThemeName(name)) return {};
    return GetUserThemeBaseName() + "\\" + name + ".thm";
}

// ---- checksum ----

int32_t CTheme::ComputeChecksum(const uint8_t* bytes, size_t length, int32_t start) {
    // Summed unsigned because wrapping is defined there, while signed overflow is not. Bytes 1, 2
    // and 255 with start 0 give 258.
    uint32_t sum = static_cast<uint32_t>(start);
    for (size_t i = 0; i < length; ++i) sum += bytes[i];
    return static_cast<int32_t>(sum);
}

// The start value comes from the file's header, so a file with a start other than 0 can still be
// checked. computed may be null.
int CTheme::VerifyChecksum(const uint8_t* bytes, size_t length, int32_t stored, int32_t start, int32_t* computed) {
    const int32_t sum = ComputeChecksum(bytes, length, start);
    if (computed) *computed = sum;
    return sum == stored ? 1 : 0;
}

// ---- the body ----

void CTheme::CollectThemeFrames(std::map<int32_t, CMDIChild*>& frames) {
    for (const int type : ThemedTypes()) {
        for (int slot = 0; slot < gApp.GetSlotCount(type); ++slot) {
            CMDIChildView* view = ThemedView(type, slot);
            CMDIChild* frame = view != nullptr ? view->GetFrame() : nullptr;
            if (frame == nullptr || frame->GetSafeHwnd() == nullptr || frame->GetThemeId() == -1) continue;
            // Views sharing a frame set the same entry again, so each key is written once. The
            // map's order makes BuildThemeBody write frames by ascending key.
            frames[frame->GetThemeId()] = frame;
        }
    }
}

// Carries closed market watches over into the new file. Each free number keeps its record from the
// current theme; when that theme has no file, the watch in slot 0 serves as the model.
void CTheme::WriteClosedMarketWatchRecords(std::vector<uint8_t>& body) {
    std::vector<int> free;
    if (CUtility::GetFreeMarketWatchNumbers(free) <= 0) return;
    std::string path;
    int number = 0;
    // This must happen before the new file replaces an old one, since the current theme may be the
    // very target. WriteThemeFile keeps that order by building the body first.
    const bool found = FindThemeByName(gApp.m_strTheme, path, number) == 1;
    for (const int watch : free) {
        if (found) {
            std::vector<uint8_t> kept;
            ReadThemeFile(path, 0, WT_MARKET_WATCH, watch, &kept, 0);
            // ReadThemeFile returns 1 even when the theme has no such record, so the size is what
            // tells. 6 bytes are the frame key (4) and the length (2).
            if (kept.size() < 6) continue;
            int32_t key = 0;
            int16_t length = 0;
            std::memcpy(&key, kept.data(), 4);
            std::memcpy(&length, kept.data() + 4, 2);
            // Holds the length between 0 and the bytes really present: 26 fetched bytes with a
            // length of 20 give 20.
            const size_t n = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(length, 0)), kept.size() - 6);
            AppendRecord(body, WT_MARKET_WATCH, watch, key, kept.data() + 6, n);
        } else {
            CMDIChildView* first = ThemedView(WT_MARKET_WATCH, 0);
            if (first == nullptr) continue;
            std::vector<uint8_t> block;
            const size_t given = first->GetStateBlock(&block);
            AppendRecord(body, WT_MARKET_WATCH, watch, FrameKeyOf(first), block.data(), std::min(given, block.size()));
        }
    }
}

// Frame records go first. ApplyRecords works in file order, so frames get their layout before the
// views inside them get their state.
std::vector<uint8_t> CTheme::BuildThemeBody() {
    std::vector<uint8_t> body;
    body.reserve(1024);
    std::map<int32_t, CMDIChild*> frames;
    CollectThemeFrames(frames);
    for (const auto& [key, frame] : frames) {
        // A frame that cannot be captured is left out, but the records of its windows are still
        // written.
        if (!frame->CaptureThemeLayout()) continue;
        std::string title = frame->LayoutTitle();
        // Leaves 32767 - 60 - 1 = 32706 characters for the title. A longer one would make
        // AppendRecord drop the data, and Parse would then refuse the whole file for a frame
        // record below 60 bytes.
        const size_t room = static_cast<size_t>(kMaxRecordLength) - sizeof(FRAME_THEME_STATE) - 1;
        if (title.size() > room) title.resize(room);
        // Filled with zeros, so the last byte ends the title. "Orders" gives 60 + 6 + 1 = 67
        // bytes.
        std::vector<uint8_t> data(sizeof(FRAME_THEME_STATE) + title.size() + 1, 0);
        std::memcpy(data.data(), &frame->Layout(), sizeof(FRAME_THEME_STATE));
        std::memcpy(data.data() + sizeof(FRAME_THEME_STATE), title.data(), title.size());
        AppendRecord(body, kFrameRecord, kFrameRecord, key, data.data(), data.size());
    }
    for (const int type : ThemedTypes()) {
        for (int slot = 0; slot < gApp.GetSlotCount(type); ++slot) {
            CMDIChildView* view = ThemedView(type, slot);
            if (view == nullptr) continue;
            std::vector<uint8_t> block;
            const size_t given = view->GetStateBlock(&block);
            // A market watch is stored by its own number because it may reopen in another slot;
            // ApplyRecords turns the number back into a slot.
            const int number = type == WT_MARKET_WATCH ? MarketWatchNumber(view) : slot;
            AppendRecord(body, type, number, FrameKeyOf(view), block.data(), std::min(given, block.size()));
        }
    }
    WriteClosedMarketWatchRecords(body);
    return body;
}

std::vector<uint8_t> CTheme::SerialiseThemeFile(const std::string& name, int number, int32_t checksum,
                                                const std::vector<uint8_t>& body) {
    const size_t nameLength = std::min<size_t>(name.size(), static_cast<size_t>(kMaxRecordLength));
    THEME_FILE_HEADER header{};
    // Must match the start value WriteThemeFile gives ComputeChecksum, or the file would fail its
    // own check.
    header.nStart = 0;
    header.lChecksum = checksum;
    header.nNumber = static_cast<int16_t>(number);
    header.nVersion = kThemeVersion;
    header.nNameLength = static_cast<int16_t>(nameLength);
    std::vector<uint8_t> out;
    out.reserve(sizeof header + nameLength + body.size());
    Append(out, header);
    out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(nameLength));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Checks without showing a message or touching a window. Either pointer may be null when the
// caller wants only the verdict.
bool CTheme::ParseThemeFile(const std::vector<uint8_t>& bytes, THEME_FILE* out, std::string* error) {
    std::string reason;
    THEME_FILE file;
    const ParseResult r = Parse(bytes, &file, &reason);
    if (r == ParseResult::kRefused) reason = "its version is not supported";
    if (r != ParseResult::kWhole) {
        if (error) *error = reason;
        return false;
    }
    if (out) *out = std::move(file);
    return true;
}

// ---- writing ----

int CTheme::WriteThemeFile(std::string name, std::string path, int number, int32_t& checksum, int mode, int32_t stored) {
    const std::string folder = FolderOf(path);
    // The user's folder may not exist before the first save, so it is made here; its parent must
    // already be there.
    if (folder.empty() || MakeFolder(folder) != 0) return 0;
    // The view arrangement this layout was saved with.
    CAppRegistry().WriteUserValue("PreviousView", std::to_string(gApp.m_nStandardView).c_str(), 1);
    const std::vector<uint8_t> body = BuildThemeBody();
    const int32_t computed = ComputeChecksum(body.data(), body.size(), 0);
    // The checksum that goes into the header. Modes 1 and 2 keep the computed one.
    int32_t written = computed;
    switch (mode) {
        case 0:
            checksum = computed;
            return computed == stored ? 1 : 0;
        case 1: checksum = computed; break;
        case 2:
            checksum = computed;
            // 0 here means "nothing changed", but a failed write gives 0 too. SaveCurrentLayout
            // acts only on 1, so the registered default stays as it is in both cases.
            if (computed == stored) return 0;
            break;
        // The caller's value goes into the header unchecked. Reading accepts the file only if that
        // value equals the body's sum.
        default: written = checksum; break;
    }
    return WriteWholeFile(path, SerialiseThemeFile(name, number, written, body)) ? 1 : 0;
}

// ---- reading ----

void CTheme::ApplyDefaults(const std::map<int32_t, CMDIChild*>& frames) {
    // Null data of size 0 is the request for defaults, for frames and views alike. Frames come
    // first, as in a theme file.
    for (const auto& [key, frame] : frames) {
        if (frame->GetSafeHwnd() != nullptr) frame->ApplyThemeLayout(nullptr, 0);
    }
    for (const int type : ThemedTypes()) {
        for (int slot = 0; slot < gApp.GetSlotCount(type); ++slot) {
            if (CMDIChildView* view = ThemedView(type, slot)) view->ApplyThemeState(nullptr, 0);
        }
    }
}

// Serves three uses: applying the whole theme, applying one record, and fetching one record's
// data. The result is 1 in each case, so a fetch is answered only by what lands in data.
int CTheme::ApplyRecords(const THEME_FILE& file, int apply, int type, int number, std::vector<uint8_t>* data) {
    std::map<int32_t, CMDIChild*> frames;
    CollectThemeFrames(frames);
    const bool whole = apply == 1 && type == -1 && number == -1;
    // Cleared only for a whole theme; a fetch or a single record leaves the list alone.
    if (whole) CUtility::ClearZOrderList();
    for (const THEME_RECORD& record : file.records) {
        if (record.nType == kFrameRecord && record.nNumber == kFrameRecord) {
            // Frames are matched by key, not by position. A record whose frame is not open is
            // passed over.
            auto it = frames.find(record.lFrameKey);
            if (whole && it != frames.end() && it->second->GetSafeHwnd() != nullptr) {
                it->second->ApplyThemeLayout(record.data.data(), record.data.size());
                BringLogonStatusToTop();
            }
            continue;
        }
        // For a market watch the number is looked up to get the slot it has now. A negative result
        // leaves the view null below, so the watch counts as not open.
        const int index = record.nType == WT_MARKET_WATCH ? CUtility::FindMarketWatchByNumber(std::abs(record.nNumber))
                                                          : record.nNumber;
        // The type is tested first so that WindowInstanceLimit is asked only about types in range.
        if (record.nType < 0 || record.nType >= kWindowTypeCount || index >= WindowInstanceLimit(record.nType)) continue;
        // The sign is ignored for the match: -3 and 3 name the same window.
        const bool requested = record.nType == type && std::abs(record.nNumber) == std::abs(number);
        CMDIChildView* view = index >= 0 ? ThemedView(record.nType, index) : nullptr;
        if (view != nullptr) {
            if (apply == 1 && (whole || requested)) {
                // When a whole theme holds two records for one window, both are applied in file
                // order and the later one is applied last.
                view->ApplyThemeState(record.data.empty() ? nullptr : record.data.data(), record.data.size());
                if (!whole) return 1;
            }
            continue;
        }
        // Reached only when the window is not open; a fetch for an open window leaves data empty.
        // The answer is key, length, then data, so 20 data bytes give 26.
        if (apply == 0 && requested && data != nullptr) {
            // Fits, because Parse took the size from a non-negative int16_t.
            const int16_t length = static_cast<int16_t>(record.data.size());
            data->clear();
            Append(*data, record.lFrameKey);
            Append(*data, length);
            data->insert(data->end(), record.data.begin(), record.data.end());
            return 1;
        }
    }
    return 1;
}

int CTheme::ReadThemeFile(std::string path, int apply, int type, int number, std::vector<uint8_t>* data, int makeCurrent) {
    // Cleared before anything can fail, so old contents are not mistaken for a fetched record.
    if (data) data->clear();
    std::vector<uint8_t> bytes;
    std::string reason;
    const ReadResult read = ReadWholeFile(path, &bytes, &reason);
    if (read == ReadResult::kMissing) {
        // No file: every window takes its default layout. A fetch only asks; it changes nothing.
        if (apply == 1) {
            std::map<int32_t, CMDIChild*> frames;
            CollectThemeFrames(frames);
            ApplyDefaults(frames);
        }
        // The current theme's name and checksum stay as they were here, even with makeCurrent set.
        return 1;
    }
    THEME_FILE file;
    // Parse is skipped after a failed read, which keeps the reason ReadWholeFile gave.
    const ParseResult parsed = read == ReadResult::kRead ? Parse(bytes, &file, &reason) : ParseResult::kDamaged;
    if (parsed == ParseResult::kRefused) {
        AfxMessageBox(kTextIncompatibleTheme, MB_OK);
        return 0;
    }
    if (parsed == ParseResult::kDamaged) {
        ReportDamaged(path, reason);
        return 0;
    }
    ApplyRecords(file, apply, type, number, data);
    // The checksum kept here is what SaveCurrentLayout later compares with to see whether the
    // layout changed.
    if (makeCurrent) {
        gApp.m_strTheme = file.name;
        gApp.m_nThemeChecksum = file.header.lChecksum;
    }
    return 1;
}

// ---- listing ----

int CTheme::ListThemes(int kind, std::vector<std::string>& names, std::vector<std::string>& paths, std::vector<int>& numbers) {
    std::string sought;
    // In kind 3, names carries the question and is not cleared. numbers is not cleared either and
    // gains its entry at the end, where FindThemeByName reads it.
    if (kind == 3) {
        if (names.empty()) return 0;
        sought = names.front();
        paths.clear();
    } else {
        names.clear();
        paths.clear();
        numbers.clear();
    }
    std::vector<std::string> folders;
    // The order sets priority: with the same name in both folders, kind 3 finds the one in the
    // theme folder.
    if (kind == 0 || kind == 2 || kind == 3) folders.push_back(GetThemeFolder());
    if (kind == 1 || kind == 2 || kind == 3) folders.push_back(GetUserThemeBaseName());
    int count = 0;
    for (const std::string& folder : folders) {
        for (const std::string& file : ThemeFilesIn(folder)) {
            const std::string path = folder + "\\" + file;
            int number = 0;
            std::string name;
            if (!ReadThemeTitle(path, &number, &name)) continue;
            if (kind == 3) {
                if (name != sought) continue;
                paths.push_back(path);
                numbers.push_back(number);
                return 1;
            }
            // Modified and temporary themes carry number 0 and stay out of the lists. Kind 3
            // returned above, so they can still be found by name.
            if (number == 0) continue;
            names.push_back(name);
            paths.push_back(path);
            numbers.push_back(number);
            ++count;
        }
    }
    return count;
}

// Opens theme files one after another until a stored name matches, so each call costs a scan of
// the folders.
int CTheme::FindThemeByName(std::string name, std::string& path, int& number) {
    std::vector<std::string> names{name};
    std::vector<std::string> paths;
    std::vector<int> numbers;
    if (ListThemes(3, names, paths, numbers) != 1 || paths.empty() || numbers.empty()) return 0;
    path = paths.front();
    number = numbers.back();
    return 1;
}

// ---- closing ----

void CTheme::CloseUnthemedWindows() {
    for (const int type : UnthemedTypes()) {
        for (int slot = 0; slot < gApp.GetSlotCount(type); ++slot) {
            CWnd* wnd = gApp.GetWindow(type, slot);
            if (wnd == nullptr) continue;
            // ThemedView is not used here, because a window that is not a child view has to close
            // as well.
            auto* view = dynamic_cast<CMDIChildView*>(wnd);
            CMDIChild* frame = view != nullptr ? view->GetFrame() : nullptr;
            if (frame != nullptr && frame->GetSafeHwnd() != nullptr) frame->DestroyWindow();
            else wnd->DestroyWindow();
            gApp.UnregisterWindow(type, wnd);
        }
    }
}

// ---- lifecycle ----

int CTheme::DeleteTemporaryThemes() {
    auto folder = Local(GetThemeFolder());
    // No folder, or one that cannot be opened, means nothing to delete and counts as success.
    if (!folder) return 1;
    std::error_code ec;
    fs::directory_iterator it(*folder, ec);
    if (ec) return 1;
    // The paths are gathered first, since it is unspecified whether a running directory iterator
    // notices files being removed.
    std::vector<fs::path> doomed;
    for (const fs::directory_entry& entry : it) {
        if (entry.is_directory(ec)) continue;
        const std::string name = entry.path().filename().string();
        if (HasThemeExtension(name) && name.find(kTemporaryThemeSuffix) != std::string::npos) doomed.push_back(entry.path());
    }
    for (const fs::path& file : doomed) {
        // Stops at the first failure, so later files stay in place.
        if (::unlink(file.c_str()) != 0) {
            char text[96];
            std::snprintf(text, sizeof text, "System couldnot delete the temporary file! Error Code : %d", errno);
            AfxMessageBox(text, MB_OK);
            return 0;
        }
    }
    return 1;
}

void CTheme::ApplyStartupTheme() {
    const int market = CurrentMarket();
    CAppRegistry registry;
    std::string path;
    int number = 0;
    const std::string chosen = registry.ReadDefaultTheme(market);
    // A chosen theme that cannot be applied (damaged, or of a later version) gives way to the standard one.
    if (!chosen.empty() && FindThemeByName(chosen, path, number) && ReadThemeFile(path, 1, -1, -1, nullptr, 1) == 1)
        return;
    if (FindThemeByName(kStandardThemeName, path, number)) {
        ReadThemeFile(path, 1, -1, -1, nullptr, 1);
    } else {
        // The empty path sets the defaults first, so the standard file written next records the
        // default layout and not whatever the windows showed before.
        ReadThemeFile(std::string(), 1, -1, -1, nullptr, 0);
        int32_t checksum = 0;
        WriteThemeFile(kStandardThemeName, GetThemeFolder() + "\\" + kStandardThemeName + ".thm", kStandardThemeNumber,
                       checksum, 1, 0);
        // WriteThemeFile leaves the session's fields alone, so the new theme is made current by
        // hand.
        gApp.m_strTheme = kStandardThemeName;
        gApp.m_nThemeChecksum = checksum;
    }
    // Replaces the recorded choice, so a theme that failed is not tried again at the next start.
    registry.WriteDefaultTheme(kStandardThemeName, market);
}

int CTheme::ApplyThemeToNewMarketWatch(int type, int number) {
    std::string path;
    int themeNumber = 0;
    if (!FindThemeByName(gApp.m_strTheme, path, themeNumber)) return 0;
    if (number == 0) {
        CWnd* newest = nullptr;
        // Searches downwards, so the highest slot in use gives the newest watch.
        for (int slot = gApp.GetSlotCount(WT_MARKET_WATCH) - 1; slot >= 0 && newest == nullptr; --slot)
            newest = gApp.GetWindow(WT_MARKET_WATCH, slot);
        number = newest != nullptr ? MarketWatchNumber(newest) : 0;
    }
    // Applies one record without changing the current theme. If the theme has no record for this
    // watch, the watch keeps its state and the result is still 1.
    if (number != 0) ReadThemeFile(path, 1, type, number, nullptr, 0);
    return 1;
}

// Choices 1 and 6 save a changed layout, and 1 also writes a temporary copy. Choices 2 and 4 put
// the theme into the market's user folder. Other choices reach only the clean-up at the end.
void CTheme::SaveCurrentLayout(int choice, int market) {
    const int m = market == 1 ? 1 : 0;
    CAppRegistry registry;
    // Copied because choice 1 changes gApp.m_strTheme below; the clean-up at the end reads the
    // changed name.
    const std::string current = gApp.m_strTheme;
    std::string path;
    int number = 0;
    if (choice == 1 || choice == 6) {
        if (FindThemeByName(current, path, number)) {
            std::string target = path;
            std::string name = current;
            // A numbered theme is not overwritten: "Orders" goes to the user's modified file as
            // "Orders (Modified)". A theme with number 0 is already a modified one and is
            // rewritten where it lies.
            if (number != 0) {
                target = GetUserThemeBaseName() + "\\" + GetModifiedThemeFileName(m, 0);
                name = current + kModifiedSuffix;
            }
            int32_t checksum = 0;
            // Mode 2 skips an unchanged layout, and the registered default theme then stays as it
            // was.
            if (WriteThemeFile(name, target, 0, checksum, 2, gApp.m_nThemeChecksum) == 1) registry.WriteDefaultTheme(name, m);
        }
    }
    if (choice == 1) {
        const std::string name = ModifiedName(current);
        int32_t checksum = 0;
        WriteThemeFile(name, GetThemeFolder() + "\\" + GetModifiedThemeFileName(m, 1), 0, checksum, 1, 0);
        // The session goes on under the modified name. As the theme folder is searched first, the
        // temporary file is found before a modified theme of that name in the user's folder.
        gApp.m_strTheme = name;
    }
    if ((choice == 2 || choice == 4) && FindThemeByName(current, path, number)) {
        const std::string folder = GetMarketUserThemeFolder(m);
        if (MakeFolder(folder) == 0) {
            const std::string target = folder + "\\" + GetModifiedThemeFileName(m, 0);
            // A numbered theme is written afresh from the open windows, changed or not. One with
            // number 0 is copied as a file, without looking at the windows.
            if (number != 0) {
                const std::string name = current + kModifiedSuffix;
                int32_t checksum = 0;
                if (WriteThemeFile(name, target, 0, checksum, 1, 0) == 1) registry.WriteDefaultTheme(name, m);
            } else {
                auto from = Local(path);
                auto to = Local(target);
                std::error_code ec;
                // The current modified theme may already be the target: nothing to copy then.
                const bool same = from && to && fs::exists(*to, ec) && fs::equivalent(*from, *to, ec);
                if (same || (from && to && CUtility::CopyFileDurably(from->string(), to->string()))) {
                    registry.WriteDefaultTheme(current, m);
                } else {
                    AfxMessageBox(kTextThemeCopyFailed, MB_OK);
                }
            }
        }
    }
    // The temporary file goes only when a single market is still active. The test on the path
    // makes sure that a lasting theme file is not deleted here.
    if (gApp.CountActiveMarkets() == 1 && FindThemeByName(gApp.m_strTheme, path, number) &&
        path.find(kTemporaryThemeSuffix) != std::string::npos) {
        auto local = Local(path);
        if (!local || ::unlink(local->c_str()) != 0) AfxMessageBox(kTextTempDeleteFailed, MB_OK);
    }
}

void CTheme::Install() {
    // Read, changed in one member and set back, so the shell's other members keep their values.
    CUtility::LogoffShell shell = CUtility::GetLogoffShell();
    shell.saveCurrentLayout = [](int mode, int market) {
        // The values are captured by copy, so the saving does not depend on this call's
        // parameters. The session is tested inside, at the moment the save runs.
        auto save = [mode, market] {
            if (!SessionExists()) return;
            CTheme theme;
            theme.SaveCurrentLayout(mode, market);
        };
        // The windows live on the GUI thread; a log-off the channel thread runs saves there.
        if (platform::IsGuiThread()) save();
        else platform::RunModalOnGuiThread(save);
    };
    CUtility::SetLogoffShell(shell);
}

std::string ModifiedName(const std::string& name) {
    // The mark is looked for anywhere in the name, so repeated saves do not pile it up: "Orders"
    // becomes "Orders (Modified)" and then stays so.
    return name.find("(Modified)") == std::string::npos ? name + kModifiedSuffix : name;
}
