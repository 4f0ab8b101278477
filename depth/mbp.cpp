// The market-by-price window: construction, grids, colours and drawing of the panel and ladders.
#include "depth/mbp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gridctrl.h"
#include "controls/razevurotip.h"
#include "core/utility.h"
#include "inquiry/depthviewstate.h"
#include "ldb/razevurodb.h"
#include "platform/dc.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"

namespace {

constexpr UINT kMbpTimer = 1700;
// Period in milliseconds of the timer on which OnTimer ages the change marks.
constexpr UINT kMbpTimerMs = 1500;
constexpr int kMbpMarkTicks = 5;
constexpr UINT kMbpGridOptionsLine = 0x1;
constexpr UINT kMbpGridOptionsLadder = 0x0101063F;
constexpr DWORD kMbpGridStyle = 0x50010000;

// COLORREF holds red in the lowest byte, so 0xFF0000 is blue and 0x0000FF is red. ApplyColours
// uses these by index: 0 and 1 are the plain background and text, 2 and 4 the background and text
// of a rise, 3 and 5 those of a fall, 6 and 7 those of a selection.
constexpr COLOR_MBP kMbpDefaultColours{{0x009664, 0xFFFFFF, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x6496FF, 0xFFFFFF}};

// Products with the scale factors are taken in single precision and truncated.
int MbpScaled(float value, float factor) { return static_cast<int>(value * factor); }

// strnlen stops at the field's size, because a fixed-width field that is completely filled has no
// terminating zero.
std::string MbpField(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

void CMBP::Register() {
    CAppFactory::RegisterViewClass("CMBP", [] { return static_cast<CMDIChildView*>(new CMBP()); });
}

CMBP::CMBP() : CMBP(WT_MBP) {}

CMBP::CMBP(int windowType) : CLadderView(windowType, 0, 0), m_Colours(kMbpDefaultColours) {
    const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
    // The sell widths mirror the buy widths. With a factor of 1 the buy ladder gets 30, 60, 80 and
    // the sell ladder 80, 60, 30, so the two wide price columns face each other across the middle.
    const int buy[3] = {MbpScaled(30, x), MbpScaled(60, x), MbpScaled(80, x)};
    for (int i = 0; i < 3; ++i) {
        m_DefaultWidths[0][i] = buy[i];
        m_DefaultWidths[1][i] = buy[2 - i];
    }
    SetTabColours(m_Colours.c[0], m_Colours.c[1]);
}

CMBP::~CMBP() {
    m_lTokenFilter = -1;
    m_nBookTypeFilter = -1;
    m_nAnswerInWireOrder = 1;
}

// Compares with the window's own type rather than WT_MBP, so a derived window answers for the type
// it passed to the constructor. For another kind the result is null and bytes is left alone.
COLORREF* CMBP::GetColourBlock(int kind, size_t* bytes) {
    return kind == m_nWindowType ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

// Null for an id past the array, for the unused slot 0 and for a grid not created yet.
CGridCtrl* CMBP::Grid(UINT id) const { return id < m_Grids.size() ? m_Grids[id].get() : nullptr; }

bool CMBP::IsBusy() const { return IsFrameVisible(); }

int CMBP::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
    // The layout fills half the screen's width. On a 1920-pixel screen with a factor of 1, w is
    // 960, the buy ladder runs from 10 to 470 and the sell ladder from 490 to 950.
    const int w = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int l = MbpScaled(10, x);
    // The font must exist before the grids, which are handed its address.
    CreateViewFont();
    struct Place {
        UINT id;
        int rows, cols;
        UINT options;
        RECT rect;
    };
    const Place places[] = {
        {kMbpTitleGrid, 1, 5, kMbpGridOptionsLine, {l, 2, w - l, 17}},
        {kMbpContractGrid, 1, 5, kMbpGridOptionsLine, {l, 19, w - l, 34}},
        {kMbpPricesGrid, 1, 5, kMbpGridOptionsLine, {l, 36, w - l, 51}},
        {kMbpStatsGrid, 1, 5, kMbpGridOptionsLine, {l, 53, w - l, 68}},
        {kMbpBuyGrid, 5, 3, kMbpGridOptionsLadder, {l, 85, w / 2 - l, 167}},
        {kMbpBuyTotalsGrid, 1, 2, kMbpGridOptionsLine, {l, 169, w / 2 - l, 184}},
        {kMbpSellGrid, 5, 3, kMbpGridOptionsLadder, {w / 2 + l, 85, w - l, 167}},
        {kMbpSellTotalsGrid, 1, 2, kMbpGridOptionsLine, {w / 2 + l, 169, w - l, 184}},
    };
    for (const Place& p : places) {
        m_Grids[p.id] = CreateDepthGrid(this, p.id, p.rect, kMbpGridStyle, p.rows, p.cols, p.options, &m_font,
                                        m_Colours.c[1], m_Colours.c[0]);
        // A grid without a window makes creation fail. InitGrids below uses the grids without null
        // checks, so it may run only after this loop has finished.
        if (m_Grids[p.id]->GetSafeHwnd() == nullptr) return -1;
    }
    const char* buyTitles[3] = {"No of Buy Orders", "Total Buy Qty", "Buy Price"};
    const char* sellTitles[3] = {"Sell Price", "Total Sell Qty", "No of Sell Orders"};
    for (int c = 0; c < 3; ++c) {
        Grid(kMbpBuyGrid)->SetColumnTitle(c, buyTitles[c]);
        Grid(kMbpSellGrid)->SetColumnTitle(c, sellTitles[c]);
    }
    InitGrids();
    const float y = SessionExists() ? gApp.m_fYFactor : 1.0f;
    // A label one pixel wide serves as the dividing line between the two ladders. With a vertical
    // factor of 1 it runs from 70 down to 362.
    CreateLabel("", 0x50800001, RECT{w / 2, 70, w / 2 + 1, MbpScaled(159, y) + 208 - 5}, this, 3, m_Colours.c[0],
                m_Colours.c[1], 0);
    return 0;
}

void CMBP::CreateViewFont() { CreateDepthFont(m_font); }

void CMBP::SetToolTip(CGridCtrl* grid, int column, const std::string& text) {
    if (!SessionExists() || gApp.m_pTip == nullptr || grid == nullptr) return;
    // The tip covers the cell in row 0 only, and the column number doubles as the tool's id within
    // the grid.
    const RECT r = grid->GetCellRect(0, column);
    gApp.m_pTip->AddToolRect(grid, text, r, static_cast<UINT_PTR>(column));
}

void CMBP::InitGrids() {
    const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
    auto widths = [&](UINT id, std::initializer_list<int> list) {
        CGridCtrl* g = Grid(id);
        int c = 0;
        for (int w : list) g->SetColumnWidth(c++, w, 1);
    };
    // The ids 1 to 8 match MbpGridId without gaps; a new grid needs this bound, the one in
    // ApplyColours and the size of m_Grids raised together.
    for (UINT id = 1; id <= 8; ++id) {
        CGridCtrl* g = Grid(id);
        g->SetHorzLineWidth(1);
        g->SetVertLineWidth(1);
        for (int c = 0; c < g->GetColumnCount(); ++c)
            for (int r = 0; r < g->GetRowCount(); ++r) g->SetItemAlign(r, c, 2);
    }
    widths(kMbpTitleGrid, {110, MbpScaled(20, x), MbpScaled(80, x), MbpScaled(120, x), MbpScaled(25, x)});
    widths(kMbpContractGrid, {MbpScaled(60, x), MbpScaled(100, x), MbpScaled(80, x), MbpScaled(30, x), MbpScaled(30, x)});
    widths(kMbpPricesGrid, {MbpScaled(20, x), MbpScaled(70, x), MbpScaled(70, x), MbpScaled(70, x), MbpScaled(70, x)});
    widths(kMbpStatsGrid, {MbpScaled(20, x), MbpScaled(50, x), MbpScaled(70, x), MbpScaled(80, x), MbpScaled(100, x)});
    // The ladder widths were already scaled in the constructor, so they are passed on without
    // MbpScaled.
    widths(kMbpBuyGrid, {m_DefaultWidths[0][0], m_DefaultWidths[0][1], m_DefaultWidths[0][2]});
    widths(kMbpBuyTotalsGrid, {MbpScaled(70, x), MbpScaled(100, x)});
    widths(kMbpSellGrid, {m_DefaultWidths[1][0], m_DefaultWidths[1][1], m_DefaultWidths[1][2]});
    widths(kMbpSellTotalsGrid, {MbpScaled(100, x), MbpScaled(70, x)});
    Grid(kMbpContractGrid)->SetColumnType(1, 4);
    Grid(kMbpContractGrid)->SetColumnType(2, 1);
    for (int c = 1; c <= 4; ++c) Grid(kMbpPricesGrid)->SetColumnType(c, 1);
    for (int c : {0, 3, 4}) Grid(kMbpStatsGrid)->SetColumnType(c, 1);
    for (int c = 0; c < 3; ++c) {
        Grid(kMbpBuyGrid)->SetColumnType(c, 1);
        Grid(kMbpSellGrid)->SetColumnType(c, 1);
    }
    for (int c = 0; c < 2; ++c) {
        Grid(kMbpBuyTotalsGrid)->SetColumnType(c, 1);
        Grid(kMbpSellTotalsGrid)->SetColumnType(c, 1);
    }
    // Overrides the alignment set by the loop above for this one cell, so it has to come after
    // that loop.
    Grid(kMbpBuyTotalsGrid)->SetItemAlign(0, 1, 0);
    Grid(kMbpTitleGrid)->SetItemText(0, 0, "MBP For");
    Grid(kMbpPricesGrid)->SetItemText(0, 0, " ");
    Grid(kMbpStatsGrid)->SetItemText(0, 1, " ");
    // These are the same six grids that OnTimer ages and that ApplyColours gives highlight
    // colours; the title and contract lines carry no change marks. The three lists have to stay in
    // step.
    for (UINT id : {kMbpPricesGrid, kMbpStatsGrid, kMbpBuyGrid, kMbpBuyTotalsGrid, kMbpSellGrid, kMbpSellTotalsGrid})
        Grid(id)->SetHighlightTicks(kMbpMarkTicks);
    ApplyColours();
    const char* titleTips[] = {"Market Type", "Instrument", "Symbol", "Series"};
    // Column 0 holds the caption and gets no tip, hence the shift by one into the list.
    for (int c = 1; c <= 4; ++c) SetToolTip(Grid(kMbpTitleGrid), c, titleTips[c - 1]);
    const char* contractTips[] = {"Expiry Date", "Strike Price", "Option Type", "Book Type"};
    for (int c = 1; c <= 4; ++c) SetToolTip(Grid(kMbpContractGrid), c, contractTips[c - 1]);
    const char* priceTips[] = {"Trading Status", "Highest Trade Price", "Lowest Trade Price", "Last Trade Price",
                               "Underlying Asset LTP"};
    for (int c = 0; c <= 4; ++c) SetToolTip(Grid(kMbpPricesGrid), c, priceTips[c]);
    const char* statTips[] = {"Net Change Indicator", "Percentage Change", "Average Trade Price", "Total Traded Qty",
                              "Total Traded Value"};
    for (int c = 0; c <= 4; ++c) SetToolTip(Grid(kMbpStatsGrid), c, statTips[c]);
    SetToolTip(Grid(kMbpBuyTotalsGrid), 0, "Carrying Cost for Best Buy");
    SetToolTip(Grid(kMbpBuyTotalsGrid), 1, "Total Buy Order Qty");
    SetToolTip(Grid(kMbpSellTotalsGrid), 0, "Total Sell Order Qty");
    SetToolTip(Grid(kMbpSellTotalsGrid), 1, "Carrying Cost for Best Sell");
    // Started last, because OnTimer uses the six marked grids without checking for null.
    SetTimer(kMbpTimer, kMbpTimerMs);
}

// Plain colours on every grid, then the highlight pairs by the highlight flag.
void CMBP::ApplyColours() {
    const COLORREF bg = m_Colours.c[0], fg = m_Colours.c[1];
    for (UINT id = 1; id <= 8; ++id) {
        CGridCtrl* g = Grid(id);
        if (g == nullptr) continue;
        g->SetTextColor(fg);
        g->SetBkColor(bg);
        // The four mark entries first become plain. With highlighting off, cells keep getting
        // their marks but look no different from the rest, so switching it only needs the colours
        // applied again.
        for (int e = 0; e < 4; ++e) g->SetMarkColors(fg, bg, e);
    }
    for (UINT id : {kMbpBuyGrid, kMbpSellGrid}) {
        Grid(id)->SetSelectionBkColor(m_Colours.c[6]);
        Grid(id)->SetSelectionTextColor(m_Colours.c[7]);
    }
    if (m_bHighlight == 1)
        for (UINT id : {kMbpPricesGrid, kMbpStatsGrid, kMbpBuyGrid, kMbpBuyTotalsGrid, kMbpSellGrid, kMbpSellTotalsGrid}) {
            Grid(id)->SetMarkColors(m_Colours.c[5], m_Colours.c[3], 1);
            Grid(id)->SetMarkColors(m_Colours.c[4], m_Colours.c[2], 2);
            // Entry 3 is what DrawLadderRow gives an "ATO" price; it stays plain even while
            // highlighting is on.
            Grid(id)->SetMarkColors(fg, bg, 3);
        }
    SetTabColours(bg, fg);
}

void CMBP::OnTimer(UINT id) {
    if (id != kMbpTimer) return;
    for (UINT g : {kMbpPricesGrid, kMbpStatsGrid, kMbpBuyGrid, kMbpBuyTotalsGrid, kMbpSellGrid, kMbpSellTotalsGrid})
        Grid(g)->DecayChangeMarks();
}

void CMBP::OnPaint() {
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    dc.FillSolidRect(r, m_Colours.c[0]);
}

HBRUSH CMBP::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    if (nCtlColor != CTLCOLOR_STATIC || dc == nullptr || wnd == nullptr) return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    // The brush is kept in a member because the returned handle is still needed after this call
    // has ended.
    return DepthStaticColours(dc, wnd->GetDlgCtrlID() == 0, m_Colours.c[0], m_Colours.c[1], m_pBrush);
}

// ---- change marks ----

// Entry 2 for a rise, 1 for a fall, 0 when equal or when the cell showed nothing or 0.
void CMBP::MarkCompare(CGridCtrl* grid, int column, double now, double old) {
    // Works on row 0 only. The old value comes from the cell itself, so callers must mark the cell
    // before writing its new text.
    const int entry = (old == 0 || now == old) ? 0 : now > old ? 2 : 1;
    grid->SetItemBkColorIndex(0, column, entry);
    grid->SetItemTextColorIndex(0, column, entry);
}

// A price cell's number in hundredths, rounded to the nearest (a truncated 2.01 reads 200).
int32_t CMBP::OldPrice(CGridCtrl* grid, int row, int column) const {
    return CUtility::ToHundredths(ShownNumber(grid, row, column));
}

double CMBP::ShownNumber(CGridCtrl* grid, int row, int column) {
    // Starts at 0, which the comparisons take as "nothing shown before" and leave unmarked.
    double number = 0;
    grid->GetItemDouble(row, column, &number);
    return number;
}

// A text of two decimals or more holds the price exactly, so the cell keeps it as its number; a
// rounded or overflowing text is read from the text when asked.
void CMBP::PutPrice(CGridCtrl* grid, int row, int column, const char* text, int32_t hundredths, int decimals) {
    // With two decimals 10029 is shown as 100.29 and kept as the number 100.29. An empty text or
    // the overflow text "***" takes the other branch, so no number is stored behind a text that
    // does not show it. A negative decimals value counts as exact.
    if ((decimals >= 2 || decimals < 0) && text[0] != '\0' && std::strcmp(text, "***") != 0)
        grid->SetItemNumberText(row, column, text, hundredths / 100.0, 1);
    else
        grid->SetItemText(row, column, text, 1);
}

// ---- the panel ----

void CMBP::ShowMarketInfo() {
    // The cells themselves hold the previous values: a numeric cell is first compared with what it
    // still shows and then overwritten. Writing first would make the comparison find no change.
    const int d = GetPricePrecision();
    char text[CUtility::kFixedTextSize];
    CGridCtrl* prices = Grid(kMbpPricesGrid);
    CGridCtrl* stats = Grid(kMbpStatsGrid);
    // 1. Status letter.
    prices->SetItemText(0, 0, std::string(1, m_Record.cStatusLetter), 1);
    if (m_Record.cStatusLetter == ' ') SetToolTip(prices, 0, "");
    // 2. Total traded quantity.
    long shownVolume = 0;
    // Stays 0 if the cell yields no number, so the first volume is not marked as a rise.
    stats->GetItemLong(0, 3, &shownVolume);
    MarkCompare(stats, 3, m_Record.lVolume, shownVolume);
    stats->SetItemText(0, 3, std::to_string(m_Record.lVolume), 1);
    // 3. High, low, last; 4. average.
    auto price = [&](CGridCtrl* g, int column, int32_t value) {
        // The new value and the one read back are both in hundredths, so the comparison is between
        // whole numbers.
        MarkCompare(g, column, value, OldPrice(g, 0, column));
        CUtility::FormatHundredths(value, 7, d, text);
        PutPrice(g, 0, column, text, value, d);
    };
    price(prices, 1, m_Record.lHigh);
    price(prices, 2, m_Record.lLow);
    price(prices, 3, m_Record.lLast);
    price(stats, 2, m_Record.lAverage);
    // 5. Total traded value.
    const double value = CUtility::ScaleByMultiplier(m_Record.lVolume * m_Reads.multiplier, m_Record.lAverage, 1);
    MarkCompare(stats, 4, value, ShownNumber(stats, 0, 4));
    CUtility::FormatFixed(value, 0, 2, text);
    stats->SetItemText(0, 4, text, 1);
    // 6. Net change indicator; 7. percentage change.
    stats->SetItemText(0, 0, std::string(1, m_Record.cNetChange), 1);
    // The percentage is held in hundredths like the prices, so 125 stands for 1.25.
    MarkCompare(stats, 1, m_Record.lPercentChange, OldPrice(stats, 0, 1));
    CUtility::FormatHundredths(m_Record.lPercentChange, 0, 2, text);
    PutPrice(stats, 0, 1, text, m_Record.lPercentChange, 2);
    // 8. Underlying value.
    m_Record.lUnderlyingShown = m_Underlying.lValue;
    price(prices, 4, m_Underlying.lValue);
    ShowTitleLines();
}

// The title and contract lines.
void CMBP::ShowTitleLines() {
    char text[64];
    // 9, 10. Title line.
    char time[16] = {};
    CUtility::SecondsToTimeText(0, time);
    CGridCtrl* title = Grid(kMbpTitleGrid);
    title->SetItemText(0, 0, std::string("MBP as of  ") + time, 1);
    title->SetItemText(0, 1, std::string(1, m_Contract.cMarketLetter[0]), 1);
    title->SetItemText(0, 2, m_Record.strInstrument, 1);
    title->SetItemText(0, 3, m_Record.strSymbol, 1);
    // "XX" stands for no series and is shown as blanks; the option type below is treated the same
    // way.
    title->SetItemText(0, 4, m_Record.strSeries == "XX" ? "  " : m_Record.strSeries, 1);
    // 11. Contract line.
    CGridCtrl* contract = Grid(kMbpContractGrid);
    // The blanks remain when the expiry is -1, which means there is no date to format.
    char date[16] = "    ";
    if (m_Record.lExpiry != -1) CUtility::FormatDateTime(m_Record.lExpiry, date, nullptr);
    contract->SetItemText(0, 1, date, 1);
    // rfind from position 0 tests only the beginning of the text. An instrument starting with
    // "FUT" has no strike, so blanks replace whatever an earlier contract left in the cell.
    if (m_Record.strInstrument.rfind("FUT", 0) == 0) {
        contract->SetItemText(0, 2, "    ", 1);
    } else {
        CUtility::FormatPrice(m_Record.lStrike, text, GetPricePrecision(), 1);
        contract->SetItemText(0, 2, text, 1);
    }
    contract->SetItemText(0, 3, m_Record.strOptionType == "XX" ? "  " : m_Record.strOptionType, 1);
    char book[8] = "";
    CUtility::GetBookTypeAbbreviation(m_Record.nBookType, book);
    contract->SetItemText(0, 4, book, 1);
}

// Market 0: prices "%.2f", the underlying always "0.00", the strike with one decimal.
void CMBP::ShowMarketInfoCM() {
    const int keep = GetPricePrecision();
    // Read before ShowMarketInfo overwrites the cell with its own traded value; the comparison
    // further down needs what the user last saw.
    const double oldValue = std::atof(Grid(kMbpStatsGrid)->GetItemText(0, 4).c_str());
    ShowMarketInfo();
    char text[CUtility::kFixedTextSize];
    CGridCtrl* prices = Grid(kMbpPricesGrid);
    // ShowMarketInfo has already compared and marked these prices, so only their texts are
    // replaced here, with two decimals whatever the window's precision.
    for (int c = 1; c <= 3; ++c) {
        const int32_t v = c == 1 ? m_Record.lHigh : c == 2 ? m_Record.lLow : m_Record.lLast;
        CUtility::FormatHundredths(v, 0, 2, text);
        prices->SetItemText(0, c, text, 1);
    }
    CUtility::FormatHundredths(m_Record.lAverage, 0, 2, text);
    CGridCtrl* stats = Grid(kMbpStatsGrid);
    stats->SetItemText(0, 2, text, 1);
    // The traded value of a cash-market share has no multiplier: quantity x price in lakhs.
    const double value = m_Record.lVolume * (m_Record.lAverage / 100.0) / 100000;
    // For example, 200000 shares at an average of 15050 hundredths make 200000 x 150.50 / 100000,
    // shown as "301.00".
    std::snprintf(text, sizeof text, "%.2f", value);
    // Compares the rounded text rather than the raw value, so a change too small to alter the two
    // decimals shown leaves no mark.
    MarkCompare(stats, 4, std::atof(text), oldValue);
    stats->SetItemText(0, 4, text, 1);
    prices->SetItemText(0, 4, "0.00", 1);
    if (m_Record.strInstrument.rfind("FUT", 0) != 0) {
        CUtility::FormatPrice(m_Record.lStrike, text, 1, 1);
        Grid(kMbpContractGrid)->SetItemText(0, 2, text, 1);
    }
    SetPrecision(keep);
}

// ---- the ladders ----

void CMBP::ShowLadderRow(int index) { DrawLadderRow(index, 1); }
void CMBP::ShowLadderRowCM(int index) { DrawLadderRow(index, 0); }
// Does nothing in this window; it is a hook for a derived one.
void CMBP::OnLadderDepth(int, int) {}

void CMBP::DrawLadderRow(int index, int /*market: both read the old price alike*/) {
    // Two indexes share a row, the even one for the sell side and the odd one for the buy side: 6
    // is sell row 3 and 7 is buy row 3, so 0 to 9 cover the five levels.
    const int r = index / 2;
    const bool sell = index % 2 == 0;
    const LevelSide& s = sell ? m_Shown[r].sell : m_Shown[r].buy;
    CGridCtrl* g = Grid(sell ? kMbpSellGrid : kMbpBuyGrid);
    // The ladders mirror each other: buy shows orders, quantity, price and sell shows price,
    // quantity, orders. Quantity is column 1 on both sides.
    const int priceCol = sell ? 0 : 2, ordersCol = sell ? 2 : 0;
    // A level without orders only loses its price mark; the texts in its cells are not touched
    // here.
    if (s.nOrders == 0) {
        g->SetItemBkColorIndex(r, priceCol, 0);
        g->SetItemTextColorIndex(r, priceCol, 0);
        return;
    }
    if (s.nSide == 0) return;
    char text[64];
    // A price of -1 is a marker, not an amount. The text "ATO" reads back as 0, so the first real
    // price that follows it is not marked.
    if (s.lPrice == -1) {
        g->SetItemBkColorIndex(r, priceCol, 3);
        g->SetItemTextColorIndex(r, priceCol, 3);
        g->SetItemText(r, priceCol, "ATO", 1);
    } else {
        const double number = ShownNumber(g, r, priceCol);
        // Rounded on both markets: truncated, 100.29 read back as 100.28 and marked every update.
        const int32_t old = CUtility::ToHundredths(number);
        // A buy price that rises and a sell price that falls are the better moves.
        const bool better = sell ? s.lPrice < old : s.lPrice > old;
        // A move from 10025 to 10030 gives entry 2 on the buy side and entry 1 on the sell side.
        // An old value of 0 gives entry 0.
        const int entry = (old == 0 || s.lPrice == old) ? 0 : better ? 2 : 1;
        g->SetItemBkColorIndex(r, priceCol, entry);
        g->SetItemTextColorIndex(r, priceCol, entry);
        CUtility::FormatPrice(s.lPrice, text, GetPricePrecision(), 1);
        PutPrice(g, r, priceCol, text, s.lPrice, GetPricePrecision());
    }
    CUtility::FormatAmount(s.lQuantity, text);
    g->SetItemText(r, 1, text, 1);
    g->SetItemText(r, ordersCol, std::to_string(s.nOrders), 1);
}

bool CMBP::ReadContract(int32_t token) {
    // Answers from memory while the token stays the same. After a failed read haveSecurity is
    // still false, so the next call for that token tries the database again.
    if (token == m_lReadToken && m_Reads.haveSecurity) return true;
    // Cleared before reading, so nothing of the previous contract survives a failure. This also
    // drops the carrying-cost fields, which this method does not fill in again.
    m_Reads = ContractReads{};
    m_lReadToken = token;
    if (!SessionExists() || gApp.m_pDB == nullptr) return false;
    if (gApp.m_pDB->GetSecurityData(token, &m_Reads.security) != 0) return false;
    m_Reads.haveSecurity = true;
    ldb_instrument_info inst{};
    const std::string name = MbpField(m_Reads.security.cInstrumentName, sizeof m_Reads.security.cInstrumentName);
    // An unknown instrument name leaves the code at 0 and does not make the read fail.
    if (gApp.m_pDB->ValidateInstrument(name, &inst) == 0) m_Reads.instrumentCode = inst.iInstrumentNumber;
    MULTPREC mp{};
    gApp.m_Utility.GetTokenMultPrec(token, &mp);
    // Falls back to 1000 for a multiplier of zero or less. Because mp starts zeroed, a lookup that
    // fills in nothing ends up there too.
    m_Reads.multiplier = mp.lMultiplier > 0 ? mp.lMultiplier : 1000;
    return true;
}
