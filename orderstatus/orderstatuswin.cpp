// The order status window: creation, opening, the query and its two answers (the posted local
// record and the host's 1031), the display, paging the trades, keys and notifications.
#include "orderstatus/orderstatuswin.h"

#include <algorithm>
#include <cmath>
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
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"

namespace {

// COLORREFs, laid out as 0x00BBGGRR. Entries 0 and 1 colour the title and the entry labels, 2 and
// 3 the status line; OnCreate picks them by these positions, so the order matters.
constexpr COLOR_ORDSTAT kOstDefaultColours{{0x00640000, 0x00FFFFFF, 0x00C0C0C0, 0x00000080}};
// Trades on one page. It has to equal the row count of the trade grid in kOstGrids, because the
// filling, clearing and paging loops use it as the row bound.
constexpr int kOstPageSize = 3;
constexpr int kOstStatusHeight = 15;
constexpr const char* kOstTitle = "Order Status";
// Layout appends a time text straight after this, hence the trailing blanks.
constexpr const char* kOstShownTitle = "                      Order  Status  as  of  ";

// The cast cuts the fraction off: 170 at a factor of 1.25 gives 212, not 213.
int OstScaled(float value, float factor) { return static_cast<int>(value * factor); }
// The factor lives in the application session; without one the layout falls back to the unscaled
// widths.
float OstXFactor() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }

// Record fields may fill their whole width without a closing NUL, so the length is bounded by the
// field's size instead of being read up to a terminator.
std::string OstFixed(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Trims both ends, the right by the utility and the left here; a text of blanks alone comes back
// empty, which is what the tooltip test relies on.
std::string OstTrimmedText(const char* text) {
    std::string s = text;
    CUtility::TrimRightString(s);
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

// Only the vertical place and the cell counts are kept here; the horizontal extent comes from the
// client width in OnSize.
struct OstGridPlace {
    UINT id;
    int top, bottom, rows, columns;
};
// One-row grids are 15 high with gaps of 2 between neighbours. ShowEntry and DisplayRecord reach
// the grids by looping over ids 1 to 5, so a grid added here needs those loops widened too.
constexpr OstGridPlace kOstGrids[] = {
    {kOstContractGrid, 19, 34, 1, 8}, {kOstOrderGrid, 36, 51, 1, 9}, {kOstTermsGrid, 53, 68, 1, 11},
    {kOstTradeGrid, 70, 137, 3, 4},   {kOstTotalsGrid, 139, 154, 1, 6},
};

// The column tips of the contract, order and terms grids, and their widths (scaled where marked).
constexpr const char* kOstContractTips[8] = {"Book Type", "Status", "Instrument", "Symbol", "Series", "Expiry date",
                                         "Strike price", "Option type"};
// Indexed by grid column, so a column added or moved in DisplayRecord must be added or moved here;
// OnGridNotify holds the matching counts 8, 9 and 11.
constexpr const char* kOstOrderTips[9] = {"Order no", "B/S ind", "O/C ind", "V/U ind", "Ord qty", "Ord prc",
                                      "PRO/CLI", "Acc no", "Part id"};
constexpr const char* kOstTermsTips[11] = {"Discl qty", "Ord terms", "Min fill qty", "Trg prc", "Order type", "GTD",
                                       "MOD ind", "CXL ind", "TRD ind", "REJ ind", "COL Order type"};

}  // namespace

void COrderStatusWin::Register() {
    CAppFactory::RegisterViewClass("COrderStatusWin", [] { return static_cast<CMDIChildView*>(new COrderStatusWin()); });
}

COrderStatusWin::COrderStatusWin()
    : COrderStatusView(WT_ORDER_STATUS, kOstTitle, kOstDefaultColours, &SESSION_COLOUR_TABLES::orderStatus, 5,
                       kOstStatusLabel) {}

COrderStatusWin::~COrderStatusWin() = default;

std::string COrderStatusWin::TitleText() const {
    CWidgetWnd* l = GetLabel(kOstTitleLabel);
    return l != nullptr ? l->GetWindowTextString() : std::string();
}

void COrderStatusWin::ShowStatus(const std::string& text) {
    if (CWidgetWnd* l = GetLabel(kOstStatusLabel)) l->SetWindowText(text);
}

// ---- creation ----

int COrderStatusWin::OnCreate(CREATESTRUCT* cs) {
    // A return of -1 from here makes the window's creation fail, so each control that can't be
    // made ends the whole creation.
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    const float x = OstXFactor();
    RECT client{};
    GetClientRect(&client);
    const DWORD label = WS_CHILD | WS_VISIBLE | SS_NOPREFIX;
    // The title and status line are placed roughly here and put right by OnSize and Layout. The
    // market and number labels keep these fixed pixel places.
    if (!CreateLabel(kOstTitle, label | SS_CENTER, RECT{OstScaled(10, x), 2, client.right - OstScaled(10, x), 17}, this,
                     2, m_Colours.c[1], m_Colours.c[0], kOstTitleLabel) ||
        !CreateLabel("Mkt", label, RECT{250, 40, 280, 55}, this, 2, m_Colours.c[1], m_Colours.c[0], kOstMarketLabel) ||
        !CreateLabel("Ord No", label, RECT{335, 40, 365, 55}, this, 2, m_Colours.c[1], m_Colours.c[0], kOstNumberLabel) ||
        !CreateLabel("", label, RECT{0, 0, client.right, kOstStatusHeight}, this, 2, m_Colours.c[3], m_Colours.c[2],
                     kOstStatusLabel))
        return -1;
    struct Edit {
        int slot;
        RECT rect;
        const char* text;
        DWORD style;
        int mode;
    };
    // The market edit starts disabled, and Reset, OnOpenWindow and OnHostData keep it so: its text
    // comes from FillMarketList, while the user types only the order number.
    const Edit edits[] = {
        {kOstMarketEdit, RECT{290, 40, 320, 55}, "", WS_DISABLED | ES_UPPERCASE, GEM_ITEMLIST},
        {kOstNumberEdit, RECT{375, 40, 525, 55}, "Order no.", 0, GEM_DIGITS},
    };
    for (const Edit& e : edits) {
        CGEdit* edit = MakeEdit(e.slot, e.rect, e.text, e.style, e.mode);
        if (edit == nullptr) return -1;
        edit->SetInputMode(e.mode);
        if (e.mode == GEM_ITEMLIST) edit->SetListWrap(TRUE);
    }
    LimitControlText(kOstNumberEdit, 16);
    FillMarketList();
    if (!CreateGrids()) return -1;
    // Has to follow CreateGrids, since it hides the grids as well as showing the entry fields.
    ShowEntry(m_nState == 0);
    return 0;
}

bool COrderStatusWin::CreateGrids() {
    const float x = OstXFactor();
    CreateGridFont(m_GridFont);
    for (const OstGridPlace& p : kOstGrids) {
        // The trade grid alone has a header and grid lines; its header clicks are asked for
        // because OnGridNotify uses them to fold columns.
        const bool trades = p.id == kOstTradeGrid;
        const UINT options = trades ? (GO_AUTOUPDATE | GO_HEADERVISIBLE | GO_HEADERENABLED | GO_HORZLINES | GO_VERTLINES)
                                    : GO_AUTOUPDATE;
        // The width of 10 is a placeholder until OnSize stretches the grid over the client area.
        CGridCtrl* g = MakeGrid(p.id, RECT{0, p.top, 10, p.bottom}, 0x50010000, p.rows, p.columns, options);
        if (g == nullptr) return false;
        if (trades) g->SetNotifyHeaderClick(1);
        for (int r = 0; r < p.rows; ++r)
            for (int c = 0; c < p.columns; ++c) g->SetItemAlign(r, c, 6);  // centred
    }
    // From here on the grids are used without a null test; the loop above has already returned if
    // one of them could not be made.
    const int contract[8] = {19, 18, 55, 190, 26, 80, 85, 25};
    for (int c = 0; c < 8; ++c) Grid(kOstContractGrid)->SetColumnWidth(c, contract[c], 1);
    const float order[9] = {150, 40, 50, 19, 90, 120, 30, 100, 120};
    // Columns 0 to 6 keep their pixel widths and only the account and participant columns grow
    // with the screen. At a factor of 1.5 the account column goes from 100 to 150, while the order
    // number stays at 150.
    for (int c = 0; c < 9; ++c) Grid(kOstOrderGrid)->SetColumnWidth(c, c <= 6 ? static_cast<int>(order[c]) : OstScaled(order[c], x), 1);
    const float terms[11] = {90, 30, 90, 120, 30, 90, 30, 30, 30, 30, 60};
    // The same split as in the order grid, but here the scaling starts at column 5, the good-till
    // date.
    for (int c = 0; c < 11; ++c) Grid(kOstTermsGrid)->SetColumnWidth(c, c <= 4 ? static_cast<int>(terms[c]) : OstScaled(terms[c], x), 1);
    // Wide enough for each text at the smallest screen, so the scaled columns stay inside the window.
    const float trade[4] = {130, 170, 130, 230};
    const char* titles[4] = {"Trd Qty", "Trd Price", "Trd Time", "Trd No"};
    for (int c = 0; c < 4; ++c) {
        // The scaled width is remembered because a header click sets the column to 0, and the next
        // click needs the old width back.
        m_TradeWidths[static_cast<size_t>(c)] = OstScaled(trade[c], x);
        Grid(kOstTradeGrid)->SetColumnTitle(c, titles[c]);
        Grid(kOstTradeGrid)->SetColumnWidth(c, m_TradeWidths[static_cast<size_t>(c)], 1);
    }
    const float totals[6] = {120, 100, 80, 120, 110, 120};
    for (int c = 0; c < 6; ++c) Grid(kOstTotalsGrid)->SetColumnWidth(c, OstScaled(totals[c], x), 1);
    FillSampleTexts();
    ApplyColours();
    return true;
}

void COrderStatusWin::FillSampleTexts() {
    // Most of these texts are placeholders that DisplayRecord overwrites before the grids are
    // shown with an order.
    for (int c = 0; c < 5; ++c) Grid(kOstContractGrid)->SetItemText(0, c, "");
    const char* order[9] = {"", "Sell", "O", "U", "123456789", "1234567.8912", "WHS", "1234567890", "WWWWWWWWWWWW"};
    for (int c = 0; c < 9; ++c) Grid(kOstOrderGrid)->SetItemText(0, c, order[c]);
    const char* terms[11] = {"123456789", "AON", "123456789", "1234567.8912", "DAY", "04JUL2003",
                             "MOD",       "CXL", "TRD",       "REJ",          " "};
    for (int c = 0; c < 11; ++c) Grid(kOstTermsGrid)->SetItemText(0, c, terms[c]);
    const char* trade[4] = {"123456789", "1234567.8912", "12:45", "200306240000194"};
    for (int r = 0; r < kOstPageSize; ++r)
        for (int c = 0; c < 4; ++c) Grid(kOstTradeGrid)->SetItemText(r, c, trade[c]);
    // The captions in columns 0, 2 and 4 are written only here. DisplayRecord and
    // ShowWeightedAverage fill columns 1, 3 and 5, so clearing the whole row elsewhere would lose
    // the captions.
    const char* totals[6] = {"Qty. trd. today: ", "123456789", "O/S Bal: ", "123456789", "Wt Avg Price: ", "123456789"};
    for (int c = 0; c < 6; ++c) Grid(kOstTotalsGrid)->SetItemText(0, c, totals[c]);
}

void COrderStatusWin::FillMarketList() {
    // Called at creation and again on every opening, so the list follows the session's present
    // state; clearing first keeps "CO" from being added twice.
    ClearEditItems(kOstMarketEdit);
    // Only the derivatives market has order status here: a "CM" session adds nothing to choose.
    if (SessionExists() && gApp.m_MarketSession[1].m_bActive.Load() != 0) AddEditItem(kOstMarketEdit, "CO", 1);
    SelectEditItem(kOstMarketEdit, "CO", 1, 0);
    SetEditListWrap(kOstMarketEdit, 1);
}

// Swaps the two faces of the window: the entry fields, or the five grids. The title and status
// line belong to both and are left alone. It changes visibility only; the frame's height is
// Layout's work.
void COrderStatusWin::ShowEntry(bool entry) {
    for (int slot : {kOstMarketEdit, kOstNumberEdit})
        if (CWidgetWnd* c = GetControl(slot)) c->ShowWindow(entry ? SW_SHOW : SW_HIDE);
    for (int slot : {kOstMarketLabel, kOstNumberLabel})
        if (CWidgetWnd* l = GetLabel(slot)) l->ShowWindow(entry ? SW_SHOW : SW_HIDE);
    for (UINT id = 1; id <= 5; ++id)
        if (CGridCtrl* g = Grid(id)) g->ShowWindow(entry ? SW_HIDE : SW_SHOW);
}

void COrderStatusWin::OnSize(UINT type, int cx, int cy) {
    // Widths follow the window while heights stay fixed. With cx 600 and a factor of 1.0 each grid
    // starts at 2 and is 596 wide; the lower limit of 10 keeps a very narrow window from producing
    // a negative width.
    CMDIChildView::OnSize(type, cx, cy);
    const int margin = OstScaled(2, OstXFactor());
    for (const OstGridPlace& p : kOstGrids)
        if (CGridCtrl* g = Grid(p.id)) g->MoveWindow(margin, p.top, std::max(cx - 2 * margin, 10), p.bottom - p.top);
    if (CWidgetWnd* title = GetLabel(kOstTitleLabel)) title->MoveWindow(OstScaled(10, OstXFactor()), 2, std::max(cx - 2 * OstScaled(10, OstXFactor()), 10), 15);
    if (CWidgetWnd* status = GetLabel(kOstStatusLabel)) status->MoveWindow(0, std::max(cy - kOstStatusHeight, 0), cx, kOstStatusHeight);
}

// ---- messages ----

LRESULT COrderStatusWin::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The two answer messages belong to the two ways Fetch can go: WM_MESSAGE_TEXT brings the row
    // it posted to this same window, WM_HOST_DATA the host's reply to the request.
    switch (msg) {
    case WM_OPEN_WINDOW: return OnOpenWindow(lParam);
    case WM_MESSAGE_TEXT: return OnLocalRecord(wParam, lParam);
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_COLOURS_CHANGED: ApplyColours(); return 1;
    default: return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
}

// Opening through the framework and opening by WM_OPEN_WINDOW run the same code, so both start
// from a clean entry state.
BOOL COrderStatusWin::OpenView(WPARAM, LPARAM lParam) { return static_cast<BOOL>(OnOpenWindow(lParam)); }

// Callers pass 2 when the number edit is to take the keyboard, and 1 once an order is on display.
// With both set, the frame's default is changed along with its current value.
void COrderStatusWin::SetFocusFlags(uint8_t value, bool both) {
    if (CMDIChild* frame = GetFrame()) {
        frame->SetFocusOnShow(value);
        if (both) frame->SetDefaultFocusOnShow(value);
    }
}

LRESULT COrderStatusWin::OnOpenWindow(LPARAM lParam) {
    // Comes first so that a query still under way is given up before the fields are filled for the
    // new one; its late answer is then dropped by OnHostData.
    Reset();
    const ORDER_ACTION_REQUEST request = OpenRequest(lParam);
    SetFocusFlags(2, true);
    m_bMenuShown = 0;
    if (CMDIChild* frame = GetFrame()) {
        frame->SetWindowText(kOstTitle);
        frame->ShowChild(SW_SHOW);
    }
    m_nState = 0;
    ShowEntry(true);
    for (int slot : {kOstMarketEdit, kOstNumberEdit})
        if (CWidgetWnd* c = GetControl(slot)) c->EnableWindow(slot == kOstNumberEdit ? TRUE : FALSE);
    FillMarketList();
    // Any market other than 0 counts as 1, which keeps the index inside the two-element memory of
    // order numbers.
    const int market = request.nMarket == 0 ? 0 : 1;
    // A full order number replaces the remembered one; a short one (or 0) keeps it.
    m_dRemembered[market] = ostatus::KeptOrderNumber(m_dRemembered[market], request.dOrderNumber);
    if (CWidgetWnd* edit = GetControl(kOstNumberEdit)) edit->SetWindowText(ostatus::OrderNumberText(m_dRemembered[market]));
    ShowStatus("");
    // Last, because it ends by putting the focus on the number edit, which must already be
    // visible, enabled and filled.
    Layout(0);
    return 1;
}

// Sizes the frame for one of the two faces: 0 for entry, anything else for the order display. It
// also sets the title and the focus, so callers run it together with ShowEntry to change face
// completely.
void COrderStatusWin::Layout(int n) {
    CMDIChild* frame = GetFrame();
    const bool caption = frame != nullptr && frame->HasCaption();
    const int captionHeight = GetSystemMetrics(SM_CYCAPTION);
    if (frame != nullptr) {
        RECT r{};
        frame->GetWindowRect(&r);
        // GetWindowRect gives screen coordinates, but a child frame is moved in its parent's
        // coordinates; without the conversion the frame would jump by the parent's offset.
        if (CWidgetWnd* parent = frame->GetParent()) parent->ScreenToClient(&r);
        int top = r.top;
        int height = 0;
        if (n == 0) {
            // With a caption of 19 pixels the entry face is 100 + 19 + 2 = 121 high.
            height = 100 + (caption ? captionHeight + 2 : 0);
        } else {
            height = 180;
            // The display face is a fixed 180 high and moves up by the caption's height instead of
            // growing: a top of 50 with a caption of 19 becomes 31, and a top of 10 stops at 0.
            if (caption) top = std::max(0, top - captionHeight);
        }
        frame->MoveWindow(r.left, top, r.right - r.left, height);
        frame->Invalidate();
    }
    if (n == 0) {
        if (CWidgetWnd* title = GetLabel(kOstTitleLabel)) title->SetWindowText(kOstTitle);
        SetFocus();
        if (CWidgetWnd* edit = GetControl(kOstNumberEdit)) edit->SetFocus();
        if (frame != nullptr) frame->SetFocusOnShow(2);
    } else {
        char time[16] = {};
        CUtility::SecondsToTimeText(0, time);
        if (CWidgetWnd* title = GetLabel(kOstTitleLabel)) title->SetWindowText(std::string(kOstShownTitle) + time);
        gApp.m_Utility.FocusDefaultWindow();
    }
    // Read after the frame was resized, so the status line lands on the new bottom edge.
    RECT client{};
    GetClientRect(&client);
    if (CWidgetWnd* status = GetLabel(kOstStatusLabel))
        status->MoveWindow(0, std::max<int>(client.bottom - kOstStatusHeight, 0), client.right, kOstStatusHeight);
    Invalidate();
}

void COrderStatusWin::Reset() {
    // Returns the data to the entry state: no query, no trades, no status object. It does not
    // touch visibility, size or the remembered order numbers, which are left to the callers.
    m_nState = 0;
    // Must be tested before the flag is cleared. A request already sent will still be answered,
    // and this mark is what lets OnHostData tell that answer from the next query's.
    if (m_bWaiting != 0) m_Abandoned.Abandon();
    m_bWaiting = 0;
    m_Activities.clear();
    // -1 means no trade is shown, so that m_nLastShown + 1 is the count of trades reached so far,
    // also for an empty list.
    m_nLastShown = -1;
    m_pStatus.reset();
    for (int slot : {kOstMarketEdit, kOstNumberEdit})
        if (CWidgetWnd* c = GetControl(slot)) c->EnableWindow(slot == kOstNumberEdit ? TRUE : FALSE);
}

void COrderStatusWin::HideView() {
    // Done before hiding, so an answer that reaches the hidden window finds no query and is
    // discarded.
    Reset();
    ShowStatus("");
    CMDIChildView::HideView();
}

// ---- the query ----

void COrderStatusWin::OnDefaultAction() {
    // Starts a query from the entry fields. Fetch either posts a local row or sends a host
    // request, and the display follows when the matching message arrives; nothing is drawn here. A
    // query under way or an order on display blocks a second start.
    if (m_bWaiting != 0 || m_nState == 1) return;
    CWidgetWnd* marketEdit = GetControl(kOstMarketEdit);
    CWidgetWnd* numberEdit = GetControl(kOstNumberEdit);
    if (marketEdit == nullptr || numberEdit == nullptr) return;
    const std::string marketText = marketEdit->GetWindowTextString();
    const std::string numberText = numberEdit->GetWindowTextString();
    // At least 7 characters are needed. The length is tested before the market, so a short number
    // is reported even when no market can be used.
    if (numberText.size() <= 6) {
        ShowStatus(::LoadString(kOrderStatusNumberRequired));
        return;
    }
    // Only the "CO" market has order status here.
    if (marketText != "CO") {
        ShowStatus(::LoadString(kOrderStatusLogIntoCo));
        return;
    }
    const int market = 1;
    // A double holds whole numbers exactly up to 2^53, about 9.0e15, so a 15-digit number such as
    // 200306240000194 passes through unchanged.
    const double number = std::atof(numberText.c_str());
    m_dRemembered[market] = number;
    m_pStatus = std::make_unique<COrderStatusFO>();
    m_Activities.clear();
    // Result 0 means the local row was posted, kOrderStatusSent that a host answer is awaited,
    // another positive value is the string id of an error, and a negative one leaves the status
    // line blank. The sent value is positive too, so it has to be tested before the general error
    // case.
    const int result = Fetch(market, number);
    if (result == 0) {
        // Set after the post but in time: OnLocalRecord runs from the message loop once this
        // method has returned, and it turns the row away unless the state is 1.
        m_nState = 1;
        SetFocusFlags(1, true);
        m_bMenuShown = 0;
    } else if (result == static_cast<int>(kOrderStatusSent)) {
        m_nState = 1;
        // The keyboard stays with the window, where Escape can end the wait.
        SetFocus();
        marketEdit->EnableWindow(FALSE);
        numberEdit->EnableWindow(FALSE);
        ShowStatus(::LoadString(kOrderStatusSent));
    } else if (result > 0) {
        // The state stays 0 and the edits stay enabled, so the user can correct the number and try
        // again; the next try replaces the status object.
        ShowStatus(::LoadString(static_cast<UINT>(result)));
    } else {
        ShowStatus("");
    }
}

int COrderStatusWin::Fetch(int market, double orderNumber) {
    ORDER_STATUS_RECORD record{};
    record.nUserType = COrderStatus::SessionUserType(market);
    record.nMarketIndex = static_cast<int16_t>(market);
    // Kept because the host's answer lacks the number; OnHostData writes it back into the row.
    m_dQueried = orderNumber;
    UINT error = 0;
    // A refusal needs a nonzero id, since the caller reads 0 as a row on its way.
    if (m_pStatus->CanRequestStatus(market, &error) == 0) return static_cast<int>(error);
    // The user type chooses the source: 1 to 3 (the CONTROL and INQUIRY users) ask the host, while
    // 0, 4 and 5 (dealers and the corporate and branch managers) read the local database. Type 6,
    // ADMIN, falls to the default and gets neither.
    switch (record.nUserType) {
    case 1:
    case 2:
    case 3:
        // Waiting only once the request is on its way: a refused post returns to entry.
        if (m_pStatus->SendStatusRequest(m_Activities, orderNumber, ' ') == 0) return 65109;
        m_bWaiting = 1;
        return static_cast<int>(kOrderStatusSent);
    case 0:
    case 4:
    case 5:
        if (m_pStatus->ReadOrderRow(orderNumber, market, &record) == 0) return static_cast<int>(kOrderStatusNotAvailable);
        // The local row goes through a message as the host's answer does, so both are displayed
        // after OnDefaultAction has set its state. The size given here is what OnLocalRecord
        // checks in the high word of wParam.
        if (!gApp.m_Utility.PostToWindow(this, WM_MESSAGE_TEXT, 0, &record, static_cast<WORD>(sizeof record)))
            return 65109;
        return 0;
    default: return -1;
    }
}

LRESULT COrderStatusWin::OnLocalRecord(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    const bool locked = lParam != 0 && gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr;
    // The row is taken only if it is complete and its query still stands. If Escape is pressed
    // before it arrives, Reset has set the state to 0 and removed the status object, and the row
    // is dropped. The waiting flag keeps a local row from being shown while a host answer is due.
    if (!locked || HIWORD(wParam) < sizeof(ORDER_STATUS_RECORD) || m_pStatus == nullptr || m_nState != 1 || m_bWaiting) {
        if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    ORDER_STATUS_RECORD record{};
    // Copied out before the block is released, as data must not be read afterwards.
    std::memcpy(&record, data, sizeof record);
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    Layout(1);
    ShowEntry(false);
    m_pStatus->SetStatusRecord(record);
    // An empty list is what makes DisplayRecord load the trades from the database.
    m_Activities.clear();
    DisplayRecord();
    return 1;
}

LRESULT COrderStatusWin::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    const bool locked = lParam != 0 && gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr;
    if (!locked) {
        if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    const auto* msg = static_cast<const uint8_t*>(data);
    const size_t length = HIWORD(wParam);
    HOST_MSG_HEADER header{};
    if (length >= sizeof header) std::memcpy(&header, msg, sizeof header);
    // The answer of a query given up on (Escape, another order) comes first; it is not this one's.
    if (length < sizeof header || header.nTransactionCode != TC_ORDER_STATUS_RESP || m_Abandoned.TakeStale() ||
        m_bWaiting == 0 || m_pStatus == nullptr) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    // Cleared before the answer is examined, so a refusal leads back to a usable entry form as
    // well.
    m_bWaiting = 0;
    for (int slot : {kOstMarketEdit, kOstNumberEdit})
        if (CWidgetWnd* c = GetControl(slot)) c->EnableWindow(slot == kOstNumberEdit ? TRUE : FALSE);
    ShowStatus("");
    const int checked = m_pStatus->CheckStatusAnswer(msg, length);
    if (checked != 1) {
        std::string text;
        if (checked == 0) {
            // The low byte of wParam carries the market, which decides where the refusal text
            // starts.
            const int market = static_cast<int>(wParam & 0xFF);
            if (market != 0 && market != 1) {
                gApp.m_Utility.ReleaseMessage(lParam, 1);
                return 1;
            }
            // The host's text within its 128 bytes and what came, shown as plain text up to its point.
            const size_t at = market == 0 ? 52 : 54;
            // Guards the subtraction below, which is unsigned and would wrap to a huge count for a
            // message that ends before the text. With market 1 and 100 bytes, the text is limited
            // to 100 - 54 = 46 bytes.
            if (length > at) {
                const size_t n = std::min(order_status_wire::kErrorTextLength, length - at);
                text = std::string(reinterpret_cast<const char*>(msg + at), strnlen(reinterpret_cast<const char*>(msg + at), n));
            }
            // Without a point, find gives npos and the whole text stays.
            text = text.substr(0, text.find('.'));
            // Control characters such as line breaks would upset the one-line status label.
            for (char& c : text)
                if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        } else {
            text = ::LoadString(kOrderStatusNotAvailable);
        }
        // The refusal text is a copy by now; msg points into the block and is not used after this.
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        // Back to state 0, so that Enter can start a new query and the focus returns to the number
        // edit.
        m_nState = 0;
        m_pStatus.reset();
        ShowStatus(text);
        if (CWidgetWnd* edit = GetControl(kOstNumberEdit)) edit->SetFocus();
        return 1;
    }
    m_Activities.clear();
    m_pStatus->AddAnswerActivities(msg, length, m_Activities);
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    // The answer carries no order number: the one asked for stands in for it.
    ORDER_STATUS_RECORD record = m_pStatus->Record();
    record.row.dOrderNumber = m_dQueried;
    m_pStatus->SetStatusRecord(record);
    Layout(1);
    ShowEntry(false);
    DisplayRecord();
    return 1;
}

// ---- the display ----

void COrderStatusWin::DisplayRecord() {
    // Fills every grid from the status object. Both answer handlers call it after setting the
    // record, and the object must exist. The contract cells are written first because
    // ShowWeightedAverage reads the symbol back from there.
    COrderStatus& s = *m_pStatus;
    const ldb_order_info& r = s.Record().row;
    char text[128];
    auto cell = [&](UINT grid, int column, const std::string& value) { Grid(grid)->SetItemText(0, column, value); };
    // Clears the shared buffer before each call, because some text methods may write nothing and
    // the previous cell's text would show again. The calls through the member pointer are still
    // virtual, so the market's own class supplies the text. The 128 bytes cover the 100 those
    // methods may use.
    auto getter = [&](UINT grid, int column, void (COrderStatus::*get)(char*)) {
        std::memset(text, 0, sizeof text);
        (s.*get)(text);
        cell(grid, column, text);
    };
    std::memset(text, 0, sizeof text);
    CUtility::GetOrderTypeAbbreviation(r.iBookType, r.iTermsFlag, text);
    cell(kOstContractGrid, 0, text);
    cell(kOstContractGrid, 1, "");
    cell(kOstContractGrid, 2, OstFixed(r.cInstrumentName, sizeof r.cInstrumentName));
    cell(kOstContractGrid, 3, OstFixed(r.cSymbol, sizeof r.cSymbol));
    const std::string series = OstFixed(r.cSeries, sizeof r.cSeries);
    // "XX" is the filler for no series, and likewise for no option type below; both are shown as
    // blank cells.
    cell(kOstContractGrid, 4, series == "XX" ? "" : series);
    std::memset(text, 0, sizeof text);
    // An expiry of -1 means there is no date, and the cleared buffer then gives an empty cell.
    if (r.lExpiryDate != -1) CUtility::SecondsToDateText(r.lExpiryDate, text);
    cell(kOstContractGrid, 5, text);
    // Only the first three characters are compared, so every instrument name that begins with FUT
    // is treated as a future and has no strike price to show.
    if (std::strncmp(r.cInstrumentName, "FUT", 3) == 0) cell(kOstContractGrid, 6, "");
    else getter(kOstContractGrid, 6, &COrderStatus::GetStrikePriceText);
    const std::string option = OstFixed(r.cOptionType, sizeof r.cOptionType);
    cell(kOstContractGrid, 7, option == "XX" ? "" : option);

    getter(kOstOrderGrid, 0, &COrderStatus::GetOrderNumberText);
    getter(kOstOrderGrid, 1, &COrderStatus::GetBuySellText);
    getter(kOstOrderGrid, 2, &COrderStatus::GetOpenCloseText);
    cell(kOstOrderGrid, 3, std::to_string(static_cast<int>(static_cast<unsigned char>(r.cCoverUncover))));
    std::memset(text, 0, sizeof text);
    CUtility::FormatAmountInt(r.lVolume, text);
    cell(kOstOrderGrid, 4, text);
    getter(kOstOrderGrid, 5, &COrderStatus::GetOrderPriceText);
    getter(kOstOrderGrid, 6, &COrderStatus::GetProClientText);
    cell(kOstOrderGrid, 7, OstFixed(r.cAccountNumber, sizeof r.cAccountNumber));
    cell(kOstOrderGrid, 8, OstFixed(r.cParticipant, sizeof r.cParticipant));

    getter(kOstTermsGrid, 0, &COrderStatus::GetDisclosedQtyText);
    getter(kOstTermsGrid, 1, &COrderStatus::GetOrderTermsText);
    getter(kOstTermsGrid, 2, &COrderStatus::GetMinFillQtyText);
    getter(kOstTermsGrid, 3, &COrderStatus::GetTriggerPriceText);
    getter(kOstTermsGrid, 4, &COrderStatus::GetValidityText);
    getter(kOstTermsGrid, 5, &COrderStatus::GetGoodTillDateText);
    char mod[100] = {}, cxl[100] = {}, trd[100] = {}, rej[100] = {};
    s.GetIndicatorTexts(mod, cxl, trd, rej);
    cell(kOstTermsGrid, 6, mod);
    cell(kOstTermsGrid, 7, cxl);
    cell(kOstTermsGrid, 8, trd);
    cell(kOstTermsGrid, 9, rej);
    std::memset(text, 0, sizeof text);
    s.GetColOrderTypeText(text);
    cell(kOstTermsGrid, 10, text);

    // Local trades come from the database; the host's are in the activities already.
    if (m_Activities.empty()) {
        char traded[100] = {};
        s.LoadTradeActivities(m_Activities, traded);
        cell(kOstTermsGrid, 8, traded);
    } else {
        cell(kOstTermsGrid, 8, "");
    }
    ClearTradeGrid();
    const int shown = std::min<int>(kOstPageSize, static_cast<int>(m_Activities.size()));
    for (int i = 0; i < shown; ++i) FillTradeRow(i, i);
    // With 5 trades, 3 are shown and the index is 2; with none it is -1, and both paging
    // directions then report that there is nothing further.
    m_nLastShown = static_cast<int16_t>(shown - 1);

    getter(kOstTotalsGrid, 1, &COrderStatus::GetQtyTradedTodayText);
    getter(kOstTotalsGrid, 3, &COrderStatus::GetOutstandingBalanceText);
    ShowWeightedAverage();
    for (UINT id = 1; id <= 5; ++id) Grid(id)->Invalidate();
}

void COrderStatusWin::ClearTradeGrid() {
    for (int r = 0; r < kOstPageSize; ++r)
        for (int c = 0; c < 4; ++c) Grid(kOstTradeGrid)->SetItemText(r, c, "");
}

void COrderStatusWin::FillTradeRow(int row, int index) {
    // An index outside the list leaves the row as it is; callers that page clear the grid first,
    // so such a row stays blank.
    if (index < 0 || index >= static_cast<int>(m_Activities.size()) || m_pStatus == nullptr) return;
    const ORDER_STATUS_ACTIVITY_REC& a = m_Activities[static_cast<size_t>(index)];
    CGridCtrl* g = Grid(kOstTradeGrid);
    char text[128] = {};
    CUtility::FormatAmountInt(a.lFillQty, text);
    g->SetItemText(row, 0, text);
    std::memset(text, 0, sizeof text);
    // Goes through the status object, so trade prices get the same formatting as the order's own
    // price.
    m_pStatus->GetPriceText(a.lFillPrice, text);
    g->SetItemText(row, 1, text);
    char time[16] = {};
    CUtility::FormatDateTime(a.lActivityTime, nullptr, time);
    g->SetItemText(row, 2, time);
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(a.lFillNumber));
    g->SetItemText(row, 3, text);
}

// Averages all trades of the order, not only the page on view. The prices are in hundredths. For
// 100 at 12550 and 300 at 12650 with a multiplier of 1000, the sum is 12,550,000 + 37,950,000 =
// 50,500,000; divided by 400 and by 1000 that gives 126.25.
void COrderStatusWin::ShowWeightedAverage() {
    MULTPREC mp{1000, 2, 0, 0};
    const std::string symbol = OstTrimmedText(Grid(kOstContractGrid)->GetItemText(0, 3).c_str());
    if (SessionExists()) gApp.m_Utility.GetSymbolMultPrec(symbol, &mp);
    // A zero multiplier would make the sum zero and the division undefined, so 1000 takes its
    // place; as it is multiplied in and divided out again, its size does not change the average.
    const double multiplier = mp.lMultiplier != 0 ? mp.lMultiplier : 1000;
    double sum = 0;
    double quantity = 0;
    for (const ORDER_STATUS_ACTIVITY_REC& a : m_Activities) {
        sum += a.lFillPrice / 100.0 * a.lFillQty * multiplier;
        quantity += a.lFillQty;
    }
    CGridCtrl* totals = Grid(kOstTotalsGrid);
    // Covers an order without trades, where dividing by the quantity would fail.
    if (sum == 0 || quantity == 0) totals->SetItemText(0, 5, "-");
    else totals->SetItemDouble(0, 5, sum / quantity / multiplier, 1, mp.lPrecision);
}

// ---- paging ----

void COrderStatusWin::OnPageKey(UINT key) {
    // Paging needs an order on display. The state is 1 during a host wait as well, so the waiting
    // flag is tested separately.
    if (m_nState != 1 || m_bWaiting != 0) return;
    ShowStatus("");
    const int n = static_cast<int>(m_Activities.size());
    // Index of the last trade on view; all four keys work out the new page from it and the number
    // of trades.
    const int i = m_nLastShown;
    switch (key) {
    case VK_NEXT: {
        if (i + 1 >= n) {
            ShowStatus(::LoadString(61235));
            return;
        }
        ClearTradeGrid();
        // The last page may be short: with 5 trades and index 2, two rows are filled with trades 3
        // and 4, the third stays blank and the index becomes 4.
        const int count = std::min(kOstPageSize, n - i - 1);
        for (int k = 0; k < count; ++k) FillTradeRow(k, i + 1 + k);
        m_nLastShown = static_cast<int16_t>(i + count);
        break;
    }
    case VK_PRIOR: {
        if (i + 1 <= kOstPageSize) {
            ShowStatus(::LoadString(65088));
            return;
        }
        // The number of trades taken as the present page: 2 for index 4, since 5 % 3 is 2, and a
        // full 3 for index 5, where the remainder is 0.
        int k = (i + 1) % kOstPageSize;
        if (k == 0) k = kOstPageSize;
        // For index 4 this is 3, so the page before it shows trades 0 to 2 and the index becomes
        // 2.
        const int first = i - k + 1;
        ClearTradeGrid();
        // Reaching this point means index 3 or more, hence at least 4 trades, so the page is full.
        const int count = std::min(kOstPageSize, n);
        for (int r = count - 1, index = first - 1; r >= 0; --r, --index) FillTradeRow(r, index);
        m_nLastShown = static_cast<int16_t>(first - 1);
        break;
    }
    case VK_HOME: {
        // The first page is already on view, whether full or short.
        if (i <= 2) return;
        ClearTradeGrid();
        const int count = std::min(kOstPageSize, n);
        for (int r = 0; r < count; ++r) FillTradeRow(r, r);
        m_nLastShown = static_cast<int16_t>(count - 1);
        break;
    }
    case VK_END: {
        // Past this test there are more than 3 trades, as a shorter list is wholly on view from
        // the start; the indexes below therefore start at 1 or higher.
        if (i + 1 >= n) return;
        ClearTradeGrid();
        // Shows the last three trades as a full page: with 5 trades these are 2, 3 and 4, whereas
        // paging down would show only 3 and 4.
        for (int r = 0; r < kOstPageSize; ++r) FillTradeRow(r, n - kOstPageSize + r);
        m_nLastShown = static_cast<int16_t>(n - 1);
        break;
    }
    default: return;
    }
    Grid(kOstTradeGrid)->Invalidate();
}

// ---- keys, focus, notifications ----

void COrderStatusWin::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
    // Reached when the window itself has the focus, as it does during a host wait; Escape then
    // gives up the query by way of HideView and Reset.
    if (IsPageKey(nChar)) {
        OnPageKey(nChar);
        return;
    }
    if (nChar == VK_ESCAPE) {
        HideView();
        return;
    }
    CMDIChildView::OnKeyDown(nChar, repeat, flags);
}

void COrderStatusWin::OnSetFocus(CWidgetWnd* oldWnd) {
    CWidgetWnd::OnSetFocus(oldWnd);
    // While waiting the state is already 1, so without this return the branch below would pass the
    // keyboard on and Escape would no longer reach the window.
    if (m_bWaiting != 0) return;
    if (m_nState == 1) {
        SetFocusFlags(1, true);
        gApp.m_Utility.FocusDefaultWindow();
    } else {
        SetFocusFlags(2, true);
        if (CWidgetWnd* edit = GetControl(kOstNumberEdit)) edit->SetFocus();
    }
}

void COrderStatusWin::OnActivatePane(int) { SetFocusFlags(1, true); }

BOOL COrderStatusWin::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr) return CMDIChildView::OnNotify(wParam, lParam, result);
    const UINT id = static_cast<UINT>(wParam);
    CGridCtrl* grid = Grid(id);
    // Both the id and the sending window are compared, so an edit whose id equals a grid's is not
    // taken for one, and the record is read as GRIDNOTIFY only when a grid sent it.
    if (grid != nullptr && hdr->hwndFrom == grid->GetSafeHwnd())
        return OnGridNotify(id, reinterpret_cast<const GRIDNOTIFY*>(lParam), result);
    // The edits report keys as codes up to 0xFF. The common Windows notifications are negative
    // numbers, very large as UINT, and go to the base class with those of other controls.
    if (hdr->code > 0xFF || id > kOstNumberEdit) return CMDIChildView::OnNotify(wParam, lParam, result);
    const UINT code = reinterpret_cast<const CTRLNOTIFY*>(lParam)->hdr.code;
    if (result) *result = 1;
    ShowStatus("");
    if (code == VK_ESCAPE) {
        // The first Escape only ends the menu state and keeps the window; the next one hides it.
        if (m_bMenuShown != 0) {
            m_bMenuShown = 0;
            if (GetFrame() != nullptr) GetFrame()->SetFocusOnShow(1);
            if (result) *result = 0;
            return TRUE;
        }
        HideView();
        return TRUE;
    }
    // Comes after the Escape test, so during a wait every other key from the edits is swallowed
    // but the wait can still be ended.
    if (m_bWaiting != 0) return TRUE;
    if (IsPageKey(code)) {
        OnPageKey(code);
        return TRUE;
    }
    // With an order on display the entry fields are hidden, so Tab must not move the focus to
    // them.
    if (code == VK_TAB && m_nState != 0) return TRUE;
    return CMDIChildView::OnNotify(wParam, lParam, result);
}

BOOL COrderStatusWin::OnGridNotify(UINT id, const GRIDNOTIFY* note, LRESULT* result) {
    if (result) *result = 1;
    const UINT code = note->hdr.code;
    // Tooltips and header clicks are handled before the status line is cleared, so moving the
    // mouse over a grid doesn't wipe a message the user is reading.
    if (code == GN_TOOLTIP) {
        const char* const* tips = id == kOstContractGrid ? kOstContractTips
                                  : id == kOstOrderGrid  ? kOstOrderTips
                                  : id == kOstTermsGrid  ? kOstTermsTips
                                                         : nullptr;
        const int columns = id == kOstContractGrid ? 8 : id == kOstOrderGrid ? 9 : 11;
        // A tip is given only over a cell with text. The trade and totals grids have no tip table,
        // which the null test catches before the column count matters.
        const bool filled = tips != nullptr && note->column >= 0 && note->column < columns &&
                            !OstTrimmedText(Grid(id)->GetItemText(0, note->column).c_str()).empty();
        // For this code extra holds the address of the string to fill; for GN_KEYDOWN it holds the
        // key.
        if (filled && note->extra != 0) *reinterpret_cast<std::string*>(note->extra) = tips[note->column];
        if (result) *result = filled ? 1 : 0;
        return TRUE;
    }
    if (code == GN_HEADERCLICK) {
        if (id == kOstTradeGrid && note->column >= 0 && note->column < 4) {
            CGridCtrl* g = Grid(kOstTradeGrid);
            const int c = note->column;
            // Folds the column to width 0, or restores the width that CreateGrids stored.
            g->SetColumnWidth(c, g->GetColumnWidth(c) > 0 ? 0 : m_TradeWidths[static_cast<size_t>(c)], 1);
        }
        if (result) *result = 0;
        return TRUE;
    }
    ShowStatus("");
    // Tested ahead of the waiting flag, so Escape from a grid can also give up a pending query.
    if (code == GN_KEYDOWN && static_cast<UINT>(note->extra) == VK_ESCAPE) {
        HideView();
        return TRUE;
    }
    if (m_bWaiting != 0) return TRUE;
    if (code == GN_RBUTTONDOWN) {
        ShowMenu(true);
        return TRUE;
    }
    if (code == GN_KEYDOWN) {
        const UINT key = static_cast<UINT>(note->extra);
        if (IsPageKey(key)) {
            OnPageKey(key);
            // The key has been used for paging, and 0 is reported in place of the 1 set at the
            // top.
            if (result) *result = 0;
        }
    }
    return TRUE;
}
