#include "net/zplusthread.h"

#include "net/netmessages.h"
#include "platform/messages.h"
#include "session/appsession.h"

CZPlusThread::CZPlusThread(int index) : platform::CWorkerThread(index), m_wndThread(index) {}

CZPlusThread::~CZPlusThread() { Stop(); }

bool CZPlusThread::InitInstance() {
    m_wndThread.SetThreadIndex(Index());
    if (!m_wndThread.CreateHidden("Thread Window", ThreadId())) return false;
    m_hThreadWnd = m_wndThread.GetSafeHwnd();
    // Commands posted to the thread itself (the main frame's channel requests) go to its window.
    platform::SetThreadMessageHandler([this](const MSG& m) {
        const bool command = (m.message >= WM_THREAD_CREATE_BROADCAST && m.message <= WM_THREAD_QUIT) ||
                             m.message == WM_THREAD_DESTROY_KEPT_WINDOW;
        if (command && m_hThreadWnd) ::SendMessage(m_hThreadWnd, m.message, m.wParam, m.lParam);
    });
    if (SessionExists()) gApp.SetThreadSlot(Index(), this, ThreadId(), m_hThreadWnd);
    return true;
}

void CZPlusThread::ExitInstance() {
    // A thread stopped without WM_THREAD_QUIT still takes its windows down on its own thread.
    if (m_wndThread.GetSafeHwnd()) m_wndThread.DestroyWindow();
    if (SessionExists() && Index() > 0) gApp.ClearThreadSlot(Index(), ThreadId());
    m_hThreadWnd = nullptr;
}

LRESULT CZPlusThread::CreateBroadcastWindow(WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hThreadWnd, WM_THREAD_CREATE_BROADCAST, wParam, lParam);
}

LRESULT CZPlusThread::CreateInteractiveWindows(WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hThreadWnd, WM_THREAD_CREATE_INTERACTIVE, wParam, lParam);
}
