#include "platform/workerthread.h"

#include "platform/messages.h"

namespace platform {

CWorkerThread::CWorkerThread(int index) : m_index(index) {}

CWorkerThread::~CWorkerThread() { Stop(); }

bool CWorkerThread::Start() {
    {
        std::lock_guard lock(m_mutex);
        m_started = false;
        m_finished = false;
        m_stopperThread = 0;
    }
    start();
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_started; });
    return m_initOk;
}

void CWorkerThread::Stop() {
    if (isRunning()) {
        {
            std::lock_guard lock(m_mutex);
            m_stopperThread = GetCurrentThreadId();
        }
        // A quit posted behind the waiting messages lets them run first; a full queue quits at once.
        if (m_threadId == 0 || !PostThreadMessage(m_threadId, WM_QUIT, 0, 0)) {
            quit();
        }
        WaitAnsweringSends([this] {
            std::lock_guard lock(m_mutex);
            return m_finished;
        });
    }
    wait();
    // Taken also when the thread had ended before this call: whoever destroys this object next must
    // see everything run() did. QThread::wait orders it as well, but by locks a race checker cannot see.
    std::lock_guard lock(m_mutex);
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
    // The last touch of this object: once m_finished shows, Stop() may return and the owner delete it.
    DWORD stopper;
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        stopper = m_stopperThread;
    }
    if (stopper != 0) {
        WakeThread(stopper);
    }
}

}  // namespace platform
