/*
 * Builds an order entry form from two tables of fields and labels, then feeds it from its own
 * mouse and menu input and from messages other windows send. OnCreate walks a fixed order to make
 * the controls, and later code reaches them by index, testing for a missing control before use.
 * WindowProc passes list keys, depth escapes, client choices and quick cancel progress to handlers
 * that write into the fields or move the focus. The request, the state number, the last account
 * and the market price flag are kept between calls. Most session values have a fallback for when
 * no session exists.
 */
#include "orderentry/orderwindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controls/gedit.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "ldb/userkeys.h"
#include "ldb/storekeys.h"
#include "orders/ordertext.h"
#include "orders/othosthelperfo.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"

namespace {

// The two context menu commands; OnRButtonDown offers them and OnCommand passes them to
// OnContextCommand.
constexpr UINT kCmdSystemConfiguration = 51;
constexpr UINT kCmdToggleCaption = 52;
// Indexes into the session's font table. The larger entry is used for the two decimal boxes only.
constexpr int kFontEntry = 8;
constexpr int kPriceFontEntry = 16;
constexpr int kNumericIdBase = 20000;

// Where a control lies: x = xu units + xp pixels for each edge; y in pixels.
struct PLACE {
    // Units are multiplied by the screen's horizontal factor and pixels are added unscaled, so an
    // edge can follow the screen width while a gap or box keeps a fixed size.
    float leftUnits;
    int leftPixels;
    float rightUnits;
    int rightPixels;
    int top;
    int bottom;
};
// Each row is 13 pixels high. Vertical positions are not scaled, so they must fit the fixed
// 67-pixel height that SetFrameState gives the frame.
constexpr int kRow1Top = 5, kRow1Bottom = 18;
constexpr int kRow2Top = 23, kRow2Bottom = 36;
constexpr int kStatusTop = 46, kStatusBottom = 59;
constexpr PLACE R1(float a, int ap, float b, int bp) { return {a, ap, b, bp, kRow1Top, kRow1Bottom}; }
constexpr PLACE R2(float a, int ap, float b, int bp) { return {a, ap, b, bp, kRow2Top, kRow2Bottom}; }

enum : DWORD { kRO = ES_READONLY, kUC = ES_UPPERCASE, kR = ES_RIGHT };

// One row per field, in the order of the FLD_ indexes, because FieldRect and OnCreate index the
// table directly. Rows may share a place: series and expiry both span 303 to 378 units, as do the
// GTDATE and GTDAYS fields, so showing both of a pair at once would overlap them.
struct FIELD_SPEC {
    int mode;
    DWORD style;
    int limit;  // 0: none
    // True turns pasting off for the field when it is created.
    bool noPaste;
    PLACE place;
};

// clang-format off
const FIELD_SPEC kFields[kOrderFieldCount] = {
    {GEM_ITEMLIST, kRO | kUC, 0, false, R1(10, 0, 16, 0)},             // FLD_BUYSELL
    {GEM_ITEMLIST, kRO | kUC, 0, false, R1(28, 0, 48, 0)},             // FLD_BOOKTYPE
    {GEM_ITEMLIST, kRO | kUC, 0, false, R1(60, 0, 75, 0)},             // FLD_OPENCLOSE
    {GEM_ITEMLIST, kRO | kUC, 0, false, R1(87, 0, 117, 0)},            // FLD_ORDERTYPE
    {GEM_ITEMLIST, kRO | kUC, 0, false, R1(129, 0, 189, 0)},           // FLD_INSTRUMENT
    {GEM_FREE, kUC, 10, false, R1(201, 0, 291, 0)},                    // FLD_SYMBOL
    {GEM_ALNUM, kUC, 2, true, R1(303, 0, 378, 0)},                     // FLD_SERIES
    {GEM_DATE, kUC, 0, true, R1(303, 0, 378, 0)},                      // FLD_EXPIRY
    {GEM_CHECKED_NUMBER, 0, 11, true, {390, 1, 450, 0, 6, 18}},       // FLD_STRIKE
    {GEM_ITEMLIST, kRO | kUC, 0, false, R1(462, 0, 482, 0)},           // FLD_OPTTYPE
    {GEM_DIGITS, kUC, 9, true, R1(487, 0, 537, 0)},                    // FLD_QUANTITY
    {GEM_ITEMLIST, kRO | kUC, 0, true, R1(542, 0, 562, 0)},            // FLD_PRICEMODE
    {GEM_DIGITS, kUC, 2, true, {567, 46, 567, 111, 5, 23}},           // FLD_PRICEDEC
    {GEM_CHECKED_NUMBER, kR | kUC, 8, true, {567, -3, 567, 41, 7, 20}},  // FLD_PRICE
    {GEM_FREE, kRO | kUC, 0, false, R1(579, 111, 639, 111)},           // FLD_YIELD
    {GEM_ITEMLIST, kRO | kUC, 0, false, R1(651, 111, 676, 111)},       // FLD_VALIDITY
    {GEM_DATE, kUC, 0, false, R1(688, 111, 763, 111)},                 // FLD_GTDATE
    {GEM_DIGITS, kUC, 2, false, R1(688, 111, 763, 111)},               // FLD_GTDAYS
    {GEM_DIGITS, kUC, 4, false, R1(681, 111, 709, 111)},               // FLD_AUCTIONNO
    {GEM_DIGITS, kUC, 9, true, R2(28, 0, 28, 70)},                     // FLD_DISCLOSED
    {GEM_DIGITS, kUC, 2, true, {28, 120, 28, 185, 23, 41}},           // FLD_TRIGGERDEC
    {GEM_CHECKED_NUMBER, kR | kUC, 7, true, {28, 72, 28, 115, 25, 38}},  // FLD_TRIGGER
    {GEM_ALNUM, kUC, 5, false, R2(40, 70, 40, 140)},                   // FLD_CPID
    {GEM_ITEMLIST, kRO | kUC, 0, false, R2(40, 185, 40, 255)},         // FLD_SETTLEMENT
    {GEM_ITEMLIST, kRO | kUC, 0, false, R2(52, 255, 122, 255)},        // FLD_MFAON
    {GEM_TIME, kUC, 0, false, R2(52, 255, 122, 255)},                  // FLD_TIME1
    {GEM_DIGITS, kUC, 9, true, R2(134, 255, 204, 255)},                // FLD_MFQTY
    {GEM_TIME, kUC, 0, false, R2(134, 255, 204, 255)},                 // FLD_TIME2
    {GEM_ITEMLIST, kRO | kUC, 0, false, R2(216, 255, 246, 255)},       // FLD_PROCLI
    {GEM_ALNUM, kUC, 10, true, R2(258, 255, 328, 255)},                // FLD_ACCOUNT
    {GEM_ITEMLIST, kUC, 12, false, R2(340, 255, 405, 255)},            // FLD_PARTICIPANT
    {GEM_FREE, kUC, 24, false, R2(417, 255, 417, 255)},                // FLD_REMARKS
    {GEM_ITEMLIST, kRO | kUC, 0, false, R2(212, 60, 242, 60)},         // FLD_MARKET
    {GEM_DIGITS, kUC, 16, true, R2(376, 60, 556, 60)},                 // FLD_ORDERNO
    {GEM_DIGITS, kUC, 3, false, R2(86, 0, 126, 0)},                    // FLD_BRANCH
    {GEM_DIGITS, kUC, 5, false, R2(138, 0, 178, 0)},                   // FLD_USER
};

// One row per label: its first text, its SS_ alignment, the colour handed to CreateLabel and its
// place.
struct LABEL_SPEC {
    const char* text;
    DWORD align;
    COLORREF colour;
    PLACE place;
};

constexpr COLORREF kStatusColour = RGB(244, 197, 176);
constexpr COLORREF kLabelColour = RGB(255, 255, 100);

// Rows follow the LBL_ indexes. The centre status label spans 1 to 791 units and so covers both
// the left one (1 to 351) and the right one (351 to 791).
const LABEL_SPEC kLabels[kOrderLabelCount] = {
    {"", SS_LEFT, kStatusColour, {1, 0, 351, 0, kStatusTop, kStatusBottom}},      // LBL_STATUS_LEFT
    {"", SS_RIGHT, kStatusColour, {351, 0, 791, 0, kStatusTop, kStatusBottom}},   // LBL_STATUS_RIGHT
    {"", SS_CENTER, kLabelColour, {1, 0, 791, 0, kStatusTop, kStatusBottom}},     // LBL_STATUS_CENTRE
    {"", SS_CENTER, kLabelColour, R1(300, 0, 450, 0)},                            // LBL_TITLE
    {"MARKET", SS_CENTER, kLabelColour, R2(200, 0, 200, 60)},                     // LBL_MARKET
    {"ORDER NUMBER", SS_CENTER, kLabelColour, R2(254, 60, 364, 60)},              // LBL_ORDERNO
    {"", SS_CENTER, kLabelColour, R1(300, 0, 300, 150)},                          // LBL_QUICKCANCEL
    {".", SS_CENTER, kLabelColour, R1(567, 42, 567, 46)},                         // LBL_PRICEPOINT
    {"", SS_CENTER, kLabelColour, R2(28, 116, 28, 119)},                          // LBL_TRIGGERPOINT
    {"", SS_LEFT, kStatusColour, R2(429, 255, 480, 255)},                         // LBL_QUOTEPRC
    {"", SS_LEFT, kStatusColour, R2(492, 255, 543, 255)},                         // LBL_YIELD
    {"", SS_LEFT, kStatusColour, R2(555, 255, 606, 255)},                         // LBL_VALPRC
};

// What the form is made in, and its z-order: fields by index (labels as ~index).
const int kCreationOrder[] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, ~LBL_PRICEPOINT, 12, 11, 14, 15, 16, 17, 18, 19, 21, 20, ~LBL_TRIGGERPOINT,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, ~LBL_QUOTEPRC, ~LBL_YIELD, ~LBL_VALPRC, ~LBL_STATUS_LEFT,
    ~LBL_STATUS_RIGHT, ~LBL_STATUS_CENTRE, ~LBL_TITLE, ~LBL_MARKET, ~LBL_ORDERNO, 32, 33, ~LBL_QUICKCANCEL, 34, 35,
};
// With 36 fields and 12 labels the list needs 48 entries. Only the count is checked, so an index
// entered twice in place of another would still compile.
static_assert(std::size(kCreationOrder) == static_cast<size_t>(kOrderFieldCount) + static_cast<size_t>(kOrderLabelCount));
// clang-format on

RECT PlaceOf(const PLACE& p, float u) {
    // The scaled part is cut to a whole pixel before the fixed part is added. For the price field
    // at factor 1.5, 567 units give 850, so the edges are 847 and 891; at factor 1 they are 564
    // and 608. The width is 44 pixels in both cases.
    return RECT{static_cast<int>(p.leftUnits * u) + p.leftPixels, p.top, static_cast<int>(p.rightUnits * u) + p.rightPixels,
                p.bottom};
}

// Testing for the session first keeps gApp's market data from being read when there is no session.
bool LoggedOnCO() { return SessionExists() && gApp.m_MarketSession[1].m_bActive.Load() == 1; }

// The form is made while the derivatives market logs on (or is logged on).
bool DerivativesForm() { return LoggedOnCO() || (SessionExists() && gApp.m_nMarket.load() == 1); }

// Gives null without a session or a loaded font; OnCreate then leaves the control with the font it
// has.
QFont* SessionFont(int entry) { return SessionExists() ? gApp.m_pFont[static_cast<size_t>(entry)] : nullptr; }

}  // namespace

// ---- class and creation ----

void COrderWindow::Register() {
    // The cast fixes the lambda's return type as the base view pointer.
    CAppFactory::RegisterViewClass("COrderWindow", [] { return static_cast<CMDIChildView*>(new COrderWindow()); });
}

COrderWindow::COrderWindow() : CMDIChildView(WT_ORDER_WINDOW, kOrderFieldCount, kOrderLabelCount) {}

// Lets a derived window supply its own window type and control counts.
COrderWindow::COrderWindow(int windowType, int fieldCount, int labelCount)
    : CMDIChildView(windowType, fieldCount, labelCount) {}

COrderWindow::~COrderWindow() {
    m_nPhase = 0;
    m_bAuctionRequest = 0;
}

// An index outside the table gives an empty rectangle instead of reading past the table.
RECT COrderWindow::FieldRect(int field, float u) {
    return field >= 0 && field < kOrderFieldCount ? PlaceOf(kFields[field].place, u) : RECT{};
}

RECT COrderWindow::LabelRect(int label, float u) {
    return label >= 0 && label < kOrderLabelCount ? PlaceOf(kLabels[label].place, u) : RECT{};
}

// The text a field shows before anything is entered. The market form changes the instrument,
// series and market texts, and series is blank for derivatives. The order number has no case and
// starts empty, which FillOrderRequest reads as 0.
std::string COrderWindow::Placeholder(int field, bool derivatives) {
    switch (field) {
    case FLD_BUYSELL: return ::LoadString(61488);
    case FLD_BOOKTYPE: return ::LoadString(61554);
    case FLD_OPENCLOSE: return ::LoadString(61621);
    case FLD_ORDERTYPE: return "OTYPE";
    case FLD_INSTRUMENT: return derivatives ? "FUTBLN" : "EQUITY";
    case FLD_SYMBOL: return ::LoadString(61646);
    case FLD_SERIES: return derivatives ? std::string() : ::LoadString(61648);
    case FLD_EXPIRY: return ::LoadString(61647);
    case FLD_STRIKE: return ::LoadString(61649);
    case FLD_OPTTYPE: return ::LoadString(61262);
    case FLD_QUANTITY: return ::LoadString(61650);
    case FLD_PRICEMODE: return ::LoadString(65384);
    case FLD_PRICEDEC:
    case FLD_TRIGGERDEC: return ::LoadString(65287);
    case FLD_PRICE:
    case FLD_TRIGGER: return ::LoadString(61651);
    case FLD_YIELD: return ::LoadString(65319);
    case FLD_VALIDITY: return ::LoadString(61629);
    case FLD_GTDATE: return ::LoadString(61647);
    case FLD_GTDAYS: return "DAYS";
    case FLD_AUCTIONNO: return "AU NO";
    case FLD_DISCLOSED: return ::LoadString(61656);
    case FLD_CPID: return "CPID";
    case FLD_SETTLEMENT: return ::LoadString(61663);
    case FLD_MFAON: return ::LoadString(61639);
    case FLD_TIME1: return "00:00";
    case FLD_MFQTY: return "MF QTY";
    case FLD_TIME2: return "HH:MM";
    case FLD_PROCLI: return ::LoadString(61480);
    case FLD_ACCOUNT: return ::LoadString(61659);
    case FLD_PARTICIPANT: return "PARTICIPANT";
    case FLD_REMARKS: return "REMARKS";
    case FLD_MARKET: return ::LoadString(derivatives ? 61759 : 61758);
    case FLD_BRANCH: return "BRID";
    case FLD_USER: return "USER";
    default: return std::string();
    }
}

int COrderWindow::OnCreate(CREATESTRUCT* cs) {
    // The base window must exist first, because every control below is made as its child.
    // Returning -1 here or later reports that creation failed.
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    const float u = SessionExists() ? gApp.m_fXFactor : 1.0f;
    const bool derivatives = DerivativesForm();
    for (int item : kCreationOrder) {
        // Labels are stored as the complement of their index, which is negative even for label 0
        // (~0 is -1). A plain minus sign could not tell label 0 from field 0.
        if (item < 0) {
            const int label = ~item;
            const LABEL_SPEC& spec = kLabels[label];
            if (!CreateLabel(spec.text, WS_CHILD | WS_VISIBLE | spec.align, LabelRect(label, u), this, kFontEntry,
                             RGB(0, 0, 0), spec.colour, label))
                return -1;
            if (QFont* font = SessionFont(kFontEntry)) GetLabel(label)->SetFont(*font);
            continue;
        }
        const FIELD_SPEC& spec = kFields[item];
        GEDIT_CREATE c;
        c.style = WS_CHILD | WS_VISIBLE | spec.style;
        c.rect = FieldRect(item, u);
        c.parent = this;
        // The table index doubles as the control id, so the same FLD_ number is used to create the
        // field and to look it up.
        c.id = static_cast<UINT>(item);
        // Field 0 alone scrolls no text; the placeholder is written before the mode is set.
        c.inputMode = item == FLD_BUYSELL ? static_cast<int>(0x80000000u) : GEM_FREE;
        c.keyNotify = 1;
        c.autoComplete = item == FLD_SYMBOL ? 1 : 0;
        c.listSubMode = item == FLD_PARTICIPANT ? 10 : -1;
        if (!CreateEdit(c)) return -1;
        CGEdit* edit = Field(item);
        if (edit == nullptr) return -1;
        edit->SetWindowText(Placeholder(item, derivatives));
        edit->SetInputMode(spec.mode);
        // The limit is set after the placeholder, which may be longer: "DAYS" has four characters
        // in a field limited to two. A limit of 0 leaves the field without one.
        if (spec.limit > 0) LimitControlText(item, spec.limit);
        if (spec.noPaste) edit->EnablePaste(FALSE);
        if (QFont* font = SessionFont(item == FLD_PRICEDEC || item == FLD_TRIGGERDEC ? kPriceFontEntry : kFontEntry))
            edit->SetFont(*font);
        edit->SetIgnoreEnable(TRUE);
        edit->SetDblClkNotify(TRUE);
        switch (item) {
        case FLD_STRIKE:
            edit->EnableDecimalPart();
            edit->SetDecimalDigits(7, 2);
            break;
        case FLD_PRICEDEC:
            edit->SetFocusNotify(1);
            edit->SetKillFocusNotify(1);
            break;
        case FLD_PRICE:
            edit->SetKillFocusNotify(1);
            // A limit price is above 0: the field takes no sign.
            edit->SetSignAllowed(false);
            break;
        case FLD_TRIGGERDEC:
        case FLD_PARTICIPANT: edit->SetFocusNotify(1); break;
        default: break;
        }
    }
    return 0;
}

// Null when the control is missing or is not a CGEdit, so callers must test the result.
CGEdit* COrderWindow::Field(int field) const { return dynamic_cast<CGEdit*>(GetControl(field)); }

// A missing control reads as empty text, so callers cannot tell it from an empty field.
std::string COrderWindow::FieldText(int field) const {
    CWidgetWnd* c = GetControl(field);
    return c ? c->GetWindowTextString() : std::string();
}

void COrderWindow::SetFieldText(int field, const std::string& text) {
    if (CWidgetWnd* c = GetControl(field)) c->SetWindowText(text);
}

// For a market price the decimal box is stretched left over the hidden price field and its point.
// At factor 1 it normally spans 613 to 678 and then starts at 564. The rectangle is worked out
// afresh from the table on each call, so passing false restores the usual place and repeated calls
// do not drift.
void COrderWindow::ShowMarketPrice(bool market) {
    const float u = SessionExists() ? gApp.m_fXFactor : 1.0f;
    RECT place = FieldRect(FLD_PRICEDEC, u);
    if (market) place.left = FieldRect(FLD_PRICE, u).left;
    if (CWidgetWnd* decimals = GetControl(FLD_PRICEDEC)) decimals->MoveWindow(&place, TRUE);
    ShowField(FLD_PRICE, !market);
    if (CWidgetWnd* point = GetLabel(LBL_PRICEPOINT)) point->ShowWindow(market ? SW_HIDE : SW_SHOW);
    m_bMarketPrice = market ? 1 : 0;
}

// ---- the view operations ----

void COrderWindow::SetReturnFocus(int) {}

void COrderWindow::SetFrameState() {
    CMDIChild* frame = GetFrame();
    // Without a frame there is no layout to fill.
    if (frame == nullptr) return;
    LAYOUT_BLOCK& layout = frame->Layout();
    const float yf = SessionExists() ? gApp.m_fYFactor : 1.0f;
    // Only the top edge follows the vertical factor; the height stays 67 pixels. A factor of 1
    // gives 325 to 392, and a factor of 2 gives 650 to 717.
    const int top = static_cast<int>(325.0f * yf);
    layout.rcWindow = RECT{0, top, GetSystemMetrics(SM_CXSCREEN), top + 67};
    layout.cVisibility = 0;
    // Above the market watches (15), below the message windows (48, 50).
    layout.cZOrderLevel = 40;
    layout.cTabState = 0;
    layout.cCaptionState = 0;
    frame->SetWindowText("Order Window");
}

// The base plus the number of order windows counted by the session: a count of 3 gives 20003, and
// no session gives 20000.
int COrderWindow::GetNumericId() { return kNumericIdBase + (SessionExists() ? gApp.GetWindowCount(WT_ORDER_WINDOW) : 0); }

BOOL COrderWindow::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    // Returns 0 when nothing could be asked, and 1 once a view or this form has supplied the
    // request.
    if (request == nullptr || !SessionExists()) return 0;
    // With the return focus flag clear, the request is filled by another recently focused view,
    // and this form's own fields are not used.
    if (gApp.m_bReturnFocus == 0) {
        // The newest frames of the focus list are at its back.
        int looked = 0;
        for (auto it = gApp.m_FocusList.rbegin(); it != gApp.m_FocusList.rend() && looked < 2; ++it, ++looked) {
            auto* frame = dynamic_cast<CMDIChild*>(CWidgetWnd::FromHandle(*it));
            CMDIChildView* view = frame ? frame->GetView() : nullptr;
            // A skipped entry still counts towards the two looked at. If the newest is this form
            // and the next is a list, the list is asked; if neither has another view, the result
            // is 0.
            if (view == nullptr || view == this) continue;
            // The requester is set after the view has filled the request, so it replaces whatever
            // the view put there.
            view->FillOrderRequest(request);
            request->nRequester = kRequesterFocusedView;
            return 1;
        }
        return 0;
    }
    // The market watch fills the request first; the order number and market from this form are
    // written afterwards and so take precedence.
    if (auto* watch = dynamic_cast<CMDIChildView*>(CUtility::GetVisibleMarketWatch())) {
        watch->FillOrderRequest(request);
        request->nRequester = kRequesterFocusedView;
    }
    // Text that does not start with a number, including an empty field, gives order number 0.
    request->dOrderNumber = std::atof(FieldText(FLD_ORDERNO).c_str());
    request->nMarket = static_cast<int16_t>(CAppSession::GetMarketIndex(FieldText(FLD_MARKET)));
    return 1;
}

// ---- messages ----

LRESULT COrderWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_OPEN_WINDOW: return OnOpenWindow(wParam, lParam);
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_CLIENT_DETAILS_CLOSED: return OnClientDetailsClosed(wParam, lParam);
    case WM_COLOURS_CHANGED: return OnColoursChanged();
    // The three list messages share a handler, which is given the message because the view variant
    // also sends the focus back to its list.
    case WM_ORDER_LIST_KEY:
    case WM_ORDER_LIST_VIEW_KEY:
    case WM_SPREAD_ORDER_LIST_KEY: return OnOrderListKey(msg, wParam, lParam);
    case WM_AUCTION_LIST_KEY: return OnAuctionListKey(wParam, lParam);
    case WM_DEPTH_ESCAPE:
    case WM_AGGREGATE_ESCAPE: return OnDepthEscape(wParam);
    case WM_QUICK_CANCEL_SENT: return OnQuickCancelSent();
    case WM_SEND_CREDIT: return OnSendCredit();
    case WM_PENDING_QUEUE_EMPTY: return OnPendingQueueEmpty(wParam);
    default: return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
}

LRESULT COrderWindow::OnColoursChanged() {
    RepaintControls(kOrderFieldCount, kOrderLabelCount);
    return 0;
}

// The counts are parameters so that a window with other numbers of fields and labels can use the
// same loop. Indexes without a control are skipped.
void COrderWindow::RepaintControls(int fields, int labels) {
    // The window layer draws only while painting, and a control asks for its colours when it
    // paints: every field and label is painted again.
    Invalidate();
    for (int i = 0; i < fields; ++i)
        if (CWidgetWnd* c = GetControl(i)) c->Invalidate();
    for (int i = 0; i < labels; ++i)
        if (CWidgetWnd* l = GetLabel(i)) l->Invalidate();
    UpdateWindow();
}

void COrderWindow::OnPaint() {
    // The paint context must be made even for a plain fill, since it marks the area as painted;
    // without it the window would keep being asked to paint. Only the background is drawn here, as
    // the controls paint themselves.
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    dc.FillSolidRect(r, GetFormBackground());
}

HBRUSH COrderWindow::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    // Only labels and edit fields take the form's colours; other kinds keep the base handling.
    if (nCtlColor != CTLCOLOR_STATIC && nCtlColor != CTLCOLOR_EDIT) return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    const bool enabled = wnd != nullptr && wnd->IsWindowEnabled();
    // The order number field keeps the base colours while it is enabled. Once disabled it falls
    // through and takes the buy or sell colours like the other fields.
    if (enabled && wnd == GetControl(FLD_ORDERNO)) return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    const bool buy = IsBuyForm();
    COLORREF text = m_Colours.c[buy ? kOrderBuyText : kOrderSellText];
    COLORREF back = GetFormBackground();
    // The centre status label has message colours of its own, but only while enabled.
    if (enabled && wnd == GetLabel(LBL_STATUS_CENTRE)) {
        text = m_Colours.c[buy ? kOrderBuyMessageText : kOrderSellMessageText];
        back = m_Colours.c[buy ? kOrderBuyMessageBack : kOrderSellMessageBack];
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
    dc->SetBkColor(back);
    // The brush is kept in a member because the caller uses the returned handle after this method
    // ends. Each call frees the previous brush, so an earlier handle must not be kept.
    m_pCtlBrush = std::make_unique<CBrush>(back);
    return *m_pCtlBrush;
}

void COrderWindow::OnRButtonDown(UINT, CPoint point) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kCmdSystemConfiguration, "System Config&uration");
    // A missing frame counts as state 2, which, like state 3, leaves the caption entry out of the
    // menu.
    const uint8_t captionState = GetFrame() ? GetFrame()->Layout().cCaptionState : 2;
    if (captionState != 2 && captionState != 3) {
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kCmdToggleCaption, HasFrameCaption() ? "&Hide Caption" : "&Show Caption");
    }
    // The click arrives in client coordinates, but the menu is placed in screen coordinates.
    ClientToScreen(&point);
    menu.TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y, this);
}

void COrderWindow::OnLButtonDblClk(UINT flags, CPoint point) {
    // States 4 and 6 block the default action. State 4 is the one OnQuickCancelSent holds while it
    // freezes the form. The base class still receives the double click.
    if (m_nState != 4 && m_nState != 6) OnDefaultAction();
    CMDIChildView::OnLButtonDblClk(flags, point);
}

BOOL COrderWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word is the command and the high word its source: 0 for a menu, 1 for an accelerator
    // key, otherwise a control's notification code. The context commands are therefore taken only
    // with 0.
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == 0 && (id == kCmdSystemConfiguration || id == kCmdToggleCaption)) {
        OnContextCommand(id);
        return 1;
    }
    // The keypad commands come from table 128 (code 1).
    if (HIWORD(wParam) <= 1 && id == ID_TOGGLE_MARKET_PRICE) {
        OnToggleMarketPrice();
        return 1;
    }
    if (HIWORD(wParam) <= 1 && id == ID_RESET_ENTRY_FIELDS) {
        OnResetEntryFields();
        return 1;
    }
    return CMDIChildView::OnCommand(wParam, lParam);
}

void COrderWindow::OnContextCommand(UINT id) {
    if (id == kCmdToggleCaption) {
        ToggleFrameCaption(0);
        return;
    }
    if (!SessionExists()) return;
    // The configuration sheet's colour page edits this window's colours.
    gApp.m_nConfigWindowType = WT_ORDER_WINDOW;
    // The window type, slot and mode are set before the sheet is opened, so that it starts on this
    // window and not on one chosen earlier.
    gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(WT_ORDER_WINDOW, this);
    gApp.m_nConfigMode = 2;
    if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
}

// ---- keys forwarded by list and depth windows ----

void COrderWindow::EscapeToDefaultWindow() {
    // The form handles the escape first and the focus moves afterwards. Without a session the
    // escape still takes effect, but the focus is not moved.
    OnEscape();
    if (SessionExists()) gApp.m_Utility.FocusDefaultWindow();
}

// Replaces the field's text and does not append to it. When 4 is pressed in a list, the field
// becomes "4" and takes the focus, so a following 2 goes straight to the field and makes "42". The
// selection is dropped last, because text selected on gaining focus would be overwritten by that
// next key.
void COrderWindow::PutKeyInto(int field, const std::string& text, bool focus) {
    CWidgetWnd* c = GetControl(field);
    if (c == nullptr) return;
    c->SetWindowText(text);
    if (focus) c->SetFocus();
    c->SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), 0);
}

// The meaning of lParam depends on the key: for navigation keys it points to the row's order
// number, and a character key is accepted only when it is 0.
LRESULT COrderWindow::OnOrderListKey(UINT message, WPARAM key, LPARAM lParam) {
    switch (key) {
    case VK_RETURN: {
        CWidgetWnd* number = GetControl(FLD_ORDERNO);
        // Enter acts only while the order number field is on screen, so a list cannot trigger the
        // default action of a form that is not asking for an order.
        if (number != nullptr && number->IsWindowVisible()) OnDefaultAction();
        return 0;
    }
    case VK_ESCAPE: EscapeToDefaultWindow(); return 0;
    default: break;
    }
    // The range runs from Page Up through Page Down, End and Home to the four arrows.
    if (key >= VK_PRIOR && key <= VK_DOWN) {
        // A key without a row names no order.
        if (lParam == 0) return 0;
        char text[64];
        // Order numbers are held as doubles; "%.0f" prints all the digits without a decimal point
        // or an exponent.
        std::snprintf(text, sizeof text, "%.0f", *reinterpret_cast<const double*>(lParam));
        PutKeyInto(FLD_ORDERNO, text, false);
        // Only the view variant hands the focus to the first outstanding orders window, so that
        // browsing can go on there. For the other messages the focus is left alone.
        if (message == WM_ORDER_LIST_VIEW_KEY && SessionExists()) {
            if (CWnd* list = gApp.GetWindow(WT_OUTSTANDING_ORDERS_LIST, 0))
                if (auto* view = dynamic_cast<CWidgetWnd*>(list)) view->SetFocus();
        }
        return 0;
    }
    if (lParam == 0) PutKeyInto(FLD_ORDERNO, std::string(1, static_cast<char>(key)), true);
    return 0;
}

LRESULT COrderWindow::OnAuctionListKey(WPARAM key, LPARAM lParam) {
    switch (key) {
    case VK_RETURN: OnDefaultAction(); return 0;
    case VK_ESCAPE: EscapeToDefaultWindow(); return 0;
    default: break;
    }
    // Only the arrow keys bring a number here, and lParam holds the auction number itself, not a
    // pointer as in OnOrderListKey.
    if (key >= VK_LEFT && key <= VK_DOWN) {
        PutKeyInto(FLD_AUCTIONNO, std::to_string(static_cast<int>(lParam)), false);
        return 0;
    }
    if (lParam == 0) PutKeyInto(FLD_AUCTIONNO, std::string(1, static_cast<char>(key)), true);
    return 0;
}

LRESULT COrderWindow::OnDepthEscape(WPARAM key) {
    // Other keys from the depth windows are ignored.
    if (key == VK_ESCAPE) EscapeToDefaultWindow();
    return 0;
}

// ---- host-side progress ----

LRESULT COrderWindow::OnQuickCancelSent() {
    // Acts only on a quick cancel still in state 1. A repeated message finds state 5 and changes
    // nothing.
    if (m_pRequest == nullptr || m_pRequest->nAction != kActionQuickCancel || m_nState != 1) return 0;
    // State 4 lasts only while the status line is updated and the form is frozen; state 5 follows
    // once the focus has settled.
    m_nState = 4;
    UpdateStatusLine();
    if (CWidgetWnd* right = GetLabel(LBL_STATUS_RIGHT)) {
        right->SetWindowText(std::string());
        right->ShowWindow(SW_SHOW);
    }
    // Every field is disabled before the focus moves, so no entry can change while the cancel is
    // under way. The change also alters the colours OnCtlColor picks for the order number field.
    for (int i = 0; i < kOrderFieldCount; ++i)
        if (CWidgetWnd* c = GetControl(i)) c->EnableWindow(FALSE);
    // As in a quick cancel's answer: the view, not the frame, holds the keys.
    if (CMDIChild* frame = GetFrame()) frame->SetFocus();
    SetFocus();
    m_nState = 5;
    return 0;
}

LRESULT COrderWindow::OnSendCredit() {
    // Without a helper there is no queue to send from, and the message is simply consumed.
    if (COTHostHelperFO* helper = COTHostHelperFO::Get()) helper->DrainPendingQueue();
    return 0;
}

LRESULT COrderWindow::OnClientDetailsClosed(WPARAM wParam, LPARAM lParam) {
    CWidgetWnd* account = GetControl(FLD_ACCOUNT);
    // A wParam of 1 means that no client was chosen: the message is released, the fields keep
    // their text and the account gets the focus.
    if (wParam == 1) {
        if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
        if (account) account->SetFocus();
        return 0;
    }
    const void* data = nullptr;
    // The high word of wParam carries the length of the data. A length shorter than the client
    // record means nothing is read from it.
    WORD length = HIWORD(wParam);
    if (lParam != 0 && gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr &&
        length >= sizeof(ldb_client_info)) {
        ldb_client_info client{};
        // The record is copied into a local, and the strings below hold their own text, so nothing
        // refers to the message once it is released.
        std::memcpy(&client, data, sizeof client);
        const std::string chosenAccount = ordertext::Text(client.cAccountNumber);
        const std::string chosenParticipant = ordertext::Text(client.cParticipant);
        // Account and participant are taken separately, and an empty one leaves both the field and
        // the remembered value as they were.
        if (!chosenAccount.empty()) {
            SetFieldText(FLD_ACCOUNT, chosenAccount);
            m_strLastAccount = chosenAccount;
        }
        if (!chosenParticipant.empty()) {
            SetFieldText(FLD_PARTICIPANT, chosenParticipant);
            m_strLastParticipant = chosenParticipant;
        }
    }
    // Released whether or not the lock succeeded or the length was enough, so each path with a
    // message gives it back once.
    if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (account) {
        // The whole account is selected so that typing replaces it.
        account->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
        account->SetFocus();
    }
    return 0;
}

// ---- accounts ----

std::string COrderWindow::MemberId(int market) const {
    // Market 0 uses the first session and any other value the second, so the index stays within
    // these two. The result is empty without a session.
    return SessionExists() ? gApp.m_MarketSession[static_cast<size_t>(market == 0 ? 0 : 1)].GetShared().strBrokerId
                           : std::string();
}

std::string COrderWindow::GetClientParticipant(const std::string& account) const {
    if (!SessionExists() || gApp.m_pDB == nullptr) return std::string();
    // Without a request the lookup uses market 1, just as for a request whose market is not 0.
    const int market = m_pRequest && m_pRequest->nMarket == 0 ? 0 : 1;
    std::vector<ldb_client_info> clients;
    CLIENT_ACC_QUERY query{};
    // Put cuts an overlong account or member id to the field and keeps room for the terminator.
    ordertext::Put(query.cAccount, account);
    ordertext::Put(query.cMemberId, MemberId(market));
    // The query points at the local vector, which must outlive the database call that fills it.
    query.pResults = &clients;
    query.nMarket = static_cast<int16_t>(market);
    // A nonzero result is treated as failure. Failure and no match both give an empty string, and
    // with several matches only the first is used.
    if (gApp.m_pDB->GetClientAccInfo(query) != 0 || clients.empty()) return std::string();
    return ordertext::Text(clients.front().cParticipant);
}

// Kind 1 has the same text as the placeholder of the PROCLI field; a kind other than 1 or 2 gives
// an empty string.
std::string COrderWindow::GetAccountKindText(int kind) {
    if (kind == 1) return ::LoadString(61480);
    if (kind == 2) return ::LoadString(61481);
    return std::string();
}

// Replaces both values together, even with empty ones, unlike OnClientDetailsClosed, which keeps
// the old value when the new one is empty.
void COrderWindow::SetLastAccount(const std::string& account, const std::string& participant) {
    m_strLastAccount = account;
    m_strLastParticipant = participant;
}

// Both are cleared together so that no participant is left over from an account no longer
// remembered.
void COrderWindow::ClearLastAccount() {
    m_strLastAccount.clear();
    m_strLastParticipant.clear();
}
