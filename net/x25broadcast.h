// The broadcast channel's X.25 transport: the circuit is called when the broadcast window is
// created and every packet sequence on it is one broadcast datagram.
#pragma once

#include "net/x25.h"

// Receive buffer of the broadcast circuit: one datagram.
inline constexpr int kX25BroadcastReceive = 1024;
inline constexpr const char* kBroadcastLossText = "POSSIBLE BROADCAST MESSAGE LOSS - RESTARTING BROADCAST";

class CX25Broadcast : public CX25 {
public:
    using CX25::CX25;
    ~CX25Broadcast() override;

    // Clears the circuit.
    void Close() override;
    void OnEvent(WPARAM wParam, LPARAM lParam) override { CX25::OnEvent(wParam, lParam); }
    // Nothing is sent on the broadcast channel: shown, and the node given back.
    BOOL Send(WORD length, LPARAM node) override;
    void Receive() override;
    void OnDisconnected() override;
    void PostReceive() override { PostReceiveOf(kX25BroadcastReceive); }
};
