// The asset market-by-price window: grids, the asset's load, the 7214s, drawing, menu and
// commands, keys, view state and reports.
#include "depth/ccilmbp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gridctrl.h"
#include "controls/razevurotip.h"
#include "core/utility.h"
#include "inquiry/depthviewstate.h"
#include "ldb/razevurodb.h"
#include "platform/dc.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"
#include "winbase/sysconfig.h"

namespace {

// The timer started at the end of InitGrids; OnTimer ignores other ids.
constexpr UINT kCcilTimer = 1700;
constexpr UINT kCcilTimerMs = 1500;
// With one tick per 1500 ms, five ticks come to 7.5 seconds.
constexpr int kCcilMarkTicks = 5;
constexpr DWORD kCcilGridStyle = 0x50010000;
constexpr UINT kCcilOptionsLine = 0x1;
constexpr UINT kCcilOptionsLadder = 0x0101063F;
constexpr const char* kCcilTitle = "Asset Market By Price";
// LoadSelectedAsset stamps this code on the stored record so that OnHostData can tell it from a
// broadcast: it is applied without the token check.
constexpr int16_t kCcilStoredRecord = 1021;

// By index: 0 background, 1 text, 2 and 4 background and text of mark entry 2 (a better price), 3
// and 5 the same for entry 1 (a worse price), 6 and 7 background and text of the selection.
// ApplyColours and ApplyHighlight rely on this order.
constexpr CCIL_COLOR_MBP kCcilDefaultColours{
    {RGB(164, 164, 0), RGB(255, 255, 255), RGB(0, 0, 255), RGB(255, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255),
     RGB(255, 150, 100), RGB(255, 255, 255)}};

// Without a session the scale is 1, so the window can be built and laid out before one exists.
float CcilX() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }

// The reference width the grids are placed in: half the screen and 200.
int CcilReferenceWidth() { return GetSystemMetrics(SM_CXSCREEN) / 2 + 200; }


}  // namespace

void CCCILMBP::Register() {
    CAppFactory::RegisterViewClass("CCCILMBP", [] { return static_cast<CMDIChildView*>(new CCCILMBP()); });
}

// The sell widths mirror the buy widths, since the sell columns run the other way: at scale 1 buy
// gets 35, 60, 80, 75 and sell 75, 80, 60, 35. Scaled widths are cut to whole pixels, so 35 at
// 1.25 gives 43.
CCCILMBP::CCCILMBP() : CLadderView(WT_CCIL_MBP, 0, 2), m_Colours(kCcilDefaultColours) {
    const float x = CcilX();
    const float buy[4] = {35, 60, 80, 75};
    for (int c = 0; c < 4; ++c) {
        m_nDefaultWidths[0][c] = static_cast<int>(buy[c] * x);
        m_nDefaultWidths[1][3 - c] = static_cast<int>(buy[c] * x);
    }
    SetTabColours(m_Colours.c[0], m_Colours.c[1]);
}

CCCILMBP::~CCCILMBP() { m_lToken = -1; }

// Other kinds get null, and bytes is then left untouched. The grids hold colours of their own, so
// a change to the block shows on them once WM_COLOURS_CHANGED runs ApplyColours.
COLORREF* CCCILMBP::GetColourBlock(int kind, size_t* bytes) {
    return kind == WT_CCIL_MBP ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

// The id is the index into the array, so slots other than 3, 5 and 7 stay null, as do those three
// until OnCreate fills them. An id of 8 or more gives null too, which lets OnNotify pass in any
// control id.
CGridCtrl* CCCILMBP::Grid(UINT id) const { return id < m_Grids.size() ? m_Grids[id].get() : nullptr; }

// ---- creation ----

int CCCILMBP::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    const float x = CcilX();
    const int r = CcilReferenceWidth();
    const int l = static_cast<int>(10 * x);
    // The font is made before the grids, which are given its address; it is a member so that it
    // lasts as long as they do.
    CreateDepthFont(m_font);
    struct Place {
        UINT id;
        int rows, cols;
        UINT options;
        RECT rect;
    };
    // On a screen 1920 wide at scale 1, r is 1160: the header spans 10 to 1150, the buy ladder 10
    // to 570 and the sell ladder 590 to 1150, leaving a gap of 20 around the middle.
    const Place places[] = {
        {kCcilHeaderGrid, 1, 2, kCcilOptionsLine, {l, 2, static_cast<int>(r - 10 * x), 17}},
        {kCcilBuyGrid, 5, 4, kCcilOptionsLadder, {l, 36, static_cast<int>(r / 2 - 10 * x), 133}},
        {kCcilSellGrid, 5, 4, kCcilOptionsLadder, {static_cast<int>(r / 2 + 10 * x), 36, static_cast<int>(r - 10 * x), 133}},
    };
    for (const Place& p : places) {
        m_Grids[p.id] = CreateDepthGrid(this, p.id, p.rect, kCcilGridStyle, p.rows, p.cols, p.options, &m_font,
                                        m_Colours.c[1], m_Colours.c[0]);
        // A grid without a window fails the creation of the whole view, because later code uses
        // the three grids mostly without checking them.
        if (m_Grids[p.id]->GetSafeHwnd() == nullptr) return -1;
    }
    const char* buyTitles[4] = {"Buy Orders", "Buy Qty in Units", "Buy Price", "Buy Yield"};
    const char* sellTitles[4] = {"Sell Yield", "Sell Price", "Sell Qty in Units", "Sell Orders"};
    for (int c = 0; c < 4; ++c) {
        Grid(kCcilBuyGrid)->SetColumnTitle(c, buyTitles[c]);
        Grid(kCcilSellGrid)->SetColumnTitle(c, sellTitles[c]);
    }
    // Runs after the loop above, as it reaches into all three grids.
    InitGrids();
    const float y = SessionExists() ? gApp.m_fYFactor : 1.0f;
    // A strip two pixels wide centred in the gap between the ladders.
    CreateLabel("", 0x50000001, RECT{r / 2 - 1, 36, r / 2 + 1, static_cast<int>(159 * y) + 155}, this, 3, m_Colours.c[0],
                m_Colours.c[1], 0);
    return 0;
}

void CCCILMBP::InitGrids() {
    CGridCtrl* header = Grid(kCcilHeaderGrid);
    header->SetHorzLineWidth(1);
    header->SetVertLineWidth(1);
    header->SetColumnWidth(0, 200, 1);
    header->SetColumnWidth(1, static_cast<int>(180 * CcilX()), 1);
    for (int c = 0; c < 2; ++c) header->SetItemAlign(0, c, 2);
    // A placeholder; SetHeaderText replaces it at the first load.
    header->SetItemText(0, 0, "Asset MBP For");
    // The tip is optional: without a session or a tip control the header simply has none.
    if (SessionExists() && gApp.m_pTip != nullptr) gApp.m_pTip->AddToolRect(header, "Symbol", header->GetCellRect(0, 1), 2);
    for (UINT id : {kCcilBuyGrid, kCcilSellGrid}) {
        CGridCtrl* g = Grid(id);
        const int side = id == kCcilBuyGrid ? 0 : 1;
        g->SetHorzLineWidth(1);
        g->SetVertLineWidth(1);
        for (int c = 0; c < 4; ++c) {
            g->SetColumnWidth(c, m_nDefaultWidths[side][c], 1);
            g->SetColumnType(c, 1);
            for (int r = 0; r < 5; ++r) g->SetItemAlign(r, c, 6);
        }
        g->SetHighlightTicks(kCcilMarkTicks);
    }
    ApplyColours();
    // Started last, because OnTimer uses both ladders without a null check.
    SetTimer(kCcilTimer, kCcilTimerMs);
}

// Plain colours on the three grids, the selection colours on the ladders, then the highlight.
void CCCILMBP::ApplyColours() {
    const COLORREF bg = m_Colours.c[0], fg = m_Colours.c[1];
    for (UINT id : {kCcilHeaderGrid, kCcilBuyGrid, kCcilSellGrid}) {
        CGridCtrl* g = Grid(id);
        // A missing grid is skipped, so colours can be applied before the grids exist.
        if (g == nullptr) continue;
        g->SetTextColor(fg);
        g->SetBkColor(bg);
        g->SetMarkColors(fg, bg, 0);
    }
    for (UINT id : {kCcilBuyGrid, kCcilSellGrid}) {
        if (Grid(id) == nullptr) continue;
        Grid(id)->SetSelectionBkColor(m_Colours.c[6]);
        Grid(id)->SetSelectionTextColor(m_Colours.c[7]);
    }
    // The mark entries hold copies of the colours, so they are set again here with the current
    // flag; otherwise a colour change would leave the marks in the old colours.
    ApplyHighlight(m_bHighlight);
    SetTabColours(bg, fg);
}

// Off: every entry of both ladders plain, so marked cells look like the others.
void CCCILMBP::ApplyHighlight(int on) {
    m_bHighlight = on;
    const COLORREF bg = m_Colours.c[0], fg = m_Colours.c[1];
    for (UINT id : {kCcilBuyGrid, kCcilSellGrid}) {
        CGridCtrl* g = Grid(id);
        if (g == nullptr) continue;
        // All four entries are made plain first and two are then overridden. Entry 0 (no mark) and
        // entry 3 (an ATO price) therefore look plain whether the highlight is on or off.
        for (int e = 0; e < 4; ++e) g->SetMarkColors(fg, bg, e);
        // Exactly 1 means on; any other value leaves the entries plain.
        if (on == 1) {
            g->SetMarkColors(m_Colours.c[5], m_Colours.c[3], 1);
            g->SetMarkColors(m_Colours.c[4], m_Colours.c[2], 2);
        }
        g->Invalidate();
    }
}

// Marks fade by time and not by messages, so a price that stops changing loses its mark even when
// no further broadcast arrives.
void CCCILMBP::OnTimer(UINT id) {
    if (id != kCcilTimer) return;
    for (UINT g : {kCcilBuyGrid, kCcilSellGrid}) Grid(g)->DecayChangeMarks();
}

void CCCILMBP::OnPaint() {
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    dc.FillSolidRect(r, m_Colours.c[0]);
}

HBRUSH CCCILMBP::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    // The view colours static controls itself; everything else, and a call without a device
    // context or window, goes to the base class.
    if (nCtlColor != CTLCOLOR_STATIC || dc == nullptr || wnd == nullptr) return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    // Windows goes on using the returned brush after this call, so it is held in a member and not
    // in a local.
    return DepthStaticColours(dc, wnd->GetDlgCtrlID() == 0, m_Colours.c[0], m_Colours.c[1], m_pBrush);
}

// ---- showing an asset ----

void CCCILMBP::BlankGrids() {
    for (UINT id : {kCcilHeaderGrid, kCcilBuyGrid, kCcilSellGrid}) Grid(id)->SetDefaultText(" ", 0, 3);
}

// Takes the marks of the previous asset off all 40 ladder cells, so they are not seen against the
// new asset's prices.
void CCCILMBP::ResetColourIndexes() {
    for (UINT id : {kCcilBuyGrid, kCcilSellGrid})
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c) {
                Grid(id)->SetItemBkColorIndex(r, c, 0);
                Grid(id)->SetItemTextColorIndex(r, c, 0);
            }
}

// The grids are cleared before the load, so the new asset does not start among the figures and
// marks of the last one.
BOOL CCCILMBP::OpenView(WPARAM, LPARAM) {
    BlankGrids();
    ResetColourIndexes();
    return LoadSelectedAsset() ? 1 : 0;
}

// Reads the market watch's selected token, looks the asset up, then posts its stored record
// through the same message path as a broadcast, so OnHostData fills the ladders in both cases. The
// members change only after the look-up has succeeded.
bool CCCILMBP::LoadSelectedAsset() {
    if (!SessionExists() || gApp.m_pDB == nullptr) return false;
    int32_t token = 0;
    CUtility::GetMarketWatchSelectionData(&token);
    ldb_asset_info asset{};
    if (gApp.m_pDB->GetAssetInfoFromDB(token, &asset) != 0) return false;
    m_lToken = token;
    // FillLevelRow formats prices and yields with this precision, so it has to be set before the
    // posted record is handled.
    SetPrecision(asset.iAssetValueA);
    // The length is bounded because a name that fills its field need not end in a zero byte; at
    // most 10 characters are taken.
    m_strAssetName.assign(asset.cAssetName, strnlen(asset.cAssetName, std::min<size_t>(10, sizeof asset.cAssetName)));
    // An absent record leaves zeros: empty ladders.
    m_Record.fill(0);
    gApp.m_pDB->GetCCILMBPInfo(token, m_Record.data());
    HOST_MSG_HEADER header{};
    // The rest of the header stays zero and replaces whatever header the stored record came with.
    header.nTransactionCode = kCcilStoredRecord;
    std::memcpy(m_Record.data(), &header, sizeof header);
    // Written even when no record was found, so that an empty book still carries the asset's
    // token.
    std::memcpy(m_Record.data() + 40, &token, sizeof token);
    const bool posted = PostAssetRecord();
    SetHeaderText();
    // Comes after PostAssetRecord, which may just have shown the frame: Publish reads the frame's
    // visibility and m_lToken, and with the old values the broadcasts would not follow the new
    // asset.
    Publish();
    // A record that could not be posted is reported, not taken for a load.
    return posted;
}

bool CCCILMBP::PostAssetRecord() {
    CWnd* target = gApp.TakeFreeWindow(WT_CCIL_MBP, 1);
    auto* view = dynamic_cast<CMDIChildView*>(target);
    // The cast of a null window is null as well, so this covers both no free window and one that
    // is not an MDI view.
    if (view == nullptr) {
        AfxMessageBox("Can not display more tasks", MB_OK);
        return false;
    }
    if (CMDIChild* frame = view->GetFrame()) frame->ShowChild(SW_SHOW);
    // The record is 262 bytes, well within the 1024 that one post can carry. OnHostData takes the
    // length from the high word of wParam and the market from its low byte, and decodes market 1
    // only.
    return gApp.m_Utility.PostToWindow(view, WM_HOST_DATA, 1, m_Record.data(), static_cast<WORD>(m_Record.size())) != 0;
}

// Called from the load and not from a broadcast, so the time shown stays that of the load while
// the ladders move on.
void CCCILMBP::SetHeaderText() {
    char time[16] = {};
    CUtility::SecondsToTimeText(0, time);
    Grid(kCcilHeaderGrid)->SetItemText(0, 0, std::string("Asset MBP as of ") + time, 1);
    Grid(kCcilHeaderGrid)->SetItemText(0, 1, "ASSET NAME:   " + m_strAssetName, 1);
}

// The UI helper forwards 7214 by the token and visibility the window publishes.
void CCCILMBP::Publish() {
    // There is nothing to publish to without a session, and nothing to publish without a window.
    if (!SessionExists() || GetSafeHwnd() == nullptr) return;
    WINDOW_VIEW view;
    view.nToken = m_lToken;
    view.cVisible = IsFrameVisible() ? 1 : 0;
    gApp.PublishWindowView(WT_CCIL_MBP, GetSafeHwnd(), view);
}

void CCCILMBP::HideView() {
    // A frame in this state is left as it is: the token, the ladders and the published view stay
    // unchanged.
    if (GetFrame() != nullptr && GetFrame()->Layout().cVisibility == 3) return;
    // With -1 here OnHostData drops broadcasts of the old asset that are still queued when the
    // window is hidden.
    m_lToken = -1;
    BlankGrids();
    CMDIChildView::HideView();
    // Published after the base class has hidden the window, so the view carries both the cleared
    // token and the new visibility.
    Publish();
}

// ---- messages ----

LRESULT CCCILMBP::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_OPEN_WINDOW: return OpenView(wParam, lParam);
    // The block was changed in place, so the grids need the new colours handed to them before the
    // repaint; the last Invalidate repaints the background around them.
    case WM_COLOURS_CHANGED:
        ApplyColours();
        for (UINT id : {kCcilHeaderGrid, kCcilBuyGrid, kCcilSellGrid}) Grid(id)->Invalidate();
        Invalidate();
        return 1;
    default: break;
    }
    return CMDIChildView::WindowProc(msg, wParam, lParam);
}

// Decodes one posted message and fills the ladders from it. Once TakeDepthAnswer has returned a
// message, every way out has to release lParam exactly once, and not before msg has been read for
// the last time.
LRESULT CCCILMBP::OnHostData(WPARAM wParam, LPARAM lParam) {
    const size_t length = HIWORD(wParam);
    const int market = static_cast<int>(wParam & 0xFF);
    HOST_MSG_HEADER header{};
    const uint8_t* msg = TakeDepthAnswer(*this, wParam, lParam, header);
    if (msg == nullptr) return 0;
    m_nMarket = market;
    depth::AssetBook book;
    // The decoder runs for market 1 only. A message of another market, or one that does not
    // decode, changes no cell but is still released below.
    const bool decoded = market == 1 && SwapAssetMbpRecord(msg, static_cast<int>(length), book);
    if (decoded && header.nTransactionCode == kCcilStoredRecord) {
        ApplyAssetMbp(book);
    } else if (decoded && header.nTransactionCode == TC_ASSET_MBP_BCAST) {
        ldb_asset_info asset{};
        // A broadcast can arrive after the user has moved to another asset or hidden the window,
        // so its token is compared with the current one. The database pointer is tested before it
        // is used in the same condition.
        if (book.lToken != m_lToken || gApp.m_pDB == nullptr || gApp.m_pDB->GetAssetInfoFromDB(book.lToken, &asset) != 0) {
            gApp.m_Utility.ReleaseMessage(lParam, 1);
            return 0;
        }
        // Batch painting is switched on before the fill and off after it; a return added between
        // the two loops would leave it on.
        for (UINT id : {kCcilHeaderGrid, kCcilBuyGrid, kCcilSellGrid}) Grid(id)->SetBatchPaint(1, 200);
        ApplyAssetMbp(book);
        for (UINT id : {kCcilHeaderGrid, kCcilBuyGrid, kCcilSellGrid}) Grid(id)->SetBatchPaint(0, 200);
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    for (UINT id : {kCcilSellGrid, kCcilBuyGrid}) {
        CGridCtrl* g = Grid(id);
        // Selects the current row again after the cells were rewritten. A row below 0 means no
        // selection and is skipped.
        if (g->GetSelectedRow() >= 0) g->SelectRow(g->GetSelectedRow(), 1, -1, -1);
    }
    return 1;
}

// Copies the book, clears the rows below the filled levels, then writes the ten rows. The number
// of filled levels serves as the first row to clear, so the levels have to be filled from the top:
// with three buy levels, rows 3 and 4 are cleared.
void CCCILMBP::ApplyAssetMbp(const depth::AssetBook& book) {
    // An ATO level has price -1, which is not zero, so it counts as filled.
    auto filled = [](const depth::AssetLevel& l) { return l.llQuantity != 0 || l.lPrice != 0 || l.lOrders != 0; };
    int nb = 0, ns = 0;
    for (int i = 0; i < 5; ++i) {
        m_Buy[i] = book.Buy[i];
        m_Sell[i] = book.Sell[i];
        nb += filled(m_Buy[i]) ? 1 : 0;
        ns += filled(m_Sell[i]) ? 1 : 0;
    }
    // Cleared text also resets the price comparison: a level that comes back later finds no old
    // price in its cell and gets no mark.
    for (int r = nb; r < 5; ++r)
        for (int c = 0; c < 4; ++c) Grid(kCcilBuyGrid)->SetItemText(r, c, "", 1);
    for (int r = ns; r < 5; ++r)
        for (int c = 0; c < 4; ++c) Grid(kCcilSellGrid)->SetItemText(r, c, "", 1);
    for (int i = 0; i < 10; ++i) FillLevelRow(i);
}

// Index 0..9: even the sell row index / 2, odd the buy row. A rising buy and a falling sell price
// are marked in the increment colours.
void CCCILMBP::FillLevelRow(int index) {
    // For example, index 6 is sell row 3 and index 7 is buy row 3.
    const int r = index / 2;
    const bool sell = index % 2 == 0;
    const depth::AssetLevel& l = sell ? m_Sell[r] : m_Buy[r];
    CGridCtrl* g = Grid(sell ? kCcilSellGrid : kCcilBuyGrid);
    // The ladders mirror each other: buy runs orders, quantity, price, yield, and sell runs yield,
    // price, quantity, orders.
    const int priceCol = sell ? 1 : 2, yieldCol = sell ? 0 : 3, quantityCol = sell ? 2 : 1, ordersCol = sell ? 3 : 0;
    if (l.lOrders == 0) {
        const int col = sell ? 0 : 2;
        g->SetItemBkColorIndex(r, col, 0);
        g->SetItemTextColorIndex(r, col, 0);
        return;
    }
    const int d = GetPricePrecision();
    char text[64];
    CUtility::FormatPrice(l.lYield, text, d, 1);
    // Copied out because the price is formatted into the same buffer before the buy side writes
    // its yield.
    const std::string yield = text;
    if (sell) g->SetItemText(r, yieldCol, yield, 1);
    // A price of -1 is shown as the word ATO and is not compared with the old price.
    if (l.lPrice == -1) {
        g->SetItemBkColorIndex(r, priceCol, 3);
        if (!sell) g->SetItemTextColorIndex(r, priceCol, 3);
        g->SetItemText(r, priceCol, "ATO", 1);
    } else {
        // The old price is read back from the cell's text, as m_Buy and m_Sell already hold the
        // new book. It must therefore be read before the new text is set. An empty cell or the
        // word ATO reads as 0.
        const int32_t old = CUtility::ToHundredths(std::atof(g->GetItemText(r, priceCol).c_str()));
        const bool better = sell ? l.lPrice < old : l.lPrice > old;
        // With 101.25 in the cell the old price is 10125. A new price of 10130 is better for a buy
        // (entry 2) and worse for a sell (entry 1). An equal price, or no old one, gives entry 0,
        // which also removes an earlier mark.
        const int entry = (old == 0 || l.lPrice == old) ? 0 : better ? 2 : 1;
        g->SetItemBkColorIndex(r, priceCol, entry);
        g->SetItemTextColorIndex(r, priceCol, entry);
        CUtility::FormatPrice(l.lPrice, text, d, 1);
        g->SetItemText(r, priceCol, text, 1);
    }
    if (!sell) g->SetItemText(r, yieldCol, yield, 1);
    CUtility::FormatAmount(static_cast<double>(l.llQuantity), text);
    g->SetItemText(r, quantityCol, text, 1);
    std::snprintf(text, sizeof text, "%d", l.lOrders);
    g->SetItemText(r, ordersCol, text, 1);
}

// ---- menu and commands ----

void CCCILMBP::ShowContextMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    // One visible header is enough to pass the header as shown to the menu.
    const bool header = Grid(kCcilBuyGrid)->IsHeaderVisible() || Grid(kCcilSellGrid)->IsHeaderVisible();
    AppendLadderMenuHead(menu, *this, true, m_bHighlight, m_bGridLines, header, kCcilCmdHeader);
    CMenu columns;
    columns.CreatePopupMenu();
    // The ids are not in column order: the two yields have 68 and 69, apart from 59 to 64.
    // OnMenuCommand maps the same ids back to columns, so the two have to change together.
    const struct {
        UINT id;
        const char* text;
        UINT grid;
        int column;
    } items[] = {{59, "&No of Buy Order", kCcilBuyGrid, 0},    {60, "&Buy Order Qty", kCcilBuyGrid, 1},
                 {61, "&Buy Order Price", kCcilBuyGrid, 2},    {68, "&Buy Yield Rate", kCcilBuyGrid, 3},
                 {69, "&Sell Yield Rate", kCcilSellGrid, 0},   {62, "&Sell Order Price", kCcilSellGrid, 1},
                 {63, "&Sell Order Qty", kCcilSellGrid, 2},    {64, "&No of Sell Orders", kCcilSellGrid, 3}};
    for (const auto& i : items)
        columns.AppendMenu(MF_STRING | (Grid(i.grid)->GetColumnWidth(i.column) != 0 ? MF_CHECKED : 0), i.id, i.text);
    // The popup is passed by its address, so columns has to stay alive until TrackLadderMenu has
    // returned.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(&columns), "&Columns Visible");
    TrackLadderMenu(menu, this, true);
}

// Hiding does not remember the width. A buy price column widened from 80 to 120 is set to 0 and
// comes back at its default of 80.
void CCCILMBP::ToggleColumn(CGridCtrl* ladder, int column) {
    const int side = ladder == Grid(kCcilBuyGrid) ? 0 : 1;
    ladder->SetColumnWidth(column, ladder->GetColumnWidth(column) != 0 ? 0 : m_nDefaultWidths[side][column], 1);
}

// The bottom edge stays at 133 whatever the top: top 36 gives a height of 97, top 51 one of 82.
// The width follows the present client area: 1000 wide at scale 1 puts buy at 10 to 490 and sell
// at 510 to 990.
void CCCILMBP::PlaceLadders(int top) {
    RECT c{};
    GetClientRect(&c);
    const float x = CcilX();
    const int left = static_cast<int>(c.left + 10 * x), middleLeft = static_cast<int>(c.right / 2 - 10 * x);
    const int middleRight = static_cast<int>(c.right / 2 + 10 * x), right = static_cast<int>(c.right - 10 * x);
    Grid(kCcilBuyGrid)->MoveWindow(left, top, middleLeft - left, 133 - top);
    Grid(kCcilSellGrid)->MoveWindow(middleRight, top, right - middleRight, 133 - top);
}

// Hidden headers move the ladders down so that their rows stay in place.
void CCCILMBP::ToggleHeaders() {
    // If just one ladder shows its header the pair counts as hidden, so the toggle brings both
    // into the same state by showing both.
    const bool shown = !(Grid(kCcilBuyGrid)->IsHeaderVisible() && Grid(kCcilSellGrid)->IsHeaderVisible());
    for (UINT id : {kCcilBuyGrid, kCcilSellGrid}) Grid(id)->ShowHeader(shown ? 1 : 0);
    PlaceLadders(shown ? 36 : 51);
}

void CCCILMBP::OnMenuCommand(UINT id) {
    switch (id) {
    case kLadderCmdConfig: ShowSystemConfigurationFor(GetWindowType(), this); break;
    case kLadderCmdGridLines:
        m_bGridLines = m_bGridLines == 1 ? 0 : 1;
        SetLadderGridLines(*Grid(kCcilBuyGrid), *Grid(kCcilSellGrid), m_bGridLines);
        break;
    case kLadderCmdExport:
        for (UINT g : {kCcilBuyGrid, kCcilSellGrid}) Grid(g)->SelectBlock(-1, -1, -1, -1);
        // The separators depend on the layout, so the lines are built inside the callback, which
        // is handed that layout.
        report::Export(this, "MBPDataExport", [this](ReportLayout layout) {
            return layout == ReportLayout::Text ? ReportLines("    ", "  |  ") : ReportLines("     ", "      ,");
        });
        break;
    // ReportLines recognises the copy by its tab cell separator, so another separator here would
    // change how the halves are joined.
    case kLadderCmdCopy: report::Copy(this, ReportLines("\t", "  |  \t")); break;
    case kLadderCmdCaption: ToggleFrameCaption(0); break;
    case kLadderCmdPreview:
    case kLadderCmdPrint: {
        std::vector<std::string> lines = PrintLines();
        // PrintLines returns the heading and the ending as its first two entries; they are copied
        // out before the erase leaves the body alone.
        const std::string heading = lines[0], ending = lines[1];
        lines.erase(lines.begin(), lines.begin() + 2);
        report::Print(this, heading, ending, lines, id == kLadderCmdPreview ? ID_FILE_PRINT_PREVIEW : ID_FILE_PRINT);
        break;
    }
    case kLadderCmdHighlight: ApplyHighlight(m_bHighlight == 1 ? 0 : 1); break;
    case kCcilCmdHeader: ToggleHeaders(); break;
    // Ids 59, 60 and 61 give buy columns 0, 1 and 2.
    case 59: case 60: case 61: ToggleColumn(Grid(kCcilBuyGrid), static_cast<int>(id - 59)); break;
    case 68: ToggleColumn(Grid(kCcilBuyGrid), 3); break;
    case 69: ToggleColumn(Grid(kCcilSellGrid), 0); break;
    // Ids 62, 63 and 64 give sell columns 1, 2 and 3; column 0 has id 69.
    case 62: case 63: case 64: ToggleColumn(Grid(kCcilSellGrid), static_cast<int>(id - 61)); break;
    default: break;  // 65, 66
    }
}

// ---- notifications, keys and mouse ----

void CCCILMBP::ClearSelection(CGridCtrl* grid) { grid->SelectRow(-1, 0, -1, -1); }

BOOL CCCILMBP::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const UINT id = static_cast<UINT>(wParam);
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Both the id and the window handle have to match one of the grids before lParam is read as a
    // grid notification; anything else goes to the shared ladder handling.
    if (hdr != nullptr && Grid(id) != nullptr && hdr->hwndFrom == Grid(id)->GetSafeHwnd())
        return OnGridNotify(id, reinterpret_cast<const void*>(lParam), result);
    LadderControlNotify(*this, hdr, *Grid(kCcilBuyGrid), *Grid(kCcilSellGrid));
    if (result) *result = 1;
    return TRUE;
}

BOOL CCCILMBP::OnGridNotify(UINT id, const void* data, LRESULT* result) {
    const auto* note = static_cast<const GRIDNOTIFY*>(data);
    CGridCtrl* buy = Grid(kCcilBuyGrid);
    CGridCtrl* sell = Grid(kCcilSellGrid);
    LADDER_MOUSE ladders;
    ladders.buy = buy;
    ladders.sell = sell;
    ladders.view = this;
    ladders.showMenu = [this] { ShowContextMenu(); };
    ladders.toggleColumn = [this](CGridCtrl* g, int column) { ToggleColumn(g, column); };
    // The mouse is handled first. What remains is keys, and those of the header grid are ignored.
    if (HandleLadderMouse(ladders, id, *note, result)) return TRUE;
    const UINT code = note->hdr.code;
    if (code != GN_KEYDOWN || (id != kCcilBuyGrid && id != kCcilSellGrid)) return TRUE;
    const UINT key = static_cast<UINT>(note->extra);
    CGridCtrl* self = Grid(id);
    CGridCtrl* other = id == kCcilBuyGrid ? sell : buy;
    if (key == VK_TAB) {
        // The selection moves with the focus: this ladder's is cleared before the other one's
        // first row is selected, so two ladders are not left selected at once.
        ClearSelection(self);
        other->SelectRow(0, 1, -1, -1);
        other->SetFocus();
    } else if (key == VK_ESCAPE) {
        ClearSelection(self);
        SetFocus();
    } else if (key >= VK_LEFT && key <= VK_DOWN) {
        *result = NavigateLadderKeys(*buy, *sell, id == kCcilBuyGrid, key);
    }
    return TRUE;
}

// Handles the arrows while the view itself has the focus; keys pressed in a grid arrive through
// OnGridNotify.
void CCCILMBP::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    CMDIChildView::OnKeyDown(nChar, repeat, flags);
    if (nChar != VK_UP && nChar != VK_DOWN) return;
    CGridCtrl* buy = Grid(kCcilBuyGrid);
    CGridCtrl* sell = Grid(kCcilSellGrid);
    // The buy ladder wins if both have a selected row.
    CGridCtrl* ladder = buy->GetSelectedRow() >= 0 ? buy : sell->GetSelectedRow() >= 0 ? sell : nullptr;
    if (ladder == nullptr) return;
    const int row = ladder->GetSelectedRow();
    // With the focus on the ladder, the next arrow key goes to the grid and comes back as its
    // notification.
    ladder->SetFocus();
    if (nChar == VK_UP && row != 0) ladder->SelectRow(row - 1, 1, -1, -1);
    // Down stops at the last filled row: with three filled rows it does nothing from row 2.
    if (nChar == VK_DOWN && row + 1 < FilledLadderRows(*ladder)) ladder->SelectRow(row + 1, 1, -1, -1);
}

void CCCILMBP::OnLButtonDown(UINT flags, CPoint point) {
    CMDIChildView::OnLButtonDown(flags, point);
    ClearSelection(Grid(kCcilBuyGrid));
    ClearSelection(Grid(kCcilSellGrid));
}

void CCCILMBP::OnRButtonDown(UINT flags, CPoint point) {
    ShowContextMenu();
    CMDIChildView::OnRButtonDown(flags, point);
    LadderAfterRightClick(*this, *Grid(kCcilBuyGrid), *Grid(kCcilSellGrid));
}

// ---- frame, view state and id ----

void CCCILMBP::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    const int s = GetSystemMetrics(SM_CXSCREEN);
    const int top = static_cast<int>(159 * (SessionExists() ? gApp.m_fYFactor : 1.0f));
    // On a screen 1920 wide with a vertical scale of 1, the frame runs from 0, 159 to 1160, 314.
    SetDepthFrameDefaults(*frame, RECT{0, top, s / 2 + 200, top + 155}, kCcilTitle);
    LAYOUT_BLOCK& layout = frame->Layout();
    layout.nMinTrackWidth = s - 410;
    layout.nMinTrackHeight = 50;
    layout.nMaxTrackWidth = s / 2 + 200;
    layout.nMaxTrackHeight = 150;
    // These are the defaults until ApplyThemeState reads a stored block; the grids themselves are
    // not touched here.
    m_nBuyHeader = m_nSellHeader = 1;
    m_bGridLines = 0;
    m_bHighlight = 1;
    SetTitle(kCcilTitle);
}

uint16_t CCCILMBP::GetStateBlock(std::vector<uint8_t>* block) {
    if (block == nullptr) return 0;
    DEPTH_VIEW_BLOCK b = LadderViewBlock(*Grid(kCcilBuyGrid), *Grid(kCcilSellGrid), m_bGridLines, m_bHighlight, GetTitle());
    // The layouts as the last restore kept them when it did not apply them.
    if (!m_strBuyLayout.empty()) b.texts[0] = m_strBuyLayout;
    if (!m_strSellLayout.empty()) b.texts[1] = m_strSellLayout;
    *block = PackDepthViewBlock(b);
    return static_cast<uint16_t>(block->size());
}

// The layouts are kept for the next capture, not applied; a damaged block changes nothing.
void CCCILMBP::ApplyThemeState(const uint8_t* data, size_t size) {
    DEPTH_VIEW_BLOCK b;
    if (data != nullptr && UnpackDepthViewBlock(data, size, b)) {
        m_nBuyHeader = b.flags[0];
        m_nSellHeader = b.flags[1];
        m_bGridLines = b.flags[2];
        m_bHighlight = b.flags[3];
        m_strBuyLayout = b.texts[0];
        m_strSellLayout = b.texts[1];
        SetTitle(b.texts[2]);
    }
    // Below scale 1 both headers are forced on, whatever the block says, and the flags are changed
    // with them.
    const bool narrow = CcilX() < 1;
    RECT c{};
    GetClientRect(&c);
    const float x = CcilX();
    for (UINT id : {kCcilBuyGrid, kCcilSellGrid}) {
        int32_t& flag = id == kCcilBuyGrid ? m_nBuyHeader : m_nSellHeader;
        if (narrow) flag = 1;
        Grid(id)->ShowHeader(flag == 1 ? 1 : 0);
        if (flag != 1) continue;
        // The same margins as in PlaceLadders, with the top at 36 for a visible header.
        const int left = static_cast<int>(id == kCcilBuyGrid ? c.left + 10 * x : c.right / 2 + 10 * x);
        const int right = static_cast<int>(id == kCcilBuyGrid ? c.right / 2 - 10 * x : c.right - 10 * x);
        Grid(id)->MoveWindow(left, 36, right - left, 133 - 36);
    }
    SetLadderGridLines(*Grid(kCcilBuyGrid), *Grid(kCcilSellGrid), m_bGridLines);
    // Any stored value other than 1 is taken as off, so the flag is 0 or 1 from here on.
    ApplyHighlight(m_bHighlight == 1 ? 1 : 0);
    CMDIChildView::ApplyThemeState(data, size);
    if (GetFrame() != nullptr) GetFrame()->SetFocusOnShow(1);
}

// The number depends on the window count at the time of the call: with two windows of this type it
// is 68002.
int CCCILMBP::GetNumericId() { return 68000 + (SessionExists() ? gApp.GetWindowCount(WT_CCIL_MBP) : 0); }

// ---- reports ----

std::vector<std::string> CCCILMBP::ReportLines(const std::string& cell, const std::string& half) const {
    std::vector<std::string> out;
    out.push_back(std::string(42, ' ') + "ASSET MARKET  BY  PRICE  REPORT");
    for (const std::string& l : GridBlockLines(Grid(kCcilHeaderGrid), 1, "  ")) out.push_back(std::string(23, ' ') + l);
    const std::vector<std::string> buy = GridBlockLines(Grid(kCcilBuyGrid), 1, cell), sell = GridBlockLines(Grid(kCcilSellGrid), 1, cell);
    // The copy joins the halves with its own separator; the file forms put one blank first.
    const bool copy = cell == "\t";
    // The halves are joined row by row with a blank line before each; the shorter ladder ends the
    // loop, so neither list is read past its end.
    for (size_t i = 0; i < buy.size() && i < sell.size(); ++i) {
        out.emplace_back();
        out.push_back(buy[i] + (copy ? "" : " ") + half + sell[i]);
    }
    out.emplace_back();
    out.push_back(std::string(43, ' ') + "End of ASSET MARKET  BY  PRICE  REPORT");
    return out;
}

std::vector<std::string> CCCILMBP::PrintLines() const {
    // OnMenuCommand takes these two entries off as heading and ending, so they have to stay first
    // and in this order.
    std::vector<std::string> out{"ASSET MARKET  BY  PRICE  REPORT", "End of ASSET MARKET  BY  PRICE  REPORT"};
    for (const std::string& l : GridBlockLines(Grid(kCcilHeaderGrid), 1, "  ")) out.push_back("  " + l);
    const std::vector<std::string> buy = GridBlockLines(Grid(kCcilBuyGrid), 1, "  "), sell = GridBlockLines(Grid(kCcilSellGrid), 1, "  ");
    for (size_t i = 0; i < buy.size() && i < sell.size(); ++i) {
        out.emplace_back();
        out.push_back("  " + buy[i] + "  |  " + sell[i]);
    }
    out.emplace_back();
    return out;
}
