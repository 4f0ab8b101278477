// Asynchronous socket notification for the channel windows: readiness of a non-blocking POSIX
// socket becomes a posted window message with lParam = event | error << 16 (FD_READ, FD_CONNECT,
// FD_CLOSE). Lives on the window's thread (its notifiers run in that thread's Qt event loop).
// A notice's wParam is the socket in its low 32 bits and the connection generation given to
// Select in its high 32 bits, so a notice queued for a closed socket is never taken for a new
// socket that got the same number.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/wintypes.h"

class QSocketNotifier;

class CSocketSelect {
public:
    CSocketSelect();
    ~CSocketSelect();
    CSocketSelect(const CSocketSelect&) = delete;
    CSocketSelect& operator=(const CSocketSelect&) = delete;

    // Watches fd for the events of mask and posts msg to hwnd for each (wParam = NoticeParam()).
    // A new call replaces the mask; FD_CONNECT is reported once after ConnectStarted().
    void Select(int fd, HWND hwnd, UINT msg, int mask, uint32_t generation = 0);
    // The socket's non-blocking connect is under way: report its outcome as FD_CONNECT.
    void ConnectStarted();
    // After a posted event was handled: watch again (a level still present posts again).
    void Rearm();
    // Posts one event now (a connect that failed at once).
    void PostEvent(int event, int error) { Post(event, error, false); }
    // Stops watching (before the socket is closed).
    void Reset();
    int Mask() const { return m_mask; }
    // The wParam of this socket's notices; 0 while nothing is watched.
    WPARAM NoticeParam() const;

private:
    void OnReadable();
    void OnWritable();
    // fromLoop: called back by the thread's event loop (a notifier).
    void Post(int event, int error, bool fromLoop);

    int m_fd = -1;
    uint32_t m_nGeneration = 0;
    HWND m_hwnd = nullptr;
    UINT m_msg = 0;
    int m_mask = 0;
    bool m_connectPending = false;
    bool m_closed = false;
    bool m_readPosted = false;
    bool m_datagram = false;
    std::unique_ptr<QSocketNotifier> m_read;
    std::unique_ptr<QSocketNotifier> m_write;
};

// The Windows Sockets number of a POSIX errno value (what the terminal shows and compares).
int WsaErrorFromErrno(int err);
