/*
 * Drives one non-blocking TCP connection and turns its socket notifications into Owner callbacks.
 * Connect replaces any existing socket, registers for notifications and starts the connect, whose
 * outcome arrives later through OnSocketEvent. Connect raises m_nGeneration for a new socket, so
 * notices queued for a replaced one can be told apart and dropped. CloseSocket is the shared
 * teardown, and a callback may call it, so the socket has to be checked again after one returns.
 */
#include "indices/tcpserviceclient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "core/utility.h"
#include "net/netmessages.h"
#include "net/tcp.h"

namespace {
constexpr int kWsaHostDown = 10064;
constexpr const char* kLoopback = "127.0.0.1";
}  // namespace

CTCPServiceClient::~CTCPServiceClient() { CloseSocket(); }

void CTCPServiceClient::Initialize(Owner* owner, HWND ownerWindow, const std::string& address, const std::string& port) {
    m_pOwner = owner;
    m_hOwner = ownerWindow;
    m_strAddress = address.empty() ? std::string(kLoopback) : address;
    m_strPort = port;
}

// Every failure the dealer is told of leaves one line with its cause in the application log.
void CTCPServiceClient::LogFailure(const char* text, const std::string& cause) const {
    CUtility::LogApplicationError("Chart service " + m_strAddress + ":" + m_strPort + ": " + text + " (" + cause + ")");
}

int CTCPServiceClient::Connect() {
    CloseSocket();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        LogFailure(kTextUnableToCreateSocket, std::strerror(errno));
        if (m_pOwner) m_pOwner->OnServiceBox(kTextUnableToCreateSocket);
        return 0;
    }
    const int on = 1;
    const int buffer = kChartReceiveBuffer;
    // m_socket does not hold fd yet, so CloseSocket would miss it and this branch closes fd
    // directly.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer) != 0) {
        ::close(fd);
        return 0;
    }
    m_socket = fd;
    m_select.Select(fd, m_hOwner, WM_SOCKET_EVENT, FD_READ | FD_CONNECT | FD_CLOSE, ++m_nGeneration);

    sockaddr_in server{};
    if (!ParseServerAddress(m_strAddress, m_strPort, &server)) {
        CloseSocket();
        LogFailure(kTextCannotConnect, "not an IPv4 address and port");
        if (m_pOwner) m_pOwner->OnServiceBox(kTextCannotConnect);
        return 0;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0 || errno == EINPROGRESS ||
        errno == EAGAIN) {
        m_select.ConnectStarted();  // the outcome comes as the connect notification
        return fd;
    }
    // An immediate refusal is posted as a connect event with its error, so it takes the same route
    // through OnSocketEvent to OnServiceDown as a refusal that comes later.
    if (errno == ECONNREFUSED) {
        m_select.PostEvent(FD_CONNECT, WSAECONNREFUSED);
        return fd;
    }
    // Saved at once, since the close inside CloseSocket may overwrite errno.
    const int err = errno;
    CloseSocket();
    LogFailure(kTextCannotConnect, std::strerror(err));
    if (m_pOwner) m_pOwner->OnServiceBox(kTextCannotConnect);
    return 0;
}

LRESULT CTCPServiceClient::OnSocketEvent(WPARAM wParam, LPARAM lParam) {
    if (m_socket == -1 || wParam != m_select.NoticeParam()) return 0;  // an earlier socket's notice
    const int error = HIWORD(lParam);
    const int event = LOWORD(lParam);
    // Errors are tested before the event: a refused connect arrives as FD_CONNECT and would
    // otherwise set m_bConnected.
    if (error == WSAECONNREFUSED || error == kWsaHostDown || error == WSAENOTSOCK || error == WSAETIMEDOUT) {
        CloseSocket();
        const char* text = error == WSAETIMEDOUT ? kTextConnectionTimedOut : kTextServiceNotRunning;
        LogFailure(text, "socket error " + std::to_string(error));
        if (m_pOwner) m_pOwner->OnServiceDown(text);
        return 0;
    }
    switch (event) {
    case FD_CONNECT:
        m_bConnected = 1;
        if (m_pOwner) m_pOwner->OnServiceConnected();
        break;
    case FD_CLOSE: CloseSocket(); break;
    case FD_READ:
        if (m_pOwner) m_pOwner->OnServiceReadable();
        // The owner may have closed the socket while reading, as the worker does after too many
        // records; Rearm is only for one still open.
        if (m_socket != -1) m_select.Rearm();
        break;
    default: break;
    }
    return 0;
}

int CTCPServiceClient::Receive(uint8_t* buffer, int length) {
    uint8_t scratch[1024] = {};
    // A call clears and reads at most 1024 bytes, so a caller wanting 3000 needs at least three
    // calls. The clearing comes before the receive, so a failed call still leaves zeros in that
    // range.
    if (length > static_cast<int>(sizeof scratch)) length = sizeof scratch;
    if (length <= 0) return 0;
    std::memset(buffer, 0, static_cast<size_t>(length));
    const ssize_t n = ::recv(m_socket, scratch, static_cast<size_t>(length), MSG_DONTWAIT);
    if (n < 0) {
        m_nLastError = WsaErrorFromErrno(errno);
        return -1;
    }
    m_nLastError = 0;
    std::memcpy(buffer, scratch, static_cast<size_t>(n));
    return static_cast<int>(n);
}

int CTCPServiceClient::Send(const void* data, int length, int flags) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE,
    // which would end the process by default.
    const ssize_t n = ::send(m_socket, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    m_nLastError = n < 0 ? WsaErrorFromErrno(errno) : 0;
    return static_cast<int>(n);
}

void CTCPServiceClient::SelectEvents(int mask) {
    if (m_socket != -1) m_select.Select(m_socket, m_hOwner, WM_SOCKET_EVENT, mask, m_nGeneration);
}

void CTCPServiceClient::CloseSocket() {
    m_bConnected = 0;
    // The notifications stop before the close, since the system may give the same descriptor
    // number to the next socket opened. A repeated call finds m_socket at -1 and closes nothing.
    m_select.Reset();
    if (m_socket != -1) ::close(m_socket);
    m_socket = -1;
}
