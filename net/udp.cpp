#include "net/udp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "net/netenvironment.h"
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
    // Only the groups this socket joins reach it, not those other sockets of the machine joined.
    int all = 0;
    if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &all, sizeof all) != 0) {
        ::close(fd);
        return 0;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port in network byte order. A multicast receiver binds its group, so that datagrams
    // sent to the port at any other address are not taken; a unicast feed binds the local
    // address and, when an address is configured, is the feed of that sender only.
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = multicast ? groupAddr : localAddr;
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
    m_nSource = multicast ? 0 : groupAddr;
    m_bForeignLogged = false;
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

bool CUDP::IsFromSource(const sockaddr_in& from) {
    if (m_nSource == 0 || (from.sin_family == AF_INET && from.sin_addr.s_addr == m_nSource)) return true;
    if (!m_bForeignLogged) {
        // Once per opening: a stray sender must not fill the log.
        m_bForeignLogged = true;
        char sender[INET_ADDRSTRLEN] = "?";
        char source[INET_ADDRSTRLEN] = "?";
        in_addr configured{};
        configured.s_addr = m_nSource;
        ::inet_ntop(AF_INET, &from.sin_addr, sender, sizeof sender);
        ::inet_ntop(AF_INET, &configured, source, sizeof source);
        GetNetEnvironment().LogApplicationError(std::string("Broadcast datagram from ") + sender +
                                                " dropped: the configured source is " + source);
    }
    return false;
}

void CUDP::Receive() {
    m_nLastRead = 0;
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        ssize_t n = ::recvfrom(m_socket, m_datagram, sizeof m_datagram, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                               &fromLen);
        if (n < 0) break;                               // nothing more waiting, or an error
        if (n > kMaxDatagramLength) break;              // too long for the terminal: the read fails
        ++m_nLastRead;
        if (!IsFromSource(from)) {
            ++m_nForeignDropped;
        } else {
            if (n == 0) break;
            const int stream = static_cast<int8_t>(m_datagram[0]);
            for (int id : m_streamIds) {
                if (static_cast<int8_t>(id) != stream) continue;
                UnpackBroadcastDatagram(m_datagram, static_cast<int>(n), stream);
                break;
            }
        }
        if (m_nLastRead >= kDatagramsPerNotification) {
            if (m_hOwner) ::PostMessage(m_hOwner, WM_BROADCAST_DATA, 0, 1);
            break;
        }
    }
}
