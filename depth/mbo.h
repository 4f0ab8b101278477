// CMBO: the market-by-order window (window type 12). One order book (token, book type, auction
// number) as a header line with the contract and its trade figures, an auction line (filled for
// the auction book only), the five best buy orders beside the five best sell orders, and a total
// under each side.
//
// The inquiry helper (CMBOCM) hands it the keys and the contract through IMboWindow and posts it
// the 1011 answer in the wire form; from then on it follows its book from the 7200s of market 1
// (430 bytes) and the auction status broadcast 6581. Each message is decoded from its own node
// once; nothing is converted in place. The keys stay until Escape.
//
// The first window also has the factory make the hidden handler of type 43 on thread 3
// (CMBOThrdHndlr), which nothing is sent to.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wire/depthrecords.h"
#include "inquiry/depthviewstate.h"
#include "depth/depthwindows.h"
#include "inquiry/ladderview.h"
#include "inquiry/primaryinquiry.h"
#include "platform/gdi.h"
#include "session/colourblocks.h"

class CGridCtrl;

enum MboGridId : UINT {
    kMboHeaderGrid = 1,
    kMboAuctionGrid = 2,
    kMboBuyGrid = 3,
    kMboBuyTotalGrid = 4,
    kMboSellGrid = 5,
    kMboSellTotalGrid = 6,
};

// The commands of its own beside the shared ones (LadderCommand).
enum MboCommand : UINT {
    kMboCmdBuyColumn0 = 59,   // .. 63
    kMboCmdSellColumn0 = 64,  // .. 68
    kMboCmdHeader = 71,
};

class CMBO : public CLadderView, public IMboWindow, public IColourBlockWindow {
public:
    CMBO();
    ~CMBO() override;
    static void Register();

    // ---- IMboWindow: the hand-over ----
    void SetToken(int32_t token) override;
    void SetBookType(int16_t bookType) override;
    void SetAuctionNumber(int16_t auctionNumber) override;
    void SetRequestKey(const INQUIRY_CONTRACT& contract, int32_t answerInWireOrder) override;
    void SetTitleTime(int32_t seconds) override;

    // ---- what tests and the shell read ----
    int32_t GetToken() const { return m_lToken; }
    int16_t GetBookType() const { return m_nBookType; }
    int16_t GetAuctionNumber() const { return m_nAuctionNumber; }
    CGridCtrl* Grid(UINT id) const;
    std::string TitleText() const;
    int GetHighlight() const { return m_bHighlight; }
    int GetGridLines() const { return m_bGridLines; }
    int DefaultWidth(bool buy, int column) const { return m_DefaultWidths[buy ? 0 : 1][column]; }
    const COLOR_MBO& Colours() const { return m_Colours; }

    // ---- the view operations ----
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    uint16_t GetStateBlock(std::vector<uint8_t>* block) override;
    void ApplyThemeState(const uint8_t* data, size_t size) override;
    BOOL SaveSettings() override;
    int GetNumericId() override;
    void HideView() override;
    bool HandlesCommand(UINT id) const override { return id >= 51 && id <= 71; }
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;

    // ---- reports ----
    // The export and copy lines with the cell and group separators of the output.
    std::vector<std::string> ReportLines(const std::string& cell, const std::string& group) const;
    // The print lines after the two title lines.
    std::vector<std::string> PrintLines() const;
    std::string SettingsText() const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnTimer(UINT id) override;
    void OnPaint() override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;

private:
    struct OrderSlot {
        int32_t lTraderId = 0;
        int32_t lQuantity = 0;
        int32_t lPrice = 0;
        std::string strTerms;
        int32_t lMinFill = 0;
        int16_t nSide = 0;
    };
    struct OrderRow {
        OrderSlot buy;
        OrderSlot sell;
    };
    struct MarketBlock {
        int16_t nBookType = 0;
        std::string strInstrument, strSymbol, strSeries;
        int16_t nStatus = 0;
        int32_t lVolume = 0, lHigh = 0, lLow = 0, lLast = 0;
        char cNetChange = ' ';
        int32_t lChange = 0;
        int32_t lAverage = 0;
        int16_t nAuctionNumber = 0;
        char cAuctionStatus = ' ';
        char cInitiatorSide = ' ';
        int32_t lInitiatorPrice = 0, lInitiatorQuantity = 0, lAuctionPrice = 0, lAuctionQuantity = 0;
        double dTotalBuy = 0, dTotalSell = 0;
    };

    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    int ApplyDepthRecord(const uint8_t* msg, int length, int market);
    int ApplyAuctionStatus(const uint8_t* msg, size_t length);
    void ClearMarketBlock();
    void FillHeader();
    void FillOrderRow(int index);
    void FillTotals();
    void InitGrids();
    void SetToolTip(CGridCtrl* grid, int column, const std::string& text);
    void ClearToolTip(CGridCtrl* grid, int column);
    void SetPalettes();
    void ApplyColours();
    // A cell with its change mark: the palette entry by the new value against the one shown.
    void MarkedText(CGridCtrl* grid, int row, int column, const std::string& text, double now, double old,
                    bool lowerIsBetter = false);
    void PlainMark(CGridCtrl* grid, int row, int column, const std::string& text, int entry);
    std::string PriceText(int32_t hundredths) const;
    double ShownPrice(CGridCtrl* grid, int row, int column) const;
    // Commands, notifications and the reports' pieces (mbo_commands.cpp).
    void ShowContextMenu();
    void OnMenuCommand(UINT id) override;
    BOOL OnGridNotify(UINT id, const void* note, LRESULT* result);
    void ToggleColumn(CGridCtrl* grid, int column);
    void PlaceOrderGrids(int top);
    void ClearSelection(CGridCtrl* grid);
    void SetHighlight(int on);
    void CopyToClipboard();
    void ExportToFile();
    void FillPrintView();

    COLOR_MBO m_Colours;
    int32_t m_nAnswerInWireOrder = 1;
    INQUIRY_CONTRACT m_Contract{};
    LADDER_VIEW_STATE m_State;
    std::array<std::unique_ptr<CGridCtrl>, 7> m_Grids;  // by id 1..6
    int16_t m_nBookType = -1;
    int32_t m_lToken = -1;
    int16_t m_nAuctionNumber = -1;
    MarketBlock m_Block;
    OrderRow m_Received[5];
    OrderRow m_Shown[5];
    char m_cStatusLetter = ' ';
    int32_t m_bHighlight = 1;
    int32_t m_bGridLines = 0;
    int32_t m_DefaultWidths[2][5] = {};
    std::string m_strTitleLabel;  // the title label's text
    CFont m_font;
    std::unique_ptr<CBrush> m_pBrush;
};

// The hidden market-by-order handler (window type 43) on thread 3; it receives nothing.
class CMBOThrdHndlr : public CWnd {
public:
    CMBOThrdHndlr() = default;
    ~CMBOThrdHndlr() override;
    static void InstallFactory();
};
