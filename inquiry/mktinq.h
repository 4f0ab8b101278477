// CMktInq (window type 11, view class "CMktInq"): the answer of a market inquiry as a grid of 8
// rows and 12 columns, each label cell followed by its value cell: the contract, prices, the last
// trade, traded quantity and change, open interest, best buy and sell, and the derived cost of
// carry, implied volatility, dividend and interest rate. Made by the factory when the helper
// first needs it and reused: each answer lays out and fills the whole grid again. While filling
// it stores the contract's life-time high and low and its open interest, so that later
// inquiries can be answered locally.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "inquiry/primaryinquiry.h"
#include "platform/gdi.h"
#include "session/colourblocks.h"
#include "winbase/mdichildview.h"

class CGridCtrl;

class CMktInq : public CMDIChildView, public IColourBlockWindow {
public:
    static constexpr UINT kGridId = 1;
    static constexpr int kRows = 8;
    static constexpr int kColumns = 12;
    // The context menu's commands.
    enum : UINT { kCmdConfiguration = 1, kCmdPreview = 2, kCmdCaption = 3, kCmdPrint = 4 };
    // The colour block's slots.
    enum Colour { kBackground, kValueText, kLabelText };

    CMktInq();
    ~CMktInq() override;
    // The factory's view class of type 11.
    static void Register();

    // ---- what the helper sets before it posts an answer ----
    // wireOrder: 1 when the answer's numbers are in the host's byte order.
    void InitFromInquiry(const INQUIRY_CONTRACT& contract, int32_t wireOrder);
    // "Mkt  Inquiry  as  of  " and the application clock's time.
    void SetCaptionTime();

    // ---- view operations ----
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    BOOL LoadSettings(int value) override;
    BOOL SaveSettings() override;
    int GetNumericId() override;
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;

    // ---- state, for the commands and tests ----
    CGridCtrl* GetGrid() const { return m_pGrid.get(); }
    std::string Cell(int row, int column) const;
    const INQUIRY_CONTRACT& GetContract() const { return m_Contract; }
    int32_t GetInterestRate() const { return m_lInterestRate; }
    char GetModel() const { return m_cModel; }
    const COLOR_SECMKTINQUIRY& GetColours() const { return m_Colours; }
    // The print view's body: an empty line before each row's line.
    std::vector<std::string> PrintLines() const;
    // The cells' tips, by row and column, as registered after the last fill.
    std::string CellTip(int row, int column) const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnPaint() override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The numbers of the answer, in host order.
    struct ANSWER {
        int32_t lToken = 0;
        int16_t nStatus = 0;
        int32_t lTradedQuantity = 0, lLastPrice = 0;
        char cChangeIndicator = ' ';
        int32_t lLastQuantity = 0, lLastTime = 0;
        int32_t lClose = 0, lOpen = 0, lHigh = 0, lLow = 0, lLifeHigh = 0, lLifeLow = 0;
        int32_t lBuyPrice = 0, lBuyQuantity = 0, lSellPrice = 0, lSellQuantity = 0;
        int32_t lOpenInterest[7] = {};  // opening, closing, current, day high, day low, life high, life low
    };

    LRESULT OnInquiryAnswer(WPARAM wParam, LPARAM lParam);
    LRESULT OnColoursChanged();
    void OnMenuCommand(UINT id);
    void ShowContextMenu();
    void LayoutGrid();
    void FillGrid(const uint8_t* answer);
    void FillContractRow();
    void SetValueCell(int row, int column, const std::string& text);
    void LoadPricingParameters(int32_t underlying);
    // Cost of carry and implied volatility of the answer's contract; the interest rate member
    // follows the contract's own record.
    void ComputeDerived(const ANSWER& a, double* carry, double* volatility, int32_t* dividend);
    void AddCellTips();
    // Fills the print view; command 0 only fills. False while it prints.
    bool BuildPrintText(UINT command);

    char m_cModel = 0;
    int32_t m_lInterestRate = 0;
    int32_t m_lSecondRate = 0;
    COLOR_SECMKTINQUIRY m_Colours{};
    int32_t m_nWireOrder = 1;
    INQUIRY_CONTRACT m_Contract{};
    CFont m_Font;
    std::unique_ptr<CGridCtrl> m_pGrid;
    RECT m_CreateRect{};
    std::vector<std::string> m_Tips;
};
