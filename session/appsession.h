// The one session object gApp: state of the terminal that is not private to one window.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "session/config.h"
#include "core/md5.h"
#include "core/systime.h"
#include "core/utility.h"
#include "ldb/records.h"
#include "session/marketsession.h"
#include "platform/menu.h"
#include "platform/wintypes.h"
#include "session/backupsettings.h"
#include "session/colourblocks.h"
#include "session/priceyieldtable.h"
#include "session/tradechangemap.h"
#include "session/windowtypes.h"
#include "session/zpversion.h"

class CWnd;
class CRazeVuroTip;
struct ORDER_ACTION_REQUEST;
class QThread;
class QFont;
class CRazeVuroDB;
class COTPrintHandler;

// Thread table: slot 0 the user-interface thread, 1 to 6 the workers.
inline constexpr int kThreadSlotCount = 7;

// Most slots any window type has (the market watch's five).
inline constexpr int kMaxWindowSlots = 5;

// What a window shows, published by the window itself on its own thread. Threads that filter
// broadcasts for a window (the depth helper) read this copy, never the window object.
struct WINDOW_VIEW {
    int32_t nToken = 0;       // the contract a depth window shows
    int16_t nMarketType = 0;
    int16_t nKind = 0;        // a market-by-aggregate window's kind (1 to 3); a market watch's number (1 to 5)
    uint8_t cVisible = 0;
};

// One registered window of the window table.
struct TASK_INFO {
    CWnd* pWnd = nullptr;  // null while the slot is free
    int32_t nHeight = 0;
    int32_t nFree = 0;
    DWORD nThreadId = 0;
    uint8_t cListed = 1;
    // The window's handle when it was registered: once the window is destroyed the handle
    // answers "gone", so a stale pWnd is never handed out.
    HWND hWnd = nullptr;
    WINDOW_VIEW view;
};

// A registered window as another thread may use it: copied under the window lock, so it names
// the window only by its handle (a post to a handle that has gone fails).
struct WINDOW_SNAPSHOT {
    int nSlot = -1;
    HWND hWnd = nullptr;
    DWORD nThreadId = 0;
    WINDOW_VIEW view;
};

// One slot of the thread table. The three values are written and read together under the
// thread-table lock, so a reader never sees one thread's id beside another thread's object.
struct THREAD_SLOT {
    QThread* pThread = nullptr;
    DWORD nThreadId = 0;
    HWND hThreadWnd = nullptr;
};

// One entry of the z-order list.
struct WNDZORDER {
    CWnd* pWnd = nullptr;
    uint8_t cLevel = 0;
    HWND hWnd = nullptr;  // tells a destroyed frame apart from a live one
};

// What the z-order and focus lists need of a child frame or a view; the shell's frames and
// views implement it.
class ISessionFrame {
public:
    virtual ~ISessionFrame() = default;
    // The frame of a view (the frame itself for a frame).
    virtual CWnd* GetSessionFrame() = 0;
    virtual uint8_t GetZOrderLevel() const { return 0; }
    virtual bool IsPaneFrame() const { return false; }
    virtual bool IsFocusCandidate() const { return false; }
    virtual bool IsFrameVisible() const = 0;
    virtual bool IsFrameEnabled() const { return true; }
    virtual void EnableFrame(bool /*enable*/) {}
    // Gives the keyboard focus to the frame's view.
    virtual void FocusFrameView() {}
    // Activates the frame (activation operation with the given value).
    virtual void ActivateFrame(int /*show*/) {}
    // The frame's view (the view itself for a view); null when unknown.
    virtual CWnd* GetSessionView() { return nullptr; }
    // Window type of the frame's view, -1 when unknown.
    virtual int GetSessionViewType() const { return -1; }
    // The frame's "default focus on show" flag.
    virtual bool GetDefaultFocusOnShow() const { return false; }
};

// One routing rule of the broadcast routing table.
struct ROUTE_ENTRY {
    int16_t nTransactionCode = 0;
    uint32_t dwWindowMask = 0;  // bit b (1..31) names window type (b - 1) + 30 x group
    int16_t nEnabled = 0;       // 1 = deliver
};

inline constexpr int kRouteGroups = 3;
inline constexpr int kRouteGroupSize = 200;

// Most modeless dialogs the session keeps, each at a fixed index.
inline constexpr int kDialogCount = 43;

// A kept modeless dialog: its object, the companion pointer cleared with it, the thread it
// belongs to and its handle. The objects are for that thread only; other threads use the handle.
struct DIALOG_RECORD {
    CWnd* pDialog = nullptr;
    CWnd* pCreating = nullptr;
    DWORD nThreadId = 0;
    HWND hDialog = nullptr;  // null until the dialog's window exists
};

// A kept dialog as any thread may see it.
struct DIALOG_SNAPSHOT {
    bool bKept = false;  // the record holds a dialog
    DWORD nThreadId = 0;
    HWND hDialog = nullptr;
};

// The user's client detail of one market ("Client Detail": "%d;%s;%d;%d;%s" of a, t1, c, b, t2).
struct CLIENT_DETAIL {
    int32_t a = 0;
    int32_t b = 0;
    int16_t c = 0;
    char t1[11] = {};
    char t2[13] = {};
    // The user's "User Level Order Slicing Value": 1 when it is "1".
    int32_t m_bOrderSlicing = 0;
};

class CAppSession {
public:
    CAppSession();
    virtual ~CAppSession();
    CAppSession(const CAppSession&) = delete;
    CAppSession& operator=(const CAppSession&) = delete;

    // ---- start-up ----
    void InitScreenScale();
    void InitScreenScale(int screenWidth, int screenHeight);
    BOOL UpdateNotifyList(CWnd* wnd, BOOL atHead, BOOL remove);

    // ---- window table ----
    // Slots are stable: a window keeps its slot (its instance number) until it is unregistered,
    // whatever happens to the other windows of its type. Other threads take a type's windows as
    // snapshots (SnapshotWindows), by handle; a CWnd* from the table is for the window's own thread.
    //
    // Registers wnd, on the calling thread (its own), in the first free slot of its type; the
    // slot, or -1 when the type has no free slot or the id has no row. The table never grows.
    int RegisterWindow(int type, CWnd* wnd, uint8_t listed = 1);
    // Frees wnd's slot; the other windows of the type keep theirs.
    BOOL UnregisterWindow(int type, CWnd* wnd);
    // The slot's window while it is alive, else null. Only for use on the window's own thread.
    CWnd* GetWindow(int type, int slot) const;
    HWND GetWindowHandle(int type, int slot) const;
    // Windows registered under the type (free slots are not counted).
    int GetWindowCount(int type) const;
    // Slots the type has, free or not: instance numbers run from 0 to this - 1.
    int GetSlotCount(int type) const;
    // The type's live windows by ascending slot, at most max of them; returns how many.
    int SnapshotWindows(int type, WINDOW_SNAPSHOT* out, int max) const;
    // Changes when any window is registered or unregistered (in any session object): a thread that
    // keeps snapshots (a channel fanning broadcasts out) takes new ones when it moved.
    static uint32_t GetWindowTableChanges();
    // The slot's window when it is live (false otherwise).
    bool SnapshotWindow(int type, int slot, WINDOW_SNAPSHOT* out) const;
    // Records what the window behind hwnd shows; 0 when it is not registered under type.
    BOOL PublishWindowView(int type, HWND hwnd, const WINDOW_VIEW& view);
    void SetWindowFree(int type, int slot, BOOL isFree);
    CWnd* TakeFreeWindow(int type, int limit);
    // The layout height the frame layout helper gives an entry (message and full message windows),
    // and the listed flag the colour and theme code read; nothing for an entry out of range.
    void SetWindowLayoutHeight(int type, int slot, int32_t height);
    int32_t GetWindowLayoutHeight(int type, int slot) const;
    void SetWindowListed(int type, int slot, uint8_t listed);
    uint8_t GetWindowListed(int type, int slot) const;
    BOOL IsWindowFree(int type, int slot) const;
    BOOL PostToWindow(int type, int instance, UINT msg, WPARAM wParam, LPARAM lParam);

    // ---- channel and report windows ----
    // Entered on the channel window's own thread, which records its market and transport.
    void SetChannelWindow(int slot, CWnd* wnd);
    void SetReportWindow(int market, CWnd* wnd);
    // The slot's live window; only for use on the window's own thread.
    CWnd* GetChannelWindow(int slot) const;
    HWND GetChannelWindowHandle(int slot) const;
    // The market's live report-connection window, for any thread; null when there is none.
    HWND GetReportWindowHandle(int market) const;
    // Whether hwnd is the live interactive or report window of either market; out gets its
    // market and transport as recorded when it entered its slot.
    bool FindChannel(HWND hwnd, CHANNEL_INFO* out) const;

    // ---- kept modeless dialogs ----
    // A dialog records itself on its own thread when it opens (again once its window exists, so
    // other threads learn its handle). It goes through DestroyDialog, or empties its record
    // (TakeDialog, ClearDialog) before its window and object go. Its own thread reads the
    // objects; any other thread takes the handle and posts, or asks that thread to act.
    void SetDialog(int index, CWnd* dialog, CWnd* companion);
    // Clears every record that names wnd (as either pointer); for a dialog going away and for a
    // thread whose windows go with it.
    void ClearDialog(CWnd* wnd);
    // The record's dialog object (companion) on the thread it belongs to; null on other threads.
    CWnd* GetDialog(int index) const;
    CWnd* GetDialogCompanion(int index) const;
    // The dialog's handle while its window lives, else null; for any thread.
    HWND GetDialogHandle(int index) const;
    DIALOG_SNAPSHOT SnapshotDialog(int index) const;
    // On the dialog's own thread: empties the record and hands back its object to destroy and
    // delete; null (the record untouched) on another thread or when the record is empty.
    CWnd* TakeDialog(int index);
    // On the dialog's own thread: empties the record, destroys the window and deletes the object
    // (once, also when the dialog deletes itself as its window goes).
    bool DestroyDialog(int index);

    // ---- print thread ----
    // The print thread's handler window, recorded on its own thread; other threads get its handle.
    void SetPrintThread(CWnd* wnd);
    // Empties the record only while it still names wnd.
    void ClearPrintThread(CWnd* wnd);
    HWND GetPrintThreadHandle() const;

    // ---- thread table ----
    void SetThreadSlot(int slot, QThread* thread, DWORD threadId, HWND threadWnd);
    // Empties the slot only while it still names the thread threadId.
    void ClearThreadSlot(int slot, DWORD threadId);
    THREAD_SLOT GetThreadSlot(int slot) const;
    int GetThreadIndex(DWORD threadId) const;
    HWND GetThreadWindow(int slot) const;

    // ---- z-order and focus ----
    void InsertWindowZOrder(CWnd* frame, uint8_t level);
    void FocusNextWindow(HWND hwnd);
    void AddToFocusList(HWND hwnd);
    CWnd* GetMarketWatchFrame() const;
    BOOL EnableMarketWatchFrame(BOOL enable);
    CWnd* GetOptionChainWindow() const;
    LRESULT NotifyOptionChainLayout();
    // Lets the first visible market watch fill the order from the row of its contract.
    void ForwardToMarketWatch(ORDER_ACTION_REQUEST* order);

    // ---- main-frame geometry ----
    // The main toolbar's window height less 2; 0 while it has no window.
    int GetToolbarHeight() const;
    int GetMenuHeight() const;
    // The main frame's client area between the tickers and the message window; 0 without a frame
    // or with an empty client area.
    BOOL GetWorkArea(RECT* rect) const;

    // ---- broadcast routing ----
    void FillRoutingTable();
    // The enabled entry of a group for code, or null.
    const ROUTE_ENTRY* FindRoute(int group, int16_t code) const;
    // Window types that code reaches, ascending, at most max of them; returns how many.
    int GetRoutedWindowTypes(int16_t code, int* types, int max) const;

    // ---- market, permission and session services ----
    // 1 for "CO", -1 for any other name.
    static int GetMarketIndex(const std::string& name);
    // "CO" for 1, empty for any other index.
    static std::string GetMarketName(int index);
    // Market sessions whose active flag is set (0 to 2).
    int CountActiveMarkets() const;
    bool IsAdminLoggedOn() const;
    // "%c.%c.%c" of the version records: "1.5.3".
    std::string GetAppVersionText() const;
    std::string GetVersionText() const;
    // 0 to 4 for "ALL", "NORMAL", "ODDLOT", "RETDEBT", "AUCTION" (exact), else -1; and back.
    static int GetMarketTypeCode(const std::string& name);
    static std::string GetMarketTypeName(int code);
    // Restricted window types: word type / 30 (0 from 3 on), bit (type - 30 x word + 1).
    static int GetPermissionWord(int type);
    static uint32_t GetPermissionBit(int type);
    void SetPermissions(int row);
    // True when the row restricts the window type.
    bool IsRestricted(int row, int type) const;
    // Palette triples 0 to 11 by ascending expiry, triple 12 for the rest.
    void InitPalette();
    void AssignExpiryColours(const std::vector<int32_t>& expiryDates);
    COLORREF GetContractRowColour(const std::string& instrument, int32_t expiry, const std::string& optionType) const;
    int32_t GetOptionChainPriority() const { return m_bOptionChainPriority; }
    int32_t SetOptionChainPriority(int32_t value);
    int32_t IsOptionChainActive() const { return m_bOptionChainActive; }
    int32_t SetOptionChainActive(int32_t value);
    // The font table: entries 0 to 14, 16 and 17 fixed, 15 the user's font, 18 and 19 empty.
    void CreateFonts();
    void CreateUserFont();
    void DeleteFonts();
    // The symbols of the local database's securities, split at token 1001, each once and sorted;
    // then the name list. 0 (after a message) when there is no security.
    int BuildSecurityLists();
    // The descriptor names of the active markets' databases, sorted.
    void RefillNameCombo();
    // Back to the logon window once a market has logged off and none is left.
    void ReturnToLogonState();

    // ---- per-thread database contexts ----
    // Each works on the calling thread's contexts; 1 for success or nothing to do, 0 for failure
    // (and 0 on a thread outside the thread table).
    int OpenCommonDatabase(int market);
    int CloseCommonDatabase();
    int OpenIndividualDatabase(int market);
    int CloseThreadDatabase(int market);
    int OpenIndividualDatabaseAt(const char* folder, int market);
    int OpenInitialDatabase(int market);
    int CloseInitialDatabase(int market);
    int OpenUserDatabase(int market, int32_t userId);
    // From the main thread: this thread, then each worker by its thread window (SendMessage).
    // The opens stop at the first thread that failed and name it; the closes try every thread.
    int OpenCommonDatabaseAllThreads(int market);
    int OpenIndividualDatabaseAllThreads(int market);
    int CloseCommonDatabaseAllThreads();
    int CloseIndividualDatabaseAllThreads(int market);
    // Lets the worker threads' windows run the database commands through the operations above.
    static void InstallThreadDatabaseCommands();
    // Lets the host channels' handling of a lost connection save, switch and refill through the
    // helper object and this session, and their log entries reach the application log.
    static void InstallNetHooks();
    // A client deleted from the client master: when it is the market's stored order-entry default
    // account, that account becomes "ACCOUNT" (stored and in the session's copy). 1 when reset;
    // 0 when the account was not the default or the stored defaults could not be read or written.
    int ResetDefaultAccount(int flag, const std::string& account, int market);

    // ---- market sessions, configurations and log-off state ----
    // The day list of the next-working-day rule, from the host's answer at logon (5327); the
    // checking is on once a list arrived. Written on the logon's thread, read on any.
    void SetWorkingDays(std::vector<int32_t> days, bool received);
    void AddWorkingDay(int32_t day);
    std::vector<int32_t> GetWorkingDays() const;
    bool IsWorkingDayListReceived() const;
    // Set when the local index table was found inconsistent at logon: the download then asks
    // for the asset master from the start.
    std::array<int32_t, 2> m_bIndexRefresh{};
    std::array<CConfig, 2> m_Config;
    std::array<CMarketSession, 2> m_MarketSession;
    std::array<CLIENT_DETAIL, 2> m_ClientDetail{};
    CZPVersion m_AppVersion{"01", "53", "00"};
    CZPVersion m_TerminalVersion{"01", "53", "00"};
    // Set, the log-off asks no question about saving the settings.
    int32_t m_bSuppressSaveQuestion = 0;
    // Read and cleared by the market watch's handler of WM_SAVE_USER_SETTINGS.
    std::atomic<int32_t> m_bSettingsSave{0};
    // The host dispatch's current market.
    std::atomic<int16_t> m_nHostMarket{0};
    // The user's option "DefaultFromMW".
    int32_t m_bDefaultFromMW = 0;
    struct COLOUR_TRIPLE {
        COLORREF futures = 0;
        COLORREF call = 0;
        COLORREF put = 0;
    };
    std::array<COLOUR_TRIPLE, 13> m_Palette{};
    std::map<int32_t, COLOUR_TRIPLE> m_ExpiryColour;
    // The hidden name list: descriptor names of the active markets, sorted.
    std::vector<std::string> m_NameList;
    // The hidden symbol lists: underlying assets (tokens below 1001) and tradable contracts.
    std::vector<std::string> m_SecurityList;
    std::vector<std::string> m_SymbolList;
    // The hidden expiry lists: every expiry text, and those after the reference date.
    std::vector<std::string> m_ExpiryList;
    std::vector<std::string> m_LaterExpiryList;
    // The session's colour copies of the kinds that take their colours from it.
    SESSION_COLOUR_TABLES m_ColourArrays;
    // The grids' shared tool tip, made and destroyed by the main frame (null while there is none).
    CRazeVuroTip* m_pTip = nullptr;
    // The main menu (menu resource 143), loaded by the main frame when it is made.
    CMenu m_Menu;
    // The online backup's options, read at logon.
    ONLINE_BACKUP_OPTIONS m_BackupSettings;
    // Frame and view bookkeeping of the shell: the return-focus flag (0 on a click, focus or show
    // of a view, 1 from the order keys or an Escape that empties the focus list), the head-frame
    // flag (an Escape left a frame that hands on the focus at the head of the focus list), the
    // menu-shown flag, the message window in use, and the rows the full message window shows.
    int32_t m_bReturnFocus = 0;
    int32_t m_bHeadFrame = 0;
    int32_t m_bMenuShown = 0;
    int32_t m_nMessageWindowIndex = 0;
    // The market the full message window shows: the settings market when the message server is
    // made, the current market after a switch, toggled by the window's N key.
    std::atomic<int32_t> m_nMessageDisplayMarket{1};
    int32_t m_nFullMessageRows = 0;

    // ---- the main frame's session state ----
    // Set once channel-ready handling or a sign-off built the logon window; cleared by a logon and
    // by a close that returns to a running session.
    int32_t m_bLogonWindowBuilt = 0;
    // Set at the end of the logon-complete handling, cleared by sign-off.
    int32_t m_bLoggedOn = 0;
    // The market of the first logon after start or sign-off.
    int32_t m_nLogonMarket = 0;
    // Set while only one of two logged-on markets logs off.
    int32_t m_bSingleMarketLogoff = 0;
    // The screen width the frame last saw (a display change to another width is reported once).
    int32_t m_nScreenWidth = 0;

    // ---- broadcast state ----
    // Circuit letter of each broadcast position: 'P' primary, 'S' secondary.
    std::array<std::atomic<char>, 2> m_cCircuitLetter{'P', 'S'};
    // 0, or 1 / 2 / 3 as the broadcast window records a circuit that was down at logon.
    std::atomic<int32_t> m_nBroadcastDown{0};
    // Set while an interactive connection loss is being handled.
    std::atomic<int32_t> m_bConnectionLossRunning{0};
    // What the caption shows of them: the two letters, "BC DOWN" while a circuit was down and
    // "LINK LOST" while a loss is handled; empty when all is well and the letters are as set up.
    std::string GetLinkStatusText() const;

    // ---- members ----
    int32_t m_nColDefault = 0;
    int32_t m_bHostOrderFlag = 0;
    std::string m_strProPan;
    int32_t m_nStpDefault = 0;
    // Read by the market-watch thread for every broadcast: atomic, as the interface thread (a
    // logon, the options menu) rewrites them.
    std::atomic<int32_t> m_bImpVolatility{0};
    std::atomic<int32_t> m_bOptionGreeks{0};
    std::map<std::string, int16_t> m_InstrumentIndex;
    int32_t m_nCrossCurrency = 0;
    std::string m_strCrossCurrency;
    std::array<int32_t, 4> m_nOrderWindowFlags{};
    int32_t m_bOrderDefaultsBook = 0;
    int32_t m_bDebarredClients = 0;
    // 1 after a quick-cancel preview request, 0 after the quick cancellation or a failed or empty
    // preview answer (written on the user-interface thread and the message thread).
    std::atomic<int32_t> m_nQuickCxlPreview{0};
    // Change bits of trade modifications sent, by trade number (read and removed on thread 3).
    CTradeChangeMap m_TradeChangeMap;
    // Set by the market watch while it hands a two- or three-leg combination row to the order
    // windows; cleared by the order windows.
    int32_t m_bCombinationRow = 0;
    // 1 once the outstanding-orders list has received its download-complete message, 0 when that
    // window is made.
    int32_t m_bOutstandingListReady = 0;
    // Set by a window around an order lookup that must stay local: a spread order held nowhere is
    // then not asked of the host.
    int32_t m_bHostLookupBar = 0;
    std::map<std::string, std::string> m_Names;
    int32_t m_bOrderPriceFocus = 0;
    int32_t m_nStandardView = 1;
    int32_t m_nPreviousView = 1;
    RECT m_rcMarketWatch{};
    RECT m_rcInquiry{};
    // The standard rectangles of the asset window and the option chain (screen coordinates).
    RECT m_rcAssetWindow{};
    RECT m_rcOptionChain{};
    int32_t m_nResetView = 0;
    int32_t m_nCalcDefault = 1;
    RECT m_rcDefaultChild{};
    int32_t m_bOrderConfirmation = 0;
    int32_t m_bUserDbRestored = 0;
    // The switch-over flag of the current logon; cleared when a new trading day empties the
    // individual database.
    std::atomic<int32_t> m_bSwitchOver{0};
    std::vector<int32_t> m_ExpiryDates;
    int32_t m_bMarketWatchPriceFont = 0;
    int32_t m_bAssetWindowPriceFont = 0;
    int16_t m_nDepthFlag = 0;
    int32_t m_nFontSize = 0;
    std::string m_strFontName;
    std::atomic<int32_t> m_bBroadcastHold{0};
    int32_t m_bDisablePrimary = 0;
    int32_t m_bOrderKeys = 0;
    // Set at logon when the host announced message streams: the download goes stream by stream
    // and stored messages are paged by sequence number (else by log time).
    int32_t m_nMessageDownload = 0;
    // Streams of the message-area download still expected.
    std::atomic<int16_t> m_nDownloadStreams{0};
    // A message-area download was requested and its end not yet shown.
    std::atomic<int32_t> m_bDownloadRunning{0};
    // Confirmation slips print as the answers arrive (1).
    std::atomic<int32_t> m_bOnlinePrint{0};
    // Online slips print tabular (1) or one-line (0); offline slips the same, set apart.
    std::atomic<int32_t> m_bTabularSlip{0};
    std::atomic<int32_t> m_bOfflineTabularSlip{0};
    // The one slip formatter (printing/), made by the print window on thread 3; null before.
    COTPrintHandler* m_pPrintHandler = nullptr;
    // Deletes m_pPrintHandler when the session goes (set by printing/ with the handler).
    void (*m_pDeletePrintHandler)(COTPrintHandler*) = nullptr;
    // The open "Online Print" dialog (GUI thread); null when none is open.
    CWnd* m_pOnlinePrintDlg = nullptr;
    // The open "Offline Print" dialog (GUI thread); null when none is open.
    CWnd* m_pOfflinePrintDlg = nullptr;
    // The order trace log's next line is followed by two blank lines.
    std::atomic<int32_t> m_bLogSeparator{0};
    // The market of the last interactive host message.
    std::atomic<int16_t> m_nLastActiveMarket{0};
    CMD5 m_Md5;
    std::atomic<int32_t> m_nBroadcastState{0};
    std::atomic<int32_t> m_nConnectionState{0};
    float m_fThemeXFactor = 1.0f;
    float m_fThemeYFactor = 1.0f;
    float m_fXFactor = 1.0f;
    float m_fYFactor = 1.0f;
    int32_t m_nThemeScreenWidth = 0;
    int32_t m_nThemeScreenHeight = 0;
    int32_t m_nLogonTimer = 0;
    int32_t m_nLogonState = 0;
    std::array<int32_t, 2> m_nOrderEntryDefault{0, 0};
    std::array<int32_t, 2> m_nOrderEntryDefault2{1, 1};
    // Per market: the order initiator's copy of the order defaults (read at logon when the
    // order-entry defaults are in use, else zeroed) and the MPP value (market 1's file).
    std::array<ldb_orderdefaults_info, 2> m_OrderDefaults{};
    std::array<double, 2> m_dMppValue{};
    int32_t m_bToolbarShown = 0;
    int32_t m_nAppCommand = 0;
    int32_t m_bMarketWatchFlag = 0;
    // Set only while the outstanding orders window cancels by criteria: the order model then asks
    // that window's question and sends the quick cancellation without a preview.
    int32_t m_bQuickCancel = 0;
    int32_t m_bOptionChainPriority = 1;
    // Set when the option chain last took the focus.
    int32_t m_bOptionChainFocus = 0;
    int32_t m_nThemeState = 0;
    std::vector<WNDZORDER> m_ZOrderList;
    std::list<HWND> m_FocusList;
    int32_t m_bFocusTracking = 0;
    int32_t m_nFullMessageHeight = 0;
    int32_t m_bFullMessageRefresh = 0;
    std::atomic<int32_t> m_nOrderSequence{0};
    std::map<int32_t, IRF_DATA> m_IrfTexts;
    // Yields of price texts for the interest-rate futures, filled once at the first logon.
    CPriceYieldTable m_PriceYieldTable;
    std::FILE* m_DumpFile = nullptr;
    std::FILE* m_DumpFile2 = nullptr;
    int32_t m_bDumpOpen = 0;
    int32_t m_bDumpOpen2 = 0;
    int32_t m_nConfigWindowType = 1;
    int32_t m_nConfigWindowSlot = 0;
    std::array<int32_t, kWindowTypeCount> m_nWindowReserve{};
    std::string m_strColorScheme;
    std::string m_strTheme;
    // Stored checksum of the theme now in force (its name is m_strTheme).
    int32_t m_nThemeChecksum = 0;
    int32_t m_nConfigMode = 0;
    int32_t m_bMessageAreaFlag = 0;
    std::list<CWnd*> m_NotifyList;
    int32_t m_nLayoutHeight = 0;
    int32_t m_nLayoutHeight2 = 0;
    // Set while a sign-off strip is up.
    int32_t m_bSignOffActive = 0;
    // Set from the start of a temporary lock until the strip unlocks or logs off.
    int32_t m_bTerminalLocked = 0;
    std::array<QFont*, 20> m_pFont{};
    CWnd* m_pMainFrame = nullptr;
    // Read on the worker threads (market-watch analytics, the store); written at a logon.
    std::atomic<int32_t> m_nDefaultMarket{0};
    std::string m_strDefaultMarketKey;
    CWnd* m_pConfigSheet = nullptr;
    // The options calculator sheet while it exists.
    CWnd* m_pFAOCalc = nullptr;
    int32_t m_bFirstStart = 0;
    // Set while the logon window has the System Configuration sheet open for its market.
    int32_t m_bConfigRequested = 0;
    std::array<std::atomic<int32_t>, kThreadSlotCount> m_bCommonDbOpen{};
    std::array<std::array<std::atomic<int32_t>, 2>, kThreadSlotCount> m_bIndividualDbOpen{};
    int32_t m_bInitialDbOpen = 0;
    std::atomic<int32_t> m_nSettingsMarket{0};
    std::atomic<int32_t> m_nMarket{0};
    int32_t m_nSettingsUserId = 0;
    CUtility m_Utility;
    std::array<std::vector<TASK_INFO>, kWindowTypeCount> m_WindowTable;
    std::array<std::atomic<int32_t>, kWindowTypeCount> m_nWindowCount{};
    char m_cSettingsTag[2] = {0, 0};
    std::array<std::array<ROUTE_ENTRY, kRouteGroupSize>, kRouteGroups> m_RouteTable{};
    std::array<int32_t, kRouteGroups> m_nRouteCount{};
    CRazeVuroDB* m_pDB = nullptr;
    int32_t m_bLogonBusy = 0;
    int32_t m_bLogonPainted = 0;
    int32_t m_bMenuLoaded = 0;
    // Set while offline orders are entered and sent: log-off and sign-off are refused meanwhile.
    int32_t m_bOfflineEdit = 0;
    int32_t m_bCloseoutEdit = 0;
    int32_t m_bOptionChainActive = 0;
    std::array<std::atomic<int32_t>, 2> m_bChannelReady{};
    // Per market, a number of its latest completed sign-on that no earlier sign-on of the process
    // had (0 before the first): an answer owed on an earlier connection never comes, so what waits
    // for one is told apart by it. NoteSignOn gives the market a new one.
    std::array<std::atomic<int32_t>, 2> m_nSignOns{};
    void NoteSignOn(int market);
    int32_t m_bLoggedOut = 0;
    std::array<std::string, 4> m_strLogonText;
    std::array<int32_t, 2> m_SecurityListFlags{};
    char m_szDBPath[256] = {};
    char m_szDBPath2[256] = {};
    CWnd* m_pPrintView = nullptr;
    int32_t m_bLdbRestoreTried = 0;
    std::array<int32_t, 2> m_nBroadcastStream{4, 8};
    CSysTime m_Clock;
    std::string m_strPaneInfo;
    std::string m_strContainerInfo;
    std::array<std::array<int32_t, 2>, 5> m_MarketWatchList{};
    std::array<std::string, 5> m_strMarketWatchName;
    std::array<std::vector<int32_t>, 10> m_MarketWatchColumns;
    int32_t m_nMarketWatchColumns = 0;
    std::array<std::array<int32_t, 3>, 5> m_nPermission{};
    uint8_t m_cChainSetting = 0;
    int32_t m_bWindows6OrLater = 0;

    // Vocabulary tables: string resource ids.
    static constexpr std::array<UINT, 7> kBookTypes = {61547, 61548, 61549, 61550, 61551, 61553, 61552};
    static constexpr std::array<UINT, 5> kOptionTypes = {61262, 61263, 61264, 61265, 61266};
    static constexpr std::array<UINT, 4> kMarketTypeLetters = {61543, 61544, 61545, 61546};
    static constexpr std::array<UINT, 2> kPriceKinds = {65384, 65385};
    static constexpr std::array<UINT, 3> kOpenClose = {61621, 61622, 65116};
    static constexpr std::array<UINT, 3> kCoverUncover = {61625, 61626, 65117};
    static constexpr std::array<UINT, 6> kValidity = {61629, 61630, 61631, 61632, 61633, 65412};
    static constexpr std::array<UINT, 2> kTerms = {61639, 61640};
    static constexpr std::array<UINT, 4> kAccountTypes = {61480, 61481, 61482, 61479};
    static constexpr std::array<UINT, 2> kPair = {61663, 61664};
    static constexpr std::array<UINT, 9> kBookTypeCodes = {61554, 61555, 61556, 61557, 61558,
                                                           61559, 61560, 61665, 61750};
    static constexpr std::array<UINT, 3> kSides = {61488, 61489, 61753};

private:
    static bool FrameOf(CWnd* wnd, ISessionFrame** out);
    // Guards the window table, the channel and report slots, the kept dialogs, the print thread's
    // window and what they record.
    mutable std::recursive_mutex m_windowLock;
    std::array<TASK_INFO, 4> m_ChannelWindow{};
    std::array<TASK_INFO, 2> m_ReportWindow{};
    std::array<CHANNEL_INFO, 4> m_ChannelInfo{};
    std::array<CHANNEL_INFO, 2> m_ReportInfo{};
    std::array<DIALOG_RECORD, kDialogCount> m_Dialogs{};
    CWnd* m_pPrintThread = nullptr;
    HWND m_hPrintThread = nullptr;
    // Written by each worker thread as it starts and stops, read by every thread.
    mutable std::mutex m_threadLock;
    std::array<THREAD_SLOT, kThreadSlotCount> m_ThreadTable{};
    mutable std::mutex m_workingDayLock;
    std::vector<int32_t> m_WorkingDays;
    int32_t m_nWorkingDayCount = 0;
};

// The session object. CreateSession builds it (once, at the start of main, right after Qt's
// application object); DestroySession deletes it at the end of main. Tests make a fresh one.
extern CAppSession* g_pAppSession;
inline CAppSession& GetAppSession() { return *g_pAppSession; }
void CreateSession();
void DestroySession();
bool SessionExists();

#define gApp (GetAppSession())
