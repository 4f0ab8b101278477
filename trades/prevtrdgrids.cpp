// The previous-trades result grids: creation and placement, layouts, the page in the grids, the
// grid commands of the right-button menu and the report.
#include "trades/prevtrdgrids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QCursor>

#include "controls/gridctrl.h"
#include "controls/razevurotip.h"
#include "controls/windowgrid.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "platform/menu.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "trades/prevtrdanswer.h"
#include "session/appsession.h"
#include "platform/sysmetrics.h"
#include "winbase/app.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"

namespace {

constexpr int kKeep = -1;  // a layout leaves the column's title or width as it is

// Indexed by the inquiry window's column numbers; SetTitlesFO maps each one through Column()
// before it touches the grid.
const char* const kPrevTrdTitlesFO[kPtcCount] = {"Buy/Sell",    "Open/Close", "Cover/Uncover", "Participant",
                                                 "User ID",     "Order No.",  "Account No.",   "Trade No.",
                                                 "Trade Qty",   "Trade Price", "Trade Time",   "GiveUp Flag"};
// A null title leaves the one already on the column. The third column changes its meaning here,
// from cover/uncover to pro/client.
const char* const kPrevTrdTitlesCM[kPtcCount] = {"Buy/Sell",  nullptr,       "Pro/Cli",     nullptr,
                                                 nullptr,     "Order No.",   "Account No.", "Trade No.",
                                                 "Trade Qty", "Trade Price", "Trade Time",  nullptr};
// Widths before the layout scale, by the inquiry window's column numbers. The participant, order
// number, trade number, quantity and price give up what their texts never fill, so that at 1280
// pixels the titles of the narrow columns have room with every column in view.
const int kPrevTrdWidthsFO[2][kPtcCount] = {{20, 20, 20, 70, 35, 110, 80, 75, 80, 90, 75, 20},
                                           {20, 20, 20, 70, 0, 130, 80, 75, 80, 90, 75, 20}};
// A width of 0 hides the column, as for open/close, participant and user ID. The last two columns
// keep whatever width they have when the layout is applied.
const int kPrevTrdWidthsCM[kPtcCount] = {50, 0, 50, 0, 0, 170, 90, 80, 90, 100, kKeep, kKeep};
// The widths a hidden column comes back at.
const int kPrevTrdRestore[2][kPtcCount - 1] = {{20, 20, 20, 70, 35, 110, 80, 75, 80, 90, 75},
                                              {20, 20, 20, 70, 0, 130, 80, 75, 80, 90, 75}};
// These are lower limits before scaling; SetTotalsWidths widens a column whose title needs more.
const int kPrevTrdTotalsWidths[8] = {75, 75, 165, 75, 75, 75, 165, 75};
// The totals' titles: without them the row was eight numbers nobody could tell apart.
const char* const kPrevTrdTotalsTitles[8] = {"Buy Trades",  "Buy Qty",  "Buy Value",  "Avg Buy Price",
                                             "Sell Trades", "Sell Qty", "Sell Value", "Avg Sell Price"};

const char* const kPrevTrdTotalsTips[8] = {"Total Buy Trades",  "Total Buy Qty",  "Total Buy Value",
                                           "Avg Buy Trade Price", "Total Sell Trades", "Total Sell Qty",
                                           "Total Sell Value",  "Avg Sell Trade Price"};
// The row is chosen by the numeric value of PrevTrdSummaryTips, so the order here must follow that
// enumeration. A null entry gets no tooltip registered, while an empty string is still registered.
const char* const kPrevTrdSummaryTips[3][12] = {
    {"Market Type", "Instrument Name", "Symbol", nullptr, "Expiry Date", "Strike Price", "Option Type", "Trading Status",
     "Last Traded Price", "Last Traded Quantity", "Last Traded Time", "Total Traded Quantity"},
    {"Market Type", "Instrument Name", "Symbol", "Series", "", "", "", "Trading Status", "Last Traded Price",
     "Last Traded Quantity", "Last Traded Time", "Total Traded Quantity"},
    {"Market Type", "Instrument Name", "Symbol", "Series", nullptr, nullptr, nullptr, nullptr, "Last Traded Price",
     "Last Traded Quantity", "Last Traded Time", "Total Traded Quantity"},
};
// The column headers' tooltips by the grid's own column numbers; past the texts, handled without one.
const char* const kPrevTrdColumnTips[2][11] = {
    {"Buy/Sell", "Open/Close", "Cover/UnCover Ind", "Participant", "User ID", "Order No.", "Client A/c No.", "Trade No.",
     "Trade Qty.", "Trade Price", "Trade Time"},
    {"Buy/Sell", "Open/Close", "Cover/UnCover Ind", "Participant", "Order No.", "Broker", "Trade No.", "Trade Qty.",
     "Trade Price", "Trade Time", nullptr},
};

// The column items of the grid menu, by command.
struct PrevTrdColumnItem {
    // One entry serves both building the menu and carrying out its command, so the two cannot
    // disagree about which column an id stands for.
    UINT id;
    int column;               // inquiry window's number
    const char* inquiryText;  // null: not in the inquiry window's menu
    const char* displayText;  // null: not in the display window's menu
};
// The cover/uncover texts are empty but not null: null would remove the item, whereas the empty
// text is replaced in AppendColumnItems by one that fits the market.
const PrevTrdColumnItem kPrevTrdColumnItems[] = {
    {22408, kPtcBuySell, "&Buy Sell Indicator", "&Buy Sell Indicator"},
    {22409, kPtcOpenClose, "&Open Close Indicator", "&Open Close Indicator"},
    {22410, kPtcCoverUncover, "", ""},
    {22416, kPtcParticipant, "&Participant", "&Participant"},
    {22418, kPtcUserId, "&User ID", nullptr},
    {22411, kPtcOrderNumber, "&Order Number", "&Order Number"},
    {22417, kPtcAccount, "B&roker Number", "B&roker Number"},
    {22412, kPtcTradeNumber, "&Trade Number", "&Fill Number"},
    {22413, kPtcQuantity, "&Trade Qty", "&Fill Qty"},
    {22414, kPtcPrice, "&Trade Price", "&Fill Price"},
    {22415, kPtcTime, "&Trade Time", "&Trade Time"},
};

float PrevTrdScale() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }
// The fraction is cut, not rounded: a width of 75 at a factor of 1.25 is 93.75 and becomes 93.
// Without a session the factor is 1.
int PrevTrdScaled(int v) { return static_cast<int>(static_cast<float>(v) * PrevTrdScale()); }

// The read stops at the width, so a field that fills its whole array without a NUL can be passed;
// trailing blanks are dropped.
std::string PrevTrdText(const char* text, size_t width) {
    std::string s(text, strnlen(text, width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The format must hold one conversion that fits the type of the value, since snprintf cannot check
// it. Text beyond 63 characters is cut.
std::string PrevTrdFormat(const char* format, auto value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string PrevTrdFixed(double value, int precision) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", precision, value);
    return text;
}

// The contract texts' fields.
struct PrevTrdContract {
    std::string market, instrument, symbol, series, expiry, strike, optionType;
};
// The contract text is a run of fixed-width fields without separators: 2, 7, 22, 3, 12, 11 and 3
// characters, 60 in all. Each start is the sum of the widths before it, so changing one width
// moves every later offset. A null text gives empty fields.
PrevTrdContract PrevTrdContractOf(const char* t) {
    if (t == nullptr) return {};
    return {PrevTrdText(t + 0, 2),   PrevTrdText(t + 2, 7),   PrevTrdText(t + 9, 22), PrevTrdText(t + 31, 3),
            PrevTrdText(t + 34, 12), PrevTrdText(t + 46, 11), PrevTrdText(t + 57, 3)};
}

}  // namespace

CPrevTrdGrids::CPrevTrdGrids(bool inquiry, int top) : m_bInquiry(inquiry), m_nTop(top) {}

CPrevTrdGrids::~CPrevTrdGrids() = default;

// Null for an id outside 1 to 3 and for a grid not yet created; the id is also the index into
// m_Grids, whose slot 0 is not handed out.
CGridCtrl* CPrevTrdGrids::Grid(UINT id) const { return id >= 1 && id <= 3 ? m_Grids[id].get() : nullptr; }

// Both the id and the sending window must match, so another control that happens to use the same
// id is not taken for a grid.
bool CPrevTrdGrids::IsGrid(UINT id, HWND from) const {
    CGridCtrl* g = Grid(id);
    return g != nullptr && g->GetSafeHwnd() == from;
}

// Maps an inquiry column number to the grid's own. The display window has no user ID column, so
// that one gives -1 and those after it move down by one: the order number is column 5 in the
// inquiry window and 4 in the display window. Callers must test for -1 before using the result.
int CPrevTrdGrids::Column(int c) const {
    if (c < 0 || c >= kPtcCount) return -1;
    if (m_bInquiry || c < kPtcUserId) return c;
    return c == kPtcUserId ? -1 : c - 1;
}

// Creates the font first because the grids are given a pointer to it, then the three grids, then
// their looks and the derivatives layout. The other methods that use a grid without a null test
// rely on this having succeeded.
bool CPrevTrdGrids::Create(CWidgetWnd* parent, COLORREF text, COLORREF background, COLORREF lines) {
    // Qt reports a pixel size of -1 for a font set in points, hence the fallback to 14.
    if (const QFont* f = SessionExists() ? gApp.m_pFont[3] : nullptr)
        m_Font.CreateFont(f->pixelSize() > 0 ? f->pixelSize() : 14, 0, 0, 0, f->weight(), 0, 0, 0, 0, 0, 0, 0, 0,
                          f->family().toStdString().c_str());
    else
        m_Font.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    struct PLACE {
        UINT id;
        int rows, columns;
        UINT options;
    };
    // The trade grid has four rows, the most a parsed page holds; the summary and the totals have
    // one row each, and the totals grid also gets a header for its titles.
    const PLACE places[] = {{kPrevTrdSummaryGrid, 1, 12, 0x1},
                            {kPrevTrdTradeGrid, 4, TradeColumnCount(), 0x010114A7},
                            {kPrevTrdTotalsGrid, 1, 8, 0x1 | GO_HEADERVISIBLE}};
    for (const PLACE& p : places) {
        // The rectangle is a placeholder; Place gives the grids their real positions.
        m_Grids[p.id] = CreateWindowGrid(parent, p.id, RECT{0, 0, 10, 10}, 0x50010000, p.rows, p.columns, p.options,
                                         &m_Font, text, background);
        // Stops at the first grid without a window. Those made before it stay in m_Grids.
        if (m_Grids[p.id]->GetSafeHwnd() == nullptr) return false;
    }
    CGridCtrl* summary = Grid(kPrevTrdSummaryGrid);
    // The summary row carries one data value, the token stored by SetSummaryToken.
    summary->SetRowDataCount(1);
    summary->SetGridLineColor(0xFFFFFF);
    CGridCtrl* trades = Grid(kPrevTrdTradeGrid);
    SetTitlesFO();
    trades->SetHorzGridLines(0);
    trades->SetVertGridLines(0);
    for (int c = 0; c < TradeColumnCount(); ++c) {
        // The comparison uses mapped columns, so the alignment follows quantity and price when the
        // display window shifts them.
        const bool right = c == Column(kPtcQuantity) || c == Column(kPtcPrice);
        for (int r = 0; r < 4; ++r) trades->SetItemAlign(r, c, right ? 1 : 2);
    }
    trades->SetNotifyToolTip(1);
    trades->SetNotifyColumnMenu(1);
    trades->SetGridLineColor(lines);
    trades->SetSelectionBkColor(m_bInquiry ? 0 : lines);
    for (int c = 0; c < 8; ++c) {
        Grid(kPrevTrdTotalsGrid)->SetColumnTitle(c, kPrevTrdTotalsTitles[c]);
        Grid(kPrevTrdTotalsGrid)->SetItemAlign(0, c, 2);
    }
    for (int c = 0; c < 12; ++c) summary->SetItemAlign(0, c, 2);
    ApplyLayoutFO(PrevTrdSummaryTips::Derivatives);
    return true;
}

// Lays the grids out from m_nTop downwards. With a top of 100 the summary takes 100 to 115, the
// trades run from 115 to 196 and the totals start at 196. With the trade header hidden the trades
// start at 130 instead, which keeps their lower edge and the totals in place. Widths are held to
// at least 1 when the window is too narrow.
void CPrevTrdGrids::Place(int left, int right) {
    if (Grid(kPrevTrdTradeGrid) == nullptr) return;
    const int t = m_nTop;
    Grid(kPrevTrdSummaryGrid)->MoveWindow(left + 4, t, std::max(right - 10 - (left + 4), 1), 15);
    const int top = Grid(kPrevTrdTradeGrid)->IsHeaderVisible() ? t + 15 : t + 30;
    Grid(kPrevTrdTradeGrid)->MoveWindow(left + 10, top, std::max(right - 10 - (left + 10), 1), t + 96 - top);
    // The height is the header's own plus 15 for the single row, so the titles do not push the
    // numbers out of view.
    CGridCtrl* totals = Grid(kPrevTrdTotalsGrid);
    totals->MoveWindow(left + 10, t + 96, std::max(right - 10 - (left + 10), 1), totals->GetHeaderHeight() + 15);
}

void CPrevTrdGrids::Show(bool show) {
    for (UINT id = 1; id <= 3; ++id)
        if (CGridCtrl* g = Grid(id)) g->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Text and background go to every grid that exists; line and selection colours go to the trade
// grid alone.
void CPrevTrdGrids::SetColours(COLORREF text, COLORREF background, COLORREF lines, COLORREF selection) {
    for (UINT id = 1; id <= 3; ++id) {
        CGridCtrl* g = Grid(id);
        if (g == nullptr) continue;
        g->SetTextColor(text);
        g->SetBkColor(background);
        g->SetMarkColors(text, background, 0);
        if (id == kPrevTrdTradeGrid) {
            g->SetGridLineColor(lines);
            g->SetSelectionBkColor(selection);
        }
        g->Invalidate();
    }
}

// ---- layouts ----

void CPrevTrdGrids::SetTitlesFO() {
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    for (int c = 0; c < kPtcCount; ++c)
        if (Column(c) >= 0) g->SetColumnTitle(Column(c), kPrevTrdTitlesFO[c]);
}

// Each tip is tied to the cell's rectangle as it is at this moment, so the column widths must be
// set before the call. Nothing is done without a session or its tooltip window.
void CPrevTrdGrids::AddCellTips(UINT grid, const char* const* tips, int count) {
    CGridCtrl* g = Grid(grid);
    if (!SessionExists() || gApp.m_pTip == nullptr || g == nullptr) return;
    for (int c = 0; c < count; ++c)
        if (tips[c] != nullptr) gApp.m_pTip->AddToolRect(g, tips[c], g->GetCellRect(0, c), static_cast<UINT_PTR>(c));
}

void CPrevTrdGrids::SetTotalsWidths() {
    CGridCtrl* totals = Grid(kPrevTrdTotalsGrid);
    for (int c = 0; c < 8; ++c)
        totals->SetColumnWidth(
            c, std::max(PrevTrdScaled(kPrevTrdTotalsWidths[c]), totals->HeaderTitleWidth(kPrevTrdTotalsTitles[c]) + 6), 1);
}

// Gives at least the title's width plus 6 pixels. A width of 0 passes through unchanged, because
// widening it would bring a hidden column back.
int CPrevTrdGrids::TitleFitted(int column, int width) const {
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    if (g == nullptr || width <= 0) return width;
    return std::max(width, g->HeaderTitleWidth(g->GetColumnTitle(column)) + 6);
}

// Follows the choice SetTradeWidths made last, so a column shown again later is sized by the same
// rule as the others.
int CPrevTrdGrids::Fitted(int column, int width) const { return m_bFitTitles ? TitleFitted(column, width) : width; }

void CPrevTrdGrids::SetTradeWidths(const std::vector<int>& widths) {
    // No shown column narrower than its title ("Buy/Sell" showed as "uy/Se") where the screen has
    // room for every column so; on a narrower one the layout's widths hold, so that no column,
    // nor the report that gives the cells in view, loses its place. A hidden column stays 0.
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    // The first pass adds up the widths as they would be with titles fitted, and the choice then
    // holds for the whole row. On a 1280-pixel screen the limit is 1260: a sum of 1230 fits the
    // titles, a sum of 1300 leaves the layout's widths as given. The titles must already be on the
    // grid, as they are what is measured.
    int fitted = 0;
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) fitted += TitleFitted(c, widths[static_cast<size_t>(c)]);
    m_bFitTitles = fitted <= GetSystemMetrics(SM_CXSCREEN) - 20;
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) g->SetColumnWidth(c, Fitted(c, widths[static_cast<size_t>(c)]), 1);
}

// The order matters: titles first, since the widths are fitted to them, then the widths, and the
// tips last, since they take the cells' final rectangles.
void CPrevTrdGrids::ApplyLayoutFO(PrevTrdSummaryTips tips) {
    SetTitlesFO();
    std::vector<int> widths(static_cast<size_t>(TradeColumnCount()));
    // Entries without a column in this window are skipped; the display window thus passes over the
    // user ID.
    for (int c = 0; c < kPtcCount; ++c)
        if (Column(c) >= 0) widths[static_cast<size_t>(Column(c))] = PrevTrdScaled(kPrevTrdWidthsFO[m_bInquiry ? 0 : 1][c]);
    SetTradeWidths(widths);
    CGridCtrl* s = Grid(kPrevTrdSummaryGrid);
    s->SetColumnWidth(0, PrevTrdScaled(30), 1);
    if (m_bInquiry) s->SetColumnWidth(2, PrevTrdScaled(50), 1);
    s->SetColumnWidth(7, PrevTrdScaled(30), 1);
    SetTotalsWidths();
    AddCellTips(kPrevTrdSummaryGrid, kPrevTrdSummaryTips[static_cast<int>(tips)], 12);
    AddCellTips(kPrevTrdTotalsGrid, kPrevTrdTotalsTips, 8);
}

// Changes the columns over to the capital-market layout, in the same order of titles, widths and
// tips as the derivatives one.
void CPrevTrdGrids::ApplyLayoutCM(PrevTrdSummaryTips tips) {
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    std::vector<int> widths(static_cast<size_t>(TradeColumnCount()));
    // Starts from the widths now on the grid, so that a column marked kKeep goes back in
    // unchanged. These are already scaled and must not be scaled again; the new ones are scaled as
    // they are put in.
    for (int c = 0; c < TradeColumnCount(); ++c) widths[static_cast<size_t>(c)] = g->GetColumnWidth(c);
    for (int c = 0; c < kPtcCount; ++c) {
        if (Column(c) < 0) continue;
        if (kPrevTrdTitlesCM[c] != nullptr) g->SetColumnTitle(Column(c), kPrevTrdTitlesCM[c]);
        if (kPrevTrdWidthsCM[c] != kKeep) widths[static_cast<size_t>(Column(c))] = PrevTrdScaled(kPrevTrdWidthsCM[c]);
    }
    SetTradeWidths(widths);
    Grid(kPrevTrdSummaryGrid)->SetColumnWidth(0, PrevTrdScaled(30), 1);
    SetTotalsWidths();
    AddCellTips(kPrevTrdSummaryGrid, kPrevTrdSummaryTips[static_cast<int>(tips)], 12);
    AddCellTips(kPrevTrdTotalsGrid, kPrevTrdTotalsTips, 8);
}

// The result tells whether the column was handled, not whether there is a text: the text can be
// empty with a true result. The number is the grid's own, so the two windows have separate tables.
bool CPrevTrdGrids::ColumnTip(int column, std::string* text) const {
    text->clear();
    if (column < 0 || column > 12) return false;
    const char* tip = column < 11 ? kPrevTrdColumnTips[m_bInquiry ? 0 : 1][column] : nullptr;
    if (tip != nullptr) {
        *text = tip;
        return true;
    }
    // The columns after the texts are answered without one; any other is not handled.
    return m_bInquiry ? column >= 11 : column == 10 || column == 11;
}

// ---- filling ----

void CPrevTrdGrids::Clear() {
    // Empties the cells' texts but leaves the titles, the widths and the summary's token as they
    // are.
    for (UINT id = 1; id <= 3; ++id) {
        CGridCtrl* g = Grid(id);
        if (g == nullptr) continue;
        g->SetDefaultText("", 0, 3);
        g->Invalidate();
    }
}

void CPrevTrdGrids::SymbolPrecision(const std::string& symbol, int* precision, double* multiplier) {
    // The defaults of 2 decimals and a multiplier of 1000 hold when there is no session or
    // database to ask. A precision outside 0 to 8 is replaced by 2 before it can reach the number
    // formatting; the multiplier is passed on without such a test.
    ldb_security_info s{};
    s.iPricePrecision = 2;
    s.lPriceMultiplier = 1000;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetSymbolPrecision(symbol, &s);
    *precision = s.iPricePrecision >= 0 && s.iPricePrecision <= 8 ? s.iPricePrecision : 2;
    *multiplier = static_cast<double>(s.lPriceMultiplier);
}

// Writes the contract's part of the summary row, columns 0 to 7; ShowMarketStats fills 8 to 11.
// Cells that do not apply to the layout are not written and keep their old text, so a change of
// contract needs Clear first.
void CPrevTrdGrids::ShowContract(const char* contractText, int16_t status, PrevTrdSummaryTips layout) {
    CGridCtrl* s = Grid(kPrevTrdSummaryGrid);
    const PrevTrdContract c = PrevTrdContractOf(contractText);
    s->SetItemText(0, 0, c.market, 1);
    if (layout != PrevTrdSummaryTips::CapitalOnCM) s->SetItemText(0, 1, c.instrument, 1);
    s->SetItemText(0, 2, c.symbol, 1);
    // This layout shows just market, symbol and series, and leaves before the trading status is
    // written.
    if (layout == PrevTrdSummaryTips::CapitalOnCM) {
        s->SetItemText(0, 3, c.series, 1);
        return;
    }
    if (layout == PrevTrdSummaryTips::CapitalOnCO) {
        s->SetItemText(0, 3, c.series, 1);
    } else {
        s->SetItemText(0, 4, c.expiry, 1);
        // A future has no strike price or option type, and a strike of "-1" also leaves both cells
        // alone. The rfind at position 0 is a test for the beginning, so "FUTIDX" matches and
        // "OPTIDX" does not.
        if (c.strike != "-1" && c.instrument.rfind("FUT", 0) != 0) {
            s->SetItemText(0, 5, c.strike, 1);
            s->SetItemText(0, 6, c.optionType, 1);
        }
    }
    char letter[16] = {};
    CUtility::GetFilterLetter(letter, status, 1);
    s->SetItemText(0, 7, letter, 1);
}

// The token sits in the row's data and not in a cell, so it travels with the summary without being
// shown.
void CPrevTrdGrids::SetSummaryToken(int32_t token) { Grid(kPrevTrdSummaryGrid)->SetRowData(0, token, 0); }

int32_t CPrevTrdGrids::SummaryToken() const { return Grid(kPrevTrdSummaryGrid)->GetRowData(0, 0); }

void CPrevTrdGrids::ShowMarketStats(const PRVTRD_STATS& st, int precision) {
    CGridCtrl* s = Grid(kPrevTrdSummaryGrid);
    // Prices arrive in hundredths: 12345 is shown as 123.45 with a precision of 2 and as 123.4500
    // with 4.
    s->SetItemText(0, 8, PrevTrdFixed(st.lLastTradedPrice / 100.0, precision), 1);
    s->SetItemText(0, 9, PrevTrdFormat("%d", st.lLastTradedQty), 1);
    s->SetItemText(0, 10, PrevTrdTimeHHMM(st.lLastTradedTime), 1);
    s->SetItemText(0, 11, PrevTrdFormat("%d", st.lTotalTradedQty), 1);
}

// Fills rows until the first one that is not valid, four at the most. Rows below it are not
// emptied, so a shorter page needs Clear before it. The caller must pass an array of four unless
// an invalid row ends it sooner.
void CPrevTrdGrids::ShowRowsFO(const PRVTRD_ROW_FO* rows, const char* filterBroker, int precision, bool accountByKind) {
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    const std::string broker = filterBroker != nullptr ? PrevTrdText(filterBroker, 6) : std::string();
    // Takes inquiry column numbers and ignores a column this window does not have, so the rows
    // below need no case for each window.
    auto set = [&](int row, int column, const std::string& text) {
        if (Column(column) >= 0) g->SetItemText(row, Column(column), text, 1);
    };
    for (int i = 0; i < 4 && rows[i].nValid != 0; ++i) {
        const PRVTRD_ROW_FO& r = rows[i];
        // The participant's cell stays blank when it equals the filter's broker, but the full text
        // is kept for the give-up test further down, which compares it with the row's own broker.
        const std::string participant = PrevTrdText(r.cParticipant, sizeof r.cParticipant);
        const std::string rowBroker = PrevTrdText(r.cBrokerId, sizeof r.cBrokerId);
        set(i, kPtcBuySell, r.iBuySell == 1 ? "B" : r.iBuySell == 2 ? "S" : "");
        set(i, kPtcOpenClose, r.cOpenClose > ' ' ? std::string(1, r.cOpenClose) : std::string());
        set(i, kPtcCoverUncover, r.cCoverUncover > ' ' ? std::string(1, r.cCoverUncover) : std::string());
        set(i, kPtcParticipant, participant == broker ? std::string() : participant);
        set(i, kPtcUserId, PrevTrdFormat("%d", r.lUserId2));
        set(i, kPtcOrderNumber, PrevTrdFormat("%16.0f", r.dOrderNumber));
        // With accountByKind off the account is shown as received. With it on, it is shown for
        // kind 1 alone and any other kind shows the row's broker.
        const std::string account = PrevTrdText(r.cAccount, sizeof r.cAccount);
        // The order row's client/pro code: 1 client, 2 pro; a pro trade is the member's own.
        set(i, kPtcAccount, !accountByKind || r.iSecondWord == 1 ? account : rowBroker);
        set(i, kPtcTradeNumber, PrevTrdFormat("%d", r.lFillNumber));
        set(i, kPtcQuantity, PrevTrdFormat("%d", r.lFillQty));
        set(i, kPtcPrice, PrevTrdFixed(r.lFillPrice / 100.0, precision));
        set(i, kPtcTime, PrevTrdTimeHHMM(r.lTradeTime));
        // A trade with no participant, or with the row's own broker as participant, gets a blank
        // flag. For any other participant, A and R are shown as received and every other value
        // shows as P.
        const bool own = participant.empty() || participant == rowBroker;
        set(i, kPtcGiveUp, own                     ? " "
                           : r.cGiveupFlag == 'A' ? "A"
                           : r.cGiveupFlag == 'R' ? "R"
                                                  : "P");
    }
    g->Invalidate();
}

// The order format is the caller's and must take one double, for instance "%16.0f". As in the
// derivatives rows, filling stops at the first row that is not valid and later cells keep their
// text.
void CPrevTrdGrids::ShowRowsCM(const PRVTRD_ROW_CM* rows, int precision, const char* orderFormat) {
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    auto set = [&](int row, int column, const std::string& text) {
        if (Column(column) >= 0) g->SetItemText(row, Column(column), text, 1);
    };
    for (int i = 0; i < 4 && rows[i].nValid != 0; ++i) {
        // In this format the cover/uncover column carries the pro/client letter. Kind 1 shows C
        // with the client's account; every other value shows P with the member.
        const PRVTRD_ROW_CM& r = rows[i];
        set(i, kPtcBuySell, r.iBuySell == 1 ? "B" : r.iBuySell == 2 ? "S" : "");
        set(i, kPtcCoverUncover, r.iProClient == 1 ? "C" : "P");
        set(i, kPtcOrderNumber, PrevTrdFormat(orderFormat, r.dOrderNumber));
        set(i, kPtcAccount, r.iProClient == 1 ? PrevTrdText(r.cAccount, sizeof r.cAccount)
                                              : PrevTrdText(r.cMember, sizeof r.cMember));
        set(i, kPtcTradeNumber, PrevTrdFormat("%d", r.lTradeNumber));
        set(i, kPtcQuantity, PrevTrdFormat("%d", r.lTradeQty));
        set(i, kPtcPrice, PrevTrdFixed(r.lTradePrice / 100.0, precision));
        set(i, kPtcTime, PrevTrdTimeHHMM(r.lTradeTime));
    }
    // The first row is selected only when the page has one.
    if (rows[0].nValid != 0) g->SelectRow(0, 1, -1, -1);
    g->Invalidate();
}

// Averages use the price precision and the two values have one of their own, so large sums can be
// shown with fewer or more decimals than prices.
void CPrevTrdGrids::ShowTotals(const PRVTRD_TOTALS& t, int precision, int valuePrecision) {
    CGridCtrl* g = Grid(kPrevTrdTotalsGrid);
    g->SetItemText(0, 0, PrevTrdFormat("%d", t.nBuyCount), 1);
    g->SetItemText(0, 1, PrevTrdFormat("%d", t.nBuyQty), 1);
    g->SetItemText(0, 2, PrevTrdFixed(t.dBuyValue, valuePrecision), 1);
    g->SetItemText(0, 3, PrevTrdFixed(t.dBuyAverage, precision), 1);
    g->SetItemText(0, 4, PrevTrdFormat("%d", t.nSellCount), 1);
    g->SetItemText(0, 5, PrevTrdFormat("%d", t.nSellQty), 1);
    g->SetItemText(0, 6, PrevTrdFixed(t.dSellValue, valuePrecision), 1);
    g->SetItemText(0, 7, PrevTrdFixed(t.dSellAverage, precision), 1);
    g->Invalidate();
}

// ---- menu and commands ----

void CPrevTrdGrids::TrackMenu(CWidgetWnd* owner, UINT configCommand, UINT captionCommand, bool captionShown,
                              int market) const {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, configCommand, "System Config&uration");
    menu.AppendMenu(MF_SEPARATOR);
    AppendGridItems(menu, captionCommand, captionShown);
    // The popup item refers to this object by address, so it has to outlive the TrackPopupMenu
    // call; being declared in the method's own scope, it does.
    CMenu columns;
    columns.CreatePopupMenu();
    AppendColumnItems(columns, market);
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&columns), "&Columns Visible");
    menu.AppendMenu(MF_SEPARATOR);
    AppendOutputItems(menu);
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), owner);
    menu.DestroyMenu();
}

void CPrevTrdGrids::SetFrameLayout(CMDIChildView* view, int top, int bottom, uint8_t zOrder, uint8_t viewFlag) {
    CMDIChild* frame = view->GetFrame();
    // A view without a frame is left untouched, its title included.
    if (frame == nullptr) return;
    LAYOUT_BLOCK& layout = frame->Layout();
    layout.rcWindow = RECT{0, top, GetSystemMetrics(SM_CXSCREEN), bottom};
    // The smallest and largest track sizes are equal, which leaves no range between them; the
    // window rectangle above is set separately and spans the screen's width.
    layout.nMinTrackWidth = 700;
    layout.nMinTrackHeight = 203;
    layout.nMaxTrackWidth = 700;
    layout.nMaxTrackHeight = 203;
    layout.cMoveRule = 2;
    layout.cSizingRule = 0;
    layout.cVisibility = 0;
    layout.cCaptionState = 0;
    layout.cTabState = 2;
    layout.cViewFlag = viewFlag;
    layout.cZOrderLevel = zOrder;
    layout.cSelectedTab = 0;
    layout.cMaxTitle = 60;
    frame->SetWindowText("Previous Trades");
    view->SetTitle("Previous Trades");
}

void CPrevTrdGrids::AppendGridItems(CMenu& menu, UINT captionCommand, bool captionShown) const {
    // The texts name what the command will do, not the present state, and are worked out anew each
    // time the menu is built.
    menu.AppendMenu(MF_STRING, kPrevTrdCmdGridLines, m_bGridLines == 1 ? "Hide &Grid Lines" : "Show &Grid Lines");
    menu.AppendMenu(MF_STRING, kPrevTrdCmdHeader,
                    Grid(kPrevTrdTradeGrid)->IsHeaderVisible() ? "Hide &Header" : "Show &Header");
    menu.AppendMenu(MF_STRING, captionCommand, captionShown ? "Hide &Caption" : "Show &Caption");
}

void CPrevTrdGrids::AppendColumnItems(CMenu& columns, int market) const {
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    for (const PrevTrdColumnItem& item : kPrevTrdColumnItems) {
        std::string text = m_bInquiry ? (item.inquiryText ? item.inquiryText : "") : (item.displayText ? item.displayText : "");
        // Null is tested on the table entry because the string above turns null into an empty
        // text, which would also match the cover/uncover item.
        if ((m_bInquiry ? item.inquiryText : item.displayText) == nullptr) continue;
        if (item.column == kPtcCoverUncover) {
            // This column means pro/client on market 0 and cover/uncover on market 1; for any
            // other market there is no fitting name and the item is left out.
            if (market != 0 && market != 1) continue;
            text = market == 0 ? "&Pro/Cli Indicator" : "&Cover Uncover Indicator";
        }
        // A width of 0 is the only mark of a hidden column, here as in ToggleColumn, so no
        // separate flag has to be kept in step.
        const bool visible = g->GetColumnWidth(Column(item.column)) != 0;
        // Open/close and participant are the derivatives market's: hidden, offered only there.
        if (!visible && market != 1 && (item.column == kPtcOpenClose || item.column == kPtcParticipant)) continue;
        columns.AppendMenu(MF_STRING | (visible ? MF_CHECKED : 0), item.id, text);
    }
}

void CPrevTrdGrids::AppendOutputItems(CMenu& menu) const {
    // Print and preview are greyed while a print is running; export and copy stay available.
    const UINT printing = CPrintView::Get().IsPrinting() ? MF_GRAYED : 0;
    menu.AppendMenu(MF_STRING | printing, kPrevTrdCmdPreview, "Print P&review");
    menu.AppendMenu(MF_STRING | printing, kPrevTrdCmdPrint, "&Print");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kPrevTrdCmdExport, "&Export");
    menu.AppendMenu(MF_STRING, kPrevTrdCmdCopy, "&Copy");
}

int CPrevTrdGrids::DefaultWidth(int c) const {
    // The restore table ends one short of the column count, so the last column, the give-up flag,
    // has no entry and gives 0.
    if (c < 0 || c >= kPtcCount - 1) return 0;
    return Column(c) >= 0 ? Fitted(Column(c), PrevTrdScaled(kPrevTrdRestore[m_bInquiry ? 0 : 1][c])) : 0;
}

// Hides a shown column by setting its width to 0 and brings a hidden one back at its default, not
// at the width it had before. Columns this window lacks are ignored.
void CPrevTrdGrids::ToggleColumn(int c) {
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    const int column = Column(c);
    if (g == nullptr || column < 0) return;
    g->SetColumnWidth(column, g->GetColumnWidth(column) != 0 ? 0 : DefaultWidth(c), 1);
    g->Invalidate();
}

// Returns true when the command was one of the grids' own, so the caller can go on with its other
// commands on false. The left and right edges are needed because a header change places the grids
// anew.
bool CPrevTrdGrids::OnCommand(UINT id, int left, int right) {
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    if (g == nullptr) return false;
    if (id == kPrevTrdCmdHeader) {
        g->ShowHeader(g->IsHeaderVisible() ? 0 : 1);
        // The top of the trade grid depends on its header, so it has to be placed after the header
        // is switched and not before.
        Place(left, right);
        return true;
    }
    if (id == kPrevTrdCmdGridLines) {
        // Any state other than 1 turns the lines on; both directions then follow the same flag,
        // which the menu text reads too.
        m_bGridLines = m_bGridLines == 1 ? 0 : 1;
        g->SetHorzGridLines(m_bGridLines);
        g->SetVertGridLines(m_bGridLines);
        g->Invalidate();
        return true;
    }
    for (const PrevTrdColumnItem& item : kPrevTrdColumnItems) {
        // An id in the table but without a text for this window falls through and is reported as
        // not handled, matching what its menu offers.
        if (item.id != id || (m_bInquiry ? item.inquiryText : item.displayText) == nullptr) continue;
        ToggleColumn(item.column);
        return true;
    }
    return false;
}

// ---- the report ----

std::vector<std::string> CPrevTrdGrids::ReportBody(const std::string& separator) const {
    // Collects the grids in id order, with an empty line before each line of text and 12 blanks in
    // front of it. A grid that does not exist adds nothing.
    std::vector<std::string> out;
    for (UINT id = 1; id <= 3; ++id) {
        std::vector<std::string> lines;
        if (CGridCtrl* g = Grid(id)) g->GetBlockText(&lines, -2, -2, -2, -2, 0, 1, separator);
        for (const std::string& l : lines) {
            out.emplace_back();
            out.push_back(std::string(12, ' ') + l);
        }
    }
    return out;
}

// Puts the title above the body and the end line below it. Export and Copy use this full text,
// while Print hands over the body alone.
std::vector<std::string> CPrevTrdGrids::Report(const std::string& separator) const {
    std::vector<std::string> out{std::string(47, ' ') + "PREVIOUS TRADES  REPORT"};
    const std::vector<std::string> body = ReportBody(separator);
    out.insert(out.end(), body.begin(), body.end());
    out.emplace_back();
    out.push_back(std::string(47, ' ') + "End of PREVIOUS TRADES  REPORT");
    return out;
}

void CPrevTrdGrids::Export(CWidgetWnd* owner) {
    for (UINT id = 1; id <= 3; ++id)
        if (CGridCtrl* g = Grid(id)) g->SelectBlock(-1, -1, -1, -1);
    // The report is built from within the callback because its cell separator depends on the
    // layout it is given.
    report::Export(
        owner, "PrevTrdDataExport",
        [this](ReportLayout layout) { return Report(ReportSeparatorsOf(layout).cell); }, true);
}

// Tabs between the cells let a spreadsheet split the pasted lines into columns.
void CPrevTrdGrids::Copy(CWidgetWnd* owner) const { report::Copy(owner, Report("\t")); }

bool CPrevTrdGrids::Print(CWidgetWnd* owner, UINT command) const {
    // A second print is refused with false while one is running; this also covers a command that
    // arrives by another way than the greyed menu item.
    if (CPrintView::Get().IsPrinting()) return false;
    // The title and the end line go in as separate arguments, so the body is passed without them
    // to avoid having them twice. Cells are parted by six blanks.
    return report::Print(owner, "PREVIOUS TRADES REPORT", "End of PREVIOUS TRADES  REPORT", ReportBody(std::string(6, ' ')),
                         command);
}
