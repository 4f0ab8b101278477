// The market-by-price window: context menu and commands, grid notifications, keys and mouse, the
// order windows it opens, Escape, frame defaults, view state, settings and the three reports.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gridctrl.h"
#include "controls/razevurotip.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "inquiry/depthviewstate.h"
#include "depth/mbp.h"
#include "orderentry/otinitiator.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"
#include "winbase/sysconfig.h"

namespace {

// Both Escape paths, the ladder keys in OnGridNotify and HideView, pass this number to
// PassEscapeToOrderWindow, so the key reaches an order window in the same way from either.
constexpr UINT kMbpOrderHideKey = WM_USER + 264;

// A field may fill its array with no terminating zero, so the read is bounded by the array size;
// building the string from the pointer alone could run past the end.
std::string MbpCmdText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

template <size_t N>
void MbpCmdPut(char (&to)[N], const std::string& text) {
    // Clearing the whole array first leaves no byte of a longer earlier text behind the new one.
    std::memset(to, 0, N);
    // At most N - 1 bytes are copied, so the last byte stays zero: a 12 character text put into a
    // 10 byte field keeps its first 9 characters and is still terminated.
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

// Text made only of spaces comes back empty, which is how OpenOrderWindow and PrintLines tell a
// blank cell from a filled one.
std::string MbpTrimLeft(const std::string& text) {
    const size_t at = text.find_first_not_of(' ');
    return at == std::string::npos ? std::string() : text.substr(at);
}

// Gives 0 without a session, without a database or when the lookup fails. The order code tests for
// codes above 200, so a failed lookup is treated like the codes up to 200: the series is sent, and
// the quantity is that of one row.
int MbpInstrumentCode(const INQUIRY_CONTRACT& c) {
    ldb_instrument_info inst{};
    const std::string name = MbpCmdText(c.cInstrumentName, sizeof c.cInstrumentName);
    if (SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->GetInstrumentInfo(name.c_str(), &inst) == 0)
        return inst.iInstrumentNumber;
    return 0;
}


}  // namespace

// ---- menu and commands ----

void CMBP::ShowContextMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    const bool header = Grid(kMbpBuyGrid)->IsHeaderVisible() || Grid(kMbpSellGrid)->IsHeaderVisible();
    AppendLadderMenuHead(menu, *this, true, m_bHighlight, m_bGridLines, header, kMbpCmdHeader);
    // The order is buy columns 0 to 2, then sell columns 0 to 2. The sell ladder mirrors the buy
    // one, with its price first, so a change in column order has to be made here as well.
    const char* names[6] = {"&No of Buy Order", "&Buy Order Qty", "&Buy Order Price",
                            "&Sell Order Price", "&Sell Order Qty", "&No of Sell Orders"};
    TrackLadderColumnsMenu(menu, this, *Grid(kMbpBuyGrid), *Grid(kMbpSellGrid), names, 3, kMbpCmdBuyColumn0);
}

// The first index is 0 for the buy ladder and 1 for the sell ladder. The column is not checked, so
// callers must pass a column the ladder has.
int CMBP::DefaultWidth(bool buy, int column) const { return m_DefaultWidths[buy ? 0 : 1][column]; }

// A width of 0 is what marks a column as hidden. The width it had before hiding is not kept: a
// column widened by the dealer comes back at its default width.
void CMBP::ToggleColumn(CGridCtrl* ladder, int column) {
    const bool buy = ladder == Grid(kMbpBuyGrid);
    ladder->SetColumnWidth(column, ladder->GetColumnWidth(column) != 0 ? 0 : DefaultWidth(buy, column), 1);
}

void CMBP::ToggleHeaders() {
    CGridCtrl* buy = Grid(kMbpBuyGrid);
    CGridCtrl* sell = Grid(kMbpSellGrid);
    int top = 70;
    // The headers go away only when both are showing. If just one is visible, both are switched
    // on, so the two ladders end up alike.
    if (buy->IsHeaderVisible() && sell->IsHeaderVisible()) {
        buy->ShowHeader(0);
        sell->ShowHeader(0);
        // The ladders' bottom edge stays at 167, so only the top moves: 97 units high from 70 with
        // headers, 82 high from 85 without.
        top = 85;
    } else {
        buy->ShowHeader(1);
        sell->ShowHeader(1);
    }
    RECT c{};
    GetClientRect(&c);
    const int x = static_cast<int>(10 * gApp.m_fXFactor);
    // MoveWindow takes a width, not a right edge, hence the subtraction. With a client width of
    // 800 and x = 10 the buy ladder runs from 10 to 390 and the sell ladder from 410 to 790, both
    // 380 wide.
    buy->MoveWindow(c.left + x, top, c.right / 2 - x - (c.left + x), 167 - top);
    sell->MoveWindow(c.right / 2 + x, top, c.right - x - (c.right / 2 + x), 167 - top);
    buy->Invalidate();
    sell->Invalidate();
}

// Rewrites the colour entries that cells refer to by index. Entry 0 is the unmarked cell, 1 and 2
// are the marks for a lower and a higher value, and 3 is used for a changed status.
void CMBP::ApplyHighlight(int on) {
    const COLORREF bg = m_Colours.c[0], fg = m_Colours.c[1];
    m_bHighlight = on;
    if (on == 0) {
        // With highlighting off these two grids show marks 1 to 3 in fixed black on white,
        // whatever the chosen colours are; only entry 0 follows the colour settings.
        for (UINT id : {kMbpPricesGrid, kMbpStatsGrid}) {
            Grid(id)->SetMarkColors(fg, bg, 0);
            for (int e = 1; e <= 3; ++e) Grid(id)->SetMarkColors(0x000000, 0xFFFFFF, e);
        }
        // In the ladders each entry gets the base colours, so cells may go on being marked by
        // updates without any difference showing.
        for (UINT id : {kMbpBuyGrid, kMbpSellGrid})
            for (int e = 0; e <= 3; ++e) Grid(id)->SetMarkColors(fg, bg, e);
        for (UINT id : {kMbpBuyTotalsGrid, kMbpSellTotalsGrid})
            for (int e = 0; e <= 2; ++e) Grid(id)->SetMarkColors(fg, bg, e);
    } else {
        for (UINT id : {kMbpPricesGrid, kMbpStatsGrid, kMbpBuyGrid, kMbpSellGrid, kMbpBuyTotalsGrid, kMbpSellTotalsGrid}) {
            Grid(id)->SetMarkColors(fg, bg, 0);
            // Mark 1 pairs colour 5 with colour 3 and mark 2 pairs colour 4 with colour 2, the
            // text colour first. Swapping the pairs would show rises as falls.
            Grid(id)->SetMarkColors(m_Colours.c[5], m_Colours.c[3], 1);
            Grid(id)->SetMarkColors(m_Colours.c[4], m_Colours.c[2], 2);
            Grid(id)->SetMarkColors(fg, bg, 3);
        }
    }
    Invalidate();
}

void CMBP::OnMenuCommand(UINT id) {
    switch (id) {
    case kLadderCmdConfig: ShowSystemConfigurationFor(GetWindowType(), this); break;
    case kLadderCmdGridLines:
        m_bGridLines = m_bGridLines == 1 ? 0 : 1;
        SetLadderGridLines(*Grid(kMbpBuyGrid), *Grid(kMbpSellGrid), m_bGridLines);
        break;
    case kLadderCmdExport:
        for (UINT g : {kMbpContractGrid, kMbpStatsGrid, kMbpBuyGrid, kMbpBuyTotalsGrid, kMbpSellGrid, kMbpSellTotalsGrid})
            Grid(g)->SelectBlock(-1, -1, -1, -1);
        ExportToFile();
        break;
    case kLadderCmdCopy: CopyToClipboard(); break;
    case kLadderCmdCaption: ToggleFrameCaption(0); break;
    case kLadderCmdPreview:
    case kLadderCmdPrint:
        // The print view is one shared object. A request made during a print is dropped before
        // FillPrintView can hand over new lines; otherwise the lines go in first and the command
        // follows, since it works on what was filled.
        if (CPrintView::Get().IsPrinting()) break;
        FillPrintView();
        CPrintView::Get().OnCommand(id == kLadderCmdPreview ? ID_FILE_PRINT_PREVIEW : ID_FILE_PRINT, this);
        break;
    case kLadderCmdHighlight: ApplyHighlight(m_bHighlight == 1 ? 0 : 1); break;
    case kMbpCmdHeader: ToggleHeaders(); break;
    default:
        // The column commands are three consecutive ids per ladder, so the distance from the first
        // id is the column: the first buy id plus 2 toggles buy column 2. Other ids fall through
        // without effect.
        if (id >= kMbpCmdBuyColumn0 && id <= kMbpCmdBuyColumn0 + 2)
            ToggleColumn(Grid(kMbpBuyGrid), static_cast<int>(id - kMbpCmdBuyColumn0));
        else if (id >= kMbpCmdSellColumn0 && id <= kMbpCmdSellColumn0 + 2)
            ToggleColumn(Grid(kMbpSellGrid), static_cast<int>(id - kMbpCmdSellColumn0));
        break;
    }
}

// ---- notifications, keys and mouse ----

void CMBP::SelectRow(CGridCtrl* grid, int row) { grid->SelectRow(row, 1, -1, -1); }
// Row -1 leaves the grid without a selected row. GetSelectedRow is then negative, which
// OpenOrderWindow and OnKeyDown take as nothing to act on.
void CMBP::ClearSelection(CGridCtrl* grid) { grid->SelectRow(-1, 0, -1, -1); }

BOOL CMBP::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const UINT id = static_cast<UINT>(wParam);
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // The sender's window is compared as well as its id, because OnGridNotify reads the data as a
    // GRIDNOTIFY, which is larger than a plain NMHDR. A different control with an id from 1 to 8
    // must not get there.
    if (hdr != nullptr && id >= 1 && id <= 8 && Grid(id) != nullptr && hdr->hwndFrom == Grid(id)->GetSafeHwnd())
        return OnGridNotify(id, reinterpret_cast<const void*>(lParam), result);
    LadderControlNotify(*this, hdr, *Grid(kMbpBuyGrid), *Grid(kMbpSellGrid));
    if (result) *result = 1;
    return TRUE;
}

BOOL CMBP::OnGridNotify(UINT id, const void* data, LRESULT* result) {
    const auto* note = static_cast<const GRIDNOTIFY*>(data);
    CGridCtrl* buy = Grid(kMbpBuyGrid);
    CGridCtrl* sell = Grid(kMbpSellGrid);
    CMDIChild* frame = GetFrame();
    auto focusOnShow = [&](uint8_t v) {
        if (frame) frame->SetFocusOnShow(v);
    };
    LADDER_MOUSE ladders;
    ladders.buy = buy;
    ladders.sell = sell;
    ladders.view = this;
    // The mouse handling is shared code, so the window passes its own actions as callbacks; a
    // click that opens an order hands its click value on to OpenOrderWindow as the extra argument.
    ladders.showMenu = [this] { ShowContextMenu(); };
    ladders.toggleColumn = [this](CGridCtrl* g, int column) { ToggleColumn(g, column); };
    ladders.openOrder = [this](int side, int32_t click) { OpenOrderWindow(side, click); };
    // The mouse gets the first chance at the notification. What it does not take goes on, and from
    // there only key presses matter.
    if (HandleLadderMouse(ladders, id, *note, result)) return TRUE;
    const UINT code = note->hdr.code;
    if (code != GN_KEYDOWN) return TRUE;
    const UINT key = static_cast<UINT>(note->extra);
    if (id == kMbpBuyGrid || id == kMbpSellGrid) {
        CGridCtrl* self = Grid(id);
        CGridCtrl* other = id == kMbpBuyGrid ? sell : buy;
        if (key == VK_TAB) {
            // The old ladder is cleared before the other one is selected, so just one ladder has a
            // selected row. OnKeyDown looks at the buy ladder first and would act on the wrong
            // side if both had one.
            ClearSelection(self);
            SelectRow(other, 0);
            other->SetFocus();
        } else if (key == VK_RETURN) {
            // Side 2 stands for the buy ladder and 1 for the sell ladder throughout the order
            // code. The -1 tells that the order was opened by a key and carries no click value.
            OpenOrderWindow(id == kMbpBuyGrid ? 2 : 1, -1);
        } else if (key == VK_ESCAPE) {
            // Escape belongs to an open order window first. Only when none takes it does the
            // ladder lose its selection and the focus go back to the view.
            if (PassEscapeToOrderWindow(*this, kMbpOrderHideKey)) {
                *result = 0;
            } else {
                ClearSelection(self);
                SetFocus();
            }
        } else if (key >= VK_LEFT && key <= VK_DOWN) {
            *result = NavigateLadders(id, key);
        }
        return TRUE;
    }
    // In the grids other than the ladders Escape closes the view instead of clearing a selection,
    // while a different key only changes how the frame takes focus when shown.
    if (key == VK_ESCAPE)
        HideView();
    else
        focusOnShow(2);
    return TRUE;
}

int CMBP::FilledRows(CGridCtrl* ladder) const { return FilledLadderRows(*ladder); }

int CMBP::NavigateLadders(UINT id, UINT key) {
    return NavigateLadderKeys(*Grid(kMbpBuyGrid), *Grid(kMbpSellGrid), id == kMbpBuyGrid, key);
}

void CMBP::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    CMDIChildView::OnKeyDown(nChar, repeat, flags);
    // Without an order window the focus goes to the default window and the key does nothing more
    // here, so the ladder keys below work only while an order window exists.
    if (CUtility::GetTopWindowOfKind(WT_ORDER_WINDOW) == nullptr) {
        gApp.m_Utility.FocusDefaultWindow();
        return;
    }
    CGridCtrl* buy = Grid(kMbpBuyGrid);
    CGridCtrl* sell = Grid(kMbpSellGrid);
    // The buy ladder wins if both have a selection; with none selected the key is ignored.
    CGridCtrl* ladder = buy->GetSelectedRow() >= 0 ? buy : sell->GetSelectedRow() >= 0 ? sell : nullptr;
    if (ladder == nullptr) return;
    const int row = ladder->GetSelectedRow();
    if (nChar == VK_RETURN) {
        OpenOrderWindow(ladder == buy ? 2 : 1, -1);
    } else if (nChar == VK_UP) {
        ladder->SetFocus();
        if (row != 0) SelectRow(ladder, row - 1);
    } else if (nChar == VK_DOWN) {
        ladder->SetFocus();
        // The selection stops at the last filled row. With 3 filled rows, row 2 stays selected
        // because 2 + 1 is not below 3.
        if (row + 1 < FilledRows(ladder)) SelectRow(ladder, row + 1);
    }
}

void CMBP::OnLButtonDown(UINT flags, CPoint point) {
    CMDIChildView::OnLButtonDown(flags, point);
    // A click on the view itself drops both selections, so a later Enter finds no row and opens no
    // order window.
    ClearSelection(Grid(kMbpBuyGrid));
    ClearSelection(Grid(kMbpSellGrid));
    if (SessionExists() && gApp.m_pTip) gApp.m_pTip->UpdateTipText("", Grid(kMbpContractGrid), 2);
}

void CMBP::OnRButtonDown(UINT flags, CPoint point) {
    ShowContextMenu();
    CMDIChildView::OnRButtonDown(flags, point);
    LadderAfterRightClick(*this, *Grid(kMbpBuyGrid), *Grid(kMbpSellGrid));
}

// ---- Escape ----

void CMBP::HideView() {
    // An order window takes Escape first. If it does, the view stays open with its filters intact
    // and only the focus moves to the frame.
    if (PassEscapeToOrderWindow(*this, kMbpOrderHideKey)) {
        if (GetFrame()) GetFrame()->SetFocus();
        return;
    }
    if (GetFrame() != nullptr && GetFrame()->Layout().cVisibility == 3) return;
    // With both filters at -1 no ordinary book matches the tests in IsOwnPicture and OnHostData,
    // so later updates do not fill the hidden window.
    m_lTokenFilter = -1;
    m_nBookTypeFilter = -1;
    ResetRecord();
    for (UINT id = 1; id <= 8; ++id) Grid(id)->SetDefaultText(" ", 0, 3);
    CMDIChildView::HideView();
    // Publishing comes after the base class has hidden the view, because Publish reads the frame's
    // visibility; done earlier it would still announce the window as visible.
    Publish();
}

// ---- orders ----

BOOL CMBP::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    if (request == nullptr) return 0;
    const int code = MbpInstrumentCode(m_Contract);
    const OrderColumns cols = GetOrderColumns();
    request->nRequester = cols.nKeysRequester;
    request->nMarket = code > 200 ? 1 : 0;
    MbpCmdPut(request->cBook, MbpCmdText(m_Contract.cMarketLetter, sizeof m_Contract.cMarketLetter));
    MbpCmdPut(request->cInstrument, MbpCmdText(m_Contract.cInstrumentName, sizeof m_Contract.cInstrumentName));
    MbpCmdPut(request->cSymbol, MbpCmdText(m_Contract.cSymbol, sizeof m_Contract.cSymbol));
    // Codes up to 200 are identified by their series, those above by expiry, strike and option
    // type. The fields of the other kind are left as the caller passed them.
    if (code <= 200) {
        MbpCmdPut(request->cSeries, MbpCmdText(m_Contract.cSeries, sizeof m_Contract.cSeries));
    } else {
        MbpCmdPut(request->cExpiryDate, MbpCmdText(m_Contract.cExpiryDate, sizeof m_Contract.cExpiryDate));
        MbpCmdPut(request->cStrikePrice, MbpCmdText(m_Contract.cStrikePrice, sizeof m_Contract.cStrikePrice));
        MbpCmdPut(request->cOptionType, MbpCmdText(m_Contract.cOptionType, sizeof m_Contract.cOptionType));
    }
    std::string price, quantity;
    long q = 0;
    // The caller must have set the side. Price and quantity come from row 0, the top of the
    // ladder, and not from the selected row as in OpenOrderWindow.
    if (request->nSide == 2) {
        price = MbpTrimLeft(Grid(kMbpBuyGrid)->GetItemText(0, cols.nBuyPrice));
        Grid(kMbpBuyGrid)->GetItemLong(0, cols.nBuyQuantity, &q);
        quantity = std::to_string(q);
    } else if (request->nSide == 1) {
        price = MbpTrimLeft(Grid(kMbpSellGrid)->GetItemText(0, cols.nSellPrice));
        Grid(kMbpSellGrid)->GetItemLong(0, cols.nSellQuantity, &q);
        quantity = std::to_string(q);
    }
    if (price.empty() && quantity.empty()) return 0;
    MbpCmdPut(request->cPrice, price);
    MbpCmdPut(request->cQuantity, quantity);
    return 1;
}

void CMBP::OpenOrderWindow(int side, int32_t extra) {
    CGridCtrl* ladder = Grid(side == 2 ? kMbpBuyGrid : kMbpSellGrid);
    const int row = ladder->GetSelectedRow();
    if (row < 0) return;
    const OrderColumns cols = GetOrderColumns();
    const int priceColumn = side == 2 ? cols.nBuyPrice : cols.nSellPrice;
    const int quantityColumn = side == 2 ? cols.nBuyQuantity : cols.nSellQuantity;
    ORDER_ACTION_REQUEST r{};
    r.nSide = static_cast<int16_t>(side);
    r.nAction = kActionNewOrder;
    r.nRequester = cols.nLadderRequester;
    MbpCmdPut(r.cBook, MbpCmdText(m_Contract.cMarketLetter, sizeof m_Contract.cMarketLetter));
    MbpCmdPut(r.cInstrument, MbpCmdText(m_Contract.cInstrumentName, sizeof m_Contract.cInstrumentName));
    MbpCmdPut(r.cSymbol, MbpCmdText(m_Contract.cSymbol, sizeof m_Contract.cSymbol));
    MbpCmdPut(r.cSeries, MbpCmdText(m_Contract.cSeries, sizeof m_Contract.cSeries));
    MbpCmdPut(r.cExpiryDate, MbpCmdText(m_Contract.cExpiryDate, sizeof m_Contract.cExpiryDate));
    MbpCmdPut(r.cStrikePrice, MbpCmdText(m_Contract.cStrikePrice, sizeof m_Contract.cStrikePrice));
    MbpCmdPut(r.cOptionType, MbpCmdText(m_Contract.cOptionType, sizeof m_Contract.cOptionType));
    const std::string price = MbpTrimLeft(ladder->GetItemText(row, priceColumn));
    long quantity = 0;
    if (MbpInstrumentCode(m_Contract) > 200) {
        // Above code 200 the quantity is everything from the top down to the chosen row: levels of
        // 100, 250 and 50 with row 2 selected give 400. Setting q to 0 on each pass makes an
        // unreadable cell count as nothing. Codes up to 200 use the selected row alone.
        for (int i = 0; i <= row; ++i) {
            long q = 0;
            ladder->GetItemLong(i, quantityColumn, &q);
            quantity += q;
        }
    } else {
        ladder->GetItemLong(row, quantityColumn, &quantity);
    }
    const std::string qty = std::to_string(quantity);
    MbpCmdPut(r.cPrice, price);
    MbpCmdPut(r.cQuantity, qty);
    r.lLegsOrFocus = extra;
    // DrawDepth blanks the rows of empty levels, so a selected row may have no price. Such a row,
    // or one with no quantity, opens nothing.
    if (price.empty() || qty == "0") return;
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(r);
}

// ---- frame, state and settings ----

void CMBP::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    const int s = GetSystemMetrics(SM_CXSCREEN);
    const float y = SessionExists() ? gApp.m_fYFactor : 1.0f;
    const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
    const int top = static_cast<int>(159 * y);
    // Slot 1 gets the right half of the screen, any other slot the left half. On a screen 1920
    // wide with y = 1 slot 1 is placed from 960 to 1920 and from 159 to 367.
    const int slot = SessionExists() ? CUtility::FindWindowSlot(WT_MBP, this) : 0;
    SetDepthFrameDefaults(*frame, slot == 1 ? RECT{s / 2, top, s, top + 208} : RECT{0, top, s / 2, top + 208},
                          "Market By Price");
    LAYOUT_BLOCK& layout = frame->Layout();
    layout.nMinTrackWidth = s - 410;
    layout.nMinTrackHeight = 50;
    layout.nMaxTrackWidth = s - 410;
    layout.nMaxTrackHeight = 203;
    // Headers start out visible only on layouts scaled below 1; ApplyThemeState forces them on by
    // the same test.
    m_State.nBuyHeader = m_State.nSellHeader = x < 1 ? 1 : 0;
    m_State.nGridLines = 0;
    m_State.nHighlight = 1;
    // The parser reads these as the widths 30, 60, 80 and 80, 60, 30 (the factor is text).
    m_State.strBuyLayout = "0:30* gApp.m_fXFactor,1:60* gApp.m_fXFactor,2:80* gApp.m_fXFactor";
    m_State.strSellLayout = "0:80* gApp.m_fXFactor,1:60* gApp.m_fXFactor,2:30* gApp.m_fXFactor";
    m_State.strTitle = "Market By Price";
}

uint16_t CMBP::GetStateBlock(std::vector<uint8_t>* block) {
    if (block == nullptr) return 0;
    *block = PackDepthViewBlock(LadderViewBlock(*Grid(kMbpBuyGrid), *Grid(kMbpSellGrid), m_bGridLines, m_bHighlight, GetTitle()));
    return static_cast<uint16_t>(block->size());
}

void CMBP::ApplyThemeState(const uint8_t* data, size_t size) {
    DEPTH_VIEW_BLOCK b;
    // A missing or unreadable block leaves m_State as it was, so the values set by SetFrameState
    // are applied instead of the saved ones.
    if (data != nullptr && UnpackDepthViewBlock(data, size, b)) TakeLadderViewBlock(b, m_State);
    SetTitle(m_State.strTitle);
    const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
    RECT c{};
    GetClientRect(&c);
    const int l = static_cast<int>(10 * x);
    auto header = [&](CGridCtrl* g, int32_t& flag, int left, int right) {
        // The flag is a reference into m_State, so a scale below 1 also overrides a saved hidden
        // header in the state itself.
        if (x < 1) flag = 1;
        g->ShowHeader(flag == 1 ? 1 : 0);
        if (flag == 1) g->MoveWindow(left, 70, right - left, 167 - 70);
    };
    header(Grid(kMbpBuyGrid), m_State.nBuyHeader, c.left + l, c.right / 2 - l);
    header(Grid(kMbpSellGrid), m_State.nSellHeader, c.right / 2 + l, c.right - l);
    Grid(kMbpSellGrid)->SetColumnLayout(m_State.strSellLayout);
    m_bGridLines = m_State.nGridLines;
    SetLadderGridLines(*Grid(kMbpBuyGrid), *Grid(kMbpSellGrid), m_bGridLines);
    ApplyHighlight(m_State.nHighlight == 1 ? 1 : 0);
    CMDIChildView::ApplyThemeState(data, size);
}

std::string CMBP::SettingsText() const {
    return LadderSettingsText(GetFrame(), *Grid(kMbpBuyGrid), *Grid(kMbpSellGrid), m_bGridLines, m_bHighlight);
}

BOOL CMBP::SaveSettings() {
    // A window without a slot saves under number 0, so it shares the entry "MBP-0" with the window
    // in slot 0.
    const int slot = SessionExists() ? CUtility::FindWindowSlot(m_nWindowType, this) : -1;
    return StoreDepthSettings("MBP-" + std::to_string(slot < 0 ? 0 : slot), SettingsText());
}

int CMBP::GetNumericId() { return 5000 + (SessionExists() ? gApp.GetWindowCount(WT_MBP) : 0); }

// ---- reports ----

// Lines of two grids, paired while both have lines.
std::vector<std::string> CMBP::ReportLines(const std::string& cell, const std::string& group, bool exporting) const {
    const ReportShape shape = GetReportShape();
    std::vector<std::string> out;
    out.push_back(std::string(47, ' ') + "MARKET  BY  PRICE  REPORT");
    auto pairs = [&](UINT a, UINT b, int header, const std::string& sep, auto&& sink) {
        const std::vector<std::string> la = GridBlockLines(Grid(a), header, sep), lb = GridBlockLines(Grid(b), header, sep);
        // Pairing stops at the shorter grid; further lines of the longer one are left out.
        for (size_t i = 0; i < la.size() && i < lb.size(); ++i) sink(la[i], lb[i]);
    };
    pairs(kMbpTitleGrid, kMbpContractGrid, 1, "  ", [&](const std::string& a, const std::string& b) {
        out.push_back(std::string(23, ' ') + a);
        out.push_back(b);
    });
    PanelLines(shape, out);
    pairs(kMbpBuyGrid, kMbpSellGrid, 1, cell, [&](const std::string& a, const std::string& b) {
        out.emplace_back();
        out.push_back(a + " " + group + b);
    });
    // An export may have its own separator between the totals. If that is empty, or the text is
    // for the clipboard, the group separator is used.
    const std::string& totals = exporting && !shape.strExportTotals.empty() ? shape.strExportTotals : group;
    pairs(kMbpBuyTotalsGrid, kMbpSellTotalsGrid, 0, cell, [&](const std::string& a, const std::string& b) {
        out.emplace_back();
        out.emplace_back();
        out.push_back(std::string(9, ' ') + a + totals + b);
    });
    out.emplace_back();
    out.push_back(std::string(47, ' ') + "End of MARKET  BY  PRICE  REPORT");
    return out;
}

// The prices and statistics lines: side by side, or one below the other.
void CMBP::PanelLines(const ReportShape& shape, std::vector<std::string>& out) const {
    const std::vector<std::string> prices = GridBlockLines(Grid(kMbpPricesGrid), 1, "  ");
    const std::vector<std::string> stats = GridBlockLines(Grid(kMbpStatsGrid), 1, "  ");
    // Stacked, both blocks are written whole, prices first. Side by side, lines without a partner
    // are dropped.
    if (shape.bPanelStacked) {
        for (const std::vector<std::string>* block : {&prices, &stats})
            for (const std::string& line : *block) out.push_back(std::string(14, ' ') + line);
        return;
    }
    for (size_t i = 0; i < prices.size() && i < stats.size(); ++i)
        out.push_back(std::string(14, ' ') + prices[i] + "\t      " + stats[i]);
}

std::vector<std::string> CMBP::PrintLines() const {
    const ReportShape shape = GetReportShape();
    // Heading and ending go in first because FillPrintView takes them from positions 0 and 1;
    // nothing may be put before them.
    std::vector<std::string> out{"MARKET  BY  PRICE  REPORT", "End of MARKET  BY  PRICE  REPORT"};
    auto pairs = [&](UINT a, UINT b, int header, const std::string& sepA, const std::string& sepB, auto&& sink) {
        const std::vector<std::string> la = GridBlockLines(Grid(a), header, sepA), lb = GridBlockLines(Grid(b), header, sepB);
        for (size_t i = 0; i < la.size() && i < lb.size(); ++i) sink(la[i], lb[i]);
    };
    pairs(kMbpTitleGrid, kMbpContractGrid, 1, "  ", "  ", [&](const std::string& a, const std::string& b) {
        out.push_back(std::string(23, ' ') + a);
        out.push_back(b);
    });
    PanelLines(shape, out);
    pairs(kMbpBuyGrid, kMbpSellGrid, 1, "  ", "  ", [&](const std::string& a, const std::string& b) {
        out.emplace_back();
        out.push_back(std::string(9, ' ') + a + "\t|   " + b);
    });
    out.emplace_back();
    // The caption depends on the buy side's carrying cost cell. When it is blank, 13 spaces, the
    // length of "Cost of Carry", keep the other captions in their columns.
    const bool carry = !MbpTrimLeft(Grid(kMbpBuyTotalsGrid)->GetItemText(0, 0)).empty();
    const std::string cost = carry ? "Cost of Carry" : std::string(13, ' ');
    out.push_back(std::string(12, ' ') + cost + std::string(5, ' ') + "Total Buy" + shape.strPrintCaption +
                  " Total Sell  " + cost);
    pairs(kMbpBuyTotalsGrid, kMbpSellTotalsGrid, 0, "   ", "  ", [&](const std::string& a, const std::string& b) {
        out.emplace_back();
        out.push_back(std::string(17, ' ') + a + shape.strPrintTotals + b);
    });
    return out;
}

void CMBP::CopyToClipboard() {
    const ReportSeparators sep = ReportSeparatorsOf(ReportLayout::Copy);
    report::Copy(this, ReportLines(sep.cell, sep.group));
}

void CMBP::ExportToFile() {
    // The layout is known only once the export calls back, so the lines are built there with the
    // separators that belong to it.
    report::Export(this, "MBPDataExport", [this](ReportLayout layout) {
        const ReportSeparators sep = ReportSeparatorsOf(layout);
        return ReportLines(sep.cell, sep.group, true);
    });
}

void CMBP::FillPrintView() {
    std::vector<std::string> lines = PrintLines();
    // The first two are the page's heading and ending.
    const std::string heading = lines[0], ending = lines[1];
    // Heading and ending were copied out above, since erasing shifts the remaining lines into
    // their places.
    lines.erase(lines.begin(), lines.begin() + 2);
    report::Print(this, heading, ending, lines, 0);
}
