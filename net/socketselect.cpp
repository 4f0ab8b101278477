#include "net/socketselect.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sys/socket.h>

#include "net/netmessages.h"
#include "platform/messages.h"

int WsaErrorFromErrno(int err) {
    switch (err) {
    case 0: return 0;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ECONNRESET: return WSAECONNRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case EPIPE: return WSAESHUTDOWN;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENOBUFS: return WSAENOBUFS;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EINVAL: return WSAEINVAL;
    default: return 10000 + err;
    }
}

CSocketSelect::CSocketSelect() = default;

CSocketSelect::~CSocketSelect() { Reset(); }

void CSocketSelect::Reset() {
    m_read.reset();
    m_write.reset();
    m_fd = -1;
    m_nGeneration = 0;
    m_mask = 0;
    m_connectPending = false;
    m_closed = false;
    m_readPosted = false;
    m_datagram = false;
}

void CSocketSelect::Select(int fd, HWND hwnd, UINT msg, int mask, uint32_t generation) {
    if (fd != m_fd || generation != m_nGeneration) {
        Reset();
        m_fd = fd;
        m_nGeneration = generation;
        int type = 0;
        socklen_t typeLen = sizeof type;
        m_datagram = ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLen) == 0 && type == SOCK_DGRAM;
        m_read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        m_write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        m_read->setEnabled(false);
        m_write->setEnabled(false);
        QObject::connect(m_read.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
        QObject::connect(m_write.get(), &QSocketNotifier::activated, [this] { OnWritable(); });
    }
    m_hwnd = hwnd;
    m_msg = msg;
    m_mask = mask;
    m_readPosted = false;
    Rearm();
}

void CSocketSelect::ConnectStarted() {
    m_connectPending = true;
    // Until the connect is decided only its outcome is reported (a refusal also makes the
    // socket readable).
    if (m_read) m_read->setEnabled(false);
    if (m_write && (m_mask & FD_CONNECT)) m_write->setEnabled(true);
}

void CSocketSelect::Rearm() {
    if (!m_read) return;
    m_readPosted = false;
    m_read->setEnabled(!m_closed && !m_connectPending && (m_mask & (FD_READ | FD_CLOSE)) != 0);
    m_write->setEnabled(m_connectPending && (m_mask & FD_CONNECT) != 0);
}

WPARAM CSocketSelect::NoticeParam() const {
    static_assert(sizeof(WPARAM) >= 8, "the generation rides in the upper half of wParam");
    if (m_fd == -1) return 0;
    return static_cast<WPARAM>(static_cast<uint32_t>(m_fd)) | (static_cast<WPARAM>(m_nGeneration) << 32);
}

void CSocketSelect::Post(int event, int error, bool fromLoop) {
    const LPARAM bits = static_cast<LPARAM>(static_cast<uint32_t>(event) | (static_cast<uint32_t>(error) << 16));
    // A notifier's callback runs in the window's own loop, which handles the notice on its next
    // turn: no wake of its own.
    const BOOL posted = fromLoop ? platform::PostNotice(m_hwnd, m_msg, NoticeParam(), bits)
                                 : ::PostMessage(m_hwnd, m_msg, NoticeParam(), bits);
    if (posted || !fromLoop || !m_read) return;
    // Refused: nothing will rearm the watch, so the loop looks again on its next turn and posts
    // then (the event is still pending on the socket).
    switch (event) {
    case FD_READ: m_readPosted = false; m_read->setEnabled(true); break;
    case FD_CLOSE: m_closed = false; m_read->setEnabled(true); break;
    case FD_CONNECT: m_connectPending = true; m_write->setEnabled(true); break;
    default: break;
    }
}

void CSocketSelect::OnReadable() {
    // A datagram socket has no peer to lose: readable means a datagram (or an error) for the
    // reader's own receive to take, so no peek is needed to tell data from a close. Its notice is
    // handled before the loop polls again, so the notifier stays on (switching it off and on costs
    // the loop a wake-up each time); only a loop that polls with the notice still queued switches
    // it off until the notice has been handled.
    if (m_datagram && (m_mask & FD_READ)) {
        if (m_readPosted) {
            m_read->setEnabled(false);
            return;
        }
        m_readPosted = true;
        Post(FD_READ, 0, true);
        return;
    }
    m_read->setEnabled(false);
    char probe = 0;
    ssize_t n = ::recv(m_fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    // On a datagram socket no bytes is an empty datagram waiting, not a closed peer.
    if (n > 0 || (n == 0 && m_datagram)) {
        if (m_mask & FD_READ) {
            m_readPosted = true;
            Post(FD_READ, 0, true);
        }
        // Without FD_READ in the mask the data waits until reads are selected again.
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        m_read->setEnabled(true);
        return;
    }
    m_closed = true;
    if (m_mask & FD_CLOSE) Post(FD_CLOSE, n == 0 ? 0 : WsaErrorFromErrno(errno), true);
}

void CSocketSelect::OnWritable() {
    m_write->setEnabled(false);
    if (!m_connectPending) return;
    m_connectPending = false;
    int err = 0;
    socklen_t len = sizeof(err);
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    Post(FD_CONNECT, WsaErrorFromErrno(err), true);
    if (err == 0) Rearm();
}
