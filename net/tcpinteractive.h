// The interactive channel's TCP transport to the local access service.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "net/tcp.h"
#include "net/tcpinteractivehelper.h"

class CTCPInteractive : public CTCP {
public:
    CTCPInteractive(CNetworkWindow* owner, int market, const std::string& server, const std::string& port,
                    const std::string& local);
    ~CTCPInteractive() override;

    intptr_t Open() override;
    // Closes the socket and starts a fresh framing object: numbering from 1, credit 0, nothing
    // waiting; requests kept for the connection are dropped.
    void Close() override;
    void OnEvent(WPARAM wParam, LPARAM lParam) override;
    // Sends one request (a pool node of length bytes); kept until the first credit while the
    // connection is being made.
    BOOL Send(WORD length, LPARAM node) override;
    void Receive() override;

    // Sends the requests kept while connecting, oldest first (on the first credit).
    void SendRemembered();
    // Cancel in the wait dialog: the oldest request still waiting is dropped. A Cancel of a
    // showing that has ended since (showing names it) comes too late and is ignored.
    void OnDialogCancel(WORD showing);
    // Reports a broken link to the owner (WM_USER+219) and stops listening to the socket.
    void ReportLinkLost();

    CTCPInteractiveHelper* GetHelper() const { return m_pHelper.get(); }
    int GetMarket() const { return m_nMarket; }
    HWND GetOwnerHandle() const { return m_hOwner; }
    int WriteBytes(const uint8_t* data, int len) { return WriteAll(data, len); }
    int RememberedCount() const { return static_cast<int>(m_remembered.size()); }

private:
    // Converts the header, stamps the send time and frames the request.
    int SendPrepared(std::vector<uint8_t>& msg);

    int m_nMarket;
    std::unique_ptr<CTCPInteractiveHelper> m_pHelper;
    std::deque<std::vector<uint8_t>> m_remembered;
};
