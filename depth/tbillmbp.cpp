// The treasury-bill market-by-price window: construction, grids and the drawing of the panel and
// the five-column ladders.
#include "depth/tbillmbp.h"

#include <cstdio>
#include <cstdlib>

#include "controls/gridctrl.h"
#include "controls/razevurotip.h"
#include "core/utility.h"
#include "inquiry/depthviewstate.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"

namespace {

// The timer that InitGrids starts as its last step, with a period of 1.5 seconds.
constexpr UINT kTBillTimer = 1700;
constexpr UINT kTBillTimerMs = 1500;
// Handed to the six grids whose values change with the market; the title and contract grids do not
// get it.
constexpr int kTBillMarkTicks = 5;
constexpr UINT kTBillOptionsLine = 0x1;
constexpr UINT kTBillOptionsLadder = 0x0101063F;
constexpr DWORD kTBillGridStyle = 0x50010000;

// Horizontal scale for the layout; without a session it is 1, so sizes then come out as the plain
// numbers in the code.
float TBillX() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }

// A price in hundredths as the window shows every price: width 7, the view's decimals.
std::string TBillPrice(int32_t hundredths, int decimals) {
    // The text made here is also the window's memory of the previous price: TBillCellHundredths
    // parses it back out of the cell at the next update.
    char text[64];
    CUtility::FormatPrice(hundredths, text, decimals, 1);
    return text;
}

// A cell's number in hundredths, rounded to the nearest.
int32_t TBillCellHundredths(CGridCtrl* grid, int row, int column) {
    // A blank cell or one showing "ATO" parses as 0, which the marking rules take as "no earlier
    // value". A cell must therefore be read before its new text is written.
    return CUtility::ToHundredths(std::atof(grid->GetItemText(row, column).c_str()));
}

}  // namespace

// The factory creates the view by this name. The lambda casts to the base class so that its return
// type is the base pointer.
void C91TBillMBP::Register() {
    CAppFactory::RegisterViewClass("C91TBillMBP", [] { return static_cast<CMDIChildView*>(new C91TBillMBP()); });
}

C91TBillMBP::C91TBillMBP() : CMBP(WT_TBILL_MBP) {
    // Points the base's underlying-value cell at column 2 of the statistics grid, the same cell
    // that ShowMarketInfo fills with the underlying value.
    m_nUnderlyingGrid = kTBillStatsGrid;
    m_nUnderlyingColumn = 2;
}

// Both rounded to the nearest hundredth (truncating the double showed quote 92.00's yield 8.19 as 8.18).
int32_t C91TBillMBP::ValueHundredths(double quote) { return CUtility::ToHundredths(CUtility::TBillQuoteToPrice(quote)); }
int32_t C91TBillMBP::YieldHundredths(double quote) { return CUtility::ToHundredths(CUtility::TBillQuoteToYield(quote)); }

// Widths in pixels of the five ladder columns, truncated after scaling. The two sides run in
// mirrored order, so orders is column 0 on the buy side and column 4 on the sell side. At scale 1
// the last buy column is 80 - 15 = 65. A column outside 0 to 4 gives 0.
int C91TBillMBP::DefaultWidth(bool buy, int column) const {
    const float x = TBillX();
    if (column < 0 || column > 4) return 0;
    // The last buy column is one single-precision difference, truncated once.
    const int buyWidths[5] = {static_cast<int>(30 * x), static_cast<int>(60 * x), static_cast<int>(80 * x),
                              static_cast<int>(80 * x), static_cast<int>(80 * x - 15 * x)};
    const int sellWidths[5] = {static_cast<int>(80 * x), static_cast<int>(80 * x), static_cast<int>(80 * x),
                               static_cast<int>(60 * x), static_cast<int>(30 * x)};
    return buy ? buyWidths[column] : sellWidths[column];
}

// The order matters: the base window first, then the font, which every grid is given, then the
// grids, and InitGrids last because it reaches all eight of them by id. Returning -1 makes the
// window's creation fail.
int C91TBillMBP::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    const float x = TBillX();
    const float y = SessionExists() ? gApp.m_fYFactor : 1.0f;
    // A nominal width; the frame and the view state place the grids for real.
    const int w = GetSystemMetrics(SM_CXSCREEN) / 2 + 400;
    // Only the divider's length depends on this: at a vertical scale of 1 it is 397, so the
    // divider runs from 105 to 392.
    const int bottom = static_cast<int>(159 * y + 238);
    const int half = w / 2;
    // Truncates to whole pixels; the explicit cast is also needed because a float may not narrow
    // inside the braces of a RECT.
    auto at = [](float v) { return static_cast<int>(v); };
    CreateViewFont();
    struct Place {
        UINT id;
        int rows, cols;
        UINT options;
        RECT rect;
    };
    // On a screen 1920 wide at scale 1, w is 1360 and half is 680. The buy ladder then spans 10 to
    // 670 and the sell ladder 690 to 1350, leaving 10 pixels on each side of the divider at 680.
    // Only horizontal positions are scaled here.
    const Place places[] = {
        {kMbpTitleGrid, 1, 5, kTBillOptionsLine, {at(10 * x), 2, at(half - 20 * x), 17}},
        {kMbpContractGrid, 1, 5, kTBillOptionsLine, {at(half - 20 * x), 2, at(w - 10 * x), 17}},
        {kTBillStatsGrid, 1, 8, kTBillOptionsLine, {at(10 * x), 19, at(w - 10 * x), 34}},
        {kTBillPriceTable, 3, 3, kTBillOptionsLine, {at(10 * x), 51, at(half - 50 * x), 103}},
        {kMbpBuyGrid, 5, 5, kTBillOptionsLadder, {at(10 * x), 120, at(half - 10 * x), 203}},
        {kMbpBuyTotalsGrid, 1, 2, kTBillOptionsLine, {at(10 * x), 205, at(half - 10 * x), 220}},
        {kMbpSellGrid, 5, 5, kTBillOptionsLadder, {at(half + 10 * x), 120, at(w - 10 * x), 203}},
        {kMbpSellTotalsGrid, 1, 2, kTBillOptionsLine, {at(half + 10 * x), 205, at(w - 10 * x), 220}},
    };
    for (const Place& p : places) {
        m_Grids[p.id] = CreateDepthGrid(this, p.id, p.rect, kTBillGridStyle, p.rows, p.cols, p.options, &m_font,
                                        m_Colours.c[1], m_Colours.c[0]);
        // One grid without a window stops creation before InitGrids, so the timer is not started
        // for a half-built view.
        if (m_Grids[p.id]->GetSafeHwnd() == nullptr) return -1;
    }
    const char* buyTitles[5] = {"No of Buy Orders", "Total Buy Qty", "Buy Val Price", "Buy Yield", "Buy Quote Price"};
    const char* sellTitles[5] = {"Sell Quote Price", "Sell Yield", "Sell Val Price", "Total Sell Qty", "No Of Sell Orders"};
    for (int c = 0; c < 5; ++c) {
        Grid(kMbpBuyGrid)->SetColumnTitle(c, buyTitles[c]);
        Grid(kMbpSellGrid)->SetColumnTitle(c, sellTitles[c]);
    }
    const char* tableTitles[3] = {"Val Prices", "Yield Prices", "Quote Prices"};
    for (int c = 0; c < 3; ++c) Grid(kTBillPriceTable)->SetColumnTitle(c, tableTitles[c]);
    // The one-pixel-wide label between the ladders is the divider.
    CreateLabel("", 0x50800001, RECT{half, 105, half + 1, bottom - 5}, this, 3, m_Colours.c[0], m_Colours.c[1], 0);
    InitGrids();
    return 0;
}

// Sets up grids that already exist: widths, types and alignment first, then fixed texts, colours
// and tool tips, and finally the timer.
void C91TBillMBP::InitGrids() {
    const float x = TBillX();
    auto scaled = [x](float v) { return static_cast<int>(v * x); };
    // Gives the listed widths to columns 0, 1, 2 and so on; each list must not be longer than its
    // grid has columns.
    auto widths = [&](UINT id, std::initializer_list<int> list) {
        int c = 0;
        for (int w : list) Grid(id)->SetColumnWidth(c++, w, 1);
    };
    // Relies on the grid ids being exactly 1 to 8. The alignment set here is the general one, and
    // a single buy-total cell is changed from it further down.
    for (UINT id = 1; id <= 8; ++id) {
        CGridCtrl* g = Grid(id);
        g->SetHorzLineWidth(1);
        g->SetVertLineWidth(1);
        for (int c = 0; c < g->GetColumnCount(); ++c)
            for (int r = 0; r < g->GetRowCount(); ++r) g->SetItemAlign(r, c, 2);
    }
    widths(kMbpTitleGrid, {110, scaled(20), scaled(120), scaled(120), scaled(25)});
    widths(kMbpContractGrid, {60, 80, 120, 60, 120});
    widths(kTBillStatsGrid, {60, 80, 120, 120, 30, 80, 120, 80});
    widths(kTBillPriceTable, {scaled(80), scaled(80), scaled(80)});
    // The ladders take their widths from DefaultWidth, which scales them itself, so they must not
    // go through scaled() again.
    for (int c = 0; c < 5; ++c) {
        Grid(kMbpBuyGrid)->SetColumnWidth(c, DefaultWidth(true, c), 1);
        Grid(kMbpSellGrid)->SetColumnWidth(c, DefaultWidth(false, c), 1);
        Grid(kMbpBuyGrid)->SetColumnType(c, 1);
        Grid(kMbpSellGrid)->SetColumnType(c, 1);
    }
    widths(kMbpBuyTotalsGrid, {scaled(70), scaled(100)});
    widths(kMbpSellTotalsGrid, {scaled(100), scaled(70)});
    Grid(kMbpContractGrid)->SetColumnType(1, 4);
    Grid(kMbpContractGrid)->SetColumnType(2, 1);
    for (int c = 1; c <= 7; ++c) Grid(kTBillStatsGrid)->SetColumnType(c, 1);
    for (int c = 0; c < 3; ++c) Grid(kTBillPriceTable)->SetColumnType(c, 1);
    for (int c = 0; c < 2; ++c) {
        Grid(kMbpBuyTotalsGrid)->SetColumnType(c, 1);
        Grid(kMbpSellTotalsGrid)->SetColumnType(c, 1);
    }
    Grid(kMbpBuyTotalsGrid)->SetItemAlign(0, 1, 0);
    Grid(kMbpTitleGrid)->SetItemText(0, 0, "MBP For");
    Grid(kTBillStatsGrid)->SetItemText(0, 0, " ");
    for (UINT id : {kTBillStatsGrid, kTBillPriceTable, kMbpBuyGrid, kMbpBuyTotalsGrid, kMbpSellGrid, kMbpSellTotalsGrid})
        Grid(id)->SetHighlightTicks(kTBillMarkTicks);
    ApplyColours();
    // Set after ApplyColours, so that this table's own selection colour is the last one applied.
    Grid(kTBillPriceTable)->SetSelectionBkColor(m_Colours.c[6]);
    const char* titleTips[] = {"Market Type", "Instrument", "Symbol", "Series"};
    // Column 0 holds the fixed text "MBP For" and gets no tip, hence the shift by one between
    // column and tip.
    for (int c = 1; c <= 4; ++c) SetToolTip(Grid(kMbpTitleGrid), c, titleTips[c - 1]);
    const char* contractTips[] = {"Expiry Date", "Strike Price", "Option Type", "Book Type"};
    for (int c = 1; c <= 4; ++c) SetToolTip(Grid(kMbpContractGrid), c, contractTips[c - 1]);
    const char* statTips[] = {"Trading Status",      "Total Traded Qty",  "Underlying Asset LTP", "Average Trade Price",
                              "Change Indicator",    "Percentage Change", "Total Traded Value",   "TTV On Valuation Price"};
    // The tips are in column order, so they must stay in step with the columns ShowMarketInfo
    // writes, such as 3 for the average and 6 and 7 for the traded values.
    for (int c = 0; c < 8; ++c) SetToolTip(Grid(kTBillStatsGrid), c, statTips[c]);
    SetPriceTableTips();
    SetToolTip(Grid(kMbpBuyTotalsGrid), 0, "Carrying Cost for Best Buy");
    SetToolTip(Grid(kMbpBuyTotalsGrid), 1, "Total Buy Order Qty");
    SetToolTip(Grid(kMbpSellTotalsGrid), 0, "Total Sell Order Qty");
    SetToolTip(Grid(kMbpSellTotalsGrid), 1, "Carrying Cost for Best Sell");
    // Started last, so the first tick finds every grid ready.
    SetTimer(kTBillTimer, kTBillTimerMs);
}

void C91TBillMBP::SetPriceTableTips() {
    // Without a session or its tip control the table simply has no tips.
    if (!SessionExists() || gApp.m_pTip == nullptr) return;
    // Rows are high, low and last; columns are value price, yield and quote. Yield moves against
    // price, so the row of the highest price carries the lowest yield. Each rectangle is taken
    // from the cell as it is now, so the column widths must be set before this runs.
    static const char* const tips[3][3] = {{"Highest Val Price", "Lowest Yield", "Highest Quote Price"},
                                           {"Lowest Val Price", "Highest Yield", "Lowest Quote Price"},
                                           {"LTP Val Price", "LTP Yield", "LTP Quote Price"}};
    CGridCtrl* table = Grid(kTBillPriceTable);
    // The tip control takes id 0 as the whole window: cells count from 1.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            gApp.m_pTip->AddToolRect(table, tips[r][c], table->GetCellRect(r, c), static_cast<UINT_PTR>(r * 3 + c + 1));
}

// ---- change colours ----

void C91TBillMBP::MarkCell(CGridCtrl* grid, int row, int column, int entry) {
    // Background and text take the same colour entry, so a mark always changes both together.
    // Entry 0 is unmarked, 1 and 2 show the direction of a change, and 3 marks an "ATO" price.
    grid->SetItemBkColorIndex(row, column, entry);
    grid->SetItemTextColorIndex(row, column, entry);
}

// From 9200 to 9210 gives entry 2, and to 9190 gives entry 1. An old value of 0 means the cell had
// no number, so a newly filled level is not marked as a rise. Yields pass through the same rule,
// so a rising quote with a falling yield marks the two cells differently.
void C91TBillMBP::MarkBuyChange(int row, int column, int32_t now, int32_t old) {
    MarkCell(Grid(kMbpBuyGrid), row, column, (old == 0 || now == old) ? 0 : now > old ? 2 : 1);
}

// On the sell side a falling price is the better move.
void C91TBillMBP::MarkSellChange(int row, int column, int32_t now, int32_t old) {
    // The entries are swapped against the buy side: from 9200 to 9190 gives 2 here.
    MarkCell(Grid(kMbpSellGrid), row, column, (old == 0 || now == old) ? 0 : now > old ? 1 : 2);
}

void C91TBillMBP::ShowPriceTableCell(int row, int column, int32_t hundredths) {
    CGridCtrl* table = Grid(kTBillPriceTable);
    // The old value exists only as the cell's text, so it is read before SetItemText replaces it.
    const int32_t old = TBillCellHundredths(table, row, column);
    MarkCell(table, row, column, (old == 0 || hundredths == old) ? 0 : hundredths > old ? 2 : 1);
    table->SetItemText(row, column, TBillPrice(hundredths, GetPricePrecision()), 1);
}

// ---- the panel ----

void C91TBillMBP::ShowMarketInfo() {
    const int d = GetPricePrecision();
    char text[64];
    CGridCtrl* stats = Grid(kTBillStatsGrid);
    // 1. The status follows every update, as the market-by-price window's does.
    std::snprintf(text, sizeof text, "%c", m_Record.cStatusLetter);
    stats->SetItemText(0, 0, text, 1);
    // A blank status also clears the tip of its cell.
    if (m_Record.cStatusLetter == ' ') SetToolTip(stats, 0, "");
    // 2. Total traded quantity.
    MarkCompare(stats, 1, m_Record.lVolume, std::atol(stats->GetItemText(0, 1).c_str()));
    std::snprintf(text, sizeof text, "%d", m_Record.lVolume);
    stats->SetItemText(0, 1, text, 1);
    // 3. The price table: value price and yield of each positive price.
    const int32_t prices[3] = {m_Record.lHigh, m_Record.lLow, m_Record.lLast};
    // Rows are high, low and last, matching the table's tips. A price of zero or less is not
    // converted; its yield and value price show as 0. A stored 9200 becomes the quote 92.0 before
    // conversion.
    for (int r = 0; r < 3; ++r) {
        ShowPriceTableCell(r, 2, prices[r]);
        const double q = prices[r] / 100.0;
        ShowPriceTableCell(r, 1, q > 0 ? YieldHundredths(q) : 0);
        ShowPriceTableCell(r, 0, q > 0 ? ValueHundredths(q) : 0);
    }
    // 4. Average trade price.
    MarkCompare(stats, 3, m_Record.lAverage, TBillCellHundredths(stats, 0, 3));
    // Kept as a string because the value price for column 7 is worked out from this displayed
    // text.
    const std::string average = TBillPrice(m_Record.lAverage, d);
    stats->SetItemText(0, 3, average, 1);
    // 5, 6. Traded value at the average price and at its value price.
    const double units = static_cast<double>(m_Record.lVolume) * m_Reads.multiplier;
    // Compares with the number still in the cell, then overwrites it. It shares the text buffer
    // with the rest of the method, so nothing may be left in that buffer across a call.
    auto value = [&](int column, int32_t price) {
        const double v = CUtility::ScaleByMultiplier(units, price, 1);
        MarkCompare(stats, column, v, std::atof(stats->GetItemText(0, column).c_str()));
        std::snprintf(text, sizeof text, "%.2f", v);
        stats->SetItemText(0, column, text, 1);
    };
    value(6, m_Record.lAverage);
    // Starts from the average as displayed, so its rounding to the view's decimals carries into
    // the result; column 6 uses the stored hundredths directly.
    value(7, ValueHundredths(std::atof(average.c_str())));
    // 7. Change indicator; 8. percentage change.
    std::snprintf(text, sizeof text, "%c", m_Record.cNetChange);
    stats->SetItemText(0, 4, text, 1);
    // The percentage is held in hundredths: 125 is shown as "1.25" and read back as 125 for the
    // next comparison.
    MarkCompare(stats, 5, m_Record.lPercentChange, TBillCellHundredths(stats, 0, 5));
    std::snprintf(text, sizeof text, "%.2f", m_Record.lPercentChange / 100.0);
    stats->SetItemText(0, 5, text, 1);
    // 9. Underlying value.
    m_Record.lUnderlyingShown = m_Underlying.lValue;
    MarkCompare(stats, 2, m_Underlying.lValue, TBillCellHundredths(stats, 0, 2));
    stats->SetItemText(0, 2, TBillPrice(m_Underlying.lValue, d), 1);
    // 10. Title and contract lines as the base fills them.
    ShowTitleLines();
}

// ---- the ladders ----

// Index 0..9: even the sell side of row index / 2, odd its buy side.
void C91TBillMBP::ShowLadderRow(int index) {
    // Indexes 4 and 5 both give row 2, the first its sell side and the second its buy side.
    const int r = index / 2;
    const bool sell = index % 2 == 0;
    const LevelSide& s = sell ? m_Shown[r].sell : m_Shown[r].buy;
    CGridCtrl* g = Grid(sell ? kMbpSellGrid : kMbpBuyGrid);
    // The ladders mirror each other: the quote prices meet at the divider.
    const int quoteCol = sell ? 0 : 4, yieldCol = sell ? 1 : 3, valueCol = 2;
    const int quantityCol = sell ? 3 : 1, ordersCol = sell ? 4 : 0;
    // A level without orders only loses its change marks here; OnLadderDepth blanks the texts of
    // rows beyond the filled depth.
    if (s.nOrders == 0) {
        for (int c : {quoteCol, yieldCol, valueCol}) MarkCell(g, r, c, 0);
        return;
    }
    // With orders but a side of 0, the row keeps both its texts and its marks.
    if (s.nSide == 0) return;
    const int d = GetPricePrecision();
    // Picks the rule for the side, since the same move counts in opposite ways on the two ladders.
    auto mark = [&](int column, int32_t now, int32_t old) {
        if (sell)
            MarkSellChange(r, column, now, old);
        else
            MarkBuyChange(r, column, now, old);
    };
    std::string quote;
    int32_t valuePrice = 0, yield = 0;
    // A price of -1 stands for "ATO" and has no yield or value price, so those two stay 0. When a
    // numeric price follows, the old "ATO" text parses as 0 and the quote is shown unmarked.
    if (s.lPrice == -1) {
        for (int c : {quoteCol, yieldCol, valueCol}) MarkCell(g, r, c, 3);
        quote = "ATO";
    } else {
        // All three marks are set before any text is written below, because each one compares with
        // the number still in its cell.
        mark(quoteCol, s.lPrice, TBillCellHundredths(g, r, quoteCol));
        quote = TBillPrice(s.lPrice, d);
        // The sell side works from the quote as shown, the buy side from the price itself.
        const double q = sell ? std::atof(quote.c_str()) : s.lPrice / 100.0;
        valuePrice = ValueHundredths(q);
        yield = YieldHundredths(q);
        mark(valueCol, valuePrice, TBillCellHundredths(g, r, valueCol));
        mark(yieldCol, yield, TBillCellHundredths(g, r, yieldCol));
    }
    char text[64];
    // Quantity and order count are refreshed along with the prices but get no change mark here.
    g->SetItemText(r, quoteCol, quote, 1);
    g->SetItemText(r, valueCol, TBillPrice(valuePrice, d), 1);
    g->SetItemText(r, yieldCol, TBillPrice(yield, d), 1);
    CUtility::FormatAmount(s.lQuantity, text);
    g->SetItemText(r, quantityCol, text, 1);
    std::snprintf(text, sizeof text, "%d", s.nOrders);
    g->SetItemText(r, ordersCol, text, 1);
}

// The base blanks columns 0 to 2 of the unfilled rows; the rest of each such row here.
void C91TBillMBP::OnLadderDepth(int filledBuy, int filledSell) {
    // With three filled buy rows, rows 3 and 4 are blanked. A blanked cell later parses as 0, so a
    // level that comes back is not compared with the price it had before.
    for (int r = filledBuy; r < 5; ++r)
        for (int c : {3, 4}) Grid(kMbpBuyGrid)->SetItemText(r, c, "", 1);
    for (int r = filledSell; r < 5; ++r)
        for (int c = 0; c < 5; ++c) Grid(kMbpSellGrid)->SetItemText(r, c, "", 1);
}
