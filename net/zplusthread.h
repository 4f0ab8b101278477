// A worker thread of the terminal with its thread window.
#pragma once

#include "net/threadwnd.h"
#include "platform/workerthread.h"

inline constexpr int kWorkerThreadCount = 6;

class CZPlusThread : public platform::CWorkerThread {
public:
    explicit CZPlusThread(int index = 0);
    ~CZPlusThread() override;

    CThreadWnd& GetThreadWnd() { return m_wndThread; }
    HWND GetThreadWindowHandle() const { return m_hThreadWnd; }
    // Commands of the main frame: create the broadcast or the interactive windows (sent).
    LRESULT CreateBroadcastWindow(WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT CreateInteractiveWindows(WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    bool InitInstance() override;
    void ExitInstance() override;

private:
    CThreadWnd m_wndThread;
    HWND m_hThreadWnd = nullptr;
};
