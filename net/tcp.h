// TCP socket base of the interactive transport: a non-blocking socket whose events reach the
// owner window as socket notification messages.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/networkprotocol.h"
#include "net/socketselect.h"

class CTCP : public CNetworkProtocol {
public:
    CTCP(CNetworkWindow* owner, const std::string& server, const std::string& port, const std::string& local);
    ~CTCP() override;

    // Remembers the owner's window handle (no library to start on this platform).
    BOOL Initialize() override;
    BOOL IsOpen() override { return m_socket != -1; }
    void SetCallParameters(const std::string&, const std::string&, const std::string&, const std::string&) override {}

    int GetSocket() const { return m_socket; }
    bool IsLinkConnected() const { return m_bConnected; }
    // Counts the sockets opened: names the connection that a socket or loss notice is about.
    uint32_t ConnectionNumber() const { return m_nConnection; }
    const std::string& GetServerAddress() const { return m_strServer; }
    const std::string& GetPort() const { return m_strPort; }

protected:
    // Creates, binds and starts connecting the socket, with notifications to the owner; the
    // socket, or 0 after a failure (shown for creation and connect failures).
    intptr_t OpenSocket();
    void CloseSocket();
    // Writes all of len bytes (waiting while the socket is full); 0, or the socket error number.
    // With more, the bytes may be held for what is written next, so that a burst of requests
    // takes one system call and few segments, until PushHeld or a write without more sends them
    // all in order (a failure then is the link's, as a failed write is).
    int WriteAll(const uint8_t* data, int len, bool more = false);
    // Sends at once what writes with more held; 0, or the socket error number.
    int PushHeld();
    bool HasHeldBytes() const { return !m_held.empty(); }
    // Held bytes are sent once they reach this much, more or not.
    static constexpr size_t kHeldBytesMost = 32 * 1024;
    // One line in the application log for a failure of this connection the dealer is told of,
    // with its cause.
    void LogFailure(const std::string& what, const std::string& cause) const;

    HWND m_hOwner = nullptr;
    int m_socket = -1;
    std::string m_strServer;
    std::string m_strPort;
    std::string m_strLocal;
    bool m_bConnected = false;
    std::vector<uint8_t> m_held;  // written with more, not sent yet
    uint32_t m_nConnection = 0;
    CSocketSelect m_select;

private:
    int SendAll(const uint8_t* data, size_t len);
};

// Parses a dotted IPv4 address; an empty text is "any" when anyWhenEmpty. false when unusable.
bool ParseIPv4(const std::string& text, bool anyWhenEmpty, uint32_t* networkOrder);
// A server's dotted IPv4 address and decimal port (1 to 65535) as a socket address; false when
// either is unusable.
bool ParseServerAddress(const std::string& address, const std::string& port, sockaddr_in* out);
