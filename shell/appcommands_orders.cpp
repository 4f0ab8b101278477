// The order keys: each builds an order request, lets the window the user works in fill it from
// its selected row, and hands it to the order window initiator; an order or trade inquiry or list
// on top is asked to act on its own selected row instead.
#include "core/utility.h"
#include "orderentry/otinitiator.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "winbase/app.h"
#include "shell/appcommands.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"

namespace {

using namespace appcmd;

void Initiate(const ORDER_ACTION_REQUEST& request) {
    if (COTInitiator* initiator = GetOTInitiator()) initiator->InitiateOrderWindow(request);
}

ORDER_ACTION_REQUEST Request(int16_t side, int16_t action) {
    ORDER_ACTION_REQUEST r{};
    r.nSide = side;
    r.nAction = action;
    return r;
}

// The view a window-table entry names (a frame's active view).
CMDIChildView* ActiveViewOf(CWnd* wnd) {
    CMDIChild* frame = FrameOf(wnd);
    return frame ? frame->GetView() : ViewOf(wnd);
}

// The first visible market watch fills the request (its activation is stored first); false when
// there is none or it had nothing to offer.
bool FillFromMarketWatch(ORDER_ACTION_REQUEST* r) {
    CWnd* watch = CUtility::GetVisibleMarketWatch();
    if (watch == nullptr) return false;
    if (CMDIChildView* view = ViewOf(watch)) view->SetReturnFocus(1);
    CMDIChildView* active = ActiveViewOf(watch);
    return active != nullptr && active->FillOrderRequest(r) != 0;
}

bool NoActiveView() { return gApp.m_bReturnFocus != 0; }
bool DefaultFromMarketWatch() { return gApp.m_bDefaultFromMW != 0; }

VEVARORADEre* App() { return AfxGetApp(); }

void PostToMain(UINT id) {
    if (CWnd* main = gApp.m_pMainFrame) main->PostMessage(WM_COMMAND, id, 0);
}

// An auction inquiry on top takes the buy and sell keys itself.
bool ForwardToAuctionInquiry(int side) {
    CWnd* auction = CUtility::GetTopWindowOfKind(WT_AUCTION_INQUIRY);
    if (auction == nullptr) return false;
    auction->SendMessage(WM_ORDER_COMMAND, static_cast<WPARAM>(side), 0);
    return true;
}

// A multi-leg order from a combination row, by the pending side.
void RunMultiLegOrder() {
    VEVARORADEre* app = App();
    const int32_t pending = app ? app->m_nPendingSide : 4;
    if (Allowed(WT_MULTI_LEG_ORDER)) {
        ORDER_ACTION_REQUEST r = Request(pending == 3 ? 2 : 1, kActionSpreadOrder);
        r.lLegsOrFocus = pending;
        if (CUtility::GetTopDepthWindow() == nullptr || NoActiveView() || DefaultFromMarketWatch()) {
            if (FillFromMarketWatch(&r)) Initiate(r);
        }
    }
    if (app) app->m_nPendingSide = 4;
}

void RunOptionChainBuySell(int side) {
    if (!Allowed(WT_ORDER_WINDOW) || ForwardToAuctionInquiry(side)) return;
    ORDER_ACTION_REQUEST r = Request(static_cast<int16_t>(side), kActionNewOrder);
    CWnd* depth = CUtility::GetTopDepthWindow();
    if (depth != nullptr && TypeOf(depth) == WT_MBO) {
        if (FillFromMarketWatch(&r)) Initiate(r);
        return;
    }
    CMDIChildView* filler = nullptr;
    if (depth != nullptr && gApp.GetOptionChainPriority() != 1)
        filler = ViewOf(depth);
    else
        filler = ViewOf(gApp.GetOptionChainWindow());
    if (filler != nullptr && filler->FillOrderRequest(&r)) Initiate(r);
}

// The order or trade window a row key forwards to, and the request it builds otherwise.
struct ROW_KEY {
    UINT id;
    int permission;
    int inquiryType;
    UINT inquiryMessage;
    int secondInquiryType;
    UINT secondInquiryMessage;
    int listType;
    UINT listMessage;
    int16_t side;
    int16_t action;
    appcmd::FactoryMethod create;
};

// clang-format off
const ROW_KEY kRowKeys[] = {
    {ID_ORDER_MODIFICATION, WT_ORDER_WINDOW, WT_OUTSTANDING_ORDERS_INQUIRY, WM_ORDER_COMMAND, WT_SPREAD_OUTSTANDING_DETAILS, WM_SPREAD_OUTSTANDING_ACTION, WT_OUTSTANDING_ORDERS_LIST, WM_OUTSTANDING_ORDERS_ACTION, 2, kActionOrderModify, nullptr},
    {ID_ORDER_CANCELLATION, WT_ORDER_WINDOW, WT_OUTSTANDING_ORDERS_INQUIRY, WM_ORDER_COMMAND, WT_SPREAD_OUTSTANDING_DETAILS, WM_SPREAD_OUTSTANDING_ACTION, WT_OUTSTANDING_ORDERS_LIST, WM_OUTSTANDING_ORDERS_ACTION, 1, kActionOrderCancel, nullptr},
    {ID_TRADE_MODIFICATION, WT_TRADE_WINDOW, WT_PREVIOUS_TRADES_INQUIRY, WM_ORDER_COMMAND, -1, 0, WT_PREVIOUS_TRADES_LIST, WM_PREVIOUS_TRADES_ACTION, 1, kActionTradeModify, nullptr},
    {ID_TRADE_CANCELLATION, WT_TRADE_WINDOW, WT_PREVIOUS_TRADES_INQUIRY, WM_ORDER_COMMAND, -1, 0, WT_PREVIOUS_TRADES_LIST, WM_PREVIOUS_TRADES_ACTION, 1, kActionTradeCancel, nullptr},
    {ID_ORDER_STATUS, WT_ORDER_STATUS, WT_OUTSTANDING_ORDERS_INQUIRY, WM_ORDER_COMMAND, -1, 0, WT_OUTSTANDING_ORDERS_LIST, WM_OUTSTANDING_ORDERS_ACTION, 0, kActionOrderStatus, &CAppFactory::CreateOrderStatusWin},
    {ID_SPREAD_ORDER_STATUS, WT_SPREAD_ORDER_STATUS, WT_SPREAD_OUTSTANDING_DETAILS, WM_SPREAD_OUTSTANDING_ACTION, -1, 0, WT_OUTSTANDING_ORDERS_LIST, WM_OUTSTANDING_ORDERS_ACTION, 0, kActionSpreadOrderStatus, &CAppFactory::CreateSpdOrderStatusWin},
    {ID_QUICK_ORDER_CANCELLATION, WT_ORDER_WINDOW, -1, 0, -1, 0, -1, 0, 1, kActionQuickCancel, nullptr},
};
// clang-format on

// The window the user works in: the active child, else the first visible market watch (its
// activation stored first).
CMDIChildView* WorkingView() {
    if (CMDIChildView* view = ActiveChildView()) return view;
    CWnd* watch = CUtility::GetVisibleMarketWatch();
    if (watch == nullptr) return nullptr;
    if (CMDIChildView* view = ViewOf(watch)) view->SetReturnFocus(1);
    return ActiveViewOf(watch);
}

}  // namespace

namespace appcmd {

void RunBuySell(int side) {
    if (gApp.IsOptionChainActive()) {
        RunOptionChainBuySell(side);
        return;
    }
    const int kind = CUtility::GetMarketWatchSelection();
    if (kind == 6 || !Allowed(WT_ORDER_WINDOW)) return;
    if (ForwardToAuctionInquiry(side)) return;
    ORDER_ACTION_REQUEST r = Request(static_cast<int16_t>(side), kActionNewOrder);
    CWnd* depth = CUtility::GetTopDepthWindow();
    // A market-by-order window counts as none.
    if (depth != nullptr && TypeOf(depth) == WT_MBO) depth = nullptr;
    if (depth == nullptr || NoActiveView() || (DefaultFromMarketWatch() && TypeOf(depth) != WT_MBA)) {
        if (kind == 7 || kind == 5) {
            if (VEVARORADEre* app = App()) app->m_nPendingSide = side + 1;
            if (kind == 7)
                RunMultiLegOrder();
            else
                PostToMain(ID_SPREAD_ORDER);
            return;
        }
        if (FillFromMarketWatch(&r)) Initiate(r);
        return;
    }
    CMDIChildView* view = ViewOf(depth);
    if (view == nullptr) return;
    if (TypeOf(depth) == WT_SPREAD_MBP_DETAILS) {
        // The spread details fill and act on the request themselves.
        r.nAction = kActionSpreadOrder;
        r.lLegsOrFocus = side + 1;
        view->FillOrderRequest(&r);
        return;
    }
    if (view->FillOrderRequest(&r)) Initiate(r);
}

void RunSpreadOrder() {
    VEVARORADEre* app = App();
    if (gApp.IsOptionChainActive()) {
        if (!Allowed(WT_ORDER_WINDOW)) return;
        ORDER_ACTION_REQUEST r = Request(1, kActionSpreadOrder);
        // No side: the multi-leg window offers the chain the combinations "2L" and "3L".
        r.lLegsOrFocus = 4;
        if (app) app->m_nPendingSide = 4;
        CMDIChildView* chain = ViewOf(gApp.GetOptionChainWindow());
        if (chain != nullptr && chain->FillOrderRequest(&r)) Initiate(r);
        return;
    }
    const int kind = CUtility::GetMarketWatchSelection();
    if (kind == 7 || kind == 6 || !Allowed(WT_MULTI_LEG_ORDER)) return;
    const int32_t pending = app ? app->m_nPendingSide : 4;
    ORDER_ACTION_REQUEST r = Request(pending == 3 ? 2 : 1, kActionSpreadOrder);
    r.lLegsOrFocus = pending;
    CWnd* depth = CUtility::GetTopDepthWindow();
    if (depth == nullptr || NoActiveView() || DefaultFromMarketWatch()) {
        if (FillFromMarketWatch(&r)) Initiate(r);
    } else if (TypeOf(depth) == WT_SPREAD_MBP_DETAILS) {
        if (CMDIChildView* view = ViewOf(depth)) view->FillOrderRequest(&r);
    } else {
        Initiate(r);
    }
    if (app) app->m_nPendingSide = 4;
}

void RunRowKey(UINT id) {
    const ROW_KEY* key = nullptr;
    for (const ROW_KEY& k : kRowKeys)
        if (k.id == id) key = &k;
    if (key == nullptr || !Allowed(key->permission)) return;
    if (key->create != nullptr && gApp.GetWindowCount(key->permission) < WindowInstanceLimit(key->permission)) {
        CAppFactory factory;
        if ((factory.*key->create)(1) == nullptr) return;
    }
    const bool statusKey = key->action == kActionOrderStatus || key->action == kActionSpreadOrderStatus;
    ORDER_ACTION_REQUEST r = Request(key->side, key->action);
    if (id == ID_QUICK_ORDER_CANCELLATION) {
        CMDIChildView* filler = nullptr;
        if (gApp.IsOptionChainActive()) {
            CWnd* chain = gApp.GetOptionChainWindow();
            if (chain != nullptr && CUtility::IsValidWindow(chain) && IsShown(chain)) filler = ViewOf(chain);
        } else {
            filler = WorkingView();
        }
        if (filler != nullptr && filler->FillOrderRequest(&r)) Initiate(r);
        return;
    }
    const std::pair<int, UINT> inquiries[] = {{key->inquiryType, key->inquiryMessage},
                                              {key->secondInquiryType, key->secondInquiryMessage}};
    for (const auto& [type, message] : inquiries) {
        if (type < 0) continue;
        if (CWnd* top = CUtility::GetTopWindowOfKind(static_cast<int16_t>(type))) {
            top->SendMessage(message, static_cast<WPARAM>(key->action), 0);
            return;
        }
    }
    if (key->listType >= 0) {
        CWnd* list = gApp.GetWindow(key->listType, 0);
        if (IsShown(list)) {
            list->SendMessage(key->listMessage, static_cast<WPARAM>(key->action), 0);
            return;
        }
    }
    CMDIChildView* view = WorkingView();
    if (view == nullptr) return;
    // An order-status key opens its window even when nothing was selected.
    if (view->FillOrderRequest(&r) || statusKey) Initiate(r);
}

}  // namespace appcmd
