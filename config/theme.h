// CTheme: theme files (".thm"), the saved arrangement of the MDI child windows. A file holds a
// 12-byte header and the theme's name, then a body of records: one per child frame (its 60-byte
// layout block and title) and one per window of the themed types (whatever the window keeps of
// its view). The header's checksum is the byte sum of the body. CTheme keeps no state of its own
// beyond the list of window types: it is made on the stack wherever a theme is written, read,
// listed or found. The theme in force is the session's m_strTheme and m_nThemeChecksum.
//
// A file is checked whole before any window is touched: a file that is cut short, whose checksum
// does not match, or whose records run past its end is refused with a message and changes nothing.
// Theme names never become paths except as a user theme's file name, and those are checked.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "winbase/layoutblock.h"

class CMDIChild;

// The child frame's state block, stored whole in frame records.
using FRAME_THEME_STATE = LAYOUT_BLOCK;
static_assert(sizeof(FRAME_THEME_STATE) == 60);
static_assert(offsetof(FRAME_THEME_STATE, nMinTrackWidth) == 16);
static_assert(offsetof(FRAME_THEME_STATE, nMinTrackHeight) == 20);
static_assert(offsetof(FRAME_THEME_STATE, nMaxTrackWidth) == 24);
static_assert(offsetof(FRAME_THEME_STATE, nMaxTrackHeight) == 28);
static_assert(offsetof(FRAME_THEME_STATE, cZOrderLevel) == 45);
static_assert(offsetof(FRAME_THEME_STATE, cTabState) == 47);
static_assert(offsetof(FRAME_THEME_STATE, cCaptionState) == 51);
static_assert(offsetof(FRAME_THEME_STATE, cSelectedTab) == 57);

// The farthest a frame's stored coordinate may lie; a file with one beyond it is refused as
// damaged (no screen is that large, and the scaling must stay within LONG).
inline constexpr LONG kMaxThemeCoordinate = 100000;

// The files are little-endian; the structs are written and read as they lie in memory.
static_assert(std::endian::native == std::endian::little);

#pragma pack(push, 1)
struct THEME_FILE_HEADER {
    int16_t nStart;       // start value of the checksum; written as 0
    int32_t lChecksum;    // nStart + unsigned byte sum of the body, modulo 2^32
    int16_t nNumber;      // 1..1000 built-in, 1001 user, 0 modified and temporary
    int16_t nVersion;     // written as 1
    int16_t nNameLength;  // the name follows, without terminator
};
struct THEME_RECORD_HEADER {
    int16_t nType;      // -1: a frame record
    int16_t nNumber;    // -1 in a frame record; market-watch number for type 7; else the slot
    int32_t lFrameKey;  // of the frame, or of the window's frame
    int16_t nLength;    // data that follows
};
#pragma pack(pop)
static_assert(sizeof(THEME_FILE_HEADER) == 12);
static_assert(offsetof(THEME_FILE_HEADER, lChecksum) == 2);
static_assert(offsetof(THEME_FILE_HEADER, nNumber) == 6);
static_assert(offsetof(THEME_FILE_HEADER, nVersion) == 8);
static_assert(offsetof(THEME_FILE_HEADER, nNameLength) == 10);
static_assert(sizeof(THEME_RECORD_HEADER) == 10);
static_assert(offsetof(THEME_RECORD_HEADER, lFrameKey) == 4);
static_assert(offsetof(THEME_RECORD_HEADER, nLength) == 8);

inline constexpr const char* kStandardThemeName = "ZortCO Standard";
inline constexpr int kStandardThemeNumber = 1;
inline constexpr int kUserThemeNumber = 1001;
inline constexpr int kThemeVersion = 1;
// Versions from this one up are refused.
inline constexpr int kFirstRefusedThemeVersion = 2001;
inline constexpr const char* kModifiedSuffix = " (Modified)";
// The theme's name as modified: kModifiedSuffix appended unless the name carries it already.
std::string ModifiedName(const std::string& name);
inline constexpr const char* kTemporaryThemeSuffix = "-Temporary.thm";
inline constexpr const char* kTextIncompatibleTheme = "Incompatible Theme Version!Update the Theme file. ";
inline constexpr const char* kTextTempDeleteFailed = "System couldnot delete the temporary file!";
inline constexpr const char* kTextThemeCopyFailed = "System Couldnot save the the current Theme!";
// Larger files are not themes this terminal wrote.
inline constexpr size_t kMaxThemeFileSize = 16u << 20;

// One record of a theme body as read from a file.
struct THEME_RECORD {
    int16_t nType = 0;
    int16_t nNumber = 0;
    int32_t lFrameKey = 0;
    std::vector<uint8_t> data;
};

// A theme file taken apart.
struct THEME_FILE {
    THEME_FILE_HEADER header{};
    std::string name;
    std::vector<THEME_RECORD> records;
};

class CTheme {
public:
    CTheme();
    ~CTheme();
    CTheme(const CTheme&) = delete;
    CTheme& operator=(const CTheme&) = delete;

    // The 17 themed window types in the order they are written and read, then the 11 that close
    // before a theme is applied from the appearance page.
    static const std::vector<int>& ThemedTypes();
    static const std::vector<int>& UnthemedTypes();

    // ---- files ----
    // Builds the body from the open windows; mode 0 compares only (1 when the body's checksum
    // equals stored), 1 writes, 2 writes only when the checksum differs from stored (0 when
    // equal), any other mode writes with the checksum passed in. The computed checksum comes back
    // through checksum. 1 written, 0 failure (or, mode 0 and 2, equal / different as above).
    int WriteThemeFile(std::string name, std::string path, int number, int32_t& checksum, int mode, int32_t stored);
    // apply 1, type -1, number -1: the whole theme; apply 1 with a type and number: that record
    // only; apply 0: that record's {int32 frame key, int16 L, data} into data when its window is
    // not open. makeCurrent: the theme becomes the session's current one. A missing file (or an
    // empty path) applies the defaults; 0 for a refused version or a damaged file (nothing changed).
    int ReadThemeFile(std::string path, int apply, int type, int number, std::vector<uint8_t>* data, int makeCurrent);
    // Kind 0 the theme folder, 1 the user's folder, 2 both, 3 the first theme whose name equals
    // names[0] in both; the number of entries (kind 3: 1 found, 0 not).
    int ListThemes(int kind, std::vector<std::string>& names, std::vector<std::string>& paths, std::vector<int>& numbers);
    // 1 and the first theme of that name's path and number; 0 (outputs untouched) when none.
    int FindThemeByName(std::string name, std::string& path, int& number);

    // ---- folders and names (Windows paths of the terminal) ----
    std::string GetThemeFolder();
    std::string GetUserThemeBaseName();
    std::string GetMarketUserThemeFolder(int market);
    std::string GetModifiedThemeFileName(int market, int temporary);
    // The user theme's file of a name in the user's folder; empty when the name may not be a file
    // name (a separator, a drive colon, a control character, or "." / "..").
    std::string GetUserThemeFilePath(const std::string& name);
    static bool IsSafeThemeName(const std::string& name);

    // ---- checksum ----
    static int32_t ComputeChecksum(const uint8_t* bytes, size_t length, int32_t start);
    static int VerifyChecksum(const uint8_t* bytes, size_t length, int32_t stored, int32_t start, int32_t* computed);

    // ---- parts of the writer and reader ----
    // Frame key to frame, for the open themed windows whose frame key is not -1.
    void CollectThemeFrames(std::map<int32_t, CMDIChild*>& frames);
    void WriteClosedMarketWatchRecords(std::vector<uint8_t>& body);
    // The whole body of the open windows.
    std::vector<uint8_t> BuildThemeBody();
    // Takes a file's bytes apart; false and the reason when they are not a whole theme file.
    static bool ParseThemeFile(const std::vector<uint8_t>& bytes, THEME_FILE* out, std::string* error);
    static std::vector<uint8_t> SerialiseThemeFile(const std::string& name, int number, int32_t checksum,
                                                   const std::vector<uint8_t>& body);
    void CloseUnthemedWindows();

    // ---- lifecycle ----
    // 1 when every temporary theme file of the theme folder was deleted.
    int DeleteTemporaryThemes();
    // The saved, the standard or a newly made standard theme, made current and recorded.
    void ApplyStartupTheme();
    // The current theme's record for the newest market watch; 0 when the theme is not found.
    // Window-table slots are stable, so a reopened watch may sit before others: the watch names
    // its own number; 0 takes the watch in the last used slot.
    int ApplyThemeToNewMarketWatch(int type, int number = 0);
    // The layout of a market at sign-off, by the save choice (1 to 6) of its log-off.
    void SaveCurrentLayout(int choice, int market);

    // Makes the log-off's saving call SaveCurrentLayout (start-up).
    static void Install();

private:
    // Applies a checked theme; 1, or 1 after the requested record; fetch answers through data.
    int ApplyRecords(const THEME_FILE& file, int apply, int type, int number, std::vector<uint8_t>* data);
    void ApplyDefaults(const std::map<int32_t, CMDIChild*>& frames);
};
