// The secondary previous-trades window: creation, the page a model hands it, the keys handed to
// the trade window, the market data answer, the menu and the frame.
#include "trades/prevtrades.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "orderentry/otinitiator.h"
#include "platform/dc.h"
#include "platform/keys.h"
#include "printing/printview.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/windowcommands.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "trades/prevtrdanswer.h"
#include "trades/tradewindow.h"

namespace {

// Shows pages that a model pushes into it, without owning the model. ShowPage or ShowPageCM stores
// the model and draws its page; later page keys ask that model to move and redraw from its
// members. The stored pointer is cleared by ModelGone, and the destructor clears the model's
// pointer back, so either side may go first. Grid notifications turn clicks into order requests
// and, while a trade window is open, pass keys on to it. Market data from the host refreshes the
// summary only if its token matches the one shown. m_nMarket, set by each display, steers the
// redraw, the menu and most order requests.
constexpr int kPtwNumericIdBase = 34000;
constexpr int kPtwTitleLabel = 0;
constexpr int kPtwStatusLabel = 1;
constexpr int16_t kPtwStatsAnswer = 1141;

// Reads a fixed-width field that may fill its whole width without a null: at most size characters
// are taken and trailing spaces dropped, so "ABC   " gives "ABC".
std::string PtwText(const char* field, size_t size) {
    std::string s(field, strnlen(field, size));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The size comes from the array itself. Longer text is cut to N - 1 characters and the rest stays
// zero, so the result always ends in a null: "ABCDE" into char[4] gives "ABC".
template <size_t N>
void PtwPut(char (&to)[N], const std::string& text) {
    std::memset(to, 0, N);
    std::memcpy(to, text.data(), std::min(text.size(), N - 1));
}

CWnd* PtwTradeWindow() { return CUtility::GetTopWindowOfKind(WT_TRADE_WINDOW); }

// The window is looked up again for each key, as it may have closed since the last one; without it
// the key is dropped. SendMessage returns only after the trade window has handled the key.
void PtwSendTradeKey(UINT key, int32_t number) {
    if (CWnd* trade = PtwTradeWindow()) trade->SendMessage(WM_TRADE_LIST_KEY, key, number);
}

}  // namespace

void CPrevTrades::Register() {
    CAppFactory::RegisterViewClass("CPrevTrades", [] { return static_cast<CMDIChildView*>(new CPrevTrades()); });
}

CPrevTrades::CPrevTrades() : CMDIChildView(WT_PREVIOUS_TRADES, 0, 2), m_Grids(false, 17) {}

CPrevTrades::~CPrevTrades() {
    // The model outlives a window closed first: it must not hand a page to a window gone.
    if (m_pModel != nullptr) m_pModel->m_pTradesWnd = nullptr;
}

void CPrevTrades::SetFocusOnShow(uint8_t value) {
    if (CMDIChild* frame = GetFrame()) frame->SetFocusOnShow(value);
}

// ---- creation ----

int CPrevTrades::OnCreate(CREATESTRUCT*) {
    // The grids come first, and -1 makes the creation fail if they cannot be made.
    if (!m_Grids.Create(this, m_Colours.c[1], m_Colours.c[0], m_Colours.c[2])) return -1;
    RECT client{};
    GetClientRect(&client);
    CreateLabel(std::string(21, ' ') + "Previous  Trades  as  of  ", 0x50000001,
                RECT{client.left + 10, 2, client.right - 10, 17}, this, 0, m_Colours.c[1], m_Colours.c[0], kPtwTitleLabel);
    // Below the totals and their titles.
    CreateLabel("", 0x50000001, RECT{client.left + 10, 145, client.right - 10, 160}, this, 0, m_Colours.c[4],
                m_Colours.c[3], kPtwStatusLabel);
    m_Grids.Place(client.left, client.right);
    return 0;
}

void CPrevTrades::OnSize(UINT type, int cx, int cy) {
    CMDIChildView::OnSize(type, cx, cy);
    m_Grids.Place(0, cx);
    // The floor of 1 keeps the width positive in a very narrow window: a cx of 15 would otherwise
    // give -5.
    if (CWidgetWnd* l = GetLabel(kPtwTitleLabel)) l->MoveWindow(10, 2, std::max(cx - 20, 1), 15);
    if (CWidgetWnd* l = GetLabel(kPtwStatusLabel)) l->MoveWindow(10, 145, std::max(cx - 20, 1), 15);
}

void CPrevTrades::OnPaint() {
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    dc.FillSolidRect(r, m_Colours.c[0]);
}

std::string CPrevTrades::StatusText() const {
    CWidgetWnd* l = GetLabel(kPtwStatusLabel);
    return l != nullptr ? l->GetWindowTextString() : std::string();
}

std::string CPrevTrades::TitleText() const {
    CWidgetWnd* l = GetLabel(kPtwTitleLabel);
    return l != nullptr ? l->GetWindowTextString() : std::string();
}

void CPrevTrades::ShowStatus(const std::string& text) {
    // Longer texts are cut to 128 characters.
    if (CWidgetWnd* l = GetLabel(kPtwStatusLabel)) l->SetWindowText(text.substr(0, 128));
}

void CPrevTrades::OnColoursChanged() {
    // The scheme writes no colours into this window: its own block stays in force.
    m_Grids.SetColours(m_Colours.c[1], m_Colours.c[0], m_Colours.c[2], m_Colours.c[2]);
    Invalidate();
}

// ---- what a model calls ----

void CPrevTrades::LayOutFor(bool derivatives) {
    if (derivatives) m_Grids.ApplyLayoutFO(PrevTrdSummaryTips::Derivatives);
    else m_Grids.ApplyLayoutCM(PrevTrdSummaryTips::CapitalOnCO);
}

void CPrevTrades::ShowPage(CPrimaryOTInq* model, const char* contractText, const PRVTRD_TOTALS& totals,
                           const PRVTRD_STATS& stats, const PRVTRD_ROW_FO* rows, int16_t status, int flag) {
    // Stored before the drawing, because the display reads the broker id and the pending message
    // through m_pModel. The window does not own the model.
    m_pModel = model;
    ShowReportTitle();
    DisplayResultFO(contractText, totals, stats, rows, status, flag);
}

// The last argument is ignored: this path always draws the whole page, whereas ShowPage passes its
// flag on as statsOnly.
void CPrevTrades::ShowPageCM(CPrimaryOTInq* model, const char* contractText, const PRVTRD_TOTALS& totals,
                             const PRVTRD_STATS& stats, const PRVTRD_ROW_CM* rows, int16_t) {
    m_pModel = model;
    ShowReportTitle();
    DisplayResultCM(contractText, totals, stats, rows, 0);
}

void CPrevTrades::ModelGone(const CPrimaryOTInq* model) {
    // Compared first, so that a model going away does not detach another one that has filled the
    // window since.
    if (m_pModel == model) m_pModel = nullptr;
}

void CPrevTrades::ShowReportTitle() {
    // The exchange's wall clock, as the caption shows it, whatever the PC's zone.
    char clock[16] = {};
    CUtility::SecondsToTimeText(0, clock);
    if (CWidgetWnd* l = GetLabel(kPtwTitleLabel)) l->SetWindowText(std::string(21, ' ') + "Previous  Trades  as  of  " + clock);
}

int CPrevTrades::DisplayResultFO(const char* contractText, const PRVTRD_TOTALS& totals, const PRVTRD_STATS& stats,
                                 const PRVTRD_ROW_FO* rows, int16_t status, int statsOnly) {
    // Remembered for later: OnPageKey picks the display by it, and the order requests and the menu
    // carry it.
    m_nMarket = 1;
    // With statsOnly set, the trades, totals and status text on screen stay, and only the token,
    // precision and market summary are renewed.
    if (!statsOnly) {
        m_Grids.Clear();
        ShowStatus("");
    }
    int precision = 2;
    double multiplier = 1;
    // A null contract text is looked up as an empty symbol. The multiplier comes with the
    // precision but is not used here, as the totals are shown the way the caller passed them.
    CPrevTrdGrids::SymbolPrecision(contractText != nullptr ? PtwText(contractText + 9, 22) : std::string(), &precision,
                                   &multiplier);
    // OnHostData draws later market data with this precision.
    SetPrecision(precision);
    m_Grids.SetSummaryToken(stats.lToken);
    m_Grids.ShowMarketStats(stats, precision);
    if (statsOnly) return 1;
    m_Grids.ShowContract(contractText, status, PrevTrdSummaryTips::Derivatives);
    m_Grids.ShowRowsFO(rows, m_pModel != nullptr ? m_pModel->m_Filter.cBrokerId : nullptr, precision, true);
    m_Grids.ShowTotals(totals, precision, precision);
    // 0 means no message and -1 one that must not be looked up. Any other id is a string resource;
    // it is shown once and then cleared, so that the next drawing does not repeat it.
    if (m_pModel != nullptr && m_pModel->m_nMessageId != 0 && m_pModel->m_nMessageId != -1) {
        ShowStatus(::LoadString(static_cast<UINT>(m_pModel->m_nMessageId)));
        m_pModel->m_nMessageId = 0;
    }
    return 1;
}

int CPrevTrades::DisplayResultCM(const char* contractText, const PRVTRD_TOTALS& totals, const PRVTRD_STATS& stats,
                                 const PRVTRD_ROW_CM* rows, int statsOnly) {
    m_nMarket = 0;
    int precision = 2;
    double multiplier = 1;
    CPrevTrdGrids::SymbolPrecision(contractText != nullptr ? PtwText(contractText + 9, 22) : std::string(), &precision,
                                   &multiplier);
    if (!statsOnly) {
        m_Grids.Clear();
        ShowStatus("");
    }
    // Cut to 16 bits as the capital market's token; OnHostData cuts the answer's token the same
    // way before it compares.
    m_Grids.SetSummaryToken(static_cast<int16_t>(stats.lToken));
    m_Grids.ShowMarketStats(stats, precision);
    if (statsOnly) return 1;
    m_Grids.ShowContract(contractText, 0, PrevTrdSummaryTips::CapitalOnCM);
    m_Grids.ShowRowsCM(rows, precision, "%15.0f");
    m_Grids.ShowTotals(totals, precision, precision);
    if (m_pModel != nullptr && m_pModel->m_nMessageId != 0 && m_pModel->m_nMessageId != -1) {
        ShowStatus(::LoadString(static_cast<UINT>(m_pModel->m_nMessageId)));
        m_pModel->m_nMessageId = 0;
    }
    return 1;
}

// ---- keys ----

void CPrevTrades::OnPageKey(UINT key) {
    // There is no page to move without a model. OnKeyDown passes any key but Escape, so keys that
    // do not page leave through the default case.
    if (m_pModel == nullptr) return;
    switch (key) {
    case VK_HOME: m_pModel->ShowFirstPage(); break;
    case VK_END: m_pModel->ShowLastPage(); break;
    case VK_PRIOR: m_pModel->ShowPreviousPage(); break;
    case VK_NEXT: m_pModel->ShowNextPage(); break;
    default: return;
    }
    // The model reports through this id. At -1 nothing is drawn and the id is left as it is;
    // another non-zero id means a message in the status line while the old page stays; 0 means the
    // model's members hold a new page.
    const int id = m_pModel->m_nMessageId;
    if (id == -1) return;
    if (id != 0) {
        ShowStatus(::LoadString(static_cast<UINT>(id)));
        m_pModel->m_nMessageId = 0;
        return;
    }
    // The model paged its own members: the window shows the new page.
    CPrimaryOTInq& m = *m_pModel;
    if (m_nMarket == 1)
        DisplayResultFO(m.m_ContractText, m.m_Totals, m.m_TradeStats, m.m_FORows, m.m_nSecurityStatus, 0);
    else
        DisplayResultCM(m.m_ContractText, m.m_Totals, m.m_TradeStats, m.m_CMRows, 0);
}

// The number is read back from the grid's text, in the column where the layout currently has it. 0
// stands for no trade: a missing grid, a row out of range or a blank cell, since atoi of an empty
// text is 0.
int32_t CPrevTrades::TradeNumberAt(int row) const {
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    if (g == nullptr || row < 0 || row >= g->GetRowCount()) return 0;
    return std::atoi(g->GetItemText(row, m_Grids.Column(kPtcTradeNumber)).c_str());
}

// Rows are filled from the top, so the first one without a number ends the list. With two trades,
// rows 0 and 1 count and the result is 1; an empty grid gives -1 and a full page 3.
int CPrevTrades::LastTradeRow() const {
    int row = 0;
    while (row < 4 && TradeNumberAt(row) != 0) ++row;
    return row - 1;
}

// Serves keys that reach the window itself; those typed in a grid come as GN_KEYDOWN through
// OnNotify.
void CPrevTrades::OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == VK_ESCAPE) HideView();
    else OnPageKey(nChar);
}

BOOL CPrevTrades::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    const UINT id = static_cast<UINT>(wParam);
    // Both the id and the window handle must be those of one of the three grids before lParam may
    // be read as a GRIDNOTIFY; other notifications go to the base class.
    if (hdr == nullptr || id < kPrevTrdSummaryGrid || id > kPrevTrdTotalsGrid || !m_Grids.IsGrid(id, hdr->hwndFrom))
        return CMDIChildView::OnNotify(wParam, lParam, result);
    const auto* note = reinterpret_cast<const GRIDNOTIFY*>(lParam);
    // 1 is the answer to the grid unless a case below sets 0.
    LRESULT r = 1;
    // Without a model (none yet, or the one that filled the window deleted) nothing happens.
    if (m_pModel == nullptr) {
        if (result) *result = 1;
        return TRUE;
    }
    const bool trades = id == kPrevTrdTradeGrid;
    const UINT code = note->hdr.code;
    switch (code) {
    case GN_LBUTTONDOWN:
    case GN_LDBLCLK:
        if (trades) {
            // A click asks for the cancellation of the trade in its row; a double click differs
            // only in lFetchAtOnce.
            ORDER_ACTION_REQUEST q{};
            q.nAction = kActionTradeCancel;
            q.lTradeNumber = TradeNumberAt(note->row);
            q.nRequester = kRequesterPreviousTrades;
            q.nMarket = m_nMarket;
            q.lFetchAtOnce = code == GN_LDBLCLK ? 1 : 0;
            Grid(kPrevTrdTradeGrid)->SelectRow(-1, 1, -1, -1);
            if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(q);
            SetFocusOnShow(2);
        }
        break;
    case GN_RBUTTONDOWN: ShowGridMenu(); break;
    case GN_TOOLTIP:
        if (trades && note->value == 1) {
            std::string text;
            const bool handled = m_Grids.ColumnTip(note->column, &text);
            // The grid passes the address of a string in extra. It is written only when there is a
            // tip, so the grid's own text survives otherwise.
            if (note->extra != 0 && !text.empty()) *reinterpret_cast<std::string*>(note->extra) = text;
            r = handled ? 1 : 0;
        }
        break;
    case GN_COLUMNMENU:
        if (trades) {
            // The grid's own column numbers: the display window has no user-id column.
            const int column = note->column >= 4 ? note->column + 1 : note->column;
            m_Grids.ToggleColumn(column);
        }
        r = 0;
        break;
    case GN_KEYDOWN: {
        // For this notification, extra carries the key and value the key flags.
        const UINT key = static_cast<UINT>(note->extra);
        const UINT flags = static_cast<UINT>(note->value);
        const bool tradeOpen = PtwTradeWindow() != nullptr;
        if (key == VK_ESCAPE) {
            // Escape closes one thing at a time: an open trade window gets it first, and this
            // window hides only when there is none.
            if (tradeOpen) {
                SetFocusOnShow(1);
                PtwSendTradeKey(VK_ESCAPE, 0);
                r = 0;
            } else {
                HideView();
            }
        } else if (key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME) {
            // The page keys act on this window even while a trade window is open.
            OnPageKey(key);
        } else if ((key == VK_UP || key == VK_DOWN) && tradeOpen && trades) {
            // No selection counts as row 0. With three trades and nothing selected, Down goes to
            // row 1; at either end the row stays and the same trade is sent again. An empty list
            // gives number 0, and nothing is sent.
            int row = std::max(Grid(kPrevTrdTradeGrid)->GetSelectedRow(), 0);
            if (key == VK_DOWN && row < LastTradeRow()) ++row;
            if (key == VK_UP && row > 0) --row;
            const int32_t number = TradeNumberAt(row);
            if (number == 0) r = 0;
            else PtwSendTradeKey(key, number);
        } else if (((key >= '0' && key <= '9') || (key == VK_RETURN && (flags & 0x1FF) == 0x11C)) && tradeOpen) {
            // Digits and the keypad's Enter are typed on into the trade window. In the key flags,
            // 0x1C is Enter's scan code and 0x100 the extended-key bit, so the main Enter, without
            // that bit, does not match.
            SetFocusOnShow(1);
            PtwSendTradeKey(key, 0);
            r = 0;
        }
        break;
    }
    case 13: r = 0; break;
    default: break;
    }
    if (result) *result = r;
    return TRUE;
}

void CPrevTrades::OnRButtonDown(UINT flags, CPoint point) {
    ShowGridMenu();
    SetFocusOnShow(2);
    CMDIChildView::OnRButtonDown(flags, point);
}

void CPrevTrades::OnSetFocus(CWidgetWnd* oldWnd) {
    CMDIChildView::OnSetFocus(oldWnd);
    // The trade grid takes the keyboard, so keys normally arrive as its notifications, where the
    // trade window is taken into account.
    if (CGridCtrl* g = Grid(kPrevTrdTradeGrid)) g->SetFocus();
    SetFocusOnShow(2);
}

void CPrevTrades::OnActivatePane(int) {
    if (CMDIChild* frame = GetFrame()) frame->SetDefaultFocusOnShow(1);
}

// ---- the menu ----

void CPrevTrades::ShowGridMenu() {
    // The ids given for the configuration and caption entries come back as WM_COMMAND and are
    // handled in OnGridMenuCommand.
    m_Grids.TrackMenu(this, kPrevTrdCmdConfig, kPrevTrdCmdCaption, HasFrameCaption() != 0, m_nMarket);
}

void CPrevTrades::OnGridMenuCommand(UINT id) {
    RECT client{};
    GetClientRect(&client);
    if (m_Grids.OnCommand(id, client.left, client.right)) return;
    switch (id) {
    case kPrevTrdCmdConfig:
        if (SessionExists()) {
            // The configuration is told through these application fields which window it is for,
            // so they must be set before it is opened.
            gApp.m_nConfigWindowType = m_nWindowType;
            gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(m_nWindowType, this);
            gApp.m_nConfigMode = 2;
            if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
        }
        return;
    case kPrevTrdCmdCaption: ToggleFrameCaption(0); return;
    case kPrevTrdCmdExport: m_Grids.Export(this); return;
    case kPrevTrdCmdCopy: m_Grids.Copy(this); return;
    case kPrevTrdCmdPreview: m_Grids.Print(this, ID_FILE_PRINT_PREVIEW); return;
    case kPrevTrdCmdPrint: m_Grids.Print(this, ID_FILE_PRINT); return;
    default: return;
    }
}

// ---- the host's market data, the order keys ----

LRESULT CPrevTrades::OnHostData(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) return 1;
    const void* data = nullptr;
    // A failed lock skips the reading but not the release at the end.
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
        const auto* msg = static_cast<const uint8_t*>(data);
        const size_t length = HIWORD(wParam);
        const int market = static_cast<int>(wParam & 0xFF);
        int32_t token = 0;
        PRVTRD_STATS stats{};
        const bool stats1141 = PrevTrdTransactionCode(msg, length) == kPtwStatsAnswer;
        if (stats1141 && PrevTrdParseStats(msg, length, market, &token, &stats)) {
            // The answer may be for a contract no longer shown, so its token must match the
            // summary's. For the capital market only the low 16 bits count, as the summary holds
            // no more: an answer for 70000 matches a kept 4464. Derivatives tokens are compared
            // whole.
            const int32_t shown = m_Grids.SummaryToken();
            if (market == 0 ? static_cast<int16_t>(token) == static_cast<int16_t>(shown) : token == shown)
                m_Grids.ShowMarketStats(stats, GetPricePrecision());
        }
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

LRESULT CPrevTrades::OnOrderCommand(WPARAM action) {
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    // With nothing selected the first row is used, and it is then selected so that the dealer sees
    // which trade the command is for.
    const int row = std::max(g->GetSelectedRow(), 0);
    g->SelectRow(row, 1, -1, -1);
    ORDER_ACTION_REQUEST q{};
    q.nAction = static_cast<int16_t>(LOWORD(action));
    q.lTradeNumber = TradeNumberAt(row);
    q.nRequester = kRequesterCommand;
    q.nMarket = m_nMarket;
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(q);
    return 1;
}

BOOL CPrevTrades::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    if (request == nullptr) return 1;
    ORDER_ACTION_REQUEST& r = *request;
    CGridCtrl* g = Grid(kPrevTrdTradeGrid);
    const int row = g->GetSelectedRow();
    // Only a selected row that holds a trade replaces the number; otherwise the caller's value
    // stays.
    if (row >= 0 && row <= LastTradeRow()) r.lTradeNumber = TradeNumberAt(row);
    r.nRequester = 12;
    r.lFetchAtOnce = 0;
    if (m_pModel != nullptr) {
        // The contract text is a run of fixed fields, each starting where the one before ends:
        // widths 2, 7, 22, 3, 12, 11 and 3 give offsets 0, 2, 9, 31, 34, 46 and 57. Changing one
        // width moves all that follow.
        const char* t = m_pModel->m_ContractText;
        PtwPut(r.cBook, PtwText(t + 0, 2));
        PtwPut(r.cInstrument, PtwText(t + 2, 7));
        PtwPut(r.cSymbol, PtwText(t + 9, 22));
        PtwPut(r.cSeries, PtwText(t + 31, 3));
        PtwPut(r.cExpiryDate, PtwText(t + 34, 12));
        PtwPut(r.cStrikePrice, PtwText(t + 46, 11));
        PtwPut(r.cOptionType, PtwText(t + 57, 3));
    }
    ldb_instrument_info info{};
    // Looks up the instrument just copied or, without a model, the one the caller had filled in.
    const bool known = SessionExists() && gApp.m_pDB != nullptr && gApp.m_pDB->GetInstrumentInfo(r.cInstrument, &info) == 0;
    // The market follows the instrument's number here, not m_nMarket: 201 gives 1 and 200 gives 0.
    // An unknown instrument or a missing session or database gives 0 too.
    r.nMarket = known && info.iInstrumentNumber > 200 ? 1 : 0;
    return 1;
}

// ---- frame ----

void CPrevTrades::SetFrameState() {
    const float x = SessionExists() ? gApp.m_fXFactor : 1.0f;
    // Only the 306 is scaled; the 155 added for the second value is fixed. A factor of 1 gives 306
    // and 461, a factor of 1.5 gives 459 and 614.
    CPrevTrdGrids::SetFrameLayout(this, static_cast<int>(306.0f * x), static_cast<int>(306.0f * x + 150.0f + 5.0f), 20, 1);
}

int CPrevTrades::GetNumericId() {
    // The id depends on how many windows of this type are counted at the time of the call: with
    // two it is 34002, without a session 34000.
    return kPtwNumericIdBase + (SessionExists() ? gApp.GetWindowCount(WT_PREVIOUS_TRADES) : 0);
}

LRESULT CPrevTrades::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_COLOURS_CHANGED: OnColoursChanged(); return 1;
    case WM_ORDER_COMMAND: return OnOrderCommand(wParam);
    case WM_COMMAND:
        // A zero lParam and high word mark a menu choice, as opposed to a control or an
        // accelerator. A menu id added outside this range would go to the base class and never
        // reach OnGridMenuCommand.
        if (lParam == 0 && HIWORD(wParam) == 0 && LOWORD(wParam) >= kPrevTrdCmdHeader && LOWORD(wParam) <= 22417) {
            OnGridMenuCommand(LOWORD(wParam));
            return 0;
        }
        break;
    default: break;
    }
    return CMDIChildView::WindowProc(msg, wParam, lParam);
}
