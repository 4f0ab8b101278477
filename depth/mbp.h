// CMBP: the market-by-price window (window type 5). One contract's price book (one token, one book
// type) as a panel of four one-line grids (title, contract, prices, statistics), a five-level buy
// ladder beside a five-level sell ladder, and a totals line under each ladder with the side's total
// quantity and the carrying cost of its best price.
//
// The inquiry helper hands it a contract (SetToken, SetBookType, SetUnderlying, SetContract, the
// precision) and posts it the 1021 answer; from then on it follows its contract from 1021, 7200,
// 7208 (through the UI helper, which forwards by the view the window publishes), 6013, 7305, 7340
// and the asset window's WM_UNDERLYING_DATA. Every message is decoded from its own node into a
// host-order record once; nothing is converted in place.
//
// The per-update reads of the local database (security record, instrument code, carrying-cost
// inputs) are kept per contract from the hand-over and refreshed by the messages that change them
// (7305/7340 statuses, the underlying's value), so a burst of 7208s reads nothing from disk.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wire/depthrecords.h"
#include "inquiry/depthviewstate.h"
#include "inquiry/ladderview.h"
#include "inquiry/primaryinquiry.h"
#include "ldb/records.h"
#include "platform/gdi.h"
#include "session/colourblocks.h"

class CGridCtrl;


// Ids of the window's grids and their fixed ids.
enum MbpGridId : UINT {
    kMbpContractGrid = 1,
    kMbpStatsGrid = 2,
    kMbpBuyGrid = 3,
    kMbpBuyTotalsGrid = 4,
    kMbpSellGrid = 5,
    kMbpSellTotalsGrid = 6,
    kMbpTitleGrid = 7,
    kMbpPricesGrid = 8,
};

// The commands of its own beside the shared ones (LadderCommand).
enum MbpCommand : UINT {
    kMbpCmdBuyColumn0 = 59,   // .. 61
    kMbpCmdSellColumn0 = 62,  // .. 64
    kMbpCmdHeader = 67,
};

// The underlying as the inquiry helper hands it over.
struct MBP_UNDERLYING {
    int32_t lAssetId = 0;
    int16_t nBookType = 0;
    int16_t nField = 0;
    int32_t lValue = 0;
};

// The colour block (COLOR_MBP): background, foreground, increment and decrement highlights, their
// texts, selection background and foreground.
class CMBP : public CLadderView, public IColourBlockWindow {
public:
    CMBP();
    ~CMBP() override;
    static void Register();

    // ---- the hand-over, in the order the helper calls them ----
    void ClearView();
    void SetToken(int32_t token);
    // Sets the book-type filter at every hand-over (a reused window showed nothing of another book).
    void SetBookType(int16_t bookType);
    void SetUnderlying(const MBP_UNDERLYING& underlying);
    void SetContract(const INQUIRY_CONTRACT& contract, int32_t answerInWireOrder);

    // ---- what tests and the helpers read ----
    int32_t GetTokenFilter() const { return m_lTokenFilter; }
    int16_t GetBookTypeFilter() const { return m_nBookTypeFilter; }
    int32_t GetUnderlyingValue() const { return m_Underlying.lValue; }
    CGridCtrl* Grid(UINT id) const;
    const COLOR_MBP& Colours() const { return m_Colours; }
    int GetHighlight() const { return m_bHighlight; }
    int GetGridLines() const { return m_bGridLines; }
    // 1 while the window shows a contract (its frame shown).
    bool IsBusy() const;

    // ---- computations the cells show ----
    // The carrying cost of a price to the display contract's expiry; valid 0 when it cannot be had.
    double ComputeCarryCost(const INQUIRY_CONTRACT& contract, int32_t price, int16_t* valid);
    static bool IsNumberText(const std::string& text);

    // ---- the view operations ----
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    uint16_t GetStateBlock(std::vector<uint8_t>* block) override;
    void ApplyThemeState(const uint8_t* data, size_t size) override;
    BOOL SaveSettings() override;
    int GetNumericId() override;
    void HideView() override;
    bool HandlesCommand(UINT id) const override { return id >= 51 && id <= 67; }
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;

    // Market-1 drawing, overridable by a derived window.
    virtual void ShowMarketInfo();
    virtual void ShowLadderRow(int index);
    virtual void OnLadderDepth(int filledBuy, int filledSell);
    virtual void ShowContextMenu();
    virtual void OpenOrderWindow(int side, int32_t extra);
    void OnMenuCommand(UINT id) override;
    virtual void InitGrids();

    // What sets one window's reports apart: the two panel lines side by side (or stacked), and the
    // separators in front of the sell totals (empty: the destination's group separator, the print's).
    struct ReportShape {
        bool bPanelStacked = false;
        std::string strExportTotals;
        std::string strPrintCaption = std::string(17, ' ') + "|" + std::string(7, ' ');
        std::string strPrintTotals = "\t\t        |     ";
    };
    virtual ReportShape GetReportShape() const { return {}; }
    // Where the order requests read a ladder's price and quantity, and the requester kinds of a
    // request filled for the order keys and of one opened from a ladder row.
    struct OrderColumns {
        int nBuyPrice = 2, nBuyQuantity = 1, nSellPrice = 0, nSellQuantity = 1;
        int16_t nKeysRequester = 3, nLadderRequester = 4;
    };
    virtual OrderColumns GetOrderColumns() const { return {}; }
    // The report lines (clipboard and file share them; separators by destination).
    std::vector<std::string> ReportLines(const std::string& cell, const std::string& group, bool exporting = false) const;
    std::vector<std::string> PrintLines() const;
    void CopyToClipboard();
    void ExportToFile();
    void FillPrintView();
    // The settings text "MBP-%d" holds.
    std::string SettingsText() const;

protected:
    // A derived window of its own type.
    explicit CMBP(int windowType);
    // The window's font (entry 3 of the session's table).
    void CreateViewFont();
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnTimer(UINT id) override;
    void OnPaint() override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;

    struct LevelSide {
        int32_t lQuantity = 0;
        int32_t lPrice = 0;
        int16_t nOrders = 0;
        int16_t nSide = 0;
    };
    struct LevelRow {
        LevelSide buy;
        LevelSide sell;
    };
    struct MarketRecord {
        int16_t nStatus = 0;
        char cStatusLetter = ' ';
        int16_t nBookType = 0;
        std::string strInstrument, strSymbol, strSeries, strOptionType;
        int32_t lExpiry = 0;
        int32_t lStrike = 0;
        int32_t lVolume = 0;
        int32_t lHigh = 0, lLow = 0, lLast = 0;
        char cNetChange = ' ';
        int32_t lPercentChange = 0;
        int32_t lAverage = 0;
        int16_t nBuyTotalFlag = 0, nSellTotalFlag = 0;
        double dTotalBuy = 0, dTotalSell = 0;
        int32_t lUnderlyingShown = 0;
    };
    // What the local database gives a contract, read once per hand-over.
    struct ContractReads {
        bool haveSecurity = false;
        ldb_security_info security{};
        int instrumentCode = 0;
        double multiplier = 1000;
        bool carryKnown = false;   // the carrying-cost key found its token
        double years = 0;
        int32_t carryToken = 0;
    };

    // Takes the rest of the burst along: a picture of the window's book that a later one of the
    // burst draws again whole is applied but not drawn.
    LRESULT OnHostBurst(WPARAM wParam, LPARAM lParam);
    // A picture (7208) of the window's book that the window draws when it is shown.
    bool IsOwnPicture(WPARAM wParam, LPARAM lParam) const;
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam, bool draw = true);
    LRESULT OnUnderlyingData(WPARAM wParam, LPARAM lParam);
    int ApplyBook(const depth::TradeInfo& trade, const depth::Level (&levels)[10], const depth::Trailer& trailer,
                  int16_t buyFlag, int16_t sellFlag, bool fromAnswer, int market);
    int ApplyUnderlyingBroadcast(const std::vector<depth::MbpRecord>& records);
    int ApplySecurityOpen(const uint8_t* msg, size_t length, int market);
    int ApplySecurityStatus(const uint8_t* msg, size_t length, int market);
    void DrawDepth(int market);
    void ResetRecord();
    void SetBatchPaint(int on);
    void ShowTotals(int market);
    void ShowMarketInfoCM();
    void ShowTitleLines();
    void ShowLadderRowCM(int index);
    void DrawLadderRow(int index, int market);
    bool ReadContract(int32_t token);
    void ApplyHighlight(int on);
    void ApplyColours();
    void SetToolTip(CGridCtrl* grid, int column, const std::string& text);
    void MarkCompare(CGridCtrl* grid, int column, double now, double old);
    int32_t OldPrice(CGridCtrl* grid, int row, int column) const;
    // What atof reads of a cell's text; a price written by PutPrice is read without parsing.
    static double ShownNumber(CGridCtrl* grid, int row, int column);
    static void PutPrice(CGridCtrl* grid, int row, int column, const char* text, int32_t hundredths, int decimals);
    void Publish();
    void PanelLines(const ReportShape& shape, std::vector<std::string>& out) const;
    // Notifications of the grids.
    BOOL OnGridNotify(UINT id, const void* note, LRESULT* result);
    int NavigateLadders(UINT id, UINT key);
    int FilledRows(CGridCtrl* ladder) const;
    void SelectRow(CGridCtrl* grid, int row);
    void ClearSelection(CGridCtrl* grid);
    void ToggleColumn(CGridCtrl* ladder, int column);
    virtual void ToggleHeaders();
    virtual int DefaultWidth(bool buy, int column) const;

    COLOR_MBP m_Colours;
    int32_t m_nAnswerInWireOrder = 1;
    INQUIRY_CONTRACT m_Contract{};
    LADDER_VIEW_STATE m_State;
    std::array<std::unique_ptr<CGridCtrl>, 9> m_Grids;  // by id 1..8
    int32_t m_nMarket = 1;
    INQUIRY_CONTRACT m_Display{};
    MBP_UNDERLYING m_Underlying;
    int16_t m_nBookTypeFilter = -1;
    int32_t m_lTokenFilter = -1;
    int32_t m_bGridLines = 0;
    int32_t m_bHighlight = 1;
    MarketRecord m_Record;
    LevelRow m_Incoming[5];
    LevelRow m_Shown[5];
    int32_t m_DefaultWidths[2][3] = {};
    ContractReads m_Reads;
    int32_t m_lReadToken = -1;
    CFont m_font;
    std::unique_ptr<CBrush> m_pBrush;
    bool m_bPublishedVisible = false;
    // The statistics cell that shows the underlying's value.
    UINT m_nUnderlyingGrid = kMbpPricesGrid;
    int m_nUnderlyingColumn = 4;
};
