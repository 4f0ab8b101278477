// The market-by-order window: construction, grids, the hand-over, the host messages and drawing.
#include "depth/mbo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gridctrl.h"
#include "controls/razevurotip.h"
#include "core/utility.h"
#include "depth/depthtext.h"
#include "inquiry/depthviewstate.h"
#include "ldb/razevurodb.h"
#include "net/threadwnd.h"
#include "platform/dc.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"

namespace {

// OnTimer compares against this id, so other timers of the window do not decay the marks.
constexpr UINT kMboTimer = 1700;
constexpr UINT kMboTimerMs = 1500;
// Given to every grid as its highlight ticks; OnTimer decays the marks once per timer period.
constexpr int kMboMarkTicks = 5;
constexpr UINT kMboLineOptions = 0x1;
constexpr UINT kMboOrderOptions = 0x1063E;
constexpr DWORD kMboGridStyle = 0x50010000;
constexpr int16_t kMboAuctionStatusCode = 6581;
// Byte offsets in the raw status message: a two-byte auction number, followed directly by the
// status letter.
constexpr size_t kMboStatusAuctionAt = 72;
constexpr size_t kMboStatusLetterAt = 74;
// Bits of the first order terms byte. Both can be set, and ApplyDepthRecord then shows the minimum
// fill.
constexpr uint8_t kMboTermsAllOrNone = 0x40;
constexpr uint8_t kMboTermsMinFill = 0x80;
constexpr const char* kMboTitle = "                               Market  By  Order  as  of  ";

// Used until the session supplies colours. Slots 0 and 1 are background and text, 2 and 4 the
// background and text of an improved value, 3 and 5 those of a worsened one, 6 and 7 the
// selection. The high byte is blue, so improvement shows on blue and worsening on red.
constexpr COLOR_MBO kMboDefaultColours{{0x9B0096, 0xFFFFFF, 0xFF0000, 0x0000FF, 0xFFFFFF, 0xFFFFFF, 0x6496FF, 0xFFFFFF}};

// Truncates: a width of 57 at a factor of 1.5 becomes 85.
int MboScaled(float value, float factor) { return static_cast<int>(value * factor); }

// A cell's tool id: its column + 1 (a tool id of 0 names a whole window to the tip control).
UINT_PTR MboTipId(int column) { return static_cast<UINT_PTR>(column) + 1; }

// The trading status of a book type's market in the security record: books 1 to 4 the first.
int MboStatusSlot(int bookType) {
    // Books 5, 6 and 7 use slots 1, 2 and 3. For other types the -1 must be checked before it is
    // used as an index.
    if (bookType >= 1 && bookType <= 4) return 0;
    if (bookType >= 5 && bookType <= 7) return bookType - 4;
    return -1;
}

}  // namespace

// Makes the view creatable by its class name and installs the factory for its thread handler; both
// are needed before such a window can be built by name.
void CMBO::Register() {
    CAppFactory::RegisterViewClass("CMBO", [] { return static_cast<CMDIChildView*>(new CMBO()); });
    CMBOThrdHndlr::InstallFactory();
}

CMBOThrdHndlr::~CMBOThrdHndlr() {
    // The handler can outlive the session, so it takes itself off the session's list only while
    // there is one.
    if (SessionExists()) gApp.UnregisterWindow(WT_MBO_THREAD_HANDLER, this);
}

void CMBOThrdHndlr::InstallFactory() {
    CThreadWnd::RegisterHandlerFactory(WT_MBO_THREAD_HANDLER, [] { return new CMBOThrdHndlr; });
}

CMBO::CMBO() : CLadderView(WT_MBO, 0, 2), m_Colours(kMboDefaultColours) {
    // The session's first colour set replaces the defaults, when it has one.
    if (SessionExists() && !gApp.m_ColourArrays.mbo.empty()) m_Colours = gApp.m_ColourArrays.mbo[0];
    const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
    const int buy[5] = {60, 57, 90, 90, 80};
    for (int i = 0; i < 5; ++i) {
        m_DefaultWidths[0][i] = MboScaled(static_cast<float>(buy[i]), x);
        // The sell ladder mirrors the buy ladder: its column 0 takes the buy side's last width,
        // 80, and its column 4 the first, 60.
        m_DefaultWidths[1][i] = MboScaled(static_cast<float>(buy[4 - i]), x);
    }
    SetTabColours(m_Colours.c[0], m_Colours.c[1]);
    // The state starts from the defaults the frame's default state also gives.
    m_State.strBuyLayout = "0:60,1:57,2:90,3:90,4:80";
    m_State.strSellLayout = "0:80,1:90,2:90,3:57,4:60";
    m_State.strTitle = "Market By Order";
    SetTitle(m_State.strTitle);
}

CMBO::~CMBO() {
    m_lToken = -1;
    m_nBookType = -1;
    m_nAuctionNumber = -1;
}

COLORREF* CMBO::GetColourBlock(int kind, size_t* bytes) {
    // Gives the address of the live colours, not a copy, and null for the colours of another
    // window type.
    return kind == WT_MBO ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

// An id out of range gives null, and so does a grid that OnCreate has not made yet, which is why
// the tip functions check for it.
CGridCtrl* CMBO::Grid(UINT id) const { return id < m_Grids.size() ? m_Grids[id].get() : nullptr; }

std::string CMBO::TitleText() const {
    std::string text;
    if (CWidgetWnd* label = GetLabel(0)) label->GetWindowText(text);
    return text;
}

// ---- creation ----

int CMBO::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    // The frame spans the screen's width (its default state): the grids are laid out for that width,
    // whatever the client measures while the frame is still being made.
    RECT client{};
    GetClientRect(&client);
    // On a screen 1920 wide with frame borders of 4, the layout width is at least 1912.
    const int w = std::max<int>(client.right - client.left, GetSystemMetrics(SM_CXSCREEN) - 2 * GetSystemMetrics(SM_CXFRAME));
    CreateDepthFont(m_font);
    struct Place {
        UINT id;
        int rows, cols;
        UINT options;
        RECT rect;
    };
    // The ladders share the width around the middle: at w = 1000, buy runs from 10 to 490 and sell
    // from 510 to 990. The totals sit right below them, and the id of each entry is also its index
    // in m_Grids.
    const Place places[] = {
        {kMboHeaderGrid, 1, 12, kMboLineOptions, {15, 19, w - 10, 34}},
        {kMboAuctionGrid, 1, 8, kMboLineOptions, {110, 36, w - 110, 51}},
        {kMboBuyGrid, 5, 5, kMboOrderOptions, {10, 53, w / 2 - 10, 150}},
        {kMboBuyTotalGrid, 1, 2, kMboLineOptions, {100, 152, w / 2 - 10, 167}},
        {kMboSellGrid, 5, 5, kMboOrderOptions, {w / 2 + 10, 53, w - 10, 150}},
        {kMboSellTotalGrid, 1, 2, kMboLineOptions, {w / 2 + 10, 152, w - 80, 167}},
    };
    for (const Place& p : places) {
        m_Grids[p.id] = CreateDepthGrid(this, p.id, p.rect, kMboGridStyle, p.rows, p.cols, p.options, &m_font,
                                        m_Colours.c[1], m_Colours.c[0]);
        // A grid without a window fails the whole creation, because later code uses all six
        // without checking.
        if (m_Grids[p.id]->GetSafeHwnd() == nullptr) return -1;
    }
    const char* buyTitles[5] = {"Trader", "Terms", "Buy Qty", "Min Fill Qty", "Buy Price"};
    const char* sellTitles[5] = {"Sell Price", "Min Fill Qty", "Sell Qty", "Terms", "Trader"};
    for (int c = 0; c < 5; ++c) {
        Grid(kMboBuyGrid)->SetColumnTitle(c, buyTitles[c]);
        Grid(kMboSellGrid)->SetColumnTitle(c, sellTitles[c]);
    }
    // Runs after the loop, since it sets up every grid by id.
    InitGrids();
    m_strTitleLabel = kMboTitle;
    CreateLabel(m_strTitleLabel, 0x50000001, RECT{10, 2, w - 10, 17}, this, 3, m_Colours.c[1], m_Colours.c[0], 0);
    // Label 1 is the two-pixel line between the ladders. Its colours are swapped against the
    // title's, so it appears in the text colour.
    CreateLabel("", 0x50000001, RECT{w / 2 - 1, 53, w / 2 + 1, client.bottom - 5}, this, 3, m_Colours.c[0],
                m_Colours.c[1], 1);
    // Without the timer the window still opens and shows its book; only the change marks are not
    // decayed.
    if (SetTimer(kMboTimer, kMboTimerMs) == 0) AfxMessageBox("Couldn't initialize update timer!", MB_OK);
    return 0;
}

void CMBO::SetToolTip(CGridCtrl* grid, int column, const std::string& text) {
    if (!SessionExists() || gApp.m_pTip == nullptr || grid == nullptr) return;
    // The tip belongs to the cell in row 0, at the place the cell has now, so column widths must
    // be set before this is called.
    gApp.m_pTip->AddToolRect(grid, text, grid->GetCellRect(0, column), MboTipId(column));
}

void CMBO::ClearToolTip(CGridCtrl* grid, int column) {
    // The tip area stays registered and its text is emptied.
    if (SessionExists() && gApp.m_pTip != nullptr && grid != nullptr)
        gApp.m_pTip->UpdateTipText("", grid, MboTipId(column));
}

void CMBO::InitGrids() {
    const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
    // Gives the listed widths to columns 0, 1, 2 and so on, scaled by the session's horizontal
    // factor.
    auto widths = [&](UINT id, std::initializer_list<int> list) {
        int c = 0;
        for (int w : list) Grid(id)->SetColumnWidth(c++, MboScaled(static_cast<float>(w), x), 1);
    };
    // Loops of this form, here and below, count on the six grid ids following each other from the
    // header grid to the sell totals.
    for (UINT id = kMboHeaderGrid; id <= kMboSellTotalGrid; ++id) {
        Grid(id)->SetHorzLineWidth(1);
        Grid(id)->SetVertLineWidth(1);
        Grid(id)->SetHighlightTicks(kMboMarkTicks);
    }
    widths(kMboHeaderGrid, {80, 60, 100, 40, 40, 100, 70, 70, 70, 70, 20, 40});
    widths(kMboAuctionGrid, {70, 40, 40, 70, 100, 70, 70, 100});
    widths(kMboBuyGrid, {60, 57, 90, 90, 80});
    widths(kMboBuyTotalGrid, {130, 150});
    widths(kMboSellGrid, {80, 90, 90, 57, 60});
    widths(kMboSellTotalGrid, {150, 130});
    // Sets column type 1 on the columns listed, those meant for numbers.
    auto numeric = [&](UINT id, std::initializer_list<int> columns) {
        for (int c : columns) Grid(id)->SetColumnType(c, 1);
    };
    numeric(kMboHeaderGrid, {5, 6, 7, 8, 9});
    numeric(kMboAuctionGrid, {0, 3, 4, 5, 6, 7});
    numeric(kMboBuyGrid, {0, 2, 3, 4});
    numeric(kMboSellGrid, {0, 1, 2, 4});
    numeric(kMboBuyTotalGrid, {0});
    numeric(kMboSellTotalGrid, {1});
    for (int c = 0; c < 12; ++c) Grid(kMboHeaderGrid)->SetItemAlign(0, c, 2);
    for (int c = 0; c < 8; ++c) Grid(kMboAuctionGrid)->SetItemAlign(0, c, 2);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) {
            Grid(kMboBuyGrid)->SetItemAlign(r, c + 2, 2);
            Grid(kMboSellGrid)->SetItemAlign(r, c, 2);
        }
    Grid(kMboBuyGrid)->SetItemAlign(0, 0, 2);
    Grid(kMboBuyGrid)->SetItemAlign(2, 1, 2);
    Grid(kMboBuyGrid)->SetItemAlign(4, 1, 2);
    Grid(kMboSellGrid)->SetItemAlign(0, 4, 2);
    Grid(kMboSellGrid)->SetItemAlign(3, 3, 2);
    Grid(kMboSellGrid)->SetItemAlign(4, 3, 2);
    Grid(kMboBuyTotalGrid)->SetItemAlign(0, 0, 2);
    Grid(kMboBuyTotalGrid)->SetItemAlign(0, 1, 0);
    Grid(kMboBuyTotalGrid)->SetItemText(0, 1, "Total Buy");
    Grid(kMboSellTotalGrid)->SetItemAlign(0, 1, 2);
    Grid(kMboSellTotalGrid)->SetItemAlign(0, 0, 1);
    Grid(kMboSellTotalGrid)->SetItemText(0, 0, "Total Sell");
    Grid(kMboAuctionGrid)->SetItemText(0, 1, " ");
    // Comes after the grids are laid out and before the tips, which depend on the widths but not
    // on the colours.
    ApplyColours();
    const char* headerTips[12] = {"Book Type",          "Instrument",          "Symbol",
                                  "Series",             "Trading Status",      "Total Traded Qty",
                                  "Highest Trade Price", "Lowest Trade price", "Last Trade price",
                                  "Average Trade price", "Net Change Indicator", "Percentage Change"};
    // The tips come last because SetToolTip takes each cell's rectangle, which the widths above
    // determine.
    for (int c = 0; c < 12; ++c) SetToolTip(Grid(kMboHeaderGrid), c, headerTips[c]);
    const char* auctionTips[8] = {"Auction Number",          "Auction Status", "Auction Initiator Type",
                                  "Auction Initiator price", "Auction Initiator Qty", "Auction Price",
                                  "Auction Average Price",   "Auction Qty"};
    for (int c = 0; c < 8; ++c) SetToolTip(Grid(kMboAuctionGrid), c, auctionTips[c]);
}

// Plain colours, the selection colours of the order grids, then the palettes by the highlight.
void CMBO::ApplyColours() {
    // The grids hold their own copies of the colours, so a change in m_Colours shows only after
    // this has run again.
    for (UINT id = kMboHeaderGrid; id <= kMboSellTotalGrid; ++id) {
        Grid(id)->SetTextColor(m_Colours.c[1]);
        Grid(id)->SetBkColor(m_Colours.c[0]);
    }
    for (UINT id : {kMboBuyGrid, kMboSellGrid}) {
        Grid(id)->SetSelectionBkColor(m_Colours.c[6]);
        Grid(id)->SetSelectionTextColor(m_Colours.c[7]);
    }
    SetPalettes();
    SetTabColours(m_Colours.c[0], m_Colours.c[1]);
}

void CMBO::SetPalettes() {
    const COLORREF bg = m_Colours.c[0], fg = m_Colours.c[1];
    for (UINT id = kMboHeaderGrid; id <= kMboSellTotalGrid; ++id) {
        CGridCtrl* g = Grid(id);
        // Palette entries: 0 is an unchanged value, 1 a worse one, 2 a better one, and 3 the ATO
        // and ATA texts. MarkedText and PlainMark pick the entry. With the highlight off, all four
        // look alike, so cells can keep their marks without showing them.
        g->SetMarkColors(fg, bg, 0);
        g->SetMarkColors(m_bHighlight == 1 ? m_Colours.c[5] : fg, m_bHighlight == 1 ? m_Colours.c[3] : bg, 1);
        g->SetMarkColors(m_bHighlight == 1 ? m_Colours.c[4] : fg, m_bHighlight == 1 ? m_Colours.c[2] : bg, 2);
        g->SetMarkColors(fg, bg, 3);
    }
}

void CMBO::OnTimer(UINT id) {
    if (id != kMboTimer) return;
    // Ages the marks in all grids, so the colour of a change fades although no new record comes
    // in.
    for (UINT g = kMboHeaderGrid; g <= kMboSellTotalGrid; ++g) Grid(g)->DecayChangeMarks();
}

void CMBO::OnPaint() {
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    dc.FillSolidRect(r, m_Colours.c[0]);
}

HBRUSH CMBO::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    // Only static controls get the depth colours; the rest, and calls without a context or window,
    // go to the base class.
    if (nCtlColor != CTLCOLOR_STATIC || dc == nullptr || wnd == nullptr) return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    // The comparison singles out the dividing line, which is coloured differently from the title.
    return DepthStaticColours(dc, wnd == GetLabel(1), m_Colours.c[0], m_Colours.c[1], m_pBrush);
}

// ---- the hand-over: each key is taken only while unset, so a window keeps its book until Escape ----

void CMBO::SetToken(int32_t token) {
    if (m_lToken == -1) m_lToken = token;
}

void CMBO::SetBookType(int16_t bookType) {
    // Leaving here also keeps a second call from blanking the tips of a book that is already set.
    if (m_nBookType != -1) return;
    m_nBookType = bookType;
    // The auction row is filled for book type 7 alone, so for the others its eight tips are
    // emptied. FillHeader uses the same test.
    if (bookType != 7)
        for (int c = 0; c < 8; ++c) ClearToolTip(Grid(kMboAuctionGrid), c);
}

void CMBO::SetAuctionNumber(int16_t auctionNumber) {
    if (m_nAuctionNumber == -1) m_nAuctionNumber = auctionNumber;
}

void CMBO::SetRequestKey(const INQUIRY_CONTRACT& contract, int32_t answerInWireOrder) {
    // Unlike the keys above, the contract and its order flag are replaced on every call.
    m_Contract = contract;
    m_nAnswerInWireOrder = answerInWireOrder;
}

void CMBO::SetTitleTime(int32_t) {
    char time[16] = {};
    CUtility::SecondsToTimeText(0, time);
    m_strTitleLabel = std::string(kMboTitle) + time;
    if (CWidgetWnd* label = GetLabel(0)) label->SetWindowText(m_strTitleLabel);
}

// ---- messages ----

LRESULT CMBO::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_COLOURS_CHANGED:
        // Three parts need redrawing: the view's own background, the colours held by the grids,
        // and the grids' windows.
        Invalidate();
        ApplyColours();
        for (UINT id = kMboHeaderGrid; id <= kMboSellTotalGrid; ++id) Grid(id)->Invalidate();
        return 1;
    default: break;
    }
    return CMDIChildView::WindowProc(msg, wParam, lParam);
}

LRESULT CMBO::OnHostData(WPARAM wParam, LPARAM lParam) {
    // The message length travels in the high word of wParam and the market number in its low byte.
    const size_t length = HIWORD(wParam);
    const int market = static_cast<int>(wParam & 0xFF);
    // The node is released on every path, once.
    HOST_MSG_HEADER header{};
    const uint8_t* msg = TakeDepthAnswer(*this, wParam, lParam, header);
    // Null means there is no message for this window to apply, and the release below is not
    // reached.
    if (msg == nullptr) return 0;
    // Stays 0 for a transaction code the window does not know, which tells the sender that nothing
    // was applied.
    int applied = 0;
    switch (header.nTransactionCode) {
    case TC_MBO_RESP:
    case TC_MARKET_DEPTH_BCAST: applied = ApplyDepthRecord(msg, static_cast<int>(length), market); break;
    case kMboAuctionStatusCode: applied = ApplyAuctionStatus(msg, length); break;
    default: break;
    }
    // Must follow the switch, as the handlers read the record through msg.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return applied;
}

// A 1011 (always handed over in the wire form) or a 7200 in its market's form (430 bytes for
// market 1, 410 for market 0).
int CMBO::ApplyDepthRecord(const uint8_t* msg, int length, int market) {
    HOST_MSG_HEADER header{};
    // Copied rather than cast, because the raw bytes need not be aligned for the header's fields.
    std::memcpy(&header, msg, sizeof header);
    const bool answer = header.nTransactionCode == TC_MBO_RESP;
    if (market != 0 && market != 1) return 0;
    depth::MboBook book;
    // An answer is swapped as market 0 whatever market it arrived with, while a broadcast uses its
    // own market's form. A record whose form or length does not fit is refused before anything is
    // changed.
    if (!SwapMboRecord(msg, length, answer ? 0 : market, book)) return 0;
    if (answer) m_nAnswerInWireOrder = 1;
    // Token, book type and auction number must all match the keys taken at the hand-over. A record
    // for another book leaves the shown data untouched, which is why the block is cleared only
    // after this test.
    if (book.Trade.lToken != m_lToken || book.Trade.nBookType != m_nBookType ||
        book.Auction.nAuctionNumber != m_nAuctionNumber)
        return 0;
    ClearMarketBlock();
    ldb_security_info security{};
    // The names and the trading status are not taken from the record but looked up in the local
    // database by token; without them nothing is drawn.
    if (!SessionExists() || gApp.m_pDB == nullptr || gApp.m_pDB->GetSecurityData(m_lToken, &security) != 0) return 0;
    MarketBlock& b = m_Block;
    b.strInstrument = DepthText(security.cInstrumentName, sizeof security.cInstrumentName);
    b.strSymbol = DepthText(security.cSymbol, sizeof security.cSymbol);
    b.strSeries = DepthText(security.cSeries, sizeof security.cSeries);
    b.nBookType = book.Trade.nBookType;
    const int slot = MboStatusSlot(b.nBookType);
    // Book type 6, for example, reads MarketTypes[2]; a type without a slot gives status 0.
    b.nStatus = slot >= 0 ? security.MarketTypes[slot].iStatus : 0;
    // A status outside 1 to 4 keeps the letter shown before.
    switch (b.nStatus) {
    case 1: m_cStatusLetter = 'P'; break;
    case 2: m_cStatusLetter = 'O'; break;
    case 3: m_cStatusLetter = 'S'; break;
    case 4: m_cStatusLetter = 'E'; break;
    default: break;
    }
    b.lVolume = book.Trade.lVolumeTradedToday;
    b.lLast = book.Trade.lLastTradedPrice;
    b.cNetChange = book.Trade.cNetChangeIndicator;
    b.lChange = book.Trade.lChangeValue;
    b.lAverage = book.Trade.lAverageTradePrice;
    b.nAuctionNumber = book.Auction.nAuctionNumber;
    b.cAuctionStatus = CUtility::TypeCodeToLetter(book.Auction.nAuctionStatus);
    // Type 1 is the buyer; any other value counts as a seller.
    b.cInitiatorSide = book.Auction.nInitiatorType == 1 ? 'B' : 'S';
    b.lInitiatorPrice = book.Auction.lInitiatorPrice;
    b.lInitiatorQuantity = book.Auction.lInitiatorQuantity;
    b.lAuctionPrice = book.Auction.lAuctionPrice;
    b.lAuctionQuantity = book.Auction.lAuctionQuantity;
    b.dTotalBuy = book.dTotalBuyQuantity;
    b.dTotalSell = book.dTotalSellQuantity;
    b.lHigh = book.lHighestPrice;
    b.lLow = book.lLowestPrice;
    // The record lists five buy orders, then five sell orders: order 7 goes to the sell half of
    // row 2.
    for (int i = 0; i < 10; ++i) {
        const depth::OrderEntry& e = book.Orders[i];
        OrderSlot& s = i < 5 ? m_Received[i].buy : m_Received[i - 5].sell;
        // Emptied first, since terms and minimum fill are set only under a condition and would
        // otherwise keep the previous record's values.
        s = OrderSlot{};
        s.lTraderId = e.lTraderId;
        s.lQuantity = e.lQuantity;
        s.lPrice = e.lPrice;
        s.nSide = static_cast<int16_t>(i < 5 ? 1 : 2);
        if (e.OrderTerms[0] & kMboTermsAllOrNone) s.strTerms = "AON";
        // Tested second, so with both bits set "MF" replaces "AON". The minimum quantity is taken
        // over only in this case.
        if (e.OrderTerms[0] & kMboTermsMinFill) {
            s.strTerms = "MF";
            s.lMinFill = e.lMinFillQuantity;
        }
    }
    // The book is built in m_Received and then copied over; drawing reads m_Shown.
    for (int r = 0; r < 5; ++r) m_Shown[r] = m_Received[r];
    FillHeader();
    // The rows past the last filled one of each side are blanked.
    for (UINT id : {kMboBuyGrid, kMboSellGrid}) {
        // Counting works as an index because filled rows come first: three filled give 3, and rows
        // 3 and 4 are blanked. This is needed because FillOrderRow skips empty slots and would
        // leave the old text standing.
        int filled = 0;
        for (int r = 0; r < 5; ++r) {
            const OrderSlot& s = id == kMboBuyGrid ? m_Shown[r].buy : m_Shown[r].sell;
            if (s.lQuantity != 0 || s.lPrice != 0) ++filled;
        }
        for (int r = filled; r < 5; ++r)
            for (int c = 0; c < 5; ++c) Grid(id)->SetItemText(r, c, "");
    }
    // Ten indexes cover both ladders, two for each row.
    for (int i = 0; i < 10; ++i) FillOrderRow(i);
    FillTotals();
    Grid(kMboBuyGrid)->Invalidate();
    Grid(kMboSellGrid)->Invalidate();
    return 1;
}

int CMBO::ApplyAuctionStatus(const uint8_t* msg, size_t length) {
    // The letter's byte must exist, so at least 75 bytes are needed. A shorter message still
    // counts as handled.
    if (length <= kMboStatusLetterAt) return 1;
    // The number is read high byte first.
    const int16_t number = static_cast<int16_t>(ReadBE16(msg + kMboStatusAuctionAt));
    // A status for another auction is ignored; for this one only the letter changes and the header
    // is redrawn from the block kept since the last record.
    if (number == m_nAuctionNumber) {
        m_Block.cAuctionStatus = static_cast<char>(msg[kMboStatusLetterAt]);
        FillHeader();
    }
    return 1;
}

void CMBO::ClearMarketBlock() {
    // Clears the block and the shown rows but not m_Received, whose slots ApplyDepthRecord
    // overwrites one by one.
    m_Block = MarketBlock{};
    for (OrderRow& r : m_Shown) r = OrderRow{};
}

// ---- drawing ----

std::string CMBO::PriceText(int32_t hundredths) const {
    // The precision comes from the window, so the same value may show a different number of
    // decimals.
    char text[CUtility::kFixedTextSize];
    CUtility::FormatHundredths(hundredths, 7, GetPricePrecision(), text);
    return text;
}

double CMBO::ShownPrice(CGridCtrl* grid, int row, int column) const {
    // The previous price is read back from the cell instead of being stored: "12.50" gives 1250.
    // An empty cell gives 0, which MarkedText takes as no previous value.
    return CUtility::ToHundredths(std::atof(grid->GetItemText(row, column).c_str()));
}

void CMBO::MarkedText(CGridCtrl* grid, int row, int column, const std::string& text, double now, double old,
                      bool lowerIsBetter) {
    // Picks the mark from the move. From 1000 to 1050 gives 2, better; with lowerIsBetter the same
    // rise gives 1, worse. An equal value, or an old value of 0 as on the first fill, gives 0, so
    // a fresh window does not light up.
    int entry = 0;
    if (old != 0 && now != old) entry = ((now > old) != lowerIsBetter) ? 2 : 1;
    PlainMark(grid, row, column, text, entry);
}

void CMBO::PlainMark(CGridCtrl* grid, int row, int column, const std::string& text, int entry) {
    // Background and text use the same palette entry, so SetPalettes defines them in pairs.
    grid->SetItemBkColorIndex(row, column, entry);
    grid->SetItemTextColorIndex(row, column, entry);
    grid->SetItemText(row, column, text, 1);
}

// Draws the header row from m_Block and, for book type 7, the auction row. Old values come from
// the cells themselves, so each cell must be read before it is written; passing the old value as
// an argument ensures that.
void CMBO::FillHeader() {
    CGridCtrl* h = Grid(kMboHeaderGrid);
    const MarketBlock& b = m_Block;
    char text[64];
    // Without a status letter the cell has nothing to explain, so its tip is emptied.
    if (m_cStatusLetter == ' ') ClearToolTip(h, 4);
    PlainMark(h, 0, 4, std::string(1, m_cStatusLetter), 0);
    std::snprintf(text, sizeof text, "%d", b.lVolume);
    MarkedText(h, 0, 5, text, b.lVolume, std::atof(h->GetItemText(0, 5).c_str()));
    const int32_t prices[4] = {b.lHigh, b.lLow, b.lLast, b.lAverage};
    // Columns 6 to 9 take high, low, last and average, in the order of the array.
    for (int i = 0; i < 4; ++i) MarkedText(h, 0, 6 + i, PriceText(prices[i]), prices[i], ShownPrice(h, 0, 6 + i));
    PlainMark(h, 0, 10, std::string(1, b.cNetChange), 0);
    // A change of 125 shows as "1.25", and the old text is turned back into hundredths so that
    // both sides of the comparison have the same unit.
    std::snprintf(text, sizeof text, "%.2f", b.lChange / 100.0);
    MarkedText(h, 0, 11, text, b.lChange, CUtility::ToHundredths(std::atof(h->GetItemText(0, 11).c_str())));
    char book[8] = "";
    CUtility::GetBookTypeAbbreviation(b.nBookType, book);
    PlainMark(h, 0, 0, book, 0);
    PlainMark(h, 0, 1, b.strInstrument, 0);
    PlainMark(h, 0, 2, b.strSymbol, 0);
    // The series "XX" is shown as two blanks.
    PlainMark(h, 0, 3, b.strSeries == "XX" ? "  " : b.strSeries, 0);
    if (m_nBookType != 7) return;
    CGridCtrl* a = Grid(kMboAuctionGrid);
    std::snprintf(text, sizeof text, "%d", b.nAuctionNumber);
    PlainMark(a, 0, 0, text, 0);
    PlainMark(a, 0, 1, std::string(1, b.cAuctionStatus), 0);
    PlainMark(a, 0, 2, b.cInitiatorSide == 'B' ? "BUY" : "SELL", 0);
    // A price of 0 is shown as "ATA". That text reads back as 0, so the first real price after it
    // carries no change mark.
    if (b.lInitiatorPrice == 0)
        PlainMark(a, 0, 3, "ATA", 3);
    else
        MarkedText(a, 0, 3, PriceText(b.lInitiatorPrice), b.lInitiatorPrice, ShownPrice(a, 0, 3));
    std::snprintf(text, sizeof text, "%d", b.lInitiatorQuantity);
    MarkedText(a, 0, 4, text, b.lInitiatorQuantity, std::atof(a->GetItemText(0, 4).c_str()));
    MarkedText(a, 0, 5, PriceText(b.lAuctionPrice), b.lAuctionPrice, ShownPrice(a, 0, 5));
    // The auction row repeats the average trade price that the header shows in column 9.
    MarkedText(a, 0, 6, PriceText(b.lAverage), b.lAverage, ShownPrice(a, 0, 6));
    std::snprintf(text, sizeof text, "%d", b.lAuctionQuantity);
    MarkedText(a, 0, 7, text, b.lAuctionQuantity, std::atof(a->GetItemText(0, 7).c_str()));
}

// Even indexes the sell rows, odd the buy rows, row index / 2.
void CMBO::FillOrderRow(int index) {
    // Index 0 is sell row 0, index 1 buy row 0, and index 9 buy row 4.
    const int r = index / 2;
    const bool sell = index % 2 == 0;
    const OrderSlot& s = sell ? m_Shown[r].sell : m_Shown[r].buy;
    // Empty slots are skipped here; ApplyDepthRecord has already blanked their rows.
    if (s.lTraderId == 0 || s.nSide == 0) return;
    CGridCtrl* g = Grid(sell ? kMboSellGrid : kMboBuyGrid);
    // The ladders mirror each other, so each field has two column numbers. The quantity is in
    // column 2 on both sides.
    const int priceCol = sell ? 0 : 4, minFillCol = sell ? 1 : 3, termsCol = sell ? 3 : 1, traderCol = sell ? 4 : 0;
    // -1 and 0 stand for orders without a stated price, so they get a text and mark 3 and are not
    // compared with the old cell.
    if (s.lPrice == -1 || s.lPrice == 0) {
        PlainMark(g, r, priceCol, s.lPrice == -1 ? "ATO" : "ATA", 3);
    } else {
        char text[64];
        CUtility::FormatPriceField(s.lPrice, text, GetPricePrecision(), 1);
        // A sell price that falls is the better move.
        MarkedText(g, r, priceCol, text, s.lPrice, ShownPrice(g, r, priceCol), sell);
    }
    // The minimum fill is a quantity: the price formatter showed 500 as "5.00".
    char amount[32] = "";
    // Without a minimum fill the text stays empty, and writing it clears what the cell held
    // before.
    if (s.lMinFill != 0) CUtility::FormatAmountInt(s.lMinFill, amount);
    g->SetItemText(r, minFillCol, amount, 1);
    CUtility::FormatAmountInt(s.lQuantity, amount);
    g->SetItemText(r, 2, amount, 1);
    g->SetItemText(r, termsCol, s.strTerms, 1);
    // The trader cell is written in the top row alone: a star for id 1, blanks for the others.
    if (r == 0) g->SetItemText(r, traderCol, s.lTraderId == 1 ? "*    " : "     ", 1);
}

void CMBO::FillTotals() {
    char text[64];
    CGridCtrl* buy = Grid(kMboBuyTotalGrid);
    CGridCtrl* sell = Grid(kMboSellTotalGrid);
    // The total is padded to 12 places; the leading blanks do no harm when atof reads the text
    // back as the old value.
    std::snprintf(text, sizeof text, "%12.0f", m_Block.dTotalBuy);
    MarkedText(buy, 0, 0, text, m_Block.dTotalBuy, std::atof(buy->GetItemText(0, 0).c_str()));
    buy->SetItemText(0, 1, "Total Buy", 1);
    std::snprintf(text, sizeof text, "%12.0f", m_Block.dTotalSell);
    // The sell side has its number in column 1 and its caption in column 0, the reverse of the buy
    // side.
    MarkedText(sell, 0, 1, text, m_Block.dTotalSell, std::atof(sell->GetItemText(0, 1).c_str()));
    sell->SetItemText(0, 0, "Total Sell", 1);
}
