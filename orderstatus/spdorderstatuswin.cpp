// The spread order status window: creation, the two modes, opening, the query and the posted
// record's display, paging the trades, keys and notifications.
#include "orderstatus/spdorderstatuswin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "controls/windowgrid.h"
#include "core/ctrlnotify.h"
#include "core/utility.h"
#include "net/netmessages.h"
#include "orderentry/otinitiator.h"
#include "orderstatus/statusframe.h"
#include "platform/dc.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"

namespace {

// The first two colours are the background and text of the plain labels. The status line takes the
// fourth for its text and the third as its background.
constexpr COLOR_ORDSTAT kSosDefaultColours{{RGB(176, 178, 4), RGB(0, 0, 0), RGB(192, 192, 192), RGB(128, 0, 0)}};
// This must equal the row count of the trades grid in kSosGrids, because ClearTradeGrid and the
// paging address rows 0 to kSosPageSize - 1.
constexpr int kSosPageSize = 3;
constexpr int kSosStatusHeight = 15;
constexpr int kSosCoMarket = 1;
constexpr const char* kSosTitle = "Spread Order Status";
constexpr const char* kSosLegNames[3] = {"L1", "L2", "L3"};

// The factor is read from gApp only while a session exists. Without one the layout falls back to
// 1, so the window can still be created.
float SosX() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }
// The cast cuts the fraction off: a width of 33 at a factor of 1.25 gives 41.25 and so 41 pixels.
int SosScaled(float value, float x) { return static_cast<int>(value * x); }
// Record fields are fixed-width and may fill their whole width without a terminator, so the length
// is bounded by the width instead of being read to a null.
std::string SosText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// With scaled false the width is used in pixels as it stands, whatever the screen factor. The
// sample is only a first filling, which Display clears before it writes a record.
struct SosColumn {
    const char* title;
    float width;
    bool scaled;
    const char* sample;
};
// Legs: created with ten columns, then cut to nine.
const SosColumn kSosLegColumns[9] = {
    {"Leg", 33, true, "L1"},          {"B/S", 33, true, "B"},         {"O/C", 33, true, "C"},
    {"V/U", 33, true, "U"},           {"Instru", 55, true, "OPTIDX"}, {"Symbol", 170, true, "ABCDEFGHIJKLMNOPQRSTUVXYZ"},
    {"Exp Date", 70, true, "27JUN2003"}, {"Str Price", 85, false, "123456.7890"}, {"Opt", 75, false, "CA"},
};
// Unlike the other tables, these widths are not multiplied by the screen factor. The tip is the
// text OnGridNotify hands out for the column, as the grid's header is switched off.
struct SosOrderColumn {
    const char* title;
    const char* tip;
    int width;
    const char* sample;
    int align;  // 0 left, 6 centre
};
const SosOrderColumn kSosOrderColumns[10] = {
    {"Order No", "Order Number", 130, "ORDER_NUMBER", 0}, {"Duration", "Duration", 30, "DAY", 0},
    {"Status", "Order Status", 30, "MOD/CXL", 0},         {"AON", "AON", 30, "AON", 6},
    {"Mkt", "Market", 19, "N", 6},                       {"Pro/Cli", "PRO/CLI", 30, "PRO", 6},
    {"Account No", "Acc No", 100, "1234567890", 6},      {"Part Id", "Part id", 120, "WWWWWWWWWWWW", 6},
    {"Time", "Time", 120, "12:45", 6},                   {"Order Type", "COL Order type", 30, " ", 6},
};
const SosColumn kSosTradeColumns[6] = {
    {"Trd No", 150, true, "200306240000194"}, {"Leg", 40, true, ""},   {"Trd Qty", 130, true, "123456789"},
    {"Trd Price", 120, true, "1234567.8912"}, {"Trd Time", 85, true, "12:45"}, {"IND", 52, true, ""},
};
const SosColumn kSosQuantityColumns[6] = {
    {"Leg", 40, true, "L1"},          {"Qty Trd Today", 110, true, "123456789"}, {"Qty Cxl Today", 90, true, "123456789"},
    {"TOQ", 85, false, "123456789"},  {"Outstanding Bal", 105, false, ""},       {"Price", 50, false, "1234567.1234"},
};

// Only the vertical place is final here. Left and width are worked out in PlaceGrids from the
// column widths, so the grids are created just 10 pixels wide.
struct SosPlace {
    UINT id;
    int top, bottom, rows, columns;
    UINT options;
};
constexpr SosPlace kSosGrids[] = {
    {kSosLegsGrid, 19, 86, 3, 10, 391},
    {kSosOrderGrid, 88, 103, 1, 10, 7},
    {kSosTradesGrid, 105, 173, 3, 6, 0x10107ff},
    {kSosQuantityGrid, 177, 247, 3, 6, 387},
};

// Loops over cells take their bound from here, so it must agree with the column tables and, for
// the legs, with the cut to nine in CreateGrids.
int ColumnsOf(UINT id) { return id == kSosLegsGrid ? 9 : id == kSosOrderGrid ? 10 : 6; }

}  // namespace

void CSpdOrderStatusWin::Register() {
    CAppFactory::RegisterViewClass("CSpdOrderStatusWin", [] { return static_cast<CMDIChildView*>(new CSpdOrderStatusWin()); });
}

CSpdOrderStatusWin::CSpdOrderStatusWin()
    : COrderStatusView(WT_SPREAD_ORDER_STATUS, kSosTitle, kSosDefaultColours,
                       &SESSION_COLOUR_TABLES::spreadOrderStatus, 4, kSosStatusLabel) {}

CSpdOrderStatusWin::~CSpdOrderStatusWin() = default;

std::string CSpdOrderStatusWin::FieldText(int field) const {
    CWidgetWnd* c = GetControl(field);
    return c != nullptr ? c->GetWindowTextString() : std::string();
}

// Tests the label's own style bit, so a label can count as shown while the window around it is
// hidden.
bool CSpdOrderStatusWin::LabelShown(int label) const {
    CWidgetWnd* l = GetLabel(label);
    return l != nullptr && (l->GetStyle() & WS_VISIBLE) != 0;
}

// An empty text clears the line but leaves its visibility alone; only a real message makes the
// label visible.
void CSpdOrderStatusWin::ShowStatus(const std::string& text) {
    if (CWidgetWnd* l = GetLabel(kSosStatusLabel)) {
        l->SetWindowText(text);
        if (!text.empty()) l->ShowWindow(SW_SHOW);
    }
}

// ---- creation ----

int CSpdOrderStatusWin::OnCreate(CREATESTRUCT* cs) {
    // Returning -1 from here or from a failed label, edit or grid below makes the window's
    // creation fail, so later code can count on the grids being there.
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    const float x = SosX();
    RECT client{};
    GetClientRect(&client);
    const DWORD label = WS_CHILD | WS_VISIBLE | SS_NOPREFIX;
    const COLORREF bg = m_Colours.c[0], fg = m_Colours.c[1];
    if (!CreateLabel(kSosTitle, label, RECT{SosScaled(10, x), 2, client.right - SosScaled(10, x), 17}, this, 2, fg, bg,
                     kSosTitleLabel) ||
        !CreateLabel("Ord No", label, RECT{SosScaled(300, x), 38, SosScaled(345, x), 53}, this, 2, fg, bg, kSosNumberLabel) ||
        !CreateLabel("", label, RECT{0, client.bottom - kSosStatusHeight, client.right, client.bottom}, this, 2,
                     m_Colours.c[3], m_Colours.c[2], kSosStatusLabel) ||
        !CreateLabel("Price diff", label, RECT{SosScaled(520, x), 180, SosScaled(580, x), 195}, this, 2, fg, bg,
                     kSosDifferenceLabel))
        return -1;
    struct Edit {
        int slot;
        RECT rect;
        const char* text;
        DWORD style;
    };
    // The difference field is created disabled because it only displays the price of a spread; the
    // number field is the one the user types in.
    const Edit edits[] = {
        {kSosNumberField, RECT{SosScaled(350, x), 38, SosScaled(500, x), 53}, "Order no.", 0},
        {kSosDifferenceField, RECT{SosScaled(520, x), 197, SosScaled(620, x), 212}, "200.00", WS_DISABLED | ES_CENTER},
    };
    for (const Edit& e : edits)
        if (MakeEdit(e.slot, e.rect, e.text, e.style, GEM_DIGITS) == nullptr) return -1;
    LimitControlText(kSosNumberField, 16);
    if (!CreateGrids()) return -1;
    // Must follow CreateGrids: entry mode hides the grids, which are created with their sample
    // texts in them.
    SetMode(0);
    return 0;
}

bool CSpdOrderStatusWin::CreateGrids() {
    const float x = SosX();
    CreateGridFont(m_GridFont);
    for (const SosPlace& p : kSosGrids) {
        // A provisional width; PlaceGrids at the end of CreateGrids sets the real one once the
        // columns have their widths.
        const RECT place{SosScaled(2, x), p.top, SosScaled(2, x) + 10, p.bottom};
        const DWORD style = 0x50010000 | (p.id == kSosTradesGrid ? WS_VSCROLL : 0);
        CGridCtrl* g = MakeGrid(p.id, place, style, p.rows, p.columns, p.options);
        if (g == nullptr) return false;
        g->SetDefaultText("", 0, 3);
    }
    Grid(kSosLegsGrid)->SetColumnCount(9);
    auto columns = [&](UINT id, const SosColumn* table) {
        CGridCtrl* g = Grid(id);
        for (int c = 0; c < ColumnsOf(id); ++c) {
            g->SetColumnTitle(c, table[c].title);
            g->SetColumnWidth(c, table[c].scaled ? SosScaled(table[c].width, x) : static_cast<int>(table[c].width), 1);
        }
    };
    columns(kSosLegsGrid, kSosLegColumns);
    columns(kSosTradesGrid, kSosTradeColumns);
    columns(kSosQuantityGrid, kSosQuantityColumns);
    Grid(kSosLegsGrid)->SetColumnType(6, 4);
    Grid(kSosLegsGrid)->SetColumnType(7, 2);
    CGridCtrl* order = Grid(kSosOrderGrid);
    for (int c = 0; c < 10; ++c) {
        order->SetColumnTitle(c, kSosOrderColumns[c].title);
        order->SetColumnWidth(c, kSosOrderColumns[c].width, 1);
    }
    order->ShowHeader(0);
    for (UINT id : {kSosLegsGrid, kSosTradesGrid, kSosQuantityGrid}) {
        CGridCtrl* g = Grid(id);
        for (int r = 0; r < g->GetRowCount(); ++r)
            for (int c = 0; c < ColumnsOf(id); ++c) g->SetItemAlign(r, c, 6);  // centred
    }
    for (int c = 0; c < 10; ++c) order->SetItemAlign(0, c, kSosOrderColumns[c].align);
    FillSampleTexts();
    ApplyColours();
    // Has to come after the column widths are set, since the grids' sizes are sums of them. False
    // gives the taller layout with the price column.
    PlaceGrids(false);
    return true;
}

void CSpdOrderStatusWin::FillSampleTexts() {
    for (int c = 0; c < 9; ++c) Grid(kSosLegsGrid)->SetItemText(0, c, kSosLegColumns[c].sample);
    for (int c = 0; c < 10; ++c) Grid(kSosOrderGrid)->SetItemText(0, c, kSosOrderColumns[c].sample);
    const char* legs[3] = {"L2", "L1", "L1"};
    const char* sides[3] = {"S", "S", "B"};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 6; ++c) Grid(kSosTradesGrid)->SetItemText(r, c, kSosTradeColumns[c].sample);
        // The table has empty samples for the leg and side columns, so these two are filled row by
        // row after the general loop.
        Grid(kSosTradesGrid)->SetItemText(r, 1, legs[r]);
        Grid(kSosTradesGrid)->SetItemText(r, 5, sides[r]);
    }
    for (int c = 0; c < 6; ++c) Grid(kSosQuantityGrid)->SetItemText(0, c, kSosQuantityColumns[c].sample);
}

// Sizes each grid to the sum of its column widths plus 4 pixels. At a factor of 1 the first five
// quantity columns take 40 + 110 + 90 + 85 + 105 = 430, so a spread's grid is 434 wide and the
// difference label starts at 2 + 434 + 10 = 446. With the 50 pixel price column it would start at
// 496.
void CSpdOrderStatusWin::PlaceGrids(bool spread) {
    const float x = SosX();
    const int left = SosScaled(2, x);
    auto width = [&](UINT id, int columns) {
        int w = 0;
        for (int c = 0; c < columns; ++c) w += Grid(id)->GetColumnWidth(c);
        return w + 4;
    };
    Grid(kSosLegsGrid)->MoveWindow(left, 19, width(kSosLegsGrid, 9), spread ? 68 - 19 : 86 - 19);
    Grid(kSosOrderGrid)->MoveWindow(left, 88, width(kSosOrderGrid, 10), 103 - 88);
    // The trades grid is created with a vertical scroll bar, so its width is added to keep the
    // last column from being covered.
    Grid(kSosTradesGrid)->MoveWindow(left, 105, width(kSosTradesGrid, 6) + GetSystemMetrics(SM_CXVSCROLL), 173 - 105);
    // A spread's "Price" column lies outside the quantities grid.
    Grid(kSosQuantityGrid)->MoveWindow(left, 177, width(kSosQuantityGrid, spread ? 5 : 6), spread ? 226 - 177 : 247 - 177);
    const int right = left + width(kSosQuantityGrid, spread ? 5 : 6) + SosScaled(10, x);
    if (CWidgetWnd* l = GetLabel(kSosDifferenceLabel)) l->MoveWindow(right, 180, SosScaled(70, x), 15);
    if (CWidgetWnd* f = GetControl(kSosDifferenceField)) f->MoveWindow(right, 197, SosScaled(90, x), 15);
}

// ---- the two modes ----

void CSpdOrderStatusWin::SetMode(int mode) {
    const bool entry = mode == 0;
    // Counts on the grid ids running from 1 to 4, as Display does, which uses them without a null
    // check.
    for (UINT id = 1; id <= 4; ++id)
        if (CGridCtrl* g = Grid(id)) g->ShowWindow(entry ? SW_HIDE : SW_SHOW);
    for (int label : {kSosNumberLabel, kSosDifferenceLabel})
        if (CWidgetWnd* l = GetLabel(label)) l->ShowWindow(entry ? SW_SHOW : SW_HIDE);
    if (CWidgetWnd* f = GetControl(kSosNumberField)) f->ShowWindow(entry ? SW_SHOW : SW_HIDE);
    ShowStatus("");
    if (CWidgetWnd* title = GetLabel(kSosTitleLabel)) title->ShowWindow(SW_SHOW);
    m_nMode = static_cast<int16_t>(mode);
    // The trades grid takes the focus so that the paging keys reach this window through its key
    // notifications.
    if (!entry) Grid(kSosTradesGrid)->SetFocus();
}

void CSpdOrderStatusWin::ApplyFrameLayout(int mode) {
    const float x = SosX();
    CMDIChild* frame = GetFrame();
    if (frame != nullptr) {
        RECT r{};
        frame->GetWindowRect(&r);
        // The window rectangle is in screen coordinates, while a child frame is moved in those of
        // its parent. Without the conversion the frame would jump by the parent's offset each time
        // the mode changes.
        if (CWidgetWnd* parent = frame->GetParent()) parent->ScreenToClient(&r);
        const int screen = GetSystemMetrics(SM_CXSCREEN);
        // The frame keeps its left edge and reaches to the screen width, less a strip of 180
        // scaled pixels in display mode. On a screen 1920 wide with the frame at 100 and a factor
        // of 1, that is 1820 for entry and 1640 for display.
        const int width = mode == 0 ? screen - r.left : screen - SosScaled(180, x) - r.left;
        const int height = mode == 0 ? 100 + (frame->HasCaption() ? GetSystemMetrics(SM_CYCAPTION) + 2 : 0) : 300;
        // The frame's size limits would hold it at its saved 700 by 203: each mode sets its own.
        LAYOUT_BLOCK& layout = frame->Layout();
        layout.nMinTrackWidth = layout.nMaxTrackWidth = width;
        layout.nMinTrackHeight = layout.nMaxTrackHeight = height;
        frame->ApplySizeLimits();
        frame->MoveWindow(r.left, r.top, width, height);
        frame->Invalidate();
        frame->SetFocus();
    }
    RECT client{};
    // Read only after the frame was moved, because the title and the status line are placed by the
    // new client size. The lower bounds below keep a very small client area from giving negative
    // sizes or positions.
    GetClientRect(&client);
    if (CWidgetWnd* title = GetLabel(kSosTitleLabel)) {
        if (mode == 0) title->MoveWindow(SosScaled(100, x), 5, std::max<int>(client.right - SosScaled(110, x), 10), 15);
        else title->MoveWindow(SosScaled(10, x), 2, std::max<int>(client.right - SosScaled(20, x), 10), 15);
    }
    if (CWidgetWnd* status = GetLabel(kSosStatusLabel))
        status->MoveWindow(0, std::max<int>(client.bottom - kSosStatusHeight, 0), client.right, kSosStatusHeight);
    Invalidate();
}

// ---- messages ----

LRESULT CSpdOrderStatusWin::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_OPEN_WINDOW: return OnOpenWindow(lParam);
    case WM_MESSAGE_TEXT: return OnStatusRecord(wParam, lParam);
    case WM_COLOURS_CHANGED: ApplyColours(); return 1;
    case WM_COMMAND:
        // A zero lParam marks a menu or accelerator command, not a control's notification. Only
        // this window's own id range is taken; all else goes on to the base class.
        if (lParam == 0 && LOWORD(wParam) >= 24100 && LOWORD(wParam) <= 24106) {
            OnMenuCommand(LOWORD(wParam));
            return 0;
        }
        break;
    default: break;
    }
    return CMDIChildView::WindowProc(msg, wParam, lParam);
}

BOOL CSpdOrderStatusWin::OpenView(WPARAM, LPARAM lParam) { return static_cast<BOOL>(OnOpenWindow(lParam)); }

// Drops the loaded order and goes back to entry mode, hidden. The kept order number survives, so
// that a later opening can offer it again.
void CSpdOrderStatusWin::Reset() {
    m_nMode = 0;
    m_Trades.clear();
    m_pStatus.reset();
    SetMode(0);
    // The call names the base class on purpose: this class's HideView calls Reset, and a virtual
    // call here would recurse without end.
    CMDIChildView::HideView();
}

void CSpdOrderStatusWin::HideView() { Reset(); }

LRESULT CSpdOrderStatusWin::OnOpenWindow(LPARAM lParam) {
    // Comes first so that every opening starts from entry mode with no record. It also hides the
    // window, which is why the frame is shown again further down.
    Reset();
    const ORDER_ACTION_REQUEST request = OpenRequest(lParam);
    // The index names the last trade shown; -1 means none yet, so the first increment gives entry
    // 0.
    m_nTradeIndex = -1;
    // An INQUIRY user is told in a box: the window's own status line would stay hidden with it.
    if (SessionExists() && gApp.m_MarketSession[kSosCoMarket].m_nUserType == 3) {
        AfxMessageBox("Function Not Available", MB_OK);
        return 1;
    }
    if (CMDIChild* frame = GetFrame()) {
        frame->ShowChild(SW_SHOW);
        frame->SetWindowText(kSosTitle);
    }
    SetMode(0);
    // A full order number replaces the kept one; 0 reopens it.
    m_dOrderNumber = ostatus::KeptOrderNumber(m_dOrderNumber, request.dOrderNumber);
    if (CWidgetWnd* f = GetControl(kSosNumberField)) f->SetWindowText(ostatus::OrderNumberText(m_dOrderNumber));
    // SetMode(0) shows the difference label together with the number label, so it has to be hidden
    // after that call. The field may still be visible from a spread displayed earlier.
    for (int label : {kSosDifferenceLabel})
        if (CWidgetWnd* l = GetLabel(label)) l->ShowWindow(SW_HIDE);
    if (CWidgetWnd* f = GetControl(kSosDifferenceField)) f->ShowWindow(SW_HIDE);
    ApplyFrameLayout(0);
    // Last, because ApplyFrameLayout gives the focus to the frame; the user can then type the
    // number at once.
    if (CWidgetWnd* f = GetControl(kSosNumberField)) f->SetFocus();
    return 1;
}

// ---- the query ----

void CSpdOrderStatusWin::OnDefaultAction() {
    if (m_nMode != 0) return;
    const std::string text = FieldText(kSosNumberField);
    // A length test only: "123456" with its six characters is refused, "1234567" goes on to the
    // query.
    if (text.size() <= 6) {
        ShowStatus(::LoadString(kOrderStatusNumberRequired));
        return;
    }
    m_dOrderNumber = std::atof(text.c_str());
    // A new object for each query. It is a member because the posted record is displayed later,
    // when Display needs it to read the legs, prices and trades.
    m_pStatus = std::make_unique<CMultiLegOrderStatus>();
    UINT error = 0;
    if (m_pStatus->CanRequestStatus(kSosCoMarket, &error) == 0) {
        ShowStatus(::LoadString(error));
        return;
    }
    SPREAD_STATUS_RECORD record{};
    record.nUserType = SessionExists() ? gApp.m_MarketSession[kSosCoMarket].m_nUserType : 0;
    record.nMarketIndex = kSosCoMarket;
    const int found = m_pStatus->ReadSpreadOrderRow(m_dOrderNumber, kSosCoMarket, &record);
    const SPD_LEG first = GetSpreadLeg(record.row, 0);
    // The precision is not part of the posted record. It is kept in the member, from the first
    // leg's symbol, for the strikes and trade prices that Display and ShowTrade format.
    m_nPrecision = COrderStatus::SymbolPrecision(first.cSymbol, sizeof first.cSymbol);
    if (found == 0) {
        ShowStatus(::LoadString(kOrderStatusNotAvailable));
        return;
    }
    // The display comes through the window's own queue.
    if (!gApp.m_Utility.PostToWindow(this, WM_MESSAGE_TEXT, 0, &record, static_cast<WORD>(sizeof record))) {
        ShowStatus(::LoadString(kOrderStatusNotAvailable));
        return;
    }
    // Set only after the post has succeeded. The handler runs once control is back in the message
    // loop, and it discards a record that finds another mode than 1.
    m_nMode = 1;
}

// ---- the display ----

LRESULT CSpdOrderStatusWin::OnStatusRecord(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    const bool locked = lParam != 0 && SessionExists() && gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr;
    // A record posted before a reset has no status object to read its legs and trades with: it
    // is released unread.
    if (!locked || HIWORD(wParam) < sizeof(SPREAD_STATUS_RECORD) || m_pStatus == nullptr || m_nMode != 1) {
        if (lParam != 0 && SessionExists()) gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    SPREAD_STATUS_RECORD record{};
    // Copied before the release, since the locked data must not be used after it. Display then
    // works on the local copy.
    std::memcpy(&record, data, sizeof record);
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    Display(record);
    return 1;
}

void CSpdOrderStatusWin::Display(SPREAD_STATUS_RECORD& record) {
    // The layout goes first because it puts the focus on the frame; SetMode then passes it to the
    // trades grid.
    ApplyFrameLayout(1);
    SetMode(1);
    for (UINT id = 1; id <= 4; ++id) {
        CGridCtrl* g = Grid(id);
        for (int r = 0; r < g->GetRowCount(); ++r)
            for (int c = 0; c < ColumnsOf(id); ++c) g->SetItemText(r, c, "");
        g->Invalidate();
    }
    ldb_spd_order_info& row = record.row;
    CMultiLegOrderStatus& s = *m_pStatus;
    // The third leg counts as present when its instrument name is not empty; otherwise the order
    // is shown with two legs.
    const int legs = GetSpreadLeg(row, 2).cInstrumentName[0] != '\0' ? 3 : 2;
    CGridCtrl* legGrid = Grid(kSosLegsGrid);
    legGrid->SetRowCount(legs);
    for (int leg = 0; leg < legs; ++leg) {
        // Alignment is set cell by cell, so it is repeated here, where the row count may just have
        // grown from two to three.
        for (int c = 0; c < 9; ++c) legGrid->SetItemAlign(leg, c, 6);
        LEG_DETAIL d{};
        s.GetLegDetails(leg, row, &d);
        char text[64] = {};
        legGrid->SetItemText(leg, 0, kSosLegNames[leg]);
        legGrid->SetItemText(leg, 1, d.iBuySell == 1 ? "B" : "S");
        legGrid->SetItemText(leg, 2, d.cFlags[0] == 'O' ? "O" : "C");
        legGrid->SetItemText(leg, 3, d.cFlags[1] == 'U' ? "U" : "V");
        legGrid->SetItemText(leg, 4, SosText(d.cInstrumentName, sizeof d.cInstrumentName));
        legGrid->SetItemText(leg, 5, SosText(d.cSymbol, sizeof d.cSymbol));
        // An expiry of -1 means none: the text buffer is still empty then, and the cell stays
        // blank.
        if (d.lExpiryDate != -1) CUtility::SecondsToDateText(d.lExpiryDate, text);
        legGrid->SetItemText(leg, 6, text);
        std::string strike;
        if (d.lStrikePrice != -1) {
            std::string format;
            BuildFloatFormat(format, 0, m_nPrecision, TRUE);
            // Strikes are held in hundredths, so 12550 is shown as 125.50 with a precision of 2. A
            // strike of -1 leaves the cell blank.
            std::snprintf(text, sizeof text, format.c_str(), d.lStrikePrice / 100.0);
            strike = text;
        }
        legGrid->SetItemText(leg, 7, strike);
        const std::string option = SosText(d.cOptionType, sizeof d.cOptionType);
        // "XX" stands for no option type and is shown as an empty cell.
        legGrid->SetItemText(leg, 8, option == "XX" ? "" : option);
    }
    // An order of type 1 has one price for the whole order, shown in the difference field. The
    // other types show a price for each leg in the last column of the quantities grid.
    const bool spread = row.iOrderType == 1;
    PlaceGrids(spread);
    if (CWidgetWnd* l = GetLabel(kSosDifferenceLabel)) l->ShowWindow(spread ? SW_SHOW : SW_HIDE);
    if (CWidgetWnd* f = GetControl(kSosDifferenceField)) f->ShowWindow(spread ? SW_SHOW : SW_HIDE);
    char price[64] = {};
    if (spread) {
        s.GetLegPriceText(1, -1, row, price);
        if (CWidgetWnd* f = GetControl(kSosDifferenceField)) f->SetWindowText(price);
    }

    CGridCtrl* order = Grid(kSosOrderGrid);
    char number[40] = {};
    std::snprintf(number, sizeof number, "%.0f", row.dOrderNumber);
    const char* status = row.iOrderTradeStatus == 2 ? "MOD" : row.iOrderTradeStatus == 6 ? "REJ" : row.iOrderTradeStatus == 5 ? "CXL" : " ";
    const bool client = row.iProClient == 1;
    const std::string broker = SosText(row.cBrokerId, sizeof row.cBrokerId);
    int16_t bookCode = 0;
    // Copies two bytes at a fixed offset of the row, so this depends on the layout of
    // ldb_spd_order_info: a field added or resized before offset 356 would silently change what is
    // read. The memcpy avoids any demand on alignment.
    std::memcpy(&bookCode, reinterpret_cast<const uint8_t*>(&row) + 356, sizeof bookCode);
    const std::string cells[10] = {
        number,
        row.cTermsCharB == '0' ? "DAY" : row.cTermsCharB == '1' ? "IOC" : "",
        status,
        row.cTermsCharA == '1' ? "AON" : "",
        "N",
        client ? "CLI" : "PRO",
        client ? SosText(row.cAccountNumber, sizeof row.cAccountNumber) : broker,
        client ? SosText(row.cParticipant, sizeof row.cParticipant) : broker,
        SessionExists() ? gApp.m_Clock.GetClockText() : std::string(),
        CUtility::GetBocColText(bookCode, " "),
    };
    for (int c = 0; c < 10; ++c) order->SetItemText(0, c, cells[c]);

    m_Trades.clear();
    s.LoadLegTrades(m_Trades, row);
    m_nTradeIndex = -1;
    const int first = std::min<int>(kSosPageSize, static_cast<int>(m_Trades.size()));
    // The index advances even for an entry that ShowTrade skips, leaving that row blank. It
    // therefore counts list entries, not trades on the screen.
    for (int r = 0; r < first; ++r) ShowTrade(r, ++m_nTradeIndex);

    CGridCtrl* quantities = Grid(kSosQuantityGrid);
    quantities->SetRowCount(legs);
    for (int leg = 0; leg < legs; ++leg) {
        for (int c = 0; c < 6; ++c) quantities->SetItemAlign(leg, c, 6);
        // The first entries of the trade list double as the legs' totals, entry 0 for L1 and so
        // on. A leg without an entry gets a blank one, not an access past the end.
        const LEG_TRD e = static_cast<size_t>(leg) < m_Trades.size() ? m_Trades[static_cast<size_t>(leg)] : LEG_TRD{};
        quantities->SetItemText(leg, 0, kSosLegNames[leg]);
        quantities->SetItemText(leg, 1, std::to_string(e.lLegTraded));
        quantities->SetItemText(leg, 2, std::to_string(e.lLegOutstanding));
        quantities->SetItemText(leg, 3, std::to_string(e.lLegTotal));
        // The balance is what remains of the total: 100 in all, 30 traded and 20 in the column
        // before it leave 50.
        quantities->SetItemText(leg, 4, std::to_string(e.lLegTotal - e.lLegTraded - e.lLegOutstanding));
        if (!spread) {
            std::memset(price, 0, sizeof price);
            s.GetLegPriceText(row.iOrderType, leg, row, price);
            quantities->SetItemText(leg, 5, price);
        }
    }
    for (UINT id = 1; id <= 4; ++id) Grid(id)->Invalidate();
}

void CSpdOrderStatusWin::ClearTradeGrid() {
    for (int r = 0; r < kSosPageSize; ++r)
        for (int c = 0; c < 6; ++c) Grid(kSosTradesGrid)->SetItemText(r, c, "");
}

// Writes one list entry into a grid row. It does not clear the row when it returns early, so
// callers must have blanked the grid first.
void CSpdOrderStatusWin::ShowTrade(int row, int index) {
    if (index < 0 || index >= static_cast<int>(m_Trades.size())) return;
    const LEG_TRD& t = m_Trades[static_cast<size_t>(index)];
    CGridCtrl* g = Grid(kSosTradesGrid);
    // An entry that only carries a leg's quantities is no trade.
    if (t.lFillNumber <= 0) return;
    char price[64] = {};
    CUtility::FormatPriceField(t.lFillPrice, price, m_nPrecision, 1);
    char time[16] = {};
    CUtility::FormatDateTime(t.lActivityTime, nullptr, time);
    g->SetItemText(row, 0, std::to_string(t.lFillNumber));
    g->SetItemText(row, 1, SosText(t.cLegName, sizeof t.cLegName));
    g->SetItemText(row, 2, std::to_string(t.lFillQty));
    g->SetItemText(row, 3, price);
    g->SetItemText(row, 4, time);
    g->SetItemText(row, 5, SosText(t.cActivity, sizeof t.cActivity));
}

// ---- paging ----

void CSpdOrderStatusWin::OnPageKey(UINT key) {
    if (m_nMode != 1) return;
    const int n = static_cast<int>(m_Trades.size());
    const int i = m_nTradeIndex;
    switch (key) {
    case VK_NEXT: {
        if (i + 1 >= n) {
            ShowStatus("End of list.");
            return;
        }
        ClearTradeGrid();
        // The last page may be short: with 8 entries and the index at 5, only 8 - 5 - 1 = 2 rows
        // are filled.
        const int count = std::min(kSosPageSize, n - i - 1);
        for (int r = 0; r < count; ++r) ShowTrade(r, ++m_nTradeIndex);
        break;
    }
    case VK_PRIOR: {
        if (i + 1 <= kSosPageSize) {
            ShowStatus("First page is being viewed.");
            return;
        }
        // The number of entries on the current page, needed to step back over a short one. With
        // the index at 7, 8 % 3 gives 2, and first becomes 7 - 2 - 3 + 1 = 3, so entries 3 to 5
        // are shown. A remainder of 0 means a full page.
        int current = (i + 1) % kSosPageSize;
        if (current == 0) current = kSosPageSize;
        const int first = i - current - kSosPageSize + 1;
        ClearTradeGrid();
        for (int r = 0; r < kSosPageSize; ++r) ShowTrade(r, first + r);
        m_nTradeIndex = static_cast<int16_t>(first + kSosPageSize - 1);
        break;
    }
    case VK_HOME: {
        // An index below the page size means the first page is already on the screen.
        if (i < kSosPageSize) return;
        ClearTradeGrid();
        m_nTradeIndex = -1;
        for (int r = 0; r < std::min(kSosPageSize, n); ++r) ShowTrade(r, ++m_nTradeIndex);
        break;
    }
    case VK_END: {
        if (i + 1 >= n) return;
        ClearTradeGrid();
        // Shows the last three entries wherever the page borders fall: with 8 entries these are 5
        // to 7. A list shorter than a page starts at 0.
        const int first = std::max(0, n - kSosPageSize);
        for (int r = 0; first + r < n; ++r) ShowTrade(r, first + r);
        m_nTradeIndex = static_cast<int16_t>(n - 1);
        break;
    }
    default: return;
    }
    Grid(kSosTradesGrid)->Invalidate();
}

// ---- keys, focus, notifications ----

void CSpdOrderStatusWin::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    // Cleared before the key is handled, so that a message OnPageKey sets for this very key stays
    // visible.
    ShowStatus("");
    // VK_PRIOR, VK_NEXT, VK_END and VK_HOME have consecutive codes, so this range covers just the
    // four paging keys.
    if (nChar >= VK_PRIOR && nChar <= VK_HOME) {
        OnPageKey(nChar);
        return;
    }
    CMDIChildView::OnKeyDown(nChar, repeat, flags);
}

// The window hands the focus on to the control that the current mode works with, so that keys
// arrive there after the window is activated.
void CSpdOrderStatusWin::OnSetFocus(CWidgetWnd* oldWnd) {
    CMDIChildView::OnSetFocus(oldWnd);
    if (m_nMode == 1) Grid(kSosTradesGrid)->SetFocus();
    else if (CWidgetWnd* f = GetControl(kSosNumberField)) f->SetFocus();
}

BOOL CSpdOrderStatusWin::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr) return CMDIChildView::OnNotify(wParam, lParam, result);
    ShowStatus("");
    const UINT id = static_cast<UINT>(wParam);
    CGridCtrl* grid = Grid(id);
    // The id alone is not enough: the sender's handle must also be that grid's, otherwise the
    // structure might not be a GRIDNOTIFY and must not be read as one.
    if (grid != nullptr && hdr->hwndFrom == grid->GetSafeHwnd())
        return OnGridNotify(id, reinterpret_cast<const GRIDNOTIFY*>(lParam), result);
    return CMDIChildView::OnNotify(wParam, lParam, result);
}

BOOL CSpdOrderStatusWin::OnGridNotify(UINT id, const GRIDNOTIFY* note, LRESULT* result) {
    if (result) *result = 1;
    const UINT code = note->hdr.code;
    if (code == GN_TOOLTIP) {
        const bool shown = id == kSosOrderGrid && note->column >= 0 && note->column < 10 &&
                           !Grid(id)->GetItemText(0, note->column).empty();
        // For a tooltip the extra field carries the address of the string to fill. A cell without
        // text gets no tip, and the result of 0 reports that.
        if (shown && note->extra != 0) *reinterpret_cast<std::string*>(note->extra) = kSosOrderColumns[note->column].tip;
        if (result) *result = shown ? 1 : 0;
        return TRUE;
    }
    if (code == GN_RBUTTONDOWN) {
        ShowMenu();
        return TRUE;
    }
    if (code == GN_KEYDOWN) {
        // For a key notification the same extra field holds the key code. Keys handled here set
        // the result to 0, others leave it at 1.
        const UINT key = static_cast<UINT>(note->extra);
        if (key == VK_ESCAPE) {
            HideView();
            if (result) *result = 0;
        } else if (key >= VK_PRIOR && key <= VK_HOME) {
            OnPageKey(key);
            if (result) *result = 0;
        }
    }
    return TRUE;
}

// ---- the frame ----

void CSpdOrderStatusWin::SetFrameState() {
    // Only the first measure follows the vertical screen factor, so 1.25 turns 180 into 225; the
    // 205 stays fixed.
    const float v = SessionExists() ? gApp.m_fYFactor : 1.0f;
    ostatus::SetFrameState(GetFrame(), static_cast<int>(180.0f * v), 205, "");
}

int CSpdOrderStatusWin::GetNumericId() {
    // The id depends on how many windows of this type are counted at the moment of the call: with
    // two it is 41002, without a session 41000.
    return 41000 + (SessionExists() ? gApp.GetWindowCount(WT_SPREAD_ORDER_STATUS) : 0);
}
