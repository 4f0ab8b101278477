// The window factory: knows for every kind of working window how its MDI child frame is made (size,
// position, style, the view's background, the thread its view lives on, and what follows the
// creation), fills a create context, has the application make the frame, and hands back the frame
// of the newest window of that type.
//
// Each kind's view class is registered by its subsystem when that subsystem is linked in; a kind
// whose class is not registered yet is known here but refused with a message, and the commands
// that would open it ask IsAvailable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/wintypes.h"
#include "session/windowtypes.h"

class CWnd;
class CMDIChild;
class CMDIChildView;

// The background of a view's window.
struct VIEW_BRUSH {
    enum Kind : uint8_t { kNone, kSolid, kHollow };
    Kind kind = kNone;
    COLORREF colour = 0;
};

// What the frame is made from. The first twelve fields follow the window-creation record, so the
// frame copies them as they are; the factory allocates it and the frame owns it afterwards.
struct ChildCreateContext {
    void* lpCreateParams = nullptr;
    void* hInstance = nullptr;
    void* hMenu = nullptr;
    HWND hwndParent = nullptr;
    int32_t cy = 0;
    int32_t cx = 0;
    int32_t y = 0;
    int32_t x = 0;
    uint32_t style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
    uint32_t dwExStyle = 0;
    // Name of the view class, looked up among the registered classes.
    const char* pszViewClass = nullptr;
    VIEW_BRUSH brush;
    // 0: the view is made on the calling (main) thread; 1 to 6: on that worker thread.
    int32_t nThreadSlot = 0;
    int32_t nWindowType = 0;
    // Filled in by the frame when it exists, so that a worker thread can find it.
    HWND hFrameWnd = nullptr;
    // Filled in by a worker thread with the hidden view it made.
    HWND hViewWnd = nullptr;
};

// Screen and frame measures the geometry of the table is computed from.
struct FACTORY_METRICS {
    int sw = 800;          // screen width
    int sh = 600;          // screen height
    float yf = 1.0f;       // vertical layout scale (screen height / 600)
    int cap = 23;          // caption height
    RECT mc{0, 0, 800, 600};  // the main frame's client rectangle
    int tb = 0;            // the main toolbar's height less 2
    bool newPlatform = false;
};

// Steps that follow a frame's creation.
enum FactoryAfter : uint32_t {
    kAfterNone = 0,
    kAfterHide = 1u << 0,          // hide the new frame
    kAfterUnlist = 1u << 1,        // the newest entry's listed flag := 0
    kAfterLayout = 1u << 2,        // let the frame layout helper place the type
    kAfterNotFree = 1u << 3,       // the newest entry's free flag := 0
    kAfterFirstEntry = 1u << 4,    // return the frame of entry 0 instead of the newest
    kAfterNoCaller = 1u << 5,      // nothing in the system calls the method at present
    kAfterSpecial = 1u << 6,       // the method has steps of its own (logon, market watch, message windows)
};

// One creation method of the factory.
struct FACTORY_ENTRY {
    const char* method;
    int type;
    const char* viewClass;
    int threadSlot;
    int (*x)(const FACTORY_METRICS&);
    int (*y)(const FACTORY_METRICS&);
    int (*cx)(const FACTORY_METRICS&);
    int (*cy)(const FACTORY_METRICS&);
    uint32_t styleNew;  // on the new platform
    uint32_t styleOld;  // before it
    VIEW_BRUSH brush;
    uint32_t after;
    // Handler kind asked of a worker thread when the type of that kind has no window (0: none).
    int handlerKind;
    int handlerThread;
};

class CAppFactory {
public:
    CAppFactory() = default;
    virtual ~CAppFactory() = default;

    // ---- creation ----
    // Each takes the create switch (0 makes nothing) and returns the frame of the new window, or
    // null when the window could not be made: its class is not built (the user is told), every
    // entry of its type is in use, or the frame or its view failed.
    CMDIChild* Create91TBillMBP(int create);
    CMDIChild* CreateActivityLogDetails(int create);
    CMDIChild* CreateActivityLogInq(int create);
    CMDIChild* CreateAssetWindow(int create);
    CMDIChild* CreateAucInquiry(int create);
    CMDIChild* CreateCCILMBP(int create);
    CMDIChild* CreateCMTicker(int create);
    CMDIChild* CreateComInquiryWnd(int create);
    CMDIChild* CreateFOTicker(int create);
    CMDIChild* CreateFullMessageWindow(int create);
    CMDIChild* CreateIndexDBHandler(int create);
    CMDIChild* CreateIndexWindow(int create);
    CMDIChild* CreateInqDBHandler(int create);
    CMDIChild* CreateLogon(int create);
    CMDIChild* CreateMBAWnd(int create);
    CMDIChild* CreateMBO(int create);
    CMDIChild* CreateMBP(int create);
    CMDIChild* CreateMktBroadCastHelper(int create);
    CMDIChild* CreateMarketWatch(int create);
    CMDIChild* CreateMessageServer(int create);
    CMDIChild* CreateMessageWindow(int create);
    CMDIChild* CreateMktInq(int create);
    CMDIChild* CreateMktWatchDBHandler(int create);
    CMDIChild* CreateMultiLegOrderWindow(int create);
    CMDIChild* CreateOptionChain(int create);
    CMDIChild* CreateOrderStatusWin(int create);
    CMDIChild* CreateOrderWindow(int create);
    CMDIChild* CreateOutstandingVListWnd(int create);
    CMDIChild* CreateOutStandingOrderDisplay(int create);
    CMDIChild* CreateOutstandingOrdersInq(int create);
    CMDIChild* CreatePrevTrades(int create);
    CMDIChild* CreatePrevTradesVListWnd(int create);
    CMDIChild* CreatePreviousTradesInq(int create);
    CMDIChild* CreateReportWnd(int create);
    CMDIChild* CreateSecurityDescriptorWnd(int create);
    CMDIChild* CreateSnapQuote(int create);
    CMDIChild* CreateSpdActivityLog(int create);
    CMDIChild* CreateSpdMBPDetails(int create);
    CMDIChild* CreateSpdOrderStatusWin(int create);
    CMDIChild* CreateSpdOutOrdDetails(int create);
    CMDIChild* CreateTradeWindow(int create);
    // Handler windows of worker threads 3 (print, kind 1001) and 5 (ticker, kind 58); 1 when made.
    int CreatePrintThreadHandler();
    int CreateTickerThreadHandler();
    // The modeless zero-coupon yield curve dialog, once.
    void CreateZCYCGraphDlg(int create);
    // The method of a table entry by its name (the ones with steps of their own included).
    CMDIChild* CreateByMethod(const std::string& method, int create);

    // ---- the table ----
    static const FACTORY_ENTRY* FindEntry(const std::string& method);
    static const FACTORY_ENTRY* FindEntryByType(int type);
    static const FACTORY_ENTRY* Entries(size_t* count);
    // The context the table gives a method under the metrics.
    static ChildCreateContext FillContext(const FACTORY_ENTRY& entry, const FACTORY_METRICS& metrics);
    // The metrics of the running terminal (screen, main frame, toolbar, session scale).
    static FACTORY_METRICS CurrentMetrics();

    // ---- view classes ----
    // A view of the main thread: the frame makes its window and registers it.
    using ViewMaker = std::function<CMDIChildView*()>;
    // A hidden view of a worker thread: made on that thread, its window created and registered
    // in the window table by the maker itself; null when it could not be.
    using HandlerMaker = std::function<CWnd*()>;
    static void RegisterViewClass(const std::string& name, ViewMaker maker);
    static void RegisterHandlerClass(const std::string& name, HandlerMaker maker);
    static void UnregisterClass(const std::string& name);
    static ViewMaker FindViewClass(const std::string& name);
    static HandlerMaker FindHandlerClass(const std::string& name);
    // True when the view class of the type (every class, for type 6) is registered.
    static bool IsAvailable(int type);
    // Readable name of a window type, for messages.
    static std::string GetTypeTitle(int type);
    // The message that refuses a type whose class is not built.
    static std::string UnavailableText(int type);
    // True when the class of a method's table entry is registered.
    static bool IsMethodAvailable(const std::string& method);
    // While one lives on this thread, a window whose class this version does not have is passed
    // over with its message as a line in the application log instead of a box: the logon builds
    // the working set and a dealer is not asked to acknowledge each window that is not there.
    class QuietScope {
    public:
        QuietScope();
        ~QuietScope();
        QuietScope(const QuietScope&) = delete;
        QuietScope& operator=(const QuietScope&) = delete;
    };

private:
    // Tells the user (or, in a quiet scope, the application log) that the type's class is not built.
    static void ReportUnavailable(int type);
    CMDIChild* CreateFrame(const FACTORY_ENTRY& entry, int create);
    // Asks worker thread `thread` for a handler of `kind` when the type of that kind has no window.
    static void RequestHandler(int kind, int thread);
};
