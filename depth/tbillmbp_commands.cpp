// The treasury-bill market-by-price window: its menu and the commands it handles itself, the header
// toggle, frame defaults, view-state restore, its order columns and its report layout. The rest of
// the commands, the keys and the reports are the base's.
#include "controls/gridctrl.h"
#include "core/utility.h"
#include "inquiry/depthviewstate.h"
#include "depth/tbillmbp.h"
#include "orderentry/otinitiator.h"
#include "platform/menu.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"

namespace {

constexpr const char* kTBillTitle = "91 T Bill Market By Price";

float TBillCmdX() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }

}  // namespace

void C91TBillMBP::ShowContextMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    const bool header = Grid(kMbpBuyGrid)->IsHeaderVisible() || Grid(kMbpSellGrid)->IsHeaderVisible();
    AppendLadderMenuHead(menu, *this, true, m_bHighlight, m_bGridLines, header, kTBillCmdHeader);
    CMenu columns;
    columns.CreatePopupMenu();
    const char* names[10] = {"&No of Buy Order",  "&Buy Order Qty", "&Buy Val Price",  "&Buy Yield",
                             "&Buy Quote Price",  "&Sell Quote Price", "&Sell Yield",  "&Sell Val Price",
                             "&Sell Order Qty",   "&No of Sell Orders"};
    for (int i = 0; i < 10; ++i) {
        const bool shown = Grid(i < 5 ? kMbpBuyGrid : kMbpSellGrid)->GetColumnWidth(i % 5) != 0;
        columns.AppendMenu(MF_STRING | (shown ? MF_CHECKED : 0), kTBillCmdBuyColumn0 + i, names[i]);
    }
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&columns), "&Columns Visible");
    TrackLadderMenu(menu, this, false);
}

void C91TBillMBP::OnMenuCommand(UINT id) {
    if (id == kLadderCmdGridLines) {
        m_bGridLines = m_bGridLines == 1 ? 0 : 1;
        SetLadderGridLines(*Grid(kMbpBuyGrid), *Grid(kMbpSellGrid), m_bGridLines);
        Grid(kTBillPriceTable)->SetVertGridLines(m_bGridLines);
        Grid(kTBillPriceTable)->SetHorzGridLines(m_bGridLines);
    } else if (id >= kTBillCmdBuyColumn0 && id < kTBillCmdBuyColumn0 + 5) {
        ToggleColumn(Grid(kMbpBuyGrid), static_cast<int>(id - kTBillCmdBuyColumn0));
    } else if (id >= kTBillCmdSellColumn0 && id < kTBillCmdSellColumn0 + 5) {
        ToggleColumn(Grid(kMbpSellGrid), static_cast<int>(id - kTBillCmdSellColumn0));
    } else if (id == kTBillCmdHeader) {
        ToggleHeaders();
    } else if (id < kTBillCmdBuyColumn0) {
        // 51 to 58 as the base: configuration, export, copy, caption, print, highlight.
        CMBP::OnMenuCommand(id);
    }
}

// Both ladders and the price table at their places for shown or hidden headers.
void C91TBillMBP::PlaceHeaders(bool shown) {
    RECT c{};
    GetClientRect(&c);
    const float x = TBillCmdX();
    const int top = shown ? 105 : 120;
    const int left = static_cast<int>(c.left + 10 * x), middleLeft = static_cast<int>(c.right / 2 - 10 * x);
    const int middleRight = static_cast<int>(c.right / 2 + 10 * x), right = static_cast<int>(c.right - 10 * x);
    const int tableRight = static_cast<int>(c.right / 2 - 50 * x), tableTop = shown ? 36 : 51;
    Grid(kMbpBuyGrid)->MoveWindow(left, top, middleLeft - left, 203 - top);
    Grid(kMbpSellGrid)->MoveWindow(middleRight, top, right - middleRight, 203 - top);
    Grid(kTBillPriceTable)->MoveWindow(left, tableTop, tableRight - left, 103 - tableTop);
}

void C91TBillMBP::ToggleHeaders() {
    const bool shown = !(Grid(kMbpBuyGrid)->IsHeaderVisible() && Grid(kMbpSellGrid)->IsHeaderVisible());
    for (UINT id : {kMbpBuyGrid, kMbpSellGrid, kTBillPriceTable}) Grid(id)->ShowHeader(shown ? 1 : 0);
    PlaceHeaders(shown);
    for (UINT id : {kMbpBuyGrid, kMbpSellGrid, kTBillPriceTable}) Grid(id)->Invalidate();
    SetPriceTableTips();
}

// ---- frame, view state and id ----

void C91TBillMBP::SetFrameState() {
    CMBP::SetFrameState();
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    const int s = GetSystemMetrics(SM_CXSCREEN);
    const int top = static_cast<int>(159 * (SessionExists() ? gApp.m_fYFactor : 1.0f));
    LAYOUT_BLOCK& layout = frame->Layout();
    // Every T-bill window at the left; the base alternates between the screen's halves.
    layout.rcWindow = RECT{0, top, s / 2 + 400, top + 238};
    layout.nMinTrackWidth = s - 310;
    layout.nMaxTrackWidth = s - 310;
    frame->SetWindowText(kTBillTitle);
    // The layouts are saved with the settings, never applied here.
    m_State.strBuyLayout =
        "0:30* gApp.m_fXFactor,1:60* gApp.m_fXFactor,2:80* gApp.m_fXFactor,3:80* gApp.m_fXFactor,4:80* gApp.m_fXFactor";
    m_State.strSellLayout =
        "0:80* gApp.m_fXFactor,1:80* gApp.m_fXFactor,2:80* gApp.m_fXFactor,3:60* gApp.m_fXFactor,4:30* gApp.m_fXFactor";
    m_State.strTitle = kTBillTitle;
}

// Only the title and the highlight come from the block: headers hidden (shown on a narrow screen),
// no grid lines, no column layout.
void C91TBillMBP::ApplyThemeState(const uint8_t* data, size_t size) {
    DEPTH_VIEW_BLOCK b;
    if (data != nullptr && UnpackDepthViewBlock(data, size, b)) TakeLadderViewBlock(b, m_State);
    SetTitle(m_State.strTitle);
    const bool narrow = TBillCmdX() < 1;
    m_State.nBuyHeader = m_State.nSellHeader = narrow ? 1 : 0;
    m_State.nGridLines = 0;
    for (UINT id : {kTBillPriceTable, kMbpBuyGrid, kMbpSellGrid}) Grid(id)->ShowHeader(narrow ? 1 : 0);
    if (narrow) PlaceHeaders(true);
    m_bGridLines = 0;
    SetLadderGridLines(*Grid(kMbpBuyGrid), *Grid(kMbpSellGrid), 0);
    Grid(kTBillPriceTable)->SetVertGridLines(0);
    Grid(kTBillPriceTable)->SetHorzGridLines(0);
    ApplyHighlight(m_State.nHighlight == 1 ? 1 : 0);
    CMDIChildView::ApplyThemeState(data, size);
    if (GetFrame() != nullptr) GetFrame()->SetFocusOnShow(1);
}

int C91TBillMBP::GetNumericId() { return 74000 + (SessionExists() ? gApp.GetWindowCount(WT_TBILL_MBP) : 0); }

// ---- orders and reports ----

// The quote price as shown, never the value price or the yield.
CMBP::OrderColumns C91TBillMBP::GetOrderColumns() const {
    OrderColumns c;
    c.nBuyPrice = 4;
    c.nBuyQuantity = 1;
    c.nSellPrice = 0;
    c.nSellQuantity = 3;
    c.nKeysRequester = 23;
    c.nLadderRequester = kRequesterTBillDepth;
    return c;
}

CMBP::ReportShape C91TBillMBP::GetReportShape() const {
    ReportShape s;
    s.bPanelStacked = true;
    s.strExportTotals = std::string(49, ' ') + "|";
    s.strPrintCaption = std::string(49, ' ') + "|" + std::string(7, ' ');
    s.strPrintTotals = std::string(56, ' ') + "|" + std::string(5, ' ');
    return s;
}
