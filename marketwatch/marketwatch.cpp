/*
 * Carries a market watch window from construction to destruction. The constructor settles the
 * watch's number, OnCreate builds the grid and loads its rows, and a message posted from there
 * runs OnCreated once the pane can be found in the window table. After that WindowProc routes
 * deliveries, colour notices, row additions and save requests to their handlers. Row saves go
 * through SaveRows, which sends a request to the store window and brings the watch list into line
 * when the store answers 1. All watches share one SharedState, so a pending name must be set
 * before the watch it is for is constructed, and a closing or deleting flag before the pane it is
 * for is destroyed.
 */
#include "marketwatch/marketwatch.h"
#include "marketwatch/mwresults.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "config/colorscheme.h"
#include "config/theme.h"
#include "controls/gridctrl.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "logon/loginstatus.h"
#include "marketwatch/mktwatchdbhandler.h"
#include "marketwatch/mktwatchthrdhndlr.h"
#include "net/msgserverth.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "winbase/mainframe.h"

namespace {

// To the watch itself once its pane is in the window table.
constexpr UINT WM_MW_CREATED = WM_USER + 1700;
constexpr UINT kGridStyle = 0x50010000;
constexpr UINT kGridOptions = 0xE74F79BF;
constexpr int kDropKindMask = 7;
constexpr int kNewWatchRows = 20;
constexpr int kTabBarHeight = 22;

// The market watches' common state; every watch lives on the user-interface thread.
struct SharedState {
    // Watches constructed and not yet destructed, refused ones included; the constructor also uses
    // it as an index into the list of open watches.
    int liveCount = 0;
    // Used by a watch constructed beyond the open list, and cleared by every construction whether
    // it was used or not.
    std::string pendingName;
    // This flag and closing are read and reset by the next OnDestroy of a watch that has a grid,
    // whichever watch that is.
    int deleting = 0;
    int closing = 0;
    // Set by PrepareRows in any watch; unlike the other fields it keeps its value when the last
    // watch goes.
    int rowsReady = 0;
};
SharedState& Shared() {
    // A function-local static is built at the first call, so it does not depend on the order in
    // which other globals are initialised.
    static SharedState state;
    return state;
}

CLoginStatus* LogonProgress() {
    // A dialog that is absent or of another type gives null here, and one without a visible window
    // is turned into null below, so callers can read a non-null result as "the logon is being
    // shown".
    auto* status = dynamic_cast<CLoginStatus*>(gApp.GetDialog(kKeptLogonProgress));
    return status != nullptr && status->GetSafeHwnd() != nullptr && status->IsWindowVisible() ? status : nullptr;
}

}  // namespace

// ---- the process-wide state ----

int CMarketWatch::GetLiveCount() { return Shared().liveCount; }
void CMarketWatch::SetPendingName(const std::string& name) { Shared().pendingName = name; }
std::string CMarketWatch::GetPendingName() { return Shared().pendingName; }
void CMarketWatch::SetDeletingFlag(int value) { Shared().deleting = value; }
void CMarketWatch::SetClosingFlag(int value) { Shared().closing = value; }
int CMarketWatch::GetRowsReady() { return Shared().rowsReady; }

COLOR_MKTWATCH CMarketWatch::DefaultColours() {
    COLOR_MKTWATCH c{};
    c.c[kMwBackground] = RGB(0, 0, 0);
    c.c[kMwForeground] = RGB(255, 255, 255);
    c.c[kMwRiseBackground] = RGB(0, 0, 255);
    c.c[kMwFallBackground] = RGB(255, 0, 0);
    c.c[kMwRiseText] = RGB(255, 255, 255);
    c.c[kMwFallText] = RGB(255, 255, 255);
    c.c[kMwRowSelector] = RGB(100, 150, 0);
    // Taken from the desktop's settings at the moment of the call, unlike the fixed colours around
    // it.
    c.c[kMwBlockBackground] = GetSysColor(COLOR_HIGHLIGHT);
    c.c[kMwBlockText] = RGB(255, 255, 255);
    c.c[kMwIndicator] = RGB(100, 150, 0);
    c.c[kMwGridLines] = RGB(0x51, 0x51, 0x51);
    return c;
}

int CMarketWatch::RowCapacity(int rowCount) {
    if (rowCount < 100) return 100;
    // Rounds the part above 100 up to whole blocks of 25: 101 gives 100 + 25 * (25 / 25) = 125,
    // 125 stays 125, and 126 gives 100 + 25 * (50 / 25) = 150.
    return 100 + 25 * ((rowCount - 100 + 24) / 25);
}

// ---- creation ----

void CMarketWatch::Register() {
    // The maker takes no arguments, which is why the name of a new watch reaches the constructor
    // through the shared state.
    CAppFactory::RegisterViewClass("CMarketWatch", [] { return static_cast<CMDIChildView*>(new CMarketWatch()); });
    CMktWatchDBHandler::Register();
    CMktWatchThrdHndlr::InstallFactory();
}

CMarketWatch::CMarketWatch() : CMDIChildView(WT_MARKET_WATCH) {
    SharedState& shared = Shared();
    std::vector<int> open;
    const int openCount = CUtility::GetOpenMarketWatchIds(open);
    // The windows built at logon take the open watches in list order.
    if (shared.liveCount < openCount) {
        // With open watches 1, 3 and 4 and two watches alive, the third one built takes number 4.
        // This relies on the live watches having taken the entries before it.
        m_nWatchNumber = open[static_cast<size_t>(shared.liveCount)];
    } else {
        // -1: the pending name is no longer in the list.
        const int added = CUtility::AddMarketWatchEntry(shared.pendingName, kNewWatchRows);
        // The list marks a closed watch by a negative number, as SaveRows writes it, so the sign
        // is dropped. The test for -1 has to come first, since abs would turn that answer into
        // watch 1.
        m_nWatchNumber = added == -1 ? 0 : std::abs(added);
    }
    if (m_nWatchNumber == kNoFreeWatch || m_nWatchNumber <= 0) {
        // A sixth watch (or a name no longer listed) has no number to show and subscribe with:
        // its creation is refused.
        if (m_nWatchNumber == kNoFreeWatch) AfxMessageBox(kTooManyWatches, MB_OK);
        // A constructor has no result to fail with, so the object is completed and OnCreate
        // returns -1 when it finds this flag.
        m_bRefused = true;
    }
    CUtility::GetMarketWatchName(m_nWatchNumber, m_strTitle);
    // The frame's tab carries the watch number: the watch-list commands remove panes by it.
    SetPaneId(m_nWatchNumber);
    // Refused watches are counted too, because the destructor takes one off for each watch without
    // looking at the flag.
    ++shared.liveCount;
    shared.pendingName.clear();
    m_nShownWatchNumber = m_nWatchNumber;
    m_Colours = DefaultColours();
}

CMarketWatch::~CMarketWatch() {
    // A pane the frame removes is deleted with its window: WM_DESTROY must reach this class
    // (its save as closed or deleted) before the bases' destructors take the window down.
    if (GetSafeHwnd() != nullptr) DestroyWindow();
    // The grid is the drop target's registered window, so the registration is withdrawn while the
    // grid still exists.
    m_DropTarget.Revoke();
    m_pGrid.reset();
    SharedState& shared = Shared();
    // The last watch clears the shared flags as well: OnDestroy leaves them untouched for a
    // refused watch, and they would otherwise apply to a pane opened later.
    if (--shared.liveCount <= 0) {
        shared.liveCount = 0;
        shared.pendingName.clear();
        shared.deleting = 0;
        shared.closing = 0;
    }
}

// Returning -1 makes the window creation fail. The steps depend on their order: the grid must
// exist before columns, rows, drop target and colours are applied to it.
int CMarketWatch::OnCreate(CREATESTRUCT* cs) {
    if (m_bRefused) return -1;
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    RECT rect{0, 0, 0, 0};
    if (CMDIChild* frame = Frame()) {
        frame->GetClientRect(&rect);
        // The client area of the frame includes the tab bar, so a height of 600 leaves 578 for the
        // grid while tabs are visible.
        if (frame->AreTabsVisible()) rect.bottom -= kTabBarHeight;
    }
    const int capacity = RowCapacity(CUtility::GetMarketWatchEntryValue(m_nWatchNumber));
    gApp.CreateUserFont();
    if (const QFont* user = gApp.m_pFont[15]) {
        // QFont reports a pixel size of -1 when the font was sized in points; 15 stands in then.
        const int height = user->pixelSize() > 0 ? user->pixelSize() : 15;
        m_font.CreateFont(height, 0, 0, 0, user->weight(), 0, 0, 0, 0, 0, 0, 0, 0, user->family().toStdString().c_str());
    } else {
        m_font.CreateFont(15, 0, 0, 0, 500, 0, 0, 0, 0, 0, 0, 0, 0, "Verdana");
    }
    GRIDCREATE create;
    create.rect = &rect;
    create.parent = this;
    create.id = kGridId;
    create.style = kGridStyle;
    create.rows = capacity;
    create.columns = kColumnCount;
    // Passed by address: m_font is declared before m_pGrid in the class, so it is destroyed after
    // the grid that was given it.
    create.font = &m_font;
    create.bkColor = RGB(255, 255, 255);
    create.textColor = RGB(0, 0, 0);
    create.markBkColor = RGB(255, 255, 255);
    create.markTextColor = RGB(0, 0, 0);
    create.defaultText = "";
    create.options = kGridOptions;
    m_pGrid.reset(new CGridCtrl(create));
    m_RowIndex = {};  // of no grid now, also when the new one has the old one's address
    if (m_pGrid->GetSafeHwnd() == nullptr) return -1;
    m_pGrid->m_secondFontIncrement = kPriceFontIncrement;
    SetupColumns();
    m_pGrid->SetMarketWatchMode(1);
    RecordDefaultLayout();
    m_pGrid->EnableFreezeMenu(1);
    // Makes room for the numbers indexed by MarketWatchRowAttribute, ahead of PrepareRows, which
    // can fill rows straight away.
    m_pGrid->SetRowDataCount(kRowAttributes);
    // While the logon builds the user's windows the rows wait for the logon relay.
    if (LogonProgress() == nullptr) PrepareRows(1);
    // The session's name list follows the descriptor records from now on.
    if (gApp.m_pDB != nullptr) gApp.m_pDB->SetDescriptorList(&DescriptorNames());
    m_DropTarget.SetTargetWindow(m_pGrid.get());
    m_DropTarget.SetKindMask(kDropKindMask);
    m_DropTarget.Register(m_pGrid.get());
    m_Colours = DefaultColours();
    SetTabColours(m_Colours.c[kMwBackground], m_Colours.c[kMwForeground]);
    // Has to precede ApplyColours, which chooses the line colour by whether grid lines are shown.
    ReadGridLinesSetting();
    ApplyColours();
    ShowLogonProgress(kLogonCreateStep);
    // The scheme and the theme find a watch by its number in the window table, which holds this
    // pane only once its creation has returned.
    PostMessage(WM_MW_CREATED, 0, 0);
    return 0;
}

LRESULT CMarketWatch::OnCreated() {
    if (m_bRefused || m_pGrid == nullptr) return 0;
    // Thread 5 hands each watch the results of the tokens its number subscribed: it finds the
    // number in the window table (registered by now).
    WINDOW_VIEW view;
    view.nKind = static_cast<int16_t>(m_nWatchNumber);
    view.cVisible = 1;
    gApp.PublishWindowView(WT_MARKET_WATCH, GetSafeHwnd(), view);
    {
        CColorScheme scheme;
        scheme.LoadSchemeForLastMarketWatch(WT_MARKET_WATCH);
    }
    CTheme().ApplyThemeToNewMarketWatch(WT_MARKET_WATCH, m_nWatchNumber);
    // The frame where the dealer left it at the last log-off.
    RestoreLayout();
    return 1;
}

void CMarketWatch::ShowLogonProgress(int step) {
    CLoginStatus* status = LogonProgress();
    if (status == nullptr) return;
    // The step is added to the current position, so several watches created during one logon each
    // move the bar further.
    status->SetPosition(status->GetPosition() + step);
    status->SetText(kTextLogonInProgress);
    status->ShowWindow(SW_SHOW);
}

// Brings the grid to the list entry's row count and, when reload is 1, loads the stored rows; with
// another value the rows' contents are left alone.
void CMarketWatch::PrepareRows(int reload) {
    if (!m_pGrid) return;
    const int count = CUtility::GetMarketWatchEntryValue(m_nWatchNumber);
    // This only grows the grid: 100 rows with an entry of 130 become 130, while a count within the
    // present rows, or one of 500 and more, changes nothing.
    if (count > m_pGrid->GetRowCount() && count < kMaxRows && count > 0) m_pGrid->SetRowCount(count);
    ApplyColumnAlignments();
    if (reload == 1) LoadRowsFromStore();
    // Set after the load, and for all watches at once, as the flag is shared.
    Shared().rowsReady = 1;
}

// ---- messages ----

LRESULT CMarketWatch::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SAVE_USER_SETTINGS: return OnSaveUserSettings(wParam, lParam);
    case WM_COLOURS_CHANGED:
        ++m_nColourNotices;
        ApplyColours();
        return 1;
    // A double-click on a divider can change a column's width and with it how far the grid
    // scrolls.
    case WM_GRID_DIVIDER_DBLCLK: SyncFrameScrollBar(); return 1;
    case WM_LOGON_RELAY: return OnLogonRelay();
    case WM_ADD_SECURITIES_TO_MW: return OnAddFromSecurityList(false, wParam == kMwAddAfterLastRow);
    case WM_MW_ADD_PORTFOLIO: return OnAddFromSecurityList(true, wParam == kMwAddAfterLastRow);
    case WM_MW_RELOAD: return OnReload(lParam);
    case WM_MW_CREATED: return OnCreated();
    case WM_HOST_DATA: return OnDeliveries(msg, wParam, lParam);
    case WM_TRADED_QTY_UPDATE: return OnTradedQtyUpdate(wParam, lParam);
    case WM_UNDERLYING_DATA:
    case WM_MW_DELIVERIES: return OnDeliveries(msg, wParam, lParam);
    case WM_ORDER_FROM_WATCH: return OnOrderFromWatch(wParam == 1 ? 1 : 0);
    // Spread, cross-currency and asset rows.
    case WM_MW_ADD_SPREADS:
    case WM_MW_ADD_CROSS_CURRENCY:
    case WM_MW_ADD_ASSETS:
    case WM_MW_ASSET_DATA: return OnRowListMessage(msg, wParam, lParam);
    default: return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
}

void CMarketWatch::OnSize(UINT type, int cx, int cy) {
    // The pop-up keeps its place: over a moved grid it would cover the wrong rows.
    HideDescriptorPopup();
    CMDIChildView::OnSize(type, cx, cy);
    if (m_pGrid) m_pGrid->MoveWindow(0, 0, cx, cy);
}

void CMarketWatch::OnSetFocus(CWidgetWnd* oldWnd) {
    CMDIChildView::OnSetFocus(oldWnd);
    if (!m_pGrid) return;
    m_pGrid->SetFocus();
    int row = m_pGrid->GetSelectedRow();
    // With no selection, or one beyond the rows, the first row is taken, so that keyboard commands
    // have a row to work on.
    if (row < 0 || row >= m_pGrid->GetRowCount()) row = 0;
    m_pGrid->SelectRow(row, 1);
    gApp.m_bMarketWatchFlag = 1;
}

void CMarketWatch::OnHScroll(UINT code, UINT pos, CWidgetWnd* scrollBar) {
    SyncFrameScrollBar();
    if (!m_pGrid) return;
    if (scrollBar != nullptr) {
        // Sent rather than posted: the next line reads the left column that this scroll has
        // produced, and puts the bar where the grid really stopped.
        m_pGrid->SendMessage(WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(scrollBar->GetSafeHwnd()));
        if (auto* bar = dynamic_cast<CScrollBar*>(scrollBar)) bar->SetScrollPos(m_pGrid->GetLeftColumn());
    } else {
        SyncFrameScrollBar();
    }
}

void CMarketWatch::SyncFrameScrollBar() {
    CMDIChild* frame = Frame();
    CScrollBar* bar = frame != nullptr ? frame->GetScrollBar() : nullptr;
    if (bar == nullptr || bar->GetSafeHwnd() == nullptr || !m_pGrid) return;
    // Set without a redraw, so that the bar is painted once, by the position call that follows.
    bar->SetScrollRange(0, m_pGrid->GetHorzScrollMax(), FALSE);
    bar->SetScrollPos(m_pGrid->GetLeftColumn(), TRUE);
}

void CMarketWatch::OnActivatePane(int) {
    if (CMDIChild* frame = Frame()) {
        const UINT flags = RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE;
        frame->RedrawWindow(nullptr, nullptr, flags);
        // The tabs and the scroll bar are windows of their own, so each is told to repaint as well
        // as the frame.
        if (CTabCtrl* tabs = frame->GetTabControl()) tabs->RedrawWindow(nullptr, nullptr, flags);
        if (CScrollBar* bar = frame->GetScrollBar()) bar->RedrawWindow(nullptr, nullptr, flags);
    }
}

BOOL CMarketWatch::SetTitle(const std::string& text) {
    // The list is renamed first; if it refuses the name, the title stays as it was and the two
    // still agree.
    if (!CUtility::RenameMarketWatch(m_nShownWatchNumber, text)) return 0;
    m_strTitle = text;
    return 1;
}

// ---- colours ----

void CMarketWatch::ApplyColours() {
    if (!m_pGrid) return;
    const COLORREF* c = m_Colours.c;
    const bool shown = AreGridLinesShown() != 0;
    // Hidden grid lines are still drawn, in the background colour, so a change of background must
    // pass through here to keep them invisible.
    m_pGrid->SetGridLineColor(shown ? c[kMwGridLines] : c[kMwBackground], 0);
    m_pGrid->SetTextColor(c[kMwForeground]);
    m_pGrid->SetBkColor(c[kMwBackground]);
    // The last argument picks the mark entry: 0 for a rise, 1 for a fall and 3 for the indicator.
    m_pGrid->SetMarkColors(c[kMwRiseText], c[kMwRiseBackground], 0);
    m_pGrid->SetMarkColors(c[kMwFallText], c[kMwFallBackground], 1);
    m_pGrid->SetMarkColors(c[kMwForeground], c[kMwIndicator], 3);
    m_pGrid->SetSelectionBkColor(c[kMwRowSelector]);
    m_pGrid->SetBlockTextColor(c[kMwBlockText]);
    m_pGrid->SetBlockBkColor(c[kMwBlockBackground]);
    m_pGrid->Invalidate();
    m_pGrid->UpdateWindow();
    SetTabColours(c[kMwBackground], c[kMwForeground]);
    if (CMDIChild* frame = Frame()) {
        if (CTabCtrl* tabs = frame->GetTabControl()) tabs->Invalidate();
    }
}

// ---- saving ----

LRESULT CMarketWatch::SaveRows(int first, int last, int watch, int closing, int deleting, int saveFile, int discard,
                               int market) {
    // Only plain saves of this watch's own rows are gathered. Closing, deleting and discarding
    // saves, and those for another watch, go to the store at once.
    if (m_nBatchedSaves > 0 && watch == m_nWatchNumber && !closing && !deleting && !discard) {
        // An import or a reload: its saves go as one request when it ends.
        PendingSave& pending = m_PendingSaves[market == 1 ? 1 : 0];
        // The range widens to cover every gathered save: rows 3 to 3 followed by 10 to 12 become 3
        // to 12, with the rows between saved too. One save that asks for the file makes the whole
        // request write it.
        pending.first = pending.active ? std::min({pending.first, first, last}) : std::min(first, last);
        pending.last = pending.active ? std::max({pending.last, first, last}) : std::max(first, last);
        pending.saveFile = pending.active ? (pending.saveFile || saveFile) : saveFile != 0;
        pending.active = true;
        // Answers 1 although nothing has been stored yet; the result of the later request does not
        // reach this caller.
        return 1;
    }
    MW_SAVE_REQUEST request{};
    request.nFirstRow = first;
    request.nLastRow = last;
    request.nWatch = watch;
    request.bClosing = closing;
    request.bClear = deleting;
    request.bSaveFile = saveFile;
    request.bReload = discard;
    request.nMarket = static_cast<int16_t>(market);
    const HWND store = gApp.GetWindowHandle(WT_MARKET_WATCH_DB_HANDLER, 0);
    if (store == nullptr || !IsWindow(store)) return 0;
    // Another watch's rows are not in this grid, so the store gets 0 for it, and the list then
    // changes only if that watch is being deleted.
    const LPARAM grid = watch == m_nWatchNumber && m_pGrid ? reinterpret_cast<LPARAM>(m_pGrid.get()) : 0;
    // The list is this (the interface) thread's: it changes here, and the store gets the copy.
    int listValue = 0;
    int listSecond = 0;
    bool listChanges = false;
    if (!discard && deleting) {
        // The row count is read while the entry still exists; the change below removes it.
        request.nClearRows = CUtility::GetMarketWatchEntryValue(watch);
        listValue = watch;
        listSecond = -1;
        listChanges = true;
    } else if (!discard && grid != 0) {
        const int lastHeld = CMktWatchDBHandler::LastHeldPosition(*m_pGrid);
        // Closing watch 3 writes -3 with a count of 0, and abs keeps a number that is already
        // negative from turning positive. For an open watch the count is the last held position
        // plus one: position 6 gives 7, and the result is at least 1.
        listValue = closing ? -std::abs(watch) : watch;
        listSecond = closing ? 0 : std::max(lastHeld + 1, 1);
        listChanges = true;
    }
    request.list = CUtility::CopyMarketWatchList();
    // The change goes into the copy that the store saves with the rows. The session's own list
    // follows only after an answer of 1, so a failed save leaves it as it was.
    if (listChanges) CUtility::UpdateMarketWatchEntry(request.list, listValue, listSecond);
    // SendMessage returns only after the store has handled the request, which is why a request on
    // the stack can be passed by address.
    const LRESULT saved = ::SendMessage(store, WM_MW_SAVE_ROWS, reinterpret_cast<WPARAM>(&request), grid);
    if (saved == 1 && listChanges) CUtility::UpdateMarketWatchEntry(listValue, listSecond);
    return saved;
}

CMarketWatch::BatchedSaves::BatchedSaves(CMarketWatch& watch) : m_watch(watch) { ++m_watch.m_nBatchedSaves; }

void CMarketWatch::BatchedSaves::Send() {
    // Makes a second call harmless: the destructor calls Send again after an explicit one, and the
    // count must drop once per object.
    if (!m_bOpen) return;
    m_bOpen = false;
    if (--m_watch.m_nBatchedSaves > 0) return;
    for (int market : {0, 1}) {
        PendingSave& pending = m_watch.m_PendingSaves[static_cast<size_t>(market)];
        if (!pending.active) continue;
        // Copied and reset before sending, so that a batch begun while the store is working starts
        // from an empty range. The counter is back at 0 here, so SaveRows sends instead of
        // gathering again.
        const PendingSave save = pending;
        pending = PendingSave{};
        m_watch.SaveRows(save.first, save.last, m_watch.m_nWatchNumber, 0, 0, save.saveFile ? 1 : 0, 0, market);
    }
}

void CMarketWatch::StoreSettings(int market) {
    if (!m_pGrid) return;
    StoreLayout();
    CAppRegistry reg;
    std::string layout;
    m_pGrid->GetColumnLayout(layout);
    // The number is part of both value names, so each watch keeps its own settings; watch 3 writes
    // "MWColSettingsUser-MW3" and "MWGridSettings-MW3".
    const std::string number = std::to_string(m_nWatchNumber);
    reg.WriteUserValue(("MWColSettingsUser-MW" + number).c_str(), layout.c_str(), static_cast<int16_t>(market));
    reg.WriteUserValue(("MWGridSettings-MW" + number).c_str(), AreGridLinesShown() ? "1" : "0",
                       static_cast<int16_t>(market));
}

LRESULT CMarketWatch::OnSaveUserSettings(WPARAM wParam, LPARAM lParam) {
    const int market = static_cast<int>(wParam & 0xFFFF) == 1 ? 1 : 0;
    const int code = static_cast<int>(lParam & 0xFFFF);
    const int last = m_pGrid ? m_pGrid->GetRowCount() - 1 : -1;
    // Kept in a local because the code 1 branch clears the session's flag before the end of the
    // method.
    const bool settingsSaved = gApp.m_bSettingsSave.load() != 0;
    switch (code) {
    case 1: {
        const int current = CurrentMarket();
        if (settingsSaved) {
            // The copy has to be made before the stored composition is erased below.
            CopyToTempFile(current);
            // The rows now live in the temporary file: the current market's stored composition
            // goes, and the saves below write it again.
            if (gApp.m_pDB != nullptr) {
                for (int file : {5, 38, 39})
                    gApp.m_pDB->InitializeIdvFile(file, 1, static_cast<int16_t>(current), 0, ldbrec::kWatchComposition);
            }
            // Cleared before the saves, so that another watch handling the same notice finds 0 and
            // only adds its rows. With the flag still set it would erase what this watch is about
            // to store.
            gApp.m_bSettingsSave = 0;
        }
        // Puts the composition back for the current market without writing the file; the next save
        // is for the market named in the message and does write it.
        SaveRows(0, last, m_nWatchNumber, 0, 0, 0, 0, current);
        SaveRows(0, last, m_nWatchNumber, 0, 0, 1, 0, market);
        StoreSettings(market);
        break;
    }
    case 2:
        SaveRows(0, last, m_nWatchNumber, 0, 0, 1, 0, market);
        StoreSettings(market);
        break;
    case 4:
    case 6: StoreSettings(market); break;
    case 5:
        // Takes effect in OnDestroy, whose last save passes it on and then leaves the watch list
        // unchanged. It is not set while a connection loss is being handled.
        if (gApp.m_bConnectionLossRunning.load() == 0) m_bDiscard = 1;
        break;
    default: break;
    }
    // Whatever the code was, the flag is used up by this notice.
    if (settingsSaved) gApp.m_bSettingsSave = 0;
    return 1;
}

void CMarketWatch::CopyToTempFile(int market) {
    const int m = market == 1 ? 1 : 0;
    const std::string from = CMktWatchDBHandler::PortfolioFilePath(m);
    const std::string to = TempWatchFilePath(m);
    if (to.empty()) return;
    // The overloads taking an error_code do not throw; a path that cannot be examined counts as no
    // file.
    std::error_code ec;
    if (!from.empty() && std::filesystem::is_regular_file(from, ec) && CUtility::CopyFileDurably(from, to)) return;
    // No portfolio file: the temporary file exists all the same, empty.
    if (!std::filesystem::exists(to, ec)) std::ofstream(to, std::ios::binary);
}

// ---- destruction ----

void CMarketWatch::OnDestroy() {
    // Without a grid there are no rows to save, and the shared flags stay as they are.
    if (m_bRefused || !m_pGrid) {
        CMDIChildView::OnDestroy();
        return;
    }
    KillTimer(kHighlightTimer);
    KillTimer(kRefreshTimer);
    SharedState& shared = Shared();
    // Read before the saving below and reset after it, so that they decide the fate of this pane
    // alone.
    const int closing = shared.closing;
    const int deleting = shared.deleting;
    if (closing || deleting) {
        // The layout the dealer had is kept as the current theme, renamed as modified.
        CTheme theme;
        const int settings = SettingsMarket();
        // The name joins the current market's user id with the settings market, which can be
        // different markets: user 12 with settings market 1 gives "Theme_12_1.thm".
        const std::string file = theme.GetUserThemeBaseName() + "\\" + "Theme_" +
                                 std::to_string(gApp.m_MarketSession[static_cast<size_t>(CurrentMarket())].m_nUserId) +
                                 "_" + std::to_string(settings) + ".thm";
        const std::string name = ModifiedName(gApp.m_strTheme);
        int32_t checksum = 0;
        // The session takes the new name and checksum only after the file was written; on failure
        // it keeps the theme it had.
        if (theme.WriteThemeFile(name, file, 0, checksum, 1, 0) == 1) {
            gApp.m_strTheme = name;
            gApp.m_nThemeChecksum = checksum;
            CAppRegistry().WriteCurrentUserDefaultTheme(name);
        }
    }
    // This must run while the grid is alive, as the store is handed its pointer. A pane going away
    // with neither flag set asks for the file to be written, while a closed or deleted one does
    // not.
    SaveRows(0, m_pGrid->GetRowCount() - 1, m_nWatchNumber, closing, deleting, closing || deleting ? 0 : 1, m_bDiscard,
             SettingsMarket());
    shared.closing = 0;
    shared.deleting = 0;
    // Posted, so destruction does not wait for the thread handler; the message carries the number,
    // which stays meaningful after this window is gone.
    gApp.PostToWindow(WT_MARKET_WATCH_THREAD_HANDLER, 0, WM_MW_DROP_WATCH_ASSETS, static_cast<WPARAM>(m_nWatchNumber), 0);
    CMDIChildView::OnDestroy();
}
