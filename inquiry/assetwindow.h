// CAssetWindow (window type 6): the price board of the derivatives market's assets, the
// underlyings of its contracts. One row per asset of the local master, in token order, with its
// bid, ask, spot and the change over the previous close; prices come from the asset price
// broadcast (7213, routed to the window) and the asset depth broadcast (7214, the best buy and
// sell, from the UI helper). After applying a 7213 the window forwards it, its numbers in host
// order, to the busy market-by-price windows and the first T-bill one (WM_UNDERLYING_DATA), and
// writes the new prices of the master's assets to the local database.
//
// A broadcast node is shared by every window it reached: the window reads it into its own copy and
// never changes it. The board is a one-row ticker rotated by two small buttons (short display) or a
// scrolled list of up to twenty rows (full display); its context menu shapes it, and its shape is
// kept in the theme's view state and in the user's "IndexWindow-%d" value (assetwindow_commands.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/utility.h"
#include "platform/gdi.h"
#include "session/colourblocks.h"
#include "winbase/mdichildview.h"

class CButton;
class CGridCtrl;
class CScrollBar;

class CAssetWindow : public CMDIChildView, public IColourBlockWindow {
public:
    static constexpr UINT kGridId = 1;
    static constexpr UINT kRotateUpId = 101;
    static constexpr UINT kRotateDownId = 102;
    static constexpr UINT kScrollBarId = 103;
    static constexpr UINT kMarkTimer = 1700;
    static constexpr UINT kMarkTimerMs = 1500;
    static constexpr int kColumnCount = 6;
    // Rows a broadcast may add for assets the master does not hold: the display positions the
    // window's row commands reach.
    static constexpr int kRowLimit = 100;
    // Posted to itself once created: the window table holds it by then, and its visibility is
    // published for the UI helper's 7214.
    static constexpr UINT WM_ASSET_WINDOW_CREATED = WM_USER + 702;
    // The context menu's commands; 64 + display position shows or hides that row.
    enum Command : UINT {
        kCmdPriceFont = 50, kCmdAssetName, kCmdBid, kCmdAsk, kCmdSpot, kCmdConfig, kCmdGridLines, kCmdExport,
        kCmdCopy, kCmdHeader, kCmdDisplayMode, kCmdCaption, kCmdChange, kCmdChangePercent, kCmdRowFirst,
        kCmdRowLast = kCmdRowFirst + 99
    };
    // The theme block's head: three rectangles and three flags (60 bytes), then three texts.
    static constexpr size_t kViewStateHead = 60;
    static constexpr const char* kDefaultLayoutText =
        "560,18,797,38|0| |1|0|0:90,1:60,2:13,3:60|1|90|60|13|60|15|15|15|15|15|2,2,216,17|217,2,234,9|217,9,234,17|";

    // The shape the theme stores and the layout value restores.
    struct IndexWindowLayout {
        RECT rcGrid{};
        RECT rcUp{};
        RECT rcDown{};
        int32_t shortDisplay = 0;
        int32_t headerVisible = 0;
        int32_t gridLines = 0;
        std::string columnLayout;
        std::string rowLayout;
        std::string title;
    };
    // The colour block's slots, in the colour configuration's order.
    enum Colour {
        kScreenBackground, kScreenForeground, kIncrementHighlight, kDecrementHighlight, kIncrementText,
        kDecrementText, kDataBackground, kDataForeground
    };

    // One grid row.
    struct ASSET_DATA {
        char szName[11] = {};
        int32_t lToken = 0;
        double dBid = 0;
        double dAsk = 0;
        double dSpot = 0;
        int16_t nPrecision = 0;
        double dChange = 0;
        double dChangePercent = 0;
    };
    struct ASSETNAMEPRECISION {
        std::string strName;
        int16_t nPrecision = 2;
    };

    CAssetWindow();
    ~CAssetWindow() override;

    // The factory's view classes of type 6 ("CAssetWindow", "CIndexWindow").
    static constexpr const char* kViewClassNames[2] = {"CAssetWindow", "CIndexWindow"};
    static void Register();
    static void Unregister();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;
    int GetNumericId() override;
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    uint16_t GetStateBlock(std::vector<uint8_t>* block) override;
    void ApplyThemeState(const uint8_t* data, size_t size) override;
    BOOL LoadSettings(int value) override;
    BOOL SaveSettings() override;
    void HideView() override;
    bool HandlesCommand(UINT id) const override;

    // The nineteen-field layout value of the window as it is now.
    std::string SettingsText() const;
    // The frame's rectangle in the MDI area's coordinates, and the grid's in the view's.
    RECT FrameRect() const;
    RECT GridRect() const;
    const IndexWindowLayout& GetLayout() const { return m_Layout; }
    int GetScrollPos() const { return m_nScrollPos; }
    // The row at a display position (-1 past the last).
    int GetRowAt(int position) const { return RowAt(position); }

    // ---- state, for the commands and tests ----
    CGridCtrl* GetGrid() const { return m_pGrid.get(); }
    CScrollBar* GetScrollBar() const { return m_pScrollBar.get(); }
    CButton* GetRotateButton(int down) const { return (down ? m_pDownButton : m_pUpButton).get(); }
    const std::vector<ASSET_DATA>& GetRows() const { return m_Rows; }
    int GetRowOfToken(int32_t token) const;
    int GetAssetCount() const { return m_nAssetCount; }
    int IsShortDisplay() const { return m_nShortDisplay; }
    int GetGridLines() const { return m_nGridLines; }
    // The scroll step: 16 pixels, 17 while horizontal grid lines are drawn.
    int ScrollStep() const { return m_nGridLines == 1 ? 17 : 16; }
    const COLOR_INDEX& GetColours() const { return m_Colours; }

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnTimer(UINT id) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnVScroll(UINT code, UINT pos, CWidgetWnd* scrollBar) override;

private:
    void ShowContextMenu();
    void OnDisplayCommand(UINT id);
    void OnRowsVisibleCommand(int position);
    void OnRotateUp();
    void OnRotateDown();
    void ToggleColumnCommand(int column, int width, RECT& frame, RECT& grid);
    void SwitchDisplayMode(RECT& frame, RECT& grid);
    void ToggleCaptionCommand(RECT frame);
    void ExportGrid();
    void CopyGrid();
    // Visible rows among the first assetCount display positions, as commands 56 and 60 count them.
    int CountedVisibleRows() const;
    int VisibleRows() const;
    int RowAt(int position) const;
    void MoveFrame(const RECT& rect);
    void MoveGrid(const RECT& rect);
    void SetGridLines(int32_t on);
    // Buttons shown in short display, the scroll bar in full display.
    void ShowModeControls();
    void ApplyLayoutRecord();
    // The parsed value applied; false (nothing changed) when a field does not parse.
    bool ApplySettingsText(const std::string& text);
    void ScrollRangeAfterRowChange(int visibleBefore, bool shown);
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    LRESULT OnColoursChanged();
    // Tells the window table whether the board is shown (the UI helper sends 7214 only then).
    void PublishVisibility(bool shown);
    void InitGrid();
    // Columns 1 to 5 in the enlarged price font (type 7) while the session's flag is 1, else type 1.
    void ApplyPriceFont();
    void SetScrollRange();
    // The row of the token, added (unnamed, precision 4) when the board has room; -1 when not.
    int FindOrAddRow(int32_t token);
    // msg: the window's copy in host order; raw and length: the message as received.
    void ApplyAssetPrices(const ASSET_PRICE_MESSAGE& msg, const uint8_t* raw, int length);
    void ShowAssetPrices();
    void ApplyAssetBestPrices(int32_t token, int32_t buyPrice, int32_t sellPrice);
    void ShowAssetBestPrices();
    // The row of the last token: bid, ask and spot, and with the change its two cells, each marked
    // in the colours of its move (a falling ask in the increment ones).
    void ShowAssetRow(bool withChange);
    // The token, and the master's name and precision (none and 4 for an asset it does not hold).
    void NameRow(ASSET_DATA& d, int32_t token) const;
    void WriteAssetPrices(const ASSET_PRICE_MESSAGE& msg, const std::string& instrument);
    void ForwardUnderlying(const ASSET_PRICE_MESSAGE& msg, const uint8_t* raw, int length);
    // The cell's text as a number (0 when empty).
    double CellValue(int row, int column) const;
    void WriteMarked(int row, int column, double value, int decimals, int entry);

    COLOR_INDEX m_Colours{};
    int32_t m_nScrollPos = 0;
    std::unique_ptr<CGridCtrl> m_pGrid;
    std::unique_ptr<CScrollBar> m_pScrollBar;
    std::unique_ptr<CButton> m_pUpButton;
    std::unique_ptr<CButton> m_pDownButton;
    int16_t m_nShortDisplay = 1;
    int16_t m_nCaptionShown = 0;
    int32_t m_nGridLines = 1;
    int16_t m_nAssetCount = 0;
    int32_t m_lLastToken = 0;
    std::vector<ASSET_DATA> m_Rows;
    std::map<int32_t, int32_t> m_RowByToken;
    std::map<int32_t, ASSETNAMEPRECISION> m_NameByToken;
    // Tokens refused a row once the board was full, logged once each.
    std::set<int32_t> m_RefusedTokens;
    CFont m_Font;
    IndexWindowLayout m_Layout;
};
