#include "session/appsession.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <algorithm>

#include "ldb/razevurodb.h"
#include "net/zpmemorymgr.h"
#include "platform/messages.h"

CAppSession* g_pAppSession = nullptr;

namespace {

constexpr int kWtMarketWatch = 7;
constexpr int kWtSecurityGraph = 67;
// Height of a frame's caption on this platform (the system metric the layout subtracts).
constexpr int kCaptionHeight = 23;

bool ValidType(int type) {
    return type >= 0 && type < kWindowTypeCount;
}

// The slot's window while its handle is live and still names that object.
CWnd* LiveWindow(const TASK_INFO& slot) {
    if (!slot.pWnd || !slot.hWnd) return nullptr;
    return platform::FromHandle(slot.hWnd) == slot.pWnd ? slot.pWnd : nullptr;
}

// A channel or report slot names wnd, created on the calling thread (nothing for null).
void FillSlot(TASK_INFO& info, CWnd* wnd) {
    info = TASK_INFO{};
    if (!wnd) return;
    info.pWnd = wnd;
    info.hWnd = wnd->GetSafeHwnd();
    info.nThreadId = GetCurrentThreadId();
}

QScreen* PrimaryScreen() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? app->primaryScreen() : nullptr;
}

}  // namespace

CAppSession::CAppSession() {
    if (QScreen* screen = PrimaryScreen()) m_nFullMessageHeight = screen->geometry().height() - kCaptionHeight - 2;

    InitPalette();
    CreateFonts();

    for (auto& f : m_bCommonDbOpen) f = 0;
    for (auto& market : m_bIndividualDbOpen)
        for (auto& f : market) f = 0;
    for (auto& c : m_nWindowCount) c = 0;
    m_nWindowReserve.fill(1);
    m_nWindowReserve[4] = 2;
    m_nWindowReserve[5] = 2;
    m_nWindowReserve[kWtMarketWatch] = 5;
    for (size_t t = 0; t < kWindowTypeCount; ++t)
        m_WindowTable[t].assign(static_cast<size_t>(m_nWindowReserve[t]), TASK_INFO{});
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
    m_WorkingDays.clear();

    GetZPMemoryMgr();
}

CAppSession::~CAppSession() {
    DeleteFonts();
    delete m_pDB;
    m_pDB = nullptr;
    // Channel windows are deleted by the threads that own them; here only the pointers go.
    for (int slot : {3, 0, 1, 2}) m_ChannelWindow[static_cast<size_t>(slot)] = TASK_INFO{};
    m_pPrintThread = nullptr;
    m_nOrderSequence = 0;
    if (m_DumpFile) std::fclose(m_DumpFile);
    if (m_DumpFile2) std::fclose(m_DumpFile2);
    DeleteZPMemoryMgr();
}

void CAppSession::InitScreenScale() {
    QScreen* screen = PrimaryScreen();
    if (!screen) return;
    QRect g = screen->geometry();
    InitScreenScale(g.width(), g.height());
}

void CAppSession::InitScreenScale(int screenWidth, int screenHeight) {
    m_fXFactor = static_cast<float>(screenWidth) / 800.0f;
    m_fYFactor = static_cast<float>(screenHeight) / 600.0f;
    m_rcDefaultChild.left = 1;
    m_rcDefaultChild.top = 40;
    m_rcDefaultChild.right = static_cast<LONG>(802.0f * m_fXFactor);
    m_rcDefaultChild.bottom = static_cast<LONG>(static_cast<float>(screenHeight) - 36.0f * m_fYFactor);
}

BOOL CAppSession::UpdateNotifyList(CWnd* wnd, BOOL atHead, BOOL remove) {
    if (!wnd || !IsWindow(wnd->GetSafeHwnd())) return 0;
    auto it = std::find(m_NotifyList.begin(), m_NotifyList.end(), wnd);
    if (remove) {
        if (it == m_NotifyList.end()) return 0;
        m_NotifyList.erase(it);
        return 1;
    }
    if (atHead)
        m_NotifyList.push_front(wnd);
    else if (it == m_NotifyList.end())
        m_NotifyList.push_back(wnd);
    return 1;
}

// ---- window table ----

int CAppSession::RegisterWindow(int type, CWnd* wnd) {
    if (!ValidType(type) || !wnd) return -1;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    int slot = m_nWindowCount[static_cast<size_t>(type)];
    if (slot >= m_nWindowReserve[static_cast<size_t>(type)]) return -1;
    TASK_INFO& info = m_WindowTable[static_cast<size_t>(type)][static_cast<size_t>(slot)];
    info.nThreadId = GetCurrentThreadId();
    info.pWnd = wnd;
    info.hWnd = wnd->GetSafeHwnd();
    m_nWindowCount[static_cast<size_t>(type)] = slot + 1;
    return slot;
}

BOOL CAppSession::UnregisterWindow(int type, CWnd* wnd) {
    if (!ValidType(type) || !wnd) return 0;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    auto& row = m_WindowTable[static_cast<size_t>(type)];
    int count = m_nWindowCount[static_cast<size_t>(type)];
    for (int i = 0; i < count; ++i) {
        if (row[static_cast<size_t>(i)].pWnd != wnd) continue;
        for (int j = i; j + 1 < count; ++j) row[static_cast<size_t>(j)] = row[static_cast<size_t>(j + 1)];
        row[static_cast<size_t>(count - 1)] = TASK_INFO{};
        m_nWindowCount[static_cast<size_t>(type)] = count - 1;
        return 1;
    }
    return 0;
}

CWnd* CAppSession::GetWindow(int type, int slot) const {
    if (!ValidType(type)) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    const auto& row = m_WindowTable[static_cast<size_t>(type)];
    if (slot < 0 || slot >= static_cast<int>(row.size())) return nullptr;
    return LiveWindow(row[static_cast<size_t>(slot)]);
}

HWND CAppSession::GetWindowHandle(int type, int slot) const {
    if (!ValidType(type)) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    const auto& row = m_WindowTable[static_cast<size_t>(type)];
    if (slot < 0 || slot >= static_cast<int>(row.size())) return nullptr;
    HWND h = row[static_cast<size_t>(slot)].hWnd;
    return h && IsWindow(h) ? h : nullptr;
}

int CAppSession::GetWindowCount(int type) const {
    return ValidType(type) ? m_nWindowCount[static_cast<size_t>(type)].load() : 0;
}

void CAppSession::SetWindowFree(int type, int slot, BOOL isFree) {
    if (!ValidType(type)) return;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    auto& row = m_WindowTable[static_cast<size_t>(type)];
    if (slot < 0 || slot >= static_cast<int>(row.size())) return;
    row[static_cast<size_t>(slot)].nFree = isFree ? 1 : 0;
}

CWnd* CAppSession::TakeFreeWindow(int type, int limit) {
    if (!ValidType(type)) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    auto& row = m_WindowTable[static_cast<size_t>(type)];
    int count = m_nWindowCount[static_cast<size_t>(type)];
    for (int i = 0; i < count && i < limit; ++i) {
        TASK_INFO& info = row[static_cast<size_t>(i)];
        if (!info.nFree) continue;
        info.nFree = 0;
        // A free slot whose window has since been destroyed is passed over.
        if (CWnd* wnd = LiveWindow(info)) return wnd;
    }
    return nullptr;
}

BOOL CAppSession::PostToWindow(int type, int instance, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND h = nullptr;
    {
        if (!ValidType(type)) return 0;
        std::lock_guard<std::recursive_mutex> guard(m_windowLock);
        const auto& row = m_WindowTable[static_cast<size_t>(type)];
        if (instance < 0 || instance >= static_cast<int>(row.size())) return 0;
        h = row[static_cast<size_t>(instance)].hWnd;
    }
    if (!h || !IsWindow(h)) return 0;
    return ::PostMessage(h, msg, wParam, lParam);
}

void CAppSession::SetChannelWindow(int slot, CWnd* wnd) {
    if (slot < 0 || slot >= static_cast<int>(m_ChannelWindow.size())) return;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    FillSlot(m_ChannelWindow[static_cast<size_t>(slot)], wnd);
}

void CAppSession::SetReportWindow(int market, CWnd* wnd) {
    if (market < 0 || market > 1) return;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    FillSlot(m_ReportWindow[static_cast<size_t>(market)], wnd);
}

CWnd* CAppSession::GetChannelWindow(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(m_ChannelWindow.size())) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    return LiveWindow(m_ChannelWindow[static_cast<size_t>(slot)]);
}

HWND CAppSession::GetChannelWindowHandle(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(m_ChannelWindow.size())) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    HWND h = m_ChannelWindow[static_cast<size_t>(slot)].hWnd;
    return h && IsWindow(h) ? h : nullptr;
}

CWnd* CAppSession::FindChannelWindow(HWND hwnd) const {
    if (!hwnd) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    for (size_t slot : {0u, 1u}) {
        if (m_ChannelWindow[slot].hWnd == hwnd) return LiveWindow(m_ChannelWindow[slot]);
        if (m_ReportWindow[slot].hWnd == hwnd) return LiveWindow(m_ReportWindow[slot]);
    }
    return nullptr;
}

// ---- thread table ----


void CAppSession::SetThreadSlot(int slot, QThread* thread, DWORD threadId, HWND threadWnd) {
    if (slot < 0 || slot >= kThreadSlotCount) return;
    m_pThread[static_cast<size_t>(slot)] = thread;
    m_nThreadId[static_cast<size_t>(slot)] = thread ? threadId : 0;
    m_hThreadWnd[static_cast<size_t>(slot)] = thread ? threadWnd : nullptr;
}

int CAppSession::GetThreadIndex(DWORD threadId) const {
    if (threadId == 0) return -1;
    for (int i = 0; i < kThreadSlotCount; ++i) {
        if (m_pThread[static_cast<size_t>(i)] && m_nThreadId[static_cast<size_t>(i)] == threadId) return i;
    }
    return -1;
}

HWND CAppSession::GetThreadWindow(int slot) const {
    if (slot < 0 || slot >= kThreadSlotCount) return nullptr;
    return m_hThreadWnd[static_cast<size_t>(slot)];
}

// ---- the one instance ----

void CreateSession() {
    delete g_pAppSession;
    g_pAppSession = nullptr;
    g_pAppSession = new CAppSession();
}

void DestroySession() {
    delete g_pAppSession;
    g_pAppSession = nullptr;
}

bool SessionExists() {
    return g_pAppSession != nullptr;
}
