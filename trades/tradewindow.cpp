// The trade window's forms: creation, layout, the trade-number form and the trade form of both
// modes, the field fillers, the status and message lines, colours, painting, the context menu and
// the keys other windows forward to it.
#include "trades/tradewindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "orderentry/orderwindow.h"
#include "orders/ordertext.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"
#include "trades/prevtradesvlistwnd.h"
#include "trades/tradefo.h"

namespace {

// OnCommand takes these two menu ids before the base sees them, and only with a zero high word.
// They must stay clear of the field indexes, which run from 0 to 22 and are also used as control
// ids.
constexpr UINT kTradeCmdSystemConfiguration = 51;
constexpr UINT kTradeCmdToggleCaption = 52;
constexpr int kTradeFontEntry = 8;
constexpr int kTradeNumericIdBase = 22000;
constexpr COLORREF kTradeCaptionColour = 0x0064FFFF;
constexpr COLORREF kTradeStatusColour = 0x00B0C5F4;

// A field: its input mode, list sub-mode (item lists), style extras, text limit, and place
// (x in design units, y in pixels).
struct TRADE_FIELD_SPEC {
    // A list sub-mode of -1 stands in the rows that set none; the two participant fields use 3. A
    // limit of 0 means OnCreate sets no text limit at all, not a limit of zero characters.
    int mode;
    int listSubMode;
    DWORD style;
    int limit;
    int left;
    int top;
    int right;
    int bottom;
};
// Both forms draw in these two bands, each 13 pixels high. The market and trade number fields lie
// in row 2 on top of the sell cover field (268 to 298 falls within 114 to 631), so one form has to
// be hidden before the other is shown.
constexpr int kTradeRow1Top = 5, kTradeRow1Bottom = 18, kTradeRow2Top = 23, kTradeRow2Bottom = 36;
constexpr DWORD kTradeRO = ES_READONLY | ES_UPPERCASE;

// clang-format off
const TRADE_FIELD_SPEC kTradeFields[CTradeWindow::kFieldCount] = {
    {GEM_ITEMLIST, -1, kTradeRO, 0, 268, kTradeRow2Top, 298, kTradeRow2Bottom},          // 0 market
    {GEM_DIGITS, -1, ES_UPPERCASE, 16, 424, kTradeRow2Top, 604, kTradeRow2Bottom},       // 1 trade number
    {GEM_ITEMLIST, -1, kTradeRO, 0, 8, kTradeRow1Top, 18, kTradeRow1Bottom},             // 2 buy marker
    {GEM_ITEMLIST, -1, kTradeRO, 0, 26, kTradeRow1Top, 66, kTradeRow1Bottom},            // 3 buy member
    {GEM_ITEMLIST, -1, kTradeRO, 0, 74, kTradeRow1Top, 86, kTradeRow1Bottom},            // 4 book
    {GEM_ITEMLIST, -1, kTradeRO, 0, 94, kTradeRow1Top, 106, kTradeRow1Bottom},           // 5 buy open/close
    {GEM_ITEMLIST, -1, kTradeRO, 0, 114, kTradeRow1Top, 129, kTradeRow1Bottom},          // 6 buy cover
    {GEM_ITEMLIST, -1, kTradeRO, 0, 137, kTradeRow1Top, 187, kTradeRow1Bottom},          // 7 instrument
    {GEM_ALNUM, -1, ES_UPPERCASE, 10, 195, kTradeRow1Top, 275, kTradeRow1Bottom},        // 8 symbol
    {GEM_ALNUM, -1, ES_UPPERCASE, 2, 283, kTradeRow1Top, 303, kTradeRow1Bottom},         // 9 series
    {GEM_DATE, -1, ES_UPPERCASE, 0, 311, kTradeRow1Top, 381, kTradeRow1Bottom},          // 10 expiry
    {GEM_PRICE, -1, 0, 10, 389, kTradeRow1Top, 449, kTradeRow1Bottom},                   // 11 strike
    {GEM_ITEMLIST, -1, kTradeRO, 0, 457, kTradeRow1Top, 477, kTradeRow1Bottom},          // 12 option type
    {GEM_DIGITS, -1, ES_UPPERCASE, 10, 485, kTradeRow1Top, 555, kTradeRow1Bottom},       // 13 quantity
    {GEM_PRICE, -1, ES_UPPERCASE, 10, 563, kTradeRow1Top, 623, kTradeRow1Bottom},        // 14 price
    {GEM_ALNUM, -1, ES_UPPERCASE, 10, 631, kTradeRow1Top, 701, kTradeRow1Bottom},        // 15 buy account
    {GEM_ITEMLIST, 3, ES_UPPERCASE | ES_AUTOHSCROLL, 12, 709, kTradeRow1Top, 784, kTradeRow1Bottom},  // 16
    {GEM_ITEMLIST, -1, kTradeRO, 0, 8, kTradeRow2Top, 26, kTradeRow2Bottom},             // 17 sell marker
    {GEM_ITEMLIST, -1, kTradeRO, 0, 26, kTradeRow2Top, 94, kTradeRow2Bottom},            // 18 sell member
    {GEM_ITEMLIST, -1, kTradeRO, 0, 94, kTradeRow2Top, 114, kTradeRow2Bottom},           // 19 sell open/close
    {GEM_ITEMLIST, -1, kTradeRO, 0, 114, kTradeRow2Top, 631, kTradeRow2Bottom},          // 20 sell cover
    {GEM_ALNUM, -1, ES_UPPERCASE, 10, 631, kTradeRow2Top, 709, kTradeRow2Bottom},        // 21 sell account
    {GEM_ITEMLIST, 3, ES_UPPERCASE | ES_AUTOHSCROLL, 12, 709, kTradeRow2Top, 790, kTradeRow2Bottom},  // 22
};
// clang-format on

bool TradeMarketActive(int market) {
    // The index is used without a range check; callers here pass 0 or 1. Without a session no
    // market counts as active, and the session test must come first because it guards the array
    // access.
    return SessionExists() && gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() == 1;
}

CRazeVuroDB* TradeDatabase() { return SessionExists() ? gApp.m_pDB : nullptr; }

// The name is cut at six characters because the record's text may fill its field with no
// terminator. A missing database or a failed lookup gives -1, which callers that compare by range
// put in the lowest group, the one up to 200.
int TradeInstrumentNumber(const char* name) {
    ldb_instrument_info info{};
    CRazeVuroDB* db = TradeDatabase();
    if (db == nullptr || db->GetInstrumentInfo(std::string(name, strnlen(name, 6)).c_str(), &info) != 0) return -1;
    return info.iInstrumentNumber;
}

std::string TradeMemberId(int market) {
    return SessionExists() ? gApp.m_MarketSession[static_cast<size_t>(market)].GetShared().strBrokerId : std::string();
}

}  // namespace

// ---- class and creation ----

void CTradeWindow::Register() {
    CAppFactory::RegisterViewClass("CTradeWindow", [] { return static_cast<CMDIChildView*>(new CTradeWindow()); });
}

// The six colours are, in order: general background and text, sell row background and text,
// message background and text. A COLORREF holds blue, green, red from the high byte down, so
// 0x000000FF is pure red and the message line starts as red on white. PaintedBackground and
// OnCtlColor pick entries by position, so the order is fixed.
CTradeWindow::CTradeWindow()
    : CMDIChildView(WT_TRADE_WINDOW, kFieldCount, kLabelCount),
      m_Colours{{0x00980606, 0x00FFFFFF, 0x00042DB2, 0x00FFFFFF, 0x00FFFFFF, 0x000000FF}} {}

CTradeWindow::~CTradeWindow() = default;

// The base must create the window first, since labels and edits become its children. Any control
// that cannot be made returns -1, which makes the creation of the whole window fail.
int CTradeWindow::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    const float sx = SessionExists() ? gApp.m_fXFactor : 1.0f;
    // Only x positions are scaled; y values are pixels and stay as written. With a factor of 1.5,
    // the title's left edge of 300 becomes 450 while its top stays at 5.
    const auto X = [sx](float k) { return static_cast<int>(k * sx); };
    QFont* font = SessionExists() ? gApp.m_pFont[static_cast<size_t>(kTradeFontEntry)] : nullptr;
    const auto label = [&](int id, const char* text, DWORD align, COLORREF colour, RECT r) {
        if (!CreateLabel(text, WS_CHILD | WS_VISIBLE | align, r, this, 0, RGB(0, 0, 0), colour, id)) return false;
        if (font != nullptr) GetLabel(id)->SetFont(*font);
        return true;
    };
    if (!label(LBL_TITLE, "", SS_CENTER, kTradeCaptionColour, RECT{X(300), 5, X(450), 18}) ||
        !label(LBL_MARKET, "MARKET", SS_CENTER, kTradeCaptionColour, RECT{X(200), 23, X(260), 36}) ||
        !label(LBL_TRADENO, "TRADE NUMBER", SS_CENTER, kTradeCaptionColour, RECT{X(306), 23, X(416), 36}))
        return -1;
    // The loop index is at once the row in kTradeFields, the control id and the number GetControl
    // takes. A new field therefore needs its table row at the same position as its FLD_ value.
    for (int f = 0; f < kFieldCount; ++f) {
        const TRADE_FIELD_SPEC& spec = kTradeFields[f];
        GEDIT_CREATE c;
        c.style = WS_CHILD | WS_VISIBLE | spec.style;
        // The last sell field ends where the message line ends. With a factor of 1.0 this gives
        // 791, the same as 350 + 1 + 440 below, while the table value alone would give 790.
        const int right = f == FLD_SELLPARTICIPANT ? static_cast<int>(790.0f * sx + 1) : X(static_cast<float>(spec.right));
        c.rect = RECT{X(static_cast<float>(spec.left)), spec.top, right, spec.bottom};
        c.parent = this;
        c.id = static_cast<UINT>(f);
        c.inputMode = GEM_FREE;
        c.keyNotify = 1;
        c.autoComplete = 0;
        c.listSubMode = spec.listSubMode;
        if (!CreateEdit(c)) return -1;
        CGEdit* edit = dynamic_cast<CGEdit*>(GetControl(f));
        if (edit == nullptr) return -1;
        edit->SetInputMode(spec.mode);
        if (spec.limit > 0) LimitControlText(f, spec.limit);
        if (f == FLD_STRIKE || f == FLD_PRICE) edit->EnableDecimalPart();
        if (font != nullptr) edit->SetFont(*font);
        edit->SetIgnoreEnable(TRUE);
        edit->SetDblClkNotify(TRUE);
        if (f == FLD_BUYPARTICIPANT || f == FLD_SELLPARTICIPANT) edit->SetFocusNotify(1);
    }
    // Status and prompt share one line, split here: with a factor of 1.0 they cover 1 to 351 and
    // 351 to 791. The message label covers both, so it is shown in turn with them: UpdateStatus
    // hides it and ShowMessage hides the other two.
    const int split = static_cast<int>(350.0f * sx + 1);
    const int right = static_cast<int>(350.0f * sx + 1 + 440.0f * sx);
    if (!label(LBL_STATUS, "", SS_LEFT, kTradeStatusColour, RECT{1, 46, split, 59}) ||
        !label(LBL_PROMPT, "", SS_RIGHT, kTradeStatusColour, RECT{split, 46, right, 59}) ||
        !label(LBL_MESSAGE, "", SS_CENTER, kTradeCaptionColour, RECT{1, 46, right, 59}) ||
        !label(LBL_SELLMARK, "", SS_CENTER, 0x00042DB2, RECT{1, 23, 8, 36}))
        return -1;
    // The window starts with the trade form's fields visible and the market and trade number
    // fields hidden. ShowTradeNumberForm turns this round when a request arrives.
    for (int f = 0; f < kFieldCount; ++f) ShowField(f, f >= FLD_BUYMARK);
    for (int l : {LBL_TITLE, LBL_MARKET, LBL_TRADENO}) ShowLabel(l, false);
    return 0;
}

// ---- small helpers ----

std::string CTradeWindow::FieldText(int field) const {
    // These helpers accept a control that does not exist: reading gives an empty text and setting
    // does nothing, so callers need no test of their own.
    CWidgetWnd* c = GetControl(field);
    return c != nullptr ? c->GetWindowTextString() : std::string();
}

std::string CTradeWindow::LabelText(int label) const {
    CWidgetWnd* c = GetLabel(label);
    return c != nullptr ? c->GetWindowTextString() : std::string();
}

bool CTradeWindow::LabelShown(int label) const {
    CWidgetWnd* c = GetLabel(label);
    return c != nullptr && c->IsWindowVisible();
}

void CTradeWindow::SetFieldText(int field, const std::string& text) {
    if (CWidgetWnd* c = GetControl(field)) c->SetWindowText(text);
}

void CTradeWindow::ShowField(int field, bool shown) {
    if (CWidgetWnd* c = GetControl(field)) c->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void CTradeWindow::EnableField(int field, bool enabled) {
    if (CWidgetWnd* c = GetControl(field)) c->EnableWindow(enabled ? TRUE : FALSE);
}

void CTradeWindow::ShowLabel(int label, bool shown) {
    if (CWidgetWnd* c = GetLabel(label)) c->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void CTradeWindow::FocusAndSelect(int field) {
    if (CWidgetWnd* c = GetControl(field)) {
        // The range 0 to -1 selects the whole text, so the next typed character replaces it.
        c->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
        c->SetFocus();
    }
}

// Without a request the action is 0. The title and status texts test for modification and treat
// anything else as cancellation.
int CTradeWindow::GetAction() const { return m_pRequest != nullptr ? m_pRequest->nAction : 0; }

int CTradeWindow::InstrumentNumberOfRecord() const {
    return m_pTradeRecord != nullptr ? TradeInstrumentNumber(m_pTradeRecord->cInstrumentName) : -1;
}

// With one active market its member id is taken whatever the instrument number. With both or
// neither active the number decides: 150 gives the id of market 0, 300 that of market 1. If only
// market 0 is active, 300 gives the id of market 0 too.
std::string CTradeWindow::MemberIdFor(int instrumentNumber) const {
    const bool co = TradeMarketActive(1), cm = TradeMarketActive(0);
    if (co && !cm) return TradeMemberId(1);
    if (cm && !co) return TradeMemberId(0);
    return instrumentNumber <= 200 ? TradeMemberId(0) : TradeMemberId(1);
}

// ---- the view operations ----

void CTradeWindow::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    LAYOUT_BLOCK& layout = frame->Layout();
    const float sy = SessionExists() ? gApp.m_fYFactor : 1.0f;
    const int top = static_cast<int>(325.0f * sy);
    // Only the top is scaled; the height is 62 + 5 = 67 pixels whatever the factor. A factor of
    // 1.0 gives 325 to 392, a factor of 2.0 gives 650 to 717.
    layout.rcWindow = RECT{0, top, GetSystemMetrics(SM_CXSCREEN), static_cast<int>(325.0f * sy + 62 + 5)};
    layout.nMinTrackWidth = layout.nMaxTrackWidth = 700;
    layout.nMinTrackHeight = layout.nMaxTrackHeight = 95;
    layout.cVisibility = 0;
    layout.cTabState = 2;
    layout.cCaptionState = 0;
    layout.cSelectedTab = 0;
    layout.cZOrderLevel = 40;
    layout.cSizingRule = 0;
    layout.cMoveRule = 2;
    frame->SetWindowText("Trade Window");
}

int CTradeWindow::GetNumericId() {
    // The id follows the number of windows of this kind at the time of the call: with a count of 2
    // it is 22002. Without a session it is the base itself.
    return kTradeNumericIdBase + (SessionExists() ? gApp.GetWindowCount(WT_TRADE_WINDOW) : 0);
}

BOOL CTradeWindow::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    if (request == nullptr) return 0;
    // The visible market watch fills the request first; the trade number and market from this form
    // are written afterwards and replace whatever it put there. The requester is set to 13 only
    // when a watch was found, otherwise the caller's value stays.
    if (auto* watch = dynamic_cast<CMDIChildView*>(CUtility::GetVisibleMarketWatch())) {
        watch->FillOrderRequest(request);
        request->nRequester = 13;
    }
    // A text that does not start with a number, such as a placeholder, gives 0 here, the same
    // value ShowTradeNumberForm reads as no trade chosen.
    request->lTradeNumber = static_cast<int32_t>(std::atol(FieldText(FLD_TRADENO).c_str()));
    request->nMarket = static_cast<int16_t>(CAppSession::GetMarketIndex(FieldText(FLD_MARKET)));
    return 1;
}

void CTradeWindow::OnSelectionChange(UINT id) {
    // The request follows the list, because FillMarketList selects the request's market when the
    // number form is shown again.
    if (id == FLD_MARKET && m_pRequest != nullptr)
        m_pRequest->nMarket = static_cast<int16_t>(CAppSession::GetMarketIndex(FieldText(FLD_MARKET)));
}

void CTradeWindow::OnEscape() { HideView(); }

// This is the one command from outside the context menu that OnCommand handles itself; it answers
// by resetting the focused field.
bool CTradeWindow::HandlesCommand(UINT id) const { return id == ID_TOGGLE_MARKET_PRICE; }

COLORREF* CTradeWindow::GetColourBlock(int kind, size_t* bytes) {
    if (kind != WT_TRADE_WINDOW) return nullptr;
    return ColourBlockOf(m_Colours, bytes);
}

// ---- messages ----

LRESULT CTradeWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_OPEN_WINDOW: return OnOpenWindow(wParam, lParam);
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_COLOURS_CHANGED: return OnColoursChanged();
    case WM_TRADE_LIST_KEY: return OnTradeListKey(wParam, lParam);
    case WM_TRADE_LOG_KEY: return OnTradeLogKey(wParam, lParam);
    case WM_CLIENT_DETAILS_CLOSED: return OnClientDetailsClosed(wParam, lParam);
    default: return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
}

LRESULT CTradeWindow::OnColoursChanged() {
    Invalidate();
    UpdateWindow();
    return 0;
}

void CTradeWindow::OnPaint() {
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    // The whole client area gets the general background. The sell row's own colour comes from its
    // controls through OnCtlColor, not from here.
    dc.FillSolidRect(r, m_Colours.c[0]);
    ++m_nPaints;
}

COLORREF CTradeWindow::PaintedBackground(CWidgetWnd* control) const {
    if (control == nullptr) return m_Colours.c[0];
    if (control == GetLabel(LBL_MESSAGE)) return m_Colours.c[4];
    if (control == GetLabel(LBL_SELLMARK)) return m_Colours.c[2];
    // The sell fields are found by their range of indexes, so a field placed between the sell
    // marker and the sell participant takes the sell background as well.
    for (int f = FLD_SELLMARK; f <= FLD_SELLPARTICIPANT; ++f)
        if (control == GetControl(f)) return m_Colours.c[2];
    return m_Colours.c[0];
}

HBRUSH CTradeWindow::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    // Windows reports read-only and disabled edits as CTLCOLOR_STATIC, so both kinds must be
    // handled here for such fields to be coloured like the rest of the form.
    if (wnd == nullptr || (nCtlColor != CTLCOLOR_STATIC && nCtlColor != CTLCOLOR_EDIT))
        return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    // The trade number, while it is typed in, keeps the base's colours.
    if (nCtlColor == CTLCOLOR_EDIT && wnd->IsWindowEnabled() && wnd == GetControl(FLD_TRADENO))
        return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    const COLORREF back = PaintedBackground(wnd);
    COLORREF text = m_Colours.c[1];
    // The message and the sell mark have their own text colours. Of the fields, an enabled sell
    // edit gets the sell text colour; disabled and read-only ones fall back to the general text
    // colour, even on the sell background.
    if (wnd == GetLabel(LBL_MESSAGE)) text = m_Colours.c[5];
    else if (wnd == GetLabel(LBL_SELLMARK)) text = m_Colours.c[3];
    else if (nCtlColor == CTLCOLOR_EDIT && wnd->IsWindowEnabled() && back == m_Colours.c[2]) text = m_Colours.c[3];
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
    dc->SetBkColor(back);
    // Windows paints with the returned brush after this method has ended, so the window has to own
    // it. The next coloured control replaces it.
    m_pCtlBrush = std::make_unique<CBrush>(back);
    return *m_pCtlBrush;
}

void CTradeWindow::OnRButtonDown(UINT, CPoint point) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kTradeCmdSystemConfiguration, "System Config&uration");
    // Without a frame the state counts as 2, so the caption item is left out, as it is for state
    // 3. That keeps the menu from offering a toggle with no frame to act on.
    const uint8_t captionState = GetFrame() ? GetFrame()->Layout().cCaptionState : 2;
    if (captionState != 2 && captionState != 3) {
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kTradeCmdToggleCaption, HasFrameCaption() ? "&Hide Caption" : "&Show Caption");
    }
    // The menu is placed in screen coordinates while the click arrives in client ones. The choice
    // comes back to this window as a command and reaches OnContextCommand through OnCommand.
    ClientToScreen(&point);
    menu.TrackPopupMenu(TPM_LEFTBUTTON, point.x, point.y, this);
}

void CTradeWindow::OnContextCommand(UINT id) {
    if (id == kTradeCmdToggleCaption) {
        ToggleFrameCaption(0);
        return;
    }
    if (!SessionExists()) return;
    // ShowSystemConfiguration takes no arguments, so the window kind, slot and mode have to be in
    // the session before it is called.
    gApp.m_nConfigWindowType = WT_TRADE_WINDOW;
    gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(WT_TRADE_WINDOW, this);
    gApp.m_nConfigMode = 2;
    if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
}

void CTradeWindow::OnLButtonDblClk(UINT flags, CPoint point) {
    // A double click works as the default action, except while a confirmation is awaited or the
    // trade is complete; then only the base gets it.
    if (m_nState != AwaitingConfirm && m_nState != Complete) OnDefaultAction();
    CMDIChildView::OnLButtonDblClk(flags, point);
}

BOOL CTradeWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == 0 && (id == kTradeCmdSystemConfiguration || id == kTradeCmdToggleCaption)) {
        OnContextCommand(id);
        return 1;
    }
    // A high word of 0 means a menu and 1 an accelerator key, so the command works from both.
    // Higher values are control notifications and go on to the base.
    if (HIWORD(wParam) <= 1 && id == ID_TOGGLE_MARKET_PRICE) {
        OnResetField();
        return 1;
    }
    return CMDIChildView::OnCommand(wParam, lParam);
}

// ---- opening ----

LRESULT CTradeWindow::OnOpenWindow(WPARAM wParam, LPARAM lParam) {
    // The low word of wParam tells what the block holds: 1 or 2 is a fetched trade record, other
    // values an action request. The high word is the block's length. Past this first test each
    // path releases the block exactly once, so the data is copied out before anything is shown.
    if (lParam == 0 || !SessionExists()) return 0;
    const auto release = [lParam] { gApp.m_Utility.ReleaseMessage(lParam, 1); };
    const int kind = LOWORD(wParam);
    const size_t length = HIWORD(wParam);
    if (kind == 0 && gApp.m_Utility.IsFunctionAllowed(WT_TRADE_WINDOW) == 0) {
        gApp.SetWindowFree(WT_TRADE_WINDOW, 0, 1);
        release();
        return 0;
    }
    const void* data = nullptr;
    // The block is copied as a whole structure, so one shorter than that structure is refused
    // before the copy could read past its end. A longer one is accepted and the rest ignored.
    const size_t needed = kind == 1 || kind == 2 ? sizeof(ORDER_INFO) : sizeof(ORDER_ACTION_REQUEST);
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr || length < needed) {
        release();
        return 0;
    }
    if (kind == 1 || kind == 2) {
        ORDER_INFO record{};
        std::memcpy(&record, data, sizeof record);
        release();
        // Only the trade this form still waits for: an Escape or another request since leaves a
        // late record unshown.
        if (m_bFetched || m_pRequest == nullptr || m_pRequest->nAction != kind || !IsWindowVisible() ||
            record.lTradeNumber != static_cast<int32_t>(std::atol(FieldText(FLD_TRADENO).c_str())))
            return 0;
        // Setting this flag makes the test above drop a second answer for the same trade, which
        // would otherwise overwrite what the user has already typed.
        m_bFetched = 1;
        m_nAwaitedTrade = 0;
        m_pTradeRecord = std::make_unique<ORDER_INFO>(record);
        if (kind == 1) ShowTradeForModification();
        else ShowTradeForCancellation();
        return 1;
    }
    ORDER_ACTION_REQUEST request{};
    std::memcpy(&request, data, sizeof request);
    release();
    m_strMessage.clear();
    CMDIChild* frame = GetFrame();
    // While the form is visible in modify or cancel mode, a request from the previous trades
    // window changes the trade but not the mode. If the form is cancelling and the list asks for a
    // modification, the form goes on cancelling.
    if (m_pRequest != nullptr && frame != nullptr && frame->IsWindowVisible() && request.nRequester == kRequesterPreviousTrades &&
        (m_pRequest->nAction == kActionTradeModify || m_pRequest->nAction == kActionTradeCancel))
        request.nAction = m_pRequest->nAction;
    // The request must be stored before the form is started: the title, the trade number, the
    // market and the status texts are all read from it.
    m_pRequest = std::make_unique<ORDER_ACTION_REQUEST>(request);
    m_nAwaitedTrade = 0;
    if (request.nAction == kActionTradeModify) {
        m_bFetched = 0;
        StartModification();
    } else if (request.nAction == kActionTradeCancel) {
        m_bFetched = 0;
        StartCancellation();
    }
    return 1;
}

int CTradeWindow::StartModification() {
    ShowTradeNumberForm();
    if (CMDIChild* frame = GetFrame()) frame->ShowChild(SW_SHOW);
    if (CWidgetWnd* number = GetControl(FLD_TRADENO)) number->SetFocus();
    m_nState = Ready;
    UpdateStatus();
    Invalidate();
    // The number field has just taken the focus; if the inquiry window exists, it is given back to
    // that window. Otherwise, when the request names a trade, a visible previous trades list gets
    // it. OnTradeListKey and OnTradeLogKey carry keys from there to this form.
    if (CWnd* inquiry = CUtility::GetTopWindowOfKind(WT_PREVIOUS_TRADES_INQUIRY)) {
        if (auto* view = dynamic_cast<CMDIChildView*>(inquiry); view != nullptr && view->GetFrame() != nullptr) {
            view->GetFrame()->SetFocusOnShow(2);
            view->SetFocus();
        }
    } else if (m_pRequest != nullptr && m_pRequest->lTradeNumber != 0) {
        CWnd* log = gApp.GetWindow(WT_PREVIOUS_TRADES_LIST, 0);
        if (auto* view = dynamic_cast<CWidgetWnd*>(log); view != nullptr && CUtility::IsVisibleWindow(log)) view->SetFocus();
    }
    // The fetch comes last because OnOpenWindow accepts the answer only when this window is
    // visible and its number field holds the trade's number. Both are settled by the steps above.
    if (m_pRequest != nullptr && m_pRequest->lFetchAtOnce != 0) Fetch(GetAction());
    return 1;
}

// Both modes start with the same number form. The difference comes from the stored request's
// action, which picks the title here and the trade form once the record arrives.
int CTradeWindow::StartCancellation() { return StartModification(); }

void CTradeWindow::ShowTradeNumberForm() {
    // The trade form's fields overlap the number form's in row 2, so they are all hidden before
    // the market and number fields appear.
    for (int f = FLD_BUYMARK; f < kFieldCount; ++f) ShowField(f, false);
    ShowLabel(LBL_SELLMARK, false);
    ShowField(FLD_MARKET, true);
    ShowField(FLD_TRADENO, true);
    EnableField(FLD_MARKET, true);
    EnableField(FLD_TRADENO, true);
    const int32_t number = m_pRequest != nullptr ? m_pRequest->lTradeNumber : 0;
    if (number != 0) {
        // An int32_t needs at most 11 characters, sign included, so 16 leave room for the
        // terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(number));
        SetFieldText(FLD_TRADENO, text);
    } else {
        SetFieldText(FLD_TRADENO, ::LoadString(61755));
    }
    if (CWidgetWnd* title = GetLabel(LBL_TITLE)) title->SetWindowText(::LoadString(GetAction() == kActionTradeModify ? 61757 : 61756));
    for (int l : {LBL_TITLE, LBL_MARKET, LBL_TRADENO}) ShowLabel(l, true);
    FillMarketList();
}

void CTradeWindow::FillMarketList() {
    ClearEditItems(FLD_MARKET);
    // Only active markets are offered, each with its index as item data. The selection is the
    // request's market, or the session's current one without a request, or 1 without a session.
    for (int m = 0; m <= 1; ++m)
        if (TradeMarketActive(m)) AddEditItem(FLD_MARKET, CAppSession::GetMarketName(m), m);
    const int market = m_pRequest != nullptr ? m_pRequest->nMarket : (SessionExists() ? gApp.m_nMarket.load() : 1);
    SelectEditItem(FLD_MARKET, CAppSession::GetMarketName(market), 1, 0);
    SetEditListWrap(FLD_MARKET, 1);
}

int CTradeWindow::ShowTradeForCancellation() {
    ShowField(FLD_MARKET, false);
    ShowField(FLD_TRADENO, false);
    for (int l : {LBL_TITLE, LBL_MARKET, LBL_TRADENO}) ShowLabel(l, false);
    // The fields are filled before the loop because the fillers show, hide and enable fields
    // themselves. The loop then has the last word: every trade field visible and none open to
    // input.
    FillTradeFields();
    for (int f = FLD_BUYMARK; f < kFieldCount; ++f) {
        ShowField(f, true);
        EnableField(f, false);
    }
    ShowLabel(LBL_SELLMARK, true);
    m_nState = Ready;
    UpdateStatus();
    // With all fields disabled the focus goes to the window itself, so that it receives the keys.
    SetFocus();
    Invalidate();
    return 1;
}

int CTradeWindow::ShowTradeForModification() {
    ShowField(FLD_MARKET, false);
    ShowField(FLD_TRADENO, false);
    for (int l : {LBL_TITLE, LBL_MARKET, LBL_TRADENO}) ShowLabel(l, false);
    // Filling enables the cover list just for a side that is the member's own, and only where the
    // session allows it. Disabling both first keeps the other side closed; for side 1 the sell
    // cover stays disabled.
    EnableField(FLD_BUYCOVER, false);
    EnableField(FLD_SELLCOVER, false);
    FillTradeFields();
    for (int f = FLD_BUYMARK; f < kFieldCount; ++f) {
        ShowField(f, true);
        // The cover fields are left out so that the state FillCoverList gave them survives. The
        // other fields are closed here and opened one by one below.
        if (f != FLD_BUYCOVER && f != FLD_SELLCOVER) EnableField(f, false);
    }
    const ORDER_INFO& r = *m_pTradeRecord;
    const std::string member = TradeMemberId(1);
    const int number = InstrumentNumberOfRecord();
    EnableField(FLD_QUANTITY, true);
    // Side 1 means the buy side is the member's own, 2 the sell side and 3 both, so a trade of
    // side 3 passes through this block and the next one.
    if (r.iTradeSide == 1 || r.iTradeSide == 3) {
        // The buy account of an instrument without expiry stays as traded.
        std::string account = ordertext::Text(r.cAccountNumber);
        CUtility::TrimRightString(account);
        // An account equal to the member's own id is closed to input. The text is trimmed before
        // the comparison, since trailing blanks would make equal ids look different. The locked
        // flag keeps the result apart from the control's enabled state.
        const bool open = number > 200 && account != member;
        EnableField(FLD_BUYACCOUNT, open);
        m_bBuyAccountLocked = open ? 0 : 1;
        EnableField(FLD_BUYPARTICIPANT, true);
    }
    if (r.iTradeSide == 2 || r.iTradeSide == 3) {
        std::string account = ordertext::Text(r.cOpAccountNumber);
        CUtility::TrimRightString(account);
        const bool open = account != member;
        EnableField(FLD_SELLACCOUNT, open);
        m_bSellAccountLocked = open ? 0 : 1;
        EnableField(FLD_SELLPARTICIPANT, true);
    }
    FocusAndSelect(FLD_QUANTITY);
    m_nState = Ready;
    UpdateStatus();
    // The account texts are remembered after filling, so they hold what the form shows and not
    // what the previous trade left there.
    m_strBuyAccount = FieldText(FLD_BUYACCOUNT);
    m_strSellAccount = FieldText(FLD_SELLACCOUNT);
    return 1;
}

// ---- the trade form's contents ----

std::string CTradeWindow::GetMarketTypeText(const char* digit) {
    // The argument points at a single character with no terminator, so at most one byte is read.
    // '1' gives resource 61567 and '4' gives 61570; a null pointer or any other character gives an
    // empty text.
    const int type = digit != nullptr ? std::atoi(std::string(digit, strnlen(digit, 1)).c_str()) : 0;
    return type >= 1 && type <= 4 ? ::LoadString(static_cast<UINT>(61566 + type)) : std::string();
}

int CTradeWindow::FillTradeFields() {
    if (m_pTradeRecord == nullptr) return 0;
    const ORDER_INFO& r = *m_pTradeRecord;
    SetFieldText(FLD_BUYMARK, ::LoadString(61488));
    SetFieldText(FLD_INSTRUMENT, ordertext::Text(r.cInstrumentName));
    SetFieldText(FLD_SYMBOL, ordertext::Text(r.cSymbol));
    const int n = InstrumentNumberOfRecord();
    const std::string marketType = GetMarketTypeText(&r.cOrderKind);
    // The instrument number picks the contract's shape: up to 200 without expiry, 201 to 1000 with
    // expiry, above 1000 also with strike and option type. Each setter writes placeholders, so the
    // record's own values have to be written after it.
    if (n <= 200) {
        SetUndatedContractFields();
        SetFieldText(FLD_SERIES, "GS");
        SetFieldText(FLD_BOOK, ::LoadString(61546));
    } else if (n <= 1000) {
        SetFuturesContractFields();
        SetFieldText(FLD_EXPIRY, ordertext::Text(r.cExpiryDate));
        SetFieldText(FLD_BOOK, marketType);
    } else {
        SetOptionsContractFields();
        SetFieldText(FLD_EXPIRY, ordertext::Text(r.cExpiryDate));
        SetFieldText(FLD_STRIKE, ordertext::Text(r.cStrikePrice));
        SelectEditItem(FLD_OPTTYPE, ordertext::Text(r.cOptionType), 1, 0);
        // SetOptionsContractFields has just emptied this list, so there is no item to select;
        // writing the text directly is what puts the type on screen.
        SetFieldText(FLD_OPTTYPE, ordertext::Text(r.cOptionType));
        SetFieldText(FLD_BOOK, marketType);
    }
    SetFieldText(FLD_QUANTITY, ordertext::Text(r.cQuantity));
    SetFieldText(FLD_PRICE, ordertext::Text(r.cPrice));
    SetFieldText(FLD_SELLMARK, ::LoadString(61489).substr(0, 1));
    // An unset letter becomes an empty text. Without this test it would be a string of one null
    // character, which is not empty.
    const auto letter = [](char c) { return c == '\0' ? std::string() : std::string(1, c); };
    // The host's answer pads its texts with blanks; the checks compare them cut.
    const auto cut = [](std::string text) {
        CUtility::TrimRightString(text);
        return text;
    };
    // The buy side uses the record's plain fields. The sell side further down reads cTradeChar1
    // for open/close, cTradeChar2 for cover and cOpAccountNumber for the account. Mixing the two
    // sets would show one side's data on the other.
    if (r.iTradeSide == 1 || r.iTradeSide == 3) {
        FillOpenCloseList(FLD_BUYOPENCLOSE);
        SelectEditItem(FLD_BUYOPENCLOSE, letter(r.cOpenClose), 1, 0);
        FillCoverList(FLD_BUYCOVER);
        SelectEditItem(FLD_BUYCOVER, letter(r.cCoverUncover), 1, 0);
        SetFieldText(FLD_BUYMEMBER, MemberIdFor(n));
        SetFieldText(FLD_BUYACCOUNT, cut(ordertext::Text(r.cAccountNumber)));
        FillParticipantList(FLD_BUYPARTICIPANT);
        // When just the buy side is the member's own, the sell fields are emptied so that nothing
        // of a trade shown earlier stays. For side 3 both sides are filled and neither is emptied.
        if (r.iTradeSide == 1)
            for (int f : {FLD_SELLACCOUNT, FLD_SELLPARTICIPANT, FLD_SELLMEMBER, FLD_SELLOPENCLOSE, FLD_SELLCOVER}) {
                ClearEditItems(f);
                SetFieldText(f, std::string());
            }
    }
    if (r.iTradeSide == 2 || r.iTradeSide == 3) {
        FillOpenCloseList(FLD_SELLOPENCLOSE);
        SelectEditItem(FLD_SELLOPENCLOSE, letter(r.cTradeChar1), 1, 0);
        FillCoverList(FLD_SELLCOVER);
        SelectEditItem(FLD_SELLCOVER, letter(r.cTradeChar2), 1, 0);
        SetFieldText(FLD_SELLMEMBER, MemberIdFor(n));
        SetFieldText(FLD_SELLACCOUNT, cut(ordertext::Text(r.cOpAccountNumber)));
        FillParticipantList(FLD_SELLPARTICIPANT);
        if (r.iTradeSide == 2)
            for (int f : {FLD_BUYACCOUNT, FLD_BUYPARTICIPANT, FLD_BUYMEMBER, FLD_BUYOPENCLOSE, FLD_BUYCOVER}) {
                ClearEditItems(f);
                SetFieldText(f, std::string());
            }
    }
    ShowLabel(LBL_SELLMARK, true);
    return 1;
}

void CTradeWindow::FillOpenCloseList(int field) {
    ClearEditItems(field);
    for (int k = 0; k < 3; ++k) {
        // The third choice is offered for the quick cancel action alone; the other actions get the
        // first two.
        if (k == 2 && GetAction() != kActionQuickCancel) continue;
        AddEditItem(field, ::LoadString(CAppSession::kOpenClose[static_cast<size_t>(k)]), k);
    }
    ShowField(field, true);
    // This follows the setting of market 1, but both trade forms disable the open/close fields
    // again afterwards.
    EnableField(field, SessionExists() && gApp.m_MarketSession[1].m_nOpenCloseAllowed == 1);
    SetEditListWrap(field, 1);
}

void CTradeWindow::FillCoverList(int field) {
    ClearEditItems(field);
    for (int k = 0; k < 3; ++k) {
        if (k == 2 && GetAction() != kActionQuickCancel) continue;
        AddEditItem(field, ::LoadString(CAppSession::kCoverUncover[static_cast<size_t>(k)]), k);
    }
    ShowField(field, true);
    // Unlike open/close, this state lasts in the modification form, whose loop skips the cover
    // fields. The cancellation form disables them all the same.
    EnableField(field, SessionExists() && gApp.m_MarketSession[1].m_nCoverAllowed == 1);
    SetEditListWrap(field, 1);
}

void CTradeWindow::FillParticipantList(int field) {
    if (m_pTradeRecord == nullptr) return;
    std::string participant = ordertext::Text(field == FLD_BUYPARTICIPANT ? m_pTradeRecord->cTradeParticipant1
                                                                           : m_pTradeRecord->cTradeParticipant2);
    CUtility::TrimRightString(participant);
    ClearEditItems(field);
    const bool co = TradeMarketActive(1), cm = TradeMarketActive(0);
    // The second choice is offered when market 0 alone is active, or when both are and the
    // instrument number is at most 200. With both active, 150 gives two items and 300 only the
    // participant as traded.
    const bool two = (cm && !co) || (cm && co && InstrumentNumberOfRecord() <= 200);
    AddEditItem(field, participant, 0);
    if (two) AddEditItem(field, ::LoadString(61668), 1);
    SelectEditItem(field, participant, 1, 0);
    SetFieldText(field, participant);
    SetEditListWrap(field, 1);
}

void CTradeWindow::SetUndatedContractFields() {
    // The series text is a placeholder for the caller to replace. Expiry, strike and option type
    // are emptied as well as disabled, so values of a dated contract shown earlier do not stay
    // behind.
    SetFieldText(FLD_SERIES, ::LoadString(61648));
    ShowField(FLD_SERIES, true);
    EnableField(FLD_SERIES, true);
    SetFieldText(FLD_EXPIRY, std::string());
    EnableField(FLD_EXPIRY, false);
    ShowField(FLD_EXPIRY, false);
    for (int f : {FLD_STRIKE, FLD_OPTTYPE}) {
        ClearEditItems(f);
        SetFieldText(f, std::string());
        EnableField(f, false);
    }
}

void CTradeWindow::SetFuturesContractFields() {
    SetFieldText(FLD_SERIES, std::string());
    EnableField(FLD_SERIES, false);
    ShowField(FLD_SERIES, false);
    ShowField(FLD_EXPIRY, true);
    EnableField(FLD_EXPIRY, true);
    // This pattern is a placeholder; FillTradeFields writes the real date over it, so the call
    // must come before that.
    SetFieldText(FLD_EXPIRY, "DDMMMYYYY");
    for (int f : {FLD_STRIKE, FLD_OPTTYPE}) {
        ClearEditItems(f);
        SetFieldText(f, std::string());
        EnableField(f, false);
    }
}

void CTradeWindow::SetOptionsContractFields() {
    SetFieldText(FLD_SERIES, std::string());
    EnableField(FLD_SERIES, false);
    ShowField(FLD_SERIES, false);
    EnableField(FLD_EXPIRY, true);
    ShowField(FLD_EXPIRY, true);
    SetFieldText(FLD_EXPIRY, "DDMMMYYYY");
    SetFieldText(FLD_STRIKE, "STRIKE");
    EnableField(FLD_STRIKE, true);
    // The option type list is emptied and not filled again here, so the caller has to write the
    // type as a text.
    ClearEditItems(FLD_OPTTYPE);
    SetFieldText(FLD_OPTTYPE, std::string());
    SelectEditItem(FLD_OPTTYPE, "CA", 1, 0);
    EnableField(FLD_OPTTYPE, true);
}

void CTradeWindow::ResetFieldText(int field) {
    const bool co = TradeMarketActive(1);
    // An empty default has no list item to match, so it is written as a text; other defaults are
    // selected from the list.
    const auto item = [&](const std::string& text) {
        if (text.empty()) SetFieldText(field, text);
        else SelectEditItem(field, text, 1, 0);
    };
    switch (field) {
    case FLD_MARKET: item(co ? "CO" : "CM"); break;
    case FLD_TRADENO: SetFieldText(field, ::LoadString(61755)); break;
    case FLD_BOOK: item("RL"); break;
    case FLD_BUYOPENCLOSE:
    case FLD_SELLOPENCLOSE: item(co ? "O" : ""); break;
    case FLD_BUYCOVER:
    case FLD_SELLCOVER:
        item(co ? "U" : "");
        // Resetting a cover field also closes it to input, which no other reset here does.
        EnableField(field, false);
        break;
    case FLD_INSTRUMENT: item(co ? "FUTCUR" : "EQUITY"); break;
    case FLD_SYMBOL: SetFieldText(field, "SYMBOL"); break;
    case FLD_SERIES: SetFieldText(field, co ? "" : "SE"); break;
    case FLD_EXPIRY: SetFieldText(field, co ? "DDMMMYYYY" : ""); break;
    case FLD_STRIKE: SetFieldText(field, co ? "STRIKE" : ""); break;
    case FLD_OPTTYPE: item(co ? "CA" : ""); break;
    case FLD_QUANTITY: SetFieldText(field, "ORD QTY"); break;
    case FLD_PRICE: SetFieldText(field, "0000000"); break;
    case FLD_BUYACCOUNT:
    case FLD_SELLACCOUNT: SetFieldText(field, "ACCOUNT"); break;
    case FLD_BUYPARTICIPANT:
    case FLD_SELLPARTICIPANT: SetFieldText(field, "PARTICIPANT"); break;
    default: break;  // the markers and member ids keep their texts
    }
}

void CTradeWindow::OnResetField() {
    CWidgetWnd* focus = CWidgetWnd::GetFocus();
    for (int f = 0; f < kFieldCount; ++f) {
        // The null test is needed because a missing control is null too and would otherwise match
        // when nothing has the focus. If the focus lies outside the form's fields, nothing is
        // reset.
        if (focus == nullptr || focus != GetControl(f)) continue;
        ResetFieldText(f);
        FocusAndSelect(f);
        return;
    }
}

// ---- status and message lines ----

void CTradeWindow::UpdateStatus() {
    const int action = GetAction();
    std::string status, prompt;
    bool keep = false;
    switch (m_nState) {
    case Ready:
    case Editing:
        // Before the trade is fetched there is only a prompt and no status. Afterwards the texts
        // depend on the mode and on whether editing has begun.
        if (!m_bFetched) {
            prompt = ::LoadString(65103);
        } else if (m_nState == Ready) {
            status = ::LoadString(action == kActionTradeModify ? 65100 : 65108);
            prompt = ::LoadString(65101);
        } else {
            status = ::LoadString(65102);
            prompt = ::LoadString(action == kActionTradeModify ? 65101 : 61681);
        }
        break;
    // This state occurs both before and after the trade is fetched, and the flag chooses between
    // the two texts.
    case Validating: status = ::LoadString(m_bFetched ? 65104 : 61686); break;
    case AwaitingConfirm:
        status = ::LoadString(action == kActionTradeModify ? 65100 : 65108);
        prompt = ::LoadString(65105);
        break;
    case Sending: status = ::LoadString(65106); break;
    case Complete:
        status = ::LoadString(65107);
        if (action == kActionTradeModify) prompt = m_strMessage;
        break;
    // A state not listed leaves the status and prompt texts as they were, yet both lines are shown
    // again and the message is cleared.
    default: keep = true; break;
    }
    if (!keep) {
        if (CWidgetWnd* l = GetLabel(LBL_STATUS)) l->SetWindowText(status);
        if (CWidgetWnd* l = GetLabel(LBL_PROMPT)) l->SetWindowText(prompt);
    }
    ShowLabel(LBL_STATUS, true);
    ShowLabel(LBL_PROMPT, true);
    // Any status update wipes the message, so a caller that wants both has to call ShowMessage
    // last.
    if (CWidgetWnd* l = GetLabel(LBL_MESSAGE)) l->SetWindowText(std::string());
    ShowLabel(LBL_MESSAGE, false);
}

void CTradeWindow::ShowMessage(const std::string& text, int fieldCode) {
    for (int l : {LBL_STATUS, LBL_PROMPT}) {
        if (CWidgetWnd* c = GetLabel(l)) c->SetWindowText(std::string());
        ShowLabel(l, false);
    }
    if (CWidgetWnd* c = GetLabel(LBL_MESSAGE)) {
        c->SetWindowText(text);
        c->ShowWindow(SW_SHOW);
    }
    // A code of -1 shows the text and leaves the focus where it is. Any other code moves it, even
    // an unknown one, which ends at the quantity.
    if (fieldCode != -1) FocusFieldByCode(fieldCode);
}

int CTradeWindow::FocusFieldByCode(int fieldCode) {
    int field = -1;
    switch (fieldCode) {
    case 82:
    case 84: field = FLD_BUYPARTICIPANT; break;
    case 83:
    case 85: field = FLD_SELLPARTICIPANT; break;
    case 86:
    case 96:
    case 97:
    case 98:
    case 99: field = FLD_QUANTITY; break;
    case 89: field = FLD_BUYACCOUNT; break;
    case 90: field = FLD_SELLACCOUNT; break;
    case 91:
    case 92:
    case 93:
    case 94:
    case 95: field = FLD_TRADENO; break;
    default: break;
    }
    CWidgetWnd* c = field >= 0 ? GetControl(field) : nullptr;
    // An unknown code, a missing control or a disabled field sends the user to the quantity. Code
    // 89 with a locked buy account, for example, lands there and not on the account.
    if (c == nullptr || !c->IsWindowEnabled()) field = FLD_QUANTITY;
    if (CWidgetWnd* target = GetControl(field)) target->SetWindowText(target->GetWindowTextString());
    FocusAndSelect(field);
    // The result tells whether the code led to an existing control, or was 8; it does not tell
    // that this field got the focus. A disabled account still gives 1 although the focus went to
    // the quantity.
    return fieldCode == 8 || c != nullptr ? 1 : 0;
}

void CTradeWindow::SaveFieldEnable(int field) {
    if (field < 0 || field >= kFieldCount) return;
    CWidgetWnd* c = GetControl(field);
    // One state is kept per field, so a second save overwrites the first. A missing control is
    // saved as disabled.
    m_nSavedEnable[static_cast<size_t>(field)] = c != nullptr && c->IsWindowEnabled() ? 1 : 0;
}

void CTradeWindow::RestoreFieldEnable(int field) {
    if (field < 0 || field >= kFieldCount) return;
    EnableField(field, m_nSavedEnable[static_cast<size_t>(field)] == 1);
}

// ---- keys from the previous-trades windows and the trade log ----

LRESULT CTradeWindow::OnTradeListKey(WPARAM key, LPARAM number) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(number));
    if (key == VK_RETURN) {
        OnDefaultAction();
    } else if (key == VK_ESCAPE) {
        OnEscape();
        if (SessionExists()) gApp.m_Utility.FocusDefaultWindow();
    } else if ((key >= VK_PRIOR && key <= VK_HOME) || key == VK_UP || key == VK_DOWN) {
        SetFieldText(FLD_TRADENO, text);
        if (CWidgetWnd* c = GetControl(FLD_TRADENO)) c->SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), 0);
    } else if (key >= '0' && key <= '9') {
        // The codes of the digit keys equal their characters, so the key is used as the text: '7'
        // replaces the old number with "7". The focus then moves to the field and the selection is
        // dropped, so the next digit does not overwrite this one.
        SetFieldText(FLD_TRADENO, std::string(1, static_cast<char>(key)));
        if (CWidgetWnd* c = GetControl(FLD_TRADENO)) {
            c->SetFocus();
            c->SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), 0);
        }
    }
    return 1;
}

LRESULT CTradeWindow::OnTradeLogKey(WPARAM key, LPARAM number) {
    if (key == VK_RETURN || key == VK_ESCAPE) return OnTradeListKey(key, number);
    // This range runs from Page Up to Down and so includes Left and Right, unlike the one in
    // OnTradeListKey. The number is copied and the focus goes back to the list, so the user can
    // keep moving through it.
    if (key >= VK_PRIOR && key <= VK_DOWN) {
        char text[16];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(number));
        SetFieldText(FLD_TRADENO, text);
        if (CWidgetWnd* c = GetControl(FLD_TRADENO)) c->SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), 0);
        if (auto* log = dynamic_cast<CWidgetWnd*>(SessionExists() ? gApp.GetWindow(WT_PREVIOUS_TRADES_LIST, 0) : nullptr))
            log->SetFocus();
    } else if (number == 0) {
        SetFieldText(FLD_TRADENO, std::string());
        if (CWidgetWnd* c = GetControl(FLD_TRADENO)) {
            c->SetFocus();
            c->SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), 0);
        }
    }
    return 1;
}

LRESULT CTradeWindow::OnClientDetailsClosed(WPARAM wParam, LPARAM lParam) {
    // Anything but the sell account counts as the buy account, so a result that arrives while
    // another field is current goes to the buy side.
    const int field = m_nCurrentField == FLD_SELLACCOUNT ? FLD_SELLACCOUNT : FLD_BUYACCOUNT;
    // A low word of 1 means no client data is taken. The block is still released below, and the
    // focus returns to the account field in either case.
    if (LOWORD(wParam) != 1 && lParam != 0) {
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && HIWORD(wParam) >= sizeof(ldb_client_info)) {
            ldb_client_info client{};
            std::memcpy(&client, data, sizeof client);
            const std::string account = ordertext::Text(client.cAccountNumber);
            const std::string participant = ordertext::Text(client.cParticipant);
            // An empty account or participant leaves the field as it was. The remembered account
            // changes together with the field, so comparing the two afterwards finds them equal.
            if (!account.empty()) {
                SetFieldText(field, account);
                (field == FLD_BUYACCOUNT ? m_strBuyAccount : m_strSellAccount) = account;
            }
            // This relies on each participant field following its account field directly: 15 and
            // 16 for buy, 21 and 22 for sell.
            if (!participant.empty()) SetFieldText(field + 1, participant);
            // The PAN goes to the record and from there to the host only.
            if (m_pTradeRecord != nullptr)
                ordertext::Put(field == FLD_BUYACCOUNT ? m_pTradeRecord->cTradePan1 : m_pTradeRecord->cTradePan2,
                               ordertext::Text(client.cPAN));
        }
        if (CWidgetWnd* c = GetControl(field)) c->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
    }
    // The client data was copied before this point, so nothing uses the block after its release.
    // It happens outside the tests above so that a refused or short block is released too.
    if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (CWidgetWnd* c = GetControl(field)) c->SetFocus();
    return 1;
}
