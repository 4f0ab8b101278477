// The window factory's creation methods, and the registry of the view classes that subsystems
// contribute.
#include "winbase/appfactory.h"

#include <map>
#include <mutex>

#include "core/applog.h"
#include "core/utility.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"
#include "winbase/position.h"

namespace {

// Quiet scopes open on this thread.
thread_local int gQuietScopes = 0;

// The window-table slot of a frame's view (a worker's hidden view by its handle); -1 when none.
int SlotOfFrame(int type, CMDIChild* frame) {
    if (frame == nullptr) return -1;
    for (int i = 0; i < WindowInstanceLimit(type); ++i) {
        // The view is tested for null first because an empty entry yields null too and would count
        // as a match. A frame whose view lives on a worker thread has no view object here, so
        // window handles are compared instead.
        if (frame->GetView() != nullptr) {
            if (gApp.GetWindow(type, i) == frame->GetView()) return i;
        } else if (frame->GetWorkerView() != nullptr && gApp.GetWindowHandle(type, i) == frame->GetWorkerView()) {
            return i;
        }
    }
    return -1;
}

// The cast gives null for an empty entry and for a window that is not a CMDIChildView, so the
// caller gets no frame rather than a wrong one.
CMDIChild* FrameOfEntry(int type, int slot) {
    auto* view = dynamic_cast<CMDIChildView*>(gApp.GetWindow(type, slot));
    return view ? view->GetFrame() : nullptr;
}

// One mutex guards both maps. They are independent, so the same name may stand in either or both.
struct ClassRegistry {
    std::mutex lock;
    std::map<std::string, CAppFactory::ViewMaker> views;
    std::map<std::string, CAppFactory::HandlerMaker> handlers;
};

// A function-local static is built on first use, so a subsystem may register its classes from a
// static initialiser in another source file whatever the initialisation order.
ClassRegistry& Classes() {
    static ClassRegistry registry;
    return registry;
}

}  // namespace

// Registering a name again replaces the earlier maker.
void CAppFactory::RegisterViewClass(const std::string& name, ViewMaker maker) {
    std::lock_guard guard(Classes().lock);
    Classes().views[name] = std::move(maker);
}

void CAppFactory::RegisterHandlerClass(const std::string& name, HandlerMaker maker) {
    std::lock_guard guard(Classes().lock);
    Classes().handlers[name] = std::move(maker);
}

// Clears the name from both maps, so CreateFrame refuses the type from then on; windows already
// made are not touched. An unknown name is ignored.
void CAppFactory::UnregisterClass(const std::string& name) {
    std::lock_guard guard(Classes().lock);
    Classes().views.erase(name);
    Classes().handlers.erase(name);
}

// Returns a copy, so the maker runs after the lock is released and may itself register classes
// without blocking on the mutex. An unknown name gives an empty function, which tests as false.
CAppFactory::ViewMaker CAppFactory::FindViewClass(const std::string& name) {
    std::lock_guard guard(Classes().lock);
    auto it = Classes().views.find(name);
    return it == Classes().views.end() ? ViewMaker{} : it->second;
}

CAppFactory::HandlerMaker CAppFactory::FindHandlerClass(const std::string& name) {
    std::lock_guard guard(Classes().lock);
    auto it = Classes().handlers.find(name);
    return it == Classes().handlers.end() ? HandlerMaker{} : it->second;
}

// A counter rather than a flag lets scopes nest: with two open, closing the inner one leaves 1 and
// messages still go to the log. A scope must end on the thread that opened it, because the count
// is per thread.
CAppFactory::QuietScope::QuietScope() { ++gQuietScopes; }
CAppFactory::QuietScope::~QuietScope() { --gQuietScopes; }

// Only the calling thread's scopes matter here: a quiet scope on one thread does not stop a box
// raised on another.
void CAppFactory::ReportUnavailable(int type) {
    if (gQuietScopes > 0) AppendApplicationLog(UnavailableText(type));
    else AfxMessageBox(UnavailableText(type), MB_OK | MB_ICONINFORMATION);
}

// One window of the kind is enough, so repeated calls send nothing more. SendMessage returns only
// after the worker's window has processed the request, so the handler, if it could be made, exists
// on return. A worker without a live window gets no request, and the caller is not told.
void CAppFactory::RequestHandler(int kind, int thread) {
    if (kind <= 0 || gApp.GetWindowCount(kind) > 0) return;
    if (HWND wnd = gApp.GetThreadWindow(thread); wnd != nullptr && IsWindow(wnd))
        ::SendMessage(wnd, WM_THREAD_CREATE_HANDLER, static_cast<WPARAM>(kind), 0);
}

// The common path behind the frame methods: refuse, fill the context, make the frame, then carry
// out the entry's after flags. Behaviour that differs between kinds belongs in the table entry as
// long as the flags can express it.
CMDIChild* CAppFactory::CreateFrame(const FACTORY_ENTRY& entry, int create) {
    if (create == 0) return nullptr;
    // Either kind of registration is enough, a main-thread view or a worker's handler. Only a
    // missing class is reported to the user; a full type below returns null silently.
    if (!FindViewClass(entry.viewClass) && !FindHandlerClass(entry.viewClass)) {
        ReportUnavailable(entry.type);
        return nullptr;
    }
    // The window table is bounded: a full type is reused by its callers, never appended to.
    if (gApp.GetWindowCount(entry.type) >= WindowInstanceLimit(entry.type)) return nullptr;
    // The context must be on the heap because the frame keeps it beyond this call. Metrics are
    // read anew for each window, so a changed screen or main frame counts from the next creation
    // on.
    auto* context = new ChildCreateContext(FillContext(entry, CurrentMetrics()));
    CMDIChild* frame = CreateMDIChildFrame(context);
    if (frame == nullptr) return nullptr;
    // The slot is -1 when the view is not in the window table. The two flag steps below then do
    // nothing instead of writing to a negative index.
    const int slot = SlotOfFrame(entry.type, frame);
    if (entry.after & kAfterHide) frame->ShowWindow(SW_HIDE);
    if ((entry.after & kAfterUnlist) && slot >= 0) gApp.SetWindowListed(entry.type, slot, 0);
    if ((entry.after & kAfterNotFree) && slot >= 0) gApp.SetWindowFree(entry.type, slot, 0);
    // Methods with steps of their own are left out because they may need more setup before
    // placement: CreateFullMessageWindow stores its layout height first and then calls Arrange
    // itself.
    if ((entry.after & kAfterLayout) && !(entry.after & kAfterSpecial)) CPosition().Arrange(entry.type);
    // CreateMarketWatch asks for its handler before it gets here, so its type is skipped.
    if (entry.type != WT_MARKET_WATCH) RequestHandler(entry.handlerKind, entry.handlerThread);
    // When the type already had windows, this can be an older frame than the one just made.
    if (entry.after & kAfterFirstEntry) return FrameOfEntry(entry.type, 0);
    return frame;
}

// The four names are tested before the table because they have entries too, and going straight to
// CreateFrame would skip their extra steps. The match is case-sensitive, and an unknown name gives
// null without a message.
CMDIChild* CAppFactory::CreateByMethod(const std::string& method, int create) {
    if (method == "CreateLogon") return CreateLogon(create);
    if (method == "CreateMarketWatch") return CreateMarketWatch(create);
    if (method == "CreateMessageWindow") return CreateMessageWindow(create);
    if (method == "CreateFullMessageWindow") return CreateFullMessageWindow(create);
    const FACTORY_ENTRY* entry = FindEntry(method);
    return entry ? CreateFrame(*entry, create) : nullptr;
}

CMDIChild* CAppFactory::CreateLogon(int create) {
    // There is one logon window at most; a second call returns null, not the existing frame.
    if (gApp.GetWindowCount(WT_LOGON) > 0) return nullptr;
    CMDIChild* frame = CreateFrame(*FindEntry("CreateLogon"), create);
    CMDIChildView* view = frame ? frame->GetView() : nullptr;
    // Covers a failed creation, which returns null, and a frame with no view object here, which is
    // returned unadjusted.
    if (view == nullptr) return frame;
    // The view's edges lie just outside the frame's client area.
    view->ModifyStyle(WS_BORDER, 0);
    RECT r{};
    // The rectangle comes in screen coordinates but a child is moved in its parent's, hence the
    // conversion. Each side then goes out by one pixel: a view at 0,0 of 300 by 200 moves to -1,-1
    // and becomes 302 by 202.
    view->GetWindowRect(&r);
    frame->ScreenToClient(&r);
    view->MoveWindow(r.left - 1, r.top - 1, (r.right - r.left) + 2, (r.bottom - r.top) + 2);
    return frame;
}

CMDIChild* CAppFactory::CreateMarketWatch(int create) {
    // Checked before the helpers are made, so a refused market watch leaves no new hidden store
    // behind. With create 0 the refusal is silent.
    if (!IsAvailable(WT_MARKET_WATCH)) {
        if (create) ReportUnavailable(WT_MARKET_WATCH);
        return nullptr;
    }
    // The store is made once and kept hidden, even when create is 0. Without it no market watch is
    // opened.
    if (gApp.GetWindowCount(WT_MARKET_WATCH_DB_HANDLER) == 0) {
        CMDIChild* store = CreateMktWatchDBHandler(1);
        if (store == nullptr) return nullptr;
        store->ShowWindow(SW_HIDE);
    }
    RequestHandler(WT_MARKET_WATCH_THREAD_HANDLER, 5);
    // With create 0 the call ends here, having prepared the store and asked for the thread handler
    // without opening a market watch.
    if (create == 0) return nullptr;
    CMDIChild* frame = CreateFrame(*FindEntry("CreateMarketWatch"), create);
    if (frame == nullptr) return nullptr;
    std::vector<int> open;
    const int n = CUtility::GetOpenMarketWatchIds(open);
    if (n > 0) {
        frame->SetOwnScrollBar(1);
        frame->ShowTabs();
    }
    // The frame already has its first pane, so n ids need n - 1 more: for n = 3, i takes 0 and 1
    // and the new panes are looked up in entries 1 and 2. With n at 0 or 1 nothing is added. A
    // failed AddPane ends the loop.
    for (int i = 0; i + 1 < n; ++i) {
        if (!frame->AddPane(0)) break;
        // The new pane takes its settings from its frame state.
        if (auto* view = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_MARKET_WATCH, i + 1))) view->SetFrameState();
    }
    return frame;
}

CMDIChild* CAppFactory::CreateMessageWindow(int create) {
    CMDIChild* frame = CreateFrame(*FindEntry("CreateMessageWindow"), create);
    if (frame == nullptr) return nullptr;
    gApp.SetWindowLayoutHeight(WT_MESSAGE_WINDOW, 0, 36);
    frame->SetNumberedTabs(1);
    frame->ShowTabs();
    frame->AddPane(0);
    if (CMDIChildView* first = frame->GetView()) first->SetFrameState();
    // Entries 0 and 1 are the first view and the added pane. They are refreshed last, once the
    // tabs and panes are set up, and an entry that is not a message grid is passed over.
    for (int i = 0; i < 2; ++i) {
        if (auto* view = dynamic_cast<IMessageGridView*>(gApp.GetWindow(WT_MESSAGE_WINDOW, i))) view->RefreshMessageGrid(1);
    }
    return frame;
}

CMDIChild* CAppFactory::CreateFullMessageWindow(int create) {
    CMDIChild* frame = CreateFrame(*FindEntry("CreateFullMessageWindow"), create);
    if (frame == nullptr) return nullptr;
    // The layout height is stored before Arrange so that placement can take it into account.
    // Hiding comes last, leaving the window ready in place but unseen.
    gApp.SetWindowLayoutHeight(WT_FULL_MESSAGE, 0, 459);
    CPosition().Arrange(WT_FULL_MESSAGE);
    frame->ShowWindow(SW_HIDE);
    return frame;
}

int CAppFactory::CreatePrintThreadHandler() {
    if (HWND wnd = gApp.GetThreadWindow(3); wnd != nullptr && IsWindow(wnd))
        ::SendMessage(wnd, WM_THREAD_CREATE_HANDLER, WT_PRINT_THREAD_HANDLER, 0);
    // Success is judged by the handle, not by the message's result. Reading it at once works
    // because SendMessage waits for the worker; a live handler from an earlier call also gives 1.
    const HWND handler = gApp.GetPrintThreadHandle();
    return handler != nullptr && IsWindow(handler) ? 1 : 0;
}

int CAppFactory::CreateTickerThreadHandler() {
    if (HWND wnd = gApp.GetThreadWindow(5); wnd != nullptr && IsWindow(wnd))
        ::SendMessage(wnd, WM_THREAD_CREATE_HANDLER, WT_TICKER_THREAD_HANDLER, 0);
    const int count = gApp.GetWindowCount(WT_TICKER_THREAD_HANDLER);
    // The newest entry is the one checked. The count is tested first, so an empty type never asks
    // for index -1.
    return count > 0 && gApp.GetWindowHandle(WT_TICKER_THREAD_HANDLER, count - 1) != nullptr ? 1 : 0;
}

void CAppFactory::CreateZCYCGraphDlg(int create) {
    if (create == 0 || gApp.GetWindowCount(WT_ZCYC_GRAPH) > 0) return;
    // The dialog has no MDI frame, so it bypasses CreateFrame and its class must be registered
    // with RegisterHandlerClass, not as a view.
    const HandlerMaker maker = FindHandlerClass("CZCYCGraphDlg");
    if (!maker) {
        ReportUnavailable(WT_ZCYC_GRAPH);
        return;
    }
    // The dialog's maker makes and registers it (entry 0 of its type, in use and listed).
    maker();
}

// This and the methods below leave everything to CreateFrame. The result of FindEntry is
// dereferenced directly, so the string must match a table entry exactly; rename both together.
CMDIChild* CAppFactory::Create91TBillMBP(int create) { return CreateFrame(*FindEntry("Create91TBillMBP"), create); }
CMDIChild* CAppFactory::CreateActivityLogDetails(int create) { return CreateFrame(*FindEntry("CreateActivityLogDetails"), create); }
CMDIChild* CAppFactory::CreateActivityLogInq(int create) { return CreateFrame(*FindEntry("CreateActivityLogInq"), create); }
CMDIChild* CAppFactory::CreateAssetWindow(int create) { return CreateFrame(*FindEntry("CreateAssetWindow"), create); }
CMDIChild* CAppFactory::CreateAucInquiry(int create) { return CreateFrame(*FindEntry("CreateAucInquiry"), create); }
CMDIChild* CAppFactory::CreateCCILMBP(int create) { return CreateFrame(*FindEntry("CreateCCILMBP"), create); }
CMDIChild* CAppFactory::CreateCMTicker(int create) { return CreateFrame(*FindEntry("CreateCMTicker"), create); }
CMDIChild* CAppFactory::CreateComInquiryWnd(int create) { return CreateFrame(*FindEntry("CreateComInquiryWnd"), create); }
CMDIChild* CAppFactory::CreateFOTicker(int create) { return CreateFrame(*FindEntry("CreateFOTicker"), create); }
CMDIChild* CAppFactory::CreateIndexDBHandler(int create) { return CreateFrame(*FindEntry("CreateIndexDBHandler"), create); }
CMDIChild* CAppFactory::CreateIndexWindow(int create) { return CreateFrame(*FindEntry("CreateIndexWindow"), create); }
CMDIChild* CAppFactory::CreateInqDBHandler(int create) { return CreateFrame(*FindEntry("CreateInqDBHandler"), create); }
CMDIChild* CAppFactory::CreateMBAWnd(int create) { return CreateFrame(*FindEntry("CreateMBAWnd"), create); }
CMDIChild* CAppFactory::CreateMBO(int create) { return CreateFrame(*FindEntry("CreateMBO"), create); }
CMDIChild* CAppFactory::CreateMBP(int create) { return CreateFrame(*FindEntry("CreateMBP"), create); }
CMDIChild* CAppFactory::CreateMktBroadCastHelper(int create) { return CreateFrame(*FindEntry("CreateMktBroadCastHelper"), create); }
CMDIChild* CAppFactory::CreateMessageServer(int create) { return CreateFrame(*FindEntry("CreateMessageServer"), create); }
CMDIChild* CAppFactory::CreateMktInq(int create) { return CreateFrame(*FindEntry("CreateMktInq"), create); }
// CreateMarketWatch also calls this for its hidden store, so a change to this entry affects
// opening a market watch.
CMDIChild* CAppFactory::CreateMktWatchDBHandler(int create) { return CreateFrame(*FindEntry("CreateMktWatchDBHandler"), create); }
CMDIChild* CAppFactory::CreateMultiLegOrderWindow(int create) { return CreateFrame(*FindEntry("CreateMultiLegOrderWindow"), create); }
CMDIChild* CAppFactory::CreateOptionChain(int create) { return CreateFrame(*FindEntry("CreateOptionChain"), create); }
CMDIChild* CAppFactory::CreateOrderStatusWin(int create) { return CreateFrame(*FindEntry("CreateOrderStatusWin"), create); }
CMDIChild* CAppFactory::CreateOrderWindow(int create) { return CreateFrame(*FindEntry("CreateOrderWindow"), create); }
CMDIChild* CAppFactory::CreateOutstandingVListWnd(int create) { return CreateFrame(*FindEntry("CreateOutstandingVListWnd"), create); }
CMDIChild* CAppFactory::CreateOutStandingOrderDisplay(int create) { return CreateFrame(*FindEntry("CreateOutStandingOrderDisplay"), create); }
CMDIChild* CAppFactory::CreateOutstandingOrdersInq(int create) { return CreateFrame(*FindEntry("CreateOutstandingOrdersInq"), create); }
CMDIChild* CAppFactory::CreatePrevTrades(int create) { return CreateFrame(*FindEntry("CreatePrevTrades"), create); }
CMDIChild* CAppFactory::CreatePrevTradesVListWnd(int create) { return CreateFrame(*FindEntry("CreatePrevTradesVListWnd"), create); }
CMDIChild* CAppFactory::CreatePreviousTradesInq(int create) { return CreateFrame(*FindEntry("CreatePreviousTradesInq"), create); }
CMDIChild* CAppFactory::CreateReportWnd(int create) { return CreateFrame(*FindEntry("CreateReportWnd"), create); }
CMDIChild* CAppFactory::CreateSecurityDescriptorWnd(int create) { return CreateFrame(*FindEntry("CreateSecurityDescriptorWnd"), create); }
CMDIChild* CAppFactory::CreateSnapQuote(int create) { return CreateFrame(*FindEntry("CreateSnapQuote"), create); }
CMDIChild* CAppFactory::CreateSpdActivityLog(int create) { return CreateFrame(*FindEntry("CreateSpdActivityLog"), create); }
CMDIChild* CAppFactory::CreateSpdMBPDetails(int create) { return CreateFrame(*FindEntry("CreateSpdMBPDetails"), create); }
CMDIChild* CAppFactory::CreateSpdOrderStatusWin(int create) { return CreateFrame(*FindEntry("CreateSpdOrderStatusWin"), create); }
CMDIChild* CAppFactory::CreateSpdOutOrdDetails(int create) { return CreateFrame(*FindEntry("CreateSpdOutOrdDetails"), create); }
CMDIChild* CAppFactory::CreateTradeWindow(int create) { return CreateFrame(*FindEntry("CreateTradeWindow"), create); }
