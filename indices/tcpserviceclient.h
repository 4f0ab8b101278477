// The chart data service's socket: one non-blocking TCP connection to the address and port of
// the settings "QMZIPAddress" and "QMZPort", whose notifications reach the owner window as
// WM_SOCKET_EVENT. It lives on the owner's thread. The owner is told of what happens through a
// narrow interface; boxes are the owner's to show (on the GUI thread), never shown from here.
#pragma once

#include <cstdint>
#include <string>

#include "net/socketselect.h"
#include "platform/wintypes.h"

inline constexpr const char* kTextUnableToCreateSocket = "Unable to Create Socket";
inline constexpr const char* kTextCannotConnect = "Cannot connect to socket";
inline constexpr const char* kTextServiceNotRunning = "QMZ not Running Please Start QMZ";
inline constexpr const char* kTextConnectionTimedOut = "Connection Timedout";
// The receive buffer the socket asks for.
inline constexpr int kChartReceiveBuffer = 153600;

class CTCPServiceClient {
public:
    // What the client tells its owner; all calls come on the owner's thread.
    class Owner {
    public:
        virtual ~Owner() = default;
        // The connect completed: the pending request may go.
        virtual void OnServiceConnected() = 0;
        // Bytes (or the end of the stream) wait to be read.
        virtual void OnServiceReadable() = 0;
        // The socket could not be made or could not start connecting: a box with text, and the
        // request ends (nothing more can come for it).
        virtual void OnServiceBox(const char* text) = 0;
        // The service cannot be reached: a box with text; the socket is already closed.
        virtual void OnServiceDown(const char* text) = 0;
    };

    CTCPServiceClient() = default;
    ~CTCPServiceClient();
    CTCPServiceClient(const CTCPServiceClient&) = delete;
    CTCPServiceClient& operator=(const CTCPServiceClient&) = delete;

    // Keeps the owner and copies of the texts; an empty address means this computer (127.0.0.1).
    // Sockets need no start-up here, so no start-up failure can be shown.
    void Initialize(Owner* owner, HWND ownerWindow, const std::string& address, const std::string& port);
    // Creates the socket, sets its options, registers its notifications and starts connecting;
    // the socket, or 0 on failure (a box for creation and an immediate connect failure).
    int Connect();
    // WM_SOCKET_EVENT; a notice of an earlier socket is ignored. 0.
    LRESULT OnSocketEvent(WPARAM wParam, LPARAM lParam);
    // One receive of at most length (at most 1024) bytes: the count, 0 at the end of the stream,
    // -1 with LastError() set.
    int Receive(uint8_t* buffer, int length);
    // The socket's send result (-1 with LastError() set).
    int Send(const void* data, int length, int flags);
    // Registers the socket's notifications with the mask (FD_READ, FD_CONNECT, FD_CLOSE).
    void SelectEvents(int mask);
    void CloseSocket();

    bool IsConnected() const { return m_bConnected != 0; }
    bool IsOpen() const { return m_socket != -1; }
    int LastError() const { return m_nLastError; }
    const std::string& Address() const { return m_strAddress; }
    const std::string& Port() const { return m_strPort; }

private:
    void LogFailure(const char* text, const std::string& cause) const;

    int m_socket = -1;
    HWND m_hOwner = nullptr;
    Owner* m_pOwner = nullptr;
    std::string m_strAddress;
    std::string m_strPort;
    int m_bConnected = 0;
    int m_nLastError = 0;
    uint32_t m_nGeneration = 0;
    CSocketSelect m_select;
};
