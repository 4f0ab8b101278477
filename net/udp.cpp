#include "net/udp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "net/netmessages.h"
#include "net/networkwindow.h"
#include "net/tcp.h"
#include "platform/messages.h"

CUDP::CUDP(CNetworkWindow* owner, const std::string& group, const std::string& port, const uint8_t* streamIds,
           const std::string& local)
    : CNetworkProtocol(owner), m_strGroup(group), m_strPort(port), m_strLocal(local) {
    if (streamIds) {
        const int count = std::min<int>(streamIds[0], 8);
        for (int i = 0; i < count; ++i) m_streamIds.push_back(streamIds[1 + i]);
    }
}

CUDP::~CUDP() { Close(); }

BOOL CUDP::Initialize() {
    m_hOwner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
    return 1;
}

intptr_t CUDP::Open() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        ::close(fd);
        return 0;
    }
    char* end = nullptr;
    const long port = std::strtol(m_strPort.c_str(), &end, 10);
    uint32_t localAddr = 0;
    uint32_t groupAddr = 0;
    if (m_strPort.empty() || !end || *end != '\0' || port <= 0 || port > 65535 ||
        !ParseIPv4(m_strLocal, true, &localAddr) || !ParseIPv4(m_strGroup, false, &groupAddr)) {
        ::close(fd);
        return 0;
    }
    const bool multicast = IN_MULTICAST(ntohl(groupAddr));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port in network byte order; a multicast receiver binds the group (or any) address.
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = multicast ? htonl(INADDR_ANY) : localAddr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return 0;
    }
    if (multicast) {
        ip_mreq req{};
        req.imr_multiaddr.s_addr = groupAddr;
        req.imr_interface.s_addr = localAddr;
        if (::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &req, sizeof req) != 0) {
            ::close(fd);
            return 0;
        }
    }
    m_socket = fd;
    m_select.Select(fd, m_hOwner, WM_BROADCAST_DATA, FD_READ);
    int rcvbuf = 32768;
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    if (m_pOwner) m_pOwner->SetTimer(m_pOwner->IdleTimerId(), kBroadcastIdleMs);
    m_bUnpackedData = 0;
    return fd;
}

void CUDP::Close() {
    m_select.Reset();
    if (m_socket != -1) ::close(m_socket);
    m_socket = -1;
}

void CUDP::OnEvent(WPARAM, LPARAM lParam) {
    if (m_socket == -1) return;
    const uintptr_t bits = static_cast<uintptr_t>(lParam);
    if (bits < 0x10000 && LOWORD(bits) == FD_READ) Receive();
    if (m_socket != -1) m_select.Rearm();
}

void CUDP::Receive() {
    m_nLastRead = 0;
    for (;;) {
        ssize_t n = ::recvfrom(m_socket, m_datagram, sizeof m_datagram, MSG_TRUNC, nullptr, nullptr);
        if (n < 0) break;                               // nothing more waiting, or an error
        if (n > kMaxDatagramLength) break;              // too long for the terminal: the read fails
        ++m_nLastRead;
        if (n == 0) break;
        const int stream = static_cast<int8_t>(m_datagram[0]);
        for (int id : m_streamIds) {
            if (static_cast<int8_t>(id) != stream) continue;
            UnpackBroadcastDatagram(m_datagram, static_cast<int>(n), stream);
            break;
        }
        if (m_nLastRead >= kDatagramsPerNotification) {
            if (m_hOwner) ::PostMessage(m_hOwner, WM_BROADCAST_DATA, 0, 1);
            break;
        }
    }
}
