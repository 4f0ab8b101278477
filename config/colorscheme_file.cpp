// Scheme files: loading into the windows, the session copies and the market-watch table, the
// fallbacks of a missing file, and saving.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "config/colorscheme.h"
#include "core/applog.h"
#include "core/utility.h"
#include "core/wire.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/sysmetrics.h"
#include "session/appregistry.h"
#include "session/appsession.h"

namespace fs = std::filesystem;

namespace {

// Far above any scheme the terminal writes (about 2 KB); a larger file is not a scheme.
constexpr size_t kMaxSchemeFileBytes = 64 * 1024;

// Kinds in the order the writer puts them after the market watches.
// Set at the first failure of a run to create a scheme file: only that one creates the folder.
bool g_folderCreated = false;

// BuildSchemeBytes uses what FindSchemeKind returns for each of these without a null test, so a
// kind may be added here only together with its entry in the kind table.
constexpr int kWriteOrder[] = {4, 5, 1, 12, 11, 2, 3, 6, 10, 9, 8, 13, 20, 21, 22, 30, 28, 40, 33, 41, 37, 39, 31, 47,
                               68, 73, 74, 77};

// A record refers to its block by offset into the file's bytes and holds no copy, so it means
// something only next to the same data vector it was split from.
struct RECORD {
    int32_t kind;
    int32_t number;
    size_t offset;  // of the block
    size_t bytes;
};

// Splits the file into whole records of known kinds; false with the reason when it is not one.
bool SplitRecords(const std::vector<uint8_t>& data, std::vector<RECORD>& records, std::string& why) {
    size_t at = 0;
    while (at < data.size()) {
        const size_t index = records.size() + 1;
        // Since at is below data.size() here, the subtraction cannot wrap; the same form is used
        // for the block further down.
        if (data.size() - at < sizeof(SCHEME_RECORD_HEADER)) {
            why = "record " + std::to_string(index) + " is cut short in its header";
            return false;
        }
        // Both header words are little-endian and signed, so a negative window number survives the
        // reading; ApplyRecords relies on that for market watches.
        const auto kind = static_cast<int32_t>(ReadLE32(&data[at]));
        const auto number = static_cast<int32_t>(ReadLE32(&data[at + 4]));
        const SCHEME_KIND* info = FindSchemeKind(kind);
        // The file stores no block lengths. Without a known kind the start of the next record
        // cannot be found, so the whole file is refused rather than the one record skipped.
        if (info == nullptr) {
            why = "record " + std::to_string(index) + " names the unknown window kind " + std::to_string(kind);
            return false;
        }
        at += sizeof(SCHEME_RECORD_HEADER);
        // The length follows from the kind alone: a kind with 10 slots has a block of 40 bytes,
        // and the next header begins right after it.
        const size_t bytes = static_cast<size_t>(info->nSlots) * sizeof(COLORREF);
        if (data.size() - at < bytes) {
            why = "record " + std::to_string(index) + " (window kind " + std::to_string(kind) + ") is cut short";
            return false;
        }
        records.push_back(RECORD{kind, number, at, bytes});
        at += bytes;
    }
    // An empty file also ends here, as a success with no records; LoadSchemeFile tests for that
    // case itself.
    return true;
}

// The target must have room for bytes / 4 colours. Reading word by word keeps the result
// independent of the machine's byte order.
void ReadBlock(COLORREF* to, const uint8_t* from, size_t bytes) {
    for (size_t s = 0; s < bytes / sizeof(COLORREF); ++s) to[s] = ReadLE32(from + s * sizeof(COLORREF));
}

// Writes the layout that SplitRecords reads: two header words, then the colours. A block of 10
// colours adds 8 + 40 = 48 bytes.
void AppendRecord(std::vector<uint8_t>& out, int32_t kind, int32_t number, const COLORREF* block, size_t bytes) {
    uint8_t word[4];
    WriteLE32(word, static_cast<uint32_t>(kind));
    out.insert(out.end(), word, word + 4);
    WriteLE32(word, static_cast<uint32_t>(number));
    out.insert(out.end(), word, word + 4);
    for (size_t s = 0; s < bytes / sizeof(COLORREF); ++s) {
        WriteLE32(word, block[s]);
        out.insert(out.end(), word, word + 4);
    }
}

// A slot number below GetSlotCount may still have no window, so loading and saving ask here before
// they treat the slot as open.
bool IsLive(int kind, int slot) { return gApp.GetWindowHandle(kind, slot) != nullptr; }

void Notify(int kind, int slot) { gApp.PostToWindow(kind, slot, WM_COLOURS_CHANGED, 0, 0); }

std::string ColourFolder() { return CUtility::GetPath(static_cast<int16_t>(gApp.m_nDefaultMarket), 1); }

// Writes the file whole or not at all: written aside, flushed and renamed over, so a failed
// write (or a kill) leaves the previous file as it was.
bool WriteWhole(const fs::path& target, const std::vector<uint8_t>& bytes) {
    // Mode 0644 lets the owner write the file and everybody else read it.
    return platform::ReplaceFileWhole(target, std::string(bytes.begin(), bytes.end()), 0644);
}

}  // namespace

// Makes the next failed save create the folder again, as the first one of a run does.
void CColorScheme::ResetFolderCreatedForTests() { g_folderCreated = false; }

std::string CColorScheme::SchemeFilePath(const std::string& name) {
    // An empty path is the sign for a name that cannot be used; the callers test for it before
    // they map the path to a local one.
    if (!IsSafeSchemeName(name)) return "";
    return ColourFolder() + "\\" + name + ".zcf";
}

std::vector<std::string> CColorScheme::ListSchemeNames(size_t most) {
    std::vector<std::string> names;
    const std::optional<fs::path> folder = platform::MapPath(ColourFolder());
    std::error_code ec;
    // A folder that cannot be mapped or does not exist gives an empty list, not an error.
    if (!folder || !fs::is_directory(*folder, ec)) return names;
    // The error_code forms keep a folder that becomes unreadable from throwing; the walk then ends
    // with the names found so far.
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        // The length test comes first because the comparison starts four characters before the
        // end. Case is ignored, so "Blue.ZCF" is listed as well.
        if (file.size() < 4 || ::strcasecmp(file.c_str() + file.size() - 4, ".zcf") != 0) continue;
        if (it->is_directory(ec)) continue;
        names.push_back(file);
    }
    // Directory order is arbitrary, so sorting must come before the cut for the same names to be
    // kept each time.
    std::sort(names.begin(), names.end());
    if (names.size() > most) names.resize(most);
    for (std::string& name : names) name.resize(name.size() - 4);
    // A file called just ".zcf" has become an empty name by now and is dropped.
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    return names;
}

// ---- loading ----

int32_t CColorScheme::LoadSchemeFile(int32_t kind, int32_t number) {
    // The counts belong to one load only. CopyFirstSlotForward later uses them as slot numbers, so
    // a leftover count would make it copy from the wrong window.
    std::fill(std::begin(m_nLoaded), std::end(m_nLoaded), 0);
    m_strLoadError.clear();
    // Without a name given explicitly, the application's current scheme is read anew on every
    // call; that is why the fallbacks change gApp.m_strColorScheme before they load again.
    if (!m_bNameGiven) m_strScheme = gApp.m_strColorScheme;
    m_strFolder = ColourFolder();
    const std::string path = SchemeFilePath(m_strScheme);
    if (path.empty()) AppendApplicationLog("Colour scheme name \"" + m_strScheme + "\" is not a file name; not loaded");
    const std::optional<fs::path> local = path.empty() ? std::nullopt : platform::MapPath(path);
    std::ifstream in;
    std::error_code ec;
    // Only a regular file is opened; a folder with the scheme's name is handled like a missing
    // file.
    if (local && fs::is_regular_file(*local, ec)) in.open(*local, std::ios::binary);
    if (!in.is_open()) {
        // This may call LoadSchemeFile again with another name. The nested call does the whole
        // work, so nothing is left to do after it.
        LoadStandardOrBuiltIn(kind, number);
        return 1;
    }
    std::vector<uint8_t> data;
    char chunk[4096];
    // The last, short chunk sets the stream's fail bit, so gcount decides and not the stream
    // state. The size test lets at most one chunk past the limit in: a file of exactly 65536 bytes
    // passes, one of 65537 is read and then refused.
    while (data.size() <= kMaxSchemeFileBytes && in.read(chunk, sizeof chunk).gcount() > 0)
        data.insert(data.end(), chunk, chunk + in.gcount());
    // Reaching the end sets only the eof and fail bits; bad means a real read error, after which
    // the bytes held may be incomplete.
    const bool readFailed = in.bad();
    in.close();
    std::vector<RECORD> records;
    std::string why;
    if (readFailed) why = "it could not be read";
    else if (data.size() > kMaxSchemeFileBytes) why = "it is too large to be a colour scheme";
    else SplitRecords(data, records, why);
    if (!why.empty()) {
        // A damaged or foreign file changes nothing: no colour of it reaches a window.
        m_strLoadError = "Colour scheme file " + path + " not loaded: " + why;
        AppendApplicationLog(m_strLoadError);
        // The flag outlives this call: the next load that finds no file goes straight to the
        // user's own scheme, and BuildSchemeBytes writes extra market-watch records while it is
        // set.
        m_bLoadFailed = 1;
        return 1;
    }
    // A file without records is well formed but brings no colours. It counts as a failed load,
    // though without an error text.
    if (records.empty()) {
        m_bLoadFailed = 1;
        return 1;
    }
    if (ApplyRecords(data, kind, number)) return 1;
    // A load for a market watch that is not open fills the table only: the open watches keep
    // their own colours.
    if (kind == WT_MARKET_WATCH && FindMarketWatch(number) < 0) return 1;
    // Reached when no single record ended the load, so the counts tell for each kind how many
    // windows the file has served.
    CopyFirstSlotForward();
    return 1;
}

// Applies the records; true when a single-kind load took its record and stops there.
bool CColorScheme::ApplyRecords(const std::vector<uint8_t>& data, int32_t kind, int32_t number) {
    std::vector<RECORD> records;
    std::string why;
    // The result is not looked at because LoadSchemeFile has already split the same bytes without
    // an error.
    SplitRecords(data, records, why);
    for (const RECORD& r : records) {
        const uint8_t* block = &data[r.offset];
        const SCHEME_KIND* info = FindSchemeKind(r.kind);
        bool counted = false;
        if (r.kind == 0) {
            // A negative kind asks for the whole scheme. The frame has one block, so a record of
            // kind 0 with any other number is passed over.
            if (r.number == 0 && (kind < 0 || kind == 0)) {
                if (COLORREF* frame = ColourWindowBlock(0, 0, nullptr)) {
                    ReadBlock(frame, block, r.bytes);
                    ++m_nLoaded[0];
                    counted = true;
                    Notify(0, 0);
                }
            }
        } else if (r.kind == WT_MARKET_WATCH) {
            // The sign of a market-watch number does not matter: -3 and 3 mean the same watch.
            // Widening to 64 bits first keeps the absolute value of the smallest int32_t
            // representable.
            const int64_t a = std::llabs(static_cast<int64_t>(r.number));
            if (kind < 0) {
                // Numbers above 5 are not looked up at all, so a record for watch 7 is skipped in
                // a full load.
                const int i = a <= 5 ? FindMarketWatch(static_cast<int32_t>(a)) : -1;
                if (COLORREF* to = i >= 0 ? ColourWindowBlock(WT_MARKET_WATCH, i, nullptr) : nullptr) {
                    ReadBlock(to, block, r.bytes);
                    ++m_nLoaded[WT_MARKET_WATCH];
                    counted = true;
                    Notify(WT_MARKET_WATCH, i);
                }
            } else if (kind == WT_MARKET_WATCH && number > 0 && number == a) {
                const int i = FindMarketWatch(number);
                if (i < 0) {
                    // The watch asked for is not open, so its colours wait in a new table entry.
                    // Returning true also keeps CopyFirstSlotForward from touching the open
                    // watches.
                    COLOR_MKTWATCH entry{};
                    ReadBlock(entry.c, block, r.bytes);
                    m_Tables.arrMarketWatch.push_back(entry);
                    return true;
                }
                if (COLORREF* to = ColourWindowBlock(WT_MARKET_WATCH, i, nullptr)) {
                    ReadBlock(to, block, r.bytes);
                    ++m_nLoaded[WT_MARKET_WATCH];
                    Notify(WT_MARKET_WATCH, i);
                    return true;
                }
            }
        } else if (r.number >= 0 && r.number < gApp.GetSlotCount(r.kind)) {
            size_t bytes = 0;
            if (info->holder == ColourHolder::kSessionOnly) {
                COLORREF* to = gApp.m_ColourArrays.FirstBlock(r.kind, &bytes);
                if (IsLive(r.kind, r.number)) Notify(r.kind, r.number);
                else if (to != nullptr && bytes == r.bytes) ReadBlock(to, block, r.bytes);
            } else if (IsLive(r.kind, r.number)) {
                // A block is filled before its window is notified, so the window finds the new
                // colours when it handles the message.
                COLORREF* to = ColourWindowBlock(r.kind, r.number, nullptr);
                if (to != nullptr && (kind < 0 || kind == r.kind)) {
                    ReadBlock(to, block, r.bytes);
                    ++m_nLoaded[r.kind];
                    counted = true;
                    Notify(r.kind, r.number);
                }
            } else if (info->holder == ColourHolder::kWindowOrSession) {
                // With no window open, the session's copy takes the colours. The size must match,
                // since ReadBlock writes r.bytes without knowing the room at the target. This is
                // not counted, so a single-kind load goes on looking for a record of an open
                // window.
                if (COLORREF* to = gApp.m_ColourArrays.FirstBlock(r.kind, &bytes); to != nullptr && bytes == r.bytes)
                    ReadBlock(to, block, r.bytes);
            }
        }
        // A load of one kind ends with the first record that reached an open window, and the
        // caller then skips the copying forward.
        if (kind >= 0 && counted) return true;
    }
    return false;
}

// When the file held fewer records of a kind than it has open windows, the later windows take the
// colours of the first window the file did not reach.
void CColorScheme::CopyFirstSlotForward() {
    // The second bound protects m_nLoaded, should the highest open kind ever lie beyond the array.
    for (int k = 0; k <= m_Windows.m_nHighestKind && k < kWindowTypeCount; ++k) {
        if (!((k >= 1 && k <= 11) || k == 13 || k == 68 || k == 73 || k == 74)) continue;
        const int slotCount = gApp.GetSlotCount(k);
        // The count doubles as the number of the first slot without a record. With 5 slots and 2
        // records loaded, slot 2 is the source and slots 3 and 4 take its colours; with none
        // loaded the source is slot 0.
        const int c = m_nLoaded[k];
        if (c >= slotCount) continue;
        size_t bytes = 0;
        const COLORREF* from = ColourWindowBlock(k, c, &bytes);
        if (from == nullptr) continue;
        for (int j = c + 1; j < slotCount; ++j) {
            if (COLORREF* to = ColourWindowBlock(k, j, nullptr)) {
                // The length is that of the source block; windows of one kind are taken to have
                // blocks of equal size.
                std::memcpy(to, from, bytes);
                Notify(k, j);
            }
        }
    }
}

void CColorScheme::LoadStandardOrBuiltIn(int32_t kind, int32_t number) {
    // The flag chooses the stage: the first failure tries the standard scheme, a later one the
    // user's own.
    if (!m_bLoadFailed) {
        // Set before the nested load, so that a missing standard file leads to the second stage
        // instead of back into this branch without end.
        m_bLoadFailed = 1;
        // A scheme asked for by name is not replaced by another one; the colours stay as they are.
        if (m_bNameGiven) return;
        m_strScheme = kStandardColourScheme;
        gApp.m_strColorScheme = kStandardColourScheme;
        if (kind < 0) {
            LoadSchemeFile(-1, -1);
            return;
        }
        if (kind == WT_LOGON) {
            if (COLORREF* logon = ColourWindowBlock(WT_LOGON, 0, nullptr)) {
                // COLORREF keeps red in the lowest byte, so 0x008FA4A5 is red 165, green 164, blue
                // 143.
                logon[0] = 0x008FA4A5;
                logon[1] = 0x00FFFFFF;
                ColourWindow(WT_LOGON, 0)->SendMessage(WM_COLOURS_CHANGED, 0, 0);
            }
        } else if (kind == WT_MARKET_WATCH) {
            const int i = FindMarketWatch(number);
            if (COLORREF* watch = i >= 0 ? ColourWindowBlock(WT_MARKET_WATCH, i, nullptr) : nullptr) {
                static constexpr COLORREF kFirst[] = {0x00000000, 0x00FFFFFF, 0x00FF0000, 0x000000FF,
                                                      0x00FFFFFF, 0x00FFFFFF, 0x00F000F0};
                // Fills slots 0 to 6; slots 7 and 8 follow the system's highlight colours and slot
                // 9 is green, so the block must have at least ten slots.
                std::copy(std::begin(kFirst), std::end(kFirst), watch);
                watch[7] = GetSysColor(COLOR_HIGHLIGHT);
                watch[8] = GetSysColor(COLOR_HIGHLIGHTTEXT);
                watch[9] = 0x0000FF00;
                ColourWindow(WT_MARKET_WATCH, i)->SendMessage(WM_COLOURS_CHANGED, 0, 0);
            }
        }
        return;
    }
    // Neither the named nor the standard scheme: the user's own scheme. One that exists is loaded
    // as it is and never replaced; only an absent one is made from the built-in colours.
    const std::string own = gApp.m_Utility.GetColorSchemeKey();
    const std::string ownPath = SchemeFilePath(own);
    const std::optional<fs::path> ownFile = ownPath.empty() ? std::nullopt : platform::MapPath(ownPath);
    std::error_code ec;
    // Existence is enough here, even if the file cannot be opened; otherwise the saving below
    // could overwrite a file of the user's.
    if (ownFile && fs::exists(*ownFile, ec)) {
        gApp.m_strColorScheme = own;
        CAppRegistry().WriteColorScheme(gApp.m_nMarket.load());
        // Once only: the user's file that cannot be opened either leaves the colours as they are.
        if (m_strScheme != own) {
            // Either way of choosing the name now gives the user's scheme. If that load fails to
            // open the file too, it comes back here with the names equal and stops.
            m_strScheme = own;
            LoadSchemeFile(kind, number);
        }
        return;
    }
    ApplyDefaultColours();
    SetDefaultSessionColours();
    // SaveSchemeFile takes its name from gApp and its colours from the tables, so the name is set
    // and the open windows are collected and captured before it runs.
    gApp.m_strColorScheme = own;
    CollectOpenWindows();
    CaptureWindowColours();
    SaveSchemeFile();
    // Cleared only after saving, because BuildSchemeBytes checks the flag to decide whether the
    // free market-watch numbers get records.
    m_bLoadFailed = 0;
    {
        CAppRegistry settings;
        settings.WriteColorScheme(gApp.m_nMarket.load());
    }
    // The windows whose blocks took the built-in colours repaint with them.
    for (int k = 1; k <= m_Windows.m_nHighestKind; ++k) {
        if (k == WT_INDEX_WINDOW) continue;  // already told while the defaults were written
        for (int w = 0; w < gApp.GetSlotCount(k); ++w)
            if (ColourWindowBlock(k, w, nullptr) != nullptr) Notify(k, w);
    }
}

// ---- saving ----

void CColorScheme::AppendMarketWatchBlocks(std::vector<uint8_t>& out) {
    std::vector<int> free;
    CUtility::GetFreeMarketWatchNumbers(free);
    // The highest kind is tested first, as m_arrKinds may have no element for market watches.
    const int visible = m_Windows.m_nHighestKind >= WT_MARKET_WATCH
                            ? m_Windows.m_arrKinds[static_cast<size_t>(WT_MARKET_WATCH)].nVisible
                            : 0;
    if (visible == 0) {
        SetDefaultMarketWatchColours();
        return;
    }
    if (m_Tables.arrMarketWatch.empty()) return;
    // Every free number gets the colours of the first table entry: with 3 and 4 free, two records
    // follow that differ only in their number.
    for (int n : free) AppendRecord(out, WT_MARKET_WATCH, n, m_Tables.arrMarketWatch[0].c, sizeof(COLOR_MKTWATCH));
}

std::vector<uint8_t> CColorScheme::BuildSchemeBytes() {
    std::vector<uint8_t> out;
    // These records come before those of the table. As a full load applies records in file order,
    // a later record for the same watch wins.
    if (m_bLoadFailed) AppendMarketWatchBlocks(out);
    std::vector<int> free;
    CUtility::GetFreeMarketWatchNumbers(free);
    const int visible = m_Windows.m_nHighestKind >= WT_MARKET_WATCH
                            ? m_Windows.m_arrKinds[static_cast<size_t>(WT_MARKET_WATCH)].nVisible
                            : 0;
    // Table entry i belongs to slot i. An open watch tells its own number; entries past the
    // visible ones use up the free numbers in turn. With 2 visible and 3 and 5 free, entry 2 goes
    // under 3, entry 3 under 5, and entry 4 is left out.
    for (size_t i = 0; i < m_Tables.arrMarketWatch.size(); ++i) {
        const int slot = static_cast<int>(i);
        int watchNumber = 0;
        if (IsLive(WT_MARKET_WATCH, slot)) {
            if (auto* watch = dynamic_cast<IColourBlockWindow*>(ColourWindow(WT_MARKET_WATCH, slot)))
                watchNumber = watch->GetMarketWatchNumber();
        } else if (const int f = slot - visible; f >= 0 && f < static_cast<int>(free.size())) {
            watchNumber = free[static_cast<size_t>(f)];
        }
        // An entry with no number to go under would be read back as nobody's: it is left out.
        if (watchNumber == 0) continue;
        AppendRecord(out, WT_MARKET_WATCH, watchNumber, m_Tables.arrMarketWatch[i].c, sizeof(COLOR_MKTWATCH));
    }
    for (int kind : kWriteOrder) {
        const SCHEME_KIND* info = FindSchemeKind(kind);
        // The same product as in SplitRecords; the two must agree, or every record after this one
        // would be read from the wrong place.
        const size_t bytes = static_cast<size_t>(info->nSlots) * sizeof(COLORREF);
        for (int i = 0; i < gApp.GetSlotCount(kind); ++i) {
            const bool sessionHeld =
                info->holder == ColourHolder::kWindowOrSession || info->holder == ColourHolder::kSessionOnly;
            const COLORREF* block = nullptr;
            size_t sessionBytes = 0;
            // An open window's colours come from the table. Without one, a kind the session also
            // holds is still written, once, as number 0, so its colours are not lost while its
            // windows are closed.
            if (IsLive(kind, i) && info->holder != ColourHolder::kSessionOnly) block = m_Tables.Block(kind, i, nullptr);
            else if (sessionHeld && i == 0) block = gApp.m_ColourArrays.FirstBlock(kind, &sessionBytes);
            if (block != nullptr) AppendRecord(out, kind, i, block, bytes);
        }
    }
    return out;
}

int32_t CColorScheme::SaveSchemeFile() {
    m_strFolder = ColourFolder();
    m_strScheme = gApp.m_strColorScheme;
    const std::string path = SchemeFilePath(m_strScheme);
    const std::optional<fs::path> local = path.empty() ? std::nullopt : platform::MapPath(path);
    std::error_code ec;
    // The target must be a file of the colour folder (or not exist yet), never a folder or a link.
    const bool usable = local && !fs::is_directory(*local, ec) && !fs::is_symlink(*local, ec) &&
                        fs::is_directory(local->parent_path(), ec);
    if (usable) {
        const std::vector<uint8_t> bytes = BuildSchemeBytes();
        if (WriteWhole(*local, bytes)) {
            // Only a completed write clears the edited mark; after a failure the changes still
            // count as unsaved.
            m_bEdited = 0;
            return 1;
        }
    }
    if (!g_folderCreated && !path.empty()) {
        // Set before the retry, so the recursion goes one level deep at most, whether or not the
        // folder could be made.
        g_folderCreated = true;
        m_strFolder = ColourFolder();
        // Creates only the last folder of the path, open to its owner alone. The result is not
        // tested because the retry checks the folder itself.
        if (const std::optional<fs::path> folder = platform::MapPath(m_strFolder)) ::mkdir(folder->c_str(), 0700);
        return SaveSchemeFile();
    }
    if (path.empty()) AppendApplicationLog("Colour scheme name \"" + m_strScheme + "\" is not a file name; not saved");
    AfxMessageBox(" FileOpen for writing not successful!!", MB_OK);
    return 0;
}
