// A worker thread running the layer's message loop (its queue woken through Qt's event loop).
#pragma once

#include <QThread>

#include <condition_variable>
#include <mutex>

#include "platform/wintypes.h"

namespace platform {

class CWorkerThread : public QThread {
public:
    explicit CWorkerThread(int index = -1);
    ~CWorkerThread() override;

    // Starts the thread and waits until its queue exists and InitInstance has run; returns
    // InitInstance's answer (false: the thread has already ended).
    bool Start();
    // Ends the loop after what is already queued, then waits for the thread, answering the sends
    // addressed to the stopping thread meanwhile (the worker may be sending to it as it ends).
    void Stop();

    int Index() const { return m_index; }
    DWORD ThreadId() const { return m_threadId; }

protected:
    // Run on the new thread before its loop starts.
    virtual bool InitInstance() { return true; }
    // Run on the thread after its loop ended, before its queue goes.
    virtual void ExitInstance() {}

    void run() override;

private:
    int m_index;
    DWORD m_threadId = 0;
    // Guards the hand-offs between the thread and its starter/stopper (start, end, who waits).
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_started = false;
    bool m_initOk = false;
    bool m_finished = false;
    DWORD m_stopperThread = 0;
};

}  // namespace platform
