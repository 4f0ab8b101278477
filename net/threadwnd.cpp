/*
 * Carries out, on a worker thread, the commands other threads send to its hidden window. Factories
 * and hooks are registered beforehand in the statics below; a create command that finds no factory
 * makes nothing. WindowProc dispatches a command, the handler copies what it needs from under the
 * registry lock, and the window is made here or, for dialogs, on the GUI thread. Windows made here
 * are kept in m_owned and recorded in gApp, where other threads find them, so both entries have to
 * go together. Quitting closes the databases, then drops the owned windows, then ends the thread's
 * event loop.
 */
#include "net/threadwnd.h"

#include <QThread>

#include <algorithm>
#include <map>
#include <mutex>

#include "net/broadcast.h"
#include "net/interactive.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/tickerthrdhndlr.h"
#include "net/uihelperthdhdlr.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

namespace {

constexpr int kKindOfflineOrder = 8;
constexpr int kKindCloseoutOffline = 35;
constexpr int kKindAlertDialog = 21;
constexpr int kKindSecurityGraph = 67;
constexpr int kKindMarketWatchHandler = 24;
constexpr int kKindMessageServerHandler = 27;
constexpr int kKindMboHandler = 43;
constexpr int kKindTickerHandler = 58;
constexpr int kKindUiHelper = 61;
constexpr int kKindPrintHandler = 1001;
// Channel window slots of the session: interactive windows at 0 and 1, broadcast at 2 and 3.
constexpr int kBroadcastSlotBase = 2;
constexpr int kBroadcastPosition = 1;

// Guards the four registrations below. Factories and hooks run from copies after the lock is
// released: std::mutex is not recursive, so one that registered something while it was held would
// deadlock.
std::mutex gRegistryLock;
std::map<int, CThreadWnd::HandlerFactory> gHandlerFactories;
struct DialogEntry {
    CThreadWnd::DialogFactory create;
    CThreadWnd::HandlerFactory workerPart;
};
std::map<int, DialogEntry> gDialogFactories;
std::function<CWnd*(LPARAM)> gChildCreator;
CThreadWnd::DatabaseHooks gDbHooks;

template <typename Map>
auto Find(const Map& map, int kind) -> typename Map::mapped_type {
    std::lock_guard guard(gRegistryLock);
    auto it = map.find(kind);
    // An unknown kind gives an empty function, or a DialogEntry with both functions empty, which
    // callers test before calling.
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

// A registered hook, copied under the registry lock so that it runs without it.
template <typename Hook>
Hook Copy(const Hook& hook) {
    std::lock_guard guard(gRegistryLock);
    return hook;
}

int ThreadSlot() {
    const int index = gApp.GetThreadIndex(GetCurrentThreadId());
    // The result can still lie outside the flag arrays, so callers check it against
    // kThreadSlotCount before indexing.
    return index >= 0 ? index : platform::CurrentThreadIndex();
}

}  // namespace

void CThreadWnd::RegisterHandlerFactory(int kind, HandlerFactory factory) {
    std::lock_guard guard(gRegistryLock);
    gHandlerFactories[kind] = std::move(factory);
}

void CThreadWnd::RegisterDialogFactory(int kind, DialogFactory create, HandlerFactory workerPart) {
    std::lock_guard guard(gRegistryLock);
    gDialogFactories[kind] = DialogEntry{std::move(create), std::move(workerPart)};
}

void CThreadWnd::SetChildCreator(std::function<CWnd*(LPARAM)> creator) {
    std::lock_guard guard(gRegistryLock);
    gChildCreator = std::move(creator);
}

void CThreadWnd::SetDatabaseHooks(DatabaseHooks hooks) {
    std::lock_guard guard(gRegistryLock);
    gDbHooks = std::move(hooks);
}

void CThreadWnd::ClearRegistrations() {
    std::lock_guard guard(gRegistryLock);
    gHandlerFactories.clear();
    gDialogFactories.clear();
    gChildCreator = nullptr;
    gDbHooks = DatabaseHooks{};
}

CThreadWnd::CThreadWnd(int threadIndex) : m_nThreadIndex(threadIndex) {}

CThreadWnd::~CThreadWnd() {
    // A window can be destroyed only by the thread that created it. Doing it here, while
    // WindowProc still resolves to this class, lets WM_DESTROY reach OnDestroy with m_owned
    // intact.
    if (m_hWnd && GetWindowThreadProcessId(m_hWnd) == GetCurrentThreadId()) DestroyWindow();
}

LRESULT CThreadWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_THREAD_CREATE_BROADCAST: return OnCreateBroadcast();
    case WM_THREAD_CREATE_INTERACTIVE: return OnCreateInteractive();
    case WM_THREAD_CREATE_HANDLER: return OnCreateHandler(static_cast<int>(wParam));
    case WM_THREAD_DESTROY_WINDOW: return OnDestroyWindow(static_cast<int>(wParam), static_cast<int>(lParam));
    case WM_THREAD_CREATE_CHILD: return OnCreateChild(lParam);
    case WM_THREAD_OPEN_COMMON_DB: return OnOpenCommonDb(wParam);
    case WM_THREAD_OPEN_INDIVIDUAL_DB: return OnOpenIndividualDb(wParam);
    case WM_THREAD_CLOSE_COMMON_DB: return OnCloseCommonDb();
    case WM_THREAD_CLOSE_INDIVIDUAL_DB: return OnCloseIndividualDb(wParam);
    case WM_THREAD_QUIT:
        // The thread's database contexts end with it.
        for (WPARAM market : {0u, 1u}) {
            const int slot = ThreadSlot();
            // The flag is tested here because OnCloseIndividualDb calls its hook without looking
            // at it.
            if (slot >= 0 && slot < kThreadSlotCount && gApp.m_bIndividualDbOpen[static_cast<size_t>(slot)][market])
                OnCloseIndividualDb(market);
        }
        if (const int slot = ThreadSlot(); slot >= 0 && slot < kThreadSlotCount && gApp.m_bCommonDbOpen[static_cast<size_t>(slot)])
            OnCloseCommonDb();
        // Has to follow the closing above: destruction ends in OnNcDestroy, which clears the
        // thread slot by which the open flags are found.
        DestroyWindow();
        return 1;
    case WM_THREAD_DESTROY_KEPT_WINDOW: return OnDestroyKeptWindow(static_cast<int>(wParam));
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_NCDESTROY: OnNcDestroy(); return 0;
    default: return CWnd::WindowProc(msg, wParam, lParam);
    }
}

void CThreadWnd::OwnHidden(CWnd* wnd, const char* caption, UINT controlId) {
    // Ownership is taken before the window is created, so an object whose creation fails stays
    // listed and is still deleted in OnDestroy.
    m_owned.emplace_back(wnd);
    wnd->CreateHidden(caption, controlId);
}

bool CThreadWnd::ReleaseOwned(CWnd* wnd) {
    auto it = std::find_if(m_owned.begin(), m_owned.end(), [wnd](const auto& p) { return p.get() == wnd; });
    // False tells the caller that the window is not owned here and that destroying it is left to
    // the caller.
    if (it == m_owned.end()) return false;
    m_owned.erase(it);  // destroys the window and deletes it once idle
    return true;
}

LRESULT CThreadWnd::OnCreateBroadcast() {
    CNetEnvironment& env = GetNetEnvironment();
    const std::string primary = env.GetCurrentSetting("PrimaryMarketProtocol");
    const std::string secondary = env.GetCurrentSetting("SecondaryMarketProtocol");
    int ids[2];
    for (int p = 0; p < 2; ++p) {
        ids[p] = gApp.m_Utility.GetBroadcastStreamId(p, 0);
        gApp.m_nBroadcastStream[static_cast<size_t>(p)] = ids[p];
    }
    gApp.m_Utility.SetBroadcastStreamIds(ids[0], ids[1]);

    // list[0] counts the stream ids after it. With ids 3 and 4 and UDP on both markets, one shared
    // port gives 2, 3, 4, while different ports give 1, 4. X25 on both leaves the count at 0, and
    // the window gets null instead of a list.
    uint8_t list[9] = {};
    int mode = 0;
    if (primary == "X25" && secondary == "X25") {
        mode = 2;
    } else if (primary != secondary) {
        list[0] = 1;
        // Looks for the stream whose circuit letter belongs to the UDP market: with UDP as
        // primary, the p whose letter is 'P' supplies the id. If both match, the later one stays.
        for (int p = 0; p < 2; ++p) {
            const char letter = env.GetCircuitLetter(p);
            if ((primary == "UDP" && letter == 'P') || (secondary == "UDP" && letter == 'S'))
                list[1] = static_cast<uint8_t>(ids[p]);
        }
        mode = 2;
    } else if (primary == "UDP") {
        if (env.GetCurrentSetting("PrimaryMarketCallDataUDP") != env.GetCurrentSetting("SecondaryMarketCallDataUDP")) {
            list[0] = 1;
            list[1] = static_cast<uint8_t>(ids[1]);
            mode = 2;
        } else {
            // Both feeds on one port: one window accepts both stream ids (so that the logon
            // window, which waits for the broadcast channel, can appear).
            list[0] = 2;
            list[1] = static_cast<uint8_t>(ids[0]);
            list[2] = static_cast<uint8_t>(ids[1]);
            mode = 1;
        }
    }
    // Equal protocols other than X25 and UDP leave mode at 0: no broadcast window is made, yet the
    // command answers 1.
    if (mode == 0) return 1;
    auto* wnd = new CBroadcast(kBroadcastPosition, list[0] ? list : nullptr);
    OwnHidden(wnd, "RAZEVURO FO Broadcast", 3);
    // Slot 2 + 1 = 3. The slot is filled only after CreateHidden has run, so a reader of the slot
    // does not meet the object before that.
    gApp.SetChannelWindow(kBroadcastSlotBase + kBroadcastPosition, wnd);
    return 1;
}

LRESULT CThreadWnd::OnCreateInteractive() {
    auto* fo = new CInteractive(1, false);
    OwnHidden(fo, "RAZEVURO FO Interactive", 1);
    gApp.SetChannelWindow(1, fo);
    auto* cm = new CInteractive(0, false);
    OwnHidden(cm, "RAZEVURO CM Interactive", 0);
    gApp.SetChannelWindow(0, cm);
    return 1;
}

void CThreadWnd::CreateRecordedHandler(CWnd* wnd, int kind, const char* caption, bool clearListed) {
    OwnHidden(wnd, caption, static_cast<UINT>(kind));
    // The flag is inverted on the way: clearListed true passes 0, and the ticker handler, the one
    // caller with false, passes 1.
    gApp.RegisterWindow(kind, wnd, clearListed ? 0 : 1);
}

// Answers 0 on every path, so the sender cannot tell success from the result; it has to look for
// the recorded window.
LRESULT CThreadWnd::OnCreateHandler(int kind) {
    switch (kind) {
    case kKindUiHelper:
        CreateRecordedHandler(new CUIHelperThdHdlr, kind, "Thread Handler", true);
        return 0;
    case kKindTickerHandler: {
        auto* wnd = new CTickerThrdHndlr;
        CreateRecordedHandler(wnd, kind, "Ticker Thread Handler", false);
        if (!IsWindow(wnd->GetSafeHwnd())) AfxMessageBox(kThreadInitFailedText);
        return 0;
    }
    case kKindMarketWatchHandler:
    case kKindMessageServerHandler:
    case kKindMboHandler: {
        HandlerFactory factory = Find(gHandlerFactories, kind);
        if (!factory) return 0;  // the handler's class is not part of this build
        if (CWnd* wnd = factory()) CreateRecordedHandler(wnd, kind, "Thread Handler", true);
        return 0;
    }
    case kKindPrintHandler: {
        HandlerFactory factory = Find(gHandlerFactories, kind);
        if (!factory) return 0;
        CWnd* wnd = factory();
        if (wnd) {
            OwnHidden(wnd, "Thread Handler", static_cast<UINT>(kind));
            // The print handler is recorded here and not in the window table, which is why
            // OnDestroy has a separate ClearPrintThread step.
            gApp.SetPrintThread(wnd);
        }
        // Covers both a factory that returned null and a window that could not be created.
        if (!wnd || !IsWindow(wnd->GetSafeHwnd())) AfxMessageBox(kThreadInitFailedText);
        return 0;
    }
    case kKindOfflineOrder:
    case kKindCloseoutOffline:
    case kKindAlertDialog:
    case kKindSecurityGraph: {
        // Modeless sheets and dialogs live on the GUI thread; the factory records them there.
        DialogEntry entry = Find(gDialogFactories, kind);
        if (!entry.create) return 0;
        HWND worker = nullptr;
        if (entry.workerPart) {
            if (CWnd* part = entry.workerPart()) {
                OwnHidden(part, "Thread Handler", static_cast<UINT>(kind));
                worker = part->GetSafeHwnd();
            }
        }
        // entry and worker are captured by reference, so this relies on the lambda having finished
        // before RunOnGuiThread returns.
        platform::RunOnGuiThread([&] { entry.create(worker); });
        return 0;
    }
    default:
        return 0;
    }
}

LRESULT CThreadWnd::OnDestroyWindow(int type, int instance) {
    CWnd* wnd = gApp.GetWindow(type, instance);
    if (!wnd) return 0;
    // Unregistered first, so that a lookup during the destruction no longer finds the window.
    gApp.UnregisterWindow(type, wnd);
    if (!ReleaseOwned(wnd)) wnd->DestroyWindow();
    return 0;
}

LRESULT CThreadWnd::OnCreateChild(LPARAM context) {
    const std::function<CWnd*(LPARAM)> creator = Copy(gChildCreator);
    if (!creator) return 0;
    // A worker thread's view is a hidden window of this thread; it goes with this thread window.
    CWnd* view = creator(context);
    if (!view) return 0;
    // Only listed, without OwnHidden, because the creator has already created the window.
    m_owned.emplace_back(view);
    return 1;
}

namespace {
// Opens through the registered hook unless this thread's flag says open; sets it when opened.
template <typename Flag>
LRESULT OpenOnce(Flag& flag, const std::function<bool(int)>& hook, WPARAM market) {
    // The common database has one flag per thread, not per market: after an open for market 0, an
    // open for market 1 returns here without calling the hook.
    if (flag) return 1;
    const std::function<bool(int)> open = Copy(hook);
    // A missing or failing hook leaves the flag clear, so the next command tries again; the answer
    // is 1 in either case.
    if (open && open(static_cast<int>(market))) flag = 1;
    return 1;
}
}  // namespace

LRESULT CThreadWnd::OnOpenCommonDb(WPARAM market) {
    const int slot = ThreadSlot();
    if (slot < 0 || slot >= kThreadSlotCount) return 1;
    return OpenOnce(gApp.m_bCommonDbOpen[static_cast<size_t>(slot)], gDbHooks.openCommon, market);
}

LRESULT CThreadWnd::OnOpenIndividualDb(WPARAM market) {
    const int slot = ThreadSlot();
    // market is the second index into the flags, which hold markets 0 and 1 only.
    if (slot < 0 || slot >= kThreadSlotCount || market > 1) return 1;
    return OpenOnce(gApp.m_bIndividualDbOpen[static_cast<size_t>(slot)][market], gDbHooks.openIndividual, market);
}

LRESULT CThreadWnd::OnCloseCommonDb() {
    const std::function<bool()> close = Copy(gDbHooks.closeCommon);
    const int slot = ThreadSlot();
    // With no hook the database counts as closed. A hook that reports failure leaves the flag set,
    // so the database still counts as open and a later open does nothing.
    if ((!close || close()) && slot >= 0 && slot < kThreadSlotCount) gApp.m_bCommonDbOpen[static_cast<size_t>(slot)] = 0;
    return 1;
}

LRESULT CThreadWnd::OnCloseIndividualDb(WPARAM market) {
    if (market > 1) return 1;
    const std::function<bool(int)> close = Copy(gDbHooks.closeIndividual);
    const int slot = ThreadSlot();
    if ((!close || close(static_cast<int>(market))) && slot >= 0 && slot < kThreadSlotCount)
        gApp.m_bIndividualDbOpen[static_cast<size_t>(slot)][market] = 0;
    return 1;
}

LRESULT CThreadWnd::OnDestroyKeptWindow(int index) {
    const DIALOG_SNAPSHOT kept = gApp.SnapshotDialog(index);
    if (!kept.bKept) return 0;
    if (kept.nThreadId == GetCurrentThreadId()) {
        // An owned object is deleted through m_owned; deleting it by hand as well would free it
        // twice. Only an object not owned here is destroyed and deleted directly.
        if (CWnd* object = gApp.TakeDialog(index); object && !ReleaseOwned(object)) {
            object->DestroyWindow();
            delete object;
        }
        return 0;
    }
    // The dialog belongs to another thread: the record is read and emptied there, so a dialog
    // that goes by itself meanwhile is never touched here.
    const int owner = gApp.GetThreadIndex(kept.nThreadId);
    // Index 0, or a thread not in the table, falls through to the GUI thread. For a worker, the
    // same command is sent on, and there the thread ids match and the branch above runs.
    if (owner > 0) {
        if (HWND ownerWnd = gApp.GetThreadWindow(owner); IsWindow(ownerWnd))
            ::SendMessage(ownerWnd, WM_THREAD_DESTROY_KEPT_WINDOW, static_cast<WPARAM>(index), 0);
        return 0;
    }
    platform::RunOnGuiThread([index] { gApp.DestroyDialog(index); });
    return 0;
}

void CThreadWnd::OnDestroy() {
    // Windows made on this thread go with its thread window, newest first.
    while (!m_owned.empty()) {
        CWnd* wnd = m_owned.back().get();
        // The four channel slots are cleared along with the other records before pop_back, so that
        // gApp keeps no pointer to a window about to be deleted.
        for (int slot = 0; slot < 4; ++slot) {
            if (gApp.GetChannelWindow(slot) == wnd) gApp.SetChannelWindow(slot, nullptr);
        }
        gApp.ClearPrintThread(wnd);
        gApp.ClearDialog(wnd);
        // m_owned does not hold the type a window was registered under, so each type is tried.
        for (int type = 0; type < kWindowTypeCount; ++type) gApp.UnregisterWindow(type, wnd);
        m_owned.pop_back();
    }
}

void CThreadWnd::OnNcDestroy() {
    const int slot = m_nThreadIndex;
    // WM_NCDESTROY follows WM_DESTROY, so the owned windows were dropped while the slot was still
    // recorded. Slot 0 is left alone.
    if (slot > 0) gApp.ClearThreadSlot(slot, GetCurrentThreadId());
    // Makes the worker's exec() return with code 0. The index test keeps a thread window on thread
    // 0 from ending that thread's event loop.
    if (QThread* t = QThread::currentThread(); t && platform::CurrentThreadIndex() > 0) t->exit(0);
}
