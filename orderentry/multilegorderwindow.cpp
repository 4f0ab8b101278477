// The multi-leg order window's class, form, colours, status line and the host's direct replies.
#include "orderentry/multilegorderwindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "controls/gedit.h"
#include "core/utility.h"
#include "net/fomessage_fields.h"
#include "net/othosthelper.h"
#include "orders/ordertext.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/layoutblock.h"
#include "winbase/mdichild.h"

namespace {

constexpr UINT kCmdSystemConfiguration = 22100;
constexpr UINT kCmdToggleCaption = 22101;
constexpr int kFontEntry = 8;
constexpr int kFactorFontEntry = 17;
constexpr int kNumericIdBase = 21000;

// Rows: leg 1, leg 2, leg 3 and the order row.
constexpr int kRowTop[4] = {5, 23, 41, 59};
constexpr int kRowHeight = 13;

enum : DWORD { kRO = ES_READONLY, kUC = ES_UPPERCASE, kR = ES_RIGHT };

struct COLUMN {
    int mode;
    DWORD style;
    int limit;  // 0: none
    bool noPaste;
    float leftUnits;
    int leftPixels;
    float rightUnits;
    int rightPixels;
};

// The eleven columns of a leg row (leg 2 and leg 3), from the side to the price. The side takes
// the room up to the open/close: at 13 pixels "BUY" and "SELL" showed as "BU" and "SE".
// clang-format off
const COLUMN kLegColumns[11] = {
    {GEM_ITEMLIST, kRO | kUC, 0, false, 12, 35, 34, 45},     // side
    {GEM_ITEMLIST, kRO | kUC, 0, false, 34, 48, 49, 48},     // open/close
    {GEM_ITEMLIST, kRO | kUC, 0, false, 59, 48, 89, 48},     // cover
    {GEM_ITEMLIST, kRO | kUC, 0, false, 64, 48, 124, 48},    // instrument
    {GEM_FREE, kUC, 10, false, 136, 48, 221, 48},            // symbol
    {GEM_ALNUM, kUC, 2, false, 233, 48, 308, 48},            // series
    {GEM_DATE, kUC, 0, true, 231, 48, 306, 48},              // expiry
    {GEM_CHECKED_NUMBER, 0, 13, false, 316, 48, 376, 48},    // strike (leg 3: 12)
    {GEM_ITEMLIST, kRO | kUC, 0, false, 386, 48, 406, 48},   // option type
    {GEM_DIGITS, kUC, 9, true, 416, 48, 466, 48},            // quantity
    {GEM_CHECKED_NUMBER, kR | kUC, 10, true, 476, 48, 476, 120},  // price
};
// clang-format on
constexpr int kColumnSide = 0, kColumnSymbol = 4, kColumnSeries = 5, kColumnStrike = 7, kColumnPrice = 10;

struct PLACE {
    float leftUnits;
    int leftPixels;
    float rightUnits;
    int rightPixels;
    int row;
};

RECT PlaceOf(const PLACE& p, float u) {
    return RECT{static_cast<int>(p.leftUnits * u + static_cast<float>(p.leftPixels)), kRowTop[p.row],
                static_cast<int>(p.rightUnits * u + static_cast<float>(p.rightPixels)), kRowTop[p.row] + kRowHeight};
}

// The order row's fields 58..63.
const PLACE kOrderRow[6] = {
    {10, 35, 10, 65, 3},     // FLD_MLKIND
    {34, 48, 34, 188, 3},    // FLD_IOC
    {46, 188, 46, 278, 3},   // FLD_AON
    {58, 278, 58, 368, 3},   // FLD_COL
    {415, 255, 415, 345, 3}, // FLD_QTYFACTOR
    {58, 278, 78, 278, 3},   // FLD_MLPRICEMODE
};

// The captions' three columns on a leg row.
const PLACE kCaptionColumns[3] = {{486, 120, 541, 120, 0}, {551, 120, 606, 120, 0}, {616, 120, 671, 120, 0}};
const char* const kCaptionTexts[3] = {"QUOTE PRC", "YIELD", "VAL PRC"};

// The status line's string ids.
constexpr unsigned kIdsOrderEntry = 61675;
constexpr unsigned kIdsEditing = 61676;
constexpr unsigned kIdsValidating = 61677;
constexpr unsigned kIdsSending = 61678;
constexpr unsigned kIdsComplete = 61679;
constexpr unsigned kIdsPressConfirm = 61680;
constexpr unsigned kIdsPressEnter = 61681;
constexpr unsigned kIdsRetrieving = 61686;
constexpr unsigned kIdsModification = 61797;
constexpr unsigned kIdsCancellation = 61798;
constexpr unsigned kIdsGetDetails = 61799;

float LayoutUnit() { return SessionExists() ? gApp.m_fXFactor : 1.0f; }

QFont* SessionFont(int entry) { return SessionExists() ? gApp.m_pFont[static_cast<size_t>(entry)] : nullptr; }

// The book number of a book type text; 0 for none.
int16_t BookNumber(const std::string& book) {
    static const struct {
        const char* text;
        int16_t number;
    } kBooks[] = {{"RL", 1}, {"ST", 2}, {"SL", 3}, {"NT", 4}, {"OL", 5}, {"RD", 6}, {"AU", 7}, {"MT", 10}};
    for (const auto& b : kBooks)
        if (book == b.text) return b.number;
    return 0;
}

}  // namespace

// ---- class and creation ----

void CMultiLegOrderWindow::Register() {
    CAppFactory::RegisterViewClass("CMultiLegOrderWindow",
                                   [] { return static_cast<CMDIChildView*>(new CMultiLegOrderWindow()); });
}

CMultiLegOrderWindow::CMultiLegOrderWindow()
    : COrderWindow(WT_MULTI_LEG_ORDER, kMultiLegFieldCount, kMultiLegLabelCount) {}

CMultiLegOrderWindow::~CMultiLegOrderWindow() {
    m_nState = 0;
    m_OrderRecord = MULTILEG_ORDER_REC{};
}

RECT CMultiLegOrderWindow::MultiLegFieldRect(int field, float u) {
    if (field >= FLD_LEG2_BUYSELL && field <= FLD_LEG3_PRICE) {
        const int leg = field <= FLD_LEG2_PRICE ? 1 : 2;
        const COLUMN& c = kLegColumns[(field - FLD_LEG2_BUYSELL) % 11];
        return PlaceOf(PLACE{c.leftUnits, c.leftPixels, c.rightUnits, c.rightPixels, leg}, u);
    }
    if (field >= FLD_MLKIND && field <= FLD_MLPRICEMODE) return PlaceOf(kOrderRow[field - FLD_MLKIND], u);
    return RECT{};
}

RECT CMultiLegOrderWindow::MultiLegLabelRect(int label, float u) {
    if (label >= LBL_LEG1 && label <= LBL_LEG3) return PlaceOf(PLACE{10, 0, 10, 35, label - LBL_LEG1}, u);
    if (label >= LBL_LEG1_QUOTEPRC && label <= LBL_LEG3_VALPRC) {
        const int index = label - LBL_LEG1_QUOTEPRC;
        PLACE p = kCaptionColumns[index % 3];
        p.row = index / 3;
        return PlaceOf(p, u);
    }
    return RECT{};
}

int CMultiLegOrderWindow::OnCreate(CREATESTRUCT* cs) {
    if (COrderWindow::OnCreate(cs) == -1) return -1;
    if (CGEdit* price = Field(FLD_PRICE)) {
        price->SetKillFocusNotify(0);
        price->SetInputMode(GEM_CHECKED_NUMBER);
        // A spread's price difference may fall below 0.
        price->SetSignAllowed(true);
    }
    // The message line shows the host's texts as they come, an ampersand included.
    if (CWidgetWnd* message = GetLabel(LBL_STATUS_CENTRE)) message->ModifyStyle(0, SS_NOPREFIX);
    return CreateMultiLegForm() ? 0 : -1;
}

bool CMultiLegOrderWindow::CreateMultiLegForm() {
    const float u = LayoutUnit();
    // Leg 2 and leg 3, then the kind.
    for (int field = FLD_LEG2_BUYSELL; field <= FLD_MLKIND; ++field) {
        const bool kind = field == FLD_MLKIND;
        const int column = kind ? -1 : (field - FLD_LEG2_BUYSELL) % 11;
        const COLUMN spec = kind ? COLUMN{GEM_ITEMLIST, kRO | kUC, 0, false, 0, 0, 0, 0} : kLegColumns[column];
        GEDIT_CREATE c;
        c.style = WS_CHILD | (column == kColumnSeries ? 0 : WS_VISIBLE) | spec.style;
        c.rect = MultiLegFieldRect(field, u);
        c.parent = this;
        c.id = static_cast<UINT>(field);
        // The side column alone scrolls no text.
        c.inputMode = column == kColumnSide ? static_cast<int>(0x80000000u | GEM_ITEMLIST) : spec.mode;
        c.keyNotify = 1;
        c.autoComplete = column == kColumnSymbol ? 1 : 0;
        c.listSubMode = -1;
        if (!CreateEdit(c)) return false;
        CGEdit* edit = Field(field);
        if (edit == nullptr) return false;
        edit->SetInputMode(spec.mode);
        if (column == kColumnSymbol) {
            edit->SetAutoCompleteCombo(SymbolCombo(1));
            LimitControlText(field, 10);
            if (field == FLD_LEG2_SYMBOL) edit->SetKillFocusNotify(1);
        } else if (column == kColumnStrike) {
            LimitControlText(field, field == FLD_LEG2_STRIKE ? 13 : 12);
            edit->EnableDecimalPart();
        } else if (column == kColumnPrice) {
            LimitControlText(field, spec.limit);
            edit->EnableDecimalPart();
            edit->SetFocusNotify(1);
        } else if (spec.limit > 0) {
            LimitControlText(field, spec.limit);
        }
    }
    // The labels take the form's colours as they are now.
    for (int label = LBL_LEG1; label < kMultiLegLabelCount; ++label) {
        const bool leg = label <= LBL_LEG3;
        const std::string text =
            leg ? "LEG " + std::to_string(label - LBL_LEG1 + 1) : kCaptionTexts[(label - LBL_LEG1_QUOTEPRC) % 3];
        if (!CreateLabel(text, WS_CHILD | WS_VISIBLE | (leg ? SS_CENTER : SS_RIGHT), MultiLegLabelRect(label, u), this,
                         kFontEntry, m_crFormText, m_crForm, label))
            return false;
        if (QFont* font = SessionFont(kFontEntry)) GetLabel(label)->SetFont(*font);
    }
    const struct {
        int field;
        const char* text;
    } kChecks[] = {{FLD_IOC, "&IMMEDIATE / CANCEL"}, {FLD_AON, "&ALL / NONE"}, {FLD_COL, "&COL"}};
    for (const auto& check : kChecks)
        if (!CreateButton(check.text, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_NOTIFY,
                          MultiLegFieldRect(check.field, u), this, check.field))
            return false;
    // The legs' price mode and the combination row's quantity factor.
    GEDIT_CREATE mode;
    mode.text = "QP";
    mode.style = WS_CHILD | WS_VISIBLE | kRO | kUC;
    mode.rect = MultiLegFieldRect(FLD_MLPRICEMODE, u);
    mode.parent = this;
    mode.id = FLD_MLPRICEMODE;
    mode.inputMode = GEM_ITEMLIST;
    mode.keyNotify = 1;
    mode.listSubMode = -1;
    if (!CreateEdit(mode) || Field(FLD_MLPRICEMODE) == nullptr) return false;
    SetFieldText(FLD_MLPRICEMODE, "QP");
    if (QFont* font = SessionFont(kFontEntry)) Field(FLD_MLPRICEMODE)->SetFont(*font);
    GEDIT_CREATE factor;
    factor.style = WS_CHILD | WS_VISIBLE | kRO;
    factor.rect = MultiLegFieldRect(FLD_QTYFACTOR, u);
    factor.parent = this;
    factor.id = FLD_QTYFACTOR;
    factor.inputMode = GEM_DECIMAL;
    factor.keyNotify = 1;
    factor.listSubMode = -1;
    if (!CreateEdit(factor) || Field(FLD_QTYFACTOR) == nullptr) return false;
    LimitControlText(FLD_QTYFACTOR, 10);
    Field(FLD_QTYFACTOR)->EnableDecimalPart();
    Field(FLD_QTYFACTOR)->SetIgnoreEnable(TRUE);
    // Fonts, disabled looks, double-clicks and paste.
    for (int field = FLD_LEG2_BUYSELL; field <= FLD_COL; ++field)
        if (CWidgetWnd* c = GetControl(field))
            if (QFont* font = SessionFont(kFontEntry)) c->SetFont(*font);
    if (QFont* font = SessionFont(kFactorFontEntry)) Field(FLD_QTYFACTOR)->SetFont(*font);
    for (int field = FLD_LEG2_BUYSELL; field <= FLD_MLKIND; ++field) Field(field)->SetIgnoreEnable(TRUE);
    for (int field = 0; field <= FLD_MLKIND; ++field)
        if (CGEdit* edit = Field(field)) edit->SetDblClkNotify(TRUE);
    if (CGEdit* price = Field(FLD_PRICE)) price->SetFocusNotify(1);
    for (int field : {FLD_LEG2_EXPIRY, FLD_LEG2_QUANTITY, FLD_LEG2_PRICE, FLD_LEG3_EXPIRY, FLD_LEG3_QUANTITY,
                      FLD_LEG3_PRICE, FLD_QTYFACTOR})
        Field(field)->EnablePaste(FALSE);
    return true;
}

// ---- the view operations ----

void CMultiLegOrderWindow::SetFrameState() {
    COrderWindow::SetFrameState();
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    LAYOUT_BLOCK& layout = frame->Layout();
    const float yf = SessionExists() ? gApp.m_fYFactor : 1.0f;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    layout.rcWindow = RECT{3, static_cast<int>(295.0f * yf), width + 3, static_cast<int>(325.0f * yf) + 67};
    // The rows need 700 x 122; the frame keeps that height. Its width may grow to the place it is
    // given (the layer holds the frame to its maximum, and a 700-pixel frame would cut the form).
    layout.nMinTrackWidth = kMultiLegTrackWidth;
    layout.nMinTrackHeight = layout.nMaxTrackHeight = kMultiLegTrackHeight;
    layout.nMaxTrackWidth = std::max(kMultiLegTrackWidth, static_cast<int>(layout.rcWindow.right - layout.rcWindow.left));
    frame->SetWindowText("MultiLeg Order Window");
}

int CMultiLegOrderWindow::GetNumericId() {
    return kNumericIdBase + (SessionExists() ? gApp.GetWindowCount(WT_MULTI_LEG_ORDER) : 0);
}

int CMultiLegOrderWindow::IsCheckBoxKey(int field) const {
    CWidgetWnd* focus = CWidgetWnd::GetFocus();
    for (int check : {FLD_IOC, FLD_AON, FLD_COL})
        if (field == check || (focus != nullptr && focus == GetControl(check))) return 0;
    return 1;
}

void CMultiLegOrderWindow::OnEnterKey(UINT id, UINT keyFlags) {
    if (IsCheckBoxKey(static_cast<int>(id)) == 0) return;
    CMDIChildView::OnEnterKey(id, keyFlags);
}

void CMultiLegOrderWindow::OnDefaultAction() { ValidateAndSend(); }

void CMultiLegOrderWindow::OnEscape() {
    if (SessionExists()) gApp.m_bCombinationRow = 0;
    COrderWindow::OnEscape();
}

void CMultiLegOrderWindow::RestoreEnableFlags(int field) {
    if (field < 0 || field >= static_cast<int>(m_nEnableFlags.size())) return;
    if (CWidgetWnd* c = GetControl(field)) c->EnableWindow(m_nEnableFlags[static_cast<size_t>(field)] == 1);
}

bool CMultiLegOrderWindow::IsChecked(int checkBox) const {
    auto* button = dynamic_cast<CButton*>(GetControl(checkBox));
    return button != nullptr && button->GetCheck() == BST_CHECKED;
}

void CMultiLegOrderWindow::SetChecked(int checkBox, bool checked) {
    if (auto* button = dynamic_cast<CButton*>(GetControl(checkBox))) button->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

// ---- messages ----

LRESULT CMultiLegOrderWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_OPEN_WINDOW: return PrefillOrder(wParam, lParam);
    case WM_HOST_DATA: return OnMultiLegHostData(wParam, lParam);
    case WM_COLOURS_CHANGED:
        if (m_bCombinationColours) SetCombinationColours();
        RepaintForm();
        return 1;
    // The order window's forwarded keys and queue notices are not this window's.
    case WM_ORDER_LIST_KEY:
    case WM_ORDER_LIST_VIEW_KEY:
    case WM_SPREAD_ORDER_LIST_KEY:
    case WM_AUCTION_LIST_KEY:
    case WM_DEPTH_ESCAPE:
    case WM_AGGREGATE_ESCAPE:
    case WM_QUICK_CANCEL_SENT:
    case WM_SEND_CREDIT:
    case WM_PENDING_QUEUE_EMPTY: return CMDIChildView::WindowProc(msg, wParam, lParam);
    case WM_COMMAND:
        if (HIWORD(wParam) == 0 && (LOWORD(wParam) == kCmdSystemConfiguration || LOWORD(wParam) == kCmdToggleCaption)) {
            if (LOWORD(wParam) == kCmdToggleCaption) {
                ToggleFrameCaption(0);
            } else if (SessionExists()) {
                gApp.m_nConfigWindowType = WT_MULTI_LEG_ORDER;
                gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(WT_MULTI_LEG_ORDER, this);
                gApp.m_nConfigMode = 2;
                if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
            }
            return 0;
        }
        break;
    default: break;
    }
    return COrderWindow::WindowProc(msg, wParam, lParam);
}

void CMultiLegOrderWindow::RepaintForm() { RepaintControls(kMultiLegFieldCount, kMultiLegLabelCount); }

void CMultiLegOrderWindow::OnPaint() {
    CPaintDC dc(this);
    RECT r{};
    GetClientRect(&r);
    CBrush brush(m_crForm);
    CBrush* previous = dc.SelectObject(&brush);
    dc.Rectangle(&r);
    dc.SelectObject(previous);
}

HBRUSH CMultiLegOrderWindow::OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) {
    if (nCtlColor != CTLCOLOR_STATIC && nCtlColor != CTLCOLOR_EDIT) return CMDIChildView::OnCtlColor(dc, wnd, nCtlColor);
    COLORREF text = m_crFormText;
    COLORREF back = m_crForm;
    // The message line is red on white in every kind, enabled or not.
    if (wnd != nullptr && wnd == GetLabel(LBL_STATUS_CENTRE)) {
        text = m_SpreadColours.c[kSpreadMessageText];
        back = m_SpreadColours.c[kSpreadMessageBack];
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
    dc->SetBkColor(back);
    m_pCtlBrush = std::make_unique<CBrush>(back);
    return *m_pCtlBrush;
}

void CMultiLegOrderWindow::OnRButtonDown(UINT flags, CPoint point) {
    // Built on each click: the caption item follows the frame's caption as it is now.
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kCmdSystemConfiguration, "System Config&uration");
    const uint8_t captionState = GetFrame() ? GetFrame()->Layout().cCaptionState : 2;
    if (captionState != 2 && captionState != 3) {
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kCmdToggleCaption, HasFrameCaption() ? "&Hide Caption" : "&Show Caption");
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    menu.TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, this);
    CMDIChildView::OnRButtonDown(flags, point);
}

void CMultiLegOrderWindow::OnLButtonDblClk(UINT flags, CPoint point) {
    ValidateAndSend();
    CMDIChildView::OnLButtonDblClk(flags, point);
}

// ---- status line and messages ----

std::string CMultiLegOrderWindow::WithPrefix(unsigned id) { return "MULTILEG " + ::LoadString(id); }

void CMultiLegOrderWindow::UpdateStatusLine() {
    // A message shown keeps the line as it is.
    if (m_nState == 2) return;
    std::string left;
    std::string right;
    const bool newOrder = m_pRequest == nullptr || m_pRequest->nAction == kActionSpreadOrder;
    if (newOrder) {
        switch (m_nState) {
        case 0: left = WithPrefix(kIdsOrderEntry), right = ::LoadString(kIdsPressEnter); break;
        case 3: left = ::LoadString(kIdsEditing), right = ::LoadString(kIdsPressEnter); break;
        case 1: left = ::LoadString(kIdsValidating); break;
        case 4: left = WithPrefix(kIdsOrderEntry), right = ::LoadString(kIdsPressConfirm); break;
        case 5: left = ::LoadString(kIdsSending); break;
        case 6: left = WithPrefix(kIdsComplete); break;
        default: break;
        }
    } else {
        // A fetched order's mode tells a cancellation from a modification; before an order is
        // fetched, the request's action does.
        const bool cancellation = m_bFetched == 1 ? m_nOrderMode == kMultiLegModeCancel
                                                  : m_pRequest->nAction == kActionMultiLegCancel;
        const std::string title = ::LoadString(cancellation ? kIdsCancellation : kIdsModification);
        const bool fetched = m_bFetched == 1;
        switch (m_nState) {
        case 0:
        case 3:
            if (fetched) left = m_nState == 0 ? title : ::LoadString(kIdsEditing);
            right = ::LoadString(fetched ? kIdsPressEnter : kIdsGetDetails);
            break;
        case 1: left = ::LoadString(fetched ? kIdsValidating : kIdsRetrieving); break;
        case 4: left = title, right = ::LoadString(kIdsPressConfirm); break;
        case 5: left = ::LoadString(kIdsSending); break;
        case 6: left = WithPrefix(kIdsComplete); break;
        default: break;
        }
    }
    SetLabelShown(LBL_STATUS_LEFT, left);
    SetLabelShown(LBL_STATUS_RIGHT, right);
    SetLabelShown(LBL_STATUS_CENTRE, std::string(), false);
}

void CMultiLegOrderWindow::ShowMessage(const std::string& text, int errorCode) {
    for (int label : {LBL_STATUS_LEFT, LBL_STATUS_RIGHT})
        if (CWidgetWnd* l = GetLabel(label)) {
            l->SetWindowText(std::string());
            l->ShowWindow(SW_HIDE);
        }
    // The label shows the text as it is: a host's text never becomes markup.
    if (CWidgetWnd* centre = GetLabel(LBL_STATUS_CENTRE)) {
        centre->SetWindowText(text);
        centre->ShowWindow(SW_SHOW);
    }
    FocusFieldForError(errorCode);
}

// ---- host replies ----

LRESULT CMultiLegOrderWindow::OnMultiLegHostData(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0) return 0;
    // One release on every path below but the one that passes the node on.
    const auto release = [lParam] { gApp.m_Utility.ReleaseMessage(lParam, 1); };
    if (m_pRequest == nullptr) {
        release();
        return 0;
    }
    const void* data = nullptr;
    const WORD length = HIWORD(wParam);
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr || length < 14) {
        release();
        return 0;
    }
    // The reply is read in a zero-padded copy of the host buffer's size: the node stays as the host
    // sent it, and a short reply reads zeros, never past its node.
    std::vector<uint8_t> copy(std::max<size_t>(length, kHostMessageBuffer), 0);
    std::memcpy(copy.data(), data, length);
    if (HostI16(copy.data(), 12) != 0) {
        if (gApp.m_bDownloadRunning.load() != 0) {
            release();
            return 0;
        }
        if (m_pRequest->nAction != kActionSpreadOrder) {
            // The order window explains the refusal of a lookup; this window goes.
            CWnd* order = gApp.GetWindow(WT_ORDER_WINDOW, 0);
            if (order == nullptr || !order->PostMessage(WM_HOST_DATA, wParam, lParam)) release();
            OnEscape();
            return 0;
        }
    }
    if (CWnd* order = gApp.GetWindow(WT_ORDER_WINDOW, 0); order != nullptr && CUtility::IsVisibleWindow(order))
        if (auto* window = dynamic_cast<COrderWindow*>(order)) window->OnEscape();
    ORDER_INFO info{};
    info.iBuySell = m_pRequest->nSide;
    info.iBookType = BookNumber(FieldText(FLD_BOOKTYPE));
    info.nAction = m_pRequest->nAction;
    if (m_pOrder == nullptr) m_pOrder = std::make_unique<COrderFO>();
    MULTILEG_ORDER_REC row{};
    int code = 0;
    std::string text;
    const int result = m_pOrder->HandleHostReply(copy.data(), &info, &row, &code, text);
    if (result == 1) {
        if (!text.empty()) ShowMessage(text, 0);
        // The opening refuses to modify a fetched order with a third leg (it is read as a spread).
        // The row fetched earlier goes only for the answer that brings its successor: a stray
        // answer leaves the order on the form as it was.
        if (code == 1723 || code == 1725) {
            m_pFetchedRow.reset();
            gApp.m_Utility.PostToWindow(this, WM_OPEN_WINDOW,
                                        code == 1723 ? kMultiLegOpenModification : kMultiLegOpenCancellation, &row,
                                        static_cast<WORD>(sizeof row));
        }
    } else if (!text.empty() && !(m_pRequest->nAction == kActionSpreadOrder && m_bFetched != 1)) {
        // A stray answer that filled nothing and says nothing leaves the status line alone.
        ShowMessage(text, 0);
    }
    release();
    return 1;
}
