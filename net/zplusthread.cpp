#include "net/zplusthread.h"

#include "net/netmessages.h"
#include "session/appsession.h"

CZPlusThread::CZPlusThread(int index) : platform::CWorkerThread(index), m_wndThread(index) {}

CZPlusThread::~CZPlusThread() { Stop(); }

bool CZPlusThread::InitInstance() {
    m_wndThread.SetThreadIndex(Index());
    if (!m_wndThread.CreateHidden("Thread Window", ThreadId())) return false;
    m_hThreadWnd = m_wndThread.GetSafeHwnd();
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
