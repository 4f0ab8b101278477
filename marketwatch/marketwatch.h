// The market watch: a named list of contracts in a grid with live prices. Every open watch is a
// pane of one tabbed frame (window type 7, at most five); the watch's number (1 to 5) is fixed for
// the window's life and is also its subscriber index with the market-watch thread handler.
//
// This file holds the window object: its number and name, creation and destruction, what it saves
// at log-off, the colours it applies and the columns and layout settings every watch shares. The
// rows themselves, the commands and the market data come in their own files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "controls/zpoledroptarget.h"
#include "core/utility.h"
#include "marketwatch/mwbursttable.h"
#include "platform/gdi.h"
#include "session/colourblocks.h"
#include "winbase/mdichildview.h"

class CGridCtrl;
class CGridRowFill;
class CGEdit;
class CComboBox;
class CMenu;
class CSecurityDescriptorWnd;
class IDescriptorList;
struct GRIDNOTIFY;
struct ldb_security_info;
struct ldb_market_info;
class CMwRowReads;
struct CMWThrdHndResult;
struct ldb_watch_info;

// ---- spread, cross-currency and asset rows (marketwatch_spreads.cpp, marketwatch_assets.cpp) ----
struct ldb_spdcontract_info;
struct ldb_crosscurrency_info;
struct ldb_asset_info;
struct CMWThrdHndSpdResult;

// One item of the spread and cross-currency list pages: the legs and the combination type
// (1 "NOR", 2 "DIR", 3 "PVR"; 0 for a pair).
struct TOKEN_ITEM_SPD_DATA {
    int32_t lToken1;
    int32_t lToken2;
    int32_t iType;
};
static_assert(sizeof(TOKEN_ITEM_SPD_DATA) == 12);

// To a market watch, each with lParam a heap copy of the page's items that the watch owns and
// frees (made by CMarketWatch::PostListItems / PostAssetTokens, never the page's own array: the
// page may close before the post is handled).
inline constexpr UINT WM_MW_ADD_SPREADS = WM_USER + 269;
inline constexpr UINT WM_MW_ADD_ASSETS = WM_USER + 278;
inline constexpr UINT WM_MW_ADD_CROSS_CURRENCY = WM_USER + 284;
// wParam of these three and of WM_ADD_SECURITIES_TO_MW: the rows go after the watch's last row in
// use (a list's Set To MW, which must replace none of the dealer's rows), not from the selected
// row on (a drop on a row).
inline constexpr WPARAM kMwAddAfterLastRow = 1;
// ---- end spread, cross-currency and asset rows ----

// A contract as every road hands it to the add operation (texts terminated).
struct MW_CONTRACT_DESC {
    char cInstrument[7];
    char cSymbol[11];
    char cSeries[4];
    int32_t lExpiry;      // exchange seconds
    int32_t lStrike;      // hundredths
    char cOptionType[4];
    int16_t nCALevel;
};

// ---- commands, menus and files: shared types ----
// One contract of a portfolio as the watch hands it to the security list.
struct MWPORTFDATA {
    int32_t lToken;
    char cMarket[2];
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    int32_t lExpiryDate;  // -1: none
    int32_t lStrikePrice; // -1: none
    char cOptionType[3];  // "XX": none
    int16_t iCALevel;
    char cSecurityName[26];
};
// To the security list, sent: lParam points to a std::vector<MWPORTFDATA> the sender keeps.
inline constexpr UINT WM_SET_PORTFOLIO_ROWS = WM_USER + 268;
// ---- end commands, menus and files: shared types ----

// The numeric keys the grid keeps per row; the cell texts are display only.
enum MarketWatchRowAttribute : int {
    kMwAttrToken,        // 0: an empty row; a two-leg row's leg 1, an asset row's asset
    kMwAttrKind,         // bits 0-3 market kind, 4-7 status, 8-11 in period, 31 added here
    kMwAttrSecond,       // a contract's underlying, a two-leg row's leg 2
    kMwAttrPrecision,
    kMwAttrCombination,
    kMwAttrSubscribedTo,  // the thread handler (its handle) that holds the row's contract subscription; 0 none
};

// The colour slots of COLOR_MKTWATCH, in their order.
enum MarketWatchColour : int {
    kMwBackground,
    kMwForeground,
    kMwRiseBackground,
    kMwFallBackground,
    kMwRiseText,
    kMwFallText,
    kMwRowSelector,
    kMwBlockBackground,
    kMwBlockText,
    kMwIndicator,
    kMwGridLines,
};

// One column of the market watch grid.
struct MW_COLUMN {
    const char* title;
    int type;        // -1: a price column, typed by the price font option
    int align;       // 0 left, 2 right, 6 centre
    int width;       // built-in width; 0: none (the column keeps its width)
    const char* tip; // null: none
};

// ---- the focused row's hand-overs ----
// To a watch: offer the focused row's contract to the open order window (wParam 1: a spread order).
inline constexpr UINT WM_ORDER_FROM_WATCH = WM_USER + 232;
// ---- end the focused row's hand-overs ----

class CMWResultSet;

class CMarketWatch : public CMDIChildView, public IMarketWatchView, public IColourBlockWindow {
public:
    static constexpr int kNumericId = 7000;
    static constexpr UINT kGridId = 500;
    static constexpr int kColumnCount = 36;
    static constexpr int kRowAttributes = 6;
    static constexpr UINT kHighlightTimer = 1700;
    static constexpr UINT kHighlightTimerMs = 3700;
    static constexpr int kHighlightTicks = 3;
    // The refresh throttle: one refresh request per refresh interval of the market.
    static constexpr UINT kRefreshTimer = 1800;
    static constexpr const char* kRefreshTimerStartFailed = "Couldn't initialize  MW refresh timer!";
    static constexpr const char* kRefreshTimerKillFailed = "Couldn't Kill  MW refresh timer!";
    static constexpr const char* kSuspended = "SUSPENDED";
    static constexpr const char* kExpelled = "EXPELLED";
    static constexpr int kPriceFontIncrement = 5;
    // Rows: at most 500, grown in blocks of 25 while the last position is at most 475.
    static constexpr int kMaxRows = 500;
    static constexpr int kRowBlock = 25;
    static constexpr int kLastGrowingPosition = 475;
    static constexpr const char* kCannotAddRows = "Cannot Add Rows To this Market watch";
    static constexpr const char* kAlreadySetUp = "Security Already Set Up";
    static constexpr const char* kDoesNotExist = "Security Does Not Exist ";
    // The security list page's controls the batch reads and watches.
    static constexpr int kSecurityContractList = 1057;
    static constexpr int kSecurityPortfolioList = 1059;
    static constexpr int kSecurityExitButton = 1004;
    // What the list answers for a watch beyond the fifth.
    static constexpr int kNoFreeWatch = 100;
    static constexpr const char* kTooManyWatches = "Maximum Number of Panes possible have already been created !!";
    static constexpr const char* kContainerDefault = "1,111,802,567|0| |1|0|";
    static constexpr const char* kThemeDefaultLayout =
        "0:20,1:56,2:83,3:35,4:71,5:41,6:26,7:23,8:23,9:40,10:59,11:61,12:55,13:60,14:39,15:70,16:23,17:34,18:52,"
        "19:52,20:0,21:39,22:66,23:59,24:65,25:58,26:41,27:33,28:0,29:0,30:46";

    CMarketWatch();
    ~CMarketWatch() override;

    // The factory's view class of type 7 ("CMarketWatch"), the store window's class and the
    // thread handler's maker (type 24 on thread 5).
    static void Register();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // ---- the watch ----
    int GetMarketWatchNumber() const override { return m_nWatchNumber; }
    int GetShownWatchNumber() const { return m_nShownWatchNumber; }
    CGridCtrl* GetGrid() const { return m_pGrid.get(); }
    int GetDiscardFlag() const { return m_bDiscard; }
    // The grid rows a watch whose list entry holds rowCount starts with: 100, then steps of 25 up to 500.
    static int RowCapacity(int rowCount);

    // ---- process-wide state ----
    static int GetLiveCount();
    static void SetPendingName(const std::string& name);
    static std::string GetPendingName();
    static void SetDeletingFlag(int value);
    static void SetClosingFlag(int value);
    static int GetRowsReady();

    // ---- operations other windows use ----
    void PrepareRows(int reload);
    // Sends the rows first to last to the store window; its answer (0 when there is none). The
    // list entry of the watch follows (row count, closed, removed) once the store has saved.
    LRESULT SaveRows(int first, int last, int watch, int closing, int deleting, int saveFile, int discard, int market);
    // While one lives, this watch's plain saves gather into one request per market, sent when the
    // last one goes (an import or a reload row by row).
    class BatchedSaves {
    public:
        explicit BatchedSaves(CMarketWatch& watch);
        ~BatchedSaves() { Send(); }
        // Ends the gathering now (the outermost one sends).
        void Send();
        BatchedSaves(const BatchedSaves&) = delete;
        BatchedSaves& operator=(const BatchedSaves&) = delete;

    private:
        CMarketWatch& m_watch;
        bool m_bOpen = true;
    };
    void ApplyColours();
    void SyncFrameScrollBar();
    // Copies the market's portfolio file of the watches to "MWTemp.dat" in the user's folder.
    void CopyToTempFile(int market);

    // ---- rows ----
    // Puts the contract into the row (kind 1 whatever is passed): 0 filled (also a duplicate) or
    // rows not ready, -1 no such contract, -2 the row lies beyond the limit.
    int AddContractToRow(const MW_CONTRACT_DESC& desc, int row, int kind, int quietNotFound, int primeSkipIfPending,
                         int primeResult, int keepIfSame);
    // The description of a security record that the add operation looks up again.
    static MW_CONTRACT_DESC DescribeContract(const ldb_security_info& security);
    // Unsubscribes and blanks the row; -1 (after the unsubscription) for a row beyond the count.
    int ClearRow(int row);
    // Selects the row at the next display position, growing the grid; -1 when there is none.
    int AdvanceRow();
    // Selects the row after the last one in use, growing the grid; -1 when the watch is full.
    int SelectRowAfterLastUsed();
    // What a row's fill read of the store, handed to the priming that follows it at once, so that
    // a reload or an import reads each record of a row once.
    struct RowReads {
        bool openInterestRead = false;
        bool openInterestFound = false;
        int32_t openInterest = 0;
    };
    int PrimeRow(int row, int postLine, int skipIfPending, int primeResult, int noPriming,
                 const RowReads* reads = nullptr);
    // Rebuilds the rows from the store's composition lines; 1 when the watch has saved rows.
    int LoadRowsFromStore();
    // The user's traded totals of the token, asked of the message server's thread handler.
    int GetUserTradedQty(int32_t token, double* bought, double* sold);
    // valuesFollow: a stored snapshot's values are written next (WriteSnapshotValues), so the
    // columns it writes are not first set to zero.
    void FillContractRow(int row, const ldb_security_info& security, RowReads* reads = nullptr,
                         bool valuesFollow = false);
    void FillRowFromSnapshotCM(int row, const ldb_watch_info& snapshot);
    void FillRowFromSnapshotCO(int row, const ldb_watch_info& snapshot);
    // The row's kind bits (0-3), 0 for a row beyond the count.
    int GetRowKind(int row) const;
    // The row at a display position, -1 beyond the rows.
    int RowAtPosition(int position) const;
    // Primes the row from the stored market information, or asks the host for it when that
    // found nothing and the token's market is logged on.
    void PrimeOrRequestRow(int row, int32_t token, int market, int skipIfPending, int primeResult, int noPriming,
                           const RowReads* reads = nullptr);
    // Sends the host the row's refresh request (1130), throttled and credit-checked.
    void RequestRowRefresh(int row);
    bool IsRefreshGateOpen() const { return m_bRefreshGate != 0; }

    // ---- market data in the rows ----
    // Whether a write into the column carries the change mark.
    static bool IsMarkedColumn(int column);
    // The answer to a refresh request (1131, the whole message in wire order) written into every
    // row of its token and kind; primed 1 for a locally composed answer ('?' in column 8).
    // given: the token's stored market information as the caller read it for this answer (its
    // record, or null when none is stored), not read again; null: read here.
    struct KnownMarketInfo {
        const ldb_market_info* found;
    };
    int ApplyRefreshAnswerCO(const uint8_t* message, size_t length, int primed, const KnownMarketInfo* given = nullptr);
    static constexpr int16_t kRefreshAnswerLength = 78;
    // Index of the first result of that token and kind; -1 when none (or no results).
    static int FindResultIndex(int32_t token, int kind, const std::vector<CMWThrdHndResult>* results);
    // The note across the row from "Buy Volume"; cleared by the next delivery that touches the row.
    void ShowRowNote(int row, const char* text);
    void ClearRowNote(int row);
    // The status note of a row whose status or in-period flag changed; keeps bits 4-7.
    void SetRowStatus(int row, int status, int inPeriod);
    void StoreRowStatus(int row, int status, int inPeriod);
    bool IsBatchRunning() const { return m_bInBatch; }

    // ---- spread, cross-currency and asset rows (marketwatch_spreads.cpp, marketwatch_assets.cpp) ----
    static constexpr const char* kSpreadAlreadySetUp = "Spread contract already set up in this Market Watch!";
    static constexpr const char* kPairAlreadySetUp = "Cross Currency Contract already set up in this Market Watch!";
    // The list pages' exit buttons, whose click stops a batch.
    static constexpr int kSpreadPageExitButton = 1106;
    // Posts the items (or tokens) to the watch as a copy it owns; FALSE when not posted (the copy
    // is freed then, and by the message layer when the post is dropped unhandled).
    static BOOL PostListItems(HWND watch, UINT msg, const TOKEN_ITEM_SPD_DATA* items, size_t count, WPARAM where = 0);
    static BOOL PostAssetTokens(HWND watch, const int32_t* tokens, size_t count, WPARAM where = 0);
    // 0 built, -1 no such contract, -3 row out of range, -4 rows not ready.
    int AddSpreadRow(int row, const ldb_spdcontract_info& record, int type);
    int AddCrossCurrencyRow(int row, const ldb_crosscurrency_info& record, int type);
    // 1 built; 0 the asset is missing or the row out of range.
    int AddAssetRow(int row, int32_t token);
    void BuildSpreadRow(int row, const ldb_spdcontract_info& record, int type);
    void BuildCrossCurrencyRow(int row, const ldb_crosscurrency_info& record, int type);
    int BuildAssetRow(int row, const ldb_asset_info& asset);
    // The quote writers of two-leg rows; nothing for a missing quote or a row out of range.
    void WriteSpreadQuoteDIR(int row, const CMWThrdHndSpdResult* quote, int mark);
    void WriteSpreadQuotePVR(int row, const CMWThrdHndSpdResult* quote, int mark);
    void WriteRatioQuote(int row, const CMWThrdHndSpdResult* quote, int mark);
    void WriteBuyCells(int row, int qtyColumn, int priceColumn, long qty, double price, int mark);
    void WriteSellCells(int row, int qtyColumn, int priceColumn, long qty, double price, int mark);
    void WriteValueCell(int row, int column, double value, int mark);
    // A side of a quote: unmarked as it is, or marked by how it moved (higherEntry for a higher price).
    void WriteSide(int row, int qtyColumn, int priceColumn, long qty, double price, int mark, int higherEntry);
    // Both cells "", the row's kept two-leg quote following.
    void BlankCells(int row, int a, int b);
    // Market data of two-leg rows: 7208's spread results on one row, the spread book 7211 (the
    // whole message, as long as length) on every spread row of its legs.
    void ApplySpreadResults(int row, const std::vector<CMWThrdHndSpdResult>* spreads);
    void ApplySpreadMbp(const uint8_t* msg, size_t length, const std::vector<CMWThrdHndSpdResult>* spreads);
    void ApplyPvrResults(int row, const std::vector<CMWThrdHndSpdResult>* spreads, int mark);
    // The bodies of the burst's spread books of the pair of the book being applied, in order,
    // that one (body) last.
    std::vector<const uint8_t*> PairBooks(const uint8_t* body) const;
    // The asset broadcast 7214 (a node of length bytes) on the asset rows of its token.
    void ApplyAssetData(const uint8_t* msg, size_t length);
    // ---- end spread, cross-currency and asset rows ----

    // ---- underlying values, analytics and yields ----
    // The 7213 of an underlying (the whole message, host-order header) applied to its dependents'
    // rows and its own kind-6 rows; results: the delivery's one result row.
    void ApplyUnderlyingValue(const uint8_t* msg, size_t length, const std::vector<CMWThrdHndResult>* results);
    void ApplyUnderlyingAnalytics(int row, const std::vector<CMWThrdHndResult>* results);
    // The analytics (or cost of carry) of a row from its own broadcast's result.
    void ApplyRowAnalytics(int row, const CMWThrdHndResult& result);
    // "ITM", "ATM" or "OTM" of an option row against an underlying price (both in hundredths).
    void ApplyMoneyness(int row, int32_t underlying, int32_t strike);
    void WriteUnderlyingRow(int row, const uint8_t* msg, size_t length);
    void WriteSpreadCell(int row, int column, double last, double underlying, int mark, int precision);
    void WriteYieldCell(int row, int column, double yield);
    // The row's instrument is an interest-rate future ("FUTIRD", "FUTIRT", "FUTIRC"), which shows
    // yields beside its prices; asked without copying the text.
    static bool ShowsYields(const CGridCtrl& grid, int row);
    // The row's underlying asset price in units from the local database; 0 without a record.
    double GetUnderlyingPrice(int row) const;
    // A row's last applied quote: the numbers and texts the quote rules compare with, each as its
    // cell reads back, kept together in the row's own lines (the quote's in two, the analytics'
    // after them) so that a burst's rules read them instead of each cell (a cache miss a cell on a
    // busy watch). They stand while the grid's write
    // stamp of the row is the one taken after the watch's own last write of it: any other write of
    // the row's cells (a refresh answer, a note, a reload, an edit) changes the stamp, and they
    // are read from the cells again.
    struct alignas(64) RowLast {
        uint64_t stamp = 0;     // the row's write stamp they stand for; 0: never read
        int32_t price[6] = {};  // buy, sell, last, high, low, change: hundredths, truncated
        long qty[5] = {};       // buy, sell, traded, contract and underlying open interest
        double percent = 0;     // the percentage cell's number
        char indicator = 0, update = 0;  // the first characters of these cells, 0 when empty
        bool percentStar = false;        // the percentage cell shows "*"
        bool changeBlank = false;        // the change cell is empty
        bool plain = false;              // no option type: a future's or an underlying's row
        bool rateFuture = false;         // an interest-rate future, which shows yields
        bool billFuture = false;         // "FUTIRT", which shows no cost of carry
        // The analytics cells' numbers: cost of carry, implied volatility, delta, gamma, theta,
        // vega, rho. Beside each, the last value found to leave the cell as it is and how it was
        // shown (0: none), so that the same value again is let go without making its text.
        double analytics[7] = {};
        double sameAs[7] = {};
        int8_t sameHow[7] = {};
    };
    // The row's kept quote, read from its cells first when it no longer stands.
    RowLast& RowLastOf(int row);
    // After the watch wrote a cell of the row: the kept quote takes it as it reads back, and
    // stands for the new stamp.
    void RowLastWrote(int row, int column);
    // f writes none of the cells a RowLast keeps: a kept quote that stood before it stands after.
    template <typename F>
    void KeepingRowLast(int row, F&& f) {
        const bool stood = RowLastStands(row);
        f();
        if (stood) m_RowLast[static_cast<size_t>(row)].stamp = RowWritesOf(row);
    }
    // A two-leg row's last applied quote, kept as RowLast is and under the same stamp: what its
    // quote writers compare with (the book cells, the spread and the update mark), each as its
    // cell reads back, by the slots of marketwatch_spreads.cpp.
    struct TwoLegLast {
        static constexpr int kSlots = 10;
        uint64_t stamp = 0;          // the row's write stamp they stand for; 0: never read
        double number[kSlots] = {};  // a price cell's number
        long whole[kSlots] = {};     // a quantity cell's number
        uint16_t empty = 0;          // by slot: the cell shows ""
    };
    // The row's kept two-leg quote, read from its cells first when it no longer stands.
    TwoLegLast& TwoLegLastOf(int row);
    // After the watch wrote a cell of a row whose kept two-leg quote stood: it takes the cell as
    // it reads back, and stands for the new stamp.
    void TwoLegLastWrote(int row, int column);
    static bool IsNumericText(const std::string& text);
    // The generic price writer: rewritten when it changed, in the rise or fall entry (reversed
    // when normal is 0), marked; +1 a rise, -1 a fall (negated when not normal), 0 unchanged.
    int WriteValueWithDirection(int row, int column, double value, int normal);

    // ---- columns and settings ----
    static const MW_COLUMN& Column(int index);
    void SetupColumns();
    void ApplyBuiltInWidths();
    void ApplyColumnAlignments();
    void SetColumnsToDefault();
    // Type 2 (normal) or 7 (enlarged) for the price columns.
    void SetPriceColumnType(int type);
    // The price font option flipped and applied to every open watch.
    static void SwitchPriceFont();
    // The column's tip (text unchanged when it has none); 0 for an index outside the columns.
    static int GetColumnTip(int column, std::string& text);
    int AreGridLinesShown() const;
    void ToggleGridLines();
    void SetGridLines(int shown);
    BOOL LoadSettings(int value) override { return RestoreLayout(value); }
    BOOL SaveSettings() override { return StoreLayout(); }
    BOOL RestoreLayout(int value = 0);
    BOOL StoreLayout();
    // Writes the column layout and grid lines of this watch under the market's user.
    void StoreSettings(int market);
    uint16_t GetStateBlock(std::vector<uint8_t>* block) override;
    void ApplyThemeState(const uint8_t* data, size_t size) override;
    void SetFrameState() override;
    int GetNumericId() override { return kNumericId; }
    void OnActivatePane(int value) override;
    void OnFrameScrollBar() override { SyncFrameScrollBar(); }
    BOOL SetTitle(const std::string& text) override;
    // The interval timer 1700 was started with (0 when it could not be).
    UINT GetHighlightTimerMs() const { return m_nHighlightTimerMs; }
    const std::string& GetStateLayout() const { return m_strColumnLayout; }

    // ---- the colour block ----
    COLOR_MKTWATCH m_Colours{};
    COLORREF* GetColourBlock(int kind, size_t* bytes) override {
        return kind == WT_MARKET_WATCH ? ColourBlockOf(m_Colours, bytes) : nullptr;
    }
    // The repaint notices (WM_COLOURS_CHANGED) the watch was sent.
    int GetColourNotices() const { return m_nColourNotices; }
    static COLOR_MKTWATCH DefaultColours();

    // ---- the focused row (marketwatch_focus.cpp) ----
    // The focused row is the grid's selected row; these read nothing without one.
    void GetFocusedRowToken(int32_t* token) override;
    // Side 1 the sell price, side 2 the buy price of a focused two-leg row of that kind.
    std::string GetFocusedRowTextKind5(int side) override;
    std::string GetFocusedRowTextKind7(int16_t side) override;
    // The focused row's market kind; -1 without a selection, 0 for an empty row.
    int GetFocusedRowMarket() override;
    // The focused row's contract texts (series "XX"); its market kind, 0 without a selection.
    int GetFocusedRowContract(CONTRACT_SELECTION* contract) override;
    // The best prices of the request's contract (its token in lReserved): the focused row when it
    // holds that token, else the first row that does; nothing when none does.
    void FillOrderFromRow(ORDER_ACTION_REQUEST* request) override;
    int GetFocusedSpreadLegs(int32_t* token1, int32_t* token2) override;
    // The order keys' prefill from the focused row: the own side's best price first, the
    // opposite side's second, and the contract (the token in lReserved). Always 1.
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    // The market letter of a row's kind ("N" to "C"), empty for none.
    static const char* KindLetter(int kind);

    // ---- contract entry and the grid's notifications (marketwatch_entry.cpp, marketwatch_notify.cpp) ----
    // Placeholders of the entry's editors; compared without regard to case, since the symbol
    // editor shows what it holds in capitals.
    static constexpr const char* kSymbolPlaceholder = "Symbol";
    static constexpr const char* kSeriesPlaceholder = "Series";
    static constexpr const char* kExpiryPlaceholder = "DDMMMYYYY";
    static constexpr const char* kStrikePlaceholder = "STRIKE";
    static constexpr const char* kOptionTypePlaceholder = "CA";
    static constexpr const char* kCALevelPlaceholder = "0";
    static constexpr const char* kNoDescriptor = "Short Descriptor Does Not Exist";
    static constexpr const char* kCannotAddMoreRows = "Cannot Add More Rows To this Market watch";
    // The security list's "Set T&o MW", which F4 runs while that list is shown.
    static constexpr UINT kSetToMarketWatch = 1036;
    // The frame's tab control, whose right click the frame forwards.
    static constexpr UINT kFrameTabsId = 102;
    // The short-descriptor editor reaches from column 0 to this x.
    static constexpr int kDescriptorEditorRight = 360;
    // F4: in-place editing of the selected row.
    void BeginEntry();
    // Insert: editing of the row with the editors filled from the contract after it.
    void BeginEntryFromNextRow(int row);
    void PrepareEntryEditors(int row);
    // Only for column 0: the editors follow the instrument's type.
    void ApplyInstrumentType(int column, int placeholders);
    // Flags: 1 "ALL" first (0x20: an empty text instead), 2 types to 200, 4 201 to 1000, 8 above.
    void FillInstrumentList(int flags);
    static std::string GetDefaultInstrument();
    // 1 when the editors hold a whole contract; else 0 with the focus on the editor to correct.
    int ValidateEntry();
    int BuildContractFromEditors(MW_CONTRACT_DESC* desc, int* kind);
    void BeginShortDescriptorEntry(int row);
    // 1 when the contract of the descriptor went into the row.
    int AddByShortDescriptor(const std::string& text, int row);
    bool IsShortDescriptorMode() const;
    // The session's name list follows the descriptor records through this (installed at creation).
    static IDescriptorList& DescriptorNames();
    // Row keys (-1 for a negative row where the value is a kind or pair type).
    int32_t GetRowToken(int row) const;
    int GetRowMarketKind(int row) const;
    int GetRowPairType(int row) const;
    int GetSpreadLegs(int row, int32_t* token1, int32_t* token2) const;
    int GetCrossCurrencyLegs(int row, int32_t* token1, int32_t* token2) const;
    // The session's selected contract takes the row's texts.
    void RefreshSelectedContract(int row);
    int GetContextRow() const { return m_nContextRow; }
    int GetDraggedRowPosition() const { return m_nDraggedRow; }
    int GetHeaderColumn() const { return m_nHeaderColumn; }
    // The context menu of the context row and the shown watch number; built with the watch's
    // commands, nothing opens until then.
    void ShowContextMenu();


    // ---- commands, menus and files (marketwatch_commands.cpp, marketwatch_menu.cpp, marketwatch_files.cpp) ----
    // Context-menu commands.
    static constexpr UINT kCmdCopy = 9000;
    static constexpr UINT kCmdSelectAll = 9001;
    static constexpr UINT kCmdImport = 9003;
    static constexpr UINT kCmdToggleTabs = 9005;
    static constexpr UINT kCmdCaption = 9006;
    static constexpr UINT kCmdGridLines = 9007;
    static constexpr UINT kCmdSystemConfiguration = 9008;
    static constexpr UINT kCmdColumnsDefault = 9009;
    static constexpr UINT kCmdPriceFont = 9011;
    static constexpr UINT kCmdExportFull = 9012;   // Full, Selected, Page
    static constexpr UINT kCmdPrintFull = 9018;    // Full, Selected, Page
    static constexpr UINT kCmdPortfolioFull = 9036; // Full, Selected, Page
    static constexpr UINT kCmdNewWatch = 9045;
    static constexpr UINT kCmdRename = 9046;
    static constexpr UINT kCmdErase = 9047;
    static constexpr UINT kCmdViewDetails = 9200;
    static constexpr UINT kCmdEraseRow = 9201;
    static constexpr UINT kCmdBuyOrder = 9300;     // buy, sell, MBP, outstanding orders
    // The watch-list menus: 500 + 5 x group (0 open, 1 close, 2 delete) + list entry.
    static constexpr UINT kCmdWatchList = 500;
    static constexpr UINT kCmdWatchListLast = 526;
    static constexpr const char* kMaxPanes = "Maximum possible number of Panes have been created";
    static constexpr const char* kNoPortfolioRows = "Please select at least one security/contract to create the portfolio.";
    static constexpr const char* kEraseQuestion = "Do you want to erase this Market Watch";
    // Shift+F8 on a row that has no contract descriptor (empty, an asset or a currency pair).
    static constexpr const char* kNoContractDescriptor = "Select a security or contract row to see its Contract Descriptor.";
    static constexpr const char* kDeleteQuestion = "Do you want to delete this Market Watch \"%s\"?";
    // The CSV export and import.
    static constexpr const char* kCsvExtension = "csv";
    static constexpr const char* kCsvName = "MWDataExport";
    static constexpr const char* kCsvFilter = "Comma Separated Value Files (*.csv)|*.csv||";
    static constexpr const char* kExportFailed = "Error Writing File. Market Watch not exported";
    static constexpr const char* kImportCaption = "Import";
    static constexpr const char* kImportOpenFailed = "Error Opening File. Cannot Import";
    static constexpr const char* kImportFewFields = "Insufficient fields. Cannot Import Market Watch";
    static constexpr const char* kImportNoRecords = "Import File does not contain any records.";
    static constexpr const char* kLogOpenFailed = "Error Opening Log File. Cannot Log errors";
    static constexpr const char* kLogCreateFailed = "Error Opening Log File.";
    static constexpr const char* kImportLineTooLong = "A line of the file is too long. Cannot Import";
    static constexpr int kImportMaxLines = 500;
    static constexpr size_t kImportLogEntrySize = 115;
    // The longest line the import reads (an exported line of every column is far shorter).
    static constexpr size_t kImportMaxLineLength = 4096;

    bool HandlesCommand(UINT id) const override;
    // The watch's commands (context menu, main menu, watch lists); FALSE for another id.
    BOOL OnWatchCommand(UINT id);
    void AppendWatchListMenus(CMenu& menu);
    // The block-selected rows that resolve to a security.
    std::vector<MWPORTFDATA> CollectPortfolioRows() const;
    void CreatePortfolio();
    // 1 when the pop-up was shown.
    int ShowContractDescriptor(int row);
    void HideDescriptorPopup();
    CSecurityDescriptorWnd* GetDescriptorPopup() const;
    int IsDescriptorAbove() const { return m_bDescriptorAbove; }
    void EraseContextRow();
    // The export through the save dialog; 1 written, 0 cancelled or failed (failure is shown).
    int ExportToCsv();
    // 1 when the block selection was written whole to path.
    int WriteCsv(const std::string& path);
    void ImportFromCsv();
    void ReadCsv(const std::string& path);
    // "ImportError.log" of the current market's log drive as a local path; empty when the drive
    // setting maps nowhere.
    static std::string ImportErrorLogPath();
    static std::string TempWatchFilePath(int market);
    static bool HasTempWatchFile(int market);
    static int DeleteTempWatchFile(int market);
    // ---- end commands, menus and files ----

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnHScroll(UINT code, UINT pos, CWidgetWnd* scrollBar) override;
    void OnTimer(UINT id) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int m_nColourNotices = 0;
    LRESULT OnSaveUserSettings(WPARAM wParam, LPARAM lParam);
    // ---- contract entry and the grid's notifications ----
    LRESULT OnGridNotify(GRIDNOTIFY* note);
    LRESULT OnEditorKey(int row, int column, UINT key);
    LRESULT OnGridKeyDown(int row, UINT key);
    LRESULT OnGridKeyUp(int row, UINT key);
    void OnGridSelChange(int row, int previous, int flag);
    // Marks the contract columns of the selected row (and clears the previous row's).
    void MarkContractColumns(int row, int previous);
    void OnEscapeKeyUp();
    void InsertRowBefore(int row);
    void DeleteRowToEnd(int row);
    void SelectEdgeRow(bool last);
    // Offers the focused row's contract to the open order or order-related window; 1 when one
    // took it (WM_ORDER_FROM_WATCH and the double-click, marketwatch_focus.cpp).
    int OnOrderFromWatch(int spread);
    // The contract descriptor pop-up of the context row; hidden before other actions.
    void ShowContractDescriptor() { ShowContractDescriptor(m_nContextRow); }
    CGEdit* Editor(int column) const;
    std::string EditorText(int column) const;
    // The hidden lists the symbol editor completes from: 0 equity symbols, 1 derivative symbols,
    // 2 short descriptors; refilled when the session's list changed.
    CComboBox* EntryList(int which);
    std::unique_ptr<CComboBox, platform::WindowDeleter> m_pEntryLists[3];
    std::vector<std::string> m_EntryListed[3];
    // ---- highlighting, refresh and traded quantities ----
    // The refresh answer a row primed from the stored market information shows (info null: none).
    // reads: the open interest the row's fill read already, if any.
    void ComposeRefreshAnswer(int32_t token, int kind, const ldb_market_info* info, uint8_t* answer,
                              const RowReads* reads = nullptr);
    // ---- market data ----
    // A delivery (WM_HOST_DATA or WM_UNDERLYING_DATA, or thread 5's gathered WM_MW_DELIVERIES,
    // which may carry WM_MW_ASSET_DATA too) and the rest of its burst: the deliveries queued
    // behind it, taken at once and applied in order, each row found through one index of
    // the rows and a quote that a later one of the burst rewrites whole left out. Every delivery
    // is released.
    LRESULT OnDeliveries(UINT msg, WPARAM wParam, LPARAM lParam);
    void ApplyDelivery(const MSG& delivery);
    // The burst being applied: the grid's rows by token and by second key (the rows do not change
    // while a burst is applied), and the records and index values a later delivery rewrites.
    struct RowRef {
        int32_t key;
        int position;  // display position
        int row;
        bool shown;    // within the list's count of the watch's rows
    };
    // The rows by token and by second key, each by key, then display position: made again only
    // when the grid's rows, their order or data, or the count of shown rows changed.
    struct RowIndex {
        const void* grid = nullptr;  // the grid indexed
        uint64_t generation = 0;
        int shown = 0;
        std::vector<RowRef> byToken, bySecond;
    };
    mutable RowIndex m_RowIndex;
    // Where a delivery's message, records and two-leg results lie: the things a later delivery
    // may rewrite, each with a flag of its own.
    struct DeliveryLayout {
        uintptr_t msg = 0, records = 0, spreads = 0;
        size_t recordSize = 0, recordCount = 0, spreadCount = 0;
        size_t firstFlag = 0;  // the message's flag; its records' and results' follow
        size_t earlierBook = SIZE_MAX;  // a spread book's: the burst's book of its pair before it
    };
    struct BurstState {
        const RowIndex* rows = nullptr;
        std::vector<DeliveryLayout> layouts;  // by delivery; none for a burst of one
        std::vector<uint8_t> rewritten;       // the flags, set when a later delivery rewrites it
        size_t current = SIZE_MAX;            // the delivery being applied
    };
    // MarkRewritten's look at the burst from its end: which quotes, index values and pairs come
    // later. Kept from burst to burst (nothing is pumped while it runs, so no burst nests in it).
    struct LaterInBurst {
        bool full = false;  // a traded price and a result: it writes every cell the rows show of it
        bool analytics = false;
    };
    mutable CMwBurstTable<LaterInBurst> m_LaterQuotes;
    mutable CMwBurstTable<const CMWResultSet*> m_LaterIndex;
    mutable CMwBurstTable<bool> m_LaterPairs;
    mutable CMwBurstTable<size_t> m_LaterBooks;  // a pair's spread book: its delivery + 1
    void IndexRows(BurstState& burst) const;
    void MarkRewritten(const std::vector<MSG>& deliveries, BurstState& burst) const;
    static void LayOutBurst(const std::vector<MSG>& deliveries, BurstState& burst);
    // The index's rows of the key, in display order; none outside a burst.
    std::pair<const RowRef*, const RowRef*> RowsOf(int32_t key, bool bySecond) const;
    bool Rewritten(const void* record) const;
    // f(row) for each shown row of the key (by token, or by second key), in display order.
    template <typename F>
    void ForEachShownRowOf(int32_t key, F&& f, bool bySecond = false) const {
        const auto [from, to] = RowsOf(key, bySecond);
        for (const RowRef* r = from; r != to; ++r)
            if (r->shown) f(r->row);
    }
    template <typename F>
    void ForEachShownRowBySecond(int32_t key, F&& f) const {
        ForEachShownRowOf(key, f, true);
    }
    BurstState* m_pBurst = nullptr;
    BurstState m_KeptBurst;
    // By row. A grid's write stamps are its own, so no kept quote stands for a grid made later.
    std::vector<RowLast> m_RowLast;
    std::vector<TwoLegLast> m_TwoLegLast;
    bool RowLastStands(int row) const;
    uint64_t RowWritesOf(int row) const;
    LRESULT OnMarketWatchResults(WPARAM wParam, LPARAM lParam);
    void ApplyMarketWatchBcastCO(const uint8_t* msg, size_t length, const std::vector<CMWThrdHndResult>* results);
    void ApplyMarketWatchBcastCM(const uint8_t* msg, size_t length, const std::vector<CMWThrdHndResult>* results);
    // A 7201 record's 26-byte block of the row's kind.
    void ApplyBlock(int row, const uint8_t* block, double yield);
    void ApplyTickerOI(const uint8_t* msg, size_t length);
    // 7200 of either market (the CM record is the CO one with a 16-bit token and a shorter tail).
    void ApplyQuote(const uint8_t* msg, size_t length, int market);
    void ApplyMbpCO(const uint8_t* msg, size_t length, const std::vector<CMWThrdHndResult>* results,
                    const std::vector<CMWThrdHndSpdResult>* spreads);
    void ApplyUnderlyingOI(const uint8_t* msg, size_t length);
    void RowPrologue(int row);
    void StatusFromResult(int row, const CMWThrdHndResult& result);
    void ShowNote(int row, int column, const char* text);
    // Whether the frame shows this watch (a hidden pane paints its cells at the next tick).
    bool IsCurrentPane() const;
    void OnHighlightTick();
    void OnRefreshTimer();
    LRESULT OnTradedQtyUpdate(WPARAM wParam, LPARAM lParam);
    LRESULT OnUnderlyingData(WPARAM wParam, LPARAM lParam);
    // A cell of analytics rewritten when it changed, in the rise or fall entry.
    void WriteAnalyticsCell(int row, int column, double value, int decimals);
    void WriteCarryCell(int row, double value, bool compareExact);
    // ---- spread, cross-currency and asset rows ----
    // The list messages and the asset broadcast.
    LRESULT OnRowListMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void AddCombinations(bool pairs, const std::vector<TOKEN_ITEM_SPD_DATA>& items);
    void AddAssets(const std::vector<int32_t>& tokens);
    // The rows of kinds 5, 6 and 7 of the reload; false for another kind.
    bool ReloadSpecialRow(int row, int kind, int32_t token, int32_t second, int32_t type);
    // The checks and the start common to both two-leg adds: 0 to go on, else the add's result.
    int CheckTwoLegRow(int row, int kind, int32_t leg1, int32_t leg2, int type, bool found);
    // ---- end spread, cross-currency and asset rows ----
    // ---- rows ----
    // WM_ADD_SECURITIES_TO_MW (portfolio false) and WM_MW_ADD_PORTFOLIO (true).
    LRESULT OnAddFromSecurityList(bool portfolio, bool afterLastRow = false);
    LRESULT OnLogonRelay();
    LRESULT OnReload(LPARAM node);
    // The pause between two items of a batch: true when the dealer stopped it on the sending page
    // (the page holding pageControl in the security list sheet; exitControl its exit button).
    bool BatchStopped(int pageControl = kSecurityContractList, int exitControl = kSecurityExitButton);
    int FindSecurity(const MW_CONTRACT_DESC& desc, ldb_security_info* security);
    // A contract row's cells staged into fill (FillContractRow but for the one write of the row).
    void StageContractRow(int row, const ldb_security_info& security, RowReads* reads, bool valuesFollow,
                          CGridRowFill& fill);
    void ResetRowValues(int row, const std::string& instrument, int typeNumber, bool valuesFollow, CGridRowFill& fill);
    // The snapshot's values over a filled row (the common columns of both markets).
    void WriteSnapshotValues(int row, const ldb_watch_info& snapshot, CGridRowFill& fill);
    // The staging of the row fills, kept from row to row.
    CGridRowFill& RowFill();
    void ShowNotFound(int row);
    // The unsubscription of whatever the row holds.
    void SendRowUnsubscription(int row);
    void PostCompositionLine(int row);
    // Adds a block of 25 rows; false at the limit.
    bool GrowRows();
    int RowPrecision(int row) const;

    // After the pane is in the window table: the scheme's and the theme's colours and layout.
    LRESULT OnCreated();
    void ReadGridLinesSetting();
    void RecordDefaultLayout();
    // The logon's progress advanced by step while the logon shows it.
    void ShowLogonProgress(int step);
    static constexpr int kLogonCreateStep = 20;
    static int CurrentMarket() { return gApp.m_nMarket.load() == 1 ? 1 : 0; }
    CMDIChild* Frame() const { return GetFrame(); }
    // The market whose user's settings the watches read and write.
    static int SettingsMarket() { return gApp.m_nSettingsMarket == 1 ? 1 : 0; }

    int32_t m_bCommitEntry = 1;
    // An Escape was pressed in this watch (its grid or an editor): only then is the release the
    // dealer's Escape here. A press taken by another window that hid and handed the keyboard to the
    // watch leaves its release to land here, and must not hide the next window as well.
    bool m_bEscapePressed = false;
    int32_t m_bGridLines = 1;
    std::string m_strColumnLayout;
    std::string m_strPaneKey;
    int32_t m_nContextRow = -1;
    int32_t m_nShownWatchNumber = 0;
    int32_t m_bDuplicateNotice = 0;
    int32_t m_bDescriptorAbove = 0;
    int32_t m_bRefreshGate = 1;
    int32_t m_bRefreshThrottle = 1;
    int32_t m_nDraggedRow = -1;
    int32_t m_nHeaderColumn = -1;
    int32_t m_bDiscard = 0;
    // The saves gathered while a BatchedSaves lives, per market.
    struct PendingSave {
        bool active = false;
        bool saveFile = false;
        int first = 0;
        int last = 0;
    };
    int m_nBatchedSaves = 0;
    std::array<PendingSave, 2> m_PendingSaves{};
    // An import's rows tell the store their lines through its one batched save, not by a post
    // each that the store would take after it (a transaction a row, writing the same line again).
    bool m_bLinesWithSaves = false;
    int32_t m_nWatchNumber = 0;
    bool m_bRefused = false;
    // A batch of the security list is running; what arrives meanwhile waits for its end.
    bool m_bInBatch = false;
    // The open interest and market pictures a reload or an import walked ahead for its rows (null
    // between them): the row fill and the priming look there before the store.
    const CMwRowReads* m_pRowReads = nullptr;
    std::unique_ptr<CGridRowFill> m_pRowFill;
    // Points the row fills at reads walked ahead while it lives.
    class RowReadsScope {
    public:
        RowReadsScope(CMarketWatch& watch, const CMwRowReads* reads)
            : m_watch(watch), m_outer(std::exchange(watch.m_pRowReads, reads)) {}
        ~RowReadsScope() { m_watch.m_pRowReads = m_outer; }
        RowReadsScope(const RowReadsScope&) = delete;
        RowReadsScope& operator=(const RowReadsScope&) = delete;

    private:
        CMarketWatch& m_watch;
        const CMwRowReads* m_outer;
    };
    unsigned m_nDeferred = 0;
    UINT m_nHighlightTimerMs = 0;
    CZPOleDropTarget m_DropTarget;
    CFont m_font;
    std::unique_ptr<CGridCtrl, platform::WindowDeleter> m_pGrid;
    // ---- commands, menus and files ----
    // Runs a block command on the whole grid (-1), the block (0) or the visible page (-2).
    template <typename Fn>
    void OnBlock(int range, Fn&& fn);
    void PrintRange(int range);
    void OnWatchListCommand(UINT id);
    void ImportLines(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& lines,
                     const std::vector<int>& blanks);
    void LogImportError(int result, const MW_CONTRACT_DESC& desc);
    // A line of the file the import leaves out, with why, as a line of text in the error log.
    // False (after saying so) when the log cannot be opened.
    bool LogDroppedLine(int firstLine, int lastLine, const std::string& reason);
    // A spread ("S"), pair ("C") or asset ("T") line's row at target; -1 when it found nothing.
    int ImportTwoLegOrAssetLine(int kind, const std::string* value, int target);
    std::unique_ptr<CWnd, platform::WindowDeleter> m_pDescriptor;
    // ---- end commands, menus and files ----
};
