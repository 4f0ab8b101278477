#include "platform/workerthread.h"

#include "platform/messages.h"

namespace platform {

CWorkerThread::CWorkerThread(int index) : m_index(index) {}

CWorkerThread::~CWorkerThread() { Stop(); }

bool CWorkerThread::Start() {
    {
        std::lock_guard lock(m_mutex);
        m_started = false;
    }
    m_finished = false;
    start();
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_started; });
    return m_initOk;
}

void CWorkerThread::Stop() {
    if (!isRunning()) {
        return;
    }
    m_stopperThread = GetCurrentThreadId();
    // A quit posted behind the waiting messages lets them run first; a full queue quits at once.
    if (m_threadId == 0 || !PostThreadMessage(m_threadId, WM_QUIT, 0, 0)) {
        quit();
    }
    WaitAnsweringSends([this] { return m_finished.load(); });
    wait();
}

void CWorkerThread::run() {
    SetCurrentThreadIndex(m_index);
    AttachMessageQueue();
    m_threadId = GetCurrentThreadId();
    bool ok = InitInstance();
    {
        std::lock_guard lock(m_mutex);
        m_initOk = ok;
        m_started = true;
    }
    m_cv.notify_all();
    if (ok) {
        exec();
    }
    ExitInstance();
    DetachMessageQueue();
    m_finished = true;
    if (DWORD stopper = m_stopperThread.load()) {
        WakeThread(stopper);
    }
}

}  // namespace platform
