// The market-by-order window: context menu and commands, grid notifications, keys and mouse, the
// order request it fills, Escape, frame defaults, view state, settings and the three reports.
#include <algorithm>
#include <cstring>

#include "controls/gridctrl.h"
#include "controls/razevurotip.h"
#include "core/utility.h"
#include "depth/depthtext.h"
#include "inquiry/depthviewstate.h"
#include "depth/mbo.h"
#include "orderentry/otinitiator.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/sysmetrics.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"
#include "winbase/sysconfig.h"

namespace {

// FillOrderRequest puts this in nRequester of each request it fills.
constexpr int16_t kMboRequestSource = 5;
// Top edges of the two order grids by header state. The bottom stays at kMboOrderGridBottom, so
// the grids are 150 - 53 = 97 high with the header row and 150 - 68 = 82 without it.
constexpr int kMboHeaderShownTop = 53;
constexpr int kMboHeaderHiddenTop = 68;
constexpr int kMboOrderGridBottom = 150;


}  // namespace

// ---- menu and commands ----

void CMBO::ShowContextMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    const bool header = Grid(kMboBuyGrid)->IsHeaderVisible() || Grid(kMboSellGrid)->IsHeaderVisible();
    AppendLadderMenuHead(menu, *this, false, m_bHighlight, m_bGridLines, header, kMboCmdHeader);
    // The names follow the column order of the grids, buy 0 to 4 and then sell 0 to 4, with the
    // sell side mirrored so that the two price columns meet in the middle. OnMenuCommand maps the
    // ids back in the same order, 59 to 63 for buy and 64 to 68 for sell, so names, ids and
    // columns must change together.
    const char* names[10] = {"&Buy Trader Ids",    "&Buy Order Sp. Terms", "&Buy Order Qty",   "&Buy Min Fill Qty",
                             "&Buy Order Price",   "&Sell Order Price",    "&Sell Min Fill Qty", "&Sell Order Qty",
                             "&Sell Order Sp. Terms", "&Sell Trader Ids"};
    TrackLadderColumnsMenu(menu, this, *Grid(kMboBuyGrid), *Grid(kMboSellGrid), names, 5, kMboCmdBuyColumn0);
}

// A hidden column comes back at its default width, not the one it had.
void CMBO::ToggleColumn(CGridCtrl* grid, int column) {
    // A grid other than the buy grid is taken as the sell grid, which picks the row of the default
    // width table.
    const bool buy = grid == Grid(kMboBuyGrid);
    grid->SetColumnWidth(column, grid->GetColumnWidth(column) != 0 ? 0 : DefaultWidth(buy, column), 1);
}

// Splits the client width in half with a margin of 10 on both sides of each grid. At a width of
// 1000 the buy grid runs from 10 to 490 and the sell grid from 510 to 990.
void CMBO::PlaceOrderGrids(int top) {
    RECT c{};
    GetClientRect(&c);
    const int w = c.right - c.left;
    Grid(kMboBuyGrid)->MoveWindow(10, top, w / 2 - 20, kMboOrderGridBottom - top);
    Grid(kMboSellGrid)->MoveWindow(w / 2 + 10, top, w - 10 - (w / 2 + 10), kMboOrderGridBottom - top);
    Grid(kMboBuyGrid)->Invalidate();
    Grid(kMboSellGrid)->Invalidate();
}

// The palettes are set before the six grids are invalidated, so the repaint already uses those of
// the new state. ApplyThemeState comes through here too, which keeps a restored setting and a menu
// choice on one path.
void CMBO::SetHighlight(int on) {
    m_bHighlight = on;
    SetPalettes();
    for (UINT id = kMboHeaderGrid; id <= kMboSellTotalGrid; ++id) Grid(id)->Invalidate();
}

void CMBO::OnMenuCommand(UINT id) {
    CGridCtrl* buy = Grid(kMboBuyGrid);
    CGridCtrl* sell = Grid(kMboSellGrid);
    switch (id) {
    case kLadderCmdConfig: ShowSystemConfigurationFor(GetWindowType(), this); break;
    case kLadderCmdGridLines:
        // Toggles on equality with 1, so a restored value other than 1 counts as off and turns to
        // 1.
        m_bGridLines = m_bGridLines == 1 ? 0 : 1;
        SetLadderGridLines(*buy, *sell, m_bGridLines);
        break;
    case kLadderCmdExport:
        // Export drops the block selection in all six grids before the lines are built; copy
        // leaves the selection as it stands.
        for (UINT g = kMboHeaderGrid; g <= kMboSellTotalGrid; ++g) Grid(g)->SelectBlock(-1, -1, -1, -1);
        ExportToFile();
        break;
    case kLadderCmdCopy: CopyToClipboard(); break;
    case kLadderCmdCaption: ToggleFrameCaption(0); break;
    case kLadderCmdPreview:
    case kLadderCmdPrint:
        // The print view is shared by the program, so while it is printing both preview and print
        // are ignored. Otherwise it is filled first and then given the command, which therefore
        // finds this window's lines in it.
        if (CPrintView::Get().IsPrinting()) break;
        FillPrintView();
        CPrintView::Get().OnCommand(id == kLadderCmdPreview ? ID_FILE_PRINT_PREVIEW : ID_FILE_PRINT, this);
        break;
    case kLadderCmdHighlight: SetHighlight(m_bHighlight == 1 ? 0 : 1); break;
    case kMboCmdHeader:
        // Hides only when both header rows are visible. A restored state can leave just one of
        // them shown, and then the command shows both, so after it the two grids agree again. The
        // grids are moved each time because their top depends on the header.
        if (buy->IsHeaderVisible() && sell->IsHeaderVisible()) {
            buy->ShowHeader(0);
            sell->ShowHeader(0);
            PlaceOrderGrids(kMboHeaderHiddenTop);
        } else {
            buy->ShowHeader(1);
            sell->ShowHeader(1);
            PlaceOrderGrids(kMboHeaderShownTop);
        }
        break;
    default:
        // The offset from the first id of a side is the column: 61 is buy column 2 and 66 is sell
        // column 2. An id in neither range does nothing.
        if (id >= kMboCmdBuyColumn0 && id < kMboCmdBuyColumn0 + 5)
            ToggleColumn(buy, static_cast<int>(id - kMboCmdBuyColumn0));
        else if (id >= kMboCmdSellColumn0 && id < kMboCmdSellColumn0 + 5)
            ToggleColumn(sell, static_cast<int>(id - kMboCmdSellColumn0));
        break;
    }
}

// ---- notifications, keys and mouse ----

void CMBO::ClearSelection(CGridCtrl* grid) { grid->SelectRow(-1, 0, -1, -1); }

BOOL CMBO::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const UINT id = static_cast<UINT>(wParam);
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Both the control id and the window handle must match, so a different control that happens to
    // use an id from 1 to 6 is not treated as a grid.
    if (hdr != nullptr && id >= kMboHeaderGrid && id <= kMboSellTotalGrid && Grid(id) != nullptr &&
        hdr->hwndFrom == Grid(id)->GetSafeHwnd())
        return OnGridNotify(id, reinterpret_cast<const void*>(lParam), result);
    LadderControlNotify(*this, hdr, *Grid(kMboBuyGrid), *Grid(kMboSellGrid));
    if (result) *result = 1;
    return TRUE;
}

BOOL CMBO::OnGridNotify(UINT id, const void* data, LRESULT* result) {
    const auto* note = static_cast<const GRIDNOTIFY*>(data);
    // The ladder description is built anew for each notification, and its callbacks lead back to
    // this window's own menu and column toggle. The shared mouse handler sees the notification
    // first; what it does not take goes on to the key handling below.
    LADDER_MOUSE ladders;
    ladders.buy = Grid(kMboBuyGrid);
    ladders.sell = Grid(kMboSellGrid);
    ladders.view = this;
    ladders.showMenu = [this] { ShowContextMenu(); };
    ladders.toggleColumn = [this](CGridCtrl* g, int column) { ToggleColumn(g, column); };
    ladders.selectOnClick = false;
    if (HandleLadderMouse(ladders, id, *note, result)) return TRUE;
    const UINT code = note->hdr.code;
    if (id == kMboBuyGrid || id == kMboSellGrid) {
        CGridCtrl* self = Grid(id);
        CGridCtrl* other = id == kMboBuyGrid ? ladders.sell : ladders.buy;
        if (code == GN_KEYDOWN) {
            const UINT key = static_cast<UINT>(note->extra);
            // Tab crosses to the other ladder. The selection here is cleared first, so that the
            // marked row moves along with the focus, and it starts again at the first row.
            if (key == VK_TAB) {
                ClearSelection(self);
                other->SelectRow(0, 1, -1, -1);
                other->SetFocus();
            } else if (key == VK_ESCAPE) {
                ClearSelection(self);
                SetFocus();
            }
        }
        return TRUE;
    }
    // Reached only from the header, auction and total grids. Escape there hides the view, while
    // other notifications, other keys included, have the frame see to the focus.
    if (code == GN_KEYDOWN && static_cast<UINT>(note->extra) == VK_ESCAPE)
        HideView();
    else if (GetFrame())
        GetFrame()->SetFocusOnShow(2);
    return TRUE;
}

void CMBO::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    CMDIChildView::OnKeyDown(nChar, repeat, flags);
    // Down is the way from the window into the ladders by keyboard: it enters the buy side at its
    // first row, and Tab goes on to the sell side from there.
    if (nChar == VK_DOWN) {
        Grid(kMboBuyGrid)->SelectRow(0, 1, -1, -1);
        Grid(kMboBuyGrid)->SetFocus();
    }
}

void CMBO::OnLButtonDown(UINT flags, CPoint point) {
    CMDIChildView::OnLButtonDown(flags, point);
    ClearSelection(Grid(kMboBuyGrid));
    ClearSelection(Grid(kMboSellGrid));
    // The Symbol cell's tip (column 2, tool 3).
    if (SessionExists() && gApp.m_pTip) gApp.m_pTip->UpdateTipText("", Grid(kMboHeaderGrid), 3);
}

void CMBO::OnRButtonDown(UINT flags, CPoint point) {
    ShowContextMenu();
    CMDIChildView::OnRButtonDown(flags, point);
    LadderAfterRightClick(*this, *Grid(kMboBuyGrid), *Grid(kMboSellGrid));
}

// ---- Escape ----

void CMBO::HideView() {
    // A frame with this visibility value keeps its window on Escape, and since the return comes
    // before the resets it also keeps its keys and figures.
    if (GetFrame() != nullptr && GetFrame()->Layout().cVisibility == 3) return;
    // The three keys go back to the -1 they hold in a new window, which ends the tie to the book.
    // The market block and the texts of all six grids are emptied as well, so the old book is not
    // left on display.
    m_lToken = -1;
    m_nBookType = -1;
    m_nAuctionNumber = -1;
    ClearMarketBlock();
    for (UINT id = kMboHeaderGrid; id <= kMboSellTotalGrid; ++id) Grid(id)->SetDefaultText(" ", 0, 3);
    CMDIChildView::HideView();
}

// ---- orders ----

BOOL CMBO::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    // Returns 0 only for a null request. A side other than 1 or 2 still returns 1, with the
    // contract filled in and price and quantity left as the caller had them.
    if (request == nullptr) return 0;
    // The contract fields are fixed-size character arrays, so each is passed with its size.
    DepthPut(request->cBook, DepthText(m_Contract.cMarketLetter, sizeof m_Contract.cMarketLetter));
    DepthPut(request->cInstrument, DepthText(m_Contract.cInstrumentName, sizeof m_Contract.cInstrumentName));
    DepthPut(request->cSymbol, DepthText(m_Contract.cSymbol, sizeof m_Contract.cSymbol));
    DepthPut(request->cSeries, DepthText(m_Contract.cSeries, sizeof m_Contract.cSeries));
    DepthPut(request->cExpiryDate, DepthText(m_Contract.cExpiryDate, sizeof m_Contract.cExpiryDate));
    DepthPut(request->cStrikePrice, DepthText(m_Contract.cStrikePrice, sizeof m_Contract.cStrikePrice));
    DepthPut(request->cOptionType, DepthText(m_Contract.cOptionType, sizeof m_Contract.cOptionType));
    request->nRequester = kMboRequestSource;
    // A buyer takes the best sell order, a seller the best buy order.
    if (request->nSide == 1) {
        // Price and quantity are the texts shown in the first row, with leading blanks removed.
        // The columns are mirrored: price is column 0 on the sell side and 4 on the buy side, and
        // quantity is column 2 on both. A change of column order must be carried over here.
        DepthPut(request->cPrice, DepthTrimLeft(Grid(kMboSellGrid)->GetItemText(0, 0)));
        DepthPut(request->cQuantity, DepthTrimLeft(Grid(kMboSellGrid)->GetItemText(0, 2)));
    } else if (request->nSide == 2) {
        DepthPut(request->cPrice, DepthTrimLeft(Grid(kMboBuyGrid)->GetItemText(0, 4)));
        DepthPut(request->cQuantity, DepthTrimLeft(Grid(kMboBuyGrid)->GetItemText(0, 2)));
    }
    return 1;
}

// ---- frame, state and settings ----

void CMBO::SetFrameState() {
    CMDIChild* frame = GetFrame();
    // Without a frame nothing is set, the defaults in m_State included.
    if (frame == nullptr) return;
    const int s = GetSystemMetrics(SM_CXSCREEN);
    const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
    const float y = SessionExists() ? gApp.m_fYFactor : 1.0f;
    // The vertical factor moves only the top edge; the height stays 208. With a factor of 1.5 the
    // frame runs from 150 to 358 across the full screen width.
    const int top = static_cast<int>(100 * y);
    SetDepthFrameDefaults(*frame, RECT{0, top, s, top + 208}, "Market By Order");
    LAYOUT_BLOCK& layout = frame->Layout();
    layout.nMinTrackWidth = s / 2;
    layout.nMinTrackHeight = 50;
    layout.nMaxTrackWidth = s;
    layout.nMaxTrackHeight = 203;
    // The header rows start visible only where the horizontal factor is below 1.
    m_State.nBuyHeader = m_State.nSellHeader = x < 1 ? 1 : 0;
    m_State.nGridLines = 0;
    m_State.nHighlight = 1;
    // Pairs of column and width. The sell layout mirrors the buy layout: price is 4:80 here and
    // 0:80 there, trader id 0:60 and 4:60. These defaults reach the grids only when
    // ApplyThemeState applies m_State.
    m_State.strBuyLayout = "0:60,1:57,2:90,3:90,4:80";
    m_State.strSellLayout = "0:80,1:90,2:90,3:57,4:60";
    m_State.strTitle = "Market By Order";
    if (SessionExists()) gApp.InsertWindowZOrder(frame, 20);
}

uint16_t CMBO::GetStateBlock(std::vector<uint8_t>* block) {
    // The return value is the size of the packed block in bytes, or 0 when there is nowhere to put
    // it.
    if (block == nullptr) return 0;
    *block = PackDepthViewBlock(LadderViewBlock(*Grid(kMboBuyGrid), *Grid(kMboSellGrid), m_bGridLines, m_bHighlight, GetTitle()));
    return static_cast<uint16_t>(block->size());
}

// The block is read through the checked reader: a damaged one changes nothing of the state.
void CMBO::ApplyThemeState(const uint8_t* data, size_t size) {
    DEPTH_VIEW_BLOCK b;
    // With no data or a block that fails to unpack, m_State keeps its earlier values, and the
    // steps below still apply those to the grids.
    if (data != nullptr && UnpackDepthViewBlock(data, size, b)) TakeLadderViewBlock(b, m_State);
    SetTitle(m_State.strTitle);
    // Comes after the block is taken, so a small horizontal factor overrides stored hidden
    // headers.
    if (SessionExists() && gApp.m_fXFactor < 1) m_State.nBuyHeader = m_State.nSellHeader = 1;
    Grid(kMboBuyGrid)->ShowHeader(m_State.nBuyHeader == 1 ? 1 : 0);
    Grid(kMboSellGrid)->ShowHeader(m_State.nSellHeader == 1 ? 1 : 0);
    Grid(kMboBuyGrid)->SetColumnLayout(m_State.strBuyLayout);
    Grid(kMboSellGrid)->SetColumnLayout(m_State.strSellLayout);
    m_bGridLines = m_State.nGridLines;
    SetLadderGridLines(*Grid(kMboBuyGrid), *Grid(kMboSellGrid), m_bGridLines);
    // Reduces the stored value to 0 or 1, sets the palettes and repaints the six grids.
    SetHighlight(m_State.nHighlight == 1 ? 1 : 0);
    CMDIChildView::ApplyThemeState(data, size);
}

std::string CMBO::SettingsText() const {
    return LadderSettingsText(GetFrame(), *Grid(kMboBuyGrid), *Grid(kMboSellGrid), m_bGridLines, m_bHighlight);
}

BOOL CMBO::SaveSettings() {
    // The slot keeps the settings of several windows apart: slot 2 is stored under MBO-2. With no
    // session or no slot found, the key is MBO-0.
    const int slot = SessionExists() ? CUtility::FindWindowSlot(m_nWindowType, this) : -1;
    return StoreDepthSettings("MBO-" + std::to_string(slot < 0 ? 0 : slot), SettingsText());
}

// The number is 12000 plus the count of windows of this type, so 12003 when the count is 3.
int CMBO::GetNumericId() { return 12000 + (SessionExists() ? gApp.GetWindowCount(WT_MBO) : 0); }

// ---- reports ----

std::vector<std::string> CMBO::ReportLines(const std::string& cell, const std::string& group) const {
    std::vector<std::string> out;
    out.push_back(std::string(47, ' ') + "MARKET  BY  ORDER  REPORT");
    // Header rows have their blank line before them and auction rows after them, so the spacing
    // around the two blocks depends on their order.
    for (const std::string& row : GridBlockLines(Grid(kMboHeaderGrid), 0, cell)) {
        out.emplace_back();
        out.push_back(std::string(12, ' ') + row);
    }
    for (const std::string& row : GridBlockLines(Grid(kMboAuctionGrid), 0, cell)) {
        out.push_back(std::string(4, ' ') + row);
        out.emplace_back();
    }
    const std::vector<std::string> buy = GridBlockLines(Grid(kMboBuyGrid), 1, cell), sell = GridBlockLines(Grid(kMboSellGrid), 1, cell);
    // Buy and sell rows are joined by index into one line, and the loop ends with the shorter
    // side: five buy rows and three sell rows would give three lines. The totals below are paired
    // the same way.
    for (size_t i = 0; i < buy.size() && i < sell.size(); ++i) {
        out.emplace_back();
        out.push_back(buy[i] + " " + group + sell[i]);
    }
    const std::vector<std::string> buyTotal = GridBlockLines(Grid(kMboBuyTotalGrid), 0, cell),
                                   sellTotal = GridBlockLines(Grid(kMboSellTotalGrid), 0, cell);
    for (size_t i = 0; i < buyTotal.size() && i < sellTotal.size(); ++i) {
        out.emplace_back();
        out.emplace_back();
        out.push_back(std::string(9, ' ') + buyTotal[i] + group + sellTotal[i]);
    }
    out.emplace_back();
    out.push_back(std::string(47, ' ') + "End of MARKET  BY  ORDER  REPORT");
    return out;
}

std::vector<std::string> CMBO::PrintLines() const {
    // Same sequence of blocks as ReportLines, but with fixed spacing for paper in place of the
    // caller's separators. The title and the end line are missing here because FillPrintView
    // passes them to the print call separately.
    std::vector<std::string> out;
    for (const std::string& row : GridBlockLines(Grid(kMboHeaderGrid), 0, std::string(5, ' '))) {
        out.emplace_back();
        out.push_back(row);
    }
    for (const std::string& row : GridBlockLines(Grid(kMboAuctionGrid), 0, std::string(8, ' '))) {
        out.push_back(std::string(11, ' ') + row);
        out.emplace_back();
    }
    const std::vector<std::string> buy = GridBlockLines(Grid(kMboBuyGrid), 1, "  "), sell = GridBlockLines(Grid(kMboSellGrid), 1, "  ");
    for (size_t i = 0; i < buy.size() && i < sell.size(); ++i) {
        out.emplace_back();
        out.push_back(buy[i] + "   |   " + sell[i]);
    }
    const std::string five(5, ' ');
    const std::vector<std::string> buyTotal = GridBlockLines(Grid(kMboBuyTotalGrid), 0, five),
                                   sellTotal = GridBlockLines(Grid(kMboSellTotalGrid), 0, five);
    for (size_t i = 0; i < buyTotal.size() && i < sellTotal.size(); ++i) {
        out.emplace_back();
        out.emplace_back();
        out.push_back("\t    " + buyTotal[i] + "\t\t" + std::string(10, ' ') + "|" + std::string(3, ' ') + sellTotal[i]);
    }
    return out;
}

void CMBO::CopyToClipboard() {
    const ReportSeparators sep = ReportSeparatorsOf(ReportLayout::Copy);
    report::Copy(this, ReportLines(sep.cell, sep.group));
}

void CMBO::ExportToFile() {
    // The layout is known only when the export calls back, so the separators and lines are worked
    // out inside the callback.
    report::Export(this, "MBODataExport", [this](ReportLayout layout) {
        const ReportSeparators sep = ReportSeparatorsOf(layout);
        return ReportLines(sep.cell, sep.group);
    });
}

void CMBO::FillPrintView() {
    report::Print(this, "MARKET  BY  ORDER  REPORT", "End of MARKET  BY  ORDER  REPORT", PrintLines(), 0);
}
