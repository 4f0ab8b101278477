// C91TBillMBP: the market-by-price window of 91-day treasury-bill futures (window type 74). The
// market-by-price window with five-column ladders: every price shown as the host's quote, as the
// value price and as the yield derived from it; the high, low and last prices in a three-by-three
// price table, and the statistics line with the traded value at the valuation price.
//
// Everything but the drawing, the commands, the view state and the report layout is the base's:
// the base stores each update and calls the drawing operations overridden here, on the grids of
// the same ids.
#pragma once

#include <cstdint>
#include <string>

#include "depth/mbp.h"

// The grids of this window that take the place of the base's prices and statistics lines.
inline constexpr MbpGridId kTBillStatsGrid = kMbpPricesGrid;   // 1 x 8
inline constexpr MbpGridId kTBillPriceTable = kMbpStatsGrid;   // 3 x 3: highest, lowest, last; value price, yield, quote

// Its commands besides the base's 51 to 58.
enum TBillMbpCommand : UINT {
    kTBillCmdBuyColumn0 = 59,   // .. 63
    kTBillCmdSellColumn0 = 64,  // .. 68
    kTBillCmdHeader = 71,
};

class C91TBillMBP : public CMBP {
public:
    C91TBillMBP();
    static void Register();

    // A quote's value price and yield in hundredths, each rounded to the nearest hundredth.
    static int32_t ValueHundredths(double quote);
    static int32_t YieldHundredths(double quote);

    void ShowMarketInfo() override;
    void ShowLadderRow(int index) override;
    void OnLadderDepth(int filledBuy, int filledSell) override;
    void ShowContextMenu() override;
    void OnMenuCommand(UINT id) override;
    void InitGrids() override;
    void SetFrameState() override;
    void ApplyThemeState(const uint8_t* data, size_t size) override;
    int GetNumericId() override;
    bool HandlesCommand(UINT id) const override { return id >= 51 && id <= 71; }
    // The nine price-table tips on the cells where they are now.
    void SetPriceTableTips();

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void ToggleHeaders() override;
    int DefaultWidth(bool buy, int column) const override;
    ReportShape GetReportShape() const override;
    OrderColumns GetOrderColumns() const override;

private:
    void MarkBuyChange(int row, int column, int32_t now, int32_t old);
    void MarkSellChange(int row, int column, int32_t now, int32_t old);
    void ShowPriceTableCell(int row, int column, int32_t hundredths);
    void MarkCell(CGridCtrl* grid, int row, int column, int entry);
    void PlaceHeaders(bool shown);
};
