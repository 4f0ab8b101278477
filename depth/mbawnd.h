// CMBAWnd: the market-by-aggregate window (window type 73, one pre-created instance). The dealer
// names a contract, picks one of six views (and for the user-defined ones a side and a target),
// presses Enter; the window checks the entries, sends the view's request through its CMBA and
// shows the cumulative rows in a buy grid and a sell grid of five rows, with the mid price above.
// Answers and broadcasts keep the rows current until an entry changes or the window is hidden.
//
// Files: mbawnd.cpp (layout, opening, checks, requests, the delivered rows, colours);
// mbawnd_commands.cpp (notifications, keys, order windows, menu, reports, view state).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "inquiry/depthviewstate.h"
#include "depth/mba.h"
#include "platform/gdi.h"
#include "session/colourblocks.h"
#include "winbase/mdichildview.h"

class CGEdit;
class CGridCtrl;

enum MbaGridId : UINT { kMbaBuyGrid = 100, kMbaSellGrid = 101 };

// The entry edits (control ids) and the labels.
enum MbaEdit : int {
    kMbaInstrument = 0,
    kMbaSymbol,
    kMbaExpiry,
    kMbaStrike,
    kMbaOptionType,
    kMbaView,
    kMbaSide,
    kMbaCumQty,
    kMbaCumValue,
    kMbaWap,
    kMbaEditCount
};
enum MbaLabel : int {
    kMbaTitleLabel = 5,
    kMbaStatusLabel = 10,
    kMbaMidCaption = 12,
    kMbaMidLabel = 13,
    kMbaHintLabel = 14,
    kMbaDescriptionLabel = 15,
    kMbaLabelCount = 16
};

// The command of its own beside the shared ones (LadderCommand; no preview or print here).
enum MbaCommand : UINT {
    kMbaCmdHeader = 67,
};

// The view state exchanged with the frame: three flags, then two texts packed with their NULs.
struct MBA_VIEW_STATE {
    int32_t nBuyHeader = 1;
    int32_t nSellHeader = 1;
    int32_t nGridLines = 0;
    int32_t nHighlight = 1;
    std::string strText1;
    std::string strText2;
    std::string strTitle;
};

class CMBAWnd : public CMDIChildView, public IColourBlockWindow {
public:
    CMBAWnd();
    ~CMBAWnd() override;
    static void Register();

    // ---- what tests and the frame read ----
    CGridCtrl* Grid(UINT id) const { return id == kMbaBuyGrid ? m_pBuy.get() : id == kMbaSellGrid ? m_pSell.get() : nullptr; }
    CGEdit* Entry(int index) const;
    std::string EntryText(int index) const;
    std::string LabelText(int index) const;
    int GetCurrentView() const { return m_nView; }
    const CMBA& Aggregate() const { return m_Mba; }
    const COLOR_MBA& Colours() const { return m_Colours; }
    int GetHighlight() const { return m_bHighlight; }
    int GetGridLines() const { return m_bGridLines; }

    // ---- the view operations ----
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    uint16_t GetStateBlock(std::vector<uint8_t>* block) override;
    void ApplyThemeState(const uint8_t* data, size_t size) override;
    int GetNumericId() override;
    void HideView() override;
    void OnSelectionChange(UINT id) override;
    void OnEnterKey(UINT id, UINT keyFlags) override;
    bool HandlesCommand(UINT id) const override { return id >= 51 && id <= 67; }
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;

    // ---- the pieces the keys and commands call ----
    // 1 sent; 0 refused, the message and the edit to focus kept for the caller.
    int SendInquiry();
    void ResetRequest();
    void ClearDisplay();
    void UpdatePrecision();
    void SetStatusText(const std::string& text);
    void OpenOrderWindow(int side, int32_t click);
    void OnMenuCommand(UINT id);
    // The report's lines; exporting: the file's first and last lines, else the copy's.
    std::vector<std::string> ReportLines(const std::string& cell, const std::string& sides, bool exporting) const;
    void ExportToFile();
    void CopyToClipboard();

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT id) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;

private:
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    void ShowPendingRefusal();
    void OnViewChanged();
    void OnInstrumentChanged();
    int InstrumentCode(const std::string& name) const;
    bool CheckContractFields() const;
    bool BuildRequestParams(MBA_REQUEST_PARAMS& params, ldb_security_info& security);
    void Refuse(UINT message, int edit);
    void BlankUnfilledRows();
    void ShowRows(const MBA_ROW* rows);
    void ShowRowSide(const MBA_ROW& row, int index, bool buy);
    void ShowSingleRow(const MBA_ROW& row);
    void RestoreSelection(int16_t code);
    void ShowCaption();
    void Publish();
    void ApplyColours();
    void StoreContractKey();
    void ShowContextMenu();
    void SetGridLines(int on);
    void ToggleHeaders();
    BOOL OnGridNotify(UINT id, const void* note, LRESULT* result);
    void MoveSelectionByKey(UINT id, UINT key);
    int LastDataRow(CGridCtrl* grid, bool buy) const;
    bool TabToGrid(int edit, bool shift);
    void FocusOnShow(uint8_t value);
    void ClearSelection(CGridCtrl* grid);
    // Price and cumulative quantity texts of a grid's selected row (row 0 when none).
    bool RowOrderTexts(bool buyGrid, int row, std::string& price, std::string& quantity) const;

    COLOR_MBA m_Colours;
    MBA_VIEW_STATE m_State;
    std::unique_ptr<CGridCtrl> m_pBuy;
    std::unique_ptr<CGridCtrl> m_pSell;
    CMBA m_Mba;
    int m_nMarket = 1;
    int m_nView = -1;
    int m_nSeparatorY = 95;
    RECT m_rcBuy{};
    RECT m_rcSell{};
    UINT m_nPendingMessage = 0;
    std::string m_strPending;
    int m_nPendingEdit = 0;
    std::string m_strViewName;
    int32_t m_bHighlight = 1;
    int32_t m_bGridLines = 0;
    int32_t m_bDisplayCleared = 1;
    int32_t m_nSide = 1;
    // The contract key of the order windows: instrument, symbol, expiry, strike, option type.
    std::array<std::string, 5> m_Key;
    CFont m_font;
    std::unique_ptr<CBrush> m_pBrush;
};
