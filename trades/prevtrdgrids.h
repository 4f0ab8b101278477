// The result of a previous-trades inquiry as both previous-trades windows show it: three grids (a
// one-row summary of the contract's market, a page of up to four trades, a one-row line of buy and
// sell totals), their layouts for each market, the filling from a page, the right-button menu's
// grid commands and the report made from the grids (copy, export, print).
//
// The inquiry window (type 33) has a user-id column in its trade grid (12 columns); the display
// window (type 34) has not (11 columns). Columns are named here by the inquiry window's numbers
// and mapped to the display window's. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/wintypes.h"
#include "trades/prevtrdmodel.h"

class CGridCtrl;
class CMDIChildView;
class CMenu;
class CWidgetWnd;

// The grids' control ids.
enum PrevTrdGridId : UINT {
    kPrevTrdSummaryGrid = 1,
    kPrevTrdTradeGrid = 2,
    kPrevTrdTotalsGrid = 3,
};

// The grid menu's commands (the windows add the configuration and caption items).
enum PrevTrdCommand : UINT {
    kPrevTrdCmdHeader = 22400,
    kPrevTrdCmdConfig = 22401,
    kPrevTrdCmdGridLines = 22402,
    kPrevTrdCmdExport = 22403,
    kPrevTrdCmdCopy = 22404,
    kPrevTrdCmdCaption = 22405,
    kPrevTrdCmdPreview = 22406,
    kPrevTrdCmdPrint = 22407,
    kPrevTrdCmdFirstColumn = 22408,
    kPrevTrdCmdLastColumn = 22418,
};

// The trade grid's columns by the inquiry window's numbers.
enum PrevTrdColumn : int {
    kPtcBuySell = 0,
    kPtcOpenClose,
    kPtcCoverUncover,
    kPtcParticipant,
    kPtcUserId,
    kPtcOrderNumber,
    kPtcAccount,
    kPtcTradeNumber,
    kPtcQuantity,
    kPtcPrice,
    kPtcTime,
    kPtcGiveUp,
    kPtcCount
};

// Which summary tooltips a layout registers.
enum class PrevTrdSummaryTips { Derivatives, CapitalOnCO, CapitalOnCM };

class CPrevTrdGrids {
public:
    // inquiry: the inquiry window's grids (user-id column, its widths and texts); top: the summary's.
    CPrevTrdGrids(bool inquiry, int top);
    ~CPrevTrdGrids();
    CPrevTrdGrids(const CPrevTrdGrids&) = delete;
    CPrevTrdGrids& operator=(const CPrevTrdGrids&) = delete;

    bool Create(CWidgetWnd* parent, COLORREF text, COLORREF background, COLORREF lines);
    CGridCtrl* Grid(UINT id) const;
    bool IsGrid(UINT id, HWND from) const;
    // The trade grid's column of an inquiry-window column number; -1 none.
    int Column(int inquiryColumn) const;
    int TradeColumnCount() const { return m_bInquiry ? 12 : 11; }
    // The grids placed for the parent's client width; the trade grid's top follows its header.
    void Place(int clientLeft, int clientRight);
    void Show(bool show);
    void SetColours(COLORREF text, COLORREF background, COLORREF lines, COLORREF selection);

    // ---- layouts ----
    void ApplyLayoutFO(PrevTrdSummaryTips tips);
    void ApplyLayoutCM(PrevTrdSummaryTips tips);
    void SetTitlesFO();
    // The tooltip of a trade-grid column header: false when not handled; text empty for none.
    bool ColumnTip(int column, std::string* text) const;

    // ---- filling ----
    void Clear();
    // Precision and multiplier of the symbol's security record (2 and 1000 when it has none).
    static void SymbolPrecision(const std::string& symbol, int* precision, double* multiplier);
    // The summary's contract texts (columns 0 to 7) in a layout's columns, and its market data.
    void ShowContract(const char* contractText, int16_t status, PrevTrdSummaryTips layout);
    void SetSummaryToken(int32_t token);
    int32_t SummaryToken() const;
    void ShowMarketStats(const PRVTRD_STATS& stats, int precision);
    // The derivatives rows; accountByKind: the member's id in place of a pro trade's account (type 34).
    void ShowRowsFO(const PRVTRD_ROW_FO* rows, const char* filterBroker, int precision, bool accountByKind);
    void ShowRowsCM(const PRVTRD_ROW_CM* rows, int precision, const char* orderFormat);
    // The totals as given (counts and quantities, the values with 2 decimals unless valuePrecision).
    void ShowTotals(const PRVTRD_TOTALS& totals, int precision, int valuePrecision = 2);

    // ---- menu and commands ----
    // The right-button menu at the cursor, its commands sent to owner: the configuration and
    // caption items carry the window's own commands; market: 0 capital market, 1 derivatives.
    void TrackMenu(CWidgetWnd* owner, UINT configCommand, UINT captionCommand, bool captionShown, int market) const;
    void AppendGridItems(CMenu& menu, UINT captionCommand, bool captionShown) const;
    void AppendOutputItems(CMenu& menu) const;
    void AppendColumnItems(CMenu& columns, int market) const;
    // Header, grid lines and column toggles; false for another command.
    bool OnCommand(UINT id, int clientLeft, int clientRight);
    int DefaultWidth(int inquiryColumn) const;
    void ToggleColumn(int inquiryColumn);
    bool GridLines() const { return m_bGridLines != 0; }

    // The frame's placement and caption (both windows: 700 x 203, "Previous Trades").
    static void SetFrameLayout(CMDIChildView* view, int top, int bottom, uint8_t zOrder, uint8_t viewFlag);

    // ---- the report ----
    // The three grids' visible lines, each after an empty line and behind 12 blanks.
    std::vector<std::string> ReportBody(const std::string& separator) const;
    // The copy and export report: title, body, an empty line, the end line.
    std::vector<std::string> Report(const std::string& separator) const;
    // The export: every cell of the three grids selected, then the file the user names.
    void Export(CWidgetWnd* owner);
    void Copy(CWidgetWnd* owner) const;
    // The print view filled and sent preview (57609) or print (57607); false while it prints.
    bool Print(CWidgetWnd* owner, UINT command) const;

private:
    void AddCellTips(UINT grid, const char* const* tips, int count);
    // The width a shown trade column takes: its layout's width, or its title's when that is wider
    // and the screen has room for every title (m_bFitTitles).
    int Fitted(int gridColumn, int width) const;
    int TitleFitted(int gridColumn, int width) const;
    void SetTradeWidths(const std::vector<int>& widths);
    void SetTotalsWidths();

    bool m_bInquiry;
    int m_nTop;
    int m_bGridLines = 0;
    bool m_bFitTitles = false;
    CFont m_Font;
    std::array<std::unique_ptr<CGridCtrl>, 4> m_Grids;  // by id 1..3
};
