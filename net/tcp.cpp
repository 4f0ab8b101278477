/*
 * Opens, writes and closes a non-blocking TCP connection for a network window. OpenSocket starts
 * the connect, and its outcome reaches the window later as an FD_CONNECT notice posted through
 * m_select. WriteAll sends at once or gathers bytes in m_held, which PushHeld or CloseSocket sends
 * and wipes. Initialize has to run before OpenSocket, because it stores the window handle the
 * notices go to.
 */
#include "net/tcp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/networkwindow.h"
#include "platform/msgbox.h"
#include "platform/wipe.h"

bool ParseIPv4(const std::string& text, bool anyWhenEmpty, uint32_t* networkOrder) {
    if (text.empty() || text == "0.0.0.0") {
        if (!anyWhenEmpty && text.empty()) return false;
        *networkOrder = htonl(INADDR_ANY);
        return true;
    }
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    *networkOrder = a.s_addr;
    return true;
}

bool ParseServerAddress(const std::string& address, const std::string& port, sockaddr_in* out) {
    *out = sockaddr_in{};
    out->sin_family = AF_INET;
    char* end = nullptr;
    const long number = std::strtol(port.c_str(), &end, 10);
    // The whole text must be a number from 1 to 65535: "9000x" fails because end stops at the x,
    // "70000" because of the range.
    if (port.empty() || end == nullptr || *end != '\0' || number <= 0 || number > 65535) return false;
    out->sin_port = htons(static_cast<uint16_t>(number));
    return ParseIPv4(address, false, &out->sin_addr.s_addr);
}

CTCP::CTCP(CNetworkWindow* owner, const std::string& server, const std::string& port, const std::string& local)
    : CNetworkProtocol(owner), m_strServer(server), m_strPort(port), m_strLocal(local) {}

CTCP::~CTCP() { CloseSocket(); }

void CTCP::LogFailure(const std::string& what, const std::string& cause) const {
    GetNetEnvironment().LogApplicationError("Interactive connection " + m_strServer + ":" + m_strPort + ": " + what +
                                            " (" + cause + ")");
}

BOOL CTCP::Initialize() {
    m_hOwner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
    return 1;
}

// Returns 0 on failure. A descriptor means only that the outcome will be posted, not that the
// connection stands.
intptr_t CTCP::OpenSocket() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        LogFailure("Unable to Create Socket", std::strerror(errno));
        AfxMessageBox("Unable to Create Socket");
        return 0;
    }
    int on = 1;
    int buf = 65536;
    // TCP_NODELAY sends small requests without waiting for earlier data to be acknowledged. The
    // buffer sizes are set before the connect, when TCP agrees its window scale.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buf, sizeof buf) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buf, sizeof buf) != 0) {
        ::close(fd);
        return 0;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = 0;
    if (!ParseIPv4(m_strLocal, true, &local.sin_addr.s_addr) ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return 0;
    }
    m_socket = fd;
    ++m_nConnection;
    // Must come before ConnectStarted, which can only switch on a notifier that Select has made.
    // The counter is raised first so that the notices carry the new number.
    m_select.Select(fd, m_hOwner, WM_SOCKET_EVENT, FD_READ | FD_CONNECT | FD_CLOSE, m_nConnection);

    sockaddr_in server{};
    if (!ParseServerAddress(m_strServer, m_strPort, &server)) {
        LogFailure("Cannot connect to socket", "not an IPv4 address and port");
        AfxMessageBox("Cannot connect to socket");
        // From here on m_socket and the watch are set, so failures go through CloseSocket instead
        // of a bare close.
        CloseSocket();
        return 0;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0) {
        m_select.ConnectStarted();  // reported at once as a completed connect
        return fd;
    }
    if (errno == EINPROGRESS || errno == EAGAIN) {
        m_select.ConnectStarted();
        return fd;
    }
    if (errno == ECONNREFUSED) {
        // A refusal is reported through the connect notification, as when it comes later.
        m_select.PostEvent(FD_CONNECT, WSAECONNREFUSED);
        return fd;
    }
    LogFailure("Cannot connect to socket", std::strerror(errno));
    AfxMessageBox("Cannot connect to socket");
    CloseSocket();
    return 0;
}

void CTCP::CloseSocket() {
    // The notifiers go first, since the descriptor's number can be reused as soon as it is closed.
    m_select.Reset();
    // Requests written go before the close, as each would have gone by itself; the close does
    // not wait for a socket that has no room.
    if (m_socket != -1 && !m_held.empty() &&
        ::send(m_socket, m_held.data(), m_held.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(m_held.size()))
        GetNetEnvironment().LogApplicationError("Requests written before the close were not all sent");
    if (m_socket != -1) ::close(m_socket);
    m_socket = -1;
    m_bConnected = false;
    // clear() alone does not overwrite the bytes. A second CloseSocket finds no socket and nothing
    // held, so the destructor may follow an earlier close.
    WipeSecret(m_held.data(), m_held.size());
    m_held.clear();
}

int CTCP::PushHeld() {
    if (m_held.empty()) return 0;
    // The held bytes are dropped even when this fails; the caller gets the error and nothing is
    // retried later.
    const int error = m_socket == -1 ? WSAENOTCONN : SendAll(m_held.data(), m_held.size());
    WipeSecret(m_held.data(), m_held.size());  // a sign-on among them carries a password
    m_held.clear();
    return error;
}

int CTCP::WriteAll(const uint8_t* data, int len, bool more) {
    if (len < 0) return WSAEINVAL;
    // While anything is held, new bytes join behind it so that the order is kept. For example, 100
    // bytes with more set and then 50 without go out as one block of 150. A 0 for held bytes does
    // not mean they were sent; an error shows up in the call that pushes them.
    if (more || !m_held.empty()) {
        m_held.insert(m_held.end(), data, data + len);
        // A long burst goes in pieces of about a segment, not as one block at its end.
        if (more && m_held.size() < kHeldBytesMost) return 0;
        return PushHeld();
    }
    return SendAll(data, static_cast<size_t>(len));
}

// Loops because send may take only part: if 200 of 300 bytes go, the next turn sends the last 100.
// After an error some bytes may already be out.
int CTCP::SendAll(const uint8_t* data, size_t len) {
    size_t sent = 0;
    while (sent < len) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a signal that could end
        // the process.
        ssize_t n = ::send(m_socket, data + sent, len - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{m_socket, POLLOUT, 0};
            // Blocks the calling thread for up to 5 seconds per wait, not per call. A socket error
            // also ends the wait, and the next send then reports it.
            if (::poll(&p, 1, 5000) <= 0) return WSAETIMEDOUT;
            continue;
        }
        return WsaErrorFromErrno(n < 0 ? errno : EPIPE);
    }
    return 0;
}
