/*
 * Shows the host's answer to a market inquiry on one contract as a grid of label and value pairs,
 * eight rows by twelve columns, in an MDI child view. InitFromInquiry has to run before the answer
 * arrives, because the contract and the byte order it stores are needed to decode and fill the
 * grid. The answer then passes through OnInquiryAnswer, which lays the grid out afresh, decodes
 * the message, updates the local database, works out carry or implied volatility and adds the
 * tips. The grid text is also the source of the print-out, and the stored contract prefills an
 * order. One colour block serves the background, the labels and the values.
 */
#include "inquiry/mktinq.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <QCursor>

#include "controls/gridctrl.h"
#include "controls/razevurotip.h"
#include "core/utility.h"
#include "core/wire.h"
#include "inquiry/depthviewstate.h"
#include "ldb/razevurodb.h"
#include "orderentry/otinitiator.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "printing/printview.h"
#include "printing/reportoutput.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"

namespace {

constexpr int kMiHeaderLength = 40;
constexpr DWORD kMiGridStyle = 0x50010000;
constexpr UINT kMiGridOptions = 0x44001;
constexpr DWORD kMiLabelStyle = 0x50000001;
constexpr COLORREF kMiLabelColour = 0xC8C8C8;
constexpr int kMiNumericIdBase = 11000;
constexpr UINT kMiStrPreOpening = 61487;
constexpr UINT kMiStrSuspended = 65087;
constexpr const char* kMiCaption = "Mkt  Inquiry  as  of  ";
// Widths alternate between label and value columns and are multiplied by the horizontal screen
// factor in LayoutGrid. At factor 1 they add up to 784.
constexpr int kMiWidths[CMktInq::kColumns] = {60, 70, 55, 90, 55, 70, 55, 80, 55, 70, 44, 80};
// Until a colour scheme gives the window its own: grey background, blue values, black labels.
constexpr COLORREF kMiDefaultColours[3] = {RGB(200, 200, 200), RGB(0, 0, 160), RGB(0, 0, 0)};

// The label and tip of each pair of cells, rows 0 to 6 (row 7 holds the second lines of the best
// quantities' labels).
struct MI_PAIR {
    // An empty label makes LayoutGrid leave both cells of the pair blank, while the tip is
    // registered regardless.
    const char* label;
    const char* tip;
};
// clang-format off
const MI_PAIR kMiLayout[7][6] = {
    {{"INST.", "Instrument"}, {"SYMBOL", "Symbol"}, {"", ""}, {"EXPIRY", "Expiry"}, {"Strike", "Strike"}, {"Option", "Option"}},
    {{"Sec.Stat.", "Security Status"}, {"Sec. Ind.", "Security Indicator"}, {"Close", "Closing Price"},
     {"Open", "Opening Price"}, {"High", "High Price"}, {"Low", "Low Price"}},
    {{"Life HI Pr", "Life High Price"}, {"Life LO Pr", "Life Low Price"}, {"LTT", "Last Traded Time"},
     {"LTD", "Last Traded Date"}, {"LTQ", "Last Traded Quantity"}, {"LTP", "Last Traded Price"}},
    {{"Tr.Qty.", "Traded Quantity"}, {"Chg.Ind", "NetChgFromCPInd"}, {"Chg. %", "NetChgFromCP"},
     {"CL.OI", "Closing OI"}, {"Opn.OI", "Opening OI"}, {"Cur OI", "Current OI"}},
    {{"Dy Hi OI", "Day High OI"}, {"Dy Lo OI", "Day Low OI"}, {"Life Hi OI", "Life High OI"},
     {"Life Lo OI", "Life Low OI"}, {"OI Ind.", "NetChg. OI Indicator"}, {"Chg.%", "NetChg. OI Value Indicator"}},
    {{"", ""}, {"CC.", "Carry Cost"}, {"Imp.Vol", "Implied Volatility"}, {"Div.", "Dividend"},
     {"Int.", "Interest Rate"}, {"", ""}},
    {{"", ""}, {"Best", "Best Buy Quantity"}, {"Buy Pr", "Buy Price"}, {"Sell Pr", "Sell Price"},
     {"Best", "Best Sell Quantity"}, {"", ""}},
};
// clang-format on

std::string MiText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

std::string MiUpper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A count: "***" from 1000000000 on.
std::string MiCount(int32_t value) { return value >= 1000000000 ? "***" : std::to_string(value); }

// A value in hundredths shown in units: "***" above 999999.99, else cut (not rounded) two digits
// after the point.
std::string MiHundredths(double value) {
    const double units = value / 100.0;
    if (units > 999999.99) return "***";
    char text[64];
    std::snprintf(text, sizeof text, "%f", units);
    std::string s = text;
    // The "%f" text has six digits after the point and is cut behind the second: 12345 gives
    // 123.450000 and then "123.45", while 1239.9 gives 12.399000 and then "12.39". A caller that
    // wants rounding has to add it beforehand.
    if (const size_t point = s.find('.'); point != std::string::npos && s.size() > point + 3) s.resize(point + 3);
    return s;
}

// A price: width 7 with the window's decimals, "***" when too wide.
std::string MiPrice(int32_t hundredths, int decimals) {
    char text[64] = {};
    CUtility::FormatPrice(static_cast<double>(hundredths), text, decimals, 1);
    return text;
}

int32_t MiBE32(const uint8_t* p, size_t at) { return static_cast<int32_t>(ReadBE32(p + at)); }
int32_t MiHost32(const uint8_t* p, size_t at) {
    int32_t v = 0;
    // Copying the bytes works at any address, whereas reading through an int32_t pointer would
    // need an aligned one.
    std::memcpy(&v, p + at, sizeof v);
    return v;
}

// Callers have to test the result, since it is null without a session and also when the session
// holds no database.
CRazeVuroDB* MiDb() { return SessionExists() ? gApp.m_pDB : nullptr; }

}  // namespace

void CMktInq::Register() {
    // The view is created by class name through the factory. The cast gives the lambda the base
    // pointer as its return type.
    CAppFactory::RegisterViewClass("CMktInq", [] { return static_cast<CMDIChildView*>(new CMktInq()); });
}

CMktInq::CMktInq() : CMDIChildView(WT_MARKET_INQUIRY, 1, 0) {
    // Defaults go in first, so the colours are usable with no session, no loaded scheme or an
    // empty one.
    std::copy(std::begin(kMiDefaultColours), std::end(kMiDefaultColours), m_Colours.c);
    // The scheme's block, once one has been loaded into the session.
    if (SessionExists() && !gApp.m_ColourArrays.marketInquiry.empty()) {
        const COLOR_SECMKTINQUIRY& scheme = gApp.m_ColourArrays.marketInquiry[0];
        // A block in which every colour is 0 counts as not set and leaves the defaults; taken
        // over, it would paint black on black.
        if (std::any_of(std::begin(scheme.c), std::end(scheme.c), [](COLORREF c) { return c != 0; })) m_Colours = scheme;
    }
    SetTabColours(m_Colours.c[kBackground], m_Colours.c[kLabelText]);
    // One entry per cell, row after row, so CellTip can index it before any answer has arrived.
    m_Tips.assign(kRows * kColumns, std::string());
}

CMktInq::~CMktInq() {
    // The grid is a child of this window, so it is released while its parent still exists.
    m_pGrid.reset();
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

COLORREF* CMktInq::GetColourBlock(int kind, size_t* bytes) {
    // For any other window type the result is null and the size is left untouched.
    return kind == WT_MARKET_INQUIRY ? ColourBlockOf(m_Colours, bytes) : nullptr;
}

std::string CMktInq::Cell(int row, int column) const { return m_pGrid ? m_pGrid->GetItemText(row, column) : std::string(); }

std::string CMktInq::CellTip(int row, int column) const {
    // The bounds are tested one by one because the tips lie in a flat array: row 0, column 12
    // would otherwise yield the tip of row 1, column 0.
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return {};
    return m_Tips[static_cast<size_t>(row * kColumns + column)];
}

// ---- creation ----

int CMktInq::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    const float xf = SessionExists() ? gApp.m_fXFactor : 1.0f;
    const float yf = SessionExists() ? gApp.m_fYFactor : 1.0f;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int top = static_cast<int>(133.0f * yf);
    // Kept for SetFrameState, which places the frame with it. At a vertical factor of 1 the window
    // runs from 133 to 303 over the full screen width.
    m_CreateRect = RECT{0, top, width, top + 170};
    RECT client{};
    GetClientRect(&client);
    // The client area can still be empty while the window is being created; the screen width
    // stands in so that the grid gets a usable size.
    if (client.right <= client.left) client.right = width;
    // At factor 1 the left edge is 20 + 4 - 15 = 9 and the right edge lies 14 inside the client
    // area. Each product is truncated on its own, so LayoutGrid repeats the same terms to arrive
    // at the same edges. The two places have to change together.
    const RECT gridRect{client.left + static_cast<int>(20 * xf) + 4 - static_cast<int>(15 * xf), 20,
                        client.right - static_cast<int>(20 * xf) - 6 + static_cast<int>(12 * xf), 146};
    // The font has to exist before the grid, which receives its address in the creation block.
    CreateDepthFont(m_Font);
    GRIDCREATE create;
    create.rect = &gridRect;
    create.parent = this;
    create.id = kGridId;
    create.style = kMiGridStyle;
    create.rows = kRows;
    create.columns = kColumns;
    create.font = &m_Font;
    create.textColor = m_Colours.c[kValueText];
    create.bkColor = m_Colours.c[kBackground];
    create.markTextColor = m_Colours.c[kValueText];
    create.markBkColor = m_Colours.c[kBackground];
    create.defaultText = "";
    create.options = kMiGridOptions;
    m_pGrid.reset(new CGridCtrl(create));
    // A constructor cannot return a failure, so a missing window handle is the sign of one;
    // returning -1 makes the creation of this view fail.
    if (m_pGrid->GetSafeHwnd() == nullptr) return -1;
    m_pGrid->ShowHeader(0);
    CreateLabel(kMiCaption, kMiLabelStyle,
                RECT{client.left + static_cast<int>(20 * xf), 0, client.right - static_cast<int>(100 * xf), 15}, this, 3,
                kMiLabelColour, m_Colours.c[kBackground], 0);
    return 0;
}

// Call this before the answer arrives. A non-zero wireOrder means big-endian numbers; zero means
// host order and holds for one answer only, because FillGrid sets the flag back to 1.
void CMktInq::InitFromInquiry(const INQUIRY_CONTRACT& contract, int32_t wireOrder) {
    m_Contract = contract;
    m_nWireOrder = wireOrder;
}

void CMktInq::SetCaptionTime() {
    char time[16] = {};
    CUtility::SecondsToTimeText(0, time);
    // The fixed caption is written again in front of the time, so repeated calls replace the old
    // time and do not append to it. Before the label exists the call has no effect.
    if (CWidgetWnd* label = GetLabel(0)) label->SetWindowText(std::string(kMiCaption) + time);
}

// ---- messages ----

LRESULT CMktInq::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnInquiryAnswer(wParam, lParam);
    case WM_COLOURS_CHANGED: return OnColoursChanged();
    case WM_COMMAND:
        // A menu choice has neither a control handle in lParam nor a notification code in the high
        // word, so messages from child controls go on to the base class. The range test needs
        // kCmdConfiguration to be the lowest and kCmdPrint the highest of the menu's ids; a new
        // command has to lie between them.
        if (lParam == 0 && HIWORD(wParam) == 0 && LOWORD(wParam) >= kCmdConfiguration && LOWORD(wParam) <= kCmdPrint) {
            OnMenuCommand(LOWORD(wParam));
            return 0;
        }
        break;
    default: break;
    }
    return CMDIChildView::WindowProc(msg, wParam, lParam);
}

// The message length comes in the high word of wParam and the message itself behind lParam. Every
// path past the null test releases the message, the failing ones included.
LRESULT CMktInq::OnInquiryAnswer(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) return 0;
    const void* data = nullptr;
    const size_t length = HIWORD(wParam);
    // FillGrid reads up to its seventh open interest value at 116 + 4 * 6 = 140, which ends at
    // byte 143, so 144 bytes is the least it can work with.
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr || length < 144 || !m_pGrid) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    CMDIChild* frame = GetFrame();
    // The frame stays hidden while the cells are cleared and refilled, so the half-filled grid is
    // not seen.
    if (frame) frame->ShowChild(SW_HIDE);
    // The order matters: LayoutGrid blanks the cells and sets their sizes, FillGrid writes over
    // the placeholders, and AddCellTips takes the cell rectangles from the finished layout. The
    // message has to stay locked until FillGrid has copied its numbers out.
    LayoutGrid();
    FillGrid(static_cast<const uint8_t*>(data));
    AddCellTips();
    if (frame) frame->ShowChild(SW_SHOW);
    Invalidate();
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 0;
}

LRESULT CMktInq::OnColoursChanged() {
    SetTabColours(m_Colours.c[kBackground], m_Colours.c[kLabelText]);
    if (!m_pGrid) return 1;
    m_pGrid->SetTextColor(m_Colours.c[kLabelText]);
    m_pGrid->SetBkColor(m_Colours.c[kBackground]);
    // Colour pair 0 is for labels and pair 1 for values. Cells refer to a pair by index, so
    // changing the two pairs recolours the grid without writing any cell again.
    m_pGrid->SetMarkColors(m_Colours.c[kLabelText], m_Colours.c[kBackground], 0);
    m_pGrid->SetMarkColors(m_Colours.c[kValueText], m_Colours.c[kBackground], 1);
    m_pGrid->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return 1;
}

void CMktInq::OnPaint() {
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    // The whole client area is filled here, because OnCtlColor hands out an empty brush and the
    // labels show this background through.
    dc.FillSolidRect(r, m_Colours.c[kBackground]);
}

HBRUSH CMktInq::OnCtlColor(CDC* dc, CWidgetWnd*, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_STATIC && dc != nullptr) {
        dc->SetTextColor(m_Colours.c[kLabelText]);
        dc->SetBkMode(TRANSPARENT);
    }
    // A stock object needs no deletion, so returning it on every call leaks nothing.
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void CMktInq::ShowContextMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kCmdConfiguration, "System Config&uration");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kCmdPreview, "Print P&review");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kCmdPrint, "&Print");
    // Without a frame the state counts as 2, which like 3 leaves the caption item out, as there is
    // nothing to toggle.
    const uint8_t captionState = GetFrame() ? GetFrame()->Layout().cCaptionState : 2;
    if (captionState != 2 && captionState != 3) {
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kCmdCaption, HasFrameCaption() ? "Hide &Caption" : "Show &Caption");
    }
    const QPoint at = QCursor::pos();
    // The choice comes back to this window as WM_COMMAND and reaches OnMenuCommand through
    // WindowProc.
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), this);
    menu.DestroyMenu();
}

void CMktInq::OnRButtonDown(UINT flags, CPoint point) {
    ShowContextMenu();
    CMDIChildView::OnRButtonDown(flags, point);
    if (GetFrame()) GetFrame()->SetFocusOnShow(2);
    SetFocus();
}

// Every notification is reported as handled, with a result of 1. The sender decides how the code
// is read: the grid's own codes first, then a plain key number for anything else.
BOOL CMktInq::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (result) *result = 1;
    if (hdr == nullptr) return TRUE;
    auto focusOnShow = [this] {
        if (GetFrame()) GetFrame()->SetFocusOnShow(2);
    };
    if (m_pGrid && hdr->hwndFrom == m_pGrid->GetSafeHwnd()) {
        // The extra field is looked at only for GN_KEYDOWN, where it holds the key.
        const auto* note = reinterpret_cast<const GRIDNOTIFY*>(lParam);
        if (hdr->code == GN_RBUTTONDOWN) {
            focusOnShow();
            SetFocus();
            ShowContextMenu();
        } else if (hdr->code == GN_KEYDOWN) {
            if (note->extra == VK_ESCAPE) HideView();
            else focusOnShow();
        }
        return TRUE;
    }
    // Code 27 hides the view as Escape does in the grid. Codes 33 to 36 are left without effect,
    // and any other one brings the focus back to this view.
    if (hdr->code == 27) HideView();
    else if (!(hdr->code >= 33 && hdr->code <= 36)) focusOnShow();
    return TRUE;
}

void CMktInq::OnMenuCommand(UINT id) {
    switch (id) {
    case kCmdConfiguration:
        if (!SessionExists()) break;
        // The window type, slot and mode are stored in the session before the configuration opens,
        // so that they already point at this window.
        gApp.m_nConfigWindowType = WT_MARKET_INQUIRY;
        gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(WT_MARKET_INQUIRY, this);
        gApp.m_nConfigMode = 2;
        if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
        break;
    // Preview and print build the same text and differ only in the command handed to the print
    // view.
    case kCmdPreview: BuildPrintText(ID_FILE_PRINT_PREVIEW); break;
    case kCmdCaption: ToggleFrameCaption(0); break;
    case kCmdPrint: BuildPrintText(ID_FILE_PRINT); break;
    default: break;
    }
}

// ---- the grid ----

void CMktInq::LayoutGrid() {
    const float xf = SessionExists() ? gApp.m_fXFactor : 1.0f;
    // The grid spans the window as it is now (its frame may have been sized since it was made);
    // eight rows fit between the caption and the bottom.
    RECT client{};
    GetClientRect(&client);
    if (client.right > client.left) {
        const int left = client.left + static_cast<int>(20 * xf) + 4 - static_cast<int>(15 * xf);
        const int right = client.right - static_cast<int>(20 * xf) - 6 + static_cast<int>(12 * xf);
        // A very narrow window still gets a grid 10 wide, never a zero or negative width. The
        // height of 126 equals the 20 to 146 used at creation and holds eight rows of 15, which
        // take 120.
        m_pGrid->MoveWindow(left, 20, std::max(right - left, 10), 126);
    }
    for (int r = 0; r < kRows; ++r) m_pGrid->SetRowHeight(r, 15);
    // Every cell is cleared first, so nothing from an earlier answer remains where this one writes
    // no value.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) m_pGrid->SetItemText(r, c, "", 0);
    m_pGrid->SetHorzLineWidth(1);
    m_pGrid->SetVertLineWidth(1);
    for (int c = 0; c < kColumns; ++c) m_pGrid->SetColumnWidth(c, static_cast<int>(kMiWidths[c] * xf));
    // For this instrument the carry cost value stays blank. FillGrid makes the same test before it
    // writes that cell, and the two have to agree.
    const bool noCarry = MiText(m_Contract.cInstrumentName, sizeof m_Contract.cInstrumentName) == "FUTIRT";
    for (int r = 0; r < 7; ++r) {
        for (int p = 0; p < 6; ++p) {
            const MI_PAIR& pair = kMiLayout[r][p];
            if (*pair.label == 0) continue;
            // Pair p takes columns 2p and 2p + 1: the fifth pair, p = 4, has its label in column 8
            // and its value in column 9.
            m_pGrid->SetItemText(r, 2 * p, pair.label, 1);
            // Row 6's best quantities have their value under the label's second line.
            const bool bestQuantity = r == 6 && (p == 1 || p == 4);
            if (r == 5 && p == 1 && noCarry) continue;
            // The asterisks stand for "no value" until FillGrid writes over them.
            if (!bestQuantity) m_pGrid->SetItemText(r, 2 * p + 1, "***", 1);
        }
    }
    // Columns 2 and 8 are the label columns of the two "Best" pairs in the row above, so these
    // texts continue those labels.
    m_pGrid->SetItemText(7, 2, "Buy Qty", 1);
    m_pGrid->SetItemText(7, 8, "Sell Qty", 1);
    m_pGrid->SetMarkColors(m_Colours.c[kLabelText], m_Colours.c[kBackground], 0);
    m_pGrid->SetMarkColors(m_Colours.c[kValueText], m_Colours.c[kBackground], 1);
}

// Colour index 1 selects the value pair set by SetMarkColors, which sets values apart from the
// labels; going through this method keeps all value cells alike.
void CMktInq::SetValueCell(int row, int column, const std::string& text) {
    m_pGrid->SetItemText(row, column, text, 1);
    m_pGrid->SetItemAlign(row, column, 0);
    m_pGrid->SetItemBkColorIndex(row, column, 1);
    m_pGrid->SetItemTextColorIndex(row, column, 1);
}

// The contract comes from the inquiry, not from the answer. Markers for "does not apply" show as
// blanks: series XX in either case, strike -1 and option type XX. MiText is needed because a field
// that fills its whole width has no terminator.
void CMktInq::FillContractRow() {
    const std::string series = MiText(m_Contract.cSeries, sizeof m_Contract.cSeries);
    const std::string strike = MiText(m_Contract.cStrikePrice, sizeof m_Contract.cStrikePrice);
    const std::string option = MiText(m_Contract.cOptionType, sizeof m_Contract.cOptionType);
    SetValueCell(0, 1, MiText(m_Contract.cInstrumentName, sizeof m_Contract.cInstrumentName));
    SetValueCell(0, 3, MiText(m_Contract.cSymbol, sizeof m_Contract.cSymbol));
    SetValueCell(0, 5, MiUpper(series) == "XX" ? std::string() : series);
    SetValueCell(0, 7, MiText(m_Contract.cExpiryDate, sizeof m_Contract.cExpiryDate));
    SetValueCell(0, 9, strike == "-1" ? std::string() : strike);
    SetValueCell(0, 11, option == "XX" ? std::string() : option);
}

// Decodes the answer into an ANSWER, stores the year range and open interest, has ComputeDerived
// work out the rest, and only then writes the cells. The caller guarantees at least 144 bytes, and
// the grid has to be laid out already.
void CMktInq::FillGrid(const uint8_t* raw) {
    // 1. The numbers in host order (a wire-order answer is read as such; the flag is 1 again after).
    auto get = [&](size_t at) { return m_nWireOrder != 0 ? MiBE32(raw, at) : MiHost32(raw, at); };
    ANSWER a;
    a.lToken = get(40);
    int16_t status = 0;
    // The status is two bytes wide, so the four-byte reader cannot serve and the byte order is
    // handled here again.
    if (m_nWireOrder != 0) status = static_cast<int16_t>(ReadBE16(raw + 46));
    else std::memcpy(&status, raw + 46, sizeof status);
    a.nStatus = status;
    a.lTradedQuantity = get(48);
    a.lLastPrice = get(52);
    a.cChangeIndicator = static_cast<char>(raw[56]);
    a.lLastQuantity = get(60);
    a.lLastTime = get(64);
    a.lClose = get(68);
    a.lOpen = get(72);
    a.lHigh = get(76);
    a.lLow = get(80);
    a.lLifeHigh = get(84);
    a.lLifeLow = get(88);
    a.lBuyPrice = get(96);
    a.lBuyQuantity = get(100);
    a.lSellPrice = get(108);
    a.lSellQuantity = get(112);
    // By index, as the cells below use them: 0 opening, 1 closing, 2 current, 3 day high, 4 day
    // low, 5 life high, 6 life low.
    for (size_t i = 0; i < 7; ++i) a.lOpenInterest[i] = get(116 + 4 * i);
    m_nWireOrder = 1;
    CRazeVuroDB* db = MiDb();
    // 2. The life-time range kept as the year high and low.
    if (db != nullptr) {
        const ldb_yearhilo_info year{a.lToken, 0, a.lLifeHigh, a.lLifeLow};
        db->UpdateYearHighLowData(a.lToken, &year);
    }
    // 3.
    char indicator[9] = "        ";
    // The buffer starts as blanks, so the cell stays blank without a database; the first three
    // characters are shown.
    if (db != nullptr) db->GetCumExIndicator(a.lToken, indicator);
    // 4-5.
    const double change = a.lClose == 0 ? 0.0 : static_cast<double>(a.lLastPrice - a.lClose) / std::abs(static_cast<double>(a.lClose));
    const int32_t oiOpen = a.lOpenInterest[0], oiCurrent = a.lOpenInterest[2];
    // The size of the change in hundredths of a percent, as MiHundredths expects: from 2000 to
    // 2500 gives 500 / 2000 * 10000 = 2500, shown as "25.00". The sign is dropped here and shown
    // by the direction in its own cell. An opening value of 0 gives 0, which avoids the division.
    const double oiChange = oiOpen == 0 ? 0.0 : std::abs(static_cast<double>(oiCurrent - oiOpen)) / oiOpen * 10000.0;
    const char oiDirection = oiCurrent > oiOpen ? '+' : oiCurrent < oiOpen ? '-' : ' ';
    // 6. A new record is stored whole, with no life-time high yet.
    if (db != nullptr) {
        ldb_openinterest_info oi{};
        oi.lToken = a.lToken;
        oi.lValue8 = a.lOpenInterest[0];
        oi.lValue12 = a.lOpenInterest[1];
        oi.lOpenInterest = a.lOpenInterest[2];
        oi.lDayHighOI = a.lOpenInterest[3];
        oi.lDayLowOI = a.lOpenInterest[4];
        oi.lRest[0] = -1;
        oi.lRest[1] = a.lOpenInterest[6];
        db->UpdateOpenInterest(a.lToken, &oi, 1);
    }
    // 7-9.
    double carry = 0, volatility = 0;
    int32_t dividend = 0;
    // Has to come before the cells are written, because besides the three results it sets
    // m_lInterestRate, which row 5 shows.
    ComputeDerived(a, &carry, &volatility, &dividend);

    // 10.
    const int decimals = GetPricePrecision();
    FillContractRow();
    std::string statusText;
    // Only the first letter of the resource text is shown. Status 1 and 4 share the pre-opening
    // text, 3 takes the suspended one, and any other status leaves the cell blank. An empty
    // resource text is harmless, as substr from 0 is valid on it.
    if (a.nStatus == 1 || a.nStatus == 4) statusText = ::LoadString(kMiStrPreOpening).substr(0, 1);
    else if (a.nStatus == 3) statusText = ::LoadString(kMiStrSuspended).substr(0, 1);
    SetValueCell(1, 1, statusText);
    SetValueCell(1, 3, std::string(indicator, 3));
    SetValueCell(1, 5, MiPrice(a.lClose, decimals));
    SetValueCell(1, 7, MiPrice(a.lOpen, decimals));
    SetValueCell(1, 9, MiPrice(a.lHigh, decimals));
    SetValueCell(1, 11, MiPrice(a.lLow, decimals));
    SetValueCell(2, 1, MiPrice(a.lLifeHigh, decimals));
    SetValueCell(2, 3, MiPrice(a.lLifeLow, decimals));
    // A time of 0 means there is no last trade to show; formatting it would print the start of the
    // clock as if it were a real date.
    if (a.lLastTime == 0) {
        SetValueCell(2, 5, "    ");
        SetValueCell(2, 7, "    ");
    } else {
        char date[16] = {}, time[16] = {};
        CUtility::FormatDateTime(a.lLastTime, date, time);
        SetValueCell(2, 5, std::string(time).substr(0, 5));
        SetValueCell(2, 7, date);
    }
    SetValueCell(2, 9, MiCount(a.lLastQuantity));
    SetValueCell(2, 11, MiPrice(a.lLastPrice, decimals));
    SetValueCell(3, 1, MiCount(a.lTradedQuantity));
    // A zero byte is replaced by a blank, so the cell text does not contain a terminator.
    SetValueCell(3, 3, std::string(1, a.cChangeIndicator == 0 ? ' ' : a.cChangeIndicator));
    char percent[32];
    // The change is a signed fraction of the close: a close of 10000 and a last price of 10250
    // give 0.025, shown as "2.50". With a close of 0 it was set to 0 above.
    std::snprintf(percent, sizeof percent, "%.2f", change * 100.0);
    SetValueCell(3, 5, percent);
    // An open interest of -1 marks a missing value and shows as a blank cell.
    SetValueCell(3, 7, a.lOpenInterest[1] == -1 ? std::string() : MiCount(a.lOpenInterest[1]));
    SetValueCell(3, 9, oiOpen == -1 ? std::string() : MiCount(oiOpen));
    SetValueCell(3, 11, MiCount(oiCurrent));
    SetValueCell(4, 1, MiCount(a.lOpenInterest[3]));
    SetValueCell(4, 3, MiCount(a.lOpenInterest[4]));
    SetValueCell(4, 5, a.lOpenInterest[5] == -1 ? std::string() : std::to_string(a.lOpenInterest[5]));
    SetValueCell(4, 7, a.lOpenInterest[6] == -1 ? std::string() : MiCount(a.lOpenInterest[6]));
    // Direction and percentage are both measured from the opening value, so they go blank along
    // with it when it is missing.
    SetValueCell(4, 9, oiOpen == -1 ? std::string() : std::string(1, oiDirection));
    SetValueCell(4, 11, oiOpen == -1 ? std::string() : MiHundredths(oiChange));
    if (MiText(m_Contract.cInstrumentName, sizeof m_Contract.cInstrumentName) != "FUTIRT") {
        std::string text = "***";
        // Cut towards zero after two digits: 7.1299 becomes 7.12, and 0.0099 becomes 0. A result
        // of 0 keeps the asterisks, so a carry too small to show looks the same as one that was
        // not computed.
        const double truncated = std::trunc(carry * 100.0) / 100.0;
        if (truncated != 0) {
            std::string format;
            BuildFloatFormat(format, 6, 2, TRUE);
            char value[64];
            std::snprintf(value, sizeof value, format.c_str(), truncated);
            text = value;
        }
        SetValueCell(5, 3, text);
    }
    // Volatility is a fraction and is brought to hundredths of a percent. The added half makes up
    // for the cut in MiHundredths: 0.25347 becomes 2535.2 and shows as "25.35", where the cut
    // alone would give "25.34". Zero means no result.
    SetValueCell(5, 5, volatility == 0 ? std::string("***") : MiHundredths(volatility * 10000.0 + 0.5));
    SetValueCell(5, 7, MiHundredths(dividend));
    SetValueCell(5, 9, MiHundredths(m_lInterestRate));
    SetValueCell(6, 3, MiCount(a.lBuyQuantity));
    // A price of -1 is a marker, not an amount, and is shown as ATO.
    SetValueCell(6, 5, a.lBuyPrice == -1 ? std::string("ATO") : MiPrice(a.lBuyPrice, decimals));
    SetValueCell(6, 7, a.lSellPrice == -1 ? std::string("ATO") : MiPrice(a.lSellPrice, decimals));
    SetValueCell(6, 9, MiCount(a.lSellQuantity));
}

// A future yields a carry rate, any other contract an implied volatility. The caller has to set
// the three outputs to 0 first, because the early returns leave them as they are and 0 is what the
// grid treats as "no result".
void CMktInq::ComputeDerived(const ANSWER& a, double* carry, double* volatility, int32_t* dividend) {
    CRazeVuroDB* db = MiDb();
    if (db == nullptr || a.lToken < 1001) return;
    // 7. Years to the contract's expiry, a day at least.
    ldb_security_info security{};
    // The database calls here return 0 on success. After a failure the record is cleared again, so
    // that nothing partly filled is used.
    if (db->GetSecurityByToken(a.lToken, &security) != 0) security = ldb_security_info{};
    char expiry[16] = {};
    CUtility::SecondsToDateText(security.lExpiryDate, expiry);
    double years = security.lExpiryDate != 0 ? CUtility::GetYearsToDate(expiry) : 0.0;
    // Zero years, from a missing expiry or one reached today, would leave the rate formulas
    // without any time span, so one day of about 0.00274 years is used.
    if (years == 0) years = 1.0 / 365;
    // 8. The underlying's price: an asset's value, else the last price of its market record.
    const int32_t underlying = security.lAssetToken;
    int32_t spot = 0;
    // Tokens 1 to 1000 are assets with a record of their own; any other underlying is looked up
    // among the market records. When the lookup fails, the spot price stays 0.
    if (underlying >= 1 && underlying <= 1000) {
        ldb_asset_info asset{};
        if (db->ReadAssetInfo(underlying, &asset) == 0) spot = asset.lDealPrice;
    } else {
        ldb_market_info market{};
        if (db->GetSpotFromMktInfo(underlying, &market) == 0) spot = market.LastTradedPrice;
    }
    ldb_inquiryprice_info rates{};
    const bool hasRates = db->GetDivIrate(a.lToken, &rates, 1) == 0;
    *dividend = hasRates ? rates.lPrice2 : 0;
    // Both conditions are needed: a strike of -1 in the security record and an instrument name
    // from the inquiry that starts with FUT. Everything else is handled as an option.
    const bool future = security.lStrikePrice == -1 &&
                        std::strncmp(m_Contract.cInstrumentName, "FUT", 3) == 0;
    if (future) {
        // The future's own rate is shown.
        m_lInterestRate = hasRates ? rates.lPrice1 : 0;
        // Without a positive spot and last price, or with a spot equal to the dividend value, no
        // rate is computed; carry stays 0 and the cell keeps its asterisks.
        if (spot != *dividend && a.lLastPrice > 0 && spot > 0)
            *carry = CUtility::ComputeCarryRate(*dividend, spot, a.lLastPrice, years);
        return;
    }
    // An option.
    const int32_t strike = security.lStrikePrice;
    m_lInterestRate = hasRates ? rates.lPrice1 : 0;
    // Kept aside because LoadPricingParameters overwrites m_lInterestRate. The contract's own rate
    // is put back afterwards if it is not 0, so it takes precedence over the general settings.
    const int32_t ownRate = m_lInterestRate;
    int32_t futuresPrice = 0;
    const std::string instrument = MiText(security.cInstrumentName, sizeof security.cInstrumentName);
    if (instrument.compare(0, 3, "OPT") == 0) {
        int32_t futuresToken = 0;
        if (instrument == "OPTFUT") {
            // The underlying of an OPTFUT contract is itself the future, so its token is used
            // directly.
            futuresToken = security.lAssetToken;
        } else {
            // Turns the option's instrument name into that of the matching future: "OPTSTK" loses
            // two letters, leaving "TSTK", and becomes "FUTSTK". The future is then looked up by
            // symbol and the same expiry.
            const std::string futures = "FU" + instrument.substr(2);
            const std::string symbol = MiText(security.cSymbol, sizeof security.cSymbol);
            futuresToken = gApp.m_Utility.GetDatabaseValue(symbol.c_str(), security.lExpiryDate, futures.c_str());
        }
        // With no such future, or no market record for it, the price is set to 0, whatever the
        // failed call may have left behind.
        if (futuresToken == 0 || db->GetMarketInfoValue(futuresToken, &futuresPrice) != 0) futuresPrice = 0;
    }
    const double price = a.lLastPrice / 100.0;
    // There is no volatility to derive from an option without a last price. Leaving here keeps the
    // contract's own rate as the one displayed.
    if (price == 0) return;
    LoadPricingParameters(underlying);
    if (ownRate != 0) m_lInterestRate = ownRate;
    // Everything other than CE is priced as a put.
    const bool call = MiText(m_Contract.cOptionType, sizeof m_Contract.cOptionType) == "CE";
    const double s = spot / 100.0, k = strike / 100.0;
    if (m_cModel == 'B') {
        // Rates are in hundredths of a percent, so dividing by 10000 gives a fraction. The second
        // rate is taken off first: 650 and 150 leave 500, which is 0.05.
        const double r = (m_lInterestRate - m_lSecondRate) / 10000.0;
        *volatility = call ? CUtility::GetCallImpliedVolatility(s, k, r, years, price)
                           : CUtility::GetPutImpliedVolatility(s, k, r, years, price);
    } else if (m_cModel == 'G') {
        // This model takes the two rates separately, where the others work with their difference.
        const double rd = m_lInterestRate / 10000.0, rf = m_lSecondRate / 10000.0;
        *volatility = call ? CUtility::GetCurrencyCallImpliedVolatility(s, k, rd, rf, years, price)
                           : CUtility::GetCurrencyPutImpliedVolatility(s, k, rd, rf, years, price);
    } else {
        // The case for every remaining model value, including the 0 set when no model setting is
        // found. It starts from the futures price and not from the spot.
        const double f = futuresPrice / 100.0, r = (m_lInterestRate - m_lSecondRate) / 10000.0;
        *volatility = call ? CUtility::GetFuturesCallImpliedVolatility(f, k, r, years, price)
                           : CUtility::GetFuturesPutImpliedVolatility(f, k, r, years, price);
    }
    // The search for a volatility can end in infinity or not-a-number; 0 makes the cell show its
    // asterisks.
    if (!std::isfinite(*volatility)) *volatility = 0;
}

// Sets the model and both rates for ComputeDerived. The first argument of each settings lookup
// selects what is read, and a marker of 'U' means the user's own value applies. A failed lookup
// ends in 0, so no value from an earlier contract is carried over.
void CMktInq::LoadPricingParameters(int32_t underlying) {
    CRazeVuroDB* db = MiDb();
    if (db == nullptr) return;
    ldb_assetvolforintrate_info setting{};
    // 1.
    m_cModel = db->GetAssetVolIntRateFromDB('1', 0, &setting) == 0 ? setting.cMarker : 0;
    // 2. The second rate: the user's own for the asset, else the asset record's.
    setting = {};
    // The record is cleared before each lookup, so a failed one cannot be taken for the user's
    // choice because of a marker left from the step before.
    if (db->GetAssetVolIntRateFromDB('5', 0, &setting) == 0 && setting.cMarker == 'U') {
        ldb_assetvolforintrate_info own{};
        m_lSecondRate = db->GetAssetVolIntRateFromDB('4', underlying, &own) == 0 ? own.lValues[0] : 0;
    } else {
        ldb_asset_info asset{};
        m_lSecondRate = db->GetAssetInfoFromDB(underlying, &asset) == 0 ? asset.lDomesticRate : 0;
    }
    // 3. The interest rate: the user's own, else the exchange's default record (token -1).
    setting = {};
    if (db->GetAssetVolIntRateFromDB('3', 0, &setting) == 0 && setting.cMarker == 'U') {
        // The rate is in the same record as the marker, so no second lookup is needed, unlike the
        // per-asset rate above.
        m_lInterestRate = setting.lValues[1];
    } else {
        ldb_asset_info exchange{};
        m_lInterestRate = db->GetAssetInfoFromDB(-1, &exchange) == 0 ? exchange.lDomesticRate : 0;
    }
}

// The texts are always kept in m_Tips, where CellTip finds them; they go to the tip window only
// when a session has one. It has to run after LayoutGrid, since the rectangles come from the
// current row heights and column widths.
void CMktInq::AddCellTips() {
    m_Tips.assign(kRows * kColumns, std::string());
    auto tip = [this](int row, int column, const char* text) {
        m_Tips[static_cast<size_t>(row * kColumns + column)] = text;
        if (!SessionExists() || gApp.m_pTip == nullptr) return;
        const RECT r = m_pGrid->GetCellRect(row, column);
        // The cell index plus one serves as the tool's id, so the first cell gets 1 and not 0; row
        // 7, column 8 gets 7 * 12 + 8 + 1 = 93.
        gApp.m_pTip->AddToolRect(m_pGrid.get(), text, r, static_cast<UINT_PTR>(row * kColumns + column + 1));
    };
    for (int r = 0; r < 7; ++r)
        for (int p = 0; p < 6; ++p) {
            // Label and value share one tip, so it appears over either cell.
            tip(r, 2 * p, kMiLayout[r][p].tip);
            tip(r, 2 * p + 1, kMiLayout[r][p].tip);
        }
    tip(7, 2, kMiLayout[6][1].tip);
    tip(7, 8, kMiLayout[6][4].tip);
}

// ---- printing ----

std::vector<std::string> CMktInq::PrintLines() const {
    std::vector<std::string> rows;
    if (!m_pGrid) return rows;
    // The corners are inclusive, so this takes the whole grid, with two blanks between columns.
    m_pGrid->GetBlockText(&rows, 0, 0, kRows - 1, kColumns - 1, 0, 0, "  ");
    std::vector<std::string> lines;
    for (const std::string& row : rows) {
        // An empty line in front of each row spaces the print-out double.
        lines.emplace_back();
        lines.push_back(row);
    }
    return lines;
}

// Fills the print view and then passes it the command; a command of 0 only prepares the text.
// False means that nothing was started, because a print is running or the report could not be set
// up.
bool CMktInq::BuildPrintText(UINT command) {
    if (CPrintView::Get().IsPrinting()) return false;
    if (!report::Print(this, "MARKET  INQUIRY", "End of Market Inquiry", PrintLines(), 0)) return false;
    VEVARORADEre::SetPrinterLandscape();
    if (command != 0) CPrintView::Get().OnCommand(command, this);
    return true;
}

// ---- view operations ----

BOOL CMktInq::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    // The result is 1 even with no request to fill, so it does not tell a caller whether anything
    // was written.
    if (request == nullptr) return 1;
    // Clears the field and copies at most one character less than its width, so the target always
    // ends in a terminator: a text of 12 characters in a field of 10 keeps its first 9.
    auto put = [](char* to, size_t width, const std::string& text) {
        std::memset(to, 0, width);
        std::memcpy(to, text.data(), std::min(text.size(), width - 1));
    };
    const INQUIRY_CONTRACT& c = m_Contract;
    put(request->cBook, sizeof request->cBook, MiText(c.cMarketLetter, sizeof c.cMarketLetter));
    put(request->cInstrument, sizeof request->cInstrument, MiText(c.cInstrumentName, sizeof c.cInstrumentName));
    put(request->cSymbol, sizeof request->cSymbol, MiText(c.cSymbol, sizeof c.cSymbol));
    ldb_instrument_info info{};
    CRazeVuroDB* db = MiDb();
    // An unknown instrument, or no database, gives code 0 and so takes the first branch.
    const int code = db != nullptr && db->GetInstrumentInfo(c.cInstrumentName, &info) == 0 ? info.iInstrumentNumber : 0;
    // Codes up to 200 are described by a series and go to market 0; higher ones need expiry,
    // strike and option type and go to market 1. The fields of the other kind are left as the
    // caller passed them.
    if (code <= 200) {
        put(request->cSeries, sizeof request->cSeries, MiText(c.cSeries, sizeof c.cSeries));
        request->nMarket = 0;
    } else {
        put(request->cExpiryDate, sizeof request->cExpiryDate, MiText(c.cExpiryDate, sizeof c.cExpiryDate));
        put(request->cStrikePrice, sizeof request->cStrikePrice, MiText(c.cStrikePrice, sizeof c.cStrikePrice));
        put(request->cOptionType, sizeof request->cOptionType, MiText(c.cOptionType, sizeof c.cOptionType));
        request->nMarket = 1;
    }
    // The quantity is cleared, as the inquiry has none to offer.
    std::memset(request->cQuantity, 0, sizeof request->cQuantity);
    return 1;
}

void CMktInq::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    LAYOUT_BLOCK& layout = frame->Layout();
    // The rectangle stored at creation is used when it has a width. Otherwise the same one is
    // worked out here, which at a factor of 1 runs from 133 to 303.
    layout.rcWindow = m_CreateRect.right > m_CreateRect.left
                          ? m_CreateRect
                          : RECT{0, static_cast<int>(133.0f * (SessionExists() ? gApp.m_fYFactor : 1.0f)),
                                 GetSystemMetrics(SM_CXSCREEN),
                                 static_cast<int>(133.0f * (SessionExists() ? gApp.m_fYFactor : 1.0f)) + 170};
    layout.cZOrderLevel = 20;
    layout.cSizingRule = 0;
    layout.cMoveRule = 2;
    layout.cCaptionState = 0;
    layout.cSelectedTab = 0;
    layout.cVisibility = 0;
    layout.cViewFlag = 1;
    layout.cMaxTitle = 25;
    // The level passed here is the same 20 as in the layout block, and the two have to stay equal.
    if (SessionExists()) gApp.InsertWindowZOrder(frame, 20);
    frame->SetFocusOnShow(2);
    frame->SetWindowText("Market Inquiry");
}

BOOL CMktInq::LoadSettings(int) { return 1; }

BOOL CMktInq::SaveSettings() {
    CMDIChild* frame = GetFrame();
    // Without a frame there is no position to store, so the call reports failure. Otherwise the
    // key joins "MKTINQ-" and the numeric id, for instance "MKTINQ-11002".
    if (frame == nullptr) return 0;
    // Written for the record; nothing reads it back.
    return StoreDepthSettings("MKTINQ-" + std::to_string(GetNumericId()), DepthFrameSettingsFields(frame));
}

// Not a plain getter: it also sets the frame's default focus behaviour, so saving the settings
// does that too. The number is 11000 plus the count of inquiry windows at the time of the call,
// 11002 with two open, or just 11000 without a session.
int CMktInq::GetNumericId() {
    if (GetFrame()) GetFrame()->SetDefaultFocusOnShow(1);
    return kMiNumericIdBase + (SessionExists() ? gApp.GetWindowCount(WT_MARKET_INQUIRY) : 0);
}
