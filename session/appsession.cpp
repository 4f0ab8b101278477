/*
 * Holds the state of the single session object, chiefly tables through which one thread finds the
 * windows, dialogs and threads of another. A window enters with RegisterWindow, which gives it a
 * slot, updates its view with PublishWindowView and leaves with UnregisterWindow; readers take
 * copies or handles under the lock and post to those. m_windowLock covers windows, channels,
 * dialogs and the print window, while the thread table and the working days have a mutex each. Two
 * counters outside the object rise with table and view changes. CreateSession has to run before
 * g_pAppSession is used.
 */
#include "session/appsession.h"
#include "session/windowviews.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <algorithm>

#include "core/zpmemorymgr.h"
#include "ldb/razevurodb.h"
#include "platform/messages.h"

// Null before CreateSession and again after DestroySession. No lock covers the pointer itself.
CAppSession* g_pAppSession = nullptr;

namespace {

constexpr int kWtMarketWatch = 7;
constexpr int kWtSecurityGraph = 67;
// Height of a frame's caption on this platform (the system metric the layout subtracts).
constexpr int kCaptionHeight = 23;

// Callers cast the type to size_t for indexing, where a negative number would turn into a huge
// index, so this check comes first.
bool ValidType(int type) {
    return type >= 0 && type < kWindowTypeCount;
}

// The slot's window while its handle is live and still names that object.
CWnd* LiveWindow(const TASK_INFO& slot) {
    if (!slot.pWnd || !slot.hWnd) return nullptr;
    // The stored pointer is only compared, not followed, so a slot whose window is already gone
    // can be tested. A handle that now belongs to another object fails the comparison.
    return platform::FromHandle(slot.hWnd) == slot.pWnd ? slot.pWnd : nullptr;
}

// A channel or report slot names wnd, created on the calling thread (nothing for null), and
// records what posting needs of it while it is safe to ask: here, on its own thread.
void FillSlot(TASK_INFO& info, CHANNEL_INFO& channel, CWnd* wnd) {
    // Both records are cleared first, so a window without IChannelWindowInfo does not inherit the
    // channel details of the one before it.
    info = TASK_INFO{};
    channel = CHANNEL_INFO{};
    if (!wnd) return;
    info.pWnd = wnd;
    info.hWnd = wnd->GetSafeHwnd();
    info.nThreadId = GetCurrentThreadId();
    if (const auto* known = dynamic_cast<const IChannelWindowInfo*>(wnd)) channel = known->GetChannelInfo();
}

QScreen* PrimaryScreen() {
    // Gives null when there is no application object yet or it is not a QGuiApplication; callers
    // then keep their existing sizes.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? app->primaryScreen() : nullptr;
}

}  // namespace

namespace {
// Registrations and removals of windows, in any session object (see GetWindowTableChanges).
std::atomic<uint32_t> gWindowTableChanges{1};
// Views published, in any session object (see GetWindowViewChanges).
std::atomic<uint32_t> gWindowViewChanges{1};
}  // namespace

CAppSession::CAppSession() {
    // A screen 1080 high gives 1080 - 23 - 2 = 1055. Without a screen the member keeps its initial
    // value.
    if (QScreen* screen = PrimaryScreen()) m_nFullMessageHeight = screen->geometry().height() - kCaptionHeight - 2;

    InitPalette();
    CreateFonts();

    for (auto& f : m_bCommonDbOpen) f = 0;
    for (auto& market : m_bIndividualDbOpen)
        for (auto& f : market) f = 0;
    for (auto& c : m_nWindowCount) c = 0;
    // These numbers cap the windows of each type, since RegisterWindow fills existing slots and
    // does not add any: one by default, two for types 4 and 5, five for kWtMarketWatch.
    m_nWindowReserve.fill(1);
    m_nWindowReserve[4] = 2;
    m_nWindowReserve[5] = 2;
    m_nWindowReserve[kWtMarketWatch] = 5;
    for (size_t t = 0; t < kWindowTypeCount; ++t)
        m_WindowTable[t].assign(static_cast<size_t>(m_nWindowReserve[t]), TASK_INFO{});
    // The counter outlives the object, so whoever compares against a number from an earlier
    // session sees that the tables are new.
    gWindowTableChanges.fetch_add(1, std::memory_order_acq_rel);
    // Has to follow the assign above, which creates the slot and would otherwise wipe the mark.
    m_WindowTable[kWtSecurityGraph][0].nFree = 1;

    FillRoutingTable();
    for (auto& r : m_bChannelReady) r = 0;

    m_Dialogs.fill(DIALOG_RECORD{});
    m_strPaneInfo.clear();
    for (auto& entry : m_MarketWatchList) entry = {0, -1};
    for (auto& name : m_strMarketWatchName) name.clear();

    m_nConfigWindowType = 1;
    m_nBroadcastStream = {4, 8};
    for (int row = 0; row < 5; ++row) SetPermissions(row);
    m_bOptionChainPriority = 1;
    SetWorkingDays({}, false);

    // Called for its effect alone; the destructor ends with the matching DeleteZPMemoryMgr.
    GetZPMemoryMgr();
}

CAppSession::~CAppSession() {
    DeleteFonts();
    delete m_pDB;
    m_pDB = nullptr;
    // Channel windows are deleted by the threads that own them; here only the pointers go.
    for (int slot : {3, 0, 1, 2}) m_ChannelWindow[static_cast<size_t>(slot)] = TASK_INFO{};
    SetPrintThread(nullptr);
    // The handler is released through the function registered with it, so both pointers must be
    // set.
    if (m_pPrintHandler != nullptr && m_pDeletePrintHandler != nullptr) m_pDeletePrintHandler(m_pPrintHandler);
    m_pPrintHandler = nullptr;
    m_nOrderSequence = 0;
    if (m_DumpFile) std::fclose(m_DumpFile);
    if (m_DumpFile2) std::fclose(m_DumpFile2);
    DeleteZPMemoryMgr();
}

// The serial is shared by both markets and all session objects, so a larger number means a later
// sign-on. Signing on to market 0, then 1, then 0 leaves 3 and 2. Any market other than 1 counts
// as 0.
void CAppSession::NoteSignOn(int market) {
    static std::atomic<int32_t> serial{0};
    m_nSignOns[market == 1 ? 1 : 0] = ++serial;
}

// Without a screen the factors and the default rectangle stay as they are.
void CAppSession::InitScreenScale() {
    QScreen* screen = PrimaryScreen();
    if (!screen) return;
    QRect g = screen->geometry();
    InitScreenScale(g.width(), g.height());
}

// Scales a layout designed for 800 by 600. On 1600 by 1200 both factors are 2, so right is 1604
// and bottom is 1200 - 72 = 1128; the casts drop any fraction.
void CAppSession::InitScreenScale(int screenWidth, int screenHeight) {
    m_fXFactor = static_cast<float>(screenWidth) / 800.0f;
    m_fYFactor = static_cast<float>(screenHeight) / 600.0f;
    m_rcDefaultChild.left = 1;
    m_rcDefaultChild.top = 40;
    m_rcDefaultChild.right = static_cast<LONG>(802.0f * m_fXFactor);
    m_rcDefaultChild.bottom = static_cast<LONG>(static_cast<float>(screenHeight) - 36.0f * m_fYFactor);
}

// The window must still exist even for a removal, so it has to be taken off the list before it is
// destroyed. A removal erases the foremost entry.
BOOL CAppSession::UpdateNotifyList(CWnd* wnd, BOOL atHead, BOOL remove) {
    if (!wnd || !IsWindow(wnd->GetSafeHwnd())) return 0;
    auto it = std::find(m_NotifyList.begin(), m_NotifyList.end(), wnd);
    if (remove) {
        if (it == m_NotifyList.end()) return 0;
        m_NotifyList.erase(it);
        return 1;
    }
    // Adding at the head does not look for an existing entry, while adding at the end leaves a
    // listed window where it is and still returns 1.
    if (atHead)
        m_NotifyList.push_front(wnd);
    else if (it == m_NotifyList.end())
        m_NotifyList.push_back(wnd);
    return 1;
}

// ---- window table ----


uint32_t CAppSession::GetWindowTableChanges() { return gWindowTableChanges.load(std::memory_order_acquire); }
uint32_t GetWindowViewChanges() { return gWindowViewChanges.load(std::memory_order_acquire); }

// Call it on the window's own thread, because the caller's thread id is recorded as the owner. The
// result is the first vacant slot, or -1 for a bad type, a null window or a full row.
int CAppSession::RegisterWindow(int type, CWnd* wnd, uint8_t listed) {
    if (!ValidType(type) || !wnd) return -1;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    auto& row = m_WindowTable[static_cast<size_t>(type)];
    for (size_t slot = 0; slot < row.size(); ++slot) {
        TASK_INFO& info = row[slot];
        if (info.pWnd) continue;
        // A pre-set free mark (the security graph's) belongs to the slot, not to a window.
        const int32_t free = info.nFree;
        // Resetting the whole record also drops the view published by the slot's previous window.
        info = TASK_INFO{};
        info.nFree = free;
        info.nThreadId = GetCurrentThreadId();
        info.pWnd = wnd;
        info.hWnd = wnd->GetSafeHwnd();
        info.cListed = listed;
        ++m_nWindowCount[static_cast<size_t>(type)];
        gWindowTableChanges.fetch_add(1, std::memory_order_acq_rel);
        return static_cast<int>(slot);
    }
    return -1;
}

// Matches by pointer without following it, so it also works for a window that is being torn down.
// Clearing the record drops the free mark and the view too, and the slot becomes vacant for
// RegisterWindow.
BOOL CAppSession::UnregisterWindow(int type, CWnd* wnd) {
    if (!ValidType(type) || !wnd) return 0;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    for (TASK_INFO& info : m_WindowTable[static_cast<size_t>(type)]) {
        if (info.pWnd != wnd) continue;
        info = TASK_INFO{};
        --m_nWindowCount[static_cast<size_t>(type)];
        gWindowTableChanges.fetch_add(1, std::memory_order_acq_rel);
        return 1;
    }
    return 0;
}

// The lock ends with the return and does not keep the window alive. Code on other threads is
// better served by the handle or a snapshot.
CWnd* CAppSession::GetWindow(int type, int slot) const {
    if (!ValidType(type)) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    const auto& row = m_WindowTable[static_cast<size_t>(type)];
    if (slot < 0 || slot >= static_cast<int>(row.size())) return nullptr;
    return LiveWindow(row[static_cast<size_t>(slot)]);
}

// Goes through SnapshotWindow, so a handle whose window no longer exists comes back as null.
HWND CAppSession::GetWindowHandle(int type, int slot) const {
    WINDOW_SNAPSHOT window;
    return SnapshotWindow(type, slot, &window) ? window.hWnd : nullptr;
}

// Counts registered windows, including those whose handle has died but which have not been
// unregistered.
int CAppSession::GetWindowCount(int type) const {
    return ValidType(type) ? m_nWindowCount[static_cast<size_t>(type)].load() : 0;
}

// Vacant slots are included, so this is the upper bound for a loop over slots, not a number of
// windows.
int CAppSession::GetSlotCount(int type) const {
    return ValidType(type) ? static_cast<int>(m_WindowTable[static_cast<size_t>(type)].size()) : 0;
}

// Packs the live windows together, so a position in out is not a slot number. With windows in
// slots 0 and 2 it returns 2, and out[1] carries slot 2. Windows beyond max are left out.
int CAppSession::SnapshotWindows(int type, WINDOW_SNAPSHOT* out, int max) const {
    if (!ValidType(type) || !out) return 0;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    const auto& row = m_WindowTable[static_cast<size_t>(type)];
    int n = 0;
    for (size_t slot = 0; slot < row.size() && n < max; ++slot) {
        const TASK_INFO& info = row[slot];
        if (!info.pWnd || !info.hWnd || !IsWindow(info.hWnd)) continue;
        out[n++] = WINDOW_SNAPSHOT{static_cast<int>(slot), info.hWnd, info.nThreadId, info.view};
    }
    return n;
}

bool CAppSession::SnapshotWindow(int type, int slot, WINDOW_SNAPSHOT* out) const {
    if (!ValidType(type) || !out) return false;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    const auto& row = m_WindowTable[static_cast<size_t>(type)];
    if (slot < 0 || slot >= static_cast<int>(row.size())) return false;
    const TASK_INFO& info = row[static_cast<size_t>(slot)];
    if (!info.pWnd || !info.hWnd || !IsWindow(info.hWnd)) return false;
    *out = WINDOW_SNAPSHOT{slot, info.hWnd, info.nThreadId, info.view};
    return true;
}

// Finds the window by handle, so a view that arrives after the window was unregistered is dropped
// with 0.
BOOL CAppSession::PublishWindowView(int type, HWND hwnd, const WINDOW_VIEW& view) {
    if (!ValidType(type) || !hwnd) return 0;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    for (TASK_INFO& info : m_WindowTable[static_cast<size_t>(type)]) {
        if (!info.pWnd || info.hWnd != hwnd) continue;
        info.view = view;
        // Under the lock: a reader that saw the count and then snapshots sees this view.
        gWindowViewChanges.fetch_add(1, std::memory_order_acq_rel);
        return 1;
    }
    return 0;
}

// Marks the slot whether or not it holds a window; RegisterWindow carries the mark over, and
// TakeFreeWindow skips vacant slots.
void CAppSession::SetWindowFree(int type, int slot, BOOL isFree) {
    if (!ValidType(type)) return;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    auto& row = m_WindowTable[static_cast<size_t>(type)];
    if (slot < 0 || slot >= static_cast<int>(row.size())) return;
    row[static_cast<size_t>(slot)].nFree = isFree ? 1 : 0;
}

// Finding and unmarking happen under one lock, so two callers cannot take the same window. A limit
// of 2 on a row of five looks at slots 0 and 1 only.
CWnd* CAppSession::TakeFreeWindow(int type, int limit) {
    if (!ValidType(type)) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    auto& row = m_WindowTable[static_cast<size_t>(type)];
    for (int i = 0; i < static_cast<int>(row.size()) && i < limit; ++i) {
        TASK_INFO& info = row[static_cast<size_t>(i)];
        if (!info.pWnd || !info.nFree) continue;
        // Cleared before the liveness test, so a slot with a dead window is not tried again on the
        // next call.
        info.nFree = 0;
        // A free slot whose window has since been destroyed is passed over.
        if (CWnd* wnd = LiveWindow(info)) return wnd;
    }
    return nullptr;
}

// Posts after the lock has been released. It returns 0 when the slot has no live window, so a lost
// message can be noticed.
BOOL CAppSession::PostToWindow(int type, int instance, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND h = GetWindowHandle(type, instance);
    return h ? ::PostMessage(h, msg, wParam, lParam) : 0;
}

// Call it on the thread that created wnd, since FillSlot records the caller's thread and queries
// the window directly. Null empties the slot.
void CAppSession::SetChannelWindow(int slot, CWnd* wnd) {
    if (slot < 0 || slot >= static_cast<int>(m_ChannelWindow.size())) return;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    FillSlot(m_ChannelWindow[static_cast<size_t>(slot)], m_ChannelInfo[static_cast<size_t>(slot)], wnd);
}

void CAppSession::SetReportWindow(int market, CWnd* wnd) {
    if (market < 0 || market > 1) return;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    FillSlot(m_ReportWindow[static_cast<size_t>(market)], m_ReportInfo[static_cast<size_t>(market)], wnd);
}

CWnd* CAppSession::GetChannelWindow(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(m_ChannelWindow.size())) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    return LiveWindow(m_ChannelWindow[static_cast<size_t>(slot)]);
}

// Gives the handle alone, for posting from other threads; use GetChannelWindow where the object
// itself is needed.
HWND CAppSession::GetChannelWindowHandle(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(m_ChannelWindow.size())) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    HWND h = m_ChannelWindow[static_cast<size_t>(slot)].hWnd;
    return h && IsWindow(h) ? h : nullptr;
}

HWND CAppSession::GetReportWindowHandle(int market) const {
    if (market < 0 || market > 1) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    HWND h = m_ReportWindow[static_cast<size_t>(market)].hWnd;
    return h && IsWindow(h) ? h : nullptr;
}

// Answers from the details stored by FillSlot, so the window is not called from a foreign thread.
// A null out turns this into a yes or no question.
bool CAppSession::FindChannel(HWND hwnd, CHANNEL_INFO* out) const {
    if (!hwnd || !IsWindow(hwnd)) return false;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    // Slots 0 and 1 are searched among both the channel and the report windows; the other channel
    // slots are not looked at.
    for (size_t slot : {0u, 1u}) {
        const CHANNEL_INFO* info = nullptr;
        if (m_ChannelWindow[slot].hWnd == hwnd) info = &m_ChannelInfo[slot];
        else if (m_ReportWindow[slot].hWnd == hwnd) info = &m_ReportInfo[slot];
        if (!info) continue;
        if (out) *out = *info;
        return true;
    }
    return false;
}

// ---- kept modeless dialogs ----

namespace {
bool ValidDialog(int index) {
    return index >= 0 && index < kDialogCount;
}
}  // namespace

// Records the calling thread as the dialog's owner, which later decides who may get the pointer
// back. A null dialog clears the record, whatever the companion is.
void CAppSession::SetDialog(int index, CWnd* dialog, CWnd* companion) {
    if (!ValidDialog(index)) return;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    DIALOG_RECORD& rec = m_Dialogs[static_cast<size_t>(index)];
    if (!dialog) {
        rec = DIALOG_RECORD{};
        return;
    }
    rec = DIALOG_RECORD{dialog, companion, GetCurrentThreadId(), dialog->GetSafeHwnd()};
}

// A match on either the dialog or its companion drops the whole record, so no half-filled entry
// remains. There is no thread check here.
void CAppSession::ClearDialog(CWnd* wnd) {
    if (!wnd) return;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    for (DIALOG_RECORD& rec : m_Dialogs) {
        if (rec.pDialog == wnd || rec.pCreating == wnd) rec = DIALOG_RECORD{};
    }
}

CWnd* CAppSession::GetDialog(int index) const {
    if (!ValidDialog(index)) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    const DIALOG_RECORD& rec = m_Dialogs[static_cast<size_t>(index)];
    // Other threads get null instead of a pointer they must not use; they can ask for
    // GetDialogHandle or SnapshotDialog.
    return rec.nThreadId == GetCurrentThreadId() ? rec.pDialog : nullptr;
}

CWnd* CAppSession::GetDialogCompanion(int index) const {
    if (!ValidDialog(index)) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    const DIALOG_RECORD& rec = m_Dialogs[static_cast<size_t>(index)];
    return rec.nThreadId == GetCurrentThreadId() ? rec.pCreating : nullptr;
}

HWND CAppSession::GetDialogHandle(int index) const {
    const HWND h = SnapshotDialog(index).hDialog;
    return h && IsWindow(h) ? h : nullptr;
}

// Open to any thread, as it hands out no pointer. The handle is copied as recorded, and
// GetDialogHandle adds the test that it still exists.
DIALOG_SNAPSHOT CAppSession::SnapshotDialog(int index) const {
    if (!ValidDialog(index)) return DIALOG_SNAPSHOT{};
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    const DIALOG_RECORD& rec = m_Dialogs[static_cast<size_t>(index)];
    return DIALOG_SNAPSHOT{rec.pDialog != nullptr, rec.nThreadId, rec.hDialog};
}

// Clears the record before returning, so the caller becomes responsible for the dialog and a
// second call gets null. On a thread other than the owner's the record stays untouched.
CWnd* CAppSession::TakeDialog(int index) {
    if (!ValidDialog(index)) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    DIALOG_RECORD& rec = m_Dialogs[static_cast<size_t>(index)];
    if (!rec.pDialog || rec.nThreadId != GetCurrentThreadId()) return nullptr;
    CWnd* dialog = rec.pDialog;
    rec = DIALOG_RECORD{};
    return dialog;
}

bool CAppSession::DestroyDialog(int index) {
    // Taking the dialog out first means lookups no longer find it during destruction, and the
    // window lock is not held while its handlers run.
    CWnd* dialog = TakeDialog(index);
    if (!dialog) return false;
    // A dialog that deletes itself when its window goes (the offline sheets, the close-out
    // order) is deleted once, and none while one of its handlers waits in a box.
    platform::DestroyAndDeleteWhenIdle(dialog);
    return true;
}

// ---- print thread ----

void CAppSession::SetPrintThread(CWnd* wnd) {
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    m_pPrintThread = wnd;
    m_hPrintThread = wnd ? wnd->GetSafeHwnd() : nullptr;
}

// Clears only if wnd is still the current one, so a late call from an earlier window leaves its
// successor in place.
void CAppSession::ClearPrintThread(CWnd* wnd) {
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    if (!wnd || m_pPrintThread != wnd) return;
    m_pPrintThread = nullptr;
    m_hPrintThread = nullptr;
}

HWND CAppSession::GetPrintThreadHandle() const {
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    return m_hPrintThread && IsWindow(m_hPrintThread) ? m_hPrintThread : nullptr;
}

// ---- thread table ----

void CAppSession::SetThreadSlot(int slot, QThread* thread, DWORD threadId, HWND threadWnd) {
    if (slot < 0 || slot >= kThreadSlotCount) return;
    std::lock_guard<std::mutex> guard(m_threadLock);
    // A null thread empties the slot, whatever id and window come with it.
    m_ThreadTable[static_cast<size_t>(slot)] = thread ? THREAD_SLOT{thread, threadId, threadWnd} : THREAD_SLOT{};
}

void CAppSession::ClearThreadSlot(int slot, DWORD threadId) {
    if (slot < 0 || slot >= kThreadSlotCount) return;
    std::lock_guard<std::mutex> guard(m_threadLock);
    THREAD_SLOT& entry = m_ThreadTable[static_cast<size_t>(slot)];
    // The id must match, so a thread that ends late cannot erase the entry of one that has since
    // taken the slot.
    if (entry.nThreadId == threadId) entry = THREAD_SLOT{};
}

// Returns a copy, so its fields belong together even if the slot changes right afterwards.
THREAD_SLOT CAppSession::GetThreadSlot(int slot) const {
    if (slot < 0 || slot >= kThreadSlotCount) return THREAD_SLOT{};
    std::lock_guard<std::mutex> guard(m_threadLock);
    return m_ThreadTable[static_cast<size_t>(slot)];
}

// Turns a thread id into its slot number; an id of 0 is refused at once, and -1 also means that no
// occupied slot has the id.
int CAppSession::GetThreadIndex(DWORD threadId) const {
    if (threadId == 0) return -1;
    std::lock_guard<std::mutex> guard(m_threadLock);
    for (int i = 0; i < kThreadSlotCount; ++i) {
        const THREAD_SLOT& entry = m_ThreadTable[static_cast<size_t>(i)];
        if (entry.pThread && entry.nThreadId == threadId) return i;
    }
    return -1;
}

// The handle comes back as it was recorded, without a test that the window still exists.
HWND CAppSession::GetThreadWindow(int slot) const {
    return GetThreadSlot(slot).hThreadWnd;
}

// ---- the one instance ----

void CreateSession() {
    // The old session goes first, so its DeleteZPMemoryMgr runs before the new constructor calls
    // GetZPMemoryMgr. The pointer is nulled in between, so code run by the constructor does not
    // see the deleted object.
    delete g_pAppSession;
    g_pAppSession = nullptr;
    g_pAppSession = new CAppSession();
}

void DestroySession() {
    // The pointer stays set while the destructor runs and is nulled afterwards. With no session
    // this does nothing.
    delete g_pAppSession;
    g_pAppSession = nullptr;
}

bool SessionExists() {
    return g_pAppSession != nullptr;
}

// The flag tells an empty list that was received from one that has not arrived. m_nWorkingDayCount
// holds just 0 or 1, not the number of days.
void CAppSession::SetWorkingDays(std::vector<int32_t> days, bool received) {
    std::lock_guard<std::mutex> guard(m_workingDayLock);
    m_WorkingDays = std::move(days);
    m_nWorkingDayCount = received ? 1 : 0;
}

// Appends without sorting or looking for duplicates, and leaves the received flag as it was.
void CAppSession::AddWorkingDay(int32_t day) {
    std::lock_guard<std::mutex> guard(m_workingDayLock);
    m_WorkingDays.push_back(day);
}

// Copies the list under the lock, so the caller can walk it while other threads add days.
std::vector<int32_t> CAppSession::GetWorkingDays() const {
    std::lock_guard<std::mutex> guard(m_workingDayLock);
    return m_WorkingDays;
}

bool CAppSession::IsWorkingDayListReceived() const {
    std::lock_guard<std::mutex> guard(m_workingDayLock);
    return m_nWorkingDayCount != 0;
}
