// The interactive channel's X.25 transport: requests go out as one packet sequence each on the
// market's circuit, which the first request calls; answers and packed groups come back the same
// way. Requests made before the call is answered are kept and sent, in order, when it is.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "net/tcpvalidator.h"
#include "net/x25.h"
#include "platform/wipe.h"

// Receive buffer of the interactive circuit: the longest answer or packed group taken, the same
// as the TCP channel takes.
inline constexpr int kX25InteractiveReceive = kMaxFrameBody;

class CX25Interactive : public CX25 {
public:
    CX25Interactive(CNetworkWindow* owner, const std::string& address, const std::string& local,
                    const std::string& callData, const std::string& server);
    ~CX25Interactive() override;

    // Clears the circuit (cause 100, diagnostic 100); the requests kept for it are dropped, and
    // the dealer told of each order among them.
    void Close() override;
    void OnEvent(WPARAM wParam, LPARAM lParam) override { CX25::OnEvent(wParam, lParam); }
    // Sends one request (a pool node of length bytes); without an answered call the request is
    // kept and, when there is no circuit, the call placed. Refused on a circuit whose loss is
    // reported and not yet handled by the owner.
    BOOL Send(WORD length, LPARAM node) override;
    void Receive() override;
    void OnDisconnected() override;
    void PostReceive() override { PostReceiveOf(kX25InteractiveReceive); }

    int RememberedCount() const { return static_cast<int>(m_remembered.size()); }

private:
    // Converts the header, stamps the send time and sends the request in a card buffer: 1; -1
    // when no buffer is had (shown; that request only is dropped); 0 when the card refuses the
    // send (shown, and the loss reported).
    int SendNow(WipedBytes& msg);
    void SendRemembered();
    // The requests kept for the call are dropped; the dealer is told of each order among them.
    void DropRemembered(const char* why);
    // One received packet sequence of n bytes: a packed group or a host message whose own length
    // is n; anything else is dropped.
    void Deliver(uint8_t* data, int n);

    std::deque<WipedBytes> m_remembered;
    int m_nMarket;  // the owner's, for what the dealer is told
};
