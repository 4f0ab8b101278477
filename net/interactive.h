// The interactive channel window of one market: sends the market's requests and routes the
// host's answers.
#pragma once

#include "net/networkwindow.h"

class CInteractive : public CNetworkWindow {
public:
    // forceX25: use the X.25 transport whatever the settings say.
    CInteractive(int market, bool forceX25 = false);
    ~CInteractive() override;

    void RouteReceivedMessage(uint8_t* msg, int length, int streamId) override;
    int GetMarketIndex() const override { return m_nPosition; }
    bool IsTcpInteractive() const override { return m_bTcp != 0; }
    void OnTimer(UINT id) override;

    LRESULT OnX25Completion(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSocketEvent(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSendRequest(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnConnectionLost(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSignOff(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Makes the X.25 transport in place of CX25Interactive (tests; null: the card library's).
    using X25Factory = CNetworkProtocol* (*)(CNetworkWindow* owner, int market);
    static void SetX25Factory(X25Factory factory);

private:
    void HandleConnectionLoss();
    // The derivatives market's session ended: the order interface gives up what awaits the host.
    void EndOrderInquiries();
    // True when the request may go: a channel whose session ended dials again only for a sign-on.
    // A refused request's node is released here, logged, and told to the dealer if it is an order.
    bool MayDial(WORD length, LPARAM node);

    int m_bTcp = 0;
    // The session ended (signed off, or its link lost) and no sign-on has gone since.
    bool m_bSessionEnded = false;
};
