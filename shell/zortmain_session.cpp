// The main frame's part in the session's life: the worker threads, the logon window when a channel
// is ready, the user's windows at logon, sign-off, close and the automatic lock.
#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <memory>
#include <mutex>

#include "config/colorscheme.h"
#include "config/theme.h"
#include "core/registry.h"
#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "logon/loginstatus.h"
#include "logon/logonwnd.h"
#include "net/netmessages.h"
#include "net/zplusthread.h"
#include "offline/buyback.h"
#include "orders/othosthelperfo.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/sysmetrics.h"
#include "printing/printview.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/usersettings.h"
#include "winbase/app.h"
#include "shell/appcommands.h"
#include "winbase/appfactory.h"
#include "shell/maintoolbar.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"
#include "shell/zortmain.h"

namespace {

// Threads are made and started in this order.
constexpr int kStartOrder[] = {1, 2, 3, 6, 4, 5};

CMDIChildView* ViewOf(int type, int slot) { return dynamic_cast<CMDIChildView*>(gApp.GetWindow(type, slot)); }

CMDIChild* FrameOf(int type, int slot) {
    CMDIChildView* view = ViewOf(type, slot);
    return view ? view->GetFrame() : nullptr;
}

bool IsLive(CWidgetWnd* wnd) { return wnd != nullptr && IsWindow(wnd->GetSafeHwnd()); }

// The logon window (entry 0 of type 1): whether it exists, and whether its frame shows.
bool LogonExists() { return IsLive(FrameOf(WT_LOGON, 0)); }
bool LogonVisible() {
    CMDIChild* frame = FrameOf(WT_LOGON, 0);
    return IsLive(frame) && frame->IsWindowVisible();
}

void HideFrame(CMDIChild* frame) {
    if (IsLive(frame)) frame->ShowWindow(SW_HIDE);
}

bool AnyMarketActive() { return gApp.CountActiveMarkets() > 0; }

// After the sign-off strip: a sign-off left the logon window, whose first field takes the keys.
// The strip is a window of its own: when it goes, no window of the terminal is active.
void FocusLogonIfSignedOff(const CZORTMain& frame) {
    if (!LogonExists() || !LogonVisible() || AnyMarketActive()) return;
    if (QMainWindow* window = frame.MainWindow()) window->activateWindow();
    if (auto* form = dynamic_cast<CLogon*>(gApp.GetWindow(WT_LOGON, 0))) form->SetFocus();
}

// The logon progress box (kept-window entry 24) and its next step.
CLoginStatus* LogonProgress() { return dynamic_cast<CLoginStatus*>(gApp.GetDialog(kKeptLogonProgress)); }

void StepLogonProgress(int position) {
    if (CLoginStatus* status = LogonProgress()) {
        status->SetText(kTextLogonInProgress);
        status->SetPosition(position);
    }
}

// The buy-back window, made once and hidden: it keeps the CM market's buy-back records.
void OpenBuyBack(CWidgetWnd* frame) {
    if (gApp.GetDialog(kKeptBuyBack) != nullptr) return;
    auto made = std::make_unique<CBuyBack>(frame);
    if (made->Create()) made.release();
}

void OpenLogonProgress() {
    CLoginStatus* status = LogonProgress();
    if (status == nullptr) {
        auto made = std::make_unique<CLoginStatus>();
        if (!made->Create()) return;  // the logon goes on without its progress box
        status = made.release();
        gApp.SetDialog(kKeptLogonProgress, status, status);
    }
    status->ShowWindow(SW_SHOW);
    status->SetText(kTextLogonInProgress);
    status->SetRange(1000);
    status->SetPosition(0);
}

}  // namespace

void CZORTMain::SetSignOffDialog(SignOffDialog dialog) {
    // The hook below the windows knows the frame only as a window.
    mainframe::SignOffDialog hook;
    if (dialog)
        hook = [dialog = std::move(dialog)](CWidgetWnd* frame, bool lock) { dialog(dynamic_cast<CZORTMain*>(frame), lock); };
    mainframe::SetSignOffDialog(std::move(hook));
}

void CZORTMain::SetSignOffDialogEnd(SignOffDialogEnd end) { mainframe::SetSignOffDialogEnd(std::move(end)); }

// ---- worker threads ----

BOOL CZORTMain::StartWorkerThreads() {
    gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), GetSafeHwnd());
    for (int slot : kStartOrder) m_Threads[static_cast<size_t>(slot)] = std::make_unique<CZPlusThread>(slot);
    for (int slot : kStartOrder) {
        if (!m_Threads[static_cast<size_t>(slot)]->Start()) return FALSE;
    }
    return TRUE;
}

CZPlusThread* CZORTMain::GetWorker(int slot) const {
    if (slot < 1 || slot > kWorkerThreadCount) return nullptr;
    return m_Threads[static_cast<size_t>(slot)].get();
}

void CZORTMain::QuitWorkerThreads() {
    for (int slot = 1; slot <= kWorkerThreadCount; ++slot) {
        std::unique_ptr<CZPlusThread>& t = m_Threads[static_cast<size_t>(slot)];
        if (!t) continue;
        if (HWND wnd = t->GetThreadWindowHandle(); IsWindow(wnd)) ::SendMessage(wnd, WM_THREAD_QUIT, 0, 0);
        t->Stop();
        t.reset();
    }
}

void CZORTMain::RestartWorker(int slot) {
    std::unique_ptr<CZPlusThread>& t = m_Threads[static_cast<size_t>(slot)];
    if (!t) return;  // a frame that started no threads replaces none
    if (HWND wnd = t->GetThreadWindowHandle(); IsWindow(wnd)) ::SendMessage(wnd, WM_THREAD_QUIT, 0, 0);
    t->Stop();
    t = std::make_unique<CZPlusThread>(slot);
    if (!t->Start()) AfxMessageBox(kThreadInitFailedText);
}

// ---- channel ready: the logon window ----

LRESULT CZORTMain::OnChannelReady(WPARAM) {
    if (gApp.m_bLogonWindowBuilt) return 0;
    gApp.m_bLogonWindowBuilt = 1;
    CAppFactory factory;
    CMDIChild* logon = factory.CreateLogon(1);
    if (logon == nullptr) {
        // The factory has told the user why; the next channel report tries again.
        gApp.m_bLogonWindowBuilt = 0;
        return -1;
    }
    factory.CreatePrintThreadHandler();
    factory.CreateReportWnd(1);
    if (CMDIChild* frame = FrameOf(WT_LOGON, gApp.GetSlotCount(WT_LOGON) - 1); IsLive(frame)) {
        gApp.UpdateNotifyList(frame, 1, 0);
        frame->SetFocus();
        if (CMDIChildView* view = frame->GetView()) view->SetFocus();
    }
    CAppRegistry settings;
    if (!settings.LoadUserSettings()) AfxMessageBox("Setting Default Registry Values unsuccessful", MB_OK);
    // The logon window's colours from the scheme in force.
    auto scheme = std::make_unique<CColorScheme>();
    scheme->m_strScheme = gApp.m_strColorScheme;
    scheme->LoadSchemeFile(WT_LOGON, 0);
    return 0;
}

// ---- logon complete: the user's windows ----

void CZORTMain::ShowToolbarCommand(bool post) {
    if (post) PostMessage(WM_COMMAND, ID_VIEW_TOOLBAR, 0);
    else SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR, 0);
}

int CZORTMain::PreCreateHiddenWindows() {
    CAppFactory factory;
    // A window this version does not have is passed over (the factory logs it); one that cannot
    // be made stops the step.
    auto hidden = [](CMDIChild* frame, const char* method) {
        if (frame == nullptr) return !CAppFactory::IsMethodAvailable(method);
        frame->ShowWindow(SW_HIDE);
        return true;
    };
    if (!hidden(factory.CreateInqDBHandler(1), "CreateInqDBHandler")) return -1;
    if (!hidden(factory.CreateIndexDBHandler(1), "CreateIndexDBHandler")) return -1;
    if (!hidden(factory.CreateComInquiryWnd(1), "CreateComInquiryWnd")) return -1;
    if (!hidden(factory.CreateOrderWindow(1), "CreateOrderWindow")) return -1;
    if (!hidden(factory.CreateMultiLegOrderWindow(1), "CreateMultiLegOrderWindow")) return -1;
    if (!hidden(factory.CreateTradeWindow(1), "CreateTradeWindow")) return -1;
    if (!hidden(factory.CreateOutstandingOrdersInq(1), "CreateOutstandingOrdersInq")) return -1;
    if (!hidden(factory.CreatePreviousTradesInq(1), "CreatePreviousTradesInq")) return -1;
    if (gApp.m_nStandardView == 1) {
        CMDIChild* trades = factory.CreatePrevTradesVListWnd(1);
        if (trades == nullptr && CAppFactory::IsMethodAvailable("CreatePrevTradesVListWnd")) return -1;
        if (trades != nullptr) trades->ShowWindow(SW_SHOW);
        if (CMDIChild* outstanding = factory.CreateOutstandingVListWnd(1)) outstanding->ShowWindow(SW_SHOW);
    }
    if (!hidden(factory.CreateMBP(1), "CreateMBP")) return -1;
    if (!hidden(factory.CreateMBP(1), "CreateMBP")) return -1;
    if (!hidden(factory.CreateCCILMBP(1), "CreateCCILMBP")) return -1;
    if (!hidden(factory.CreateMBAWnd(1), "CreateMBAWnd")) return -1;
    if (!hidden(factory.Create91TBillMBP(1), "Create91TBillMBP")) return -1;
    return 0;
}

LRESULT CZORTMain::OnLogonComplete(WPARAM wParam) {
    if (m_bBuildingLogon) return -1;
    m_bBuildingLogon = true;
    const LRESULT result = BuildLogon(wParam);
    m_bBuildingLogon = false;
    if (!m_bSignOffWaits) return result;
    // The link went (or the session was signed off) while the build ran: what it built goes now,
    // and the logon window is in front again.
    m_bSignOffWaits = false;
    SignOffWindows();
    return -1;
}

LRESULT CZORTMain::BuildLogon(WPARAM wParam) {
    // The working set is built with whatever windows this version has; the others go to the log.
    CAppFactory::QuietScope quiet;
    // A sign-off run while a question of the build is up ends the build (below).
    const unsigned signOffs = m_nSignOffs;
    // From now on the frames the user works in are remembered in the order they are activated.
    gApp.m_bFocusTracking = 1;
    const int market = static_cast<int>(wParam) == 1 ? 1 : 0;
    const int current = gApp.m_nMarket.load() == 1 ? 1 : 0;
    CAppRegistry settings;
    settings.WriteUserValue("Online Print", "1|1", static_cast<int16_t>(current));
    const bool firstLogon = !AnyMarketActive();
    if (firstLogon) {
        if (gApp.m_pDB) gApp.m_pDB->FillAllInstrumentMap();
        gApp.m_bBroadcastHold = 1;
        settings.CheckThemeResolution(current);
        gApp.m_bDebarredClients = gApp.m_pDB && gApp.m_pDB->IsDebarredCliDBEmpty() == 1 ? 0 : 1;
    }
    CConfig& config = gApp.m_Config[static_cast<size_t>(current)];
    const std::string userId = std::to_string(gApp.m_MarketSession[static_cast<size_t>(current)].m_nUserId);
    if (!config.ReadUserSettings(userId, current)) config.WriteUserSettings(userId, current);
    usersettings::LoadBackupSettings(current);
    // Each logon of the derivatives market, first or second: never below a number of the last
    // session, whoever's database was open then.
    if (market == 1)
        if (COTHostHelperFO* helper = COTHostHelperFO::Get()) helper->TakeStoredRequestNumber();
    const bool menuFlag = config.m_nUserFlags[0] != 0;
    const bool toolbarFlag = config.m_nUserFlags[1] != 0;

    if (!firstLogon) {
        // The second market: the windows exist; the menu and toolbar come back as they were.
        if (gApp.m_bMenuShown) SetMenuShown(true);
        if (gApp.m_bToolbarShown && m_pToolbar && m_pToolbar->Exists() && !m_pToolbar->IsVisible())
            ShowToolbarCommand(true);
    } else {
        CAppFactory factory;
        gApp.m_Utility.CheckOsVersionChange();
        gApp.m_Utility.LoadSecurityMaps();
        gApp.m_Utility.LoadMultPrecMaps();
        gApp.m_Utility.LoadContractTokenMap();
        gApp.m_nLogonMarket = market;
        // The user whose settings the windows read and write, and that user's market.
        gApp.m_nSettingsMarket = current;
        gApp.m_nSettingsUserId = gApp.m_MarketSession[static_cast<size_t>(current)].m_nUserId;
        if (m_pToolbar && !m_pToolbar->Exists()) {
            if (CreateMainToolbar() == -1) return -1;
            if (toolbarFlag) ShowToolbarCommand(false);
        }
        gApp.m_Utility.LoadIrfData();
        char text[16];
        std::snprintf(text, sizeof text, "%d", gApp.m_MarketSession[1].m_nBatch1EndTime);
        settings.WriteUserValue("Batch1EndTime", text, 1);
        if (m_pToolbar && m_pToolbar->Exists()) settings.ReadToolbarSettings(current);
        settings.ReadColorScheme(current);
        // Twice: the toolbar lays itself out again with the settings just read and keeps its state.
        ShowToolbarCommand(false);
        ShowToolbarCommand(false);
        if (m_pToolbar) m_pToolbar->HideUnavailableButtons();
        if (gApp.GetWindow(WT_MESSAGE_WINDOW, 0) == nullptr) factory.CreateMessageWindow(1);
        if (CMDIChild* messages = FrameOf(WT_MESSAGE_WINDOW, 0)) gApp.UpdateNotifyList(messages, 1, 0);
        if (gApp.GetWindow(WT_MESSAGE_SERVER, 0) == nullptr) factory.CreateMessageServer(1);
        if (gApp.GetWindowCount(WT_UI_HELPER_THREAD_HANDLER) == 0) {
            if (HWND thread = gApp.GetThreadWindow(5); IsWindow(thread))
                ::SendMessage(thread, WM_THREAD_CREATE_HANDLER, WT_UI_HELPER_THREAD_HANDLER, 0);
        }
        OpenLogonProgress();
        PreCreateHiddenWindows();
        StepLogonProgress(100);
        std::string priceFont;
        settings.ReadUserValue("MarketWatchPriceFont", priceFont, static_cast<int16_t>(market));
        gApp.m_bMarketWatchPriceFont = usersettings::ParsePriceFontFlag(priceFont);
        if (CMDIChild* watch = factory.CreateMarketWatch(1)) watch->ShowWindow(SW_SHOW);
        StepLogonProgress(200);
        OpenBuyBack(this);
        factory.CreateTickerThreadHandler();
        factory.CreateFOTicker(1);
        CMDIChild* asset = factory.CreateAssetWindow(1);
        // A window class this version does not have yet was refused with its message already;
        // the logon still completes.
        if (asset == nullptr && CAppFactory::FindViewClass("CAssetWindow")) return -1;
        if (asset != nullptr) {
            asset->ShowWindow(SW_HIDE);
            gApp.UpdateNotifyList(asset, 1, 0);
        }
        if (gApp.GetWindow(WT_FULL_MESSAGE, 0) == nullptr) {
            if (CMDIChild* full = factory.CreateFullMessageWindow(1)) gApp.UpdateNotifyList(full, 1, 0);
        }
        // Everything built so far may be handed out again.
        for (int type = 0; type < kWindowTypeCount; ++type) {
            if (type == WT_SECURITY_GRAPH) continue;
            for (int slot = 0; slot < gApp.GetSlotCount(type); ++slot) {
                if (gApp.GetWindowHandle(type, slot)) gApp.SetWindowFree(type, slot, TRUE);
            }
        }
        SetMenuShown(menuFlag);
        gApp.m_bMenuLoaded = 1;
        if (m_pToolbar && toolbarFlag != m_pToolbar->IsVisible()) ShowToolbarCommand(false);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        if (CMDIChild* messages = FrameOf(WT_MESSAGE_WINDOW, 0); IsLive(messages))
            messages->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        CTheme theme;
        theme.DeleteTemporaryThemes();
        theme.ApplyStartupTheme();
        ModifyStyle(0, WS_MINIMIZEBOX);
        usersettings::LoadOrderOptionSettings(gApp.m_nLogonMarket);
        // A box of the build (a damaged theme, a colour scheme) runs the event loop: a link lost
        // meanwhile has signed the session off, and nothing more is asked or shown for it.
        if (m_nSignOffs != signOffs) return -1;
    }
    if (CMDIChild* asset = FrameOf(WT_INDEX_WINDOW, 0); IsLive(asset)) {
        asset->ShowWindow(SW_SHOW);
        asset->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    for (int slot = 0; slot < gApp.GetSlotCount(WT_LOGON); ++slot) {
        CMDIChild* frame = FrameOf(WT_LOGON, slot);
        if (!IsLive(frame)) continue;
        frame->EnableWindow(TRUE);
        frame->ShowWindow(SW_HIDE);
        SetAcceleratorTable(resources::IDR_LOGGEDON_KEYS);
    }
    // The folders first: the self-trade-prevention question logs into them.
    gApp.m_Utility.CreateUserDataFolders();
    // The question offers a change only when the dialog that makes it exists; its Yes runs the
    // command whatever the rules say while the market is not yet marked logged on.
    std::function<void()> openDefaults;
    if (IsWaitingCommandReady(ID_ORDER_ENTRY_DEFAULT)) {
        openDefaults = [] {
            if (VEVARORADEre* app = AfxGetApp()) app->OnCommand(ID_ORDER_ENTRY_DEFAULT);
        };
    }
    usersettings::LoadOrderEntrySettings(current, openDefaults);
    // The question's box runs the event loop: a link lost meanwhile has signed the session off,
    // and the logon window has nothing left to go on with.
    if (m_nSignOffs != signOffs) return -1;
    for (int slot = 0; slot < gApp.GetSlotCount(WT_LOGON); ++slot) {
        if (!IsLive(FrameOf(WT_LOGON, slot))) continue;
        if (HWND logon = gApp.GetWindowHandle(WT_LOGON, slot)) ::PostMessage(logon, WM_LOGON_COMPLETE, 0, 0);
    }
    if (current == 1) usersettings::LoadMppValue();
    usersettings::CopyPriceDiffFile();
    gApp.m_bLoggedOn = 1;
    if (CMDIChild* watch = FrameOf(WT_MARKET_WATCH, 0); IsLive(watch)) watch->SetFocus();
    StepLogonProgress(650);
    CUtility::EnsureOptionChainWindow();
    gApp.m_bSwitchOver = settings.ReadSwitchOverFlag(current) ? 1 : 0;
    return 0;
}

LRESULT CZORTMain::OnLogonRelay(WPARAM what) {
    if (what != kLogonRelayComplete) return 0;
    if (HWND handler = gApp.GetWindowHandle(WT_MESSAGE_SERVER_THREAD_HANDLER, 0); IsWindow(handler))
        ::SendMessage(handler, WM_USER + 293, 0, 0);
    for (int slot = 0; slot < gApp.GetSlotCount(WT_MARKET_WATCH) && slot < 5; ++slot) {
        if (HWND watch = gApp.GetWindowHandle(WT_MARKET_WATCH, slot)) ::PostMessage(watch, WM_LOGON_RELAY, 0, 0);
    }
    PostMessage(WM_LOGON_FINISHED, 0, 0);
    return 0;
}

LRESULT CZORTMain::OnLogonFinished() {
    StepLogonProgress(1000);
    if (CLoginStatus* status = LogonProgress()) status->ShowWindow(SW_HIDE);
    if (CWnd* watch = CUtility::GetVisibleMarketWatch()) {
        if (auto* view = dynamic_cast<CWidgetWnd*>(watch)) view->SetFocus();
    }
    gApp.m_bBroadcastHold = 0;
    if (HWND server = gApp.GetWindowHandle(WT_MESSAGE_SERVER, 0)) ::PostMessage(server, WM_USER + 226, 0, 0);
    // The market is logged on by now: its commands' buttons follow at once.
    RefreshCommandStates();
    return 0;
}

// ---- sign-off ----

void CZORTMain::DestroyKeptWindows() {
    const DWORD self = GetCurrentThreadId();
    for (int index = 1; index < kDialogCount; ++index) {
        if (index == 25 || index == 26 || index == kKeptSecurityGraph || index == kKeptOptionCalculator) continue;
        const DIALOG_SNAPSHOT kept = gApp.SnapshotDialog(index);
        if (!kept.bKept) continue;
        if (kept.nThreadId != 0 && kept.nThreadId != self) {
            const int owner = gApp.GetThreadIndex(kept.nThreadId);
            if (HWND thread = owner > 0 ? gApp.GetThreadWindow(owner) : nullptr; IsWindow(thread))
                ::SendMessage(thread, WM_THREAD_DESTROY_KEPT_WINDOW, static_cast<WPARAM>(index), 0);
        } else {
            gApp.DestroyDialog(index);
        }
    }
}

void CZORTMain::CloseAllWindows() {
    gApp.m_ZOrderList.clear();
    const DWORD self = GetCurrentThreadId();
    for (int type = 1; type < kWindowTypeCount; ++type) {
        if (type == WT_LOGON || type == WT_REPORT || type == WT_SECURITY_GRAPH) continue;
        const int n = gApp.GetSlotCount(type);
        for (int j = 0; j < n; ++j) {
            WINDOW_SNAPSHOT entry;
            if (!gApp.SnapshotWindow(type, j, &entry)) continue;
            if (entry.nThreadId != 0 && entry.nThreadId != self) {
                // A worker's view goes on its own thread; its frame here goes with it.
                const int owner = gApp.GetThreadIndex(entry.nThreadId);
                if (HWND thread = owner > 0 ? gApp.GetThreadWindow(owner) : nullptr; IsWindow(thread))
                    ::SendMessage(thread, WM_THREAD_DESTROY_WINDOW, static_cast<WPARAM>(type), static_cast<LPARAM>(j));
                if (m_pMdiArea) {
                    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList()) {
                        auto* frame = dynamic_cast<CMDIChild*>(CWidgetWnd::FromWidget(sub));
                        if (frame && frame->GetWorkerView() == entry.hWnd) frame->DestroyWindow();
                    }
                }
                continue;
            }
            CWnd* wnd = gApp.GetWindow(type, j);
            if (wnd == nullptr || dynamic_cast<CDialog*>(wnd) != nullptr) continue;
            auto* view = dynamic_cast<CMDIChildView*>(wnd);
            CMDIChild* frame = view ? view->GetFrame() : nullptr;
            // Panes of one frame go with it.
            if (IsLive(frame) && static_cast<CWidgetWnd*>(frame) != this) frame->DestroyWindow();
            else if (view == nullptr) wnd->DestroyWindow();
            gApp.UnregisterWindow(type, wnd);
        }
    }
}

LRESULT CZORTMain::OnSignOffReset(WPARAM wParam) {
    const int market = static_cast<int>(wParam) == 1 ? 1 : 0;
    if (gApp.m_bSingleMarketLogoff) {
        gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Store(0);
        if (HWND channel = gApp.GetChannelWindowHandle(market); IsWindow(channel))
            ::SendMessage(channel, WM_SIGN_OFF_RESET, 0, 0);
        RefreshCommandStates();
        return 0;
    }
    ++m_nSignOffs;
    gApp.m_MarketSession[0].m_bActive.Store(0);
    gApp.m_MarketSession[1].m_bActive.Store(0);
    for (int slot = 0; slot < 2; ++slot) {
        if (HWND channel = gApp.GetChannelWindowHandle(slot); IsWindow(channel))
            ::SendMessage(channel, WM_SIGN_OFF_RESET, wParam, 0);
    }
    if (m_bBuildingLogon) {
        // Inside a logon build (a box of it, or a wait for a worker): the build stops at its next
        // check and the rest follows then, so that no window goes from under it.
        m_bSignOffWaits = true;
        return 0;
    }
    SignOffWindows();
    return 0;
}

void CZORTMain::SignOffWindows() {
    DestroyKeptWindows();
    CloseAllWindows();
    const int current = gApp.m_nMarket.load() == 1 ? 1 : 0;
    gApp.m_MarketSession[static_cast<size_t>(current)].Reset();
    gApp.CloseCommonDatabaseAllThreads();
    gApp.CloseIndividualDatabaseAllThreads(current);
    gApp.m_FocusList.clear();
    gApp.m_bFocusTracking = 0;
    gApp.m_NotifyList.clear();
    gApp.m_bLoggedOn = 0;
    gApp.m_bMenuLoaded = 0;
    if (CMDIChild* logon = FrameOf(WT_LOGON, 0); IsLive(logon)) {
        if (auto* form = dynamic_cast<CLogon*>(gApp.GetWindow(WT_LOGON, 0))) form->FocusFirstField();
        gApp.UpdateNotifyList(logon, 1, 0);
        gApp.m_bLogonWindowBuilt = 1;
        SetMenuShown(false);
        if (m_pToolbar && m_pToolbar->IsVisible()) ShowToolbarCommand(false);
        // The window area moves up when the bars go: place the logon window over it only then.
        if (QMainWindow* window = MainWindow(); window != nullptr && window->layout() != nullptr)
            window->layout()->activate();
        CUtility::ShowLogonWindow();
        logon->EnableWindow(TRUE);
        if (SignOffDialogEnd endSignOff = mainframe::InstalledSignOffDialogEnd()) endSignOff();
        SetAcceleratorTable(resources::IDR_PRELOGON_KEYS);
    }
    RestartWorker(4);
    RefreshCommandStates();
}

LRESULT CZORTMain::OnInteractiveLost(WPARAM lostMarket) {
    gApp.m_Utility.EndOrderEntryWait(static_cast<int>(lostMarket));
    for (int market = 0; market < 2; ++market) {
        if (!gApp.m_MarketSession[static_cast<size_t>(market)].m_bSignOnPending) continue;
        SendMessage(WM_SIGN_OFF_RESET, static_cast<WPARAM>(market), 0);
        if (HWND logon = gApp.GetWindowHandle(WT_LOGON, 0)) ::SendMessage(logon, WM_INTERACTIVE_LOST, 0, 0);
        break;
    }
    return 1;
}

LRESULT CZORTMain::OnCloseIndividualDatabase(WPARAM database) {
    if (gApp.CloseThreadDatabase(static_cast<int>(database))) return 1;
    char text[250];
    std::snprintf(text, sizeof text, "Error while closing individual database for thread %d", 0);
    AfxMessageBox(text, MB_OK);
    return 0;
}

LRESULT CZORTMain::OnDisplayChange() {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    if (width != gApp.m_nScreenWidth) {
        AfxMessageBox("ZORT-CO has detected a resolution change! Settings will take effect on reinvoking the application.",
                      MB_OK);
        gApp.m_nScreenWidth = width;
    }
    return 1;
}

// ---- close ----

void CZORTMain::OnClose() {
    if (!SessionExists()) {
        DestroyWindow();
        QCoreApplication::quit();
        return;
    }
    if (!AnyMarketActive()) {
        // Thread 6 may hold its common database open without a graph showing.
        if (HWND thread = gApp.GetThreadWindow(6); IsWindow(thread)) {
            if (IsWindow(gApp.GetDialogHandle(kKeptSecurityGraph)))
                ::SendMessage(thread, WM_THREAD_DESTROY_KEPT_WINDOW, kKeptSecurityGraph, 0);
            if (gApp.m_bCommonDbOpen[6]) ::SendMessage(thread, WM_THREAD_CLOSE_COMMON_DB, kKeptSecurityGraph, 0);
        }
        if (gApp.GetDialogHandle(kKeptOptionCalculator)) gApp.DestroyDialog(kKeptOptionCalculator);
    }
    if (IsIconic()) ShowWindow(SW_SHOWMAXIMIZED);
    if (gApp.m_nMessageDownload) return;
    if (LogonExists() && LogonVisible() && !AnyMarketActive())
        gApp.m_Utility.CloseAndBackUpCommonDatabase(gApp.m_nDefaultMarket);
    // A print job runs in the preview: the close ends the preview, not the session.
    if (CPrintView::Get().IsPrinting() && AnyMarketActive()) {
        SendMessage(WM_COMMAND, ID_PREVIEW_CLOSE, 0);
        return;
    }
    if (LogonExists() && !LogonVisible()) {
        if (mainframe::SignOffDialog dialog = mainframe::InstalledSignOffDialog()) dialog(this, false);
        FocusLogonIfSignedOff(*this);
        return;
    }
    if (LogonExists() && LogonVisible()) {
        for (int market = 0; market < 2; ++market) {
            if (!gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load()) continue;
            // Back to the running session.
            gApp.m_bLogonWindowBuilt = 0;
            HideFrame(FrameOf(WT_LOGON, 0));
            SetAcceleratorTable(resources::IDR_LOGGEDON_KEYS);
            if (gApp.m_bMenuShown) SetMenuShown(true);
            if (gApp.m_bToolbarShown && m_pToolbar && m_pToolbar->Exists() && !m_pToolbar->IsVisible())
                ShowToolbarCommand(true);
            return;
        }
        for (int slot = 0; slot < 4; ++slot) {
            if (HWND channel = gApp.GetChannelWindowHandle(slot); IsWindow(channel)) {
                ::SendMessage(channel, WM_SIGN_OFF_RESET, 0, 0);
                ::SendMessage(channel, WM_CLOSE, 0, 0);
            }
        }
        for (int market = 0; market < 2; ++market) {
            if (HWND report = gApp.GetReportWindowHandle(market); IsWindow(report)) {
                ::SendMessage(report, WM_SIGN_OFF_RESET, 0, 0);
                ::SendMessage(report, WM_CLOSE, 0, 0);
            }
        }
    }
    // Shutdown: every CO user's slips print online again at the next start.
    {
        CRegistry users(HKEY_CURRENT_USER, CAppRegistry::MarketUserPath(1).c_str(), "", TRUE);
        std::vector<std::string> ids;
        for (std::string name; users.EnumSubKey(name);) ids.push_back(name);
        CAppRegistry settings;
        const int32_t kept = gApp.m_MarketSession[1].m_nUserId;
        for (const std::string& id : ids) {
            gApp.m_MarketSession[1].m_nUserId = std::atoi(id.c_str());
            settings.WriteUserValue("Online Print", "1|1", 1);
        }
        gApp.m_MarketSession[1].m_nUserId = kept;
    }
    QuitWorkerThreads();
    if (VEVARORADEre* app = AfxGetApp()) app->TermTFS();
    DestroyWindow();
    QCoreApplication::quit();
}

// ---- the automatic lock ----

int CZORTMain::LockInterval() {
    // The logon market's interval, wherever it is read.
    return gApp.m_MarketSession[static_cast<size_t>(gApp.m_nLogonMarket == 1 ? 1 : 0)].m_nLockInterval;
}

void CZORTMain::StartLockTimer() {
    QMainWindow* main = MainWindow();
    if (main == nullptr || m_pLockTimer != nullptr) return;
    // An idle terminal sends no input at all: the deadline is looked at on a clock of its own.
    m_pLockTimer = new QTimer(main);
    m_pLockTimer->setInterval(kLockCheckMs);
    QObject::connect(m_pLockTimer, &QTimer::timeout, [this] {
        if (SessionExists()) CheckInactivityLock(nullptr);
    });
    m_pLockTimer->start();
}

bool CZORTMain::CheckInactivityLock(const MSG* msg) {
    const int interval = LockInterval();
    const DWORD now = GetTickCount();
    const DWORD next = now + static_cast<DWORD>(interval) * 1000u;
    if (!LogonExists() || LogonVisible() || !AnyMarketActive() || gApp.m_bSignOffActive || gApp.m_bTerminalLocked ||
        interval <= 0) {
        // Not watching: the idle time starts again when the watch does (with the interval then).
        m_bLockDeadlineSet = false;
        return false;
    }
    if (!m_bLockDeadlineSet) {
        m_bLockDeadlineSet = true;
        m_nLockDeadline = next;
        return false;
    }
    const UINT m = msg != nullptr ? msg->message : 0;
    const bool input = (m >= 256 && m <= 258) || m == 260 || m == 261 || (m >= 513 && m <= 522);
    const bool passed = static_cast<int32_t>(now - m_nLockDeadline) > 0;
    if (!passed) {
        // Input before the deadline moves it on; input after it finds the terminal due to lock.
        if (input) m_nLockDeadline = next;
        return false;
    }
    const mainframe::SignOffDialog dialog = mainframe::InstalledSignOffDialog();
    m_nLockDeadline = next;
    if (dialog) dialog(this, true);
    FocusLogonIfSignedOff(*this);
    m_nLockDeadline = GetTickCount() + static_cast<DWORD>(LockInterval()) * 1000u;
    return input;
}

// ---- the caption ----

std::string CZORTMain::BuildSessionText(const char* start) {
    static const char* const kTypeNames[] = {"DEALER", "CONTROL0", "CONTROL1", "INQUIRY", "CORP MGR", "BR MGR", "ADMIN"};
    auto typeName = [](int type) { return type >= 0 && type < 7 ? std::string(kTypeNames[type]) : std::string(); };
    auto trimRight = [](std::string& s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
    };
    if (!SessionExists() || !AnyMarketActive()) return "- Version " + (SessionExists() ? gApp.GetVersionText() : std::string());
    std::string text = start;
    const int logon = gApp.m_nLogonMarket == 1 ? 1 : 0;
    const CMarketSession& l = gApp.m_MarketSession[static_cast<size_t>(logon)];
    if (l.m_bActive.Load()) {
        text += l.m_strMemberName.substr(0, 25) + " ";
        trimRight(text);
        text += " [" + l.GetShared().strBrokerId.substr(0, 5) + "] ";
        trimRight(text);
        text += logon == 0 ? " CM-" : " CO-";
        text += std::to_string(l.m_nUserId);
        if (!typeName(l.m_nUserType).empty()) text += " [" + typeName(l.m_nUserType) + "] ";
    }
    if (gApp.CountActiveMarkets() == 2) {
        const int current = gApp.m_nMarket.load() == 1 ? 1 : 0;
        const CMarketSession& c = gApp.m_MarketSession[static_cast<size_t>(current)];
        text += "/";
        if (c.GetShared().strBrokerId != l.GetShared().strBrokerId) {
            text += c.m_strMemberName.substr(0, 25);
            trimRight(text);
        }
        text += current == 1 ? " CO-" : " CM-";
        text += std::to_string(c.m_nUserId);
        if (!typeName(c.m_nUserType).empty()) text += " [" + typeName(c.m_nUserType) + "] ";
    }
    return text;
}
