// The factory's table: geometry, style, background, thread and follow-up steps of every method.
#include <iterator>

#include "winbase/appfactory.h"
#include "platform/messages.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "platform/sysmetrics.h"
#include "winbase/shellmetrics.h"

namespace {

using M = FACTORY_METRICS;

// Style pairs for the table's two style columns: FillContext takes the New value when
// metrics.newPlatform is set and the Old value otherwise. Within a pair, Old adds only the bit
// 0x00040000. Several rows, such as CreateMarketWatch and CreateLogon, spell the same numbers out
// as literals, so changing a constant here does not reach them.
constexpr uint32_t kStdNew = 0x50000000;
constexpr uint32_t kStdOld = 0x50040000;
// The hidden pair is the standard pair without the bit 0x10000000: 0x50000000 becomes 0x40000000
// and 0x50040000 becomes 0x40040000.
constexpr uint32_t kHiddenNew = 0x40000000;
constexpr uint32_t kHiddenOld = 0x40040000;
// kHiddenNew plus the bit 0x00400000. The two index window rows pair it with kHiddenOld, so there
// the two platforms differ by more than the usual single bit.
constexpr uint32_t kDialogFrameNew = 0x40400000;
// Rows that use this value put it in both style columns, so their style does not depend on the
// platform.
constexpr uint32_t kCaptionHidden = 0x40C00000;

// Being constexpr, it lets the table rows name a colour in place. The channels go in as red,
// green, blue, each from 0 to 255.
constexpr VIEW_BRUSH Solid(BYTE r, BYTE g, BYTE b) { return {VIEW_BRUSH::kSolid, RGB(r, g, b)}; }
// The colour is 0 here and in kHollow, which is also what Solid(0, 0, 0) holds for the logon row.
// Only the kind tells the three apart, so test the kind before using the colour.
constexpr VIEW_BRUSH kNoBrush{VIEW_BRUSH::kNone, 0};
constexpr VIEW_BRUSH kHollow{VIEW_BRUSH::kHollow, 0};
// Shared by many unrelated rows, from the price windows to the inquiry handler; a new value
// recolours all of them at once.
constexpr VIEW_BRUSH kGreen = Solid(100, 150, 0);

// Wraps a geometry expression in a lambda, so a row holds a formula that is worked out when
// FillContext calls it, not a number fixed at startup. The lambda captures nothing, so an
// expression can use only m and constants. The cast to void keeps constant cells such as AT(150)
// from raising an unused parameter warning. With m.sw at 1920, AT(m.sw - 410) yields 1510.
#define AT(expr) [](const M& m) -> int { (void)m; return (expr); }

// clang-format off
const FACTORY_ENTRY kEntries[] = {
    {"Create91TBillMBP", WT_TBILL_MBP, "C91TBillMBP", 0, AT(0), AT(150), AT(m.sw - 410), AT(203), kStdNew, kStdOld, kGreen, kAfterNone, 0, 0},
    {"CreateActivityLogDetails", WT_ACTIVITY_LOG_DETAILS, "CActivityLogDetails", 0, AT(0), AT(150), AT(m.sw), AT(150), kStdNew, kStdOld, kGreen, kAfterNoCaller, 0, 0},
    {"CreateActivityLogInq", WT_ACTIVITY_LOG_INQUIRY, "CActivityLogInq", 0, AT(0), AT(150), AT(m.sw), AT(170), kStdNew, kStdOld, kNoBrush, kAfterNone, 0, 0},
    {"CreateAssetWindow", WT_INDEX_WINDOW, "CAssetWindow", 0, AT(565), AT(20), AT(217), AT(20), kDialogFrameNew, kHiddenOld, Solid(0, 255, 255), kAfterNone, 0, 0},
    {"CreateAucInquiry", WT_AUCTION_INQUIRY, "CAucInquiry", 0, AT(0), AT(150), AT(m.sw), AT(170), kStdNew, kStdOld, kGreen, kAfterNone, 0, 0},
    {"CreateCCILMBP", WT_CCIL_MBP, "CCCILMBP", 0, AT(0), AT(static_cast<int>(159.0f * m.yf)), AT(m.sw / 2 + 200), AT(150), kStdNew, kStdOld, kGreen, kAfterNone, 0, 0},
    {"CreateCMTicker", WT_CM_TICKER, "CCMTicker", 0, AT(0), AT(0), AT(0), AT(0), kStdNew, kStdOld, Solid(0, 79, 79), kAfterLayout | kAfterNoCaller, 0, 0},
    {"CreateComInquiryWnd", WT_COMMON_INQUIRY, "CComInquiryWnd", 0, AT(0), AT(355), AT(m.sw), AT(158), kHiddenNew, kHiddenOld, kGreen, kAfterNone, 0, 0},
    {"CreateFOTicker", WT_FO_TICKER, "CFOTicker", 0, AT(0), AT(0), AT(0), AT(0), kHiddenNew, kHiddenOld, Solid(0, 79, 79), kAfterLayout, 0, 0},
    {"CreateFullMessageWindow", WT_FULL_MESSAGE, "CFullMessageWindow", 0, AT(0), AT(0), AT(m.mc.right), AT(m.sh - m.cap - 36), 0x50040000, 0x50040000, kNoBrush, kAfterLayout | kAfterHide | kAfterSpecial, 0, 0},
    {"CreateIndexDBHandler", WT_INDEX_DB_HANDLER, "CIndexDBHandler", 3, AT(0), AT(355), AT(m.sw), AT(158), kCaptionHidden, kCaptionHidden, Solid(200, 100, 50), kAfterHide | kAfterUnlist, 0, 0},
    {"CreateIndexWindow", WT_INDEX_WINDOW, "CIndexWindow", 0, AT(565), AT(20), AT(217), AT(20), kDialogFrameNew, kHiddenOld, Solid(0, 255, 255), kAfterNoCaller, 0, 0},
    {"CreateInqDBHandler", WT_INQUIRY_DB_HANDLER, "CInqDBHandler", 4, AT(0), AT(355), AT(m.sw), AT(158), kCaptionHidden, kCaptionHidden, kGreen, kAfterHide | kAfterUnlist, 0, 0},
    {"CreateLogon", WT_LOGON, "CLogon", 0, AT(m.mc.left), AT(m.mc.top), AT(m.mc.right), AT(m.mc.bottom), 0x50000000, 0x50000000, Solid(0, 0, 0), kAfterSpecial, 0, 0},
    {"CreateMBAWnd", WT_MBA, "CMBAWnd", 0, AT(0), AT(355), AT(m.sw), AT(158), kStdNew, kStdOld, kGreen, kAfterNone, 0, 0},
    {"CreateMBO", WT_MBO, "CMBO", 0, AT(0), AT(150), AT(m.sw), AT(203), kStdNew, kStdOld, Solid(150, 0, 155), kAfterNone, WT_MBO_THREAD_HANDLER, 3},
    {"CreateMBP", WT_MBP, "CMBP", 0, AT(0), AT(150), AT(m.sw - 410), AT(203), kStdNew, kStdOld, kGreen, kAfterNone, 0, 0},
    {"CreateMktBroadCastHelper", WT_MARKET_BROADCAST_HELPER, "CMktBroadCastHelper", 0, AT(0), AT(0), AT(0), AT(0), 0x40040000, 0x40040000, kNoBrush, kAfterUnlist | kAfterFirstEntry | kAfterNoCaller, 0, 0},
    {"CreateMarketWatch", WT_MARKET_WATCH, "CMarketWatch", 0, AT(m.mc.left), AT(m.mc.top - m.tb + 73), AT(m.mc.right), AT(455), 0x50040000, 0x50040000, kNoBrush, kAfterSpecial, WT_MARKET_WATCH_THREAD_HANDLER, 5},
    {"CreateMessageServer", WT_MESSAGE_SERVER, "CMessageServer", 0, AT(0), AT(0), AT(0), AT(0), 0x40000000, 0x40000000, Solid(192, 192, 192), kAfterHide | kAfterUnlist, WT_MESSAGE_SERVER_THREAD_HANDLER, 3},
    {"CreateMessageWindow", WT_MESSAGE_WINDOW, "CMessageWindow", 0, AT(0), AT(740), AT(1020), AT(36), 0x50000000, 0x50000000, Solid(192, 192, 192), kAfterSpecial, 0, 0},
    {"CreateMktInq", WT_MARKET_INQUIRY, "CMktInq", 0, AT(0), AT(300), AT(m.sw), AT(195), kStdNew, kStdOld, Solid(200, 200, 200), kAfterNone, 0, 0},
    {"CreateMktWatchDBHandler", WT_MARKET_WATCH_DB_HANDLER, "CMktWatchDBHandler", 4, AT(0), AT(0), AT(0), AT(0), kCaptionHidden, kCaptionHidden, kGreen, kAfterHide | kAfterUnlist, 0, 0},
    {"CreateMultiLegOrderWindow", WT_MULTI_LEG_ORDER, "CMultiLegOrderWindow", 0, AT(0), AT(355), AT(m.sw), AT(125), kHiddenNew, kHiddenOld, kHollow, kAfterNone, 0, 0},
    {"CreateOptionChain", WT_OPTION_CHAIN, "COptionChain", 0, AT(m.mc.left), AT(m.mc.top - m.tb + 73), AT(m.mc.right), AT(455), 0x50000000, 0x50400000, kNoBrush, kAfterNone, 0, 0},
    {"CreateOrderStatusWin", WT_ORDER_STATUS, "COrderStatusWin", 0, AT(0), AT(150), AT(m.sw), AT(125), kHiddenNew, kHiddenOld, Solid(244, 164, 211), kAfterNone, 0, 0},
    {"CreateOrderWindow", WT_ORDER_WINDOW, "COrderWindow", 0, AT(0), AT(355), AT(m.sw), AT(93), kHiddenNew, kHiddenOld, kHollow, kAfterNone, 0, 0},
    {"CreateOutstandingVListWnd", WT_OUTSTANDING_ORDERS_LIST, "COutstandingVListWnd", 0, AT(0), AT((m.sh - 46) - static_cast<int>(245.0f * m.yf)), AT(m.sw / 2), AT(m.sh - 46), 0x50000000, 0x50000000, Solid(236, 231, 213), kAfterNone, 0, 0},
    {"CreateOutStandingOrderDisplay", WT_OUTSTANDING_ORDER_DISPLAY, "COutStandingOrderDisplay", 0, AT(0), AT(150), AT(m.sw), AT(220), kStdNew, kStdOld, Solid(255, 152, 5), kAfterNoCaller, 0, 0},
    {"CreateOutstandingOrdersInq", WT_OUTSTANDING_ORDERS_INQUIRY, "COutstandingOrdersInq", 0, AT(0), AT(150), AT(m.sw), AT(203), kStdNew, kStdOld, kNoBrush, kAfterNone, 0, 0},
    {"CreatePrevTrades", WT_PREVIOUS_TRADES, "CPrevTrades", 0, AT(0), AT(160), AT(m.sw), AT(180), kStdNew, kStdOld, Solid(255, 150, 100), kAfterNoCaller, 0, 0},
    {"CreatePrevTradesVListWnd", WT_PREVIOUS_TRADES_LIST, "CPrevTradesVListWnd", 0, AT(m.sw / 2), AT((m.sh - 46) - static_cast<int>(245.0f * m.yf)), AT(m.sw / 2), AT(m.sh - 46), 0x40000000, 0x40000000, Solid(236, 231, 213), kAfterNone, 0, 0},
    {"CreatePreviousTradesInq", WT_PREVIOUS_TRADES_INQUIRY, "CPreviousTradesInq", 0, AT(0), AT(150), AT(m.sw), AT(203), kStdNew, kStdOld, kNoBrush, kAfterNone, 0, 0},
    {"CreateReportWnd", WT_REPORT, "CReportWnd", 0, AT(0), AT(355), AT(m.sw), AT(158), kCaptionHidden, kCaptionHidden, Solid(0, 0, 255), kAfterHide | kAfterUnlist, 0, 0},
    {"CreateSecurityDescriptorWnd", WT_SECURITY_DESCRIPTOR, "CSecurityDescriptorWnd", 0, AT(m.mc.left), AT(300), AT(m.mc.right), AT(62), 0x50000000, 0x50000000, Solid(200, 100, 50), kAfterNotFree | kAfterNoCaller, 0, 0},
    {"CreateSnapQuote", WT_SNAP_QUOTE, "CSnapQuote", 0, AT(0), AT(150), AT(m.sw - 20), AT(16), kHiddenNew, kHiddenOld, kGreen, kAfterNone, 0, 0},
    {"CreateSpdActivityLog", WT_SPREAD_ACTIVITY_LOG, "CSpdActivityLog", 0, AT(0), AT(150), AT(695), AT(130), kStdNew, kStdOld, kGreen, kAfterNone, 0, 0},
    {"CreateSpdMBPDetails", WT_SPREAD_MBP_DETAILS, "CSpdMBPDetails", 0, AT(0), AT(212), AT(644), AT(145), kStdNew, kStdOld, Solid(0, 0, 100), kAfterNone, 0, 0},
    {"CreateSpdOrderStatusWin", WT_SPREAD_ORDER_STATUS, "CSpdOrderStatusWin", 0, AT(0), AT(150), AT(m.sw - 180), AT(150), kStdNew, kStdOld, Solid(176, 178, 4), kAfterNone, 0, 0},
    {"CreateSpdOutOrdDetails", WT_SPREAD_OUTSTANDING_DETAILS, "CSpdOutOrdDetails", 0, AT(0), AT(212), AT(710), AT(200), kStdNew, kStdOld, Solid(0, 0, 100), kAfterNone, 0, 0},
    {"CreateTradeWindow", WT_TRADE_WINDOW, "CTradeWindow", 0, AT(0), AT(355), AT(m.sw), AT(93), kStdNew, kStdOld, kHollow, kAfterNone, 0, 0},
};
// clang-format on

// Readable names of the window types, for messages.
const char* const kTypeTitles[kWindowTypeCount] = {
    "Main Frame", "Logon", "CM Ticker", "CO Ticker", "Message Window", "Market By Price", "Asset Window",
    "Market Watch", "Spread Market By Price", "Common Inquiry", "Full Message Display", "Market Inquiry",
    "Market By Order", "Index Graph", "Market Watch Store", "Index Store", "Inquiry Store", "Net Position",
    "Security Descriptor", "Message Server", "Order Window", "Multi-Leg Order Window", "Trade Window",
    "Give Up Trade", "Market Watch Handler", nullptr, "Offline Order Entry", "Message Server Handler",
    "Outstanding Orders", "Secondary Outstanding Orders", "Snap Quote", "Spread Outstanding Orders",
    "Active Securities", "Previous Trades", "Secondary Previous Trades", "Market Movement", "Security List",
    "Activity Log", "Secondary Activity Log", "Spread Activity Log Details", "Order Status", "Spread Order Status",
    "Report", "Market By Order Handler", "Basket Trade", "Liquidity Schedule", "Collateral Limit",
    "Auction Inquiry", nullptr, "Buy Back", "Index Inquiry", nullptr, "Order Limits", "Branch Limits",
    "User Limits", "Exercise Status", "Exercise Entry", "Exercise Offline", "Ticker Handler", "Alert Configuration",
    "Zero Coupon Yield Curve", "UI Helper", "Market Broadcast Helper", "Reset User", "Previous Trades List",
    "Outstanding Orders List", "Collateral Limit View", "Security Graph", "Asset MBP", "Closeout Order Entry",
    "Multiple Trade Cancel", "Reset Password", "Trade Modification Status", "Market By Aggregate",
    "91 Day T Bill MBP", "Portfolio Monitor", "Unlock User", "Options Chain", "Closeout Offline Order Entry",
    "Bulk Trade Modify Upload", "Bulk Trade Cancel Upload"};

}  // namespace

// Hands out the table itself, not a copy; it lives as long as the program and must not be freed.
// No sentinel row ends it, so a caller that walks it needs the count. Pass null for count when
// only the pointer is wanted.
const FACTORY_ENTRY* CAppFactory::Entries(size_t* count) {
    if (count) *count = std::size(kEntries);
    return kEntries;
}

// Linear search by exact, case-sensitive name: "CreateOutStandingOrderDisplay" is found only with
// its capital S. An unknown or empty name gives null, which callers have to check, as
// IsMethodAvailable does.
const FACTORY_ENTRY* CAppFactory::FindEntry(const std::string& method) {
    for (const FACTORY_ENTRY& e : kEntries)
        if (method == e.method) return &e;
    return nullptr;
}

// Returns the first row of the type, so table order matters where rows share one. WT_INDEX_WINDOW
// has two, and CreateAssetWindow stands before CreateIndexWindow, so the asset window's row is the
// one returned. Swapping them would change the view class and follow-up flags a caller gets.
const FACTORY_ENTRY* CAppFactory::FindEntryByType(int type) {
    for (const FACTORY_ENTRY& e : kEntries)
        if (e.type == type) return &e;
    return nullptr;
}

// Turns a row into creation parameters by running its four geometry formulas against one set of
// metrics, so position and size agree with each other. For CreateMBP on a screen 1920 wide this
// gives x 0, y 150, cx 1510 and cy 203. The follow-up flags are not carried over; whoever creates
// the window must read them from the entry.
ChildCreateContext CAppFactory::FillContext(const FACTORY_ENTRY& entry, const FACTORY_METRICS& metrics) {
    ChildCreateContext ctx;
    ctx.pszViewClass = entry.viewClass;
    ctx.brush = entry.brush;
    ctx.x = entry.x(metrics);
    ctx.y = entry.y(metrics);
    ctx.cx = entry.cx(metrics);
    ctx.cy = entry.cy(metrics);
    ctx.style = metrics.newPlatform ? entry.styleNew : entry.styleOld;
    // The table has no column for an extended style, so each context starts with none.
    ctx.dwExStyle = 0;
    ctx.nWindowType = entry.type;
    ctx.nThreadSlot = entry.threadSlot;
    return ctx;
}

// Gathers the measurements the geometry formulas read. They are taken afresh on each call, so a
// changed resolution or toolbar shows up in the next context but not in one already filled.
FACTORY_METRICS CAppFactory::CurrentMetrics() {
    FACTORY_METRICS m;
    m.sw = GetSystemMetrics(SM_CXSCREEN);
    m.sh = GetSystemMetrics(SM_CYSCREEN);
    // gApp may be read only once a session exists. Without one, the scale factor and the platform
    // flag keep what FACTORY_METRICS starts with.
    if (SessionExists()) {
        // Scales some vertical distances. In the outstanding orders list, a screen 1080 high and a
        // factor of 1.0 give a top of 1080 - 46 - 245 = 789; the cast in the formula drops any
        // fraction.
        m.yf = gApp.m_fYFactor;
        m.newPlatform = gApp.m_bWindows6OrLater != 0;
    }
    // Used by the full message window, whose height is the screen less the caption and 36: 1080 -
    // 23 - 36 = 1021.
    m.cap = GetSystemMetrics(SM_CYCAPTION);
    m.mc = GetMainClientRect();
    // The pointer is tested before Exists(), and the rectangle is read only for a toolbar that
    // exists; otherwise m.tb keeps its initial value.
    if (IMainToolbar* toolbar = CAppRegistry::GetMainToolbar(); toolbar && toolbar->Exists()) {
        const RECT r = toolbar->GetWindowRect();
        // The market watch and option chain tops depend on this: a toolbar 30 high gives 28, and
        // with m.mc.top at 50 their y is 50 - 28 + 73 = 95.
        m.tb = (r.bottom - r.top) - 2;
    }
    return m;
}

// A type counts as available only if every row that creates it has a registered class.
// WT_INDEX_WINDOW therefore needs both CAssetWindow and CIndexWindow, while IsMethodAvailable asks
// about a single row.
bool CAppFactory::IsAvailable(int type) {
    // Without this flag a type that no row lists would pass the loop unchallenged and be reported
    // as available.
    bool any = false;
    for (const FACTORY_ENTRY& e : kEntries) {
        if (e.type != type) continue;
        any = true;
        // Either registry is enough, since the table mixes view classes and handler classes in the
        // same column.
        if (!FindViewClass(e.viewClass) && !FindHandlerClass(e.viewClass)) return false;
    }
    return any;
}

std::string CAppFactory::GetTypeTitle(int type) {
    // The range test must come first, as it guards the array index. Gaps in the list are null and
    // get a numbered name too: type 25 gives "Window 25", and -1, which TypeOf returns for a
    // window without a type, gives "Window -1".
    if (type < 0 || type >= kWindowTypeCount || !kTypeTitles[type]) return "Window " + std::to_string(type);
    return kTypeTitles[type];
}

// Works for any number, listed or not, because GetTypeTitle always supplies some name.
std::string CAppFactory::UnavailableText(int type) {
    return "The " + GetTypeTitle(type) + " window is not available in this version of ZORT-CO.";
}

// The null test short-circuits, so an unknown method is simply unavailable and entry is not
// dereferenced.
bool CAppFactory::IsMethodAvailable(const std::string& method) {
    const FACTORY_ENTRY* entry = FindEntry(method);
    return entry != nullptr && (FindViewClass(entry->viewClass) || FindHandlerClass(entry->viewClass));
}
