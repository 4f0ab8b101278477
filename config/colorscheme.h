// CColorScheme: the working object of every colour operation. It surveys the open windows through
// the session's window table, keeps one table of colour blocks per window kind, copies whole blocks
// between the windows, its tables and the session's colour copies, writes the built-in colours,
// and reads and writes colour-scheme files. It is short-lived: a caller makes one, runs one or two
// operations and drops it, all on its own thread (the GUI thread, where the colour-managed windows
// live). It writes a window's block in place and then tells the window with WM_COLOURS_CHANGED.
//
// A scheme file is records back to back up to the end of the file, nothing else: an 8-byte header
// {kind, number} and the kind's block, every number little-endian. The number is the window's slot
// within its kind, or for market watches the market watch's own number (1 to 5). A file that is
// not made of whole records of known kinds is refused whole: nothing of it is applied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "session/colourblocks.h"

class CWnd;

// The installation's standard scheme, shared by every user of the terminal.
inline constexpr const char* kStandardColourScheme = "ZortCO";

// The header in front of each block of a scheme file (little-endian on disk).
struct SCHEME_RECORD_HEADER {
    int32_t nKind;
    int32_t nNumber;
};
static_assert(sizeof(SCHEME_RECORD_HEADER) == 8);
static_assert(offsetof(SCHEME_RECORD_HEADER, nKind) == 0 && offsetof(SCHEME_RECORD_HEADER, nNumber) == 4);

// The block sizes a scheme file relies on.
static_assert(sizeof(COLOR_LOGON) == 8 && sizeof(COLOR_TICKER) == 12 && sizeof(COLOR_MESSAGE) == 8);
static_assert(sizeof(COLOR_MBP) == 32 && sizeof(COLOR_INDEX) == 32 && sizeof(COLOR_MKTWATCH) == 44);
static_assert(sizeof(COLOR_SPREAD_MBP) == 16 && sizeof(COLOR_INQUIRY) == 16 && sizeof(COLOR_FULLMSGDISPLAY) == 12);
static_assert(sizeof(COLOR_SECMKTINQUIRY) == 12 && sizeof(COLOR_MBO) == 32 && sizeof(COLOR_INDEX_GRAPH) == 20);
static_assert(sizeof(COLOR_ORDER) == 32 && sizeof(COLOR_SPREAD_ORDER) == 16 && sizeof(COLOR_TRADE) == 24);
static_assert(sizeof(COLOR_SNAPQUOTE) == 28 && sizeof(COLOR_SPD_OUT_ORD) == 8 && sizeof(COLOR_SPD_ACTIVITY_LOG) == 12);
static_assert(sizeof(COLOR_ORDSTAT) == 16 && sizeof(CCIL_COLOR_MBP) == 32 && sizeof(COLOR_MBA) == 44);
static_assert(sizeof(COLOR_OPTIONCHAIN) == 48 && sizeof(COLORREF) == 4);

// Who holds the live block of a kind.
enum class ColourHolder : uint8_t {
    kFrame,            // the main frame (kind 0)
    kWindow,           // each window
    kWindowOrSession,  // each window; the session's copy while none is open
    kSessionOnly,      // the session's copy only (12, 47)
    kMarketWatch,      // each market watch, else the scheme's market-watch table
};

struct SCHEME_KIND {
    int nKind;
    int nSlots;  // COLORREF slots of the block
    ColourHolder holder;
    int nFirstItemId;  // string id naming slot 0 on the appearance page; 0 when the page offers none
    int nItems;        // slots the page offers, from slot 0 (the rest stay unnamed)
};

// The kind's entry; null for a kind that has no block in a scheme file.
const SCHEME_KIND* FindSchemeKind(int kind);
// The names of the slots the appearance page offers for kind, in slot order; empty when it offers
// none.
std::vector<std::string> SchemeItemNames(int kind);

// A scheme name names a file in the colour folder and nothing else: no separators, no "..",
// none of the characters a file name cannot hold, not empty.
bool IsSafeSchemeName(const std::string& name);

// One kind of the open-window survey.
struct WINDOWS_CREATED {
    int32_t nVisible = 0;               // visible windows of the kind
    std::vector<int> arrNumbers;        // their window numbers, ascending
    std::vector<std::string> arrNames;  // display names by window number
    int32_t nNameId = 0;                // string id of the kind's display name
};

struct WindowsCreatedList {
    int32_t m_nHighestKind = 0;  // the highest kind with a live user window
    int32_t m_nKindCount = 0;    // kinds with one
    std::vector<WINDOWS_CREATED> m_arrKinds;
};

// The windows of one kind whose colours were changed on the appearance page.
struct EDITED_WINDOWS {
    int32_t numbers[5] = {};
    int32_t count = 0;
};

// One table of blocks per kind, indexed by window number, and the frame's two colours.
struct COLOR_TABLES {
    std::vector<COLOR_MESSAGE> arrMessage = std::vector<COLOR_MESSAGE>(3);
    std::vector<COLOR_MKTWATCH> arrMarketWatch;
    std::vector<COLOR_MBP> arrMbp = std::vector<COLOR_MBP>(2);
    std::vector<COLOR_INQUIRY> arrCommonInquiry = std::vector<COLOR_INQUIRY>(2);
    std::vector<COLOR_LOGON> arrLogon = std::vector<COLOR_LOGON>(2);
    std::vector<COLOR_FULLMSGDISPLAY> arrFullMessage = std::vector<COLOR_FULLMSGDISPLAY>(2);
    std::vector<COLOR_TICKER> arrCmTicker = std::vector<COLOR_TICKER>(2);
    std::vector<COLOR_TICKER> arrFoTicker = std::vector<COLOR_TICKER>(2);
    std::vector<COLOR_INDEX> arrAssetWindow = std::vector<COLOR_INDEX>(2);
    std::vector<COLOR_SECMKTINQUIRY> arrMarketInquiry = std::vector<COLOR_SECMKTINQUIRY>(2);
    std::vector<COLOR_MBO> arrMbo = std::vector<COLOR_MBO>(2);
    std::vector<COLOR_SPREAD_MBP> arrSpreadMbp = std::vector<COLOR_SPREAD_MBP>(1);
    std::vector<COLOR_INDEX_GRAPH> arrIndexGraph = std::vector<COLOR_INDEX_GRAPH>(1);
    COLORREF crFrameSecond = 0;  // pseudo-kind 101
    COLORREF crFrame = 0;        // kind 0
    std::vector<COLOR_PREVTRD> arrPrevTrd = std::vector<COLOR_PREVTRD>(1);
    std::vector<COLOR_ACTIVITY_LOG> arrActivityLog = std::vector<COLOR_ACTIVITY_LOG>(1);
    std::vector<COLOR_INQUIRY> arrPreviousTrades = std::vector<COLOR_INQUIRY>(1);
    std::vector<COLOR_INQUIRY> arrActivityLogInquiry = std::vector<COLOR_INQUIRY>(1);
    std::vector<COLOR_SPD_ACTIVITY_LOG> arrSpreadActivityLog = std::vector<COLOR_SPD_ACTIVITY_LOG>(1);
    std::vector<COLOR_ORDSTAT> arrOrderStatus = std::vector<COLOR_ORDSTAT>(1);
    std::vector<COLOR_ORDSTAT> arrSpreadOrderStatus = std::vector<COLOR_ORDSTAT>(1);
    std::vector<COLOR_TRADE> arrTrade = std::vector<COLOR_TRADE>(1);
    std::vector<COLOR_SPREAD_ORDER> arrMultiLegOrder = std::vector<COLOR_SPREAD_ORDER>(2);
    std::vector<COLOR_ORDER> arrOrder = std::vector<COLOR_ORDER>(1);
    std::vector<COLOR_ACTIVITY_LOG> arrActivityLogSecond = std::vector<COLOR_ACTIVITY_LOG>(1);
    std::vector<COLOR_INQUIRY> arrAuctionInquiry = std::vector<COLOR_INQUIRY>(1);
    std::vector<COLOR_INQUIRY> arrOutstandingOrders = std::vector<COLOR_INQUIRY>(1);
    std::vector<COLOR_OUTORD> arrOutOrd = std::vector<COLOR_OUTORD>(1);
    std::vector<COLOR_SPD_OUT_ORD> arrSpreadOutstanding = std::vector<COLOR_SPD_OUT_ORD>(2);
    std::vector<COLOR_SNAPQUOTE> arrSnapQuote = std::vector<COLOR_SNAPQUOTE>(1);
    std::vector<COLOR_ZCYC> arrYieldCurve = std::vector<COLOR_ZCYC>(1);
    std::vector<CCIL_COLOR_MBP> arrAssetMbp = std::vector<CCIL_COLOR_MBP>(1);
    std::vector<COLOR_MBA> arrMba = std::vector<COLOR_MBA>(1);
    std::vector<COLOR_MBP> arrTBillMbp = std::vector<COLOR_MBP>(1);
    std::vector<COLOR_OPTIONCHAIN> arrOptionChain = std::vector<COLOR_OPTIONCHAIN>(1);

    // Block index of kind's table (kinds 0 and 101: the frame's colour, index 0) and its size;
    // null when the kind has no table here or the table has no such block.
    COLORREF* Block(int kind, int index, size_t* bytes);
    // Blocks in kind's table (1 for kinds 0 and 101, 0 for a kind without a table).
    int Count(int kind);
};

class CColorScheme {
public:
    CColorScheme();
    virtual ~CColorScheme();
    CColorScheme(const CColorScheme&) = delete;
    CColorScheme& operator=(const CColorScheme&) = delete;

    // ---- survey ----
    void CollectOpenWindows();
    void SetWindowKindNames();
    // The caption of window number of kind into caption (kept when the window shows none of its
    // own); 1 when the window is live and has a caption that is not blank.
    int GetWindowCaption(int16_t kind, int16_t number, std::string& caption);

    // ---- copies between windows, tables and the session ----
    int CaptureWindowColours();
    int ApplyTablesToWindows();
    void ApplyDefaultColours();
    void SetDefaultSessionColours();
    void SetDefaultMarketWatchColours();

    // ---- market watches ----
    // The window number of the visible market watch numbered pane, -1 when none.
    int32_t FindMarketWatch(int32_t pane);
    int32_t LoadSchemeForLastMarketWatch(int32_t kind);

    // ---- files ----
    // Loads the scheme file named m_strScheme (from the session's scheme name unless m_bNameGiven):
    // every kind (kind < 0) or one kind; number picks a market watch. Always 1: m_bLoadFailed
    // tells a missing or empty file, m_strLoadError a file refused as damaged.
    int32_t LoadSchemeFile(int32_t kind, int32_t number);
    // Writes the scheme in force from the tables; 1 when written, 0 when not (the user was told,
    // the previous file stays whole and the edits stay marked).
    int32_t SaveSchemeFile();
    // The file of a scheme name in the colour folder (empty for an unsafe name).
    static std::string SchemeFilePath(const std::string& name);
    // The names of the first `most` scheme files of the colour folder in name order (the folder
    // gives no order of its own), without their extension; empty names left out.
    static std::vector<std::string> ListSchemeNames(size_t most);

    // ---- state the page, the loader and the saver share ----
    int32_t m_nLoaded[81] = {};
    int32_t m_bChangedOnly = 0;
    int32_t m_bEdited = 0;
    int32_t m_bNameGiven = 0;
    int32_t m_bLoadFailed = 0;
    std::string m_strFolder;
    std::string m_strScheme;
    // Why the last load refused its file (empty when it did not).
    std::string m_strLoadError;
    WindowsCreatedList m_Windows;
    EDITED_WINDOWS m_EditList[81];
    COLOR_TABLES m_Tables;

    // Tests: forget that a save in this run already tried to create the colour folder.
    static void ResetFolderCreatedForTests();

private:
    void BuildWindowNames();
    // Writes the defaults of kind into block (slot by slot; slots without a default keep theirs).
    static void WriteDefaults(int kind, bool session, COLORREF* block, size_t bytes);
    // Builds the file's bytes from the tables and the session copies.
    std::vector<uint8_t> BuildSchemeBytes();
    void AppendMarketWatchBlocks(std::vector<uint8_t>& out);
    bool ApplyRecords(const std::vector<uint8_t>& bytes, int32_t kind, int32_t number);
    void CopyFirstSlotForward();
    // Step 9 and 10 of a missing file.
    void LoadStandardOrBuiltIn(int32_t kind, int32_t number);
};

// The window of kind and slot as the colour code may touch it: live, registered, and living on
// the calling thread (a block is written only on its window's own thread); null otherwise.
CWnd* ColourWindow(int kind, int slot);
// That window's block of kind when its size is the kind's block size; null otherwise.
COLORREF* ColourWindowBlock(int kind, int slot, size_t* bytes);
