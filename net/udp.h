// The broadcast channel's UDP transport: joins the multicast group, reads datagrams and keeps
// those of the accepted stream ids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/networkprotocol.h"
#include "net/socketselect.h"

// Most datagrams read per notification; the rest is read in a later turn of the message loop.
inline constexpr int kDatagramsPerNotification = 8;
inline constexpr int kBroadcastIdleMs = 45000;

class CUDP : public CNetworkProtocol {
public:
    // streamIds: count byte, then one byte per accepted stream id (at most 8 are kept).
    CUDP(CNetworkWindow* owner, const std::string& group, const std::string& port, const uint8_t* streamIds,
         const std::string& local);
    ~CUDP() override;

    BOOL Initialize() override;
    intptr_t Open() override;
    void Close() override;
    void OnEvent(WPARAM wParam, LPARAM lParam) override;
    BOOL IsOpen() override { return m_socket != -1; }
    BOOL IsConnected() override { return 1; }
    void SetCallParameters(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void Receive() override;

    int GetSocket() const { return m_socket; }
    const std::vector<int>& GetStreamIds() const { return m_streamIds; }
    // Datagrams read by the last Receive (tests).
    int LastReadCount() const { return m_nLastRead; }

private:
    HWND m_hOwner = nullptr;
    int m_socket = -1;
    std::vector<int> m_streamIds;
    std::string m_strGroup;
    std::string m_strPort;
    std::string m_strLocal;
    CSocketSelect m_select;
    int m_nLastRead = 0;
    alignas(8) uint8_t m_datagram[kMaxDatagramLength];
};
