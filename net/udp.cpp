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
    AskBroadcastReceiveBuffer(fd);
    if (m_pOwner) m_pOwner->SetTimer(m_pOwner->IdleTimerId(), kBroadcastIdleMs);
    m_bUnpackedData = 0;
    return fd;
}

// Not 32 KiB, as a smaller feed once had: that shrinks the system's usual default to 28 datagrams
// of 1 KiB, and a busy market's bursts beyond them were dropped. The system caps a request at its
// limit for unprivileged sockets, which may lie below a socket's default: a spare socket shows
// first what the request would give, so that the buffer never shrinks.
void AskBroadcastReceiveBuffer(int fd) {
    int current = 0;
    socklen_t currentLength = sizeof current;
    // The system reports twice what was asked (its bookkeeping share included).
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &current, &currentLength) != 0) return;
    if (current / 2 >= kBroadcastReceiveBuffer) return;
    int ask = kBroadcastReceiveBuffer;
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return;
    int would = 0;
    socklen_t wouldLength = sizeof would;
    if (::setsockopt(probe, SOL_SOCKET, SO_RCVBUF, &ask, sizeof ask) == 0 &&
        ::getsockopt(probe, SOL_SOCKET, SO_RCVBUF, &would, &wouldLength) == 0 && would > current)
        (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &ask, sizeof ask);
    ::close(probe);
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

// Reads what waits until the socket has nothing more, up to a notification's worth, a run of
// datagrams per system call; each datagram is filtered and unpacked in arrival order. Datagrams
// that arrive while the earlier ones are unpacked are read in the same turn, so a burst reaches
// the routed threads together. A datagram too long for the terminal, or an empty one, ends the
// call after the datagrams read with it.
void CUDP::Receive() {
    m_nLastRead = 0;
    if (!m_slots) {
        m_slots = std::make_unique<Slot[]>(kDatagramsPerNotification);
        m_headers = std::make_unique<mmsghdr[]>(kDatagramsPerNotification);
        m_iov = std::make_unique<iovec[]>(kDatagramsPerNotification);
        m_from = std::make_unique<sockaddr_in[]>(kDatagramsPerNotification);
    }
    for (int taken = 0; taken < kDatagramsPerNotification;) {
        const int want = kDatagramsPerNotification - taken;
        for (int i = 0; i < want; ++i) {
            m_iov[i] = iovec{m_slots[i].data, kMaxDatagramLength};
            msghdr& h = m_headers[i].msg_hdr;
            h = msghdr{};
            h.msg_name = &m_from[i];
            h.msg_namelen = sizeof(sockaddr_in);
            h.msg_iov = &m_iov[i];
            h.msg_iovlen = 1;
        }
        // MSG_TRUNC: each datagram's whole length, also when longer than its slot.
        const int got = ::recvmmsg(m_socket, m_headers.get(), static_cast<unsigned>(want), MSG_TRUNC, nullptr);
        if (got <= 0) return;  // nothing more waiting, or an error
        taken += got;
        bool end = false;
        for (int i = 0; i < got; ++i) {
            const unsigned n = m_headers[i].msg_len;
            if (n > static_cast<unsigned>(kMaxDatagramLength)) {
                end = true;  // too long for the terminal: the read fails
                continue;
            }
            ++m_nLastRead;
            if (!IsFromSource(m_from[i])) {
                ++m_nForeignDropped;
                continue;
            }
            if (n == 0) {
                end = true;
                continue;
            }
            uint8_t* datagram = m_slots[i].data;
            const int stream = static_cast<int8_t>(datagram[0]);
            for (int id : m_streamIds) {
                if (static_cast<int8_t>(id) != stream) continue;
                UnpackBroadcastDatagram(datagram, static_cast<int>(n), stream);
                break;
            }
        }
        if (end) return;
    }
    // A full turn leaves the rest to a later turn of the message loop.
    if (m_hOwner) ::PostMessage(m_hOwner, WM_BROADCAST_DATA, 0, 1);
}
