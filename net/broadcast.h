// The broadcast channel window: owns the broadcast circuit of one position and routes every
// broadcast message.
#pragma once

#include <cstdint>
#include <vector>

#include "net/networkwindow.h"

class CBroadcast : public CNetworkWindow {
public:
    // streamIds: count byte, then one byte per accepted stream id (may be null).
    CBroadcast(int position, const uint8_t* streamIds);
    ~CBroadcast() override;

    void RouteReceivedMessage(uint8_t* msg, int length, int streamId) override;
    void BeginDatagram(int streamId) override;
    void OnTimer(UINT id) override;

    LRESULT OnX25Completion(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnBroadcastData(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSendRequest(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreate() override;
    LRESULT OnConnectionLost(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSignOff(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnLogonComplete(WPARAM wParam, LPARAM lParam) override;

    int GetPosition() const { return m_nPosition; }

    // Makes the X.25 broadcast transport in place of CX25Broadcast (tests; null: the card library's).
    using X25Factory = CNetworkProtocol* (*)(CNetworkWindow* owner, int position);
    static void SetX25Factory(X25Factory factory);

private:
    // Posting low word: (position + 2) above the market of the stream.
    WORD LowWordOf(int streamId);

    // The circuit was closed by a sign-off: the next logon opens it again.
    bool m_bSignedOff = false;
};

inline constexpr int kBroadcastReopenMs = 10000;
