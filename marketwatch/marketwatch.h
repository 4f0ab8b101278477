// The market watch: a named list of contracts in a grid with live prices. Every open watch is a
// pane of one tabbed frame (window type 7, at most five); the watch's number (1 to 5) is fixed for
// the window's life and is also its subscriber index with the market-watch thread handler.
//
// This file holds the window object: its number and name, creation and destruction, what it saves
// at log-off, the colours it applies and the columns and layout settings every watch shares. The
// rows themselves, the commands and the market data come in their own files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/zpoledroptarget.h"
#include "core/utility.h"
#include "platform/gdi.h"
#include "session/colourblocks.h"
#include "shell/mdichildview.h"

class CGridCtrl;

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

class CMarketWatch : public CMDIChildView, public IMarketWatchView, public IColourBlockWindow {
public:
    static constexpr int kNumericId = 7000;
    static constexpr UINT kGridId = 500;
    static constexpr int kColumnCount = 36;
    static constexpr int kRowAttributes = 5;
    static constexpr UINT kHighlightTimer = 1700;
    static constexpr UINT kHighlightTimerMs = 3700;
    static constexpr int kHighlightTicks = 3;
    static constexpr int kPriceFontIncrement = 5;
    // What the list answers for a watch beyond the fifth.
    static constexpr int kNoFreeWatch = 100;
    static constexpr const char* kTooManyWatches = "Maximum Number of Panes possible have already been created !!";
    static constexpr const char* kContainerDefault = "1,111,802,567|0| |1|0|";
    static constexpr const char* kThemeDefaultLayout =
        "0:20,1:56,2:83,3:35,4:71,5:41,6:26,7:23,8:23,9:40,10:59,11:61,12:55,13:60,14:39,15:70,16:23,17:34,18:52,"
        "19:52,20:0,21:39,22:66,23:59,24:65,25:58,26:41,27:33,28:0,29:0,30:46";

    CMarketWatch();
    ~CMarketWatch() override;

    // The factory's view class of type 7 ("CMarketWatch") and the store window's class.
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
    // Sends the rows first to last to the store window; its answer (0 when there is none).
    LRESULT SaveRows(int first, int last, int watch, int closing, int deleting, int saveFile, int discard, int market);
    void ApplyColours();
    void SyncFrameScrollBar();
    // Copies the market's portfolio file of the watches to "MWTemp.dat" in the user's folder.
    void CopyToTempFile(int market);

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
    static COLOR_MKTWATCH DefaultColours();

    // ---- the focused row (the rows come with their own file) ----
    void GetFocusedRowToken(int32_t*) override {}
    std::string GetFocusedRowTextKind5(int) override { return {}; }
    std::string GetFocusedRowTextKind7(int16_t) override { return {}; }
    int GetFocusedRowMarket() override { return 0; }
    int GetFocusedRowContract(CONTRACT_SELECTION*) override { return 0; }

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnHScroll(UINT code, UINT pos, CWidgetWnd* scrollBar) override;
    void OnTimer(UINT id) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    LRESULT OnSaveUserSettings(WPARAM wParam, LPARAM lParam);
    // After the pane is in the window table: the scheme's and the theme's colours and layout.
    LRESULT OnCreated();
    void ReadGridLinesSetting();
    void RecordDefaultLayout();
    void ShowLogonProgress();
    CMDIChild* Frame() const { return GetFrame(); }
    // The market whose user's settings the watches read and write.
    static int SettingsMarket() { return gApp.m_nSettingsMarket == 1 ? 1 : 0; }

    int32_t m_bCommitEntry = 1;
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
    int32_t m_nWatchNumber = 0;
    bool m_bRefused = false;
    UINT m_nHighlightTimerMs = 0;
    CZPOleDropTarget m_DropTarget;
    CFont m_font;
    std::unique_ptr<CGridCtrl, platform::WindowDeleter> m_pGrid;
};
