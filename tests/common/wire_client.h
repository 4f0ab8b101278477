// A terminal reduced to its wire, for the test host's own tests: frames and writes whatever
// requests it is given to the host on loopback, credit or not, and reads back every host message.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "core/wire.h"
#include "net/tcpvalidator.h"
#include "testhost/testhost.h"

namespace hosttest {

using testhost::Bytes;

class WireClient {
public:
    explicit WireClient(uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_bConnected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~WireClient() {
        if (m_fd >= 0) ::close(m_fd);
    }
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    bool IsConnected() const { return m_bConnected; }
    // The body framed with the next sequence number.
    bool Send(const Bytes& body) {
        const Bytes f = testhost::BuildFrame(body, ++m_nSeq);
        return ::send(m_fd, f.data(), f.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(f.size());
    }
    // Reads host messages (credit left out) until done() holds or timeoutMs passes.
    bool ReadUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            uint8_t buf[8192];
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) return false;
            m_inbound.insert(m_inbound.end(), buf, buf + n);
            while (m_inbound.size() >= 2) {
                const size_t len = ReadBE16(m_inbound.data());
                if (len < static_cast<size_t>(kFramePrefixLength) || m_inbound.size() < len) break;
                Bytes body(m_inbound.begin() + kFramePrefixLength, m_inbound.begin() + static_cast<long>(len));
                m_inbound.erase(m_inbound.begin(), m_inbound.begin() + static_cast<long>(len));
                if (body.size() >= 12 && ReadBE16(body.data() + 10) != TC_SEND_CREDIT) messages.push_back(std::move(body));
            }
        }
        return true;
    }
    bool ReadCount(size_t n, int timeoutMs = 5000) {
        return ReadUntil([&] { return messages.size() >= n; }, timeoutMs);
    }
    // True once the host has closed the link (what it sent before is read and thrown away).
    bool IsClosedByHost() {
        uint8_t buf[4096];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) continue;
            if (n == 0) return true;
            return errno != EAGAIN && errno != EINTR;
        }
    }
    // Waits a little for anything more (for tests that expect silence).
    void Drain(int ms = 200) { ReadUntil([] { return false; }, ms); }
    std::vector<int16_t> Codes() const {
        std::vector<int16_t> codes;
        for (const Bytes& m : messages) codes.push_back(static_cast<int16_t>(ReadBE16(m.data() + 10)));
        return codes;
    }

    std::vector<Bytes> messages;

private:
    int m_fd = -1;
    bool m_bConnected = false;
    uint32_t m_nSeq = 0;
    Bytes m_inbound;
};

}  // namespace hosttest
